// Workbooks written by the spreadsheet program for tests: a flat document
// of the program's own format (sheets of texts, numbers and formulas, a
// date style, merged cells) or a CSV file, converted by the program run
// headless, as a school office's workbooks are made.
#pragma once

#include <string>
#include <vector>

namespace OfficeTesting {

// Cells of a flat document's table row.
std::string Text(const std::string& text);
std::string Number(double value);
// A formula in the program's notation ("=DATE(2026;3;5)"); asDate gives the
// cell a "yyyy-mm-dd" format, as the program would for a date.
std::string Formula(const std::string& formula, bool asDate = false);
// A text over the given number of columns, merged.
std::string Merged(const std::string& text, int columns);
std::string Empty();
std::string Row(const std::vector<std::string>& cells);

struct TSheet {
    std::string Name;
    std::vector<std::string> Rows;   // each made with Row
};

// Writes the flat document of the sheets (in order) into dir/name.fods and
// converts it to dir/<name>.<format> ("xls" or "xlsx"); returns that path,
// or an empty text when the program did not write it. nullDate, when given,
// is the day the document counts its dates from ("1904-01-01" for the 1904
// date system).
std::string Workbook(const std::string& dir, const std::string& name, const std::vector<TSheet>& sheets,
                     const std::string& format = "xls", const std::string& nullDate = "");
// Converts dir/name.csv (UTF-8, commas) the same way; with formulas, a cell
// "=..." becomes a formula, saved as the program saves one it has not
// computed.
std::string WorkbookFromCsv(const std::string& dir, const std::string& name, const std::string& csv,
                            const std::string& format = "xls", bool formulas = false);

}  // namespace OfficeTesting
