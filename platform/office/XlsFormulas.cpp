#include "XlsFormulas.h"

#include "TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

// The file: a compound file (a small file system of fixed-size sectors
// chained by an allocation table) holding the stream "Workbook" (or "Book"
// in the older 8-bit form), a run of records: type (2 bytes), length (2
// bytes), data. The stream's global part lists the cell styles (each naming
// a number format, which tells a date from a number) and each sheet's place
// in the stream; a sheet's part holds its cells, among them the formula
// records with their computed values.

namespace XlsFormulas {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// What a workbook's styles and sheets may come to: a cell names its style
// with 16 bits.
constexpr size_t kMaxStyles = 65536;
// Charts inside a sheet are streams within its stream; none nests deeper.
constexpr int kMaxNesting = 8;
constexpr uint32_t kMaxTextChars = 32767;

uint16_t U16(std::string_view s, size_t at)
{
    return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}
uint32_t U32(std::string_view s, size_t at) { return uint32_t(U16(s, at)) | (uint32_t(U16(s, at + 2)) << 16); }

struct TDamaged {};
[[noreturn]] void Fail() { throw TDamaged{}; }

// ---- the compound file ---------------------------------------------------------------------

class TCompound {
public:
    explicit TCompound(std::string_view file) : F(file)
    {
        Shift = U16(F, 0x1E);
        if (Shift != 9 && Shift != 12) Fail();
        Size = size_t(1) << Shift;
        if (F.size() < Size) Fail();
        // The header takes the first sector's room; a last sector cut short
        // still counts, its missing bytes being noticed by the stream's size.
        Sectors = (F.size() - Size + Size - 1) / Size;
        ReadFat();
    }

    // The bytes of the stream named (either name, case aside); false when
    // the file has no such stream.
    bool Stream(const char* const* names, size_t count, std::string& out) const
    {
        const std::string dir = Chain(U32(F, 0x30), Fat, Sectors, Size, F, size_t(-1));
        const size_t entries = dir.size() / 128;
        if (entries == 0) Fail();
        const std::string_view root(dir.data(), 128);
        for (size_t i = 0; i < entries; ++i) {
            const std::string_view e(dir.data() + i * 128, 128);
            if (uint8_t(e[0x42]) != 2) continue;   // a stream
            const uint16_t nameBytes = U16(e, 0x40);
            if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2) continue;
            std::string name;
            for (size_t k = 0; k + 2 < nameBytes; k += 2) {
                const uint16_t c = U16(e, k);
                name += c < 128 ? char(std::tolower(int(c))) : '?';
            }
            bool wanted = false;
            for (size_t n = 0; n < count; ++n) wanted = wanted || name == names[n];
            if (!wanted) continue;
            if (uint8_t(root[0x42]) != 5) Fail();
            const uint32_t start = U32(e, 0x74);
            const uint64_t size = U32(e, 0x78);
            if (size > F.size()) Fail();
            if (size < U32(F, 0x38)) out = Mini(root, start, size_t(size));
            else out = Chain(start, Fat, Sectors, Size, F, size_t(size));
            if (out.size() < size) Fail();
            out.resize(size_t(size));
            return true;
        }
        return false;
    }

