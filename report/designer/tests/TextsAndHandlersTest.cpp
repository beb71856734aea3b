// The designer's texts in the report library's text table, and the
// event-handler templates: empty scripts, handler insertion, listing and
// finding per language, and where the main block of a script begins.
#include "Exceptions.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxCodeUtils.h"
#include "frxDesignerStartup.h"
#include "frxRes.h"
#include "frxrcDesgn.h"
#include "fs_istartup.h"

#include <gtest/gtest.h>

namespace {

// Each test calls both start-ups before it touches the text table or the code utilities, so a test
// passes whether it runs alone or after the others; repeated calls across tests must therefore
// leave the tables usable.
void Start()
{
    fs_istartup::StartUp();
    frxDesignerStartup::StartUp();
}

// Copies a string list into a vector so that whole scripts compare in one EXPECT_EQ and print in
// full on failure; an empty list gives an empty vector.
std::vector<std::string> Lines(TStrings& s)
{
    std::vector<std::string> r;
    for (int i = 0; i < s.Count(); ++i) r.push_back(s[i]);
    return r;
}

// Clears before adding, so a list that held earlier lines ends with exactly the given ones; an
// empty vector leaves the list empty.
void SetLines(TStringList& s, const std::vector<std::string>& lines)
{
    s.Clear();
    for (const std::string& l : lines) s.Add(l);
}

// ---- texts -------------------------------------------------------------------

TEST(DesignerTexts, QuotedTexts)
{
    Start();
    // Each key is paired with the exact text the table must return, not just a non-empty one. One
    // entry, bvKeepHeader, is expected as untranslated English.
    const std::pair<const char*, const char*> cases[] = {
        {"oiProp", "属性"}, {"oiEvent", "事件"},
        {"dtNoData", "没有数据库可以使用"}, {"dtSysVar", "系统变量"}, {"dtFunc", "函数"},
        {"dsCm", "厘米"}, {"dsChars", "字符数"}, {"dsCode", "代码"}, {"dsPage", "页"},
        {"dsRepFilter", "报表(*.fr3)|*.fr3"}, {"dsComprRepFilter", "压缩报表(*.fr3)|*.fr3"},
        {"dsSavePreviewChanges", "保存更改至预览页面?"}, {"dsSaveChangesTo", "保存修改至 "},
        {"dsCantLoad", "无法载入文件"}, {"dsCantFindProc", "找不到主程序"},
        {"dsClearScript", "清除所有的脚本，你要继续吗?"}, {"dsTextNotFound", "文本 '%s' 找不到"},
        {"uPix", "象素"}, {"uChar", "字符"},
        {"vaNoVar", "(未定义变量)"}, {"vaDupName", "名称重复"},
        {"dbNotAssigned", "[未指定]"}, {"dbSingleLine", "单笔"}, {"agAggregate", "插入合计"},
        {"vt1", "[日期]"}, {"vt2", "[时间]"}, {"vt3", "[当前页#]"}, {"vt4", "[总页数#]"},
        {"vt5", "[当前页#] / [总页数#]"}, {"vt6", "[当前行#]"},
        {"fkText", "文本 (未格式化)"}, {"fkNumber1", "1234.5;%g"}, {"fkNumber2", "1234.50;%2.2f"},
        {"fkNumber3", "1,234.50;%2.2n"}, {"fkNumber4", "$1,234.50;%2.2m"},
        {"fkDateTime7", "02:14am, November 28, 2002;hh:mm am/pm, mmmm dd, yyyy"},
        {"fkBoolean3", "_,x;_,x"}, {"rePrnOnPort", "在"},
        {"wzStd", "标准报表向导"}, {"wzDMPEmpty", "点矩阵报表"}, {"ftRichFile", "RichText 文件"},
        {"prNotAssigned", "(没有指派)"}, {"prInvProp", "非法属性值"}, {"prDupl", "重复命名"}, {"prPict", "(图像)"},
        {"mvShift", "移动"}, {"mvShiftOver", "覆盖时移动"}, {"mvVisible", "可见"}, {"mvPrintable", "可打印"},
        {"bvKeepHeader", "Keep Header Together"}, {"obCatDraw", "绘图"}, {"obCatOtherControls", "其他控件"},
        {"obText", "文本对象"}, {"ctString", "字符串函数"}, {"ctAggregate", "统计函数"},
        {"IntToStr", "将整数转换成字符串"}, {"Get", "限内部使用"}, {"Set", "限内部使用"},
        {"Sum", "统计该表节数据栏所有表达式之和"},
    };
    // The key is streamed after a failure so the message names the entry that differs.
    for (auto [key, text] : cases) EXPECT_EQ(frxRes::Resources().Get(key), text) << key;
    // The dsReplace text carries a %s placeholder, which Format fills with abc to give the quoted
    // prompt.
    EXPECT_EQ(Format(frxRes::Resources().Get("dsReplace"), {std::string("abc")}), "替换文本 'abc'?");
    // A key nobody stored shows itself.
    EXPECT_EQ(frxRes::Resources().Get("dsNoSuchText"), "dsNoSuchText");
}

TEST(DesignerTexts, OrderAndFormBlocks)
{
    Start();
    // The count and the keys at indexes 0, 10 and 315 pin the table's order, so inserting or
    // moving an entry breaks these checks even when every text is still present.
    EXPECT_EQ(frxrcDesgn::EntryCount(), 316);
    EXPECT_EQ(frxrcDesgn::EntryKey(0), "TfrxObjectInspector");
    EXPECT_EQ(frxrcDesgn::EntryKey(10), "TfrxDesignerForm");
    EXPECT_EQ(frxrcDesgn::EntryKey(315), "Count");
    // Each block line ends with CR LF; the designer's block starts its menus with "文件(&F)".
    const std::pair<const char*, int> blocks[] = {
        {"TfrxObjectInspector", 1}, {"TfrxDataTreeForm", 6}, {"TfrxDesignerForm", 174}, {"TfrxPageEditorForm", 28},
        {"TfrxOptionsEditor", 33}, {"TfrxCrossEditorForm", 42}, {"TfrxStdWizardForm", 29}, {"TfrxEvaluateForm", 3},
    };
    // A form block is one text of name=value lines. Splitting it gives the listed line count, so
    // the inspector's block gives 1 line. The size assert keeps substr from reading before the
    // start of a text shorter than two characters.
    for (auto [key, count] : blocks) {
        std::string text = frxRes::Resources().Get(key);
        ASSERT_GE(text.size(), 2u) << key;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << key;
        TStringList l;
        l.SetText(text);
        EXPECT_EQ(l.Count(), count) << key;
    }
    EXPECT_EQ(frxRes::Resources().Get("TfrxObjectInspector"), "Caption=对象查看器\r\n");
    TStringList designer;
    designer.SetText(frxRes::Resources().Get("TfrxDesignerForm"));
    // firstMenu stays -1 until a line containing Menu.Caption= appears, and the loop condition
    // stops at the first such line. The assert then fails if the block has no menu at all.
    int firstMenu = -1;
    for (int i = 0; i < designer.Count() && firstMenu < 0; ++i)
        if (designer[i].find("Menu.Caption=") != std::string::npos) firstMenu = i;
    ASSERT_GE(firstMenu, 0);
    EXPECT_EQ(designer[firstMenu], "FileMenu.Caption=文件(&F)");
    // Values looks a line up by the part before '=' and returns the rest, so these checks hold
    // wherever the entry sits in the block.
    EXPECT_EQ(designer.Values("UndoCmd.Caption"), "撤消");
    EXPECT_EQ(designer.Values("SetToGridB.Hint"), "适合网格");
    EXPECT_EQ(designer.Values("OpenDialog.Filter"), "报表文件 (*.fr3)|*.fr3");
    EXPECT_EQ(designer.Values("OpenScriptDialog.Filter"),
              "Pascal 文件 (*.pas)|*.pas|C++ 文件 (*.cpp)|*.cpp|JavaScript 文件 (*.js)|*.js|Basic 文件 (*.vb)|*.vb|所有文件|*.*");
}

TEST(DesignerTexts, ALaterAddOverrides)
{
    Start();
    // A later Add for an existing key replaces its text. Running the designer's Initialize again
    // puts 代码 back, which also leaves the table as other tests expect it.
    frxRes::Resources().Add("dsCode", "脚本");
    EXPECT_EQ(frxRes::Resources().Get("dsCode"), "脚本");
    frxrcDesgn::Initialize();   // the designer's own text again
    EXPECT_EQ(frxRes::Resources().Get("dsCode"), "代码");
}

// ---- templates -----------------------------------------------------------------

TEST(HandlerTemplates, AttributesAndParameters)
{
    Start();
    using frxCodeUtils::GetEventParams;
    using frxCodeUtils::GetLanguageAttribute;
    // The lookup ignores the case of both the language and the attribute name, as pascalscript
    // with END shows. An unknown language or attribute yields an empty string, and BasicScript has
    // no begin word.
    EXPECT_EQ(GetLanguageAttribute("PascalScript", "lastend"), "end.");
    EXPECT_EQ(GetLanguageAttribute("pascalscript", "END"), "end;");
    EXPECT_EQ(GetLanguageAttribute("BasicScript", "begin"), "");
    EXPECT_EQ(GetLanguageAttribute("BasicScript", "end"), "end sub");
    EXPECT_EQ(GetLanguageAttribute("C++Script", "proc"), "void");
    EXPECT_EQ(GetLanguageAttribute("Logo", "proc"), "");
    EXPECT_EQ(GetLanguageAttribute("JScript", "nothing"), "");
    struct Case {
        const char *Type, *Language, *Params;
    };
    // Pascal parameter lists end with ';' while the other languages' lists do not. An unknown
    // event type or language gives an empty string.
    const Case cases[] = {
        {"TfrxNotifyEvent", "PascalScript", "(Sender: TfrxComponent);"},
        {"TfrxNotifyEvent", "JScript", "(Sender)"},
        {"TfrxCloseQueryEvent", "BasicScript", "(Sender, byref CanClose)"},
        {"TfrxKeyEvent", "C++Script", "(TfrxComponent Sender, word &Key, int Shift)"},
        {"TfrxKeyPressEvent", "PascalScript", "(Sender: TfrxComponent; var Key: Char);"},
        {"TfrxMouseEvent", "JScript", "(Sender, Button, Shift, X, Y)"},
        {"TfrxMouseMoveEvent", "PascalScript", "(Sender: TfrxComponent; Shift: Integer; X, Y: Integer);"},
        {"TfrxPreviewClickEvent", "C++Script", "(TfrxView Sender, TMouseButton Button, int Shift, bool &Modified)"},
        {"TfrxNoEvent", "PascalScript", ""},
        {"TfrxNotifyEvent", "Logo", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetEventParams(c.Type, c.Language), c.Params) << c.Type << " " << c.Language;
}

TEST(HandlerTemplates, EmptyScriptAndInsertionPerLanguage)
{
    Start();
    struct Case {
        const char* Language;
        std::vector<std::string> Empty;   // the empty script
        std::vector<std::string> Before;  // the script a handler goes into
        int Body;                         // the returned body line
        std::vector<std::string> After;
    };
    const Case cases[] = {
        {"PascalScript", {"begin", "", "end."}, {"begin", "", "end."}, 3,
         {"procedure Page1OnBeforePrint(Sender: TfrxComponent);", "begin", "", "end;", "", "begin", "", "end."}},
        {"C++Script", {"{", "", "}"}, {"{", "", "}"}, 3,
         {"void Page1OnBeforePrint(TfrxComponent Sender)", "{", "", "}", "", "{", "", "}"}},
        {"BasicScript", {}, {"dim a", "a = 1"}, 4,
         {"dim a", "sub Page1OnBeforePrint(Sender)", "", "", "end sub", "", "a = 1"}},
        {"JScript", {}, {"var a;", "a = 1;"}, 4,
         {"var a;", "function Page1OnBeforePrint(Sender)", "{", "", "}", "", "a = 1;"}},
        // A script without a main block gets its handler at the top.
        {"BasicScript", {}, {}, 3, {"sub Page1OnBeforePrint(Sender)", "", "", "end sub", ""}},
    };
    for (const Case& c : cases) {
        TStringList s;
        s.Add("left over");
        // s starts with a left-over line, so comparing against Empty shows the line is gone.
        // BasicScript and JScript empty scripts hold no lines.
        frxCodeUtils::GetEmptyScript(&s, c.Language);
        EXPECT_EQ(Lines(s), c.Empty) << c.Language;
        SetLines(s, c.Before);
        EXPECT_EQ(frxCodeUtils::InsertHandler(&s, c.Language, "TfrxNotifyEvent", "Page1OnBeforePrint"), c.Body)
            << c.Language;
        EXPECT_EQ(Lines(s), c.After) << c.Language;
        // The lowercase name still finds the handler, so the search ignores case.
        EXPECT_EQ(frxCodeUtils::FindHandler(&s, c.Language, "page1onbeforeprint"), c.Body - 3) << c.Language;
    }
}

TEST(HandlerTemplates, NoMainBlockRaisesAndChangesNothing)
{
    Start();
    struct Case {
        const char* Language;
        std::vector<std::string> Script;
    };
    const Case cases[] = {
        {"PascalScript", {"procedure A;", "begin", "end;"}},
        {"PascalScript", {"begin end."}},                 // only on the first line
        {"PascalScript", {"// end.", "{ end. }", "x := 'end.';"}},
        {"C++Script", {"int a;"}},
    };
    for (const Case& c : cases) {
        TStringList s;
        SetLines(s, c.Script);
        // Reaching the line after InsertHandler counts as a failure, and the exception text must
        // be the dsCantFindProc message.
        try {
            frxCodeUtils::InsertHandler(&s, c.Language, "TfrxNotifyEvent", "Memo1OnBeforePrint");
            ADD_FAILURE() << c.Language << " " << c.Script[0];
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "找不到主程序");
        }
        // The script must come back unchanged, so the main block is looked for before any line is
        // inserted.
        EXPECT_EQ(Lines(s), c.Script);
    }
}

TEST(HandlerTemplates, MainBlockIsFoundByWholeWords)
{
    Start();
    struct Case {
        const char* Name;
        const char* Language;
        std::vector<std::string> Script;
        int Line;
    };
    // Line is the 0-based index of the main block's begin or opening brace. In the first case,
    // procedure A's own begin and end come first, so the answer is index 4. A script whose first
    // line is begin gives 0.
    const Case cases[] = {
        {"empty main block", "PascalScript",
         {"procedure A(Sender: TfrxComponent);", "begin", "end;", "", "begin", "", "end."}, 4},
        // "end" before else has no ";" and still closes its begin.
        {"end without semicolon", "PascalScript",
         {"var X: Integer;", "begin", "  if X = 1 then begin", "    X := 2", "  end else", "    X := 3;", "end."}, 1},
        // Identifiers holding "begin" or "end", comments and strings do not count.
        {"words inside words", "PascalScript",
         {"begin", "  BeginDate := Now;", "  List.Append;", "  ShowMessage('begin end;'); // end;",
          "  { begin }", "  X := EndValue;", "end."}, 0},
        {"case and try close with end", "PascalScript",
         {"procedure P;", "begin", "end;", "begin", "  case X of", "    1: Y := 2;", "  end;", "  try", "    P;",
          "  except", "  end;", "end."}, 3},
        {"braces", "C++Script",
         {"void A(TfrxComponent Sender)", "{", "}", "", "{", "  if (x) { y = \"}\"; } // }", "}"}, 4},
    };
    for (const Case& c : cases) {
        TStringList s;
        SetLines(s, c.Script);
        EXPECT_EQ(frxCodeUtils::FindMainBlockLine(&s, c.Language), c.Line) << c.Name;
    }
    // A handler then lands before the main block's begin, never inside a statement.
    TStringList s;
    SetLines(s, cases[1].Script);
    // The returned 4 is the 1-based blank body line. The lines become var (index 0), procedure
    // (1), begin (2), blank (3), end; (4), blank (5), then the main begin at index 6.
    EXPECT_EQ(frxCodeUtils::InsertHandler(&s, "PascalScript", "TfrxNotifyEvent", "Memo1OnBeforePrint"), 4);
    EXPECT_EQ(s[1], "procedure Memo1OnBeforePrint(Sender: TfrxComponent);");
    EXPECT_EQ(s[6], "begin");
    EXPECT_EQ(s[7], "  if X = 1 then begin");
}

TEST(HandlerTemplates, HandlerListingMatchesParameters)
{
    Start();
    TStringList code;
    SetLines(code, {
        "procedure Memo1OnBeforePrint(Sender: TfrxComponent);",
        "procedure  Spaced (Sender: TfrxComponent); ",
        "PROCEDURE Upper(sender: tfrxcomponent);",
        "procedure OtherName(Obj: TfrxComponent);",
        "procedure NoSemicolon(Sender: TfrxComponent)",
        "procedure Keys(Sender: TfrxComponent; var Key: Char);",
        "  procedure Indented(Sender: TfrxComponent);",
        "begin",
        "end.",
    });
    TStringList list;
    list.Add("stale");
    // list starts with a stale line that is absent afterwards, so the call clears the list before
    // filling it. Headers match regardless of case and extra spaces. OtherName, whose parameter is
    // named Obj, is not listed, and neither are NoSemicolon, Keys or the indented header.
    frxCodeUtils::GetEventHandlers(&code, "PascalScript", "TfrxNotifyEvent", &list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Memo1OnBeforePrint", "Spaced", "Upper"}));
    frxCodeUtils::GetEventHandlers(&code, "PascalScript", "TfrxKeyPressEvent", &list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Keys"}));
    // Keys is found at its 0-based index 5. The indented header is not found, and Memo1 gives -1
    // because only a whole handler name matches, not a prefix of Memo1OnBeforePrint.
    EXPECT_EQ(frxCodeUtils::FindHandler(&code, "PascalScript", "Keys"), 5);
    EXPECT_EQ(frxCodeUtils::FindHandler(&code, "PascalScript", "Indented"), -1);
    EXPECT_EQ(frxCodeUtils::FindHandler(&code, "PascalScript", "Memo1"), -1);
}

}  // namespace
