// External scroll bars: a scroll bar control standing in for the grid's own
// bar, fed by the grid and moving it; one grid at a time may hook a bar.
#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "FakeMemTable.h"
#include "GuiTesting.h"
#include "StdCtrls.h"
#include "TypInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

// The fixture uses 60 students in a 400 by 300 grid, with a vertical bar just to the right of the
// grid and a horizontal bar just below it. Both bars are owned by the form and named, and the name
// appears in the error raised when a hooked bar is taken a second time.
class ExtScrollBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = ManyStudents(60);
        Host = std::make_unique<TGridHost>(Ds.get(), 400, 300);
        G = Host->Grid;
        VBar = new TScrollBar(Host->Form.get());
        VBar->SetName("VBar");
        VBar->SetKind(sbVertical);
        VBar->SetParent(Host->Form.get());
        VBar->SetBounds(400, 0, 17, 300);
        HBar = new TScrollBar(Host->Form.get());
        HBar->SetName("HBar");
        HBar->SetParent(Host->Form.get());
        HBar->SetBounds(0, 300, 400, 17);
        // Runs pending events so the grid's window and scroll bars exist before the tests read
        // them.
        GuiTest::ProcessEvents();
    }
    int Id() const { return Ds->FieldByName("Id")->AsInteger(); }
    // Reads the state of the grid window's own vertical bar. The STATE_SYSTEM_INVISIBLE flag in
    // the first state entry marks the whole bar as hidden.
    bool OwnBarShown() const
    {
        TScrollBarInfo info;
        GetScrollBarInfo(G->Handle(), OBJID_VSCROLL, &info);
        return !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
    TScrollBar* VBar = nullptr;
    TScrollBar* HBar = nullptr;
};

TEST_F(ExtScrollBar, TheVerticalBarShowsTheRecordAndMovesIt)
{
    // Sixty rows do not fit in 300 pixels, so the grid starts with its own bar shown.
    ASSERT_TRUE(OwnBarShown());
    G->VertScrollBar()->SetExtScrollBar(VBar);
    EXPECT_FALSE(OwnBarShown()) << "the window's own bar gives way";
    EXPECT_TRUE(G->VertScrollBar()->ScrollBarShown());
    const int page = G->VisibleDataRowCount();
    EXPECT_EQ(VBar->Min(), 1);
    // Positions run from 1 to the record count. With a page of `page` rows, the highest reachable
    // position is Max - page + 1 = 60. For example, a page of 12 gives a Max of 71.
    EXPECT_EQ(VBar->Max(), 60 + page - 1);
    EXPECT_EQ(VBar->PageSize(), page);
    EXPECT_EQ(VBar->Position(), 1);
    Ds->SetRecNo(20);
    // The bar's position follows the record number.
    EXPECT_EQ(VBar->Position(), 20);

    // The bar's arrow steps to the record after the rows shown; its thumb to the record of its place.
    Ds->First();
    // The point 4 pixels above the bar's bottom is its down arrow. From record 1, the arrow steps
    // to the first record below the rows shown.
    GuiTest::Click(VBar, Point(8, VBar->Height() - 4));
    EXPECT_EQ(Id(), page + 1);
    VBar->SetPosition(40);
    // The message carries the bar's handle as its lParam, so the grid can tell which bar sent it.
    VBar->Perform(CN_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), LPARAM(VBar->Handle()));
    EXPECT_EQ(Id(), 40);

    // Hidden settings hide the bar too; shown again, it comes back.
    G->VertScrollBar()->SetVisible(false);
    EXPECT_FALSE(VBar->Visible());
    EXPECT_FALSE(G->VertScrollBar()->ScrollBarShown());
    G->VertScrollBar()->SetVisible(true);
    EXPECT_TRUE(VBar->Visible());
    // Showing the bar again sets the vertical mode to auto-show.
    EXPECT_EQ(G->VertScrollBar()->VisibleMode(), sbAutoShowEh);

    // Detached, the bar is left alone and the window's own bar returns.
    G->VertScrollBar()->SetExtScrollBar(nullptr);
    EXPECT_TRUE(OwnBarShown());
    Ds->SetRecNo(5);
    // Once detached, the bar keeps its last position, 40, when the record moves.
    EXPECT_EQ(VBar->Position(), 40);
}