    // Whether every entry of the directory names itself in at most the
    // format's 32 characters (64 bytes, the end included), as the entry's
    // room holds; an unused entry names nothing.
    bool NamesFit() const
    {
        const std::string dir = Chain(U32(F, 0x30), Fat, Sectors, Size, F, size_t(-1));
        for (size_t i = 0; i + 128 <= dir.size(); i += 128)
            if (U16(dir, i + 0x40) > 64) return false;
        return true;
    }

private:
    void ReadFat()
    {
        const uint32_t fatSectors = U32(F, 0x2C);
        if (fatSectors > Sectors) Fail();
        std::vector<uint32_t> where;
        for (size_t i = 0; i < 109 && where.size() < fatSectors; ++i) where.push_back(U32(F, 0x4C + i * 4));
        uint32_t next = U32(F, 0x44);
        size_t steps = 0;
        while (where.size() < fatSectors) {
            if (next >= Sectors || ++steps > Sectors) Fail();
            const std::string_view s = Sector(next);
            if (s.size() < Size) Fail();
            for (size_t k = 0; k + 4 < Size && where.size() < fatSectors; k += 4) where.push_back(U32(s, k));
            next = U32(s, Size - 4);
        }
        Fat.reserve(size_t(fatSectors) * (Size / 4));
        for (uint32_t n : where) {
            if (n >= Sectors) Fail();
            const std::string_view s = Sector(n);
            if (s.size() < Size) Fail();
            for (size_t k = 0; k < Size; k += 4) Fat.push_back(U32(s, k));
        }
    }
    std::string_view Sector(uint32_t n) const
    {
        const size_t at = (size_t(n) + 1) * Size;
        return F.substr(at, std::min(Size, F.size() - at));
    }
    // The sectors of a chain, joined; a chain that leaves the table or the
    // file, or comes back to a sector it passed (a loop), is damage.
    static std::string Chain(uint32_t start, const std::vector<uint32_t>& table, size_t sectors, size_t size,
                             std::string_view from, size_t want)
    {
        std::string out;
        std::vector<bool> seen(std::min(table.size(), sectors));
        for (uint32_t cur = start; cur != kEndOfChain && out.size() < want;) {
            if (cur >= seen.size() || seen[cur]) Fail();
            seen[cur] = true;
            out.append(from.substr((size_t(cur) + 1) * size, size));
            cur = table[cur];
        }
        return out;
    }
    // A stream shorter than the cut-off lives in 64-byte pieces of the mini
    // stream, which is the root entry's own chain of sectors.
    std::string Mini(std::string_view root, uint32_t start, size_t size) const
    {
        const uint64_t rootSize = U32(root, 0x78);
        if (rootSize > F.size()) Fail();
        const std::string mini = Chain(U32(root, 0x74), Fat, Sectors, Size, F, size_t(rootSize));
        const std::string miniFatBytes = Chain(U32(F, 0x3C), Fat, Sectors, Size, F, size_t(-1));
        std::vector<uint32_t> miniFat(miniFatBytes.size() / 4);
        for (size_t i = 0; i < miniFat.size(); ++i) miniFat[i] = U32(miniFatBytes, i * 4);
        const size_t pieces = std::min<size_t>(mini.size(), size_t(rootSize)) / 64;
        std::string out;
        std::vector<bool> seen(std::min(miniFat.size(), pieces));
        for (uint32_t cur = start; cur != kEndOfChain && out.size() < size;) {
            if (cur >= seen.size() || seen[cur]) Fail();
            seen[cur] = true;
            out.append(mini, size_t(cur) * 64, 64);
            cur = miniFat[cur];
        }
        return out;
    }

    std::string_view F;
    uint32_t Shift = 9;
    size_t Size = 512;
    size_t Sectors = 0;
    std::vector<uint32_t> Fat;
};

// ---- the records ---------------------------------------------------------------------------

struct TRecord {
    uint16_t Type = 0;
    std::string_view Data;
};

class TRecords {
public:
    TRecords(std::string_view stream, size_t at) : S(stream), At(at) {}
    // The next record; false at the stream's end. A record that runs past
    // the end is damage.
    bool Next(TRecord& r)
    {
        if (At + 4 > S.size()) return false;
        r.Type = U16(S, At);
        const uint16_t length = U16(S, At + 2);
        if (At + 4 + length > S.size()) Fail();
        r.Data = S.substr(At + 4, length);
        At += 4 + size_t(length);
        return true;
    }
    // The next record's type, 0 at the end.
    uint16_t Peek() const { return At + 4 <= S.size() ? U16(S, At) : 0; }

private:
    std::string_view S;
    size_t At;
};

// The 8-bit texts of the older form, in the workbook's code page.
std::string EightBit(std::string_view bytes, uint16_t codePage)
{
    if (codePage == 936) return GbkToUtf8(bytes);
    std::u16string u;
    for (char c : bytes) u += char16_t(uint8_t(c));
    return Utf16ToUtf8(u);
}

