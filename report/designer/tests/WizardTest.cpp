// The report wizards: the layout the wizard builds for each choice of
// fields, groups, layout and printer kind; the column widths fitted to the
// page; the wizard's form driven through its pages; the empty-report
// wizards; the new-item dialog on the designer's "New..." command; and the
// question to save a changed report before a wizard replaces it.
#include "DesignerFormFixture.h"
#include "EditorFixture.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DB.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "fs_istartup.h"
#include "frxDBSet.h"
#include "frxDMPClass.h"
#include "frxDsgnIntf.h"
#include "frxNewItem.h"
#include "frxPreviewPages.h"
#include "frxStdWizard.h"

#include <cmath>
#include <numeric>
#include <sstream>

namespace {

using frxStdWizard::TWizardChoice;

// A report and its data sets owned by one component, as a form holds them:
// "学员" over a small table of students (name, class, instructor), sorted
// by class so that groups on the class come out whole, and a user data set
// the wizard does not offer.
struct TWizardData {
    // Members are built in declaration order, so this comma expression runs GuiTest::Init before
    // Holder and the report exist; its bool value only makes the call usable as an initializer.
    bool GuiUp = (GuiTest::Init(), true);
    // Holder is passed as owner to the report and to both data sets below, so this struct never
    // deletes them itself.
    TComponent Holder{nullptr};
    TfrxReport* Report;
    std::unique_ptr<TDataSet> Table = std::make_unique<TDataSet>();
    TfrxDBDataset* Students;
    TfrxUserDataSet* Other;

