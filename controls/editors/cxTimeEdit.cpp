/*
 * A time editor built on the spin edit. The properties pick a display format and an edit mask from
 * a static table, indexed by layout and by 24- or 12-hour clock. A format listener rewrites the
 * table's 12-hour masks from the locale's afternoon designator whenever the formats change. The
 * edit keeps the date part of its value in FDatePart while the text shows only the time. The spin
 * value is the number of seconds into the day. The caret's position picks which part spins and
 * which characters are accepted.
 */
#include "cxTimeEdit.h"

#include "DateUtils.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "Windows.h"
#include "cxDateUtils.h"
#include "cxVariants.h"

#include <cmath>
#include <memory>

using cxClasses::GetResourceString;

// Used as the exception text in PrepareDisplayValue, and as the default error text in
// ValidateDisplayValue.
const TcxResourceStringRec cxSEditTimeConvertError = {"cxSEditTimeConvertError", "无法转换为时间"};
const TcxResourceStringRec scxSEditRepositoryTimeItem = {"scxSEditRepositoryTimeItem",
                                                           "TimeEdit|Represents an editor displaying time values"};

// Names in the enum's order, so a published TimeFormat value maps to its enumerator by position.
QZ_ENUM_TYPEINFO(TcxTimeEditTimeFormat, "tfHourMinSec", "tfHourMin", "tfHour")

