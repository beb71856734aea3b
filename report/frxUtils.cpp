/*
 * Helpers used throughout the report library. It covers finding components by dotted path and
 * naming them relative to a report and its owner; splitting text and scanning bracketed
 * expressions with 1-based positions; converting hex and float text; parsing and checking page
 * lists; reading and writing collections in binary form; making temporary files; and showing error
 * boxes. SelectedPages checks page text with ValidPageNumbers before ParsePageNumbers expands it
 * and keeps only pages the report has. WriteCollection stores one serializer text per item;
 * ReadCollection reads that form back and also an older layout of typed properties.
 */
#include "frxUtils.h"

#include "frxClass.h"
#include "frxFiler.h"
#include "frxRes.h"
#include "frxXML.h"
#include "frxXMLSerializer.h"
#include "frxrcExports.h"

#include "HostServices.h"
#include "Lists.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "TypInfo.h"
#include "Variants.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace frxUtils {

TfrxRect MakeRect(double left, double top, double right, double bottom)
{
    return {left, top, right, bottom};
}

TfrxPoint MakePoint(double x, double y) { return {x, y}; }

TComponent* FindComponentByPath(TComponent* root, const std::string& path)
{
    if (!root || path.empty()) return nullptr;
    try {
        std::vector<std::string> parts = SplitBySeparator(path, '.');
        // Each path segment is cut to 255 characters before lookup.
        for (auto& p : parts) p = p.substr(0, 255);
        if (parts.size() == 1) {
            TComponent* c = root->FindComponent(parts[0]);
            // A lone name that a report does not own is looked for next among its owner's
            // components, where report-level components sit beside the report.
            if (!c && root->Is<TfrxReport>() && root->Owner())
                c = root->Owner()->FindComponent(parts[0]);
            return c;
        }
        // A.B: A is found beside the root (its owner's component) or is the
        // root itself; deeper paths walk owned components.
        TComponent* c = nullptr;
        TComponent* owner = root->Owner();
        // The first segment may also name the root itself or its owner, so "Report.Memo1" resolves
        // whether the call starts at the report or beside it.
        if (SameText(root->Name(), parts[0]))
            c = root;
        else if (owner && SameText(owner->Name(), parts[0]))
            c = owner;
        else if (owner)
            c = owner->FindComponent(parts[0]);
        // When the owner side finds nothing, the root's own components are tried last. Each later
        // segment must then be owned by the component found before it, and any miss ends the walk
        // with nullptr.
        if (!c) c = root->FindComponent(parts[0]);
        for (size_t i = 1; c && i < parts.size(); ++i) c = c->FindComponent(parts[i]);
        return c;
    } catch (const std::exception&) {
        // Any standard exception during lookup is turned into EClassNotFound carrying the full
        // path text.
        throw EClassNotFound("Missing " + path);
    }
}

std::string GetReferenceName(TComponent* report, TComponent* component)
{
    if (!component) return std::string();
    TComponent* owner = component->Owner();
    // Only components with no owner, or owned by the report or by the report's owner, get their
    // plain Name. Anything owned deeper gets an empty string, since a single name could not find
    // it again.
    if (!owner || owner == report || (report && owner == report->Owner())) return component->Name();
    return std::string();
}

void ListComponentsOfClass(TComponent* report, TClass c, TStrings* list, TComponent* excluded)
{
    list->Clear();
    if (!report) return;
    // The report's own components come first, then its owner's, and each entry is labelled by
    // GetReferenceName. A report with no owner lists only its own.
    for (TComponent* owner : {report, report->Owner()}) {
        if (!owner) continue;
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* comp = owner->Components(i);
            if (comp == excluded || !comp->InheritsFrom(c)) continue;
            list->AddObject(GetReferenceName(report, comp), comp);
        }
    }
}

// Pos is 1-based and advanced past the separator. For "ab;cd" with pos 1 this returns "ab" and
// sets pos 4; the next call returns "cd" and sets pos 6, the length plus one, which later calls
// treat as the end and answer with an empty string.
std::string ExtractUntil(const std::string& text, int& pos, char separator)
{
    if (pos < 1) pos = 1;
    size_t start = size_t(pos - 1);
    if (start >= text.size()) {
        pos = int(text.size()) + 1;
        return std::string();
    }
    size_t p = text.find(separator, start);
    if (p == std::string::npos) {
        pos = int(text.size()) + 1;
        return text.substr(start);
    }
    // P is a 0-based index; +1 makes it 1-based and another +1 steps past the separator.
    pos = int(p) + 2;
    return text.substr(start, p - start);
}

