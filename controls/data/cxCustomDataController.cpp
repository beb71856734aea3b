// The data controller: items and fields, values, records, loading, change
// notification, editing, focus, navigation, bookmark, selection, sorting and
// grouping requests, incremental filter and text search.
#include "cxCustomData.h"

#include "TextUtils.h"
#include "cxDataConsts.h"
#include "cxDataUtils.h"
#include "cxVariants.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxDataListenerLink, TObject)
QZ_CLASS_IMPL(TcxCustomDataController, TPersistent)

TcxCustomDataController::TcxCustomDataController(TComponent* owner) : FOwner(owner)
{
    // Without multi-select, the focused row counts as the one selected row from the start (see
    // GetSelectedCount); SetMultiSelect sets this to true again on every mode switch.
    FocusedSelected = true;
    FOptions = TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
    FStorage = new TcxDataStorage();
    // Whenever the storage drops its internal records, the cached new-item record index and the
    // provider's backup index go stale; StorageChanged sets both to 0 so they are taken again on
    // demand.
    FStorage->OnClearInternalRecords = [this](TObject*) { StorageChanged(); };
    // Groups, fields, search and notifier exist from construction; filter, summary, provider and
    // record info come later from CreateParts through the virtual factories.
    FGroups = new TcxDataControllerGroups(this);
    FFields = new TcxCustomDataFieldList(this);
    FSearch = new TcxDataControllerSearch(this);
    FNotifier = new TcxDataControllerNotifier(this);
}

// FInfo doubles as the created-once guard, so a second call does nothing. BeginUpdate, Refresh and
// most queries go through FInfo and FProvider, so this must run before they are used.
void TcxCustomDataController::CreateParts()
{
    if (FInfo) return;
    FFilter = CreateFilter();
    FSummary = CreateSummary();
    FProvider = CreateProvider();
    FInfo = new TcxCustomDataControllerInfo(this);
    // The recorded change starts as a refresh with no item and no record, the same state
    // NotifyDataChanged leaves behind after each notice.
    ResetDataChangeInfo();
}

TcxCustomDataController::~TcxCustomDataController()
{
    // Set first so IsDestroying reports true from here on, and so FieldDestroyed, reached while
    // fields are freed below, skips the filter, summary and info clean-up for parts already
    // deleted.
    FDestroying = true;
    FNotifier->Detach();
    delete FNotifier;
    FNotifier = nullptr;
    // A master relation whose pattern controller is this one has that pointer cleared, so the
    // relation keeps no reference to a freed controller.
    if (FMasterRelation && FMasterRelation->PatternController == this) FMasterRelation->PatternController = nullptr;
    // The records go first: their detail objects free the clones, which
    // still refer to this controller's relations.
    FStorage->Clear(false);
    delete FRelations;
    FRelations = nullptr;
    delete FInfo;
    FInfo = nullptr;
    delete FSummary;
    FSummary = nullptr;
    delete FFilter;
    FFilter = nullptr;
    FStorage->Clear(false);
    delete FGroups;
    FGroups = nullptr;
    delete FFields;
    FFields = nullptr;
    delete FStorage;
    FStorage = nullptr;
    delete FProvider;
    FProvider = nullptr;
    delete FSearch;
    FSearch = nullptr;
    // Listener links only lose their target here, they are not deleted; a Post still running sees
    // the null target and skips its provider access.
    ClearDataChangedListeners();
    ClearListenerLinks();
}

