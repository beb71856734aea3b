/*
 * Builds the application's grid wrapper over the grid views. The constructor makes the commands'
 * actions, and AfterConstruction, once the root level exists, makes one read-only database table
 * view, puts it on a new level, binds it to a private data source and attaches the popup menu. The
 * view's events pass through the View* members to the wrapper's own handlers, and none of them
 * fires while the grid is being destroyed. Column layouts travel through qzGridLayout as lines of
 * field name, visibility and width, read from and written to the syscols row of a layout id.
 * SetLayout always rebuilds the columns from the data set's fields before it applies that text.
 */
#include "qzGridcx.h"

#include "ActnList.h"
#include "BatchUpdateFrm.h"
#include "DataExporter.h"
#include "Database.h"
#include "Graphics.h"
#include "Objs.h"
#include "SortFrm.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "cxGridDBTableView.h"
#include "cxGridLevel.h"
#include "cxGridTableController.h"
#include "cxGridTableLayout.h"
#include "cxLookAndFeelPainters.h"
#include "cxTextEdit.h"
#include "qzCtrls.h"
#include "qzLib.h"
#include "qzProj.h"
#include "xVisible.h"

#include <algorithm>
#include <memory>

QZ_CLASS_IMPL(TqzGridcx, TcxGrid)

// ---- the stored layout ----------------------------------------------------------------------------

namespace qzGridLayout {

// The flag word and the width are joined with no separator: visible at width 75 gives "True75",
// and hidden at 120 gives "False120".
std::string LineValue(bool visible, int width)
{
    return (visible ? "True" : "False") + std::to_string(width);
}

void ParseValue(const std::string& value, bool& visible, int& width)
{
    // Visibility is read before the words are stripped. "False120" holds no "True", so the column
    // is hidden, and removing "False" leaves "120" for StrToInt.
    visible = value.find("True") != std::string::npos;
    std::string digits = StringReplace(value, "True", "", {rfReplaceAll, rfIgnoreCase});
    digits = StringReplace(digits, "False", "", {rfReplaceAll, rfIgnoreCase});
    width = StrToInt(digits);
}

bool Load(int layoutId, std::string& text)
{
    const int rows = GRecordSet->Open("select F06 from syscols where F02=:KeyId",
                                      {Database::MakeParam("KeyId", layoutId)});
    TDataSet* data = GRecordSet->DataSet();
    // Only the first field of the current row is read. With no row the text is empty, which
    // SetLayout takes as "show every column".
    text = rows > 0 && !data->Eof() ? data->Fields()->Fields(0)->AsString() : std::string();
    return rows > 0;
}

bool Save(int layoutId, const std::string& text)
{
    auto update = [&] {
        return GDatabase->ExecSQL("update syscols set F06=:Value where F02=:KeyId",
                                  {Database::MakeParam("Value", text), Database::MakeParam("KeyId", layoutId)});
    };
    // This query only tests whether the row exists, so the record set is closed at once and keeps
    // nothing open.
    const int rows = GRecordSet->Open("select 1 from syscols where F02=:Id", {Database::MakeParam("Id", layoutId)});
    GRecordSet->DataSet()->Close();
    // A grid's row holds its stored layout and nothing else, so the layout
    // saved is kept whatever another workstation did since the test: a row
    // gone meanwhile is made again, one made meanwhile takes this layout.
    if (rows == 1 && update() == 1) return true;
    // Reached when no row was found or the update wrote none, so the row is made here.
    try {
        return GDatabase->ExecSQL("insert into syscols (F02,F06) values (:Id, :S)",
                                  {Database::MakeParam("Id", layoutId), Database::MakeParam("S", text)}) == 1;
    } catch (const EStatementError& e) {
        // Any other statement error goes on to the caller.
        if (!e.DuplicateKey) throw;
    }
    // Reached only after a duplicate key; true when the update then wrote exactly one row.
    return update() == 1;
}

int DefaultWidth(TField* field, TFont* font)
{
    // Room for the cell's margins, and for the sort mark of a caption.
    constexpr int kCellMargins = 12, kTypicalChars = 18;
    // One canvas measures for every column: a bitmap made for each call
    // cost more than the measuring, and the canvas keeps the widths it
    // measured by font and text. It takes the whole font each time (a new
    // canvas's font when none is given), so no call sees the font of the one
    // before. Kept to the end of the program, past the window system.
    static TBitmap* const measure = [] {
        auto* b = new TBitmap;
        b->SetSize(1, 1);
        return b;
    }();
    TCanvas* c = measure->Canvas();
    if (font) c->Font()->Assign(font);
    else {
        TFont plain;
        c->Font()->Assign(&plain);
    }
    // The display width is clamped to 1 to 18 characters, each as wide as a "0". For example, a
    // display width of 40 in a font whose "0" is 7 pixels gives 18*7+12 = 138 pixels, unless the
    // caption plus its margins is wider.
    const int chars = std::clamp(field->DisplayWidth(), 1, kTypicalChars);
    const int values = chars * c->TextWidth("0");
    const int caption = c->TextWidth(field->DisplayLabel()) + kCellMargins;
    return std::max(values + kCellMargins, caption);
}

}  // namespace qzGridLayout

