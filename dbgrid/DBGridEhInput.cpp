// Keyboard and mouse input of the data-aware grid, and the selected rows.
// Rows are records: moving up and down moves the data set, not the base
// grid's current row, which follows the data set's active record.
#include "DBGridEh.h"
#include "DBGridEhFilter.h"

#include "Forms.h"
#include "Clipbrd.h"
#include "DBGridEhRes.h"
#include "HostServices.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Messages.h"
#include "Overlay.h"
#include "TextUtils.h"
#include "TypInfo.h"

#include <algorithm>

// Publishes the scroll bar's streamed properties: the external bar it drives, Tracking (stored
// when not false) and Visible (stored when not true). The vertical bar's class adds VisibleMode
// after these.
QZ_CLASS_IMPL_PROPS(TDBGridEhScrollBar, TPersistent, [](std::vector<TPropInfo>& p) {
    using C = TDBGridEhScrollBar;
    p.push_back(PublishObject<C>("ExtScrollBar", &C::ExtScrollBar, &C::SetExtScrollBar));
    p.push_back(PublishBool<C>("Tracking", &C::Tracking, &C::SetTracking, false));
    // The vertical bar keeps its visible mode in place of this.
    p.push_back(PublishBool<C>("Visible", &C::Visible, &C::SetVisible, true));
    // The predicate is asked for each instance when the bar is written out. It returns false for a
    // bar whose Vertical() is true, so only the horizontal bar writes Visible.
    p.back().StoredBy([](TObject* o) { return !static_cast<C*>(o)->Vertical(); });
})
QZ_CLASS_IMPL_PROPS(TVertDBGridEhScrollBar, TDBGridEhScrollBar, [](std::vector<TPropInfo>& p) {
    using C = TVertDBGridEhScrollBar;
    // The mode is stored only when it differs from sbAutoShowEh, the default the vertical bar
    // starts from.
    p.push_back(PublishEnum<C>("VisibleMode", &C::VisibleMode, &C::SetVisibleMode, sbAutoShowEh));
})

// ---- selection helpers of the grid ----------------------------------------------------------------

bool TCustomDBGridEh::SelectionAllowed(TDBGridEhSelectionType kind) const
{
    // A kind of selection needs both dgMultiSelect and a place in FAllowedSelections. With only
    // one of the two, the answer is false.
    if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(kind)) return false;
    // With dgRowSelect the current cell is always a whole row, so rectangles and column selections
    // are refused even when allowed. Record bookmarks and gstAll still pass.
    if ((kind == gstRectangle || kind == gstColumns) && FOptions.Contains(dgRowSelect)) return false;
    return true;
}

bool TCustomDBGridEh::RowSelected() const
{
    // The count test comes first: with no selected bookmarks, or an inactive link, the current
    // record is never reported as selected.
    return FSelection->Rows()->Count() > 0 && FDataLink->Active() && FSelection->Rows()->CurrentRowSelected();
}

void TCustomDBGridEh::ClearSelection()
{
    // Without dghClearSelection, moves keep every selection. Only the Shift anchor below is
    // dropped.
    if (FOptionsEh.Contains(dghClearSelection)) {
        if (FOptions.Contains(dgMultiSelect)) FSelection->Rows()->Clear();
        if (FSelection->SelectionKind() != gstNon) FSelection->ClearAll();
    }
    // With this flag false, the next selecting move in MoveBySelecting takes a fresh anchor at the
    // current record.
    FShiftSelecting = false;
}

int TCustomDBGridEh::VisibleDataRowCount() const
{
    // With a data-set-backed grid this is the number of records the link buffers; over a memtable
    // it is the base grid's visible row count. The result is at least 1, so a page key always
    // moves at least one record.
    int visible = FDataLink->Active() && !RowsFromMemTable() ? FDataLink->RecordCount() : VisibleRowCount();
    if (FFooterRowCount == 0) return std::max(1, visible);
    return std::max(1, visible);
}

// ---- row movement ----------------------------------------------------------------------------------

void TCustomDBGridEh::MoveBySelecting(bool select, int distance, bool rowMode, bool toEnd)
{
    // Moves the data set distance records, or to an end when toEnd is set (Last for a positive
    // distance, First otherwise). Any selection follows one of three modes: a rectangle, no
    // selection, or row bookmarks.
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return;
    // Cell mode applies when the caller asks for neither rows nor dgRowSelect. Only here can the
    // move stretch a rectangle.
    if (!(rowMode || FOptions.Contains(dgRowSelect))) {
        // Rectangle mode: the rectangle follows the current cell.
        if (select && SelectionAllowed(gstRectangle)) {
            // Painting is locked while the record moves and the rectangle grows. The catch unlocks
            // before rethrowing, so a failing move leaves the lock count balanced.
            LockPaint();
            try {
                // If a rectangle already exists its first corner is kept. Repeated Shift+arrow
                // presses therefore go on stretching the same rectangle.
                AnchorRectAtCurrentCell();
                if (toEnd) distance > 0 ? ds->Last() : ds->First();
                else ds->MoveBy(distance);
                ExtendRectToCurrentCell();
            } catch (...) {
                UnlockPaint();
                throw;
            }
            UnlockPaint();
            Invalidate();
            return;
        }
        if (toEnd) distance > 0 ? ds->Last() : ds->First();
        else ds->MoveBy(distance);
        return;
    }
    // Without multiselect there are no bookmarks to keep, so the move is a plain one.
    if (!FOptions.Contains(dgMultiSelect)) {
        if (toEnd) distance > 0 ? ds->Last() : ds->First();
        else ds->MoveBy(distance);
        return;
    }
    // When not selecting, each step below clears the selection instead of marking rows.
    bool selecting = select && SelectionAllowed(gstRecordBookmarks);
    TBookmarkListEh* rows = FSelection->Rows();
    int step = distance < 0 ? -1 : 1;
    int steps = toEnd ? -1 : std::abs(distance);
    LockPaint();
    try {
        // The records are walked one at a time so that each record passed is marked or unmarked on
        // the way.
        while (steps != 0) {
            if (!selecting) {
                ClearSelection();
            } else if (!FShiftSelecting) {
                // The first selecting step anchors at the current record and remembers whether it
                // was selected. In toggle mode the anchor flips; otherwise it becomes selected.
                FAnchor = ds->Bookmark();
                FAnchorWasSelected = rows->CurrentRowSelected();
                rows->SetCurrentRowSelected(FToggleMode ? !FAnchorWasSelected : true);
                FShiftSelecting = true;
            } else {
                // This runs before leaving the current record. If the record lies on the anchor's
                // other side from the direction of travel, the move heads back toward the anchor
                // and the record is unmarked (or restored to the anchor's old state in toggle
                // mode). Example: anchor at record 5, current record 8, Shift+Up: the compare is
                // positive and step is -1, so 8 is unmarked before moving to 7.
                int towards = ds->CompareBookmarks(ds->Bookmark(), FAnchor);
                if ((towards > 0 && step < 0) || (towards < 0 && step > 0))
                    rows->SetCurrentRowSelected(FToggleMode ? FAnchorWasSelected : false);
            }
            // MoveBy returns how many records it moved. A zero at either end of the data set stops
            // the loop early.
            if (ds->MoveBy(step) == 0) break;
            if (selecting) {
                // After the step, a record lying beyond the anchor in the direction of travel
                // joins the selection. Example: anchor 5, moving down onto 6: the compare is
                // positive and step is +1, so 6 is selected.
                int side = ds->CompareBookmarks(ds->Bookmark(), FAnchor);
                if ((side > 0 && step > 0) || (side < 0 && step < 0))
                    rows->SetCurrentRowSelected(FToggleMode ? !FAnchorWasSelected : true);
            }
            if (steps > 0) --steps;
        }
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
    Invalidate();
}

// Moves down one record, with selection when Shift is held. It can append a new record at the end.
void TCustomDBGridEh::NextRow(bool select)
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return;
    // An inserted record nobody typed into is not left behind as an empty row. At the end of the
    // set, Down does nothing. Otherwise the insert is cancelled instead of moving.
    if (ds->State() == dsInsert && !ds->Modified() && !FDataLink->EditPending()) {
        if (ds->Eof()) return;
        ds->Cancel();
    } else if (select && FShiftHeld) {
        // rowMode is true unless rectangles are allowed. Where rectangles are allowed, Shift+Down
        // in a data cell stretches a rectangle instead of marking rows.
        MoveBySelecting(true, 1, !FAllowedSelections.Contains(gstRectangle), false);
    } else {
        // Without Shift, each step clears the selection.
        MoveBySelecting(false, 1, true, false);
    }
    // Down on the last record leaves the data set at Eof. A new record is then appended, but only
    // if the set, the grid, dgEditing and alopAppendEh all permit editing.
    if (ds->Eof() && ds->CanModify() && !FReadOnly && FOptions.Contains(dgEditing) &&
        FAllowedOperations.Contains(alopAppendEh))
        ds->Append();
}

void TCustomDBGridEh::PriorRow(bool select)
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return;
    // Up from an untouched appended record at the end drops that record and makes no further move.
    if (ds->State() == dsInsert && !ds->Modified() && !FDataLink->EditPending() && ds->Eof()) {
        ds->Cancel();
        return;
    }
    if (select && FShiftHeld) MoveBySelecting(true, -1, !FAllowedSelections.Contains(gstRectangle), false);
    else MoveBySelecting(false, -1, true, false);
}

void TCustomDBGridEh::AnchorRectAtCurrentCell()
{
    TDataSet* ds = FDataLink->DataSet();
    // An empty or inactive set has no bookmark to anchor at, so nothing happens.
    if (!FDataLink->Active() || !ds || ds->IsEmpty()) return;
    if (FSelection->SelectionKind() != gstRectangle) {
        FSelection->ClearAll();
        // The rectangle's first corner is the current column and record. The false flag starts a
        // new rectangle instead of extending one.
        FSelection->SelectedRect()->SelectCell(SelectedIndex(), ds->Bookmark(), false);
    }
}

void TCustomDBGridEh::ExtendRectToCurrentCell()
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds || ds->IsEmpty()) return;
    // The true flag extends the existing rectangle to the current cell.
    FSelection->SelectedRect()->SelectCell(SelectedIndex(), ds->Bookmark(), true);
}

