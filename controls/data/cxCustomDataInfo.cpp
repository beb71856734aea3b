// The record info: the filtered and sorted record list, the group tree, row
// numbering, expansion with its save and restore, focus and selection upkeep.
#include "cxCustomData.h"

#include "TextUtils.h"
#include "cxDataConsts.h"
#include "cxVariants.h"

#include <algorithm>
#include <cstring>
#include <numeric>

// Keeps the record list, the group tree, focus and selection in step with the grouping and sorting
// field lists. Edits to the lists, fields, expansion, focus and selection add bits to FChanges.
// CheckChanges runs Update once no lock is held and no update is running. Update then filters,
// sorts, rebuilds the group tree, restores saved expansion and selection, and reconciles focus
// before NotifyChanges maps the bits to controller change flags. The group tree is a flat vector
// in depth-first order: deepest entries hold ranges of positions in FRecordList, and RenumberRows
// assigns the visible row numbers. Selection entries are kept sorted by row so rows can be looked
// up by binary search.
QZ_CLASS_IMPL(TcxSortingFieldList, TObject)
QZ_CLASS_IMPL(TcxGroupingFieldList, TcxSortingFieldList)
QZ_CLASS_IMPL(TcxDataGroups, TObject)
QZ_CLASS_IMPL(TcxDataFocusingInfo, TObject)
QZ_CLASS_IMPL(TcxDataSelection, TObject)
QZ_CLASS_IMPL(TcxCustomDataControllerInfo, TObject)
QZ_CLASS_IMPL(TcxDataControllerGroups, TObject)

// ---- field lists -----------------------------------------------------------------------------

void TcxSortingFieldList::SetFieldSortOrder(TcxCustomDataField* field, TcxDataSortOrder order)
{
    // An existing entry is updated or, for soNone, deleted; an absent field is appended only for a
    // real order, so soNone on an unlisted field changes nothing.
    int i = Find(field);
    if (i >= 0) {
        if (order == soNone) Delete(i);
        else SetSortOrder(i, order);
    } else if (order != soNone) {
        Add(field, order);
    }
}

void TcxSortingFieldList::Add(TcxCustomDataField* field, TcxDataSortOrder order)
{
    // Each structural edit fires Changed exactly once, which reaches the owner's list-changed
    // handler.
    FItems.push_back({field, order});
    Changed();
}

void TcxSortingFieldList::Insert(int index, TcxCustomDataField* field, TcxDataSortOrder order)
{
    // An index past either end is clamped, so Insert(-3, ...) puts the entry first and Insert(99,
    // ...) appends it.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, {field, order});
    Changed();
}

void TcxSortingFieldList::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TcxSortingFieldList::Remove(TcxCustomDataField* field)
{
    int i = Find(field);
    if (i >= 0) Delete(i);
}

void TcxSortingFieldList::Move(int from, int to)
{
    if (from == to) return;
    // The entry is copied before the erase shifts the vector, and `to` indexes the shortened list:
    // [a,b,c] with Move(0,2) gives [b,c,a].
    TcxSortingFieldEntry e = FItems[size_t(from)];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, e);
    Changed();
}

int TcxSortingFieldList::Find(const TcxCustomDataField* field) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Field == field) return int(i);
    return -1;
}

// Deleting one entry at a time fires Changed once per entry rather than once for the whole clear;
// an empty list fires nothing.
void TcxSortingFieldList::Clear()
{
    while (!FItems.empty()) Delete(0);
}

TcxDataSortOrder TcxSortingFieldList::SortOrderOf(const TcxCustomDataField* field) const
{
    int i = Find(field);
    return i < 0 ? soNone : FItems[size_t(i)].SortOrder;
}

void TcxSortingFieldList::SetSortOrder(int index, TcxDataSortOrder order)
{
    // An unchanged order fires no notification, which keeps SyncSortOrders quiet when nothing
    // differs.
    if (FItems[size_t(index)].SortOrder == order) return;
    FItems[size_t(index)].SortOrder = order;
    Changed();
}

void TcxSortingFieldList::FieldChanged(TcxCustomDataField* field)
{
    // Only a field that is listed here notifies the owner.
    if (Find(field) >= 0) Changed();
}

void TcxSortingFieldList::MoveField(TcxCustomDataField* field, int position)
{
    int i = Find(field);
    // A negative position removes the field; an unlisted field is inserted ascending at the
    // clamped position; a listed one is moved, clamped to the last index.
    if (position < 0) {
        if (i >= 0) Delete(i);
    } else if (i < 0) {
        Insert(std::min(position, Count()), field, soAscending);
    } else {
        Move(i, std::min(position, Count() - 1));
    }
}

void TcxSortingFieldList::AddMissingFields(const TcxSortingFieldList* other)
{
    // Entries are copied with their sort orders and fields already present are skipped; Changed
    // fires once at the end even when nothing was added.
    for (const auto& e : other->FItems)
        if (Find(e.Field) < 0) FItems.push_back(e);
    Changed();
}

void TcxGroupingFieldList::SetFieldSortOrder(TcxCustomDataField* field, TcxDataSortOrder order)
{
    // A grouped field always keeps an order: soNone is turned into ascending, so this call cannot
    // drop a field from the grouping list.
    TcxSortingFieldList::SetFieldSortOrder(field, order == soNone ? soAscending : order);
}

void TcxGroupingFieldList::SyncSortOrders(const TcxSortingFieldList* sorting)
{
    for (int i = 0; i < Count(); ++i) {
        // Each grouped field takes the order its field has in the sorting list, or ascending when
        // it is not sorted there; SetSortOrder notifies only for real changes.
        TcxDataSortOrder o = sorting->SortOrderOf(FItems[size_t(i)].Field);
        SetSortOrder(i, o == soNone ? soAscending : o);
    }
}

// ---- the group tree --------------------------------------------------------------------------

void TcxDataGroups::Clear()
{
    FItems.clear();
    Fields.clear();
}

int TcxDataGroups::Add(int row, int level, int beginIndex)
{
    // BeginIndex is the index of the first child entry for an upper level and the first record
    // position for the deepest level (see BuildGroups); the new entry's index is returned.
    TcxDataGroupInfo g;
    g.RowIndex = row;
    g.Level = level;
    g.BeginIndex = beginIndex;
    FItems.push_back(g);
    return int(FItems.size()) - 1;
}

void TcxDataGroups::RenumberRows()
{
    // Entries are visited depth-first in vector order, so rows come out ascending. Example with
    // one level: group A expanded over records 0..2 and group B collapsed give A row 0, its
    // records rows 1..3, and B row 4.
    int counter = 0;
    int deepest = LevelCount() - 1;
    // Arguments are the entry index, the level being walked, whether the parent chain is all
    // expanded, and the row shown for a hidden subtree. The walk returns the first index not at
    // this level, where the caller continues.
    std::function<int(int, int, bool, int)> walk = [&](int i, int level, bool visible, int shownRow) -> int {
        while (i < Count() && FItems[size_t(i)].Level == level) {
            TcxDataGroupInfo& g = FItems[size_t(i)];
            if (visible) {
                g.RowIndex = counter++;
            } else {
                // Hidden inside a collapsed ancestor: the row of that ancestor.
                g.RowIndex = shownRow;
            }
            if (level == deepest) {
                // An expanded, visible deepest group is followed by one row per record in its
                // range, so the counter skips them.
                if (visible && g.Expanded) counter += g.EndIndex - g.BeginIndex + 1;
                ++i;
            } else {
                // Children are visible only when this group is both visible and expanded; hidden
                // children inherit the row of the nearest shown group.
                i = walk(i + 1, level + 1, visible && g.Expanded, visible ? g.RowIndex : shownRow);
            }
        }
        return i;
    };
    walk(0, 0, true, 0);
}

int TcxDataGroups::GetShownGroup(int row, int index) const
{
    // Hidden descendants share their collapsed ancestor's row. Walking back over entries with that
    // row, the collapsed entry of lowest level is the one actually drawn there; with none
    // collapsed, the index itself is returned.
    int shown = -1, shownLevel = 1 << 30;
    for (int i = index; i >= 0 && FItems[size_t(i)].RowIndex == row; --i) {
        const TcxDataGroupInfo& g = FItems[size_t(i)];
        if (!g.Expanded && g.Level < shownLevel) {
            shown = i;
            shownLevel = g.Level;
        }
        if (g.Level == 0) break;
    }
    return shown >= 0 ? shown : index;
}

