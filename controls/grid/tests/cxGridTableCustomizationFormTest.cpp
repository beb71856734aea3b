// The table view's customization form: which columns it lists, its page,
// its place and size, what its timer does with the application and the
// view's site, and a column dragged out of its list.
#include "GridTestBase.h"

#include "StringLists.h"
#include "Windows.h"
#include "cxGridCustomTableView.h"
#include "cxGridLevel.h"
#include "cxGridStrs.h"
#include "cxGridTableController.h"
#include "cxGridTableCustomizationForm.h"
#include "cxGridTableView.h"

#include <memory>

namespace {

class GridCustomizationFormTest : public GridTestBase {
protected:
    void SetUp() override
    {
        GridTestBase::SetUp();
        cxGridTableView::Initialize();
        View = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
        Grid->RootLevel()->Add()->SetGridView(View);
        for (const char* caption : {"姓名", "电话", "地址", "备注", "Email"}) {
            TcxGridColumn* column = View->CreateColumn();
            column->SetCaption(caption);
            column->DataBinding()->SetValueTypeClass(TcxStringValueType::Class());
        }
        Grid->SetAlign(alClient);
        ShowForm();
    }
    void TearDown() override
    {
        // The handler is cleared before the delete. If freeing the form ends customizing, the
        // MakeForm handler would otherwise run during this delete, delete the form a second time
        // and bump Ended.
        if (Form) Form->OnCustomizationEnded = nullptr;
        delete Form;
        Form = nullptr;
        GridTestBase::TearDown();
    }
    void MakeForm()
    {
        // The form is built on the view's controller and reads its columns and options from that
        // view. Options set before this call are what the first fill of the list sees.
        Form = new TcxGridTableCustomizationForm(static_cast<TcxCustomGridTableController*>(View->Controller()));
        // Counts each ending in Ended and frees the form. Form is cleared before the delete, so
        // TearDown and later assertions see nullptr and nothing frees the form twice.
        Form->OnCustomizationEnded = [this](TObject*) {
            ++Ended;
            // The controller frees the form when customizing ends.
            TcxGridTableCustomizationForm* f = Form;
            Form = nullptr;
            delete f;
        };
    }
    // Returns the list box entries in list order. The box is sorted, so this is caption order, not
    // column order.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> result;
        TStrings* items = Form->ColumnsListBox()->Items();
        for (int i = 0; i < items->Count(); ++i) result.push_back(items->Strings(i));
        return result;
    }
    // Indexes follow the order of the caption list in SetUp.
    TcxGridColumn* Column(int i) { return View->Columns(i); }
    TcxGridTableView* View = nullptr;
    TcxGridTableCustomizationForm* Form = nullptr;
    // Counts OnCustomizationEnded calls, whether made through the MakeForm handler or through a
    // test's own replacement.
    int Ended = 0;
};

}  // namespace

TEST_F(GridCustomizationFormTest, ListsTheColumnsTakenOffTheHeaderByCaption)
{
    // Columns 1 and 3 are taken off the header without being hidden, which makes them the ones the
    // form lists.
    Column(1)->SetVisible(false);   // 电话
    Column(3)->SetVisible(false);   // 备注
    Column(4)->SetVisible(false);   // Email, kept out of the form
    Column(4)->SetHidden(true);
    Column(2)->SetHidden(true);     // 地址: visible, so never listed anyway
    MakeForm();
    EXPECT_EQ(Form->Caption(), "自定义");
    EXPECT_EQ(Form->ColumnsPage()->Caption(), "列");
    // Captions in the order of their 8-bit text: 备注 (bei) before 电话 (dian).
    EXPECT_EQ(Listed(), (std::vector<std::string>{"备注", "电话"}));
    // Each entry carries its column as the item object, so entry 0 after sorting is column 3, not
    // column 1.
    EXPECT_EQ(Form->ColumnsListBox()->ItemObject(0), Column(3));
    // The preview's column is hidden from the form.
    View->Preview()->SetColumn(Column(3));
    // The list is rebuilt here only because RefreshData is called after the preview change.
    Form->RefreshData();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"电话"}));
    View->Preview()->SetColumn(nullptr);
    // The view tells the form when a column shows again.
    Column(1)->SetVisible(true);
    View->RefreshCustomizationForm();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"备注"}));
}

