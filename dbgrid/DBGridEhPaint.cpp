// How the data-aware grid paints itself: each cell by its kind (indicator,
// title, multi-level title, data, footer spacer, footer), then the grid
// lines, silver (grey on a silver grid), and the area past the last cell.
#include "DBGridEh.h"
#include "DBGridEhInplaceEdit.h"
#include "DBGridEhFilter.h"
#include "DBGridEhRes.h"
#include "DBSumLst.h"

#include <algorithm>
#include <cmath>

namespace {

// Any alignment other than right or centre, left included, maps to DT_LEFT, so an unexpected value
// still draws left-aligned.
UINT AlignFlags(TAlignment a)
{
    switch (a) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

// Writes a cell's text inside the cell, 2 pixels in from its sides.
void WriteText(TCanvas* c, const TRect& rect, const std::string& text, TAlignment a, bool endEllipsis,
               bool vcenter, bool rtlReading)
{
    TRect r = rect;
    r.Left += 2;
    r.Right -= 2;
    // A vertically centred line keeps the full height, because DT_VCENTER centres within the
    // rectangle. Otherwise the text starts 2 pixels below the top.
    r.Top += vcenter ? 0 : 2;
    // DT_VCENTER only has an effect together with DT_SINGLELINE, which this writer always sets.
    UINT f = AlignFlags(a) | DT_SINGLELINE | DT_NOPREFIX | (vcenter ? DT_VCENTER : 0);
    if (endEllipsis) f |= DT_END_ELLIPSIS;
    if (rtlReading) f |= DT_RTLREADING;
    // A cell narrower than the two 2-pixel insets draws nothing. For a 3-pixel cell, Left+2 passes
    // Right-2.
    if (r.Right > r.Left) c->DrawText(text, r, f);
}

// Swaps left and right and leaves centre as it is. Text written unmirrored on a mirrored grid
// therefore lands on the same visual side.
TAlignment Exchanged(TAlignment a)
{
    return a == taLeftJustify ? taRightJustify : a == taRightJustify ? taLeftJustify : a;
}

// The top of a single line of text th high in rect by the layout; a line
// taller than the room below the margin stays at the top.
int SingleLineTop(const TRect& rect, int dy, int th, TTextLayout layout)
{
    // For centre and bottom layouts the dy subtracted here is added back on return, so the margin
    // only shifts top-aligned text. Example: a rect from 10 to 30, dy 2, th 12, centred: 12 < 18,
    // so y = (40-12)/2-2 = 12 and the result is 14, which spans 14..26. Bottom gives 30-12 = 18.
    int y = rect.Top;
    if (layout != tlTop && th < rect.Height() - dy)
        y = layout == tlCenter ? (rect.Top + rect.Bottom - th) / 2 - dy : rect.Bottom - th - dy;
    return y + dy;
}

void Fill(TCanvas* c, const TRect& r, TColor color)
{
    // Leaves the brush solid and in the given colour, so later text drawing must switch it to
    // bsClear itself.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(r);
}


} // namespace

void DBGridEh::WriteCellText(TCanvas* c, const TRect& rect, bool fillRect, int dx, int dy, const std::string& text,
                             TAlignment alignment, TTextLayout layout, bool multiLine, bool endEllipsis,
                             int leftMargin, int rightMargin, bool rightToLeftReading)
{
    // The style is saved because text is drawn with a clear brush over the background. It is put
    // back at the end, so callers keep their brush style.
    TBrushStyle saved = c->Brush()->Style();
    // The fill uses whatever brush colour the caller set beforehand.
    if (fillRect) c->FillRect(rect);
    c->Brush()->SetStyle(bsClear);
    UINT f = AlignFlags(alignment) | DT_EXPANDTABS | DT_NOPREFIX | (endEllipsis ? DT_END_ELLIPSIS : 0);
    if (rightToLeftReading) f |= DT_RTLREADING;
    TRect t = rect;
    std::string shown = text;
    if (multiLine) {
        f |= DT_WORDBREAK;
        // Multi-line text is wrapped inside the cell less both margins on each side, plus the
        // extra left and right margins.
        t = TRect{rect.Left + dx + leftMargin, rect.Top + dy, rect.Right - dx - rightMargin, rect.Bottom - dy};
        if (layout != tlTop) {
            TRect calc = t;
            // DT_CALCRECT only measures: it keeps the width and returns the height the wrapped
            // text needs, without drawing anything.
            c->DrawText(text, calc, f | DT_CALCRECT);
            int h = calc.Height();
            // Example: an area 40 high and text 16 high, centred, gives top = Top+20-8 = Top+12.
            // Bottom layout gives Bottom-16.
            int top = layout == tlCenter ? t.Top + t.Height() / 2 - h / 2 : t.Bottom - h;
            // Text taller than the cell keeps its first line in sight.
            t.Top = std::max(t.Top, top);
        }
        if (dx > 0) ++t.Bottom;
    } else {
        f |= DT_SINGLELINE;
        // The line is shortened here with dots, so DrawText's own ellipsis flag is cleared to keep
        // it from shortening a second time. The width allowed is the cell width less the left
        // margin.
        if (endEllipsis) {
            shown = ShortenTextToWidth(text, c, rect.Width() - dx);
            f &= ~UINT(DT_END_ELLIPSIS);
        }
        // A right-aligned line keeps 3 pixels from the edge whatever the margin.
        if (alignment == taLeftJustify) t.Left += dx;
        else if (alignment == taRightJustify) t.Right -= 3;
        // The top uses the height of the full text, which a single line shares with its shortened
        // form.
        t.Top = SingleLineTop(rect, dy, c->TextHeight(text), layout);
    }
    // Empty text, or a rectangle that has collapsed to nothing, draws nothing, but the brush style
    // is still restored.
    if (t.Right > t.Left && t.Bottom > t.Top && !shown.empty()) c->DrawText(shown, t, f);
    c->Brush()->SetStyle(saved);
}

bool DBGridEh::MeasureCellText(TCustomDBGridEh* grid, TFont* font, int dx, int dy, int& height, int& width,
                               bool wordWrap, const TRect& rect, const std::string& text)
{
    // A 1x1 bitmap gives a canvas to measure on, so measuring needs no window or paint cycle. Its
    // font is the given one when a font is passed.
    TBitmap probe(1, 1);
    TCanvas* c = probe.Canvas();
    if (font) c->Font()->Assign(font);
    // The room is the cell width less dx and 2 more pixels, never below 1. For a 100-wide cell
    // with dx 2 that is 96.
    int room = std::max(1, int(rect.Right - rect.Left) - dx - 2);
    TRect calc{0, 0, room, 0};
    UINT f = DT_CALCRECT | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : 0);
    if (grid && grid->UseRightToLeftReading()) f |= DT_RTLREADING;
    c->DrawText(text, calc, f);
    // The text's size goes back through width and height even when it fits.
    width = calc.Right - calc.Left;
    height = calc.Bottom - calc.Top;
    // True when the text does not fit. Its width passes the room, or its height passes the cell
    // height less dy plus one. A single line measuring 120 in a 100-wide cell with dx 2 returns
    // true.
    return int(rect.Right - rect.Left) - dx - 2 < width || int(rect.Bottom - rect.Top) - dy + 1 < height;
}

