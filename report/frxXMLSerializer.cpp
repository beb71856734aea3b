/*
 * Converts report components to and from the XML element tree. Writing turns each component's
 * published properties into one attribute text per element and recurses over its children. Reading
 * splits those texts and sets properties by their kind. Component references are queued as fixups
 * and resolved only after the whole tree is read, and Loaded runs on the created components after
 * that, so the order is ReadItem, FixupReferences, Loaded. Errors from single properties go into a
 * sorted, duplicate-free list and reading goes on; only "Invalid file format" stops a read. Owner
 * is set by the first call when it is unset, and reference names are taken relative to it in both
 * directions.
 */
#include "frxXMLSerializer.h"

#include "frxClass.h"
#include "frxFiler.h"
#include "frxRes.h"
#include "frxUtils.h"
#include "frxXML.h"

#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Variants.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

using namespace frxXML;

namespace {

// Brackets the being-written flag of a component.
class TWritingScope {
public:
    // Objects that are not TfrxComponent are left untouched.
    explicit TWritingScope(TObject* obj) : FComp(DynamicCast<TfrxComponent>(obj))
    {
        if (FComp) {
            FWas = FComp->IsWriting();
            FComp->SetIsWriting(true);
        }
    }
    // Restores the earlier value rather than clearing it, so a nested WriteProperties call on a
    // sub-object leaves the flag set by an outer call as it was.
    ~TWritingScope()
    {
        if (FComp) FComp->SetIsWriting(FWas);
    }
private:
    TfrxComponent* FComp;
    bool FWas = false;
};

// The published properties of a class, in the order they are written,
// gathered once: class records live as long as the program, and their
// properties never change once defined. Every object written asks for them
// (the layout is written whole at every run of a report).
const std::vector<PPropInfo>& PropList(TClass c)
{
    // Allocated and never deleted, so the lock and the map stay usable for the whole life of the
    // process.
    static std::mutex* lock = new std::mutex;
    static auto* lists = new std::unordered_map<TClass, std::vector<PPropInfo>>;
    {
        std::lock_guard<std::mutex> g(*lock);
        auto it = lists->find(c);
        if (it != lists->end()) return it->second;
    }
    // Gathered outside the lock: defining a class's properties takes locks of its own.
    std::vector<PPropInfo> list = GetPropList(c);
    std::lock_guard<std::mutex> g(*lock);
    // If another thread stored the same class meanwhile, emplace keeps that list and drops this
    // one. References to map elements survive a rehash, so the returned reference stays valid.
    return lists->emplace(c, std::move(list)).first->second;
}

std::string StringListText(TStrings* list)
{
    std::string t = list->Text();
    // Text() ends every line with CRLF; the last one is dropped, so lines "a" and "b" give
    // "a\r\nb". ReadProperty puts it back.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
    return t;
}

}  // namespace

TfrxXMLSerializer::TfrxXMLSerializer(TStream* stream)
    : FStream(stream), FErrors(std::make_unique<TStringList>())
{
    frxClass::Initialize();
    // Sorted with duplicates ignored, so a message repeated by many objects is listed once.
    FErrors->SetSorted(true);
    FErrors->SetDuplicates(dupIgnore);
}

TfrxXMLSerializer::~TfrxXMLSerializer() = default;

void TfrxXMLSerializer::AddError(const std::string& msg) { FErrors->Add(msg); }

// ---- writing ------------------------------------------------------------------------

