// The script component: scopes, registration, compiling, running, calling
// routines, evaluating, line reports, termination; and the shared tools.
#include "Exceptions.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "fs_itools.h"
#include "fs_xml.h"
#include "script_test_util.h"

#include <cmath>
#include <memory>

using namespace fs_itools;

namespace {

TEST(ScriptScope, FindGoesUpTheChain)
{
    EnsureEngine();
    TfsScript s(nullptr);
    EXPECT_EQ(s.Parent, fs_iinterpreter::GetGlobalScript());
    // Look-ups through Find ignore case and climb to the global parent, where Integer lives;
    // FindLocal searches only this script, so it finds nothing there.
    ASSERT_NE(s.Find("INTEGER"), nullptr);
    EXPECT_EQ(s.FindLocal("Integer"), nullptr);
    // A name already visible through the chain, even one from the parent, is refused with nullptr
    // rather than shadowed.
    EXPECT_EQ(s.AddVariable("Integer", "String", Variant("x")), nullptr) << "a known name adds nothing";
    TfsVariable* v = s.AddVariable("Counter", "Integer", Variant(3));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(s.Find("COUNTER"), v);
    EXPECT_EQ(s.FindClass("TStringList")->HostClass, TStringList::StaticClass());
}

// A variable converts what it is given only as its kind asks (whole
// numbers, floats, booleans); a variant keeps every value as it comes.
TEST(ScriptScope, VariablesConvertOnlyWhatTheirKindAsks)
{
    EnsureEngine();
    TfsScript s(nullptr);
    const struct {
        const char* Type;
        Variant Given;
        TVarType Kind;
        const char* Text;
    } cases[] = {
        {"Variant", Variant("12"), varString, "12"},
        {"Variant", Variant(2.5), varDouble, "2.5"},
        {"Variant", Variant::FromDate(45000), varDate, ""},
        {"Variant", Null(), varNull, ""},
        {"Integer", Variant("12"), varInteger, "12"},
        {"Integer", Variant(7), varInteger, "7"},
        {"Integer", Variant(true), varInteger, "-1"},
        {"Double", Variant(3), varDouble, "3"},
        {"Double", Variant::FromDate(45000), varDate, ""},
        {"Boolean", Variant(1), varBoolean, "True"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The names V1, V2 and so on are all different, so none collides with an earlier case and
        // AddVariable returns non-null for every kind.
        TfsVariable* v = s.AddVariable("V" + std::to_string(++n), c.Type, Null());
        ASSERT_NE(v, nullptr) << c.Type;
        v->SetValue(c.Given);
        const Variant got = v->GetValue();
        const std::string what = std::string(c.Type) + " given " + VarToStr(c.Given);
        EXPECT_EQ(VarType(got), c.Kind) << what;
        // Cases with empty text, the dates and the null, skip the text check; dates are checked
        // instead through their numeric value.
        if (*c.Text) EXPECT_EQ(VarToStr(got), c.Text) << what;
        if (c.Kind == varDate) EXPECT_EQ(got.AsDouble(), 45000) << what;
    }
}

TEST(ScriptScope, EnumerationsAndSets)
{
    TfsScript s(nullptr);
    // Names are trimmed of surrounding spaces, so 'alTop ' is found as alTop. Enum members count
    // up from 0: alNone 0, alTop 1, alBottom 2.
    s.AddEnum("TAlign", "alNone, alTop , alBottom");
    s.AddEnumSet("TAnchors", "akLeft, akTop, akRight");
    EXPECT_EQ(s.Find("alTop")->Value.AsInteger(), 1);
    EXPECT_TRUE(s.Find("alTop")->IsReadOnly);
    EXPECT_EQ(s.Find("alBottom")->Value.AsInteger(), 2);
    // Set members take powers of two instead: akLeft 1, akTop 2, akRight 4.
    EXPECT_EQ(s.Find("akTop")->Value.AsInteger(), 2);
    EXPECT_EQ(s.Find("akRight")->Value.AsInteger(), 4);
    EXPECT_EQ(s.Find("alTop")->Kind, stEnum);
}

TEST(ScriptCompile, ErrorStateIsSetAndCleared)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.SetText("begin x := ; end.");
    EXPECT_FALSE(s.Compile());
    EXPECT_EQ(s.ErrorMessage, "Expression expected");
    // The position is line:column. Column 12 of "begin x := ; end." is the ';' where an expression
    // was expected.
    EXPECT_EQ(s.ErrorPosition, "1:12");
    s.Clear();
    s.SetText("begin end.");
    // After Clear and a good compile, both the message and the position are empty again.
    EXPECT_TRUE(s.Compile());
    EXPECT_EQ(s.ErrorMessage, "");
    EXPECT_EQ(s.ErrorPosition, "");
}

TEST(ScriptRun, CallFunctionAndVarParameters)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.SetText("function Add(a, b: Integer): Integer; begin Result := a + b; end;\n"
              "procedure Twice(var x: Integer); begin x := x * 2; end;\nbegin end.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage;
    // Routine names match regardless of case ("add" finds Add), and the arguments are passed as a
    // variant array.
    EXPECT_EQ(s.CallFunction("add", VarArrayOf({Variant(2), Variant(40)})).AsInteger(), 42);
    Variant args = VarArrayOf({Variant(21)});
    // For a var parameter the new value is written back into args, so 21 comes back doubled as 42.
    s.CallFunctionVar("Twice", args);
    EXPECT_EQ(VarArrayGet(args, {0}).AsInteger(), 42);
    EXPECT_TRUE(s.CallFunction("NoSuchRoutine", Null()).IsNull());
    // An unknown routine gives Null rather than an error, but too many arguments throws
    // EListError.
    EXPECT_THROW(s.CallFunction("Add", VarArrayOf({Variant(1), Variant(2), Variant(3)})), EListError);
}

TEST(ScriptRun, Evaluate)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.AddVariable("Price", "Double", Variant(2.5));
    EXPECT_EQ(s.Evaluate("2 * 3").AsInteger(), 6);
    EXPECT_DOUBLE_EQ(s.Evaluate("Price * 4").AsDouble(), 10.0);
    Variant bad = s.Evaluate("1 +");
    EXPECT_EQ(VarType(bad), varString);
    // A syntax error does not throw; Evaluate returns the parser's message as a string value, so
    // callers have to check the variant's type.
    EXPECT_EQ(VarToStr(bad), "';' expected");
    EXPECT_EQ(VarToStr(s.Evaluate("UpperCase('abc')")), "ABC");
}

