// The single-line edit: keystroke scripts (text, the two ends of the
// selection, change notices), the edit messages an owner sends, the
// clipboard, limits counted in characters, the caret's pixel position.
#include "StdCtrls.h"
#include "Clipbrd.h"
#include "Menus.h"
#include "GuiTesting.h"

#include <gtest/gtest.h>

namespace {

// Fixture for every edit test: a 300×200 form holding one focused edit, with a counter of the
// edit's change notices, so that keystrokes sent through GuiTest reach the edit.
struct EditTest : ::testing::Test {
    std::unique_ptr<TForm> Form;
    // The edit under test; it is created in SetUp with the form as its owner and parent.
    TEdit* E = nullptr;
    // Counts OnChange calls. Tests reset it to 0 before the part they measure, because SetText
    // also notifies once.
    int Changes = 0;
    void SetUp() override
    {
        GuiTest::Init();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        E = new TEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 150, 21);
        // Each change notice bumps the counter; the lambda reads the fixture through this.
        E->OnChange = [this](TObject*) { ++Changes; };
        Form->Show();
        GuiTest::ProcessEvents();
        // Focus is set after the form is shown and events are processed, so that key and text
        // events go to this edit and not to the form.
        E->SetFocus();
        GuiTest::ProcessEvents();
    }

