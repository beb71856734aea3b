/*
 * Tests the calculator keypad and the calc edit that drops it down. A test subclass keeps the
 * display text in a plain string, so key sequences written as short scripts can be checked without
 * a window. BeepCounter swaps in a beep sink for its lifetime, so refused input is counted instead
 * of sounded. The later fixtures put the keypad and the calc edit on a form to drive them with
 * mouse and keys. Finally, the numeric editors' registry entries are checked.
 */
#include "cxCalc.h"

#include "cxMemo.h"
#include "cxTimeEdit.h"

#include "Clipbrd.h"
#include "EditOnForm.h"
#include "SysUtils.h"
#include "Windows.h"

#include <gtest/gtest.h>

namespace {

// A keypad with a display of its own, as the calc edit gives it one.
class TCalculatorWithDisplay : public TcxCustomCalculator {
public:
    // The display lives in the public Display string, starting at "0". Each override reads or
    // writes it directly, so tests compare it without painting.
    explicit TCalculatorWithDisplay(TComponent* AOwner = nullptr) : TcxCustomCalculator(AOwner) {}
    std::string GetDisplayText() override { return Display; }
    void SetDisplayText(const std::string& AText) override { Display = AText; }
    std::string Display = "0";
};

// Keys of a script: digits, '.', + - * / % =; 's' square root, 'r'
// reciprocal, 'n' negate, 'b' Back, 'c' C, 'e' CE; 'S' MS, 'P' M+, 'R' MR, 'L' MC.
TcxCalcButtonKind ScriptButton(char c)
{
    // Digits map by offset from cbNum0, which assumes the ten digit kinds are consecutive: '7'
    // gives cbNum0 + 7.
    if (c >= '0' && c <= '9') return TcxCalcButtonKind(cbNum0 + (c - '0'));
    switch (c) {
    case '.': return cbDecimal;
    case '+': return cbAdd;
    case '-': return cbSub;
    case '*': return cbMul;
    case '/': return cbDiv;
    case '%': return cbPercent;
    case '=': return cbEqual;
    case 's': return cbSqrt;
    case 'r': return cbRev;
    case 'n': return cbSign;
    case 'b': return cbBack;
    case 'c': return cbClear;
    case 'e': return cbCancel;
    case 'S': return cbMS;
    case 'P': return cbMP;
    case 'R': return cbMR;
    case 'L': return cbMC;
    // Any character not in the script alphabet becomes cbNone.
    default: return cbNone;
    }
}

struct BeepCounter {
    int Beeps = 0;
    // The sink lambda captures this, so the destructor clears it before the counter goes away.
    BeepCounter() { SetBeepSink([this](UINT) { ++Beeps; }); }
    ~BeepCounter() { SetBeepSink(nullptr); }
};

}  // namespace

// Each case gets a fresh counter and calculator, so no state carries over. Percent traces: 200+10%
// adds 10% of 200, giving 220; 50*10% multiplies by 0.1, giving 5; 50/10% divides by 0.1, giving
// 500.
TEST(Calculator, KeySequences)
{
    struct Case {
        const char* Keys;
        const char* Display;
    };
    const Case cases[] = {
        {"2+3=", "5"},
        {"2+3*4=", "20"},                // left to right, no precedence
        {"200+10%", "220"},              // the percentage of the operand is added
        {"200+10%=", "220"},
        {"50*10%", "5"},
        {"50/10%", "500"},
        {"8/0=", "错误"},
        {"8/0=5", "错误"},              // only C and CE act on an error
        {"8/0=c1", "1"},
        {"8/0=e", "0"},
        {"9s", "3"},
        {"2+9s=", "5"},
        {"4s5", "5"},                    // after a root shown a digit starts anew
        {"1/3=", "0.333333333333333"},
        {"2r", "0.5"},
        {"0r", "错误"},
        {"9ns", "错误"},
        {"5n", "-5"},
        {"5n3", "-53"},
        {"2+*3=", "6"},                  // a second operator replaces the first
        {"12b", "1"},
        {"1b", "0"},
        {"5nb", "0"},
        {"1.5.2", "1.52"},               // one decimal separator
        {"007", "7"},
        {"3=4", "4"},
        {"2*=", "2"},                    // = replaces the pending operator
        {"5S0c", "0"},
        {"5S0cR", "5"},
        {"5S0cR1", "51"},                // the recalled number can be typed on
        {"5S3PcR", "8"},
        {"5SLcR", "0"},
    };
    for (const Case& c : cases) {
        BeepCounter beeps;
        TCalculatorWithDisplay calc;
        // Feeds the script one character at a time through ScriptButton.
        for (const char* k = c.Keys; *k; ++k) calc.ButtonClick(ScriptButton(*k));
        EXPECT_EQ(calc.Display, c.Display) << c.Keys;
    }
}

