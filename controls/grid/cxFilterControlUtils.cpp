/*
 * Supplies the filter builder's default texts and converts between filter row operators, filter
 * operator kinds and their display texts. It also configures the in-place editors used to enter a
 * condition's value. Each editor kind has a helper with one static instance per class:
 * PrepareProperties sets up the editor's properties from the item's, ReadValue and WriteValue move
 * values between editor and condition, and AllowedOperators limits the operators offered. Most
 * PrepareProperties overrides call their base first and then adjust. GetFilterEditsController
 * builds the registry that maps properties classes to helpers, once. ValidateFilterValue coerces
 * an entered value to the column's value type or raises a filter error.
 */
#include "cxFilterControlUtils.h"

#include "cxCalc.h"
#include "cxCheckBox.h"
#include "cxCurrencyEdit.h"
#include "cxDBLookupComboBox.h"
#include "cxDateEdit.h"
#include "cxDropDownEdit.h"
#include "cxEdit.h"
#include "cxFilterConsts.h"
#include "cxHyperLinkEdit.h"
#include "cxImageComboBox.h"
#include "cxMRUEdit.h"
#include "cxMaskEdit.h"
#include "cxMemo.h"
#include "cxRadioGroup.h"
#include "cxSpinEdit.h"
#include "cxTextEdit.h"
#include "cxTimeEdit.h"

// Each record pairs a resource name with its default text; the code reads them only through
// GetResourceString.
const TcxResourceStringRec cxSFilterBoolOperatorAnd{"cxSFilterBoolOperatorAnd", "AND"};
const TcxResourceStringRec cxSFilterBoolOperatorOr{"cxSFilterBoolOperatorOr", "OR"};
const TcxResourceStringRec cxSFilterBoolOperatorNotAnd{"cxSFilterBoolOperatorNotAnd", "NOT AND"};
const TcxResourceStringRec cxSFilterBoolOperatorNotOr{"cxSFilterBoolOperatorNotOr", "NOT OR"};
const TcxResourceStringRec cxSFilterRootButtonCaption{"cxSFilterRootButtonCaption", "Filter"};
const TcxResourceStringRec cxSFilterGroupCaption{"cxSFilterGroupCaption", "applies to the following conditions"};
const TcxResourceStringRec cxSFilterRootGroupCaption{"cxSFilterRootGroupCaption", "<root>"};
const TcxResourceStringRec cxSFilterFooterAddCondition{"cxSFilterFooterAddCondition",
                                                        "press the button to add a new condition"};
const TcxResourceStringRec cxSFilterAddCondition{"cxSFilterAddCondition", "Add &Condition"};
const TcxResourceStringRec cxSFilterAddGroup{"cxSFilterAddGroup", "Add &Group"};
const TcxResourceStringRec cxSFilterRemoveRow{"cxSFilterRemoveRow", "&Remove Row"};
const TcxResourceStringRec cxSFilterClearAll{"cxSFilterClearAll", "Clear &All"};
const TcxResourceStringRec cxSFilterControlNullString{"cxSFilterControlNullString", "<empty>"};
const TcxResourceStringRec cxSFilterErrorInvalidValue{"cxSFilterErrorInvalidValue", "无效的值"};
const TcxResourceStringRec cxSFilterErrorBuilding{"cxSFilterErrorBuilding", "无法从来源建立筛选条件"};
const TcxResourceStringRec cxSFilterDialogCaption{"cxSFilterDialogCaption", "Custom Filter"};
const TcxResourceStringRec cxSFilterDialogRows{"cxSFilterDialogRows", "Show rows where:"};
const TcxResourceStringRec cxSFilterDialogUse{"cxSFilterDialogUse", "Use"};
const TcxResourceStringRec cxSFilterDialogSingleCharacter{"cxSFilterDialogSingleCharacter",
                                                           "to represent any single character"};
const TcxResourceStringRec cxSFilterDialogCharactersSeries{"cxSFilterDialogCharactersSeries",
                                                            "to represent any series of characters"};
const TcxResourceStringRec cxSFilterDialogOperationAnd{"cxSFilterDialogOperationAnd", "AND"};
const TcxResourceStringRec cxSFilterDialogOperationOr{"cxSFilterDialogOperationOr", "OR"};
const TcxResourceStringRec cxSFilterControlDialogCaption{"cxSFilterControlDialogCaption", "Filter builder"};
const TcxResourceStringRec cxSFilterControlDialogNewFile{"cxSFilterControlDialogNewFile", "untitled.flt"};
const TcxResourceStringRec cxSFilterControlDialogOpenDialogCaption{"cxSFilterControlDialogOpenDialogCaption",
                                                                    "Open an existing filter"};
