/*
 * Implements a data-aware grid: a data link that maps column positions to data-set field indexes
 * and passes data-set events to the grid, column methods that derive a cell's kind, text, check
 * state and image index from its field and key/pick lists and write edits back, and the grid's
 * layout, sizing, footer and editor hooks. Every layout change goes through RequestLayout, whose
 * counted lock runs RebuildLayout only when the outermost lock is released. RebuildLayout binds
 * columns to mapped fields, sets fixed columns, row and title heights and widths, then calls
 * RecalcRowCount, which sizes the row count and the link's buffer to the client height. The editor
 * hooks keep FEditorText and FEditorValue from GetEditText until PostEditText writes them, which
 * UpdateData does when the record is posted.
 */
#include "DBGridEh.h"
#include "StdCtrls.h"
#include "DBGridEhInplaceEdit.h"
#include "DBGridEhFilter.h"
#include "DBGridEhRes.h"
#include "DBSumLst.h"

#include "DateUtils.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>

QZ_CLASS_IMPL(TGridDataLinkEh, TDataLink)
QZ_CLASS_IMPL(TCustomDBGridEh, TCustomGrid)
QZ_CLASS_IMPL(TDBGridEh, TCustomDBGridEh)
QZ_CLASS_IMPL(TToolTipsWindow, THintWindow)

TColor DBGridEh::BrightenColor(TColor c, int amount)
{
    TColorRef rgb = ColorToRGB(c);
    // Each channel is raised by itself divided by amount and capped at 255; an amount of zero or
    // less leaves the colour as it is. Example with amount 4: 200 becomes 250, and 240 becomes
    // 300, capped to 255. A channel at 0 stays 0.
    auto up = [amount](int v) { return std::min(255, v + (amount > 0 ? v / amount : 0)); };
    int r = up(GetRValue(rgb)), g = up(GetGValue(rgb)), b = up(GetBValue(rgb));
    return TColor(RGB(r, g, b));
}

namespace {

// Only single-byte characters delimit words: the bytes of a multi-byte
// character (all 0x80 and above) always belong to a word.
bool IsWordDelimiter(char c, const std::string& delims)
{
    return (static_cast<unsigned char>(c) < 0x80) && delims.find(c) != std::string::npos;
}

} // namespace

// Returns the 1-based position of the first character of the nth word, or 0 when there are fewer
// than n words or n is below 1. Example: s "ab  cd" with delimiter " " and n 2 finds the start at
// index 4 and returns 5.
int DBGridEh::WordStartPos(int n, const std::string& s, const std::string& delims)
{
    int words = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // A word starts at a non-delimiter that begins the string or follows a delimiter, so runs
        // of delimiters count as one gap.
        bool starts = !IsWordDelimiter(s[i], delims) && (i == 0 || IsWordDelimiter(s[i - 1], delims));
        // The counter is raised only at word starts, so it equals n exactly when the nth word
        // begins.
        if (starts && ++words == n) return int(i) + 1;
    }
    return 0;
}

// Sets pos to the word's 1-based start, or 0 with an empty result when there is no such word, then
// reads up to the next delimiter or the end. Example: "ab  cd" with n 2 gives pos 5, and the scan
// stops at index 6, giving "cd".
std::string DBGridEh::WordAtPos(int n, const std::string& s, const std::string& delims, int& pos)
{
    pos = WordStartPos(n, s, delims);
    if (pos == 0) return {};
    size_t end = size_t(pos - 1);
    while (end < s.size() && !IsWordDelimiter(s[end], delims)) ++end;
    return s.substr(size_t(pos - 1), end - size_t(pos - 1));
}

// Same as WordAtPos with the position thrown away.
std::string DBGridEh::WordAt(int n, const std::string& s, const std::string& delims)
{
    int pos = 0;
    return WordAtPos(n, s, delims, pos);
}

namespace {

// Whether a ';'-separated list holds the text.
bool ListHasValue(const std::string& list, const std::string& text)
{
    // Each piece is trimmed before comparison. The loop runs while start is at most the length, so
    // the piece after a trailing ';' is tested too. Example: list "Y; Yes" holds "Yes" because "
    // Yes" trims to it.
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (Trim(list.substr(start, end - start)) == text) return true;
        start = end + 1;
    }
    return false;
}

// Used by footer sums to pick integer formatting; ftBCD and ftFMTBcd are handled separately there.
bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

} // namespace

// ---- cell values of a column --------------------------------------------------------------------

TCellKindEh TColumnEh::CellKind() const
{
    // The tests run in order, so the first match wins: checkboxes beat everything, and a lookup
    // field beats any pick list.
    if (Checkboxes()) return ckCheckboxes;
    TField* f = Field();
    if (f && f->FieldKind() == fkLookup) return ckLookup;
    if (HasPickList() && !HasKeyList()) return ckPickList;
    // An image list without text comes before the key-list test, so a column with an image list
    // and both lists is ckKeyImageList unless ShowImageAndText is set.
    if (ImageList() && !ShowImageAndText()) return ckKeyImageList;
    if (HasPickList() && HasKeyList()) return ckKeyList;
    return ckPlain;
}

// With no display format the field's own DisplayText is used. With a format, a null value gives
// empty text, numeric and date-time fields are formatted, and aggregates are formatted by their
// result type; any other field type gives empty text.
std::string TColumnEh::FormatFieldText() const
{
    TField* f = Field();
    if (!f) return {};
    if (FDisplayFormat.empty()) return f->DisplayText();
    if (f->IsNull()) return {};
    if (f->InheritsFrom(TNumericField::StaticClass())) return FormatFloat(FDisplayFormat, f->AsFloat());
    if (f->InheritsFrom(TDateTimeField::StaticClass())) return FormatDateTime(FDisplayFormat, f->AsDateTime());
    if (auto* a = DynamicCast<TAggregateField>(f)) {
        if (a->ResultType() == ftFloat || a->ResultType() == ftCurrency)
            return FormatFloat(FDisplayFormat, f->AsFloat());
        if (a->ResultType() == ftDate || a->ResultType() == ftTime || a->ResultType() == ftDateTime)
            return FormatDateTime(FDisplayFormat, f->AsDateTime());
    }
    return {};
}

// Image-only cells carry no text. A key-list column shows the pick-list entry at the index of the
// field text in the key list. Example: keys {"1","2"}, picks {"Male","Female"}, field "2" shows
// "Female"; "3" falls back to the pick entry at FNotInKeyListIndex, or empty when that index is
// out of range.
std::string TColumnEh::CellDisplayText() const
{
    TField* f = Field();
    if (!f || CellKind() == ckKeyImageList) return {};
    if (HasKeyList()) {
        int i = KeyList()->IndexOf(f->Text());
        TStrings* pick = PickList();
        if (i >= 0 && i < pick->Count()) return pick->Strings(i);
        if (FNotInKeyListIndex >= 0 && FNotInKeyListIndex < pick->Count()) return pick->Strings(FNotInKeyListIndex);
        return {};
    }
    TCustomDBGridEh* g = Grid();
    // A memo field is shown in full, not as its display text, only when the grid draws memo text.
    if (g && g->DrawMemoText() && f->DataType() == ftMemo) return f->AsString();
    // A lookup column whose list shows a special row ("(无)" for no coach)
    // shows that row's text for the row's key, and, when the row stands for
    // keys the list lacks, for a key that finds nothing.
    if (CellKind() == ckLookup && FDropDownSpecRow && FDropDownSpecRow->Visible()) {
        const TSpecRowEh* specialRow = FDropDownSpecRow.get();
        // The key stays Null when the field has no data set or no key fields.
        Variant key = Null();
        if (f->DataSet() && !f->KeyFields().empty()) key = f->DataSet()->FieldValues(f->KeyFields());
        // The extra Null comparison requires the key and the special row's value to be both Null
        // or both non-Null before they count as the same.
        if (ToolCtrlsEh::SameVariantValue(key, specialRow->Value()) && VarIsNull(key) == VarIsNull(specialRow->Value()))
            return specialRow->CellText(0);
        // ShowIfNotInKeyList makes the special row's text stand in when LookupValueFound reports
        // nothing found.
        if (specialRow->ShowIfNotInKeyList() && !LookupValueFound(f)) return specialRow->CellText(0);
    }
    // Any other case, including a lookup whose special row is hidden, uses the column's display
    // format.
    return FormatFieldText();
}

// Counts a value as found when the lookup data set exists and is open and the field's value is not
// Null; it does not position or search the lookup set.
bool TColumnEh::LookupValueFound(TField* field)
{
    TDataSet* list = field ? field->LookupDataSet() : nullptr;
    return list && list->Active() && !VarIsNull(field->AsVariant());
}

QZ_CLASS_IMPL(TColCellParamsEh, TObject)

TCheckBoxState TColumnEh::CellCheckState() const
{
    TField* f = Field();
    if (!f) return cbUnchecked;
    if (f->IsNull()) return cbGrayed;
    if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
    std::string t = f->Text();
    TStrings* keys = FKeyList.get();
    int n = keys ? keys->Count() : 0;
    if (n > 0 && ListHasValue(keys->Strings(0), t)) return cbChecked;
    // With no second key entry there is no unchecked list, so any text other than a checked value
    // is grayed.
    if (n < 2) return cbGrayed;
    return ListHasValue(keys->Strings(1), t) ? cbUnchecked : cbGrayed;
}

// The index comes from the key list if it has items, else from the pick list, else from a numeric
// field's value; any -1 result becomes FNotInKeyListIndex, including a numeric field holding -1 or
// a field of another type.
int TColumnEh::CellImageIndex() const
{
    TField* f = Field();
    if (!f) return -1;
    int i = -1;
    if (FKeyList && FKeyList->Count() > 0) {
        i = FKeyList->IndexOf(f->Text());
    } else if (FPickList && FPickList->Count() > 0) {
        i = FPickList->IndexOf(f->Text());
    } else {
        switch (f->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            if (!f->IsNull()) {
                // A number no index can hold (an identity number typed as a
                // number) names no image; reading it as an integer would fail
                // in the middle of painting.
                const double d = f->AsFloat();
                // Example: a value of 3000000000 fails the range test, so i stays -1 and
                // FNotInKeyListIndex is returned.
                if (d >= -2147483648.0 && d <= 2147483647.0) i = f->AsInteger();
            }
            break;
        default: break;
        }
    }
    return i == -1 ? FNotInKeyListIndex : i;
}

void TColumnEh::FillCellParams(TColCellParamsEh* params) const
{
    // Row and Col of -1 mean the params describe the column in general rather than a given cell.
    params->Row = -1;
    params->Col = -1;
    params->State = TGridDrawState();
    params->Font = Font();
    params->Background = Color();
    params->Alignment = Alignment();
    // The derived values are filled in before an OnGetCellParams handler sees them, so a handler
    // starts from the column's own results.
    params->ImageIndex = CellImageIndex();
    params->Text = CellDisplayText();
    params->CheckboxState = CellCheckState();
    params->ReadOnly = ReadOnly();
}

void TColumnEh::DoGetCellParams(bool editMode, TColCellParamsEh* params)
{
    if (OnGetCellParams) OnGetCellParams(this, editMode, params);
}

