/*
 * Implements a text editor in four parts. A properties object holds the text settings: case, echo
 * mode, maximum length, value range, display format and lookup items. Flags record which of these
 * were set explicitly; the rest fall back to a default-values provider. View data turns an edit
 * value into drawn text, text rectangles, draw flags and a content size, and a view info paints
 * that text and decides when a hint is needed. The control hosts an inner Windows edit and routes
 * its messages, keys and clipboard operations back to the container. Edit values flow through
 * FormatEditValue and DisplayValueToDisplayText into the inner edit, while typed text flows back
 * through InnerTextChanged and SynchronizeEditValue; FSynchronizing keeps text set by code from
 * being read back as typing.
 */
#include "cxTextEdit.h"

#include "ComponentStreams.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "cxEditConsts.h"
#include "cxEditPaintUtils.h"
#include "cxGraphics.h"
#include "cxRegExpr.h"
#include "cxTextEditLookupData.h"
#include "cxVariants.h"
#include "Clipbrd.h"
#include "Windows.h"

#include <algorithm>
#include <climits>

using cxClasses::GetResourceString;

// Gives the streaming system the names of the two enums that are published as properties below.
QZ_ENUM_TYPEINFO(TcxEditEchoMode, "eemNormal", "eemPassword")
QZ_ENUM_TYPEINFO(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")

namespace {

// Publishes the streamed properties with their getter, setter and default. MaxLength has no fixed
// default, because its effective value may come from the provider, so IsMaxLengthStored decides
// whether it is written.
void DefineTextPropertiesProps(std::vector<TPropInfo>& props)
{
    using P = TcxCustomTextEditProperties;
    props.push_back(PublishEnum<P>("CharCase", &P::CharCase, &P::SetCharCase, ecNormal));
    props.push_back(PublishEnum<P>("EchoMode", &P::EchoMode, &P::SetEchoMode, eemNormal));
    props.push_back(PublishBool<P>("HideSelection", &P::HideSelection, &P::SetHideSelection, true));
    props.push_back(PublishObject<P>("LookupItems", &P::LookupItems, &P::SetLookupItems));
    props.push_back(PublishBool<P>("LookupItemsSorted", &P::LookupItemsSorted, &P::SetLookupItemsSorted, false));
    props.push_back(PublishInt<P>("MaxLength", &P::MaxLength, &P::SetMaxLength)
                        .StoredBy(StoredWhen(&P::IsMaxLengthStored)));
    props.push_back(PublishBool<P>("OEMConvert", &P::OEMConvert, &P::SetOEMConvert, false));
}

// Letters a..z only change case; everything else keeps its characters.
std::string ApplyCharCase(const std::string& AText, TEditCharCase ACase)
{
    // Works byte by byte, so bytes of multi-byte UTF-8 characters (all 0x80 or above) are never
    // touched: "aÄb" in ecUpperCase becomes "AÄB".
    if (ACase == ecNormal) return AText;
    std::string r = AText;
    for (char& c : r) {
        if (ACase == ecUpperCase && c >= 'a' && c <= 'z') c = char(c - 32);
        else if (ACase == ecLowerCase && c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return r;
}

// A rectangle with zero or negative width or height counts as empty, e.g. {10, 0, 10, 5}.
bool IsEmptyRect(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

}  // namespace

QZ_CLASS_IMPL(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues)
QZ_CLASS_IMPL_PROPS(TcxCustomTextEditProperties, TcxCustomEditProperties, DefineTextPropertiesProps)
QZ_CLASS_IMPL(TcxTextEditProperties, TcxCustomTextEditProperties)
QZ_CLASS_IMPL(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo)
QZ_CLASS_IMPL(TcxCustomTextEditViewData, TcxCustomEditViewData)

// ---- assigned values ------------------------------------------------------------------------

void TcxTextEditPropertiesValues::Assign(TPersistent* Source)
{
    // The four extra flags are copied only from a source of the same type; the base then copies
    // its own flags for any source.
    if (auto* v = dynamic_cast<TcxTextEditPropertiesValues*>(Source)) {
        DisplayFormat = v->DisplayFormat;
        MaxLength = v->MaxLength;
        MaxValue = v->MaxValue;
        MinValue = v->MinValue;
    }
    TcxCustomEditPropertiesValues::Assign(Source);
}

void TcxTextEditPropertiesValues::RestoreDefaults()
{
    TcxCustomEditPropertiesValues::RestoreDefaults();
    // The base defaults are restored first; then all four flags are cleared so the getters fall
    // back to the provider's defaults.
    DisplayFormat = MaxLength = MaxValue = MinValue = false;
}

// ---- properties --------------------------------------------------------------------------------

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner)
{
    // The base made the base class's assigned values; these properties keep
    // four more flags.
    ReplaceAssignedValues(std::make_unique<TcxTextEditPropertiesValues>(this));
    // Any change to the lookup list, including one made by Assign, reaches LookupItemsChanged.
    FLookupItems = std::make_unique<TStringList>();
    FLookupItems->OnChange = [this](TObject*) { LookupItemsChanged(); };
    // Registering with the format controller is what makes FormatChanged run when formats change;
    // the destructor removes the registration, and the two calls must stay paired.
    cxFormats::GetFormatController()->AddListener(this);
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties()
{
    cxFormats::GetFormatController()->RemoveListener(this);
}

void TcxCustomTextEditProperties::FormatChanged()
{
    // The flag is raised only for the duration of Changed, so code reached from Changed can tell
    // that a format change caused it.
    FFormatChanging = true;
    Changed();
    FFormatChanging = false;
}

void TcxCustomTextEditProperties::AlignmentChanged()
{
    // The BeginUpdate/EndUpdate pair brackets whatever notifications the base alignment handling
    // produces.
    BeginUpdate();
    TcxCustomEditProperties::AlignmentChanged();
    EndUpdate();
}

void TcxCustomTextEditProperties::SetAlignment(TcxEditAlignment* Value)
{
    BeginUpdate();
    TcxCustomEditProperties::SetAlignment(Value);
    EndUpdate();
}

std::string TcxCustomTextEditProperties::GetValidationErrorText(int AErrorKind)
{
    // Kind 1 is the out-of-range error that ValidateRange reports.
    if (AErrorKind == 1) return GetResourceString(&cxSEditValueOutOfBounds);
    return TcxCustomEditProperties::GetValidationErrorText(AErrorKind);
}

TClass TcxCustomTextEditProperties::GetEditClass() const { return TcxTextEdit::StaticClass(); }

TClass TcxCustomTextEditProperties::GetLookupDataClass() const
{
    return TcxCustomTextEditLookupData::StaticClass();
}

TClass TcxCustomTextEditProperties::GetViewInfoClass() const { return TcxCustomTextEditViewInfo::StaticClass(); }

std::unique_ptr<TcxCustomEditViewData> TcxCustomTextEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                                   bool AIsInplace)
{
    return std::make_unique<TcxCustomTextEditViewData>(this, AStyle, AIsInplace);
}

int TcxCustomTextEditProperties::GetDefaultMaxLength()
{
    // Without a provider the default is 0; ReplaceSelectionLimited treats a limit of 0 or less as
    // no limit.
    return DefaultValuesProvider() ? DefaultValuesProvider()->DefaultMaxLength() : 0;
}

int TcxCustomTextEditProperties::MaxLength()
{
    // An explicitly assigned value wins even when it equals the provider default; otherwise the
    // provider's current default is read on each call.
    return AssignedValues_()->MaxLength ? FMaxLength : GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(int Value)
{
    // Negative lengths become 0. The early return needs the flag to be already set, so assigning a
    // value equal to the default still marks it as assigned and fires Changed.
    if (Value < 0) Value = 0;
    if (AssignedValues_()->MaxLength && FMaxLength == Value) return;
    FMaxLength = Value;
    AssignedValues_()->MaxLength = true;
    Changed();
}

double TcxCustomTextEditProperties::MaxValue()
{
    if (AssignedValues_()->MaxValue) return FMaxValue;
    return DefaultValuesProvider() ? DefaultValuesProvider()->DefaultMaxValue() : 0;
}

double TcxCustomTextEditProperties::MinValue()
{
    if (AssignedValues_()->MinValue) return FMinValue;
    return DefaultValuesProvider() ? DefaultValuesProvider()->DefaultMinValue() : 0;
}

void TcxCustomTextEditProperties::SetMaxValue(double Value)
{
    // An assigned minimum caps the new maximum from below: with MinValue 10, SetMaxValue(5) stores
    // 10. SetMinValue mirrors this against an assigned maximum.
    if (AssignedValues_()->MinValue && Value < FMinValue) Value = FMinValue;
    if (AssignedValues_()->MaxValue && FMaxValue == Value) return;
    FMaxValue = Value;
    AssignedValues_()->MaxValue = true;
    Changed();
}

void TcxCustomTextEditProperties::SetMinValue(double Value)
{
    if (AssignedValues_()->MaxValue && Value > FMaxValue) Value = FMaxValue;
    if (AssignedValues_()->MinValue && FMinValue == Value) return;
    FMinValue = Value;
    AssignedValues_()->MinValue = true;
    Changed();
}

std::string TcxCustomTextEditProperties::DisplayFormat()
{
    // The lookup order is an own assigned format (even an empty one), then a non-empty provider
    // format, then the class default.
    if (AssignedValues_()->DisplayFormat) return FDisplayFormat;
    if (DefaultValuesProvider()) {
        std::string f = DefaultValuesProvider()->DefaultDisplayFormat();
        if (!f.empty()) return f;
    }
    return GetDefaultDisplayFormat();
}

void TcxCustomTextEditProperties::SetDisplayFormat(const std::string& Value)
{
    if (AssignedValues_()->DisplayFormat && FDisplayFormat == Value) return;
    FDisplayFormat = Value;
    AssignedValues_()->DisplayFormat = true;
    Changed();
}

// Generates setters for plain fields that have no assigned-value flag; Changed fires only when the
// value really differs.
#define QZ_TEXT_SETTER(Name, Type, Field)                         \
    void TcxCustomTextEditProperties::Set##Name(Type Value)       \
    {                                                             \
        if (Field == Value) return;                               \
        Field = Value;                                            \
        Changed();                                                \
    }
QZ_TEXT_SETTER(CharCase, TEditCharCase, FCharCase)
QZ_TEXT_SETTER(EchoMode, TcxEditEchoMode, FEchoMode)
QZ_TEXT_SETTER(HideCursor, bool, FHideCursor)
QZ_TEXT_SETTER(HideSelection, bool, FHideSelection)
QZ_TEXT_SETTER(OEMConvert, bool, FOEMConvert)
#undef QZ_TEXT_SETTER

void TcxCustomTextEditProperties::SetIncrementalSelection(bool Value)
{
    if (FIncrementalSelection == Value) return;
    FIncrementalSelection = Value;
    // Only a fixed-list editor reacts to this setting, so only then are listeners notified.
    if (GetEditingStyle() == tesFixedList) Changed();
}

void TcxCustomTextEditProperties::DisplayValueToDisplayText(std::string& AText)
{
    // A password shows one '*' for each character that Length counts, and case rules are then
    // skipped; every other mode applies the character case.
    if (FEchoMode == eemPassword) AText = std::string(size_t(Length(AText)), '*');
    else AText = ApplyCharCase(AText, FCharCase);
}

void TcxCustomTextEditProperties::DoNewLookupDisplayText(TObject* Sender, const std::string& AText)
{
    if (OnNewLookupDisplayText) OnNewLookupDisplayText(Sender, AText);
}

bool TcxCustomTextEditProperties::FindLookupText(const std::string& AText)
{
    // Comparison is case-insensitive through AnsiUpperCase and scans the items linearly, so it
    // does not depend on the list being sorted.
    std::string u = AnsiUpperCase(AText);
    for (int i = 0; i < FLookupItems->Count(); ++i)
        if (AnsiUpperCase(FLookupItems->Strings(i)) == u) return true;
    return false;
}

bool TcxCustomTextEditProperties::CheckDisplayValue(Variant& AValue, bool)
{
    std::string s = VarToStr(AValue);
    bool accepted = true;
    TcxTextEditingStyle style = GetEditingStyle();
    // Empty text is always accepted. In the list styles, when lookup data is used, the text must
    // match a lookup item; the second parameter takes no part.
    if (!s.empty() && (style == tesList || style == tesFixedList) && UseLookupData()) accepted = FindLookupText(s);
    // An accepted value is written back with the character case applied, so callers receive the
    // text as it will be stored.
    if (accepted) AValue = Variant(ApplyCharCase(s, FCharCase));
    return accepted;
}

bool TcxCustomTextEditProperties::IsEditValueValid(const Variant& AEditValue, bool AEditFocused)
{
    // Null and non-string values (numbers, dates) always pass here; only strings go through the
    // lookup check.
    if (VarIsNull(AEditValue) || !VarIsStr(AEditValue)) return true;
    Variant v = AEditValue;
    return CheckDisplayValue(v, AEditFocused);
}

std::string TcxCustomTextEditProperties::FormatNumber(double X, bool AEditFocused)
{
    IcxEditDefaultValuesProvider* p = DefaultValuesProvider();
    // An unfocused editor uses the effective display format, or FloatToStr when that format is
    // empty.
    if (!AEditFocused) {
        std::string f = DisplayFormat();
        return f.empty() ? FloatToStr(X) : FormatFloat(f, X);
    }
    std::string f;
    bool fixed = false;
    // When focused and there is no get-text handler, the choice is: own assigned format, then the
    // provider's non-empty format, then fixed notation if the provider reports a display format
    // (currency values count unless dfoNoCurrencyValue is set).
    if (!p || !p->HasGetTextHandler()) {
        if (AssignedValues_()->DisplayFormat) f = FDisplayFormat;
        else if (p && !p->DefaultDisplayFormat().empty()) f = p->DefaultDisplayFormat();
        else if (p) fixed = p->HasDisplayFormat(!(GetDisplayFormatOptions() & dfoNoCurrencyValue));
    }
    // Without a provider the precision is 15, so a focused 1.5 with nothing else set goes through
    // the general format and shows "1.5".
    int precision = p ? p->DefaultPrecision() : 15;
    if (fixed) return FloatToStrF(X, ffFixed, precision, FormatSettings.CurrencyDecimals);
    if (!f.empty()) return FormatFloat(f, X);
    return FloatToStrF(X, ffGeneral, precision, 0);
}

void TcxCustomTextEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused)
{
    // Editors with non-numeric values show the edit value as a plain string.
    if (!IsEditValueNumeric()) {
        DisplayValue = Variant(VarToStr(AEditValue));
        return;
    }
    // Null, unassigned and empty-string values all show as empty text instead of failing
    // conversion.
    if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) ||
        (VarIsStr(AEditValue) && VarToStr(AEditValue).empty())) {
        DisplayValue = Variant(std::string());
        return;
    }
    double x;
    // Numeric variants convert directly and strings are parsed; any other variant throws
    // EConvertError, which GetDisplayText, DrawText and SynchronizeDisplayValue catch.
    if (VarIsNumeric(AEditValue) || VarIsFloat(AEditValue)) x = AEditValue.AsDouble();
    else if (VarIsStr(AEditValue) && TryStrToFloat(VarToStr(AEditValue), x)) {
    } else throw EConvertError("无法转换为数值");
    DisplayValue = Variant(FormatNumber(x, AEditFocused));
}

std::string TcxCustomTextEditProperties::FormatEditValue(const Variant& AValue, bool AEditFocused)
{
    // A value that passes IsEditValueValid is formatted as a display value; one that fails is
    // shown as a date when it is a date variant, otherwise as its raw string.
    if (IsEditValueValid(AValue, AEditFocused)) {
        Variant d;
        PrepareDisplayValue(AValue, d, AEditFocused);
        return VarToStr(d);
    }
    if (cxVariants::IsDateVariant(AValue)) return DateTimeToStr(VarToDateTime(AValue));
    return VarToStr(AValue);
}

std::string TcxCustomTextEditProperties::ValueText(const Variant& AValue, bool AEditFocused)
{
    // When the value text comes from the display format, the value is already text and is not
    // reformatted.
    return IsValueTextFromDisplayFormat() ? VarToStr(AValue) : FormatEditValue(AValue, AEditFocused);
}

std::string TcxCustomTextEditProperties::GetDisplayText(const Variant& AEditValue, bool)
{
    std::string text;
    try {
        // Always formats as unfocused, whatever the caller passes. When conversion throws, text
        // stays empty, so an unparsable string in a numeric editor shows nothing.
        text = ValueText(AEditValue, false);
    } catch (const EConvertError&) {
        // What was produced is still shown through the echo and case rules.
    }
    DisplayValueToDisplayText(text);
    return text;
}

bool TcxCustomTextEditProperties::IsDisplayTextEqual(const Variant& AEditValue1, TcxCustomEditProperties* AProperties2,
                                                     const Variant& AEditValue2)
{
    auto* other = dynamic_cast<TcxCustomTextEditProperties*>(AProperties2);
    if (!other) return false;
    // Both sides are compared after echo and case rules, so two passwords of equal length ("abc"
    // and "xyz", both "***") compare equal.
    return GetDisplayText(AEditValue1, true) == other->GetDisplayText(AEditValue2, true);
}

uint16_t TcxCustomTextEditProperties::GetSupportedOperations()
{
    // The result depends only on whether any buttons exist.
    return Buttons()->Count() > 0 ? 0xBE : 0xAE;
}

void TcxCustomTextEditProperties::ValidateRange(const Variant& ADisplayValue, std::string& AErrorText, bool& AError)
{
    Variant v = ADisplayValue;
    double x;
    // Dates are compared by their numeric date-time value. Strings are trimmed and parsed, so "
    // 150 " with range 0..100 is reported out of range, while text that is not a number leaves
    // AError untouched.
    bool numeric = VarIsNumeric(v) || VarIsFloat(v) || cxVariants::IsDateVariant(v);
    if (numeric) x = cxVariants::IsDateVariant(v) ? double(VarToDateTime(v)) : v.AsDouble();
    else if (VarIsStr(v) && TryStrToFloat(Trim(VarToStr(v)), x)) numeric = true;
    if (numeric && (x < MinValue() || x > MaxValue())) {
        AError = true;
        AErrorText = GetValidationErrorText(1);
    }
}

void TcxCustomTextEditProperties::ValidateDisplayValue(Variant& DisplayValue, std::string& ErrorText, bool& Error,
                                                       TObject* AEdit)
{
    // Min = Max (0 and 0 included) means no range.
    if (IsEditValueNumeric() && MaxValue() > MinValue()) ValidateRange(DisplayValue, ErrorText, Error);
    TcxCustomEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

void TcxCustomTextEditProperties::ClampToRange(const Variant& AValue, Variant& AResult)
{
    AResult = AValue;
    // Non-numeric values, or a range whose maximum is not above its minimum, pass through
    // unchanged; otherwise, with range 0..10, 12 becomes 10 and -3 becomes 0.
    if (!(VarIsNumeric(AValue) || VarIsFloat(AValue)) || !(MaxValue() > MinValue())) return;
    double x = AValue.AsDouble();
    if (x < MinValue()) AResult = Variant(MinValue());
    else if (x > MaxValue()) AResult = Variant(MaxValue());
}

void TcxCustomTextEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomTextEditProperties*>(Source);
    // A source of another type is handled entirely by the base, with no update bracket.
    if (!s) { TcxCustomEditProperties::Assign(Source); return; }
    BeginUpdate();
    try {
        TcxCustomEditProperties::Assign(Source);
        FCharCase = s->FCharCase;
        FEchoMode = s->FEchoMode;
        FIncrementalSelection = s->FIncrementalSelection;
        FHideCursor = s->FHideCursor;
        FHideSelection = s->FHideSelection;
        // MaxLength is copied through its effective value, so it becomes assigned here even when
        // the source was using the provider default.
        SetMaxLength(s->MaxLength());
        ValidChars = s->ValidChars;
        auto* mine = AssignedValues_();
        auto* theirs = s->AssignedValues_();
        // The flags are cleared before the setters run, so no setter skips on an "already equal"
        // check or clamps against a stale bound, and values the source never assigned stay
        // unassigned.
        mine->DisplayFormat = mine->MaxValue = mine->MinValue = false;
        if (theirs->DisplayFormat) SetDisplayFormat(s->FDisplayFormat);
        // The maximum is set before the minimum: with the minimum flag cleared, SetMaxValue does
        // not clamp, and SetMinValue then clamps against the copied maximum (source 5..10 gives
        // 5..10).
        if (theirs->MaxValue) SetMaxValue(s->FMaxValue);
        if (theirs->MinValue) SetMinValue(s->FMinValue);
        FOEMConvert = s->FOEMConvert;
        FImmediateUpdateText = s->FImmediateUpdateText;
        // Sorting is switched off so the items copy in the source's order, and then the source's
        // sorted state is applied.
        FLookupItems->SetSorted(false);
        FLookupItems->Assign(s->FLookupItems.get());
        FLookupItems->SetSorted(s->LookupItemsSorted());
        OnNewLookupDisplayText = s->OnNewLookupDisplayText;
    } catch (...) {
        // On failure the update bracket is closed without reporting the change, and the exception
        // carries on.
        EndUpdate(false);
        throw;
    }
    EndUpdate(true);
}

void TcxCustomTextEditProperties::DefineProperties(TFiler* Filer)
{
    // The extra property is written only when an empty format was assigned explicitly. That is why
    // the writer can always write true, while the reader restores the flag from the stored value
    // and notifies listeners.
    TcxCustomEditProperties::DefineProperties(Filer);
    // An explicitly empty display format survives storing.
    Filer->DefineProperty(
        "IsDisplayFormatAssigned",
        [this](TReader* r) {
            AssignedValues_()->DisplayFormat = r->ReadBoolean();
            Changed();
        },
        [](TWriter* w) { w->WriteBoolean(true); },
        AssignedValues_()->DisplayFormat && FDisplayFormat.empty());
}

// ---- view data --------------------------------------------------------------------------------------

TcxCustomTextEditViewData::TcxCustomTextEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                                     bool AIsInplace)
    : TcxCustomEditViewData(AProperties, AStyle, AIsInplace)
{
    // The flag is cached once at construction; CacheProperties refreshes it whenever the cache is
    // rebuilt.
    FIsValueTextFromDisplayFormat = AProperties->IsValueTextFromDisplayFormat();
}

