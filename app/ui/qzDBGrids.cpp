/*
 * Extends a TDBGridEh with a popup menu and matching actions for sorting, column picking, layout
 * saving and export, and starts on a data source it owns until another is set. Sort markers set by
 * title clicks become the sort string of an ADO data set. Layouts are stored per layout id through
 * qzGridLayout as one name=value line per field. SetLayout rebuilds the columns from the data
 * set's visible fields and then applies the stored line values and order over them. Keys move
 * across visible columns and records, and typed characters reach only an editor that is already
 * open.
 */
#include "qzDBGrids.h"

#include "ADODB.h"
#include "ActnList.h"
#include "BatchUpdateFrm.h"
#include "DBSumLst.h"
#include "DataExporter.h"
#include "FltrDlg.h"
#include "Objs.h"
#include "SortFrm.h"
#include "StringLists.h"
#include "qzCtrls.h"
#include "qzLib.h"
#include "qzProj.h"
#include "xVisible.h"

#include <memory>

QZ_CLASS_IMPL(TqzDBGrid, TDBGridEh)

TqzDBGrid::TqzDBGrid(TComponent* AOwner) : TDBGridEh(AOwner)
{
    // Multi-sort marking lets several title markers add up to one combined sort (see
    // SortMarkersText).
    SetFlat(true);
    SetTitleHeight(20);
    SetRowHeight(16);
    TDBGridEhOptions options = OptionsEh();
    options.Include(dghMultiSortMarking);
    SetOptionsEh(options);
    // Rectangle, column and whole-grid selections are taken away, so a selection is only ever of
    // rows, which is what BatchUpdateClick walks.
    TDBGridEhAllowedSelections selections = AllowedSelections();
    selections.Exclude(gstRectangle);
    selections.Exclude(gstColumns);
    selections.Exclude(gstAll);
    SetAllowedSelections(selections);
    HorzScrollBar()->SetTracking(true);
    VertScrollBar()->SetTracking(true);
    SetDrawMemoText(true);

    // The menu has no owner and is freed by the destructor; its items call the same handlers as
    // the actions below.
    FPopupMenuQz = new TqzPopupMenu(nullptr);
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "排序", false, [this](TObject*) { SortClick(); });
    TqzPopupMenu::AddSeparator(FPopupMenuQz, -1, nullptr);
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "列选择", false, [this](TObject*) { PickColumnsClick(); });
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "保存表格样式", false, [this](TObject*) { SaveLayoutClick(); });
    TqzPopupMenu::AddSeparator(FPopupMenuQz, -1, nullptr);
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "导出到Excel文档", false, [this](TObject*) { SaveToExcelClick(); });
    TqzPopupMenu::AddClickItem(FPopupMenuQz, "导出到Html网页文件", false, [this](TObject*) { SaveToHtmlClick(); });
    SetPopupMenu(FPopupMenuQz);

    // The grid's own source is created without an owner and is freed by the destructor.
    FOwnDataSource = new TDataSource(nullptr);
    SetDataSource(FOwnDataSource);
    SetFooterColor(clWindow);

    // The export action opens the exporter dialog, while the Excel and Html actions write straight
    // from the visible columns.
    FActionExport = qzGridcx::MakeAction(this, "导出", [this] { ExportClick(); });
    FActionExport2Excel = qzGridcx::MakeAction(this, "导出到Excel文档", [this] { SaveToExcelClick(); });
    FActionExport2Html = qzGridcx::MakeAction(this, "导出到Html网页文件", [this] { SaveToHtmlClick(); });
    FActionColVisible = qzGridcx::MakeAction(this, "列选择", [this] { PickColumnsClick(); });
    FActionTableStyleSave = qzGridcx::MakeAction(this, "保存表格样式", [this] { SaveLayoutClick(); });
    FActionSort = qzGridcx::MakeAction(this, "排序", [this] { SortClick(); });
}

TqzDBGrid::~TqzDBGrid()
{
    // The grid is detached only when it still uses its own source, so a source set from outside is
    // left attached.
    if (DataSource() == FOwnDataSource) SetDataSource(nullptr);
    FreeAndNil(FOwnDataSource);
    SetPopupMenu(nullptr);
    FreeAndNil(FPopupMenuQz);
}

// ---- cells and titles ---------------------------------------------------------------------------------

void TqzDBGrid::CellClick(TColumnEh* AColumn)
{
    // The handler gets the clicked column's field, or null when there is no column, before the
    // base handling runs.
    if (OnColumnFieldClick) OnColumnFieldClick(AColumn ? AColumn->Field() : nullptr);
    TDBGridEh::CellClick(AColumn);
}