// rawCol counts from the grid's first column, indicator included. direction says which way to skip
// hidden columns; 0 means no skipping.
void TCustomDBGridEh::MoveCol(int rawCol, int direction, bool extendRect)
{
    extendRect = extendRect && SelectionAllowed(gstRectangle);
    if (extendRect) AnchorRectAtCurrentCell();
    // The edited value is written to the record before the current cell changes.
    if (FDataLink->Active()) FDataLink->UpdateRecord();
    int first = FIndicatorColCount, last = ColCount() - 1;
    if (last < first) return;
    // The target is clamped to the data columns. Example: with one indicator column, a target of 0
    // becomes 1.
    rawCol = std::clamp(rawCol, first, last);
    if (direction != 0) {
        // Zero-width columns are hidden. They are skipped in the given direction. If the skip runs
        // off either end, the current column stays and no rectangle is extended.
        while (ColWidths(rawCol) < 1) {
            rawCol += direction;
            if (rawCol < first || rawCol > last) return;
        }
    }
    if (rawCol != Col()) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        // With dgRowSelect, or for a frozen column below FixedCols, the base grid's current column
        // is not moved.
        if (!FOptions.Contains(dgRowSelect) && rawCol >= FixedCols()) MoveColRow(rawCol, Row(), true, true);
    }
    if (extendRect) ExtendRectToCurrentCell();
    // Any column move ends a running incremental search.
    StopIncrementalSearch();
}

