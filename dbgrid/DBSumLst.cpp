/*
 * Keeps running sums, averages and counts over a data set's records and updates them as records
 * are edited, inserted, posted and deleted, instead of rereading the whole set each time. The
 * producer hooks the set's edit, insert, post, delete, open, close, cancel and scroll events,
 * keeps the handlers it replaced and calls them from its own, and puts them back on unhook. Each
 * TDBSum holds the active record's earlier share, taken on edit or insert and swapped for the new
 * share on post, and a delete's share is noted before the delete and taken off after it. A full
 * pass runs when the set opens, its filter changes or its master moves. For sets that are not
 * sequenced, an optional bookmark list in the set's order gives record numbers and a count. Item
 * changes reach the producer through the collection and cause a full recalculation; Changed tells
 * SumListChanged listeners.
 */
#include "DBSumLst.h"

#include "GridPlatformEh.h"
#include "TextUtils.h"

#include <algorithm>

QZ_CLASS_IMPL(TDBSum, TCollectionItem)
QZ_CLASS_IMPL(TDBSumCollection, TCollection)
QZ_CLASS_IMPL(TDBSumListProducer, TPersistent)
QZ_CLASS_IMPL(TDBGridEhSumList, TDBSumListProducer)

namespace {

// Every aggregate is a Currency, so each field value passes through double into that fixed-point
// type.
Currency Cur(double d) { return Currency::FromDouble(d); }

// The field an item reads on the active record (null for a count over records).
TField* SumField(TDataSet* ds, const TDBSum* s)
{
    // An empty name gives null, which the count paths read as counting every record rather than
    // the non-null values of a field.
    if (s->FieldName().empty()) return nullptr;
    return ds->FieldByName(s->FieldName());
}

void RecomputeAverage(TDBSum* s)
{
    // Gives zero when no non-null value was seen; for example an AvgSum of 30 over 4 values gives
    // 7.5.
    s->AggregateValue = s->ValueCount == 0 ? Currency() : Cur(s->AvgSum.ToDouble() / s->ValueCount);
}

// The contribution of the active record to an item, as the edit handlers take it.
void TakeRecordValue(TDataSet* ds, TDBSum* s, bool inserting)
{
    TField* f = SumField(ds, s);
    switch (s->GroupOperation()) {
    case goSum:
    case goAvg:
        // An inserted record has no share in the sums yet, so its earlier share is zero and its
        // earlier value null; an edited record's current value is its share, which HandleAfterPost
        // later takes off.
        if (inserting) {
            s->RecordValue = Currency();
            s->PrevFieldValue = Null();
        } else {
            s->RecordValue = f->IsNull() ? Currency() : Cur(f->AsFloat());
            s->PrevFieldValue = f->Value();
        }
        break;
    case goCount:
        // A count over records treats an inserted record as uncounted (0) and an edited one as
        // counted (1); a field count gives 1 only for a non-null value.
        if (!f) s->RecordValue = Currency::FromInt(inserting ? 0 : 1);
        else s->RecordValue = Currency::FromInt(f->IsNull() ? 0 : 1);
        break;
    }
}

} // namespace

// ---- TDBSum ------------------------------------------------------------------------------

void TDBSum::SetFieldName(const std::string& v)
{
    // An unchanged value returns early, so the collection is not told of a change and no
    // recalculation follows.
    if (v == FFieldName) return;
    FFieldName = v;
    Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation v)
{
    if (v == FGroupOperation) return;
    FGroupOperation = v;
    Changed(false);
}

void TDBSum::Assign(TPersistent* source)
{
    // Goes through the setters, so each may report a change, and copies RecordValue and
    // AggregateValue but not AvgSum, ValueCount or the pending-delete values.
    if (auto* s = dynamic_cast<TDBSum*>(source)) {
        SetGroupOperation(s->GroupOperation());
        SetFieldName(s->FieldName());
        RecordValue = s->RecordValue;
        AggregateValue = s->AggregateValue;
        return;
    }
    TCollectionItem::Assign(source);
}

// ---- TDBSumCollection ------------------------------------------------------------------------

TDBSumCollection::TDBSumCollection(TDBSumListProducer* producer)
    : TCollection(TDBSum::StaticClass()), FProducer(producer)
{
}

TDBSumCollection::~TDBSumCollection()
{
    // The producer is cleared first, so items removed during destruction no longer reach it
    // through Update.
    FProducer = nullptr;
    Clear();
}

