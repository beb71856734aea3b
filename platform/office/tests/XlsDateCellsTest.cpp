// The date cells given by arithmetic must be exactly what the workbook
// library makes of them itself: every cell of workbooks built record by
// record (numbers, whole and fractional RK numbers, a row of RK numbers,
// booleans; the built-in and the workbook's own date, time and number
// formats; both calendars; values far outside any calendar) is read by the
// library from the file as it is and from the plan's copy, and the two
// must agree cell for cell.
#include "SysUtils.h"
#include "XlsDateCells.h"
#include "XlsWorkbook.h"

#include <gtest/gtest.h>

#include <freexl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

void P16(std::string& s, int v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void P32(std::string& s, uint32_t v)
{
    P16(s, int(v & 0xFFFF));
    P16(s, int(v >> 16));
}
void Rec(std::string& out, int type, const std::string& data)
{
    P16(out, type);
    P16(out, int(data.size()));
    out += data;
}
std::string Bof(int kind)
{
    std::string b;
    P16(b, 0x0600);
    P16(b, kind);
    P32(b, 0);
    P32(b, 0);
    P32(b, 0);
    return b;
}

// The styles of the workbooks: a number format each, the built-in ones by
// number and the workbook's own ones by their codes (some in the 8-bit
// form, some in UTF-16).
struct TFormatCase {
    int Index;
    const char* Code;   // nullptr for a built-in format
    bool Wide;
};
const TFormatCase kFormats[] = {
    {0, nullptr, false},     {14, nullptr, false},   {15, nullptr, false},  {18, nullptr, false},
    {20, nullptr, false},    {22, nullptr, false},   {45, nullptr, false},  {47, nullptr, false},
    {2, nullptr, false},     {164, "yyyy-mm-dd", false}, {165, "yyyy\\-mm\\-dd hh:mm:ss", true},
    {166, "hh:mm", false},   {167, "mm:ss", true},   {168, "0.00", false},  {169, "d-mmm", false},
    {170, "[$-F800]dddd, mmmm dd, yyyy", true},       {171, "\"Day\" 0", false}, {172, "MMM", true},
};
constexpr int kStyles = int(sizeof kFormats / sizeof kFormats[0]);

const double kNumbers[] = {0,       1,         2,        59,         60,          61,         366,
                           1461,    1462,      1463,     39500,      39500.25,    39500.999999, 39500.9999999,
                           73109,   73110,     73111,    2958465,    2958466,     -1,         -100.5,
                           0.5,     0.999994,  1e10,     -3e9,       12345.678,   400000.5,   3e6};
const int kWholes[] = {0, 1, 2, 59, 60, 61, 1462, 39500, -3, 73110, 2958466, 3000000};

struct TBook {
    bool In1904 = false;
    bool DateModeInSheet = false;   // the calendar changes half-way through the sheet
    uint32_t Rows = 0;
    std::string Cells;

    // A cell record's start: row, column and the column's style.
    static std::string Head(int row, int col)
    {
        std::string d;
        P16(d, row);
        P16(d, col);
        P16(d, 16 + col);
        return d;
    }
    void Number(int row, int col, double v)
    {
        std::string d = Head(row, col);
        d.append(reinterpret_cast<const char*>(&v), 8);
        Rec(Cells, 0x0203, d);
    }
    void Rk(int row, int col, uint32_t rk)
    {
        std::string d = Head(row, col);
        P32(d, rk);
        Rec(Cells, 0x027E, d);
    }
    void MulRk(int row, const std::vector<uint32_t>& rks)
    {
        std::string d;
        P16(d, row);
        P16(d, 0);
        for (size_t c = 0; c < rks.size(); ++c) {
            P16(d, 16 + int(c));
            P32(d, rks[c]);
        }
        P16(d, int(rks.size()) - 1);
        Rec(Cells, 0x00BD, d);
    }
    void Bool(int row, int col, bool v)
    {
        std::string d = Head(row, col);
        d += char(v ? 1 : 0);
        d += char(0);
        Rec(Cells, 0x0205, d);
    }
    void DateMode(bool in1904)
    {
        std::string d;
        P16(d, in1904 ? 1 : 0);
        Rec(Cells, 0x0022, d);
    }

    std::string Bytes() const
    {
        std::string g;
        Rec(g, 0x0809, Bof(0x0005));
        std::string cp;
        P16(cp, 1200);
        Rec(g, 0x0042, cp);
        std::string mode;
        P16(mode, In1904 ? 1 : 0);
        Rec(g, 0x0022, mode);
        for (const TFormatCase& f : kFormats) {
            if (!f.Code) continue;
            std::string d;
            P16(d, f.Index);
            P16(d, int(std::strlen(f.Code)));
            d += char(f.Wide ? 1 : 0);
            for (const char* c = f.Code; *c; ++c) {
                d += *c;
                if (f.Wide) d += char(0);
            }
            Rec(g, 0x041E, d);
        }
        // Sixteen styles of the general format, then one a column.
        for (int i = 0; i < 16 + kStyles; ++i) {
            std::string d;
            P16(d, 0);
            P16(d, i < 16 ? 0 : kFormats[i - 16].Index);
            d.append(16, '\0');
            Rec(g, 0x00E0, d);
        }
        const size_t sheetAt = g.size();
        std::string bs;
        P32(bs, 0);
        bs += char(0);
        bs += char(0);
        bs += char(1);
        bs += char(0);
        bs += 'S';
        Rec(g, 0x0085, bs);
        Rec(g, 0x000A, "");
        const uint32_t at = uint32_t(g.size());
        for (int i = 0; i < 4; ++i) g[sheetAt + 4 + size_t(i)] = char((at >> (8 * i)) & 0xFF);
        std::string s;
        Rec(s, 0x0809, Bof(0x0010));
        std::string dim;
        P32(dim, 0);
        P32(dim, Rows);
        P16(dim, 0);
        P16(dim, kStyles);
        P16(dim, 0);
        Rec(s, 0x0200, dim);
        s += Cells;
        Rec(s, 0x000A, "");
        std::string stream = g + s;
        stream.resize(std::max<size_t>(stream.size(), 4096), '\0');
        return XlsWorkbook::CompoundFile("Workbook", stream);
    }
};

uint32_t WholeRk(int v) { return (uint32_t(v) << 2) | 2; }
uint32_t HundredthsRk(int v) { return (uint32_t(v) << 2) | 3; }
uint32_t FloatRk(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return uint32_t(bits >> 32) & ~3u;
}

TBook AllKinds(bool in1904, bool modeInSheet)
{
    TBook b;
    b.In1904 = in1904;
    int row = 0;
    for (double v : kNumbers) {
        for (int c = 0; c < kStyles; ++c) b.Number(row, c, v);
        ++row;
        if (modeInSheet && row == 10) b.DateMode(!in1904);
    }
    for (int v : kWholes) {
        for (int c = 0; c < kStyles; ++c) b.Rk(row, c, WholeRk(v));
        ++row;
        for (int c = 0; c < kStyles; ++c) b.Rk(row, c, HundredthsRk(v * 100 + 25));
        ++row;
    }
    for (double v : {39500.0, 1.5, 61.75}) {
        for (int c = 0; c < kStyles; ++c) b.Rk(row, c, FloatRk(v));
        ++row;
    }
    for (int v : {61, 39500}) b.MulRk(row++, std::vector<uint32_t>(size_t(kStyles), WholeRk(v)));
    // A cell written twice: the later record wins, a boolean over a date too.
    for (int c = 0; c < kStyles; ++c) {
        b.Number(row, c, 39500);
        if (c % 2) b.Bool(row, c, true);
        else b.Rk(row, c, WholeRk(40000));
    }
    ++row;
    b.Rows = uint32_t(row);
    return b;
}

class TScratch {
public:
    TScratch() : FDir(GetTempDir() + "qz_xlsdates_" + std::to_string(getpid())) { std::filesystem::create_directories(FDir); }
    ~TScratch() { std::filesystem::remove_all(FDir); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string f = FDir + "/" + name;
        std::ofstream(f, std::ios::binary) << bytes;
        return f;
    }

private:
    std::string FDir;
};

std::string Described(int type, const FreeXL_CellValue& v)
{
    char b[64];
    switch (type) {
    case FREEXL_CELL_NULL: return "null";
    case FREEXL_CELL_INT: return "int " + std::to_string(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        std::snprintf(b, sizeof b, "double %.17g", v.value.double_value);
        return b;
    case FREEXL_CELL_DATE: return std::string("date ") + v.value.text_value;
    case FREEXL_CELL_DATETIME: return std::string("datetime ") + v.value.text_value;
    case FREEXL_CELL_TIME: return std::string("time ") + v.value.text_value;
    default: return "other " + std::to_string(type);
    }
}

// Every cell as the library reads the file itself, and as the plan gives it
// from the library's reading of the plan's copy.
void ExpectTheLibrarysDates(const std::string& bytes, const std::string& what)
{
    TScratch dir;
    XlsDateCells::TPlan plan;
    ASSERT_TRUE(XlsDateCells::Plan(bytes, plan)) << what;
    ASSERT_EQ(plan.Sheets.size(), 1u);
    const std::string original = dir.Write("original.xls", bytes), copy = dir.Write("copy.xls", plan.File);
    const void* a = nullptr;
    const void* b = nullptr;
    ASSERT_EQ(freexl_open(original.c_str(), &a), FREEXL_OK);
    ASSERT_EQ(freexl_open(copy.c_str(), &b), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(a, 0), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(b, 0), FREEXL_OK);
    unsigned rows = 0;
    unsigned short columns = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(a, &rows, &columns), FREEXL_OK);
    int dates = 0;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue va, vb;
            ASSERT_EQ(freexl_get_cell_value(a, r, c, &va), FREEXL_OK);
            ASSERT_EQ(freexl_get_cell_value(b, r, c, &vb), FREEXL_OK);
            std::string got = Described(vb.type, vb);
            bool in1904 = false;
            const XlsDateCells::TShow show = plan.Sheets[0].Show(r, c, in1904);
            if (show != XlsDateCells::TShow::Number &&
                (vb.type == FREEXL_CELL_INT || vb.type == FREEXL_CELL_DOUBLE)) {
                const bool whole = vb.type == FREEXL_CELL_INT;
                const char* kind = show == XlsDateCells::TShow::Date       ? "date "
                                   : show == XlsDateCells::TShow::DateTime ? "datetime "
                                                                           : "time ";
                got = kind + XlsDateCells::Shown(show, in1904, whole, whole ? vb.value.int_value : 0,
                                                 whole ? 0 : vb.value.double_value);
            }
            if (va.type >= FREEXL_CELL_DATE && va.type <= FREEXL_CELL_TIME) ++dates;
            EXPECT_EQ(got, Described(va.type, va)) << what << ": row " << r << ", column " << c;
        }
    EXPECT_GT(dates, 100) << what;
    freexl_close(a);
    freexl_close(b);
}

}  // namespace