// CanModify(true) also puts the data set into edit mode, so nothing is written unless editing
// could begin. Grayed writes Null, a boolean field takes true or false, and other fields take the
// first value of key entry 0 or 1.
void TColumnEh::SetCellCheckState(TCheckBoxState v)
{
    TField* f = Field();
    if (!f) return;
    if (!CanModify(true)) return;
    if (v == cbGrayed) {
        WriteCellValue("", Null(), false);
    } else if (f->DataType() == ftBoolean) {
        WriteCellValue("", v == cbChecked, false);
    } else {
        TStrings* keys = FKeyList.get();
        int n = keys ? keys->Count() : 0;
        std::string item;
        if (v == cbChecked && n > 0) item = keys->Strings(0);
        if (v == cbUnchecked && n > 1) item = keys->Strings(1);
        // Only the text before the first ';' is written, trimmed. Example: entry "Y;yes" writes
        // "Y". A missing entry leaves the item empty, so empty text is written.
        item = Trim(item.substr(0, item.find(';')));
        WriteCellValue(item, item, true);
    }
}

// An OnUpdateData handler may change text, value or useText and, by setting handled, takes over
// the write entirely, including the MRU update below.
void TColumnEh::WriteCellValue(std::string text, Variant value, bool useText)
{
    TCustomDBGridEh* g = Grid();
    if (!g) return;
    if (OnUpdateData) {
        bool handled = false;
        OnUpdateData(this, text, value, useText, handled);
        if (handled) return;
    }
    TField* f = Field();
    if (!f) return;
    // useText writes through the field's text conversion; memos shown as text take the raw string
    // instead.
    if (useText) {
        if (g->DrawMemoText() && f->DataType() == ftMemo) f->SetAsString(text);
        else f->SetText(text);
    } else if (f->FieldKind() == fkLookup && !f->KeyFields().empty() && f->DataSet()) {
        f->DataSet()->SetFieldValues(f->KeyFields(), value);
    } else {
        f->SetAsVariant(value);
    }
    TInplaceEdit* editor = g->InplaceEditor();
    // The typed text joins the MRU list only while the in-place editor is visible and showing, so
    // values set by stepping or checkbox clicks are not added.
    if (FMRUList->AutoAdd() && FMRUList->Active() && editor && editor->Visible() && editor->Showing())
        FMRUList->AddItem(text);
}

// An increment of exactly 1 steps forward; any other value steps backward in the list kinds, while
// numeric fields add the increment itself.
void TColumnEh::StepCellValue(double increment)
{
    TCustomDBGridEh* g = Grid();
    TField* f = Field();
    if (!g || !f || !CanModify(true)) return;
    bool forward = increment == 1;
    // The text passed on is what the editor holds when it is open, else the field text; the list
    // kinds use it only as the text argument of WriteCellValue.
    std::string current = g->InplaceEditor() && g->EditorMode() ? g->EditorText() : f->Text();
    // The next or previous item of a list, wrapping at both ends.
    auto stepIndex = [forward](int i, int n, bool& wrapped) {
        // Example with three items: forward from -1 or 2 wraps to 0, forward from 0 gives 1;
        // backward from 0 or -1 wraps to 2, backward from 2 gives 1.
        wrapped = forward ? (i < 0 || i == n - 1) : (i <= 0);
        if (wrapped) return forward ? 0 : n - 1;
        return forward ? i + 1 : i - 1;
    };
    bool wrapped = false;
    switch (CellKind()) {
    case ckCheckboxes:
        SetCellCheckState(CellCheckState() == cbChecked ? cbUnchecked : cbChecked);
        return;
    case ckKeyList:
    case ckKeyImageList: {
        TStrings* keys = KeyList();
        if (keys->Count() == 0) return;
        // The key, not the shown pick text, is the value written, with useText false.
        std::string key = keys->Strings(stepIndex(keys->IndexOf(f->Text()), keys->Count(), wrapped));
        WriteCellValue(current, key, false);
        return;
    }
    case ckPickList: {
        TStrings* picks = PickList();
        if (picks->Count() == 0) return;
        std::string item = picks->Strings(stepIndex(picks->IndexOf(f->Text()), picks->Count(), wrapped));
        // A wrapped step sets the field text directly, so OnUpdateData and the MRU list are
        // bypassed for that step.
        if (wrapped) f->SetText(item);
        else WriteCellValue(item, item, true);
        return;
    }
    case ckLookup: {
        TDataSet* list = f->LookupDataSet();
        if (!list || !list->Active() || f->KeyFields().empty()) return;
        Variant keys = f->DataSet()->FieldValues(f->KeyFields());
        // Locate positions the lookup list on the current key; a Null key or a miss starts from
        // the first record.
        bool found = !VarIsNull(keys) && list->Locate(f->LookupKeyFields(), keys, {});
        if (!found) {
            list->First();
        } else if (forward) {
            if (list->Eof()) list->First();
            else {
                // Next from the last record sets Eof, which wraps to First; the backward branch
                // mirrors this with Prior, Bof and Last.
                list->Next();
                if (list->Eof()) list->First();
            }
        } else {
            if (list->Bof()) list->Last();
            else {
                list->Prior();
                if (list->Bof()) list->Last();
            }
        }
        // The key values of the lookup list's now-current record are written to the field's key
        // fields.
        WriteCellValue(current, list->FieldValues(f->LookupKeyFields()), false);
        return;
    }
    case ckPlain: break;
    }
    switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        // A Null value starts at minus the increment so the first step writes 0. Example:
        // increment 1 on Null writes -1 + 1 = 0.
        double now = f->IsNull() ? -increment : f->AsFloat();
        try {
            WriteCellValue(current, now + increment, false);
        } catch (const EDatabaseError&) {
            // A value the field refuses (out of its range) leaves it as it was.
        }
        break;
    }
    default: break;
    }
}

// Checks the grid, the link, the column and the field, then the record; without a grid only the
// column and field tests apply and the result is true when they pass. With tryEdit the data set is
// put into edit mode and the result is whether that succeeded.
bool TColumnEh::CanModify(bool tryEdit) const
{
    TCustomDBGridEh* g = Grid();
    if (g && (g->ReadOnly() || !g->DataLink()->Active() || g->DataLink()->ReadOnly())) return false;
    if (ReadOnly()) return false;
    TField* f = Field();
    if (!f) return false;
    TField* target = f;
    // A lookup field is writable only through its key fields, so each of them must be modifiable.
    if (f->FieldKind() == fkLookup) {
        if (f->KeyFields().empty() || !f->DataSet()) return false;
        std::vector<TField*> keys;
        f->DataSet()->GetFieldList(keys, f->KeyFields());
        for (TField* k : keys)
            if (!k->CanModify()) return false;
        // The first key field then stands for the field in the remaining tests.
        target = keys.empty() ? nullptr : keys[0];
        if (!target) return false;
    }
    if (!target->CanModify()) return false;
    // A blob field is editable only when it has an OnSetText handler or is a memo the grid shows
    // as text.
    if (target->IsBlob() && !target->HasOnSetText() && !(g && g->DrawMemoText() && target->DataType() == ftMemo))
        return false;
    if (g && !g->CanEditCurrentRecord()) return false;
    if (tryEdit && g) {
        // Edit is called only after every test passed, and a successful edit marks the link
        // modified.
        bool editing = g->DataLink()->Edit();
        if (editing) g->DataLink()->MarkModified();
        return editing;
    }
    return true;
}

// ---- TGridDataLinkEh ----------------------------------------------------------------------------

TGridDataLinkEh::TGridDataLinkEh(TCustomDBGridEh* grid) : FGrid(grid) { SetVisualControl(true); }

// Destruction drops the field map too.
TGridDataLinkEh::~TGridDataLinkEh() { ClearFieldMap(); }

// Raises once MaxMapSize fields are mapped. Mapping by column names uses FindField, so an unknown
// name maps to -1; otherwise FieldByName is used. The result is always true.
bool TGridDataLinkEh::MapField(const std::string& fieldName)
{
    if (FMappedCount >= MaxMapSize) throw EInvalidGridOperation(DBGridEh::STooManyColumns);
    TDataSet* ds = DataSet();
    TField* f = nullptr;
    if (ds) f = FByColumnNames ? ds->FindField(fieldName) : ds->FieldByName(fieldName);
    if (FMappedCount == int(FColumnFieldIndexes.size())) {
        // The index array grows by doubling from 8, capped at MaxMapSize. Example: mapping a ninth
        // field grows it from 8 to 16 slots, the new slots holding -1.
        size_t cap = FColumnFieldIndexes.empty() ? 8 : FColumnFieldIndexes.size() * 2;
        cap = std::max(cap, size_t(FMappedCount) + 1);
        cap = std::min(cap, size_t(MaxMapSize));
        FColumnFieldIndexes.resize(cap, -1);
    }
    // The field's index is stored rather than the field, and MappedField resolves it again on each
    // call.
    FColumnFieldIndexes[size_t(FMappedCount)] = f ? f->Index() : -1;
    ++FMappedCount;
    return true;
}

void TGridDataLinkEh::ClearFieldMap()
{
    FColumnFieldIndexes.clear();
    FColumnFieldIndexes.shrink_to_fit();
    FMappedCount = 0;
}

// Returns nullptr for a position outside the map, an unresolved name (-1), a missing data set or
// an index past the current field count.
TField* TGridDataLinkEh::MappedField(int i) const
{
    if (i < 0 || i >= FMappedCount) return nullptr;
    int p = FColumnFieldIndexes[size_t(i)];
    TDataSet* ds = DataSet();
    if (p < 0 || !ds || p >= ds->FieldCount()) return nullptr;
    return ds->Fields()->Fields(p);
}

// With no data set the fields count as default. When mapping by column names, one unresolved name
// makes them non-default.
bool TGridDataLinkEh::FieldsAreDefault() const
{
    TDataSet* ds = DataSet();
    bool r = !ds || ds->DefaultFields();
    if (r && FByColumnNames)
        for (int i = 0; i < FMappedCount; ++i)
            if (FColumnFieldIndexes[size_t(i)] == -1) return false;
    return r;
}

// With a grid edit pending the record is re-read into the grid, discarding the typed text; without
// one the data set's edit is cancelled.
void TGridDataLinkEh::ResetEdit()
{
    if (FEditPending) RecordChanged(nullptr);
    else if (DataSet()) DataSet()->Cancel();
}

// The grid reacts first; any pending grid edit is then forgotten.
void TGridDataLinkEh::ActiveChanged()
{
    FGrid->LinkActiveChanged(Active());
    FEditPending = false;
}

void TGridDataLinkEh::DataSetChanged()
{
    FGrid->RefreshFromData();
    FEditPending = false;
}

void TGridDataLinkEh::DataSetScrolled(int distance) { FGrid->DataScrolled(distance); }

void TGridDataLinkEh::LayoutChanged()
{
    // FInLinkLayoutChange is true while the grid rebuilds on the link's request and returns to its
    // previous value afterwards, also when RequestLayout throws, so nested calls keep the outer
    // setting.
    bool saved = FGrid->FInLinkLayoutChange;
    FGrid->FInLinkLayoutChange = true;
    try {
        FGrid->RequestLayout();
    } catch (...) {
        FGrid->FInLinkLayoutChange = saved;
        throw;
    }
    FGrid->FInLinkLayoutChange = saved;
    TDataLink::LayoutChanged();
}