void TcxCustomTextEditViewData::CacheProperties()
{
    TcxCustomEditViewData::CacheProperties();
    FIsValueTextFromDisplayFormat = Properties()->IsValueTextFromDisplayFormat();
}

std::string TcxCustomTextEditViewData::DrawText(const Variant& AEditValue)
{
    std::string text;
    try {
        // Unlike GetDisplayText, this formats according to the current Focused state. A conversion
        // failure leaves the text empty before the echo and case rules apply.
        text = FIsValueTextFromDisplayFormat ? VarToStr(AEditValue)
                                             : TextProperties()->FormatEditValue(AEditValue, Focused);
    } catch (const EConvertError&) {
    }
    TextProperties()->DisplayValueToDisplayText(text);
    return text;
}

int TcxCustomTextEditViewData::GetTextFlags()
{
    int f = 0;
    // Left and top alignment need no flag. Every result carries single-line mode and both "don't
    // start outside" flags.
    if (FHorzAlignment == taRightJustify) f |= cxAlignRight;
    else if (FHorzAlignment == taCenter) f |= cxAlignHCenter;
    if (FVertAlignment == taBottomJustify) f |= cxAlignBottom;
    else if (FVertAlignment == taVCenter) f |= cxAlignVCenter;
    return f | cxDontStartLeftOut | cxDontStartAboveTop | cxSingleLine;
}

