// The reference-list windows and the record picker over a fresh school
// database: each window opened by its facade routine with its list, caption
// and layout, the tool bar driving the list, and the picker's search fields,
// contains filter, menu and hand-over of the chosen record.
#include "EditForms.h"
#include "Facade.h"
#include "InfoList.h"
#include "Picker.h"
#include "Uis.h"
#include "UisGrids.h"
#include "UiTestDb.h"

#include "ComCtrls.h"
#include "DB.h"
#include "Menus.h"
#include "Objs.h"
#include "qzCtrls.h"
#include "qzGridcx.h"
#include "Graphics.h"
#include "cxGridDBTableView.h"
#include "cxGridTableLayout.h"

namespace {

// Fixture seeding operator "sa", two fee items, three exam items, four employees (two of each
// duty) and two cars; the row counts the tests expect come from these.
class ListWindowsTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        GOperator->Load("sa");
        Exec("insert into recitems (Id, Name) values (1, '学费'), (2, '补考费')");
        Exec("insert into examitems (Id, Name) values (1, '科目一'), (2, '科目二'), (3, '科目三')");
        // The doubled quote stores O'Neil, which the picker tests use to check quoting in filters.
        Exec("insert into employees (Id, Name, Duty, Tel) values (1, '王教练', '教练员', '020-1'), "
             "(2, 'O''Neil', '业务员', '020-2'), (3, '赵教练', '教练员', '020-3'), (4, '张业务', '业务员', '020-4')");
        Exec("insert into cars (Id, CarNo, Brand, Seats) values (1, '粤A12345', '桑塔纳', 5), (2, '粤B54321', '捷达', 5)");
    }
    void TearDown() override
    {
        // Windows left open by a test go with it.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (auto* f = dynamic_cast<TInfoListFrm*>(Screen->Forms(i))) delete f;
        UiDbTest::TearDown();
    }

    // Only visible list windows are returned, so a closed one still awaiting its free is left out.
    static std::vector<TInfoListFrm*> ShownListWindows()
    {
        std::vector<TInfoListFrm*> out;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TInfoListFrm*>(Screen->Forms(i)); f && f->Visible()) out.push_back(f);
        return out;
    }

    static std::vector<std::string> MenuCaptions(TMenu* menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu->Items()->Count(); ++i) out.push_back(menu->Items()->Items(i)->Caption());
        return out;
    }

    static std::vector<std::string> ComboItems(TComboBox* c)
    {
        std::vector<std::string> out;
        for (int i = 0; i < c->Items()->Count(); ++i) out.push_back(c->Items()->Strings(i));
        return out;
    }
};

// Layout is the grid's Tag; Rows follow from SetUp: 2 trainers, 2 salesmen, 2 cars, 2 fee items, 3
// exam items.
TEST_F(ListWindowsTest, EachListWindowOpensFromItsFacadeRoutine)
{
    struct {
        void (*Open)();
        const char* Caption;
        int Layout;
        int Rows;
    } cases[] = {
        {Facade::ShowTrainers, "教练员", 1003, 2},   {Facade::ShowSalesmen, "业务员", 1013, 2},
        {Facade::ShowCars, "车辆记录", 1004, 2},     {Facade::ShowRecitems, "收费项目", 1008, 2},
        {Facade::ShowExamitems, "考试科目", 1010, 3},
    };
    for (const auto& c : cases) {
        c.Open();
        GuiTest::ProcessEvents();
        auto shown = ShownListWindows();
        // Exactly one window must be shown; a second would mean the previous case's window was not
        // freed.
        ASSERT_EQ(shown.size(), 1u) << c.Caption;
        TInfoListFrm* f = shown[0];
        EXPECT_EQ(f->Caption(), c.Caption);
        EXPECT_EQ(f->FormStyle(), fsStayOnTop);
        EXPECT_EQ(f->Grid->Tag(), c.Layout);
        ASSERT_NE(f->List, nullptr);
        ASSERT_NE(f->Grid->DataSet(), nullptr);
        EXPECT_EQ(f->Grid->DataSet()->RecordCount(), c.Rows) << c.Caption;
        EXPECT_EQ(f->Grid->RowCount(), c.Rows) << c.Caption;
        // Closing frees the window and its list.
        TWeakRef<TInfoListFrm> alive(f);
        f->Close();
        // Pending events run so the freeing that Close sets off has happened before the weak
        // reference is checked.
        GuiTest::ProcessEvents();
        EXPECT_EQ(alive.Get(), nullptr) << c.Caption;
    }
    // Each opening is a window of its own.
    Facade::ShowCars();
    Facade::ShowCars();
    // Both windows stay open until TearDown deletes them.
    EXPECT_EQ(ShownListWindows().size(), 2u);
}