TEST(ScriptRun, RunLineReportsEveryStatementAndTerminateStops)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.SetText("var i: Integer = 0;\nprocedure P;\nbegin\n  i := i + 1;\nend;\nbegin\n  P;\n  P;\n  i := 100;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage;
    std::vector<std::string> lines;
    s.OnRunLine = [&](TfsScript*, const std::string& unit, const std::string& pos) { lines.push_back(pos); };
    s.Execute();
    // the initial value's assignment runs first, at its declaration
    EXPECT_EQ(lines, (std::vector<std::string>{"1:16", "7:3", "4:3", "8:3", "4:3", "9:3"}));
    EXPECT_TRUE(s.IsExecutableLine(4));
    EXPECT_TRUE(s.IsExecutableLine(9));
    EXPECT_FALSE(s.IsExecutableLine(1)) << "a declaration with an initial value is no statement line";
    EXPECT_FALSE(s.IsExecutableLine(2));

    // stopped from the line handler while inside the routine
    lines.clear();
    s.OnRunLine = [&](TfsScript* sender, const std::string&, const std::string& pos) {
        lines.push_back(pos);
        if (pos == "4:3") s.Terminate();
    };
    s.Execute();
    EXPECT_EQ(lines, (std::vector<std::string>{"1:16", "7:3", "4:3"}));
    // The second Execute runs the initializer again, setting i to 0. Terminate called in the
    // report for 4:3 keeps that statement from running, so i stays 0.
    EXPECT_EQ(s.Find("i")->Value.AsInteger(), 0) << "the stopped assignment did not run";
}

