#include "XlsDateCells.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

// What the library does, and so what is followed here: it finds the stream
// "Workbook" (or "Book") among the first directory sector's entries, follows
// the stream's sectors through the allocation table (the header's 109
// sectors and the extension chain), and goes through the records in one
// pass when every sheet declares its dimensions before its cells. A style
// (XF) names a number format; formats 14-17 show dates, 18-21 and 45-47
// times, 22 a date and time, and a workbook's own format counts by its
// letters (y, m, d, h, s). A number cell (NUMBER, RK, MULRK) of such a style
// becomes a date of the calendar in force at that record (DATEMODE).

namespace XlsDateCells {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kUnused = 0xFFFFFFFF;
constexpr size_t kMaxStyles = 8192;     // the library keeps no more
constexpr size_t kMaxFormats = 2048;    // date formats the library keeps
constexpr size_t kMaxRecord = 8224;     // a longer record ends the library's reading

uint16_t U16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }
uint32_t U32(std::string_view s, size_t at) { return uint32_t(U16(s, at)) | (uint32_t(U16(s, at + 2)) << 16); }

struct TFormat {
    uint16_t Index;
    TShow Show;
};

// How the library judges a workbook's own format: by counting letters.
TShow Judge(const std::u16string& code)
{
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (char16_t c : code) {
        if (c == 0) break;   // the text ends there for the library
        switch (c) {
        case 'Y': case 'y': ++y; break;
        case 'M': case 'm': ++m; break;
        case 'D': case 'd': ++d; break;
        case 'H': case 'h': ++h; break;
        case 'S': case 's': ++s; break;
        default: break;
        }
    }
    if (y && m && d && h) return TShow::DateTime;
    if ((y && m) || (m && d)) return TShow::Date;
    if ((h && m) || (m && s)) return TShow::Time;
    return TShow::Number;
}

TShow BuiltIn(uint16_t format)
{
    if (format >= 14 && format <= 17) return TShow::Date;
    if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47)) return TShow::Time;
    if (format == 22) return TShow::DateTime;
    return TShow::Number;
}