// ---- construction ---------------------------------------------------------------------------------

TAction* qzGridcx::MakeAction(TComponent* owner, const char* caption, std::function<void()> run)
{
    auto* action = new TAction(owner);
    action->SetCaption(caption);
    // The lambda takes ownership of run; the TObject sender is dropped because no command takes an
    // argument.
    action->OnExecute = [run = std::move(run)](TObject*) { run(); };
    return action;
}

TqzGridcx::TqzGridcx(TComponent* AOwner) : TcxGrid(AOwner)
{
    // The grid owns the actions, so they are freed with it; the constructor can make them because
    // they need no root level.
    FActionExport = qzGridcx::MakeAction(this, "导出", [this] { ExportClick(); });
    FActionExport2Excel = qzGridcx::MakeAction(this, "导出到Excel文档", [this] { SaveToExcelClick(); });
    FActionExport2Html = qzGridcx::MakeAction(this, "导出到Html网页文件", [this] { SaveToHtmlClick(); });
    FActionColVisible = qzGridcx::MakeAction(this, "列选择", [this] { PickColumnsClick(); });
    FActionTableStyleSave = qzGridcx::MakeAction(this, "保存表格样式", [this] { SaveLayoutClick(); });
    FActionSort = qzGridcx::MakeAction(this, "排序", [this] { SortClick(); });
}

