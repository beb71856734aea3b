// The data controller bound to a data set: the data-set provider with its
// data link and the process-wide registry of providers, the data-set fields
// bound by name, key fields, grid mode and the data-set filter.
#pragma once

#include "DB.h"
#include "cxCustomData.h"
#include "cxDB.h"

#include <string>
#include <vector>

// Declares the data-set layer over the custom data controller. TcxDBDataController builds its
// provider, filter, fields, relations and selection through factory overrides, and its DBProvider,
// DBFilter and DBSelection accessors static_cast the base objects back to these DB types, so each
// factory and its accessor must stay paired. The provider holds a TcxDBDataLink, and the DataSet
// and DataSource of both provider and controller are read through that link, yielding null when
// the provider has no link. Data fields name data-set fields and can nest as sub-fields under a
// parent, while relations, the data-mode controller and the detail-filter adapters carry the key
// names and values that put a detail data set on one master's rows. Filter criteria, summary items
// and filter-operator adapters tie filtering and summaries to named data-set fields.
class TcxDBDataController;
class TcxDBDataProvider;

// Receives the data set's notices through its TDataLink overrides. OwnerProvider returns FProvider
// as stored, so a link made with the default argument reports a null provider.
class TcxDBDataLink : public TDataLink {
    QZ_CLASS(TcxDBDataLink, TDataLink)
public:
    // The provider argument defaults to null, so a link can exist without a provider behind it.
    explicit TcxDBDataLink(TcxDBDataProvider* provider = nullptr);
    TcxDBDataProvider* OwnerProvider() const { return FProvider; }
    // The link's own notices, reachable by the provider.
    void NotifyDataSetChanged() { DataSetChanged(); }

protected:
    // The overrides stay protected as in TDataLink; NotifyDataSetChanged is the one public way in,
    // and it runs the same DataSetChanged override that the data set's own notice runs.
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void FocusControl(TField*& field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TcxDBDataProvider* FProvider;
};

// A data field that names a data-set field (or several, as sub-fields).
class TcxDBDataField : public TcxCustomDataField {
    QZ_CLASS(TcxDBDataField, TcxCustomDataField)
public:
    explicit TcxDBDataField(TcxCustomDataFieldList* list);
    ~TcxDBDataField() override;
    void TakeOverDefinition(TcxCustomDataField* source) override;
    bool CanModify(int valueSource) override;
    bool IsUnbound() override;
    void ComponentRemoved(TComponent* component) override;

    // Reads the bound field from FBoundField, which is a TWeakRef rather than a plain pointer,
    // unlike the other references this header keeps.
    TField* BoundField() const;
    void SetBoundField(TField* field);
    const std::string& FieldName() const { return FFieldName; }
    // Stores the text only; it leaves FBoundField and the sub-fields as they were, so a new name
    // does not by itself change which data-set field the data field is bound to.
    void SetFieldName(const std::string& v) { FFieldName = v; }
    // Converts the vector size to int for callers that index with int.
    int SubFieldCount() const { return int(FSubFields.size()); }
    // No range check: i must lie in 0..SubFieldCount()-1, so with two sub-fields only 0 and 1 are
    // valid, and any other value indexes past the vector.
    TcxDBDataField* SubFields(int i) const { return FSubFields[size_t(i)]; }
    void AddSubField(TcxDBDataField* field);
    void RemoveSubField(TcxDBDataField* field);
    void FreeSubFields();
    TcxDBDataField* ParentField() const { return FParentField; }
    bool IsLookup() const;
    void UpdateFromBoundField(TField* field);

private:
    TWeakRef<TField> FBoundField;
    std::string FFieldName;
    // Sub-fields are held as raw pointers; a sub-field's own FParentField points back up the tree.
    std::vector<TcxDBDataField*> FSubFields;
    // Starts null, so a field that was never added as a sub-field reports no parent.
    TcxDBDataField* FParentField = nullptr;
};

// The value type that holds values of a data-set field type.
TcxValueTypeClass cxGetValueTypeClassByField(TField* field);

// Reads field values, display text and definition skips for record loading. The provider's
// CreateValueDefReader builds a new reader on each call, so the FieldOf cache below starts empty
// for every load.
class TcxValueDefDBReader : public TcxValueDefReader {
    QZ_CLASS(TcxValueDefDBReader, TcxValueDefReader)
public:
    TcxValueDefDBReader() = default;
    void ReadText(TcxValueDef* def, std::string& text) override;
    void ReadValue(TcxValueDef* def, Variant& value) override;
    bool PeekTextValue(TcxValueDef* def, std::string_view& text) override;
    bool SkipsDefinition(TcxValueDef* def) override;

private:
    // The data-set field of a value column, found once per reader: a load
    // asks for the same columns in the same order for every record.
    TField* FieldOf(TcxValueDef* def);
    // Pairs each value definition with the data-set field FieldOf found for it, so the lookup is
    // made once per column for the reader's lifetime.
    std::vector<std::pair<TcxValueDef*, TField*>> FFields;
    // Position in FFields; zero for a new reader.
    size_t FLast = 0;
};

// Answers the custom controller's data questions and commands for the one data set reached through
// FLink. DataSet and DataSource guard against a null FLink, returning null rather than
// dereferencing it.
class TcxDBDataProvider : public TcxCustomDataProvider {
    QZ_CLASS(TcxDBDataProvider, TcxCustomDataProvider)
public:
    explicit TcxDBDataProvider(TcxCustomDataController* controller);
    ~TcxDBDataProvider() override;

