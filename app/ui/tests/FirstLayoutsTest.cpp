// The first layouts of the built-in database, printed over a small school:
// each report group's layout prepares without errors over the data sets its
// window hands over, and its PDF, read back by poppler's tools, shows the
// school's name, the students' Chinese names, the column captions and as
// many pages as the preview has (the page numbers say so too).
#include "DropoutQry.h"
#include "ExamQry.h"
#include "GraduateQry.h"
#include "RecQry.h"
#include "TotalQry.h"
#include "Tots.h"
#include "UiTestDb.h"
#include "qzRep.h"

#include "Bizs.h"
#include "Objs.h"
#include "SysUtils.h"
#include "frxClass.h"
#include "frxDrawText.h"
#include "frxExportPDF.h"
#include "frxPreviewPages.h"
#include "Graphics.h"
#include "GuiTesting.h"

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

namespace {

// The memos over and under the table.
const char* const kTitleMemos[] = {"SchoolName", "Title", "Period", "Printed", "PageNo"};

std::string BuiltInDatabase() { return std::string(QZ_BINARY_DIR) + "/app/pemtal.template.mdb"; }

class FirstLayoutsTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        // The school's own database as the build made it, with a term's records.
        GDatabase->SetConnected(false);
        ASSERT_TRUE(std::filesystem::exists(BuiltInDatabase())) << BuiltInDatabase();
        std::filesystem::copy_file(BuiltInDatabase(), File, std::filesystem::copy_options::overwrite_existing);
        RawExec(File, School());
        ASSERT_TRUE(GDatabase->Connect(ConnStr()));
        GCompany->Load();
        Exec("insert or replace into operator (LoginId, Rights) values ('sa', '')");
        GOperator->Load("sa");
    }
    void TearDown() override
    {
        GOperator->Reset();
        UiDbTest::TearDown();
    }
    // The school's records: 60 students, 20 of them graduated and 5 dropped out.
    virtual std::string School()
    {
        std::string sql =
            "insert into Company (Id, CompanyName) values (1, '恒岳驾驶员培训学校');"
            "insert into examitems (Id, Name) values (3, '科目一'), (7, '科目二');"
            "insert into recitems (Id, Name) values (1, '报名费'), (2, '培训费');"
            "insert into employees (Id, Name) values (1, '王教练');";
        const char* family = "赵钱孙李周吴郑王冯陈";
        const char* given = "一二三四五六";
        for (int i = 1; i <= 60; ++i) {
            // Three-byte characters: the i-th family name and given name.
            const std::string name = std::string(family + 3 * ((i - 1) % 10), 3) +
                                     std::string(given + 3 * ((i - 1) / 10), 3) + "学员";
            sql += Format("insert into students (Id, Name, Sex, LinkTel, Signdate, Drivetype, Passinfo) values "
                          "(%d, '%s', '%s', '%s', '2008-03-%s', 'C1', '%s');",
                          {i, name, i % 2 ? "男" : "女", std::to_string(13900000000LL + i), (i % 28 < 9 ? "0" : "") + IntToStr(1 + i % 28),
                           i % 3 ? ",3," : ",3,7,"});
            sql += Format("insert into classes (StudentId, Classname, TeacherId) values (%d, '普通班', 1);", {i});
            sql += Format("insert into receipts (Id, StudentId, Recdate, RecItemId, RecSign, Recfund, Treasurer) "
                          "values (%d, %d, '2008-03-05', 2, 1, 3000, '张会计'), (%d, %d, '2008-03-06', 1, 1, 200, '张会计');",
                          {2 * i - 1, i, 2 * i, i});
            sql += Format("insert into exams (Id, StudentId, Appdate, Examdate, ItemId, Point, IsPass) values "
                          "(%d, %d, '2008-04-01', '2008-04-10', 3, %d, %d);",
                          {i, i, 60 + i % 40, i % 4 ? 1 : 0});
            if (i <= 20)
                sql += Format("insert into graduates (StudentId, Grantdate, Validate, DocumentNo, Drivetype, Handman) "
                              "values (%d, '2008-06-01', '2008-06-01', 'DA-%d', 'C1', '李');",
                              {i, i});
            if (i > 55)
                sql += Format("insert into dropouts (StudentId, Dropdate, Reasons, Retfund, Handman) values "
                              "(%d, '2008-05-02', '工作调动', 1500, '李');",
                              {i});
        }
        // A refund, so that the receipt list and the fee statistics net it out.
        sql += "insert into receipts (Id, StudentId, Recdate, RecItemId, RecSign, Recfund) values "
               "(500, 1, '2008-03-20', 2, -1, 1000);";
        return sql;
    }

    struct TPrinted {
        std::string Text;
        int Pages = 0;
        int PreviewPages = 0;
        std::string Errors;
        // On the first page (pixels from the left margin): where the table
        // ends, and where each memo over and under it ends.
        double TableRight = 0;
        std::map<std::string, double> TitleRights;
        // The right end of the date after "打印日期:" in the PDF (points from the paper's edge).
        double PrintedDateRight = 0;
    };

    // Prepares the group's first layout over the data sets and reads its PDF back.
    TPrinted Print(int group, const std::vector<TDataSet*>& dataSets)
    {
        TPrinted out;
        TProjRep rep;
        rep.AddDataSets(dataSets);
        const std::string id = Value(Format("select Id from report where GrpId=%d", {group}));
        rep.LoadReport(std::stoi(id));
        TfrxReport* r = rep.Report();
        r->EngineOptions()->SilentMode = true;
        if (!r->PrepareReport()) {
            out.Errors = r->Errors()->Text();
            return out;
        }
        out.PreviewPages = r->PreviewPages()->Count();
        auto* pages = dynamic_cast<TfrxPreviewPages*>(r->PreviewPages());
        for (TfrxComponent* c : pages->GetPage(0)->AllObjects()) {
            auto* m = DynamicCast<TfrxCustomMemoView>(c);
            if (!m || !m->Visible()) continue;
            const double right = m->AbsLeft() + m->Width();
            if (std::count(std::begin(kTitleMemos), std::end(kTitleMemos), m->Name()))
                out.TitleRights[m->Name()] = right;
            else
                out.TableRight = std::max(out.TableRight, right);
        }
        TBitmap preview(int(pages->GetPage(0)->PaperWidth() * fr01cm), int(pages->GetPage(0)->PaperHeight() * fr01cm));
        preview.Canvas()->Brush()->SetColor(clWhite);
        preview.Canvas()->FillRect(Rect(0, 0, preview.Width(), preview.Height()));
        pages->DrawPage(0, preview.Canvas(), 1, 1, 0, 0);
        GuiTest::SavePng(&preview, Format("first-layout-preview-%d.png", {group}));
        const std::string pdf = Dir.File(Format("group%d.pdf", {group}));
        TfrxPDFExport filter;
        filter.ShowDialog = false;
        filter.FileName = pdf;
        EXPECT_TRUE(r->Export(&filter));
        out.Text = RunTool("pdftotext -layout '" + pdf + "' - 2>&1");
        const std::string boxes = RunTool("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>&1");
        const size_t label = boxes.find(">打印日期:</word>");
        const size_t date = boxes.find("xMax=\"", label == std::string::npos ? boxes.size() : label);
        if (date != std::string::npos) out.PrintedDateRight = std::atof(boxes.c_str() + date + 6);
        const std::string info = RunTool("pdfinfo '" + pdf + "' 2>&1");
        const size_t at = info.find("Pages:");
        out.Pages = at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
        if (const char* keep = getenv("QZ_KEEP_PICTURES"))
            RunTool(Format("pdftoppm -png -r 60 -f 1 -l 1 '%s' '%s/first-layout-%d'", {pdf, std::string(keep), group}));
        return out;
    }
};