TRect TcxCustomTextEditViewData::GetTextOffsets()
{
    // Traced for a stand-alone fixed-list edit with left and top alignment: the base {1,1,1,3}
    // becomes {2,2,1,2}.
    TRect r = cxEditUtils::GetTextEditTextOffsets(IsInplace(), FHorzAlignment);
    TcxTextEditingStyle style = TextProperties()->GetEditingStyle();
    if (!IsInplace() && (style == tesFixedList || style == tesNoCaret)) {
        ++r.Left;
        if (FVertAlignment == taTopJustify) {
            ++r.Top;
            --r.Bottom;
        }
    }
    return r;
}

void TcxCustomTextEditViewData::PrepareTextFlags(TcxCanvas*, TcxCustomTextEditViewInfo* AViewInfo)
{
    int flags;
    // Word wrap needs a single-line editor, bit 0x02 in the supported operations (both values this
    // class returns include it) and the evoWordWrap option; single-line mode is then swapped for
    // word breaks with character-cut ellipsis.
    if (!TextProperties()->IsMultiLine() && (TextProperties()->GetSupportedOperations() & 0x02) &&
        (EditorOptions & evoWordWrap))
        flags = (GetTextFlags() & ~cxSingleLine) | cxWordBreak | cxShowCharCutEllipsis;
    else
        flags = GetTextFlags();
    if (AViewInfo->EditorOptions & evoEndEllipsis) flags |= cxShowEndEllipsis;
    AViewInfo->TextFlags = flags;
    AViewInfo->ComboBoxFrame = HasComboBoxFrame();
}

void TcxCustomTextEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, int AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    // The base result comes first; the text fields are then filled on top of it. Clearing
    // TextRowsCalculated makes the next paint lay out the rows again.
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
    if (!vi) return;
    vi->TextHighlighted = false;
    vi->EditingStyle = TextProperties()->GetEditingStyle();
    vi->InnerEditVisible = InnerEditVisible;
    vi->PopupOpen = false;
    TRect o = GetTextOffsets();
    const TRect& c = vi->ContentRect;
    // The content rectangle is inset by the offsets: content {0,0,100,21} with offsets {2,2,1,2}
    // gives {2,2,99,19}.
    vi->TextRect = TRect{c.Left + o.Left, c.Top + o.Top, c.Right - o.Right, c.Bottom - o.Bottom};
    vi->MaxLineCount = MaxLineCount;
    vi->TextRowsCalculated = false;
    PrepareTextFlags(ACanvas, vi);
}

void TcxCustomTextEditViewData::CalculateSelectionViewInfo(TcxCustomTextEditViewInfo* AViewInfo)
{
    AViewInfo->SelStart = SelStart;
    AViewInfo->SelLength = SelLength;
    // Selection colours are set only when something is selected; clDefault maps to the system
    // highlight colours.
    if (SelLength > 0) {
        AViewInfo->SelTextColor = SelTextColor == clDefault ? clHighlightText : SelTextColor;
        AViewInfo->SelBackgroundColor = SelBackgroundColor == clDefault ? clHighlight : SelBackgroundColor;
    }
}

void TcxCustomTextEditViewData::PrepareDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                 TcxCustomEditViewInfo* AViewInfo)
{
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
    if (!vi) return;
    // New text makes any prepared rows stale, so they are recalculated on the next paint.
    vi->Text = DrawText(AEditValue);
    vi->TextRowsCalculated = false;
    CalculateSelectionViewInfo(vi);
}

void TcxCustomTextEditViewData::DisplayValueToDrawValue(const Variant& ADisplayValue,
                                                        TcxCustomTextEditViewInfo* AViewInfo)
{
    // Applies the same echo and case rules as DrawText, but to a display value that is already
    // formatted.
    std::string text = VarToStr(ADisplayValue);
    TextProperties()->DisplayValueToDisplayText(text);
    AViewInfo->Text = text;
    AViewInfo->TextRowsCalculated = false;
}

TSize TcxCustomTextEditViewData::InternalGetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                                            const TcxEditSizeProperties& AEditSizeProperties)
{
    TSize size{0, 0};
    // Without a canvas nothing can be measured, and the size stays 0 by 0.
    if (!ACanvas) return size;
    std::string text = DrawText(AEditValue);
    ACanvas->SetFont(Style()->Font());
    // The height of "Zg" covers both ascender and descender, and it is the height of one row.
    int lineHeight = ACanvas->TextHeight("Zg");
    TSize off = cxEditUtils::GetTextEditContentOffsets(IsInplace());
    int flags = GetTextFlags();
    // A stand-alone edit without a caret draws its text a pixel further in
    // (see GetTextOffsets), unless the theme draws it a combo box's frame:
    // the size makes room for that pixel, or auto-sized edits cut the text.
    const TcxTextEditingStyle style = TextProperties()->GetEditingStyle();
    const int alignmentPixel =
        !IsInplace() && (style == tesFixedList || style == tesNoCaret) && !(FNative && HasComboBoxFrame()) ? 1 : 0;
    // A negative width asks for the natural single-line width; the text is measured without word
    // breaks in a rectangle a quarter of INT_MAX wide, so it never wraps and adding offsets cannot
    // overflow.
    if (AEditSizeProperties.Width < 0) {
        size.cy = lineHeight;
        TRect r{0, 0, INT_MAX / 4, 0};
        size.cx = text.empty() ? 0 : (cxEditTextUtils::DrawText(ACanvas->Canvas(), text, r, 0, 0,
                                                                AEditSizeProperties.MaxLineCount, clNone, clNone, 0,
                                                                0, (flags & ~cxWordBreak) | cxCalcRect),
                                      r.Right - r.Left);
        size.cx += off.cx + alignmentPixel;
    } else {
        // With a given width the text wraps in the room left after the in-place border and the
        // alignment pixel, and the height is the row count times the line height, at least one
        // row: 3 rows of 13 stand-alone give 39 + 4 = 43.
        int w = AEditSizeProperties.Width - (IsInplace() ? 2 : 0) - alignmentPixel;
        size.cx = AEditSizeProperties.Width;
        if (w > 0 && !text.empty()) {
            TRect r{0, 0, w, 0};
            int rows = cxEditTextUtils::DrawText(ACanvas->Canvas(), text, r, 0, 0, AEditSizeProperties.MaxLineCount,
                                                 clNone, clNone, 0, 0,
                                                 (flags & ~cxSingleLine) | cxWordBreak | cxCalcRect |
                                                     cxReturnRowCount);
            size.cy = std::max(1, rows) * lineHeight;
        } else {
            // Empty text with evoEmptyTextNoHeight gets zero height, and then no vertical offset
            // is added either.
            size.cy = text.empty() && (EditorOptions & evoEmptyTextNoHeight) ? 0 : lineHeight;
        }
    }
    if (size.cy > 0) size.cy += off.cy;
    return size;
}

// ---- view info -----------------------------------------------------------------------------------------

void TcxCustomTextEditViewInfo::OffsetBounds(int DX, int DY)
{
    // The text rectangle moves with the bounds. The prepared text output still holds the old
    // positions, so the rows are marked for recalculation.
    TcxCustomEditViewInfo::OffsetBounds(DX, DY);
    TextRect.Left += DX;
    TextRect.Right += DX;
    TextRect.Top += DY;
    TextRect.Bottom += DY;
    TextRowsCalculated = false;
}

void TcxCustomTextEditViewInfo::Paint(TcxCanvas* ACanvas)
{
    cxEditUtils::DrawEditButtons(ACanvas, this, !Transparent && !TextHighlighted,
                                 EditingStyle == tesFixedList || EditingStyle == tesNoCaret ? 2 : 1);
    TRect r = ContentRect;
    if (!IsInplace) {
        // A stand-alone, non-native, opaque edit that shows a caret gets a one-pixel frame in its
        // fill colour, and stand-alone content is shrunk by one pixel on each side.
        if (!Native && !Transparent && EditingStyle != tesNoCaret) ACanvas->FrameRect(r, FillColor);
        InflateRect(r, -1, -1);
    }
    if (TextHighlighted) ACanvas->FillRect(r, clHighlight);
    // While the inner edit is visible, that control draws the text itself; the view info paints
    // text only when it is hidden.
    if (!InnerEditVisible) PaintText(ACanvas);
    // With no caret to show it (the inner edit hidden, as in a fixed list),
    // a focused edit marks its text with a dotted frame.
    if (Focused && !IsInplace && !InnerEditVisible && !PopupOpen) {
        // The focus rectangle is drawn using the canvas colours, so they are set to match the
        // highlighted or plain background first.
        ACanvas->Font()->SetColor(TextHighlighted ? clHighlightText : clBtnText);
        ACanvas->Brush()->SetColor(TextHighlighted ? clHighlight : FillColor);
        ACanvas->DrawFocusRect(r);
    }
}

