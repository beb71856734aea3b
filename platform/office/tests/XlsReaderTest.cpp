// Workbooks read back as sheets of values: those our writer makes, 8-bit
// workbooks with a code page built record by record, and files that are
// damaged, truncated or past the limits of the format.
#include "ADODB.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "OfficeTesting.h"
#include "XlsFormulas.h"
#include "XlsReader.h"
#include "XlsWorkbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class TScratchDir {
public:
    TScratchDir() : FDir(GetTempDir() + "qz_xlsread_" + std::to_string(getpid())) { std::filesystem::create_directories(FDir); }
    ~TScratchDir() { std::filesystem::remove_all(FDir); }
    std::string File(const std::string& name) const { return FDir + "/" + name; }
    const std::string& Path() const { return FDir; }

private:
    std::string FDir;
};

// Workbook records written one by one, for the files our writer never
// makes: 8-bit texts under a code page, declared sizes past the format's
// limits, formula cells.
struct TBiff {
    int Version;   // 5 or 8
    std::string Globals, Sheet;

    static void P16(std::string& s, int v)
    {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    }
    static void P32(std::string& s, uint32_t v)
    {
        P16(s, int(v & 0xFFFF));
        P16(s, int(v >> 16));
    }
    static void Rec(std::string& out, int type, const std::string& data)
    {
        P16(out, type);
        P16(out, int(data.size()));
        out += data;
    }
    static std::string Bof(int version, int kind)
    {
        std::string b;
        P16(b, version == 8 ? 0x0600 : 0x0500);
        P16(b, kind);
        P16(b, 0);
        P16(b, 0);
        if (version == 8) {
            P32(b, 0);
            P32(b, 0);
        }
        return b;
    }
    // codePage 936 is GBK; texts are UTF-8 here and go into the file in the
    // workbook's own form.
    TBiff(int version, int codePage, const std::string& sheetName, uint32_t rows, int columns) : Version(version)
    {
        Rec(Globals, 0x0809, Bof(version, 0x0005));
        std::string cp;
        P16(cp, codePage);
        Rec(Globals, 0x0042, cp);
        std::string bs;
        P32(bs, 0);   // the sheet's position, set in Bytes
        bs += char(0);
        bs += char(0);
        bs += Short(sheetName);
        Rec(Globals, 0x0085, bs);
        Rec(Globals, 0x000A, "");
        Rec(Sheet, 0x0809, Bof(version, 0x0010));
        std::string dim;
        if (version == 8) {
            P32(dim, 0);
            P32(dim, rows);
        } else {
            P16(dim, 0);
            P16(dim, int(rows));
        }
        P16(dim, 0);
        P16(dim, columns);
        P16(dim, 0);
        Rec(Sheet, 0x0200, dim);
    }
    std::string Short(const std::string& utf8) const
    {
        std::string s;
        if (Version == 8) {
            const std::u16string u = Utf8ToUtf16(utf8);
            s += char(u.size());
            s += char(1);
            for (char16_t c : u) P16(s, int(c));
        } else {
            const std::string g = Utf8ToGbk(utf8);
            s += char(g.size());
            s += g;
        }
        return s;
    }
    // A cell record's start: row, column and the default cell format.
    static std::string Cell(int row, int col)
    {
        std::string d;
        P16(d, row);
        P16(d, col);
        P16(d, 15);
        return d;
    }
    void Label(int row, int col, const std::string& utf8)
    {
        // An 8-bit text cell (BIFF5), in GBK.
        const std::string g = Utf8ToGbk(utf8);
        std::string d = Cell(row, col);
        P16(d, int(g.size()));
        d += g;
        Rec(Sheet, 0x0204, d);
    }
    void Number(int row, int col, double v)
    {
        std::string d = Cell(row, col);
        d.append(reinterpret_cast<const char*>(&v), 8);
        Rec(Sheet, 0x0203, d);
    }
    // A formula cell (=A1) with its computed value.
    void Formula(int row, int col, double cached)
    {
        std::string d = Cell(row, col);
        d.append(reinterpret_cast<const char*>(&cached), 8);
        FormulaTail(d);
        Rec(Sheet, 0x0006, d);
    }
    // A formula cell whose value is of another kind (0 text, 1 boolean,
    // 2 error, 3 empty text) with its byte (the boolean or the error code).
    void SpecialFormula(int row, int col, int kind, int byte)
    {
        std::string d = Cell(row, col);
        d += char(kind);
        d += char(0);
        d += char(byte);
        d += std::string(3, '\0');
        P16(d, 0xFFFF);
        FormulaTail(d);
        Rec(Sheet, 0x0006, d);
    }
    // The formula =A1: one the reader cannot compute, so the value saved
    // with it is what the cell holds.
    static void FormulaTail(std::string& d)
    {
        P16(d, 0);
        P32(d, 0);
        P16(d, 5);
        d += char(0x44);
        P16(d, 0);
        P16(d, 0);
    }
    // A formula cell saved with the value 0, its formula's tokens given.
    void Uncomputed(int row, int col, const std::string& tokens)
    {
        std::string d = Cell(row, col);
        d += std::string(8, '\0');
        P16(d, 0);
        P32(d, 0);
        P16(d, int(tokens.size()));
        d += tokens;
        Rec(Sheet, 0x0006, d);
    }
    void AddRecord(int type, const std::string& data) { Rec(Sheet, type, data); }
    std::string Bytes() const
    {
        std::string g = Globals;
        const uint32_t at = uint32_t(g.size());
        const size_t pos = g.find(std::string("\x85\x00", 2)) + 4;
        for (int i = 0; i < 4; ++i) g[pos + size_t(i)] = char((at >> (8 * i)) & 0xFF);
        std::string s = Sheet;
        Rec(s, 0x000A, "");
        std::string stream = g + s;
        stream.resize(std::max<size_t>(stream.size(), 4096), '\0');
        return XlsWorkbook::CompoundFile(Version == 8 ? "Workbook" : "Book", stream);
    }
};

