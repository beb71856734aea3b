/*
 * Implements the data-aware lookup edit: the properties bind the list's data controller to a data
 * source, either one the edited lookup field defines or one set by hand, and answer the base
 * lookup editor's questions (text by key, row by text, list field, null key) from that data set.
 * Changed rebinds the lookup field, sets the controller's grid mode to match whether a cache
 * exists, and re-adds the result column before the base class is told. In grid mode, searches go
 * through LocateQuietly inside paired BeginLocate/EndLocate calls, and key-to-text answers stay in
 * FLookupCache until the next Changed. The lookup data turns record indices into key values and
 * moves the list's focus to a key, and the edit drops typed characters the list field does not
 * accept.
 */
#include "cxDBLookupEdit.h"

#include "cxDB.h"
#include "cxDBData.h"
#include "cxDataStorage.h"
#include "cxEditDBRegisteredRepositoryItems.h"

#include <vector>

QZ_CLASS_IMPL(TcxCustomDBLookupEditProperties, TcxCustomLookupEditProperties)
QZ_CLASS_IMPL(TcxCustomDBLookupEditLookupData, TcxCustomLookupEditLookupData)
QZ_CLASS_IMPL(TcxCustomDBLookupEdit, TcxCustomLookupEdit)

namespace {

// Raised by CheckDefinedByLookup when key fields or the list index are set by hand while a lookup
// field dictates them.
const char* const kDefinedByLookup = "Property already defined by lookup field";
const char* const kCircularDataLinks = "Circular datalinks are not allowed";

// A key or text that cannot be compared with the fields, or a data set that
// cannot be searched, locates nothing.
bool LocateQuietly(TDataSet* ADataSet, const std::string& AFields, const Variant& AValues, TLocateOptions AOptions)
{
    // Only variant and database errors are swallowed; any other exception still reaches the
    // caller.
    try {
        return ADataSet->Locate(AFields, AValues, AOptions);
    } catch (const EVariantError&) {
    } catch (const EDatabaseError&) {
    }
    return false;
}

}  // namespace

namespace cxDBLookupEdit {

void CheckCircularDataLinks(TField* AEditingField, TDataSource* AListSource)
{
    // A missing field, source or data set leaves nothing to compare, so no error is raised.
    if (!AEditingField || !AListSource || !AListSource->DataSet()) return;
    // The chain upwards from the edited data set ends with it here: the
    // layer's data sets have no master source and no nested data-set fields.
    if (AEditingField->DataSet() == AListSource->DataSet()) DatabaseError(kCircularDataLinks);
}

}  // namespace cxDBLookupEdit

// ---- the properties --------------------------------------------------------------------------------------

TcxCustomDBLookupEditProperties::TcxCustomDBLookupEditProperties(TPersistent* AOwner)
    : TcxCustomLookupEditProperties(AOwner)
{
}

TcxCustomDBLookupEditProperties::~TcxCustomDBLookupEditProperties()
{
    // A descendant's list is gone by now; the lookup data source goes with
    // the binding.
    SetLookupField(nullptr);
}

TClass TcxCustomDBLookupEditProperties::GetEditClass() const { return TcxCustomDBLookupEdit::StaticClass(); }

TClass TcxCustomDBLookupEditProperties::GetLookupDataClass() const
{
    return TcxCustomDBLookupEditLookupData::StaticClass();
}

void TcxCustomDBLookupEditProperties::Assign(TPersistent* Source)
{
    // A source that is not DB lookup properties gets only the base assignment, with no key fields
    // copied.
    auto* s = dynamic_cast<TcxCustomDBLookupEditProperties*>(Source);
    if (!s) {
        TcxCustomLookupEditProperties::Assign(Source);
        return;
    }
    // The base assignment and the key fields are applied together inside cxDropDownEdit::InUpdate.
    cxDropDownEdit::InUpdate(this, [&] {
        TcxCustomLookupEditProperties::Assign(Source);
        // Key fields are copied only when no lookup field dictates them; otherwise
        // SetKeyFieldNames would raise kDefinedByLookup.
        if (!IsDefinedByLookup()) SetKeyFieldNames(s->KeyFieldNames());
    });
}

