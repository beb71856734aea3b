// Fonts, pens, brushes, region objects, the canvas, bitmaps, icons and
// pictures.
#include "QzGuiPrivate.h"
#include "QzPropsPrivate.h"
#include "Metafile.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QFontMetrics>

#include <algorithm>
#include <map>

using namespace qzgui;

QZ_CLASS_IMPL(TGraphicsObject, TPersistent)
QZ_CLASS_IMPL_PROPS(TFont, TGraphicsObject, qzgui::DefineFontProps)
QZ_CLASS_IMPL_PROPS(TPen, TGraphicsObject, qzgui::DefinePenProps)
QZ_CLASS_IMPL_PROPS(TBrush, TGraphicsObject, qzgui::DefineBrushProps)
QZ_CLASS_IMPL_PROPS(TCanvas, TPersistent, qzgui::DefineCanvasProps)
QZ_CLASS_IMPL(TGraphic, TInterfacedPersistent)
QZ_CLASS_IMPL(TBitmap, TGraphic)
QZ_CLASS_IMPL(TIcon, TGraphic)
QZ_CLASS_IMPL(TPicture, TInterfacedPersistent)

void TGraphicsObject::Changed()
{
    if (OnChange) OnChange(this);
}

// ---- TFont -------------------------------------------------------------------------

TFont::TFont() : FName(DefaultFontName), FHeight(DefaultFontHeight), FColor(clWindowText) {}

// Copies every field except FPixelsPerInch, so the target keeps its own scale, and Size() can
// differ between two fonts with the same Height. A single Changed follows the whole copy rather
// than one per field. A source of any other class goes to the base Assign.
void TFont::Assign(TPersistent* source)
{
    if (auto* f = DynamicCast<TFont>(source)) {
        FName = f->FName;
        FHeight = f->FHeight;
        FColor = f->FColor;
        FStyle = f->FStyle;
        FCharset = f->FCharset;
        FPitch = f->FPitch;
        FOrientation = f->FOrientation;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TFont::SetName(const std::string& v)
{
    // An empty name is ignored, so the font always keeps a name. Setting the name it already has
    // fires no change.
    if (v.empty() || v == FName) return;
    FName = v;
    Changed();
}
void TFont::SetHeight(int v)
{
    if (v == FHeight) return;
    FHeight = v;
    Changed();
}
// Points come from the pixel height, negated. With the default Height of -12 at 96 pixels per
// inch: MulDiv(-12, 72, 96) = -9, negated to 9 points. A positive Height gives a negative Size.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
// The inverse of Size: 9 points at 96 pixels per inch gives -MulDiv(9, 96, 72) = -12, and at 120
// gives -15. It goes through SetHeight, so a result equal to the current height fires nothing.
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, FPixelsPerInch, 72)); }
void TFont::SetColor(TColor v)
{
    if (v == FColor) return;
    FColor = v;
    Changed();
}
void TFont::SetStyle(TFontStyles v)
{
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}
void TFont::SetCharset(TFontCharset v)
{
    if (v == FCharset) return;
    FCharset = v;
    Changed();
}
void TFont::SetPitch(TFontPitch v)
{
    if (v == FPitch) return;
    FPitch = v;
    Changed();
}
void TFont::SetOrientation(int v)
{
    if (v == FOrientation) return;
    FOrientation = v;
    Changed();
}
// A null font is never equal. PixelsPerInch is not compared, which matches the fields Assign
// copies, so a font is equal to any font assigned from it.
bool TFont::IsEqual(const TFont* o) const
{
    return o && FName == o->FName && FHeight == o->FHeight && FColor == o->FColor &&
           FStyle == o->FStyle && FCharset == o->FCharset && FPitch == o->FPitch &&
           FOrientation == o->FOrientation;
}

// ---- TPen, TBrush ---------------------------------------------------------------------

void TPen::Assign(TPersistent* source)
{
    // A pen copies all four fields from another pen and fires one Changed. Other sources go to the
    // base Assign.
    if (auto* p = DynamicCast<TPen>(source)) {
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}
void TPen::SetColor(TColor v) { if (v != FColor) { FColor = v; Changed(); } }
// Negative widths clamp to 0. A width of 0 is stored as it is, and MakeQPen draws it like width 1,
// as a one-pixel cosmetic pen.
void TPen::SetWidth(int v) { v = std::max(0, v); if (v != FWidth) { FWidth = v; Changed(); } }
void TPen::SetStyle(TPenStyle v) { if (v != FStyle) { FStyle = v; Changed(); } }
void TPen::SetMode(TPenMode v) { if (v != FMode) { FMode = v; Changed(); } }

TBrush::TBrush() = default;
TBrush::~TBrush() = default;
void TBrush::Assign(TPersistent* source)
{
    // The brush takes its own copy of the source's pattern bitmap, so two brushes never share one.
    // A source without a pattern clears this brush's pattern.
    if (auto* b = DynamicCast<TBrush>(source)) {
        FColor = b->FColor;
        FStyle = b->FStyle;
        if (b->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(b->FBitmap.get());
        } else {
            FBitmap.reset();
        }
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}
void TBrush::SetColor(TColor v)
{
    // Setting its current colour on a clear brush still goes on, because that turns the brush
    // solid. On any other style the same colour is a no-op.
    if (v == FColor && FStyle != bsClear) return;
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;   // a colour makes a clear brush solid again
    Changed();
}
void TBrush::SetStyle(TBrushStyle v) { if (v != FStyle) { FStyle = v; Changed(); } }
// The bitmap is copied through Assign, so the caller keeps ownership of v. Changed fires on every
// call, even when nothing differs.
void TBrush::SetBitmap(TBitmap* v)
{
    if (v) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Assign(v);
    } else {
        FBitmap.reset();
    }
    Changed();
}

// ---- TRegion ------------------------------------------------------------------------

TRegion::TRegion() : FHandle(CreateRectRgn(0, 0, 0, 0)) {}
// The region is made from r. Its right and bottom edges are excluded, as for every canvas
// rectangle.
TRegion::TRegion(const TRect& r) : FHandle(CreateRectRgnIndirect(r)) {}
// The object takes ownership of h. A handle that ValidRgn rejects is replaced by a new empty
// region, so FHandle always refers to a region the destructor can delete.
TRegion::TRegion(HRGN h) : FHandle(ValidRgn(h) ? h : CreateRectRgn(0, 0, 0, 0)) {}
// Copying is deleted, so exactly one object deletes each handle.
TRegion::~TRegion() { DeleteObject(FHandle); }
// Emptiness is read straight from the region's rectangle set.
bool TRegion::IsEmpty() const { return FHandle->R.isEmpty(); }
TRect TRegion::BoundsRect() const { TRect r; GetRgnBox(FHandle, &r); return r; }
bool TRegion::PtInRegion(TPoint p) const { return ::PtInRegion(FHandle, p.X, p.Y); }
bool TRegion::RectInRegion(const TRect& r) const { return ::RectInRegion(FHandle, r); }
bool TRegion::IsEqual(const TRegion& o) const { return EqualRgn(FHandle, o.FHandle); }
void TRegion::Offset(int dx, int dy) { OffsetRgn(FHandle, dx, dy); }
// FHandle is both the destination and the first operand, so the result replaces this region while
// the other region is left unchanged.
void TRegion::Combine(const TRegion& o, int mode) { CombineRgn(FHandle, FHandle, o.FHandle, mode); }
void TRegion::Combine(const TRect& r, int mode)
{
    // The temporary region for r is freed when this call returns.
    TRegion o(r);
    Combine(o, mode);
}
std::vector<TRect> TRegion::Rects() const
{
    std::vector<TRect> out;
    // Each rectangle in the region's set is converted from Qt's rectangle to a TRect, in the set's
    // order.
    for (const QRect& r : FHandle->R) out.push_back(TR(r));
    return out;
}

// ---- TCanvas ------------------------------------------------------------------------

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
}

