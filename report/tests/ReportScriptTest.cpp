// The report's script and expressions: the expression cache, the variable
// lookup chain, Calc errors, script set-up and its routines.
#include "frxClass.h"
#include "frxVariables.h"

#include "fs_iinterpreter.h"

#include "RecordingHost.h"
#include "StringLists.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

namespace {

// Shared fixture: one report with a single data set named d0, whose fields Name and Fee answer
// fixed values and whose other fields, Paid among them, answer Null.
struct ScriptEnv {
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    // Members are built in declaration order, and Scope is built from Host, so Host has to stay
    // declared above it.
    THostScope Scope{Host};
    TComponent Glue{nullptr};
    // Report and the data set are created with Glue as their owner.
    TfrxReport* Report = new TfrxReport(&Glue);
    TfrxUserDataSet* D0 = new TfrxUserDataSet(&Glue);
    ScriptEnv()
    {
        Report->EngineOptions()->SilentMode = true;
        D0->SetName("d0");
        D0->Fields()->SetStrings({"Name", "Fee", "Paid"});
        // Field names are compared without regard to case, so "FEE" or "fee" reaches the Fee
        // branch too.
        D0->OnGetValue = [](const std::string& f, Variant& v) {
            if (SameText(f, "Name")) v = Variant("张三");
            else if (SameText(f, "Fee")) v = Variant(120);
            else v = Null();
        };
        Report->DataSets()->Add(D0);
    }
};

TEST(ExpressionCache, CompilesEachExpressionOnce)
{
    ScriptEnv e;
    TfrxExpressionCache cache;
    std::string err;
    e.Report->Script()->AddVariable("A", "Integer", Variant(4));
    // The variable is named "A" but is read here as both "A" and "a".
    EXPECT_EQ(cache.Calc("A+1", err, e.Report->Script()).AsInteger(), 5);
    EXPECT_EQ(cache.Calc("a+1", err, e.Report->Script()).AsInteger(), 5);
    // The lookup ignores case, so "a+1" reuses the entry compiled for "A+1": one entry, not two.
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(err.empty());

    // A text that fails to compile gives Null, sets err to the expression-error prefix followed by
    // the text, and adds nothing to the cache, so Count stays 1.
    Variant bad = cache.Calc("1 +", err, e.Report->Script());
    EXPECT_TRUE(VarIsNull(bad));
    EXPECT_EQ(err.compare(0, std::string("表达式错误 '1 +': ").size(), "表达式错误 '1 +': "), 0) << err;
    EXPECT_EQ(cache.Count(), 1);
    // The next good expression clears err, so a stale message never outlives its call.
    EXPECT_EQ(cache.Calc("2*3", err, e.Report->Script()).AsInteger(), 6);
    EXPECT_TRUE(err.empty());
}

TEST(ReportValues, LookupChain)
{
    ScriptEnv e;
    Variant v;
    // The data set name and the quoted field name are matched without regard to case, as the "D0"
    // lookup below also shows.
    EXPECT_TRUE(e.Report->DoGetValue("d0.\"Name\"", v));
    EXPECT_EQ(VarToStr(v), "张三");
    EXPECT_TRUE(e.Report->DoGetValue("D0.\"Paid\"", v));
    EXPECT_EQ(v.AsInteger(), 0);   // Null made a number for a numeric field
    // With ConvertNulls off, the Null from the Paid field comes back unchanged instead of as 0.
    e.Report->EngineOptions()->ConvertNulls = false;
    e.Report->DoGetValue("d0.\"Paid\"", v);
    EXPECT_TRUE(VarIsNull(v));

    // The system variable page# is the preview page index counted from one.
    EXPECT_TRUE(e.Report->DoGetValue("page#", v));
    EXPECT_EQ(v.AsInteger(), e.Report->PreviewPages()->PageIndex + 1);

    int asked = 0;
    // The application's handler is asked before the report variables; it answers only School and
    // leaves every other name empty.
    e.Report->OnGetValue = [&](const std::string& name, Variant& value) {
        ++asked;
        if (name == "School") value = Variant("恒岳");
    };
    // Total holds the text "1+2", which is evaluated when read, so DoGetValue yields 3, not the
    // string.
    e.Report->Variables()->SetVariables("Total", Variant("1+2"));
    e.Report->Variables()->SetVariables("Rate", Variant(3));
    EXPECT_TRUE(e.Report->DoGetValue("School", v));
    EXPECT_EQ(VarToStr(v), "恒岳");
    EXPECT_TRUE(e.Report->DoGetValue("Total", v));   // empty from the application: on to the variables
    EXPECT_EQ(v.AsInteger(), 3);
    // Variable names are matched without regard to case.
    EXPECT_TRUE(e.Report->DoGetValue("rate", v));
    EXPECT_EQ(v.AsInteger(), 3);
    EXPECT_FALSE(e.Report->DoGetValue("Nothing", v));
    // The handler runs for School, Total and rate, and again for Nothing, which finds no answer
    // anywhere and returns false.
    EXPECT_GE(asked, 3);
}

// A script's text reaches the report as it shows: bytes that make a
// character are the character, a byte that forms none prints as '?'.
TEST(ReportValues, ScriptBytesReachTheReportAsText)
{
    ScriptEnv e;
    TfrxExpressionCache cache;
    std::string err;
    // Copy counts bytes: 1 to 3 takes both bytes of the first character and one byte of the
    // second, and that lone byte shows as '?'.
    EXPECT_EQ(VarToStr(cache.Calc("Copy('张三', 1, 3)", err, e.Report->Script())), "张?");
    // Two single-byte Chr calls join into one whole character, so nothing is replaced.
    EXPECT_EQ(VarToStr(cache.Calc("Chr($D5) + Chr($C5)", err, e.Report->Script())), "张");
    EXPECT_TRUE(err.empty()) << err;
    e.Report->Script()->AddVariable("Cut", "String", Variant(""));
    // Byte 3 alone is the first half of the second character; it turns into '?' ahead of the
    // appended '1'.
    e.Report->Script()->SetText("begin Cut := Copy('张三', 3, 1) + '1'; end.");
    ASSERT_TRUE(e.Report->Script()->Run()) << e.Report->Script()->ErrorMessage;
    Variant v;
    EXPECT_TRUE(e.Report->DoGetValue("Cut", v));
    EXPECT_EQ(VarToStr(v), "?1");
}

TEST(ReportValues, CalcRecordsAndRaisesExpressionErrors)
{
    ScriptEnv e;
    EXPECT_EQ(e.Report->Calc("2+3").AsInteger(), 5);
    e.Report->CurObject = "Memo1";
    EXPECT_THROW(e.Report->Calc("1 +"), Exception);
    ASSERT_EQ(e.Report->Errors()->Count(), 1);
    EXPECT_EQ((*e.Report->Errors())[0].compare(0, std::string("Memo1: 表达式错误 '1 +'").size(),
                                                "Memo1: 表达式错误 '1 +'"),
              0);
}

// A data field in angle brackets, an aggregate's argument row after row,
// reads as its compiled expression reads it: the same value and the same
// errors, for every spelling, a Null, a missing field or data set; also
// when the application has given the script a Get of its own.
TEST(ReportValues, BracketedFieldReadsAsItsCompiledExpression)
{
    // The cases cover a lower- and an upper-case data set name, a Null field, a missing field, an
    // unknown data set, a trailing blank, an unquoted field name and a bracketed variable.
    const char* expressions[] = {"<d0.\"Name\">", "<D0.\"Fee\">",   "<d0.\"Paid\">", "<d0.\"Missing\">",
                                 "<nobody.\"Fee\">", "<d0.\"Fee\"> ", "<d0.Fee>",       "<Count>"};
    // Every text is checked twice: once with the report's own Get and once with an application Get
    // added before set-up.
    for (bool ownGet : {false, true}) {
        ScriptEnv e;
        e.Report->Variables()->SetVariables("Count", Variant(2));
        if (ownGet)   // added before the report's own routines, so it is the one found
            e.Report->Script()->AddMethod("function Get(Name: String): Variant",
                                          [](TObject*, TClass, const std::string&, TfsParams& a) {
                                              return Variant("mine " + VarToStr(a.at(0)));
                                          });
        ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
        for (const char* expr : expressions) {
            const std::string what = std::string(expr) + (ownGet ? " (own Get)" : "");
            TStringList* errors = e.Report->Errors();
            errors->Clear();
            std::string err;
            // The cache result and the errors it logs are the reference; the errors are then
            // cleared so that Calc's own errors can be compared on their own.
            Variant compiled = e.Report->ExpressionCache()->Calc(expr, err, e.Report->Script());
            const std::string compiledErrors = errors->Text();
            errors->Clear();
            // When the cache could not compile the text, Calc must raise an exception instead of
            // returning a value.
            if (!err.empty()) {
                EXPECT_THROW(e.Report->Calc(expr), Exception) << what;
                continue;
            }
            Variant read = e.Report->Calc(expr);
            // Both the variant type and the printed value must match, so a number read as a string
            // would fail.
            EXPECT_EQ(VarType(read), VarType(compiled)) << what;
            EXPECT_EQ(VarToStr(read), VarToStr(compiled)) << what;
            EXPECT_EQ(errors->Text(), compiledErrors) << what;
        }
    }
}

// Calc works out once what a text says (a field reference, one in angle
// brackets), never what it read or where it found it: the value follows the
// data, a data set given the name answers under it, and a variable or the
// application's answer given later comes first, as for a text never seen.
TEST(ReportValues, RepeatedReferencesFollowTheDataSetsAndNames)
{
    ScriptEnv e;
    ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
    int fee = 120;
    // The handler reads fee by reference, so changing fee between calls shows whether Calc reads
    // afresh or reuses an earlier value.
    e.D0->OnGetValue = [&](const std::string& f, Variant& v) { v = SameText(f, "Fee") ? Variant(fee) : Null(); };
    const char* expressions[] = {"d0.\"Fee\"", "<d0.\"Fee\">", "D0.\"FEE\""};
    for (const char* expr : expressions) {
        fee = 120;
        EXPECT_EQ(e.Report->Calc(expr).AsInteger(), 120) << expr;
        fee = 130;
        EXPECT_EQ(e.Report->Calc(expr).AsInteger(), 130) << expr;
    }
    // d1 answers 7 for every field, so any value of 7 below proves d1 was the data set consulted.
    auto* d1 = new TfrxUserDataSet(&e.Glue);
    d1->SetName("d1");
    d1->Fields()->SetStrings({"Fee", "Name"});
    d1->OnGetValue = [](const std::string&, Variant& v) { v = Variant(7); };
    e.Report->DataSets()->Add(d1);
    // D0 gives up the user name d0 and d1 takes it; all three spellings must now resolve to d1
    // even though they were resolved before.
    e.D0->SetUserName("old");
    d1->SetUserName("d0");
    for (const char* expr : expressions) EXPECT_EQ(e.Report->Calc(expr).AsInteger(), 7) << expr;
    // The old data set is still reachable under its new name, and still reads the last fee, 130.
    EXPECT_EQ(e.Report->Calc("old.\"Fee\"").AsInteger(), 130);

    // A variable whose name is the whole bracketed text comes before the field reference.
    e.Report->Variables()->SetVariables("<d0.\"Fee\">", Variant(99));
    EXPECT_EQ(e.Report->Calc("<d0.\"Fee\">").AsInteger(), 99);
    e.Report->OnGetValue = [](const std::string& name, Variant& v) {
        if (name == "<d0.\"Fee\">") v = Variant(5);
    };
    // The application's answer for that exact text comes before the variable.
    EXPECT_EQ(e.Report->Calc("<d0.\"Fee\">").AsInteger(), 5);
    // The handler answers only the bracketed spelling, so the plain reference still reaches d1.
    EXPECT_EQ(e.Report->Calc("d0.\"Fee\"").AsInteger(), 7);
    e.Report->OnGetValue = nullptr;
    e.Report->Variables()->RemoveVariable("<d0.\"Fee\">");
    // With the handler and the variable both gone, the text falls back to the field again, which
    // is d1's 7.
    EXPECT_EQ(e.Report->Calc("<d0.\"Fee\">").AsInteger(), 7);
    // An item of the script named as the text, added after the text was
    // read as a field, is found first.
    e.Report->Script()->AddVariable("<d0.\"Fee\">", "Integer", Variant(42));
    EXPECT_EQ(e.Report->Calc("<d0.\"Fee\">").AsInteger(), 42);
    EXPECT_EQ(e.Report->Errors()->Count(), 0) << e.Report->Errors()->Text();

    // Once Get is another's, the bracketed field goes through it.
    EXPECT_EQ(e.Report->Calc("<d0.\"Name\">").AsInteger(), 7);
    // The report's Get is looked up so it can be removed and replaced by one of the test's own.
    TfsCustomVariable* reportsGet = e.Report->Script()->FindLocal("Get");
    ASSERT_TRUE(reportsGet);
    e.Report->Script()->Remove(reportsGet);
    e.Report->Script()->AddMethod("function Get(Name: String): Variant",
                                  [](TObject*, TClass, const std::string&, TfsParams& a) {
                                      return Variant("mine " + VarToStr(a.at(0)));
                                  });
    // The replacement receives the text between the brackets, the quotes kept, and its answer is
    // used as it stands.
    EXPECT_EQ(VarToStr(e.Report->Calc("<d0.\"Name\">")), "mine d0.\"Name\"");
    delete reportsGet;

    // System variables in any case; names that only start like one are not.
    const int page = e.Report->PreviewPages()->PageIndex + 1;
    // Every casing of page# gives the same page number.
    for (const char* name : {"Page#", "PAGE#", "page#"}) EXPECT_EQ(e.Report->Calc(name).AsInteger(), page) << name;
    Variant v;
    // Only whole names count: an extra suffix, a prefix, "pages" and a name never registered are
    // all rejected.
    for (const char* name : {"Page#x", "Pag", "pages", "学期"}) EXPECT_FALSE(e.Report->DoGetValue(name, v)) << name;
    // Appending to SysVariables is enough to make DoGetValue accept a new name.
    e.Report->SysVariables.push_back("学期");
    EXPECT_TRUE(e.Report->DoGetValue("学期", v));
}

// Set-up compiles the script text and makes the report's objects and routines known to the script
// as names.
TEST(ReportScript, SetupCompilesAndBindsObjectsAndRoutines)
{
    ScriptEnv e;
    auto* page = new TfrxReportPage(e.Report);
    page->SetName("Page1");
    auto* memo = new TfrxMemoView(page);
    memo->SetName("Memo1");
    // The memo is put in design mode first, so the check below shows that set-up takes it out.
    memo->SetIsDesigning(true);
    e.Report->Variables()->SetVariables("Count", Variant(2));
    // Count is 2, so Made becomes 2 * 10 = 20 and the IIF picks 'many' because 2 > 1.
    e.Report->ScriptText()->SetStrings({"var x: Variant;", "begin",
                                         "  Set('Made', <Count> * 10);",
                                         "  x := IIF(<Count> > 1, 'many', 'one');",
                                         "  Set('Choice', x);", "end."});
    ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
    EXPECT_FALSE(memo->IsDesigning());
    EXPECT_TRUE(e.Report->Script()->FindLocal("Memo1"));
    EXPECT_TRUE(e.Report->Script()->FindLocal("Report"));
    // Report, Value and each named object such as Memo1 are local names after set-up.
    EXPECT_TRUE(e.Report->Script()->FindLocal("Value"));
    e.Report->Script()->Execute();
    EXPECT_EQ(e.Report->Variables()->Variables("Made").AsInteger(), 20);
    EXPECT_EQ(VarToStr(e.Report->Variables()->Variables("Choice")), "many");

    // A second set-up replaces the report's items rather than adding more.
    int items = e.Report->Script()->Count();
    // The item count is recorded first and compared again after a second set-up.
    ASSERT_TRUE(e.Report->SetupScript());
    EXPECT_EQ(e.Report->Script()->Count(), items);
}

// Once the report's main block has run, expressions run inside it: an IIF
// in a memo evaluates its parts from within the cache's own function. The
// parts must still see the report's names, and must not hang the lookup.
TEST(ReportScript, IifInsideAnExpressionAfterTheMainBlockRan)
{
    ScriptEnv e;
    // n is assigned only in the main block, so it is 7 only after Execute below.
    e.Report->ScriptText()->SetStrings({"var n: Integer;", "begin", "  n := 7;", "end."});
    ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
    e.Report->Script()->Execute();
    // Each case has an IIF inside Calc after the main block has run, some of them nested, some
    // reading data fields and the script variable n.
    const struct {
        const char* Expression;
        const char* Expected;
    } cases[] = {
        {"IIF(<d0.\"Fee\"> > 100, 'high', 'low')", "high"},
        {"IIF(n > 5, 'n=' + IntToStr(n), 'small')", "n=7"},
        {"IIF(n < 5, 'small', IIF(<d0.\"Fee\"> < 100, 'low', 'nested ' + <d0.\"Name\">))", "nested 张三"},
        {"'[' + IIF(True, IIF(False, 'a', 'b'), 'c') + ']'", "[b]"},
    };
    for (const auto& c : cases) EXPECT_EQ(VarToStr(e.Report->Calc(c.Expression)), c.Expected) << c.Expression;
    // None of the nested evaluations may log an error.
    EXPECT_EQ(e.Report->Errors()->Count(), 0);
}

TEST(ReportScript, UnknownNamesAndCompileErrorsGoToErrors)
{
    ScriptEnv e;
    // The unknown name is not found at compile time: set-up succeeds, and the error is logged when
    // Execute reads the name.
    e.Report->ScriptText()->SetStrings({"begin", "  Set('v', <Missing>);", "end."});
    ASSERT_TRUE(e.Report->SetupScript());
    e.Report->Script()->Execute();
    ASSERT_EQ(e.Report->Errors()->Count(), 1);
    EXPECT_EQ((*e.Report->Errors())[0], "未知的变量或数据库字段: Missing");

    e.Report->Errors()->Clear();
    e.Report->ScriptText()->SetStrings({"begin", "  x := ;", "end."});
    EXPECT_FALSE(e.Report->SetupScript());
    ASSERT_EQ(e.Report->Errors()->Count(), 1);
    EXPECT_EQ((*e.Report->Errors())[0].compare(0, std::string("脚本发生错误在 2:").size(), "脚本发生错误在 2:"), 0)
        << (*e.Report->Errors())[0];
}

TEST(ReportScript, OtherLanguages)
{
    ScriptEnv e;
    // The language is chosen by name before set-up, and the same Set routine works from JScript
    // text.
    e.Report->ScriptLanguage = "JScript";
    e.Report->ScriptText()->SetStrings({"Set(\"j\", 1 + 1);"});
    ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
    e.Report->Script()->Execute();
    EXPECT_EQ(e.Report->Variables()->Variables("j").AsInteger(), 2);
}

TEST(ReportScript, PreviewClickRunsTheHandlerThenTheApplication)
{
    ScriptEnv e;
    auto* page = new TfrxReportPage(e.Report);
    auto* memo = new TfrxMemoView(page);
    memo->SetName("Memo1");
    // The memo names the script handler to run on a preview click.
    memo->OnPreviewClick = "Memo1Click";
    e.Report->ScriptText()->SetStrings({"procedure Memo1Click(Sender: Variant; Button: Integer;",
                                         "  Shift: Integer; var Modified: Boolean);", "begin",
                                         "  Set('button', Button);", "  Modified := True;", "end;", "",
                                         "begin", "end."});
    ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
    bool appSaw = false;
    // The application callback reports true only if it gets the same memo and sees Modified
    // already true, so the script handler must run first.
    e.Report->OnClickObject = [&](TfrxView* v, int, TShiftState, bool& modified) {
        appSaw = v == memo && modified;
    };
    bool modified = false;
    // The button value 2 passes through to the handler, which stores it in the variable button.
    e.Report->DoPreviewClick(memo, 2, TShiftState(), modified);
    EXPECT_TRUE(modified);
    EXPECT_TRUE(appSaw);
    EXPECT_EQ(e.Report->Variables()->Variables("button").AsInteger(), 2);
}

class TStubEngine : public TfrxCustomEngine {
    QZ_CLASS(TStubEngine, TfrxCustomEngine)
public:
    using TfrxCustomEngine::TfrxCustomEngine;
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TfrxBand*) override {}
    void ShowBandByClass(TClass) override {}
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    Variant GetAggregateValue(const std::string& name, const std::string& expr, TfrxBand* band,
                              int flags) override
    {
        Asked.push_back(name + "|" + expr + "|" + (band ? band->Name() : "") + "|" + std::to_string(flags));
        return Variant(7);
    }
    bool Run() override { return true; }
    std::vector<std::string> Asked;
};
QZ_CLASS_IMPL(TStubEngine, TfrxCustomEngine)