// A text of the Unicode form: count, flags, then the characters (one byte
// each when the flags say so, else two), which may go on in CONTINUE records
// that each start with flags of their own. Formatting runs and phonetic
// data after the characters are passed over.
class TTextReader {
public:
    TTextReader(std::string_view data, size_t at, TRecords* more) : D(data), At(at), More(more) {}
    std::string Read(uint32_t chars)
    {
        if (chars > kMaxTextChars) Fail();
        Need(1);
        const uint8_t flags = uint8_t(D[At++]);
        if (flags & 0x08) {
            Need(2);
            At += 2;
        }
        if (flags & 0x04) {
            Need(4);
            At += 4;
        }
        bool wide = flags & 0x01;
        std::u16string u;
        u.reserve(chars);
        while (u.size() < chars) {
            if (At >= D.size()) {
                // Go on in the next CONTINUE, which repeats the flags.
                TRecord r;
                if (!More || More->Peek() != 0x003C || !More->Next(r) || r.Data.empty()) Fail();
                D = r.Data;
                wide = uint8_t(D[0]) & 0x01;
                At = 1;
                continue;
            }
            if (wide) {
                Need(2);
                u += char16_t(U16(D, At));
                At += 2;
            } else {
                u += char16_t(uint8_t(D[At++]));
            }
        }
        return Utf16ToUtf8(u);
    }

private:
    void Need(size_t n) const
    {
        if (D.size() - std::min(At, D.size()) < n) Fail();
    }
    std::string_view D;
    size_t At;
    TRecords* More;
};

// Whether a number format shows a date or a time: any of the date and time
// letters outside quoted texts, escaped characters and bracketed parts
// (colours, locales, conditions), or an elapsed-time part ("[h]").
bool ShowsDate(std::string_view code)
{
    // The general format, under the names the spreadsheet programs give it.
    std::string lower;
    for (char c : code) lower += char(std::tolower(uint8_t(c)));
    if (lower == "general" || lower == "standard") return false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const size_t e = code.find('"', i + 1);
            if (e == std::string_view::npos) return false;
            i = e;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t e = code.find(']', i + 1);
            if (e == std::string_view::npos) return false;
            const std::string_view inside = code.substr(i + 1, e - i - 1);
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
            i = e;
        } else if (c != 0 && std::strchr("yYmMdDhHsS", c)) {
            return true;
        }
    }
    return false;
}

// The built-in formats that show dates and times (Chinese ones included).
bool BuiltInDate(uint16_t format)
{
    return (format >= 14 && format <= 22) || (format >= 27 && format <= 36) || (format >= 45 && format <= 47) ||
           (format >= 50 && format <= 58);
}

struct TGlobals {
    bool Biff8 = true;
    uint16_t CodePage = 1252;
    bool Date1904 = false;
    std::vector<uint16_t> Styles;                    // the number format of each cell style
    std::unordered_map<uint16_t, bool> Formats;      // the workbook's own formats: shows a date
    struct TSheetAt {
        std::string Name;
        uint32_t At = 0;
    };
    std::vector<TSheetAt> Sheets;

    bool IsDate(uint16_t style) const
    {
        if (style >= Styles.size()) return false;
        const uint16_t format = Styles[style];
        const auto own = Formats.find(format);
        return own != Formats.end() ? own->second : BuiltInDate(format);
    }
};

