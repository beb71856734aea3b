/*
 * Implements the date edit: the properties convert between text and date values, pick the edit
 * mask from the input kind and validate typed text, while the edit holds the value, keeps a time
 * of day aside when SaveTime is set and shows a popup calendar. Text goes through TextToEditValue
 * to a date variant, and PrepareDisplayValue turns it back to text. ValidateDisplayValue parses
 * typed text, lets OnValidate or DateOnError settle failures, checks the MinDate..MaxDate range
 * and hands the result to ApplyValidatedDate. FSavedTime is shared state: InternalSetEditValue and
 * ApplyValidatedDate record the fraction, and SetDate, DisplayValueToEditValue, ApplyValidatedDate
 * and DateChosen reattach a time to whole days.
 */
#include "cxDateEdit.h"

#include "SysUtils.h"
#include "cxDateUtils.h"
#include "cxFormats.h"
#include "cxVariants.h"

#include <cmath>

const TcxResourceStringRec scxSEditRepositoryDateItem = {"scxSEditRepositoryDateItem",
                                                         "DateEdit|Represents an edit control with a dropdown calendar"};
const TcxResourceStringRec cxSDateError = {"cxSDateError", "无效的日期"};
const TcxResourceStringRec cxSEditDateConvertError = {"cxSEditDateConvertError", "无法转换为日期"};

QZ_CLASS_IMPL(TcxDateEditPropertiesValues, TcxTextEditPropertiesValues)
QZ_CLASS_IMPL(TcxCustomDateEditProperties, TcxCustomPopupEditProperties)
QZ_CLASS_IMPL(TcxDateEditProperties, TcxCustomDateEditProperties)
QZ_CLASS_IMPL(TcxCustomDateEdit, TcxCustomPopupEdit)
QZ_CLASS_IMPL(TcxDateEdit, TcxCustomDateEdit)

namespace {

// The value that means "no date"; failed conversions leave it in place, and callers compare
// against it.
constexpr TDateTime kNullDate = cxDateUtils::NullDate;

// The whole day of a date plus a time of day taken with the date's sign.
TDateTime WithTime(TDateTime ADate, TDateTime ATime)
{
    // For negative dates the time is subtracted, because their fraction runs away from zero: -3.7
    // with 0.25 gives -3 - 0.25 = -3.25, while 5.9 with 0.25 gives 5.25.
    const double day = std::trunc(ADate);
    return ADate < 0 ? day - ATime : day + ATime;
}

// Now() without its fraction, so this date carries no time.
TDateTime Today() { return std::trunc(double(Now())); }

}  // namespace

// ---- properties ------------------------------------------------------------------------------------------

void TcxDateEditPropertiesValues::Assign(TPersistent* Source)
{
    TcxTextEditPropertiesValues::Assign(Source);
    // DateButtons here is the flag that the buttons were set explicitly, copied along with the
    // other assigned values.
    if (auto* s = dynamic_cast<TcxDateEditPropertiesValues*>(Source)) DateButtons = s->DateButtons;
}

void TcxDateEditPropertiesValues::RestoreDefaults()
{
    TcxTextEditPropertiesValues::RestoreDefaults();
    DateButtons = false;
}

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner)
{
    // The assigned-values object is replaced with one that carries the DateButtons flag before any
    // setting is made.
    ReplaceAssignedValues(std::make_unique<TcxDateEditPropertiesValues>(this));
    FDateButtons = TDateButtons{btnClear, btnToday};
    BeginUpdate();
    SetCaseInsensitive(true);
    SetImmediateDropDown(false);
    SetPopupSizeable(false);
    SetValidateOnEnter(true);
    EndUpdate(false);
    ApplyInputKindMask();
}

TClass TcxCustomDateEditProperties::GetEditClass() const { return TcxDateEdit::StaticClass(); }