// The search wraps: past the last column it moves to the next record and the first column, before
// the first it moves to the prior record and the last column. It ends on the next column that is a
// tab stop and shown, or when it comes back to the starting column. With a single column, Tab
// therefore just moves one record down, and NextRow may append.
void TCustomDBGridEh::MoveToNextTabStop(bool forward)
{
    ClearSelection();
    int first = FIndicatorColCount, last = ColCount() - 1;
    int start = Col();
    int c = start;
    LockPaint();
    try {
        for (;;) {
            c += forward ? 1 : -1;
            if (c > last) {
                NextRow(false);
                c = first;
            } else if (c < first) {
                PriorRow(false);
                c = last;
            }
            if (c == start) break;
            if (TabStops(c) && ColWidths(c) > 0) {
                MoveCol(c, 0, false);
                break;
            }
        }
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
}

// An empty action does nothing. Otherwise the action is called with this grid.
void TCustomDBGridEh::RunClipboardAction(const std::function<void(TCustomDBGridEh*)>& action)
{
    if (action) action(this);
}

bool TCustomDBGridEh::ConfirmRecordDelete()
{
    // The plural question is used when two or more rows are selected.
    const std::string q = cxClasses::GetResourceString(FSelection->Rows()->Count() >= 2 ? &DBGridEh::SDeleteSelectedRecordsQuestion
                                                                                     : &DBGridEh::SDeleteRecordQuestion);
    // Without dgConfirmDelete, deletion goes ahead with no question.
    if (!FOptions.Contains(dgConfirmDelete)) return true;
    // The application's title is the caption, or an empty one when there is no Application. Any
    // answer except Cancel confirms.
    return ::MessageBox(q, Application ? Application->Title() : std::string(), MB_OKCANCEL | MB_ICONQUESTION) != IDCANCEL;
}

// ---- keys ---------------------------------------------------------------------------------------------

void TCustomDBGridEh::KeyDown(WORD& key, TShiftState shift)
{
    // With Ctrl held, or whenever moves do not clear selections, a Shift selection flips rows
    // instead of setting them (FToggleMode in MoveBySelecting).
    FToggleMode = shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
    // The guard's destructor resets FShiftHeld when KeyDown leaves by any path, exceptions
    // included. NextRow and PriorRow therefore see Shift only during this key.
    struct TShiftScope {
        bool& Flag;
        ~TShiftScope() { Flag = false; }
    } shiftScope{FShiftHeld};
    FShiftHeld = shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
    // The user's OnKeyDown handler may zero the key to take it.
    TWinControl::KeyDown(key, shift);   // OnKeyDown
    if (key == 0) return;
    // The filter row can take keys such as those that move into it. A taken key goes no further.
    if (FSTFilter->EnterFilterRow(key, shift)) key = 0;
    if (key == 0) return;
    // What the editor holds goes to the record before the record moves.
    UpdateText();
    TDataSet* ds = FDataLink->DataSet();
    // Keys the grid refuses are left untouched for the base grid's own handling.
    if (!FDataLink->Active() || !ds || !CanGridAcceptKey(key, shift)) return;
    // Keys taken by the incremental search end here, before any move.
    if (HandleSearchKeys(key, shift)) {
        key = 0;
        return;
    }
    bool selecting = shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
    bool ctrl = shift.Contains(ssCtrl);
    WORD k = key;
    if (ctrl) {
        // Ctrl plus a move key without Shift starts from a cleared selection.
        if (!shift.Contains(ssShift) &&
            (k == VK_PRIOR || k == VK_NEXT || k == VK_END || k == VK_HOME || k == VK_UP || k == VK_DOWN))
            ClearSelection();
        switch (k) {
        case VK_UP:
        case VK_PRIOR: {
            // To the top record shown: over a memtable, the top row's.
            int d = RowsFromMemTable() ? TopRow() - FFirstDataRow - CurrentDataRowIndex() : -FDataLink->ActiveRecord();
            if (selecting) MoveBySelecting(true, d, false, false);
            else ds->MoveBy(d);
            break;
        }
        case VK_DOWN:
        case VK_NEXT: {
            // This moves to the last buffered record. Example: 20 buffered, active 4, so d is 15.
            int d = FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1;
            if (RowsFromMemTable()) {
                TGridDrawInfo info;
                CalcDrawInfo(info);
                // Over a memtable the target is the last fully visible row. The row is taken no
                // further than the grid's last row and turned into a data row index relative to
                // the current one.
                d = std::min(info.Vert.LastFullVisibleCell, RowCount() - 1) - FFirstDataRow - CurrentDataRowIndex();
            }
            if (selecting) MoveBySelecting(true, d, false, false);
            else ds->MoveBy(d);
            break;
        }
        case VK_END:
            // Ctrl+Shift+End marks every record from here to the last one; Ctrl+Shift+Home does
            // the same to the first.
            if (selecting) MoveBySelecting(true, 1, false, true);
            else ds->Last();
            break;
        case VK_HOME:
            if (selecting) MoveBySelecting(true, -1, false, true);
            else ds->First();
            break;
        // Ctrl+Left goes to the first shown data column, skipping hidden ones rightward.
        // Ctrl+Right goes to the last shown column, skipping hidden ones leftward.
        case VK_LEFT: MoveCol(FIndicatorColCount, 1, false); break;
        case VK_RIGHT: MoveCol(ColCount() - 1, -1, false); break;
        // Ctrl+Insert copies, just as Ctrl+C does.
        case VK_INSERT:
        case 'C':
            if (FEditActions.Contains(geaCopyEh) && CanCopy()) RunClipboardAction(DBGridEh::CopyAction);
            break;
        case 'X':
            if (FEditActions.Contains(geaCutEh) && CanCut()) RunClipboardAction(DBGridEh::CutAction);
            break;
        case 'V':
            // During an incremental search, a paste feeds the clipboard text to the search instead
            // of to the cells.
            if (FIncSearching) IncrementalSearch(Clipboard()->AsText(), FIncSearchTimeout, 0);
            else if (FEditActions.Contains(geaPasteEh) && CanPaste()) RunClipboardAction(DBGridEh::PasteAction);
            break;
        case 'A':
            if (FEditActions.Contains(geaSelectAllEh) && CanSelectAll()) FSelection->SelectWholeGrid();
            break;
        case VK_DELETE:
            // With a selection, Ctrl+Delete runs the delete action on it. Without one, records are
            // deleted after confirmation: every selected bookmark if there are any, else the
            // current record. ConfirmRecordDelete comes last in the test, so the question is asked
            // only when deletion is possible.
            if (FEditActions.Contains(geaDeleteEh) && FSelection->SelectionKind() != gstNon) {
                if (CanDeleteSelection()) RunClipboardAction(DBGridEh::DeleteAction);
            } else if (!FReadOnly && !ds->IsEmpty() && ds->CanModify() && FAllowedOperations.Contains(alopDeleteEh) &&
                       ConfirmRecordDelete()) {
                if (FSelection->Rows()->Count() > 0) FSelection->Rows()->DeleteSelectedRecords();
                else ds->Delete();
            }
            break;
        default: break;
        }
    } else {
        switch (k) {
        case VK_TAB:
            // Alt+Tab is left to the system.
            if (!shift.Contains(ssAlt)) MoveToNextTabStop(!shift.Contains(ssShift));
            break;
        case VK_RETURN:
            // Without dghEnterAsTab, Enter is handled in KeyPress instead.
            if (FOptionsEh.Contains(dghEnterAsTab)) MoveToNextTabStop(!shift.Contains(ssShift));
            break;
        case VK_ESCAPE:
            // Esc discards the link's pending edit, clears the selection and hides the editor
            // unless it is always shown.
            FDataLink->ResetEdit();
            ClearSelection();
            if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            // A page is VisibleDataRowCount records, so Page Down with 15 visible rows moves 15
            // records.
            int d = k == VK_PRIOR ? -VisibleDataRowCount() : VisibleDataRowCount();
            if (selecting) MoveBySelecting(true, d, !FAllowedSelections.Contains(gstRectangle), false);
            else {
                ClearSelection();
                ds->MoveBy(d);
            }
            break;
        }
        case VK_END:
        case VK_HOME: {
            bool end = k == VK_END;
            // With more than one column and no row select, Home and End move between the first and
            // last columns, stretching a rectangle with Shift. Otherwise they move to the first or
            // last record, marking rows with Shift.
            if (FColumns->Count() > 1 && !FOptions.Contains(dgRowSelect))
                MoveCol(end ? ColCount() - 1 : FIndicatorColCount, end ? -1 : 1, selecting);
            else if (selecting) MoveBySelecting(true, end ? 1 : -1, false, true);
            else {
                ClearSelection();
                end ? ds->Last() : ds->First();
            }
            break;
        }
        case VK_LEFT:
        case VK_RIGHT: {
            bool left = k == VK_LEFT;
            // With dgRowSelect, Left and Right scroll the columns instead of moving the current
            // cell. Right scrolls only while the last column's cell rectangle has a right edge of
            // 0.
            if (FOptions.Contains(dgRowSelect)) {
                if (left && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
                if (!left && LeftCol() < ColCount() - 1 && CellRect(ColCount() - 1, 0).Right == 0)
                    SetLeftCol(LeftCol() + 1);
            } else {
                if (!selecting) ClearSelection();
                MoveCol(Col() + (left ? -1 : 1), left ? -1 : 1, selecting);
            }
            break;
        }
        case VK_UP: PriorRow(true); break;
        case VK_DOWN: NextRow(true); break;
        case VK_MULTIPLY: ExpandCurrentNode(0); break;
        case VK_ADD: ExpandCurrentNode(1); break;
        case VK_SUBTRACT: ExpandCurrentNode(-1); break;
        case VK_INSERT:
            // Shift+Insert pastes, or feeds the clipboard to a running search. Plain Insert
            // inserts a record before the current one, or appends when only appending is allowed.
            if (shift.Contains(ssShift)) {
                if (FIncSearching) IncrementalSearch(Clipboard()->AsText(), FIncSearchTimeout, 0);
                else if (FEditActions.Contains(geaPasteEh) && CanPaste()) RunClipboardAction(DBGridEh::PasteAction);
            } else if (ds->CanModify() && !FReadOnly && FOptions.Contains(dgEditing)) {
                ClearSelection();
                if (FAllowedOperations.Contains(alopInsertEh)) ds->Insert();
                else if (FAllowedOperations.Contains(alopAppendEh)) ds->Append();
            }
            break;
        case VK_F2: SetEditorMode(true); break;
        case VK_DELETE:
            // Shift+Delete cuts when cutting is allowed.
            if (shift.Contains(ssShift) && FEditActions.Contains(geaCutEh) && CanCut())
                RunClipboardAction(DBGridEh::CutAction);
            break;
        default: break;
        }
        // Delete clears a check box that may be empty.
        if (k == VK_DELETE && !FOptions.Contains(dgRowSelect)) {
            TColumnEh* c = CurrentColumn();
            TField* f = c ? c->Field() : nullptr;
            // A required field keeps its value. So does a column that cannot be modified.
            if (c && f && (c->CellKind() == ckCheckboxes || c->CellKind() == ckKeyImageList) && !f->Required() &&
                c->CanModify(true))
                c->WriteCellValue("", Null(), false);
        }
    }
    // Every key that gets this far is consumed, handled or not, so the base grid never sees it.
    key = 0;
}

// Space steps a check box; Enter hands the editor's text on (or moves like
// Tab with dghEnterAsTab).
void TCustomDBGridEh::KeyPress(char& key)
{
    // Enter becomes a Tab character, so the base grid treats it as Tab.
    if (key == '\r' && FOptionsEh.Contains(dghEnterAsTab)) key = '\t';
    // Enter hands what the editor holds to the field.
    if (key == '\r' && !FOptions.Contains(dgAlwaysShowEditor)) PostEditorToField();
    TColumnEh* c = CurrentColumn();
    // Space on a check box cell is kept from the search so that it can step the box.
    bool checkBox = key == ' ' && !FOptions.Contains(dgRowSelect) && c && c->CellKind() == ckCheckboxes &&
                    FDataLink->Active();
    // A lead byte from the previous press means this character completes a two-byte one.
    bool lead = FSearchLead != 0;
    // The choice is made before the base KeyPress, which may change or clear the key.
    bool search = !checkBox && (lead || CharGoesToSearch(key));
    TCustomGrid::KeyPress(key);
    // A key taken by the base grid or a handler also drops any waiting lead byte.
    if (key == 0) {
        FSearchLead = 0;
        return;
    }
    if (checkBox) {
        // A negative key state means Shift is down; with Shift the box steps backward.
        c->StepCellValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        key = 0;
        return;
    }
    if (!search) return;
    // A Chinese character comes as two bytes: the search waits for the second.
    if (!lead && static_cast<unsigned char>(key) >= 0x81) {
        FSearchLead = key;
        return;
    }
    // The two bytes are read as GBK and converted to UTF-8 before searching.
    std::string text = lead ? GbkToUtf8(std::string{FSearchLead, key}) : std::string(1, key);
    FSearchLead = 0;
    key = 0;
    if (text == "\b") return;   // Backspace is the search's own key (KeyDown)
    // A running search keeps its own timeout; a new one starts with the default.
    IncrementalSearch(text, FIncSearching ? FIncSearchTimeout : DBGridEh::IncSearchTimeout, 0);
}

void TCustomDBGridEh::KeyUp(WORD& key, TShiftState shift)
{
    // Releasing Ctrl runs the sort that MouseUp postponed while several title markers were being
    // set.
    if (FSortPending && key == VK_CONTROL) {
        FSortPending = false;
        DoSortMarkingChanged();
    }
    TCustomGrid::KeyUp(key, shift);
}

void TCustomDBGridEh::PostEditorToField()
{
    // An inactive link has no record to write to.
    if (!FDataLink->Active()) return;
    UpdateText();
    FDataLink->UpdateRecord();
}

// ---- the mouse -------------------------------------------------------------------------------------------

void TCustomDBGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Each press starts with no title button held and no pressed cell; MouseUp reads both.
    StopTitleButtonTracking();
    FPressedTitleCol = -1;
    FPressedCell = {-1, -1};
    FMouseDownPoint = Point(x, y);
    // Left or right presses on a filter cell go to the filter and no further.
    if (TGridCoord at = MouseCoord(x, y); (button == mbLeft || button == mbRight) && FSTFilter->FilterCellPressed(at.X, at.Y))
        return;
    // The right edge of a frozen column in the titles sizes it (a double
    // click there fits it to its contents).
    if (TFrozenSizingHit hit; button == mbLeft && FrozenColSizingHitTest(x, y, hit)) {
        int d = RawToDataColumn(hit.Index);
        if (shift.Contains(ssDouble)) {
            if (FOptionsEh.Contains(dghDblClickOptimizeColWidth) && d >= 0 && d < FColumns->Count())
                FitColumnWidths({FColumns->Items(d)});
            return;
        }
        // From here MouseMove moves the sizing line and MouseUp sets the width. Without
        // dghTraceColSizing the first inverted line is drawn now.
        FFrozenSizing = hit;
        FTracking = gtFrozenColSizing;
        if (!FOptionsEh.Contains(dghTraceColSizing)) DrawSizingLine();
        return;
    }
    // A double click on a title's right edge fits that column to its contents.
    if (button == mbLeft && shift.Contains(ssDouble) && Sizing(x, y) &&
        FOptionsEh.Contains(dghDblClickOptimizeColWidth)) {
        // The point is moved 3 pixels left so that a press just past a column's right edge, inside
        // the next cell, still names the column being fitted.
        TGridCoord left = MouseCoord(x - 3, y);
        int d = RawToDataColumn(left.X);
        if (left.Y >= 0 && left.Y < TitleRowCount() && d >= 0 && d < FColumns->Count()) {
            FitColumnWidths({FColumns->Items(d)});
            return;
        }
    }
    // Right presses and presses on a sizing edge are left to the base grid.
    if (button != mbLeft || Sizing(x, y)) {
        TCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    TGridCoord cell = MouseCoord(x, y);
    if (cell.X < 0 || cell.Y < 0) {
        TCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    int c = cell.X, r = cell.Y;
    int type = GetCellType(c, r);
    // The low byte is the column kind and the high byte the row kind. The tests below treat column
    // kind 0 as the indicator and 1 as a data column, and row kind 0 as a title, 2 as data and 4
    // as a footer.
    int colKind = type & 0xFF, rowKind = type >> 8;
    if (CanFocus() && !Focused()) SetFocus();
    FLastMouse = Point(x, y);
    FTrackShift = shift;
    // The bottom edge of a title selects columns.
    if (int d = -1; InColumnSelectZone(x, y, d)) {
        TColumnEh* column = FColumns->Items(d);
        TDBGridEhSelectionCols* cols = FSelection->SelectedColumns();
        // Shift extends the column selection to here, Ctrl toggles this column, and a plain press
        // selects it alone. A 60 ms timer then keeps extending while the mouse is dragged past the
        // grid's edges.
        if (shift.Contains(ssShift)) cols->ExtendToColumn(column);
        else if (shift.Contains(ssCtrl)) cols->ToggleColumn(column);
        else {
            Invalidate();
            cols->SelectColumn(column, false);
        }
        FTracking = gtColumns;
        StartAutoScrollTimer(60);
        return;
    }
    if (rowKind == 0 && colKind == 1 && c < FColumns->Count()) {
        // A title button is held down while the mouse holds it (the group
        // captions above a multi-level title are no button).
        if (InTitleLeafPart(cell.X, y) && CheckTitleButton(c, FColumns->Items(c))) {
            // Without the capture there is no release to end the press, so the button is not held
            // down.
            if (MouseCapture()) {
                FPressedTitleCol = cell.X;
                FTitleTracking = true;
                TrackTitleButton(x, y);
            }
            return;
        }
        TCustomGrid::MouseDown(button, shift, x, y);   // column moving starts in the base
        return;
    }
    // The top left title cell selects everything, or clears the selection.
    if (rowKind == 0 && colKind == 0 && FOptions.Contains(dgColumnResize) && FOptions.Contains(dgMultiSelect) &&
        FDataLink->Active() && FAllowedSelections.Contains(gstAll)) {
        // A press clears an existing selection, or otherwise selects the whole grid.
        if (FSelection->SelectionKind() != gstNon) FSelection->ClearAll();
        else FSelection->SelectWholeGrid();
        InvalidateEditor();
        return;
    }
    // Only presses on data rows go on, and only with an active link.
    if (rowKind != 2 || !FDataLink->Active()) return;
    if (HandleTreeClick(x, y, false)) return;
    TDataSet* ds = FDataLink->DataSet();
    // A press below the last record does nothing.
    if (r >= DataRowCount()) return;
    FToggleMode = shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
    bool rectAllowed = SelectionAllowed(gstRectangle);
    // rowMode applies over the indicator, with row select, or when rectangles are refused. Row
    // selection needs, in addition, the indicator, row select, Ctrl or Shift.
    bool rowMode = colKind == 0 || FOptions.Contains(dgRowSelect) || !rectAllowed;
    bool rowSelection = SelectionAllowed(gstRecordBookmarks) && rowMode &&
                        (colKind == 0 || FOptions.Contains(dgRowSelect) || shift.Contains(ssCtrl) ||
                         shift.Contains(ssShift));
    TDBCell oldCell{SelectedIndex(), ds->IsEmpty() ? TBookmarkStr() : ds->Bookmark()};
    const bool onCurrentCell = cell.X == Col() && cell.Y == Row();
    // Example: the current record in data row 2 and a press on data row 5 give a distance of 3.
    int distance = r - CurrentDataRowIndex();
    // Shift marks every record between the current one and the pressed one.
    if (rowSelection && shift.Contains(ssShift) && distance != 0) {
        MoveBySelecting(true, distance, true, false);
    } else {
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift)) ClearSelection();
        if (distance != 0) ds->MoveBy(distance);
        if (rowSelection && shift.Contains(ssCtrl)) {
            TBookmarkListEh* rows = FSelection->Rows();
            // Ctrl toggles the pressed record alone.
            rows->SetCurrentRowSelected(!rows->CurrentRowSelected());
        } else if (rowSelection && colKind == 0) {
            FSelection->Rows()->SetCurrentRowSelected(true);
        }
    }
    if (colKind == 1) MoveCol(cell.X, 0, false);
    FPressedCell = cell;
    if (button != mbLeft) return;
    // In a data cell, when not in row mode and the set is not empty, the press begins a rectangle,
    // and dragging stretches it.
    if (colKind == 1 && !rowMode && !ds->IsEmpty()) {
        // A press starts a rectangle at the cell, or with Shift stretches one
        // from the cell that was current.
        TDBGridEhSelectionRect* rect = FSelection->SelectedRect();
        if (shift.Contains(ssShift) && !oldCell.Row.empty()) {
            if (FSelection->SelectionKind() != gstRectangle) {
                FSelection->ClearAll();
                rect->SelectCell(oldCell.Col, oldCell.Row, false);
            }
            rect->SelectCell(SelectedIndex(), ds->Bookmark(), true);
        } else {
            rect->SelectCell(SelectedIndex(), ds->Bookmark(), false);
        }
        FTracking = gtRectangle;
    } else if (rowSelection || (SelectionAllowed(gstRecordBookmarks) && colKind == 0)) {
        // Dragging over the indicator goes on selecting rows from here.
        FTracking = gtRows;
        FAnchor = ds->Bookmark();
        FAnchorWasSelected = !FSelection->Rows()->CurrentRowSelected();
        FShiftSelecting = true;
    } else if (colKind == 1) {
        FTracking = gtData;
    }
    // The editor may open, and its button may be pressed, on this same click.
    if (colKind == 1 && c < FColumns->Count()) OpenEditorOnPress(FColumns->Items(c), x, y, onCurrentCell);
}

