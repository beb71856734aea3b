// Any bytes as a workbook file whose formula values are read: the reader
// refuses them as damaged, finds no compound file, or gives every
// worksheet's formula cells within the format's limits, in row order.
#include "fuzz_check.h"
#include "XlsFormulas.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<XlsFormulas::TSheet> sheets;
    const auto result = XlsFormulas::Read(std::string_view(reinterpret_cast<const char*>(data), size), sheets);
    if (result != XlsFormulas::TResult::Read) {
        Check(sheets.empty(), "nothing given for a file not read");
        return 0;
    }
    Check(sheets.size() <= XlsFormulas::kMaxSheets, "sheets bounded");
    for (const auto& s : sheets) {
        Check(s.Cells.size() <= XlsFormulas::kMaxCells, "cells bounded");
        for (size_t i = 0; i < s.Cells.size(); ++i) {
            const auto& c = s.Cells[i];
            Check(c.Col < XlsFormulas::kMaxColumns && c.Row < XlsFormulas::kMaxRows, "cell within a sheet");
            Check(c.Text.size() <= 3 * 32767, "texts bounded");
            if (i > 0) {
                const auto& p = s.Cells[i - 1];
                Check(p.Row < c.Row || (p.Row == c.Row && p.Col <= c.Col), "cells in row order");
            }
        }
    }
    return 0;
}
