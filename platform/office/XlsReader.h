// Workbooks of the normal workbook format (.xls, BIFF5 and BIFF8) read
// back as sheets of values, over libfreexl. The workbook connection of the
// data layer reads its sheets through this reader once Install has run.
//
// A sheet's first row gives the column titles; the rows under it arrive as
// values: numbers (whole numbers as integers), dates and times (as dates),
// texts (8-bit texts of a workbook with a code page, such as GBK, come as
// UTF-8 like the Unicode ones), booleans, Null for an empty cell. A formula
// cell gives the value the workbook saved with it, in that value's type;
// an error value comes as the text the spreadsheet shows ("#DIV/0!"). Every
// count the file declares is bounded before anything is made of it; a
// workbook the reader cannot take raises EXlsReadError with the reason in
// the operator's words, never half a sheet.
#pragma once

#include "ADODB.h"

#include <memory>
#include <string>
#include <vector>

class EXlsReadError : public Exception {
public:
    using Exception::Exception;
};

class TXlsReader : public IWorkbookReader {
public:
    // The limits of the format itself, and of what one import may take.
    static constexpr int kMaxSheets = 1024;
    static constexpr unsigned kMaxRows = 65536;
    static constexpr unsigned kMaxColumns = 256;
    static constexpr size_t kMaxCells = 4u << 20;
    static constexpr long long kMaxFileBytes = 256ll << 20;

    // Reads the whole file; raises EXlsReadError when it is missing, too
    // large, damaged, protected by a password or not a workbook. The library
    // parses it in a child process, so that a file that breaks the library
    // is one more damaged file.
    explicit TXlsReader(const std::string& fileName);
    // Over the answer XlsReader::WriteAnswer wrote for the file in a process
    // of the caller's own, in place of a child of the reader's; raises as above.
    TXlsReader(const std::string& fileName, std::string answer);
    ~TXlsReader() override;

    std::vector<std::string> SheetNames() override;
    // Raises EXlsReadError for a sheet the workbook lacks or one past the limits.
    void ReadSheet(const std::string& sheet, std::vector<std::string>& titles,
                   std::vector<std::vector<Variant>>& rows) override;

private:
    struct TSheetData;
    // Checks the answer whole and finds the sheets in it.
    void TakeAnswer();
    std::string FFileName;
    std::string FAnswer;   // the sheets' values as the child sent them
    std::vector<std::unique_ptr<TSheetData>> FSheets;
};

namespace XlsReader {
// Whether the workbook file counts its days from 1904 rather than 1900: a
// number that stands for a date is a day count in the workbook's system.
// False for a file that cannot be read (its reading says why).
bool Counts1904(const std::string& fileName);
// Makes the data layer's workbook connections read through TXlsReader
// (Uninstall takes it away again).
void Install();
void Uninstall();
// What the reader's child does, for a process of the caller's own that
// parses one workbook after another: parses the file with the library and
// writes its whole answer to fd, for TXlsReader(fileName, answer), then
// gives back what the library held. The library is not safe on hostile
// bytes: the process may end on a damaged workbook, or go on damaged.
void WriteAnswer(const std::string& fileName, int fd);
}  // namespace XlsReader
