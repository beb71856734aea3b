/*
 * Lays report views into one grid of cells for table-like exports. AddObject turns each view into
 * an object that points at a shared, deduplicated style, and records its left, right, top and
 * bottom edges as candidate column and row boundaries. AddPage records where a page ends and
 * shifts objects added later down by the height reached so far. Prepare then merges close
 * boundaries, cuts wide gaps, gives each object a rectangle of cells, fills the cell table so
 * later objects cover earlier ones, splits partly covered objects into pieces, and can drop
 * doubled frame edges. Until Prepare sets the counts, Cell answers -1 everywhere.
 */
#include "frxExportMatrix.h"

#include "Graphics.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxDrawText.h"

#include <algorithm>
#include <cmath>

// ---- style and object ------------------------------------------------------------------------

TfrxIEMStyle::TfrxIEMStyle() : Font(std::make_unique<TfrxFont>()) {}
TfrxIEMStyle::~TfrxIEMStyle() = default;

// Copies every field, the font through Font->Assign, so each style keeps its own font object and
// later changes to one style's font leave the source alone.
void TfrxIEMStyle::Assign(const TfrxIEMStyle& s)
{
    Font->Assign(s.Font.get());
    LineSpacing = s.LineSpacing;
    VAlign = s.VAlign;
    HAlign = s.HAlign;
    FrameTyp = s.FrameTyp;
    FrameWidth = s.FrameWidth;
    FrameColor = s.FrameColor;
    FrameStyle = s.FrameStyle;
    Color = s.Color;
    Rotation = s.Rotation;
    GapX = s.GapX;
    GapY = s.GapY;
}

// AddStyle uses this to deduplicate, so two styles that differ only in character set share one
// index, and the first one's character set is the one kept.
bool TfrxIEMStyle::IsEqual(const TfrxIEMStyle& o) const
{
    // The font's character set does not take part.
    return Font->Color() == o.Font->Color() && Font->Name() == o.Font->Name() && Font->Size() == o.Font->Size() &&
           Font->Style() == o.Font->Style() && LineSpacing == o.LineSpacing && GapX == o.GapX && GapY == o.GapY &&
           HAlign == o.HAlign && VAlign == o.VAlign && FrameTyp == o.FrameTyp && FrameWidth == o.FrameWidth &&
           FrameColor == o.FrameColor && FrameStyle == o.FrameStyle && Rotation == o.Rotation && Color == o.Color;
}

TfrxIEMObject::TfrxIEMObject() : Memo(std::make_unique<TStringList>()) {}
TfrxIEMObject::~TfrxIEMObject() = default;

std::string TfrxIEMObject::Text() const { return Memo->Text(); }

// ---- matrix ----------------------------------------------------------------------------------------

TfrxIEMatrix::TfrxIEMatrix() = default;
TfrxIEMatrix::~TfrxIEMatrix() { Clear(); }

// Drops objects, styles, boundaries, pages and cells. The options and the extents FMaxWidth,
// FMaxHeight, FMinLeft and FMinTop are left as they are.
void TfrxIEMatrix::Clear()
{
    FObjects.clear();
    FStyles.clear();
    FXPos.clear();
    FYPos.clear();
    FPages.clear();
    FCells.clear();
    FColCount = FRowCount = 0;
    FPageOffset = 0;
}

// A linear search over all styles. When an equal style exists, the passed one is destroyed on
// return, so callers must not keep a pointer into it. Indexes stay stable because styles are only
// appended until Clear.
int TfrxIEMatrix::AddStyle(std::unique_ptr<TfrxIEMStyle> style)
{
    for (size_t i = 0; i < FStyles.size(); ++i)
        if (FStyles[i]->IsEqual(*style)) return int(i);
    FStyles.push_back(std::move(style));
    return int(FStyles.size()) - 1;
}

// Only a memo with a solid or clear brush counts as text. A rotated memo also counts, unless
// RotatedAsImage is set. Anything else that reaches AddObject is drawn as an image.
bool TfrxIEMatrix::IsTextMemo(TfrxView* view) const
{
    auto* m = DynamicCast<TfrxCustomMemoView>(view);
    return m && (m->BrushStyle == frxEnums::bsSolid || m->BrushStyle == frxEnums::bsClear) &&
           !(m->Rotation() != 0 && RotatedAsImage);
}