void TcxCustomDateEditProperties::ApplyInputKindMask()
{
    // The guard and the change lock stop the setters below from re-entering through Changed.
    if (FApplyingMask) return;
    FApplyingMask = true;
    // The earlier lock state is restored afterwards rather than cleared, so an outer lock
    // survives.
    const bool locked = IsChangeLocked();
    SetChangedLocked(true);
    try {
        TcxFormatController* f = cxFormats::GetFormatController();
        switch (FInputKind) {
        // Standard input has no mask, ikMask uses the standard date mask, and every other kind a
        // regular-expression mask.
        case ikStandard: SetEditMask(std::string()); break;
        case ikMask:
            SetMaskKind(emkStandard);
            SetEditMask(f->StandardDateEditMask());
            break;
        default:
            SetMaskKind(emkRegExprEx);
            SetEditMask(f->RegExprDateEditMask());
            break;
        }
    } catch (...) {
        SetChangedLocked(locked);
        FApplyingMask = false;
        throw;
    }
    SetChangedLocked(locked);
    FApplyingMask = false;
}

void TcxCustomDateEditProperties::Changed()
{
    // While changes are locked neither the mask nor the base notification is applied.
    if (IsChangeLocked()) return;
    ApplyInputKindMask();
    TcxCustomPopupEditProperties::Changed();
}

TDateButtons TcxCustomDateEditProperties::DateButtons() const
{
    // Until SetDateButtons or Assign sets the flag, the Clear and Today pair is reported whatever
    // FDateButtons holds.
    return DateValues()->DateButtons ? FDateButtons : TDateButtons{btnClear, btnToday};
}

void TcxCustomDateEditProperties::SetDateButtons(TDateButtons Value)
{
    // The same buttons are skipped only if already marked as set; otherwise the flag is set even
    // for the default pair.
    if (DateValues()->DateButtons && FDateButtons == Value) return;
    FDateButtons = Value;
    DateValues()->DateButtons = true;
    Changed();
}

void TcxCustomDateEditProperties::SetDateOnError(TDateOnError Value)
{
    if (FDateOnError == Value) return;
    FDateOnError = Value;
    Changed();
}

void TcxCustomDateEditProperties::SetInputKind(TcxInputKind Value)
{
    if (FInputKind == Value) return;
    FInputKind = Value;
    Changed();
}

void TcxCustomDateEditProperties::SetSaveTime(bool Value)
{
    if (FSaveTime == Value) return;
    FSaveTime = Value;
    Changed();
}

void TcxCustomDateEditProperties::SetShowTime(bool Value)
{
    if (FShowTime == Value) return;
    FShowTime = Value;
    Changed();
}

void TcxCustomDateEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomDateEditProperties*>(Source);
    if (!s) {
        TcxCustomPopupEditProperties::Assign(Source);
        return;
    }
    cxDropDownEdit::InUpdate(this, [&] {
        TcxCustomPopupEditProperties::Assign(Source);
        // The flag is cleared first, so the buttons count as set only when the source had them
        // set.
        DateValues()->DateButtons = false;
        if (s->DateValues()->DateButtons) SetDateButtons(s->FDateButtons);
        SetDateOnError(s->DateOnError());
        SetInputKind(s->InputKind());
        SetSaveTime(s->SaveTime());
        SetShowTime(s->ShowTime());
    });
}

Variant TcxCustomDateEditProperties::TextToEditValue(const std::string& AText)
{
    // The mask's empty text means no date.
    if (AText == EmptyMaskText()) return Null();
    TDateTime d = kNullDate;
    const bool runtime = cxFormats::GetFormatController()->UseRuntimeDateFormats();
    cxDateUtils::TryTextToDateTime(AText, !runtime, d);
    // Success is judged by d leaving kNullDate, not by the conversion's return value.
    if (d != kNullDate) return VarFromDateTime(d);
    // On failure, deToday gives today's date; any other setting gives Null.
    if (FDateOnError == deToday) return VarFromDateTime(Today());
    return Null();
}