const TcxResourceStringRec cxSFilterControlDialogSaveDialogCaption{"cxSFilterControlDialogSaveDialogCaption",
                                                                    "Save the active filter to file"};
const TcxResourceStringRec cxSFilterControlDialogFileExt{"cxSFilterControlDialogFileExt", "flt"};
const TcxResourceStringRec cxSFilterControlDialogFileFilter{"cxSFilterControlDialogFileFilter",
                                                             "Filters (*.flt)|*.flt"};
const TcxResourceStringRec cxSFilterControlDialogActionOpenCaption{"cxSFilterControlDialogActionOpenCaption",
                                                                    "&Open..."};
const TcxResourceStringRec cxSFilterControlDialogActionSaveCaption{"cxSFilterControlDialogActionSaveCaption",
                                                                    "&Save As..."};
const TcxResourceStringRec cxSFilterControlDialogActionApplyCaption{"cxSFilterControlDialogActionApplyCaption",
                                                                     "&Apply"};
const TcxResourceStringRec cxSFilterControlDialogActionOkCaption{"cxSFilterControlDialogActionOkCaption", "OK"};
const TcxResourceStringRec cxSFilterControlDialogActionCancelCaption{"cxSFilterControlDialogActionCancelCaption",
                                                                      "Cancel"};
const TcxResourceStringRec cxSFilterErrorIncompleteRow{"cxSFilterErrorIncompleteRow",
                                                        "筛选条件中有不完整或无效的条件"};

using cxClasses::GetResourceString;

namespace cxFilterControlUtils {

// Looks up the text by operator value, so the table must keep the enumeration's order. Slot 0 has
// no text. Zero, negative values and values at or past cxFilterRowOperatorCount give an empty
// string instead of reading outside the table.
std::string GetRowOperatorText(int AOperator)
{
    static const TcxResourceStringRec* const texts[cxFilterRowOperatorCount] = {
        nullptr,
        &cxSFilterOperatorEqual, &cxSFilterOperatorNotEqual, &cxSFilterOperatorLess,
        &cxSFilterOperatorLessEqual, &cxSFilterOperatorGreater, &cxSFilterOperatorGreaterEqual,
        &cxSFilterOperatorLike, &cxSFilterOperatorNotLike, &cxSFilterOperatorIsNull,
        &cxSFilterOperatorIsNotNull, &cxSFilterOperatorBetween, &cxSFilterOperatorNotBetween,
        &cxSFilterOperatorInList, &cxSFilterOperatorNotInList, &cxSFilterOperatorYesterday,
        &cxSFilterOperatorToday, &cxSFilterOperatorTomorrow, &cxSFilterOperatorLastWeek,
        &cxSFilterOperatorLastMonth, &cxSFilterOperatorLastYear, &cxSFilterOperatorThisWeek,
        &cxSFilterOperatorThisMonth, &cxSFilterOperatorThisYear, &cxSFilterOperatorNextWeek,
        &cxSFilterOperatorNextMonth, &cxSFilterOperatorNextYear};
    if (AOperator <= 0 || AOperator >= cxFilterRowOperatorCount) return std::string();
    return GetResourceString(texts[AOperator]);
}

bool RowOperatorHasValues(TcxFilterRowOperator AOperator)
{
    // False for the two blank tests and for froYesterday and every operator after it; those
    // operators take no value.
    return AOperator != froBlank && AOperator != froNonBlank && AOperator < froYesterday;
}

TcxFilterRowOperators RowOperatorRange(TcxFilterRowOperator AFirst, TcxFilterRowOperator ALast)
{
    TcxFilterRowOperators r;
    // Includes both ends and every operator declared between them; AFirst above ALast gives an
    // empty set.
    for (int i = AFirst; i <= ALast; ++i) r.Include(TcxFilterRowOperator(i));
    return r;
}

void RaiseFilterControlError(const std::string& AMessage)
{
    throw EcxFilterControlError(AMessage);
}

bool IsStringValueType(TcxValueTypeClass AValueTypeClass)
{
    // A null class counts as not text.
    return AValueTypeClass && AValueTypeClass->IsText();
}

}  // namespace cxFilterControlUtils

using namespace cxFilterControlUtils;

