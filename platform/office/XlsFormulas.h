// The values a workbook's formula cells had when it was last saved. The
// spreadsheet program keeps each formula's computed value beside the
// formula (a number, a boolean, an error code, or a text in the record that
// follows); the workbook library reads no formula cells, so the import reads
// these values here, straight from the file's bytes. A formula of constants
// alone is computed here instead, since a program that saves formulas
// without computing them leaves 0 as their value.
//
// The file is outside input: every sector chain, record length, count and
// text length is bounded by what the file holds and by the format's limits,
// and a file this reader cannot follow is refused, never half-read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace XlsFormulas {

enum class TKind : uint8_t {
    Number,    // Value
    Date,      // Value, already a day count of the program's calendar
    Text,      // Text (UTF-8); an empty text result is a Text with no bytes
    Boolean,   // Value 0 or 1
    Error,     // Text: the error as the spreadsheet shows it ("#DIV/0!")
};

struct TCell {
    uint32_t Row = 0;
    uint16_t Col = 0;
    TKind Kind = TKind::Number;
    double Value = 0;
    std::string Text;
};

struct TSheet {
    std::string Name;          // as the workbook lists it, UTF-8
    std::vector<TCell> Cells;  // row by row, left to right
};

// Limits of what one workbook may hold here, as the reader of the sheets has them.
constexpr size_t kMaxSheets = 1024;
constexpr uint32_t kMaxRows = 65536;
constexpr uint16_t kMaxColumns = 256;
constexpr size_t kMaxCells = 4u << 20;

enum class TResult {
    Read,            // sheets holds every worksheet's formula values
    NotCompound,     // not a compound file (an older single-stream workbook): no values here
    Damaged,         // a compound file whose workbook cannot be followed
};

// Reads the formula values of every worksheet of the file's bytes.
TResult Read(std::string_view file, std::vector<TSheet>& sheets);

// Whether the bytes are no compound file, or one whose directory this
// reader follows and whose every entry names itself within the entry's room
// (32 characters). The workbook library reads a longer name past the end of
// its own copy of the entry, so a file that fails this is refused as damaged
// before the library sees it; one whose directory cannot be followed would
// be refused for its formula values anyway.
bool DirectoryFollows(std::string_view file);

// Whether the workbook counts its days from 1904 (its date system), rather
// than from 1900; false for bytes that hold no workbook this reader follows.
bool Counts1904(std::string_view file);

// The text an error code shows as; empty for a code the format does not define.
std::string ErrorText(uint8_t code);

}  // namespace XlsFormulas
