// The data set: opening and closing, the buffer window, navigation, editing,
// bookmarks, searching, filtering, sorting and the notices to data sources.
#include "DBStoreImpl.h"
#include "SysUtils.h"
#include "StringLists.h"
#include "Streams.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <unordered_map>

QZ_CLASS_IMPL(TDataSet, TComponent)

namespace {

// Calculated and lookup fields get their values from CalcRow and UpdateEditCalcFields, never from
// fetched data. Internal calculated fields are not included here, so those routines neither reset
// nor recompute them, although BindFields still gives them slots after the data fields.
bool IsCalcKind(const TField* f) { return f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup; }

// Runs a data-set operation with its error event: the handler may ask to
// retry, to fail with the error, or to abort silently.
template <class Fn> void CheckOperation(TDataSet* ds, const TDataSetErrorEvent& onError, Fn&& op)
{
    // The loop repeats the operation for as long as the handler picks an action other than daFail
    // or daAbort, so a handler that keeps asking to retry keeps the caller in this loop.
    for (;;) {
        try {
            op();
            return;
        } catch (const EAbort&) {
            // An abort passes straight through. The error handler never sees it, so a silent abort
            // cannot be turned into a retry.
            throw;
        } catch (const Exception& e) {
            // With no handler, every error propagates unchanged.
            if (!onError) throw;
            // The handler starts from daFail, so a handler that leaves the action alone rethrows
            // the original error.
            TDataAction action = daFail;
            onError(ds, e, action);
            if (action == daFail) throw;
            // Abort replaces the original error with the silent abort exception, which leaves the
            // loop through the rethrow above.
            if (action == daAbort) Abort();
        }
    }
}

// Restores a data set's temporary state and the row its handlers see.
struct TTempState {
    // Both members are references to the data set's own fields. The destructor therefore writes
    // the saved values back into the data set even when the scope is left by an exception.
    TDataSetState& State;
    TDataSetState Saved;
    TRowValues*& Override;
    TRowValues* SavedOverride;
    // Each instance saves whatever state and override were in place when it was made. Nested
    // instances, such as a calculation run inside a filter, unwind in reverse order back to the
    // outer values.
    TTempState(TDataSetState& s, TDataSetState temp, TRowValues*& ov, TRowValues* row)
        : State(s), Saved(s), Override(ov), SavedOverride(ov)
    {
        State = temp;
        // The override is the row buffer that GetFieldData reads in place of the current record
        // while the temporary state lasts.
        Override = row;
    }
    ~TTempState()
    {
        State = Saved;
        Override = SavedOverride;
    }
};

}

// ---- construction -----------------------------------------------------------------

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), FFields(new TFields(this)), FAggFields(new TFields(this)),
      FFieldDefs(new TFieldDefs(this)), FStore(new TDataSetStore)
{
}

TDataSet::~TDataSet()
{
    // Destroying is called first so that SetActive and its callers skip the before-close and
    // after-close handlers while the set goes away.
    Destroying();
    try {
        // The cursor is closed directly instead of through SetActive, and FState is assigned
        // without SetState, so no deUpdateState notice reaches the data sources. Any error from
        // closing is swallowed, because a destructor must not throw.
        if (Active()) {
            // No handlers run while the set goes away.
            FState = dsInactive;
            CloseCursor();
        }
    } catch (...) {
    }
    while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
    // The set frees its fields, persistent ones included.
    while (FFields->Count() > 0) {
        // Fields are taken from the end, so each removal leaves the remaining indexes unchanged.
        // Clearing FDataSet before freeing means the field no longer refers to this set while it
        // is destroyed.
        TField* f = FFields->Fields(FFields->Count() - 1);
        FFields->Remove(f);
        f->FDataSet = nullptr;
        FreeObject(f);
    }
}

// Nothing is added to the inherited handling.
void TDataSet::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
}

// ---- opening and closing -----------------------------------------------------------

void TDataSet::CheckActive() const
{
    if (FState == dsInactive) DatabaseError(DBConsts::SDataSetClosed, const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const
{
    // While OpenCursor runs, FOpening lets code that requires a closed set, such as definition or
    // field setup called from InternalOpen, pass this check.
    if (FState != dsInactive && !FOpening) DatabaseError(DBConsts::SDataSetOpen, const_cast<TDataSet*>(this));
}

void TDataSet::Open() { SetActive(true); }
void TDataSet::Close() { SetActive(false); }

// Opening runs in this order: BeforeOpen, OpenCursor, browse state (which sends deUpdateState),
// OpenCursorComplete, AfterOpen, and AfterScroll only when a record is shown. If OpenCursor
// throws, the state is still dsInactive and no later step runs.
void TDataSet::SetActive(bool v)
{
    if (v == Active()) return;
    if (v) {
        if (BeforeOpen) BeforeOpen(this);
        OpenCursor();
        SetState(dsBrowse);
        OpenCursorComplete();
        if (AfterOpen) AfterOpen(this);
        if (!IsEmpty()) DoAfterScroll();
    } else {
        // Closing moves to dsInactive before the cursor is closed, so handlers reached through the
        // state notice see a closed set.
        if (!ComponentState().Contains(csDestroying) && BeforeClose) BeforeClose(this);
        SetState(dsInactive);
        CloseCursor();
        if (!ComponentState().Contains(csDestroying) && AfterClose) AfterClose(this);
    }
}

void TDataSet::OpenCursor()
{
    // FOpening stays true until the cursor is bound and ordered. Both exits clear it.
    FOpening = true;
    // All slot maps are cleared, so a binding left from a previous open cannot be taken for a
    // binding made by InternalOpen.
    FStore->Clear();
    FStore->SlotCount = 0;
    FStore->DefToSlot.clear();
    FStore->SlotFields.clear();
    FStore->SlotConvert.clear();
    FStore->SlotDef.clear();
    FStore->DefsInPlace = false;
    bool bound = false;
    try {
        InternalOpen();
        FStore->Rows.ReleaseSpare();
        // InternalOpen may already have bound the fields, since AddRow binds on the first row it
        // receives. Binding here covers an open that added no rows.
        if (FStore->SlotFields.empty() && FStore->SlotCount == 0) BindFields(true);
        // From this point on, a failure must also undo the binding.
        bound = true;
        // The filter names fields, so it can only be bound once the fields have slots.
        if (FFilterExpr) qzDB::BindFilter(*FFilterExpr, this);
        // RebuildOrder applies the filter and sort to the rows that InternalOpen added.
        RebuildOrder();
    } catch (...) {
        // On failure the cursor is closed with its own error swallowed, the rows and bindings are
        // dropped, fields made by default are destroyed, and the original error is rethrown. The
        // set stays inactive.
        FOpening = false;
        try {
            InternalClose();
        } catch (...) {
        }
        FStore->Clear();
        if (bound || !FStore->SlotFields.empty()) BindFields(false);
        if (FDefaultFields) DestroyDefaultFields();
        throw;
    }
    FOpening = false;
    // The buffer count is computed only after FOpening is cleared, and before the window is
    // placed, because FillWindowAround clamps to it.
    UpdateBufferCount();
    if (FStore->Order.empty()) {
        ClearWindow();
    } else {
        // The first row is shown in the first window slot, with Bof set and Eof clear.
        FillWindowAround(0, 0);
        FBof = true;
        FEof = false;
    }
}

void TDataSet::CloseCursor()
{
    // An error from InternalClose still unbinds and drops the rows before it propagates. FModified
    // is left alone on that path.
    try {
        InternalClose();
    } catch (...) {
        FStore->Clear();
        BindFields(false);
        if (FDefaultFields) DestroyDefaultFields();
        ClearWindow();
        throw;
    }
    FStore->Clear();
    BindFields(false);
    if (FDefaultFields) DestroyDefaultFields();
    ClearWindow();
    FModified = false;
}

// The base cursor reads nothing. It only makes sure there are definitions, building them from the
// persistent data fields when none exist. Blob fields get size 0. Rows then arrive through AddRow.
void TDataSet::InternalOpen()
{
    // An unconnected set: its rows are the ones added after it opens.
    if (FFieldDefs->Count() == 0 && FFields->Count() == 0)
        DatabaseError(DBConsts::SNoFieldDefs, this);
    if (FFieldDefs->Count() == 0) {
        // Definitions from the persistent data fields.
        for (TField* f : *FFields)
            if (f->FieldKind() == fkData)
                FFieldDefs->Add(f->FieldName(), f->DataType(), f->IsBlob() ? 0 : f->Size(), f->Required());
    }
}

void TDataSet::CreateDataSet()
{
    CheckInactive();
    if (FFieldDefs->Count() == 0 && FFields->Count() == 0) DatabaseError(DBConsts::SNoFieldDefs, this);
    // The flag is set before Open, so the open path can already see it.
    FInMemoryCreated = true;
    Open();
}

void TDataSet::EmptyDataSet()
{
    CheckActive();
    // A pending edit or insert is cancelled first, so EditRow cannot point at a row that the clear
    // removes.
    if (IsEditState(FState)) Cancel();
    FStore->Clear();
    ClearWindow();
    // The window is already empty, so controls only need one full-change notice.
    DataEvent(deDataSetChange, 0);
}

void TDataSet::CreateFields()
{
    // Definitions with no default field class get no field. They then have no slot, and their
    // fetched values are dropped.
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        TFieldDef* d = FFieldDefs->Items(i);
        if (!DefaultFieldClass(d->DataType())) continue;
        d->CreateField(this);
    }
}

void TDataSet::DestroyDefaultFields()
{
    // The flag is cleared first, so a later open creates fresh default fields if the list is still
    // empty.
    FDefaultFields = false;
    while (FFields->Count() > 0) {
        TField* f = FFields->Fields(FFields->Count() - 1);
        FFields->Remove(f);
        f->FDataSet = nullptr;
        FreeObject(f);
    }
}

// Slots are assigned to data fields first, in field order, and then to calculated, lookup and
// internal calculated fields. DefToSlot maps each definition to its field's slot, or -1, and
// SlotDef is its inverse. With definitions A, B, C and fields A, B, C plus calculated X, DefToSlot
// is [0,1,2] and SlotCount is 4.
void TDataSet::BindFields(bool binding)
{
    TDataSetStore& st = *FStore;
    st.SlotFields.clear();
    st.SlotConvert.clear();
    st.SlotDef.clear();
    st.DefToSlot.clear();
    st.SlotCount = 0;
    st.DefsInPlace = false;
    if (!binding) {
        // Unbinding leaves every field without a slot, so GetFieldData returns Null for each of
        // them.
        for (TField* f : *FFields) f->SetSlotIndex(-1);
        return;
    }
    // An empty field list gets default fields made from the definitions, and the set marks them as
    // its own to destroy on close.
    if (FFields->Count() == 0) {
        FDefaultFields = true;
        CreateFields();
    }
    st.DefToSlot.assign(size_t(FFieldDefs->Count()), -1);
    // Data fields first, in field order, then calculated and lookup ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (TField* f : *FFields) {
            bool calc = IsCalcKind(f) || f->FieldKind() == fkInternalCalc;
            // Pass 0 takes data fields and pass 1 takes the calculated kinds, so every data slot
            // number is lower than every calculated one.
            if ((pass == 0) == calc) continue;
            int slot = st.SlotCount++;
            f->SetSlotIndex(slot);
            st.SlotFields.push_back(f);
            bool convert = false;
            if (!calc) {
                int di = FFieldDefs->IndexOf(f->FieldName());
                if (di < 0) {
                    // The partial binding is undone before the error is raised, so no field is
                    // left holding a slot in a map that was never finished.
                    BindFields(false);
                    DatabaseErrorFmt(DBConsts::SFieldNotFound, {f->FieldName()}, this);
                }
                st.DefToSlot[size_t(di)] = slot;
                // FieldNo is the definition index plus one. Fields without a definition get -1.
                f->SetFieldNo(di + 1);
                TFieldType dt = FFieldDefs->Items(di)->DataType();
                // Conversion is needed when the definition's type differs from the field's. A blob
                // field reading a blob, memo, graphic or formatted memo definition is the one
                // exception and takes the bytes as they are.
                convert = dt != f->DataType() && !(f->IsBlob() && (dt == ftBlob || dt == ftMemo ||
                                                                   dt == ftGraphic || dt == ftFmtMemo));
            } else if (f->FieldKind() == fkLookup) {
                // A lookup field needs its key fields, lookup set, lookup keys and result field.
                // If any is missing, binding fails.
                if (f->KeyFields().empty() || !f->LookupDataSet() || f->LookupKeyFields().empty() ||
                    f->LookupResultField().empty()) {
                    BindFields(false);
                    DatabaseErrorFmt(DBConsts::SLookupInfoError, {f->DisplayName()}, this);
                }
                f->SetFieldNo(-1);
            } else {
                f->SetFieldNo(-1);
            }
            st.SlotConvert.push_back(convert ? 1 : 0);
        }
    }
    const size_t nd = st.DefToSlot.size();
    st.SlotDef.assign(size_t(st.SlotCount), -1);
    for (size_t i = 0; i < nd; ++i)
        if (st.DefToSlot[i] >= 0) st.SlotDef[size_t(st.DefToSlot[i])] = int(i);
    // DefsInPlace holds when definition i lands in slot i with no conversion. Fetched rows can
    // then be stored unchanged, just padded with empty calculated slots. With fields C and A over
    // definitions A, B, C, nd is 3 and SlotCount is 2, so it is false.
    st.DefsInPlace = int(nd) <= st.SlotCount;
    // The check on nd above keeps every index into SlotConvert here within range.
    for (size_t i = 0; i < nd && st.DefsInPlace; ++i)
        st.DefsInPlace = st.DefToSlot[i] == int(i) && !st.SlotConvert[i];
}