// Keeps empty fields between separators but adds none for a trailing separator, and empty text
// gives no fields: "a,,b," gives "a", "", "b".
std::vector<std::string> SplitBySeparator(const std::string& text, char separator)
{
    std::vector<std::string> r;
    size_t start = 0;
    while (start < text.size()) {
        size_t p = text.find(separator, start);
        if (p == std::string::npos) {
            r.push_back(text.substr(start));
            break;
        }
        r.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    return r;
}

void SplitBySeparator(const std::string& text, TStrings* list, char separator)
{
    list->Clear();
    for (const auto& s : SplitBySeparator(text, separator)) list->Add(s);
}

std::string BytesToHexText(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    r.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return r;
}

std::string StreamToHexText(TStream* stream)
{
    int64_t n = stream->Size();
    std::string b(size_t(n), '\0');
    // Reads from the start whatever the stream's position, and leaves it at the end. Each byte
    // becomes two upper-case hex digits.
    stream->SetPosition(0);
    if (n > 0) stream->ReadBuffer(b.data(), int(n));
    return BytesToHexText(b);
}

namespace {
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}

std::string HexTextToBytes(const std::string& text)
{
    std::string r;
    r.reserve(text.size() / 2);
    // Only whole pairs are read, so an odd trailing digit is ignored, and the first pair holding a
    // non-hex character ends the result: "41G2" gives one byte.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int h = HexDigit(text[i]), l = HexDigit(text[i + 1]);
        if (h < 0 || l < 0) break;
        r += char(h * 16 + l);
    }
    return r;
}

void HexTextToStream(const std::string& text, TStream* stream)
{
    std::string b = HexTextToBytes(text);
    stream->SetPosition(0);
    if (!b.empty()) stream->WriteBuffer(b.data(), int(b.size()));
}

double StrToFloatAnySeparator(const std::string& text)
{
    std::string s;
    for (char c : text) {
        if (c == ' ') continue;
        // Both ',' and '.' become the current decimal separator and spaces are dropped, so "1
        // 234,5" turns into 1234.5 whichever separator the locale uses.
        s += (c == ',' || c == '.') ? FormatSettings.DecimalSeparator : c;
    }
    return StrToFloat(s);
}

std::string FloatToTextTwoDecimals(double value)
{
    // Fractional values get two decimals (2.5 → "2.50"); whole numbers go through FloatToStr (3 →
    // "3").
    if (Frac(value) != 0) return Format("%2.2f", {value});
    return FloatToStr(value);
}

void AppendCoordinate(std::string& out, double value)
{
    // Whole values within ±1e15 are written as integers through to_chars, 120.0 → "120". The bound
    // is below 2^53, so the int64 conversion and the equality test are exact.
    if (value > -1e15 && value < 1e15 && value == double(int64_t(value))) {
        char digits[24];
        auto res = std::to_chars(digits, digits + sizeof digits, int64_t(value));
        out.append(digits, res.ptr);
        return;
    }
    // A built report writes the same few band positions on page after page:
    // the float text of each is made once per thread and decimal separator.
    struct TEntry {
        uint64_t Bits = 0;
        char Separator = 0;
        std::string Text;
    };
    constexpr size_t kEntries = 256;
    // Each thread has 256 slots, each holding one value. A value whose hash lands on a filled slot
    // replaces that entry, so the cache never grows.
    thread_local std::array<TEntry, kEntries> cache;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting by 29 and 47 folds the upper bits into the low bits before the modulo, so values
    // that differ only in their high bits still spread across slots.
    TEntry& e = cache[size_t((bits ^ (bits >> 29) ^ (bits >> 47)) % kEntries)];
    const char separator = FormatSettings.DecimalSeparator;
    // A changed DecimalSeparator makes the stored text stale, so it is formatted again. An empty
    // Text marks a slot that was never filled.
    if (e.Separator != separator || e.Bits != bits || e.Text.empty()) {
        e.Text = FloatToStr(value);
        e.Bits = bits;
        e.Separator = separator;
    }
    out += e.Text;
}

std::string CoordinateText(double value)
{
    std::string r;
    AppendCoordinate(r, value);
    return r;
}