void TGridDataLinkEh::FocusControl(TField*& field)
{
    // The field is cleared only when the grid's current column shows it and the grid could take
    // focus; otherwise it is left set for the caller.
    if (!field) return;
    FGrid->SelectFieldColumn(field);
    if (FGrid->CurrentField() == field && FGrid->CanFocus()) {
        FGrid->SetFocus();
        field = nullptr;
    }
}

void TGridDataLinkEh::EditingChanged() { FGrid->EditingStateChanged(); }

void TGridDataLinkEh::RecordChanged(TField* field)
{
    FGrid->RecordValuesChanged(field);
    FEditPending = false;
}

void TGridDataLinkEh::UpdateData()
{
    // FPosting makes a nested UpdateData, started while the edit text is being written, return at
    // once.
    if (FPosting) return;
    FPosting = true;
    try {
        // A record written while the editor shows takes what was typed there.
        FGrid->UpdateText();
        // Only a pending grid edit is written to the field; both flags are reset on success and on
        // failure.
        if (FEditPending) FGrid->PostEditText();
    } catch (...) {
        FEditPending = false;
        FPosting = false;
        throw;
    }
    FEditPending = false;
    FPosting = false;
}

// ---- TCustomDBGridEh: construction ---------------------------------------------------------------

void TCustomDBGridEh::SetColumnsItemClass(TClass itemClass) { FColumns = std::make_unique<TDBGridColumnsEh>(this, itemClass); }

// Overridable factory for the column default values, called on first use by ColumnDefValues.
TColumnDefValuesEh* TCustomDBGridEh::MakeColumnDefValues() { return new TDBGridEhColumnDefValuesEh(this); }

// Made on first use rather than in the constructor: there the factory would
// not yet be a descendant's.
TColumnDefValuesEh* TCustomDBGridEh::ColumnDefValues() const
{
    // The member is filled on first call even through a const getter, so every later call returns
    // the same object.
    if (!FColumnDefValues) FColumnDefValues.reset(const_cast<TCustomDBGridEh*>(this)->MakeColumnDefValues());
    return FColumnDefValues.get();
}

TCustomDBGridEh::TCustomDBGridEh(TComponent* owner) : TCustomGrid(owner)
{
    FSTFilter = std::make_unique<TSTDBGridEhFilter>(this);
    FCellParams = std::make_unique<TColCellParamsEh>();
    UseDefaultStyle();
    SetDefaultDrawing(false);
    // The default data options; the base options set below are the ones SetOptions would derive
    // from them, with goColMoving and goColSizing included.
    FOptions = {dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                dgConfirmDelete, dgCancelOnExit};
    SetDesignOptionsBoost({goColSizing});
    SetVirtualView(true);
    SetScrollBars(ssHorizontal);
    TCustomGrid::SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving,
                             goEditing, goTabs});
    FColumns = std::make_unique<TDBGridColumnsEh>(this);
    SetRowCount(2);
    SetColCount(2);
    // The data link is made after the columns because its events reach column code through the
    // grid.
    FDataLink = std::make_unique<TGridDataLinkEh>(this);
    SetColor(clWindow);
    SetParentColor(false);
    FFooterColor = clWindow;
    FTitleFont = std::make_unique<TFont>();
    FTipFont = std::make_unique<TFont>();
    FTitleFont->Assign(Font());
    // A title font change rebuilds the layout only while titles are shown.
    FTitleFont->OnChange = [this](TObject*) {
        if (FOptions.Contains(dgTitles)) RequestLayout();
    };
    SetSaveCellExtents(false);
    FHeadTree = std::make_unique<THeadTreeNode>("Root", 0, 10);
    FSumList = std::make_unique<TDBGridEhSumList>(this);
    // Example: with RowCount 10 and two footer rows, rows 8 and 9 are repainted.
    FSumList->SumListChanged = [this](TObject*) {
        // The footer rows are the grid's last rows.
        if (FFooterRowCount > 0 && HandleAllocated())
            for (int r = std::max(0, RowCount() - FFooterRowCount); r < RowCount(); ++r)
                DBGridEh::InvalidateGridRow(this, r);
        // The record numbers of an unnumbered set change with the sum list's bookmarks.
        if (FSumList && FSumList->VirtualRecords()) RefreshVertScrollBar();
    };
    FSumList->OnRecalcAll = [this](TObject* s) {
        if (OnSumListRecalcAll) OnSumListRecalcAll(s);
    };
    FSumList->OnAfterRecalcAll = [this](TObject* s) {
        if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(s);
    };
    FHorzScrollBar = std::make_unique<TDBGridEhScrollBar>(this, false);
    FVertScrollBar = std::make_unique<TVertDBGridEhScrollBar>(this);
    FOptionsEh = {dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind};
    FAllowedOperations = {alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
    FFooterFont = std::make_unique<TFont>();
    FFooterFont->Assign(Font());
    FFooterFont->OnChange = [this](TObject*) {
        if (FFooterRowCount > 0) RequestLayout();
    };
    FAllowedSelections = {gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
    // The first data row follows the title and filter rows; RebuildLayout computes it again.
    FFirstDataRow = TitleRowCount() + FilterRowCount();
    FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
    FSelection = std::make_unique<TDBGridEhSelection>(this);
}

TCustomDBGridEh::~TCustomDBGridEh()
{
    // External scroll bars get their own window procedures back, untouched otherwise.
    Destroying();
    // The grid leaves its style's list before the style pointer is cleared.
    if (FStyle) FStyle->RemoveGrid(this);
    FStyle = nullptr;
    FVertScrollBar->SetExtScrollBar(nullptr);
    FHorzScrollBar->SetExtScrollBar(nullptr);
    // Columns are freed before the sum list and the data link.
    FShownColumns.clear();
    FSortColumnList.clear();
    FColumns.reset();
    FSumList.reset();
    FDataLink.reset();
    FHeadTree.reset();
}

void TCustomDBGridEh::Notification(TComponent* component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    // Only removals are handled, and none once the data link has been released during destruction.
    if (operation != opRemove || !FDataLink) return;
    if (component == static_cast<TComponent*>(FVertScrollBar->ExtScrollBar())) FVertScrollBar->ExtScrollBarFreed();
    else if (component == static_cast<TComponent*>(FHorzScrollBar->ExtScrollBar())) FHorzScrollBar->ExtScrollBarFreed();
    // Losing the mem table clears both references and rebuilds, so row handling falls back to the
    // data link.
    if (component == FMemTableSet) {
        FMemTable = nullptr;
        FMemTableSet = nullptr;
        RequestLayout();
    }
    if (component == DataSource()) SetDataSource(nullptr);
    else if (auto* f = DynamicCast<TField>(component)) {
        // Every column bound to the removed field is unbound, and one rebuild follows if any was.
        bool changed = false;
        for (int i = 0; FColumns && i < FColumns->Count(); ++i) {
            TColumnEh* c = FColumns->Items(i);
            if (c->FField == f) {
                c->FField = nullptr;
                changed = true;
            }
        }
        if (changed) RequestLayout();
    }
}

// ---- stored properties -------------------------------------------------------------------------

TDataSource* TCustomDBGridEh::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

// The selection is cleared before relinking because it belongs to the old data. FreeNotification
// lets Notification clear the source if it is freed, and the sum list follows the new data set.
void TCustomDBGridEh::SetDataSource(TDataSource* v)
{
    if (v == DataSource()) return;
    FSelection->Clear();
    FDataLink->SetDataSource(v);
    if (v) v->FreeNotification(this);
    LinkActiveChanged(FDataLink->Active());
    FSumList->SetDataSet(v ? v->DataSet() : nullptr);
}

// Maps each data option to base-grid options. dgRowSelect removes dgEditing and dgAlwaysShowEditor
// from the stored value too. Example: {dgRowSelect, dgEditing} is stored without dgEditing, and
// the base grid gets goRowSelect but not goEditing.
void TCustomDBGridEh::SetOptions(TDBGridOptions v)
{
    if (v == FOptions) return;
    TGridOptions base;
    if (FRowSizingAllowed) base.Include(goRowSizing);
    if (v.Contains(dgColLines)) base += TGridOptions{goFixedVertLine, goVertLine};
    if (v.Contains(dgRowLines)) base += TGridOptions{goFixedHorzLine, goHorzLine};
    if (v.Contains(dgColumnResize)) base += TGridOptions{goColSizing, goColMoving};
    if (v.Contains(dgTabs)) base.Include(goTabs);
    if (v.Contains(dgRowSelect)) {
        base.Include(goRowSelect);
        v.Exclude(dgEditing);
        v.Exclude(dgAlwaysShowEditor);
    }
    if (v.Contains(dgEditing)) base.Include(goEditing);
    if (v.Contains(dgAlwaysShowEditor)) base.Include(goAlwaysShowEditor);
    TCustomGrid::SetOptions(base);
    TDBGridOptions old = FOptions;
    // Leaving multi-select clears the selection.
    if (old.Contains(dgMultiSelect) && !v.Contains(dgMultiSelect)) FSelection->Clear();
    FOptions = v;
    const TDBGridOptions layoutOptions{dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines,
                                       dgRowLines, dgRowSelect, dgAlwaysShowSelection};
    // The symmetric difference of old and new; only a change in a layout option rebuilds, so
    // toggling dgTabs alone does not.
    TDBGridOptions changed = (old - v) + (v - old);
    if (!(changed * layoutOptions).Empty()) RequestLayout();
}

void TCustomDBGridEh::SetOptionsEh(TDBGridEhOptions v)
{
    if (v == FOptionsEh) return;
    bool multiOff = FOptionsEh.Contains(dghMultiSortMarking) && !v.Contains(dghMultiSortMarking);
    FOptionsEh = v;
    if (multiOff) {
        // Only the first sorted column keeps its marker.
        for (size_t i = FSortColumnList.size(); i-- > 1;)
            if (FSortColumnList[i]) FSortColumnList[i]->Title()->SetSortMarker(smNoneEh);
    }
    RequestLayout();
    Invalidate();
}

void TCustomDBGridEh::SetAllowedSelections(TDBGridEhAllowedSelections v)
{
    if (v == FAllowedSelections) return;
    FAllowedSelections = v;
    // A selection of a kind no longer allowed goes; the others stay.
    TDBGridEhSelectionType kind = FSelection->SelectionKind();
    if (kind != gstNon && !v.Contains(kind)) FSelection->ClearAll();
    // Row bookmarks are dropped whenever they stop being allowed, even when another selection kind
    // is current.
    if (!v.Contains(gstRecordBookmarks) && FSelection->Rows()->Count() > 0) FSelection->Rows()->Clear();
    Invalidate();
}

void TCustomDBGridEh::ChangeScale(int m, int d)
{
    // Equal factors or a zero divisor change nothing.
    if (m == d || d == 0) return;
    auto scale = [m, d](TFont* f) { f->SetSize(MulDiv(f->Size(), m, d)); };
    if (!ParentFont()) {
        FTitleFont->SetSize(MulDiv(Font()->Size(), m, d));
        scale(FFooterFont.get());
    }
    // The layout lock holds every column notice back, so one rebuild runs at UnlockLayout after
    // all changes; the exception path releases both locks.
    LockLayout();
    FColumns->BeginUpdate();
    try {
        int sum = 0;
        for (int i = 0; i < FColumns->Count(); ++i) {
            TColumnEh* c = FColumns->Items(i);
            // Only fonts set on the column itself are scaled; inherited fonts follow their parent.
            if (c->AssignedValues().Contains(cvFont)) scale(c->Font());
            if (c->AssignedValues().Contains(cvTitleFont)) scale(c->Title()->Font());
            if (c->Footer()->AssignedValues().Contains(cfvFont)) scale(c->Footer()->Font());
            for (int k = 0; k < c->Footers()->Count(); ++k)
                if (c->Footers()->Items(k)->AssignedValues().Contains(cfvFont)) scale(c->Footers()->Items(k)->Font());
            int before = sum;
            sum += c->Width();
            // Widths are scaled from running totals, so each new width is a difference of scaled
            // sums and the new widths add up to exactly the scaled total, whatever rounding MulDiv
            // does on each step.
            c->SetWidth(MulDiv(sum, m, d) - MulDiv(before, m, d));
        }
    } catch (...) {
        FColumns->EndUpdate();
        UnlockLayout();
        throw;
    }
    FColumns->EndUpdate();
    scale(Font());
    SetBounds(MulDiv(Left(), m, d), MulDiv(Top(), m, d), MulDiv(Width(), m, d), MulDiv(Height(), m, d));
    UnlockLayout();
}

// Read from a stored form: the layout and the sums start now.
void TCustomDBGridEh::Loaded()
{
    TCustomGrid::Loaded();
    RequestLayout();
    FSumList->AfterOwnerLoaded();
}

void TCustomDBGridEh::SetAutoFitColWidths(bool v)
{
    // At design time only the flag is stored.
    if (v == FAutoFitColWidths) return;
    FAutoFitColWidths = v;
    if (ComponentState().Contains(csDesigning)) return;
    if (v) {
        // Turning fitting on records the current widths as base widths, except while loading;
        // turning it off restores the widths from the base widths.
        if (!ComponentState().Contains(csLoading))
            for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->FBaseWidth = FColumns->Items(i)->Width();
        SetScrollBars(ssNone);
    } else {
        FColumns->BeginUpdate();
        for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->SetWidth(FColumns->Items(i)->FBaseWidth);
        FColumns->EndUpdate();
        SetScrollBars(ssHorizontal);
    }
    RequestLayout();
}

void TCustomDBGridEh::SetDrawMemoText(bool v)
{
    if (v == FDrawMemoText) return;
    FDrawMemoText = v;
    Invalidate();
}

void TCustomDBGridEh::SetFlat(bool v)
{
    if (v == FFlat) return;
    FFlat = v;
    // A flat grid uses a 2-pixel vertical text margin, otherwise 4; the window is recreated to
    // change its frame.
    FTextVerticalMargin = v ? 2 : 4;
    if (HandleAllocated()) RecreateWnd();
    RequestLayout();
}

void TCustomDBGridEh::SetFooterColor(TColor v)
{
    // Setting a footer colour turns off ParentColor except while the form is being read.
    if (!ComponentState().Contains(csLoading)) SetParentColor(false);
    FFooterColor = v;
    if (FFooterRowCount > 0) Invalidate();
}

void TCustomDBGridEh::SetFooterFont(TFont* v) { FFooterFont->Assign(v); }

void TCustomDBGridEh::SetFooterRowCount(int v)
{
    // Negative counts are ignored.
    if (v < 0 || v == FFooterRowCount) return;
    FFooterRowCount = v;
    RequestLayout();
}

void TCustomDBGridEh::SetFrozenCols(int v)
{
    if (v < 0 || v == FFrozenCols) return;
    FFrozenCols = v;
    RequestLayout();
}

void TCustomDBGridEh::SetMinAutoFitWidth(int v)
{
    FMinAutoFitWidth = v;
    RequestLayout();
}

void TCustomDBGridEh::SetReadOnly(bool v)
{
    if (v == FReadOnly) return;
    FReadOnly = v;
    Invalidate();
}

void TCustomDBGridEh::SetRowHeight(int v)
{
    // Negative heights become 0; the same holds for RowLines below.
    v = std::max(0, v);
    if (v == FRowHeight) return;
    FRowHeight = v;
    RequestLayout();
}

void TCustomDBGridEh::SetRowLines(int v)
{
    v = std::max(0, v);
    if (v == FRowLines) return;
    FRowLines = v;
    RequestLayout();
}

void TCustomDBGridEh::SetRowSizingAllowed(bool v)
{
    if (v == FRowSizingAllowed) return;
    FRowSizingAllowed = v;
    // Only goRowSizing changes in the base options, and no rebuild follows.
    TGridOptions o = TCustomGrid::Options();
    if (v) o.Include(goRowSizing);
    else o.Exclude(goRowSizing);
    TCustomGrid::SetOptions(o);
}

void TCustomDBGridEh::SetTitleFont(TFont* v) { FTitleFont->Assign(v); }

void TCustomDBGridEh::SetTitleHeight(int v)
{
    FTitleHeight = v;
    RequestLayout();
}

void TCustomDBGridEh::SetTitleLines(int v)
{
    FTitleLines = v;
    RequestLayout();
}

void TCustomDBGridEh::SetUseMultiTitle(bool v)
{
    FUseMultiTitle = v;
    RequestLayout();
}

void TCustomDBGridEh::SetVTitleMargin(int v)
{
    FVTitleMargin = v;
    RequestLayout();
}

// ---- the column map --------------------------------------------------------------------------------

void TCustomDBGridEh::SetSelectedIndex(int d)
{
    // Takes a data column index; one that maps to a fixed or missing column is ignored.
    int raw = DataToRawColumn(d);
    if (raw < FixedCols() || raw >= ColCount()) return;
    MoveColRow(raw, Row(), true, true);
}

TColumnEh* TCustomDBGridEh::CurrentColumn() const
{
    int d = SelectedIndex();
    return d >= 0 && d < FColumns->Count() ? FColumns->Items(d) : nullptr;
}

TField* TCustomDBGridEh::CurrentField() const
{
    TColumnEh* c = CurrentColumn();
    return c ? c->Field() : nullptr;
}

void TCustomDBGridEh::SelectFieldColumn(TField* f)
{
    // Each column bound to the field is selected in turn, so the last such column stays selected.
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->Field() == f) SetSelectedIndex(i);
}

