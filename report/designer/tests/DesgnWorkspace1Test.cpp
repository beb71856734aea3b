// The report design surface: guide snapping and dragging, the zoom, text
// and format-painter tools, drops from the data tree and the rulers, the
// field chooser, and a deleted subreport taking its page along.
#include "Forms.h"
#include "GuiTesting.h"
#include "Lists.h"
#include "RecordingHost.h"
#include "StdCtrls.h"
#include "frxClass.h"
#include "frxDataTree.h"
#include "frxDesgnCtrls.h"
#include "frxDesgnWorkspace1.h"
#include "frxrcDesgn.h"
#include "SurfaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One millimetre in pixels at 96 dpi; expected positions multiply it by whole grid steps, because
// the snapped edges land on millimetre lines.
constexpr double MmPx = 3.77953;

// Implements the designer-window interface with fixed answers: new objects get a default height of
// 18.9, a scale request goes back into the workspace, and page reloads are only counted.
struct TWindowDouble : IfrxReportDesignerWindow {
    TfrxDataTreeForm* Tree = nullptr;
    TDesignerWorkspace* Ws = nullptr;
    int Reloads = 0;
    TfrxDataTreeForm* DataTree() const override { return Tree; }
    double DefaultObjectHeight() const override { return 18.9; }
    // Dereferences Ws without a check, so Ws must be assigned before the workspace can ask for a
    // scale change.
    void SetDesignerScale(double s) override { Ws->SetScale(s); }
    void ApplyDefaultFormat(TfrxCustomMemoView*) override {}
    // The subreport test expects exactly one call here when a subreport is deleted.
    void ReloadPages() override { ++Reloads; }
};

struct WorkspaceSurface : TSurfaceFixture<TDesignerWorkspace> {
    TfrxDataTreeForm Tree{nullptr};
    TWindowDouble Window;
    int Inserts = 0;

    // Ws is set on the window before SetDesigner, so any callback from the workspace already
    // reaches it; the form is shown so the workspace gets its events.
    WorkspaceSurface()
    {
        Window.Tree = &Tree;
        Window.Ws = Ws;
        Ws->SetDesigner(&Window);
        Tree.SetReport(&Report);
        Ws->OnInsert = [this](TObject*) { ++Inserts; };
        Form.Show();
    }
    // A null argument selects the page, so the selection list is never left empty.
    void Select(TfrxComponent* c)
    {
        Selected.Clear();
        Selected.Add(c ? c : Page);
    }
    // Calls the handler directly with an empty shift state, skipping the synthetic-event path.
    void Move(TPoint p) { Ws->DoMouseMove({}, p.X, p.Y); }
    // The hover before the press lets the workspace choose its mode (drag, resize, guide) from the
    // position, as it does for a real mouse.
    void Drag(TPoint from, TPoint to, TMouseButton b = mbLeft)
    {
        Move(from);
        Ws->DoMouseDown(b, {}, from.X, from.Y);
        Move(to);
        Ws->DoMouseUp(b, {}, to.X, to.Y);
    }
    TfrxUserDataSet* AddDataSet(const char* name, std::initializer_list<const char*> fields)
    {
        return AddUserDataSet(Report, name, fields);
    }
};

TEST(ReportWorkspace, MovedEdgesSnapToGuidesFarEdgesWinning)
{
    struct Case { std::vector<const char*> Guides; int Dx; double Left; };
    // The memo spans 90 to 140, so an 8-pixel step puts the left edge at 98 and the right edge at
    // 148. 98 is within reach of 100, and 148 is within reach of 147, which gives a left of 97.
    // The right-edge check comes later and overrides the left.
    const Case cases[] = {
        {{"100"}, 8, 100},         // the left edge comes within 6: it lands on the guide
        {{"100", "147"}, 8, 97},   // then the right edge does, and wins
        {{"200"}, 8, 98},          // too far: the plain step
    };
    for (const Case& c : cases) {
        WorkspaceSurface s;
        s.Ws->GridAlign = false;
        s.Ws->SetShowGuides(true);
        for (const char* g : c.Guides) s.Page->VGuides()->Add(g);
        auto* m = s.Add<TfrxMemoView>(s.Page, "M", 90, 400, 50, 20);
        s.Fill();
        s.Select(m);
        s.Drag(::Point(110, 410), ::Point(110 + c.Dx, 410));
        EXPECT_NEAR(m->Left(), c.Left, 1e-9) << c.Guides.size() << " " << c.Left;
    }
}