TEST(ScriptRun, RunLineInLoopsCanStopAnEndlessScript)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.SetText("while true do ;");
    // The text set before SetSyntaxType is replaced by the next SetText; only the Pascal program
    // below is compiled.
    s.SetSyntaxType("PascalScript");
    s.SetText("var n: Integer; begin while True do n := n + 1; end.");
    ASSERT_TRUE(s.Compile());
    s.OnRunLine = [&](TfsScript*, const std::string&, const std::string&) {
        // The handler runs before each loop statement, so n stops at exactly 1000: it terminates
        // on the first report after the increment that reached 1000.
        if (s.Find("n")->Value.AsInteger() >= 1000) s.Terminate();
    };
    s.Execute();
    EXPECT_EQ(s.Find("n")->Value.AsInteger(), 1000);
}

// A deep recursion stopped from the line handler stops at every level: the
// levels further out run nothing more (they used to go on, each starting new
// calls, so the script ran on long after it was told to stop).
TEST(ScriptRun, TerminateStopsEveryLevelOfARecursion)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.SetText("var calls: Integer;\nfunction F(n: Integer): Integer;\nbegin\n  calls := calls + 1;\n"
              "  if n < 2 then Result := n else Result := F(n - 1) + F(n - 2);\nend;\n"
              "begin\n  F(24);\n  calls := -1;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage;
    int lines = 0;
    s.OnRunLine = [&](TfsScript*, const std::string&, const std::string&) {
        // Terminate is requested at the 100th line report; the assertions below require the whole
        // recursion to unwind with fewer than 200 reports in total.
        if (++lines == 100) s.Terminate();
    };
    s.Execute();
    EXPECT_LT(lines, 200);
    // calls stays positive because calls := -1 after F(24) never runs once the script has been
    // stopped.
    EXPECT_GT(s.Find("calls")->Value.AsInteger(), 0) << "the statement after the call did not run";
    // the next run starts afresh
    lines = -1000000;
    s.Execute();
    EXPECT_EQ(s.Find("calls")->Value.AsInteger(), -1);
}

TEST(ScriptRun, ExecuteTwiceAndClear)
{
    EnsureEngine();
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfsScript s(nullptr);
    s.SetText("var n: Integer; begin n := n + 1; ShowMessage(n); end.");
    ASSERT_TRUE(s.Compile());
    s.Execute();
    s.Execute();
    // The global n keeps its value between runs, so the second Execute shows 2.
    EXPECT_EQ(host->Messages(), (std::vector<std::string>{"1", "2"}));
    s.Clear();
    s.SetText("var s: String; begin s := 'ab'; ShowMessage(s[2]); end.");
    // Clear must restore built-in support such as indexing into a string, or s[2] would not
    // compile.
    ASSERT_TRUE(s.Compile()) << "the string helper is back after Clear: " << s.ErrorMessage;
    s.Execute();
    EXPECT_EQ(host->Messages().back(), "b");
}

TEST(ScriptRegistration, RemoveItemsByRegistrar)
{
    TfsScript s(nullptr);
    TObject owner;
    // Items added while Registrar is set are tagged with it. RemoveItems(&owner) later removes
    // exactly those, leaving Other, which was added after the reset, in place.
    s.Registrar = &owner;
    s.AddConst("Answer", "Integer", Variant(42));
    s.AddMethod("function Twice(x: Integer): Integer",
                [](TObject*, TClass, const std::string&, TfsParams& p) { return Variant(p[0].AsInteger() * 2); });
    s.Registrar = nullptr;
    s.AddConst("Other", "Integer", Variant(1));
    // Both items are usable before removal: Twice(Answer) gives 42 * 2 = 84.
    EXPECT_EQ(s.Evaluate("Twice(Answer)").AsInteger(), 84);
    s.RemoveItems(&owner);
    EXPECT_EQ(s.FindLocal("Answer"), nullptr);
    EXPECT_EQ(s.FindLocal("Twice"), nullptr);
    EXPECT_NE(s.FindLocal("Other"), nullptr);
}

