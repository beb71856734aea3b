/*
 * Implements the record-based grid view: items (columns) tied to data-controller fields, records
 * that wrap the controller's rows, and the controller, layout objects, styles, options and
 * painters built around them. Each item reaches its data through a data binding made from the
 * view's binding class, and takes its editor from its own repository item, its own properties or
 * the default repository item of its value type. The data controller reports changes through
 * DataControllerNotify, which queues change objects (record, focused-record, data changes) or
 * updates the layout. The table controller moves focus, selection, the top record and the in-place
 * editor through the data controller, and TcxGridViewGuard checks after each step that may run
 * user handlers whether the view still exists. Laying out runs through TcxCustomGridTableViewInfo
 * and its records view info, whose record and cell view infos are later painted by the painters at
 * the end.
 */
#include "cxGridCustomTableView.h"

#include "cxControls.h"
#include "cxEditDataRegisteredRepositoryItems.h"
#include "cxGrid.h"
#include "cxGridCommon.h"
#include "cxGridEditingController.h"
#include "cxGridGuardPrivate.h"
#include "cxGridCursors.h"
#include "cxGridLevel.h"
#include "cxGridStrs.h"
#include "cxStorage.h"
#include "cxTextEdit.h"
#include "HostServices.h"
#include "TextUtils.h"
#include "Windows.h"

#include <cctype>
#include <climits>

#include <algorithm>

// Each class this file defines is paired here with its base class for the runtime class system
// that DynamicCast and StaticClass use below; a class added to the file needs its own line naming
// the right base.
QZ_CLASS_IMPL(TcxGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
QZ_CLASS_IMPL(TcxGridItemDataBinding, TPersistent)
QZ_CLASS_IMPL(TcxGridDataController, TcxDataController)
QZ_CLASS_IMPL(TcxGridDataChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxCustomGridRecord, TObject)
QZ_CLASS_IMPL(TcxGridRecordHitTest, TcxCustomGridViewHitTest)
QZ_CLASS_IMPL(TcxGridRecordCellHitTest, TcxGridRecordHitTest)
QZ_CLASS_IMPL(TcxGridExpandButtonHitTest, TcxGridRecordHitTest)
QZ_CLASS_IMPL(TcxGridNavigatorHitTest, TcxCustomGridViewHitTest)
QZ_CLASS_IMPL(TcxCustomGridTableViewData, TcxCustomGridViewData)
QZ_CLASS_IMPL(TcxCustomGridTableItemCustomOptions, TPersistent)
QZ_CLASS_IMPL(TcxCustomGridTableItemOptions, TcxCustomGridTableItemCustomOptions)
QZ_CLASS_IMPL(TcxCustomGridTableItem, TComponent)
QZ_CLASS_IMPL(TcxCustomGridTableView, TcxCustomGridView)
QZ_CLASS_IMPL(TcxCustomGridTableFiltering, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridTableOptionsBehavior, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridTableOptionsCustomize, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridTableOptionsData, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridTableOptionsSelection, TcxCustomGridOptionsSelection)
QZ_CLASS_IMPL(TcxCustomGridTableOptionsView, TcxCustomGridOptionsView)
QZ_CLASS_IMPL(TcxCustomGridTableViewStyles, TcxCustomGridViewStyles)
QZ_CLASS_IMPL(TcxCustomGridTableBackgroundBitmaps, TcxCustomGridBackgroundBitmaps)
QZ_CLASS_IMPL(TcxCustomGridTableItemStyles, TcxCustomGridStyles)
QZ_CLASS_IMPL(TcxCustomGridRecordViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxCustomGridRecordsViewInfo, TObject)
QZ_CLASS_IMPL(TcxNavigatorSiteViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxCustomGridTableViewInfo, TcxCustomGridViewInfo)
QZ_CLASS_IMPL(TcxCustomGridTableViewInfoCacheItem, TcxCustomGridViewInfoCacheItem)
QZ_CLASS_IMPL(TcxCustomGridTableViewInfoCache, TcxCustomGridViewInfoCache)
QZ_CLASS_IMPL(TcxCustomGridTableController, TcxCustomGridController)
QZ_CLASS_IMPL(TcxGridDragOpenInfoExpand, TcxCustomGridDragOpenInfo)
QZ_CLASS_IMPL(TcxCustomGridTableDragAndDropObject, TcxCustomGridDragAndDropObject)
QZ_CLASS_IMPL(TcxGridFocusedRecordChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxGridRecordChange, TcxCustomGridViewChange)
QZ_CLASS_IMPL(TcxGridTableCellViewInfo, TcxCustomGridViewCellViewInfo)
QZ_CLASS_IMPL(TcxGridTableDataCellViewInfo, TcxGridTableCellViewInfo)
QZ_CLASS_IMPL(TcxGridTableDataCellPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxCustomGridRecordPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxCustomGridRecordsPainter, TObject)
QZ_CLASS_IMPL(TcxNavigatorSitePainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxCustomGridTablePainter, TcxCustomGridPainter)

namespace cxGridCustomTableView {
// Only the data-binding class is registered with the class registry here; the other classes of the
// file are reached through class references.
void Initialize() { RegisterClasses({TcxGridItemDataBinding::StaticClass()}); }
// Looks up the registered default editor for a value type; it is what an item without a repository
// item or properties of its own edits with (see TcxCustomGridTableItem::ResolveProperties through
// the binding's GetDefaultRepositoryItem).
TcxEditRepositoryItem* GetDefaultEditDataRepositoryItem(TcxValueTypeClass AValueTypeClass)
{
    return cxEditDataRegisteredRepositoryItems::GetDefaultEditDataRepositoryItems()->GetItemByValueTypeClass(
        AValueTypeClass);
}
}  // namespace cxGridCustomTableView

namespace {
// The wait cursor for the duration of a regrouping or resorting.
struct THourglass {
    // The cursor is shown while the object lives and hidden by the destructor, so it also comes
    // back when the regrouping or resorting throws.
    THourglass() { cxControls::ShowHourglassCursor(); }
    ~THourglass() { cxControls::HideHourglassCursor(); }
};
}  // namespace

// ---- data binding -------------------------------------------------------------------------------------

bool TcxGridDefaultValuesProvider::HasDisplayFormat(bool)
{
    // The item counts as having a display format when the data controller keeps text for its field
    // or it has a display-text handler; without a binding or data controller the answer is false.
    // The flag parameter is not read.
    auto* binding = DynamicCast<TcxGridItemDataBinding>(Owner());
    if (!binding || !binding->DataController()) return false;
    TcxCustomGridTableItem* item = binding->Item();
    return binding->DataController()->GetItemTextStored(item->Index()) || bool(item->OnGetDisplayText);
}

// The binding keeps only its item; the data controller is looked up through the item's view each
// time, and the default values provider is made on first use.
TcxGridItemDataBinding::TcxGridItemDataBinding(TcxCustomGridTableItem* AItem) : FItem(AItem) {}

TcxCustomEditDefaultValuesProvider* TcxGridItemDataBinding::CreateDefaultValuesProvider()
{
    return new TcxGridDefaultValuesProvider(this);
}

// Made on first request through the overridable CreateDefaultValuesProvider and owned by the
// binding from then on; the const_cast lets a const getter call the non-const factory once.
TcxCustomEditDefaultValuesProvider* TcxGridItemDataBinding::DefaultValuesProvider() const
{
    if (!FDefaultValuesProvider)
        FDefaultValuesProvider.reset(const_cast<TcxGridItemDataBinding*>(this)->CreateDefaultValuesProvider());
    return FDefaultValuesProvider.get();
}

IcxEditDefaultValuesProvider* TcxGridItemDataBinding::GetDefaultValuesProvider() const
{
    return DefaultValuesProvider();
}

TcxGridItemDataBinding::~TcxGridItemDataBinding() = default;

// The binding's owner for persistence is its item.
TPersistent* TcxGridItemDataBinding::GetOwner() const { return FItem; }

// Data is always copied; the value type only when both bindings have a data controller, since it
// is read from and written to the controller's item slot. Any other source goes to
// TPersistent::Assign.
void TcxGridItemDataBinding::Assign(TPersistent* Source)
{
    if (auto* src = DynamicCast<TcxGridItemDataBinding>(Source)) {
        Data = src->Data;
        if (DataController() && src->DataController()) SetValueTypeClass(src->ValueTypeClass());
        return;
    }
    TPersistent::Assign(Source);
}

// Null while the item belongs to no view; most methods below check for that before touching the
// controller.
TcxCustomDataController* TcxGridItemDataBinding::DataController() const
{
    return FItem->GridView() ? FItem->GridView()->DataController() : nullptr;
}

TcxEditRepositoryItem* TcxGridItemDataBinding::GetDefaultRepositoryItem()
{
    return cxGridCustomTableView::GetDefaultEditDataRepositoryItem(ValueTypeClass());
}

// Null without a data controller; the value type is read by the item's index, so it follows the
// item when it is moved.
TcxValueTypeClass TcxGridItemDataBinding::ValueTypeClass() const
{
    TcxCustomDataController* dc = DataController();
    return dc ? dc->GetItemValueTypeClass(FItem->Index()) : nullptr;
}

// Does nothing without a data controller or when the type is unchanged; after the controller
// changes the field's type the view tells the item, which picks the default editor of the new
// type.
void TcxGridItemDataBinding::SetValueTypeClass(TcxValueTypeClass AValue)
{
    TcxCustomDataController* dc = DataController();
    if (!dc || dc->GetItemValueTypeClass(FItem->Index()) == AValue) return;
    dc->ChangeValueTypeClass(FItem->Index(), AValue);
    // The item's editor follows its value type: the default editor of the
    // new type takes over where the item has no editor of its own.
    if (TcxCustomGridTableView* view = FItem->GridView()) view->ItemValueTypeClassChanged(FItem->Index());
}

// True when the filter holds a condition linked to this item; false without a data controller.
bool TcxGridItemDataBinding::Filtered() const
{
    TcxCustomDataController* dc = DataController();
    return dc && dc->Filter()->FindItemByItemLink(FItem) != nullptr;
}

// Only clearing acts: passing true is ignored, and passing false on an unfiltered item leaves the
// filter untouched. Otherwise every condition linked to the item is removed.
void TcxGridItemDataBinding::SetFiltered(bool AValue)
{
    if (AValue || !Filtered()) return;
    DataController()->Filter()->RemoveItemByItemLink(FItem);
}

// Starts from the text the filter proposes and lets the item's OnGetFilterDisplayText handler
// change it.
std::string TcxGridItemDataBinding::GetFilterDisplayText(const Variant& AValue, const std::string& ADisplayText)
{
    std::string text = ADisplayText;
    FItem->DoGetFilterDisplayText(AValue, text);
    return text;
}

// The value list is loaded for the item's index and may then be changed by the item's
// OnGetFilterValues handler before the strings are built, one per entry in list order, each passed
// through GetFilterDisplayText.
void TcxGridItemDataBinding::GetFilterStrings(TStrings* AStrings, TcxDataFilterValueList* AValueList)
{
    AValueList->Load(FItem->Index());
    FItem->DoGetFilterValues(AValueList);
    // The update bracket is closed on both paths, so an exception from a handler still leaves the
    // strings out of update mode.
    AStrings->BeginUpdate();
    try {
        AStrings->Clear();
        for (int i = 0; i < AValueList->Count(); ++i) {
            TcxFilterValueItem* entry = AValueList->Items(i);
            AStrings->Add(GetFilterDisplayText(entry->Value, entry->DisplayText));
        }
    } catch (...) {
        AStrings->EndUpdate();
        throw;
    }
    AStrings->EndUpdate();
}

// Replaces whatever condition the item had by one new condition at the top of the criteria (null
// parent); an empty display text is replaced by the value's string form.
void TcxGridItemDataBinding::AddToFilter(TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                         const std::string& ADisplayText)
{
    TcxDataFilterCriteria* filter = DataController()->Filter();
    // Removing and adding are one update of the filter, so listeners see the old condition
    // replaced rather than the filter briefly empty.
    filter->BeginUpdate();
    try {
        filter->RemoveItemByItemLink(FItem);
        filter->AddItem(nullptr, FItem, AOperatorKind, AValue, ADisplayText.empty() ? VarToStr(AValue) : ADisplayText);
    } catch (...) {
        filter->EndUpdate();
        throw;
    }
    filter->EndUpdate();
}

// ---- data controller ------------------------------------------------------------------------------------

TcxCustomGridTableView* TcxGridDataController::GridView() const { return DynamicCast<TcxCustomGridTableView>(Owner()); }

// An index out of range, or no view, gives null rather than an exception.
TObject* TcxGridDataController::GetItem(int AIndex)
{
    TcxCustomGridTableView* view = GridView();
    return view && AIndex >= 0 && AIndex < view->ItemCount() ? view->GetItem(AIndex) : nullptr;
}

// -1 for any object that is not a grid table item.
int TcxGridDataController::GetItemID(TObject* AItem)
{
    auto* item = DynamicCast<TcxCustomGridTableItem>(AItem);
    return item ? item->ID() : -1;
}

// The item's caption is what the filter shows for it; an empty string for other objects.
std::string TcxGridDataController::GetFilterItemDisplayText(TObject* AItem)
{
    auto* item = DynamicCast<TcxCustomGridTableItem>(AItem);
    return item ? item->Caption() : std::string();
}

// Without a view every row can be selected; otherwise the view's OnCanSelectRecord handler
// decides.
bool TcxGridDataController::CanSelectRow(int ARow)
{
    TcxCustomGridTableView* view = GridView();
    return !view || view->DoCanSelectRecord(ARow);
}

// The view chooses the first visible child level; only a controller without a view asks the base
// class.
int TcxGridDataController::GetDefaultActiveRelationIndex()
{
    TcxCustomGridTableView* view = GridView();
    return view ? view->GetDefaultActiveDetailIndex() : TcxDataController::GetDefaultActiveRelationIndex();
}

TObject* TcxGridDataController::CreateDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex)
{
    return cxGridCustomTableView::CreateDetailLinkObject(ARelation, ARecordIndex);
}

TcxCustomDataController* TcxGridDataController::GetDetailDataControllerByLinkObject(TObject* ALinkObject)
{
    return cxGridCustomTableView::GetDetailDataControllerByLinkObject(ALinkObject);
}

// The view's summary item class wins when it gives one; a null class from the view, or no view,
// falls back to the base default.
TClass TcxGridDataController::GetSummaryItemClass()
{
    TcxCustomGridTableView* view = GridView();
    TClass cls = view ? view->GetSummaryItemClass() : nullptr;
    return cls ? cls : TcxDataController::GetSummaryItemClass();
}

// Every item of a view using this controller gets a TcxGridItemDataBinding as its binding (see
// TcxCustomGridTableItem::SetGridView).
TcxGridItemDataBindingClass TcxGridDataController::GetItemDataBindingClass()
{
    return TcxGridItemDataBindingClass::Of<TcxGridItemDataBinding>();
}

bool TcxGridDataController::IsFirstRecord()
{
    // Without a record controller yet: no row precedes the focused one.
    return GetFocusedRowIndex() <= 0;
}

// With no rows GetRowCount() - 1 is -1, so any focused index counts as last; with 5 rows a focused
// index of 4 or more does.
bool TcxGridDataController::IsLastRecord() { return GetFocusedRowIndex() >= GetRowCount() - 1; }

namespace {

// The value source an editor edits while focused: the value, its display text (1) or a key (2).
int EditValueSourceOf(TcxCustomEditProperties* AProperties)
{
    // No properties means the display text (1); the editor's answer 1 or 2 is passed on, and any
    // other answer, for example 0 or 3, means the value itself (0).
    if (!AProperties) return 1;
    unsigned kind = AProperties->UsesDisplayFormatting(true);
    return kind == 1 || kind == 2 ? int(kind) : 0;
}

}  // namespace

bool TcxGridDataController::FocusItem(int AItemIndex)
{
    // The base focuses the item first; the view then tries to open the editor on it whenever a
    // view exists, whatever the base returned. The result is true when either step succeeded.
    bool done = TcxDataController::FocusItem(AItemIndex);
    TcxCustomGridTableView* view = GridView();
    return (view && view->StartItemEditing(AItemIndex)) || done;
}

void TcxGridDataController::UpdateData()
{
    // After the base has updated its data, the open editor's value is taken into the record
    // through the view.
    TcxDataController::UpdateData();
    if (TcxCustomGridTableView* view = GridView()) view->UpdateData();
}

int TcxGridDataController::GetItemEditValueSource(int AItemIndex)
{
    // The view decides from the item's editor properties; a controller without a view gets the
    // display-text source (1).
    return cxGridCustomTableView::GetItemEditValueSource(GridView(), AItemIndex);
}

bool TcxGridDataController::GetItemSortByDisplayText(int AItemIndex, bool)
{
    // The sort flag passed in is not read; the answer comes from the item and its editor.
    return cxGridCustomTableView::GetItemSortByDisplayText(GridView(), AItemIndex);
}

void TcxGridDataController::GetDisplayTextCore(int ARecord, TcxCustomDataField* AField, std::string& AText)
{
    // The item's editor formats the text when it can; otherwise the data controller's own text
    // stands.
    if (!cxGridCustomTableView::GetShownText(this, ARecord, AField, AText))
        TcxDataController::GetDisplayTextCore(ARecord, AField, AText);
}

namespace cxGridCustomTableView {
int GetItemEditValueSource(TcxCustomGridTableView* AView, int AItemIndex)
{
    // A missing view or an index out of range gives 1, the same answer as an item without
    // properties.
    if (!AView || AItemIndex < 0 || AItemIndex >= AView->ItemCount()) return 1;
    return EditValueSourceOf(AView->GetItem(AItemIndex)->GetProperties());
}

bool GetItemSortByDisplayText(TcxCustomGridTableView* AView, int AItemIndex)
{
    // The editors' "sorted by display text" operation.
    constexpr uint16_t esoSortingByDisplayText = 0x100;
    if (!AView || AItemIndex < 0 || AItemIndex >= AView->ItemCount()) return false;
    TcxCustomGridTableItem* item = AView->GetItem(AItemIndex);
    // An item with a display-text handler always sorts by its display text, since only that text
    // reflects what the handler shows.
    if (item->OnGetDisplayText) return true;
    TcxCustomEditProperties* properties = item->GetProperties();
    return properties && (properties->GetSupportedOperations() & esoSortingByDisplayText);
}

bool GetShownText(TcxCustomDataController* AController, int ARecord, TcxCustomDataField* AField, std::string& AText)
{
    // Internal fields and fields whose item has no properties are left to the data controller's
    // own text.
    if (!AField || AField->IsInternal()) return false;
    auto* item = DynamicCast<TcxCustomGridTableItem>(AField->Item());
    TcxCustomEditProperties* properties = item ? item->GetProperties() : nullptr;
    // Only properties that report 0 for display formatting produce the text here; the rest return
    // false so the controller's text is used.
    if (!properties || properties->UsesDisplayFormatting(false) != 0) return false;
    Variant value;
    // The raw value of the field in that record is read and turned into text by the editor
    // properties; true tells the caller the text is set.
    AController->GetValueCore(ARecord, AField, value);
    AText = properties->GetDisplayText(value);
    return true;
}
}  // namespace cxGridCustomTableView

// ---- changes ---------------------------------------------------------------------------------------------

void TcxGridDataChange::Execute()
{
    // A data change on a table view turns into a new record count; a change queued for any other
    // view does nothing here.
    if (auto* view = DynamicCast<TcxCustomGridTableView>(GridView)) view->RecordCountChanged();
}

// ---- item options ------------------------------------------------------------------------------------------

TPersistent* TcxCustomGridTableItemCustomOptions::GetOwner() const { return FItem; }

// Assigning from any options of this family copies nothing at this level and does not reach the
// base class; other sources go to TPersistent::Assign.
void TcxCustomGridTableItemCustomOptions::Assign(TPersistent* Source)
{
    if (DynamicCast<TcxCustomGridTableItemCustomOptions>(Source)) return;
    TPersistent::Assign(Source);
}

// An option change of an item is a layout change of its view, not a size change.
void TcxCustomGridTableItemCustomOptions::Changed() { FItem->Changed(false); }

// Editing, Filtering, Focusing, IncSearch and ShowEditButtons go through their setters so their
// effects run; Grouping, Moving and Sorting are copied straight into the fields without any
// notification. The base class is not called for a matching source.
void TcxCustomGridTableItemOptions::Assign(TPersistent* Source)
{
    if (auto* src = DynamicCast<TcxCustomGridTableItemOptions>(Source)) {
        SetEditing(src->Editing());
        SetFiltering(src->Filtering());
        SetFocusing(src->Focusing());
        FGrouping = src->Grouping();
        SetIncSearch(src->IncSearch());
        FMoving = src->Moving();
        SetShowEditButtons(src->ShowEditButtons());
        FSorting = src->Sorting();
        return;
    }
    TcxCustomGridTableItemCustomOptions::Assign(Source);
}

// The view rebuilds its list of filterable items before the layout change, so the filter builder
// sees the new setting.
void TcxCustomGridTableItemOptions::SetFiltering(bool AValue)
{
    if (FFiltering == AValue) return;
    FFiltering = AValue;
    if (Item()->GridView()) Item()->GridView()->RefreshFilterableItemsList();
    Changed();
}

// Turning editing off closes the item's editor if it is open; no layout change is sent.
void TcxCustomGridTableItemOptions::SetEditing(bool AValue)
{
    if (FEditing == AValue) return;
    FEditing = AValue;
    if (!AValue && Item()->Editing()) Item()->SetEditing(false);
}

void TcxCustomGridTableItemOptions::SetShowEditButtons(TcxGridItemShowEditButtons AValue)
{
    if (FShowEditButtons == AValue) return;
    FShowEditButtons = AValue;
    Changed();
}

// ---- items ---------------------------------------------------------------------------------------------------

TcxCustomGridTableItem::TcxCustomGridTableItem(TComponent* AOwner) : TComponent(AOwner) {}

// Options and styles are made here and not in the constructor because their classes come from
// virtual getters, and during a C++ constructor a virtual call reaches only the base version;
// TcxGridClassRef::Of calls AfterConstruction after the whole object exists.
void TcxCustomGridTableItem::AfterConstruction()
{
    TComponent::AfterConstruction();
    FOptions.reset(GetOptionsClass().Create(this));
    FStyles.reset(GetStylesClass().Create(this));
}

// The base styles class; a descendant item returns its own through this getter.
TcxGridClassRef<TcxCustomGridTableItemStyles, TPersistent*> TcxCustomGridTableItem::GetStylesClass()
{
    return TcxGridClassRef<TcxCustomGridTableItemStyles, TPersistent*>::Of<TcxCustomGridTableItemStyles>();
}

// Teardown runs here only when BeforeDestruction was not already called, so it runs once either
// way.
TcxCustomGridTableItem::~TcxCustomGridTableItem()
{
    if (!FTornDown) BeforeDestruction();
}

void TcxCustomGridTableItem::BeforeDestruction()
{
    // FTornDown is set before anything else, so the calls below that resolve properties do not
    // attach a default repository item again and PropertiesChanged returns early.
    if (FTornDown) return;
    FTornDown = true;
    TComponent::BeforeDestruction();
    // Dropping the repository item detaches the item as its listener and removes its editor from
    // the editing controller while the view is still known.
    SetRepositoryItem(nullptr);
    // Leaving the view hides the item, moves the focus on and removes its data-controller field;
    // this needs FGridView, so it comes before the pointers are cleared.
    if (FGridView) FGridView->RemoveItem(this);
    if (FDefaultRepositoryItem) FDefaultRepositoryItem->RemoveListener(this);
    FDefaultRepositoryItem = nullptr;
    FEffectiveProperties = nullptr;
    // Every cell view info still showing this item is told it is gone before the list is cleared.
    for (TcxGridTableDataCellViewInfo* cell : FCells) cell->ItemRemoved();
    FCells.clear();
    FEditViewData.reset();
    FEditStyle.reset();
    // The lock count is zeroed because the style it counted has just been freed.
    FEditStyleLockCount = 0;
    FProperties.reset();
}

// ---- the editor description