bool TcxCustomDateEditProperties::IsEditValueValid(const Variant& AEditValue)
{
    if (VarIsStr(AEditValue)) {
        // An empty string counts as a valid empty value; any other string must parse to a date.
        if (VarToStr(AEditValue).empty()) return true;
        TDateTime d = kNullDate;
        return cxDateUtils::TryTextToDateTime(VarToStr(AEditValue), true, d) && d != kNullDate;
    }
    // Null, empty, date and numeric variants are accepted without their value being checked.
    return VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || cxVariants::IsDateVariant(AEditValue) ||
           VarIsNumeric(AEditValue) || VarIsFloat(AEditValue);
}

void TcxCustomDateEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused)
{
    // A Null, empty or empty-string value shows the mask's empty text.
    if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || (VarIsStr(AEditValue) && VarToStr(AEditValue).empty())) {
        DisplayValue = Variant(EmptyMaskText());
        return;
    }
    TDateTime d;
    if (VarIsStr(AEditValue)) {
        Variant v = TextToEditValue(VarToStr(AEditValue));
        // Text that does not convert raises EConvertError instead of being shown as it is.
        if (VarIsNull(v)) throw EConvertError(cxClasses::GetResourceString(&cxSEditDateConvertError));
        d = VarToDateTime(v);
    } else if (cxVariants::IsDateVariant(AEditValue) || VarIsNumeric(AEditValue) || VarIsFloat(AEditValue)) {
        // A number is read as a day count with the time of day as its fraction.
        d = cxVariants::IsDateVariant(AEditValue) ? VarToDateTime(AEditValue) : AEditValue.AsDouble();
    } else {
        throw EConvertError(cxClasses::GetResourceString(&cxSEditDateConvertError));
    }
    if (d == kNullDate) throw EConvertError(cxClasses::GetResourceString(&cxSEditDateConvertError));
    std::string text;
    // Focused text never shows the time; unfocused text shows it only with ShowTime. The second
    // argument is true only for ikMask while focused.
    if (AEditFocused)
        text = cxDateUtils::DateTimeToTextEx(std::trunc(d), FInputKind == ikMask);
    else
        text = cxDateUtils::DateTimeToTextEx(FShowTime ? d : std::trunc(d), false);
    // Focused masked text goes through the mask edit's own preparation.
    if (AEditFocused && IsMasked()) TcxCustomMaskEditProperties::PrepareDisplayValue(Variant(text), DisplayValue, true);
    else DisplayValue = Variant(text);
}

bool TcxCustomDateEditProperties::CheckDisplayValue(Variant& AValue, bool AEditFocused)
{
    // Masked input kinds leave checking to the mask; standard input must parse to a date other
    // than kNullDate.
    if (FInputKind != ikStandard) return TcxCustomPopupEditProperties::CheckDisplayValue(AValue, AEditFocused);
    TDateTime d = kNullDate;
    return cxDateUtils::TextToDateEx(VarToStr(AValue), d) && d != kNullDate;
}