TEST_F(ExtScrollBar, OneGridAtATimeMayHookABar)
{
    G->VertScrollBar()->SetExtScrollBar(VBar);
    auto other = std::make_unique<TDBGridEh>(Host->Form.get());
    other->SetParent(Host->Form.get());
    try {
        // VBar is already hooked by G, so the second grid is refused, and the message begins with
        // the bar's name.
        other->VertScrollBar()->SetExtScrollBar(VBar);
        FAIL() << "a hooked bar was taken";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "VBar 可能已经连接到另一个控件.");
    }
    EXPECT_EQ(other->VertScrollBar()->ExtScrollBar(), nullptr);
    EXPECT_EQ(G->VertScrollBar()->ExtScrollBar(), VBar);
    // Let go by the first grid, it may be taken; a freed grid lets go too.
    G->VertScrollBar()->SetExtScrollBar(nullptr);
    other->VertScrollBar()->SetExtScrollBar(VBar);
    EXPECT_EQ(other->VertScrollBar()->ExtScrollBar(), VBar);
    // Freeing the second grid releases the bar, so G can hook it again.
    other.reset();
    G->VertScrollBar()->SetExtScrollBar(VBar);
    EXPECT_EQ(G->VertScrollBar()->ExtScrollBar(), VBar);
    // Assigning settings takes the bar along.
    TVertDBGridEhScrollBar copy;
    G->VertScrollBar()->SetExtScrollBar(nullptr);
    G->VertScrollBar()->SetTracking(true);
    // The settings are copied into a standalone object that belongs to no grid, and Tracking is
    // among them.
    copy.Assign(G->VertScrollBar());
    EXPECT_TRUE(copy.Tracking());
    // A freed bar is forgotten.
    G->VertScrollBar()->SetExtScrollBar(VBar);
    // The grid is told the bar is gone and forgets it. VBar is set to null so nothing later uses
    // the freed pointer.
    delete VBar;
    VBar = nullptr;
    EXPECT_EQ(G->VertScrollBar()->ExtScrollBar(), nullptr);
    // Moving the record and repainting must now go on without the freed bar.
    Ds->SetRecNo(10);
    G->Repaint();
}

TEST_F(ExtScrollBar, DesignTimeStoresTheBarWithoutHookingIt)
{
    TDBGridEh designed(nullptr);
    designed.SetDesigning(true);
    designed.VertScrollBar()->SetExtScrollBar(VBar);
    EXPECT_EQ(designed.VertScrollBar()->ExtScrollBar(), VBar);
    // While designing, the bar is only stored: no window procedure is set on it.
    EXPECT_FALSE(VBar->WindowProc) << "not hooked while designing";
    designed.VertScrollBar()->SetExtScrollBar(nullptr);
}