TCanvas::~TCanvas() = default;

// A stale context, one ValidDC no longer accepts, is dropped and CreateHandle is asked for a new
// one. The base CreateHandle makes nothing, so a plain canvas returns null until SetHandle
// attaches a context. That is why every drawing method checks the handle for null.
HDC TCanvas::Handle()
{
    if (!FHandle || !ValidDC(FHandle)) {
        FHandle = nullptr;
        CreateHandle();
    }
    return FHandle;
}

// Only the pointer is stored; the canvas never deletes the context.
void TCanvas::SetHandle(HDC dc) { FHandle = dc; }

// Null when there is no valid context, or when the context keeps no record list.
std::vector<TCanvasOp>* TCanvas::Recording() const
{
    return FHandle && ValidDC(FHandle) ? FHandle->Record : nullptr;
}

TCanvasState TCanvas::State() const
{
    TCanvasState s;
    // The four flags are either all set or all clear. Pen, brush and font are pushed again before
    // every drawing call, so they count as valid whenever the context is.
    if (FHandle && ValidDC(FHandle)) s = TCanvasState{csHandleValid, csFontValid, csPenValid, csBrushValid};
    return s;
}

void TCanvas::Changing() { if (OnChanging) OnChanging(this); }
void TCanvas::Changed() { if (OnChange) OnChange(this); }

namespace {

// The pen a canvas draws with, as Qt's.
QPen MakeQPen(TColorRef color, int width, TPenStyle style)
{
    // A clear pen outlines nothing: shapes keep only their fill.
    if (style == psClear) return QPen(Qt::NoPen);
    QPen pen(QC(color));
    // Widths 0 and 1 both become a one-pixel cosmetic pen, which stays one pixel wide under any
    // painter transform. Wider pens scale with the transform.
    pen.setWidth(std::max(1, width));
    pen.setCosmetic(width <= 1);
    // psSolid and psInsideFrame both fall to the default, a solid line.
    switch (style) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    // Flat caps stop a wide line exactly at its end points instead of projecting half the width
    // beyond them. Miter joins keep polygon corners square.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The brush a canvas fills with, as Qt's, when it has no bitmap.
QBrush MakeQBrush(TColorRef color, TBrushStyle style)
{
    // The pattern styles hatch in the brush colour. Their gaps are left by Qt's pattern brush, not
    // filled with a background.
    const QColor c = QC(color);
    switch (style) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsSolid: return QBrush(c);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    }
    // Reached only for a value outside the enum; it gives Qt's empty brush.
    return QBrush();
}

// Canvases set their pen and brush before every drawing call, mostly the
// same as the call before: the last pen and brush made are kept, by the
// colour they resolved to (a system colour may change), width and style.
struct TLastPen {
    // Fields holding the key the cached pen was made from, the pen itself, and whether anything
    // has been cached yet.
    TColorRef Color = 0;
    int Width = 0;
    TPenStyle Style = psSolid;
    QPen Pen;
    bool Valid = false;
};
struct TLastBrush {
    TColorRef Color = 0;
    TBrushStyle Style = bsSolid;
    QBrush Brush;
    bool Valid = false;
};

const QPen& CanvasQPen(const TPen* p)
{
    // The cache is allocated once and never freed, and every canvas in the program shares it. It
    // therefore stays usable even while static objects are being destroyed.
    static auto& last = *new TLastPen();
    // The colour is resolved first, so a system colour is compared by the RGB it stands for now.
    // When the system colour changes, the pen is rebuilt.
    const TColorRef color = ColorToRGB(p->Color());
    if (!last.Valid || last.Color != color || last.Width != p->Width() || last.Style != p->Style())
        last = TLastPen{color, p->Width(), p->Style(), MakeQPen(color, p->Width(), p->Style()), true};
    return last.Pen;
}

const QBrush& CanvasQBrush(const TBrush* b)
{
    // The same single shared cache for brushes. Pattern-bitmap brushes bypass it in RequiredState.
    static auto& last = *new TLastBrush();
    const TColorRef color = ColorToRGB(b->Color());
    if (!last.Valid || last.Color != color || last.Style != b->Style())
        last = TLastBrush{color, b->Style(), MakeQBrush(color, b->Style()), true};
    return last.Brush;
}

}  // namespace

// Copies font, orientation, text colour, pen, pen mode, brush and background into the context
// before each drawing operation. It gets the context through Handle(), which may create one. A
// bitmap canvas stores FHandle before calling this from CreateHandle, so Handle() here does not
// create another.
void TCanvas::RequiredState()
{
    HDC dc = Handle();
    if (!dc) return;
    auto& st = dc->St;
    st.Font = MakeQFont(FFont.get());
    st.Orientation = FFont->Orientation();
    st.TextColor = ColorToRGB(FFont->Color());
    st.Pen = CanvasQPen(FPen.get());
    st.PenMode = FPen->Mode();
    // A non-empty pattern bitmap takes priority over the brush colour and style. Its own pending
    // drawing is finished first, so the pattern holds its current pixels.
    if (FBrush->Bitmap() && !FBrush->Bitmap()->Empty()) {
        FBrush->Bitmap()->FinishDrawing();
        st.Brush = QBrush(FBrush->Bitmap()->Image()->Img);
    } else {
        st.Brush = CanvasQBrush(FBrush.get());
    }
    // Text is drawn on the brush colour unless the brush is clear.
    st.BkMode = FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE;
    // The background colour is set even for a clear brush; the mode above decides whether it is
    // painted.
    st.BkColor = ColorToRGB(FBrush->Color());
    // The pen position is copied so that a following LineTo starts from FPenPos.
    st.PenPos = QP(FPenPos);
}

// Gives an empty rectangle when no context can be had.
TRect TCanvas::ClipRect()
{
    TRect r;
    if (HDC dc = Handle()) GetClipBox(dc, &r);
    return r;
}

// The position is kept even without a context, so it still holds once one exists. No change events
// fire, since nothing is drawn.
void TCanvas::MoveTo(int x, int y)
{
    FPenPos = Point(x, y);
    if (HDC dc = Handle()) MoveToEx(dc, x, y, nullptr);
}

// Changing fires before the state is pushed and Changed after drawing. The pen position becomes
// the end point even when there is no context.
void TCanvas::LineTo(int x, int y)
{
    Changing();
    RequiredState();
    if (HDC dc = Handle()) ::LineTo(dc, x, y);
    FPenPos = Point(x, y);
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& pts)
{
    // Fewer than two points draw nothing and fire no events.
    if (pts.size() < 2) return;
    Changing();
    RequiredState();
    if (HDC dc = Handle()) ::Polyline(dc, pts.data(), int(pts.size()));
    Changed();
}

