/*
 * Implements a keypad calculator control and a popup edit that drops it down. The calculator keeps
 * its buttons in an array indexed by button kind and lays them out from one button height. It
 * turns mouse clicks and keys into ButtonClick, a small state machine over FState, FOperand,
 * FLastOperator and FMemory that reads and writes the number only through GetDisplayText and
 * SetDisplayText. The popup subclass routes that text to its owning calc edit, so each keypad
 * press edits the edit's display directly. The edit keeps its calculator's beep and precision in
 * step on each properties change, guarding against the change its own SetPopupControl call raises.
 */
#include "cxCalc.h"

#include "Clipbrd.h"
#include "SysUtils.h"
#include "Windows.h"
#include "cxGraphics.h"
#include "cxLookAndFeels.h"
#include "cxSpinEdit.h"

#include <algorithm>
#include <cmath>

using cxClasses::GetResourceString;

const TcxResourceStringRec scxSCalcError = {"scxSCalcError", "错误"};

QZ_CLASS_IMPL(TcxCustomCalculator, TcxControl)

namespace {

struct TButtonDef {
    const char* Text;
    TColor Color;
};
// clMaroon, clRed, clBlue and clNavy by button.
const TButtonDef GButtonDefs[cxCalcButtonCount] = {
    {"Back", clMaroon}, {"CE", clMaroon}, {"C", clMaroon},
    {"MC", clRed},      {"MR", clRed},    {"MS", clRed},   {"M+", clRed},
    {"0", clBlue},      {"1", clBlue},    {"2", clBlue},   {"3", clBlue},  {"4", clBlue},
    {"5", clBlue},      {"6", clBlue},    {"7", clBlue},   {"8", clBlue},  {"9", clBlue},
    {"+/-", clBlue},    {".", clBlue},
    {"/", clRed},       {"*", clRed},     {"-", clRed},    {"+", clRed},
    {"sqrt", clNavy},   {"%", clNavy},    {"1/x", clNavy}, {"=", clRed},
};

// Only these four kinds are pending operators that a later operator or "=" applies; percent and
// equal are not.
bool IsArithmetic(TcxCalcButtonKind K) { return K == cbDiv || K == cbMul || K == cbSub || K == cbAdd; }

}  // namespace

namespace cxCalc {
std::string FormatValue(long double AValue, int APrecision)
{
    // The precision is raised to at least 2 before formatting, so a precision of 0 or 1 still
    // shows two significant digits.
    return FloatToStrF(double(AValue), ffGeneral, std::max(2, APrecision), 0);
}
}  // namespace cxCalc

TcxCustomCalculator::TcxCustomCalculator(TComponent* AOwner) : TcxControl(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(true);
    SetWantedKeys(TcxWantedKeys::FromInt(15));
    // The button array is indexed by kind, so entry i gets kind i, and the definition table must
    // stay in the enum's order.
    for (int i = 0; i < cxCalcButtonCount; ++i) {
        FButtons[size_t(i)].Kind = TcxCalcButtonKind(i);
        FButtons[size_t(i)].Text = GButtonDefs[i].Text;
        FButtons[size_t(i)].FontColor = GButtonDefs[i].Color;
    }
    // The first size comes from the default field values before any Resize has run CalcSizeFor.
    SetBounds(Left(), Top(), FCalcWidth, FCalcHeight);
    CreateLayout();
}

TcxCustomLookAndFeelPainterClass TcxCustomCalculator::GetPainter() const { return LookAndFeelPainter(); }

void TcxCustomCalculator::HidePopup()
{
    if (OnHidePopup) OnHidePopup();
}

// ---- layout and size -------------------------------------------------------------------------------------

void TcxCustomCalculator::CreateLayout()
{
    const int bw = FButtonWidth, bh = FButtonHeight, gx = FHorzGap, gy = FVertGap;
    // Row r spans from r*(bh+gy)+gy to (r+1)*(bh+gy); with bh 22 and gy 3, row 0 is 3..25 and row
    // 1 is 28..50.
    auto row = [&](int r) { return std::pair<int, int>{r * (bh + gy) + gy, (r + 1) * (bh + gy)}; };
    const TcxCalcButtonKind memory[4] = {cbMC, cbMR, cbMS, cbMP};
    for (int r = 1; r <= 4; ++r) {
        auto [top, bottom] = row(r);
        FButtons[memory[r - 1]].Bounds = TRect{gx, top, gx + bw, bottom};
    }
    const TcxCalcButtonKind grid[4][5] = {
        {cbNum7, cbNum8, cbNum9, cbDiv, cbSqrt},
        {cbNum4, cbNum5, cbNum6, cbMul, cbPercent},
        {cbNum1, cbNum2, cbNum3, cbSub, cbRev},
        {cbNum0, cbSign, cbDecimal, cbAdd, cbEqual},
    };
    // The keypad starts one memory column plus two gaps plus 4 pixels to the right; with bw 28 and
    // gx 3 the offset is 38, so column c starts at 41+c*31.
    const int offset = bw + 2 * gx + 4;
    for (int r = 1; r <= 4; ++r) {
        auto [top, bottom] = row(r);
        for (int c = 0; c < 5; ++c) {
            int left = gx + offset + c * (bw + gx);
            FButtons[grid[r - 1][c]].Bounds = TRect{left, top, left + bw, bottom};
        }
    }
    auto [top, bottom] = row(0);
    // The three wide buttons in row 0 are right-aligned to the "=" column and laid out leftward,
    // each gy apart.
    int right = FButtons[cbEqual].Bounds.Right;
    FButtons[cbClear].Bounds = TRect{right - FWideButtonWidth, top, right, bottom};
    right = FButtons[cbClear].Bounds.Left - gy;
    FButtons[cbCancel].Bounds = TRect{right - FWideButtonWidth, top, right, bottom};
    right = FButtons[cbCancel].Bounds.Left - gy;
    FButtons[cbBack].Bounds = TRect{right - FWideButtonWidth, top, right, bottom};
    // The decimal button shows the locale's separator, the same character ButtonOfChar and
    // cbDecimal use.
    FButtons[cbDecimal].Text = std::string(1, FormatSettings.DecimalSeparator);
    // A new layout also resets the calculation; Resize saves and restores these values around this
    // call.
    FState = csValue;
    FLastOperator = cbEqual;
    FMemory = 0;
    UpdateMemoryButtons();
}