std::string ExtractBracketedExpression(const std::string& text, const std::string& open,
                                       const std::string& close, int& startPos, int& endPos)
{
    // Positions are 1-based. On success startPos moves to the opening delimiter and endPos to the
    // last character of the matching close.
    endPos = startPos;
    const int len = int(text.size());
    if (text.empty() || len < startPos || startPos < 1 || open.empty() || close.empty())
        return std::string();
    int depth = 0;
    bool dq = false, sq = false, found = false;
    int i = startPos;
    int stop = len;
    while (i <= len) {
        // The scan must start on the opening delimiter: at depth 0 the first character ends it.
        // For "x[a[b]c]y" with "[", "]" and startPos 2, depth goes 1, 2, 1, 0 and stops at 8,
        // giving "a[b]c" with endPos 8. Starting at 1 gives an empty result with endPos 1.
        unsigned char c = static_cast<unsigned char>(text[size_t(i - 1)]);
        int adv = 1;
        // UTF-8 continuation bytes (10xxxxxx) are taken together with their lead byte, so no byte
        // inside a multibyte character is matched as a delimiter.
        if (c >= 0x80) {
            // A character of more than one byte is never a delimiter or quote.
            while (i - 1 + adv < len &&
                   (static_cast<unsigned char>(text[size_t(i - 1 + adv)]) & 0xC0) == 0x80)
                ++adv;
        } else {
            // Delimiters inside single- or double-quoted text do not change the depth.
            if (!dq && !sq) {
                if (text.compare(size_t(i - 1), open.size(), open) == 0) {
                    if (depth == 0) startPos = i;
                    ++depth;
                } else if (text.compare(size_t(i - 1), close.size(), close) == 0) {
                    --depth;
                }
            }
            // A quote of one kind inside a string of the other kind is ordinary text: the ' in
            // "it's" does not open a string.
            if (c == '"' && !sq)
                dq = !dq;
            else if (c == '\'' && !dq)
                sq = !sq;
        }
        if (depth == 0) {
            stop = i;
            found = true;
            break;
        }
        i += adv;
    }
    if (!found) {
        // Without a matching close, endPos becomes the text length and only text after the opening
        // delimiter is returned.
        int from = startPos + int(open.size());
        endPos = len;
        return from <= len ? text.substr(size_t(from - 1), size_t(len - from)) : std::string();
    }
    int from = startPos + int(open.size());
    std::string r = stop > from ? text.substr(size_t(from - 1), size_t(stop - from)) : std::string();
    bool matched = stop > startPos;
    endPos = matched ? stop + int(close.size()) - 1 : stop;
    return r;
}

std::vector<int> ParsePageNumbers(const std::string& text, int lastPage)
{
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    std::vector<int> r;
    if (s.empty()) return r;
    // A trailing '-' becomes an open range up to lastPage: "9-" with lastPage 10 reads as "9-10".
    if (s.back() == '-') s += IntToStr(lastPage);
    for (const auto& item : SplitBySeparator(s, ',')) {
        if (item.empty()) continue;
        // The search starts at index 1, so a leading '-' belongs to the number and "-3" is read as
        // a single item.
        size_t dash = item.find('-', 1);
        if (dash == std::string::npos) {
            // Single numbers are not range-checked here; SelectedPages drops any that fall outside
            // the report.
            r.push_back(StrToInt(item));
        } else {
            // A range is cut to the pages there are before it is expanded, so
            // "1-100000000" costs no more than the report's page count.
            int a = std::max(1, StrToInt(item.substr(0, dash)));
            // For example "1,3-5,9-" with lastPage 10 gives 1, 3, 4, 5, 9, 10. A negative lastPage
            // counts as 0, so every range is then empty.
            int b = std::min(StrToInt(item.substr(dash + 1)), std::max(lastPage, 0));
            for (int n = a; n <= b; ++n) r.push_back(n);
        }
    }
    return r;
}

namespace {

// A page number of at most nine digits, 1 or above; false for anything else.
bool ReadPageNumber(const std::string& s, int& n)
{
    // Nine digits stay below INT_MAX, so atoi cannot overflow. Signs, spaces and zero all fail.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    n = std::atoi(s.c_str());
    return n >= 1;
}

}  // namespace

bool OpensInBrowser(const std::string& url)
{
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return false;
    const std::string lower = LowerCase(url);
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const size_t n = std::strlen(scheme);
        if (lower.size() > n && lower.compare(0, n, scheme) == 0) return true;
    }
    return false;
}

