#include "XlsReader.h"

#include "DateUtils.h"
#include "XlsDateCells.h"
#include "XlsFormulas.h"
#include "SysUtils.h"

#include <freexl.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <system_error>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

// The sanitizers' hook for what runs when they stop a process; absent in a
// plain build.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// The library parses a workbook in a child process. It is not safe on
// hostile bytes (a crafted workbook overruns one of its stack buffers), so
// a workbook that breaks it costs the child, never the program: the child
// sends the sheets' values back through a pipe, in the form below, and any
// way it ends other than a clean exit after a whole answer is a damaged file.
//
//   answer := 'E' text                        the workbook is refused
//           | 'W' u32 sheets (sheet)*
//   sheet  := text name ('X' text             this sheet is refused
//                       | 'S' u32 columns u32 rows value{columns*(rows+1)})
//   value  := 0 (empty) | 1 i32 | 2 f64 | 3 text | 4 f64 date | 5 u8 boolean
//   text   := u32 bytes, UTF-8 bytes

namespace {

constexpr int kChildSeconds = 120;

std::string Damaged(const std::string& fileName)
{
    return "源文件" + fileName + "已损坏、不完整或不是Excel文件(*.xls),不能读取,请检查.";
}

std::string Unreadable(const std::string& fileName, const std::string& why)
{
    return "源文件" + fileName + "暂时不能读取(" + why + "),请稍后再试.";
}

// ---- the child's side ----------------------------------------------------------------------

class TAnswer {
public:
    explicit TAnswer(int fd) : FFd(fd) {}
    void Byte(char b) { FBuffer += b; Flush(false); }
    void U32(uint32_t v)
    {
        char b[4];
        std::memcpy(b, &v, 4);
        FBuffer.append(b, 4);
        Flush(false);
    }
    void F64(double v)
    {
        char b[8];
        std::memcpy(b, &v, 8);
        FBuffer.append(b, 8);
        Flush(false);
    }
    void Text(const std::string& s)
    {
        U32(uint32_t(s.size()));
        FBuffer += s;
        Flush(false);
    }
    // Writes what is gathered; false when the parent stopped listening.
    bool Flush(bool all)
    {
        if (!all && FBuffer.size() < 65536) return true;
        size_t at = 0;
        while (at < FBuffer.size()) {
            const ssize_t n = ::write(FFd, FBuffer.data() + at, FBuffer.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(3);
            at += size_t(n);
        }
        FBuffer.clear();
        return true;
    }

private:
    int FFd;
    std::string FBuffer;
};

// The date of the parts a cell of the kind shows; false for parts the
// calendar cannot hold.
bool DateOfParts(int type, const XlsDateCells::TParts& p, TDateTime& value)
{
    if (type == FREEXL_CELL_DATE) return TryEncodeDate(p.Year, p.Month, p.Day, value);
    if (type == FREEXL_CELL_DATETIME)
        return TryEncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, 0, value);
    return TryEncodeTime(p.Hour, p.Minute, p.Second, 0, value);
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS", as the library gives
// the cells whose number format shows a date or a time; false for a serial
// the calendar cannot hold.
bool DateValue(int type, const char* text, TDateTime& value)
{
    XlsDateCells::TParts p;
    bool read;
    if (type == FREEXL_CELL_DATE)
        read = std::sscanf(text, "%d-%d-%d", &p.Year, &p.Month, &p.Day) == 3;
    else if (type == FREEXL_CELL_DATETIME)
        read = std::sscanf(text, "%d-%d-%d %d:%d:%d", &p.Year, &p.Month, &p.Day, &p.Hour, &p.Minute, &p.Second) == 6;
    else
        read = std::sscanf(text, "%d:%d:%d", &p.Hour, &p.Minute, &p.Second) == 3;
    return read && DateOfParts(type, p, value);
}

void SendDate(TAnswer& out, int type, const char* text)
{
    TDateTime d = 0;
    if (DateValue(type, text, d)) {
        out.Byte(4);
        out.F64(d);
    } else {
        out.Byte(3);
        out.Text(text);
    }
}

// A number the library gave of a cell whose style showed a date in the
// file itself: the date the library would have made of it.
bool SendPlannedDate(TAnswer& out, const XlsDateCells::TSheet* dates, unsigned row, unsigned short col,
                     const FreeXL_CellValue& v)
{
    bool in1904 = false;
    const XlsDateCells::TShow show = dates ? dates->Show(row, col, in1904) : XlsDateCells::TShow::Number;
    if (show == XlsDateCells::TShow::Number) return false;
    const bool whole = v.type == FREEXL_CELL_INT;
    const int integer = whole ? v.value.int_value : 0;
    const double number = whole ? 0.0 : v.value.double_value;
    // The date that text reads as, made of its parts without the text (whole
    // numbers, which reading the text gives back as they are, a sign too);
    // the text itself only for parts that make no date.
    const int type = show == XlsDateCells::TShow::Date       ? FREEXL_CELL_DATE
                     : show == XlsDateCells::TShow::DateTime ? FREEXL_CELL_DATETIME
                                                             : FREEXL_CELL_TIME;
    TDateTime d = 0;
    if (DateOfParts(type, XlsDateCells::ShownParts(show, in1904, whole, integer, number), d)) {
        out.Byte(4);
        out.F64(d);
    } else {
        out.Byte(3);
        out.Text(XlsDateCells::Shown(show, in1904, whole, integer, number));
    }
    return true;
}

void SendCell(TAnswer& out, const void* handle, unsigned row, unsigned short col, const XlsDateCells::TSheet* dates)
{
    FreeXL_CellValue v;
    if (freexl_get_cell_value(handle, row, col, &v) != FREEXL_OK) {
        out.Byte(0);
        return;
    }
    switch (v.type) {
    case FREEXL_CELL_INT:
        if (SendPlannedDate(out, dates, row, col, v)) return;
        out.Byte(1);
        out.U32(uint32_t(v.value.int_value));
        return;
    case FREEXL_CELL_DOUBLE:
        if (SendPlannedDate(out, dates, row, col, v)) return;
        out.Byte(2);
        out.F64(v.value.double_value);
        return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        if (!v.value.text_value || !*v.value.text_value) break;
        out.Byte(3);
        out.Text(v.value.text_value);
        return;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        if (!v.value.text_value) break;
        SendDate(out, v.type, v.value.text_value);
        return;
    }
    default: break;
    }
    out.Byte(0);
}

// The file's bytes, when it is within the size the reader takes.
bool ReadWhole(const std::string& fileName, std::string& bytes)
{
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 0 || size > TXlsReader::kMaxFileBytes) return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    return bool(in.read(bytes.data(), size));
}