void TcxCustomCalculator::CalcSizeFor(int AButtonHeight)
{
    FButtonHeight = AButtonHeight;
    // Everything scales from the height by fixed ratios; for a height of 22 the button is 28 wide,
    // gaps are 3, the font is 8, and the keypad is 128 high and 196 wide.
    FButtonWidth = MulDiv(FButtonHeight, 28, 22);
    FHorzGap = FVertGap = MulDiv(FButtonHeight, 3, 22);
    FWideButtonWidth = MulDiv(FButtonWidth, 17, 10);
    FFontSize = MulDiv(FButtonHeight, 8, 22);
    FCalcHeight = 5 * FButtonHeight + 6 * FVertGap;
    FCalcWidth = 6 * FButtonWidth + 8 * FHorzGap + 4;
}

void TcxCustomCalculator::Resize()
{
    // SetBounds below can re-enter Resize; FSizing makes that inner call return at once.
    if (FSizing) return;
    int bh;
    if (FAutoFontSize) {
        // The button height (never below 22) whose keypad comes closest to
        // the height the client offers.
        int target = std::min(ClientHeight(), MulDiv(ClientWidth(), 131, 198));
        auto total = [](int b) { return 5 * b + 6 * MulDiv(b, 3, 22); };
        bh = 22;
        while (std::abs(total(bh + 1) - target) < std::abs(total(bh) - target)) ++bh;
    } else {
        // Without auto sizing, a button is twice the font's pixel height; a zero height falls back
        // to 22.
        bh = 2 * std::abs(Canvas()->FontHeight(Font()));
        if (bh <= 0) bh = 22;
    }
    CalcSizeFor(bh);
    long double memory = FMemory;
    TcxCalcState state = FState;
    TcxCalcButtonKind last = FLastOperator;
    CreateLayout();
    // Sizing is no calculation: what was pending stays.
    FMemory = memory;
    FState = state;
    FLastOperator = last;
    UpdateMemoryButtons();
    FSizing = true;
    try {
        // The window is resized only when the client differs, keeping the non-client border (Width
        // minus ClientWidth) added on top.
        if (ClientWidth() != FCalcWidth || ClientHeight() != FCalcHeight)
            SetBounds(Left(), Top(), FCalcWidth + Width() - ClientWidth(), FCalcHeight + Height() - ClientHeight());
    } catch (...) {
        // FSizing must be cleared on a throw too, or every later Resize would return at once.
        FSizing = false;
        throw;
    }
    FSizing = false;
    TcxControl::Resize();
    Invalidate();
}

void TcxCustomCalculator::SetAutoFontSize(bool Value)
{
    if (FAutoFontSize == Value) return;
    FAutoFontSize = Value;
    Resize();
}

void TcxCustomCalculator::SetShowFocusRect(bool Value)
{
    if (FShowFocusRect == Value) return;
    FShowFocusRect = Value;
    InvalidateButton(cbEqual);
}

void TcxCustomCalculator::FontChanged()
{
    TcxControl::FontChanged();
    // A font set at run time stops following the parent, so a later parent font change does not
    // undo it.
    if (!ComponentState().Contains(csLoading)) SetParentFont(false);
    Resize();
}

void TcxCustomCalculator::FocusChanged()
{
    TcxControl::FocusChanged();
    // Only "=" shows focus (default state and focus rectangle), so only it is redrawn.
    InvalidateButton(cbEqual);
}

void TcxCustomCalculator::CMEnabledChanged(TMessage& Message)
{
    TcxControl::Dispatch(Message);
    Invalidate();
}

// ---- painting ---------------------------------------------------------------------------------------------------

TcxButtonState TcxCustomCalculator::ButtonState(TcxCalcButtonKind AKind) const
{
    const TcxCalcButtonInfo& b = FButtons[AKind];
    // The states rank as disabled, pressed, hot, default, normal; a button pressed by the mouse
    // and then left by the pointer is not Down, and the second test keeps it from showing hot, so
    // it shows normal.
    if (b.Grayed || !Enabled()) return cxbsDisabled;
    if (b.Down) return cxbsPressed;
    if (AKind == FHotButton && AKind != FMousePressedButton) return cxbsHot;
    if (AKind == cbEqual && Focused()) return cxbsDefault;
    return cxbsNormal;
}

