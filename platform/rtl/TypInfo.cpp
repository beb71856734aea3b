/*
 * Gives run-time access to published properties: it finds them by case-insensitive name along a
 * class's parent chain, lists them, and reads or writes them through the accessor functions each
 * TPropInfo carries. Lookups by name are cached in a process-wide map guarded by a mutex. Each
 * routine taking a name resolves it with Need, which raises when it is absent, then forwards to
 * the routine taking the info. That routine checks the kind with CheckKind and, for writes, that a
 * setter exists before calling it. Enumerations and sets convert between names and ordinals or bit
 * masks through TTypeInfo::Names, and GetPropValue and SetPropValue map every supported kind to
 * and from a Variant, passing objects as ObjectHandles handles.
 */
#include "TypInfo.h"
#include "TextUtils.h"
#include "Exceptions.h"
#include "Variants.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

// Strips leading and trailing bytes at or below a space, compared as unsigned so bytes of 0x80 and
// up (multi-byte UTF-8) are kept: " a\t" gives "a", and an all-blank string gives "".
std::string TrimAscii(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (unsigned char)s[b] <= ' ') ++b;
    while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
    return s.substr(b, e - b);
}

// Kinds whose value travels as an int64 through GetOrd/SetOrd; a set travels as its bit mask.
bool IsOrdinalKind(TTypeKind k)
{
    return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkSet || k == tkWChar ||
           k == tkInt64;
}

// All three string kinds share GetStr/SetStr, so they are checked and accessed alike.
bool IsStringKind(TTypeKind k)
{
    return k == tkString || k == tkLString || k == tkWString;
}

[[noreturn]] void InvalidType(PPropInfo info)
{
    throw EPropertyError("无效的属性类型: " + info->TypeName);
}

[[noreturn]] void ReadOnly(PPropInfo info)
{
    throw EPropertyError("属性 " + info->Name + " 是只读的");
}

// A null object is reported as an unknown property, so name-based callers get an EPropertyError
// instead of a null access.
PPropInfo Need(const TObject* obj, const std::string& propName)
{
    PPropInfo info = obj ? GetPropInfo(obj, propName) : nullptr;
    if (!info) throw EPropertyError("属性 " + propName + " 不存在");
    return info;
}

void CheckKind(PPropInfo info, bool ok)
{
    if (!ok) InvalidType(info);
}

}   // namespace

void qz_detail::RaiseInvalidPropValue()
{
    throw EPropertyError("无效的属性值");
}

// Names keep the order given, so a name's index is its ordinal: {"False", "True"} gives False = 0
// and True = 1.
PTypeInfo MakeEnumTypeInfo(const char* name, std::initializer_list<const char*> names)
{
    auto* ti = new TTypeInfo;   // type information lives for the whole process
    ti->Name = name;
    ti->Kind = tkEnumeration;
    for (const char* n : names) ti->Names.push_back(n);
    return ti;
}

PTypeInfo QzEnumTypeInfo(bool*)
{
    // One static instance, so the comparisons with TypeInfoOf<bool>() further down identify
    // Boolean properties by pointer.
    static const PTypeInfo ti = MakeEnumTypeInfo("Boolean", {"False", "True"});
    return ti;
}

// A property is writable when the setter of its kind's accessor family is set; array, record,
// interface and unknown kinds are never writable.
bool TPropInfo::IsWritable() const
{
    if (IsOrdinalKind(Kind)) return bool(SetOrd);
    if (Kind == tkFloat) return bool(SetFloat);
    if (IsStringKind(Kind)) return bool(SetStr);
    if (Kind == tkVariant) return bool(SetVar);
    if (Kind == tkClass) return bool(SetObj);
    if (Kind == tkMethod) return bool(SetMethod);
    return false;
}

// ---- look-up ------------------------------------------------------------------

namespace {

// Walks from the class up through Parent and compares names with SameText, so "left" finds "Left".
// The result points into OwnProps storage, which the cache below keeps across calls.
PPropInfo SearchPropInfo(TClass c, const std::string& propName)
{
    // The class's own declaration wins over an inherited one of the same name.
    for (; c; c = c->Parent) {
        for (const TPropInfo& p : c->OwnProps())
            if (SameText(p.Name, propName)) return &p;
    }
    return nullptr;
}

}  // namespace