void TqzDBGrid::DrawColumnCell(const TRect& ARect, int ADataCol, TColumnEh* AColumn, TGridDrawState AState)
{
    // The base draws first; with a handler set, the handler runs and DefaultDrawColumnCell then
    // draws the cell again, so the handler's changes to the canvas take effect.
    TDBGridEh::DrawColumnCell(ARect, ADataCol, AColumn, AState);
    if (!OnDrawFieldCell) return;
    OnDrawFieldCell(ARect, ADataCol, AColumn ? AColumn->Field() : nullptr, AState);
    DefaultDrawColumnCell(ARect, ADataCol, AColumn, AState);
}

void TqzDBGrid::TitleBtnClick(int ACol, TColumnEh* AColumn)
{
    TDBGridEh::TitleBtnClick(ACol, AColumn);
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!data || !data->Active() || !AColumn) return;
    TColumnTitleEh* title = AColumn->Title();
    // Each click moves the marker one step: none, down, up, then none again. After three clicks
    // the column is unsorted.
    switch (title->SortMarker()) {
    case smNoneEh: title->SetSortMarker(smDownEh); break;
    case smDownEh: title->SetSortMarker(smUpEh); break;
    case smUpEh: title->SetSortMarker(smNoneEh); break;
    }
    ApplySortMarkers();
}

std::string TqzDBGrid::SortMarkersText() const
{
    std::string text;
    // Lookup fields sort by their key fields. An up marker adds DESC. For example, A marked down
    // and B marked up give "A, B DESC , ", and the last two characters are then cut; an empty list
    // gives an empty string.
    for (TColumnEh* column : SortColumnList()) {
        TField* field = column->Field();
        const std::string name = field && field->Lookup() ? field->KeyFields() : column->FieldName();
        text += column->Title()->SortMarker() == smUpEh ? name + " DESC , " : name + ", ";
    }
    if (!text.empty()) text.resize(text.size() - 2);
    return text;
}

void TqzDBGrid::ApplySortMarkers()
{
    // Only ADO data sets take the sort string; any other data set is left as it is.
    if (auto* data = DynamicCast<TCustomADODataSet>(DataSource() ? DataSource()->DataSet() : nullptr))
        data->SetSort(SortMarkersText());
}

// ---- keys ----------------------------------------------------------------------------------------------

void TqzDBGrid::KeyDown(WORD& AKey, TShiftState AShift)
{
    // Left and right skip hidden columns, and the selection stays put when no visible column lies
    // that way. Up and down move the record only on an active data set. TDBGridEh::KeyDown is not
    // called here; only OnKeyDown is called afterwards.
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    const int count = Columns()->Count();
    switch (AKey) {
    case VK_LEFT:
        for (int i = SelectedIndex() - 1; i >= 0; --i)
            if (Columns()->Items(i)->Visible()) {
                SetSelectedIndex(i);
                break;
            }
        break;
    case VK_RIGHT:
        for (int i = SelectedIndex() + 1; i < count; ++i)
            if (Columns()->Items(i)->Visible()) {
                SetSelectedIndex(i);
                break;
            }
        break;
    case VK_UP:
        if (data && data->Active()) data->Prior();
        break;
    case VK_DOWN:
        if (data && data->Active()) data->Next();
        break;
    default: break;
    }
    if (OnKeyDown) OnKeyDown(this, AKey, AShift);
}

// Characters typed on the grid itself, or composed there by an input
// method, would open the cell editor with them and put the row in edit
// state: the grid takes none. Only an editor already open (the import's
// result grid opens one by a click on the current cell) takes them.
void TqzDBGrid::Dispatch(TMessage& message)
{
    const bool typed = message.Msg == WM_CHAR || message.Msg == WM_IME_CHAR ||
                       message.Msg == WM_IME_STARTCOMPOSITION || message.Msg == WM_PASTE;
    // An editor counts as open only in editor mode, with the in-place editor present and visible;
    // Result 0 ends the message unhandled by the grid.
    if (typed && !(EditorMode() && InplaceEditor() && InplaceEditor()->Visible())) {
        message.Result = 0;
        return;
    }
    TDBGridEh::Dispatch(message);
}

// ---- layout --------------------------------------------------------------------------------------------

void TqzDBGrid::SetLayoutId(int AValue)
{
    // The id is kept for SaveLayoutClick, and the layout is loaded at once.
    FLayoutId = AValue;
    LoadLayout(AValue);
}

void TqzDBGrid::LoadLayout(int ALayoutId)
{
    std::string text;
    // Whatever text Load leaves is applied; empty text keeps the default columns.
    qzGridLayout::Load(ALayoutId, text);
    SetLayout(text);
}