void TcxCustomCalculator::Paint()
{
    TcxCanvas* c = Canvas();
    // A popup fills only its client area; a standalone control fills its whole bounds.
    c->FillRect(FIsPopup ? ClientRect() : TRect{0, 0, Width(), Height()}, Color());
    c->SetFont(Font());
    if (FAutoFontSize) c->Font()->SetSize(FFontSize);
    // Fonts of size 10 and above are drawn bold, including the auto size from FFontSize.
    if (c->Font()->Size() >= 10) c->Font()->SetStyle(TFontStyles(c->Font()->Style()).Include(fsBold));
    TcxCustomLookAndFeelPainterClass painter = GetPainter();
    for (const TcxCalcButtonInfo& b : FButtons) {
        TcxButtonState state = ButtonState(b.Kind);
        painter->PaintButton(c, b.Bounds, b.Text, state, true, clDefault,
                             state == cxbsDisabled ? clBtnShadow : b.FontColor);
        if (b.Kind == cbEqual && FShowFocusRect && Focused()) {
            TRect r = b.Bounds;
            InflateRect(r, -3, -3);
            c->DrawFocusRect(r);
        }
    }
}

void TcxCustomCalculator::InvalidateButton(TcxCalcButtonKind AKind)
{
    // cbNone comes in from FHotButton and FMousePressedButton when no button applies; there is no
    // handle to invalidate before one exists.
    if (AKind != cbNone && HandleAllocated()) InvalidateRect(FButtons[AKind].Bounds, false);
}

// ---- mouse -----------------------------------------------------------------------------------------------------

TcxCalcButtonKind TcxCustomCalculator::GetButtonKindAt(const TPoint& P) const
{
    for (const TcxCalcButtonInfo& b : FButtons)
        if (PtInRect(b.Bounds, P)) return b.Kind;
    return cbNone;
}

void TcxCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A click focuses the standalone control but not the popup, whose edit keeps the focus.
    if (!IsDesigning() && !FIsPopup && CanFocus() && !Focused()) SetFocus();
    TcxControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TcxCalcButtonKind k = GetButtonKindAt(TPoint{X, Y});
    // Grayed buttons (MC and MR with zero memory) do not react to the mouse.
    if (k == cbNone || FButtons[k].Grayed) return;
    // The capture keeps MouseMove and MouseUp coming while the pointer is outside, so a press
    // dragged off and released there is still ended.
    SetMouseCapture(true);
    FTracking = true;
    FMousePressedButton = k;
    FButtons[k].Down = true;
    InvalidateButton(k);
}

void TcxCustomCalculator::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxControl::MouseMove(Shift, X, Y);
    TcxCalcButtonKind k = GetButtonKindAt(TPoint{X, Y});
    if (FTracking) {
        // Down while the pointer is over it.
        bool down = k == FMousePressedButton;
        // Down only changes when the pointer crosses the pressed button's edge, so each crossing
        // causes one redraw.
        if (FButtons[FMousePressedButton].Down != down) {
            FButtons[FMousePressedButton].Down = down;
            InvalidateButton(FMousePressedButton);
        }
        return;
    }
    // Hot tracking is skipped while a mouse button is tracked, as the return above ends that path.
    if (GetPainter()->HotTrackButtons() && Enabled() && !Dragging() && k != FHotButton) {
        TcxCalcButtonKind old = FHotButton;
        FHotButton = k;
        InvalidateButton(old);
        InvalidateButton(k);
    }
}

void TcxCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxControl::MouseUp(Button, Shift, X, Y);
    if (!FTracking) return;
    FTracking = false;
    SetMouseCapture(false);
    TcxCalcButtonKind k = FMousePressedButton;
    FMousePressedButton = cbNone;
    // Down says whether the pointer was over the pressed button at release; a release elsewhere
    // clicks nothing.
    bool over = FButtons[k].Down;
    FButtons[k].Down = false;
    InvalidateButton(k);
    if (over && Button == mbLeft) ButtonClick(k);
}

void TcxCustomCalculator::MouseLeave(TControl* AControl)
{
    TcxControl::MouseLeave(AControl);
    TcxCalcButtonKind old = FHotButton;
    FHotButton = cbNone;
    InvalidateButton(old);
}

// ---- keys ---------------------------------------------------------------------------------------------------------

TcxCalcButtonKind TcxCustomCalculator::ButtonOfKey(WORD AKey, TShiftState AShift)
{
    bool ctrl = AShift.Contains(ssCtrl);
    switch (AKey) {
    case VK_DELETE: return cbCancel;
    case VK_ESCAPE: return cbClear;
    // Ctrl+C maps to no button so that KeyPress receives it as character 3 and copies; plain C
    // clears.
    case 'C': return ctrl ? cbNone : cbClear;
    case 'L': return ctrl ? cbMC : cbNone;
    // Without Ctrl, R is the 1/x key.
    case 'R': return ctrl ? cbMR : cbRev;
    case 'M': return ctrl ? cbMS : cbNone;
    case 'P': return ctrl ? cbMP : cbNone;
    case VK_F9: return cbSign;
    case VK_RETURN: return cbEqual;
    default: return cbNone;
    }
}