void TqzGridcx::AfterConstruction()
{
    // The grid makes its root level here, so the view can only join it now.
    TcxGrid::AfterConstruction();
    LookAndFeel()->SetKind(lfStandard);

    // The view is made with no owner; FreeOwnObjects frees it after detaching its data source.
    FView = static_cast<TcxGridDBTableView*>(TcxGridDBTableView::StaticClass()->Create(nullptr));
    AddChildComponent(FView);
    // With no filtering, editing, inserting, deleting or multi-select, the view only lists
    // records. Ordering goes through the sort dialog on the data set.
    FView->OptionsCustomize()->SetColumnFiltering(false);
    FView->OptionsData()->SetDeleting(false);
    FView->OptionsData()->SetInserting(false);
    FView->OptionsData()->SetEditing(false);
    FView->OptionsSelection()->SetMultiSelect(false);
    FView->OptionsView()->SetCellAutoHeight(true);
    FView->OptionsView()->SetCellEndEllipsis(true);
    FView->OptionsView()->SetGroupByBox(false);
    FView->OptionsView()->SetHeaderAutoHeight(true);
    FView->OptionsView()->SetIndicatorWidth(30);
    // Names and every other text sort, group and list as a Chinese office
    // expects them, as the sort dialog orders the data set.
    TcxDataControllerOptions options = FView->DataController()->Options();
    // Options() is read as a copy, so the change only takes effect through SetOptions.
    options.Include(dcoAnsiSort);
    FView->DataController()->SetOptions(options);

    // Each view event is forwarded to a member that keeps only the arguments the wrapper's own
    // events carry.
    FView->OnCellClick = [this](TcxCustomGridTableView*, TcxGridTableDataCellViewInfo* ACell, TMouseButton,
                                TShiftState, bool& AHandled) { ViewCellClick(ACell, AHandled); };
    FView->SetOnDblClick([this](TObject*) { ViewDblClick(); });
    FView->OnFocusedRecordChanged = [this](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                           TcxCustomGridRecord* AFocused, bool) { ViewFocusedRecordChanged(AFocused); };
    FView->OnFocusedItemChanged = [this](TcxCustomGridTableView*, TcxCustomGridTableItem*,
                                         TcxCustomGridTableItem*) { ViewFocusedItemChanged(); };
    FView->OnEditChanged = [this](TcxCustomGridTableView*, TcxCustomGridTableItem* AItem) { ViewEditChanged(AItem); };
    FView->OnEditValueChanged = [this](TcxCustomGridTableView*, TcxCustomGridTableItem*) { ViewEditValueChanged(); };
    FView->OnCustomDrawIndicatorCell = [this](TcxGridTableView* Sender, TcxCanvas* ACanvas,
                                              TcxCustomGridIndicatorItemViewInfo* AViewInfo, bool& ADone) {
        DrawIndicatorCell(Sender, ACanvas, AViewInfo, ADone);
    };
    FView->OnCustomDrawCell = [this](TcxCustomGridTableView* Sender, TcxCanvas* ACanvas,
                                     TcxGridTableDataCellViewInfo* AViewInfo, bool& ADone) {
        DrawZebraCell(Sender, ACanvas, AViewInfo, ADone);
    };

    // The view is shown only once it sits on a level under the root; FreeOwnObjects frees this
    // level.
    TcxGridLevel* level = RootLevel()->Add();
    level->SetGridView(FView);
    FLevel = level;

    // The data source has no owner; FreeOwnObjects frees it after the view lets go of it.
    FDataSource = new TDataSource(nullptr);
    FView->DataController()->SetDataSource(FDataSource);

    // The menu has no owner and is set as the grid's popup; FreeOwnObjects unsets it before
    // freeing it.
    FPopupMenuQz = new TqzPopupMenu(nullptr);
    SetPopupMenu(FPopupMenuQz);
    BuildPopupMenu();
}

TqzGridcx* TqzGridcx::CreateWithLayout(TComponent* AOwner, int ALayoutId, TDataSet* ADataSet, TWinControl* AParent,
                                       TClass AClass)
{
    // Creating through the class record runs AfterConstruction, so the data source exists before
    // the lines below use it. A class that does not descend from TqzGridcx raises EConvertError.
    auto* grid = DynamicCast<TqzGridcx>((AClass ? AClass : StaticClass())->Create(AOwner));
    if (!grid) throw EConvertError("Invalid grid class");
    grid->SetParent(AParent);
    grid->SetAlign(alClient);
    grid->FDataSource->SetDataSet(ADataSet);
    // The tag carries the layout id that SaveLayoutClick later saves under.
    grid->SetTag(ALayoutId);
    // Loading after the data set is set lets SetLayout build the columns from its fields. With no
    // stored row, every field's column is shown.
    grid->LoadLayout(ALayoutId);
    return grid;
}

void TqzGridcx::BeforeDestruction()
{
    // Handlers hear nothing of the view going away with the grid.
    Destroying();
    // Freed before the inherited teardown runs, so the view and level are gone before TcxGrid
    // tears down its own parts.
    FreeOwnObjects();
    TcxGrid::BeforeDestruction();
}

TqzGridcx::~TqzGridcx()
{
    // The second call does nothing after BeforeDestruction, because each pointer is nulled as its
    // object is freed.
    Destroying();
    FreeOwnObjects();
}

void TqzGridcx::FreeOwnObjects()
{
    if (FView) {
        // The view drops the data source first, so it never refers to a freed source.
        FView->DataController()->SetDataSource(nullptr);
        FreeAndNil(FView);
    }
    // FLevel is cleared before the level is freed. If the owner already freed the level, the weak
    // reference is empty and this step is skipped.
    if (TcxGridLevel* level = FLevel.Get()) {
        FLevel = nullptr;
        FreeObject(level);
    }
    FreeAndNil(FDataSource);
    // The grid's popup is cleared before the menu is freed, so the grid never points at a freed
    // menu.
    if (FPopupMenuQz) SetPopupMenu(nullptr);
    FreeAndNil(FPopupMenuQz);
}