    // Plays a script: plain characters are typed; {Key} or {S+Key}, {C+Key},
    // {CS+Key} press a key with Shift, Ctrl or both.
    void Play(const std::string& script)
    {
        // Walks the script once. Plain text is sent a character at a time; a braced token is
        // turned into one key press with its modifiers.
        size_t i = 0;
        while (i < script.size()) {
            if (script[i] != '{') {
                size_t j = i + 1;
                while (j < script.size() && (uint8_t(script[j]) & 0xC0) == 0x80) ++j;
                GuiTest::TypeText(script.substr(i, j - i));
                i = j;
                continue;
            }
            // Everything between the brace and the next closing brace is the key name, with an
            // optional modifier prefix before '+'.
            size_t close = script.find('}', i);
            std::string k = script.substr(i + 1, close - i - 1);
            i = close + 1;
            TShiftState shift;
            // The modifier letters are looked up anywhere in the prefix, so "CS" and "SC" both
            // mean Ctrl+Shift.
            if (auto plus = k.find('+'); plus != std::string::npos) {
                std::string mods = k.substr(0, plus);
                if (mods.find('S') != std::string::npos) shift.Include(ssShift);
                if (mods.find('C') != std::string::npos) shift.Include(ssCtrl);
                k = k.substr(plus + 1);
            }
            static const std::map<std::string, int> keys = {
                {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Home", VK_HOME}, {"End", VK_END},
                {"Del", VK_DELETE}, {"BS", VK_BACK}, {"Ins", VK_INSERT}, {"Up", VK_UP},
                {"Down", VK_DOWN}, {"Enter", VK_RETURN}, {"Tab", VK_TAB}, {"PgDn", VK_NEXT},
                {"PgUp", VK_PRIOR}};
            // A name that is not in the table falls back to its first character as the key code.
            // This is how {C+A}, {C+X} and {C+V} become Ctrl with a letter.
            int vk = keys.count(k) ? keys.at(k) : int(k[0]);
            GuiTest::KeyPress(vk, shift);
        }
    }
};

// One keystroke case: the starting text, the script, and the expected text, selection ends and
// notice count afterwards.
struct TScriptCase {
    const char* Name;
    const char* Start;     // the text before the script (set by code, no notice counted)
    const char* Script;
    const char* Text;
    // Expected selection ends as character indexes. Anchor is the fixed end and Caret the moving
    // one, so Anchor > Caret means the selection was made leftward.
    int Anchor, Caret;
    // Expected OnChange calls caused by the script alone.
    int Changes;
};

class EditScripts : public EditTest, public ::testing::WithParamInterface<TScriptCase> {};

TEST_P(EditScripts, TextSelectionAndNotices)
{
    // Worked case "typing replaces the selection": "abcd" with the caret at 4; two Shift+Left give
    // anchor 4, caret 2; Z replaces "cd", giving "abZ" with both ends at 3 and one notice.
    const TScriptCase& c = GetParam();
    E->SetText(c.Start);
    // The caret is put at the end of the starting text, so every script begins from there.
    E->Perform(EM_SETSEL, E->GetTextLen(), E->GetTextLen());
    // Clears the notice that SetText just raised, so that only the script's changes are compared.
    Changes = 0;
    Play(c.Script);
    EXPECT_EQ(E->Text(), c.Text) << c.Name;
    EXPECT_EQ(E->SelAnchor(), c.Anchor) << c.Name;
    EXPECT_EQ(E->CaretIndex(), c.Caret) << c.Name;
    EXPECT_EQ(Changes, c.Changes) << c.Name;
}

// Each case becomes its own named test, so a failure names the behaviour it broke.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditScripts,
    ::testing::Values(
        TScriptCase{"typing notifies each character", "", "abc", "abc", 3, 3, 3},
        TScriptCase{"left then type inserts", "abc", "{Left}{Left}X", "aXbc", 2, 2, 1},
        TScriptCase{"shift left selects, caret at the start end", "abcd", "{S+Left}{S+Left}", "abcd", 4, 2, 0},
        TScriptCase{"typing replaces the selection", "abcd", "{S+Left}{S+Left}Z", "abZ", 3, 3, 1},
        TScriptCase{"left collapses a selection to its start", "abcd", "{S+Left}{S+Left}{Left}", "abcd", 2, 2, 0},
        TScriptCase{"right collapses to its end", "abcd", "{Home}{S+Right}{S+Right}{Right}", "abcd", 2, 2, 0},
        TScriptCase{"shift home from the end", "abc", "{S+Home}", "abc", 3, 0, 0},
        TScriptCase{"home then shift end", "abc", "{Home}{S+End}", "abc", 0, 3, 0},
        TScriptCase{"backspace", "abc", "{BS}{BS}", "a", 1, 1, 2},
        TScriptCase{"delete at home", "abc", "{Home}{Del}", "bc", 0, 0, 1},
        TScriptCase{"delete at the end does nothing", "abc", "{Del}", "abc", 3, 3, 0},
        TScriptCase{"backspace deletes a selection", "abcd", "{S+Left}{S+Left}{BS}", "ab", 2, 2, 1},
        TScriptCase{"ctrl left moves by words", "one two three", "{C+Left}{C+Left}", "one two three", 4, 4, 0},
        TScriptCase{"ctrl right moves past the blank", "one two", "{Home}{C+Right}", "one two", 4, 4, 0},
        TScriptCase{"ctrl shift left selects a word", "one two", "{CS+Left}", "one two", 7, 4, 0},
        TScriptCase{"Chinese counts one per character", "学员", "{Left}证", "学证员", 2, 2, 1},
        TScriptCase{"Chinese with shift left", "驾校管理", "{S+Left}{S+Left}{BS}", "驾校", 2, 2, 1},
        TScriptCase{"enter adds nothing to one line", "ab", "{Enter}", "ab", 2, 2, 0},
        TScriptCase{"up and down move as left and right", "ab", "{Up}{Up}{Down}", "ab", 1, 1, 0},
        TScriptCase{"ctrl A selects the whole text", "abc", "{Home}{C+A}", "abc", 0, 3, 0},
        TScriptCase{"typing after ctrl A replaces the text", "abc", "{C+A}X", "X", 1, 1, 1}),
    [](const ::testing::TestParamInfo<TScriptCase>& i) {
        std::string n;
        // gtest accepts only letters, digits and underscores in test names, so every other byte
        // becomes '_'; "shift home from the end" becomes "shift_home_from_the_end".
        for (const char* p = i.param.Name; *p; ++p) n += std::isalnum(uint8_t(*p)) ? *p : '_';
        return n;
    });

