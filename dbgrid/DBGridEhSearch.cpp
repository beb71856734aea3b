// Incremental search of the data-aware grid: typing into a column that
// cannot be edited (or after Ctrl+F) moves to the first record whose text in
// the current column starts with what was typed; the search ends after a
// pause in typing, on Enter, Esc, F2 or a change of column. Also what the
// selection and clipboard keys may do, and keeping the view position
// while a walk over the records moves the data set.
#include "DBGridEh.h"

#include "Clipbrd.h"
#include "TextUtils.h"

namespace DBGridEh {
TShortCut IncSearchShortCut = ShortCut('F', {ssCtrl});
TShortCut FindDialogShortCut = ShortCut('F', {ssCtrl});
TShortCut IncSearchNextShortCut = ShortCut(VK_RETURN, {ssCtrl});
TShortCut IncSearchPriorShortCut = ShortCut(VK_RETURN, {ssShift, ssCtrl});
TShortCut CopyPriorValueShortCut = ShortCut(0xDE, {ssCtrl});
// Only read from this file through RestartIncSearchTimer's delay, which takes FIncSearchTimeout,
// so the value reaches here only through callers that pass it to IncrementalSearch.
int IncSearchTimeout = 1500;
TColor IncSearchColor = clYellow;
TColor IncSearchFontColor = clBlack;
// Called with the grid and a starting text; HandleSearchKeys only calls it when it is assigned,
// and always passes an empty text.
std::function<void(TCustomDBGridEh*, const std::string& text)> FindDialogProc;
std::function<void(TCustomDBGridEh*)> CopyAction, CutAction, PasteAction, DeleteAction;
}

namespace {

// The text with its last character (all its bytes) removed.
std::string DropLastChar(const std::string& s)
{
    // Empty input comes back unchanged, so Backspace on an empty search text is harmless.
    if (s.empty()) return s;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte of the last character.
    // For "aé", bytes 61 C3 A9: i starts at 2, A9 is a continuation so i becomes 1, C3 is not, and
    // "a" is kept. Stopping at index 0 keeps a run made only of continuation bytes from running
    // below the start.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return s.substr(0, i);
}

bool StartsWithUpper(const std::string& text, const std::string& upperPrefix)
{
    // Compares byte prefixes: the first upperPrefix.size() bytes of text, upper-cased, must equal
    // the prefix, which callers upper-case beforehand. A text shorter than the prefix never
    // matches.
    return text.size() >= upperPrefix.size() && AnsiUpperCase(text.substr(0, upperPrefix.size())) == upperPrefix;
}

} // namespace

// ---- availability of the selection and clipboard keys ---------------------------------------------

bool TCustomDBGridEh::CanCopy() const
{
    // Copy only needs an active link and a selection of any kind other than gstNon.
    return FDataLink->Active() && FSelection->SelectionKind() != gstNon;
}

bool TCustomDBGridEh::CanPaste() const
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds || FReadOnly || !ds->CanModify()) return false;
    TClipboard* clip = Clipboard();
    // Paste needs clipboard data either in the grid's own registered format or as plain text.
    if (!clip->HasFormat(RegisterClipboardFormat("VCLDBIF")) && !clip->HasFormat(CF_TEXT)) return false;
    // While a record is being inserted, pasting is allowed even without alopUpdateEh.
    return ds->State() == dsInsert || FAllowedOperations.Contains(alopUpdateEh);
}

bool TCustomDBGridEh::CanCut() const { return CanCopy() && CanDeleteSelection(); }

bool TCustomDBGridEh::CanSelectAll() const
{
    TDataSet* ds = FDataLink->DataSet();
    return FDataLink->Active() && ds && !ds->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

bool TCustomDBGridEh::CanDeleteSelection() const
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds || FReadOnly || ds->IsEmpty() || !ds->CanModify()) return false;
    // Marked rows and the whole grid need delete permission, because whole records are affected. A
    // rectangle or a set of columns only needs update permission.
    switch (FSelection->SelectionKind()) {
    case gstRecordBookmarks:
    case gstAll: return FAllowedOperations.Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return FAllowedOperations.Contains(alopUpdateEh);
    case gstNon: break;
    }
    return false;
}

// ---- the view position ------------------------------------------------------------------------------

void TCustomDBGridEh::SaveViewPosition()
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return;
    int count = FDataLink->RecordCount();
    // The offset of the active record from the middle of the buffer. With 10 buffered rows and
    // active record 7: 7 + (11 % 2) - 10 / 2 = 3. With 9 rows and active record 4: 4 + 0 - 4 = 0.
    FViewOffset = FDataLink->ActiveRecord() + ((count + 1) % 2) - count / 2;
    // Stepping back, taking the bookmark and stepping forward by the same amount leaves the cursor
    // where it was. Only the reference record's bookmark is kept.
    ds->MoveBy(-FViewOffset);
    FViewBookmark = ds->Bookmark();
    ds->MoveBy(FViewOffset);
}