// A formula cell's value as the workbook saved it, in the cell's own type.
void SendFormula(TAnswer& out, const XlsFormulas::TCell& cell)
{
    using XlsFormulas::TKind;
    switch (cell.Kind) {
    case TKind::Number:
        if (cell.Value == std::floor(cell.Value) && cell.Value >= -2147483648.0 && cell.Value <= 2147483647.0) {
            out.Byte(1);
            out.U32(uint32_t(int32_t(cell.Value)));
        } else {
            out.Byte(2);
            out.F64(cell.Value);
        }
        return;
    case TKind::Date:
        out.Byte(4);
        out.F64(cell.Value);
        return;
    case TKind::Boolean:
        out.Byte(5);
        out.Byte(cell.Value != 0 ? 1 : 0);
        return;
    case TKind::Text:
    case TKind::Error:
        // An error goes on as the text the spreadsheet shows, which no
        // field takes: the import refuses it with its row and field.
        if (cell.Text.empty()) break;
        out.Byte(3);
        out.Text(cell.Text);
        return;
    }
    out.Byte(0);
}

void SendSheet(TAnswer& out, const void* handle, unsigned short index, const XlsFormulas::TSheet* formulas,
               const XlsDateCells::TSheet* dates)
{
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        out.Byte('X');
        out.Text("已损坏,不能读取.");
        return;
    }
    if (rows > TXlsReader::kMaxRows || columns > TXlsReader::kMaxColumns) {
        out.Byte('X');
        out.Text("有 " + std::to_string(rows) + " 行 " + std::to_string(columns) + " 列,工作表最多只能有 " +
                 std::to_string(TXlsReader::kMaxRows) + " 行 " + std::to_string(TXlsReader::kMaxColumns) +
                 " 列,不能读取.");
        return;
    }
    if (size_t(rows) * columns > TXlsReader::kMaxCells) {
        out.Byte('X');
        out.Text("的单元格太多(" + std::to_string(size_t(rows) * columns) + " 个),一次最多只能导入 " +
                 std::to_string(TXlsReader::kMaxCells) + " 个.");
        return;
    }
    out.Byte('S');
    out.U32(columns);
    out.U32(rows > 0 ? rows - 1 : 0);
    // The formula cells, in the order the cells go out.
    const XlsFormulas::TCell* next = formulas ? formulas->Cells.data() : nullptr;
    const XlsFormulas::TCell* end = formulas ? next + formulas->Cells.size() : nullptr;
    for (unsigned r = 0; r < std::max(rows, 1u); ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            if (rows == 0) {
                out.Byte(0);
                continue;
            }
            while (next != end && (next->Row < r || (next->Row == r && next->Col < c))) ++next;
            if (next != end && next->Row == r && next->Col == c) SendFormula(out, *next);
            else SendCell(out, handle, r, c, dates);
        }
}

