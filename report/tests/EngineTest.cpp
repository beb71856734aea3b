// Golden engine tests: tiny layouts built against in-memory data sets, their
// prepared pages dumped as text and compared with checked-in dumps.
#include "EngineFixture.h"

#include "frxAggregate.h"
#include "frxVariables.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "Streams.h"
#include "fs_iinterpreter.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Page header, a group per class with a sum in its footer, one row per
// student, and a page footer with "page N of total".
void BuildGroupedList(TReportFixture& f, TfrxDBDataset* s)
{
    // Bands are laid out in design order by their Top: page header at 0, group header at 30, data
    // at 60, group footer at 90 and page footer at 200.
    auto* ph = f.AddBand<TfrxPageHeader>(f.Page, "PageHeader1", 0, 20);
    f.AddMemo(ph, "Title", 0, 0, 200, 18, "学员名单");
    auto* gh = f.AddBand<TfrxGroupHeader>(f.Page, "GroupHeader1", 30, 20);
    // The condition is an expression on the data set's Class field. A new group starts each time
    // its value changes from one row to the next, so only adjacent rows of one class form one
    // group.
    gh->Condition = "s.\"Class\"";
    f.AddMemo(gh, "ClassName", 0, 0, 200, 18, "班级 [s.\"Class\"]");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 60, 20);
    md->SetDataSet(s);
    // [Line] is the row number within the data band.
    f.AddMemo(md, "Line", 0, 0, 30, 18, "[Line]");
    f.AddMemo(md, "Name", 40, 0, 120, 18, "[s.\"Name\"]");
    f.AddMemo(md, "Fee", 170, 0, 80, 18, "[s.\"Fee\"]");
    auto* gf = f.AddBand<TfrxGroupFooter>(f.Page, "GroupFooter1", 90, 20);
    // Both aggregates run over the rows of the current group: the fee sum and the row count,
    // printed once per group in its footer.
    f.AddMemo(gf, "Total", 0, 0, 200, 18, "合计 [SUM(<s.\"Fee\">)] 人数 [COUNT()]");
    auto* pf = f.AddBand<TfrxPageFooter>(f.Page, "PageFooter1", 200, 20);
    // TotalPages# is known only once every page exists, which is why the test below turns
    // DoublePass on before building.
    f.AddMemo(pf, "PageNo", 0, 0, 200, 18, "第 [Page#] 页 共 [TotalPages#] 页");
}

}  // namespace

TEST(Engine, ListWithGroupsAndSums)
{
    TReportFixture f;
    f.Data.push_back(SixStudents());
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    BuildGroupedList(f, s);
    f.Report->EngineOptions()->DoublePass = true;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    // Golden is given the fresh dump along with the name it is kept under, and the test compares
    // the two.
    EXPECT_EQ(dump, Golden("grouped_list", dump));
    // A second run of the same report builds the same pages.
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    EXPECT_EQ(f.Dump(), dump);
}

TEST(Engine, PageBreaksReprintHeadersAndCountPages)
{
    TReportFixture f;
    f.Data.push_back(NumberedStudents(40));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    // Title at 0, page header at 50 and forty data rows 60 high each, under one page header per
    // page: the rows spread over the three pages counted below.
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 40);
    f.AddMemo(title, "Caption", 0, 0, 300, 30, "报表标题");
    auto* ph = f.AddBand<TfrxPageHeader>(f.Page, "PageHeader1", 50, 20);
    f.AddMemo(ph, "Head", 0, 0, 300, 18, "页眉 [Page]");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 80, 60);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 120, 18, "[Line#] [s.\"Name\"]");
    auto* summary = f.AddBand<TfrxReportSummary>(f.Page, "ReportSummary1", 150, 20);
    f.AddMemo(summary, "All", 0, 0, 300, 18, "共 [COUNT()] 人, 合计 [SUM(<s.\"Fee\">)]");
    auto* pf = f.AddBand<TfrxPageFooter>(f.Page, "PageFooter1", 200, 20);
    // The footer is left off the last page, so only the first two pages show "page N of total",
    // while TotalPages# still counts all three.
    pf->PrintOnLastPage = false;
    f.AddMemo(pf, "PageNo", 0, 0, 200, 18, "第 [Page#] 页 共 [TotalPages#] 页");
    f.Report->EngineOptions()->DoublePass = true;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    EXPECT_EQ(f.Pages()->Count(), 3);
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("page_breaks", dump));
}