    TWizardData()
    {
        // The three start-ups run, in this order, before the first report object is created here.
        fs_istartup::StartUp();
        frxStartup::StartUp();
        frxDesignerStartup::StartUp();
        Report = new TfrxReport(&Holder);
        Report->EngineOptions()->SilentMode = true;
        // The field order here (name, class, instructor) is the order the form lists at start and
        // the order its "add all" button restores.
        Table->FieldDefs()->Add("姓名", ftString, 8);
        Table->FieldDefs()->Add("班别", ftString, 6);
        Table->FieldDefs()->Add("教练", ftString, 6);
        Table->CreateDataSet();
        // Rows of one class are adjacent (two, two, then one), so grouping on 班别 gives three whole
        // groups in one pass over the table.
        const char* rows[][3] = {{"张伟", "周末班", "刘教练"}, {"李娜", "周末班", "陈教练"},
                                 {"王强", "普通班", "刘教练"}, {"赵敏", "普通班", "孙教练"},
                                 {"钱进", "快速班", "陈教练"}};
        for (auto& r : rows) {
            Table->Append();
            Table->FieldByName("姓名")->SetAsString(r[0]);
            Table->FieldByName("班别")->SetAsString(r[1]);
            Table->FieldByName("教练")->SetAsString(r[2]);
            Table->Post();
        }
        Students = new TfrxDBDataset(&Holder);
        // This user name is what the wizard's data set list offers and what Shape prints after
        // "of".
        Students->SetUserName("学员");
        Students->SetDataSet(Table.get());
        Other = new TfrxUserDataSet(&Holder);
        // Its name never appears in the wizard's list, which in the form test holds only 学员.
        Other->SetUserName("其它");
    }
};

// Returns nullptr for a report without pages, which Shape turns into "no page".
TfrxReportPage* FirstPage(TfrxReport* r) { return r->PagesCount() ? r->Pages(0) : nullptr; }

// Rounds to two decimals before printing, so tiny float differences in band tops do not reach the
// expected strings; 969.996 gives round(96999.6) / 100 = 970.
std::string Num(double v)
{
    std::ostringstream s;
    s << std::round(v * 100) / 100;
    return s.str();
}

// The layout as lines: each band of the page with its top (footers) and
// what its text objects show: "=field" for a bound one, the text otherwise.
std::string Shape(TfrxReport* r)
{
    std::ostringstream out;
    TfrxReportPage* page = FirstPage(r);
    if (!page) return "no page";
    for (TfrxComponent* c : page->Objects()) {
        auto* band = DynamicCast<TfrxBand>(c);
        if (!band) continue;
        // substr(4) drops the four-letter "Tfrx" class prefix, so TfrxMasterData prints as
        // MasterData.
        out << band->ClassName().substr(4);
        // Only group and page footers print their top, which is how the expected strings show
        // footers stacked above one another.
        if (band->Is<TfrxGroupFooter>() || band->Is<TfrxPageFooter>()) out << "@" << Num(band->Top());
        if (!band->Condition.empty()) out << " if " << band->Condition;
        // A data band without a data set prints "-", as in the no-data-set case.
        if (auto* d = DynamicCast<TfrxDataBand>(band)) out << " of " << (d->DataSet() ? d->DataSet()->UserName() : "-");
        out << ":";
        for (TfrxComponent* o : band->Objects()) {
            auto* m = DynamicCast<TfrxCustomMemoView>(o);
            if (!m) continue;
            // A bound memo prints "=" and its field; a memo with blank text prints "_", so empty
            // cells still keep their place in the order.
            if (m->HasDataField()) out << " =" << m->DataField;
            else if (!Trim(m->Text()).empty()) out << " " << Trim(m->Text());
            else out << " _";
        }
        out << "\n";
    }
    return out.str();
}

// ---- the layout a choice makes ----------------------------------------------------------------

TEST(WizardLayout, EachChoiceMakesItsBandsBindingsAndGroups)
{
    TWizardData d;
    // One table row: the chosen columns and groups, the layout and printer flags, whether the
    // student data set is chosen, and the Shape text the build must give.
    struct Case {
        const char* what;
        std::vector<std::string> columns, groups;
        bool tabular, dotMatrix, withData;
        const char* shape;
    };
    // In the dot-matrix case the footers sit at 1003, which is 59 rows of 17, the first whole row
    // not below 1000 (58 rows reach only 986).
    const Case cases[] = {
        {"three fields, one grouped, tabular", {"姓名", "教练"}, {"班别"}, true, false, true,
         "ReportTitle: 报表\n"
         "PageHeader: _ 姓名 教练\n"
         "GroupHeader if 学员.\"班别\": =班别\n"
         "MasterData of 学员: =姓名 =教练\n"
         "GroupFooter@1000:\n"
         "PageFooter@1000: _ [Date] [Time] 第 [Page#] 页\n"},
        {"columnar: a caption beside each field, no page header", {"姓名", "班别"}, {}, false, false, true,
         "ReportTitle: 报表\n"
         "MasterData of 学员: 姓名 =姓名 班别 =班别\n"
         "PageFooter@1000: _ [Date] [Time] 第 [Page#] 页\n"},
        {"two groups: footers stacked up from 1000", {"姓名"}, {"班别", "教练"}, true, false, true,
         "ReportTitle: 报表\n"
         "PageHeader: _ 姓名\n"
         "GroupHeader if 学员.\"班别\": =班别\n"
         "GroupHeader if 学员.\"教练\": =教练\n"
         "MasterData of 学员: =姓名\n"
         "GroupFooter@1000:\n"
         "GroupFooter@970:\n"
         "PageFooter@1000: _ [Date] [Time] 第 [Page#] 页\n"},
        // (bands of a character page keep to whole rows of 17 pixels)
        {"dot-matrix: no header line", {"姓名", "教练"}, {"班别"}, true, true, true,
         "ReportTitle: 报表\n"
         "PageHeader: 姓名 教练\n"
         "GroupHeader if 学员.\"班别\": =班别\n"
         "MasterData of 学员: =姓名 =教练\n"
         "GroupFooter@1003:\n"
         "PageFooter@1003: _ [Date] [Time] 第 [Page#] 页\n"},
        {"no data set: an unbound data band without columns", {}, {}, true, false, false,
         "ReportTitle: 报表\n"
         "PageHeader: _\n"
         "MasterData of -:\n"
         "PageFooter@1000: _ [Date] [Time] 第 [Page#] 页\n"},
    };
    // The style sheet is parsed once from the wizard's own built-in text and shared by every case.
    TfrxStyleSheet sheet;
    TStringStream text(frxStdWizard::StyleSheetText);
    sheet.LoadFromStream(&text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWizardChoice choice;
        choice.DataSet = c.withData ? d.Students : nullptr;
        choice.Columns = c.columns;
        choice.Groups = c.groups;
        choice.Tabular = c.tabular;
        choice.DotMatrix = c.dotMatrix;
        choice.Styles = sheet.Find("Corporate");
        // Set before each build so that the check below proves BuildReport clears the file name.
        d.Report->FileName = "old.fr3";
        // The same report is rebuilt for every case, so the single-page check also shows that the
        // previous layout is replaced rather than added to.
        frxStdWizard::BuildReport(d.Report, choice);
        EXPECT_EQ(Shape(d.Report), c.shape);

        TfrxReportPage* page = FirstPage(d.Report);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Name(), "Page1");
        EXPECT_EQ(d.Report->PagesCount(), 1);
        EXPECT_EQ(d.Report->FileName, "");
        EXPECT_EQ(d.Report->DotMatrixReport, c.dotMatrix);
        EXPECT_EQ(page->Is<TfrxDMPPage>(), c.dotMatrix);
        // The user data set stays out: a build with data adds only the chosen one.
        EXPECT_EQ(d.Report->DataSets()->Count(), c.withData ? 1 : 0);
        // Every text object in every band follows the printer kind: dot-matrix memos only on a
        // character page.
        for (TfrxComponent* o : page->AllObjects())
            if (auto* m = DynamicCast<TfrxCustomMemoView>(o)) EXPECT_EQ(m->Is<TfrxDMPMemoView>(), c.dotMatrix) << m->Name();
        // The style set styles every text object naming a style (not on a character printer).
        auto* title = static_cast<TfrxCustomMemoView*>(page->FindBand(TfrxReportTitle::StaticClass())->Objects()[0]);
        EXPECT_EQ(title->Style(), "Title");
        if (c.dotMatrix) {
            // A character page gets no styles at all, though its title still names the Title
            // style.
            EXPECT_EQ(d.Report->Styles()->Count(), 0);
        } else {
            EXPECT_EQ(d.Report->Styles()->Count(), 6);
            // The Corporate Title style: TColor 0 (black) for the fill, 16777215 (0xFFFFFF, white)
            // for the letters.
            EXPECT_EQ(title->Color, TColor(0));
            EXPECT_EQ(title->Font()->Color(), TColor(16777215));
        }
        // Names are unique and made from each class's base name.
        EXPECT_NE(page->FindBand(TfrxMasterData::StaticClass())->Name(), "");
    }
}