    // Fixed false for this provider, whatever data set it is bound to.
    bool SupportsRecordSource() override { return false; }
    bool IsGridMode() override;
    bool IsSourceOpen() override;
    bool IsOtherProviderInserting() override;
    bool IsSyncMode() override;
    bool IsActive() override;
    bool HasFieldStructure() override;
    bool IsBOF() override;
    bool IsEditing() override;
    bool IsEOF() override;
    // True only when both conditions hold: with grid mode off it is false even while
    // InGridModeRefresh is set, and with grid mode on it is false outside a refresh.
    bool IsGridModeUpdating() override { return IsGridMode() && InGridModeRefresh; }
    bool GetDetailHasChildren(int recordIndex, int relationIndex) override;
    // OwnsDetailRows is also a public field, so assigning it directly bypasses whatever this
    // setter does in addition.
    void SetOwnsDetailRows(bool value);
    bool OwnsDetailRows = false;
    bool IsInserting() override;
    bool IsModified() override;
    void RecordLoaded(int recordIndex) override;
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    void MoveBy(int distance) override;
    void Scroll(int distance) override;
    void SavePos() override;
    void RestorePos() override;
    bool CanDelete() override;
    bool CanInitEditing(int recordIndex) override;
    bool CanModify() override;
    void Append() override;
    void Insert() override;
    void Cancel() override;
    void Delete() override;
    void DeleteRecords(std::vector<int>& list) override;
    void DeleteSelection() override;
    void Edit() override;
    void GetEditValue(int recordIndex, TcxCustomDataField* field, int valueSource, Variant& value) override;
    void Post() override;
    void PostEditingData() override;
    bool SetEditValue(int recordIndex, TcxCustomDataField* field, int valueSource, const Variant& value) override;
    void SetInitialValue(int recordIndex, TcxCustomDataField* field, const Variant& value) override;
    void InitInsertingRecord(int recordIndex, const std::vector<Variant>& groupValues) override;
    void BeginLocate() override;
    void LockSource() override;
    void UnlockSource() override;
    void GetBufferDisplayText(int recordIndex, TcxCustomDataField* field, std::string& text) override;
    void GetBufferValue(int recordIndex, TcxCustomDataField* field, Variant& value) override;
    int GetFocusedRecordIndex() override;
    // Returns a freshly allocated reader on every call as a raw pointer; nothing in this header
    // keeps it, so the caller holds the only reference.
    TcxValueDefReader* CreateValueDefReader() override { return new TcxValueDefDBReader(); }
    void LoadRecords() override;
    void ActiveChanged(bool active) override;
    void DataScrolled(int distance) override;
    void StructureChanged(int kind) override;

    virtual bool BookmarkValid(const TBookmark& b);
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b);
    virtual void RecordChanged(TField* field);

    // Link notices.
    void LinkDataSetChanged();
    void LinkEditingChanged();
    void LinkUpdateData();
    void LinkFocusControl(TField*& field);

