/*
 * The runtime side of the script engine keeps every named item (variables, parameters, routines,
 * types, classes and their member helpers) in per-script tables sorted by upper-cased name.
 * Scripts chain through Parent: a routine's local script points to its enclosing script, and each
 * script created after the global script points to it, so lookups go from local to global. Host
 * objects travel through scripts as integer handles from ObjectHandles. Side sets of protected,
 * script-created and retired handles decide what a script may free and what it can still reach.
 * Helpers read and write arrays, string characters, properties and host methods through
 * ParentValue and ParentItem, while event adapters in a global list run script routines when host
 * events fire. Compile hands the text to TfsILParser, Execute runs the built main statement, and
 * CallFunction and Evaluate run single routines.
 */
#include "fs_iinterpreter.h"

#include "Exceptions.h"
#include "SpareStack.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "fs_common.h"
#include "fs_iansi.h"
#include "fs_iilparser.h"
#include "fs_istatements.h"
#include "fs_itools.h"

#include <algorithm>
#include <any>
#include <map>
#include <typeinfo>
#include <unordered_set>

using namespace fs_common;
using namespace fs_itools;

QZ_CLASS_IMPL(TfsCustomVariable, TObject)
QZ_CLASS_IMPL(TfsVariable, TfsCustomVariable)
QZ_CLASS_IMPL(TfsStringVariable, TfsVariable)
QZ_CLASS_IMPL(TfsTypeVariable, TfsCustomVariable)
QZ_CLASS_IMPL(TfsParamItem, TfsCustomVariable)
QZ_CLASS_IMPL(TfsProcVariable, TfsCustomVariable)
QZ_CLASS_IMPL(TfsCustomExpression, TfsCustomVariable)
QZ_CLASS_IMPL(TfsCustomHelper, TfsCustomVariable)
QZ_CLASS_IMPL(TfsArrayHelper, TfsCustomHelper)
QZ_CLASS_IMPL(TfsStringHelper, TfsCustomHelper)
QZ_CLASS_IMPL(TfsPropertyHelper, TfsCustomHelper)
QZ_CLASS_IMPL(TfsMethodHelper, TfsCustomHelper)
QZ_CLASS_IMPL(TfsEventHelper, TfsCustomHelper)
QZ_CLASS_IMPL(TfsOLEHelper, TfsCustomHelper)
QZ_CLASS_IMPL(TfsClassVariable, TfsCustomVariable)
QZ_CLASS_IMPL(TfsCustomEvent, TObject)
QZ_CLASS_IMPL(TfsNotifyEvent, TfsCustomEvent)
QZ_CLASS_IMPL(TfsScript, TComponent)

namespace {

// Values stored into typed items take the item's type, so that a Double
// variable holds a float even when an integer was assigned to it.
Variant ConvertToKind(TfsScriptType kind, const Variant& v)
{
    // Null, empty and array values pass unchanged; every other value takes the target kind. For
    // example, an Integer 3 given to a float kind becomes a Double 3.0 through AsDouble. Kinds
    // other than integer, float and boolean keep the value as it came.
    TVarType t = v.VType();
    if (t == varNull || t == varEmpty || (t & varArray)) return v;
    switch (kind) {
    case stInteger:
        // Only these source types are narrowed; other ordinal types such as an Int64 are left as
        // they are.
        if (t == varString || t == varOleStr || t == varDouble || t == varSingle || t == varCurrency ||
            t == varDate || t == varBoolean)
            return Variant(v.AsInteger());
        return v;
    case stFloat:
        if (t == varDouble || t == varCurrency || t == varDate) return v;
        if (t == varDispatch || t == varUnknown) return v;
        return Variant(v.AsDouble());
    case stBoolean:
        if (t == varBoolean || t == varDispatch || t == varUnknown) return v;
        return Variant(v.AsBoolean());
    default:
        return v;
    }
}

// Wraps a class reference as an interface so that it can travel inside a Variant as varUnknown;
// VarToClassRef unwraps it again.
struct TfsClassRef : IVarInterface {
    explicit TfsClassRef(TClass c) : C(c) {}
    TClass C;
};

// Created lazily by GetGlobalScript. Scripts constructed afterwards take it as their Parent. The
// freed flag keeps it from being rebuilt after FreeGlobalScript until RestoreGlobalScript clears
// the flag.
TfsScript* GGlobalScript = nullptr;
bool GGlobalScriptFreed = false;
// Built on first use by GlobalEventList and deleted by FreeGlobalScript; it owns every event
// adapter.
TfsEventList* GEventList = nullptr;

}  // namespace

// ---- helpers of values ----------------------------------------------------------------