std::string DBGridEh::ShortenTextToWidth(const std::string& text, TCanvas* c, int maxWidth)
{
    // Text that already fits is returned unchanged with no dots.
    if (c->TextWidth(text) <= maxWidth) return text;
    // Where each character starts, so that cuts fall between characters.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    // Prefixes are tried from the longest that drops the last two characters down to a single
    // character. For "abcd" (starts 0,1,2,3) it tries "ab..." and then "a...". Text of one or two
    // characters skips the loop.
    for (int n = int(starts.size()) - 2; n > 0; --n) {
        std::string shortened = text.substr(0, starts[size_t(n)]) + "...";
        if (c->TextWidth(shortened) <= maxWidth) return shortened;
    }
    // When no prefix fits, only the dots are returned, even if they are themselves wider than
    // maxWidth.
    return "...";
}

// Keeps the top-left corner and swaps width and height. {10,20,40,30}, 30 wide and 10 high,
// becomes {10,20,20,50}.
TRect DBGridEh::RotateRectExtent(const TRect& r) { return TRect{r.Left, r.Top, r.Left + r.Height(), r.Top + r.Width()}; }

bool DBGridEh::CellInGridRect(int col, int row, const TGridRect& range)
{
    // All four bounds are inclusive, so a range with Left equal to Right still holds that one
    // column.
    return col >= range.Left && col <= range.Right && row >= range.Top && row <= range.Bottom;
}

void DBGridEh::InvalidateGridRow(TCustomGrid* grid, int row)
{
    // Invalidates each column of the row separately, fixed columns included.
    for (int col = 0; col < grid->ColCount(); ++col) grid->InvalidateCell(col, row);
}

int DBGridEh::MeasureTextWidth(TCanvas* c, const std::string& text)
{
    // DrawText with DT_CALCRECT grows the starting 1-pixel width to the text's width. With
    // DT_NOPREFIX, ampersands are measured as drawn.
    TRect calc{0, 0, 1, 0};
    c->DrawText(text, calc, DT_CALCRECT | DT_NOPREFIX);
    return calc.Right - calc.Left;
}

void TCustomDBGridEh::MirrorCanvas(bool on)
{
    HDC dc = Canvas()->Handle();
    // The height is clamped to at least 1 so the mapping extents are never zero.
    int w = ClientWidth(), h = std::max(1, ClientHeight());
    // A grid with no client width stays on the plain mapping even when mirroring is asked for.
    if (on && w > 0) {
        // The window origin at w with extent -w flips x: logical x lands at device w-x. With w
        // 200, logical 0 shows at 200 and logical 50 at 150.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, w, 0, nullptr);
        SetWindowExtEx(dc, -w, h, nullptr);
        SetViewportExtEx(dc, w, h, nullptr);
        // BeginUnmirrored and WriteCellTextMirrored read this flag to know whether the canvas is
        // currently flipped.
        FCanvasMirrored = true;
    } else {
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        FCanvasMirrored = false;
    }
}

bool TCustomDBGridEh::BeginUnmirrored(TRect& rect)
{
    if (!FCanvasMirrored) return false;
    // The rect is converted through ShownRect while the flipped mapping is still on, and only then
    // is the mapping switched off.
    rect = ShownRect(rect);
    MirrorCanvas(false);
    // The result must be passed to EndUnmirrored, which switches the mapping back on only when
    // this call switched it off.
    return true;
}

void TCustomDBGridEh::EndUnmirrored(bool wasMirrored)
{
    if (wasMirrored) MirrorCanvas(true);
}

void TCustomDBGridEh::WriteCellTextMirrored(TCanvas* canvas, const TRect& rect, bool fillRect, int dx, int dy,
                                            const std::string& text, TAlignment alignment, TTextLayout layout,
                                            bool multiLine, bool endEllipsis, int leftMargin, int rightMargin)
{
    const bool rtl = UseRightToLeftReading();
    // Other canvases, and a grid that is not mirrored, are written as they are.
    if (canvas != Canvas() || !FCanvasMirrored) {
        DBGridEh::WriteCellText(canvas, rect, fillRect, dx, dy, text, alignment, layout, multiLine, endEllipsis,
                                leftMargin, rightMargin, rtl);
        return;
    }
    TRect r = rect;
    bool was = BeginUnmirrored(r);
    try {
        // Drawn unmirrored, the alignment and the two extra margins are exchanged, so text and
        // margins keep their visual sides.
        DBGridEh::WriteCellText(canvas, r, fillRect, dx, dy, text, Exchanged(alignment), layout, multiLine,
                                endEllipsis, rightMargin, leftMargin, rtl);
    } catch (...) {
        // The mirrored mapping is restored even when writing throws, so painting does not continue
        // on a wrong mapping.
        EndUnmirrored(was);
        throw;
    }
    EndUnmirrored(was);
}

void TCustomDBGridEh::InvalidateCellRange(const TGridRect& range)
{
    // Nothing is invalidated before the window handle exists.
    if (!HandleAllocated()) return;
    // BoxRect covers the whole cell range. An empty result, for example a range scrolled out of
    // view, invalidates nothing.
    TRect r = BoxRect(range.Left, range.Top, range.Right, range.Bottom);
    if (!IsRectEmpty(r)) InvalidateRect(r);
}

void TCustomDBGridEh::InvalidateSelection()
{
    // A whole-grid selection repaints everything; no selection invalidates no range.
    if (FSelection->SelectionKind() == gstAll) Invalidate();
    else if (FSelection->SelectionKind() != gstNon) InvalidateCellRange(FSelection->ToGridRect());
    // The current row is repainted as well, because its appearance depends on selection and focus.
    if (Row() >= 0 && Row() < RowCount()) InvalidateRow(Row());
    // Stores whether the grid has input focus at this time.
    FSelectionFocusMemo = HasInputFocus();
}

void DBGridEh::MakeRotatedFont(TFont* font)
{
    // Font orientation is in tenths of a degree, so 900 turns the text 90 degrees and it reads
    // upwards.
    font->SetOrientation(900);
    if (SameText(font->Name(), "Default")) font->SetName("MS Sans Serif");
}