// A header taller than the page is printed once on each page, running past
// its foot, rather than asking for a new page again and again.
TEST(Engine, HeadersTallerThanThePageArePlacedAsTheyAre)
{
    // The same 1200-high head is tried once as a page header and once as a data header reprinted
    // on each page, and both must end the same way.
    for (bool reprintedHeader : {false, true}) {
        SCOPED_TRACE(reprintedHeader ? "a header reprinted on each page" : "a page header");
        TReportFixture f;
        f.Data.push_back(NumberedStudents(3));
        TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
        TfrxBand* head;
        if (reprintedHeader) {
            auto* h = f.AddBand<TfrxHeader>(f.Page, "Header1", 0, 1200);
            h->ReprintOnNewPage = true;
            head = h;
        } else {
            head = f.AddBand<TfrxPageHeader>(f.Page, "PageHeader1", 0, 1200);
        }
        f.AddMemo(head, "Head", 0, 0, 300, 18, "页眉");
        // The data band's Top of 1300 puts it below the head, which keeps it after the head in
        // band order.
        auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 1300, 20);
        md->SetDataSet(s);
        f.AddMemo(md, "Name", 0, 0, 120, 18, "[s.\"Name\"]");
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        const std::string dump = f.Dump();
        auto occurrences = [&](const std::string& text) {
            int n = 0;
            // Each search starts one past the last hit, so every occurrence in the dump is
            // counted.
            for (size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at + 1)) ++n;
            return n;
        };
        // Each row once, each on a page of its own after the header.
        for (const char* name : {"\"学员1\"", "\"学员2\"", "\"学员3\""}) EXPECT_EQ(occurrences(name), 1) << dump;
        // Four or five pages: each of the three rows takes a page after a head, and the head may
        // first take a page of its own.
        EXPECT_GE(f.Pages()->Count(), 4) << dump;
        EXPECT_LE(f.Pages()->Count(), 5) << dump;
        // The head may be missing from at most one page. A build that kept breaking pages for it
        // would fail either this count or the page bounds.
        EXPECT_GE(occurrences("\"页眉\""), f.Pages()->Count() - 1) << dump;
    }
}

TEST(Engine, MasterDetailSkipsEmptyDetails)
{
    TReportFixture f;
    // Three classes, A, B and C. Each tuple is read as id, name, class and fee, as in the other
    // row lists of this file.
    f.Data.push_back(MakeStudents({{1, "甲班", "A", 0}, {2, "乙班", "B", 0}, {3, "丙班", "C", 0}}));
    TfrxDBDataset* classes = f.AddDataSet(f.Data.back().get(), "c");
    f.Data.push_back(SixStudents());
    TfrxDBDataset* students = f.AddDataSet(f.Data.back().get(), "s");
    // The detail rows of a class: the students whose Class matches, by a
    // range the master-detail event sets.
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
    md->SetDataSet(classes);
    f.AddMemo(md, "ClassName", 0, 0, 200, 18, "[c.\"Name\"]");
    auto* dd = f.AddBand<TfrxDetailData>(f.Page, "DetailData1", 40, 20);
    dd->SetDataSet(students);
    f.AddMemo(dd, "Student", 20, 0, 200, 18, "[s.\"Name\"] [s.\"Fee\"]");
    // Raw pointers are captured by value in the lambdas. f.Data owns the data sets and outlives
    // PrepareReport, so the pointers stay valid while the handlers run.
    TDataSet* classData = f.Data[0].get();
    TDataSet* studentData = f.Data[1].get();
    // When the cursor stands on a student of another class, the detail range reports its end
    // although rows remain. An eof that is already true is left as it is.
    students->OnCheckEOF = [=](TObject*, bool& eof) {
        // Rows of other classes end the detail range.
        if (!eof && !studentData->Eof() &&
            studentData->FieldByName("Class")->AsString() != classData->FieldByName("Class")->AsString())
            eof = true;
    };
    // On First, the cursor skips ahead to the first student of the current class. If none matches,
    // it runs to Eof and that class prints no detail. Because OnCheckEOF stops at the first
    // mismatch, only one unbroken run of a class's students is printed.
    students->OnFirst = [=](TObject*) {
        while (!studentData->Eof() &&
               studentData->FieldByName("Class")->AsString() != classData->FieldByName("Class")->AsString())
            studentData->Next();
    };
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("master_detail", dump));
}