bool ValidPageNumbers(const std::string& text)
{
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    const std::vector<std::string> items = SplitBySeparator(s, ',');
    for (size_t k = 0; k < items.size(); ++k) {
        const std::string& item = items[k];
        if (item.empty()) continue;
        // The search starts at index 0 here, so "-3" leaves an empty first part, which
        // ReadPageNumber rejects.
        size_t dash = item.find('-');
        int a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!ReadPageNumber(item, a)) return false;
            continue;
        }
        if (!ReadPageNumber(item.substr(0, dash), a)) return false;
        std::string rest = item.substr(dash + 1);
        // "5-" runs to the last page, and only at the end of the text.
        if (rest.empty()) {
            // "5-,7" fails, but "5-," passes, since a trailing comma adds no item.
            if (k + 1 != items.size()) return false;
            continue;
        }
        // Reversed ranges such as "5-3" are rejected; "3-3" is allowed.
        if (!ReadPageNumber(rest, b) || b < a) return false;
    }
    return true;
}

std::vector<int> SelectedPages(const std::string& text, int pageCount)
{
    std::vector<int> r;
    // Blank text selects every page. With a page count of 0 the result is empty and no error is
    // raised.
    if (Trim(text).empty()) {
        for (int n = 1; n <= pageCount; ++n) r.push_back(n);
        return r;
    }
    // The exports unit is set up before its message keys are read; Get gives back the key itself
    // for any text not yet added.
    frxrcExports::Initialize();
    const TfrxResources& res = frxRes::Resources();
    if (!ValidPageNumbers(text)) throw Exception(Format(res.Get("ExportBadPages"), {text}));
    // Pages outside 1..pageCount are dropped, and order and repeats are kept: "3,1,3" gives 3, 1,
    // 3.
    for (int n : ParsePageNumbers(text, pageCount))
        if (n >= 1 && n <= pageCount) r.push_back(n);
    if (r.empty()) throw Exception(Format(res.Get("ExportNoPages"), {text, pageCount}));
    return r;
}