void TcxCustomGridTableItem::ResolveProperties()
{
    // The previous default repository item is always let go first, so the item listens to at most
    // one default at a time.
    if (FDefaultRepositoryItem) {
        FDefaultRepositoryItem->RemoveListener(this);
        FDefaultRepositoryItem = nullptr;
    }
    FEffectiveProperties = nullptr;
    if (!FGridView) return;
    // Precedence: a repository item wins over the item's own properties, which win over the
    // default editor of the value type. Without a view nothing is chosen, since the default needs
    // the binding's value type.
    if (FRepositoryItem) {
        FEffectiveProperties = FRepositoryItem->Properties();
    } else if (FProperties) {
        FEffectiveProperties = FProperties.get();
    } else if (!FTornDown && FDataBinding) {
        TcxEditRepositoryItem* def = FDataBinding->GetDefaultRepositoryItem();
        if (def) {
            // The item listens to the default repository item so that its removal reaches
            // ItemRemoved and the pointer is cleared.
            def->AddListener(this);
            FDefaultRepositoryItem = def;
            FEffectiveProperties = def->Properties();
        }
    }
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties()
{
    // Default editors registered after the item was made are found on first use.
    if (!FEffectiveProperties) ResolveProperties();
    // Each call points the properties at this item's default values provider, since properties of
    // a default repository item are shared by every item of that value type.
    if (FEffectiveProperties) InitProperties(FEffectiveProperties);
    return FEffectiveProperties;
}

void TcxCustomGridTableItem::InitProperties(TcxCustomEditProperties* AProperties)
{
    // Nothing happens for null properties or while the item has no binding.
    if (!AProperties || !FDataBinding) return;
    // The provider is set with change notification locked, and the earlier lock state is put back,
    // so this setting neither fires a change nor unlocks a lock held by a caller.
    bool locked = AProperties->IsChangeLocked();
    AProperties->SetChangedLocked(true);
    AProperties->SetDefaultValuesProvider(FDataBinding->GetDefaultValuesProvider());
    AProperties->SetChangedLocked(locked);
}

void TcxCustomGridTableItem::SetPropertiesClass(TClass AValue)
{
    // Setting the same class does nothing; a non-null class outside TcxCustomEditProperties raises
    // EConvertError before anything is changed. A null class removes the item's own properties.
    if (AValue == FPropertiesClass) return;
    if (AValue && !AValue->InheritsFrom(TcxCustomEditProperties::StaticClass()))
        throw EConvertError("无效的编辑器属性类");
    // The editing controller lets go of an editor made for the old properties before those
    // properties are freed.
    if (FProperties && FGridView && FGridView->Controller())
        FGridView->Controller()->EditingController()->RemoveEdit(FProperties.get());
    FEffectiveProperties = nullptr;
    FProperties.reset();
    FPropertiesClass = AValue;
    if (AValue) {
        // The new properties are owned by the item, name it as their owner edit, and report their
        // changes to PropertiesChanged.
        auto* props = static_cast<TcxCustomEditProperties*>(AValue->Create(nullptr));
        props->SetOwnerEdit(this);
        props->OnPropertiesChanged = [this](TObject*) { PropertiesChanged(); };
        FProperties.reset(props);
    }
    // The new properties take effect only through ResolveProperties, so a repository item, if set,
    // still wins over them.
    ResolveProperties();
    PropertiesChanged();
}

// Empty when the item has no properties of its own, even if it edits with a repository or default
// editor.
std::string TcxCustomGridTableItem::PropertiesClassName() const
{
    return FProperties ? FProperties->ClassName() : std::string();
}

void TcxCustomGridTableItem::SetPropertiesClassName(const std::string& AValue)
{
    // A name no editor registered leaves the item without own properties.
    SetPropertiesClass(cxEdit::GetRegisteredEditProperties()->FindByClassName(AValue));
}

void TcxCustomGridTableItem::SetProperties(TcxCustomEditProperties* AValue)
{
    // Settings are copied into the item's own properties; when it has none, or the source is null,
    // nothing is made or copied.
    if (FProperties && AValue) FProperties->Assign(AValue);
}

void TcxCustomGridTableItem::SetRepositoryItem(TcxEditRepositoryItem* AValue)
{
    // Setting the same repository item again changes nothing.
    if (FRepositoryItem == AValue) return;
    if (FRepositoryItem) {
        FRepositoryItem->RemoveListener(this);
        // The editing controller drops the old repository item's editor, and the item stops
        // listening to it, before the new one is taken.
        if (FGridView && FGridView->Controller())
            FGridView->Controller()->EditingController()->RemoveEdit(FRepositoryItem->Properties());
    }
    FRepositoryItem = AValue;
    if (FRepositoryItem) FRepositoryItem->AddListener(this);
    ResolveProperties();
    PropertiesChanged();
}

// Called by a repository item that is being removed. A removed default is simply looked up again
// (another registered default may be found); a removed repository item of the item's own is
// cleared through SetRepositoryItem so the editor is dropped too.
void TcxCustomGridTableItem::ItemRemoved(TObject* Sender)
{
    if (Sender == FDefaultRepositoryItem) {
        FDefaultRepositoryItem = nullptr;
        FEffectiveProperties = nullptr;
        ResolveProperties();
    }
    if (Sender == FRepositoryItem) SetRepositoryItem(nullptr);
}

void TcxCustomGridTableItem::PropertiesChanged()
{
    // Ignored during teardown. Otherwise the view's list of filterable items is rebuilt and a size
    // change is sent, since the editor affects what the item allows and how its cells measure.
    if (FTornDown) return;
    if (FGridView) FGridView->RefreshFilterableItemsList();
    Changed(true);
}

void TcxCustomGridTableItem::ValueTypeClassChanged()
{
    // A new value type may have another default editor, so the choice is made again; own
    // properties are told to refresh their derived state.
    ResolveProperties();
    if (FProperties) FProperties->Changed();
}

TcxGridClassRef<TcxCustomGridTableItemOptions, TcxCustomGridTableItem*> TcxCustomGridTableItem::GetOptionsClass()
{
    // The base options class; a descendant item returns its own through this getter.
    return TcxGridClassRef<TcxCustomGridTableItemOptions, TcxCustomGridTableItem*>::Of<TcxCustomGridTableItemOptions>();
}

// The view is the item's parent component.
TComponent* TcxCustomGridTableItem::GetParentComponent() const { return FGridView; }

void TcxCustomGridTableItem::SetParentComponent(TComponent* AValue)
{
    // Only a table view takes the item as a child; any other component is ignored.
    if (auto* view = DynamicCast<TcxCustomGridTableView>(AValue)) view->AddItem(this);
}

bool TcxCustomGridTableItem::IsLoading() const
{
    // LoadingOverride makes the item act as loaded even while it or its view is loading.
    if (LoadingOverride) return false;
    return cxControls::IsComponentLoading(const_cast<TcxCustomGridTableItem*>(this)) ||
           (FGridView && cxControls::IsComponentLoading(FGridView));
}

std::string TcxCustomGridTableItem::GetDefaultCaption() const
{
    return FDataBinding ? FDataBinding->GetDefaultCaption() : std::string();
}

// 64 pixels is the width of an item without a binding.
int TcxCustomGridTableItem::GetDefaultWidth() const { return FDataBinding ? FDataBinding->GetDefaultWidth() : 64; }

// An assigned caption, even an empty one, wins over the binding's default caption.
std::string TcxCustomGridTableItem::Caption() const { return FCaptionAssigned ? FCaption : GetDefaultCaption(); }

void TcxCustomGridTableItem::SetCaption(const std::string& AValue)
{
    // A text equal to the one shown changes nothing, whether or not a caption was assigned; any
    // other text is stored, marked assigned and reported through CaptionChanged.
    if (AValue == Caption() && FCaptionAssigned) return;
    if (AValue == Caption() && !FCaptionAssigned) {
        // The default text itself is no assignment: nothing to store.
        return;
    }
    FCaption = AValue;
    FCaptionAssigned = true;
    CaptionChanged();
}

// Stored only when it was assigned and differs from the default, so an assigned caption equal to
// the default text is not written.
bool TcxCustomGridTableItem::IsCaptionStored() const { return FCaptionAssigned && FCaption != GetDefaultCaption(); }

void TcxCustomGridTableItem::SetVisible(bool AValue)
{
    // The view rebuilds its visible list and moves the focus when needed (see
    // ItemVisibilityChanged).
    if (FVisible == AValue) return;
    FVisible = AValue;
    if (FGridView) FGridView->ItemVisibilityChanged(this, AValue);
}

int TcxCustomGridTableItem::MinWidth() const
{
    // An item that cannot be sized has its current width as its minimum.
    return const_cast<TcxCustomGridTableItem*>(this)->CanHorzSize() ? FMinWidth : Width();
}

void TcxCustomGridTableItem::SetMinWidth(int AValue)
{
    // Negative minimums become 0.
    if (AValue < 0) AValue = 0;
    if (FMinWidth == AValue) return;
    int oldWidth = Width();
    FMinWidth = AValue;
    // While loading only the value is kept; otherwise a width below the new minimum grows to it.
    // Example: width 50, minimum set to 80, then SetWidth(80).
    if (IsLoading()) return;
    if (oldWidth < FMinWidth)
        SetWidth(FMinWidth);
}

// An unassigned width follows the binding's default width.
int TcxCustomGridTableItem::Width() const { return FWidthAssigned ? FWidth : GetDefaultWidth(); }

void TcxCustomGridTableItem::SetWidth(int AValue)
{
    // The minimum applies only to sizable items, and the maximum is applied after it, so a minimum
    // above cxGridMaxItemWidth still ends at the maximum. Example: minimum 30, value 10 gives 30.
    int minimum = const_cast<TcxCustomGridTableItem*>(this)->CanHorzSize() ? FMinWidth : 0;
    if (AValue < minimum) AValue = minimum;
    AValue = std::min(AValue, cxGridMaxItemWidth);
    // An equal width is skipped only when the item is not loading and had an assigned width;
    // during loading the value is always stored and marked assigned.
    if (!IsLoading() && FWidthAssigned && AValue == FWidth) return;
    FWidth = AValue;
    FWidthAssigned = true;
    Changed(true);
}

void TcxCustomGridTableItem::SetHeaderAlignmentHorz(TAlignment AValue)
{
    // The first assignment is always stored and marked assigned, even when it equals the current
    // value, so it is written with the layout from then on.
    if (FHeaderAlignmentHorzAssigned && FHeaderAlignmentHorz == AValue) return;
    FHeaderAlignmentHorz = AValue;
    FHeaderAlignmentHorzAssigned = true;
    Changed(false);
}

void TcxCustomGridTableItem::SetHeaderAlignmentVert(TcxAlignmentVert AValue)
{
    if (FHeaderAlignmentVertAssigned && FHeaderAlignmentVert == AValue) return;
    FHeaderAlignmentVert = AValue;
    FHeaderAlignmentVertAssigned = true;
    Changed(false);
}

int TcxCustomGridTableItem::GroupIndex() const
{
    // -1 means not grouped; an item outside a view is never grouped.
    if (!FGridView) return -1;
    return FGridView->DataController()->Groups()->GetItemGroupIndex(FIndex);
}

void TcxCustomGridTableItem::SetGroupIndex(int AValue)
{
    // The visibility before the first grouping is kept when an ungrouped item becomes grouped, so
    // it can be restored when the item is ungrouped again; the hourglass shows while the data
    // controller regroups.
    if (!FGridView || GroupIndex() == AValue) return;
    THourglass wait;
    if (GroupIndex() == -1) FWasVisibleBeforeGrouping = Visible();
    FGridView->DataController()->Groups()->ChangeGroupIndex(FIndex, AValue);
}

TcxDataSortOrder TcxCustomGridTableItem::SortOrder() const
{
    // soNone outside a view; sorting lives in the data controller, not in the item.
    return FGridView ? FGridView->DataController()->GetItemSortOrder(FIndex) : soNone;
}

void TcxCustomGridTableItem::SetSortOrder(TcxDataSortOrder AValue)
{
    // Nothing happens outside a view or when the order is unchanged; the hourglass shows while the
    // data is resorted.
    if (!FGridView || SortOrder() == AValue) return;
    THourglass wait;
    FGridView->DataController()->ChangeSorting(FIndex, AValue);
}

int TcxCustomGridTableItem::SortIndex() const
{
    return FGridView ? FGridView->DataController()->GetItemSortingIndex(FIndex) : -1;
}

void TcxCustomGridTableItem::SetSortIndex(int AValue)
{
    // Same rules as SetSortOrder, for the item's place among the sorted items.
    if (!FGridView || SortIndex() == AValue) return;
    THourglass wait;
    FGridView->DataController()->ChangeSortingIndex(FIndex, AValue);
}

void TcxCustomGridTableItem::SetIndex(int AValue)
{
    // Outside a view the index cannot change, since it is the item's place in the view's list.
    if (FGridView) FGridView->ChangeItemIndex(this, AValue);
}

bool TcxCustomGridTableItem::IsLast() const
{
    // Compares the visible index with the last visible position; false outside a view.
    return FGridView && FVisibleIndex == FGridView->VisibleItemCount() - 1;
}

bool TcxCustomGridTableItem::CanFocus()
{
    // A hidden item, or one whose options forbid focusing, never takes focus; inside a view
    // focusing items also needs cell selection.
    if (!GetActuallyVisible() || !FOptions->Focusing()) return false;
    return !FGridView || FGridView->OptionsSelection()->CellSelect();
}

bool TcxCustomGridTableItem::CanIncSearch()
{
    // The editor's operations name incremental search with bit 5.
    constexpr uint16_t esoIncSearch = 0x20;
    // All of these must hold: the editor supports incremental search, the item is in a view, and
    // both the view's and the item's options allow it.
    TcxCustomEditProperties* properties = GetProperties();
    return properties && (properties->GetSupportedOperations() & esoIncSearch) && FGridView &&
           FGridView->OptionsBehavior()->IncSearch() && FOptions->IncSearch();
}

TcxCustomGridViewCellViewInfo* TcxCustomGridTableItem::GetFocusedCellViewInfo()
{
    // The cell of this item in the focused record's layout; null when there is no controller, no
    // focused record or the record is not laid out.
    if (!FGridView || !FGridView->Controller()) return nullptr;
    TcxCustomGridRecord* record = FGridView->Controller()->GetFocusedRecord();
    return record && record->ViewInfo ? record->ViewInfo->GetCellViewInfoByItem(this) : nullptr;
}

bool TcxCustomGridTableItem::IsFocusedCellViewInfoPartVisible()
{
    // True when the focused cell reaches past the visible content area on any side, that is when
    // it is cut off. Example: content 0..100 across and the cell from 90 to 120 gives true. Items
    // that cannot scroll, or have no cell, give false.
    if (!CanScroll() || !FGridView || !FGridView->TableViewInfo()) return false;
    TcxCustomGridViewCellViewInfo* cell = GetFocusedCellViewInfo();
    if (!cell) return false;
    TRect content;
    FGridView->TableViewInfo()->GetVisibleContentBounds(content);
    const TRect& r = cell->Bounds;
    return r.Left < content.Left || r.Top < content.Top || r.Right > content.Right || r.Bottom > content.Bottom;
}

// ---- in-place editing

bool TcxCustomGridTableItem::Editing() const
{
    // The item is editing when the editing controller names it as its editing item.
    return FGridView && FGridView->Controller() && FGridView->Controller()->EditingController()->EditingItem() == this;
}

void TcxCustomGridTableItem::SetEditing(bool AValue)
{
    // Asking to edit may be refused by the editing controller, so callers read Editing()
    // afterwards (as StartItemEditing does); asking to stop only acts when this item is the one
    // being edited.
    if (!FGridView || !FGridView->Controller()) return;
    TcxGridEditingController* editing = FGridView->Controller()->EditingController();
    if (AValue)
        editing->SetEditingItem(this);
    else if (editing->EditingItem() == this)
        editing->SetEditingItem(nullptr);
}

bool TcxCustomGridTableItem::CanEdit()
{
    // All must hold: the item is in a view and can take focus, the view's and the item's options
    // allow editing, the focused record has cells and the data controller allows edits.
    if (!FGridView || !CanFocus() || !FGridView->OptionsData()->Editing() || !FOptions->Editing()) return false;
    TcxCustomGridRecord* record = FGridView->Controller()->GetFocusedRecord();
    if (!record || !record->HasCells()) return false;
    return (FGridView->DataController()->GetEditOperations() & ceoEdit) != 0;
}

bool TcxCustomGridTableItem::InitEditing()
{
    // Editing starts in the data controller by the item's index; false outside a view.
    return FGridView && FGridView->DataController()->StartItemEditing(FIndex);
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties(TcxCustomGridRecord* ARecord)
{
    // Properties for one record: the item's properties may be swapped per record by
    // OnGetProperties, and whatever comes out is pointed at this item's provider.
    TcxCustomEditProperties* properties = DoGetProperties(ARecord);
    if (properties) InitProperties(properties);
    return properties;
}

TcxCustomEditProperties* TcxCustomGridTableItem::DoGetProperties(TcxCustomGridRecord* ARecord)
{
    // Starts from the item's resolved properties, which the handler may replace for this record.
    TcxCustomEditProperties* properties = GetProperties();
    if (OnGetProperties) OnGetProperties(this, ARecord, properties);
    return properties;
}

Variant TcxCustomGridTableItem::GetEditValue()
{
    // Without a controller or focused record there is no value to read, so an empty variant is
    // returned.
    if (!FGridView || !FGridView->Controller() || !FGridView->Controller()->GetFocusedRecord()) return Variant();
    TcxGridEditingController* editing = FGridView->Controller()->EditingController();
    // The open editor's active properties are used when it edits this item, since they decide the
    // value source of what is being edited; otherwise the properties for the focused record are
    // used.
    TcxCustomEditProperties* properties = editing->EditingItem() == this && editing->Edit()
                                              ? editing->Edit()->ActiveProperties()
                                              : GetProperties(FGridView->Controller()->GetFocusedRecord());
    return FGridView->DataController()->GetEditValue(FIndex, EditValueSourceOf(properties));
}

void TcxCustomGridTableItem::SetEditValue(const Variant& AValue)
{
    if (!FGridView || !FGridView->Controller()) return;
    TcxGridEditingController* editing = FGridView->Controller()->EditingController();
    TcxCustomEditProperties* properties = editing->EditingItem() == this && editing->Edit()
                                              ? editing->Edit()->ActiveProperties()
                                              : GetProperties(FGridView->Controller()->GetFocusedRecord());
    // The value is written by the item's index, as value, display text or key depending on the
    // properties, with the same choice of properties as GetEditValue.
    FGridView->DataController()->SetEditValue(FIndex, AValue, EditValueSourceOf(properties));
}

bool TcxCustomGridTableItem::Focused() const
{
    return FGridView && FGridView->Controller() && FGridView->Controller()->FocusedItem() == this;
}

void TcxCustomGridTableItem::SetFocused(bool AValue)
{
    // Focusing goes through the controller; unfocusing moves the focus to the next focusable item
    // after this one, wrapping around, rather than leaving no item focused.
    if (!FGridView || !FGridView->Controller()) return;
    if (AValue)
        FGridView->Controller()->SetFocusedItem(this);
    else if (Focused())
        FGridView->Controller()->FocusNextItem(VisibleIndex(), true, true, false);
}

bool TcxCustomGridTableItem::CanMove()
{
    // An item that is both first and last is the only visible one and has nowhere to move.
    if (IsFirst() && IsLast()) return false;
    return IsMovable();
}

bool TcxCustomGridTableItem::IsMovable() { return FOptions->Moving(); }

void TcxCustomGridTableItem::CaptionChanged()
{
    // A caption change is drawn only where the caption shows: a visible item or a grouped item;
    // otherwise nothing is sent.
    if (GetActuallyVisible() || GroupIndex() != -1) Changed(false);
}

void TcxCustomGridTableItem::Changed(bool ASize)
{
    // Outside a view changes go nowhere; ASize picks a size change over a layout change.
    if (!FGridView) return;
    if (ASize)
        FGridView->SizeChanged();
    else
        FGridView->LayoutChanged();
}

void TcxCustomGridTableItem::DataChanged()
{
    if (FDataBinding) FDataBinding->DataChanged();
}

void TcxCustomGridTableItem::SetGridView(TcxCustomGridTableView* AValue)
{
    // The binding is made from the view's binding class when the item joins a view and freed when
    // it leaves; properties are resolved again because the default editor depends on the binding.
    FGridView = AValue;
    if (AValue)
        FDataBinding.reset(AValue->GetItemDataBindingClass().Create(this));
    else
        FDataBinding.reset();
    ResolveProperties();
}

void TcxCustomGridTableItem::DoGetDisplayText(TObject* ARecord, std::string& AText)
{
    // The handler may rewrite the text shown for the record.
    if (OnGetDisplayText) OnGetDisplayText(this, ARecord, AText);
}

void TcxCustomGridTableItem::DoGetFilterDisplayText(const Variant& AValue, std::string& ADisplayText)
{
    if (OnGetFilterDisplayText) OnGetFilterDisplayText(this, AValue, ADisplayText);
}

void TcxCustomGridTableItem::DoGetFilterValues(TcxDataFilterValueList* AValueList)
{
    if (OnGetFilterValues) OnGetFilterValues(this, AValueList);
}

// Caption and width go back to their defaults; a size change follows since the width may change.
void TcxCustomGridTableItem::RestoreDefaults()
{
    FCaptionAssigned = false;
    FWidthAssigned = false;
    Changed(true);
}

std::string TcxCustomGridTableItem::GetStoredObjectName()
{
    // Layouts stored with a storing name identify items by their numeric ID; otherwise by
    // component name.
    if (FGridView && !FGridView->StoringName.empty()) return std::to_string(FID);
    return Name();
}

bool TcxCustomGridTableItem::GetStoredProperties(TStrings* AProperties)
{
    // The properties an item writes to a stored layout; each must be handled in
    // GetStoredPropertyValue and SetStoredPropertyValue.
    for (const char* name : {"AlignmentHorz", "Index", "Visible", "SortOrder", "SortIndex"}) AProperties->Add(name);
    return true;
}

Variant TcxCustomGridTableItem::GetStoredPropertyValue(const std::string& AName)
{
    if (AName == "AlignmentHorz") {
        TcxCustomEditProperties* p = GetProperties();
        // Alignment is read from the editor properties; without properties left justify is
        // written.
        return Variant(int(p ? p->Alignment()->Horz() : taLeftJustify));
    }
    if (AName == "Index") return Variant(FIndex);
    if (AName == "Visible") return Variant(Visible());
    // The sort order is written as a byte value of the enumeration.
    if (AName == "SortOrder") return Variant(uint8_t(SortOrder()));
    if (AName == "SortIndex") return Variant(SortIndex());
    // A name not listed gives Null.
    return Null();
}

void TcxCustomGridTableItem::SetStoredPropertyValue(const std::string& AName, const Variant& AValue)
{
    // A stored value no setting has (a damaged layout) is passed over.
    if (AName == "AlignmentHorz") {
        TcxCustomEditProperties* p = GetProperties();
        const int value = AValue.AsInteger();
        // Only the range from left justify to center is accepted; any other integer leaves the
        // alignment as it is.
        if (value < taLeftJustify || value > taCenter) return;
        auto horz = TAlignment(value);
        if (!p || p->Alignment()->Horz() == horz) return;
        // A default editor is shared: the item takes properties of its own first.
        if (!FRepositoryItem && !FProperties) {
            // The item's own properties are made of the same class as the shared ones and filled
            // from them, then read again, so only this item's alignment changes.
            SetPropertiesClass(p->ClassType());
            FProperties->Assign(p);
            p = GetProperties();
        }
        p->Alignment()->SetHorz(horz);
    } else if (AName == "Index")
        SetIndex(AValue.AsInteger());
    else if (AName == "Visible")
        SetVisible(AValue.AsBoolean());
    else if (AName == "SortOrder") {
        const int value = AValue.AsInteger();
        // A sort order outside the enumeration's range is ignored.
        if (value >= soNone && value <= soDescending) SetSortOrder(TcxDataSortOrder(value));
    }
    else if (AName == "SortIndex")
        SetSortIndex(AValue.AsInteger());
}

void TcxCustomGridTableItem::Assign(TPersistent* Source)
{
    // Only another table item is copied member by member; any other source goes to
    // TComponent::Assign.
    auto* src = DynamicCast<TcxCustomGridTableItem>(Source);
    if (!src) {
        TComponent::Assign(Source);
        return;
    }
    // The binding comes first so the value type is in place before properties are resolved by the
    // setters below.
    if (FDataBinding && src->FDataBinding) FDataBinding->Assign(src->FDataBinding.get());
    FCaptionAssigned = src->FCaptionAssigned;
    FCaption = src->FCaption;
    // The group index is set through the view, so it only takes effect when this item is in a
    // view.
    SetGroupIndex(src->GroupIndex());
    FHeaderAlignmentHorz = src->FHeaderAlignmentHorz;
    FHeaderAlignmentHorzAssigned = src->FHeaderAlignmentHorzAssigned;
    FHeaderAlignmentVert = src->FHeaderAlignmentVert;
    FHeaderAlignmentVertAssigned = src->FHeaderAlignmentVertAssigned;
    SetMinWidth(src->FMinWidth);
    FOptions->Assign(src->FOptions.get());
    FStyles->Assign(src->FStyles.get());
    // The properties class is set before the properties themselves, so there is an object of the
    // right class to copy them into.
    SetPropertiesClass(src->FPropertiesClass);
    SetProperties(src->Properties());
    // The repository item follows, so it wins over the copied properties exactly as it did on the
    // source.
    SetRepositoryItem(src->FRepositoryItem);
    SetSortOrder(src->SortOrder());
    SetTag(src->Tag());
    SetVisible(src->Visible());
    // The width comes after the minimum width so the copied width is clamped by it; an unassigned
    // width is left to follow the default.
    FWidthAssigned = src->FWidthAssigned;
    if (FWidthAssigned) SetWidth(src->FWidth);
    OnGetDisplayText = src->OnGetDisplayText;
    OnGetFilterDisplayText = src->OnGetFilterDisplayText;
    OnGetFilterValues = src->OnGetFilterValues;
}

// ---- records -------------------------------------------------------------------------------------------------

void TcxCustomGridRecord::Collapse(bool) { throw EcxGridAbstractError("抽象方法错误"); }
// Expanding and collapsing are supplied by record classes that can expand; on this class both
// raise the abstract error.
void TcxCustomGridRecord::Expand(bool) { throw EcxGridAbstractError("抽象方法错误"); }

TcxCustomGridTableView* TcxCustomGridRecord::GridView() const { return FViewData->GridView(); }
TcxCustomDataController* TcxCustomGridRecord::DataController() const { return FViewData->DataController(); }

bool TcxCustomGridRecord::HasValidRecordIndex() const
{
    // The row's record index must fall within the data controller's records.
    return FRowInfo.RecordIndex >= 0 && FRowInfo.RecordIndex < DataController()->GetRecordCount();
}

// Compares with the view data's record count; the new item record has index -1 and is never last.
bool TcxCustomGridRecord::IsLast() const { return FIndex == FViewData->RecordCount() - 1; }

bool TcxCustomGridRecord::IsLastChild(int ALevelDistance)
{
    // Example: the record at level 2 with ALevelDistance 1 is the last child when the next
    // record's level is below 1, that is at level 0.
    if (IsLast()) return true;
    TcxCustomGridRecord* next = FViewData->GetRecordByIndex(FIndex + 1);
    return next && next->Level() < Level() - ALevelDistance;
}

bool TcxCustomGridRecord::IsVisible()
{
    // The new item record is always treated as visible; other records need a layout among the
    // visible ones.
    if (IsNewItemRecord()) return true;
    if (!ViewInfo) return false;
    TcxCustomGridRecordsViewInfo* records = ViewInfo->RecordsViewInfo();
    // Only the first VisibleCount laid-out records count; ones laid out past that are not visible.
    for (int i = 0; i < records->Count() && i < records->VisibleCount(); ++i)
        if (records->ItemAt(i) == ViewInfo) return true;
    return false;
}
bool TcxCustomGridRecord::IsNewItemRecord() const { return FViewData->NewItemRecord() == this; }
bool TcxCustomGridRecord::IsEditing() const { return FViewData->EditingRecord() == this; }

bool TcxCustomGridRecord::DrawFocused() { return GridView()->DrawRecordFocused(this); }
bool TcxCustomGridRecord::DrawSelected() { return GridView()->DrawRecordSelected(this); }

// Top-level records of a detail view hang under the master's record; deeper records look back for
// the nearest earlier record of a lower level.
TcxCustomGridRecord* TcxCustomGridRecord::GetParentRecord()
{
    if (FRowInfo.Level == 0) {
        // A detail's top records hang below the master's record.
        TcxCustomGridView* master = GridView()->MasterGridView();
        auto* masterView = DynamicCast<TcxCustomGridTableView>(master);
        // A master that is not a table view gives no parent record.
        if (!masterView) return nullptr;
        return masterView->ViewData()->GetRecordByIndex(GridView()->MasterGridRecordIndex());
    }
    // Example: records at levels 0, 1, 2 with indexes 0 to 2; the record at index 2 (level 2) gets
    // index 1 as parent.
    for (int i = FIndex - 1; i >= 0; --i) {
        TcxCustomGridRecord* r = FViewData->GetRecord(i);
        if (r->Level() < FRowInfo.Level) return r;
    }
    return nullptr;
}

bool TcxCustomGridRecord::GetSelected()
{
    // The new item record counts as selected while its row is focused.
    if (IsNewItemRecord()) return DataController()->IsNewItemRowFocused();
    return DataController()->IsRowSelected(FIndex);
}

void TcxCustomGridRecord::SetSelected(bool AValue)
{
    // The new item record is selected by focusing its row, and only when the value actually
    // changes.
    if (IsNewItemRecord()) {
        if (AValue != GetSelected()) DataController()->SetNewItemRowFocused(AValue);
        return;
    }
    // Outside multi-select the request is ignored; selection then follows the focus.
    if (DataController()->MultiSelect()) DataController()->ChangeRowSelection(FIndex, AValue);
}

std::string TcxCustomGridRecord::GetDisplayText(int AItemIndex)
{
    // The data controller's text comes first, then the view lets the item's handler change it.
    std::string text = DataController()->GetRowDisplayText(FRowInfo, AItemIndex);
    GridView()->DoGetDisplayText(this, AItemIndex, text);
    return text;
}

int TcxCustomGridRecord::GetValueCount() { return DataController()->GetItemCount(); }

Variant TcxCustomGridRecord::GetValue(int AItemIndex) { return DataController()->GetRowValue(FRowInfo, AItemIndex); }

// The new item record has no row, so its info is built fresh at level 0 with the controller's
// new-item record index; other records reread their row info by index.
void TcxCustomGridRecord::RefreshRecordInfo()
{
    if (IsNewItemRecord()) {
        FRowInfo = TcxDataControllerRowInfo{};
        FRowInfo.Level = 0;
        FRowInfo.RecordIndex = DataController()->GetNewItemRecordIndex();
    } else {
        FRowInfo = DataController()->GetRowInfo(FIndex);
    }
}

void TcxCustomGridRecord::KeyDown(WORD& AKey, TShiftState AShift)
{
    // Enter (also with Shift), F2 and the input method's key start editing the focused item.
    bool noMods = !AShift.Contains(ssShift) && !AShift.Contains(ssAlt) && !AShift.Contains(ssCtrl);
    bool onlyShift = AShift.Contains(ssShift) && !AShift.Contains(ssAlt) && !AShift.Contains(ssCtrl);
    if ((AKey == VK_RETURN && (noMods || onlyShift)) || ((AKey == VK_F2 || AKey == VK_PROCESSKEY) && noMods)) {
        TcxCustomGridTableController* controller = Controller();
        TcxCustomGridTableItem* item = controller->FocusedItem();
        if (HasCells() && item) {
            // Nothing of the record is read after this: editing may renew the record handles.
            WORD key = AKey;
            item->SetEditing(true);
            // The input method's key is left in place so the text it composes still arrives; any
            // other key that opened the editor is marked handled.
            if (item->Editing() && key != VK_PROCESSKEY) AKey = 0;
        }
        return;
    }
    // The keys below act only on expandable records; each of them is consumed even when nothing
    // changes, such as Left on a collapsed record.
    if (!GetExpandable()) return;
    switch (AKey) {
    case VK_LEFT:
        AKey = 0;
        if (GetExpanded()) Collapse(false);
        break;
    case VK_RIGHT:
        AKey = 0;
        if (!GetExpanded()) Expand(false);
        break;
    case VK_ADD:
        AKey = 0;
        Expand(false);
        break;
    case VK_SUBTRACT:
        AKey = 0;
        Collapse(false);
        break;
    case VK_MULTIPLY:
        AKey = 0;
        Expand(true);
        break;
    default: break;
    }
}

// The single byte is widened as an unsigned value, so bytes above 127 stay positive.
void TcxCustomGridRecord::KeyPress(char& AKey) { KeyPressChar(AKey, char32_t(static_cast<unsigned char>(AKey))); }

void TcxCustomGridRecord::KeyPressChar(char& AKey, char32_t AChar)
{
    // A key handled earlier swallows exactly one following character.
    if (KeyHandled) {
        KeyHandled = false;
        AKey = 0;
        return;
    }
    // Control characters below 32 are passed over, except backspace and the two codes listed;
    // printable characters open the editor of the focused item with that character.
    if (AChar != VK_BACK && AChar != 22 && AChar != 24 && AChar < 32) return;
    TcxCustomGridTableController* controller = Controller();
    TcxCustomGridTableItem* item = controller->FocusedItem();
    if (!HasCells() || !item) return;
    AKey = 0;
    controller->EditingController()->ShowEditByKey(item, AChar);
}

void TcxCustomGridRecord::SetExpanded(bool AValue)
{
    // Only a real change on an expandable record calls Expand or Collapse.
    if (GetExpanded() == AValue || !GetExpandable()) return;
    if (AValue)
        Expand(false);
    else
        Collapse(false);
}

TcxCustomGridTableViewData::~TcxCustomGridTableViewData()
{
    // The new item record goes before the row records.
    FNewItemRecord.reset();
    FRecords.clear();
}

// Empty class references: creating records from them raises the abstract error, so a descendant
// view data supplies the real classes.
TcxCustomGridRecordClass TcxCustomGridTableViewData::GetRecordClass(const TcxDataControllerRowInfo&) { return {}; }
TcxCustomGridRecordClass TcxCustomGridTableViewData::GetNewItemRecordClass() { return {}; }

TcxCustomGridTableView* TcxCustomGridTableViewData::GridView() const
{
    return static_cast<TcxCustomGridTableView*>(TcxCustomGridViewData::GridView());
}

TcxCustomDataController* TcxCustomGridTableViewData::DataController() const { return GridView()->DataController(); }

// Records are created on first request for a row and kept until the record slots are rebuilt; the
// index is not checked here, so callers check it first (GetRecordByIndex, IsRecordIndexValid).
TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecord(int AIndex)
{
    auto& slot = FRecords[size_t(AIndex)];
    if (!slot) {
        TcxDataControllerRowInfo info = DataController()->GetRowInfo(AIndex);
        slot.reset(GetRecordClass(info).Create(this, AIndex, info));
    }
    return slot.get();
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordByIndex(int AIndex)
{
    // Returns null for an invalid row index instead of creating anything.
    return IsRecordIndexValid(AIndex) ? GetRecord(AIndex) : nullptr;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordByRecordIndex(int ARecordIndex)
{
    // The new item record is matched by the controller's new-item record index before any row
    // lookup.
    if (FNewItemRecord && ARecordIndex == DataController()->GetNewItemRecordIndex()) return FNewItemRecord.get();
    return GetRecordByIndex(DataController()->GetRowIndexByRecordIndex(ARecordIndex, false));
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetEditingRecord()
{
    TcxCustomDataController* dc = DataController();
    // The record being edited in the data controller, or null when it is not editing.
    return dc->IsEditing() ? GetRecordByRecordIndex(dc->GetEditingRecordIndex()) : nullptr;
}

void TcxCustomGridTableViewData::FreeNewItemRecord()
{
    // The record being edited may be the one that goes.
    if (FEditingRecord && FEditingRecord == FNewItemRecord.get()) FEditingRecord = nullptr;
    FNewItemRecord.reset();
}

void TcxCustomGridTableViewData::CheckNewItemRecord()
{
    // The record is freed when the view should not have one, made when it should and is missing,
    // and otherwise kept.
    if (!HasNewItemRecord()) {
        FreeNewItemRecord();
        return;
    }
    if (FNewItemRecord) return;
    TcxDataControllerRowInfo info{};
    info.Level = 0;
    info.RecordIndex = DataController()->GetNewItemRecordIndex();
    // Index -1 marks it as a record outside the row list.
    FNewItemRecord.reset(GetNewItemRecordClass().Create(this, -1, info));
}

void TcxCustomGridTableViewData::RecreateNewItemRecord()
{
    // Only a view that has a new item record gets it rebuilt, so its record info and class are
    // fresh.
    if (!HasNewItemRecord()) return;
    FreeNewItemRecord();
    CheckNewItemRecord();
}

void TcxCustomGridTableViewData::DestroyRecords()
{
    // The editing record pointer is cleared unless it is the new item record, which survives this.
    if (FEditingRecord && !FEditingRecord->IsNewItemRecord()) FEditingRecord = nullptr;
    for (auto& r : FRecords) r.reset();
}

void TcxCustomGridTableViewData::SetRecordCount(int ACount)
{
    // The new item record is rebuilt, all row records freed, and one empty slot per row made (a
    // negative count gives none); records are then made again lazily by GetRecord.
    RecreateNewItemRecord();
    DestroyRecords();
    FRecords.clear();
    FRecords.resize(size_t(std::max(ACount, 0)));
    UpdateEditingRecord();
    // The editing record is found again among the new slots before the size change is sent.
    GridView()->SizeChanged(GridView()->IsPattern());
}

void TcxCustomGridTableViewData::ExpandAll(bool ARecursive)
{
    // The count is read again on each pass, so children that expanding inserts after a record are
    // visited too when the loop reaches them.
    for (int i = 0; i < RecordCount(); ++i) {
        TcxCustomGridRecord* r = GetRecord(i);
        if (r->GetExpandable()) r->Expand(ARecursive);
    }
}

void TcxCustomGridTableViewData::CollapseAll(bool ARecursive)
{
    // Going from the end, collapsing a record only removes rows after it, so the indexes still to
    // visit stay in place; indexes that no longer exist are skipped.
    for (int i = RecordCount() - 1; i >= 0; --i) {
        if (!IsRecordIndexValid(i)) continue;
        TcxCustomGridRecord* r = GetRecord(i);
        if (r->GetExpandable()) r->Collapse(ARecursive);
    }
}

void TcxCustomGridTableViewData::RefreshRecords()
{
    if (FNewItemRecord) FNewItemRecord->RefreshRecordInfo();
    for (auto& r : FRecords)
        if (r && r->Index() < DataController()->GetRowCount()) r->RefreshRecordInfo();
    UpdateEditingRecord();
}

// ---- record hit tests -------------------------------------------------------------------------------------

TcxCustomGridRecord* TcxGridRecordHitTest::GridRecord() const
{
    // The record is looked up from the stored index at each call, so a hit test never holds a
    // record that may since have been freed.
    if (!ViewData) return nullptr;
    if (IsNewItemRecord) return ViewData->NewItemRecord();
    return ViewData->GetRecordByIndex(RecordIndex);
}

void TcxGridRecordHitTest::SetGridRecord(TcxCustomGridRecord* ARecord)
{
    // Only the view data, row index and new-item flag are kept, not the record itself.
    ViewData = ARecord ? ARecord->ViewData() : nullptr;
    RecordIndex = ARecord ? ARecord->Index() : -1;
    IsNewItemRecord = ARecord && ARecord->IsNewItemRecord();
}

// ---- the view's items --------------------------------------------------------------------------------------

TcxCustomGridTableView::~TcxCustomGridTableView() = default;

void TcxCustomGridTableView::BeforeDestruction()
{
    // In-place editing ends before the view goes; nothing of the edit is kept.
    if (Controller()) {
        // Any error while closing the editor is swallowed, so the view's destruction always goes
        // on.
        try {
            Controller()->EditingController()->HideEdit(false);
        } catch (...) {
        }
    }
    TcxCustomGridView::BeforeDestruction();
}

bool TcxCustomGridTableView::StartItemEditing(int AItemIndex)
{
    // An invalid index gives false; otherwise the answer is whether the editor actually opened.
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return false;
    TcxCustomGridTableItem* item = GetItem(AItemIndex);
    item->SetEditing(true);
    return item->Editing();
}

void TcxCustomGridTableView::UpdateData()
{
    if (Controller()) Controller()->EditingController()->UpdateValue();
}

bool TcxCustomGridTableView::GetGridTabStop()
{
    // The view is not a tab stop while an editor is open.
    return TcxCustomGridView::GetGridTabStop() && !(Controller() && Controller()->IsEditing());
}

bool TcxCustomGridTableView::IsControlFocused()
{
    // An open editor with focus counts as focus on the view.
    return TcxCustomGridView::IsControlFocused() ||
           (Controller() && Controller()->EditingController()->IsEditFocused());
}

TcxGridClassRef<TcxCustomDataController, TComponent*> TcxCustomGridTableView::GetDataControllerClass()
{
    return TcxGridClassRef<TcxCustomDataController, TComponent*>::Of<TcxGridDataController>();
}

TcxCustomDataController* TcxCustomGridTableView::DataController() const
{
    return TcxCustomGridView::DataController();
}

IcxGridDataController* TcxCustomGridTableView::GridDataController() const
{
    // Null when the data controller does not implement the grid interface; the calls that use it
    // assume a TcxGridDataController or one like it.
    return dynamic_cast<IcxGridDataController*>(TcxCustomGridView::DataController());
}

void TcxCustomGridTableView::DestroyHandlers()
{
    // Items are freed first, while the controller still exists, since freeing an item reaches the
    // editing controller through RemoveItem.
    ClearItems();
    FNavigatorButtons.reset();
    TcxCustomGridView::DestroyHandlers();
    FNavigatorNotifier.reset();
}

TcxGridItemDataBindingClass TcxCustomGridTableView::GetItemDataBindingClass()
{
    return GridDataController()->GetItemDataBindingClass();
}

void TcxCustomGridTableView::RenumberItems()
{
    // Each item's index field is set to its place in the list.
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->SetIndexField(int(i));
}

void TcxCustomGridTableView::AddItem(TcxCustomGridTableItem* AItem)
{
    // The steps are ordered: index first, then an ID from the counter, then the data-controller
    // field, then the view (which makes the binding that reads that field), then visibility and
    // the filterable list.
    FItems.push_back(AItem);
    RenumberItems();
    AItem->SetID(FNextID++);
    DataController()->AddItem(AItem);
    AItem->SetGridView(this);
    AItem->SetVisible(true);
    RefreshFilterableItemsList();
}

void TcxCustomGridTableView::RemoveItem(TcxCustomGridTableItem* AItem)
{
    // An item not in the view is ignored.
    auto it = std::find(FItems.begin(), FItems.end(), AItem);
    if (it == FItems.end()) return;
    // The incremental search option no longer names the removed item.
    if (FOptionsBehavior && FOptionsBehavior->IncSearchItem() == AItem) FOptionsBehavior->SetIncSearchItem(nullptr);
    if (Controller()) {
        // The item's editor goes with it.
        TcxGridEditingController* editing = Controller()->EditingController();
        editing->ItemRemoved(AItem);
        if (AItem->Properties()) editing->RemoveEdit(AItem->Properties());
    }
    // Hiding first moves the focus away and drops it from the visible list while the item is still
    // in place.
    AItem->SetVisible(false);
    FItems.erase(std::find(FItems.begin(), FItems.end(), AItem));
    AItem->SetIndexField(-1);
    RenumberItems();
    AItem->SetGridView(nullptr);
    // The data-controller field goes after the binding is freed by SetGridView(nullptr).
    if (DataController()) DataController()->RemoveItem(AItem);
    // The last given identifier is given again; an earlier one leaves a gap.
    if (AItem->ID() == FNextID - 1) --FNextID;
    RefreshFilterableItemsList();
}

void TcxCustomGridTableView::ChangeItemIndex(TcxCustomGridTableItem* AItem, int AIndex)
{
    // Example: with 5 items, a target of 9 becomes 4 and -2 becomes 0; an item already at the
    // target stays.
    if (FItems.empty()) return;
    AIndex = std::clamp(AIndex, 0, ItemCount() - 1);
    if (AItem->Index() == AIndex) return;
    FItems.erase(FItems.begin() + AItem->Index());
    FItems.insert(FItems.begin() + AIndex, AItem);
    RenumberItems();
    // Only a visible item changes the visible order; the data controller then renumbers its
    // fields.
    if (AItem->Visible()) RefreshVisibleItemsList();
    DataController()->UpdateItemIndexes();
}

void TcxCustomGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible)
{
    TcxCustomGridTableController* controller = Controller();
    // A shown item is focused when no item had focus.
    if (AVisible) {
        RefreshVisibleItemsList();
        SizeChanged();
        if (controller && !controller->FocusedItem()) controller->SetFocusedItem(AItem);
        return;
    }
    if (controller) {
        // A running incremental search on the hidden item is ended.
        if (controller->GetIncSearchingItem() == AItem) controller->CancelIncSearching();
        // The focus moves on to the next item that can take it, from where the hidden one stood.
        if (controller->FocusedItem() == AItem)
            if (!controller->FocusNextItem(AItem->VisibleIndex(), true, true, false)) controller->SetFocusedItem(nullptr);
    }
    // The visible list is rebuilt only after the focus moved, so the hidden item's visible index
    // still marks where to search from.
    RefreshVisibleItemsList();
    SizeChanged();
}

void TcxCustomGridTableView::RefreshVisibleItemsList()
{
    FVisibleItems.clear();
    for (TcxCustomGridTableItem* item : FItems)
        if (item->GetActuallyVisible()) FVisibleItems.push_back(item);
    // The order may still read the items' previous visible indexes.
    OrderVisibleItems(FVisibleItems);
    // All items are reset to -1 first, so hidden items end with visible index -1 and visible ones
    // with their place in the ordered list.
    for (TcxCustomGridTableItem* item : FItems) item->SetVisibleIndexField(-1);
    for (size_t i = 0; i < FVisibleItems.size(); ++i) FVisibleItems[i]->SetVisibleIndexField(int(i));
}

void TcxCustomGridTableView::RefreshFilterableItemsList()
{
    // Rebuilt from scratch in item order; the filter builder reads items by position in this list.
    FFilterableItems.clear();
    for (TcxCustomGridTableItem* item : FItems)
        if (item->IsFilterable()) FFilterableItems.push_back(item);
}

void TcxCustomGridTableView::ItemValueTypeClassChanged(int AItemIndex)
{
    // An index out of range is ignored.
    if (AItemIndex >= 0 && AItemIndex < ItemCount()) GetItem(AItemIndex)->ValueTypeClassChanged();
}

TcxCustomGridTableItem* TcxCustomGridTableView::CreateItem()
{
    // The view's item class; a view that gives none raises the abstract error.
    TClass cls = GetItemClass();
    if (!cls) throw EcxGridAbstractError("抽象方法错误");
    // Items are owned by the view's owner, not the view; a class that is not a table item raises
    // EConvertError.
    auto* item = DynamicCast<TcxCustomGridTableItem>(cls->Create(Owner()));
    if (!item) throw EConvertError("无效的表格项类");
    AddItem(item);
    return item;
}

void TcxCustomGridTableView::ClearItems()
{
    // An empty view only resets the ID counter.
    if (FItems.empty()) {
        FNextID = 0;
        return;
    }
    BeginUpdate();
    try {
        while (!FItems.empty()) FreeObject(FItems.back());
    } catch (...) {
        EndUpdate();
        throw;
    }
    // The counter goes back to 0 only after every item is gone, so new items start again from ID
    // 0.
    FNextID = 0;
    EndUpdate();
}

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByID(int AID) const
{
    // Linear search; null when no item has that ID.
    for (TcxCustomGridTableItem* item : FItems)
        if (item->ID() == AID) return item;
    return nullptr;
}

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByName(const std::string& AName) const
{
    for (TcxCustomGridTableItem* item : FItems)
        if (item->Name() == AName) return item;
    return nullptr;
}

int TcxCustomGridTableView::IndexOfItem(TcxCustomGridTableItem* AItem) const
{
    auto it = std::find(FItems.begin(), FItems.end(), AItem);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TcxCustomGridTableView::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    TcxCustomGridView::GetChildren(Proc, Root);
    // Only items owned by Root are reported, after the base class's children.
    for (TcxCustomGridTableItem* item : FItems)
        if (item->Owner() == Root) Proc(item);
}

void TcxCustomGridTableView::SetName(const std::string& ANewName)
{
    std::string oldName = Name();
    TcxCustomGridView::SetName(ANewName);
    // Nothing is renamed when the name did not change or the old name was empty.
    if (Name() == oldName || oldName.empty()) return;
    // The item list is copied into TComponent pointers for the index-based getter RenameComponents
    // takes.
    std::vector<TComponent*> items(FItems.begin(), FItems.end());
    cxGridCommon::RenameComponents(this, Owner(), Name(), [&](int i) { return items[size_t(i)]; }, int(items.size()),
                                   oldName);
}

TcxGridViewHandlerClass<TcxCustomGridViewData> TcxCustomGridTableView::GetViewDataClass()
{
    // The view data class of this view; it hands out empty record classes, which descendants
    // replace.
    return TcxGridViewHandlerClass<TcxCustomGridViewData>::Of<TcxCustomGridTableViewData>();
}

void TcxCustomGridTableView::DoGetDisplayText(TcxCustomGridRecord* ARecord, int AItemIndex, std::string& AText)
{
    // An index out of range leaves the text as it is.
    if (AItemIndex >= 0 && AItemIndex < ItemCount()) GetItem(AItemIndex)->DoGetDisplayText(ARecord, AText);
}

void TcxCustomGridTableView::AssignLayout(TcxCustomGridView* ASource)
{
    // Only a table view source is copied member by member; others go to the base.
    auto* src = DynamicCast<TcxCustomGridTableView>(ASource);
    if (!src) {
        TcxCustomGridView::AssignLayout(ASource);
        return;
    }
    BeginUpdate();
    try {
        // The update bracket around the whole copy means the view is laid out once, after all
        // items and options are in place.
        ClearItems();
        for (TcxCustomGridTableItem* srcItem : src->FItems) {
            TcxCustomGridTableItem* item = CreateItem();
            // Each copy takes the source item's ID, overwriting the one CreateItem gave it, so
            // stored layouts that name items by ID still match.
            item->SetID(srcItem->ID());
            item->Assign(srcItem);
        }
        // The counter is copied after the items, so the next item made does not reuse an ID the
        // source already gave.
        FNextID = src->FNextID;
        FFiltering->Assign(src->FFiltering);
        FNavigatorButtons->Assign(src->FNavigatorButtons.get());
        FOptionsBehavior->Assign(src->FOptionsBehavior);
        FOptionsCustomize->Assign(src->FOptionsCustomize);
        FOptionsData->Assign(src->FOptionsData);
        OnCanSelectRecord = src->OnCanSelectRecord;
        OnCellClick = src->OnCellClick;
        OnCustomDrawCell = src->OnCustomDrawCell;
        OnEditing = src->OnEditing;
        OnEditChanged = src->OnEditChanged;
        OnEditValueChanged = src->OnEditValueChanged;
        OnFilterControlDialogShow = src->OnFilterControlDialogShow;
        OnFocusedItemChanged = src->OnFocusedItemChanged;
        OnFocusedRecordChanged = src->OnFocusedRecordChanged;
        OnInitEdit = src->OnInitEdit;
        OnSelectionChanged = src->OnSelectionChanged;
        OnTopRecordIndexChanged = src->OnTopRecordIndexChanged;
        TcxCustomGridView::AssignLayout(ASource);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- filter dialogs and look -----------------------------------------------------------------------------

namespace {
TcxGridFilterDialogs& FilterDialogsSlot()
{
    // One set of dialog functions for the whole program, empty until SetFilterDialogs fills it;
    // RunCustomizeDialog checks each function before calling it.
    static TcxGridFilterDialogs dialogs;
    return dialogs;
}
}  // namespace

namespace cxGridCustomTableView {
void SetFilterDialogs(const TcxGridFilterDialogs& ADialogs) { FilterDialogsSlot() = ADialogs; }
const TcxGridFilterDialogs& FilterDialogs() { return FilterDialogsSlot(); }

TObject* CreateDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex)
{
    // A link object is made only by a relation whose item is a grid level; otherwise null.
    auto* level = ARelation ? DynamicCast<TcxGridLevel>(ARelation->Item()) : nullptr;
    return level ? level->CreateLinkObject(ARelation, ARecordIndex) : nullptr;
}

TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* ALinkObject)
{
    // A link object that is a grid view gives its data controller; anything else gives null.
    auto* view = DynamicCast<TcxCustomGridView>(ALinkObject);
    return view ? view->DataController() : nullptr;
}

int GetExpandButtonSide(TcxCustomLookAndFeelPainterClass APainter)
{
    // The standard look draws a 12-pixel square, the flat looks an 11-pixel one.
    if (!APainter) return 0;
    // A null painter gives 0.
    return APainter->PainterKind() == 1 ? 12 : 11;
}
}  // namespace cxGridCustomTableView

// ---- options of a record view --------------------------------------------------------------------------

void TcxCustomGridTableFiltering::Assign(TPersistent* Source)
{
    // A matching source is copied through the setters so their change notifications run; any other
    // source goes to the base.
    auto* src = DynamicCast<TcxCustomGridTableFiltering>(Source);
    if (!src) {
        TcxCustomGridOptions::Assign(Source);
        return;
    }
    SetCustomizeDialog(src->CustomizeDialog());
    SetDropDownWidth(src->DropDownWidth());
    SetMaxDropDownCount(src->MaxDropDownCount());
    SetVisible(src->Visible());
}

void TcxCustomGridTableFiltering::SetCustomizeDialog(bool AValue)
{
    if (FCustomizeDialog == AValue) return;
    FCustomizeDialog = AValue;
    Changed();
}

void TcxCustomGridTableFiltering::SetVisible(TcxGridTableFilterVisible AValue)
{
    if (FVisible == AValue) return;
    FVisible = AValue;
    Changed();
}

int TcxCustomGridTableFiltering::GetDropDownCount(int ACount) const
{
    // A maximum of 0 means no cap. Example with a maximum of 8: 20 values give 8, 5 values give 5.
    return FMaxDropDownCount != 0 && ACount >= FMaxDropDownCount ? FMaxDropDownCount : ACount;
}

void TcxCustomGridTableFiltering::RunCustomizeDialog(TcxCustomGridTableItem* AItem)
{
    auto* view = static_cast<TcxCustomGridTableView*>(GridView());
    const TcxGridFilterDialogs& dialogs = cxGridCustomTableView::FilterDialogs();
    TcxDataFilterCriteria* filter = view->DataController()->Filter();
    TcxLookAndFeel* lookAndFeel = view->Grid() ? view->Grid()->LookAndFeel() : nullptr;
    // Without an item, or when the current filter is one the per-item dialog cannot show, the full
    // filter control dialog opens; applying it there turns the filter on.
    if (!AItem || (dialogs.IsComplexFilter && dialogs.IsComplexFilter(filter))) {
        if (!dialogs.ShowFilterControlDialog) return;
        dialogs.ShowFilterControlDialog(view, lookAndFeel, clDefault, std::string(), view->OnFilterControlDialogShow,
                                        [view](TObject*) { view->DataController()->Filter()->SetActive(true); });
        return;
    }
    // The per-item dialog gets the item's editor, value type and caption; a true answer turns the
    // filter on.
    if (!dialogs.ShowFilterDialog) return;
    if (dialogs.ShowFilterDialog(filter, AItem, AItem->GetProperties(), lookAndFeel,
                                 AItem->DataBinding()->ValueTypeClass(), AItem->Caption()))
        filter->SetActive(true);
}

void TcxCustomGridTableOptionsBehavior::Assign(TPersistent* Source)
{
    // Plain fields are copied directly and only BestFitMaxRecordCount, FocusCellOnTab and
    // IncSearch go through setters with effects.
    auto* src = DynamicCast<TcxCustomGridTableOptionsBehavior>(Source);
    if (!src) {
        TcxCustomGridOptions::Assign(Source);
        return;
    }
    AlwaysShowEditor = src->AlwaysShowEditor;
    SetBestFitMaxRecordCount(src->BestFitMaxRecordCount());
    CellHints = src->CellHints;
    DragFocusing = src->DragFocusing;
    DragHighlighting = src->DragHighlighting;
    DragOpening = src->DragOpening;
    DragScrolling = src->DragScrolling;
    FocusCellOnCycle = src->FocusCellOnCycle;
    SetFocusCellOnTab(src->FocusCellOnTab());
    FocusFirstCellOnNewRecord = src->FocusFirstCellOnNewRecord;
    GoToNextCellOnEnter = src->GoToNextCellOnEnter;
    ImmediateEditor = src->ImmediateEditor;
    SetIncSearch(src->IncSearch());
    FIncSearchItem = src->FIncSearchItem;
    NavigatorHints = src->NavigatorHints;
    PullFocusing = src->PullFocusing;
}

void TcxCustomGridTableOptionsBehavior::Notification(TComponent* AComponent, TOperation AOperation)
{
    // Keeps the option from naming an item that is being freed.
    if (AOperation == opRemove && AComponent == FIncSearchItem) FIncSearchItem = nullptr;
}

void TcxCustomGridTableOptionsBehavior::SetFocusCellOnTab(bool AValue)
{
    if (FFocusCellOnTab == AValue) return;
    FFocusCellOnTab = AValue;
    // The site takes Tab only while Tab moves between cells, so otherwise Tab leaves the grid as
    // usual.
    if (TcxGridSite* site = GridView() ? GridView()->Site() : nullptr) {
        TcxWantedKeys keys = site->WantedKeys();
        if (AValue)
            keys.Include(wkTab);
        else
            keys.Exclude(wkTab);
        site->SetWantedKeys(keys);
    }
}

void TcxCustomGridTableOptionsBehavior::SetIncSearch(bool AValue)
{
    if (FIncSearch == AValue) return;
    FIncSearch = AValue;
    // Turning incremental search off ends any search in progress.
    if (!AValue)
        if (auto* view = DynamicCast<TcxCustomGridTableView>(GridView()))
            if (view->Controller()) view->Controller()->CancelIncSearching();
}

void TcxCustomGridTableOptionsCustomize::Assign(TPersistent* Source)
{
    auto* src = DynamicCast<TcxCustomGridTableOptionsCustomize>(Source);
    if (!src) {
        TcxCustomGridOptions::Assign(Source);
        return;
    }
    // The three flags are copied without notifying anything.
    ItemGrouping = src->ItemGrouping;
    ItemMoving = src->ItemMoving;
    ItemSorting = src->ItemSorting;
}

void TcxCustomGridTableOptionsData::Assign(TPersistent* Source)
{
    auto* src = DynamicCast<TcxCustomGridTableOptionsData>(Source);
    if (!src) {
        TcxCustomGridOptions::Assign(Source);
        return;
    }
    Appending = src->Appending;
    CancelOnExit = src->CancelOnExit;
    // Deleting, Editing and Inserting go through setters so the navigators update.
    SetDeleting(src->Deleting());
    DeletingConfirmation = src->DeletingConfirmation;
    SetEditing(src->Editing());
    SetInserting(src->Inserting());
}

void TcxCustomGridTableOptionsData::RefreshNavigators()
{
    // The navigators' enabled buttons follow these data options.
    if (auto* view = DynamicCast<TcxCustomGridTableView>(GridView())) view->RefreshNavigators();
}

void TcxCustomGridTableOptionsData::SetDeleting(bool AValue)
{
    if (FDeleting == AValue) return;
    FDeleting = AValue;
    RefreshNavigators();
}

void TcxCustomGridTableOptionsData::SetEditing(bool AValue)
{
    if (FEditing == AValue) return;
    // The open editor is closed before editing is turned off.
    if (!AValue)
        if (auto* view = DynamicCast<TcxCustomGridTableView>(GridView()); view && view->Controller())
            view->Controller()->EditingController()->HideEdit(false);
    FEditing = AValue;
    RefreshNavigators();
}

void TcxCustomGridTableOptionsData::SetInserting(bool AValue)
{
    if (FInserting == AValue) return;
    FInserting = AValue;
    RefreshNavigators();
}

void TcxCustomGridTableOptionsSelection::Assign(TPersistent* Source)
{
    auto* src = DynamicCast<TcxCustomGridTableOptionsSelection>(Source);
    if (!src) {
        TcxCustomGridOptionsSelection::Assign(Source);
        return;
    }
    // Setters are used, so changing cell selection also moves the focused item.
    SetCellSelect(src->CellSelect());
    SetHideFocusRect(src->HideFocusRect());
    SetHideSelection(src->HideSelection());
    SetInvertSelect(src->InvertSelect());
    SetMultiSelect(src->MultiSelect());
    UnselectFocusedRecordOnExit = src->UnselectFocusedRecordOnExit;
}

void TcxCustomGridTableOptionsSelection::SetCellSelect(bool AValue)
{
    if (FCellSelect == AValue) return;
    FCellSelect = AValue;
    auto* view = DynamicCast<TcxCustomGridTableView>(GridView());
    if (!view || !view->Controller()) return;
    // Turning cell selection on focuses the first item that can take focus; turning it off leaves
    // no focused item.
    if (AValue)
        view->Controller()->FocusFirstAvailableItem();
    else
        view->Controller()->SetFocusedItem(nullptr);
}

void TcxCustomGridTableOptionsSelection::SetHideFocusRect(bool AValue)
{
    if (FHideFocusRect == AValue) return;
    FHideFocusRect = AValue;
    Changed();
}

void TcxCustomGridTableOptionsSelection::SetHideSelection(bool AValue)
{
    if (FHideSelection == AValue) return;
    FHideSelection = AValue;
    Changed();
}

void TcxCustomGridTableOptionsSelection::SetInvertSelect(bool AValue)
{
    if (FInvertSelect == AValue) return;
    FInvertSelect = AValue;
    Changed();
}

// Multi-select lives in the data controller; without one it reads as false and setting it does
// nothing.
bool TcxCustomGridTableOptionsSelection::MultiSelect() const
{
    TcxCustomDataController* dc = GridView() ? GridView()->DataController() : nullptr;
    return dc && dc->MultiSelect();
}

void TcxCustomGridTableOptionsSelection::SetMultiSelect(bool AValue)
{
    if (TcxCustomDataController* dc = GridView() ? GridView()->DataController() : nullptr) dc->SetMultiSelect(AValue);
}

void TcxCustomGridTableOptionsView::Assign(TPersistent* Source)
{
    // Setters are used so the size and layout changes run; the base class is called in every case.
    if (auto* src = DynamicCast<TcxCustomGridTableOptionsView>(Source)) {
        SetCellAutoHeight(src->CellAutoHeight());
        SetCellEndEllipsis(src->CellEndEllipsis());
        SetCellTextMaxLineCount(src->CellTextMaxLineCount());
        SetItemCaptionAutoHeight(src->ItemCaptionAutoHeight());
        SetItemCaptionEndEllipsis(src->ItemCaptionEndEllipsis());
        SetNavigator(src->Navigator());
        SetNavigatorOffset(src->NavigatorOffset());
        SetShowEditButtons(src->ShowEditButtons());
    }
    TcxCustomGridOptionsView::Assign(Source);
}

void TcxCustomGridTableOptionsView::SizeChanged()
{
    // View options that change row heights or the navigator send a size change; the rest call
    // Changed.
    if (GridView()) GridView()->SizeChanged();
}

void TcxCustomGridTableOptionsView::SetCellAutoHeight(bool AValue)
{
    if (FCellAutoHeight == AValue) return;
    FCellAutoHeight = AValue;
    SizeChanged();
}

void TcxCustomGridTableOptionsView::SetCellEndEllipsis(bool AValue)
{
    if (FCellEndEllipsis == AValue) return;
    FCellEndEllipsis = AValue;
    Changed();
}

void TcxCustomGridTableOptionsView::SetCellTextMaxLineCount(int AValue)
{
    // Negative counts become 0.
    AValue = std::max(AValue, 0);
    if (FCellTextMaxLineCount == AValue) return;
    FCellTextMaxLineCount = AValue;
    SizeChanged();
}

void TcxCustomGridTableOptionsView::SetItemCaptionAutoHeight(bool AValue)
{
    if (FItemCaptionAutoHeight == AValue) return;
    FItemCaptionAutoHeight = AValue;
    ItemCaptionAutoHeightChanged();
}

void TcxCustomGridTableOptionsView::ItemCaptionAutoHeightChanged() { SizeChanged(); }

void TcxCustomGridTableOptionsView::SetItemCaptionEndEllipsis(bool AValue)
{
    if (FItemCaptionEndEllipsis == AValue) return;
    FItemCaptionEndEllipsis = AValue;
    Changed();
}

void TcxCustomGridTableOptionsView::SetNavigator(bool AValue)
{
    if (FNavigator == AValue) return;
    FNavigator = AValue;
    SizeChanged();
}

void TcxCustomGridTableOptionsView::SetNavigatorOffset(int AValue)
{
    // Negative offsets become 0.
    AValue = std::max(AValue, 0);
    if (FNavigatorOffset == AValue) return;
    FNavigatorOffset = AValue;
    SizeChanged();
}

void TcxCustomGridTableOptionsView::SetShowEditButtons(TcxGridShowEditButtons AValue)
{
    if (FShowEditButtons == AValue) return;
    FShowEditButtons = AValue;
    Changed();
}

// ---- styles ----------------------------------------------------------------------------------------------

TcxCustomGridTableView* TcxCustomGridTableViewStyles::GridView() const
{
    // Null when the styles belong to a view that is not a table view.
    return DynamicCast<TcxCustomGridTableView>(GetGridView());
}

void TcxCustomGridTableViewStyles::Assign(TPersistent* Source)
{
    TcxCustomGridViewStyles::Assign(Source);
    if (auto* src = DynamicCast<TcxCustomGridTableViewStyles>(Source)) {
        // Copies every style index from vsContent to vsSelection, so these indexes must stay a
        // contiguous range.
        for (int i = vsContent; i <= vsSelection; ++i) SetValue(i, src->GetValue(i));
        OnGetContentStyle = src->OnGetContentStyle;
    }
}

void TcxCustomGridTableViewStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    TcxCustomGridViewStyles::GetDefaultViewParams(Index, AData, AParams);
    TcxCustomGridTableView* view = GridView();
    // Without a view no painter colours are applied; the base parameters stand.
    TcxCustomLookAndFeelPainterClass painter = view ? view->LookAndFeelPainter() : TcxCustomLookAndFeelPainterClass();
    auto* record = DynamicCast<TcxCustomGridRecord>(AData);
    switch (Index) {
    case vsContent:
        if (painter) {
            AParams.Color = painter->ContentColor();
            AParams.TextColor = painter->ContentTextColor();
        }
        break;
    case vsContentEven:
    // Even and odd rows default to the content parameters.
    case vsContentOdd: GetViewParams(vsContent, AData, nullptr, AParams); break;
    case vsInactive:
        // Inactive and selection start from the record's content parameters, so the font stays,
        // and then take the painter's colours.
        if (record) GetContentParams(record, nullptr, AParams);
        if (painter) {
            AParams.Color = painter->InactiveColor();
            AParams.TextColor = painter->InactiveTextColor();
        }
        break;
    case vsIncSearch:
        // Incremental search leaves its colours to the editor's defaults.
        AParams.Color = clDefault;
        AParams.TextColor = clDefault;
        break;
    case vsSelection:
        if (record) GetContentParams(record, nullptr, AParams);
        if (painter) {
            AParams.Color = painter->SelectionColor();
            AParams.TextColor = painter->SelectionTextColor();
        }
        break;
    default: break;
    }
}

void TcxCustomGridTableViewStyles::GetRecordContentParams(TcxCustomGridRecord* ARecord, TcxViewParams& AParams)
{
    TcxStyle* style = nullptr;
    // A style from the OnGetContentStyle handler wins over the even and odd styles.
    if (OnGetContentStyle) OnGetContentStyle(GridView(), ARecord, nullptr, style);
    if (!style && ARecord) {
        // Example: the record at index 3 uses the odd-row style when one is assigned; otherwise
        // the content style is used.
        int index = ARecord->Index() % 2 == 0 ? vsContentEven : vsContentOdd;
        if (Style(index)) {
            GetViewParams(index, ARecord, style, AParams);
            return;
        }
    }
    GetViewParams(vsContent, ARecord, style, AParams);
}

void TcxCustomGridTableViewStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                    TcxViewParams& AParams)
{
    // An item with styles of its own decides its cells' content; otherwise the record's content
    // parameters are used.
    if (AItem && AItem->Styles())
        AItem->Styles()->GetContentParams(ARecord, AParams);
    else
        GetRecordContentParams(ARecord, AParams);
}

void TcxCustomGridTableViewStyles::GetDataCellParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                     TcxViewParams& AParams)
{
    TcxCustomGridTableView* view = GridView();
    // A selected cell takes the selection style while the record is drawn active and the inactive
    // style otherwise.
    bool selected = view && view->DrawCellSelected(ARecord, AItem);
    if (selected)
        GetViewParams(view->DrawRecordActive(ARecord) ? vsSelection : vsInactive, ARecord, nullptr, AParams);
    else
        GetContentParams(ARecord, AItem, AParams);
}

void TcxCustomGridTableBackgroundBitmaps::Assign(TPersistent* Source)
{
    // The content bitmap is copied before the base class copies the rest.
    if (auto* src = DynamicCast<TcxCustomGridTableBackgroundBitmaps>(Source)) SetContent(src->Content());
    TcxCustomGridBackgroundBitmaps::Assign(Source);
}

int TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(int AIndex)
{
    // The content bitmap takes its style from the view's content style.
    if (AIndex == bbContent) return TcxCustomGridTableViewStyles::vsContent;
    return TcxCustomGridBackgroundBitmaps::GetBitmapStyleIndex(AIndex);
}

TcxCustomGridTableItem* TcxCustomGridTableItemStyles::Item() const
{
    // The owner is cast to an item; null when the styles belong to something else.
    return DynamicCast<TcxCustomGridTableItem>(static_cast<TObject*>(Owner()));
}

TcxCustomGridView* TcxCustomGridTableItemStyles::GetGridView() const
{
    TcxCustomGridTableItem* item = Item();
    return item ? item->GridView() : nullptr;
}

void TcxCustomGridTableItemStyles::Assign(TPersistent* Source)
{
    TcxCustomGridStyles::Assign(Source);
    if (auto* src = DynamicCast<TcxCustomGridTableItemStyles>(Source)) {
        SetContent(src->Content());
        OnGetContentStyle = src->OnGetContentStyle;
    }
}

void TcxCustomGridTableItemStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    auto* view = DynamicCast<TcxCustomGridTableView>(GetGridView());
    // The item's default content parameters are the view's record-level content parameters; the
    // item is not passed, so the view does not come back to these item styles.
    if (Index == isContent && view) {
        view->Styles()->GetContentParams(DynamicCast<TcxCustomGridRecord>(AData), nullptr, AParams);
        return;
    }
    TcxCustomGridStyles::GetDefaultViewParams(Index, AData, AParams);
}

void TcxCustomGridTableItemStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxViewParams& AParams)
{
    TcxStyle* style = nullptr;
    // A style from the handler wins over the item's own content style.
    if (OnGetContentStyle) OnGetContentStyle(DynamicCast<TcxCustomGridTableView>(GetGridView()), ARecord, Item(), style);
    GetViewParams(isContent, ARecord, style, AParams);
}

// ---- record changes ----------------------------------------------------------------------------------------

void TcxGridRecordChange::Execute()
{
    auto* view = DynamicCast<TcxCustomGridTableView>(GridView);
    if (!view) return;
    TcxCustomGridTableViewInfo* viewInfo = view->TableViewInfo();
    // Without a layout or records area there is nothing to repaint.
    TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->RecordsViewInfo() : nullptr;
    if (!records) return;
    TcxCustomGridRecordViewInfo* recordViewInfo = nullptr;
    if (NewItemRecord) {
        // The new item record is found by its flag; other records by their record index among the
        // laid-out records.
        for (int i = 0; i < records->Count() && !recordViewInfo; ++i)
            if (records->ItemAt(i) && records->ItemAt(i)->IsNewItemRecord()) recordViewInfo = records->ItemAt(i);
    } else {
        recordViewInfo = records->GetRealItem(RecordIndex);
    }
    if (!recordViewInfo) return;
    // A change for an item that has since left the view or is hidden is dropped.
    if (Item && (view->IndexOfItem(Item) < 0 || !Item->GetActuallyVisible())) return;
    if (!view->IsAvailable()) return;
    // The record is laid out again in place and only its area, or the item's cells within it, is
    // repainted.
    recordViewInfo->RecalculateRecord();
    TRect r;
    recordViewInfo->GetBoundsForItem(Item, r);
    if (!IsRectEmpty(r)) view->ViewChanged(r);
}

bool TcxGridRecordChange::IsCoveredBy(TcxCustomGridChange* AChange)
{
    auto* change = DynamicCast<TcxCustomGridViewChange>(AChange);
    // Only changes of the same view can cover this one.
    if (!change || !GridView || change->GridView != GridView) return false;
    // A layout, size or data change of the same view recalculates everything, so this record
    // change need not run too.
    return DynamicCast<TcxGridLayoutChange>(AChange) || DynamicCast<TcxGridSizeChange>(AChange) ||
           DynamicCast<TcxGridDataChange>(AChange);
}

bool TcxGridRecordChange::IsSameAs(TcxCustomGridChange* AChange)
{
    if (!TcxCustomGridViewChange::IsSameAs(AChange)) return false;
    auto* other = static_cast<TcxGridRecordChange*>(AChange);
    // After the base comparison, two record changes are the same only for the same record,
    // new-item flag and item.
    return other->RecordIndex == RecordIndex && other->NewItemRecord == NewItemRecord && other->Item == Item;
}

void TcxGridFocusedRecordChange::Execute()
{
    auto* view = DynamicCast<TcxCustomGridTableView>(GridView);
    if (!view || !view->IsAvailable()) return;
    // The newly focused record is scrolled into view first, then the old and new records are
    // repainted.
    view->Controller()->MakeFocusedRecordVisible();
    TcxCustomGridTableViewData* data = view->ViewData();
    if (data->IsRecordIndexValid(FPrevFocusedRecordIndex)) data->GetRecord(FPrevFocusedRecordIndex)->Invalidate();
    if (data->IsRecordIndexValid(FFocusedRecordIndex)) data->GetRecord(FFocusedRecordIndex)->Invalidate();
    // The new item record is repainted when its focus flipped, since it has no row index to
    // repaint by.
    if (FNewItemRecordFocusingChanged && data->NewItemRecord()) data->NewItemRecord()->Invalidate();
}

// ---- records: focus, drag feedback, repaint ------------------------------------------------------------------

TcxCustomGridTableController* TcxCustomGridRecord::Controller() const { return GridView()->Controller(); }

void TcxCustomGridRecord::Invalidate(TcxCustomGridTableItem* AItem)
{
    // The repaint is queued as a change on the view rather than done at once; a null item means
    // the whole record.
    GridView()->Changed(new TcxGridRecordChange(GridView(), AItem, FIndex, IsNewItemRecord()));
}

bool TcxCustomGridRecord::IsFocused() const
{
    // The new item record is focused when its row is, the others when the focused row index equals
    // theirs.
    if (IsNewItemRecord()) return DataController()->IsNewItemRowFocused();
    return DataController()->GetFocusedRowIndex() == FIndex;
}

void TcxCustomGridRecord::SetFocused(bool AValue)
{
    // Unfocusing only acts when this record has the focus, and leaves no record focused.
    if (AValue)
        Controller()->SetFocusedRecord(const_cast<TcxCustomGridRecord*>(this));
    else if (IsFocused())
        Controller()->SetFocusedRecord(nullptr);
}

bool TcxCustomGridRecord::IsDragHighlighted() const
{
    return Controller()->DragHighlightedRecord() == this;
}

