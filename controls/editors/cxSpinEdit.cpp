/*
 * Implements a numeric spin editor on top of the mask edit. The properties hold the step sizes,
 * the value type (integer or float), the button layout and the edit permissions. The edit converts
 * between display text, edit value and a cached FCurrentValue. A spin goes from DoSpin to
 * CalculateNewValue to cxSpinEdit::SpinValue, which applies the step and the min/max rules, and
 * then writes the new text as a user change. Keys, mouse presses with a repeat timer and the wheel
 * all start spins, StopSpinning ends them, and the properties keep two or four edit buttons in
 * step with ShowFastButtons.
 */
#include "cxSpinEdit.h"

#include "Clipbrd.h"
#include "ExtCtrls.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "Windows.h"
#include "cxEditConsts.h"
#include "cxEditPaintUtils.h"
#include "cxVariants.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>

using cxClasses::GetResourceString;

const TcxResourceStringRec cxSEditNumericValueConvertError = {"cxSEditNumericValueConvertError",
                                                                "无效的数值"};
const TcxResourceStringRec scxSEditRepositorySpinItem = {"scxSEditRepositorySpinItem",
                                                           "SpinEdit|Represents a spin editor"};

QZ_ENUM_TYPEINFO(TcxSpinEditValueType, "vtInt", "vtFloat")
QZ_ENUM_TYPEINFO(TcxSpinEditButtonsPosition, "sbpHorzLeftRight", "sbpHorzRight", "sbpVert")

namespace {

// The last argument is the default value each property is published with.
void DefineSpinButtonsProps(std::vector<TPropInfo>& props)
{
    using B = TcxSpinEditButtons;
    props.push_back(PublishEnum<B>("Position", &B::Position, &B::SetPosition, sbpVert));
    props.push_back(PublishBool<B>("ShowFastButtons", &B::ShowFastButtons, &B::SetShowFastButtons, false));
}

void DefineSpinPropertiesProps(std::vector<TPropInfo>& props)
{
    using P = TcxCustomSpinEditProperties;
    props.push_back(PublishBool<P>("CanEdit", &P::CanEdit, &P::SetCanEdit, true));
    // Increment and LargeIncrement have no fixed default; IsIncrementStored and
    // IsLargeIncrementStored decide whether they are written.
    props.push_back(PublishFloat<P>("Increment", &P::Increment, &P::SetIncrement)
                        .StoredBy(StoredWhen(&P::IsIncrementStored)));
    props.push_back(PublishFloat<P>("LargeIncrement", &P::LargeIncrement, &P::SetLargeIncrement)
                        .StoredBy(StoredWhen(&P::IsLargeIncrementStored)));
    props.push_back(PublishObject<P>("SpinButtons", &P::SpinButtons, &P::SetSpinButtons));
    props.push_back(PublishBool<P>("UseCtrlIncrement", &P::UseCtrlIncrement, &P::SetUseCtrlIncrement, false));
    // Written only when IsValueTypeStored allows it, because ValueType can come from the default
    // values provider instead of the field.
    props.push_back(PublishEnum<P>("ValueType", &P::ValueType, &P::SetValueType, vtFloat)
                        .StoredBy(StoredWhen(&P::IsValueTypeStored)));
}

void DefineSpinEditProps(std::vector<TPropInfo>& props)
{
    using E = TcxCustomSpinEdit;
    // Value is written only when it is not equal to 0 (see IsValueStored).
    props.push_back(PublishVariant<E>("Value", &E::Value, &E::SetValue).StoredBy([](TObject* o) {
        return static_cast<E*>(o)->IsValueStored();
    }));
}

// Up and Down step by Increment, PageUp and PageDown by LargeIncrement (see DoEditKeyDown).
bool IsSpinKey(WORD Key) { return Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT; }

// Null, unassigned and the empty string all count as empty.
bool IsEmptyValue(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V) || (VarIsStr(V) && VarToStr(V).empty()); }

bool IsNumber(const Variant& V) { return VarIsNumeric(V) || VarIsFloat(V); }

// The spin edit whose view info is being calculated: its view data shows
// the button the keyboard holds.
thread_local TcxCustomSpinEdit* GCalculating = nullptr;

}  // namespace

QZ_CLASS_IMPL_PROPS(TcxSpinEditButtons, TPersistent, DefineSpinButtonsProps)
QZ_CLASS_IMPL(TcxSpinEditPropertiesValues, TcxTextEditPropertiesValues)
QZ_CLASS_IMPL(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo)
QZ_CLASS_IMPL(TcxSpinEditViewData, TcxCustomTextEditViewData)
QZ_CLASS_IMPL_PROPS(TcxCustomSpinEditProperties, TcxCustomMaskEditProperties, DefineSpinPropertiesProps)
QZ_CLASS_IMPL(TcxSpinEditProperties, TcxCustomSpinEditProperties)
QZ_CLASS_IMPL_PROPS(TcxCustomSpinEdit, TcxCustomMaskEdit, DefineSpinEditProps)
QZ_CLASS_IMPL(TcxSpinEdit, TcxCustomSpinEdit)

// ---- numbers ---------------------------------------------------------------------------------------

namespace cxSpinEdit {

// Accepts only a strict number: an optional sign, digits with one optional decimal separator from
// FormatSettings, then an optional exponent with at least one digit. Nothing may follow once the
// text is trimmed. The text is rebuilt with '.' as the decimal point for strtold. For example,
// with ',' as separator, " -1,5e3 " becomes "-1.5e3" and gives -1500, while "1e", "," and "1,2,3"
// are rejected.
bool TextToExtended(const std::string& AText, long double& AValue)
{
    std::string s = Trim(AText);
    if (s.empty()) return false;
    std::string c;   // the C form for strtold
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') c += s[i++];
    int digits = 0;
    auto readDigits = [&] {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            c += s[i++];
            ++digits;
        }
    };
    readDigits();
    // One side of the separator may be empty: "5," reads as 5 and ",5" as 0.5.
    if (i < s.size() && s[i] == FormatSettings.DecimalSeparator) {
        c += '.';
        ++i;
        readDigits();
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) c += s[i++];
        int expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            c += s[i++];
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    char* end = nullptr;
    long double v = std::strtold(c.c_str(), &end);
    if (end != c.c_str() + c.size()) return false;
    // Beyond even the extended range: a number all the same, out of bounds.
    AValue = v;
    return true;
}