TEST_F(ListWindowsTest, ToolBarDrivesTheList)
{
    TInfoListFrm* f = TInfoListFrm::ShowCars();
    std::vector<std::string> captions;
    for (int i = 0; i < f->ToolBar1->ButtonCount(); ++i) {
        TToolButton* b = f->ToolBar1->Buttons(i);
        // Separators are recorded as "|" so the layout of groups is compared too; the last caption
        // carries its own spaces.
        captions.push_back(b->Style() == tbsSeparator ? "|" : b->Caption());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"添加", "修改", "删除", "|", "刷新", "导入", "导出", "|", "打印", "排序",
                                                  "设置", "|", " 退出 "}));
    EXPECT_EQ(f->TopPanel1->Height(), 61);
    EXPECT_FALSE(f->ProgressBar1->Visible());

    // "导入" re-queries when the import brought records in.
    Uis::SetImportRoutine(TImportKind::Cars, [this] {
        Exec("insert into cars (Id, CarNo) values (3, '粤C1')");
        return true;
    });
    f->ToolButton11->Click();
    Uis::SetImportRoutine(TImportKind::Cars, nullptr);
    EXPECT_EQ(f->Grid->DataSet()->RecordCount(), 3);
    // "刷新" re-queries the cars.
    Exec("insert into cars (Id, CarNo) values (4, '粤D1')");
    // ToolButton4 is "刷新": car 4 was added behind the window's back, so the count goes from 3 to
    // 4.
    f->ToolButton4->Click();
    EXPECT_EQ(f->Grid->DataSet()->RecordCount(), 4);

    // The grid's double click edits the current car, like "修改".
    bool edited = false;
    // While the edit form is up, the step checks it opened on car 1, changes the number and
    // confirms.
    TDialogScript script({[&] {
        auto* e = ShownForm<TCarEditFrm>();
        ASSERT_NE(e, nullptr);
        edited = e->edtCarNo1->GetText() == "粤A12345";
        e->edtCarNo1->SetText("粤A99999");
        e->btnOk1->Click();
    }});
    // First() puts car 1 under the cursor, the car the double click must edit.
    f->Grid->DataSet()->First();
    f->Grid->OnDblClick(f->Grid);
    EXPECT_TRUE(edited);
    EXPECT_EQ(Value("select CarNo from cars where Id=1"), "粤A99999");
    // The grid's own set shows the new number, so the window re-reads after the edit, not only the
    // database.
    f->Grid->DataSet()->First();
    EXPECT_EQ(f->Grid->DataSet()->FieldByName("CarNo")->AsString(), "粤A99999");

    // "删除" asks, then deletes the current car.
    Rec.Host->QueueMessageBox(IDOK);
    f->ToolButton3->Click();
    EXPECT_EQ(Count("cars"), 3);

    // Reload runs the query again; a closed set only says so.
    Exec("insert into cars (Id, CarNo) values (5, '粤E1')");
    f->Reload();
    EXPECT_EQ(f->Grid->DataSet()->RecordCount(), 4);
    f->Grid->DataSet()->Close();
    // With the set closed, Reload does not reopen it; it only records the message checked below.
    f->Reload();
    EXPECT_FALSE(f->Grid->DataSet()->Active());
    ASSERT_FALSE(Rec.Messages().empty());
    EXPECT_NE(Rec.Messages().back().find("请先打开数据集再操作"), std::string::npos);

    // "设置" drops the grid's own menu down.
    std::vector<std::string> shown;
    // Runs while the popup is open, records its captions and closes it so Click can return.
    GuiTest::Later([&] {
        for (const auto& item : GuiTest::ShownPopupMenu()) shown.push_back(item.Caption);
        GuiTest::ClosePopupMenu();
    });
    f->ToolButton7->Click();
    EXPECT_EQ(shown, MenuCaptions(f->Grid->PopupMenuQz()));
    EXPECT_FALSE(shown.empty());

    // ToolButton10 is " 退出 "; after it no list window is shown.
    f->ToolButton10->Click();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(ShownListWindows().empty());
}

