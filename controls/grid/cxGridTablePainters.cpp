/*
 * Paints a grid table view by choosing a painter class for each cell view info from its runtime
 * class, then creating and running that painter for every visible view info. TcxGridTablePainter
 * paints the group-by box, filter, indicator, header and footer, then the rows through a rows
 * painter. While the rows paint, data cell border rectangles are collected in FGridLines and later
 * drawn as one polyline, after the clip region is restored. Container and indicator painters draw
 * their items before or after their own content, depending on a flag from the look-and-feel
 * painter. Row painters draw footers, level indents, the last grid line and the separator before
 * the record painter's own BeforePaint. CanOffset refuses whenever background bitmaps or certain
 * row states are present.
 */
#include "cxGridTablePainters.h"

#include "cxGrid.h"

QZ_CLASS_IMPL(TcxCustomGridPartPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridColumnContainerPainter, TcxCustomGridPartPainter)
QZ_CLASS_IMPL(TcxGridHeaderPainter, TcxGridColumnContainerPainter)
QZ_CLASS_IMPL(TcxGridGroupByBoxPainter, TcxGridColumnContainerPainter)
QZ_CLASS_IMPL(TcxGridFooterPainter, TcxGridColumnContainerPainter)
QZ_CLASS_IMPL(TcxGridColumnHeaderPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridFooterCellPainter, TcxGridColumnHeaderPainter)
QZ_CLASS_IMPL(TcxGridColumnHeaderAreaPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridColumnHeaderSortingMarkPainter, TcxGridColumnHeaderAreaPainter)
QZ_CLASS_IMPL(TcxGridColumnHeaderFilterButtonPainter, TcxGridColumnHeaderAreaPainter)
QZ_CLASS_IMPL(TcxGridColumnHeaderGlyphPainter, TcxGridColumnHeaderAreaPainter)
QZ_CLASS_IMPL(TcxCustomGridFilterButtonPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridFilterCloseButtonPainter, TcxCustomGridFilterButtonPainter)
QZ_CLASS_IMPL(TcxGridFilterActivateButtonPainter, TcxCustomGridFilterButtonPainter)
QZ_CLASS_IMPL(TcxGridFilterCustomizeButtonPainter, TcxCustomGridFilterButtonPainter)
QZ_CLASS_IMPL(TcxGridFilterPainter, TcxCustomGridPartPainter)
QZ_CLASS_IMPL(TcxCustomGridIndicatorItemPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridIndicatorHeaderItemPainter, TcxCustomGridIndicatorItemPainter)
QZ_CLASS_IMPL(TcxGridIndicatorRowItemPainter, TcxCustomGridIndicatorItemPainter)
QZ_CLASS_IMPL(TcxGridIndicatorFooterItemPainter, TcxCustomGridIndicatorItemPainter)
QZ_CLASS_IMPL(TcxGridIndicatorPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridDataCellPainter, TcxGridTableDataCellPainter)
QZ_CLASS_IMPL(TcxCustomGridRowPainter, TcxCustomGridRecordPainter)
QZ_CLASS_IMPL(TcxGridDataRowPainter, TcxCustomGridRowPainter)
QZ_CLASS_IMPL(TcxGridMasterDataRowPainter, TcxGridDataRowPainter)
QZ_CLASS_IMPL(TcxGridNewItemRowPainter, TcxGridDataRowPainter)
QZ_CLASS_IMPL(TcxGridExpandButtonCellPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridGroupRowPainter, TcxCustomGridRowPainter)
QZ_CLASS_IMPL(TcxGridGroupCellPainter, TcxCustomGridCellPainter)
QZ_CLASS_IMPL(TcxGridRowsPainter, TcxCustomGridRecordsPainter)
QZ_CLASS_IMPL(TcxGridTablePainter, TcxCustomGridTablePainter)

namespace {
// Returns the look-and-feel painter of the cell's grid view, falling back to the standard instance
// when the view info is not a view cell or has no grid view.
TcxCustomLookAndFeelPainterClass LookOf(TcxCustomGridCellViewInfo* AViewInfo)
{
    auto* cell = DynamicCast<TcxCustomGridViewCellViewInfo>(AViewInfo);
    TcxCustomGridView* view = cell ? cell->GridView() : nullptr;
    return view ? view->LookAndFeelPainter() : TcxStandardLookAndFeelPainter::Instance();
}

// Null when the view info is not a view cell, or when its view is not a table view.
TcxGridTableView* TableViewOf(TcxCustomGridCellViewInfo* AViewInfo)
{
    auto* cell = DynamicCast<TcxCustomGridViewCellViewInfo>(AViewInfo);
    return cell ? DynamicCast<TcxGridTableView>(cell->GridView()) : nullptr;
}

// Draws the background through the painter's bitmap drawing, so that a
// part's background bitmap shows through what the look draws.
TcxDrawBackgroundEvent BackgroundDrawer(TcxCustomGridCellPainter* APainter)
{
    // The lambda holds the raw painter pointer, so the event is only usable while that painter
    // lives; each use in this file passes it straight into a draw call.
    return [APainter](TcxCanvas* ACanvas, const TRect& R) { return APainter->DrawBackgroundBitmap(ACanvas, R); };
}

// Null unless the view is a table view whose Painter() is a TcxGridTablePainter; callers then fall
// back to drawing without the table painter's help.
TcxGridTablePainter* TablePainterOf(TcxCustomGridCellViewInfo* AViewInfo)
{
    TcxGridTableView* view = TableViewOf(AViewInfo);
    return view ? DynamicCast<TcxGridTablePainter>(view->Painter()) : nullptr;
}

// Shorthand for the painter-class handle of P, used by the dispatch table below.
template <class P> TcxCustomGridCellPainterClass ClassOf() { return TcxCustomGridCellPainterClass::Of<P>(); }
}  // namespace