namespace fs_iinterpreter {

namespace {
// Maps each object address passed to ObjectToVar to its handle, so ObjectPtrToVar can turn a raw
// address back into the same handle.
std::map<const void*, uint32_t>& KnownObjects()
{
    static std::map<const void*, uint32_t> known;
    return known;
}
}  // namespace

// A null object becomes 0, the same value the global constant nil holds. The 32-bit handle is
// stored as an int, so a handle above the int range appears negative; HandleOfVar undoes this.
Variant ObjectToVar(TObject* obj)
{
    if (!obj) return Variant(0);
    uint32_t h = ObjectHandles::HandleOf(obj);
    KnownObjects()[obj] = h;
    return Variant(int(h));
}

// Returns -1 for non-ordinal values and for booleans, so callers can reject them. A varInteger is
// reread as unsigned 32 bits: an int of -2 gives handle 4294967294. Other ordinals come through
// AsInt64 and may exceed 32 bits, which ResolveLive then rejects.
int64_t HandleOfVar(const Variant& value)
{
    TVarType t = value.VType();
    if (t == varInteger) return int64_t(uint32_t(value.RawInt()));
    if (!VarIsOrdinal(value) || t == varBoolean) return -1;
    return value.AsInt64();
}

// Prefers the handle already recorded for the address. Otherwise the pointer is treated as a
// TObject and registered, so it must point to one.
Variant ObjectPtrToVar(const void* ptr)
{
    if (!ptr) return Variant(0);
    auto it = KnownObjects().find(ptr);
    if (it != KnownObjects().end()) return Variant(int(it->second));
    return ObjectToVar(static_cast<TObject*>(const_cast<void*>(ptr)));
}

namespace {
// Objects a script has freed whose deletion waits for the window system's
// loop (a form freed from inside one of its own events): to scripts they are
// gone already. Handles are never reused, so an entry never names another object.
std::unordered_set<uint32_t>& Retired()
{
    static std::unordered_set<uint32_t> s;
    return s;
}
// Rejects zero, negative values, values above the largest unsigned 32-bit number and retired
// handles; only then does it ask ObjectHandles for the live object.
TObject* ResolveLive(int64_t h)
{
    if (h <= 0 || h > 0xFFFFFFFFll || Retired().count(uint32_t(h))) return nullptr;
    return ObjectHandles::Resolve(uint32_t(h));
}
// Holds an empty function until SetDeferFreeHook installs one; ScriptFreeObject tests it before
// calling it.
TfsDeferFreeHook& DeferFreeHook()
{
    static TfsDeferFreeHook hook;
    return hook;
}
// Nesting depth of script event handlers that are running, raised and lowered around each call by
// TfsCustomEvent::CallHandler.
int GEventDepth = 0;
}  // namespace

void SetDeferFreeHook(TfsDeferFreeHook hook) { DeferFreeHook() = std::move(hook); }

namespace {
// Handles whose objects ScriptFreeObject refuses to free, whatever their class.
std::unordered_set<uint32_t>& Protected()
{
    static std::unordered_set<uint32_t> s;
    return s;
}
}  // namespace

// A null object is ignored.
void ProtectObject(TObject* obj)
{
    if (obj) Protected().insert(ObjectHandles::HandleOf(obj));
}

namespace {
// Objects that scripts made with a constructor. Other objects that are no
// components belong to the object that handed them out (a bitmap's canvas,
// a control's font, a list box's items): freeing one would leave its owner
// pointing at freed memory.
std::unordered_set<uint32_t>& Created()
{
    static std::unordered_set<uint32_t> s;
    return s;
}
}  // namespace

// Called on constructor results. Only values that read as a handle between 1 and the unsigned
// 32-bit maximum are recorded, so nil and non-object results leave the set unchanged.
void MarkScriptCreated(const Variant& value)
{
    int64_t h = HandleOfVar(value);
    if (h > 0 && h <= 0xFFFFFFFFll) Created().insert(uint32_t(h));
}

// A component may always be freed unless it is protected; any other object only if a script
// constructed it. Otherwise the call throws with the class name. The order matters: the ownership
// record is dropped, then adapters are removed recursively, then the object is freed or deferred.
void ScriptFreeObject(TObject* obj)
{
    if (!obj) return;
    uint32_t handle = ObjectHandles::HandleOf(obj);
    if (Protected().count(handle) || (!DynamicCast<TComponent>(obj) && !Created().count(handle)))
        throw Exception(SCannotFree + obj->ClassName());
    Created().erase(handle);
    // The adapters of the object and of everything it owns go first: they
    // would point at freed controls otherwise.
    std::function<void(TObject*)> drop = [&](TObject* o) {
        GlobalEventList().RemoveInstance(o);
        if (auto* c = DynamicCast<TComponent>(o))
            for (int i = 0; i < c->ComponentCount(); ++i) drop(c->Components(i));
    };
    drop(obj);
    // Deferral happens only while an event handler runs and only if the hook accepts the object.
    // The retired handle makes VarToObject and CheckedInstance treat the still-living object as
    // gone.
    if (GEventDepth > 0 && DeferFreeHook() && DeferFreeHook()(obj)) {
        Retired().insert(ObjectHandles::HandleOf(obj));
        return;
    }
    FreeObject(obj);
}

int EventDepth() { return GEventDepth; }

// Deletes every global item whose Registrar is this object, then the registrar itself, so the
// caller gives up the registrar.
void RemoveRegistration(TObject* registrar)
{
    if (!registrar) return;
    if (TfsScript* g = GetGlobalScript()) g->RemoveItems(registrar);
    delete registrar;
}

// The search starts at the class's parent, so the recorded ancestor is the nearest registered
// ancestor whose HostClass matches exactly. If none is registered, the name is empty. The result
// is nullptr when the class name is already visible.
TfsClassVariable* AddPlatformClass(TfsScript* script, TClass classType)
{
    TfsClassVariable* ancestor = classType->Parent ? script->FindClassByType(classType->Parent) : nullptr;
    return script->AddClass(classType, ancestor ? ancestor->Name : std::string());
}

// Null, empty and 0 give nullptr. A non-ordinal value throws with its text, and a stale or retired
// handle throws with its number.
TObject* VarToObject(const Variant& value)
{
    TVarType t = value.VType();
    if (t == varNull || t == varEmpty) return nullptr;
    int64_t h = HandleOfVar(value);
    if (h < 0) throw Exception(std::string(SInvalidObject) + VarToStr(value));
    if (h == 0) return nullptr;
    TObject* obj = ResolveLive(h);
    if (!obj) throw Exception(std::string(SInvalidObject) + std::to_string(h));
    return obj;
}

// Unlike VarToObject, nil, null and empty are errors here. If the host hierarchy does not show the
// class as a descendant, the global script's registered ancestor names are consulted before the
// call throws.
TObject* CheckedInstance(const Variant& value, TClass expected, const std::string& member)
{
    TVarType t = value.VType();
    if (t == varNull || t == varEmpty) throw Exception(SNilObject + member);
    int64_t h = HandleOfVar(value);
    if (h < 0) throw Exception(SInvalidObject + member);
    if (h == 0) throw Exception(SNilObject + member);
    TObject* obj = ResolveLive(h);
    if (!obj) throw Exception(SInvalidObject + member);
    if (expected && !obj->InheritsFrom(expected)) {
        TfsScript* g = GetGlobalScript();
        if (!g || !g->ClassInheritsFrom(obj->ClassType(), expected))
            throw Exception(FormatMsg(SWrongClass, obj->ClassName()) + expected->Name + ": " + member);
    }
    return obj;
}

Variant ClassRefToVar(TClass c) { return Variant::FromUnknown(std::make_shared<TfsClassRef>(c)); }

// Any value that is not a varUnknown wrapping a TfsClassRef gives nullptr.
TClass VarToClassRef(const Variant& value)
{
    if (value.VType() != varUnknown) return nullptr;
    auto ref = std::dynamic_pointer_cast<TfsClassRef>(value.AsUnknown());
    return ref ? ref->C : nullptr;
}

// String and char kinds turn everything except strings, null, empty and arrays into text, so an
// Integer 5 becomes "5". Other kinds go through ConvertToKind.
Variant ValueOfKind(TfsScriptType kind, const Variant& value)
{
    if (kind == stString || kind == stChar) {
        TVarType t = value.VType();
        if (t == varString || t == varOleStr || t == varNull || t == varEmpty || (t & varArray)) return value;
        return Variant(VarToStr(value));
    }
    return ConvertToKind(kind, value);
}

// Float kinds always show as Extended, whatever name they were declared with. Enumerations show
// their own type name, and classes show their name after "Class ".
std::string KindText(TfsScriptType kind, const std::string& typeName)
{
    switch (kind) {
    case stInteger: return "Integer";
    case stBoolean: return "Boolean";
    case stFloat: return "Extended";
    case stChar: return "Char";
    case stString: return "String";
    case stClass: return "Class " + typeName;
    case stArray: return "Array";
    case stEnum: return typeName;
    default: return "Variant";
    }
}

TfsEventList& GlobalEventList()
{
    if (!GEventList) GEventList = new TfsEventList;
    return *GEventList;
}

TfsScript* GetGlobalScript()
{
    // After FreeGlobalScript this returns nullptr instead of rebuilding the script.
    if (GGlobalScript || GGlobalScriptFreed) return GGlobalScript;
    auto* s = new TfsScript(nullptr);
    // Assigned before any item is added. The constructor above ran while the pointer was still
    // null, so the global script has no parent.
    GGlobalScript = s;
    for (const char* n : {"Byte", "Word", "Integer", "Longint", "Cardinal", "TColor"}) s->AddType(n, stInteger);
    s->AddType("Boolean", stBoolean);
    for (const char* n : {"Real", "Single", "Double", "Extended", "Currency", "TDate", "TTime", "TDateTime"})
        s->AddType(n, stFloat);
    s->AddType("Char", stChar);
    s->AddType("String", stString);
    s->AddType("Variant", stVariant);
    s->AddType("Pointer", stVariant);
    s->AddType("Array", stArray);
    s->AddType("Constructor", stConstructor);
    // Constants come after the types because AddConst resolves its type name through the types
    // just added. nil is 0, matching ObjectToVar of a null object.
    s->AddConst("True", "Boolean", Variant(true));
    s->AddConst("False", "Boolean", Variant(false));
    s->AddConst("nil", "Variant", Variant(0));
    s->AddConst("Null", "Variant", Null());
    return s;
}

// The event list goes first and is nulled, so the global script's destructor skips its adapter
// cleanup. Later calls to GetGlobalScript return nullptr.
void FreeGlobalScript()
{
    delete GEventList;
    GEventList = nullptr;
    delete GGlobalScript;
    GGlobalScript = nullptr;
    GGlobalScriptFreed = true;
}

void RestoreGlobalScript() { GGlobalScriptFreed = false; }

}  // namespace fs_iinterpreter

