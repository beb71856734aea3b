// The grid's in-place editor on a headless grid: the style each column and
// field gets and its buttons, the pick list, calendar and calculator
// drop-downs driven by keys and the mouse, completion and paste rules on
// key-list and lookup columns, up-down stepping, recent values and the
// required-field mark.
#include "DBGridEhInplaceEdit.h"

#include "Clipbrd.h"
#include "DBGridTesting.h"
#include "DateUtils.h"
#include "GuiTesting.h"
#include "StringLists.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

std::vector<std::string> Lines(std::initializer_list<const char*> texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

void SetList(TStrings* s, std::initializer_list<const char*> texts)
{
    s->Clear();
    for (const char* t : texts) s->Add(t);
}

// Fixture for most tests: each test gets a new grid host over the FiveStudents data set, with one
// column per listed field. The cursor stays on the first record (Id 1), and its Name is the second
// pick-list item used below.
class InplaceEdit : public ::testing::Test {
protected:
    // The field order sets the column indexes: Id 0, Name 1, Enrolled 2, Fee 3, Passed 4. Tests
    // that use ButtonsWidth or CellRect depend on this order.
    void SetUp() override { Use(FiveStudents(), {"Id", "Name", "Enrolled", "Fee", "Passed"}); }

    void Use(std::unique_ptr<TDataSet> ds, std::initializer_list<const char*> fields)
    {
        // The host is built with a raw pointer to the data set, so it is destroyed before Ds is
        // replaced. The old grid is then never left pointing at a freed data set.
        Host.reset();
        Ds = std::move(ds);
        Host = std::make_unique<TGridHost>(Ds.get(), 640, 260);
        G = Host->Grid;
        for (const char* f : fields) G->Columns()->Add()->SetFieldName(f);
        // Lets pending messages run before a test reads sizes, visibility or the editor from the
        // new grid.
        GuiTest::ProcessEvents();
    }
    // Linear search by field name that returns the first matching column, or nullptr. Callers pass
    // only fields that Use added, because the result is dereferenced without a check.
    TColumnEh* Col(const std::string& field) const
    {
        for (int i = 0; i < G->Columns()->Count(); ++i)
            if (G->Columns()->Items(i)->FieldName() == field) return G->Columns()->Items(i);
        return nullptr;
    }
    // Opens the editor on the field's column of the current record.
    TDBGridInplaceEdit* Edit(const std::string& field)
    {
        // Any open editor is hidden first, so ShowEditor sets the editor up for the newly selected
        // column. Style, button and read-only checks then see that column and not the one edited
        // before.
        G->SetFocus();
        G->HideEditor();
        G->SetSelectedIndex(Col(field)->Index());
        G->ShowEditor();
        GuiTest::ProcessEvents();
        // The cast gives null if the grid's editor is another class. EXPECT is used because the
        // helper returns a value, and callers add their own ASSERT_TRUE on the result.
        auto* e = dynamic_cast<TDBGridInplaceEdit*>(G->InplaceEditor());
        EXPECT_TRUE(e && e->Visible());
        return e;
    }
    // Returns a point in client coordinates of the editor: the horizontal middle of button i, at a
    // quarter of its height, or at three quarters with lowerHalf. For example, a button at top 2
    // and 16 high gives y 6 or y 14. Up-down tests use these as the upper and lower halves.
    TPoint ButtonCenter(TDBGridInplaceEdit* e, int i, bool lowerHalf = false) const
    {
        TControl* b = e->ButtonControl(i);
        return Point(b->Left() + b->Width() / 2, b->Top() + (lowerHalf ? b->Height() * 3 / 4 : b->Height() / 4));
    }
    void Post()
    {
        // The editor is hidden before posting so that its text reaches the field; posting with the
        // editor still open would post the field's old value.
        G->HideEditor();
        Ds->Post();
    }
    // Ds and Host are owned by the fixture. G is borrowed from Host and is valid only until Host
    // is reset.
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
};

// ---- styles and buttons ------------------------------------------------------------------

TEST_F(InplaceEdit, StyleFollowsTheColumnAndItsField)
{
    // One row per case: the field, the button style set on its column, whether a pick list is
    // filled in, read-only, the expected DBEditStyle, and whether the calculator applies.
    struct TCase {
        const char* Name;
        const char* Field;
        TColumnButtonStyleEh Button;
        bool PickList, ReadOnly;
        int Style;
        bool Calculator;
    } cases[] = {
        {"a date column opens a calendar", "Enrolled", TColumnButtonStyleEh::cbsAuto, false, false, esDateCalendar, false},
        {"a read-only date column does not", "Enrolled", TColumnButtonStyleEh::cbsAuto, false, true, esSimple, false},
        {"a number column has no button by itself", "Fee", TColumnButtonStyleEh::cbsAuto, false, false, esSimple, false},
        {"a number column's drop-down is the calculator", "Fee", TColumnButtonStyleEh::cbsDropDown, false, false, esDropDownButton, true},
        {"a text column's drop-down only fires the event", "Name", TColumnButtonStyleEh::cbsDropDown, false, false, esDropDownButton, false},
        {"a pick list", "Name", TColumnButtonStyleEh::cbsAuto, true, false, esPickList, false},
        {"a read-only pick list is plain", "Name", TColumnButtonStyleEh::cbsAuto, true, true, esSimple, false},
        {"an ellipsis", "Name", TColumnButtonStyleEh::cbsEllipsis, false, false, esEllipsis, false},
        {"up and down", "Id", TColumnButtonStyleEh::cbsUpDown, false, false, esUpDown, false},
        {"none on a date column", "Enrolled", TColumnButtonStyleEh::cbsNone, false, false, esSimple, false},
    };
    // All cases share one grid. Each round clears the pick list and ends by restoring cbsAuto and
    // write access, so one case's settings never leak into the next.
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TColumnEh* c = Col(k.Field);
        c->SetButtonStyle(k.Button);
        c->PickList()->Clear();
        // A filled pick list is what turns the plain text column Name into esPickList. The
        // read-only case expects esSimple even with the list present.
        if (k.PickList) SetList(c->PickList(), {"王小明", "李华"});
        c->SetReadOnly(k.ReadOnly);
        TDBGridInplaceEdit* e = Edit(k.Field);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->DBEditStyle(), k.Style);
        EXPECT_EQ(e->CalculatorApplies(), k.Calculator);
        EXPECT_EQ(e->ReadOnly(), k.ReadOnly);
        // The default button shows for every style but the simple one, and
        // the text ends where the buttons begin.
        EXPECT_EQ(e->ButtonControl(0)->Visible(), k.Style != esSimple);
        EXPECT_EQ(e->ButtonsWidth() > 0, k.Style != esSimple);
        // The text area stops two pixels plus the button strip short of the editor's width. For
        // example, a 100-pixel editor with a 17-pixel button gives Right 81, and esSimple with
        // ButtonsWidth 0 gives 98.
        EXPECT_EQ(e->GetEditRect().Right, e->Width() - 2 - e->ButtonsWidth());
        c->SetButtonStyle(TColumnButtonStyleEh::cbsAuto);
        c->SetReadOnly(false);
    }
}

