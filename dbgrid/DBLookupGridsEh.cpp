/*
 * A grid showing the records of a list data set, from which the user picks one record's key value,
 * plus a drop-down popup form of the same grid. The grid's own link reads the list; FDataLink
 * watches the value side, which receives the chosen key through SelectKeyValue and reports changes
 * back through RecordChanged and SetKeyValue. When the value field is a lookup field, the list,
 * key and shown fields come from its definition. An optional special row above the data can stand
 * for a value the list lacks. Keys, typing, mouse, wheel and scroll bar move the list's cursor;
 * SelectCurrent or SelectSpecRow then take the key.
 */
#include "DBLookupGridsEh.h"

#include "Messages.h"
#include "TextUtils.h"
#include "TypInfo.h"
#include "ToolCtrlsEh.h"
#include "Windows.h"

#include <algorithm>

using ToolCtrlsEh::SameVariantValue;

namespace {
// When the last search key came, shared by every lookup grid.
uint32_t LastSearchTick = 0;
}

QZ_CLASS_IMPL(TLookupGridDataLinkEh, TDataLink)
QZ_CLASS_IMPL(TDBLookupGridEh, TCustomDBGridEh)
QZ_CLASS_IMPL(TPopupDataGridEh, TDBLookupGridEh)

QZ_CLASS_IMPL_PROPS(TGridColumnSpecCellEh, TPersistent, [](std::vector<TPropInfo>& p) {
    using C = TGridColumnSpecCellEh;
    p.push_back(PublishString<C>("Text", &C::Text, [](C* c, const std::string& v) { c->SetText(v); }));
    // Text and Font are stored only once they have been set on the cell, not while they follow the
    // special row.
    p.back().StoredBy([](TObject* o) { return static_cast<C*>(o)->TextAssigned(); });
    p.push_back(PublishObject<C>("Font", &C::Font, [](C* c, TFont* v) { c->SetFont(v); }));
    p.back().StoredBy([](TObject* o) { return static_cast<C*>(o)->FontAssigned(); });
})
QZ_CLASS_IMPL(TDBLookupGridColumnEh, TColumnEh)
QZ_CLASS_IMPL_PROPS(TDBLookupGridColumnDefValuesEh, TColumnDefValuesEh, [](std::vector<TPropInfo>& p) {
    using C = TColumnDefValuesEh;
    // Registered on the base def-values class with false as their default.
    p.push_back(PublishBool<C>("EndEllipsis", &C::EndEllipsis, &C::SetEndEllipsis, false));
    p.push_back(PublishObject<C>("Title", &C::Title, &C::SetTitle));
    p.push_back(PublishBool<C>("ToolTips", &C::ToolTips, &C::SetToolTips, false));
})

// ---- the special-row cells of the columns ---------------------------------------------------------

TGridColumnSpecCellEh::TGridColumnSpecCellEh(TColumnEh* column) : FColumn(column), FFont(std::make_unique<TFont>())
{
    FFont->OnChange = [this](TObject*) {
        // Any change to the font marks it as the cell's own, except the copy that Font() makes
        // from the special row while FRefreshing is set.
        if (!FRefreshing) FFontAssigned = true;
    };
}

// Unhooks the handler before the font is destroyed, so it cannot run against a dying object.
TGridColumnSpecCellEh::~TGridColumnSpecCellEh() { FFont->OnChange = nullptr; }

TSpecRowEh* TGridColumnSpecCellEh::GridSpecRow() const
{
    auto* g = FColumn ? DynamicCast<TDBLookupGridEh>(FColumn->Grid()) : nullptr;
    // Null when the column has no grid or its grid is not a lookup grid; the cell then uses its
    // own values.
    return g ? g->SpecRow() : nullptr;
}

std::string TGridColumnSpecCellEh::Text() const
{
    if (FTextAssigned) return FText;
    // Until a text is set, the cell shows the special row's text for the column's index.
    if (TSpecRowEh* row = GridSpecRow()) return row->CellText(FColumn->Index());
    return FText;
}

void TGridColumnSpecCellEh::SetText(const std::string& v)
{
    // Setting any value, even one equal to the inherited text, fixes the text as the cell's own.
    if (FTextAssigned && v == FText) return;
    FText = v;
    FTextAssigned = true;
}

TColor TGridColumnSpecCellEh::Color() const
{
    if (FColorAssigned) return FColor;
    if (TSpecRowEh* row = GridSpecRow()) return row->Color();
    return FColor;
}

void TGridColumnSpecCellEh::SetColor(TColor v)
{
    if (FColorAssigned && v == FColor) return;
    FColor = v;
    FColorAssigned = true;
}

TFont* TGridColumnSpecCellEh::Font() const
{
    // While the font is not the cell's own, it mirrors the special row's font. The copy happens
    // only when the two differ, and FRefreshing keeps it from counting as set.
    if (!FFontAssigned) {
        TSpecRowEh* row = GridSpecRow();
        if (row && !row->Font()->IsEqual(FFont.get())) {
            auto* self = const_cast<TGridColumnSpecCellEh*>(this);
            self->FRefreshing = true;
            self->FFont->Assign(row->Font());
            self->FRefreshing = false;
        }
    }
    return FFont.get();
}

void TGridColumnSpecCellEh::Assign(TPersistent* source)
{
    if (auto* s = DynamicCast<TGridColumnSpecCellEh>(source)) {
        // The setters mark text and color as assigned, so after Assign they are fixed even if the
        // source only inherited them. The font is copied only if the source set its own.
        SetText(s->Text());
        SetColor(s->Color());
        if (s->FontAssigned()) SetFont(s->Font());
        return;
    }
    TPersistent::Assign(source);
}

TDBLookupGridColumnEh::TDBLookupGridColumnEh(TCollection* collection)
    : TColumnEh(collection), FSpecCell(std::make_unique<TGridColumnSpecCellEh>(this))
{
}

TDBLookupGridColumnEh::~TDBLookupGridColumnEh() = default;

void TDBLookupGridColumnEh::Assign(TPersistent* source)
{
    TColumnEh::Assign(source);
    // The special-row cell is copied only between lookup columns; other columns get the base
    // Assign only.
    if (auto* c = DynamicCast<TDBLookupGridColumnEh>(source)) FSpecCell->Assign(c->SpecCell());
}

// ---- the value side's link --------------------------------------------------------------------------

void TLookupGridDataLinkEh::ActiveChanged()
{
    if (FGrid) FGrid->DataLinkChanged();
}

void TLookupGridDataLinkEh::LayoutChanged()
{
    if (FGrid) FGrid->DataLinkChanged();
}