using namespace fs_iinterpreter;

// ---- TfsCustomVariable -------------------------------------------------------------------

TfsCustomVariable::TfsCustomVariable(const std::string& name, TfsScriptType kind, const std::string& typeName)
    : Name(name), Kind(kind), TypeName(typeName), Value(Null())
{
}

TfsCustomVariable::~TfsCustomVariable()
{
    // Routines clear FOwnsParams because their local script owns the parameter items.
    if (FOwnsParams)
        for (TfsParamItem* p : FParams) delete p;
}

Variant TfsCustomVariable::GetValue() { return Value; }

void TfsCustomVariable::SetValue(const Variant& value) { Value = value; }

void TfsCustomVariable::AddParam(TfsParamItem* param) { FParams.push_back(param); }

// Counts the parameters that are not optional; for (a, b optional) the result is 1.
int TfsCustomVariable::RequiredCount() const
{
    int n = 0;
    for (TfsParamItem* p : FParams)
        if (!p->IsOptional) ++n;
    return n;
}

std::string TfsCustomVariable::GetFullTypeName() const { return KindText(Kind, TypeName); }

void TfsVariable::SetValue(const Variant& value)
{
    // Only whole numbers, floats and booleans convert what they are given
    // (a report's Value, a variant, takes every printed object's value).
    const bool converts = Kind == stInteger || Kind == stFloat || Kind == stBoolean;
    // An integer item given a varInteger skips conversion. A float item given Integer 3 stores
    // Double 3.0.
    if (!converts || (Kind == stInteger && value.VType() == varInteger)) Value = value;
    else Value = ConvertToKind(Kind, value);
}

// The text goes to Str, not to Value. A non-string value is converted by VarToStr, so 7 is stored
// as "7".
void TfsStringVariable::SetValue(const Variant& value)
{
    TVarType t = value.VType();
    if (t == varString || t == varOleStr) Str = value.RawString();
    else Str = VarToStr(value);
}

TfsParamItem::TfsParamItem(const std::string& name, TfsScriptType kind, const std::string& typeName,
                           bool isOptional, bool isVarParam)
    : TfsCustomVariable(name, kind, typeName), DefValue(Null()), IsOptional(isOptional), IsVarParam(isVarParam)
{
}

void TfsParamItem::SetValue(const Variant& value)
{
    // Unlike TfsVariable, parameters also convert into strings and chars through ValueOfKind.
    if (Kind == stInteger && value.VType() == varInteger) Value = value;
    else Value = ValueOfKind(Kind, value);
}

// ---- routines ------------------------------------------------------------------------------

TfsProcVariable::TfsProcVariable(const std::string& name, TfsScriptType kind, const std::string& typeName,
                                 TfsScript* parent, bool isFunction)
    : TfsCustomVariable(name, kind, typeName), IsFunction(isFunction), LocalScript(new TfsScript(nullptr))
{
    // The local script holds the routine's parameters and locals. Its Parent is the enclosing
    // script, so names resolve locally first and then outward.
    LocalScript->Parent = parent;
    FOwnsParams = false;   // the local script owns the parameters
}

TfsProcVariable::~TfsProcVariable() { delete LocalScript; }

void TfsProcVariable::CollectLocals()
{
    {
        // A non-empty earlier list is moved into FFormerLocals instead of being destroyed.
        if (!FLocals.empty()) FFormerLocals.push_back(std::move(FLocals));
        FLocals.clear();
        // Only plain variables and parameters are collected; string variables are also kept as
        // their derived type. FLocalsCount records the item count at the time of collection.
        for (int i = 0; i < LocalScript->Count(); ++i) {
            TfsCustomVariable* v = LocalScript->Items(i);
            if (auto* sv = dynamic_cast<TfsStringVariable*>(v)) FLocals.push_back({v, sv});
            else if (dynamic_cast<TfsVariable*>(v) || dynamic_cast<TfsParamItem*>(v)) FLocals.push_back({v, nullptr});
        }
        FLocalsCount = LocalScript->Count();
    }
}

Variant TfsProcVariable::GetValue()
{
    // Recursion goes as deep as the stack allows: when this thread's stack
    // runs low, the call continues on its spare stack; when that is used up
    // as well, the script stops with an error instead of overflowing.
    Run();
    return Result();
}

// Int64 and LongWord results always raise, even when small. Other kinds go through AsInt64 and
// raise outside the 32-bit range, so a result of 3000000000 raises.
int32_t TfsProcVariable::ResultIntSlow()
{
    const Variant v = Result();
    const TVarType t = v.VType();
    if (t == varInteger) return int32_t(v.RawInt());
    if (t == varInt64 || t == varLongWord) fs_iinterpreter::RaiseWideOperand(v);
    const int64_t x = v.AsInt64();
    if (x < INT32_MIN || x > INT32_MAX) fs_iinterpreter::RaiseWideOperand(v);
    return int32_t(x);
}

void fs_iinterpreter::RaiseWideOperand(const Variant& value) { throw EWideOperand(fs_itools::SWideOperand, value); }