TEST(Calculator, DigitsStopAtThePrecision)
{
    BeepCounter beeps;
    TCalculatorWithDisplay calc;
    // Twenty sevens: 15 reach the display and each of the other 5 beeps.
    for (int i = 0; i < 20; ++i) calc.ButtonClick(cbNum7);
    EXPECT_EQ(calc.Display, std::string(15, '7'));
    EXPECT_EQ(beeps.Beeps, 5);
    calc.ButtonClick(cbClear);
    calc.ButtonClick(cbNum1);
    calc.ButtonClick(cbSign);
    calc.ButtonClick(cbDecimal);   // "-1." then 13 digits: the separator counts, the sign does not
    for (int i = 0; i < 20; ++i) calc.ButtonClick(cbNum2);
    // "-1." plus 13 twos is 1 + 1 + 13 = 15 places, the separator counting as one.
    EXPECT_EQ(calc.Display, "-1." + std::string(13, '2'));
    calc.SetPrecision(0);   // two digits at least
    calc.ButtonClick(cbClear);
    for (int i = 0; i < 5; ++i) calc.ButtonClick(cbNum3);
    // Precision 0 still allows two digits, so five threes show as "33".
    EXPECT_EQ(calc.Display, "33");
    // Without BeepOnError the keypad keeps quiet.
    calc.SetBeepOnError(false);
    beeps.Beeps = 0;
    calc.ButtonClick(cbNum3);
    calc.ButtonClick(cbDiv);
    calc.ButtonClick(cbNum0);
    calc.ButtonClick(cbEqual);
    // With BeepOnError off, dividing by zero still shows the error text but sounds nothing.
    EXPECT_EQ(calc.Display, "错误");
    EXPECT_EQ(beeps.Beeps, 0);
}

TEST(Calculator, EventsAndMemoryGraying)
{
    BeepCounter beeps;
    TCalculatorWithDisplay calc;
    int changes = 0, results = 0, errors = 0;
    std::vector<TcxCalcButtonKind> clicked;
    calc.OnDisplayChange = [&](TObject*) { ++changes; };
    calc.OnResult = [&](TObject*) { ++results; };
    calc.OnError = [&](TObject*) { ++errors; };
    calc.OnButtonClick = [&](TObject*, TcxCalcButtonKind& b) {
        clicked.push_back(b);
        // The button kind is passed by reference, so the handler's rewrite of 9 to 1 is what the
        // keypad acts on.
        if (b == cbNum9) b = cbNum1;   // a handler may change the button
    };
    EXPECT_TRUE(calc.Button(cbMC).Grayed);
    EXPECT_TRUE(calc.Button(cbMR).Grayed);
    // Storing 0 leaves the memory buttons grayed; only a non-zero memory (M+ of 1 below) enables
    // them.
    calc.ButtonClick(cbMS);   // 0 stored: still grayed
    EXPECT_TRUE(calc.Button(cbMR).Grayed);
    calc.ButtonClick(cbNum9);
    EXPECT_EQ(calc.Display, "1");
    calc.ButtonClick(cbMP);
    EXPECT_FALSE(calc.Button(cbMC).Grayed);
    EXPECT_FALSE(calc.Button(cbMR).Grayed);
    EXPECT_EQ(double(calc.Memory()), 1.0);
    calc.ButtonClick(cbEqual);
    calc.ButtonClick(cbPercent);
    // Both = and % count as results.
    EXPECT_EQ(results, 2);
    calc.ButtonClick(cbNum0);
    calc.ButtonClick(cbRev);
    EXPECT_EQ(errors, 1);
    // 0 then reciprocal is the single error, and it puts the calculator in csError.
    EXPECT_EQ(calc.State(), csError);
    EXPECT_EQ(changes, 3);   // "1", "0", "错误"
    // The handler sees every click, memory keys included, starting with MS.
    EXPECT_EQ(clicked.front(), cbMS);
    // MC is ignored in the error state, so MR stays enabled. After C clears the error, MC empties
    // the memory and grays MR again.
    calc.ButtonClick(cbMC);   // ignored in the error state
    EXPECT_FALSE(calc.Button(cbMR).Grayed);
    calc.ButtonClick(cbClear);
    calc.ButtonClick(cbMC);
    EXPECT_TRUE(calc.Button(cbMR).Grayed);
}

