/*
 * Lists the sortable fields of a data set as grid rows with their sort directions and lets the
 * operator set each direction and the priority order. FFieldNames and FDirections run parallel to
 * the grid rows: row r shows the label of FFieldNames[r] and, in column 1, the display text for
 * FDirections[r], which is "ASC", "DESC" or empty. Init builds the rows, SetSortString then
 * applies an existing sort text, and SortString reads the result back in row order, so Init must
 * come first. Rows move through the grid, and StringGrid1RowMoved, its OnRowMoved handler,
 * reorders both lists to match.
 */
#include "SortFrm.h"

#include "DB.h"
#include "StringLists.h"
#include "TextUtils.h"
#include "xVisible.h"

QZ_CLASS_IMPL(TSortFrm, TForm)

namespace {
// These shown texts are also what StringGrid1DblClick compares against to read a row's current
// direction.
const char* const kAscending = "升序";
const char* const kDescending = "降序";
}  // namespace

TSortFrm::TSortFrm(TComponent* AOwner) : TForm(AOwner)
{
    SetName("SortFrm");
    SetCaption("排序");
    SetPosition(poScreenCenter);
    SetClientSize(350, 340);
    StringGrid1 = xVisible::MakeListGrid(this, 8, 8, 254, 256);
    upBtn1 = new TButton(this);
    upBtn1->SetParent(this);
    upBtn1->SetBounds(270, 8, 75, 25);
    upBtn1->SetCaption("上移(&U)");
    upBtn1->SetEnabled(false);
    downBtn1 = new TButton(this);
    downBtn1->SetParent(this);
    downBtn1->SetBounds(270, 40, 75, 25);
    downBtn1->SetCaption("下移(&D)");
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    // Sized by hand: a label sized to its (still empty) text would shrink to
    // a sliver once it wraps, and show the hint a character a line.
    Label1->SetAutoSize(false);
    Label1->SetBounds(8, 266, 334, 38);
    Label1->SetWordWrap(true);
    Label1->SetCaption("提示:双击空白处切换排序方式(升/降/无),单击上下移动键调整优先顺序");
    Label1->SetEnabled(false);
    Button3 = new TButton(this);
    Button3->SetParent(this);
    Button3->SetBounds(186, 308, 75, 25);
    Button3->SetCaption("确定(&Y)");
    Button3->SetModalResult(mrOk);
    Button4 = new TButton(this);
    Button4->SetParent(this);
    Button4->SetBounds(268, 308, 75, 25);
    Button4->SetCaption("取消(&Q)");
    Button4->SetCancel(true);
    Button4->SetModalResult(mrCancel);

    StringGrid1->OnDblClick = [this](TObject*) { StringGrid1DblClick(); };
    StringGrid1->OnRowMoved = [this](TObject*, int AFrom, int ATo) { StringGrid1RowMoved(AFrom, ATo); };
    // Up and down are enabled for the cell about to be selected: the first row cannot move up and
    // the last cannot move down.
    StringGrid1->OnSelectCell = [this](TObject*, int, int ARow, bool&) {
        upBtn1->SetEnabled(ARow > 0);
        downBtn1->SetEnabled(ARow < StringGrid1->RowCount() - 1);
    };
    upBtn1->OnClick = [this](TObject*) { upBtn1Click(); };
    downBtn1->OnClick = [this](TObject*) { downBtn1Click(); };
    FormCreate();
}

bool SortFrm::Offered(const TField* AField)
{
    // For example, a hidden field named Id whose label is still Id is not offered, but a hidden
    // field with its own label is.
    return AField->Visible() || AField->DisplayLabel() != AField->FieldName();
}

void TSortFrm::FormCreate()
{
    FFieldNames.clear();
    FDirections.clear();
}

void TSortFrm::Init(TDataSet* ADataSet, bool AAllFields)
{
    FormCreate();
    // Rows for every field exist first, so cells can be written at any index; the grid is cut down
    // to the rows used afterwards and keeps at least one row.
    StringGrid1->SetRowCount(std::max(1, ADataSet->FieldCount()));
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* field = ADataSet->Fields()->Fields(i);
        // Only data fields are offered, never blob, memo or graphic fields. Hidden fields appear
        // only with AAllFields, and then only if Offered accepts them.
        if (field->FieldKind() != fkData) continue;
        const TFieldType type = field->DataType();
        if (type == ftBlob || type == ftMemo || type == ftGraphic) continue;
        if (!field->Visible() && !AAllFields) continue;
        if (!SortFrm::Offered(field)) continue;
        const int row = int(FFieldNames.size());
        FFieldNames.push_back(field->FieldName());
        FDirections.emplace_back();
        StringGrid1->SetCells(0, row, field->DisplayLabel());
        StringGrid1->SetCells(1, row, "");
    }
    StringGrid1->SetRowCount(std::max<int>(1, int(FFieldNames.size())));
    // With no field offered a single blank row remains; FFieldNames stays empty, so double-clicks
    // and moves do nothing.
    if (FFieldNames.empty()) StringGrid1->SetRows(0, {"", ""});
    UpdateButtons();
}