// Walks outward to the nearest script that is marked as main program. When one is found, it is
// remembered in FMain together with the parent the search started from; when none is found, the
// result is nullptr and FMain is left unchanged.
TfsScript* TfsProcVariable::FindMainScript()
{
    TfsScript* main = LocalScript->Parent;
    while (main && !main->IsMainProgram) main = main->Parent;
    // A script stays the main program once it has run as one.
    if (main) {
        FMain = main;
        FMainFrom = LocalScript->Parent;
    }
    return main;
}

void TfsProcVariable::CallOnSpareStack()
{
    // If the spare stack is also used up, the error message names this routine.
    SpareStack::Run([&] { Call(); }, FormatMsg(fs_itools::SRecursionTooDeep, Name));
}

// ---- helpers -------------------------------------------------------------------------------

Variant TfsArrayHelper::GetValue()
{
    // There is one index parameter per array dimension, and further parameters are ignored. For
    // a[1,2] on a 2-D array the indices are {1,2}; fewer parameters than dimensions is an error.
    const Variant& arr = ParentValue;
    int dims = VarArrayDimCount(arr);
    if (dims == 0) throw Exception(SArrayRequired);
    if (Count() < dims) throw Exception(SNotEnoughParams);
    std::vector<int> idx(static_cast<size_t>(dims));
    for (int i = 0; i < dims; ++i) idx[size_t(i)] = Params(i)->Value.AsInteger();
    return VarArrayGet(arr, idx);
}

void TfsArrayHelper::SetValue(const Variant& value)
{
    // Without a ParentItem there is nothing to write back to, so the assignment is dropped.
    if (!ParentItem) return;
    ParentValue.Clear();   // no second reference: the element is written in place
    // The dimension count is read from the item itself, because ParentValue was just cleared.
    int dims = VarArrayDimCount(ParentItem->Value);
    if (dims == 0) throw Exception(SArrayRequired);
    if (Count() < dims) throw Exception(SNotEnoughParams);
    std::vector<int> idx(static_cast<size_t>(dims));
    for (int i = 0; i < dims; ++i) idx[size_t(i)] = Params(i)->Value.AsInteger();
    // An element of a typed array holds a value of its element type.
    const Variant element = ValueOfKind(Kind, value);
    // Variables and parameters are written directly in Value. Other items are read, changed and
    // stored back through their own GetValue and SetValue.
    if (dynamic_cast<TfsVariable*>(ParentItem) || dynamic_cast<TfsParamItem*>(ParentItem)) {
        VarArrayPut(ParentItem->Value, element, idx);
    } else {
        Variant a = ParentItem->GetValue();
        VarArrayPut(a, element, idx);
        ParentItem->SetValue(a);
    }
}

// A single required Index parameter; reading it yields one character.
TfsStringHelper::TfsStringHelper() : TfsCustomHelper("__StringHelper", stChar, "Char")
{
    AddParam(new TfsParamItem("Index", stInteger, "Integer", false, false));
}

Variant TfsStringHelper::GetValue()
{
    return Variant(fs_iansi::CharAt(VarToStr(ParentValue), Params(0)->Value.AsInteger()));
}

void TfsStringHelper::SetValue(const Variant& value)
{
    std::string s = VarToStr(ParentValue);
    // The whole changed string is written back to ParentItem; without one, the change is lost.
    fs_iansi::PutCharAt(s, Params(0)->Value.AsInteger(), VarToStr(value));
    if (ParentItem) ParentItem->SetValue(Variant(s));
}

// Published properties are read through RTTI by property kind; others go through OnGetValue with
// the upper-case name. If neither applies, the result is Null. A char property becomes the UTF-8
// text of its code point, and an object property becomes a handle.
Variant TfsPropertyHelper::GetValue()
{
    TObject* inst = CheckedInstance(ParentValue, HostClass, Name);
    Variant r = Null();
    if (IsPublished && PropInfo) {
        const TPropInfo* p = PropInfo;
        switch (p->Kind) {
        case tkChar:
        case tkWChar: {
            std::string s;
            AppendCodePoint(s, uint32_t(GetOrdProp(inst, p)));
            r = Variant(s);
            break;
        }
        case tkFloat: r = Variant(GetFloatProp(inst, p)); break;
        case tkString:
        case tkLString:
        case tkWString: r = Variant(GetStrProp(inst, p)); break;
        case tkVariant: r = GetVariantProp(inst, p); break;
        case tkInteger:
        case tkEnumeration:
        case tkSet: r = Variant(int(GetOrdProp(inst, p))); break;
        case tkInt64: r = Variant::FromInt64(GetOrdProp(inst, p)); break;
        case tkClass: r = ObjectToVar(GetObjectProp(inst, p)); break;
        default: break;
        }
    } else if (OnGetValue) {
        r = OnGetValue(inst, HostClass, UpperName);
    }
    // Results of boolean properties are normalised to true or false unless they are null or empty.
    if (Kind == stBoolean && !r.IsNull() && !r.IsEmpty()) r = Variant(r.AsBoolean());
    return r;
}

void TfsPropertyHelper::SetValue(const Variant& scriptValue)
{
    // Writing a read-only property is ignored rather than reported.
    if (IsReadOnly) return;
    const Variant value = fs_iansi::ValueToHost(scriptValue);
    TObject* inst = CheckedInstance(ParentValue, HostClass, Name);
    if (IsPublished && PropInfo) {
        const TPropInfo* p = PropInfo;
        switch (p->Kind) {
        case tkChar:
        case tkWChar: {
            std::u16string u = Utf8ToUtf16(VarToStr(value));
            // Stores the first UTF-16 code unit of the text; an empty string stores 0.
            SetOrdProp(inst, p, u.empty() ? 0 : int64_t(u[0]));
            break;
        }
        case tkFloat: SetFloatProp(inst, p, value.AsDouble()); break;
        case tkString:
        case tkLString:
        case tkWString: SetStrProp(inst, p, VarToStr(value)); break;
        case tkVariant: SetVariantProp(inst, p, value); break;
        // VarToObject lets nil clear the property and throws for a stale handle.
        case tkClass: SetObjectProp(inst, p, VarToObject(value)); break;
        case tkEnumeration:
            if (SameName(p->TypeName, "Boolean")) {
                SetOrdProp(inst, p, value.AsBoolean() ? 1 : 0);
                break;
            }
            SetOrdProp(inst, p, value.AsInt64());
            break;
        default: SetOrdProp(inst, p, value.AsInt64()); break;
        }
    } else if (OnSetValue) {
        OnSetValue(inst, HostClass, UpperName, value);
    }
}

TfsMethodHelper::TfsMethodHelper(const std::string& syntax, TfsScript* script)
    : TfsCustomHelper("", stVariant, ""), Syntax(syntax)
{
    // The name and the parameter items come from parsing the declaration text; UpperName is the
    // name that handlers receive.
    ParseDeclaration(syntax, script, this);
    UpperName = Upper(Name);
}