bool TqzDBGrid::SaveLayout(int ALayoutId)
{
    return qzGridLayout::Save(ALayoutId, GetLayout());
}

std::string TqzDBGrid::GetLayout() const
{
    // Lines are keyed by field name in the current column order, and ApplyLayout reads that order
    // back as positions. Two columns of the same field share one line.
    TStringList lines;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnEh* column = Columns()->Items(i);
        lines.SetValues(column->FieldName(), qzGridLayout::LineValue(column->Visible(), column->Width()));
    }
    return lines.Text();
}

void TqzDBGrid::CreateDefaultColumns()
{
    // Calculated fields get no title button, so title-click sorting is off for them. Without a
    // data set the grid is left with no columns.
    Columns()->BeginUpdate();
    Columns()->Clear();
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    if (data)
        for (int i = 0; i < data->FieldCount(); ++i) {
            TField* field = data->Fields()->Fields(i);
            if (!field->Visible()) continue;
            TColumnEh* column = Columns()->Add();
            column->SetCheckboxes(false);
            column->Title()->SetTitleButton(!field->Calculated());
            column->Title()->SetCaption(field->DisplayLabel());
            column->SetFieldName(field->FieldName());
            column->SetWidth(qzGridLayout::DefaultWidth(field, Font()));
        }
    Columns()->EndUpdate();
}

void TqzDBGrid::SetLayout(const std::string& AValue)
{
    // The columns made afresh and the layout over them are one update of
    // the columns: the grid lays them out once.
    Columns()->BeginUpdate();
    // The update is closed on an exception too, before it is rethrown, so the columns are not left
    // locked.
    try {
        CreateDefaultColumns();
        if (!AValue.empty()) ApplyLayout(AValue);
    } catch (...) {
        Columns()->EndUpdate();
        throw;
    }
    Columns()->EndUpdate();
}

void TqzDBGrid::ApplyLayout(const std::string& AValue)
{
    TStringList lines;
    lines.SetText(AValue);
    try {
        for (int i = 0; i < Columns()->Count(); ++i) {
            TColumnEh* column = Columns()->Items(i);
            const std::string value = lines.Values(column->FieldName());
            // A column with no line, or with an empty value, keeps its default visibility and
            // width.
            if (value.empty()) continue;
            bool visible;
            int width;
            qzGridLayout::ParseValue(value, visible, width);
            column->SetVisible(visible);
            column->SetWidth(width);
        }
        // Lines are walked from last to first, and each column is moved to its line's index,
        // capped at the last column. For example, lines B then A over columns A,B: A moves to 1,
        // giving B,A; then B moves to 0, still B,A.
        for (int line = lines.Count() - 1; line >= 0; --line) {
            const std::string name = lines.Names(line);
            for (int i = 0; i < Columns()->Count(); ++i)
                if (Columns()->Items(i)->FieldName() == name) {
                    Columns()->Items(i)->SetIndex(std::min(line, Columns()->Count() - 1));
                    break;
                }
        }
    } catch (const Exception&) {
        // A damaged stored layout ends here; what was applied stays.
    }
}

bool TqzDBGrid::CheckDataSet()
{
    // The checks run in order, and the first one that fails shows its message and returns false.
    if (!DataSource()) {
        qzLib::ShowInfo("系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!");
        return false;
    }
    TDataSet* data = DataSource()->DataSet();
    if (!data) {
        qzLib::ShowInfo("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!");
        return false;
    }
    if (!data->Active()) {
        qzLib::ShowInfo("系统提示: 请先打开数据再操作!");
        return false;
    }
    return true;
}

// ---- commands ------------------------------------------------------------------------------------------

void TqzDBGrid::PopupButtonClick(TControl* Sender)
{
    auto* control = DynamicCast<TWinControl>(Sender);
    if (!control) return;
    // The menu opens just under the control, at its bottom-left corner in screen coordinates.
    const TPoint p = control->ClientToScreen(TPoint{0, control->ClientHeight()});
    FPopupMenuQz->Popup(p.X, p.Y);
}

void TqzDBGrid::SortClick()
{
    // The dialog starts from the current sort string and sets a new one only on OK; it is offered
    // only for ADO data sets.
    if (!CheckDataSet()) return;
    auto* data = DynamicCast<TCustomADODataSet>(DataSource()->DataSet());
    if (!data) return;
    std::unique_ptr<TSortFrm> dialog(new TSortFrm(nullptr));
    dialog->Init(data, true);
    dialog->SetSortString(data->Sort());
    if (dialog->ShowModal() == mrOk) data->SetSort(dialog->SortString());
}

void TqzDBGrid::FilterClick()
{
    if (CheckDataSet()) TFltrDlgFrm::Execute(DataSource()->DataSet());
}

