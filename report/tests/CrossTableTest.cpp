// A cross table: students down the page, classes across it in vertical
// bands, too wide for one page. Every horizontal page is a page of its own
// (header, footer, number), a memo of the row outside the vertical bands is
// evaluated for each row where it stands, and the totals count each row
// once, also for the column after the break where the vertical header is
// shown again. Checked on the prepared pages object by object and in the
// PDF export as pdftotext reads it.
#include "EngineFixture.h"
#include "ExportTestSupport.h"
#include "GuiTesting.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "frxExportPDF.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Named, not anonymous: the file may be compiled in one batch with others.
namespace crosstabletest {

using namespace enginetest;
using namespace exporttest;

// An attribute's text as a layout stores it: 8-bit text, the markup's
// characters and every byte above ASCII as character references.
std::string Attr(const std::string& utf8)
{
    std::string r;
    for (char ch : Utf8ToGbk(utf8)) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 || ch == '<' || ch == '>' || ch == '"' || ch == '&') r += "&#" + std::to_string(b) + ";";
        else r += ch;
    }
    return r;
}

std::string Memo(const std::string& name, double left, double width, const std::string& text)
{
    return "<TfrxMemoView Name=\"" + name + "\" Left=\"" + std::to_string(int(left)) + "\" Top=\"0\" Width=\"" +
           std::to_string(int(width)) + "\" Height=\"18\" Memo.Text=\"" + Attr(text) + "\"/>";
}

// The amount of student s in class c is 10 c + s: class c totals 50 c + 15
// over the five students, student s 150 + 5 s over the five classes.
// Printable width 718: the name column (100) and four classes (140 each)
// fill 660, the fifth class goes to a second horizontal page.
std::string CrossLayout(const std::string& headerAttributes = std::string())
{
    const std::string amount = "<C.\"Id\"> * 10 + <S.\"Id\">";
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Name=\"\">") +
           "<TfrxReportPage Name=\"Page1\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">" +
           "<TfrxPageHeader Name=\"PageHeader1\" Top=\"0\" Height=\"20\" Width=\"718\">" +
           Memo("PageNo", 0, 200, "第[Page#]页") + "</TfrxPageHeader>" +
           "<TfrxHeader Name=\"Header1\" Top=\"30\" Height=\"20\" Width=\"718\"" + headerAttributes + ">" + Memo("NameHead", 0, 100, "学员") +
           Memo("ClassHead", 100, 140, "[C.\"Name\"]") + Memo("TotalHead", 240, 100, "小计") + "</TfrxHeader>" +
           "<TfrxMasterData Name=\"MasterData1\" Top=\"60\" Height=\"20\" Width=\"718\" DataSetName=\"S\">" +
           Memo("StudentName", 0, 100, "[S.\"Name\"]") + Memo("Amount", 100, 140, "[" + amount + "]") +
           Memo("RowTotal", 240, 100, "[SUM(" + amount + ")]") + Memo("RowMark", 670, 45, "行[S.\"Id\"]") +
           "</TfrxMasterData>" +
           "<TfrxFooter Name=\"Footer1\" Top=\"90\" Height=\"20\" Width=\"718\">" + Memo("SumHead", 0, 100, "合计") +
           Memo("ColumnTotal", 100, 140, "[SUM(" + amount + ", MasterData1)]") + "</TfrxFooter>" +
           "<TfrxPageFooter Name=\"PageFooter1\" Top=\"200\" Height=\"20\" Width=\"718\">" +
           Memo("FootNo", 0, 200, "页脚[Page#]") + "</TfrxPageFooter>" +
           "<TfrxHeader Name=\"VHeader\" Vertical=\"True\" ReprintOnNewPage=\"True\" Left=\"0\" Width=\"100\"/>" +
           "<TfrxMasterData Name=\"VData\" Vertical=\"True\" Left=\"100\" Width=\"140\" DataSetName=\"C\"/>" +
           "<TfrxFooter Name=\"VFooter\" Vertical=\"True\" Left=\"240\" Width=\"100\"/>" +
           "</TfrxReportPage></TfrxReport>";
}