TEST_F(InplaceEdit, ButtonsStandFromTheRightEdgeLastExtraButtonFirst)
{
    // A flat grid is chosen first because that is where separators appear. The second half of the
    // test switches it off.
    G->SetFlat(true);
    TColumnEh* c = Col("Name");
    c->SetButtonStyle(TColumnButtonStyleEh::cbsEllipsis);
    // Button 0 is the column's own ellipsis, and the extra EditButtons follow in collection order:
    // plus at 1, minus at 2 and the hidden one at 3.
    TEditButtonEh* first = c->EditButtons()->Add();
    first->SetStyle(ebsPlusEh);
    TEditButtonEh* second = c->EditButtons()->Add();
    second->SetStyle(ebsMinusEh);
    second->SetWidth(20);
    TEditButtonEh* hidden = c->EditButtons()->Add();
    hidden->SetVisible(false);
    TDBGridInplaceEdit* e = Edit("Name");
    // The hidden extra button still counts, so four buttons exist. It only takes zero width and is
    // not shown.
    ASSERT_EQ(e->ButtonCount(), 4);
    TControl* b0 = e->ButtonControl(0);
    TControl* b1 = e->ButtonControl(1);
    TControl* b2 = e->ButtonControl(2);
    EXPECT_FALSE(e->ButtonControl(3)->Visible());
    EXPECT_EQ(e->ButtonControl(3)->Width(), 0);
    EXPECT_EQ(b2->Width(), 20) << "its own width";
    EXPECT_EQ(b1->Width(), b0->Width()) << "the default width";
    // Each visible button has a one-pixel separator on its left in a flat grid.
    EXPECT_EQ(b2->Left() + b2->Width(), e->ClientWidth());
    // Each left neighbour ends one pixel before the next button, leaving that pixel for the
    // separator. With a client width of 200, b2 starts at 180, so b1 ends at 179 and starts at 179
    // minus the default width.
    EXPECT_EQ(b1->Left() + b1->Width(), b2->Left() - 1);
    EXPECT_EQ(b0->Left() + b0->Width(), b1->Left() - 1);
    EXPECT_TRUE(e->ButtonSeparator(0)->Visible());
    EXPECT_EQ(e->ButtonSeparator(2)->Width(), 1);
    // The strip is measured from b0's left edge to the right edge, plus one for b0's own separator
    // pixel.
    EXPECT_EQ(e->ButtonsWidth(), e->ClientWidth() - b0->Left() + 1);
    EXPECT_EQ(dynamic_cast<TEditButtonControlEh*>(b1)->Style(), ebsPlusEh);
    // A grid that is not flat has no separators.
    G->SetFlat(false);
    // Edit hides and shows the editor again, so the buttons are laid out anew for the non-flat
    // grid.
    e = Edit("Name");
    EXPECT_FALSE(e->ButtonSeparator(1)->Visible());
    // Without separators, adjacent buttons touch with no gap.
    EXPECT_EQ(e->ButtonControl(1)->Left() + e->ButtonControl(1)->Width(), e->ButtonControl(2)->Left());
}

TEST_F(InplaceEdit, EllipsisAndExtraButtonsRaiseTheirEvents)
{
    TColumnEh* c = Col("Name");
    c->SetButtonStyle(TColumnButtonStyleEh::cbsEllipsis);
    TEditButtonEh* extra = c->EditButtons()->Add();
    // F4 with no modifiers is bound to the extra button, to check that its shortcut works from the
    // editor.
    extra->SetShortCut(ShortCut(VK_F4, {}));
    std::vector<std::string> heard;
    // The grid and column handlers both push to the same log, so the expected order (grid before
    // column) is checked as well as the calls.
    G->OnEditButtonClick = [&](TObject*) { heard.push_back("grid"); };
    c->OnEditButtonClick = [&](TObject*, bool&) { heard.push_back("column"); };
    // The extra button's handler marks the click handled. The test expects nothing else to hear
    // clicks on that button.
    extra->OnClick = [&](TObject*, bool& handled) {
        heard.push_back("extra");
        handled = true;
    };
    TDBGridInplaceEdit* e = Edit("Name");
    // Button 0 is the ellipsis, so both the grid and column handlers run.
    GuiTest::Click(e, ButtonCenter(e, 0));
    EXPECT_EQ(heard, Lines({"grid", "column"}));
    heard.clear();
    // Ctrl+Enter on an ellipsis column is expected to reach only the grid's handler, unlike a
    // click on the button.
    GuiTest::KeyPress(VK_RETURN, {ssCtrl});
    EXPECT_EQ(heard, Lines({"grid"})) << "Ctrl+Enter";
    heard.clear();
    GuiTest::Click(e, ButtonCenter(e, 1));
    EXPECT_EQ(heard, Lines({"extra"}));
    heard.clear();
    GuiTest::KeyPress(VK_F4);
    EXPECT_EQ(heard, Lines({"extra"})) << "the button's shortcut";
    // None of these events closes the editor.
    EXPECT_TRUE(e->Visible());
}

// ---- pick list ---------------------------------------------------------------------------

TEST_F(InplaceEdit, PickListOpensMovesAndClosesByKeysAndButton)
{
    TColumnEh* c = Col("Name");
    // Four items but only three shown rows, so the list opens shorter than its content.
    SetList(c->PickList(), {"李华", "王小明", "张伟", "赵丽"});
    c->SetDropDownRows(3);
    // Record 1's name is the second item, so the list opens with ItemIndex 1.
    TDBGridInplaceEdit* e = Edit("Name");   // 王小明
    ASSERT_EQ(e->DBEditStyle(), esPickList);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    ASSERT_TRUE(e->ListVisible());
    TPopupListboxEh* list = e->PickList();
    EXPECT_TRUE(list->Visible());
    EXPECT_EQ(list->ItemIndex(), 1) << "the cell's text";
    EXPECT_EQ(list->ShownRows(), 3) << "DropDownRows";
    EXPECT_GE(list->Width(), e->Width());
    // The list's top in screen coordinates must equal the editor's bottom edge converted to the
    // screen.
    TPoint below = e->ClientToScreen(Point(0, e->Height()));
    EXPECT_EQ(list->Top(), below.Y) << "under the editor";
    // The drop-down button stays pressed for as long as the list is open.
    EXPECT_TRUE(e->ButtonControl(0)->AlwaysPressed());
    // Down moves the list selection from 1 to 2 and copies that item into the editor. The data set
    // cursor stays on Id 1.
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(e->Text(), "张伟") << "the text follows the list";
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 1) << "the record stays";
    // Esc closes and gives the cell's text back.
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_FALSE(list->Visible());
    EXPECT_EQ(e->Text(), "王小明");
    EXPECT_FALSE(e->ButtonControl(0)->AlwaysPressed());
    // Alt+Down, Down, Alt+Up accepts.
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_UP, {ssAlt});
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "张伟");
    EXPECT_EQ(G->EditorText(), "张伟");
    // Post hides the editor, so Edit has to open it again before the mouse part.
    Post();
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "张伟");
    // The button opens on the press and closes on a second click.
    e = Edit("Name");
    // The list opens on the press, and the release of the same click must not close it. Only a
    // second click does.
    GuiTest::Click(e, ButtonCenter(e, 0));
    EXPECT_TRUE(e->ListVisible()) << "the click that opened it does not close it";
    GuiTest::Click(e, ButtonCenter(e, 0));
    EXPECT_FALSE(e->ListVisible());
    // Ctrl+Enter opens, Enter accepts.
    GuiTest::KeyPress(VK_RETURN, {ssCtrl});
    EXPECT_TRUE(e->ListVisible());
    // Ctrl+Home jumps to item 0 before Enter accepts it.
    GuiTest::KeyPress(VK_HOME, {ssCtrl});
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "李华");
}

TEST_F(InplaceEdit, PickListChoiceByMouseAndAutoDropDown)
{
    TColumnEh* c = Col("Name");
    SetList(c->PickList(), {"李华", "王小明", "张伟"});
    // With AutoDropDown, typing into the cell opens the list without Alt+Down.
    c->SetAutoDropDown(true);
    TDBGridInplaceEdit* e = Edit("Name");
    // The single character matches only the third item, so the list opens on index 2.
    GuiTest::TypeText("张");
    ASSERT_TRUE(e->ListVisible()) << "typing opens the list";
    TPopupListboxEh* list = e->PickList();
    EXPECT_EQ(list->ItemIndex(), 2) << "completed to 张伟";
    // A release on an item chooses it.
    int h = std::max(1, list->ItemHeight());
    GuiTest::Click(list, Point(10, h / 2 + list->FrameWidth()));
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "李华");
    // The editor leaving the cell closes an open list without choosing.
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    ASSERT_TRUE(e->ListVisible());
    // Hiding the editor closes both the list state and the popup window.
    G->HideEditor();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_FALSE(list->Visible());
}