// "刷新" shows what was added since the window opened (another desk of the
// school, an import); the lists of employees show only their own duty.
TEST_F(ListWindowsTest, RefreshShowsWhatWasAddedSinceTheWindowOpened)
{
    struct Case {
        TInfoListFrm* (*Show)();
        const char* Insert;
        int Before, After;
    };
    // Inserts persist from case to case: trainers go 2→3 as the added salesman is not listed;
    // salesmen start at 3 (2 from SetUp plus 孙业务 above) and reach 4 with 李业务 only.
    const Case cases[] = {
        {&TInfoListFrm::ShowTrainers, "insert into employees (Id, Name, Duty) values (10, '钱教练', '教练员'), (11, '孙业务', '业务员')", 2, 3},
        {&TInfoListFrm::ShowSalesmen, "insert into employees (Id, Name, Duty) values (12, '李业务', '业务员'), (13, '周教练', '教练员')", 3, 4},
        {&TInfoListFrm::ShowRecitems, "insert into recitems (Id, Name) values (3, '资料费')", 2, 3},
        {&TInfoListFrm::ShowExamitems, "insert into examitems (Id, Name) values (4, '科目四')", 3, 4},
    };
    for (const Case& c : cases) {
        TInfoListFrm* f = c.Show();
        EXPECT_EQ(f->Grid->DataSet()->RecordCount(), c.Before) << f->Caption();
        Exec(c.Insert);
        f->ToolButton4->Click();
        EXPECT_EQ(f->Grid->DataSet()->RecordCount(), c.After) << f->Caption();
        f->Close();
        GuiTest::ProcessEvents();
    }
    // Fee items are not imported, nor printed: the buttons say nothing and change nothing.
    TInfoListFrm* f = TInfoListFrm::ShowRecitems();
    f->ToolButton11->Click();
    f->ToolButton5->Click();
    EXPECT_EQ(f->Grid->DataSet()->RecordCount(), 3);
    EXPECT_TRUE(Rec.Messages().empty());
}

// Employees imported into the salesmen's window show there once the import
// says it is done.
TEST_F(ListWindowsTest, ImportedSalesmenShowInTheirWindow)
{
    TInfoListFrm* f = TInfoListFrm::ShowSalesmen();
    // The routine adds one salesman and one trainer and returns true; only the salesman may join
    // the list.
    Uis::SetImportRoutine(TImportKind::Employees, [this] {
        Exec("insert into employees (Id, Name, Duty) values (20, '李晓梅', '业务员'), (21, '张国强', '教练员')");
        return true;
    });
    f->ToolButton11->Click();
    Uis::SetImportRoutine(TImportKind::Employees, nullptr);
    std::vector<std::string> names;
    TDataSet* ds = f->Grid->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) names.push_back(ds->FieldByName("Name")->AsString());
    // 张国强 is a trainer and so absent: the two salesmen from SetUp plus 李晓梅.
    EXPECT_EQ(names, (std::vector<std::string>{"O'Neil", "张业务", "李晓梅"}));
}

TEST_F(ListWindowsTest, PictureOfAListWindow)
{
    TInfoListFrm* f = TInfoListFrm::ShowTrainers();
    GuiTest::ProcessEvents();
    // A picture is saved only when QZ_KEEP_PICTURES names a folder; the layout checks run either
    // way.
    if (const char* dir = getenv("QZ_KEEP_PICTURES")) {
        EXPECT_TRUE(GuiTest::SavePng(f, std::string(dir) + "/InfoListFrm.png"));
    }
    EXPECT_EQ(f->ClientWidth(), 750);
    EXPECT_GT(f->Grid->Height(), 300);
    // The grid starts exactly at the top panel's bottom edge.
    EXPECT_EQ(f->Grid->Top(), f->TopPanel1->Top() + f->TopPanel1->Height());
}