void TLookupGridDataLinkEh::RecordChanged(TField* field)
{
    if (!FGrid) return;
    // Reacts to a whole-record change (null field) or to a change in one of the value fields.
    // Other fields leave the key alone.
    const bool ours = !field || std::find(FGrid->FDataFields.begin(), FGrid->FDataFields.end(), field) !=
                                    FGrid->FDataFields.end();
    if (!ours || FGrid->FValueKeyNames.empty()) return;
    TDataSet* ds = DataSet();
    // Without a data set the key becomes null.
    FGrid->SetKeyValue(ds ? ds->FieldValues(FGrid->FValueKeyNames) : Null());
}

void TLookupGridDataLinkEh::FocusControl(TField*& field)
{
    // Takes focus only for the first value field. Setting field to null reports that focusing was
    // handled.
    if (!FGrid || FGrid->FDataFields.empty() || field != FGrid->FDataFields[0] || !FGrid->CanFocus()) return;
    field = nullptr;
    FGrid->SetFocus();
}

// ---- the lookup grid ----------------------------------------------------------------------------------

TDBLookupGridEh::TDBLookupGridEh(TComponent* owner) : TCustomDBGridEh(owner)
{
    SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
    SetParentColor(false);
    SetColumnsItemClass(TDBLookupGridColumnEh::StaticClass());
    FLookupSource = std::make_unique<TDataSource>();
    // The value side's link. The list is read through the grid's own DataLink().
    FDataLink = std::make_unique<TLookupGridDataLinkEh>(this);
    FSpecRow = std::make_unique<TSpecRowEh>(this);
    FSpecRow->OnSpecRowChanged = [this](TSpecRowEh*) { SpecRowChanged(); };
    // Lines between columns and whole-row selection.
    SetOptions({dgColLines, dgRowSelect});
    SetOptionsEh(OptionsEh() + TDBGridEhOptions{dghTraceColSizing});
    HorzScrollBar()->SetTracking(true);
    VertScrollBar()->SetTracking(true);
    SetFlat(true);
    SetDrawMemoText(true);
    SetTabStop(false);
    SetVTitleMargin(5);
}

TColumnDefValuesEh* TDBLookupGridEh::MakeColumnDefValues() { return new TDBLookupGridColumnDefValuesEh(this); }

TDBLookupGridEh::~TDBLookupGridEh()
{
    FSpecRow->OnSpecRowChanged = nullptr;
    FDataLink->SetDataSource(nullptr);
}

// ---- settings

void TDBLookupGridEh::SetListSource(TDataSource* v)
{
    // In lookup mode the list source and key come from the lookup field, so setting them raises an
    // error.
    if (FLookupMode) DatabaseError(DBLookupGridsEh::SPropDefByLookup, this);
    if (FDataLink->DataSourceFixed()) DatabaseError(DBLookupGridsEh::SDataSourceFixed, this);
    SetDataSource(v);
}

void TDBLookupGridEh::SetKeyField(const std::string& v)
{
    if (FLookupMode) DatabaseError(DBLookupGridsEh::SPropDefByLookup, this);
    if (FDataLink->DataSourceFixed()) DatabaseError(DBLookupGridsEh::SDataSourceFixed, this);
    // The same key field name again does nothing; a new one rebuilds the list link and widths.
    if (v == FKeyFieldName) return;
    FKeyFieldName = v;
    ListLinkChanged();
    UpdateColumnWidths();
}

void TDBLookupGridEh::SetListField(const std::string& v)
{
    if (v == FListFieldName) return;
    FListFieldName = v;
    ListLinkChanged();
    UpdateColumnWidths();
}

void TDBLookupGridEh::SetListFieldIndex(int v)
{
    if (v == FListFieldIndex) return;
    FListFieldIndex = v;
    ListLinkChanged();
}

void TDBLookupGridEh::SetValueSource(TDataSource* v)
{
    FDataLink->SetDataSource(v);
    // Asks for a notice when the source is freed, which Notification uses to unhook it.
    if (v) v->FreeNotification(this);
}

void TDBLookupGridEh::SetValueField(const std::string& v)
{
    if (v == FDataFieldName) return;
    FDataFieldName = v;
    DataLinkChanged();
}