void TCanvas::PolyPolyline(const std::vector<std::vector<TPoint>>& lines)
{
    // Each sub-line is a separate Polyline, so events fire once per sub-line, and sub-lines of
    // fewer than two points are skipped.
    for (auto& l : lines) Polyline(l);
}

void TCanvas::Polygon(const std::vector<TPoint>& pts)
{
    // Like Polyline, a polygon needs at least two points before anything is drawn.
    if (pts.size() < 2) return;
    Changing();
    RequiredState();
    if (HDC dc = Handle()) ::Polygon(dc, pts.data(), int(pts.size()));
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Changing();
    RequiredState();
    if (HDC dc = Handle()) ::Rectangle(dc, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    Changing();
    RequiredState();
    if (HDC dc = Handle()) {
        if (QPainter* p = dc->P()) {
            p->save();
            p->setPen(dc->St.Pen);
            p->setBrush(dc->St.Brush);
            // Qt's rectangle is one pixel narrower and shorter, so the shape covers x1 to x2-1,
            // keeping the excluded right and bottom edges. Corner radii are half the corner
            // ellipse: x3=10 and y3=6 give radii 5 and 3. The painter is saved and restored so
            // this pen and brush don't stay set for later painting.
            p->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0);
            p->restore();
        }
        TCanvasOp o;
        o.Op = "RoundRect";
        // The record takes the full width x2-x1 in device coordinates, and the brush colour.
        o.Rect = TR(dc->ToDevice(QRect(x1, y1, x2 - x1, y2 - y1)));
        o.Color = TC(dc->St.Brush.color());
        dc->Rec(std::move(o));
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Changing();
    RequiredState();
    if (HDC dc = Handle()) ::Ellipse(dc, x1, y1, x2, y2);
    Changed();
}

static void ArcShape(TCanvas* c, HDC dc, const char* op, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, bool pie)
{
    // The bounding box excludes the right and bottom edges like Rectangle, and the angles are
    // measured from its centre.
    QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    QPointF ctr = box.center();
    // y is negated because screen y runs down. Angles therefore run counter-clockwise from three
    // o'clock, in degrees: a point right of the centre gives 0, a point straight above gives 90.
    auto angle = [&](int x, int y) { return std::atan2(-(y - ctr.y()), x - ctr.x()) * 180.0 / M_PI; };
    double a1 = angle(x3, y3), a2 = angle(x4, y4);
    // The span runs counter-clockwise from the start radial to the end radial. A zero or negative
    // difference wraps by 360, so a1=90, a2=0 gives 270, and equal radials give the full ellipse.
    double span = a2 - a1;
    if (span <= 0) span += 360;
    if (QPainter* p = dc->P()) {
        p->save();
        p->setPen(dc->St.Pen);
        p->setBrush(dc->St.Brush);
        // Qt takes angles in sixteenths of a degree, so degrees are multiplied by 16 and
        // truncated.
        if (pie) p->drawPie(box, int(a1 * 16), int(span * 16));
        else p->drawArc(box, int(a1 * 16), int(span * 16));
        p->restore();
    }
    TCanvasOp o;
    o.Op = op;
    // The record holds only the bounding box in device coordinates, with no colour.
    o.Rect = TR(dc->ToDevice(QRect(x1, y1, x2 - x1, y2 - y1)));
    dc->Rec(std::move(o));
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RequiredState();
    if (HDC dc = Handle()) ArcShape(this, dc, "Arc", x1, y1, x2, y2, x3, y3, x4, y4, false);
    Changed();
}
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RequiredState();
    if (HDC dc = Handle()) ArcShape(this, dc, "Pie", x1, y1, x2, y2, x3, y3, x4, y4, true);
    Changed();
}

// Nothing is filled or recorded for an empty rectangle, or for a clear brush without a pattern. A
// clear brush that has a pattern bitmap still fills with the pattern.
void TCanvas::FillRect(const TRect& r)
{
    Changing();
    RequiredState();
    HDC dc = Handle();
    if (!dc || IsRectEmpty(r)) return;
    if (FBrush->Style() == bsClear && !FBrush->Bitmap()) return;
    // Filling with a brush leaves the painter's state as it was.
    if (QPainter* p = dc->P()) p->fillRect(QR(r), dc->St.Brush);
    TCanvasOp o;
    o.Op = "FillRect";
    o.Rect = TR(dc->ToDevice(QR(r)));
    // The recorded colour is the resolved brush colour, even when a pattern did the filling.
    o.Color = ColorToRGB(FBrush->Color());
    dc->Rec(std::move(o));
    Changed();
}

void TCanvas::FrameRect(const TRect& r)
{
    Changing();
    RequiredState();
    if (HDC dc = Handle()) {
        // A solid brush of the canvas brush colour is made for the outline and deleted right
        // after. The pen plays no part.
        HBRUSH b = CreateSolidBrush(ColorToRGB(FBrush->Color()));
        ::FrameRect(dc, r, b);
        DeleteObject(b);
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    Changing();
    RequiredState();
    if (HDC dc = Handle()) ::DrawFocusRect(dc, r);
    Changed();
}

void TCanvas::InvertRect(const TRect& r)
{
    // Uses neither pen nor brush, so no state is pushed.
    if (HDC dc = Handle()) ::InvertRect(dc, r);
    Changed();
}

// Works on the pixels themselves, so only contexts backed by an image can fill; others return.
void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    RequiredState();
    HDC dc = Handle();
    if (!dc || !dc->Image) return;
    // Painting still pending is ended first, so pixels read here include everything drawn before.
    dc->EndPainter();
    QImage& img = *dc->Image;
    // The logical point is mapped to the device, then shifted by the context origin to index the
    // image.
    QPoint start = dc->ToDevice(QPoint(x, y)) + dc->Org;
    if (!img.rect().contains(start)) return;
    // Colours are compared on RGB alone, with alpha masked off. The fill is forced opaque.
    const QRgb target = QCol(color).rgb() & 0xFFFFFF;
    const QRgb fill = dc->St.Brush.color().rgb() | 0xFF000000;
    const QRgb startColor = img.pixel(start) & 0xFFFFFF;
    // fsSurface fills the area of the given colour; fsBorder fills up to a border of it.
    auto inside = [&](QRgb c) { c &= 0xFFFFFF; return style == fsSurface ? c == target : c != target; };
    // Nothing happens if the start point is not inside, or already has the fill colour.
    if (!inside(startColor) || (startColor == (fill & 0xFFFFFF))) return;
    // Only pixels inside the clip region in force are changed.
    QRegion clip = dc->EffectiveClip().translated(dc->Org);
    // An explicit stack instead of recursion, so large areas cannot exhaust the call stack. Each
    // filled pixel pushes its four neighbours, which are checked when popped.
    std::vector<QPoint> stack{start};
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        if (!img.rect().contains(p) || !clip.contains(p)) continue;
        QRgb c = img.pixel(p);
        // Skipping pixels already of the fill colour is what ends the loop under fsBorder. With a
        // red border and a blue fill, a blue pixel counts as inside, so without this check it
        // would be pushed and refilled forever.
        if (!inside(c) || (c & 0xFFFFFF) == (fill & 0xFFFFFF)) continue;
        img.setPixel(p, fill);
        stack.push_back(p + QPoint(1, 0));
        stack.push_back(p - QPoint(1, 0));
        stack.push_back(p + QPoint(0, 1));
        stack.push_back(p - QPoint(0, 1));
    }
    Changed();
}