THeadTreeNode* TCustomDBGridEh::LeafNode(int columnIndex) const
{
    return columnIndex >= 0 && columnIndex < int(FLeafNodes.size()) ? FLeafNodes[size_t(columnIndex)] : nullptr;
}

// ---- row structure -------------------------------------------------------------------------------

TGridRect TCustomDBGridEh::DataCellRange() const
{
    TGridRect r;
    r.Left = FIndicatorColCount;
    r.Top = FFirstDataRow;
    r.Right = ColCount() - 1;
    // With footers, Bottom is the last data row, two rows above the first footer, leaving one
    // spacer row between. Example: first data row 1, three data rows and two footers give RowCount
    // 7 and Bottom 3; row 4 is the spacer. Without footers Bottom is RowCount itself.
    r.Bottom = FFooterRowCount > 0 ? RowCount() - FFooterRowCount - 2 : RowCount();
    return r;
}

// Returns the column kind (0 indicator, 1 data) in the low byte and the row kind (0 title, 1
// filter, 2 data, 3 the row after data, 4 below it) from bit 8, and rewrites col and row relative
// to their band. Example: with the rows above, row 5 in column 2 gives 4 << 8 | 1 = 1025, row 1
// and col 1.
int TCustomDBGridEh::GetCellType(int& col, int& row) const
{
    int colKind;
    if (col < FIndicatorColCount) colKind = 0;
    else {
        colKind = 1;
        col -= FIndicatorColCount;
    }
    TGridRect d = DataCellRange();
    int rowKind;
    int titles = TitleRowCount();
    if (row < titles) rowKind = 0;
    else if (row < titles + FilterRowCount()) {
        rowKind = 1;
        row -= titles;
    } else if (row >= d.Top && row <= d.Bottom) {
        rowKind = 2;
        row -= FFirstDataRow;
    } else if (row == d.Bottom + 1) {
        rowKind = 3;
        row = 0;
    } else if (row > d.Bottom + 1) {
        rowKind = 4;
        row -= d.Bottom + 1;
    } else {
        // A row fitting no band raises.
        throw Exception(DBGridEh::SGetCellTypeError);
    }
    return colKind | (rowKind << 8);
}

// ---- the layout lock ------------------------------------------------------------------------------

void TCustomDBGridEh::LockLayout()
{
    // Every lock also locks painting, but the columns' update is begun only by the first lock.
    LockPaint();
    if (FLayoutLockCount == 0) FColumns->BeginUpdate();
    ++FLayoutLockCount;
}

bool TCustomDBGridEh::TryLockLayout()
{
    // Fails while any layout or paint lock is held, so a RequestLayout made under a layout lock
    // waits for the outermost UnlockLayout, while one made under only a paint lock is dropped.
    if (FLayoutLockCount != 0 || FPaintLockCount != 0) return false;
    LockLayout();
    return true;
}

// Releasing the outermost lock rebuilds the layout, then releases the lock even when the rebuild
// throws.
void TCustomDBGridEh::UnlockLayout()
{
    if (FLayoutLockCount == 0) return;
    auto release = [this] {
        if (FLayoutLockCount == 1) {
            // The columns' held-back notices are dropped: the rebuild just
            // made the layout from them.
            while (FColumns->UpdateCount() > 0) {
                // Raising the count during EndUpdate makes any layout request from the released
                // column notices fail TryLockLayout.
                ++FLayoutLockCount;   // keep the notices from rebuilding again
                FColumns->EndUpdate();
                --FLayoutLockCount;
            }
        }
        --FLayoutLockCount;
        UnlockPaint();
    };
    if (FLayoutLockCount == 1) {
        try {
            RebuildLayout();
        } catch (...) {
            release();
            throw;
        }
    }
    release();
    // The filter editor is placed only after the last lock is gone and the layout is final.
    if (FLayoutLockCount == 0) FSTFilter->PlaceFilterEditor(false);
}

// Releases one layout lock without rebuilding; the outermost release ends the columns' single
// update with the count raised, so their notices request no rebuild.
void TCustomDBGridEh::UnlockLayoutQuietly()
{
    if (FLayoutLockCount == 0) return;
    if (FLayoutLockCount == 1) {
        ++FLayoutLockCount;
        FColumns->EndUpdate();
        --FLayoutLockCount;
    }
    --FLayoutLockCount;
    UnlockPaint();
}

void TCustomDBGridEh::RequestLayout()
{
    // Rebuilds at once when no lock is held; otherwise the holder's final UnlockLayout does it.
    if (TryLockLayout()) UnlockLayout();
}