TEST(ReportWorkspace, GuidesDragAndVanishNearTheEdge)
{
    WorkspaceSurface s;
    s.Ws->GridAlign = false;
    s.Ws->SetShowGuides(true);
    s.Page->VGuides()->Add("50");
    s.Page->HGuides()->Add("300");
    s.Fill();
    // Two pixels from the guide at 50 is close enough to pick it up, and the cursor turns to the
    // horizontal splitter.
    s.Move(::Point(52, 600));
    EXPECT_EQ(s.Ws->Mode(), wmDragGuide);
    EXPECT_TRUE(s.Ws->DraggingVerticalGuide());
    EXPECT_EQ(s.Ws->Cursor(), crHSplit);
    s.Ws->DoMouseDown(mbLeft, {}, 52, 600);
    s.Move(::Point(82, 600));
    s.Ws->DoMouseUp(mbLeft, {}, 82, 600);
    EXPECT_EQ(s.Page->VGuides()->Strings(0), "80");
    // Dragged to within 3 units of the edge it goes.
    s.Drag(::Point(400, 301), ::Point(400, 999));
    EXPECT_EQ(s.Page->HGuides()->Count(), 0);
    s.Drag(::Point(80, 600), ::Point(2, 600));
    EXPECT_EQ(s.Page->VGuides()->Count(), 0);
}

TEST(ReportWorkspace, ZoomToolClicksAndBand)
{
    struct Case { double From; TMouseButton Button; double To; };
    // From 1 upwards a click moves by a whole unit, and below 1 by a quarter; at 0.4 a right click
    // changes nothing.
    const Case cases[] = {
        {1, mbLeft, 2}, {0.5, mbLeft, 0.75}, {2, mbLeft, 3}, {0.4, mbRight, 0.4}, {3, mbRight, 2}, {1, mbRight, 0.75},
    };
    for (const Case& c : cases) {
        WorkspaceSurface s;
        s.Fill();
        s.Ws->SetToolMode(tmZoom);
        s.Ws->SetScale(c.From);
        s.Ws->DoMouseDown(c.Button, {}, 100, 100);
        s.Ws->DoMouseUp(c.Button, {}, 100, 100);
        EXPECT_DOUBLE_EQ(s.Ws->Scale(), c.To) << c.From;
    }
    // A band fits into the parent's client area less 16 pixels.
    WorkspaceSurface s;
    s.Fill();
    s.Ws->SetToolMode(tmZoom);
    s.Drag(::Point(100, 100), ::Point(542, 200));   // 442 wide: (900 - 16) / 442 = 2
    EXPECT_DOUBLE_EQ(s.Ws->Scale(), 2);
}