void TcxCustomDateEditProperties::ValidateDisplayValue(Variant& DisplayValue, std::string& ErrorText, bool& Error,
                                                       TObject* AEdit)
{
    auto* edit = dynamic_cast<TcxCustomDateEdit*>(AEdit);
    const std::string empty = EmptyMaskText();
    const std::string original = VarToStr(DisplayValue);
    // current is the text on screen, put back when validation fails.
    const std::string current = edit ? edit->GetDisplayText() : original;
    TDateTime d = 0;
    // The error text is preset, so any failure below reports it unless OnValidate replaces it.
    ErrorText = cxClasses::GetResourceString(&cxSDateError);
    bool handlerChanged = false;
    try {
        if (original != empty) {
            // Text that does not parse sets Error and leaves d at kNullDate; DisplayValue then
            // becomes empty.
            if (!cxDateUtils::TextToDateEx(original, d) || d == kNullDate) {
                Error = true;
                d = kNullDate;
            }
            // Without SaveTime the time is dropped with TruncWithTolerance.
            if (!Error && !FSaveTime) d = cxDateUtils::TruncWithTolerance(d);
            DisplayValue = Variant(Error ? std::string() : cxDateUtils::DateTimeToTextEx(d, FInputKind == ikMask));
        }
        // Without an OnValidate handler, DateOnError settles a failure: deToday turns it into
        // today, deNull into no date, and any other setting keeps the error.
        if (!OnValidate) {
            if (Error && FDateOnError == deToday) {
                d = Today();
                Error = false;
            } else if (Error && FDateOnError == deNull) {
                d = kNullDate;
                Error = false;
            }
        } else {
            const std::string before = VarToStr(DisplayValue);
            bool changed = false;
            // The handler may clear Error or rewrite the text; text it leaves is parsed again
            // below.
            DoValidate(DisplayValue, ErrorText, Error, AEdit, changed);
            handlerChanged = changed || VarToStr(DisplayValue) != before;
            if (!Error) {
                const std::string t = VarToStr(DisplayValue);
                TDateTime x = kNullDate;
                // Empty text after the handler gives 0 when the original was empty too, and
                // kNullDate otherwise.
                if (t == empty) d = original == empty ? 0 : kNullDate;
                else if (cxDateUtils::TextToDateEx(t, x) && x != kNullDate) d = x;
                else Error = true;
            }
        }
    } catch (const Exception&) {
        // Any exception from parsing or from the handler becomes a validation error.
        Error = true;
    }
    if (Error) {
        // On error the screen text is put back unless the handler changed the text.
        if (!handlerChanged) DisplayValue = Variant(current);
        return;
    }
    // Without a date edit nothing more is checked or applied.
    if (!edit) return;
    // The user emptied the text (a failed conversion also leaves it empty,
    // but DateOnError has decided that date).
    const bool emptyText = original == empty || (VarToStr(DisplayValue) == empty && d == kNullDate);
    if (d != kNullDate && !emptyText) {
        try {
            if (!FSaveTime) d = cxDateUtils::TruncWithTolerance(d);
            // The range is checked only when MaxDate lies after MinDate; equal or reversed bounds
            // mean no range.
            if (MaxDate() > MinDate()) {
                ValidateRange(VarFromDateTime(d), ErrorText, Error);
                if (Error) {
                    DisplayValue = Variant(current);
                    return;
                }
            }
        } catch (const Exception&) {
            Error = true;
            DisplayValue = Variant(current);
            return;
        }
    }
    // The edit decides the stored value and the final text.
    edit->ApplyValidatedDate(d, emptyText, DisplayValue);
}

// ---- the edit --------------------------------------------------------------------------------------------

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomPopupEdit(AOwner, AIsInplace)
{
    InitializeEdit();
    TControlStyle s = ControlStyle();
    s.Exclude(csSetCaption);
    SetControlStyle(s);
    // The calendar starts hidden; when it hides, the popup window is asked to close through
    // PostClosePopup.
    FCalendar = new TcxPopupCalendar(this);
    FCalendar->SetVisible(false);
    FCalendar->OnHidePopup = [this](TObject*) {
        if (PopupWindow()) PopupWindow()->PostClosePopup();
    };
    Properties()->SetPopupControl(FCalendar);
    PropertiesChanged(ActiveProperties());
}

TcxCustomDateEdit::~TcxCustomDateEdit()
{
    // An open popup is closed before the edit goes.
    if (HasPopupWindow() && PopupWindow()) PopupWindow()->ClosePopup(false);
}

TcxCustomEditPopupWindow* TcxCustomDateEdit::CreatePopupWindow()
{
    TcxCustomEditPopupWindow* w = TcxCustomPopupEdit::CreatePopupWindow();
    w->Modal = false;
    return w;
}

TDateTime TcxCustomDateEdit::Date()
{
    Variant v = GetEditValue();
    // Null or empty values read as no date; strings use the typed-text rules, so with deToday bad
    // text reads as today.
    if (VarIsNull(v) || VarIsEmpty(v)) return kNullDate;
    if (cxVariants::IsDateVariant(v)) return VarToDateTime(v);
    if (VarIsNumeric(v) || VarIsFloat(v)) return v.AsDouble();
    if (VarIsStr(v)) {
        Variant x = Properties()->TextToEditValue(VarToStr(v));
        return VarIsNull(x) ? kNullDate : VarToDateTime(x);
    }
    return kNullDate;
}