// The library's copy of the file: when the date cells can be planned, the
// copy whose date styles show plain numbers, in memory; else the file
// itself. Gives the name the library opens it by; copy holds the memory
// file's descriptor (-1: none), for the caller to close.
std::string LibraryCopy(const std::string& fileName, const std::string* bytes, XlsDateCells::TPlan& plan, int& copy)
{
    copy = -1;
    if (!bytes || !XlsDateCells::Plan(*bytes, plan)) return fileName;
    const int fd = ::memfd_create("workbook", MFD_CLOEXEC);
    if (fd < 0) {
        plan = XlsDateCells::TPlan();
        return fileName;
    }
    size_t at = 0;
    while (at < plan.File.size()) {
        const ssize_t n = ::write(fd, plan.File.data() + at, plan.File.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            plan = XlsDateCells::TPlan();
            return fileName;
        }
        at += size_t(n);
    }
    copy = fd;
    return "/proc/self/fd/" + std::to_string(fd);
}

// Writes the whole answer for the file. A process that goes on after it
// (release) then gives back what the library and the copy held; a child
// that ends anyway leaves that alone, so that it answers as much of a
// damaged workbook as the library gives it.
void Answer(const std::string& fileName, TAnswer& out, bool release)
{
    std::string bytes;
    const bool whole = ReadWhole(fileName, bytes);
    if (whole && !XlsFormulas::DirectoryFollows(bytes)) {
        out.Byte('E');
        out.Text(Damaged(fileName));
        out.Flush(true);
        return;
    }
    XlsDateCells::TPlan plan;
    int copy = -1;
    const std::string opened = LibraryCopy(fileName, whole ? &bytes : nullptr, plan, copy);
    const void* handle = nullptr;
    const int rc = freexl_open(opened.c_str(), &handle);
    // The library may report success and yet give no workbook, when it gave
    // up part way: that too is a file it cannot read.
    if (rc != FREEXL_OK || !handle) {
        out.Byte('E');
        out.Text(Damaged(fileName));
        out.Flush(true);
        if (release && copy >= 0) ::close(copy);
        return;
    }
    unsigned info = 0;
    unsigned count = 0;
    std::vector<XlsFormulas::TSheet> formulas;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        out.Byte('E');
        out.Text("源文件" + fileName + "设置了密码保护,不能读取;请在电子表格程序中去掉密码后再导入.");
    } else if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        out.Byte('E');
        out.Text(Damaged(fileName));
    } else if (count > unsigned(TXlsReader::kMaxSheets)) {
        out.Byte('E');
        out.Text("源文件" + fileName + "有 " + std::to_string(count) + " 个工作表,最多只能读取 " +
                 std::to_string(TXlsReader::kMaxSheets) + " 个.");
    } else if (!whole || XlsFormulas::Read(bytes, formulas) == XlsFormulas::TResult::Damaged) {
        // The formula values of the file, read apart from the library.
        out.Byte('E');
        out.Text(Damaged(fileName));
    } else {
        out.Byte('W');
        out.U32(count);
        for (unsigned i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) name = nullptr;
            out.Text(name ? name : "");
            if (!name) {
                out.Byte('X');
                out.Text("已损坏,不能读取.");
            } else {
                const XlsFormulas::TSheet* own = nullptr;
                for (const auto& f : formulas)
                    if (f.Name == name) own = &f;
                const XlsDateCells::TSheet* dates = i < plan.Sheets.size() ? &plan.Sheets[i] : nullptr;
                SendSheet(out, handle, static_cast<unsigned short>(i), own, dates);
            }
        }
    }
    out.Flush(true);
    if (!release) return;
    freexl_close(handle);
    if (copy >= 0) ::close(copy);
}