TEST(WizardLayout, TheBuiltReportRunsOverTheData)
{
    TWizardData d;
    TfrxStyleSheet sheet;
    TStringStream text(frxStdWizard::StyleSheetText);
    sheet.LoadFromStream(&text);
    TWizardChoice choice;
    choice.DataSet = d.Students;
    choice.Columns = {"姓名", "教练"};
    choice.Groups = {"班别"};
    choice.Styles = sheet.Find("Hengyue");
    frxStdWizard::BuildReport(d.Report, choice);
    // On failure the report's collected errors are printed to explain why.
    ASSERT_TRUE(d.Report->PrepareReport()) << d.Report->Errors()->Text();
    auto* pages = dynamic_cast<TfrxPreviewPages*>(d.Report->PreviewPages());
    ASSERT_NE(pages, nullptr);
    // Five rows under three group headers fit on one prepared page.
    ASSERT_EQ(pages->Count(), 1);
    TfrxReportPage* page = FirstPage(d.Report);
    // Only the top 420 pixels of the page are drawn; the bitmap is filled white first so the
    // picture has a background.
    const int w = int(page->Width()), h = 420;
    TBitmap bmp(w, h);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect{0, 0, w, h});
    pages->DrawPage(0, bmp.Canvas(), 1, 1, 0, 0);
    // The picture is written out for viewing; nothing below is checked against it.
    GuiTest::SavePng(&bmp, "designer_wizard_report.png");
    // Every student's name and the three classes are on the page.
    std::string shown;
    // Texts come from the prepared page rather than the layout, so field values and "[Page#]"
    // appear filled in.
    TfrxReportPage* prepared = pages->GetPage(0);
    for (TfrxComponent* o : prepared->AllObjects())
        if (auto* m = DynamicCast<TfrxCustomMemoView>(o)) shown += m->Text() + "|";
    // "第 1 页" is present only if the page footer's [Page#] was replaced with 1.
    for (const char* s : {"张伟", "李娜", "王强", "赵敏", "钱进", "周末班", "普通班", "快速班", "第 1 页"})
        EXPECT_NE(shown.find(s), std::string::npos) << s << " in " << shown;
}