namespace cxFilterControl {

TcxFilterOperatorKind RowOperatorToOperatorKind(TcxFilterRowOperator AOperator)
{
    // froNone and froBlank both become foEqual. A blank test is carried as an equality, and
    // OperatorKindToRowOperator tells it apart again through its AIsNull flag.
    switch (AOperator) {
    case froNone:
    case froEqual:
    case froBlank: return foEqual;
    case froNotEqual:
    case froNonBlank: return foNotEqual;
    case froLess: return foLess;
    case froLessEqual: return foLessEqual;
    case froGreater: return foGreater;
    case froGreaterEqual: return foGreaterEqual;
    case froLike: return foLike;
    case froNotLike: return foNotLike;
    case froBetween: return foBetween;
    case froNotBetween: return foNotBetween;
    case froInList: return foInList;
    case froNotInList: return foNotInList;
    // The date-relative operators map by offset, so both enumerations must list them in the same
    // order: froYesterday plus 3 gives foYesterday plus 3.
    default: return TcxFilterOperatorKind(foYesterday + (AOperator - froYesterday));
    }
}

TcxFilterRowOperator OperatorKindToRowOperator(TcxFilterOperatorKind AKind, bool AIsNull)
{
    switch (AKind) {
    // An equality with a null value reads back as a blank test, so froBlank survives the round
    // trip through foEqual.
    case foEqual: return AIsNull ? froBlank : froEqual;
    case foNotEqual: return AIsNull ? froNonBlank : froNotEqual;
    case foLess: return froLess;
    case foLessEqual: return froLessEqual;
    case foGreater: return froGreater;
    case foGreaterEqual: return froGreaterEqual;
    case foLike: return froLike;
    case foNotLike: return froNotLike;
    case foBetween: return froBetween;
    case foNotBetween: return froNotBetween;
    case foInList: return froInList;
    case foNotInList: return froNotInList;
    case foNull: return froBlank;
    case foNotNull: return froNonBlank;
    // Any kind that no case names and that lies outside foYesterday..foNextYear becomes froNone.
    default:
        if (AKind >= foYesterday && AKind <= foNextYear)
            return TcxFilterRowOperator(froYesterday + (AKind - foYesterday));
        return froNone;
    }
}

std::string GetBoolOperatorText(TcxFilterBoolOperatorKind ABoolOperator)
{
    static const TcxResourceStringRec* const texts[4] = {&cxSFilterBoolOperatorAnd, &cxSFilterBoolOperatorOr,
                                                         &cxSFilterBoolOperatorNotAnd, &cxSFilterBoolOperatorNotOr};
    // Indexes the table by the kind, relying on the order And, Or, NotAnd, NotOr; any value above
    // fboNotOr gives an empty string.
    return ABoolOperator <= fboNotOr ? GetResourceString(texts[ABoolOperator]) : std::string();
}

}  // namespace cxFilterControl

// ---- the base helper ------------------------------------------------------------------------

namespace {

// Operator sets built at start-up and shared by the helpers. kPlain spans froEqual to froNonBlank,
// and kExtended continues to froNotInList. kOrdered is froEqual..froGreaterEqual plus the blank
// tests, kLists runs from froBetween to froNotInList, and kEquality holds equal, not equal and the
// blank tests.
const TcxFilterRowOperators kPlain = RowOperatorRange(froEqual, froNonBlank);
const TcxFilterRowOperators kExtended = RowOperatorRange(froEqual, froNotInList);
const TcxFilterRowOperators kOrdered = RowOperatorRange(froEqual, froGreaterEqual) + TcxFilterRowOperators{froBlank, froNonBlank};
const TcxFilterRowOperators kLists = RowOperatorRange(froBetween, froNotInList);
const TcxFilterRowOperators kEquality{froEqual, froNotEqual, froBlank, froNonBlank};

// Null when p is null or of another class.
template <class T> T* As(TcxCustomEditProperties* p) { return dynamic_cast<T*>(p); }

// The numeric and date editors' set: comparisons and blank tests, with the range and list tests when extended.
TcxFilterRowOperators OrderedOperators(bool AExtended) { return AExtended ? kOrdered + kLists : kOrdered; }
// The fixed-list editors' set: equality and blank tests, with the list tests when extended.
TcxFilterRowOperators ChoiceOperators(bool AExtended)
{
    return AExtended ? kEquality + TcxFilterRowOperators{froInList, froNotInList} : kEquality;
}

}  // namespace

void TcxCustomFilterEditHelper::ResetPropertiesEvents(TcxCustomEditProperties* AProperties) const
{
    // Runs after Assign, so the filter editor ends with none of these four handlers, whatever
    // AProperties held before.
    AProperties->OnButtonClick = nullptr;
    AProperties->OnChange = nullptr;
    AProperties->OnEditValueChanged = nullptr;
    AProperties->OnValidate = nullptr;
}

void TcxCustomFilterEditHelper::PrepareEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties) const
{
    // Works on the editor's own active properties; drop-down and spin editors keep their buttons,
    // while others lose them in PrepareProperties.
    PrepareProperties(AEdit->ActiveProperties(), AItemProperties, KeepsButtons(AEdit->ActiveProperties()));
}