[[noreturn]] void ReadInChild(const std::string& fileName, int fd)
{
    TAnswer out(fd);
    Answer(fileName, out, false);
    _exit(0);
}


// ---- the parent's side ---------------------------------------------------------------------

// Reads the child's whole answer; false when it is longer than any answer
// within the limits can be, or the child takes too long.
bool ReadAnswer(int fd, std::string& answer)
{
    // Every cell a tag and at most a text of the format's longest (32767
    // characters, 3 bytes each in UTF-8) would be far beyond this; real
    // workbooks are a small fraction of it.
    constexpr size_t kMaxAnswer = size_t(1) << 30;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (answer.size() + size_t(n) > kMaxAnswer) return false;
        answer.append(buffer, size_t(n));
    }
}

// Texts of one column met so far, by their bytes in the answer.
using TTextPool = std::unordered_map<std::string_view, Variant>;
// A column of texts that hardly repeat (names, numbers) stops being pooled.
constexpr size_t kPooledTexts = 4096;

class TAnswerReader {
public:
    TAnswerReader(const std::string& data, const std::string& fileName, size_t at = 0)
        : FData(data), FFileName(fileName), FAt(at)
    {
    }
    char Byte()
    {
        Need(1);
        return FData[FAt++];
    }
    uint32_t U32()
    {
        Need(4);
        uint32_t v;
        std::memcpy(&v, FData.data() + FAt, 4);
        FAt += 4;
        return v;
    }
    double F64()
    {
        Need(8);
        double v;
        std::memcpy(&v, FData.data() + FAt, 8);
        FAt += 8;
        return v;
    }
    std::string Text()
    {
        const uint32_t n = U32();
        Need(n);
        std::string s = FData.substr(FAt, n);
        FAt += n;
        return s;
    }
    // A column repeats its texts (sexes, licence types, salesmen): given a
    // pool, a text met before is the same value again, not a new copy.
    Variant Value(TTextPool* pool = nullptr)
    {
        switch (Byte()) {
        case 0: return Null();
        case 1: return Variant(int(int32_t(U32())));
        case 2: return Variant(F64());
        case 3: {
            const uint32_t n = U32();
            Need(n);
            const std::string_view text(FData.data() + FAt, n);
            FAt += n;
            if (pool) {
                auto found = pool->find(text);
                if (found != pool->end()) return found->second;
            }
            Variant v{std::string(text)};
            if (pool && pool->size() < kPooledTexts) pool->emplace(text, v);
            return v;
        }
        case 4: return Variant::FromDate(F64());
        case 5: return Variant(Byte() != 0);
        default: throw EXlsReadError(Damaged(FFileName));
        }
    }
    // Passes over a value; false when it is empty.
    bool Skip()
    {
        switch (Byte()) {
        case 0: return false;
        case 1: Need(4); FAt += 4; return true;
        case 2:
        case 4: Need(8); FAt += 8; return true;
        case 5: Need(1); FAt += 1; return true;
        case 3: {
            const uint32_t n = U32();
            Need(n);
            FAt += n;
            return true;
        }
        default: throw EXlsReadError(Damaged(FFileName));
        }
    }
    bool AtEnd() const { return FAt == FData.size(); }
    size_t At() const { return FAt; }

private:
    void Need(size_t n)
    {
        if (FData.size() - FAt < n) throw EXlsReadError(Damaged(FFileName));
    }
    const std::string& FData;
    const std::string& FFileName;
    size_t FAt = 0;
};