void TDBLookupGridEh::Notification(TComponent* component, TOperation operation)
{
    TCustomDBGridEh::Notification(component, operation);
    if (operation == opRemove && FDataLink && component == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBLookupGridEh::SetKeyValue(const Variant& v)
{
    // Equal means same value and same null state, so null and an empty value still count as
    // different.
    if (SameVariantValue(v, FKeyValue) && VarIsNull(v) == VarIsNull(FKeyValue)) return;
    FKeyValue = v;
    KeyValueChanged();
}

void TDBLookupGridEh::SetListRowCount(int v)
{
    // Kept between 1 and 100; 0 becomes 1 and 250 becomes 100.
    FListRowCount = std::clamp(v, 1, 100);
    ApplyListRowCount();
}

void TDBLookupGridEh::ApplyListRowCount()
{
    const bool rowLines = Options().Contains(dgRowLines);
    const int lw = rowLines ? GridLineWidth() : 0;
    int h = 0;
    if (Options().Contains(dgTitles)) h += RowHeights(0) + lw;
    h += FListRowCount * (DefaultRowHeight() + lw);
    h += BorderHeight();
    if (FSpecRow->Visible()) h += SpecRowHeight();
    TCustomDBGridEh::SetBounds(Left(), Top(), Width(), h);
}

void TDBLookupGridEh::SetShowTitleRow(bool v)
{
    TDBGridOptions o = Options();
    if (v) o.Include(dgTitles);
    else o.Exclude(dgTitles);
    SetOptions(o);
    ApplyListRowCount();
}

void TDBLookupGridEh::SetAutoFitList(bool v)
{
    if (v == FAutoFitList) return;
    FAutoFitList = v;
    // A list that fits its columns to its width needs no horizontal bar.
    HorzScrollBar()->SetVisible(!v);
    ApplyListRowCount();
    RefreshVertScrollBar();
    UpdateColumnWidths();
}

void TDBLookupGridEh::SetLookupOptions(TDBLookupGridEhOptions v)
{
    FLookupOptions = v;
    TDBGridOptions o = Options();
    auto put = [&](bool on, TDBGridOption opt) {
        if (on) o.Include(opt);
        else o.Exclude(opt);
    };
    // Each lookup option switches its grid option on or off.
    put(v.Contains(dlgColumnResizeEh), dgColumnResize);
    put(v.Contains(dlgColLinesEh), dgColLines);
    put(v.Contains(dlgRowLinesEh), dgRowLines);
    SetOptions(o);
    TDBGridEhOptions e = OptionsEh();
    if (v.Contains(dlgAutoSortMarkingEh)) e.Include(dghAutoSortMarking);
    else e.Exclude(dghAutoSortMarking);
    if (v.Contains(dlgMultiSortMarkingEh)) e.Include(dghMultiSortMarking);
    else e.Exclude(dghMultiSortMarking);
    SetOptionsEh(e);
}

int TDBLookupGridEh::TotalColumnWidth() const
{
    int w = 0;
    const int lw = Options().Contains(dgColLines) ? GridLineWidth() : 0;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnEh* c = Columns()->Items(i);
        // When fitting, the base width of each visible column is used, not the fitted one. The
        // line width is added for every column.
        if (c->Visible()) w += FAutoFitList ? c->BaseWidth() : c->Width();
        w += lw;
    }
    return w;
}

int TDBLookupGridEh::ListRowHeight() const
{
    return DefaultRowHeight() + (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TDBLookupGridEh::SpecRowHeight() const { return ListRowHeight(); }

// The frame's height is known only once a window exists; before that it counts as 0.
int TDBLookupGridEh::BorderHeight() const { return HandleAllocated() ? Height() - ClientHeight() : 0; }

// ---- the links

void TDBLookupGridEh::DataLinkChanged()
{
    FValueKeyNames.clear();
    FDataFields.clear();
    if (FDataLink->Active() && !FDataFieldName.empty()) {
        TDataSet* ds = FDataLink->DataSet();
        // Raises when the value side's source is linked to the list data set, which would make
        // each side feed the other.
        if (DataLink()->Active() && FDataLink->DataSource()->IsLinkedTo(DataLink()->DataSet()))
            DatabaseError(DBLookupGridsEh::SCircularDataLink, this);
        ds->GetFieldList(FDataFields, FDataFieldName);
        // For a lookup field the key is read from its key fields in the value data set; otherwise
        // it is read from the value fields themselves.
        if (FDataFields.size() == 1 && FDataFields[0]->Lookup()) FValueKeyNames = FDataFields[0]->KeyFields();
        else FValueKeyNames = FDataFieldName;
    }
    const bool lookup = FDataFields.size() == 1 && FDataFields[0]->Lookup();
    if (lookup) {
        TField* f = FDataFields[0];
        FLookupMode = true;
        // Lookup mode takes the list data set and key fields from the lookup field and points the
        // grid at the internal source.
        FLookupSource->SetDataSet(f->LookupDataSet());
        FKeyFieldName = f->LookupKeyFields();
        SetDataSource(FLookupSource.get());
    } else if (FLookupMode) {
        // Leaving lookup mode unhooks what it set up.
        FLookupMode = false;
        SetDataSource(nullptr);
        FKeyFieldName.clear();
        FLookupSource->SetDataSet(nullptr);
    }
    ListLinkChanged();
    Variant key = Null();
    // Reads the value side's current key; without one it is null.
    if (!FValueKeyNames.empty() && FDataLink->DataSet()) key = FDataLink->DataSet()->FieldValues(FValueKeyNames);
    SetKeyValue(key);
}

void TDBLookupGridEh::ListLinkChanged()
{
    FListActive = false;
    FListField = nullptr;
    FListFields.clear();
    FKeyFields.clear();
    // Runs on both the normal and the error path, so the key display or list info is refreshed
    // even when a field name is bad.
    auto finish = [this] {
        if (FListActive) KeyValueChanged();
        else UpdateListInfo();
    };
    try {
        if (DataLink()->Active() && !FKeyFieldName.empty()) {
            TDataSet* list = DataLink()->DataSet();
            if (FDataLink->Active() && !FDataFields.empty() && FDataLink->DataSource()->IsLinkedTo(list))
                DatabaseError(DBLookupGridsEh::SCircularDataLink, this);
            list->GetFieldList(FKeyFields, FKeyFieldName);
            if (!FLookupMode) {
                try {
                    list->GetFieldList(FListFields, FListFieldName);
                } catch (const EDatabaseError&) {
                    FListFields.clear();
                    DatabaseErrorFmt(ToolCtrlsEh::SFieldNotFound, {FListFieldName}, this);
                }
                // With no list field named, the key fields are shown.
                if (FListFieldName.empty()) FListFields = FKeyFields;
                // The shown field is at FListFieldIndex when in range, else the first list field.
                // With fields A;B;C and index 5, A is shown.
                if (!FListFields.empty())
                    FListField = FListFieldIndex >= 0 && FListFieldIndex < int(FListFields.size())
                                     ? FListFields[size_t(FListFieldIndex)]
                                     : FListFields[0];
            } else {
                // In lookup mode the lookup result field is shown. It is put first in FListFields,
                // which is empty at this point, so the list holds just that field.
                FListField = list->FieldByName(FDataFields[0]->LookupResultField());
                if (std::find(FListFields.begin(), FListFields.end(), FListField) == FListFields.end())
                    FListFields.insert(FListFields.begin(), FListField);
            }
            FListActive = true;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---- the key

bool TDBLookupGridEh::KeyValueFits(const std::vector<TField*>& fields, const Variant& value) const
{
    // One key field takes a single value. Several take an array with one element per field: 2
    // fields and bounds 0..1 give 2 = 2. Anything else does not fit.
    if (fields.size() == 1) return !VarIsArray(value);
    if (fields.size() > 1 && VarIsArray(value))
        return VarArrayHighBound(value, 1) - VarArrayLowBound(value, 1) + 1 == int(fields.size());
    return false;
}

bool TDBLookupGridEh::FindKeyRecord()
{
    const Variant saved = FKeyValue;
    TDataSet* list = DataLink()->DataSet();
    try {
        // Returns false for a null key, an inactive list or a key of the wrong shape before trying
        // Locate.
        if (VarIsNull(FKeyValue) || !list || !list->Active() || !KeyValueFits(FKeyFields, FKeyValue)) return false;
        // Locate moves the list's cursor to the key's record when found.
        if (!list->Locate(FKeyFieldName, FKeyValue, {})) return false;
        FKeyValue = saved;
        return true;
    } catch (...) {
        return false;
    }
}

Variant TDBLookupGridEh::CurrentKey() const
{
    TDataSet* list = DataLink()->DataSet();
    // Null when there is no list or no key field.
    return list && !FKeyFieldName.empty() ? list->FieldValues(FKeyFieldName) : Null();
}

void TDBLookupGridEh::KeyValueChanged()
{
    if (FSpecRow->Visible()) {
        // The special row is selected when its value equals the key, including its null state.
        FSpecRowSelected = SameVariantValue(FKeyValue, FSpecRow->Value()) &&
                           VarIsNull(FKeyValue) == VarIsNull(FSpecRow->Value());
        if (!FSpecRowSelected && !FSelecting && FSpecRow->ShowIfNotInKeyList()) {
            // A key the list does not hold shows as the special row.
            if (FindKeyRecord()) UpdateListInfo();
            else FSpecRowSelected = true;
        }
    } else {
        FSpecRowSelected = false;
    }
    if (FListActive && !FSelecting) {
        // While the user is selecting, the cursor is already where they put it. Otherwise it goes
        // to the key's record, or to the first record when the key is missing.
        if (FindKeyRecord() || FSpecRowSelected) UpdateListInfo();
        else if (TDataSet* list = DataLink()->DataSet()) list->First();
    }
    if (FListField) {
        // The selected text is the special row's cell for the shown field, or the list field's
        // text at the cursor.
        FSelectedText = FSpecRow->Visible() && FSpecRowSelected ? FSpecRow->CellText(FListFieldIndex)
                                                                 : FListField->DisplayText();
    } else {
        FSelectedText.clear();
    }
    SyncCurrentRow();
    Invalidate();
}

void TDBLookupGridEh::SelectKeyValue(const Variant& value)
{
    // Without value fields the grid holds the key itself. Otherwise the key is written to the
    // value record once it can be put in edit state, and RecordChanged then brings it back to
    // SetKeyValue.
    if (FValueKeyNames.empty()) {
        SetKeyValue(value);
    } else if (FDataLink->Edit()) {
        FDataLink->DataSet()->SetFieldValues(FValueKeyNames, value);
    }
    SyncCurrentRow();
    Invalidate();
    // OnClick fires on every selection, also when the value could not be written.
    if (OnClick) OnClick(this);
}

void TDBLookupGridEh::SelectCurrent()
{
    // FSelecting keeps KeyValueChanged from moving the cursor while the user's own move is being
    // applied. It is reset on the error path too.
    FSelecting = true;
    try {
        const Variant key = CurrentKey();
        // Writes only when the key differs, is null, or the special row was selected, so selecting
        // the same record twice writes once.
        if (!SameVariantValue(key, FKeyValue) || VarIsNull(FKeyValue) || FSpecRowSelected) {
            FSpecRowSelected = false;
            SelectKeyValue(key);
        }
    } catch (...) {
        FSelecting = false;
        throw;
    }
    FSelecting = false;
    FSpecRowSelected = false;
    if (FListField) FSelectedText = FListField->DisplayText();
}

void TDBLookupGridEh::SelectSpecRow()
{
    FSelecting = true;
    try {
        // Writes the special row's value only when it differs from the key or in null state.
        if (!SameVariantValue(FSpecRow->Value(), FKeyValue) || VarIsNull(FSpecRow->Value()) != VarIsNull(FKeyValue))
            SelectKeyValue(FSpecRow->Value());
    } catch (...) {
        FSelecting = false;
        throw;
    }
    FSelecting = false;
    FSpecRowSelected = true;
    FSelectedText = FSpecRow->CellText(FListFieldIndex);
    Invalidate();
}

void TDBLookupGridEh::SpecRowChanged()
{
    // During loading, changes to the special row are left for later.
    if (ComponentState().Contains(csLoading)) return;
    RequestLayout();
    Invalidate();
}

bool TDBLookupGridEh::CanSelectKey() const
{
    if (!FListActive || FDataLink->ReadOnly()) return false;
    // Without a value source the grid keeps the key itself, so selecting is allowed.
    if (!FDataLink->DataSource()) return true;
    if (FValueKeyNames.empty()) return false;
    std::vector<TField*> keys;
    FDataLink->DataSet()->GetFieldList(keys, FValueKeyNames);
    // Every value key field must be modifiable.
    for (TField* f : keys)
        if (!f->CanModify()) return false;
    return true;
}

void TDBLookupGridEh::UpdateListInfo()
{
    if (FListActive) {
        // The list link's active record and record count; both are 0 when the list is not active.
        FRecordIndex = DataLink()->ActiveRecord();
        FRecordCount = DataLink()->RecordCount();
    } else {
        FRecordIndex = FRecordCount = 0;
    }
    if (HandleAllocated()) {
        RefreshVertScrollBar();
        RequestLayout();
    }
}

void TDBLookupGridEh::UpdateColumnWidths()
{
    // Guards against re-entry: the width and height changes below call back into ColWidthsChanged
    // and SetBounds.
    if (FUpdatingWidths) return;
    FUpdatingWidths = true;
    try {
        if (FAutoFitList) SetAutoFitColWidths(true);
        // The fitted widths become each column's base width, and fitting is switched off before
        // the height is redone.
        for (int i = 0; i < Columns()->Count(); ++i) Columns()->Items(i)->SetBaseWidth(Columns()->Items(i)->Width());
        SetAutoFitColWidths(false);
        ApplyListRowCount();
    } catch (...) {
        FUpdatingWidths = false;
        throw;
    }
    FUpdatingWidths = false;
}

void TDBLookupGridEh::ColWidthsChanged()
{
    TCustomDBGridEh::ColWidthsChanged();
    // When fitting and not inside UpdateColumnWidths, the client width follows the columns and the
    // base widths are refreshed.
    if (!FAutoFitList || FUpdatingWidths) return;
    SetClientWidth(TotalColumnWidth() - (Options().Contains(dgColLines) ? 0 : 0));
    for (int i = 0; i < Columns()->Count(); ++i) Columns()->Items(i)->SetBaseWidth(Columns()->Items(i)->Width());
}

// ---- the grid's work, redefined

int TDBLookupGridEh::FilterRowCount() const { return FSpecRow && FSpecRow->Visible() ? 1 : 0; }

void TDBLookupGridEh::SetBounds(int left, int top, int width, int height)
{
    const bool rowLines = Options().Contains(dgRowLines);
    const int title = Options().Contains(dgTitles) ? RowHeights(0) + (rowLines ? GridLineWidth() : 0) : 0;
    const int specialRow = FSpecRow && FSpecRow->Visible() ? SpecRowHeight() : 0;
    const int rowH = std::max(1, ListRowHeight());
    // A new height is snapped to whole rows. With height 180, border 4, title 21, no special row
    // and rows of 19: (180-4-21)/19 = 8 rows, and the height becomes 21 + 4 + 152 = 177.
    FListRowCount = std::clamp((height - BorderHeight() - title - specialRow) / rowH, 1, 100);
    const int h = title + BorderHeight() + rowH * FListRowCount + specialRow;
    const bool fit = FAutoFitList && !AutoFitColWidths();
    // Fitting is switched on only for this resize, so the columns fit the new width.
    if (fit) SetAutoFitColWidths(true);
    TCustomDBGridEh::SetBounds(left, top, width, h);
    if (fit) SetAutoFitColWidths(false);
}

void TDBLookupGridEh::CreateWnd()
{
    TCustomDBGridEh::CreateWnd();
    // The height needs the border size, known only once the window exists.
    ApplyListRowCount();
}

void TDBLookupGridEh::LinkActiveChanged(bool active)
{
    // The list fields are worked out before the base grid rebuilds for the new link state, and
    // widths after.
    ListLinkChanged();
    TCustomDBGridEh::LinkActiveChanged(active);
    UpdateColumnWidths();
}

void TDBLookupGridEh::RefreshFromData()
{
    TCustomDBGridEh::RefreshFromData();
    UpdateListInfo();
}

void TDBLookupGridEh::DataScrolled(int distance)
{
    // Painting is locked while the base scrolls; the lock is released on both paths.
    LockPaint();
    try {
        TCustomDBGridEh::DataScrolled(distance);
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
    UpdateListInfo();
}

void TDBLookupGridEh::RecalcRowCount()
{
    // Guards against re-entry through UpdateListInfo's layout request.
    if (FInRecalc) return;
    FInRecalc = true;
    try {
        TCustomDBGridEh::RecalcRowCount();
        UpdateListInfo();
    } catch (...) {
        FInRecalc = false;
        throw;
    }
    FInRecalc = false;
}

void TDBLookupGridEh::BuildFieldMap()
{
    // Customized columns keep their own mapping. Otherwise the list fields are shown in order.
    if (Columns()->ColumnsState() == cssCustomized || FListFields.empty()) {
        TCustomDBGridEh::BuildFieldMap();
        return;
    }
    DataLink()->SetByColumnNames(false);
    for (TField* f : FListFields) DataLink()->MapField(f->FieldName());
}

bool TDBLookupGridEh::RowIsKey() const
{
    // The special row's selection and a null key highlight no record.
    if (VarIsNull(FKeyValue) || !DataLink()->Active() || FSpecRowSelected) return false;
    return SameVariantValue(CurrentKey(), FKeyValue);
}

void TDBLookupGridEh::SyncCurrentRow()
{
    // Needs an active list, a window and finished loading.
    if (!DataLink()->Active() || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
    TCustomDBGridEh::SyncCurrentRow();
}

void TDBLookupGridEh::GetCellParams(TColumnEh* column, TFont* font, TColor& background, TGridDrawState state)
{
    // Only the record of the key is highlighted, wherever the list's cursor is.
    if (RowIsKey() && LayoutLockCount() == 0) {
        // The highlight is skipped while the layout is locked.
        background = clHighlight;
        font->SetColor(clHighlightText);
    } else {
        background = column->Color();
        font->SetColor(column->Font()->Color());
    }
    TCustomDBGridEh::GetCellParams(column, font, background, state);
}

void TDBLookupGridEh::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    // Every row but the special row is drawn by the base grid.
    if (!FSpecRow->Visible() || row != FirstDataRow() - 1) {
        TCustomDBGridEh::DrawCell(col, row, rect, state);
        return;
    }
    TCanvas* c = Canvas();
    const int dataCol = col - IndicatorColCount();
    auto* column = dataCol >= 0 && dataCol < Columns()->Count() ? DynamicCast<TDBLookupGridColumnEh>(Columns()->Items(dataCol))
                                                                 : nullptr;
    // Indicator cells take the special row's own font and color and show no text.
    c->Font()->Assign(column ? column->SpecCell()->Font() : FSpecRow->Font());
    TColor bg = column ? column->SpecCell()->Color() : FSpecRow->Color();
    if (FSpecRowSelected) {
        bg = clHighlight;
        c->Font()->SetColor(clHighlightText);
    }
    c->Brush()->SetColor(bg);
    c->FillRect(rect);
    if (!column) return;
    const std::string text = column->SpecCell()->Text();
    const int tw = c->TextWidth(text);
    // Text sits 2 pixels from the left or right edge, or is centred, as the column is aligned.
    int x = rect.Left + 2;
    if (column->Alignment() == taRightJustify) x = rect.Right - 2 - tw;
    else if (column->Alignment() == taCenter) x = rect.Left + (rect.Width() - tw) / 2;
    c->Brush()->SetStyle(bsClear);
    c->TextRect(rect, x, rect.Top + 2, text);
    c->Brush()->SetStyle(bsSolid);
    if (FSpecRowSelected && Focused()) {
        TRect whole{0, rect.Top, ClientWidth(), rect.Bottom};
        // The focus frame spans the whole client width, since the grid selects whole rows.
        c->DrawFocusRect(whole);
    }
}

void TDBLookupGridEh::ColumnMoved(int fromIndex, int toIndex)
{
    const int from = RawToDataColumn(fromIndex), to = RawToDataColumn(toIndex);
    const int n = Columns()->Count();
    // Moves that leave the data columns go to the base grid only.
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) {
        TCustomDBGridEh::ColumnMoved(fromIndex, toIndex);
        return;
    }
    LockPaint();
    try {
        std::vector<std::string> cells;
        // Reorders the special row's cell texts the way the column moved, so each text stays with
        // its column.
        for (int i = 0; i < n; ++i) cells.push_back(FSpecRow->CellText(i));
        std::string moved = cells[size_t(from)];
        cells.erase(cells.begin() + from);
        cells.insert(cells.begin() + to, moved);
        std::string text;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) text += ';';
            const std::string& c = cells[i];
            // Cells joined by ';'. A cell containing ';' or '"' is quoted with inner quotes
            // doubled. Cells a, b;c, d with a moved from 0 to 2 give: "b;c";d;a.
            if (c.find_first_of(";\"") == std::string::npos) {
                text += c;
                continue;
            }
            text += '"';
            for (char ch : c) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            text += '"';
        }
        FSpecRow->SetCellsText(text);
        const bool active = DataLink()->Active();
        if (active) {
            int idx = FListFieldIndex;
            // The shown field's index follows the moves. Index 1 with a move from 0 to 2: from < 1
            // gives 0, and 2 <= 0 fails, so 0, the same column's new place.
            if (idx == from) idx = to;
            else {
                if (from < idx) --idx;
                if (to <= idx) ++idx;
            }
            FListFieldIndex = idx;
        }
        TCustomDBGridEh::ColumnMoved(fromIndex, toIndex);
        if (active) {
            std::string names;
            // The list field names are reset in the new column order.
            for (int i = 0; i < n; ++i) names += (i ? ";" : "") + Columns()->Items(i)->FieldName();
            SetListField(names);
        }
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
    Invalidate();
}

// ---- keys

void TDBLookupGridEh::MoveList(int distance)
{
    if (TDataSet* list = DataLink()->DataSet()) list->MoveBy(distance);
}

bool TDBLookupGridEh::AtKeyRow()
{
    // The list's cursor goes to the key's record when it is shown.
    if (RowIsKey()) return true;
    return false;
}

void TDBLookupGridEh::KeyDown(WORD& key, TShiftState shift)
{
    if (!CanSelectKey()) {
        TCustomDBGridEh::KeyDown(key, shift);
        return;
    }
    const bool horzBar = HorzScrollBar()->Visible() && (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth);
    // A page moves one row less than the window; with 10 visible rows PgDn moves 9.
    const int rows = std::max(1, VisibleDataRowCount());
    int distance = 0;
    bool up = false, move = true, first = false, last = false;
    switch (key) {
    case VK_PRIOR: distance = 1 - rows; up = true; break;
    case VK_NEXT: distance = rows - 1; break;
    case VK_HOME: first = up = true; break;
    case VK_END: last = true; break;
    case VK_UP: distance = -1; up = true; break;
    case VK_DOWN: distance = 1; break;
    case VK_LEFT:
        // Left and right move rows only when no horizontal bar is shown; otherwise they scroll.
        if (horzBar) move = false;
        else { distance = -1; up = true; }
        break;
    case VK_RIGHT:
        if (horzBar) move = false;
        else distance = 1;
        break;
    default: move = false; break;
    }
    if (!move) {
        TCustomDBGridEh::KeyDown(key, shift);
        return;
    }
    FSearchText.clear();
    TDataSet* list = DataLink()->DataSet();
    // The key is consumed even when there is no list to move.
    key = 0;
    if (!list) return;
    // Going up from the first record, from the top, or while the special row is already selected
    // lands on the special row.
    if (up && FSpecRow->Visible() && (list->Bof() || list->RecNo() <= 1 || FSpecRowSelected)) {
        list->First();
        SelectSpecRow();
        return;
    }
    if (FSpecRowSelected && !up) {
        // Down from the special row starts at the first record.
        list->First();
        // Down moves to the first record. PgDn from the special row lands distance-1 rows below
        // it: 9 gives record 9.
        if (last) list->Last();
        else if (distance > 1) list->MoveBy(distance - 1);
        SelectCurrent();
        return;
    }
    // When the key's record is neither current nor found, KeyValueChanged resets the cursor. The
    // move is cancelled and the record reached is selected.
    if (!VarIsNull(FKeyValue) && !RowIsKey() && !FindKeyRecord()) {
        KeyValueChanged();
        distance = 0;
    }
    if (first) list->First();
    else if (last) list->Last();
    else list->MoveBy(distance);
    SelectCurrent();
}

void TDBLookupGridEh::KeyPress(char& key)
{
    if (FListField) {
        SearchKey(key);
        // A lead byte stays so that its trail byte follows.
        if (FSearchLead) return;
        // Backspace, Esc and printable characters are used by the search and not passed on.
        if (key == 8 || key == 27 || static_cast<unsigned char>(key) >= 32) {
            key = 0;
            return;
        }
    }
    TCustomDBGridEh::KeyPress(key);
}

void TDBLookupGridEh::SearchKey(char key)
{
    if (!FListField) return;
    const TFieldType t = FListField->DataType();
    // Only text fields held in the data or calculated internally can be searched.
    if (t != ftString && t != ftWideString && t != ftFixedChar) return;
    if (FListField->FieldKind() != fkData && FListField->FieldKind() != fkInternalCalc) return;
    if (key == 8 || key == 27) {
        FSearchText.clear();
        return;
    }
    if (static_cast<unsigned char>(key) < 32 || !CanSelectKey()) return;
    const uint32_t now = GetTickCount();
    // Unsigned subtraction still gives the elapsed time when the tick counter wraps. A pause
    // longer than the timeout starts a new text.
    if (now - LastSearchTick > DBLookupGridsEh::SearchTimeout) FSearchText.clear();
    LastSearchTick = now;
    if (Length(FSearchText) >= DBLookupGridsEh::MaxSearchLength) return;
    // A Chinese character arrives as its two GBK bytes; the lead byte waits.
    const auto byte = static_cast<unsigned char>(key);
    if (!FSearchLead && byte >= 0x81 && byte <= 0xFE) {
        FSearchLead = key;
        return;
    }
    // A held lead byte and this key are converted together, so the search text stays UTF-8.
    const std::string typed = FSearchLead ? GbkToUtf8(std::string{FSearchLead, key}) : std::string(1, key);
    FSearchLead = 0;
    const std::string candidate = FSearchText + typed;
    TDataSet* list = DataLink()->DataSet();
    try {
        const std::string wanted = AnsiUpperCase(candidate);
        TBookmarkStr here = list->Bookmark();
        bool found = false;
        Variant key;
        list->DisableControls();
        try {
            // Each search starts from the first record and looks for a case-blind prefix of the
            // list field's text.
            for (list->First(); !list->Eof(); list->Next()) {
                if (AnsiUpperCase(FListField->DisplayText()).rfind(wanted, 0) == 0) {
                    found = true;
                    key = CurrentKey();
                    break;
                }
            }
            // When nothing matches, the cursor returns to where it was, and FSearchText stays
            // without the new character.
            if (!found) list->SetBookmark(here);
        } catch (...) {
            list->EnableControls();
            throw;
        }
        list->EnableControls();
        if (found) {
            SelectCurrent();
            FSearchText = candidate;
        }
    } catch (...) {
        // If the search throws, the character is still added to the text.
        FSearchText = candidate;
    }
}

// ---- the mouse

void TDBLookupGridEh::SelectAt(int y)
{
    TDataSet* list = DataLink()->DataSet();
    if (!list) return;
    // An empty rect when there is no special row.
    const TRect specialRow = FSpecRow->Visible() ? CellRect(IndicatorColCount(), FirstDataRow() - 1) : TRect{0, 0, 0, 0};
    if (FSpecRow->Visible() && y >= specialRow.Top && y < specialRow.Bottom) {
        SelectSpecRow();
        return;
    }
    const int top = FSpecRow->Visible() ? specialRow.Bottom : CellRect(IndicatorColCount(), FirstDataRow()).Top;
    y = std::clamp(y, top, std::max(top, ClientHeight() - 1));
    // The row under y. With rows of 19 and data starting at 21, y = 80 gives (80-21)/19 = 3.
    const int row = (y - top) / std::max(1, ListRowHeight());
    // Clamped to the last buffered record: row 3 with only 2 records goes to record 1.
    const int target = std::min(row, std::max(0, DataLink()->RecordCount() - 1));
    // Moves the cursor by the distance between the target row and the active one.
    list->MoveBy(target - DataLink()->ActiveRecord());
    SelectCurrent();
}

void TDBLookupGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    const bool onSpec = FSpecRow->Visible() && cell.Y == FirstDataRow() - 1;
    // Clicks on titles or the indicator go to the base grid.
    if (!onSpec && (cell.Y < FirstDataRow() || cell.X < IndicatorColCount())) {
        TCustomDBGridEh::MouseDown(button, shift, x, y);
        return;
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    if (button != mbLeft) return;
    FSearchText.clear();
    // A drop-down selects without taking focus; a normal grid must first get focus.
    if (!FInDropDown) {
        if (CanFocus() && !Focused()) SetFocus();
        if (!Focused()) return;
    }
    if (!CanSelectKey()) return;
    // A double click on the row already selected raises OnDblClick and does not select.
    if (shift.Contains(ssDouble) && (onSpec ? FSpecRowSelected : cell.Y == Row())) {
        if (OnDblClick) OnDblClick(this);
        return;
    }
    // Captures the mouse so the selection follows a drag outside the grid.
    SetMouseCapture(true);
    FTracking = true;
    SelectAt(y);
}

void TDBLookupGridEh::MouseMove(TShiftState shift, int x, int y)
{
    if (!FTracking) {
        TCustomDBGridEh::MouseMove(shift, x, y);
        return;
    }
    FDragY = y;
    if (y >= 0 && y < ClientHeight()) {
        // Back inside, automatic scrolling stops and the row under the mouse is taken.
        if (HandleAllocated()) KillTimer(Handle(), DBGridEh::AutoScrollTimerId);
        SelectAt(y);
    } else {
        AutoScrollStep();
    }
}

void TDBLookupGridEh::AutoScrollStep()
{
    TDataSet* list = DataLink()->DataSet();
    if (!FTracking || !list || !HandleAllocated()) return;
    int distance;
    if (FDragY < 0) {
        // Above the grid, the special row is reached after the first record.
        if (FSpecRow->Visible() && list->RecNo() <= 1) SelectSpecRow();
        else {
            list->MoveBy(-1);
            SelectCurrent();
        }
        distance = -FDragY;
    } else if (FDragY >= ClientHeight()) {
        list->MoveBy(1);
        SelectCurrent();
        distance = FDragY - ClientHeight() + 1;
    } else {
        KillTimer(Handle(), DBGridEh::AutoScrollTimerId);
        return;
    }
    // The further outside, the faster: 5 pixels away gives 200 - 75 = 125 ms. The interval does
    // not fall below 0.
    SetTimer(Handle(), DBGridEh::AutoScrollTimerId, UINT(std::max(0, 200 - 15 * distance)));
}

void TDBLookupGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!FTracking) {
        TCustomDBGridEh::MouseUp(button, shift, x, y);
        return;
    }
    FTracking = false;
    if (HandleAllocated()) KillTimer(Handle(), DBGridEh::AutoScrollTimerId);
    SetMouseCapture(false);
    // A release inside selects the row under it one last time.
    if (y >= 0 && y < ClientHeight()) SelectAt(y);
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TDBLookupGridEh::DoMouseWheelDown(TShiftState, TPoint)
{
    // The window scrolls by a row; the key stays.
    if (TDataSet* list = DataLink()->DataSet())
        list->MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
    return true;
}

bool TDBLookupGridEh::DoMouseWheelUp(TShiftState, TPoint)
{
    // One above the first buffered row, so the window scrolls up a row.
    if (TDataSet* list = DataLink()->DataSet()) list->MoveBy(-DataLink()->ActiveRecord() - 1);
    return true;
}

void TDBLookupGridEh::RefreshVertScrollBar()
{
    if (HasMemTable()) {
        // A memtable list scrolls as the grid's own rows.
        TCustomDBGridEh::RefreshVertScrollBar();
        return;
    }
    if (!HandleAllocated() || !DataLink()) return;
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = si.nMax = si.nPos = 0;
    si.nPage = 0;
    TDataSet* ds = DataLink()->DataSet();
    bool scrolls = false;
    // Without a list, a small range is set with no page or position.
    if (!FListActive || !ds) {
        si.fMask = SIF_RANGE;
        si.nMax = 2;
    } else if (ds->IsSequenced()) {
        const int rows = std::max(1, DataLink()->BufferCount());
        si.nPage = UINT(rows);
        si.nMax = std::max(0, ds->RecordCount() - 1);
        // The position is the top shown record, zero-based: RecNo 15 with active record 4 gives
        // 10.
        si.nPos = ds->State() == dsInsert ? 0 : std::max(0, ds->RecNo() - DataLink()->ActiveRecord() - 1);
        scrolls = ds->RecordCount() > rows;
    } else {
        // A list that cannot say where a record stands: top, middle or end.
        const bool allFit = DataLink()->RecordCount() < DataLink()->BufferCount() ||
                            (ds->Bof() && ds->Eof());
        // An unsequenced list gets a five-place bar: 0 at the start, 2 in between, 4 at the end.
        si.nMax = allFit ? 0 : 4;
        si.nPos = allFit || ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
        scrolls = !allFit;
    }
    TScrollInfo old;
    old.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const bool known = GetScrollInfo(Handle(), SB_VERT, &old) != 0;
    // The bar is set only when its range, page or position differ from what the window holds.
    const bool changed = !known || old.nMin != si.nMin || old.nMax != si.nMax ||
                         ((si.fMask & SIF_PAGE) && old.nPage != si.nPage) || ((si.fMask & SIF_POS) && old.nPos != si.nPos);
    if (changed) SetScrollInfo(Handle(), SB_VERT, &si, 1);
    // While a list shows, its bar stays (disabled when every record fits):
    // a bar coming and going would change the width, bring or take the
    // horizontal bar and so cost the list a row it was sized for.
    const TScrollBarVisibleModeEh mode = VertScrollBar()->VisibleMode();
    const bool show = mode == sbAlwaysShowEh || (mode == sbAutoShowEh && FListActive && ds);
    ShowScrollBar(Handle(), SB_VERT, show ? 1 : 0);
    // A shown bar is disabled when all records fit.
    if (show) EnableScrollBar(Handle(), SB_VERT, scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void TDBLookupGridEh::ScrollWindowTo(int first)
{
    TDataSet* ds = DataLink()->DataSet();
    const int count = ds->RecordCount();
    if (count <= 0) return;
    const int rows = std::max(1, DataLink()->BufferCount());
    // first is a record number, kept so the window stays full: with 50 records and 10 rows it is
    // at most 41.
    first = std::clamp(first, 1, std::max(1, count - rows + 1));
    const int shownFirst = ds->RecNo() - DataLink()->ActiveRecord();
    // A record above the window comes in as its first row, one below it as its last.
    if (first < shownFirst) ds->MoveBy(first - ds->RecNo());
    else if (first > shownFirst) ds->MoveBy(std::min(count, first + rows - 1) - ds->RecNo());
}

void TDBLookupGridEh::WMVScroll(TMessage& m)
{
    m.Result = 0;
    FSearchText.clear();
    TDataSet* ds = DataLink()->DataSet();
    if (!FListActive || !ds) return;
    const int code = LOWORD(m.WParam);
    // The message carries only a 16-bit thumb. While dragging, the full position comes from
    // SIF_TRACKPOS.
    int thumb = int16_t(HIWORD(m.WParam));
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        if (HandleAllocated() && GetScrollInfo(Handle(), SB_VERT, &si)) thumb = si.nTrackPos;
    }
    const int index = DataLink()->ActiveRecord(), count = DataLink()->RecordCount();
    switch (code) {
    // The line moves go one record past the window's edge. The page moves go count-1 rows: with 10
    // rows and active record 3, page down moves 15, from top+3 to top+18, the new last row.
    case SB_LINEUP: ds->MoveBy(-index - 1); break;
    case SB_LINEDOWN: ds->MoveBy(count - index); break;
    case SB_PAGEUP: ds->MoveBy(1 - index - count); break;
    case SB_PAGEDOWN: ds->MoveBy(2 * count - index - 2); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBTRACK:
        if (ds->IsSequenced()) ScrollWindowTo(thumb + 1);
        break;
    case SB_THUMBPOSITION:
        // A sequenced list's thumb names its first record; the three-place
        // thumb of another list names a move.
        if (ds->IsSequenced()) ScrollWindowTo(thumb + 1);
        else if (thumb == 0) ds->First();
        else if (thumb == 1) ds->MoveBy(1 - index - count);
        else if (thumb == 3) ds->MoveBy(2 * count - index - 2);
        else if (thumb == 4) ds->Last();
        break;
    default: break;
    }
}

void TDBLookupGridEh::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_VSCROLL:
        // A memtable list leaves the scroll bar to the base grid.
        if (HasMemTable()) break;
        WMVScroll(message);
        return;

    case WM_GETDLGCODE:
        // Asks a dialog to pass arrow keys and characters on to the grid.
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_SETFOCUS:
        // Focus coming in starts a new search.
        FSearchText.clear();
        Invalidate();
        break;
    case WM_KILLFOCUS:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomDBGridEh::Dispatch(message);
}

// ---- the drop-down --------------------------------------------------------------------------------

namespace {
constexpr LRESULT MaNoActivate = 3;   // a click does not activate the window
}

// Counts nested user-input handlers for as long as the object lives, so KeyValueChanged can tell
// changes the user caused.
struct TPopupDataGridEh::TUserAction {
    int& Count;
    explicit TUserAction(int& c) : Count(c) { ++Count; }
    ~TUserAction() { --Count; }
};

TPopupDataGridEh::TPopupDataGridEh(TComponent* owner) : TDBLookupGridEh(owner)
{
    SetControlStyle(ControlStyle() + TControlStyle{csNoDesignVisible, csReplicatable});
    SetInDropDown(true);
    FSizeGrip = new TSizeGripEh(this);
    FSizeGrip->SetParent(this);
    FSizeGrip->SetTriangularShape(true);
    SetShowHint(true);
}

TPopupDataGridEh::~TPopupDataGridEh() = default;

void TPopupDataGridEh::CreateParams(TCreateParams& params)
{
    TDBLookupGridEh::CreateParams(params);
    // A popup window with no parent and a border only when not 3D.
    params.Style = WS_POPUP | WS_CLIPCHILDREN | (Ctl3D() ? 0 : WS_BORDER);
    // A tool window that does not take activation, so the edit that dropped it keeps focus.
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    params.WindowClassStyle |= CS_SAVEBITS | CS_HREDRAW;
    params.WndParent = nullptr;
}

void TPopupDataGridEh::KeyValueChanged()
{
    TDBLookupGridEh::KeyValueChanged();
    // Reported only when the change comes from a key or mouse handler of this grid.
    if (OnKeyValueChangedByUser && FUserAction > 0) OnKeyValueChangedByUser(this);
}

void TPopupDataGridEh::KeyDown(WORD& key, TShiftState shift)
{
    TUserAction a(FUserAction);
    TDBLookupGridEh::KeyDown(key, shift);
}

void TPopupDataGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TUserAction a(FUserAction);
    // Marks that the press began inside, so MouseUp only closes up for presses started here.
    FPressedInside = true;
    TDBLookupGridEh::MouseDown(button, shift, x, y);
}

void TPopupDataGridEh::MouseMove(TShiftState shift, int x, int y)
{
    TUserAction a(FUserAction);
    TDBLookupGridEh::MouseMove(shift, x, y);
    // The highlight follows the mouse while no button is held.
    const bool held = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
    // Follows the mouse only with no button held, a writable value and the pointer inside the
    // client area.
    if (held || ValueReadOnly() || x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y >= FirstDataRow() - (SpecRow()->Visible() ? 1 : 0) && cell.X >= IndicatorColCount() && CanSelectKey())
        SelectAt(y);
}

int TPopupDataGridEh::ReleaseOutcome(int x, int y) const
{
    // Outcome 0 is a release outside the window. It closes up without accepting.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    const TGridCoord cell = MouseCoord(x, y);
    // Outcome -1 is the indicator or title area; no close-up is reported.
    if (cell.X < IndicatorColCount() || cell.Y < 0) return -1;
    // Outcome 1 is a data row or the special row; it closes up and accepts.
    if (cell.Y >= FirstDataRow()) return 1;
    if (SpecRow()->Visible() && cell.Y == FirstDataRow() - 1) return 1;
    return -1;
}

void TPopupDataGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TUserAction a(FUserAction);
    const TGridState before = GridState();
    TDBLookupGridEh::MouseUp(button, shift, x, y);
    // Releases that end a sizing or moving state, or presses started elsewhere, report nothing.
    if (before != gsNormal || !FPressedInside) return;
    FPressedInside = false;
    const int outcome = ReleaseOutcome(x, y);
    if (outcome >= 0 && OnMouseCloseUp) OnMouseCloseUp(this, outcome == 1);
}

void TPopupDataGridEh::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_MOUSEACTIVATE:
        message.Result = MaNoActivate;
        return;
    case WM_ERASEBKGND:
        // Reports the background as erased, so nothing is erased before painting.
        message.Result = 1;
        return;
    case WM_GRIPFLIPEH:
        // Only the low byte of WParam names the corner.
        FSizeGrip->FlipCorner(static_cast<TGripFlipEh>(message.WParam & 0xFF));
        return;
    case WM_WINDOWPOSCHANGING:
        if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying) && message.LParam) {
            auto* pos = reinterpret_cast<TWindowPos*>(message.LParam);
            if (!(pos->flags & SWP_NOSIZE)) {
                // Keeps the window at least one scroll bar thick in each direction.
                pos->cx = std::max(pos->cx, GetSystemMetrics(SM_CXVSCROLL));
                pos->cy = std::max(pos->cy, GetSystemMetrics(SM_CYHSCROLL));
            }
        }
        break;
    default:
        break;
    }
    TDBLookupGridEh::Dispatch(message);
    if (message.Msg == WM_SIZE) {
        FSizeGrip->StickToCorner();
        // After each resize the grip goes back to its corner and the size change is noted.
        FSizeChanged = true;
    }
}