TEST_F(InplaceEdit, ResizedListKeepsItsSizeForTheNextTime)
{
    TColumnEh* c = Col("Name");
    // Nine items with no DropDownRows set: the list is expected to show 7 rows, fewer than it has.
    SetList(c->PickList(), {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    c->SetDropDownSizing(true);
    TDBGridInplaceEdit* e = Edit("Name");
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupListboxEh* list = e->PickList();
    ASSERT_EQ(list->ShownRows(), 7);
    int itemHeight = list->ItemHeight();
    // Simulates a user resize allowed by DropDownSizing: the height is the non-client part plus
    // exactly four rows, and the width is 300.
    list->SetBounds(list->Left(), list->Top(), 300, list->NonClientHeight() + 4 * itemHeight);
    // Closing writes the new size back to the column as DropDownRows 4 and DropDownWidth 300.
    // Reopening then uses those values.
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_EQ(c->DropDownRows(), 4);
    EXPECT_EQ(c->DropDownWidth(), 300);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    EXPECT_EQ(list->ShownRows(), 4);
    EXPECT_EQ(list->Width(), 300);
}

// ---- key lists ---------------------------------------------------------------------------

class KeyListEdit : public InplaceEdit {
protected:
    // The key list pairs with the pick list by index: key 1 with Abc, 2 with Abd, 3 with Xyz. The
    // fourth item has no key, because the key list holds only three entries.
    void SetUp() override
    {
        InplaceEdit::SetUp();
        C = Col("Id");
        SetList(C->KeyList(), {"1", "2", "3"});
        SetList(C->PickList(), {"Abc", "Abd", "Xyz", "no key"});
    }
    TColumnEh* C = nullptr;
};

TEST_F(KeyListEdit, TypingCompletesFromThePickList)
{
    TDBGridInplaceEdit* e = Edit("Id");
    ASSERT_EQ(e->DBEditStyle(), esPickList);
    // The field holds key 1, so the editor shows the pick item beside it.
    EXPECT_EQ(e->Text(), "Abc") << "key 1";
    // Each case starts from Abc fully selected. It gives the typed text, the expected editor text
    // and the part left selected as completion. For example, typing a gives Abc with bc selected,
    // so the match ignores case.
    struct TCase {
        const char* Name;
        const char* Typed;
        const char* Text;
        const char* Selected;
    } cases[] = {
        {"a completes to the first item", "a", "Abc", "bc"},
        {"ab then d", "abd", "Abd", ""},
        {"x", "x", "Xyz", "yz"},
        {"nothing matches: the text stays", "q", "Abc", "Abc"},
        {"an item without a key is never chosen", "n", "Abc", "Abc"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // Resetting the text and selecting all makes each typed string replace the whole value.
        e->SetText("Abc");
        e->SelectAll();
        GuiTest::TypeText(k.Typed);
        EXPECT_EQ(e->Text(), k.Text);
        EXPECT_EQ(e->SelText(), k.Selected);
    }
    // xy completes to Xyz, index 2, whose key is 3, so posting stores 3.
    e->SelectAll();
    GuiTest::TypeText("xy");
    Post();
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 3) << "the key beside the chosen text";
}

TEST_F(KeyListEdit, DeleteBackspaceAndPasteKeepToTheList)
{
    TDBGridInplaceEdit* e = Edit("Id");
    // Part of the text: Delete and Backspace change nothing.
    e->SetSelStart(1);
    e->SetSelLength(1);
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_EQ(e->Text(), "Abc");
    // With the caret at the end and nothing selected, Backspace moves the caret from 3 to 2 and
    // removes nothing.
    e->SetSelStart(3);
    e->SetSelLength(0);
    GuiTest::KeyPress(VK_BACK);
    EXPECT_EQ(e->Text(), "Abc");
    EXPECT_EQ(e->SelStart(), 2) << "Backspace only moves the caret";
    // Pasting: an item's start completes it, anything else is refused.
    e->SelectAll();
    // A pasted prefix completes to the matching item, just as typing does.
    Clipboard()->SetAsText("xy");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "Xyz");
    e->SelectAll();
    // A pasted text that starts no item is refused, and the previous text stays.
    Clipboard()->SetAsText("nowhere");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "Xyz") << "refused";
    // All text selected: Delete clears the value.
    e->SelectAll();
    // Clearing the whole text is the one deletion allowed; the editor value becomes null, and
    // posting stores null.
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_EQ(e->Text(), "");
    EXPECT_TRUE(VarIsNull(G->EditorValue()));
    Post();
    EXPECT_TRUE(Ds->FieldByName("Id")->IsNull());
}

TEST_F(KeyListEdit, NotInListTakesOtherTexts)
{
    std::vector<std::string> asked;
    // The handler inserts the new text at index 3 of the pick list and adds key 9, which lands at
    // index 3 of the three-entry key list. This keeps both lists aligned and pushes the keyless
    // item to index 4. Setting recheck asks for the text to be looked up again.
    C->OnNotInList = [&](TObject*, const std::string& text, bool& recheck) {
        asked.push_back(text);
        // The handler adds the text with a new key.
        C->PickList()->Insert(3, text);
        C->KeyList()->Add("9");
        recheck = true;
    };
    TDBGridInplaceEdit* e = Edit("Id");
    e->SelectAll();
    // With an OnNotInList handler assigned, a text that matches nothing is kept, unlike the
    // refusal in the previous test. The editor value stays null until the handler supplies a key.
    Clipboard()->SetAsText("新学员");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "新学员") << "accepted as typed";
    EXPECT_TRUE(VarIsNull(G->EditorValue()));
    // The handler runs once, when the record is posted, and the key it added is what gets stored.
    Post();
    EXPECT_EQ(asked, Lines({"新学员"}));
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 9);
}

// ---- lookup columns ------------------------------------------------------------------------

class LookupEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The helper returns the coaches and students data sets. The first student's coach is the
        // first name, and the keys shown in these tests are 1, 2 and 3 in list order.
        TCoachLookup look = MakeCoachLookup({"王伟", "Li Na", "Liu Yang"}, {1, 3});
        Coaches = std::move(look.Coaches);
        Ds = std::move(look.Students);
        Host = std::make_unique<TGridHost>(Ds.get(), 400, 200);
        G = Host->Grid;
        G->Columns()->Add()->SetFieldName("Id");
        G->Columns()->Add()->SetFieldName("Coach");
        G->SetFocus();
        // Column 1 is the lookup field Coach. The editor is opened on it here, so each test starts
        // with E on that cell.
        G->SetSelectedIndex(1);
        G->ShowEditor();
        GuiTest::ProcessEvents();
        // E stays null if the editor is of another class. The first test asserts it before use.
        E = dynamic_cast<TDBGridInplaceEdit*>(G->InplaceEditor());
    }
    // Reads the key field behind the Coach lookup, which is the value the editor writes.
    int CoachId() const { return Ds->FieldByName("CoachId")->AsInteger(); }
    // Declared before Host, so both data sets are destroyed after the grid that refers to them.
    std::unique_ptr<TDataSet> Coaches, Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
    TDBGridInplaceEdit* E = nullptr;
};