void TqzGridcx::BuildPopupMenu()
{
    // Cleared first so that a second call does not repeat items. The items mirror the actions
    // except the general export, which has no menu item.
    TqzPopupMenu::ClearItems(FPopupMenuQz);
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "排序", false, [this](TObject*) { SortClick(); });
    TqzPopupMenu::AddSeparator(FPopupMenuQz, -1, nullptr);
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "列选择", false, [this](TObject*) { PickColumnsClick(); });
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "保存表格样式", false, [this](TObject*) { SaveLayoutClick(); });
    TqzPopupMenu::AddSeparator(FPopupMenuQz, -1, nullptr);
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "导出到Excel文档", false, [this](TObject*) { SaveToExcelClick(); });
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "导出到Html网页文件", false, [this](TObject*) { SaveToHtmlClick(); });
}

// ---- properties ---------------------------------------------------------------------------------------

TDataSet* TqzGridcx::DataSet() const
{
    // Null once FreeOwnObjects has run.
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TqzGridcx::SetDataSet(TDataSet* AValue)
{
    // Changing the data set leaves the columns as they are; SetLayout or LoadLayout rebuilds them
    // from the new fields.
    FDataSource->SetDataSet(AValue);
}

int TqzGridcx::RowCount() const
{
    return FView->ViewData()->RowCount();
}

int TqzGridcx::SelectedCount() const
{
    return FView->Controller()->GetSelectedRecordCount();
}

// ---- events -------------------------------------------------------------------------------------------

bool TqzGridcx::Destroyed() const
{
    return ComponentState().Contains(csDestroying);
}

TField* TqzGridcx::ColumnField(TcxCustomGridTableItem* AItem) const
{
    // Only database columns carry a field. Any other item gives null, which the handlers receive
    // as the field.
    auto* column = DynamicCast<TcxGridDBColumn>(AItem);
    return column ? column->DataBinding()->Field() : nullptr;
}

void TqzGridcx::ViewCellClick(TcxGridTableDataCellViewInfo* ACellViewInfo, bool& AHandled)
{
    if (Destroyed()) return;
    // AHandled is set only when a handler ran, so with no handler the view's own click handling
    // goes on.
    if (!OnCellClick) return;
    OnCellClick(ColumnField(ACellViewInfo->Item()));
    AHandled = true;
}

void TqzGridcx::ViewDblClick()
{
    if (Destroyed()) return;
    // The handler may free the grid (a picker closing its form).
    TWeakRef<TqzGridcx> self(this);
    if (OnDblClick) OnDblClick(this);
    // Checked after OnDblClick, because that handler may have freed the grid. The cell handler
    // then gets the focused column's field, and is not called when no item is focused.
    if (!self || !OnCellDblClick) return;
    if (TcxCustomGridTableItem* item = FView->Controller()->FocusedItem()) OnCellDblClick(ColumnField(item));
}

void TqzGridcx::ViewFocusedRecordChanged(TcxCustomGridRecord* AFocusedRecord)
{
    if (Destroyed()) return;
    // True only for a focused record with a valid record index; focus cleared to null gives false.
    if (OnSelectChanged) OnSelectChanged(AFocusedRecord && AFocusedRecord->HasValidRecordIndex());
}

void TqzGridcx::ViewEditChanged(TcxCustomGridTableItem* AItem)
{
    if (Destroyed()) return;
    // Reported only while the item is being edited.
    if (OnEditChanged && AItem && AItem->Editing()) OnEditChanged(this);
}

void TqzGridcx::ViewEditValueChanged()
{
    if (Destroyed()) return;
    if (OnEditValueChanged) OnEditValueChanged(this);
}

void TqzGridcx::ViewFocusedItemChanged()
{
    if (Destroyed()) return;
    if (OnFocusedItemChanged) OnFocusedItemChanged(FView);
}

// ---- drawing ------------------------------------------------------------------------------------------

void TqzGridcx::DrawZebraCell(TcxCustomGridTableView*, TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo,
                              bool&)
{
    // Selected cells keep the selection colour. Only the brush is changed and ADone stays false,
    // so the view still draws the cell with that brush.
    if (AViewInfo->Selected()) return;
    TcxCustomGridRecord* record = AViewInfo->GridRecord();
    // The parity is that of the data record's index (RecordIndex): indices 0, 2, 4 … are tinted.
    // It is not the row's position (Index), which is what the indicator numbers.
    if (!record || record->RecordIndex() % 2 != 0) return;
    ACanvas->Brush()->SetColor(ZebraColor);
}

void TqzGridcx::DrawIndicatorCell(TcxGridTableView* Sender, TcxCanvas* ACanvas,
                                  TcxCustomGridIndicatorItemViewInfo* AViewInfo, bool& ADone)
{
    TRect bounds;
    TcxBorders borders;
    std::string text;
    // The header cell gets a full border and the caption text, and a row cell gets its number. Any
    // other indicator item is left to the view with ADone false.
    if (AViewInfo->InheritsFrom(TcxGridIndicatorHeaderItemViewInfo::StaticClass())) {
        bounds = AViewInfo->Bounds;
        borders = cxBordersAll;
        text = "序号";
    } else if (auto* row = DynamicCast<TcxGridIndicatorRowItemViewInfo>(AViewInfo)) {
        TcxCustomGridRecord* record = row->RowViewInfo ? row->RowViewInfo->GridRecord() : nullptr;
        if (!record) return;
        TFontStyles style = ACanvas->Font()->Style();
        // The style is set both ways, so a row that is not selected is never drawn bold.
        if (record->GetSelected()) style.Include(fsBold);
        else style.Exclude(fsBold);
        ACanvas->Font()->SetStyle(style);
        bounds = AViewInfo->ContentBounds();
        borders = TcxBorders{bLeft, bRight, bBottom};
        // The row's Index plus one, so the third row shown reads "3".
        text = std::to_string(record->Index() + 1);
    } else {
        return;
    }
    TRect textArea = bounds;
    // The text sits one pixel inside the painted cell on each side.
    InflateRect(textArea, -1, -1);
    Sender->LookAndFeelPainter()->DrawHeader(ACanvas, bounds, textArea, {}, borders, cxbsNormal, taCenter, vaCenter,
                                             false, false, text, ACanvas->Font(), clWindowText, clBtnFace);
    // ADone tells the view the cell is fully drawn, so it skips its default indicator drawing.
    ADone = true;
}

// ---- columns and layout ------------------------------------------------------------------------------------

void TqzGridcx::CreateDefaultColumns(bool AVisible)
{
    // When SetLayout calls this, the update nests inside SetLayout's own, so the grid lays out
    // only at the outer EndUpdate.
    FView->BeginUpdate();
    FView->ClearItems();
    TDataSource* source = FView->DataController()->DataSource();
    // With no data source or data set, the view is left with no columns.
    if (TDataSet* data = source ? source->DataSet() : nullptr) {
        for (int i = 0; i < data->FieldCount(); ++i) {
            TField* field = data->Fields()->Fields(i);
            // Hidden fields get no column, so ApplyLayout skips any layout line naming one.
            if (!field->Visible()) continue;
            TcxGridDBColumn* column = FView->CreateColumn();
            column->SetCaption(field->DisplayLabel());
            column->DataBinding()->SetFieldName(field->FieldName());
            // Font() is the grid's own font, so widths fit the text the grid shows.
            column->SetWidth(qzGridLayout::DefaultWidth(field, Font()));
            column->SetVisible(AVisible);
        }
    }
    FView->EndUpdate();
}

std::string TqzGridcx::GetLayout() const
{
    TStringList lines;
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        TcxGridDBColumn* column = FView->Columns(i);
        // SetValues writes one line per field name, replacing an earlier line of the same name, so
        // the last column bound to a field wins. The lines follow the view's column order, which
        // ApplyLayout restores from their positions.
        lines.SetValues(column->DataBinding()->FieldName(),
                        qzGridLayout::LineValue(column->Visible(), column->Width()));
    }
    return lines.Text();
}