TEST(Engine, SubreportContinuesBelowItsEnd)
{
    TReportFixture f;
    f.Data.push_back(SixStudents());
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
    // The subreport sits in the title band at 10,5 and takes its rows from its own page, which the
    // fixture adds to the report.
    auto* sub = new TfrxSubreport(title);
    sub->SetName("Subreport1");
    sub->SetBounds(10, 5, 300, 20);
    TfrxReportPage* subPage = f.AddPage();
    sub->SetSubPage(subPage);
    auto* smd = f.AddBand<TfrxMasterData>(subPage, "SubData", 0, 20);
    smd->SetDataSet(s);
    f.AddMemo(smd, "SubName", 0, 0, 150, 18, "[s.\"Name\"]");
    // The summary must come out below the last row of the subreport, not below the title's own
    // 30-unit height.
    auto* summary = f.AddBand<TfrxReportSummary>(f.Page, "ReportSummary1", 100, 20);
    f.AddMemo(summary, "After", 0, 0, 200, 18, "子报表之后");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("subreport", dump));
}

TEST(Engine, SplitBandContinuesOnTheNextPage)
{
    TReportFixture f;
    // A 900-high title leaves too little room on the first page for the summary's thirty lines, so
    // the summary has to split.
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 900);
    f.AddMemo(title, "Spacer", 0, 0, 100, 18, "占位");
    auto* summary = f.AddBand<TfrxReportSummary>(f.Page, "ReportSummary1", 950, 40);
    // AllowSplit lets the band break across the page. Stretched together with smActualHeight lets
    // the memo grow to hold all thirty CRLF-ended lines instead of keeping the 20 given here.
    summary->AllowSplit = true;
    summary->Stretched = true;
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "第" + std::to_string(i) + "行\r\n";
    TfrxMemoView* m = f.AddMemo(summary, "Long", 0, 0, 300, 20, text);
    m->StretchMode = smActualHeight;
    // "Below" sits at 22, under the memo's designed bottom at 20. The golden dump records where it
    // lands once the memo above has grown.
    f.AddMemo(summary, "Below", 0, 22, 300, 18, "备注");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    // Two pages: the summary starts on the first and its remainder goes on the second.
    EXPECT_EQ(f.Pages()->Count(), 2);
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("split_band", dump));
}

TEST(Engine, SplitBandPlacesAnObjectThatNeverFitsWhole)
{
    TReportFixture f;
    // The band and its only memo are both 2000 high, taller than a page, so the memo never fits
    // whole. The build must still end, show the text and use at most three pages.
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 2000);
    title->AllowSplit = true;
    f.AddMemo(title, "Huge", 0, 0, 100, 2000, "太高");   // taller than any page
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    EXPECT_LE(f.Pages()->Count(), 3);
    EXPECT_NE(f.Dump().find("太高"), std::string::npos);
}