TcxCalcButtonKind TcxCustomCalculator::ButtonOfChar(char AChar) const
{
    if (AChar >= '0' && AChar <= '9') return TcxCalcButtonKind(cbNum0 + (AChar - '0'));
    // The decimal separator is checked before the switch, so whichever character the locale uses
    // maps to cbDecimal.
    if (AChar == FormatSettings.DecimalSeparator) return cbDecimal;
    switch (AChar) {
    // Character 8 is backspace; it is mapped here and never in ButtonOfKey, so KeyPress drives it.
    case 8: return cbBack;
    case '/': return cbDiv;
    case '*': return cbMul;
    case '-': return cbSub;
    case '+': return cbAdd;
    case '@': return cbSqrt;
    case '%': return cbPercent;
    case '=': return cbEqual;
    default: return cbNone;
    }
}

void TcxCustomCalculator::PressKeyButton(TcxCalcButtonKind AKind)
{
    // A key's own repeat does not click its button again.
    if (AKind == FKeyPressedButton) return;
    ReleaseKeyButton();
    FKeyPressedButton = AKind;
    FButtons[AKind].Down = true;
    InvalidateButton(AKind);
    // Backspace is only pressed here; KeyPress clicks it on each character, including this first
    // one.
    if (AKind != cbBack) ButtonClick(AKind);
}

void TcxCustomCalculator::ReleaseKeyButton()
{
    if (FKeyPressedButton == cbNone) return;
    FButtons[FKeyPressedButton].Down = false;
    InvalidateButton(FKeyPressedButton);
    FKeyPressedButton = cbNone;
}

void TcxCustomCalculator::KeyDown(WORD& Key, TShiftState Shift)
{
    TcxControl::KeyDown(Key, Shift);
    TcxCalcButtonKind k = ButtonOfKey(Key, Shift);
    if (k != cbNone) PressKeyButton(k);
}

void TcxCustomCalculator::KeyPress(char& Key)
{
    TcxControl::KeyPress(Key);
    if (Key == 22) PasteFromClipboard();        // Ctrl+V
    else if (Key == 3) CopyToClipboard();       // Ctrl+C
    else {
        TcxCalcButtonKind k = ButtonOfChar(Key);
        if (k != cbNone) PressKeyButton(k);
    }
    // Backspace clicks on every character its key sends, so it repeats.
    if (FKeyPressedButton == cbBack) ButtonClick(cbBack);
}

void TcxCustomCalculator::KeyUp(WORD& Key, TShiftState Shift)
{
    TcxControl::KeyUp(Key, Shift);
    // Any key's release frees the one key-pressed button, whichever key held it.
    ReleaseKeyButton();
}

// ---- clipboard --------------------------------------------------------------------------------------------------

void TcxCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(GetDisplayText()); }

void TcxCustomCalculator::PasteFromClipboard()
{
    if (!Clipboard()->HasFormat(CF_TEXT)) return;
    std::string s = Clipboard()->AsText();
    // The currency symbol is stripped so that a copied amount such as a formatted price still
    // parses.
    if (!FormatSettings.CurrencyString.empty()) s = StringReplace(s, FormatSettings.CurrencyString, "", {rfReplaceAll});
    long double v;
    if (cxSpinEdit::TextToExtended(Trim(s), v) && std::isfinite(double(v))) {
        ShowValue(v);
        // A pasted number counts as typed, so a following operator applies the pending operation
        // to it; a failed paste shows 0 and leaves the state.
        FState = csFirst;
    } else {
        ShowValue(0);
    }
}

// ---- arithmetic ----------------------------------------------------------------------------------------------------

long double TcxCustomCalculator::DisplayValue()
{
    // In the error state the display holds the error text, which must not be parsed; any
    // unparsable or non-finite text also reads as 0.
    if (FState == csError) return 0;
    std::string s = Trim(GetDisplayText());
    long double v = 0;
    if (s.empty() || !cxSpinEdit::TextToExtended(s, v) || !std::isfinite(double(v))) v = 0;
    return v;
}

void TcxCustomCalculator::SetDisplay(const std::string& AText)
{
    // OnDisplayChange fires only on a real change, so repeating the same text raises no event.
    if (AText == GetDisplayText()) return;
    SetDisplayText(AText);
    if (OnDisplayChange) OnDisplayChange(this);
}

void TcxCustomCalculator::ShowValue(long double AValue)
{
    // A result beyond the range of numbers is an error, not "INF".
    if (!std::isfinite(double(AValue))) {
        Error();
        return;
    }
    // Minus zero compares equal to zero, and assigning plain zero drops its sign.
    if (AValue == 0) AValue = 0;   // no "-0"
    SetDisplay(cxCalc::FormatValue(AValue, FPrecision));
}

void TcxCustomCalculator::StartNumber()
{
    // In csValue the display holds a result; the first digit, separator or backspace after it
    // starts a new number from "0" and moves to csFirst, where input appends.
    if (FState != csValue) return;
    FState = csFirst;
    SetDisplay("0");
}

void TcxCustomCalculator::Error()
{
    FState = csError;
    SetDisplay(GetResourceString(&scxSCalcError));
    // Each call beeps and raises OnError again, including the repeats ButtonClick makes while in
    // the error state.
    if (FBeepOnError) MessageBeep(0);
    if (OnError) OnError(this);
}

