// The table view's controller: sorting by a click on a column header, the
// horizontal scroll position, its limits and the rows following it, the
// keys over rows and cells with the new-item row, paging, scrolling while dragging on the manual
// clock, the customization form's place, and the events the application
// hangs on (cell click, double click, focused record).
#include "GridTableViewFixture.h"
#include "cxGridEditingController.h"

#include <map>

namespace {

class GridTableViewControllerTest : public GridTableViewFixture {
protected:
    void Key(WORD AKey, TShiftState AShift = {})
    {
        WORD key = AKey;
        Controller()->KeyDown(key, AShift);
    }
    int FocusedRow() { return Controller()->GetFocusedRowIndex(); }
    // Columns wide enough to scroll sideways.
    void MakeWide()
    {
        for (int i = 0; i < 3; ++i) Column(i)->SetWidth(300);
        Layout();
    }
    TcxGridSite* Site() { return VI()->Site(); }
    std::string SortOrders()
    {
        std::string s;
        for (int i = 0; i < 3; ++i) {
            TcxDataSortOrder order = Column(i)->SortOrder();
            s += order == soAscending ? 'A' : order == soDescending ? 'D' : '-';
        }
        return s;
    }
};

TEST_F(GridTableViewControllerTest, AHeaderClickSortsAndTurnsRoundShiftAddsCtrlRemoves)
{
    Fill({{"b", "2", "x"}, {"a", "1", "y"}, {"c", "3", "z"}});
    Layout();
    struct Step {
        int column;
        TShiftState shift;
        const char* orders;
    };
    const Step steps[] = {
        {0, {}, "A--"},        {0, {}, "D--"},       {0, {}, "A--"},
        {1, {ssShift}, "AA-"}, {1, {ssShift}, "AD-"}, {2, {}, "--A"},
        {2, {ssCtrl}, "---"},  {1, {}, "-A-"},
    };
    for (const Step& s : steps) {
        Controller()->DoColumnHeaderSorting(Column(s.column), s.shift);
        EXPECT_EQ(SortOrders(), s.orders) << "column " << s.column;
    }
    // The rows follow: descending by the first column.
    Controller()->DoColumnHeaderSorting(Column(0), {});
    Controller()->DoColumnHeaderSorting(Column(0), {});
    EXPECT_EQ(View->ViewData()->Rows(0)->GetDisplayText(0), "c");
}

TEST_F(GridTableViewControllerTest, AClickOnAGroupedColumnsHeaderKeepsTheOthersSorting)
{
    Fill({{"b", "2", "x"}, {"a", "1", "y"}});
    Layout();
    Controller()->DoColumnHeaderSorting(Column(0), {});
    Column(1)->SetGroupIndex(0);
    Controller()->DoColumnHeaderSorting(Column(1), {});
    EXPECT_EQ(Column(0)->SortOrder(), soAscending);
    EXPECT_EQ(Column(1)->SortOrder(), soDescending);
    // A plain click elsewhere keeps the grouped column's sorting too.
    Controller()->DoColumnHeaderSorting(Column(2), {});
    EXPECT_EQ(SortOrders(), "-DA");
}

TEST_F(GridTableViewControllerTest, AReleaseNearThePressOnAPressedHeaderSorts)
{
    Fill(3);
    Layout();
    TPoint p = Center(Header()->Items(2)->Bounds);
    GuiTest::MouseDown(Site(), mbLeft, p);
    View->PressedColumn = Column(2);
    GuiTest::MouseUp(Site(), mbLeft, TPoint{p.X + 1, p.Y});
    EXPECT_EQ(Column(2)->SortOrder(), soAscending);
    EXPECT_EQ(Controller()->PressedColumn(), nullptr);
    // Released far away it is a drag, not a click.
    GuiTest::MouseDown(Site(), mbLeft, p);
    View->PressedColumn = Column(2);
    GuiTest::MouseUp(Site(), mbLeft, TPoint{p.X + 60, p.Y});
    EXPECT_EQ(Column(2)->SortOrder(), soAscending);
    EXPECT_EQ(Controller()->PressedColumn(), nullptr);
}

TEST_F(GridTableViewControllerTest, ClickingAHeaderWithTheMouseSortsByItsColumn)
{
    Fill({{"b", "2", "x"}, {"a", "1", "y"}, {"c", "3", "z"}});
    Layout();
    TcxGridColumnHeaderViewInfo* header = Header()->Items(0);
    TPoint p{header->Bounds.Left + 5, Center(header->Bounds).Y};
    TcxCustomGridHitTest* hit = VI()->GetHitTest(p);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitTestCode(), 202);
    EXPECT_EQ(static_cast<TcxCustomGridColumnHitTest*>(hit)->Column, Column(0));
    EXPECT_EQ(static_cast<TcxCustomGridColumnHitTest*>(hit)->ColumnContainerKind, ckHeader);
    GuiTest::Click(Site(), p);
    GuiTest::ProcessEvents();
    EXPECT_EQ(SortOrders(), "A--");
    EXPECT_EQ(View->ViewData()->Rows(0)->GetDisplayText(0), "a");
    Layout();
    GuiTest::Click(Site(), TPoint{Header()->Items(0)->Bounds.Left + 5, p.Y});
    GuiTest::ProcessEvents();
    EXPECT_EQ(SortOrders(), "D--");
    EXPECT_EQ(View->ViewData()->Rows(0)->GetDisplayText(0), "c");
    // On a header's right edge: its sizing edge, with the sizing cursor.
    TcxCustomGridHitTest* edgeHit = VI()->GetHitTest(TPoint{Header()->Items(1)->Bounds.Right - 1, p.Y});
    ASSERT_NE(edgeHit, nullptr);
    EXPECT_EQ(edgeHit->HitTestCode(), 203);
    EXPECT_EQ(edgeHit->Cursor(), crcxHorzSize);
}

