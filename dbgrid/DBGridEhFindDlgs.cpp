// The find dialog: a small form built in code, and the search over the
// grid's records and columns.
#include "DBGridEhFindDlgs.h"

#include "DBCtrlsEh.h"
#include "HostServices.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Windows.h"

QZ_CLASS_IMPL(TDBGridEhFindDlg, TForm)

namespace {

// The lists' entries, by position: the texts shown are the resource strings.
enum { MatchAnyPart, MatchWhole, MatchBeginning };
// These follow the order of the items added to cbFindDirection, so an ItemIndex compares directly
// with them.
enum { DirectionUp, DirectionDown, DirectionAll };

std::string Res(const TcxResourceStringRec& r) { return cxClasses::GetResourceString(&r); }

// Each control is owned by the form and parented to it, so it is freed and shown with the dialog.
template <class T> T* Place(TDBGridEhFindDlg* form, int left, int top, int width, int height)
{
    T* c = new T(form);
    c->SetParent(form);
    c->SetBounds(left, top, width, height);
    return c;
}

// A label whose accelerator takes the keyboard to the box beside it.
TLabel* PlaceLabel(TDBGridEhFindDlg* form, int top, const TcxResourceStringRec& caption, TWinControl* focus)
{
    TLabel* l = Place<TLabel>(form, 10, top, 76, 13);
    l->SetCaption(Res(caption));
    l->SetFocusControl(focus);
    return l;
}

// Every combo is 21 pixels high and drops down 17 rows; the tab order follows the order the boxes
// are placed in.
TComboBox* PlaceCombo(TDBGridEhFindDlg* form, int left, int top, int width, int tabOrder)
{
    TComboBox* c = Place<TComboBox>(form, left, top, width, 21);
    c->SetTabOrder(tabOrder);
    c->SetDropDownCount(17);
    return c;
}

// The one dialog shared by all grids: ExecuteFindDialog creates it on first use, and the
// destructor clears it so a later call builds a fresh one.
TDBGridEhFindDlg* TheDialog = nullptr;

} // namespace

