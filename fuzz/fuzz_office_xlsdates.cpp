// Any bytes as a workbook whose date cells are planned: the planner
// refuses them and gives nothing, or gives the library a copy of the same
// size that differs only in its styles' number formats, sheets within the
// limits, and for every cell of a date style the library's text for any
// number.
#include "fuzz_check.h"
#include "XlsDateCells.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    XlsDateCells::TPlan plan;
    if (!XlsDateCells::Plan(file, plan)) {
        Check(plan.File.empty() && plan.Sheets.empty(), "nothing given for a file not planned");
        return 0;
    }
    Check(plan.File.size() == size, "the copy as long as the file");
    size_t changed = 0;
    for (size_t i = 0; i < size; ++i) changed += plan.File[i] != file[i];
    Check(changed <= 2 * 8192, "only the styles' formats changed");
    Check(plan.Sheets.size() <= 1024, "sheets bounded");
    double number = 0;
    int integer = 0;
    if (size >= 12) {
        std::memcpy(&number, data + size - 12, 8);
        std::memcpy(&integer, data + size - 4, 4);
    }
    for (const auto& s : plan.Sheets) {
        Check(s.Cells.empty() || s.Cells.size() == size_t(s.Rows) * s.Columns, "a cell a place");
        Check(s.Cells.size() <= XlsDateCells::kMaxCells, "cells bounded");
        for (size_t i = 0; i < s.Cells.size(); ++i) {
            bool in1904 = false;
            const auto show = s.Show(uint32_t(i / s.Columns), uint32_t(i % s.Columns), in1904);
            if (show == XlsDateCells::TShow::Number) continue;
            for (bool whole : {true, false})
                Check(XlsDateCells::Shown(show, in1904, whole, integer, number).size() < 64, "texts bounded");
        }
    }
    return 0;
}