int DBGridEh::WriteCellTextVertical(TCanvas* c, const TRect& rect, bool fillRect, int dx, int dy,
                                    const std::string& text, TAlignment alignment, TTextLayout layout,
                                    bool measureOnly)
{
    // The canvas font is copied and assigned back at the end, so callers keep their font whether
    // or not text is drawn.
    TFont saved;
    saved.Assign(c->Font());
    MakeRotatedFont(c->Font());
    // With the rotated font, TextWidth gives the text's length along its upward run, which is the
    // value returned.
    int length = c->TextWidth(text);
    // With measureOnly the length is returned without filling or drawing.
    if (!measureOnly) {
        int th = c->TextHeight(text);
        // The rotated text's height is its horizontal extent: right alignment places it th in from
        // the right edge, and centre places it around the middle.
        int x = alignment == taLeftJustify    ? rect.Left + dx
                : alignment == taRightJustify ? rect.Right - th
                                              : (rect.Left + rect.Right) / 2 - th / 2;
        // The text starts at its bottom end and runs upwards.
        int y = layout == tlTop ? rect.Top + length : layout == tlBottom ? rect.Bottom - dy : (rect.Top + rect.Bottom) / 2 + length / 2;
        TBrushStyle style = c->Brush()->Style();
        if (fillRect) c->FillRect(rect);
        c->Brush()->SetStyle(bsClear);
        HDC dc = c->Handle();
        int level = SaveDC(dc);
        // The clip keeps long text inside the cell. SaveDC and RestoreDC then remove the clip
        // again.
        IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
        c->TextOut(x, y, text);
        RestoreDC(dc, level);
        c->Brush()->SetStyle(style);
    }
    c->Font()->Assign(&saved);
    return length;
}

void DBGridEh::DrawImageClipped(TCustomImageList* images, TCanvas* c, TAlignment alignment, int xOffset, int index,
                                const TRect& rect)
{
    // A missing list or an index outside the list draws nothing.
    if (!images || index < 0 || index >= images->Count()) return;
    int w = images->Width(), h = images->Height();
    // Example: a cell 0..20 wide with a 16-wide image, centred, gives x = 2. Right alignment gives
    // 4, and xOffset shifts all three placements.
    int x = alignment == taLeftJustify    ? rect.Left + xOffset
            : alignment == taRightJustify ? rect.Right - w + xOffset
                                          : (rect.Left + rect.Right - w) / 2 + xOffset;
    int y = (rect.Top + rect.Bottom - h) / 2;
    // An image that fits wholly inside the rect is drawn directly, with no clip.
    if (x >= rect.Left && y >= rect.Top && x + w <= rect.Right && y + h <= rect.Bottom) {
        images->Draw(c, x, y, index);
        return;
    }
    // A clip region cuts off whatever part of the image falls outside the rect.
    HDC dc = c->Handle();
    int level = SaveDC(dc);
    IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    images->Draw(c, x, y, index);
    RestoreDC(dc, level);
}

void TCustomDBGridEh::Paint()
{
    // Right to left the cells are laid out as ever, on a mirrored canvas.
    bool mirror = UseRightToLeftAlignment();
    if (mirror) MirrorCanvas(true);
    try {
        // The try block returns the canvas to the plain mapping if painting throws, so later
        // drawing is not left flipped.
        PaintCells();
    } catch (...) {
        if (mirror) MirrorCanvas(false);
        throw;
    }
    if (mirror) MirrorCanvas(false);
}

void TCustomDBGridEh::PaintCells()
{
    TCanvas* c = Canvas();
    TRect client = ClientRect();
    // The grid-line colour is chosen so that lines stay visible on a silver grid.
    TColor lineColor = Color() == clSilver ? clGray : clSilver;
    int lw = GridLineWidth();
    bool colLines = FOptions.Contains(dgColLines) && lw > 0;
    bool rowLines = FOptions.Contains(dgRowLines) && lw > 0;
    int right = 0, bottom = 0;
    std::vector<int> cols;
    // Fixed columns are always drawn, whatever the horizontal scroll.
    for (int i = 0; i < FixedCols(); ++i) cols.push_back(i);
    // Scrollable columns start at LeftCol.
    for (int i = std::max(LeftCol(), FixedCols()); i < ColCount(); ++i) {
        TRect r = CellRect(i, 0);
        // The scan stops at the first column with a width that starts past the client area.
        // Zero-width columns never stop it.
        if (ColWidths(i) > 0 && r.Left >= client.Right) break;
        cols.push_back(i);
    }
    bool focused = Focused();
    for (int row = 0; row < RowCount(); ++row) {
        for (int col : cols) {
            TRect rect = CellRect(col, row);
            // Empty rectangles, such as hidden columns, are skipped, and they add no grid lines.
            if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) continue;
            TGridDrawState st;
            if (col < FixedCols() || row < FixedRows()) st.Include(gdFixed);
            bool current = col == Col() && row == Row();
            if (current && focused) st.Include(gdFocused);
            // With dgRowSelect every cell of the current row shows selected. Selection shows only
            // while focused unless dgAlwaysShowSelection is set.
            if ((current || (FOptions.Contains(dgRowSelect) && row == Row())) &&
                (focused || FOptions.Contains(dgAlwaysShowSelection)))
                st.Include(gdSelected);
            // The font is reset for each cell because the cell drawers replace the canvas font.
            c->Font()->Assign(Font());
            DrawCell(col, row, rect, st);
            // Lines are drawn after the cell into the lw-wide strip to its right and below it.
            // Each line grows by lw when the other kind is shown, so the corner between cells gets
            // filled.
            if (colLines) Fill(c, TRect{rect.Right, rect.Top, rect.Right + lw, rect.Bottom + (rowLines ? lw : 0)}, lineColor);
            if (rowLines) Fill(c, TRect{rect.Left, rect.Bottom, rect.Right + (colLines ? lw : 0), rect.Bottom + lw}, lineColor);
            // The furthest painted right and bottom edges, lines included, mark where the area
            // past the cells begins.
            right = std::max(right, rect.Right + (colLines ? lw : 0));
            bottom = std::max(bottom, rect.Bottom + (rowLines ? lw : 0));
        }
    }
    if (right < client.Right) Fill(c, TRect{right, 0, client.Right, client.Bottom}, Color());
    // The strip below the cells stops where the right strip starts, so the corner is not filled
    // twice.
    if (bottom < client.Bottom) Fill(c, TRect{0, bottom, std::min(right, client.Right), client.Bottom}, Color());
    // A row-selecting grid frames its current row, from the frozen columns on.
    if (ShowsRowFocusRect() && (!FStyle || FStyle->FocusRectVisible()) && FDataLink->Active()) {
        // The frame starts at the first column past the indicator columns and the non-frozen fixed
        // columns, and ends at the last scanned column.
        int first = std::max(FIndicatorColCount, FixedCols() - FFrozenCols);
        TRect l = CellRect(first, Row()), r = CellRect(cols.empty() ? first : cols.back(), Row());
        TRect focus{l.Left, l.Top, r.Right, r.Bottom};
        if (focus.Right > focus.Left && focus.Bottom > focus.Top) {
            // DrawFocusRect combines with the pixels beneath by XOR, so its look depends on the
            // colours set here.
            c->Font()->SetColor(clWindowText);
            c->Brush()->SetColor(clWindow);
            c->DrawFocusRect(focus);
        }
    }
}

