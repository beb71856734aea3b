// The data-aware edit's button strip and recent values: the order of the
// buttons from the right edge, presses and clicks of the main and extra
// buttons, shortcuts, a button's drop-down menu, and the list of recent
// values that drops down while typing.
#include "DBCtrlsEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "Menus.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

std::vector<std::string> Lines(std::initializer_list<const char*> texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

// Each test builds its own host, so no record position or handler carries over between tests. The
// edit is created with the form as its owner and is never deleted here. Members are destroyed in
// reverse order, so the form and its edit go before Src and Ds, which the edit's data link points
// at.
struct TStripHost {
    std::unique_ptr<TDataSet> Ds = FiveStudents();
    TDataSource Src;
    std::unique_ptr<TForm> Form;
    TDBEditEh* Edit = nullptr;
    TStripHost()
    {
        // Init runs before any form is made, because every later call here needs the GUI set up.
        GuiTest::Init();
        Src.SetDataSet(Ds.get());
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 320, 120);
        Edit = new TDBEditEh(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 240, 24);
        // The edit shows and writes the Name field of the current record of the five students.
        Edit->SetDataSource(&Src);
        Edit->SetDataField("Name");
    }
    // Show gives the edit focus and runs pending events, so the buttons are laid out and keys
    // reach the edit before a test clicks or types.
    void Show()
    {
        Form->Show();
        Edit->SetFocus();
        GuiTest::ProcessEvents();
    }
    // Returns the centre of strip button i in the edit's client coordinates, for use as a click
    // target. Index 0 is the main button and 1 onwards are the extra buttons.
    TPoint Center(int i) const
    {
        TControl* b = Edit->ButtonControl(i);
        return Point(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
    }
};

// The buttons are laid out from the right edge inwards, with one pixel between neighbours. For
// example, with a client width of 236 and buttons 17 wide, the minus button spans 219..236, the
// plus button 201..218 and the main button 183..200, so ButtonsWidth is 236 - 183 + 1 = 54.
TEST(DBEditStrip, ButtonsStandFromTheRightEdgeInwards)
{
    TStripHost h;
    h.Edit->EditButton()->SetVisible(true);
    h.Edit->EditButtons()->Add()->SetStyle(ebsPlusEh);
    h.Edit->EditButtons()->Add()->SetStyle(ebsMinusEh);
    // The flat look is what shows the separators. Once it is turned off further down, separator 1
    // is hidden.
    h.Edit->SetFlat(true);
    h.Show();
    // Three controls: the main button plus the two added buttons, in the order they were added.
    ASSERT_EQ(h.Edit->ButtonCount(), 3);
    TControl* main = h.Edit->ButtonControl(0);
    TControl* first = h.Edit->ButtonControl(1);
    TControl* second = h.Edit->ButtonControl(2);
    int right = h.Edit->ClientWidth();
    EXPECT_EQ(second->Left() + second->Width(), right) << "the last extra button at the edge";
    EXPECT_EQ(first->Left() + first->Width(), second->Left() - 1) << "then its separator and the first";
    EXPECT_EQ(main->Left() + main->Width(), first->Left() - 1) << "the main button innermost";
    EXPECT_TRUE(h.Edit->ButtonSeparator(0)->Visible());
    // The strip's width runs from the main button's left edge to the client edge, with one pixel
    // added.
    EXPECT_EQ(h.Edit->ButtonsWidth(), right - main->Left() + 1);
    // The control keeps the style of the stored button it stands for, so the last one added is the
    // minus button.
    EXPECT_EQ(dynamic_cast<TEditButtonControlEh*>(second)->Style(), ebsMinusEh);
    // A hidden main button takes no room; a change of the stored buttons rebuilds the strip.
    h.Edit->EditButton()->SetVisible(false);
    EXPECT_EQ(h.Edit->ButtonControl(0)->Width(), 0);
    EXPECT_FALSE(h.Edit->ButtonSeparator(0)->Visible());
    // Hiding the stored minus button rebuilds the strip, so control 1 is now the plus button and
    // stands at the edge.
    h.Edit->EditButtons()->Items(1)->SetVisible(false);
    EXPECT_EQ(h.Edit->ButtonControl(1)->Left() + h.Edit->ButtonControl(1)->Width(), right);
    h.Edit->SetFlat(false);
    EXPECT_FALSE(h.Edit->ButtonSeparator(1)->Visible());
    // With the main button 0 wide and no separator drawn, only the plus button is left to count.
    EXPECT_EQ(h.Edit->ButtonsWidth(), h.Edit->ButtonControl(1)->Width());
}

TEST(DBEditStrip, PressesAndClicksGoToTheirButtons)
{
    TStripHost h;
    h.Edit->EditButton()->SetVisible(true);
    TEditButtonEh* extra = h.Edit->EditButtons()->Add();
    // F3 with no shift keys triggers the extra button just as a click does.
    extra->SetShortCut(ShortCut(VK_F3, {}));
    // The handlers record their names in call order, so the test checks both that a handler is
    // reached and that the press comes before the click.
    std::vector<std::string> heard;
    h.Edit->OnButtonDown = [&](TObject*, bool, bool&, bool&) { heard.push_back("main down"); };
    h.Edit->OnButtonClick = [&](TObject*, bool&) { heard.push_back("main click"); };
    extra->OnDown = [&](TObject*, bool, bool&, bool&) { heard.push_back("extra down"); };
    extra->OnClick = [&](TObject*, bool&) { heard.push_back("extra click"); };
    h.Show();
    // The main button holds the edit's drop-down open from its press until the next click.
    GuiTest::Click(h.Edit, h.Center(0));
    EXPECT_EQ(heard, Lines({"main down", "main click"}));
    EXPECT_TRUE(h.Edit->DropDownOpen()) << "the click that opened it does not close it";
    EXPECT_TRUE(h.Edit->ButtonControl(0)->AlwaysPressed());
    GuiTest::Click(h.Edit, h.Center(0));
    EXPECT_FALSE(h.Edit->DropDownOpen());
    EXPECT_FALSE(h.Edit->ButtonControl(0)->AlwaysPressed());
    heard.clear();
    // The click and the shortcut each produce a press and then a click, which makes four entries.
    GuiTest::Click(h.Edit, h.Center(1));
    GuiTest::KeyPress(VK_F3);
    EXPECT_EQ(heard, Lines({"extra down", "extra click", "extra down", "extra click"}));
    // A handled click keeps the drop-down open.
    h.Edit->OnButtonClick = [&](TObject*, bool& handled) { handled = true; };
    // The drop-down is opened first, so the click has something to close if it were not handled.
    h.Edit->OpenDropDown();
    GuiTest::Click(h.Edit, h.Center(0));
    EXPECT_TRUE(h.Edit->DropDownOpen());
    // Without a data link to act on the buttons are disabled.
    h.Src.SetDataSet(nullptr);
    EXPECT_FALSE(h.Edit->ButtonControl(1)->Enabled());
}

TEST(DBEditStrip, ButtonMenuShowsBelowTheButtonAndItsClosingPressDoesNotReopen)
{
    TStripHost h;
    TPopupMenu menu(h.Form.get());
    // The item is created with the menu as its owner and added to its items, so the menu has one
    // entry to show.
    auto* item = new TMenuItem(&menu);
    item->SetCaption("清空");
    menu.Items()->Add(item);
    TEditButtonEh* extra = h.Edit->EditButtons()->Add();
    extra->SetDropdownMenu(&menu);
    h.Show();
    int shown = 0;
    // The callback runs while the menu is up. MouseDown returns only after the menu has closed,
    // and the callback does the counting and the closing.
    GuiTest::Later([&] {
        shown = int(GuiTest::ShownPopupMenu().size());
        GuiTest::ClosePopupMenu();
    });
    GuiTest::MouseDown(h.Edit, mbLeft, h.Center(1));
    EXPECT_EQ(shown, 1);
    // After the menu closes, the button is not left drawn down.
    EXPECT_FALSE(h.Edit->ButtonControl(1)->Down()) << "the button is let up";
    // The press that closed the menu finds the menu's note still waiting
    // (posted when the menu came down) and opens nothing; the next one does.
    shown = 0;
    auto closeIt = [&] {
        shown += int(GuiTest::ShownPopupMenu().size());
        GuiTest::ClosePopupMenu();
    };
    GuiTest::Later(closeIt);
    // The note is posted before the press, so the press finds it still queued, just as if the menu
    // had just come down.
    PostMessage(h.Edit->Handle(), WM_MENUCLOSEDEH, 1, 0);
    bool autoRepeat = false;
    // OnDown is called directly rather than through the mouse, so no mouse message can consume the
    // posted note first.
    h.Edit->ButtonControl(1)->OnDown(h.Edit->ButtonControl(1), true, autoRepeat);
    EXPECT_EQ(shown, 0);
    // The note has been used up, so this press shows the menu, and closeIt counts it and closes
    // it.
    h.Edit->ButtonControl(1)->OnDown(h.Edit->ButtonControl(1), true, autoRepeat);
    EXPECT_EQ(shown, 1);
    // Runs whatever is still queued, so nothing from this test is left for the next one.
    GuiTest::ProcessEvents();
}

TEST(DBEditStrip, RecentValuesDropDownWhileTyping)
{
    TStripHost h;
    TMRUListEh* mru = h.Edit->MRUList();
    // The list is switched on and given three values. Two of them start with "ab" and one does
    // not.
    mru->SetActive(true);
    for (const char* s : {"abc", "abd", "xy"}) mru->Items()->Add(s);
    h.Show();
    // Selecting all first means the typed text replaces the record's name instead of adding to it.
    h.Edit->SelectAll();
    GuiTest::TypeText("ab");
    ASSERT_TRUE(h.Edit->MRUListDroppedDown());
    TMRUListboxEh* list = h.Edit->MRUListControl();
    // Only "abc" and "abd" start with "ab", so "xy" is left out.
    EXPECT_EQ(list->Count(), 2);
    EXPECT_TRUE(list->Visible());
    // The list's top edge sits on the edit's bottom edge, in screen coordinates.
    EXPECT_EQ(list->Top(), h.Edit->ClientToScreen(Point(0, h.Edit->Height())).Y) << "under the edit";
    // Down selects the first match and Return takes it into the edit, closing the list.
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(h.Edit->MRUListDroppedDown());
    EXPECT_EQ(h.Edit->Text(), "abc");
    // Escape keeps what was typed; emptying the text closes the list.
    h.Edit->SelectAll();
    GuiTest::TypeText("x");
    ASSERT_TRUE(h.Edit->MRUListDroppedDown());
    // Escape closes the list and leaves the text as typed.
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(h.Edit->MRUListDroppedDown());
    EXPECT_EQ(h.Edit->Text(), "x");
    GuiTest::TypeText("y");
    ASSERT_TRUE(h.Edit->MRUListDroppedDown());
    // After one backspace "x" still matches "xy" and the list stays open. Only the second
    // backspace, which empties the text, closes it.
    GuiTest::KeyPress(VK_BACK);
    GuiTest::KeyPress(VK_BACK);
    EXPECT_FALSE(h.Edit->MRUListDroppedDown());
    // A click on an item chooses it.
    GuiTest::TypeText("a");
    ASSERT_TRUE(h.Edit->MRUListDroppedDown());
    // The point lies in the middle of the second row (1.5 item heights down), which holds "abd".
    GuiTest::Click(list, Point(5, list->ItemHeight() + list->ItemHeight() / 2));
    EXPECT_FALSE(h.Edit->MRUListDroppedDown());
    EXPECT_EQ(h.Edit->Text(), "abd");
}

TEST(DBEditStrip, ComboBoxButtonOpensItsList)
{
    TStripHost h;
    // The combo box belongs to the form but is not bound to any data. Its two items come from a
    // newline-separated text.
    auto* box = new TDBComboBoxEh(h.Form.get());
    box->SetParent(h.Form.get());
    box->SetBounds(10, 50, 200, 24);
    box->Items()->SetText("男\n女");
    h.Show();
    box->SetFocus();
    ASSERT_GE(box->ButtonCount(), 1);
    TControl* b = box->ButtonControl(0);
    EXPECT_TRUE(b->Visible()) << "a combo box shows its drop-down button";
    EXPECT_EQ(box->EditButton()->ShortCut(), DefaultEditButtonShortCut);
    // Only the button's height is used for y, so the click assumes the button's top is at 0,
    // unlike Center above.
    GuiTest::Click(box, Point(b->Left() + b->Width() / 2, b->Height() / 2));
    EXPECT_TRUE(box->ListVisible());
    EXPECT_TRUE(box->ListControl()->Visible());
    // A second click on the same button closes the list.
    GuiTest::Click(box, Point(b->Left() + b->Width() / 2, b->Height() / 2));
    EXPECT_FALSE(box->ListVisible());
}

}  // namespace