namespace cxGridTablePainters {

// Installs TcxGridTablePainter as the painter class for table views; TablePainterOf only finds a
// painter for views whose Painter() is of that class.
void Initialize()
{
    cxGridTableView::SetPainterClass(TcxGridViewHandlerClass<TcxCustomGridPainter>::Of<TcxGridTablePainter>());
}

// Maps a cell state to a button state. Every state other than hot and pressed gives cxbsNormal.
TcxButtonState ButtonStateOf(TcxGridCellState AState)
{
    switch (AState) {
    case gcsHot: return cxbsHot;
    case gcsPressed: return cxbsPressed;
    default: return cxbsNormal;
    }
}

TcxCustomGridCellPainterClass PainterClassFor(TcxCustomGridCellViewInfo* AViewInfo)
{
    // Asks the view's table painter first, so a class overriding GetCellPainterClass decides the
    // painter. Without a table painter, the same default mapping is used directly.
    if (TcxGridTablePainter* painter = TablePainterOf(AViewInfo)) return painter->GetCellPainterClass(AViewInfo);
    return TablePainterClassFor(AViewInfo);
}

TcxCustomGridCellPainterClass TablePainterClassFor(TcxCustomGridCellViewInfo* AViewInfo)
{
    // A null view info, or one with no class, gives an empty painter class, which PaintViewInfo
    // treats as nothing to paint.
    TClass cls = AViewInfo ? AViewInfo->ClassType() : nullptr;
    if (!cls) return {};
    auto is = [cls](TClass AClass) { return cls->InheritsFrom(AClass); };
    // Most derived first: footers are headers, row footers are footers.
    if (is(TcxGridFooterCellViewInfo::StaticClass())) return ClassOf<TcxGridFooterCellPainter>();
    // The first matching InheritsFrom test wins, so each test must come after any test for a class
    // derived from it.
    if (is(TcxGridColumnHeaderViewInfo::StaticClass())) return ClassOf<TcxGridColumnHeaderPainter>();
    if (is(TcxGridColumnHeaderSortingMarkViewInfo::StaticClass()))
        return ClassOf<TcxGridColumnHeaderSortingMarkPainter>();
    if (is(TcxGridColumnHeaderFilterButtonViewInfo::StaticClass()))
        return ClassOf<TcxGridColumnHeaderFilterButtonPainter>();
    if (is(TcxGridColumnHeaderGlyphViewInfo::StaticClass())) return ClassOf<TcxGridColumnHeaderGlyphPainter>();
    // A bare header area of none of the three kinds above gets no painter and is not painted. It
    // does not fall through to its own GetPainterClass.
    if (is(TcxGridColumnHeaderAreaViewInfo::StaticClass())) return {};
    if (is(TcxGridFooterViewInfo::StaticClass())) return ClassOf<TcxGridFooterPainter>();
    if (is(TcxGridGroupByBoxViewInfo::StaticClass())) return ClassOf<TcxGridGroupByBoxPainter>();
    if (is(TcxGridHeaderViewInfo::StaticClass())) return ClassOf<TcxGridHeaderPainter>();
    if (is(TcxGridFilterViewInfo::StaticClass())) return ClassOf<TcxGridFilterPainter>();
    if (is(TcxGridFilterCloseButtonViewInfo::StaticClass())) return ClassOf<TcxGridFilterCloseButtonPainter>();
    if (is(TcxGridFilterActivateButtonViewInfo::StaticClass())) return ClassOf<TcxGridFilterActivateButtonPainter>();
    if (is(TcxGridFilterCustomizeButtonViewInfo::StaticClass()))
        return ClassOf<TcxGridFilterCustomizeButtonPainter>();
    if (is(TcxGridIndicatorHeaderItemViewInfo::StaticClass())) return ClassOf<TcxGridIndicatorHeaderItemPainter>();
    if (is(TcxGridIndicatorRowItemViewInfo::StaticClass())) return ClassOf<TcxGridIndicatorRowItemPainter>();
    if (is(TcxGridIndicatorFooterItemViewInfo::StaticClass())) return ClassOf<TcxGridIndicatorFooterItemPainter>();
    if (is(TcxGridIndicatorViewInfo::StaticClass())) return ClassOf<TcxGridIndicatorPainter>();
    // Master rows and new item rows are tested before plain data rows, and any other row type
    // falls to the generic row painter.
    if (is(TcxGridMasterDataRowViewInfo::StaticClass())) return ClassOf<TcxGridMasterDataRowPainter>();
    if (is(TcxGridNewItemRowViewInfo::StaticClass())) return ClassOf<TcxGridNewItemRowPainter>();
    if (is(TcxGridDataRowViewInfo::StaticClass())) return ClassOf<TcxGridDataRowPainter>();
    if (is(TcxGridGroupRowViewInfo::StaticClass())) return ClassOf<TcxGridGroupRowPainter>();
    if (is(TcxCustomGridRowViewInfo::StaticClass())) return ClassOf<TcxCustomGridRowPainter>();
    if (is(TcxGridDataCellViewInfo::StaticClass())) return ClassOf<TcxGridDataCellPainter>();
    if (is(TcxGridExpandButtonCellViewInfo::StaticClass())) return ClassOf<TcxGridExpandButtonCellPainter>();
    if (is(TcxGridGroupCellViewInfo::StaticClass())) return ClassOf<TcxGridGroupCellPainter>();
    // View infos matching none of the table's classes keep the painter class they name themselves.
    return AViewInfo->GetPainterClass();
}

// Paints one view info. Null or invisible view infos are skipped. A null canvas means the view
// info's own canvas is used.
void PaintViewInfo(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
{
    if (!AViewInfo || !AViewInfo->GetVisible()) return;
    TcxCustomGridCellPainterClass cls = PainterClassFor(AViewInfo);
    if (!cls) return;
    // The painter is owned by the unique_ptr, so it is destroyed when this function returns, even
    // if MainPaint throws.
    std::unique_ptr<TcxCustomGridCellPainter> painter(cls.Create(ACanvas ? ACanvas : AViewInfo->GetCanvas(), AViewInfo));
    painter->MainPaint();
}

}  // namespace cxGridTablePainters

using cxGridTablePainters::ButtonStateOf;
using cxGridTablePainters::PaintViewInfo;

// ---- column containers ---------------------------------------------------------------------------------

void TcxGridColumnContainerPainter::DrawItems()
{
    TcxGridColumnContainerViewInfo* container = ContainerViewInfo();
    // Each item goes through PaintViewInfo, so its painter comes from the dispatch and invisible
    // items are skipped.
    for (int i = 0; i < container->Count(); ++i) PaintViewInfo(Canvas(), container->Items(i));
}

void TcxGridColumnContainerPainter::DrawContent()
{
    // The clip is narrowed to the part's bounds so items cannot draw outside it. The saved region
    // is restored on the normal path and before any exception is rethrown.
    Canvas()->SaveClipRegion();
    try {
        Canvas()->IntersectClipRect(ViewInfo()->Bounds);
        // When true, the items are drawn before the part's own content; otherwise the content is
        // drawn first and the items come after it.
        bool itemsFirst = DrawItemsFirst();
        if (itemsFirst) DrawItems();
        TcxCustomGridPartPainter::DrawContent();
        if (!itemsFirst) DrawItems();
    } catch (...) {
        Canvas()->RestoreClipRegion();
        throw;
    }
    Canvas()->RestoreClipRegion();
}

// The look-and-feel painter decides whether header items come before the header's own content.
bool TcxGridHeaderPainter::DrawItemsFirst() { return LookOf(ViewInfo())->HeaderFlag(); }

void TcxGridGroupByBoxPainter::DrawContent()
{
    TcxGridColumnContainerPainter::DrawContent();
    // Connectors are drawn after the items, so they lie over them.
    DrawConnectors();
}

void TcxGridGroupByBoxPainter::DrawConnectors()
{
    auto* box = static_cast<TcxGridGroupByBoxViewInfo*>(ViewInfo());
    // One connector per item except the last: with 3 items, connectors 0 and 1 are drawn.
    for (int i = 0; i + 1 < box->Count(); ++i) {
        TRect vert, horz;
        box->GetConnectorBounds(i, vert, horz);
        // Each connector is a vertical and a horizontal rectangle, both filled in clBtnText.
        Canvas()->FillRect(vert, clBtnText);
        Canvas()->FillRect(horz, clBtnText);
    }
}

bool TcxGridFooterPainter::DrawItemsFirst() { return LookOf(ViewInfo())->FooterFlag(); }

void TcxGridFooterPainter::DrawBorders()
{
    TcxGridFooterViewInfo* footer = FooterViewInfo();
    TRect frame = footer->Bounds;
    // With a separator, the strip is filled in its own colour and the frame starts below it. For
    // example, bounds from top 100 with a separator from 100 to 102 give a frame from top 102.
    if (footer->HasFooterSeparator()) {
        TRect separator = footer->GetFooterSeparatorBounds();
        Canvas()->FillRect(separator, footer->GetFooterSeparatorColor());
        frame.Top = separator.Bottom;
    }
    LookOf(footer)->DrawFooterFrame(Canvas(), frame);
}

// ---- header cells --------------------------------------------------------------------------------------

TcxButtonState TcxGridColumnHeaderPainter::GetButtonState()
{
    // Off the main canvas, a header is always drawn in the normal state. On it, being pressed wins
    // over the hover state.
    if (!IsMainCanvasInUse()) return cxbsNormal;
    if (HeaderViewInfo()->IsPressed()) return cxbsPressed;
    return ButtonStateOf(ViewInfo()->State());
}

void TcxGridColumnHeaderPainter::DrawAreas()
{
    TcxGridColumnHeaderViewInfo* header = HeaderViewInfo();
    // Sort mark, filter button and glyph areas each get their painter from the dispatch.
    for (int i = 0; i < header->AreaCount(); ++i) PaintViewInfo(Canvas(), header->Areas(i));
}

void TcxGridColumnHeaderPainter::DrawContent()
{
    TcxGridColumnHeaderViewInfo* vi = HeaderViewInfo();
    // The text is laid out in TextAreaBounds, which is narrower than Bounds. The background event
    // lets a header background bitmap show through.
    LookOf(vi)->DrawHeader(Canvas(), vi->Bounds, vi->TextAreaBounds, vi->Neighbors, vi->Borders, GetButtonState(),
                           vi->AlignmentHorz, vi->AlignmentVert, vi->MultiLinePainting, vi->GetShowEndEllipsis(),
                           vi->Text, vi->Params.Font, vi->Params.TextColor, vi->Params.Color,
                           BackgroundDrawer(this));
    // Areas are drawn after the header face, so they sit on top of it.
    DrawAreas();
}

void TcxGridColumnHeaderPainter::Paint()
{
    // The pressed overlay is drawn after the normal paint, over it.
    TcxCustomGridCellPainter::Paint();
    // Drawn as held down only where the user sees the grid, never into a drag image.
    if (IsMainCanvasInUse() && HeaderViewInfo()->IsPressed())
        LookOf(ViewInfo())->DrawHeaderPressed(Canvas(), ViewInfo()->Bounds);
}

void TcxGridFooterCellPainter::DrawContent()
{
    TcxCustomGridCellViewInfo* vi = ViewInfo();
    // Footer cells draw with no neighbours, borders or button state, unlike headers.
    LookOf(vi)->DrawFooterCell(Canvas(), vi->Bounds, vi->AlignmentHorz, vi->AlignmentVert, vi->MultiLinePainting,
                               vi->Text, vi->Params.Font, vi->Params.TextColor, vi->Params.Color,
                               BackgroundDrawer(this));
}

void TcxGridColumnHeaderSortingMarkPainter::DrawContent()
{
    auto* area = static_cast<TcxGridColumnHeaderSortingMarkViewInfo*>(ViewInfo());
    // The arrow direction follows SortOrderAscending.
    LookOf(area)->DrawSortMark(Canvas(), area->Bounds, area->SortOrderAscending());
}

void TcxGridColumnHeaderFilterButtonPainter::DrawContent()
{
    auto* area = static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(ViewInfo());
    // The filter button takes its state from the area itself, not from the header it sits in.
    LookOf(area)->DrawFilterDropDownButton(Canvas(), area->Bounds, ButtonStateOf(area->State()), area->Active());
}

void TcxGridColumnHeaderGlyphPainter::DrawContent()
{
    auto* area = static_cast<TcxGridColumnHeaderGlyphViewInfo*>(ViewInfo());
    // Nothing is drawn when the area has no glyph; the glyph is placed at the area's top-left
    // corner.
    if (TBitmap* glyph = area->Glyph()) Canvas()->DrawGlyph(area->Bounds.Left, area->Bounds.Top, glyph, true, clNone);
}

// ---- the filter box ------------------------------------------------------------------------------------------

TcxButtonState TcxCustomGridFilterButtonPainter::GetButtonState() { return ButtonStateOf(ViewInfo()->State()); }

void TcxGridFilterCloseButtonPainter::DrawContent()
{
    // The close button has no extra state beyond its button state.
    LookOf(ViewInfo())->DrawFilterCloseButton(Canvas(), ViewInfo()->Bounds, GetButtonState());
}

void TcxGridFilterActivateButtonPainter::DrawContent()
{
    auto* button = static_cast<TcxGridFilterActivateButtonViewInfo*>(ViewInfo());
    // Checked is passed along with the button state.
    LookOf(button)->DrawFilterActivateButton(Canvas(), button->Bounds, GetButtonState(), button->Checked());
}

void TcxGridFilterCustomizeButtonPainter::DrawContent()
{
    TcxCustomGridCellViewInfo* vi = ViewInfo();
    // Drawn as an ordinary push button showing the view info's text, with default colours.
    LookOf(vi)->PaintButton(Canvas(), vi->Bounds, vi->Text, GetButtonState(), true, clDefault, clDefault);
}

void TcxGridFilterPainter::Paint()
{
    // The filter bar is painted first, then its buttons on top of it; a filter with no buttons
    // view info stops after the bar.
    TcxCustomGridPartPainter::Paint();
    TcxGridFilterButtonsViewInfo* buttons = static_cast<TcxGridFilterViewInfo*>(ViewInfo())->ButtonsViewInfo();
    if (!buttons) return;
    for (int i = 0; i < buttons->Count(); ++i) PaintViewInfo(Canvas(), buttons->Items(i));
}

// ---- the indicator -----------------------------------------------------------------------------------------

void TcxGridIndicatorHeaderItemPainter::DrawContent()
{
    TcxCustomGridCellViewInfo* vi = ViewInfo();
    // Any missing link in the chain from view to header leaves header null, and then no bitmap is
    // used.
    TcxGridTableView* view = TableViewOf(vi);
    TcxGridTableViewInfo* viewInfo = view ? view->ViewInfo() : nullptr;
    TcxGridHeaderViewInfo* header = viewInfo ? viewInfo->HeaderViewInfo() : nullptr;
    TcxDrawBackgroundEvent background;
    // Only the header's background bitmap is borrowed, so the indicator's corner above the rows
    // matches the header beside it. Without one, the event stays empty.
    if (header && header->GetBackgroundBitmap()) {
        TBitmap* bitmap = header->GetBackgroundBitmap();
        background = [bitmap](TcxCanvas* ACanvas, const TRect& R) {
            ACanvas->FillRect(R, bitmap);
            return true;
        };
    }
    // Drawn as a blank header face: no text, no font, all borders, normal state.
    LookOf(vi)->DrawHeader(Canvas(), vi->Bounds, vi->Bounds, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false,
                           false, std::string(), nullptr, clNone, vi->Params.Color, background);
}

void TcxGridIndicatorRowItemPainter::DrawContent()
{
    auto* vi = static_cast<TcxGridIndicatorRowItemViewInfo*>(ViewInfo());
    // The view info's indicator kind is cast to the look-and-feel enum, so both must share the
    // same values.
    LookOf(vi)->DrawIndicatorCell(Canvas(), vi->Bounds, TcxIndicatorKind(vi->GetIndicatorKind()), vi->Params.Color,
                                  BackgroundDrawer(this));
}

void TcxGridIndicatorFooterItemPainter::DrawBorders()
{
    auto* vi = static_cast<TcxGridIndicatorFooterItemViewInfo*>(ViewInfo());
    TcxGridTableView* view = TableViewOf(vi);
    TcxGridTableViewInfo* viewInfo = view ? view->ViewInfo() : nullptr;
    // The separator is decided by the table's footer, so the indicator's footer corner lines up
    // with the footer's own separator.
    TcxGridFooterViewInfo* footer = viewInfo ? viewInfo->FooterViewInfo() : nullptr;
    TRect frame = vi->Bounds;
    if (footer && footer->HasFooterSeparator()) {
        Canvas()->FillRect(vi->GetFooterSeparatorBounds(), footer->GetFooterSeparatorColor());
        // With a separator, the frame shrinks to the content bounds below it, just as the footer's
        // frame starts below its separator.
        frame = vi->GetFooterContentBounds();
    }
    LookOf(vi)->DrawFooterFrame(Canvas(), frame);
}

void TcxGridIndicatorPainter::DrawItems()
{
    TcxGridIndicatorViewInfo* indicator = IndicatorViewInfo();
    // Each indicator item goes through PaintViewInfo and gets a header, row or footer item
    // painter.
    for (int i = 0; i < indicator->Count(); ++i) PaintViewInfo(Canvas(), indicator->Items(i));
}

void TcxGridIndicatorPainter::DrawContent()
{
    // Same ordering rule as column containers, with the look-and-feel painter's indicator flag.
    bool itemsFirst = LookOf(ViewInfo())->IndicatorFlag();
    if (itemsFirst) DrawItems();
    TcxCustomGridCellPainter::DrawContent();
    if (!itemsFirst) DrawItems();
}

// ---- rows -------------------------------------------------------------------------------------------------------

void TcxGridDataCellPainter::DrawBorder(TcxBorder ABorder)
{
    TRect r;
    ViewInfo()->GetBorderBounds(ABorder, r);
    // An empty border rectangle is neither queued nor drawn.
    if (IsRectEmpty(r)) return;
    TcxGridTablePainter* painter = TablePainterOf(ViewInfo());
    // While PaintContent is collecting grid lines, the border is queued and drawn later in
    // DrawGridLines. Otherwise, or without a table painter, it is drawn now by the base painter.
    if (!painter || !painter->AddGridLine(r)) TcxGridTableDataCellPainter::DrawBorder(ABorder);
}

void TcxCustomGridRowPainter::DrawFooters()
{
    // A row without footers skips this step.
    if (TcxGridRowFootersViewInfo* footers = RowViewInfo()->FootersViewInfo())
        for (int i = 0; i < footers->Count(); ++i) PaintViewInfo(Canvas(), footers->Items(i));
}

void TcxCustomGridRowPainter::DrawLevelIndents()
{
    TcxCustomGridRowViewInfo* row = RowViewInfo();
    TcxCustomGridRecord* record = row->GridRecord();
    TcxGridTableView* view = row->TableView();
    // Without a record or a table view there are no levels to indent.
    if (!record || !view) return;
    // The grid line colour is read once for all levels.
    TColor lineColor = row->TableViewInfo()->GetGridLineColor();
    TBitmap* bitmap = row->RowsViewInfo()->GetGroupBackgroundBitmap();
    // One indent per level above the record: a record at level 2 gets indents for levels 0 and 1.
    for (int level = 0; level < record->Level(); ++level) {
        TRect inner, horz, vert;
        row->GetLevelIndentLines(level, inner, horz, vert);
        // A group background bitmap takes precedence over the per-level group style colour.
        if (bitmap) {
            Canvas()->FillRect(inner, bitmap);
        } else {
            TcxViewParams params;
            view->Styles()->GetGroupParams(record, level, params);
            Canvas()->FillRect(inner, params.Color);
        }
        // Either indent line may be empty and is then skipped.
        if (!IsRectEmpty(horz)) Canvas()->FillRect(horz, lineColor);
        if (!IsRectEmpty(vert)) Canvas()->FillRect(vert, lineColor);
    }
}

void TcxCustomGridRowPainter::DrawLastHorzGridLine()
{
    TcxCustomGridRowViewInfo* row = RowViewInfo();
    // Only rows that report a last horizontal grid line get it, in the table's grid line colour.
    if (row->HasLastHorzGridLine())
        Canvas()->FillRect(row->GetLastHorzGridLineBounds(), row->TableViewInfo()->GetGridLineColor());
}

void TcxCustomGridRowPainter::DrawSeparator()
{
    TcxCustomGridRowViewInfo* row = RowViewInfo();
    if (!row->HasSeparator()) return;
    TRect r = row->GetSeparatorBounds();
    // A separator with empty bounds is skipped even when the row reports one.
    if (!IsRectEmpty(r)) Canvas()->FillRect(r, row->GetSeparatorColor());
}

void TcxCustomGridRowPainter::BeforePaint()
{
    // These pieces lie around the row's cells and are drawn before the record painter's own
    // BeforePaint.
    DrawFooters();
    DrawLevelIndents();
    DrawLastHorzGridLine();
    DrawSeparator();
    TcxCustomGridRecordPainter::BeforePaint();
}

void TcxGridDataRowPainter::Paint()
{
    // The cell order comes from the table painter's rows painter, so an overriding
    // CreateRowsPainter is honoured. Without a table painter, a plain temporary TcxGridRowsPainter
    // is used.
    auto* row = static_cast<TcxGridDataRowViewInfo*>(ViewInfo());
    // The view's rows painter knows the order its cells go in.
    if (TcxGridTablePainter* painter = TablePainterOf(row))
        painter->CreateRowsPainter(Canvas(), row->RowsViewInfo())->DrawDataRowCells(row);
    else
        TcxGridRowsPainter(Canvas(), row->RowsViewInfo()).DrawDataRowCells(row);
    // The preview is painted only once calculated and with a positive height.
    if (TcxGridPreviewCellViewInfo* preview = row->PreviewViewInfo())
        if (preview->Calculated && preview->Bounds.Height() > 0) PaintViewInfo(Canvas(), preview);
}

void TcxGridNewItemRowPainter::DrawBackground()
{
    TcxGridNewItemRowViewInfo* row = NewItemRowViewInfo();
    // A row that shows its info text and has no background bitmap gets a flat fill of its content
    // bounds in its own colour; every other case uses the data row background.
    if (row->ShowInfoText() && !row->HasBackgroundBitmap()) Canvas()->FillRect(row->ContentBounds(), row->Params.Color);
    else TcxGridDataRowPainter::DrawBackground();
}

void TcxGridNewItemRowPainter::DrawNewItemRowSeparator()
{
    TcxGridNewItemRowViewInfo* row = NewItemRowViewInfo();
    // The separator is drawn as a blank header face in the colour from OptionsView; empty bounds
    // draw nothing.
    TRect r = row->GetNewItemRowSeparatorBounds();
    if (IsRectEmpty(r)) return;
    LookOf(row)->DrawHeader(Canvas(), r, r, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false,
                            std::string(), nullptr, clBtnText,
                            row->TableView()->OptionsView()->GetNewItemRowSeparatorColor());
}

void TcxGridNewItemRowPainter::Paint()
{
    // The row's text is the info text exactly while it shows no cells.
    if (NewItemRowViewInfo()->ShowInfoText()) DrawText();
    else TcxGridDataRowPainter::Paint();
    // The separator is drawn in both cases, after the row content.
    DrawNewItemRowSeparator();
}

namespace {
// The expand button of a row, drawn over the cell that holds it.
void DrawRowExpandButton(TcxCanvas* ACanvas, TcxCustomGridRecordViewInfo* ARow)
{
    TcxCustomGridRecord* record = ARow->GridRecord();
    // No button for rows without a record, rows that cannot expand, or empty button bounds.
    if (!record || !record->GetExpandable() || IsRectEmpty(ARow->ExpandButtonBounds)) return;
    // If the view has no look-and-feel painter, the button is silently skipped; the box shows the
    // record's expanded state.
    if (TcxCustomLookAndFeelPainterClass look = ARow->GridView()->LookAndFeelPainter())
        look->DrawExpandBox(ACanvas, ARow->ExpandButtonBounds, record->GetExpanded(), clDefault);
}

// A piece of a row in its level's indent colours: the group bitmap, or the group style's colour.
void FillAsLevelIndent(TcxCanvas* ACanvas, TcxCustomGridRowViewInfo* ARow, const TRect& R)
{
    // Empty rectangles draw nothing.
    if (IsRectEmpty(R)) return;
    if (TBitmap* bitmap = ARow->RowsViewInfo()->GetGroupBackgroundBitmap()) {
        ACanvas->FillRect(R, bitmap);
        return;
    }
    TcxCustomGridRecord* record = ARow->GridRecord();
    TcxViewParams params;
    // Without a record, level 0's group colour is used.
    ARow->TableView()->Styles()->GetGroupParams(record, record ? record->Level() : 0, params);
    ACanvas->FillRect(R, params.Color);
}
}  // namespace

bool TcxGridMasterDataRowPainter::IsVisible()
{
    TcxGridMasterDataRowViewInfo* row = MasterRowViewInfo();
    // A row counts as visible if its own bounds, or its calculated details area while the details
    // site is shown, meet the clip. A row whose cells are outside the update region but whose
    // details are inside still paints.
    if (Canvas()->RectVisible(row->Bounds)) return true;
    TcxGridDetailsAreaViewInfo* area = row->DetailsAreaViewInfo();
    return row->DetailsSiteVisible() && area && area->Calculated && Canvas()->RectVisible(area->Bounds);
}

void TcxGridMasterDataRowPainter::DrawExpandButtonCell()
{
    TcxGridExpandButtonCellViewInfo* cell = MasterRowViewInfo()->ExpandButtonCellViewInfo();
    // Uncalculated or absent cells are skipped.
    if (cell && cell->Calculated) PaintViewInfo(Canvas(), cell);
}

void TcxGridMasterDataRowPainter::DrawDetailsSite()
{
    TcxGridDetailsSiteViewInfo* site = MasterRowViewInfo()->DetailsSiteViewInfo();
    // The site paints itself, and only when it has non-empty bounds.
    if (site && !IsRectEmpty(site->Bounds)) site->Paint(Canvas());
}

void TcxGridMasterDataRowPainter::DrawDetailsArea()
{
    TcxGridDetailsAreaViewInfo* area = MasterRowViewInfo()->DetailsAreaViewInfo();
    // The details area is painted through the dispatch once calculated.
    if (area && area->Calculated) PaintViewInfo(Canvas(), area);
}

void TcxGridMasterDataRowPainter::Paint()
{
    // Order: expand button cell, then details site and area when shown, then the data row's own
    // cells and preview.
    DrawExpandButtonCell();
    if (MasterRowViewInfo()->DetailsSiteVisible()) {
        DrawDetailsSite();
        DrawDetailsArea();
    }
    TcxGridDataRowPainter::Paint();
}

void TcxGridExpandButtonCellPainter::DrawBorder(TcxBorder ABorder)
{
    // The base border is drawn for every side; only the right side gets the extra fill below.
    TcxCustomGridCellPainter::DrawBorder(ABorder);
    if (ABorder != bRight) return;
    // Beside the data part the right line is left out: the cell's colour goes on there.
    auto* cell = static_cast<TcxGridExpandButtonCellViewInfo*>(ViewInfo());
    TRect drawn, full;
    cell->GetBorderBounds(bRight, drawn);
    cell->GetFullBorderBounds(bRight, full);
    // The gap is the drawn border's column from the full border's top down to the drawn top. For
    // example, full top 10 and drawn top 30 fill rows 10 to 30 in the cell's colour.
    TRect gap{drawn.Left, full.Top, drawn.Right, drawn.Top};
    if (!IsRectEmpty(gap)) Canvas()->FillRect(gap, cell->Params.Color);
}

void TcxGridExpandButtonCellPainter::DrawContent()
{
    TcxCustomGridCellPainter::DrawContent();
    auto* cell = static_cast<TcxGridExpandButtonCellViewInfo*>(ViewInfo());
    // The expand box is drawn for the master row that owns this cell, after the cell's background.
    DrawRowExpandButton(Canvas(), cell->MasterRowViewInfo());
}

void TcxGridGroupRowPainter::DrawSeparator()
{
    // The strip beside the expand button is filled like a level indent before the ordinary row
    // separator is drawn.
    FillAsLevelIndent(Canvas(), GroupRowViewInfo(), GroupRowViewInfo()->GetExpandButtonSeparatorBounds());
    TcxCustomGridRowPainter::DrawSeparator();
}

void TcxGridGroupRowPainter::Paint()
{
    // The group cell is painted before the row's own paint, and only when calculated.
    if (TcxGridGroupCellViewInfo* cell = GroupRowViewInfo()->CellViewInfo())
        if (cell->Calculated) PaintViewInfo(Canvas(), cell);
    TcxCustomGridRowPainter::Paint();
}

void TcxGridGroupCellPainter::DrawBorder(TcxBorder ABorder)
{
    TcxCustomGridCellPainter::DrawBorder(ABorder);
    auto* cell = static_cast<TcxGridGroupCellViewInfo*>(ViewInfo());
    TcxCustomGridRecord* record = cell->GridRecord();
    // Only the bottom border of an expanded group gets the extra fill.
    if (ABorder != bBottom || !record || !record->GetExpanded()) return;
    TRect drawn, full;
    cell->GetBorderBounds(bBottom, drawn);
    cell->GetFullBorderBounds(bBottom, full);
    // The strip from the full border's left to the drawn border's left, at the drawn border's
    // height, takes indent colours. For example, full left 0 and drawn left 16 fill columns 0 to
    // 16.
    FillAsLevelIndent(Canvas(), cell->GroupRowViewInfo(), TRect{full.Left, drawn.Top, drawn.Left, drawn.Bottom});
}

void TcxGridGroupCellPainter::DrawContent()
{
    TcxCustomGridCellPainter::DrawContent();
    // The expand box belongs to the group row that holds this cell.
    DrawRowExpandButton(Canvas(), static_cast<TcxGridGroupCellViewInfo*>(ViewInfo())->GroupRowViewInfo());
}

void TcxGridRowsPainter::DrawDataRowCells(TcxGridDataRowViewInfo* ARow)
{
    for (int i = 0; i < ARow->CellCount(); ++i) {
        TcxGridDataCellViewInfo* cell = ARow->Cells(i);
        // Null or uncalculated cells are skipped.
        if (cell && cell->Calculated) PaintViewInfo(FCanvas, cell);
    }
    if (TcxGridDataRowCellsAreaViewInfo* area = ARow->CellsAreaViewInfo())
        if (area->GetVisible()) PaintViewInfo(FCanvas, area);
}

void TcxGridRowsPainter::Paint()
{
    // The new item row is painted before the ordinary rows, and only when calculated and shown.
    if (TcxGridNewItemRowViewInfo* newItemRow = FRows->NewItemRowViewInfo())
        if (newItemRow->Calculated && FRows->IsNewItemRowVisible()) PaintViewInfo(FCanvas, newItemRow);
    // Rows are bounded by both Count and VisibleCount: with 10 rows and 7 visible, rows 0 to 6 are
    // painted.
    for (int i = 0; i < FRows->Count() && i < FRows->VisibleCount(); ++i)
        if (TcxCustomGridRecordViewInfo* row = FRows->ItemAt(i)) PaintViewInfo(FCanvas, row);
}

// ---- the view ------------------------------------------------------------------------------------------------------

TcxGridTableViewInfo* TcxGridTablePainter::TableViewInfo() const
{
    // Null when the view info is not a table view info; PaintContent falls back to the base
    // painter then.
    return DynamicCast<TcxGridTableViewInfo>(ViewInfo());
}

TcxCustomGridCellPainterClass TcxGridTablePainter::GetCellPainterClass(TcxCustomGridCellViewInfo* AViewInfo)
{
    // Default mapping; subclasses may override this to change painters per view info.
    return cxGridTablePainters::TablePainterClassFor(AViewInfo);
}

std::unique_ptr<TcxGridRowsPainter> TcxGridTablePainter::CreateRowsPainter(TcxCanvas* ACanvas, TcxGridRowsViewInfo* ARows)
{
    // A fresh rows painter each call, owned by the caller.
    return std::make_unique<TcxGridRowsPainter>(ACanvas, ARows);
}

void TcxGridTablePainter::DrawParts()
{
    TcxGridTableViewInfo* viewInfo = TableViewInfo();
    // Parts are painted in this order; PaintViewInfo skips any that are null or hidden.
    PaintViewInfo(Canvas(), viewInfo->GroupByBoxViewInfo());
    PaintViewInfo(Canvas(), viewInfo->FilterViewInfo());
    PaintViewInfo(Canvas(), viewInfo->IndicatorViewInfo());
    PaintViewInfo(Canvas(), viewInfo->HeaderViewInfo());
    PaintViewInfo(Canvas(), viewInfo->FooterViewInfo());
    // Part ends are filled after the parts, then excluded from the clip.
    DrawPartEnds();
}

void TcxGridTablePainter::DrawPartEnds()
{
    TcxGridTableViewInfo* viewInfo = TableViewInfo();
    for (TcxCustomGridPartViewInfo* part :
         std::initializer_list<TcxCustomGridPartViewInfo*>{viewInfo->HeaderViewInfo(), viewInfo->FooterViewInfo()}) {
        // Only visible header and footer parts narrower than the view get an end strip.
        if (!part || !part->GetVisible() || part->IsFullWidth()) continue;
        // The strip runs from the part's right edge to the view's right edge: a header ending at
        // 300 in a view ending at 400 gives the strip 300 to 400.
        const TRect end{part->Bounds.Right, part->Bounds.Top, viewInfo->ViewBounds.Right, part->Bounds.Bottom};
        if (end.Left >= end.Right || end.Top >= end.Bottom) continue;
        if (TBitmap* bitmap = viewInfo->GetBackgroundBitmap())
            Canvas()->FillRect(end, bitmap);
        else
            Canvas()->FillRect(end, viewInfo->GetBackgroundColor());
        // Excluding the strip stops later painting from drawing over it.
        Canvas()->ExcludeClipRect(end);
    }
}

bool TcxGridTablePainter::AddGridLine(const TRect& R)
{
    // Outside PaintContent's rows phase, FGridLines is null and callers draw borders themselves.
    if (!FGridLines) return false;
    FGridLines->push_back(R);
    return true;
}

void TcxGridTablePainter::DrawGridLines()
{
    if (!FGridLines || FGridLines->empty()) return;
    std::vector<std::vector<TPoint>> lines;
    lines.reserve(FGridLines->size());
    for (const TRect& r : *FGridLines) {
        // A rectangle one pixel high becomes a horizontal line along its top: {10,20,50,21} gives
        // (10,20) to (50,20). Any other height becomes a vertical line on its left edge:
        // {10,20,11,40} gives (10,20) to (10,40).
        if (r.Height() == 1)
            lines.push_back({TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}});
        else
            lines.push_back({TPoint{r.Left, r.Top}, TPoint{r.Left, r.Bottom}});
    }
    // Drawn on the underlying canvas with a one-pixel pen in the table's grid line colour.
    TCanvas* canvas = Canvas()->Canvas();
    canvas->Pen()->SetColor(TableViewInfo()->GetGridLineColor());
    canvas->Pen()->SetWidth(1);
    canvas->PolyPolyline(lines);
}