TEST_F(LookupEdit, TypingLocatesTheLookupRecord)
{
    ASSERT_TRUE(E);
    EXPECT_EQ(E->DBEditStyle(), esLookupList);
    EXPECT_EQ(E->Text(), "王伟");
    E->SelectAll();
    // li matches Li Na first. The untyped tail " Na" stays selected, and the editor value becomes
    // its key 2.
    GuiTest::TypeText("li");
    EXPECT_EQ(E->Text(), "Li Na");
    EXPECT_EQ(E->SelText(), " Na");
    EXPECT_EQ(G->EditorValue(), Variant(2));
    // Adding u makes liu, which only Liu Yang matches.
    GuiTest::TypeText("u");
    EXPECT_EQ(E->Text(), "Liu Yang");
    // liuz matches no coach, so the z is discarded instead of being kept in the text.
    GuiTest::TypeText("z");
    EXPECT_EQ(E->Text(), "Liu Yang") << "a character nothing matches is dropped";
    G->HideEditor();
    Ds->Post();
    EXPECT_EQ(CoachId(), 3);
    EXPECT_EQ(Ds->FieldByName("Coach")->AsString(), "Liu Yang");
}

TEST_F(LookupEdit, LookupListDropsDownAndChoosesTheKey)
{
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupDataGridEh* list = E->DataList();
    ASSERT_TRUE(list && list->Visible());
    EXPECT_TRUE(E->ListVisible());
    // The list opens on key 1, the coach of the current student.
    EXPECT_EQ(list->KeyValue(), Variant(1)) << "the cell's coach";
    // Only three coaches exist, so the list shows three rows and no empty ones.
    EXPECT_EQ(list->ListRowCount(), 3) << "no more rows than coaches";
    EXPECT_GE(list->Width(), E->Width());
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(E->Text(), "Li Na") << "the text follows the list";
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(list->Visible());
    EXPECT_EQ(E->Text(), "王伟") << "Esc gives the cell's text back";
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    // Two Down presses move from key 1 to key 3, and Enter accepts that key into the editor value.
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(list->Visible());
    EXPECT_EQ(E->Text(), "Liu Yang");
    EXPECT_EQ(G->EditorValue(), Variant(3));
    G->HideEditor();
    Ds->Post();
    EXPECT_EQ(CoachId(), 3);
}

TEST_F(LookupEdit, DeleteNeedsAllTextOrNotInList)
{
    // One character of a lookup text selected: Delete is refused, because the rest would name no
    // coach.
    E->SetSelStart(0);
    E->SetSelLength(1);
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_EQ(E->Text(), "王伟") << "part of a lookup text does not go";
    E->SelectAll();
    // With the whole text selected, Delete clears the key, and posting stores null in CoachId.
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_EQ(E->Text(), "");
    EXPECT_TRUE(VarIsNull(G->EditorValue()));
    G->HideEditor();
    Ds->Post();
    EXPECT_TRUE(Ds->FieldByName("CoachId")->IsNull());
    // Pasting a name's start picks the coach; an unknown name is refused.
    G->ShowEditor();
    E->SelectAll();
    // A pasted prefix is matched without regard to case, so liu picks Liu Yang with key 3.
    Clipboard()->SetAsText("liu");
    E->PasteFromClipboard();
    EXPECT_EQ(E->Text(), "Liu Yang");
    EXPECT_EQ(G->EditorValue(), Variant(3));
    E->SelectAll();
    Clipboard()->SetAsText("nobody");
    E->PasteFromClipboard();
    // A pasted name that matches no coach is refused, and the previous choice stays.
    EXPECT_EQ(E->Text(), "Liu Yang");
}

// A lookup column's drop-down box: its settings reach the column's own
// lookup list grid (columns, their defaults, options, list source), the
// editor drops down that very grid with the column's special row and
// display fields, and a column that goes away takes its grid along.
class ColumnDropDown : public LookupEdit {
protected:
    void SetUp() override
    {
        LookupEdit::SetUp();
        // Items(1) is the Coach column added by LookupEdit's SetUp.
        Coach = G->Columns()->Items(1);
    }
    // Shows the editor on the selected Coach cell and returns the E captured in SetUp. The tests
    // expect the grid to reuse that same editor object.
    TDBGridInplaceEdit* OpenEditor()
    {
        G->ShowEditor();
        GuiTest::ProcessEvents();
        return E;
    }
    TColumnEh* Coach = nullptr;
};