    bool IsSmartRefresh();
    int GridModeBufferCount();
    bool LocateByDisplayText(const std::string& text, bool forward, bool next);
    void SetDataSource(TDataSource* source);
    // Both accessors check FLink first; when there is no link they return null instead of asking
    // the link.
    TDataSet* DataSet() const { return FLink ? FLink->DataSet() : nullptr; }
    TDataSource* DataSource() const { return FLink ? FLink->DataSource() : nullptr; }
    TcxDBDataLink* Link() const { return FLink; }
    TcxDBDataController* DBController() const;
    void RefreshGridModeBuffer();
    void MarkProvidersForRefresh();
    // Replays the data-set changes deferred while this provider was busy.
    void NotifyDependents();
    // Puts the detail data set a clone shares with other clones on this
    // clone's master rows, so that what the clone changes is its master's.
    void TakeDetailRows();
    // Whether this clone reads its master's rows wherever they stand in the
    // shared detail data set, not only those following its first one.
    bool ReadsScatteredDetailRows();

    // Public state flags, all false at construction; controller and link code can read and set
    // them directly.
    bool InActiveChange = false;
    bool InInitEditing = false;
    bool ReadingCurrent = false;
    bool InFirst = false;
    bool InInsertCall = false;
    bool InGridModeRefresh = false;
    bool NotifyingDependents = false;
    bool NeedsRefresh = false;
    // Starts at 0, a plain record index, unlike the sentinels below.
    int CurrentRecordIndex = 0;
    TBookmark SavedBookmark;
    bool SavedBOF = false, SavedEOF = false;
    int SavedActiveRecord = 0;
    // Starts at cxNullEditingRecordIndex rather than -1, so test it against that constant, not
    // against the -1 used by PostedNewItemIndex and DeletedRecordIndex.
    int UpdatingRecordIndex = cxNullEditingRecordIndex;
    bool UpdatingWasInsert = false;
    // Both start at -1 before anything sets them.
    int PostedNewItemIndex = -1;
    int DeletedRecordIndex = -1;
    void SmartRefreshRecord();

private:
    bool SameDataSet(TcxDBDataProvider* other) const;
    bool IsOtherProviderLocked();
    bool IsAnyProviderBusy();
    void MirrorInsert();
    void RunInsertCall(bool append);
    // Whether this provider's controller is the one whose rows the shared
    // detail data set stands on for what it does now (an insert one clone
    // makes is mirrored by no other clone).
    bool IsDetailRowsOwner();
    bool IsOtherProviderInitEditing();
    void ClearUpdatingRecord();
    TcxDBDataLink* FLink;
    // Dependent providers held as raw pointers; NotifyDependents is the step that replays deferred
    // changes for them.
    std::vector<TcxDBDataProvider*> FDependents;
    // The record the current load read the saved row into, -1 before it met it.
    int FSavedRowRecord = -1;
};

// In grid mode rows come and go with the buffer window: the selection is
// kept as the data set's bookmarks, in data-set order, beside the entries.
class TcxDBDataSelection : public TcxDataSelection {
    QZ_CLASS(TcxDBDataSelection, TcxDataSelection)
public:
    // Hands the change callback to the base selection unchanged; this class adds only the bookmark
    // list, the range anchor and the sync flag.
    TcxDBDataSelection(TcxCustomDataController* controller, std::function<void()> changed)
        : TcxDataSelection(controller, std::move(changed)) {}
    void ClearAnchor() override;
    void InsertEntry(int position, int row, int level, int index) override;
    void ClearEntries() override;
    void DeleteEntry(int position) override;
    bool FindRowIndex(int row, int& position) const override;
    bool FindBookmark(const TBookmark& b, int& index) const;
    TBookmark GetRowBookmark(int row) const;
    void SelectAllBookmarks();
    void SelectBookmarkRange(const TBookmark& b, bool keep);
    bool DropInvalidBookmarks();
    void SyncEntryCount();
    // Public, so code outside the selection can change the list; the comment above the class
    // expects it to stay in data-set order.
    std::vector<TBookmark> SelectedBookmarks;
    TBookmark RangeAnchor;
    bool InSync = false;
private:
    bool GridMode() const;
    TcxDBDataController* DBController() const;
};

