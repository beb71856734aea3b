/*
 * Binds grid table view columns to fields of a data set. The data controller, owned by the view,
 * sends questions about items, selection, focus, display text and scrolling back to that view.
 * Each column's data binding reads and writes its field name through the controller and keeps its
 * default-values provider pointed at the current field. When fields are rebuilt while the
 * controller is locked, rebinding the columns waits for the next UpdateControl call made with no
 * lock held. Initialize registers the binding and column classes and the view as "DB Table",
 * Finalize unregisters the view, and a shared flag makes repeated calls of either do nothing.
 */
#include "cxGridDBTableView.h"

#include "SysUtils.h"
#include "TextUtils.h"
#include "cxStorage.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxGridDBDefaultValuesProvider, TcxCustomDBEditDefaultValuesProvider)
QZ_CLASS_IMPL(TcxGridItemDBDataBinding, TcxGridItemDataBinding)
QZ_CLASS_IMPL(TcxGridDBDataController, TcxDBDataController)
QZ_CLASS_IMPL(TcxGridDBTableSummaryItem, TcxDBDataSummaryItem)
QZ_CLASS_IMPL(TcxGridDBColumn, TcxGridColumn)
QZ_CLASS_IMPL(TcxGridDBTableView, TcxGridTableView)

namespace {
// Function-local static flag, shared by Initialize and Finalize, so that each acts only once per
// switch of state.
bool& Initialized()
{
    static bool done = false;
    return done;
}
}  // namespace

namespace cxGridDBTableView {
void Initialize()
{
    if (Initialized()) return;
    Initialized() = true;
    // The base table view module is initialized first, so its classes exist before the DB classes
    // and view are registered over them.
    cxGridTableView::Initialize();
    RegisterClasses({TcxGridItemDBDataBinding::StaticClass(), TcxGridDBColumn::StaticClass()});
    cxGridCustomView::cxGridRegisteredViews()->Register(TcxGridDBTableView::StaticClass(), "DB Table");
}

void Finalize()
{
    if (!Initialized()) return;
    Initialized() = false;
    // Only the view registration is undone; the classes registered in Initialize stay registered.
    cxGridCustomView::cxGridRegisteredViews()->Unregister(TcxGridDBTableView::StaticClass());
}
}  // namespace cxGridDBTableView

// ---- the binding and its defaults ----------------------------------------------------------------------

bool TcxGridDBDefaultValuesProvider::HasDisplayFormat(bool AIsCurrencyValueAccepted)
{
    // When the owner is an item binding with a controller, stored item text or an OnGetDisplayText
    // handler counts as a display format whatever the field; otherwise the DB base decides.
    auto* binding = DynamicCast<TcxGridItemDataBinding>(Owner());
    if (binding && binding->DataController()) {
        TcxCustomGridTableItem* item = binding->Item();
        if (binding->DataController()->GetItemTextStored(item->Index()) || item->OnGetDisplayText) return true;
    }
    return TcxCustomDBEditDefaultValuesProvider::HasDisplayFormat(AIsCurrencyValueAccepted);
}

TcxCustomEditDefaultValuesProvider* TcxGridItemDBDataBinding::CreateDefaultValuesProvider()
{
    auto* provider = new TcxGridDBDefaultValuesProvider(this);
    // The provider gets the current field at once, which is null while the binding has no DB
    // controller or the item has no index yet.
    provider->SetField(Field());
    return provider;
}

TcxDBDataController* TcxGridItemDBDataBinding::DBDataController() const
{
    return DynamicCast<TcxDBDataController>(DataController());
}

std::string TcxGridItemDBDataBinding::FieldName() const
{
    TcxDBDataController* dc = DBDataController();
    // A negative index means the item is not yet placed in the view, so an empty name comes back
    // instead of a controller lookup.
    return dc && Item()->Index() >= 0 ? dc->GetItemFieldName(Item()->Index()) : std::string();
}

void TcxGridItemDBDataBinding::SetFieldName(const std::string& AValue)
{
    TcxDBDataController* dc = DBDataController();
    // Without a DB controller or a placed item the new name is dropped silently, and FieldChanged
    // does not run.
    if (!dc || Item()->Index() < 0) return;
    dc->ChangeItemFieldName(Item()->Index(), AValue);
    FieldChanged();
}