void TcxGridTablePainter::PaintContent()
{
    TcxGridTableViewInfo* viewInfo = TableViewInfo();
    if (!viewInfo) {
        TcxCustomGridTablePainter::PaintContent();
        return;
    }
    // Parts are painted before the grid line list exists, so their borders draw directly.
    DrawParts();
    // The grid lines of the records are gathered while they paint and
    // drawn in one go; the list goes also when painting fails.
    FGridLines = std::make_unique<std::vector<TRect>>();
    // The cells take themselves out of the clip region as they paint, and
    // their grid lines lie inside them: the lines are drawn with the clip
    // region the records started with.
    Canvas()->SaveClipRegion();
    try {
        if (TcxGridRowsViewInfo* rows = viewInfo->RowsViewInfo()) {
            // Rows are painted first; only after that are their bounds excluded from the
            // background.
            CreateRowsPainter(Canvas(), rows)->Paint();
            for (int i = 0; i < rows->Count() && i < rows->VisibleCount(); ++i)
                if (TcxCustomGridRecordViewInfo* row = rows->ItemAt(i)) {
                    ExcludeFromBackground(row->Bounds);
                    // A master row's detail tabs run as wide as its details,
                    // past its cells: the background leaves their strip alone.
                    auto* master = DynamicCast<TcxGridMasterDataRowViewInfo>(row);
                    TcxGridDetailsSiteViewInfo* site = master ? master->DetailsSiteViewInfo() : nullptr;
                    if (site && master->DetailsSiteVisible() && site->TabsViewInfo())
                        ExcludeFromBackground(site->TabsViewInfo()->Bounds);
                }
            // A calculated, shown new item row is excluded from the background like any other row.
            if (TcxGridNewItemRowViewInfo* newItemRow = rows->NewItemRowViewInfo())
                if (newItemRow->Calculated && rows->IsNewItemRowVisible()) ExcludeFromBackground(newItemRow->Bounds);
        }
        TcxNavigatorSiteViewInfo* site = viewInfo->NavigatorSiteViewInfo();
        // The navigator is painted only when its site is visible and it has a view info.
        if (site && site->GetVisible() && viewInfo->NavigatorViewInfo()) viewInfo->NavigatorViewInfo()->Paint();
    } catch (...) {
        Canvas()->RestoreClipRegion();
        FGridLines.reset();
        throw;
    }
    // Restoring the clip comes before DrawGridLines, so the lines are not clipped away by the
    // cells.
    Canvas()->RestoreClipRegion();
    // A separate guard drops the list even if drawing the lines throws.
    try {
        DrawGridLines();
    } catch (...) {
        FGridLines.reset();
        throw;
    }
    FGridLines.reset();
}

