// What the stored column layout fuzzers of the grid wrappers share: the
// two wrappers over a small data set on one shown form, made once and kept
// (each input's SetLayout makes their columns afresh), and the round trip
// of a layout through each.
#pragma once

#include "fuzz_check.h"
#include "fuzz_leak_pass.h"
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

// The layout applied, the grid's own layout applied again over it, and the
// grid painted onto the canvas when there is one.
template <class TGrid> void RoundTrip(TGrid* grid, const std::string& text, TCanvas* canvas, const char* again)
{
    grid->SetLayout(text);
    int count = 0;
    const std::string shown = Columns(grid, count);
    Check(count <= 4, "one column per field");
    grid->SetLayout(grid->GetLayout());
    Check(Columns(grid, count) == shown, again);
    if (canvas) grid->PaintTo(canvas, 0, 0);
}

// Both wrappers take the input's layout, its round trip and, with a canvas,
// the paint.
inline void RoundTrips(const uint8_t* data, size_t size, TCanvas* canvas)
{
    THarness* h = &Harness();
    const std::string text(reinterpret_cast<const char*>(data), size);
    RoundTrip(h->Gridcx, text, canvas, "the grid-view wrapper's own layout applies again");
    RoundTrip(h->DBGrid, text, canvas, "the data-aware wrapper's own layout applies again");
}

}  // namespace

// The grids are kept from one input to the next, and with them what the
// last layout made: its columns and the scroll bars it showed. An input
// that shows a scroll bar the one before did not ends some blocks up, and
// libFuzzer ran each such input again with a scan of the whole heap. The
// leak check at the end of the run stays.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    WithoutLeakPassPerInput(argc, argv);
    return 0;
}
