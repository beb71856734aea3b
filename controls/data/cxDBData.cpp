/*
 * Connects the generic data controller to a data set. A data link passes the data set's notices to
 * a provider. The provider positions the data set, loads rows into controller storage and mirrors
 * inserts, edits and deletes. Data fields map controller fields onto data-set fields, and lookup
 * fields are split into key sub-fields. Providers on one data set sit in a process-wide registry
 * so they can see each other's locks, inserts and edits; detail clones share one detail data set,
 * and at most one of them owns its rows at a time. Grid mode reads only the link's buffer and
 * keeps the selection as sorted bookmarks.
 */
#include "cxDBData.h"

#include "ADODB.h"
#include "TextUtils.h"
#include "TypInfo.h"
#include "cxDataConsts.h"
#include "cxDataUtils.h"
#include "cxVariants.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxDBDataLink, TDataLink)
QZ_CLASS_IMPL(TcxDBDataField, TcxCustomDataField)
QZ_CLASS_IMPL(TcxValueDefDBReader, TcxValueDefReader)
QZ_CLASS_IMPL(TcxDBDataProvider, TcxCustomDataProvider)
QZ_CLASS_IMPL(TcxDBDataModeController, TPersistent)
QZ_CLASS_IMPL(TcxDBDataFilterCriteriaItem, TcxDataFilterCriteriaItem)
QZ_CLASS_IMPL(TcxDBDataController, TcxCustomDataController)
QZ_CLASS_IMPL(TcxDBFilterOperatorAdapter, TcxDBAdapterItem)

namespace {

// The data-set filter's settings travel with the criteria through the
// component stream, next to the inherited ones.
void DefineDBCriteriaProps(std::vector<TPropInfo>& p)
{
    using C = TcxDBDataFilterCriteria;
    // The default values given here match what RestoreDefaults sets: AutoDataSetFilter false and
    // IgnoreOrigin true.
    p.push_back(PublishBool<C>("AutoDataSetFilter", &C::AutoDataSetFilter, &C::SetAutoDataSetFilter, false));
    p.push_back(PublishString<C>("DateTimeFormat", &C::DateTimeFormat, &C::SetDateTimeFormat));
    p.push_back(PublishBool<C>("IgnoreOrigin", &C::IgnoreOrigin, &C::SetIgnoreOrigin, true));
    p.push_back(PublishBool<C>("TranslateBetween", &C::TranslateBetween, &C::SetTranslateBetween, false));
    p.push_back(PublishBool<C>("TranslateIn", &C::TranslateIn, &C::SetTranslateIn, false));
    p.push_back(PublishBool<C>("SupportedLike", &C::SupportedLike, &C::SetSupportedLike, true));
    p.push_back(PublishEvent<C>("OnBeforeChange", &C::OnBeforeChange, "TcxDBDataFilterBeforeChangeEvent"));
    p.push_back(PublishEvent<C>("OnFormatFilterTextValue", &C::OnFormatFilterTextValue,
                                "TcxDBDataFilterFormatFilterTextValueEvent"));
}

}   // namespace

QZ_CLASS_IMPL_PROPS(TcxDBDataFilterCriteria, TcxDataFilterCriteria, DefineDBCriteriaProps)

namespace {

// Every live data-set provider; cross-provider tests look at those on the
// same data set.
std::vector<TcxDBDataProvider*>& Registry()
{
    // Providers may go in an exit handler (a lookup item an edit repository
    // frees when the process ends), after the statics made later than that
    // repository are gone: the list is never destroyed, so it is there for
    // the last of them.
    static auto* list = new std::vector<TcxDBDataProvider*>;
    return *list;
}

// Sets a flag for the duration of a scope, cleared even on failure.
struct TFlagScope {
    bool& Flag;
    explicit TFlagScope(bool& f) : Flag(f) { Flag = true; }
    // The flag is not counted: an inner scope on a flag that is already set still clears it when
    // the inner scope ends.
    ~TFlagScope() { Flag = false; }
};

}  // namespace

// Chooses the storage value type from the data-set field's type. Several field types share one
// storage type: ftAutoInc is stored as an integer, ftBCD as currency, and ftDate, ftTime and
// ftDateTime as date-time. A missing field falls back to string, and any type not listed falls
// back to variant.
TcxValueTypeClass cxGetValueTypeClassByField(TField* field)
{
    if (!field) return TcxStringValueType::Class();
    switch (field->DataType()) {
    case ftString: return TcxStringValueType::Class();
    case ftSmallint: return TcxSmallintValueType::Class();
    case ftInteger: case ftAutoInc: return TcxIntegerValueType::Class();
    case ftWord: return TcxWordValueType::Class();
    case ftBoolean: return TcxBooleanValueType::Class();
    case ftFloat: return TcxFloatValueType::Class();
    case ftCurrency: case ftBCD: return TcxCurrencyValueType::Class();
    case ftDate: case ftTime: case ftDateTime: return TcxDateTimeValueType::Class();
    case ftWideString: return TcxWideStringValueType::Class();
    case ftLargeint: return TcxLargeIntValueType::Class();
    case ftFMTBcd: return TcxFMTBcdValueType::Class();
    default: return TcxVariantValueType::Class();
    }
}

// ---- the data link -------------------------------------------------------------------------------

TcxDBDataLink::TcxDBDataLink(TcxDBDataProvider* provider) : FProvider(provider) { SetVisualControl(true); }

// InActiveChange is set while the provider handles the change. UpdateFocused checks it so that
// opening or closing the data set does not open a detail data set.
void TcxDBDataLink::ActiveChanged()
{
    // Every handler of the link returns without action when no provider is set.
    if (!FProvider) return;
    TFlagScope s(FProvider->InActiveChange);
    FProvider->ActiveChanged(Active());
}

void TcxDBDataLink::DataSetChanged()
{
    if (FProvider) FProvider->LinkDataSetChanged();
}

void TcxDBDataLink::DataSetScrolled(int distance)
{
    if (FProvider) FProvider->DataScrolled(distance);
}

void TcxDBDataLink::EditingChanged()
{
    if (FProvider) FProvider->LinkEditingChanged();
}

void TcxDBDataLink::FocusControl(TField*& field)
{
    if (FProvider) FProvider->LinkFocusControl(field);
}

void TcxDBDataLink::LayoutChanged()
{
    if (FProvider) FProvider->StructureChanged(3);
}

void TcxDBDataLink::RecordChanged(TField* field)
{
    if (FProvider) FProvider->RecordChanged(field);
}

void TcxDBDataLink::UpdateData()
{
    if (FProvider) FProvider->LinkUpdateData();
}

// ---- data-set fields --------------------------------------------------------------------------------

TcxDBDataField::TcxDBDataField(TcxCustomDataFieldList* list) : TcxCustomDataField(list) {}

// The field first detaches from its parent so the parent's sub-field list keeps no pointer to it.
// Then it deletes its own sub-fields.
TcxDBDataField::~TcxDBDataField()
{
    if (FParentField) FParentField->RemoveSubField(this);
    FreeSubFields();
}

// A linked field, which is a second column sharing another field's storage (see ChangeFieldName),
// has no data-set field of its own. It reports the field of the data field it is linked to, and
// SetBoundField ignores it.
TField* TcxDBDataField::BoundField() const
{
    if (LinkedField()) return static_cast<TcxDBDataField*>(LinkedField())->BoundField();
    return FBoundField.Get();
}

void TcxDBDataField::SetBoundField(TField* field)
{
    if (LinkedField()) return;
    // A data-set field that is already being destroyed is treated as no field, so no free
    // notification is registered on it.
    if (field && field->ComponentState().Contains(csDestroying)) field = nullptr;
    if (FBoundField.Get() == field) return;
    FBoundField = field;
    // The controller hears when the data-set field goes.
    TcxCustomDataController* c = Controller();
    if (field && c && c->Notifier()) field->FreeNotification(c->Notifier());
}

// Only the loss of this field's own data-set field matters here. Linked fields return at once
// because they hold no field.
void TcxDBDataField::ComponentRemoved(TComponent* component)
{
    if (LinkedField() || component != FBoundField.Get()) return;
    TcxCustomDataController* c = Controller();
    auto* p = c ? DynamicCast<TcxDBDataProvider>(c->Provider()) : nullptr;
    // The data set re-made its fields while it was being positioned: the
    // controller binds them all again once it has loaded.
    if (p && p->InFirst && p->Link()->Active() && p->DataSet() && !p->DataSet()->Active()) p->FieldsRecreated = true;
    FBoundField = nullptr;
    // While the provider is locked, the structure change is not reported from here.
    if (p && p->LockDepth <= 0) p->StructureChanged(1);
}

// The data-set field moves from the source to this field and the source is left unbound, so only
// one data field holds it.
void TcxDBDataField::TakeOverDefinition(TcxCustomDataField* source)
{
    TcxCustomDataField::TakeOverDefinition(source);
    if (auto* s = DynamicCast<TcxDBDataField>(source)) {
        FBoundField = s->FBoundField.Get();
        s->FBoundField = nullptr;
    }
}

// A non-lookup field asks the data set whether it can be modified, passing whether valueSource is
// 0. A lookup field is editable only under valueSource 2, the source under which GetEditValue
// reads its key fields. Even then, each key sub-field's data-set field must be modifiable.
bool TcxDBDataField::CanModify(int valueSource)
{
    if (!TcxCustomDataField::CanModify(valueSource) || !BoundField()) return false;
    if (!IsLookup()) return cxDB::CanModifyDataSetField(BoundField(), valueSource == 0);
    if (valueSource != 2) return false;
    for (auto* f : FSubFields)
        if (!cxDB::CanModifyDataSetField(f->BoundField(), true)) return false;
    return true;
}

// In grid mode every field counts as unbound. The data-set reader's SkipsDefinition returns true
// for such fields.
bool TcxDBDataField::IsUnbound()
{
    TcxCustomDataController* c = Controller();
    return !BoundField() || (c && c->IsGridMode());
}

// Adding a field twice does nothing. A field that already has another parent raises an error, so a
// sub-field belongs to only one parent.
void TcxDBDataField::AddSubField(TcxDBDataField* field)
{
    if (std::find(FSubFields.begin(), FSubFields.end(), field) != FSubFields.end()) return;
    if (field->FParentField) throw EcxInvalidDataControllerOperation("ADataField.FParentField <> nil");
    FSubFields.push_back(field);
    field->FParentField = this;
}

// The parent link is cleared even when the field was not in this list.
void TcxDBDataField::RemoveSubField(TcxDBDataField* field)
{
    auto it = std::find(FSubFields.begin(), FSubFields.end(), field);
    if (it != FSubFields.end()) FSubFields.erase(it);
    field->FParentField = nullptr;
}

// Each sub-field's parent link is cleared before it is deleted, so its destructor does not call
// RemoveSubField on this list while the list is being emptied.
void TcxDBDataField::FreeSubFields()
{
    while (!FSubFields.empty()) {
        TcxDBDataField* f = FSubFields.back();
        FSubFields.pop_back();
        f->FParentField = nullptr;
        delete f;
    }
}

bool TcxDBDataField::IsLookup() const
{
    TField* f = BoundField();
    return f && f->Lookup();
}

// Re-derives the value type and the text-storage flag from the data-set field. The type is first
// set to none in one definition change, and the new type and flag are set in a second change. So
// even a change of StoreText alone goes through an empty type.
void TcxDBDataField::UpdateFromBoundField(TField* field)
{
    if (LinkedField()) return;
    TcxCustomDataController* c = Controller();
    // Source 1 is the text source, as in GetEditValue. Only visible items (not internal ones) can
    // edit by text.
    bool editsText = !IsInternal() && c && c->GetItemEditValueSource(Index()) == 1;
    bool storeText = cxDB::IsTextStoredDataSetField(field, editsText);
    TcxValueTypeClass type = cxGetValueTypeClassByField(field);
    if (type == ValueType() && storeText == StoreText()) return;
    bool typeChanged = type != ValueType();
    BeginDefinitionChange();
    SetValueType(nullptr);
    EndDefinitionChange();
    BeginDefinitionChange();
    SetStoreText(storeText);
    SetValueType(type);
    EndDefinitionChange();
    // Summaries are told only when the type changed and the field is a controller item, meaning it
    // is not internal and its index is below the item count.
    if (typeChanged && c && !IsInternal() && Index() < c->GetItemCount()) c->SummaryChanged(Index());
}

// ---- reader ------------------------------------------------------------------------------------------

namespace {
TField* FieldOfDef(TcxValueDef* def)
{
    auto* f = DynamicCast<TcxDBDataField>(def->GetBoundObject());
    return f ? f->BoundField() : nullptr;
}
}

// Keeps a cache of (definition, data-set field) pairs and searches it in a circle, starting from
// the pair found last. With three pairs and FLast 2, the search order is 2, 0, 1. On a miss the
// pair is appended and FLast becomes its index. Definitions without a field are cached too, with a
// null field.
TField* TcxValueDefDBReader::FieldOf(TcxValueDef* def)
{
    // From the column asked last: its text follows its value, the next
    // column follows it.
    const size_t n = FFields.size();
    for (size_t k = 0, i = FLast; k < n; ++k, i = i + 1 == n ? 0 : i + 1)
        if (FFields[i].first == def) {
            FLast = i;
            return FFields[i].second;
        }
    TField* f = FieldOfDef(def);
    FLast = n;
    FFields.emplace_back(def, f);
    return f;
}

void TcxValueDefDBReader::ReadText(TcxValueDef* def, std::string& text)
{
    // A definition without a data-set field falls back to the base reader's text.
    if (TField* f = FieldOf(def)) text = f->DisplayText();
    else TcxValueDefReader::ReadText(def, text);
}

void TcxValueDefDBReader::ReadValue(TcxValueDef* def, Variant& value)
{
    // One read of the field: its value already comes as Null when it holds none.
    if (TField* f = FieldOf(def)) {
        value = f->AsVariant();
        // An Empty variant is turned into Null as well, so storage sees a single marker for no
        // value.
        if (value.IsEmpty()) value = Null();
    }
    else TcxValueDefReader::ReadValue(def, value);
}