void TcxCustomGridRecord::MakeVisible() { Controller()->MakeRecordVisible(this); }

// ---- the table controller ------------------------------------------------------------------------------

namespace {
IcxGridDataController* GridDataControllerOf(TcxCustomGridTableView* AView)
{
    // Null when the data controller does not implement the grid interface; callers then use their
    // own scrolling.
    return dynamic_cast<IcxGridDataController*>(AView->TcxCustomGridView::DataController());
}
}  // namespace

TcxCustomGridTableController::~TcxCustomGridTableController() = default;

// ---- the in-place editor

TcxGridClassRef<TcxGridEditingController, TcxCustomGridTableController*>
TcxCustomGridTableController::GetEditingControllerClass()
{
    // The base editing controller class; a descendant controller returns its own.
    return TcxGridClassRef<TcxGridEditingController, TcxCustomGridTableController*>::Of<TcxGridEditingController>();
}

TcxGridEditingController* TcxCustomGridTableController::EditingController()
{
    // Made on first use through the overridable class getter and owned by the controller.
    if (!FEditingController) FEditingController.reset(GetEditingControllerClass().Create(this));
    return FEditingController.get();
}

bool TcxCustomGridTableController::IsEditing() { return EditingController()->IsEditing(); }

void TcxCustomGridTableController::SetEditingItem(TcxCustomGridTableItem* AValue)
{
    EditingController()->SetEditingItem(AValue);
}

void TcxCustomGridTableController::UpdateEditor()
{
    // The pending flag is cleared first, so a check set by ViewFocusGained runs once.
    EditorCheckPending = false;
    // Only with AlwaysShowEditor, and only while checks are allowed (a cell click turns them off
    // while it runs), is the editor shown or hidden here.
    if (!EditorCheckAllowed || !GridView()->OptionsBehavior()->AlwaysShowEditor) return;
    TcxGridEditingController* editing = EditingController();
    TcxCustomGridRecord* record = GetFocusedRecord();
    // An open editor on a record without cells is closed; in every other case the editor is shown.
    if (editing->IsEditing() && !(record && record->HasCells()))
        editing->HideEdit(false);
    else
        editing->ShowEdit();
}

bool TcxCustomGridTableController::IsKeyForController(WORD AKey, TShiftState)
{
    switch (AKey) {
    case VK_TAB:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT: return true;
    case VK_LEFT:
    // Left and Right go to the controller only while an editor is always shown, so they move
    // between cells instead of moving the caret.
    case VK_RIGHT: return GridView()->OptionsBehavior()->AlwaysShowEditor;
    default: return false;
    }
}

void TcxCustomGridTableController::BeforePaint()
{
    TcxCustomGridController::BeforePaint();
    // An editor update that was put off is applied before painting.
    if (FEditingController && FEditingController->EditUpdateNeeded()) FEditingController->ApplyEditUpdate();
}

void TcxCustomGridTableController::AfterPaint()
{
    TcxCustomGridController::AfterPaint();
    // The editor check put off by ViewFocusGained runs once painting is done.
    if (EditorCheckPending) UpdateEditor();
}

void TcxCustomGridTableController::BeforeKillFocus()
{
    TcxCustomGridController::BeforeKillFocus();
    TcxGridViewGuard guard(GridView());
    // The editor takes its value unless the view is being freed; the guard then shows whether the
    // view survived it.
    EditingController()->HideEdit(!GridView()->IsDestroying());
    if (!guard.Alive()) return;
    TcxCustomDataController* dc = DataController();
    // An edited record is posted when the view loses focus.
    if (dc->IsEditing()) dc->Post();
}

void TcxCustomGridTableController::DoEnter()
{
    TcxCustomGridController::DoEnter();
    UpdateEditor();
}

bool TcxCustomGridTableController::MayFocus()
{
    if (!TcxCustomGridController::MayFocus()) return false;
    // Leaving an open editor for the site needs a value the editor takes.
    TcxGridSite* site = Site();
    TcxGridEditingController* editing = EditingController();
    if (site && site->Focused() && editing->Edit()) {
        // With an always-shown editor the site itself never takes focus from it.
        if (GridView()->OptionsBehavior()->AlwaysShowEditor) return false;
        return editing->Edit()->ValidateEdit(true);
    }
    return true;
}

void TcxCustomGridTableController::BeginDragAndDrop()
{
    // The editor closes before the drag begins.
    EditingController()->HideEdit(true);
    TcxCustomGridController::BeginDragAndDrop();
}

void TcxCustomGridTableController::EndDragAndDrop(bool Accepted)
{
    TcxCustomGridController::EndDragAndDrop(Accepted);
    UpdateEditor();
}

void TcxCustomGridTableController::BeforeOffset()
{
    // The editor is marked unplaced while records move.
    if (FEditingController) FEditingController->EditNotPlaced();
}

void TcxCustomGridTableController::AfterOffset()
{
    if (FEditingController) {
        // After records moved, the editor is placed at its cell again and the scroll bars follow
        // the new top.
        FEditingController->UpdateEditPosition();
        FEditingController->HideEditOnScroll();
    }
    if (Site()) Site()->UpdateScrollBars();
}

bool TcxCustomGridTableController::HasFocusedControls()
{
    // An editor with focus counts as a focused control of the view.
    return TcxCustomGridController::HasFocusedControls() || (FEditingController && FEditingController->IsEditFocused());
}

TcxCustomGridTableView* TcxCustomGridTableController::GridView() const
{
    return static_cast<TcxCustomGridTableView*>(TcxCustomGridController::GridView());
}
TcxCustomDataController* TcxCustomGridTableController::DataController() const { return GridView()->DataController(); }
TcxCustomGridTableViewData* TcxCustomGridTableController::ViewData() const { return GridView()->ViewData(); }
TcxCustomGridTableViewInfo* TcxCustomGridTableController::ViewInfo() const { return GridView()->TableViewInfo(); }

int TcxCustomGridTableController::GetSelectedRecordCount() { return DataController()->GetSelectedCount(); }

TcxCustomGridRecord* TcxCustomGridTableController::GetSelectedRecord(int AIndex)
{
    if (AIndex < 0 || AIndex >= GetSelectedRecordCount()) return nullptr;
    // -1 from the controller means no row, so null.
    int row = DataController()->GetSelectedRowIndex(AIndex);
    return row == -1 ? nullptr : ViewData()->GetRecordByIndex(row);
}

// The position among visible items, not the item's index in the view; -1 without a focused item.
int TcxCustomGridTableController::GetFocusedItemIndex() const { return FFocusedItem ? FFocusedItem->VisibleIndex() : -1; }

int TcxCustomGridTableController::GetFocusedRowIndex() { return DataController()->GetFocusedRowIndex(); }

TcxCustomGridRecord* TcxCustomGridTableController::GetFocusedRecord()
{
    // The new item record wins when its row is focused.
    if (DataController()->IsNewItemRowFocused() && ViewData()->NewItemRecord()) return ViewData()->NewItemRecord();
    return ViewData()->GetRecordByIndex(GetFocusedRowIndex());
}

bool TcxCustomGridTableController::FocusRecord(int ARowIndex, bool ASelect)
{
    // A row that cannot be focused gives false without changing anything; -1 always goes through
    // and leaves no record focused.
    if (ARowIndex != -1) {
        TcxCustomGridRecord* record = ViewData()->GetRecordByIndex(ARowIndex);
        if (!record || !record->CanFocus()) return false;
    }
    bool refocus = ARowIndex != -1 && ARowIndex == GetFocusedRowIndex();
    // The events of the focus change (the record's, the top record's, the
    // grid's focused view's) may free the view; the move ends there.
    TcxGridViewGuard guard(GridView());
    // A refusal by the data controller, or a freed view, ends the move with false.
    if (!DataController()->ChangeFocusedRowIndex(ARowIndex) || !guard.Alive()) return false;
    if (FFocusingTakesFocus) {
        // A row that already had the focus is scrolled into view here; the view takes input focus
        // only when a record ended up focused.
        if (refocus) MakeFocusedRecordVisible();
        if (!guard.Alive()) return false;
        if (GetFocusedRecord()) GridView()->SetFocused(true);
        if (!guard.Alive()) return false;
    }
    // With multi-select allowed in the focused view, a selecting move anchors the selection at the
    // new row and selects only it.
    if (ASelect && CanMultiSelect(true)) {
        DataController()->SetSelectionAnchor(GetFocusedRowIndex());
        SelectFocusedRecordOnly();
    }
    return true;
}

void TcxCustomGridTableController::SetFocusedRecord(TcxCustomGridRecord* ARecord)
{
    // The new item record is focused through the data controller's flag, not by row.
    if (ARecord && ARecord->IsNewItemRecord()) {
        DataController()->SetNewItemRowFocused(true);
        return;
    }
    FocusRecord(ARecord ? ARecord->Index() : -1, false);
}

bool TcxCustomGridTableController::ProcessFocusedRowMove(int ARowIndex, bool ASelect)
{
    // -1 is rejected here, so this never leaves the view without a focused row.
    return ARowIndex != -1 && FocusRecord(ARowIndex, ASelect);
}


bool TcxCustomGridTableController::FocusNextRecord(int ARowIndex, bool AGoForward, bool AGoIntoDetail,
                                                   bool AGoOnCycle, bool ASelect)
{
    auto* dc = DataController();
    TcxCustomGridTableView* view = GridView();
    TcxGridViewGuard guard(view);
    // Leaving an edited record posts it; an untouched inserted record is
    // dropped when the move leaves it (forward off a row that is not the
    // last, or backward off the last).
    if (dc->IsEditing()) {
        // The open editor's value goes into the record before its edit state is read.
        EditingController()->UpdateValue();
        TcxDataControllerEditState state = dc->GetEditState();
        if (state & cesModified) {
            dc->Post();
            if (!guard.Alive()) return false;
            // A post may move the record (sorting, filtering), so the starting row is read again
            // from the focus.
            if (ARowIndex != -1) ARowIndex = GetFocusedRowIndex();
        } else if (state == cesInserting) {
            // Example: an inserted row at index 2 of 5, moving forward: onLast is false and
            // forward is true, so the empty record is cancelled and the move ends there.
            bool onLast = ARowIndex == ViewData()->RecordCount() - 1;
            if (AGoForward != onLast) {
                dc->Cancel();
                return true;
            }
        }
    }
    bool gridMode = dc->IsGridMode();
    // With no starting row in grid mode, the buffer is first moved to the end the search starts
    // from.
    if (gridMode && ARowIndex == -1) {
        if (AGoForward)
            dc->GotoFirst();
        else if (AGoOnCycle)
            dc->GotoLast();
        if (!guard.Alive()) return false;
    }
    // The record focus goes to; it may belong to a master or a detail view.
    TcxCustomGridRecord* target = nullptr;
    if (AGoIntoDetail && AGoForward && ARowIndex != -1)
        if (TcxCustomGridRecord* record = ViewData()->GetRecordByIndex(ARowIndex)) target = record->GetFirstFocusableChild();
    if (!target) {
        // A grid-mode buffer moves on by one record at its ends; the
        // starting row follows the record it held.
        if (gridMode && ARowIndex != -1 &&
            ((AGoForward && ARowIndex == ViewData()->RecordCount() - 1) || (!AGoForward && ARowIndex == 0))) {
            int focusedBefore = GetFocusedRowIndex();
            dc->Scroll(AGoForward ? 1 : -1);
            if (!guard.Alive()) return false;
            if (focusedBefore != -1 && ARowIndex == focusedBefore) ARowIndex = GetFocusedRowIndex();
        }
        int count = ViewData()->RecordCount();
        auto canFocus = [&](int i) { return ViewData()->GetRecord(i)->CanFocus(); };
        int row = -1;
        if (count > 0) {
            if (AGoForward) {
                // Example with 5 records, forward from 3 with cycling: tries 4, then wraps to 0
                // through 3.
                for (int i = ARowIndex + 1; i < count && row < 0; ++i)
                    if (canFocus(i)) row = i;
                if (row < 0 && AGoOnCycle)
                    for (int i = 0; i <= std::min(ARowIndex, count - 1) && row < 0; ++i)
                        if (canFocus(i)) row = i;
            } else {
                // Example with 5 records, backward from -1: with cycling the search starts at 4,
                // without it finds nothing.
                int from = ARowIndex == -1 ? (AGoOnCycle ? count : -1) : ARowIndex;
                for (int i = from - 1; i >= 0 && row < 0; --i)
                    if (canFocus(i)) row = i;
                // Wrapping backward tries from the last record down to the starting one.
                if (row < 0 && AGoOnCycle && ARowIndex != -1)
                    for (int i = count - 1; i >= ARowIndex && row < 0; --i)
                        if (canFocus(i)) row = i;
            }
        }
        if (row >= 0) target = ViewData()->GetRecord(row);
    }
    if (!target) {
        // Past the last record, a view that allows appending makes a new record instead of
        // leaving.
        if (AGoForward && view->OptionsData()->Appending && CanAppend()) {
            CreateNewRecord(true);
            return guard.Alive();
        }
        TcxCustomGridTableController* master = GetMasterController();
        if (!master) return false;
        int masterRow = view->MasterGridRecordIndex();
        TcxCustomGridRecord* masterRecord = master->ViewData()->GetRecordByIndex(masterRow);
        // Back out of the details onto their own master row: not into
        // these details again.
        if (!AGoForward && masterRecord && masterRecord->CanFocus())
            return FocusRecordOfView(masterRecord, ASelect);
        if (gridMode) return false;
        // Grid mode never moves on to the master. Otherwise the master searches on from its own
        // row; going backward it enters the previous record's details, going forward it does not
        // enter them again.
        return master->FocusNextRecord(masterRow, AGoForward, !AGoForward, AGoOnCycle, ASelect);
    }
    if (AGoIntoDetail && !AGoForward)
        if (TcxCustomGridRecord* child = target->GetLastFocusableChild(true)) target = child;
    return FocusRecordOfView(target, ASelect);
}

bool TcxCustomGridTableController::FocusRecordOfView(TcxCustomGridRecord* ARecord, bool ASelect)
{
    TcxCustomGridTableView* view = GridView();
    TcxGridViewGuard guard(view);
    bool wasFocusedView = view->IsFocusedView();
    int prevRow = GetFocusedRowIndex();
    // The record may belong to another view; its own controller focuses it, and selection is
    // applied only when that is this controller.
    TcxCustomGridTableController* controller = ARecord->Controller();
    bool done = true;
    if (ARecord->IsNewItemRecord())
        controller->SetFocusedRecord(ARecord);
    else
        done = controller->FocusRecord(ARecord->Index(), ASelect && controller == this);
    if (!guard.Alive()) return false;
    // When focus stayed in the same view, or failed, nothing more is done.
    if (!done || view->IsFocusedView() == wasFocusedView) return done;
    // The focus went to a master or a detail: the record left keeps no
    // lone selection, and the view now focused selects its focused record.
    auto* dc = DataController();
    // The record left keeps no selection when it was the only one selected and the option asks for
    // it.
    if (view->OptionsSelection()->UnselectFocusedRecordOnExit && GetMultiSelect() && prevRow >= 0 &&
        dc->GetSelectedCount() == 1 && dc->GetSelectedRowIndex(0) == prevRow)
        dc->ChangeRowSelection(prevRow, false);
    TcxCustomGrid* grid = view->Grid();
    if (auto* focused = DynamicCast<TcxCustomGridTableView>(grid ? grid->FocusedView() : nullptr)) {
        TcxCustomGridTableController* focusedController = focused->Controller();
        // The view that now has the focus anchors and selects its focused record alone, when it
        // can multi-select.
        if (focusedController->CanMultiSelect(true) && focusedController->GetFocusedRowIndex() >= 0) {
            focused->DataController()->SetSelectionAnchor(focusedController->GetFocusedRowIndex());
            focusedController->SelectFocusedRecordOnly();
        }
    }
    return done;
}

TcxCustomGridTableController* TcxCustomGridTableController::GetMasterController()
{
    TcxCustomGridTableView* view = GridView();
    // Only a detail view has a master; a master that is not a table view gives null.
    auto* master = DynamicCast<TcxCustomGridTableView>(view->IsDetail() ? view->MasterGridView() : nullptr);
    return master ? master->Controller() : nullptr;
}

void TcxCustomGridTableController::DetailFocused(TcxCustomGridView* ADetail)
{
    // The master focuses the detail's master row without taking input focus from the detail.
    int row = ADetail ? ADetail->MasterGridRecordIndex() : -1;
    if (row < 0) return;
    TcxGridViewGuard guard(GridView());
    FFocusingTakesFocus = false;
    try {
        FocusRecord(row, false);
    } catch (...) {
        // The flag is restored on both paths, unless the view was freed and its fields are gone.
        if (guard.Alive()) FFocusingTakesFocus = true;
        throw;
    }
    if (guard.Alive()) FFocusingTakesFocus = true;
}

// Starts before the first row going forward, without cycling, and selects.
bool TcxCustomGridTableController::GoToFirst() { return FocusNextRecord(-1, true, false, false, true); }
// Starts from -1 backward with cycling, which begins at the last record.
bool TcxCustomGridTableController::GoToLast(bool AGoIntoDetail) { return FocusNextRecord(-1, false, AGoIntoDetail, true, true); }
bool TcxCustomGridTableController::GoToNext(bool AGoIntoDetail, bool ASelect)
{
    return FocusNextRecord(GetFocusedRowIndex(), true, AGoIntoDetail, false, ASelect);
}
bool TcxCustomGridTableController::GoToPrev(bool AGoIntoDetail, bool ASelect)
{
    return FocusNextRecord(GetFocusedRowIndex(), false, AGoIntoDetail, false, ASelect);
}

bool TcxCustomGridTableController::IsFocusedRecordFirst()
{
    // True when no earlier record can take focus; with no focused row (-1) the loop does not run
    // and the answer is true.
    for (int i = GetFocusedRowIndex() - 1; i >= 0; --i)
        if (ViewData()->GetRecord(i)->CanFocus()) return false;
    return true;
}

bool TcxCustomGridTableController::IsFocusedRecordLast()
{
    for (int i = GetFocusedRowIndex() + 1; i < ViewData()->RecordCount(); ++i)
        if (ViewData()->GetRecord(i)->CanFocus()) return false;
    return true;
}

int TcxCustomGridTableController::FindNextItem(int AFocusedItemIndex, bool AGoForward, bool AGoOnCycle,
                                               bool& ACycleChanged)
{
    // Positions are indexes among visible items; ACycleChanged reports whether the search wrapped.
    ACycleChanged = false;
    TcxCustomGridTableView* view = GridView();
    int count = view->VisibleItemCount();
    if (count == 0) return -1;
    auto canFocus = [&](int i) { return view->GetVisibleItem(i)->CanFocus(); };
    if (AGoForward) {
        for (int i = AFocusedItemIndex + 1; i < count; ++i)
            if (canFocus(i)) return i;
        if (!AGoOnCycle) return -1;
        ACycleChanged = true;
        // After wrapping the starting item is tried last, so a lone focusable item finds itself.
        for (int i = 0; i <= std::min(AFocusedItemIndex, count - 1); ++i)
            if (canFocus(i)) return i;
    } else {
        // With no starting item, backward search without cycling finds nothing; with cycling it
        // starts past the last item.
        int from = AFocusedItemIndex;
        if (from == -1) {
            if (!AGoOnCycle) return -1;
            from = count;
        }
        for (int i = from - 1; i >= 0; --i)
            if (canFocus(i)) return i;
        // Example with 4 items, backward from 2 with cycling: tries 1 and 0, then wraps to 3 and
        // 2.
        if (!AGoOnCycle || AFocusedItemIndex == -1) return -1;
        ACycleChanged = true;
        for (int i = count - 1; i >= AFocusedItemIndex; --i)
            if (canFocus(i)) return i;
    }
    // Nothing found means no wrap is reported either.
    ACycleChanged = false;
    return -1;
}

bool TcxCustomGridTableController::FocusNextItem(int AFocusedItemIndex, bool AGoForward, bool AGoOnCycle,
                                                 bool AGoToNextRecordOnCycle)
{
    bool cycled = false;
    // Cycling is allowed whenever moving to the next record on a cycle is asked, since that move
    // needs the wrap to happen.
    int index = FindNextItem(AFocusedItemIndex, AGoForward, AGoOnCycle || AGoToNextRecordOnCycle, cycled);
    if (index == -1) return false;
    if (cycled && AGoToNextRecordOnCycle) {
        // On the new item row a wrap posts the record instead of moving to another one.
        if (DataController()->IsNewItemRowFocused()) {
            DataController()->Post();
        } else {
            if (!FocusNextRecord(GetFocusedRowIndex(), AGoForward, false, true)) return false;
            TcxCustomGridRecord* record = GetFocusedRecord();
            // A record without cells after the move gives false and the item stays as it was.
            if (!record || !record->HasCells()) return false;
        }
    }
    SetFocusedItem(GridView()->GetVisibleItem(index));
    return true;
}

bool TcxCustomGridTableController::FocusNextCell(bool AGoForward, bool ACellsOnly)
{
    TcxCustomGridTableView* view = GridView();
    TcxCustomGridRecord* record = GetFocusedRecord();
    bool cycle = view->OptionsBehavior()->FocusCellOnCycle;
    // With cell selection and a record with cells, the focus moves among items and wraps to the
    // next record when FocusCellOnCycle is on.
    if (record && record->HasCells() && view->OptionsSelection()->CellSelect())
        return FocusNextItem(GetFocusedItemIndex(), AGoForward, false, cycle);
    // Otherwise only a cycling view moves to the next record, then enters it from its first item
    // going forward or its last going backward.
    if (ACellsOnly || !cycle) return false;
    if (!FocusNextRecord(GetFocusedRowIndex(), AGoForward, false, true)) return false;
    record = GetFocusedRecord();
    // Example: with 5 visible items moving backward, the search starts at 5 and finds the last
    // focusable item from 4 down.
    if (record && record->HasCells()) FocusNextItem(AGoForward ? -1 : view->VisibleItemCount(), AGoForward, false, false);
    return true;
}

bool TcxCustomGridTableController::FocusFirstAvailableItem() { return FocusNextItem(-1, true, false, false); }

void TcxCustomGridTableController::SetFocusedItem(TcxCustomGridTableItem* AValue)
{
    // An item that cannot take focus is ignored; the same item is only scrolled into view.
    if (AValue && !AValue->CanFocus()) return;
    if (AValue == FFocusedItem) {
        MakeFocusedItemVisible();
        return;
    }
    // The editor of the item left takes its value first; an invalid one keeps the focus here.
    if (FFocusedItem && !EditingController()->IsSettingEditingItem()) EditingController()->HideEdit(true);
    TcxCustomGridTableItem* prev = FFocusedItem;
    FFocusedItem = AValue;
    // The new item is in place before the change is reported and the editor updated.
    FocusedItemChanged(prev);
    UpdateEditor();
}

void TcxCustomGridTableController::FocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem)
{
    TcxCustomGridTableView* view = GridView();
    // Nothing is reported while the view loads or is being freed.
    if (view->ComponentState().Contains(csLoading) || view->IsDestroying()) return;
    CancelIncSearching();
    MakeFocusedItemVisible();
    if (TcxCustomGridRecord* record = GetFocusedRecord()) {
        // The old and new items' cells of the focused record are repainted.
        if (APrevFocusedItem) record->Invalidate(APrevFocusedItem);
        if (FFocusedItem) record->Invalidate(FFocusedItem);
    }
    // Navigators are refreshed only when focus goes from or to no item.
    if (!APrevFocusedItem || !FFocusedItem) view->RefreshNavigators();
    view->DoFocusedItemChanged(APrevFocusedItem, FFocusedItem);
}

// A handler of the top record's change may free the view while a page moves.
void TcxCustomGridTableController::FocusNextPage(bool ASelect)
{
    TcxGridViewGuard guard(GridView());
    MakeFocusedRecordVisible();
    if (!guard.Alive()) return;
    // At the last visible record a page is scrolled first, then the new last visible record is
    // focused.
    if (GetFocusedRowIndex() == LastVisibleRecordIndex()) ScrollPageDown();
    if (!guard.Alive()) return;
    int row = LastVisibleRecordIndex();
    if (row >= 0) FocusRecord(row, ASelect);
}

void TcxCustomGridTableController::FocusPrevPage(bool ASelect)
{
    TcxGridViewGuard guard(GridView());
    MakeFocusedRecordVisible();
    if (!guard.Alive()) return;
    // At the top record a page is scrolled up first, then the new top is focused if it exists.
    if (GetFocusedRowIndex() == FTopRecordIndex) ScrollPageUp();
    if (!guard.Alive()) return;
    if (FTopRecordIndex < ViewData()->RecordCount()) FocusRecord(FTopRecordIndex, ASelect);
}

void TcxCustomGridTableController::MakeRecordVisible(TcxCustomGridRecord* ARecord)
{
    TcxCustomGridTableView* view = GridView();
    TcxCustomGrid* grid = view->Grid();
    // The new item record and views outside a grid are not scrolled.
    if (!ARecord || ARecord->IsNewItemRecord() || !grid) return;
    // A click in a detail must not scroll the masters under the mouse.
    auto* focused = DynamicCast<TcxCustomGridTableView>(grid->FocusedView());
    if (focused && focused != view && focused->HasAsMaster(view) && focused->IsCellMouseDown) return;
    TcxGridViewGuard guard(view);
    int index = ARecord->Index();
    if (index < FTopRecordIndex) {
        // A record above the top becomes the top.
        SetTopRecordIndex(index);
    } else if (VisibleRecordCount() == 0) {
        // With nothing laid out, a record below the top becomes the top.
        if (index > FTopRecordIndex) SetTopRecordIndex(index);
    } else {
        // The record is made the last visible one, counting upward from it; this repeats because
        // record heights may change the count, and stops when the top no longer moves. Example:
        // top 10, 5 visible, record 17, and 3 records fit upward from 17: the top becomes 15.
        while (index >= FTopRecordIndex + VisibleRecordCount()) {
            int prevTop = FTopRecordIndex;
            SetTopRecordIndex(index - GetVisibleRecordCount(index, false) + 1);
            // OnTopRecordIndexChanged may have freed the view.
            if (!guard.Alive()) return;
            if (FTopRecordIndex == prevTop) break;
        }
    }
    if (!guard.Alive()) return;
    // The whole master chain scrolls so that the detail shows.
    if (view->IsDetail() && !view->IsCellMouseDown)
        if (TcxCustomGridTableController* master = GetMasterController())
            if (TcxCustomGridRecord* masterRecord =
                    master->ViewData()->GetRecordByIndex(view->MasterGridRecordIndex()))
                master->MakeRecordVisible(masterRecord);
}

int TcxCustomGridTableController::GetVisibleRecordCount(int AFirstRecordIndex, bool ACalculateDown)
{
    TcxCustomGridTableViewInfo* viewInfo = ViewInfo();
    // Without a layout, with empty client bounds or a negative start the answer is 0.
    if (!viewInfo || IsRectEmpty(viewInfo->ClientBounds) || AFirstRecordIndex < 0) return 0;
    int count = ViewData()->RecordCount();
    // Records available from the start in that direction. Example: 100 records, from 98 downward
    // gives 2, from 98 upward gives 99.
    int available = ACalculateDown ? count - AFirstRecordIndex : AFirstRecordIndex + 1;
    if (available <= 0) return 0;
    int perPage = viewInfo->GetRecordsPerPage();
    // Equal-height records just take the page size, capped by what is available.
    if (GridView()->IsEqualHeightRecords() && perPage != -1) return std::min(perPage, available);
    // A trial layout of the same class from that record in that direction.
    std::unique_ptr<TcxCustomGridViewInfo> trial(GridView()->GetViewInfoClass().Create(GridView()));
    auto* tableTrial = DynamicCast<TcxCustomGridTableViewInfo>(trial.get());
    if (!tableTrial) return 0;
    // The trial layout starts at the given record, runs in the given direction and is detached, so
    // it does not change the records on screen.
    tableTrial->SetFirstRecordIndex(AFirstRecordIndex);
    tableTrial->CalculateDown = ACalculateDown;
    tableTrial->SetDetached(true);
    tableTrial->Calculate(viewInfo->Site()->BoundsRect());
    int result = tableTrial->VisibleRecordCount();
    trial->BeforeDestruction();
    return result;
}

int TcxCustomGridTableController::VisibleRecordCount()
{
    TcxCustomGridTableViewInfo* viewInfo = ViewInfo();
    return viewInfo ? viewInfo->VisibleRecordCount() : 0;
}

int TcxCustomGridTableController::LastVisibleRecordIndex()
{
    int count = VisibleRecordCount();
    // Example: top 10 with 5 visible gives 14; with nothing visible, -1.
    return count == 0 ? -1 : FTopRecordIndex + count - 1;
}

int TcxCustomGridTableController::GetMaxTopRecordIndex()
{
    int count = ViewData()->RecordCount();
    if (count == 0) return 0;
    // Example: 100 records of which 10 fit upward from the last gives a maximum top of 90; an
    // empty view gives 0.
    return count - GetVisibleRecordCount(count - 1, false);
}

void TcxCustomGridTableController::CheckTopRecordIndexValue(int& AValue)
{
    // A re-entrant call, for example from a layout started while checking, leaves the value as it
    // is.
    if (FTopRecordIndexChecking) return;
    FTopRecordIndexChecking = true;
    int count = ViewData()->RecordCount();
    auto* dc = DataController();
    // A grid-mode buffer first moves towards a top beyond its ends.
    bool gridMode = dc->IsGridMode();
    if (AValue < 0) {
        // A top before the first record in grid mode moves the buffer back by that many records
        // when it is not at its beginning, then clamps to 0.
        if (gridMode && !dc->IsBOF()) dc->Scroll(AValue);
        AValue = 0;
    }
    if (AValue > count - 1) {
        // A top past the last record moves the buffer forward by the overshoot, and the count is
        // read again.
        if (gridMode && !dc->IsEOF()) dc->Scroll(AValue - (count - 1));
        count = ViewData()->RecordCount();
        AValue = count - 1;
    }
    // Only a top past the first record can leave the last page short: the
    // highest top may take a trial layout of that page, needless at the first.
    if (AValue > 0) {
        int maxTop = GetMaxTopRecordIndex();
        if (AValue > maxTop) {
            // A grid-mode buffer may move forward to fill the last page, unless a layout locked
            // that, the data is at its end or a record is being inserted.
            if (gridMode && !GridModeScrollLock && !dc->IsEOF() && !(dc->GetEditState() & cesInserting)) {
                dc->Scroll(AValue - maxTop);
                maxTop = GetMaxTopRecordIndex();
            }
            AValue = maxTop;
        }
    }
    // An empty view ends with top 0.
    if (AValue < 0) AValue = 0;
    FTopRecordIndexChecking = false;
}

void TcxCustomGridTableController::SetTopRecordIndex(int AValue)
{
    // The value is clamped, and in grid mode the buffer may move, before it is applied.
    CheckTopRecordIndexValue(AValue);
    SetTopRecordIndexUnchecked(AValue);
}

void TcxCustomGridTableController::SetTopRecordIndexUnchecked(int AValue)
{
    if (FTopRecordIndex == AValue) return;
    int delta = AValue - FTopRecordIndex;
    FTopRecordIndex = AValue;
    TcxCustomGridTableView* view = GridView();
    // A top of -1 is stored without any layout work.
    if (AValue != -1) {
        TcxCustomGridTableViewInfo* viewInfo = ViewInfo();
        bool saved = viewInfo ? viewInfo->CheckTopRecord : true;
        // The layout does not check the top record while the view moves, and the saved setting is
        // restored only if the same layout object is still in use.
        if (viewInfo) viewInfo->CheckTopRecord = false;
        // Records shift when the move is small enough to reuse the layout; a master view sends a
        // size change, and any other view lays out again.
        if (view->CanOffset(delta))
            view->Offset(delta, 0, 0);
        else if (view->IsMaster())
            view->SizeChanged(!view->IsDetail(), false);
        else
            view->LayoutChanged(true);
        if (viewInfo && view->TableViewInfo() == viewInfo) viewInfo->CheckTopRecord = saved;
    }
    view->DoTopRecordIndexChanged();
}

void TcxCustomGridTableController::ScrollRecords(bool AForward, int ACount)
{
    // A grid data controller that scrolls by itself takes the request; otherwise the top moves by
    // ACount records.
    if (IcxGridDataController* gdc = GridDataControllerOf(GridView()); gdc && gdc->DoScroll(AForward)) return;
    SetTopRecordIndex(FTopRecordIndex + (AForward ? ACount : -ACount));
}

void TcxCustomGridTableController::ScrollPage(bool AForward)
{
    if (IcxGridDataController* gdc = GridDataControllerOf(GridView()); gdc && gdc->DoScrollPage(AForward)) return;
    if (AForward)
        ScrollPageDown();
    else
        ScrollPageUp();
}

int TcxCustomGridTableController::GetScrollBarOffsetBegin()
{
    auto* dc = DataController();
    // In grid mode one extra scroll position stands for data before the buffer.
    return dc->IsGridMode() && !dc->IsBOF() ? 1 : 0;
}

int TcxCustomGridTableController::GetScrollBarOffsetEnd()
{
    auto* dc = DataController();
    // In grid mode one extra scroll position stands for data after the buffer.
    return dc->IsGridMode() && !dc->IsEOF() ? 1 : 0;
}

int TcxCustomGridTableController::GetScrollBarPos()
{
    IcxGridDataController* gdc = GridDataControllerOf(GridView());
    int pos = gdc ? gdc->GetScrollBarPos() : -1;
    // Example in grid mode, not at the beginning, top 0: position 1.
    return pos != -1 ? pos : GetScrollBarOffsetBegin() + FTopRecordIndex;
}