bool TcxCustomFilterEditHelper::KeepsButtons(TcxCustomEditProperties* AProperties) const
{
    return As<TcxCustomDropDownEditProperties>(AProperties) || As<TcxCustomSpinEditProperties>(AProperties);
}

void TcxCustomFilterEditHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties,
                                          Variant& AValue, std::string& ADisplayText) const
{
    // The display text is formatted by AItemProperties, not by the editor's properties.
    AValue = AEdit->EditValue();
    ADisplayText = AItemProperties->GetDisplayText(AValue);
}

TcxFilterRowOperators TcxCustomFilterEditHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    // The default for helpers without an override: plain operators, with the range and list tests
    // added when AExtended is set.
    return AExtended ? kExtended : kPlain;
}

void TcxCustomFilterEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                  TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    // BeginUpdate batches the changes. If any step throws, EndUpdate still runs before the
    // exception moves on, so begin and end stay paired.
    AProperties->BeginUpdate();
    try {
        // Copies the item's settings first, so each line below overrides what was copied.
        AProperties->Assign(AItemProperties);
        AProperties->Alignment()->SetHorz(taLeftJustify);
        AProperties->Alignment()->SetVert(taTopJustify);
        AProperties->SetBeepOnError(false);
        if (!AKeepButtons) AProperties->Buttons()->Clear();
        AProperties->SetReadOnly(false);
        AProperties->SetValidateOnEnter(true);
        AProperties->SetDefaultValuesProvider(nullptr);
    } catch (...) {
        AProperties->EndUpdate(false);
        throw;
    }
    AProperties->EndUpdate(false);
    // Cleared after EndUpdate, as the last step.
    ResetPropertiesEvents(AProperties);
}

bool TcxCustomFilterEditHelper::AcceptsValue(TcxValueTypeClass AValueTypeClass, Variant& AValue) const
{
    // Coerces AValue in place to the value type and returns false when it cannot.
    return AValueTypeClass->CoerceVariant(AValue);
}

std::unique_ptr<TcxCustomEdit> TcxCustomFilterEditHelper::CreateEdit(TcxCustomEditProperties* AItemProperties) const
{
    // Returns null when the helper names no edit class, or when that class does not create a
    // TcxCustomEdit, in which case the created object is freed. The caller owns any edit returned.
    TClass cls = FilterEditClass();
    if (!cls) return nullptr;
    TObject* o = cls->Create(nullptr);
    std::unique_ptr<TcxCustomEdit> edit(dynamic_cast<TcxCustomEdit*>(o));
    if (!edit) {
        delete o;
        return nullptr;
    }
    PrepareEdit(edit.get(), AItemProperties);
    return edit;
}

TcxCustomEdit* TcxCustomFilterEditHelper::CreateEdit(TcxCustomEditProperties* AItemProperties,
                                                     TcxInplaceEditList* AInplaceEditList) const
{
    TClass cls = FilterEditPropertiesClass();
    if (!cls) return nullptr;
    // Takes the editor from AInplaceEditList by properties class instead of creating one, then
    // prepares it the same way.
    TcxCustomEdit* edit = AInplaceEditList->GetEditByPropertiesClass(cls);
    PrepareEdit(edit, AItemProperties);
    return edit;
}

// Each helper class gets one const instance, built on the first call to Class() and returned as
// its class handle; C++11 makes that first initialization happen once even across threads.
#define CX_FILTER_HELPER_CLASS(Cls)                   \
    TcxCustomFilterEditHelperClass Cls::Class()       \
    {                                                 \
        static const Cls instance;                    \
        return &instance;                             \
    }
// Names the edit and properties classes that the two CreateEdit overloads use.
#define CX_FILTER_HELPER_EDIT(Cls, Edit, Props)                                         \
    TClass Cls::FilterEditClass() const { return Edit::StaticClass(); }                 \
    TClass Cls::FilterEditPropertiesClass() const { return Props::StaticClass(); }

// ---- text ---------------------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterTextEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterTextEditHelper, TcxTextEdit, TcxTextEditProperties)

void TcxFilterTextEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    // Text editors select all text on entry, show the cursor and hide the selection.
    TcxCustomFilterEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* p = As<TcxCustomTextEditProperties>(AProperties)) {
        p->SetAutoSelect(true);
        p->SetHideCursor(false);
        p->SetHideSelection(true);
    }
}

void TcxFilterTextEditHelper::WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties*, const Variant& AValue) const
{
    // Sets the value as is, with no conversion.
    AEdit->SetEditValue(AValue);
}

// ---- memo -----------------------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterMemoHelper)