void TCustomDBGridEh::RestoreViewPosition()
{
    TDataSet* ds = FDataLink->DataSet();
    // Nothing is restored when no position was saved or the saved record has since become invalid.
    if (!FDataLink->Active() || !ds || FViewBookmark.empty() || !ds->BookmarkValid(FViewBookmark)) return;
    ds->GotoBookmark(FViewBookmark);
    // Going to the reference record and moving by the same offset brings back both the current
    // record and its place in the window.
    ds->MoveBy(FViewOffset);
}

void TCustomDBGridEh::CopyPriorValue()
{
    TColumnEh* column = CurrentColumn();
    TField* f = column ? column->Field() : nullptr;
    // Needs a record above the current one in the link's buffer. At ActiveRecord 0 there is none,
    // and the call does nothing.
    if (!FDataLink->Active() || FDataLink->ActiveRecord() <= 0 || !f || !column->CanModify(false)) return;
    // For a lookup field, the values copied are the key fields of the record above, not its shown
    // text, and they are written back as key fields.
    bool lookup = f->FieldKind() == fkLookup && !f->KeyFields().empty();
    int saved = FDataLink->ActiveRecord();
    Variant value;
    // Switching the link's active record makes field reads return the buffered record above
    // without moving the data set. The catch puts the active record back before the error goes on.
    FDataLink->SetActiveRecord(saved - 1);
    try {
        value = lookup ? f->DataSet()->FieldValues(f->KeyFields()) : f->AsVariant();
    } catch (...) {
        FDataLink->SetActiveRecord(saved);
        throw;
    }
    FDataLink->SetActiveRecord(saved);
    // The stronger CanModify(true) check comes only after the value is read and the active record
    // restored.
    if (!column->CanModify(true)) return;
    ClearSelection();
    if (lookup) f->DataSet()->SetFieldValues(f->KeyFields(), value);
    else f->SetAsVariant(value);
    if (CanEditShow()) {
        ShowEditor();
        // Selecting the editor text lets the next keystroke replace the copied value.
        if (TInplaceEdit* e = InplaceEditor(); e && EditorMode()) e->SelectAll();
    }
}

// ---- incremental search ------------------------------------------------------------------------------

void TCustomDBGridEh::IncrementalSearch(const std::string& text, int timeout, int mode)
{
    TDataSet* ds = FDataLink->DataSet();
    TColumnEh* column = CurrentColumn();
    if (!FDataLink->Active() || !ds) return;
    // The text already matched plus the new characters. Ctrl+F, next and prior pass an empty text,
    // so they search for the current text again.
    std::string wanted = FIncSearchText + text;
    if (!wanted.empty() && column) {
        std::string upper = AnsiUpperCase(wanted);
        std::string found;
        bool match = false;
        // Mode 0 first tries the current record, so typing more of a value that already matches
        // does not move the cursor.
        if (mode == 0 && StartsWithUpper(column->CellDisplayText(), upper)) {
            match = true;
            found = column->CellDisplayText();
        } else {
            ds->DisableControls();
            try {
                // Saved before the cursor moves, so a search that finds nothing can put the view
                // back.
                SaveViewPosition();
                // Mode 0 searches from the first record, mode 1 forward from the record after the
                // current one, and mode 2 backward from the one before it.
                if (mode == 0) ds->First();
                else if (mode == 1) ds->Next();
                else ds->Prior();
                bool forward = mode != 2;
                while (forward ? !ds->Eof() : !ds->Bof()) {
                    std::string t = column->CellDisplayText();
                    if (StartsWithUpper(t, upper)) {
                        match = true;
                        found = t;
                        break;
                    }
                    if (forward) ds->Next();
                    else ds->Prior();
                }
                // With no match the view goes back, and FIncSearchText keeps its old value, so the
                // typed characters are dropped.
                if (!match) RestoreViewPosition();
            } catch (...) {
                ds->EnableControls();
                throw;
            }
            ds->EnableControls();
        }
        // The stored text is the matching record's own prefix, in that record's case. Typing "ab"
        // that matches "Abc" stores "Ab".
        if (match) FIncSearchText = found.substr(0, wanted.size());
    }
    HideEditor();
    FIncSearching = true;
    InvalidateRow(Row());
    // A timeout of -1, as Ctrl+F passes, means no timer. The search then lasts until Enter, Esc,
    // F2 or StopIncrementalSearch.
    FIncSearchTimeout = timeout;
    RestartIncSearchTimer();
}