unsigned TcxCustomDBLookupEditProperties::UsesDisplayFormatting(bool AFocused)
{
    // For a lookup field the answer is 2 when focused and 1 otherwise, whatever the base class
    // would say.
    if (IsLookupField()) return AFocused ? 2 : 1;
    return TcxCustomLookupEditProperties::UsesDisplayFormatting(AFocused);
}

TAlignment TcxCustomDBLookupEditProperties::GetDefaultHorzAlignment()
{
    // Alignment follows the list field, so the text lines up like the column it comes from;
    // without a list field the base default applies.
    if (TField* f = GetListField()) return f->Alignment();
    return TcxCustomLookupEditProperties::GetDefaultHorzAlignment();
}

int TcxCustomDBLookupEditProperties::GetDefaultMaxLength()
{
    // The maximum length is the list field's size; without a list field the base default applies.
    if (TField* f = GetListField()) return f->Size();
    return TcxCustomLookupEditProperties::GetDefaultMaxLength();
}

void TcxCustomDBLookupEditProperties::Changed()
{
    // Cached texts never outlive a change of the settings.
    if (FLookupCache) FLookupCache->Clear();
    // The controller's grid mode mirrors the cache, which exists exactly when GridMode() is true,
    // so both stay in step.
    if (TcxDBDataController* c = GetDBDataController()) c->DataModeController()->SetGridMode(FLookupCache != nullptr);
    // The lookup field is rebound before the result column is added, since AddLookupResultColumn
    // reads FLookupField.
    LookupFieldChanged();
    AddLookupResultColumn();
    TcxCustomLookupEditProperties::Changed();
}

TcxCustomDataController* TcxCustomDBLookupEditProperties::GetListDataController() { return GetDBDataController(); }

TField* TcxCustomDBLookupEditProperties::GetEditingField()
{
    IcxEditDefaultValuesProvider* p = DefaultValuesProvider();
    // The field is read only from a DB default-values provider; any other provider, or none, gives
    // nullptr.
    auto* db = p ? dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(p->GetInstance()) : nullptr;
    return db ? db->Field() : nullptr;
}

TField* TcxCustomDBLookupEditProperties::GetLookupField()
{
    TField* f = GetEditingField();
    return f && f->Lookup() ? f : nullptr;
}

TField* TcxCustomDBLookupEditProperties::GetListField()
{
    int index = GetListIndex();
    // A list index of -1 means no list column is chosen, so there is no list field.
    return index == -1 ? nullptr : GetListColumnField(index);
}

void TcxCustomDBLookupEditProperties::CheckDefinedByLookup()
{
    // FApplyingLookupField lets SetLookupField write key fields and list index itself without
    // tripping this check.
    if (IsDefinedByLookup() && !FApplyingLookupField) DatabaseError(kDefinedByLookup);
}

void TcxCustomDBLookupEditProperties::CheckCircularDataLinks(TDataSource* AListSource)
{
    cxDBLookupEdit::CheckCircularDataLinks(GetEditingField(), AListSource);
}

void TcxCustomDBLookupEditProperties::LookupFieldChanged()
{
    SetLookupField(GetLookupField());
    // The check runs after binding, against whatever source the controller now holds, so a source
    // set by hand is checked too.
    if (TcxDBDataController* c = GetDBDataController()) CheckCircularDataLinks(c->DataSource());
}

void TcxCustomDBLookupEditProperties::AddLookupResultColumn()
{
    TField* f = FLookupField.Get();
    // Skipped when the lookup field has no result field, since an empty name names no column.
    if (f && !f->LookupResultField().empty()) AddListColumnForField(f->LookupResultField());
}