// ---- rows ----------------------------------------------------------------------------

void TDataSet::ReserveRows(size_t n)
{
    // This only reserves capacity for the rows and their live flags. It adds no rows.
    FStore->Rows.reserve(n);
    FStore->Live.reserve(n);
}

void TDataSet::AddRow(std::vector<Variant>&& values)
{
    // The rvalue overload sends no fetched texts, so every value goes through the slot and
    // conversion rules.
    StoreFetchedRow(values, nullptr);
    // The values are held in the store's own form now; the caller's copies go.
    TRowValues().swap(values);
}

void TDataSet::AddRow(std::vector<Variant>& values, const std::vector<std::optional<std::string_view>>& texts)
{
    // The caller's vector can come back altered. The in-place path resizes it to the slot count,
    // and the slot path may replace a value with its text or move a value out.
    StoreFetchedRow(values, &texts);
}

void TDataSet::StoreFetchedRow(std::vector<Variant>& values, const std::vector<std::optional<std::string_view>>* texts)
{
    TDataSetStore& st = *FStore;
    if (st.SlotFields.empty()) BindFields(true);
    size_t nd = st.DefToSlot.size();
    // Fast path: the values are already in slot order, so only the calculated slots need to be
    // appended, which the resize does as empty values.
    if (values.size() == nd && st.DefsInPlace) {
        values.resize(size_t(st.SlotCount));
        st.Rows.push_back(values, texts);
    } else {
        // The values go to their slots through buffers kept from row to row,
        // slot by slot; a text its field keeps as it is goes from the
        // engine's buffer straight into the store, with no value made on the
        // way.
        const size_t ns = size_t(st.SlotCount);
        TRowValues& row = st.FetchValues;
        TRowTexts& slotTexts = st.FetchTexts;
        TRowWideTexts& wide = st.FetchWide;
        // The reused buffers are resized only when the slot count changes, as it does after a
        // rebind. Every slot is still rewritten below, so no value carries over from the previous
        // row.
        if (row.size() != ns) {
            row.assign(ns, Variant());
            slotTexts.assign(ns, std::nullopt);
            wide.assign(ns, 0);
        }
        const size_t nv = std::min(nd, values.size());
        const size_t nt = texts ? texts->size() : 0;
        for (size_t slot = 0; slot < ns; ++slot) {
            const int def = st.SlotDef[slot];
            Variant& out = row[slot];
            slotTexts[slot].reset();
            // Calculated slots, and slots whose definition lies past the values supplied, are
            // stored empty.
            if (def < 0 || size_t(def) >= nv) {
                out.Clear();
                continue;
            }
            const size_t i = size_t(def);
            Variant& v = values[i];
            const bool convert = st.SlotConvert[slot];
            if (i < nt && (*texts)[i]) {
                const std::string_view text = *(*texts)[i];
                bool asWide = false;
                // With no conversion, or when the field reports that it can keep the fetched text
                // as it is (setting asWide for wide text), the text is stored and no value is
                // built.
                if (!convert || st.SlotFields[slot]->KeepsFetchedText(text, asWide)) {
                    out.Clear();
                    slotTexts[slot] = text;
                    wide[slot] = asWide;
                    continue;
                }
                // Otherwise the text becomes a string value, and the conversion below turns it
                // into the field's type.
                v = Variant(std::string(text));
            }
            if (convert && !v.IsNull() && !v.IsEmpty()) {
                try {
                    // If a value cannot be converted, that slot is stored as Null, while the rest
                    // of the row is still stored.
                    out = st.SlotFields[slot]->Normalize(v);
                } catch (const Exception&) {
                    out = Null();
                }
            } else {
                // Moving leaves the caller's element in a moved-from state.
                out = std::move(v);
            }
        }
        st.Rows.push_back(row, &slotTexts, &wide);
    }
    // The new row is live and goes to the end of both the natural and the visible order. No filter
    // or sort is applied here; the RebuildOrder that OpenCursor runs after InternalOpen applies
    // them.
    st.Live.push_back(1);
    st.Natural.push_back(int(st.Rows.size()) - 1);
    st.Order.push_back(int(st.Rows.size()) - 1);
    st.OrderChanged();
}

void TDataSet::ClearRows()
{
    FStore->Clear();
}

bool TDataSet::RowPassesFilter(int row)
{
    bool hasExpr = FFilterExpr != nullptr && !FFilterText.empty();
    // A filter counts only when Filtered is set and there is an expression with non-empty text or
    // a record handler. Otherwise every row passes.
    if (!FFiltered || (!hasExpr && !OnFilterRecord)) return true;
    // Calculated values are brought up to date first, so the expression and the handler can test
    // them.
    CalcRow(row);
    TRowValues values = FStore->Rows.Row(size_t(row));
    // The filter is evaluated over a copy of the row, placed as the override in dsFilter state.
    // Field reads inside the expression and the handler then see this row instead of the current
    // record.
    TTempState temp(FState, dsFilter, FStore->Override, &values);
    bool accept = true;
    if (hasExpr)
        accept = qzDB::EvalFilter(*FFilterExpr, FFilterOptions.Contains(foCaseInsensitive),
                                  FFilterOptions.Contains(foNoPartialCompare));
    // The record handler runs only for rows that the expression accepted, so it can only narrow
    // the result.
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
    return accept;
}