void TCustomDBGridEh::RestartIncSearchTimer()
{
    if (!HandleAllocated()) return;
    KillTimer(Handle(), DBGridEh::IncSearchTimerId);
    // A negative timeout only kills the old timer.
    if (FIncSearchTimeout >= 0) SetTimer(Handle(), DBGridEh::IncSearchTimerId, UINT(FIncSearchTimeout));
}

void TCustomDBGridEh::StopIncrementalSearch()
{
    // Returns early when no search is running and no text is left, which avoids a needless repaint
    // and editor show.
    if (!FIncSearching && FIncSearchText.empty()) return;
    if (HandleAllocated()) KillTimer(Handle(), DBGridEh::IncSearchTimerId);
    FIncSearching = false;
    FIncSearchText.clear();
    InvalidateRow(Row());
    // The editor comes back only for grids that always show it.
    if (FOptions.Contains(dgAlwaysShowEditor) && CanEditShow()) ShowEditor();
}

// The search keys of KeyDown; true when the key was a search command.
bool TCustomDBGridEh::HandleSearchKeys(WORD key, TShiftState shift)
{
    // Only Shift, Ctrl and Alt are kept, so mouse-button or other shift states cannot spoil the
    // comparison with the shortcuts.
    TShortCut sc = ShortCut(key, shift * TShiftState{ssShift, ssCtrl, ssAlt});
    if (sc == DBGridEh::CopyPriorValueShortCut) {
        // The key's character (the apostrophe) is no typing: it would
        // replace the value just copied.
        TMsg queued;
        // The pending character is removed from both the grid window and the inplace editor
        // window, since either may have focus.
        if (HandleAllocated()) PeekMessage(&queued, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        if (TInplaceEdit* e = InplaceEditor(); e && e->HandleAllocated())
            PeekMessage(&queued, e->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        CopyPriorValue();
        return true;
    }
    if (sc == DBGridEh::IncSearchShortCut && FOptionsEh.Contains(dghIncSearch)) {
        // Both shortcuts are Ctrl+F by default. While a search runs and the dialog is enabled, a
        // second Ctrl+F ends the search and opens the dialog instead.
        if (FIncSearching && FOptionsEh.Contains(dghDialogFind) &&
            DBGridEh::FindDialogShortCut == DBGridEh::IncSearchShortCut) {
            StopIncrementalSearch();
            if (DBGridEh::FindDialogProc) DBGridEh::FindDialogProc(this, std::string());
        } else {
            // Enters search mode with no timeout.
            IncrementalSearch("", -1, 0);
        }
        return true;
    }
    if (sc == DBGridEh::FindDialogShortCut && FOptionsEh.Contains(dghDialogFind)) {
        if (DBGridEh::FindDialogProc) DBGridEh::FindDialogProc(this, std::string());
        return true;
    }
    if (!FIncSearching) return false;
    bool plain = (shift * TShiftState{ssShift, ssCtrl, ssAlt}).Empty();
    // Enter, Esc and F2 only count without modifiers. They end the search but return false, so
    // KeyDown still handles them.
    if (plain && (key == VK_RETURN || key == VK_ESCAPE || key == VK_F2)) {
        StopIncrementalSearch();
        return false;   // the key's own meaning follows
    }
    if (plain && key == VK_BACK) {
        // Backspace shortens the text but does not move the cursor.
        FIncSearchText = DropLastChar(FIncSearchText);
        InvalidateRow(Row());
        RestartIncSearchTimer();
        return true;
    }
    if (sc == DBGridEh::IncSearchNextShortCut) {
        // Next and prior keep the timeout the search started with, so a search begun by Ctrl+F
        // stays open.
        IncrementalSearch("", FIncSearchTimeout, 1);
        return true;
    }
    if (sc == DBGridEh::IncSearchPriorShortCut) {
        IncrementalSearch("", FIncSearchTimeout, 2);
        return true;
    }
    return false;
}

bool TCustomDBGridEh::CharGoesToSearch(char key)
{
    TDataSet* ds = FDataLink->DataSet();
    if (!FDataLink->Active() || !ds) return false;
    // While the data set is in edit, insert or set-key state, characters go to editing, not to the
    // search.
    if (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey) return false;
    // Control characters other than Backspace never start or feed a search.
    if (static_cast<unsigned char>(key) < 32 && key != '\b') return false;
    if (FIncSearching) return true;
    TColumnEh* c = CurrentColumn();
    bool editable = c && c->CanModify(false) && FOptions.Contains(dgEditing);
    // Typing in a column that cannot be edited searches when dghIncSearch is on.
    if (FOptionsEh.Contains(dghIncSearch) && !editable) return true;
    // With dghPreferIncSearch, typing searches even in an editable column, as long as no editor is
    // showing or always shown.
    return FOptionsEh.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) && !EditorMode();
}