TEST_F(GridCustomizationFormTest, MeasuresItsPartsFromItsFont)
{
    MakeForm();
    TCanvas* c = Form->Canvas();
    // The canvas takes the form's font first so TextHeight measures in it rather than in whatever
    // font the canvas held.
    c->Font()->Assign(Form->Font());
    // Offset is qq / 6 in integer division and Spacing is twice that. With qq = 16, Offset is 2
    // and Spacing is 4, not 16 / 3 rounded.
    const int qq = c->TextHeight("Qq");
    EXPECT_EQ(Form->Offset(), qq / 6);
    EXPECT_EQ(Form->Spacing(), 2 * (qq / 6));
    TcxGridTableColumnsListBox* list = Form->ColumnsListBox();
    list->Canvas()->Font()->Assign(list->Font());
    // Item height is the text height of "Qq" plus 2 * 1 plus 4, so a 16-pixel font gives 22.
    EXPECT_EQ(list->ItemHeight(), list->Canvas()->TextHeight("Qq") + 2 * 1 + 4);
    EXPECT_TRUE(list->Sorted());
    EXPECT_EQ(list->Color(), clBtnFace);
    EXPECT_EQ(list->Style(), lbOwnerDrawFixed);
    EXPECT_EQ(Form->PageControl()->Left(), Form->Offset());
    EXPECT_EQ(Form->PageControl()->Top(), Form->Offset());
}

TEST_F(GridCustomizationFormTest, TheColumnsTabShowsOnlyWhileColumnsMayMove)
{
    // Moving is switched off before MakeForm so the form is first built with the tab hidden.
    // RefreshData then re-reads the option.
    View->OptionsCustomize()->SetColumnMoving(false);
    MakeForm();
    EXPECT_FALSE(Form->ColumnsPage()->TabVisible());
    View->OptionsCustomize()->SetColumnMoving(true);
    Form->RefreshData();
    EXPECT_TRUE(Form->ColumnsPage()->TabVisible());
}

TEST_F(GridCustomizationFormTest, StandsAtTheBottomRightOfTheSite)
{
    TcxGridSite* site = View->Site();
    ASSERT_NE(site, nullptr);
    // DefaultBounds is static and needs only the site. It gives a 180 by 300 rectangle whose
    // bottom-right corner is the site's client bottom-right in screen coordinates, so its Left is
    // corner.X - 180.
    const TRect r = TcxGridTableCustomizationForm::DefaultBounds(site);
    EXPECT_EQ(r.Width(), 180);
    EXPECT_EQ(r.Height(), 300);
    const TPoint corner = site->ClientToScreen(site->ClientRect().BottomRight());
    EXPECT_EQ(r.Right, corner.X);
    EXPECT_EQ(r.Bottom, corner.Y);
}

TEST_F(GridCustomizationFormTest, ItsTimerHidesItWithTheApplicationAndEndsWithTheSite)
{
    // Time moves only through Advance, so each Advance(100) covers one interval of the form's 100
    // ms timer.
    GuiTest::TManualTime time;
    TCustomForm* savedMain = Application->MainForm();
    // The test's own form becomes the application's main form, so minimising it stands for
    // minimising the application. The saved main form is put back at the end.
    Application->SetMainForm(GridTestBase::Form);
    MakeForm();
    const TRect r = TcxGridTableCustomizationForm::DefaultBounds(View->Site());
    // The form is placed on its default bounds before Show, the same rectangle the controller's
    // form gets.
    Form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    Form->Show();
    GuiTest::ProcessEvents();
    ASSERT_NE(Form->Timer(), nullptr);
    EXPECT_EQ(Form->Timer()->Interval(), 100u);
    // Minimising the application hides the form; restoring shows it again.
    GridTestBase::Form->SetWindowState(wsMinimized);
    time.Advance(100);
    // Guards the dereference, since the MakeForm handler nulls Form once customizing ends.
    ASSERT_NE(Form, nullptr);
    EXPECT_FALSE(Form->Visible());
    GridTestBase::Form->SetWindowState(wsNormal);
    time.Advance(100);
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Ended, 0);
    // Hiding the grid ends customizing, which frees the form.
    Grid->SetVisible(false);
    time.Advance(100);
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Form, nullptr);
    Application->SetMainForm(savedMain);
}

TEST_F(GridCustomizationFormTest, ClosingFreesTheFormAndEndsCustomizing)
{
    MakeForm();
    Form->Show();
    GuiTest::ProcessEvents();
    // The weak reference sees the form's destruction without owning it.
    TWeakRef<TcxGridTableCustomizationForm> form(Form);
    // Replaces the MakeForm handler: the form frees itself on Close, so deleting it here as well
    // would free it twice.
    Form->OnCustomizationEnded = [this](TObject*) {
        ++Ended;
        Form = nullptr;   // it frees itself
    };
    Form->Close();
    GuiTest::ProcessEvents();
    EXPECT_EQ(Ended, 1);
    EXPECT_FALSE(form);
}