void TcxCustomDBLookupEditProperties::SetLookupField(TField* AField)
{
    // Returns early when the field is unchanged, except when clearing to nullptr while a lookup
    // source still exists, so that source is still released.
    if (AField == FLookupField.Get() && (AField || !FLookupDataSource)) return;
    FLookupField.Reset(AField);
    TcxDBDataController* c = GetDBDataController();
    if (!AField) {
        // The list lets go of the source before it goes. The source leaves
        // the properties first: the list's change comes back here, and must
        // find no source left to let go of a second time.
        std::unique_ptr<TDataSource> source = std::move(FLookupDataSource);
        // The controller is detached only if it still holds the lookup source; a source set by
        // hand stays bound. The moved source is destroyed when this block returns.
        if (c && source && c->DataSource() == source.get()) c->SetDataSource(nullptr);
        return;
    }
    // The source is created once and reused; binding another lookup field only changes its data
    // set.
    if (!FLookupDataSource) FLookupDataSource = std::make_unique<TDataSource>();
    FLookupDataSource->SetDataSet(AField->LookupDataSet());
    // Without a controller the source is prepared but nothing is bound or configured.
    if (!c) return;
    // The flag is cleared on both the normal and the exceptional path, so a failed binding does
    // not leave the check disabled.
    FApplyingLookupField = true;
    try {
        c->SetDataSource(FLookupDataSource.get());
        // The result field becomes the list field names only when no column shows it yet, so
        // existing columns are kept.
        if (FindListColumnByFieldName(AField->LookupResultField()) == -1)
            SetListFieldNames(AField->LookupResultField());
        SetKeyFieldNames(AField->LookupKeyFields());
        // Index 0 is stored, but GetListFieldIndex answers with the result field's column while
        // the lookup field has one.
        SetListFieldIndex(0);
    } catch (...) {
        FApplyingLookupField = false;
        throw;
    }
    FApplyingLookupField = false;
}

bool TcxCustomDBLookupEditProperties::KeyIsListText()
{
    std::vector<std::string> names;
    cxDB::GetFieldNames(KeyFieldNames(), names);
    TcxDBDataController* c = GetDBDataController();
    // Only a single key field can also be the shown text; for example "ID;Name" gives two names
    // and so false, as does a missing data set.
    if (names.size() != 1 || !c || !c->DataSet()) return false;
    TField* f = c->DataSet()->FindField(names[0]);
    return f && f == GetListField();
}

std::string TcxCustomDBLookupEditProperties::KeyFieldNames()
{
    TcxDBDataController* c = GetDBDataController();
    return c ? c->KeyFieldNames() : std::string();
}

void TcxCustomDBLookupEditProperties::SetKeyFieldNames(const std::string& Value)
{
    CheckDefinedByLookup();
    // CheckDefinedByLookup raises before the controller is touched when a lookup field dictates
    // the keys.
    if (TcxDBDataController* c = GetDBDataController()) c->SetKeyFieldNames(Value);
}

std::string TcxCustomDBLookupEditProperties::ListFieldNames()
{
    std::string names;
    // Joins the column field names with ';', for example columns Name and City give "Name;City".
    for (int i = 0; i < GetListColumnCount(); ++i) {
        if (i > 0) names += ';';
        names += GetListColumnFieldName(i);
    }
    return names;
}

void TcxCustomDBLookupEditProperties::SetListFieldNames(const std::string& Value)
{
    // The old names are kept so Changed is called only when the text differs.
    std::string old = ListFieldNames();
    BeginUpdateListColumns();
    try {
        CreateListColumns(Value);
        // Recreating the columns can drop the lookup result column, so it is added back.
        AddLookupResultColumn();
        int count = GetListColumnCount();
        // A stored index past the last column is clamped to it, for example index 3 with two
        // columns becomes 1.
        if (StoredListFieldIndex() >= count) SetListFieldIndex(count - 1);
    } catch (...) {
        // EndUpdateListColumns runs on failure too, so begin and end calls stay paired.
        EndUpdateListColumns();
        throw;
    }
    EndUpdateListColumns();
    if (old != Value) Changed();
}