void TCustomDBGridEh::DeferLayout()
{
    // The peek keeps at most one deferred-layout message queued.
    if (HandleAllocated()) {
        TMsg m;
        if (!PeekMessage(&m, Handle(), DBGridEh::WM_DEFERLAYOUT, DBGridEh::WM_DEFERLAYOUT, PM_NOREMOVE))
            PostMessage(Handle(), DBGridEh::WM_DEFERLAYOUT, 0, 0);
    }
    // Releases a layout lock quietly and one more paint lock, so it pairs with a caller's
    // LockLayout plus a separate LockPaint.
    UnlockLayoutQuietly();
    UnlockPaint();
}

void TCustomDBGridEh::DropPendingLayout()
{
    if (!HandleAllocated()) return;
    TMsg m;
    // Removes every queued deferred-layout message.
    while (PeekMessage(&m, Handle(), DBGridEh::WM_DEFERLAYOUT, DBGridEh::WM_DEFERLAYOUT, PM_REMOVE)) {
    }
}

// Only horizontal row lines add to a row's pitch.
int TCustomDBGridEh::LineWidth() const { return FOptions.Contains(dgRowLines) ? GridLineWidth() : 0; }

int TCustomDBGridEh::TextHeightOf(TFont* font)
{
    // Text is measured on the 1x1 bitmap's canvas, so measuring does not need the grid's window.
    TCanvas* c = FMeasureBitmap->Canvas();
    c->Font()->Assign(font);
    return c->TextHeight("Wg");
}

int TCustomDBGridEh::TextWidthOf(TFont* font, const std::string& text)
{
    TCanvas* c = FMeasureBitmap->Canvas();
    c->Font()->Assign(font);
    return c->TextWidth(text);
}

int TCustomDBGridEh::SortIndexTextWidth(int index)
{
    return TextWidthOf(DBGridEh::SortIndexFont(), std::to_string(index));
}

void TCustomDBGridEh::SetTitleRowHeight(int h)
{
    FTitleRowHeight = h;
    // Row 0 is resized only while titles are shown and rows exist; the height is kept either way.
    if (FOptions.Contains(dgTitles) && RowCount() > 0) SetRowHeights(0, h);
}

int TCustomDBGridEh::MeasureTitleNodeHeights(THeadTreeNode* node)
{
    // A node's height is the largest, over its children, of the child's own text height plus its
    // subtree height. A parent child gets what remains above its subtree; a leaf child gets the
    // whole level. Example: leaf A needs 20, parent B needs 18 over a 20 subtree: level 38, A 38,
    // B 18.
    std::vector<THeadTreeNode*> children = node->Children();
    if (children.empty()) return 0;
    std::vector<int> subtree(children.size());
    int level = 0;
    TFont* font = FTitleFont.get();
    for (size_t i = 0; i < children.size(); ++i) {
        THeadTreeNode* c = children[i];
        subtree[i] = MeasureTitleNodeHeights(c);
        // The font carries over: a child without a leaf column is measured with the last leaf
        // column's title font seen before it, or the grid's title font.
        if (c->LeafColumn) font = c->LeafColumn->Title()->Font();
        int textH;
        // A node of no width counts only the vertical margin.
        if (c->NodeWidth <= 0) textH = FVTitleMargin;
        else {
            TCanvas* cv = FMeasureBitmap->Canvas();
            cv->Font()->Assign(font);
            // The text is wrapped to the node width less its marker indent and 4 pixels, at least
            // 1 pixel; empty text is measured as one space so it still takes a line.
            TRect r{0, 0, std::max(1, c->NodeWidth - c->MarkerIndent - 4), 0};
            std::string text = c->NodeText.empty() ? " " : c->NodeText;
            cv->DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            textH = r.Height() + FVTitleMargin;
        }
        level = std::max(level, subtree[i] + textH);
    }
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->NodeHeight = children[i]->FirstChild ? level - subtree[i] : level;
    node->NodeHeight = level;
    return level;
}

// ---- the layout rebuild ---------------------------------------------------------------------------

void TCustomDBGridEh::RebuildLayout()
{
    // No rebuild while the form is read or the grid destroyed; Loaded requests one afterwards.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    ++FRebuildCount;
    DropPendingLayout();   // a rebuild now makes a deferred one needless
    FNoPaint = true;
    // FNoPaint is cleared on every exit from the rebuild, including exceptions.
    struct TNoPaintReset {
        bool& Flag;
        ~TNoPaintReset() { Flag = false; }
    } noPaintReset{FNoPaint};

    // Default columns go once stored columns follow them.
    bool seenDefault = false;
    // Once a stored column follows a default one, every default column is deleted, from the end so
    // indexes stay valid. Example: default, default, stored loses both defaults; stored, default
    // keeps both.
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnEh* c = FColumns->Items(i);
        if (!c->StoredColumn()) seenDefault = true;
        else if (seenDefault) {
            for (int j = FColumns->Count() - 1; j >= 0; --j)
                if (!FColumns->Items(j)->StoredColumn()) delete FColumns->Items(j);
            break;
        }
    }

    FIndicatorColCount = FOptions.Contains(dgIndicator) ? 1 : 0;
    FDataLink->ClearFieldMap();
    bool active = FDataLink->Active();
    if (active) BuildFieldMap();
    // Customized columns are unbound here rather than matched to mapped fields.
    if (FColumns->ColumnsState() == cssCustomized) {
        for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->FField = nullptr;
    } else {
        TDataSet* ds = FDataLink->DataSet();
        // Columns whose field is not among the mapped fields are deleted; with no open link and
        // default fields, all columns go.
        if (active || (ds && !ds->DefaultFields())) {
            for (int i = FColumns->Count() - 1; i >= 0; --i) {
                TColumnEh* c = FColumns->Items(i);
                bool mapped = false;
                for (int k = 0; k < FDataLink->MappedCount() && !mapped; ++k)
                    mapped = c->FField && FDataLink->MappedField(k) == c->FField;
                if (!mapped) delete c;
            }
        } else {
            FColumns->Clear();
        }
        // At least one position is filled when no columns remain, so an empty grid gets one
        // default column with no field.
        int positions = std::max(FDataLink->MappedCount(), FColumns->Count() == 0 ? 1 : 0);
        for (int i = 0; i < positions; ++i) {
            TField* f = FDataLink->MappedField(i);
            TColumnEh* found = nullptr;
            // The search starts at position i because earlier positions are already placed.
            // Example: mapped Name, Age with one Age column: position 0 adds a Name column, and
            // Age is then found at 1.
            for (int j = i; j < FColumns->Count() && !found; ++j)
                if (f && FColumns->Items(j)->FField == f) found = FColumns->Items(j);
            if (!found) {
                found = FColumns->AddDefaultColumn();
                found->BindField(f);
            }
            found->SetIndex(i);
        }
    }

    // Shown columns, column count and the frozen zone.
    FShownColumns.clear();
    // Hidden columns among the first FFrozenCols shown ones, and those right after them, join the
    // fixed zone. Example: FFrozenCols 2 over shown, hidden, shown, hidden, shown gives hidden 2,
    // so four data columns are fixed.
    int hidden = 0;
    bool inZone = true;
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnEh* c = FColumns->Items(i);
        if (c->Visible()) FShownColumns.push_back(c);
        if (!c->Visible()) {
            if (i < FFrozenCols + hidden || (inZone && i == FFrozenCols + hidden)) ++hidden;
        } else if (i >= FFrozenCols + hidden) {
            inZone = false;
        }
    }
    SetColCount(std::max(1, FColumns->Count() + FIndicatorColCount));
    // Frozen columns apply only with an open link or customized columns.
    int fixedCols = (active || FColumns->ColumnsState() == cssCustomized)
                        ? FIndicatorColCount + FFrozenCols + hidden
                        : FIndicatorColCount + hidden;
    if (FShownColumns.empty()) --fixedCols;
    // At least one column always stays scrollable.
    fixedCols = std::clamp(fixedCols, 0, ColCount() - 1);

    FFirstDataRow = TitleRowCount() + FilterRowCount();
    if (RowCount() <= FFirstDataRow) SetRowCount(FFirstDataRow + 1);

    // Row heights.
    int m = (FFlat ? 1 : 3) + LineWidth();
    int h = TextHeightOf(Font());
    int rowHeight;
    if (FRowHeight > 0 || FRowLines > 0) rowHeight = FRowHeight + h * FRowLines;
    else rowHeight = h + m;
    // Fitting rounds the height to whole text lines and stores the result back as lines plus
    // margin. Example: h 16, m 4, height 30: n 1, r 10 > 8, so 36, with FRowLines 2 and FRowHeight
    // 4, which the next rebuild reproduces.
    if (FOptionsEh.Contains(dghFitRowHeightToText) && h > 0) {
        int n = (rowHeight - m) / h, r = (rowHeight - m) % h;
        rowHeight = (r <= h / 2 && n != 0) ? n * h + m : (n + 1) * h + m;
        FRowLines = (rowHeight - m) / h;
        FRowHeight = m;
    }
    SetDefaultRowHeight(rowHeight);

    // The title row.
    int titleHeight = 0;
    if (FOptions.Contains(dgTitles)) {
        // The title row fits its tallest title font plus the vertical text margin; with no columns
        // the grid's title font is used.
        if (FColumns->Count() == 0) titleHeight = TextHeightOf(FTitleFont.get()) + FTextVerticalMargin;
        for (int i = 0; i < FColumns->Count(); ++i)
            titleHeight = std::max(titleHeight, TextHeightOf(FColumns->Items(i)->Title()->Font()) + FTextVerticalMargin);
    }
    SetTitleRowHeight(titleHeight);

    // The built-in horizontal bar is used only when wanted, no external bar replaces it, and
    // widths are not fitted to the client (design time excepted).
    bool wantHorz = FHorzScrollBar->Visible() && !FHorzScrollBar->ExtScrollBar() &&
                    (!FAutoFitColWidths || ComponentState().Contains(csDesigning));
    SetScrollBars(wantHorz ? ssHorizontal : ssNone);
    RefreshVertScrollBar();   // the base grid's bar style leaves the vertical bar to the grid
    SetFixedCols(fixedCols);
    // Fixed columns are set first so widths and tab stops apply to their final columns; fitting
    // then overwrites the fitted widths.
    ApplyColumnWidthsAndTabStops();
    if (FAutoFitColWidths && !ComponentState().Contains(csDesigning)) AutoFitWidths();

    if (FOptions.Contains(dgTitles)) {
        // An explicit title height is lines times the tallest title font, plus FTitleHeight, 2,
        // and 1 with row lines. Example: 2 lines at 16 with row lines and FTitleHeight 0 gives 35.
        if (FTitleHeight != 0 || FTitleLines != 0) {
            int th = TextHeightOf(FTitleFont.get());
            for (int i = 0; i < FColumns->Count(); ++i)
                th = std::max(th, TextHeightOf(FColumns->Items(i)->Title()->Font()));
            titleHeight = FTitleLines * th + FTitleHeight + 2 + (FOptions.Contains(dgRowLines) ? 1 : 0);
            SetTitleRowHeight(titleHeight);
        }
        FLeafNodes.clear();
        if (FUseMultiTitle) {
            FHeadTree->BuildFromColumns(this);
            FLeafNodes.resize(size_t(FColumns->Count()), nullptr);
            FHeadTree->ForEachNode(
                [this](TCustomDBGridEh*, THeadTreeNode* n) {
                    // Leaf nodes are indexed by column index so LeafNode finds a column's title
                    // cell.
                    if (n->LeafColumn) FLeafNodes[size_t(n->LeafColumn->Index())] = n;
                },
                this);
            int treeHeight = MeasureTitleNodeHeights(FHeadTree.get());
            SetTitleRowHeight(std::max(0, treeHeight - (FOptionsEh.Contains(dghFixed3D) ? 1 : 3)));
        }
        ApplyColumnWidthsAndTabStops();
    }
    // The column selection is pruned and sorted again because the column set may have changed.
    FSelection->SelectedColumns()->PruneAndSort();
    FSelection->DropEmptyKind();
    RecalcRowCount();
    SyncCurrentRow();
    Invalidate();
}