// A press on the cell that was current already, or on the buttons at a
// cell's right, opens the editor; a press on a button goes on to it.
void TCustomDBGridEh::OpenEditorOnPress(TColumnEh* column, int x, int y, bool onCurrentCell)
{
    // The cell rectangle is the current cell's, which the press has just made current.
    const TRect cr = CellRect(Col(), Row());
    const int zone = EditButtonsZoneWidth(column);
    // The buttons lie in the rightmost zone pixels of the cell.
    const bool onButtons = zone > 0 && x >= cr.Right - zone && x < cr.Right && y >= cr.Top && y < cr.Bottom;
    if (EditorAlwaysShown() || onButtons || onCurrentCell) ShowGridEditor();
    TInplaceEdit* editor = InplaceEditor();
    if (!onButtons || !editor || !EditorMode() || !editor->Visible()) return;
    // Tracking ends first, so the grid does not go on dragging a selection while the button holds
    // the mouse.
    EndMouseTracking();
    const TPoint screen = ClientToScreen(Point(x, y));
    TControl* under = FindDragTarget(screen, false);
    if (!under || under == this) return;
    const TPoint at = under->ScreenToClient(screen);
    // The press is sent again to the control under the point, usually the editor's button. One
    // click thus opens the editor and presses the button.
    under->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
}

void TCustomDBGridEh::CellHint(THintInfo& info)
{
    TPoint at = LayoutPoint(info.CursorPos);
    TGridCoord cell = MouseCoord(at.X, at.Y);
    if (cell.X < FIndicatorColCount || cell.Y < 0) return;
    int c = cell.X, r = cell.Y;
    int type = GetCellType(c, r);
    int rowKind = type >> 8;
    if ((type & 0xFF) != 1 || c >= FColumns->Count()) return;
    TColumnEh* column = FColumns->Items(c);
    // Only the last title row is a column's own title.
    bool title = rowKind == 0 && cell.Y == TitleRowCount() - 1;
    bool data = rowKind == 2 && FDataLink->Active() && r < DataRowCount();
    bool footer = rowKind == 4 && FDataLink->Active();
    if (title && !column->Title()->Hint().empty()) {
        info.HintStr = GetShortHint(column->Title()->Hint());
        info.CursorRect = ShownRect(CellRect(cell.X, cell.Y));
        return;
    }
    bool tips = (title && column->Title()->ToolTips()) || ((data || footer) && column->ToolTips());
    // No tip shows while the mouse is captured or Ctrl is held.
    if (!tips || MouseCapture() || GetKeyState(VK_CONTROL) < 0) return;
    TRect rect = CellRect(cell.X, cell.Y);
    // The tip belongs to this cell: in the next one it is asked for again,
    // whether this one shows a tip or not.
    info.CursorRect = ShownRect(rect);
    // edge is where the column's text ends. It is pulled in below for the sort marker and for
    // buttons always shown.
    int edge = rect.Left + column->Width();
    std::string text;
    TAlignment align = taLeftJustify;
    bool wrap = false, alwaysTip = false, vertical = false;
    TFont* font = FTipFont.get();
    if (title) {
        int w = column->Title()->SortMarkerWidth();
        if (w > 2) {
            // The marker's width, less 2 pixels, is taken from the text area.
            rect.Right -= w - 2;
            edge -= w - 2;
        }
        THeadTreeNode* leaf = FUseMultiTitle ? LeafNode(c) : nullptr;
        if (leaf) {
            // Only the leaf part under the group captions is this column's title.
            while (rect.Top < rect.Bottom && !InTitleLeafPart(cell.X, rect.Top)) ++rect.Top;
            if (at.Y < rect.Top) return;
        }
        text = leaf ? leaf->NodeText : column->Title()->Caption();
        align = column->Title()->Alignment();
        wrap = FUseMultiTitle || FTitleHeight != 0 || FTitleLines != 0;
        font->Assign(column->Title()->Font());
        if (column->Title()->Orientation() == tohVertical) {
            vertical = true;
            wrap = false;
        }
    } else if (data) {
        // The row's record is read between BeginRowRead and EndRowRead. The catch closes the read
        // before rethrowing.
        BeginRowRead(r);
        try {
            TCellKindEh kind = column->CellKind();
            if (column->AlwaysShowEditButton()) {
                edge = rect.Left + column->Width() - CellButtonsWidth(column);
                rect.Right = std::min<int>(rect.Right, edge);
            }
            // The tree part before the first column's text and a column's
            // image take no tip.
            if (!FShownColumns.empty() && column == FShownColumns.front()) rect.Left += TreeIndent();
            if (column->ShowImageAndText() && column->ImageList()) rect.Left += column->ImageList()->Width() + 5;
            font->Assign(column->Font());
            TColCellParamsEh p;
            column->FillCellParams(&p);
            p.Background = Canvas()->Brush()->Color();
            p.Font = font;
            p.Col = cell.X;
            p.Row = cell.Y;
            GetCellParams(column, font, p.Background, {});
            column->DoGetCellParams(false, &p);
            if (kind == ckCheckboxes || kind == ckKeyImageList) {
                // The pick list names the states or the images.
                int i = kind == ckCheckboxes ? int(column->CellCheckState())
                                             : column->KeyList()->IndexOf(column->Field() ? column->Field()->Text() : "");
                TStrings* picks = column->PickList();
                if (i >= 0 && i < picks->Count()) text = picks->Strings(i);
                // A check box or image shows no text in the cell, so its name is always tipped.
                alwaysTip = true;
            } else {
                align = p.Alignment;
                if (column->Field()) text = p.Text;
            }
            // Wrapping is used only when rows are taller than one line of the column's font plus
            // the vertical margin.
            wrap = column->WordWrap() && DefaultRowHeight() > TextHeightOf(column->Font()) + FTextVerticalMargin;
        } catch (...) {
            EndRowRead();
            throw;
        }
        EndRowRead();
        // A pointer over the tree part, the image or the buttons gets no tip.
        if (at.X > rect.Right || at.X < rect.Left) return;
    } else {
        TColumnFooterEh* f = column->FooterForRow(r - 1);
        text = FooterValueText(column, r - 1);
        align = f->Alignment();
        wrap = f->WordWrap();
        font->Assign(f->Font());
    }
    bool fits = false;
    if (!alwaysTip) {
        int h = 0, w = 0;
        // A vertical title is measured along its rotated extent.
        TRect m = vertical ? DBGridEh::RotateRectExtent(rect) : rect;
        // MeasureCellText returns true when the text overflows the rectangle, so fits means it
        // does not.
        fits = !DBGridEh::MeasureCellText(this, font, CellTextMargin(), FTextVerticalMargin, h, w, wrap, m, text);
    }
    // Right-aligned text in a rectangle cut short of its edge by more than 2 pixels is still
    // tipped, since its end lies beyond the rectangle.
    if (fits && !(align == taRightJustify && rect.Right < edge - 2)) {
        info.HintStr.clear();
        return;
    }
    TCanvas* cv = FMeasureBitmap->Canvas();
    cv->Font()->Assign(font);
    int w = cv->TextWidth(text);
    int x = rect.Left - 1;
    // A right-aligned tip ends at edge. For a centered one, with edge 200, left 100 and w 40: o is
    // 96, so x is 200 + 20 - 40 - 48 - 5 = 127.
    if (align == taRightJustify) x = edge - w - 6;
    else if (align == taCenter) {
        int o = edge - rect.Left - 4;
        x = edge + w / 2 - w - o / 2 - 5;
    }
    // In right-to-left layout the position is mirrored within the client width.
    if (UseRightToLeftAlignment()) x = ClientWidth() - x - (w + 6);
    info.HintStr = text;
    info.CursorRect = ShownRect(rect);
    info.HintPos = ClientToScreen(Point(x, rect.Top - (FFlat ? 2 : 1)));
    info.HintWindowClass = TToolTipsWindow::StaticClass();
    // The font is handed to TToolTipsWindow::CalcHintRect, which applies it to the tip window.
    info.HintData = font;
    if (wrap) info.HintMaxWidth = rect.Right - rect.Left - 4;
    else info.HintMaxWidth = std::max(info.HintMaxWidth, w + 1);   // one line, as in the cell
}

// Makes the same choice of tipped cells that CellHint makes, so that Dispatch can drop the hint
// pause. A title with its own Hint is left out because it shows an ordinary hint.
bool TCustomDBGridEh::OverToolTipCell(TPoint p)
{
    TGridCoord cell = MouseCoord(p.X, p.Y);
    if (cell.X < FIndicatorColCount || cell.Y < 0) return false;
    int c = cell.X, r = cell.Y;
    int type = GetCellType(c, r);
    int rowKind = type >> 8;
    if ((type & 0xFF) != 1 || c >= FColumns->Count()) return false;
    TColumnEh* column = FColumns->Items(c);
    if (rowKind == 4) return column->FooterForRow(r - 1)->ToolTips();
    if (rowKind == 2) return FDataLink->Active() && column->ToolTips();
    return rowKind == 0 && cell.Y == TitleRowCount() - 1 && column->Title()->ToolTips() &&
           column->Title()->Hint().empty();
}