// Rounds to the nearest integer with ties to even whatever rounding mode was active, then restores
// that mode; for example, 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double X)
{
    int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(X);
    std::fesetround(old);
    return r;
}

// With no real range (AMax not above AMin), it only adds the step. A value below AMin may only
// move up, landing on AMin; a value above AMax may only move down, to AMax. Inside the range, a
// sum that stays in range is kept. Otherwise ABoundsAction 0 refuses the spin and any other value
// clamps to the crossed bound. For example, value 8, step 5 and range 0..10 give a sum of 13,
// refused with 0 and 10 otherwise. Overflow returns false.
bool SpinValue(const Variant& AValue, double AStep, bool AIncreasing, double AMin, double AMax, int ABoundsAction,
               TcxSpinEditValueType AType, Variant& ANewValue)
{
    double v = IsNumber(AValue) ? AValue.AsDouble() : 0.0;
    auto sum = [&](Variant& R) {
        // Integer mode adds in int64 with overflow detection; a float current value is first
        // rounded half-even, so 2.5 + 1 gives 3. Otherwise the sum is a double, and an infinite
        // result is refused.
        if (AType == vtInt && std::fabs(AStep) < 9.2e18) {
            int64_t a = IsNumber(AValue) ? (VarIsFloat(AValue) ? int64_t(RoundHalfEven(v)) : AValue.AsInt64()) : 0;
            int64_t r;
            if (__builtin_add_overflow(a, int64_t(AStep), &r)) return false;
            R = Variant::FromInt64(r);
            return true;
        }
        double r = v + AStep;
        if (!std::isfinite(r)) return false;
        R = Variant(r);
        return true;
    };
    auto asType = [&](double X) {
        return AType == vtInt ? Variant::FromInt64(int64_t(RoundHalfEven(X))) : Variant(X);
    };
    if (!(AMax > AMin)) return sum(ANewValue);
    if (v < AMin) {
        if (!AIncreasing) return false;
        ANewValue = asType(AMin);
        return true;
    }
    if (v > AMax) {
        if (AIncreasing) return false;
        ANewValue = asType(AMax);
        return true;
    }
    Variant r;
    if (!sum(r)) return false;
    double x = r.AsDouble();
    if (x >= AMin && x <= AMax) {
        ANewValue = r;
        return true;
    }
    if (ABoundsAction == 0) return false;
    ANewValue = asType(x < AMin ? AMin : AMax);
    return true;
}

// Lays out up to four buttons in ARect, taking room from the right, and for sbpHorzLeftRight also
// from the left. Index 0 is down, 1 up, 2 fast down and 3 fast up, matching the signs in
// GetIncrement. sbpVert stacks 1 above 0 in a W-wide column; the horizontal positions use H-wide
// buttons. Fast buttons are F = (3H+1)/2 wide, so H 7 gives 11.
TSpinButtonsLayout CalculateSpinButtonsLayout(const TRect& ARect, int W, TcxSpinEditButtonsPosition APosition,
                                              bool AShowFast, bool AThemed, bool AHotFlat, int AThemedHeight)
{
    TSpinButtonsLayout L;
    TRect R = ARect;
    int rh = R.Bottom - R.Top;
    int H;
    if (AThemed) {
        // Themed: H is half the themed text height rounded up, so 15 gives 8.
        H = (AThemedHeight + 1) / 2;
    } else {
        // Classic: H comes from the arrow size that fits half the rect's height, so an arrow 3
        // high gives H = 4*3-3 = 9.
        TSize a = cxEditUtils::CalculateArrowSize(TSize{W + 2, rh / 2 + 2}, adUp);
        L.ArrowSize = a.cy;
        H = 4 * a.cy - 3;
    }
    int F = (3 * H + 1) / 2;
    // G is the one-pixel gap between the themed vertical pair, where the separator line is drawn.
    int G = AThemed ? 1 : 0;
    TRect* b = L.Buttons;
    if (AShowFast) {
        b[3] = TRect{R.Right - F, R.Top, R.Right, R.Bottom};
        R.Right -= F;
    }
    if (APosition == sbpVert) {
        b[1] = TRect{R.Right - W, R.Top, R.Right, R.Top + (rh - G) / 2};
        b[0] = TRect{R.Right - W, b[1].Bottom + G, R.Right, R.Bottom};
        R.Right -= W;
        // Hot-flat with an odd height gives the larger half to the up button. For example, rh 11
        // splits 5/6 and becomes 6/5, with no overlap.
        if (AHotFlat && b[1].Bottom - b[1].Top < b[0].Bottom - b[0].Top) {
            ++b[1].Bottom;
            ++b[0].Top;
        }
    } else {
        b[1] = TRect{R.Right - H, R.Top, R.Right, R.Bottom};
        R.Right -= H;
        if (AThemed) --R.Right;
        // Hot-flat buttons next to the text area reach one pixel further into it, here and in the
        // branches below.
        if (AHotFlat && APosition == sbpHorzLeftRight) --b[1].Left;
    }
    if (APosition == sbpHorzLeftRight) {
        if (AShowFast) {
            b[2] = TRect{R.Left, R.Top, R.Left + F, R.Bottom};
            R.Left += F;
        }
        b[0] = TRect{R.Left, R.Top, R.Left + H, R.Bottom};
        R.Left += H;
        if (AHotFlat) ++b[0].Right;
    } else if (APosition == sbpHorzRight) {
        b[0] = TRect{R.Right - H, R.Top, R.Right, R.Bottom};
        R.Right -= H;
        if (AHotFlat && !AShowFast) --b[0].Left;
    }
    if (APosition != sbpHorzLeftRight && AShowFast) {
        b[2] = TRect{R.Right - F, R.Top, R.Right, R.Bottom};
        R.Right -= F;
        if (AHotFlat) --b[2].Left;
    }
    // Themed layouts record a separator. For sbpHorzRight it is a vertical line on the down
    // button's right edge; for sbpVert it is a horizontal line in the gap under the up button.
    // sbpHorzLeftRight gets none.
    if (AThemed) {
        if (APosition == sbpHorzRight) {
            L.SeparatorLine[0] = TPoint{b[0].Right, b[0].Top};
            L.SeparatorLine[1] = TPoint{b[0].Right, b[0].Bottom - 1};
        } else if (APosition == sbpVert) {
            L.SeparatorLine[0] = TPoint{b[1].Left, b[1].Bottom};
            L.SeparatorLine[1] = TPoint{b[1].Right - 1, b[1].Bottom};
        }
    }
    return L;
}