PPropInfo GetPropInfo(TClass c, const std::string& propName)
{
    // Names found are kept by class and name as asked: readers of stored
    // layouts and scripts ask the same few dozen again for every object, over
    // chains of classes with a hundred properties and more. A name no
    // property has is searched each time, so what is kept is bounded by the
    // properties there are (and a cap). A class's properties, once defined,
    // never move.
    if (!c) return nullptr;
    // The key keeps the name as it was asked for, so "left" and "Left" get separate entries that
    // point to the same info.
    struct TKey {
        TClass Class;
        std::string Name;
        bool operator==(const TKey& o) const { return Class == o.Class && Name == o.Name; }
    };
    struct THash {
        size_t operator()(const TKey& k) const
        {
            return std::hash<std::string>()(k.Name) ^ (std::hash<TClass>()(k.Class) * 31);
        }
    };
    // Heap-allocated and never deleted, so both stay usable for calls made during static
    // destruction.
    static std::mutex* lock = new std::mutex;
    static auto* found = new std::unordered_map<TKey, PPropInfo, THash>;
    TKey key{c, propName};
    {
        std::lock_guard<std::mutex> g(*lock);
        auto it = found->find(key);
        if (it != found->end()) return it->second;
    }
    // Searched outside the lock: defining a class's properties takes a lock
    // of its own and may look up other classes' properties.
    PPropInfo info = SearchPropInfo(c, propName);
    // Misses are not cached, so a later class definition cannot be hidden by a stale null.
    if (!info) return nullptr;
    std::lock_guard<std::mutex> g(*lock);
    // Two threads that miss the same key both search and find the same info; emplace keeps the
    // first entry. Past the cap, results are still returned but no longer kept.
    if (found->size() < 100000) found->emplace(std::move(key), info);
    return info;
}

PPropInfo GetPropInfo(const TObject* obj, const std::string& propName)
{
    return obj ? GetPropInfo(obj->ClassType(), propName) : nullptr;
}

// Collects the chain and walks it from the root, so parent properties come first. A redeclared
// name replaces the entry at its place: a parent with Left, Top and a child with Top, Width gives
// Left, the child's Top, Width.
std::vector<PPropInfo> GetPropList(TClass c)
{
    std::vector<TClass> chain;
    for (; c; c = c->Parent) chain.push_back(c);
    std::vector<PPropInfo> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const TPropInfo& p : (*it)->OwnProps()) {
            bool replaced = false;
            for (PPropInfo& r : result)
                if (SameText(r->Name, p.Name)) {
                    r = &p;   // redeclared: keeps the parent's place
                    replaced = true;
                    break;
                }
            if (!replaced) result.push_back(&p);
        }
    }
    return result;
}

std::vector<PPropInfo> GetPropList(const TObject* obj)
{
    return obj ? GetPropList(obj->ClassType()) : std::vector<PPropInfo>();
}

bool IsPublishedProp(const TObject* obj, const std::string& propName)
{
    return GetPropInfo(obj, propName) != nullptr;
}

bool IsPublishedProp(TClass c, const std::string& propName)
{
    return GetPropInfo(c, propName) != nullptr;
}

// Raises through Need when the object is null or the name is unknown, unlike IsPublishedProp,
// which returns false.
TTypeKind PropType(const TObject* obj, const std::string& propName)
{
    return Need(obj, propName)->Kind;
}

bool PropIsType(const TObject* obj, const std::string& propName, TTypeKind kind)
{
    return PropType(obj, propName) == kind;
}

bool IsWritableProp(PPropInfo info)
{
    return info && info->IsWritable();
}

// ---- enumerations and sets ----------------------------------------------------------

std::string GetEnumName(PTypeInfo typeInfo, int value)
{
    // Null type info and negative or too-large values all give the empty string.
    if (!typeInfo || value < 0 || value >= int(typeInfo->Names.size())) return "";
    return typeInfo->Names[size_t(value)];
}