std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TSheet {
    std::vector<std::string> Titles;
    std::vector<std::vector<Variant>> Rows;
};

TSheet ReadFirstSheet(const std::string& file)
{
    TXlsReader reader(file);
    TSheet s;
    const auto names = reader.SheetNames();
    if (names.empty()) throw Exception("no sheets");
    reader.ReadSheet(names[0], s.Titles, s.Rows);
    return s;
}

// The workbook the import's example files are like: a title row of
// Chinese labels, then texts, dates, amounts and whole numbers.
std::string WriteStudents(const std::string& file)
{
    TXlsWorkbook book;
    book.SheetName = "学员";
    TXlsStyle dateStyle;
    dateStyle.NumberFormat = "yyyy-mm-dd";
    const int date = book.AddStyle(dateStyle);
    const char* titles[] = {"姓名", "报名日期", "费用", "座位数", "备注"};
    for (int c = 0; c < 5; ++c) book.SetText(0, c, titles[c]);
    book.SetText(1, 0, "王五");
    book.SetNumber(1, 1, EncodeDate(2008, 3, 5), date);
    book.SetNumber(1, 2, 1200.5);
    book.SetNumber(1, 3, 5);
    book.SetText(1, 4, "");   // an empty text is an empty cell
    book.SetText(2, 0, "Lee \"Jr\" O'Neil");
    book.SetText(2, 4, "第一行\n第二行");
    // A styled cell with nothing in it, right of the last title.
    book.SetBlank(2, 7, date);
    book.SaveToFile(file);
    return file;
}

}  // namespace

TEST(XlsReader, OurWorkbookReadsBackAsTitlesAndValues)
{
    TScratchDir dir;
    const TSheet s = ReadFirstSheet(WriteStudents(dir.File("students.xls")));
    EXPECT_EQ(s.Titles, (std::vector<std::string>{"姓名", "报名日期", "费用", "座位数", "备注"}));
    ASSERT_EQ(s.Rows.size(), 2u);
    ASSERT_EQ(s.Rows[0].size(), 5u) << "the styled blank past the titles adds no column";
    EXPECT_EQ(VarToStr(s.Rows[0][0]), "王五");
    EXPECT_EQ(s.Rows[0][1].VType(), varDate);
    EXPECT_EQ(s.Rows[0][1].AsDate(), EncodeDate(2008, 3, 5));
    EXPECT_DOUBLE_EQ(s.Rows[0][2].AsDouble(), 1200.5);
    EXPECT_EQ(s.Rows[0][3].AsInteger(), 5);
    EXPECT_TRUE(s.Rows[0][4].IsNull());
    EXPECT_EQ(VarToStr(s.Rows[1][0]), "Lee \"Jr\" O'Neil");
    EXPECT_TRUE(s.Rows[1][1].IsNull());
    EXPECT_EQ(VarToStr(s.Rows[1][4]), "第一行\n第二行");
}