int TcxDataGroups::FindByRowIndex(int row, int& before) const
{
    // The last entry whose row is at or before the row.
    int lo = 0, hi = Count() - 1, found = -1;
    // Binary search relies on RowIndex never decreasing in entry order, which the depth-first
    // RenumberRows guarantees; the unsigned sum avoids overflow.
    while (lo <= hi) {
        int mid = int((unsigned(lo) + unsigned(hi)) >> 1);
        if (FItems[size_t(mid)].RowIndex <= row) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    before = found;
    // A data row returns -1 and leaves `before` at the deepest group that owns it; a group row
    // returns the entry actually shown on that row.
    if (found >= 0 && FItems[size_t(found)].RowIndex == row) return GetShownGroup(row, found);
    return -1;
}

int TcxDataGroups::ParentOf(int index) const
{
    // In depth-first order, the parent is the nearest preceding entry of a lower level; a
    // top-level entry returns -1.
    int level = FItems[size_t(index)].Level;
    for (int i = index - 1; i >= 0; --i)
        if (FItems[size_t(i)].Level < level) return i;
    return -1;
}

bool TcxDataGroups::IsShown(int index) const
{
    // An entry is shown only when every ancestor is expanded; its own state does not count.
    for (int p = ParentOf(index); p >= 0; p = ParentOf(p))
        if (!FItems[size_t(p)].Expanded) return false;
    return true;
}

int TcxDataGroups::DeepestGroupOfPosition(int position) const
{
    int deepest = LevelCount() - 1;
    // Deepest entries hold ascending, adjoining position ranges.
    int lo = 0, hi = Count() - 1, found = -1;
    while (lo <= hi) {
        int mid = int((unsigned(lo) + unsigned(hi)) >> 1);
        int m = mid;
        while (m < Count() && FItems[size_t(m)].Level != deepest) ++m;
        // No deepest entry at or after mid means the answer, if any, lies to the left.
        if (m >= Count()) {
            hi = mid - 1;
            continue;
        }
        const TcxDataGroupInfo& g = FItems[size_t(m)];
        // When the position lies past g's range, the search resumes after m rather than mid, since
        // mid..m-1 hold no deepest entry.
        if (position < g.BeginIndex) hi = mid - 1;
        else if (position > g.EndIndex) lo = m + 1;
        else {
            found = m;
            break;
        }
    }
    return found;
}

int TcxDataGroups::FirstRecordPosition(int index) const
{
    // For an upper level, BeginIndex names the first child entry, so following it descends to the
    // first deepest group, whose BeginIndex is a record position; -1 comes back for an index out
    // of range.
    int deepest = LevelCount() - 1;
    while (index >= 0 && index < Count() && FItems[size_t(index)].Level != deepest) index = FItems[size_t(index)].BeginIndex;
    return index >= 0 && index < Count() ? FItems[size_t(index)].BeginIndex : -1;
}

bool TcxDataGroups::MakeVisible(int index, bool expandSelf)
{
    bool changed = false;
    // Every ancestor is expanded, and the entry itself too when asked. Rows are renumbered only if
    // a state actually changed, and that result is returned so callers can mark the expansion
    // change.
    if (expandSelf && !FItems[size_t(index)].Expanded) {
        FItems[size_t(index)].Expanded = true;
        changed = true;
    }
    for (int p = ParentOf(index); p >= 0; p = ParentOf(p))
        if (!FItems[size_t(p)].Expanded) {
            FItems[size_t(p)].Expanded = true;
            changed = true;
        }
    if (changed) RenumberRows();
    return changed;
}

void TcxDataGroups::SetAllExpanded(bool value)
{
    // Expanded states are set on all entries at once and followed by a single renumbering.
    for (auto& g : FItems) g.Expanded = value;
    RenumberRows();
}

// ---- focusing info and selection ------------------------------------------------------------------

void TcxDataFocusingInfo::Assign(const TcxDataFocusingInfo* other)
{
    Level = other->Level;
    SavedRecordIndex = other->SavedRecordIndex;
    RecordIndex = other->RecordIndex;
    RowIndex = other->RowIndex;
    // A copied info starts without the Changed mark, whatever the source held.
    Changed = false;
}

void TcxDataFocusingInfo::Reset()
{
    // SavedRecordIndex is left as it was.
    Level = -1;
    RecordIndex = -1;
    RowIndex = -1;
}

bool TcxDataFocusingInfo::IsEqual(const TcxDataFocusingInfo* other) const
{
    if (RecordIndex != other->RecordIndex || Level != other->Level) return false;
    // While a sort is pending, the same record on the same level is equal only if it also sits on
    // the same row.
    if (FOwner->Changes() & icSorting) return RowIndex == other->RowIndex;
    return true;
}

void TcxDataFocusingInfo::ResetToController()
{
    Level = -1;
    // The level is cleared so FindFocusedRow treats the focus as not tied to a group level.
    RecordIndex = FOwner->Controller()->GetFocusedRecordIndexForEdit();
}

void TcxDataFocusingInfo::RecomputeFromRow()
{
    // Row -1 means no focus, so level and record are cleared; otherwise the level comes from the
    // row and the record from the controller's focused record.
    if (RowIndex == -1) {
        Level = -1;
        RecordIndex = -1;
    } else {
        Level = FOwner->GetRowInfo(RowIndex).Level;
        RecordIndex = FOwner->Controller()->GetFocusedRecordIndexForEdit();
    }
    SavedRecordIndex = RecordIndex;
}

void TcxDataSelection::InsertEntry(int position, int row, int level, int index)
{
    // Level -1 marks a group entry whose Index is a group index; any other level marks a data
    // entry whose Index is a record index.
    TcxDataSelectionEntry e{level, index, row};
    // A position outside 0..Count() appends instead of failing, which RestoreExpanding uses with
    // -1.
    if (position < 0 || position > Count()) FItems.push_back(e);
    else FItems.insert(FItems.begin() + position, e);
}

void TcxDataSelection::DeleteEntry(int position)
{
    // Removing the anchor's entry also clears the anchor, so it never names an unselected row.
    if (FItems[size_t(position)].RowIndex == AnchorRowIndex) ClearAnchor();
    FItems.erase(FItems.begin() + position);
}

void TcxDataSelection::SetEntryCount(int count)
{
    while (Count() > count) DeleteEntry(Count() - 1);
    // New entries get level 0 and take their position as both record index and row.
    for (int i = Count(); i < count; ++i) FItems.push_back({0, i, i});
}

void TcxDataSelection::AddEntry(int position, int row, int level, int index)
{
    // InsertEntry and DeleteEntry are silent; AddEntry, RemoveEntry and the clear methods add the
    // Changed notification.
    InsertEntry(position, row, level, index);
    Changed();
}

bool TcxDataSelection::FindRowIndex(int row, int& position) const
{
    // Entries must be sorted by RowIndex. On a miss, position is the insertion point: for rows
    // [2,5,9], looking up 6 returns false with position 2.
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        int mid = int((unsigned(lo) + unsigned(hi)) >> 1);
        int r = FItems[size_t(mid)].RowIndex;
        if (r == row) {
            position = mid;
            return true;
        }
        if (r < row) lo = mid + 1;
        else hi = mid - 1;
    }
    position = lo;
    return false;
}

void TcxDataSelection::ClearAllEntries()
{
    ClearEntries();
    Changed();
}

void TcxDataSelection::ClearWithAnchor()
{
    ClearAnchor();
    ClearEntries();
    Changed();
}

void TcxDataSelection::RemoveEntry(int position)
{
    DeleteEntry(position);
    Changed();
}

int TcxDataSelection::FindByGroupIndex(int group) const
{
    // Only group entries (level -1) are matched, so a record with the same number is never taken
    // for a group.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Level == -1 && FItems[i].Index == group) return int(i);
    return -1;
}

int TcxDataSelection::FindByRecordIndex(int record) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Level != -1 && FItems[i].Index == record) return int(i);
    return -1;
}

void TcxDataSelection::SortEntries()
{
    // The stable sort keeps equal rows in their current order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TcxDataSelectionEntry& a, const TcxDataSelectionEntry& b) { return a.RowIndex < b.RowIndex; });
}

// ---- the record info -----------------------------------------------------------------------------

TcxCustomDataControllerInfo::TcxCustomDataControllerInfo(TcxCustomDataController* controller)
    : FController(controller)
{
    // Edits to the grouping and sorting lists call back into this info to record the change. The
    // total sorting list has no callback, since SortRecords rebuilds it on each sort.
    FGroupingList = new TcxGroupingFieldList([this] { GroupingListChanged(); });
    FSortingList = new TcxSortingFieldList([this] { SortingListChanged(); });
    FTotalSortingList = new TcxSortingFieldList();
    FGroups = new TcxDataGroups(this);
    FFocusingInfo = new TcxDataFocusingInfo(this);
    FPrevFocusingInfo = new TcxDataFocusingInfo(this);
    // The controller builds the selection; its changes come back through SelectionChanged.
    FSelection = controller->CreateSelection([this] { SelectionChanged(); });
}

TcxCustomDataControllerInfo::~TcxCustomDataControllerInfo()
{
    // The owned objects are deleted in the reverse order of their creation.
    delete FSelection;
    delete FPrevFocusingInfo;
    delete FFocusingInfo;
    delete FGroups;
    delete FTotalSortingList;
    delete FSortingList;
    delete FGroupingList;
}

void TcxCustomDataControllerInfo::SelectionChanged()
{
    FChanges |= icSelection;
    // A summary over selected records must be recalculated whenever the selection changes.
    if (FController->Summary() && FController->Summary()->Options().Contains(soSelectedRecords)) FChanges |= icSummary;
}

void TcxCustomDataControllerInfo::EndUpdate()
{
    // Pending changes are applied once the last lock is released.
    --FLockCount;
    CheckChanges();
}

void TcxCustomDataControllerInfo::CheckChanges()
{
    // Update runs only when something changed, nothing holds a lock, and no update is already
    // running, so calls made from inside Update only accumulate bits.
    if (FChanges != 0 && FLockCount == 0 && !FInUpdate) Update();
}

void TcxCustomDataControllerInfo::Refresh()
{
    // Filtering and summaries are always redone; sorting and grouping only when the lists are not
    // empty.
    FChanges |= icFilter | icSummary;
    if (FSortingList->Count() > 0) FChanges |= icSorting;
    if (FGroupingList->Count() > 0) FChanges |= icGrouping;
    CheckChanges();
}

void TcxCustomDataControllerInfo::UpdateFocused()
{
    // The focus is re-read from the controller's focused record with no group level, and
    // FindFocusedRow places it during the next update.
    FChanges |= icFocusUpdate;
    FFocusingInfo->Level = -1;
    FFocusingInfo->RecordIndex = FController->GetFocusedRecordIndexForEdit();
    CheckChanges();
}

void TcxCustomDataControllerInfo::ExpandingChanged(bool value)
{
    // true requests a layout change, false only a summary recalculation.
    FChanges |= value ? icLayout : icSummary;
    CheckChanges();
}