TDBSum* TDBSumCollection::FindSum(TGroupOperation op, const std::string& fieldName) const
{
    for (int i = 0; i < Count(); ++i) {
        TDBSum* s = Items(i);
        // Names match ignoring case, and the first item with that operation and name is returned.
        if (s->GroupOperation() == op && AnsiSameText(s->FieldName(), fieldName)) return s;
    }
    return nullptr;
}

TPersistent* TDBSumCollection::GetOwner() const { return FProducer; }

void TDBSumCollection::Update(TCollectionItem*)
{
    // Any item change leads to a full recalculation through the producer.
    if (FProducer) FProducer->Update();
}

// ---- TDBSumListProducer ---------------------------------------------------------------------

TDBSumListProducer::TDBSumListProducer(TComponent* owner)
    : FOwner(owner), FSums(std::make_unique<TDBSumCollection>(this))
{
}

TDBSumListProducer::~TDBSumListProducer()
{
    // The set's events are given back before the items go, so no hooked handler can reach the
    // items afterwards.
    FActive = false;
    UnhookDataSetEvents();
    FSums.reset();
}

bool TDBSumListProducer::CanWork() const
{
    // Work is held off while the owner loads or is destroyed, and at design time unless working
    // while designing was allowed.
    if (FOwner && FOwner->ComponentState().Contains(csLoading)) return false;
    if (FOwner && FOwner->ComponentState().Contains(csDestroying)) return false;
    if (FOwner && FOwner->ComponentState().Contains(csDesigning) && !FWorksWhileDesigning) return false;
    return true;
}

std::vector<TDBSum*> TDBSumListProducer::TakingPart() const
{
    // Built afresh on each call, so handlers see each item's current TakesPart state.
    std::vector<TDBSum*> r;
    for (int i = 0; i < FSums->Count(); ++i)
        if (FSums->Items(i)->TakesPart()) r.push_back(FSums->Items(i));
    return r;
}

void TDBSumListProducer::Changed()
{
    if (SumListChanged) SumListChanged(this);
}

void TDBSumListProducer::Update()
{
    // Only loading and destroying are checked here; RecalculateAll applies its own conditions.
    if (FOwner && (FOwner->ComponentState().Contains(csLoading) ||
                   FOwner->ComponentState().Contains(csDestroying)))
        return;
    RecalculateAll();
}

void TDBSumListProducer::StartProduce(bool recalc)
{
    // The active state is stored even when work is held off, so AfterOwnerLoaded can start
    // production from it later.
    FActive = true;
    if (!CanWork()) return;
    HookDataSetEvents();
    if (recalc) RecalculateAll();
}

void TDBSumListProducer::StopProduce(bool reset)
{
    FActive = false;
    if (!CanWork()) return;
    UnhookDataSetEvents();
    if (reset) ResetSums();
}

void TDBSumListProducer::SetActive(bool v)
{
    if (v == FActive) return;
    if (v) StartProduce(true);
    else StopProduce(true);
}

void TDBSumListProducer::SetDataSet(TDataSet* v)
{
    if (v == FDataSet.Get()) return;
    // While work is held off only the pointer changes; otherwise production stops on the old set,
    // resetting its sums and restoring its events, and restarts on the new set if it was running.
    if (!CanWork()) {
        FDataSet = v;
        return;
    }
    bool wasActive = FActive;
    StopProduce(true);
    FDataSet = v;
    if (wasActive) StartProduce(true);
}

void TDBSumListProducer::SetExternalRecalc(bool v)
{
    if (v == FExternalRecalc) return;
    // With external recalculation on, the pass is skipped: sums are reset and only OnRecalcAll
    // runs.
    FExternalRecalc = v;
    RecalculateAll();
}

void TDBSumListProducer::AfterOwnerLoaded()
{
    // Starts production once loading has ended, when a set was given and Active was stored as
    // true.
    if (FDataSet && FActive) StartProduce(true);
}