// Every change of a script's items moves the version a kept answer of
// FindLocal or Find is checked against; a look-up alone does not.
TEST(ScriptRegistration, ItemsVersionMovesWithEveryChange)
{
    EnsureEngine();
    auto s = std::make_unique<TfsScript>(nullptr);
    TObject owner;
    uint64_t before = TfsScript::ItemsVersion();
    // Checks that the global version has changed since the last check, then takes the new value as
    // the baseline for the next one.
    auto moved = [&](const char* what) {
        const uint64_t now = TfsScript::ItemsVersion();
        EXPECT_NE(now, before) << what;
        before = now;
    };
    s->Registrar = &owner;
    s->AddVariable("A", "Integer", Variant(1));
    moved("add");
    EXPECT_NE(s->FindLocal("a"), nullptr);
    EXPECT_EQ(s->Find("Missing"), nullptr);
    EXPECT_EQ(TfsScript::ItemsVersion(), before) << "look-ups";
    TfsCustomVariable* b = s->AddVariable("B", "Integer", Variant(2));
    moved("add another");
    s->Remove(b);
    moved("remove");
    // The test deletes the variable itself once Remove has taken it out of the script.
    delete b;
    s->RemoveItems(&owner);
    moved("remove by registrar");
    s->AddVariable("C", "Integer", Variant(3));
    // The baseline is taken again after C is added, so the check below measures Clear alone.
    before = TfsScript::ItemsVersion();
    s->Clear();
    moved("clear");
    // Destroying a script and constructing a new one both move the version as well.
    s.reset();
    moved("free");
    TfsScript other(nullptr);
    moved("make");
}

// ---- tools ----------------------------------------------------------------------------------

TEST(Tools, TypeCompatibility)
{
    EnsureEngine();
    TfsScript* g = fs_iinterpreter::GetGlobalScript();
    const TfsScriptType kinds[] = {stInteger, stBoolean, stFloat, stChar, stString, stClass, stArray, stVariant, stEnum};
    // rows: target; columns: source, in the order of kinds
    const char* table[] = {
        "101000011",   // Integer
        "010000010",   // Boolean
        "101000010",   // Float
        "000110010",   // Char
        "000110010",   // String
        "000001010",   // Class (same class)
        "000000110",   // Array
        "111111111",   // Variant
        "100000011",   // Enum (same name)
    };
    for (int t = 0; t < 9; ++t)
        for (int s = 0; s < 9; ++s) {
            TfsTypeRec target{kinds[t], kinds[t] == stClass ? "TStrings" : kinds[t] == stEnum ? "TAlign" : ""};
            // The source enum name is spelled in lower case, so the Enum row's match shows that
            // enum names compare without regard to case.
            TfsTypeRec source{kinds[s], kinds[s] == stClass ? "TStringList" : kinds[s] == stEnum ? "talign" : ""};
            EXPECT_EQ(TypesCompatible(target, source, g), table[t][s] == '1') << "target " << t << " source " << s;
        }
    // A descendant accepts no ancestor value, although the reverse, TStrings from TStringList, is
    // accepted in the table.
    EXPECT_FALSE(TypesCompatible({stClass, "TStringList"}, {stClass, "TStrings"}, g));
    EXPECT_FALSE(TypesCompatible({stEnum, "TAlign"}, {stEnum, "TAnchors"}, g));
    TfsVariable i("i", stInteger, ""), f("f", stFloat, "");
    // Although the table accepts a float for an integer type, assigning a float variable to an
    // integer one is refused; integer to float is allowed.
    EXPECT_FALSE(AssignCompatible(&i, &f, g));
    EXPECT_TRUE(AssignCompatible(&f, &i, g));
}