void TcxCustomDataControllerInfo::MarkExpandingChanged()
{
    FChanges |= icExpanding;
    // The mark tells Update and GetRowIndexByRecordIndex that rows moved, so selection rows must
    // be recomputed.
    FExpandingChangedMark = true;
}

void TcxCustomDataControllerInfo::FocusingChanged(bool markPrevious)
{
    FChanges |= icFocusedRow;
    // Flagging the previous info lets the caller tell that the earlier focus was touched.
    if (markPrevious) FPrevFocusingInfo->Changed = true;
}

void TcxCustomDataControllerInfo::ChangeSorting(TcxCustomDataField* field, TcxDataSortOrder order)
{
    FSortingList->SetFieldSortOrder(field, order);
    // Grouped fields follow any new order of the same field in the sorting list.
    FGroupingList->SyncSortOrders(FSortingList);
    CheckChanges();
}

void TcxCustomDataControllerInfo::ChangeSortingIndex(TcxCustomDataField* field, int position)
{
    int i = FSortingList->Find(field);
    // Only a field already sorted can move; the position is clamped to the list, and an unchanged
    // position requests no re-sort.
    if (i >= 0 && FSortingList->Count() > 0) {
        position = std::clamp(position, 0, FSortingList->Count() - 1);
        if (position != i) {
            FSortingList->Move(i, position);
            FController->SortingRequested = true;
        }
    }
    CheckChanges();
}

void TcxCustomDataControllerInfo::ClearSorting(bool keepGrouped)
{
    int before = FSortingList->Count();
    if (keepGrouped) {
        // Deleting from the back keeps the remaining indexes valid; fields that are also grouped
        // stay.
        for (int i = FSortingList->Count() - 1; i >= 0; --i)
            if (FGroupingList->Find(FSortingList->Items(i).Field) < 0) FSortingList->Delete(i);
    } else {
        FSortingList->Clear();
        // With the sorting list empty, every grouped field falls back to ascending.
        FGroupingList->SyncSortOrders(FSortingList);
    }
    // A re-sort is requested only if some entry was actually removed.
    if (FSortingList->Count() != before) FController->SortingRequested = true;
    CheckChanges();
}

void TcxCustomDataControllerInfo::ChangeGroupIndex(TcxCustomDataField* field, int position)
{
    // MoveField fires the grouping list's change; the sorting sync then fixes the orders of the
    // moved or added field.
    FGroupingList->MoveField(field, position);
    FGroupingList->SyncSortOrders(FSortingList);
    CheckChanges();
}

void TcxCustomDataControllerInfo::RemoveField(TcxCustomDataField* field)
{
    FSortingList->Remove(field);
    // The check runs before the field leaves the grouping list: selected group rows cannot survive
    // a grouping change.
    if (FGroupingList->Find(field) >= 0) FSelection->ClearWithAnchor();
    FGroupingList->Remove(field);
    FGroupingList->SyncSortOrders(FSortingList);
    FTotalSortingList->Remove(field);
    // Saved expansion keyed by this field can no longer be matched, so all of it is dropped.
    if (std::find(FExpandingFields.begin(), FExpandingFields.end(), field) != FExpandingFields.end()) {
        FExpandingInfos.clear();
        FExpandingFields.clear();
        FSavedStates = 0;
    }
    for (auto& f : FGroups->Fields)
        if (f == field) {
            // The tree refers to the field: it is rebuilt at the next update.
            FGroups->Clear();
            // The next update rebuilds the tree from the current grouping list.
            FChanges |= icGrouping;
            break;
        }
    CheckChanges();
}

void TcxCustomDataControllerInfo::FieldChanged(TcxCustomDataField* field)
{
    // A changed field always needs a new layout, and it also re-sorts or regroups through the
    // lists when it is listed there.
    FChanges |= icLayout;
    FSortingList->FieldChanged(field);
    if (FGroupingList->Find(field) >= 0) FSelection->ClearWithAnchor();
    FGroupingList->FieldChanged(field);
    if (std::find(FExpandingFields.begin(), FExpandingFields.end(), field) != FExpandingFields.end()) {
        FExpandingInfos.clear();
        FExpandingFields.clear();
        FSavedStates = 0;
    }
    CheckChanges();
}

void TcxCustomDataControllerInfo::TrimSelection()
{
    // Nothing to trim from an empty selection; with no records, the whole selection and anchor go.
    if (FSelection->Count() == 0) return;
    if (FController->GetRecordCount() == 0) {
        FSelection->ClearWithAnchor();
        return;
    }
    // Only while loading storage outside key navigation, data entries pointing past the record
    // count are removed. The walk runs backwards so deletions do not shift pending indexes, and
    // one notification covers them all.
    if (FController->LoadingStorage && !FController->IsKeyNavigation()) {
        bool changed = false;
        for (int i = FSelection->Count() - 1; i >= 0; --i)
            if (FSelection->Items(i).Level != -1 && FSelection->Items(i).Index >= FController->GetRecordCount()) {
                FSelection->DeleteEntry(i);
                changed = true;
            }
        if (changed) FSelection->Changed();
    }
}

// ---- Update -------------------------------------------------------------------------------------

void TcxCustomDataControllerInfo::Update()
{
    // FInUpdate makes nested CheckChanges calls only accumulate bits.
    FInUpdate = true;
    bool summary = false;
    try {
        FController->CheckGridModeChanged();
        summary = (FChanges & icSummary) != 0;
        FExpandingChangedMark = false;
        // Expansion and group selection are saved against the tree as it stands, before the
        // filter, sort and regrouping below replace it.
        CheckExpandingStates();
        if (FChanges & icFilter) {
            // The list is reset to every record before filtering, so a record that passes again
            // comes back.
            ResetRecordList();
            FilterRecords();
        }
        // The tree is rebuilt only for a grouping change. Focus may jump to the top row only after
        // a re-sort or regroup.
        if (FChanges & (icGrouping | icSorting)) SortRecords();
        if (FChanges & icGrouping) BuildGroups();
        if (FChanges & (icGrouping | icSorting)) CheckFocusTopRow();
        // Expansion is restored before focus is checked, so the focused row is located in the
        // final row numbering.
        RestoreExpanding();
        CheckFocusedRow();
        FController->CheckBookmarkValid(-1);
    } catch (...) {
        FExpandingInfos.clear();
        FSavedStates = 0;
        FInUpdate = false;
        FChanges = 0;
        throw;
    }
    // Saved expansion is used only by this update.
    FExpandingInfos.clear();
    FExpandingFields.clear();
    FSavedStates = 0;
    try {
        // Rows moved by expansion changes made during the update, so selection rows are recomputed
        // from their records.
        if (FExpandingChangedMark) UpdateSelectionRows();
        if (FChanges & (icSorting | icExpanding)) FController->GetSelectionStateSnapshot();
        // The summary is recalculated only if it was pending when the update began, and never
        // while loading or destroying.
        if (summary && !FController->IsLoading() && !FController->IsDestroying() && FController->Summary())
            FController->Summary()->Calculate();
    } catch (...) {
        // Even on failure, the accumulated changes are still reported.
        FInUpdate = false;
        NotifyChanges();
        throw;
    }
    FInUpdate = false;
    NotifyChanges();
    // A storage rebuilt during the update (grid mode switched) loads now.
    FController->CheckChanges();
}

void TcxCustomDataControllerInfo::NotifyChanges()
{
    // FChanges is cleared before the controller is told, so changes made by its handlers start a
    // fresh batch.
    TcxDataControllerInfoChanges c = FChanges;
    FChanges = 0;
    TcxDataControllerChanges f = 0;
    // Each info bit maps to a controller flag; for example icGrouping alone yields dcfData.
    // Grouping and sorting requests add their own flags and are reset.
    if (c & (icSorting | icLayout)) f |= dcfLayout;
    if (c & (icFilter | icGrouping | icExpanding)) f |= dcfData;
    if (c & (icFocusedRecord | icFocusUpdate | icFocusedRow)) f |= dcfFocused;
    if (c & icSelection) f |= dcfSelection;
    if (c & icSummary) f |= dcfSummary;
    if (FController->GroupingRequested) f |= dcfGrouping;
    if (FController->SortingRequested) f |= dcfSorting;
    FController->GroupingRequested = false;
    FController->SortingRequested = false;
    FController->Reloaded = false;
    if (f) FController->Change(f);
}

void TcxCustomDataControllerInfo::ResetRecordList()
{
    // The list becomes the identity 0..n-1 in record order, so record count 3 gives [0,1,2].
    FRecordList.resize(size_t(FController->GetRecordCount()));
    std::iota(FRecordList.begin(), FRecordList.end(), 0);
}

void TcxCustomDataControllerInfo::FilterRecords()
{
    // With neither incremental nor regular filtering, the reset list is left as is.
    bool incremental = FController->IsIncrementalFilter();
    bool filtering = FController->Filter() && FController->Filter()->IsFiltering();
    if (!incremental && !filtering) return;
    size_t before = FRecordList.size();
    int edited = FController->Provider()->EditRecordIndex;
    std::vector<int> kept;
    kept.reserve(FRecordList.size());
    for (int r : FRecordList) {
        // The record being edited always stays listed, even when it fails a filter.
        bool keep = r == edited ||
                    ((!incremental || FController->DoIncrementalFilterRecord(r)) &&
                     (!filtering || FController->Filter()->RecordPasses(r)));
        if (keep) kept.push_back(r);
    }
    FRecordList.swap(kept);
    // Selection and anchor are cleared only when the filter removed records.
    if (FRecordList.size() != before) FSelection->ClearWithAnchor();
}