void TqzDBGrid::PickColumnsClick()
{
    // The operator's right is checked before the dialog is built.
    GOperator->CheckRight(10008, true);
    RColItems items;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnEh* column = Columns()->Items(i);
        items.push_back({column->Index(), column->Title()->Caption(), column->Visible()});
    }
    std::unique_ptr<TxVisibleFrm> dialog(new TxVisibleFrm(this));
    dialog->SetColItems(items);
    if (dialog->ShowModal() != mrOk) return;
    // Visibility is applied only on OK, and any index outside the columns is skipped.
    for (const RColItem& item : items)
        if (item.ColumnIndex >= 0 && item.ColumnIndex < Columns()->Count())
            Columns()->Items(item.ColumnIndex)->SetVisible(item.Visible);
}

void TqzDBGrid::SaveLayoutClick()
{
    GOperator->CheckRight(10006, true);
    // A positive layout id wins; otherwise the grid's Tag serves as the id.
    const int id = FLayoutId > 0 ? FLayoutId : int(Tag());
    // Success is told only when the row was written.
    if (SaveLayout(id)) qzLib::ShowInfo("列样式保存成功.");
}

void TqzDBGrid::SaveToExcelClick()
{
    GOperator->CheckRight(10004, true);
    ExportToExcel();
}

void TqzDBGrid::SaveToHtmlClick()
{
    GOperator->CheckRight(10004, true);
    ExportToHtml();
}

void TqzDBGrid::ExportClick()
{
    GOperator->CheckRight(10004, true);
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    // With no data set, or an inactive one, nothing opens and no message is shown.
    if (!data || !data->Active()) return;
    std::unique_ptr<TDataExporterFrm> dialog(new TDataExporterFrm(nullptr, data));
    dialog->ShowModal();
}

std::vector<DataExporter::TExportColumn> TqzDBGrid::VisibleExportColumns() const
{
    std::vector<DataExporter::TExportColumn> columns;
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnEh* column = Columns()->Items(i);
        if (!column->Visible()) continue;
        // Each visible column gives its caption and its field found by name; the field is null
        // when it is not found or there is no data set.
        columns.push_back({column->Title()->Caption(), data ? data->FindField(column->FieldName()) : nullptr});
    }
    return columns;
}

void TqzDBGrid::ExportToExcel()
{
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    // The last argument is true only for an active data set.
    DataExporter::ExportToWorkbook(data, VisibleExportColumns(), data && data->Active());
}

void TqzDBGrid::ExportToHtml()
{
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    DataExporter::ExportToHtmlFile(data, VisibleExportColumns(), data && data->Active(), false);
}

void TqzDBGrid::BatchUpdateClick()
{
    // Both a data set and BatchProc are needed, and each missing one cancels with a message.
    TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!data) {
        qzLib::ShowInfo("没有指定数据集DataSet, 操作被取消.");
        return;
    }
    if (!BatchProc) {
        qzLib::ShowInfo("没有指定更新过程BatchProc, 操作被取消.");
        return;
    }
    std::unique_ptr<TBatchUpdateFrm> dialog(new TBatchUpdateFrm(nullptr));
    for (int i = 0; i < Columns()->Count(); ++i) {
        TField* field = Columns()->Items(i)->Field();
        // Only visible, modifiable fields of the columns are offered.
        if (field && field->Visible() && field->CanModify()) dialog->AddItem(field->DisplayLabel(), field->FieldName());
    }
    if (dialog->ShowModal() != mrOk) return;
    TField* field = data->FieldByName(dialog->ItemFieldName());
    const Variant value(dialog->Value());
    // The rows the grid holds selected, changed one by one.
    DataExporter::ForEachRecord(data, [&] {
        if (!Selection()->Rows()->CurrentRowSelected()) return;
        data->Edit();
        field->SetValue(value);
        data->Post();
        BatchProc();
    });
}

// ---- footer sums ---------------------------------------------------------------------------------------

TColumnEh* TqzDBGrid::FindColumnByField(TField* AField) const
{
    // A null field finds nothing. Fields are matched by name, and when several columns show the
    // same field the last one wins.
    if (!AField) return nullptr;
    TColumnEh* found = nullptr;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnEh* column = Columns()->Items(i);
        if (column->Field() && column->Field()->FieldName() == AField->FieldName()) found = column;
    }
    return found;
}

void TqzDBGrid::SetFooterSum(TField* AField)
{
    // With no matching column nothing changes; otherwise the footer sums the column and the sum
    // list is switched on.
    if (TColumnEh* column = FindColumnByField(AField)) {
        column->Footer()->SetValueType(fvtSum);
        SumList()->SetActive(true);
    }
}