// Initializes the mask edit first, then registers the spin properties class with the repository;
// later calls find it already registered and skip that.
void Initialize()
{
    cxMaskEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    if (r->IndexOfClass(TcxSpinEditProperties::StaticClass()) < 0)
        r->Register(TcxSpinEditProperties::StaticClass(), GetResourceString(&scxSEditRepositorySpinItem));
}

}  // namespace cxSpinEdit

// ---- spin buttons and assigned values ------------------------------------------------------------------

void TcxSpinEditButtons::Changed()
{
    // Only an owner that is edit properties is told about the change.
    if (auto* p = dynamic_cast<TcxCustomEditProperties*>(FOwner)) p->Changed();
}

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition Value)
{
    if (FPosition == Value) return;
    FPosition = Value;
    Changed();
}

void TcxSpinEditButtons::SetShowFastButtons(bool Value)
{
    if (FShowFastButtons == Value) return;
    FShowFastButtons = Value;
    Changed();
}

// Copies both fields directly inside BeginUpdate/EndUpdate, so the owner sees a single Changed for
// both instead of one per setter.
void TcxSpinEditButtons::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxSpinEditButtons*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    auto* p = dynamic_cast<TcxCustomEditProperties*>(FOwner);
    if (p) p->BeginUpdate();
    FPosition = s->FPosition;
    FShowFastButtons = s->FShowFastButtons;
    if (p) {
        p->Changed();
        p->EndUpdate();
    }
}

// Adds the ValueType assigned flag to what the base copies.
void TcxSpinEditPropertiesValues::Assign(TPersistent* Source)
{
    TcxTextEditPropertiesValues::Assign(Source);
    if (auto* s = dynamic_cast<TcxSpinEditPropertiesValues*>(Source)) ValueType = s->ValueType;
}

void TcxSpinEditPropertiesValues::RestoreDefaults()
{
    TcxTextEditPropertiesValues::RestoreDefaults();
    // ValueType false means the value type comes from the default values provider (see
    // ValueType()).
    ValueType = false;
}

// ---- view data and view info ------------------------------------------------------------------------

void TcxSpinEditViewData::CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& ARect,
                                                  int AIndex)
{
    // Marks the down and fast-down buttons as left-aligned when they sit to the left of the text
    // (sbpHorzLeftRight).
    TcxCustomTextEditViewData::CalculateButtonViewInfo(ACanvas, AViewInfo, ARect, AIndex);
    auto* p = static_cast<TcxCustomSpinEditProperties*>(Properties());
    TcxEditButtonViewInfo* b = AViewInfo->Button(AIndex);
    b->LeftAlignment = p->SpinButtons()->Position() == sbpHorzLeftRight && (b->ButtonIndex == 0 || b->ButtonIndex == 2);
}

void TcxSpinEditViewData::CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& ARect,
                                                int AIndex)
{
    // Buttons are asked for from the last to the first: all are laid out
    // at the first call.
    if (AIndex != AViewInfo->ButtonCount() - 1) return;
    // Computes the whole spin layout once. It writes the Bounds and VisibleBounds of up to four
    // view buttons, and for a spin view info also the arrow size, position and separator.
    auto* p = static_cast<TcxCustomSpinEditProperties*>(Properties());
    TcxCustomEditViewInfo* vi = AViewInfo;
    // The other buttons are not set up yet: the width is the first item's
    // in this button's style (every spin button has the same).
    TcxEditButtonViewInfo first;
    first.Assign(vi->Button(AIndex));
    TcxEditButton* item = p->Buttons()->Items(0);
    first.Kind = item->Kind();
    first.Width = item->Width();
    first.Glyph = item->HasGlyph() ? item->Glyph() : nullptr;
    // The width of one spin button, W in the layout.
    int W = cxEditUtils::GetEditButtonWidth(ACanvas, &first);
    // Hot-flat adjustments apply only without themes.
    bool hotFlat = !Themed && vi->Button(AIndex)->ButtonStyle == btsHotFlat;
    // Fast buttons need both the property and at least four view buttons.
    bool fast = p->SpinButtons()->ShowFastButtons() && vi->ButtonCount() >= 4;
    cxSpinEdit::TSpinButtonsLayout L = cxSpinEdit::CalculateSpinButtonsLayout(
        ARect, W, p->SpinButtons()->Position(), fast, Themed, hotFlat, ThemedTextHeight);
    // Measuring calculates a plain view info.
    if (auto* svi = dynamic_cast<TcxSpinEditViewInfo*>(vi)) {
        svi->ArrowSize = L.ArrowSize;
        svi->ButtonsPosition = p->SpinButtons()->Position();
        svi->SeparatorLine[0] = L.SeparatorLine[0];
        svi->SeparatorLine[1] = L.SeparatorLine[1];
    }
    // Spin buttons are always visible: the view's index is the button's.
    for (int k = 0; k < vi->ButtonCount() && k < 4; ++k) {
        vi->Button(k)->Bounds = L.Buttons[k];
        vi->Button(k)->VisibleBounds = L.Buttons[k];
    }
}