void TcxCustomDataControllerInfo::PrepareCompareModes()
{
    // CompareMode -1 means the stored value is compared as is, 1 a converted value, and 2 the
    // display text; FastSort relies on these codes.
    for (int i = 0; i < FTotalSortingList->Count(); ++i) {
        TcxCustomDataField* f = FTotalSortingList->Items(i).Field;
        f->CompareMode = 0;
        f->CompareMode = !FController->IsConversionNeeded(f) ? -1 : (FController->IsSortByDisplayText(f) ? 2 : 1);
    }
}

void TcxCustomDataControllerInfo::ResetCompareModes()
{
    for (int i = 0; i < FTotalSortingList->Count(); ++i) FTotalSortingList->Items(i).Field->CompareMode = 0;
}

int TcxCustomDataControllerInfo::CompareRecordsByEntry(int a, int b, const TcxSortingFieldEntry& entry)
{
    return FController->CompareRecords(a, b, entry);
}

int TcxCustomDataControllerInfo::CompareRecordsForSort(int a, int b)
{
    // A record compares equal only to itself; all other ties are resolved by CompareEqualRecords.
    if (a == b) return 0;
    TcxCustomDataProvider* p = FController->Provider();
    int e = p->EditRecordIndex, before = p->EditNeighbourBefore, after = p->EditNeighbourAfter;
    // With a before-neighbour set, the edited record orders after every other record. With only an
    // after-neighbour, it takes that neighbour's place and orders just before it.
    if (before != cxNullEditingRecordIndex || after != cxNullEditingRecordIndex) {
        if (e == a) {
            if (before != cxNullEditingRecordIndex) return 1;
            if (after == b) return -1;
            a = after;
        } else if (e == b) {
            if (before != cxNullEditingRecordIndex) return -1;
            if (after == a) return 1;
            b = after;
        }
        if (a == b) return e == a ? 1 : -1;
    }
    // Keys are tried in total-sorting order, grouping fields first, until one differs.
    for (int i = 0; i < FTotalSortingList->Count(); ++i) {
        int r = CompareRecordsByEntry(a, b, FTotalSortingList->Items(i));
        if (r != 0) return r;
    }
    return FController->CompareEqualRecords(a, b);
}