void TSortFrm::SetDirection(int ARow, const std::string& ADirection)
{
    FDirections[size_t(ARow)] = ADirection;
    // Any direction other than "ASC" or "DESC" shows an empty cell.
    StringGrid1->SetCells(1, ARow, ADirection == "ASC" ? kAscending : ADirection == "DESC" ? kDescending : "");
}

void TSortFrm::WriteSortString(const std::string& AValue)
{
    TStringList items;
    // With a strict delimiter the items split only on commas, so "Name ASC" stays one item; its
    // words are then split on spaces after trimming.
    items.SetStrictDelimiter(true);
    items.SetCommaText(AValue);
    int place = 0;
    for (int i = 0; i < items.Count(); ++i) {
        TStringList words;
        words.SetDelimiter(' ');
        words.SetDelimitedText(Trim(items.Strings(i)));
        if (words.Count() == 0) continue;
        const std::string name = words.Strings(0);
        // For "Name ASC,Signdate desc", Name moves to row 0 ascending and Signdate to row 1
        // descending. A missing or unknown direction counts as ascending.
        std::string direction = words.Count() > 1 ? UpperCase(words.Strings(1)) : std::string("ASC");
        if (direction != "DESC") direction = "ASC";
        int row = -1;
        for (size_t r = 0; r < FFieldNames.size(); ++r)
            if (SameText(FFieldNames[r], name)) {
                row = int(r);
                break;
            }
        // An unknown name is skipped without using up a place, so the next field that is found
        // takes that place.
        if (row < 0) continue;
        SetDirection(row, direction);
        // place only grows, so the fields already placed above this one stay in order.
        MoveSortRow(row, place++);
    }
}

std::string TSortFrm::ReadSortString() const
{
    std::string text;
    // Rows without a direction are left out. With rows "Name ASC", "Id" (no direction) and
    // "Signdate DESC", the text is ",Name ASC,Signdate DESC", and the leading comma is then cut
    // off.
    for (size_t r = 0; r < FFieldNames.size(); ++r)
        if (!FDirections[r].empty()) text += "," + FFieldNames[r] + " " + FDirections[r];
    return text.empty() ? text : text.substr(1);
}

std::string TSortFrm::SortLabels() const
{
    std::string text;
    // Reads the grid's label and shown-direction cells at row r; these match index r only while
    // the lists follow the grid's row order.
    for (size_t r = 0; r < FFieldNames.size(); ++r)
        if (!FDirections[r].empty()) text += "," + StringGrid1->Cells(0, int(r)) + " " + StringGrid1->Cells(1, int(r));
    return text.empty() ? text : text.substr(1);
}

void TSortFrm::MoveSortRow(int AFrom, int ATo)
{
    const int count = int(FFieldNames.size());
    // Out-of-range and same-place moves are ignored, so the buttons do nothing at either end.
    if (AFrom < 0 || AFrom >= count || ATo < 0 || ATo >= count || AFrom == ATo) return;
    StringGrid1->MoveRow(AFrom, ATo);
}

void TSortFrm::StringGrid1RowMoved(int AFromIndex, int AToIndex)
{
    // The grid moved its cells; the name and the direction go along.
    const int count = int(FFieldNames.size());
    // Each list is rotated by removing the moved entry and inserting it at the target, the same
    // way the grid moved its row.
    if (AFromIndex < 0 || AFromIndex >= count || AToIndex < 0 || AToIndex >= count) return;
    for (auto* list : {&FFieldNames, &FDirections}) {
        // The entry is copied out before erase, which invalidates references into the vector.
        std::string entry = (*list)[size_t(AFromIndex)];
        list->erase(list->begin() + AFromIndex);
        list->insert(list->begin() + AToIndex, std::move(entry));
    }
}

void TSortFrm::StringGrid1DblClick()
{
    if (FFieldNames.empty()) return;
    const int row = StringGrid1->Row();
    const std::string shown = StringGrid1->Cells(1, row);
    // Double-clicking cycles ascending, then descending, then none, then ascending again, judged
    // from the cell's shown text.
    SetDirection(row, shown == kAscending ? "DESC" : shown == kDescending ? "" : "ASC");
}

void TSortFrm::SelectRow(int ARow)
{
    StringGrid1->SetRow(ARow);
    UpdateButtons();
}

void TSortFrm::UpdateButtons()
{
    const int row = StringGrid1->Row();
    upBtn1->SetEnabled(row > 0);
    // With a single row both buttons end up disabled, because row 0 is neither above 0 nor below
    // 0.
    downBtn1->SetEnabled(row < int(FFieldNames.size()) - 1);
}

void TSortFrm::upBtn1Click()
{
    const int row = StringGrid1->Row();
    if (row <= 0) return;
    MoveSortRow(row, row - 1);
    // The selection follows the moved row, so repeated clicks keep moving the same field.
    SelectRow(row - 1);
}

void TSortFrm::downBtn1Click()
{
    const int row = StringGrid1->Row();
    if (row >= int(FFieldNames.size()) - 1) return;
    MoveSortRow(row, row + 1);
    SelectRow(row + 1);
}
