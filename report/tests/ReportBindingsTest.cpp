// Report scripts reach the report's objects, engine and outline.
#include "EngineFixture.h"

#include "StringLists.h"
#include "SysUtils.h"
#include "fs_iinterpreter.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Runs a PascalScript program against the global script alone.
Variant RunGlobal(const std::string& expr)
{
    // The report has to exist while the script compiles and runs, and it is dropped when the
    // helper returns.
    TfrxReport report;   // the bindings register with the first report
    TfsScript s(nullptr);
    // With the global script as parent, the expression can use the report's constants,
    // enumerations and functions without a report script of its own. The value comes back through
    // the local r after Execute.
    s.Parent = fs_iinterpreter::GetGlobalScript();
    s.SetSyntaxType("PascalScript");
    s.SetText("var r: Variant; begin r := " + expr + "; end.");
    EXPECT_TRUE(s.Compile()) << s.ErrorMessage;
    s.Execute();
    return s.FindLocal("r")->GetValue();
}

}  // namespace

TEST(ReportBindings, ConstantsEnumerationsAndDates)
{
    struct Case {
        const char* Expr;
        double Want;
    } cases[] = {{"skDiagonal1", 5}, {"vaCenter", 2}, {"fr01cm", 3.7795}, {"fr1CharY", 17},
                 {"YearOf(0)", 1899}, {"DayOf(1.75)", 31}, {"MonthOf(1.75)", 12},
                 {"IIF(True, 1, 2)", 0}, {"SUM(1)", 0}, {"COUNT", 0}, {"clTransparent", 536870911}};
    // Every case is compared as a double, so enumeration values and integer results go through
    // AsDouble too. The expression text is printed when a case fails.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RunGlobal(c.Expr).AsDouble(), c.Want) << c.Expr;
}

TEST(ReportBindings, ScriptsChangeObjectsAndDriveTheEngine)
{
    TReportFixture f;
    f.Data.push_back(SixStudents());
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
    md->SetDataSet(s);
    // These events hold the names of script procedures. The engine calls FeeData and MasterAfter
    // by name while the master band prints.
    md->OnAfterPrint = "MasterAfter";
    TfrxMemoView* m = f.AddMemo(md, "Fee", 0, 0, 100, 18, "[s.\"Fee\"]");
    m->OnAfterData = "FeeData";
    f.Report->ScriptText()->SetStrings({
        "var kinds: String;",
        "procedure FeeData(Sender: TfrxComponent);",
        "begin",
        "  if <s.\"Fee\"> > 150 then TfrxMemoView(Sender).Text := 'high ' + TfrxMemoView(Sender).Text;",
        "  kinds := kinds + IntToStr(Report.GetDataset('s').FieldType['Name']);",
        "end;",
        "procedure MasterAfter(Sender: TfrxComponent);",
        "begin",
        "  if <Line> = 3 then begin Outline.AddItem('third'); Engine.AddAnchor('third'); Engine.NewPage; end;",
        "end;",
        "begin kinds := ''; end."});
    // PrepareReport compiles the script and runs its main block before the bands print. Failures
    // are collected in Errors, which is printed when this fails.
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    // The second page exists only because MasterAfter calls Engine.NewPage after the third data
    // row.
    EXPECT_EQ(f.Pages()->Count(), 2);
    std::string dump = f.Dump();
    // The prefix shows that the memo's text is already filled from the field when OnAfterData
    // runs. A fee of exactly 150 stays bare because the script's test is strictly greater than
    // 150.
    EXPECT_NE(dump.find("\"high 200\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"150\""), std::string::npos);
    // FeeData appends one digit per printed row, so six students give six characters.
    EXPECT_EQ(VarToStr(f.Report->Script()->FindLocal("kinds")->GetValue()), "111111");
    EXPECT_EQ(f.Pages()->GetAnchorPage("third"), 1);
    // LevelRoot moves the outline back to its top level before counting, so Count sees only the
    // single item the script added.
    f.Pages()->Outline()->LevelRoot();
    EXPECT_EQ(f.Pages()->Outline()->Count(), 1);
}