TcxFilterRowOperators TcxFilterMemoHelper::AllowedOperators(TcxCustomEditProperties*, bool) const
{
    // Memo values get only the operators from froLike to froNonBlank, whether or not AExtended is
    // set.
    return RowOperatorRange(froLike, froNonBlank);
}

// ---- mask -----------------------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterMaskEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterMaskEditHelper, TcxMaskEdit, TcxMaskEditProperties)

TcxFilterRowOperators TcxFilterMaskEditHelper::AllowedOperators(TcxCustomEditProperties* AItemProperties,
                                                                bool AExtended) const
{
    // A masked item gets the ordered comparisons and blank tests, without Like; an unmasked or
    // non-mask item gets kPlain. With AExtended the range and list tests are added, so an unmasked
    // item then gets exactly kExtended.
    auto* mask = As<TcxCustomMaskEditProperties>(AItemProperties);
    TcxFilterRowOperators r = mask && mask->IsMasked() ? kOrdered : kPlain;
    if (AExtended) r = r + kLists;
    return r;
}

void TcxFilterMaskEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    TcxFilterTextEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    auto* item = As<TcxCustomMaskEditProperties>(AItemProperties);
    auto* mask = As<TcxCustomMaskEditProperties>(AProperties);
    if (!mask) return;
    // An item using emkRegExpr gets emkRegExprEx in the filter editor. Auto-select, turned on by
    // the text setup, stays on only when the item is not masked.
    if (item && item->MaskKind() == emkRegExpr) mask->SetMaskKind(emkRegExprEx);
    mask->SetAutoSelect(!(item && item->IsMasked()));
}

// ---- combo box ------------------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterComboBoxHelper)
CX_FILTER_HELPER_EDIT(TcxFilterComboBoxHelper, TcxComboBox, TcxComboBoxProperties)

void TcxFilterComboBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    // Builds on the mask setup and then fixes the drop-down: seven rows, typed text allowed
    // through lsEditList, no immediate drop-down, left-aligned popup and no revert.
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* combo = As<TcxCustomComboBoxProperties>(AProperties)) {
        combo->SetButtonGlyph(nullptr);
        combo->SetDropDownRows(7);
        combo->SetDropDownListStyle(lsEditList);
        combo->SetImmediateDropDown(false);
        combo->SetPopupAlignment(taLeftJustify);
        combo->SetRevertable(false);
    }
}

// ---- check box ------------------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterCheckBoxHelper)
CX_FILTER_HELPER_EDIT(TcxFilterCheckBoxHelper, TcxComboBox, TcxComboBoxProperties)

TcxFilterRowOperators TcxFilterCheckBoxHelper::AllowedOperators(TcxCustomEditProperties*, bool) const
{
    return kEquality;
}

// Edits the value in a combo box rather than a check box and skips the base setup. It lists only
// the checked and unchecked texts, at index 0 and 1, as a fixed list, then clears the default
// values provider and events as the base does.
void TcxFilterCheckBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool) const
{
    auto* combo = As<TcxCustomComboBoxProperties>(AProperties);
    auto* check = As<TcxCustomCheckBoxProperties>(AItemProperties);
    if (combo && check) {
        combo->Items()->Clear();
        combo->Items()->Add(check->GetDisplayText(check->ValueChecked()));
        combo->Items()->Add(check->GetDisplayText(check->ValueUnchecked()));
        combo->SetDropDownListStyle(lsFixedList);
    }
    AProperties->SetDefaultValuesProvider(nullptr);
    ResetPropertiesEvents(AProperties);
}

void TcxFilterCheckBoxHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties,
                                        Variant& AValue, std::string& ADisplayText) const
{
    auto* combo = dynamic_cast<TcxComboBox*>(AEdit);
    auto* check = As<TcxCustomCheckBoxProperties>(AItemProperties);
    // Index 0 reads as ValueChecked and any other selected index as ValueUnchecked. No selection,
    // a non-combo editor or a non-check-box item gives Null with empty text.
    int index = combo ? combo->ItemIndex() : -1;
    if (index < 0 || !check) {
        AValue = Null();
        ADisplayText.clear();
        return;
    }
    AValue = index == 0 ? check->ValueChecked() : check->ValueUnchecked();
    ADisplayText = check->GetDisplayText(AValue);
}

void TcxFilterCheckBoxHelper::WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties,
                                         const Variant& AValue) const
{
    auto* combo = dynamic_cast<TcxComboBox*>(AEdit);
    if (!combo) return;
    Variant state;
    // PrepareDisplayValue turns the value into a check state. Checked selects index 0 and
    // unchecked index 1; any other state, or a null or empty result, selects nothing.
    AItemProperties->PrepareDisplayValue(AValue, state, AEdit->Focused());
    int index = -1;
    if (!state.IsNull() && !state.IsEmpty()) {
        int s = state.AsInteger();
        index = s == cbsChecked ? 0 : s == cbsUnchecked ? 1 : -1;
    }
    combo->SetItemIndex(index);
}