namespace {
// Only a line view with zero width or zero height counts, so a diagonal line is drawn into an
// image instead.
bool IsLine(TfrxView* v) { return DynamicCast<TfrxCustomLineView>(v) && (v->Width() == 0 || v->Height() == 0); }
// A negative width or height becomes positive, the left or top edge moving by it.
void MakeExtentsPositive(TfrxIEMObject& o)
{
    if (o.Width < 0) {
        o.Left += o.Width;
        o.Width = -o.Width;
    }
    if (o.Height < 0) {
        o.Top += o.Height;
        o.Height = -o.Height;
    }
}
bool IsRectangle(TfrxView* v)
{
    auto* s = DynamicCast<TfrxShapeView>(v);
    return s && s->Shape == skRectangle;
}
}  // namespace

// Returns the index of the view's style in FStyles, or -1 for a rectangle shape, which leaves the
// object without a style.
int TfrxIEMatrix::StyleOf(TfrxView* view)
{
    auto style = std::make_unique<TfrxIEMStyle>();
    if (IsTextMemo(view)) {
        auto* m = static_cast<TfrxCustomMemoView*>(view);
        TfrxHighlight* h = m->Highlight();
        // An active highlight that has a font replaces both the memo's font and its fill color.
        if (h->Active && h->Font()) {
            style->Font->Assign(h->Font());
            style->Color = h->Color;
        } else {
            style->Font->Assign(m->Font());
            style->Color = m->Color;
        }
        style->HAlign = m->HAlign;
        style->VAlign = m->VAlign;
        style->LineSpacing = m->LineSpacing;
        style->GapX = m->GapX;
        style->GapY = m->GapY;
        style->Rotation = m->Rotation();
        style->FrameTyp = view->Frame()->Typ;
        style->FrameWidth = float(view->Frame()->Width);
        style->FrameColor = view->Frame()->Color;
        style->FrameStyle = view->Frame()->Style;
    } else if (IsLine(view)) {
        style->Color = view->Color;
        TfrxFrameTypes t;
        // A vertical line (zero width) is kept as a left frame edge and a horizontal one as a top
        // edge, so the exporter draws it as a cell border.
        if (view->Width() == 0)
            t.Include(ftLeft);
        else
            t.Include(ftTop);
        style->FrameTyp = t;
        style->FrameWidth = float(view->Frame()->Width);
        style->FrameColor = view->Frame()->Color;
        style->FrameStyle = view->Frame()->Style;
        style->Font->SetName("Arial");
        style->Font->SetSize(1);
    } else if (IsRectangle(view)) {
        return -1;
    } else {
        style->Font->Assign(view->Font());
        style->Color = view->Color;
    }
    return AddStyle(std::move(style));
}

// Only the last 100 values are searched, so exact duplicates further back are appended again. For
// example, with 250 values it checks indexes 249 down to 150.
void TfrxIEMatrix::AddPos(std::vector<double>& list, double value)
{
    const size_t from = list.size() > 100 ? list.size() - 100 : 0;
    for (size_t i = list.size(); i-- > from;)
        if (list[i] == value) return;
    list.push_back(value);
}