// Parameters are passed by reference, so the handler can change them for var parameters. Unless
// PassesBytes is set, script values are first converted for the host.
Variant TfsMethodHelper::Call(const std::string& name, TfsParams& params, TObject* instance, TClass cls)
{
    if (!PassesBytes)
        for (Variant& p : params) p = fs_iansi::ValueToHost(p);
    return OnCall(instance, cls, name, params);
}

// Without a handler the value is 0. There are three receiver cases: a NilSafe method accepts a
// dead or nil instance as nullptr; a constructor needs a class reference, which may name a
// subclass; every other method needs a live instance of HostClass.
Variant TfsMethodHelper::GetValue()
{
    if (!OnCall) return Variant(0);
    TObject* inst = nullptr;
    TClass cls = HostClass;
    if (HostClass && NilSafe) {
        int64_t h = HandleOfVar(ParentValue);
        inst = ResolveLive(h);
    } else if (HostClass) {
        if (Kind == stConstructor) {
            TClass named = VarToClassRef(ParentValue);
            if (!named) throw Exception(std::string(SClassRequired) + ": " + Name);
            cls = named;
        } else {
            inst = CheckedInstance(ParentValue, HostClass, Name);
        }
    }
    TfsParams params;
    params.reserve(FParams.size());
    for (TfsParamItem* p : FParams) params.push_back(p->Value);
    // An index property read such as Items[2] calls "ITEMS.GET" with the parameters [2].
    Variant r = Call(IsIndexMethod ? UpperName + ".GET" : UpperName, params, inst, cls);
    if (Kind == stConstructor) MarkScriptCreated(r);
    // Only var parameters take back what the handler left in the parameter list.
    for (size_t i = 0; i < FParams.size() && i < params.size(); ++i)
        if (FParams[i]->IsVarParam) FParams[i]->Value = params[i];
    return r;
}

// Only index properties can be assigned. Items[2] := x calls "ITEMS.SET" with [2, x], the value
// being the last parameter.
void TfsMethodHelper::SetValue(const Variant& value)
{
    if (!IsIndexMethod || !OnCall) return;
    TObject* inst = HostClass ? CheckedInstance(ParentValue, HostClass, Name) : nullptr;
    TfsParams params;
    for (TfsParamItem* p : FParams) params.push_back(p->Value);
    params.push_back(value);
    Call(UpperName + ".SET", params, inst, HostClass);
}

void TfsEventHelper::SetValue(const Variant& value)
{
    TObject* inst = CheckedInstance(ParentValue, HostClass, Name);
    const TPropInfo* prop = GetPropInfo(inst, Name);
    if (!prop || prop->Kind != tkMethod) throw Exception(std::string(SIdUndeclared) + "'" + Name + "'");
    std::string text = VarToStr(value);
    // "0" (nil) or empty text detaches the handler and drops its adapter. Any other text is the
    // name of a script routine.
    if (text == "0" || text.empty()) {
        SetMethodProp(inst, prop, std::any());
        GlobalEventList().RemoveEvent(inst, prop->Name);
        return;
    }
    TfsCustomVariable* item = Script ? Script->Find(text) : nullptr;
    auto* proc = dynamic_cast<TfsProcVariable*>(item);
    // Routines of the languages without procedures (a JScript function)
    // declare no result type and handle events; a typed function does not.
    if (!proc || (proc->IsFunction && !proc->TypeName.empty())) throw Exception(SEventError);
    // Without an adapter factory no handler is installed, and the assignment has no effect.
    if (!EventClass) return;
    TfsCustomEvent* adapter = EventClass(inst, proc);
    adapter->EventName = prop->Name;
    // The adapter this one replaces is freed, so re-assigning leaks nothing.
    GlobalEventList().RemoveEvent(inst, prop->Name);
    GlobalEventList().Add(adapter);
    adapter->Install(prop);
}

// ---- classes ----------------------------------------------------------------------------------

TfsClassVariable::TfsClassVariable(TClass classType, const std::string& ancestorName, TfsScript* script)
    : TfsCustomVariable(classType->Name, stClass, classType->Name), AncestorName(ancestorName),
      HostClass(classType), Script(script)
{
    // The optional Instance parameter receives the argument when the class name is used with one.
    auto* cast = new TfsParamItem("Instance", stVariant, "", true, false);
    AddParam(cast);
    AddPublishedProperties();
}

TfsClassVariable::~TfsClassVariable()
{
    for (TfsCustomHelper* m : FMembers) delete m;
}

// An argument given is returned once and then reset, so the next bare use of the class name yields
// the class reference again.
Variant TfsClassVariable::GetValue()
{
    Variant cast = Params(0)->Value;
    Params(0)->Value = Null();
    if (cast.IsNull()) return ClassRefToVar(HostClass);
    return cast;
}

// Method-typed properties are skipped; events are added through AddEvent. A Boolean enumeration
// becomes a boolean kind, sets become enumerations, and object properties take their class name as
// the type name.
void TfsClassVariable::AddPublishedProperties()
{
    for (const TPropInfo* p : GetPropList(HostClass)) {
        if (p->Kind == tkMethod) continue;
        TfsScriptType kind = stInteger;
        std::string typeName = p->TypeName;
        switch (p->Kind) {
        case tkChar:
        case tkWChar: kind = stChar; break;
        case tkEnumeration: kind = SameName(p->TypeName, "Boolean") ? stBoolean : stEnum; break;
        case tkFloat: kind = stFloat; break;
        case tkString:
        case tkLString:
        case tkWString: kind = stString; break;
        case tkSet: kind = stEnum; break;
        case tkClass:
            kind = stClass;
            if (p->PropClass) typeName = p->PropClass->Name;
            break;
        case tkVariant: kind = stVariant; break;
        default: kind = stInteger; break;
        }
        auto* h = new TfsPropertyHelper(p->Name, kind, typeName);
        h->HostClass = HostClass;
        h->PropInfo = p;
        h->IsPublished = true;
        h->IsReadOnly = !p->IsWritable();
        h->UpperName = Upper(p->Name);
        FMembers.push_back(h);
    }
}

// The first word is replaced. "constructor Create(AOwner: TComponent)" becomes "function
// Create(AOwner: TComponent): Constructor", whose result type gives the constructor kind; text
// without a space becomes "function Create: Constructor".
void TfsClassVariable::AddConstructor(const std::string& syntax, TfsCallMethodEvent handler)
{
    size_t sp = syntax.find(' ');
    std::string s = "function" + (sp == std::string::npos ? std::string(" Create") : syntax.substr(sp)) +
                    ": Constructor";
    AddMethod(s, std::move(handler));
}

void TfsClassVariable::AddMethod(const std::string& syntax, TfsCallMethodEvent handler)
{
    auto* m = new TfsMethodHelper(syntax, Script);
    m->HostClass = HostClass;
    m->OnCall = std::move(handler);
    FMembers.push_back(m);
}