void TCustomDBGridEh::AutoFitWidths()
{
    if (!HandleAllocated()) return;
    // All shown columns start unsettled for the passes below.
    for (TColumnEh* c : FShownColumns) c->FWidthSettled = false;
    // The sums are kept wide: a stored layout's widths can be far beyond any
    // screen, and a few of them overflowed an int.
    int a = 0;
    int64_t s = 0;
    // Each pass shares the free width among unsettled fitting columns in proportion to their base
    // widths; a column whose share is clamped settles and its width counts as fixed next pass. At
    // most one pass more than there are shown columns runs.
    for (size_t pass = 0; pass <= FShownColumns.size(); ++pass) {
        int64_t fixedSum = 0, baseSum = 0;
        for (TColumnEh* c : FShownColumns) {
            if (!c->AutoFitColWidth() || c->FWidthSettled) fixedSum += c->Width();
            else baseSum += c->FBaseWidth;
        }
        a = int(std::max<int64_t>(0, std::max(FMinAutoFitWidth, ClientWidth()) - fixedSum));
        // The space left loses the indicator width, one pixel per column line and one more for the
        // indicator's line.
        if (FOptions.Contains(dgIndicator)) a -= DBGridEh::IndicatorWidth;
        if (FOptions.Contains(dgColLines)) a -= int(FShownColumns.size());
        if (FOptions.Contains(dgIndicator) && FOptions.Contains(dgColLines)) a -= 1;
        a = std::max(0, a);
        s = 0;
        bool settled = false;
        for (TColumnEh* c : FShownColumns) {
            if (!c->AutoFitColWidth() || c->FWidthSettled) continue;
            int w = baseSum > 0 ? MulDivWide(c->FBaseWidth, a, baseSum) : 0;
            int clamped = c->ClampedWidth(w);
            c->FWidth = clamped;
            c->Mark(cvWidth);
            if (clamped != w) {
                c->FWidthSettled = true;
                settled = true;
            }
            s += clamped;
        }
        if (!settled) break;
    }
    // Rounding left-overs go to the last unsettled fitting column. Example: 100 pixels over three
    // equal bases gives 33 each, s 99, and the last one gets 34.
    if (s != a) {
        for (auto it = FShownColumns.rbegin(); it != FShownColumns.rend(); ++it) {
            TColumnEh* c = *it;
            if (c->AutoFitColWidth() && !c->FWidthSettled) {
                c->FWidth = int(std::clamp<int64_t>(c->FWidth + a - s, 0, INT_MAX));
                break;
            }
        }
    }
    ApplyColumnWidthsAndTabStops();
}

void TCustomDBGridEh::FitColumnWidths(const TColumnsEhList& columns)
{
    std::vector<int> widths;
    for (TColumnEh* c : columns) {
        // Each column starts at its caption width plus the sort marker and 2, or plus 4 when the
        // marker is under 3 pixels.
        int marker = c->Title()->SortMarkerWidth();
        int w = marker >= 3 ? marker + 2 : 4;
        widths.push_back(w + TextWidthOf(c->Title()->Font(), c->Title()->Caption()));
    }
    TDataSet* ds = FDataLink->DataSet();
    // With no open link nothing changes, not even the title-based widths.
    if (!FDataLink->Active() || !ds) return;
    // Every record is visited with controls disabled; the bookmark is restored afterwards, also
    // when measuring throws.
    ds->DisableControls();
    TBookmark here = ds->Bookmark();
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            for (size_t i = 0; i < columns.size(); ++i) {
                TColumnEh* c = columns[i];
                int w = 4;
                if (c->CellKind() == ckCheckboxes) w += 13;
                else {
                    TFont font;
                    font.Assign(c->Font());
                    TColor bg = c->Color();
                    // An OnGetCellParams handler may change the font used to measure the cell.
                    GetCellParams(c, &font, bg, {});
                    w += TextWidthOf(&font, c->CellDisplayText());
                }
                // The first shown column is widened by the tree indent.
                if (!FShownColumns.empty() && c == FShownColumns.front()) w += TreeIndent();
                widths[i] = std::max(widths[i], w);
            }
        }
    } catch (...) {
        if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
        ds->EnableControls();
        throw;
    }
    if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
    ds->EnableControls();
    // When fitting is on, the widths are set without a layout lock.
    bool lock = !FAutoFitColWidths;
    if (lock) LockLayout();
    try {
        for (size_t i = 0; i < columns.size(); ++i) {
            TColumnEh* c = columns[i];
            for (int r = 0; r < FFooterRowCount; ++r)
                widths[i] = std::max(widths[i], TextWidthOf(c->FooterForRow(r)->Font(), FooterValueText(c, r)) + 5);
            c->SetWidth(widths[i]);
        }
    } catch (...) {
        if (lock) UnlockLayout();
        throw;
    }
    if (lock) UnlockLayout();
}

void TCustomDBGridEh::ApplyColumnTabStop(int dataCol)
{
    if (dataCol < 0 || dataCol >= FColumns->Count()) return;
    const int raw = DataToRawColumn(dataCol);
    if (raw >= ColCount()) return;
    TColumnEh* c = FColumns->Items(dataCol);
    TField* f = c->Field();
    const bool fieldReadOnly = f && f->ReadOnly();
    // A column is a tab stop only when visible, not read-only, on an open link, and bound to a
    // field that is neither calculated nor read-only.
    SetTabStops(raw, c->Visible() && !c->ReadOnly() && FDataLink->Active() && f && !f->Calculated() && !fieldReadOnly);
}

void TCustomDBGridEh::ApplyColumnWidthsAndTabStops()
{
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnEh* c = FColumns->Items(i);
        int raw = DataToRawColumn(i);
        // Stops at the first column past the grid's column count.
        if (raw >= ColCount()) break;
        ApplyColumnTabStop(i);
        // Hidden columns get width -1 with column lines and 0 without.
        SetColWidths(raw, c->Visible() ? c->Width() : (FOptions.Contains(dgColLines) ? -1 : 0));
    }
    if (FOptions.Contains(dgIndicator) && ColCount() > 0) SetColWidths(0, DBGridEh::IndicatorWidth);
}

void TCustomDBGridEh::RecalcRowCount()
{
    if (!FDataLink) return;
    int entryRows = RowCount();
    // The current row is moved first when it would fall outside the new row count.
    auto setRows = [this](int n) {
        if (Row() >= n) MoveColRow(Col(), n - 1, true, false);
        SetRowCount(n);
    };
    if (RowCount() <= FFirstDataRow) setRows(FFirstDataRow + 1);
    SetFixedRows(FFirstDataRow);
    int lw = LineWidth();
    // Pixels are summed for the title row, filter rows and footers (plus one line under them) to
    // find what is left for data rows.
    int pitch = DefaultRowHeight() + lw;
    int used = 0;
    if (FOptions.Contains(dgTitles)) used += FTitleRowHeight + lw;
    used += FilterRowCount() * pitch;
    used += FFooterRowCount * pitch + (FFooterRowCount > 0 ? lw : 0);
    SetDefaultRowHeight(DefaultRowHeight());
    if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    // In mem-table mode the mem table sizes the rows and the link reads one record at a time.
    if (RowsFromMemTable()) {
        // Every record is a row of its own, read in place: no buffer to fill.
        if (FDataLink->Active()) FDataLink->SetBufferCount(1);
        RecalcMemTableRows();
        if (RowCount() != entryRows) Invalidate();
        return;
    }
    // The top row is reset to the first data row on each recount.
    SetTopRow(FixedRows());
    bool window = HandleAllocated();
    int clientH = ClientHeight();
    if (FDataLink->Active() && window) {
        // As many data rows as fit, at least one. Example: client 300, pitch 21, title 25, no
        // filter or footers: 275 / 21 = 13 rows.
        int fit = std::max(1, (clientH - used) / std::max(1, pitch));
        FDataLink->SetBufferCount(fit);
        // An empty data set still gets one data row.
        int d = std::max(1, FDataLink->RecordCount());
        used += d * pitch;
        if (FFooterRowCount == 0) setRows(FFirstDataRow + d);
        else {
            setRows(FFirstDataRow + d + 1 + FFooterRowCount);
            // The spacer row above the footers takes the leftover height. Example: with two
            // footers used is 68, 11 rows fit, used becomes 299, and the spacer gets 1 pixel.
            SetRowHeights(FFirstDataRow + d, std::max(0, clientH - used));
        }
        SyncCurrentRow();
    } else {
        // Without an open link or a window there is one blank data row; a window with footers also
        // gets a spacer and a trailing row.
        used += pitch;
        if (window && FFooterRowCount > 0) {
            setRows(FFirstDataRow + 1 + FFooterRowCount + 1);
            SetRowHeights(FFirstDataRow + 1, std::max(0, clientH - used));
        } else {
            setRows(FFirstDataRow + 1);
        }
    }
    if (RowCount() != entryRows) Invalidate();
}

void TCustomDBGridEh::CreateWnd()
{
    TCustomGrid::CreateWnd();
    // Rows depend on the client height, which exists only once the window does.
    if (FDataLink->Active()) RecalcRowCount();
}

void TCustomDBGridEh::Resize()
{
    TCustomGrid::Resize();
    // Fitted widths depend on the client width, so a resize rebuilds; otherwise only the rows are
    // recounted.
    if (FAutoFitColWidths) RequestLayout();
    else RecalcRowCount();
    FSTFilter->PlaceFilterEditor(false);
    RefreshHorzExtScrollBar();
}

// ---- data reactions -------------------------------------------------------------------------------

void TCustomDBGridEh::BuildFieldMap()
{
    // Customized columns map their own field names, leaving -1 for unknown ones; otherwise each
    // visible field of the data set is mapped in field order.
    if (FColumns->ColumnsState() == cssCustomized) {
        FDataLink->SetByColumnNames(true);
        for (int i = 0; i < FColumns->Count(); ++i) FDataLink->MapField(FColumns->Items(i)->FieldName());
    } else {
        FDataLink->SetByColumnNames(false);
        TDataSet* ds = FDataLink->DataSet();
        for (int i = 0; ds && i < ds->FieldCount(); ++i) {
            TField* f = ds->Fields()->Fields(i);
            if (f->Visible()) FDataLink->MapField(f->FieldName());
        }
    }
}