void TfrxIEMatrix::AddObject(TfrxView* view)
{
    const bool text = IsTextMemo(view);
    // A rectangle never becomes an object of its own; it is rebuilt as other views and passed back
    // through AddObject.
    if (!text && !IsLine(view) && IsRectangle(view)) {
        // A rectangle becomes its four edges, or one framed empty text when filled.
        const double l = view->AbsLeft(), t = view->AbsTop(), w = view->Width(), h = view->Height();
        if (view->Color == clNone) {
            // The four edges as zero-height or zero-width lines: top, left, bottom, right. With
            // l=10, t=20, w=100, h=50 they are (10,20,100,0), (10,20,0,50), (10,70,100,0) and
            // (110,20,0,50). Each line takes the IsLine path and keeps the rectangle's frame
            // width, color and style.
            const double edges[4][4] = {{l, t, w, 0}, {l, t, 0, h}, {l, t + h, w, 0}, {l + w, t, 0, h}};
            for (const auto& e : edges) {
                TfrxCustomLineView line(nullptr);
                line.SetFrame(view->Frame());
                line.SetBounds(e[0], e[1], e[2], e[3]);
                AddObject(&line);
            }
        } else {
            // A filled rectangle becomes a memo with no text, all four frame sides and a 1-point
            // font, carrying the rectangle's frame and fill color.
            TfrxCustomMemoView m(nullptr);
            m.SetFrame(view->Frame());
            TfrxFrameTypes all;
            all.Include(ftLeft);
            all.Include(ftRight);
            all.Include(ftTop);
            all.Include(ftBottom);
            m.Frame()->Typ = all;
            m.Color = view->Color;
            m.Font()->SetSize(1);
            m.SetBounds(l, t, w, h);
            AddObject(&m);
        }
        return;
    }
    auto obj = std::make_unique<TfrxIEMObject>();
    obj->StyleIndex = StyleOf(view);
    // The pointer addresses the style object itself, not its vector slot, so it stays valid as
    // FStyles grows.
    obj->Style = obj->StyleIndex >= 0 ? FStyles[size_t(obj->StyleIndex)].get() : nullptr;
    obj->URL = view->URL;
    const double absLeft = view->AbsLeft(), absTop = view->AbsTop();
    // A negative position is clamped to 0 without shortening the width. The top is shifted by
    // FPageOffset so that pages stack downwards.
    obj->Left = absLeft >= 0 ? absLeft : 0;
    obj->Top = absTop >= 0 ? absTop + FPageOffset : FPageOffset;
    obj->Width = view->Width();
    obj->Height = view->Height();
    if (text) {
        auto* m = static_cast<TfrxCustomMemoView*>(view);
        // The lines as the preview shows them (the page count put in, broken
        // where drawing breaks them, what falls outside the memo left out);
        // without StripTags the memo's own lines, markup and all.
        if (StripTags)
            obj->Memo->SetText(m->ShownText().Text());
        else
            obj->Memo->SetText(m->GetComponentText());
        obj->IsText = true;
        obj->FormatKind = m->DisplayFormat()->Kind;
        obj->FormatStr = m->DisplayFormat()->FormatStr;
        obj->DecimalSeparator = m->DisplayFormat()->DecimalSeparator;
        obj->FullText = m->Text();
    } else if (IsLine(view)) {
        obj->IsText = true;
        MakeExtentsPositive(*obj);
        // A line gets a thickness of Tolerance, or 1 if Tolerance is below 1, so its two edges
        // survive MergePositions. With Tolerance 2, a horizontal line at 50 gives boundaries 50
        // and 52; 2 > 2 is false, so both are kept and the line gets its own row.
        const double thin = Tolerance >= 1 ? Tolerance : 1;
        if (obj->Width == 0) obj->Width = thin;
        if (obj->Height == 0) obj->Height = thin;
    } else {
        obj->IsText = false;
        // An image area is one unit larger than the view. Its bitmap is the rounded size plus 1,
        // capped at 20000 pixels per side, and is filled white before drawing.
        obj->Width = view->Width() + 1;
        obj->Height = view->Height() + 1;
        if (Round(obj->Width) == 0) obj->Width = 1;
        if (Round(obj->Height) == 0) obj->Height = 1;
        MakeExtentsPositive(*obj);
        const int bw = int(std::min<int64_t>(Round(obj->Width) + 1, 20000));
        const int bh = int(std::min<int64_t>(Round(obj->Height) + 1, 20000));
        obj->Image = std::make_unique<TBitmap>(bw, bh);
        obj->Image->SetPixelFormat(pf24bit);
        TCanvas* c = obj->Image->Canvas();
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, bw, bh));
        // The offsets 1 - absLeft and 1 - absTop move the view from its page position to the
        // bitmap's own coordinates.
        view->Draw(c, 1, 1, 1 - absLeft, 1 - absTop);
        obj->Image->FinishDrawing();
    }
    // Extents across all pages. FMinLeft and FMinTop start at 99999, and Prepare uses them only
    // when CropFillArea is set.
    FMaxHeight = std::max(FMaxHeight, obj->Top + obj->Height);
    FMaxWidth = std::max(FMaxWidth, obj->Left + obj->Width);
    FMinLeft = std::min(FMinLeft, obj->Left);
    FMinTop = std::min(FMinTop, obj->Top);
    AddPos(FXPos, obj->Left);
    AddPos(FXPos, obj->Left + obj->Width);
    AddPos(FYPos, obj->Top);
    AddPos(FYPos, obj->Top + obj->Height);
    auto entry = std::make_unique<TfrxIEMObjectList>();
    entry->Obj = std::move(obj);
    FObjects.push_back(std::move(entry));
}