TEST_F(ColumnDropDown, BoxSettingsAreTheLookupGridsOwn)
{
    TColumnDropDownBoxEh* box = Coach->DropDownBox();
    TPopupDataGridEh* list = Coach->LookupPopupGrid();
    ASSERT_TRUE(list);
    // A second call returns the same pointer, so the popup grid is created once per column.
    EXPECT_EQ(Coach->LookupPopupGrid(), list) << "made once";
    // The box hands out the grid's own Columns and ColumnDefValues objects. Edits made through the
    // box change the drop-down grid directly.
    EXPECT_EQ(box->Columns(), list->Columns());
    EXPECT_EQ(box->ColumnDefValues(), list->ColumnDefValues());
    EXPECT_EQ(box->Options(), TDBLookupGridEhOptions{dlgColLinesEh});
    // Lookup options map onto grid options: dlgRowLinesEh turns row lines on, and leaving out
    // dlgColLinesEh turns column lines off.
    box->SetOptions({dlgRowLinesEh, dlgColumnResizeEh});
    EXPECT_EQ(list->LookupOptions(), (TDBLookupGridEhOptions{dlgRowLinesEh, dlgColumnResizeEh}));
    EXPECT_TRUE(list->Options().Contains(dgRowLines));
    EXPECT_FALSE(list->Options().Contains(dgColLines));

    // The drop-down's events are kept by the grid itself.
    int clicks = 0;
    // The column setter installs the handler on the grid's OnTitleBtnClick. Calling the grid's
    // event reaches the column's lambda once.
    Coach->SetOnDropDownBoxTitleBtnClick([&](TObject*, int, TColumnEh*) { ++clicks; });
    ASSERT_TRUE(list->OnTitleBtnClick);
    list->OnTitleBtnClick(list, 0, nullptr);
    EXPECT_EQ(clicks, 1);
    Coach->SetOnDropDownBoxGetCellParams([](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {});
    EXPECT_TRUE(bool(list->OnGetCellParams));
}

TEST_F(ColumnDropDown, BoxWithoutAColumnHoldsNothing)
{
    // A box made on its own belongs to no column, so it has no grid. Columns and ColumnDefValues
    // are null, and options set on it are ignored.
    TColumnDropDownBoxEh loose;
    EXPECT_EQ(loose.Columns(), nullptr);
    EXPECT_EQ(loose.ColumnDefValues(), nullptr);
    EXPECT_TRUE(loose.Options().Empty());
    loose.SetOptions({dlgRowLinesEh});
    EXPECT_TRUE(loose.Options().Empty());
    // Setting columns on a loose box is accepted without error, and its defaults stay
    // AutoFitColWidths on and UseMultiTitle off.
    loose.SetColumns(Coach->DropDownBox()->Columns());
    EXPECT_TRUE(loose.AutoFitColWidths());
    EXPECT_FALSE(loose.UseMultiTitle());
}

TEST_F(ColumnDropDown, AssignCopiesCustomizedColumnsOnly)
{
    TDataSource other;
    other.SetDataSet(Coaches.get());
    TColumnDropDownBoxEh* from = Coach->DropDownBox();
    // The source box is customized: one column, fit and title flags flipped, row lines, its own
    // list source and an end-ellipsis default.
    from->Columns()->Add()->SetFieldName("CoachName");
    from->SetAutoFitColWidths(false);
    from->SetUseMultiTitle(true);
    from->SetOptions({dlgRowLinesEh});
    from->SetListSource(&other);
    from->ColumnDefValues()->SetEndEllipsis(true);

    TColumnEh* target = G->Columns()->Add();
    // The target starts with two customized columns of its own. Assign replaces them, so one
    // column is left.
    target->DropDownBox()->Columns()->Add()->SetFieldName("Old");
    target->DropDownBox()->Columns()->Add()->SetFieldName("Older");
    target->DropDownBox()->Assign(from);
    TDBGridColumnsEh* cols = target->DropDownBox()->Columns();
    ASSERT_EQ(cols->Count(), 1);
    EXPECT_EQ(cols->Items(0)->FieldName(), "CoachName");
    EXPECT_FALSE(target->DropDownBox()->AutoFitColWidths());
    EXPECT_TRUE(target->DropDownBox()->UseMultiTitle());
    EXPECT_EQ(target->DropDownBox()->Options(), TDBLookupGridEhOptions{dlgRowLinesEh});
    EXPECT_EQ(target->DropDownBox()->ListSource(), &other);
    EXPECT_TRUE(target->DropDownBox()->ColumnDefValues()->EndEllipsis());

    // Default (not customized) columns are not copied: the target's own go.
    TColumnEh* plain = G->Columns()->Add();
    target->DropDownBox()->Assign(plain->DropDownBox());
    // The default state shows that the target's earlier customized column was dropped rather than
    // kept.
    EXPECT_EQ(target->DropDownBox()->Columns()->ColumnsState(), cssDefault);

    // Whole columns carry their box along.
    TColumnEh* copy = G->Columns()->Add();
    // Column Assign copies the drop-down box too, so the copy gets the list source and the single
    // column.
    copy->Assign(Coach);
    EXPECT_EQ(copy->DropDownBox()->ListSource(), &other);
    EXPECT_EQ(copy->DropDownBox()->Columns()->Count(), 1);
}

TEST_F(ColumnDropDown, AFreedListSourceLeavesTheBox)
{
    // The data source is held by a unique_ptr so it can be destroyed in the middle of the test.
    auto other = std::make_unique<TDataSource>();
    other->SetDataSet(Coaches.get());
    Coach->DropDownBox()->SetListSource(other.get());
    EXPECT_EQ(Coach->LookupListDataSet(), Coaches.get());
    // Destroying the data source clears the box's pointer to it. The list data set falls back to
    // the lookup field's own coaches.
    other.reset();
    EXPECT_EQ(Coach->DropDownBox()->ListSource(), nullptr);
    EXPECT_EQ(Coach->LookupListDataSet(), Coaches.get()) << "back to the lookup field's own list";
}

TEST_F(ColumnDropDown, EditorDropsDownTheColumnsGridWithItsSettings)
{
    // A second list of coaches, chosen by the box, with the special row.
    TCoachLookup second = MakeCoachLookup({"赵六", "Zhou Qi", "Wu Ba", "Zheng Jiu"}, {});
    TDataSource other;
    other.SetDataSet(second.Coaches.get());
    Coach->DropDownBox()->SetListSource(&other);
    Coach->DropDownBox()->SetUseMultiTitle(true);
    // The special row shows this text as an extra row of the drop-down.
    Coach->DropDownSpecRow()->SetCellsText("(无)");
    Coach->DropDownSpecRow()->SetVisible(true);
    Coach->SetDropDownShowTitles(true);
    TDBGridInplaceEdit* e = OpenEditor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->DBEditStyle(), esLookupList);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupDataGridEh* list = e->DataList();
    // The editor's data list must be the column's own popup grid, so the box settings above are
    // the ones in effect.
    ASSERT_EQ(list, Coach->LookupPopupGrid()) << "the column's own grid, not one of the editor";
    ASSERT_TRUE(list->Visible());
    EXPECT_EQ(list->ListSource()->DataSet(), second.Coaches.get());
    EXPECT_EQ(list->ListRowCount(), 4);
    EXPECT_TRUE(list->SpecRow()->Visible());
    EXPECT_EQ(list->SpecRow()->CellText(0), "(无)");
    EXPECT_TRUE(list->UseMultiTitle());
    EXPECT_TRUE(list->ShowTitleRow());
    // Even with another list source, the shown field is still the lookup field's result field.
    EXPECT_EQ(list->ShownField()->FieldName(), "CoachName");
    EXPECT_EQ(list->KeyValue(), Variant(1));
    // Key 1 in the second list is its first name, so the selection follows the key, not the row
    // position in the first list.
    EXPECT_EQ(list->SelectedText(), "赵六") << "key 1 in the box's own list";
    // Down moves from key 1 to key 2, and Enter writes 2 with that coach's name.
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(list->Visible());
    EXPECT_EQ(G->EditorValue(), Variant(2));
    EXPECT_EQ(e->Text(), "Zhou Qi");
    EXPECT_EQ(list->ListSource(), nullptr) << "the list lets go of the data when closed";
}

TEST_F(ColumnDropDown, DisplayFieldsChooseTheShownField)
{
    // Without a value set, the display fields come from the lookup field, and the assigned-values
    // flag is clear.
    EXPECT_EQ(Coach->LookupDisplayFields(), "CoachName") << "the lookup field's result field";
    EXPECT_FALSE(Coach->AssignedValues().Contains(cvLookupDisplayFields));
    // Setting the display fields raises the cvLookupDisplayFields flag, which is why Assign copies
    // them later.
    Coach->SetLookupDisplayFields("CoachId;CoachName");
    EXPECT_TRUE(Coach->AssignedValues().Contains(cvLookupDisplayFields));
    TDBGridInplaceEdit* e = OpenEditor();
    ASSERT_TRUE(e);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupDataGridEh* list = e->DataList();
    ASSERT_TRUE(list && list->Visible());
    ASSERT_EQ(list->ListFields().size(), 2u);
    // With two display fields, the first one supplies the editor's text.
    EXPECT_EQ(list->ShownField()->FieldName(), "CoachId") << "the first display field gives the text";
    GuiTest::KeyPress(VK_ESCAPE);
    TColumnEh* copy = G->Columns()->Add();
    copy->Assign(Coach);
    EXPECT_EQ(copy->LookupDisplayFields(), "CoachId;CoachName");
}

TEST_F(ColumnDropDown, ResizedListAndMovedColumnsGoBackToTheColumn)
{
    Coach->SetDropDownSizing(true);
    Coach->SetLookupDisplayFields("CoachName;CoachId");
    // The special row's cells are given per display field, in column order.
    Coach->DropDownSpecRow()->SetCellsText("none;0");
    Coach->DropDownSpecRow()->SetVisible(true);
    TDBGridInplaceEdit* e = OpenEditor();
    ASSERT_TRUE(e);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupDataGridEh* list = e->DataList();
    ASSERT_TRUE(list && list->Visible());
    ASSERT_EQ(list->Columns()->Count(), 2);
    // Moving column 1 to position 0 swaps the two columns. On close, the special row's cells are
    // reordered the same way, from none;0 to 0;none.
    list->ColumnMoved(1, 0);
    // Widening by 40 pixels with DropDownSizing on: on close, the column keeps the list's new
    // width.
    list->SetBounds(list->Left(), list->Top(), list->Width() + 40, list->Height());
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_EQ(Coach->DropDownSpecRow()->CellsText(), "0;none") << "the special row's cells moved with the columns";
    EXPECT_EQ(Coach->DropDownWidth(), list->Width());
}

TEST_F(ColumnDropDown, AColumnFreedWhileDroppedDownTakesItsGridAlong)
{
    TDBGridInplaceEdit* e = OpenEditor();
    ASSERT_TRUE(e);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    ASSERT_TRUE(e->DataList() && e->ListVisible());
    // The column is destroyed while its grid is dropped down. Afterwards the editor must hold no
    // data list or active list, and must not report a visible list.
    delete Coach;
    GuiTest::ProcessEvents();
    EXPECT_EQ(e->DataList(), nullptr);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->ActiveList(), nullptr);
}