TEST_F(GridTableViewControllerTest, LeftPosStaysWithinTheData)
{
    Fill(3);
    int changes = 0;
    View->OnLeftPosChanged = [&](TObject*) { ++changes; };
    MakeWide();
    int max = VI()->DataWidth() - VI()->ClientBounds.Width();
    ASSERT_GT(max, 0);
    struct Case {
        int set, expected;
    };
    const Case cases[] = {{50, 50}, {100000, max}, {-5, 0}, {max - 3, max - 3}};
    for (const Case& c : cases) {
        Controller()->SetLeftPos(c.set);
        EXPECT_EQ(Controller()->LeftPos(), c.expected) << c.set;
        EXPECT_EQ(VI()->LeftPos(), c.expected) << c.set;
    }
    EXPECT_EQ(changes, 4);
    // Setting the same value again changes nothing.
    Controller()->SetLeftPos(max - 3);
    EXPECT_EQ(changes, 4);
    // Data narrower than the client: always 0.
    for (int i = 0; i < 3; ++i) Column(i)->SetWidth(50);
    Layout();
    Controller()->SetLeftPos(40);
    EXPECT_EQ(Controller()->LeftPos(), 0);
}

// Scrolling sideways moves the rows' cells with their column headers, also
// where the view is only offset (not laid out again): a cell stays under
// its own header, and a column scrolled into view gets its cells.
TEST_F(GridTableViewControllerTest, ScrollingSidewaysKeepsEveryCellUnderItsHeader)
{
    Fill(3);
    MakeWide();
    View->OptionsView()->SetNewItemRow(true);
    Layout();
    // Each shown cell's place: after the offset it must be where a full
    // layout at the same scroll position puts it.
    auto places = [&] {
        std::map<std::pair<int, int>, TRect> out;
        for (int c = 0; c < 3; ++c) {
            const TRect header = Header()->Items(c)->Bounds;
            if (header.Right <= VI()->ClientBounds.Left || header.Left >= VI()->ClientBounds.Right) continue;
            for (int r = -1; r < 3; ++r) {
                TcxCustomGridRecordViewInfo* row = Rows()->GetRealItem(r);
                TcxCustomGridViewCellViewInfo* cell = row ? row->GetCellViewInfoByItem(Column(c)) : nullptr;
                out[std::pair{c, r}] = cell ? cell->Bounds : TRect{-1, -1, -1, -1};
            }
        }
        return out;
    };
    for (int leftPos : {120, 420, 30, 0}) {
        Controller()->SetLeftPos(leftPos);
        GuiTest::ProcessEvents();
        ASSERT_EQ(Controller()->LeftPos(), leftPos);
        const auto offset = places();
        Layout();
        const auto laidOut = places();
        ASSERT_FALSE(laidOut.empty());
        for (const auto& [at, bounds] : laidOut) {
            const TRect& was = offset.at(at);
            EXPECT_TRUE(was.Left == bounds.Left && was.Right == bounds.Right && was.Top == bounds.Top)
                << "left " << leftPos << " column " << at.first << " row " << at.second << ": " << was.Left << "-"
                << was.Right << " where a layout puts " << bounds.Left << "-" << bounds.Right;
        }
    }
}