bool TcxValueDefDBReader::PeekTextValue(TcxValueDef* def, std::string_view& text)
{
    TField* f = FieldOf(def);
    // Returns false both when no field is bound and when the field has no stored text to show.
    return f && f->PeekStoredText(text);
}

bool TcxValueDefDBReader::SkipsDefinition(TcxValueDef* def)
{
    auto* f = DynamicCast<TcxDBDataField>(def->GetBoundObject());
    // Fields bound to nothing, and every field in grid mode (see IsUnbound), are skipped.
    return f && f->IsUnbound();
}

// ---- provider ----------------------------------------------------------------------------------------

TcxDBDataProvider::TcxDBDataProvider(TcxCustomDataController* controller) : TcxCustomDataProvider(controller)
{
    // The provider joins the registry on construction and leaves it in the destructor.
    // Cross-provider checks therefore see only live providers.
    Registry().push_back(this);
    FLink = new TcxDBDataLink(this);
}

// The provider removes itself from every provider's dependents list, so no later NotifyDependents
// reaches it. Then it leaves the registry.
TcxDBDataProvider::~TcxDBDataProvider()
{
    for (auto* p : Registry()) {
        auto& d = p->FDependents;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    TcxDBDataLink* link = FLink;
    // FLink is cleared before the link is deleted. Code that checks FLink, as NotifyDependents
    // does, then sees no link while it goes.
    FLink = nullptr;
    delete link;
}

TcxDBDataController* TcxDBDataProvider::DBController() const { return static_cast<TcxDBDataController*>(Controller()); }

bool TcxDBDataProvider::SameDataSet(TcxDBDataProvider* other) const
{
    // A provider never matches itself. Two providers without a data set do not match either.
    return other != this && DataSet() && other->DataSet() == DataSet();
}

void TcxDBDataProvider::SetDataSource(TDataSource* source)
{
    if (FLink && FLink->DataSource() != source) FLink->SetDataSource(source);
}

// Grid mode requires the setting, a data set that can scroll both ways, no grouping, and a
// controller that is not a pattern.
bool TcxDBDataProvider::IsGridMode()
{
    TcxDBDataController* c = DBController();
    TDataSet* ds = DataSet();
    return c && c->DataModeController() && c->DataModeController()->GridMode() && !(ds && ds->IsUnidirectional()) &&
           !GroupedFlag && !c->IsPattern();
}

bool TcxDBDataProvider::IsSourceOpen() { return DataSet() && DataSet()->State() != dsInactive; }

// SameDataSet excludes this provider, so its own InInsertCall does not count.
bool TcxDBDataProvider::IsOtherProviderInserting()
{
    for (auto* p : Registry())
        if (SameDataSet(p) && p->InInsertCall) return true;
    return false;
}

// Outside detail mode the result is the base condition: an open, bidirectional data set, with grid
// mode or the sync setting on. Each detail branch below narrows it. For example, a clone in SQL
// mode follows only while it owns the detail rows.
bool TcxDBDataProvider::IsSyncMode()
{
    TDataSet* ds = DataSet();
    TcxDBDataController* c = DBController();
    bool base = ds && ds->Active() && c && c->DataModeController() &&
                (IsGridMode() || c->DataModeController()->SyncMode()) && !ds->IsUnidirectional();
    if (!c || !c->IsDetailMode()) return base;
    // Clones share one detail data set: only some of them may follow it.
    if (!c->DataModeController()->DetailSync) return false;
    if (c->DataModeController()->DetailInSQLMode) return base && OwnsDetailRows;
    if (!c->IsKeyNavigation()) return base && IsGridMode();
    return base;
}

// Disabled controls count as inactive, so Scroll and SetSyncMode do nothing while the data set's
// controls are disabled.
bool TcxDBDataProvider::IsActive()
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() && !ds->ControlsDisabled();
}

// There is a field structure when the data set has fields and is either open or has persistent
// fields.
bool TcxDBDataProvider::HasFieldStructure()
{
    TDataSet* ds = DataSet();
    return ds && ds->FieldCount() > 0 && (ds->Active() || !ds->DefaultFields());
}

// Without a data set the provider is both at BOF and, per IsEOF, at EOF.
bool TcxDBDataProvider::IsBOF() { return !DataSet() || DataSet()->Bof(); }
bool TcxDBDataProvider::IsEditing() { return DataSet() && IsEditState(DataSet()->State()); }
// For a detail clone outside grid mode, loading stops at the first row whose detail key differs
// from the master's values. The exception is while the data set is being edited, so the row being
// edited is still read.
bool TcxDBDataProvider::IsEOF()
{
    TDataSet* ds = DataSet();
    if (!ds || ds->Eof()) return true;
    TcxDBDataController* c = DBController();
    if (!c->IsDetailMode() || IsGridMode()) return false;
    // A clone reads only the consecutive rows of its master.
    if (c->MasterKeyValues.IsEmpty()) return true;
    if (IsEditState(ds->State())) return false;
    return !c->IsDetailKeyCurrent();
}
bool TcxDBDataProvider::IsInserting() { return DataSet() && DataSet()->State() == dsInsert; }
bool TcxDBDataProvider::IsModified() { return DataSet() && DataSet()->Modified(); }

// During a load this finds which record is the row saved by SavePos, so CurrentRecordIndex points
// at it. Nothing is done under key navigation or when no bookmark was saved.
void TcxDBDataProvider::RecordLoaded(int recordIndex)
{
    if (Controller()->IsKeyNavigation() || SavedBookmark.empty()) return;
    // A load reads the rows in order, each under a bookmark of its own: once
    // it met the saved row, the records after it are other rows, and their
    // bookmarks need not be made and compared.
    if (FSavedRowRecord >= 0 && recordIndex > FSavedRowRecord) return;
    if (CompareBookmarks(SavedBookmark, DataSet()->Bookmark()) == 0) {
        CurrentRecordIndex = recordIndex;
        FSavedRowRecord = recordIndex;
    }
}

void TcxDBDataProvider::First()
{
    // InFirst lets ComponentRemoved detect fields that are recreated while the data set is being
    // positioned.
    TFlagScope s(InFirst);
    TcxCustomDataProvider::First();
    TDataSet* ds = DataSet();
    if (!ds) return;
    TcxDBDataController* c = DBController();
    if (!c->IsDetailMode() || IsGridMode()) {
        ds->First();
        return;
    }
    // A detail clone stands on the first of its master's rows.
    if (c->MasterKeyValues.IsEmpty()) return;
    bool reopened = false;
    // When DoDetailFirst reopened the query, the position is saved again, so a later RestorePos
    // uses a bookmark taken on the reopened data set.
    c->DataModeController()->DoDetailFirst(c->GetDetailKeyFieldNamesIfMaster(), c->MasterKeyValues, reopened);
    if (reopened) SavePos();
    // Taking ownership makes any other clone on the same data set give up its rows (see
    // SetOwnsDetailRows).
    SetOwnsDetailRows(true);
}

void TcxDBDataProvider::Prior() { if (DataSet()) DataSet()->Prior(); }
void TcxDBDataProvider::Next()
{
    TDataSet* ds = DataSet();
    if (!ds) return;
    ds->Next();
    if (!ReadsScatteredDetailRows()) return;
    // Rows of other masters between this master's are passed by.
    TcxDBDataController* c = DBController();
    while (!ds->Eof() && !c->IsDetailKeyCurrent()) ds->Next();
}

// A data set keeps a new row where it was appended (after every other
// master's rows), so a clone that read only the run of rows from its first
// one lost the receipt just added under its student. With key fields a
// clone finds each of its records by key, so its rows need not be
// consecutive; without them records are found by their distance from the
// current row, and the clone keeps to the consecutive run.
bool TcxDBDataProvider::ReadsScatteredDetailRows()
{
    TcxDBDataController* c = DBController();
    TDataSet* ds = DataSet();
    return ds && c->IsDetailMode() && !IsGridMode() && !c->MasterKeyValues.IsEmpty() && c->IsKeyNavigation() &&
           !IsEditState(ds->State());
}
void TcxDBDataProvider::Last() { if (DataSet()) DataSet()->Last(); }
void TcxDBDataProvider::MoveBy(int distance) { if (DataSet()) DataSet()->MoveBy(distance); }

// Moves the data set just outside the link's visible buffer. With active record 3 of 10 buffered
// rows, a distance of -1 moves by -4 to one row above the first buffered row. A distance of 1
// moves by 1+10-3-1 = 7 to one row below the last. The focused row is then selected.
void TcxDBDataProvider::Scroll(int distance)
{
    if (!IsGridMode() || distance == 0 || !IsActive()) return;
    int active = FLink->ActiveRecord();
    if (distance < 0) DataSet()->MoveBy(distance - active);
    else DataSet()->MoveBy(distance + FLink->RecordCount() - active - 1);
    Controller()->GetSelectionStateSnapshot();
    Controller()->SetFocusedSelected(true);
}

void TcxDBDataProvider::SavePos()
{
    TDataSet* ds = DataSet();
    if (!ds) return;
    // Resetting FSavedRowRecord makes the next load search for the saved row again. When no
    // bookmark is available, an empty one is stored and RestorePos does nothing.
    FSavedRowRecord = -1;
    SavedBookmark = ds->BookmarkAvailable() ? ds->Bookmark() : TBookmark();
    SavedActiveRecord = ds->ActiveRecord();
    SavedBOF = ds->Bof();
    SavedEOF = ds->Eof();
}

// After SetBookmark, the record may sit at another slot of the buffer window. Two opposite moves
// scroll the window so the record returns to its saved slot. With 10 buffers, saved slot 2 and
// current slot 5, moving by 7 puts the row seven below at the bottom; moving back by -7 leaves the
// record at slot 2. Prior and Next then restore the saved BOF and EOF flags.
void TcxDBDataProvider::RestorePos()
{
    // The load that looked for the saved row is over.
    FSavedRowRecord = -1;
    TDataSet* ds = DataSet();
    if (!ds || SavedBookmark.empty() || !BookmarkValid(SavedBookmark)) return;
    try {
        ds->SetBookmark(SavedBookmark);
        int active = ds->ActiveRecord(), buffers = ds->BufferCount();
        if (active > SavedActiveRecord) {
            ds->MoveBy(buffers - 1 - SavedActiveRecord);
            ds->MoveBy(SavedActiveRecord - buffers + 1);
        } else if (active < SavedActiveRecord) {
            ds->MoveBy(-SavedActiveRecord);
            ds->MoveBy(SavedActiveRecord);
        }
        if (SavedBOF && !ds->Bof()) ds->Prior();
        if (SavedEOF && !ds->Eof()) ds->Next();
    } catch (const EDatabaseError&) {
        // The saved record went away meanwhile: the data set stays where it is.
    }
}

// CanModify is true only with a data set, so IsEmpty is reached only when one exists.
bool TcxDBDataProvider::CanDelete() { return CanModify() && !DataSet()->IsEmpty(); }

// The link's Edit call puts the data set into edit state. InInitEditing marks that edit as this
// provider's own for IsDetailRowsOwner, InitInsertingRecord and ReadCurrentRecord. The pending
// flag makes LinkUpdateData write the controller's edit values.
bool TcxDBDataProvider::CanInitEditing(int)
{
    TFlagScope s(InInitEditing);
    bool ok = FLink->Edit();
    if (ok) SetItemEditPending();
    return ok;
}

bool TcxDBDataProvider::CanModify()
{
    TDataSet* ds = DataSet();
    // Modifying requires sync mode, because edits are written to the data set's current row.
    return ds && ds->Active() && ds->CanModify() && IsSyncMode();
}

// Before an edit or insert, makes the shared detail data set show this clone's master rows. In SQL
// mode the query is reopened if its parameters differ. Otherwise the clone moves to its first row
// when it does not own the rows or the current row belongs to another master.
void TcxDBDataProvider::TakeDetailRows()
{
    TcxDBDataController* c = DBController();
    if (!c->IsDetailMode() || !c->DataModeController()->DetailSync || c->ReleasingDetailRows ||
        c->MasterKeyValues.IsEmpty())
        return;
    if (c->DataModeController()->DetailInSQLMode) {
        c->SyncDetail();
    } else if (!OwnsDetailRows || !c->IsDetailKeyCurrent()) {
        First();
        // First leaves the data set on the clone's first row, which is record 0.
        CurrentRecordIndex = 0;
    }
}

bool TcxDBDataProvider::IsOtherProviderInitEditing()
{
    for (auto* p : Registry())
        if (p != this && SameDataSet(p) && p->InInitEditing) return true;
    return false;
}

// Decides whether an insert in the shared detail data set belongs to this clone. A controller
// outside detail mode always owns it. In SQL mode, or outside sync mode, ownership follows
// OwnsDetailRows. Otherwise this provider's own init-edit or insert call wins unless another clone
// is initializing an edit.
bool TcxDBDataProvider::IsDetailRowsOwner()
{
    TcxDBDataController* c = DBController();
    if (!c->IsDetailMode()) return true;   // a data set of its own
    if (c->DataModeController()->DetailInSQLMode || !IsSyncMode()) return OwnsDetailRows;
    if (InInitEditing) return true;
    if (InInsertCall) return !IsOtherProviderInitEditing();
    bool otherInserting = false;
    for (auto* p : Registry())
        if (p != this && SameDataSet(p) && p->InInsertCall) otherInserting = true;
    // When no row is focused on a clone that does not own the rows, or another clone is inserting,
    // this clone claims the insert only when its new-item row is focused and the data set is
    // inserting.
    if ((c->GetFocusedRowIndex() == -1 && !OwnsDetailRows) || otherInserting)
        return c->NewItemRowEnabled() && c->IsNewItemRowFocused() && IsInserting() && !IsOtherProviderInitEditing();
    return !IsOtherProviderInitEditing();
}