void TDBSumListProducer::HookDataSetEvents()
{
    TDataSet* ds = FDataSet.Get();
    // The FHooked check matters: hooking twice would store this object's own handlers as the
    // previous ones, and each handler would then call itself.
    if (!ds || FHooked) return;
    FAfterEdit = ds->AfterEdit;
    FAfterInsert = ds->AfterInsert;
    FAfterOpen = ds->AfterOpen;
    FAfterPost = ds->AfterPost;
    FAfterScroll = ds->AfterScroll;
    FBeforeDelete = ds->BeforeDelete;
    FAfterDelete = ds->AfterDelete;
    FAfterClose = ds->AfterClose;
    FAfterCancel = ds->AfterCancel;
    ds->AfterEdit = [this](TDataSet* d) { HandleAfterEdit(d); };
    ds->AfterInsert = [this](TDataSet* d) { HandleAfterInsert(d); };
    ds->AfterOpen = [this](TDataSet* d) { HandleAfterOpen(d); };
    ds->AfterPost = [this](TDataSet* d) { HandleAfterPost(d); };
    ds->AfterScroll = [this](TDataSet* d) { HandleAfterScroll(d); };
    ds->BeforeDelete = [this](TDataSet* d) { HandleBeforeDelete(d); };
    ds->AfterDelete = [this](TDataSet* d) { HandleAfterDelete(d); };
    ds->AfterClose = [this](TDataSet* d) { HandleAfterClose(d); };
    ds->AfterCancel = [this](TDataSet* d) { HandleAfterCancel(d); };
    // A detail set's records change with its master's record: the sums follow.
    if (TDataSet* master = GridPlatformEh::MasterDataSetOf(ds, "MasterSource"); master && master != ds) {
        // Only the master's AfterScroll is taken, and its previous handler is kept and restored
        // like the others.
        FMasterDataSet = master;
        FMasterAfterScroll = master->AfterScroll;
        master->AfterScroll = [this](TDataSet* d) { HandleMasterAfterScroll(d); };
    }
    FHooked = true;
}

void TDBSumListProducer::UnhookDataSetEvents()
{
    TDataSet* ds = FDataSet.Get();
    if (!FHooked) return;
    if (ds) {
        ds->AfterEdit = FAfterEdit;
        ds->AfterInsert = FAfterInsert;
        ds->AfterOpen = FAfterOpen;
        ds->AfterPost = FAfterPost;
        ds->AfterScroll = FAfterScroll;
        ds->BeforeDelete = FBeforeDelete;
        ds->AfterDelete = FAfterDelete;
        ds->AfterClose = FAfterClose;
        ds->AfterCancel = FAfterCancel;
    }
    if (TDataSet* master = FMasterDataSet.Get()) master->AfterScroll = FMasterAfterScroll;
    // The bookmark list and search position belong to the set being left, so they are dropped with
    // the saved handlers.
    FAfterEdit = FAfterInsert = FAfterOpen = FAfterPost = FAfterScroll = FBeforeDelete = FAfterDelete =
        FAfterClose = FAfterCancel = FMasterAfterScroll = nullptr;
    FMasterDataSet = nullptr;
    FHooked = false;
    FVirtualBookmarks.clear();
    FLastFoundIndex = -1;
    FInsertedWithoutBookmark = false;
}

void TDBSumListProducer::ResetSums()
{
    for (int i = 0; i < FSums->Count(); ++i) {
        TDBSum* s = FSums->Items(i);
        s->AggregateValue = s->RecordValue = s->AvgSum = Currency();
        s->ValueCount = 0;
    }
    Changed();
}