// A click moves the selection: the clicked row paints selected at once, in
// the selection's colours (light text on the dark selection of a focused
// grid), and the row it left paints plain again (its cells are laid out
// afresh, not with the colours they had).
TEST_F(GridTableViewControllerTest, AClickedRowPaintsSelectedAndTheRowItLeftPlain)
{
    Fill(3);
    View->OptionsSelection()->SetCellSelect(false);
    Controller()->FocusRecord(0, true);
    Layout();
    Site()->SetFocus();
    GuiTest::ProcessEvents();
    auto cellOf = [&](int row) {
        return static_cast<TcxGridTableDataCellViewInfo*>(Rows()->GetRealItem(row)->GetCellViewInfoByItem(Column(1)));
    };
    auto pixel = [&](int row) {
        const TRect b = cellOf(row)->Bounds;
        return ColorToRGB(GuiTest::PixelAt(Site(), TPoint{b.Right - 4, b.Top + 4}));
    };
    TcxCustomLookAndFeelPainterClass painter = View->LookAndFeelPainter();
    const TColor content = ColorToRGB(painter->ContentColor());
    const TColor selection = ColorToRGB(painter->SelectionColor());
    ASSERT_EQ(pixel(2), content);
    const TRect target = cellOf(2)->Bounds;
    GuiTest::Click(Site(), TPoint{(target.Left + target.Right) / 2, (target.Top + target.Bottom) / 2});
    GuiTest::ProcessEvents();
    ASSERT_EQ(View->DataController()->GetFocusedRowIndex(), 2);
    EXPECT_EQ(pixel(2), selection) << std::hex << pixel(2);
    EXPECT_EQ(ColorToRGB(cellOf(2)->EditViewInfo()->TextColor), ColorToRGB(painter->SelectionTextColor()));
    EXPECT_EQ(pixel(0), content);
    EXPECT_EQ(ColorToRGB(cellOf(0)->EditViewInfo()->TextColor), ColorToRGB(painter->ContentTextColor()));
    // What a change of the whole row repaints takes in its indicator cell,
    // which marks the row as focused.
    View->OptionsView()->SetIndicator(true);
    Layout();
    auto* row = DynamicCast<TcxCustomGridRowViewInfo>(Rows()->GetRealItem(2));
    ASSERT_TRUE(row && row->IndicatorItem());
    TRect repainted;
    row->GetBoundsForItem(nullptr, repainted);
    const TRect indicator = row->IndicatorItem()->Bounds;
    EXPECT_TRUE(repainted.Left <= indicator.Left && repainted.Right >= indicator.Right &&
                repainted.Top <= indicator.Top && repainted.Bottom >= indicator.Bottom);
}