TEST_F(GridCustomizationFormTest, AColumnDraggedOutOfTheListStartsMovingFromTheSite)
{
    // With columns 1 and 3 off the header, the sorted list holds two entries, and entry 1 is
    // column 1.
    Column(1)->SetVisible(false);
    Column(3)->SetVisible(false);
    MakeForm();
    Form->Show();
    GuiTest::ProcessEvents();
    // Records every drag start with its column and point.
    std::vector<std::pair<TcxGridColumn*, TPoint>> started;
    Form->OnStartColumnDrag = [&](TcxGridTableCustomizationForm*, TcxGridColumn* AColumn, const TPoint& P) {
        started.emplace_back(AColumn, P);
    };
    TcxGridTableColumnsListBox* list = Form->ColumnsListBox();
    const TRect item = list->ItemRect(1);   // 电话
    // The press lands 5 pixels right of and 3 pixels below the top-left of entry 1, well inside
    // it.
    const TPoint press{item.Left + 5, item.Top + 3};
    GuiTest::MouseDown(list, mbLeft, press);
    // The pressed entry is remembered until a drag starts or the button is released.
    EXPECT_EQ(list->DragItemIndex(), 1);
    // Inside the drag threshold over the same item nothing starts.
    GuiTest::MouseMove(list, Point(press.X + 1, press.Y), {ssLeft});
    EXPECT_TRUE(started.empty());
    // Moving 30 pixels leaves the drag threshold, so the drag starts once, with the pressed
    // entry's column.
    GuiTest::MouseMove(list, Point(press.X + 30, press.Y), {ssLeft});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, Column(1));
    // The start point is the press converted from list client coordinates through the screen into
    // the site's client coordinates.
    const TPoint expected = View->Site()->ScreenToClient(list->ClientToScreen(press));
    EXPECT_EQ(started[0].second.X, expected.X);
    EXPECT_EQ(started[0].second.Y, expected.Y);
    EXPECT_EQ(list->DragItemIndex(), -1) << "the press is forgotten";
    GuiTest::MouseUp(list, mbLeft, Point(press.X + 30, press.Y));
    // A release forgets a press that did not become a drag.
    GuiTest::MouseDown(list, mbLeft, press);
    GuiTest::MouseUp(list, mbLeft, press);
    EXPECT_EQ(list->DragItemIndex(), -1);
    // The picture is saved only when the variable is set. Entry 0 is selected first so the saved
    // image shows a selection.
    if (const char* dir = getenv("QZ_KEEP_PICTURES")) {
        list->SetItemIndex(0);
        GuiTest::ProcessEvents();
        GuiTest::SavePng(Form, std::string(dir) + "/grid-customization-form.png");
    }
}

TEST_F(GridCustomizationFormTest, TheControllerShowsItWhileCustomizingAndTheFormEndsIt)
{
    // Both units are initialized before the view is made. The form unit is finalized at the end.
    cxGridTableController::Initialize();
    cxGridTableCustomizationForm::Initialize();
    // A view made now has the table controller.
    auto* view = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    Grid->RootLevel()->Add()->SetGridView(view);
    view->CreateColumn()->SetCaption("姓名");
    GuiTest::ProcessEvents();
    auto* controller = DynamicCast<TcxGridTableController>(view->Controller());
    ASSERT_NE(controller, nullptr);
    // Switching customizing on makes the controller create the form and show it at the default 180
    // by 300 size.
    controller->SetCustomization(true);
    auto* form = DynamicCast<TcxGridTableCustomizationForm>(controller->CustomizationForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Width(), 180);
    EXPECT_EQ(form->Height(), 300);
    // Freed on its own, the form switches customizing off.
    delete form;
    EXPECT_FALSE(controller->Customization());
    EXPECT_EQ(controller->CustomizationForm(), nullptr);
    // Switched off by the controller, the form goes.
    controller->SetCustomization(true);
    // A weak reference, because switching customizing off makes the controller free the form.
    TWeakRef<TForm> shown(controller->CustomizationForm());
    ASSERT_TRUE(shown);
    controller->SetCustomization(false);
    EXPECT_FALSE(shown);
    cxGridTableCustomizationForm::Finalize();
}