void TDBSumListProducer::RecalculateAll()
{
    TDataSet* ds = FDataSet.Get();
    // FInRecalc stops reentry, for instance from the AfterScroll that First and Next raise during
    // the pass, which HandleAfterScroll also ignores.
    if (!CanWork() || !FActive || !ds || !ds->Active() || !FHooked || FInRecalc) return;
    ResetSums();
    FLastFoundIndex = -1;
    if (OnRecalcAll) OnRecalcAll(this);
    FInRecalc = true;
    try {
        if (!FExternalRecalc) {
            // The bookmark list is only built for a set that is not sequenced and only when
            // virtual records are on.
            const bool listBookmarks = !ds->IsSequenced() && FVirtualRecords;
            // The walk is skipped when no item takes part and no bookmark list is needed.
            if (!TakingPart().empty() || listBookmarks) {
                // The pass walks the whole set; the user stays on the record
                // he was on, and the set's controls come back even when the
                // pass fails.
                ds->DisableControls();
                TBookmark here = ds->Bookmark();
                FVirtualBookmarks.clear();
                try {
                    ds->First();
                    while (!ds->Eof()) {
                        if (listBookmarks) FVirtualBookmarks.push_back(ds->Bookmark());
                        for (TDBSum* s : TakingPart()) {
                            TField* f = SumField(ds, s);
                            switch (s->GroupOperation()) {
                            case goSum:
                                if (!f->IsNull()) s->AggregateValue += Cur(f->AsFloat());
                                break;
                            case goAvg:
                                if (!f->IsNull()) {
                                    s->AvgSum += Cur(f->AsFloat());
                                    ++s->ValueCount;
                                }
                                break;
                            case goCount:
                                // A count over records adds one per record; a field count adds one
                                // only for a non-null value.
                                if (!f || !f->IsNull()) s->AggregateValue += Currency::FromInt(1);
                                break;
                            }
                        }
                        ds->Next();
                    }
                    // Returns to the starting record, or to the first when there was no bookmark
                    // or it is no longer valid.
                    if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
                    else ds->First();
                } catch (...) {
                    // A failed pass leaves an incomplete list, so it is dropped; the position is
                    // restored if possible, controls come back, and the exception goes on to the
                    // outer handler.
                    FVirtualBookmarks.clear();
                    if (!here.empty() && ds->BookmarkValid(here)) {
                        try { ds->GotoBookmark(here); } catch (...) {}
                    }
                    ds->EnableControls();
                    throw;
                }
                ds->EnableControls();
                // Averages are worked out once, after the walk, from AvgSum and ValueCount.
                for (int i = 0; i < FSums->Count(); ++i) {
                    TDBSum* s = FSums->Items(i);
                    if (s->TakesPart() && s->GroupOperation() == goAvg) RecomputeAverage(s);
                }
            }
            if (OnAfterRecalcAll) OnAfterRecalcAll(this);
        }
    } catch (...) {
        // The filter state is noted even on failure, so HandleAfterScroll does not start the same
        // failing pass again on every scroll.
        FLastFilter = ds->Filter();
        FLastFiltered = ds->Filtered();
        FInRecalc = false;
        Changed();
        throw;
    }
    FLastFilter = ds->Filter();
    FLastFiltered = ds->Filtered();
    FInRecalc = false;
    Changed();
}

void TDBSumListProducer::HandleAfterEdit(TDataSet* ds)
{
    if (!FActive) return;
    for (TDBSum* s : TakingPart()) TakeRecordValue(ds, s, false);
    if (FAfterEdit) FAfterEdit(ds);
}

void TDBSumListProducer::HandleAfterInsert(TDataSet* ds)
{
    if (FActive)
        for (TDBSum* s : TakingPart()) TakeRecordValue(ds, s, true);
    if (UsesVirtualRecords()) {
        // Most sets give the new record its bookmark only when it is posted.
        TBookmark b = ds->Bookmark();
        if (b.empty()) FInsertedWithoutBookmark = true;
        else FVirtualBookmarks.push_back(b);
    }
    if (FAfterInsert) FAfterInsert(ds);
}

void TDBSumListProducer::HandleAfterPost(TDataSet* ds)
{
    if (FActive) {
        for (TDBSum* s : TakingPart()) {
            TField* f = SumField(ds, s);
            switch (s->GroupOperation()) {
            case goSum:
                // Post swaps the old share for the new: a sum of 100 whose record held 20 and now
                // holds 35 becomes 100 + 35 - 20 = 115; if the field became null it becomes 80.
                if (f->IsNull()) s->AggregateValue -= s->RecordValue;
                else s->AggregateValue += Cur(f->AsFloat()) - s->RecordValue;
                break;
            case goAvg:
                if (f->IsNull()) {
                    s->AvgSum -= s->RecordValue;
                    // ValueCount moves only when the field crosses between null and non-null: null
                    // to a value adds one, a value to null takes one away.
                    if (!s->PrevFieldValue.IsNull()) --s->ValueCount;
                } else {
                    s->AvgSum += Cur(f->AsFloat()) - s->RecordValue;
                    if (s->PrevFieldValue.IsNull()) ++s->ValueCount;
                }
                RecomputeAverage(s);
                break;
            case goCount:
                if (f && f->IsNull()) s->AggregateValue -= s->RecordValue;
                else s->AggregateValue += Currency::FromInt(1) - s->RecordValue;
                break;
            }
            // Cleared so the next edit or insert takes a fresh share.
            s->RecordValue = Currency();
            s->PrevFieldValue = Null();
        }
        // A record inserted without a bookmark now has one and is placed in order in the list.
        if (UsesVirtualRecords() && FInsertedWithoutBookmark) InsertVirtualBookmark(ds->Bookmark());
        FInsertedWithoutBookmark = false;
        Changed();
    }
    if (FAfterPost) FAfterPost(ds);
}