bool TcxGridTablePainter::CanOffset(int ARecordCountDelta, int DX, int DY)
{
    TcxGridTableView* view = GridView();
    TcxGridTableBackgroundBitmaps* bitmaps = view->BackgroundBitmaps();
    // Any view background bitmap, or a record count change the view refuses, rules out an offset.
    if (ViewInfo()->GetBackgroundBitmap()) return false;
    if (ARecordCountDelta != 0 && !view->CanOffset(ARecordCountDelta)) return false;
    // Group and footer bitmaps rule out an offset in either direction.
    if (bitmaps->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroup) ||
        bitmaps->GetBitmap(TcxGridTableBackgroundBitmaps::bbFooter))
        return false;
    // A horizontal shift is also refused for master views, a header bitmap, or a shown new item
    // row whose info text is not empty.
    if (DX != 0) {
        if (view->IsMaster() || bitmaps->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader)) return false;
        TcxGridTableViewInfo* viewInfo = TableViewInfo();
        TcxGridRowsViewInfo* rows = viewInfo ? viewInfo->RowsViewInfo() : nullptr;
        TcxGridNewItemRowViewInfo* newItemRow = rows ? rows->NewItemRowViewInfo() : nullptr;
        if (newItemRow && rows->IsNewItemRowVisible() && newItemRow->ShowInfoText() && !newItemRow->GetText().empty())
            return false;
    }
    // For example, DY of -20 with DX 0, no record count change and no bitmaps returns true.
    return true;
}