void TCustomDBGridEh::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    int c = col, r = row;
    // c and r are handed to GetCellType and are used from then on as the data column and row. The
    // result packs the column kind in the low byte and the row kind above it.
    int type = GetCellType(c, r);
    int colKind = type & 0xFF, rowKind = type >> 8;
    TCanvas* cv = Canvas();
    // Whether a 3D frame is needed is decided before drawing. The frame is drawn last so it lies
    // on top of the contents.
    bool frame = CellUses3DFrame(col, row, state, rect);
    bool sunken = false;
    if (colKind == 0) {
        // Column kind 0 covers the indicator column: data rows show the indicator, and rows from
        // kind 3 on take the frozen-3D or grid colour.
        if (rowKind == 2) sunken = DrawIndicatorCell(r, rect, state);
        else if (rowKind >= 3) Fill(cv, rect, FOptionsEh.Contains(dghFrozen3D) ? FixedColor() : Color());
        else if (rowKind == 1) sunken = DrawFixedCell(col, row, rect, state);
        else Fill(cv, rect, FixedColor());
    } else if (c < 0 || c >= FColumns->Count()) {
        Fill(cv, rect, Color());
        return;
    } else {
        switch (rowKind) {
        case 0:
            if (FUseMultiTitle && LeafNode(c)) {
                DrawMultiTitleCell(c, rect, state);   // frames each of its levels itself
                frame = false;
            } else {
                sunken = DrawTitleCell(c, rect, state);
            }
            break;
        case 1: sunken = DrawFixedCell(col, row, rect, state); break;
        case 2: DrawDataCell(c, r, rect, state); break;
        case 3: {
            // The spacer under a selected column shows selected.
            TColor bg = Color();
            TFont font;
            font.Assign(cv->Font());
            // The spacer reads its colours as a non-data cell of its column, with an empty
            // bookmark, so only column selection can highlight it.
            sunken = GetFixedCellColors(col, row, &font, bg, IsCellSelected(col, row, {}, c), state, false);
            Fill(cv, rect, bg);
            break;
        }
        // The footer row index passed on is one less than r.
        case 4: sunken = DrawFooterCell(c, r - 1, row, rect, state); break;
        default: Fill(cv, rect, FixedColor()); break;
        }
    }
    // The sunken flag, returned by the cell drawers, turns the frame inward for highlighted or
    // pressed cells.
    if (frame) DrawCellFrame3D(rect, sunken);
}

bool TCustomDBGridEh::IsCellSelected(int col, int row, const TBookmarkStr& bookmark, int dataCol)
{
    TDBGridEhSelectionType kind = FSelection->SelectionKind();
    // A whole-grid selection selects every cell, indicator and titles included.
    if (kind == gstAll) return true;
    // The data-row range is at least one row long even when DataRowCount is 0.
    const bool dataRow = row >= FFirstDataRow && row < FFirstDataRow + std::max(1, DataRowCount());
    // A negative dataCol means the indicator column, which shows selected only on a data row whose
    // bookmark is among the selected records.
    if (dataCol < 0) {
        int at = 0;
        return dataRow && kind == gstRecordBookmarks && FSelection->Rows()->Find(bookmark, at);
    }
    if (dataCol >= FColumns->Count()) return false;
    // Outside the data rows, as in titles, spacers and footers, only a column selection that holds
    // the column counts.
    if (!dataRow) return kind == gstColumns && FSelection->SelectedColumns()->Contains(FColumns->Items(dataCol));
    // On data rows, the selection decides by column and bookmark.
    return kind != gstNon && FSelection->IsDataCellSelected(dataCol, bookmark);
}

bool TCustomDBGridEh::DrawFixedCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    const int dataCol = col - FIndicatorColCount;
    const bool dataColumn = dataCol >= 0 && dataCol < FColumns->Count();
    // Cells of the filter row in columns that have a filter cell are drawn by the filter object
    // and never show sunken.
    if (dataColumn && FSTFilter->IsFilterRow(row) && FSTFilter->ColumnHasFilterCell(dataCol)) {
        FSTFilter->DrawFilterCell(dataCol, rect);
        return false;
    }
    // Data columns start from their title colour and other fixed cells from the grid's fixed
    // colour. GetFixedCellColors may then change it.
    TColor bg = dataColumn ? FColumns->Items(dataCol)->Title()->Color() : FixedColor();
    TFont font;
    font.Assign(Canvas()->Font());
    bool highlighted =
        GetFixedCellColors(col, row, &font, bg, IsCellSelected(col, row, {}, dataColumn ? dataCol : -1), state, true);
    Fill(Canvas(), rect, bg);
    // The result tells DrawCell whether to draw the 3D frame sunken.
    return highlighted;
}