void TcxCustomDataControllerInfo::QuickSort(int left, int right)
{
    // A comparison that cannot order two records answers -1 both ways; the
    // scans are bounded by the range so such answers cannot run past it.
    int i;
    do {
        i = left;
        int j = right;
        // The pivot is a record index, not a position, so swaps during partitioning cannot change
        // it.
        int pivot = FRecordList[size_t((unsigned(left) + unsigned(right)) >> 1)];
        do {
            while (i < right && CompareRecordsForSort(FRecordList[size_t(i)], pivot) < 0) ++i;
            while (j > left && CompareRecordsForSort(FRecordList[size_t(j)], pivot) > 0) --j;
            if (i <= j) {
                std::swap(FRecordList[size_t(i)], FRecordList[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recursion handles the left part, and the loop continues with the right part.
        if (left < j) QuickSort(left, j);
        left = i;
    } while (i < right);
}

namespace {

// A sort key of one record for one field: the presence class (0 no record
// buffer, 1 Null, 2 a value) and an order-preserving 64-bit image of the
// value, or a text key: the text's GBK bytes, or the key of the controller's
// text comparison for a field compared by converted values.
struct TSortKey {
    uint8_t Class;
    uint64_t Bits;
};

// Flipping the sign bit makes unsigned order match signed order: -1 maps to 0x7FFF...F and 0 to
// 0x8000...0.
uint64_t SignedBits(int64_t v) { return uint64_t(v) ^ (uint64_t(1) << 63); }

uint64_t DoubleBits(double d)
{
    if (d == 0) d = 0;   // -0 and +0 are one value
    // NaN maps to the largest image and sorts after every number.
    if (d != d) return ~uint64_t(0);
    uint64_t b;
    std::memcpy(&b, &d, 8);
    // Negative doubles have all bits inverted and positive ones gain the sign bit: -1.0
    // (0xBFF0...) becomes 0x400F..., below +1.0, which becomes 0xBFF0....
    return (b & (uint64_t(1) << 63)) ? ~b : (b | (uint64_t(1) << 63));
}

// Compared: the field's compared values (its texts or display texts), keyed
// as the controller's text comparison orders them.
enum class KeyKind { None, Int16, Int32, UInt16, Bool, Int64, Double, Text, Compared };

// Currency is read as a 64-bit integer and date-time as a double; any other type makes FastSort
// decline.
KeyKind KindOf(TcxValueTypeClass t)
{
    if (t == TcxSmallintValueType::Class()) return KeyKind::Int16;
    if (t == TcxIntegerValueType::Class()) return KeyKind::Int32;
    if (t == TcxWordValueType::Class()) return KeyKind::UInt16;
    if (t == TcxBooleanValueType::Class()) return KeyKind::Bool;
    if (t == TcxLargeIntValueType::Class() || t == TcxCurrencyValueType::Class()) return KeyKind::Int64;
    if (t == TcxFloatValueType::Class() || t == TcxDateTimeValueType::Class()) return KeyKind::Double;
    if (t == TcxStringValueType::Class()) return KeyKind::Text;
    return KeyKind::None;
}

// The order-preserving image of a numeric cell's value.
uint64_t NumberBits(KeyKind kind, const uint8_t* d)
{
    // `d` points just past the cell's presence byte; a boolean sorts by its raw byte.
    switch (kind) {
    case KeyKind::Int16: { int16_t v; std::memcpy(&v, d, 2); return SignedBits(v); }
    case KeyKind::Int32: { int32_t v; std::memcpy(&v, d, 4); return SignedBits(v); }
    case KeyKind::UInt16: { uint16_t v; std::memcpy(&v, d, 2); return v; }
    case KeyKind::Bool: return d[0];
    case KeyKind::Int64: { int64_t v; std::memcpy(&v, d, 8); return SignedBits(v); }
    case KeyKind::Double: { double v; std::memcpy(&v, d, 8); return DoubleBits(v); }
    default: return 0;
    }
}

// Sorts by one numeric key, ties broken by record index: the records without
// a buffer, then those holding Null (both in record order), then the values;
// the three runs come in reverse when descending. A key of 32 bits or fewer
// and its record share one 64-bit word, so the sort moves and compares plain
// integers as a sort of a bare list would.
void SortByNumber(std::vector<int>& list, const TcxDataStorage* st, int offset, KeyKind kind, bool desc)
{
    // Kinds of 32 bits or fewer go into the packed words; 64-bit kinds go into (image, record)
    // pairs.
    const bool narrow = kind == KeyKind::Int16 || kind == KeyKind::Int32 || kind == KeyKind::UInt16 ||
                        kind == KeyKind::Bool;
    std::vector<int> none, nulls;
    std::vector<uint64_t> packed;
    std::vector<std::pair<uint64_t, int>> wide;
    if (narrow) packed.reserve(list.size());
    else wide.reserve(list.size());
    for (int r : list) {
        const uint8_t* buf = st->PeekRecordBuffer(r);
        if (!buf) {
            none.push_back(r);
            continue;
        }
        const uint8_t* cell = buf + offset;
        // A zero first byte in the cell marks Null.
        if (!cell[0]) {
            nulls.push_back(r);
            continue;
        }
        uint64_t bits = NumberBits(kind, cell + 1);
        if (narrow) {
            // The 32-bit image: the signed kinds' images keep their order in the low half.
            uint32_t b = uint32_t(bits) ^ (kind == KeyKind::Int16 || kind == KeyKind::Int32 ? 0x80000000u : 0u);
            // Inverting only the value half reverses the value order while records stay ascending
            // among equal values. Example: Int32 5 in record 7 packs as 0x80000005_00000007.
            if (desc) b = ~b;
            packed.push_back(uint64_t(b) << 32 | uint32_t(r));
        } else {
            wide.push_back({desc ? ~bits : bits, r});
        }
    }
    // Each run is sorted on its own: record order for the two value-less runs, value then record
    // for the others.
    std::sort(none.begin(), none.end());
    std::sort(nulls.begin(), nulls.end());
    std::sort(packed.begin(), packed.end());
    std::sort(wide.begin(), wide.end());
    size_t at = 0;
    auto put = [&](const std::vector<int>& run) {
        for (int r : run) list[at++] = r;
    };
    auto putValues = [&] {
        // The low 32 bits of each packed word give back the record index.
        for (uint64_t k : packed) list[at++] = int(uint32_t(k));
        for (const auto& k : wide) list[at++] = k.second;
    };
    if (desc) {
        putValues();
        put(nulls);
        put(none);
    } else {
        put(none);
        put(nulls);
        putValues();
    }
}

}  // namespace

// Sorting by keys read once per record: the same order the record comparison
// gives (every tie broken by record index), at the cost of one read per
// record instead of one per comparison. Taken only when every key is the
// storage's own value or a text the controller compares (the Chinese
// collation among them, whose comparison costs far more than its key), no
// handler compares, and no edited record has to keep its place.
bool TcxCustomDataControllerInfo::FastSort()
{
    // A compare handler or an edited record that must keep its place can only be honoured by
    // CompareRecordsForSort, so the fast path declines.
    TcxCustomDataProvider* p = FController->Provider();
    if (FController->OnCompare || p->EditNeighbourBefore != cxNullEditingRecordIndex ||
        p->EditNeighbourAfter != cxNullEditingRecordIndex)
        return false;
    int entries = FTotalSortingList->Count();
    if (entries == 0) {
        // No key: the order of the records themselves.
        std::sort(FRecordList.begin(), FRecordList.end());
        return true;
    }
    std::vector<KeyKind> kinds;
    std::vector<TcxValueDef*> defs;
    std::vector<bool> desc;
    for (int e = 0; e < entries; ++e) {
        const TcxSortingFieldEntry& en = FTotalSortingList->Items(e);
        // Fields compared by converted value or display text are keyed through the controller's
        // compared values.
        if (en.Field->CompareMode > 0) {
            kinds.push_back(KeyKind::Compared);
            defs.push_back(nullptr);
            desc.push_back(en.SortOrder == soDescending);
            continue;
        }
        TcxValueDef* def = en.Field->ValueDef();
        // Otherwise only a raw, stored value of a known kind can be keyed; anything else goes to
        // QuickSort.
        if (en.Field->CompareMode != -1 || !def || !def->KeepsValue()) return false;
        KeyKind k = KindOf(def->ValueType());
        if (k == KeyKind::None) return false;
        kinds.push_back(k);
        defs.push_back(def);
        desc.push_back(en.SortOrder == soDescending);
    }
    TcxDataStorage* st = FController->Storage();
    // A single numeric key takes the dedicated packed sort.
    if (entries == 1 && kinds[0] != KeyKind::Text && kinds[0] != KeyKind::Compared) {
        SortByNumber(FRecordList, st, defs[0]->CellOffset(), kinds[0], desc[0]);
        return true;
    }
    size_t n = FRecordList.size();
    // Keys are laid out record by record, `entries` per record, and texts use the same layout.
    std::vector<TSortKey> keys(n * size_t(entries));
    std::vector<std::string> texts;
    bool hasText = std::find(kinds.begin(), kinds.end(), KeyKind::Text) != kinds.end() ||
                   std::find(kinds.begin(), kinds.end(), KeyKind::Compared) != kinds.end();
    Variant compared;
    if (hasText) texts.resize(n * size_t(entries));
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* buf = st->PeekRecordBuffer(FRecordList[i]);
        for (int e = 0; e < entries; ++e) {
            TSortKey& k = keys[i * size_t(entries) + size_t(e)];
            if (kinds[size_t(e)] == KeyKind::Compared) {
                // Null (a record without buffer too) before every text; a
                // value that is no text is left to the comparison.
                FController->GetComparedValue(FRecordList[i], FTotalSortingList->Items(e).Field, compared);
                // A Null compared value gets class 1, so it precedes every text.
                if (compared.IsNull()) {
                    k = {1, 0};
                    continue;
                }
                // The controller turns the text into a key whose byte order matches its string
                // comparison; a value that is not a string, or a failed key, makes the fast path
                // decline.
                if (!cxVariants::IsStringVariant(compared) ||
                    !FController->GetCompareStringsKey(compared.RawString(), texts[i * size_t(entries) + size_t(e)]))
                    return false;
                k = {2, 1};
                continue;
            }
            // A record without a buffer gets class 0 for raw-value keys.
            if (!buf) {
                k = {0, 0};
                continue;
            }
            const uint8_t* cell = buf + defs[size_t(e)]->CellOffset();
            if (!cell[0]) {
                k = {1, 0};
                continue;
            }
            const uint8_t* d = cell + 1;
            k.Class = 2;
            switch (kinds[size_t(e)]) {
            case KeyKind::Int16: case KeyKind::Int32: case KeyKind::UInt16: case KeyKind::Bool:
            case KeyKind::Int64: case KeyKind::Double:
                k.Bits = NumberBits(kinds[size_t(e)], d);
                break;
            case KeyKind::Text: {
                const std::string* s;
                // A text cell holds a pointer to its string rather than the characters.
                std::memcpy(&s, d, sizeof(s));
                if (!s) {
                    // A value without text sorts before every text.
                    k.Bits = 0;
                    break;
                }
                // Pure ASCII text is used unchanged; other text is compared by its GBK bytes.
                bool ascii = true;
                for (unsigned char c : *s)
                    if (c >= 0x80) { ascii = false; break; }
                std::string& t = texts[i * size_t(entries) + size_t(e)];
                if (ascii) {
                    t = *s;
                } else {
                    t = Utf8ToGbk(*s);
                    // Characters GBK cannot hold would all read '?': leave such
                    // lists to the record comparison, which orders them apart.
                    if (std::count(t.begin(), t.end(), '?') != std::count(s->begin(), s->end(), '?')) return false;
                }
                // Bits 1 marks a real text; Bits 0 marks a value without one, which orders first
                // within class 2.
                k.Bits = 1;
                break;
            }
            case KeyKind::None: case KeyKind::Compared: break;
            }
        }
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const std::vector<int>& list = FRecordList;
    auto less = [&](int x, int y) {
        for (int e = 0; e < entries; ++e) {
            const TSortKey& a = keys[size_t(x) * size_t(entries) + size_t(e)];
            const TSortKey& b = keys[size_t(y) * size_t(entries) + size_t(e)];
            int c = 0;
            // Class decides first (no buffer, Null, value), then the numeric image, then the text
            // bytes when both sides hold text.
            if (a.Class != b.Class) c = a.Class < b.Class ? -1 : 1;
            else if (a.Class == 2) {
                if (a.Bits != b.Bits) c = a.Bits < b.Bits ? -1 : 1;
                else if ((kinds[size_t(e)] == KeyKind::Text || kinds[size_t(e)] == KeyKind::Compared) && a.Bits == 1) {
                    int r = texts[size_t(x) * size_t(entries) + size_t(e)].compare(
                        texts[size_t(y) * size_t(entries) + size_t(e)]);
                    c = r < 0 ? -1 : (r > 0 ? 1 : 0);
                }
            }
            // A descending key reverses only the key comparison.
            if (c != 0) return desc[size_t(e)] ? c > 0 : c < 0;
        }
        // Equal keys fall back to record index ascending, even for descending keys.
        return list[size_t(x)] < list[size_t(y)];
    };
    if (entries == 1) {
        // One text key: sort (class, text, record) entries held together.
        struct T {
            uint8_t Class;
            std::string Text;
            int Record;
        };
        std::vector<T> v(n);
        bool d0 = desc[0];
        for (size_t i = 0; i < n; ++i) {
            // Class and Bits fold into one rank: no buffer 0, Null 2, value without text 4, text
            // 5. A descending sort reverses both rank and text order but keeps records ascending,
            // the same as `less`.
            uint8_t cls = uint8_t(keys[i].Class * 2 + (keys[i].Class == 2 ? keys[i].Bits : 0));
            // The texts are moved out, since nothing else reads them after this.
            v[i] = {cls, std::move(texts[i]), FRecordList[i]};
        }
        std::sort(v.begin(), v.end(), [d0](const T& a, const T& b) {
            if (a.Class != b.Class) return d0 ? a.Class > b.Class : a.Class < b.Class;
            int c = a.Text.compare(b.Text);
            if (c != 0) return d0 ? c > 0 : c < 0;
            return a.Record < b.Record;
        });
        for (size_t i = 0; i < n; ++i) FRecordList[i] = v[i].Record;
        return true;
    }
    // Positions are sorted rather than records, so keys are looked up by index, and the result is
    // gathered into a new list.
    std::sort(order.begin(), order.end(), less);
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = FRecordList[size_t(order[i])];
    FRecordList.swap(sorted);
    return true;
}

void TcxCustomDataControllerInfo::SortRecords()
{
    // Grouping fields lead the total list, followed by sorted fields not already grouped, so
    // records of one group end up adjacent.
    FTotalSortingList->Clear();
    FTotalSortingList->AddMissingFields(FGroupingList);
    FTotalSortingList->AddMissingFields(FSortingList);
    // In grid mode, or with no records, the list keeps its order.
    if (FController->IsGridMode() || FRecordList.empty()) return;
    PrepareCompareModes();
    // Compare modes are reset whether the sort succeeds or throws.
    try {
        if (!FastSort()) QuickSort(0, int(FRecordList.size()) - 1);
    } catch (...) {
        ResetCompareModes();
        throw;
    }
    ResetCompareModes();
}

void TcxCustomDataControllerInfo::BuildGroups()
{
    FGroups->Clear();
    // The tree remembers which fields built it; SaveExpanding and RemoveField compare against
    // this.
    for (int i = 0; i < FGroupingList->Count(); ++i) FGroups->Fields.push_back(FGroupingList->Items(i).Field);
    int n = int(FRecordList.size()), levels = FGroups->LevelCount();
    if (n == 0 || levels == 0) return;
    std::vector<int> cur(static_cast<size_t>(levels)), first(static_cast<size_t>(levels));
    for (int l = 0; l < levels; ++l) {
        // The first record opens one group per level. An upper level's BeginIndex is the next
        // entry, its first child; the deepest starts at position 0.
        cur[size_t(l)] = FGroups->Add(0, l, l < levels - 1 ? l + 1 : 0);
        first[size_t(l)] = FRecordList[0];
    }
    PrepareCompareModes();
    try {
        int top = 0;
        // Each record is compared with the first record of the current group at each level. The
        // first level that differs closes that group and every deeper one and opens new ones. For
        // keys (A,x),(A,x),(A,y),(B,y), the entries are L0, L1 0..1, L1 2..2, L0, L1 3..3.
        for (int p = 1; p < n; ++p) {
            int r = FRecordList[size_t(p)];
            int l = 0;
            while (l < levels && CompareRecordsByEntry(first[size_t(l)], r, FTotalSortingList->Items(l)) == 0) ++l;
            if (l == levels) continue;
            // Row numbers set here are provisional: every group under one top-level group shares
            // that group's ordinal.
            if (l == 0) ++top;
            for (int lv = l; lv < levels; ++lv) {
                if (lv < levels - 1) {
                    FGroups->Items(cur[size_t(lv)]).EndIndex = FGroups->Count() - 1;
                    cur[size_t(lv)] = FGroups->Add(top, lv, 0);
                    // The new upper group's first child is the entry added next, at the current
                    // count.
                    FGroups->Items(cur[size_t(lv)]).BeginIndex = FGroups->Count();
                } else {
                    FGroups->Items(cur[size_t(lv)]).EndIndex = p - 1;
                    cur[size_t(lv)] = FGroups->Add(top, lv, p);
                }
                first[size_t(lv)] = r;
            }
        }
    } catch (...) {
        ResetCompareModes();
        throw;
    }
    ResetCompareModes();
    // The last open groups are closed: the deepest at the last position, the others at the last
    // entries added.
    FGroups->Items(cur[size_t(levels - 1)]).EndIndex = n - 1;
    if (levels >= 2) FGroups->Items(cur[size_t(levels - 2)]).EndIndex = FGroups->Count() - 1;
    for (int lv = levels - 3; lv >= 0; --lv) FGroups->Items(cur[size_t(lv)]).EndIndex = cur[size_t(lv + 1)];
}

// ---- rows -------------------------------------------------------------------------------------------

void TcxCustomDataControllerInfo::CheckRowIndex(int row)
{
    // A row outside 0..GetRowCount()-1 raises the controller's row-index error.
    if (row < 0 || row >= GetRowCount()) cxDataControllerError(&cxSDataRowIndexError);
}

int TcxCustomDataControllerInfo::GetRowCount()
{
    // Without groups, every listed record is one row.
    if (!IsGrouped()) return int(FRecordList.size());
    int last = FGroups->Count() - 1;
    // The last entry may be hidden, so the row count comes from the group actually shown on its
    // row. An expanded deepest group adds its records: row 4 holding records 10..12 gives 4+3+1 =
    // 8 rows.
    int shown = FGroups->GetShownGroup(FGroups->Items(last).RowIndex, last);
    TcxDataGroupInfo& g = FGroups->Items(shown);
    if (g.Expanded && g.Level == FGroups->LevelCount() - 1) return g.RowIndex + (g.EndIndex - g.BeginIndex + 1) + 1;
    return g.RowIndex + 1;
}

TcxDataControllerRowInfo TcxCustomDataControllerInfo::GetRowInfo(int row)
{
    CheckRowIndex(row);
    TcxDataControllerRowInfo info;
    if (!IsGrouped()) {
        info.RecordIndex = FRecordList[size_t(row)];
        return info;
    }
    int before;
    int g = FGroups->FindByRowIndex(row, before);
    if (g >= 0) {
        info.Level = FGroups->Items(g).Level;
        info.Expanded = FGroups->Items(g).Expanded;
        int pos = FGroups->FirstRecordPosition(g);
        // A group row reports the first record of its range.
        info.RecordIndex = pos >= 0 ? FRecordList[size_t(pos)] : -1;
    } else {
        TcxDataGroupInfo& owner = FGroups->Items(before);
        // Data rows sit one level below the deepest group level.
        info.Level = FGroups->LevelCount();
        // The row's offset below its owning group maps to a position: owner row 4 with BeginIndex
        // 10 puts row 6 at position 11.
        int pos = row + owner.BeginIndex - owner.RowIndex - 1;
        info.RecordIndex = FRecordList[size_t(pos)];
    }
    return info;
}

int TcxCustomDataControllerInfo::GetFilteredIndexByRecordIndex(int record) const
{
    // A linear search; -1 when the record was filtered out.
    for (size_t i = 0; i < FRecordList.size(); ++i)
        if (FRecordList[i] == record) return int(i);
    return -1;
}

int TcxCustomDataControllerInfo::GetDataRowIndex(int group, int position, bool makeVisible)
{
    TcxDataGroupInfo* g = &FGroups->Items(group);
    if (!makeVisible) {
        // Without expanding, a record inside a hidden or collapsed group has no row.
        if (!FGroups->IsShown(group) || !g->Expanded) return -1;
    } else if (FGroups->MakeVisible(group, true)) {
        // When groups had to be expanded, the change is marked so selection rows are redone.
        MarkExpandingChanged();
        g = &FGroups->Items(group);
    }
    // The first record of a group sits on the row right after the group row.
    return g->RowIndex + position - g->BeginIndex + 1;
}

int TcxCustomDataControllerInfo::GetRowIndexByRecordIndex(int record, bool makeVisible)
{
    int p = GetFilteredIndexByRecordIndex(record);
    if (p < 0) return -1;
    if (!IsGrouped()) return p;
    int g = FGroups->DeepestGroupOfPosition(p);
    if (g < 0) return -1;
    // The mark is cleared around the call to detect whether this call expanded anything, then
    // merged back so an earlier mark is kept.
    bool wasMarked = FExpandingChangedMark;
    FExpandingChangedMark = false;
    int row = GetDataRowIndex(g, p, makeVisible);
    bool changed = FExpandingChangedMark;
    FExpandingChangedMark = FExpandingChangedMark || wasMarked;
    // An expansion made here is applied right away through an update.
    if (makeVisible && changed) CheckChanges();
    return row;
}

std::vector<int> TcxCustomDataControllerInfo::AddGroupRecords(int group) const
{
    std::vector<int> out;
    if (group < 0 || group >= FGroups->Count()) return out;
    int deepest = FGroups->LevelCount() - 1;
    const TcxDataGroupInfo& g = const_cast<TcxDataGroups*>(FGroups)->Items(group);
    // A deepest group contributes its own range; an upper group gathers every deepest descendant,
    // found by scanning forward while the level is deeper.
    if (g.Level == deepest) {
        for (int p = g.BeginIndex; p <= g.EndIndex; ++p) out.push_back(FRecordList[size_t(p)]);
        return out;
    }
    for (int i = group + 1; i < FGroups->Count() && const_cast<TcxDataGroups*>(FGroups)->Items(i).Level > g.Level; ++i)
        if (const_cast<TcxDataGroups*>(FGroups)->Items(i).Level == deepest) {
            const TcxDataGroupInfo& d = const_cast<TcxDataGroups*>(FGroups)->Items(i);
            for (int p = d.BeginIndex; p <= d.EndIndex; ++p) out.push_back(FRecordList[size_t(p)]);
        }
    return out;
}

// ---- expansion -------------------------------------------------------------------------------------

void TcxCustomDataControllerInfo::ChangeExpanding(int row, bool expanded, bool recursive)
{
    CheckRowIndex(row);
    // Not grouped, or groups always expanded: expansion cannot change.
    if (!IsGrouped() || FController->Options().Contains(dcoGroupsAlwaysExpanded)) return;
    int before;
    int g = FGroups->FindByRowIndex(row, before);
    if (g >= 0) {
        int level = FGroups->Items(g).Level;
        FGroups->Items(g).Expanded = expanded;
        // Recursive applies the state to every following entry of a deeper level, the group's
        // whole subtree.
        if (recursive)
            for (int i = g + 1; i < FGroups->Count() && FGroups->Items(i).Level > level; ++i)
                FGroups->Items(i).Expanded = expanded;
        FGroups->RenumberRows();
    }
    // The change is marked even when the row is not a group row.
    MarkExpandingChanged();
    // The lock makes the refocus and the expansion change run as one update, at EndUpdate.
    BeginUpdate();
    try {
        // Collapsing can hide the focused row, so focus moves to the row that now shows it.
        if (!expanded) RefocusAfterCollapse();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataControllerInfo::CheckExpandingStates()
{
    uint8_t states = 0;
    // Bit 1 saves expansion after a filter or grouping change; bit 2 saves selected groups when
    // there is a selection and the rows may move.
    if (FController->Options().Contains(dcoSaveExpanding)) {
        if (FChanges & (icFilter | icGrouping)) states |= 1;
        if (FSelection->Count() > 0 && (FChanges & (icFilter | icGrouping | icSorting | icExpanding))) states |= 2;
    }
    SaveExpanding(states);
}

void TcxCustomDataControllerInfo::SaveExpanding(uint8_t states)
{
    // States already saved with the same nonzero bits are kept rather than re-read from a tree
    // that may have changed.
    if (states == FSavedStates && states != 0) return;
    // Saving requires a tree built from the current grouping list and a non-empty record list;
    // otherwise any earlier save is dropped.
    bool matches = FGroups->LevelCount() == FGroupingList->Count() && !FRecordList.empty();
    for (int i = 0; matches && i < FGroupingList->Count(); ++i)
        if (FGroups->Fields[size_t(i)] != FGroupingList->Items(i).Field) matches = false;
    FExpandingInfos.clear();
    FExpandingFields.clear();
    FSavedStates = states;
    if (states == 0 || !matches) return;
    FExpandingFields = FGroups->Fields;
    if (!IsGrouped()) return;
    bool always = FController->Options().Contains(dcoGroupsAlwaysExpanded);
    // visibleDepth is the deepest level reachable through expanded shown groups. Without group
    // selection, groups below a collapsed ancestor are skipped, since their state cannot be seen.
    int visibleDepth = 0;
    for (int i = 0; i < FGroups->Count(); ++i) {
        TcxDataGroupInfo& g = FGroups->Items(i);
        if (g.Level > visibleDepth && !(states & 2)) continue;
        bool shown = g.Level <= visibleDepth;
        if (!shown && !(states & 2)) continue;
        if (shown) visibleDepth = g.Expanded ? g.Level + 1 : g.Level;
        uint8_t state = 0;
        // Expansion is not saved when groups are always expanded, since it is forced back anyway.
        if (g.Expanded && !always && (states & 1)) state |= 1;
        if ((states & 2) && FSelection->FindByGroupIndex(i) >= 0) state |= 2;
        if (state == 0) continue;
        // A group is identified by its level and by the compared value of its first record at that
        // level's field.
        int pos = FGroups->FirstRecordPosition(i);
        if (pos < 0) continue;
        int rec = FRecordList[size_t(pos)];
        // Record indexes past the current count are skipped.
        if (rec >= FController->GetRecordCount()) continue;
        Variant v;
        FController->GetComparedValue(rec, FGroups->Fields[size_t(g.Level)], v);
        FExpandingInfos.push_back({g.Level, v, state});
    }
}

void TcxCustomDataControllerInfo::RestoreExpanding()
{
    bool always = FController->Options().Contains(dcoGroupsAlwaysExpanded);
    // Forced expansion comes first, so saved states cannot collapse anything.
    if (always && IsGrouped()) FGroups->SetAllExpanded(true);
    if (FSavedStates == 0) return;
    // Saved values are applied only when the tree was rebuilt from the same grouping fields.
    if (FExpandingFields == FGroups->Fields) {
        if (IsGrouped()) {
            // Group selection is restored from the saved states; data rows are
            // re-synchronised below.
            for (int i = FSelection->Count() - 1; i >= 0; --i)
                if (FSelection->Items(i).Level == -1) FSelection->DeleteEntry(i);
            TcxDataControllerGroupLocateObject locate(FController);
            TcxValueDefUnboundReader reader;
            for (const TcxDataExpandingInfo& info : FExpandingInfos) {
                // The reader is cut to the info's level before that level's value is stored and
                // read as the locate key.
                reader.TruncateValues(info.GroupLevel);
                locate.SetGroupLevel(info.GroupLevel);
                TcxCustomDataField* f = FGroups->Fields[size_t(info.GroupLevel)];
                if (!f->ValueDef()) continue;
                reader.StoreValue(f->ValueDef(), info.GroupValue);
                locate.ReadKeyValues(&reader);
                int rec = locate.FindRecordIndex();
                if (rec < 0) continue;
                int p = GetFilteredIndexByRecordIndex(rec);
                // The found record's deepest group is followed up to the saved level to reach the
                // group itself.
                int g = p < 0 ? -1 : FGroups->DeepestGroupOfPosition(p);
                while (g >= 0 && FGroups->Items(g).Level > info.GroupLevel) g = FGroups->ParentOf(g);
                if (g < 0) continue;
                if ((info.SavedState & 1) && (FSavedStates & 1)) FGroups->Items(g).Expanded = true;
                // Re-selected groups are appended unsorted; ResyncSelection, which runs whenever
                // bit 2 was saved, sorts them.
                if (info.SavedState & 2) FSelection->InsertEntry(-1, FGroups->Items(g).RowIndex, -1, g);
            }
            // With always-expanded groups, rows were already numbered by SetAllExpanded.
            if (!always) FGroups->RenumberRows();
        }
        if (FSavedStates & 2) ResyncSelection(IsGrouped());
        // An anchor whose row is no longer selected is dropped.
        if (FSelection->AnchorRowIndex != -1) {
            int pos;
            if (!FSelection->FindRowIndex(FSelection->AnchorRowIndex, pos)) FSelection->ClearAnchor();
        }
    } else if (FSavedStates & 2) {
        // Different grouping fields make saved group selections meaningless, so the whole
        // selection goes.
        FSelection->ClearWithAnchor();
    }
}

void TcxCustomDataControllerInfo::ResyncSelection(bool grouped)
{
    TcxDataSelection* sel = FSelection;
    // Entries whose record is no longer listed cannot be shown: they go, so
    // that no entry is ever taken for a group row it is not.
    for (int i = sel->Count() - 1; i >= 0; --i) {
        TcxDataSelectionEntry& e = sel->Items(i);
        if (e.Level == -1) {
            if (e.Index < 0 || e.Index >= FGroups->Count()) sel->DeleteEntry(i);
            continue;
        }
        // For now, data entries hold their record's list position in RowIndex; the grouped pass
        // converts it to a row.
        int p = GetFilteredIndexByRecordIndex(e.Index);
        if (p < 0) sel->DeleteEntry(i);
        else e.RowIndex = p;
    }
    if (!grouped) {
        // In grid mode, entry order is left as is.
        if (!FController->IsGridMode()) sel->SortEntries();
        return;
    }
    // Data rows are kept only inside shown, expanded deepest groups.
    int deepest = FGroups->LevelCount() - 1;
    for (int i = sel->Count() - 1; i >= 0; --i) {
        TcxDataSelectionEntry& e = sel->Items(i);
        if (e.Level == -1) {
            // Group entries take the current row of their group.
            e.RowIndex = FGroups->Items(e.Index).RowIndex;
            continue;
        }
        int g = FGroups->DeepestGroupOfPosition(e.RowIndex);
        if (g < 0 || FGroups->Items(g).Level != deepest || !FGroups->IsShown(g) || !FGroups->Items(g).Expanded) {
            sel->DeleteEntry(i);
            continue;
        }
        TcxDataGroupInfo& gi = FGroups->Items(g);
        // Position to row, as in GetDataRowIndex: group row 4 with BeginIndex 10 puts position 12
        // on row 7.
        e.RowIndex = gi.RowIndex + e.RowIndex - gi.BeginIndex + 1;
    }
    sel->SortEntries();
}

void TcxCustomDataControllerInfo::UpdateSelectionRows()
{
    for (int i = 0; i < FSelection->Count(); ++i) {
        TcxDataSelectionEntry& e = FSelection->Items(i);
        // Group entries past the tree and records without a visible row get -1 and are removed
        // below; nothing is expanded for them.
        if (e.Level == -1) e.RowIndex = e.Index < FGroups->Count() ? FGroups->Items(e.Index).RowIndex : -1;
        else e.RowIndex = GetRowIndexByRecordIndex(e.Index, false);
    }
    for (int i = FSelection->Count() - 1; i >= 0; --i)
        if (FSelection->Items(i).RowIndex < 0) FSelection->DeleteEntry(i);
    FSelection->SortEntries();
}

// ---- focus ----------------------------------------------------------------------------------------

int TcxCustomDataControllerInfo::GetFocusedRecordIndex()
{
    int row = FFocusingInfo->RowIndex;
    // An out-of-range focused row yields no record.
    if (row < 0 || row >= GetRowCount()) return -1;
    return GetRowInfo(row).RecordIndex;
}

bool TcxCustomDataControllerInfo::CanFocusRow(int row)
{
    // Row -1 asks whether focus may be removed.
    return FController->CanFocusRecord(row == -1 ? -1 : GetRowInfo(row).RecordIndex);
}

void TcxCustomDataControllerInfo::UpdateFocusingRecord()
{
    FFocusingInfo->RecomputeFromRow();
    // When the focused row no longer shows the controller's focused record, the record's row is
    // looked up, expanding groups if needed; a result past the end clears the focus row.
    if (FFocusingInfo->RowIndex != -1 && GetRowInfo(FFocusingInfo->RowIndex).RecordIndex != FFocusingInfo->RecordIndex) {
        FFocusingInfo->RowIndex = FindFocusedRow(false);
        if (FFocusingInfo->RowIndex >= GetRowCount()) FFocusingInfo->RowIndex = -1;
    }
}

void TcxCustomDataControllerInfo::ChangeFocusedRow(int row, bool forced)
{
    int count = GetRowCount();
    // The row is clamped to -1..count-1: with 5 rows, 9 becomes 4; with none, any row becomes -1.
    if (row < -1) row = -1;
    if (row >= count) row = count - 1;
    if (row == FFocusingInfo->RowIndex) return;
    FFocusingMark = true;
    // The previous focus is saved only at the start of a batch, so it refers to the focus before
    // all pending moves.
    if (!(FChanges & icFocusedRecord)) FPrevFocusingInfo->Assign(FFocusingInfo);
    bool allowed = false;
    // The finish step runs on success and on failure. It clamps both rows and recomputes the
    // record when focus moved or a previous row existed, and reports only a real change.
    auto finish = [&] {
        if (FPrevFocusingInfo->RowIndex >= GetRowCount()) FPrevFocusingInfo->RowIndex = -1;
        if (FFocusingInfo->RowIndex >= GetRowCount()) FFocusingInfo->RowIndex = -1;
        if (allowed || FPrevFocusingInfo->RowIndex != -1) UpdateFocusingRecord();
        if (!FFocusingInfo->IsEqual(FPrevFocusingInfo)) {
            FChanges |= icFocusedRecord | icFocusedRow;
            FController->ResetNewItemRowFocusing();
            FController->SetFocusedSelected(true);
        }
        FFocusingMark = false;
    };
    try {
        allowed = forced || CanFocusRow(row);
        if (allowed) {
            // The controller hears of the move before the row is stored; if it throws, the old row
            // stays.
            FController->FocusedRowChanging(row);
            FFocusingInfo->RowIndex = row;
        }
    } catch (...) {
        allowed = false;
        finish();
        throw;
    }
    finish();
}

void TcxCustomDataControllerInfo::SetFocusedRowIndex(int row)
{
    ChangeFocusedRow(row, false);
    // The focus change is applied as its own update.
    CheckChanges();
}

int TcxCustomDataControllerInfo::ShowGroupRow(int group, int level)
{
    int g = group;
    while (FGroups->Items(g).Level != level) {
        int parent = FGroups->ParentOf(g);
        // Climbing stops where g is not its parent's first child, because only a first child
        // shares its first record with the parent.
        if (parent < 0 || parent + 1 != g) break;   // only while g is its parent's first child
        g = parent;
        if (level >= 0 && FGroups->Items(g).Level == level) break;
    }
    // Ancestors are expanded but the group itself is not, so the focused group row shows without
    // opening it.
    if (FGroups->MakeVisible(g, false)) MarkExpandingChanged();
    return FGroups->Items(g).RowIndex;
}

int TcxCustomDataControllerInfo::FindFocusedRow(bool keep)
{
    int rec = FFocusingInfo->RecordIndex;
    if (rec < 0) return -1;
    int p = GetFilteredIndexByRecordIndex(rec);
    if (p < 0) return -1;
    if (!IsGrouped()) return p;
    int g = FGroups->DeepestGroupOfPosition(p);
    if (g < 0) return -1;
    int dataLevel = FGroups->LevelCount();
    int level = FFocusingInfo->Level;
    TcxDataGroupInfo& gi = FGroups->Items(g);
    // keep never expands. Focus falls back to the nearest shown group row at or above the focused
    // level, which is what a collapse needs.
    if (keep) {
        bool shown = FGroups->IsShown(g);
        if (level == dataLevel) {
            if (shown && gi.Expanded) return gi.RowIndex + p - gi.BeginIndex + 1;
            level = gi.Level;
        }
        if (level < 0 && shown) return gi.RowIndex;
        // The shown ancestor (or the group itself) at that level.
        int a = g;
        while (a >= 0 && FGroups->Items(a).Level > std::max(level, 0)) a = FGroups->ParentOf(a);
        if (a < 0) return -1;
        int s = FGroups->GetShownGroup(FGroups->Items(a).RowIndex, a);
        return FGroups->Items(s).RowIndex;
    }
    // Focus at a group level on the group's first record goes to that group's row; any other focus
    // goes to the record's data row, expanding as needed.
    if (level >= 0 && level < dataLevel && p == gi.BeginIndex) return ShowGroupRow(g, level);
    if (level == -1 && p == gi.BeginIndex) return ShowGroupRow(g, -1);
    return GetDataRowIndex(g, p, true);
}

void TcxCustomDataControllerInfo::CheckFocusedRow()
{
    int r = FindFocusedRow(false);
    int focused = FFocusingInfo->RowIndex;
    int count = GetRowCount();
    // Focus moves, forced, only when the current row no longer shows the focused record; otherwise
    // the row stays even if another row also maps there.
    if (r != focused &&
        (focused < 0 || focused >= count || GetRowInfo(focused).RecordIndex != FFocusingInfo->RecordIndex))
        ChangeFocusedRow(r, true);
    // A previous row past the new end is cleared.
    if ((FChanges & icFocusedRecord) && FPrevFocusingInfo->RowIndex >= GetRowCount()) FPrevFocusingInfo->RowIndex = -1;
}

void TcxCustomDataControllerInfo::RefocusAfterCollapse()
{
    // Searching with keep set leaves collapsed groups collapsed.
    int r = FindFocusedRow(true);
    if (r != FFocusingInfo->RowIndex) ChangeFocusedRow(r, false);
}

void TcxCustomDataControllerInfo::CheckFocusTopRow()
{
    if (!FController->Options().Contains(dcoFocusTopRowAfterSorting)) return;
    // Focus jumps to the top only after a requested sort, regroup or reload.
    if (!FController->GroupingRequested && !FController->SortingRequested && !FController->Reloaded) return;
    FController->Reloaded = false;
    // Clearing the focus first makes row 0 count as a change.
    FFocusingInfo->Reset();
    ChangeFocusedRow(0, false);
    if (FSelection->Count() > 0) FSelection->ClearWithAnchor();
}

// ---- selection ------------------------------------------------------------------------------------

void TcxCustomDataControllerInfo::ChangeRowSelection(int row, bool selected)
{
    CheckRowIndex(row);
    int pos;
    // On a miss, pos is where a new entry keeps the order.
    if (FSelection->FindRowIndex(row, pos)) {
        if (!selected) FSelection->RemoveEntry(pos);
    } else if (selected && FController->CanSelectRow(row)) {
        int before;
        int g = IsGrouped() ? FGroups->FindByRowIndex(row, before) : -1;
        if (g >= 0) {
            FSelection->AddEntry(pos, row, -1, g);
        } else {
            TcxDataControllerRowInfo info = GetRowInfo(row);
            FSelection->AddEntry(pos, row, info.Level, info.RecordIndex);
        }
    }
    CheckChanges();
}

void TcxCustomDataControllerInfo::ClearSelection()
{
    FSelection->ClearAllEntries();
    CheckChanges();
}

bool TcxCustomDataControllerInfo::IsRowSelected(int row)
{
    CheckRowIndex(row);
    int pos;
    return FSelection->FindRowIndex(row, pos);
}

// ---- the grouping interface ------------------------------------------------------------------------

void TcxDataControllerGroups::ChangeGroupIndex(int item, int position)
{
    FController->CheckItemRange(item);
    TcxCustomDataField* f = FController->GetItemField(item);
    // Moving a field to the position it already holds, or removing an ungrouped field, does
    // nothing and requests no regroup.
    if (FController->Info()->GroupingList()->Find(f) == position) return;
    if (position < 0 && FController->Info()->GroupingList()->Find(f) < 0) return;
    // The request flag makes NotifyChanges report dcfGrouping.
    FController->GroupingRequested = true;
    FController->Info()->ChangeGroupIndex(f, position);
}

void TcxDataControllerGroups::ChangeExpanding(int row, bool expanded, bool recursive)
{
    FController->Info()->ChangeExpanding(row, expanded, recursive);
}

void TcxDataControllerGroups::FullExpand()
{
    TcxCustomDataControllerInfo* info = FController->Info();
    if (!info->IsGrouped()) return;
    // Expansion takes effect through the update that CheckChanges runs.
    info->Groups()->SetAllExpanded(true);
    info->MarkExpandingChanged();
    info->CheckChanges();
}

void TcxDataControllerGroups::FullCollapse()
{
    TcxCustomDataControllerInfo* info = FController->Info();
    if (!info->IsGrouped()) return;
    info->Groups()->SetAllExpanded(false);
    info->MarkExpandingChanged();
    // The lock applies the collapse and the refocus as one update.
    info->BeginUpdate();
    info->RefocusAfterCollapse();
    info->EndUpdate();
}

int TcxDataControllerGroups::GetGroupingItemCount() { return FController->Info()->GroupingList()->Count(); }

int TcxDataControllerGroups::GetGroupingItemIndex(int level)
{
    auto* list = FController->Info()->GroupingList();
    if (level < 0 || level >= list->Count()) return -1;
    // The field's own index is returned for the grouping level, or -1 for a level outside the
    // list.
    return list->Items(level).Field->Index();
}

int TcxDataControllerGroups::GetItemGroupIndex(int item)
{
    FController->CheckItemRange(item);
    return FController->Info()->GroupingList()->Find(FController->GetItemField(item));
}

int TcxDataControllerGroups::GetGroupIndexByRowIndex(int row)
{
    TcxCustomDataControllerInfo* info = FController->Info();
    if (!info->IsGrouped() || row < 0 || row >= info->GetRowCount()) return -1;
    int before;
    int g = info->Groups()->FindByRowIndex(row, before);
    // A data row yields the deepest group that owns it.
    return g >= 0 ? g : before;
}

int TcxDataControllerGroups::GetLevelByGroupIndex(int group)
{
    TcxDataGroups* groups = FController->Info()->Groups();
    return group >= 0 && group < groups->Count() ? groups->Items(group).Level : -1;
}

int TcxDataControllerGroups::GetChildCount(int group)
{
    TcxDataGroups* groups = FController->Info()->Groups();
    int deepest = groups->LevelCount() - 1;
    int n = 0;
    // Group -1 stands for the root, whose children are the top-level groups.
    if (group == -1) {
        for (int i = 0; i < groups->Count(); ++i)
            if (groups->Items(i).Level == 0) ++n;
        return n;
    }
    if (group < 0 || group >= groups->Count()) return 0;
    TcxDataGroupInfo& g = groups->Items(group);
    // A deepest group's children are its records; an upper group counts only entries one level
    // deeper inside its subtree.
    if (g.Level == deepest) return g.EndIndex - g.BeginIndex + 1;
    for (int i = group + 1; i < groups->Count() && groups->Items(i).Level > g.Level; ++i)
        if (groups->Items(i).Level == g.Level + 1) ++n;
    return n;
}

int TcxDataControllerGroups::GetChildGroupIndex(int group, int n)
{
    TcxDataGroups* groups = FController->Info()->Groups();
    if (n < 0) return -1;
    // Group -1 looks for level 0 starting at entry 0; an invalid group or a level past the deepest
    // returns -1.
    int level = group == -1 ? 0 : (group >= 0 && group < groups->Count() ? groups->Items(group).Level + 1 : -1);
    if (level < 0 || level >= groups->LevelCount()) return -1;
    for (int i = group + 1; i < groups->Count(); ++i) {
        int l = groups->Items(i).Level;
        // Reaching a shallower entry means the group's subtree has ended.
        if (l < level) break;
        if (l == level && n-- == 0) return i;
    }
    return -1;
}

int TcxDataControllerGroups::GetChildRecordIndex(int group, int n)
{
    TcxDataGroups* groups = FController->Info()->Groups();
    if (group < 0 || group >= groups->Count()) return -1;
    TcxDataGroupInfo& g = groups->Items(group);
    // Only deepest groups hold records, and n must lie within 0..count-1.
    if (g.Level != groups->LevelCount() - 1 || n < 0 || n > g.EndIndex - g.BeginIndex) return -1;
    return FController->Info()->GetFilteredRecordIndex(g.BeginIndex + n);
}

void TcxDataControllerGroups::AddGroupRecords(std::vector<int>& list, int group)
{
    std::vector<int> r = FController->Info()->AddGroupRecords(group);
    list.insert(list.end(), r.begin(), r.end());
}

void TcxDataControllerGroups::AddRowRecords(std::vector<int>& list, int row)
{
    // For a data row this yields all records of its owning group; an invalid row yields nothing.
    AddGroupRecords(list, GetGroupIndexByRowIndex(row));
}