namespace {

// A holder that records what it sees and may eat every message or key.
class TProbeHolder : public TComponent, public IInplaceEditHolderEh {
public:
    using TComponent::TComponent;
    // EatMessages answers every message with a result of 1. EatKeys sets every key to 0. CanModify
    // is what InplaceEditCanModify reports.
    bool EatMessages = false, EatKeys = false, CanModify = true;
    // The default press point lies far outside the edit, so no press counts as close to the
    // holder's until a test sets one.
    TPoint LastDown{-100, -100};
    uint32_t LastDownTime = 0;
    std::vector<std::string> Keys;
    bool InplaceEditCanModify(TControl*) override { return CanModify; }
    // Hands the edit the holder's last press, in screen coordinates, with its tick time. The edit
    // compares its own press against these to decide on a double click.
    void GetMouseDownInfo(TPoint& p, uint32_t& t) override
    {
        p = LastDown;
        t = LastDownTime;
    }
    // Only the result is set. The tests show that a result of 1 keeps the message from the edit.
    void InplaceEditWndProc(TControl*, TMessage& m) override
    {
        if (EatMessages) m.Result = 1;
    }
    // Records "down" and the key code. When eating, the key is set to 0 so the edit gets nothing.
    void InplaceEditKeyDown(TControl*, WORD& key, TShiftState) override
    {
        Keys.push_back("down " + std::to_string(key));
        if (EatKeys) key = 0;
    }
    void InplaceEditKeyPress(TControl*, char& key) override
    {
        Keys.push_back(std::string("press ") + key);
        if (EatKeys) key = 0;
    }
    // Key releases are recorded but never eaten.
    void InplaceEditKeyUp(TControl*, WORD& key, TShiftState) override { Keys.push_back("up " + std::to_string(key)); }
};

// A shown edit hosted by a probe holder.
struct THostedEdit : TStripHost {
    // The holder is built after the base host, and the constructor body then attaches it to the
    // edit and shows the form.
    TProbeHolder Holder{nullptr};
    THostedEdit()
    {
        Edit->SetInplaceEditHolder(&Holder);
        Show();
    }
};

TEST(DBEditHosting, AHolderSeesMessagesAndKeysFirst)
{
    TStripHost h;
    h.Show();
    TComponent plain(nullptr);
    // A component that lacks the holder interface must be refused with an exception. If no
    // exception comes, the test fails.
    try {
        h.Edit->SetInplaceEditHolder(&plain);
        ADD_FAILURE() << "a component that is no holder is refused";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "InplaceEditHolder have to support IInplaceEditHolderEh interface");
    }
    // After the refusal, the edit is still not hosted.
    EXPECT_FALSE(h.Edit->Hosted());
    TProbeHolder holder(nullptr);
    h.Edit->SetInplaceEditHolder(&holder);
    ASSERT_TRUE(h.Edit->Hosted());
    h.Edit->SetFocus();
    h.Edit->SelectAll();
    GuiTest::TypeText("a");
    EXPECT_EQ(h.Edit->Text(), "a");
    ASSERT_FALSE(holder.Keys.empty());
    // The holder's first recorded key is the press of "a", which shows it saw the key while the
    // edit still took the character.
    EXPECT_EQ(holder.Keys.front(), "press a") << holder.Keys.size();
    // Eaten keys and messages do not reach the edit.
    holder.EatKeys = true;
    GuiTest::TypeText("b");
    EXPECT_EQ(h.Edit->Text(), "a");
    holder.EatKeys = false;
    // The holder answers every message, so "c" is lost as well.
    holder.EatMessages = true;
    GuiTest::TypeText("c");
    holder.EatMessages = false;   // (reading the text is a message too)
    EXPECT_EQ(h.Edit->Text(), "a") << "a holder that answers every message leaves the edit without input";
    // A holder that refuses changes makes the edit read-only.
    holder.CanModify = false;
    h.Edit->UpdateReadOnlyState();
    EXPECT_TRUE(static_cast<TCustomEdit*>(h.Edit)->ReadOnly());
    holder.CanModify = true;
    // Passing null detaches the holder.
    h.Edit->SetInplaceEditHolder(nullptr);
    EXPECT_FALSE(h.Edit->Hosted());
}