void TfsClassVariable::AddEvent(const std::string& name, TfsEventClass eventClass)
{
    auto* e = new TfsEventHelper(name, stString, "");
    e->HostClass = HostClass;
    e->EventClass = std::move(eventClass);
    FMembers.push_back(e);
}

// The property is read-only exactly when no setter is given.
void TfsClassVariable::AddProperty(const std::string& name, const std::string& typeName,
                                   TfsGetValueEvent getHandler, TfsSetValueEvent setHandler)
{
    auto* p = new TfsPropertyHelper(name, TypeKindOfName(typeName, Script), typeName);
    p->HostClass = HostClass;
    p->OnGetValue = std::move(getHandler);
    p->OnSetValue = std::move(setHandler);
    p->IsReadOnly = !p->OnSetValue;
    p->UpperName = Upper(name);
    FMembers.push_back(p);
}

TfsMethodHelper* TfsClassVariable::MakeIndexProperty(const std::string& name, const std::string& indexTypes,
                                                     const std::string& typeName, TfsCallMethodEvent handler,
                                                     bool readOnly)
{
    // Each non-empty type in the comma list becomes a parameter. "Integer, String" yields "(p0:
    // Integer; p1: String)", and an empty list yields "()".
    std::string params;
    size_t start = 0;
    int n = 0;
    while (start <= indexTypes.size()) {
        size_t c = indexTypes.find(',', start);
        std::string t = Trim(indexTypes.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (!t.empty()) {
            if (n) params += "; ";
            params += "p" + std::to_string(n++) + ": " + t;
        }
        if (c == std::string::npos) break;
        start = c + 1;
    }
    auto* m = new TfsMethodHelper("function " + name + "(" + params + "): " + typeName, Script);
    m->HostClass = HostClass;
    m->OnCall = std::move(handler);
    m->IsIndexMethod = true;
    m->IsReadOnly = readOnly;
    FMembers.push_back(m);
    return m;
}

void TfsClassVariable::AddIndexProperty(const std::string& name, const std::string& indexTypes,
                                        const std::string& typeName, TfsCallMethodEvent handler, bool readOnly)
{
    MakeIndexProperty(name, indexTypes, typeName, std::move(handler), readOnly);
}

void TfsClassVariable::AddDefaultProperty(const std::string& name, const std::string& indexTypes,
                                          const std::string& typeName, TfsCallMethodEvent handler, bool readOnly)
{
    // Subclasses take this default from their ancestor only when they are added later, as AddClass
    // copies it at that time.
    DefaultProperty = MakeIndexProperty(name, indexTypes, typeName, std::move(handler), readOnly);
}

// Own members shadow those of ancestors. Ancestors are found by name through the class's script
// and its parents, and the walk stops when the ancestor name leads back to the same class.
TfsCustomHelper* TfsClassVariable::FindMember(const std::string& name) const
{
    for (const TfsClassVariable* c = this; c;) {
        for (TfsCustomHelper* m : c->FMembers)
            if (SameName(m->Name, name)) return m;
        if (c->AncestorName.empty() || !c->Script) break;
        const TfsClassVariable* next = c->Script->FindClass(c->AncestorName);
        if (next == c) break;
        c = next;
    }
    return nullptr;
}

// ---- event adapters -------------------------------------------------------------------------------

TfsParams TfsCustomEvent::CallHandler(const TfsParams& args)
{
    // Missing arguments become Null and extra ones are ignored. The result is the argument list
    // with the handler's final parameter values written over it, converted for the host. A handler
    // that is already running is not entered again, and the arguments come back unchanged.
    TfsParams result = args;
    // The routine may free the object and with it this adapter: nothing of
    // the adapter is touched once it has run.
    TfsProcVariable* handler = Handler;
    if (!handler || handler->IsRunning) return result;
    int n = handler->Count();
    for (int i = 0; i < n; ++i) handler->Params(i)->SetValue(i < int(args.size()) ? args[size_t(i)] : Null());
    // The depth is lowered on both the normal and the exception path, so a failing handler cannot
    // leave later frees deferred.
    ++GEventDepth;
    try {
        handler->GetValue();
    } catch (...) {
        --GEventDepth;
        throw;
    }
    --GEventDepth;
    for (int i = 0; i < n && i < int(result.size()); ++i)
        result[size_t(i)] = fs_iansi::ValueToHost(handler->Params(i)->GetValue());
    return result;
}

// A weak reference makes a host event that fires after the adapter is deleted do nothing.
void TfsNotifyEvent::Install(const TPropInfo* prop)
{
    TWeakRef<TfsCustomEvent> self(this);
    SetMethodProp(Instance, prop, std::any(TNotifyEvent([self](TObject* sender) {
                      if (TfsCustomEvent* e = self.Get()) e->CallHandler({ObjectToVar(sender)});
                  })));
}

TfsEventList::~TfsEventList()
{
    for (TfsCustomEvent* e : FItems) delete e;
}

// Walking from the end lets erasing an entry skip none of the others; every matching adapter is
// deleted.
void TfsEventList::RemoveInstance(TObject* instance)
{
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i]->Instance == instance) {
            delete FItems[i];
            FItems.erase(FItems.begin() + long(i));
        }
}

void TfsEventList::RemoveEvent(TObject* instance, const std::string& eventName)
{
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i]->Instance == instance && SameName(FItems[i]->EventName, eventName)) {
            delete FItems[i];
            FItems.erase(FItems.begin() + long(i));
        }
}

// An adapter goes when its handler's local script has the given script among its ancestors, which
// includes routines nested in routines of that script.
void TfsEventList::RemoveScript(TfsScript* script)
{
    for (size_t i = FItems.size(); i-- > 0;) {
        TfsScript* s = FItems[i]->Handler ? FItems[i]->Handler->LocalScript : nullptr;
        while (s && s != script) s = s->Parent;
        if (s) {
            delete FItems[i];
            FItems.erase(FItems.begin() + long(i));
        }
    }
}

// ---- TfsScript ------------------------------------------------------------------------------------

namespace {
// Every script gets its own string helper and an array helper with up to three indices, of which
// only the first is required.
void AddBuiltInHelpers(TfsScript* s)
{
    s->Add("__StringHelper", new TfsStringHelper);
    auto* ah = new TfsArrayHelper("__ArrayHelper", stVariant, "");
    ah->AddParam(new TfsParamItem("Index1", stVariant, "", false, false));
    ah->AddParam(new TfsParamItem("Index2", stVariant, "", true, false));
    ah->AddParam(new TfsParamItem("Index3", stVariant, "", true, false));
    s->Add("__ArrayHelper", ah);
}
}  // namespace

TfsScript::TfsScript(TComponent* owner) : TComponent(owner), FLines(std::make_unique<TStringList>())
{
    ItemsChanged();
    // The global script is built while GGlobalScript is still null, so it is the one script
    // without a parent here.
    Parent = GGlobalScript;
    AddBuiltInHelpers(this);
}

