#include "XlsxWorkbook.h"

#include "Exceptions.h"
#include "Streams.h"
#include "TextUtils.h"
#include "XlsWorkbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The text as the file may hold it: valid UTF-8 (a stray byte becomes
// U+FFFD, since the file is XML and a reader refuses a broken one) and at
// most the characters a cell holds.
std::string CellText(const std::string& utf8)
{
    if (utf8.size() <= size_t(TXlsxWorkbook::MaxCellChars) && IsValidUtf8(utf8)) return utf8;
    std::u16string u = Utf8ToUtf16(utf8);
    size_t chars = 0, at = 0;
    for (; at < u.size() && chars < size_t(TXlsxWorkbook::MaxCellChars); ++at, ++chars)
        if (u[at] >= 0xD800 && u[at] < 0xDC00 && at + 1 < u.size()) ++at;   // a pair is one character
    u.resize(at);
    return Utf16ToUtf8(u);
}

[[noreturn]] void Fail(const std::string& what, lxw_error error)
{
    throw Exception(what + ": " + lxw_strerror(error));
}

}  // namespace

struct TXlsxWorkbook::TImpl {
    std::filesystem::path Dir;    // private scratch folder: the workbook and the writer's own scratch files
    std::string Scratch;          // the workbook as the writer makes it
    lxw_workbook* Book = nullptr;
    lxw_worksheet* Sheet = nullptr;
    lxw_format* Text = nullptr;
    int LastRow = 0;

    ~TImpl()
    {
        if (Book) workbook_close(Book);   // also frees it; the half-made file goes with the folder
        std::error_code ignored;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, ignored);
    }
};

TXlsxWorkbook::TXlsxWorkbook(const std::string& sheetName) : F(std::make_unique<TImpl>())
{
    std::string pattern = GetTempDir() + "qz-xlsx-XXXXXX";
    if (!mkdtemp(pattern.data())) throw Exception("无法创建工作簿的临时文件夹 " + pattern);
    F->Dir = pattern;
    F->Scratch = (F->Dir / "book.xlsx").string();
    const std::string tmp = F->Dir.string();
    lxw_workbook_options options{};
    // Rows go to the file as they are finished, so memory stays flat.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.c_str());
    options.use_zip64 = LXW_TRUE;
    F->Book = workbook_new_opt(F->Scratch.c_str(), &options);
    if (!F->Book) throw Exception("无法创建工作簿");
    F->Sheet = workbook_add_worksheet(F->Book, sheetName.c_str());
    if (!F->Sheet) throw Exception("工作表名称无效: " + sheetName);
    F->Text = workbook_add_format(F->Book);
    if (!F->Text) throw Exception("无法创建工作簿");
    format_set_num_format(F->Text, "@");
}

TXlsxWorkbook::~TXlsxWorkbook() = default;

void TXlsxWorkbook::SetText(int row, int col, const std::string& utf8)
{
    if (!F->Book) throw Exception("工作簿已经保存, 不能再写入单元格");
    if (row < 0 || row >= MaxRows || col < 0 || col >= MaxCols)
        throw Exception("单元格 " + XlsWorkbook::ColumnName(col + 1) + std::to_string(row + 1) +
                        " 超出了工作表的范围(1048576 行, 16384 列)");
    if (row < F->LastRow) throw Exception("工作簿的行必须按顺序写入");
    F->LastRow = row;
    const lxw_error error =
        utf8.empty() ? worksheet_write_blank(F->Sheet, lxw_row_t(row), lxw_col_t(col), F->Text)
                     : worksheet_write_string(F->Sheet, lxw_row_t(row), lxw_col_t(col), CellText(utf8).c_str(), F->Text);
    if (error != LXW_NO_ERROR) Fail("无法写入单元格", error);
}

void TXlsxWorkbook::SaveToFile(const std::string& fileName)
{
    if (!F->Book) throw Exception("工作簿已经保存");
    lxw_workbook* book = F->Book;
    F->Book = nullptr;
    const lxw_error error = workbook_close(book);   // frees the book, also on failure
    if (error != LXW_NO_ERROR) Fail("无法写入工作簿", error);
    // The finished workbook goes to its place through the whole-file save.
    TFileStream in(F->Scratch, fmOpenRead);
    SaveFileWhole(fileName, [&](TStream* out) { out->CopyFrom(&in, 0); });
}