std::string TfrxXMLSerializer::WriteProperties(TObject* obj, const std::string& prefix)
{
    if (!obj) return std::string();
    TWritingScope scope(obj);
    std::string result;
    const bool isComponent = obj->Is<TComponent>();
    // Empty values are left out entirely; the string case in ReadProperty relies on this.
    auto add = [&](const std::string& name, const std::string& value) {
        if (value.empty()) return;
        result += ' ';
        result += prefix;
        result += name;
        result += "=\"";
        result += value;
        result += '"';
    };
    for (PPropInfo info : PropList(obj->ClassType())) {
        // The Name of a component is not written here; WriteItem puts it first on its own.
        if (isComponent && SameText(info->Name, "Name")) continue;
        if (info->Stored && !info->Stored(obj)) continue;
        switch (info->Kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        case tkSet: {
            int64_t v = info->GetOrd(obj);
            // Values equal to the declared default are skipped unless SerializeDefaultValues is
            // set.
            if (SerializeDefaultValues || !info->HasDefault || v != info->Default)
                add(info->Name, IntToStr(v));
            break;
        }
        case tkEnumeration: {
            int64_t v = info->GetOrd(obj);
            if (SerializeDefaultValues || !info->HasDefault || v != info->Default)
                add(info->Name, info->TypeInfo ? GetEnumName(info->TypeInfo, int(v)) : IntToStr(v));
            break;
        }
        // Floats have no default check and are always written.
        case tkFloat: add(info->Name, FloatToStr(info->GetFloat(obj))); break;
        case tkString:
        case tkLString:
        case tkWString: add(info->Name, EncodeXMLText(info->GetStr(obj))); break;
        case tkVariant: add(info->Name, EncodeXMLText(VarToStr(info->GetVar(obj)))); break;
        case tkClass: {
            TObject* value = info->GetObj(obj);
            if (!value) break;
            if (auto* list = DynamicCast<TStrings>(value)) {
                // String lists go through no emptiness check, so an empty list still gives
                // Name.Text="".
                result += " " + prefix + info->Name + ".Text=\"" +
                          EncodeXMLText(StringListText(list)) + "\"";
            } else if (auto* comp = DynamicCast<TComponent>(value)) {
                // The reference is written as a name relative to Owner, which FixupReferences
                // resolves back on reading.
                add(info->Name, frxUtils::GetReferenceName(Owner, comp));
            } else {
                // A nested object is flattened with a dotted prefix, e.g. a Font sub-object gives
                // Font.Size="10".
                result += WriteProperties(value, prefix + info->Name + ".");
            }
            break;
        }
        default: break;
        }
    }
    if (auto* bin = dynamic_cast<IfrxBinaryProps*>(obj)) {
        std::string bytes = frxFiler::WriteBinaryProps(bin, Owner);
        // Binary properties are written as hex text under PropData, only when there are bytes.
        if (!bytes.empty()) result += " " + prefix + "PropData=\"" + frxUtils::BytesToHexText(bytes) + "\"";
    }
    return result;
}

void TfrxXMLSerializer::WriteItem(TfrxComponent* c, TfrxXMLItem* item, bool saveChildren)
{
    item->Name = c->ClassName();
    // The element's attribute text always begins with Name, followed by the other properties; each
    // child gets a new child element.
    item->Text = "Name=\"" + c->Name() + "\"" + WriteProperties(c);
    if (saveChildren)
        for (TfrxComponent* child : c->Objects()) WriteItem(child, item->Add(), true);
}

void TfrxXMLSerializer::WriteRootComponent(TfrxComponent* component, bool saveChildren,
                                           TfrxXMLItem* item)
{
    // The first root component written becomes Owner and stays Owner for later calls.
    if (!Owner) Owner = component;
    if (item) {
        WriteItem(component, item, saveChildren);
        return;
    }
    // With no target element, a temporary document is built, indented and written to the stream.
    TfrxXMLDocument doc;
    doc.AutoIndent = true;
    WriteItem(component, doc.Root(), saveChildren);
    doc.SaveToStream(FStream);
}

std::string TfrxXMLSerializer::WriteComponentText(TfrxComponent* component)
{
    // The component's name is not included, since WriteProperties skips Name for components.
    return component->ClassName() + WriteProperties(component);
}

void TfrxXMLSerializer::WriteOneComponent(TfrxComponent* component)
{
    // Converted to the 8-bit stream text as one self-closing tag, the form ReadOneComponent reads
    // back.
    std::string s = frxXML::TextToGbk("<" + WriteComponentText(component) + "/>");
    FStream->WriteBuffer(s.data(), int(s.size()));
}

// ---- reading ------------------------------------------------------------------------