namespace {

// Publishes the three time settings with their defaults.
void DefineTimePropertiesProps(std::vector<TPropInfo>& props)
{
    using P = TcxCustomTimeEditProperties;
    props.push_back(PublishBool<P>("ShowDate", &P::ShowDate, &P::SetShowDate, false));
    props.push_back(PublishEnum<P>("TimeFormat", &P::TimeFormat, &P::SetTimeFormat, tfHourMinSec));
    props.push_back(PublishBool<P>("Use24HourFormat", &P::Use24HourFormat, &P::SetUse24HourFormat, true));
}

// [layout][0: 24-hour, 1: 12-hour]
cxTimeEdit::TTimeEditFormat GFormats[3][2] = {
    {{"hh:nn:ss", "00:00:00;1;0"}, {"hh:nn:ss ampm", "00:00:00;1;0"}},
    {{"hh:nn", "00:00;1;0"}, {"hh:nn ampm", "00:00;1;0"}},
    {{"hh", "00;1;0"}, {"hh ampm", "00;1;0"}},
};
// Set once BuildAmPmMasks has written the 12-hour masks; TimeEditFormats checks it, so a lookup
// before Initialize still gets masks built from the current locale.
bool GMasksBuilt = false;

// Rebuilds the masks whenever the locale's formats change.
class TcxTimeEditFormatListener : public IcxFormatControllerListener {
public:
    // Masks are built as soon as the listener registers, so they exist before the first format
    // change arrives.
    TcxTimeEditFormatListener()
    {
        cxFormats::GetFormatController()->AddListener(this);
        cxTimeEdit::BuildAmPmMasks();
    }
    ~TcxTimeEditFormatListener() override { cxFormats::GetFormatController()->RemoveListener(this); }
    void FormatChanged() override { cxTimeEdit::BuildAmPmMasks(); }
};
std::unique_ptr<TcxTimeEditFormatListener> GListener;

// Null and unassigned both count as no value.
bool IsEmptyValue(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

// Reads up to ACount characters from APos, skipping any that are not digits and stopping at the
// end of the text, e.g. ("12:45:07", 3, 2) gives 45; a position past the end gives 0.
int DigitsAt(const std::string& AText, size_t APos, size_t ACount)
{
    int r = 0;
    for (size_t i = APos; i < APos + ACount && i < AText.size(); ++i)
        if (AText[i] >= '0' && AText[i] <= '9') r = r * 10 + (AText[i] - '0');
    return r;
}

// Only trailing spaces go; leading spaces and other blanks stay.
std::string TrimRightBlanks(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

QZ_CLASS_IMPL_PROPS(TcxCustomTimeEditProperties, TcxCustomSpinEditProperties, DefineTimePropertiesProps)
QZ_CLASS_IMPL(TcxTimeEditProperties, TcxCustomTimeEditProperties)
QZ_CLASS_IMPL(TcxCustomTimeEdit, TcxCustomSpinEdit)
QZ_CLASS_IMPL(TcxTimeEdit, TcxCustomTimeEdit)

// ---- the format table -----------------------------------------------------------------------------------

namespace cxTimeEdit {

// The digit section of each layout ("hh:nn:ss", "hh:nn", "hh"), indexed by the enum's order.
int TimeDigitsLength(TcxTimeEditTimeFormat AFormat)
{
    static const int lengths[3] = {8, 5, 2};
    return lengths[AFormat];
}

// The designator follows the eighth character; e.g. "12:00:00 PM" leaves " PM", which becomes "
// cc" (its leading space is kept).
std::string AmPmMask()
{
    // Noon of day 1, from its ninth character on.
    std::string s = FormatDateTime("hh:mm:ss AMPM", 1.5);
    std::string tail = s.size() > 8 ? s.substr(8) : std::string();
    std::string r;
    size_t i = 0;
    while (i < tail.size()) {
        // One mask character per character, however many bytes it takes.
        unsigned char c = static_cast<unsigned char>(tail[i]);
        // The UTF-8 lead byte gives the sequence length, so a multibyte designator letter still
        // yields one mask character.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        r += c == ' ' ? ' ' : 'c';
        i += n;
    }
    return TrimRightBlanks(r);
}

// Each layout's 24-hour digit mask is kept and the designator mask appended in the 12-hour column,
// e.g. "00:00" + " cc" + ";1;0" for tfHourMin.
void BuildAmPmMasks()
{
    std::string am = AmPmMask();
    for (int f = 0; f < 3; ++f) {
        std::string digits = GFormats[f][0].Mask.substr(0, size_t(TimeDigitsLength(TcxTimeEditTimeFormat(f))));
        GFormats[f][1].Mask = digits + am + ";1;0";
    }
    GMasksBuilt = true;
}

// Returns a reference into the static table, which BuildAmPmMasks rewrites in place on a locale
// change.
const TTimeEditFormat& TimeEditFormats(TcxTimeEditTimeFormat AFormat, bool AUse24HourFormat)
{
    if (!GMasksBuilt) BuildAmPmMasks();
    return GFormats[AFormat][AUse24HourFormat ? 0 : 1];
}

// The listener and the registration are each made only once, so repeated calls add nothing.
void Initialize()
{
    cxSpinEdit::Initialize();
    if (!GListener) GListener = std::make_unique<TcxTimeEditFormatListener>();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    if (r->IndexOfClass(TcxTimeEditProperties::StaticClass()) < 0)
        r->Register(TcxTimeEditProperties::StaticClass(), GetResourceString(&scxSEditRepositoryTimeItem));
}

// Destroying the listener unregisters it; a later Initialize makes a new one.
void Finalize() { GListener.reset(); }

}  // namespace cxTimeEdit

// ---- the properties ----------------------------------------------------------------------------------------

TcxCustomTimeEditProperties::TcxCustomTimeEditProperties(TPersistent* AOwner) : TcxCustomSpinEditProperties(AOwner)
{
    // All settings are applied in one update; the range 0 to 86399 is in seconds of a day,
    // matching what GetValue returns.
    BeginUpdate();
    SetValueType(vtFloat);
    UpdateEditMask();
    SetIgnoreMaskBlank(true);
    SetIncrement(1);
    SetMinValue(0);
    SetMaxValue(86399);
    SetAlwaysShowBlanksAndLiterals(true);
    EndUpdate(false);
}

TClass TcxCustomTimeEditProperties::GetEditClass() const { return TcxTimeEdit::StaticClass(); }

// The mask follows CurrentFormat, so each setter that changes the format calls this before
// Changed.
void TcxCustomTimeEditProperties::UpdateEditMask() { SetEditMask(CurrentFormat().Mask); }

void TcxCustomTimeEditProperties::SetShowDate(bool Value)
{
    if (FShowDate == Value) return;
    FShowDate = Value;
    Changed();
}

void TcxCustomTimeEditProperties::SetTimeFormat(TcxTimeEditTimeFormat Value)
{
    if (FTimeFormat == Value) return;
    FTimeFormat = Value;
    UpdateEditMask();
    Changed();
}

void TcxCustomTimeEditProperties::SetUse24HourFormat(bool Value)
{
    if (FUse24HourFormat == Value) return;
    FUse24HourFormat = Value;
    UpdateEditMask();
    Changed();
}

// A source that is not a time-properties object goes to the base only. Otherwise the three time
// settings are copied in one update, and EndUpdate also runs on an exception so the update count
// stays balanced.
void TcxCustomTimeEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomTimeEditProperties*>(Source);
    if (!s) {
        TcxCustomSpinEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        TcxCustomSpinEditProperties::Assign(Source);
        SetShowDate(s->FShowDate);
        SetTimeFormat(s->FTimeFormat);
        SetUse24HourFormat(s->FUse24HourFormat);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The mask is refreshed from the current format before the base reacts, within one update.
void TcxCustomTimeEditProperties::FormatChanged()
{
    BeginUpdate();
    try {
        UpdateEditMask();
        TcxCustomSpinEditProperties::FormatChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Trailing blanks from the format (such as designator padding) are trimmed.
std::string TcxCustomTimeEditProperties::FormatTime(TDateTime ATime) const
{
    return TrimRightBlanks(FormatDateTime(CurrentFormat().Format, ATime));
}

std::string TcxCustomTimeEditProperties::GetDefaultDisplayValue() { return FormatTime(0); }

// Any text that parses as a date-time is accepted and rewritten in the time format, which drops
// the date.
bool TcxCustomTimeEditProperties::CheckDisplayValue(Variant& AValue, bool)
{
    TDateTime t;
    if (!TryStrToDateTime(VarToStr(AValue), t)) return false;
    AValue = Variant(FormatTime(t));
    return true;
}

// A string is checked on a copy, so EditValue itself is left unchanged; other values are accepted
// on their type alone.
bool TcxCustomTimeEditProperties::IsEditValueValidEx(Variant& EditValue, bool AEditFocused)
{
    if (VarIsStr(EditValue)) {
        Variant v = EditValue;
        return CheckDisplayValue(v, AEditFocused);
    }
    return cxVariants::IsDateVariant(EditValue) || VarIsNumeric(EditValue) || VarIsFloat(EditValue);
}

void TcxCustomTimeEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused)
{
    // With no value, a focused edit shows midnight in the edit format and an unfocused one shows
    // an empty text.
    if (IsEmptyValue(AEditValue)) {
        DisplayValue = Variant(AEditFocused ? FormatTime(0) : std::string());
        return;
    }
    if (!cxVariants::IsDateVariant(AEditValue) && !VarIsNumeric(AEditValue) && !VarIsFloat(AEditValue) &&
        !VarIsStr(AEditValue))
        throw EConvertError(GetResourceString(&cxSEditTimeConvertError));
    // Focused text always uses the edit format. With a data-aware provider, it uses the locale's
    // date-time or time string according to ShowDate. Otherwise the date is shown only with
    // ShowDate and a nonzero whole-day part, e.g. 45000.5 shows date and time while 0.5 shows only
    // the time.
    auto format = [&](TDateTime v) {
        if (AEditFocused) return FormatTime(v);
        IcxEditDefaultValuesProvider* p = DefaultValuesProvider();
        if (p && p->IsDataAware()) return TrimRightBlanks(FShowDate ? DateTimeToStr(v) : TimeToStr(v));
        if (v != 0 && FShowDate && std::trunc(v) != 0) return TrimRightBlanks(DateTimeToStr(v));
        return FormatTime(v);
    };
    try {
        TDateTime v = VarIsStr(AEditValue) ? StrToDateTime(VarToStr(AEditValue)) : VarToDateTime(AEditValue);
        DisplayValue = Variant(format(v));
    } catch (const Exception&) {
        // A text that is no date-time shows today's date, as the value
        // would after the next edit.
        DisplayValue = Variant(format(Date()));
    }
}

void TcxCustomTimeEditProperties::ValidateDisplayValue(Variant& DisplayValue, std::string& ErrorText, bool& Error,
                                                       TObject* AEdit)
{
    // The default text is filled in only when the caller gave none.
    if (ErrorText.empty()) ErrorText = GetResourceString(&cxSEditTimeConvertError);
    bool changed;
    DoValidate(DisplayValue, ErrorText, Error, AEdit, changed);
}

// ---- the edit ---------------------------------------------------------------------------------------------------

TcxCustomTimeEdit::TcxCustomTimeEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomSpinEdit(AOwner, AIsInplace)
{
    // The base's properties go now: what they report while freed (their
    // buttons) must not reach an edit whose mask mode still reads them.
    ActiveProperties()->OnPropertiesChanged = nullptr;
    // Brings the edit in line with the time properties before the first value is set.
    InitializeEdit();
    AfterRepositoryItemChange();
    PropertiesChanged(Properties());
    // Starts at midnight of day zero, which also sets FDatePart to 0.
    SetEditValue(Variant::FromInt64(0));
}

// For a negative date the time is subtracted, since the time counts away from zero on both sides,
// e.g. date -2 with 0.25 gives -2.25; a zero result is stored as a plain 0 rather than a date.
Variant TcxCustomTimeEdit::JoinDate(double ATime) const
{
    double v = FDatePart < 0 ? FDatePart - ATime : FDatePart + ATime;
    return v != 0 ? Variant::FromDate(v) : Variant(0);
}

// Midnight, keeping the date part.
void TcxCustomTimeEdit::Clear() { SetTime(0); }

// The end of the selection is used, clipped to MaxLength; anything past the digits is the
// designator. Otherwise the 1-based format character at the caret is read, then the one before it
// if that was a separator. E.g. in "hh:nn:ss" caret 3 reads ':' then 'h', giving the hour; caret 4
// reads 'N', giving the minutes.
TcxTimePart TcxCustomTimeEdit::GetTimePartAtCaret()
{
    TcxCustomTimeEditProperties* p = Properties();
    int pos = SelStart() + SelLength();
    if (p->MaxLength() > 0) pos = std::min(pos, p->MaxLength());
    if (pos > cxTimeEdit::TimeDigitsLength(p->TimeFormat())) return tpAMPM;
    std::string f = UpperCase(p->CurrentFormat().Format);
    auto at = [&](int i) { return i >= 1 && i <= int(f.size()) ? f[size_t(i - 1)] : ' '; };
    char c = at(std::max(pos, 1));
    if (c != 'H' && c != 'N' && c != 'S') c = at(std::max(pos - 1, 1));
    return c == 'H' ? tpHour : c == 'N' ? tpMin : tpSec;
}

double TcxCustomTimeEdit::GetIncrement(int AButton)
{
    bool up = AButton == 1 || AButton == 3;
    double step;
    switch (GetTimePartAtCaret()) {
    case tpHour: step = cxTimeEdit::HourStep; break;
    case tpMin: step = cxTimeEdit::MinuteStep; break;
    case tpSec: step = cxTimeEdit::SecondStep; break;
    default: {
        // The designator toggles between morning and afternoon.
        int v = GetValue().AsInteger();
        // The designator always toggles: up in the morning adds AmPmStep, up in the afternoon
        // subtracts it, and down does the reverse.
        step = (up && v < cxTimeEdit::AmPmStep) || (!up && v >= cxTimeEdit::AmPmStep) ? cxTimeEdit::AmPmStep
                                                                                       : -cxTimeEdit::AmPmStep;
        break;
    }
    }
    TcxTimePart part = GetTimePartAtCaret();
    // Buttons 2 and above spin minutes and seconds ten times as far; hours are unchanged.
    if (AButton >= 2 && (part == tpMin || part == tpSec)) step *= 10;
    return up ? step : -step;
}

// Fixed positions are read: hours at 0, minutes at 3 and seconds at 6. E.g. "07:30:15 PM" gives
// 7*3600 + 30*60 + 15 = 27015, and AmPmStep is added because the text ends with the PM string;
// 12-hour hours are taken modulo 12 first.
Variant TcxCustomTimeEdit::GetValue()
{
    TcxCustomTimeEditProperties* p = Properties();
    std::string text = GetDisplayText();
    int hours = DigitsAt(text, 0, 2);
    bool twelve = !p->Use24HourFormat();
    if (twelve) hours %= 12;
    int seconds = hours * 3600;
    if (p->TimeFormat() != tfHour) seconds += 60 * DigitsAt(text, 3, 2);
    if (p->TimeFormat() == tfHourMinSec) seconds += DigitsAt(text, 6, 2);
    const std::string& pm = FormatSettings.TimePMString;
    if (twelve && !pm.empty() && text.size() >= pm.size() && text.compare(text.size() - pm.size(), pm.size(), pm) == 0)
        seconds += cxTimeEdit::AmPmStep;
    return Variant(seconds);
}

// Seconds become a day fraction, e.g. 43200 * 1000 / 86400000 = 0.5; values that are not numbers
// are ignored.
void TcxCustomTimeEdit::SetValue(const Variant& AValue)
{
    if (!(VarIsNumeric(AValue) || VarIsFloat(AValue))) return;
    SetTime(AValue.AsDouble() * 1000 / 86400000);
}

std::string TcxCustomTimeEdit::ValueToDisplayText(const Variant& AValue)
{
    return TcxCustomSpinEdit::ValueToDisplayText(Variant::FromDate(AValue.AsDouble() * 1000 / 86400000));
}

bool TcxCustomTimeEdit::DoSpin(int AButton)
{
    if (HandleAllocated()) {
        TcxCustomTimeEditProperties* p = Properties();
        std::string text = GetDisplayText();
        TcxTimePart part = GetTimePartAtCaret();
        if (part == tpAMPM) {
            size_t i = size_t(cxTimeEdit::TimeDigitsLength(p->TimeFormat()));
            while (i < text.size() && text[i] == ' ') ++i;
            // Selects from the first non-blank character after the digits to the end of the text,
            // counted in characters.
            SetSelStart(Length(text.substr(0, i)));
            SetSelLength(Length(text) - SelStart());
        } else {
            // Selects the second digit of the field, so the caret stays inside that field for
            // GetTimePartAtCaret.
            SetSelStart(part == tpHour ? 1 : part == tpMin ? 4 : 7);
            SetSelLength(1);
        }
    }
    return TcxCustomSpinEdit::DoSpin(AButton);
}

// Only the fraction of the parsed time is joined to the kept date; blank or unparseable text gives
// midnight.
Variant TcxCustomTimeEdit::DisplayValueToEditValue(const std::string& AText)
{
    TcxCustomTimeEditProperties* p = Properties();
    bool twelve = !p->Use24HourFormat();
    size_t len = size_t(cxTimeEdit::TimeDigitsLength(p->TimeFormat()));
    std::string s = twelve ? AText.substr(0, std::min(len, AText.size())) : AText;
    // A two-character hour-only text gets a separator and "00" so TryStrToTime can parse it, e.g.
    // "07 PM" is parsed as "07:00 PM".
    if (s.size() == 2) s += std::string(1, FormatSettings.TimeSeparator) + "00";
    if (twelve && AText.size() > len) s += AText.substr(len);
    TDateTime t = 0;
    if (!Trim(s).empty() && !TryStrToTime(Trim(s), t)) t = 0;
    return JoinDate(std::fabs(t - std::trunc(t)));
}

// FDatePart is taken from the incoming value before the base stores it; an empty or invalid value
// resets it to 0.
void TcxCustomTimeEdit::InternalSetEditValue(const Variant& Value, bool AValidate)
{
    Variant v = Value;
    bool valid = !IsEmptyValue(v) && (!AValidate || Properties()->IsEditValueValidEx(v, Focused()));
    if (!valid) FDatePart = 0;
    else if (VarIsStr(Value)) FDatePart = std::trunc(StrToDateTime(VarToStr(Value)));
    else FDatePart = cxDateUtils::TruncWithTolerance(VarToDateTime(Value));
    TcxCustomSpinEdit::InternalSetEditValue(Value, AValidate);
}

// A focused edit reads the text being typed, an unfocused one its edit value; an unparseable
// string gives 0. The absolute fraction is returned, so a negative date still yields a positive
// time.
TDateTime TcxCustomTimeEdit::Time()
{
    TDateTime v;
    if (Focused()) {
        v = DisplayValueToEditValue(GetDisplayText()).AsDouble();
    } else {
        Variant e = GetEditValue();
        // An empty value is the empty time, 00:00:00.
        if (IsEmptyValue(e)) return 0;
        if (VarIsStr(e)) {
            if (!TryStrToDateTime(VarToStr(e), v)) return 0;
        } else {
            v = VarToDateTime(e);
        }
    }
    return std::fabs(v - std::trunc(v));
}

// Any whole days in Value are dropped; the date part stays as JoinDate would combine it.
void TcxCustomTimeEdit::SetTime(TDateTime Value)
{
    double t = std::fabs(Value - std::trunc(Value));
    double v = FDatePart < 0 ? FDatePart - t : FDatePart + t;
    SetEditValue(Variant::FromDate(v));
}

void TcxCustomTimeEdit::PropertiesChanged(TObject* Sender)
{
    TcxCustomSpinEdit::PropertiesChanged(Sender);
    // Properties or the inner edit may not exist yet while the edit is being built.
    if (!Properties() || !InnerEdit()) return;
    if (!Focused()) DataBinding()->UpdateDisplayValue();
    // The caret goes to the end of the text with nothing selected.
    SetSelStart(Length(GetDisplayText()));
    SetSelLength(0);
}

// ---- keys and characters ------------------------------------------------------------------------------------------

void TcxCustomTimeEdit::DoEditKeyDown(WORD& Key, TShiftState Shift)
{
    // Within the designator, Backspace becomes Left and sets FSkipBackspace so DoEditKeyPress
    // drops the Backspace character that follows; Delete goes straight to DoAfterKeyDown and is
    // consumed, so designator characters cannot be deleted.
    if (GetTimePartAtCaret() == tpAMPM) {
        std::string text = GetDisplayText();
        size_t first = size_t(cxTimeEdit::TimeDigitsLength(Properties()->TimeFormat()));
        while (first < text.size() && text[first] == ' ') ++first;
        if (Key == VK_BACK && SelStart() > Length(text.substr(0, first))) {
            Key = VK_LEFT;
            FSkipBackspace = true;
        } else if (Key == VK_DELETE) {
            DoAfterKeyDown(Key, Shift);
            Key = 0;
            return;
        }
    }
    TcxCustomSpinEdit::DoEditKeyDown(Key, Shift);
}

void TcxCustomTimeEdit::DoEditKeyPress(char& Key)
{
    if (FSkipBackspace && Key == 8) {
        FSkipBackspace = false;
        Key = 0;
        return;
    }
    TcxCustomSpinEdit::DoEditKeyPress(Key);
}

bool TcxCustomTimeEdit::IsValidChar(char AChar)
{
    // Backspace and '.' always pass, whatever the part.
    if (AChar == 8 || AChar == '.') return true;
    bool digit = AChar >= '0' && AChar <= '9';
    int start = SelStart();
    switch (GetTimePartAtCaret()) {
    case tpHour: {
        if (!digit) return false;
        // Both hour digits lie behind the caret, so the next character starts the minutes and its
        // tens digit is limited to 0 to 5.
        if (start >= 2) return AChar <= '5';   // past both hour digits: it starts the minutes
        std::string h = GetDisplayText().substr(0, 2);
        if (h.size() < 2) h.resize(2, '0');
        // The typed digit replaces its position in the hour so the resulting hour can be
        // range-checked, e.g. in 24-hour mode typing '2' at 0 over "19" gives 29, which is
        // rejected.
        h[size_t(start)] = AChar;
        int hour = DigitsAt(h, 0, 2);
        return Properties()->Use24HourFormat() ? hour <= 23 : hour >= 1 && hour <= 12;
    }
    case tpMin:
        if (!digit) return false;
        return start != 3 || AChar <= '5';
    case tpSec:
        if (!digit) return false;
        return start != 6 || AChar <= '5';
    default:
        // Only control characters are accepted in the designator.
        return static_cast<unsigned char>(AChar) < 32;
    }
}

void TcxCustomTimeEdit::InternalSetDisplayValue(const Variant& Value)
{
    // An empty text goes in as it is: the 12-hour mask would fill in blanks.
    if (!Properties()->Use24HourFormat() && VarToStr(Value).empty()) {
        // Calls the text edit's version directly, skipping the spin edit's handling.
        TcxCustomTextEdit::InternalSetDisplayValue(Value);
        return;
    }
    TcxCustomSpinEdit::InternalSetDisplayValue(Value);
}