void TCustomDBGridEh::DrawCellFrame3D(const TRect& rect, bool sunken)
{
    // The light stays at the top left whichever way the cells run.
    TRect r = rect;
    // The frame is drawn unmirrored, so sunken and raised shading stay the same on a mirrored
    // grid.
    bool was = BeginUnmirrored(r);
    DrawEdge(Canvas()->Handle(), r, sunken ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
    EndUnmirrored(was);
}

bool TCustomDBGridEh::DrawIndicatorCell(int dataRow, const TRect& rect, TGridDrawState state)
{
    TCanvas* c = Canvas();
    // Rows past the data, or an inactive link, leave a plain fixed-colour cell.
    if (!FDataLink->Active() || dataRow >= DataRowCount()) {
        Fill(c, rect, FixedColor());
        return false;
    }
    bool current = RowIsCurrent(dataRow);
    bool selected = FSelection->SelectionKind() == gstAll;
    // Only multi-select grids with selected records need the row's bookmark.
    if (!selected && FOptions.Contains(dgMultiSelect) && FSelection->Rows()->Count() > 0) {
        // BeginRowRead makes the row's record the one read, so Bookmark belongs to that row.
        // EndRowRead runs on both the normal and the failing path.
        BeginRowRead(dataRow);
        try {
            selected = IsCellSelected(0, FFirstDataRow + dataRow, FDataLink->DataSet()->Bookmark(), -1);
        } catch (...) {
            EndRowRead();
            throw;
        }
        EndRowRead();
    }
    TColor face = FixedColor();
    TFont font;
    bool highlighted = GetFixedCellColors(0, FFirstDataRow + dataRow, &font, face, selected, state, true);
    Fill(c, rect, face);
    // Records which grid row holds the current record.
    if (current) FIndicatorRow = FFirstDataRow + dataRow;
    // A row that is neither current nor selected gets no image.
    if (!current && !selected) return highlighted;
    TDataSet* ds = FDataLink->DataSet();
    // The image index follows the data set's state. In browse state only the current row gets one,
    // while edit and insert give selected rows their state's image too; an inactive set gives
    // none.
    TDataSetState st = ds ? ds->State() : dsInactive;
    int image = -1;
    switch (st) {
    case dsBrowse: image = !current ? -1 : selected ? 5 : FIncSearching ? 6 : 0; break;
    case dsEdit: image = 1; break;
    case dsInsert: image = 2; break;
    case dsInactive: break;
    default: image = 0; break;
    }
    if (image < 0) return highlighted;
    TCustomImageList* images = DBGridEh::IndicatorImages();
    // The image is centred in the cell without clipping.
    int x = rect.Left + (rect.Right - rect.Left - images->Width()) / 2;
    int y = rect.Top + (rect.Bottom - rect.Top - images->Height()) / 2;
    images->Draw(c, x, y, image);
    return highlighted;
}

TCustomImageList* TCustomDBGridEh::TitleImages() const { return FTitleImages.Get(); }

void TCustomDBGridEh::SetTitleImages(TCustomImageList* v)
{
    // Setting the same list again does nothing.
    if (v == TitleImages()) return;
    FTitleImages = v;
    // FreeNotification makes the grid hear of the list's destruction.
    if (v) v->FreeNotification(this);
    Invalidate();
}

void TCustomDBGridEh::DrawSortMarker(TColumnEh* column, TRect& textRect)
{
    TColumnTitleEh* t = column->Title();
    int w = t->SortMarkerWidth();
    // A marker width below 3, or no marker, leaves the text rect untouched.
    if (w < 3 || t->SortMarker() == smNoneEh) return;
    TCanvas* c = Canvas();
    TRect m{textRect.Right - w, textRect.Top, textRect.Right, textRect.Bottom};
    // The marker's area is cut from the right of textRect, so the caption stops before it.
    // Example: right 100 and width 16 give a marker from 84 to 100 and text up to 84.
    textRect.Right = m.Left;
    // The arrow image is drawn only when the area is at least 16 wide, and its index follows the
    // sort direction.
    if (w >= 16) {
        TCustomImageList* markers = DBGridEh::SortMarkerImages();
        int y = (m.Top + m.Bottom - markers->Height()) / 2;
        markers->Draw(c, m.Left + 2, y, t->SortMarker() == smDownEh ? 0 : 1);
    }
    // The sort index number is shown only when two or more columns take part in sorting.
    if (FSortColumnList.size() >= 2) {
        c->Font()->Assign(DBGridEh::SortIndexFont());
        c->Brush()->SetStyle(bsClear);
        TRect r{m.Right - SortIndexTextWidth(t->SortIndex()) - 1, m.Top, m.Right, m.Bottom};
        c->DrawText(std::to_string(t->SortIndex()), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        c->Brush()->SetStyle(bsSolid);
    }
}

bool TCustomDBGridEh::DrawTitleCell(int dataCol, const TRect& rect, TGridDrawState state)
{
    TCanvas* c = Canvas();
    TColumnEh* col = FColumns->Items(dataCol);
    TColumnTitleEh* t = col->Title();
    TColor bg = t->Color();
    c->Font()->Assign(t->Font());
    // The handler may change the title font and background, and it runs only for columns bound to
    // a field.
    if (OnGetBtnParams && col->Field()) {
        TSortMarkerEh marker = t->SortMarker();
        OnGetBtnParams(this, col, c->Font(), bg, marker, false);
    }
    bool selected = IsCellSelected(DataToRawColumn(dataCol), 0, {}, dataCol);
    TFont titleFont;
    titleFont.Assign(c->Font());
    // Colours are worked out on a copy of the font, and the copy is put on the canvas only after
    // the sort marker.
    bool highlighted = GetFixedCellColors(DataToRawColumn(dataCol), 0, &titleFont, bg, selected, state, true);
    Fill(c, rect, bg);
    TRect tr = rect;
    // A title button held down shows pressed, its contents a pixel lower and right.
    bool down = FPressedTitleDown && FPressedTitleCol == DataToRawColumn(dataCol);
    if (down) OffsetRect(tr, 1, 1);
    DrawSortMarker(col, tr);
    // DrawSortMarker may have switched the canvas to the sort-index font, so the title font is
    // assigned again here.
    c->Font()->Assign(&titleFont);
    TCustomImageList* images = TitleImages();
    if (images && t->ImageIndex() >= 0) {
        // The image stands in for the caption, placed as the caption would be.
        TRect ir{tr.Left + 2, tr.Top, tr.Right - 2, tr.Bottom};
        DBGridEh::DrawImageClipped(images, c, t->Alignment(), 0, t->ImageIndex(), ir);
    } else if (t->Orientation() == tohVertical) {
        // Read upwards from the bottom of the cell (never turned round).
        c->Brush()->SetStyle(bsClear);
        TRect vr = tr;
        bool was = BeginUnmirrored(vr);
        DBGridEh::WriteCellTextVertical(c, vr, false, CellTextMargin(), CellTextVerticalMargin() + 2, t->Caption(),
                                        taCenter, tlBottom);
        EndUnmirrored(was);
        c->Brush()->SetStyle(bsSolid);
    } else {
        c->Brush()->SetStyle(bsClear);
        WriteText(c, tr, t->Caption(), t->Alignment(), t->EndEllipsis(), true, UseRightToLeftReading());
        c->Brush()->SetStyle(bsSolid);
    }
    // The pressed edge is drawn here only when DrawCell will not frame the cell itself. When it
    // does, the true return makes that frame sunken.
    if (down && !CellUses3DFrame(DataToRawColumn(dataCol), 0, state, rect)) {
        TRect e = rect;
        bool was = BeginUnmirrored(e);
        DrawEdge(c->Handle(), e, BDR_SUNKENOUTER, BF_RECT);
        EndUnmirrored(was);
    }
    // Returning true when pressed or highlighted makes DrawCell draw the frame sunken.
    return down || highlighted;
}

void TCustomDBGridEh::DrawMultiTitleCell(int dataCol, const TRect& rect, TGridDrawState state)
{
    TCanvas* c = Canvas();
    THeadTreeNode* leaf = LeafNode(dataCol);
    std::vector<THeadTreeNode*> chain;
    // The chain runs from the level below the root down to the leaf, top level first. The root
    // itself is never drawn.
    for (THeadTreeNode* n = leaf; n && n->ParentNode; n = n->ParentNode) chain.insert(chain.begin(), n);
    int lw = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
    TColumnEh* column = FColumns->Items(dataCol);
    HDC dc = c->Handle();
    int saved = SaveDC(dc);
    // The clip keeps each level's drawing to this cell, plus the line width below it.
    IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom + lw);
    int y = rect.Top;
    for (THeadTreeNode* n : chain) {
        bool isLeaf = n == leaf;
        // Upper levels keep their own height, and the leaf takes what is left down to the cell's
        // bottom.
        int h = isLeaf ? rect.Bottom - y : n->NodeHeight;
        // The group spans its leaves: find how far this cell lies into it.
        int before = 0;
        std::vector<TColumnEh*> leaves;
        std::function<void(THeadTreeNode*)> collect = [&](THeadTreeNode* x) {
            if (x->LeafColumn) leaves.push_back(x->LeafColumn);
            for (THeadTreeNode* ch : x->Children()) collect(ch);
        };
        collect(n);
        for (TColumnEh* lc : leaves) {
            if (lc == column) break;
            // Visible leaves before this column shift the group left by their widths plus lines.
            // Example: a leaf 50 wide before it with lw 1 puts the group's left 51 pixels before
            // the cell.
            if (lc->Visible()) before += lc->Width() + lw;
        }
        TRect g{rect.Left - before, y, rect.Left - before + n->NodeWidth, y + h};
        if (isLeaf) g = TRect{rect.Left, y, rect.Right, rect.Bottom};
        TColumnTitleEh* t = column->Title();
        Fill(c, g, t->Color());
        TRect tr = g;
        if (isLeaf) DrawSortMarker(column, tr);
        c->Font()->Assign(t->Font());
        c->Brush()->SetStyle(bsClear);
        TRect wr = tr;
        wr.Left += 2;
        wr.Right -= 2;
        UINT f = AlignFlags(isLeaf ? t->Alignment() : taCenter) | DT_WORDBREAK | DT_NOPREFIX |
                 (UseRightToLeftReading() ? DT_RTLREADING : 0);
        TRect calc = wr;
        // The wrapped caption is measured first and centred by hand, since DT_VCENTER works only
        // on single lines.
        c->DrawText(n->NodeText, calc, f | DT_CALCRECT);
        wr.Top += std::max(0, (wr.Height() - calc.Height()) / 2);
        c->DrawText(n->NodeText, wr, f);
        c->Brush()->SetStyle(bsSolid);
        if (FOptionsEh.Contains(dghFixed3D)) DrawCellFrame3D(g, false);
        // Upper levels get a line along their bottom in the same colour PaintCells uses for grid
        // lines.
        if (!isLeaf && lw > 0 && FOptions.Contains(dgRowLines))
            Fill(c, TRect{g.Left, g.Bottom - lw, g.Right + lw, g.Bottom}, Color() == clSilver ? clGray : clSilver);
        y += h;
    }
    // Restoring the saved DC state removes the clip.
    RestoreDC(dc, saved);
}

// A check box centred in the cell, as the grid suite draws its check boxes
// (shrunk to the cell when the cell is smaller).
void TCustomDBGridEh::DrawCheckBox(const TRect& rect, TCheckBoxState st)
{
    // The box shrinks to the cell when the cell is smaller than the standard size, and it is
    // always drawn enabled and not pressed.
    int w = std::min(ToolCtrlsEh::CheckBoxWidth(), rect.Width());
    int h = std::min(ToolCtrlsEh::CheckBoxHeight(), rect.Height());
    int x = (rect.Left + rect.Right - w) / 2, y = (rect.Top + rect.Bottom - h) / 2;
    DrawButtonInCell(Canvas()->Handle(), TRect{x, y, x + w, y + h}, st, true, false, FFlat, false, bdsCheckBoxEh,
                     Color());
}

void TCustomDBGridEh::DrawButtonInCell(HDC dc, const TRect& rect, TCheckBoxState state, bool enabled, bool down,
                                       bool flat, bool active, TButtonDrawStyleEh drawStyle, TColor parentColor)
{
    // Arrows and check marks look the same whichever way the cells run.
    TRect r = rect;
    // Unmirroring applies only when drawing on the grid's own canvas. Other device contexts are
    // drawn as given.
    bool was = dc == Canvas()->Handle() && BeginUnmirrored(r);
    try {
        ToolCtrlsEh::RenderButtonControl(dc, r, parentColor, drawStyle, down ? 1 : 0, flat, active, enabled, state);
    } catch (...) {
        EndUnmirrored(was);
        throw;
    }
    EndUnmirrored(was);
}

void TCustomDBGridEh::DrawCellButton(TCanvas* canvas, TEditButtonStyleEh style, TBitmap* glyph, TColor color,
                                     bool active, bool flat, const TRect& rect, TRect buttonRect)
{
    HDC dc = canvas->Handle();
    // A button that starts left of the cell, as in a narrow cell, is clipped to the cell.
    const bool clipped = buttonRect.Left < rect.Left;
    int level = 0;
    if (clipped) {
        level = SaveDC(dc);
        IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    }
    if (flat) {
        // A one-pixel separator in the cell's colour before a flat button.
        Fill(canvas, TRect{buttonRect.Left, buttonRect.Top, buttonRect.Left + 1, buttonRect.Bottom}, color);
        ++buttonRect.Left;
    }
    // Buttons of any style but glyph are drawn as standard buttons.
    if (buttonRect.Right > buttonRect.Left && style != ebsGlyphEh) {
        DrawButtonInCell(dc, buttonRect, cbUnchecked, true, false, flat, active, ToolCtrlsEh::ButtonDrawStyle(style),
                         color);
    } else if (buttonRect.Right > buttonRect.Left) {
        TRect r = buttonRect;
        bool was = canvas == Canvas() && BeginUnmirrored(r);   // the picture is never turned round
        if (flat) {
            Fill(canvas, r, clBtnFace);
            // FrameRect draws with the brush, so the brush colour gives the flat border the cell's
            // colour.
            canvas->Brush()->SetColor(color);
            canvas->FrameRect(r);
        } else {
            Fill(canvas, r, clBtnFace);
            DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_SOFT);
        }
        TRect inner = r;
        // The glyph is centred in the face inset 2 pixels and clipped there, so a large glyph
        // cannot cover the border.
        InflateRect(inner, -2, -2);
        if (glyph && !glyph->Empty() && inner.Right > inner.Left && inner.Bottom > inner.Top) {
            int gl = SaveDC(dc);
            IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
            canvas->Draw((inner.Left + inner.Right - glyph->Width()) / 2, (inner.Top + inner.Bottom - glyph->Height()) / 2,
                         glyph);
            RestoreDC(dc, gl);
        }
        EndUnmirrored(was);
    }
    // Restoring the DC state ends the clip set for a clipped button.
    if (clipped) RestoreDC(dc, level);
}