TEST(Calculator, PasteTakesANumberWithoutTheCurrencySign)
{
    // The currency string is set for the test and restored at the end.
    std::string oldCurrency = FormatSettings.CurrencyString;
    FormatSettings.CurrencyString = "¥";
    TCalculatorWithDisplay calc;
    struct Case {
        const char* Text;
        const char* Display;
    };
    // Surrounding blanks and the currency sign are stripped, and an exponent is accepted. Text
    // that is not a number, or one out of range like 1e999, gives 0.
    const Case cases[] = {{" ¥12.50 ", "12.5"}, {"1e3", "1000"}, {"abc", "0"}, {"1e999", "0"}};
    for (const Case& c : cases) {
        Clipboard()->SetAsText(c.Text);
        calc.PasteFromClipboard();
        EXPECT_EQ(calc.Display, c.Display) << c.Text;
    }
    Clipboard()->SetAsText("4");
    calc.PasteFromClipboard();
    // A pasted number can be extended by typing, just like a typed one.
    calc.ButtonClick(cbNum2);   // a pasted number goes on as typed
    EXPECT_EQ(calc.Display, "42");
    calc.CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "42");
    FormatSettings.CurrencyString = oldCurrency;
}

TEST(Calculator, KeypadLayout)
{
    TCalculatorWithDisplay calc;
    // At 396 x 262 the keypad settles on a button height of 45.
    calc.SetBounds(0, 0, 396, 262);
    // Button height 45: buttons 57 wide, gaps of 6, wide buttons 97 (57 x 1.7, rounded).
    ASSERT_EQ(calc.ButtonHeight(), 45);
    const int gap = 6, bw = 57, bh = 45, wide = 97;
    // Row r runs from r * 51 + 6 to (r + 1) * 51, so row 1 spans 57 to 102.
    auto row = [&](int r) { return std::pair<int, int>{r * (bh + gap) + gap, (r + 1) * (bh + gap)}; };
    EXPECT_EQ(calc.Button(cbMC).Bounds, (TRect{gap, row(1).first, gap + bw, row(1).second}));
    EXPECT_EQ(calc.Button(cbMP).Bounds, (TRect{gap, row(4).first, gap + bw, row(4).second}));
    // 6 + 57 + 12 + 4 = 79: the memory column, a double gap and 4 more.
    const int block = gap + bw + 2 * gap + 4;   // the main block's first column
    EXPECT_EQ(calc.Button(cbNum7).Bounds, (TRect{block, row(1).first, block + bw, row(1).second}));
    // 79 + 4 * 63 = 331. The wide Clear button ends at 331 + 57 = 388 and starts 97 earlier, at
    // 291.
    int eqLeft = block + 4 * (bw + gap);
    EXPECT_EQ(calc.Button(cbEqual).Bounds, (TRect{eqLeft, row(4).first, eqLeft + bw, row(4).second}));
    EXPECT_EQ(calc.Button(cbPercent).Bounds.Left, eqLeft);
    EXPECT_EQ(calc.Button(cbClear).Bounds, (TRect{eqLeft + bw - wide, row(0).first, eqLeft + bw, row(0).second}));
    EXPECT_EQ(calc.Button(cbCancel).Bounds.Right, calc.Button(cbClear).Bounds.Left - gap);
    EXPECT_EQ(calc.Button(cbBack).Bounds.Right, calc.Button(cbCancel).Bounds.Left - gap);
    EXPECT_EQ(calc.Button(cbBack).Bounds.Right - calc.Button(cbBack).Bounds.Left, wide);
    // 6 * 57 + 8 * 6 + 4 = 394 wide and 5 * 45 + 6 * 6 = 261 high.
    EXPECT_EQ(calc.CalcSize(), (TSize{6 * bw + 8 * gap + 4, 5 * bh + 6 * gap}));
    TPoint in7{block + 5, row(1).first + 5};
    EXPECT_EQ(calc.GetButtonKindAt(in7), cbNum7);
    // x = 77 falls in the gap between the memory column (ending at 63) and the main block
    // (starting at 79), so no button is hit.
    EXPECT_EQ(calc.GetButtonKindAt(TPoint{block - 2, row(1).first + 5}), cbNone);
    // The decimal button's caption follows the current FormatSettings separator.
    EXPECT_EQ(calc.Button(cbDecimal).Text, std::string(1, FormatSettings.DecimalSeparator));
}