void TcxCustomCalculator::UpdateMemoryButtons()
{
    // MC and MR are grayed exactly while the memory is zero, and redrawn only when that changes.
    bool gray = FMemory == 0;
    for (TcxCalcButtonKind k : {cbMC, cbMR})
        if (FButtons[k].Grayed != gray) {
            FButtons[k].Grayed = gray;
            InvalidateButton(k);
        }
}

void TcxCustomCalculator::ButtonClick(TcxCalcButtonKind AButton)
{
    // The event fires before any check, so it sees kinds outside the button range and clicks made
    // in the error state.
    if (OnButtonClick) OnButtonClick(this, AButton);
    if (AButton < 0 || AButton >= cxCalcButtonCount) return;
    // Once in error only CE and C work; any other button re-reports the error.
    if (FState == csError && AButton != cbCancel && AButton != cbClear) {
        Error();
        return;
    }
    long double value = DisplayValue();
    const int limit = std::max(2, FPrecision);
    switch (AButton) {
    case cbNum0: case cbNum1: case cbNum2: case cbNum3: case cbNum4:
    case cbNum5: case cbNum6: case cbNum7: case cbNum8: case cbNum9: {
        StartNumber();
        std::string s = GetDisplayText();
        // A lone "0" is dropped so the first digit replaces it rather than giving a leading zero.
        if (s == "0") s.clear();
        // A leading minus sign does not count against the digit limit: with precision 15, "-123"
        // has room for 16 characters.
        int room = limit + (!s.empty() && s[0] == '-' ? 1 : 0);
        if (int(s.size()) < room) SetDisplay(s + char('0' + (AButton - cbNum0)));
        else {
            if (s.empty()) SetDisplay("0");
            if (FBeepOnError) MessageBeep(0);
        }
        break;
    }
    case cbDecimal: {
        StartNumber();
        std::string s = GetDisplayText();
        // A number takes only one separator; right after a result it gives "0" plus the separator.
        if (s.find(FormatSettings.DecimalSeparator) == std::string::npos)
            SetDisplay(s + FormatSettings.DecimalSeparator);
        break;
    }
    case cbBack: {
        StartNumber();
        std::string s = GetDisplayText();
        // Removing the last digit, or the digit of a one-digit negative number, leaves "0" rather
        // than empty text or a lone "-".
        if (s.size() <= 1 || (s.size() == 2 && s[0] == '-')) SetDisplay("0");
        else SetDisplay(s.substr(0, s.size() - 1));
        break;
    }
    case cbSign:
        // Changing the sign keeps the state, so a typed number stays open for more digits and a
        // result stays a result.
        ShowValue(-value);
        break;
    case cbSqrt:
    case cbRev:
        // With an operator pending, the root or reciprocal becomes its second operand: 9, +, 16,
        // sqrt shows 4, and "=" then shows 13.
        FState = IsArithmetic(FLastOperator) ? csFirst : csValue;
        if (AButton == cbSqrt && value < 0) Error();
        else if (AButton == cbRev && value == 0) Error();
        else ShowValue(AButton == cbSqrt ? std::sqrt(value) : 1.0L / value);
        break;
    case cbDiv: case cbMul: case cbSub: case cbAdd: case cbPercent: case cbEqual: {
        // Only after a number was typed does an operator evaluate; pressing operators in a row
        // merely replaces the pending one, so 2, +, 3, * shows 5 and evaluation runs left to
        // right.
        if (FState == csFirst) {
            FState = csValue;
            long double v = value;
            if (AButton == cbPercent) {
                // After * or / the percent is a fraction; after + or - it is that percent of the
                // operand: 200, +, 10, % gives 200+20 = 220.
                if (FLastOperator == cbDiv || FLastOperator == cbMul) v = v / 100;
                else if (FLastOperator == cbSub || FLastOperator == cbAdd) v = FOperand * v / 100;
            }
            // With no arithmetic operator pending (after "=" or "%"), the typed number itself
            // becomes the result.
            long double r = v;
            switch (FLastOperator) {
            case cbDiv:
                if (v == 0) {
                    Error();
                    return;
                }
                r = FOperand / v;
                break;
            case cbMul: r = FOperand * v; break;
            case cbSub: r = FOperand - v; break;
            case cbAdd: r = FOperand + v; break;
            default: break;
            }
            ShowValue(r);
            // A result out of range has just set the error state; the operator and operand are
            // then left unchanged.
            if (FState == csError) return;
        }
        FLastOperator = AButton;
        // The operand is read back from the display, so it holds the rounded value that is shown,
        // not the full-precision result.
        FOperand = DisplayValue();
        if ((AButton == cbPercent || AButton == cbEqual) && OnResult) OnResult(this);
        break;
    }
    case cbCancel:
    case cbClear:
        // CE and C act the same: zero, no pending operator and a fresh start; memory is kept.
        FState = csValue;
        ShowValue(0);
        FLastOperator = cbEqual;
        break;
    case cbMC:
        FMemory = 0;
        UpdateMemoryButtons();
        break;
    case cbMS:
        // Storing ends the typed number, so the next digit starts a new one.
        FState = csValue;
        FMemory = value;
        UpdateMemoryButtons();
        break;
    case cbMP:
        FState = csValue;
        FMemory += value;
        UpdateMemoryButtons();
        break;
    case cbMR:
        FState = csValue;
        // csValue makes StartNumber clear the display and move to csFirst, so the recalled value
        // acts as a typed operand for the next operator.
        StartNumber();
        ShowValue(FMemory);
        break;
    default:
        break;
    }
}