// Linear, case-insensitive; with duplicate names the first index wins.
int GetEnumValue(PTypeInfo typeInfo, const std::string& name)
{
    if (!typeInfo) return -1;
    for (size_t i = 0; i < typeInfo->Names.size(); ++i)
        if (SameText(typeInfo->Names[i], name)) return int(i);
    return -1;
}

// Bit i stands for Names[i], and only the first 64 names are looked at; bits with no name are
// dropped. For names {fsBold, fsItalic, fsUnderline}, value 5 gives "[fsBold,fsUnderline]". Null
// type info gives "[]", or "" without brackets.
std::string SetToString(PTypeInfo elementType, int64_t value, bool brackets)
{
    std::string r;
    if (elementType)
        for (size_t i = 0; i < elementType->Names.size() && i < 64; ++i)
            if (uint64_t(value) & (uint64_t(1) << i)) {
                if (!r.empty()) r += ',';
                r += elementType->Names[i];
            }
    return brackets ? "[" + r + "]" : r;
}

std::string SetToString(PPropInfo info, int64_t value, bool brackets)
{
    return SetToString(info ? info->TypeInfo : nullptr, value, brackets);
}

// Accepts an optional single pair of brackets and comma-separated names with blanks around them:
// "[ fsBold , fsUnderline ]" gives 1 | 4 = 5. Empty items, as in "a,,b" or "[]", are skipped. With
// null type info, any non-empty name raises.
int64_t StringToSet(PTypeInfo elementType, const std::string& value)
{
    std::string s = TrimAscii(value);
    if (!s.empty() && s.front() == '[') s.erase(0, 1);
    if (!s.empty() && s.back() == ']') s.pop_back();
    uint64_t result = 0;
    size_t start = 0;
    // Runs once more after the last comma, so the trailing item is parsed; start then exceeds size
    // and the loop ends. An empty string runs once and yields 0.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        std::string name = TrimAscii(s.substr(start, comma - start));
        if (!name.empty()) {
            int v = GetEnumValue(elementType, name);
            // Indices of 64 and above are rejected because they cannot be shifted into the 64-bit
            // mask.
            if (v < 0 || v >= 64) throw EPropertyConvertError("无效的属性元素: " + name);
            result |= uint64_t(1) << v;
        }
        start = comma + 1;
    }
    return int64_t(result);
}

int64_t StringToSet(PPropInfo info, const std::string& value)
{
    return StringToSet(info ? info->TypeInfo : nullptr, value);
}

// ---- ordinals ---------------------------------------------------------------------

int64_t GetOrdProp(TObject* obj, PPropInfo info)
{
    // A property with no getter is reported as a type error, not as write-only.
    CheckKind(info, IsOrdinalKind(info->Kind) && bool(info->GetOrd));
    return info->GetOrd(obj);
}

int64_t GetOrdProp(TObject* obj, const std::string& propName)
{
    return GetOrdProp(obj, Need(obj, propName));
}

void SetOrdProp(TObject* obj, PPropInfo info, int64_t value)
{
    // The kind is checked before the setter, so a wrong kind reports the type error even when the
    // property is read-only.
    CheckKind(info, IsOrdinalKind(info->Kind));
    if (!info->SetOrd) ReadOnly(info);
    // An enumeration holds only its named values: an ordinal from a script
    // or a stored layout beyond them would reach code that indexes tables
    // by it. Booleans take any number (non-zero is True).
    if (info->Kind == tkEnumeration && info->TypeInfo && info->TypeInfo != TypeInfoOf<bool>() &&
        !info->TypeInfo->Names.empty() &&
        (value < 0 || value >= int64_t(info->TypeInfo->Names.size())))
        qz_detail::RaiseInvalidPropValue();
    // With 3 names, values 0..2 reach the setter and 3 raises; an enumeration with an empty Names
    // list takes any value.
    info->SetOrd(obj, value);
}

void SetOrdProp(TObject* obj, const std::string& propName, int64_t value)
{
    SetOrdProp(obj, Need(obj, propName), value);
}

int64_t GetInt64Prop(TObject* obj, const std::string& propName)
{
    return GetOrdProp(obj, propName);
}

void SetInt64Prop(TObject* obj, const std::string& propName, int64_t value)
{
    SetOrdProp(obj, propName, value);
}