TEST_F(EditTest, TextSetByCodeNotifiesOnceAndIsNotAModification)
{
    // Code that sets the text raises one notice but does not set Modified, and it leaves the caret
    // at 0.
    E->SetText("学员");
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(E->Modified());
    EXPECT_EQ(E->SelStart(), 0);
    std::string t = "考试";
    E->Perform(WM_SETTEXT, 0, LPARAM(&t));
    EXPECT_EQ(Changes, 2);
    // The caret is still at 0, so "x" goes in front: "x考试", three characters.
    Play("x");
    EXPECT_TRUE(E->Modified());
    EXPECT_EQ(E->Perform(WM_GETTEXTLENGTH), 3);
    std::string out;
    // The limit of 2 is counted in characters and not bytes, so the three-byte "考" fits in whole,
    // and the return value is the character count.
    EXPECT_EQ(E->Perform(WM_GETTEXT, 2, LPARAM(&out)), 2);
    EXPECT_EQ(out, "x考");
}

TEST_F(EditTest, MaxLengthCountsCharactersAndCutsWhatDoesNotFit)
{
    E->SetMaxLength(3);
    // With a limit of 3 the fourth typed character is dropped, and it raises no notice.
    Play("学员证件");
    EXPECT_EQ(E->Text(), "学员证");
    EXPECT_EQ(Changes, 3);
    // Pasting three over a selection of two keeps three characters; the caret follows what fit.
    E->SetText("abc");
    E->Perform(EM_SETSEL, 1, 3);
    Clipboard()->SetAsText("XYZ");
    E->PasteFromClipboard();
    // Selection 1..3 removes "bc" and leaves 1 character, so 2 fit under the limit: "XY" goes in
    // and "Z" is cut.
    EXPECT_EQ(E->Text(), "aXY");
    EXPECT_EQ(E->SelStart(), 3);
    // Text set by code is not limited.
    E->SetText("abcdef");
    EXPECT_EQ(E->Text(), "abcdef");
    // No room: the paste is refused whole.
    E->Perform(EM_SETSEL, 6, 6);
    int before = Changes;
    E->PasteFromClipboard();
    EXPECT_EQ(E->Text(), "abcdef");
    EXPECT_EQ(Changes, before);
}

TEST_F(EditTest, InputMethodTextArrivesWhole)
{
    // The second argument sends the text as one input-method commit and not as separate
    // keystrokes.
    GuiTest::TypeText("驾驶员", true);
    EXPECT_EQ(E->Text(), "驾驶员");
    EXPECT_EQ(E->CaretIndex(), 3);
    // A character outside the basic plane arrives as two halves and counts once.
    GuiTest::TypeText("𠀀", true);
    // A length of 4 confirms that the surrogate pair counts as one character, not two.
    EXPECT_EQ(E->GetTextLen(), 4);
    EXPECT_EQ(E->Text(), "驾驶员𠀀");
}

TEST_F(EditTest, PasswordShowsStarsAndRefusesCopyAndCut)
{
    // With a password character set, copy, cut and Ctrl+X below all leave the clipboard and the
    // text untouched.
    E->SetPasswordChar('*');
    Play("secret");
    Clipboard()->SetAsText("before");
    E->SelectAll();
    E->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "before");
    E->CutToClipboard();
    EXPECT_EQ(E->Text(), "secret");
    Play("{C+X}");
    EXPECT_EQ(E->Text(), "secret");
    EXPECT_EQ(E->Perform(EM_GETPASSWORDCHAR), '*');
    // Every character shows as one star: positions follow the stars' widths.
    int x1 = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 1)));
    int x2 = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 2)));
    int x3 = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 3)));
    // Equal steps show the glyphs drawn are identical stars and not the real letters.
    EXPECT_EQ(x2 - x1, x3 - x2);
}