TDBGridEhFindDlg::TDBGridEhFindDlg(TComponent* owner) : TForm(owner)
{
    using namespace DBGridEhFindDlgs;
    SetCaption(Res(SFindCaption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // KeyPreview lets FormKeyDown see Enter and Esc before the focused control does, so they work
    // from any of the dialog's boxes.
    SetKeyPreview(true);
    SetClientWidth(505);
    SetClientHeight(124);
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    cbText = PlaceCombo(this, 88, 9, 316, 0);
    cbText->OnChange = [this](TObject* s) { cbTextChange(s); };
    cbFindIn = PlaceCombo(this, 88, 32, 192, 1);
    cbFindIn->SetStyle(csDropDownList);
    cbFindIn->OnChange = [this](TObject* s) { cbFindInChange(s); };
    cbMatchinType = PlaceCombo(this, 88, 55, 144, 2);
    cbMatchinType->SetStyle(csDropDownList);
    for (const auto* t : {&SMatchAnyPart, &SMatchWhole, &SMatchBeginning}) cbMatchinType->Items()->Add(Res(*t));
    cbMatchinType->SetItemIndex(MatchAnyPart);
    cbFindDirection = PlaceCombo(this, 88, 79, 144, 3);
    cbFindDirection->SetStyle(csDropDownList);
    for (const auto* t : {&SDirectionUp, &SDirectionDown, &SDirectionAll}) cbFindDirection->Items()->Add(Res(*t));
    cbFindDirection->SetItemIndex(DirectionAll);
    // A change of direction restarts the search like a change of text, so the next Find checks the
    // current cell again and Up starts from the last column.
    cbFindDirection->OnChange = [this](TObject* s) { cbTextChange(s); };
    Label1 = PlaceLabel(this, 12, SFindWhat, cbText);
    Label2 = PlaceLabel(this, 35, SFindIn, cbFindIn);
    cbMatchType = PlaceLabel(this, 58, SMatch, cbMatchinType);
    Label3 = PlaceLabel(this, 82, SSearch, cbFindDirection);
    cbCharCase = Place<TDBCheckBoxEh>(this, 88, 105, 144, 14);
    cbCharCase->SetCaption(Res(SMatchCase));
    cbCharCase->SetTabOrder(4);
    cbUseFormat = Place<TDBCheckBoxEh>(this, 260, 105, 144, 14);
    cbUseFormat->SetCaption(Res(SMatchFormat));
    cbUseFormat->SetChecked(true);
    cbUseFormat->SetTabOrder(5);
    bFind = Place<TButton>(this, 413, 9, 82, 23);
    bFind->SetCaption(Res(SFindNext));
    bFind->SetTabOrder(6);
    bFind->OnClick = [this](TObject* s) { bFindClick(s); };
    bCancel = Place<TButton>(this, 413, 37, 82, 22);
    bCancel->SetCaption(Res(SClose));
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetTabOrder(7);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
}

TDBGridEhFindDlg::~TDBGridEhFindDlg()
{
    // Only the shared instance resets the pointer; any other instance leaves it alone.
    if (TheDialog == this) TheDialog = nullptr;
}

// FFilling keeps cbFindInChange from rebuilding the columns while the list is refilled. The
// visible columns come first, each item carrying its column, and the all-columns item goes last
// with a null object.
void TDBGridEhFindDlg::FillFindIn()
{
    FFilling = true;
    cbFindIn->Items()->Clear();
    if (TCustomDBGridEh* g = Grid())
        for (TColumnEh* c : g->VisibleColumns()) cbFindIn->Items()->AddObject(c->Title()->Caption(), c);
    cbFindIn->Items()->AddObject(cxClasses::GetResourceString(&DBGridEhFindDlgs::SAllColumns), nullptr);
    FFilling = false;
}

// With three visible columns, items 0 to 2 hold the columns and item 3 means all. No selection
// falls back to item 3, which fills FFindColumns with all three columns. Item 1 gives just that
// column. The search is then restarted.
void TDBGridEhFindDlg::BuildFindColumns()
{
    FFindColumns.clear();
    int last = cbFindIn->Items()->Count() - 1;
    if (cbFindIn->ItemIndex() < 0) {
        FFilling = true;
        cbFindIn->SetItemIndex(last);
        FFilling = false;
    }
    int sel = cbFindIn->ItemIndex();
    if (sel == last) {
        for (int i = 0; i < last; ++i) FFindColumns.push_back(static_cast<TColumnEh*>(cbFindIn->Items()->Objects(i)));
    } else if (sel >= 0) {
        FFindColumns.push_back(static_cast<TColumnEh*>(cbFindIn->Items()->Objects(sel)));
    }
    cbTextChange(nullptr);
}

void TDBGridEhFindDlg::cbTextChange(TObject*)
{
    FFirstTry = true;
    // Up starts from the last column in the list; Down and All start from the first.
    FCurInListColIndex = cbFindDirection->ItemIndex() == DirectionUp ? int(FFindColumns.size()) - 1 : 0;
}

void TDBGridEhFindDlg::cbFindInChange(TObject*)
{
    if (!FFilling) BuildFindColumns();
}

void TDBGridEhFindDlg::PrepareForGrid(TCustomDBGridEh* grid, const std::string& text)
{
    FCurInListColIndex = -1;
    cbText->SetText(text);
    FGrid = grid;
    FillFindIn();
    int pick = -1;
    // The loop stops before the last, all-columns item and picks the first caption equal to the
    // current column's title. When none matches, pick stays -1 and BuildFindColumns falls back to
    // all columns.
    if (TColumnEh* cur = grid ? grid->CurrentColumn() : nullptr)
        for (int i = 0; i + 1 < cbFindIn->Items()->Count(); ++i)
            if (cbFindIn->Items()->Strings(i) == cur->Title()->Caption()) {
                pick = i;
                break;
            }
    FFilling = true;
    cbFindIn->SetItemIndex(pick);
    FFilling = false;
    FFirstTry = true;
    BuildFindColumns();
}

void TDBGridEhFindDlg::ShowForGrid(TCustomDBGridEh* grid, const std::string& text, bool modal)
{
    PrepareForGrid(grid, text);
    // A dialog already showing is closed first, so it can be reshown modal or stay-on-top as
    // asked.
    if (Visible()) Close();
    SetActiveControl(cbText);
    if (modal) {
        SetFormStyle(fsNormal);
        // The dialog belongs to no form, so closing it activates none: the
        // form and control it was opened from get the keyboard back, or the
        // keys still held (the shortcut's own) would be released to nobody.
        TWeakRef<TCustomForm> from(GetParentForm(grid));
        TWeakRef<TWinControl> focused(from ? from->ActiveControl() : nullptr);
        ShowModal();
        if (from && from->Visible() && from->Enabled()) {
            from->SetFocus();
            if (focused && focused->CanFocus()) focused->SetFocus();
        }
    } else {
        SetFormStyle(fsStayOnTop);
        Show();
        SetFocus();
    }
}

std::string TDBGridEhFindDlg::SearchCellText(TColumnEh* column) const
{
    // With formatting on, the search uses the text the cell displays; otherwise it uses the
    // field's AsString, or an empty string when the column has no field.
    if (cbUseFormat->Checked()) return column->CellDisplayText();
    TField* f = column->Field();
    return f ? f->AsString() : std::string();
}

// Unless case is matched, both sides are uppercased first. For example, cell «Smith» and text «sm»
// with Beginning gives «SMITH» starting with «SM», a match. An empty text matches every cell under
// Any part and Beginning, but only empty cells under Whole.
bool TDBGridEhFindDlg::Matches(const std::string& cell, const std::string& text) const
{
    std::string s = cell, t = text;
    if (!cbCharCase->Checked()) {
        s = AnsiUpperCase(s);
        t = AnsiUpperCase(t);
    }
    int how = cbMatchinType->ItemIndex();
    if (how == MatchWhole) return s == t;
    if (how == MatchBeginning) return s.size() >= t.size() && s.compare(0, t.size(), t) == 0;
    return s.find(t) != std::string::npos;
}

bool TDBGridEhFindDlg::Forward(bool reverse) const
{
    // All counts as forward; reverse, from Ctrl, flips the direction.
    bool forward = cbFindDirection->ItemIndex() != DirectionUp;
    return reverse ? !forward : forward;
}

void TDBGridEhFindDlg::DropLostColumns()
{
    // The dialog outlives what it searched: columns no longer in the grid go.
    TCustomDBGridEh* g = Grid();
    TColumnsEhList kept;
    for (TColumnEh* c : FFindColumns)
        for (int i = 0; g && i < g->Columns()->Count(); ++i)
            if (g->Columns()->Items(i) == c) {
                kept.push_back(c);
                break;
            }
    FFindColumns.swap(kept);
}

bool TDBGridEhFindDlg::FindNext(bool reverse)
{
    bool forward = Forward(reverse);
    std::string text = cbText->Text();
    bool known = false;
    // The text joins the history list once, compared without case.
    for (int i = 0; i < cbText->Items()->Count() && !known; ++i) known = AnsiSameText(cbText->Items()->Strings(i), text);
    if (!known) cbText->Items()->Add(text);
    TCustomDBGridEh* g = Grid();
    TDataSet* ds = g && g->DataLink() ? g->DataLink()->DataSet() : nullptr;
    // Without an active data set or any remaining column the search returns false and shows no
    // message.
    if (!ds || !ds->Active()) return false;
    DropLostColumns();
    int n = int(FFindColumns.size());
    if (n == 0) return false;
    // An index left out of range, such as the -1 set by PrepareForGrid, restarts at the first or
    // the last column.
    if (FCurInListColIndex < 0 || FCurInListColIndex >= n) FCurInListColIndex = forward ? 0 : n - 1;
    bool found = false;
    // No position is saved on an empty data set or while a record is being edited, so a failed
    // search then leaves the cursor where the moves took it.
    TBookmarkStr start = ds->IsEmpty() || IsEditState(ds->State()) ? TBookmarkStr() : ds->Bookmark();
    ds->DisableControls();
    try {
        if (!ds->IsEmpty()) {
            bool more = true;
            // The first try of an All search starts at the first record. It checks the current
            // cell itself, while later tries step off the cell they found last.
            if (cbFindDirection->ItemIndex() == DirectionAll && FFirstTry) ds->First();
            if (!FFirstTry) more = StepCell(ds, forward);
            while (more) {
                TColumnEh* c = FFindColumns[size_t(FCurInListColIndex)];
                if (Matches(SearchCellText(c), text)) {
                    found = true;
                    FFirstTry = false;
                    // The found cell becomes the current one, whatever the case setting.
                    g->SetSelectedIndex(c->Index());
                    break;
                }
                more = StepCell(ds, forward);
            }
        }
        // A failed search returns to the record it started on, if that record still exists.
        if (!found && !start.empty() && ds->BookmarkValid(start)) ds->GotoBookmark(start);
    } catch (...) {
        // Controls are enabled again before the exception goes on, so the grid is not left frozen.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    if (!found)
        ::MessageBox(Format(cxClasses::GetResourceString(&DBGridEhFindDlgs::STextNotFound), {text}), Caption(), MB_OK | MB_ICONINFORMATION);
    return found;
}

// The index moves through the columns of one record before the record moves. With 3 columns and
// index 2 going forward, the index wraps to 0 and MoveBy(1) runs. On the last record MoveBy
// returns 0, which ends the search.
bool TDBGridEhFindDlg::StepCell(TDataSet* ds, bool forward)
{
    int n = int(FFindColumns.size());
    if (forward) {
        if (++FCurInListColIndex < n) return true;
        FCurInListColIndex = 0;
        return ds->MoveBy(1) == 1;
    }
    if (--FCurInListColIndex >= 0) return true;
    FCurInListColIndex = n - 1;
    return ds->MoveBy(-1) == -1;
}

// Holding Ctrl while clicking searches in the other direction.
void TDBGridEhFindDlg::bFindClick(TObject*) { FindNext(GetKeyState(VK_CONTROL) < 0); }

void TDBGridEhFindDlg::bCancelClick(TObject*) { Close(); }

void TDBGridEhFindDlg::FormKeyDown(TObject*, WORD& key, TShiftState shift)
{
    if (key != VK_RETURN && key != VK_ESCAPE) return;
    // A list that is open takes Enter and Esc itself.
    if (auto* combo = DynamicCast<TCustomComboBox>(ActiveControl()))
        if (combo->DroppedDown()) return;
    if (key == VK_ESCAPE) {
        // Esc closes only a modeless dialog here; the modal one is left to its Cancel button.
        if (!(FormState().Contains(fsModal))) Close();
    } else {
        FindNext(shift.Contains(ssCtrl));
    }
    // Clearing the key stops the focused control from handling it as well.
    key = 0;
}

void DBGridEhFindDlgs::ExecuteFindDialog(TCustomDBGridEh* grid, const std::string& text, bool modal)
{
    // Owned by Application, the dialog lives on between calls and is reused for each grid.
    if (!TheDialog) TheDialog = new TDBGridEhFindDlg(Application);
    TheDialog->ShowForGrid(grid, text, modal);
}

TDBGridEhFindDlg* DBGridEhFindDlgs::FindDialog() { return TheDialog; }

void DBGridEhFindDlgs::Initialize()
{
    // The grid's find hook always opens the dialog modal.
    DBGridEh::FindDialogProc = [](TCustomDBGridEh* grid, const std::string& text) { ExecuteFindDialog(grid, text, true); };
}