// Objects added after this call land below the lowest bottom reached so far, and PageEnd records
// that height. The struct stores bottom before right, the reverse of the parameter order.
void TfrxIEMatrix::AddPage(int orientation, double width, double height, double leftMargin, double topMargin,
                           double rightMargin, double bottomMargin)
{
    FPageOffset = FMaxHeight;
    FPages.push_back({FMaxHeight, orientation, width, height, leftMargin, topMargin, bottomMargin, rightMargin});
}

// Sorts the boundaries, then erases the earlier of any two that are closer than Tolerance. With
// Tolerance 1, [10, 10.6, 11.2] becomes [10.6, 11.2] and then [11.2], so close runs collapse onto
// their last value.
void TfrxIEMatrix::MergePositions(std::vector<double>& list, double maxCell)
{
    std::sort(list.begin(), list.end());
    for (size_t i = 0; i + 1 < list.size();) {
        if (Tolerance > list[i + 1] - list[i])
            list.erase(list.begin() + long(i));   // the later boundary survives
        else
            ++i;
    }
    // A gap wider than maxCell is cut every maxCell units. With maxCell 20, the gap from 0 to 50
    // gets trunc(2.5) = 2 new boundaries, 20 and 40. The loop bound n stays fixed, so added values
    // are not scanned again, and each gap is capped at 1000000 pieces.
    if (maxCell > 0) {
        const size_t n = list.size();
        bool added = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            const double gap = list[i + 1] - list[i];
            if (gap > maxCell) {
                const int64_t pieces = int64_t(std::trunc(gap / maxCell));
                for (int64_t k = 1; k <= pieces && k < 1000000; ++k) {
                    list.push_back(list[i] + double(k) * maxCell);
                    added = true;
                }
            }
        }
        if (added) std::sort(list.begin(), list.end());
    }
}

namespace {
// The first boundary >= value, and the count of boundaries walked to reach end.
void Span(const std::vector<double>& list, double start, double end, int& index, int& span)
{
    // If the start was merged away, this finds the next boundary up. If the start is past every
    // boundary, the index equals the list size and FillCells marks no cells for the object.
    index = int(std::lower_bound(list.begin(), list.end(), start) - list.begin());
    span = 0;
    // With boundaries [0,10,20,30], start 10 and end 30, the index is 1. Stepping to 20 makes the
    // span 1, and stepping to 30 makes it 2 and stops.
    for (size_t i = size_t(index) + 1; i < list.size(); ++i) {
        ++span;
        if (list[i] >= end) break;
    }
    if (span == 0) span = 1;
}
}  // namespace

// Must run after MergePositions, because indexes refer to the final sorted boundary lists.
void TfrxIEMatrix::Locate()
{
    for (auto& e : FObjects) {
        Span(FXPos, e->Obj->Left, e->Obj->Left + e->Obj->Width, e->Column, e->ColSpan);
        Span(FYPos, e->Obj->Top, e->Obj->Top + e->Obj->Height, e->Row, e->RowSpan);
    }
}

// Cells are stored row-major at col + row * FColCount. The result is -1 both for an empty cell and
// for any position outside the grid.
int TfrxIEMatrix::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return -1;
    return FCells[size_t(col) + size_t(row) * size_t(FColCount)];
}

void TfrxIEMatrix::SetStyleOf(TfrxIEMObject* obj, std::unique_ptr<TfrxIEMStyle> style)
{
    obj->StyleIndex = AddStyle(std::move(style));
    obj->Style = FStyles[size_t(obj->StyleIndex)].get();
}