void TcxCustomDateEdit::SetDate(TDateTime Value)
{
    if (Value == kNullDate) {
        ChangeEditValue(Null());
        return;
    }
    // Without SaveTime the time is dropped; with it the saved time replaces Value's own, for
    // example 10.75 with FSavedTime 0.5 stores 10.5.
    TDateTime d = std::trunc(Value);
    if (Properties()->SaveTime()) d = WithTime(Value, FSavedTime);
    ChangeEditValue(VarFromDateTime(d));
}

void TcxCustomDateEdit::Clear() { SetDate(kNullDate); }

Variant TcxCustomDateEdit::DisplayValueToEditValue(const std::string& AText)
{
    if (!dynamic_cast<TcxCustomDateEditProperties*>(ActiveProperties()))
        return TcxCustomPopupEdit::DisplayValueToEditValue(AText);
    Variant v = Properties()->TextToEditValue(AText);
    // Null stays Null; otherwise the saved time is reattached when SaveTime is set.
    if (VarIsNull(v)) return v;
    TDateTime d = VarToDateTime(v);
    if (d != kNullDate && Properties()->SaveTime()) d = WithTime(d, FSavedTime);
    return VarFromDateTime(d);
}

void TcxCustomDateEdit::InternalSetEditValue(const Variant& Value, bool AValidate)
{
    // The base stores the value first; the time of day is then remembered only with SaveTime, for
    // example 10.25 gives 0.25 and -3.25 gives 0.25 as well.
    TcxCustomPopupEdit::InternalSetEditValue(Value, AValidate);
    // Skipped while the container is being destroyed or when the properties are not date
    // properties.
    if (IsContainerDestroying() || !dynamic_cast<TcxCustomDateEditProperties*>(ActiveProperties())) return;
    if (!Properties()->SaveTime()) {
        FSavedTime = 0;
        return;
    }
    Variant v = Value;
    if (VarIsStr(v)) v = Properties()->TextToEditValue(VarToStr(v));
    if (cxVariants::IsDateVariant(v) || VarIsNumeric(v) || VarIsFloat(v)) {
        double d = cxVariants::IsDateVariant(v) ? double(VarToDateTime(v)) : v.AsDouble();
        FSavedTime = std::fabs(d - std::trunc(d));
    } else {
        FSavedTime = 0;
    }
}

void TcxCustomDateEdit::ApplyValidatedDate(TDateTime ADate, bool AEmptyText, Variant& DisplayValue)
{
    TcxCustomDateEditProperties* p = Properties();
    // No date or emptied text sets FEditValue directly and reports a change only if the value was
    // not already Null.
    if (ADate == kNullDate || AEmptyText) {
        // No date: the emptied text is no date, whatever time was kept.
        const bool wasNull = VarIsNull(GetEditValue());
        FSavedTime = 0;
        FEditValue = Null();
        if (!wasNull) DoEditValueChanged();
        DisplayValue = Variant(p->EmptyMaskText());
        return;
    }
    if (IsContainerDestroying()) return;
    TDateTime d = ADate;
    // A whole-day date takes the saved time, for example 12 with FSavedTime 0.5 becomes 12.5; a
    // date with its own time keeps it.
    if (std::trunc(d) == d) d = WithTime(d, FSavedTime);
    // With SaveTime the fraction is remembered for later edits; without it the time is dropped.
    if (p->SaveTime()) FSavedTime = std::fabs(d - std::trunc(d));
    else {
        FSavedTime = 0;
        d = cxDateUtils::TruncWithTolerance(d);
    }
    // Only the display text is produced here; the edit value is not written.
    DisplayValue = Variant(cxDateUtils::DateTimeToTextEx(d, p->InputKind() == ikMask));
}

