// The stored layouts of fuzz_dbgrid_layout, each read back onto a shown
// window of full size made for it (a grid of 600 by 200 over five students),
// painted whole. Far slower than fuzz_dbgrid_layout; tools/fuzz runs it for
// a share of the time, from that fuzzer's seeds and corpus.
#include "fuzz_dbgrid_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (setenv("QT_QPA_PLATFORM", "offscreen", 0), GuiTest::Init(), true);
    (void)started;
    std::unique_ptr<TDataSet> ds = DBGridTest::FiveStudents();
    DBGridTest::TGridHost host(ds.get(), 600, 200);
    TReader in{data, size};
    TBitmap frame(600, 200);
    ReadLayout(host.Form.get(), host.Grid, in, frame);
    return 0;
}