TEST_F(GridTableViewControllerTest, ArrowKeysMoveOverRowsAndScrollSideways)
{
    Fill(5);
    MakeWide();
    Controller()->FocusRecord(0, false);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(FocusedRow(), 2);
    Key(VK_UP);
    EXPECT_EQ(FocusedRow(), 1);
    // Without cell focusing Home and End go to the first and last record.
    View->OptionsSelection()->SetCellSelect(false);
    Key(VK_END);
    EXPECT_EQ(FocusedRow(), 4);
    Key(VK_HOME);
    EXPECT_EQ(FocusedRow(), 0);
    // Without cell focusing Left and Right scroll by 10 pixels.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(Controller()->LeftPos(), 20);
    Key(VK_LEFT);
    EXPECT_EQ(Controller()->LeftPos(), 10);
}

TEST_F(GridTableViewControllerTest, RightOnTheLastCellScrollsOrCyclesToTheNextRecord)
{
    Fill(3);
    MakeWide();
    View->OptionsSelection()->SetCellSelect(true);
    Controller()->FocusRecord(0, false);
    Controller()->SetFocusedColumn(Column(0));
    Key(VK_RIGHT);
    EXPECT_EQ(Controller()->FocusedColumn(), Column(1));
    Controller()->SetFocusedColumn(Column(2));
    int leftPos = Controller()->LeftPos();
    Key(VK_RIGHT);
    EXPECT_EQ(Controller()->FocusedColumn(), Column(2));
    EXPECT_EQ(FocusedRow(), 0);
    EXPECT_EQ(Controller()->LeftPos(), std::min(leftPos + 10, Controller()->GetMaxLeftPos()));
    // With FocusCellOnCycle the focus goes on to the next record's first cell.
    View->OptionsBehavior()->FocusCellOnCycle = true;
    Key(VK_RIGHT);
    EXPECT_EQ(FocusedRow(), 1);
    EXPECT_EQ(Controller()->FocusedColumn(), Column(0));
    // Home and End go to the first and last cell with cell focusing.
    Key(VK_END);
    EXPECT_EQ(Controller()->FocusedColumn(), Column(2));
    EXPECT_EQ(FocusedRow(), 1);
    Key(VK_HOME);
    EXPECT_EQ(Controller()->FocusedColumn(), Column(0));
    // With Ctrl they go to the first and last record.
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(FocusedRow(), 2);
}

TEST_F(GridTableViewControllerTest, TheNewItemRowSitsAboveTheFirstRecord)
{
    Fill(3);
    View->OptionsView()->SetNewItemRow(true);
    Layout();
    Controller()->FocusRecord(0, false);
    Key(VK_UP);
    EXPECT_TRUE(Controller()->IsNewItemRowFocused());
    // Page Up on it does nothing.
    Key(VK_PRIOR);
    EXPECT_TRUE(Controller()->IsNewItemRowFocused());
    Key(VK_DOWN);
    EXPECT_FALSE(Controller()->IsNewItemRowFocused());
    EXPECT_EQ(FocusedRow(), 0);
    // Page Up from the first record focuses it, Page Down leaves it for the top record.
    Key(VK_PRIOR);
    EXPECT_TRUE(Controller()->IsNewItemRowFocused());
    Key(VK_NEXT);
    EXPECT_FALSE(Controller()->IsNewItemRowFocused());
    EXPECT_EQ(FocusedRow(), 0);
    // No appending past the end while the view has a new-item row, no deleting it.
    EXPECT_FALSE(Controller()->CanAppend());
    Controller()->FocusNewItemRow();
    EXPECT_FALSE(Controller()->CanDelete(false));
}

TEST_F(GridTableViewControllerTest, PagingByRowsKeepsOneRowInSight)
{
    Fill(40);
    Layout();
    int visible = Controller()->VisibleRecordCount();
    ASSERT_GT(visible, 2);
    Controller()->ScrollPageDown();
    int top = Controller()->TopRecordIndex();
    EXPECT_EQ(top, visible - 1);
    // Up by the rows that fit above the top row, less one.
    int above = Controller()->GetVisibleRecordCount(top, false);
    Controller()->ScrollPageUp();
    EXPECT_EQ(Controller()->TopRecordIndex(), std::max(0, top - above + 1));
    Controller()->SetTopRecordIndex(0);
    // Nothing above the top.
    Controller()->ScrollPageUp();
    EXPECT_EQ(Controller()->TopRecordIndex(), 0);
}