void TqzGridcx::SetLayout(const std::string& AValue)
{
    // The columns made afresh and the layout over them are one update: the
    // grid lays out once, not once for the columns and again for the layout.
    FView->BeginUpdate();
    try {
        // An empty text, as from a layout id with no row, makes every column visible. A stored
        // text makes them hidden, so only columns that have a line come back.
        CreateDefaultColumns(AValue.empty());
        if (!AValue.empty()) ApplyLayout(AValue);
    } catch (...) {
        // EndUpdate runs on both paths, so a failed layout does not leave the view locked in
        // update mode.
        FView->EndUpdate();
        throw;
    }
    FView->EndUpdate();
}

void TqzGridcx::ApplyLayout(const std::string& AValue)
{
    TStringList lines;
    // SetText splits on line breaks, and Values looks up a line by the text before "=".
    lines.SetText(AValue);
    try {
        for (int i = 0; i < FView->ColumnCount(); ++i) {
            TcxGridDBColumn* column = FView->Columns(i);
            const std::string value = lines.Values(column->DataBinding()->FieldName());
            // A field with no line, or an empty value, keeps the hidden state that
            // CreateDefaultColumns gave it.
            if (value.empty()) continue;
            bool visible;
            int width;
            // A non-numeric width raises EConvertError here, which ends both loops through the
            // catch below.
            qzGridLayout::ParseValue(value, visible, width);
            column->SetVisible(visible);
            column->SetWidth(width);
        }
        // Lines are walked from last to first, moving each named column to its line's position.
        // With lines A,B over columns B,A, B moves to index 1, giving A,B, and then A moves to
        // index 0.
        for (int line = lines.Count() - 1; line >= 0; --line) {
            const std::string name = lines.Names(line);
            for (int i = 0; i < FView->ColumnCount(); ++i)
                if (FView->Columns(i)->DataBinding()->FieldName() == name) {
                    FView->Columns(i)->SetIndex(line);
                    break;
                }
        }
    } catch (const Exception&) {
        // A damaged stored layout ends here: what was applied stays, the
        // columns not reached stay hidden.
    }
}