void TCustomDBGridEh::LinkActiveChanged(bool active)
{
    // Closing the link hides the editor; filter value lists are dropped since they came from the
    // old data.
    if (!active) HideEditor();
    FSTFilter->DropValueLists();
    FSelection->SetLinkActive(active);
    FSumList->SetDataSet(DataSource() ? DataSource()->DataSet() : nullptr);
    if (RowsFromMemTable()) RecalcRowCount();
    RequestLayout();
    // A data set opened again under an always-shown editor shows it again.
    if (active && EditorAlwaysShown()) ShowGridEditor();
    RefreshVertScrollBar();
    ProbeMemTable();
}

void TCustomDBGridEh::ColumnImeSettings(int dataCol, TImeMode& mode, std::string& name)
{
    // The grid's settings are the default; a column overrides each only when it set it itself, and
    // an out-of-range index keeps the grid's.
    mode = GridImeMode();
    name = GridImeName();
    if (dataCol < 0 || dataCol >= FColumns->Count()) return;
    TColumnEh* c = FColumns->Items(dataCol);
    if (c->AssignedValues().Contains(cvImeMode)) mode = c->ImeMode();
    if (c->AssignedValues().Contains(cvImeName)) name = c->ImeName();
}

void TCustomDBGridEh::ApplyColumnIme(int dataCol)
{
    // The grid's own settings are kept the first time a column's replace them.
    if (!FImeSaved) {
        FSavedImeMode = ImeMode();
        FSavedImeName = ImeName;
        FImeSaved = true;
    }
    TImeMode mode;
    std::string name;
    ColumnImeSettings(dataCol, mode, name);
    ImeName = name;
    SetImeMode(mode);
    if (TInplaceEdit* e = InplaceEditor()) {
        e->ImeName = name;
        e->SetImeMode(mode);
    }
}

bool TCustomDBGridEh::SelectCell(int col, int row)
{
    if (!TCustomGrid::SelectCell(col, row)) return false;
    // The new column's input settings apply only after the base grid accepted the cell.
    ApplyColumnIme(RawToDataColumn(col));
    return true;
}

bool TCustomDBGridEh::EditorAlwaysShown()
{
    // The editor counts as always shown only while the filter editor is closed.
    return FOptions.Contains(dgAlwaysShowEditor) && !FSTFilter->FilterEditorActive();
}

void TCustomDBGridEh::ShowGridEditor()
{
    // The filter editor is closed before the cell editor opens.
    if (FSTFilter->FilterEditorActive()) FSTFilter->CloseFilterEditor();
    ShowEditor();
}

void TCustomDBGridEh::RefreshFromData()
{
    // FRefreshing makes a refresh started inside another return at once; the flag is reset on both
    // paths.
    if (!HandleAllocated() || FRefreshing) return;
    FRefreshing = true;
    try {
        RecalcRowCount();
        RefreshVertScrollBar();
        SyncCurrentRow();
    } catch (...) {
        FRefreshing = false;
        throw;
    }
    FRefreshing = false;
    Invalidate();
}

void TCustomDBGridEh::DataScrolled(int distance)
{
    // In mem-table mode only the current row is synced.
    if (RowsFromMemTable()) {
        SyncMemTableCurrentRow();
        return;
    }
    SyncCurrentRow();
    RefreshVertScrollBar();
    Invalidate();
}

void TCustomDBGridEh::RecordValuesChanged(TField* field)
{
    if (!HandleAllocated()) return;
    // A Null field means the whole record changed, so the grid and the editor are refreshed.
    if (!field) {
        Invalidate();
        RefreshEditorFromField(nullptr);
        return;
    }
    int row = CurrentDataRow();
    // Each column bound to the field invalidates the current data row once.
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->Field() == field && row >= 0) InvalidateRow(row);
    RefreshEditorFromField(field);
}

// The editor shows the field's new value when the record changed under it.
void TCustomDBGridEh::RefreshEditorFromField(TField* field)
{
    TColumnEh* c = CurrentColumn();
    TField* current = c ? c->Field() : nullptr;
    // Nothing changes when no field is current or the change is to another field.
    if (!current || (field && field != current)) return;
    // The text is built as GetEditText builds it, and the editor is refreshed only when it differs
    // from FEditorText.
    std::string now = c->HasKeyList() ? c->CellDisplayText()
                      : (FDrawMemoText && current->DataType() == ftMemo) ? AdjustLineBreaks(current->AsString())
                                                                          : current->Text();
    if (now == FEditorText) return;
    FEditorText = now;
    if (EditorMode() && InplaceEditor()) {
        InplaceEditor()->UpdateContents();
        InplaceEditor()->Deselect();
    }
}

void TCustomDBGridEh::EditingStateChanged()
{
    // Only the indicator cell of the current row changes with the edit state.
    if (FOptions.Contains(dgIndicator) && FIndicatorRow >= 0 && FIndicatorRow < RowCount())
        InvalidateCell(0, FIndicatorRow);
}

int TCustomDBGridEh::CurrentDataRow() const
{
    // -1 when the link is closed; otherwise the grid row of the link's active record.
    if (!FDataLink->Active()) return -1;
    return FFirstDataRow + CurrentDataRowIndex();
}

void TCustomDBGridEh::SyncCurrentRow()
{
    if (RowsFromMemTable()) {
        SyncMemTableCurrentRow();
        return;
    }
    if (!FDataLink->Active()) return;
    int row = CurrentDataRow();
    if (row >= FixedRows() && row < RowCount() && row != Row()) {
        // The column is kept but never placed in a fixed column.
        int col = std::max(Col(), FixedCols());
        MoveColRow(col, row, true, false);
    }
}

// ---- footers ----------------------------------------------------------------------------------------

std::string TCustomDBGridEh::FooterValueText(TColumnEh* column, int footerRow)
{
    // Builds a footer cell's text from its value type: static text, the record count sum, a field
    // of the current record, or a sum or average from the sum list.
    TColumnFooterEh* f = column->FooterForRow(footerRow);
    TDataSet* ds = FDataLink->DataSet();
    switch (f->ValueType()) {
    case fvtNon: return {};
    case fvtStaticText: return f->Value();
    case fvtCount: {
        // The count comes from the goCount sum kept with an empty field name; no such sum shows 0.
        TDBSum* s = FSumList->SumCollection()->FindSum(goCount, "");
        double v = s ? s->AggregateValue.ToDouble() : 0;
        if (!f->DisplayFormat().empty()) return FormatFloat(f->DisplayFormat(), v);
        return FloatToStrF(v, ffGeneral, 15, 0);
    }
    case fvtFieldValue: {
        // A footer naming a field the data set lacks shows nothing: a paint
        // must not raise.
        if (!ds || !ds->Active() || f->FieldName().empty()) return {};
        TField* field = ds->FindField(f->FieldName());
        if (!field) return {};
        if (f->DisplayFormat().empty()) return field->DisplayText();
        if (field->IsNull()) return {};
        if (field->InheritsFrom(TNumericField::StaticClass())) return FormatFloat(f->DisplayFormat(), field->AsFloat());
        if (field->InheritsFrom(TDateTimeField::StaticClass()))
            return FormatDateTime(f->DisplayFormat(), field->AsDateTime());
        return {};
    }
    case fvtSum:
    case fvtAvg: {
        // The footer's field name wins, else the column's; a field the data set lacks shows "0".
        std::string name = f->FieldName().empty() ? column->FieldName() : f->FieldName();
        TField* field = ds ? ds->FindField(name) : nullptr;
        if (!field) return "0";
        TDBSum* s = FSumList->SumCollection()->FindSum(f->ValueType() == fvtSum ? goSum : goAvg, field->FieldName());
        double v = s ? s->AggregateValue.ToDouble() : 0;
        std::string fieldFormat;
        if (auto* n = DynamicCast<TNumericField>(field)) fieldFormat = n->DisplayFormat();
        TFieldType t = field->DataType();
        if (IsIntegerType(t)) {
            if (!f->DisplayFormat().empty()) return FormatFloat(f->DisplayFormat(), v);
            if (!fieldFormat.empty()) return FormatFloat(fieldFormat, v);
            // Integers fall back from the footer's format to the field's format and then to
            // whole-number text; the cast drops any fraction, so 12.7 shows 12.
            return IntToStr(int64_t(v));
        }
        if (t == ftFloat || t == ftCurrency) {
            if (!f->DisplayFormat().empty()) return FormatFloat(f->DisplayFormat(), v);
            if (!fieldFormat.empty()) return FormatFloat(fieldFormat, v);
            auto* ff = DynamicCast<TFloatField>(field);
            // Currency fields use their precision and the locale's currency decimals.
            if (ff && ff->Currency()) return FloatToStrF(v, ffCurrency, ff->Precision(), FormatSettings.CurrencyDecimals);
            return FloatToStrF(v, ffGeneral, ff ? ff->Precision() : 15, 0);
        }
        if (t == ftBCD || t == ftFMTBcd) {
            if (!f->DisplayFormat().empty()) return FormatFloat(f->DisplayFormat(), v);
            // BCD values are formatted from the sum's Currency value itself, not the double.
            Currency c = s ? s->AggregateValue : Currency();
            if (!fieldFormat.empty()) return FormatFloat(fieldFormat, c.ToDouble());
            auto* bf = DynamicCast<TBCDField>(field);
            if (bf && bf->Currency()) return CurrToStrF(c, ffCurrency, FormatSettings.CurrencyDecimals);
            return CurrToStrF(c, ffGeneral, 0);
        }
        return "0";
    }
    }
    return {};
}

// ---- events ------------------------------------------------------------------------------------------

void TCustomDBGridEh::CellClick(TColumnEh* column)
{
    if (OnCellClick) OnCellClick(column);
}

bool TCustomDBGridEh::CheckTitleButton(int aCol, TColumnEh* column)
{
    bool enabled = column && column->Title()->TitleButton();
    // An OnCheckButton handler may override whether the title acts as a button.
    if (OnCheckButton) OnCheckButton(this, aCol, column, enabled);
    return enabled;
}

void TCustomDBGridEh::TitleBtnClick(int aCol, TColumnEh* column)
{
    if (OnTitleBtnClick) OnTitleBtnClick(this, aCol, column);
}

void TCustomDBGridEh::TitleClick(TColumnEh* column)
{
    if (OnTitleClick) OnTitleClick(column);
}

void TCustomDBGridEh::DoSortMarkingChanged()
{
    // Runs only with automatic sort marking; a handler replaces the default sort through the data
    // service.
    if (!FOptionsEh.Contains(dghAutoSortMarking)) return;
    if (OnSortMarkingChanged) OnSortMarkingChanged(this);
    else SortByDataService();
}

void TCustomDBGridEh::SortByDataService() { DBGridEh::DataService()->RunSort(this); }

void TCustomDBGridEh::GetCellParams(TColumnEh* column, TFont* font, TColor& background, TGridDrawState state)
{
    if (OnGetCellParams) OnGetCellParams(this, column, font, background, state);
}

