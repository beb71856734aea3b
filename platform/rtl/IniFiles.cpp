/*
 * Reads and writes INI-style files stored as GBK bytes, while the public API takes and returns
 * UTF-8. Parse splits the file into a preamble and sections of raw lines, and Serialize writes
 * them back with CRLF endings. An edit touches only the lines it changes, so comments, blank lines
 * and spacing survive a round trip. TCustomIniFile does every lookup and edit on the shared
 * TIniDocument, calling BeforeRead before it looks at the document and AfterWrite after it changes
 * it. TIniFile uses these hooks to reload when the file's stat changes and to save after each
 * change; TMemIniFile loads in its constructor (and on Rename with reload) and saves through
 * UpdateFile.
 */
#include "IniFiles.h"

#include "Exceptions.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QZ_CLASS_IMPL(TCustomIniFile, TObject)
QZ_CLASS_IMPL(TIniFile, TCustomIniFile)
QZ_CLASS_IMPL(TMemIniFile, TCustomIniFile)

// One line of a section as it stands in the file (GBK bytes). Key lines
// also carry the parsed key and value; changing a value rewrites Raw.
struct TIniLine {
    std::string Raw;
    bool IsKey = false;
    std::string Key;     // trimmed
    std::string Value;   // exactly as after the first '='
};

// A section keeps its header line verbatim so Serialize reproduces it exactly; lookups use Name,
// which Parse takes from between '[' and the first ']' that is not inside a two-byte character.
struct TIniSection {
    std::string Header;  // the "[name]" line as written
    std::string Name;    // trimmed
    std::vector<TIniLine> Lines;
};

// Preamble lines are stored raw and never parsed as keys, so keys written above the first header
// are invisible to every lookup.
struct TIniDocument {
    std::vector<std::string> Preamble;   // lines before the first section
    std::vector<TIniSection> Sections;
};

