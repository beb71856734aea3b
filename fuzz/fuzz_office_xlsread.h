// The steps both workbook fuzzers take with any bytes as a workbook file
// opened for an import: the reader refuses it with EXlsReadError, or gives
// its sheets; every sheet then reads as titles and rows of one width within
// the format's limits, and opens as a table of the workbook connection (or
// is refused there with the layer's error). The fuzzers differ in where the
// library parses the file: the reader's own child (fuzz_office_xlsread_window)
// or a worker of the fuzzer's (fuzz_office_xlsread).
#pragma once

#include "fuzz_check.h"
#include "ADODB.h"
#include "Exceptions.h"
#include "XlsReader.h"
#include "fuzz_scratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace FuzzXlsRead {

// The workbook file of this process.
inline const std::string& WorkbookFile()
{
    static const std::string file = FuzzScratchDir("xlsread") + "/book.xls";
    return file;
}

// The input, whole, as the workbook file.
inline const std::string& WriteWorkbook(const uint8_t* data, size_t size)
{
    const std::string& file = WorkbookFile();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

// Reads the workbook the reader made (null: it was refused) sheet by sheet,
// then through the workbook connection, which is handed that same reader as
// its opener would have made it: a second parse of the file would cost as
// much again.
inline void ReadAll(std::unique_ptr<TXlsReader> reader, const std::string& file)
{
    static std::unique_ptr<TXlsReader> made;
    static bool installed = (qzAdo::SetWorkbookOpener([](const std::string& name) -> std::unique_ptr<IWorkbookReader> {
                                 if (made) return std::move(made);
                                 return std::make_unique<TXlsReader>(name);
                             }),
                             true);
    (void)installed;
    if (!reader) return;
    const std::vector<std::string> sheets = reader->SheetNames();
    Check(sheets.size() <= size_t(TXlsReader::kMaxSheets), "sheet count bounded");
    for (const std::string& sheet : sheets) {
        std::vector<std::string> titles;
        std::vector<std::vector<Variant>> rows;
        try {
            reader->ReadSheet(sheet, titles, rows);
        } catch (const EXlsReadError&) {
            continue;
        }
        Check(titles.size() <= TXlsReader::kMaxColumns, "columns bounded");
        Check(rows.size() < TXlsReader::kMaxRows, "rows bounded");
        for (const auto& row : rows) Check(row.size() == titles.size(), "every row as wide as the titles");
    }
    made = std::move(reader);
    try {
        TADOConnection conn;
        conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Excel 8.0;DATABASE=" + file);
        conn.Open();
        for (const std::string& sheet : sheets) {
            TADOTable t;
            t.SetConnection(&conn);
            t.SetReadOnly(true);
            t.SetTableName("[" + sheet + "$]");
            try {
                t.Open();
            } catch (const Exception&) {
                continue;
            }
            for (t.First(); !t.Eof(); t.Next())
                for (int i = 0; i < t.FieldCount(); ++i) (void)t.Fields()->Fields(i)->AsString();
        }
    } catch (const Exception&) {
    }
    made.reset();
}

}  // namespace FuzzXlsRead
