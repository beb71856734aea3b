// What an operator puts into a cell through the keys and the mouse reaches
// the record: pasted and cut text, an edit pending while a walk disables the
// controls, Chinese text against an 8-bit field's size, Enter, Tab between
// columns, Ctrl+' and the presses that open the cell editor; and what may
// not be changed (records without update rights, a selected rectangle, an
// incremental search) stays as it was. Title clicks reach their events.
#include "Clipbrd.h"
#include "DBGridEhFindDlgs.h"
#include "GridHostFixture.h"
#include "RecordingHost.h"
#include "StdCtrls.h"

namespace {

using namespace DBGridTest;

class EditArrives : public GridHostFixture {
protected:
    void SetUp() override
    {
        HostGrid(FiveStudents(), 600, 300);   // 王小明, 李华, 张伟, 赵丽, 陈晨
        G->SetFocus();
        GuiTest::ProcessEvents();
    }
    std::string Name(int id)
    {
        TBookmarkStr here = Ds->Bookmark();
        Ds->Locate("Id", id, {});
        std::string n = Ds->FieldByName("Name")->AsString();
        Ds->SetBookmark(here);
        return n;
    }
    // Opens the editor on the Name cell of the record, everything selected.
    void EditName(int id)
    {
        Ds->Locate("Id", id, {});
        G->SetSelectedIndex(1);
        GuiTest::KeyPress(VK_F2);
        GuiTest::KeyDown('A', {ssCtrl});
        GuiTest::KeyUp('A', {ssCtrl});
    }
    TInplaceEdit* Editor() const { return G->InplaceEditor(); }
};

TEST_F(EditArrives, PastedAndCutTextReachesTheRecord)
{
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        const char* Stored;
    } cases[] = {
        {"Ctrl+V", [] { GuiTest::KeyPress('V', {ssCtrl}); }, "周杰"},
        {"Shift+Insert", [] { GuiTest::KeyPress(VK_INSERT, {ssShift}); }, "周杰"},
        {"the menu's paste", [this] { Editor()->PasteFromClipboard(); }, "周杰"},
        {"Ctrl+X", [] { GuiTest::KeyPress('X', {ssCtrl}); }, ""},
        {"the menu's cut", [this] { Editor()->CutToClipboard(); }, ""},
    };
    int id = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Clipboard()->SetAsText("周杰");
        EditName(id);
        ASSERT_TRUE(G->EditorMode());
        c.Act();
        EXPECT_EQ(Editor()->Text(), c.Stored);
        GuiTest::KeyPress(id < 5 ? VK_DOWN : VK_UP);
        EXPECT_EQ(Ds->State(), dsBrowse);
        EXPECT_EQ(Name(id), c.Stored);
        ++id;
    }
    // A grid that may not change the record refuses the paste and keeps the text.
    G->SetAllowedOperations({alopInsertEh, alopAppendEh, alopDeleteEh});
    Clipboard()->SetAsText("不该进来");
    EditName(1);
    Editor()->PasteFromClipboard();
    EXPECT_EQ(Editor()->Text(), "周杰");
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Ds->State(), dsBrowse);
    EXPECT_EQ(Name(1), "周杰");
}

// The find dialog walks the records with the controls disabled: the record
// being edited is posted with what the editor holds.
TEST_F(EditArrives, AWalkWithDisabledControlsPostsThePendingEdit)
{
    auto host = std::make_shared<TRecordingHost>();
    auto old = SetHostServices(host);
    EditName(1);
    GuiTest::TypeText("新名字");
    ASSERT_EQ(Ds->State(), dsEdit);
    TDBGridEhFindDlg dlg;
    dlg.PrepareForGrid(G, "");
    dlg.cbText->SetText("陈晨");
    dlg.BuildFindColumns();
    EXPECT_TRUE(dlg.FindNext(false));
    EXPECT_EQ(Id(), 5);
    EXPECT_EQ(Name(1), "新名字");
    // Any walk of the same kind: an edit typed, the controls disabled, a move.
    EditName(2);
    GuiTest::TypeText("改了");
    Ds->DisableControls();
    Ds->Next();
    Ds->EnableControls();
    EXPECT_EQ(Name(2), "改了");
    SetHostServices(old);
}