TEST_F(EditTest, ClipboardCopyCutPasteClearThroughMessagesAndKeys)
{
    E->SetText("hello world");
    E->Perform(EM_SETSEL, 0, 5);
    Play("{C+C}");
    EXPECT_EQ(Clipboard()->AsText(), "hello");
    Play("{End}{C+V}");
    EXPECT_EQ(E->Text(), "hello worldhello");
    E->Perform(EM_SETSEL, 5, 11);
    // Shift+Del acts as cut, so " world" goes to the clipboard.
    Play("{S+Del}");
    EXPECT_EQ(Clipboard()->AsText(), " world");
    EXPECT_EQ(E->Text(), "hellohello");
    // Shift+Ins acts as paste, at the start of the text.
    Play("{Home}{S+Ins}");
    EXPECT_EQ(E->Text(), " worldhellohello");
    E->Perform(EM_SETSEL, 0, 6);
    E->Perform(WM_CLEAR);
    EXPECT_EQ(E->Text(), "hellohello");
    // A pasted text of several lines keeps its first line only.
    Clipboard()->SetAsText("one\r\ntwo");
    E->SelectAll();
    E->PasteFromClipboard();
    // The text after the first line break is dropped, so "one" replaces the whole selection.
    EXPECT_EQ(E->Text(), "one");
}

TEST_F(EditTest, OwnerSeesTheControlsOwnClipboardRequests)
{
    // An owner replacing the window procedure sees Ctrl+X, Shift+Del and the menu as WM_CUT.
    std::vector<UINT> seen;
    // The replacement handles the four clipboard messages itself and never forwards them. The
    // edit's own handling never runs, so the text stays "abc".
    E->WindowProc = [this, &seen](TMessage& m) {
        if (m.Msg == WM_CUT || m.Msg == WM_PASTE || m.Msg == WM_CLEAR || m.Msg == WM_COPY) {
            seen.push_back(m.Msg);
            return;   // taken by the owner
        }
        E->WndProc(m);
    };
    E->SetText("abc");
    E->SelectAll();
    Play("{C+X}{S+Del}{C+V}{S+Ins}{C+Ins}");
    EXPECT_EQ(E->Text(), "abc");
    // The expected order follows the script: Ctrl+X and Shift+Del cut, Ctrl+V and Shift+Ins paste,
    // Ctrl+Ins copies.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CUT, WM_CUT, WM_PASTE, WM_PASTE, WM_COPY}));
    // Clears the handler while seen, which the lambda holds by reference, is still alive.
    E->WindowProc = nullptr;
}

TEST_F(EditTest, ReadOnlyAllowsSelectionAndCopyOnly)
{
    E->SetText("fixed");
    E->SetReadOnly(true);
    Changes = 0;
    // Typing, Backspace and Delete are ignored; End and Shift+Home still move, so the whole five
    // characters end up selected.
    Play("{End}x{BS}{Del}{S+Home}");
    EXPECT_EQ(E->Text(), "fixed");
    EXPECT_EQ(E->SelLength(), 5);
    Play("{C+C}");
    EXPECT_EQ(Clipboard()->AsText(), "fixed");
    // Cut, paste and clear each change nothing on a read-only edit, and no notice is counted.
    Play("{C+X}");
    E->PasteFromClipboard();
    E->ClearSelection();
    EXPECT_EQ(E->Text(), "fixed");
    EXPECT_EQ(Changes, 0);
}

TEST_F(EditTest, CharCaseConvertsTypedAndExistingText)
{
    E->SetText("Ab");
    // Changing the case converts the text already there; "学" has no case and stays as it is.
    E->SetCharCase(ecUpperCase);
    EXPECT_EQ(E->Text(), "AB");
    Play("{End}cd学");
    EXPECT_EQ(E->Text(), "ABCD学");
    E->SetCharCase(ecLowerCase);
    EXPECT_EQ(E->Text(), "abcd学");
    // Going back to normal leaves the converted text lowercase; only new input keeps its typed
    // case.
    E->SetCharCase(ecNormal);
    Play("X");
    EXPECT_EQ(E->Text(), "abcd学X");
}