int TcxCustomGridTableController::GetScrollBarRecordCount()
{
    IcxGridDataController* gdc = GridDataControllerOf(GridView());
    int count = gdc ? gdc->GetScrollBarRecordCount() : -1;
    // Example: 50 buffered records in grid mode, neither at the beginning nor at the end: 52
    // positions.
    return count != -1 ? count : GetScrollBarOffsetBegin() + ViewData()->RecordCount() + GetScrollBarOffsetEnd();
}

void TcxCustomGridTableController::SetScrollBarPos(int AValue)
{
    if (IcxGridDataController* gdc = GridDataControllerOf(GridView()); gdc && gdc->SetScrollBarPos(AValue)) return;
    // In grid mode the extra slot before the buffer is taken off and the value is checked, which
    // can move the buffer; otherwise the value is applied unchecked.
    if (DataController()->IsGridMode())
        SetTopRecordIndex(AValue - GetScrollBarOffsetBegin());
    else
        SetTopRecordIndexUnchecked(AValue);
}

bool TcxCustomGridTableController::CanHScrollBarHide()
{
    TcxCustomGridTableViewInfo* viewInfo = ViewInfo();
    TcxNavigatorSiteViewInfo* navigator = viewInfo ? viewInfo->NavigatorSiteViewInfo() : nullptr;
    // The horizontal scroll bar can hide only when no navigator shares its line.
    return !navigator || !navigator->GetVisible();
}

bool TcxCustomGridTableController::GetMultiSelect() const { return GridView()->OptionsSelection()->MultiSelect(); }

bool TcxCustomGridTableController::CanMultiSelect(bool ACheckFocusedView)
{
    // With ACheckFocusedView, multi-select applies only while this is the grid's focused view.
    return GetMultiSelect() && (!ACheckFocusedView || GridView()->IsFocusedView());
}

void TcxCustomGridTableController::ClearSelection() { DataController()->ClearSelection(); }
void TcxCustomGridTableController::SelectAll() { DataController()->SelectAll(); }

void TcxCustomGridTableController::SelectFocusedRecordOnly()
{
    TcxCustomDataController* dc = DataController();
    int row = GetFocusedRowIndex();
    if (row < 0) return;
    // A selection that already is exactly the focused row is left alone, so no selection change is
    // reported.
    if (dc->GetSelectedCount() == 1 && dc->GetSelectedRowIndex(0) == row) return;
    // Clearing and selecting are one update of the view, repainted once.
    GridView()->BeginUpdate();
    try {
        dc->ClearSelection();
        dc->ChangeRowSelection(row, true);
    } catch (...) {
        GridView()->EndUpdate();
        throw;
    }
    GridView()->EndUpdate();
}

void TcxCustomGridTableController::ToggleFocusedRecordSelection()
{
    int row = GetFocusedRowIndex();
    // Without a focused row nothing is toggled.
    if (row >= 0) DataController()->ChangeRowSelection(row, !DataController()->IsRowSelected(row));
}

bool TcxCustomGridTableController::IsKeyForMultiSelect(WORD AKey, TShiftState, bool AFocusedRecordChanged)
{
    // Space and the page keys always pass through multi-select, and so does any key that moved the
    // focused row.
    return AKey == VK_SPACE || AKey == VK_PRIOR || AKey == VK_NEXT || AFocusedRecordChanged;
}

namespace {
TShiftState ModifierKeys(TShiftState AShift)
{
    // Only Shift, Alt and Ctrl are kept, so comparisons with exact sets are not upset by
    // mouse-button or double-click states.
    TShiftState r;
    for (TShiftStateItem k : {ssShift, ssAlt, ssCtrl})
        if (AShift.Contains(k)) r.Include(k);
    return r;
}
}  // namespace

void TcxCustomGridTableController::DoKeyMultiSelect(WORD AKey, TShiftState AShift)
{
    TcxCustomDataController* dc = DataController();
    TShiftState mods = ModifierKeys(AShift);
    // Ctrl+Space toggles the focused record and swallows the space character that follows.
    if (AKey == VK_SPACE && mods == TShiftState{ssCtrl}) {
        ToggleFocusedRecordSelection();
        FSkipNextChar = true;
        return;
    }
    // Shift with a key selects from the anchor to the focused row, except while inserting or with
    // no focused row.
    if (AKey != 0 && AShift.Contains(ssShift)) {
        if (dc->GetEditState() & cesInserting) return;
        if (GetFocusedRowIndex() < 0) return;
        dc->SelectFromAnchor(GetFocusedRowIndex(), false);
        return;
    }
    if (GetFocusedRowIndex() < 0) return;
    dc->SetSelectionAnchor(GetFocusedRowIndex());
    // Any other key moves the anchor to the focused row; without Ctrl the focused record becomes
    // the only selection.
    if (mods != TShiftState{ssCtrl}) SelectFocusedRecordOnly();
}

bool TcxCustomGridTableController::CanProcessSelectionClick(TcxCustomGridHitTest* AHitTest)
{
    auto* hit = DynamicCast<TcxGridRecordHitTest>(AHitTest);
    if (!CanMultiSelect(false) || !hit || !hit->CanClick()) return false;
    TcxCustomGridRecord* record = hit->GridRecord();
    // Only clicks on the focused record, that is after the click focused it, change the selection
    // here.
    return record && record == GetFocusedRecord();
}

void TcxCustomGridTableController::DoMouseDownSelection(TcxCustomGridHitTest* AHitTest, TShiftState AShift,
                                                        bool ADoubleClick)
{
    TcxCustomDataController* dc = DataController();
    TShiftState mods = ModifierKeys(AShift);
    TcxCustomGridRecord* record = static_cast<TcxGridRecordHitTest*>(AHitTest)->GridRecord();
    int row = record->Index();
    bool selected = dc->IsRowSelected(row);
    // A plain or Ctrl click anchors the selection at the clicked row.
    if (mods.Empty() || mods == TShiftState{ssCtrl}) dc->SetSelectionAnchor(row);
    if (mods == TShiftState{ssCtrl}) {
        // A Ctrl click on a selected row waits for the button to come up before toggling it,
        // unless it is a double click.
        if (selected && !ADoubleClick) {
            FClickSelectionPending = true;
            FPendingClickRow = row;
        } else {
            ToggleFocusedRecordSelection();
        }
    } else if (mods == TShiftState{ssShift} || mods == TShiftState{ssShift, ssCtrl}) {
        // Shift selects from the anchor; with Ctrl too the earlier selection is kept.
        dc->SelectFromAnchor(row, mods.Contains(ssCtrl));
    } else if (selected && !ADoubleClick) {
        FClickSelectionPending = true;
        FPendingClickRow = row;
    } else {
        SelectFocusedRecordOnly();
    }
}

void TcxCustomGridTableController::DoMouseUpSelection(TcxCustomGridHitTest* AHitTest, TShiftState AShift)
{
    auto* hit = DynamicCast<TcxGridRecordHitTest>(AHitTest);
    // A pending click acts only when the button comes up on the same row it went down on; Ctrl
    // toggles, anything else selects that row alone.
    if (FClickSelectionPending && hit && hit->RecordIndex == FPendingClickRow) {
        if (ModifierKeys(AShift) == TShiftState{ssCtrl})
            ToggleFocusedRecordSelection();
        else
            SelectFocusedRecordOnly();
    }
}

void TcxCustomGridTableController::InvalidateFocusedRecord()
{
    if (TcxCustomGridRecord* record = GetFocusedRecord()) record->Invalidate();
}

void TcxCustomGridTableController::InvalidateSelection()
{
    TcxCustomDataController* dc = DataController();
    for (int i = 0; i < dc->GetSelectedCount(); ++i)
        if (TcxCustomGridRecord* record = ViewData()->GetRecordByIndex(dc->GetSelectedRowIndex(i))) record->Invalidate();
    InvalidateFocusedRecord();
}

bool TcxCustomGridTableController::CanAppend()
{
    TcxCustomDataController* dc = DataController();
    // Appending is allowed by the data controller and not while a record is already being
    // inserted.
    return (dc->GetEditOperations() & ceoAppend) && !(dc->GetEditState() & cesInserting);
}

bool TcxCustomGridTableController::CanDelete(bool ACheckOptions)
{
    return (DataController()->GetEditOperations() & ceoDelete) &&
           (!ACheckOptions || GridView()->OptionsData()->Deleting());
}

bool TcxCustomGridTableController::CanEdit()
{
    TcxDataControllerEditOperations ops = DataController()->GetEditOperations();
    return FFocusedItem && GridView()->OptionsData()->Editing() && (ops & ceoEdit) && (ops & ceoCellEditing);
}

bool TcxCustomGridTableController::CanInsert(bool ACheckOptions)
{
    return (DataController()->GetEditOperations() & ceoInsert) &&
           (!ACheckOptions || GridView()->OptionsData()->Inserting());
}

void TcxCustomGridTableController::CreateNewRecord(bool AAppend)
{
    TcxCustomDataController* dc = DataController();
    // Whether the editor was open is read before the new record changes it.
    bool wasEditing = IsEditing();
    if (AAppend) {
        if (!CanAppend()) return;
        dc->Append();
    } else {
        if (!CanInsert(false)) return;
        dc->Insert();
        // An inserted record becomes the only selection under multi-select.
        if (dc->MultiSelect() && GetFocusedRowIndex() >= 0) SelectFocusedRecordOnly();
    }
    // With FocusFirstCellOnNewRecord the first focusable item is focused and the editor reopened
    // if it was open before.
    if ((dc->GetEditState() & cesInserting) && GridView()->OptionsBehavior()->FocusFirstCellOnNewRecord) {
        FocusFirstAvailableItem();
        if (wasEditing) EditingController()->ShowEdit();
    }
}

void TcxCustomGridTableController::DeleteSelection()
{
    // Only the data controller's permission counts here; the view's Deleting option is checked by
    // callers.
    if (!CanDelete(false)) return;
    TcxCustomDataController* dc = DataController();
    int selected = dc->GetSelectedCount();
    // The selection is deleted when it holds more than one row or its one row is not the focused
    // one. Example: a single selected row that is focused deletes just the focused record.
    bool deleteSelection =
        dc->MultiSelect() && selected > 0 && (selected > 1 || dc->GetSelectedRowIndex(0) != GetFocusedRowIndex());
    if (GridView()->OptionsData()->DeletingConfirmation) {
        std::string text = cxClasses::GetResourceString(deleteSelection ? &cxSGridDeletingSelectedConfirmationText
                                                                    : &cxSGridDeletingFocusedConfirmationText);
        // Anything but OK on the confirmation leaves the data untouched.
        if (MessageBox(text, cxClasses::GetResourceString(&cxSGridDeletingConfirmationCaption),
                       MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
            return;
    }
    if (deleteSelection)
        dc->DeleteSelection();
    else
        dc->DeleteFocused();
}

bool TcxCustomGridTableController::IsUnchangedNewRecordCancelledOnExit()
{
    // True only for a record inserted and not yet modified, with CancelOnExit on.
    return GridView()->OptionsData()->CancelOnExit && DataController()->GetEditState() == cesInserting;
}

bool TcxCustomGridTableController::IsIncSearching() { return DataController()->Search()->Searching(); }

std::string TcxCustomGridTableController::GetIncSearchingText() { return DataController()->Search()->SearchText(); }

TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchingItem()
{
    if (!IsIncSearching()) return nullptr;
    int index = DataController()->Search()->ItemIndex();
    // An item index out of range gives null.
    return index >= 0 && index < GridView()->ItemCount() ? GridView()->GetItem(index) : nullptr;
}

TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchItem()
{
    TcxCustomGridTableView* view = GridView();
    // With cell selection the search runs on the focused item; otherwise on the option's item,
    // else the first visible item.
    if (view->OptionsSelection()->CellSelect()) return FFocusedItem;
    if (TcxCustomGridTableItem* item = view->OptionsBehavior()->IncSearchItem()) return item;
    return view->VisibleItemCount() > 0 ? view->GetVisibleItem(0) : nullptr;
}

void TcxCustomGridTableController::SetIncSearchingText(const std::string& AValue)
{
    if (AValue == GetIncSearchingText()) return;
    // A running search keeps its item; a new one starts on the search item.
    TcxCustomGridTableItem* item = IsIncSearching() ? GetIncSearchingItem() : GetIncSearchItem();
    if (!item) return;
    // An empty text ends the search; any other text locates the first match on the item.
    if (AValue.empty())
        CancelIncSearching();
    else
        DataController()->Search()->Locate(item->Index(), AValue);
}

void TcxCustomGridTableController::CancelIncSearching()
{
    // Also safe to call before a data controller exists.
    if (DataController() && IsIncSearching()) DataController()->Search()->Cancel();
}

void TcxCustomGridTableController::IncSearchKeyDown(WORD& AKey, TShiftState AShift)
{
    TShiftState mods = ModifierKeys(AShift);
    switch (AKey) {
    case VK_BACK: {
        std::string text = GetIncSearchingText();
        // Drops the last character, not the last byte of one.
        size_t n = text.size();
        while (n > 0 && (static_cast<unsigned char>(text[n - 1]) & 0xC0) == 0x80) --n;
        SetIncSearchingText(text.substr(0, n > 0 ? n - 1 : 0));
        AKey = 0;
        break;
    }
    case VK_ESCAPE:
        CancelIncSearching();
        AKey = 0;
        break;
    case VK_UP:
    case VK_DOWN:
        // Ctrl+Down finds the next match and Ctrl+Up the previous one; without Ctrl the keys are
        // left for moving.
        if (mods == TShiftState{ssCtrl}) {
            DataController()->Search()->LocateNext(AKey == VK_DOWN);
            AKey = 0;
        }
        break;
    default: break;
    }
}

TcxCustomGridRecord* TcxCustomGridTableController::DragHighlightedRecord()
{
    // The highlighted record is kept as a row index and looked up at each call.
    return ViewData()->GetRecordByIndex(FDragHighlightedRow);
}

void TcxCustomGridTableController::SetDragHighlightedRecord(TcxCustomGridRecord* AValue)
{
    int row = AValue ? AValue->Index() : -1;
    // The same row changes nothing; otherwise the old and new records are repainted.
    if (row == FDragHighlightedRow) return;
    TcxCustomGridRecord* prev = DragHighlightedRecord();
    FDragHighlightedRow = row;
    if (prev) prev->Invalidate();
    if (AValue) AValue->Invalidate();
}

void TcxCustomGridTableController::KeyDown(WORD& Key, TShiftState Shift)
{
    // The top is remembered so the site can be updated at once if the key scrolled.
    int topRecord = FTopRecordIndex;
    TcxGridViewGuard guard(GridView());
    if (IsIncSearching()) IncSearchKeyDown(Key, Shift);
    // Handlers run at each stage may free the view; the key is then consumed and nothing more
    // touches the view.
    if (!guard.Alive()) {
        Key = 0;
        return;
    }
    int focusedRow = GetFocusedRowIndex();
    DoKeyDown(Key, Shift);
    if (!guard.Alive()) {
        Key = 0;
        return;
    }
    // The focused row is compared with the one before DoKeyDown, so a key that moved the focus
    // also updates the selection.
    if (IsKeyForMultiSelect(Key, Shift, GetFocusedRowIndex() != focusedRow) && CanMultiSelect(true))
        DoKeyMultiSelect(Key, Shift);
    if (!guard.Alive()) {
        Key = 0;
        return;
    }
    // A scrolled view repaints at once rather than waiting.
    if (topRecord != FTopRecordIndex && Site()) Site()->Update();
}

void TcxCustomGridTableController::DoKeyDown(WORD& Key, TShiftState Shift)
{
    TcxCustomGridTableView* view = GridView();
    TShiftState mods = ModifierKeys(Shift);
    // Keys that come from the editor skip the record; the record handles editing and expanding
    // keys first, and a key it consumes ends here.
    if (TcxCustomGridRecord* record = KeyFromEditor ? nullptr : GetFocusedRecord()) {
        // The character of a numeric-pad expand or collapse stroke is not typed as well.
        bool padKey = Key == VK_ADD || Key == VK_SUBTRACT || Key == VK_MULTIPLY;
        bool keepsCharacter = record->KeepsCharacterAfterKey();
        record->KeyDown(Key, Shift);
        if (Key == 0) {
            if (padKey && !keepsCharacter) FSkipNextChar = true;
            return;
        }
    }
    switch (Key) {
    case VK_PRIOR: FocusPrevPage(false); break;
    case VK_NEXT: FocusNextPage(false); break;
    case VK_TAB:
    case VK_RETURN:
        // Tab moves between cells with FocusCellOnTab, Enter with GoToNextCellOnEnter; no modifier
        // moves forward, Shift backward.
        if ((Key == VK_TAB ? view->OptionsBehavior()->FocusCellOnTab() : view->OptionsBehavior()->GoToNextCellOnEnter) &&
            (mods.Empty() || mods == TShiftState{ssShift})) {
            FocusNextCell(mods.Empty());
            Key = 0;
        }
        break;
    case VK_ESCAPE: {
        TcxCustomDataController* dc = DataController();
        if (dc->IsEditing()) {
            dc->Cancel();
            // A cancelled edit leaves the focused row selected again under multi-select.
            if (!dc->IsEditing() && dc->MultiSelect() && GetFocusedRowIndex() >= 0)
                dc->ChangeRowSelection(GetFocusedRowIndex(), true);
        }
        break;
    }
    case VK_INSERT:
        if (mods.Empty() && CanInsert(true)) CreateNewRecord(false);
        break;
    case VK_DELETE:
        // Delete with no modifier or with Ctrl deletes when the view allows it.
        if ((mods.Empty() || mods == TShiftState{ssCtrl}) && CanDelete(true)) {
            DeleteSelection();
            Key = 0;
        }
        break;
    case 'A':
        if (mods == TShiftState{ssCtrl}) SelectAll();
        break;
    default: break;
    }
}

void TcxCustomGridTableController::KeyPress(char& Key)
{
    // A character after a key that swallowed it is dropped once.
    if (FSkipNextChar) {
        FSkipNextChar = false;
        Key = 0;
        return;
    }
    auto ch = static_cast<unsigned char>(Key);
    // A Chinese character comes as its two GBK bytes: the search and the
    // editor wait for the second and take the character whole. The first
    // goes on unchanged, or the second would never be sent.
    const char lead = FKeyLead;
    FKeyLead = 0;
    if (!lead && IsGbkLeadByte(ch)) {
        FKeyLead = Key;
        return;
    }
    // typed is the UTF-8 text of the keystroke, whole its single UTF-16 code unit or 0; a pair
    // that is not valid gives empty text.
    std::string typed(1, Key);
    char32_t whole = ch;
    if (lead) {
        const std::string pair{lead, Key};
        typed = IsValidGbk(pair) ? GbkToUtf8(pair) : std::string();
        const std::u16string unit = Utf8ToUtf16(typed);
        whole = unit.size() == 1 ? char32_t(unit[0]) : 0;
    }
    // Printable characters, backspace and completed pairs go to incremental search when the search
    // item allows it and no record is being edited; backspace itself is not appended,
    // IncSearchKeyDown removes the character.
    if (lead || ch == VK_BACK || ch >= 32) {
        TcxCustomGridTableItem* item = GetIncSearchItem();
        if (item && item->CanIncSearch() && !DataController()->IsEditing()) {
            if (ch != VK_BACK && !typed.empty()) SetIncSearchingText(GetIncSearchingText() + typed);
            Key = 0;
            return;
        }
    }
    if (lead && !whole) {
        Key = 0;   // two bytes that make no character
        return;
    }
    // What remains goes to the focused record, which may open the editor with the character.
    if (TcxCustomGridRecord* record = GetFocusedRecord()) record->KeyPressChar(Key, whole);
}

void TcxCustomGridTableController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A mouse press cancels an editor that was about to open by timer.
    EditingController()->StopEditShowingTimer();
    {
        TcxGridViewGuard guard(GridView());
        TcxCustomGridController::MouseDown(Button, Shift, X, Y);
        // A handler of the base press may free the view; nothing more runs then.
        if (!guard.Alive()) return;
    }
    TcxCustomGridHitTest* hit = ViewInfo() ? ViewInfo()->GetHitTest(TPoint{X, Y}) : nullptr;
    // Only a left click on the focused record changes selection here.
    if (Button == mbLeft && CanProcessSelectionClick(hit)) DoMouseDownSelection(hit, Shift, Shift.Contains(ssDouble));
    // Pull focusing starts only on a record hit, with the option on and the site capturing the
    // mouse.
    if (DynamicCast<TcxGridRecordHitTest>(hit) && GridView()->OptionsBehavior()->PullFocusing && Site() &&
        Site()->MouseCapture())
        StartPullFocusing(X, Y);
}

void TcxCustomGridTableController::StartPullFocusing(int X, int Y)
{
    FPullFocusing = true;
    FPullMousePos = TPoint{X, Y};
}

void TcxCustomGridTableController::StopPullFocusing()
{
    FPullFocusing = false;
    // Freeing the timer stops any scrolling it was doing.
    FPullFocusingTimer.reset();
}

bool TcxCustomGridTableController::GetPullFocusingScrollingDirection(int X, int Y, bool& AForward)
{
    TcxCustomGridTableViewInfo* viewInfo = ViewInfo();
    if (!viewInfo) return false;
    TRect r;
    viewInfo->GetContentBounds(r);
    // Records scroll horizontally or vertically; the matching coordinate and content edges are
    // compared.
    int pos = IsRecordsScrollHorizontal() ? X : Y;
    int start = IsRecordsScrollHorizontal() ? r.Left : r.Top;
    int end = IsRecordsScrollHorizontal() ? r.Right : r.Bottom;
    // Before the content start scrolls backward, at or past its end forward; inside gives no
    // direction.
    if (pos < start) {
        AForward = false;
        return true;
    }
    if (pos >= end) {
        AForward = true;
        return true;
    }
    return false;
}

void TcxCustomGridTableController::PullFocusingTimerTick()
{
    if (!FPullFocusing) return;
    TcxGridViewGuard guard(GridView());
    // Each tick moves the focus by one record in the stored direction, without cycling.
    FocusNextRecord(GetFocusedRowIndex(), FPullForward, false, false);
    if (guard.Alive() && Site()) Site()->Update();
}

void TcxCustomGridTableController::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxCustomGridController::MouseMove(Shift, X, Y);
    // Nothing happens unless pulling and the mouse actually moved.
    if (!FPullFocusing || (X == FPullMousePos.X && Y == FPullMousePos.Y)) return;
    FPullMousePos = TPoint{X, Y};
    auto* hit = ViewInfo() ? DynamicCast<TcxGridRecordHitTest>(ViewInfo()->GetHitTest(TPoint{X, Y})) : nullptr;
    if (hit && hit->GridRecord()) {
        // Over a record the timer stops and that record takes the focus directly.
        FPullFocusingTimer.reset();
        int row = hit->RecordIndex;
        TcxGridViewGuard guard(GridView());
        if (!hit->IsNewItemRecord && row != GetFocusedRowIndex()) FocusRecord(row, false);
        if (guard.Alive() && Site()) Site()->Update();
        return;
    }
    bool forward = true;
    // Inside the content area but not over a record the timer stops.
    if (!GetPullFocusingScrollingDirection(X, Y, forward)) {
        FPullFocusingTimer.reset();
        return;
    }
    FPullForward = forward;
    // The timer is made once and keeps its 10 ms interval; only the direction changes while it
    // runs.
    if (!FPullFocusingTimer) {
        FPullFocusingTimer = std::make_unique<TTimer>();
        FPullFocusingTimer->SetInterval(10);
        FPullFocusingTimer->OnTimer = [this](TObject*) { PullFocusingTimerTick(); };
        FPullFocusingTimer->SetEnabled(true);
    }
}

int TcxCustomGridTableController::GetDragScrollDirection(int X, int Y)
{
    TcxCustomGridTableViewInfo* viewInfo = ViewInfo();
    auto* hit = viewInfo ? DynamicCast<TcxGridRecordHitTest>(viewInfo->GetHitTest(TPoint{X, Y})) : nullptr;
    // Only the top record scrolls back and the last visible record scrolls forward; others and the
    // new item record give 0.
    if (!hit || hit->IsNewItemRecord) return 0;
    if (hit->RecordIndex == FTopRecordIndex) return -1;
    if (hit->RecordIndex == LastVisibleRecordIndex()) return 1;
    return 0;
}

void TcxCustomGridTableController::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TcxCustomGridController::DragOver(Source, X, Y, State, Accept);
    TcxCustomGrid* grid = GridView()->Grid();
    // Leaving the view stops scrolling, cancels drag-opening and removes the highlight.
    if (State == dsDragLeave) {
        StopDragScrolling();
        if (grid) grid->Controller()->CancelDragOpen();
        SetDragHighlightedRecord(nullptr);
        return;
    }
    TcxCustomGridTableOptionsBehavior* behavior = GridView()->OptionsBehavior();
    if (behavior->DragOpening && grid) {
        TcxCustomGridHitTest* openHit = ViewInfo() ? ViewInfo()->GetHitTest(TPoint{X, Y}) : nullptr;
        // Over an expand button a drag-open request is set; elsewhere any pending one is
        // cancelled.
        if (TcxCustomGridDragOpenInfo* info = GetDragOpenInfo(openHit))
            grid->Controller()->SetDragOpenInfo(info);
        else
            grid->Controller()->CancelDragOpen();
    }
    if (behavior->DragScrolling) {
        int direction = GetDragScrollDirection(X, Y);
        if (direction == 0) {
            StopDragScrolling();
        } else if (!FDragScrollTimer || direction != FDragScrollDirection) {
            FDragScrollDirection = direction;
            FDragScrollTimer = std::make_unique<TTimer>();
            FDragScrollTimer->SetInterval(20);
            FDragScrollTimer->OnTimer = [this](TObject*) { ScrollRecords(FDragScrollDirection > 0, 1); };
            FDragScrollTimer->SetEnabled(true);
        }
    }
    auto* hit = ViewInfo() ? DynamicCast<TcxGridRecordHitTest>(ViewInfo()->GetHitTest(TPoint{X, Y})) : nullptr;
    TcxCustomGridRecord* record = hit ? hit->GridRecord() : nullptr;
    if (behavior->DragHighlighting) SetDragHighlightedRecord(record);
    // With DragFocusing on drag over, the record under the mouse takes the focus as the drag
    // passes.
    if (behavior->DragFocusing == dfDragOver && record) SetFocusedRecord(record);
}

void TcxCustomGridTableController::DragDrop(TObject* Source, int X, int Y)
{
    // With DragFocusing on drop, the record dropped on is focused before the base handles the
    // drop.
    if (GridView()->OptionsBehavior()->DragFocusing == dfDragDrop) {
        auto* hit = ViewInfo() ? DynamicCast<TcxGridRecordHitTest>(ViewInfo()->GetHitTest(TPoint{X, Y})) : nullptr;
        TcxGridViewGuard guard(GridView());
        if (TcxCustomGridRecord* record = hit ? hit->GridRecord() : nullptr) SetFocusedRecord(record);
        if (!guard.Alive()) return;
    }
    TcxCustomGridController::DragDrop(Source, X, Y);
}

void TcxCustomGridTableController::EndDrag(TObject* Target, int X, int Y)
{
    // All drag feedback is cleared before the base ends the drag.
    SetDragHighlightedRecord(nullptr);
    if (TcxCustomGrid* grid = GridView()->Grid()) grid->Controller()->CancelDragOpen();
    StopDragScrolling();
    TcxCustomGridController::EndDrag(Target, X, Y);
}

bool TcxCustomGridTableController::CanDrag(int X, int Y)
{
    if (!TcxCustomGridController::CanDrag(X, Y) || !ViewInfo()) return false;
    auto* hit = DynamicCast<TcxGridRecordHitTest>(ViewInfo()->GetHitTest(TPoint{X, Y}));
    // A drag starts only over a record.
    return hit && hit->GridRecord();
}

void TcxCustomGridTableController::BeforeStartDrag()
{
    TcxCustomGridController::BeforeStartDrag();
    auto* dc = DataController();
    if (!dc->IsEditing()) return;
    // A modified record is posted and an unmodified one cancelled before the drag starts.
    if (dc->GetEditState() & cesModified)
        dc->Post();
    else
        dc->Cancel();
}

void TcxCustomGridTableController::StartDrag(TDragObject*& DragObject)
{
    TcxCustomGridController::StartDrag(DragObject);
    cxGridCursors::LoadDragCursors();
    // A single-record cursor is used for fewer than two selected records, the multi-record one
    // otherwise.
    if (TcxGridSite* site = Site())
        site->SetDragCursor(GetSelectedRecordCount() < 2 ? cxGridCursors::crGridRecordDrag
                                                         : cxGridCursors::crGridRecordsDrag);
}

TcxCustomGridDragOpenInfo* TcxCustomGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* AHitTest)
{
    auto* hit = DynamicCast<TcxGridExpandButtonHitTest>(AHitTest);
    TcxCustomGridRecord* record = hit ? hit->GridRecord() : nullptr;
    // Only an expand button yields drag-open information.
    return record ? new TcxGridDragOpenInfoExpand(record) : nullptr;
}

// ---- drag-opening a record -----------------------------------------------------------------------------

TcxGridDragOpenInfoExpand::TcxGridDragOpenInfoExpand(TcxCustomGridRecord* ARecord)
    : FGridView(ARecord->GridView()), FRecordIndex(ARecord->Index())
{
    // The address of FGridView is registered with the view; the destructor unregisters it only
    // while the pointer is still set.
    FGridView->AddReference(&FGridView);
}

TcxGridDragOpenInfoExpand::~TcxGridDragOpenInfoExpand()
{
    if (FGridView) FGridView->RemoveReference(&FGridView);
}

TcxCustomGridRecord* TcxGridDragOpenInfoExpand::GridRecord() const
{
    auto* view = static_cast<TcxCustomGridTableView*>(FGridView);
    // The record is looked up by index when needed, since the one at drag time may have been
    // freed.
    return view ? view->ViewData()->GetRecordByIndex(FRecordIndex) : nullptr;
}

bool TcxGridDragOpenInfoExpand::Equals(TcxCustomGridDragOpenInfo* AInfo)
{
    if (!TcxCustomGridDragOpenInfo::Equals(AInfo)) return false;
    auto* other = static_cast<TcxGridDragOpenInfoExpand*>(AInfo);
    // Two requests are equal for the same view and row.
    return other->FGridView == FGridView && other->FRecordIndex == FRecordIndex;
}

void TcxGridDragOpenInfoExpand::Run()
{
    // Opening expands only the record itself, not its children.
    if (TcxCustomGridRecord* record = GridRecord()) record->Expand(false);
}

TcxCustomGridTableView* TcxCustomGridTableDragAndDropObject::GridView() const
{
    auto* site = DynamicCast<TcxGridSite>(Control());
    // The view is found through the site the drag started from; null for any other control.
    return site ? static_cast<TcxCustomGridTableView*>(site->GridView()) : nullptr;
}

TcxCustomGridTableController* TcxCustomGridTableDragAndDropObject::Controller() const
{
    TcxCustomGridTableView* view = GridView();
    return view ? view->Controller() : nullptr;
}

TcxCustomGridTableViewData* TcxCustomGridTableDragAndDropObject::ViewData() const
{
    TcxCustomGridTableView* view = GridView();
    return view ? view->ViewData() : nullptr;
}

TcxCustomGridTableViewInfo* TcxCustomGridTableDragAndDropObject::ViewInfo() const
{
    TcxCustomGridTableView* view = GridView();
    return view ? view->TableViewInfo() : nullptr;
}

void TcxCustomGridTableController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Pull focusing stops before the base handles the release.
    StopPullFocusing();
    TcxGridViewGuard guard(GridView());
    TcxCustomGridController::MouseUp(Button, Shift, X, Y);
    // A click handler may have freed the view.
    if (!guard.Alive()) return;
    if (Button == mbLeft) {
        TcxCustomGridHitTest* hit = ViewInfo() ? ViewInfo()->GetHitTest(TPoint{X, Y}) : nullptr;
        // A pending click selection is resolved now, and the pending flag is cleared in every
        // case.
        if (CanProcessSelectionClick(hit)) DoMouseUpSelection(hit, Shift);
    }
    FClickSelectionPending = false;
}

void TcxCustomGridTableController::ViewFocusLost()
{
    TcxCustomGridController::ViewFocusLost();
    TcxCustomDataController* dc = DataController();
    int row = GetFocusedRowIndex();
    // With UnselectFocusedRecordOnExit a focused row that is the only selection is unselected when
    // the view loses focus.
    if (GridView()->OptionsSelection()->UnselectFocusedRecordOnExit && dc->MultiSelect() && row >= 0 &&
        dc->GetSelectedCount() == 1 && dc->GetSelectedRowIndex(0) == row)
        dc->ChangeRowSelection(row, false);
    InvalidateFocusedRecord();
}

void TcxCustomGridTableController::ViewFocusGained()
{
    // The editor keeps the focus it has unless it is going.
    if (!EditingController()->CanRemoveEditFocus()) return;
    // Otherwise the view takes focus and the editor check waits until after painting.
    TcxCustomGridController::ViewFocusGained();
    InvalidateFocusedRecord();
    EditorCheckPending = true;
}

void TcxCustomGridTableController::ControlFocusChanged()
{
    TcxCustomGridController::ControlFocusChanged();
    // Selection colours depend on control focus, so every selected record is repainted.
    InvalidateSelection();
}