TEST(DBEditHosting, TheHolderShowsHidesAndPlacesTheEdit)
{
    THostedEdit h;
    // ShowHosted makes the edit visible and places it at the rectangle given.
    h.Edit->ShowHosted(Rect(20, 30, 120, 52), true);
    EXPECT_TRUE(h.Edit->Visible());
    EXPECT_EQ(h.Edit->BoundsRect(), Rect(20, 30, 120, 52));
    h.Edit->SetHostedBounds(Rect(5, 6, 85, 28));
    EXPECT_EQ(h.Edit->BoundsRect(), Rect(5, 6, 85, 28));
    h.Edit->ShowHosted(Rect(0, 0, 0, 0), false);
    EXPECT_FALSE(h.Edit->Visible()) << "an empty rectangle hides it";
    // The edit is shown again so that HideHosted has something to hide.
    h.Edit->ShowHosted(Rect(5, 6, 85, 28), false);
    h.Edit->HideHosted();
    EXPECT_FALSE(h.Edit->Visible());
}

TEST(DBEditHosting, APressCloseToTheHoldersPressIsADoubleClick)
{
    THostedEdit h;
    TProbeHolder& holder = h.Holder;
    int doubles = 0;
    h.Edit->OnDblClick = [&](TObject*) { ++doubles; };
    TPoint at = Point(10, 8);
    // The clock stands still: the second press comes within the
    // double-click time however slowly a loaded machine runs the test.
    GuiTest::TManualTime clock;
    // The holder's press is at the same screen point as the edit's press, and with the frozen
    // clock at the same tick.
    holder.LastDown = h.Edit->ClientToScreen(at);
    holder.LastDownTime = GetTickCount();
    // Perform delivers the message straight to the edit. MAKELPARAM packs the client x and y.
    h.Edit->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(at.X, at.Y));
    h.Edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    EXPECT_EQ(doubles, 1);
    // The time still matches, so only the distance decides that this press is a single click.
    holder.LastDown = Point(-500, -500);
    h.Edit->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(at.X, at.Y));
    h.Edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    EXPECT_EQ(doubles, 1) << "far from the holder's press: a single click";
}

}  // namespace