TEST_F(EditTest, SelectionMessagesKeepAnchorAndCaretEnds)
{
    E->SetText("0123456789");
    // A start greater than the end is kept as given: SelStart and SelLength are derived from the
    // smaller index, while anchor and caret stay apart.
    E->Perform(EM_SETSEL, 7, 2);   // anchor 7, caret 2
    EXPECT_EQ(E->SelStart(), 2);
    EXPECT_EQ(E->SelLength(), 5);
    EXPECT_EQ(E->SelAnchor(), 7);
    EXPECT_EQ(E->CaretIndex(), 2);
    DWORD s = 0, e = 0;
    // EM_GETSEL always reports the lower index first, whatever the direction.
    E->Perform(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(s, 2u);
    EXPECT_EQ(e, 7u);
    // Shift+Right moves the caret end only.
    Play("{S+Right}");
    EXPECT_EQ(E->SelStart(), 3);
    EXPECT_EQ(E->SelLength(), 4);
    // An end of -1 selects to the end of the text, here all 10 characters.
    E->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(E->SelLength(), 10);
    // A start of -1 removes the selection, leaving a length of 0.
    E->Perform(EM_SETSEL, WPARAM(-1), 0);
    EXPECT_EQ(E->SelLength(), 0);
    std::string r = "AB";
    E->Perform(EM_SETSEL, 1, 3);
    // Replaces "12" (1..3) with "AB"; the caret lands after the insertion, at 3.
    E->Perform(EM_REPLACESEL, 1, LPARAM(&r));
    EXPECT_EQ(E->Text(), "0AB3456789");
    EXPECT_EQ(E->SelStart(), 3);
    E->SetSelStart(4);
    E->SetSelLength(2);
    EXPECT_EQ(E->SelText(), "45");
    // Replaces "45", two characters, with one character.
    E->SetSelText("学");
    EXPECT_EQ(E->Text(), "0AB3学6789");
}

TEST_F(EditTest, CaretPixelPositionMatchesPosFromCharAndMargins)
{
    E->SetText("abc学员");
    // The left margin is 0 and the right margin 1; this is why the caret at index 0 is at x = 0.
    E->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 1));
    EXPECT_EQ(E->Perform(EM_GETMARGINS), LRESULT(MAKELPARAM(0, 1)));
    for (int i = 0; i < 5; ++i) {
        E->Perform(EM_SETSEL, i, i);
        TPoint caret;
        ASSERT_TRUE(GetCaretPos(&caret));
        // For each index, the caret's pixel position must agree with what EM_POSFROMCHAR reports.
        LRESULT p = E->Perform(EM_POSFROMCHAR, i);
        EXPECT_EQ(caret.X, int16_t(LOWORD(p))) << i;
        if (i == 0) EXPECT_EQ(caret.X, 0);
        // And back: the point of a character is that character.
        EXPECT_EQ(LOWORD(E->Perform(EM_CHARFROMPOS, 0, LPARAM(p))), i);
    }
    // Index 5 equals the text length, and this control reports -1 for it and not a position.
    EXPECT_EQ(E->Perform(EM_POSFROMCHAR, 5), -1);
    // A Chinese character is wider than a Latin one.
    int xa = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 1))) - int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 0)));
    int xc = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 4))) - int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 3)));
    EXPECT_GT(xc, xa);
    E->Perform(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(5, 0));
    // A left margin of 5 moves the first character to x = 5.
    EXPECT_EQ(int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 0))), 5);
}