// Packs the view button into paint data. The raw State is clamped to 0..3 and mapped through the
// table, and the arrow size is at least 1.
void TcxSpinEditViewInfo::DrawButton(TcxCanvas* ACanvas, int AIndex)
{
    TcxEditButtonViewInfo* b = Button(AIndex);
    TcxSpinButtonPaintData d;
    d.BorderRect = InnerRect;
    d.Index = b->ButtonIndex;
    d.ButtonCount = ButtonCount();
    d.Position = ButtonsPosition;
    static const TcxButtonState states[4] = {cxbsDisabled, cxbsNormal, cxbsPressed, cxbsHot};
    d.State = states[std::clamp(b->State, 0, 3)];
    d.Inplace = IsInplace;
    d.Transparent = b->Transparent;
    d.BackgroundColor = FillColor;
    d.ArrowSize = std::max(1, ArrowSize);
    cxEditUtils::DrawSpinEditButton(ACanvas, d, b->Bounds, b->ButtonStyle);
}

// ---- the properties -------------------------------------------------------------------------------------

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner), FSpinButtons(std::make_unique<TcxSpinEditButtons>(this))
{
    // Installs the assigned-values object that carries the ValueType flag before SyncButtons adds
    // the two default buttons.
    ReplaceAssignedValues(std::make_unique<TcxSpinEditPropertiesValues>(this));
    SyncButtons();
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() = default;

TClass TcxCustomSpinEditProperties::GetEditClass() const { return TcxSpinEdit::StaticClass(); }

// When created during a spin edit's CalculateViewInfo, the view data copies that edit's key-held
// button.
std::unique_ptr<TcxCustomEditViewData> TcxCustomSpinEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                                    bool AIsInplace)
{
    auto d = std::make_unique<TcxSpinEditViewData>(this, AStyle, AIsInplace);
    if (GCalculating) d->KeyHeldButton = GCalculating->KeyHeldButton();
    return d;
}

// Keeps the edit buttons at 2, or 4 with fast buttons; extra buttons are deleted from the end.
// Updates are closed with EndUpdate(false), and the guard is cleared on every exit, including an
// exception.
void TcxCustomSpinEditProperties::SyncButtons()
{
    // Adding or freeing a button reports a change, which comes back here.
    if (FSyncingButtons) return;
    // Without FSpinButtons, the count is 2.
    int want = FSpinButtons && FSpinButtons->ShowFastButtons() ? 4 : 2;
    if (Buttons()->Count() == want) return;
    FSyncingButtons = true;
    BeginUpdate();
    try {
        while (Buttons()->Count() < want) Buttons()->Add();
        while (Buttons()->Count() > want) delete Buttons()->Items(Buttons()->Count() - 1);
    } catch (...) {
        EndUpdate(false);
        FSyncingButtons = false;
        throw;
    }
    EndUpdate(false);
    FSyncingButtons = false;
}

void TcxCustomSpinEditProperties::Changed()
{
    // Two buttons, four with the fast ones.
    SyncButtons();
    TcxCustomMaskEditProperties::Changed();
}

// Copies everything inside one update. The provider is copied first, so ValueType() can answer
// from it. The ValueType flag is cleared and set again only if the source had it set, so an
// unassigned source leaves this one following the provider. The spin fields are copied after the
// base Assign.
void TcxCustomSpinEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomSpinEditProperties*>(Source);
    if (!s) {
        TcxCustomMaskEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        SetDefaultValuesProvider(s->DefaultValuesProvider());
        SpinValues()->ValueType = false;
        if (s->SpinValues()->ValueType) SetValueType(s->FValueType);
        TcxCustomMaskEditProperties::Assign(Source);
        FCanEdit = s->FCanEdit;
        FIncrement = s->FIncrement;
        FLargeIncrement = s->FLargeIncrement;
        FSpinButtons->Assign(s->FSpinButtons.get());
        FUseCtrlIncrement = s->FUseCtrlIncrement;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomSpinEditProperties::SetCanEdit(bool Value)
{
    if (FCanEdit == Value) return;
    FCanEdit = Value;
    Changed();
}

// Returns the explicit value if one was assigned; otherwise the default values provider decides
// between float and integer; otherwise float.
TcxSpinEditValueType TcxCustomSpinEditProperties::ValueType() const
{
    if (SpinValues()->ValueType) return FValueType;
    if (IcxEditDefaultValuesProvider* p = DefaultValuesProvider()) return p->DefaultIsFloatValue() ? vtFloat : vtInt;
    return vtFloat;
}

// Even an unchanged value becomes assigned on the first call.
void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType Value)
{
    if (SpinValues()->ValueType && FValueType == Value) return;
    SpinValues()->ValueType = true;
    FValueType = Value;
    Changed();
}

// Non-numbers pass through unchanged. Float type yields a double. Integer type rounds floats
// half-even, so 2.5 gives 2, and keeps integers as int64.
void TcxCustomSpinEditProperties::ConvertToValueType(Variant& Value)
{
    if (!IsNumber(Value)) return;
    if (ValueType() == vtFloat) Value = Variant(Value.AsDouble());
    else if (VarIsFloat(Value)) Value = Variant::FromInt64(int64_t(cxSpinEdit::RoundHalfEven(Value.AsDouble())));
    else Value = Variant::FromInt64(Value.AsInt64());
}