// A detail level tied to its master by key fields.
class TcxDBDataRelation : public TcxCustomDataRelation {
    QZ_CLASS(TcxDBDataRelation, TcxCustomDataRelation)
public:
    using TcxCustomDataRelation::TcxCustomDataRelation;
    ~TcxDBDataRelation() override;
    void DataFieldRemoved(TcxCustomDataField* field) override;
    virtual bool HasKeyLink();
    std::string GetMasterKeyNames();
    std::string GetDetailKeyNames();
    Variant GetMasterRecordKeyValues(int record);
    void UpdateMasterKeyField();
    // Starts null; UpdateMasterKeyField and DataFieldRemoved are the members declared beside it.
    TcxDBDataField* MasterKeyDataField = nullptr;
private:
    TcxDBDataController* DetailPattern();
};

using TcxDBDataDetailHasChildrenEvent = std::function<void(TcxDBDataController* sender, int record, int relationIndex,
                                                           const std::string& detailKeyFieldNames,
                                                           const Variant& masterKeyValues, bool& hasChildren)>;

// Positions a detail data set on one master's rows.
class TcxDBProviderDetailFilterAdapter : public TcxDBAdapterItem {
    QZ_CLASS(TcxDBProviderDetailFilterAdapter, TcxDBAdapterItem)
public:
    using TcxDBAdapterItem::TcxDBAdapterItem;
    // Query-like data sets have parameters named like the detail keys.
    virtual bool IsCurrentQuery(TDataSet* dataSet, const std::string& names, const Variant& values);
    // reopened is passed by reference so the adapter can report that it re-opened the query
    // instead of locating a row.
    virtual void ReopenQuery(TDataSet* dataSet, const std::string& names, bool& reopened, const Variant& values);
    // Takes the same key names and values as ReopenQuery, plus sqlMode and the same reopened
    // out-flag.
    virtual void DetailFirst(TDataSet* dataSet, const std::string& names, bool& reopened, bool sqlMode,
                             const Variant& values);
};
// Returns the shared list of detail-filter adapters as a raw pointer.
TcxDBAdapterList* cxDetailFilterAdapters();

// Application code positioning a detail data set on one master's rows in place
// of the adapter: by a locate, or by re-opening a query (then reopened := true).
using TcxDBDataModeControllerDetailFirstEvent =
    std::function<void(TcxDBDataController* sender, TDataSet* dataSet, const std::string& masterDetailKeyFieldNames,
                       const Variant& masterDetailKeyValues, bool& reopened)>;
// Whether the detail query is already open for these master key values.
using TcxDBDataModeControllerDetailIsCurrentQueryEvent =
    std::function<bool(TcxDBDataController* sender, TDataSet* dataSet, const std::string& masterDetailKeyFieldNames,
                       const Variant& masterDetailKeyValues)>;

// Holds one controller's grid-mode, sync and detail options and the two detail events; FController
// is the controller passed at construction.
class TcxDBDataModeController : public TPersistent {
    QZ_CLASS(TcxDBDataModeController, TPersistent)
public:
    // Stores the controller only; every option keeps its member default: grid mode off, buffer
    // count 0, smart refresh off, sync mode on, detail sync on, mirror inserts on, detail SQL mode
    // off.
    explicit TcxDBDataModeController(TcxDBDataController* controller) : FController(controller) {}
    void Assign(TPersistent* source) override;
    virtual bool DoDetailIsCurrentQuery(const std::string& names, const Variant& values);
    virtual void DoDetailFirst(const std::string& names, const Variant& values, bool& reopened);
    TcxDBDataModeControllerDetailFirstEvent OnDetailFirst;
    TcxDBDataModeControllerDetailIsCurrentQueryEvent OnDetailIsCurrentQuery;
    bool GridMode() const { return FGridMode; }
    void SetGridMode(bool v);
    // Starts at 0, which is not the 100 that the controller's GetDefaultGridModeBufferCount
    // returns.
    int GridModeBufferCount() const { return FGridModeBufferCount; }
    void SetGridModeBufferCount(int v);
    bool SmartRefresh() const { return FSmartRefresh; }
    void SetSmartRefresh(bool v);
    bool SyncMode() const { return FSyncMode; }
    void SetSyncMode(bool v);
    bool DetailInSQLMode = false;
    bool DetailSync = true;
    bool MirrorInserts = true;
private:
    TcxDBDataController* FController;
    bool FGridMode = false;
    int FGridModeBufferCount = 0;
    bool FSmartRefresh = false;
    bool FSyncMode = true;
};

