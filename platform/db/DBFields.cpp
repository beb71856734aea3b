// Fields, field definitions and the field list.
#include "DB.h"
#include "SysUtils.h"
#include "StringLists.h"
#include "Streams.h"
#include "TypInfo.h"

#include <cmath>

// Registers the field classes and supplies the fields layer of a data-set library. TFieldDef items
// in a TFieldDefs collection describe columns, and CreateField turns a definition into the TField
// subclass that DefaultFieldClass picks. TFields is the ordered list of fields a data set holds. A
// field reads and writes its value through its TDataSet with GetFieldData and SetFieldData. Writes
// pass through SetAsVariant, which sends non-null values to the subclass's Normalize to parse
// text, check ranges and choose the stored variant type. Reads convert the variant back for each
// accessor, while Text and DisplayText go through OnGetText or GetTextOf.
QZ_CLASS_IMPL(TFieldDef, TCollectionItem)
QZ_CLASS_IMPL(TFieldDefs, TCollection)
QZ_CLASS_IMPL(TField, TComponent)
QZ_CLASS_IMPL(TStringField, TField)
QZ_CLASS_IMPL(TWideStringField, TStringField)
QZ_CLASS_IMPL(TGuidField, TStringField)
QZ_CLASS_IMPL(TNumericField, TField)
QZ_CLASS_IMPL(TIntegerField, TNumericField)
QZ_CLASS_IMPL(TSmallintField, TIntegerField)
QZ_CLASS_IMPL(TWordField, TIntegerField)
QZ_CLASS_IMPL(TAutoIncField, TIntegerField)
QZ_CLASS_IMPL(TLargeintField, TIntegerField)
namespace {
// The currency flag is published: editors ask a field's class for it by name.
template <class F> void DefineCurrencyProp(std::vector<TPropInfo>& props)
{
    // The requires-expression asks at compile time whether F has a SetCurrency that takes a bool.
    // If it does, the property is writable; if not, it is published with a null setter and so can
    // only be read. TFloatField and TBCDField define SetCurrency below. The default is false in
    // both cases.
    if constexpr (requires(F* f) { f->SetCurrency(true); })
        props.push_back(PublishBool<F>("Currency", &F::Currency, &F::SetCurrency, false));
    else
        props.push_back(PublishBool<F>("Currency", &F::Currency, nullptr, false));
}
}  // namespace

// Unlike the plain QZ_CLASS_IMPL lines, the three registrations using QZ_CLASS_IMPL_PROPS also
// pass DefineCurrencyProp, so their classes publish the Currency property.
QZ_CLASS_IMPL_PROPS(TFloatField, TNumericField, DefineCurrencyProp<TFloatField>)
QZ_CLASS_IMPL(TCurrencyField, TFloatField)
QZ_CLASS_IMPL_PROPS(TBCDField, TNumericField, DefineCurrencyProp<TBCDField>)
QZ_CLASS_IMPL(TFMTBCDField, TBCDField)
QZ_CLASS_IMPL(TBooleanField, TField)
QZ_CLASS_IMPL(TDateTimeField, TField)
QZ_CLASS_IMPL(TSQLTimeStampField, TDateTimeField)
QZ_CLASS_IMPL(TDateField, TDateTimeField)
QZ_CLASS_IMPL(TTimeField, TDateTimeField)
QZ_CLASS_IMPL(TBinaryField, TField)
QZ_CLASS_IMPL(TBytesField, TBinaryField)
QZ_CLASS_IMPL(TVarBytesField, TBinaryField)
QZ_CLASS_IMPL(TBlobField, TField)
QZ_CLASS_IMPL(TMemoField, TBlobField)
QZ_CLASS_IMPL(TWideMemoField, TMemoField)
QZ_CLASS_IMPL(TGraphicField, TBlobField)
QZ_CLASS_IMPL(TVariantField, TField)
QZ_CLASS_IMPL_PROPS(TAggregateField, TField, DefineCurrencyProp<TAggregateField>)
QZ_CLASS_IMPL(TFields, TObject)

// ---- errors and names ------------------------------------------------------------------

void DatabaseError(const std::string& message, TComponent* component)
{
    // The component's name is prefixed when it has one, so the name "Orders" and the message "X"
    // give "Orders: X". A null or unnamed component gives the bare message. Both paths throw, so
    // callers rely on this function never returning.
    if (component && !component->Name().empty())
        throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}

void DatabaseErrorFmt(const std::string& fmt, const std::vector<std::string>& args,
                      TComponent* component)
{
    std::string out;
    size_t argi = 0;
    // Each "%s" is replaced by the next argument in order. A "%s" with no argument left is
    // dropped, extra arguments are ignored, and any other '%' is copied as is. For example, "'%s'
    // in %s" with {"A"} gives "'A' in ".
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
            if (argi < args.size()) out += args[argi++];
            // Skips the 's' of the pair just consumed.
            ++i;
        } else {
            out += fmt[i];
        }
    }
    DatabaseError(out, component);
}

std::string FieldTypeName(TFieldType t)
{
    static const char* const names[] = {
        "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
        "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
        "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
        "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
        "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd"};
    // The table is indexed by the enum's numeric value, so it must list the names in TFieldType's
    // declaration order. Negative values and values past the end read as "Unknown".
    int i = int(t);
    return i >= 0 && i < int(sizeof(names) / sizeof(names[0])) ? names[i] : "Unknown";
}

std::vector<std::string> SplitFieldNames(const std::string& names)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Splits on ';', trims each part and drops empty parts, so " A ; ;B" gives {"A","B"}. The <=
    // lets the text after the last ';' be read. After that part, start becomes size()+1 and the
    // loop ends. An empty string yields an empty vector.
    while (start <= names.size()) {
        size_t p = names.find(';', start);
        if (p == std::string::npos) p = names.size();
        std::string part = Trim(names.substr(start, p - start));
        if (!part.empty()) out.push_back(part);
        start = p + 1;
    }
    return out;
}

// Maps a storage type to the class CreateField instantiates. Several types share one class, for
// example OraBlob and ParadoxOle both map to TBlobField and FmtMemo maps to TMemoField. Types
// without a case, such as ADT, Array, Cursor or Unknown, return nullptr, which CreateField turns
// into an error.
TClass DefaultFieldClass(TFieldType t)
{
    switch (t) {
    case ftString: case ftFixedChar: return TStringField::StaticClass();
    case ftWideString: return TWideStringField::StaticClass();
    case ftGuid: return TGuidField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: return TDateTimeField::StaticClass();
    case ftTimeStamp: return TSQLTimeStampField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    case ftBlob: case ftTypedBinary: case ftOraBlob: case ftParadoxOle: case ftDBaseOle:
        return TBlobField::StaticClass();
    case ftMemo: case ftFmtMemo: case ftOraClob: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftVariant: return TVariantField::StaticClass();
    default: return nullptr;
    }
}