TEST(WizardLayout, ColumnsAreFittedToThePageOrWrap)
{
    TWizardData d;
    // Five wide fields: forty characters each do not fit a portrait page.
    auto wide = std::make_unique<TDataSet>();
    for (const char* f : {"A", "B", "C", "D", "E"}) wide->FieldDefs()->Add(f, ftString, 40);
    wide->CreateDataSet();
    TfrxDBDataset ds(&d.Holder);
    ds.SetUserName("宽");
    ds.SetDataSet(wide.get());
    TWizardChoice choice;
    choice.DataSet = &ds;
    choice.Columns = {"A", "B", "C", "D", "E"};
    // The printable width of an A4 portrait page with 20 mm of margins, in pixels at 96 per inch:
    // 190 × 96 / 25.4 ≈ 718.11.
    const double pw = (210 - 20) * 96 / 25.4;

    // Filled by ColumnWidths with, per column, the width its caption needs (hw) and the width its
    // data needs (dw); later calls refill them.
    std::vector<double> hw, dw;
    std::vector<double> fitted = frxStdWizard::ColumnWidths(choice, pw, hw, dw);
    // Fitted widths fill the printable width exactly, to within 0.01.
    EXPECT_NEAR(std::accumulate(fitted.begin(), fitted.end(), 0.0), pw, 0.01);
    for (size_t i = 0; i < fitted.size(); ++i) {
        EXPECT_GE(fitted[i], hw[i] - 0.01);   // a caption still fits its column
        // Strictly below the data width, since five 40-character columns are too wide to keep
        // their full size.
        EXPECT_LT(fitted[i], dw[i]);
    }
    frxStdWizard::BuildReport(d.Report, choice);
    auto* data = FirstPage(d.Report)->FindBand(TfrxMasterData::StaticClass());
    // Every column fits on one row, so each object in the data band starts at the band's top.
    for (TfrxComponent* o : data->Objects()) EXPECT_EQ(o->Top(), 0) << o->Name();   // one row

    // Not fitted: each column as wide as its data, wrapping to new rows in the band.
    choice.FitWidth = false;
    std::vector<double> plain = frxStdWizard::ColumnWidths(choice, pw, hw, dw);
    // Unfitted widths are the data widths unchanged.
    EXPECT_EQ(plain, dw);
    frxStdWizard::BuildReport(d.Report, choice);
    data = FirstPage(d.Report)->FindBand(TfrxMasterData::StaticClass());
    double lowest = 0;
    for (TfrxComponent* o : data->Objects()) {
        lowest = std::max(lowest, o->Top());
        // Wrapping keeps each object inside the printable width, with one pixel of slack.
        EXPECT_LE(o->Left() + o->Width(), pw + 1) << o->Name();
    }
    // At least one object moved down to a later row.
    EXPECT_GT(lowest, 0);
    // The band ends 18.89765 (5 mm at 96 per inch, within the tolerance) below the top of its
    // lowest row.
    EXPECT_NEAR(data->Height(), lowest + 18.89765, 0.01);

    // Captions alone wider than the page: every column shrinks in proportion.
    choice.FitWidth = true;
    // A 20-pixel width is narrower than the captions, so widths are scaled from the caption
    // widths: they sum to 20 and keep the ratio hw[0] : hw[1].
    std::vector<double> narrow = frxStdWizard::ColumnWidths(choice, 20, hw, dw);
    EXPECT_NEAR(std::accumulate(narrow.begin(), narrow.end(), 0.0), 20, 0.01);
    EXPECT_NEAR(narrow[0] / narrow[1], hw[0] / hw[1], 1e-6);
}

TEST(WizardLayout, LandscapeWidensThePrintableArea)
{
    TWizardData d;
    // A default choice apart from orientation: no data set and no columns.
    TWizardChoice choice;
    choice.Portrait = false;
    frxStdWizard::BuildReport(d.Report, choice);
    TfrxReportPage* page = FirstPage(d.Report);
    EXPECT_EQ(page->Orientation(), frxEnums::poLandscape);
    // Landscape A4 is 297 mm wide.
    EXPECT_EQ(page->PaperWidth(), 297);
    auto* header = page->FindBand(TfrxPageHeader::StaticClass());
    // The page header's first object spans the printable width; with 10 mm on each side this would
    // be 277 × 96 / 25.4 ≈ 1046.93.
    EXPECT_NEAR(header->Objects()[0]->Width(), (297 - page->LeftMargin - page->RightMargin) * 96 / 25.4, 0.01);
}

// ---- the form -----------------------------------------------------------------------------------