TEST(Engine, CrossBandRunsRowsAcrossPages)
{
    TReportFixture f;
    f.Data.push_back(SixStudents());
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
    f.AddMemo(title, "RowHead", 0, 0, 100, 18, "姓名");
    // A vertical data band: Left and Width place its column across the page, and its Top and
    // Height of 0 play no part.
    auto* vb = f.AddBand<TfrxMasterData>(f.Page, "Column1", 0, 0);
    vb->Vertical = true;
    vb->SetLeft(120);
    vb->SetWidth(150);
    vb->SetDataSet(s);
    // The Cell memo belongs to the title but lies over the vertical band's span from 120 to 270,
    // and the golden dump shows it repeated for each student.
    f.AddMemo(title, "Cell", 120, 0, 150, 18, "[s.\"Name\"]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("cross_band", dump));
}

TEST(Engine, ScriptEventsRunInOrderAndChangesDoNotSurvive)
{
    TReportFixture f;
    f.Data.push_back(SixStudents());
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
    md->SetDataSet(s);
    // The expected log for each row is B (band before), m (memo before), d (memo after data) and
    // then A (band after).
    md->OnBeforePrint = "BandBefore";
    md->OnAfterPrint = "BandAfter";
    TfrxMemoView* m = f.AddMemo(md, "Fee", 0, 0, 100, 18, "[s.\"Fee\"]");
    m->OnBeforePrint = "MemoBefore";
    m->OnAfterData = "MemoData";
    f.Report->ScriptText()->SetStrings({
        "var log: String;",
        "procedure BandBefore(Sender: TObject);",
        "begin log := log + 'B'; end;",
        "procedure MemoBefore(Sender: TObject);",
        "begin log := log + 'm'; end;",
        "procedure MemoData(Sender: TObject);",
        "begin log := log + 'd'; end;",
        "procedure BandAfter(Sender: TObject);",
        "begin log := log + 'A'; end;",
        "begin log := ''; end."});
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    // FindLocal reads the script variable after the run. The main program set it to an empty
    // string before the first row.
    TfsCustomVariable* log = f.Report->Script()->FindLocal("log");
    ASSERT_TRUE(log);
    // Six students give six BmdA groups, 24 letters in all.
    EXPECT_EQ(VarToStr(log->GetValue()), "BmdABmdABmdABmdABmdABmdA");
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("script_events", dump));
    // The layout is back as it was (reloaded: the objects are new ones).
    auto* restored = DynamicCast<TfrxMemoView>(f.Report->FindObject("Fee"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->OnBeforePrint, "MemoBefore");
    // The memo keeps its unexpanded expression with a trailing CRLF, so no printed value stayed in
    // the layout.
    EXPECT_EQ(restored->Text(), "[s.\"Fee\"]\r\n");
}

TEST(Engine, RowsColumnsAndBreaks)
{
    // RowCount without a data set; StartNewPage never before the first row;
    // a two-column page; a band keeping its rows together.
    TReportFixture f;
    // Two columns on the page, five rows 300 high and no data set; the golden dump records how the
    // rows fill the columns.
    f.Page->SetColumns(2);
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 300);
    // SetRowCount prints the band the given number of times without a data set, and [Line] counts
    // from 1 to 5.
    md->SetRowCount(5);
    md->StartNewPage = false;
    f.AddMemo(md, "N", 0, 0, 100, 18, "行 [Line]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("columns", dump));

    TReportFixture g;
    auto* md2 = g.AddBand<TfrxMasterData>(g.Page, "MasterData1", 0, 20);
    md2->SetRowCount(3);
    // With StartNewPage on, a break comes before each row but the first, so three rows make three
    // pages, not four.
    md2->StartNewPage = true;
    g.AddMemo(md2, "N", 0, 0, 100, 18, "[Line]");
    ASSERT_TRUE(g.Report->PrepareReport()) << g.Report->Errors()->Text();
    EXPECT_EQ(g.Pages()->Count(), 3);   // a new page before rows 2 and 3 only
}

TEST(Engine, EmptyPagesAndBandPositions)
{
    TReportFixture f;
    // An empty students data set. The unique_ptr lives to the end of the test, past every
    // PrepareReport below.
    auto empty = MakeStudents({});
    TfrxDBDataset* s = f.AddDataSet(empty.get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
    md->SetDataSet(s);
    // With PrintIfEmpty off and no rows, no page is built at all. With it on, one page is built.
    f.Report->EngineOptions()->PrintIfEmpty = false;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    EXPECT_EQ(f.Pages()->Count(), 0);
    f.Report->EngineOptions()->PrintIfEmpty = true;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    EXPECT_EQ(f.Pages()->Count(), 1);

    // A header with no data band after it, and a group footer without its
    // header, are reported by name.
    // (The run gave the report its layout back: the page is a new object.)
    TfrxReportPage* page = f.Report->Pages(0);
    f.AddBand<TfrxHeader>(page, "Lonely", 200, 20);
    f.AddBand<TfrxGroupFooter>(page, "LonelyGroup", 300, 20);
    // PrepareReport returns false when the layout holds these unattached bands, and the error text
    // names each band.
    EXPECT_FALSE(f.Report->PrepareReport());
    std::string errors = f.Report->Errors()->Text();
    EXPECT_NE(errors.find("未连接至表头 Lonely"), std::string::npos) << errors;
    EXPECT_NE(errors.find("没有分组表尾 LonelyGroup"), std::string::npos) << errors;
}

TEST(Engine, KeptBlocksMoveWholeToTheNextPage)
{
    TReportFixture f;
    std::vector<std::tuple<int, std::string, std::string, double>> rows;
    // Twelve rows: six in class A, then six in class B, each with a fee of 1.
    for (int i = 1; i <= 12; ++i) rows.emplace_back(i, "学员" + std::to_string(i), i <= 6 ? "A" : "B", 1);
    f.Data.push_back(MakeStudents(rows));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* gh = f.AddBand<TfrxGroupHeader>(f.Page, "GroupHeader1", 0, 20);
    gh->Condition = "s.\"Class\"";
    // KeepTogether on the group header: a group that would break at the page foot moves whole,
    // header, rows and footer, to the next page.
    gh->KeepTogether = true;
    f.AddMemo(gh, "Cls", 0, 0, 100, 18, "[s.\"Class\"]");
    // Rows 100 high, six to a group, so one group with its header and footer spans 6 × 100 + 20 +
    // 20 = 640 units.
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 30, 100);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 100, 18, "[s.\"Name\"]");
    auto* gf = f.AddBand<TfrxGroupFooter>(f.Page, "GroupFooter1", 150, 20);
    f.AddMemo(gf, "Cnt", 0, 0, 100, 18, "[COUNT()]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("keep_together", dump));
}

TEST(Engine, InlineSubreportPrintsInsideItsBand)
{
    TReportFixture f;
    f.Data.push_back(MakeStudents({{1, "甲", "A", 1}, {2, "乙", "A", 2}}));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
    f.AddMemo(title, "Head", 0, 0, 100, 18, "标题");
    auto* sub = new TfrxSubreport(title);
    sub->SetName("Subreport1");
    sub->SetBounds(200, 0, 200, 20);
    // PrintOnParent prints the subreport's rows inside the title band at 200,0 rather than as a
    // flow of their own.
    sub->PrintOnParent = true;
    TfrxReportPage* subPage = f.AddPage();
    sub->SetSubPage(subPage);
    auto* smd = f.AddBand<TfrxMasterData>(subPage, "SubData", 0, 20);
    smd->SetDataSet(s);
    f.AddMemo(smd, "SubName", 0, 0, 100, 18, "[s.\"Name\"]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::string dump = f.Dump();
    EXPECT_EQ(dump, Golden("inline_subreport", dump));
    // The copies are gone from the layout once the band is done.
    auto* t = DynamicCast<TfrxBand>(f.Report->FindObject("ReportTitle1"));
    ASSERT_TRUE(t);
    // Only the Head memo and the Subreport remain among the title's objects. The row copies placed
    // into the band while it printed were removed afterwards.
    EXPECT_EQ(t->Objects().size(), 2u);
}

TEST(Engine, PageFooterCountsAKeptBlockOnThePageItMovesTo)
{
    // Group B does not fit below group A: the whole block moves on, and its
    // rows count in the second page's footer, not the first's.
    TReportFixture f;
    std::vector<std::tuple<int, std::string, std::string, double>> rows;
    // Each fee equals its row number, so group A sums 1+…+6 = 21 and group B sums 7+…+12 = 57,
    // with six rows each.
    for (int i = 1; i <= 12; ++i) rows.emplace_back(i, "学员" + std::to_string(i), i <= 6 ? "A" : "B", i);
    f.Data.push_back(MakeStudents(rows));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* gh = f.AddBand<TfrxGroupHeader>(f.Page, "GroupHeader1", 0, 20);
    gh->Condition = "s.\"Class\"";
    gh->KeepTogether = true;
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 30, 100);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 100, 18, "[s.\"Name\"]");
    f.AddBand<TfrxGroupFooter>(f.Page, "GroupFooter1", 150, 20);
    auto* pf = f.AddBand<TfrxPageFooter>(f.Page, "PageFooter1", 300, 20);
    // COUNT() and SUM in the page footer run over the rows printed on that page.
    f.AddMemo(pf, "PageSum", 0, 0, 300, 18, "[COUNT()] [SUM(<s.\"Fee\">)]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    ASSERT_EQ(f.Pages()->Count(), 2);
    const std::string dump = f.Dump();
    const size_t second = dump.find("page 2");
    ASSERT_NE(second, std::string::npos);
    // "6 21" must come before the "page 2" mark and "6 57" after it, so group B's rows, moved
    // whole, count only in the second page's footer.
    EXPECT_NE(dump.find("\"6 21\""), std::string::npos) << dump;
    EXPECT_LT(dump.find("\"6 21\""), second) << dump;
    EXPECT_GT(dump.find("\"6 57\""), second) << dump;
}

TEST(Engine, RunningTotalGrowsAcrossGroupsAndRestartsForTheFinalPass)
{
    auto build = [](TReportFixture& f, bool doublePass) {
        f.Data.push_back(SixStudents());
        TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
        auto* gh = f.AddBand<TfrxGroupHeader>(f.Page, "GroupHeader1", 0, 20);
        gh->Condition = "s.\"Class\"";
        auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 30, 20);
        md->SetDataSet(s);
        auto* gf = f.AddBand<TfrxGroupFooter>(f.Page, "GroupFooter1", 60, 20);
        f.AddMemo(gf, "Totals", 0, 0, 300, 18,
                  "[SUM(<s.\"Fee\">,MasterData1,2)]/[SUM(<s.\"Fee\">)]/[COUNT(MasterData1,2)]");
        f.Report->EngineOptions()->DoublePass = doublePass;
        EXPECT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        std::string totals;
        // All three footers are expected on the first page, since only that page is read here.
        TfrxReportPage* page = f.Pages()->GetPage(0);
        for (TfrxComponent* c : page->AllObjects())
            if (c->Name() == "Totals") totals += static_cast<TfrxCustomMemoView*>(c)->Text();
        return totals;
    };
    TReportFixture single;
    const std::string want = "300/300/3\r\n800/500/5\r\n880/80/6\r\n";
    EXPECT_EQ(build(single, false), want);
    TReportFixture twice;
    // With DoublePass on, the first pass also adds to the running totals. Getting the same figures
    // shows they restart for the final pass instead of starting from 880.
    EXPECT_EQ(build(twice, true), want);
}