// ---- TFieldDef / TFieldDefs -------------------------------------------------------------

TFieldDef::TFieldDef(TCollection* collection) : TCollectionItem(collection) {}

// The class depends on the data type alone, so a definition cannot ask for any other class.
TClass TFieldDef::FieldClass() const { return DefaultFieldClass(FDataType); }

// Builds a field from this definition. It picks the class, then copies the name, size, precision,
// blob type, flags and FieldNo, and attaches the field to the collection's data set last. Any
// throw in between frees the partly built field and rethrows, so the caller never receives a
// partial field.
TField* TFieldDef::CreateField(TComponent* owner)
{
    TClass cls = FieldClass();
    // With no class for the type, DatabaseErrorFmt throws with the field's name, so the cast below
    // never sees a null class.
    if (!cls) DatabaseErrorFmt("字段 '%s' 的类型未知", {FName});
    // The cast relies on every class that DefaultFieldClass returns deriving from TField.
    TField* f = static_cast<TField*>(cls->Create(owner));
    try {
        f->SetFieldName(FName);
        // FixedChar maps to TStringField, which makes this cast valid. The flag is the only thing
        // that tells such a field apart from ftString.
        if (FDataType == ftFixedChar) static_cast<TStringField*>(f)->SetFixedChar(true);
        if (FDataType == ftString || FDataType == ftWideString || FDataType == ftFixedChar ||
            FDataType == ftBytes || FDataType == ftVarBytes || FDataType == ftGuid) {
            // A zero size keeps the class default, for example 20 for TStringField. A negative
            // size is also skipped here; SetSize would reject it.
            if (FSize > 0) f->SetSize(FSize);
        } else if (FDataType == ftBCD || FDataType == ftFMTBcd) {
            // BCD sizes are copied even when zero, unlike string sizes. TFMTBCDField derives from
            // TBCDField, so one cast serves both types.
            f->SetSize(FSize);
            static_cast<TBCDField*>(f)->SetPrecision(FPrecision);
        } else if (f->IsBlob()) {
            // The blob class receives the exact storage type, for example OraBlob, rather than
            // keeping its constructor's ftBlob.
            static_cast<TBlobField*>(f)->SetBlobType(FDataType);
        }
        // ftCurrency maps to TCurrencyField, whose constructor already sets the flag. Since the
        // setter returns early on an equal value, this call changes nothing there.
        if (FDataType == ftCurrency) static_cast<TFloatField*>(f)->SetCurrency(true);
        f->SetRequired(FRequired);
        f->SetReadOnly(FReadOnly);
        // TFields::FieldByNumber locates fields by this number.
        f->SetFieldNo(FieldNo());
        auto* defs = static_cast<TFieldDefs*>(Collection());
        // Attaching happens last because SetDataSet can throw, when the data set is active or
        // already has the name. Those errors must reach the catch below so the new field is freed.
        if (defs && defs->DataSet()) f->SetDataSet(defs->DataSet());
    } catch (...) {
        FreeObject(f);
        throw;
    }
    return f;
}

// Copies every definition attribute, but not the item's collection or position. Sources that are
// not a TFieldDef go to TCollectionItem::Assign.
void TFieldDef::Assign(TPersistent* source)
{
    if (auto* s = DynamicCast<TFieldDef>(source)) {
        FName = s->FName;
        FDataType = s->FDataType;
        FSize = s->FSize;
        FPrecision = s->FPrecision;
        FRequired = s->FRequired;
        FReadOnly = s->FReadOnly;
        return;
    }
    TCollectionItem::Assign(source);
}

// FDataSet may be null. Errors then carry no component name, and Update only sets its flag.
TFieldDefs::TFieldDefs(TDataSet* dataSet) : TCollection(TFieldDef::StaticClass()), FDataSet(dataSet) {}

TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType dataType, int size, bool required)
{
    // An empty name or a name already present, compared case-insensitively through IndexOf, throws
    // before any item is created. A failed Add therefore leaves the collection unchanged.
    // Precision is not set here.
    if (name.empty()) DatabaseError("缺少字段名", FDataSet);
    if (IndexOf(name) >= 0) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {name}, FDataSet);
    TFieldDef* d = AddFieldDef();
    d->SetName(name);
    d->SetDataType(dataType);
    d->SetSize(size);
    d->SetRequired(required);
    return d;
}

// Linear, case-insensitive scan that returns the first matching index, or -1.
int TFieldDefs::IndexOf(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& name) const
{
    int i = IndexOf(name);
    // Throws instead of returning null, so Items only runs with a valid index.
    if (i < 0) DatabaseErrorFmt(DBConsts::SFieldDefNotFound, {name}, FDataSet);
    return Items(i);
}

void TFieldDefs::Update()
{
    // Definitions are refilled from the data set only while it is closed; an open data set keeps
    // the ones it has. FUpdated is set in either case.
    if (FDataSet && !FDataSet->Active()) FDataSet->InternalInitFieldDefs();
    FUpdated = true;
}

void TFieldDefs::GetItemNames(TStrings* list) const
{
    // BeginUpdate and EndUpdate bracket the refill. The catch runs EndUpdate when Clear or Add
    // throws, which keeps the list's update count balanced.
    list->BeginUpdate();
    try {
        list->Clear();
        for (int i = 0; i < Count(); ++i) list->Add(Items(i)->Name());
    } catch (...) {
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

// The owner in the persistence chain is the data set, which may be null.
TPersistent* TFieldDefs::GetOwner() const { return FDataSet; }

// ---- TField -----------------------------------------------------------------------------------

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField()
{
    // Detaches from the data set so it keeps no pointer to a destroyed field. An open data set
    // that is not itself being destroyed is closed first. Errors from Close are swallowed, because
    // a throw escaping a destructor would end the program. FieldRemoved still runs after a failed
    // Close.
    if (FDataSet) {
        TDataSet* ds = FDataSet;
        try {
            if (ds->Active() && !(ds->ComponentState().Contains(csDestroying))) ds->Close();
        } catch (...) {
        }
        ds->FieldRemoved(this);
        FDataSet = nullptr;
    }
}

void TField::SetDataSet(TDataSet* ds)
{
    // Both the old and the new data set must be inactive, and the new one must not already hold a
    // field of this name. All checks run before anything changes, so a failure leaves the field
    // where it was. The field then leaves the old set's list and joins the new one through
    // FieldAdded.
    if (ds == FDataSet) return;
    if (FDataSet) FDataSet->CheckInactive();
    if (ds) {
        ds->CheckInactive();
        if (!FFieldName.empty() && ds->FindField(FFieldName))
            DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {FFieldName}, ds);
    }
    if (FDataSet) FDataSet->FieldRemoved(this);
    FDataSet = ds;
    if (ds) ds->FieldAdded(this);
}

void TField::SetFieldName(const std::string& v)
{
    // Renaming while attached needs an inactive data set. A match on this field itself is not
    // counted as a duplicate. An unattached field accepts any name, including an empty one.
    if (v == FFieldName) return;
    if (FDataSet) {
        FDataSet->CheckInactive();
        TField* other = FDataSet->FindField(v);
        if (other && other != this) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {v}, FDataSet);
    }
    FFieldName = v;
}