// Blanks aside: the reader keeps or drops them between characters as it likes.
std::string Squeezed(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

void ExpectHas(const std::string& text, const std::vector<std::string>& parts, const std::string& what)
{
    const std::string squeezed = Squeezed(text);
    for (const std::string& p : parts)
        EXPECT_NE(squeezed.find(Squeezed(p)), std::string::npos) << what << ": " << p << "\n" << text;
}

// What the six windows hand the report centre: each window's rows (the
// receipts from the first of a date on, when one is given) and its criteria.
struct TWindowsData {
    explicit TWindowsData(TDateTime receiptsFrom = 0)
    {
        dropouts.Query();
        graduates.Query();
        if (receiptsFrom > 0) receipts.Where()->Recdate1Fld->SetAsDateTime(receiptsFrom);
        receipts.Query();
        exams.Query();
        examTotal.Refresh();
        fareTotal.Refresh();
    }
    std::vector<TDataSet*> Of(int group)
    {
        switch (group) {
        case 1001: return {dropouts.DataSet(), dropouts.Where()->DataSet()};
        case 1002: return {graduates.DataSet(), graduates.Where()->DataSet()};
        case 1003: return {receipts.DataSet(), receipts.Where()->DataSet()};
        case 1004: return {exams.DataSet(), exams.Where()->DataSet()};
        case 1005: return {examTotal.DataSet(), examTotal.Where()->DataSet()};
        default: return {fareTotal.DataSet(), fareTotal.Where()->DataSet()};
        }
    }
    TDropoutSet dropouts;
    TGraduateSet graduates;
    TReceiptSet receipts;
    TExamSet exams;
    TExamTotal examTotal;
    TFareTotal fareTotal;
};

TEST_F(FirstLayoutsTest, TheBuiltInDatabaseHoldsOneTitledLayoutPerGroup)
{
    EXPECT_EQ(Column("select GrpId || ' ' || Title from report order by GrpId"),
              (std::vector<std::string>{"1001 退学学员记录表", "1002 毕业学员名册", "1003 收费明细表", "1004 考试明细表",
                                        "1005 学员考试情况表", "1006 学员收费一览表"}));
    EXPECT_EQ(Value("select count(*) from report where Fr3File is null or length(Fr3File) < 100"), "0");
}

TEST_F(FirstLayoutsTest, EveryGroupPrints)
{
    TWindowsData w(EncodeDate(2008, 3, 1));

    struct Case {
        int Group;
        std::vector<TDataSet*> Data;
        std::vector<std::string> Shows;
        int Pages;
    };
    const std::vector<Case> cases{
        {1001, w.Of(1001),
         {"退学学员记录表", "学员姓名", "退学原因", "吴六学员", "工作调动", "合计", "7,500.00"}, 1},
        {1002, w.Of(1002),
         {"毕业学员名册", "档案编号", "赵一学员", "DA-20", "2008-06-01", "13900000001"}, 1},
        {1003, w.Of(1003),
         {"收费明细表", "收费日期: 2008-03-01 至", "钱一学员", "培训费", "退款", "-1,000.00", "合计", "191,000.00"}, 3},
        {1004, w.Of(1004),
         {"考试明细表", "科目一", "孙一学员", "2008-04-10", "通过"}, 2},
        {1005, w.Of(1005),
         {"学员考试情况表", "科目一", "科目二", "李一学员", "√"}, 2},
        {1006, w.Of(1006),
         {"学员收费一览表", "报名费", "培训费", "小计", "赵一学员", "2,000.00", "12,000.00", "179,000.00", "191,000.00"}, 2},
    };
    for (const Case& c : cases) {
        const TPrinted p = Print(c.Group, c.Data);
        ASSERT_EQ(p.Errors, "") << c.Group;
        EXPECT_EQ(p.Pages, c.Pages) << c.Group;
        EXPECT_EQ(p.Pages, p.PreviewPages) << c.Group;
        ExpectHas(p.Text, c.Shows, Format("group %d", {c.Group}));
        ExpectHas(p.Text, {"恒岳驾驶员培训学校", "制表: sa", Format("第 1 页 / 共 %d 页", {c.Pages})},
                  Format("group %d", {c.Group}));
        // The title, the date printed and the page numbers end where the
        // table ends (with the item columns the script made), in the
        // preview and in the PDF: 10 mm of margin, 0.75 points a pixel; a
        // right-aligned line ends its memo's gap less one pixel from its edge.
        EXPECT_EQ(p.TitleRights.size(), 5u) << c.Group;
        for (const auto& [name, right] : p.TitleRights) EXPECT_NEAR(right, p.TableRight, 0.5) << c.Group << " " << name;
        EXPECT_GT(p.PrintedDateRight, 0) << c.Group;
        EXPECT_LE(p.PrintedDateRight, 10 * 72 / 25.4 + (p.TableRight + 1) * 0.75) << c.Group;
    }
}

// A school of n students and m exam and m fee items, each student with two
// receipts, an exam, a graduation and a drop-out, so that every window lists
// n rows or more (the receipts twice as many).
struct TSchoolSize {
    int Students, Items;
};

class FirstLayoutPagesTest : public FirstLayoutsTest, public ::testing::WithParamInterface<TSchoolSize> {
protected:
    int Students() const { return GetParam().Students; }
    std::string School() override
    {
        const char* const exams[] = {"科目一", "科目二", "科目三", "科目四"};
        const char* const fees[] = {"报名费", "培训费", "补考费", "资料费"};
        std::string sql =
            "insert into Company (Id, CompanyName) values (1, '恒岳驾驶员培训学校');"
            "insert into employees (Id, Name) values (1, '王教练');";
        const int items = GetParam().Items;
        for (int item = 1; item <= items; ++item)
            sql += Format("insert into examitems (Id, Name) values (%d, '%s');"
                          "insert into recitems (Id, Name) values (%d, '%s');",
                          {item, item <= 4 ? std::string(exams[item - 1]) : Format("加考%d", {item}), item,
                           item <= 4 ? std::string(fees[item - 1]) : Format("杂费%d", {item})});
        const char* family = "赵钱孙李周吴郑王冯陈欧阳";
        const char* given = "一二三四五六七八九十";
        for (int i = 1; i <= Students(); ++i) {
            const std::string name = std::string(family + 3 * ((i - 1) % 12), 3) +
                                     std::string(given + 3 * ((i - 1) / 12 % 10), 3) + (i % 2 ? "学员" : "");
            const std::string day = Format("2008-03-%.2d", {1 + i % 28});
            sql += Format("insert into students (Id, Name, Sex, LinkTel, Signdate, Drivetype, Passinfo) values "
                          "(%d, '%s', '%s', '%s', '%s', 'C1', '%s');",
                          {i, name, i % 2 ? "男" : "女", std::to_string(13900000000LL + i), day, i % 3 ? ",1,2," : ",1,2,3,4,"});
            sql += Format("insert into classes (StudentId, Classname, TeacherId) values (%d, '普通班', 1);", {i});
            for (int item = 1; item <= 2; ++item)
                sql += Format("insert into receipts (Id, StudentId, Recdate, RecItemId, RecSign, Recfund, Treasurer, dlNote) "
                              "values (%d, %d, '%s', %d, 1, %d, '张会计', '第%d次');",
                              {2 * i - 2 + item, i, day, (i + item) % items + 1, item * 12500, item});
            sql += Format("insert into exams (Id, StudentId, Appdate, Examdate, ItemId, Point, IsPass, dlNote) values "
                          "(%d, %d, '2008-04-01', '2008-04-10', %d, %d, %d, '补考一次');",
                          {i, i, i % items + 1, 60 + i % 40, i % 4 ? 1 : 0});
            sql += Format("insert into graduates (StudentId, Grantdate, Validate, DocumentNo, Drivetype, Takedate, "
                          "Handman, Notes) values (%d, '2008-06-01', '2008-06-01', 'DA-2008-%.4d', 'C1', '2008-06-08', "
                          "'李经办', '已领证');",
                          {i, i});
            sql += Format("insert into dropouts (StudentId, Dropdate, Reasons, Retfund, Handman) values "
                          "(%d, '2008-05-02', '工作调动到外地', 1500.5, '李经办');",
                          {i});
        }
        return sql;
    }
};

// Where two texts of a prepared page overlap, and which text does not fit
// its object with room to spare from its lines (measured by the renderer
// that draws and exports it, with the object's font): one line each.
std::vector<std::string> Faults(TfrxReportPage* page)
{
    constexpr double kMargin = 3;   // the least room between a text and its object's sides
    struct TText {
        TfrxCustomMemoView* Memo;
        double Left, Top, Right, Bottom;
    };
    std::vector<TText> texts;
    std::vector<std::string> out;
    for (TfrxComponent* c : page->AllObjects()) {
        auto* m = DynamicCast<TfrxCustomMemoView>(c);
        if (!m || !m->Visible()) continue;
        const TfrxShownText shown = m->ShownText();
        if (Trim(shown.Text()).empty()) continue;
        const double left = m->AbsLeft(), top = m->AbsTop(), right = left + m->Width(), bottom = top + m->Height();
        texts.push_back({m, left, top, right, bottom});
        const std::string what = "\"" + shown.Text() + "\"";
        if (Squeezed(shown.Text()) != Squeezed(m->WrappedText(true)))
            out.push_back(what + " is cut: " + m->WrappedText(true));
        if (m->CalcWidth() > m->Width() + 0.01 || m->CalcHeight() > m->Height() + 0.01)
            out.push_back(what + Format(" needs %.1f x %.1f, has %.1f x %.1f",
                                        {m->CalcWidth(), m->CalcHeight(), m->Width(), m->Height()}));
        for (const TfrxShownLine& l : shown.Lines) {
            if (l.CharLeft.empty()) continue;
            const double from = l.CharLeft.front(), to = l.CharLeft.back() + l.CharWidth.back();
            // (Half a pixel for where the renderer rounds a glyph's advance.)
            if (from < left + kMargin - 0.5 || to > right - kMargin + 0.5 || l.Top < top + 1 ||
                l.Top + shown.LineHeight > bottom - 1)
                out.push_back(what + Format(" touches its sides: text %.1f-%.1f, %.1f-%.1f in %.1f-%.1f, %.1f-%.1f",
                                            {from, to, l.Top, l.Top + shown.LineHeight, left, right, top, bottom}));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const TText &a = texts[i], &b = texts[j];
            const double w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
            const double h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
            if (w > 0.01 && h > 0.01)
                out.push_back("\"" + a.Memo->ShownText().Text() + "\" overlaps \"" + b.Memo->ShownText().Text() + "\"");
        }
    return out;
}

TEST_P(FirstLayoutPagesTest, EveryPageOfEveryLayoutFillsItsWidthAndNoTextOverlapsOrIsCut)
{
    TWindowsData w;
    for (int group = 1001; group <= 1006; ++group) {
        SCOPED_TRACE(Format("group %d, %d students, %d items", {group, Students(), GetParam().Items}));
        TProjRep rep;
        rep.AddDataSets(w.Of(group));
        rep.LoadReport(std::stoi(Value(Format("select Id from report where GrpId=%d", {group}))));
        TfrxReport* r = rep.Report();
        r->EngineOptions()->SilentMode = true;
        ASSERT_TRUE(r->PrepareReport()) << r->Errors()->Text();
        auto* pages = dynamic_cast<TfrxPreviewPages*>(r->PreviewPages());
        ASSERT_GE(pages->Count(), Students() >= 100 ? 2 : 1);
        for (int p = 0; p < pages->Count(); ++p) {
            TfrxReportPage* page = pages->GetPage(p);
            const double printable = (page->PaperWidth() - page->LeftMargin - page->RightMargin) * fr01cm;
            TBitmap picture(int(page->PaperWidth() * fr01cm), int(page->PaperHeight() * fr01cm));
            picture.Canvas()->Brush()->SetColor(clWhite);
            picture.Canvas()->FillRect(Rect(0, 0, picture.Width(), picture.Height()));
            pages->DrawPage(p, picture.Canvas(), 1, 1, 0, 0);
            GuiTest::SavePng(&picture, Format("layout-%d-%d-rows-%d-items-page-%d.png", {group, Students(), GetParam().Items, p + 1}));
            for (const std::string& fault : Faults(page)) ADD_FAILURE() << "page " << p + 1 << ": " << fault;
            // The table spans the printable width; the line of who printed
            // it when stands clear of its top line.
            double tableLeft = 1e9, tableRight = 0, tableTop = 1e9, printedBottom = -1;
            for (TfrxComponent* c : page->AllObjects()) {
                auto* m = DynamicCast<TfrxCustomMemoView>(c);
                if (!m || !m->Visible()) continue;
                if (m->Name() == "Printed") printedBottom = m->AbsTop() + m->Height();
                if (m->Frame()->Typ.Contains(ftTop)) {
                    tableLeft = std::min(tableLeft, m->AbsLeft());
                    tableRight = std::max(tableRight, m->AbsLeft() + m->Width());
                    tableTop = std::min(tableTop, m->AbsTop());
                }
            }
            EXPECT_NEAR(tableLeft, 0, 0.5) << "page " << p + 1;
            EXPECT_NEAR(tableRight, printable, 1.5) << "page " << p + 1;
            EXPECT_EQ(printedBottom >= 0, p == 0) << "page " << p + 1;
            if (p == 0) EXPECT_GE(tableTop - printedBottom, 4) << "the printed-date line touches the table";
        }
    }
}

// Eight items of each kind fill a landscape page with the statistics tables;
// twelve narrow every column, whose font then shrinks.
INSTANTIATE_TEST_SUITE_P(Students, FirstLayoutPagesTest,
                         ::testing::Values(TSchoolSize{24, 4}, TSchoolSize{100, 4}, TSchoolSize{24, 8},
                                           TSchoolSize{24, 12}));

// Printing from a window that has not searched yet: each group's layout
// shows its titles, the school, the operator and the date with no rows, and
// not one expression left unworked (the picture is kept for a look).
TEST_F(FirstLayoutsTest, EveryGroupPrintsBeforeASearch)
{
    const std::vector<std::pair<std::function<TQryWinFrm*()>, std::string>> windows = {
        {[] { return new TDropoutQryFrm(nullptr); }, "退学学员记录表"},
        {[] { return new TGraduateQryFrm(nullptr); }, "毕业学员名册"},
        {[] { return new TRecQryFrm(nullptr); }, "收费明细表"},
        {[] { return new TExamQryFrm(nullptr); }, "考试明细表"},
        {[] { return new TExamTotalFrm(nullptr); }, "学员考试情况表"},
        {[] { return new TFareTotalFrm(nullptr); }, "学员收费一览表"},
    };
    for (const auto& [make, title] : windows) {
        std::unique_ptr<TQryWinFrm> f(make());
        const int group = f->ReportGroup();
        TProjRep rep;
        rep.AddDataSets({f->ResultDataSet(), f->CriteriaDataSet()});
        rep.LoadReport(std::stoi(Value(Format("select Id from report where GrpId=%d", {group}))));
        TfrxReport* r = rep.Report();
        r->EngineOptions()->SilentMode = true;
        ASSERT_TRUE(r->PrepareReport()) << group << ": " << r->Errors()->Text();
        auto* pages = dynamic_cast<TfrxPreviewPages*>(r->PreviewPages());
        ASSERT_EQ(pages->Count(), 1) << group;
        std::string text;
        for (TfrxComponent* c : pages->GetPage(0)->AllObjects())
            if (auto* m = DynamicCast<TfrxCustomMemoView>(c); m && m->Visible()) {
                m->TotalPagesValue = pages->Count();   // as drawing tells it
                text += m->GetComponentText() + "\n";
            }
        ExpectHas(text, {title, "恒岳驾驶员培训学校", "制表: sa", "第 1 页 / 共 1 页", DateToStr(Date())},
                  Format("group %d", {group}));
        EXPECT_EQ(text.find('['), std::string::npos) << group << "\n" << text;
        TBitmap preview(int(pages->GetPage(0)->PaperWidth() * fr01cm), int(pages->GetPage(0)->PaperHeight() * fr01cm));
        preview.Canvas()->Brush()->SetColor(clWhite);
        preview.Canvas()->FillRect(Rect(0, 0, preview.Width(), preview.Height()));
        pages->DrawPage(0, preview.Canvas(), 1, 1, 0, 0);
        GuiTest::SavePng(&preview, Format("first-layout-before-search-%d.png", {group}));
    }
}

}  // namespace