TEST(Tools, ParseDeclaration)
{
    EnsureEngine();
    TfsScript* g = fs_iinterpreter::GetGlobalScript();
    TfsCustomVariable fmt("", stVariant, "");
    // The result is true for a function; a procedure gives false but still fills in its name and
    // parameters, as the DecodeDate case shows.
    EXPECT_TRUE(ParseDeclaration("function Format(Fmt: String; Args: array): String", g, &fmt));
    EXPECT_EQ(fmt.Name, "Format");
    EXPECT_EQ(fmt.Count(), 2);
    EXPECT_EQ(fmt.RequiredCount(), 2);
    EXPECT_EQ(fmt.Kind, stString);
    EXPECT_EQ(fmt.Params(1)->Kind, stArray);

    TfsCustomVariable sum("", stVariant, "");
    EXPECT_TRUE(ParseDeclaration("macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", g, &sum));
    EXPECT_TRUE(sum.IsMacro);
    EXPECT_EQ(sum.Name, "SUM");
    // Only Expr is required, because both later parameters carry defaults.
    EXPECT_EQ(sum.RequiredCount(), 1);
    EXPECT_EQ(sum.Params(2)->DefValue.AsInteger(), 0);

    TfsCustomVariable dec("", stVariant, "");
    EXPECT_FALSE(ParseDeclaration("procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", g, &dec));
    ASSERT_EQ(dec.Count(), 4);
    EXPECT_FALSE(dec.Params(0)->IsVarParam);
    EXPECT_TRUE(dec.Params(1)->IsVarParam && dec.Params(3)->IsVarParam);

    TfsCustomVariable grp("", stVariant, "");
    ParseDeclaration("procedure P(a, b: Integer = -5; const s: String = 'x'; c: Boolean = True)", g, &grp);
    ASSERT_EQ(grp.Count(), 4);
    // In "a, b: Integer = -5" only b gets the default, so a stays required.
    EXPECT_FALSE(grp.Params(0)->IsOptional) << "only the last name of a group gets the default";
    EXPECT_EQ(grp.Params(1)->DefValue.AsInteger(), -5);
    EXPECT_EQ(VarToStr(grp.Params(2)->DefValue), "x");
    EXPECT_TRUE(grp.Params(3)->DefValue.AsBoolean());

    TfsCustomVariable proc("", stVariant, "");
    // Returning false shows that the result type written after this procedure is ignored, so it is
    // still treated as a procedure.
    EXPECT_FALSE(ParseDeclaration("procedure Delete(var s: String; from, count: Integer): String", g, &proc))
        << "a result type after procedure is not read";
}