void TField::SetFieldKind(TFieldKind v)
{
    if (v == FFieldKind) return;
    // The kind can only change while the data set is closed, since it decides how the data set
    // treats the field.
    if (FDataSet) FDataSet->CheckInactive();
    FFieldKind = v;
}

// Position in the data set's Fields list, or -1 when the field is not attached.
int TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(const_cast<TField*>(this)) : -1; }

void TField::SetIndex(int v)
{
    // Unattached fields ignore the call. TFields clamps the target into range, and
    // PropertyChanged(true) tells an open data set to redo its layout.
    if (!FDataSet) return;
    FDataSet->Fields()->SetFieldIndex(this, v);
    PropertyChanged(true);
}

void TField::SetDisplayLabel(const std::string& v)
{
    if (v == FDisplayLabel) return;
    FDisplayLabel = v;
    PropertyChanged(true);
}

// A zero or negative stored width means the class default is used. For example, a TBooleanField
// whose display values are "Yes;No" reports width 3.
int TField::DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth(); }

void TField::SetDisplayWidth(int v)
{
    if (v == FDisplayWidth) return;
    FDisplayWidth = v;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment v)
{
    if (v == FAlignment) return;
    FAlignment = v;
    // Alignment only affects drawing, so it raises deDataSetChange rather than a layout change.
    PropertyChanged(false);
}

void TField::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    PropertyChanged(true);
}

void TField::SetSize(int v)
{
    // The size may only change while the data set is closed. Zero is allowed; integer and blob
    // fields use it.
    if (FDataSet) FDataSet->CheckInactive();
    if (v < 0) DatabaseError("无效的字段大小", FDataSet);
    FSize = v;
}

bool TField::CanModify() const
{
    // Read-only or unattached fields cannot change. Only data, internal-calc and lookup kinds go
    // on; every other kind is refused here.
    if (FReadOnly || !FDataSet) return false;
    if (FFieldKind != fkData && FFieldKind != fkInternalCalc && FFieldKind != fkLookup) return false;
    if (FFieldKind == fkLookup) {
        // A lookup field is changed through its key fields.
        if (FKeyFields.empty()) return false;
        // Asks each key field's own CanModify, so one missing or read-only key makes the lookup
        // read-only. KeyFields "CustId;Region" needs both fields found and modifiable.
        for (const std::string& n : SplitFieldNames(FKeyFields)) {
            TField* k = FDataSet->FindField(n);
            if (!k || !k->CanModify()) return false;
        }
        return true;
    }
    // Data and internal-calc fields defer to the data set's own CanModify.
    return FDataSet->CanModify();
}

void TField::SetLookupDataSet(TDataSet* v)
{
    // Moves the free notification from the old data set to the new one, so Notification can clear
    // the reference when the lookup set is destroyed.
    if (FLookupDataSet.Get()) FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = v;
    if (v) v->FreeNotification(this);
}

void TField::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Only the lookup reference is cleared; FDataSet is not tracked through notifications.
    if (operation == opRemove && component == FLookupDataSet.Get()) FLookupDataSet = nullptr;
}

Variant TField::GetData() const
{
    // Every typed getter ends up here. An unattached field throws with its field name.
    if (!FDataSet) DatabaseErrorFmt("字段 '%s' 没有所属的数据集", {FFieldName});
    return FDataSet->GetFieldData(this);
}

void TField::SetData(const Variant& v)
{
    if (!FDataSet) DatabaseErrorFmt("字段 '%s' 没有所属的数据集", {FFieldName});
    FDataSet->SetFieldData(this, v);
}

// False when unattached or when the data set has no stored text for this field; callers then build
// the value from GetData instead.
bool TField::GetStoredText(std::string& out) const { return FDataSet && FDataSet->GetFieldText(this, out); }
// Like GetStoredText, but yields a view into the data set's text rather than a copy.
bool TField::PeekStoredText(std::string_view& out) const { return FDataSet && FDataSet->PeekFieldText(this, out); }

bool TField::IsNull() const
{
    Variant v = GetData();
    // Empty and Null both count as null.
    return v.IsNull() || v.IsEmpty();
}

Variant TField::OldValue() const
{
    // Unattached fields report Null here instead of throwing as GetData does.
    if (!FDataSet) return Null();
    return FDataSet->GetOldFieldData(this);
}

// The base passes values through unchanged; subclasses override this to parse text, check ranges
// and pick the stored type.
Variant TField::Normalize(const Variant& v) const { return v; }

void TField::SetAsVariant(const Variant& v)
{
    // Null and Empty store Null without reaching Normalize, so subclasses never receive them.
    // Normalize may still return Null, for example for blank text in a numeric field.
    if (v.IsNull() || v.IsEmpty()) {
        SetData(Null());
        return;
    }
    SetData(Normalize(v));
}

void TField::AccessError(const char* typeName) const
{
    // The message names DisplayName and the requested type. DatabaseErrorFmt throws, so this
    // function never returns normally.
    DatabaseErrorFmt(DBConsts::SFieldAccessError, {DisplayName(), typeName});
}

Variant TField::GetAsVariant() const
{
    Variant v = GetData();
    // Empty is reported as Null, so callers see one form of null.
    return v.IsEmpty() ? Null() : v;
}

std::string TField::GetAsString() const
{
    Variant v = GetData();
    if (v.IsNull() || v.IsEmpty()) return std::string();
    // Null gives an empty string. Otherwise the subclass's GetTextOf in edit mode (false) builds
    // the text.
    return GetTextOf(v, false);
}