void TcxCustomGridTableController::CancelMouseOperations()
{
    TcxCustomGridController::CancelMouseOperations();
    StopPullFocusing();
    // Pull focusing and a pending click selection are dropped.
    FClickSelectionPending = false;
}

bool TcxCustomGridTableController::IsDataFullyVisible()
{
    // True when every record is laid out and visible.
    return VisibleRecordCount() == ViewData()->RecordCount();
}

void TcxCustomGridTableController::DoExit()
{
    // An untouched new record is cancelled, otherwise pending edits are posted.
    if (IsUnchangedNewRecordCancelledOnExit())
        DataController()->Cancel();
    else
        DataController()->PostEditingData();
}

// ---- record view infos ----------------------------------------------------------------------------------

TcxCustomGridRecordViewInfo::TcxCustomGridRecordViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                         TcxCustomGridRecord* ARecord)
    : TcxCustomGridViewCellViewInfo(ARecordsViewInfo->GridViewInfo()), FRecordsViewInfo(ARecordsViewInfo),
      FRecordIndex(ARecord ? ARecord->Index() : -1), FIsNewItemRecord(ARecord && ARecord->IsNewItemRecord())
{
    // A measuring layout leaves the record to the view info on screen.
    if (ARecord && ARecord->ViewInfo)
        FNotOwner = true;
    else if (ARecord)
        ARecord->ViewInfo = this;
}

TcxCustomGridRecordViewInfo::~TcxCustomGridRecordViewInfo()
{
    // Only the layout that took the record clears its pointer, and only if the record still exists
    // and still points here; the record is not made for that.
    if (FNotOwner) return;
    TcxCustomGridTableViewData* data = FRecordsViewInfo->ViewData();
    TcxCustomGridRecord* record = nullptr;
    if (FIsNewItemRecord)
        record = data->NewItemRecord();
    else if (data->IsRecordCreated(FRecordIndex))
        record = data->GetRecord(FRecordIndex);
    if (record && record->ViewInfo == this) record->ViewInfo = nullptr;
}

TcxCustomGridRecord* TcxCustomGridRecordViewInfo::GridRecord() const
{
    TcxCustomGridTableViewData* data = FRecordsViewInfo->ViewData();
    // The record is looked up each time, since the layout may outlive it.
    return FIsNewItemRecord ? data->NewItemRecord() : data->GetRecordByIndex(FRecordIndex);
}

TcxCustomGridTableView* TcxCustomGridRecordViewInfo::GridView() const { return FRecordsViewInfo->GridView(); }

void TcxCustomGridRecordViewInfo::GetExpandButtonBounds(TRect& R)
{
    // An unlaid record gets an empty button.
    if (IsRectEmpty(Bounds)) {
        R = TRect{};
        return;
    }
    TcxCustomGridTableViewInfo* viewInfo = FRecordsViewInfo->GridViewInfo();
    int size = viewInfo->ExpandButtonSize();
    // R comes in as the button area and is narrowed to the button, centred vertically. Example:
    // area from 20 to 40 and a button of 11 pixels gives the top (60 - 11) / 2 = 24 and the bottom
    // 35.
    R.Left += viewInfo->ExpandButtonIndent();
    R.Right = R.Left + size;
    R.Top = (R.Top + R.Bottom - size) / 2;
    R.Bottom = R.Top + size;
}

bool TcxCustomGridRecordViewInfo::CalculateSelected()
{
    TcxCustomGridRecord* record = GridRecord();
    // False once the record no longer exists.
    return record && GridView()->DrawRecordSelected(record);
}

bool TcxCustomGridRecordViewInfo::Selected()
{
    // Computed once per Calculate, which clears the cache.
    if (!FSelectedCalculated) {
        FSelected = CalculateSelected();
        FSelectedCalculated = true;
    }
    return FSelected;
}

bool TcxCustomGridRecordViewInfo::Expanded()
{
    if (!FExpandedCalculated) {
        TcxCustomGridRecord* record = GridRecord();
        FExpanded = record && record->GetExpanded();
        FExpandedCalculated = true;
    }
    return FExpanded;
}

bool TcxCustomGridRecordViewInfo::HideFocusRect() { return GridView()->OptionsSelection()->HideFocusRect(); }
bool TcxCustomGridRecordViewInfo::InvertSelect() { return GridView()->OptionsSelection()->InvertSelect(); }

bool TcxCustomGridRecordViewInfo::IsClickHitTest(TcxCustomGridHitTest* AHitTest)
{
    auto* hit = DynamicCast<TcxGridRecordHitTest>(AHitTest);
    return hit && hit->CanClick();
}

bool TcxCustomGridRecordViewInfo::Click(TcxCustomGridHitTest*, TMouseButton, TShiftState)
{
    TcxGridViewGuard guard(GridView());
    // The click focuses the record; false when the view was freed meanwhile.
    GridView()->Controller()->SetFocusedRecord(GridRecord());
    return guard.Alive();
}

void TcxCustomGridRecordViewInfo::GetBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R)
{
    // A null item means the whole record.
    if (!AItem)
        R = Bounds;
    else
        GetItemBounds(AItem, R);
}

void TcxCustomGridRecordViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    FSelectedCalculated = false;
    // -1 for width or height asks for the computed value.
    if (AWidth == -1) AWidth = CalculateWidth();
    if (AHeight == -1) AHeight = GetHeight();
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    TcxCustomGridRecord* record = GridRecord();
    // The expand button is placed only for expandable records.
    if (record && record->GetExpandable()) {
        GetExpandButtonAreaBounds(ExpandButtonBounds);
        GetExpandButtonBounds(ExpandButtonBounds);
    }
}

int TcxCustomGridRecordViewInfo::GetHeight()
{
    auto* item = DynamicCast<TcxCustomGridTableViewInfoCacheItem>(
        FIsNewItemRecord ? nullptr : GridView()->ViewInfoCache()->Items(FRecordIndex));
    if (!item) return CalculateHeight();
    if (!item->IsHeightAssigned) {
        item->Height = CalculateHeight();
        item->IsHeightAssigned = true;
    }
    return item->Height;
}

TBitmap* TcxCustomGridRecordViewInfo::GetBackgroundBitmap() { return FRecordsViewInfo->BackgroundBitmap; }
TcxCanvas* TcxCustomGridRecordViewInfo::GetCanvas() { return FRecordsViewInfo->Canvas(); }
TClass TcxCustomGridRecordViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::StaticClass(); }

bool TcxCustomGridRecordViewInfo::GetVisible()
{
    // Only the first VisibleCount laid-out records are visible; a layout not in the list is not.
    for (int i = 0; i < FRecordsViewInfo->Count(); ++i)
        if (FRecordsViewInfo->ItemAt(i) == this) return i < FRecordsViewInfo->VisibleCount();
    return false;
}

void TcxCustomGridRecordViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    // The hit test keeps the record by index and flag.
    if (auto* hit = DynamicCast<TcxGridRecordHitTest>(AHitTest)) hit->SetGridRecord(GridRecord());
}

void TcxCustomGridRecordViewInfo::DoOffset(int DX, int DY)
{
    TcxCustomGridViewCellViewInfo::DoOffset(DX, DY);
    // The expand button moves with the record when it has one.
    if (!IsRectEmpty(ExpandButtonBounds)) OffsetRect(ExpandButtonBounds, DX, DY);
}

void TcxCustomGridRecordViewInfo::BeforeRecalculation()
{
    TcxCustomGridViewCellViewInfo::BeforeRecalculation();
    // The records area records the mouse and clears its inc-search cell cache before a record is
    // laid out again.
    FRecordsViewInfo->BeforeItemRecalculation();
}

TcxCustomGridHitTest* TcxCustomGridRecordViewInfo::GetHitTest(const TPoint& P)
{
    TcxCustomGridRecord* record = GridRecord();
    // The expand area takes clicks before the cells do.
    if (record && record->GetExpandable()) {
        TRect area;
        GetExpandButtonAreaBounds(area);
        if (PtInRect(area, P)) {
            TcxCustomGridHitTest* hit = TcxCustomGridHitTest::Instance(TcxGridExpandButtonHitTest::StaticClass(), P);
            InitHitTest(hit);
            return hit;
        }
    }
    return TcxCustomGridViewCellViewInfo::GetHitTest(P);
}

bool TcxCustomGridRecordViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    bool handled = TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    // A left click the base did not handle with that hit-test code toggles the record's expansion
    // and counts as handled.
    if (!handled && AButton == mbLeft && AHitTest && AHitTest->HitTestCode() == 103) {
        if (TcxCustomGridRecord* record = GridRecord()) record->SetExpanded(!record->GetExpanded());
        return true;
    }
    // Other unhandled clicks, not the middle button, focus the record only while the control has
    // focus.
    if (!handled && AButton != mbMiddle && IsClickHitTest(AHitTest) && GetControl() && GetControl()->IsFocused())
        return Click(AHitTest, AButton, AShift);
    return handled;
}

void TcxCustomGridRecordViewInfo::RecalculateRecord()
{
    BeforeRecalculation();
    // The record keeps its position; width and height are computed again.
    Calculate(Bounds.Left, Bounds.Top);
    AfterRecalculation();
}

// ---- the records area ---------------------------------------------------------------------------------

TcxCustomGridRecordsViewInfo::TcxCustomGridRecordsViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo)
    : FGridViewInfo(AGridViewInfo)
{
}

TcxCustomGridRecordsViewInfo::~TcxCustomGridRecordsViewInfo() { FItems.clear(); }

TcxCustomGridTableView* TcxCustomGridRecordsViewInfo::GridView() const { return FGridViewInfo->GridView(); }
TcxCustomGridTableController* TcxCustomGridRecordsViewInfo::Controller() const { return GridView()->Controller(); }
TcxCustomGridTableViewData* TcxCustomGridRecordsViewInfo::ViewData() const { return GridView()->ViewData(); }
TcxCanvas* TcxCustomGridRecordsViewInfo::Canvas() const { return FGridViewInfo->Canvas(); }

void TcxCustomGridRecordsViewInfo::AfterCalculate()
{
    TcxCustomGridTableView* view = GridView();
    // Frees the view data each item shared during the pass and releases its style lock.
    for (int i = 0; i < view->ItemCount(); ++i) view->GetItem(i)->DestroyEditViewData();
}

void TcxCustomGridRecordsViewInfo::BeforeCalculate()
{
    BackgroundBitmap = GetBackgroundBitmap();
    // The cells of one item share its view data for the length of the pass.
    TcxCustomGridTableView* view = GridView();
    for (int i = 0; i < view->ItemCount(); ++i) view->GetItem(i)->CreateEditViewData();
}

void TcxCustomGridRecordsViewInfo::BeforeItemRecalculation()
{
    // Recalculating a record reads the mouse position and finds the inc-search cell again.
    FGridViewInfo->RecordMousePos();
    ResetIncSearchCell();
}

void TcxCustomGridRecordsViewInfo::ResetIncSearchCell()
{
    FIncSearchCell = nullptr;
    FIncSearchCellFound = false;
}

void TcxCustomGridRecordsViewInfo::CalculateBounds(TRect& R) { R = FGridViewInfo->ClientBounds; }

TcxCustomGridViewCellViewInfo* TcxCustomGridRecordsViewInfo::FindIncSearchCell(bool& AFound)
{
    // When no search runs the answer (no cell) is cached; during a search a missing cell is not
    // cached, so it is looked for again next time.
    AFound = true;
    if (!Controller()->IsIncSearching()) return nullptr;
    TcxCustomGridTableItem* item = Controller()->GetIncSearchingItem();
    TcxCustomGridViewCellViewInfo* cell = item ? item->GetFocusedCellViewInfo() : nullptr;
    AFound = cell != nullptr;
    return cell;
}

TcxCustomGridViewCellViewInfo* TcxCustomGridRecordsViewInfo::GetIncSearchCell()
{
    // Searched once per layout until reset.
    if (!FIncSearchCellFound) FIncSearchCell = FindIncSearchCell(FIncSearchCellFound);
    return FIncSearchCell;
}

bool TcxCustomGridRecordsViewInfo::GetAutoCellHeight() { return GridView()->OptionsView()->CellAutoHeight(); }

TBitmap* TcxCustomGridRecordsViewInfo::GetBackgroundBitmap()
{
    return GridView()->BackgroundBitmaps()->GetBitmap(TcxCustomGridTableBackgroundBitmaps::bbContent);
}

// The geometry of laid-out records is supplied by the concrete records areas; here these raise the
// abstract error.
int TcxCustomGridRecordsViewInfo::GetItemLeftBound(int) { throw EcxGridAbstractError("抽象方法错误"); }
int TcxCustomGridRecordsViewInfo::GetItemTopBound(int) { throw EcxGridAbstractError("抽象方法错误"); }
int TcxCustomGridRecordsViewInfo::GetPixelScrollSize(int) { throw EcxGridAbstractError("抽象方法错误"); }
void TcxCustomGridRecordsViewInfo::OffsetItem(int, int) { throw EcxGridAbstractError("抽象方法错误"); }

void TcxCustomGridRecordsViewInfo::ControlFocusChanged()
{
    for (auto& item : FItems)
        if (item) item->ControlFocusChanged();
}

void TcxCustomGridRecordsViewInfo::VisibilityChanged(bool AVisible)
{
    for (auto& item : FItems)
        if (item) item->VisibilityChanged(AVisible);
}

bool TcxCustomGridRecordsViewInfo::CanOffset(int ARecordCountDelta)
{
    // Records can shift only by fewer than are laid out. Example: with 10 laid out a shift of 10
    // needs a full layout.
    return !FItems.empty() && std::abs(ARecordCountDelta) < Count();
}

TcxCustomGridHitTest* TcxCustomGridRecordsViewInfo::GetHitTest(const TPoint& P)
{
    for (auto& item : FItems)
        if (item)
            if (TcxCustomGridHitTest* hit = item->GetHitTest(P)) return hit;
    return nullptr;
}

int TcxCustomGridRecordsViewInfo::VisibleRecordCount()
{
    // Records available from the first one in the layout direction, not how many fit. Example:
    // first 5 of 20 downward gives 15.
    int first = FGridViewInfo->FirstRecordIndex();
    int count = ViewData()->RecordCount();
    if (first == -1 || count == 0) return 0;
    return std::max(FGridViewInfo->CalculateDown ? count - first : first + 1, 0);
}

int TcxCustomGridRecordsViewInfo::GetRecordIndex(int APosition)
{
    int first = FGridViewInfo->FirstRecordIndex();
    // Position 0 is the first record; upward layouts count back from it.
    return FGridViewInfo->CalculateDown ? first + APosition : first - APosition;
}

int TcxCustomGridRecordsViewInfo::GetPosition(int ARecordIndex)
{
    int first = FGridViewInfo->FirstRecordIndex();
    // Example: first record 10, laid out upward, record 7 is at position 3; a position outside the
    // laid-out range gives -1.
    int position = FGridViewInfo->CalculateDown ? ARecordIndex - first : first - ARecordIndex;
    return position >= 0 && position < Count() ? position : -1;
}

TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::GetRealItem(int ARecordIndex)
{
    int position = GetPosition(ARecordIndex);
    return position == -1 ? nullptr : FItems[size_t(position)].get();
}


TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::Items(int AIndex)
{
    // An index equal to Count lays out the next record and appends it; beyond that gives null.
    if (AIndex < 0 || AIndex > Count()) return nullptr;
    if (AIndex < Count()) return FItems[size_t(AIndex)].get();
    TcxCustomGridRecord* record = ViewData()->GetRecordByIndex(GetRealIndex(GetRecordIndex(AIndex)));
    if (!record) return nullptr;
    FItems.emplace_back(GetItemClass(record).Create(this, record));
    return FItems.back().get();
}

TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::CreateItemAt(int APosition)
{
    // The slot is replaced by a new layout of the record at that position, placed at the item's
    // bounds.
    TcxCustomGridRecord* record = ViewData()->GetRecordByIndex(GetRealIndex(GetRecordIndex(APosition)));
    if (!record) return nullptr;
    FItems[size_t(APosition)].reset(GetItemClass(record).Create(this, record));
    FItems[size_t(APosition)]->Calculate(GetItemLeftBound(APosition), GetItemTopBound(APosition));
    return FItems[size_t(APosition)].get();
}

void TcxCustomGridRecordsViewInfo::MainCalculate()
{
    // Old layouts are freed before item view data is prepared for the pass.
    FItems.clear();
    BeforeCalculate();
    Calculate();
    AfterCalculate();
}

void TcxCustomGridRecordsViewInfo::Offset(int ARecordCountDelta)
{
    int d = ARecordCountDelta;
    if (d == 0) return;
    int n = Count();
    // Example n = 10, d = 3: the first 3 go, 3 empty slots are added at the end, the 7 kept move
    // by the pixel size, and slots 7 to 9 are made. With d = -2: 8 are kept, 2 empty slots go in
    // front and are made before the rest move.
    int kept = n - std::abs(d);
    // Moving down the pixel distance is measured on the old layout; moving
    // up, once the records that came in exist.
    if (d > 0) FPixelScrollSize = GetPixelScrollSize(d);
    if (d > 0) {
        FItems.erase(FItems.begin(), FItems.begin() + d);
        FItems.resize(size_t(n));
        for (int i = 0; i < kept; ++i)
            if (FItems[size_t(i)]) OffsetItem(i, FPixelScrollSize);
    } else {
        FItems.resize(size_t(kept));
        for (int i = 0; i < -d; ++i) FItems.emplace(FItems.begin());
    }
    int visible = VisibleRecordCount();
    // The list is cut to the records available, so no slot points past the data.
    if (visible < n) FItems.resize(size_t(std::max(visible, 0)));
    int freeFrom = d > 0 ? n - d : 0;
    int freeTo = d > 0 ? n : -d;
    for (int i = freeFrom; i < freeTo && i < Count(); ++i) CreateItemAt(i);
    if (d < 0) {
        FPixelScrollSize = GetPixelScrollSize(d);
        for (int i = -d; i < Count(); ++i)
            if (FItems[size_t(i)]) OffsetItem(i, FPixelScrollSize);
    }
    CalculateVisibleCount();
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] && !FItems[size_t(i)]->Calculated)
            FItems[size_t(i)]->Calculate(GetItemLeftBound(i), GetItemTopBound(i));
}

void TcxCustomGridRecordsViewInfo::Offset(int DX, int DY)
{
    OffsetRect(Bounds, DX, DY);
    // A sideways scroll shifts the laid-out records with the column headers,
    // so every cell stays under its own column.
    for (auto& item : FItems)
        if (item) item->Offset(DX, DY);
}

// A temporary painter draws the laid-out records.
void TcxCustomGridRecordsViewInfo::Paint() { TcxCustomGridRecordsPainter(Canvas(), this).Paint(); }

// ---- the navigator strip -------------------------------------------------------------------------------

TcxCustomGridTableViewInfo* TcxNavigatorSiteViewInfo::TableViewInfo() const
{
    return static_cast<TcxCustomGridTableViewInfo*>(GridViewInfo());
}

int TcxNavigatorSiteViewInfo::CalculateWidth()
{
    // The site is the navigator plus its offset.
    return TableViewInfo()->GetNavigatorOffset() + TableViewInfo()->NavigatorWidth();
}

TClass TcxNavigatorSiteViewInfo::GetHitTestClass() { return TcxGridNavigatorHitTest::StaticClass(); }

TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>
TcxNavigatorSiteViewInfo::GetPainterClass()
{
    return TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>::Of<
        TcxNavigatorSitePainter>();
}

TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>
TcxCustomGridRecordViewInfo::GetPainterClass()
{
    return TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>::Of<
        TcxCustomGridRecordPainter>();
}

bool TcxNavigatorSiteViewInfo::GetVisible()
{
    auto* view = DynamicCast<TcxCustomGridTableView>(GridView());
    // Shown only when the view's option asks for it.
    return view && view->OptionsView()->Navigator();
}

bool TcxNavigatorSiteViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton, TShiftState)
{
    if (TcxNavigatorViewInfo* nav = TableViewInfo()->NavigatorViewInfo())
        nav->MouseDown(AHitTest->Pos.X, AHitTest->Pos.Y);
    return true;
}

bool TcxNavigatorSiteViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift)
{
    TcxCustomGridViewCellViewInfo::MouseMove(AHitTest, AShift);
    if (TcxNavigatorViewInfo* nav = TableViewInfo()->NavigatorViewInfo())
        nav->MouseMove(AHitTest->Pos.X, AHitTest->Pos.Y);
    return true;
}

bool TcxNavigatorSiteViewInfo::MouseUp(TcxCustomGridHitTest*, TMouseButton, TShiftState)
{
    if (TcxNavigatorViewInfo* nav = TableViewInfo()->NavigatorViewInfo()) nav->MouseUp();
    return true;
}

void TcxNavigatorSiteViewInfo::MouseLeave()
{
    TcxCustomGridViewCellViewInfo::MouseLeave();
    // (-1, -1) tells the navigator the mouse is away from all buttons.
    if (TcxNavigatorViewInfo* nav = TableViewInfo()->NavigatorViewInfo()) nav->MouseMove(-1, -1);
}

// ---- the table view info ---------------------------------------------------------------------------------

TcxCustomGridTableViewInfo::TcxCustomGridTableViewInfo(TcxCustomGridView* AGridView) : TcxCustomGridViewInfo(AGridView)
{
}

TcxCustomGridTableViewInfo::~TcxCustomGridTableViewInfo() = default;

TcxCustomGridTableView* TcxCustomGridTableViewInfo::GridView() const
{
    return static_cast<TcxCustomGridTableView*>(TcxCustomGridViewInfo::GridView());
}

TcxCustomGridTableController* TcxCustomGridTableViewInfo::Controller() const { return GridView()->Controller(); }

int TcxCustomGridTableViewInfo::FirstRecordIndex() const
{
    // A trial layout sets its own first record; the live one follows the controller's top.
    if (FFirstRecordIndex != -1) return FFirstRecordIndex;
    TcxCustomGridTableController* controller = Controller();
    return controller ? controller->TopRecordIndex() : -1;
}

int TcxCustomGridTableViewInfo::VisibleRecordCount() const
{
    // 0 before the records area exists.
    return FRecordsViewInfo ? FRecordsViewInfo->VisibleCount() : 0;
}

int TcxCustomGridTableViewInfo::ExpandButtonSize() const
{
    return cxGridCustomTableView::GetExpandButtonSide(GridView()->LookAndFeelPainter());
}

void TcxCustomGridTableViewInfo::GetNavigatorBounds(TRect& R)
{
    GetNavigatorSiteBounds(R);
    // The navigator itself ends the offset short of the site's right edge.
    R.Right -= GetNavigatorOffset();
}

void TcxCustomGridTableViewInfo::ResetIncSearchCell()
{
    if (FRecordsViewInfo) FRecordsViewInfo->ResetIncSearchCell();
}

int TcxCustomGridTableViewInfo::GetNavigatorOffset() { return GridView()->OptionsView()->NavigatorOffset(); }

void TcxCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& R)
{
    // The site sits just left of the horizontal scroll bar's left edge. Example: scroll bar
    // starting at 80 and a site 80 wide gives 0 to 80.
    R = Site() ? Site()->GetHScrollBarBounds() : TRect{};
    R.Right = R.Left;
    R.Left = R.Right - (FNavigatorSiteViewInfo ? FNavigatorSiteViewInfo->CalculateWidth() : 0);
}

TcxGridClassRef<TcxNavigatorSiteViewInfo, TcxCustomGridViewInfo*> TcxCustomGridTableViewInfo::GetNavigatorSiteClass()
{
    return TcxGridClassRef<TcxNavigatorSiteViewInfo, TcxCustomGridViewInfo*>::Of<TcxNavigatorSiteViewInfo>();
}

void TcxCustomGridTableViewInfo::OffsetRecords(int ARecordCountDelta) { FRecordsViewInfo->Offset(ARecordCountDelta); }
void TcxCustomGridTableViewInfo::OffsetRecords(int DX, int DY) { FRecordsViewInfo->Offset(DX, DY); }

void TcxCustomGridTableViewInfo::CalculateExpandButtonParams()
{
    FExpandButtonIndent = 3;
    // Example: an 11-pixel button gives an area of 11 + 2 * 3 = 17.
    FExpandButtonAreaWidth = ExpandButtonSize() + 2 * FExpandButtonIndent;
}

// Detached layouts never move the top.
bool TcxCustomGridTableViewInfo::CanCheckTopRecord() { return !IsDetached() && CheckTopRecord; }

bool TcxCustomGridTableViewInfo::CanOffsetRecords(int ARecordCountDelta)
{
    return FRecordsViewInfo && FRecordsViewInfo->CanOffset(ARecordCountDelta);
}

void TcxCustomGridTableViewInfo::DoOffset(int ARecordCountDelta, int DX, int DY)
{
    // When the layout cannot shift, a full recalculation takes its place.
    if (!CanOffsetView(ARecordCountDelta, DX, DY)) {
        Recalculate();
        return;
    }
    ResetIncSearchCell();
    // A record shift takes precedence over a pixel shift.
    if (ARecordCountDelta != 0)
        OffsetRecords(ARecordCountDelta);
    else
        OffsetRecords(DX, DY);
}

void TcxCustomGridTableViewInfo::CreateViewInfos()
{
    TcxCustomGridViewInfo::CreateViewInfos();
    FNavigatorSiteViewInfo.reset(GetNavigatorSiteClass().Create(this));
    // The navigator layout is kept when view infos are recreated; it is made only when missing.
    if (!FNavigatorViewInfo) FNavigatorViewInfo = std::make_unique<TcxNavigatorViewInfo>(this, true);
    FRecordsViewInfo.reset(GetRecordsViewInfoClass().Create(this));
}

void TcxCustomGridTableViewInfo::DestroyViewInfos(bool AIsRecreating)
{
    FRecordsViewInfo.reset();
    // Only a final destruction frees the navigator layout.
    if (!AIsRecreating) FNavigatorViewInfo.reset();
    FNavigatorSiteViewInfo.reset();
    TcxCustomGridViewInfo::DestroyViewInfos(AIsRecreating);
}

void TcxCustomGridTableViewInfo::BeforeCalculating()
{
    TcxCustomGridViewInfo::BeforeCalculating();
    CalculateExpandButtonParams();
}

void TcxCustomGridTableViewInfo::DoCalculate()
{
    // Records are laid out before the base so their bounds exist.
    if (FRecordsViewInfo) FRecordsViewInfo->MainCalculate();
    TcxCustomGridViewInfo::DoCalculate();
    if (FNavigatorSiteViewInfo && FNavigatorSiteViewInfo->GetVisible() && FNavigatorViewInfo) {
        // The navigator is measured from zero width at the site's height, then the site bounds are
        // read again with the width it reported.
        FNavigatorWidth = 0;
        TRect r;
        GetNavigatorSiteBounds(r);
        FNavigatorHeight = r.Height();
        FNavigatorViewInfo->Calculate(FNavigatorWidth, FNavigatorHeight, false);
        GetNavigatorSiteBounds(r);
        FNavigatorSiteViewInfo->Calculate(r);
        FNavigatorViewInfo->Update();
    }
}

void TcxCustomGridTableViewInfo::AfterCalculating()
{
    TcxCustomGridViewInfo::AfterCalculating();
    if (CanCheckTopRecord() && Controller()) {
        // Laying out never moves a grid-mode buffer.
        TcxCustomGridTableController* controller = Controller();
        controller->GridModeScrollLock = true;
        try {
            controller->CheckTopRecordIndex();
        } catch (...) {
            controller->GridModeScrollLock = false;
            throw;
        }
        controller->GridModeScrollLock = false;
    }
}

void TcxCustomGridTableViewInfo::ControlFocusChanged()
{
    TcxCustomGridViewInfo::ControlFocusChanged();
    if (FRecordsViewInfo) FRecordsViewInfo->ControlFocusChanged();
}

void TcxCustomGridTableViewInfo::AdjustHScrollBarBounds(TRect& R)
{
    // The scroll bar gives up the navigator site's width on its left.
    if (FNavigatorSiteViewInfo && FNavigatorSiteViewInfo->GetVisible()) R.Left += FNavigatorSiteViewInfo->CalculateWidth();
}

// A layout with its own first record is a trial and treated as detached.
bool TcxCustomGridTableViewInfo::IsDetached() { return TcxCustomGridViewInfo::IsDetached() || FFirstRecordIndex != -1; }

void TcxCustomGridTableViewInfo::DoUpdateSiteVisibility(bool AShow)
{
    if (FRecordsViewInfo) FRecordsViewInfo->VisibilityChanged(AShow);
    TcxCustomGridViewInfo::DoUpdateSiteVisibility(AShow);
}

TcxCustomGridHitTest* TcxCustomGridTableViewInfo::GetHitTest(const TPoint& P)
{
    TcxCustomGridHitTest* hit = nullptr;
    // Inside the client area records are tested; outside, the navigator site if visible; anything
    // else goes to the base.
    if (PtInRect(ClientBounds, P)) {
        if (FRecordsViewInfo) hit = FRecordsViewInfo->GetHitTest(P);
    } else if (FNavigatorSiteViewInfo && FNavigatorSiteViewInfo->GetVisible()) {
        hit = FNavigatorSiteViewInfo->GetHitTest(P);
    }
    return hit ? hit : TcxCustomGridViewInfo::GetHitTest(P);
}

TRect TcxCustomGridTableViewInfo::GetNavigatorRect()
{
    TRect r;
    GetNavigatorBounds(r);
    return r;
}

TcxCustomNavigatorButtons* TcxCustomGridTableViewInfo::GetNavigatorButtonSet() { return GridView()->NavigatorButtons(); }

TCanvas* TcxCustomGridTableViewInfo::GetNavigatorPaintCanvas()
{
    TcxCanvas* canvas = Site() ? Canvas() : nullptr;
    // No canvas without a site.
    return canvas ? canvas->Canvas() : nullptr;
}

TWinControl* TcxCustomGridTableViewInfo::GetNavigatorWinControl() { return Site(); }

TcxLookAndFeel* TcxCustomGridTableViewInfo::GetNavigatorLookAndFeel()
{
    return GridView()->Grid() ? GridView()->Grid()->LookAndFeel() : nullptr;
}

TComponent* TcxCustomGridTableViewInfo::GetNavigatorOwnerComponent() { return GridView(); }

bool TcxCustomGridTableViewInfo::IsNavigatorHintEnabled() { return GridView()->OptionsBehavior()->NavigatorHints; }

void TcxCustomGridTableViewInfo::NavigatorButtonsStateChanged()
{
    if (FNavigatorViewInfo) FNavigatorViewInfo->RefreshButtonsEnabled();
}

void TcxCustomGridTableViewInfo::NavigatorLayoutChanged()
{
    // Pattern views and views without a navigator layout do nothing.
    if (GridView()->IsPattern() || !FNavigatorViewInfo) return;
    FNavigatorViewInfo->MakeDirty();
    int width = FNavigatorWidth, height = FNavigatorHeight;
    FNavigatorViewInfo->Calculate(width, height, false);
    // An unchanged size only repaints; otherwise the view is laid out again.
    if (width == FNavigatorWidth && height == FNavigatorHeight)
        GridView()->ViewChanged();
    else
        GridView()->LayoutChanged(true);
}

// ---- the view-info cache ---------------------------------------------------------------------------------

TcxCustomGridRecord* TcxCustomGridTableViewInfoCacheItem::GridRecord() const
{
    auto* view = static_cast<TcxCustomGridTableView*>(Owner()->GridView());
    // The cached item's index is taken as a row index.
    return view->ViewData()->GetRecordByIndex(Index());
}

TcxCustomGridViewInfoCacheItemClass TcxCustomGridTableViewInfoCache::GetItemClass()
{
    return TcxCustomGridViewInfoCacheItemClass::Of<TcxCustomGridTableViewInfoCacheItem>();
}

// ---- the view: handlers and options ------------------------------------------------------------------------

void TcxCustomGridTableView::CreateHandlers()
{
    // The notifier exists before the base makes its handlers; the buttons need the layout, so they
    // come after.
    FNavigatorNotifier = std::make_unique<TcxNavigatorControlNotifier>();
    TcxCustomGridView::CreateHandlers();
    FNavigatorButtons = std::make_unique<TcxNavigatorControlButtons>(TableViewInfo());
    FNavigatorButtons->OnGetNavigator = [this]() -> IcxNavigator* { return this; };
    // The controller asks before deleting; the buttons must not ask again.
    FNavigatorButtons->ConfirmDelete = false;
}

void TcxCustomGridTableView::CreateOptions()
{
    TcxCustomGridView::CreateOptions();
    // Options are made through class getters so descendants supply their own; DestroyOptions frees
    // them in reverse.
    FFiltering = GetFilteringClass().Create(this);
    FOptionsBehavior = GetOptionsBehaviorClass().Create(this);
    FOptionsCustomize = GetOptionsCustomizeClass().Create(this);
    FOptionsData = GetOptionsDataClass().Create(this);
}

void TcxCustomGridTableView::DestroyOptions()
{
    FreeAndNil(FOptionsData);
    FreeAndNil(FOptionsCustomize);
    FreeAndNil(FOptionsBehavior);
    FreeAndNil(FFiltering);
    TcxCustomGridView::DestroyOptions();
}

TcxGridViewHandlerClass<TcxCustomGridController> TcxCustomGridTableView::GetControllerClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridController>::Of<TcxCustomGridTableController>();
}

TcxGridViewHandlerClass<TcxCustomGridPainter> TcxCustomGridTableView::GetPainterClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridPainter>::Of<TcxCustomGridTablePainter>();
}