TGlobals ReadGlobals(std::string_view stream)
{
    TGlobals g;
    TRecords in(stream, 0);
    TRecord r;
    if (!in.Next(r) || r.Type != 0x0809 || r.Data.size() < 4) Fail();
    const uint16_t version = U16(r.Data, 0);
    if (version != 0x0600 && version != 0x0500) Fail();
    g.Biff8 = version == 0x0600;
    if (!g.Biff8) g.CodePage = 1252;
    while (in.Next(r)) {
        const std::string_view d = r.Data;
        switch (r.Type) {
        case 0x000A: return g;   // the end of the globals
        case 0x0042:
            if (d.size() >= 2) g.CodePage = U16(d, 0);
            break;
        case 0x0022:
            if (d.size() >= 2) g.Date1904 = U16(d, 0) == 1;
            break;
        case 0x041E: {
            if (d.size() < 3) break;
            std::string code;
            if (g.Biff8) {
                if (d.size() < 5) break;
                code = TTextReader(d, 4, nullptr).Read(U16(d, 2));
            } else {
                const size_t n = uint8_t(d[2]);
                if (d.size() < 3 + n) Fail();
                code = EightBit(d.substr(3, n), g.CodePage);
            }
            g.Formats[U16(d, 0)] = ShowsDate(code);
            break;
        }
        case 0x00E0:
            if (d.size() < 4) Fail();
            if (g.Styles.size() < kMaxStyles) g.Styles.push_back(U16(d, 2));
            break;
        case 0x0085: {
            if (d.size() < 7) Fail();
            if (g.Sheets.size() >= kMaxSheets) Fail();
            TGlobals::TSheetAt s;
            s.At = U32(d, 0);
            const bool worksheet = uint8_t(d[5]) == 0;
            const size_t n = uint8_t(d[6]);
            if (g.Biff8) {
                s.Name = TTextReader(d, 7, nullptr).Read(uint32_t(n));
            } else {
                if (d.size() < 7 + n) Fail();
                s.Name = EightBit(d.substr(7, n), g.CodePage);
            }
            if (worksheet) g.Sheets.push_back(std::move(s));
            break;
        }
        default: break;
        }
    }
    Fail();   // globals without their end
}

// ---- formulas of constants ------------------------------------------------------------------

// A workbook written by a program that saves its formulas without computing
// them (the spreadsheet program converting a CSV file does) holds 0 as
// every formula's value, and the program that opens it computes them anew.
// A formula made of constants alone (="周末"&"班", ="", =2*3) is computed
// here the same way, so its value never depends on what was saved; any
// formula with a reference, a name or a function, or one whose result
// depends on the spreadsheet's language or number display, keeps its saved
// value.
struct TValue {
    TKind Kind = TKind::Number;
    double Number = 0;
    std::string Text;
};

// A whole number as the spreadsheet shows it in a text; other numbers are
// shown according to settings this reader does not know.
bool NumberText(double v, std::string& out)
{
    if (v != std::floor(v) || std::fabs(v) >= 1e15) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
    out = buf;
    return true;
}