// Empty becomes 0. Text is parsed with TextToExtended, with EConvertError when it is not a number.
// A date gives its date-time number and anything else its double. The result is then converted to
// the value type; for example, with vtInt and ',' as separator, "7,5" becomes 7.5 and then 8.
Variant TcxCustomSpinEditProperties::ValueToNumber(const Variant& Value)
{
    Variant r;
    if (IsEmptyValue(Value)) r = Variant::FromInt64(0);
    else if (VarIsStr(Value)) {
        long double x;
        if (!cxSpinEdit::TextToExtended(VarToStr(Value), x)) throw EConvertError(GetResourceString(&cxSEditNumericValueConvertError));
        r = Variant(double(x));
    } else if (cxVariants::IsDateVariant(Value)) r = Variant(double(VarToDateTime(Value)));
    else r = Variant(Value.AsDouble());
    ConvertToValueType(r);
    return r;
}

// 0 passed through ClampToRange and converted to the value type; used wherever an empty value
// needs a number.
Variant TcxCustomSpinEditProperties::ClampedZero()
{
    Variant r;
    ClampToRange(Variant(0.0), r);
    ConvertToValueType(r);
    return r;
}

// Text must be empty or a number whose magnitude is below 1.7e308. Other variants must be numbers,
// null, empty or dates. A valid value is replaced by its number through ValueToNumber, and a
// conversion error makes it invalid instead of throwing.
bool TcxCustomSpinEditProperties::IsEditValueValidEx(Variant& EditValue, bool)
{
    bool valid;
    if (VarIsStr(EditValue)) {
        long double x;
        valid = VarToStr(EditValue).empty() ||
                (cxSpinEdit::TextToExtended(VarToStr(EditValue), x) && std::fabs(x) < 1.7e308L);
    } else {
        valid = IsNumber(EditValue) || VarIsNull(EditValue) || VarIsEmpty(EditValue) ||
                cxVariants::IsDateVariant(EditValue);
    }
    if (!valid) return false;
    try {
        EditValue = ValueToNumber(EditValue);
    } catch (const EConvertError&) {
        return false;
    } catch (const EVariantError&) {
        return false;
    }
    return true;
}

// The base check runs first. When ChecksNumericText holds, non-empty text must parse to a finite
// number.
bool TcxCustomSpinEditProperties::CheckDisplayValue(Variant& AValue, bool AEditFocused)
{
    if (!TcxCustomMaskEditProperties::CheckDisplayValue(AValue, AEditFocused)) return false;
    if (!ChecksNumericText()) return true;
    std::string s = VarToStr(AValue);
    if (s.empty()) return true;
    long double x;
    if (!cxSpinEdit::TextToExtended(s, x) || !std::isfinite(double(x))) return false;
    // A number beyond the range shows as its plain text (it is clamped or
    // refused when the value is validated).
    if (MaxValue() != MinValue() && (x < MinValue() || x > MaxValue())) AValue = Variant(FloatToStr(double(x)));
    return true;
}

// The focused display text of ClampedZero.
std::string TcxCustomSpinEditProperties::GetDefaultDisplayValue()
{
    Variant d;
    PrepareDisplayValue(ClampedZero(), d, true);
    return VarToStr(d);
}

// When the user typed, the text is parsed, and a failure gives the conversion or out-of-bounds
// message. Otherwise the cached current value is used, or 0 without a spin edit. The display value
// becomes FloatToStr of the number, with ClampedZero for an empty result. A value outside a real
// min/max range is an error. DoValidate always runs last.
void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& DisplayValue, std::string& ErrorText, bool& Error,
                                                       TObject* AEdit)
{
    auto* edit = dynamic_cast<TcxCustomSpinEdit*>(AEdit);
    Variant value;
    if (edit && edit->TypedText()) {
        std::string text;
        Variant v;
        Error = !edit->TextToValue(VarToStr(DisplayValue), v, text, false);
        if (Error) ErrorText = text;
        value = v;
    } else {
        value = Variant(edit ? edit->CurrentValue() : 0.0);
    }
    if (!Error) {
        if (IsEmptyValue(value)) value = ClampedZero();
        DisplayValue = Variant(FloatToStr(value.AsDouble()));
        if (MaxValue() > MinValue() && (value.AsDouble() < MinValue() || value.AsDouble() > MaxValue())) {
            Error = true;
            ErrorText = GetResourceString(&cxSEditValueOutOfBounds);
        }
    }
    bool changed;
    DoValidate(DisplayValue, ErrorText, Error, AEdit, changed);
}

// ---- the edit -----------------------------------------------------------------------------------------------

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomMaskEdit(AOwner, AIsInplace)
{
    // The base's properties go now: what they report while freed (their
    // buttons) must not reach an edit whose mask mode still reads them.
    ActiveProperties()->OnPropertiesChanged = nullptr;
    InitializeEdit();
    // The mask mode reads the properties now in place.
    AfterRepositoryItemChange();
    PropertiesChanged(Properties());
    // Starts at integer 0 with no key-held button.
    SetEditValue(Variant::FromInt64(0));
    FKeyHeldButton = 0;
}

TcxCustomSpinEdit::~TcxCustomSpinEdit() = default;

// A value equal to 0 under VarEqualsEx is not written.
bool TcxCustomSpinEdit::IsValueStored()
{
    return !cxVariants::VarEqualsEx(Value(), Variant(0));
}

// Buttons 0 and 1 use Increment and buttons 2 and 3 use LargeIncrement; even buttons step down.
// Integer type rounds the step half-even, so an Increment of 2.5 steps by 2.
double TcxCustomSpinEdit::GetIncrement(int AButton)
{
    TcxCustomSpinEditProperties* p = Properties();
    double step = AButton >= 2 ? p->LargeIncrement() : p->Increment();
    if (p->ValueType() == vtInt) step = cxSpinEdit::RoundHalfEven(step);
    if (AButton == 0 || AButton == 2) step = -step;
    return step;
}

