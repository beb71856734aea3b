// The stored grid layouts of fuzz_grid_layout, each restored onto a whole
// window made for it: a form of 640 by 400 whose grid shows both views,
// laid out, read back and painted at full size, then freed with the form.
// Far slower than fuzz_grid_layout; tools/fuzz runs it for a share of the
// time, from that fuzzer's seeds and corpus.
#include "fuzz_grid_layout.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitOnce();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 640, 400);
    auto* grid = static_cast<TcxGrid*>(TcxGrid::StaticClass()->Create(form.get()));
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 600, 360);
    TLayoutViews views(grid);
    form->Show();
    GuiTest::ProcessEvents();
    TReader in{data, size};
    TBitmap frame(600, 360);
    RestoreReadPaint(views, in, frame.Canvas());
    return 0;
}