int TcxCustomDBLookupEditProperties::GetListFieldIndex()
{
    TField* f = FLookupField.Get();
    // For a lookup field with a result field the list field is that field's column (or -1 if none
    // shows it), whatever index was stored.
    if (f && !f->LookupResultField().empty()) return FindListColumnByFieldName(f->LookupResultField());
    return TcxCustomLookupEditProperties::GetListFieldIndex();
}

void TcxCustomDBLookupEditProperties::SetListFieldIndex(int Value)
{
    CheckDefinedByLookup();
    TcxCustomLookupEditProperties::SetListFieldIndex(Value);
}

bool TcxCustomDBLookupEditProperties::GetIncrementalFiltering()
{
    // A list held only in part cannot be filtered in memory.
    return !GridMode() && TcxCustomLookupEditProperties::GetIncrementalFiltering();
}

Variant TcxCustomDBLookupEditProperties::GetNullKey()
{
    int count = cxDB::GetFieldNamesCount(KeyFieldNames());
    // One key field (or none) is a plain Null; several give an array of Nulls, for example "A;B"
    // gives [Null, Null].
    if (count <= 1) return Null();
    Variant key = VarArrayCreate({0, count - 1}, varVariant);
    for (int i = 0; i < count; ++i) VarArrayPut(key, Null(), {i});
    return key;
}

void TcxCustomDBLookupEditProperties::SetGridMode(bool Value)
{
    if (Value == GridMode()) return;
    // The cache's existence is the grid-mode flag, so switching off discards every cached text.
    if (Value) FLookupCache = std::make_unique<TcxLookupList>();
    else FLookupCache.reset();
    Changed();
}

void TcxCustomDBLookupEditProperties::InLocate(const std::function<void()>& AAction)
{
    // EndLocate runs whether or not AAction throws, keeping begin and end calls balanced.
    BeginLocate();
    try {
        AAction();
    } catch (...) {
        EndLocate();
        throw;
    }
    EndLocate();
}

void TcxCustomDBLookupEditProperties::BeginLocate()
{
    TcxCustomLookupEditProperties::BeginLocate();
    TcxCustomDataController* c = GetListDataController();
    if (!c) return;
    // The counter records grid-mode locates so EndLocate knows to end one.
    if (c->IsGridMode()) ++FGridModeLocateCount;
    if (FGridModeLocateCount > 0) c->BeginGridModeLocate();
}

void TcxCustomDBLookupEditProperties::EndLocate()
{
    TcxCustomDataController* c = GetListDataController();
    // Each EndLocate ends one grid-mode locate while the counter is positive, and the base
    // EndLocate runs last, the reverse of BeginLocate's order.
    if (c && FGridModeLocateCount > 0) {
        c->EndGridModeLocate();
        --FGridModeLocateCount;
    }
    TcxCustomLookupEditProperties::EndLocate();
}

int TcxCustomDBLookupEditProperties::FindByText(int AListIndex, const std::string& AText, bool APartial)
{
    TcxDBDataController* c = GetDBDataController();
    // Outside grid mode, or without a DB controller, the base class searches the list in memory.
    if (!GridMode() || !c) return TcxCustomLookupEditProperties::FindByText(AListIndex, AText, APartial);
    int result = -1;
    InLocate([&] {
        TDataSet* ds = c->DataSet();
        // The search is always case-insensitive; APartial adds a prefix match.
        TLocateOptions options{loCaseInsensitive};
        if (APartial) options.Include(loPartialKey);
        // The record Locate finds becomes the focused record, whose index is the result; an
        // inactive data set, no list column or no match gives -1.
        if (ds && ds->Active() && AListIndex != -1 &&
            LocateQuietly(ds, c->GetItemFieldName(AListIndex), Variant(AText), options))
            result = c->GetFocusedRecordIndex();
    });
    return result;
}