TEST_F(ColumnDropDown, AltDelChoosesTheSpecialRow)
{
    // Each case sets whether the special row is visible and whether the column is read-only. It
    // gives the text expected after Alt+Del and whether the key gets cleared.
    struct TCase {
        const char* name;
        bool visible, readOnly;
        const char* text;
        bool keyCleared;
    } cases[] = {
        {"hidden row", false, false, "王伟", false},
        {"read-only column", true, true, "王伟", false},
        {"shown row", true, false, "(无)", true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round drops the editor, cancels the previous round's change and goes back to the
        // first record. The text then always starts as the first coach.
        G->HideEditor();
        Ds->Cancel();
        Ds->First();
        Coach->DropDownSpecRow()->SetCellsText("(无)");
        Coach->DropDownSpecRow()->SetVisible(k.visible);
        Coach->SetReadOnly(k.readOnly);
        TDBGridInplaceEdit* e = OpenEditor();
        ASSERT_TRUE(e);
        // The caret sits inside the text with nothing selected, since Alt+Del needs no selection.
        e->SetSelStart(1);
        e->SetSelLength(0);
        GuiTest::KeyPress(VK_DELETE, {ssAlt});
        EXPECT_EQ(e->Text(), k.text);
        // Cases that keep the text stop here, because there is no cleared key to check.
        if (!k.keyCleared) continue;
        // After Alt+Del the whole special-row text is selected, and the key is null because no
        // special value was set.
        EXPECT_EQ(e->SelText(), k.text) << "all text selected";
        EXPECT_TRUE(VarIsNull(G->EditorValue()));
        G->HideEditor();
        Ds->Post();
        EXPECT_TRUE(Ds->FieldByName("CoachId")->IsNull());
    }
}

TEST_F(ColumnDropDown, AltDelInTheOpenListSelectsTheSpecialRow)
{
    Coach->DropDownSpecRow()->SetCellsText("(无)");
    // Unlike the previous test, the special row carries the value 0, so choosing it writes 0
    // rather than null.
    Coach->DropDownSpecRow()->SetValue(Variant(0));
    Coach->DropDownSpecRow()->SetVisible(true);
    TDBGridInplaceEdit* e = OpenEditor();
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupDataGridEh* list = e->DataList();
    ASSERT_TRUE(list && list->Visible());
    EXPECT_FALSE(list->SpecRowSelected());
    // In the open list, Alt+Del moves the selection to the special row and its key.
    GuiTest::KeyPress(VK_DELETE, {ssAlt});
    EXPECT_TRUE(list->SpecRowSelected());
    EXPECT_EQ(list->KeyValue(), Variant(0));
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(e->Text(), "(无)");
    G->HideEditor();
    Ds->Post();
    EXPECT_EQ(Ds->FieldByName("CoachId")->AsInteger(), 0);
}

TEST_F(InplaceEdit, CtrlFOpensTheFindDialogOnTheSelectedText)
{
    std::vector<std::string> asked;
    // FindDialogProc is a process-wide hook. The test stores the old one and puts it back at the
    // end.
    auto before = DBGridEh::FindDialogProc;
    DBGridEh::FindDialogProc = [&](TCustomDBGridEh*, const std::string& text) { asked.push_back(text); };
    // Incremental search is taken out and the find dialog enabled, so Ctrl+F is expected to go to
    // the dialog hook.
    G->SetOptionsEh(G->OptionsEh() - TDBGridEhOptions{dghIncSearch} + TDBGridEhOptions{dghDialogFind});
    TDBGridInplaceEdit* e = Edit("Name");
    ASSERT_TRUE(e);
    const std::string text = e->Text();
    ASSERT_GE(text.size(), 6u);
    // A one-character selection inside the text: the hook must receive exactly that selected text,
    // not the whole cell.
    e->SetSelStart(1);
    e->SetSelLength(1);
    GuiTest::KeyPress('F', {ssCtrl});
    EXPECT_EQ(asked, std::vector<std::string>{e->SelText()});
    EXPECT_FALSE(e->SelText().empty());
    DBGridEh::FindDialogProc = before;
}

// ---- calendar and calculator ------------------------------------------------------------------

TEST_F(InplaceEdit, CalendarDropsDownOnTheCellsDateAndWritesTheChoice)
{
    TDBGridInplaceEdit* e = Edit("Enrolled");
    ASSERT_EQ(e->DBEditStyle(), esDateCalendar);
    // The field's date is stored as the reference for the day steps below.
    TDateTime before = Ds->FieldByName("Enrolled")->AsDateTime();
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupMonthCalendarEh* cal = e->PopupMonthCalendar();
    ASSERT_TRUE(cal && cal->Visible());
    // The calendar opens on the cell's date, and the focus stays in the editor, so the arrow keys
    // reach the calendar through it.
    EXPECT_EQ(cal->Date(), before);
    EXPECT_TRUE(e->Focused()) << "the editor keeps the focus";
    // Right adds one day and Down adds seven, giving before + 8.
    GuiTest::KeyPress(VK_RIGHT);
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(cal->Date(), before + 8);
    // Enter writes the date straight into the field and puts the data set in edit mode without
    // posting it.
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(cal->Visible());
    EXPECT_EQ(Ds->State(), dsEdit);
    EXPECT_EQ(Ds->FieldByName("Enrolled")->AsDateTime(), before + 8);
    EXPECT_EQ(e->Text(), Ds->FieldByName("Enrolled")->Text());
    // Esc leaves the value; a text that is no date opens on the field's date.
    e->SetText("不是日期");
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    EXPECT_EQ(cal->Date(), before + 8);
    // A step followed by Esc closes the calendar without writing, so the field keeps before + 8.
    GuiTest::KeyPress(VK_LEFT);
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(cal->Visible());
    EXPECT_EQ(Ds->FieldByName("Enrolled")->AsDateTime(), before + 8);
    // A press outside the calendar closes it without a choice.
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    GuiTest::KeyPress(VK_RIGHT);
    // A button press at (-5, -5), outside the calendar's client area, closes it the way a click
    // elsewhere would.
    cal->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -5));
    EXPECT_FALSE(cal->Visible());
    EXPECT_EQ(Ds->FieldByName("Enrolled")->AsDateTime(), before + 8);
}

TEST(PopupCalendar, WhatAReleaseAccepts)
{
    // Maps each month-calendar hit code to whether a release there accepts. Dates, the background,
    // week numbers, the month title and the today link accept; day names, the arrow buttons, the
    // year and nowhere do not.
    struct TCase {
        int Hit;
        bool Accepts;
    } cases[] = {
        {MCHT_CALENDARDATE, true},  {MCHT_CALENDARBK, true},     {MCHT_CALENDARWEEKNUM, true},
        {MCHT_TITLEMONTH, true},    {MCHT_TODAYLINK, true},      {MCHT_CALENDARDAY, false},
        {MCHT_TITLEBTNNEXT, false}, {MCHT_TITLEBTNPREV, false},  {MCHT_TITLEYEAR, false},
        {MCHT_NOWHERE, false},
    };
    // std::hex prints the failing hit code in hexadecimal in the failure message.
    for (const TCase& k : cases) EXPECT_EQ(CalendarHitAccepts(k.Hit), k.Accepts) << std::hex << k.Hit;
}