// An 8-bit string field's size counts GBK bytes (two a Chinese character);
// a wide string field's counts characters. The editor takes what the field
// keeps, no more.
TEST_F(EditArrives, TheEditorsLimitCountsAsTheFieldDoes)
{
    auto ds = std::make_unique<TDataSet>();
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 10);
    ds->FieldDefs()->Add("Wide", ftWideString, 10);
    ds->CreateDataSet();
    for (int i = 1; i <= 4; ++i) ds->AppendRecord({i, "甲", "乙"});
    ds->First();
    HostGrid(std::move(ds), 600, 300);
    G->SetFocus();
    GuiTest::ProcessEvents();
    const std::string typed = "欧阳诸葛司马上官";
    struct TCase {
        int Column;
        const char* Field;
        bool Paste;
        const char* Kept;
    } cases[] = {
        {1, "Name", false, "欧阳诸葛司"},
        {1, "Name", true, "欧阳诸葛司"},
        {2, "Wide", false, "欧阳诸葛司马上官"},
    };
    int id = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + (c.Paste ? " pasted" : " typed"));
        Ds->Locate("Id", id, {});
        G->SetSelectedIndex(c.Column);
        GuiTest::KeyPress(VK_F2);
        Editor()->SelectAll();
        if (c.Paste) {
            Clipboard()->SetAsText(typed);
            GuiTest::KeyPress('V', {ssCtrl});
        } else {
            GuiTest::TypeText(typed);
        }
        EXPECT_EQ(Editor()->Text(), c.Kept) << "the editor shows what the field will keep";
        GuiTest::KeyPress(VK_UP);
        EXPECT_EQ(Ds->State(), dsBrowse);
        Ds->Locate("Id", id, {});
        EXPECT_EQ(Ds->FieldByName(c.Field)->AsString(), c.Kept);
        ++id;
    }
    // Two bytes left take no Chinese character after eight ASCII letters and one more.
    G->SetSelectedIndex(1);
    GuiTest::KeyPress(VK_F2);
    Editor()->SelectAll();
    GuiTest::TypeText("abcdefghi欧");
    EXPECT_EQ(Editor()->Text(), "abcdefghi");
}

TEST_F(EditArrives, EnterHandsTheEditorsTextToTheField)
{
    EditName(2);
    GuiTest::TypeText("周");
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(Ds->State(), dsEdit);
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "周");
    Ds->Post();
    EXPECT_EQ(Name(2), "周");
}

TEST_F(EditArrives, TabInTheEditorMovesToEveryColumnThatTakesIt)
{
    // A second control on the form: Tab must not go there.
    auto* other = new TEdit(Host->Form.get());
    other->SetParent(Host->Form.get());
    other->SetBounds(0, 310, 100, 22);
    G->Columns()->Clear();
    for (const char* f : {"Id", "Name"}) G->Columns()->Add()->SetFieldName(f);
    // A column added, sized as the grid already has it, then given its field.
    TColumnEh* fee = G->Columns()->Add();
    GuiTest::ProcessEvents();
    fee->SetWidth(G->ColWidths(G->DataToRawColumn(fee->Index())));
    fee->SetFieldName("Fee");
    GuiTest::ProcessEvents();
    G->SetFocus();
    G->SetSelectedIndex(0);
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(G->EditorMode());
    std::vector<int> visited;
    for (int i = 0; i < 3; ++i) {
        GuiTest::KeyPress(VK_TAB);
        visited.push_back(G->SelectedIndex());
        EXPECT_FALSE(other->Focused());
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Id(), 2) << "past the last column Tab goes on in the next record";
}

TEST_F(EditArrives, CtrlQuoteCopiesTheValueAboveAndNothingElse)
{
    G->SetSelectedIndex(1);
    Ds->Locate("Id", 3, {});
    // From the grid, and from an open editor.
    GuiTest::KeyPress(VK_OEM_7, {ssCtrl});
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "李华");
    ASSERT_TRUE(G->EditorMode());
    EXPECT_EQ(Editor()->Text(), "李华");
    Ds->Post();
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_F2);
    GuiTest::KeyPress(VK_OEM_7, {ssCtrl});
    EXPECT_EQ(Editor()->Text(), "李华");
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Name(4), "李华");
}

TEST_F(EditArrives, WithoutUpdateRightsExistingRecordsTakeNoTyping)
{
    G->SetAllowedOperations({alopInsertEh, alopAppendEh, alopDeleteEh});
    Ds->Locate("Id", 2, {});
    G->SetSelectedIndex(1);
    GuiTest::TypeText("周");
    EXPECT_EQ(Ds->State(), dsBrowse);
    EXPECT_EQ(Name(2), "李华");
    EXPECT_FALSE(G->Columns()->Items(1)->CanModify(false));
    // A record being inserted takes it.
    GuiTest::KeyPress(VK_ESCAPE);
    GuiTest::KeyPress(VK_INSERT);
    ASSERT_EQ(Ds->State(), dsInsert);
    G->SetSelectedIndex(1);
    GuiTest::TypeText("新");
    EXPECT_EQ(Editor()->Text(), "新");
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "新");
}