void WriteCollection(TCollection* collection, TfrxBinaryWriter& writer, TComponent* owner)
{
    // Nested lists: one outer list, and for each item a list holding the serializer's property
    // text as one long string. ReadCollection's second branch reads exactly this.
    writer.WriteListBegin();
    TfrxXMLSerializer ser(nullptr);
    ser.Owner = owner;
    for (int i = 0; i < collection->Count(); ++i) {
        writer.WriteListBegin();
        // Each attribute with its blank before it, the first one too.
        writer.WriteLString(ser.WriteProperties(collection->Items(i)));
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

namespace {

// Strings of older layouts keep characters above 127 as a byte 1 followed
// by the character's code less 128.
std::string DecodeSevenBit(const std::string& s)
{
    std::string gbk;
    std::string raw = frxXML::TextToGbk(s);
    // A byte 1 at the very end has no byte after it and is kept as it is.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == 1 && i + 1 < raw.size())
            gbk += char(uint8_t(raw[++i]) + 128);
        else
            gbk += raw[i];
    }
    return frxXML::GbkToText(gbk);
}

void ReadStandardProperty(TfrxBinaryReader& r, TObject* obj, const std::string& path)
{
    TObject* target = obj;
    std::vector<std::string> parts = SplitBySeparator(path, '.');
    // Each segment except the last must be a class-typed property holding an object. A missing
    // property or nullptr object ends the walk with no target.
    for (size_t i = 0; target && i + 1 < parts.size(); ++i) {
        PPropInfo pi = GetPropInfo(target, parts[i]);
        target = pi && pi->Kind == tkClass ? GetObjectProp(target, pi) : nullptr;
    }
    PPropInfo info = target && !parts.empty() ? GetPropInfo(target, parts.back()) : nullptr;
    // The value of an unknown or read-only property is still consumed, so the reader stays aligned
    // for the next property name.
    if (!info || !info->IsWritable()) {
        r.SkipValue();
        return;
    }
    switch (info->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkInt64: SetOrdProp(target, info, r.ReadInteger()); break;
    case tkEnumeration: {
        TfrxValueType t = r.NextValue();
        // Enumerations may be stored either as a number or as an identifier; the next value's type
        // chooses which to read.
        if (t == vaInt8 || t == vaInt16 || t == vaInt32)
            SetOrdProp(target, info, r.ReadInteger());
        else
            SetEnumProp(target, info, r.ReadIdent());
        break;
    }
    case tkSet: {
        int64_t bits = 0;
        for (const auto& n : r.ReadSet()) {
            int v = info->TypeInfo ? GetEnumValue(info->TypeInfo, n) : -1;
            // Each named member sets the bit at its ordinal: members with ordinals 0 and 2 give 5.
            // Names the type does not know are ignored.
            if (v >= 0) bits |= int64_t(1) << v;
        }
        SetOrdProp(target, info, bits);
        break;
    }
    case tkFloat: SetFloatProp(target, info, r.ReadFloat()); break;
    case tkString:
    case tkLString:
    case tkWString: SetStrProp(target, info, DecodeSevenBit(r.ReadString())); break;
    case tkVariant: {
        TfrxValueType t = r.NextValue();
        if (t == vaString || t == vaLString || t == vaWString || t == vaUTF8String)
            SetVariantProp(target, info, Variant(DecodeSevenBit(r.ReadString())));
        else if (t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64)
            SetVariantProp(target, info, Variant(r.ReadInteger()));
        else if (t == vaExtended || t == vaDouble || t == vaSingle)
            SetVariantProp(target, info, Variant(r.ReadFloat()));
        else if (t == vaTrue || t == vaFalse)
            SetVariantProp(target, info, Variant(r.ReadIdent() == "True"));
        else {
            // Any other value type is consumed and the variant is set to Null.
            r.SkipValue();
            SetVariantProp(target, info, Null());
        }
        break;
    }
    default: r.SkipValue();
    }
}

}  // namespace

void ReadCollection(TCollection* collection, TfrxBinaryReader& reader, TComponent* owner)
{
    // A collection marker means the older layout of typed properties. An integer before an item is
    // read and discarded.
    if (reader.NextValue() == vaCollection) {
        reader.ReadValue();
        // Existing items are removed before the stored ones are added, in either layout.
        collection->Clear();
        while (!reader.EndOfList()) {
            TfrxValueType t = reader.NextValue();
            if (t == vaInt8 || t == vaInt16 || t == vaInt32) reader.ReadInteger();
            TCollectionItem* item = collection->Add();
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                std::string name = reader.ReadPropName();
                ReadStandardProperty(reader, item, name);
            }
            reader.ReadListEnd();
        }
        reader.ReadListEnd();
        return;
    }
    collection->Clear();
    reader.ReadListBegin();
    auto* report = DynamicCast<TfrxReport>(owner);
    // A report's active serializer reads each stored text when there is one; otherwise every
    // string gets a new serializer owned by the given component.
    TfrxXMLSerializer* active = report ? report->ActiveSerializer() : nullptr;
    while (!reader.EndOfList()) {
        reader.ReadListBegin();
        TCollectionItem* item = collection->Add();
        while (!reader.EndOfList()) {
            std::string text = reader.ReadString();
            if (active) {
                active->ReadProperties(text, item);
            } else {
                TfrxXMLSerializer ser(nullptr);
                ser.Owner = owner;
                ser.ReadCollectionItem(owner, item, text);
            }
        }
        reader.ReadListEnd();
    }
    reader.ReadListEnd();
}

std::string TempFileName(const std::string& folder)
{
    // An empty folder means the system temporary directory.
    std::string dir = folder.empty() ? GetTempDir() : IncludeTrailingPathDelimiter(folder);
    // The template is cut to 255 characters. Mkstemp replaces the six X's with a unique name and
    // creates the file.
    std::string templ = (SetDirSeparators(dir) + "frXXXXXX").substr(0, 255);
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0) throw EFCreateError("无法创建文件 \"" + templ + "\"");
    // The descriptor is closed at once, so the name is returned for a file that already exists and
    // is empty.
    close(fd);
    return buf.data();
}

void SaveToFileWhole(TStream* stream, const std::string& fileName)
{
    ::SaveFileWhole(fileName, [&](TStream* f) {
        // The source is rewound first, so its whole content is saved wherever its position was
        // left.
        stream->SetPosition(0);
        f->CopyFrom(stream, 0);
    });
}

void ShowErrorBox(const std::string& text)
{
    // The box's caption is the table's mbError text, or that key itself if it is missing.
    MessageBox(text, frxRes::Resources().Get("mbError"), MB_ICONERROR | MB_OK);
}

}  // namespace frxUtils