void TDataSet::RebuildOrder()
{
    TDataSetStore& st = *FStore;
    // This uses the same test as RowPassesFilter. When it fails, no row is evaluated, so the order
    // can be rebuilt in place.
    const bool filtering = FFiltered && ((FFilterExpr && !FFilterText.empty()) || OnFilterRecord);
    if (!filtering) {
        // No handler runs while the order is made, so it is made in place,
        // in the memory it already holds (rows just read filled it).
        const bool editing = IsEditState(FState);
        st.Order.clear();
        st.Order.reserve(st.Natural.size());
        for (int r : st.Natural)
            if ((r == st.EditRow && editing) || st.Live[size_t(r)]) st.Order.push_back(r);
        st.OrderChanged();
        if (!FSortText.empty()) ApplySort();
        return;
    }
    std::vector<int> order;
    order.reserve(st.Natural.size());
    for (int r : st.Natural) {
        // The edited row is kept without being filtered, so the current record cannot vanish while
        // it is being edited.
        if (r == st.EditRow && IsEditState(FState)) {
            order.push_back(r);
            continue;
        }
        if (st.Live[size_t(r)] && RowPassesFilter(r)) order.push_back(r);
    }
    st.Order.swap(order);
    st.OrderChanged();
    if (!FSortText.empty()) ApplySort();
}

void TDataSet::CalcRow(int row) const
{
    TDataSetStore& st = *FStore;
    if (row < 0 || size_t(row) >= st.Rows.size()) return;
    // Calculated values are cached per generation. If row 7 was calculated while Gen was 5, later
    // reads in generation 5 return at once, while a scroll that raises Gen to 6 makes the next
    // read calculate again.
    if (size_t(row) < st.CalcGen.size() && st.CalcGen[size_t(row)] == st.Gen) return;
    bool hasCalc = false;
    for (TField* f : st.SlotFields)
        if (IsCalcKind(f)) {
            hasCalc = true;
            break;
        }
    // Sets with no calculated or lookup field return here and never allocate CalcGen.
    if (!hasCalc) return;
    // Only a set with calculated fields keeps a generation per row.
    if (st.CalcGen.size() < st.Rows.size()) st.CalcGen.resize(st.Rows.size(), 0);
    // The row is marked before any handler runs, so a handler that reaches CalcRow again for the
    // same row returns at once instead of recursing.
    st.CalcGen[size_t(row)] = st.Gen;
    auto* self = const_cast<TDataSet*>(this);
    TRowValues values = st.Rows.Row(size_t(row));
    // The calculated values go back into the stored row however the handler ends.
    struct StoreBack {
        TRowStore& Rows;
        int Row;
        TRowValues& Values;
        // Declared before the temporary state, so it is destroyed after it: the handler's values
        // reach the store once the state and override have been restored.
        ~StoreBack() { Rows.Set(size_t(Row), Values); }
    } storeBack{st.Rows, row, values};
    TTempState temp(self->FState, dsCalcFields, st.Override, &values);
    for (TField* f : st.SlotFields) {
        if (!IsCalcKind(f)) continue;
        // Each calculated slot starts as Null before the handler runs. A lookup whose set is
        // missing or closed stays Null.
        values[size_t(f->SlotIndex())] = Null();
        if (f->FieldKind() == fkLookup) {
            TDataSet* lds = f->LookupDataSet();
            if (!lds || !lds->Active()) continue;
            try {
                // The keys are read through the override, so they come from this row and not from
                // the current record.
                Variant keys = self->FieldValues(f->KeyFields());
                values[size_t(f->SlotIndex())] = lds->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
            } catch (const Exception&) {
                // A key that cannot be compared finds nothing.
            }
        }
    }
    // The handler runs in dsCalcFields, where SetFieldData writes calculated fields into the
    // override, which is this row's copy.
    if (OnCalcFields) OnCalcFields(self);
}

// ---- the window of buffered records -----------------------------------------------------

void TDataSet::ClearWindow()
{
    // An empty window has both Bof and Eof set.
    FWindowTop = 0;
    FRecordCount = 0;
    FActiveRecord = 0;
    FBof = true;
    FEof = true;
}

// The window is placed so that position pos appears in window slot slot, as far as the order
// allows. With 10 rows, a buffer of 4, pos 9 and slot 0, the top 9 is clamped to 6, giving 4
// records with the active one at index 3.
void TDataSet::FillWindowAround(int pos, int slot)
{
    int n = int(FStore->Order.size());
    if (n == 0) {
        ClearWindow();
        return;
    }
    if (pos < 0) pos = 0;
    if (pos >= n) pos = n - 1;
    if (slot < 0) slot = 0;
    // A buffer count of zero or less is not expected. UpdateBufferCount keeps it at least 1.
    if (slot >= FBufferCount) slot = FBufferCount - 1;
    int top = pos - slot;
    int maxTop = std::max(0, n - FBufferCount);
    top = std::clamp(top, 0, maxTop);
    FWindowTop = top;
    FRecordCount = std::min(FBufferCount, n - top);
    FActiveRecord = pos - top;
}

int TDataSet::CurrentPos() const
{
    // -1 means no current position, either because the set is closed or because the window is
    // empty.
    if (FState == dsInactive || FRecordCount == 0) return -1;
    int pos = FWindowTop + FActiveRecord;
    return pos >= 0 && pos < int(FStore->Order.size()) ? pos : -1;
}

int TDataSet::CurrentRow() const
{
    int pos = CurrentPos();
    return pos < 0 ? -1 : FStore->Order[size_t(pos)];
}

void TDataSet::SetActiveRecord(int v) { FActiveRecord = v; }

// The window is pointed at a single position, so field reads return that row without scrolling or
// sending notices. Each successful call must be paired with EndInstantRead, which receives the
// returned values.
TDataSet::TInstantRead TDataSet::BeginInstantRead(int pos)
{
    TInstantRead saved{FWindowTop, FActiveRecord, FRecordCount, false};
    // An invalid position returns values marked inactive, so the matching EndInstantRead changes
    // nothing.
    if (FState == dsInactive || pos < 0 || pos >= int(FStore->Order.size())) return saved;
    saved.Active = true;
    FWindowTop = pos;
    FActiveRecord = 0;
    FRecordCount = 1;
    return saved;
}

void TDataSet::EndInstantRead(const TInstantRead& saved)
{
    if (!saved.Active) return;
    FWindowTop = saved.WindowTop;
    FActiveRecord = saved.ActiveRecord;
    FRecordCount = saved.RecordCount;
}

void TDataSet::UpdateBufferCount()
{
    // The buffer count is the largest buffer count of any link of any source, and at least 1.
    int n = 1;
    for (TDataSource* src : FDataSources)
        for (int i = 0; i < src->DataLinkCount(); ++i) n = std::max(n, src->DataLinks(i)->BufferCount());
    if (n == FBufferCount) return;
    int pos = CurrentPos();
    FBufferCount = n;
    // With no current record, an open set with rows shows the first row.
    if (pos < 0) {
        if (FState != dsInactive && !FStore->Order.empty()) FillWindowAround(0, 0);
        return;
    }
    int total = int(FStore->Order.size());
    int top = FWindowTop;
    // The window is moved so the current position stays inside it. For example, shrinking from 5
    // to 2 with top 8 and position 12 moves the top to 11, giving 2 records with the active one at
    // index 1.
    if (pos - top >= n) top = pos - n + 1;
    // Near the end, the top is pulled back so the window is full whenever there are enough rows.
    if (total - top < n) top = std::max(0, total - n);
    if (top > pos) top = pos;
    FWindowTop = top;
    FRecordCount = std::min(n, total - top);
    FActiveRecord = pos - top;
}

void TDataSet::Resync(TResyncModes mode)
{
    ResyncInternal(mode);
}

void TDataSet::ResyncInternal(TResyncModes mode)
{
    int pos = CurrentPos();
    int n = int(FStore->Order.size());
    // Raising the generation makes every calculated row calculate again on its next read.
    ++FStore->Gen;
    if (n == 0) {
        ClearWindow();
    } else {
        // If the current position fell off the order, the same window index is kept, clamped to
        // the last row.
        if (pos < 0) pos = std::min(FWindowTop + FActiveRecord, n - 1);
        if (pos < 0) pos = 0;
        // With rmCenter, the current row goes to the middle slot, for example slot 2 of a buffer
        // of 5. Otherwise it keeps its slot.
        int slot = mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
        FillWindowAround(pos, slot);
        // Both flags are cleared even when the current row is the first or the last one.
        FBof = false;
        FEof = false;
    }
    DataEvent(deDataSetChange, 0);
}

// ---- state and notices --------------------------------------------------------------------

void TDataSet::SetState(TDataSetState s)
{
    if (FState == s) return;
    FState = s;
    // Every state change clears FModified, so a new edit starts unmodified.
    FModified = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    switch (event) {
    case deFieldChange: {
        auto* f = reinterpret_cast<TField*>(info);
        // Only changes to data and internal calculated fields count as modifications, so changes
        // to calculated fields alone do not force a post.
        if (f && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)) FModified = true;
        break;
    }
    default:
        break;
    }
    // While the controls are disabled they hear only that they are, and the
    // request to hand in what they hold before a post: an edit pending in a
    // control would otherwise be lost to a walk that disables them.
    if (FDisableCount == 0 || event == deDisabledStateChange || event == deUpdateRecord) {
        // The sources are copied because a handler may add or remove a source during the loop.
        std::vector<TDataSource*> sources = FDataSources;
        for (TDataSource* src : sources) src->DataEvent(event, info);
    } else if ((event == deUpdateState && FState == dsInactive) || event == deLayoutChange) {
        // A close or layout change that happens while controls are disabled upgrades the notice
        // sent on enabling to deLayoutChange.
        FEnableEvent = deLayoutChange;
    }
}

void TDataSet::DisableControls()
{
    // Only the outermost disable records the state and resets the pending notice, so nested calls
    // share one pair.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
    if (FDisableCount == 1) DataEvent(deDisabledStateChange, 0);
}

