// Master-detail: relations, the per-record detail objects and the save
// object that keeps expanded details and the selection across reloads.
#include "cxCustomData.h"

#include "cxDataConsts.h"
#include "cxVariants.h"

#include <algorithm>

// Keeps master-detail state for a data controller: the relations, a detail object for each record,
// and a save object that carries expanded details and the selection across a reload. While the
// relation list is non-empty it holds an internal object-valued link field. Each record's cell in
// that field stores a handle to a TcxDetailObject. That object keeps the expanded flag, the active
// relation index and one info slot per relation, with the detail link and a cached has-children
// answer. A relation whose PatternController is set marks a pattern controller, which
// GetPatternDataController finds by searching from the root controller. TcxSaveObject::SaveFrom
// records the expanded records and selected records by their key field values, and RestoreTo
// matches them back onto the reloaded records.
QZ_CLASS_IMPL(TcxCustomDataRelation, TObject)
QZ_CLASS_IMPL(TcxCustomDataRelationList, TObject)
QZ_CLASS_IMPL(TcxDetailInfoObject, TObject)
QZ_CLASS_IMPL(TcxDetailObject, TObject)
QZ_CLASS_IMPL(TcxKeys, TObject)
QZ_CLASS_IMPL(TcxDetailKeys, TcxKeys)
QZ_CLASS_IMPL(TcxSelectedKeys, TcxKeys)
QZ_CLASS_IMPL(TcxSaveObject, TObject)

// ---- relations ----------------------------------------------------------------------------------

TcxCustomDataRelation::TcxCustomDataRelation(TcxCustomDataRelationList* list, TObject* item) : FItem(item), FList(list)
{
}

// The pattern pointer is cleared before SetMasterMode runs, so SetMasterRelation does not write
// back into this relation while it is being destroyed.
TcxCustomDataRelation::~TcxCustomDataRelation()
{
    if (PatternController) {
        TcxCustomDataController* p = PatternController;
        PatternController = nullptr;
        if (p->GetMasterRelation() == this) p->SetMasterMode(nullptr, p->IsPattern());
    }
    // The list destructor nulls FList before deleting, so this branch runs only for relations
    // deleted one by one, as in Clear and Remove. FList is cleared before the list is touched, so
    // the relation is not treated as still attached.
    if (FList) {
        TcxCustomDataRelationList* list = FList;
        FList = nullptr;
        auto it = std::find(list->FItems.begin(), list->FItems.end(), this);
        if (it != list->FItems.end()) {
            list->Controller()->ClearDetailsMasterRelation(this);
            list->FItems.erase(it);
            list->Changed(nullptr);
        }
    }
}

TcxCustomDataController* TcxCustomDataRelation::GetDataController() const { return FList ? FList->Controller() : nullptr; }

// Linear search by pointer. It returns -1 once the relation is detached or not found.
int TcxCustomDataRelation::GetIndex() const
{
    if (!FList) return -1;
    auto it = std::find(FList->FItems.begin(), FList->FItems.end(), this);
    return it == FList->FItems.end() ? -1 : int(it - FList->FItems.begin());
}

void TcxCustomDataRelation::Changed()
{
    if (FList) FList->Changed(this);
}

// The update lock is raised and never lowered, so Changed does nothing during teardown. Each
// relation is detached before it is deleted, so its destructor skips the find-and-erase on FItems.
TcxCustomDataRelationList::~TcxCustomDataRelationList()
{
    ++FUpdateLock;
    while (!FItems.empty()) {
        TcxCustomDataRelation* r = FItems.back();
        FItems.pop_back();
        r->FList = nullptr;
        delete r;
    }
}

// The controller's factory builds the relation. Changed then creates the link field when this is
// the first relation.
TcxCustomDataRelation* TcxCustomDataRelationList::Add(TObject* item)
{
    TcxCustomDataRelation* r = FController->CreateRelation(this, item);
    FItems.push_back(r);
    Changed(r);
    return r;
}