// The record's share is noted before the delete and taken off only after
// it: a data set that refuses the delete leaves the sums as they were.
void TDBSumListProducer::HandleBeforeDelete(TDataSet* ds)
{
    // The previous handler runs first; if it raises, the delete stops before any share is noted.
    if (FBeforeDelete) FBeforeDelete(ds);
    FDeletePending = false;
    FDeletingIndex = -1;
    if (!FActive) return;
    // Found while the record still exists: a deleted bookmark no longer compares.
    if (UsesVirtualRecords()) FDeletingIndex = FindVirtualBookmark(ds->Bookmark());
    for (TDBSum* s : TakingPart()) {
        TField* f = SumField(ds, s);
        switch (s->GroupOperation()) {
        case goSum:
        case goAvg:
            s->PendingDelete = f->IsNull() ? Currency() : Cur(f->AsFloat());
            // Only a non-null sum or average value was counted in ValueCount, so only that one is
            // taken off it.
            s->PendingDeleteCounted = !f->IsNull();
            break;
        case goCount:
            s->PendingDelete = Currency::FromInt(!f || !f->IsNull() ? 1 : 0);
            s->PendingDeleteCounted = false;
            break;
        }
    }
    FDeletePending = true;
}

void TDBSumListProducer::HandleAfterDelete(TDataSet* ds)
{
    if (FActive && FDeletePending) {
        for (TDBSum* s : TakingPart()) {
            switch (s->GroupOperation()) {
            case goSum:
            case goCount:
                s->AggregateValue -= s->PendingDelete;
                break;
            case goAvg:
                s->AvgSum -= s->PendingDelete;
                if (s->PendingDeleteCounted) --s->ValueCount;
                RecomputeAverage(s);
                break;
            }
            s->PendingDelete = Currency();
        }
        // The deleted record's entry is removed and the search position kept inside the shorter
        // list: deleting index 4 of 5 entries leaves 4 entries and position min(4, 3) = 3.
        if (FDeletingIndex >= 0 && FDeletingIndex < int(FVirtualBookmarks.size())) {
            FVirtualBookmarks.erase(FVirtualBookmarks.begin() + FDeletingIndex);
            FLastFoundIndex = std::min(FDeletingIndex, int(FVirtualBookmarks.size()) - 1);
        }
        Changed();
    }
    FDeletePending = false;
    FDeletingIndex = -1;
    if (FAfterDelete) FAfterDelete(ds);
}

void TDBSumListProducer::HandleAfterOpen(TDataSet* ds)
{
    if (FActive) RecalculateAll();
    if (FAfterOpen) FAfterOpen(ds);
}

void TDBSumListProducer::HandleAfterClose(TDataSet* ds)
{
    if (FActive) {
        // FInRecalc is cleared as well, so a closed set cannot leave later passes blocked.
        ResetSums();
        FInRecalc = false;
    }
    FVirtualBookmarks.clear();
    FLastFoundIndex = -1;
    FInsertedWithoutBookmark = false;
    if (FAfterClose) FAfterClose(ds);
}

void TDBSumListProducer::HandleAfterCancel(TDataSet* ds)
{
    if (FAfterCancel) FAfterCancel(ds);
    // A cancelled insert never reaches post, so its deferred bookmark is forgotten.
    FInsertedWithoutBookmark = false;
}

void TDBSumListProducer::HandleAfterScroll(TDataSet* ds)
{
    if (FAfterScroll) FAfterScroll(ds);
    if (!FActive || FInRecalc) return;
    // Scrolling also catches filter changes: a switch of Filtered, or new filter text while
    // filtered, starts a full pass.
    if (ds->Filtered() != FLastFiltered || (ds->Filtered() && ds->Filter() != FLastFilter)) RecalculateAll();
}

void TDBSumListProducer::HandleMasterAfterScroll(TDataSet* master)
{
    if (FMasterAfterScroll) FMasterAfterScroll(master);
    // A detail set holds other records after its master moves, so the sums are rebuilt in full.
    if (FActive && !FInRecalc) RecalculateAll();
}

// ---- virtual record numbers --------------------------------------------------------------------

void TDBSumListProducer::SetVirtualRecords(bool v)
{
    if (v == FVirtualRecords) return;
    FVirtualRecords = v;
    // Turning the numbering on needs the bookmark list, which only a full pass builds.
    if (v) RecalculateAll();
    else {
        FVirtualBookmarks.clear();
        FLastFoundIndex = -1;
    }
}