namespace {

// The size of a button drawn in a cell.
int CellButtonWidthOf(bool flat)
{
    // A flat button takes the toolkit's flat width, and any other takes the system scroll-bar
    // width.
    return flat ? ToolCtrlsEh::FlatEditButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
}

int CellButtonHeightOf(bool flat, int rowHeight)
{
    int w = CellButtonWidthOf(flat);
    // A row more than 1.5 button widths high gets the toolkit's button height; a lower row gives
    // the button the row's full height. Example: width 17 gives a limit of 26, so a 20-high row
    // gives 20.
    return rowHeight > int(std::nearbyint(w * 1.5)) ? ToolCtrlsEh::EditButtonHeightFor(w, flat) : rowHeight;
}

TEditButtonStyleEh ButtonStyleOfEditStyle(int style)
{
    // Any edit style other than ellipsis or up-down maps to a drop-down button.
    return style == esEllipsis ? ebsEllipsisEh : style == esUpDown ? ebsUpDownEh : ebsDropDownEh;
}

// One button to draw: its style, glyph (which can be null) and width, separator included.
struct TButtonBox {
    TEditButtonStyleEh Style;
    TBitmap* Glyph;
    int Width;
};

// The buttons a column shows always, at the cell's right: its own button
// first, then its visible edit buttons (none for check boxes).
// The buttons a cell's editor shows at its right; those drawn in the cell
// itself only when the column shows them always.
std::vector<TButtonBox> CellButtonBoxes(TColumnEh* column, bool flat, bool shownAlways = true)
{
    std::vector<TButtonBox> boxes;
    // With shownAlways the column must show its buttons always. Check-box columns never have
    // buttons.
    if ((shownAlways && !column->AlwaysShowEditButton()) || column->CellKind() == ckCheckboxes) return boxes;
    int own = ColumnEditStyleEh(column);
    int w = CellButtonWidthOf(flat);
    // Flat buttons take one pixel more for the separator DrawCellButton draws before each.
    int extra = flat ? 1 : 0;
    if (own != esSimple) boxes.push_back({ButtonStyleOfEditStyle(own), nullptr, w + extra});
    for (int i = 0; i < column->EditButtons()->Count(); ++i) {
        TEditButtonEh* b = column->EditButtons()->Items(i);
        if (!b->Visible()) continue;
        // A button width below 1 takes the default width.
        boxes.push_back({b->Style(), b->Glyph(), (b->Width() < 1 ? w : b->Width()) + extra});
    }
    return boxes;
}

int TotalWidth(const std::vector<TButtonBox>& boxes)
{
    int total = 0;
    for (const TButtonBox& b : boxes) total += b.Width;
    return total;
}

}  // namespace