TEST_F(GridTableViewControllerTest, DraggingNearTheRightEdgeScrollsEveryThirtyFiveMilliseconds)
{
    GuiTest::TManualTime time;
    Fill(3);
    MakeWide();
    TRect area = VI()->GetHorzScrollArea();
    int middleY = Center(area).Y;
    EXPECT_EQ(Controller()->GetDragScrollDirectionAt(area.Right - 5, middleY), dsdRight);
    EXPECT_EQ(Controller()->GetDragScrollDirectionAt(area.Left + 5, middleY), dsdLeft);
    EXPECT_EQ(Controller()->GetDragScrollDirectionAt(Center(area).X, middleY), dsdNone);
    Controller()->SetDragScrollDirection(dsdRight);
    ASSERT_NE(Controller()->TableDragScrollTimer(), nullptr);
    EXPECT_EQ(Controller()->TableDragScrollTimer()->Interval(), 35u);
    time.Advance(34);
    EXPECT_EQ(Controller()->LeftPos(), 0);
    time.Advance(1);
    EXPECT_EQ(Controller()->LeftPos(), 10);
    time.Advance(35);
    EXPECT_EQ(Controller()->LeftPos(), 20);
    // Until the largest position.
    int max = Controller()->GetMaxLeftPos();
    for (int i = 0; i < max / 10 + 5; ++i) time.Advance(35);
    EXPECT_EQ(Controller()->LeftPos(), max);
    // Ending the drag stops it.
    Controller()->EndDragAndDrop(false);
    EXPECT_EQ(Controller()->TableDragScrollTimer(), nullptr);
    EXPECT_EQ(Controller()->DragScrollDirection(), dsdNone);
}

TEST_F(GridTableViewControllerTest, TheCustomizationFormSitsAtTheSitesBottomRightBelowTheHeader)
{
    Fill(3);
    Layout();
    TRect client = Site()->ClientRect();
    TPoint corner = Site()->ClientToScreen(TPoint{client.Right, client.Bottom});
    TRect r = Controller()->GetCustomizationFormBounds();
    EXPECT_EQ(r.Width(), 180);
    EXPECT_EQ(r.Height(), 300);
    EXPECT_EQ(r.Right, corner.X);
    // The site is less than 300 high: the form goes down to the header's bottom.
    int headerBottom = Site()->ClientToScreen(TPoint{0, Header()->Bounds.Bottom}).Y;
    EXPECT_EQ(r.Top, std::max(corner.Y - 300, headerBottom));
    // A stored rectangle is used as it is.
    Controller()->CustomizationFormBounds = TRect{10, 20, 210, 420};
    EXPECT_EQ(Controller()->GetCustomizationFormBounds(), (TRect{10, 20, 210, 420}));
    // Switching it on makes the form there and tells the view.
    int notices = 0;
    View->OnCustomization = [&](TObject*) { ++notices; };
    cxGridTableController::SetCustomizationFormFactory([](TcxGridTableController*) { return new TForm(nullptr); });
    Controller()->SetCustomization(true);
    ASSERT_NE(Controller()->CustomizationForm(), nullptr);
    EXPECT_EQ(Controller()->CustomizationForm()->Left(), 10);
    EXPECT_EQ(Controller()->CustomizationForm()->Height(), 400);
    Controller()->SetCustomization(true);
    EXPECT_EQ(notices, 1);
    Controller()->SetCustomization(false);
    EXPECT_EQ(Controller()->CustomizationForm(), nullptr);
    EXPECT_EQ(notices, 2);
    cxGridTableController::SetCustomizationFormFactory(nullptr);
}