namespace {
class CalculatorOnFormTest : public TEditOnForm<TCalculatorWithDisplay> {
protected:
    // Midpoint of a button's bounds, used as the point to click.
    TPoint Centre(TcxCalcButtonKind k)
    {
        TRect r = Edit->Button(k).Bounds;
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // Held by the fixture so every test on the form counts beeps instead of sounding them.
    BeepCounter Beeps;
};
}  // namespace

TEST_F(CalculatorOnFormTest, AutoFontSizeGrowsTheKeypadWithItsSpace)
{
    // The height whose keypad comes closest to the space: 23 in 198 x 131.
    EXPECT_EQ(Edit->ButtonHeight(), 23);
    Edit->SetBounds(0, 0, 396, 262);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Edit->ButtonHeight(), 45);
    // At 396 x 262 the button height is 45 and the font 16, and the client area shrinks to exactly
    // the keypad's size.
    EXPECT_EQ(Edit->FontSize(), 16);
    EXPECT_EQ(Edit->ClientWidth(), Edit->CalcSize().cx);
    EXPECT_EQ(Edit->ClientHeight(), Edit->CalcSize().cy);
    // Never below 22.
    Edit->SetBounds(0, 0, 50, 30);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Edit->ButtonHeight(), 22);
    // At the smallest height of 22 the buttons are 28 wide with gaps of 3: 168 + 24 + 4 = 196.
    EXPECT_EQ(Edit->Width(), 6 * 28 + 8 * 3 + 4);
}

TEST_F(CalculatorOnFormTest, MouseClicksWhereItIsReleased)
{
    GuiTest::Click(Edit, Centre(cbNum7));
    EXPECT_EQ(Edit->Display, "7");
    // Pressed, dragged off and released elsewhere: nothing.
    GuiTest::MouseDown(Edit, mbLeft, Centre(cbNum8), TShiftState{ssLeft});
    EXPECT_TRUE(Edit->Button(cbNum8).Down);
    GuiTest::MouseMove(Edit, Centre(cbNum9), TShiftState{ssLeft});
    EXPECT_FALSE(Edit->Button(cbNum8).Down);
    // Releasing over 9 after pressing 8 clicks neither button.
    GuiTest::MouseUp(Edit, mbLeft, Centre(cbNum9));
    EXPECT_EQ(Edit->Display, "7");
    // A grayed button does not press.
    GuiTest::Click(Edit, Centre(cbMR));
    EXPECT_FALSE(Edit->Button(cbMR).Down);
    EXPECT_EQ(Edit->Display, "7");
}