std::string TcxCustomDBLookupEditProperties::GetDisplayTextByKey(const Variant& AKey)
{
    TcxDBDataController* c = GetDBDataController();
    int listIndex = GetListIndex();
    if (listIndex == -1 || !c) return std::string();
    // Without a cache the key is looked up through the controller; a key of an unsuitable variant
    // type counts as not found and gives empty text.
    if (!FLookupCache) {
        int record = -1;
        try {
            record = c->FindRecordIndexByKey(AKey);
        } catch (const EVariantError&) {
        }
        return record == -1 ? std::string() : c->GetDisplayText(record, listIndex);
    }
    int place = 0;
    // Find fills place, which Insert below uses when the key is not cached yet.
    if (FLookupCache->Find(AKey, place)) return FLookupCache->GetItem(place)->DisplayText;
    std::string text;
    InLocate([&] {
        TDataSet* ds = c->DataSet();
        TField* f = GetListField();
        // The text is the list field's display text on the record Locate moved to; no active data
        // set, no list field or no match leaves it empty.
        if (ds && ds->Active() && f && LocateQuietly(ds, KeyFieldNames(), AKey, TLocateOptions{}))
            text = f->DisplayText();
    });
    // A key without a record is remembered too: it is not looked for again.
    FLookupCache->Insert(place, AKey, text);
    return text;
}

// ---- the lookup data -------------------------------------------------------------------------------------

void TcxCustomDBLookupEditLookupData::SetCurrentKeyByRecord(int ARecordIndex)
{
    auto* p = dynamic_cast<TcxCustomDBLookupEditProperties*>(Properties());
    TcxDBDataController* c = p ? p->GetDBDataController() : nullptr;
    // No record (-1) or no DB controller gives a Null key.
    SetCurrentKeyValue(ARecordIndex != -1 && c ? c->GetRecordKeyValues(ARecordIndex) : Null());
}

void TcxCustomDBLookupEditLookupData::SyncFocusedRecord()
{
    auto* p = dynamic_cast<TcxCustomDBLookupEditProperties*>(Properties());
    TcxDBDataController* c = p ? p->GetDBDataController() : nullptr;
    if (!c) return;
    // The locate runs inside InLocate so grid-mode locates stay paired; variant and database
    // errors leave the focus where it was.
    p->InLocate([&] {
        try {
            c->LocateByKey(GetCurrentKey());
        } catch (const EVariantError&) {
        } catch (const EDatabaseError&) {
        }
    });
}

// ---- the edit --------------------------------------------------------------------------------------------

TcxCustomDBLookupEdit::TcxCustomDBLookupEdit(TComponent* AOwner, bool AIsInplace)
    : TcxCustomLookupEdit(AOwner, AIsInplace)
{
    InitializeEdit();
    PropertiesChanged(ActiveProperties());
}

bool TcxCustomDBLookupEdit::IsValidChar(char32_t ACh)
{
    auto* p = dynamic_cast<TcxCustomDBLookupEditProperties*>(ActiveProperties());
    // Without properties of this class or without a list field, every character is accepted.
    TField* f = p ? p->GetListField() : nullptr;
    return !f || f->IsValidChar(ACh);
}

void TcxCustomDBLookupEdit::DoEditKeyPress(char& Key)
{
    // Control bytes below 32 pass unchecked; a printable byte the list field rejects is cleared to
    // 0, with an optional beep, and never reaches the base handler.
    if (static_cast<unsigned char>(Key) >= 32 && !IsValidChar(char32_t(static_cast<unsigned char>(Key)))) {
        if (Properties()->BeepOnError()) MessageBeep(0);
        Key = 0;
        return;
    }
    TcxCustomLookupEdit::DoEditKeyPress(Key);
}

bool TcxCustomDBLookupEdit::InnerWideChar(char32_t ACh)
{
    // Returning true reports the character as handled, so it is dropped; accepted characters go on
    // to the base class.
    if (!IsValidChar(ACh)) {
        if (Properties()->BeepOnError()) MessageBeep(0);
        return true;
    }
    return TcxCustomLookupEdit::InnerWideChar(ACh);
}