// ---- the calc edit ----------------------------------------------------------------------------------------

const TcxResourceStringRec scxSEditRepositoryCalcItem = {
    "scxSEditRepositoryCalcItem", "CalcEdit|Represents an edit control with a dropdown calculator window"};

QZ_CLASS_IMPL(TcxPopupCalculator, TcxCustomCalculator)
QZ_CLASS_IMPL(TcxCalcEditPropertiesValues, TcxTextEditPropertiesValues)
QZ_CLASS_IMPL(TcxCustomCalcEditProperties, TcxCustomPopupEditProperties)
QZ_CLASS_IMPL(TcxCalcEditProperties, TcxCustomCalcEditProperties)
QZ_CLASS_IMPL(TcxCustomCalcEdit, TcxCustomPopupEdit)
QZ_CLASS_IMPL(TcxCalcEdit, TcxCustomCalcEdit)

namespace {
bool IsEmptyEditValue(const Variant& V)
{
    // Null, unassigned and blank texts are all empty, which the edit treats as valid and shows as
    // no text.
    return VarIsNull(V) || VarIsEmpty(V) || (VarIsStr(V) && Trim(VarToStr(V)).empty());
}
// A value as a number: numbers as they are, texts read as typed numbers.
bool EditValueNumber(const Variant& V, long double& AResult)
{
    // Numbers are taken as doubles, so a long double result never holds more precision than a
    // double.
    if (VarIsNumeric(V) || VarIsFloat(V)) {
        AResult = V.AsDouble();
        return true;
    }
    return VarIsStr(V) && cxSpinEdit::TextToExtended(Trim(VarToStr(V)), AResult) && std::isfinite(double(AResult));
}
}  // namespace

namespace cxCalc {
void Initialize()
{
    cxDropDownEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    // Registration is skipped when the class is already listed, so calling Initialize twice
    // registers it once.
    if (r->IndexOfClass(TcxCalcEditProperties::StaticClass()) < 0)
        r->Register(TcxCalcEditProperties::StaticClass(), GetResourceString(&scxSEditRepositoryCalcItem));
}
}  // namespace cxCalc

TcxPopupCalculator::TcxPopupCalculator(TComponent* AOwner) : TcxCustomCalculator(AOwner)
{
    FIsPopup = true;
    // Without a calc edit owner FEdit stays null, and the display then reads as empty and writes
    // are dropped.
    FEdit = dynamic_cast<TcxCustomCalcEdit*>(AOwner);
}

std::string TcxPopupCalculator::GetDisplayText() { return FEdit ? FEdit->GetDisplayText() : std::string(); }

void TcxPopupCalculator::SetDisplayText(const std::string& AText)
{
    if (FEdit) FEdit->SetTextFromCalculator(AText);
}

TcxCustomLookAndFeelPainterClass TcxPopupCalculator::GetPainter() const
{
    // The popup follows the edit's popup look and feel rather than its own.
    return FEdit ? FEdit->PopupControlsLookAndFeel()->GetPainter() : TcxCustomCalculator::GetPainter();
}

void TcxPopupCalculator::KeyDown(WORD& Key, TShiftState Shift)
{
    // Escape closes the popup and is consumed so the edit does not react to it too.
    if (Key == VK_ESCAPE) {
        HidePopup();
        Key = 0;
        return;
    }
    // Shift+Insert and Ctrl+Insert paste and copy but do not return, so the key still reaches the
    // base handling.
    if (Key == VK_INSERT && Shift.Contains(ssShift)) PasteFromClipboard();
    else if (Key == VK_INSERT && Shift.Contains(ssCtrl)) CopyToClipboard();
    // A negative GetKeyState means the key is down, which catches Alt even when the shift state
    // lacks ssAlt.
    bool alt = Shift.Contains(ssAlt) || GetKeyState(VK_MENU) < 0;
    if (Key == VK_F4 || (alt && (Key == VK_UP || Key == VK_DOWN))) {
        HidePopup();
        Key = 0;
        return;
    }
    TcxCustomCalculator::KeyDown(Key, Shift);
}

void TcxPopupCalculator::KeyPress(char& Key)
{
    // The character is kept before the base call, which takes Key by reference.
    char key = Key;
    TcxCustomCalculator::KeyPress(Key);
    // Enter clicked "=" as it went down.
    if (key == '\r' || (key == '=' && FEdit && FEdit->Properties()->QuickClose())) HidePopup();
}

void TcxCalcEditPropertiesValues::Assign(TPersistent* Source)
{
    TcxTextEditPropertiesValues::Assign(Source);
    if (auto* s = dynamic_cast<TcxCalcEditPropertiesValues*>(Source)) Precision = s->Precision;
}

void TcxCalcEditPropertiesValues::RestoreDefaults()
{
    TcxTextEditPropertiesValues::RestoreDefaults();
    // Clearing the flag makes Precision fall back to the default provider or 15.
    Precision = false;
}

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner)
{
    // The calc values add the Precision flag that the precision getter and setter consult.
    ReplaceAssignedValues(std::make_unique<TcxCalcEditPropertiesValues>(this));
    BeginUpdate();
    SetPopupSizeable(false);
    SetImmediateDropDown(false);
    EndUpdate(false);
}