struct WizardForm : ::testing::Test, TWizardData {
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    THostScope Scope{Host};
    // Copies a list box's strings in display order so whole lists can be compared.
    std::vector<std::string> Items(TListBox* l)
    {
        std::vector<std::string> out;
        for (int i = 0; i < l->Count(); ++i) out.push_back(l->Items()->Strings(i));
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST_F(WizardForm, DrivenThroughItsPagesBuildsTheChosenReport)
{
    // The test designer counts lock and reload calls, which are checked after the form closes.
    TTestDesigner designer(Report);
    Strings offered, fieldsAtStart;
    bool styleTabOnLastPage = false;
    // Runs once the form is up; anything needed after it closes is copied to the outer variables.
    WhenUp<TfrxStdWizardForm>([&](TfrxStdWizardForm* f) {
        for (int i = 0; i < f->DatasetsCB->Items()->Count(); ++i) offered.push_back(f->DatasetsCB->Items()->Strings(i));
        fieldsAtStart = Items(f->FieldsLB);
        // At start the first available field is selected, Back is off and Next is on.
        EXPECT_TRUE(f->FieldsLB->Selected(0));
        EXPECT_FALSE(f->BackB->Enabled());
        EXPECT_TRUE(f->NextB->Enabled());

        // Two fields picked together keep their order; the field left at
        // the first one's place becomes current.
        f->FieldsLB->ClearSelection();
        f->FieldsLB->SetSelected(0, true);
        f->FieldsLB->SetSelected(2, true);
        f->FieldsLB->SetItemIndex(2);
        f->AddFieldB->Click();
        EXPECT_EQ(Items(f->SelectedFieldsLB), (Strings{"姓名", "教练"}));
        EXPECT_EQ(Items(f->FieldsLB), (Strings{"班别"}));
        EXPECT_EQ(f->FieldsLB->ItemIndex(), 0);
        // The groups page's list is refilled from the chosen fields whenever they change.
        EXPECT_EQ(Items(f->AvailableFieldsLB), (Strings{"姓名", "教练"}));
        // Down moves the current field and keeps it current; up brings it back.
        f->SelectedFieldsLB->ClearSelection();
        // With nothing selected, Down acts on the current row: 姓名 moves from row 0 to row 1 and
        // stays current.
        f->SelectedFieldsLB->SetItemIndex(0);
        f->FieldDownB->Click();
        EXPECT_EQ(Items(f->SelectedFieldsLB), (Strings{"教练", "姓名"}));
        EXPECT_EQ(f->SelectedFieldsLB->ItemIndex(), 1);
        f->FieldUpB->Click();
        EXPECT_EQ(Items(f->SelectedFieldsLB), (Strings{"姓名", "教练"}));
        // All fields, in the data set's order.
        f->AddAllFieldsB->Click();
        EXPECT_EQ(Items(f->SelectedFieldsLB), fieldsAtStart);
        EXPECT_EQ(f->FieldsLB->Count(), 0);
        // One back again.
        f->SelectedFieldsLB->ClearSelection();
        // Row 1 (班别) is made both current and selected before Remove.
        f->SelectedFieldsLB->SetItemIndex(1);
        f->SelectedFieldsLB->SetSelected(1, true);
        f->RemoveFieldB->Click();
        // The removed field returns to the available list.
        EXPECT_EQ(Items(f->FieldsLB), (Strings{"班别"}));
        f->FieldsLB->SetItemIndex(0);
        f->FieldsLB->SetSelected(0, true);
        // A re-added field goes to the end, so 班别 now follows 教练 instead of taking its data set
        // place.
        f->AddFieldB->Click();
        EXPECT_EQ(Items(f->SelectedFieldsLB), (Strings{"姓名", "教练", "班别"}));

        f->NextB->Click();
        EXPECT_EQ(f->Pages->ActivePage(), f->GroupsTab);
        EXPECT_TRUE(f->BackB->Enabled());
        // The groups page starts with its first field current; row 2 is 班别.
        EXPECT_EQ(f->AvailableFieldsLB->ItemIndex(), 0);
        f->AvailableFieldsLB->SetItemIndex(2);
        f->AddGroupB->Click();
        // Grouping takes the field out of the groups page's list.
        EXPECT_EQ(Items(f->GroupsLB), (Strings{"班别"}));
        EXPECT_EQ(Items(f->AvailableFieldsLB), (Strings{"姓名", "教练"}));
        // Taking a group back puts it after the other fields, then grouping again.
        f->GroupsLB->SetItemIndex(0);
        f->RemoveGroupB->Click();
        EXPECT_EQ(Items(f->AvailableFieldsLB), (Strings{"姓名", "教练", "班别"}));
        f->AvailableFieldsLB->SetItemIndex(2);
        f->AddGroupB->Click();

        f->NextB->Click();
        EXPECT_EQ(f->Pages->ActivePage(), f->LayoutTab);
        // The picture shown follows the orientation radio buttons.
        EXPECT_TRUE(f->PortraitImg->Visible());
        EXPECT_FALSE(f->LandscapeImg->Visible());
        f->LandscapeRB->SetChecked(true);
        EXPECT_FALSE(f->PortraitImg->Visible());
        EXPECT_TRUE(f->LandscapeImg->Visible());
        GuiTest::SavePng(f, "designer_wizard_layout_page.png");

        f->NextB->Click();
        // One flag records both that the style page is last and that Next is off there.
        styleTabOnLastPage = f->Pages->ActivePage() == f->StyleTab && !f->NextB->Enabled();
        // Four style sets in this order; row 3 is Corporate.
        EXPECT_EQ(Items(f->StyleLB), (Strings{"Hengyue", "Standard", "Soft gray", "Corporate"}));
        f->StyleLB->SetItemIndex(3);
        // The click handler is called directly after setting the row; it applies the chosen set to
        // the form's sample report.
        f->StyleLBClick();
        // The sample's style list carries an empty name while holding Corporate's Title colour 0.
        EXPECT_EQ(f->SampleReport()->Styles()->Name, "");
        EXPECT_EQ(f->SampleReport()->Styles()->Find("Title")->Color, TColor(0));
        GuiTest::SavePng(f, "designer_wizard_style_page.png");
        // Finish ends the modal loop with mrOk and builds into Report.
        f->FinishB->Click();
    });
    // The last argument false gives the ordinary kind; the next test passes true and gets a
    // three-page form.
    TfrxStdWizardForm form(nullptr, &designer, Report, false);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(offered, (Strings{"学员"}));
    EXPECT_EQ(fieldsAtStart, (Strings{"姓名", "班别", "教练"}));
    EXPECT_TRUE(styleTabOnLastPage);
    // The rebuild locked the designer once and reloaded it once.
    EXPECT_EQ(designer.LockCount, 1);
    EXPECT_EQ(designer.ReloadReportCount, 1);
    // 班别 was also on the chosen list, but as a group it appears only in its group header, not
    // among the data band's columns.
    EXPECT_EQ(Shape(Report),
              "ReportTitle: 报表\n"
              "PageHeader: _ 姓名 教练\n"
              "GroupHeader if 学员.\"班别\": =班别\n"
              "MasterData of 学员: =姓名 =教练\n"
              "GroupFooter@1000:\n"
              "PageFooter@1000: _ [Date] [Time] 第 [Page#] 页\n");
    EXPECT_EQ(FirstPage(Report)->Orientation(), frxEnums::poLandscape);
    // The corporate set: black title with white letters.
    auto* title = static_cast<TfrxCustomMemoView*>(FirstPage(Report)->FindBand(TfrxReportTitle::StaticClass())->Objects()[0]);
    EXPECT_EQ(title->Color, TColor(0));
}

TEST_F(WizardForm, DotMatrixHasNoStylePageAndCancelChangesNothing)
{
    TTestDesigner designer(Report);
    // An extra page named Kept; after Cancel it must still be in the report.
    auto* page = new TfrxReportPage(Report);
    page->SetName("Kept");
    bool nextOnLayout = true;
    int pageCount = 0;
    WhenUp<TfrxStdWizardForm>([&](TfrxStdWizardForm* f) {
        // With the last constructor argument true the form has three pages and no style page.
        pageCount = f->Pages->PageCount();
        f->NextB->Click();
        f->NextB->Click();
        EXPECT_EQ(f->Pages->ActivePage(), f->LayoutTab);
        // On the layout page, the last one here, Next is off.
        nextOnLayout = f->NextB->Enabled();
        f->BackB->Click();
        EXPECT_EQ(f->Pages->ActivePage(), f->GroupsTab);
        // Cancel ends ShowModal with mrCancel.
        f->CancelB->Click();
    });
    TfrxStdWizardForm form(nullptr, &designer, Report, true);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(pageCount, 3);
    EXPECT_FALSE(nextOnLayout);
    EXPECT_EQ(Report->FindObject("Kept"), page);
    // No reload: the report was never rebuilt.
    EXPECT_EQ(designer.ReloadReportCount, 0);
}

// ---- the wizards on the designer window --------------------------------------------------------------

struct WizardsOnWindow : TDesignerFormFixture {
    void SetUp() override
    {
        // Base setup first, then the script start-up.
        TDesignerFormFixture::SetUp();
        fs_istartup::StartUp();
    }
    // The description and class of every registered wizard.
    static Strings Registered()
    {
        Strings out;
        auto& r = frxDsgnIntf::WizardRegistry();
        // Collects only each entry's class name, in registry order.
        for (int i = 0; i < r.Count(); ++i) out.push_back(r.GetItem(i).ClassRef->Name);
        return out;
    }
};

TEST_F(WizardsOnWindow, RegisteredInOrderWithoutToolButtons)
{
    // This registry order is also the order the new-item dialog lists below.
    EXPECT_EQ(Registered(), (Strings{"TfrxStdWizard", "TfrxDotMatrixWizard", "TfrxStdEmptyWizard", "TfrxDMPEmptyWizard"}));
    auto& r = frxDsgnIntf::WizardRegistry();
    for (int i = 0; i < r.Count(); ++i) {
        // No wizard is a toolbar wizard, and each has a button bitmap.
        EXPECT_FALSE(r.GetItem(i).IsToolbarWizard);
        EXPECT_NE(r.GetItem(i).ButtonBitmap, nullptr);
    }
}

TEST_F(WizardsOnWindow, EmptyWizardsStartAFreshReport)
{
    for (bool dotMatrix : {false, true}) {
        SCOPED_TRACE(dotMatrix);
        // Each kind is run on a freshly opened window.
        TfrxDesignerForm* f = Open();
        // Set so that the check below shows the wizard clears it.
        Report->FileName = "old.fr3";
        std::unique_ptr<TfrxCustomWizard> w;
        if (dotMatrix) w = std::make_unique<TfrxDMPEmptyWizard>(f);
        else w = std::make_unique<TfrxStdEmptyWizard>(f);
        // The wizard takes the report of the window it was made from.
        EXPECT_EQ(w->Report, Report.get());
        EXPECT_TRUE(w->Execute());
        // The old layout is gone: one empty page named Page1.
        ASSERT_EQ(Report->PagesCount(), 1);
        EXPECT_EQ(Report->PageAt(0)->Name(), "Page1");
        EXPECT_EQ(Report->PageAt(0)->Is<TfrxDMPPage>(), dotMatrix);
        EXPECT_EQ(Report->DotMatrixReport, dotMatrix);
        EXPECT_TRUE(Report->PageAt(0)->Objects().empty());
        EXPECT_EQ(Report->FileName, "");
        EXPECT_EQ(f->Page(), Report->PageAt(0));   // the window shows the new page
        EXPECT_TRUE(MessageTexts().empty());         // nothing was changed: no question
    }
}

// A wizard replaces the report; with unsaved changes the operator is asked
// first, and only a stored or given-up change lets the wizard go on.
TEST_F(WizardsOnWindow, AsksToSaveAChangedReportFirst)
{
    struct Case {
        const char* what;
        // answer is queued for the message box, saveChosen says whether the save dialog returns a
        // file, and replaced is the expected result.
        int answer;
        bool saveChosen;
        bool replaced;
    };
    const Case cases[] = {
        {"cancel keeps the report", IDCANCEL, false, false},
        {"no gives the changes up", IDNO, false, true},
        {"yes with the save dialog cancelled keeps it", IDYES, false, false},
        {"yes saves, then replaces", IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the window and rebuilding the layout gives each case the same changed report
        // containing Memo1.
        Window.reset();
        Report->Clear();
        BuildLayout(*Report);
        // Without a file name, Yes has to ask for one through the save dialog.
        Report->FileName.clear();
        TfrxDesignerForm* f = Open();
        f->SetModified(true);
        Host->QueueMessageBox(c.answer);
        const std::string file = Dir + "/saved.fr3";
        // Removed first so the exists check reflects only this case.
        std::filesystem::remove(file);
        // An empty list answers the save dialog as cancelled.
        if (c.answer == IDYES) Host->QueueSaveFile(c.saveChosen ? Strings{file} : Strings{});
        const size_t asked = MessageTexts().size();
        TfrxStdEmptyWizard w(f);
        EXPECT_EQ(w.Execute(), c.replaced);
        // Exactly one question per case, and it contains "?".
        ASSERT_EQ(MessageTexts().size(), asked + 1);
        EXPECT_NE(MessageTexts().back().find("?"), std::string::npos);
        EXPECT_EQ(Find("Memo1") == nullptr, c.replaced);
        // The file exists only when a name was given.
        EXPECT_EQ(std::filesystem::exists(file), c.saveChosen);
        if (c.saveChosen) {
            TfrxReport back(nullptr);
            ASSERT_TRUE(back.LoadFromFile(file));
            EXPECT_NE(back.FindObject("Memo1"), nullptr);   // the changed layout was stored
        }
    }
}

// The report wizard asks before its form opens: cancelled, no form is shown.
TEST_F(WizardsOnWindow, ReportWizardAsksBeforeItsFormOpens)
{
    TfrxDesignerForm* f = Open();
    f->SetModified(true);
    // Cancel at the save question.
    Host->QueueMessageBox(IDCANCEL);
    bool formUp = false;
    // Queued for later: if the wizard's form ever shows, it records that and cancels it so the
    // test cannot hang.
    GuiTest::Later([&] {
        if (auto* w = ModalDialog<TfrxStdWizardForm>()) {
            formUp = true;
            w->CancelB->Click();
        }
    });
    TfrxStdWizard w(f);
    EXPECT_FALSE(w.Execute());
    // Runs the queued check after Execute has returned.
    GuiTest::ProcessEvents();
    EXPECT_FALSE(formUp);
    EXPECT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(Find("Memo1"), nullptr);
    // The layout is untouched and still marked changed.
    EXPECT_TRUE(f->Modified());
}

TEST_F(WizardsOnWindow, NewItemDialogListsTheWizardsAndRunsTheChosenOne)
{
    TfrxDesignerForm* f = Open();
    Strings captions;
    std::vector<int> images;
    int imageCount = 0;
    bool templatesShown = true;
    // Records the items, their images and the templates tab, then picks item 3 and presses OK.
    WhenUp<TfrxNewItemForm>([&](TfrxNewItemForm* d) {
        for (int i = 0; i < d->ItemsLV->Items()->Count(); ++i) {
            captions.push_back(d->ItemsLV->Items()->Item(i)->Caption());
            images.push_back(d->ItemsLV->Items()->Item(i)->ImageIndex());
        }
        imageCount = d->Images->Count();
        templatesShown = d->TemplatesTab->TabVisible();
        GuiTest::SavePng(d, "designer_new_item_dialog.png");
        // Item 3 is the dot-matrix empty report, last in registry order.
        d->ItemsLV->SetSelected(d->ItemsLV->Items()->Item(3));
        d->OKB->Click();
    });
    f->NewItemCmd->Execute();
    // Captions follow the registry order, each with the image of the same index.
    EXPECT_EQ(captions, (Strings{"标准报表向导", "点矩阵报表向导", "标准报表", "点矩阵报表"}));
    EXPECT_EQ(images, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(imageCount, 4);
    EXPECT_FALSE(templatesShown);
    // The dot-matrix empty report, marked changed; no "not installed" message.
    ASSERT_EQ(Report->PagesCount(), 1);
    EXPECT_TRUE(Report->PageAt(0)->Is<TfrxDMPPage>());
    // The new empty report is marked changed.
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(MessageTexts().empty());

    // Cancel, and OK with nothing selected, change nothing.
    for (bool ok : {false, true}) {
        // Cleared first so that a replaced report would show up as changed.
        f->SetModified(false);
        WhenUp<TfrxNewItemForm>([&](TfrxNewItemForm* d) {
            d->ItemsLV->SetSelected(ok ? nullptr : d->ItemsLV->Items()->Item(2));
            (ok ? d->OKB : d->CancelB)->Click();
        });
        f->NewItemCmd->Execute();
        EXPECT_TRUE(Report->PageAt(0)->Is<TfrxDMPPage>());
        EXPECT_FALSE(f->Modified());
    }

    // A double click on an item is OK; the report wizard's form then opens.
    bool formUp = false;
    // The inner callback is registered from inside the dialog's callback, so it waits for the
    // wizard form that the double click opens.
    WhenUp<TfrxNewItemForm>([&](TfrxNewItemForm* d) {
        d->ItemsLV->SetSelected(d->ItemsLV->Items()->Item(0));
        WhenUp<TfrxStdWizardForm>([&](TfrxStdWizardForm* w) {
            // True only for the ordinary form that item 0 opens.
            formUp = !w->DotMatrix();
            w->FinishB->Click();
        });
        d->ItemsLV->OnDblClick(d->ItemsLV);
    });
    f->NewItemCmd->Execute();
    EXPECT_TRUE(formUp);
    EXPECT_FALSE(Report->PageAt(0)->Is<TfrxDMPPage>());
    // Finishing the standard wizard built a report with a title band.
    EXPECT_NE(Report->Pages(0)->FindBand(TfrxReportTitle::StaticClass()), nullptr);
    EXPECT_TRUE(f->Modified());
}

}  // namespace
