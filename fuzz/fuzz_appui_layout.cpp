// Any bytes as a stored column layout (the text of syscols.F06), applied to
// both grid wrappers over a small data set: the layout applies or stops at
// a bad width, never crashes, the grids paint with the widths it gave, and
// the layout the grid then writes applies again to the same columns.
#include "fuzz_check.h"
#include "DB.h"
#include "Forms.h"
#include "Graphics.h"
#include "qzDBGrids.h"
#include "qzGridcx.h"
#include "qzStartup.h"
#include "cxGridDBTableView.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {


struct THarness {
    std::unique_ptr<TDataSet> Data;
    std::unique_ptr<TForm> Form;   // goes first, with the grids over the data set
    TqzGridcx* Gridcx = nullptr;
    TqzDBGrid* DBGrid = nullptr;
    TBitmap Frame{400, 200};

    THarness()
    {
        Data = std::make_unique<TDataSet>();
        Data->FieldDefs()->Add("Id", ftInteger);
        Data->FieldDefs()->Add("Name", ftString, 20);
        Data->FieldDefs()->Add("Sex", ftString, 6);
        Data->FieldDefs()->Add("Notes", ftMemo);
        Data->CreateDataSet();
        Data->Append();
        Data->FieldByName("Id")->SetAsInteger(1);
        Data->FieldByName("Name")->SetAsString("王伟");
        Data->Post();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Gridcx = static_cast<TqzGridcx*>(TqzGridcx::StaticClass()->Create(Form.get()));
        Gridcx->SetParent(Form.get());
        Gridcx->SetDataSet(Data.get());
        DBGrid = new TqzDBGrid(Form.get());
        DBGrid->SetParent(Form.get());
        DBGrid->DataSource()->SetDataSet(Data.get());
        Gridcx->SetBounds(0, 0, 400, 100);
        DBGrid->SetBounds(0, 100, 400, 100);
        Form->Show();
    }
};

// Each column as name, shown or not, and width; the count of columns.
std::string Columns(TqzGridcx* grid, int& count)
{
    std::string out;
    count = grid->View()->ColumnCount();
    for (int i = 0; i < count; ++i) {
        TcxGridDBColumn* c = grid->View()->Columns(i);
        out += c->DataBinding()->FieldName() + (c->Visible() ? "+" : "-") + std::to_string(c->Width()) + " ";
    }
    return out;
}

std::string Columns(TqzDBGrid* grid, int& count)
{
    std::string out;
    count = grid->Columns()->Count();
    for (int i = 0; i < count; ++i) {
        TColumnEh* c = grid->Columns()->Items(i);
        out += c->FieldName() + (c->Visible() ? "+" : "-") + std::to_string(c->Width()) + " ";
    }
    return out;
}

// The layout applied, the grid's own layout applied again over it, and the grid painted.
template <class TGrid> void RoundTrip(TGrid* grid, const std::string& text, TCanvas* canvas, const char* again)
{
    grid->SetLayout(text);
    int count = 0;
    const std::string shown = Columns(grid, count);
    Check(count <= 4, "one column per field");
    grid->SetLayout(grid->GetLayout());
    Check(Columns(grid, count) == shown, again);
    grid->PaintTo(canvas, 0, 0);
}

THarness* GHarness = nullptr;

// The libraries start once with the harness; at exit its windows go first
// and the libraries shut down after them, before the window system's own
// statics go, as the program does.
THarness& Harness()
{
    static THarness* made = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        InitGui();
        qzStartup::StartUpLibraries();
        GHarness = new THarness;
        std::atexit([] {
            delete GHarness;
            GHarness = nullptr;
            qzStartup::ShutDownLibraries();
        });
        return GHarness;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    THarness* h = &Harness();
    const std::string text(reinterpret_cast<const char*>(data), size);

    RoundTrip(h->Gridcx, text, h->Frame.Canvas(), "the grid-view wrapper's own layout applies again");
    RoundTrip(h->DBGrid, text, h->Frame.Canvas(), "the data-aware wrapper's own layout applies again");
    return 0;
}