TcxGridViewHandlerClass<TcxCustomGridViewInfoCache> TcxCustomGridTableView::GetViewInfoCacheClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewInfoCache>::Of<TcxCustomGridTableViewInfoCache>();
}

TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps> TcxCustomGridTableView::GetBackgroundBitmapsClass()
{
    return TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps>::Of<TcxCustomGridTableBackgroundBitmaps>();
}

TcxGridOptionsClass<TcxCustomGridOptionsSelection> TcxCustomGridTableView::GetOptionsSelectionClass()
{
    return TcxGridOptionsClass<TcxCustomGridOptionsSelection>::Of<TcxCustomGridTableOptionsSelection>();
}

TcxGridOptionsClass<TcxCustomGridOptionsView> TcxCustomGridTableView::GetOptionsViewClass()
{
    return TcxGridOptionsClass<TcxCustomGridOptionsView>::Of<TcxCustomGridTableOptionsView>();
}

TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*> TcxCustomGridTableView::GetStylesClass()
{
    return TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*>::Of<TcxCustomGridTableViewStyles>();
}

TcxGridOptionsClass<TcxCustomGridTableFiltering> TcxCustomGridTableView::GetFilteringClass()
{
    return TcxGridOptionsClass<TcxCustomGridTableFiltering>::Of<TcxCustomGridTableFiltering>();
}

TcxGridOptionsClass<TcxCustomGridTableOptionsBehavior> TcxCustomGridTableView::GetOptionsBehaviorClass()
{
    return TcxGridOptionsClass<TcxCustomGridTableOptionsBehavior>::Of<TcxCustomGridTableOptionsBehavior>();
}

TcxGridOptionsClass<TcxCustomGridTableOptionsCustomize> TcxCustomGridTableView::GetOptionsCustomizeClass()
{
    return TcxGridOptionsClass<TcxCustomGridTableOptionsCustomize>::Of<TcxCustomGridTableOptionsCustomize>();
}

TcxGridOptionsClass<TcxCustomGridTableOptionsData> TcxCustomGridTableView::GetOptionsDataClass()
{
    return TcxGridOptionsClass<TcxCustomGridTableOptionsData>::Of<TcxCustomGridTableOptionsData>();
}

TcxCustomGridTableController* TcxCustomGridTableView::Controller() const
{
    // Null when the controller is not a table controller.
    return DynamicCast<TcxCustomGridTableController>(TcxCustomGridView::Controller());
}

TcxCustomGridTableViewInfo* TcxCustomGridTableView::TableViewInfo() const
{
    return DynamicCast<TcxCustomGridTableViewInfo>(TcxCustomGridView::ViewInfo());
}

TcxCustomGridTableOptionsSelection* TcxCustomGridTableView::OptionsSelection() const
{
    return static_cast<TcxCustomGridTableOptionsSelection*>(TcxCustomGridView::OptionsSelection());
}

TcxCustomGridTableOptionsView* TcxCustomGridTableView::OptionsView() const
{
    return static_cast<TcxCustomGridTableOptionsView*>(TcxCustomGridView::OptionsView());
}

TcxCustomGridTableViewStyles* TcxCustomGridTableView::Styles() const
{
    return static_cast<TcxCustomGridTableViewStyles*>(TcxCustomGridView::Styles());
}

TcxCustomGridTableBackgroundBitmaps* TcxCustomGridTableView::BackgroundBitmaps() const
{
    return static_cast<TcxCustomGridTableBackgroundBitmaps*>(TcxCustomGridView::BackgroundBitmaps());
}

// ---- the data controller's news ---------------------------------------------------------------------------

void TcxCustomGridTableView::DataControllerNotify(TcxUpdateControlInfo* AInfo)
{
    // Notifications arriving while the view is freed are ignored.
    if (IsDestroying()) return;
    if (DynamicCast<TcxDataChangedInfo>(AInfo))
        DataChanged();
    else if (DynamicCast<TcxLayoutChangedInfo>(AInfo))
        DataLayoutChanged();
    else if (auto* focused = DynamicCast<TcxFocusedRecordChangedInfo>(AInfo))
        FocusedRecordChanged(focused->OldRow, focused->NewRow, focused->NewItemRowSwitched);
    else if (auto* selection = DynamicCast<TcxSelectionChangedInfo>(AInfo))
        SelectionChanged(selection);
    else if (DynamicCast<TcxSearchChangedInfo>(AInfo))
        SearchChanged();
    else if (auto* update = DynamicCast<TcxUpdateRecordInfo>(AInfo))
        RecordChanged(update->RecordToUpdate);
    // The navigators are refreshed after every kind of notification.
    RefreshNavigators();
}

void TcxCustomGridTableView::RefreshNavigators()
{
    // Navigator buttons update only when the navigator is shown; then the notifier and, for the
    // focused view, the grid.
    if (TcxCustomGridTableViewInfo* viewInfo = TableViewInfo())
        if (viewInfo->NavigatorSiteViewInfo() && viewInfo->NavigatorSiteViewInfo()->GetVisible())
            viewInfo->NavigatorButtonsStateChanged();
    if (FNavigatorNotifier) FNavigatorNotifier->RefreshNavigatorButtons();
    if (Grid() && IsFocusedView()) Grid()->RefreshNavigators();
}

void TcxCustomGridTableView::DataChanged()
{
    // The drag highlight is dropped before data changes.
    if (Controller()) Controller()->SetDragHighlightedRecord(nullptr);
    // A copy of the list is walked, so items the bindings add or remove do not upset the loop.
    for (TcxCustomGridTableItem* item : std::vector<TcxCustomGridTableItem*>(FItems)) item->DataChanged();
    Changed(new TcxGridDataChange(this));
    if (Controller()) Controller()->EditingController()->UpdateEditValue();
}

void TcxCustomGridTableView::DataLayoutChanged()
{
    ViewData()->RefreshRecords();
    SizeChanged();
    if (Controller()) Controller()->EditingController()->UpdateEditValue();
}

void TcxCustomGridTableView::FocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex,
                                                  bool ANewItemRecordFocusingChanged)
{
    TcxCustomDataController* dc = DataController();
    TcxGridEditingController* editing = Controller() ? Controller()->EditingController() : nullptr;
    // The editor may close on a record change; the selection anchor starts at the newly focused
    // record when none existed.
    if (editing && editing->IsEditHideNeededOnRecordChange()) editing->HideEdit(true);
    if (!dc->IsSelectionAnchorExist() && AFocusedRecordIndex >= 0) dc->SetSelectionAnchor(AFocusedRecordIndex);
    Changed(new TcxGridFocusedRecordChange(this, ANewItemRecordFocusingChanged, AFocusedRecordIndex,
                                           APrevFocusedRecordIndex));
    if (editing) {
        // The editor state and value follow the new record before subscribers and the handler are
        // told.
        Controller()->UpdateEditor();
        editing->UpdateEditValue();
    }
    if (Grid()) Grid()->NotifySubscribers(gnkFocusedRecordChanged, nullptr);
    if (OnFocusedRecordChanged)
        OnFocusedRecordChanged(this, ViewData()->GetRecordByIndex(APrevFocusedRecordIndex),
                               ViewData()->GetRecordByIndex(AFocusedRecordIndex), ANewItemRecordFocusingChanged);
}

void TcxCustomGridTableView::SelectionChanged(TcxSelectionChangedInfo* AInfo)
{
    // Listed rows are repainted; without a list the whole layout is refreshed.
    if (AInfo && AInfo->GetCount() > 0) {
        for (int i = 0; i < AInfo->GetCount(); ++i)
            if (TcxCustomGridRecord* record = ViewData()->GetRecordByIndex(AInfo->GetRowIndex(i))) record->Invalidate();
    } else {
        LayoutChanged();
    }
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TcxCustomGridTableView::SearchChanged()
{
    TcxCustomGridTableController* controller = Controller();
    TcxCustomGridRecord* record = controller ? controller->GetFocusedRecord() : nullptr;
    TcxCustomGridTableItem* item = controller ? controller->GetIncSearchingItem() : nullptr;
    // The repaint targets the search item's cell, falling back to the item a new search would use.
    if (!item && controller) item = controller->GetIncSearchItem();
    if (record) record->Invalidate(item);
}

void TcxCustomGridTableView::RecordChanged(int ARecordIndex)
{
    ViewData()->UpdateEditingRecord();
    // A record that is laid out is repainted; otherwise the layout is refreshed.
    if (TcxCustomGridRecord* record = ViewData()->GetRecordByRecordIndex(ARecordIndex))
        record->Invalidate();
    else
        LayoutChanged();
    if (Controller()) Controller()->EditingController()->UpdateEditValue();
}

void TcxCustomGridTableView::RecordCountChanged()
{
    const int count = DataController()->GetRowCount();
    // A grid-mode buffer loaded anew (grid mode back after grouping) holds
    // other rows than the list before: a top row past its end belongs to
    // that list, and must not scroll the data set away from its record. It
    // goes back to the first row, and the grid lays the view out only once
    // it has the new count.
    TcxCustomGridTableController* controller = Controller();
    TcxCustomGrid* grid = Grid();
    // Example: a top of 30 in grid mode after a reload to 20 rows is stale.
    const bool staleTop = grid && controller && DataController()->IsGridMode() && controller->TopRecordIndex() >= count;
    if (staleTop) {
        grid->BeginUpdate();
        try {
            controller->SetTopRecordIndexUnchecked(0);
            ViewInfoCache()->SetCount(count);
            ViewData()->SetRecordCount(count);
        } catch (...) {
            grid->EndUpdate();
            throw;
        }
        grid->EndUpdate();
    } else {
        ViewInfoCache()->SetCount(count);
        ViewData()->SetRecordCount(count);
    }
    // Subscribers are told after the record slots and cache follow the count.
    if (grid) grid->NotifySubscribers(gnkRecordCountChanged, nullptr);
}

// ---- scrolling by records ------------------------------------------------------------------------------------

bool TcxCustomGridTableView::CanOffset(int ARecordCountDelta)
{
    // No shifting while the grid's updates are locked.
    if (Grid() && Grid()->IsUpdateLocked()) return false;
    TcxCustomGridTableViewInfo* viewInfo = TableViewInfo();
    return viewInfo && viewInfo->CanOffsetRecords(ARecordCountDelta);
}

void TcxCustomGridTableView::Offset(int ARecordCountDelta, int DX, int DY)
{
    TcxCustomGridTableViewInfo* viewInfo = TableViewInfo();
    if (!viewInfo) return;
    // The editor is marked unplaced before the shift and placed again after.
    Controller()->BeforeOffset();
    viewInfo->DoOffset(ARecordCountDelta, DX, DY);
    // The window content moves with the records; without a window to
    // scroll, the whole view repaints.
    ViewChanged();
    Controller()->AfterOffset();
}

bool TcxCustomGridTableView::IsEqualHeightRecords()
{
    TcxCustomGridTableViewInfo* viewInfo = TableViewInfo();
    // Equal heights unless the records area reports variable heights.
    return !(viewInfo && viewInfo->RecordsViewInfo() && viewInfo->RecordsViewInfo()->IsVariableHeight());
}

// ---- events --------------------------------------------------------------------------------------------------

bool TcxCustomGridTableView::DoCanSelectRecord(int ARecordIndex)
{
    bool allow = true;
    // Allowed unless the handler says otherwise.
    if (OnCanSelectRecord) OnCanSelectRecord(this, ViewData()->GetRecordByIndex(ARecordIndex), allow);
    return allow;
}

bool TcxCustomGridTableView::DoCellClick(TcxGridTableDataCellViewInfo* ACellViewInfo, TMouseButton AButton,
                                         TShiftState AShift)
{
    bool handled = false;
    // A copy runs, so that a handler that frees the view does not free itself while it runs.
    if (TcxGridCellClickEvent handler = OnCellClick) handler(this, ACellViewInfo, AButton, AShift, handled);
    return handled;
}

bool TcxCustomGridTableView::DoCustomDrawCell(TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo)
{
    bool done = false;
    if (OnCustomDrawCell) OnCustomDrawCell(this, ACanvas, AViewInfo, done);
    return done;
}

bool TcxCustomGridTableView::DoEditing(TcxCustomGridTableItem* AItem)
{
    bool allow = true;
    if (OnEditing) OnEditing(this, AItem, allow);
    return allow;
}

void TcxCustomGridTableView::DoEditChanged(TcxCustomGridTableItem* AItem)
{
    if (OnEditChanged) OnEditChanged(this, AItem);
}

void TcxCustomGridTableView::DoEditValueChanged(TcxCustomGridTableItem* AItem)
{
    if (OnEditValueChanged) OnEditValueChanged(this, AItem);
}

void TcxCustomGridTableView::DoFocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem,
                                                  TcxCustomGridTableItem* AFocusedItem)
{
    if (OnFocusedItemChanged) OnFocusedItemChanged(this, APrevFocusedItem, AFocusedItem);
}

void TcxCustomGridTableView::DoInitEdit(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit)
{
    if (OnInitEdit) OnInitEdit(this, AItem, AEdit);
}

void TcxCustomGridTableView::DoTopRecordIndexChanged()
{
    if (OnTopRecordIndexChanged) OnTopRecordIndexChanged(this);
}

int TcxCustomGridTableView::GetDefaultActiveDetailIndex()
{
    // The first visible child level; -1 without a level or visible child.
    TcxGridLevel* level = Level();
    if (!level) return -1;
    for (int i = 0; i < level->Count(); ++i)
        if (level->Items(i)->Visible()) return i;
    return -1;
}

// ---- drawing decisions ---------------------------------------------------------------------------------------

bool TcxCustomGridTableView::DrawRecordActive(TcxCustomGridRecord* ARecord)
{
    // A record is drawn active when the grid or its editor has focus, or it is drag-highlighted.
    return (Grid() && Grid()->IsFocused()) || (Controller() && Controller()->EditingController()->IsEditFocused()) ||
           (ARecord && ARecord->IsDragHighlighted());
}

bool TcxCustomGridTableView::DrawRecordFocused(TcxCustomGridRecord* ARecord)
{
    // Drawn focused only while this is the focused view.
    return ARecord && Controller() && Controller()->GetFocusedRecord() == ARecord && IsFocusedView();
}

bool TcxCustomGridTableView::DrawRecordSelected(TcxCustomGridRecord* ARecord)
{
    if (!ARecord) return false;
    // Selection shows in the focused view, or in any view with multi-select; a drag highlight
    // always shows.
    return (ARecord->GetSelected() && (IsFocusedView() || OptionsSelection()->MultiSelect())) ||
           ARecord->IsDragHighlighted();
}

bool TcxCustomGridTableView::DrawCellSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                              const std::pair<bool, bool>* ACellDrawnSelected, bool ACellIsEditing)
{
    // A cell that may not be drawn selected, or no record, is never selected.
    if ((ACellDrawnSelected && !ACellDrawnSelected->first) || !ARecord) return false;
    TcxCustomGridRecordViewInfo* recordViewInfo = ARecord->ViewInfo;
    if (!(recordViewInfo ? recordViewInfo->Selected() : DrawRecordSelected(ARecord))) return false;
    bool selected;
    // A cell that is always selected needs only its record selected.
    if (ACellDrawnSelected && ACellDrawnSelected->second) {
        selected = true;
    } else {
        bool focusedCell = AItem && Controller() && AItem == Controller()->FocusedItem() && DrawRecordFocused(ARecord);
        // With InvertSelect all cells but the focused one are drawn selected; otherwise only the
        // focused cell, and only without multi-select. The editing cell is never selected.
        if (OptionsSelection()->InvertSelect())
            selected = !focusedCell;
        else
            selected = !OptionsSelection()->MultiSelect() && focusedCell;
        if (ACellIsEditing) selected = false;
    }
    if (!selected) return false;
    // HideSelection hides selection while the grid lacks focus.
    return (Grid() && Grid()->IsFocused()) || !OptionsSelection()->HideSelection();
}

// ---- the navigator's record set ---------------------------------------------------------------------------

bool TcxCustomGridTableView::CanDelete() { return Controller()->CanDelete(true); }
bool TcxCustomGridTableView::CanEdit() { return Controller()->CanEdit(); }
bool TcxCustomGridTableView::CanInsert() { return Controller()->CanInsert(true); }
bool TcxCustomGridTableView::IsBof() { return GridDataController()->IsFirstRecord(); }
bool TcxCustomGridTableView::IsBookmarkAvailable() { return DataController()->IsBookmarkAvailable(); }
bool TcxCustomGridTableView::IsEditing() { return DataController()->IsEditing(); }
bool TcxCustomGridTableView::IsEof() { return GridDataController()->IsLastRecord(); }
void TcxCustomGridTableView::ClearBookmark() { DataController()->ClearBookmark(); }

void TcxCustomGridTableView::DoAction(int AButtonIndex)
{
    TcxCustomGridTableController* controller = Controller();
    TcxCustomDataController* dc = DataController();
    switch (AButtonIndex) {
    // The buttons: first, previous page, previous, next, next page, last, insert, delete, edit,
    // post, cancel, refresh, save and go to bookmark, filter dialog.
    case 0: controller->GoToFirst(); break;
    case 1: controller->FocusPrevPage(true); break;
    case 2: controller->GoToPrev(true); break;
    case 3: controller->GoToNext(true); break;
    case 4: controller->FocusNextPage(true); break;
    case 5: controller->GoToLast(); break;
    case 6: controller->CreateNewRecord(false); break;
    case 7: controller->DeleteSelection(); break;
    case 8:
        dc->Edit();
        // Edit puts the record in edit state, then opens the focused item's editor.
        if (controller->FocusedItem()) controller->FocusedItem()->SetEditing(true);
        break;
    case 9:
        // Posting takes the editor's value first, then pending edits, then the record.
        controller->EditingController()->UpdateValue();
        dc->PostEditingData();
        dc->Post();
        break;
    case 10: dc->Cancel(); break;
    case 11: break;  // the data-set views re-read their data here
    case 12: dc->SaveBookmark(); break;
    case 13: dc->GotoBookmark(); break;
    case 14: FFiltering->RunCustomizeDialog(nullptr); break;
    default: break;
    }
}

// ---- the filter builder's view ---------------------------------------------------------------------------------

std::string TcxCustomGridTableView::GetItemCaption(int AIndex) { return GetFilterableItem(AIndex)->Caption(); }
TcxFilterCriteria* TcxCustomGridTableView::GetCriteria() { return DataController()->Filter(); }
int TcxCustomGridTableView::GetItemLink(int AIndex) { return GetFilterableItem(AIndex)->ID(); }
TcxCustomEditProperties* TcxCustomGridTableView::GetProperties(int AIndex)
{
    return GetFilterableItem(AIndex)->GetProperties();
}
TcxValueTypeClass TcxCustomGridTableView::GetValueType(int AIndex)
{
    return DataController()->GetItemValueTypeClass(GetFilterableItem(AIndex)->Index());
}

// ---- stored layout ---------------------------------------------------------------------------------------------

namespace {
const std::vector<std::string>& FilterOptionNames()
{
    // Names used to write and read the filter options set as text.
    static const std::vector<std::string> names{"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull",
                                                "fcoSoftCompare"};
    return names;
}
const std::vector<std::string>& SummaryOptionNames()
{
    static const std::vector<std::string> names{"soNullIgnore", "soSelectedRecords"};
    return names;
}
const char* const kFilterProperties[] = {"FilterActive",        "FilterAutoDataSetFilter", "FilterDateTimeFormat",
                                         "FilterMaxValueListCount", "FilterOptions",     "FilterPercentWildcard",
                                         "FilterUnderscoreWildcard", "Filter"};
// The first character of the stored value; an empty value gives '\0'.
char WildcardOf(const Variant& AValue)
{
    std::string s = VarToStr(AValue);
    return s.empty() ? '\0' : s[0];
}
// "SummaryGroup" followed by a decimal group number up to the first "_";
// -1 when the number cannot be read.
int SummaryGroupNumber(const std::string& AName)
{
    // Example: "SummaryGroup12_Item3" gives 12; "SummaryGroup" gives -1; more than 9 digits gives
    // -1, so the number stays within int.
    size_t start = std::string("SummaryGroup").size();
    size_t end = AName.find('_', start);
    std::string digits = AName.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return -1;
    return std::stoi(digits);
}
}  // namespace

bool TcxCustomGridTableView::GetStoredProperties(TStrings* AProperties)
{
    // Filter and summary properties are added only when the view stores them.
    if (StoreFilter)
        for (const char* name : kFilterProperties) AProperties->Add(name);
    if (StoreSummary) AProperties->Add("SummaryOptions");
    return TcxCustomGridView::GetStoredProperties(AProperties);
}

Variant TcxCustomGridTableView::GetStoredPropertyValue(const std::string& AName)
{
    Variant result = Null();
    TcxDataFilterCriteria* filter = DataController()->Filter();
    if (StoreFilter) {
        if (AName == "FilterActive") return Variant(filter->Active());
        if (AName == "FilterDateTimeFormat") return Variant(filter->DateTimeFormat());
        if (AName == "FilterMaxValueListCount") return Variant(filter->MaxValueListCount());
        if (AName == "FilterOptions")
            return Variant(cxStorage::SetToString(uint32_t(filter->Options().ToInt()), 1, FilterOptionNames()));
        if (AName == "FilterPercentWildcard") return Variant(std::string(1, filter->PercentWildcard()));
        if (AName == "FilterUnderscoreWildcard") return Variant(std::string(1, filter->UnderscoreWildcard()));
        if (AName == "Filter") {
            TStringStream stream;
            filter->WriteData(&stream);
            // The filter is written as hex text with a "Hex:" mark in front.
            return Variant("Hex:" + cxStorage::StringToHexString(stream.DataString()));
        }
        // The data controller may add filter properties of its own.
        if (GridDataController()->GetFilterPropertyValue(AName, result)) return result;
    }
    if (StoreSummary && AName == "SummaryOptions")
        return Variant(cxStorage::SetToString(uint32_t(DataController()->Summary()->Options().ToInt()), 1,
                                              SummaryOptionNames()));
    Variant inherited = TcxCustomGridView::GetStoredPropertyValue(AName);
    // The base's value wins when it has one; otherwise Null.
    return inherited.IsEmpty() ? result : inherited;
}

void TcxCustomGridTableView::SetStoredPropertyValue(const std::string& AName, const Variant& AValue)
{
    TcxDataFilterCriteria* filter = DataController()->Filter();
    if (StoreFilter) {
        if (AName == "FilterActive") {
            filter->SetActive(cxStorage::StringToBoolean(VarToStr(AValue)));
            return;
        }
        if (AName == "FilterDateTimeFormat") {
            filter->SetDateTimeFormat(VarToStr(AValue));
            return;
        }
        if (AName == "FilterMaxValueListCount") {
            filter->SetMaxValueListCount(int(AValue));
            return;
        }
        if (AName == "FilterOptions") {
            uint32_t bits = uint32_t(filter->Options().ToInt());
            cxStorage::StringToSet(VarToStr(AValue), bits, 1, FilterOptionNames());
            filter->SetOptions(TcxFilterCriteriaOptions::FromInt(bits));
            return;
        }
        if (AName == "FilterPercentWildcard") {
            filter->SetPercentWildcard(WildcardOf(AValue));
            return;
        }
        if (AName == "FilterUnderscoreWildcard") {
            filter->SetUnderscoreWildcard(WildcardOf(AValue));
            return;
        }
        if (AName == "Filter") {
            std::string text = VarToStr(AValue);
            // The four-character mark is removed; a value of four characters or fewer reads an
            // empty stream.
            TStringStream stream(cxStorage::HexStringToString(text.size() > 4 ? text.substr(4) : std::string()));
            filter->ReadData(&stream);
            return;
        }
        // Unknown filter properties go to the data controller.
        if (GridDataController()->SetFilterPropertyValue(AName, AValue)) return;
    }
    if (StoreSummary && AName == "SummaryOptions") {
        uint32_t bits = uint32_t(DataController()->Summary()->Options().ToInt());
        cxStorage::StringToSet(VarToStr(AValue), bits, 1, SummaryOptionNames());
        DataController()->Summary()->SetOptions(TcxSummaryOptions::FromInt(bits));
        return;
    }
    TcxCustomGridView::SetStoredPropertyValue(AName, AValue);
}

TObject* TcxCustomGridTableView::CreateStoredChild(const std::string& AObjectName, const std::string& AClassName)
{
    // A child of the item class name becomes a new item, named only when the layout does not store
    // by identifier.
    TClass itemClass = GetItemClass();
    if (itemClass && AClassName == itemClass->Name) {
        TcxCustomGridTableItem* item = CreateItem();
        if (!StoreByIdentifier) item->SetName(AObjectName);
        return item;
    }
    if (!StoreSummary) return nullptr;
    TcxDataSummary* summary = DataController()->Summary();
    if (AObjectName.rfind("FooterSummaryItem", 0) == 0) return static_cast<TCollection*>(summary->FooterSummaryItems())->Add();
    if (AObjectName.rfind("DefaultGroupSummaryItem", 0) == 0) return static_cast<TCollection*>(summary->DefaultGroupSummaryItems())->Add();
    // A group is made for a bare group name; its items and links need the group to exist, so
    // groups must be read first, which GetStoredChildren ensures.
    if (AObjectName.rfind("SummaryGroup", 0) == 0) {
        int group = SummaryGroupNumber(AObjectName);
        if (group < 0) return nullptr;
        bool isItem = AObjectName.find("Item") != std::string::npos;
        bool isLink = AObjectName.find("Link") != std::string::npos;
        if (!isItem && !isLink) return summary->SummaryGroups()->Add();
        if (group >= summary->SummaryGroups()->Count()) return nullptr;
        TcxDataSummaryGroup* g = summary->SummaryGroups()->Items(group);
        if (isItem) return static_cast<TCollection*>(g->SummaryItems())->Add();
        return g->Links()->Add(nullptr);
    }
    return nullptr;
}

void TcxCustomGridTableView::GetStoredChildren(std::vector<TObject*>& AChildren)
{
    // Items first, then footer and default group summaries, all groups, and then each group's
    // items and links.
    for (TcxCustomGridTableItem* item : FItems) AChildren.push_back(item);
    if (!StoreSummary) return;
    TcxDataSummary* summary = DataController()->Summary();
    for (int i = 0; i < summary->FooterSummaryItems()->Count(); ++i)
        AChildren.push_back(summary->FooterSummaryItems()->Items(i));
    for (int i = 0; i < summary->DefaultGroupSummaryItems()->Count(); ++i)
        AChildren.push_back(summary->DefaultGroupSummaryItems()->Items(i));
    for (int g = 0; g < summary->SummaryGroups()->Count(); ++g) AChildren.push_back(summary->SummaryGroups()->Items(g));
    for (int g = 0; g < summary->SummaryGroups()->Count(); ++g) {
        TcxDataSummaryGroup* group = summary->SummaryGroups()->Items(g);
        for (int i = 0; i < group->SummaryItems()->Count(); ++i) AChildren.push_back(group->SummaryItems()->Items(i));
        for (int i = 0; i < group->Links()->Count(); ++i) AChildren.push_back(group->Links()->Items(i));
    }
}

// The stored name of a summary object, by its place among the summary's collections.
std::string cxGridCustomTableView::GetSummaryStoredName(TcxCustomGridTableView* AView, TObject* AObject)
{
    // Searches the collections in the same order names are made in.
    TcxDataSummary* summary = AView->DataController()->Summary();
    auto indexIn = [&](TCollection* c) {
        for (int i = 0; i < c->Count(); ++i)
            if (c->Items(i) == AObject) return i;
        return -1;
    };
    int i;
    // Example: the third footer item is "FooterSummaryItem2"; the second item of group 1 is
    // "SummaryGroup1_Item1".
    if ((i = indexIn(summary->FooterSummaryItems())) >= 0) return "FooterSummaryItem" + std::to_string(i);
    if ((i = indexIn(summary->DefaultGroupSummaryItems())) >= 0) return "DefaultGroupSummaryItem" + std::to_string(i);
    if ((i = indexIn(summary->SummaryGroups())) >= 0) return "SummaryGroup" + std::to_string(i);
    for (int g = 0; g < summary->SummaryGroups()->Count(); ++g) {
        TcxDataSummaryGroup* group = summary->SummaryGroups()->Items(g);
        if ((i = indexIn(group->SummaryItems())) >= 0)
            return "SummaryGroup" + std::to_string(g) + "_Item" + std::to_string(i);
        if ((i = indexIn(group->Links())) >= 0) return "SummaryGroup" + std::to_string(g) + "_Link" + std::to_string(i);
    }
    // An object in no collection gives an empty name.
    return std::string();
}

// ---- other view hooks ---------------------------------------------------------------------------------------------

void TcxCustomGridTableView::AfterLayoutAssigned()
{
    TcxCustomGridView::AfterLayoutAssigned();
    // The first focusable item takes focus after a layout is assigned.
    if (Controller()) Controller()->FocusFirstAvailableItem();
}