TEST(ReportWorkspace, TextToolClickAndDrag)
{
    WorkspaceSurface s;
    s.Fill();
    s.Ws->SetToolMode(tmText);
    // The window creates the object from the insertion and selects it.
    TfrxMemoView* made = nullptr;
    // The workspace only reports the insertion, so this handler builds the memo from its rectangle
    // the way a window would.
    s.Ws->OnInsert = [&](TObject*) {
        const TfrxInsertion& in = s.Ws->Insertion();
        made = new TfrxMemoView(s.Page);
        made->SetName("Memo1");
        made->SetBounds(in.Left, in.Top, in.Width, in.Height);
        s.Objects.Add(made);
        s.Select(made);
    };
    s.Drag(::Point(300, 300), ::Point(301, 301));   // a click on empty space
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(s.Ws->InplaceMemo()->Editing());
    // 40 / 3.78 is 10.6 and truncates to 10 steps; 140 / 3.78 is 37.04 and truncates to 37 steps,
    // giving a width of 27 steps.
    s.Drag(::Point(40, 40), ::Point(140, 70));
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->Left(), 10 * MmPx, 1e-9);    // edges truncated to grid steps
    EXPECT_NEAR(made->Width(), 27 * MmPx, 1e-9);
    EXPECT_TRUE(s.Ws->InplaceMemo()->Editing());
    EXPECT_EQ(s.Ws->InplaceMemo()->Memo(), made);
}

TEST(ReportWorkspace, FormatPainterSparesProtectedObjects)
{
    WorkspaceSurface s;
    auto* from = s.Add<TfrxMemoView>(s.Page, "From", 10, 300, 80, 20);
    from->Color = clYellow;
    from->HAlign = frxClass::haCenter;
    auto* to = s.Add<TfrxMemoView>(s.Page, "To", 200, 300, 80, 20);
    auto* locked = s.Add<TfrxMemoView>(s.Page, "Locked", 400, 300, 80, 20);
    // rfDontModify must keep the painter from copying the format onto this memo.
    locked->SetRestrictions({rfDontModify});
    s.Fill();
    s.Select(from);
    s.Ws->SetToolMode(tmFormat);
    // With the format tool active, a click copies the selected memo's colour and alignment onto
    // the memo under the cursor.
    GuiTest::Click(s.Ws, ::Point(220, 310));
    EXPECT_EQ(to->Color, clYellow);
    EXPECT_EQ(to->HAlign, frxClass::haCenter);
    GuiTest::Click(s.Ws, ::Point(420, 310));
    EXPECT_NE(locked->Color, clYellow);
}

TEST(ReportWorkspace, DroppedFieldMakesABoundMemoAndItsCaption)
{
    WorkspaceSurface s;
    auto* ds = s.AddDataSet("d0", {"Name", "Phone"});
    s.Fill();
    s.Tree.UpdateItems();
    // With the caption box checked, the drop also makes a caption memo.
    s.Tree.InsCaptionCB->SetChecked(true);
    // The first leaf under the first data set is the field Name, as the expectations below
    // confirm.
    TTreeNode* field = s.Tree.DataTree->Items()->Item(0)->Item(0)->Item(0);
    s.Tree.DataTree->SetSelected(field);
    bool accept = false;
    // Entering with a data-tree node accepts the drag and arms object placement, which the drop
    // then uses.
    s.Ws->DragOver(s.Tree.DataTree, 100, 200, dsDragEnter, accept);
    ASSERT_TRUE(accept);
    EXPECT_EQ(s.Ws->Mode(), wmPlaceObject);
    s.Ws->DragDrop(s.Tree.DataTree, 100, 200);
    ASSERT_EQ(s.Selected.Count(), 2);
    auto* memo = DynamicCast<TfrxMemoView>(static_cast<TObject*>(s.Selected.Items(0)));
    auto* caption = DynamicCast<TfrxMemoView>(static_cast<TObject*>(s.Selected.Items(1)));
    ASSERT_TRUE(memo && caption);
    EXPECT_EQ(memo->DataSet(), ds);
    EXPECT_EQ(memo->DataField, "Name");
    EXPECT_NEAR(memo->Width(), 21 * MmPx, 1e-8);   // 10 characters of 8 pixels, in grid steps
    EXPECT_DOUBLE_EQ(memo->Height(), 18.9);
    EXPECT_EQ(caption->Text(), "Name\r\n");
    EXPECT_DOUBLE_EQ(caption->Width(), memo->Width());
    EXPECT_NEAR(caption->Top(), memo->Top() - memo->Height(), 1e-8);   // directly above
    EXPECT_FALSE(s.Ws->Inserting());
    // A system variable becomes a bracketed text.
    s.Tree.Tabs->SetActivePage(s.Tree.VariablesTS);
    for (TTreeNode* n = s.Tree.VariablesTree->Items()->Item(0); n; n = n->GetNext())
        if (n->Text() == "Page#") s.Tree.VariablesTree->SetSelected(n);
    // The flag from the earlier acceptance is reused; only the drop's result is checked.
    s.Ws->DragOver(s.Tree.VariablesTree, 300, 400, dsDragEnter, accept);
    s.Ws->DragDrop(s.Tree.VariablesTree, 300, 400);
    ASSERT_EQ(s.Selected.Count(), 1);
    EXPECT_EQ(static_cast<TfrxMemoView*>(s.Selected.Items(0))->Text(), "[Page#]\r\n");
}