TField* TcxGridItemDBDataBinding::Field() const
{
    TcxDBDataController* dc = DBDataController();
    return dc && Item()->Index() >= 0 ? dc->GetItemField(Item()->Index()) : nullptr;
}

void TcxGridItemDBDataBinding::FieldChanged()
{
    if (auto* provider = DynamicCast<TcxGridDBDefaultValuesProvider>(DefaultValuesProvider()))
        provider->SetField(Field());
    // The item is told its value type may have changed even when the provider is not a grid DB
    // provider.
    Item()->ValueTypeClassChanged();
}

void TcxGridItemDBDataBinding::DataChanged()
{
    TcxGridItemDataBinding::DataChanged();
    if (auto* provider = DynamicCast<TcxGridDBDefaultValuesProvider>(DefaultValuesProvider()))
        if (provider->Field() != Field()) provider->SetField(Field());
}

std::string TcxGridItemDBDataBinding::GetDefaultCaption()
{
    TField* field = Field();
    // Without a field the raw field name becomes the caption.
    return field ? field->DisplayName() : FieldName();
}

int TcxGridItemDBDataBinding::GetDefaultWidth()
{
    TField* field = Field();
    if (!field) return TcxGridItemDataBinding::GetDefaultWidth();
    TcxCustomGridTableView* view = Item()->GridView();
    TcxViewParams params;
    // Content style for the item with no record picks the font; with no view the default screen
    // canvas font is measured.
    if (view) view->Styles()->GetContentParams(nullptr, Item(), params);
    TcxScreenCanvas canvas;
    if (params.Font) canvas.Font()->Assign(params.Font);
    // Width is the digit zero's width times the field's display width plus 4, e.g. 7 px times 10
    // gives 74, then raised to the item's MinWidth.
    int width = canvas.TextWidth("0") * field->DisplayWidth() + 4;
    return std::max(width, Item()->MinWidth());
}

TcxEditRepositoryItem* TcxGridItemDBDataBinding::GetDefaultRepositoryItem()
{
    return cxEditDBRegisteredRepositoryItems::GetDefaultEditDBRepositoryItems()->GetItemByField(Field());
}

void TcxGridItemDBDataBinding::Assign(TPersistent* Source)
{
    // The field name is copied before the base Assign, so the base runs against the new field.
    if (auto* src = DynamicCast<TcxGridItemDBDataBinding>(Source)) SetFieldName(src->FieldName());
    TcxGridItemDataBinding::Assign(Source);
}

// ---- data controller ------------------------------------------------------------------------------------

TcxCustomGridTableView* TcxGridDBDataController::GridView() const
{
    return DynamicCast<TcxCustomGridTableView>(Owner());
}

TObject* TcxGridDBDataController::GetItem(int AIndex)
{
    TcxCustomGridTableView* view = GridView();
    // Indexes outside the view's item range yield nullptr rather than reaching the view.
    return view && AIndex >= 0 && AIndex < view->ItemCount() ? view->GetItem(AIndex) : nullptr;
}

int TcxGridDBDataController::GetItemID(TObject* AItem)
{
    auto* item = DynamicCast<TcxCustomGridTableItem>(AItem);
    // Objects that are not table items map to -1.
    return item ? item->ID() : -1;
}

bool TcxGridDBDataController::CanSelectRow(int ARow)
{
    TcxCustomGridTableView* view = GridView();
    // With no owning view every row may be selected.
    return !view || view->DoCanSelectRecord(ARow);
}

bool TcxGridDBDataController::FocusItem(int AItemIndex)
{
    // Base focusing always runs first; view editing is tried regardless, and success of either
    // reports true.
    bool done = TcxDBDataController::FocusItem(AItemIndex);
    TcxCustomGridTableView* view = GridView();
    return (view && view->StartItemEditing(AItemIndex)) || done;
}

void TcxGridDBDataController::UpdateData()
{
    TcxDBDataController::UpdateData();
    if (TcxCustomGridTableView* view = GridView()) view->UpdateData();
}

int TcxGridDBDataController::GetItemEditValueSource(int AItemIndex)
{
    return cxGridCustomTableView::GetItemEditValueSource(GridView(), AItemIndex);
}