// Adapters bound to this script's routines are removed before those routines are deleted.
TfsScript::~TfsScript()
{
    ItemsChanged();
    if (GEventList) GEventList->RemoveScript(this);
    // The program goes first: its statements refer to the items.
    FMainProgram.reset();
    for (auto& e : FItems) delete e.Item;
}

// The table stays sorted by upper-case key. upper_bound places a duplicate key after the existing
// ones, so FindLocal's lower_bound still finds the first one added. The script's current Registrar
// is stamped on the item so RemoveItems can find it later.
void TfsScript::Add(const std::string& name, TfsCustomVariable* item)
{
    std::string key = Upper(name);
    auto it = std::upper_bound(FItems.begin(), FItems.end(), key,
                               [](const std::string& k, const Entry& e) { return k < e.Key; });
    FItems.insert(it, Entry{key, item});
    ItemsChanged();
    item->Registrar = Registrar;
}

// The item is only unlinked, not deleted; the caller becomes responsible for it.
void TfsScript::Remove(TfsCustomVariable* item)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Item == item) {
            FItems.erase(FItems.begin() + long(i));
            ItemsChanged();
            return;
        }
}

// A case-insensitive binary search within this script only.
TfsCustomVariable* TfsScript::FindLocal(const std::string& name) const
{
    std::string key = Upper(name);
    auto it = std::lower_bound(FItems.begin(), FItems.end(), key,
                               [](const Entry& e, const std::string& k) { return e.Key < k; });
    if (it != FItems.end() && it->Key == key) return it->Item;
    return nullptr;
}

// Searches this script, then each parent in turn, ending at the global script.
TfsCustomVariable* TfsScript::Find(const std::string& name) const
{
    for (const TfsScript* s = this; s; s = s->Parent)
        if (TfsCustomVariable* v = s->FindLocal(name)) return v;
    return nullptr;
}

TfsClassVariable* TfsScript::FindClass(const std::string& name) const
{
    return dynamic_cast<TfsClassVariable*>(Find(name));
}

// A registered class with the right name but a different host type is skipped, and the walk goes
// on to the host parent class.
TfsClassVariable* TfsScript::FindClassByType(TClass c) const
{
    for (TClass k = c; k; k = k->Parent)
        if (TfsClassVariable* cv = FindClass(k->Name))
            if (cv->HostClass == k) return cv;
    return nullptr;
}

// Checks the host hierarchy first, then follows the registered ancestor names, whose host classes
// may lie outside it.
bool TfsScript::ClassInheritsFrom(TClass c, TClass ancestor) const
{
    if (!c || !ancestor) return false;
    if (c->InheritsFrom(ancestor)) return true;
    TfsClassVariable* cv = FindClassByType(c);
    // Bounded: a registration naming an ancestor registered after it must not loop.
    for (int depth = 0; cv && depth < 64; ++depth) {
        if (cv->HostClass->InheritsFrom(ancestor)) return true;
        if (cv->AncestorName.empty()) break;
        cv = FindClass(cv->AncestorName);
    }
    return false;
}

void TfsScript::SetMainProgram(std::unique_ptr<TfsStatement> statement) { FMainProgram = std::move(statement); }

// The items are swapped out of the table before they are deleted, so the table is already empty
// while they are destroyed. The built-in helpers are then added again.
void TfsScript::Clear()
{
    if (GEventList) GEventList->RemoveScript(this);
    SetMainProgram(nullptr);
    FCodeLines.clear();
    std::vector<Entry> items;
    items.swap(FItems);
    ItemsChanged();
    for (auto& e : items) delete e.Item;
    AddBuiltInHelpers(this);
}

// Items are unlinked first and deleted afterwards, so the table never holds a deleted item.
void TfsScript::RemoveItems(TObject* owner)
{
    std::vector<TfsCustomVariable*> doomed;
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i].Item->Registrar == owner) {
            doomed.push_back(FItems[i].Item);
            FItems.erase(FItems.begin() + long(i));
            ItemsChanged();
        }
    for (auto* v : doomed) delete v;
}

void TfsScript::ClearItems(TObject* owner)
{
    if (GEventList) GEventList->RemoveScript(this);
    SetMainProgram(nullptr);
    RemoveItems(owner);
    FCodeLines.clear();
}

// Gives nullptr when the name is visible anywhere in the chain, including the global script.
TfsTypeVariable* TfsScript::AddType(const std::string& name, TfsScriptType kind)
{
    if (Find(name)) return nullptr;
    auto* t = new TfsTypeVariable(name, kind, name);
    Add(name, t);
    return t;
}

TfsClassVariable* TfsScript::AddClass(TClass classType, const std::string& ancestorName)
{
    if (!classType || Find(classType->Name)) return nullptr;
    auto* c = new TfsClassVariable(classType, ancestorName, this);
    // The class takes over its ancestor's default indexed property.
    if (TfsClassVariable* anc = FindClass(ancestorName)) c->DefaultProperty = anc->DefaultProperty;
    Add(classType->Name, c);
    return c;
}

TfsVariable* TfsScript::AddConst(const std::string& name, const std::string& typeName, const Variant& value)
{
    TfsVariable* v = AddVariable(name, typeName, value);
    // The flag is set after AddVariable has stored the value, so the initial assignment still goes
    // through.
    if (v) v->IsReadOnly = true;
    return v;
}

TfsVariable* TfsScript::AddVariable(const std::string& name, const std::string& typeName, const Variant& value)
{
    if (Find(name)) return nullptr;
    TfsScriptType kind = TypeKindOfName(typeName, this);
    // String and char types get a string variable, whose text lives in Str. The initial value is
    // converted by SetValue, so "Double" with 1 stores 1.0.
    TfsVariable* v = (kind == stString || kind == stChar) ? new TfsStringVariable(name, kind, typeName)
                                                           : new TfsVariable(name, kind, typeName);
    v->SetValue(value);
    Add(name, v);
    return v;
}

TfsVariable* TfsScript::AddObject(const std::string& name, TObject* object)
{
    // The type name is the object's runtime class; a null object gets "TObject" and the value 0.
    return AddVariable(name, object ? object->ClassName() : "TObject", ObjectToVar(object));
}