using TcxDBDataFilterBeforeChangeEvent =
    std::function<void(TObject* sender, TDataSet* dataSet, const std::string& filterText)>;
using TcxDBDataFilterFormatFilterTextValueEvent =
    std::function<void(TObject* sender, const Variant& value, std::string& displayValue)>;

class TcxDBDataFilterCriteriaItem : public TcxDataFilterCriteriaItem {
    QZ_CLASS(TcxDBDataFilterCriteriaItem, TcxDataFilterCriteriaItem)
public:
    using TcxDataFilterCriteriaItem::TcxDataFilterCriteriaItem;
    void RecreateOperator() override;
};

// Adds data-set filter options and two events to the criteria; AutoDataSetFilter starts off and
// IgnoreOrigin starts on.
class TcxDBDataFilterCriteria : public TcxDataFilterCriteria {
    QZ_CLASS(TcxDBDataFilterCriteria, TcxDataFilterCriteria)
public:
    using TcxDataFilterCriteria::TcxDataFilterCriteria;
    void Assign(TPersistent* source) override;
    void AssignEvents(TcxFilterCriteria* source) override;
    TcxFilterCriteriaItem* CreateItem(TcxFilterCriteriaItemList* parent, TObject* itemLink, TcxFilterOperatorKind kind,
                                      const Variant& value, const std::string& displayValue) override;
    void DoChanged() override;
    void FormatFilterTextValue(TcxFilterCriteriaItem* item, const Variant& value, std::string& text) override;
    bool IsFiltering() override;
    void RestoreDefaults() override;
    bool IsAutoDataSetFilterActive();
    bool AutoDataSetFilter() const { return FAutoDataSetFilter; }
    void SetAutoDataSetFilter(bool v);
    bool IgnoreOrigin() const { return FIgnoreOrigin; }
    void SetIgnoreOrigin(bool v);
    // OnBeforeChange receives the data set and the filter text; OnFormatFilterTextValue writes a
    // value's display text into its string argument.
    TcxDBDataFilterBeforeChangeEvent OnBeforeChange;
    TcxDBDataFilterFormatFilterTextValueEvent OnFormatFilterTextValue;
private:
    bool FAutoDataSetFilter = false;
    bool FIgnoreOrigin = true;
};

// A summary item that names the data-set field it sums.
class TcxDBDataSummaryItem : public TcxDataSummaryItem {
    QZ_CLASS(TcxDBDataSummaryItem, TcxDataSummaryItem)
public:
    explicit TcxDBDataSummaryItem(TCollection* collection = nullptr) : TcxDataSummaryItem(collection) {}
    ~TcxDBDataSummaryItem() override;
    void Assign(TPersistent* source) override;
    // Prefers FSummaryField and falls back to the base item's Field() while it is null, as it is
    // on a new item, so such an item sums whatever Field() gives.
    TcxCustomDataField* GetField() override { return FSummaryField ? FSummaryField : Field(); }
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& name);
private:
    std::string FFieldName;
    // Starts null; while it stays null, GetField keeps returning the base Field().
    TcxDBDataField* FSummaryField = nullptr;
};

// Binds the custom data controller to a data set; DataSet, DataSource and both action methods go
// through DBProvider, so they assume the provider this controller created.
class TcxDBDataController : public TcxCustomDataController {
    QZ_CLASS(TcxDBDataController, TcxCustomDataController)
public:
    explicit TcxDBDataController(TComponent* owner = nullptr);
    ~TcxDBDataController() override;
    void Assign(TPersistent* source) override;