TEST(XlsDateCells, EveryCellIsWhatTheLibraryMakesOfIt)
{
    struct {
        bool In1904, ModeInSheet;
        const char* What;
    } const cases[] = {{false, false, "1900 calendar"}, {true, false, "1904 calendar"},
                       {false, true, "calendar changed in the sheet"}};
    for (const auto& k : cases) ExpectTheLibrarysDates(AllKinds(k.In1904, k.ModeInSheet).Bytes(), k.What);
}

// Workbooks the library reads otherwise than in one plain pass are left to
// it: their dates come as the library makes them, at its own pace.
TEST(XlsDateCells, WorkbooksOutOfTheOrdinaryAreLeftToTheLibrary)
{
    XlsDateCells::TPlan plan;
    const TBook plain = AllKinds(false, false);
    ASSERT_TRUE(XlsDateCells::Plan(plain.Bytes(), plan));

    const auto withCells = [](const std::string& cells) {
        TBook b;
        b.Rows = 1;
        b.Cells = cells;
        return b.Bytes();
    };
    std::string style;   // a style defined among the sheet's cells
    {
        std::string d;
        P16(d, 0);
        P16(d, 14);
        d.append(16, '\0');
        Rec(style, 0x00E0, d);
    }
    std::string secondDimension;
    {
        std::string d;
        P32(d, 0);
        P32(d, 1);
        P16(d, 0);
        P16(d, 1);
        P16(d, 0);
        Rec(secondDimension, 0x0200, d);
    }
    std::string shortNumber;
    Rec(shortNumber, 0x0203, std::string(6, '\0'));
    EXPECT_FALSE(XlsDateCells::Plan(withCells(style), plan)) << "a style after the globals";
    EXPECT_FALSE(XlsDateCells::Plan(withCells(secondDimension), plan)) << "a sheet declared twice";
    EXPECT_FALSE(XlsDateCells::Plan(withCells(shortNumber), plan)) << "a number record cut short";
    EXPECT_TRUE(plan.File.empty() && plan.Sheets.empty());

    // Not a compound file, or one cut short.
    EXPECT_FALSE(XlsDateCells::Plan("not a workbook", plan));
    const std::string bytes = plain.Bytes();
    EXPECT_FALSE(XlsDateCells::Plan(bytes.substr(0, bytes.size() / 2), plan));
    EXPECT_FALSE(XlsDateCells::Plan(bytes.substr(0, 600), plan));
}