bool Evaluate(std::string_view rgce, const TGlobals& g, TValue& result)
{
    std::vector<TValue> stack;
    auto error = [](const char* text) {
        TValue e;
        e.Kind = TKind::Error;
        e.Text = text;
        return e;
    };
    // An operand as a number: numbers and booleans; a text converts by rules
    // of the spreadsheet's language, which this reader leaves alone.
    auto number = [](const TValue& v, double& out) {
        if (v.Kind != TKind::Number && v.Kind != TKind::Boolean) return false;
        out = v.Number;
        return true;
    };
    size_t at = 0;
    while (at < rgce.size()) {
        const uint8_t ptg = uint8_t(rgce[at++]);
        const size_t left = rgce.size() - at;
        switch (ptg) {
        case 0x17: {   // a text
            TValue v;
            v.Kind = TKind::Text;
            if (g.Biff8) {
                if (left < 2) return false;
                const uint8_t chars = uint8_t(rgce[at]);
                const bool wide = uint8_t(rgce[at + 1]) & 0x01;
                const size_t bytes = size_t(chars) * (wide ? 2 : 1);
                if (left < 2 + bytes) return false;
                std::u16string u;
                for (size_t i = 0; i < chars; ++i)
                    u += wide ? char16_t(U16(rgce, at + 2 + 2 * i)) : char16_t(uint8_t(rgce[at + 2 + i]));
                v.Text = Utf16ToUtf8(u);
                at += 2 + bytes;
            } else {
                if (left < 1 || left < 1 + size_t(uint8_t(rgce[at]))) return false;
                v.Text = EightBit(rgce.substr(at + 1, uint8_t(rgce[at])), g.CodePage);
                at += 1 + size_t(uint8_t(rgce[at]));
            }
            stack.push_back(std::move(v));
            break;
        }
        case 0x1D: {   // a boolean
            if (left < 1) return false;
            TValue v;
            v.Kind = TKind::Boolean;
            v.Number = rgce[at++] ? 1 : 0;
            stack.push_back(v);
            break;
        }
        case 0x1E: {   // a whole number
            if (left < 2) return false;
            TValue v;
            v.Number = U16(rgce, at);
            at += 2;
            stack.push_back(v);
            break;
        }
        case 0x1F: {   // a number
            if (left < 8) return false;
            TValue v;
            std::memcpy(&v.Number, rgce.data() + at, 8);
            if (!std::isfinite(v.Number)) return false;
            at += 8;
            stack.push_back(v);
            break;
        }
        case 0x1C: {   // an error
            if (left < 1) return false;
            const std::string text = ErrorText(uint8_t(rgce[at++]));
            if (text.empty()) return false;
            stack.push_back(error(text.c_str()));
            break;
        }
        case 0x15: break;   // parentheses
        case 0x19:          // spaces and line breaks between tokens; other attributes belong to functions
            if (left < 3 || uint8_t(rgce[at]) != 0x40) return false;
            at += 3;
            break;
        case 0x12:   // unary plus, minus, percent
        case 0x13:
        case 0x14: {
            if (stack.empty()) return false;
            TValue& v = stack.back();
            if (v.Kind == TKind::Error) break;
            double x;
            if (!number(v, x)) return false;
            v.Kind = TKind::Number;
            v.Number = ptg == 0x12 ? x : ptg == 0x13 ? -x : x / 100;
            break;
        }
        case 0x03:   // + - * / ^
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08: {   // &
            if (stack.size() < 2) return false;
            TValue b = std::move(stack.back());
            stack.pop_back();
            TValue& a = stack.back();
            if (a.Kind == TKind::Error) break;
            if (b.Kind == TKind::Error) {
                a = std::move(b);
                break;
            }
            if (ptg == 0x08) {
                std::string ta, tb;
                if (a.Kind == TKind::Text) ta = a.Text;
                else if (a.Kind != TKind::Number || !NumberText(a.Number, ta)) return false;
                if (b.Kind == TKind::Text) tb = b.Text;
                else if (b.Kind != TKind::Number || !NumberText(b.Number, tb)) return false;
                if (ta.size() + tb.size() > size_t(kMaxTextChars) * 3) return false;
                a.Kind = TKind::Text;
                a.Text = ta + tb;
                break;
            }
            double x, y;
            if (!number(a, x) || !number(b, y)) return false;
            double r = 0;
            switch (ptg) {
            case 0x03: r = x + y; break;
            case 0x04: r = x - y; break;
            case 0x05: r = x * y; break;
            case 0x06:
                if (y == 0) {
                    a = error("#DIV/0!");
                    continue;
                }
                r = x / y;
                break;
            default: r = std::pow(x, y); break;
            }
            if (!std::isfinite(r)) {
                a = error("#NUM!");
                break;
            }
            a.Kind = TKind::Number;
            a.Number = r;
            break;
        }
        default: return false;   // references, names, functions, comparisons
        }
    }
    if (stack.size() != 1) return false;
    result = std::move(stack.back());
    return true;
}