    // Every field this controller creates is a TcxDBDataField, the type BindField and
    // ChangeFieldName take.
    TcxCustomDataField* CreateField(TcxCustomDataFieldList* list) override { return new TcxDBDataField(list); }
    // Fixed true for every data-set controller.
    bool IsDataLinked() override { return true; }
    bool IsKeyNavigation() override;
    bool CanFocusRecord(int record) override;
    void LoadStorage() override;
    void RestructData() override;
    void NotifyFieldChanged(TcxCustomDataField* field) override;
    void UpdateFieldsSlot() override;
    void UpdateFields() override;
    void UpdateFocused() override;
    std::string GetFilterItemFieldName(TObject* item) override;
    bool InternalSaveBookmark() override;
    void InternalClearBookmark() override;
    void InternalGotoBookmark() override;
    bool IsBookmarkAvailable() override;
    bool IsBookmarkRecordDeleted(int record) override;
    int GetActiveRecordIndexForInsert() override;
    bool GridModeLocateText(int item, const std::string& text, bool forward, bool next) override;
    void CheckPendingChanges() override;
    void CorrectDetailsAfterDelete(int record) override;
    void GetValueSlot(int record, TcxCustomDataField* field, Variant& value) override;
    TClass GetSummaryItemClass() override { return TcxDBDataSummaryItem::StaticClass(); }
    void GetGroupValueSlot(int record, TcxCustomDataField* field, Variant& value) override;
    // Builds the DB selection; DBSelection's static_cast to TcxDBDataSelection holds only while
    // the info's selection is the one built here.
    TcxDataSelection* CreateSelection(std::function<void()> changed) override
    {
        return new TcxDBDataSelection(this, std::move(changed));
    }
    Variant GetSelectionKey(int row) override;
    int GetSelectedRowIndex(int n) override;
    int GetSelectionAnchorRowIndex() override;
    bool IsSelectionAnchorExist() override;
    void SetSelectionAnchor(int row) override;
    void SelectFromAnchor(int row, bool keepSelection) override;
    void SelectAll() override;
    void ForEachRow(bool selectedOnly, const TcxDataControllerEachRowProc& proc) override;
    TBookmark GetSelectedBookmark(int index);
    TBookmark GetSelectionAnchorBookmark();
    // No type check: the cast is valid only for a selection made by CreateSelection above.
    TcxDBDataSelection* DBSelection() const { return static_cast<TcxDBDataSelection*>(Info()->Selection()); }

    // Master-detail.
    TcxCustomDataRelation* CreateRelation(TcxCustomDataRelationList* list, TObject* item) override
    {
        // Every relation this controller creates is a TcxDBDataRelation.
        return new TcxDBDataRelation(list, item);
    }
    void UpdateRelations(TcxCustomDataRelation* relation) override;
    void SetMasterRelation(TcxCustomDataRelation* relation, int masterRecord) override;
    const std::string& DetailKeyFieldNames() const { return FDetailKeyFieldNames; }
    void SetDetailKeyFieldNames(const std::string& names);
    const std::string& MasterKeyFieldNames() const { return FMasterKeyFieldNames; }
    void SetMasterKeyFieldNames(const std::string& names);
    // Empty unless master key names are set: with MasterKeyFieldNames "ID" and DetailKeyFieldNames
    // "MasterID" it returns "MasterID"; with MasterKeyFieldNames empty it returns an empty string
    // whatever the detail names are.
    std::string GetDetailKeyFieldNamesIfMaster() const
    {
        return FMasterKeyFieldNames.empty() ? std::string() : FDetailKeyFieldNames;
    }
    TcxDBProviderDetailFilterAdapter* GetDetailFilterAdapter();
    bool CanChangeFocusedRecord() override;
    void SyncDetails();
    void SyncDetail();
    bool ReopeningDetail = false;
    bool ReleasingDetailRows = false;
    bool OpeningDetail = false;
    // The controller that shows the detail data set's current row, after the
    // master (and its masters) moved to the matching record; null when it
    // cannot follow.
    TcxDBDataController* OpenDetailDataSet();
    void CheckOpenDetailDataSet();
    bool CanSyncMaster();
    TcxCustomDataController* ExpandFocusedDetail(int relationIndex);
    bool IsDetailKeyCurrent();
    // Public Variant; any caller can read or replace it.
    Variant MasterKeyValues;
    TcxDBDataDetailHasChildrenEvent OnDetailHasChildren;