TEST_F(CalculatorOnFormTest, KeysPressTheirButtons)
{
    Edit->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::TypeText("12+3");
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(Edit->Display, "15");
    GuiTest::TypeText("*2=");
    EXPECT_EQ(Edit->Display, "30");
    GuiTest::KeyPress('R');
    // R takes the reciprocal of 30, shown as 0.0333333333333333.
    EXPECT_EQ(Edit->Display, "0.0333333333333333");
    // Escape resets the display to 0.
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_EQ(Edit->Display, "0");
    GuiTest::TypeText("456");
    GuiTest::KeyPress(VK_BACK);
    EXPECT_EQ(Edit->Display, "45");
    GuiTest::KeyPress(VK_F9);
    EXPECT_EQ(Edit->Display, "-45");
    // Ctrl+M stores -45; after Delete, the Ctrl+R recall brings -45 back to the display.
    GuiTest::KeyPress('M', TShiftState{ssCtrl});
    GuiTest::KeyPress(VK_DELETE);
    GuiTest::KeyPress('R', TShiftState{ssCtrl});
    EXPECT_EQ(Edit->Display, "-45");
    // A held key shows its button down until it comes up.
    GuiTest::KeyDown(VK_F9);
    EXPECT_TRUE(Edit->Button(cbSign).Down);
    GuiTest::KeyDown(VK_F9);   // the keyboard's repeat clicks no more
    // The first KeyDown already flipped -45 to 45; the repeated KeyDown leaves it there.
    EXPECT_EQ(Edit->Display, "45");
    GuiTest::KeyUp(VK_F9);
    EXPECT_FALSE(Edit->Button(cbSign).Down);
}

namespace {
class CalcEditTest : public TEditOnForm<TcxCalcEdit> {
protected:
    void SetUp() override
    {
        TEditOnForm<TcxCalcEdit>::SetUp();
        // Widened to 150 pixels before each test.
        Edit->SetWidth(150);
    }
    void Focus()
    {
        Edit->SetFocus();
        GuiTest::ProcessEvents();
    }
    void Open()
    {
        Focus();
        Edit->DropDown();
        GuiTest::ProcessEvents();
        // Asserts the drop-down really opened, so a test does not go on driving a closed popup.
        ASSERT_TRUE(Edit->DroppedDown());
    }
    // The edit's display text, which is what typing and the keypad change.
    std::string Text() { return Edit->GetDisplayText(); }
    BeepCounter Beeps;
};
}  // namespace

TEST_F(CalcEditTest, TypingKeepsTheTextANumber)
{
    Edit->Clear();
    Focus();
    struct Step {
        const char* Typed;
        const char* Text;
    };
    const Step steps[] = {
        {"-", "-"},     // a lone minus in an empty edit
        {"x", "-"},
        {"12", "-12"},
        {",", "-12."},  // ',' and '.' are the decimal separator
        {".", "-12."},
        {"5", "-12.5"},
        {"e", "-12.5"}, // "-12.5e" is no number
    };
    for (const Step& s : steps) {
        GuiTest::TypeText(s.Typed);
        EXPECT_EQ(Text(), s.Text) << s.Typed;
    }
    EXPECT_DOUBLE_EQ(Edit->Value(), -12.5);
    EXPECT_GE(Beeps.Beeps, 3);
    Edit->Properties()->SetBeepOnError(false);
    Beeps.Beeps = 0;
    GuiTest::TypeText("q");
    // With BeepOnError off on the properties, a refused key makes no sound.
    EXPECT_EQ(Beeps.Beeps, 0);
}