bool TqzGridcx::LoadLayout(int ALayoutId)
{
    std::string text;
    // SetLayout runs even when no row was found, so the columns are always rebuilt from the
    // current data set.
    const bool found = qzGridLayout::Load(ALayoutId, text);
    SetLayout(text);
    return found;
}

bool TqzGridcx::SaveLayout(int ALayoutId)
{
    return qzGridLayout::Save(ALayoutId, GetLayout());
}

void TqzGridcx::SetTextEditColumn(TField* AField, bool AFocusing)
{
    if (!AField) return;
    TcxGridDBColumn* column = FView->GetColumnByFieldName(AField->FieldName());
    if (!column) return;
    column->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    column->Options()->SetFocusing(AFocusing);
}

bool TqzGridcx::CheckDataSet()
{
    TDataSet* data = DataSet();
    if (!data) {
        qzLib::ShowInfo("系统错误: 没有为TqzGridcx.DataSource指定DataSet对象,请与作者联系!");
        return false;
    }
    if (!data->Active()) {
        qzLib::ShowInfo("系统提示: 请先打开数据再操作!");
        return false;
    }
    return true;
}

// ---- commands ------------------------------------------------------------------------------------------

void TqzGridcx::SaveLayoutClick()
{
    GOperator->CheckRight(10006, true);
    // Saved under the grid's Tag, the layout id that CreateWithLayout stored.
    if (SaveLayout(int(Tag()))) qzLib::ShowInfo("列样式保存成功.");
}

void TqzGridcx::PickColumnsClick()
{
    GOperator->CheckRight(10008, true);
    RColItems items;
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        TcxGridDBColumn* column = FView->Columns(i);
        // Each item keeps the column's index; after the dialog closes, the loop below reads each
        // visibility back from items by that index.
        items.push_back({column->Index(), column->Caption(), column->Visible()});
    }
    std::unique_ptr<TxVisibleFrm> dialog(new TxVisibleFrm(this));
    dialog->SetColItems(items);
    if (dialog->ShowModal() != mrOk) return;
    FView->BeginUpdate();
    for (const RColItem& item : items)
        if (item.ColumnIndex >= 0 && item.ColumnIndex < FView->ColumnCount())
            FView->Columns(item.ColumnIndex)->SetVisible(item.Visible);
    FView->EndUpdate();
}