// Objects are written in list order, so a later object overwrites an earlier one wherever they
// overlap.
void TfrxIEMatrix::FillCells()
{
    FCells.assign(size_t(FColCount) * size_t(FRowCount), -1);
    for (size_t i = 0; i < FObjects.size(); ++i) {
        TfrxIEMObjectList& e = *FObjects[i];
        TfrxIEMObject* o = e.Obj.get();
        // A transparent object takes the fill color of the object already in its top-left cell,
        // unless that color equals its font color, which would hide the text. A new style is made,
        // so the shared original stays unchanged.
        if (o->Style && o->Style->Color == clNone) {
            const int under = Cell(e.Column, e.Row);
            if (under >= 0) {
                TfrxIEMObject* u = FObjects[size_t(under)]->Obj.get();
                const TColor c = u->Style ? u->Style->Color : clNone;
                if (c != clNone && c != o->Style->Font->Color()) {
                    auto s = std::make_unique<TfrxIEMStyle>();
                    s->Assign(*o->Style);
                    s->Color = c;
                    SetStyleOf(o, std::move(s));
                }
            }
        }
        for (int r = e.Row; r < e.Row + e.RowSpan && r < FRowCount; ++r)
            for (int c = e.Column; c < e.Column + e.ColSpan && c < FColCount; ++c)
                FCells[size_t(c) + size_t(r) * size_t(FColCount)] = int(i);
    }
}

// dx is the run of equal cells to the right. dy counts rows downward while all dx cells still
// match. The cell at (col, row) must hold an object, because off-grid cells also read -1 and the
// first loop would then never stop.
void TfrxIEMatrix::FindRun(int col, int row, int& dx, int& dy) const
{
    const int a = Cell(col, row);
    dx = 0;
    while (Cell(col + dx, row) == a) ++dx;
    dy = 0;
    for (int r = row; r < FRowCount && Cell(col, r) == a; ++r) {
        int run = 0;
        while (run < dx && Cell(col + run, r) == a) ++run;
        if (run < dx) break;
        ++dy;
    }
}

// Scans cells row-major. At the first visible cell of each unplaced object, it either confirms the
// object's whole rectangle or cuts a piece covering the rectangle found by FindRun.
void TfrxIEMatrix::SplitObjects()
{
    for (int row = 0; row < FRowCount; ++row) {
        for (int col = 0; col < FColCount; ++col) {
            const int index = Cell(col, row);
            if (index < 0 || FObjects[size_t(index)]->Placed) continue;
            int dx, dy;
            FindRun(col, row, dx, dy);
            // e and src refer to heap objects, not vector slots, so they stay valid when a piece
            // is pushed onto FObjects below.
            TfrxIEMObjectList& e = *FObjects[size_t(index)];
            if (e.Column == col && e.Row == row && e.ColSpan == dx && e.RowSpan == dy) {
                e.Placed = true;
                continue;
            }
            TfrxIEMObject* src = e.Obj.get();
            auto piece = std::make_unique<TfrxIEMObject>();
            piece->StyleIndex = src->StyleIndex;
            piece->Style = src->Style;
            piece->Left = GetXPos(col);
            piece->Top = GetYPos(row);
            piece->Width = GetXPos(col + dx) - piece->Left;
            piece->Height = GetYPos(row + dy) - piece->Top;
            piece->Parent = src;
            piece->URL = src->URL;
            // The first piece whose top and left leave more than a third of the source below and
            // to the right takes the text, image and format. For a source at top 0 with height 90,
            // a piece at top 50 leaves 40 > 30 and takes them; one at top 70 leaves 20 and does
            // not. After the move, the source is an empty text box, so any later pieces are empty
            // too.
            if (src->Top + src->Height - piece->Top > src->Height / 3 &&
                src->Left + src->Width - piece->Left > src->Width / 3) {
                piece->Image = std::move(src->Image);
                piece->IsText = src->IsText;
                piece->Memo->Assign(src->Memo.get());
                piece->FormatKind = src->FormatKind;
                piece->FormatStr = src->FormatStr;
                piece->DecimalSeparator = src->DecimalSeparator;
                piece->FullText = std::move(src->FullText);
                src->Memo->Clear();
                src->FullText.clear();
                src->IsText = true;
            }
            // A piece keeps a frame side only where its edge lies on the matching edge of the
            // source.
            if (src->Style && piece->Style) {
                TfrxFrameTypes sides;
                const TfrxFrameTypes f = src->Style->FrameTyp;
                if (f.Contains(ftTop) && piece->Top == src->Top) sides.Include(ftTop);
                if (f.Contains(ftLeft) && piece->Left == src->Left) sides.Include(ftLeft);
                if (f.Contains(ftBottom) && piece->Top + piece->Height == src->Top + src->Height)
                    sides.Include(ftBottom);
                if (f.Contains(ftRight) && piece->Left + piece->Width == src->Left + src->Width)
                    sides.Include(ftRight);
                if (!(sides == piece->Style->FrameTyp)) {
                    auto s = std::make_unique<TfrxIEMStyle>();
                    s->Assign(*src->Style);
                    s->FrameTyp = sides;
                    SetStyleOf(piece.get(), std::move(s));
                }
            }
            auto entry = std::make_unique<TfrxIEMObjectList>();
            entry->Obj = std::move(piece);
            entry->Column = col;
            entry->Row = row;
            entry->ColSpan = dx;
            entry->RowSpan = dy;
            entry->Placed = true;
            const int newIndex = int(FObjects.size());
            FObjects.push_back(std::move(entry));
            // Renumbering the piece's cells makes the scan skip them as placed. Otherwise they
            // would still point at the unplaced source and be cut again.
            for (int r = row; r < row + dy; ++r)
                for (int c = col; c < col + dx; ++c) {
                    int& cell = FCells[size_t(c) + size_t(r) * size_t(FColCount)];
                    if (cell == index) cell = newIndex;
                }
        }
    }
}