void TcxCustomTextEditViewInfo::PaintText(TcxCanvas* ACanvas)
{
    // Nothing is drawn for empty text or an empty rectangle. The background mode is made
    // transparent so the fill stays visible, and it is restored afterwards.
    if (Text.empty() || IsEmptyRect(TextRect)) return;
    if (Font) ACanvas->Font()->Assign(Font);
    TColor color = TextHighlighted ? clHighlightText : TextColor;
    ACanvas->Font()->SetColor(color);
    PrepareCanvasFont(ACanvas->Canvas());
    SetTextColor(ACanvas->Handle(), ColorToRGB(color));
    int oldMode = SetBkMode(ACanvas->Handle(), TRANSPARENT);
    TcxDCTextDevice device(ACanvas->Handle());
    cxEditTextUtils::PrepareTextOutData(device, Text, TextRect, TextFlags, MaxLineCount, SelStart, SelLength,
                                        SelBackgroundColor, SelTextColor, TextOutData);
    // Rows are marked as calculated as soon as TextOutData is prepared, which is the flag that
    // OffsetBounds and the view data clear.
    TextRowsCalculated = true;
    cxEditTextUtils::DrawTextOutData(device, TextOutData);
    SetBkMode(ACanvas->Handle(), oldMode);
}

bool TcxCustomTextEditViewInfo::NeedShowHintInRect(TcxCanvas* ACanvas, const TPoint& P, std::string& AText,
                                                   TRect& ARect)
{
    // A hint is considered only when the point lies inside the text rectangle, with the right and
    // bottom edges excluded.
    if (Text.empty() || P.X < TextRect.Left || P.X >= TextRect.Right || P.Y < TextRect.Top ||
        P.Y >= TextRect.Bottom)
        return false;
    if (Font) ACanvas->Font()->Assign(Font);
    TcxDCTextDevice device(ACanvas->Handle());
    // Vertical alignment is dropped, since only size matters here. Rows are laid out with
    // unbounded height, and with unbounded width too when the text is single-line, so the rows
    // show the text's full extent.
    int flags = TextFlags & ~cxAlignVertMask;
    TRect r{TextRect.Left, TextRect.Top, (flags & cxSingleLine) ? INT_MAX / 4 : TextRect.Right, INT_MAX / 4};
    TcxTextLayoutParams params;
    cxEditTextUtils::PrepareTextParams(device, flags | cxCalcRect, params);
    TcxTextRows rows;
    int count = 0;
    bool fits = cxEditTextUtils::MakeTextRows(device, cxRegExpr::ToU32(Text), r, MaxLineCount, count, rows, params);
    // The text counts as cut when layout reports it does not fit or the rows are too tall; e.g. 2
    // rows of 13 pixels in a 20-pixel rectangle give 26 > 20.
    bool cut = !fits || count * params.RowHeight > TextRect.Bottom - TextRect.Top;
    std::u32string t = cxRegExpr::ToU32(Text);
    for (int i = 0; i < count && !cut; ++i) {
        std::u32string row = t.substr(size_t(rows[size_t(i)].Start), size_t(rows[size_t(i)].Length));
        while (!row.empty() && row.back() == ' ') row.pop_back();
        cut = device.Width(row, params.ExpandTabs) > TextRect.Right - TextRect.Left;
    }
    if (cut) {
        AText = Text;
        ARect = TextRect;
    }
    return cut;
}

// ---- routines and registration --------------------------------------------------------------------------

namespace cxEditUtils {

TRect GetTextEditTextOffsets(bool AIsInplace, TAlignment AAlignment)
{
    // Left and top are 1. Right is 2 for right alignment and 1 otherwise, and bottom is 1 in place
    // and 3 stand-alone.
    int right = AAlignment == taRightJustify ? 2 : 1;
    return TRect{1, 1, right, AIsInplace ? 1 : 3};
}

// Horizontal padding is 3; vertical padding is 2 in place and 4 stand-alone.
TSize GetTextEditContentOffsets(bool AIsInplace) { return TSize{3, AIsInplace ? 2 : 4}; }

}  // namespace cxEditUtils

namespace cxTextEdit {
void Initialize()
{
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    // Registers the properties class once; later calls find its index and do nothing.
    if (r->IndexOfClass(TcxTextEditProperties::StaticClass()) < 0)
        r->Register(TcxTextEditProperties::StaticClass(), GetResourceString(&scxSEditRepositoryTextItem));
}

bool ReplaceSelectionLimited(const std::string& AText, int ASelStart, int ASelLength,
                             const std::string& AInserted, int AMaxLength, std::string& ANewText,
                             int& ACaret)
{
    // Works in code points, so multi-byte characters are neither split nor counted by bytes. The
    // selection is clamped into the text before use.
    std::u32string text = cxRegExpr::ToU32(AText), ins = cxRegExpr::ToU32(AInserted);
    int n = int(text.size());
    int start = std::clamp(ASelStart, 0, n);
    int len = std::clamp(ASelLength, 0, n - start);
    if (AMaxLength > 0) {
        // Room left once the selection is gone; the text after the selection
        // is never given up for what is pasted.
        int room = AMaxLength - (n - len);
        // With no room, an insertion is refused, but an empty insertion (a pure deletion) still
        // goes through.
        if (room <= 0 && !ins.empty()) return false;
        if (int(ins.size()) > room) ins.resize(size_t(std::max(0, room)));
    }
    std::u32string r = text.substr(0, size_t(start)) + ins + text.substr(size_t(start + len));
    ANewText = cxRegExpr::ToUtf8(r);
    ACaret = start + int(ins.size());
    return true;
}

int CopyTextToBuffer(const std::string& AText, char16_t* ABuffer, int ABufferSize)
{
    // Returns the number of UTF-16 units copied; the terminator is written whenever the buffer has
    // at least one unit, so a size of 1 yields an empty string.
    if (!ABuffer || ABufferSize < 1) return 0;
    std::u16string t = Utf8ToUtf16(AText);
    int n = std::min(int(t.size()), ABufferSize - 1);
    // Never ends inside a surrogate pair.
    if (n > 0 && n < int(t.size()) && t[size_t(n - 1)] >= 0xD800 && t[size_t(n - 1)] <= 0xDBFF) --n;
    std::copy(t.begin(), t.begin() + n, ABuffer);
    ABuffer[n] = 0;
    return n;
}

}  // namespace cxTextEdit

// ---- the text edit control -------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomInnerTextEdit, TCustomEdit)
QZ_CLASS_IMPL(TcxCustomTextEdit, TcxCustomEdit)
QZ_CLASS_IMPL(TcxTextEdit, TcxCustomTextEdit)

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    // The inner edit has no tab stop, no border and the parent's colour, so the container owns the
    // focus order and draws the frame and background.
    SetTabStop(false);
    SetParentColor(true);
    SetBorderStyle(bsNone);
}

// Null when the owner is not a text edit; every forward below checks this.
TcxCustomTextEdit* TcxCustomInnerTextEdit::Container() const { return dynamic_cast<TcxCustomTextEdit*>(Owner()); }

void TcxCustomInnerTextEdit::Change()
{
    TCustomEdit::Change();
    // The container ignores this while FSynchronizing is set, so only typing reaches
    // SynchronizeEditValue from here.
    if (TcxCustomTextEdit* c = Container()) c->InnerTextChanged();
}

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& Params)
{
    TCustomEdit::CreateParams(Params);
    // Lets the container adjust the window creation parameters of the inner edit.
    if (TcxCustomTextEdit* c = Container()) c->AdjustInnerEditParams(Params);
}

void TcxCustomInnerTextEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    // The container sees the key first. A key it zeroes counts as consumed, and KeyConsumed is
    // what the WM_KEYDOWN handling reads afterwards.
    KeyConsumed = false;
    if (TcxCustomTextEdit* c = Container()) c->KeyDown(Key, Shift);
    if (Key == 0) {
        KeyConsumed = true;
        return;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

void TcxCustomInnerTextEdit::KeyPress(char& Key)
{
    KeyConsumed = false;
    // A tab is never inserted as a character.
    if (Key == '\t') {
        Key = 0;
        return;
    }
    TcxCustomTextEdit* c = Container();
    if (c) c->KeyPress(Key);
    if (Key == 0) {
        KeyConsumed = true;
        return;
    }
    // Enter and Esc do nothing in a single line; in place they are the host's.
    if (c && (Key == '\r' || Key == char(27)) && (c->IsInplace() || (Key == '\r' && !c->BeepOnEnter))) {
        Key = 0;
        return;
    }
    TCustomEdit::KeyPress(Key);
}

void TcxCustomInnerTextEdit::KeyUp(WORD& Key, TShiftState Shift)
{
    // The key-up of Tab reaches neither the container nor the base.
    if (Key == VK_TAB) Key = 0;
    if (TcxCustomTextEdit* c = Container()) c->KeyUp(Key, Shift);
    if (Key != 0) TCustomEdit::KeyUp(Key, Shift);
}

void TcxCustomInnerTextEdit::WndProc(TMessage& Message)
{
    TcxCustomTextEdit* c = Container();
    if (c) switch (Message.Msg) {
        case WM_PASTE:
            // Paste and clear run as user changes, so limits and editing checks apply; when
            // read-only they do nothing at all.
            if (!ReadOnly()) c->UserChange([c] { c->PasteFromClipboard(); });
            return;
        case WM_CUT:
            // A cut on a read-only edit still copies the selection.
            if (ReadOnly()) c->CopyToClipboard();
            else c->UserChange([c] { c->CutToClipboard(); });
            return;
        case WM_CLEAR:
            if (!ReadOnly()) c->UserChange([c] { c->ClearSelection(); });
            return;
        case WM_CHAR:
        case WM_IME_CHAR: {
            // The typed character is kept on the container for the duration of the call, and the
            // previous one is restored even when an exception escapes.
            char32_t old = c->FTypedChar;
            c->FTypedChar = char32_t(Message.WParam);
            try {
                // Typed keys are the user's changes.
                bool wide = Message.Msg == WM_IME_CHAR || Message.WParam >= 0x80;
                if (!wide || !c->InnerWideChar(c->FTypedChar))
                    c->UserChange([&] { TCustomEdit::WndProc(Message); });
            } catch (...) {
                c->FTypedChar = old;
                throw;
            }
            c->FTypedChar = old;
            return;
        }
        case WM_KEYDOWN: {
            // A key the edit had no use for (the caret and the text stayed
            // as they were) goes on to the host: a grid moves to the next
            // cell on an arrow key and adds a record on Insert. In a memo Up
            // and Down stay the memo's, so on its first or last line they
            // do not leave the record.
            WORD key = WORD(Message.WParam);
            // Text, anchor and caret are recorded before default handling so that a key which
            // changed none of them can be detected; the text is compared case-insensitively.
            std::string text = GetText();
            int anchor = SelAnchor(), caret = CaretIndex();
            KeyConsumed = false;
            c->UserChange([&] { TCustomEdit::WndProc(Message); });
            const bool passes = key != 0 && !(c->Properties()->IsMultiLine() && (key == VK_UP || key == VK_DOWN));
            if (passes && !KeyConsumed && c->InnerEdit() == this && AnsiCompareText(GetText(), text) == 0 &&
                SelAnchor() == anchor && CaretIndex() == caret) {
                c->DoAfterKeyDown(key, GetShiftState());
            }
            return;
        }
        case WM_LBUTTONDOWN:
            // The click after the one that activated an in-place edit makes
            // a double click.
            if (c->TakeActivationClick()) {
                // The click is turned into a double click before the base sees it, and the
                // container gets the mouse event and its DblClick.
                Message.Msg = WM_LBUTTONDBLCLK;
                TCustomEdit::WndProc(Message);
                c->InnerMouseEvent(Message.Msg, Message.WParam);
                c->DblClick();
                return;
            }
            [[fallthrough]];
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            TCustomEdit::WndProc(Message);
            c->InnerMouseEvent(Message.Msg, Message.WParam);
            return;
        case WM_GETDLGCODE:
            // Tab reaches the edit, which moves the focus itself (or lets an
            // in-place host have it); in place, and while the popup is open,
            // every key does.
            TCustomEdit::WndProc(Message);
            Message.Result |= DLGC_WANTCHARS;
            // GetKeyState is negative while Ctrl is held, so Ctrl+Tab is not requested and still
            // leaves the control.
            if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
            if (c->IsInplace() || c->HasPopupWindow()) Message.Result |= DLGC_WANTALLKEYS;
            return;
        }
    TCustomEdit::WndProc(Message);
}

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomEdit(AOwner, AIsInplace)
{
    // The inner edit is created with this control as owner, which is what lets its Container()
    // find this edit. PropertiesChanged then pushes the current settings into it, at a default
    // size of 121 by 21.
    InitializeEdit();
    FInnerEdit = new TcxCustomInnerTextEdit(this);
    FInnerEdit->SetParent(this);
    SetInnerControl(FInnerEdit);
    SetParentColor(false);
    SetBounds(Left(), Top(), 121, 21);
    PropertiesChanged(ActiveProperties());
}

// Gives lookup data access to this edit's properties, displayed text and lookup lock flag; it
// holds a raw pointer to the edit that creates it.
class TcxCustomTextEdit::TLookupOwner : public IcxTextEditLookupOwner {
public:
    explicit TLookupOwner(TcxCustomTextEdit* AEdit) : E(AEdit) {}
    TcxCustomTextEditProperties* LookupProperties() override { return E->Properties(); }
    std::string LookupText() override { return E->GetDisplayText(); }
    bool LookupTextLock() override { return E->FLookupTextLock; }
    void SetLookupTextLock(bool AValue) override { E->FLookupTextLock = AValue; }
    TcxCustomTextEdit* LookupEdit() override { return E; }

private:
    TcxCustomTextEdit* E;
};

TcxCustomTextEdit::~TcxCustomTextEdit() = default;

TcxCustomTextEditLookupData* TcxCustomTextEdit::LookupData()
{
    // Returns no data when there are no properties or lookup data is not used.
    if (!Properties() || !Properties()->UseLookupData()) return nullptr;
    // The data of the class the properties name (the drop-down editors name
    // data that shows a list).
    TClass c = Properties()->GetLookupDataClass();
    // Data of a different class than the properties now name is dropped. It is destroyed before a
    // new owner object replaces the one it points to.
    if (FLookupData && c && FLookupData->ClassType() != c) FLookupData.reset();
    if (!FLookupData) {
        FLookupOwner = std::make_unique<TLookupOwner>(this);
        TObject* o = c ? c->Create(nullptr) : nullptr;
        auto* d = dynamic_cast<TcxCustomTextEditLookupData*>(o);
        // When the named class cannot be created as lookup data, the base lookup data class is
        // used.
        if (!d) {
            delete o;
            d = new TcxCustomTextEditLookupData();
        }
        d->SetLookupOwner(FLookupOwner.get());
        FLookupData.reset(d);
    }
    return FLookupData.get();
}

bool TcxCustomTextEdit::LocateText(std::string& AText)
{
    TcxCustomTextEditLookupData* data = LookupData();
    std::string t = AText, tail;
    // The locate call may change the searched text, so AText receives it back; tail is the rest of
    // the matched item.
    bool found = data && data->Locate(t, tail, false);
    if (found) AText = t;
    FLookupSelection = found;
    // Empty search text clears the display (except in a fixed list) and never leaves a lookup
    // selection.
    if (AText.empty()) {
        if (Properties()->GetEditingStyle() != tesFixedList) InternalSetDisplayValue(Variant(std::string()));
        FLookupSelection = false;
    }
    if (found) {
        // The matched text plus its tail is shown with the tail selected, so the next character
        // replaces it: "Ap" with tail "ple" shows "Apple" with selection 2..5.
        InternalSetDisplayValue(Variant(AText + tail));
        SetSelStart(Length(AText));
        SetSelLength(Length(tail));
    }
    return found;
}

// Returns whether the character was consumed. The lookup lock and change-event lock are held
// during the search and released on both the normal and the exception path.
bool TcxCustomTextEdit::IncrementalSearch(char32_t ACh)
{
    TcxCustomTextEditLookupData* data = LookupData();
    if (!data || data->IsEmpty()) return false;
    TcxTextEditingStyle style = Properties()->GetEditingStyle();
    bool incremental = Properties()->IncrementalSelection();
    // In a fixed list without incremental selection, backspace (8) is swallowed.
    if (style == tesFixedList && !incremental && ACh == 8) {
        FLookupSelection = false;
        return true;   // dropped
    }
    std::u32string text = cxRegExpr::ToU32(GetDisplayText());
    int selStart = SelStart(), selLength = SelLength();
    bool hadSelection = FLookupSelection, found = false, consumed = false;
    FLookupTextLock = true;
    LockChangeEvents(true);
    try {
        if (ACh == 8) {
            // In a list without a lookup selection, backspace first selects from the caret to the
            // end, so it behaves as if that part were a completion tail.
            if (style == tesList && !text.empty() && !FLookupSelection) {
                int caret = FInnerEdit->CaretIndex();
                SetSelStart(caret);
                SetSelLength(int(text.size()) - caret);
                selStart = caret;
                selLength = int(text.size()) - caret;
                FLookupSelection = true;
            }
            if (FLookupSelection) {
                // The typed part less its last character, searched again.
                std::u32string head = text.substr(0, size_t(std::min(selStart, int(text.size()))));
                if (!head.empty()) head.pop_back();
                std::string s = cxRegExpr::ToUtf8(head);
                found = LocateText(s);
                consumed = true;
            }
            if (style == tesFixedList) consumed = true;
        } else if (ACh >= 32) {
            // In free style, a character triggers a search only at the end of the text, over a
            // selection, or during a lookup selection.
            bool atEnd = selLength == 0 && FInnerEdit->CaretIndex() == int(text.size());
            if (style == tesList || style == tesFixedList || atEnd || selLength > 0 || FLookupSelection) {
                std::u32string head;
                if (selLength > 0) {
                    // Typed text replaces the selection: "Apple" with selection 2..5 and 'r'
                    // searches "Apr". Without a selection the character is inserted at the caret,
                    // except in a fixed list, where it starts a new search by itself.
                    head = text.substr(0, size_t(selStart)) + ACh;
                } else if (style != tesFixedList) {
                    head = text;
                    head.insert(size_t(std::min(selStart, int(head.size()))), 1, ACh);
                } else {
                    head = std::u32string(1, ACh);
                }
                std::string s = cxRegExpr::ToUtf8(head);
                found = LocateText(s);
                // A fixed list that finds nothing for the longer text tries again with the
                // character alone.
                if (!found && style == tesFixedList) {
                    s = cxRegExpr::ToUtf8(std::u32string(1, ACh));
                    found = LocateText(s);
                }
                if (found) consumed = true;
                else if (style == tesList || style == tesFixedList) {
                    // No item goes on with it: the character is refused.
                    consumed = true;
                    // After a refusal, a list keeps a lookup selection when it has text; a fixed
                    // list keeps one only when incremental selection is on and a selection existed
                    // before.
                    FLookupSelection = style == tesList ? !text.empty() : (incremental && hadSelection);
                    if (Properties()->BeepOnError()) MessageBeep(0);
                }
            }
        }
    } catch (...) {
        FLookupTextLock = false;
        LockChangeEvents(false, true);
        throw;
    }
    FLookupTextLock = false;
    // A found item is posted at once only with ImmediatePost and when validation succeeds.
    if (found && Properties()->ImmediatePost() && ValidateEdit(true)) PostEditValue(false);
    LockChangeEvents(false, true);
    return consumed;
}

TWinControl* TcxCustomTextEdit::ActivationTarget()
{
    // Activation goes to the inner edit when there is one.
    if (FInnerEdit) return FInnerEdit;
    return TcxCustomEdit::ActivationTarget();
}

std::string TcxCustomTextEdit::GetDisplayText() { return FInnerEdit ? FInnerEdit->GetText() : std::string(); }

void TcxCustomTextEdit::SetInnerDisplayValue(const Variant& Value)
{
    if (!FInnerEdit) return;
    // The previous flag value is restored, not cleared, so nested calls keep an outer
    // synchronization in force.
    bool old = FSynchronizing;
    FSynchronizing = true;
    FInnerEdit->SetText(VarToStr(Value));
    FSynchronizing = old;
}

void TcxCustomTextEdit::SynchronizeDisplayValue()
{
    Variant d;
    try {
        d = Variant(Properties()->FormatEditValue(GetEditValue(), Focused()));
    } catch (const EConvertError&) {
        // The inner text is set while FSynchronizing is raised, so its change does not flow back
        // as typing.
        d = Variant(std::string());   // a value that cannot be shown shows nothing
    }
    SetInnerDisplayValue(d);
    // A hidden inner edit means the view info draws the text, so the container needs repainting.
    if (!IsInnerEditVisible()) ShortRefreshContainer(false);
}

void TcxCustomTextEdit::SynchronizeEditValue()
{
    Variant old = FEditValue;
    // A user change or focus marks the edit as modified after entering; a change made by code
    // while unfocused clears Modified.
    FEditValue = DisplayValueToEditValue(GetDisplayText());
    if (FUserChange || Focused()) SetModifiedAfterEnter(true);
    else SetModified(false);
    // The value and change events fire only when the new edit value differs exactly from the old
    // one.
    if (!cxEdit::VarEqualsExact(old, FEditValue)) {
        DoEditValueChanged();
        if (!Properties()->SuppressChangeOnEditValue()) DoChange();
    }
}

void TcxCustomTextEdit::InternalSetDisplayValue(const Variant& Value)
{
    // The text is set silently and the edit value is then synchronized explicitly, so this runs
    // once per call.
    SetInnerDisplayValue(Value);
    SynchronizeEditValue();
}

void TcxCustomTextEdit::InnerTextChanged()
{
    if (FSynchronizing) return;
    // Typing: the value follows the text, the change event fires once.
    LockChangeEvents(true);
    try {
        SynchronizeEditValue();
        ChangeHandler(this);
    } catch (...) {
        LockChangeEvents(false, true);
        throw;
    }
    LockChangeEvents(false, true);
}

bool TcxCustomTextEdit::ApplyDisplayText(const std::string& AText)
{
    // Text after the first NUL character is cut off.
    std::string text = AText.substr(0, AText.find('\0'));
    Variant v(text);
    bool ok = Properties()->CheckDisplayValue(v, Focused());
    // The editing permission is asked only for user changes, and only after the value check passed
    // (which may also rewrite the case).
    if (ok && FUserChange) ok = DoEditing();
    if (ok) InternalSetDisplayValue(v);
    return ok;
}

void TcxCustomTextEdit::SetSelText(const std::string& AText)
{
    TcxTextEditingStyle style = Properties()->GetEditingStyle();
    // A user cannot change the text of an editor without a caret; in a fixed list or no-caret
    // editor the whole text is replaced.
    if (FUserChange && style == tesNoCaret) return;
    if (style == tesFixedList || style == tesNoCaret) SelectAll();
    std::string text = GetDisplayText(), result;
    int caret = 0;
    // A length limit applies only to user changes; changes made by code pass 0, which
    // ReplaceSelectionLimited treats as no limit.
    int limit = FUserChange && (style == tesFree || style == tesNoCaret) ? Properties()->MaxLength() : 0;
    if (style == tesFixedList) {
        // A fixed list takes the inserted text whole, with the caret after it.
        result = AText;
        caret = Length(AText);
    } else if (!cxTextEdit::ReplaceSelectionLimited(text, SelStart(), SelLength(), AText, limit, result, caret)) {
        return;   // no room
    }
    if (ApplyDisplayText(result)) {
        SetSelStart(caret);
        SetSelLength(0);
    }
}

void TcxCustomTextEdit::PasteFromClipboard()
{
    // Only text in CF_TEXT format is pasted, through the same path as typed replacements.
    if (Clipboard()->HasFormat(CF_TEXT)) SetSelText(Clipboard()->AsText());
}

void TcxCustomTextEdit::CopyToClipboard()
{
    TcxTextEditingStyle style = Properties()->GetEditingStyle();
    if (style == tesFixedList || style == tesNoCaret) SelectAll();
    // Password text never reaches the clipboard; fixed-list and no-caret editors copy their whole
    // text.
    if (SelLength() > 0 && Properties()->EchoMode() != eemPassword) Clipboard()->SetAsText(FInnerEdit->SelText());
}

void TcxCustomTextEdit::CutToClipboard()
{
    TcxTextEditingStyle style = Properties()->GetEditingStyle();
    // Cutting follows the same refusals as copying, then clears the selection through the normal
    // editing checks.
    if (FUserChange && style == tesNoCaret) return;
    if (style == tesFixedList || style == tesNoCaret) SelectAll();
    if (SelLength() == 0 || Properties()->EchoMode() == eemPassword) return;
    Clipboard()->SetAsText(FInnerEdit->SelText());
    ClearSelection();
}

void TcxCustomTextEdit::ClearSelection()
{
    int start = SelStart();
    std::string text = GetDisplayText();
    // Copy counts from 1: "abcdef" with start 2 and length 2 gives "ab" + "ef", and the caret
    // stays at 2.
    std::string r = Copy(text, 1, start) + Copy(text, start + SelLength() + 1);
    if (ApplyDisplayText(r)) {
        SetSelStart(start);
        SetSelLength(0);
    }
}

void TcxCustomTextEdit::SelectAll()
{
    if (FInnerEdit) FInnerEdit->SelectAll();
}

bool TcxCustomTextEdit::CanModify() { return TcxCustomEdit::CanModify(); }

void TcxCustomTextEdit::DoEditKeyDown(WORD& Key, TShiftState Shift)
{
    TcxCustomEdit::DoEditKeyDown(Key, Shift);
    // In a single-line editor that wants navigation keys, Up, Down, Page Up and Page Down go
    // straight to the host and are zeroed so the inner edit never handles them.
    const bool lineKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
    if (!lineKey || !WantNavigationKeys() || !Properties() || Properties()->IsMultiLine()) return;
    DoAfterKeyDown(Key, Shift);
    Key = 0;
}

void TcxCustomTextEdit::DoEditKeyPress(char& Key)
{
    // A character that would change the text asks for the editing permission first.
    unsigned char c = static_cast<unsigned char>(Key);
    // 8 is backspace, and 22 and 24 are the control codes of Ctrl+V and Ctrl+X.
    bool modifies = c >= 32 || c == 8 || c == 22 || c == 24;
    if (modifies && !DoEditing()) {
        Key = 0;
        return;
    }
    // Completion from the lookup items; characters beyond ASCII searched in
    // InnerWideChar, whole.
    if ((c >= 32 && c < 0x80) || c == 8) {
        bool consumed = false;
        UserChange([&] { consumed = IncrementalSearch(char32_t(c)); });
        if (consumed) Key = 0;
    }
}

bool TcxCustomTextEdit::InnerWideChar(char32_t ACh)
{
    TcxCustomTextEditLookupData* data = LookupData();
    // Without lookup items the wide character is not consumed, so the inner edit inserts it
    // normally.
    if (!data || data->IsEmpty()) return false;
    // Refused editing consumes the character, so it is dropped.
    if (!DoEditing()) return true;
    bool consumed = false;
    UserChange([&] { consumed = IncrementalSearch(ACh); });
    return consumed;
}

bool TcxCustomTextEdit::IsInnerEditVisible()
{
    // At design time and in fixed-list or no-caret styles the inner edit is hidden, and the view
    // info draws the text.
    if (!FInnerEdit || IsDesigning()) return false;
    TcxTextEditingStyle style = Properties()->GetEditingStyle();
    if (style == tesFixedList || style == tesNoCaret) return false;
    TAlignment a = Properties()->Alignment()->Horz();
    // Otherwise it is shown when focused or left aligned; other alignments are drawn by the view
    // info while unfocused.
    return Focused() || a == taLeftJustify || (Properties()->UseLeftAlignmentOnEditing() && Focused());
}

void TcxCustomTextEdit::CalculateViewInfo(const TPoint& P, bool AAllowHot)
{
    TcxCustomEdit::CalculateViewInfo(P, AAllowHot);
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(EditViewInfo());
    bool visible = IsInnerEditVisible();
    if (vi) {
        vi->InnerEditVisible = visible;
        // The view info gets the masked and cased text, matching what the inner edit would show.
        vi->Text = GetDisplayText();
        Properties()->DisplayValueToDisplayText(vi->Text);
    }
    // Visibility is changed only when it differs, so recalculating does not toggle the window
    // needlessly.
    if (FInnerEdit && FInnerEdit->Visible() != visible) FInnerEdit->SetVisible(visible);
}

void TcxCustomTextEdit::FocusChanged()
{
    TcxCustomEdit::FocusChanged();
    // Visibility of the inner edit and number formatting depend on focus, so the container is
    // redrawn.
    ShortRefreshContainer(false);
}

void TcxCustomTextEdit::PropertiesChanged(TObject* Sender)
{
    if (FInnerEdit && Properties()) {
        TcxCustomTextEditProperties* p = Properties();
        FInnerEdit->SetAlignment(p->UseLeftAlignmentOnEditing() ? taLeftJustify : p->Alignment()->Horz());
        // AutoSelect is off in place, and the effective maximum length, possibly from the
        // provider, also limits the inner edit.
        FInnerEdit->SetAutoSelect(p->AutoSelect() && !IsInplace());
        FInnerEdit->SetCharCase(p->CharCase());
        FInnerEdit->SetPasswordChar(p->EchoMode() == eemPassword ? '*' : 0);
        FInnerEdit->SetHideSelection(p->HideSelection());
        FInnerEdit->SetMaxLength(p->MaxLength());
        FInnerEdit->SetOEMConvert(p->OEMConvert());
        FInnerEdit->SetReadOnly(p->ReadOnly());
    }
    TcxCustomEdit::PropertiesChanged(Sender);
}

void TcxCustomTextEdit::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETTEXT: {
        // WParam: the room in characters, terminator included (0: all). The
        // result counts the characters copied, not the terminator.
        std::string text = GetTextForLookup();
        int n = Length(text);
        if (Message.WParam > 0) n = std::min(n, int(Message.WParam) - 1);
        if (auto* out = reinterpret_cast<std::string*>(Message.LParam)) *out = Copy(text, 1, n);
        Message.Result = n;
        return;
    }
    case WM_GETTEXTLENGTH:
        Message.Result = Length(GetTextForLookup());
        return;
    case WM_SETTEXT: {
        auto* in = reinterpret_cast<const std::string*>(Message.LParam);
        // A null LParam sets empty text; the result is 1 only when the lookup text was accepted.
        Message.Result = SetTextForLookup(in ? *in : std::string()) ? 1 : 0;
        return;
    }
    case WM_CLEAR:
        // Clearing is ignored when the properties are read-only; otherwise it runs as a user
        // change.
        if (!Properties()->ReadOnly()) UserChange([this] { ClearSelection(); });
        return;
    }
    TcxCustomEdit::WndProc(Message);
}