TEST_F(GridTableViewControllerTest, AColumnLeftOfTheSizedOneKeepsItsWidth)
{
    Fill(1);
    Layout();
    Controller()->ItemBeingSized = Column(1);
    EXPECT_TRUE(Controller()->IsColumnFixedDuringHorzSizing(Column(0)));
    EXPECT_TRUE(Controller()->IsColumnFixedDuringHorzSizing(Column(1)));
    EXPECT_FALSE(Controller()->IsColumnFixedDuringHorzSizing(Column(2)));
    // Sizing the last column fixes only itself.
    Controller()->ItemBeingSized = Column(2);
    EXPECT_FALSE(Controller()->IsColumnFixedDuringHorzSizing(Column(0)));
    EXPECT_TRUE(Controller()->IsColumnFixedDuringHorzSizing(Column(2)));
    Controller()->ItemBeingSized = nullptr;
    EXPECT_FALSE(Controller()->IsColumnFixedDuringHorzSizing(Column(0)));
}

TEST_F(GridTableViewControllerTest, ClicksOnCellsFireTheApplicationsEvents)
{
    Fill(4);
    View->OptionsData()->SetEditing(false);
    Layout();
    std::vector<std::string> log;
    View->OnCellClick = [&](TcxCustomGridTableView*, TcxGridTableDataCellViewInfo* ACell, TMouseButton, TShiftState,
                            bool&) { log.push_back("click:" + ACell->Item()->Name()); };
    View->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord* AFocused,
                                       bool) { log.push_back("focus:" + std::to_string(AFocused ? AFocused->Index() : -1)); };
    View->SetOnDblClick([&](TObject*) { log.push_back("dblclick"); });
    auto* row = DynamicCast<TcxGridDataRowViewInfo>(Rows()->ItemAt(2));
    ASSERT_TRUE(row && row->Cells(1));
    TPoint p = Center(row->Cells(1)->Bounds);
    GuiTest::Click(Site(), p);
    GuiTest::ProcessEvents();
    EXPECT_EQ(FocusedRow(), 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(std::find(log.begin(), log.end(), "focus:2"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "click:ColB"), log.end());
    log.clear();
    GuiTest::DoubleClick(Site(), p);
    GuiTest::ProcessEvents();
    EXPECT_NE(std::find(log.begin(), log.end(), "dblclick"), log.end());
}

}  // namespace

// A view made wider, though still narrower than its columns (the scroll bar
// stays), shows the columns that now fit: each row has their cells where a
// layout of the new size puts them, without being asked to lay out again.
TEST_F(GridTableViewControllerTest, AWiderGridShowsTheColumnsThatNowFit)
{
    Fill(3);
    MakeWide();
    ASSERT_LT(VI()->ClientBounds.Right, 601);
    Grid->SetBounds(0, 0, 800, 300);
    GuiTest::ProcessEvents();
    auto places = [&] {
        std::map<std::pair<int, int>, TRect> out;
        for (int c = 0; c < 3; ++c) {
            out[std::pair{c, -1}] = Header()->Items(c) ? Header()->Items(c)->Bounds : TRect{-1, -1, -1, -1};
            for (int r = 0; r < 3; ++r) {
                TcxCustomGridRecordViewInfo* row = Rows()->GetRealItem(r);
                TcxCustomGridViewCellViewInfo* cell = row ? row->GetCellViewInfoByItem(Column(c)) : nullptr;
                out[std::pair{c, r}] = cell ? cell->Bounds : TRect{-1, -1, -1, -1};
            }
        }
        return out;
    };
    const auto shown = places();
    Layout();
    ASSERT_LT(Header()->Items(2)->Bounds.Left, VI()->ClientBounds.Right);
    for (const auto& [at, bounds] : places()) {
        const TRect& was = shown.at(at);
        EXPECT_TRUE(bounds.Right > 0 && was.Left == bounds.Left && was.Right == bounds.Right && was.Top == bounds.Top)
            << "column " << at.first << " row " << at.second << ": " << was.Left << "-" << was.Right
            << " where a layout puts " << bounds.Left << "-" << bounds.Right;
    }
}

