/*
 * Helpers the script engine shares: a registry of named grammars, type compatibility checks
 * between script kinds, a parser for routine declaration text that fills an item's name, result
 * type and parameters, conversion of constant text and format arguments into variants and back,
 * source-position parsing, and export of a script's contents as an XML tree. The language list is
 * a process-wide vector filled by RegisterLanguage and read by the lookups. ParseDeclaration
 * relies on TypeKindOfName and ConstTextToVariant, and formatting arguments go through
 * VariantToVarRecs.
 */
#include "fs_itools.h"

#include "Exceptions.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "fs_common.h"
#include "fs_iansi.h"
#include "fs_iparser.h"
#include "fs_xml.h"

#include <cerrno>
#include <cstdlib>

using namespace fs_common;

namespace fs_itools {

namespace {
struct LangEntry {
    std::string Name, Grammar;
};
// Registered grammars in registration order; a function-local static, so it exists before the
// first RegisterLanguage call.
std::vector<LangEntry>& Languages()
{
    static std::vector<LangEntry> list;
    return list;
}
}  // namespace

std::string FormatMsg(const std::string& fmt, const std::string& arg)
{
    // Replaces only the first "%s", or when there is none the first "%d", with arg: ("bad %s
    // here", "x") gives "bad x here". A format with neither comes back unchanged; no other
    // specifier is handled.
    size_t p = fmt.find("%s");
    if (p == std::string::npos) p = fmt.find("%d");
    if (p == std::string::npos) return fmt;
    return fmt.substr(0, p) + arg + fmt.substr(p + 2);
}

void RegisterLanguage(const std::string& name, const std::string& grammar)
{
    // A name already present (by SameName) keeps its first grammar and the new one is ignored.
    for (auto& l : Languages())
        if (SameName(l.Name, name)) return;
    Languages().push_back({name, grammar});
}

std::string GetLanguageGrammar(const std::string& name)
{
    for (auto& l : Languages())
        if (SameName(l.Name, name)) return l.Grammar;
    // An unknown name is an error rather than an empty grammar.
    throw Exception(FormatMsg(SLangNotFound, name));
}

void GetLanguageNames(TStrings* list)
{
    // Clears the list first, so it ends holding exactly the registered names.
    list->Clear();
    for (auto& l : Languages()) list->Add(l.Name);
}

std::vector<std::string> LanguageNames()
{
    std::vector<std::string> r;
    for (auto& l : Languages()) r.push_back(l.Name);
    return r;
}

// ---- types ------------------------------------------------------------------------

TfsScriptType TypeKindOfName(const std::string& typeName, const TfsScript* script)
{
    // An empty name, no script, or a name the script does not know all count as a class type.
    if (typeName.empty() || !script) return stClass;
    TfsCustomVariable* item = script->Find(typeName);
    return item ? item->Kind : stClass;
}

bool TypesCompatible(const TfsTypeRec& target, const TfsTypeRec& source, const TfsScript* script)
{
    // Numbers accept each other, with Integer also taking enums; strings and chars accept each
    // other; Variant as target accepts anything, and as source fits every target except a
    // constructor.
    const TfsScriptType s = source.Kind;
    switch (target.Kind) {
    case stInteger:
        return s == stInteger || s == stFloat || s == stVariant || s == stEnum;
    case stBoolean:
        return s == stBoolean || s == stVariant;
    case stFloat:
        return s == stInteger || s == stFloat || s == stVariant;
    case stChar:
    case stString:
        return s == stChar || s == stString || s == stVariant;
    case stClass: {
        if (s == stVariant) return true;
        if (s != stClass) return false;
        // Classes known to scripts, or to the program's class registry (a
        // descendant that scripts reach through a registered ancestor).
        auto resolve = [script](const std::string& name) -> TClass {
            if (TfsClassVariable* cv = script ? script->FindClass(name) : nullptr) return cv->HostClass;
            return GetClass(name);
        };
        TClass t = resolve(target.TypeName), c = resolve(source.TypeName);
        return t && c && (script ? script->ClassInheritsFrom(c, t) : c->InheritsFrom(t));
    }
    case stArray:
        return s == stArray || s == stVariant;
    case stVariant:
        return true;
    case stEnum:
        return s == stInteger || s == stVariant ||
               (s == stEnum && SameName(target.TypeName.substr(0, 32), source.TypeName.substr(0, 32)));
    case stConstructor:
        return false;
    }
    return false;
}

bool AssignCompatible(const TfsCustomVariable* variable, const TfsCustomVariable* expression,
                      const TfsScript* script)
{
    TfsTypeRec t{variable->Kind, variable->TypeName};
    TfsTypeRec s{expression->Kind, expression->TypeName};
    // A constructor on either side is treated as a class of the same type name, so a constructor
    // call can be assigned to a class variable.
    if (t.Kind == stConstructor) t = {stClass, variable->TypeName};
    if (s.Kind == stConstructor) s = {stClass, expression->TypeName};
    // Assignment is stricter than TypesCompatible: a Float may not go into an Integer variable,
    // though an Integer may go into a Float one.
    if (t.Kind == stInteger && s.Kind == stFloat) return false;
    return TypesCompatible(t, s, script);
}

// ---- declarations ---------------------------------------------------------------------

bool ParseDeclaration(const std::string& text, const TfsScript* script, TfsCustomVariable* item)
{
    // Example: "procedure Inc(var i: Integer; incr: Integer = 1)" sets Name "Inc" and Kind
    // Variant, then adds i (var, Integer, no default) and incr (Integer, default 1). Returns
    // whether the text declares a function.
    TfsParser parser;
    parser.SetText(text);
    std::string word = Lower(parser.GetWord());
    // A first word starting with "macro" marks the item as a macro, and the prefix is dropped
    // before the function test.
    if (word.compare(0, 5, "macro") == 0) {
        item->IsMacro = true;
        word = word.substr(5);
    }
    bool isFunction = word == "function";
    item->Name = parser.GetWord();
    std::string resultType;
    if (isFunction) {
        // The result type is the word after the last ':' in the whole text, so "function Date:
        // TDateTime" gives TDateTime; a procedure keeps an empty type name and Variant kind.
        size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            TfsParser p2;
            p2.SetText(text.substr(colon + 1));
            resultType = p2.GetWord();
        }
    }
    item->TypeName = resultType;
    item->Kind = isFunction ? TypeKindOfName(resultType, script) : stVariant;
    parser.SkipSpaces();
    // Without a parameter list the item is complete.
    if (parser.GetChar() != "(") return isFunction;
    for (;;) {
        // one group: names, ':' type, optional '=' default
        std::vector<std::string> names;
        bool isVar = false;
        // Collects one comma-separated group of names; "var" anywhere in it marks every name of
        // the group and "const" is skipped. The position is restored when no comma follows, so the
        // next read sees ':' or '='.
        for (;;) {
            std::string w = parser.GetWord();
            if (w.empty()) break;
            if (SameName(w, "var")) {
                isVar = true;
                continue;
            }
            if (SameName(w, "const")) continue;
            names.push_back(w);
            parser.SkipSpaces();
            int p = parser.Position();
            if (parser.GetChar() != ",") {
                parser.SetPosition(p);
                break;
            }
        }
        parser.SkipSpaces();
        std::string typeName;
        int p = parser.Position();
        if (parser.GetChar() == ":") typeName = parser.GetWord();
        else parser.SetPosition(p);
        // A default may be a number (a leading minus negates it), a quoted string, or an
        // identifier whose current value in the script is taken; an unknown identifier gives Null.
        Variant def = Null();
        bool hasDefault = false;
        parser.SkipSpaces();
        p = parser.Position();
        if (parser.GetChar() == "=") {
            hasDefault = true;
            parser.SkipSpaces();
            int q = parser.Position();
            bool neg = parser.GetChar() == "-";
            if (!neg) parser.SetPosition(q);
            std::string num = parser.GetNumber();
            if (!num.empty()) {
                def = ConstTextToVariant(num);
                if (neg) def = -def;
            } else {
                std::string s = parser.GetString();
                if (!s.empty()) {
                    def = ConstTextToVariant(s);
                } else {
                    std::string id = parser.GetWord();
                    TfsCustomVariable* v = script ? script->Find(id) : nullptr;
                    def = v ? v->GetValue() : Null();
                }
            }
        } else {
            parser.SetPosition(p);
        }
        TfsScriptType kind = TypeKindOfName(typeName, script);
        // The group shares one type and var flag, but only its last name gets the default: in "a,
        // b: Integer = 0" only b is optional.
        for (size_t i = 0; i < names.size(); ++i) {
            bool last = i + 1 == names.size();
            auto* param = new TfsParamItem(names[i], kind, typeName, last && hasDefault, isVar);
            if (last && hasDefault) param->DefValue = def;
            item->AddParam(param);
        }
        parser.SkipSpaces();
        std::string c = parser.GetChar();
        // Groups are separated by ';'; anything else, normally ')', ends the list.
        if (c != ";") break;
    }
    return isFunction;
}