// Each column of a list window or of the picker holds its caption on one
// line and the school's typical values: no caption runs down a character a
// line, no row grows lines high.
void ExpectColumnsFit(TqzGridcx* grid, const std::string& what)
{
    TcxGridDBTableView* view = grid->View();
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(grid->Font());
    // One text line in the grid's font; the header and a row must each stay under two of these.
    const int line = measure.Canvas()->TextHeight("Wg");
    int shown = 0;
    for (int i = 0; i < view->ColumnCount(); ++i) {
        TcxGridDBColumn* c = view->Columns(i);
        if (!c->Visible()) continue;
        ++shown;
        // The 8 pixels leave room beside the caption within the column.
        EXPECT_GE(c->Width(), measure.Canvas()->TextWidth(c->Caption()) + 8) << what << ": " << c->Caption();
        // Date columns must also fit a sample date drawn in the same font.
        if (TField* f = grid->DataSet()->FindField(c->DataBinding()->FieldName()); f && f->InheritsFrom(TDateTimeField::StaticClass()))
            EXPECT_GE(c->Width(), measure.Canvas()->TextWidth("2008-03-05") + 8) << what << ": " << c->Caption();
        EXPECT_LE(c->Width(), 200) << what << ": " << c->Caption();
    }
    // More than one visible column, so a grid showing a single column fails.
    EXPECT_GT(shown, 1) << what;
    TcxGridTableViewInfo* info = view->ViewInfo();
    EXPECT_LT(info->HeaderViewInfo()->ItemHeight(), 2 * line) << what;
    // The first real row is measured; it exists because every list checked has data.
    TcxCustomGridRecordViewInfo* row = info->RecordsViewInfo()->GetRealItem(0);
    ASSERT_NE(row, nullptr) << what;
    EXPECT_LT(row->Bounds.Height(), 2 * line) << what;
}

TEST_F(ListWindowsTest, ColumnsFitTheirCaptionsAndTypicalValues)
{
    // Long typical values are filled in so widths are judged against real data, not blanks.
    Exec("update employees set Birthday='1970-05-06', Addr='广州市天河路1号'");
    Exec("update cars set Engino='E1234567', Cartype='小型', Manudate='2005-01-02', Buydate='2005-03-04', "
         "BuyFund=98000.5");
    for (auto show : {&TInfoListFrm::ShowTrainers, &TInfoListFrm::ShowSalesmen, &TInfoListFrm::ShowCars,
                      &TInfoListFrm::ShowRecitems, &TInfoListFrm::ShowExamitems}) {
        TInfoListFrm* f = show();
        GuiTest::ProcessEvents();
        ExpectColumnsFit(f->Grid, f->Caption());
        // Only the car window's picture is kept.
        if (const char* dir = getenv("QZ_KEEP_PICTURES"); dir && f->Caption() == "车辆记录")
            EXPECT_TRUE(GuiTest::SavePng(f, std::string(dir) + "/InfoListFrm-cars.png"));
    }
    TTrainerList trainers(nullptr);
    trainers.Query();
    TDialogScript script({[&] {
        auto* p = ShownForm<TPickerFrm>();
        ASSERT_NE(p, nullptr);
        GuiTest::ProcessEvents();
        ExpectColumnsFit(p->Grid, "选择");
        p->Button2->Click();
    }});
    // The picker is shown over the trainers with layout 1002; the scripted step checks it and
    // closes it with Button2.
    TPickerFrm::Execute(&trainers, trainers.DataSet(), 1002);
}

// ---- picker -----------------------------------------------------------------------------

TEST_F(ListWindowsTest, PickerSearchFieldsAreTheTextFields)
{
    TEmployeeSet employees;
    employees.Query();
    TPickerFrm p;
    p.BindDataSet(employees.DataSet());
    // Text fields holding data, in field order; the date, the number and the memo are not searched.
    EXPECT_EQ(ComboItems(p.SrchCombo1), (std::vector<std::string>{"姓名", "职务", "性别", "联系电话", "联系地址"}));
    EXPECT_EQ(p.SrchCombo1->Items()->Objects(0), employees.NameFld);
    EXPECT_EQ(p.Grid->DataSet(), employees.DataSet());

    // No text field: no search field, and typing filters nothing.
    TQzClientDataSet numbers;
    numbers.AddFieldDef(TIntegerField::StaticClass(), "N", 0, true, ftInteger, "数");
    numbers.DataSet()->CreateDataSet();
    TPickerFrm q;
    q.BindDataSet(numbers.DataSet());
    EXPECT_EQ(q.SrchCombo1->Items()->Count(), 0);
    q.edtValue1->SetText("1");
    EXPECT_FALSE(numbers.DataSet()->Filtered());
}