struct TCrossReport {
    explicit TCrossReport(const std::string& headerAttributes = std::string(), int students = 0)
    {
        // The data sets are there before the layout that names them is loaded.
        Students = students ? NumberedStudents(students)
                            : MakeStudents({{1, "王五", "A", 0}, {2, "李四", "A", 0}, {3, "张三", "A", 0},
                                            {4, "赵六", "B", 0}, {5, "钱七", "B", 0}});
        Classes = MakeStudents({{1, "一班", "", 0}, {2, "二班", "", 0}, {3, "三班", "", 0},
                                {4, "四班", "", 0}, {5, "五班", "", 0}});
        for (auto [ds, name] : {std::pair{Students.get(), "S"}, std::pair{Classes.get(), "C"}}) {
            Sets.push_back(std::make_unique<TfrxDBDataset>(nullptr));
            Sets.back()->SetName(name);
            Sets.back()->SetDataSet(ds);
        }
        Report->EngineOptions()->SilentMode = true;
        TStringStream s(CrossLayout(headerAttributes));
        Report->LoadFromStream(&s);
        for (auto& set : Sets) Report->DataSets()->Add(set.get());
    }
    ~TCrossReport() { Report.reset(); }
    TfrxPreviewPages* Pages() const { return static_cast<TfrxPreviewPages*>(Report->PreviewPages()); }
    std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>();
    std::unique_ptr<TDataSet> Students, Classes;
    std::vector<std::unique_ptr<TfrxDBDataset>> Sets;
};

std::string TextOf(TfrxComponent* c)
{
    std::string t = static_cast<TfrxCustomMemoView*>(c)->GetComponentText();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

// The memos of a prepared page: name -> (left, top, text), in page order.
struct TPlaced {
    double Left, Top;
    std::string Text;
};
std::map<std::string, std::vector<TPlaced>> MemosOf(TfrxReportPage* page)
{
    std::map<std::string, std::vector<TPlaced>> r;
    for (TfrxComponent* c : page->AllObjects())
        if (DynamicCast<TfrxCustomMemoView>(c)) r[c->Name()].push_back({c->AbsLeft(), c->AbsTop(), TextOf(c)});
    return r;
}

void ExpectMemos(const std::vector<TPlaced>& actual, const std::vector<TPlaced>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].Left, expected[i].Left, 1) << what << " " << i;
        EXPECT_NEAR(actual[i].Top, expected[i].Top, 1) << what << " " << i;
        EXPECT_EQ(actual[i].Text, expected[i].Text) << what << " " << i;
    }
}