void TcxCustomDataController::Assign(TPersistent* source)
{
    // Another controller's filter, summary and five event handlers are copied; any other source
    // goes to TPersistent::Assign.
    auto* src = DynamicCast<TcxCustomDataController>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // All assignments run under one update lock, so the changes the filter and summary assignments
    // raise are flushed once, at EndUpdate.
    BeginUpdate();
    try {
        FFilter->Assign(src->FFilter);
        FSummary->Assign(src->FSummary);
        OnCompare = src->OnCompare;
        OnDataChanged = src->OnDataChanged;
        OnGroupingChanged = src->OnGroupingChanged;
        OnRecordChanged = src->OnRecordChanged;
        OnSortingChanged = src->OnSortingChanged;
    } catch (...) {
        // Each try/catch in this class around an update block ends the lock before rethrowing, so
        // a failure never leaves the lock count raised and notices blocked.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TcxCustomDataController::IsLoading()
{
    // Without an owner the controller never counts as loading, and DoDataChanged never defers.
    return FOwner && FOwner->ComponentState().Contains(csLoading);
}

bool TcxCustomDataController::IsDestroying()
{
    // True from the start of the destructor, or while the owner itself is being destroyed.
    return FDestroying || (FOwner && FOwner->ComponentState().Contains(csDestroying));
}

// ---- items and fields -------------------------------------------------------------------------------

TObject* TcxCustomDataController::FindItemByID(int id)
{
    // Linear scan over all items; the first item whose ID matches is returned, null when none
    // does.
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemID(GetItem(i)) == id) return GetItem(i);
    return nullptr;
}

TcxCustomDataField* TcxCustomDataController::AddField()
{
    // The field comes from the virtual CreateField and is appended, so its index is the current
    // field count.
    TcxCustomDataField* f = CreateField(FFields);
    FFields->Add(f);
    return f;
}

TcxCustomDataField* TcxCustomDataController::AddInternalField()
{
    TcxCustomDataField* f = CreateField(FFields);
    // Marked internal before it joins the list, so the list never holds it as a data field.
    f->SetInternalField(true);
    FFields->Add(f);
    return f;
}

void TcxCustomDataController::AddItem(TObject* item)
{
    // A non-null item may back only one field; adding it again raises cxSDataItemExistError. Null
    // items are not checked, so several fields may have no item.
    if (item && FFields->FindByItem(item)) cxDataControllerError(&cxSDataItemExistError);
    TcxCustomDataField* f = AddField();
    f->SetItem(item);
}

void TcxCustomDataController::RemoveItem(TObject* item)
{
    TcxCustomDataField* f = FFields->FindByItem(item);
    // An item with no field is ignored.
    if (!f) return;
    BeginUpdate();
    try {
        // The record info drops the field before it is deleted, inside one update, so views are
        // told once after both steps.
        FInfo->RemoveField(f);
        delete f;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::UpdateItemIndexes()
{
    // Moves each item's field to the item's position so field i belongs to item i, which
    // GetItemField and the value methods rely on; items without a field are skipped. Example:
    // items X,Y with fields in order Y,X; X's field moves to 0 and Y's then sits at 1.
    for (int i = 0; i < GetItemCount(); ++i)
        if (TcxCustomDataField* f = FFields->FindByItem(GetItem(i))) f->MoveTo(i);
    Change(dcfLayout);
}

void TcxCustomDataController::CheckItemRange(int item)
{
    // Valid items are 0 to GetItemCount()-1; with three items, index 3 or -1 raises
    // cxSDataItemIndexError.
    if (item < 0 || item >= GetItemCount()) cxDataControllerError(&cxSDataItemIndexError);
}

TcxCustomDataField* TcxCustomDataController::GetItemField(int item)
{
    CheckItemRange(item);
    // The item index is used directly as the field index, which holds while UpdateItemIndexes
    // keeps both lists in the same order.
    return FFields->Fields(item);
}

void TcxCustomDataController::ChangeValueTypeClass(int item, TcxValueTypeClass valueType)
{
    TcxCustomDataField* f = GetItemField(item);
    // Same type is a no-op; otherwise the info is told the field changed and that item's summaries
    // are recomputed.
    if (f->ValueType() == valueType) return;
    f->SetValueType(valueType);
    FInfo->FieldChanged(f);
    SummaryChanged(item);
}

TcxValueTypeClass TcxCustomDataController::GetItemValueTypeClass(int item) { return GetItemField(item)->ValueType(); }

void TcxCustomDataController::ChangeTextStored(int item, bool value)
{
    TcxCustomDataField* f = GetItemField(item);
    // Only a real change reaches the record info.
    if (f->StoreText() == value) return;
    f->SetStoreText(value);
    FInfo->FieldChanged(f);
}

bool TcxCustomDataController::GetItemTextStored(int item) { return GetItemField(item)->StoreText(); }

void TcxCustomDataController::ChangeSortByText(int item, bool value)
{
    CheckItemRange(item);
    // Compared against the current sort-by-text setting so an unchanged value does not trigger
    // FieldChanged.
    if (value == GetSortByText(item)) return;
    TcxCustomDataField* f = GetItemField(item);
    f->SortByText = value;
    FInfo->FieldChanged(f);
}

void TcxCustomDataController::FieldDestroyed(TcxCustomDataField* field)
{
    // Relations are told even while the controller is destroyed; the filter, summary and info
    // steps below are skipped then, since those parts are freed before the fields.
    if (FRelations) FRelations->FieldRemoved(field);
    if (FDestroying) return;
    if (FFilter) FFilter->RemoveItemByItemLink(field);
    if (FSummary) FSummary->ClearFieldLinks(field);
    if (FInfo) FInfo->RemoveField(field);
    // A field that drives the incremental filter ends that filter, which refreshes the rows unless
    // the controller is going away.
    if (field == FIncrementalFilterField) ResetIncrementalFilter();
    // A text search on the field is cancelled and the search field forgotten, so no search keeps a
    // pointer to the freed field.
    if (field == SearchField) {
        FSearch->Cancel();
        SearchField = nullptr;
    }
}

void TcxCustomDataController::RemoveNotification(TComponent* component) { FFields->ComponentRemoved(component); }

// ---- values --------------------------------------------------------------------------------------------

void TcxCustomDataController::CheckRecordRange(int record)
{
    // Valid records are 0 to GetRecordCount()-1. A negative record passes only when it equals the
    // new-item row's internal record, which GetNewItemRecordIndex allocates if none exists yet;
    // any other index raises cxSDataRecordIndexError.
    if (record < 0 || record >= GetRecordCount()) {
        if (record < 0 && record == GetNewItemRecordIndex()) return;
        cxDataControllerError(&cxSDataRecordIndexError);
    }
}

void TcxCustomDataController::CheckRange(int record, int item)
{
    CheckRecordRange(record);
    CheckItemRange(item);
}

int TcxCustomDataController::GetNewItemRecordIndex()
{
    // 0 means not allocated: the internal record is taken from storage on first use and stays
    // until StorageChanged or the deletion of that record sets the index back to 0.
    if (FNewItemRecordIndex == 0) FNewItemRecordIndex = FStorage->AddInternalRecord();
    return FNewItemRecordIndex;
}

bool TcxCustomDataController::IsNewItemRecordIndex(int record)
{
    // Unlike GetNewItemRecordIndex this never allocates; it is false while the row is disabled or
    // no internal record exists, whatever the record passed.
    return FNewItemRowEnabled && FNewItemRecordIndex != 0 && record == FNewItemRecordIndex;
}

void TcxCustomDataController::StorageChanged()
{
    FNewItemRecordIndex = 0;
    if (FProvider) FProvider->BackupRecordIndex = 0;
}

Variant TcxCustomDataController::GetValue(int record, int item)
{
    // Range checked first, then the item index doubles as the field index.
    CheckRange(record, item);
    Variant v;
    GetValueCore(record, FFields->Fields(item), v);
    return v;
}

std::string TcxCustomDataController::GetDisplayText(int record, int item)
{
    CheckRange(record, item);
    std::string s;
    GetDisplayTextCore(record, FFields->Fields(item), s);
    return s;
}

void TcxCustomDataController::GetValueCore(int record, TcxCustomDataField* field, Variant& value)
{
    // A field counts as data when it is not internal, or when it is internal but linked to a
    // non-internal field. In grid mode such fields read from the provider's buffer; all other
    // fields read from storage.
    bool dataField = !field->IsInternal() || (field->LinkedField() && !field->LinkedField()->IsInternal());
    if (IsGridMode() && dataField) {
        FProvider->GetBufferValue(record, field, value);
        return;
    }
    TcxValueDef* def = field->ValueDef();
    // A field without a value definition has nothing stored and reads Null.
    if (!def) {
        value = Null();
        return;
    }
    FStorage->ReadValue(record, def, value);
}

void TcxCustomDataController::GetDisplayTextCore(int record, TcxCustomDataField* field, std::string& text)
{
    // The same data-field test as GetValueCore, so a value and its text always come from the same
    // source.
    bool dataField = !field->IsInternal() || (field->LinkedField() && !field->LinkedField()->IsInternal());
    if (IsGridMode() && dataField) {
        FProvider->GetBufferDisplayText(record, field, text);
        return;
    }
    TcxValueDef* def = field->ValueDef();
    if (!def) {
        text.clear();
        return;
    }
    FStorage->ReadText(record, def, text);
}

void TcxCustomDataController::SetValue(int record, int item, const Variant& value)
{
    // In grid mode the write is ignored silently, before any range check, since values there come
    // from the provider's buffer.
    if (IsGridMode()) return;
    CheckRange(record, item);
    TcxValueDef* def = FFields->Fields(item)->ValueDef();
    if (!def) return;
    FStorage->WriteValue(record, def, value);
    // Records a dckValue change for this item and record; DataChanged merges it with earlier ones
    // and refreshes the info.
    DataChanged(dckValue, item, record);
}

void TcxCustomDataController::SetDisplayText(int record, int item, const std::string& text)
{
    if (IsGridMode()) return;
    CheckRange(record, item);
    TcxValueDef* def = FFields->Fields(item)->ValueDef();
    if (!def) return;
    FStorage->WriteText(record, def, text);
    DataChanged(dckValue, item, record);
}

void TcxCustomDataController::GetRecordValuesByFields(int record, const std::vector<TcxCustomDataField*>& fields,
                                                      Variant& value)
{
    // No fields give Null, one field its plain value, several a variant array in field order.
    // Example: fields Name and Age on a record give [Name's value, Age's value].
    if (fields.empty()) {
        value = Null();
    } else if (fields.size() == 1) {
        GetValueCore(record, fields[0], value);
    } else {
        std::vector<Variant> vs(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) GetValueCore(record, fields[i], vs[i]);
        value = VarArrayOf(vs);
    }
}

void TcxCustomDataController::GetGroupValues(int record, std::vector<Variant>& values)
{
    auto* list = FInfo->GroupingList();
    // One slot per grouping level, all Null; a record out of range, such as the negative new-item
    // record, leaves every slot Null.
    values.assign(size_t(list->Count()), Null());
    if (record < 0 || record >= GetRecordCount()) return;
    for (int i = 0; i < list->Count(); ++i) GetGroupValueSlot(record, list->Items(i).Field, values[size_t(i)]);
}

std::string TcxCustomDataController::GetRowDisplayText(const TcxDataControllerRowInfo& row, int& item)
{
    // On a group row (level below the grouping item count) the shown item is that level's grouping
    // item and is written back through the reference, so the caller learns which item was
    // displayed. Example: two grouping items, row level 1 gives the level-1 grouping item; level 2
    // is a data row and keeps the item passed.
    if (row.Level < FGroups->GetGroupingItemCount() && !IsNewItemRecordIndex(row.RecordIndex))
        item = FGroups->GetGroupingItemIndex(row.Level);
    return GetDisplayText(row.RecordIndex, item);
}

Variant TcxCustomDataController::GetRowValue(const TcxDataControllerRowInfo& row, int item)
{
    // Same choice of item as GetRowDisplayText, but the item is taken by value and not reported
    // back.
    if (row.Level < FGroups->GetGroupingItemCount() && !IsNewItemRecordIndex(row.RecordIndex))
        item = FGroups->GetGroupingItemIndex(row.Level);
    return GetValue(row.RecordIndex, item);
}

// ---- records ---------------------------------------------------------------------------------------------

void TcxCustomDataController::ClearInfo(int record)
{
    // The selection is trimmed to the current rows, and the bookmark is dropped when it pointed at
    // the given record or at one no longer filtered in; -1 names no record.
    FInfo->TrimSelection();
    CheckBookmarkValid(record);
}

int TcxCustomDataController::AppendRecord()
{
    // The new record goes at the end; the change carries no item or record, so it is reported as
    // an addition without position.
    int r = FStorage->AppendRecord();
    DataChanged(dckRecordAdded, -1, -1);
    return r;
}

int TcxCustomDataController::InsertRecord(int record)
{
    // The index may equal the record count, which inserts at the end: with 5 records, 0 to 5 are
    // valid.
    if (record < 0 || record > GetRecordCount()) cxDataControllerError(&cxSDataRecordIndexError);
    FStorage->InsertRecord(record);
    // Detail data is moved along with the shifted records before the info is refreshed.
    CorrectDetailsAfterInsert(record);
    DataChanged(dckRecordAdded, -1, -1);
    return record;
}

void TcxCustomDataController::DeleteRecord(int record)
{
    CheckRecordRange(record);
    // Deleting the record being edited drops the provider's link to it.
    if (FProvider->EditRecordIndex == record) FProvider->EditRecordIndex = cxNullEditingRecordIndex;
    // Read before the delete, while the index still names the new-item row's internal record.
    bool newItem = record < 0 && record == FNewItemRecordIndex;
    FStorage->DeleteRecord(record);
    // Only real records shift details and the bookmark. Example: bookmark on record 7, delete
    // record 3, bookmark becomes 6; delete record 7 itself and the bookmark is cleared with a
    // notice.
    if (record >= 0) {
        CorrectDetailsAfterDelete(record);
        // Records above the deleted one moved down: so does a bookmark on them.
        if (FBookmarkRecordIndex > record) --FBookmarkRecordIndex;
        else if (FBookmarkRecordIndex == record) {
            InternalClearBookmark();
            Change(dcfBookmark);
        }
    }
    ClearInfo(record);
    // The internal record is gone, so the next GetNewItemRecordIndex allocates a fresh one.
    if (newItem) FNewItemRecordIndex = 0;
    DataChanged(dckRecordDeleted, -1, -1);
}

void TcxCustomDataController::SetRecordCount(int count)
{
    // Ignored in grid mode; a negative count means zero and an unchanged count does nothing.
    if (IsGridMode()) return;
    if (count < 0) count = 0;
    int old = GetRecordCount();
    if (count == old) return;
    FStorage->SetRecordCount(count);
    // -1 for both calls means no single record: the bookmark and the edit index are checked
    // against the new count only.
    ClearInfo(-1);
    CorrectEditingRecord(-1);
    // Growing reports an addition, shrinking a deletion.
    DataChanged(count > old ? dckRecordAdded : dckRecordDeleted, -1, -1);
}

void TcxCustomDataController::CopyRecord(int source, int destination)
{
    // The reader takes the source record's values through this controller and the storage writes
    // them into the destination; a negative destination, an internal record, raises no change.
    TcxValueDefRecordReader reader(this, source);
    FStorage->ReadRecord(destination, &reader, false);
    if (destination >= 0) DataChanged(dckRecord, -1, -1);
}

void TcxCustomDataController::CorrectEditingRecord(int record)
{
    // Editing stays when the edit index is below the record count and, with a record given, below
    // that record; negative edit indices, such as the new-item row, are left alone. Example: edit
    // 4, count 10, record 2 gives 4 not below 2, so editing resets; record -1 with count 3 also
    // resets.
    int e = FProvider->EditRecordIndex;
    if (e == cxNullEditingRecordIndex || e < 0) return;
    if (e < GetRecordCount() && (record < 0 || e < record)) return;
    FProvider->ResetEditing();
}

int TcxCustomDataController::GetLastRecordIndex()
{
    // The record behind the last row, or -1 when there are no rows.
    int rows = GetRowCount();
    return rows > 0 ? GetRowInfo(rows - 1).RecordIndex : -1;
}

// ---- structure and loading ---------------------------------------------------------------------------------

void TcxCustomDataController::SetActive(bool value)
{
    // The structure update is forced while the provider is active; the master's has-children flags
    // are reset because this detail's data may have appeared or gone.
    FActive = value;
    UpdateStructure(FProvider->IsActive());
    if (TcxCustomDataController* master = GetMasterDataController()) master->ResetHasChildrenFlags();
}

void TcxCustomDataController::UpdateStructure(bool forced)
{
    // Re-entrant calls and calls during destruction do nothing. Under an update lock the request
    // is only flagged; CheckChanges runs it once the lock is gone.
    if (FUpdateStructureRunning || FDestroying) return;
    if (GetLockCount() > 0) {
        FStructureChangePending = true;
        return;
    }
    FUpdateStructureRunning = true;
    try {
        // Only a data-linked controller rebuilds its storage; the running flag is cleared on both
        // paths so a failure does not block later updates.
        if (IsDataLinked()) UpdateStorage(forced);
    } catch (...) {
        FUpdateStructureRunning = false;
        throw;
    }
    FUpdateStructureRunning = false;
}

void TcxCustomDataController::UpdateStorage(bool forced)
{
    BeginUpdate();
    try {
        if (IsDataLinked()) {
            // Fields are refreshed when forced or when the provider has a field structure, but not
            // while the provider's grid-mode update is inserting a record.
            if ((forced || FProvider->HasFieldStructure()) &&
                !(FProvider->IsGridModeUpdating() && (GetEditState() & cesInserting)))
                UpdateFieldsSlot();
            // Loading waits while a structure change is pending; that change reloads once it runs.
            if (!FStructureChangePending) LoadStorage();
        }
        FInfo->Refresh();
        // Both flags are cleared inside the update lock, before EndUpdate flushes the changes.
        FUpdateStructureRunning = false;
        FRestructurePending = false;
    } catch (...) {
        FRestructurePending = false;
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::LoadStorage()
{
    // The storage is always emptied; it is filled again only while the provider is active, and
    // dcfData is raised either way.
    FStorage->Clear(false);
    if (FProvider->IsActive()) {
        LoadStorageStep();
        // LoadingStorage is set only around ClearInfo and reset even when it throws.
        LoadingStorage = true;
        try {
            ClearInfo(-1);
        } catch (...) {
            LoadingStorage = false;
            throw;
        }
        LoadingStorage = false;
        UpdateFocused();
    }
    Change(dcfData);
    // UpdateFields is an empty hook here, called after every load.
    UpdateFields();
}

void TcxCustomDataController::LoadStorageStep()
{
    // In grid mode the provider fills the storage with its buffered records between BeginLoad and
    // EndLoad.
    if (IsGridMode()) {
        FStorage->BeginLoad();
        FProvider->LoadRecords();
        FStorage->EndLoad();
        return;
    }
    // Otherwise the source is locked, its position saved and rewound, every record appended and
    // read in order, then the position restored. A failure still ends the load and unlocks the
    // source, but leaves the position where the read stopped.
    FProvider->LockSource();
    try {
        FProvider->SavePos();
        FProvider->First();
        // When rewinding recreated the provider's fields, they are refreshed before any record is
        // read so the reader sees current definitions.
        if (FProvider->FieldsRecreated) UpdateFieldsSlot();
        FStorage->BeginLoad();
        std::unique_ptr<TcxValueDefReader> reader(FProvider->CreateValueDefReader());
        try {
            while (!FProvider->IsEOF()) {
                int r = FStorage->AppendRecord();
                FStorage->ReadRecord(r, reader.get(), false);
                // Each record is announced right after its values are read, in source order.
                ReadRecordNotify(r);
                FProvider->Next();
            }
        } catch (...) {
            FStorage->EndLoad();
            throw;
        }
        FStorage->EndLoad();
        // Set only after a complete load from the source, never in grid mode.
        Reloaded = true;
        FProvider->RestorePos();
    } catch (...) {
        FProvider->UnlockSource();
        throw;
    }
    FProvider->UnlockSource();
}

void TcxCustomDataController::RestructData()
{
    BeginUpdate();
    try {
        // Editing ends, storage and bookmark go, the selection is trimmed, and the storage keeps
        // values only in grid mode; the flagged structure change then reloads, and UpdateStorage
        // clears FRestructurePending.
        FProvider->ResetEditing();
        FStorage->Clear(false);
        InternalClearBookmark();
        ClearInfo(-1);
        FStorage->SetKeptValuesOnly(IsGridMode());
        FRestructurePending = true;
        StructureChanged(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::UpdateFields() {}

void TcxCustomDataController::UpdateFieldsSlot()
{
    // Every field starts unrefreshed, so each is notified once per call.
    for (int i = 0; i < FFields->Count(); ++i) FFields->Fields(i)->Refreshed = false;
    bool again = true;
    while (again) {
        again = false;
        for (int i = 0; i < FFields->Count(); ++i) {
            TcxCustomDataField* f = FFields->Fields(i);
            if (f->Refreshed) continue;
            FFields->FieldRemoved = false;
            NotifyFieldChanged(f);
            // When a notification removes a field, that field is not marked and the pass restarts.
            // Example: fields A,B,C; B's notification removes A, so the next pass starts at B,
            // notifies B again, then C.
            if (FFields->FieldRemoved) {
                // The list changed under the loop: start again from the first field.
                again = true;
                break;
            }
            f->Refreshed = true;
        }
    }
}

void TcxCustomDataController::CheckGridModeChanged()
{
    // The provider learns whether any grouping exists first, then grid mode is compared before and
    // after; a switch either way restructures all data.
    bool was = FWasGridMode;
    FProvider->GroupedFlag = FInfo->GroupingList()->Count() > 0;
    FWasGridMode = IsGridMode();
    if (FWasGridMode != was) RestructData();
}

void TcxCustomDataController::DataChangedNotify()
{
    // A pending edit is dropped, the rows are rebuilt, a bookmark on a vanished record is cleared,
    // and the single-selection state is re-read.
    Cancel();
    Refresh();
    CheckBookmarkValid(-1);
    GetSelectionStateSnapshot();
}

void TcxCustomDataController::Refresh()
{
    // The rebuild runs under a lock so every change it raises is flushed once at EndUpdate.
    BeginUpdate();
    try {
        FInfo->Refresh();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::LayoutChanged() { UpdateFocused(); }

void TcxCustomDataController::UpdateFocused()
{
    // While the provider is locating and the info is already focusing, the focus is left to that
    // run.
    if (FProvider->LocateDepth > 0 && FInfo->Focusing()) return;
    FInfo->UpdateFocused();
}

void TcxCustomDataController::ExpandingChanged(bool value) { FInfo->ExpandingChanged(value); }

void TcxCustomDataController::SetOptions(TcxDataControllerOptions value)
{
    // Any real change of options rebuilds the rows, since sorting and comparison read them.
    if (FOptions == value) return;
    FOptions = value;
    Refresh();
}

// ---- comparison and search ---------------------------------------------------------------------------------

int TcxCustomDataController::CompareRecords(int a, int b, const TcxSortingFieldEntry& entry)
{
    int r = CompareByField(a, b, entry.Field);
    // Descending order negates the field comparison: a field result of -1 becomes 1.
    return entry.SortOrder == soDescending ? -r : r;
}

int TcxCustomDataController::CompareByField(int a, int b, TcxCustomDataField* field)
{
    // Values are fetched and compared here when OnCompare is set for a non-internal field or a
    // conversion is needed; otherwise the storage compares its raw values.
    if ((OnCompare && !field->IsInternal()) || IsConversionNeeded(field)) {
        Variant v1, v2;
        GetComparedValue(a, field, v1);
        GetComparedValue(b, field, v2);
        // Once values are fetched, a set OnCompare decides, also for an internal field that came
        // here because a conversion was needed; its result is used unchanged, 0 if the handler
        // leaves it.
        if (OnCompare) {
            int compare = 0;
            OnCompare(this, a, b, field->Index(), v1, v2, compare);
            return compare;
        }
        // Two strings follow the sort options in CompareStrings; any other pair uses the generic
        // variant comparison.
        if (cxVariants::IsStringVariant(v1) && cxVariants::IsStringVariant(v2))
            return CompareStrings(v1.RawString(), v2.RawString());
        return cxVariants::VarCompare(v1, v2);
    }
    return InternalCompare(a, b, field);
}

int TcxCustomDataController::InternalCompare(int a, int b, TcxCustomDataField* field)
{
    TcxValueDef* def = field->ValueDef();
    // A field without a value definition compares equal for every pair of records.
    if (!def) return 0;
    return FStorage->CompareRecords(a, b, def);
}

void TcxCustomDataController::GetComparedValue(int record, TcxCustomDataField* field, Variant& value)
{
    // Compare mode 2 compares display text as string variants; every other mode compares the raw
    // value.
    if (field->CompareMode == 2) {
        std::string s;
        GetDisplayTextCore(record, field, s);
        value = Variant(s);
    } else {
        GetValueCore(record, field, value);
    }
}

bool TcxCustomDataController::IsConversionNeeded(TcxCustomDataField* field)
{
    // A non-zero mode is an answer cached by FindRecordByFields: positive means convert, negative
    // means not. At 0 it is worked out: sort-by-text flag, a text field under the ANSI or
    // case-insensitive options, or display-text sorting.
    if (field->CompareMode != 0) return field->CompareMode > 0;
    return field->SortByText || IsCompareStringField(field) || IsSortByDisplayText(field);
}

bool TcxCustomDataController::IsCompareStringField(TcxCustomDataField* field)
{
    // Needs a value definition and a text value type, besides one of the two options.
    return (FOptions.Contains(dcoAnsiSort) || FOptions.Contains(dcoCaseInsensitive)) && field->ValueDef() &&
           field->ValueType() && field->ValueType()->IsText();
}

bool TcxCustomDataController::IsSortByDisplayText(TcxCustomDataField* field)
{
    // Internal fields, and any field while DisplayTextSortingOff is set, never sort by display
    // text; otherwise the item's own setting decides, with dcoSortByDisplayText as its default.
    if (DisplayTextSortingOff || field->IsInternal()) return false;
    return GetItemSortByDisplayText(field->Index(), FOptions.Contains(dcoSortByDisplayText));
}

bool TcxCustomDataController::IsSortByDisplayTextNeeded(int item)
{
    // Asks the item's setting with true as default, and also holds for text fields under
    // dcoAnsiSort alone; case-insensitivity alone does not make it true.
    if (GetItemSortByDisplayText(item, true)) return true;
    TcxCustomDataField* f = GetItemField(item);
    return FOptions.Contains(dcoAnsiSort) && f->ValueDef() && f->ValueType() && f->ValueType()->IsText();
}

int TcxCustomDataController::CompareStrings(const std::string& s1, const std::string& s2)
{
    // Both options use AnsiCompareText, ANSI alone AnsiCompareStr, case-insensitive alone compares
    // the upper-cased texts as GBK, neither the generic variant comparison.
    bool ansi = FOptions.Contains(dcoAnsiSort), ci = FOptions.Contains(dcoCaseInsensitive);
    if (ansi && ci) return AnsiCompareText(s1, s2);
    if (ansi) return AnsiCompareStr(s1, s2);
    if (ci) return cxVariants::CompareGbkStr(AnsiUpperCase(s1), AnsiUpperCase(s2));
    return cxVariants::VarCompare(Variant(s1), Variant(s2));
}

bool TcxCustomDataController::GetCompareStringsKey(const std::string& s, std::string& key)
{
    bool ansi = FOptions.Contains(dcoAnsiSort), ci = FOptions.Contains(dcoCaseInsensitive);
    if (ansi) {
        // Under dcoAnsiSort the key comes from AnsiSortKey, whose second argument is true for a
        // case-sensitive key; the key is always usable then.
        key = AnsiSortKey(s, !ci);
        return true;
    }
    // Two texts compare as their GBK bytes, upper-cased first when asked.
    const std::string t = ci ? AnsiUpperCase(s) : s;
    // Example: t holds one '?' and its key one as well, so the key is used; a character with no
    // GBK form adds another '?', the counts read 2 against 1, and false is returned.
    key = Utf8ToGbk(t);
    // Characters GBK cannot hold would all read '?': such texts are left to
    // the comparison, which orders them apart.
    return std::count(key.begin(), key.end(), '?') == std::count(t.begin(), t.end(), '?');
}

int TcxCustomDataController::FindRecordIndexInSorted(int referenceRecord, int keyCount)
{
    TcxSortingFieldList* total = FInfo->TotalSortingList();
    // Binary search over filtered positions, so the filtered order must already be sorted by the
    // entries used; any matching record is returned, not necessarily the first, and -1 when none
    // matches.
    int lo = 0, hi = GetFilteredRecordCount() - 1;
    // keyCount is clamped to the entries present; with 0 entries every comparison is equal and the
    // middle record is returned.
    keyCount = std::min(keyCount, total->Count());
    while (lo <= hi) {
        // The midpoint is taken on unsigned values so lo plus hi cannot overflow an int.
        int mid = int((unsigned(lo) + unsigned(hi)) >> 1);
        int rec = GetFilteredRecordIndex(mid);
        int c = 0;
        // Entries are compared in order until one differs. Example: 7 records, mid 3; a negative
        // result means that record sorts before the reference, so the search moves to positions 4
        // to 6.
        for (int k = 0; k < keyCount && c == 0; ++k) c = FInfo->CompareRecordsByEntry(rec, referenceRecord, total->Items(k));
        if (c == 0) return rec;
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

int TcxCustomDataController::FindRecordByFields(int referenceRecord, const std::vector<TcxCustomDataField*>& fields)
{
    // Linear scan over all records, filtered or not, for the first one equal to the reference on
    // every field; a reference inside the range matches itself, so the result is never above it.
    if (fields.empty()) return -1;
    // Modes are reset first so IsConversionNeeded works each answer out afresh instead of reading
    // a stale cached one.
    for (auto* f : fields) f->CompareMode = 0;
    // Each field's answer is cached for the whole scan: -1 no conversion, 2 display text, 1
    // converted value.
    for (auto* f : fields) f->CompareMode = !IsConversionNeeded(f) ? -1 : (IsSortByDisplayText(f) ? 2 : 1);
    int result = -1;
    try {
        for (int r = 0; r < GetRecordCount() && result < 0; ++r) {
            bool equal = true;
            for (auto* f : fields)
                if (CompareByField(r, referenceRecord, f) != 0) {
                    equal = false;
                    break;
                }
            if (equal) result = r;
        }
    } catch (...) {
        // Modes go back to 0 on both paths so later sorting and comparing compute their answers
        // again.
        for (auto* f : fields) f->CompareMode = 0;
        throw;
    }
    for (auto* f : fields) f->CompareMode = 0;
    return result;
}

// ---- change notification ------------------------------------------------------------------------------------

void TcxCustomDataController::BeginUpdate() { FInfo->BeginUpdate(); }

void TcxCustomDataController::EndUpdate()
{
    // Pending changes are flushed after the lock is released; FChangingMasterMode is cleared once
    // the outermost lock is gone, also when flushing throws.
    FInfo->EndUpdate();
    try {
        CheckChanges();
    } catch (...) {
        if (GetLockCount() == 0) FChangingMasterMode = false;
        throw;
    }
    if (GetLockCount() == 0) FChangingMasterMode = false;
}

void TcxCustomDataController::BeginFullUpdate()
{
    // Calls nest by count; only the outermost takes the update lock and saves the controller's
    // state. Example: Begin, Begin, End leaves the count at 1 and does nothing; the next End
    // restores.
    if (FFullUpdateCount++ != 0) return;
    BeginUpdate();
    FSaveObject = std::make_unique<TcxSaveObject>();
    FSaveObject->SaveFrom(this);
}

void TcxCustomDataController::EndFullUpdate()
{
    if (--FFullUpdateCount != 0) return;
    try {
        // The saved state is restored before the lock ends, so the flushed notices describe the
        // restored controller.
        if (FSaveObject) FSaveObject->RestoreTo(this);
    } catch (...) {
        FSaveObject.reset();
        EndUpdate();
        throw;
    }
    FSaveObject.reset();
    EndUpdate();
}

void TcxCustomDataController::Change(TcxDataControllerChanges changes)
{
    // Flags accumulate and are flushed at once unless a lock is held.
    FChanges |= changes;
    CheckChanges();
}

void TcxCustomDataController::CheckChanges()
{
    // A structure change asked for under the lock runs once the lock is gone,
    // also when nothing else changed meanwhile.
    if ((FChanges == 0 && !FStructureChangePending) || GetLockCount() > 0) return;
    // The record info's grid-mode check rebuilds the storage at the start of
    // its update, whose rows still count the records of before: the reload,
    // and what the views hear of it, wait until the update has finished.
    if (FStructureChangePending && FInfo->InUpdate()) return;
    // The structure change runs first; Update then flushes whatever flags remain.
    if (FStructureChangePending) {
        FStructureChangePending = false;
        StructureChanged(true);
    }
    if (FChanges != 0) Update();
}

void TcxCustomDataController::Update()
{
    // The flags are taken and cleared before any notice, so a change raised by a listener gathers
    // into a fresh set and a nested flush sees only the new flags.
    TcxDataControllerChanges c = FChanges;
    FChanges = 0;
    // Data, layout and record notices exclude each other in that order: with dcfData set no layout
    // or record notice is sent. The remaining flags each send their own notice, in fixed order.
    if (c & dcfData) NotifyDataChanged();
    else if (c & (dcfLayout | dcfDetails | dcfSummary)) NotifyLayoutChanged();
    else if (c & dcfUpdateRecord) NotifyUpdateRecord();
    if (c & dcfFocused) NotifyFocusedChanged();
    if (c & dcfSelection) NotifySelectionChanged();
    if (c & dcfSearch) NotifySearchChanged();
    if (c & dcfBookmark) NotifyBookmarkChanged();
    if (c & dcfGrouping) DoGroupingChanged();
    if (c & dcfSorting) DoSortingChanged();
}

void TcxCustomDataController::NotifyControl(TcxUpdateControlInfo* info)
{
    // The info is owned here and freed once UpdateControl returns or throws; callers hand over a
    // newly made object.
    std::unique_ptr<TcxUpdateControlInfo> owned(info);
    UpdateControl(info);
}

void TcxCustomDataController::UpdateControl(TcxUpdateControlInfo* info)
{
    // Without a handler the info is simply discarded.
    if (OnUpdateControl) OnUpdateControl(info);
}

void TcxCustomDataController::ResetDataChangeInfo()
{
    FRecordedKind = dckRefresh;
    FRecordedItem = -1;
    FRecordedRecord = -1;
}

void TcxCustomDataController::DataChanged(TcxDataChangeKind kind, int item, int record)
{
    // Changes are merged into one recorded change. A different record than the one recorded makes
    // a refresh; a non-value kind, the first value change, or the same item keeps the kind given;
    // another item of the same record makes a whole-record change with no item. Example: values on
    // record 3 for items 1 then 2 give dckRecord on record 3; then a value on record 5 gives
    // dckRefresh.
    bool recorded = FRecordedRecord != -1 || IsNewItemRecordIndex(FRecordedRecord);
    if (recorded && record != FRecordedRecord) {
        FRecordedKind = dckRefresh;
    } else if (kind != dckValue || FRecordedItem == -1 || FRecordedItem == item) {
        FRecordedKind = kind;
    } else {
        FRecordedKind = dckRecord;
        item = -1;
    }
    FRecordedItem = item;
    FRecordedRecord = record;
    // A refresh reloads the storage; other kinds rebuild the info, and additions or deletions mark
    // the focus as changed first.
    if (kind == dckRefresh) {
        UpdateStorage(false);
    } else {
        if (kind == dckRecordAdded || kind == dckRecordDeleted) FInfo->FocusingChanged(false);
        FInfo->Refresh();
    }
    // The master's "has details" marks may no longer hold.
    if (TcxCustomDataController* master = GetMasterDataController())
        if (!(GetEditState() & (cesEditing | cesInserting))) master->ResetHasChildrenFlags();
}

void TcxCustomDataController::NotifyDataChanged()
{
    TcxDataChangeKind kind = FRecordedKind;
    int item = FRecordedItem, record = FRecordedRecord;
    // The final kind is worked out: a value change without an item becomes a record change, and
    // kinds below dckRecordAdded without a record become a refresh unless -1 is the new-item row's
    // record.
    if (kind == dckValue && item == -1) kind = dckRecord;
    if (kind < dckRecordAdded && record == -1 && !IsNewItemRecordIndex(-1)) kind = dckRefresh;
    FRecordedKind = kind;
    try {
        NotifyControl(new TcxDataChangedInfo(kind, item, record));
        DoDataChanged();
    } catch (...) {
        // The recorded change is reset on both paths so the next batch starts from a refresh with
        // no item or record.
        ResetDataChangeInfo();
        throw;
    }
    ResetDataChangeInfo();
}

bool TcxCustomDataController::IsDataChangedListenersExist() const
{
    // Any of the two handlers or one registered listener counts.
    return OnDataChanged || OnRecordChanged || !FDataChangedListeners.empty();
}

void TcxCustomDataController::DoDataChanged()
{
    // Nothing is sent while destroying or with no listeners; while the owner loads, the notice is
    // only flagged and CheckPendingChanges replays it.
    if (IsDestroying() || !IsDataChangedListenersExist()) return;
    if (IsLoading()) {
        FDataChangedPending = true;
        return;
    }
    FDataChangedPending = false;
    NotifyDataChangedListeners();
}

void TcxCustomDataController::NotifyDataChangedListeners()
{
    // A pattern controller skips its own two events but still calls the registered listeners;
    // OnRecordChanged fires only for value or record changes with a recorded record.
    if (!IsPattern()) {
        bool recorded = FRecordedRecord != -1 || IsNewItemRecordIndex(FRecordedRecord);
        if ((FRecordedKind == dckValue || FRecordedKind == dckRecord) && recorded && OnRecordChanged)
            OnRecordChanged(this, FRecordedRecord, FRecordedItem);
        if (OnDataChanged) OnDataChanged(this);
    }
    // In grid mode, while the provider is locating, registered listeners are not called.
    if (IsGridMode() && FProvider->LocateDepth != 0) return;
    // A copy: a listener may remove itself or others while being called.
    std::vector<TNotifyEventItem> listeners = FDataChangedListeners;
    for (const TNotifyEventItem& l : listeners) {
        // A listener runs only if it is still registered by target and ID when its turn comes, so
        // one removed by an earlier listener is skipped.
        bool still = false;
        for (const TNotifyEventItem& x : FDataChangedListeners)
            if (x.Target == l.Target && x.Id == l.Id) still = true;
        if (still && l.Event) l.Event(this);
    }
}

int TcxCustomDataController::AddDataChangedListener(TObject* target, TNotifyEvent handler, int id)
{
    // ID 0 takes the next number from the counter; a given ID is stored as is, duplicates
    // included, and the ID used is returned.
    if (id == 0) id = FNextListenerId++;
    FDataChangedListeners.push_back({target, id, std::move(handler)});
    return id;
}

void TcxCustomDataController::RemoveDataChangedListener(TObject* target, int id)
{
    // Removes the first entry for the target with that ID, or with ID 0 the first entry for the
    // target whatever its ID.
    for (size_t i = 0; i < FDataChangedListeners.size(); ++i)
        if (FDataChangedListeners[i].Target == target && (id == 0 || FDataChangedListeners[i].Id == id)) {
            FDataChangedListeners.erase(FDataChangedListeners.begin() + long(i));
            return;
        }
}

void TcxCustomDataController::ClearDataChangedListeners() { FDataChangedListeners.clear(); }

void TcxCustomDataController::CheckPendingChanges()
{
    // A data-changed notice held back during loading is replayed, and a pending after-summary
    // event fires once.
    if (FDataChangedPending) DoDataChanged();
    if (FAfterSummaryPending) {
        FAfterSummaryPending = false;
        FSummary->DoAfterSummary();
    }
}

TcxDataListenerLink* TcxCustomDataController::AddListenerLink()
{
    // The link stays in this controller's list until RemoveListenerLink; ClearListenerLinks nulls
    // its target so the holder can tell the controller has gone.
    auto* link = new TcxDataListenerLink(this);
    FListenerLinks.push_back(link);
    return link;
}

void TcxCustomDataController::RemoveListenerLink(TcxDataListenerLink* link)
{
    // A link whose controller is gone is only deleted; otherwise it leaves that controller's list
    // first.
    if (link->Target) {
        auto& v = link->Target->FListenerLinks;
        v.erase(std::remove(v.begin(), v.end(), link), v.end());
    }
    delete link;
}

void TcxCustomDataController::ClearListenerLinks()
{
    for (auto* l : FListenerLinks) l->Target = nullptr;
    FListenerLinks.clear();
}

void TcxCustomDataController::NotifyLayoutChanged() { NotifyControl(new TcxLayoutChangedInfo()); }

// The record sent is the one focused when the notice is flushed.
void TcxCustomDataController::NotifyUpdateRecord() { NotifyControl(new TcxUpdateRecordInfo(GetFocusedRecordIndex())); }

void TcxCustomDataController::NotifyFocusedChanged()
{
    TcxDataFocusingInfo* cur = FInfo->FocusingInfo();
    TcxDataFocusingInfo* prev = FInfo->PrevFocusingInfo();
    // A row notice goes out when the row index differs; a record notice when the old or new record
    // is real or the previous state is marked changed, and it also cancels any running search.
    if (prev->RowIndex != cur->RowIndex) NotifyControl(new TcxFocusedRowChangedInfo(cur->RowIndex, prev->RowIndex));
    if (prev->SavedRecordIndex >= 0 || GetFocusedRecordIndex() >= 0 || prev->Changed) {
        NotifyControl(new TcxFocusedRecordChangedInfo(prev->SavedRecordIndex, GetFocusedRecordIndex(), cur->RowIndex,
                                                      prev->RowIndex, prev->Changed));
        FSearch->Cancel();
    }
    // The current state is copied to the previous one, so the next comparison starts from here.
    prev->Assign(cur);
}

void TcxCustomDataController::NotifySelectionChanged()
{
    int count = GetSelectedCount();
    int row = -1, oldRow = -1, newRow = -1;
    // Old and new rows are reported only when at most one row was selected before and now; any
    // wider change reports -1 for both. Example: single row 4 then single row 6 gives (4,6); three
    // rows then row 2 gives (-1,-1).
    if (count <= 1) {
        row = count == 1 ? GetSelectedRowIndex(0) : -1;
        if (FPrevSelectedCount <= 1) {
            oldRow = FPrevSelectedCount == 1 ? FPrevSelectedRow : -1;
            newRow = row;
        }
    }
    // Stored for the next notice's comparison.
    FPrevSelectedCount = count;
    FPrevSelectedRow = row;
    NotifyControl(new TcxSelectionChangedInfo(oldRow, newRow));
}

void TcxCustomDataController::GetSelectionStateSnapshot()
{
    // Only a previous single selection is re-read, so a stale single row after a refresh is
    // replaced by the current one.
    if (FPrevSelectedCount == 1) {
        FPrevSelectedCount = GetSelectedCount();
        FPrevSelectedRow = FPrevSelectedCount == 1 ? GetSelectedRowIndex(0) : -1;
    }
}

void TcxCustomDataController::NotifySearchChanged() { NotifyControl(new TcxSearchChangedInfo()); }

void TcxCustomDataController::NotifyBookmarkChanged() { NotifyControl(new TcxBookmarkChangedInfo()); }

void TcxCustomDataController::DoGroupingChanged()
{
    // The grouping event is held back while the owner is reading its stored state.
    if (FOwner && FOwner->ComponentState().Contains(csReading)) return;
    if (OnGroupingChanged) OnGroupingChanged(this);
}

void TcxCustomDataController::DoSortingChanged()
{
    // A sorting change raised from within the handler does not call it again.
    if (FSortingChangedRunning) return;
    if (FOwner && FOwner->ComponentState().Contains(csReading)) return;
    FSortingChangedRunning = true;
    try {
        if (OnSortingChanged) OnSortingChanged(this);
    } catch (...) {
        FSortingChangedRunning = false;
        throw;
    }
    FSortingChangedRunning = false;
}

// ---- editing ------------------------------------------------------------------------------------------------

void TcxCustomDataController::Append()
{
    // Each editing action runs only when the provider allows it and otherwise does nothing,
    // without an error.
    if (FProvider->CanAppend()) FProvider->Append();
}

void TcxCustomDataController::Insert()
{
    if (FProvider->CanInsert()) FProvider->Insert();
}

void TcxCustomDataController::Edit()
{
    if (FProvider->CanModify()) FProvider->Edit();
}

void TcxCustomDataController::Post()
{
    // The link shows whether this controller still exists after posting: its target is cleared
    // when the controller is destroyed, and only then is the provider left untouched.
    TcxDataListenerLink* link = AddListenerLink();
    try {
        if (FProvider->IsEditing()) FProvider->Post();
    } catch (...) {
        if (link->Target) FProvider->PostedInsertIndex = -1;
        RemoveListenerLink(link);
        throw;
    }
    if (link->Target) FProvider->PostedInsertIndex = -1;
    RemoveListenerLink(link);
}

void TcxCustomDataController::Cancel()
{
    // The focused row is remembered, the edit cancelled, and focus put back, clamped to the last
    // row. Example: focus on row 5, the cancel drops an inserted row leaving 5 rows, focus moves
    // to row 4; with no rows it becomes -1.
    int row = GetFocusedRowIndex();
    if (FProvider->IsEditing()) FProvider->Cancel();
    int rows = GetRowCount();
    ChangeFocusedRowIndex(row >= rows ? rows - 1 : row);
}

void TcxCustomDataController::DeleteFocused()
{
    int row = GetFocusedRowIndex();
    // Nothing happens without a focused row or when deleting is not allowed.
    if (row < 0 || !FProvider->CanDelete()) return;
    TcxDataControllerRowInfo info = GetRowInfo(row);
    // A data row deletes the current record; a group row collects every record of the group and
    // deletes them together.
    if (info.Level >= FGroups->GetGroupingItemCount()) {
        FProvider->Delete();
    } else {
        std::vector<int> list;
        FGroups->AddRowRecords(list, row);
        FProvider->DeleteRecords(list);
    }
}

void TcxCustomDataController::DeleteSelection()
{
    if (GetSelectedCount() == 0 || !FProvider->CanDelete()) return;
    // Without multi-select the selection is the focused row, so only the current record is
    // deleted.
    if (!FMultiSelect) FProvider->Delete();
    else FProvider->DeleteSelection();
}

bool TcxCustomDataController::StartItemEditing(int item)
{
    CheckItemRange(item);
    // Three checks in turn: the provider may modify, the field allows it for this item's value
    // source, and the provider can start editing the record.
    if (!FProvider->CanModify()) return false;
    if (!GetItemField(item)->CanModify(GetItemEditValueSource(item))) return false;
    return FProvider->CanInitEditing(GetEditingRecordIndex());
}

Variant TcxCustomDataController::GetEditValue(int item, int valueSource)
{
    CheckItemRange(item);
    // A focused new-item row with no edit running reads Null, not the values kept in its internal
    // record.
    if (FNewItemRowEnabled && IsNewItemRowFocused() && !FProvider->IsEditing()) return Null();
    Variant v;
    FProvider->GetEditValue(GetEditingRecordIndex(), GetItemField(item), valueSource, v);
    return v;
}

bool TcxCustomDataController::SetEditValue(int item, const Variant& value, int valueSource)
{
    // Nothing is written when editing cannot start; the provider's own result is returned
    // otherwise.
    if (!StartItemEditing(item)) return false;
    return FProvider->SetEditValue(GetEditingRecordIndex(), GetItemField(item), valueSource, value);
}

TcxDataControllerEditOperations TcxCustomDataController::GetEditOperations()
{
    TcxDataControllerEditOperations r = 0;
    if (FProvider->CanAppend()) r |= ceoAppend;
    if (FProvider->CanDelete()) r |= ceoDelete;
    if (FProvider->CanModify()) r |= ceoEdit;
    if (FProvider->CanInsert()) r |= ceoInsert;
    // Cell editing is allowed when the source is closed or the provider is in sync mode.
    if (!FProvider->IsSourceOpen() || FProvider->IsSyncMode()) r |= ceoCellEditing;
    return r;
}

TcxDataControllerEditState TcxCustomDataController::GetEditState()
{
    TcxDataControllerEditState r = 0;
    // Inserting wins over editing; the pending and modified bits are added only when one of the
    // two is set.
    if (FProvider->IsInserting()) r |= cesInserting;
    else if (FProvider->IsEditing()) r |= cesEditing;
    if (r) {
        if (FProvider->IsItemEditPending()) r |= cesItemEditPending;
        if (FProvider->IsModified()) r |= cesModified;
    }
    return r;
}

bool TcxCustomDataController::IsEditing()
{
    // Both an edit state and an edit record index are needed.
    return (GetEditState() & (cesInserting | cesEditing)) && FProvider->EditRecordIndex != cxNullEditingRecordIndex;
}

int TcxCustomDataController::GetEditingRecordIndex()
{
    int e = FProvider->EditRecordIndex;
    // Without an edit record the active record stands in.
    return e != cxNullEditingRecordIndex ? e : GetActiveRecordIndex();
}

int TcxCustomDataController::GetActiveRecordIndex()
{
    // The new-item row's internal record when that row is focused, else the focused record, or
    // cxNullEditingRecordIndex when nothing is focused.
    if (IsNewItemRowFocused()) return GetNewItemRecordIndex();
    int r = GetFocusedRecordIndex();
    return r < 0 ? cxNullEditingRecordIndex : r;
}

int TcxCustomDataController::GetFocusedRecordIndexForEdit()
{
    // With an open source in sync mode the provider's focus counts, not the rows'.
    if (FProvider->IsSourceOpen() && FProvider->IsSyncMode()) return FProvider->GetFocusedRecordIndex();
    return GetFocusedRecordIndex();
}

bool TcxCustomDataController::CanFocusRecord(int record)
{
    // With the source closed, moving to a record other than the one edited posts the edit first;
    // errors from Post propagate, otherwise the answer is always true.
    if (!FProvider->IsSourceOpen() && record != FProvider->EditRecordIndex) Post();
    return true;
}

// Each Do method raises its event only when a handler is assigned.
void TcxCustomDataController::DoBeforeInsert() { if (OnBeforeInsert) OnBeforeInsert(this); }
void TcxCustomDataController::DoAfterInsert() { if (OnAfterInsert) OnAfterInsert(this); }
void TcxCustomDataController::DoNewRecord(int record) { if (OnNewRecord) OnNewRecord(this, record); }
void TcxCustomDataController::DoBeforePost() { if (OnBeforePost) OnBeforePost(this); }
void TcxCustomDataController::DoAfterPost() { if (OnAfterPost) OnAfterPost(this); }
void TcxCustomDataController::DoBeforeCancel() { if (OnBeforeCancel) OnBeforeCancel(this); }
void TcxCustomDataController::DoAfterCancel() { if (OnAfterCancel) OnAfterCancel(this); }
void TcxCustomDataController::DoBeforeDelete(int record) { if (OnBeforeDelete) OnBeforeDelete(this, record); }
void TcxCustomDataController::DoAfterDelete() { if (OnAfterDelete) OnAfterDelete(this); }

// ---- new-item row -----------------------------------------------------------------------------------------------

void TcxCustomDataController::SetNewItemRowEnabled(bool value)
{
    if (FNewItemRowEnabled == value) return;
    // A pending edit is dropped and the selection cleared before the switch, which is then
    // reported as a full data change.
    Cancel();
    ClearSelection();
    FNewItemRowEnabled = value;
    Change(dcfData);
}

void TcxCustomDataController::SetNewItemRowFocused(bool value)
{
    if (FNewItemRowFocused == value) return;
    BeginUpdate();
    try {
        // Focusing the new-item row unfocuses data rows with -1; leaving it posts a pending edit
        // unless the controller is going away. The flag changes after the focus, inside one
        // update.
        if (value) ChangeFocusedRowIndex(-1);
        else if (!IsDestroying()) Post();
        FInfo->FocusingChanged(true);
        FNewItemRowFocused = value;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TcxCustomDataController::IsNewItemRowFocused()
{
    // All three must hold: the flag, the row enabled, and no data record focused.
    return FNewItemRowFocused && FNewItemRowEnabled && GetFocusedRecordIndex() == -1;
}

void TcxCustomDataController::ResetNewItemRowFocusing()
{
    // Marking the previous focus as changed makes the next focus notice report a record change
    // even if the indexes match.
    if (FNewItemRowFocused) FInfo->PrevFocusingInfo()->Changed = true;
    FNewItemRowFocused = false;
}

// ---- focus and navigation --------------------------------------------------------------------------------------

int TcxCustomDataController::GetRowIndexByRecordIndex(int record, bool makeVisible)
{
    // The record must be in range or be the new-item record; makeVisible is passed through to the
    // info.
    CheckRecordRange(record);
    return FInfo->GetRowIndexByRecordIndex(record, makeVisible);
}

bool TcxCustomDataController::ChangeFocusedRowIndex(int row)
{
    // In sync mode a move to another row asks CanChangeFocusedRecord, except while inserting from
    // the source; a veto returns false and leaves focus as it was.
    if (FProvider->IsSyncMode() && !FProvider->InsertFromSource && row != GetFocusedRowIndex() &&
        !CanChangeFocusedRecord())
        return false;
    FInfo->SetFocusedRowIndex(row);
    // Flushes at once, so focus notices go out unless a lock is held.
    CheckChanges();
    return true;
}

bool TcxCustomDataController::ChangeFocusedRecordIndex(int record)
{
    // The record is turned into a row with makeVisible set.
    return ChangeFocusedRowIndex(GetRowIndexByRecordIndex(record, true));
}

void TcxCustomDataController::GotoFirst()
{
    // In grid mode the provider's cursor moves; otherwise the focused row changes.
    if (IsGridMode()) FProvider->First();
    else ChangeFocusedRowIndex(0);
}

void TcxCustomDataController::GotoLast()
{
    if (IsGridMode()) FProvider->Last();
    else ChangeFocusedRowIndex(GetRowCount() - 1);
}

void TcxCustomDataController::GotoNext()
{
    // Only the lower bound is clamped here: GotoPrev from row 0 stays on 0 and MoveBy(-5) from row
    // 2 goes to 0; upward moves pass the raw index on.
    if (IsGridMode()) FProvider->Next();
    else ChangeFocusedRowIndex(GetFocusedRowIndex() + 1);
}

void TcxCustomDataController::GotoPrev()
{
    if (IsGridMode()) FProvider->Prior();
    else ChangeFocusedRowIndex(std::max(0, GetFocusedRowIndex() - 1));
}

void TcxCustomDataController::MoveBy(int distance)
{
    if (IsGridMode()) FProvider->MoveBy(distance);
    else ChangeFocusedRowIndex(std::max(0, GetFocusedRowIndex() + distance));
}

void TcxCustomDataController::Scroll(int distance)
{
    // Scrolling exists only in grid mode; otherwise nothing happens.
    if (IsGridMode()) FProvider->Scroll(distance);
}

bool TcxCustomDataController::IsBOF()
{
    // In grid mode, unless inserting, the provider decides; otherwise the first row or no rows at
    // all.
    if (IsGridMode() && !FProvider->IsInserting()) return FProvider->IsBOF();
    return GetFocusedRowIndex() == 0 || GetRowCount() == 0;
}

bool TcxCustomDataController::IsEOF()
{
    if (IsGridMode()) return FProvider->IsEOF();
    // In grid mode the provider decides; otherwise the last row or no rows at all.
    return GetRowCount() == 0 || GetFocusedRowIndex() == GetRowCount() - 1;
}

void TcxCustomDataController::CheckFocusedRecord()
{
    // With no focused record, focus goes to the record of the last row, if there is one.
    if (GetFocusedRecordIndex() == -1) {
        int last = GetLastRecordIndex();
        if (last >= 0) ChangeFocusedRecordIndex(last);
    }
}

void TcxCustomDataController::ForEachRow(bool selectedOnly, const TcxDataControllerEachRowProc& proc)
{
    // Selected rows are visited in selection order; the count is re-read each step. Either way
    // proc gets the row index and its info.
    if (selectedOnly) {
        for (int i = 0; i < GetSelectedCount(); ++i) {
            int row = GetSelectedRowIndex(i);
            proc(row, GetRowInfo(row));
        }
    } else {
        for (int row = 0; row < GetRowCount(); ++row) proc(row, GetRowInfo(row));
    }
}

// ---- bookmark -------------------------------------------------------------------------------------------------

bool TcxCustomDataController::InternalSaveBookmark()
{
    // The bookmark holds a record index, so it follows the record, not its row; the result tells
    // whether it moved.
    int r = GetFocusedRecordIndex();
    bool changed = r != FBookmarkRecordIndex;
    FBookmarkRecordIndex = r;
    return changed;
}

void TcxCustomDataController::SaveBookmark()
{
    if (InternalSaveBookmark()) Change(dcfBookmark);
}

void TcxCustomDataController::ClearBookmark()
{
    // A notice is sent only when the bookmark's availability actually changed.
    bool was = IsBookmarkAvailable();
    InternalClearBookmark();
    if (was != IsBookmarkAvailable()) Change(dcfBookmark);
}

void TcxCustomDataController::GotoBookmark()
{
    if (IsBookmarkAvailable()) InternalGotoBookmark();
}

bool TcxCustomDataController::IsBookmarkRow(int row)
{
    // True only when a bookmark exists and the row shows its record.
    return IsBookmarkAvailable() && GetRowInfo(row).RecordIndex == FBookmarkRecordIndex;
}

bool TcxCustomDataController::IsBookmarkRecordDeleted(int record)
{
    // Deleted means the given record is the bookmarked one, or the bookmarked record is no longer
    // among the filtered records; filtered out counts too. -1 names no record.
    if (record != -1 && record == FBookmarkRecordIndex) return true;
    return FInfo->GetFilteredIndexByRecordIndex(FBookmarkRecordIndex) < 0;
}

void TcxCustomDataController::CheckBookmarkValid(int deletedRecord)
{
    if (IsBookmarkAvailable() && IsBookmarkRecordDeleted(deletedRecord)) {
        InternalClearBookmark();
        Change(dcfBookmark);
    }
}

// ---- selection -------------------------------------------------------------------------------------------------

void TcxCustomDataController::SetMultiSelect(bool value)
{
    if (FMultiSelect == value) return;
    // Switching either way makes the focused row selected again; switching off also clears the
    // multi-row selection.
    FMultiSelect = value;
    FocusedSelected = true;
    if (!value) ClearSelection();
}

int TcxCustomDataController::GetSelectedCount()
{
    // With multi-select the info counts; otherwise 1 when a row is focused and FocusedSelected is
    // set, else 0.
    if (FMultiSelect) return FInfo->GetSelectedCount();
    return FocusedSelected && GetFocusedRowIndex() >= 0 ? 1 : 0;
}

int TcxCustomDataController::GetSelectedRowIndex(int n)
{
    // An index outside the selection gives -1; without multi-select only index 0 can name a row.
    if (FMultiSelect) return n >= 0 && n < FInfo->GetSelectedCount() ? FInfo->GetSelectedRowIndex(n) : -1;
    return n == 0 && FocusedSelected ? GetFocusedRowIndex() : -1;
}

bool TcxCustomDataController::IsRowSelected(int row)
{
    if (FMultiSelect) return FInfo->IsRowSelected(row);
    return FocusedSelected && row == GetFocusedRowIndex();
}

void TcxCustomDataController::ChangeRowSelection(int row, bool selected)
{
    // Without multi-select the focused row is the selection, so this call is ignored.
    if (!FMultiSelect) return;
    FInfo->ChangeRowSelection(row, selected);
    CheckChanges();
}

void TcxCustomDataController::ClearSelection()
{
    FInfo->ClearSelection();
    CheckChanges();
}

void TcxCustomDataController::SelectRows(int from, int to)
{
    if (!FMultiSelect) return;
    // Bounds may come in either order; all rows change inside one update and are reported once.
    if (from > to) std::swap(from, to);
    BeginUpdate();
    try {
        for (int r = from; r <= to; ++r) FInfo->ChangeRowSelection(r, true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::SelectAll()
{
    // No rows, nothing selected.
    if (GetRowCount() > 0) SelectRows(0, GetRowCount() - 1);
}

void TcxCustomDataController::SelectFromAnchor(int row, bool keepSelection)
{
    if (!IsSelectionAnchorExist()) return;
    // The anchor is read before the selection may be cleared. Example: anchor 2, row 5 selects
    // rows 2 to 5, and so does anchor 5 with row 2.
    int anchor = GetSelectionAnchorRowIndex();
    BeginUpdate();
    try {
        if (!keepSelection) ClearSelection();
        SelectRows(anchor, row);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::SetSelectionAnchor(int row)
{
    // The row is checked before it becomes the anchor.
    FInfo->CheckRowIndex(row);
    FInfo->Selection()->AnchorRowIndex = row;
}

void TcxCustomDataController::SyncSelected()
{
    BeginUpdate();
    try {
        ClearSelection();
        int row = GetFocusedRowIndex();
        // SelectRows does nothing without multi-select, so in that mode only the clearing takes
        // effect.
        if (row >= 0) SelectRows(row, row);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::SyncSelectionToFocus()
{
    // Without multi-select nothing is cleared or selected.
    if (!FMultiSelect) return;
    BeginUpdate();
    try {
        ClearSelection();
        int row = GetFocusedRowIndex();
        if (row >= 0) ChangeRowSelection(row, true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::SetFocusedSelected(bool value)
{
    // Only single selection uses this flag. The focused row is stored as the previous single
    // selection so the notice reports it: focused row 3 set to false gives old 3 and new -1.
    if (FMultiSelect || FocusedSelected == value) return;
    FocusedSelected = value;
    if (GetFocusedRowIndex() >= 0) {
        FPrevSelectedCount = 1;
        FPrevSelectedRow = GetFocusedRowIndex();
        Change(dcfSelection);
    }
}

// ---- sorting ---------------------------------------------------------------------------------------------------

void TcxCustomDataController::ChangeSorting(int item, TcxDataSortOrder order)
{
    CheckItemRange(item);
    TcxCustomDataField* f = GetItemField(item);
    // The same order is a no-op; otherwise SortingRequested is set before the info changes.
    if (FInfo->SortingList()->SortOrderOf(f) == order) return;
    SortingRequested = true;
    FInfo->ChangeSorting(f, order);
    CheckChanges();
}

void TcxCustomDataController::ChangeSortingIndex(int item, int index)
{
    CheckItemRange(item);
    // Changes are flushed even when the index was already right.
    if (index != GetItemSortingIndex(item)) FInfo->ChangeSortingIndex(GetItemField(item), index);
    CheckChanges();
}

void TcxCustomDataController::ClearSorting(bool keepGrouped)
{
    FInfo->ClearSorting(keepGrouped);
    CheckChanges();
}

TcxDataSortOrder TcxCustomDataController::GetItemSortOrder(int item)
{
    // The sorting list is asked first; an item found only in the grouping list takes its order
    // from there.
    TcxCustomDataField* f = GetItemField(item);
    if (FInfo->SortingList()->Find(f) >= 0) return FInfo->SortingList()->SortOrderOf(f);
    return FInfo->GroupingList()->SortOrderOf(f);
}

// The position in the sorting list, negative when the item is not sorted.
int TcxCustomDataController::GetItemSortingIndex(int item) { return FInfo->SortingList()->Find(GetItemField(item)); }

// ---- incremental filter and text search --------------------------------------------------------------------

int TcxCustomDataController::ChangeIncrementalFilterText(int item, const std::string& text)
{
    CheckItemRange(item);
    // Field and text are stored, the rows refreshed, and the first filtered record returned, or -1
    // when none remains.
    FIncrementalFilterField = GetItemField(item);
    FIncrementalFilterText = text;
    Refresh();
    return GetFilteredRecordCount() > 0 ? GetFilteredRecordIndex(0) : -1;
}

void TcxCustomDataController::ResetIncrementalFilter()
{
    // The rows are refreshed only when a filter was active and the controller is not going away.
    bool was = IsIncrementalFilter();
    FIncrementalFilterField = nullptr;
    FIncrementalFilterText.clear();
    if (was && !IsDestroying()) Refresh();
}

bool TcxCustomDataController::CheckIncrementalFilterText(const std::string& text)
{
    // Refilters only with a filter field set and a changed text; the result tells whether it did.
    if (!FIncrementalFilterField || text == FIncrementalFilterText) return false;
    ChangeIncrementalFilterText(FIncrementalFilterField->Index(), text);
    return true;
}

bool TcxCustomDataController::DoIncrementalFilterRecord(int record)
{
    std::string s;
    GetDisplayTextCore(record, FIncrementalFilterField, s);
    // Matches the record's display text against the filter text with partial matching on.
    return cxDataUtils::IsTextMatched(s, FIncrementalFilterText, true);
}

int TcxCustomDataController::FindRecordIndexByText(int start, int item, const std::string& text, bool partial,
                                                   bool wrap, bool forward)
{
    CheckItemRange(item);
    // Positions run over filtered records and a start outside them gives -1; the result is a
    // record index, not a position.
    int count = GetFilteredRecordCount();
    if (start < 0 || start >= count) return -1;
    auto test = [&](int p) {
        int r = GetFilteredRecordIndex(p);
        return cxDataUtils::IsTextMatched(GetDisplayText(r, item), text, partial) ? r : -1;
    };
    // Forward runs from start to the end, then wraps over 0 to start-1; backward runs down to 0,
    // then wraps from the last position down to start+1. Example: 5 records, start 3 gives
    // 3,4,0,1,2 forward and 3,2,1,0,4 backward. With start 0 no wrapped pass runs in either
    // direction.
    if (forward) {
        for (int p = start; p < count; ++p)
            if (int r = test(p); r >= 0) return r;
        if (start != 0 && wrap)
            for (int p = 0; p < start; ++p)
                if (int r = test(p); r >= 0) return r;
    } else {
        for (int p = start; p >= 0; --p)
            if (int r = test(p); r >= 0) return r;
        if (start != 0 && wrap)
            for (int p = count - 1; p > start; --p)
                if (int r = test(p); r >= 0) return r;
    }
    return -1;
}
