// The date cells of a workbook, for the workbook library. The library turns
// a number of a date style into its date by counting the days from 1900 one
// at a time, so that a sheet of dates (every student's sign-up day, some
// 40,000 days after 1900) costs it tens of thousands of steps a cell. Here
// the same dates come by arithmetic: the library is given a copy of the
// file whose date styles show plain numbers, this reader notes which cells
// had a date style (and of which kind), and Shown gives for such a number
// the very text the library would have made of it.
//
// Only a workbook whose records this reader follows exactly as the library
// does gets a plan; any other (an older form, a small stream, a sheet
// without its dimensions first, anything out of the ordinary) is read by
// the library as it is. The file is outside input: every sector, record
// and count is bounded by the file and the format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace XlsDateCells {

// How a number of a cell's style is shown.
enum class TShow : uint8_t { Number = 0, Date = 1, DateTime = 2, Time = 3 };

struct TSheet {
    uint32_t Rows = 0;
    uint32_t Columns = 0;
    // Per cell, row by row: TShow, plus kIn1904 for a cell read while the
    // workbook counted its days from 1904. Empty for a sheet past the
    // reader's limits, which is refused whole anyway.
    std::vector<uint8_t> Cells;

    TShow Show(uint32_t row, uint32_t col, bool& in1904) const;
};

constexpr uint8_t kIn1904 = 4;
constexpr size_t kMaxCells = 4u << 20;

struct TPlan {
    std::string File;               // the file's bytes, its date styles showing plain numbers
    std::vector<TSheet> Sheets;     // in the order the workbook lists its sheets
};

// False when the file is not one this reader follows as the library does.
bool Plan(std::string_view file, TPlan& plan);

// The library's text for a number of a date style, and its kind (date,
// date and time, or time): "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or
// "HH:MM:SS". A whole number is the library's integer cell, any other its
// floating one.
std::string Shown(TShow show, bool in1904, bool whole, int integer, double number);

// The parts that text shows, as numbers (those the kind does not show 0).
struct TParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
TParts ShownParts(TShow show, bool in1904, bool whole, int integer, double number);

}  // namespace XlsDateCells