// ---- calc, date, currency, spin, time -------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterCalcEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterCalcEditHelper, TcxCalcEdit, TcxCalcEditProperties)

TcxFilterRowOperators TcxFilterCalcEditHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    return OrderedOperators(AExtended);
}

void TcxFilterCalcEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* calc = As<TcxCustomCalcEditProperties>(AProperties)) calc->SetQuickClose(true);
}

CX_FILTER_HELPER_CLASS(TcxFilterDateEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterDateEditHelper, TcxDateEdit, TcxDateEditProperties)

TcxFilterRowOperators TcxFilterDateEditHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    // Without AExtended this is only kOrdered; with it, the range and list tests are added along
    // with the operators froYesterday to froNextYear.
    return AExtended ? OrderedOperators(true) + RowOperatorRange(froYesterday, froNextYear) : kOrdered;
}

void TcxFilterDateEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* date = As<TcxCustomDateEditProperties>(AProperties)) {
        date->SetDateButtons(TDateButtons{btnClear, btnToday});
        date->SetDateOnError(deNull);
        date->SetInputKind(ikRegExpr);
        date->SetSaveTime(true);
    }
}

CX_FILTER_HELPER_CLASS(TcxFilterCurrencyEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterCurrencyEditHelper, TcxCurrencyEdit, TcxCurrencyEditProperties)

TcxFilterRowOperators TcxFilterCurrencyEditHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    return OrderedOperators(AExtended);
}

void TcxFilterCurrencyEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                    TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    // Builds on the text setup rather than the mask one. Nullable with an empty null string, so a
    // cleared editor can hold null and shows nothing for it.
    TcxFilterTextEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* cur = As<TcxCustomCurrencyEditProperties>(AProperties)) {
        cur->SetMinValue(0);
        cur->SetMaxValue(0);
        cur->SetNullable(true);
        cur->SetNullString(std::string());
    }
}

CX_FILTER_HELPER_CLASS(TcxFilterSpinEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterSpinEditHelper, TcxSpinEdit, TcxSpinEditProperties)

TcxFilterRowOperators TcxFilterSpinEditHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    return OrderedOperators(AExtended);
}

void TcxFilterSpinEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AItemProperties, bool AKeepButtons) const
{
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* spin = As<TcxCustomSpinEditProperties>(AProperties)) spin->SetCanEdit(true);
}

CX_FILTER_HELPER_CLASS(TcxFilterTimeEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterTimeEditHelper, TcxTimeEdit, TcxTimeEditProperties)

void TcxFilterTimeEditHelper::PrepareEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties) const
{
    // After the spin setup the time is set to 0, so the editor starts at zero whatever the
    // preparation left in it.
    TcxFilterSpinEditHelper::PrepareEdit(AEdit, AItemProperties);
    if (auto* time = dynamic_cast<TcxCustomTimeEdit*>(AEdit)) time->SetTime(0);
}

// ---- image combo box, MRU, hyperlink ---------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterImageComboBoxHelper)
CX_FILTER_HELPER_EDIT(TcxFilterImageComboBoxHelper, TcxImageComboBox, TcxImageComboBoxProperties)

TcxFilterRowOperators TcxFilterImageComboBoxHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    // Fixed-list values allow equality and blank tests, plus the list tests when AExtended is set,
    // but no ordering or ranges.
    return ChoiceOperators(AExtended);
}

void TcxFilterImageComboBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* AItemProperties,
                                                     bool AKeepButtons) const
{
    // Overrides parts of the combo setup: the list is fixed, immediate drop-down is switched back
    // on, and item descriptions are shown.
    TcxFilterComboBoxHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* combo = As<TcxCustomComboBoxProperties>(AProperties)) {
        combo->SetDropDownListStyle(lsFixedList);
        combo->SetImmediateDropDown(true);
    }
    if (auto* image = As<TcxCustomImageComboBoxProperties>(AProperties)) image->SetShowDescriptions(true);
}

CX_FILTER_HELPER_CLASS(TcxFilterMRUEditHelper)

CX_FILTER_HELPER_CLASS(TcxFilterHyperLinkEditHelper)
CX_FILTER_HELPER_EDIT(TcxFilterHyperLinkEditHelper, TcxHyperLinkEdit, TcxHyperLinkEditProperties)