TEST(XlsReader, SheetsAreTablesOfTheWorkbookConnection)
{
    TScratchDir dir;
    const std::string file = WriteStudents(dir.File("students.xls"));
    XlsReader::Install();
    TADOConnection conn;
    conn.SetLoginPrompt(false);
    conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Excel 8.0;DATABASE=" + file);
    conn.Open();
    TStringList names;
    conn.GetTableNames(&names, false);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], "学员$");
    // The bracketed name is the key, with or without the sheet mark.
    for (const std::string key : {"[学员$]", "[学员]"}) {
        TADOTable t;
        t.SetConnection(&conn);
        t.SetReadOnly(true);
        t.SetTableName(key);
        t.Open();
        EXPECT_EQ(t.RecordCount(), 2) << key;
        EXPECT_EQ(t.FieldByName("报名日期")->DataType(), ftDateTime);
        EXPECT_EQ(t.FieldByName("姓名")->AsString(), "王五");
        EXPECT_EQ(t.FieldByName("费用")->AsFloat(), 1200.5);
    }
    conn.Close();
    XlsReader::Uninstall();
}

// A process of the caller's own parses workbook after workbook: each answer
// reads back as the reader's own child would have given it, the process
// keeps no descriptor of a workbook it answered, and an answer cut short or
// with a word of its form wrong is a damaged file, never half a sheet.
TEST(XlsReader, AnAnswerWrittenInTheCallersOwnProcessReadsAsTheChilds)
{
    TScratchDir dir;
    const std::string file = WriteStudents(dir.File("students.xls"));
    const auto answerOf = [](const std::string& name) {
        const int fd = ::memfd_create("answer", MFD_CLOEXEC);
        if (fd < 0) throw Exception("no memory file");
        XlsReader::WriteAnswer(name, fd);
        std::string answer(size_t(::lseek(fd, 0, SEEK_END)), '\0');
        const ssize_t n = ::pread(fd, answer.data(), answer.size(), 0);
        ::close(fd);
        if (n != ssize_t(answer.size())) throw Exception("answer unread");
        return answer;
    };
    const auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const std::string answer = answerOf(file);
    const auto before = descriptors();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(answerOf(file), answer);
    EXPECT_EQ(descriptors(), before) << "every workbook's copy given back";

    TXlsReader reader(file, answer);
    const TSheet child = ReadFirstSheet(file);
    TSheet own;
    ASSERT_EQ(reader.SheetNames(), (std::vector<std::string>{"学员"}));
    reader.ReadSheet("学员", own.Titles, own.Rows);
    EXPECT_EQ(own.Titles, child.Titles);
    ASSERT_EQ(own.Rows.size(), child.Rows.size());
    for (size_t r = 0; r < own.Rows.size(); ++r) {
        ASSERT_EQ(own.Rows[r].size(), child.Rows[r].size());
        for (size_t c = 0; c < own.Rows[r].size(); ++c) {
            EXPECT_EQ(own.Rows[r][c].VType(), child.Rows[r][c].VType()) << r << "," << c;
            EXPECT_EQ(VarToStr(own.Rows[r][c]), VarToStr(child.Rows[r][c])) << r << "," << c;
        }
    }

    const std::string refused = dir.File("refused.xls");
    SaveFileWhole(refused, "name,sex\r\n");
    struct TCase {
        const char* Name;
        std::string Answer;
        const char* Says;
    } cases[] = {
        {"refused workbook", answerOf(refused), "不是Excel文件"},
        {"nothing", "", "已损坏"},
        {"cut in the last value", answer.substr(0, answer.size() - 1), "已损坏"},
        {"a byte past the end", answer + '\0', "已损坏"},
        {"unknown kind", "Q" + answer.substr(1), "已损坏"},
    };
    for (const TCase& c : cases) {
        try {
            TXlsReader damaged(file, c.Answer);
            ADD_FAILURE() << c.Name << " was read";
        } catch (const EXlsReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << c.Name << ": " << e.what();
        }
    }
}