TEST(Tools, ConstTextToVariant)
{
    EXPECT_EQ(VarType(ConstTextToVariant("'12'")), varString);
    EXPECT_EQ(VarToStr(ConstTextToVariant("'12'")), "12");
    EXPECT_EQ(ConstTextToVariant("12").AsInteger(), 12);
    EXPECT_EQ(VarType(ConstTextToVariant("12")), varInteger);
    // A leading $ reads hexadecimal, so $FF gives 255. A value too large for Integer comes back as
    // Int64.
    EXPECT_EQ(ConstTextToVariant("$FF").AsInteger(), 255);
    EXPECT_EQ(ConstTextToVariant("9999999999").AsInt64(), 9999999999LL);
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    // Float constants are read with '.' whatever the user's decimal separator is, and the
    // separator is left as it was; the saved settings are restored afterwards.
    EXPECT_DOUBLE_EQ(ConstTextToVariant("1.5").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(ConstTextToVariant("2E-3").AsDouble(), 0.002);
    EXPECT_EQ(FormatSettings.DecimalSeparator, ',') << "the user's separator is left alone";
    FormatSettings = saved;
    EXPECT_TRUE(ConstTextToVariant("").IsNull());
    // The position text is line first, then column, so "12:5" gives Y 12 and X 5; an empty text
    // gives 0.
    auto p = SourcePosToPoint("12:5");
    EXPECT_EQ(p.X, 5);
    EXPECT_EQ(p.Y, 12);
    EXPECT_EQ(SourcePosToPoint("").X, 0);
}

TEST(Tools, ContentsTree)
{
    EnsureEngine();
    TfsXMLItem root;
    WriteContentsXML(fs_iinterpreter::GetGlobalScript(), &root, false);
    TfsXMLItem* functions = root.FindItem("Functions");
    int total = 0;
    // Functions are grouped into category children such as ctConv, so the total counts every child
    // across all the groups.
    for (int i = 0; i < functions->Count(); ++i) total += functions->Items(i)->Count();
    EXPECT_GE(total, 63);
    TfsXMLItem* conv = functions->Items(functions->Find("ctConv"));
    bool found = false;
    for (int i = 0; i < conv->Count(); ++i)
        found = found || conv->Items(i)->Prop("text") == "function IntToStr(i: Integer): String";
    EXPECT_TRUE(found);
    TfsXMLItem* classes = root.FindItem("Classes");
    found = false;
    for (int i = 0; i < classes->Count(); ++i)
        found = found || classes->Items(i)->Prop("text") == "TStringList = class(TStrings)";
    EXPECT_TRUE(found);
    bool constant = false;
    TfsXMLItem* constants = root.FindItem("Constants");
    for (int i = 0; i < constants->Count(); ++i)
        constant = constant || constants->Items(i)->Prop("text") == "varString: Integer = 256";
    EXPECT_TRUE(constant);
    TfsXMLItem* types = root.FindItem("Types");
    bool dup = false;
    for (int i = 0; i < types->Count(); ++i)
        dup = dup || types->Items(i)->Prop("text") == "TDuplicates: (dupAccept,dupError,dupIgnore)";
    EXPECT_TRUE(dup);
}

}  // namespace

namespace {

TEST(ScriptRun, EvaluateInsideARunningRoutineSeesItsLocals)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.SetText("procedure P(a: Integer);\nvar k: Integer;\nbegin\n  k := a * 2;\n  k := k + 1;\nend;\nbegin\n  P(20);\nend.");
    ASSERT_TRUE(s.Compile());
    std::string seen;
    s.OnRunLine = [&](TfsScript*, const std::string&, const std::string& pos) {
        if (pos == "5:3") seen = VarToStr(s.Evaluate("k + a"));
    };
    s.Execute();
    EXPECT_EQ(seen, "60");
}

TEST(ScriptUnits, IncludeAndImportInTheOtherLanguages)
{
    EnsureEngine();
    // Supplies each language's unit text by name; every version doubles its argument, so twice(21)
    // shows 42 in all three languages.
    auto units = [](TfsScript*, const std::string& name, std::string& text) {
        if (name == "lib.cpp") text = "int twice(int x) { return x * 2; }\n{ }";
        if (name == "lib.js") text = "function twice(x) { return x * 2; }";
        if (name == "lib.vb") text = "Function Twice(x)\n  Return x * 2\nEnd Function\n";
    };
    struct Case {
        const char* Lang;
        const char* Text;
    } cases[] = {
        {"C++Script", "#include \"lib.cpp\"\n{ ShowMessage(twice(21)); }"},
        {"JScript", "import \"lib.js\"\nShowMessage(twice(21));"},
        {"BasicScript", "Imports \"lib.vb\"\nShowMessage(Twice(21))\n"},
    };
    for (const auto& c : cases) {
        auto host = std::make_shared<TRecordingHost>();
        THostScope scope(host);
        TfsScript s(nullptr);
        s.OnGetUnit = units;
        s.SetSyntaxType(c.Lang);
        s.SetText(c.Text);
        ASSERT_TRUE(s.Compile()) << c.Lang << ": " << s.ErrorMessage << " at " << s.ErrorPosition;
        s.Execute();
        EXPECT_EQ(host->Messages(), (std::vector<std::string>{"42"})) << c.Lang;
    }
}