int TField::GetAsInteger() const
{
    Variant v = GetData();
    // Null reads as 0. A variant that cannot convert raises a field access error naming Integer
    // instead of the variant error. The other getters below follow the same pattern with their own
    // null value and type name.
    if (v.IsNull() || v.IsEmpty()) return 0;
    try {
        return v.AsInteger();
    } catch (const EVariantError&) {
        AccessError("Integer");
    }
}

int64_t TField::GetAsLargeInt() const
{
    Variant v = GetData();
    // Same pattern with a 64-bit result, so values beyond int range survive.
    if (v.IsNull() || v.IsEmpty()) return 0;
    try {
        return v.AsInt64();
    } catch (const EVariantError&) {
        AccessError("Largeint");
    }
}

double TField::GetAsFloat() const
{
    Variant v = GetData();
    // Null reads as 0.0; a failed conversion names Float in the error.
    if (v.IsNull() || v.IsEmpty()) return 0;
    try {
        return v.AsDouble();
    } catch (const EVariantError&) {
        AccessError("Float");
    }
}

Currency TField::GetAsCurrency() const
{
    Variant v = GetData();
    // Null reads as a default-constructed Currency.
    if (v.IsNull() || v.IsEmpty()) return Currency();
    try {
        return v.AsCurrency();
    } catch (const EVariantError&) {
        AccessError("Currency");
    }
}

bool TField::GetAsBoolean() const
{
    Variant v = GetData();
    // Null reads as false.
    if (v.IsNull() || v.IsEmpty()) return false;
    try {
        return v.AsBoolean();
    } catch (const EVariantError&) {
        AccessError("Boolean");
    }
}

TDateTime TField::GetAsDateTime() const
{
    Variant v = GetData();
    // Null reads as date-time 0.
    if (v.IsNull() || v.IsEmpty()) return 0;
    try {
        return v.AsDate();
    } catch (const EVariantError&) {
        AccessError("DateTime");
    }
}

// Each typed setter wraps its value in a Variant and calls SetAsVariant, so every entry point gets
// the same null handling and normalisation.
void TField::SetAsStringImpl(const std::string& v) { SetAsVariant(Variant(v)); }
void TField::SetAsIntegerImpl(int v) { SetAsVariant(Variant(v)); }
// Named factories pick the int64 and date variant types, here and for dates below.
void TField::SetAsLargeIntImpl(int64_t v) { SetAsVariant(Variant::FromInt64(v)); }
void TField::SetAsFloatImpl(double v) { SetAsVariant(Variant(v)); }
void TField::SetAsCurrencyImpl(Currency v) { SetAsVariant(Variant(v)); }
void TField::SetAsBooleanImpl(bool v) { SetAsVariant(Variant(v)); }
void TField::SetAsDateTimeImpl(TDateTime v) { SetAsVariant(Variant::FromDate(v)); }

std::string TField::GetTextOf(const Variant& v, bool displayText) const
{
    // The base text is VarToStr in both modes. A conversion failure yields an empty string rather
    // than an error.
    if (v.IsNull() || v.IsEmpty()) return std::string();
    try {
        return VarToStr(v);
    } catch (const EVariantError&) {
        return std::string();
    }
}

std::string TField::Text() const
{
    std::string s;
    // An OnGetText handler takes over completely. Its output is returned even when empty, and
    // GetText is not called. false asks for edit text.
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), s, false);
        return s;
    }
    return GetText(false);
}

std::string TField::DisplayText() const
{
    std::string s;
    // Same as Text with the display flag set to true.
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), s, true);
        return s;
    }
    return GetText(true);
}

std::string TField::DisplayTextOf(const Variant& current) const
{
    // With a handler set, the value passed in is ignored and the handler formats the field's
    // current value instead.
    if (OnGetText) return DisplayText();
    return GetTextOf(current, true);
}

void TField::SetText(const std::string& v)
{
    // OnSetText replaces parsing; the handler has to store the value itself.
    if (OnSetText) {
        OnSetText(this, v);
        return;
    }
    SetTextImpl(v);
}

void TField::Validate(const Variant& v)
{
    // Returns at once when there is no handler or when a handler is already running, so a handler
    // that writes the field does not re-enter itself.
    if (!OnValidate || FValidating) return;
    // The handler reads the new value through the field; the data set puts it
    // in place first and restores the old one when the handler refuses it.
    FValidating = true;
    // The flag is cleared on both paths, so a refused value does not leave validation switched off
    // for later writes.
    try {
        OnValidate(this);
    } catch (...) {
        FValidating = false;
        throw;
    }
    FValidating = false;
}

void TField::FocusControl()
{
    if (!FDataSet || !FDataSet->Active()) return;
    TField* f = this;
    // Sends the address of a local pointer holding this field. That address is only valid while
    // DataEvent runs.
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&f));
}

void TField::Assign(TPersistent* source)
{
    // A null source clears the field. Another field's value goes through SetAsVariant, so it is
    // normalised for this field's type and can throw on a mismatch.
    if (!source) {
        Clear();
        return;
    }
    if (auto* f = DynamicCast<TField>(source)) {
        SetAsVariant(f->AsVariant());
        return;
    }
    TComponent::Assign(source);
}

void TField::Change()
{
    if (OnChange) OnChange(this);
}