namespace {
// "Red, Green, Blue" gives 0, 1 and 2 as an enumeration, or 1, 2 and 4 as a set. Empty names are
// skipped without using up a value. The type name itself is added as an enumeration item.
void AddEnumValues(TfsScript* s, const std::string& typeName, const std::string& names, bool isSet)
{
    auto* t = new TfsVariable(typeName, stEnum, typeName);
    s->Add(typeName, t);
    int64_t value = isSet ? 1 : 0;
    size_t start = 0;
    while (start <= names.size()) {
        size_t c = names.find(',', start);
        std::string n = Trim(names.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (!n.empty()) {
            auto* v = new TfsVariable(n, stEnum, typeName);
            v->Value = Variant(int(value));
            v->IsReadOnly = true;
            s->Add(n, v);
            value = isSet ? value * 2 : value + 1;
        }
        if (c == std::string::npos) break;
        start = c + 1;
    }
}
}  // namespace

void TfsScript::AddEnum(const std::string& typeName, const std::string& names)
{
    AddEnumValues(this, typeName, names, false);
}

void TfsScript::AddEnumSet(const std::string& typeName, const std::string& names)
{
    AddEnumValues(this, typeName, names, true);
}

TfsMethodHelper* TfsScript::AddMethod(const std::string& syntax, TfsCallMethodEvent handler,
                                      const std::string& category, const std::string& description)
{
    auto* m = new TfsMethodHelper(syntax, this);
    m->OnCall = std::move(handler);
    m->Category = category;
    // When no description is given, the parsed name is used.
    m->Description = description.empty() ? m->Name : description;
    Add(m->Name, m);
    return m;
}

TStrings* TfsScript::Lines() const { return FLines.get(); }

void TfsScript::SetLines(TStrings* value)
{
    if (value) FLines->Assign(value);
    else FLines->Clear();
}

void TfsScript::SetText(const std::string& text) { FLines->SetText(text); }

bool TfsScript::Compile()
{
    ErrorMessage.clear();
    ErrorPosition.clear();
    ErrorUnit.clear();
    // The parser records errors in ErrorMessage. The program is built only when the tree was
    // built, and success means that no message was left.
    TfsILParser parser(this);
    parser.SelectLanguage(FSyntaxType);
    if (parser.BuildProgramTree(FLines->Text())) parser.BuildProgram();
    bool ok = ErrorMessage.empty();
    if (ok) ErrorPosition.clear();
    return ok;
}

void TfsScript::Execute()
{
    // The run flags are cleared before, after and on exception. IsMainProgram stays set, marking
    // this script as a main program for FindMainScript.
    ExitRequested = Terminated = BreakRequested = ContinueRequested = false;
    IsRunning = true;
    IsMainProgram = true;
    try {
        if (FMainProgram) FMainProgram->Execute();
    } catch (...) {
        ExitRequested = Terminated = BreakRequested = ContinueRequested = false;
        IsRunning = false;
        throw;
    }
    ExitRequested = Terminated = BreakRequested = ContinueRequested = false;
    IsRunning = false;
}

Variant TfsScript::CallFunction(const std::string& name, const Variant& params)
{
    // Only routines of this script itself are found, not those of parents. An unknown name gives
    // Null.
    auto* proc = dynamic_cast<TfsProcVariable*>(FindLocal(name));
    if (!proc) return Null();
    // Array elements map from the low bound: for bounds 10..11, the elements go to parameters 0
    // and 1. More elements than parameters raise EListError, and a non-array leaves the parameters
    // as they were.
    if (params.IsArray()) {
        int lo = VarArrayLowBound(params, 1), hi = VarArrayHighBound(params, 1);
        for (int i = lo; i <= hi; ++i) {
            int k = i - lo;
            if (k >= proc->Count()) throw EListError(FormatMsg(SListIndex, std::to_string(k)));
            proc->Params(k)->SetValue(VarArrayGet(params, {i}));
        }
    }
    return fs_iansi::ValueToHost(proc->GetValue());
}

// After the call, each array slot that has a matching parameter receives that parameter's final
// value, so changes to var parameters reach the host.
Variant TfsScript::CallFunctionVar(const std::string& name, Variant& params)
{
    auto* proc = dynamic_cast<TfsProcVariable*>(FindLocal(name));
    if (!proc) return Null();
    Variant r = CallFunction(name, params);
    if (params.IsArray()) {
        int lo = VarArrayLowBound(params, 1), hi = VarArrayHighBound(params, 1);
        for (int i = lo; i <= hi && i - lo < proc->Count(); ++i)
            VarArrayPut(params, fs_iansi::ValueToHost(proc->Params(i - lo)->GetValue()), {i});
    }
    return r;
}

Variant TfsScript::Evaluate(const std::string& expression)
{
    // The temporary script's parent is the running script when there is one, so the expression
    // sees the current locals.
    TfsScript temp(nullptr);
    temp.Parent = RunningScript ? RunningScript : this;
    // This script's line handler is removed for the duration and restored by Restore's destructor,
    // even when the call throws.
    TfsRunLineEvent saved = std::move(OnRunLine);
    OnRunLine = nullptr;
    struct Restore {
        TfsScript* s;
        TfsRunLineEvent& saved;
        ~Restore() { s->OnRunLine = std::move(saved); }
    } restore{this, saved};
    temp.SetSyntaxType("PascalScript");
    temp.SetText("function __f__: Variant; begin Result := " + expression + " end; begin end.");
    // A compile error is returned as the result text instead of being thrown.
    if (!temp.Compile()) return Variant(temp.ErrorMessage);
    return temp.CallFunction("__f__", Null());
}

bool TfsScript::HasRunLineHandler() const
{
    for (const TfsScript* s = this; s; s = s->Parent)
        if (s->OnRunLine) return true;
    return false;
}

// Only the nearest handler in the parent chain is called, with this script as the sender.
void TfsScript::RunLine(const std::string& unitName, const std::string& sourcePos)
{
    for (TfsScript* s = this; s; s = s->Parent)
        if (s->OnRunLine) {
            s->OnRunLine(this, unitName, sourcePos);
            return;
        }
}

// Lists only routines declared directly in this script.
std::vector<TfsProcVariable*> TfsScript::Procs() const
{
    std::vector<TfsProcVariable*> r;
    for (auto& e : FItems)
        if (auto* p = dynamic_cast<TfsProcVariable*>(e.Item)) r.push_back(p);
    return r;
}

void TfsScript::Terminate()
{
    ExitRequested = true;
    Terminated = true;
    // Each routine's local script is terminated in turn, which reaches nested routines as well.
    for (TfsProcVariable* p : Procs()) p->LocalScript->Terminate();
}

// Keeps, per unit, a comma-enclosed list of line numbers taken from the part before the colon.
// "12:5" starts ",12,", and "14:1" extends it to ",12,14,". A line already listed is not added
// again.
void TfsScript::AddCodeLine(const std::string& unitName, const std::string& sourcePos)
{
    std::string line = sourcePos.substr(0, sourcePos.find(':'));
    for (auto& e : FCodeLines)
        if (e.first == unitName) {
            if (e.second.find("," + line + ",") == std::string::npos) e.second += line + ",";
            return;
        }
    FCodeLines.push_back({unitName, "," + line + ","});
}

bool TfsScript::IsExecutableLine(int line, const std::string& unitName) const
{
    for (auto& e : FCodeLines)
        if (e.first == unitName) return e.second.find("," + std::to_string(line) + ",") != std::string::npos;
    return false;
}