TRect TToolTipsWindow::CalcHintRect(int maxWidth, const std::string& hint, void* data)
{
    // The cell's font is taken, but the colour is always the window text colour.
    if (data) Font()->Assign(static_cast<TFont*>(data));
    Font()->SetColor(clWindowText);
    return THintWindow::CalcHintRect(maxWidth, hint, data);
}

TPopupMenu* TColumnEh::PopupMenu() const { return FPopupMenu.Get(); }
void TColumnEh::SetPopupMenu(TPopupMenu* v) { FPopupMenu = v; }

bool TCustomDBGridEh::ShowColumnPopupMenu(const TMessage& message)
{
    TPoint screen = Point(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
    if (screen.X == -1 && screen.Y == -1) return false;   // from the keyboard: the grid's own menu
    TPoint p = LayoutPoint(ScreenToClient(screen));
    TGridCoord cell = MouseCoord(p.X, p.Y);
    int d = RawToDataColumn(cell.X);
    if (cell.X < FIndicatorColCount || cell.Y < 0 || d < 0 || d >= FColumns->Count()) return false;
    TPopupMenu* menu = FColumns->Items(d)->PopupMenu();
    if (!menu || !menu->AutoPopup()) return false;
    // Any mouse tracking or title press is ended before the menu takes the mouse.
    Perform(WM_CANCELMODE, 0, 0);
    menu->SetPopupComponent(this);
    menu->Popup(screen.X, screen.Y);
    // A true result makes Dispatch set Result to 1, so the grid's own menu does not show as well.
    return true;
}

// Over the indicator the cursor says rows may be selected; over a title's
// bottom edge, columns.
void TCustomDBGridEh::UpdateSelectionCursor()
{
    TCursor wanted = crDefault;
    bool special = false;
    // The frozen-column sizing cursor takes precedence, while sizing and while hovering over a
    // frozen edge.
    if (Mouse && HandleAllocated() &&
        (FTracking == gtFrozenColSizing ||
         (FTracking == gtNone && GridState() == gsNormal &&
          InFrozenColSizingZone(LayoutPoint(ScreenToClient(Mouse->CursorPos())).X,
                                ScreenToClient(Mouse->CursorPos()).Y)))) {
        wanted = crHSplit;
        special = true;
    } else if (Mouse && HandleAllocated() && FDataLink->Active() && FOptions.Contains(dgMultiSelect) &&
        !ComponentState().Contains(csDesigning)) {
        TPoint p = LayoutPoint(ScreenToClient(Mouse->CursorPos()));
        TGridCoord cell = MouseCoord(p.X, p.Y);
        int d = -1;
        // Over a sizing edge the base grid's cursor is left alone.
        if (Sizing(p.X, p.Y)) {
        } else if (cell.X >= 0 && cell.X < FIndicatorColCount && cell.Y >= FFirstDataRow &&
                   cell.Y < FFirstDataRow + FDataLink->RecordCount() && !FDataLink->DataSet()->IsEmpty() &&
                   FAllowedSelections.Contains(gstRecordBookmarks)) {
            wanted = IsRightToLeft() ? DBGridEh::RowSelectCursorRtl() : DBGridEh::RowSelectCursor();
            special = true;
        } else if (InColumnSelectZone(p.X, p.Y, d)) {
            wanted = DBGridEh::ColumnSelectCursor();
            special = true;
        }
    }
    if (special) {
        // The user's cursor is saved only on the first override, and it is put back once no
        // special zone applies.
        if (!FCursorOverridden) FUserCursor = Cursor();
        FCursorOverridden = true;
        SetCursor(wanted);
    } else if (FCursorOverridden) {
        FCursorOverridden = false;
        SetCursor(FUserCursor);
    }
}

bool TCustomDBGridEh::InColumnSelectZone(int x, int y, int& dataCol) const
{
    if (!FOptions.Contains(dgMultiSelect) || !FOptions.Contains(dgTitles) || FOptions.Contains(dgRowSelect) ||
        !FAllowedSelections.Contains(gstColumns) || !FDataLink->Active() || Sizing(x, y))
        return false;
    TGridCoord cell = MouseCoord(x, y);
    if (cell.Y != 0 || cell.X < FIndicatorColCount) return false;
    int d = RawToDataColumn(cell.X);
    if (d < 0 || d >= FColumns->Count()) return false;
    TRect r = CellRect(cell.X, 0);
    // The zone is the bottom 7 pixels of the first title row; a row less than 7 pixels high is all
    // zone. Example: a row from 0 to 20 takes y from 13 to 19.
    if (r.Bottom - r.Top >= 7 && y < r.Bottom - 7) return false;
    dataCol = d;
    return true;
}

TRect TCustomDBGridEh::DataCellsBox() const
{
    // At least one data row is included, even with an empty set.
    int lastRow = FFirstDataRow + std::max(1, VisibleDataRowCount()) - 1;
    return BoxRect(FixedCols(), FFirstDataRow, ColCount() - 1, lastRow);
}

void TCustomDBGridEh::MouseMove(TShiftState shift, int x, int y)
{
    // A move event at the same point does not extend the selection.
    bool moved = x != FLastMouse.X || y != FLastMouse.Y;
    FLastMouse = Point(x, y);
    if (FTitleTracking) {
        TrackTitleButton(x, y);
        // Dragged sideways the press moves the column instead.
        if (std::abs(x - FMouseDownPoint.X) > 3 && FOptions.Contains(dgColumnResize)) {
            EndTitleButtonTracking(false);
            Canvas()->Pen()->SetColor(TColor(0xC0C0C0));
            TCustomGrid::MouseDown(mbLeft, shift, FMouseDownPoint.X, FMouseDownPoint.Y);
        }
        TCustomGrid::MouseMove(shift, x, y);
        return;
    }
    if (FTracking == gtFrozenColSizing) {
        // The offset keeps the line as far from the pointer as it was at the press.
        int pos = x + FFrozenSizing.Offset;
        if (FOptionsEh.Contains(dghTraceColSizing)) {
            // With dghTraceColSizing the width changes live; otherwise the inverted line is erased
            // and redrawn.
            FFrozenSizing.Pos = pos;
            SetFrozenColWidth(FFrozenSizing.Index, pos - CellLeft(FFrozenSizing.Index));
        } else {
            DrawSizingLine();
            FFrozenSizing.Pos = pos;
            DrawSizingLine();
        }
        return;
    }
    if (FTracking == gtNone || !FDataLink->Active()) {
        TCustomGrid::MouseMove(shift, x, y);
        return;
    }
    TRect box = DataCellsBox();
    if (FTracking == gtColumns) {
        // Only the column matters here, so the point is clamped into the window on the first row.
        TGridCoord cell = MouseCoord(std::clamp(x, 0, ClientWidth() - 1), 0);
        int d = RawToDataColumn(cell.X);
        if (x < box.Left || x >= box.Right || d < 0 || d >= FColumns->Count()) AutoScrollStep();
        else FSelection->SelectedColumns()->ExtendToColumn(FColumns->Items(d));
        return;
    }
    int cx = std::clamp(x, 0, std::max(0, ClientWidth() - 1)), cy = std::clamp(y, 0, std::max(0, ClientHeight() - 1));
    TGridCoord cell = MouseCoord(cx, cy);
    // Row changes move the record. Records passed are marked only while the left button is held
    // and the pointer has moved. Rectangle tracking stays out of row mode.
    if (cy >= box.Top && cy < box.Bottom && cell.Y >= FFirstDataRow && cell.Y != Row()) {
        int wanted = cell.Y - FFirstDataRow;
        if (wanted < FDataLink->RecordCount())
            MoveBySelecting(shift.Contains(ssLeft) && moved, wanted - FDataLink->ActiveRecord(),
                            FTracking != gtRectangle, false);
    }
    if ((FTracking == gtData || FTracking == gtRectangle) && cx >= box.Left && cx < box.Right &&
        cell.X >= FIndicatorColCount && cell.X != Col()) {
        MoveCol(cell.X, cell.X > Col() ? 1 : -1, false);
    }
    if (FTracking == gtRectangle && !FDataLink->DataSet()->IsEmpty())
        FSelection->SelectedRect()->SelectCell(SelectedIndex(), FDataLink->DataSet()->Bookmark(), moved);
    FTrackShift = shift;
    // Called on each move, so that leaving the data cells starts the timed scrolling at once.
    AutoScrollStep();
}

void TCustomDBGridEh::StartAutoScrollTimer(int ms)
{
    if (!HandleAllocated()) return;
    // The same interval is not restarted; -1 means no timer runs.
    if (FAutoScrollInterval == ms) return;
    if (FAutoScrollInterval >= 0) KillTimer(Handle(), DBGridEh::AutoScrollTimerId);
    SetTimer(Handle(), DBGridEh::AutoScrollTimerId, UINT(std::max(0, ms)));
    FAutoScrollInterval = ms;
}

void TCustomDBGridEh::StopAutoScrollTimer()
{
    if (FAutoScrollInterval < 0) return;
    if (HandleAllocated()) KillTimer(Handle(), DBGridEh::AutoScrollTimerId);
    FAutoScrollInterval = -1;
}

void TCustomDBGridEh::EndMouseTracking()
{
    StopAutoScrollTimer();
    FTracking = gtNone;
    FShiftSelecting = false;
}

// One step of scrolling while the mouse, pressed in the grid, is held
// outside the data cells: the further out, the bigger and faster the steps.
void TCustomDBGridEh::AutoScrollStep()
{
    TDataSet* ds = FDataLink->DataSet();
    if (FTracking == gtNone || !FDataLink->Active() || !ds) {
        StopAutoScrollTimer();
        return;
    }
    TRect box = DataCellsBox();
    int x = FLastMouse.X, y = FLastMouse.Y;
    // True while columns lie hidden past the right edge.
    bool hiddenRight = LeftCol() + VisibleColCount() < ColCount();
    if (FTracking == gtColumns) {
        TDBGridEhSelectionCols* cols = FSelection->SelectedColumns();
        auto extendTo = [&](int raw) {
            int d = RawToDataColumn(raw);
            if (d >= 0 && d < FColumns->Count()) cols->ExtendToColumn(FColumns->Items(d));
        };
        if (x >= box.Right) {
            if (hiddenRight) {
                SetLeftCol(LeftCol() + 1);
                int lastFull = LeftCol() + VisibleColCount() - 1;
                int next = LeftCol() + VisibleColCount() + FixedCols();
                extendTo(next < ColCount() ? next : lastFull);
            } else {
                extendTo(LeftCol() + VisibleColCount() - 1);
            }
            // The interval shrinks by 10 ms for each pixel past the edge, so 5 pixels out gives
            // 150 ms and 20 or more gives 0.
            StartAutoScrollTimer(std::max(0, 200 - 10 * (x - box.Right)));
        } else if (x < box.Left) {
            if (LeftCol() > FixedCols()) {
                SetLeftCol(LeftCol() - 1);
                extendTo(LeftCol() > FixedCols() ? LeftCol() - 1 : LeftCol());
            } else {
                extendTo(LeftCol());
            }
            StartAutoScrollTimer(std::max(0, 200 - 10 * (box.Left - x)));
        }
        return;
    }
    // dv and dh are the distances outside the data cells, 0 inside. The larger of the two sets
    // both speed and step.
    int dv = y < box.Top ? box.Top - y : (y >= box.Bottom ? y - box.Bottom + 1 : 0);
    int dh = x >= box.Right ? x - box.Right : (x < box.Left ? box.Left - x : 0);
    int d = std::max(dv, dh);
    if (d == 0) {
        StopAutoScrollTimer();
        return;
    }
    // One record per 6 pixels, at most 8, upward above the box. Example: 30 pixels below moves 5
    // records, 3 pixels moves none but keeps the timer.
    int rows = std::min(d / 6, 8) * (y < box.Top ? -1 : 1);
    LockPaint();
    try {
        if (dv > 0 && FTracking != gtRectangle)
            MoveBySelecting(FTrackShift.Contains(ssLeft), rows, true, false);
        if (dh > 0 && FTracking == gtData) {
            if (x < box.Left && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
            else if (x >= box.Right && hiddenRight) SetLeftCol(LeftCol() + 1);
        }
        if (dh > 0 && FTracking != gtRows) MoveCol(Col() + (x < box.Left ? -1 : 1), x < box.Left ? -1 : 1, false);
        if (FTracking == gtRectangle) {
            if (dv > 0) ds->MoveBy(rows);
            if (!ds->IsEmpty()) FSelection->SelectedRect()->SelectCell(SelectedIndex(), ds->Bookmark(), true);
        }
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
    // The grid repaints only when no outer lock remains.
    if (PaintLockCount() == 0) Invalidate();
    // The delay drops by 15 ms a pixel: 10 pixels out gives 50 ms, 14 or more gives 0.
    StartAutoScrollTimer(std::max(0, 200 - 15 * d));
}

void TCustomDBGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FTracking == gtFrozenColSizing) {
        // The new width reaches the line: the widths before it are whole.
        if (!FOptionsEh.Contains(dghTraceColSizing)) {
            // The inverted line is erased before the width is set. A width of 1 or less leaves the
            // column as it was.
            DrawSizingLine();
            int w = FFrozenSizing.Pos - CellLeft(FFrozenSizing.Index);
            if (w > 1) SetFrozenColWidth(FFrozenSizing.Index, w);
        }
        EndMouseTracking();
        return;
    }
    EndMouseTracking();
    // A row edge dragged over the indicator sets the height of every row.
    if (GridState() == gsRowSizing) FRowSizingRelease = true;
    TGridCoord cell = MouseCoord(x, y);
    if (FPressedTitleCol >= 0) {
        int raw = FPressedTitleCol;
        // A click counts only if the pointer is released over the same title's leaf part.
        bool clicked = TitleButtonHeld(x, y);
        StopTitleButtonTracking();
        FPressedTitleCol = -1;
        int d = RawToDataColumn(raw);
        if (clicked && d >= 0 && d < FColumns->Count()) {
            TColumnEh* column = FColumns->Items(d);
            // The handler hears of the click while the markers are as they were.
            TitleBtnClick(d, column);
            // With Ctrl the sort waits for Ctrl's release, so that several
            // columns can be marked first (where several may be marked).
            const bool ctrl = shift.Contains(ssCtrl);
            FSortPending = ctrl;
            if (FOptionsEh.Contains(dghAutoSortMarking) && d < FColumns->Count()) {
                FColumns->Items(d)->Title()->CycleSortMarker(ctrl);
                if (!ctrl) DoSortMarkingChanged();
            }
        }
        // TitleClick follows even when the release leaves the button.
        if (button == mbLeft && cell.Y >= 0 && cell.Y < TitleRowCount() && cell.X == raw && d >= 0 &&
            d < FColumns->Count())
            TitleClick(FColumns->Items(d));
        return;
    }
    TGridCoord pressed = FPressedCell;
    FPressedCell = {-1, -1};
    // A press and release on the same cell form a click: a check box steps, backward with Shift,
    // and CellClick is raised for data cells.
    if (pressed.X >= 0 && cell == pressed) {
        int c = cell.X, r = cell.Y;
        int type = GetCellType(c, r);
        if ((type >> 8) == 2 && (type & 0xFF) == 1 && c < FColumns->Count()) {
            TColumnEh* column = FColumns->Items(c);
            if (column->CellKind() == ckCheckboxes && !FOptions.Contains(dgRowSelect)) {
                column->StepCellValue(shift.Contains(ssShift) ? -1 : 1);
            }
            CellClick(column);
        }
        return;
    }
    // The state is read before the base MouseUp, which resets it.
    const TGridState state = GridState();
    TCustomGrid::MouseUp(button, shift, x, y);
    if (state == gsRowSizing || state == gsColSizing || button != mbLeft) return;
    // A click on a title that is no button (or on one that was refused).
    const int d = RawToDataColumn(cell.X);
    if (cell.Y >= 0 && cell.Y < TitleRowCount() && cell.X >= FIndicatorColCount && d >= 0 && d < FColumns->Count())
        TitleClick(FColumns->Items(d));
}

// ---- title buttons held down ------------------------------------------------------------------------------

bool TCustomDBGridEh::InTitleLeafPart(int rawCol, int y) const
{
    int d = RawToDataColumn(rawCol);
    if (!FUseMultiTitle || d < 0 || d >= FColumns->Count()) return true;
    THeadTreeNode* leaf = LeafNode(d);
    if (!leaf) return true;
    int top = CellRect(rawCol, 0).Top;
    // Adds the heights of the group captions above the leaf, leaving out the root. Example: two
    // group levels of 18 pixels put the leaf 36 pixels below the cell's top.
    for (THeadTreeNode* n = leaf->ParentNode; n && n->ParentNode; n = n->ParentNode) top += n->NodeHeight;
    return y >= top;
}

bool TCustomDBGridEh::TitleButtonHeld(int x, int y) const
{
    if (FPressedTitleCol < 0 || !PtInRect(ClientRect(), Point(x, y))) return false;
    TGridCoord cell = MouseCoord(x, y);
    return cell.X == FPressedTitleCol && cell.Y == 0 && InTitleLeafPart(cell.X, y);
}

void TCustomDBGridEh::TrackTitleButton(int x, int y)
{
    bool down = TitleButtonHeld(x, y);
    // The title row repaints only when the held state changes.
    if (down == FPressedTitleDown) return;
    FPressedTitleDown = down;
    InvalidateRow(0);
}

void TCustomDBGridEh::EndTitleButtonTracking(bool releaseMouse)
{
    StopAutoScrollTimer();
    TrackTitleButton(-1, -1);   // no point is on a title: the button comes up
    FTitleTracking = false;
    if (releaseMouse && MouseCapture()) SetMouseCapture(false);
    FPressedTitleCol = -1;
    FPressedCell = {-1, -1};
}

void TCustomDBGridEh::StopTitleButtonTracking()
{
    if (FTitleTracking) EndTitleButtonTracking(true);
}

// ---- sizing the frozen columns ------------------------------------------------------------------------------

bool TCustomDBGridEh::FrozenColSizing() const { return FTracking == gtFrozenColSizing; }

int TCustomDBGridEh::CellLeft(int rawCol) const
{
    // Adds the widths of shown columns before rawCol, each with one grid line, counting from
    // column 0.
    int lw = GridLineWidth(), left = 0;
    for (int i = 0; i < rawCol && i < ColCount(); ++i)
        if (ColWidths(i) > 0) left += ColWidths(i) + lw;
    return left;
}

void TCustomDBGridEh::SetFrozenColWidth(int rawCol, int width)
{
    int d = RawToDataColumn(rawCol);
    if (d < 0 || d >= FColumns->Count()) return;
    // A column is never made narrower than 1 pixel.
    FColumns->Items(d)->SetWidth(std::max(1, width));
    if (OnColWidthsChanged) OnColWidthsChanged(this);
}

bool TCustomDBGridEh::FrozenColSizingHitTest(int x, int y, TFrozenSizingHit& hit) const
{
    TGridOptions base = TCustomGrid::Options();
    // At design time the design options count as well, so frozen columns can be sized there.
    if (ComponentState().Contains(csDesigning)) base = base + DesignOptionsBoost();
    if (!base.Contains(goColSizing) || FFrozenCols <= 0 || !HandleAllocated()) return false;
    int titleBottom = TitleRowCount() > 0 ? CellRect(0, TitleRowCount() - 1).Bottom : 0;
    if (y < 0 || y >= titleBottom) return false;
    const int lw = GridLineWidth(), width = ClientWidth();
    // d centres the grab zone on the line. With a 1-pixel line d is 3, so the zone runs from 3
    // pixels left of the edge to 4 right of it.
    const int d = lw <= 6 ? (7 - lw) / 2 : 0;
    int lastShown = -1, lastEdge = 0;
    for (int i = FIndicatorColCount; i < FixedCols(); ++i) {
        if (ColWidths(i) <= 0) continue;
        int left = CellLeft(i), edge = left + ColWidths(i);
        if (left < width) lastShown = i;
        lastEdge = edge;
        // An edge past the window cannot be reached, so no later column is tested.
        if (edge > width) break;   // cut by the window: what lies beyond is not sized
        if (edge - d <= x && x <= edge + std::max(lw, 7) - d) {
            hit = {i, edge, edge - x};
            return true;
        }
    }
    // Frozen columns wider than the window size the one cut at its right edge.
    if (lastShown >= 0 && lastEdge > width && GridWidth() >= width && x >= width - d && x <= width) {
        hit = {lastShown, width, width - x};
        return true;
    }
    return false;
}

bool TCustomDBGridEh::InFrozenColSizingZone(int x, int y) const
{
    TFrozenSizingHit hit;
    return FTracking == gtFrozenColSizing || FrozenColSizingHitTest(x, y, hit);
}

void TCustomDBGridEh::DrawSizingLine()
{
    if (!HandleAllocated()) return;
    // On the screen's overlay, inverted: drawn again it is gone.
    int x = ShownLineX(FFrozenSizing.Pos);
    TPoint a = ClientToScreen(Point(x, 0)), b = ClientToScreen(Point(x, ClientHeight()));
    ScreenOverlay()->InvertLine(a, b, 1);
    FSizingLineShown = !FSizingLineShown;
}

void TCustomDBGridEh::TimedScroll(TGridScrollDirections direction)
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return;
    // Up moves to one record before the first buffered one, and down to one past the last.
    // Example: active record 3 of 10 gives MoveBy(-4) or MoveBy(7).
    if (direction.Contains(sdUp)) ds->MoveBy(-(FDataLink->ActiveRecord() + 1));
    else if (direction.Contains(sdDown)) ds->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
    // Only the sideways part goes to the base grid.
    TGridScrollDirections sideways = direction * TGridScrollDirections{sdLeft, sdRight};
    if (!sideways.Empty()) TCustomGrid::TimedScroll(sideways);
}