TEST(ReportWorkspace, RulerDropAddsAGuide)
{
    WorkspaceSurface s;
    s.Fill();
    TfrxRuler left(nullptr), top(nullptr);
    left.SetAlign(alLeft);
    top.SetAlign(alTop);
    bool accept = false;
    // Ruler drags are accepted; the drop side decides between a vertical and a horizontal guide.
    s.Ws->DragOver(&left, 40, 50, dsDragMove, accept);
    EXPECT_TRUE(accept);
    s.Ws->DragDrop(&left, 40, 50);
    // There is no DragOver for the top ruler: the drop alone adds the guide. 40 / 3.78 truncates
    // to 10 steps, and 50 / 3.78 truncates to 13 steps.
    s.Ws->DragDrop(&top, 40, 50);
    ASSERT_EQ(s.Page->VGuides()->Count(), 1);
    EXPECT_NEAR(std::stod(s.Page->VGuides()->Strings(0)), 10 * MmPx, 1e-8);
    EXPECT_NEAR(std::stod(s.Page->HGuides()->Strings(0)), 13 * MmPx, 1e-8);
}

TEST(ReportWorkspace, FieldChooserOnBoundMemos)
{
    WorkspaceSurface s;
    auto* ds = s.AddDataSet("d0", {"Name", "Phone"});
    auto* band = s.Add<TfrxMasterData>(s.Page, "MasterData1", 0, 0, 700, 40);
    band->SetDataSet(ds);
    auto* memo = s.Add<TfrxMemoView>(band, "Memo1", 100, 10, 100, 20);
    s.Fill();
    // Hovering inside the memo makes it the hot view, which the chooser button needs.
    s.Move(::Point(150, 15));
    EXPECT_EQ(s.Ws->HotView(), memo);
    // 195 lies in the last few pixels of the memo's 100 to 200 span, where the button sits. The
    // list offers the fields of the band's data set.
    s.Ws->DoMouseDown(mbLeft, {}, 195, 15);   // on the chooser button
    s.Ws->DoMouseUp(mbLeft, {}, 195, 15);
    TListBox* list = s.Ws->FieldList();
    ASSERT_TRUE(list->Visible());
    EXPECT_EQ(list->Items()->Count(), 2);
    list->SetItemIndex(1);
    // The click handler is called by hand, since setting the index alone does not fire it.
    list->OnClick(list);
    EXPECT_EQ(memo->DataField, "Phone");
    EXPECT_EQ(memo->DataSet(), ds);
    EXPECT_FALSE(list->Visible());
}

TEST(ReportWorkspace, DeletedSubreportReloadsThePages)
{
    WorkspaceSurface s;
    auto* sub = s.Add<TfrxSubreport>(s.Page, "Subreport1", 10, 300, 100, 50);
    s.Fill();
    s.Select(sub);
    // Deleting a subreport also asks the window to reload its pages, and removes the object from
    // the list.
    s.Ws->DeleteSelection();
    EXPECT_EQ(s.Window.Reloads, 1);
    EXPECT_EQ(s.Objects.IndexOf(sub), -1);
}

}  // namespace