// ---- lookup combo box ---------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterLookupComboBoxHelper)
CX_FILTER_HELPER_EDIT(TcxFilterLookupComboBoxHelper, TcxLookupComboBox, TcxLookupComboBoxProperties)

TcxFilterRowOperators TcxFilterLookupComboBoxHelper::AllowedOperators(TcxCustomEditProperties*, bool) const
{
    // Lookup values allow only equality and blank tests, even when AExtended is set.
    return kEquality;
}

void TcxFilterLookupComboBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                      TcxCustomEditProperties* AItemProperties,
                                                      bool AKeepButtons) const
{
    TcxFilterComboBoxHelper::PrepareProperties(AProperties, AItemProperties, AKeepButtons);
    if (auto* lookup = As<TcxCustomLookupEditProperties>(AProperties)) {
        // Fixed list with incremental filtering and an auto-sized, resizable drop-down.
        lookup->SetDropDownAutoSize(true);
        lookup->SetDropDownListStyle(lsFixedList);
        lookup->SetPopupSizeable(true);
        lookup->SetIncrementalFiltering(true);
    }
}

void TcxFilterLookupComboBoxHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties*, Variant& AValue,
                                              std::string& ADisplayText) const
{
    // Unlike the base, the text comes from the editor's active properties, which PrepareProperties
    // set up from the item's, rather than from the item's properties.
    AValue = AEdit->EditValue();
    ADisplayText = AEdit->ActiveProperties()->GetDisplayText(AValue);
}

// ---- radio group -----------------------------------------------------------------------------------

CX_FILTER_HELPER_CLASS(TcxFilterRadioGroupHelper)
CX_FILTER_HELPER_EDIT(TcxFilterRadioGroupHelper, TcxComboBox, TcxComboBoxProperties)

TcxFilterRowOperators TcxFilterRadioGroupHelper::AllowedOperators(TcxCustomEditProperties*, bool AExtended) const
{
    return ChoiceOperators(AExtended);
}

void TcxFilterRadioGroupHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                  TcxCustomEditProperties* AItemProperties, bool) const
{
    // Like the check box helper, this skips the base setup. It lists the radio items' captions in
    // order in a fixed combo list, so a combo index equals a radio item index.
    auto* combo = As<TcxCustomComboBoxProperties>(AProperties);
    auto* radio = As<TcxCustomRadioGroupProperties>(AItemProperties);
    if (combo && radio) {
        combo->Items()->Clear();
        for (int i = 0; i < radio->Items()->Count(); ++i) combo->Items()->Add(radio->Items()->Items(i)->Caption());
        combo->SetDropDownListStyle(lsFixedList);
    }
    AProperties->SetDefaultValuesProvider(nullptr);
    ResetPropertiesEvents(AProperties);
}

void TcxFilterRadioGroupHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties,
                                          Variant& AValue, std::string& ADisplayText) const
{
    auto* combo = dynamic_cast<TcxComboBox*>(AEdit);
    auto* radio = As<TcxCustomRadioGroupProperties>(AItemProperties);
    if (!radio) {
        AValue = Null();
        ADisplayText.clear();
        return;
    }
    // No selection, or an index past the radio items, gives the radio group's default value and
    // caption; a non-radio item gives Null with empty text.
    int index = combo ? combo->ItemIndex() : -1;
    if (index < 0 || index >= radio->Items()->Count()) {
        AValue = radio->DefaultValue();
        ADisplayText = radio->DefaultCaption();
    } else {
        AValue = radio->Items()->Items(index)->Value();
        ADisplayText = radio->Items()->Items(index)->Caption();
    }
}

void TcxFilterRadioGroupHelper::WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AItemProperties,
                                           const Variant& AValue) const
{
    auto* combo = dynamic_cast<TcxComboBox*>(AEdit);
    if (!combo) return;
    Variant index;
    // PrepareDisplayValue turns the value into an item index; a null or empty result selects
    // nothing.
    AItemProperties->PrepareDisplayValue(AValue, index, AEdit->Focused());
    combo->SetItemIndex(index.IsNull() || index.IsEmpty() ? -1 : index.AsInteger());
}

// ---- the registry ------------------------------------------------------------------------------------

void TcxFilterEditsController::Register(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelper)
{
    // Entries are keyed by the parent of APropertiesClass, not by the class itself, and FindHelper
    // also starts from the parent, so the two agree. A class with no parent is ignored.
    // Registering an existing key replaces its helper, keeping one entry per key.
    if (!APropertiesClass || !APropertiesClass->Parent) return;
    TClass key = APropertiesClass->Parent;
    for (TEntry& e : FItems)
        if (e.PropertiesClass == key) {
            e.Helper = AHelper;
            return;
        }
    FItems.push_back(TEntry{key, AHelper});
}