// Returns -1 both without a context and when GetPixel reports CLR_INVALID for a point outside the
// surface.
TColor TCanvas::Pixels(int x, int y)
{
    HDC dc = Handle();
    if (!dc) return -1;
    COLORREF c = ::GetPixel(dc, x, y);
    return c == CLR_INVALID ? -1 : TColor(c);
}

// The colour is given directly, so no pen or brush state is pushed first.
void TCanvas::SetPixels(int x, int y, TColor c)
{
    Changing();
    if (HDC dc = Handle()) ::SetPixel(dc, x, y, ColorToRGB(c));
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    Changing();
    RequiredState();
    // The pen position moves to the end of the text, x plus its width in the canvas font, with y
    // unchanged. It moves even without a context.
    if (HDC dc = Handle()) ::ExtTextOut(dc, x, y, 0, nullptr, text, nullptr);
    FPenPos = Point(x + TextWidth(text), y);
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text)
{
    Changing();
    RequiredState();
    HDC dc = Handle();
    if (!dc) return;
    // The text is clipped to r. With any brush other than clear, r is first filled with the
    // background colour.
    UINT opts = ETO_CLIPPED;
    if (FBrush->Style() != bsClear) opts |= ETO_OPAQUE;
    ::ExtTextOut(dc, x, y, opts, &r, text, nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const std::string& text)
{
    RequiredState();
    TSize s;
    // Without a context the size stays zero.
    if (HDC dc = Handle()) GetTextExtentPoint32(dc, text, &s);
    return s;
}

int TCanvas::DrawText(const std::string& text, TRect& r, UINT format)
{
    Changing();
    RequiredState();
    HDC dc = Handle();
    // A length of -1 draws the whole string. With DT_CALCRECT, r is changed to the size the text
    // needs. Without a context the result is 0 and r is left unchanged.
    int h = dc ? ::DrawText(dc, text, -1, &r, format) : 0;
    Changed();
    return h;
}

void TCanvas::Draw(int x, int y, TGraphic* g)
{
    // Drawn at its own size by way of StretchDraw. A null or empty graphic draws nothing and fires
    // no events.
    if (!g || g->Empty()) return;
    StretchDraw(Bounds(x, y, g->Width(), g->Height()), g);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* g)
{
    if (!g || g->Empty()) return;
    Changing();
    RequiredState();
    // The state is pushed first, so the graphic paints into a context that matches this canvas's
    // pen, brush and font.
    g->Draw(this, r);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src)
{
    if (!source) return;
    Changing();
    RequiredState();
    // Both canvases push their state, and the source's context is created if needed. Rectangles of
    // different sizes are stretched, and the copy follows this canvas's CopyMode.
    source->RequiredState();
    HDC d = Handle(), s = source->Handle();
    if (d && s)
        StretchBlt(d, dest.Left, dest.Top, dest.Width(), dest.Height(), s, src.Left, src.Top, src.Width(),
                   src.Height(), FCopyMode);
    Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* source, const TRect& src, TColor transparent)
{
    if (!source || source->Empty()) return;
    Changing();
    RequiredState();
    HDC dc = Handle();
    if (!dc) return;
    // Drawing pending on the source is finished, then only the src part is copied and turned into
    // 32-bit pixels, so the source bitmap is never changed.
    source->FinishDrawing();
    QImage img = source->Image()->Img.copy(QR(src)).convertToFormat(QImage::Format_RGB32);
    const QRgb key = QCol(transparent).rgb() & 0xFFFFFF;
    const QRgb fill = QCol(FBrush->Color()).rgb();
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = fill;
    }
    if (QPainter* p = dc->P()) {
        p->save();
        p->drawImage(QR(dest), img);
        p->restore();
    }
    TCanvasOp o;
    o.Op = "BrushCopy";
    o.Rect = TR(dc->ToDevice(QR(dest)));
    // The record keeps the transparent key colour, not the brush colour.
    o.Color = ColorToRGB(transparent);
    dc->Rec(std::move(o));
    Changed();
}

void TCanvas::Refresh()
{
    // Only marks the context dirty; nothing is drawn here.
    if (FHandle && ValidDC(FHandle)) FHandle->Dirty = true;
}

// ---- TGraphic -----------------------------------------------------------------------

void TGraphic::SetTransparent(bool v)
{
    if (v == FTransparent) return;
    FTransparent = v;
    Changed();
}
void TGraphic::SetModified(bool v)
{
    // SetModified(false) clears the flag silently. SetModified(true) fires Changed, which sets the
    // flag as well.
    FModified = v;
    if (v) Changed();
}
void TGraphic::Changed()
{
    // Every change reported through Changed marks the graphic modified before listeners hear of
    // it.
    FModified = true;
    if (OnChange) OnChange(this);
}
void TGraphic::LoadFromFile(const std::string& fileName)
{
    // Opened for reading with writers shut out, and handed to the class's own LoadFromStream. The
    // stream closes when it goes out of scope, also when loading raises.
    TFileStream s(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&s);
}
void TGraphic::SaveToFile(const std::string& fileName)
{
    // The graphic's SaveToStream writes into the stream that SaveFileWhole passes to the callback.
    SaveFileWhole(fileName, [&](TStream* s) { SaveToStream(s); });
}

// ---- TBitmap ------------------------------------------------------------------------