// Counts only the buttons drawn in the cell, so it is 0 for columns that do not show them always.
int TCustomDBGridEh::CellButtonsWidth(TColumnEh* column) const { return TotalWidth(CellButtonBoxes(column, FFlat)); }

int TCustomDBGridEh::EditButtonsZoneWidth(TColumnEh* column) const
{
    // Counts the editor's buttons whether or not the column shows them always.
    return TotalWidth(CellButtonBoxes(column, FFlat, false));
}

// The buttons of a column that shows them always, at the cell's right.
// Returns the width they take (0 when the column shows none).
int TCustomDBGridEh::DrawCellButtons(TColumnEh* column, const TRect& rect, TColor background)
{
    std::vector<TButtonBox> boxes = CellButtonBoxes(column, FFlat);
    if (boxes.empty()) return 0;
    // The button height follows the default row height, but never exceeds the cell.
    int h = std::min(CellButtonHeightOf(FFlat, DefaultRowHeight()), rect.Height());
    // The buttons are right-aligned. Example: a right edge of 200 and two 17-wide buttons place
    // them at 166..183 and 183..200.
    int total = std::min(TotalWidth(boxes), rect.Width());
    if (total <= 0) return 0;
    TCanvas* c = Canvas();
    int x = rect.Right - total;
    // The whole strip is filled first, so the gaps around shorter buttons take the cell's
    // background.
    Fill(c, TRect{x, rect.Top, rect.Right, rect.Bottom}, background);
    for (const TButtonBox& b : boxes) {
        DrawCellButton(c, b.Style, b.Glyph, background, false, FFlat, rect,
                       TRect{x, rect.Top, std::min(x + b.Width, int(rect.Right)), rect.Top + h});
        x += b.Width;
    }
    return total;
}

void TCustomDBGridEh::DrawDataCell(int dataCol, int dataRow, const TRect& rect, TGridDrawState state)
{
    TCanvas* c = Canvas();
    TColumnEh* col = FColumns->Items(dataCol);
    if (!FDataLink->Active() || dataRow >= DataRowCount()) {
        Fill(c, rect, col->Color());
        return;
    }
    bool current = RowIsCurrent(dataRow);
    // These fields tell code running during this cell's drawing which record is painted and
    // whether it is the current row. DrawCellContent reads the flag for the search mark.
    FPaintActiveRecord = FDataLink->ActiveRecord();
    FPaintingCurrentRow = current;
    // Everything read between BeginRowRead and EndRowRead comes from this row's record. The catch
    // path also ends the read and clears the flag before rethrowing.
    BeginRowRead(dataRow);
    try {
        c->Font()->Assign(col->Font());
        // The cell's parameters: the column's, then the grid's and the column's handlers.
        TColCellParamsEh& p = *FCellParams;
        // The parameters are filled in order: first the column's, then the grid's GetCellParams,
        // then the column's handlers, and last GetDataCellColors. A later step overrides an
        // earlier one.
        col->FillCellParams(&p);
        p.Col = DataToRawColumn(dataCol);
        p.Row = FFirstDataRow + dataRow;
        p.State = state;
        p.Font = c->Font();
        GetCellParams(col, c->Font(), p.Background, state);
        col->DoGetCellParams(false, &p);
        TColor bg = p.Background;
        // FCellParams is a shared object reused for each cell, so DefaultDrawColumnCell later
        // reads the image and background of the cell drawn last.
        bool highlight = GetDataCellColors(dataCol, dataRow, c->Font(), bg, state);
        p.Background = bg;
        p.State = state;
        TRect cellRect = rect;
        // The first shown column of a tree starts with the node's boxes.
        if (MemTableIsTree() && !FShownColumns.empty() && col == FShownColumns.front()) {
            // The tree indent never exceeds the cell width.
            int indent = std::min(TreeIndent(), int(rect.Right - rect.Left));
            DrawTreeCell(TRect{rect.Left, rect.Top, rect.Left + indent, rect.Bottom}, col, state,
                         highlight && FOptions.Contains(dgRowSelect));
            cellRect.Left += indent;
        }
        Fill(c, cellRect, bg);
        TRect textRect = cellRect;
        // The text area shrinks by the width of any buttons drawn at the cell's right.
        textRect.Right -= DrawCellButtons(col, cellRect, bg);
        DrawCellContent(textRect, dataCol, col, p);
        // User handlers draw after the default contents, so they paint over them.
        DrawColumnCell(textRect, dataCol, col, state);
        // The focused cell of a grid that has the focus shows a focus rectangle.
        if (state.Contains(gdFocused) && !FOptions.Contains(dgRowSelect) && HasInputFocus() &&
            PaintLockCount() == 0 && IsFormActiveControl() && (!FStyle || FStyle->FocusRectVisible()) &&
            !ComponentState().Contains(csDesigning)) {
            c->Brush()->SetColor(bg);
            // The brush takes the cell's background because the focus rectangle is drawn by XOR.
            c->DrawFocusRect(rect);
        }
    } catch (...) {
        EndRowRead();
        FPaintingCurrentRow = false;
        throw;
    }
    EndRowRead();
    FPaintingCurrentRow = false;
}

void TCustomDBGridEh::DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumnEh* column,
                                            TGridDrawState state)
{
    // As the grid draws the cell: the column's text, the image and colour of the cell drawn last.
    TColCellParamsEh p;
    p.Text = column->CellDisplayText();
    p.Alignment = column->Alignment();
    p.CheckboxState = column->CellCheckState();
    p.ImageIndex = FCellParams->ImageIndex;
    p.Background = FCellParams->Background;
    p.State = state;
    TRect r = rect;
    // With dghFooter3D set, the content rect is inset one pixel on each side.
    if (FOptionsEh.Contains(dghFooter3D)) InflateRect(r, -1, -1);
    DrawCellContent(r, dataCol, column, p);
}