TEST(XlsReader, EightBitAndUnicodeTextsBothArriveAsTheSameText)
{
    TScratchDir dir;
    TBiff gbk(5, 936, "学员", 2, 2);
    gbk.Label(0, 0, "姓名");
    gbk.Label(0, 1, "地址");
    gbk.Label(1, 0, "欧阳娜娜");
    gbk.Label(1, 1, "广州市天河区（东）");
    SaveFileWhole(dir.File("gbk.xls"), gbk.Bytes());
    TXlsReader reader(dir.File("gbk.xls"));
    EXPECT_EQ(reader.SheetNames(), std::vector<std::string>{"学员"});
    const TSheet a = ReadFirstSheet(dir.File("gbk.xls"));

    TXlsWorkbook book;
    book.SetText(0, 0, "姓名");
    book.SetText(0, 1, "地址");
    book.SetText(1, 0, "欧阳娜娜");
    book.SetText(1, 1, "广州市天河区（东）");
    book.SaveToFile(dir.File("unicode.xls"));
    const TSheet b = ReadFirstSheet(dir.File("unicode.xls"));
    for (const TSheet* s : {&a, &b}) {
        EXPECT_EQ(s->Titles, (std::vector<std::string>{"姓名", "地址"}));
        ASSERT_EQ(s->Rows.size(), 1u);
        EXPECT_EQ(VarToStr(s->Rows[0][0]), "欧阳娜娜");
        EXPECT_EQ(VarToStr(s->Rows[0][1]), "广州市天河区（东）");
    }
}

TEST(XlsReader, DamagedOrOversizedWorkbooksRaiseAClearError)
{
    TScratchDir dir;
    const std::string good = ReadBytes(WriteStudents(dir.File("good.xls")));
    TBiff wide(5, 936, "宽", 2, 10000);
    wide.Label(0, 0, "姓名");
    TBiff wide8(8, 1200, "Wide", 2, 300);
    wide8.Number(0, 0, 1);
    TBiff tall(8, 1200, "Tall", 0x7FFFFFFF, 2);
    tall.Number(0, 0, 1);
    struct TCase {
        const char* Name;
        std::string Bytes;   // empty: no file at all
        const char* Says;
    } cases[] = {
        {"missing", "", "不存在或不能读取"},
        {"empty file", std::string(), "已损坏、不完整或不是Excel文件(*.xls)"},
        {"not a workbook", "name,sex\r\n王五,男\r\n", "已损坏、不完整或不是Excel文件(*.xls)"},
        {"truncated to the header", good.substr(0, 512), "已损坏"},
        {"truncated in the middle", good.substr(0, good.size() / 2), "已损坏"},
        {"zeroed allocation table", [&] {
             std::string b = good;
             std::memset(&b[512 + 4096], 0, 512);
             return b;
         }(), "已损坏"},
        {"compound file without a workbook", XlsWorkbook::CompoundFile("Other", std::string(4096, 'x')), "已损坏"},
        {"ten thousand columns", wide.Bytes(), "有 2 行 10000 列"},
        {"three hundred columns", wide8.Bytes(), "300 列"},
        {"two thousand million rows", tall.Bytes(), ""},
        // Makes the library write past one of its stack buffers.
        {"overrunning the library", ReadBytes(QZ_TEST_DATA_DIR "/overrun.xls"), "已损坏"},
        // A zip package that is not a workbook of the newer format either.
        {"zip of something else", std::string("PK\x03\x04", 4) + std::string(600, 'z'), "已损坏"},
    };
    for (const TCase& c : cases) {
        const std::string file = dir.File(std::string(c.Name) + ".xls");
        if (std::string(c.Name) != "missing") SaveFileWhole(file, c.Bytes);
        try {
            ReadFirstSheet(file);
            ADD_FAILURE() << c.Name << " was read";
        } catch (const EXlsReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << c.Name << ": " << e.what();
        }
    }
}