namespace frxXMLSerializer {

// Splits name="value" pairs. Example: for Name="Memo1" Left="10", the first quote is at 5, so the
// name is "Name" and the value is "Memo1" (up to the quote at 11). Reading resumes at 13 and gives
// "left" = "10". Names are lowercased. Splitting stops at a missing quote or an empty name, and an
// unclosed value runs to the end.
std::vector<TfrxAttribute> SplitAttributes(const std::string& text)
{
    std::vector<TfrxAttribute> result;
    size_t at = 0;
    while (at < text.size()) {
        size_t q = text.find('"', at);
        if (q == std::string::npos) break;
        // The name runs up to the "=" before the quote, whatever separates
        // it from the attribute before (a blank, a tab, a line break).
        std::string_view raw(text.data() + at, q == at ? 0 : q - 1 - at);
        while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= ' ') raw.remove_prefix(1);
        while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= ' ') raw.remove_suffix(1);
        std::string name = LowerCase(raw);
        if (name.empty()) break;
        size_t q2 = text.find('"', q + 1);
        result.push_back({name, text.substr(q + 1, q2 == std::string::npos ? std::string::npos : q2 - q - 1)});
        if (q2 == std::string::npos) break;
        // Blanks beyond the one skipped here are trimmed from the next name.
        at = q2 + 2;   // past the quote and the blank that follows it
    }
    return result;
}

}  // namespace frxXMLSerializer

// Names are compared after lowercasing, so Left and left together count as a duplicate.
void TfrxXMLSerializer::ReadProperties(const std::string& text, TObject* obj)
{
    // An attribute given twice is no well-formed element; reading it twice
    // would also free collection items that references still wait for.
    const std::vector<TfrxAttribute> attributes = frxXMLSerializer::SplitAttributes(text);
    std::vector<const std::string*> names;
    names.reserve(attributes.size());
    for (const TfrxAttribute& a : attributes) names.push_back(&a.Name);
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    if (std::adjacent_find(names.begin(), names.end(), [](const std::string* a, const std::string* b) {
            return *a == *b;
        }) != names.end())
        RaiseInvalidFileFormat();
    // Each attribute is read on its own; a failure is recorded in the error list and the rest are
    // still read.
    for (const TfrxAttribute& a : attributes) {
        try {
            ReadProperty(a.Name, a.Value, obj);
        } catch (const EfrxInvalidFileFormat&) {
            throw;
        } catch (const EfrxInvalidGraphic& e) {
            // Which object's picture could not be read.
            auto* c = DynamicCast<TComponent>(obj);
            AddError(c && !c->Name().empty() ? c->Name() + ": " + e.what() : std::string(e.what()));
        } catch (const std::exception& e) {
            AddError(e.what());
        }
    }
}