TEST(Engine, ProgressIsReportedPerPageAndAStopKeepsWhatWasBuilt)
{
    TReportFixture f;
    f.Data.push_back(NumberedStudents(100));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 100);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 100, 18, "[s.\"Name\"]");
    std::vector<std::string> events;
    f.Report->OnProgressStart = [&](TfrxReport*, TfrxProgressType t, int) {
        if (t == ptRunning) events.push_back("start");
    };
    f.Report->OnProgress = [&](TfrxReport* r, TfrxProgressType t, int n) {
        if (t != ptRunning) return;
        events.push_back(std::to_string(n));
        // Setting Terminated from the third progress event ends the build after that page. The
        // stop event still follows, and PrepareReport returns true.
        if (n == 3) r->SetTerminated(true);   // the operator cancels on the third page
    };
    f.Report->OnProgressStop = [&](TfrxReport*, TfrxProgressType t, int) {
        if (t == ptRunning) events.push_back("stop");
    };
    EXPECT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    EXPECT_EQ(events, (std::vector<std::string>{"start", "1", "2", "3", "stop"}));
    ASSERT_EQ(f.Pages()->Count(), 3);
    const std::string dump = f.Dump();
    // Row 21 is on the third page, yet row 40 is never built: the stop kept the three pages
    // already made and went no further.
    EXPECT_NE(dump.find("\"学员21\""), std::string::npos) << dump;   // the third page has rows
    EXPECT_EQ(dump.find("\"学员40\""), std::string::npos) << dump;
}