TEST(ReportBindings, ReportMethods)
{
    TReportFixture f;
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 20);
    f.AddMemo(title, "Memo1", 0, 0, 100, 18, "x");
    f.Report->ScriptText()->SetStrings({
        "var found, missing, calc, loaded: Variant;",
        "begin",
        "  found := Report.FindObject('MEMO1') <> nil;",
        "  missing := Report.FindObject('nothing') = nil;",
        "  calc := Report.Calc('2 * 21');",
        "  loaded := Report.LoadFromFile('/nonexistent/layout.fr3');",
        "end."});
    // SetupScript compiles without preparing the report, so the main block runs only through this
    // explicit Execute and no pages are built.
    ASSERT_TRUE(f.Report->SetupScript()) << f.Report->Script()->ErrorMessage;
    f.Report->Script()->Execute();
    // Reads a script variable back by name after the run.
    auto v = [&](const char* n) { return f.Report->Script()->FindLocal(n)->GetValue(); };
    EXPECT_TRUE(v("found").AsBoolean());
    EXPECT_TRUE(v("missing").AsBoolean());
    // Report.Calc evaluates its string as an expression, so '2 * 21' gives 42. The script also
    // looked up 'MEMO1' and found Memo1, so FindObject matched the name regardless of case.
    EXPECT_EQ(v("calc").AsInteger(), 42);
    EXPECT_FALSE(v("loaded").AsBoolean());
    EXPECT_EQ(f.Report->PagesCount(), 0);   // a missing file leaves the report cleared
}

// A memo's font is an object of the script's font class: its size, name, style
// and colour can be set from a script, and one memo's font given to another.
TEST(ReportBindings, ScriptsSetAMemosFont)
{
    TReportFixture f;
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 60);
    f.AddMemo(title, "Memo1", 0, 0, 100, 18, "a");
    f.AddMemo(title, "Memo2", 0, 20, 100, 18, "b");
    f.AddMemo(title, "Memo3", 0, 40, 100, 18, "c");
    // The font settings run in the title's OnBeforePrint, so they reach the memos before the title
    // is printed into the prepared page.
    title->OnBeforePrint = "TitleBefore";
    f.Report->ScriptText()->SetStrings({
        "var size: Variant;",
        "procedure TitleBefore(Sender: TfrxComponent);",
        "begin",
        "  Memo1.Font.Size := 8;",
        "  Memo1.Font.Name := 'Courier New';",
        "  Memo1.Font.Style := fsBold + fsItalic;",
        "  Memo1.Font.Color := clRed;",
        "  size := Memo1.Font.Size;",
        "  Memo2.Font := Memo1.Font;",
        "  Memo3.Font := Memo2.Font;",
        "  Memo3.Font.Size := 7;",
        "end;",
        "begin end."});
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Script()->ErrorMessage << f.Report->Errors()->Text();
    EXPECT_EQ(f.Report->Script()->FindLocal("size")->GetValue().AsInteger(), 8);
    ASSERT_EQ(f.Pages()->Count(), 1);
    TfrxReportPage* page = f.Pages()->GetPage(0);
    // Memo3 took its font from Memo2 and was then set to 7, while Memo2 stays at 8. So assigning a
    // Font copies its settings rather than sharing one object.
    for (auto [name, size] : {std::pair{"Memo1", 8}, {"Memo2", 8}, {"Memo3", 7}}) {
        // The memos are looked up on the prepared page, so the checks see what was printed, not
        // the layout.
        auto* m = DynamicCast<TfrxMemoView>(page->FindObject(name));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->Font()->Size(), size) << name;
        EXPECT_EQ(m->Font()->Name(), "Courier New") << name;
        // The script's fsBold + fsItalic corresponds to the bit set Bold | Italic here.
        EXPECT_EQ(m->Font()->Style(), TfrxFont::Bold | TfrxFont::Italic) << name;
        EXPECT_EQ(m->Font()->Color(), clRed) << name;
    }
}