// A workbook of the newer format (a zip package of XML parts) given the
// older format's name is refused as what it is, so that the operator knows
// to save it again rather than look for damage.
void RefuseNewerFormat(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    char head[4] = {};
    if (!in.read(head, 4) || std::memcmp(head, "PK\x03\x04", 4) != 0) return;
    std::string bytes;
    if (!ReadWhole(fileName, bytes) || bytes.find("xl/workbook.xml") == std::string::npos) return;
    throw EXlsReadError("源文件" + fileName +
                        "是新格式的工作簿(.xlsx),只能导入Excel文件(*.xls);请在电子表格程序中把它另存为 .xls 格式后再导入.");
}

// The file's size, once it is one the reader takes in the format it reads.
uintmax_t AdmittedSize(const std::string& fileName)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec) throw EXlsReadError("源文件" + fileName + "不存在或不能读取,请检查.");
    if (size > uintmax_t(TXlsReader::kMaxFileBytes))
        throw EXlsReadError("源文件" + fileName + "太大(" + std::to_string(size >> 20) + " MB),不能读取;最多 " +
                            std::to_string(TXlsReader::kMaxFileBytes >> 20) + " MB.");
    RefuseNewerFormat(fileName);
    return size;
}

}  // namespace

// A sheet's values stay in the child's answer, checked whole when the
// workbook opens; reading the sheet makes them values then, once, instead
// of a copy kept here and another handed out.
struct TXlsReader::TSheetData {
    std::string Name;
    std::string Error;
    size_t At = 0;   // where the title row's values start in the answer
    uint32_t Columns = 0, Rows = 0;
    size_t Used = 0;   // columns up to the last one with a title or a value
};

TXlsReader::TXlsReader(const std::string& fileName) : FFileName(fileName)
{
    const uintmax_t size = AdmittedSize(fileName);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw EXlsReadError(Unreadable(fileName, SysErrorMessage(errno)));
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw EXlsReadError(Unreadable(fileName, SysErrorMessage(e)));
    }
    if (pid == 0) {
        ::close(fds[0]);
        // A fault in the library ends the child quietly: no report, no
        // handler of the parent's (such as a fuzzer's) taking it for its own.
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
        for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(sig, SIG_DFL);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 2);
        ReadInChild(fileName, fds[1]);
    }
    ::close(fds[1]);
    // The answer is about as long as the file: room for it at once spares
    // copying it over and over as it grows.
    FAnswer.reserve(size_t(size) + 4096);
    const bool whole = ReadAnswer(fds[0], FAnswer);
    ::close(fds[0]);
    if (!whole) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw EXlsReadError(Damaged(fileName));
    TakeAnswer();
}