void TcxCustomDateEdit::KeepEditValueInBounds()
{
    TcxCustomDateEditProperties* p = Properties();
    // No range applies unless MaxDate is after MinDate; no date is left alone too.
    if (!(p->MaxDate() > p->MinDate())) return;
    TDateTime d = Date();
    if (d == kNullDate) return;
    // When the user modified the value since entering, the clamping runs inside UserChange.
    const bool user = ModifiedAfterEnter();
    auto apply = [&](TDateTime x) {
        if (user) UserChange([&] { SetDate(x); });
        else SetDate(x);
    };
    // A date below MinDate becomes MinDate, one above MaxDate becomes MaxDate.
    if (d < p->MinDate()) apply(p->MinDate());
    else if (d > p->MaxDate()) apply(p->MaxDate());
}

void TcxCustomDateEdit::DropDown()
{
    // The calendar is set as the popup control again before every drop-down.
    Properties()->SetPopupControl(FCalendar);
    TcxCustomPopupEdit::DropDown();
}

void TcxCustomDateEdit::SetupPopupWindow()
{
    TcxCustomPopupEdit::SetupPopupWindow();
    // The chosen-date handler is empty while the calendar's dates are set and is reattached only
    // at the end.
    FCalendar->OnDateChosen = nullptr;
    FCalendar->HandleNeeded();
    FCalendar->SetColor(EditStyle()->GetEffectiveColor());
    FCalendar->SetFlat(PopupControlsLookAndFeel()->GetEffectiveKind() != lfStandard);
    FCalendar->SetDateButtons(Properties()->DateButtons());
    // The date at drop-down is kept so DateChosen can reuse its time of day; with no date the
    // calendar opens on today.
    FDateDropDown = Date();
    TDateTime day = FDateDropDown == kNullDate ? Today() : std::trunc(FDateDropDown);
    FCalendar->EditDate = day;
    FCalendar->SetFirstDate(day);
    FCalendar->SetSelectDate(day);
    FCalendar->Font()->Assign(EditStyle()->Font());
    TSize s = FCalendar->GetSize();
    // The calendar takes its own preferred size at its current position.
    FCalendar->SetBounds(FCalendar->Left(), FCalendar->Top(), s.cx, s.cy);
    FCalendar->OnDateChosen = [this](TObject*, TDateTime d) { DateChosen(d); };
}

void TcxCustomDateEdit::PopupWindowShowed(TObject* Sender)
{
    TcxCustomPopupEdit::PopupWindowShowed(Sender);
    FCalendar->CalculateLayout();
    FCalendar->Invalidate();
}

void TcxCustomDateEdit::DateChosen(TDateTime ADate)
{
    TDateTime d = ADate;
    // With SaveTime the picked day takes the time the value had when the calendar opened.
    if (d != kNullDate && Properties()->SaveTime() && FDateDropDown != kNullDate)
        d = WithTime(d, std::fabs(FDateDropDown - std::trunc(FDateDropDown)));
    Variant shown;
    Properties()->PrepareDisplayValue(d == kNullDate ? Null() : VarFromDateTime(d), shown, Focused());
    // Nothing changes when both the date and the shown text already match.
    if (Date() == d && GetDisplayText() == VarToStr(shown)) return;
    // DoEditing can refuse the change, which leaves the value as it was.
    if (!DoEditing()) return;
    if (d == kNullDate) {
        ChangeEditValue(Null());
    } else {
        ChangeEditValue(VarFromDateTime(d));
        SelectAll();
    }
    // The pick counts as a user modification, which KeepEditValueInBounds reads through
    // ModifiedAfterEnter.
    SetModifiedAfterEnter(true);
}

namespace cxDateEdit {

void Initialize()
{
    cxDropDownEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    // The class is registered only once; later calls find it and skip.
    if (r->IndexOfClass(TcxDateEditProperties::StaticClass()) < 0)
        r->Register(TcxDateEditProperties::StaticClass(), cxClasses::GetResourceString(&scxSEditRepositoryDateItem));
}

}  // namespace cxDateEdit