// The formula records of one sheet, from its BOF to its EOF.
void ReadCells(std::string_view stream, uint32_t at, const TGlobals& g, TSheet& sheet)
{
    if (at >= stream.size()) Fail();
    TRecords in(stream, at);
    TRecord r;
    if (!in.Next(r) || r.Type != 0x0809) Fail();
    int depth = 1;
    // A text result, whose text comes in the STRING record that follows.
    size_t waiting = size_t(-1);
    while (depth > 0) {
        if (!in.Next(r)) Fail();
        const std::string_view d = r.Data;
        switch (r.Type) {
        case 0x0809:
            if (++depth > kMaxNesting) Fail();
            break;
        case 0x000A: --depth; break;
        case 0x0006: {
            waiting = size_t(-1);
            if (depth != 1) break;
            if (d.size() < 20) Fail();
            const uint16_t row = U16(d, 0), col = U16(d, 2), style = U16(d, 4);
            if (col >= kMaxColumns) break;
            if (sheet.Cells.size() >= kMaxCells) Fail();
            TCell c;
            c.Row = row;
            c.Col = col;
            const std::string_view result = d.substr(6, 8);
            if (U16(result, 6) == 0xFFFF) {
                switch (uint8_t(result[0])) {
                case 0: c.Kind = TKind::Text; break;
                case 1:
                    c.Kind = TKind::Boolean;
                    c.Value = uint8_t(result[2]) ? 1 : 0;
                    break;
                case 2:
                    c.Kind = TKind::Error;
                    c.Text = ErrorText(uint8_t(result[2]));
                    if (c.Text.empty()) c.Text = "#VALUE!";
                    break;
                case 3: c.Kind = TKind::Text; break;   // an empty text
                default: Fail();
                }
            } else {
                std::memcpy(&c.Value, result.data(), 8);
                if (!std::isfinite(c.Value)) Fail();
                c.Kind = TKind::Number;
            }
            bool text = c.Kind == TKind::Text && uint8_t(result[0]) == 0;
            TValue computed;
            if (d.size() >= 22 && d.size() >= 22 + size_t(U16(d, 20)) &&
                Evaluate(d.substr(22, U16(d, 20)), g, computed)) {
                text = false;   // the saved text, if any, is not needed
                c.Kind = computed.Kind;
                c.Value = computed.Number;
                c.Text = std::move(computed.Text);
            }
            // A day count in the calendar the program keeps (day 0 is
            // 1899-12-30, as it is in a workbook of the 1900 system from
            // March 1900 on).
            if (c.Kind == TKind::Number && g.IsDate(style)) {
                const double day = g.Date1904 ? c.Value + 1462 : c.Value;
                if (day >= -693593 && day < 2958466) {
                    c.Kind = TKind::Date;
                    c.Value = day;
                }
            }
            sheet.Cells.push_back(std::move(c));
            if (text) waiting = sheet.Cells.size() - 1;
            break;
        }
        case 0x0207:
            if (waiting != size_t(-1) && depth == 1) {
                if (d.size() < 2) Fail();
                const uint16_t chars = U16(d, 0);
                if (g.Biff8) {
                    sheet.Cells[waiting].Text = TTextReader(d, 2, &in).Read(chars);
                } else {
                    if (d.size() < 2 + size_t(chars)) Fail();
                    sheet.Cells[waiting].Text = EightBit(d.substr(2, chars), g.CodePage);
                }
            }
            waiting = size_t(-1);
            break;
        // What may come between a formula and its text.
        case 0x04BC:   // a shared formula
        case 0x0221:   // an array formula
        case 0x0236:   // a data table
        case 0x003C:   // CONTINUE
            break;
        default: waiting = size_t(-1); break;
        }
    }
}

}  // namespace

bool Counts1904(std::string_view file)
{
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || file.substr(0, 8) != std::string_view(kSignature, 8)) return false;
    try {
        TCompound compound(file);
        std::string stream;
        static const char* const kNames[] = {"workbook", "book"};
        if (!compound.Stream(kNames, 2, stream)) return false;
        return ReadGlobals(stream).Date1904;
    } catch (const TDamaged&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::string ErrorText(uint8_t code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return std::string();
    }
}

bool DirectoryFollows(std::string_view file)
{
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || file.substr(0, 8) != std::string_view(kSignature, 8)) return true;
    try {
        return TCompound(file).NamesFit();
    } catch (const TDamaged&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

TResult Read(std::string_view file, std::vector<TSheet>& sheets)
{
    sheets.clear();
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || file.substr(0, 8) != std::string_view(kSignature, 8)) return TResult::NotCompound;
    try {
        TCompound compound(file);
        std::string stream;
        static const char* const kNames[] = {"workbook", "book"};
        if (!compound.Stream(kNames, 2, stream)) Fail();
        const TGlobals g = ReadGlobals(stream);
        for (const auto& at : g.Sheets) {
            TSheet sheet;
            sheet.Name = at.Name;
            ReadCells(stream, at.At, g, sheet);
            std::stable_sort(sheet.Cells.begin(), sheet.Cells.end(), [](const TCell& a, const TCell& b) {
                return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
            });
            sheets.push_back(std::move(sheet));
        }
        return TResult::Read;
    } catch (const TDamaged&) {
        sheets.clear();
        return TResult::Damaged;
    } catch (const std::bad_alloc&) {
        sheets.clear();
        return TResult::Damaged;
    }
}

}  // namespace XlsFormulas