// A layout may loop for ever wherever it runs script: in a bracketed
// expression (compiled into the expression cache), in a routine of the
// report's script that an expression calls, or in an event handler. A stop
// (here after a budget of script lines, as the fuzzer and the progress
// window's cancel button do) ends the build in every case.
TEST(Engine, AStopEndsScriptThatLoopsForEver)
{
    // Where names the case for the trace, Memo is the memo's text, and Handler is its
    // OnBeforePrint name, empty for none.
    const struct {
        const char* Where;
        const char* Memo;
        const char* Handler;
    } cases[] = {
        {"expression", "[0; while True do Set('n', 1)]", ""},
        {"routine called by an expression", "[Spin]", ""},
        {"event handler", "[s.\"Fee\"]", "SpinBefore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        TReportFixture f;
        f.Data.push_back(SixStudents());
        TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
        auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
        md->SetDataSet(s);
        // The handler name is set on the memo that AddMemo returns. An empty string leaves the
        // memo with no handler.
        f.AddMemo(md, "Loop", 0, 0, 100, 18, c.Memo)->OnBeforePrint = c.Handler;
        // Spin loops inside a function that an expression calls, and SpinBefore loops inside a
        // handler. The main block is empty, so nothing loops before the run starts.
        f.Report->ScriptText()->SetStrings({
            "function Spin: Integer;",
            "begin while True do Result := 1; end;",
            "procedure SpinBefore(Sender: TObject);",
            "var i: Integer; begin while True do i := 1; end;",
            "begin end."});
        f.Report->EngineOptions()->SilentMode = true;
        int lines = 0;
        bool ranAway = false;
        f.Report->Script()->OnRunLine = [&](TfsScript*, const std::string&, const std::string&) {
            if (++lines == 1000) f.Report->SetTerminated(true);
            if (lines > 100000) {
                // Not stopped: get out through a script error instead of hanging.
                ranAway = true;
                throw Exception("still running");
            }
        };
        // The result is left unchecked. Only Terminated, the page count and ranAway are tested.
        f.Report->PrepareReport();
        EXPECT_FALSE(ranAway) << lines << " lines ran";
        EXPECT_TRUE(f.Report->Terminated());
        // At most one page, since every case starts looping on the first row.
        EXPECT_LE(f.Pages()->Count(), 1);
    }
}

TEST(Engine, GroupFootersSameTopBandsAndTallBands)
{
    // A group footer shows its group's last row: the data set steps back.
    {
        TReportFixture f;
        f.Data.push_back(SixStudents());
        TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
        auto* gh = f.AddBand<TfrxGroupHeader>(f.Page, "GroupHeader1", 0, 20);
        gh->Condition = "s.\"Class\"";
        f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 30, 20)->SetDataSet(s);
        auto* gf = f.AddBand<TfrxGroupFooter>(f.Page, "GroupFooter1", 60, 20);
        f.AddMemo(gf, "Last", 0, 0, 200, 18, "[s.\"Name\"]");
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        std::string lasts;
        for (TfrxComponent* c : f.Pages()->GetPage(0)->AllObjects())
            if (c->Name() == "Last") lasts += static_cast<TfrxCustomMemoView*>(c)->Text();
        // Each footer shows the Name of its group's last row, not that of the next group's first
        // row, which ended the group.
        EXPECT_EQ(lasts, "张三\r\nBob\r\n赵六\r\n");
    }
    // Of two data bands at the same top only the first takes part.
    {
        TReportFixture f;
        auto* a = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
        // Two bands at the same Top of 0, each asking for two rows.
        a->SetRowCount(2);
        f.AddMemo(a, "A", 0, 0, 100, 18, "first [Line]");
        auto* b = f.AddBand<TfrxMasterData>(f.Page, "MasterData2", 0, 20);
        b->SetRowCount(2);
        f.AddMemo(b, "B", 0, 0, 100, 18, "second [Line]");
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        const std::string dump = f.Dump();
        // The first band's rows print, including its second, and nothing from the second band
        // does.
        EXPECT_NE(dump.find("\"first 2\""), std::string::npos) << dump;
        EXPECT_EQ(dump.find("second"), std::string::npos) << dump;
    }
    // A band taller than a page, without splitting, goes to the next page
    // and is placed there whole instead of breaking pages for ever.
    {
        TReportFixture f;
        auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 40);
        f.AddMemo(title, "Head", 0, 0, 100, 18, "标题");
        // Rows 1500 high, taller than a page, and AllowSplit is not set.
        auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 60, 1500);
        md->SetRowCount(2);
        f.AddMemo(md, "Tall", 0, 0, 100, 18, "[Line]");
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        // Title on page 1, row 1 on page 2 and row 2 on page 3, each row placed whole on a fresh
        // page.
        EXPECT_EQ(f.Pages()->Count(), 3);
        const std::string dump = f.Dump();
        EXPECT_LT(dump.find("\"标题\""), dump.find("page 2")) << dump;
        EXPECT_GT(dump.find("\"1\""), dump.find("page 2")) << dump;
        EXPECT_GT(dump.find("\"2\""), dump.find("page 3")) << dump;
    }
}