void TField::PropertyChanged(bool layoutAffected)
{
    // Closed or unattached data sets get no event. layoutAffected chooses deLayoutChange over
    // deDataSetChange.
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

// ---- string fields ------------------------------------------------------------------

TStringField::TStringField(TComponent* owner) : TField(owner)
{
    FDataType = ftString;
    // Default size until a definition sets its own.
    FSize = 20;
}

// A text longer than the field's size is kept whole: a database written by
// an older version or another program holds it so, and cutting it here
// would show and save less than is stored, without a word. What the
// operator types is held to the size where he types it.
Variant TStringField::Normalize(const Variant& v) const
{
    std::string s;
    try {
        // Any variant that converts becomes its string form. No length check is made at this
        // point.
        s = v.AsString();
    } catch (const EVariantError&) {
        AccessError("String");
    }
    return Variant(std::move(s));
}

// A text read as text needs no value made on the way (an export reads
// every text field of every row so).
std::string TStringField::GetAsString() const
{
    std::string s;
    // Stored text is copied straight out. Only when the data set has none is a value built through
    // GetData.
    if (GetStoredText(s)) return s;
    return TField::GetAsString();
}

int TStringField::GetAsInteger() const
{
    // Text is trimmed first and blank reads as 0. " 42 " gives 42, while "4x" raises the
    // invalid-integer error with the text and the field name.
    std::string s = Trim(AsString());
    if (s.empty()) return 0;
    int r;
    if (!TryStrToInt(s, r)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {s, DisplayName()});
    return r;
}

double TStringField::GetAsFloat() const
{
    // Same rules as GetAsInteger with a floating-point parse.
    std::string s = Trim(AsString());
    if (s.empty()) return 0;
    double r;
    if (!TryStrToFloat(s, r)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {s, DisplayName()});
    return r;
}

bool TStringField::GetAsBoolean() const
{
    std::string s = Trim(AsString());
    if (s.empty()) return false;
    // Only the first character decides. "Yes", "y" and "true" read true; "No", "f" and "0" read
    // false. "Treasure" reads true, and "maybe" raises the invalid-boolean error.
    char c = char(toupper(static_cast<unsigned char>(s[0])));
    if (c == 'T' || c == 'Y' || c == '1') return true;
    if (c == 'F' || c == 'N' || c == '0') return false;
    DatabaseErrorFmt(DBConsts::SInvalidBoolValue, {s, DisplayName()});
}

TDateTime TStringField::GetAsDateTime() const
{
    // Parses with TryStrToDateTime directly, not with the ISO reader that
    // TDateTimeField::Normalize tries first.
    std::string s = Trim(AsString());
    if (s.empty()) return 0;
    TDateTime d;
    if (!TryStrToDateTime(s, d)) DatabaseErrorFmt(DBConsts::SInvalidDateValue, {s, DisplayName()});
    return d;
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) { FDataType = ftWideString; }

// A fetched text is kept as it is, not copied, whatever its length (see
// TStringField::Normalize).
bool TWideStringField::KeepsFetchedText(std::string_view, bool& wide) const
{
    // The text is not inspected: wide is always set and the text always kept.
    wide = true;
    return true;
}

Variant TWideStringField::Normalize(const Variant& v) const
{
    // Text variants are converted to OleStr directly. Other variants are first turned into a
    // string and then widened, and a failure names WideString in the access error.
    if (v.VType() == varString || v.VType() == varOleStr) return VarAsType(v, varOleStr);
    std::string s;
    try {
        s = v.AsString();
    } catch (const EVariantError&) {
        AccessError("WideString");
    }
    return Variant::FromWide(s);
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner)
{
    // A GUID field is a string field with its own type and a default size of 38.
    FDataType = ftGuid;
    FSize = 38;
}

// ---- numeric fields --------------------------------------------------------------

TNumericField::TNumericField(TComponent* owner) : TField(owner) { FAlignment = taRightJustify; }

void TNumericField::SetDisplayFormat(const std::string& v)
{
    // Format changes only redraw, so they signal deDataSetChange through PropertyChanged(false).
    if (v == FDisplayFormat) return;
    FDisplayFormat = v;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const std::string& v)
{
    if (v == FEditFormat) return;
    FEditFormat = v;
    PropertyChanged(false);
}

bool TNumericField::IsValidChar(char32_t ch) const
{
    // Checks single characters only. It accepts digits, signs, '.', the locale decimal separator
    // and exponent letters, but not whether the whole text forms a number.
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' ||
           ch == 'E' || ch == char32_t(FormatSettings.DecimalSeparator);
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner)
{
    FDataType = ftInteger;
    // Size 0, since integer fields take no size.
    FSize = 0;
}

Variant TIntegerField::Normalize(const Variant& v) const
{
    int64_t n = 0;
    TVarType t = v.VType();
    // Text is first parsed as a whole number. A blank text becomes Null without any range check.
    if (t == varString || t == varOleStr) {
        std::string s = Trim(v.RawString());
        if (s.empty()) return Null();
        // When the text is not a plain integer, a float form is tried: "12.0" gives 12, while
        // "12.5" and "abc" raise the invalid-integer error. The bounds are -2^63 inclusive and
        // 2^63 exclusive, which is int64's range as doubles, so the cast below stays within range.
        if (!TryStrToInt64(s, n)) {
            double d;
            // "1e30" is a whole number no integer holds: as invalid as "abc".
            if (!TryStrToFloat(s, d) || d != std::floor(d) || !(d >= -9223372036854775808.0 &&
                                                               d < 9223372036854775808.0))
                DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {s, DisplayName()});
            n = int64_t(d);
        }
    } else if (t == varDouble || t == varSingle || t == varCurrency || t == varDate) {
        // Floating, currency and date variants are rounded after a coarse ±9.2e18 check that keeps
        // Round inside int64. NaN and infinities are refused by the same test. 7.6 becomes 8.
        double d = v.AsDouble();
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18)
            DatabaseErrorFmt(DBConsts::SFieldRangeError, {FloatToStr(d), DisplayName(),
                                                          IntToStr(int64_t(TypeMin())),
                                                          IntToStr(int64_t(TypeMax()))});
        n = Round(d);
    } else {
        try {
            // Integer, boolean and other variants convert directly, with an access error on
            // failure.
            n = v.AsInt64();
        } catch (const EVariantError&) {
            AccessError("Integer");
        }
    }
    // The range is the subtype's TypeMin..TypeMax, narrowed by MinValue and MaxValue only when
    // either one is non-zero; both zero means no user limit. With MinValue 0 and MaxValue 100, an
    // input of 150 fails and the error reports the narrowed bounds.
    int64_t lo = TypeMin(), hi = TypeMax();
    if (FMinValue != 0 || FMaxValue != 0) {
        lo = std::max(lo, FMinValue);
        hi = std::min(hi, FMaxValue);
    }
    if (n < lo || n > hi)
        DatabaseErrorFmt(DBConsts::SFieldRangeError,
                         {IntToStr(n), DisplayName(), IntToStr(lo), IntToStr(hi)});
    // The checked number goes to MakeValue, which builds the stored variant.
    return MakeValue(n);
}

// AsString of a number is its plain text, whatever the formats say.
std::string TIntegerField::GetAsString() const
{
    Variant v = GetData();
    // Uses the int64 form, so large values print in full.
    return v.IsNull() || v.IsEmpty() ? std::string() : IntToStr(v.AsInt64());
}

std::string TIntegerField::GetTextOf(const Variant& v, bool displayText) const
{
    if (v.IsNull() || v.IsEmpty()) return std::string();
    int64_t n = v.AsInt64();
    // The edit text follows the display format unless an edit format is set.
    const std::string& fmt = displayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
    // With no format, the plain number is returned. Otherwise the value goes through FormatFloat
    // as a double; "#,##0" on 1234567 gives "1,234,567" where ',' is the thousands separator.
    return fmt.empty() ? IntToStr(n) : FormatFloat(fmt, double(n));
}