TEST(ScriptUnits, ProgramTreesFromTheHost)
{
    EnsureEngine();
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfsScript s(nullptr);
    // The unit's source text is an empty program, so Hello can be found only in the tree supplied
    // through OnGetILUnit.
    s.OnGetUnit = [](TfsScript*, const std::string&, std::string& text) { text = "begin end."; };
    // the host hands over a program tree of its own for the unit
    s.OnGetILUnit = [](TfsScript*, const std::string&, std::string& text) {
        text = "<?xml version=\"1.0\"?><program><procedure pos=\"1:1\"><name text=\"Hello\" pos=\"1:1\"/>"
               "<compoundstmt pos=\"1:1\"><callstmt pos=\"1:1\"><dsgn pos=\"1:1\"><node text=\"ShowMessage\" pos=\"1:1\"/>"
               "<expr pos=\"1:1\"><string text=\"'from tree'\" pos=\"1:1\"/></expr></dsgn></callstmt></compoundstmt>"
               "</procedure><types/></program>";
    };
    s.SetText("uses 'precompiled';\nbegin Hello; end.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage;
    s.Execute();
    EXPECT_EQ(host->Messages(), (std::vector<std::string>{"from tree"}));
}

// A host tree may name its own unit, or a unit whose tree names it back:
// like units given as source, each is built once.
TEST(ScriptUnits, HostTreesUsingEachOtherAreBuiltOnce)
{
    EnsureEngine();
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfsScript s(nullptr);
    s.OnGetUnit = [](TfsScript*, const std::string&, std::string& text) { text = "begin end."; };
    // Each tree uses the other unit and also itself. first defines Hello and second defines Bye,
    // each showing its unit's name. The compile must end, and each routine must exist exactly
    // once.
    s.OnGetILUnit = [](TfsScript*, const std::string& unit, std::string& text) {
        const bool first = SameText(unit, "first");
        text = std::string("<?xml version=\"1.0\"?><program><uses unit=\"") + (first ? "second" : "first") +
               "\"/><uses unit=\"" + unit + "\"/><procedure pos=\"1:1\"><name text=\"" +
               (first ? "Hello" : "Bye") + "\" pos=\"1:1\"/><compoundstmt pos=\"1:1\"><callstmt pos=\"1:1\">"
               "<dsgn pos=\"1:1\"><node text=\"ShowMessage\" pos=\"1:1\"/><expr pos=\"1:1\"><string text=\"'" +
               unit + "'\" pos=\"1:1\"/></expr></dsgn></callstmt></compoundstmt></procedure><types/></program>";
    };
    s.SetText("uses 'first';\nbegin Hello; Bye; end.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage;
    s.Execute();
    EXPECT_EQ(host->Messages(), (std::vector<std::string>{"first", "second"}));
}

// A program tree from the host is not checked by the grammar: expressions
// the walker never writes are refused when built, never run half-made.
TEST(ScriptUnits, MalformedExpressionsInHostTreesAreRefused)
{
    EnsureEngine();
    struct Case {
        const char* What;
        const char* Expr;   // the children of the condition's expr element
    } cases[] = {
        // no pos attributes: the refusal must not depend on a position
        {"bracket never closed", "<op text=\"(\"/>"},
        {"operand after a closed bracket",
         "<op text=\"(\"/><dsgn><node text=\"a\"/></dsgn><op text=\"&#60;\"/><dsgn><node text=\"b\"/></dsgn>"
         "<op text=\")\"/><number text=\"1\"/>"},
        {"two operands in a row", "<dsgn><node text=\"a\"/></dsgn><dsgn><node text=\"b\"/></dsgn>"},
    };
    for (const auto& c : cases) {
        auto host = std::make_shared<TRecordingHost>();
        THostScope scope(host);
        TfsScript s(nullptr);
        s.OnGetUnit = [](TfsScript*, const std::string&, std::string& text) { text = "begin end."; };
        // a and b are declared Boolean so that the names resolve, leaving the shape of the
        // condition as the only fault in each tree.
        const std::string tree = std::string("<?xml version=\"1.0\"?><program><var><ident text=\"a\"/>"
                                             "<ident text=\"b\"/><type text=\"Boolean\"/></var>"
                                             "<ifstmt><expr>") + c.Expr +
                                 "</expr><thenstmt><callstmt><dsgn><node text=\"ShowMessage\"/><expr>"
                                 "<string text=\"'ran'\"/></expr></dsgn></callstmt></thenstmt></ifstmt><types/></program>";
        s.OnGetILUnit = [&](TfsScript*, const std::string&, std::string& text) { text = tree; };
        s.SetText("uses 'precompiled';\nbegin end.");
        EXPECT_FALSE(s.Compile()) << c.What;
        // All three malformed expressions fail in the same way, at compile time, with the parser's
        // usual message.
        EXPECT_EQ(s.ErrorMessage, "Expression expected") << c.What;
    }
}

}  // namespace

namespace {
TEST(Tools, ArgumentRecords)
{
    EXPECT_EQ(VarToStr(VarRecToVariant(TVarRec(42))), "42");
    EXPECT_EQ(VarRecToVariant(TVarRec(true)).VType(), varBoolean);
    EXPECT_EQ(VarToStr(VarRecToVariant(TVarRec('A'))), "A");
    EXPECT_DOUBLE_EQ(VarRecToVariant(TVarRec(2.5)).AsDouble(), 2.5);
    EXPECT_EQ(VarToStr(VarRecToVariant(TVarRec(std::string("txt")))), "txt");
    // Covers each integer width, together with a string longer than 255 characters, a float, a
    // boolean and a null.
    auto recs = VariantToVarRecs(VarArrayOf({Variant::FromWord(7), Variant::FromInt64(1LL << 40),
                                            Variant(std::string(400, 'x')), Variant(1.5), Variant(true), Null(),
                                            Variant::FromByte(200), Variant::FromSmallint(-2),
                                            Variant::FromLongWord(4000000000u)}));
    ASSERT_EQ(recs.size(), 9u);
    EXPECT_EQ(recs[0].VType, TVarRec::vtInteger);
    EXPECT_EQ(recs[0].VInt, 7);
    EXPECT_EQ(recs[1].VType, TVarRec::vtInt64);
    EXPECT_EQ(recs[1].VInt, 1LL << 40);
    // Strings are cut to 255 characters, the short string limit.
    EXPECT_EQ(recs[2].VString.size(), 255u) << "short strings";
    EXPECT_EQ(recs[3].VType, TVarRec::vtExtended);
    EXPECT_EQ(recs[4].VType, TVarRec::vtBoolean);
    EXPECT_EQ(recs[5].VInt, 0);
    EXPECT_EQ(recs[6].VType, TVarRec::vtInteger);
    EXPECT_EQ(recs[6].VInt, 200);
    EXPECT_EQ(recs[7].VType, TVarRec::vtInteger);
    EXPECT_EQ(recs[7].VInt, -2);
    EXPECT_EQ(recs[8].VType, TVarRec::vtInt64);
    // 4000000000 does not fit a 32-bit Integer, so the LongWord becomes vtInt64, while Byte 200
    // and Smallint -2 stay vtInteger.
    EXPECT_EQ(recs[8].VInt, 4000000000LL);
    // Only a variant array is accepted; a single integer variant throws EConvertError.
    EXPECT_THROW(VariantToVarRecs(Variant(5)), EConvertError);
}
}  // namespace