class TStubPages : public TfrxCustomPreviewPages {
    QZ_CLASS(TStubPages, TfrxCustomPreviewPages)
public:
    using TfrxCustomPreviewPages::TfrxCustomPreviewPages;
    int Count() override { return 0; }
    void Clear() override {}
};
QZ_CLASS_IMPL(TStubPages, TfrxCustomPreviewPages)

TEST(ReportScript, EngineBackedValuesAndAggregates)
{
    // The factories are read while the report is built, so they are set before ScriptEnv and
    // cleared right after so that other tests get the default engine.
    frxClass::EngineFactory = [](TfrxReport* r) { return new TStubEngine(r); };
    frxClass::PreviewPagesFactory = [](TfrxReport* r) { return new TStubPages(r); };
    ScriptEnv e;
    frxClass::EngineFactory = nullptr;
    frxClass::PreviewPagesFactory = nullptr;
    auto* engine = static_cast<TStubEngine*>(e.Report->Engine());
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->PreviewPages, e.Report->PreviewPages());
    // With PageIndex 4, BasePage 3 and TotalPages 9 the expected values are: Page 4 + 1 - 3 = 2,
    // Page# 4 + 1 = 5, TotalPages 9 - 3 = 6.
    e.Report->PreviewPages()->PageIndex = 4;
    e.Report->PreviewPages()->BasePage = 3;
    engine->TotalPages = 9;
    Variant v;
    e.Report->DoGetValue("Page", v);
    EXPECT_EQ(v.AsInteger(), 2);
    e.Report->DoGetValue("PAGE#", v);
    EXPECT_EQ(v.AsInteger(), 5);
    e.Report->DoGetValue("TotalPages", v);
    EXPECT_EQ(v.AsInteger(), 6);
    // The engine option is read back through the engine's published DoublePass property.
    e.Report->EngineOptions()->DoublePass = true;
    EXPECT_EQ(GetOrdProp(engine, "DoublePass"), 1);

    auto* page = new TfrxReportPage(e.Report);
    auto* footer = new TfrxFooter(page);
    footer->SetName("Footer1");
    // SUM passes its first argument as text, its band by name, and its third argument evaluated, 1
    // + 1 = 2; a Get on COUNT(Footer1) passes an empty expression and flags 0.
    e.Report->ScriptText()->SetStrings({"begin", "  Set('s', SUM(<d0.\"Fee\"> * 2, Footer1, 1 + 1));",
                                         "  Set('c', Get('COUNT(Footer1)'));", "end."});
    ASSERT_TRUE(e.Report->SetupScript()) << e.Report->Script()->ErrorMessage;
    e.Report->Script()->Execute();
    EXPECT_EQ(e.Report->Variables()->Variables("s").AsInteger(), 7);
    EXPECT_EQ(e.Report->Variables()->Variables("c").AsInteger(), 7);
    ASSERT_EQ(engine->Asked.size(), 2u);
    EXPECT_EQ(engine->Asked[0], "SUM|<d0.\"Fee\"> * 2|Footer1|2");
    EXPECT_EQ(engine->Asked[1], "COUNT||Footer1|0");
    // Stopping the engine marks the whole report as terminated.
    engine->StopReport();
    EXPECT_TRUE(e.Report->Terminated());
}