TEST(CrossTable, EveryHorizontalPageIsWholeAndTotalsCountEachRowOnce)
{
    TCrossReport r;
    ASSERT_TRUE(r.Report->PrepareReport()) << r.Report->Errors()->Text();
    ASSERT_EQ(r.Pages()->Count(), 2);
    // The page footer stands at the foot of the printable height (277 mm).
    const double footerTop = 277 * fr01cm - 20;
    const char* const names[] = {"王五", "李四", "张三", "赵六", "钱七"};
    // Rows at 40, 60 … 120 below the page header (20) and the header row (20).
    auto rowTop = [](int s) { return 40.0 + 20 * (s - 1); };

    // The first horizontal page: the names and classes one to four.
    {
        auto m = MemosOf(r.Pages()->GetPage(0));
        ExpectMemos(m["PageNo"], {{0, 0, "第1页"}}, "page header");
        ExpectMemos(m["FootNo"], {{0, footerTop, "页脚1"}}, "page footer");
        ExpectMemos(m["NameHead"], {{0, 20, "学员"}}, "header row");
        ExpectMemos(m["ClassHead"], {{100, 20, "一班"}, {240, 20, "二班"}, {380, 20, "三班"}, {520, 20, "四班"}},
                    "class names");
        EXPECT_TRUE(m["TotalHead"].empty());
        std::vector<TPlaced> studentNames, amounts, marks, columnTotals;
        for (int s = 1; s <= 5; ++s) {
            studentNames.push_back({0, rowTop(s), names[s - 1]});
            for (int c = 1; c <= 4; ++c) amounts.push_back({100.0 + 140 * (c - 1), rowTop(s), std::to_string(10 * c + s)});
            marks.push_back({670, rowTop(s), "行" + std::to_string(s)});
        }
        for (int c = 1; c <= 4; ++c) columnTotals.push_back({100.0 + 140 * (c - 1), 140, std::to_string(50 * c + 15)});
        ExpectMemos(m["StudentName"], studentNames, "names");
        ExpectMemos(m["Amount"], amounts, "amounts");
        ExpectMemos(m["RowMark"], marks, "the memo outside the vertical bands");
        EXPECT_TRUE(m["RowTotal"].empty());
        ExpectMemos(m["SumHead"], {{0, 140, "合计"}}, "totals row");
        ExpectMemos(m["ColumnTotal"], columnTotals, "column totals");
    }
    // The continuation: the names again, the fifth class and the row totals.
    {
        auto m = MemosOf(r.Pages()->GetPage(1));
        ExpectMemos(m["PageNo"], {{0, 0, "第2页"}}, "page header");
        ExpectMemos(m["FootNo"], {{0, footerTop, "页脚2"}}, "page footer");
        ExpectMemos(m["NameHead"], {{0, 20, "学员"}}, "header row");
        ExpectMemos(m["ClassHead"], {{100, 20, "五班"}}, "class names");
        ExpectMemos(m["TotalHead"], {{240, 20, "小计"}}, "total's head");
        std::vector<TPlaced> studentNames, amounts, rowTotals;
        for (int s = 1; s <= 5; ++s) {
            studentNames.push_back({0, rowTop(s), names[s - 1]});
            amounts.push_back({100, rowTop(s), std::to_string(50 + s)});
            rowTotals.push_back({240, rowTop(s), std::to_string(150 + 5 * s)});
        }
        ExpectMemos(m["StudentName"], studentNames, "names");
        ExpectMemos(m["Amount"], amounts, "amounts");
        ExpectMemos(m["RowTotal"], rowTotals, "row totals");
        EXPECT_TRUE(m["RowMark"].empty());
        ExpectMemos(m["SumHead"], {{0, 140, "合计"}}, "totals row");
        ExpectMemos(m["ColumnTotal"], {{100, 140, "265"}}, "the fifth class's total");
    }
}

TEST(CrossTable, PdfShowsEveryHorizontalPageWhole)
{
    TCrossReport r;
    ASSERT_TRUE(r.Report->PrepareReport()) << r.Report->Errors()->Text();
    TScratch dir("cross_table");
    TfrxPDFExport pdf;
    pdf.ShowDialog = false;
    pdf.FileName = dir.Dir + "cross.pdf";
    ASSERT_TRUE(r.Report->Export(&pdf));
    const std::string text = RunTool("pdftotext -layout '" + pdf.FileName + "' - 2>&1");
    const size_t feed = text.find('\f');
    ASSERT_NE(feed, std::string::npos) << text;
    const std::string first = text.substr(0, feed), second = text.substr(feed + 1);
    auto line = [](const std::string& page, const std::string& start) {
        const size_t at = page.find(start);
        if (at == std::string::npos) return std::string("(none)");
        std::string l = page.substr(at, page.find('\n', at) - at);
        // One blank between words, whatever the layout's spacing.
        std::string r;
        for (char ch : l)
            if (ch != ' ' || (!r.empty() && r.back() != ' ')) r += ch;
        while (!r.empty() && r.back() == ' ') r.pop_back();
        return r;
    };
    const std::vector<std::vector<std::pair<const char*, const char*>>> expected = {
        {{"第", "第1页"},
         {"学员", "学员 一班 二班 三班 四班"},
         {"王五", "王五 11 21 31 41 行1"},
         {"钱七", "钱七 15 25 35 45 行5"},
         {"合计", "合计 65 115 165 215"},
         {"页脚", "页脚1"}},
        {{"第", "第2页"},
         {"学员", "学员 五班 小计"},
         {"王五", "王五 51 155"},
         {"钱七", "钱七 55 175"},
         {"合计", "合计 265"},
         {"页脚", "页脚2"}},
    };
    for (size_t p = 0; p < expected.size(); ++p)
        for (const auto& [start, text] : expected[p]) EXPECT_EQ(line(p == 0 ? first : second, start), text) << " in\n" << (p == 0 ? first : second);
    GuiTest::KeepFile(pdf.FileName);
}