TEST_F(ListWindowsTest, PickerContainsFilterTakesAnyText)
{
    // Single quotes are doubled inside the like pattern, so typed text, even text shaped like SQL,
    // stays one literal pattern.
    EXPECT_EQ(TPickerFrm::ContainsFilter("Name", "张"), "Name like '%张%'");
    EXPECT_EQ(TPickerFrm::ContainsFilter("Name", "O'Neil"), "Name like '%O''Neil%'");
    EXPECT_EQ(TPickerFrm::ContainsFilter("Name", "' or 1=1 or Name like '"), "Name like '%'' or 1=1 or Name like ''%'");

    TEmployeeSet employees;
    employees.Query();
    TDataSet* ds = employees.DataSet();
    TPickerFrm p;
    p.BindDataSet(ds);
    p.SrchCombo1->SetItemIndex(0);
    struct {
        const char* Typed;
        const char* Names;
    } cases[] = {
        {"教练", "王教练,赵教练"}, {"O'N", "O'Neil"}, {"'", "O'Neil"}, {"' or 1=1 or Name like '", ""}, {"", "王教练,O'Neil,赵教练,张业务"},
    };
    for (const auto& c : cases) {
        p.edtValue1->SetText(c.Typed);
        EXPECT_EQ(Join(employees.NameFld), c.Names) << c.Typed;
        EXPECT_EQ(ds->Filtered(), *c.Typed != 0) << c.Typed;
    }
    // Another search field clears the value, and with it the filter.
    p.edtValue1->SetText("教练");
    p.SrchCombo1->SetItemIndex(3);
    // OnChange is called by hand after setting the index, as a user's choice would fire it.
    p.SrchCombo1->OnChange(p.SrchCombo1);
    EXPECT_EQ(p.edtValue1->GetText(), "");
    EXPECT_FALSE(ds->Filtered());
    // Index 3 is "联系电话": "-3" matches only 020-3, so 赵教练.
    p.edtValue1->SetText("-3");
    EXPECT_EQ(Join(employees.NameFld), "赵教练");
    EXPECT_TRUE(Rec.Messages().empty());
}

TEST_F(ListWindowsTest, PickerMenuOkCancelAndNew)
{
    TRecitemList list(nullptr);
    list.Query();
    std::vector<std::string> menu;
    bool openWithoutHandler = false;
    TDialogScript script({[&] {
        auto* p = ShownForm<TPickerFrm>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Caption(), "选择");
        EXPECT_EQ(p->Grid->Tag(), 1007);
        // Captured for checks after Execute returns, and to reach the delete item in the next
        // script.
        menu = MenuCaptions(p->Grid->PopupMenuQz());
        // "设置 ▼" pops the same menu up under the button.
        std::vector<std::string> popped;
        GuiTest::Later([&] {
            for (const auto& item : GuiTest::ShownPopupMenu()) popped.push_back(item.Caption);
            GuiTest::ClosePopupMenu();
        });
        // "设置 ▼" must pop up exactly the grid's own menu.
        p->btnMore1->Click();
        EXPECT_EQ(popped, menu);
        // Without a pick handler OK keeps the picker open.
        p->btnOk1->Click();
        // With no pick handler, OK leaves ModalResult at mrNone, so the picker stays open and
        // Button2 has to close it.
        openWithoutHandler = p->ModalResult() == mrNone;
        if (const char* dir = getenv("QZ_KEEP_PICTURES")) {
            EXPECT_TRUE(GuiTest::SavePng(p, std::string(dir) + "/PickerFrm.png"));
        }
        p->Button2->Click();
    }});
    TPickerFrm::Execute(&list, list.DataSet(), 1007);
    EXPECT_TRUE(openWithoutHandler);
    ASSERT_GE(menu.size(), 6u);
    // The picker's own entries sit at both ends of the menu, around the grid's commands.
    EXPECT_EQ(std::vector<std::string>(menu.begin(), menu.begin() + 3), (std::vector<std::string>{"添加", "修改", "-"}));
    EXPECT_EQ(std::vector<std::string>(menu.end() - 2, menu.end()), (std::vector<std::string>{"-", "删除"}));
    EXPECT_EQ(menu[3], "排序");   // the grid's own commands in between
    // The menu's commands reach the list.
    TDialogScript script2({[&] {
        auto* p = ShownForm<TPickerFrm>();
        // The last menu item, checked above as "删除".
        TMenuItem* del = p->Grid->PopupMenuQz()->Items()->Items(int(menu.size()) - 1);
        // IDCANCEL declines, so only the question is recorded and nothing is deleted.
        Rec.Host->QueueMessageBox(IDCANCEL);
        del->Click();
        p->Button2->Click();
    }});
    TPickerFrm::Execute(&list, list.DataSet(), 1007);
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n确定要删除记录吗?\t"}));

    // "新添" adds through the edit form; the new row shows in the picker.
    TDialogScript script3({[&] { ShownForm<TPickerFrm>()->btnNew1->Click(); },
                           [&] {
                               auto* e = ShownForm<TRecitemEditFrm>();
                               ASSERT_NE(e, nullptr);
                               e->edtName1->SetText("资料费");
                               e->btnOk1->Click();
                           },
                           [&] {
                               auto* p = ShownForm<TPickerFrm>();
                               EXPECT_EQ(p->Grid->RowCount(), 3);
                               p->Button2->Click();
                           }});
    TPickerFrm::Execute(&list, list.DataSet(), 1007);
    // The list object itself now holds the new item after the two seeded ones.
    EXPECT_EQ(Join(list.NameFld), "学费,补考费,资料费");
}