// When the data set is in browse state, this clone's rows are taken first and the insert follows.
// When an edit is pending, it is settled before the new row starts. Without smart refresh, an open
// insert is checked to browse mode. With smart refresh, the pending record is posted or cancelled
// and then re-read on its own.
void TcxDBDataProvider::RunInsertCall(bool append)
{
    TDataSet* ds = DataSet();
    if (!ds) return;
    // A clone inserts among its own master's rows, whichever clone had the
    // detail data set last.
    if (!IsEditState(ds->State())) {
        // EndLocate runs on both paths, so the locate depth always returns to its earlier value.
        BeginLocate();
        try {
            TakeDetailRows();
        } catch (...) {
            EndLocate();
            throw;
        }
        EndLocate();
    }
    // The flag is set only after the detail rows are taken, so positioning the data set does not
    // count as an insert call.
    TFlagScope s(InInsertCall);
    if (!IsEditState(ds->State())) {
        append ? ds->Append() : ds->Insert();
        return;
    }
    if (!IsSmartRefresh() && ds->State() == dsInsert) ds->CheckBrowseMode();
    ds->DisableControls();
    try {
        if (IsSmartRefresh()) {
            // The pending record is settled first and re-read alone.
            LinkUpdateData();
            if (ds->Modified()) ds->Post();
            else ds->Cancel();
            SmartRefreshRecord();
            ClearUpdatingRecord();
        }
        append ? ds->Append() : ds->Insert();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TcxDBDataProvider::Append() { RunInsertCall(true); }
void TcxDBDataProvider::Insert() { RunInsertCall(false); }
void TcxDBDataProvider::Cancel() { if (DataSet()) DataSet()->Cancel(); }
void TcxDBDataProvider::Edit() { if (DataSet()) DataSet()->Edit(); }
void TcxDBDataProvider::Post() { if (DataSet()) DataSet()->Post(); }
void TcxDBDataProvider::PostEditingData() { LinkUpdateData(); }

// With smart refresh, the focused record is also removed from storage, because no full reload
// follows. The index is checked again after the data-set delete: CorrectDetailsAfterDelete resets
// it to -1 when that record was removed meanwhile.
void TcxDBDataProvider::Delete()
{
    TDataSet* ds = DataSet();
    if (!ds) return;
    if (!IsSmartRefresh()) {
        // The reload that follows the data set's change notice shows the result.
        ds->Delete();
        return;
    }
    DeletedRecordIndex = Controller()->GetFocusedRecordIndex();
    if (DeletedRecordIndex == -1) return;
    ds->Delete();
    if (DeletedRecordIndex != -1 && DeletedRecordIndex < Controller()->GetRecordCount())
        Controller()->DeleteRecord(DeletedRecordIndex);
    Controller()->UpdateFocused();
}

// Under key navigation, the keys of every record are read before anything is deleted, because
// deletes shift record indices. Rows are then found by key and deleted from the highest index
// down. Without keys the data set moves relatively, starting from the last record.
void TcxDBDataProvider::DeleteRecords(std::vector<int>& list)
{
    TDataSet* ds = DataSet();
    if (!ds || list.empty()) return;
    // Ascending and without repeats, as the moves below count on it.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    TcxDBDataController* c = DBController();
    ds->DisableControls();
    try {
        if (c->IsKeyNavigation()) {
            std::vector<TcxCustomDataField*> keys;
            c->GetKeyFields(keys);
            std::vector<Variant> values;
            for (int r : list) {
                Variant v;
                c->GetRecordValuesByFields(r, keys, v);
                values.push_back(v);
            }
            bool smart = IsSmartRefresh();
            for (int i = int(values.size()) - 1; i >= 0; --i) {
                // A key no longer in the data set is skipped.
                if (!ds->Locate(c->KeyFieldNames(), values[size_t(i)], TLocateOptions())) continue;
                if (!smart) {
                    ds->Delete();
                    continue;
                }
                // With smart refresh, the storage record that holds the data set's current key is
                // removed along with the row.
                int r = c->FindRecordIndexByKeyFields();
                if (r == -1) continue;
                ds->Delete();
                c->DeleteRecord(r);
            }
            if (smart) c->UpdateFocused();
        } else if (c->CanFocusRecord(list.back())) {
            // For the list {2,5,7}: record 7 is deleted first. If it was the last row, the data
            // set falls back onto row 6, so the move to 5 is 5-7+1 = -1. Otherwise the following
            // row takes index 7 and the move is 5-7 = -2.
            int previous = list.back();
            bool previousWasLast = false;
            for (int i = int(list.size()) - 1; i >= 0; --i) {
                int r = list[size_t(i)];
                int distance = r - previous + (previousWasLast ? 1 : 0);
                if (distance != 0) ds->MoveBy(distance);
                previousWasLast = ds->RecNo() == ds->RecordCount();
                ds->Delete();
                previous = r;
            }
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

// Source 1 returns the field's text. Source 2 on a lookup field returns the values of its key
// fields from the data set. Any other source returns the field's value. The result stays Null when
// the field is unbound or holds no value.
void TcxDBDataProvider::GetEditValue(int, TcxCustomDataField* field, int valueSource, Variant& value)
{
    value = Null();
    auto* f = static_cast<TcxDBDataField*>(field);
    TField* tf = f->BoundField();
    if (!tf) return;
    if (valueSource == 1) {
        value = Variant(tf->Text());
    } else if (valueSource == 2 && tf->Lookup() && !tf->KeyFields().empty()) {
        value = DataSet()->FieldValues(tf->KeyFields());
    } else if (!tf->IsNull()) {
        value = tf->AsVariant();
    }
}

bool TcxDBDataProvider::SetEditValue(int, TcxCustomDataField* field, int valueSource, const Variant& value)
{
    auto* f = static_cast<TcxDBDataField*>(field);
    TField* tf = f->BoundField();
    if (!tf) return false;
    // A field with an OnSetText handler is always written as text, so the handler sees the value.
    if (valueSource == 1 || tf->HasOnSetText()) tf->SetText(VarToStr(value));
    else if (valueSource == 2 && !tf->KeyFields().empty()) DataSet()->SetFieldValues(tf->KeyFields(), value);
    else tf->SetAsVariant(value);
    return true;
}

void TcxDBDataProvider::SetInitialValue(int, TcxCustomDataField* field, const Variant& value)
{
    auto* f = static_cast<TcxDBDataField*>(field);
    TField* tf = f->BoundField();
    if (!tf) return;
    // A lookup field with key fields takes its initial value through those keys.
    if (tf->Lookup() && !tf->KeyFields().empty()) DataSet()->SetFieldValues(tf->KeyFields(), value);
    else tf->SetAsVariant(value);
}

// Insert defaults and master keys are applied only for inserts started by this controller, by its
// own init-edit, or by another provider on the same data set. The editing record is refreshed from
// the data set in every case.
void TcxDBDataProvider::InitInsertingRecord(int recordIndex, const std::vector<Variant>& groupValues)
{
    // An insert the data set started by itself is mirrored without grouping values.
    TcxDBDataController* c = DBController();
    if (InInsertCall || InInitEditing || IsOtherProviderInserting()) {
        TcxCustomDataProvider::InitInsertingRecord(recordIndex, groupValues);
        // A new detail row takes its master's key values.
        std::string names = c->GetDetailKeyFieldNamesIfMaster();
        if (c->Options().Contains(dcoAssignMasterDetailKeys) && c->IsDetailMode() && !names.empty() &&
            !c->MasterKeyValues.IsEmpty())
            DataSet()->SetFieldValues(names, c->MasterKeyValues);
    }
    c->UpdateEditingRecord();
}

void TcxDBDataProvider::BeginLocate()
{
    TcxCustomDataProvider::BeginLocate();
    // When the data set is editing, every provider on it, this one included, is marked to refresh.
    if (DataSet() && IsEditState(DataSet()->State())) MarkProvidersForRefresh();
}

// Controls stay disabled until UnlockSource. A pending edit is cancelled, and every provider on
// the data set is marked to refresh.
void TcxDBDataProvider::LockSource()
{
    TcxCustomDataProvider::LockSource();
    TDataSet* ds = DataSet();
    if (!ds) return;
    ds->DisableControls();
    if (ds->Active() && IsEditState(ds->State())) {
        MarkProvidersForRefresh();
        ds->Cancel();
    }
}

void TcxDBDataProvider::UnlockSource()
{
    // Enabling the controls reports a change while the lock still holds: it
    // is then taken for a scroll, not for a reason to reload.
    if (DataSet()) DataSet()->EnableControls();
    TcxCustomDataProvider::UnlockSource();
}

// Moves the link's active record to the buffered row, reads the text, and moves back on both
// paths. Outside the buffer, only the current row is read, and only while inserting or while
// ReadingCurrent is set (as LocateByDisplayText does).
void TcxDBDataProvider::GetBufferDisplayText(int recordIndex, TcxCustomDataField* field, std::string& text)
{
    TField* tf = static_cast<TcxDBDataField*>(field)->BoundField();
    text.clear();
    if (!tf) return;
    if (recordIndex >= 0 && recordIndex < FLink->RecordCount()) {
        int saved = FLink->ActiveRecord();
        FLink->SetActiveRecord(recordIndex);
        try {
            text = tf->DisplayText();
        } catch (...) {
            FLink->SetActiveRecord(saved);
            throw;
        }
        FLink->SetActiveRecord(saved);
    } else if (IsInserting() || ReadingCurrent) {
        text = tf->DisplayText();
    }
}

void TcxDBDataProvider::GetBufferValue(int recordIndex, TcxCustomDataField* field, Variant& value)
{
    TField* tf = static_cast<TcxDBDataField*>(field)->BoundField();
    value = Null();
    if (!tf) return;
    // A null field reads as Null.
    auto read = [&] { value = tf->IsNull() ? Null() : tf->AsVariant(); };
    if (recordIndex >= 0 && recordIndex < FLink->RecordCount()) {
        int saved = FLink->ActiveRecord();
        FLink->SetActiveRecord(recordIndex);
        try {
            read();
        } catch (...) {
            FLink->SetActiveRecord(saved);
            throw;
        }
        FLink->SetActiveRecord(saved);
    } else if (IsInserting() || ReadingCurrent) {
        read();
    }
}

// While inserting outside a grid-mode refresh, the record being edited is focused. During a
// grid-mode refresh with the new-item row focused, that row's record is focused instead.
int TcxDBDataProvider::GetFocusedRecordIndex()
{
    if (!InGridModeRefresh && IsInserting()) return EditRecordIndex;
    if (InGridModeRefresh && IsInserting() && Controller()->IsNewItemRowFocused())
        return Controller()->GetNewItemRecordIndex();
    return CurrentRecordIndex;
}

// In grid mode, storage holds exactly the link's buffered rows, and the focused record is the
// link's active buffer slot.
void TcxDBDataProvider::LoadRecords()
{
    if (!FLink->Active()) return;
    FLink->SetBufferCount(GridModeBufferCount());
    Controller()->Storage()->Clear(false);
    Controller()->Storage()->SetRecordCount(FLink->RecordCount());
    CurrentRecordIndex = FLink->ActiveRecord();
}

void TcxDBDataProvider::ActiveChanged(bool active) { TcxCustomDataProvider::ActiveChanged(active); }

// In grid mode, the index is the link's active slot. Otherwise the distance is added:
// CurrentRecordIndex 4 scrolled by -2 becomes 2.
void TcxDBDataProvider::DataScrolled(int distance)
{
    if (IsGridMode()) {
        CurrentRecordIndex = FLink->ActiveRecord();
        if (distance != 0) DBController()->GridModeBufferChanged();
    } else {
        CurrentRecordIndex += distance;
    }
    TcxCustomDataProvider::DataScrolled(distance);
    if (IsGridMode() && DBController()->IsDataSetSequenced()) DBController()->SequencedScrollChanged();
}

void TcxDBDataProvider::StructureChanged(int kind) { TcxCustomDataProvider::StructureChanged(kind); }

bool TcxDBDataProvider::BookmarkValid(const TBookmark& b) { return DataSet() && DataSet()->BookmarkValid(b); }

// When the link is inactive, the result is -1, so callers looking for 0 never find a match.
int TcxDBDataProvider::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    if (!FLink->Active()) return -1;
    return DataSet()->CompareBookmarks(a, b);
}

void TcxDBDataProvider::RecordChanged(TField*)
{
    // An edited record is re-read from the data set, and the pending item-edit flag is always
    // cleared.
    if (IsEditing()) DBController()->UpdateEditingRecord();
    ClearItemEditPending();
}

bool TcxDBDataProvider::IsSmartRefresh()
{
    TcxDBDataController* c = DBController();
    // Smart refresh finds records by key, so it needs key navigation. It is also off in grid mode.
    return c->IsKeyNavigation() && c->DataModeController()->SmartRefresh() && !IsGridMode();
}

// After a post or a delete: the one record concerned is re-read (or
// dropped) instead of reloading every record.
void TcxDBDataProvider::SmartRefreshRecord()
{
    TcxDBDataController* c = DBController();
    TDataSet* ds = DataSet();
    int a = c->GetFocusedRecordIndex();
    // A posted new-item row is focused by a negative index. LinkEditingChanged copied it into an
    // appended record, PostedNewItemIndex, and that record is the one re-read.
    if (UpdatingRecordIndex != cxNullEditingRecordIndex && a == UpdatingRecordIndex && a < 0 && PostedNewItemIndex != -1)
        a = PostedNewItemIndex;
    if (a >= 0 && a < c->GetRecordCount() && ds && ds->Active() && !ds->IsEmpty()) {
        Variant stored = c->GetRecordKeyValues(a);
        Variant current = c->GetDataSetKeyValues();
        // The focused record's stored key matches the data set's current row, so the record is
        // simply re-read.
        if (cxVariants::VarEquals(stored, current)) {
            c->ReadCurrentRecord(a);
        } else if (UpdatingWasInsert && stored.IsNull() && c->FindRecordIndexByKey(current) == -1) {
            // The new row got its key from the data set.
            c->ReadCurrentRecord(a);
        } else {
            // The data set stands elsewhere: the record goes only when its key
            // is really gone from the data set (a move alone changes nothing).
            int holder = c->FindRecordIndexByKey(stored);
            bool gone = false;
            // A locate runs only when no other record holds the stored key. The position is saved
            // and restored around it under a source lock.
            if (holder == -1 || holder == a) {
                LockSource();
                try {
                    SavePos();
                    gone = !ds->Locate(c->KeyFieldNames(), stored, TLocateOptions());
                    RestorePos();
                } catch (...) {
                    UnlockSource();
                    throw;
                }
                UnlockSource();
            }
            if (gone) {
                c->DeleteRecord(a);
                a = -1;
                c->UpdateFocused();
            }
        }
    } else if (a >= 0 && a < c->GetRecordCount()) {
        c->DeleteRecord(a);
        a = -1;
    }
    // A surviving record is reported as changed on its own. After a deletion, only the general
    // change is announced.
    if (a >= 0) c->SetRecordedDataChange(dckRecord, -1, a);
    c->DataChangedNotify();
    c->ExpandingChanged(false);
    NeedsRefresh = false;
}

int TcxDBDataProvider::GridModeBufferCount()
{
    // A setting of 0 falls back to the controller's default count.
    int n = DBController()->DataModeController()->GridModeBufferCount();
    return n == 0 ? DBController()->GetDefaultGridModeBufferCount() : n;
}

void TcxDBDataProvider::MarkProvidersForRefresh()
{
    // Pattern controllers are never marked.
    for (auto* p : Registry())
        if ((p == this || SameDataSet(p)) && !p->Controller()->IsPattern()) p->NeedsRefresh = true;
}

// While another provider on the same data set is locked, or locating under key navigation, this
// provider registers once as its dependent and skips the change. That provider's UpdateFields
// later replays the notice through NotifyDependents.
bool TcxDBDataProvider::IsOtherProviderLocked()
{
    for (auto* p : Registry()) {
        if (!SameDataSet(p)) continue;
        if (p->LockDepth > 0 || (p->LocateDepth > 0 && Controller()->IsKeyNavigation())) {
            if (std::find(p->FDependents.begin(), p->FDependents.end(), this) == p->FDependents.end())
                p->FDependents.push_back(this);
            return true;
        }
    }
    return false;
}

// Checks this provider and every provider on its data set. When one of them is locked, notifying
// dependents or locating, the answer is true only if this provider has no refresh pending.
// LinkDataSetChanged then merely rescrolls instead of reloading.
bool TcxDBDataProvider::IsAnyProviderBusy()
{
    for (auto* p : Registry()) {
        if (p != this && !SameDataSet(p)) continue;
        bool busy = p->LockDepth > 0 || p->NotifyingDependents ||
                    (p->LocateDepth > 0 && (Controller()->IsKeyNavigation() || IsGridMode()));
        if (!busy) continue;
        if (p->NotifyingDependents) return !NeedsRefresh;
        return !NeedsRefresh;
    }
    return false;
}

// Each dependent is removed before its link is told of the change. A dependent whose link is gone
// is dropped without a notice. The flag stops nested calls.
void TcxDBDataProvider::NotifyDependents()
{
    if (NotifyingDependents) return;
    TFlagScope s(NotifyingDependents);
    while (!FDependents.empty()) {
        TcxDBDataProvider* d = FDependents.back();
        FDependents.pop_back();
        if (d->FLink) d->FLink->NotifyDataSetChanged();
    }
}

// InsertFromSource makes LinkDataSetChanged skip mirroring again while the mirrored insert runs.
// BeginInsert receives whether the data set is at its end.
void TcxDBDataProvider::MirrorInsert()
{
    InsertFromSource = true;
    try {
        BeginInsert(IsEOF());
    } catch (...) {
        InsertFromSource = false;
        throw;
    }
    InsertFromSource = false;
}

// The checks run in order. A change blocked by another provider's lock waits for NotifyDependents.
// A detail clone ignores rows that are not its master's. While any provider is busy, the change is
// only a rescroll. Grid mode refreshes the buffer. Browse state reloads, or refreshes a single
// record with smart refresh. An insert is mirrored by the clone that owns it.
void TcxDBDataProvider::LinkDataSetChanged()
{
    TDataSet* ds = DataSet();
    if (IsOtherProviderLocked()) return;
    TcxDBDataController* c = DBController();
    if (c->IsDetailMode() && !c->MasterKeyValues.IsEmpty() && ds && ds->Active()) {
        // The shared detail data set shows another master's rows: not ours.
        bool sql = c->DataModeController()->DetailInSQLMode;
        if (sql && (!c->DataModeController()->DetailSync || (!OwnsDetailRows && !c->IsDetailKeyCurrent()))) return;
        if (IsGridMode() && !ds->IsEmpty() && !c->IsDetailKeyCurrent()) return;
    }
    if (IsAnyProviderBusy()) {
        DataScrolled(0);
        return;
    }
    if (IsGridMode()) {
        TFlagScope s(InGridModeRefresh);
        Controller()->BeginUpdate();
        try {
            RefreshGridModeBuffer();
            // After a buffer refresh, bookmarks of rows that no longer exist leave the
            // multi-selection.
            if (Controller()->MultiSelect()) DBController()->DBSelection()->DropInvalidBookmarks();
            Controller()->CheckBookmarkValid(-1);
            if (ds && ds->State() == dsInsert) MirrorInsert();
        } catch (...) {
            Controller()->EndUpdate();
            throw;
        }
        Controller()->EndUpdate();
        return;
    }
    if (!ds || !IsEditState(ds->State())) {
        if (IsSmartRefresh()) {
            SmartRefreshRecord();
            DataScrolled(0);
        } else {
            DataChanged(dckRefresh, -1, -1);
        }
        ClearUpdatingRecord();
    } else if (ds->State() == dsInsert) {
        if (DBController()->DataModeController()->MirrorInserts && !Controller()->IsPattern() && !InsertFromSource &&
            IsDetailRowsOwner())
            MirrorInsert();
    }
}

// When the buffer still holds as many rows as storage, only record values change and focus is
// updated. Otherwise a full refresh follows.
void TcxDBDataProvider::RefreshGridModeBuffer()
{
    if (!FLink->Active() || !IsGridMode()) return;
    int count = Controller()->GetRecordCount();
    FLink->SetBufferCount(GridModeBufferCount());
    CurrentRecordIndex = FLink->ActiveRecord();
    if (FLink->RecordCount() == count) {
        Controller()->DataChanged(dckRecord, -1, -1);
        Controller()->UpdateFocused();
    } else {
        DataChanged(dckRefresh, -1, -1);
    }
}

// Entering edit state starts editing the record. A grid-mode insert not started by this provider
// is mirrored. On leaving edit state, a posted new-item row is copied into an appended record. Its
// index is kept in PostedNewItemIndex for SmartRefreshRecord.
void TcxDBDataProvider::LinkEditingChanged()
{
    TDataSet* ds = DataSet();
    if (FLink->Active() && ds && IsEditState(ds->State())) {
        if (ds->State() == dsEdit) BeginEditRecord();
        else if (ds->State() == dsInsert && IsGridMode() && !InInsertCall) MirrorInsert();
        return;
    }
    if (Controller()->IsNewItemRecordIndex(EditRecordIndex) && UpdatingWasInsert) {
        int source = EditRecordIndex;
        PostedNewItemIndex = Controller()->AppendRecord();
        Controller()->CopyRecord(source, PostedNewItemIndex);
    }
    ResetEditing();
}

void TcxDBDataProvider::LinkUpdateData()
{
    // Pending item edits are written into the data set first.
    if (IsItemEditPending()) Controller()->UpdateData();
    // With smart refresh nothing reloads the record after the post: it takes
    // the values just written now.
    if (IsSmartRefresh()) RecordChanged(nullptr);
    ClearItemEditPending();
}

void TcxDBDataProvider::LinkFocusControl(TField*& field)
{
    // Only the first data field bound to the requested field is considered. The field is set to
    // null once the matching item took focus, which tells the caller the request was handled.
    if (!field) return;
    TcxCustomDataFieldList* fields = Controller()->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        auto* f = DynamicCast<TcxDBDataField>(fields->Fields(i));
        if (f && !f->IsInternal() && f->BoundField() == field) {
            if (i < Controller()->GetItemCount() && Controller()->FocusItem(i)) field = nullptr;
            return;
        }
    }
}

void TcxDBDataProvider::ClearUpdatingRecord()
{
    UpdatingRecordIndex = cxNullEditingRecordIndex;
    PostedNewItemIndex = -1;
    UpdatingWasInsert = false;
}

// Searches the data set for the search item's display text, forward or backward. When next is
// false, the current row is tried first. The search wraps around once and stops when it returns to
// the row it started from. When nothing is found, the position is restored; on success the data
// set stays on the match and focus follows.
bool TcxDBDataProvider::LocateByDisplayText(const std::string& text, bool forward, bool next)
{
    TDataSet* ds = DataSet();
    if (!ds || IsEditing() || !ds->Active() || (ds->Bof() && ds->Eof())) return false;
    TcxCustomDataController* c = Controller();
    int item = c->Search()->ItemIndex();
    if (item < 0) return false;
    auto matches = [&] {
        // ReadingCurrent lets GetBufferDisplayText read the data set's current row for record -1.
        TFlagScope s(ReadingCurrent);
        std::string t;
        c->GetDisplayTextCore(-1, c->Fields()->Fields(item), t);
        return cxDataUtils::IsTextMatched(t, text, true);
    };
    if (!next && matches()) {
        c->UpdateFocused();
        return true;
    }
    bool found = false;
    LockSource();
    try {
        SavePos();
        TBookmark start;
        bool wrapped = false;
        // At the end of the data set, a search that is not a next search wraps once to the other
        // end. It records the starting row's bookmark as the stop mark. A next search, or a second
        // wrap, ends the search.
        auto step = [&]() -> bool {
            forward ? ds->Next() : ds->Prior();
            bool atEnd = forward ? ds->Eof() : ds->Bof();
            if (!atEnd) return true;
            if (next || wrapped) return false;
            wrapped = true;
            forward ? ds->First() : ds->Last();
            start = SavedBookmark;
            return true;
        };
        bool go = true;
        if (next) go = step();
        else if (ds->Eof()) {
            wrapped = true;
            ds->First();
            start = SavedBookmark;
        }
        while (go) {
            if (!start.empty() && CompareBookmarks(start, ds->Bookmark()) == 0) break;
            if (matches()) {
                found = true;
                break;
            }
            go = step();
        }
        if (!found) RestorePos();
    } catch (...) {
        UnlockSource();
        throw;
    }
    UnlockSource();
    if (found) {
        c->GetSelectionStateSnapshot();
        c->Change(dcfLayout);
    }
    return found;
}

// ---- data-mode settings ------------------------------------------------------------------------------

void TcxDBDataModeController::Assign(TPersistent* source)
{
    auto* s = DynamicCast<TcxDBDataModeController>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // Assign covers plain fields, setters and the two detail events. The setters react to changes,
    // such as restructuring on grid mode.
    DetailInSQLMode = s->DetailInSQLMode;
    DetailSync = s->DetailSync;
    SetGridMode(s->FGridMode);
    SetGridModeBufferCount(s->FGridModeBufferCount);
    SetSmartRefresh(s->FSmartRefresh);
    MirrorInserts = s->MirrorInserts;
    SetSyncMode(s->FSyncMode);
    // Clones take the pattern's settings: they position the detail data set too.
    OnDetailFirst = s->OnDetailFirst;
    OnDetailIsCurrentQuery = s->OnDetailIsCurrentQuery;
}

bool TcxDBDataModeController::DoDetailIsCurrentQuery(const std::string& names, const Variant& values)
{
    TDataSet* ds = FController->DataSet();
    // A handler replaces the adapter's own test.
    if (OnDetailIsCurrentQuery) return OnDetailIsCurrentQuery(FController, ds, names, values);
    return FController->GetDetailFilterAdapter()->IsCurrentQuery(ds, names, values);
}

void TcxDBDataModeController::DoDetailFirst(const std::string& names, const Variant& values, bool& reopened)
{
    reopened = false;
    TDataSet* ds = FController->DataSet();
    // Without a handler, the detail adapter locates the rows, or reopens the query in SQL mode.
    if (OnDetailFirst) OnDetailFirst(FController, ds, names, values, reopened);
    else FController->GetDetailFilterAdapter()->DetailFirst(ds, names, reopened, DetailInSQLMode, values);
}

void TcxDBDataModeController::SetGridMode(bool v)
{
    // The data is restructured only when the controller's effective grid mode changes. That mode
    // also depends on grouping, the data set and the pattern.
    if (FGridMode == v) return;
    bool was = FController->IsGridMode();
    FGridMode = v;
    if (FController->IsGridMode() != was) FController->RestructData();
}

void TcxDBDataModeController::SetGridModeBufferCount(int v)
{
    // Negative counts become 0, which GridModeBufferCount treats as the default.
    if (v < 0) v = 0;
    if (FGridModeBufferCount == v) return;
    FGridModeBufferCount = v;
    FController->RefreshGridModeBuffer();
}

void TcxDBDataModeController::SetSmartRefresh(bool v)
{
    if (FSmartRefresh == v) return;
    FSmartRefresh = v;
    // Outside grid mode, the provider rescrolls so the new setting takes effect on the current
    // position.
    if (!FController->DBProvider()->IsGridMode()) FController->DBProvider()->DataScrolled(0);
}

void TcxDBDataModeController::SetSyncMode(bool v)
{
    if (FSyncMode == v) return;
    FSyncMode = v;
    if (FController->DBProvider()->IsActive()) FController->DBProvider()->DataScrolled(0);
}

// ---- the data-set filter ------------------------------------------------------------------------------

TcxDBAdapterList* cxFilterOperatorAdapters()
{
    // Built on first use and never freed. The operator adapter is registered for TDataSet.
    static TcxDBAdapterList* list = [] {
        auto* l = new TcxDBAdapterList();
        l->RegisterAdapter(
            TDataSet::StaticClass(), [](TClass c) -> TcxDBAdapterItem* { return new TcxDBFilterOperatorAdapter(c); },
            TcxDBFilterOperatorAdapter::StaticClass());
        return l;
    }();
    return list;
}

// sqlNull is set for null and not-null operators when the data set's class name contains "QUERY"
// in any case, as in TADOQuery.
void TcxDBFilterOperatorAdapter::PrepareOperatorKind(TcxFilterCriteriaItem* item, TDataSet* dataSet, bool& sqlNull)
{
    bool notNull;
    sqlNull = dataSet && cxIsNullOperator(item->Operator(), notNull) &&
              AnsiUpperCase(dataSet->ClassName()).find("QUERY") != std::string::npos;
}

// After the operator is rebuilt, a null or not-null operator on such a data set is replaced by the
// SQL null operator, which keeps the not-null flag.
void TcxDBDataFilterCriteriaItem::RecreateOperator()
{
    TcxDataFilterCriteriaItem::RecreateOperator();
    auto* dc = DynamicCast<TcxDBDataController>(DataController());
    TDataSet* ds = dc ? dc->DataSet() : nullptr;
    if (!ds) return;
    auto* adapter = static_cast<TcxDBFilterOperatorAdapter*>(cxFilterOperatorAdapters()->FindAdapter(ds->ClassType()));
    bool sqlNull = false;
    if (adapter) adapter->PrepareOperatorKind(this, ds, sqlNull);
    bool notNull;
    if (sqlNull && cxIsNullOperator(Operator(), notNull)) ReplaceOperator(cxCreateSQLNullOperator(notNull, this));
}

TcxFilterCriteriaItem* TcxDBDataFilterCriteria::CreateItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                                           TcxFilterOperatorKind kind, const Variant& value,
                                                           const std::string& displayValue)
{
    return new TcxDBDataFilterCriteriaItem(parent, itemLink, kind, value, displayValue);
}

bool TcxDBDataFilterCriteria::IsAutoDataSetFilterActive()
{
    // The data-set filter is never applied under smart refresh.
    return FAutoDataSetFilter && !static_cast<TcxDBDataController*>(DataController())->DBProvider()->IsSmartRefresh();
}

bool TcxDBDataFilterCriteria::IsFiltering()
{
    // The controller filters its own records only when neither an OnBeforeChange handler nor the
    // data-set filter takes over.
    return TcxDataFilterCriteria::IsFiltering() && !OnBeforeChange && !IsAutoDataSetFilterActive();
}

void TcxDBDataFilterCriteria::SetAutoDataSetFilter(bool v)
{
    if (FAutoDataSetFilter == v) return;
    FAutoDataSetFilter = v;
    Changed();
}

void TcxDBDataFilterCriteria::SetIgnoreOrigin(bool v)
{
    if (FIgnoreOrigin == v) return;
    FIgnoreOrigin = v;
    Changed();
}

void TcxDBDataFilterCriteria::FormatFilterTextValue(TcxFilterCriteriaItem*, const Variant& value, std::string& text)
{
    if (OnFormatFilterTextValue) OnFormatFilterTextValue(this, value, text);
}

// A pending edit is posted first. If the post fails, the criteria are deactivated and the error
// propagates. The handler then hears the new text, except while the controller loads. With the
// automatic filter, the data set's filter text, options and on/off state are set from the
// criteria.
void TcxDBDataFilterCriteria::DoChanged()
{
    auto* dc = static_cast<TcxDBDataController*>(DataController());
    if (dc->IsDestroying()) return;
    TDataSet* ds = dc->DataSet();
    if (ds && IsEditState(ds->State())) {
        try {
            dc->CheckBrowseMode();
        } catch (...) {
            // The pending edit could not be posted: the filter goes off.
            SetActive(false);
            throw;
        }
    }
    if (OnBeforeChange && !dc->IsLoading()) OnBeforeChange(this, ds, GetFilterText());
    if (IsAutoDataSetFilterActive() && ds) {
        std::string text = GetFilterText();
        TFilterOptions options;
        if (Options().Contains(fcoCaseInsensitive)) options.Include(foCaseInsensitive);
        bool filtered = Active() && !text.empty();
        // The data set is touched only when one of the three values differs. An active filter with
        // empty text leaves the data set unfiltered.
        if (text != ds->Filter() || !(options == ds->FilterOptions()) || filtered != ds->Filtered()) {
            ds->DisableControls();
            try {
                ds->SetFilter(text);
                ds->SetFilterOptions(options);
                ds->SetFiltered(filtered);
            } catch (...) {
                ds->EnableControls();
                throw;
            }
            ds->EnableControls();
        }
    }
    TcxDataFilterCriteria::DoChanged();
    // In sync mode, when no record is focused after filtering, focus is taken from the data set
    // again.
    if (dc->DBProvider()->IsSyncMode() && dc->GetFocusedRecordIndex() < 0) dc->UpdateFocused();
}

void TcxDBDataFilterCriteria::RestoreDefaults()
{
    // BeginUpdate and EndUpdate enclose the resets, so they are announced as one change.
    BeginUpdate();
    TcxDataFilterCriteria::RestoreDefaults();
    SetAutoDataSetFilter(false);
    SetIgnoreOrigin(true);
    EndUpdate();
}

void TcxDBDataFilterCriteria::Assign(TPersistent* source)
{
    BeginUpdate();
    try {
        TcxDataFilterCriteria::Assign(source);
        if (auto* s = DynamicCast<TcxDBDataFilterCriteria>(source)) {
            SetAutoDataSetFilter(s->FAutoDataSetFilter);
            SetIgnoreOrigin(s->FIgnoreOrigin);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxDBDataFilterCriteria::AssignEvents(TcxFilterCriteria* source)
{
    TcxDataFilterCriteria::AssignEvents(source);
    if (auto* s = DynamicCast<TcxDBDataFilterCriteria>(source)) {
        OnBeforeChange = s->OnBeforeChange;
        OnFormatFilterTextValue = s->OnFormatFilterTextValue;
    }
}

// ---- the controller -------------------------------------------------------------------------------------

TcxDBDataController::TcxDBDataController(TComponent* owner) : TcxCustomDataController(owner)
{
    FDataModeController = new TcxDBDataModeController(this);
}

TcxDBDataController::~TcxDBDataController()
{
    // Nothing is announced while the controller goes; the link goes first so
    // that no data-set notice reaches a half-destroyed controller.
    BeforeDestruction();
    OnUpdateControl = nullptr;
    if (Provider()) DBProvider()->SetDataSource(nullptr);
    delete FDataModeController;
    FDataModeController = nullptr;
}

void TcxDBDataController::Assign(TPersistent* source)
{
    // Base settings are copied even from a controller that is not a data-set controller. The
    // data-set settings follow inside one update.
    TcxCustomDataController::Assign(source);
    auto* s = DynamicCast<TcxDBDataController>(source);
    if (!s) return;
    BeginUpdate();
    try {
        FDataModeController->Assign(s->FDataModeController);
        // The keys come before the data source, so that a detail clone reads
        // its data set as a detail, by key, from the start.
        SetKeyFieldNames(s->FKeyFieldNames);
        SetDetailKeyFieldNames(s->FDetailKeyFieldNames);
        SetMasterKeyFieldNames(s->FMasterKeyFieldNames);
        OnDetailHasChildren = s->OnDetailHasChildren;
        SetDataSource(s->DataSource());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxDBDataController::SetDataSource(TDataSource* source)
{
    if (DataSource() == source) return;
    DBProvider()->SetDataSource(source);
    DataSourceChanged();
}

int TcxDBDataController::GetDataSetRecordCount()
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

int TcxDBDataController::GetDataSetRecNo()
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecNo() : -1;
}

void TcxDBDataController::SetDataSetRecNo(int recNo)
{
    if (TDataSet* ds = DataSet()) ds->SetRecNo(recNo);
}

bool TcxDBDataController::IsDataSetSequenced()
{
    TDataSet* ds = DataSet();
    return ds && ds->IsSequenced();
}

// Key navigation needs key field names and is off in grid mode.
bool TcxDBDataController::IsKeyNavigation() { return FKeyField && !IsGridMode(); }

// One internal field holds the key. It is created on first use and renamed later, so several names
// become sub-fields (see ChangeFieldName). Clearing the names deletes it.
void TcxDBDataController::SetKeyFieldNames(const std::string& names)
{
    if (FKeyFieldNames == names) return;
    FKeyFieldNames = names;
    if (!names.empty()) {
        if (!FKeyField) FKeyField = static_cast<TcxDBDataField*>(AddInternalField());
        ChangeFieldName(FKeyField, names);
    } else {
        TcxDBDataField* f = FKeyField;
        FKeyField = nullptr;
        delete f;
        Change(dcfData);
    }
}

void TcxDBDataController::GetKeyFields(std::vector<TcxCustomDataField*>& list)
{
    if (!FKeyField) return;
    // A key of several fields yields its sub-fields, and a single key yields the field itself.
    // Without a key, the list is left unchanged.
    if (FKeyField->SubFieldCount() > 0)
        for (int i = 0; i < FKeyField->SubFieldCount(); ++i) list.push_back(FKeyField->SubFields(i));
    else list.push_back(FKeyField);
}

void TcxDBDataController::GetKeyFieldList(std::vector<TField*>& list)
{
    std::vector<TcxCustomDataField*> keys;
    GetKeyFields(keys);
    for (auto* k : keys)
        if (TField* f = static_cast<TcxDBDataField*>(k)->BoundField()) list.push_back(f);
}

Variant TcxDBDataController::GetRecordKeyValues(int record)
{
    // An out-of-range record is rejected before any value is read.
    CheckRecordRange(record);
    std::vector<TcxCustomDataField*> keys;
    GetKeyFields(keys);
    Variant v;
    GetRecordValuesByFields(record, keys, v);
    return v;
}

Variant TcxDBDataController::GetDataSetKeyValues()
{
    std::vector<TField*> fields;
    GetKeyFieldList(fields);
    Variant v;
    cxDB::GetDataSetFieldValues(DataSet(), fields, v);
    return v;
}

// With one key field, the values are used as they are. With several, they must be an array whose
// element i belongs to key i; for keys (A,B), values [1,'x'] set A to 1 and B to 'x'. A non-array
// value for several keys, or a key without a value definition, gives -1.
int TcxDBDataController::FindRecordIndexByKey(const Variant& values)
{
    std::vector<TcxCustomDataField*> keys;
    GetKeyFields(keys);
    if (keys.empty()) return -1;
    if (keys.size() > 1 && !values.IsArray()) return -1;
    TcxDataControllerKeyLocateObject locate(this);
    locate.KeyFields = keys;
    TcxValueDefUnboundReader reader;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i]->ValueDef()) return -1;
        reader.StoreValue(keys[i]->ValueDef(), keys.size() == 1 ? values : VarArrayGet(values, {int(i)}));
    }
    locate.ReadKeyValues(&reader);
    return locate.FindRecordIndex();
}

// Reads the key values from the data set's current row through the data-set reader and finds the
// storage record holding them, or -1.
int TcxDBDataController::FindRecordIndexByKeyFields()
{
    TcxDataControllerKeyLocateObject locate(this);
    GetKeyFields(locate.KeyFields);
    if (locate.KeyFields.empty()) return -1;
    TcxValueDefDBReader reader;
    locate.ReadKeyValues(&reader);
    return locate.FindRecordIndex();
}

bool TcxDBDataController::LocateInDataSet(const Variant& values)
{
    TDataSet* ds = DataSet();
    if (!ds) return false;
    BeginLocate();
    bool found;
    try {
        // The key names are used as they are, and default locate options apply.
        found = ds->Locate(FKeyFieldNames, values, TLocateOptions());
    } catch (...) {
        EndLocate();
        throw;
    }
    EndLocate();
    return found;
}

bool TcxDBDataController::LocateByKey(const Variant& values)
{
    // Storage is searched first. In grid mode it holds only the buffer, so a miss falls back to
    // locating in the data set.
    int r = FindRecordIndexByKey(values);
    if (r == -1 && IsGridMode()) {
        bool found = LocateInDataSet(values);
        if (found) SetFocusedSelected(true);
        return found;
    }
    ChangeFocusedRowIndex(r == -1 ? -1 : GetRowIndexByRecordIndex(r, true));
    return r != -1;
}

TObject* TcxDBDataController::GetItemByFieldName(const std::string& name)
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (cxDB::SameFieldName(static_cast<TcxDBDataField*>(Fields()->Fields(i))->FieldName(), name)) return GetItem(i);
    return nullptr;
}

TField* TcxDBDataController::GetItemField(int item)
{
    return static_cast<TcxDBDataField*>(TcxCustomDataController::GetItemField(item))->BoundField();
}

std::string TcxDBDataController::GetItemFieldName(int item)
{
    return static_cast<TcxDBDataField*>(TcxCustomDataController::GetItemField(item))->FieldName();
}

void TcxDBDataController::ChangeItemFieldName(int item, const std::string& name)
{
    auto* f = static_cast<TcxDBDataField*>(TcxCustomDataController::GetItemField(item));
    if (f->FieldName() != name) ChangeFieldName(f, name);
}

// Ends in one of three states. Several names (or splitAll) make one internal sub-field per name,
// each bound recursively; splitAll splits without renaming, which lookup keys need. A name already
// bound by another plain visible field links to it and shares its storage. Anything else binds to
// the data set.
void TcxDBDataController::ChangeFieldName(TcxDBDataField* field, const std::string& names, bool splitAll)
{
    field->FreeSubFields();
    if (!splitAll) field->SetFieldName(names);
    if (splitAll || cxDB::IsMultipleFieldNames(names)) {
        std::vector<std::string> list;
        cxDB::GetFieldNames(names, list);
        BeginUpdate();
        try {
            for (const auto& n : list) {
                auto* sub = static_cast<TcxDBDataField*>(AddInternalField());
                field->AddSubField(sub);
                ChangeFieldName(sub, n);
            }
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    // A second column on the same data-set field shares its storage.
    for (int i = 0; i < Fields()->Count(); ++i) {
        auto* other = DynamicCast<TcxDBDataField>(Fields()->Fields(i));
        // Only a plain, bound, visible field without sub-fields and not itself linked can be
        // shared, and only when this field is visible too.
        if (other && other != field && !other->LinkedField() && !other->ParentField() && other->SubFieldCount() == 0 &&
            other->BoundField() && cxDB::SameFieldName(other->FieldName(), names) && !other->IsInternal() &&
            !field->IsInternal()) {
            field->SetLinkedField(other);
            Change(dcfData);
            return;
        }
    }
    BindField(field);
    StructureChanged(true);
}

void TcxDBDataController::BindField(TcxDBDataField* field)
{
    if (field->LinkedField()) return;
    TDataSet* ds = DataSet();
    if (!ds) return;
    TField* tf = nullptr;
    // A lookup field keeps its field when bound again (its key sub-fields
    // stay); a field of several names finds none by that name.
    if (!UnbindingFields && !field->FieldName().empty()) {
        tf = ds->Fields()->FindField(field->FieldName());
        if (!tf && ds->AggFields()) tf = ds->AggFields()->FindField(field->FieldName());
    }
    field->SetBoundField(tf);
    if (!tf) return;
    field->UpdateFromBoundField(tf);
    // A lookup field gets sub-fields for its key fields once. Later bindings keep them because
    // SubFieldCount is no longer 0.
    if (tf->Lookup() && !tf->KeyFields().empty() && field->SubFieldCount() == 0)
        ChangeFieldName(field, tf->KeyFields(), true);
}

void TcxDBDataController::NotifyFieldChanged(TcxCustomDataField* field)
{
    if (auto* f = DynamicCast<TcxDBDataField>(field)) BindField(f);
}

void TcxDBDataController::UpdateFieldsSlot() { TcxCustomDataController::UpdateFieldsSlot(); }

void TcxDBDataController::UpdateFields()
{
    TcxCustomDataController::UpdateFields();
    // Notices blocked by this provider's lock (see IsOtherProviderLocked) are passed on to the
    // waiting providers.
    DBProvider()->NotifyDependents();
}

void TcxDBDataController::LoadStorage()
{
    BeginFullUpdate();
    try {
        TcxCustomDataController::LoadStorage();
    } catch (...) {
        EndFullUpdate();
        throw;
    }
    EndFullUpdate();
    // A full load leaves nothing pending to refresh.
    DBProvider()->NeedsRefresh = false;
}

void TcxDBDataController::RestructData()
{
    // Outside grid mode the link keeps a single buffered row.
    if (!IsGridMode() && DBProvider()->Link()) DBProvider()->Link()->SetBufferCount(1);
    TcxCustomDataController::RestructData();
}

// The new-item row, or the record being inserted, can always be focused. Otherwise the data set is
// moved to the record: by key under key navigation, or by a relative move from CurrentRecordIndex.
// For example, from 4 to record 7 is MoveBy(3). Outside sync mode, and while releasing detail
// rows, the base rule decides.
bool TcxDBDataController::CanFocusRecord(int record)
{
    TcxDBDataProvider* p = DBProvider();
    if ((p->IsInserting() && record == p->EditRecordIndex) || (NewItemRowEnabled() && record < 0)) {
        // Focusing the new-item row while not inserting posts pending edits first.
        if (!p->IsInserting() && record < 0) Post();
        return true;
    }
    bool result;
    p->BeginLocate();
    try {
        p->TakeDetailRows();
        if (!p->IsSyncMode() || ReleasingDetailRows) {
            result = TcxCustomDataController::CanFocusRecord(record);
        } else if (record < 0) {
            result = false;
        } else if (IsKeyNavigation()) {
            Variant key = GetRecordKeyValues(record);
            // No locate is needed when the data set already stands on the record's key.
            result = cxVariants::VarEquals(key, GetDataSetKeyValues()) ||
                     DataSet()->Locate(FKeyFieldNames, key, TLocateOptions());
            if (result) p->CurrentRecordIndex = record;
        } else {
            p->MoveBy(record - p->CurrentRecordIndex);
            result = true;
        }
    } catch (...) {
        p->EndLocate();
        throw;
    }
    p->EndLocate();
    UpdateFields();
    return result;
}

void TcxDBDataController::UpdateFocused()
{
    BeginUpdate();
    try {
        TcxCustomDataController::UpdateFocused();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    TcxDBDataProvider* p = DBProvider();
    // The pattern maps a move of the detail data set back to the master;
    // not the reload that follows its master relation being set (a detail
    // level set up or shown again), which would open the focused master
    // record on this level's tab.
    if (IsPattern() && GetMasterRelation() && p->IsSyncMode() && !p->InActiveChange && !IsChangingMasterMode()) {
        // The detail data set is not opened while another provider on the same data set is locked
        // or locating.
        bool busy = false;
        for (auto* other : Registry())
            if (other != p && other->DataSet() == p->DataSet() && (other->LockDepth > 0 || other->LocateDepth > 0))
                busy = true;
        if (!busy) CheckOpenDetailDataSet();
    }
    // Under key navigation the focused record follows the data set's current key. Focus is updated
    // again only when that record changed.
    if (p->IsSyncMode() && IsKeyNavigation() && p->IsActive()) {
        int r = FindRecordIndexByKeyFields();
        if (r != p->CurrentRecordIndex) {
            p->CurrentRecordIndex = r;
            TcxCustomDataController::UpdateFocused();
        }
    }
}

// A lookup item names its key fields joined by ";", for example "CustID;ShopID". A bound field
// gives its filter name, with or without origin as IgnoreOrigin says. An unbound field gives its
// own field name.
std::string TcxDBDataController::GetFilterItemFieldName(TObject* item)
{
    auto* f = static_cast<TcxDBDataField*>(FieldByItem(item));
    if (!f) return std::string();
    bool ignoreOrigin = DBFilter()->IgnoreOrigin();
    if (f->IsLookup()) {
        std::string names;
        for (int i = 0; i < f->SubFieldCount(); ++i) {
            if (i) names += ";";
            names += cxDB::GetFilterFieldName(f->SubFields(i)->BoundField(), ignoreOrigin);
        }
        return names;
    }
    if (f->BoundField()) return cxDB::GetFilterFieldName(f->BoundField(), ignoreOrigin);
    return f->FieldName();
}

bool TcxDBDataController::InternalSaveBookmark()
{
    // In grid mode the bookmark is the data set's own. The result is false when it equals the one
    // already saved.
    if (!IsGridMode()) return TcxCustomDataController::InternalSaveBookmark();
    TDataSet* ds = DataSet();
    if (!ds) return false;
    TBookmark b = ds->Bookmark();
    if (!GridBookmark.empty() && DBProvider()->CompareBookmarks(GridBookmark, b) == 0) return false;
    GridBookmark = b;
    return true;
}

void TcxDBDataController::InternalClearBookmark()
{
    GridBookmark.clear();
    TcxCustomDataController::InternalClearBookmark();
}

void TcxDBDataController::InternalGotoBookmark()
{
    if (!IsGridMode()) {
        TcxCustomDataController::InternalGotoBookmark();
        return;
    }
    if (DataSet()) DataSet()->SetBookmark(GridBookmark);
    GetSelectionStateSnapshot();
}

bool TcxDBDataController::IsBookmarkAvailable()
{
    if (IsGridMode()) return !GridBookmark.empty();
    return TcxCustomDataController::IsBookmarkAvailable();
}

bool TcxDBDataController::IsBookmarkRecordDeleted(int record)
{
    // In grid mode the saved record counts as deleted when the data set is gone or its bookmark is
    // no longer valid.
    if (IsGridMode()) return !DataSet() || !DBProvider()->BookmarkValid(GridBookmark);
    return TcxCustomDataController::IsBookmarkRecordDeleted(record);
}

int TcxDBDataController::GetActiveRecordIndexForInsert()
{
    // In grid mode new rows go at the link's active buffer slot.
    if (IsGridMode()) return DBProvider()->Link()->ActiveRecord();
    return TcxCustomDataController::GetActiveRecordIndexForInsert();
}

bool TcxDBDataController::GridModeLocateText(int, const std::string& text, bool forward, bool next)
{
    return DBProvider()->LocateByDisplayText(text, forward, next);
}

void TcxDBDataController::CheckPendingChanges()
{
    if (DBProvider()->HasFieldStructure()) StructureChanged(true);
    TcxCustomDataController::CheckPendingChanges();
}

namespace {
// A lookup field stands for the values of its key sub-fields.
bool LookupKeyValues(TcxDBDataController* c, int record, TcxCustomDataField* field, Variant& value)
{
    auto* f = DynamicCast<TcxDBDataField>(field);
    if (!f || !f->IsLookup()) return false;
    std::vector<Variant> values;
    for (int i = 0; i < f->SubFieldCount(); ++i) values.push_back(c->GetFieldValue(record, f->SubFields(i)));
    if (values.empty()) value = Null();
    else if (values.size() == 1) value = values[0];
    else value = VarArrayOf(values);
    return true;
}
}  // namespace

void TcxDBDataController::GetValueSlot(int record, TcxCustomDataField* field, Variant& value)
{
    if (!LookupKeyValues(this, record, field, value)) TcxCustomDataController::GetValueSlot(record, field, value);
}

void TcxDBDataController::GetGroupValueSlot(int record, TcxCustomDataField* field, Variant& value)
{
    if (!LookupKeyValues(this, record, field, value)) TcxCustomDataController::GetGroupValueSlot(record, field, value);
}

// Editing and deletion bookkeeping that refers to the deleted record is reset, so smart refresh
// does not act on a record that no longer exists.
void TcxDBDataController::CorrectDetailsAfterDelete(int record)
{
    TcxCustomDataController::CorrectDetailsAfterDelete(record);
    TcxDBDataProvider* p = DBProvider();
    if (p->UpdatingRecordIndex == record) {
        p->UpdatingRecordIndex = cxNullEditingRecordIndex;
        p->PostedNewItemIndex = -1;
        p->UpdatingWasInsert = false;
    }
    if (p->DeletedRecordIndex == record) p->DeletedRecordIndex = -1;
}

void TcxDBDataController::CheckBrowseMode()
{
    TDataSet* ds = DataSet();
    if (!ds) return;
    // InCheckBrowseMode makes CheckOpenDetailDataSet skip while the post runs, and it is cleared
    // on both paths.
    InCheckBrowseMode = true;
    try {
        ds->CheckBrowseMode();
    } catch (...) {
        InCheckBrowseMode = false;
        throw;
    }
    InCheckBrowseMode = false;
}

void TcxDBDataController::RefreshDataSource()
{
    if (DataSet()) DataSet()->Refresh();
}

// Reads the given storage record from the data set's current row. The record-update change is not
// announced while the provider initializes an edit.
void TcxDBDataController::ReadCurrentRecord(int record)
{
    TcxValueDefDBReader reader;
    Storage()->ReadRecord(record, &reader, true);
    ReadRecordNotify(record);
    if (!DBProvider()->InInitEditing) Change(dcfUpdateRecord);
}

void TcxDBDataController::UpdateEditingRecord()
{
    TcxDBDataProvider* p = DBProvider();
    // Nothing is read when no record is being edited or in grid mode. Otherwise the edited record
    // and whether it is a new row are remembered for SmartRefreshRecord.
    if (p->EditRecordIndex == cxNullEditingRecordIndex || IsGridMode()) return;
    p->UpdatingRecordIndex = p->EditRecordIndex;
    p->UpdatingWasInsert = p->IsInserting();
    ReadCurrentRecord(p->EditRecordIndex);
}

void TcxDBDataController::RefreshGridModeBuffer()
{
    if (!IsGridMode()) return;
    RefreshingBuffer = true;
    try {
        DBProvider()->RefreshGridModeBuffer();
    } catch (...) {
        RefreshingBuffer = false;
        throw;
    }
    RefreshingBuffer = false;
}

// ---- grid-mode selection by bookmarks ---------------------------------------------------------------

QZ_CLASS_IMPL(TcxDBDataSelection, TcxDataSelection)

TcxDBDataController* TcxDBDataSelection::DBController() const { return static_cast<TcxDBDataController*>(FController); }

// Selection works by bookmarks only in grid mode with a data set.
bool TcxDBDataSelection::GridMode() const { return FController->IsGridMode() && DBController()->DataSet(); }

void TcxDBDataSelection::ClearAnchor()
{
    TcxDataSelection::ClearAnchor();
    RangeAnchor.clear();
}

// Moves the link to the buffered row, takes the data set's bookmark there, and moves back on both
// paths.
TBookmark TcxDBDataSelection::GetRowBookmark(int row) const
{
    if (!GridMode()) return TBookmark();
    TcxDBDataLink* link = DBController()->DBProvider()->Link();
    int saved = link->ActiveRecord();
    link->SetActiveRecord(row);
    TBookmark b;
    try {
        b = DBController()->DataSet()->Bookmark();
    } catch (...) {
        link->SetActiveRecord(saved);
        throw;
    }
    link->SetActiveRecord(saved);
    return b;
}

// SelectedBookmarks is kept sorted by CompareBookmarks, so this is a binary search. On a miss,
// InsertEntry uses the returned index as the insertion point, which keeps the list sorted without
// duplicates.
bool TcxDBDataSelection::FindBookmark(const TBookmark& b, int& index) const
{
    TcxDBDataProvider* p = DBController()->DBProvider();
    return cxDataUtils::SortedFind(
        0, int(SelectedBookmarks.size()) - 1,
        [&](int i) { return p->CompareBookmarks(SelectedBookmarks[size_t(i)], b); }, index);
}

void TcxDBDataSelection::InsertEntry(int position, int row, int level, int index)
{
    TcxDataSelection::InsertEntry(position, row, level, index);
    // InSync is set when the base entries are only being resized to match the bookmark list, so
    // that list is not touched then.
    if (GridMode() && !InSync) {
        TBookmark b = GetRowBookmark(row);
        int at;
        if (!FindBookmark(b, at)) SelectedBookmarks.insert(SelectedBookmarks.begin() + at, b);
    }
}

void TcxDBDataSelection::ClearEntries()
{
    TcxDataSelection::ClearEntries();
    SelectedBookmarks.clear();
}

void TcxDBDataSelection::DeleteEntry(int position)
{
    TcxDataSelection::DeleteEntry(position);
    if (GridMode() && !InSync && position < int(SelectedBookmarks.size())) {
        // Removing the anchor's own bookmark clears the anchor too.
        if (SelectedBookmarks[size_t(position)] == RangeAnchor) ClearAnchor();
        SelectedBookmarks.erase(SelectedBookmarks.begin() + position);
    }
}

bool TcxDBDataSelection::FindRowIndex(int row, int& position) const
{
    if (!GridMode()) return TcxDataSelection::FindRowIndex(row, position);
    return FindBookmark(GetRowBookmark(row), position);
}

void TcxDBDataSelection::SyncEntryCount()
{
    // The base entry count follows the bookmark list without changing it.
    InSync = true;
    SetEntryCount(int(SelectedBookmarks.size()));
    InSync = false;
}

// Walks the whole data set from the first row, collecting every bookmark in data-set order. The
// position is restored afterwards. If anything fails, the selection ends up empty.
void TcxDBDataSelection::SelectAllBookmarks()
{
    if (!GridMode()) return;
    TcxDBDataProvider* p = DBController()->DBProvider();
    TDataSet* ds = DBController()->DataSet();
    p->LockSource();
    try {
        p->SavePos();
        ds->First();
        InSync = true;
        ClearEntries();
        InSync = false;
        while (!ds->Eof()) {
            SelectedBookmarks.push_back(ds->Bookmark());
            ds->Next();
        }
        SyncEntryCount();
        p->RestorePos();
    } catch (...) {
        SelectedBookmarks.clear();
        SyncEntryCount();
        p->UnlockSource();
        throw;
    }
    p->UnlockSource();
    Changed();
    FController->Info()->CheckChanges();
}

// Selects from the anchor to the given bookmark, whichever comes first, inclusive of both. Keeping
// a non-empty selection merges the range into the sorted list without duplicates; otherwise the
// range replaces the selection. Nothing happens while a row is being appended at the end.
void TcxDBDataSelection::SelectBookmarkRange(const TBookmark& b, bool keep)
{
    if (!GridMode()) return;
    TcxDBDataProvider* p = DBController()->DBProvider();
    TDataSet* ds = DBController()->DataSet();
    if (ds->State() == dsInsert && ds->Eof()) return;
    TBookmark first = RangeAnchor, last = b;
    if (p->CompareBookmarks(first, last) > 0) std::swap(first, last);
    p->LockSource();
    try {
        p->SavePos();
        bool merge = keep && !SelectedBookmarks.empty();
        if (!keep) SelectedBookmarks.clear();
        ds->SetBookmark(first);
        while (!ds->Eof()) {
            TBookmark cur = ds->Bookmark();
            if (merge) {
                int at;
                if (!FindBookmark(cur, at)) SelectedBookmarks.insert(SelectedBookmarks.begin() + at, cur);
            } else {
                SelectedBookmarks.push_back(cur);
            }
            if (p->CompareBookmarks(cur, last) >= 0) break;
            ds->Next();
        }
        SyncEntryCount();
        p->RestorePos();
    } catch (...) {
        SelectedBookmarks.clear();
        SyncEntryCount();
        p->UnlockSource();
        throw;
    }
    p->UnlockSource();
    Changed();
    FController->Info()->CheckChanges();
}

// Runs from the end so erasing does not shift indexes still to be checked. Bookmarks beyond the
// base entry count exist only in the bookmark list and are erased directly.
bool TcxDBDataSelection::DropInvalidBookmarks()
{
    if (!GridMode()) return false;
    TcxDBDataProvider* p = DBController()->DBProvider();
    bool any = false;
    for (int i = int(SelectedBookmarks.size()) - 1; i >= 0; --i)
        if (SelectedBookmarks[size_t(i)].empty() || !p->BookmarkValid(SelectedBookmarks[size_t(i)])) {
            if (i < Count()) DeleteEntry(i);
            else SelectedBookmarks.erase(SelectedBookmarks.begin() + i);
            any = true;
        }
    if (any) Changed();
    return any;
}

Variant TcxDBDataController::GetSelectionKey(int row)
{
    if (!IsGridMode()) return TcxCustomDataController::GetSelectionKey(row);
    return Variant(DBSelection()->GetRowBookmark(row));
}

TBookmark TcxDBDataController::GetSelectedBookmark(int index)
{
    if (!IsGridMode()) cxDataControllerError(&cxSDBNotInGridMode);
    // Without multi-select, the only selected bookmark is the focused row's, or an empty one when
    // no row is focused.
    if (!MultiSelect()) return GetFocusedRowIndex() >= 0 ? DBSelection()->GetRowBookmark(GetFocusedRowIndex()) : TBookmark();
    const auto& list = DBSelection()->SelectedBookmarks;
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : TBookmark();
}

int TcxDBDataController::GetSelectedRowIndex(int n)
{
    // Only rows in the visible buffer are scanned, so a selected bookmark outside it gives -1.
    if (!IsGridMode() || !MultiSelect()) return TcxCustomDataController::GetSelectedRowIndex(n);
    const auto& list = DBSelection()->SelectedBookmarks;
    if (n < 0 || n >= int(list.size())) return -1;
    for (int row = 0; row < GetRowCount(); ++row)
        if (DBProvider()->CompareBookmarks(DBSelection()->GetRowBookmark(row), list[size_t(n)]) == 0) return row;
    return -1;
}

TBookmark TcxDBDataController::GetSelectionAnchorBookmark()
{
    if (!IsGridMode()) cxDataControllerError(&cxSDBNotInGridMode);
    return DBSelection()->RangeAnchor;
}

int TcxDBDataController::GetSelectionAnchorRowIndex()
{
    if (!IsGridMode()) return TcxCustomDataController::GetSelectionAnchorRowIndex();
    // In grid mode the anchor is a bookmark, not a row, so no row index is returned.
    return -1;
}

bool TcxDBDataController::IsSelectionAnchorExist()
{
    if (!IsGridMode()) return TcxCustomDataController::IsSelectionAnchorExist();
    return !DBSelection()->RangeAnchor.empty();
}

void TcxDBDataController::SetSelectionAnchor(int row)
{
    if (!IsGridMode()) {
        TcxCustomDataController::SetSelectionAnchor(row);
        return;
    }
    Info()->CheckRowIndex(row);
    DBSelection()->RangeAnchor = DBSelection()->GetRowBookmark(row);
}

void TcxDBDataController::SelectFromAnchor(int row, bool keepSelection)
{
    if (!IsGridMode()) {
        TcxCustomDataController::SelectFromAnchor(row, keepSelection);
        return;
    }
    Info()->CheckRowIndex(row);
    if (IsSelectionAnchorExist()) DBSelection()->SelectBookmarkRange(DBSelection()->GetRowBookmark(row), keepSelection);
}

void TcxDBDataController::SelectAll()
{
    if (!IsGridMode()) {
        TcxCustomDataController::SelectAll();
        return;
    }
    DBSelection()->SelectAllBookmarks();
}

// In grid mode the data set itself moves to each row, and the row passed to proc is the focused
// row each time. The data set stays on the last row visited.
void TcxDBDataController::ForEachRow(bool selectedOnly, const TcxDataControllerEachRowProc& proc)
{
    TDataSet* ds = DataSet();
    if (!IsGridMode() || !ds) {
        TcxCustomDataController::ForEachRow(selectedOnly, proc);
        return;
    }
    auto focused = [&] {
        int row = GetFocusedRowIndex();
        if (row >= 0) proc(row, GetRowInfo(row));
    };
    if (selectedOnly && !MultiSelect()) {
        focused();
    } else if (selectedOnly) {
        std::vector<TBookmark> list = DBSelection()->SelectedBookmarks;
        for (const auto& b : list) {
            ds->SetBookmark(b);
            focused();
        }
    } else {
        ds->First();
        while (!ds->Eof()) {
            focused();
            ds->Next();
        }
    }
}

// Runs from the last selected bookmark down. Rows whose bookmark is still valid are deleted, and
// every entry leaves the selection.
void TcxDBDataProvider::DeleteSelection()
{
    TcxDBDataController* c = DBController();
    TDataSet* ds = DataSet();
    if (!IsGridMode() || !ds) {
        TcxCustomDataProvider::DeleteSelection();
        return;
    }
    TcxDBDataSelection* sel = c->DBSelection();
    ds->DisableControls();
    try {
        for (int i = int(sel->SelectedBookmarks.size()) - 1; i >= 0; --i) {
            TBookmark b = sel->SelectedBookmarks[size_t(i)];
            if (BookmarkValid(b)) {
                ds->SetBookmark(b);
                ds->Delete();
            }
            if (i < sel->Count()) sel->DeleteEntry(i);
            else sel->SelectedBookmarks.erase(sel->SelectedBookmarks.begin() + i);
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

// ---- master-detail over data sets -------------------------------------------------------------------

QZ_CLASS_IMPL(TcxDBDataRelation, TcxCustomDataRelation)
QZ_CLASS_IMPL(TcxDBProviderDetailFilterAdapter, TcxDBAdapterItem)

TcxDBAdapterList* cxDetailFilterAdapters()
{
    // Built on first use and never freed. The detail adapter is registered for TDataSet.
    static TcxDBAdapterList* list = [] {
        auto* l = new TcxDBAdapterList();
        l->RegisterAdapter(
            TDataSet::StaticClass(),
            [](TClass c) -> TcxDBAdapterItem* { return new TcxDBProviderDetailFilterAdapter(c); },
            TcxDBProviderDetailFilterAdapter::StaticClass());
        return l;
    }();
    return list;
}

namespace {
// The parameters of a query-like data set: a published "Params" property, or
// the parameters of the database data sets.
TParameters* QueryParams(TDataSet* ds)
{
    // The published property is checked before the ADO data set's parameters.
    if (!ds) return nullptr;
    if (GetPropInfo(ds, "Params"))
        if (auto* p = DynamicCast<TParameters>(GetObjectProp(ds, "Params"))) return p;
    if (auto* ado = DynamicCast<TCustomADODataSet>(ds)) return ado->Parameters();
    return nullptr;
}
}  // namespace

// The query is current when its parameter values for the names equal the master values. A database
// error, for example from an unknown parameter name, counts as not current.
bool TcxDBProviderDetailFilterAdapter::IsCurrentQuery(TDataSet* dataSet, const std::string& names, const Variant& values)
{
    TParameters* params = QueryParams(dataSet);
    if (!params) return false;
    try {
        return cxVariants::VarEquals(params->ParamValues(names), values);
    } catch (const EDatabaseError&) {
        return false;
    }
}

// A query already on these values only moves to its first row. Otherwise it is closed, given the
// new parameters and opened again, and reopened is set. Controls stay disabled throughout, and
// re-enabled on both paths.
void TcxDBProviderDetailFilterAdapter::ReopenQuery(TDataSet* dataSet, const std::string& names, bool& reopened,
                                                   const Variant& values)
{
    TParameters* params = QueryParams(dataSet);
    if (!params) return;
    if (IsCurrentQuery(dataSet, names, values)) {
        dataSet->First();
        return;
    }
    dataSet->DisableControls();
    try {
        dataSet->SetActive(false);
        params->SetParamValues(names, values);
        dataSet->SetActive(true);
        reopened = true;
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

void TcxDBProviderDetailFilterAdapter::DetailFirst(TDataSet* dataSet, const std::string& names, bool& reopened,
                                                   bool sqlMode, const Variant& values)
{
    reopened = false;
    // Outside SQL mode the data set is moved to the first row carrying the master values, and a
    // miss is ignored.
    if (sqlMode) ReopenQuery(dataSet, names, reopened, values);
    else dataSet->Locate(names, values, TLocateOptions());
}

TcxDBDataRelation::~TcxDBDataRelation()
{
    TcxDBDataField* f = MasterKeyDataField;
    MasterKeyDataField = nullptr;
    delete f;
}

void TcxDBDataRelation::DataFieldRemoved(TcxCustomDataField* field)
{
    // The relation forgets a field the controller removed itself, so its destructor does not
    // delete it again.
    if (field == MasterKeyDataField) MasterKeyDataField = nullptr;
}

// The key field names belong to the detail controller at this relation's index in the master's
// pattern controller.
TcxDBDataController* TcxDBDataRelation::DetailPattern()
{
    TcxCustomDataController* master = GetDataController();
    if (!master) return nullptr;
    TcxCustomDataController* pattern = master->GetPatternDataController();
    int index = GetIndex();
    if (!pattern || !pattern->HasRelations() || index < 0 || index >= pattern->GetRelations()->Count()) return nullptr;
    return DynamicCast<TcxDBDataController>(pattern->GetRelations()->Items(index)->DetailDataController());
}

std::string TcxDBDataRelation::GetMasterKeyNames()
{
    TcxDBDataController* d = DetailPattern();
    return d ? d->MasterKeyFieldNames() : std::string();
}

std::string TcxDBDataRelation::GetDetailKeyNames()
{
    TcxDBDataController* d = DetailPattern();
    return d ? d->DetailKeyFieldNames() : std::string();
}

bool TcxDBDataRelation::HasKeyLink() { return MasterKeyDataField && !GetDetailKeyNames().empty(); }

Variant TcxDBDataRelation::GetMasterRecordKeyValues(int record)
{
    TcxCustomDataController* master = GetDataController();
    master->CheckRecordRange(record);
    // Without a master key field or detail key names, an empty Variant is returned.
    if (!HasKeyLink()) return Variant();
    std::vector<TcxCustomDataField*> fields;
    if (MasterKeyDataField->SubFieldCount() > 0)
        for (int i = 0; i < MasterKeyDataField->SubFieldCount(); ++i) fields.push_back(MasterKeyDataField->SubFields(i));
    else fields.push_back(MasterKeyDataField);
    Variant v;
    master->GetRecordValuesByFields(record, fields, v);
    return v;
}

// The master keeps one internal field for the relation's master key names. It is created when
// names appear, renamed when they change, and deleted when they are empty.
void TcxDBDataRelation::UpdateMasterKeyField()
{
    auto* master = DynamicCast<TcxDBDataController>(GetDataController());
    if (!master) return;
    std::string names = GetMasterKeyNames();
    if (names.empty()) {
        TcxDBDataField* f = MasterKeyDataField;
        MasterKeyDataField = nullptr;
        delete f;
        return;
    }
    if (!MasterKeyDataField) MasterKeyDataField = static_cast<TcxDBDataField*>(master->AddInternalField());
    if (MasterKeyDataField->FieldName() != names) master->ChangeFieldName(MasterKeyDataField, names);
}

void TcxDBDataController::UpdateRelations(TcxCustomDataRelation* relation)
{
    TcxCustomDataController::UpdateRelations(relation);
    if (!HasRelations() || IsDestroying()) return;
    for (int i = 0; i < GetRelations()->Count(); ++i)
        if (auto* r = DynamicCast<TcxDBDataRelation>(GetRelations()->Items(i))) r->UpdateMasterKeyField();
}

void TcxDBDataController::SetMasterRelation(TcxCustomDataRelation* relation, int masterRecord)
{
    BeginUpdate();
    try {
        TcxCustomDataController::SetMasterRelation(relation, masterRecord);
        auto* r = DynamicCast<TcxDBDataRelation>(relation);
        if (r && masterRecord != -1) {
            // A clone reads the pattern's data set, on its master's rows.
            if (auto* pattern = DynamicCast<TcxDBDataController>(r->DetailDataController())) {
                if (pattern != this) {
                    // A clone copies the names directly, not through the setters, so the master
                    // relation is not told of a change. It then reads the pattern's data source.
                    FDetailKeyFieldNames = pattern->FDetailKeyFieldNames;
                    FMasterKeyFieldNames = pattern->FMasterKeyFieldNames;
                    SetDataSource(pattern->DataSource());
                }
            }
            // Key values are taken only for a real master record. A relation without a record
            // clears them.
            MasterKeyValues = r->GetMasterRecordKeyValues(masterRecord);
            StructureChanged(true);
        } else {
            MasterKeyValues = Variant();
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Asks the master chain first, then posts pending edits, master before detail. Listener links show
// whether either controller was destroyed during the calls. A gone target makes the result false,
// and a link whose target is gone is deleted here rather than removed.
bool TcxDBDataController::CanChangeFocusedRecord()
{
    if (ReleasingDetailRows) return true;
    auto* master = DynamicCast<TcxDBDataController>(GetMasterDataController());
    if (!master || !DynamicCast<TcxDBDataRelation>(GetMasterRelation())) return true;
    // The master agrees first, then pending edits are posted, master first;
    // either controller may go away meanwhile.
    TcxDataListenerLink* masterLink = master->AddListenerLink();
    TcxDataListenerLink* ownLink = AddListenerLink();
    bool result = false;
    try {
        if (master->CanChangeFocusedRecord()) {
            if (masterLink->Target) master->CheckBrowseMode();
            if (ownLink->Target) CheckBrowseMode();
            result = masterLink->Target && ownLink->Target;
        }
    } catch (...) {
        if (masterLink->Target) masterLink->Target->RemoveListenerLink(masterLink);
        else delete masterLink;
        if (ownLink->Target) ownLink->Target->RemoveListenerLink(ownLink);
        else delete ownLink;
        throw;
    }
    if (masterLink->Target) masterLink->Target->RemoveListenerLink(masterLink);
    else delete masterLink;
    if (ownLink->Target) ownLink->Target->RemoveListenerLink(ownLink);
    else delete ownLink;
    return result;
}

void TcxDBDataController::SyncDetails()
{
    if (IsDetailMode() && DataModeController()->DetailSync) SyncDetail();
}

void TcxDBDataController::SyncDetail()
{
    // Only in SQL mode with master values, and only when the query's parameters differ from them.
    if (!DataModeController()->DetailInSQLMode || MasterKeyValues.IsEmpty()) return;
    std::string names = GetDetailKeyFieldNamesIfMaster();
    if (names.empty() || DataModeController()->DoDetailIsCurrentQuery(names, MasterKeyValues)) return;
    TcxDBDataProvider* p = DBProvider();
    p->LockSource();
    ReopeningDetail = true;
    try {
        // First reopens the query through the adapter. Saving and restoring the position right
        // after places the data set by a bookmark of the reopened query. The first row is record
        // 0.
        p->First();
        p->SavePos();
        p->RestorePos();
        p->CurrentRecordIndex = 0;
    } catch (...) {
        ReopeningDetail = false;
        p->UnlockSource();
        throw;
    }
    ReopeningDetail = false;
    p->UnlockSource();
}

bool TcxDBDataController::CanSyncMaster()
{
    // Every controller up the master chain must be in sync mode, use key navigation and not be
    // editing.
    for (auto* m = DynamicCast<TcxDBDataController>(GetMasterDataController()); m;
         m = DynamicCast<TcxDBDataController>(m->GetMasterDataController()))
        if (!m->DBProvider()->IsSyncMode() || !m->IsKeyNavigation() || m->DBProvider()->IsEditing()) return false;
    return true;
}

TcxCustomDataController* TcxDBDataController::ExpandFocusedDetail(int relationIndex)
{
    // Returns null when no record is focused or the detail does not expand. Otherwise it returns
    // the detail controller of the given relation.
    int r = GetFocusedRecordIndex();
    if (r < 0) return nullptr;
    ChangeDetailExpanding(r, true);
    if (!GetDetailExpanding(r)) return nullptr;
    ChangeDetailActiveRelationIndex(r, relationIndex);
    return GetDetailDataController(r, relationIndex);
}

// Walks up the master chain so the master rows leading to the detail data set's current row are
// focused and expanded. A controller that is not a keyed detail returns itself. Each master
// locates the row whose master keys equal the detail row's keys, then expands that row's detail.
// Null means the chain could not be followed.
TcxDBDataController* TcxDBDataController::OpenDetailDataSet()
{
    std::string detailNames = GetDetailKeyFieldNamesIfMaster();
    auto* relation = DynamicCast<TcxDBDataRelation>(GetMasterRelation());
    if (!relation || detailNames.empty()) return this;
    auto* master = DynamicCast<TcxDBDataController>(GetMasterDataController());
    if (!master || !DBProvider()->IsSyncMode() || !CanSyncMaster() || master->CreatingLink()) return nullptr;
    TDataSet* ds = DataSet();
    TDataSet* mds = master->DataSet();
    if (!ds || !mds || !ds->Active() || !mds->Active() || ds->IsEmpty()) return nullptr;
    TcxDBDataController* result = nullptr;
    // OpeningDetail stops CheckOpenDetailDataSet from starting again while the master moves.
    master->OpeningDetail = true;
    try {
        Variant detailValues = ds->FieldValues(detailNames);
        bool onIt = cxVariants::VarEquals(mds->FieldValues(FMasterKeyFieldNames), detailValues);
        if (!onIt) {
            master->DBProvider()->BeginLocate();
            try {
                onIt = mds->Locate(FMasterKeyFieldNames, detailValues, TLocateOptions());
            } catch (...) {
                master->DBProvider()->EndLocate();
                throw;
            }
            master->DBProvider()->EndLocate();
            master->UpdateFocused();
        }
        if (onIt) {
            if (TcxDBDataController* shown = master->OpenDetailDataSet())
                result = DynamicCast<TcxDBDataController>(shown->ExpandFocusedDetail(relation->GetIndex()));
        }
    } catch (...) {
        master->OpeningDetail = false;
        throw;
    }
    master->OpeningDetail = false;
    return result;
}

void TcxDBDataController::CheckOpenDetailDataSet()
{
    // Skipped while a detail is being opened or a pending edit is being posted.
    if (OpeningDetail || InCheckBrowseMode) return;
    OpenDetailDataSet();
}

void TcxDBDataController::SetDetailKeyFieldNames(const std::string& names)
{
    if (FDetailKeyFieldNames == names) return;
    FDetailKeyFieldNames = names;
    if (GetMasterRelation() && GetPatternKind() != 2) GetMasterRelation()->Changed();
}

void TcxDBDataController::SetMasterKeyFieldNames(const std::string& names)
{
    if (FMasterKeyFieldNames == names) return;
    FMasterKeyFieldNames = names;
    if (GetMasterRelation() && GetPatternKind() != 2) GetMasterRelation()->Changed();
}

TcxDBProviderDetailFilterAdapter* TcxDBDataController::GetDetailFilterAdapter()
{
    TDataSet* ds = DataSet();
    auto* a = ds ? DynamicCast<TcxDBProviderDetailFilterAdapter>(cxDetailFilterAdapters()->FindAdapter(ds->ClassType()))
                 : nullptr;
    // A data set without a registered detail adapter raises an error.
    if (!a) cxDataControllerError(&cxSDBDetailFilterControllerNotFound);
    return a;
}

bool TcxDBDataController::IsDetailKeyCurrent()
{
    TDataSet* ds = DataSet();
    std::string names = GetDetailKeyFieldNamesIfMaster();
    // With no data set or no detail key names, the row counts as the master's.
    if (!ds || names.empty()) return true;
    return cxVariants::VarEquals(ds->FieldValues(names), MasterKeyValues);
}

// At most one clone of pattern kind 2 owns the shared detail rows at a time. Each other owner
// loses ownership and its focus, with ReleasingDetailRows set so CanFocusRecord and TakeDetailRows
// do not take the rows back.
void TcxDBDataProvider::SetOwnsDetailRows(bool value)
{
    if (OwnsDetailRows == value) return;
    if (value) {
        // One clone at a time has the shared detail data set on its rows.
        for (auto* p : Registry()) {
            if (!SameDataSet(p) || !p->OwnsDetailRows) continue;
            TcxCustomDataController* pc = p->Controller();
            if (pc->GetPatternKind() != 2) continue;
            p->OwnsDetailRows = false;
            auto* dc = DynamicCast<TcxDBDataController>(pc);
            if (dc) dc->ReleasingDetailRows = true;
            try {
                pc->ChangeFocusedRowIndex(-1);
            } catch (...) {
                if (dc) dc->ReleasingDetailRows = false;
                throw;
            }
            if (dc) dc->ReleasingDetailRows = false;
        }
    }
    OwnsDetailRows = value;
}

// An OnDetailHasChildren handler decides when set. Otherwise a detail that is not in grid or SQL
// mode locates the master's key values in its data set, with the position saved and restored under
// a lock. In any other case the record is assumed to have children.
bool TcxDBDataProvider::GetDetailHasChildren(int recordIndex, int relationIndex)
{
    TcxCustomDataController* master = Controller();
    TcxCustomDataController* pattern = master->GetPatternDataController();
    if (!pattern || !pattern->HasRelations() || relationIndex >= pattern->GetRelations()->Count()) return false;
    auto* detail = DynamicCast<TcxDBDataController>(pattern->GetRelations()->Items(relationIndex)->DetailDataController());
    auto* relation = DynamicCast<TcxDBDataRelation>(master->GetRelations()->Items(relationIndex));
    if (!detail || !relation) return false;
    bool has = true;
    Variant values = relation->GetMasterRecordKeyValues(recordIndex);
    std::string names = detail->GetDetailKeyFieldNamesIfMaster();
    if (DBController()->OnDetailHasChildren) {
        DBController()->OnDetailHasChildren(DBController(), recordIndex, relationIndex, names, values, has);
    } else if (!detail->IsGridMode() && !detail->DataModeController()->DetailInSQLMode) {
        TDataSet* ds = detail->DataSet();
        if (!ds || !ds->Active() || names.empty()) return false;
        TcxDBDataProvider* dp = detail->DBProvider();
        dp->LockSource();
        try {
            dp->SavePos();
            has = ds->Locate(names, values, TLocateOptions());
            dp->RestorePos();
        } catch (...) {
            dp->UnlockSource();
            throw;
        }
        dp->UnlockSource();
    }
    return has;
}

// ---- summary items naming a data-set field ------------------------------------------------------------

QZ_CLASS_IMPL(TcxDBDataSummaryItem, TcxDataSummaryItem)

TcxDBDataSummaryItem::~TcxDBDataSummaryItem()
{
    TcxDBDataField* f = FSummaryField;
    FSummaryField = nullptr;
    delete f;
}

// An internal field follows the summary's field name. It is created on first use, renamed when the
// name changes, and deleted when the name is empty or the controller is not a data-set controller.
void TcxDBDataSummaryItem::SetFieldName(const std::string& name)
{
    if (FFieldName == name) return;
    FFieldName = name;
    auto* c = DynamicCast<TcxDBDataController>(GetDataController());
    if (name.empty() || !c) {
        TcxDBDataField* f = FSummaryField;
        FSummaryField = nullptr;
        delete f;
    } else {
        if (!FSummaryField) FSummaryField = static_cast<TcxDBDataField*>(c->AddInternalField());
        c->ChangeFieldName(FSummaryField, name);
    }
    Changed(true);
}

void TcxDBDataSummaryItem::Assign(TPersistent* source)
{
    TcxDataSummaryItem::Assign(source);
    if (auto* s = DynamicCast<TcxDBDataSummaryItem>(source)) SetFieldName(s->FFieldName);
}