// A grid's editor keeps room for its buttons by giving the text a rectangle
// of its own: text, caret and scrolling stay inside it, a new size undoes it.
TEST_F(EditTest, FormattingRectangleKeepsTheTextInsideIt)
{
    // The formatting rectangle starts as the client area inset by 1 on the left, top and right.
    const TRect client = E->ClientRect();
    TRect r;
    E->Perform(EM_GETRECT, 0, LPARAM(&r));
    EXPECT_EQ(r, Rect(1, 1, client.Right - 1, client.Bottom));
    const TRect area = Rect(0, 0, client.Right - 40, client.Bottom);
    // The NP form sets the rectangle without a repaint; the repaint comes from ProcessEvents
    // below.
    E->Perform(EM_SETRECTNP, 0, LPARAM(&area));
    E->Perform(EM_GETRECT, 0, LPARAM(&r));
    EXPECT_EQ(r, Rect(1, 1, area.Right - 1, client.Bottom)) << "the margins apply inside it";

    E->SetText(std::string(60, 'm'));
    // With 60 wide characters the caret at the end forces a scroll, and the scroll must stop
    // inside the rectangle.
    E->Perform(EM_SETSEL, 60, 60);
    TPoint caret;
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_LT(caret.X, area.Right);
    EXPECT_GT(caret.X, area.Right - 20) << "scrolled as far as the rectangle allows, no further";
    GuiTest::ProcessEvents();
    // Nothing of the text shows in the room kept free.
    for (int x = area.Right + 1; x < client.Right; ++x)
        for (int y = 0; y < client.Bottom; ++y)
            ASSERT_EQ(GuiTest::PixelAt(E, Point(x, y)), ColorToRGB(clWindow)) << x << "," << y;
    // A click in the kept room puts the caret at the end of what shows.
    EXPECT_EQ(LOWORD(E->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(client.Right - 2, 5))), 60);

    // No rectangle: the client area again; so does a new size.
    E->Perform(EM_SETRECT, 0, 0);
    E->Perform(EM_GETRECT, 0, LPARAM(&r));
    EXPECT_EQ(r.Right, client.Right - 1);
    E->Perform(EM_SETRECT, 0, LPARAM(&area));
    // Resizing drops the custom rectangle, so the right edge follows the new client width.
    E->SetBounds(10, 10, 200, 21);
    E->Perform(EM_GETRECT, 0, LPARAM(&r));
    EXPECT_EQ(r.Right, E->ClientRect().Right - 1);
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInView)
{
    // 80 wide characters are more than a 150-pixel edit shows, so the caret at the end forces a
    // scroll.
    std::string longText(80, 'm');
    E->SetText(longText);
    E->Perform(EM_SETSEL, 80, 80);
    TPoint caret;
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_GE(caret.X, 0);
    EXPECT_LT(caret.X, E->ClientWidth());
    EXPECT_GT(E->Perform(EM_GETFIRSTVISIBLELINE), 0);   // the first character shown
    Play("{Home}");
    ASSERT_TRUE(GetCaretPos(&caret));
    // At Home the caret sits at the default margin of 1, and the view is back at the first
    // character.
    EXPECT_EQ(caret.X, 1);
    EXPECT_EQ(E->Perform(EM_GETFIRSTVISIBLELINE), 0);
}

TEST_F(EditTest, AlignmentPlacesShortTextAndRecreatesTheWindow)
{
    E->SetText("ab");
    int left = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 0)));
    // Each alignment change recreates the window. The text and handle checks below show that the
    // content survives this.
    E->SetAlignment(taRightJustify);
    int right = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 0)));
    E->SetAlignment(taCenter);
    int centre = int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 0)));
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
    EXPECT_TRUE(E->Handle() != nullptr);
    EXPECT_EQ(E->Text(), "ab");
}

TEST_F(EditTest, ALayoutRightToLeftKeepsTheTextToTheOtherSide)
{
    E->SetText("ab");
    auto startX = [this] { return int(int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 0)))); };
    const int left = startX();
    E->SetAlignment(taRightJustify);
    const int right = startX();
    E->SetAlignment(taLeftJustify);
    struct TCase {
        TBiDiMode Mode;
        TAlignment Alignment;
        int StartX;
    } cases[] = {
        {bdRightToLeft, taLeftJustify, right},
        {bdRightToLeft, taRightJustify, left},
        {bdRightToLeftReadingOnly, taLeftJustify, left},   // reading order alone moves nothing
        {bdLeftToRight, taLeftJustify, left},
    };
    for (const TCase& c : cases) {
        // Combines mode and alignment into one traced number, so a failing case can be told apart.
        SCOPED_TRACE(int(c.Mode) * 10 + int(c.Alignment));
        E->SetAlignment(c.Alignment);
        E->SetBiDiMode(c.Mode);
        EXPECT_EQ(startX(), c.StartX);
        EXPECT_EQ(E->Text(), "ab");
    }
}