    void SetDataSource(TDataSource* source);
    // DBProvider is called without a null check, so a provider must exist; a provider without a
    // link then yields null.
    TDataSource* DataSource() const { return DBProvider()->DataSource(); }
    TDataSet* DataSet() const { return DBProvider()->DataSet(); }
    int GetDataSetRecordCount();
    int GetDataSetRecNo();
    void SetDataSetRecNo(int recNo);
    bool IsDataSetSequenced();
    const std::string& KeyFieldNames() const { return FKeyFieldNames; }
    void SetKeyFieldNames(const std::string& names);
    void GetKeyFields(std::vector<TcxCustomDataField*>& list);
    void GetKeyFieldsForSave(std::vector<TcxCustomDataField*>& list) override { GetKeyFields(list); }
    void CheckBrowseMode() override;
    void GetKeyFieldList(std::vector<TField*>& list);
    Variant GetRecordKeyValues(int record);
    Variant GetDataSetKeyValues();
    int FindRecordIndexByKey(const Variant& values);
    int FindRecordIndexByKeyFields();
    bool LocateByKey(const Variant& values);
    bool LocateInDataSet(const Variant& values);
    TObject* GetItemByFieldName(const std::string& name);
    TField* GetItemField(int item);
    std::string GetItemFieldName(int item);
    void ChangeItemFieldName(int item, const std::string& name);
    void ChangeFieldName(TcxDBDataField* field, const std::string& names, bool splitAll = false);
    void BindField(TcxDBDataField* field);
    void RefreshDataSource() override;
    bool ExecuteAction(TObject* action) override
    {
        // Asks the base controller first and the data link only if the base returns false; the ||
        // stops at the first true, so the link never sees an action the base handled.
        return TcxCustomDataController::ExecuteAction(action) || DBProvider()->Link()->ExecuteAction(action);
    }
    bool UpdateAction(TObject* action) override
    {
        // Same order as ExecuteAction: the link is asked only after the base declines.
        return TcxCustomDataController::UpdateAction(action) || DBProvider()->Link()->UpdateAction(action);
    }
    void ReadCurrentRecord(int record);
    void UpdateEditingRecord();
    // Returns 100 unless a subclass overrides it.
    virtual int GetDefaultGridModeBufferCount() { return 100; }
    // Reports the buffer change as a layout change through Change(dcfLayout); an override that
    // skips this base call drops that notice.
    virtual void GridModeBufferChanged() { Change(dcfLayout); }
    // Hooks for subclasses: the bound data source was replaced; a sequenced data
    // set scrolled in grid mode (its record numbers can place a scroll bar).
    virtual void DataSourceChanged() {}
    virtual void SequencedScrollChanged() {}
    void RefreshGridModeBuffer();

    TcxDBDataModeController* DataModeController() const { return FDataModeController; }
    // The static_cast is valid only because CreateProvider builds a TcxDBDataProvider; a subclass
    // that overrides CreateProvider with another provider type breaks this cast and every call
    // that goes through it.
    TcxDBDataProvider* DBProvider() const { return static_cast<TcxDBDataProvider*>(Provider()); }
    // Paired with CreateFilter in the same way: the cast holds only for the
    // TcxDBDataFilterCriteria built there.
    TcxDBDataFilterCriteria* DBFilter() const { return static_cast<TcxDBDataFilterCriteria*>(Filter()); }
    TBookmark GridBookmark;
    bool InCheckBrowseMode = false;
    bool RefreshingBuffer = false;
    bool UnbindingFields = false;

protected:
    TcxCustomDataProvider* CreateProvider() override { return new TcxDBDataProvider(this); }
    TcxDataFilterCriteria* CreateFilter() override { return new TcxDBDataFilterCriteria(this); }

private:
    TcxDBDataModeController* FDataModeController;
    // Starts null, separate from the key names string beside it.
    TcxDBDataField* FKeyField = nullptr;
    std::string FKeyFieldNames;
    std::string FDetailKeyFieldNames;
    // Emptiness of this string alone decides whether GetDetailKeyFieldNamesIfMaster returns the
    // detail names.
    std::string FMasterKeyFieldNames;
};

// The filter-operator adapters: data sets whose class name holds "Query"
// test for blanks with SQL's IS NULL.
class TcxDBFilterOperatorAdapter : public TcxDBAdapterItem {
    QZ_CLASS(TcxDBFilterOperatorAdapter, TcxDBAdapterItem)
public:
    using TcxDBAdapterItem::TcxDBAdapterItem;
    // sqlNull is passed by reference so the adapter can mark that blanks are tested with IS NULL
    // for this data set.
    virtual void PrepareOperatorKind(TcxFilterCriteriaItem* item, TDataSet* dataSet, bool& sqlNull);
};
// Returns the shared list of filter-operator adapters as a raw pointer.
TcxDBAdapterList* cxFilterOperatorAdapters();