TEST(XlsReader, MergedCellsNeverBreakTheSheet)
{
    TScratchDir dir;
    // A merged range keeps its value in its first cell; the others are empty.
    TXlsWorkbook book;
    book.SetText(0, 0, "姓名");
    book.SetText(0, 1, "备注");
    book.SetText(1, 0, "合并");
    book.MergeCells(1, 0, 2, 1);
    book.SetText(3, 0, "李四");
    book.SaveToFile(dir.File("merged.xls"));
    const TSheet b = ReadFirstSheet(dir.File("merged.xls"));
    ASSERT_EQ(b.Rows.size(), 3u);
    EXPECT_EQ(VarToStr(b.Rows[0][0]), "合并");
    EXPECT_TRUE(b.Rows[1][0].IsNull());
    EXPECT_EQ(VarToStr(b.Rows[2][0]), "李四");
    // A sheet with nothing in it has neither titles nor rows.
    TXlsWorkbook empty;
    empty.SaveToFile(dir.File("empty.xls"));
    const TSheet e = ReadFirstSheet(dir.File("empty.xls"));
    EXPECT_TRUE(e.Titles.empty());
    EXPECT_TRUE(e.Rows.empty());
}

namespace {

// The message of the error a file raises, empty when it reads.
std::string RefusalOf(const std::string& file)
{
    try {
        ReadFirstSheet(file);
    } catch (const EXlsReadError& e) {
        return e.what();
    }
    return std::string();
}

}  // namespace

// Formula cells give the values the workbook saved with them, each in its
// own type; a row of formulas only is a row like any other.
TEST(XlsReader, FormulaCellsGiveTheirSavedValuesInTheirTypes)
{
    TScratchDir dir;
    using OfficeTesting::Formula;
    using OfficeTesting::Row;
    using OfficeTesting::Text;
    const std::string longText(5000, 'x');   // its text runs on past one record
    const std::string file = OfficeTesting::Workbook(
        dir.Path(), "formulas",
        {{"说明", {Row({Text("请按格式填写")})}},
         {"学员", {Row({Text("姓名"), Text("报名日期"), Text("联系电话"), Text("备注"), Text("合格")}),
                   Row({Text("甲"), Formula("=DATE(2026;3;5)", true), Formula("=13900000000+1"),
                        Formula("=\"周末\"&\"班\""), Formula("=1>0")}),
                   Row({Formula("=\"乙\""), Formula("=DATE(2026;3;6)+0.5", true), Formula("=2.5*2"),
                        Formula("=REPT(\"x\";5000)"), Formula("=1>2")}),
                   Row({Formula("=\"\""), Formula("=1/0"), Formula("=NA()"), Formula("=\"\""), Formula("=\"\"")})}}});
    ASSERT_FALSE(file.empty()) << "the spreadsheet program wrote no workbook";
    TXlsReader reader(file);
    EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"说明", "学员"}));
    TSheet s;
    reader.ReadSheet("学员", s.Titles, s.Rows);
    ASSERT_EQ(s.Rows.size(), 3u);
    const auto& a = s.Rows[0];
    EXPECT_EQ(VarToStr(a[0]), "甲");
    EXPECT_EQ(a[1].VType(), varDate);
    EXPECT_EQ(a[1].AsDate(), EncodeDate(2026, 3, 5));
    EXPECT_TRUE(VarIsNumeric(a[2]));
    EXPECT_DOUBLE_EQ(a[2].AsDouble(), 13900000001.0);
    EXPECT_EQ(VarToStr(a[3]), "周末班");
    EXPECT_EQ(a[4].VType(), varBoolean);
    EXPECT_TRUE(a[4].AsBoolean());
    const auto& b = s.Rows[1];
    EXPECT_EQ(VarToStr(b[0]), "乙");
    EXPECT_EQ(b[1].VType(), varDate);
    EXPECT_DOUBLE_EQ(b[1].AsDate(), EncodeDate(2026, 3, 6) + 0.5);
    EXPECT_EQ(b[2].AsInteger(), 5);
    EXPECT_EQ(VarToStr(b[3]), longText);
    EXPECT_FALSE(b[4].AsBoolean());
    // An error shows as the spreadsheet shows it; an empty text is an empty cell.
    const auto& c = s.Rows[2];
    EXPECT_TRUE(c[0].IsNull());
    EXPECT_EQ(VarToStr(c[1]), "#DIV/0!");
    EXPECT_EQ(VarToStr(c[2]), "#N/A");
    EXPECT_TRUE(c[3].IsNull());
}