TEST(CrossTable, RowsOverManyPagesWithTheHeaderRowRepeated)
{
    // Sixty students need a second page down; the header row of class names,
    // itself a cross band, is repeated on every page: each page down has its
    // two horizontal pages, each with its page header, footer and number.
    TCrossReport r(" ReprintOnNewPage=\"True\"", 60);
    ASSERT_TRUE(r.Report->PrepareReport()) << r.Report->Errors()->Text();
    ASSERT_EQ(r.Pages()->Count(), 4);
    int rows = 0;
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p + 1);
        auto m = MemosOf(r.Pages()->GetPage(p));
        ExpectMemos(m["PageNo"], {{0, 0, "第" + std::to_string(p + 1) + "页"}}, "page header");
        ExpectMemos(m["FootNo"], {{0, 277 * fr01cm - 20, "页脚" + std::to_string(p + 1)}}, "page footer");
        ExpectMemos(m["NameHead"], {{0, 20, "学员"}}, "header row");
        if (p % 2 == 0) {
            ExpectMemos(m["ClassHead"], {{100, 20, "一班"}, {240, 20, "二班"}, {380, 20, "三班"}, {520, 20, "四班"}},
                        "class names");
            EXPECT_EQ(m["RowMark"].size(), m["StudentName"].size());
            EXPECT_EQ(m["Amount"].size(), 4 * m["StudentName"].size());
            rows += int(m["StudentName"].size());
        } else {
            ExpectMemos(m["ClassHead"], {{100, 20, "五班"}}, "class names");
            ExpectMemos(m["TotalHead"], {{240, 20, "小计"}}, "total's head");
            // The same rows as the page before, the same students.
            auto left = MemosOf(r.Pages()->GetPage(p - 1));
            ASSERT_EQ(m["StudentName"].size(), left["StudentName"].size());
            for (size_t i = 0; i < m["StudentName"].size(); ++i) {
                EXPECT_EQ(m["StudentName"][i].Text, left["StudentName"][i].Text);
                EXPECT_NEAR(m["StudentName"][i].Top, left["StudentName"][i].Top, 1e-6);
                const int s = std::stoi(left["RowMark"][i].Text.substr(std::string("行").size()));
                EXPECT_EQ(m["RowTotal"][i].Text, std::to_string(150 + 5 * s));
            }
        }
    }
    EXPECT_EQ(rows, 60);
    // The totals below the last row: each column counts each of the sixty once.
    const double below = 40 + 20.0 * double(MemosOf(r.Pages()->GetPage(3))["StudentName"].size());
    ExpectMemos(MemosOf(r.Pages()->GetPage(2))["ColumnTotal"],
                {{100, below, "2430"}, {240, below, "3030"}, {380, below, "3630"}, {520, below, "4230"}},
                "classes one to four");
    ExpectMemos(MemosOf(r.Pages()->GetPage(3))["ColumnTotal"], {{100, below, "4830"}}, "fifth class");
}

}  // namespace crosstabletest