std::string GetEnumProp(TObject* obj, PPropInfo info)
{
    CheckKind(info, info->Kind == tkEnumeration);
    // A stored ordinal outside the names yields "" through GetEnumName rather than raising.
    return GetEnumName(info->TypeInfo, int(GetOrdProp(obj, info)));
}

std::string GetEnumProp(TObject* obj, const std::string& propName)
{
    return GetEnumProp(obj, Need(obj, propName));
}

void SetEnumProp(TObject* obj, PPropInfo info, const std::string& value)
{
    CheckKind(info, info->Kind == tkEnumeration);
    // Trimmed and case-insensitive; SetOrdProp then checks the range again and that a setter
    // exists.
    int v = GetEnumValue(info->TypeInfo, TrimAscii(value));
    if (v < 0) throw EPropertyConvertError("无效的属性元素: " + value);
    SetOrdProp(obj, info, v);
}

void SetEnumProp(TObject* obj, const std::string& propName, const std::string& value)
{
    SetEnumProp(obj, Need(obj, propName), value);
}

std::string GetSetProp(TObject* obj, PPropInfo info, bool brackets)
{
    CheckKind(info, info->Kind == tkSet);
    return SetToString(info, GetOrdProp(obj, info), brackets);
}

std::string GetSetProp(TObject* obj, const std::string& propName, bool brackets)
{
    return GetSetProp(obj, Need(obj, propName), brackets);
}

void SetSetProp(TObject* obj, PPropInfo info, const std::string& value)
{
    CheckKind(info, info->Kind == tkSet);
    // The text is parsed before SetOrdProp checks for a setter, so bad text on a read-only set
    // raises the element error.
    SetOrdProp(obj, info, StringToSet(info, value));
}

void SetSetProp(TObject* obj, const std::string& propName, const std::string& value)
{
    SetSetProp(obj, Need(obj, propName), value);
}

// ---- strings and floats -------------------------------------------------------------

std::string GetStrProp(TObject* obj, PPropInfo info)
{
    CheckKind(info, IsStringKind(info->Kind) && bool(info->GetStr));
    return info->GetStr(obj);
}

std::string GetStrProp(TObject* obj, const std::string& propName)
{
    return GetStrProp(obj, Need(obj, propName));
}

void SetStrProp(TObject* obj, PPropInfo info, const std::string& value)
{
    CheckKind(info, IsStringKind(info->Kind));
    if (!info->SetStr) ReadOnly(info);
    info->SetStr(obj, value);
}

void SetStrProp(TObject* obj, const std::string& propName, const std::string& value)
{
    SetStrProp(obj, Need(obj, propName), value);
}

double GetFloatProp(TObject* obj, PPropInfo info)
{
    CheckKind(info, info->Kind == tkFloat && bool(info->GetFloat));
    return info->GetFloat(obj);
}

double GetFloatProp(TObject* obj, const std::string& propName)
{
    return GetFloatProp(obj, Need(obj, propName));
}

void SetFloatProp(TObject* obj, PPropInfo info, double value)
{
    CheckKind(info, info->Kind == tkFloat);
    if (!info->SetFloat) ReadOnly(info);
    info->SetFloat(obj, value);
}

void SetFloatProp(TObject* obj, const std::string& propName, double value)
{
    SetFloatProp(obj, Need(obj, propName), value);
}

// ---- objects and events -----------------------------------------------------------------

TObject* GetObjectProp(TObject* obj, PPropInfo info, TClass minClass)
{
    CheckKind(info, info->Kind == tkClass && bool(info->GetObj));
    TObject* o = info->GetObj(obj);
    // A mismatch with minClass gives null instead of raising; a null object passes through
    // whatever minClass is.
    if (o && minClass && !o->InheritsFrom(minClass)) return nullptr;
    return o;
}

TObject* GetObjectProp(TObject* obj, const std::string& propName, TClass minClass)
{
    return GetObjectProp(obj, Need(obj, propName), minClass);
}

void SetObjectProp(TObject* obj, PPropInfo info, TObject* value)
{
    CheckKind(info, info->Kind == tkClass);
    if (!info->SetObj) ReadOnly(info);
    // Nil is always accepted, and a null PropClass accepts any class.
    if (value && info->PropClass && !value->InheritsFrom(info->PropClass))
        qz_detail::RaiseInvalidPropValue();
    info->SetObj(obj, value);
}

