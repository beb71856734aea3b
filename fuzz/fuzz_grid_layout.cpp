// Any bytes as a stored grid layout applied to a table view or a banded
// view (bands, columns, footer summaries, five records), the input's first
// byte says which: each record of the input picks a stored object of the
// view, one of the property names it
// stores (or a name of its own) and a value of any kind, and sets it the
// way restoring a layout does; a record may also ask a view or the bands to
// make a stored child of any name and class. Setting raises the library's
// own errors or succeeds; afterwards every stored value reads, and the view
// lays out and paints without fault.
//
// The form and its grid are made once, small, never shown, and kept: each
// input gets a view of its own, made and restored in one update of the grid
// and freed again afterwards, and the grid is painted only onto a small
// frame. One view an input, not both: the two together laid out and painted
// twice over, and a grid under the sanitizers lays out slowly.
// fuzz_grid_layout_window restores onto both views laid out first, on a
// whole window made for each input.
#include "fuzz_grid_layout.h"

#include <memory>

namespace {

// Small: the table view's three columns fit across, and two rows show below
// the headers.
struct TGridHost {
    std::unique_ptr<TForm> Form{new TForm(nullptr)};
    TcxGrid* Grid = nullptr;
    TBitmap Frame{240, 120};

    TGridHost()
    {
        Form->SetBounds(0, 0, 260, 140);
        Grid = static_cast<TcxGrid*>(TcxGrid::StaticClass()->Create(Form.get()));
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 240, 120);
    }
};

TGridHost* GHost = nullptr;

}  // namespace

// The sanitizer records the stack of every allocation, to name it in a report
// of a block used after it was freed; a grid laid out and painted allocates
// so often that the recording took a sixth of each input's time. A finding is
// run again with ASAN_OPTIONS=malloc_context_size=30, which overrides this,
// to see where its block came from and went.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitOnce();
    if (!GHost) {
        GHost = new TGridHost;
        // The form goes before the libraries shut down (atexit runs last in first).
        std::atexit([] {
            delete GHost;
            GHost = nullptr;
        });
    }
    // The view is made and the layout restored while the grid is locked, so
    // the grid lays out once, when it is whole and restored; each change made
    // unlocked lays the whole grid out again, and freeing the view too.
    // fuzz_grid_layout_window restores onto views laid out first.
    TcxGrid* grid = GHost->Grid;
    grid->BeginUpdate();
    TReader in{data, size};
    // No scroll bar shows: the ranges are still worked out from the layout,
    // but a bar that shows takes room from the rows and the view lays out
    // again, a third of the layout's time, and painting the bar a quarter of
    // the paint's. fuzz_grid_layout_window shows them.
    TLayoutViews views(grid, in.Byte() % 2 ? TViewKinds::Banded : TViewKinds::Table, ssNone);
    Restore(views, in);
    grid->EndUpdate();
    ReadPaint(views, GHost->Frame.Canvas());
    // The levels go first, then the views they showed.
    grid->BeginUpdate();
    FreeObject(views.BandedLevel);
    FreeObject(views.TableLevel);
    FreeObject(views.Banded);
    FreeObject(views.Table);
    grid->EndUpdate();
    return 0;
}