bool TcxGridDBDataController::GetItemSortByDisplayText(int AItemIndex, bool)
{
    return cxGridCustomTableView::GetItemSortByDisplayText(GridView(), AItemIndex);
}

void TcxGridDBDataController::GetDisplayTextCore(int ARecord, TcxCustomDataField* AField, std::string& AText)
{
    // Text shown by the grid wins; the DB base text is used only when the grid supplies none.
    if (!cxGridCustomTableView::GetShownText(this, ARecord, AField, AText))
        TcxDBDataController::GetDisplayTextCore(ARecord, AField, AText);
}

int TcxGridDBDataController::GetDefaultActiveRelationIndex()
{
    TcxCustomGridTableView* view = GridView();
    return view ? view->GetDefaultActiveDetailIndex() : TcxDBDataController::GetDefaultActiveRelationIndex();
}

std::string TcxGridDBDataController::GetFilterItemDisplayText(TObject* AItem)
{
    auto* item = DynamicCast<TcxCustomGridTableItem>(AItem);
    return item ? item->Caption() : std::string();
}

TClass TcxGridDBDataController::GetSummaryItemClass()
{
    TcxCustomGridTableView* view = GridView();
    // The view may report no summary class, in which case the base class is used.
    TClass cls = view ? view->GetSummaryItemClass() : nullptr;
    return cls ? cls : TcxDBDataController::GetSummaryItemClass();
}

int TcxGridDBDataController::GetDefaultGridModeBufferCount()
{
    TcxCustomGridTableView* view = GridView();
    TcxCustomGridTableViewInfo* viewInfo = view ? view->TableViewInfo() : nullptr;
    // E.g. 20 visible records give a buffer of 20; before the view info has counted any, the base
    // default applies.
    int count = viewInfo ? viewInfo->VisibleRecordCount() : 0;
    return count > 0 ? count : TcxDBDataController::GetDefaultGridModeBufferCount();
}

void TcxGridDBDataController::UpdateFields()
{
    TcxDBDataController::UpdateFields();
    if (GetLockCount() > 0) {
        // A column that changes now lays the view out over records of the
        // storage before this update (a closed data set has none left): the
        // columns follow the fields once the view has heard of the update.
        FColumnsFieldsPending = true;
        // Marks a layout change so the view hears of this update; the pending flag lets
        // UpdateControl finish the rebinding.
        Change(dcfLayout);
        return;
    }
    BindColumnsToFields();
}

void TcxGridDBDataController::UpdateControl(TcxUpdateControlInfo* AInfo)
{
    TcxDBDataController::UpdateControl(AInfo);
    // Rebinding happens only once all locks are released.
    if (FColumnsFieldsPending && GetLockCount() == 0) BindColumnsToFields();
}

void TcxGridDBDataController::BindColumnsToFields()
{
    // The pending flag is cleared before anything else, even when no view owns the controller.
    FColumnsFieldsPending = false;
    TcxCustomGridTableView* view = GridView();
    if (!view) return;
    for (int i = 0; i < view->ItemCount(); ++i)
        if (auto* binding = DynamicCast<TcxGridItemDBDataBinding>(view->GetItem(i)->DataBinding())) binding->FieldChanged();
}

bool TcxGridDBDataController::IsDataSetScrolling()
{
    auto* view = DynamicCast<TcxGridTableView>(GridView());
    TDataSet* dataSet = DataSet();
    // Direct data set scrolling needs grid mode, a sequenced data set so RecNo is meaningful, and
    // a table view whose records all have a fixed height.
    return IsGridMode() && dataSet && dataSet->IsSequenced() && view && view->HasFixedRecordHeights();
}

void TcxGridDBDataController::CheckGridModeBufferCount()
{
    if (IsGridMode()) RefreshGridModeBuffer();
}

bool TcxGridDBDataController::DoScroll(bool AForward)
{
    if (!IsDataSetScrolling()) return false;
    if (AForward)
        GotoNext();
    else
        GotoPrev();
    return true;
}

bool TcxGridDBDataController::DoScrollPage(bool AForward)
{
    if (!IsDataSetScrolling()) return false;
    TcxCustomGridTableView* view = GridView();
    // Page size is the visible record count but at least 1, so a page move always moves.
    int page = view && view->Controller() ? std::max(view->Controller()->VisibleRecordCount(), 1) : 1;
    MoveBy(AForward ? page : -page);
    return true;
}