bool TDBSumListProducer::UsesVirtualRecords() const
{
    TDataSet* ds = FDataSet.Get();
    // Otherwise the set's own RecNo, RecordCount and SetRecNo are used.
    return ds && FVirtualRecords && FActive && !ds->IsSequenced();
}

bool TDBSumListProducer::IsVirtuallySequenced() const
{
    TDataSet* ds = FDataSet.Get();
    if (!ds) return false;
    if (ds->IsSequenced()) return true;
    if (!FVirtualRecords || !FActive) return false;
    // A set that is not sequenced counts as sequenced once its bookmark list is filled, or when it
    // is empty (Bof and Eof together).
    return !FVirtualBookmarks.empty() || (ds->Bof() && ds->Eof());
}

int TDBSumListProducer::VirtualRecNo() const
{
    TDataSet* ds = FDataSet.Get();
    if (!ds) return 0;
    if (!UsesVirtualRecords()) return ds->RecNo();
    // A record missing from the list gives -1 + 1 = 0.
    return FindVirtualBookmark(ds->Bookmark()) + 1;
}

void TDBSumListProducer::SetVirtualRecNo(int n)
{
    TDataSet* ds = FDataSet.Get();
    if (!ds) return;
    if (!UsesVirtualRecords()) {
        ds->SetRecNo(n);
        return;
    }
    if (FVirtualBookmarks.empty()) return;
    // A number past either end goes to that end (a scroll bar may overshoot).
    const int i = std::clamp(n, 1, int(FVirtualBookmarks.size())) - 1;
    ds->GotoBookmark(FVirtualBookmarks[size_t(i)]);
    FLastFoundIndex = i;
}

int TDBSumListProducer::VirtualRecordCount() const
{
    TDataSet* ds = FDataSet.Get();
    if (!ds) return 0;
    if (!UsesVirtualRecords()) return ds->RecordCount();
    return int(FVirtualBookmarks.size());
}

// The search walks from where the last one ended, so stepping through the
// records costs one or two comparisons each.
int TDBSumListProducer::FindVirtualBookmark(const TBookmark& b) const
{
    TDataSet* ds = FDataSet.Get();
    const int n = int(FVirtualBookmarks.size());
    if (!ds || n == 0) return -1;
    // The first comparison picks the direction, down when the stored bookmark is greater, up
    // otherwise, and the walk gives -1 if it runs off either end; this relies on the list being in
    // the set's order.
    int i = FLastFoundIndex < 0 || FLastFoundIndex >= n ? 0 : FLastFoundIndex;
    int c = GridPlatformEh::CompareRecordBookmarks(ds, FVirtualBookmarks[size_t(i)], b);
    const int step = c > 0 ? -1 : 1;
    while (c != 0) {
        i += step;
        if (i < 0 || i >= n) return -1;
        c = GridPlatformEh::CompareRecordBookmarks(ds, FVirtualBookmarks[size_t(i)], b);
    }
    FLastFoundIndex = i;
    return i;
}

// A record posted without a bookmark goes where it keeps the list in the
// data set's order.
void TDBSumListProducer::InsertVirtualBookmark(const TBookmark& b)
{
    TDataSet* ds = FDataSet.Get();
    if (!ds || b.empty()) return;
    const int n = int(FVirtualBookmarks.size());
    // Starts at the last found place, steps forward past smaller bookmarks and back past greater
    // ones: with [a, c, e], position 0 and a new d, it stops at 2 and d goes before e.
    int i = FLastFoundIndex < 0 || FLastFoundIndex >= n ? 0 : FLastFoundIndex;
    auto less = [&](int at) { return GridPlatformEh::CompareRecordBookmarks(ds, FVirtualBookmarks[size_t(at)], b) < 0; };
    auto greater = [&](int at) { return GridPlatformEh::CompareRecordBookmarks(ds, FVirtualBookmarks[size_t(at)], b) > 0; };
    while (i < n && less(i)) ++i;
    while (i > 0 && greater(i - 1)) --i;
    FVirtualBookmarks.insert(FVirtualBookmarks.begin() + i, b);
    FLastFoundIndex = i;
}

// ---- TDBGridEhSumList --------------------------------------------------------------------------

TDBGridEhSumList::TDBGridEhSumList(TComponent* owner) : TDBSumListProducer(owner)
{
    // This grid variant works at design time and starts inactive.
    SetWorksWhileDesigning(true);
    SetActive(false);
}