// ---- user row sizing ---------------------------------------------------------------------------------------

// Rows are sized only over the indicator.
void TCustomDBGridEh::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs,
                                      const TGridDrawInfo& fixedInfo)
{
    TCustomGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs, fixedInfo);
    // A column edge past the last column sizes the last one.
    if (state == gsColSizing && index > ColCount() - 1) index = ColCount() - 1;
    if (state == gsRowSizing) {
        int indicatorRight = FIndicatorColCount > 0 ? CellRect(0, 0).Right : 0;
        // Row sizing starts only over the indicator, within one line width past it.
        if (FIndicatorColCount == 0 || x >= indicatorRight + LineWidth()) state = gsNormal;
    }
}

// A row the user sized gives its height to every data row.
void TCustomDBGridEh::RowHeightsChanged()
{
    if (FRowSizingRelease) {
        FRowSizingRelease = false;
        int first = FOptions.Contains(dgTitles) ? 1 : 0;
        // The loop runs from the first data row to before the footer rows.
        int last = FFooterRowCount > 0 ? RowCount() - FFooterRowCount - 2 : RowCount() - 1;
        for (int r = first; r <= last; ++r) {
            if (RowHeights(r) != DefaultRowHeight()) {
                int h = RowHeights(r);
                // The first row whose height differs from the default gives its height in pixels
                // to all rows, with the line count reset to 0.
                SetRowLines(0);
                SetRowHeight(h);
                RefreshVertScrollBar();
                break;
            }
        }
    }
    TCustomGrid::RowHeightsChanged();
}