void TDataSet::EnableControls()
{
    // Extra enable calls are ignored.
    if (FDisableCount == 0) return;
    if (--FDisableCount != 0) return;
    // Info 1 tells the controls that they are enabled again.
    DataEvent(deDisabledStateChange, 1);
    if (FDisableState != FState) DataEvent(deUpdateState, 0);
    // The pending notice is sent only if the set was open both when the controls were disabled and
    // now.
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

void TDataSet::AddDataSource(TDataSource* ds)
{
    FDataSources.push_back(ds);
    // A new link may need more buffered records, so the window is resized.
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* ds)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), ds), FDataSources.end());
    UpdateBufferCount();
}

void TDataSet::FieldAdded(TField* f)
{
    FFields->Add(f);
    // A field added outside an open makes the field list persistent, so closing no longer destroys
    // it.
    if (!FOpening) FDefaultFields = false;
}

void TDataSet::FieldRemoved(TField* f) { FFields->Remove(f); }

void TDataSet::DoBeforeScroll()
{
    if (BeforeScroll) BeforeScroll(this);
}

void TDataSet::DoAfterScroll()
{
    if (AfterScroll) AfterScroll(this);
}

// ---- navigation -------------------------------------------------------------------------

bool TDataSet::IsEmpty() const { return FRecordCount == 0; }

int TDataSet::RecordCount() const
{
    CheckActive();
    int n = int(FStore->Order.size());
    // While inserting, the pending row sits in the order but is not counted.
    if (FState == dsInsert && FStore->EditRow >= 0) --n;
    return n;
}

int TDataSet::RecNo() const
{
    int pos = CurrentPos();
    // The record number is one-based: position 0 is record 1, and -1 means there is no record.
    return pos < 0 ? -1 : pos + 1;
}

void TDataSet::SetRecNo(int v)
{
    CheckBrowseMode();
    int n = int(FStore->Order.size());
    // An out-of-range number, or the number already current, does nothing and fires no scroll
    // events.
    if (v < 1 || v > n || v == RecNo()) return;
    DoBeforeScroll();
    // The new record goes to the window's middle slot.
    FillWindowAround(v - 1, (FBufferCount - 1) / 2);
    FBof = false;
    FEof = false;
    // A jump raises the generation, so calculated fields follow the new position.
    ++FStore->Gen;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    int n = int(FStore->Order.size());
    if (n == 0) {
        ClearWindow();
    } else {
        FillWindowAround(0, 0);
        FEof = false;
    }
    // Bof is set even when the set is empty, in which case ClearWindow has also set Eof.
    FBof = true;
    ++FStore->Gen;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    int n = int(FStore->Order.size());
    if (n == 0) {
        ClearWindow();
    } else {
        // The last row is placed in the bottom slot, so the window shows the rows before it.
        FillWindowAround(n - 1, FBufferCount - 1);
        FBof = false;
    }
    FEof = true;
    ++FStore->Gen;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int result = 0;
    DoBeforeScroll();
    // Moving forward at Eof, or back at Bof, changes nothing, although the before-scroll and
    // after-scroll handlers still run.
    if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
        FBof = false;
        FEof = false;
        int oldCount = FRecordCount;
        int scroll = 0;
        int n = int(FStore->Order.size());
        // The move goes one step at a time. Inside the window only the active index moves. At the
        // window's end, the window grows while it is smaller than the buffer count and scrolls
        // otherwise. With a buffer of 3, a full window at top 0 with the active index 2, and 5
        // rows, MoveBy(2) scrolls the top to 2 and returns 2 with a scroll of 2.
        while (distance > 0) {
            if (FActiveRecord < FRecordCount - 1) {
                ++FActiveRecord;
            } else if (FWindowTop + FRecordCount < n) {
                if (FRecordCount < FBufferCount) {
                    ++FRecordCount;
                    ++FActiveRecord;
                } else {
                    ++FWindowTop;
                    ++scroll;
                }
            } else {
                // Running off the end sets Eof and stops, so the result counts only the steps
                // actually taken.
                FEof = true;
                break;
            }
            --distance;
            ++result;
        }
        while (distance < 0) {
            if (FActiveRecord > 0) {
                --FActiveRecord;
            } else if (FWindowTop > 0) {
                --FWindowTop;
                if (FRecordCount < FBufferCount) ++FRecordCount;
                --scroll;
            } else {
                FBof = true;
                break;
            }
            ++distance;
            --result;
        }
        // A window that changed size needs a full refresh. Otherwise the controls are told how
        // many rows to shift, and a negative number means backward.
        if (FRecordCount != oldCount) DataEvent(deDataSetChange, 0);
        else DataEvent(deDataSetScroll, scroll);
    }
    DoAfterScroll();
    return result;
}

// ---- editing --------------------------------------------------------------------------------

bool TDataSet::CanModify() const { return Active() && !FReadOnly; }

void TDataSet::CheckCanModify() const
{
    if (!CanModify()) DatabaseError(DBConsts::SDataSetReadOnly, const_cast<TDataSet*>(this));
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // The controls are asked to finish their input first. A pending edit is then handed in and
    // either posted, when something changed, or cancelled.
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditState(FState)) {
        UpdateRecord();
        if (FModified) Post();
        else Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    if (!IsEditState(FState)) DatabaseError(DBConsts::SNotEditing, this);
    // This notice asks controls to write what they hold into the fields. DataEvent delivers it
    // even while controls are disabled.
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit()
{
    if (FState == dsEdit || FState == dsInsert) return;
    // Editing an empty set starts an insert instead.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeEdit) BeforeEdit(this);
    CheckOperation(this, OnEditError, [] {});
    int row = CurrentRow();
    if (row < 0) DatabaseError(DBConsts::SDataSetEmpty, this);
    TDataSetStore& st = *FStore;
    // Calculated values are brought up to date before the row is copied, so the edit buffer starts
    // with current calculated slots.
    CalcRow(row);
    st.EditRow = row;
    st.EditBuf = st.Rows.Row(size_t(row));
    // OldBuf keeps the values from before the edit for GetOldFieldData. EditBuf takes every
    // change, and the stored row is not touched until Post.
    st.OldBuf = st.EditBuf;
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    if (AfterEdit) AfterEdit(this);
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert) BeforeInsert(this);
    // The scroll starts here and ends in EndInsertAppend, once the new row is in place.
    DoBeforeScroll();
}

void TDataSet::DoOnNewRecord()
{
    if (OnNewRecord) OnNewRecord(this);
}

void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    try {
        // The calculated fields and OnNewRecord see the new record in dsInsert.
        UpdateEditCalcFields();
        DoOnNewRecord();
    } catch (...) {
        TDataSetStore& st = *FStore;
        int pos = st.PosOfRow(st.EditRow);
        if (pos >= 0) st.Order.erase(st.Order.begin() + pos);
        st.DropPendingRow(st.EditRow);
        st.EditRow = -1;
        st.OrderChanged();
        SetState(dsBrowse);
        if (pos >= 0) {
            FillWindowAround(std::min(pos, int(st.Order.size()) - 1), FActiveRecord);
        }
        ResyncInternal({});
        throw;
    }
    // FModified is cleared after OnNewRecord, so defaults it sets do not count as a change. A new
    // record the user never touches is then cancelled, not posted, when the set leaves edit state.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    if (AfterInsert) AfterInsert(this);
    DoAfterScroll();
}

namespace {
int NewPendingRow(TDataSetStore& st)
{
    // The pending row is stored at once but marked not live, so bookmarks and RebuildOrder ignore
    // it until Post makes it live. Its edit buffer starts as all Null.
    st.Rows.push_back(TRowValues(size_t(st.SlotCount)));
    st.Live.push_back(0);
    int id = int(st.Rows.size()) - 1;
    st.EditRow = id;
    st.EditBuf.assign(size_t(st.SlotCount), Null());
    st.OldBuf = st.EditBuf;
    return id;
}
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    TDataSetStore& st = *FStore;
    int pos = CurrentPos();
    // In an empty set the new row becomes position 0.
    if (pos < 0) pos = 0;
    int slot = FRecordCount == 0 ? 0 : FActiveRecord;
    // The new row goes in front of the current row in both orders. When there is no row at that
    // position, it goes to the end of the natural order.
    int before = pos < int(st.Order.size()) ? st.Order[size_t(pos)] : -1;
    int id = NewPendingRow(st);
    auto nat = before < 0 ? st.Natural.end() : std::find(st.Natural.begin(), st.Natural.end(), before);
    st.Natural.insert(nat, id);
    st.Order.insert(st.Order.begin() + pos, id);
    st.OrderChanged();
    // The window keeps the current slot, which now shows the new row.
    FillWindowAround(pos, slot);
    FBof = false;
    FEof = false;
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    TDataSetStore& st = *FStore;
    int id = NewPendingRow(st);
    st.Natural.push_back(id);
    st.Order.push_back(id);
    st.RowAppended(id);
    // The appended row is shown in the bottom slot with Eof set.
    FillWindowAround(int(st.Order.size()) - 1, FBufferCount - 1);
    FBof = false;
    FEof = true;
    EndInsertAppend();
}

void TDataSet::CheckRequiredFields()
{
    for (TField* f : *FFields)
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
            f->FocusControl();
            DatabaseErrorFmt(DBConsts::SFieldRequired, {f->DisplayName()});
        }
}