// Blank text gives ClampedZero when the provider requires a value, and Null otherwise. Other text
// must parse and fit the type's range: int64 bounds for vtInt, ±1.7e308 for float. On failure it
// throws when ARaise is set; otherwise it returns false with AValue set to the typed
// FCurrentValue. Integers are rounded with nearbyint under the current rounding mode.
bool TcxCustomSpinEdit::TextToValue(const std::string& AText, Variant& AValue, std::string& AErrorText, bool ARaise)
{
    TcxCustomSpinEditProperties* p = Properties();
    AErrorText.clear();
    if (Trim(AText).empty()) {
        IcxEditDefaultValuesProvider* d = p->DefaultValuesProvider();
        if (d && d->DefaultRequired()) AValue = p->ClampedZero();
        else AValue = Null();
        return true;
    }
    long double x;
    bool ok = cxSpinEdit::TextToExtended(AText, x);
    if (ok) {
        bool inRange = p->ValueType() == vtInt ? (x > -9223372036854775808.0L && x < 9223372036854775807.0L)
                                               : (x > -1.7e308L && x < 1.7e308L);
        if (!inRange) {
            ok = false;
            AErrorText = GetResourceString(&cxSEditValueOutOfBounds);
        }
    }
    if (!ok) {
        if (AErrorText.empty()) AErrorText = GetResourceString(&cxSEditNumericValueConvertError);
        if (ARaise) throw Exception(AErrorText);
        AValue = Variant(FCurrentValue);
        p->ConvertToValueType(AValue);
        return false;
    }
    if (p->ValueType() == vtInt) AValue = Variant::FromInt64(int64_t(std::nearbyint(x)));
    else AValue = Variant(double(x));
    p->ConvertToValueType(AValue);
    return true;
}

Variant TcxCustomSpinEdit::DisplayValueToEditValue(const std::string& AText)
{
    // Typing passes through here at every change: an unfinished number
    // ("-", "1e") keeps the value last shown; reading Value reports it.
    Variant v;
    std::string error;
    TextToValue(AText, v, error, false);
    return v;
}

// When focused, typed text is parsed and bad text throws; without typing, the cached FCurrentValue
// is used, and a non-number becomes 0. When unfocused, the stored edit value is used: a string is
// returned as it is, and any other non-number becomes ClampedZero. The result has the value type.
Variant TcxCustomSpinEdit::GetValue()
{
    TcxCustomSpinEditProperties* p = Properties();
    Variant r;
    if (Focused()) {
        if (FTypedText) {
            std::string error;
            TextToValue(GetDisplayText(), r, error, true);
        } else {
            r = Variant(FCurrentValue);
        }
        if (!IsNumber(r)) r = Variant::FromInt64(0);
    } else {
        Variant v = GetEditValue();
        if (IsNumber(v)) r = v;
        else if (VarIsStr(v)) return v;
        else r = p->ClampedZero();
    }
    p->ConvertToValueType(r);
    return r;
}

// Non-numbers are ignored. Numbers are checked and typed by IsEditValueValidEx before they are
// stored.
void TcxCustomSpinEdit::SetValue(const Variant& AValue)
{
    if (!IsNumber(AValue)) return;
    Variant v = AValue;
    if (Properties()->IsEditValueValidEx(v, Focused())) SetEditValue(v);
}

std::string TcxCustomSpinEdit::ValueToDisplayText(const Variant& AValue)
{
    Variant d;
    Properties()->PrepareDisplayValue(AValue, d, Focused());
    return VarToStr(d);
}

// Starts from GetValue, or from FCurrentValue when the typed text does not parse. A string value
// is converted through ValueToNumber, which can throw EConvertError.
bool TcxCustomSpinEdit::CalculateNewValue(int AButton, Variant& ANewValue)
{
    TcxCustomSpinEditProperties* p = Properties();
    Variant v;
    try {
        v = GetValue();
    } catch (const Exception&) {
        // Typed text that is no number: the step starts from the value last shown.
        v = Variant(FCurrentValue);
    }
    if (VarIsStr(v)) v = p->ValueToNumber(v);
    // Buttons 1 and 3 increase, matching their positive steps in GetIncrement.
    bool up = AButton == 1 || AButton == 3;
    if (!cxSpinEdit::SpinValue(v, GetIncrement(AButton), up, p->MinValue(), p->MaxValue(), p->GetBoundsAction(),
                               p->ValueType(), ANewValue))
        return false;
    p->ConvertToValueType(ANewValue);
    return true;
}

// Change events stay locked for the whole spin and are unlocked on every exit. A spin needs a new
// value and DoEditing's permission. The new text goes in as a user change, and the result is true
// only if the displayed text changed. The selection is then kept or the caret moves to the end,
// and with ImmediatePost a valid value is posted at once.
bool TcxCustomSpinEdit::DoSpin(int AButton)
{
    bool result = false;
    LockChangeEvents(true);
    try {
        Variant nv;
        if (CalculateNewValue(AButton, nv) && DoEditing()) {
            std::string before = GetDisplayText();
            std::string text = ValueToDisplayText(nv);
            int selStart = SelStart(), selLength = SelLength();
            // Cached before the text changes, so change handlers find the new number in
            // FCurrentValue.
            FCurrentValue = nv.AsDouble();
            UserChange([&] {
                InternalSetDisplayValue(Variant(text));
                ChangeHandler(this);
            });
            result = GetDisplayText() != before;
            if (result) {
                SetModifiedAfterEnter(true);
                if (Properties()->KeepsSelectionOnSpin()) {
                    SetSelStart(selStart);
                    SetSelLength(selLength);
                } else {
                    SetSelStart(Length(GetDisplayText()));
                    SetSelLength(0);
                }
                if (Properties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) {
                    PostEditValue(false);
                    SynchronizeDisplayValue();
                }
            }
        }
    } catch (...) {
        LockChangeEvents(false);
        throw;
    }
    LockChangeEvents(false);
    return result;
}