// ---- the vertical scroll bar and the wheel ------------------------------------------------------------

// A flat grid draws a thin border of its own in place of the sunken edge.
void TCustomDBGridEh::CreateParams(TCreateParams& params)
{
    TCustomGrid::CreateParams(params);
    // The vertical bar always exists as a window style; its visibility is set later in
    // ApplyVertScrollInfo.
    params.Style |= WS_VSCROLL | WS_CLIPCHILDREN;
    FFlatBorderWidth = 0;
    if (FFlat && Ctl3D()) {
        params.Style &= ~DWORD(WS_BORDER);
        params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
        // The one-pixel border is reserved in WM_NCCALCSIZE and painted in WM_NCPAINT.
        if (BorderStyle() == bsSingle) FFlatBorderWidth = 1;
    }
}

void TCustomDBGridEh::PaintFlatBorder(HDC dc)
{
    if (!FFlat || BorderStyle() != bsSingle || !Ctl3D()) return;
    TRect r{0, 0, Width(), Height()};
    DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT);
}

void TCustomDBGridEh::RefreshVertScrollBar()
{
    if (!FDataLink || !HandleAllocated()) return;
    if (RowsFromMemTable()) {
        RefreshMemTableScrollBar();
        return;
    }
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    TDataSet* ds = FDataLink->DataSet();
    if (FDataLink->Active() && ds) {
        // The sum list numbers the records of a set that cannot (virtual records).
        if (FSumList->IsVirtuallySequenced()) {
            // The range is 1 to count plus page minus 1, with one position for each record.
            // Example: 100 records with 20 visible give nMax 119.
            si.nMin = 1;
            si.nPage = UINT(VisibleDataRowCount());
            si.nMax = FSumList->VirtualRecordCount() + int(si.nPage) - 1;
            if (ds->State() >= dsInsert) si.fMask &= ~SIF_POS;   // the thumb stays while inserting
            si.nPos = std::max(1, FSumList->VirtualRecNo());
        } else {
            // Without record numbers the bar has five positions: 0 at the start, 4 at the end and
            // 2 between. WMVScroll reads 1 and 3 as page moves.
            si.nMin = 0;
            si.nPage = 0;
            si.nMax = 4;
            si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
        }
    }
    // nothingToScroll holds when the whole range fits in a page or the link is inactive. The
    // five-position bar has page 0, so with an active link it always scrolls.
    ApplyVertScrollInfo(si, si.nMax - si.nMin + 1 <= int(si.nPage) || !FDataLink->Active());
}