TEST(PopupCalendar, ClickOnADayAcceptsAndTheMonthButtonDoesNot)
{
    // The GUI test layer is set up here because this calendar is created without a grid host.
    GuiTest::Init();
    TPopupMonthCalendarEh cal;
    std::vector<bool> closed;
    // CloseUp records the accept flag of each close, so both the count of closes and the flag can
    // be checked.
    cal.CloseUp = [&](bool accept) { closed.push_back(accept); };
    cal.SetDate(EncodeDate(2026, 3, 11));
    cal.SetBounds(100, 100, 260, 200);
    cal.SetVisible(true);
    // Shows the popup window without taking activation from anything else.
    ShowWindow(cal.Handle(), SW_SHOWNOACTIVATE);
    GuiTest::ProcessEvents();
    TPoint size = cal.MinimalSize();
    EXPECT_GT(size.X, 100);
    EXPECT_GT(size.Y, 100);
    // Find a day cell and the previous-month button by their hit codes
    // (the middle of the points that give them).
    auto middleOf = [&](int code, int fromY) {
        long sx = 0, sy = 0, n = 0;
        for (int y = fromY; y < cal.Height(); y += 2)
            for (int x = 0; x < cal.Width(); x += 2)
                if (cal.HitTest(Point(x, y)) == code) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        return n ? Point(int(sx / n), int(sy / n)) : Point(-1, -1);
    };
    TPoint prev = middleOf(MCHT_TITLEBTNPREV, 0);
    // The search for a day starts at half the height, so the average falls among the day cells and
    // not near the title.
    TPoint day = middleOf(MCHT_CALENDARDATE, cal.Height() / 2);
    ASSERT_EQ(cal.HitTest(day), MCHT_CALENDARDATE);
    ASSERT_EQ(cal.HitTest(prev), MCHT_TITLEBTNPREV);
    // A click on the previous-month button changes the page but must not call CloseUp.
    GuiTest::Click(&cal, prev);
    EXPECT_TRUE(closed.empty()) << "the month button keeps it open";
    GuiTest::Click(&cal, day);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(closed[0]);
    EXPECT_EQ(cal.HitTest(Point(-3, 5)), MCHT_NOWHERE);
}

TEST_F(InplaceEdit, CalculatorOpensOnTheNumberAndWritesWhatItShows)
{
    // The calculator applies to the number column only with the drop-down button style.
    Col("Fee")->SetButtonStyle(TColumnButtonStyleEh::cbsDropDown);
    TDBGridInplaceEdit* e = Edit("Fee");   // 1200
    ASSERT_TRUE(e->CalculatorApplies());
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    TPopupCalculatorEh* calc = e->PopupCalculator();
    ASSERT_TRUE(calc && calc->Visible());
    EXPECT_EQ(calc->DisplayValue(), 1200);
    // Typing goes to the calculator while it is open.
    GuiTest::TypeText("+3=");
    EXPECT_EQ(calc->DisplayValue(), 1203);
    EXPECT_EQ(e->Text(), "1200") << "the editor's text waits";
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(e->Text(), "1203");
    Post();
    EXPECT_EQ(Ds->FieldByName("Fee")->AsFloat(), 1203);
    // An error writes nothing; Esc closes.
    e = Edit("Fee");
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    // Division by zero puts the calculator in its error state. Closing it with Alt+Down then
    // writes nothing, so the text stays 1203.
    GuiTest::TypeText("/0=");
    ASSERT_EQ(calc->EntryState(), csErrorEh);
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(e->Text(), "1203");
    // A text that is no number opens at 0.
    e->SetText("十二");
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    EXPECT_EQ(calc->DisplayValue(), 0);
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(calc->Visible());
}

// ---- stepping ------------------------------------------------------------------------------------

TEST_F(InplaceEdit, UpDownHalvesStepTheValue)
{
    TColumnEh* c = Col("Fee");
    // The upper half of the up-down button adds the increment and the lower half subtracts it.
    // Each click writes straight to the field: 1200 + 50 = 1250, then two steps down give 1150.
    c->SetButtonStyle(TColumnButtonStyleEh::cbsUpDown);
    c->SetIncrement(50);
    TDBGridInplaceEdit* e = Edit("Fee");
    GuiTest::Click(e, ButtonCenter(e, 0));
    EXPECT_EQ(Ds->FieldByName("Fee")->AsFloat(), 1250);
    EXPECT_EQ(e->Text(), "1250");
    GuiTest::Click(e, ButtonCenter(e, 0, true));
    GuiTest::Click(e, ButtonCenter(e, 0, true));
    EXPECT_EQ(Ds->FieldByName("Fee")->AsFloat(), 1150);
    // A text typed first is written before the step.
    e->SelectAll();
    // The typed 10 is written first and then stepped, so the result is 10 + 50 = 60.
    GuiTest::TypeText("10");
    GuiTest::Click(e, ButtonCenter(e, 0));
    EXPECT_EQ(Ds->FieldByName("Fee")->AsFloat(), 60);
    // A pick list steps downwards through its items with the upper half.
    TColumnEh* name = Col("Name");
    name->SetButtonStyle(TColumnButtonStyleEh::cbsUpDown);
    // The record's name is item 1. A lower-half click moves to item 2, and the upper half then
    // moves back to item 1.
    SetList(name->PickList(), {"李华", "王小明", "张伟"});
    e = Edit("Name");
    GuiTest::Click(e, ButtonCenter(e, 0, true));
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "张伟");
    GuiTest::Click(e, ButtonCenter(e, 0));
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "王小明");
    // A double click steps with DblClickNextVal.
    name->SetDblClickNextVal(true);
    e = Edit("Name");
    GuiTest::DoubleClick(e, Point(5, e->Height() / 2));
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "张伟");
}

// ---- recent values and the required mark -------------------------------------------------------------

TEST_F(InplaceEdit, RecentValuesDropDownWhileTyping)
{
    TColumnEh* c = Col("Name");
    // Recent-values list turned on with three stored entries.
    c->MRUList()->SetActive(true);
    SetList(c->MRUList()->Items(), {"abc", "xy", "abd"});
    TDBGridInplaceEdit* e = Edit("Name");
    e->SelectAll();
    GuiTest::TypeText("a");
    ASSERT_TRUE(e->MRUListDroppedDown());
    // ab matches two of the three entries, abc and abd. Nothing is selected yet, so ItemIndex is
    // -1.
    GuiTest::TypeText("b");
    TPopupListboxEh* list = e->MRUListControl();
    ASSERT_TRUE(list && list->Visible());
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ItemIndex(), -1);
    // Two Down presses go from no selection to item 0 and then to item 1, abd, which Enter puts
    // into the editor.
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(e->MRUListDroppedDown());
    EXPECT_EQ(e->Text(), "abd");
    // Esc keeps the typed text; emptying the text closes the list.
    e->SelectAll();
    // x matches one entry, so the list opens. Esc then closes it and keeps the typed x.
    GuiTest::TypeText("x");
    ASSERT_TRUE(e->MRUListDroppedDown());
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(e->MRUListDroppedDown());
    EXPECT_EQ(e->Text(), "x");
    GuiTest::TypeText("y");
    ASSERT_TRUE(e->MRUListDroppedDown());
    // Two Backspaces empty xy, and an empty text closes the list.
    GuiTest::KeyPress(VK_BACK);
    GuiTest::KeyPress(VK_BACK);
    EXPECT_FALSE(e->MRUListDroppedDown());
    // A text written while the editor shows joins the list.
    GuiTest::TypeText("张三");
    // Posting with the editor shown writes its text, and the test expects that text to be added as
    // the last entry of the list.
    Ds->Post();
    EXPECT_EQ(c->MRUList()->Items()->Strings(c->MRUList()->Items()->Count() - 1), "张三");
}

TEST_F(InplaceEdit, RequiredEmptyFieldOfANewRecordIsMarked)
{
    Ds->FieldByName("Name")->SetRequired(true);
    TColumnEh* c = Col("Name");
    c->SetHighlightRequired(true);
    TDBGridInplaceEdit* e = Edit("Name");
    EXPECT_FALSE(e->RequiredStateShown()) << "not while editing a stored record";
    // Append starts a new record whose required Name is still empty. That is the case where the
    // mark is expected.
    Ds->Append();
    e = Edit("Name");
    EXPECT_TRUE(e->RequiredStateShown());
    std::string seen;
    // The event sees the editor text and can veto the mark by setting draw to false.
    c->OnCheckDrawRequiredState = [&](TObject*, const std::string& text, bool& draw) {
        seen = text;
        draw = false;
    };
    EXPECT_FALSE(e->RequiredStateShown()) << "the event decides";
    // The handler is removed again before the picture is grabbed, so the mark is drawn.
    c->OnCheckDrawRequiredState = nullptr;
    TBitmap* shot = GuiTest::Grab(e);
    ASSERT_TRUE(shot);
    TRect r = e->GetEditRect();
    int redDots = 0;
    // Scans the editor's bottom pixel row from Left + 2 to Right - 4 and counts red pixels. A
    // dotted line covers about every other pixel, so more than a third is required; for example, a
    // 100-pixel rect scans 95 pixels and needs more than 31.
    for (int x = r.Left + 2; x < r.Right - 3; ++x)
        if (shot->Canvas()->Pixels(x, e->ClientHeight() - 1) == clRed) ++redDots;
    delete shot;
    EXPECT_GT(redDots, (r.Width() - 5) / 3) << "a dotted red line under the text";
    // Cancel drops the appended record so it is not left in the data set.
    Ds->Cancel();
}

}  // namespace