void SetObjectProp(TObject* obj, const std::string& propName, TObject* value)
{
    SetObjectProp(obj, Need(obj, propName), value);
}

std::any GetMethodProp(TObject* obj, PPropInfo info)
{
    CheckKind(info, info->Kind == tkMethod && bool(info->GetMethod));
    // An empty any means no handler is assigned.
    return info->GetMethod(obj);
}

std::any GetMethodProp(TObject* obj, const std::string& propName)
{
    return GetMethodProp(obj, Need(obj, propName));
}

void SetMethodProp(TObject* obj, PPropInfo info, const std::any& value)
{
    CheckKind(info, info->Kind == tkMethod);
    if (!info->SetMethod) ReadOnly(info);
    info->SetMethod(obj, value);
}

void SetMethodProp(TObject* obj, const std::string& propName, const std::any& value)
{
    SetMethodProp(obj, Need(obj, propName), value);
}

// ---- stored and default -------------------------------------------------------------------

bool IsStoredProp(TObject* obj, PPropInfo info)
{
    // A property with no Stored function counts as stored.
    return !info->Stored || info->Stored(obj);
}

bool IsStoredProp(TObject* obj, const std::string& propName)
{
    return IsStoredProp(obj, Need(obj, propName));
}

bool IsDefaultPropValue(TObject* obj, PPropInfo info)
{
    // An ordinal without a declared default is never default, so it is always written. The other
    // kinds compare against a fixed empty value (0.0 exactly for floats), and a missing getter
    // gives false.
    if (IsOrdinalKind(info->Kind))
        return info->HasDefault && info->GetOrd && info->GetOrd(obj) == info->Default;
    if (info->Kind == tkFloat) return info->GetFloat && info->GetFloat(obj) == 0.0;
    if (IsStringKind(info->Kind)) return info->GetStr && info->GetStr(obj).empty();
    if (info->Kind == tkVariant) return info->GetVar && VarIsClear(info->GetVar(obj));
    if (info->Kind == tkClass) return info->GetObj && info->GetObj(obj) == nullptr;
    if (info->Kind == tkMethod) return info->GetMethod && !info->GetMethod(obj).has_value();
    return false;
}

// ---- Variants -----------------------------------------------------------------------

namespace {
// Exact, case-sensitive TypeName match; such floats travel as date Variants.
bool IsDateType(PPropInfo info)
{
    return info->TypeName == "TDateTime" || info->TypeName == "TDate" || info->TypeName == "TTime";
}

bool IsTextVariant(const Variant& v)
{
    // Only these two count as text; any other Variant is converted as a number.
    TVarType t = VarType(v);
    return t == varString || t == varOleStr;
}

}   // namespace

Variant GetVariantProp(TObject* obj, PPropInfo info)
{
    CheckKind(info, info->Kind == tkVariant && bool(info->GetVar));
    return info->GetVar(obj);
}

Variant GetVariantProp(TObject* obj, const std::string& propName)
{
    return GetVariantProp(obj, Need(obj, propName));
}

void SetVariantProp(TObject* obj, PPropInfo info, const Variant& value)
{
    CheckKind(info, info->Kind == tkVariant);
    if (!info->SetVar) ReadOnly(info);
    info->SetVar(obj, value);
}

void SetVariantProp(TObject* obj, const std::string& propName, const Variant& value)
{
    SetVariantProp(obj, Need(obj, propName), value);
}