void TfrxXMLSerializer::ReadProperty(const std::string& name, const std::string& value, TObject* obj)
{
    std::string n = name;
    // One-letter names are short forms for position and size. "x" sets a memo's text directly; on
    // any other object it is looked up as a property named "x".
    if (n.size() == 1) {
        switch (n[0]) {
        case 'l': n = "left"; break;
        case 't': n = "top"; break;
        case 'w': n = "width"; break;
        case 'h': n = "height"; break;
        case 'x':
            if (auto* memo = DynamicCast<TfrxCustomMemoView>(obj)) {
                memo->SetText(DecodeXMLText(value));
                return;
            }
            break;
        default: break;
        }
    }
    if (n.empty()) return;
    TObject* target = obj;
    // A name without dots is its own last part (most are): no split.
    std::vector<std::string> parts;
    // A dotted name is followed through class-typed properties. An unknown step or a null object
    // ends the read of that attribute silently.
    if (n.find('.') != std::string::npos) {
        parts = frxUtils::SplitBySeparator(n, '.');
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            PPropInfo pi = GetPropInfo(target, parts[i]);
            if (!pi || pi->Kind != tkClass) return;
            target = pi->GetObj(target);
            if (!target) return;
        }
    }
    const std::string& last = parts.empty() ? n : parts.back();
    // Only a dotted path such as lines.text reaches a string list here. "a&#13;&#10;b" decodes to
    // "a\r\nb" and is set as "a\r\nb\r\n".
    if (last == "text" && parts.size() > 1) {
        if (auto* list = DynamicCast<TStrings>(target)) {
            // The stored text drops the line break after the last line (see
            // StringListText): put it back, so that an empty last line is
            // not lost.
            std::string text = DecodeXMLText(value);
            list->SetText(text.empty() ? text : text + "\r\n");
            return;
        }
    }
    if (last == "propdata") {
        if (auto* bin = dynamic_cast<IfrxBinaryProps*>(target))
            frxFiler::ReadBinaryProps(bin, frxUtils::HexTextToBytes(value), Owner);
        return;
    }
    PPropInfo info = GetPropInfo(target, last);
    // An attribute naming no property is ignored without an error.
    if (!info) return;
    auto invalid = [&value]() { throw EPropertyConvertError("无效的属性值: " + value); };
    switch (info->Kind) {
    case tkInteger:
        // Integer properties are 32-bit: a number beyond that is refused,
        // not wrapped round.
        if (info->SetOrd) info->SetOrd(target, StrToInt(value));
        break;
    case tkChar:
    case tkWChar: {
        if (!info->SetOrd) break;
        int v = StrToInt(value);
        // tkChar accepts 0 to 255 and tkWChar 0 to 65535; anything else raises the conversion
        // error.
        if (v < 0 || v > (info->Kind == tkChar ? 0xFF : 0xFFFF)) invalid();
        info->SetOrd(target, v);
        break;
    }
    case tkSet:
        if (info->SetOrd) info->SetOrd(target, StrToInt64(value));
        break;
    case tkEnumeration: {
        if (!info->SetOrd) break;
        int64_t v;
        if (TryStrToInt64(value, v)) {
            // An ordinal past the type's names is no value of the type (a
            // Boolean takes any number, non-zero being True).
            const bool boolean = info->TypeInfo == TypeInfoOf<bool>();
            if (!boolean && !info->ValueNames.empty() && (v < 0 || v >= int64_t(info->ValueNames.size())))
                invalid();
            info->SetOrd(target, v);
        } else {
            // Not a number: the value is looked up as an enumeration name, and an unknown name
            // raises.
            int e = info->TypeInfo ? GetEnumValue(info->TypeInfo, value) : -1;
            if (e < 0) invalid();
            info->SetOrd(target, e);
        }
        break;
    }
    case tkFloat:
        // The decimal separator is accepted whatever it is, so files from other locales read
        // alike.
        if (info->SetFloat) info->SetFloat(target, frxUtils::StrToFloatAnySeparator(value));
        break;
    case tkString:
    case tkLString:
    case tkWString:
        // The writer leaves empty texts out, so an empty attribute reads as an
        // absent one: a text whose default is not empty (the printer's
        // "缺省", the script language) keeps it, as it would after a save.
        if (info->SetStr && !value.empty()) info->SetStr(target, DecodeXMLText(value));
        break;
    case tkVariant:
        if (info->SetVar) info->SetVar(target, Variant(DecodeXMLText(value)));
        break;
    case tkClass:
        // A reference is not set yet, because its target may be created later in the same tree.
        if (info->PropClass && info->PropClass->InheritsFrom(TComponent::StaticClass()))
            AddFixup(target, info, DecodeXMLText(value));
        break;
    default: break;
    }
}

void TfrxXMLSerializer::AddFixup(TObject* obj, PPropInfo propInfo, const std::string& value)
{
    FFixups.push_back({obj, propInfo, value});
}

void TfrxXMLSerializer::FixupReferences()
{
    // Moved out first, so each fixup is applied at most once and a later call starts with an empty
    // list.
    std::vector<TfrxFixupItem> fixups = std::move(FFixups);
    FFixups.clear();
    for (const auto& f : fixups) {
        if (!f.PropInfo || !f.PropInfo->SetObj) continue;
        TComponent* found = nullptr;
        // A name is looked up in Owner's objects first, then as a component path; a path lookup
        // that throws counts as not found.
        if (auto* owner = DynamicCast<TfrxComponent>(Owner)) found = owner->FindObject(f.Value);
        if (!found) {
            try {
                found = frxUtils::FindComponentByPath(Owner, f.Value);
            } catch (const std::exception&) {
                found = nullptr;
            }
        }
        // An unresolved name, or a target of the wrong class, leaves the property unset without an
        // error.
        if (!found || !found->InheritsFrom(f.PropInfo->PropClass)) continue;
        try {
            f.PropInfo->SetObj(f.Obj, found);
        } catch (const std::exception& e) {
            AddError(e.what());
        }
    }
}