// A workbook the spreadsheet program converted from a CSV file holding
// formulas: it saves them without computing them (0 as every value) and
// computes them when it opens the file again; the import reads what the
// program then shows.
TEST(XlsReader, FormulasOfConstantsSavedUncomputedReadAsTheProgramShowsThem)
{
    TScratchDir dir;
    const std::string file = OfficeTesting::WorkbookFromCsv(
        dir.Path(), "formulas", "姓名,备注,电话,数量\n=\"李\"&\"娜\",=\"周末\"&\"班\",=\"\",=2*3+1\n张三,平日班,139,4\n",
        "xls", true);
    ASSERT_FALSE(file.empty()) << "the spreadsheet program wrote no workbook";
    TXlsReader reader(file);
    TSheet s;
    reader.ReadSheet(reader.SheetNames().at(0), s.Titles, s.Rows);
    EXPECT_EQ(s.Titles, (std::vector<std::string>{"姓名", "备注", "电话", "数量"}));
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(VarToStr(s.Rows[0][0]), "李娜");
    EXPECT_EQ(VarToStr(s.Rows[0][1]), "周末班");
    EXPECT_TRUE(s.Rows[0][2].IsNull());
    EXPECT_TRUE(VarIsNumeric(s.Rows[0][3]));
    EXPECT_EQ(s.Rows[0][3].AsInteger(), 7);
    EXPECT_EQ(VarToStr(s.Rows[1][1]), "平日班");

    // Formulas built token by token, each saved as 0: constants are
    // computed, in both text forms; a formula with a reference, a function or
    // a result the spreadsheet's settings decide keeps the saved value.
    auto str8 = [](const std::string& utf8) {
        const std::u16string u = Utf8ToUtf16(utf8);
        std::string t = "\x17";
        t += char(u.size());
        t += char(1);
        for (char16_t ch : u) TBiff::P16(t, int(ch));
        return t;
    };
    auto num = [](double v) {
        std::string t = "\x1F";
        t.append(reinterpret_cast<const char*>(&v), 8);
        return t;
    };
    const struct {
        std::string Tokens;
        const char* Shows;
    } cases[] = {
        {str8("学员") + num(12) + "\x08", "学员12"},             // ="学员"&12
        {num(1) + num(0) + "\x06", "#DIV/0!"},                  // =1/0
        {num(3) + "\x13\x15" + num(0.5) + "\x05", "-1.5"},      // =(-3)*0.5
        {num(50) + "\x14", "0.5"},                              // =50%
        {std::string("\x1D\x01") + num(1) + "\x03", "2"},       // =TRUE+1
        {str8("甲") + std::string("\x19\x40\x00\x01", 4) + str8("乙") + "\x08", "甲乙"},   // ="甲" & "乙"
        {str8("x") + num(1.5) + "\x08", "0"},                   // how 1.5 shows depends on the settings
        {str8("x") + std::string("\x1D\x01") + "\x08", "0"},    // so does TRUE
        {std::string("\x44\x00\x00\x00\x00", 5) + num(1) + "\x03", "0"},   // =A1+1
        {std::string("\x1E\x05\x00\x21\x18\x00", 6), "0"},  // =ABS(5)
        {num(1) + "\x03", "0"},                                 // damaged: an operator short of operands
        {str8("a") + str8("b"), "0"},                            // damaged: two values left
    };
    TBiff f(8, 1200, "F", uint16_t(std::size(cases) + 1), 1);
    f.Number(0, 0, 1);
    for (size_t i = 0; i < std::size(cases); ++i) f.Uncomputed(int(i) + 1, 0, cases[i].Tokens);
    SaveFileWhole(dir.File("tokens.xls"), f.Bytes());
    const TSheet t = ReadFirstSheet(dir.File("tokens.xls"));
    ASSERT_EQ(t.Rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(VarToStr(t.Rows[i][0]), cases[i].Shows) << i;

    TBiff g(5, 936, "旧", 2, 1);
    g.Label(0, 0, "姓名");
    const std::string gbk = Utf8ToGbk("欧阳");
    g.Uncomputed(1, 0, "\x17" + std::string(1, char(gbk.size())) + gbk + "\x17\x01" "a\x08");
    SaveFileWhole(dir.File("tokens5.xls"), g.Bytes());
    EXPECT_EQ(VarToStr(ReadFirstSheet(dir.File("tokens5.xls")).Rows.at(0).at(0)), "欧阳a");
}

// Formula records built one by one: a text result in the STRING record
// that follows, in the 8-bit form too; a formula's record cut short is a
// damaged file, refused whole.
TEST(XlsReader, FormulaRecordsOfBothFormsAndTheirDamage)
{
    TScratchDir dir;
    auto stringRecord8 = [](const std::string& utf8) {
        std::string d;
        const std::u16string u = Utf8ToUtf16(utf8);
        TBiff::P16(d, int(u.size()));
        d += char(1);
        for (char16_t ch : u) TBiff::P16(d, int(ch));
        return d;
    };
    TBiff f(8, 1200, "F", 3, 3);
    f.Number(0, 0, 1);
    f.Number(0, 1, 2);
    f.Number(0, 2, 3);
    f.SpecialFormula(1, 0, 0, 0);
    f.AddRecord(0x0207, stringRecord8("公式文本"));
    f.SpecialFormula(1, 1, 2, 0x24);
    f.SpecialFormula(1, 2, 1, 1);
    f.Formula(2, 0, 7);
    SaveFileWhole(dir.File("f8.xls"), f.Bytes());
    const TSheet a = ReadFirstSheet(dir.File("f8.xls"));
    ASSERT_EQ(a.Rows.size(), 2u);
    EXPECT_EQ(VarToStr(a.Rows[0][0]), "公式文本");
    EXPECT_EQ(VarToStr(a.Rows[0][1]), "#NUM!");
    EXPECT_TRUE(a.Rows[0][2].AsBoolean());
    EXPECT_EQ(a.Rows[1][0].AsInteger(), 7);

    TBiff g(5, 936, "旧", 2, 2);
    g.Label(0, 0, "姓名");
    g.Label(0, 1, "次数");
    g.SpecialFormula(1, 0, 0, 0);
    std::string d;
    const std::string gbk = Utf8ToGbk("欧阳");
    TBiff::P16(d, int(gbk.size()));
    d += gbk;
    g.AddRecord(0x0207, d);
    g.Formula(1, 1, 3);
    SaveFileWhole(dir.File("f5.xls"), g.Bytes());
    const TSheet b = ReadFirstSheet(dir.File("f5.xls"));
    ASSERT_EQ(b.Rows.size(), 1u);
    EXPECT_EQ(VarToStr(b.Rows[0][0]), "欧阳");
    EXPECT_EQ(b.Rows[0][1].AsInteger(), 3);

    // A formula record too short for its value, and a text that claims more
    // characters than its records hold.
    TBiff cut(8, 1200, "F", 2, 1);
    cut.Number(0, 0, 1);
    std::string shortRecord = TBiff::Cell(1, 0) + "1234";
    cut.AddRecord(0x0006, shortRecord);
    SaveFileWhole(dir.File("cut.xls"), cut.Bytes());
    EXPECT_NE(RefusalOf(dir.File("cut.xls")).find("已损坏"), std::string::npos);
    TBiff lying(8, 1200, "F", 2, 1);
    lying.Number(0, 0, 1);
    lying.SpecialFormula(1, 0, 0, 0);
    std::string claim;
    TBiff::P16(claim, 30000);
    claim += char(1);
    claim += "ab";
    lying.AddRecord(0x0207, claim);
    SaveFileWhole(dir.File("lying.xls"), lying.Bytes());
    EXPECT_NE(RefusalOf(dir.File("lying.xls")).find("已损坏"), std::string::npos);
}

// The compound file's chains are followed within the file: a loop in the
// allocation table, a sector past the end, a stream longer than the file.
TEST(XlsReader, CompoundFilesThatLoopOrOverrunAreDamaged)
{
    TBiff f(8, 1200, "F", 2, 1);
    f.Number(0, 0, 1);
    f.Formula(1, 0, 2);
    const std::string good = f.Bytes();
    std::vector<XlsFormulas::TSheet> sheets;
    ASSERT_EQ(XlsFormulas::Read(good, sheets), XlsFormulas::TResult::Read);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].Cells.size(), 1u);
    EXPECT_EQ(sheets[0].Cells[0].Value, 2);
    // Our writer's layout: the stream's sectors first, then the directory,
    // then the allocation table.
    const size_t dataSectors = (good.size() - 512) / 512 - 2;
    const size_t fatAt = 512 + (dataSectors + 1) * 512;
    auto with = [&](size_t at, uint32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    const size_t dirAt = 512 + dataSectors * 512;
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"a loop in the stream's chain", with(fatAt + 4 * 1, 0)},
        {"a chain into a sector past the end", with(fatAt + 4 * 1, 100000)},
        {"a stream longer than the file", with(dirAt + 128 + 0x78, 0x7FFFFFF0)},
        {"a directory in no sector", with(0x30, 0xFFFFFF00)},
        {"an allocation table of more sectors than the file", with(0x2C, 5000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XlsFormulas::Read(c.Bytes, sheets), XlsFormulas::TResult::Damaged) << c.Name;
        EXPECT_TRUE(sheets.empty()) << c.Name;
    }
    EXPECT_EQ(XlsFormulas::Read("name,sex\r\n", sheets), XlsFormulas::TResult::NotCompound);
}