// Chinese reaches the grid as the two GBK bytes of each character, typed or
// committed by an input method: the search takes whole characters, and the
// mark over the found text is as many characters long as the search text.
// Ctrl+End shows a full last page, with the group-by box above the header
// or without it.
TEST_F(GridTableViewControllerTest, TheLastPageIsFullWithOrWithoutTheGroupByBox)
{
    Fill(300);
    for (bool box : {false, true}) {
        SCOPED_TRACE(box ? "group-by box" : "no group-by box");
        View->OptionsView()->SetGroupByBox(box);
        Controller()->FocusRecord(0, false);
        Layout();
        ASSERT_EQ(Controller()->TopRecordIndex(), 0);
        Site()->SetFocus();
        GuiTest::KeyPress(VK_END, {ssCtrl});
        Layout();
        EXPECT_EQ(FocusedRow(), 299);
        TcxCustomGridRecordViewInfo* last = Rows()->GetRealItem(299);
        ASSERT_NE(last, nullptr);
        // No room for another row is left below the last one.
        const int gap = VI()->ClientBounds.Bottom - last->Bounds.Bottom;
        EXPECT_GE(gap, 0);
        EXPECT_LT(gap, last->Bounds.Height()) << "rows " << Controller()->TopRecordIndex() + 1 << " to 300 shown";
        // Paging down from there keeps the page.
        const int top = Controller()->TopRecordIndex();
        GuiTest::KeyPress(VK_NEXT);
        Layout();
        EXPECT_EQ(Controller()->TopRecordIndex(), top);
    }
}

// An operator entering data row by row: Down and Up leave the opened editor
// for the next or previous row whether or not its text was changed (a click
// opens it with the whole text selected).
TEST_F(GridTableViewControllerTest, UpAndDownFromAnOpenedEditorMoveToTheNextRow)
{
    Fill(6);
    Layout();
    struct Case {
        const char* What;
        const char* Typed;   // typed into the editor before the key
        WORD Key;
        int Row;   // the row focused afterwards
    };
    const Case cases[] = {
        {"Down, text untouched and selected", "", VK_DOWN, 4},
        {"Up, text untouched and selected", "", VK_UP, 2},
        {"Down after typing", "x", VK_DOWN, 4},
        {"Up after typing", "y", VK_UP, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Site()->SetFocus();
        Controller()->FocusRecord(1, false);
        Layout();
        TcxCustomGridRecordViewInfo* row = Rows()->GetRealItem(3);
        ASSERT_NE(row, nullptr);
        GuiTest::Click(Site(), Center(row->GetCellViewInfoByItem(Column(1))->Bounds));
        ASSERT_EQ(FocusedRow(), 3);
        ASSERT_TRUE(Column(1)->Editing());
        if (*c.Typed) GuiTest::TypeText(c.Typed);
        GuiTest::KeyPress(c.Key);
        EXPECT_EQ(FocusedRow(), c.Row);
        EXPECT_EQ(Controller()->FocusedItem(), Column(1));
        TcxCustomDataController* dc = View->DataController();
        if (*c.Typed) EXPECT_EQ(VarToStr(dc->GetValue(3, 1)), c.Typed) << "the typed text is posted";
        if (Controller()->EditingController()->IsEditing()) Controller()->EditingController()->HideEdit(false);
        dc->SetValue(3, 1, Variant(std::string("r3b")));
    }
}

// With row selection, Shift with End or Home selects from the anchor to the
// last or first row, as Shift with the arrows does.
TEST_F(GridTableViewControllerTest, ShiftEndAndShiftHomeSelectFromTheAnchor)
{
    Fill(10);
    View->OptionsSelection()->SetMultiSelect(true);
    View->OptionsSelection()->SetCellSelect(false);
    Layout();
    auto selected = [&] {
        std::string s;
        TcxCustomDataController* dc = View->DataController();
        for (int i = 0; i < dc->GetSelectedCount(); ++i) s += std::to_string(dc->GetSelectedRowIndex(i));
        return s;
    };
    struct Case {
        WORD Key;
        TShiftState Shift;
        int Row;
        const char* Selected;
    };
    const Case cases[] = {
        {VK_END, {ssShift}, 9, "456789"},
        {VK_HOME, {ssShift}, 0, "01234"},
        {VK_END, {ssShift, ssCtrl}, 9, "456789"},
        {VK_HOME, {ssShift, ssCtrl}, 0, "01234"},
        {VK_END, {}, 9, "9"},
        {VK_HOME, {}, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Key) + (c.Shift.Contains(ssShift) ? " with Shift" : "") +
                     (c.Shift.Contains(ssCtrl) ? "+Ctrl" : ""));
        Site()->SetFocus();
        GuiTest::Click(Site(), Center(Rows()->GetRealItem(4)->Bounds));
        ASSERT_EQ(FocusedRow(), 4);
        ASSERT_EQ(selected(), "4");
        GuiTest::KeyPress(c.Key, c.Shift);
        EXPECT_EQ(FocusedRow(), c.Row);
        EXPECT_EQ(selected(), c.Selected);
        Layout();
    }
    // The anchor stays: Shift+Up from the last row widens back to row 8.
    Site()->SetFocus();
    GuiTest::Click(Site(), Center(Rows()->GetRealItem(4)->Bounds));
    GuiTest::KeyPress(VK_END, {ssShift});
    GuiTest::KeyPress(VK_UP, {ssShift});
    EXPECT_EQ(selected(), "45678");
}