TEST_F(EditArrives, APressOnTheCurrentCellOrItsButtonsOpensTheEditor)
{
    Ds->Locate("Id", 2, {});
    G->SetSelectedIndex(1);
    const int nameCol = G->DataToRawColumn(1);
    // Another cell: it becomes current, the editor stays closed.
    GuiTest::Click(G, Center(nameCol, G->Row() + 1));
    EXPECT_EQ(Id(), 3);
    EXPECT_FALSE(G->EditorMode());
    // The current cell again: the editor opens.
    GuiTest::Click(G, Center(nameCol, G->Row()));
    EXPECT_TRUE(G->EditorMode());
    EXPECT_EQ(Id(), 3);
    GuiTest::KeyPress(VK_ESCAPE);
    ASSERT_FALSE(G->EditorMode());
    // The button at a pick-list cell's right, on another record: the editor
    // opens there and its list drops down.
    TStringList pick;
    for (const char* p : {"甲", "乙"}) pick.Add(p);
    G->Columns()->Items(1)->SetPickList(&pick);
    const TRect r = G->ShownRect(G->CellRect(nameCol, G->Row() + 1));
    GuiTest::MouseDown(G, mbLeft, Point(r.Right - 4, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(Id(), 4);
    EXPECT_TRUE(G->EditorMode());
    GuiTest::MouseUp(G, mbLeft, Point(r.Right - 4, (r.Top + r.Bottom) / 2));
}

TEST_F(EditArrives, ASelectedRectangleOrASearchKeepsTheEditorClosed)
{
    G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
    G->SetSelectedIndex(1);
    GuiTest::KeyPress(VK_RIGHT, {ssShift});
    ASSERT_EQ(G->Selection()->SelectionKind(), gstRectangle);
    GuiTest::KeyPress(VK_F2);
    EXPECT_FALSE(G->EditorMode());
    GuiTest::TypeText("x");
    EXPECT_FALSE(G->EditorMode());
    EXPECT_EQ(Ds->State(), dsBrowse);
    // Once the selection is gone the editor opens.
    GuiTest::KeyPress(VK_LEFT);
    EXPECT_EQ(G->Selection()->SelectionKind(), gstNon);
    GuiTest::KeyPress(VK_F2);
    EXPECT_TRUE(G->EditorMode());
    GuiTest::KeyPress(VK_ESCAPE);

    // An incremental search running: the editor neither opens nor takes the keys.
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghIncSearch});
    G->IncrementalSearch("", -1, 0);
    ASSERT_TRUE(G->IncSearching());
    G->SetEditorMode(true);
    EXPECT_FALSE(G->EditorMode());
    EXPECT_FALSE(G->CanEditModify());
    EXPECT_EQ(Ds->State(), dsBrowse);
}

TEST_F(EditArrives, TitleClicksReachTheirEventsInOrder)
{
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
    G->Columns()->Items(1)->Title()->SetTitleButton(true);
    TColumnTitleEh* name = G->Columns()->Items(1)->Title();
    TColumnTitleEh* fee = G->Columns()->Items(5)->Title();
    std::vector<std::string> heard;
    G->OnTitleBtnClick = [&](TObject*, int col, TColumnEh* c) {
        heard.push_back("button " + std::to_string(col) + " marker " + std::to_string(int(c->Title()->SortMarker())));
    };
    G->OnTitleClick = [&](TColumnEh* c) { heard.push_back("title " + std::to_string(c->Index())); };
    int sorts = 0;
    G->OnSortMarkingChanged = [&](TObject*) { ++sorts; };
    const int nameCol = G->DataToRawColumn(1);
    GuiTest::Click(G, Center(nameCol, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"button 1 marker 0", "title 1"}))
        << "the handler sees the marker before it moves";
    EXPECT_EQ(name->SortMarker(), smDownEh);
    EXPECT_EQ(sorts, 1);
    // A title that is no button: only the title click.
    heard.clear();
    GuiTest::Click(G, Center(G->DataToRawColumn(2), 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"title 2"}));

    // Ctrl+click without multi-column marking: the marker moves with Ctrl
    // held (up, then none), the sort waits for Ctrl's release.
    fee->SetTitleButton(true);
    fee->SetSortMarker(smDownEh);
    ASSERT_EQ(name->SortMarker(), smNoneEh);
    name->SetSortMarker(smUpEh);
    sorts = 0;
    GuiTest::Click(G, Center(nameCol, 0), mbLeft, {ssCtrl});
    EXPECT_EQ(name->SortMarker(), smNoneEh);
    EXPECT_EQ(sorts, 0);
    GuiTest::KeyUp(VK_CONTROL);
    GuiTest::ProcessEvents();
    EXPECT_EQ(sorts, 1);
}

} // namespace