void TDataSet::Post()
{
    UpdateRecord();
    // UpdateRecord already fails outside edit state, so this return is taken only when a control,
    // answering deUpdateRecord, left edit state.
    if (!IsEditState(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    if (BeforePost) BeforePost(this);
    CheckRequiredFields();
    // An error from InternalPost goes through OnPostError and may be retried. If the post fails,
    // the edit buffer is still in place.
    CheckOperation(this, OnPostError, [this] { InternalPost(); });
    TDataSetStore& st = *FStore;
    int row = st.EditRow;
    int pos = st.PosOfRow(row);
    // The edit buffer becomes the stored row, which is made live. Its calculation mark is reset so
    // calculated values are computed again.
    st.Rows.Set(size_t(row), st.EditBuf);
    st.Live[size_t(row)] = 1;
    if (size_t(row) < st.CalcGen.size()) st.CalcGen[size_t(row)] = 0;
    st.EditRow = -1;
    st.EditBuf.clear();
    st.OldBuf.clear();
    st.ValuesChanged();   // a posted row keeps its place (an inserted one has it already)
    // A posted row that the filter now rejects leaves the visible order. The window then shows the
    // row that took its position.
    if (!RowPassesFilter(row) && pos >= 0) {
        st.Order.erase(st.Order.begin() + pos);
        st.OrderChanged();
    }
    SetState(dsBrowse);
    // The position is clamped to the shortened order. An order that became empty empties the
    // window.
    if (pos >= 0) FillWindowAround(std::min(pos, int(st.Order.size()) - 1), FActiveRecord);
    ResyncInternal({});
    if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel()
{
    if (!IsEditState(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    if (BeforeCancel) BeforeCancel(this);
    TDataSetStore& st = *FStore;
    int row = st.EditRow;
    int pos = st.PosOfRow(row);
    bool wasInsert = FState == dsInsert;
    // A cancelled insert removes its pending row from the order and the store. A cancelled edit
    // just drops the buffers and leaves the stored row as it was.
    if (wasInsert && row >= 0) {
        if (pos >= 0) st.Order.erase(st.Order.begin() + pos);
        st.DropPendingRow(row);
        st.OrderChanged();
    }
    st.EditRow = -1;
    st.EditBuf.clear();
    st.OldBuf.clear();
    SetState(dsBrowse);
    if (pos >= 0 && !st.Order.empty()) FillWindowAround(std::min(pos, int(st.Order.size()) - 1), FActiveRecord);
    ResyncInternal({});
    if (AfterCancel) AfterCancel(this);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting while inserting or setting a key cancels instead, and no delete handlers run.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0) DatabaseError(DBConsts::SDataSetEmpty, this);
    DataEvent(deCheckBrowseMode, 0);
    if (BeforeDelete) BeforeDelete(this);
    DoBeforeScroll();
    CheckOperation(this, OnDeleteError, [this] { InternalDelete(); });
    TDataSetStore& st = *FStore;
    // In dsEdit the edited row is deleted and its pending changes are discarded.
    int row = FState == dsEdit ? st.EditRow : CurrentRow();
    int pos = st.PosOfRow(row);
    // The row stays in the store but is marked not live. Row numbers, and the bookmarks of other
    // rows, stay valid.
    if (row >= 0) st.Live[size_t(row)] = 0;
    if (pos >= 0) st.Order.erase(st.Order.begin() + pos);
    st.OrderChanged();
    st.EditRow = -1;
    st.EditBuf.clear();
    st.OldBuf.clear();
    SetState(dsBrowse);
    // The row that moved into the deleted position becomes current, or the last row when the
    // deleted one was last.
    if (!st.Order.empty()) FillWindowAround(std::min(pos, int(st.Order.size()) - 1), FActiveRecord);
    else ClearWindow();
    ResyncInternal({});
    if (AfterDelete) AfterDelete(this);
    DoAfterScroll();
}

void TDataSet::ClearFields()
{
    if (!IsEditState(FState)) DatabaseError(DBConsts::SNotEditing, this);
    for (TField* f : *FFields)
        if (f->FieldKind() == fkData) FStore->EditBuf[size_t(f->SlotIndex())] = Null();
    DataEvent(deRecordChange, 0);
}

void TDataSet::SetFields(const std::vector<Variant>& values)
{
    // Values are matched to fields by position. Extra values are ignored, and an Empty value
    // leaves its field unchanged, while Null sets it to Null.
    int n = std::min(int(values.size()), FFields->Count());
    for (int i = 0; i < n; ++i) {
        const Variant& v = values[size_t(i)];
        if (!v.IsEmpty()) FFields->Fields(i)->SetAsVariant(v);
    }
}

void TDataSet::InsertRecord(const std::vector<Variant>& values)
{
    Insert();
    SetFields(values);
    Post();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values)
{
    Append();
    SetFields(values);
    Post();
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    if (BeforeRefresh) BeforeRefresh(this);
    // Only the position is kept, not the row, so after a refresh the same position may show a
    // different row.
    int pos = CurrentPos();
    InternalRefresh();
    FStore->Rows.ReleaseSpare();
    // This rebuild is needed because the refresh may add or replace rows.
    RebuildOrder();   // filter and order apply to the rows read afresh
    if (!FStore->Order.empty()) FillWindowAround(std::max(0, std::min(pos, int(FStore->Order.size()) - 1)), FActiveRecord);
    else ClearWindow();
    ResyncInternal({});
    if (AfterRefresh) AfterRefresh(this);
}

// ---- field values ------------------------------------------------------------------

Variant TDataSet::GetFieldData(const TField* field) const
{
    int slot = field->SlotIndex();
    if (slot < 0 || FState == dsInactive) return Null();
    const TDataSetStore& st = *FStore;
    // The buffer is chosen in this order: an override set by a filter, calculation or lookup; the
    // edit buffer when the current row is being edited; and otherwise the stored row, calculated
    // first when the field is calculated.
    const TRowValues* buf = st.Override;
    if (!buf) {
        if (FRecordCount == 0 || FActiveRecord < 0 || FActiveRecord >= FRecordCount) return Null();
        int pos = FWindowTop + FActiveRecord;
        if (pos < 0 || pos >= int(st.Order.size())) return Null();
        int row = st.Order[size_t(pos)];
        if (row == st.EditRow && IsEditState(FState)) {
            buf = &st.EditBuf;
        } else {
            if (IsCalcKind(field)) CalcRow(row);
            return st.Rows.Get(size_t(row), size_t(slot));
        }
    }
    // The override or edit buffer may be shorter than the slot count, and a slot past its end
    // reads as Null.
    if (size_t(slot) >= buf->size()) return Null();
    return (*buf)[size_t(slot)];
}

bool TDataSet::GetFieldText(const TField* field, std::string& out) const
{
    std::string_view text;
    if (!PeekFieldText(field, text)) return false;
    out.assign(text);
    return true;
}

bool TDataSet::PeekFieldText(const TField* field, std::string_view& out) const
{
    // Only a stored row's value is read here; the rows being edited,
    // filtered or calculated go the way of GetFieldData.
    int slot = field->SlotIndex();
    if (slot < 0 || FState == dsInactive) return false;
    const TDataSetStore& st = *FStore;
    // False is returned whenever an override or the edit buffer applies, so callers fall back to
    // GetFieldData for those values.
    if (st.Override || FRecordCount == 0 || FActiveRecord < 0 || FActiveRecord >= FRecordCount) return false;
    int pos = FWindowTop + FActiveRecord;
    if (pos < 0 || pos >= int(st.Order.size())) return false;
    int row = st.Order[size_t(pos)];
    if (row == st.EditRow && IsEditState(FState)) return false;
    if (IsCalcKind(field)) CalcRow(row);
    // Text is returned only for slots stored as fetched text. The view points into the store and
    // stays valid only while that row is unchanged.
    return st.Rows.PeekText(size_t(row), size_t(slot), out);
}

Variant TDataSet::GetOldFieldData(const TField* field) const
{
    int slot = field->SlotIndex();
    if (slot < 0) return Null();
    // While editing, the value from before the edit is returned. Otherwise the old value is the
    // current one.
    if (IsEditState(FState) && FStore->EditRow >= 0 && size_t(slot) < FStore->OldBuf.size())
        return FStore->OldBuf[size_t(slot)];
    return GetFieldData(field);
}

void TDataSet::SetFieldData(TField* field, const Variant& value)
{
    TDataSetStore& st = *FStore;
    int slot = field->SlotIndex();
    // During calculation, a calculated field is written only into the override row and never into
    // the store or the edit buffer. Other fields fall through to the checks below.
    if (FState == dsCalcFields && IsCalcKind(field)) {
        if (st.Override && slot >= 0) (*st.Override)[size_t(slot)] = value;
        return;
    }
    if (field->FieldKind() == fkLookup) {
        // A lookup value is written through its key fields.
        TDataSet* lds = field->LookupDataSet();
        if (!lds) DatabaseErrorFmt(DBConsts::SLookupInfoError, {field->DisplayName()}, this);
        // The lookup runs in reverse: the lookup set is searched for the value in its result
        // field, and its key fields are copied into this set's key fields. Setting a customer
        // name, for example, writes the matching customer number. Null clears the keys, and a name
        // that is not found yields Null keys.
        Variant keys = value.IsNull() ? Null() : lds->Lookup(field->LookupResultField(), value, field->LookupKeyFields());
        SetFieldValues(field->KeyFields(), keys);
        return;
    }
    if (!IsEditState(FState) || st.EditRow < 0) DatabaseError(DBConsts::SNotEditing, this);
    if (field->ReadOnly() || (IsCalcKind(field) && FState != dsCalcFields))
        DatabaseErrorFmt(DBConsts::SFieldReadOnly, {field->DisplayName()});
    if (slot < 0 || size_t(slot) >= st.EditBuf.size()) DatabaseErrorFmt(DBConsts::SFieldNotFound, {field->FieldName()}, this);
    // The previous value is put back if validation rejects the new one, so a failed assignment
    // leaves the buffer unchanged.
    Variant old = st.EditBuf[size_t(slot)];
    st.EditBuf[size_t(slot)] = value;
    try {
        field->Validate(value);
    } catch (...) {
        st.EditBuf[size_t(slot)] = old;
        throw;
    }
    // Calculated fields are recomputed before the change notice, so controls refreshed by it see
    // the new calculated values.
    UpdateEditCalcFields();
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
    field->Change();
}

void TDataSet::UpdateEditCalcFields()
{
    // Calculated fields of the edited record follow its values.
    TDataSetStore& st = *FStore;
    bool hasCalc = false;
    for (TField* f : st.SlotFields)
        if (IsCalcKind(f)) {
            hasCalc = true;
            break;
        }
    if (!hasCalc || st.EditRow < 0) return;
    // Calculation runs against the edit buffer, so OnCalcFields writes go into the pending record
    // and not into any stored row.
    TTempState temp(FState, dsCalcFields, st.Override, &st.EditBuf);
    for (TField* f : st.SlotFields) {
        if (!IsCalcKind(f)) continue;
        st.EditBuf[size_t(f->SlotIndex())] = Null();
        // A lookup that fails to compare its keys leaves the field Null, as in CalcRow.
        if (f->FieldKind() == fkLookup && f->LookupDataSet() && f->LookupDataSet()->Active()) {
            try {
                st.EditBuf[size_t(f->SlotIndex())] = f->LookupDataSet()->Lookup(
                    f->LookupKeyFields(), FieldValues(f->KeyFields()), f->LookupResultField());
            } catch (const Exception&) {
            }
        }
    }
    if (OnCalcFields) OnCalcFields(this);
}

TField* TDataSet::FieldByName(const std::string& name) const
{
    TField* f = FFields->FindField(name);
    if (!f) DatabaseErrorFmt(DBConsts::SFieldNotFound, {name}, const_cast<TDataSet*>(this));
    return f;
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const std::string& fieldNames) const
{
    // Names are appended to the list without clearing it, and the first unknown name raises an
    // error.
    for (const std::string& n : SplitFieldNames(fieldNames)) list.push_back(FieldByName(n));
}

void TDataSet::GetFieldNames(TStrings* list) const
{
    if (FFields->Count() > 0) {
        FFields->GetFieldNames(list);
        return;
    }
    // With no fields, the definitions are refreshed before their names are listed.
    const_cast<TDataSet*>(this)->FFieldDefs->Update();
    FFieldDefs->GetItemNames(list);
}

Variant TDataSet::FieldValues(const std::string& fieldNames) const
{
    std::vector<TField*> fields;
    GetFieldList(fields, fieldNames);
    // A single field gives a plain value, and several give an array in the order the names were
    // listed.
    if (fields.size() == 1) return fields[0]->AsVariant();
    std::vector<Variant> values;
    values.reserve(fields.size());
    for (TField* f : fields) values.push_back(f->AsVariant());
    return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const std::string& fieldNames, const Variant& value)
{
    std::vector<TField*> fields;
    GetFieldList(fields, fieldNames);
    if (fields.size() == 1) {
        fields[0]->SetAsVariant(value);
        return;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        // Array elements are taken from the array's low bound on. A value that is not an array
        // sets every field to Null.
        Variant v = value.IsArray() ? VarArrayGet(value, {VarArrayLowBound(value, 1) + int(i)}) : Null();
        fields[i]->SetAsVariant(v);
    }
}

// ---- bookmarks ------------------------------------------------------------------------

TBookmarkStr TDataSet::Bookmark() const
{
    if (!BookmarkAvailable()) return TBookmarkStr();
    // A bookmark is the store's generation and the stored row number, such as "3:17". It stays
    // valid across sorting and filtering until the store's generation changes.
    return std::to_string(FStore->Generation) + ":" + std::to_string(CurrentRow());
}

bool TDataSet::BookmarkAvailable() const
{
    // There is no bookmark for a pending insert, whose row is not live yet.
    return FState != dsInactive && FState != dsInsert && CurrentRow() >= 0;
}

int TDataSet::RowOfBookmark(const TBookmark& b) const
{
    size_t colon = b.find(':');
    // A bookmark needs text on both sides of the colon. Malformed, out-of-range, stale or deleted
    // bookmarks all give -1 instead of an error.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= b.size()) return -1;
    int64_t gen = 0, row = -1;
    if (!TryStrToIntRange(b.substr(0, colon), 0, UINT32_MAX, gen) ||
        !TryStrToIntRange(b.substr(colon + 1), 0, INT32_MAX, row))
        return -1;
    const TDataSetStore& st = *FStore;
    if (gen != st.Generation || row < 0 || size_t(row) >= st.Rows.size() || !st.Live[size_t(row)]) return -1;
    return int(row);
}

bool TDataSet::BookmarkValid(const TBookmark& b) const
{
    if (FState == dsInactive || b.empty()) return false;
    int row = RowOfBookmark(b);
    // A bookmark whose row is filtered out of the visible order counts as invalid.
    return row >= 0 && FStore->PosOfRow(row) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& b)
{
    CheckBrowseMode();
    int row = RowOfBookmark(b);
    int pos = row < 0 ? -1 : FStore->PosOfRow(row);
    // Unlike Locate, a bookmark that cannot be reached raises an error.
    if (pos < 0) DatabaseError(DBConsts::SRecordNotFound, this);
    DoBeforeScroll();
    FillWindowAround(pos, (FBufferCount - 1) / 2);
    FBof = false;
    FEof = false;
    ++FStore->Gen;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    // Empty bookmarks come first. Unreadable ones come last, at INT_MAX, and readable ones for
    // rows outside the order come just before them. For example, a hidden row ranks after every
    // visible row, and two hidden rows compare by row number.
    if (a.empty() && b.empty()) return 0;
    if (a.empty()) return -1;
    if (b.empty()) return 1;
    int ra = RowOfBookmark(a), rb = RowOfBookmark(b);
    int pa = ra < 0 ? INT_MAX : FStore->PosOfRow(ra);
    int pb = rb < 0 ? INT_MAX : FStore->PosOfRow(rb);
    if (pa < 0) pa = INT_MAX - 1;
    if (pb < 0) pb = INT_MAX - 1;
    if (pa == pb) {
        if (ra == rb) return 0;
        return ra < rb ? -1 : 1;
    }
    return pa < pb ? -1 : 1;
}

// ---- searching -----------------------------------------------------------------------------

namespace {

bool IsTextField(const TField* f)
{
    switch (f->DataType()) {
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftFmtMemo: case ftGuid:
        return true;
    default:
        return false;
    }
}

bool IsIntField(const TField* f)
{
    switch (f->DataType()) {
    case ftInteger: case ftSmallint: case ftWord: case ftAutoInc: case ftLargeint:
        return true;
    default:
        return false;
    }
}

// The key as the field stores it; false when it cannot be one of its values.
bool NormalizeKey(const TField* f, const Variant& key, Variant& out)
{
    // A Null or Empty key matches only Null stored values.
    if (key.IsNull() || key.IsEmpty()) {
        out = Null();
        return true;
    }
    if (IsTextField(f)) {
        try {
            // A text key is compared as a string, without going through the field's own
            // conversion.
            out = Variant(key.AsString());
        } catch (const Exception&) {
            return false;
        }
        return true;
    }
    try {
        // A key that the field cannot hold makes FindRecord report no match instead of raising an
        // error.
        out = f->Normalize(key);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool KeyMatches(const Variant& stored, const Variant& key, const TField* f, TLocateOptions options)
{
    bool sn = stored.IsNull() || stored.IsEmpty();
    bool kn = key.IsNull() || key.IsEmpty();
    // Null matches only Null.
    if (sn || kn) return sn && kn;
    if (IsTextField(f)) {
        const std::string& s = stored.RawString();
        const std::string& k = key.RawString();
        bool ci = options.Contains(loCaseInsensitive);
        // A partial key must be a prefix of the stored text. A key longer than the text can never
        // match.
        if (options.Contains(loPartialKey)) {
            if (k.size() > s.size()) return false;
            return ci ? SameText(s.substr(0, k.size()), k) : s.compare(0, k.size(), k) == 0;
        }
        return ci ? SameText(s, k) : s == k;
    }
    // Raw integer equality is the quick test. If it fails, the general comparison still decides.
    if (IsIntField(f)) return stored.RawInt() == key.RawInt() || VarCompareValue(stored, key) == vrEqual;
    return VarCompareValue(stored, key) == vrEqual;
}

}

// The result is a position in the visible order, or -1. Only visible rows are searched, and the
// row being edited is skipped.
int TDataSet::FindRecord(const std::vector<TField*>& fields, const Variant& keyValues,
                         TLocateOptions options) const
{
    TDataSetStore& st = *FStore;
    size_t nf = fields.size();
    if (nf == 0) return -1;
    std::vector<Variant> keys(nf);
    for (size_t i = 0; i < nf; ++i) {
        Variant k;
        if (nf == 1) {
            k = keyValues;
            // For a single field, a one-element array is unwrapped, so both 5 and [5] search for
            // 5.
            if (k.IsArray() && VarArrayDimCount(k) == 1 &&
                VarArrayHighBound(k, 1) == VarArrayLowBound(k, 1))
                k = VarArrayGet(k, {VarArrayLowBound(k, 1)});
        } else {
            // For several fields, each takes the array element at its index from the low bound on.
            // An array with too few elements finds nothing.
            if (!keyValues.IsArray()) return -1;
            int lo = VarArrayLowBound(keyValues, 1), hi = VarArrayHighBound(keyValues, 1);
            if (lo + int(i) > hi) return -1;
            k = VarArrayGet(keyValues, {lo + int(i)});
        }
        if (!NormalizeKey(fields[i], k, keys[i])) return -1;
    }
    bool anyCalc = false;
    for (TField* f : fields)
        if (IsCalcKind(f)) anyCalc = true;

    // One data field searched exactly: a hash index over the visible rows,
    // dropped whenever the rows change. It is made once a few searches have
    // run on unchanged rows, so that a single search after each change (open,
    // locate, post) stays a plain scan.
    bool indexable = nf == 1 && !anyCalc && !options.Contains(loPartialKey) && !keys[0].IsNull() &&
                     (IsIntField(fields[0]) || IsTextField(fields[0]));
    bool ci = options.Contains(loCaseInsensitive);
    // Indexes are kept per slot and per case rule. Slot 3 searched case-insensitively uses key 7,
    // and case-sensitively key 6.
    int indexKey = indexable ? fields[0]->SlotIndex() * 2 + (ci ? 1 : 0) : -1;
    // Until an index exists, the first two searches after a change scan. Integer keys use the
    // quick scan below, text keys the general one, and the third search builds the index.
    if (indexable && st.Indexes.find(indexKey) == st.Indexes.end() && st.ScansSinceChange < 2) {
        ++st.ScansSinceChange;
        if (IsIntField(fields[0])) {
            int slot = fields[0]->SlotIndex();
            int64_t key = keys[0].AsInt64();
            for (size_t pos = 0; pos < st.Order.size(); ++pos) {
                int r = st.Order[pos];
                if (r == st.EditRow && IsEditState(FState)) continue;
                const Variant v = st.Rows.Get(size_t(r), size_t(slot));
                TVarType t = v.VType();
                // Integer values are compared raw, and any other value type goes through
                // KeyMatches.
                if ((t == varInteger || t == varInt64 || t == varSmallint) && v.RawInt() == key) return int(pos);
                if (t != varInteger && t != varInt64 && t != varSmallint && KeyMatches(v, keys[0], fields[0], options))
                    return int(pos);
            }
            return -1;
        }
        indexable = false;   // a text key: the general scan below
    }
    if (indexable) {
        int slot = fields[0]->SlotIndex();
        auto it = st.Indexes.find(indexKey);
        if (it == st.Indexes.end()) {
            TDataSetStore::TKeyIndex idx;
            idx.IntKeys = IsIntField(fields[0]);
            idx.CaseInsensitive = ci;
            for (int r : st.Order) {
                if (r == st.EditRow) continue;
                const Variant v = st.Rows.Get(size_t(r), size_t(slot));
                if (v.IsNull() || v.IsEmpty()) continue;
                // For keys that repeat, the first row in visible order is kept, so the index
                // returns the same row that a scan would find.
                if (idx.IntKeys) idx.Ints.emplace(v.AsInt64(), r);
                else idx.Texts.emplace(ci ? UpperCase(v.RawString()) : v.RawString(), r);
            }
            it = st.Indexes.emplace(indexKey, std::move(idx)).first;
        }
        const TDataSetStore::TKeyIndex& idx = it->second;
        int row = -1;
        if (idx.IntKeys) {
            auto f = idx.Ints.find(keys[0].AsInt64());
            if (f != idx.Ints.end()) row = f->second;
        } else {
            auto f = idx.Texts.find(ci ? UpperCase(keys[0].RawString()) : keys[0].RawString());
            if (f != idx.Texts.end()) row = f->second;
        }
        // The index holds row numbers, so the result is turned back into a position.
        return row < 0 ? -1 : st.PosOfRow(row);
    }

    for (size_t pos = 0; pos < st.Order.size(); ++pos) {
        int r = st.Order[pos];
        if (r == st.EditRow && IsEditState(FState)) continue;
        // Calculated keys are brought up to date row by row before they are compared.
        if (anyCalc) CalcRow(r);
        bool ok = true;
        for (size_t i = 0; i < nf && ok; ++i)
            ok = KeyMatches(st.Rows.Get(size_t(r), size_t(fields[i]->SlotIndex())), keys[i], fields[i], options);
        if (ok) return int(pos);
    }
    return -1;
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    DoBeforeScroll();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    int pos = FindRecord(fields, keyValues, options);
    // A failed search leaves the current record where it was and returns false.
    if (pos < 0) return false;
    // The record found goes to the window's middle slot.
    FillWindowAround(pos, (FBufferCount - 1) / 2);
    FBof = false;
    FEof = false;
    ++FStore->Gen;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValues,
                         const std::string& resultFields)
{
    CheckBrowseMode();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    // The search uses no options, so matching is exact and case-sensitive.
    int pos = FindRecord(fields, keyValues, {});
    if (pos < 0) return Null();
    int row = FStore->Order[size_t(pos)];
    CalcRow(row);
    TRowValues values = FStore->Rows.Row(size_t(row));
    // The result fields are read from a copy of the found row through the override, so the current
    // record does not move and no scroll event fires.
    TTempState temp(FState, dsCalcFields, FStore->Override, &values);
    return FieldValues(resultFields);
}

// ---- filtering and sorting --------------------------------------------------------------------

void TDataSet::SetFilter(const std::string& v)
{
    std::shared_ptr<TFilterExpr> expr;
    // The text is parsed before anything changes, so a parse error leaves the old filter in place.
    // Blank text means no expression.
    if (!Trim(v).empty()) expr = qzDB::ParseFilter(v);
    if (expr && Active()) qzDB::BindFilter(*expr, this);
    // A pending edit is posted or cancelled before the filter changes.
    if (Active() && FFiltered) CheckBrowseMode();
    FFilterText = v;
    FFilterExpr = expr;
    // The order is rebuilt and the first row made current only when the filter is in use. An
    // inactive or unfiltered set only stores the text.
    if (Active() && FFiltered) {
        RebuildOrder();
        First();
    }
}

void TDataSet::SetFiltered(bool v)
{
    if (v == FFiltered) return;
    if (Active()) {
        CheckBrowseMode();
        // The expression is bound again when filtering is turned on, so it refers to the current
        // slots.
        if (v && FFilterExpr) qzDB::BindFilter(*FFilterExpr, this);
        FFiltered = v;
        RebuildOrder();
        First();
    } else {
        FFiltered = v;
    }
}

void TDataSet::SetFilterOptions(TFilterOptions v)
{
    if (v == FFilterOptions) return;
    if (Active() && FFiltered) CheckBrowseMode();
    FFilterOptions = v;
    if (Active() && FFiltered) {
        RebuildOrder();
        First();
    }
}

void TDataSet::SetSortText(const std::string& sortText)
{
    if (Active()) CheckBrowseMode();
    std::string old = FSortText;
    // The text is trimmed before it is stored. An empty text goes back to the natural order.
    FSortText = Trim(sortText);
    if (!Active()) return;
    try {
        int row = CurrentRow();
        if (FSortText.empty()) RebuildOrder();   // back to the order the rows came in
        else ApplySort();
        // The current row is followed to its new position. If it is no longer in the order, the
        // window starts at position 0.
        int pos = row < 0 ? 0 : FStore->PosOfRow(row);
        if (!FStore->Order.empty()) FillWindowAround(std::max(pos, 0), FActiveRecord);
        ResyncInternal({});
    } catch (...) {
        // If the sort fails, for example on an unknown field, the previous text is restored before
        // the error propagates.
        FSortText = old;
        throw;
    }
}

namespace {

// Eight bytes of a sort key from the given one on, as one number ordered as
// the bytes are (padded with zeros past the key's end).
uint64_t KeyBytes(const std::string& key, size_t from)
{
    // The bytes are packed most significant first, so comparing the integers orders them as the
    // bytes. For the key "AB" from 0 the result is 0x4142000000000000.
    uint64_t h = 0;
    for (size_t i = from; i < key.size() && i < from + 8; ++i)
        h |= uint64_t(static_cast<unsigned char>(key[i])) << (56 - 8 * (i - from));
    return h;
}

// A number's bits ordered as the numbers are (-0 as 0, NaN after all).
uint64_t NumberHead(double d)
{
    // This turns -0 into +0, so both give the same head.
    if (d == 0) d = 0;
    if (d != d) return ~uint64_t(0);
    uint64_t b;
    std::memcpy(&b, &d, 8);
    // A positive number gets its sign bit set, and a negative number has all its bits inverted.
    // 1.0 becomes 0xBFF0000000000000 and -1.0 becomes 0x400FFFFFFFFFFFFF, so every negative number
    // orders below every positive one and larger negatives order lower.
    return (b >> 63) ? ~b : (b | (uint64_t(1) << 63));
}

} // namespace

void TDataSet::ApplySort()
{
    // A key of the sort: its field and direction and, for every row of the
    // order but the first key's, its value by position: Null, a number, or
    // the text's sort key (the Chinese collation, case ignored).
    struct TKey {
        TField* Field = nullptr;
        int Slot = 0;
        bool Desc = false, Text = false;
        std::vector<std::string> Texts;
        std::vector<double> Nums;
        std::vector<uint8_t> Nulls;
    };
    std::vector<TKey> keys;
    size_t start = 0;
    const std::string& s = FSortText;
    // The text is split at commas into keys such as "Name DESC" or "[Order Date] ASC". A trailing
    // ASC or DESC sets the direction, brackets are stripped, and an unknown field raises an error.
    while (start < s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        std::string part = Trim(s.substr(start, comma - start));
        start = comma + 1;
        if (part.empty()) continue;
        TKey k;
        std::string name = part;
        size_t sp = part.find_last_of(" \t");
        if (sp != std::string::npos) {
            std::string dir = UpperCase(Trim(part.substr(sp + 1)));
            if (dir == "DESC" || dir == "ASC") {
                k.Desc = dir == "DESC";
                name = Trim(part.substr(0, sp));
            }
        }
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
        k.Field = FindField(name);
        if (!k.Field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {name}, this);
        k.Slot = k.Field->SlotIndex();
        k.Text = IsTextField(k.Field);
        keys.push_back(std::move(k));
    }
    if (keys.empty()) return;

    TDataSetStore& st = *FStore;
    const size_t n = st.Order.size();
    const bool editing = IsEditState(FState);
    // The pending edit buffer supplies the value of the row being edited, and other rows are read
    // from the store after calculation.
    auto valueOf = [&](const TKey& k, int r) {
        if (IsCalcKind(k.Field)) CalcRow(r);
        return (r == st.EditRow && editing) ? st.EditBuf[size_t(k.Slot)] : st.Rows.Get(size_t(r), size_t(k.Slot));
    };
    // A row's value of a key: false for Null (and a value that is no number
    // in a number's field), else its sort key or number.
    auto read = [&](const TKey& k, int r, std::string& text, double& num) {
        const Variant v = valueOf(k, r);
        if (v.IsNull() || v.IsEmpty()) return false;
        try {
            if (k.Text) text = AnsiSortKey(v.AsString(), false);
            else num = v.AsDouble();
        } catch (const Exception&) {
            return false;
        }
        return true;
    };

    // The first key becomes a rank for each row of the order: 0 for Null,
    // then 1, 2, ... in the key's order, values alike sharing one. A text is
    // keyed once however often it comes: the columns sorted most (names,
    // salesmen, car types, states) repeat their values many times over.
    const TKey& first = keys[0];
    std::vector<uint32_t> rank(n, 0);
    uint32_t ranks = 0;
    if (first.Text) {
        // The distinct texts (held by the map, whose keys stay put), each
        // with its index + 1.
        std::vector<const std::string*> texts;
        std::unordered_map<std::string, uint32_t> indexOf;
        for (size_t i = 0; i < n; ++i) {
            const Variant v = valueOf(first, st.Order[i]);
            if (v.IsNull() || v.IsEmpty()) continue;
            std::string t;
            try {
                t = v.AsString();
            } catch (const Exception&) {
                continue;
            }
            const auto [it, added] = indexOf.try_emplace(std::move(t), uint32_t(texts.size() + 1));
            if (added) texts.push_back(&it->first);
            // Each row first holds its text's index plus one, and 0 stands for Null. The ranks are
            // substituted after the distinct texts are sorted.
            rank[i] = it->second;   // for now the text's index + 1
        }
        // Keyed and ordered: a key travels by its leading sixteen bytes and
        // its length, so most comparisons are of integers side by side, and
        // a name's key, which fits, is never read again.
        constexpr uint32_t kHead = 16;
        struct TEntry {
            uint64_t Head, Head2;
            uint32_t Length;   // beyond kHead: kHead + 1 + the index of the key set aside
            uint32_t Text;
        };
        std::vector<TEntry> entries(texts.size());
        std::vector<std::string> longKeys;
        for (size_t d = 0; d < texts.size(); ++d) {
            // Ranks come from sort keys, not the texts themselves, so texts whose keys are equal,
            // such as ones differing only in case, share a rank.
            std::string key = AnsiSortKey(*texts[d], false);
            entries[d] = {KeyBytes(key, 0), KeyBytes(key, 8), uint32_t(key.size()), uint32_t(d)};
            if (key.size() > kHead) {
                // A key longer than 16 bytes is set aside, and its index is encoded in Length. A
                // value above kHead then means the full key must be read.
                entries[d].Length = kHead + 1 + uint32_t(longKeys.size());
                longKeys.push_back(std::move(key));
            }
        }
        auto compare = [&](const TEntry& x, const TEntry& y) {
            if (x.Head != y.Head) return x.Head < y.Head ? -1 : 1;
            if (x.Head2 != y.Head2) return x.Head2 < y.Head2 ? -1 : 1;
            if (x.Length == y.Length) return 0;
            // Alike in their heads: a shorter key is the longer one's start
            // (padded with zeros) and comes first.
            if (x.Length > kHead && y.Length > kHead) {
                // When both keys are long and their heads are equal, the full keys decide.
                const int c = longKeys[x.Length - kHead - 1].compare(longKeys[y.Length - kHead - 1]);
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
            // When only one key is long, the encoded Length puts the short key first, since it is
            // the long key's start.
            return x.Length < y.Length ? -1 : 1;
        };
        std::sort(entries.begin(), entries.end(), [&](const TEntry& x, const TEntry& y) { return compare(x, y) < 0; });
        std::vector<uint32_t> rankOf(texts.size());
        for (size_t e = 0; e < entries.size(); ++e) {
            if (e == 0 || compare(entries[e - 1], entries[e]) != 0) ++ranks;
            rankOf[entries[e].Text] = ranks;
        }
        for (uint32_t& r : rank)
            if (r) r = rankOf[r - 1];
    } else {
        std::vector<std::pair<uint64_t, uint32_t>> values;
        values.reserve(n);
        std::string unused;
        double num = 0;
        for (size_t i = 0; i < n; ++i)
            if (read(first, st.Order[i], unused, num)) values.push_back({NumberHead(num), uint32_t(i)});
        std::sort(values.begin(), values.end());
        for (size_t e = 0; e < values.size(); ++e) {
            if (e == 0 || values[e - 1].first != values[e].first) ++ranks;
            rank[values[e].second] = ranks;
        }
    }
    // Descending: the values' ranks turned round, Nulls last.
    if (first.Desc)
        for (uint32_t& r : rank) r = r ? ranks - r : ranks;

    std::vector<int> order(n);
    if (keys.size() == 1) {
        // One key: the rows by rank, each rank's rows in the order they had.
        std::vector<size_t> at(size_t(ranks) + 2, 0);
        for (uint32_t r : rank) ++at[size_t(r) + 1];
        for (size_t r = 1; r < at.size(); ++r) at[r] += at[r - 1];
        for (size_t i = 0; i < n; ++i) order[at[rank[i]]++] = st.Order[i];
    } else {
        for (size_t k = 1; k < keys.size(); ++k) {
            TKey& key = keys[k];
            key.Nulls.assign(n, 0);
            if (key.Text) key.Texts.resize(n);
            else key.Nums.assign(n, 0);
            std::string unused;
            double num = 0;
            for (size_t i = 0; i < n; ++i)
                key.Nulls[i] = !read(key, st.Order[i], key.Text ? key.Texts[i] : unused, key.Text ? num : key.Nums[i]);
        }
        std::vector<uint32_t> pos(n);
        std::iota(pos.begin(), pos.end(), 0u);
        std::sort(pos.begin(), pos.end(), [&](uint32_t x, uint32_t y) {
            if (rank[x] != rank[y]) return rank[x] < rank[y];
            for (size_t k = 1; k < keys.size(); ++k) {
                const TKey& key = keys[k];
                int c;
                const bool na = key.Nulls[x], nb = key.Nulls[y];
                // In a later key, Null sorts first ascending and, through the flip below, last
                // descending.
                if (na || nb) c = na == nb ? 0 : (na ? -1 : 1);
                else if (key.Text) c = key.Texts[x].compare(key.Texts[y]);
                else c = key.Nums[x] < key.Nums[y] ? -1 : (key.Nums[x] > key.Nums[y] ? 1 : 0);
                if (c != 0) return key.Desc ? c > 0 : c < 0;
            }
            // Ties fall back to the previous position, which keeps the sort stable.
            return x < y;
        });
        for (size_t i = 0; i < n; ++i) order[i] = st.Order[pos[i]];
    }
    st.Order.swap(order);
    st.OrderChanged();
}

// ---- blob streams ----------------------------------------------------------------------------

class TBlobStreamImpl : public TMemoryStream {
public:
    TBlobStreamImpl(TField* field, TBlobStreamMode mode) : FField(field), FMode(mode)
    {
        // Read and read-write streams start with the field's current bytes. A write stream starts
        // empty and counts as modified, so closing it stores an empty value even when nothing is
        // written.
        if (mode != bmWrite) {
            Variant v = field->GetData();
            if (!v.IsNull() && !v.IsEmpty()) {
                const std::string& s = v.RawString();
                if (!s.empty()) TMemoryStream::Write(s.data(), int(s.size()));
                SetPosition(0);
            }
        } else {
            FModified = true;
        }
    }
    ~TBlobStreamImpl() override
    {
        // The content is stored when the stream is destroyed, only for a writable stream that was
        // modified and has a field.
        if (FMode == bmRead || !FModified || !FField) return;
        try {
            std::string bytes(static_cast<const char*>(Memory()), size_t(Size()));
            // The bytes go through SetAsVariant, so the usual edit-state, read-only and validation
            // checks apply.
            FField->SetAsVariant(Variant(std::move(bytes)));
            if (auto* b = DynamicCast<TBlobField>(FField)) b->SetModified(true);
        } catch (...) {
            // The data set refused the value after the stream was made (it
            // left edit state); the content is dropped, nothing else changes.
        }
    }
    int Write(const void* buffer, int count) override
    {
        // A read-only stream rejects writes.
        if (FMode == bmRead) throw EStreamError("写流时出错");
        FModified = true;
        return TMemoryStream::Write(buffer, count);
    }
    void SetSize(int64_t newSize) override
    {
        // Resizing a writable stream counts as a change, truncation included.
        if (FMode != bmRead) FModified = true;
        TMemoryStream::SetSize(newSize);
    }

private:
    TField* FField;
    TBlobStreamMode FMode;
    bool FModified = false;
};

TStream* TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    CheckActive();
    if (!field || field->DataSet() != this) DatabaseError("无效的字段", this);
    if (!field->IsBlob()) DatabaseErrorFmt(DBConsts::SNotABlobField, {field->DisplayName()}, this);
    // Streams that can write need edit state and a writable field. Read streams need neither.
    if (mode != bmRead) {
        if (!IsEditState(FState)) DatabaseError(DBConsts::SNotEditing, this);
        if (field->ReadOnly()) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {field->DisplayName()});
    }
    // The caller owns the stream. Its content reaches the field only when the caller destroys it.
    auto* s = new TBlobStreamImpl(field, mode);
    return s;
}