TClass TcxCustomCalcEditProperties::GetEditClass() const { return TcxCalcEdit::StaticClass(); }

void TcxCustomCalcEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomCalcEditProperties*>(Source);
    if (!s) {
        TcxCustomPopupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        TcxCustomPopupEditProperties::Assign(Source);
        SetBeepOnError(s->FBeepOnError);
        // The flag is cleared first, so a source without a stored precision leaves this one on the
        // default.
        CalcValues()->Precision = false;
        if (s->IsPrecisionStored()) SetPrecision(s->FPrecision);
        SetQuickClose(s->FQuickClose);
    } catch (...) {
        // EndUpdate also runs on a throw so the update count stays balanced.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomCalcEditProperties::SetBeepOnError(bool Value)
{
    if (FBeepOnError == Value) return;
    FBeepOnError = Value;
    Changed();
}

int TcxCustomCalcEditProperties::Precision() const
{
    // The precision is the assigned one, else the provider's default, else 15, and never above 15:
    // a stored 20 reads as 15.
    int p = 15;
    if (CalcValues()->Precision) p = FPrecision;
    else if (IcxEditDefaultValuesProvider* d = DefaultValuesProvider()) p = d->DefaultPrecision();
    return std::min(p, 15);
}

void TcxCustomCalcEditProperties::SetPrecision(int Value)
{
    // The early return needs the flag set, so assigning the default value still marks precision as
    // assigned.
    if (CalcValues()->Precision && FPrecision == Value) return;
    CalcValues()->Precision = true;
    // The stored value may be up to 255, but Precision caps what is used.
    FPrecision = std::clamp(Value, 0, 255);
    Changed();
}

void TcxCustomCalcEditProperties::SetQuickClose(bool Value)
{
    if (FQuickClose == Value) return;
    FQuickClose = Value;
    Changed();
}

bool TcxCustomCalcEditProperties::IsEditValueValid(const Variant& AEditValue)
{
    long double v;
    return IsEmptyEditValue(AEditValue) || EditValueNumber(AEditValue, v);
}

void TcxCustomCalcEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool)
{
    if (IsEmptyEditValue(AEditValue)) {
        DisplayValue = Variant(std::string());
        return;
    }
    long double v;
    // The message of this exception is shown as it stands; numbers and numeric texts format with
    // the effective precision.
    if (!EditValueNumber(AEditValue, v)) throw EConvertError("无法转换为数值");
    DisplayValue = Variant(FloatToStrF(double(v), ffGeneral, Precision(), 0));
}