TcxGridItemDataBindingClass TcxGridDBDataController::GetItemDataBindingClass()
{
    return TcxGridItemDataBindingClass::Of<TcxGridItemDBDataBinding>();
}

bool TcxGridDBDataController::IsFirstRecord()
{
    // In grid mode only a buffer is loaded, so the data set's BOF flag decides rather than the
    // focused row.
    if (IsGridMode()) return IsBOF();
    return GetFocusedRowIndex() <= 0;
}

bool TcxGridDBDataController::IsLastRecord()
{
    if (IsGridMode()) return IsEOF();
    // With 5 rows, focused row 4 is last; with no rows, -1 >= -1 also reports last.
    return GetFocusedRowIndex() >= GetRowCount() - 1;
}

bool TcxGridDBDataController::GetFilterPropertyValue(const std::string& AName, Variant& AValue)
{
    // Only this one property name is handled; false lets other handlers deal with the rest.
    if (AName != "FilterAutoDataSetFilter") return false;
    AValue = Variant(DBFilter()->AutoDataSetFilter());
    return true;
}

bool TcxGridDBDataController::SetFilterPropertyValue(const std::string& AName, const Variant& AValue)
{
    if (AName != "FilterAutoDataSetFilter") return false;
    // The value is converted to text first, so stored strings and booleans pass through the same
    // parser.
    DBFilter()->SetAutoDataSetFilter(cxStorage::StringToBoolean(VarToStr(AValue)));
    return true;
}

int TcxGridDBDataController::GetScrollBarPos()
{
    if (!IsDataSetScrolling()) return -1;
    // RecNo counts from 1 and the scroll position from 0, so record 1 maps to position 0; -1
    // signals that data set scrolling is off.
    return DataSet()->RecNo() - 1;
}

int TcxGridDBDataController::GetScrollBarRecordCount()
{
    if (!IsDataSetScrolling()) return -1;
    TcxCustomGridTableView* view = GridView();
    int shown = view && view->Controller() ? view->Controller()->VisibleRecordCount() : 0;
    // E.g. 100 records with 10 shown give a range of 109.
    return DataSet()->RecordCount() + shown - 1;
}

bool TcxGridDBDataController::SetScrollBarPos(int APos)
{
    if (!IsDataSetScrolling()) return false;
    // Inverse of GetScrollBarPos: position 0 selects record 1.
    DataSet()->SetRecNo(APos + 1);
    return true;
}

// ---- summary items ------------------------------------------------------------------------------------------

TcxGridDBColumn* TcxGridDBTableSummaryItem::Column() const { return DynamicCast<TcxGridDBColumn>(ItemLink()); }
void TcxGridDBTableSummaryItem::SetColumn(TcxGridDBColumn* AValue) { SetItemLink(AValue); }

bool TcxGridDBTableSummaryItem::GetStoredProperties(TStrings* AProperties)
{
    // "Column" is the only stored property this item adds.
    AProperties->Add("Column");
    return true;
}

Variant TcxGridDBTableSummaryItem::GetStoredPropertyValue(const std::string& AName)
{
    // Any other name yields Null.
    return AName == "Column" ? cxGridTableView::GetSummaryColumnStoredValue(Column()) : Null();
}

void TcxGridDBTableSummaryItem::SetStoredPropertyValue(const std::string& AName, const Variant& AValue)
{
    if (AName == "Column")
        SetColumn(DynamicCast<TcxGridDBColumn>(cxGridTableView::FindSummaryColumn(GetDataController(), AValue)));
}

// ---- the view ---------------------------------------------------------------------------------------------------

TcxGridClassRef<TcxCustomDataController, TComponent*> TcxGridDBTableView::GetDataControllerClass()
{
    return TcxGridClassRef<TcxCustomDataController, TComponent*>::Of<TcxGridDBDataController>();
}

TcxGridDBColumn* TcxGridDBTableView::GetColumnByFieldName(const std::string& AFieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TcxGridDBColumn* column = Columns(i);
        // Field names compare without regard to case, and the first matching column is returned.
        if (AnsiSameText(column->DataBinding()->FieldName(), AFieldName)) return column;
    }
    return nullptr;
}