void TfrxXMLSerializer::ReadItem(TfrxXMLItem* item, TfrxComponent* parent, TfrxComponent* root,
                                 std::vector<TfrxComponent*>& created)
{
    TClass cls = GetClass(item->Name);
    // Only the root element may name a class without a factory, because the root is never created
    // here.
    if (!cls || !cls->InheritsFrom(TfrxComponent::StaticClass()) || (parent && !cls->Factory)) {
        AddError(frxRes::Resources().Get("xrCantFindClass") + " " + item->Name);
        return;
    }
    TfrxComponent* obj = root;
    if (parent) {
        TObject* o = cls->Create(parent);
        obj = DynamicCast<TfrxComponent>(o);
        if (!obj) {
            // A created object that is not a report component is freed and its subtree skipped.
            FreeObject(o);
            return;
        }
    }
    ReadProperties(item->Text, obj);
    // Parents are recorded before their children, and Loaded runs in this order.
    created.push_back(obj);
    for (int i = 0; i < item->Count(); ++i) ReadItem(item->Items(i), obj, root, created);
}

void TfrxXMLSerializer::ReadRootComponent(TfrxComponent* component, TfrxXMLItem* item)
{
    if (!Owner) Owner = component;
    std::unique_ptr<TfrxXMLDocument> doc;
    if (!item) {
        doc = std::make_unique<TfrxXMLDocument>();
        // Partial loading is off, so every element is in memory before it is read.
        doc->LoadFromStream(FStream, false);
        item = doc->Root();
    }
    std::vector<TfrxComponent*> created;
    ReadItem(item, nullptr, component, created);
    FixupReferences();
    // Runs after the fixups, so Loaded sees resolved references; the report object itself is
    // excluded.
    for (TfrxComponent* c : created)
        if (!c->Is<TfrxReport>()) c->Loaded();
}

TfrxComponent* TfrxXMLSerializer::ReadComponentText(TComponent* owner, const std::string& text)
{
    std::string t = Trim(text);
    if (t.empty()) return nullptr;
    // The text is the class name, then the attribute text after the first blank, as written by
    // WriteComponentText.
    size_t sp = t.find(' ');
    std::string cls = t.substr(0, sp);
    TClass c = FindClass(cls);
    if (!c->InheritsFrom(TfrxComponent::StaticClass()))
        throw EClassNotFound("找不到类 " + cls);
    auto* obj = DynamicCast<TfrxComponent>(c->Create(owner));
    if (!obj) throw EClassNotFound("找不到类 " + cls);
    // An unset Owner becomes the object's report, or the object itself when it has none.
    if (!Owner) Owner = obj->Report() ? static_cast<TComponent*>(obj->Report()) : obj;
    try {
        if (sp != std::string::npos) ReadProperties(t.substr(sp + 1), obj);
        FixupReferences();
    } catch (...) {
        FreeObject(obj);
        throw;
    }
    if (!obj->Is<TfrxReport>()) obj->Loaded();
    return obj;
}

TfrxComponent* TfrxXMLSerializer::ReadOneComponent(TComponent* owner)
{
    TfrxXMLItem item;
    {
        // The reader is scoped so that its destructor leaves the stream right after the element
        // before parsing starts.
        TfrxXMLReader reader(FStream);
        if (!reader.ReadOneItem(&item)) return nullptr;
    }
    // The element is rebuilt into the one-line text form and parsed from that.
    return ReadComponentText(owner, item.Name + " " + item.Text);
}

void TfrxXMLSerializer::ReadCollectionItem(TComponent* component, TCollectionItem* item,
                                           const std::string& text)
{
    TComponent* was = Owner;
    if (!Owner) Owner = component;
    ReadProperties(text, item);
    FixupReferences();
    // An earlier Owner is restored; when there was none, component stays Owner for later calls.
    Owner = was ? was : Owner;
}