namespace {

// Little-endian read of four bytes starting at 'at'. Callers check that the data reaches that far.
uint32_t Le32(const std::string& d, size_t at)
{
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
           uint32_t(uint8_t(d[at + 3])) << 24;
}
uint16_t Le16(const std::string& d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }
void PutLe32(std::string& d, size_t at, uint32_t v)
{
    // Writes the low byte first, into bytes that must already exist in d.
    for (int i = 0; i < 4; ++i) d[at + i] = char(v >> (8 * i));
}

// Windows bitmap data made ready for the image reader, which leaves unset the
// pixels it finds no data for: run-length compressed pixels are expanded to
// plain 8-bit rows here (pixels a run skips take index 0), and plain pixels
// cut short are refused (only the last row's padding may be missing). False
// for data to refuse; anything not a Windows bitmap passes as it is.
bool PrepareBmp(std::string& data)
{
    // Data that does not start with "BM" passes unchanged to the image reader.
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') return true;
    // 26 bytes cover the 14-byte file header plus the fields of the smallest, 12-byte, info header
    // read below.
    if (data.size() < 26) return false;
    int64_t header = Le32(data, 14), w, h;
    uint32_t bpp, compression = 0, colours = 0, entry = 4;
    // The 12-byte header has signed 16-bit width and height, and palette entries of three bytes
    // rather than four.
    if (header == 12) {
        w = int16_t(Le16(data, 18));
        h = int16_t(Le16(data, 20));
        bpp = Le16(data, 24);
        entry = 3;
    } else if (data.size() >= 14 + 40) {   // the reader takes any other header size for the 40-byte one
        // A header size under 40 is counted as 40 when locating the palette and pixels.
        header = std::max<int64_t>(header, 40);
        w = int32_t(Le32(data, 18));
        h = int32_t(Le32(data, 22));
        bpp = Le16(data, 28);
        compression = Le32(data, 30);
        // The palette entry count. Zero means a full palette for depths up to 8 bits.
        colours = Le32(data, 46);
    } else {
        return false;   // cut short inside the header
    }
    // A non-positive width or a zero height passes unchanged, leaving the reader to judge it.
    if (w <= 0 || h == 0) return true;
    // A negative height marks rows stored top-down. Either way the row count is its magnitude.
    const int64_t rows = h < 0 ? -h : h;
    // Too large a picture is refused here, before any pixels are allocated.
    if (!PictureSizeAllowed(w, rows)) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return true;
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    // Where the pixels start, judged from the header and palette. For 8 bits with a 40-byte header
    // and a full palette: 14 + 40 + 256*4 = 1078.
    int64_t start = 14 + header + (bpp <= 8 ? int64_t(colours) * entry : 0);
    // Bitfield-compressed data with the 40-byte header is followed by three 4-byte colour masks.
    if (compression == 3 && header == 40) start += 12;   // the colour masks
    // The offset stored at byte 10 wins when it lies further on; a smaller stored offset is
    // ignored.
    start = std::max(start, int64_t(Le32(data, 10)));
    const int64_t size = int64_t(data.size());

    if (compression == 0 || compression == 3) {
        // Rows are padded to whole 4-byte words. A width of 10 at 24 bits gives (240+31)/32*4 = 32
        // bytes, though the last row needs only (240+7)/8 = 30.
        const int64_t rowBytes = (w * bpp + 31) / 32 * 4;
        if (size < start + rowBytes * (rows - 1) + (w * bpp + 7) / 8) return false;
        // Data that stops inside the last row's padding is padded with zeros, so the reader finds
        // every pixel.
        if (size < start + rowBytes * rows) data.resize(size_t(start + rowBytes * rows), '\0');
        return true;
    }
    // Run-length data is expanded only for RLE8 at 8 bits and RLE4 at 4 bits; other combinations
    // pass unchanged.
    const bool rle8 = compression == 1 && bpp == 8, rle4 = compression == 2 && bpp == 4;
    if (!rle8 && !rle4) return true;
    // Run-length data stored top-down is refused, as is a start past the end of the data or a
    // palette over 256 entries.
    if (h < 0 || start > size || colours > 256) return false;
    // The expanded rows are one byte per pixel, padded to 4: a width of 10 takes 12 bytes.
    const int64_t rowBytes = (w + 3) / 4 * 4;
    // The buffer starts at zero, so pixels that no run reaches take index 0.
    std::string px(size_t(rowBytes * rows), '\0');
    auto at = [&](int64_t i) { return uint8_t(data[size_t(i)]); };
    int64_t x = 0, y = 0, p = start;
    // A pixel is written only inside the picture, but x always advances. A run passing the right
    // edge is therefore dropped rather than wrapped to the next row.
    auto put = [&](uint8_t v) {
        if (x < w && y < rows) px[size_t(y * rowBytes + x)] = char(v);
        ++x;
    };
    // Stops at the end of the data or after the last row, so data without an end marker is still
    // accepted. Rows stay in the file's bottom-up order, which matches the positive height left in
    // the header.
    while (p + 1 < size && y < rows) {
        const uint8_t n = at(p), c = at(p + 1);
        p += 2;
        if (n > 0) {   // a run of one value (two alternating ones for 4 bits)
            // For 4 bits the two nibbles of c alternate, high nibble first: n=5 with c=0x12 gives
            // 1,2,1,2,1.
            for (int i = 0; i < n; ++i) put(rle8 ? c : i % 2 ? c & 15 : c >> 4);
        } else if (c == 0) {   // end of the row
            x = 0;
            ++y;
        } else if (c == 1) {   // end of the picture
            break;
        } else if (c == 2) {   // skip right and up
            // A skip cut short by the end of the data ends decoding.
            if (p + 1 >= size) break;
            x += at(p);
            y += at(p + 1);
            p += 2;
        } else {   // c values as they are, padded to a whole word
            // At 4 bits, c pixels take (c+1)/2 bytes: c=5 takes 3. The bytes consumed are rounded
            // up to an even count, 3 to 4, keeping pairs aligned.
            const int64_t bytes = rle8 ? c : (c + 1) / 2;
            // Literal pixels reaching past the end of the data end decoding.
            if (p + bytes > size) break;
            for (int i = 0; i < c; ++i) put(rle8 ? at(p + i) : i % 2 ? at(p + i / 2) & 15 : at(p + i / 2) >> 4);
            p += (bytes + 1) / 2 * 2;
        }
    }
    // The header and palette are kept and the compressed pixels cut off. The header is then
    // rewritten for plain 8-bit data: bit count, no compression, image size, palette count and
    // pixel offset.
    data.resize(size_t(start));
    // The 16-bit bit-count field at offset 28 becomes 8. A 16-colour palette still covers the
    // indexes 0 to 15 that RLE4 produced.
    data[28] = 8;
    data[29] = 0;
    PutLe32(data, 30, 0);
    PutLe32(data, 34, uint32_t(px.size()));
    // The count is written explicitly. Otherwise an 8-bit reader would expect 256 entries where an
    // RLE4 file holds 16.
    PutLe32(data, 46, colours);
    PutLe32(data, 10, uint32_t(start));
    data += px;
    // The file size field is set last, after the pixels are appended.
    PutLe32(data, 2, uint32_t(data.size()));
    return true;
}

// Reads a picture in any format the program reads: false for data that is
// none, and for a picture too large, refused before its pixels are allocated.
bool ReadPicture(std::string data, QImage& img)
{
    // PrepareBmp may rewrite the data, which is why it is taken by value.
    if (!PrepareBmp(data)) return false;
    // fromRawData does not copy the bytes; data, a local parameter, outlives the reader.
    QByteArray bytes = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // The size comes from the header without decoding, so oversized pictures are refused before
    // allocation. When the reader reports no valid size, reading goes ahead.
    const QSize size = reader.size();
    if (size.isValid() && !PictureSizeAllowed(size.width(), size.height())) return false;
    return reader.read(&img) && !img.isNull();
}


// pf4bit shares the 8-bit indexed layout. pfDevice, pfCustom and any other value fall to 32-bit
// RGB.
QImage::Format FormatOf(TPixelFormat pf)
{
    switch (pf) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf24bit: return QImage::Format_BGR888;
    case pf32bit: return QImage::Format_ARGB32_Premultiplied;
    default: return QImage::Format_RGB32;
    }
}

// The monochrome and indexed formats, which a QPainter cannot paint on.
bool Drawable(QImage::Format f)
{
    return f != QImage::Format_Mono && f != QImage::Format_Indexed8 && f != QImage::Format_MonoLSB;
}

