// The stored column layouts of fuzz_appui_layout, each applied to both grid
// wrappers as there, round trip and all, and both grids then painted with
// the widths it gave. Slower than fuzz_appui_layout; tools/fuzz runs it for
// a share of the time, from that fuzzer's seeds and corpus.
#include "fuzz_appui_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TBitmap frame(400, 200);
    RoundTrips(data, size, frame.Canvas());
    return 0;
}