TEST(Engine, SubreportsSideBySideAndVerticalHeadersOnEachPage)
{
    // Two sub-reports in one band: the flow goes on below the one that
    // ends further on, here on the second page.
    {
        TReportFixture f;
        f.Data.push_back(SixStudents());
        TfrxDBDataset* few = f.AddDataSet(f.Data.back().get(), "few");
        f.Data.push_back(NumberedStudents(60));
        TfrxDBDataset* many = f.AddDataSet(f.Data.back().get(), "many");
        auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
        // Each call adds a subreport to the title at the given left, with its own page and a data
        // band over ds. The memo's expression is built from the data set's user name, for example
        // [many."Name"].
        auto addSub = [&](const std::string& name, double left, TfrxDBDataset* ds) {
            auto* sub = new TfrxSubreport(title);
            sub->SetName(name);
            sub->SetBounds(left, 0, 300, 20);
            TfrxReportPage* p = f.AddPage();
            sub->SetSubPage(p);
            auto* md = f.AddBand<TfrxMasterData>(p, name + "Data", 0, 20);
            md->SetDataSet(ds);
            f.AddMemo(md, name + "Name", 0, 0, 150, 18, "[" + ds->UserName() + ".\"Name\"]");
        };
        // Many, at left 0 with sixty rows, runs onto a second page. Few, at 350 with six rows,
        // ends on the first.
        addSub("Many", 0, many);
        addSub("Few", 350, few);
        auto* summary = f.AddBand<TfrxReportSummary>(f.Page, "ReportSummary1", 100, 20);
        f.AddMemo(summary, "After", 0, 0, 200, 18, "子报表之后");
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        ASSERT_EQ(f.Pages()->Count(), 2);
        const std::string dump = f.Dump();
        const size_t second = dump.find("page 2");
        EXPECT_LT(dump.find("\"赵六\""), second) << dump;
        EXPECT_GT(dump.find("\"学员60\""), second) << dump;
        // Below the last row of the longer one.
        const size_t last = dump.find("\"学员60\"");
        const size_t after = dump.find("ReportSummary ReportSummary1");
        EXPECT_GT(after, last) << dump;
        // The summary's Top on page 2 must equal the lowest bottom among the ManyData row copies
        // there.
        TfrxReportPage* p2 = f.Pages()->GetPage(1);
        auto* lastRow = p2->FindObject("ManyData");
        auto* sum = p2->FindObject("ReportSummary1");
        ASSERT_TRUE(lastRow && sum);
        double bottom = 0;
        // Page 2 holds one ManyData copy per row, and the largest Top + Height is the last row's
        // bottom.
        for (TfrxComponent* c : p2->AllObjects())
            if (c->Name() == "ManyData") bottom = std::max(bottom, c->Top() + c->Height());
        EXPECT_NEAR(sum->Top(), bottom, 1e-6);
    }
    // A cross row wider than the page goes on on the next page with the
    // vertical header at its left again.
    {
        TReportFixture f;
        f.Data.push_back(SixStudents());
        TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
        auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
        // A vertical header 100 wide at the left, reprinted on each page, ahead of the vertical
        // data band at 120.
        auto* vh = f.AddBand<TfrxHeader>(f.Page, "ColumnHead", 0, 0);
        vh->Vertical = true;
        vh->SetLeft(0);
        vh->SetWidth(100);
        vh->ReprintOnNewPage = true;
        f.AddMemo(title, "RowHead", 0, 0, 100, 18, "姓名");
        auto* vb = f.AddBand<TfrxMasterData>(f.Page, "Column1", 0, 0);
        vb->Vertical = true;
        vb->SetLeft(120);
        vb->SetWidth(150);
        vb->SetDataSet(s);
        f.AddMemo(title, "Cell", 120, 0, 150, 18, "[s.\"Name\"]");
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        ASSERT_EQ(f.Pages()->Count(), 2);
        const std::string dump = f.Dump();
        const size_t second = dump.find("page 2");
        ASSERT_NE(second, std::string::npos) << dump;
        const std::string page2 = dump.substr(second);
        // On page 2 the title's RowHead stands at 0,0 again with the same caption.
        EXPECT_NE(page2.find("RowHead 0,0 100x18 \"姓名\""), std::string::npos) << dump;
        EXPECT_LT(page2.find("\"姓名\""), page2.find("\"赵六\"")) << dump;
        // The first cell on page 2 starts at 100, right after the 100-wide header, rather than at
        // its designed 120.
        EXPECT_NE(page2.find("Cell 100,0"), std::string::npos) << dump;
    }
}