void TCustomDBGridEh::ApplyVertScrollInfo(TScrollInfo si, bool nothingToScroll)
{
    TScrollBarVisibleModeEh mode = FVertScrollBar->VisibleMode();
    TScrollBar* ext = FVertScrollBar->ExtScrollBar();
    const TScrollInfo wanted = si;
    // An external bar, or none at all: the window's own bar collapses.
    if (ext || mode == sbNeverShowEh) si.nMax = si.nMin;
    const bool alwaysShown = mode == sbAlwaysShowEh && !ext;
    if (alwaysShown) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(Handle(), SB_VERT, &si, 1);
    bool show = alwaysShown || (mode == sbAutoShowEh && !ext && !nothingToScroll);
    ShowScrollBar(Handle(), SB_VERT, show ? 1 : 0);
    // An always-shown bar is disabled, not hidden, when there is nothing to scroll.
    if (alwaysShown) EnableScrollBar(Handle(), SB_VERT, nothingToScroll ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    if (!ext) return;
    // When the position was left out of the mask, the external bar keeps its own position.
    const int pos = wanted.fMask & SIF_POS ? wanted.nPos : ext->Position();
    // The page is zeroed while the range and position are set, then put back.
    ext->SetPageSize(0);
    ext->SetParams(pos, std::min(wanted.nMin, wanted.nMax), wanted.nMax);
    ext->SetPosition(pos);
    ext->SetPageSize(int(wanted.nPage));
}

int TCustomDBGridEh::LastLeftCol(int col) const
{
    if (col < FixedCols()) return col;
    TGridDrawInfo d;
    CalcDrawInfo(d);
    return FirstOfLastPage(d.Horz, col, FixedCols());
}

void TCustomDBGridEh::RefreshHorzExtScrollBar()
{
    TScrollBar* ext = FHorzScrollBar->ExtScrollBar();
    if (!ext) return;
    const int last = LastLeftCol(ColCount() - 1);
    const bool allShown = VisibleColCount() + FixedCols() >= ColCount() || last <= FixedCols();
    const int max = allShown ? 0 : 127;
    // LeftCol is mapped onto 0 to 127. Example: FixedCols 1, last left column 9, LeftCol 5 gives
    // MulDiv(4, 127, 8) = 64.
    const int pos = allShown ? 0 : MulDiv(LeftCol() - FixedCols(), 127, last - FixedCols());
    // Nothing is set when the bar already shows these values.
    if (ext->Min() == 0 && ext->Max() == max && ext->Position() == pos) return;
    ext->SetPageSize(0);
    ext->SetParams(pos, 0, max);
}

// With Tracking the columns follow the thumb; an external bar's thumb
// (0 to 127) stands for the left column's share of the way.
void TCustomDBGridEh::WMHScrollEh(TMessage& m)
{
    const int code = LOWORD(m.WParam);
    TScrollBar* ext = FHorzScrollBar->ExtScrollBar();
    const bool fromExt = ext && ext->HandleAllocated() && reinterpret_cast<HWND>(m.LParam) == ext->Handle();
    const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    if (fromExt && thumb) {
        if (code == SB_THUMBPOSITION || FHorzScrollBar->Tracking()) {
            TScrollInfo si;
            si.fMask = SIF_TRACKPOS;
            FHorzScrollBar->ReadScrollInfo(si);
            const int last = LastLeftCol(ColCount() - 1);
            // The inverse mapping: track position 64 with FixedCols 1 and last left column 9 gives
            // 1 + MulDiv(64, 8, 127) = 5.
            SetLeftCol(FixedCols() + MulDiv(std::clamp(si.nTrackPos, 0, 127), last - FixedCols(), 127));
        }
        m.Result = 0;
    } else if (code == SB_THUMBTRACK && FHorzScrollBar->Tracking()) {
        // A drag with Tracking is passed on as a thumb position, so the base grid scrolls the
        // columns live.
        TMessage p{m.Msg, MAKEWPARAM(SB_THUMBPOSITION, HIWORD(m.WParam)), m.LParam, 0};
        TCustomGrid::Dispatch(p);
    } else {
        TCustomGrid::Dispatch(m);
    }
    // The external bar is refreshed after every horizontal scroll, whatever its source.
    RefreshHorzExtScrollBar();
}

bool TDBGridEhScrollBar::ReadScrollInfo(TScrollInfo& info) const
{
    // An external bar is read as a control bar; otherwise the grid's own vertical or horizontal
    // bar is read.
    if (FExtScrollBar) return FExtScrollBar->HandleAllocated() && GetScrollInfo(FExtScrollBar->Handle(), SB_CTL, &info) != 0;
    if (!FGrid || !FGrid->HandleAllocated()) return false;
    return GetScrollInfo(FGrid->Handle(), FVertical ? SB_VERT : SB_HORZ, &info) != 0;
}

TDBGridEhScrollBar::~TDBGridEhScrollBar()
{
    // Unhooks the external bar, so its window procedure no longer calls into this object.
    if (FExtScrollBar) SetExtScrollBar(nullptr);
}

void TDBGridEhScrollBar::SetVisible(bool v)
{
    // Visible is kept as a mode: true is sbAutoShowEh, false is sbNeverShowEh.
    SetVisibleMode(v ? sbAutoShowEh : sbNeverShowEh);
    RefreshExtScrollBarVisible();
}

bool TDBGridEhScrollBar::ScrollBarShown() const
{
    if (FExtScrollBar) return FExtScrollBar->Visible();
    if (!Visible() || !FGrid || !FGrid->HandleAllocated()) return false;
    TScrollBarInfo info;
    if (!GetScrollBarInfo(FGrid->Handle(), FVertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info)) return false;
    // The grid's own bar is shown unless the system reports it invisible.
    return !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

void TDBGridEhScrollBar::RefreshExtScrollBarVisible()
{
    if (FExtScrollBar) FExtScrollBar->SetVisible(Visible());
}

void TDBGridEhScrollBar::SetExtScrollBar(TScrollBar* v)
{
    if (v == FExtScrollBar) return;
    const bool designing = FGrid && FGrid->ComponentState().Contains(csDesigning);
    // The bar answers to one window procedure hook at a time.
    if (v && !designing && v->WindowProc)
        throw Exception(v->Name() + " 可能已经连接到另一个控件.");
    // The old bar loses its hook and the grid's free notification.
    if (FExtScrollBar && !designing) FExtScrollBar->WindowProc = nullptr;
    if (FExtScrollBar && FGrid) FExtScrollBar->RemoveFreeNotification(FGrid);
    FExtScrollBar = v;
    if (v) {
        if (FGrid) v->FreeNotification(FGrid);
        // The hook captures this object, so it is removed whenever the bar changes and in the
        // destructor.
        if (!designing) v->WindowProc = [this](TMessage& m) { ExtScrollBarWindowProc(m); };
    }
    RefreshExtScrollBarVisible();
    // A grid being destroyed is not refreshed or laid out again.
    if (!FGrid || FGrid->ComponentState().Contains(csDestroying)) return;
    if (FGrid->HandleAllocated()) {
        if (FVertical) FGrid->RefreshVertScrollBar();
        else FGrid->RefreshHorzExtScrollBar();
    }
    FGrid->RequestLayout();
}

void TDBGridEhScrollBar::ExtScrollBarWindowProc(TMessage& message)
{
    TScrollBar* bar = FExtScrollBar;
    // Scroll notifications from the bar reach the grid as its own scroll messages before the bar
    // handles them.
    const bool scroll = FGrid && (message.Msg == CN_HSCROLL || message.Msg == CN_VSCROLL);
    if (scroll) FGrid->Perform(FVertical ? WM_VSCROLL : WM_HSCROLL, message.WParam, message.LParam);
    if (!bar) return;
    // The weak reference notices if handling the message destroys the bar.
    TWeakRef<TControl> alive(bar);
    bar->WndProc(message);
    // The bar's own step would move it past where the grid went: it shows
    // the grid's place again (not while its thumb is dragged).
    if (!scroll || !alive || FExtScrollBar != bar || LOWORD(message.WParam) == SB_THUMBTRACK) return;
    if (FVertical) FGrid->RefreshVertScrollBar();
    else FGrid->RefreshHorzExtScrollBar();
}

void TDBGridEhScrollBar::SetVisibleMode(TScrollBarVisibleModeEh v)
{
    if (v == FVisibleMode) return;
    FVisibleMode = v;
    if (!FGrid) return;
    // Only the vertical bar is refreshed here; the horizontal one takes effect at the next layout.
    if (FVertical) FGrid->RefreshVertScrollBar();
    FGrid->RequestLayout();
}

void TDBGridEhScrollBar::Assign(TPersistent* source)
{
    // Another scroll bar's Visible, Tracking and external bar are copied; any other source goes to
    // the base Assign.
    if (auto* s = dynamic_cast<TDBGridEhScrollBar*>(source)) {
        SetVisible(s->Visible());
        SetTracking(s->Tracking());
        SetExtScrollBar(s->ExtScrollBar());
        return;
    }
    TPersistent::Assign(source);
}

void TCustomDBGridEh::Dispatch(TMessage& message)
{
    if (message.Msg == WM_VSCROLL) WMVScroll(message);
    else if (message.Msg == WM_HSCROLL) WMHScrollEh(message);
    else if (message.Msg == WM_IME_STARTCOMPOSITION) {
        TCustomGrid::Dispatch(message);
        // What is being composed goes to the cell editor, unless typing here
        // searches: then the committed text comes to the search.
        if (!CharGoesToSearch('a')) {
            if (FSTFilter->FilterEditorActive()) FSTFilter->CloseFilterEditor();
            ShowEditor();
        }
    }
    else if (message.Msg == WM_CHAR && MemTableIsTree() &&
             (message.WParam == '*' || message.WParam == '+' || message.WParam == '-'))
        DoKeyPress(message);   // the tree's keys open no editor
    else if (message.Msg == WM_TIMER && message.WParam == DBGridEh::IncSearchTimerId) StopIncrementalSearch();
    else if (message.Msg == WM_TIMER && message.WParam == DBGridEh::AutoScrollTimerId) AutoScrollStep();
    else if (message.Msg == CM_HINTSHOW) {
        TCustomGrid::Dispatch(message);
        // The cell's tip is worked out only if the base grid left the hint accepted.
        if (message.Result == 0 && message.LParam) CellHint(*reinterpret_cast<THintInfo*>(message.LParam));
    } else if (message.Msg == WM_CONTEXTMENU && message.Result == 0 && ShowColumnPopupMenu(message))
        message.Result = 1;
    else if (message.Msg == WM_NCCALCSIZE) {
        TCustomGrid::Dispatch(message);
        // The client area shrinks by the flat border on each side, leaving room for
        // PaintFlatBorder.
        if (auto* r = reinterpret_cast<TRect*>(message.LParam); r && FFlatBorderWidth > 0)
            InflateRect(*r, -FFlatBorderWidth, -FFlatBorderWidth);
    } else if (message.Msg == WM_NCPAINT) {
        TCustomGrid::Dispatch(message);
        if (message.WParam) PaintFlatBorder(reinterpret_cast<HDC>(message.WParam));
    } else if (message.Msg == WM_SETCURSOR) {
        // The cursor is chosen before the base grid sets it from the control's Cursor.
        UpdateSelectionCursor();
        TCustomGrid::Dispatch(message);
    } else if (message.Msg == WM_CANCELMODE || message.Msg == CM_CANCELMODE) {
        TCustomGrid::Dispatch(message);
        StopTitleButtonTracking();
        // A cancelled frozen sizing erases its inverted line.
        if (FTracking == gtFrozenColSizing && !FOptionsEh.Contains(dghTraceColSizing)) DrawSizingLine();
        EndMouseTracking();
    } else if (message.Msg == CM_HINTSHOWPAUSE) {
        TCustomGrid::Dispatch(message);
        // Over a cell with tool tips the whole text shows at once.
        if (auto* pause = reinterpret_cast<int*>(message.LParam); pause && Mouse && HandleAllocated() &&
            OverToolTipCell(LayoutPoint(ScreenToClient(Mouse->CursorPos()))))
            *pause = 0;
    } else if ((message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS)) {
        TCustomGrid::Dispatch(message);
        // The selection repaints only when the focus state differs from the one last painted.
        if (HasInputFocus() != FSelectionFocusMemo) InvalidateSelection();
    }
    else if (message.Msg == DBGridEh::WM_DEFERLAYOUT) RequestLayout();
    else TCustomGrid::Dispatch(message);
}

// Leaving the grid writes what the editor holds, or drops a new record
// nothing was typed into (with dgCancelOnExit). A failure takes the focus
// back to the grid and goes on to the caller.
void TCustomDBGridEh::DoExit()
{
    TDataSet* ds = FDataLink->DataSet();
    if (FDataLink->Active() && ds) {
        try {
            UpdateText();
            // With dgCancelOnExit, an inserted record nothing was typed into is dropped. Otherwise
            // the record is written.
            if (FOptions.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() &&
                !FDataLink->EditPending())
                ds->Cancel();
            else
                FDataLink->UpdateRecord();
        } catch (...) {
            if (CanFocus()) SetFocus();
            throw;
        }
    }
    TCustomGrid::DoExit();
}

void TCustomDBGridEh::WMVScroll(TMessage& m)
{
    m.Result = 0;
    TDataSet* ds = FDataLink->DataSet();
    // The grid takes the focus before scrolling.
    if (CanFocus() && !Focused()) SetFocus();
    if (RowsFromMemTable()) {
        MemTableVScroll(m);
        return;
    }
    if (!FDataLink->Active() || !ds) return;
    int code = LOWORD(m.WParam);
    int active = FDataLink->ActiveRecord(), count = FDataLink->RecordCount();
    switch (code) {
    // Line moves go to one record beyond the buffered window, so the rows scroll by one.
    case SB_LINEUP: ds->MoveBy(-active - 1); break;
    case SB_LINEDOWN: ds->MoveBy(count - active); break;
    case SB_PAGEUP: ds->MoveBy(-VisibleDataRowCount()); break;
    case SB_PAGEDOWN: ds->MoveBy(VisibleDataRowCount()); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        FVertScrollBar->ReadScrollInfo(si);
        int t = si.nTrackPos;
        if (code == SB_THUMBTRACK) {
            // Dragging moves records only with Tracking and record numbers. It then marks the
            // thumb as already followed.
            if (!FVertScrollBar->Tracking() || !FSumList->IsVirtuallySequenced()) break;
            ds->MoveBy(t - FSumList->VirtualRecNo());
            FThumbTracked = true;
            break;
        }
        // The thumb position that ends a followed drag is ignored, since the record has already
        // moved.
        if (FThumbTracked) {
            FThumbTracked = false;
            break;
        }
        // The five positions map to First, a page up, nothing, a page down and Last.
        if (!FSumList->IsVirtuallySequenced()) {
            if (t == 0) ds->First();
            else if (t == 1) ds->MoveBy(-VisibleDataRowCount());
            else if (t == 3) ds->MoveBy(VisibleDataRowCount());
            else if (t == 4) ds->Last();
        } else if (t > 1 && t < FSumList->VirtualRecordCount()) {
            FSumList->SetVirtualRecNo(t);
        } else if (t >= FSumList->VirtualRecordCount()) {
            ds->Last();
        } else {
            ds->First();
        }
        break;
    }
    default: break;
    }
}

bool TCustomDBGridEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // A wheel handler that takes the event ends it. Otherwise the grid steps, and the event always
    // counts as handled.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    WheelStep(shift, 1);
    return true;
}

bool TCustomDBGridEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    WheelStep(shift, -1);
    return true;
}

// The wheel moves the record; over a memtable it scrolls the rows (a page
// with Ctrl) and moves the record only with Shift.
void TCustomDBGridEh::WheelStep(TShiftState shift, int direction)
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return;
    if (!RowsFromMemTable()) {
        direction > 0 ? ds->Next() : ds->Prior();
        return;
    }
    if (shift.Contains(ssShift)) {
        // Ctrl+Shift moves a page of records; Shift alone moves one.
        if (shift.Contains(ssCtrl)) ds->MoveBy(direction * VisibleRowCount());
        else direction > 0 ? ds->Next() : ds->Prior();
        return;
    }
    if (!shift.Contains(ssCtrl)) {
        // With no modifier, the rows scroll by one and the current record stays.
        MoveTopRowSafely(TopRow() + direction);
        return;
    }
    int page = std::max(1, VisibleRowCount());
    if (direction > 0) {
        // Before a page scroll, missing records are fetched. Example: 50 rows, top row 45 and a
        // page of 10 leave 5 below, so 5 more are fetched.
        int below = RowCount() - TopRow();
        if (below < page) FMemTable->FetchRecords(page - below);
    }
    MoveTopRowSafely(TopRow() + direction * page);
}