TEST_F(GridTableViewControllerTest, TypedChineseSearchesByWholeCharactersAndMarksThem)
{
    Fill({{"张伟", "男", "1"}, {"李四", "男", "2"}, {"张三", "男", "3"}, {"王五", "女", "4"}});
    Column(0)->SetSortOrder(soAscending);   // 李四 王五 张三 张伟
    View->OptionsBehavior()->SetIncSearch(true);
    View->OptionsSelection()->SetCellSelect(false);
    View->OptionsBehavior()->SetIncSearchItem(Column(0));
    Site()->SetFocus();
    GuiTest::ProcessEvents();
    auto markedCharacters = [&] {
        Layout();
        TcxCustomGridRecordViewInfo* row = Rows()->GetRealItem(FocusedRow());
        auto* cell = row ? static_cast<TcxGridTableDataCellViewInfo*>(row->GetCellViewInfoByItem(Column(0))) : nullptr;
        auto* text = cell ? DynamicCast<TcxCustomTextEditViewInfo>(cell->EditViewInfo()) : nullptr;
        return text ? text->SelLength : -1;
    };
    auto focusedName = [&] {
        return VarToStr(View->DataController()->GetValue(View->DataController()->GetFocusedRecordIndex(), 0));
    };
    for (bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "input method" : "keys");
        Controller()->CancelIncSearching();
        Controller()->FocusRecord(0, false);
        GuiTest::TypeText("张", inputMethod);
        EXPECT_EQ(Controller()->GetIncSearchingText(), "张");
        EXPECT_EQ(focusedName(), "张三");
        EXPECT_EQ(markedCharacters(), 1);
        GuiTest::TypeText("伟", inputMethod);
        EXPECT_EQ(Controller()->GetIncSearchingText(), "张伟");
        EXPECT_EQ(focusedName(), "张伟");
        EXPECT_EQ(markedCharacters(), 2);
        GuiTest::KeyPress(VK_BACK);
        EXPECT_EQ(Controller()->GetIncSearchingText(), "张") << "Backspace drops the whole character";
        GuiTest::TypeText("a", inputMethod);
        EXPECT_EQ(Controller()->GetIncSearchingText(), "张") << "no name starts with 张a";
    }
}
