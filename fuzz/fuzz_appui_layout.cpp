// Any bytes as a stored column layout (the text of syscols.F06), applied to
// both grid wrappers over a small data set: the layout applies or stops at
// a bad width, never crashes, and the layout the grid then writes applies
// again to the same columns.
//
// The grids are laid out for each layout but not painted: painting them was
// about a third of each input's time, and fuzz_appui_layout_window paints
// both after the same steps.
#include "fuzz_appui_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RoundTrips(data, size, nullptr);
    return 0;
}