// A canvas over a bitmap's pixels: a context made on first use.
class TBitmapCanvas : public TCanvas {
public:
    // Holds the bitmap that owns this canvas, so the owner outlives it.
    explicit TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
    ~TBitmapCanvas() override { Release(); }
    // The context is deleted but its record list pointer is kept, so a recording carries over to
    // the next context CreateHandle makes. It must run before the owner replaces its image, since
    // the context points into that image.
    void Release()
    {
        if (FHandle && ValidDC(FHandle)) {
            std::vector<TCanvasOp>* rec = FHandle->Record;
            FKeptRecord = rec;
            DeleteDC(FHandle);
        }
        FHandle = nullptr;
    }
    void Finish()
    {
        // Ends the painter so reads of the pixels see everything drawn, while keeping the context.
        if (FHandle && ValidDC(FHandle)) FHandle->EndPainter();
    }
    std::vector<TCanvasOp>* FKeptRecord = nullptr;

protected:
    // The context points at the owner's own image, not a copy. A palette image is first turned
    // into 32-bit RGB in place.
    void CreateHandle() override
    {
        QImage& img = FOwner->Image()->Img;
        if (!Drawable(img.format())) {
            // Palette images are drawn on in full colour; their format comes back on change.
            img = img.convertToFormat(QImage::Format_RGB32);
        }
        HDC dc = qzgui::NewDC();
        dc->Image = &img;
        dc->Size = img.size();
        dc->Record = FKeptRecord;
        FHandle = dc;
        // FHandle is already set, so the Handle() call inside RequiredState returns this context
        // instead of making another.
        RequiredState();
    }

private:
    TBitmap* FOwner;
};

} // namespace

// The pixels in the layout of a pixel format. Monochrome: index 0 black and
// 1 white, as the platform's monochrome bitmaps have them.
static QImage ConvertTo(const QImage& src, TPixelFormat pf)
{
    QImage::Format f = FormatOf(pf);
    // Returning src on a matching format shares pixels by QImage's copy-on-write.
    if (src.format() == f) return src;
    // Pixels with gray 128 or more become 1, white; the rest 0, black. Mid-grey (128,128,128)
    // turns white.
    if (f == QImage::Format_Mono) {
        QImage mono(src.size(), QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) mono.setPixel(x, y, qGray(src.pixel(x, y)) >= 128 ? 1 : 0);
        return mono;
    }
    return src.convertToFormat(f);
}

TBitmap::TBitmap() : FImage(std::make_unique<TBitmapImage>()) {}
TBitmap::TBitmap(int w, int h) : TBitmap() { SetSize(w, h); }
TBitmap::~TBitmap()
{
    // The canvas goes first, releasing its context, which points into FImage's pixels.
    FCanvas.reset();
}

void TBitmap::FinishDrawing()
{
    // The static cast holds because Canvas() only ever creates a TBitmapCanvas.
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Finish();
    // Palette formats are drawn on in full colour: the pixels go back to their format.
    if (!Empty() && !Drawable(FormatOf(FPixelFormat)) && FImage->Img.format() != FormatOf(FPixelFormat))
        FImage->Img = ConvertTo(FImage->Img, FPixelFormat);
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(this);
        // Made on first use. Every change drawn through it fires the bitmap's Changed, marking it
        // modified.
        FCanvas->OnChange = [this](TObject*) { Changed(); };
    }
    return FCanvas.get();
}

bool TBitmap::Empty() const { return FImage->Img.isNull() || FImage->Img.width() == 0 || FImage->Img.height() == 0; }
// An empty bitmap keeps the size asked for, so setting the width and then
// the height makes a bitmap of both.
int TBitmap::Width() const { return FImage->Img.isNull() ? FEmptyWidth : FImage->Img.width(); }
int TBitmap::Height() const { return FImage->Img.isNull() ? FEmptyHeight : FImage->Img.height(); }

void TBitmap::SetSize(int w, int h)
{
    w = std::max(0, w);
    h = std::max(0, h);
    // Clamped to zero. A size equal to the current one, counting the remembered empty size,
    // changes nothing.
    if (w == Width() && h == Height()) return;
    FEmptyWidth = w;
    FEmptyHeight = h;
    // The context is released before the image is replaced, because it points into the old image.
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    QImage old = FImage->Img;
    if (w == 0 || h == 0) {
        FImage->Img = QImage();
    } else {
        QImage img(w, h, FormatOf(FPixelFormat));
        // A new monochrome image is filled with index 1, and an 8-bit one gets a grey ramp filled
        // with 255, so every new bitmap starts white.
        if (img.format() == QImage::Format_Mono) {
            img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            img.fill(1);
        } else if (img.format() == QImage::Format_Indexed8) {
            QVector<QRgb> table;
            for (int i = 0; i < 256; ++i) table << qRgb(i, i, i);
            img.setColorTable(table);
            img.fill(255);
        } else {
            img.fill(Qt::white);
        }
        // What was there stays in the corner.
        if (!old.isNull() && Drawable(img.format())) {
            QPainter p(&img);
            // Source composition copies pixels including alpha, instead of blending them over the
            // white.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, old);
        }
        FImage->Img = img;
    }
    Changed();
}
void TBitmap::SetWidth(int v) { SetSize(v, Height()); }
void TBitmap::SetHeight(int v) { SetSize(Width(), v); }

void TBitmap::SetPixelFormat(TPixelFormat v)
{
    // Returns only when both the stored format and the pixels already match. A palette bitmap left
    // in 32-bit by drawing is therefore converted back.
    if (v == FPixelFormat && (Empty() || FImage->Img.format() == FormatOf(v))) return;
    FPixelFormat = v;
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    if (!Empty()) FImage->Img = ConvertTo(FImage->Img, v);
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    // A fixed colour wins. Otherwise the bottom-left pixel is used, or clDefault for an empty
    // bitmap.
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (Empty()) return clDefault;
    return TColor(TC(FImage->Img.pixelColor(0, Height() - 1)));
}
void TBitmap::SetTransparentColor(TColor c)
{
    FTransparentColor = c;
    // Setting clDefault returns to automatic mode; any other colour fixes it.
    FTransparentMode = c == clDefault ? tmAuto : tmFixed;
    Changed();
}
void TBitmap::SetTransparentMode(TTransparentMode v)
{
    if (v == FTransparentMode) return;
    FTransparentMode = v;
    if (v == tmAuto) FTransparentColor = clDefault;
    else if (FTransparentColor == clDefault) FTransparentColor = TransparentColor();
    Changed();
}

uint8_t* TBitmap::ScanLine(int y)
{
    // Finishing first makes the row reflect all drawing, and puts palette formats back in their
    // own layout.
    if (Empty() || y < 0 || y >= Height())
        throw EInvalidGraphicOperation("扫描线索引超出范围");
    FinishDrawing();
    // The non-const scanLine detaches a shared image first, so writes never reach other copies of
    // it.
    uint8_t* row = FImage->Img.scanLine(y);
    return row;
}
// Includes the row padding QImage adds, so it can exceed width times bytes per pixel.
int TBitmap::BytesPerLine() const { return Empty() ? 0 : int(FImage->Img.bytesPerLine()); }