void TcxFilterEditsController::Unregister(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelper)
{
    // Removes an entry only when both key and helper match, so Unregister with a helper that was
    // since replaced leaves the newer one in place.
    if (!APropertiesClass || !APropertiesClass->Parent) return;
    TClass key = APropertiesClass->Parent;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].PropertiesClass == key && FItems[i].Helper == AHelper) {
            FItems.erase(FItems.begin() + std::ptrdiff_t(i));
            return;
        }
}

TcxCustomFilterEditHelperClass TcxFilterEditsController::FindHelper(TClass APropertiesClass) const
{
    // Walks up from the parent of APropertiesClass, and the nearest registered ancestor wins. For
    // example, registering TcxCalcEditProperties stores its parent P. Looking up
    // TcxCalcEditProperties starts at P and finds that entry, and so does any class whose chain
    // reaches P before another key.
    for (TClass c = APropertiesClass ? APropertiesClass->Parent : nullptr; c; c = c->Parent)
        for (const TEntry& e : FItems)
            if (e.PropertiesClass == c) return e.Helper;
    // Null for a null class or for a class with no registered ancestor.
    return nullptr;
}

namespace cxFilterControlUtils {

TcxFilterEditsController* GetFilterEditsController()
{
    // The lambda runs on the first call only and registers the fifteen built-in helpers; later
    // calls return the same controller. If two of these classes share a parent, the later
    // registration's helper is kept.
    static TcxFilterEditsController* controller = [] {
        static TcxFilterEditsController c;
        c.Register(TcxCalcEditProperties::StaticClass(), TcxFilterCalcEditHelper::Class());
        c.Register(TcxCheckBoxProperties::StaticClass(), TcxFilterCheckBoxHelper::Class());
        c.Register(TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::Class());
        c.Register(TcxCurrencyEditProperties::StaticClass(), TcxFilterCurrencyEditHelper::Class());
        c.Register(TcxDateEditProperties::StaticClass(), TcxFilterDateEditHelper::Class());
        c.Register(TcxHyperLinkEditProperties::StaticClass(), TcxFilterHyperLinkEditHelper::Class());
        c.Register(TcxImageComboBoxProperties::StaticClass(), TcxFilterImageComboBoxHelper::Class());
        c.Register(TcxLookupComboBoxProperties::StaticClass(), TcxFilterLookupComboBoxHelper::Class());
        c.Register(TcxMaskEditProperties::StaticClass(), TcxFilterMaskEditHelper::Class());
        c.Register(TcxMemoProperties::StaticClass(), TcxFilterMemoHelper::Class());
        c.Register(TcxMRUEditProperties::StaticClass(), TcxFilterMRUEditHelper::Class());
        c.Register(TcxRadioGroupProperties::StaticClass(), TcxFilterRadioGroupHelper::Class());
        c.Register(TcxSpinEditProperties::StaticClass(), TcxFilterSpinEditHelper::Class());
        c.Register(TcxTextEditProperties::StaticClass(), TcxFilterTextEditHelper::Class());
        c.Register(TcxTimeEditProperties::StaticClass(), TcxFilterTimeEditHelper::Class());
        return &c;
    }();
    return controller;
}

void ValidateFilterValue(TcxCustomEdit* AEdit, Variant& AValue, TcxFilterRowOperator AOperator,
                         TcxCustomFilterEditHelperClass AHelper, TcxValueTypeClass AValueTypeClass)
{
    // Without a value type nothing is checked.
    if (!AValueTypeClass) return;
    // An empty string for a non-text type means no value and becomes Null, which then passes.
    if (VarIsStr(AValue) && VarToStr(AValue).empty() && !IsStringValueType(AValueTypeClass)) AValue = Null();
    // Null values are not coerced, and neither are Like and NotLike patterns, so a pattern stays
    // text.
    if (AValue.IsNull() || AOperator == froLike || AOperator == froNotLike) return;
    bool ok = false;
    try {
        // Coerces a copy, so AValue changes only when coercion succeeds. The helper's AcceptsValue
        // is used when a helper is given, otherwise the value type's own coercion.
        Variant v = AValue;
        ok = AHelper ? AHelper->AcceptsValue(AValueTypeClass, v) : AValueTypeClass->CoerceVariant(v);
        if (ok) AValue = v;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        // Focuses the editor, when it can take focus, so the rejected value is in front of the
        // user; then throws EcxFilterControlError with the invalid value text.
        if (AEdit && AEdit->CanFocus()) AEdit->SetFocus();
        RaiseFilterControlError(GetResourceString(&cxSFilterErrorInvalidValue));
    }
}

}  // namespace cxFilterControlUtils