// A directory entry that names itself in more than the 32 characters its
// room holds makes the file damaged, an unused entry's too: the workbook
// library read such a name past the end of its copy of the entry (the
// fuzzer's workbooks did so by the hundred). One of exactly 32 reads.
TEST(XlsReader, ADirectoryNameLongerThanItsEntryIsDamaged)
{
    TScratchDir dir;
    TBiff f(8, 1200, "F", 2, 1);
    f.Number(0, 0, 1);
    f.Number(1, 0, 2);
    const std::string good = f.Bytes();
    // Our writer's layout: the stream, then one directory sector of four
    // entries (the root, the workbook, two unused).
    const size_t dirAt = 512 + ((good.size() - 512) / 512 - 2) * 512;
    auto named = [&](int entry, int bytes) {
        std::string b = good;
        b[dirAt + size_t(entry) * 128 + 0x40] = char(bytes & 0xFF);
        b[dirAt + size_t(entry) * 128 + 0x41] = char(bytes >> 8);
        return b;
    };
    ASSERT_TRUE(XlsFormulas::DirectoryFollows(good));
    const struct {
        const char* Name;
        std::string Bytes;
        bool Reads;
    } cases[] = {
        {"the workbook's name of 65535 bytes", named(1, 0xFFFF), false},
        {"an unused entry's name of 65535 bytes", named(3, 0xFFFF), false},
        {"an unused entry's name of 33 characters", named(2, 66), false},
        {"an unused entry's name of 32 characters", named(2, 64), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(XlsFormulas::DirectoryFollows(c.Bytes), c.Reads);
        const std::string file = dir.File("named.xls");
        SaveFileWhole(file, c.Bytes);
        if (c.Reads) {
            EXPECT_EQ(ReadFirstSheet(file).Rows.size(), 1u);
        } else {
            EXPECT_NE(RefusalOf(file).find("已损坏"), std::string::npos);
        }
    }
}

// A workbook of the newer format renamed to the older one's name is told
// apart from a damaged file: the message says to save it as .xls.
TEST(XlsReader, ANewerFormatWorkbookRenamedIsToldApart)
{
    TScratchDir dir;
    const std::string xlsx = OfficeTesting::WorkbookFromCsv(dir.Path(), "newer", "姓名,性别\n张三,男\n", "xlsx");
    ASSERT_FALSE(xlsx.empty()) << "the spreadsheet program wrote no workbook";
    std::filesystem::rename(xlsx, dir.File("newer.xls"));
    const std::string says = RefusalOf(dir.File("newer.xls"));
    EXPECT_NE(says.find("是新格式的工作簿(.xlsx)"), std::string::npos) << says;
    EXPECT_NE(says.find("另存为 .xls 格式"), std::string::npos) << says;
}