void TqzGridcx::SortClick()
{
    if (!CheckDataSet()) return;
    // Only an ADO data set has the Sort text the dialog edits; with any other data set the command
    // does nothing.
    auto* data = DynamicCast<TCustomADODataSet>(DataSet());
    if (!data) return;
    std::unique_ptr<TSortFrm> dialog(new TSortFrm(nullptr));
    dialog->Init(data, true);
    dialog->SetSortString(data->Sort());
    if (dialog->ShowModal() != mrOk) return;
    data->SetSort(dialog->SortString());
    // The view's own sorting is cleared, so the order shown is the data set's new Sort, and the
    // records are reread to show it.
    FView->DataController()->ClearSorting(false);
    FView->ViewData()->RefreshRecords();
}

void TqzGridcx::SaveToExcelClick()
{
    GOperator->CheckRight(10004, true);
    ExportToExcel();
}

void TqzGridcx::SaveToHtmlClick()
{
    GOperator->CheckRight(10004, true);
    ExportToHtml();
}

void TqzGridcx::ExportClick()
{
    GOperator->CheckRight(10004, true);
    TDataSet* data = DataSet();
    // Unlike the other data-set commands, this one returns with no message when there is no open
    // data set.
    if (!data || !data->Active()) return;
    std::unique_ptr<TDataExporterFrm> dialog(new TDataExporterFrm(nullptr, data));
    dialog->ShowModal();
}

std::vector<DataExporter::TExportColumn> TqzGridcx::VisibleColumns() const
{
    std::vector<DataExporter::TExportColumn> columns;
    TDataSet* data = DataSet();
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        TcxGridDBColumn* column = FView->Columns(i);
        if (!column->Visible()) continue;
        TField* field = column->DataBinding()->Field();
        // When the binding holds no field, the data set is searched by the column's field name;
        // the field pushed can still be null.
        if (!field && data) field = data->FindField(column->DataBinding()->FieldName());
        columns.push_back({column->Caption(), field});
    }
    return columns;
}

void TqzGridcx::ExportToExcel()
{
    // Without a data set there are no records to walk: say so.
    if (!DataSet()) {
        // CheckDataSet is called here only for its message. A data set that is set but closed goes
        // on to the export.
        CheckDataSet();
        return;
    }
    DataExporter::ExportToWorkbook(DataSet(), VisibleColumns(), true);
}

void TqzGridcx::ExportToHtml()
{
    if (!DataSet()) {
        CheckDataSet();
        return;
    }
    DataExporter::ExportToHtmlFile(DataSet(), VisibleColumns(), true, true);
}

void TqzGridcx::BatchUpdateClick()
{
    if (!CheckDataSet()) return;
    if (!BatchProc) {
        qzLib::ShowInfo("没有指定BatchUpdate更新过程, 操作被取消.");
        return;
    }
    TDataSet* data = DataSet();
    std::unique_ptr<TBatchUpdateFrm> dialog(new TBatchUpdateFrm(nullptr));
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        TField* field = FView->Columns(i)->DataBinding()->Field();
        // The dialog offers only the visible, modifiable fields that have a column, keyed by field
        // name for FieldByName below.
        if (field && field->Visible() && field->CanModify()) dialog->AddItem(field->DisplayLabel(), field->FieldName());
    }
    if (dialog->ShowModal() != mrOk) return;
    TField* field = data->FieldByName(dialog->ItemFieldName());
    const Variant value(dialog->Value());
    // The records to change, known before the first change moves anything.
    std::vector<int> recNos;
    for (int i = 0; i < FView->Controller()->GetSelectedRecordCount(); ++i)
        if (TcxCustomGridRecord* record = FView->Controller()->GetSelectedRecord(i))
            recNos.push_back(record->RecordIndex() + 1);
    for (int recNo : recNos) {
        data->SetRecNo(recNo);
        data->Edit();
        field->SetValue(value);
        data->Post();
        // Runs once for each posted record, after Post, so it sees the saved value.
        BatchProc();
    }
}