// Drops a top edge when the object above has a bottom edge of the same width and color, and a left
// edge when the object to the left has a matching right edge. Each shared border is then drawn
// once, by the upper or left object.
void TfrxIEMatrix::DoOptimizeFrames()
{
    for (int row = 0; row < FRowCount; ++row)
        for (int col = 0; col < FColCount; ++col) {
            TfrxIEMObject* o = GetObject(col, row);
            if (!o || !o->Style) continue;
            TfrxFrameTypes sides = o->Style->FrameTyp;
            if (sides.Contains(ftTop) && row > 0) {
                TfrxIEMObject* a = GetObject(col, row - 1);
                if (a && a != o && a->Style && a->Style->FrameTyp.Contains(ftBottom) &&
                    a->Style->FrameWidth == o->Style->FrameWidth && a->Style->FrameColor == o->Style->FrameColor)
                    sides.Exclude(ftTop);
            }
            if (sides.Contains(ftLeft) && col > 0) {
                TfrxIEMObject* l = GetObject(col - 1, row);
                if (l && l != o && l->Style && l->Style->FrameTyp.Contains(ftRight) &&
                    l->Style->FrameWidth == o->Style->FrameWidth && l->Style->FrameColor == o->Style->FrameColor)
                    sides.Exclude(ftLeft);
            }
            if (!(sides == o->Style->FrameTyp)) {
                auto s = std::make_unique<TfrxIEMStyle>();
                s->Assign(*o->Style);
                s->FrameTyp = sides;
                SetStyleOf(o, std::move(s));
            }
        }
}

void TfrxIEMatrix::Prepare()
{
    // The fill object goes to the front so every real object overwrites it in FillCells. It has a
    // white fill and no frame, and adding 0 to both boundary lists makes it start at the origin.
    if (FillArea) {
        auto style = std::make_unique<TfrxIEMStyle>();
        style->Color = clWhite;
        const int n = AddStyle(std::move(style));
        auto obj = std::make_unique<TfrxIEMObject>();
        obj->StyleIndex = n;
        obj->Style = FStyles[size_t(n)].get();
        obj->Left = CropFillArea ? FMinLeft : 0;
        obj->Top = CropFillArea ? FMinTop : 0;
        obj->Width = FMaxWidth;
        obj->Height = FMaxHeight;
        AddPos(FXPos, 0);
        AddPos(FYPos, 0);
        auto entry = std::make_unique<TfrxIEMObjectList>();
        entry->Obj = std::move(obj);
        FObjects.insert(FObjects.begin(), std::move(entry));
    }
    // The order matters: boundaries must be final before Locate, the counts come from the merged
    // list sizes, and FillCells must run before SplitObjects reads the cells.
    MergePositions(FXPos, MaxCellWidth);
    MergePositions(FYPos, MaxCellHeight);
    Locate();
    FColCount = int(FXPos.size());
    FRowCount = int(FYPos.size());
    FillCells();
    SplitObjects();
    if (OptimizeFrames) DoOptimizeFrames();
}