TEST_F(ListWindowsTest, PickedRecordsReachTheControls)
{
    // A salesman picked into the student form's edit.
    Uis::TEdit edit(nullptr);
    TDialogScript script({[] {
        auto* p = ShownForm<TPickerFrm>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Grid->Tag(), 1002);
        // Layout 1002 lists salesmen only: the two seeded.
        EXPECT_EQ(p->Grid->RowCount(), 2);   // salesmen only
        p->SrchCombo1->SetItemIndex(0);
        // Searching the first field for "张" leaves 张业务 (Id 4), which OK hands to the edit.
        p->edtValue1->SetText("张");
        p->btnOk1->Click();
    }});
    edit.PickSalesman();
    EXPECT_EQ(edit.GetText(), "张业务");
    EXPECT_EQ(edit.GetEmployeeId().AsInteger(), 4);

    // A car, by double click.
    TDialogScript cars({[] {
        auto* p = ShownForm<TPickerFrm>();
        EXPECT_EQ(p->Grid->Tag(), 1005);
        // Last() puts the second car, 粤B54321, under the cursor before the double click picks it.
        p->Grid->DataSet()->Last();
        p->Grid->OnDblClick(p->Grid);
    }});
    edit.PickCar();
    EXPECT_EQ(edit.GetText(), "粤B54321");

    // An exam item into a combo: the picker opens on the chosen item, and
    // cancelling it changes nothing.
    Uis::TComboBox combo(nullptr);
    combo.FillExamitems();
    // Index 1 is exam item Id 2; the first picker must open on that row.
    combo.SetItemIndex(1);
    int current = 0;
    TDialogScript items({[&] {
                             auto* p = ShownForm<TPickerFrm>();
                             EXPECT_EQ(p->Grid->Tag(), 1009);
                             current = p->Grid->DataSet()->FieldByName("Id")->AsInteger();
                             p->Button2->Click();
                         },
                         [&] {
                             auto* p = ShownForm<TPickerFrm>();
                             p->Grid->DataSet()->Last();
                             p->btnOk1->Click();
                         }});
    combo.PickExamitem();
    EXPECT_EQ(current, 2);
    // Cancelling leaves the combo on its earlier item.
    EXPECT_EQ(combo.ItemIndex(), 1);
    // Second run: Last() and OK choose Id 3, which the combo then shows.
    combo.PickExamitem();
    EXPECT_EQ(combo.GetText(), "科目三");
    EXPECT_EQ(combo.GetExamitemId().AsInteger(), 3);
}

}  // namespace