// A string of UTF-16 units the library converts, false when the converter
// would refuse it (a surrogate out of its pair).
bool WellFormed(const std::u16string& u)
{
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] >= 0xD800 && u[i] <= 0xDBFF) {
            if (i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u[i] >= 0xDC00 && u[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

class TPlanner {
public:
    explicit TPlanner(std::string_view file) : F(file) {}

    bool Run(TPlan& plan)
    {
        if (F.size() < 512 || std::memcmp(F.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return false;
        const uint16_t shift = U16(F, 0x1E);
        if (shift != 9 && shift != 12) return false;
        Size = size_t(1) << shift;
        if (!ReadFat() || !FindStream() || !ReadStream()) return false;
        plan.File.assign(F.data(), F.size());
        if (!Walk(plan)) return false;
        return true;
    }

private:
    // A whole sector of the file, as the library reads it.
    bool Sector(uint32_t n, std::string_view& out) const
    {
        const uint64_t at = (uint64_t(n) + 1) * Size;
        if (at + Size > F.size()) return false;
        out = F.substr(size_t(at), Size);
        return true;
    }
    bool AddFatSector(uint32_t n)
    {
        std::string_view s;
        if (!Sector(n, s)) return false;
        // Every table sector costs the file a sector: a table longer than
        // the file has sectors is no workbook written by a program.
        if (Fat.size() + Size / 4 > (F.size() / Size + 1) * (Size / 4)) return false;
        for (size_t k = 0; k < Size; k += 4) Fat.push_back(U32(s, k));
        return true;
    }
    bool ReadFat()
    {
        for (size_t i = 0; i < 109; ++i) {
            const uint32_t n = U32(F, 0x4C + i * 4);
            if (n != kUnused && !AddFatSector(n)) return false;
        }
        const uint32_t extension = U32(F, 0x48);
        if (extension > 0) {
            // The extension chain, each sector listing table sectors and,
            // in its last entry, the next extension sector.
            uint32_t next = U32(F, 0x44);
            uint32_t blocks = 0;
            const size_t per = Size / 4;
            for (;;) {
                if (blocks > F.size() / Size) return false;
                std::string_view s;
                if (!Sector(next, s)) return false;
                ++blocks;
                bool end = false;
                for (size_t i = 0; i < per; ++i) {
                    const uint32_t v = U32(s, i * 4);
                    if (v == kEndOfChain) {
                        end = true;
                        break;
                    }
                    if (i == per - 1) next = v;
                    else if (v != kUnused && !AddFatSector(v)) return false;
                }
                if (blocks == extension || end) break;
            }
            if (blocks != extension) return false;
        }
        // A stream at or under the cut-off lives in the mini stream, which
        // this reader leaves to the library.
        Cutoff = U32(F, 0x40) > 0 ? U32(F, 0x38) : 0;
        return !Fat.empty();
    }
    bool FindStream()
    {
        std::string_view dir;
        if (!Sector(U32(F, 0x30), dir)) return false;
        const size_t entries = Size == 4096 ? 32 : 4;
        for (size_t i = 0; i < entries; ++i) {
            const std::string_view e = dir.substr(i * 128, 128);
            const uint16_t bytes = U16(e, 0x40);
            if (bytes > 64 || bytes % 2) return false;
            std::u16string name;
            for (size_t k = 0; k < bytes; k += 2) name += char16_t(U16(e, k));
            if (!WellFormed(name)) return false;
            const size_t end = name.find(u'\0');
            if (end != std::u16string::npos) name.resize(end);
            if (name == u"Workbook" || name == u"Book") {
                Start = U32(e, 0x74);
                Length = U32(e, 0x78);
                return Length > Cutoff;
            }
        }
        return false;
    }
    // The stream's sectors: exactly as many as its length takes, each in
    // the file and the table, ending the chain.
    bool ReadStream()
    {
        const size_t count = (size_t(Length) + Size - 1) / Size;
        if (count == 0 || count > F.size() / Size) return false;
        std::vector<bool> seen(Fat.size());
        uint32_t cur = Start;
        Stream.reserve(count * Size);
        for (size_t i = 0; i < count; ++i) {
            std::string_view s;
            if (cur >= Fat.size() || seen[cur] || !Sector(cur, s)) return false;
            seen[cur] = true;
            Where.push_back(cur);
            Stream.append(s);
            cur = Fat[cur];
        }
        if (cur != kEndOfChain) return false;
        Stream.resize(Length);
        return true;
    }
    // A byte of the stream in the plan's copy of the file.
    char& At(TPlan& plan, size_t offset) const
    {
        return plan.File[(size_t(Where[offset / Size]) + 1) * Size + offset % Size];
    }

    struct TSheetState {
        uint32_t Offset = 0;
        bool Declared = false;
    };

    bool Walk(TPlan& plan)
    {
        std::vector<TSheetState> sheets;
        std::vector<uint16_t> styles;          // each style's number format
        std::vector<size_t> styleAt;           // where its format is in the stream
        std::vector<TFormat> formats;          // the date formats, in the library's order
        bool in1904 = false;
        int bof = -1;                          // -1 the first record, 0 between parts, 1 inside one
        bool inGlobals = true;
        int active = -1;
        const std::string_view s = Stream;
        size_t pos = 0;
        const auto show = [&](uint16_t style) {
            if (style >= styles.size()) return TShow::Number;
            const uint16_t f = styles[style];
            const TShow b = BuiltIn(f);
            if (b != TShow::Number) return b;
            for (const TFormat& own : formats)
                if (own.Index == f) return own.Show;
            return TShow::Number;
        };
        const auto note = [&](uint16_t row, uint16_t col, TShow kind) {
            TSheet& sheet = plan.Sheets[size_t(active)];
            if (sheet.Cells.empty() || row >= sheet.Rows || col >= sheet.Columns) return;
            sheet.Cells[size_t(row) * sheet.Columns + col] = uint8_t(kind) | (in1904 ? kIn1904 : 0);
        };
        while (pos + 4 <= s.size()) {
            const uint16_t type = U16(s, pos), length = U16(s, pos + 2);
            if (type == 0 && length == 0) break;
            if (length > kMaxRecord) break;
            if (pos + 4 + length > s.size()) return false;
            const std::string_view d = s.substr(pos + 4, length);
            const size_t here = pos;
            pos += 4 + size_t(length);
            if (type == 0x003C) continue;   // CONTINUE
            if (bof == -1) {
                if (type != 0x0809 || length < 4 || U16(d, 0) != 0x0600) return false;
                bof = 1;
                continue;
            }
            if (bof == 0) {
                if (type != 0x0809) return false;
                bof = 1;
                inGlobals = false;
                active = -1;
                for (size_t i = 0; i < sheets.size(); ++i)
                    if (sheets[i].Offset == here) {
                        active = int(i);
                        break;
                    }
                continue;
            }
            switch (type) {
            case 0x000A: bof = 0; break;
            case 0x0022:
                if (length < 2) return false;
                in1904 = U16(d, 0) != 0;
                break;
            case 0x0085:
                if (length < 8) return false;
                if (sheets.size() >= 1024) return false;
                sheets.push_back({U32(d, 0), false});
                plan.Sheets.emplace_back();
                break;
            case 0x0200: {
                if (active < 0) break;
                if (length < 12 || sheets[size_t(active)].Declared) return false;
                sheets[size_t(active)].Declared = true;
                TSheet& sheet = plan.Sheets[size_t(active)];
                sheet.Rows = U32(d, 4);
                sheet.Columns = U16(d, 10);
                if (uint64_t(sheet.Rows) * sheet.Columns <= kMaxCells)
                    sheet.Cells.assign(size_t(sheet.Rows) * sheet.Columns, 0);
                break;
            }
            case 0x041E: {
                if (!inGlobals || length < 5) return false;
                const uint16_t chars = U16(d, 2);
                const uint8_t flags = uint8_t(d[4]);
                size_t at = 5 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
                const bool wide = flags & 0x01;
                if (chars == 0 || at + size_t(chars) * (wide ? 2 : 1) > length) return false;
                std::u16string code;
                for (uint16_t i = 0; i < chars; ++i) {
                    code += wide ? char16_t(U16(d, at)) : char16_t(uint8_t(d[at]));
                    at += wide ? 2 : 1;
                }
                if (!WellFormed(code)) return false;
                const TShow kind = Judge(code);
                if (kind != TShow::Number && formats.size() < kMaxFormats) formats.push_back({U16(d, 0), kind});
                break;
            }
            case 0x00E0:
                if (!inGlobals || length < 4) return false;
                if (styles.size() < kMaxStyles) {
                    styles.push_back(U16(d, 2));
                    styleAt.push_back(here + 4 + 2);
                }
                break;
            case 0x0203:   // NUMBER
            case 0x027E:   // RK
            case 0x00BD:   // MULRK
            case 0x0205:   // BOOLERR
            case 0x0204:   // LABEL
            case 0x00FD: {  // LABELSST
                if (active < 0) break;
                if (!sheets[size_t(active)].Declared || length < 4) return false;
                const uint16_t row = U16(d, 0);
                uint16_t col = U16(d, 2);
                if (type == 0x0203 || type == 0x027E) {
                    if (length < (type == 0x0203 ? 14 : 10)) return false;
                    note(row, col, show(U16(d, 4)));
                } else if (type == 0x00BD) {
                    for (size_t off = 4; off + 6 < length; off += 6) note(row, col++, show(U16(d, off)));
                } else if (type == 0x0205) {
                    note(row, col, TShow::Number);
                }
                break;
            }
            default: break;
            }
        }
        for (const TSheetState& sheet : sheets)
            if (!sheet.Declared) return false;   // the library would read the workbook twice
        // The date styles show plain numbers in the library's copy: a
        // format it counts as neither built-in nor one of the workbook's
        // dates.
        uint16_t plain = 0;
        for (;; ++plain) {
            bool taken = BuiltIn(plain) != TShow::Number;
            for (const TFormat& own : formats) taken = taken || own.Index == plain;
            if (!taken) break;
        }
        for (size_t i = 0; i < styles.size(); ++i)
            if (show(uint16_t(i)) != TShow::Number) {
                At(plan, styleAt[i]) = char(plain & 0xFF);
                At(plan, styleAt[i] + 1) = char(plain >> 8);
            }
        return true;
    }

    std::string_view F;
    size_t Size = 512;
    std::vector<uint32_t> Fat;
    uint32_t Cutoff = 0;
    uint32_t Start = 0, Length = 0;
    std::vector<uint32_t> Where;   // the stream's sectors in order
    std::string Stream;
};

// The whole part of a number as the library takes it (out of range: the
// processor's answer, the lowest integer).
int Whole(double v) { return v >= -2147483648.0 && v < 2147483648.0 ? int(std::floor(v)) : INT_MIN; }

// The library's calendar: every fourth year a leap year (1900 too), from
// its first day moved on count - 1 days.
void Day(bool in1904, int count, int& yy, int& mm, int& dd)
{
    const int64_t steps = count > 1 ? int64_t(count) - 1 : 0;
    int64_t t = (in1904 ? 1462 : 0) + steps;   // days after 1900-01-01
    yy = 1900 + int(4 * (t / 1461));
    t %= 1461;
    for (int k = 0; k < 3; ++k) {
        const int days = k == 0 ? 366 : 365;
        if (t < days) break;
        t -= days;
        ++yy;
    }
    static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    mm = 1;
    for (;;) {
        const int days = mm == 2 && yy % 4 == 0 ? 29 : kMonth[mm - 1];
        if (t < days) break;
        t -= days;
        ++mm;
    }
    dd = int(t) + 1;
}

void Time(double percent, int& h, int& m, int& s)
{
    double daySeconds = 24 * 60 * 60;
    daySeconds *= percent;
    int secs = int(std::lround(daySeconds));
    h = secs / 3600;
    secs -= h * 3600;
    m = secs / 60;
    secs -= m * 60;
    s = secs;
}

}  // namespace

TShow TSheet::Show(uint32_t row, uint32_t col, bool& in1904) const
{
    if (Cells.empty() || row >= Rows || col >= Columns) return TShow::Number;
    const uint8_t c = Cells[size_t(row) * Columns + col];
    in1904 = c & kIn1904;
    return TShow(c & 3);
}

bool Plan(std::string_view file, TPlan& plan)
{
    plan = TPlan();
    try {
        if (TPlanner(file).Run(plan)) return true;
    } catch (const std::bad_alloc&) {
    }
    plan = TPlan();
    return false;
}

TParts ShownParts(TShow show, bool in1904, bool whole, int integer, double number)
{
    // The library's integer cell is a whole day; its floating one a day and
    // the part of it gone.
    const int count = whole ? integer : Whole(number);
    const double percent = whole ? 0.0 : number - double(count);
    TParts p;
    if (show != TShow::Time) Day(in1904, count, p.Year, p.Month, p.Day);
    if (show != TShow::Date) Time(percent, p.Hour, p.Minute, p.Second);
    return p;
}

std::string Shown(TShow show, bool in1904, bool whole, int integer, double number)
{
    const TParts p = ShownParts(show, in1904, whole, integer, number);
    char b[64];
    switch (show) {
    case TShow::Date: std::snprintf(b, sizeof b, "%04d-%02d-%02d", p.Year, p.Month, p.Day); break;
    case TShow::DateTime:
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                      p.Second);
        break;
    default: std::snprintf(b, sizeof b, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second); break;
    }
    return b;
}

}  // namespace XlsDateCells