// The update bracket holds back the per-item Changed calls, so the link field work runs once, in
// EndUpdate. The lock is released on an exception too.
void TcxCustomDataRelationList::Assign(TcxCustomDataRelationList* source)
{
    BeginUpdate();
    try {
        Clear();
        for (auto* r : source->FItems) Add(r->Item())->AssignRelation(r);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Changed returns at once while the lock is still non-zero, so nested updates notify only when the
// outermost one ends.
void TcxCustomDataRelationList::EndUpdate()
{
    --FUpdateLock;
    Changed(nullptr);
}

// Returns the first relation with this item, or null.
TcxCustomDataRelation* TcxCustomDataRelationList::FindRelation(TObject* item) const
{
    for (auto* r : FItems)
        if (r->Item() == item) return r;
    return nullptr;
}

// Each delete removes the back item from FItems through the relation's destructor, and that is
// what ends the loop.
void TcxCustomDataRelationList::Clear()
{
    BeginUpdate();
    while (!FItems.empty()) delete FItems.back();
    EndUpdate();
}

void TcxCustomDataRelationList::Remove(TcxCustomDataRelation* relation) { delete relation; }

// True when at least one relation has a pattern controller registered on it.
bool TcxCustomDataRelationList::HasDetailControllers() const
{
    for (auto* r : FItems)
        if (r->PatternController) return true;
    return false;
}

// There are three cases. With no relations, the link field is deleted. With relations and an
// existing field, every record's detail infos are cleared. On the first relation, an object-valued
// internal field is created. UpdateRelations runs after the controller update ends, and it is
// skipped entirely while the list is locked.
void TcxCustomDataRelationList::Changed(TcxCustomDataRelation* relation)
{
    if (FUpdateLock != 0) return;
    FController->BeginUpdate();
    try {
        if (FItems.empty()) {
            if (LinkField) {
                TcxCustomDataField* f = LinkField;
                // The pointer is cleared before the delete, so the list never holds a field that
                // is being destroyed.
                LinkField = nullptr;
                delete f;
            }
        } else if (LinkField) {
            FController->ClearDetails();
        } else {
            LinkField = FController->AddInternalField();
            LinkField->SetValueType(TcxObjectValueType::Class());
        }
    } catch (...) {
        FController->EndUpdate();
        throw;
    }
    FController->EndUpdate();
    FController->UpdateRelations(relation);
}

// Called when a field goes away: the list forgets its link field, and each relation is told as
// well.
void TcxCustomDataRelationList::FieldRemoved(TcxCustomDataField* field)
{
    if (field == LinkField) LinkField = nullptr;
    for (auto* r : FItems) r->DataFieldRemoved(field);
}

// ---- detail objects -------------------------------------------------------------------------------

bool TcxDetailObject::ClearInfos(int relationIndex)
{
    // A relationIndex of -1 clears every slot; any other value clears only that slot. Slots are
    // set to null, not erased, so the indexes stay aligned with the relations. For example, with
    // three infos and index 1, only slot 1 is deleted. The return value says whether anything was
    // deleted.
    bool any = false;
    for (size_t i = 0; i < Infos.size(); ++i) {
        if (relationIndex != -1 && int(i) != relationIndex) continue;
        if (Infos[i]) {
            delete Infos[i];
            Infos[i] = nullptr;
            any = true;
        }
    }
    return any;
}

// The relation list is created lazily on first access.
TcxCustomDataRelationList* TcxCustomDataController::GetRelations()
{
    if (!FRelations) FRelations = new TcxCustomDataRelationList(this);
    return FRelations;
}

namespace {
// Reads a record's cell and turns the stored handle back into an object. It returns null when
// there is no link field, the cell is null or empty, or the handle does not resolve to a
// TcxDetailObject. It never creates anything.
TcxDetailObject* StoredDetailObject(TcxCustomDataController* c, int record)
{
    TcxCustomDataField* f = c->GetRelations()->LinkField;
    if (!f || !f->ValueDef()) return nullptr;
    Variant v = c->Storage()->ReadValue(record, f->ValueDef());
    if (v.IsNull() || v.IsEmpty()) return nullptr;
    return DynamicCast<TcxDetailObject>(ObjectHandles::Resolve(uint32_t(v.AsInt64())));
}
}  // namespace

// A detail object is created on demand only while the pattern controller has detail controllers.
// Otherwise any stored object is dropped and its detail controllers are detached from their
// master.
TcxDetailObject* TcxCustomDataController::GetDetailObject(int record)
{
    CheckRecordRange(record);
    TcxCustomDataField* link = GetRelations()->LinkField;
    if (!link || !link->ValueDef()) return nullptr;
    TcxDetailObject* obj = StoredDetailObject(this, record);
    TcxCustomDataController* pattern = GetPatternDataController();
    bool details = pattern && pattern->FRelations && pattern->FRelations->HasDetailControllers();
    if (details) {
        if (!obj) {
            obj = new TcxDetailObject();
            obj->ActiveRelation = GetDefaultActiveRelationIndex();
            // The cell owns the object and holds it by its handle.
            FStorage->WriteValue(record, link->ValueDef(), Variant(int(ObjectHandles::HandleOf(obj))));
        }
        // Infos only ever grows to the relation count. ActiveRelation is clamped into range: with
        // 2 relations a stored 5 becomes 1, and with no infos it becomes -1.
        int count = FRelations->Count();
        if (int(obj->Infos.size()) < count) obj->Infos.resize(size_t(count), nullptr);
        if (obj->Infos.empty()) obj->ActiveRelation = -1;
        else obj->ActiveRelation = std::clamp(obj->ActiveRelation, 0, int(obj->Infos.size()) - 1);
        return obj;
    }
    if (obj) {
        for (auto* info : obj->Infos)
            if (info && info->Link)
                if (auto* d = GetDetailDataControllerByLinkObject(info->Link)) d->SetMasterRelation(nullptr, -1);
        // After the cell is set to Null, StoredDetailObject finds nothing for this record.
        FStorage->WriteValue(record, link->ValueDef(), Null());
    }
    return nullptr;
}

// Returns true whenever a detail object exists, even when ClearInfos deleted nothing.
bool TcxCustomDataController::ClearDetailObject(int record, int relationIndex)
{
    CheckRecordRange(record);
    if (!GetRelations()->LinkField) return false;
    TcxDetailObject* obj = StoredDetailObject(this, record);
    if (!obj) return false;
    obj->ClearInfos(relationIndex);
    return true;
}

// The records from `from` on moved by `delta` in the storage: so do the master
// record indexes of their existing detail controllers.
void TcxCustomDataController::ShiftDetailMasters(int from, int delta)
{
    // Expects the storage to have already moved. For an insert at 4, the shift starts at 5: the
    // object formerly at 4 now sits at 5, and its detail controllers' master index goes from 4 to
    // 5. For a delete at 4, the shift starts at 4 with -1.
    if (!FRelations || !FRelations->LinkField) return;
    for (int r = std::max(from, 0); r < GetRecordCount(); ++r) {
        TcxDetailObject* obj = StoredDetailObject(this, r);
        if (!obj) continue;
        for (auto* info : obj->Infos)
            if (info && info->Link)
                if (TcxCustomDataController* d = GetDetailDataControllerByLinkObject(info->Link))
                    d->FMasterRecordIndex += delta;
    }
}

void TcxCustomDataController::CorrectDetailsAfterInsert(int record) { ShiftDetailMasters(record + 1, 1); }

void TcxCustomDataController::CorrectDetailsAfterDelete(int record)
{
    // The editing record is corrected first. A negative record skips the shift.
    CorrectEditingRecord(record);
    if (record >= 0) ShiftDetailMasters(record, -1);
}

void TcxCustomDataController::ClearDetailLinkObject(int record, int relationIndex)
{
    // A details change is raised only when the record had a detail object.
    if (ClearDetailObject(record, relationIndex)) Change(dcfDetails);
}

void TcxCustomDataController::ClearDetails()
{
    // Each record's infos are cleared inside one update bracket, and the bracket is released on an
    // exception.
    if (!FRelations || !FRelations->LinkField) return;
    BeginUpdate();
    try {
        for (int r = 0; r < GetRecordCount(); ++r) ClearDetailLinkObject(r, -1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::CollapseDetails()
{
    // The browse-mode check comes first. Only records that already have a detail object are
    // collapsed, and none are created.
    CheckBrowseMode();
    if (!FRelations || !FRelations->LinkField) return;
    BeginUpdate();
    try {
        for (int r = 0; r < GetRecordCount(); ++r)
            if (TcxDetailObject* obj = StoredDetailObject(this, r)) {
                obj->ClearInfos(-1);
                obj->Expanded = false;
                Change(dcfDetails);
            }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TcxCustomDataController::GetDetailExpanding(int record)
{
    // Out-of-range records and records with no detail object count as collapsed.
    if (record < 0 || record >= GetRecordCount() || !FRelations || !FRelations->LinkField) return false;
    TcxDetailObject* obj = StoredDetailObject(this, record);
    return obj && obj->Expanded;
}

bool TcxCustomDataController::CanChangeDetailExpanding(int record, bool expanding)
{
    // Both events share one flag that starts true; a handler vetoes the change by setting it
    // false.
    bool allow = true;
    if (expanding && OnDetailExpanding) OnDetailExpanding(this, record, allow);
    if (!expanding && OnDetailCollapsing) OnDetailCollapsing(this, record, allow);
    return allow;
}

// Returns false when nothing changed: the record is already in that state, out of range, has no
// detail object, or an event vetoed it. The Expanded and Collapsed events fire only after the
// change is applied and notified.
bool TcxCustomDataController::ChangeDetailExpanding(int record, bool expand)
{
    if (GetDetailExpanding(record) == expand) return false;
    CheckBrowseMode();
    if (record < 0 || record >= GetRecordCount()) return false;
    TcxDetailObject* obj = GetDetailObject(record);
    if (!obj || !CanChangeDetailExpanding(record, expand)) return false;
    obj->Expanded = expand;
    Change(dcfDetails);
    if (expand && OnDetailExpanded) OnDetailExpanded(this, record);
    if (!expand && OnDetailCollapsed) OnDetailCollapsed(this, record);
    return true;
}

int TcxCustomDataController::GetDetailActiveRelationIndex(int record)
{
    TcxCustomDataController* pattern = GetPatternDataController();
    // Without detail controllers on the pattern this is -1. Otherwise GetDetailObject may create
    // the record's detail object.
    if (!pattern || !pattern->FRelations || !pattern->FRelations->HasDetailControllers()) return -1;
    TcxDetailObject* obj = GetDetailObject(record);
    return obj ? obj->ActiveRelation : -1;
}

void TcxCustomDataController::ChangeDetailActiveRelationIndex(int record, int index)
{
    // The index is not checked here. The next GetDetailObject clamps it, so 7 with 3 relations
    // later reads as 2.
    if (GetDetailActiveRelationIndex(record) == index) return;
    CheckBrowseMode();
    if (TcxDetailObject* obj = GetDetailObject(record)) {
        obj->ActiveRelation = index;
        Change(dcfDetails);
    }
}

// A cached link is returned as is. Otherwise one is created through CreateDetailLinkObject, and
// FCreatingLink makes a reentrant call return null. The link is kept only if the record still
// exists and still holds the same detail object. A null result gets one retry, which FRetryingLink
// limits to a single level.
TObject* TcxCustomDataController::GetDetailLinkObject(int record, int relationIndex)
{
    TcxDetailObject* obj = GetDetailObject(record);
    if (!obj || relationIndex < 0 || relationIndex >= int(obj->Infos.size())) return nullptr;
    if (obj->Infos[size_t(relationIndex)] && obj->Infos[size_t(relationIndex)]->Link)
        return obj->Infos[size_t(relationIndex)]->Link;
    if (FCreatingLink) return nullptr;
    TObject* link = nullptr;
    FCreatingLink = true;
    try {
        link = CreateDetailLinkObject(FRelations->Items(relationIndex), record);
    } catch (...) {
        FCreatingLink = false;
        throw;
    }
    FCreatingLink = false;
    // A link made for a record that went away or changed meanwhile is not kept.
    if (link && (record < 0 || record >= GetRecordCount() || StoredDetailObject(this, record) != obj)) {
        FreeObject(link);
        link = nullptr;
    }
    if (link) {
        // The info slot is created lazily, the first time a link is stored in it.
        if (!obj->Infos[size_t(relationIndex)]) obj->Infos[size_t(relationIndex)] = new TcxDetailInfoObject();
        obj->Infos[size_t(relationIndex)]->Link = link;
    } else if (!FRetryingLink) {
        FRetryingLink = true;
        try {
            link = GetDetailLinkObject(record, relationIndex);
        } catch (...) {
            FRetryingLink = false;
            throw;
        }
        FRetryingLink = false;
    }
    return link;
}

bool TcxCustomDataController::IsDetailLinkObjectExists(int record, int relationIndex)
{
    // Only looks at existing links and never creates one. A relationIndex of -1 means any
    // relation.
    CheckRecordRange(record);
    if (!FRelations || !FRelations->LinkField) return false;
    TcxDetailObject* obj = StoredDetailObject(this, record);
    if (!obj) return false;
    for (size_t i = 0; i < obj->Infos.size(); ++i)
        if ((relationIndex == -1 || int(i) == relationIndex) && obj->Infos[i] && obj->Infos[i]->Link) return true;
    return false;
}

TcxCustomDataController* TcxCustomDataController::GetDetailDataController(int record, int relationIndex)
{
    // This may create the link and, through it, the detail controller.
    TObject* link = GetDetailLinkObject(record, relationIndex);
    return link ? GetDetailDataControllerByLinkObject(link) : nullptr;
}

bool TcxCustomDataController::IsDetailHasChildren(int record, int relationIndex)
{
    // With an existing link, the answer is whether the detail controller has records. Otherwise
    // the provider is asked once, and the answer is cached in the info until ResetHasChildrenFlags
    // clears it. A closed source answers false.
    if (IsDetailLinkObjectExists(record, relationIndex)) {
        TcxDetailObject* obj = StoredDetailObject(this, record);
        TcxCustomDataController* d = GetDetailDataControllerByLinkObject(obj->Infos[size_t(relationIndex)]->Link);
        return d && d->GetRecordCount() > 0;
    }
    if (!FProvider->IsSourceOpen()) return false;
    TcxDetailObject* obj = GetDetailObject(record);
    if (!obj || relationIndex < 0 || relationIndex >= int(obj->Infos.size())) return false;
    if (!obj->Infos[size_t(relationIndex)]) obj->Infos[size_t(relationIndex)] = new TcxDetailInfoObject();
    TcxDetailInfoObject* info = obj->Infos[size_t(relationIndex)];
    if (!info->HasDetailRowsKnown) {
        info->HasDetailRows = FProvider->GetDetailHasChildren(record, relationIndex);
        info->HasDetailRowsKnown = true;
    }
    return info->HasDetailRows;
}

void TcxCustomDataController::ResetHasChildrenFlags()
{
    // The cached has-children answers are invalidated. A layout change is raised only if at least
    // one was cleared.
    if (!FRelations || !FRelations->LinkField) return;
    bool any = false;
    for (int r = 0; r < GetRecordCount(); ++r)
        if (TcxDetailObject* obj = StoredDetailObject(this, r))
            for (auto* info : obj->Infos)
                if (info && info->HasDetailRowsKnown) {
                    info->HasDetailRowsKnown = false;
                    any = true;
                }
    if (any) Change(dcfLayout);
}

void TcxCustomDataController::ClearDetailsMasterRelation(TcxCustomDataRelation* relation)
{
    // Each detail controller linked under this relation's index is detached from its master.
    if (!FRelations || !FRelations->LinkField) return;
    int index = relation->GetIndex();
    for (int r = 0; r < GetRecordCount(); ++r)
        if (TcxDetailObject* obj = StoredDetailObject(this, r))
            if (index >= 0 && index < int(obj->Infos.size()) && obj->Infos[size_t(index)] &&
                obj->Infos[size_t(index)]->Link)
                if (auto* d = GetDetailDataControllerByLinkObject(obj->Infos[size_t(index)]->Link))
                    d->SetMasterRelation(nullptr, -1);
}

void TcxCustomDataController::ResetRelationItemDetails(TObject* item)
{
    // If the item belongs to one of this controller's relations, all details are cleared.
    // Otherwise the call passes down to every existing detail controller.
    if (FRelations && FRelations->FindRelation(item)) {
        ClearDetails();
        return;
    }
    if (!FRelations || !FRelations->LinkField) return;
    for (int r = 0; r < GetRecordCount(); ++r)
        if (TcxDetailObject* obj = StoredDetailObject(this, r))
            for (auto* info : obj->Infos)
                if (info && info->Link)
                    if (auto* d = GetDetailDataControllerByLinkObject(info->Link)) d->ResetRelationItemDetails(item);
}

void TcxCustomDataController::ForEachDetail(TcxCustomDataRelation* relation,
                                            const std::function<void(TcxCustomDataController*)>& proc)
{
    // The relation indexes from the root controller down to the relation.
    std::vector<int> path;
    // For example, root relation 1 leading to the detail's relation 0 gives the path [1, 0]. The
    // walk follows slot 1 links of the root's records, then slot 0 links of those details'
    // records, and calls proc at the last level. Only existing links are followed.
    TcxCustomDataController* c = relation ? relation->GetDataController() : nullptr;
    if (!c) return;
    path.push_back(relation->GetIndex());
    for (TcxCustomDataRelation* r = c->GetMasterRelation(); r; r = r->GetDataController()->GetMasterRelation())
        path.insert(path.begin(), r->GetIndex());
    std::function<void(TcxCustomDataController*, size_t)> walk = [&](TcxCustomDataController* ctl, size_t level) {
        if (!ctl->FRelations || !ctl->FRelations->LinkField) return;
        int index = path[level];
        for (int rec = 0; rec < ctl->GetRecordCount(); ++rec) {
            TcxDetailObject* obj = StoredDetailObject(ctl, rec);
            if (!obj || index < 0 || index >= int(obj->Infos.size()) || !obj->Infos[size_t(index)] ||
                !obj->Infos[size_t(index)]->Link)
                continue;
            TcxCustomDataController* d = ctl->GetDetailDataControllerByLinkObject(obj->Infos[size_t(index)]->Link);
            if (!d) continue;
            if (level + 1 == path.size()) proc(d);
            else walk(d, level + 1);
        }
    };
    walk(GetRootDataController(), 0);
}

void TcxCustomDataController::UpdateRelations(TcxCustomDataRelation*)
{
    // Skipped during destruction; otherwise raises a data change.
    if (FDestroying) return;
    Change(dcfData);
}

void TcxCustomDataController::SetMasterRelation(TcxCustomDataRelation* relation, int masterRecord)
{
    // Returns early when there is nothing to clear and nothing to set.
    if (!relation && !FMasterRelation && masterRecord == -1 && FMasterRecordIndex == -1) return;
    BeginUpdate();
    try {
        // The controller gives up its pattern registration when it is detached or takes a master
        // record.
        if (FMasterRelation && FMasterRelation->PatternController == this && (masterRecord == -1 || !relation))
            FMasterRelation->PatternController = nullptr;
        FMasterRelation = relation;
        // A master record of -1 with a relation makes this controller the relation's pattern, and
        // the relation is notified.
        if (relation && masterRecord == -1) {
            relation->PatternController = this;
            relation->Changed();
        }
        FMasterRecordIndex = masterRecord;
        StructureChanged(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomDataController::SetMasterMode(TcxCustomDataRelation* relation, bool isPattern)
{
    // Until the update around it ends (the reload it brings about runs
    // then), the controller is changing its master mode.
    FChangingMasterMode = true;
    BeginUpdate();
    try {
        // A master record of -1 makes this controller the pattern for the relation, or detaches it
        // when the relation is null.
        SetMasterRelation(relation, -1);
        SetIsPattern(isPattern);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TcxCustomDataController::GetPatternKind() const
{
    // Returns 2 for a master relation with a master record, and 1 for a master relation with -1 or
    // for pattern mode without a relation. Otherwise it returns 0.
    if (FMasterRelation) return FMasterRecordIndex == -1 ? 1 : 2;
    return FPatternMode ? 1 : 0;
}

void TcxCustomDataController::SetIsPattern(bool value)
{
    bool was = IsPattern();
    FPatternMode = value;
    // The data is restructured only when IsPattern actually flips, and never during destruction.
    if (IsPattern() != was && !IsDestroying()) RestructData();
}

TcxCustomDataController* TcxCustomDataController::GetRootDataController()
{
    TcxCustomDataController* c = this;
    while (c->GetMasterDataController()) c = c->GetMasterDataController();
    return c;
}

TcxCustomDataController* TcxCustomDataController::FindPatternByRelationItem(TObject* item)
{
    // Depth-first: the direct relations are checked first, then the patterns below each relation's
    // pattern controller.
    if (FRelations) {
        if (TcxCustomDataRelation* r = FRelations->FindRelation(item)) return r->PatternController;
        for (int i = 0; i < FRelations->Count(); ++i)
            if (TcxCustomDataController* d = FRelations->Items(i)->PatternController)
                if (TcxCustomDataController* p = d->FindPatternByRelationItem(item)) return p;
    }
    return nullptr;
}

TcxCustomDataController* TcxCustomDataController::GetPatternDataController()
{
    // Falls back to the controller itself when it has no master relation or no pattern is found.
    if (!FMasterRelation) return this;
    TcxCustomDataController* p = GetRootDataController()->FindPatternByRelationItem(FMasterRelation->Item());
    return p ? p : this;
}

// ---- the save object ----------------------------------------------------------------------------------

void TcxSaveObject::SaveFrom(TcxCustomDataController* c)
{
    // When creating a link, destroying, or without key navigation, nothing new is captured.
    if (c->CreatingLink() || c->IsDestroying() || !c->IsKeyNavigation()) return;
    ExpandedKeys.SaveFrom(c);
    SelectionKeys.SaveFrom(c);
}

void TcxSaveObject::RestoreTo(TcxCustomDataController* c)
{
    if (c->CreatingLink()) return;
    // Without key navigation, the selection is trimmed and the bookmark checked instead.
    if (c->IsKeyNavigation()) {
        ExpandedKeys.RestoreTo(c);
        SelectionKeys.RestoreTo(c);
    } else {
        c->Info()->TrimSelection();
        c->CheckBookmarkValid(-1);
    }
}

void TcxKeys::SaveFrom(TcxCustomDataController* c)
{
    // The keys are rebuilt from scratch. With no key fields, nothing is saved.
    Clear();
    FController = c;
    FKeyFields.clear();
    c->GetKeyFieldsForSave(FKeyFields);
    if (FKeyFields.empty()) return;
    SaveKeys();
    // The sort is stable, so keys that compare equal keep their record order.
    std::stable_sort(FKeys.begin(), FKeys.end(), [](const std::unique_ptr<TKey>& a, const std::unique_ptr<TKey>& b) {
        return cxVariants::VarCompare(a->Value, b->Value) < 0;
    });
}

void TcxKeys::RestoreTo(TcxCustomDataController* c)
{
    FController = c;
    FKeyFields.clear();
    c->GetKeyFieldsForSave(FKeyFields);
    // Keys are consumed by a restore, so a second RestoreTo does nothing. When the key fields come
    // back empty, the saved keys are kept.
    if (!FKeys.empty() && !FKeyFields.empty()) {
        RestoreKeys();
        Clear();
    }
}

int TcxKeys::FindKey(int record)
{
    // Linear search for the first equal key. The result is its position in FKeys.
    Variant v;
    FController->GetRecordValuesByFields(record, FKeyFields, v);
    for (size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] && cxVariants::VarEquals(FKeys[i]->Value, v)) return int(i);
    return -1;
}

void TcxDetailKeys::SaveKeys()
{
    TcxCustomDataController* c = FController;
    // One key is saved per expanded record, with its active relation and a nested save object. The
    // nested state is saved only from an existing link whose controller has the same class, so
    // saving creates no links.
    for (int r = 0; r < c->GetRecordCount(); ++r) {
        if (!c->GetDetailExpanding(r)) continue;
        auto key = std::make_unique<TKey>();
        c->GetRecordValuesByFields(r, FKeyFields, key->Value);
        key->Index = c->GetDetailActiveRelationIndex(r);
        key->Detail = std::make_unique<TcxSaveObject>();
        if (key->Index >= 0 && c->IsDetailLinkObjectExists(r, key->Index)) {
            TcxCustomDataController* d = c->GetDetailDataController(r, key->Index);
            if (d && d->ClassType() == c->ClassType()) key->Detail->SaveFrom(d);
        }
        FKeys.push_back(std::move(key));
    }
}

void TcxDetailKeys::RestoreKeys()
{
    TcxCustomDataController* c = FController;
    // Keys are not consumed here, so equal keys can match several records. The nested restore runs
    // only when the expand and the relation change both took effect, since events may veto them.
    for (int r = 0; r < c->GetRecordCount(); ++r) {
        int k = FindKey(r);
        if (k < 0) continue;
        TKey* key = FKeys[size_t(k)].get();
        c->ChangeDetailExpanding(r, true);
        c->ChangeDetailActiveRelationIndex(r, key->Index);
        if (key->Detail && c->GetDetailExpanding(r) && c->GetDetailActiveRelationIndex(r) == key->Index &&
            c->IsDetailLinkObjectExists(r, key->Index)) {
            TcxCustomDataController* d = c->GetDetailDataController(r, key->Index);
            if (d && d->ClassType() == c->ClassType()) key->Detail->RestoreTo(d);
        }
    }
}

void TcxSelectedKeys::SaveKeys()
{
    TcxCustomDataController* c = FController;
    TcxDataSelection* sel = c->Info()->Selection();
    for (int i = 0; i < sel->Count(); ++i) {
        const TcxDataSelectionEntry& e = sel->Items(i);
        // Entries with level -1 and out-of-range indexes are skipped. Index records the entry's
        // position in the selection.
        if (e.Level == -1 || e.Index >= c->GetRecordCount() || e.Index < 0) continue;
        auto key = std::make_unique<TKey>();
        c->GetRecordValuesByFields(e.Index, FKeyFields, key->Value);
        key->Index = i;
        FKeys.push_back(std::move(key));
    }
    c->Info()->SaveExpandingStates(3);
}

void TcxSelectedKeys::RestoreKeys()
{
    TcxCustomDataController* c = FController;
    TcxDataSelection* sel = c->Info()->Selection();
    // The data flags are taken before any entry is changed or deleted.
    if (sel->Count() == 0) return;
    std::vector<int> records(size_t(sel->Count()), -1);
    std::vector<bool> isData(size_t(sel->Count()), false);
    for (int i = 0; i < sel->Count(); ++i) isData[size_t(i)] = sel->Items(i).Level != -1;
    // Each matched key is erased, so it matches only one record, the first in record order. Its
    // saved position gets that record's new index.
    for (int r = 0; r < c->GetRecordCount(); ++r) {
        int k = FindKey(r);
        if (k < 0) continue;
        int pos = FKeys[size_t(k)]->Index;
        if (pos >= 0 && pos < sel->Count()) records[size_t(pos)] = r;
        FKeys[size_t(k)].reset();   // consumed
        FKeys.erase(FKeys.begin() + k);
    }
    // Going backwards keeps DeleteEntry from shifting positions not yet visited. For example, with
    // three data entries whose keys matched records 7 and 2 at positions 0 and 2, position 1 is
    // deleted and positions 0 and 2 get 7 and 2. Entries with level -1 are left alone.
    for (int i = sel->Count() - 1; i >= 0; --i) {
        if (!isData[size_t(i)]) continue;
        if (records[size_t(i)] == -1) sel->DeleteEntry(i);
        else sel->Items(i).Index = records[size_t(i)];
    }
    c->Info()->MarkExpandingChanged();
}