// ---- values ------------------------------------------------------------------------------

Variant ConstTextToVariant(const std::string& text)
{
    // Examples: 'abc' gives abc, "$FF" 255, "$FFFFFFFF" -1 as the 32-bit pattern, "42" an Integer,
    // "3000000000" an Int64 and "1.5" a float.
    if (text.empty()) return Null();
    if (text[0] == '\'') return Variant(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
    bool hex = text[0] == '$';
    std::string digits = hex ? text.substr(1) : text;
    bool whole = !digits.empty();
    for (char c : digits)
        whole = whole && (hex ? isxdigit((unsigned char)c) != 0 : (c >= '0' && c <= '9'));
    if (whole) {
        errno = 0;
        char* end = nullptr;
        unsigned long long u = strtoull(digits.c_str(), &end, hex ? 16 : 10);
        if (errno == 0 && *end == 0) {
            if (hex) {
                // $FFFFFFFF is the 32-bit pattern, as Pascal reads it.
                if (u <= 0xFFFFFFFFull) return Variant(int(int32_t(uint32_t(u))));
                return Variant::FromInt64(int64_t(u));
            }
            // Decimal values above the Int64 range pass neither test and fall through to the float
            // parse below.
            if (u <= 0x7FFFFFFFull) return Variant(int(u));
            if (u <= 0x7FFFFFFFFFFFFFFFull) return Variant::FromInt64(int64_t(u));
        }
    }
    // A float read with a point whatever the user's settings.
    TFormatSettings fs = FormatSettings;
    fs.DecimalSeparator = '.';
    return Variant(StrToFloat(text, fs));
}

Variant VarRecToVariant(const TVarRec& rec)
{
    // Integer kinds keep their width, a character becomes a one-code-point string and currency
    // becomes a double; an unlisted kind gives Null.
    switch (rec.VType) {
    case TVarRec::vtInteger: return Variant(int(rec.VInt));
    case TVarRec::vtInt64: return Variant::FromInt64(rec.VInt);
    case TVarRec::vtUInt64: return Variant::FromInt64(int64_t(rec.VUInt));
    case TVarRec::vtBoolean: return Variant(rec.VInt != 0);
    case TVarRec::vtChar: {
        std::string s;
        AppendCodePoint(s, uint32_t(rec.VInt));
        return Variant(s);
    }
    case TVarRec::vtExtended: return Variant(rec.VExtended);
    case TVarRec::vtCurrency: return Variant(rec.VCurrency.ToDouble());
    case TVarRec::vtString: return Variant(rec.VString);
    case TVarRec::vtPointer:
        // Objects travel as handles; other pointers have no script value.
        return rec.VPointer ? Null() : Variant(0);
    }
    return Null();
}

namespace {
TVarRec OneVarRec(const Variant& v)
{
    switch (v.VType()) {
    // Integers of 32 bits and less are Integer arguments: "*" takes them as
    // a width, and %u and %x show a negative one as its 32-bit pattern.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
        return TVarRec(static_cast<int>(v.AsInteger()));
    // Wider ones keep their value.
    case varLongWord: case varInt64:
        return TVarRec(static_cast<long long>(v.AsInt64()));
    case varSingle: case varDouble: case varDate: case varCurrency:
        return TVarRec(v.AsDouble());
    case varString: case varOleStr:
        return TVarRec(fs_iansi::ShortString(v.RawString()));
    case varBoolean:
        return TVarRec(v.RawBool());
    // Null and Empty format as the integer 0; an element that is itself an array is rejected, and
    // other types are passed as their text.
    case varNull: case varEmpty:
        return TVarRec(0);
    default:
        if (v.IsArray()) throw EConvertError(SArrayFormatArg);
        return TVarRec(VarToStr(v));
    }
}
}  // namespace

std::vector<TVarRec> VariantToVarRecs(const Variant& array)
{
    std::vector<TVarRec> r;
    // Null or Empty means no arguments; any other non-array is an error. Elements are read from
    // the low to the high bound of the first dimension.
    if (array.IsNull() || array.IsEmpty()) return r;
    if (!array.IsArray()) throw EConvertError(SFormatArgsArray);
    int lo = VarArrayLowBound(array, 1), hi = VarArrayHighBound(array, 1);
    for (int i = lo; i <= hi; ++i) r.push_back(OneVarRec(VarArrayGet(array, {i})));
    return r;
}

TfsPoint SourcePosToPoint(const std::string& pos)
{
    TfsPoint p;
    if (pos.empty()) return p;
    size_t c = pos.find(':');
    p.Y = StrToIntDef(pos.substr(0, c), 0);
    p.X = c == std::string::npos ? 0 : StrToIntDef(pos.substr(c + 1), 0);
    return p;
}

// ---- contents tree --------------------------------------------------------------------------

void WriteContentsXML(const TfsScript* script, TfsXMLItem* item, bool functionsOnly)
{
    using fs_xml::EscapeAttributeText;
    // item must already hold Functions, Classes, Types, Variables and Constants children; they are
    // looked up here, not created.
    auto attr = [](const std::string& v) { return "text=\"" + EscapeAttributeText(v) + "\""; };
    TfsXMLItem* functions = item->FindItem("Functions");
    TfsXMLItem* classes = item->FindItem("Classes");
    TfsXMLItem* types = item->FindItem("Types");
    TfsXMLItem* variables = item->FindItem("Variables");
    TfsXMLItem* constants = item->FindItem("Constants");
    std::vector<std::pair<TfsXMLItem*, std::vector<std::string>>> typeValues;
    // Methods always go under Functions, grouped by Category, with a category node made the first
    // time a category appears; with functionsOnly every other item is skipped.
    for (int i = 0; i < script->Count(); ++i) {
        TfsCustomVariable* v = script->Items(i);
        if (auto* m = dynamic_cast<TfsMethodHelper*>(v)) {
            TfsXMLItem* cat = nullptr;
            int ci = functions->Find(m->Category);
            if (ci >= 0) {
                cat = functions->Items(ci);
            } else {
                cat = functions->Add();
                cat->SetName(m->Category);
                cat->SetText(attr(m->Category));
            }
            TfsXMLItem* it = cat->Add();
            it->SetName("item");
            it->SetText(attr(m->Syntax) + " description=\"" + EscapeAttributeText(m->Description) + "\"");
            continue;
        }
        if (functionsOnly) continue;
        if (auto* c = dynamic_cast<TfsClassVariable*>(v)) {
            TfsXMLItem* it = classes->Add();
            it->SetName("item");
            it->SetText(attr(c->Name + " = class(" + c->AncestorName + ")"));
            for (int k = 0; k < c->MembersCount(); ++k) {
                TfsCustomHelper* mem = c->Members(k);
                std::string t;
                if (auto* mh = dynamic_cast<TfsMethodHelper*>(mem)) {
                    t = mh->Syntax;
                    // An index method is shown as "index property" followed by its syntax minus
                    // the first word.
                    if (mh->IsIndexMethod) {
                        size_t sp = t.find(' ');
                        t = "index property" + (sp == std::string::npos ? std::string() : t.substr(sp));
                    }
                } else if (dynamic_cast<TfsEventHelper*>(mem)) {
                    t = "event " + mem->Name;
                } else {
                    t = "property " + mem->Name + ": " + mem->GetFullTypeName();
                }
                TfsXMLItem* mi = it->Add();
                mi->SetName("item");
                mi->SetText(attr(t));
            }
            continue;
        }
        // An enum variable whose name differs from its type name is a value of that type; values
        // are gathered per type node and written out after the loop.
        if (v->Kind == stEnum && dynamic_cast<TfsVariable*>(v) && !SameName(v->Name, v->TypeName)) {
            TfsXMLItem* t = types->FindItem(v->TypeName);
            bool found = false;
            for (auto& tv : typeValues)
                if (tv.first == t) {
                    tv.second.push_back(v->Name);
                    found = true;
                }
            if (!found) typeValues.push_back({t, {v->Name}});
            continue;
        }
        if (dynamic_cast<TfsVariable*>(v) && !v->Name.empty() && !(v->Kind == stEnum)) {
            TfsXMLItem* it = (v->IsReadOnly ? constants : variables)->Add();
            it->SetName("item");
            std::string t = v->Name + ": " + v->GetFullTypeName();
            // Constants show their value; one that cannot be turned into text shows an empty value
            // instead of stopping the export.
            if (v->IsReadOnly) {
                std::string val;
                try {
                    val = VarToStr(v->Value);
                } catch (const Exception&) {
                }
                t += " = " + val;
            }
            it->SetText(attr(t));
        }
    }
    // Each type node not yet named "item" gets the text "Type: (v1,v2)" from the gathered values
    // and is then renamed "item", which the check below skips.
    for (int i = 0; i < types->Count(); ++i) {
        TfsXMLItem* t = types->Items(i);
        if (t->Name() == "item") continue;
        std::string names;
        for (auto& tv : typeValues)
            if (tv.first == t)
                for (auto& n : tv.second) names += (names.empty() ? "" : ",") + n;
        t->SetText(attr(t->Name() + ": (" + names + ")"));
        t->SetName("item");
    }
}

}  // namespace fs_itools