void TCustomDBGridEh::RebuildSortColumnList()
{
    FSortColumnList.clear();
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnEh* c = FColumns->Items(i);
        // Sort indexes are 1-based and fill slot index - 1, leaving nullptr in gaps; for
        // duplicates the later column wins. Example: A index 2 and B index 1 give [B, A].
        int idx = c->Title()->SortIndex();
        if (idx <= 0) continue;
        if (FSortColumnList.size() < size_t(idx)) FSortColumnList.resize(size_t(idx), nullptr);
        FSortColumnList[size_t(idx - 1)] = c;
    }
}

// ---- hooks of the base --------------------------------------------------------------------------------

bool TCustomDBGridEh::CanEditShow()
{
    TColumnEh* c = CurrentColumn();
    // A selected rectangle that a key would clear, or a search being typed,
    // takes the keys: an editor over it would take them instead.
    const bool can = FLayoutLockCount == 0 && TCustomGrid::CanEditShow() && c &&
                     c->CellKind() != ckKeyImageList && c->CellKind() != ckCheckboxes &&
                     !(FOptionsEh.Contains(dghClearSelection) && FAllowedSelections.Contains(gstRectangle) &&
                       FSelection->SelectionKind() != gstNon) &&
                     !FIncSearching;
    // An editor that can no longer show is hidden at once.
    if (!can && EditorMode()) HideEditor();
    return can;
}

std::string TCustomDBGridEh::GetEditText(int col, int row)
{
    if (!FDataLink->Active()) return {};
    int d = RawToDataColumn(col);
    if (d < 0 || d >= FColumns->Count()) return {};
    TColumnEh* c = FColumns->Items(d);
    TField* f = c->Field();
    if (!f) return {};
    // FEditorValue is Null unless the field is a lookup, where it holds the key values, or the
    // column has a key list, where it holds the field text.
    FEditorValue = Null();
    if (f->FieldKind() == fkLookup && !f->KeyFields().empty() && f->DataSet())
        FEditorValue = f->DataSet()->FieldValues(f->KeyFields());
    if (c->HasKeyList()) {
        FEditorValue = f->IsNull() ? Variant(Null()) : Variant(f->Text());
        int i = c->KeyList()->IndexOf(f->Text());
        // The editor shows the pick entry paired with the key, or empty text when the key is not
        // listed.
        FEditorText = i >= 0 && i < c->PickList()->Count() ? c->PickList()->Strings(i) : std::string();
    } else if (FDrawMemoText && f->DataType() == ftMemo) {
        FEditorText = AdjustLineBreaks(f->AsString());
    } else {
        FEditorText = f->Text();
    }
    return FEditorText;
}

// Typed text is only held here until PostEditText writes it.
void TCustomDBGridEh::SetEditText(int col, int row, const std::string& value) { FEditorText = value; }

std::string TCustomDBGridEh::GetEditMask(int col, int row)
{
    if (!FDataLink->Active()) return {};
    int d = RawToDataColumn(col);
    if (d < 0 || d >= FColumns->Count()) return {};
    TColumnEh* c = FColumns->Items(d);
    TField* f = c->Field();
    // Key-list columns get no mask, since the editor shows pick text.
    return f && !c->HasKeyList() ? f->EditMask() : std::string();
}

bool TCustomDBGridEh::CanEditAcceptKey(char key)
{
    TColumnEh* c = CurrentColumn();
    TField* f = c ? c->Field() : nullptr;
    if (!FDataLink->Active() || !f) return false;
    if (c->HasKeyList()) return true;
    // Key-list columns accept any key; other fields judge the key's byte value.
    return f->IsValidChar(char32_t(uint8_t(key)));
}

bool TCustomDBGridEh::PrepareEdit()
{
    TColumnEh* c = CurrentColumn();
    // Editing needs a writable grid and link, a current column and dgEditing, then a modifiable
    // column.
    if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || !c || !FOptions.Contains(dgEditing))
        return false;
    if (!c->CanModify(false)) return false;
    bool editing = FDataLink->Edit();
    if (editing) FDataLink->MarkModified();
    return editing;
}

bool TCustomDBGridEh::CanEditModify()
{
    TColumnEh* c = CurrentColumn();
    // Checkbox columns and incremental search take typing, so no edit starts.
    if ((c && c->CellKind() == ckCheckboxes) || FIncSearching) return false;
    return PrepareEdit();
}

void TCustomDBGridEh::PostEditText()
{
    TColumnEh* c = CurrentColumn();
    if (!c) return;
    TField* f = c->Field();
    if (!f) {
        // A column with no field still offers the text to OnUpdateData through WriteCellValue.
        c->WriteCellValue(FEditorText, FEditorText, true);
        return;
    }
    auto askNotInList = [&] {
        bool accept = false;
        if (c->OnNotInList) c->OnNotInList(c, FEditorText, accept);
        return accept;
    };
    if (c->HasKeyList()) {
        // The text is one of the pick list's; the field takes the key beside it.
        auto keyOf = [&](int i) { return i >= 0 && i < c->KeyList()->Count() ? Variant(c->KeyList()->Strings(i)) : Variant(Null()); };
        // Example: picks {"Male","Female"} and keys {"M","F"}: "Female" writes "F". Unknown text
        // with an OnNotInList handler is offered to it; on acceptance its index is looked up
        // again, else Null is written. Unknown text with no handler keeps the value from
        // GetEditText.
        int i = c->PickList()->IndexOf(FEditorText);
        if (i >= 0 && i < c->KeyList()->Count()) {
            FEditorValue = keyOf(i);
        } else if (i < 0 && c->OnNotInList && !FEditorText.empty()) {
            FEditorValue = askNotInList() ? keyOf(c->PickList()->IndexOf(FEditorText)) : Variant(Null());
        } else if (FEditorText.empty()) {
            FEditorValue = Null();
        }
        c->WriteCellValue(FEditorText, FEditorValue, false);
        return;
    }
    if (c->HasPickList()) {
        // The handler is told about unlisted text, but the text is written whatever it answers.
        if (c->OnNotInList && c->PickList()->IndexOf(FEditorText) < 0) askNotInList();
        c->WriteCellValue(FEditorText, FEditorText, true);
        return;
    }
    if (f->FieldKind() == fkLookup && !f->KeyFields().empty() && f->DataSet()) {
        TDataSet* list = c->LookupListDataSet();
        // When no key was chosen but text was typed, the lookup list is searched
        // case-insensitively; on a miss the handler is asked and the search repeated, and a hit
        // supplies the key values.
        if (VarIsNull(FEditorValue) && !FEditorText.empty() && c->OnNotInList && list) {
            TLocateOptions ci{loCaseInsensitive};
            if (!list->Locate(f->LookupResultField(), FEditorText, ci) && askNotInList() &&
                list->Locate(f->LookupResultField(), FEditorText, ci))
                FEditorValue = list->FieldValues(f->LookupKeyFields());
        }
        std::vector<TField*> keys;
        f->DataSet()->GetFieldList(keys, f->KeyFields());
        bool writable = !keys.empty();
        for (TField* k : keys) writable = writable && k->CanModify();
        // The value is written only when every key field is modifiable; the data set is put into
        // edit first.
        if (writable) {
            f->DataSet()->Edit();
            c->WriteCellValue(FEditorText, FEditorValue, false);
        }
        return;
    }
    c->WriteCellValue(FEditorText, FEditorText, true);
}

bool TCustomDBGridEh::CanEditCurrentRecord() const
{
    if (!FDataLink->Active()) return false;
    TDataSet* ds = FDataLink->DataSet();
    // Without update permission only a record being inserted is editable.
    if (!FAllowedOperations.Contains(alopUpdateEh) && ds->State() != dsInsert) return false;
    // An empty data set is editable only when inserting or appending is allowed.
    return !ds->IsEmpty() || FAllowedOperations.Contains(alopInsertEh) || FAllowedOperations.Contains(alopAppendEh);
}

void TCustomDBGridEh::DoEditButtonClick()
{
    if (OnEditButtonClick) OnEditButtonClick(this);
}

void TCustomDBGridEh::GetEditCellParams(TColumnEh* column, TFont* font, TColor& background)
{
    // The editor's colours come from the same event as painted cells, with the focused state.
    background = column->Color();
    GetCellParams(column, font, background, TGridDrawState{gdFocused});
}

TInplaceEdit* TCustomDBGridEh::CreateEditor() { return new TDBGridInplaceEdit(this); }

int TCustomDBGridEh::GetEditLimit()
{
    TColumnEh* c = CurrentColumn();
    if (!c || c->HasKeyList()) return 0;
    TField* f = c->Field();
    // Only string fields limit the editor, to their field size; 0 elsewhere.
    return f && f->InheritsFrom(TStringField::StaticClass()) ? f->Size() : 0;
}

void TCustomDBGridEh::ColWidthsChanged()
{
    // User resizes are copied back to the columns under a layout lock, so one rebuild follows at
    // UnlockLayout; while a lock is held only the base grid reacts.
    if ((FDataLink->Active() || FColumns->ColumnsState() == cssCustomized) && TryLockLayout()) {
        try {
            TCustomGrid::ColWidthsChanged();
            for (int i = 0; i < FColumns->Count(); ++i) {
                int raw = DataToRawColumn(i);
                if (raw >= ColCount()) break;
                TColumnEh* c = FColumns->Items(i);
                int w = ColWidths(raw);
                // A width outside the column's limits is clamped at once.
                if (w > 0 && c->ClampedWidth(w) != w) SetColWidths(raw, c->ClampedWidth(w));
            }
            for (size_t k = 0; k < FShownColumns.size(); ++k) {
                TColumnEh* c = FShownColumns[k];
                int w = ColWidths(DataToRawColumn(c->Index()));
                if (!FAutoFitColWidths) {
                    if (c->Width() != w) c->SetWidth(w);
                } else if (c->Width() != w) {
                    // With fitting on, resizing a fitting column scales its base width and takes
                    // the difference from the next shown column's base, keeping the sum. Example:
                    // base 100 at width 200 resized to 300 gives 150, and a next base of 80
                    // becomes 30.
                    if (c->AutoFitColWidth() && c->Width() > 0) {
                        int old = c->FBaseWidth;
                        c->FBaseWidth = MulDiv(c->FBaseWidth, w, c->Width());
                        if (k + 1 < FShownColumns.size()) {
                            TColumnEh* n = FShownColumns[k + 1];
                            n->FBaseWidth = std::max(0, n->FBaseWidth + old - c->FBaseWidth);
                        }
                    } else {
                        c->SetWidth(w);
                    }
                }
            }
        } catch (...) {
            UnlockLayout();
            throw;
        }
        UnlockLayout();
    } else {
        TCustomGrid::ColWidthsChanged();
    }
    // An external horizontal bar shows how much of the new widths is out of sight.
    RefreshHorzExtScrollBar();
    if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TCustomDBGridEh::ColumnMoved(int fromIndex, int toIndex)
{
    // Raw indexes become data indexes; a move involving a column outside the data columns is
    // ignored.
    int from = RawToDataColumn(fromIndex), to = RawToDataColumn(toIndex);
    if (from < 0 || to < 0 || from >= FColumns->Count() || to >= FColumns->Count()) return;
    FColumns->Items(from)->SetColumnIndex(to);
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}