namespace {

// A grid editing a pick-list cell with its list open, beside a column with
// an ellipsis and an extra button: one picture with the drop-down laid over
// the form where it shows on the screen.
TEST_F(InplaceEdit, PictureOfAnOpenDropDownAndEditButtons)
{
    TColumnEh* name = Col("Name");
    SetList(name->PickList(), {"李华", "王小明", "张伟", "赵丽", "陈晨"});
    name->Title()->SetCaption("学员姓名");
    TColumnEh* fee = Col("Fee");
    fee->SetButtonStyle(TColumnButtonStyleEh::cbsEllipsis);
    fee->EditButtons()->Add()->SetStyle(ebsPlusEh);
    // AlwaysShowEditButton makes the grid draw the Fee buttons in rows that are not being edited.
    fee->SetAlwaysShowEditButton(true);
    fee->Title()->SetCaption("学费");
    // Opening Fee first checks its two buttons (ellipsis and plus). The editor then moves to Name
    // for the picture.
    TDBGridInplaceEdit* e = Edit("Fee");
    ASSERT_EQ(e->ButtonCount(), 2);
    e = Edit("Name");
    // Opens the list and moves to item 2, so a highlighted row other than the cell's own value is
    // visible.
    GuiTest::KeyPress(VK_DOWN, {ssAlt});
    GuiTest::KeyPress(VK_DOWN);
    ASSERT_TRUE(e->ListVisible());
    GuiTest::ProcessEvents();
    // The popup is its own window and is not part of the form's grab. It is grabbed separately and
    // drawn onto the form picture at its on-screen place, converted to form coordinates.
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(Host->Form.get()));
    std::unique_ptr<TBitmap> list(GuiTest::Grab(e->PickList()));
    ASSERT_TRUE(shot && list);
    TPopupListboxEh* drop = e->PickList();
    TPoint at = Host->Form->ScreenToClient(Point(drop->Left(), drop->Top()));
    shot->Canvas()->Draw(at.X, at.Y, list.get());
    std::string out = std::string(QZ_BINARY_DIR) + "/dbgrid-inplace-dropdown.png";
    ASSERT_TRUE(GuiTest::SavePng(shot.get(), out));
    // The list lies right under the cell and shows the chosen item highlighted.
    TPoint cellBottom = Host->Form->ScreenToClient(e->ClientToScreen(Point(0, e->Height())));
    EXPECT_EQ(at.Y, cellBottom.Y);
    EXPECT_EQ(e->Text(), "张伟");
    // The fee cells show their ellipsis and plus buttons at their right,
    // the text ending before them.
    TRect cell = G->CellRect(G->DataToRawColumn(fee->Index()), G->FirstDataRow() + 2);
    // The test takes each button to be as wide as a vertical scroll bar. Two pixels inside the
    // two-button strip must be button face, and two pixels to its left must be window colour.
    int buttons = 2 * GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(G, Point(cell.Right - buttons + 2, cell.Top + 2))), ColorToRGB(clBtnFace));
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(G, Point(cell.Right - buttons - 2, cell.Top + 2))), ColorToRGB(clWindow));
}

}  // namespace

namespace {

// With the editor always shown, a data set opened again shows the editor on
// the current cell once more, with the reopened record's text.
TEST(InplaceEditAlwaysShown, TheEditorComesBackWhenTheDataSetOpensAgain)
{
    auto ds = FiveStudents();
    TGridHost host(ds.get(), 640, 260);
    TDBGridEh* g = host.Grid;
    // dgAlwaysShowEditor keeps the editor open whenever the grid has the focus. The test checks
    // that this survives closing and reopening the data set.
    g->SetOptions(g->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    g->SetSelectedIndex(1);
    g->SetFocus();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(g->EditorMode());
    ds->Close();
    GuiTest::ProcessEvents();
    ds->Open();
    GuiTest::ProcessEvents();
    // After Open the editor is back on the same column, and its text equals that column's field as
    // a string.
    EXPECT_TRUE(g->EditorMode());
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_TRUE(g->InplaceEditor()->Visible());
    EXPECT_EQ(g->InplaceEditor()->Text(), ds->FieldByName(g->Columns()->Items(g->SelectedIndex())->FieldName())->AsString());
}

}  // namespace

namespace {

// The cell editor types through its field's edit mask, and a cell left
// half filled keeps its editor with an error.
TEST_F(InplaceEdit, TheCellEditorTypesThroughTheFieldsMask)
{
    // Five digit positions with a placeholder character, so the Id value 1 shows as 1 followed by
    // four placeholders.
    Ds->FieldByName("Id")->SetEditMask("00000;0;_");
    TDBGridInplaceEdit* e = Edit("Id");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->IsMasked());
    EXPECT_EQ(e->EditText(), "1____");
    e->SelectAll();
    // The letter is rejected by the mask, leaving two of five positions filled.
    GuiTest::TypeText("12a");
    EXPECT_EQ(e->EditText(), "12___");
    // Hiding an incomplete masked value throws EDBEditError, and the editor stays open for the
    // value to be finished.
    EXPECT_THROW(G->HideEditor(), EDBEditError);
    EXPECT_TRUE(G->EditorMode()) << "the editor stays to be finished";
    // Three more digits complete 12345, after which the editor can close and the record be posted.
    GuiTest::TypeText("345");
    G->HideEditor();
    EXPECT_FALSE(G->EditorMode());
    Ds->Post();
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 12345);
    // A column without a mask edits freely again.
    e = Edit("Name");
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->IsMasked());
}

}  // namespace

namespace {

// The mouse goes down on the drop-down button, which opens the list, and is
// dragged into the list: the item under it follows, the release chooses.
TEST_F(InplaceEdit, APressOnTheButtonDraggedIntoTheListChoosesWhereItIsLetGo)
{
    TColumnEh* c = Col("Name");
    SetList(c->PickList(), {"李华", "王小明", "张伟"});
    TDBGridInplaceEdit* e = Edit("Name");
    ASSERT_TRUE(e);
    const TPoint button = ButtonCenter(e, 0);
    // The press alone, with the left button still held, opens the list.
    GuiTest::MouseDown(e, mbLeft, button, {ssLeft});
    ASSERT_TRUE(e->ListVisible()) << "the press opens the list";
    TPopupListboxEh* list = e->PickList();
    const int h = std::max(1, list->ItemHeight());
    // The middle of the third item: y is 2h + h/2, for example 40 for h 16.
    const TPoint third{10, 2 * h + h / 2};
    // Still held, the mouse moves over the third item; the button had it captured.
    const TPoint overList = e->ScreenToClient(list->ClientToScreen(third));
    GuiTest::MouseMove(e, overList, {ssLeft});
    EXPECT_EQ(list->ItemIndex(), 2) << "the list took the press over";
    EXPECT_TRUE(list->MouseCapture());
    // The release goes to the list, which took over the capture. The frame width is added as in
    // the earlier click test, and the release chooses item 2 and closes the list.
    GuiTest::MouseUp(list, mbLeft, Point(third.X, third.Y + list->FrameWidth()));
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "张伟");
}

}  // namespace
