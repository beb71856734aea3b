// Any bytes as a stored layout read back onto a data-aware grid over five
// students and its form, through the read interceptors the storage
// registers: each record of the input picks the form, a column or the
// columns, one of the interceptor's published properties and a value of any
// kind, sets it as the layout reader does, and the form's interceptor
// applies what it read. Setting raises the library's own conversion errors
// or succeeds; the columns stay the same columns (their order may change),
// the form keeps a size it can show, and the grid paints without fault.
//
// The form is small and never shown, and only the grid is painted, onto a
// small frame: fuzz_dbgrid_layout_window reads the same layouts onto a
// shown window of full size.
#include "fuzz_dbgrid_layout.h"

#include "DB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (setenv("QT_QPA_PLATFORM", "offscreen", 0), GuiTest::Init(), true);
    (void)started;
    std::unique_ptr<TDataSet> ds = DBGridTest::FiveStudents();
    TDataSource source;
    source.SetDataSet(ds.get());
    TForm form(nullptr);
    form.SetBounds(0, 0, 220, 100);
    auto* grid = new TDBGridEh(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 200, 80);
    grid->SetDataSource(&source);
    TReader in{data, size};
    static TBitmap frame(200, 80);
    ReadLayout(&form, grid, in, frame);
    return 0;
}