void TcxCustomCalcEditProperties::ValidateDisplayValue(Variant& DisplayValue, std::string& ErrorText, bool& Error,
                                                       TObject* AEdit)
{
    // The flag is reset so that only the base class decides whether the text is an error.
    Error = false;
    TcxCustomPopupEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

unsigned TcxCustomCalcEditProperties::UsesDisplayFormatting(bool AFocused)
{
    // Focused edits show raw text; unfocused ones use display formatting only when the provider
    // has a display format.
    if (AFocused) return 0;
    IcxEditDefaultValuesProvider* d = DefaultValuesProvider();
    return d && d->HasDisplayFormat(true) ? 1 : 0;
}

TcxCustomCalcEdit::TcxCustomCalcEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomPopupEdit(AOwner, AIsInplace)
{
    // The base's properties go now: what they report while freed must not
    // reach this edit.
    ActiveProperties()->OnPropertiesChanged = nullptr;
    InitializeEdit();
    // The edit owns the calculator, which is how the popup finds its edit in its constructor.
    FCalculator = new TcxPopupCalculator(this);
    FCalculator->SetVisible(false);
    FCalculator->SetAutoFontSize(false);
    // Closing is posted, not done here, since this runs inside the calculator's own key handling.
    FCalculator->OnHidePopup = [this] {
        if (PopupWindow()) PopupWindow()->PostClosePopup();
    };
    // SetPopupControl raises a properties change; the flag makes PropertiesChanged ignore it
    // instead of recursing.
    FSettingPopupControl = true;
    Properties()->SetPopupControl(FCalculator);
    FSettingPopupControl = false;
    // Called by hand so the calculator gets beep and precision before the first drop-down.
    PropertiesChanged(ActiveProperties());
    SetEditValue(Variant(0.0));
}

TcxCustomCalcEdit::~TcxCustomCalcEdit()
{
    if (HasPopupWindow() && PopupWindow()) PopupWindow()->ClosePopup(false);
}

TcxCustomEditPopupWindow* TcxCustomCalcEdit::CreatePopupWindow()
{
    // The keypad works within the program's own loop.
    TcxCustomEditPopupWindow* w = TcxCustomPopupEdit::CreatePopupWindow();
    w->Modal = false;
    return w;
}

double TcxCustomCalcEdit::Value()
{
    Variant v = GetEditValue();
    long double x;
    // Empty or non-numeric edit values read as 0.
    if (IsEmptyEditValue(v) || !EditValueNumber(v, x)) return 0;
    return double(x);
}

void TcxCustomCalcEdit::SetValue(double AValue) { ChangeEditValue(Variant(AValue)); }

void TcxCustomCalcEdit::SetTextFromCalculator(const std::string& AText)
{
    // Keypad input changes nothing when editing is not allowed, as for a read-only edit.
    if (!DoEditing()) return;
    UserChange([&] { InternalSetDisplayValue(Variant(AText)); });
    // Marked modified so that, as for typing, the value counts as changed on leaving.
    SetModifiedAfterEnter(true);
}

Variant TcxCustomCalcEdit::DisplayValueToEditValue(const std::string& AText)
{
    long double v;
    if (!Trim(AText).empty() && cxSpinEdit::TextToExtended(Trim(AText), v) && std::isfinite(double(v)))
        return Variant(double(v));
    // Blank or unparsable text becomes Null, the empty edit value.
    return Null();
}

bool TcxCustomCalcEdit::IsValidChar(char AChar)
{
    bool candidate = AChar == '+' || AChar == '-' || (AChar >= '0' && AChar <= '9') || AChar == 'E' ||
                     AChar == 'e' || AChar == FormatSettings.DecimalSeparator;
    if (!candidate) return false;
    std::string t = GetDisplayText();
    int s = SelStart(), l = SelLength();
    // The text that would result is built by replacing the selection with the character; Copy is
    // 1-based, so before is the first SelStart characters.
    std::string before = Copy(t, 1, s), after = Copy(t, s + l + 1);
    // A lone minus sign is accepted as the start of a negative number, though it does not parse.
    if (AChar == '-' && before.empty() && after.empty()) return true;
    long double v;
    if (!cxSpinEdit::TextToExtended(before + AChar + after, v)) return false;
    v = std::fabs(v);
    // Only zero or magnitudes within the double range from 5.0e-324 to 1.7e308 are accepted.
    return v == 0 || (v >= 5.0e-324L && v <= 1.7e308L);
}

void TcxCustomCalcEdit::DoEditKeyPress(char& Key)
{
    // Both comma and point type the locale separator, whichever key the user pressed.
    if (Key == ',' || Key == '.') Key = FormatSettings.DecimalSeparator;
    // Control characters such as backspace and Ctrl+V skip the check and reach the base handling.
    if (static_cast<unsigned char>(Key) >= 32 && !IsValidChar(Key)) {
        Key = 0;
        if (Properties()->BeepOnError()) MessageBeep(0);
        return;
    }
    TcxCustomPopupEdit::DoEditKeyPress(Key);
}

// A read-only edit never drops its calculator down.
bool TcxCustomCalcEdit::CanDropDown() { return !Properties()->ReadOnly(); }

void TcxCustomCalcEdit::DoInitPopup()
{
    TcxCustomPopupEdit::DoInitPopup();
    FSettingPopupControl = true;
    // The popup control is set again before each drop-down, under the same guard as in the
    // constructor.
    Properties()->SetPopupControl(FCalculator);
    FSettingPopupControl = false;
}

void TcxCustomCalcEdit::SetupPopupWindow()
{
    TcxCustomPopupEdit::SetupPopupWindow();
    // The handle is made before font and size are set, and the keypad is then sized from that
    // font.
    FCalculator->HandleNeeded();
    FCalculator->Font()->Assign(EditStyle()->Font());
    FCalculator->SetBounds(FCalculator->Left(), FCalculator->Top(), FCalculator->CalcSize().cx,
                           FCalculator->CalcSize().cy);
}

void TcxCustomCalcEdit::PopupWindowClosed(TObject* Sender)
{
    // An error left on the display is not kept as text; the value becomes 0.
    if (GetDisplayText() == GetResourceString(&scxSCalcError)) ChangeEditValue(Variant(0.0));
    if (Properties()->AutoSelect()) SelectAll();
    else {
        SetSelStart(Length(GetDisplayText()));
        SetSelLength(0);
    }
    TcxCustomPopupEdit::PopupWindowClosed(Sender);
}

void TcxCustomCalcEdit::PropertiesChanged(TObject* Sender)
{
    // The change raised by SetPopupControl is ignored here; the guard is set around every such
    // call.
    if (FSettingPopupControl) return;
    TcxCustomPopupEdit::PropertiesChanged(Sender);
    // The base constructor can raise a change before the calculator exists.
    if (!FCalculator || !Properties()) return;
    FCalculator->SetBeepOnError(Properties()->BeepOnError());
    FCalculator->SetPrecision(Properties()->Precision());
    FSettingPopupControl = true;
    Properties()->SetPopupControl(FCalculator);
    FSettingPopupControl = false;
}

void TcxCustomCalcEdit::PasteFromClipboard()
{
    // Pasting goes through the calculator's parsing, so only a number, or 0, reaches the display.
    if (DoEditing()) FCalculator->PasteFromClipboard();
}

void TcxCustomCalcEdit::DoEnter()
{
    // The display is synchronized with the value before the base entry handling runs.
    SynchronizeDisplayValue();
    TcxCustomPopupEdit::DoEnter();
}

void TcxCustomCalcEdit::DoExit()
{
    TcxCustomPopupEdit::DoExit();
    // After leaving, the display is rebuilt from the data binding, which can bring back unfocused
    // display formatting.
    DataBinding()->UpdateDisplayValue();
}