TEST_F(EditTest, AutoSelectSelectsAllWhenTabbedInto)
{
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 50, 100, 21);
    other->SetText("second");
    E->SetText("first");
    E->SetFocus();
    GuiTest::ProcessEvents();
    // Tabbing into an edit with AutoSelect on selects all of "second", 6 characters.
    GuiTest::KeyPress(VK_TAB);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(other->SelLength(), 6);
    // With AutoSelect off, the emptied selection stays empty when the edit is tabbed into again.
    other->SetAutoSelect(false);
    other->Perform(EM_SETSEL, 0, 0);
    GuiTest::KeyPress(VK_TAB, {ssShift});
    EXPECT_TRUE(E->Focused());
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(other->SelLength(), 0);
}

TEST_F(EditTest, MouseClickPlacesDragSelectsDoubleClickTakesAWord)
{
    E->SetText("one two three");
    LRESULT p4 = E->Perform(EM_POSFROMCHAR, 4);
    LRESULT p7 = E->Perform(EM_POSFROMCHAR, 7);
    int y = 5;
    // Clicking one pixel into character 4 puts the caret before it.
    GuiTest::Click(E, Point(int16_t(LOWORD(p4)) + 1, y));
    EXPECT_EQ(E->CaretIndex(), 4);
    EXPECT_EQ(E->SelLength(), 0);
    GuiTest::MouseDown(E, mbLeft, Point(int16_t(LOWORD(p4)) + 1, y));
    GuiTest::MouseMove(E, Point(int16_t(LOWORD(p7)) + 1, y), {ssLeft});
    GuiTest::MouseUp(E, mbLeft, Point(int16_t(LOWORD(p7)) + 1, y));
    EXPECT_EQ(E->SelAnchor(), 4);
    EXPECT_EQ(E->CaretIndex(), 7);
    // Shift+click extends the selection and keeps the anchor from the drag at 4.
    GuiTest::Click(E, Point(int16_t(LOWORD(p4)) + 1, y), mbLeft, {ssShift});
    EXPECT_EQ(E->SelAnchor(), 4);
    // A double click inside "two" selects exactly that word, without the blanks around it.
    GuiTest::DoubleClick(E, Point(int16_t(LOWORD(p4)) + 3, y));
    EXPECT_EQ(E->SelText(), "two");
}

TEST_F(EditTest, ChangeNoticeGoesToTheParentAsACommand)
{
    // The parent hears EN_CHANGE with the edit's window; the edit's OnChange follows.
    std::vector<WORD> codes;
    Form->WindowProc = [this, &codes](TMessage& m) {
        // Only commands from this edit are kept; the high word of wParam is the notification code.
        // Every message then goes on to the form's own handling.
        if (m.Msg == WM_COMMAND && m.LParam == LPARAM(E->Handle())) codes.push_back(HIWORD(m.WParam));
        Form->WndProc(m);
    };
    Play("a");
    Form->WindowProc = nullptr;
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_CHANGE), codes.end());
    EXPECT_EQ(Changes, 1);
}