TEST_F(CalcEditTest, TheKeypadEditsTheTextAndEnterCloses)
{
    Edit->SetValue(12);
    EXPECT_EQ(Text(), "12");
    Open();
    TcxPopupCalculator* calc = Edit->Calculator();
    calc->ButtonClick(cbAdd);
    calc->ButtonClick(cbNum3);
    // While an operand is being typed, the edit's text follows the keypad display, showing 3
    // rather than 12.
    EXPECT_EQ(Text(), "3");
    calc->ButtonClick(cbEqual);
    EXPECT_EQ(Text(), "15");
    EXPECT_DOUBLE_EQ(Edit->Value(), 15);
    // The = result is already the edit's value, and the edit is modified, before the popup closes.
    EXPECT_TRUE(Edit->ModifiedAfterEnter());
    GuiTest::KeyPress(VK_RETURN);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_DOUBLE_EQ(Edit->Value(), 15);
}

TEST_F(CalcEditTest, AnErrorLeftInTheTextBecomesZero)
{
    Open();
    Edit->Calculator()->ButtonClick(cbNum0);
    Edit->Calculator()->ButtonClick(cbRev);
    EXPECT_EQ(Text(), "错误");
    // Escape closes the popup, and the error text left in the edit is replaced by 0, which becomes
    // the value.
    GuiTest::KeyPress(VK_ESCAPE);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Text(), "0");
    EXPECT_DOUBLE_EQ(Edit->Value(), 0);
}

TEST_F(CalcEditTest, QuickCloseClosesOnEquals)
{
    Edit->Properties()->SetQuickClose(true);
    Open();
    // With QuickClose on, = both finishes the sum (8) and closes the popup. With it off, = leaves
    // the popup open until F4.
    GuiTest::TypeText("2*4=");
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_DOUBLE_EQ(Edit->Value(), 8);
    Edit->Properties()->SetQuickClose(false);
    Open();
    GuiTest::TypeText("=");
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Edit->DroppedDown());
    GuiTest::KeyPress(VK_F4);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Edit->DroppedDown());
}

TEST_F(CalcEditTest, PrecisionShapesTheText)
{
    // 15 is the default and is not stored.
    EXPECT_EQ(Edit->Properties()->Precision(), 15);
    EXPECT_FALSE(Edit->Properties()->IsPrecisionStored());
    Edit->Properties()->SetPrecision(4);
    Edit->SetValue(3.14159);
    // Precision 4 shows four significant digits, so 3.14159 is shown as 3.142.
    EXPECT_EQ(Text(), "3.142");
    Edit->Properties()->SetPrecision(40);
    // A precision above 15 is clamped to 15.
    EXPECT_EQ(Edit->Properties()->Precision(), 15);
    Edit->Clear();
    // A cleared edit shows an empty text yet gives a value of 0.
    EXPECT_EQ(Text(), "");
    EXPECT_DOUBLE_EQ(Edit->Value(), 0);
    Edit->Properties()->SetReadOnly(true);
    Edit->DropDown();
    GuiTest::ProcessEvents();
    // A read-only calc edit does not drop down.
    EXPECT_FALSE(Edit->DroppedDown());
}

TEST(EditorRegistry, TheNumericEditorsAndTheMemoAreRegistered)
{
    cxSpinEdit::Initialize();
    cxTimeEdit::Initialize();
    cxMemo::Initialize();
    cxCalc::Initialize();
    // The time edit's entry is still expected below even after cxTimeEdit::Finalize has run.
    cxTimeEdit::Finalize();
    struct Case {
        TClass Class;
        const char* Description;
    };
    const Case cases[] = {
        {TcxSpinEditProperties::StaticClass(), "SpinEdit|Represents a spin editor"},
        {TcxTimeEditProperties::StaticClass(), "TimeEdit|Represents an editor displaying time values"},
        {TcxMemoProperties::StaticClass(), "Memo|Represents an edit control that allows editing memo data"},
        {TcxCalcEditProperties::StaticClass(), "CalcEdit|Represents an edit control with a dropdown calculator window"},
    };
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    // Each class must be found in the registry with exactly its description.
    for (const Case& c : cases) {
        int i = r->IndexOfClass(c.Class);
        ASSERT_GE(i, 0) << c.Description;
        EXPECT_EQ(r->GetDescription(i), c.Description);
    }
}