void TcxCustomGridTableView::LoadingComplete()
{
    BeginUpdate();
    try {
        TcxCustomGridView::LoadingComplete();
        // Data is refreshed inside the update bracket so loading ends with one layout.
        DataChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomGridTableView::VisibleChildLevelsChanged(TObject* AArgument, int AOldCount, int ANewCount)
{
    // A pattern view forwards the change to each of its clones.
    if (IsPattern() && CloneCount() > 0) {
        BeginUpdate();
        try {
            for (int i = 0; i < CloneCount(); ++i) Clones(i)->VisibleChildLevelsChanged(AArgument, AOldCount, ANewCount);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    } else if (AOldCount == 0 || ANewCount == 0) {
        DataChanged();
    }
}

void TcxCustomGridTableView::RestoreDefaults()
{
    BeginUpdate();
    try {
        // All items restore inside one update.
        for (TcxCustomGridTableItem* item : FItems) item->RestoreDefaults();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TcxCustomGridTableView::GroupedItemCount() const { return DataController()->Groups()->GetGroupingItemCount(); }

TcxCustomGridTableItem* TcxCustomGridTableView::GetGroupedItem(int AIndex) const
{
    int index = DataController()->Groups()->GetGroupingItemIndex(AIndex);
    // A grouping index out of range gives null.
    return index >= 0 && index < ItemCount() ? GetItem(index) : nullptr;
}

// ---- what an item's cells draw with ----------------------------------------------------------------------

TcxCustomEditStyle* TcxCustomGridTableItem::LockEditStyle()
{
    // The first lock, or a missing style, makes a new style of the editor's style class; later
    // locks share it.
    if (FEditStyleLockCount++ == 0 || !FEditStyle) {
        TcxCustomEditProperties* properties = GetProperties();
        TClass styleClass = properties ? properties->GetStyleClass() : TcxEditStyle::StaticClass();
        auto* style = DynamicCast<TcxCustomEditStyle>(styleClass->Create());
        if (!style) {
            delete static_cast<TObject*>(style);
            style = new TcxEditStyle(nullptr, false);
        }
        FEditStyle.reset(style);
        // The style follows the grid's look and feel.
        if (FGridView && FGridView->Grid()) FEditStyle->LookAndFeel()->SetMasterLookAndFeel(FGridView->Grid()->LookAndFeel());
    }
    return FEditStyle.get();
}

void TcxCustomGridTableItem::UnlockEditStyle()
{
    // The style is freed on the last unlock; unlocks beyond the count are ignored.
    if (FEditStyleLockCount > 0 && --FEditStyleLockCount == 0) FEditStyle.reset();
}

void TcxCustomGridTableItem::CreateEditViewData()
{
    TcxCustomEditProperties* properties = GetProperties();
    // Made once per pass, with a style lock held until DestroyEditViewData.
    if (!properties || FEditViewData) return;
    FEditViewData = properties->CreateViewData(LockEditStyle(), true);
}

void TcxCustomGridTableItem::DestroyEditViewData()
{
    if (!FEditViewData) return;
    FEditViewData.reset();
    UnlockEditStyle();
}

TcxCustomEditViewData* TcxCustomGridTableItem::GetEditViewData(TcxCustomEditProperties* AProperties, bool& ALocal)
{
    // Columns of one field type share their default properties: point them at
    // this item's field before a cell reads them, or the cell takes the
    // alignment and formats of whichever column asked last.
    InitProperties(AProperties);
    // Per-record properties give every cell view data of its own.
    ALocal = !FEditViewData || OnGetProperties || AProperties != GetProperties();
    // Shared view data is returned when none of the conditions for local data holds; local data
    // must be freed through ReleaseEditViewData with the same flag.
    if (!ALocal) return FEditViewData.get();
    if (!AProperties) return nullptr;
    return AProperties->CreateViewData(LockEditStyle(), true).release();
}

void TcxCustomGridTableItem::ReleaseEditViewData(TcxCustomEditViewData* AViewData, bool ALocal)
{
    // Only local view data is freed, and its style lock released.
    if (!ALocal || !AViewData) return;
    delete AViewData;
    UnlockEditStyle();
}

bool TcxCustomGridTableItem::CanAutoHeight()
{
    // The editor's operations name automatic height with bit 1.
    constexpr uint16_t esoAutoHeight = 0x02;
    TcxCustomEditProperties* properties = GetProperties();
    // Requires the editor's automatic-height operation.
    return properties && (properties->GetSupportedOperations() & esoAutoHeight);
}

bool TcxCustomGridTableItem::ShowButtons(bool AFocused)
{
    // The item's own setting wins when it is always or never.
    switch (FOptions->ShowEditButtons()) {
    case isebAlways: return true;
    case isebNever: return false;
    default: break;
    }
    if (!FGridView) return false;
    // Otherwise the view decides: always, only for the focused record, or never.
    switch (FGridView->OptionsView()->ShowEditButtons()) {
    case gsebAlways: return true;
    case gsebForFocusedRecord: return AFocused;
    default: return false;
    }
}

void TcxCustomGridTableItem::InitStyle(TcxCustomEditStyle* AStyle, const TcxViewParams& AParams, bool AFocused)
{
    if (!AStyle) return;
    // Colour, font and text colour come from the cell's parameters.
    AStyle->SetColor(AParams.Color);
    if (AParams.Font) AStyle->SetFont(AParams.Font);
    AStyle->SetTextColor(AParams.TextColor);
    // The editor draws its text in its font's colour: the cell's own copy of
    // the font takes the text colour of the cell's style (white on a
    // selection), or selected rows show dark text on a dark background.
    if (!AStyle->PaintOnly() && AStyle->Font() && AParams.TextColor != clDefault && AParams.TextColor != clNone &&
        AStyle->Font()->Color() != AParams.TextColor)
        AStyle->Font()->SetColor(AParams.TextColor);
    // Buttons show fully when shown, or only hidden while inactive.
    AStyle->SetButtonTransparency(ShowButtons(AFocused) ? ebtNone : ebtHideInactive);
    AStyle->SetHotTrack(true);
}

int TcxCustomGridTableItem::CalculateDefaultCellHeight(TcxCanvas* ACanvas, TFont* AFont)
{
    TcxCustomEditProperties* properties = GetProperties();
    if (!properties) return 0;
    // The style lock is released on both paths.
    TcxCustomEditStyle* style = LockEditStyle();
    int height = 0;
    try {
        if (AFont) style->SetFont(AFont);
        std::unique_ptr<TcxCustomEditViewData> data = properties->CreateViewData(style, true);
        TcxEditSizeProperties size;
        size.Width = -1;
        height = data->GetEditSize(ACanvas, Null(), size).cy;
    } catch (...) {
        UnlockEditStyle();
        throw;
    }
    UnlockEditStyle();
    // Example: an editor height of 17 gives 19; 0 stays 0.
    return height == 0 ? 0 : height + 2;
}

namespace {
// The editor operations the item's capabilities rest on.
constexpr uint16_t esoFilteringOperation = 0x04;
constexpr uint16_t esoSortingOperation = 0x80;

bool PropertiesSupport(TcxCustomGridTableItem* AItem, uint16_t AOperation)
{
    TcxCustomEditProperties* properties = AItem->GetProperties();
    return properties && (properties->GetSupportedOperations() & AOperation);
}
}  // namespace

bool TcxCustomGridTableItem::CanFilter()
{
    // Filtering needs the editor's filtering operation and the item's option.
    return PropertiesSupport(this, esoFilteringOperation) && FOptions->Filtering();
}

bool TcxCustomGridTableItem::CanGroup()
{
    // Grouping needs the editor's sorting operation, the view's customize option and the item's
    // option.
    return PropertiesSupport(this, esoSortingOperation) && FGridView &&
           FGridView->OptionsCustomize()->ItemGrouping && FOptions->Grouping();
}

bool TcxCustomGridTableItem::CanSort()
{
    return PropertiesSupport(this, esoSortingOperation) && FGridView &&
           FGridView->OptionsCustomize()->ItemSorting && FOptions->Sorting();
}

void TcxCustomGridTableItem::ForceWidth(int AValue)
{
    // The controller marks this item while its width is forced.
    TcxCustomGridTableController* controller = FGridView ? FGridView->Controller() : nullptr;
    if (controller) controller->ItemBeingSized = this;
    try {
        SetWidth(AValue);
    } catch (...) {
        if (controller) controller->ItemBeingSized = nullptr;
        throw;
    }
    if (controller) controller->ItemBeingSized = nullptr;
}

bool TcxCustomGridTableItem::IsWidthForced()
{
    // True only while ForceWidth runs for this item.
    return FGridView && FGridView->Controller() && FGridView->Controller()->ItemBeingSized == this;
}

int TcxCustomGridTableItem::CalculateBestFitWidth()
{
    TcxCustomGridTableView* view = FGridView;
    TcxCustomEditProperties* properties = GetProperties();
    TcxCanvas* canvas = view && view->ViewInfo() ? view->ViewInfo()->Canvas() : nullptr;
    if (!properties || !canvas) return 0;
    // Editors that format their value for display are measured on the text they show.
    bool measureText = properties->UsesDisplayFormatting(false) != 0;
    TcxCustomGridTableViewData* data = view->ViewData();
    int first = 0;
    int last = data->RecordCount() - 1;
    // Example: maximum 100, top 40, 500 records: records 40 to 139 are measured.
    if (int maxCount = view->OptionsBehavior()->BestFitMaxRecordCount(); maxCount > 0) {
        first = std::max(0, view->Controller()->TopRecordIndex());
        last = std::min(last, first + maxCount - 1);
    }
    TcxCustomEditStyle* style = LockEditStyle();
    int width = 0;
    try {
        std::unique_ptr<TcxCustomEditViewData> editData = properties->CreateViewData(style, true);
        TcxEditSizeProperties size;
        TcxViewParams params;
        for (int i = first; i <= last; ++i) {
            TcxCustomGridRecord* record = data->GetRecord(i);
            // Records without cells are skipped.
            if (!record->HasCells()) continue;
            view->Styles()->GetContentParams(record, this, params);
            InitStyle(style, params, false);
            Variant value = measureText ? Variant(record->GetDisplayText(FIndex)) : record->GetValue(FIndex);
            // The widest content across the measured records is kept.
            width = std::max(width, editData->InternalGetEditContentSize(canvas, value, size).cx);
        }
        // Borders and buttons come on top of the widest content.
        view->Styles()->GetContentParams(nullptr, this, params);
        InitStyle(style, params, false);
        TcxCustomEditViewInfo viewInfo;
        editData->Calculate(canvas, TRect{0, 0, INT_MAX / 2, INT_MAX / 2}, TPoint{-1, -1}, 0, TShiftState{}, &viewInfo,
                            false);
        TSize minContent{0, 0};
        TSize constant{0, 0};
        editData->InternalGetEditConstantPartSize(canvas, size, minContent, &viewInfo, constant);
        // The constant part (borders, buttons) is added to the widest content.
        width = std::max(width, int(minContent.cx)) + constant.cx;
    } catch (...) {
        UnlockEditStyle();
        throw;
    }
    UnlockEditStyle();
    // Example: 80 pixels wide gives 82; 0 stays 0.
    return width == 0 ? 0 : width + 2;
}

void TcxCustomGridTableItem::ApplyBestFit()
{
    // Pattern views are not fitted.
    if (!FGridView || FGridView->IsPattern()) return;
    TCursor saved = Screen ? Screen->Cursor() : crDefault;
    if (Screen) Screen->SetCursor(crHourGlass);
    try {
        // The width is forced so it applies even where sizing limits normally do.
        ForceWidth(CalculateBestFitWidth());
        Changed(true);
    } catch (...) {
        if (Screen) Screen->SetCursor(saved);
        throw;
    }
    if (Screen) Screen->SetCursor(saved);
}

bool TcxCustomGridTableItem::DoCustomDrawCell(TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo)
{
    bool done = false;
    // The item's handler gets the view as sender.
    if (OnCustomDrawCell) OnCustomDrawCell(FGridView, ACanvas, AViewInfo, done);
    return done;
}

// Cells register so the item can tell them when it goes.
void TcxCustomGridTableItem::AddCell(TcxGridTableDataCellViewInfo* ACell) { FCells.push_back(ACell); }

void TcxCustomGridTableItem::RemoveCell(TcxGridTableDataCellViewInfo* ACell)
{
    FCells.erase(std::remove(FCells.begin(), FCells.end(), ACell), FCells.end());
}

// ---- cells of records ----------------------------------------------------------------------------------

TcxGridTableCellViewInfo::TcxGridTableCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo)
    : TcxCustomGridViewCellViewInfo(ARecordViewInfo->RecordsViewInfo()->GridViewInfo()), FRecordViewInfo(ARecordViewInfo)
{
}

TcxCustomGridRecord* TcxGridTableCellViewInfo::GridRecord() const { return FRecordViewInfo->GridRecord(); }
TcxCustomGridTableView* TcxGridTableCellViewInfo::GridView() const { return FRecordViewInfo->GridView(); }

bool TcxGridTableCellViewInfo::CalculateSelected()
{
    // Non-data cells pass no item.
    std::pair<bool, bool> cell{CanDrawSelected(), AlwaysSelected()};
    return GridView()->DrawCellSelected(GridRecord(), nullptr, &cell);
}

bool TcxGridTableCellViewInfo::Selected()
{
    if (!FSelectedCalculated) {
        FSelected = CalculateSelected();
        FSelectedCalculated = true;
    }
    return FSelected;
}

TClass TcxGridTableCellViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::StaticClass(); }

bool TcxGridTableCellViewInfo::HasBackgroundBitmap() { return FRecordViewInfo->HasCellBackgroundBitmap(this); }

void TcxGridTableCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    if (auto* hit = DynamicCast<TcxGridRecordHitTest>(AHitTest)) hit->SetGridRecord(GridRecord());
}

void TcxGridTableCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Selection is computed anew after each layout.
    FSelectedCalculated = false;
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

bool TcxGridTableCellViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    TcxGridViewGuard guard(GridView());
    TcxCustomGridViewInfo* viewInfo = GridViewInfo();
    bool result = FRecordViewInfo->MouseDown(AHitTest, AButton, AShift);
    // Focusing the record may have laid it out anew (this cell gone) or freed the view.
    if (guard.Alive() && result && viewInfo->HasCell(this))
        TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    return guard.Alive() && result;
}

TcxGridTableDataCellViewInfo::TcxGridTableDataCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo,
                                                           TcxCustomGridTableItem* AItem)
    : TcxGridTableCellViewInfo(ARecordViewInfo), FItem(AItem), FProperties(AItem->GetProperties(ARecordViewInfo->GridRecord()))
{
    // The cell registers with its item and holds a style lock until its destructor.
    FItem->AddCell(this);
    if (FProperties && FProperties->GetViewInfoClass())
        FEditViewInfo.reset(DynamicCast<TcxCustomEditViewInfo>(FProperties->GetViewInfoClass()->Create()));
    FEditStyle = FItem->LockEditStyle();
}

TcxGridTableDataCellViewInfo::~TcxGridTableDataCellViewInfo()
{
    if (FItem) {
        FItem->UnlockEditStyle();
        FItem->RemoveCell(this);
    }
}

bool TcxGridTableDataCellViewInfo::IsFocusedCell()
{
    TcxCustomGridTableController* controller = GridView()->Controller();
    // The focused cell is the item's cell of the focused record, drawn focused.
    return FItem && controller && controller->FocusedItem() == FItem && GridView()->DrawRecordFocused(GridRecord()) &&
           FItem->GetFocusedCellViewInfo() == this;
}

bool TcxGridTableDataCellViewInfo::GetAutoHeight() { return RecordViewInfo()->GetAutoHeight(); }

void TcxGridTableDataCellViewInfo::GetValue(Variant& AValue)
{
    TcxCustomGridRecord* record = GridRecord();
    // Null without a record or item.
    AValue = record && FItem ? record->GetValue(FItem->Index()) : Null();
}

void TcxGridTableDataCellViewInfo::GetDisplayValue(Variant& AValue)
{
    TcxCustomGridRecord* record = GridRecord();
    // Display formatting gives the record's display text; otherwise the value.
    if (FProperties && FProperties->UsesDisplayFormatting(false) != 0 && record && FItem)
        AValue = Variant(record->GetDisplayText(FItem->Index()));
    else
        GetValue(AValue);
}

void TcxGridTableDataCellViewInfo::GetEditBounds(TRect& R)
{
    GetEditViewBounds(R);
    // One pixel in on each side; scrollable items are cut at the visible content.
    InflateRect(R, -1, -1);
    if (FItem && FItem->CanScroll()) {
        TRect visible;
        RecordViewInfo()->RecordsViewInfo()->GridViewInfo()->GetVisibleContentBounds(visible);
        R.Right = std::min(R.Right, visible.Right);
        R.Bottom = std::min(R.Bottom, visible.Bottom);
    }
}

int TcxGridTableDataCellViewInfo::GetMaxLineCount() { return GridView()->OptionsView()->CellTextMaxLineCount(); }

bool TcxGridTableDataCellViewInfo::IsTextSelected()
{
    // The cell whose text incremental search marks.
    return RecordViewInfo()->RecordsViewInfo()->GetIncSearchCell() == this;
}

void TcxGridTableDataCellViewInfo::InitStyle()
{
    if (FItem) FItem->InitStyle(FEditStyle, Params, GridView()->DrawRecordFocused(GridRecord()));
}

void TcxGridTableDataCellViewInfo::Update(bool ARecalculate)
{
    // Ignored while the cell is freed.
    if (IsDestroying()) return;
    if (ARecalculate) Recalculate();
    Invalidate();
}

void TcxGridTableDataCellViewInfo::CalculateEditViewInfo(TcxCustomEditViewInfo* AEditViewInfo, const TPoint& AMousePos)
{
    if (!FItem || !FProperties || !AEditViewInfo) return;
    // The style is set up before the view data is taken.
    InitStyle();
    bool local = false;
    TcxCustomEditViewData* data = FItem->GetEditViewData(FProperties, local);
    if (!data) return;
    try {
        GetEditViewDataContentOffsets(data->InplaceEditBorderRect);
        auto* textData = DynamicCast<TcxCustomTextEditViewData>(data);
        // Auto height or multi-line wraps words, up to the view's line limit for text editors.
        if (GetAutoHeight() || MultiLine) {
            data->EditorOptions |= evoWordWrap;
            if (textData) textData->MaxLineCount = GetMaxLineCount();
        }
        if (GetShowEndEllipsis()) data->EditorOptions |= evoEndEllipsis;
        data->EditorFlag = Selected();
        AEditViewInfo->Transparent = HasBackgroundBitmap();
        if (IsTextSelected()) {
            data->SelStart = 0;
            // The text is drawn by characters, so the mark is as long as the
            // search text in characters, not in bytes.
            data->SelLength = Length(GridView()->Controller()->GetIncSearchingText());
            TcxViewParams search;
            GridView()->Styles()->GetViewParams(TcxCustomGridTableViewStyles::vsIncSearch, nullptr, nullptr, search);
            data->SelBackgroundColor = search.Color;
            data->SelTextColor = search.TextColor;
        } else {
            data->SelLength = 0;
        }
        Variant value;
        GetDisplayValue(value);
        TRect bounds;
        GetEditViewBounds(bounds);
        // The view data lays out the editor view info and prepares the value to draw.
        data->Calculate(GetCanvas(), bounds, AMousePos, 1, {}, AEditViewInfo, true);
        data->PrepareDrawValue(GetCanvas(), value, AEditViewInfo);
    } catch (...) {
        FItem->ReleaseEditViewData(data, local);
        throw;
    }
    FItem->ReleaseEditViewData(data, local);
}

void TcxGridTableDataCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TcxGridTableCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // The editor view info is laid out with the recorded mouse position, and the text is read from
    // it.
    CalculateEditViewInfo(FEditViewInfo.get(), GridViewInfo()->MousePos());
    Text = GetText();
    // The editor follows the cell it edits.
    if (FItem && !GridViewInfo()->IsDetached() && FItem->Editing() && IsFocusedCell())
        GridView()->Controller()->EditingController()->UpdateEditPosition();
}

int TcxGridTableDataCellViewInfo::CalculateHeight()
{
    CheckValuesCalculated();
    if (!FItem || !FProperties) return 0;
    // Without automatic height the editor's default height is used.
    if (!FItem->CanAutoHeight()) return FItem->CalculateDefaultCellHeight(GetCanvas(), Params.Font);
    bool local = false;
    TcxCustomEditViewData* data = FItem->GetEditViewData(FProperties, local);
    if (!data) return 0;
    int height = 0;
    try {
        data->InplaceEditBorderRect = TRect{};
        data->EditorOptions |= evoEmptyTextNoHeight;
        TcxEditSizeProperties size;
        size.MaxLineCount = GetMaxLineCount();
        TRect textArea;
        GetTextAreaBounds(textArea);
        // The text area plus two pixels is the width to measure within.
        size.Width = textArea.Width() + 2;
        Variant value;
        GetDisplayValue(value);
        height = data->GetEditSize(GetCanvas(), value, size).cy;
    } catch (...) {
        FItem->ReleaseEditViewData(data, local);
        throw;
    }
    FItem->ReleaseEditViewData(data, local);
    return height == 0 ? 0 : height + 2;
}

// The cell is as wide as its item.
int TcxGridTableDataCellViewInfo::CalculateWidth() { return FItem ? FItem->Width() : 0; }

void TcxGridTableDataCellViewInfo::CalculateValues()
{
    TcxGridTableCellViewInfo::CalculateValues();
    // Style follows the values.
    InitStyle();
}

TClass TcxGridTableDataCellViewInfo::GetHitTestClass() { return TcxGridRecordCellHitTest::StaticClass(); }

bool TcxGridTableDataCellViewInfo::GetHotTrack()
{
    if (!FItem || !FProperties) return false;
    // Cells whose buttons show always hot-track; otherwise the editor must hot-track and either
    // editors open at once or the cell is focused.
    if (FItem->ShowButtons(GridView()->DrawRecordFocused(GridRecord()))) return true;
    // The editor's operations name hot tracking with bit 0.
    constexpr uint16_t esoHotTrack = 0x01;
    return (FProperties->GetSupportedOperations() & esoHotTrack) &&
           (GridView()->OptionsBehavior()->ImmediateEditor || IsFocusedCell());
}

TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>
TcxGridTableDataCellViewInfo::GetPainterClass()
{
    return TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>::Of<
        TcxGridTableDataCellPainter>();
}

bool TcxGridTableDataCellViewInfo::GetShowEndEllipsis() { return GridView()->OptionsView()->CellEndEllipsis(); }

std::string TcxGridTableDataCellViewInfo::GetText()
{
    auto* text = DynamicCast<TcxCustomTextEditViewInfo>(FEditViewInfo.get());
    // Only text editors give text.
    return text ? text->Text : std::string();
}

void TcxGridTableDataCellViewInfo::GetViewParams(TcxViewParams& AParams)
{
    TcxCustomGridRecord* record = GridRecord();
    TcxCustomGridTableView* view = GridView();
    std::pair<bool, bool> cell{CanDrawSelected(), AlwaysSelected()};
    // Selected cells use the selection or inactive style; others content.
    if (view->DrawCellSelected(record, FItem, &cell))
        view->Styles()->GetViewParams(view->DrawRecordActive(record) ? TcxCustomGridTableViewStyles::vsSelection
                                                                     : TcxCustomGridTableViewStyles::vsInactive,
                                      record, nullptr, AParams);
    else
        view->Styles()->GetContentParams(record, FItem, AParams);
}

bool TcxGridTableDataCellViewInfo::HasCustomDraw()
{
    // Custom drawn when the item or the view has a handler.
    return (FItem && FItem->OnCustomDrawCell) || GridView()->OnCustomDrawCell;
}

bool TcxGridTableDataCellViewInfo::CustomDraw(TcxCanvas* ACanvas)
{
    // The base, then the item's handler, then the view's; the first that reports done ends it.
    bool done = TcxGridTableCellViewInfo::CustomDraw(ACanvas);
    if (!done && FItem) done = FItem->DoCustomDrawCell(ACanvas, this);
    if (!done) done = GridView()->DoCustomDrawCell(ACanvas, this);
    return done;
}

void TcxGridTableDataCellViewInfo::BeforeCustomDraw(TcxCanvas* ACanvas)
{
    TcxGridTableCellViewInfo::BeforeCustomDraw(ACanvas);
    if (!FEditViewInfo) return;
    // The canvas takes the editor's colours and font before a handler draws.
    ACanvas->Brush()->SetColor(FEditViewInfo->BackgroundColor());
    if (DynamicCast<TcxCustomTextEditViewInfo>(FEditViewInfo.get())) {
        if (FEditViewInfo->Font) ACanvas->Font()->Assign(FEditViewInfo->Font);
        ACanvas->Font()->SetColor(FEditViewInfo->TextColor);
    }
}

void TcxGridTableDataCellViewInfo::AfterCustomDraw(TcxCanvas* ACanvas)
{
    TcxGridTableCellViewInfo::AfterCustomDraw(ACanvas);
    if (!FEditViewInfo) return;
    // Whatever the handler left on the canvas is drawn by the editor.
    FEditViewInfo->SetFillColor(ACanvas->Brush()->Color());
    if (DynamicCast<TcxCustomTextEditViewInfo>(FEditViewInfo.get())) {
        FEditViewInfo->Font = ACanvas->Font();
        FEditViewInfo->TextColor = ACanvas->Font()->Color();
    }
}

void TcxGridTableDataCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    TcxGridTableCellViewInfo::InitHitTest(AHitTest);
    if (auto* hit = DynamicCast<TcxGridRecordCellHitTest>(AHitTest)) hit->Item = FItem;
}

void TcxGridTableDataCellViewInfo::DoOffset(int DX, int DY)
{
    TcxGridTableCellViewInfo::DoOffset(DX, DY);
    if (FEditViewInfo) FEditViewInfo->OffsetBounds(DX, DY);
}

void TcxGridTableDataCellViewInfo::RestoreParams(const TcxViewParams& AParams)
{
    TcxGridTableCellViewInfo::RestoreParams(AParams);
    if (!FEditViewInfo) return;
    // Restored parameters go back into the editor view info.
    FEditViewInfo->SetFillColor(AParams.Color);
    if (DynamicCast<TcxCustomTextEditViewInfo>(FEditViewInfo.get())) {
        FEditViewInfo->Font = AParams.Font;
        FEditViewInfo->TextColor = AParams.TextColor;
    }
}

void TcxGridTableDataCellViewInfo::SaveParams(TcxViewParams& AParams)
{
    TcxGridTableCellViewInfo::SaveParams(AParams);
    if (!FEditViewInfo) return;
    // The editor's current colours are saved.
    AParams.Color = FEditViewInfo->BackgroundColor();
    if (DynamicCast<TcxCustomTextEditViewInfo>(FEditViewInfo.get())) {
        AParams.Font = FEditViewInfo->Font;
        AParams.TextColor = FEditViewInfo->TextColor;
    }
}

void TcxGridTableDataCellViewInfo::RefreshHotTrack(const TPoint& P)
{
    if (!GetHotTrack() || !FProperties || !FProperties->GetViewInfoClass()) return;
    // A probe view info is laid out at the mouse position to see whether the drawing would change.
    std::unique_ptr<TcxCustomEditViewInfo> probe(
        DynamicCast<TcxCustomEditViewInfo>(FProperties->GetViewInfoClass()->Create()));
    if (!probe) return;
    CalculateEditViewInfo(probe.get(), P);
    if (!probe->NeedsRepaint(FEditViewInfo.get())) return;
    // Recalculating places the editor again only where a placement was due anyway.
    TcxGridEditingController* editing = GridView()->Controller()->EditingController();
    // A pending editor placement is kept; otherwise the update's placement request is cleared.
    bool updateNeeded = editing->EditUpdateNeeded();
    Update(true);
    if (!updateNeeded) editing->SetEditUpdateNeeded(false);
}

void TcxGridTableDataCellViewInfo::MouseLeave()
{
    TcxGridTableCellViewInfo::MouseLeave();
    // The cell's bottom-right corner stands for a mouse that has left.
    RefreshHotTrack(TPoint{Bounds.Right, Bounds.Bottom});
}

void TcxGridTableDataCellViewInfo::StateChanged()
{
    TcxGridTableCellViewInfo::StateChanged();
    // A cell back to normal is laid out and repainted.
    if (State() == gcsNormal) Update(true);
}

void TcxGridTableDataCellViewInfo::BeforeRecalculation()
{
    // The mouse position is recorded before the cell is laid out again.
    GridViewInfo()->RecordMousePos();
    TcxGridTableCellViewInfo::BeforeRecalculation();
}

bool TcxGridTableDataCellViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    FWasFocusedCell = IsFocusedCell();
    // The cell may go during the handling (its record is laid out anew when
    // it takes the focus), so what comes after keeps its own copies.
    TcxCustomGridTableItem* item = FItem;
    bool canShowEdit = CanShowEditOnMouseDown();
    TPoint pos = AHitTest ? AHitTest->Pos : TPoint{};
    auto* view = static_cast<TcxCustomGridTableView*>(GridView());
    TcxCustomGridTableController* controller = view->Controller();
    TcxGridEditingController* editing = controller->EditingController();
    TcxGridViewGuard guard(view);
    // The focus moves first; the editor opens here or not at all.
    controller->EditorCheckAllowed = false;
    // Checks of the editor are off while the click runs, so the editor opens only by the click.
    view->IsCellMouseDown = true;
    bool result = false;
    try {
        result = TcxGridTableCellViewInfo::MouseDown(AHitTest, AButton, AShift);
        // The item is focused and the editor opened only when the click succeeded, no editor error
        // occurred and the item is still in the view.
        if (guard.Alive() && result && !editing->ErrorOnExit() && item && view->IndexOfItem(item) >= 0) {
            item->SetFocused(true);
            if (guard.Alive() && AButton == mbLeft && !AShift.Contains(ssShift) && !AShift.Contains(ssCtrl) &&
                canShowEdit)
                editing->ShowEditByMouse(item, AShift, pos.X, pos.Y);
        }
    } catch (...) {
        if (guard.Alive()) {
            view->IsCellMouseDown = false;
            controller->EditorCheckAllowed = true;
        }
        throw;
    }
    // A freed view gives false and its fields are not touched.
    if (!guard.Alive()) return false;
    view->IsCellMouseDown = false;
    controller->EditorCheckAllowed = true;
    return result;
}

bool TcxGridTableDataCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift)
{
    bool result = TcxGridTableCellViewInfo::MouseMove(AHitTest, AShift);
    // Hot tracking follows the mouse.
    if (AHitTest) RefreshHotTrack(AHitTest->Pos);
    return result;
}

bool TcxGridTableDataCellViewInfo::MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    bool result = TcxGridTableCellViewInfo::MouseUp(AHitTest, AButton, AShift);
    // What the editor needs is taken now: the handler may lay the cell out anew.
    TcxCustomGridTableItem* item = FItem;
    bool focusedCell = IsFocusedCell();
    bool wasFocusedCell = FWasFocusedCell;
    TPoint pos = AHitTest ? AHitTest->Pos : TPoint{};
    auto* view = static_cast<TcxCustomGridTableView*>(GridView());
    TcxGridViewGuard guard(view);
    // The view's OnCellClick handler runs first.
    bool handled = view->DoCellClick(this, AButton, AShift);
    if (guard.Alive() && !handled && AButton == mbLeft && !AShift.Contains(ssShift) && !AShift.Contains(ssCtrl) &&
        focusedCell && item && view->IndexOfItem(item) >= 0) {
        handled = true;
        TcxGridEditingController* editing = view->Controller()->EditingController();
        if (item->Editing()) {
            // The editor is open already.
        } else if (view->OptionsBehavior()->ImmediateEditor) {
            view->IsCellMouseDown = true;
            try {
                editing->ShowEditByMouse(item, AShift, pos.X, pos.Y);
            } catch (...) {
                if (guard.Alive()) view->IsCellMouseDown = false;
                throw;
            }
            if (guard.Alive()) view->IsCellMouseDown = false;
        } else if (wasFocusedCell && !view->Controller()->IsDblClick()) {
            // A second click within the double-click time makes a double click instead.
            editing->StartEditShowingTimer(item);
        }
    }
    // A handler may free the grid: nothing of the view is touched after that.
    if (!guard.Alive()) return true;
    return handled || result;
}

bool TcxGridTableDataCellViewInfo::CanShowHint() { return GridView()->OptionsBehavior()->CellHints; }

// Hints track the content within the records area.
void TcxGridTableDataCellViewInfo::GetHintTrackBounds(TRect& R)
{
    TRect content = ContentBounds();
    IntersectRect(R, content, RecordViewInfo()->RecordsViewInfo()->Bounds);
}

bool TcxGridTableDataCellViewInfo::GetHintInfo(const TPoint& P, std::string& AText, TRect& ATextBounds, bool& AMultiLine)
{
    AText.clear();
    auto* text = DynamicCast<TcxCustomTextEditViewInfo>(FEditViewInfo.get());
    if (!text) return false;
    AMultiLine = false;
    // Text editors show a hint when their text does not fit.
    return text->NeedShowHintInRect(GetCanvas(), P, AText, ATextBounds);
}

bool TcxGridTableDataCellViewInfo::CalculateSelected()
{
    std::pair<bool, bool> cell{CanDrawSelected(), AlwaysSelected()};
    // A cell whose editor is open is not drawn selected.
    bool editing = FItem && FItem->Editing() && IsFocusedCell();
    return GridView()->DrawCellSelected(GridRecord(), FItem, &cell, editing);
}

void TcxGridTableDataCellPainter::DrawContent()
{
    auto* cell = static_cast<TcxGridTableDataCellViewInfo*>(ViewInfo());
    // The editor view info paints the content when present.
    if (cell->EditViewInfo())
        cell->EditViewInfo()->Paint(Canvas());
    else
        TcxCustomGridCellPainter::DrawContent();
}

namespace {
// The focus rectangle goes through the view's painter while it paints,
// which knows whether the grid has the focus.
void DrawViewFocusRect(TcxCustomGridTableView* AView, TcxCanvas* ACanvas, const TRect& R, bool AHideFocusRect)
{
    TcxCustomGridPainter* painter = AView->Painter();
    if (painter && painter->Canvas() == ACanvas && !IsRectEmpty(R)) painter->DrawFocusRect(R, AHideFocusRect);
}
}  // namespace

void TcxGridTableDataCellPainter::Paint()
{
    TcxCustomGridCellPainter::Paint();
    auto* cell = static_cast<TcxGridTableDataCellViewInfo*>(ViewInfo());
    TcxCustomGridTableView* view = cell->GridView();
    TcxCustomGridTableItem* item = cell->Item();
    TcxCustomGridRecord* record = cell->GridRecord();
    // The focus rectangle is drawn only on the focused item's cell of a record drawn focused.
    if (!item || !record || view->Controller()->FocusedItem() != item || !record->DrawFocused()) return;
    // Not with InvertSelect, where the record draws it, nor under an open editor.
    if (view->OptionsSelection()->InvertSelect() || (item->Editing() && cell->IsFocusedCell())) return;
    DrawViewFocusRect(view, Canvas(), cell->Bounds, view->OptionsSelection()->HideFocusRect());
}

TcxCustomGridRecordViewInfo* TcxCustomGridRecordPainter::RecordViewInfo() const
{
    return static_cast<TcxCustomGridRecordViewInfo*>(ViewInfo());
}

void TcxCustomGridRecordPainter::BeforePaint()
{
    TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
    TcxCustomGridRecord* record = viewInfo->GridRecord();
    // The expand box is drawn before the background.
    if (record && record->GetExpandable() && !IsRectEmpty(viewInfo->ExpandButtonBounds))
        if (TcxCustomLookAndFeelPainterClass painter = viewInfo->GridView()->LookAndFeelPainter())
            painter->DrawExpandBox(Canvas(), viewInfo->ExpandButtonBounds, record->GetExpanded(), clDefault);
    DrawBackground();
}

void TcxCustomGridRecordPainter::DrawBackground()
{
    // Only a bitmap: the cells fill their own colours.
    TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
    // Only a bitmap background is drawn here.
    if (!viewInfo->HasBackgroundBitmap()) return;
    TRect r;
    viewInfo->GetBackgroundBitmapBounds(r);
    DrawBackgroundBitmap(Canvas(), r);
}

void TcxCustomGridRecordPainter::AfterPaint()
{
    TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
    TcxCustomGridTableView* view = viewInfo->GridView();
    TcxCustomGridRecord* record = viewInfo->GridRecord();
    // A record drawn inverted shows the focus round itself; otherwise its focused cell does.
    if (record && record->DrawFocused() && viewInfo->InvertSelect()) {
        TRect r;
        viewInfo->GetFocusRectBounds(r);
        DrawViewFocusRect(view, Canvas(), r, viewInfo->HideFocusRect());
    }
    // The record's area is kept out of the view's background.
    if (TcxCustomGridPainter* painter = view->Painter()) painter->ExcludeFromBackground(viewInfo->Bounds);
}

void TcxCustomGridRecordsPainter::Paint()
{
    // Only the first VisibleCount records are painted.
    for (int i = 0; i < FViewInfo->Count() && i < FViewInfo->VisibleCount(); ++i)
        if (TcxCustomGridRecordViewInfo* record = FViewInfo->ItemAt(i)) record->Paint(FCanvas);
}

void TcxCustomGridTablePainter::PaintContent()
{
    auto* viewInfo = DynamicCast<TcxCustomGridTableViewInfo>(ViewInfo());
    if (!viewInfo) return;
    if (TcxCustomGridRecordsViewInfo* records = viewInfo->RecordsViewInfo()) {
        TcxCustomGridRecordsPainter(Canvas(), records).Paint();
        // Also records whose layout paints without a record painter keep the background off.
        for (int i = 0; i < records->Count() && i < records->VisibleCount(); ++i)
            if (TcxCustomGridRecordViewInfo* record = records->ItemAt(i)) ExcludeFromBackground(record->Bounds);
    }
    TcxNavigatorSiteViewInfo* site = viewInfo->NavigatorSiteViewInfo();
    // The navigator paints last, when shown.
    if (site && site->GetVisible() && viewInfo->NavigatorViewInfo()) viewInfo->NavigatorViewInfo()->Paint();
}