TfrxIEMObject* TfrxIEMatrix::GetObject(int col, int row) const
{
    const int i = Cell(col, row);
    return i < 0 ? nullptr : FObjects[size_t(i)]->Obj.get();
}

TfrxIEMObject* TfrxIEMatrix::GetObjectById(int index) const
{
    return index >= 0 && index < int(FObjects.size()) ? FObjects[size_t(index)]->Obj.get() : nullptr;
}

// All four outputs are 0 for an index outside the object list.
void TfrxIEMatrix::GetObjectPos(int index, int& col, int& row, int& colSpan, int& rowSpan) const
{
    col = row = colSpan = rowSpan = 0;
    if (index < 0 || index >= int(FObjects.size())) return;
    const TfrxIEMObjectList& e = *FObjects[size_t(index)];
    col = e.Column;
    row = e.Row;
    colSpan = e.ColSpan;
    rowSpan = e.RowSpan;
}

// Returns 0 for an index outside the boundary list; SplitObjects uses these values for piece
// edges.
double TfrxIEMatrix::GetXPos(int index) const
{
    return index >= 0 && index < int(FXPos.size()) ? FXPos[size_t(index)] : 0;
}
double TfrxIEMatrix::GetYPos(int index) const
{
    return index >= 0 && index < int(FYPos.size()) ? FYPos[size_t(index)] : 0;
}
TfrxIEMStyle* TfrxIEMatrix::GetStyleById(int index) const
{
    return index >= 0 && index < int(FStyles.size()) ? FStyles[size_t(index)].get() : nullptr;
}

namespace frxExportMatrix {

// Ignores a null matrix, anything that is not a view, and the view named "_pagebackground". Views
// other than memos are added only when pictures is true.
void AddFilteredObject(TfrxIEMatrix* matrix, TfrxComponent* obj, bool pictures)
{
    auto* view = DynamicCast<TfrxView>(obj);
    if (!view || !matrix || view->Name() == "_pagebackground") return;
    if (DynamicCast<TfrxCustomMemoView>(view) || pictures) matrix->AddObject(view);
}

// Does nothing when matrix is null, but page must not be null.
void AddReportPage(TfrxIEMatrix* matrix, TfrxReportPage* page)
{
    if (matrix)
        matrix->AddPage(page->Orientation(), page->Width(), page->Height(), page->LeftMargin, page->TopMargin,
                        page->RightMargin, page->BottomMargin);
}

}  // namespace frxExportMatrix

// Each generated getter returns 0 for a page number outside FPages. GetPageBreak returns the
// stacked height at the moment AddPage ran.
#define QZ_PAGE_FIELD(Name, Field, Type)                                                      \
    Type TfrxIEMatrix::Name(int page) const                                                   \
    {                                                                                         \
        return page >= 0 && page < int(FPages.size()) ? FPages[size_t(page)].Field : Type(0); \
    }
QZ_PAGE_FIELD(GetPageBreak, PageEnd, double)
QZ_PAGE_FIELD(GetPageWidth, Width, double)
QZ_PAGE_FIELD(GetPageHeight, Height, double)
QZ_PAGE_FIELD(GetPageLeftMargin, LeftMargin, double)
QZ_PAGE_FIELD(GetPageTopMargin, TopMargin, double)
QZ_PAGE_FIELD(GetPageRightMargin, RightMargin, double)
QZ_PAGE_FIELD(GetPageBottomMargin, BottomMargin, double)
QZ_PAGE_FIELD(GetPageOrientation, Orientation, int)
#undef QZ_PAGE_FIELD