Variant GetPropValue(TObject* obj, PPropInfo info, bool preferStrings)
{
    switch (info->Kind) {
    case tkInteger: {
        // Cardinal properties may hold values beyond Integer.
        int64_t v = GetOrdProp(obj, info);
        // Kept as int when it fits: 3000000000 exceeds INT32_MAX and becomes an Int64 Variant.
        return v >= INT32_MIN && v <= INT32_MAX ? Variant(int(v)) : Variant::FromInt64(v);
    }
    case tkInt64:
        return Variant::FromInt64(GetOrdProp(obj, info));
    case tkChar:
    case tkWChar: {
        int64_t c = GetOrdProp(obj, info);
        // Only the low byte becomes the character; 0 gives the empty string rather than a NUL
        // character.
        return Variant(c ? std::string(1, char(c)) : std::string());
    }
    case tkEnumeration:
        // Boolean is tested before preferStrings, so it is always returned as a Boolean, never as
        // "True".
        if (info->TypeInfo == TypeInfoOf<bool>()) return Variant(GetOrdProp(obj, info) != 0);
        if (preferStrings) return Variant(GetEnumProp(obj, info));
        return Variant(int(GetOrdProp(obj, info)));
    case tkSet:
        if (preferStrings) return Variant(GetSetProp(obj, info, false));
        return Variant::FromInt64(GetOrdProp(obj, info));
    case tkFloat: {
        double d = GetFloatProp(obj, info);
        if (IsDateType(info)) return Variant::FromDate(d);
        if (info->TypeName == "Currency") return Variant(Currency::FromDouble(d));
        return Variant(d);
    }
    case tkString:
    case tkLString:
    case tkWString:
        return Variant(GetStrProp(obj, info));
    case tkVariant:
        return GetVariantProp(obj, info);
    case tkClass:
        return Variant::FromInt64(ObjectHandles::HandleOf(GetObjectProp(obj, info)));
    default:
        // Kinds not listed above, events included, raise.
        InvalidType(info);
    }
}

Variant GetPropValue(TObject* obj, const std::string& propName, bool preferStrings)
{
    return GetPropValue(obj, Need(obj, propName), preferStrings);
}

void SetPropValue(TObject* obj, PPropInfo info, const Variant& value)
{
    switch (info->Kind) {
    case tkInteger:
    case tkInt64:
        SetOrdProp(obj, info, value.AsInt64());
        break;
    case tkChar:
    case tkWChar:
        if (IsTextVariant(value)) {
            std::string s = value.AsString();
            // Text sets the first byte, read unsigned so bytes above 127 stay positive; an empty
            // string sets 0.
            SetOrdProp(obj, info, s.empty() ? 0 : uint8_t(s[0]));
        } else {
            SetOrdProp(obj, info, value.AsInteger());
        }
        break;
    case tkEnumeration:
        if (info->TypeInfo == TypeInfoOf<bool>()) {
            SetOrdProp(obj, info, value.AsBoolean() ? 1 : 0);
        } else if (IsTextVariant(value)) {
            SetEnumProp(obj, info, value.AsString());
        } else {
            int v = value.AsInteger();
            // Repeats the range check here because SetOrdProp lets an enumeration with no names
            // take any value; null type info is rejected too.
            if (!info->TypeInfo || v < 0 || v >= int(info->TypeInfo->Names.size()))
                qz_detail::RaiseInvalidPropValue();
            SetOrdProp(obj, info, v);
        }
        break;
    case tkSet:
        if (IsTextVariant(value))
            SetSetProp(obj, info, value.AsString());
        else
            SetOrdProp(obj, info, value.AsInt64());
        break;
    case tkFloat:
        // Date-typed floats convert through AsDate, so a date Variant keeps its day value.
        SetFloatProp(obj, info, IsDateType(info) ? value.AsDate() : value.AsDouble());
        break;
    case tkString:
    case tkLString:
    case tkWString:
        SetStrProp(obj, info, value.AsString());
        break;
    case tkVariant:
        SetVariantProp(obj, info, value);
        break;
    case tkClass: {
        // 0 means nil. Any other value must lie in 1..UINT32_MAX and resolve to a live object, or
        // the write raises before the setter runs.
        int64_t h = value.AsInt64();
        TObject* o = nullptr;
        if (h != 0) {
            o = h > 0 && h <= int64_t(UINT32_MAX) ? ObjectHandles::Resolve(uint32_t(h)) : nullptr;
            if (!o) qz_detail::RaiseInvalidPropValue();   // freed or never an object
        }
        SetObjectProp(obj, info, o);
        break;
    }
    default:
        InvalidType(info);
    }
}

void SetPropValue(TObject* obj, const std::string& propName, const Variant& value)
{
    SetPropValue(obj, Need(obj, propName), value);
}