// Refreshes FCurrentValue from the edit value, or from ClampedZero when that is invalid, before
// the base rewrites the text.
void TcxCustomSpinEdit::SynchronizeDisplayValue()
{
    Variant v = GetEditValue();
    if (Properties()->IsEditValueValidEx(v, Focused())) FCurrentValue = v.AsDouble();
    else FCurrentValue = Properties()->ClampedZero().AsDouble();
    TcxCustomMaskEdit::SynchronizeDisplayValue();
}

void TcxCustomSpinEdit::SynchronizeEditValue()
{
    TcxCustomMaskEdit::SynchronizeEditValue();
    // An empty value counts as 0, as everywhere else in the edit.
    Variant v = GetEditValue();
    FCurrentValue = IsNumber(v) ? v.AsDouble() : 0.0;
}

// A change counts as typed only if a key produced a character since the last change; this handler
// consumes the flag.
void TcxCustomSpinEdit::ChangeHandler(TObject* Sender)
{
    FTypedText = FKeyTyped;
    TcxCustomMaskEdit::ChangeHandler(Sender);
    FKeyTyped = false;
}

// With a real range, a value outside it is moved to the nearer bound through SetValue. FUserChange
// follows ModifiedAfterEnter meanwhile and is restored on every exit.
void TcxCustomSpinEdit::KeepEditValueInBounds()
{
    TcxCustomSpinEditProperties* p = Properties();
    if (!(p->MaxValue() > p->MinValue())) return;
    bool old = FUserChange;
    FUserChange = ModifiedAfterEnter();
    try {
        Variant v;
        try {
            v = GetValue();
        } catch (const Exception&) {
            // Unfinished typed text stays for the user to finish; it is
            // checked when the value is validated.
            FUserChange = old;
            return;
        }
        double x = IsNumber(v) ? v.AsDouble() : 0.0;
        if (x < p->MinValue()) SetValue(Variant(p->MinValue()));
        else if (x > p->MaxValue()) SetValue(Variant(p->MaxValue()));
    } catch (...) {
        FUserChange = old;
        throw;
    }
    FUserChange = old;
}

void TcxCustomSpinEdit::PropertiesChanged(TObject* Sender)
{
    TcxCustomMaskEdit::PropertiesChanged(Sender);
    // Only at run time, and only after the user modified the value since entering.
    if (!IsDesigning() && ModifiedAfterEnter() && Properties()) KeepEditValueInBounds();
}

// ---- keys and characters ----------------------------------------------------------------------------------

bool TcxCustomSpinEdit::CanKeyDownModifyEdit(WORD Key, TShiftState Shift)
{
    // Delete and Shift+Insert are the keys treated as changing the text; DoEditKeyDown blocks them
    // when CanEdit is false.
    if (Key == VK_DELETE) return true;
    if (Key == VK_INSERT && Shift.Contains(ssShift)) return true;
    return false;
}