namespace {

// Every byte up to 0x20, control characters included, counts as blank; GBK lead bytes (0x81 and
// up) are never taken for blanks.
std::string TrimBytes(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Names compare with ASCII letters folded. Bytes are GBK: a trail byte
// (which may look like a letter) is compared as it is.
bool SameName(std::string_view a, std::string_view b)
{
    // Folding keeps lengths, so names of different length can never match: "Main" equals "MAIN"
    // but not "Main2".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 0x81 && x <= 0xFE && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// Position of an ASCII character in GBK bytes, skipping two-byte characters:
// their second byte may be ']' or '[' (as in "盷", B1 5D).
size_t FindAscii(std::string_view s, char c)
{
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char b = s[i];
        if (b >= 0x81 && b <= 0xFE && i + 1 < s.size()) { ++i; continue; }
        if (s[i] == c) return i;
    }
    return std::string_view::npos;
}

// Rebuilds doc from scratch. A line ends at CRLF, a lone CR or a lone LF, so "a\rb\nc" gives three
// lines; a final terminator adds no empty line, and empty input gives an empty document.
void Parse(const std::string& bytes, TIniDocument& doc)
{
    doc = TIniDocument();
    TIniSection* cur = nullptr;
    size_t i = 0, n = bytes.size();
    while (i < n) {
        size_t e = i;
        while (e < n && bytes[e] != '\r' && bytes[e] != '\n') ++e;
        std::string line = bytes.substr(i, e - i);
        if (e < n && bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n') i = e + 2;
        else i = e + 1;

        std::string t = TrimBytes(line);
        // The header test uses the trimmed line, so an indented "  [Main]" is a header too; any
        // text after ']' stays in Header but is ignored for the name.
        if (!t.empty() && t[0] == '[') {
            size_t close = FindAscii(t, ']');
            // For "[ Main ] x", close is 7, so characters 1 to 6, " Main ", are trimmed to the
            // name "Main".
            TIniSection sec;
            sec.Header = line;
            // A header without ']' still names a section, up to the line end.
            sec.Name = TrimBytes(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
            doc.Sections.push_back(std::move(sec));
            cur = &doc.Sections.back();
            continue;
        }
        TIniLine l;
        l.Raw = line;
        // Blank lines, lines starting with ';' and lines without '=' become non-key lines that are
        // only echoed back. '=' is searched in the untrimmed line, so WriteStringRaw finds the
        // same position again in Raw.
        if (!t.empty() && t[0] != ';') {
            size_t eq = FindAscii(line, '=');
            if (eq != std::string::npos) {
                l.IsKey = true;
                l.Key = TrimBytes(std::string_view(line).substr(0, eq));
                l.Value = line.substr(eq + 1);
            }
        }
        // Lines before any header go to Preamble as raw text only.
        if (cur) cur->Lines.push_back(std::move(l));
        else doc.Preamble.push_back(std::move(l.Raw));
    }
}

// Every line, the last included, ends with CRLF, so a file read with LF endings comes back with
// CRLF: "a\nb" becomes "a\r\nb\r\n".
std::string Serialize(const TIniDocument& doc)
{
    std::string out;
    for (const auto& l : doc.Preamble) { out += l; out += "\r\n"; }
    for (const auto& s : doc.Sections) {
        out += s.Header;
        out += "\r\n";
        for (const auto& l : s.Lines) { out += l.Raw; out += "\r\n"; }
    }
    return out;
}

// The first match wins: with two sections named "Main", reads and writes see only the first until
// EraseSection removes them all.
TIniSection* FindSection(TIniDocument& doc, std::string_view name)
{
    for (auto& s : doc.Sections)
        if (SameName(s.Name, name)) return &s;
    return nullptr;
}

// A null section yields null, so callers can chain FindSection straight into FindKey. Only the
// first of duplicate keys is found.
TIniLine* FindKey(TIniSection* sec, std::string_view key)
{
    if (!sec) return nullptr;
    for (auto& l : sec->Lines)
        if (l.IsKey && SameName(l.Key, key)) return &l;
    return nullptr;
}

[[noreturn]] void Fail(const std::string& msg) { throw EIniFileException(msg); }

std::string SectionBytes(const std::string& section)
{
    // Lookups and writes convert and trim names the same way, so " Main " and "Main" address one
    // section.
    std::string s = TrimBytes(Utf8ToGbk(section));
    return s;
}

std::string KeyBytes(const std::string& ident) { return TrimBytes(Utf8ToGbk(ident)); }

bool HasLineBreakOrNul(std::string_view s)
{
    // The explicit length 3 makes the NUL byte part of the set; a plain literal would stop at it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckSectionName(const std::string& sec)
{
    // These rules make the written "[name]" line parse back to the same name: a ']' inside would
    // end the name early and a line break would split the header.
    if (sec.empty() || HasLineBreakOrNul(sec) || FindAscii(sec, ']') != std::string::npos)
        Fail("无效的节名 '" + GbkToUtf8(sec) + "'");
}

void CheckKeyName(const std::string& key)
{
    // A key starting with ';' would read back as a comment, one starting with '[' as a section
    // header, and an '=' inside would move the split point.
    if (key.empty() || HasLineBreakOrNul(key) || FindAscii(key, '=') != std::string::npos || key[0] == ';' ||
        key[0] == '[')
        Fail("无效的键名 '" + GbkToUtf8(key) + "'");
}

// Blanks around the value are the file's layout, not part of the number.
bool ParseInt(const std::string& s, int& out)
{
    // " 42 " gives 42, while "42abc" fails and the caller falls back to its default.
    return TryStrToInt(TrimBytes(s), out);
}

// The stamp is the modification time in nanoseconds; on failure the outputs keep whatever the
// caller put in them.
bool StatFile(const std::string& name, int64_t& stamp, int64_t& size, int64_t& ino)
{
    struct stat st;
    if (stat(SetDirSeparators(name).c_str(), &st) != 0) return false;
    stamp = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    size = st.st_size;
    ino = int64_t(st.st_ino);
    return true;
}

// Adds name (GBK bytes) to out as UTF-8 unless a name equal to it under
// SameName is already there; raw keeps the bytes already taken.
void AddDistinctName(std::vector<std::string>& raw, std::vector<std::string>& out, const std::string& name)
{
    // A linear scan keeps the first spelling and the file order: sections "Main" and "MAIN" are
    // listed once, as "Main".
    for (const auto& r : raw)
        if (SameName(r, name)) return;
    raw.push_back(name);
    out.push_back(GbkToUtf8(name));
}

} // namespace

// ---- TCustomIniFile ---------------------------------------------------------------

TCustomIniFile::TCustomIniFile(std::string fileName)
    : FFileName(std::move(fileName)), FDoc(std::make_unique<TIniDocument>())
{
}

TCustomIniFile::~TCustomIniFile() = default;

// A file that cannot be opened reads as empty, so a missing file gives an empty document rather
// than an error; the whole file is read in 64 KiB chunks before Parse.
void TCustomIniFile::LoadFromDisk() const
{
    std::string bytes;
    if (FILE* f = fopen(SetDirSeparators(FFileName).c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        fclose(f);
    }
    Parse(bytes, *FDoc);
}

void TCustomIniFile::SaveToDisk() const
{
    try {
        // Any library Exception from the write becomes an EIniFileException, the type
        // TIniFile::AfterWrite catches to drop its cached stat.
        SaveFileWhole(SetDirSeparators(FFileName), Serialize(*FDoc));
    } catch (const Exception&) {
        Fail("无法写入 " + FFileName);
    }
}

// Returns the value bytes as stored, with no GBK conversion and any blanks after '=' kept;
// ReadInteger can use this because digits are the same bytes in both encodings.
std::string TCustomIniFile::ReadStringRaw(const std::string& section, const std::string& ident,
                                          const std::string& def) const
{
    BeforeRead();
    TIniLine* l = FindKey(FindSection(*FDoc, SectionBytes(section)), KeyBytes(ident));
    return l ? l->Value : def;
}

void TCustomIniFile::WriteStringRaw(const std::string& section, const std::string& ident,
                                    const std::string& bytes)
{
    std::string sec = SectionBytes(section), key = KeyBytes(ident);
    // Names and value are checked before BeforeRead, so a bad argument throws without reloading or
    // touching the document.
    CheckSectionName(sec);
    CheckKeyName(key);
    if (HasLineBreakOrNul(bytes))
        Fail("'" + ident + "' 的值含有换行符或空字符,无法保存");
    // Reloading first makes the edit apply to the file's current contents rather than a stale
    // copy, before AfterWrite saves the whole document.
    BeforeRead();
    TIniSection* s = FindSection(*FDoc, sec);
    // A missing section is appended at the end of the document with a bare "[name]" header.
    if (!s) {
        TIniSection ns;
        ns.Header = "[" + sec + "]";
        ns.Name = sec;
        FDoc->Sections.push_back(std::move(ns));
        s = &FDoc->Sections.back();
    }
    if (TIniLine* l = FindKey(s, key)) {
        // Keep the key as it was written (spacing, case); replace the value.
        size_t eq = FindAscii(l->Raw, '=');
        // FindKey returns only key lines, whose Raw holds '=' where Parse found it. Raw "Width =
        // 10" with bytes "20" becomes "Width =20".
        l->Raw = l->Raw.substr(0, eq + 1) + bytes;
        l->Value = bytes;
    } else {
        TIniLine nl;
        nl.IsKey = true;
        nl.Key = key;
        nl.Value = bytes;
        nl.Raw = key + "=" + bytes;
        // After the last non-blank line of the section, so blank lines that
        // separate sections stay between them.
        size_t at = s->Lines.size();
        while (at > 0 && TrimBytes(s->Lines[at - 1].Raw).empty()) --at;
        // With Lines "a=1", "", "", the loop stops at 1, so the new key lands right after "a=1".
        s->Lines.insert(s->Lines.begin() + at, std::move(nl));
    }
    AfterWrite();
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& def) const
{
    BeforeRead();
    TIniLine* l = FindKey(FindSection(*FDoc, SectionBytes(section)), KeyBytes(ident));
    // Unlike ReadStringRaw, this decodes the stored GBK value to UTF-8; def is returned as given,
    // unconverted.
    return l ? GbkToUtf8(l->Value) : def;
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& ident,
                                 const std::string& value)
{
    WriteStringRaw(section, ident, Utf8ToGbk(value));
}

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const
{
    int v;
    // The empty default fails to parse, so a missing key and a non-numeric value both give def.
    return ParseInt(ReadStringRaw(section, ident, ""), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    WriteStringRaw(section, ident, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const
{
    // Any nonzero integer reads as true, e.g. "2" or "-1"; text such as "true" fails ReadInteger
    // and gives the default.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteInteger(section, ident, value ? 1 : 0);
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) const
{
    std::string s = ReadString(section, ident, "");
    // A present but empty value counts as missing and gives def, as does text StrToFloatDef cannot
    // parse.
    return s.empty() ? def : StrToFloatDef(s, def);
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& section, const std::string& ident, TDateTime def) const
{
    std::string s = ReadString(section, ident, "");
    return s.empty() ? def : StrToDateDef(s, def);
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const
{
    std::string s = ReadString(section, ident, "");
    return s.empty() ? def : StrToDateTimeDef(s, def);
}

TDateTime TCustomIniFile::ReadTime(const std::string& section, const std::string& ident, TDateTime def) const
{
    std::string s = ReadString(section, ident, "");
    return s.empty() ? def : StrToTimeDef(s, def);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& ident, TDateTime value)
{
    WriteString(section, ident, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value)
{
    WriteString(section, ident, DateTimeToStr(value));
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& ident, TDateTime value)
{
    WriteString(section, ident, TimeToStr(value));
}

bool TCustomIniFile::SectionExists(const std::string& section) const
{
    BeforeRead();
    return FindSection(*FDoc, SectionBytes(section)) != nullptr;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    BeforeRead();
    return FindKey(FindSection(*FDoc, SectionBytes(section)), KeyBytes(ident)) != nullptr;
}

// Gives the key names of the first matching section only, each once under SameName, in file order.
std::vector<std::string> TCustomIniFile::KeyNames(const std::string& section) const
{
    BeforeRead();
    std::vector<std::string> raw, out;
    if (TIniSection* s = FindSection(*FDoc, SectionBytes(section)))
        for (const auto& l : s->Lines)
            if (l.IsKey) AddDistinctName(raw, out, l.Key);
    return out;
}

std::vector<std::string> TCustomIniFile::SectionNames() const
{
    BeforeRead();
    std::vector<std::string> raw, out;
    // Duplicate headers collapse into one name, keeping the first spelling.
    for (const auto& s : FDoc->Sections) AddDistinctName(raw, out, s.Name);
    return out;
}

void TCustomIniFile::ReadSection(const std::string& section, TStrings& strings) const
{
    // strings is cleared first, so an unknown section leaves it empty.
    strings.Clear();
    for (const auto& k : KeyNames(section)) strings.Add(k);
}

void TCustomIniFile::ReadSections(TStrings& strings) const
{
    strings.Clear();
    for (const auto& s : SectionNames()) strings.Add(s);
}

void TCustomIniFile::ReadSectionValues(const std::string& section, TStrings& strings) const
{
    BeforeRead();
    strings.Clear();
    // Adds every key line of the first matching section, duplicates included, as "key=value" with
    // the value exactly as after '='.
    if (TIniSection* s = FindSection(*FDoc, SectionBytes(section)))
        for (const auto& l : s->Lines)
            if (l.IsKey) strings.Add(GbkToUtf8(l.Key) + "=" + GbkToUtf8(l.Value));
}

void TCustomIniFile::EraseSection(const std::string& section)
{
    BeforeRead();
    std::string name = SectionBytes(section);
    bool changed = false;
    // Every copy of a duplicated section goes, or the next would surface.
    for (size_t i = FDoc->Sections.size(); i-- > 0;)
        if (SameName(FDoc->Sections[i].Name, name)) {
            FDoc->Sections.erase(FDoc->Sections.begin() + i);
            changed = true;
        }
    // AfterWrite runs only when something was erased, so erasing an absent section never saves the
    // file.
    if (changed) AfterWrite();
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    BeforeRead();
    TIniSection* s = FindSection(*FDoc, SectionBytes(section));
    if (!s) return;
    std::string key = KeyBytes(ident);
    bool changed = false;
    // Removes every copy of the key, but only within the first matching section; going back to
    // front keeps the lines still to be checked at their indices.
    for (size_t i = s->Lines.size(); i-- > 0;)
        if (s->Lines[i].IsKey && SameName(s->Lines[i].Key, key)) {
            s->Lines.erase(s->Lines.begin() + i);
            changed = true;
        }
    if (changed) AfterWrite();
}

void TCustomIniFile::AddSection(const std::string& section)
{
    std::string sec = SectionBytes(section);
    CheckSectionName(sec);
    BeforeRead();
    // A section that already exists under SameName is left untouched and nothing is saved.
    if (FindSection(*FDoc, sec)) return;
    TIniSection ns;
    ns.Header = "[" + sec + "]";
    ns.Name = sec;
    FDoc->Sections.push_back(std::move(ns));
    AfterWrite();
}

// ---- TIniFile ---------------------------------------------------------------------

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

// Reloads only when modification time, size or inode differ from what was last seen, so an outside
// edit or a replacement by a new file shows up at the next read. A file that cannot be stat'ed
// reports -1 for all three.
void TIniFile::BeforeRead() const
{
    int64_t stamp = -1, size = -1, ino = -1;
    StatFile(FileName(), stamp, size, ino);
    if (stamp == FStamp && size == FSize && ino == FIno) return;
    LoadFromDisk();
    FStamp = stamp;
    FSize = size;
    FIno = ino;
}

void TIniFile::AfterWrite()
{
    try {
        SaveToDisk();
    } catch (const EIniFileException&) {
        // The change did not reach the file: forget it, so that reads keep
        // telling what the file holds.
        FStamp = FSize = FIno = -2;
        // -2 matches no stat result, not even the -1 of a missing file, so the next BeforeRead
        // always reloads.
        throw;
    }
    // Recording the stat of the file just written keeps the next BeforeRead from reloading what
    // this object saved itself.
    StatFile(FileName(), FStamp, FSize, FIno);
}

// ---- TMemIniFile ------------------------------------------------------------------

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName))
{
    // After this load, outside changes to the file are not seen unless Rename is asked to reload.
    LoadFromDisk();
}

void TMemIniFile::UpdateFile() { SaveToDisk(); }

// Lists preamble, headers and lines as stored, decoded to UTF-8, in the order Serialize would
// write them.
void TMemIniFile::GetStrings(TStrings& list) const
{
    list.Clear();
    for (const auto& l : Doc().Preamble) list.Add(GbkToUtf8(l));
    for (const auto& s : Doc().Sections) {
        list.Add(GbkToUtf8(s.Header));
        for (const auto& l : s.Lines) list.Add(GbkToUtf8(l.Raw));
    }
}

// Joins the lines with CRLF and reparses, replacing the whole document; an empty list gives an
// empty document. Nothing reaches the file until UpdateFile.
void TMemIniFile::SetStrings(const TStrings& list)
{
    std::string bytes;
    for (int i = 0; i < list.Count(); ++i) {
        bytes += Utf8ToGbk(list.Strings(i));
        bytes += "\r\n";
    }
    Parse(bytes, Doc());
}

// Empties the document in memory only; the file is unchanged until UpdateFile.
void TMemIniFile::Clear() { Doc() = TIniDocument(); }

// Without reload the current document is kept, and the next UpdateFile writes it under the new
// name.
void TMemIniFile::Rename(const std::string& fileName, bool reload)
{
    SetFileName(fileName);
    if (reload) LoadFromDisk();
}
