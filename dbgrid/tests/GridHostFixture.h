// What the tests that drive a shown grid with the keys and the mouse share:
// the data set, the form holding the grid bound to it, and where a cell's
// centre shows (in the grid's client area, mirrored with a right-to-left
// layout as the user sees it).
#pragma once

#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace DBGridTest {

class GridHostFixture : public ::testing::Test {
protected:
    // Shows a grid width x height bound to ds, which the fixture keeps.
    void HostGrid(std::unique_ptr<TDataSet> ds, int width, int height)
    {
        Host.reset();
        Ds = std::move(ds);
        Host = std::make_unique<TGridHost>(Ds.get(), width, height);
        G = Host->Grid;
    }
    int Id() const { return Ds->FieldByName("Id")->AsInteger(); }
    TPoint Center(int col, int row) const
    {
        TRect r = G->ShownRect(G->CellRect(col, row));
        return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
};

} // namespace DBGridTest
