// Spreadsheet workbooks in the current workbook format (.xlsx), for lists
// longer than the normal format's 65536 rows. One worksheet of text cells,
// written row by row, so that a million rows never stand in memory at once.
#pragma once

#include <memory>
#include <string>

class TXlsxWorkbook {
public:
    // What one worksheet of the format holds.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;
    // Characters of one cell; a longer text is cut there.
    static constexpr int MaxCellChars = 32767;

    explicit TXlsxWorkbook(const std::string& sheetName = "Sheet1");
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook&) = delete;
    TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

    // A text cell shown as text (number format "@"). Rows and columns count
    // from 0; rows come in order (a row before the one last written raises),
    // cells of a row in any order. An empty text makes a blank cell.
    void SetText(int row, int col, const std::string& utf8);

    // Finishes the workbook and writes the file whole: an existing file is
    // replaced only once the new one is complete; a failure raises and
    // leaves the old file. Once saved, the workbook takes no more cells.
    void SaveToFile(const std::string& fileName);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