TXlsReader::TXlsReader(const std::string& fileName, std::string answer)
    : FFileName(fileName), FAnswer(std::move(answer))
{
    AdmittedSize(fileName);
    TakeAnswer();
}

void TXlsReader::TakeAnswer()
{
    const std::string& fileName = FFileName;
    TAnswerReader in(FAnswer, fileName);
    const char kind = in.Byte();
    if (kind == 'E') throw EXlsReadError(in.Text());
    if (kind != 'W') throw EXlsReadError(Damaged(fileName));
    const uint32_t count = in.U32();
    if (count > uint32_t(kMaxSheets)) throw EXlsReadError(Damaged(fileName));
    for (uint32_t i = 0; i < count; ++i) {
        auto sheet = std::make_unique<TSheetData>();
        sheet->Name = in.Text();
        const char state = in.Byte();
        if (state == 'X') {
            sheet->Error = "源文件" + fileName + "的工作表" + sheet->Name + in.Text();
        } else if (state == 'S') {
            const uint32_t columns = in.U32(), rows = in.U32();
            if (columns > kMaxColumns || rows >= kMaxRows || size_t(rows + 1) * columns > kMaxCells)
                throw EXlsReadError(Damaged(fileName));
            sheet->Columns = columns;
            sheet->Rows = rows;
            sheet->At = in.At();
            // Columns past the last one with a title or a value carry nothing.
            for (uint32_t c = 0; c < columns; ++c) {
                const Variant v = in.Value();
                if (!v.IsNull() && !VarToStr(v).empty()) sheet->Used = c + 1;
            }
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < columns; ++c)
                    if (in.Skip()) sheet->Used = std::max(sheet->Used, size_t(c) + 1);
        } else {
            throw EXlsReadError(Damaged(fileName));
        }
        FSheets.push_back(std::move(sheet));
    }
    if (!in.AtEnd()) throw EXlsReadError(Damaged(fileName));
}

TXlsReader::~TXlsReader() = default;

std::vector<std::string> TXlsReader::SheetNames()
{
    std::vector<std::string> names;
    for (const auto& s : FSheets) names.push_back(s->Name);
    return names;
}

void TXlsReader::ReadSheet(const std::string& sheet, std::vector<std::string>& titles,
                           std::vector<std::vector<Variant>>& rows)
{
    titles.clear();
    rows.clear();
    for (const auto& s : FSheets) {
        if (s->Name != sheet) continue;
        if (!s->Error.empty()) throw EXlsReadError(s->Error);
        TAnswerReader in(FAnswer, FFileName, s->At);
        titles.resize(s->Used);
        for (uint32_t c = 0; c < s->Columns; ++c) {
            const Variant v = in.Value();
            if (c < s->Used && !v.IsNull()) titles[c] = VarToStr(v);
        }
        std::vector<TTextPool> pools(s->Used);
        rows.resize(s->Rows);
        for (auto& values : rows) {
            values.resize(s->Used);
            for (uint32_t c = 0; c < s->Columns; ++c)
                if (c < s->Used) values[c] = in.Value(&pools[c]);
                else in.Skip();
        }
        return;
    }
    throw EXlsReadError("源文件" + FFileName + "中没有工作表" + sheet + ",请检查.");
}

namespace XlsReader {

bool Counts1904(const std::string& fileName)
{
    std::string bytes;
    return ReadWhole(fileName, bytes) && XlsFormulas::Counts1904(bytes);
}

void Install()
{
    qzAdo::SetWorkbookOpener([](const std::string& fileName) { return std::make_unique<TXlsReader>(fileName); });
}

void Uninstall() { qzAdo::SetWorkbookOpener(nullptr); }

void WriteAnswer(const std::string& fileName, int fd)
{
    TAnswer out(fd);
    Answer(fileName, out, true);
}

}  // namespace XlsReader