TEST(ReportDesigner, OpensOnlyWhenADesignerIsRegistered)
{
    ScriptEnv e;
    // With no designer registered, OpenDesigner throws the library's message and leaves the report
    // without a page.
    try {
        e.Report->OpenDesigner();
        ADD_FAILURE() << "no designer window, yet nothing was said";
    } catch (const Exception& ex) {
        EXPECT_STREQ(ex.what(), frxClass::NoDesignerText);
    }
    EXPECT_EQ(e.Report->PagesCount(), 0);
    EXPECT_FALSE(e.Report->DesignerOpen());

    int runs = 0;
    // The runner returns the preview flag it gets; a call to OpenDesigner from inside it must not
    // open a second window.
    frxClass::DesignerRunner = [&](TfrxReport* r, bool previewMode) {
        ++runs;
        EXPECT_TRUE(r->DesignerOpen());
        r->OpenDesigner();   // a second window is never opened
        if (!previewMode) r->Modified = true;
        return previewMode;
    };
    // Modified is already true, so it staying true shows that opening the designer does not reset
    // it.
    e.Report->Modified = true;
    e.Report->OpenDesigner();
    EXPECT_EQ(runs, 1);
    // Opening the designer for an empty report adds one page, named Page1, with a left margin of
    // 10.
    ASSERT_EQ(e.Report->PagesCount(), 1);
    EXPECT_EQ(e.Report->Pages(0)->Name(), "Page1");
    EXPECT_EQ(e.Report->Pages(0)->LeftMargin, 10);
    EXPECT_TRUE(e.Report->Modified);
    EXPECT_FALSE(e.Report->DesignerOpen());
    // OpenPreviewDesigner returns what the runner returns, true here in preview mode, and false
    // once no runner is registered.
    EXPECT_TRUE(e.Report->OpenPreviewDesigner());
    EXPECT_EQ(e.Report->PagesCount(), 1);
    frxClass::DesignerRunner = nullptr;
    EXPECT_FALSE(e.Report->OpenPreviewDesigner());
}

}  // namespace