void TBitmap::Assign(TPersistent* source)
{
    if (source == this) return;
    if (auto* b = DynamicCast<TBitmap>(source)) {
        // Drawing pending on the source is finished before a deep copy, so the two bitmaps never
        // share pixels.
        b->FinishDrawing();
        if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
        FImage->Img = b->FImage->Img.copy();
        FEmptyWidth = b->FEmptyWidth;
        FEmptyHeight = b->FEmptyHeight;
        FPixelFormat = b->FPixelFormat;
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        FTransparent = b->FTransparent;
        Changed();
        return;
    }
    if (auto* ic = DynamicCast<TIcon>(source)) {
        if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
        // An icon's pixels become premultiplied 32-bit with alpha, and the format becomes pf32bit.
        FImage->Img = ic->Image()->Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        FPixelFormat = pf32bit;
        Changed();
        return;
    }
    if (auto* g = DynamicCast<TGraphic>(source)) {
        // Any other graphic is drawn onto a bitmap of its size.
        if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
        // Any other graphic gets an empty image sized to it, then is drawn onto the canvas
        // stretched to the full size.
        FImage->Img = QImage();
        SetSize(g->Width(), g->Height());
        if (!Empty()) Canvas()->StretchDraw(Rect(0, 0, Width(), Height()), g);
        FinishDrawing();
        Changed();
        return;
    }
    if (auto* p = DynamicCast<TPicture>(source)) {
        // A picture assigns from its graphic; an empty picture empties this bitmap and its
        // remembered size.
        if (p->Graphic()) Assign(p->Graphic());
        else { FImage->Img = QImage(); FEmptyWidth = FEmptyHeight = 0; Changed(); }
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::LoadFromStream(TStream* stream)
{
    // Only the bytes from the current position to the end are read.
    int64_t size = stream->Size() - stream->Position();
    if (size <= 0) throw EInvalidGraphic("位图图像无效");
    std::string data = stream->ReadString(int(size));
    QImage img;
    // Data that cannot be read, or a picture too large, raises before anything in the bitmap
    // changes.
    if (!ReadPicture(std::move(data), img)) throw EInvalidGraphic("位图图像无效");
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    // The pixel format follows the decoded depth. 32 bits with alpha gives pf32bit, without alpha
    // pfDevice, and other depths become pfDevice in 32-bit RGB.
    switch (img.depth()) {
    case 1: FPixelFormat = pf1bit; img = img.convertToFormat(QImage::Format_Mono); break;
    case 8:
        FPixelFormat = pf8bit;
        // A file's pixels may point past its palette: such a pixel shows
        // black, here and in every copy saved from it.
        if (img.format() == QImage::Format_Indexed8 && img.colorCount() < 256) {
            QList<QRgb> table = img.colorTable();
            // The palette is padded with black up to 256 entries.
            table.resize(256, qRgb(0, 0, 0));
            img.setColorTable(table);
        }
        break;
    case 24: FPixelFormat = pf24bit; img = img.convertToFormat(QImage::Format_BGR888); break;
    case 32:
        FPixelFormat = img.hasAlphaChannel() ? pf32bit : pfDevice;
        img = img.convertToFormat(FormatOf(FPixelFormat));
        break;
    default: FPixelFormat = pfDevice; img = img.convertToFormat(QImage::Format_RGB32); break;
    }
    FImage->Img = img;
    // The remembered empty size is reset, so Width and Height follow the loaded image.
    FEmptyWidth = FEmptyHeight = 0;
    Changed();
}

void TBitmap::SaveToStream(TStream* stream)
{
    FinishDrawing();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImage img = FImage->Img;
    if (img.isNull()) img = QImage(0, 0, QImage::Format_RGB32);
    // Encoded by Qt's BMP writer into memory and written in one block. For an empty bitmap nothing
    // is encoded, and zero bytes are written.
    if (!img.isNull() && !img.save(&buf, "BMP")) throw EInvalidGraphicOperation("不能保存位图");
    stream->WriteBuffer(bytes.constData(), int(bytes.size()));
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r)
{
    if (Empty() || !canvas) return;
    FinishDrawing();
    HDC dc = canvas->Handle();
    if (!dc) return;
    QImage img = FImage->Img;
    // Pixels matching the transparent colour on RGB are set to 0, fully see-through.
    if (FTransparent) {
        // The transparent colour becomes see-through.
        QImage a = img.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = QCol(TransparentColor()).rgb() & 0xFFFFFF;
        for (int y = 0; y < a.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
            for (int x = 0; x < a.width(); ++x)
                if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
        }
        img = a;
    } else if (img.hasAlphaChannel() && FPixelFormat != pf32bit) {
        img = img.convertToFormat(QImage::Format_RGB32);
    }
    if (QPainter* p = dc->P()) {
        p->save();
        // Opaque bitmaps that are not pf32bit replace the destination pixels instead of blending
        // with them.
        if (!FTransparent && FPixelFormat != pf32bit) p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(QR(r), img);
        p->restore();
    }
    TCanvasOp o;
    o.Op = "Draw";
    o.Rect = TR(dc->ToDevice(QR(r)));
    // Flags 1 marks a transparent draw in the record.
    o.Flags = FTransparent ? 1 : 0;
    dc->Rec(std::move(o));
}

// ---- TIcon --------------------------------------------------------------------------

TIcon::TIcon() : FImage(std::make_unique<TBitmapImage>()) { FTransparent = true; }
TIcon::~TIcon() = default;
// Only a null image counts as empty; icons have no remembered size.
bool TIcon::Empty() const { return FImage->Img.isNull(); }
int TIcon::Width() const { return FImage->Img.isNull() ? 0 : FImage->Img.width(); }
int TIcon::Height() const { return FImage->Img.isNull() ? 0 : FImage->Img.height(); }
// An icon keeps the size it was loaded with; both size setters raise.
void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("不能改变图标的大小"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("不能改变图标的大小"); }
void TIcon::Assign(TPersistent* source)
{
    if (auto* i = DynamicCast<TIcon>(source)) {
        FImage->Img = i->FImage->Img.copy();
        Changed();
        return;
    }
    if (auto* b = DynamicCast<TBitmap>(source)) {
        b->FinishDrawing();
        // Drawing pending on the bitmap is finished, then its pixels are copied as 32-bit with
        // alpha.
        FImage->Img = b->Image()->Img.convertToFormat(QImage::Format_ARGB32);
        Changed();
        return;
    }
    TGraphic::Assign(source);
}
void TIcon::LoadFromStream(TStream* stream)
{
    int64_t size = stream->Size() - stream->Position();
    // An empty stream raises just like unreadable data.
    std::string data = size > 0 ? stream->ReadString(int(size)) : std::string();
    QImage img;
    if (data.empty() || !ReadPicture(std::move(data), img)) throw EInvalidGraphic("图标图像无效");
    FImage->Img = img.convertToFormat(QImage::Format_ARGB32);
    Changed();
}
void TIcon::SaveToStream(TStream* stream)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The icon format holds at most 256 x 256 pixels (the writer would scale a
    // larger picture down): larger icons, or without an icon writer, keep
    // their pixels as PNG data, which icons read back.
    const bool fits = FImage->Img.width() <= 256 && FImage->Img.height() <= 256;
    // Falls back to PNG when the image is null, too large, or the ICO writer fails. The buffer is
    // cleared and rewound so no partial ICO data remains. A null icon writes zero bytes.
    if (FImage->Img.isNull() || !fits || !FImage->Img.save(&buf, "ICO")) {
        bytes.clear();
        buf.seek(0);
        if (!FImage->Img.isNull()) FImage->Img.save(&buf, "PNG");
    }
    stream->WriteBuffer(bytes.constData(), int(bytes.size()));
}
void TIcon::Draw(TCanvas* canvas, const TRect& r)
{
    if (Empty() || !canvas) return;
    HDC dc = canvas->Handle();
    if (!dc) return;
    if (QPainter* p = dc->P()) {
        p->save();
        // Drawn with its alpha blended, always recorded as transparent.
        p->drawImage(QR(r), FImage->Img);
        p->restore();
    }
    TCanvasOp o;
    o.Op = "Draw";
    o.Rect = TR(dc->ToDevice(QR(r)));
    o.Flags = 1;
    dc->Rec(std::move(o));
}

// ---- TPicture -----------------------------------------------------------------------

namespace {
struct TFileFormat {
    std::string Ext;
    std::string Description;
    TGraphicClass Class;
};
// Built on first use with four built-in entries; emf and wmf both map to TMetafile.
std::vector<TFileFormat>& Formats()
{
    static std::vector<TFileFormat> f{{"bmp", "Bitmaps", TBitmap::StaticClass()},
                                      {"ico", "Icons", TIcon::StaticClass()},
                                      {"emf", "Enhanced Metafiles", TMetafile::StaticClass()},
                                      {"wmf", "Metafiles", TMetafile::StaticClass()}};
    return f;
}
}

// Extensions are stored lower-case. Registering one again replaces its description and class,
// keeping its place in the list.
void TPicture::RegisterFileFormat(const std::string& ext, const std::string& desc, TGraphicClass c)
{
    std::string e = LowerCase(ext);
    for (auto& f : Formats())
        if (f.Ext == e) { f.Description = desc; f.Class = c; return; }
    Formats().push_back({e, desc, c});
}

std::string GraphicFilter(TGraphicClass c)
{
    std::string all, parts, exts;
    for (auto& f : Formats()) {
        // A null class takes every format; otherwise only classes inheriting from it. With the
        // built-ins and null, the filter starts "All
        // (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp". It is empty
        // when no format matches.
        if (c && !f.Class->InheritsFrom(c)) continue;
        if (!exts.empty()) exts += ";";
        exts += "*." + f.Ext;
        parts += "|" + f.Description + " (*." + f.Ext + ")|*." + f.Ext;
    }
    if (exts.empty()) return {};
    return "All (" + exts + ")|" + exts + parts;
}

std::string GraphicExtension(TGraphicClass c)
{
    // An exact class match comes first, then the first descendant. For TMetafile the first
    // registered extension, emf, wins.
    for (auto& f : Formats())
        if (f.Class == c) return f.Ext;
    for (auto& f : Formats())
        if (c && f.Class->InheritsFrom(c)) return f.Ext;
    return {};
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*)
{
    if (OnChange) OnChange(this);
}

void TPicture::Take(TGraphic* g)
{
    // The picture owns g and deletes the graphic it held before. The new graphic's changes are
    // forwarded, and Changed fires even when g is null.
    FGraphic.reset(g);
    if (FGraphic) FGraphic->OnChange = [this](TObject* s) { Changed(s); };
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* value)
{
    if (!value) {
        Take(nullptr);
        return;
    }
    // A new object of value's own class is made and assigned from value, so the picture never
    // holds the caller's object. A class that makes no object raises.
    auto* g = static_cast<TGraphic*>(value->ClassType()->Create());
    if (!g) throw EInvalidGraphic("不能复制类 " + value->ClassName() + " 的图形");
    g->Assign(value);
    Take(g);
}

TBitmap* TPicture::Bitmap()
{
    // A TBitmap or a descendant is kept as it is. Any other graphic, or none, is replaced by a new
    // empty TBitmap, dropping the old graphic.
    if (!DynamicCast<TBitmap>(FGraphic.get()) || FGraphic->ClassType() != TBitmap::StaticClass()) {
        if (!DynamicCast<TBitmap>(FGraphic.get())) Take(new TBitmap());
    }
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon()
{
    // Same rule for icons: any graphic that is not a TIcon is replaced by an empty one.
    if (!DynamicCast<TIcon>(FGraphic.get())) Take(new TIcon());
    return static_cast<TIcon*>(FGraphic.get());
}

void TPicture::Assign(TPersistent* source)
{
    // A null source empties the picture.
    if (!source) {
        Take(nullptr);
    } else if (auto* p = DynamicCast<TPicture>(source)) {
        SetGraphic(p->Graphic());
    } else if (auto* g = DynamicCast<TGraphic>(source)) {
        SetGraphic(g);
    } else {
        TInterfacedPersistent::Assign(source);
    }
}

void TPicture::AssignTo(TPersistent* dest)
{
    // When the destination is a graphic and the picture holds one, the destination assigns from
    // the held graphic. An empty picture, or any other destination, goes to the base.
    if (auto* g = DynamicCast<TGraphic>(dest); g && FGraphic) {
        g->Assign(FGraphic.get());
        return;
    }
    TInterfacedPersistent::AssignTo(dest);
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    // The extension is lower-cased and its dot removed, so "Photo.BMP" looks up "bmp".
    std::string ext = LowerCase(ExtractFileExt(fileName));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    TGraphicClass cls = nullptr;
    for (auto& f : Formats())
        if (f.Ext == ext) cls = f.Class;
    if (!cls) throw EInvalidGraphic("未知的图片文件扩展名 (." + ext + ")");
    std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(cls->Create()));
    g->LoadFromFile(fileName);   // a bad file raises and leaves the picture as it was
    // Taken only after loading succeeded.
    Take(g.release());
}

void TPicture::SaveToFile(const std::string& fileName)
{
    // An empty picture writes nothing, and no file is made.
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

// ---- the screen canvas ----------------------------------------------------

namespace {
// Lives as long as the program: windows may measure with it while they go.
class TScreenCanvas : public TCanvas {
protected:
    // The context draws on an off-screen white image the size of the primary screen, or 1024 by
    // 768 when there is no GUI application or screen. The image is allocated again, losing what
    // was drawn, when the screen size changes.
    void CreateHandle() override
    {
        static auto* surface = new QImage();
        QSize sz(1024, 768);
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* s = app->primaryScreen()) sz = s->geometry().size();
        if (surface->size() != sz) {
            *surface = QImage(sz, QImage::Format_RGB32);
            surface->fill(Qt::white);
        }
        HDC dc = NewDC();
        dc->Image = surface;
        dc->Size = sz;
        dc->IsScreen = true;
        FHandle = dc;
    }
};
}

TCanvas* ScreenCanvas()
{
    // Made once and never deleted, so it stays usable while the program shuts down.
    static auto* c = new TScreenCanvas();
    return c;
}

// ---- helpers ------------------------------------------------------------------------

TColor ColorToGray(TColor c)
{
    TColorRef rgb = ColorToRGB(c);
    // Weights of 30, 59 and 11 percent: pure red (255,0,0) gives 76, so RGB(76,76,76).
    int g = (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11) / 100;
    return TColor(RGB(g, g, g));
}

void Frame3D(TCanvas* canvas, TRect& r, TColor topColor, TColor bottomColor, int width)
{
    // Each pass draws the top and left strips in topColor and the right and bottom strips in
    // bottomColor, then shrinks r by one. For r=(0,0,10,10) the top row covers x 0 to 8, and
    // bottomColor owns column 9 and row 9. r comes back shrunk by width on every side, and the
    // brush is left at bottomColor.
    for (int i = 0; i < width; ++i) {
        canvas->Brush()->SetColor(topColor);
        canvas->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
        canvas->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
        canvas->Brush()->SetColor(bottomColor);
        canvas->FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
        canvas->FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
        InflateRect(r, -1, -1);
    }
}