// The integer subclasses below set only their data type; their ranges come from TypeMin and
// TypeMax.
TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) { FDataType = ftSmallint; }
TWordField::TWordField(TComponent* owner) : TIntegerField(owner) { FDataType = ftWord; }
TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { FDataType = ftAutoInc; }
TLargeintField::TLargeintField(TComponent* owner) : TIntegerField(owner) { FDataType = ftLargeint; }

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { FDataType = ftFloat; }

void TFloatField::SetCurrency(bool v)
{
    // The setter returns early on an unchanged value, so repeating a value signals nothing.
    if (v == FCurrency) return;
    FCurrency = v;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(int v)
{
    // Clamped to 2..15 before the comparison: 1 stores 2 and 20 stores 15. A clamped value equal
    // to the current one signals nothing.
    if (v < 2) v = 2;
    if (v > 15) v = 15;
    if (v == FPrecision) return;
    FPrecision = v;
    PropertyChanged(false);
}

Variant TFloatField::Normalize(const Variant& v) const
{
    double d = 0;
    TVarType t = v.VType();
    if (t == varString || t == varOleStr) {
        std::string s = Trim(v.RawString());
        // Blank text becomes Null; any other text must parse as a float.
        if (s.empty()) return Null();
        if (!TryStrToFloat(s, d)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {s, DisplayName()});
    } else {
        try {
            d = v.AsDouble();
        } catch (const EVariantError&) {
            AccessError("Float");
        }
    }
    // The range is checked only when MinValue or MaxValue is non-zero, and the bounds are used as
    // given. With 0 and 10, both 10.5 and -0.1 are refused.
    if ((FMinValue != 0 || FMaxValue != 0) && (d < FMinValue || d > FMaxValue))
        DatabaseErrorFmt(DBConsts::SFieldRangeError, {FloatToStr(d), DisplayName(),
                                                      FloatToStr(FMinValue), FloatToStr(FMaxValue)});
    return Variant(d);
}

std::string TFloatField::GetAsString() const
{
    Variant v = GetData();
    // Plain FloatToStr, which ignores precision and formats.
    return v.IsNull() || v.IsEmpty() ? std::string() : FloatToStr(v.AsDouble());
}

std::string TFloatField::GetTextOf(const Variant& v, bool displayText) const
{
    if (v.IsNull() || v.IsEmpty()) return std::string();
    double d = v.AsDouble();
    // A format wins first: the display format, or the edit format for edit text when one is set.
    // Then comes currency style, then general style at FPrecision significant digits. Currency
    // edit text uses fixed notation.
    const std::string& fmt = displayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
    if (!fmt.empty()) return FormatFloat(fmt, d);
    if (FCurrency) {
        if (displayText) return FloatToStrF(d, ffCurrency, FPrecision, FormatSettings.CurrencyDecimals);
        return FloatToStrF(d, ffFixed, FPrecision, FormatSettings.CurrencyDecimals);
    }
    return FloatToStrF(d, ffGeneral, FPrecision, 0);
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner)
{
    FDataType = ftCurrency;
    // The currency flag is on from construction for this type.
    FCurrency = true;
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner)
{
    FDataType = ftBCD;
    // Default size for BCD fields until a definition sets one.
    FSize = 4;
}

void TBCDField::SetCurrency(bool v)
{
    if (v == FCurrency) return;
    FCurrency = v;
    PropertyChanged(false);
}

Variant TBCDField::Normalize(const Variant& v) const
{
    TVarType t = v.VType();
    // Values are held as Currency. Text goes through TryStrToCurr, and a failure reports an
    // invalid float value; other variants go through AsCurrency.
    if (t == varString || t == varOleStr) {
        std::string s = Trim(v.RawString());
        if (s.empty()) return Null();
        ::Currency c;
        if (!TryStrToCurr(s, c)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {s, DisplayName()});
        return Variant(c);
    }
    try {
        return Variant(v.AsCurrency());
    } catch (const EVariantError&) {
        AccessError("BCD");
    }
}

std::string TBCDField::GetAsString() const
{
    Variant v = GetData();
    // Plain CurrToStr, which ignores formats and the currency flag.
    return v.IsNull() || v.IsEmpty() ? std::string() : CurrToStr(v.AsCurrency());
}

std::string TBCDField::GetTextOf(const Variant& v, bool displayText) const
{
    if (v.IsNull() || v.IsEmpty()) return std::string();
    ::Currency c = v.AsCurrency();
    // Same precedence as TFloatField::GetTextOf, but FormatCurr and CurrToStrF work on the
    // Currency value, so FPrecision plays no part.
    const std::string& fmt = displayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
    if (!fmt.empty()) return FormatCurr(fmt, c);
    if (FCurrency) {
        if (displayText) return CurrToStrF(c, ffCurrency, FormatSettings.CurrencyDecimals);
        return CurrToStrF(c, ffFixed, FormatSettings.CurrencyDecimals);
    }
    return CurrToStr(c);
}

TFMTBCDField::TFMTBCDField(TComponent* owner) : TBCDField(owner)
{
    FDataType = ftFMTBcd;
    // Default size for FMTBcd fields.
    FSize = 8;
}

// ---- Boolean ------------------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { FDataType = ftBoolean; }

void TBooleanField::SetDisplayValues(const std::string& v)
{
    FDisplayValues = v;
    if (v.empty()) {
        FTrueText = DBConsts::STextTrue;
        FFalseText = DBConsts::STextFalse;
    } else {
        // Splits at the first ';'. "Yes;No" gives "Yes" and "No", "Yes" alone gives an empty false
        // text, and "a;b;c" gives "a" and "b;c". An empty string restores the library's default
        // texts. PropertyChanged(true) follows because the default width depends on these texts.
        size_t p = v.find(';');
        if (p == std::string::npos) {
            FTrueText = v;
            FFalseText.clear();
        } else {
            FTrueText = v.substr(0, p);
            FFalseText = v.substr(p + 1);
        }
    }
    PropertyChanged(true);
}

Variant TBooleanField::Normalize(const Variant& v) const
{
    TVarType t = v.VType();
    if (t == varString || t == varOleStr) {
        std::string s = v.RawString();
        // Only the blank test trims; the matching below uses the untrimmed text.
        if (Trim(s).empty()) return Null();
        // A prefix of either text counts, as typed into a grid.
        auto prefixOf = [&](const std::string& full) {
            return !full.empty() && s.size() <= full.size() && SameText(full.substr(0, s.size()), s);
        };
        // The true text is tried first, so with texts "Ja;Nein", "j" reads true and "N" reads
        // false. An empty display text never matches.
        if (prefixOf(FTrueText)) return Variant(true);
        if (prefixOf(FFalseText)) return Variant(false);
        // These fixed words work whatever the display texts are. "1" and "0" must match exactly.
        if (SameText(s, "True") || s == "1" || SameText(s, "yes")) return Variant(true);
        if (SameText(s, "False") || s == "0" || SameText(s, "no")) return Variant(false);
        DatabaseErrorFmt(DBConsts::SInvalidBoolValue, {s, DisplayName()});
    }
    try {
        return Variant(v.AsBoolean());
    } catch (const EVariantError&) {
        AccessError("Boolean");
    }
}

std::string TBooleanField::GetTextOf(const Variant& v, bool displayText) const
{
    if (v.IsNull() || v.IsEmpty()) return std::string();
    // The display flag is not used; both modes give the true or the false text.
    return v.AsBoolean() ? FTrueText : FFalseText;
}

void TBooleanField::SetTextImpl(const std::string& v)
{
    // Only an exactly empty string clears here. " " reaches Normalize, which also turns blank text
    // into Null.
    if (v.empty()) {
        Clear();
        return;
    }
    SetAsVariant(Variant(v));
}

int TBooleanField::DefaultDisplayWidth() const
{
    // The width is the longer of the two display texts.
    return std::max(Length(FTrueText), Length(FFalseText));
}

// ---- dates and times ------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { FDataType = ftDateTime; }

void TDateTimeField::SetDisplayFormat(const std::string& v)
{
    // A display format change only redraws.
    if (v == FDisplayFormat) return;
    FDisplayFormat = v;
    PropertyChanged(false);
}

namespace {
// "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]", "yyyy/mm/dd…" and a 'T' between.
bool TryIsoToDateTime(std::string_view s, TDateTime& out)
{
    // The date is fixed-width: a 4-digit year, a separator, a 2-digit month, the same separator,
    // and a 2-digit day. A time needs hours and minutes; seconds and fraction are optional. A
    // fraction ".6" gives 600 ms and ".12345" gives 123.
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    size_t n = s.size();
    // Reads an exact count of decimal digits. It fails past the end instead of reading out of
    // range.
    auto digits = [&](size_t pos, size_t cnt, int& v) {
        if (pos + cnt > n) return false;
        v = 0;
        for (size_t i = pos; i < pos + cnt; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        return true;
    };
    // s[7] must equal s[4], so a date mixing '-' and '/' is refused.
    if (n < 10 || !digits(0, 4, y) || (s[4] != '-' && s[4] != '/') || !digits(5, 2, mo) ||
        s[7] != s[4] || !digits(8, 2, d))
        return false;
    if (n > 10) {
        // A time part needs at least hours and minutes. The n < 16 test runs before s[13] is read,
        // and digits checks its own bounds, so a lone hour fails without reading past the text.
        if ((s[10] != ' ' && s[10] != 'T') || !digits(11, 2, h) || n < 16 || s[13] != ':' ||
            !digits(14, 2, mi))
            return false;
        size_t p = 16;
        if (n > p) {
            if (s[p] != ':' || !digits(p + 1, 2, se)) return false;
            p += 3;
            if (n > p) {
                if (s[p] != '.') return false;
                size_t q = p + 1;
                int frac = 0, cnt = 0;
                while (q < n && s[q] >= '0' && s[q] <= '9') {
                    // Digits beyond three are skipped, not rounded. Shorter fractions are padded
                    // to milliseconds below.
                    if (cnt < 3) {
                        frac = frac * 10 + (s[q] - '0');
                        ++cnt;
                    }
                    ++q;
                }
                // Trailing non-digits, or a '.' with no digits after it, reject the whole text.
                if (q != n || cnt == 0) return false;
                while (cnt < 3) {
                    frac *= 10;
                    ++cnt;
                }
                ms = frac;
            }
        }
    }
    // Checks on month, day and time ranges are left to TryEncodeDateTime.
    return TryEncodeDateTime(y, mo, d, h, mi, se, ms, out);
}
}

namespace qzDB {
bool TryParseDateTimeText(std::string_view text, TDateTime& out)
{
    // Read in place: every date of every row read comes here. The bytes
    // around the text that Trim takes off do not count.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    // Bytes at or below ' ' count as space. The ISO form is tried first; only the locale fallback
    // copies the text into a string.
    const std::string_view s = text.substr(b, e - b);
    if (TryIsoToDateTime(s, out)) return true;
    return TryStrToDateTime(std::string(s), out);
}
}

Variant TDateTimeField::Normalize(const Variant& v) const
{
    TVarType t = v.VType();
    TDateTime d = 0;
    if (t == varString || t == varOleStr) {
        // Blank text becomes Null; anything else must parse, or the invalid-date error names the
        // text.
        std::string s = Trim(v.RawString());
        if (s.empty()) return Null();
        if (!qzDB::TryParseDateTimeText(s, d))
            DatabaseErrorFmt(DBConsts::SInvalidDateValue, {s, DisplayName()});
    } else {
        try {
            d = v.AsDate();
        } catch (const EVariantError&) {
            AccessError("DateTime");
        }
    }
    // Date fields keep only the date part and time fields only the time part, so a full timestamp
    // loses the other half. DateTime and TimeStamp fields keep both.
    if (FDataType == ftDate) d = DateOf(d);
    else if (FDataType == ftTime) d = TimeOf(d);
    return Variant::FromDate(d);
}

std::string TDateTimeField::GetTextOf(const Variant& v, bool displayText) const
{
    if (v.IsNull() || v.IsEmpty()) return std::string();
    TDateTime d = v.AsDate();
    // The display format applies only to display text. Edit text always uses the locale routine
    // chosen by the data type.
    if (displayText && !FDisplayFormat.empty()) return FormatDateTime(FDisplayFormat, d);
    switch (FDataType) {
    case ftDate: return DateToStr(d);
    case ftTime: return TimeToStr(d);
    default: return DateTimeToStr(d);
    }
}

void TDateTimeField::SetTextImpl(const std::string& v)
{
    // Whitespace-only text clears the field.
    if (Trim(v).empty()) {
        Clear();
        return;
    }
    SetAsVariant(Variant(v));
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* owner) : TDateTimeField(owner) { FDataType = ftTimeStamp; }
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { FDataType = ftDate; }
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { FDataType = ftTime; }

// ---- binary and blobs -----------------------------------------------------------

TBinaryField::TBinaryField(TComponent* owner) : TField(owner) { FSize = 16; }

Variant TBinaryField::Normalize(const Variant& v) const
{
    // Text variants keep their raw bytes; other variants go through their string form.
    if (v.VType() == varString || v.VType() == varOleStr) return Variant(v.RawString());
    try {
        return Variant(v.AsString());
    } catch (const EVariantError&) {
        AccessError("Bytes");
    }
}

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner) { FDataType = ftBytes; }
TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner) { FDataType = ftVarBytes; }