TEST_F(ExtScrollBar, TheHorizontalBarFollowsTheLeftColumn)
{
    // Forty-pixel columns all fit in 400 pixels, so the bar has no range.
    for (int i = 0; i < G->Columns()->Count(); ++i) G->Columns()->Items(i)->SetWidth(40);
    G->HorzScrollBar()->SetExtScrollBar(HBar);
    GuiTest::ProcessEvents();
    EXPECT_EQ(HBar->Max(), 0) << "every column shows";
    for (int i = 0; i < G->Columns()->Count(); ++i) G->Columns()->Items(i)->SetWidth(150);
    GuiTest::ProcessEvents();
    EXPECT_EQ(HBar->Min(), 0);
    // At 150 pixels the columns overflow, and the bar's range becomes 0..127.
    EXPECT_EQ(HBar->Max(), 127);
    EXPECT_EQ(HBar->Position(), 0);
    // last is the left column at which the grid is scrolled fully right, so the bar stands at its
    // Max of 127 there.
    const int last = G->LastLeftCol(G->ColCount() - 1);
    ASSERT_GT(last, G->FixedCols());
    G->SetLeftCol(last);
    EXPECT_EQ(HBar->Position(), 127);
    // Its thumb moves the columns by its share of the way.
    HBar->Perform(CN_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), LPARAM(HBar->Handle()));
    EXPECT_EQ(G->LeftCol(), last) << "the thumb's place is read from the bar";
    TScrollInfo si;
    si.fMask = SIF_POS;
    si.nPos = 0;
    // Only the position is set (SIF_POS), and the last argument asks for a redraw.
    SetScrollInfo(HBar->Handle(), SB_CTL, &si, 1);
    HBar->Perform(CN_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), LPARAM(HBar->Handle()));
    EXPECT_EQ(G->LeftCol(), G->FixedCols());
    GuiTest::Click(HBar, Point(HBar->Width() - 4, 8));
    EXPECT_EQ(G->LeftCol(), G->FixedCols() + 1);
    // One column out of last - FixedCols is shared out over 127. For example, with 3 columns to
    // scroll, MulDiv(1, 127, 3) gives 42.
    EXPECT_EQ(HBar->Position(), MulDiv(1, 127, last - G->FixedCols()));
}

TEST_F(ExtScrollBar, AMemtableFeedsItsRows)
{
    std::vector<TFakeMemTable::TNode> nodes;
    // Eighty nodes, each holding its number as the first value and a text built from it.
    for (int i = 1; i <= 80; ++i) nodes.push_back({i, 0, "学员" + std::to_string(i)});
    TFakeMemTable rows(nodes, false);
    Host->Source->SetDataSet(&rows);
    G->VertScrollBar()->SetExtScrollBar(VBar);
    ASSERT_TRUE(G->RowsFromMemTable());
    EXPECT_EQ(VBar->Min(), 1);
    // For rows from a memtable, Max is the row count itself and not count + page - 1.
    EXPECT_EQ(VBar->Max(), 80);
    EXPECT_EQ(VBar->PageSize(), G->VisibleRowCount());
    GuiTest::Click(VBar, Point(8, VBar->Height() - 4));
    EXPECT_EQ(G->TopRow(), G->FixedRows() + 1);
    EXPECT_EQ(VBar->Position(), 2);
    // The arrow scrolls the rows while the memtable stays on its first record.
    EXPECT_EQ(rows.RecNo(), 1) << "the rows scroll, the record stays";
    // The grid is pointed back at Ds before the local memtable is destroyed.
    Host->Source->SetDataSet(Ds.get());
}

TEST_F(ExtScrollBar, SettingsAreStoredAsPublished)
{
    TDBGridEhScrollBar* h = G->HorzScrollBar();
    TDBGridEhScrollBar* v = G->VertScrollBar();
    PPropInfo visible = GetPropInfo(h, "Visible");
    ASSERT_TRUE(visible);
    EXPECT_TRUE(IsStoredProp(h, visible));
    // The horizontal bar stores Visible, while the vertical one stores VisibleMode in its place.
    EXPECT_FALSE(IsStoredProp(v, GetPropInfo(v, "Visible"))) << "the vertical bar stores its mode";
    ASSERT_TRUE(GetPropInfo(v, "VisibleMode"));
    SetOrdProp(v, "VisibleMode", sbAlwaysShowEh);
    EXPECT_EQ(v->VisibleMode(), sbAlwaysShowEh);
    // The bar can be set through the published property as well as through the setter.
    SetObjectProp(h, "ExtScrollBar", HBar);
    EXPECT_EQ(h->ExtScrollBar(), HBar);
}

} // namespace