TEST_F(EditTest, HideSelectionShowsNoHighlightWhileUnfocused)
{
    E->SetText("mmmm");
    E->SelectAll();
    GuiTest::ProcessEvents();
    TPoint inside = Point(int16_t(LOWORD(E->Perform(EM_POSFROMCHAR, 1))) + 1, 8);
    // While focused, the selected text is drawn in the highlight colour.
    EXPECT_EQ(GuiTest::PixelAt(E, Point(inside.X, 3)), ColorToRGB(clHighlight));
    Form->SetFocus();
    Form->FocusControl(nullptr);
    ::SetFocus(Form->Handle());
    GuiTest::ProcessEvents();
    EXPECT_FALSE(E->Focused());
    // Once focus has left, the selection is hidden and the window colour shows.
    EXPECT_EQ(GuiTest::PixelAt(E, Point(inside.X, 3)), ColorToRGB(clWindow));
    E->SetHideSelection(false);
    GuiTest::ProcessEvents();
    // With HideSelection off, the highlight stays even without focus.
    EXPECT_EQ(GuiTest::PixelAt(E, Point(inside.X, 3)), ColorToRGB(clHighlight));
}

TEST_F(EditTest, DefaultContextMenuSendsTheEditMessages)
{
    std::vector<std::string> captions;
    // The handler records each caption, marking disabled items with '~', and answers 0, which
    // picks the first item.
    SetEditMenuHandler([&](TWinControl*, const std::vector<TEditMenuItem>& items, TPoint) {
        for (auto& i : items) captions.push_back(i.Caption + (i.Enabled ? "" : "~"));
        return 0;   // the first item: cut
    });
    E->SetText("abc");
    E->Perform(EM_SETSEL, 0, 2);
    // The coordinates (-1,-1) ask for the menu as if from the keyboard and not from a mouse point.
    E->Perform(WM_CONTEXTMENU, WPARAM(E->Handle()), MAKELPARAM(-1, -1));
    Menus::InitMenus();
    EXPECT_EQ(E->Text(), "c");
    EXPECT_EQ(Clipboard()->AsText(), "ab");
    // Six items; the fifth caption, "-", is a separator.
    ASSERT_EQ(captions.size(), 6u);
    EXPECT_EQ(captions[0], "剪切(&T)");
    EXPECT_EQ(captions[4], "-");
}

} // namespace

namespace {

// An edit whose descendant asks for its look through the window's style, as
// an inner edit does in CreateParams.
class TStyledEdit : public TEdit {
public:
    using TEdit::TEdit;
    // Style bits added on top of TEdit's own when the window is created; they take effect only on
    // the next creation.
    DWORD Extra = 0;
protected:
    // Adds Extra to the style and removes the client edge, so the edit has no border and its
    // client width equals its full width.
    void CreateParams(TCreateParams& p) override
    {
        TEdit::CreateParams(p);
        p.Style |= Extra;
        p.ExStyle &= ~WS_EX_CLIENTEDGE;
    }
};

TEST_F(EditTest, StyleBitsOfADescendantDecide)
{
    auto* s = new TStyledEdit(Form.get());
    s->Extra = ES_RIGHT | ES_UPPERCASE;
    s->SetParent(Form.get());
    s->SetBounds(10, 60, 150, 21);
    s->SetText("ab");
    // Right-aligned: the text ends at the right margin; no border either.
    EXPECT_EQ(s->ClientWidth(), 150);
    int x0 = int16_t(LOWORD(s->Perform(EM_POSFROMCHAR, 0)));
    // Right alignment places "ab" near the right end of the 150-pixel area.
    EXPECT_GT(x0, 100);
    s->SetFocus();   // selects all: typing goes after it
    s->Perform(EM_SETSEL, 2, 2);
    GuiTest::TypeText("cd");
    EXPECT_EQ(s->Text(), "ABCD");   // text set by code takes the case too
    s->Extra = ES_READONLY;
    // Recreating the window rereads CreateParams. Now only ES_READONLY is added, so typing is
    // refused and the text is left-aligned again.
    s->RecreateWnd();
    s->SetFocus();
    s->Perform(EM_SETSEL, 4, 4);
    GuiTest::TypeText("x");
    EXPECT_EQ(s->Text(), "ABCD");   // text set by code takes the case too
    // Without a border or right alignment, the first character sits at the margin of 1.
    EXPECT_EQ(int16_t(LOWORD(s->Perform(EM_POSFROMCHAR, 0))), 1);
}

} // namespace