void TCustomDBGridEh::DrawCellContent(const TRect& rect, int dataCol, TColumnEh* column, const TColCellParamsEh& p)
{
    TCanvas* c = Canvas();
    TCustomImageList* images = column->ImageList();
    TCellKindEh kind = column->CellKind();
    // Check-box and image-key columns show only the box or the image, with no text.
    if (kind == ckCheckboxes) {
        DrawCheckBox(rect, p.CheckboxState);
        return;
    }
    if (kind == ckKeyImageList) {
        if (images) DBGridEh::DrawImageClipped(images, c, taCenter, 0, p.ImageIndex, rect);
        return;
    }
    TRect textArea = rect;
    if (images && column->ShowImageAndText()) {
        // The image in a box of its own at the left, on the column's colour.
        TRect box{rect.Left, rect.Top, std::min(int(rect.Right), rect.Left + images->Width() + 4), rect.Bottom};
        Fill(c, box, column->Color());
        DBGridEh::DrawImageClipped(images, c, taCenter, 0, p.ImageIndex, box);
        // The fill above set the brush to the column's colour, so it is set back to the cell's
        // background.
        c->Brush()->SetColor(p.Background);
        textArea.Left = box.Right + 1;
    }
    const std::string& text = p.Text;
    const int dx = CellTextMargin(), dy = CellTextVerticalMargin();
    // Word wrap applies only when the default row is tall enough for more than one line of the
    // column's font.
    bool wrap = column->WordWrap() && RowHoldsSeveralLines(column->Font());
    WriteCellTextMirrored(c, textArea, false, dx, dy, text, p.Alignment, column->Layout(), wrap,
                          column->EndEllipsis());
    // The text an incremental search matched shows marked, where it stands in the cell.
    if (FIncSearching && !FIncSearchText.empty() && dataCol == SelectedIndex() && PaintLockCount() == 0 &&
        FPaintingCurrentRow && (Focused() || FOptions.Contains(dgAlwaysShowSelection)) &&
        text.compare(0, FIncSearchText.size(), FIncSearchText) == 0)
        DrawIncSearchMark(textArea, text, p.Alignment, column->Layout(), column->EndEllipsis());
}

void TCustomDBGridEh::DrawIncSearchMark(const TRect& rect, const std::string& text, TAlignment alignment,
                                        TTextLayout layout, bool endEllipsis)
{
    TCanvas* c = Canvas();
    const int dx = CellTextMargin(), dy = CellTextVerticalMargin();
    const bool rtl = UseRightToLeftReading();
    // The line lies where WriteCellTextMirrored put it: on the mirrored
    // canvas written unmirrored with its sides exchanged, and read in the
    // grid's order, so the matched start may lie at either end of it.
    TRect r = rect;
    bool was = BeginUnmirrored(r);
    if (was) alignment = Exchanged(alignment);
    try {
        // A text cut short with dots keeps the mark on what is left of it.
        const std::string shown = endEllipsis ? DBGridEh::ShortenTextToWidth(text, c, r.Width() - dx) : text;
        int marked = int(FIncSearchText.size());
        // A shortened text marks no more bytes than precede its dots. Example: "Anderson" shown as
        // "An..." with search text "And" marks 2 bytes.
        if (shown != text) marked = std::min(marked, int(shown.size()) - 3);
        const int all = DBGridEh::MeasureTextWidth(c, shown), th = c->TextHeight(shown);
        // The line's left edge follows WriteCellText's single-line placement: dx in from the left,
        // 3 from the right, or centred.
        const int left = alignment == taLeftJustify    ? r.Left + dx
                         : alignment == taRightJustify ? r.Right - 3 - all
                                                       : r.Left + (r.Width() - all) / 2;
        const TRect line{left, SingleLineTop(r, dy, th, layout), left + all, SingleLineTop(r, dy, th, layout) + th};
        HDC dc = c->Handle();
        // GetTextRangeSpans gives the x-ranges from the line's start that the marked bytes cover.
        // With right-to-left reading there may be several ranges.
        for (auto [from, to] : GetTextRangeSpans(dc, shown, 0, marked, rtl)) {
            // Each range is cut to the cell and kept 1 pixel inside its top and bottom.
            TRect m{std::max(left + from, int(r.Left)), r.Top + 1, std::min(left + to, int(r.Right)), r.Bottom - 1};
            if (m.Right <= m.Left) continue;
            Fill(c, m, DBGridEh::IncSearchColor);
            // The line again in the search colours, seen only inside the mark.
            int level = SaveDC(dc);
            IntersectClipRect(dc, m.Left, m.Top, m.Right, m.Bottom);
            c->Font()->SetColor(DBGridEh::IncSearchFontColor);
            c->Brush()->SetStyle(bsClear);
            // The text is redrawn in the search colours, clipped to the mark.
            TRect t = line;
            c->DrawText(shown, t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | (rtl ? DT_RTLREADING : 0));
            c->Brush()->SetStyle(bsSolid);
            RestoreDC(dc, level);
        }
    } catch (...) {
        EndUnmirrored(was);
        throw;
    }
    EndUnmirrored(was);
}

bool TCustomDBGridEh::RowHoldsSeveralLines(TFont* font)
{
    // Example: a row 18 high, text 13 high and a margin of 2 gives 18 > 15, so wrapping is
    // allowed.
    return DefaultRowHeight() > TextHeightOf(font) + FTextVerticalMargin;
}

void TCustomDBGridEh::DrawColumnCell(const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state)
{
    // OnDrawDataCell fires only for default columns, while OnDrawColumnCell fires for every data
    // cell.
    if (FColumns->ColumnsState() == cssDefault && OnDrawDataCell) OnDrawDataCell(this, rect, column->Field(), state);
    if (OnDrawColumnCell) OnDrawColumnCell(this, rect, dataCol, column, state);
}

bool TCustomDBGridEh::DrawFooterCell(int dataCol, int footerRow, int row, const TRect& rect, TGridDrawState state)
{
    TCanvas* c = Canvas();
    TColumnEh* col = FColumns->Items(dataCol);
    TColumnFooterEh* f = col->FooterForRow(footerRow);
    TColor bg = f->Color();
    TAlignment a = f->Alignment();
    std::string text = FooterValueText(col, footerRow);
    c->Font()->Assign(f->Font());
    // The handler may change the footer's font, background, alignment and text before drawing.
    if (OnGetFooterParams) OnGetFooterParams(this, dataCol, footerRow, col, c->Font(), bg, a, state, text);
    const int raw = DataToRawColumn(dataCol);
    bool highlighted = GetFixedCellColors(raw, row, c->Font(), bg, IsCellSelected(raw, row, {}, dataCol), state, false);
    Fill(c, rect, bg);
    // Footer text is never cut short with dots, and it wraps only when the footer asks for it and
    // the row holds several lines.
    WriteCellTextMirrored(c, rect, false, CellTextMargin(), CellTextVerticalMargin(), text, a, col->Layout(),
                          f->WordWrap() && RowHoldsSeveralLines(f->Font()), false);
    // OnDrawFooterCell runs after the text, so it can paint over it.
    if (OnDrawFooterCell) OnDrawFooterCell(this, dataCol, footerRow, col, rect, state);
    return highlighted;
}