TBlobField::TBlobField(TComponent* owner) : TField(owner)
{
    FDataType = ftBlob;
    // Size 0, since blob lengths vary per record.
    FSize = 0;
}

Variant TBlobField::Normalize(const Variant& v) const
{
    if (v.VType() == varString || v.VType() == varOleStr) return Variant(v.RawString());
    try {
        return Variant(v.AsString());
    } catch (const EVariantError&) {
        AccessError("Blob");
    }
}

int TBlobField::BlobSize() const
{
    Variant v = GetData();
    if (v.IsNull() || v.IsEmpty()) return 0;
    // Byte length of the stored string. Null or empty gives 0.
    return int(v.RawString().size());
}

void TBlobField::LoadFromStream(TStream* stream)
{
    std::string bytes;
    int64_t size = stream->Size();
    // Reads from position 0 whatever the stream's current position, sized by Size(). FModified is
    // set only after SetAsVariant returns, so a refused value leaves the flag as it was.
    stream->SetPosition(0);
    if (size > 0) {
        bytes.resize(size_t(size));
        stream->ReadBuffer(bytes.data(), int(size));
    }
    SetAsVariant(Variant(std::move(bytes)));
    FModified = true;
}

void TBlobField::SaveToStream(TStream* stream) const
{
    // Writes at the stream's current position. A Null value writes nothing.
    Variant v = GetData();
    if (v.IsNull() || v.IsEmpty()) return;
    const std::string& s = v.RawString();
    if (!s.empty()) stream->WriteBuffer(s.data(), int(s.size()));
}