// A spin key (with Ctrl when UseCtrlIncrement is set) spins instead of editing: PageUp gives
// button 3, Up 1, Down 0 and PageDown 2. FKeyHeldButton stores button + 1, so 0 means none, and
// the buttons repaint only when it changes. Any other key stops spinning and, except Escape, marks
// typing.
void TcxCustomSpinEdit::DoEditKeyDown(WORD& Key, TShiftState Shift)
{
    FKeyTyped = false;
    TcxCustomSpinEditProperties* p = Properties();
    if (IsSpinKey(Key) && (!p->UseCtrlIncrement() || Shift.Contains(ssCtrl))) {
        // If the data is not yet modified, DoEditing must allow editing; when it refuses, the key
        // is swallowed.
        if (!DataBinding()->IsModified() && !DoEditing()) {
            Key = 0;
            return;
        }
        int button = Key == VK_PRIOR ? 3 : Key == VK_UP ? 1 : Key == VK_DOWN ? 0 : 2;
        if (FKeyHeldButton != button + 1) {
            FKeyHeldButton = button + 1;
            RepaintButtons();
        }
        if (MouseCapture()) SetMouseCapture(false);
        Key = 0;
        DoSpin(button);
        return;
    }
    StopSpinning();
    if (Key != VK_ESCAPE) FKeyTyped = true;
    if (!p->CanEdit() && CanKeyDownModifyEdit(Key, Shift)) {
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    TcxCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TcxCustomSpinEdit::KeyUp(WORD& Key, TShiftState Shift)
{
    FKeyTyped = false;
    // The key is saved before the base handler can change it.
    WORD key = Key;
    TcxCustomMaskEdit::KeyUp(Key, Shift);
    if (IsSpinKey(key)) StopSpinning();
}

// Accepts signs, digits, exponent letters, the decimal separator (float type only), control
// characters and ValidChars. With CanEdit false, backspace and printable characters are refused.
bool TcxCustomSpinEdit::IsValidChar(char AChar)
{
    unsigned char c = static_cast<unsigned char>(AChar);
    TcxCustomSpinEditProperties* p = Properties();
    bool valid = AChar == '+' || AChar == '-' || (AChar >= '0' && AChar <= '9') || AChar == 'E' || AChar == 'e' ||
                 (p->ValueType() == vtFloat && AChar == FormatSettings.DecimalSeparator) || c < 32 ||
                 p->ValidChars.test(c);
    if (valid && !p->CanEdit() && (c == 8 || c >= 32)) valid = false;
    return valid;
}

void TcxCustomSpinEdit::DoEditKeyPress(char& Key)
{
    // Either '.' or ',' types the locale separator, which IsValidChar then refuses for integer
    // values.
    if (Key == ',' || Key == '.') Key = FormatSettings.DecimalSeparator;
    unsigned char c = static_cast<unsigned char>(Key);
    // Control characters other than backspace pass without this check.
    if ((c == 8 || c >= 32) && !IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    // A character typed (not only a key gone down) makes the next change typing.
    if (c >= 32 || c == 8) FKeyTyped = true;
    TcxCustomMaskEdit::DoEditKeyPress(Key);
}

bool TcxCustomSpinEdit::InnerWideChar(char32_t ACh)
{
    // No character beyond ASCII is part of a number.
    MessageBeep(0);
    return true;
}

void TcxCustomSpinEdit::PasteFromClipboard()
{
    // Only user actions are blocked when CanEdit is false.
    if (FUserChange && !Properties()->CanEdit()) return;
    TcxCustomMaskEdit::PasteFromClipboard();
}

void TcxCustomSpinEdit::CutToClipboard()
{
    if (FUserChange && !Properties()->CanEdit()) return;
    TcxCustomMaskEdit::CutToClipboard();
}

// ---- mouse and spinning ---------------------------------------------------------------------------------------

int TcxCustomSpinEdit::PressedViewButton() const
{
    // Returns the spin index (ButtonIndex) of the pressed view button, or -1 when none is pressed
    // or the index is out of range.
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi || vi->PressedButtonIndex < 0 || vi->PressedButtonIndex >= vi->ButtonCount()) return -1;
    return vi->Button(vi->PressedButtonIndex)->ButtonIndex;
}

UINT TcxCustomSpinEdit::RepeatInterval() const { return FRepeatTimer ? FRepeatTimer->Interval() : 0; }

// Ignored while a key holds a button. Spins once at once; unless read-only, a new timer repeats
// the spin after 400 ms and then every 100 ms.
void TcxCustomSpinEdit::DoButtonDown(int AButtonIndex)
{
    TcxCustomMaskEdit::DoButtonDown(AButtonIndex);
    if (FKeyHeldButton != 0) return;
    int pressed = PressedViewButton();
    if (pressed < 0) return;
    DoSpin(pressed);
    if (Properties()->ReadOnly()) return;
    FRepeatTimer = std::make_unique<TTimer>(nullptr);
    FRepeatTimer->SetInterval(400);
    FRepeatTimer->OnTimer = [this](TObject* s) { RepeatTimerHandler(s); };
    FRepeatTimer->SetEnabled(true);
}

// Repeats whichever button is pressed at the time of the tick.
void TcxCustomSpinEdit::RepeatTimerHandler(TObject*)
{
    if (!FRepeatTimer) return;
    if (FRepeatTimer->Interval() == 400) FRepeatTimer->SetInterval(100);
    int pressed = PressedViewButton();
    if (pressed >= 0) DoSpin(pressed);
}

void TcxCustomSpinEdit::RepaintButtons()
{
    if (!IsContainerDestroying()) ShortRefreshContainer(false);
}

// Ends both key and mouse spinning: clears the held key, frees the timer and resets the pressed
// state of the first two view buttons. A held key repaints through the container; a pressed button
// look only invalidates.
void TcxCustomSpinEdit::StopSpinning()
{
    bool keyHeld = FKeyHeldButton != 0;
    FKeyHeldButton = 0;
    FRepeatTimer.reset();
    TcxCustomEditViewInfo* vi = EditViewInfo();
    bool pressedDrawn = false;
    if (vi)
        for (int k = 0; k < vi->ButtonCount() && k < 2; ++k)
            if (vi->Button(k)->State == ebsPressed) {
                vi->Button(k)->State = ebsNormal;
                if (vi->PressedButtonIndex == k) vi->PressedButtonIndex = -1;
                pressedDrawn = true;
            }
    if (keyHeld) RepaintButtons();
    else if (pressedDrawn && HandleAllocated()) Invalidate();
    if (MouseCapture()) SetMouseCapture(false);
}

// Exposes this edit through GCalculating to CreateViewData during the base calculation. The
// previous value is restored afterwards, also on an exception, so nested calculations unwind in
// order.
void TcxCustomSpinEdit::CalculateViewInfo(const TPoint& P, bool AAllowHot)
{
    TcxCustomSpinEdit* old = GCalculating;
    GCalculating = this;
    try {
        TcxCustomMaskEdit::CalculateViewInfo(P, AAllowHot);
    } catch (...) {
        GCalculating = old;
        throw;
    }
    GCalculating = old;
}

bool TcxCustomSpinEdit::RefreshContainer(const TPoint& P, int AButton, TShiftState AShift, bool AIsMouseEvent)
{
    bool result = TcxCustomMaskEdit::RefreshContainer(P, AButton, AShift, AIsMouseEvent);
    TcxCustomEditViewInfo* vi = EditViewInfo();
    // No pressed view button is left, so a running repeat timer is stopped.
    if (vi && vi->ButtonCount() > 0 && vi->PressedButtonIndex < 0 && FRepeatTimer) StopSpinning();
    return result;
}

void TcxCustomSpinEdit::FocusChanged()
{
    TcxCustomMaskEdit::FocusChanged();
    StopSpinning();
}

void TcxCustomSpinEdit::DblClick()
{
    TcxCustomMaskEdit::DblClick();
    if (PressedViewButton() < 0) StopSpinning();
}

// After the base declines, wheel down spins button 0 and wheel up spins button 1.
bool TcxCustomSpinEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    if (TcxCustomMaskEdit::DoMouseWheelDown(Shift, MousePos)) return true;
    if (!CanProcessMouseWheel(Shift)) return false;
    DoSpin(0);
    return true;
}

bool TcxCustomSpinEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    if (TcxCustomMaskEdit::DoMouseWheelUp(Shift, MousePos)) return true;
    if (!CanProcessMouseWheel(Shift)) return false;
    DoSpin(1);
    return true;
}

// Any mouse release ends spinning.
void TcxCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxCustomMaskEdit::MouseUp(Button, Shift, X, Y);
    StopSpinning();
}