void TBlobField::LoadFromFile(const std::string& fileName)
{
    // The file is opened read-only with writers denied, and it is closed when fs leaves scope.
    TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&fs);
}

void TBlobField::SaveToFile(const std::string& fileName) const
{
    SaveFileWhole(fileName, [&](TStream* s) { SaveToStream(s); });
}

void TBlobField::Assign(TPersistent* source)
{
    // Blob to blob copies the value, and a string list is stored as its Text. Any other source
    // falls back to TField::Assign.
    if (auto* s = DynamicCast<TBlobField>(source)) {
        SetAsVariant(s->AsVariant());
        return;
    }
    if (auto* sl = DynamicCast<TStrings>(source)) {
        SetAsString(sl->Text());
        return;
    }
    TField::Assign(source);
}

std::string TBlobField::GetAsString() const
{
    std::string s;
    // Same fast path as TStringField::GetAsString: stored text first, then the value.
    if (GetStoredText(s)) return s;
    return TField::GetAsString();
}

std::string TBlobField::GetTextOf(const Variant& v, bool displayText) const
{
    // Edit text is the raw bytes.
    if (!displayText) return v.IsNull() || v.IsEmpty() ? std::string() : v.RawString();
    // A list shows this for every record: the type's name is made once.
    const std::string name = FieldTypeName(FDataType);
    // Display text is a placeholder: "(Blob)" when null, and the upper-cased name "(BLOB)" when a
    // value is present.
    if (v.IsNull() || v.IsEmpty()) return "(" + name + ")";
    return "(" + UpperCase(name) + ")";
}

// Memo and graphic fields differ from TBlobField only in the blob type set here.
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetBlobType(ftMemo); }

// Forwards to the base unchanged.
std::string TMemoField::GetTextOf(const Variant& v, bool displayText) const { return TBlobField::GetTextOf(v, displayText); }

TWideMemoField::TWideMemoField(TComponent* owner) : TMemoField(owner) {}
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetBlobType(ftGraphic); }
TVariantField::TVariantField(TComponent* owner) : TField(owner) { FDataType = ftVariant; }
TAggregateField::TAggregateField(TComponent* owner) : TField(owner) {}

// ---- TFields ----------------------------------------------------------------------

TFields::TFields(TDataSet* dataSet) : FDataSet(dataSet) {}

// The list holds pointers only, and the destructor frees no field.
TFields::~TFields() = default;

TField* TFields::Fields(int index) const
{
    // An index out of range throws instead of reading past the vector.
    if (index < 0 || index >= Count()) DatabaseError(DBConsts::SFieldIndexError, FDataSet);
    return FList[size_t(index)];
}

TField* TFields::FindField(const std::string& name) const
{
    // Case-insensitive; the first match wins.
    for (TField* f : FList)
        if (SameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TFields::FieldByName(const std::string& name) const
{
    TField* f = FindField(name);
    if (!f) DatabaseErrorFmt(DBConsts::SFieldNotFound, {name}, FDataSet);
    return f;
}

TField* TFields::FieldByNumber(int fieldNo) const
{
    // Returns null when no field has the number, unlike FieldByName, which throws.
    for (TField* f : FList)
        if (f->FieldNo() == fieldNo) return f;
    return nullptr;
}

int TFields::IndexOf(TField* f) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == f) return int(i);
    return -1;
}

void TFields::GetFieldNames(TStrings* list) const
{
    list->BeginUpdate();
    try {
        list->Clear();
        for (TField* f : FList) list->Add(f->FieldName());
    } catch (...) {
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

// No duplicate check is made here; SetDataSet and SetFieldName reject duplicate names before a
// field joins.
void TFields::Add(TField* f) { FList.push_back(f); }

void TFields::Remove(TField* f)
{
    // Removing a field that is not in the list does nothing.
    int i = IndexOf(f);
    if (i >= 0) FList.erase(FList.begin() + i);
}

void TFields::Clear() { FList.clear(); }

void TFields::SetFieldIndex(TField* f, int value)
{
    // A field not in the list is ignored. The target is clamped to 0..Count()-1 before the move.
    // With A,B,C, moving A to 5 clamps to 2 and gives B,C,A. The clamp uses the count before the
    // erase, so the insert index is at most the shortened size.
    int cur = IndexOf(f);
    if (cur < 0) return;
    if (value < 0) value = 0;
    if (value >= Count()) value = Count() - 1;
    if (value == cur) return;
    FList.erase(FList.begin() + cur);
    FList.insert(FList.begin() + value, f);
}
