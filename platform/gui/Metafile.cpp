// A metafile is a list of drawing operations as the painter saw them (the
// geometry with its transform, pen, brush, font and clip). Three things make
// such lists: a canvas drawing on the recording device, and the players of
// the WMF and EMF records, which turn the records' device-context state
// machine into painter calls on that same device. Replaying draws the list
// onto any canvas; saving turns it into EMF or WMF records.
#include "Metafile.h"
#include "Forms.h"
#include "QzGuiPrivate.h"
#include "Streams.h"
#include "TextUtils.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <cstring>

using namespace qzgui;

QZ_CLASS_IMPL(TMetafile, TGraphic)
QZ_CLASS_IMPL(TMetafileCanvas, TCanvas)

// ---- the recorded operations ---------------------------------------------------------

struct TMfOp {
    enum TKind : uint8_t { Path, Text, Image };
    TKind Kind = Path;
    QTransform T;               // logical to picture pixels
    QPen Pen;
    QBrush Brush;
    QFont Font;
    QPainter::CompositionMode Mode = QPainter::CompositionMode_SourceOver;
    bool Clipped = false;
    QPainterPath Clip;          // picture pixels
    QPainterPath Geometry;      // Path
    QPointF Pos;                // Text: the baseline start
    QString Str;
    QRectF Rect;                // Image: target; Src: the part of Img
    QRectF Src;
    QImage Img;
    // Set by the integer overloads (polygons, rects, ellipses and lines). Replay then draws a thin
    // pen half a unit right and down; see StrokeAndFill.
    bool IntStroke = false;     // drawn from whole-pixel coordinates
};

struct TMetafileData {
    // Ops are appended only while recording. Once a TMetafile holds the vector, copies share it,
    // and replay, Flatten and OpBounds only read it.
    std::vector<TMfOp> Ops;
};

namespace {

// The most operations one picture may hold, and the most records a file
// may have: a picture beyond that is refused rather than drawn for minutes.
constexpr size_t MaxOps = 500000;

// ---- recording: a paint device whose engine keeps what is drawn ------------------------

class TRecordEngine : public QPaintEngine {
public:
    // AllFeatures makes the painter hand each call to the overrides below rather than breaking it
    // into simpler calls first.
    TRecordEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Where new ops go. It must be set before painting begins, since Add dereferences it on every
    // draw call.
    TMetafileData* Data = nullptr;
    QRectF Whole;   // a clip covering all of it is no clip
    // Set once MaxOps is reached. Ops beyond the limit are dropped without notice, so callers
    // check this flag after painting.
    bool Overflow = false;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // State changes are not tracked here. Add reads the pen, brush, font, transform and clip
    // straight from the painter at each draw call.
    void updateState(const QPaintEngineState&) override {}

    void drawPath(const QPainterPath& path) override { AddPath(path); }
    // PolylineMode keeps the path open and drops the brush, so only the line shows. The other
    // modes close the path and carry their fill rule into it.
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override
    {
        QPainterPath p;
        p.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        p.addPolygon(QPolygonF(QList<QPointF>(pts, pts + n)));
        if (mode == PolylineMode) {
            TMfOp& o = AddPath(p);
            o.Brush = Qt::NoBrush;
        } else {
            p.closeSubpath();
            AddPath(p);
        }
    }
    // Integer points are widened to doubles and passed to the other overload. The op just appended
    // is then marked as drawn from whole pixels.
    void drawPolygon(const QPoint* pts, int n, PolygonDrawMode mode) override
    {
        QList<QPointF> f;
        for (int i = 0; i < n; ++i) f.push_back(pts[i]);
        drawPolygon(f.constData(), n, mode);
        if (!Data->Ops.empty()) Data->Ops.back().IntStroke = true;
    }
    void drawRects(const QRectF* rects, int n) override
    {
        QPainterPath p;
        for (int i = 0; i < n; ++i) p.addRect(rects[i]);
        AddPath(p);
    }
    void drawRects(const QRect* rects, int n) override
    {
        QPainterPath p;
        for (int i = 0; i < n; ++i) p.addRect(QRectF(rects[i]));
        AddPath(p).IntStroke = true;
    }
    void drawEllipse(const QRect& r) override
    {
        QPainterPath p;
        p.addEllipse(QRectF(r));
        AddPath(p).IntStroke = true;
    }
    // Each line becomes its own subpath. The brush is cleared because a path of lines would
    // otherwise be filled on replay.
    void drawLines(const QLineF* lines, int n) override
    {
        QPainterPath p;
        for (int i = 0; i < n; ++i) {
            p.moveTo(lines[i].p1());
            p.lineTo(lines[i].p2());
        }
        AddPath(p).Brush = Qt::NoBrush;
    }
    void drawLines(const QLine* lines, int n) override
    {
        QPainterPath p;
        for (int i = 0; i < n; ++i) {
            p.moveTo(lines[i].p1());
            p.lineTo(lines[i].p2());
        }
        TMfOp& o = AddPath(p);
        o.Brush = Qt::NoBrush;
        o.IntStroke = true;
    }
    void drawEllipse(const QRectF& r) override
    {
        QPainterPath p;
        p.addEllipse(r);
        AddPath(p);
    }
    // Each point becomes a 1×1 square filled with the pen's colour and drawn with no outline. A
    // point therefore covers the pixel right of and below it, whatever the pen width.
    void drawPoints(const QPointF* pts, int n) override
    {
        QPainterPath p;
        for (int i = 0; i < n; ++i) p.addRect(QRectF(pts[i], QSizeF(1, 1)));
        TMfOp& o = AddPath(p);
        o.Brush = QBrush(o.Pen.color());
        o.Pen = Qt::NoPen;
    }
    // Only the text, its baseline start and its font are kept, and the glyphs are laid out again
    // on replay. The pen that Add recorded gives their colour.
    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        TMfOp* o = Add(TMfOp::Text);
        if (!o) return;
        o->Pos = p;
        o->Str = ti.text();
        o->Font = ti.font();
    }
    // Pixmaps are turned into images, so every image op holds a QImage.
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        TMfOp* o = Add(TMfOp::Image);
        if (!o) return;
        o->Rect = r;
        o->Src = sr;
        o->Img = img;
    }

private:
    // Builds an op from the painter's current state and appends it, or returns null once MaxOps
    // ops exist. Example: with Whole (0,0,100,100), a clip of (0,0,200,200) contains Whole and is
    // dropped, while (0,0,50,50) is stored mapped into picture pixels.
    TMfOp* Add(TMfOp::TKind kind)
    {
        if (Data->Ops.size() >= MaxOps) {
            Overflow = true;
            return nullptr;
        }
        QPainter* p = painter();
        TMfOp o;
        o.Kind = kind;
        // combinedTransform maps the op's logical coordinates to device pixels, which on this
        // device are the picture's pixels.
        o.T = p->combinedTransform();
        o.Pen = p->pen();
        o.Brush = p->brush();
        o.Font = p->font();
        o.Mode = p->compositionMode();
        if (p->hasClipping()) {
            // A clip wholly beyond the picture (a damaged picture's, near the
            // end of the integers) leaves nothing to draw; the painter is not
            // asked for its path then, as it builds that path through a
            // region, which leaked its blocks at such coordinates.
            if (!o.T.mapRect(p->clipBoundingRect()).intersects(Whole)) {
                o.Clipped = true;
                o.Clip = QPainterPath();
            } else {
                // The clip is stored already mapped into picture pixels, so replay sets it under
                // the base transform alone.
                QPainterPath clip = o.T.map(p->clipPath());
                if (!clip.contains(Whole)) {
                    o.Clipped = true;
                    o.Clip = clip;
                }
            }
        }
        Data->Ops.push_back(std::move(o));
        return &Data->Ops.back();
    }
    // Always returns a reference. Once the limit is hit, callers' later changes to Brush, Pen or
    // IntStroke land on this function's own spare op, which is never added to Data.
    TMfOp& AddPath(const QPainterPath& path)
    {
        static TMfOp spare;
        TMfOp* o = Add(TMfOp::Path);
        if (!o) return spare;
        o->Geometry = path;
        return *o;
    }
};

// A paint device of fixed pixel size and resolution whose only engine is its TRecordEngine.
// Painting on it records ops instead of producing pixels.
class TRecordDevice : public QPaintDevice {
public:
    TRecordDevice(int w, int h, int dpi) : FW(w), FH(h), FDpi(dpi) {}
    // The engine is mutable because paintEngine is const. The same engine object serves the device
    // for its whole lifetime.
    QPaintEngine* paintEngine() const override { return &FEngine; }
    TRecordEngine& Engine() { return FEngine; }
protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return FW;
        case PdmHeight: return FH;
        // Millimetres are derived from pixels at FDpi. Example: 96 pixels at 96 dpi give int(25.4)
        // = 25.
        case PdmWidthMM: return int(FW * 25.4 / FDpi);
        case PdmHeightMM: return int(FH * 25.4 / FDpi);
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return FDpi;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
private:
    int FW, FH, FDpi;
    mutable TRecordEngine FEngine;
};

// The picture pixels an operation covers.
QRectF OpBounds(const TMfOp& o)
{
    // r is built in the op's own units and then mapped through T. For paths, the box grows by half
    // the pen width, counted as at least 1 for any visible pen. Example: a box (0,0,10,10) with a
    // 3-wide pen becomes (-1.5,-1.5,13,13) before mapping.
    QRectF r;
    switch (o.Kind) {
    case TMfOp::Path: {
        r = o.Geometry.boundingRect();
        double w = o.Pen.style() == Qt::NoPen ? 0 : std::max(1.0, o.Pen.widthF());
        r = o.T.mapRect(r.adjusted(-w / 2, -w / 2, w / 2, w / 2));
        break;
    }
    case TMfOp::Text: {
        // Text bounds come from the recorded font's metrics placed at the baseline start, so they
        // reach above Pos by the ascent.
        QFontMetricsF fm(o.Font);
        r = o.T.mapRect(fm.boundingRect(o.Str).translated(o.Pos));
        break;
    }
    case TMfOp::Image: r = o.T.mapRect(o.Rect); break;
    }
    // A clip narrows the box, and an empty clip path leaves it empty.
    if (o.Clipped) r &= o.Clip.boundingRect();
    return r;
}

// A transform that maps the plane onto the plane: finite, with an inverse.
// One that flattens it to a line or a point shows nothing, and text drawn
// through it made the font engine read a glyph it never rendered.
bool MapsThePlane(const QTransform& t)
{
    // The determinant is zero for a transform that sends the plane to a line or a point. It is
    // infinite or NaN when the terms are huge or invalid. The translation is checked on its own
    // because it does not enter the determinant.
    const double d = t.determinant();
    return std::isfinite(d) && d != 0 && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// Whether the font engine renders glyphs through a transform: it stretches
// no way more than a thousandfold, and one way at most a thousand times
// another. Through a transform far beyond that (a file's skew of a million
// million one way, next to nothing the other) the engine rendered no glyph
// and read it all the same.
bool GlyphsRenderThrough(const QTransform& t)
{
    // big and small are the largest and smallest stretch of the 2×2 part: sum is their squares
    // added, det is their product, and root is the difference of the squares. Example: scale(2,3)
    // gives sum 13, det 6, root 5, big 3 and small 2, which passes.
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
    const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
    const double big = std::sqrt((sum + root) / 2), small = std::sqrt(std::max(0.0, (sum - root) / 2));
    return std::isfinite(big) && big <= 1000 && small * 1000 >= big;
}

// Text through a transform the font engine renders glyphs through is drawn
// as text; through any other that maps the plane, as the outlines of its
// glyphs filled with the pen's colour, which is what the engine draws large
// text as.
void DrawTextThrough(QPainter& p, const QPointF& at, const QString& text)
{
    const QTransform t = p.worldTransform();
    // A flattening transform draws nothing at all, neither text nor an outline.
    if (!MapsThePlane(t)) return;
    if (GlyphsRenderThrough(t)) {
        p.drawText(at, text);
        return;
    }
    // The outline is filled through the painter's own transform, so the glyphs are scaled as paths
    // rather than rendered by the font engine.
    QPainterPath outline;
    outline.addText(at, p.font(), text);
    p.fillPath(outline, p.pen().brush());
}

// ---- replay -------------------------------------------------------------------------

// A thin outline on whole-pixel coordinates lies on the pixels right of and
// below them, as the canvas draws it; an outline path through those very
// coordinates would straddle two pixels.
bool ThinPen(const QPen& pen) { return pen.style() != Qt::NoPen && (pen.isCosmetic() || pen.widthF() <= 1); }

// Draws path under t with the given pen and brush. When wholePixels is set and the pen is thin,
// the fill is drawn first on the exact geometry. The outline then follows in a second pass, moved
// half a unit right and down, so that a 1-unit line falls on one row of pixels.
void StrokeAndFill(QPainter& p, const QPainterPath& path, const QPen& pen, const QBrush& brush,
                   const QTransform& t, bool wholePixels)
{
    if (!wholePixels || !ThinPen(pen)) {
        p.setTransform(t);
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPath(path);
        return;
    }
    if (brush.style() != Qt::NoBrush) {
        p.setTransform(t);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPath(path);
    }
    // QTransform composes left to right, so the half-unit shift happens in the op's own units
    // before t. It equals half a picture pixel when t does not scale.
    p.setTransform(QTransform::fromTranslate(0.5, 0.5) * t);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Each op runs between save and restore, so its transform, clip and composition mode never carry
// into the next op or back into the caller's painter.
void Replay(const TMetafileData& data, QPainter& p, const QTransform& base)
{
    for (const TMfOp& o : data.Ops) {
        p.save();
        if (o.Clipped) {
            // The clip is in picture pixels, so it is set under base alone. It is intersected with
            // any clip the caller's painter already had.
            p.setTransform(base);
            p.setClipPath(o.Clip, Qt::IntersectClip);
        }
        p.setTransform(o.T * base);
        p.setCompositionMode(o.Mode);
        p.setPen(o.Pen);
        p.setBrush(o.Brush);
        switch (o.Kind) {
        // For paths, StrokeAndFill sets the pen and brush again itself. For text, the pen colour
        // set above colours the glyphs.
        case TMfOp::Path: StrokeAndFill(p, o.Geometry, o.Pen, o.Brush, o.T * base, o.IntStroke); break;
        case TMfOp::Text:
            p.setFont(o.Font);
            DrawTextThrough(p, o.Pos, o.Str);
            break;
        case TMfOp::Image: p.drawImage(o.Rect, o.Img, o.Src); break;
        }
        p.restore();
    }
}

// ---- reading bytes ------------------------------------------------------------------------

struct EBadMetafile {};

// Reads little-endian values from B between Pos and End, and throws EBadMetafile rather than
// reading past End. Each record gets its own reader bounded to that record, so a bad count cannot
// read into the next record.
class TReader {
public:
    TReader(const std::string& b, size_t from, size_t to) : B(b), Pos(from), End(to) {}
    const std::string& B;
    size_t Pos, End;
    // The test is n > End - Pos rather than Pos + n > End, so a huge n cannot wrap the sum around.
    void Need(size_t n) const { if (n > End - Pos) throw EBadMetafile(); }
    uint8_t U8() { Need(1); return uint8_t(B[Pos++]); }
    uint16_t U16() { Need(2); uint16_t v = uint16_t(uint8_t(B[Pos]) | uint8_t(B[Pos + 1]) << 8); Pos += 2; return v; }
    int16_t I16() { return int16_t(U16()); }
    // The low half comes first: bytes 01 02 03 04 give 0x04030201.
    uint32_t U32() { uint32_t lo = U16(); return lo | uint32_t(U16()) << 16; }
    int32_t I32() { return int32_t(U32()); }
    // Non-finite floats are read as 0, so transforms built from file floats stay finite.
    float F32() { uint32_t u = U32(); float f; std::memcpy(&f, &u, 4); return std::isfinite(f) ? f : 0.f; }
    std::string Bytes(size_t n) { Need(n); std::string s = B.substr(Pos, n); Pos += n; return s; }
    void Skip(size_t n) { Need(n); Pos += n; }
    size_t Left() const { return End - Pos; }
};

// Red is the low byte, then green, then blue, and the top byte is ignored. Example: 0x00FF0000 is
// pure blue.
QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A DIB (header, colours and bits) as an image, through the bitmap reader
// and its bounds.
QImage DibImage(const std::string& bmi, const std::string& bits)
{
    // Prepends the 14-byte file header the bitmap loader expects: the BM tag, the total size, four
    // zero bytes, then the offset of the bits. Example: a 40-byte header and 100 bytes of bits
    // give a total of 154 and an offset of 54.
    if (bmi.size() < 12) return QImage();
    std::string file = "BM";
    uint32_t total = uint32_t(14 + bmi.size() + bits.size());
    uint32_t off = uint32_t(14 + bmi.size());
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) file += char((v >> (8 * i)) & 0xFF); };
    put32(total);
    put32(0);
    put32(off);
    file += bmi;
    file += bits;
    // Any exception the loader throws for a damaged DIB yields a null image, which Picture then
    // skips.
    try {
        TBitmap b;
        TStringStream s(file);
        b.LoadFromStream(&s);
        return b.Image()->Img.convertToFormat(QImage::Format_RGB32);
    } catch (Exception&) {
        return QImage();
    }
}

// The size of a DIB's header and colour table, as its header tells.
size_t DibHeaderSize(const std::string& b, size_t at, size_t end)
{
    // Reads only the header's own size, bit depth, compression and used-colour count. The reader
    // is bounded by end, so a header running past the record throws.
    TReader r(b, at, end);
    uint32_t hs = r.U32();
    // Header sizes outside 12..1024 are refused rather than trusted as an offset to the bits.
    if (hs < 12 || hs > 1024) throw EBadMetafile();
    int bpp;
    uint32_t used = 0, compression = 0;
    if (hs == 12) {
        r.Skip(6);
        bpp = r.U16();
    } else {
        r.Skip(10);
        bpp = r.U16();
        compression = r.U32();
        r.Skip(12);
        used = r.U32();
    }
    // The colour count is the used count capped at 256 if given, otherwise 2^bpp up to 8 bits,
    // otherwise none. Example: 8 bpp with used 0 and a 40-byte header give 40 + 256·4 = 1064. A
    // 12-byte header has 3-byte entries instead.
    size_t colours = used ? std::min<uint32_t>(used, 256) : bpp <= 8 ? (1u << bpp) : 0;
    if (compression == 3 && hs == 40) colours = 3;   // bit-field masks
    return hs + colours * (hs == 12 ? 3 : 4);
}

// ---- the device-context machine both formats share -------------------------------------

struct TGdiObject {
    // One slot of the object table. Kind says which of the fields Select copies into the state,
    // and Other marks a taken slot that changes nothing when selected.
    enum TKind { None, KPen, KBrush, KFont, Other } Kind = None;
    QPen Pen;
    QBrush Brush;
    QFont Font;
    int Escapement = 0;
    int Charset = 0;
};

// The device context as the records change it. SaveDC copies the whole struct and RestoreDC puts a
// copy back, clip and world transform included.
struct TGdiState {
    QPen Pen{QColor(0, 0, 0)};
    QBrush Brush{QColor(255, 255, 255)};
    QFont Font;
    int Escapement = 0;
    int Charset = 0;
    QColor TextColor{0, 0, 0};
    QColor BkColor{255, 255, 255};
    bool BkOpaque = true;
    int TextAlign = 0;
    QPointF Cur;
    Qt::FillRule Fill = Qt::OddEvenFill;
    int Rop2 = 13;   // R2_COPYPEN
    int MapMode = 1;
    QPointF WinOrg, VpOrg;
    QSizeF WinExt{1, 1}, VpExt{1, 1};
    // Set by the WMF window-extent record. Only after it does Xf apply the WMF window origin.
    bool WinExtSet = false;
    QTransform World;
    bool Clipped = false;
    QPainterPath Clip;   // picture pixels
};

// Plays one file's records onto a painter. The format parsers set St fields directly and call the
// drawing methods below, which map logical coordinates through Xf. Wmf selects how Xf builds that
// mapping.
class TGdiPlayer {
public:
    TGdiPlayer(QPainter& p, bool wmf) : P(p), Wmf(wmf)
    {
        St.Font = DefaultFont();
    }
    QPainter& P;
    bool Wmf;
    TGdiState St;
    std::vector<TGdiState> Saved;
    std::vector<TGdiObject> Objects;
    QTransform Outer;     // device (WMF: logical) units to picture pixels
    // While InPath is set, drawing calls add mapped geometry to CurPath instead of painting. The
    // EMF path records end that state.
    bool InPath = false;
    QPainterPath CurPath;   // picture pixels

    static QFont DefaultFont()
    {
        QFont f(QString::fromUtf8("宋体"));
        f.setPixelSize(12);
        return f;
    }

    // Logical units to picture pixels.
    QTransform Xf() const
    {
        // World is applied first. For WMF only the window origin applies, and only once a non-zero
        // window extent was set; Outer does the rest. Example: with WinOrg (100,50) and an
        // identity Outer, logical (100,50) lands on pixel (0,0).
        QTransform m = St.World;
        if (Wmf) {
            if (St.WinExtSet && St.WinExt.width() != 0 && St.WinExt.height() != 0)
                m *= QTransform::fromTranslate(-St.WinOrg.x(), -St.WinOrg.y());
            return m * Outer;
        }
        m *= QTransform::fromTranslate(-St.WinOrg.x(), -St.WinOrg.y());
        // In EMF the extents scale only in the two mapping modes tested here, and other modes keep
        // one logical unit per device unit. Example: WinExt 1000 with VpExt 500 halves every
        // coordinate.
        if ((St.MapMode == 7 || St.MapMode == 8) && St.WinExt.width() != 0 && St.WinExt.height() != 0)
            m *= QTransform::fromScale(St.VpExt.width() / St.WinExt.width(), St.VpExt.height() / St.WinExt.height());
        m *= QTransform::fromTranslate(St.VpOrg.x(), St.VpOrg.y());
        return m * Outer;
    }

    void Prepare(bool fill, bool stroke)
    {
        // The clip is kept in picture pixels, so it is set under an identity transform. Clipping
        // is switched off first, so a clip left by an earlier record never survives into a state
        // that has none.
        P.setTransform(QTransform());
        P.setClipping(false);
        if (St.Clipped) P.setClipPath(St.Clip);
        P.setTransform(Xf());
        P.setPen(stroke ? St.Pen : QPen(Qt::NoPen));
        P.setBrush(fill ? St.Brush : QBrush(Qt::NoBrush));
        // ROP2 values 7 and 6 become XOR and invert-destination. Any other value draws as a plain
        // source-over copy.
        P.setCompositionMode(St.Rop2 == 7 ? QPainter::RasterOp_SourceXorDestination
                             : St.Rop2 == 6 ? QPainter::RasterOp_NotDestination
                                            : QPainter::CompositionMode_SourceOver);
    }

    // The fill rule comes from the state. A pen or brush with no style turns off that half, and if
    // both halves are off nothing is drawn. Geometry is always treated as whole-pixel, so thin
    // outlines get StrokeAndFill's half-unit shift.
    void Shape(QPainterPath path, bool fill, bool stroke = true)
    {
        path.setFillRule(St.Fill);
        if (InPath) {
            CurPath.addPath(Xf().map(path));
            return;
        }
        if (St.Pen.style() == Qt::NoPen) stroke = false;
        if (St.Brush.style() == Qt::NoBrush) fill = false;
        if (!fill && !stroke) return;
        Prepare(fill, stroke);
        StrokeAndFill(P, path, stroke ? St.Pen : QPen(Qt::NoPen), fill ? St.Brush : QBrush(Qt::NoBrush), Xf(), true);
    }

    // Orders two corners given either way round, so (10,10,0,0) and (0,0,10,10) give the same box.
    static QRectF Box(double l, double t, double r, double b)
    {
        return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
    }

    void Rectangle(double l, double t, double r, double b)
    {
        QPainterPath p;
        // The box loses one unit on the right and bottom. With the half-unit stroke shift, a
        // rectangle (0,0,10,10) then covers pixels 0 to 9 each way: ten pixels.
        p.addRect(Box(l, t, r, b).adjusted(0, 0, -1, -1));
        Shape(p, true);
    }
    void Ellipse(double l, double t, double r, double b)
    {
        QPainterPath p;
        p.addEllipse(Box(l, t, r, b).adjusted(0, 0, -1, -1));
        Shape(p, true);
    }
    void RoundRect(double l, double t, double r, double b, double w, double h)
    {
        QPainterPath p;
        // The record gives the corner ellipse's full width and height, while addRoundedRect takes
        // radii, hence the halving.
        p.addRoundedRect(Box(l, t, r, b).adjusted(0, 0, -1, -1), w / 2, h / 2);
        Shape(p, true);
    }
    // kind: 0 arc, 1 pie, 2 chord. GDI runs counter-clockwise from the
    // start radial to the end radial.
    void ArcShape(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye)
    {
        // Angles are measured from the box's centre, with y negated so that degrees run
        // counter-clockwise on a y-down screen. Example: box (0,0,100,100), start (100,50) and end
        // (50,0) give a0 0, a1 90 and span 90. Equal start and end give a full 360.
        QRectF box = Box(l, t, r, b);
        QPointF c = box.center();
        double a0 = std::atan2(-(ys - c.y()), xs - c.x()) * 180 / M_PI;
        double a1 = std::atan2(-(ye - c.y()), xe - c.x()) * 180 / M_PI;
        double span = a1 - a0;
        while (span <= 0) span += 360;
        QPainterPath p;
        // A pie runs out from the centre and back to it. An arc and a chord start on the ellipse,
        // and only the chord is closed with a straight line. The arc alone is drawn unfilled.
        if (kind == 1) {
            p.moveTo(c);
            p.arcTo(box, a0, span);
            p.closeSubpath();
        } else {
            p.arcMoveTo(box, a0);
            p.arcTo(box, a0, span);
            if (kind == 2) p.closeSubpath();
        }
        Shape(p, kind != 0);
    }
    // Empty polygons are skipped so they add no stray subpath. Closed shapes are filled, while
    // open ones are only stroked.
    void Poly(const std::vector<QPolygonF>& polys, bool closed)
    {
        QPainterPath p;
        for (auto& poly : polys) {
            if (poly.isEmpty()) continue;
            p.addPolygon(poly);
            if (closed) p.closeSubpath();
        }
        Shape(p, closed);
    }
    // The current position stays in logical units; only CurPath holds mapped points.
    void MoveTo(QPointF pt)
    {
        St.Cur = pt;
        if (InPath) CurPath.moveTo(Xf().map(pt));
    }
    // Draws from the current position to pt and makes pt the new current position, whether or not
    // a path is open.
    void LineTo(QPointF pt)
    {
        QPainterPath p;
        p.moveTo(St.Cur);
        p.lineTo(pt);
        if (InPath) CurPath.lineTo(Xf().map(pt));
        else Shape(p, false);
        St.Cur = pt;
    }

    // Order matters: the opaque rectangle is filled, then the clip narrows, then the painter moves
    // to the anchor and rotates. The background box and glyphs are drawn relative to that origin,
    // and the transform is reset at the end.
    void Text(QPointF at, const QString& s, uint32_t options, const QRectF* rect)
    {
        if (InPath) return;
        // Through a transform that flattens the picture the text shows
        // nothing: its mapping's extents were zero, say.
        if (!MapsThePlane(Xf())) return;
        Prepare(false, false);
        QFont f = St.Font;
        QFontMetricsF fm(f);
        if (options & 0x0002 && rect) {   // ETO_OPAQUE
            // The opaque rectangle is filled in logical units under Xf, before any text-rectangle
            // clip applies.
            P.fillRect(*rect, St.BkColor);
        }
        if (options & 0x0004 && rect) {   // ETO_CLIPPED
            // The text's rectangle joins the clip in the picture's pixels, and
            // the painter holds that one path. Given as a second clip, the
            // recording engine's question for the clip made the painter join
            // the two through a region of each, and a damaged picture's clip
            // path over a hundred thousand units tall leaked that region's
            // blocks inside the painter.
            QPainterPath box;
            box.addRect(*rect);
            box = Xf().map(box);
            P.setTransform(QTransform());
            P.setClipPath(St.Clipped ? St.Clip.intersected(box) : box);
            P.setTransform(Xf());
        }
        // With this bit set, the record's point is replaced by St.Cur. After drawing, St.Cur moves
        // right by the text's advance.
        if (St.TextAlign & 1) at = St.Cur;   // TA_UPDATECP
        double w = fm.horizontalAdvance(s);
        // Example: top alignment with an ascent of 10 gives dy = 10, so the baseline sits ten
        // units below the anchor. For a string 40 wide, centring gives dx = -20.
        int h = St.TextAlign & 6;
        double dx = h == 6 ? -w / 2 : h == 2 ? -w : 0;   // TA_CENTER, TA_RIGHT
        int v = St.TextAlign & 24;
        double dy = v == 24 ? 0 : v == 8 ? -fm.descent() : fm.ascent();   // baseline, bottom, top
        P.translate(at);
        // Escapement is in tenths of a degree counter-clockwise, so 900 becomes rotate(-90), a
        // quarter turn counter-clockwise on screen.
        if (St.Escapement) P.rotate(-St.Escapement / 10.0);
        // The background box is skipped when the opaque rectangle was already filled.
        if (St.BkOpaque && !(options & 0x0002))
            P.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()), St.BkColor);
        P.setFont(f);
        // Glyphs take the text colour, not the state's pen.
        P.setPen(St.TextColor);
        P.drawText(QPointF(dx, dy), s);
        P.resetTransform();
        if (St.TextAlign & 1) St.Cur = at + QPointF(w, 0);
    }

    void Picture(const QRectF& dest, const QImage& img, QRectF src)
    {
        // A null image, such as a DIB that failed to load, draws nothing, and so does any image
        // inside an open path. An empty source rectangle means the whole image.
        if (img.isNull() || InPath) return;
        Prepare(false, false);
        if (src.isEmpty()) src = img.rect();
        P.drawImage(dest, img, src);
    }
    // A block transfer without a picture: the brush, white or black.
    void Fill(const QRectF& dest, uint32_t rop)
    {
        if (InPath) return;
        Prepare(false, false);
        if (rop == 0x00FF0062) P.fillRect(dest, Qt::white);
        else if (rop == 0x00000042) P.fillRect(dest, Qt::black);
        else if (rop == 0x00550009) {   // DSTINVERT
            P.setCompositionMode(QPainter::RasterOp_NotDestination);
            P.fillRect(dest, Qt::black);
        } else if (St.Brush.style() != Qt::NoBrush) P.fillRect(dest, St.Brush);
    }

    void SaveDC()
    {
        // The stack holds at most 1001 states, and a save beyond that throws.
        if (Saved.size() > 1000) throw EBadMetafile();
        Saved.push_back(St);
    }
    void RestoreDC(int n)
    {
        // n becomes the 1-based stack index to return to, and everything above it is dropped.
        // Example with three saves: -1 and 1 both give 3, the latest save, while -3 and 3 give 1,
        // which empties the stack. Levels out of range are ignored.
        if (n < 0) n = int(Saved.size()) + 1 + n;
        else n = int(Saved.size()) - n + 1;   // a positive level counts from the first save
        if (n < 1 || n > int(Saved.size())) return;
        St = Saved[size_t(n - 1)];
        Saved.resize(size_t(n - 1));
    }
    void ClipRect(double l, double t, double r, double b, bool exclude)
    {
        QPainterPath rp;
        // The rectangle is mapped into picture pixels before joining the clip, so later mapping
        // changes leave the clip where it was.
        rp.addRect(Xf().mapRect(Box(l, t, r, b)));
        // Excluding needs an area to cut from: the old clip's box joined with the rectangle, or a
        // square of ±1e6 pixels when nothing was clipped.
        if (exclude) {
            QPainterPath all;
            all.addRect(St.Clipped ? St.Clip.boundingRect().united(rp.boundingRect())
                                   : QRectF(-1e6, -1e6, 2e6, 2e6));
            rp = all.subtracted(rp);
        }
        St.Clip = St.Clipped ? St.Clip.intersected(rp) : rp;
        St.Clipped = true;
    }

    void Select(uint32_t index)
    {
        // The top bit selects built-in objects outside the table. 0 to 4 are solid brushes from
        // white to black, 5 is no brush, 6 and 7 are white and black pens, 8 is no pen, and 10 to
        // 17 reset the font. Other values change nothing.
        if (index & 0x80000000u) {   // stock objects
            switch (index & 0x7FFFFFFF) {
            case 0: St.Brush = QBrush(Qt::white); break;
            case 1: St.Brush = QBrush(QColor(192, 192, 192)); break;
            case 2: St.Brush = QBrush(QColor(128, 128, 128)); break;
            case 3: St.Brush = QBrush(QColor(64, 64, 64)); break;
            case 4: St.Brush = QBrush(Qt::black); break;
            case 5: St.Brush = QBrush(Qt::NoBrush); break;
            case 6: St.Pen = QPen(Qt::white); break;
            case 7: St.Pen = QPen(Qt::black); break;
            case 8: St.Pen = QPen(Qt::NoPen); break;
            default:
                if ((index & 0x7FFFFFFF) >= 10 && (index & 0x7FFFFFFF) <= 17) {
                    St.Font = DefaultFont();
                    St.Escapement = 0;
                }
                break;
            }
            return;
        }
        // An index past the table is ignored, and an empty or Other slot leaves the state as it
        // is.
        if (index >= Objects.size()) return;
        const TGdiObject& o = Objects[index];
        switch (o.Kind) {
        case TGdiObject::KPen: St.Pen = o.Pen; break;
        case TGdiObject::KBrush: St.Brush = o.Brush; break;
        case TGdiObject::KFont:
            St.Font = o.Font;
            St.Escapement = o.Escapement;
            St.Charset = o.Charset;
            break;
        default: break;
        }
    }
    void Delete(uint32_t index)
    {
        // Frees the slot so StoreFirstFree can reuse it. Objects already selected stay in St,
        // since Select copied them.
        if (index < Objects.size()) Objects[index] = TGdiObject();
    }
    void Store(uint32_t index, TGdiObject o)
    {
        // EMF records name their slot, and one outside the table sized from the header's handle
        // count throws.
        if (index >= Objects.size()) throw EBadMetafile();
        Objects[index] = std::move(o);
    }
    // WMF objects take the lowest free slot.
    void StoreFirstFree(TGdiObject o)
    {
        // When every slot is taken, the object is not stored, and later selects of its index find
        // whatever the slot holds.
        for (auto& slot : Objects)
            if (slot.Kind == TGdiObject::None) {
                slot = std::move(o);
                return;
            }
    }

    static QPen MakePen(uint32_t style, double width, uint32_t color)
    {
        // Style 5 in the low four bits means no pen. Widths of 1 or less become cosmetic and stay
        // one pixel at any scale, while wider pens scale with the mapping. Ends are flat and joins
        // mitred.
        if ((style & 0x0F) == 5) return QPen(Qt::NoPen);
        QPen pen(ColorRef(color));
        pen.setWidthF(width <= 1 ? 0 : width);
        pen.setCosmetic(width <= 1);
        switch (style & 0x0F) {
        case 1: pen.setStyle(Qt::DashLine); break;
        case 2: pen.setStyle(Qt::DotLine); break;
        case 3: pen.setStyle(Qt::DashDotLine); break;
        case 4: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    static TGdiObject PenObject(uint32_t style, double width, uint32_t color)
    {
        TGdiObject o;
        o.Kind = TGdiObject::KPen;
        o.Pen = MakePen(style, width, color);
        return o;
    }
    static TGdiObject BrushObject(uint32_t style, uint32_t color, uint32_t hatch)
    {
        TGdiObject o;
        o.Kind = TGdiObject::KBrush;
        o.Brush = MakeBrush(style, color, hatch);
        return o;
    }
    static QBrush MakeBrush(uint32_t style, uint32_t color, uint32_t hatch)
    {
        // Style 1 is no brush. Style 2 is a hatch: indices 0 to 5 pick a pattern and any other
        // gives solid colour. Other non-zero styles become plain grey, and style 0 is a solid
        // brush.
        if (style == 1) return QBrush(Qt::NoBrush);
        if (style == 2) {
            static const Qt::BrushStyle hs[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(ColorRef(color), hatch < 6 ? hs[hatch] : Qt::SolidPattern);
        }
        if (style != 0) return QBrush(QColor(128, 128, 128));   // pattern brushes: a grey stand-in
        return QBrush(ColorRef(color));
    }
    static TGdiObject MakeFont(int height, int escapement, int weight, bool italic, bool underline,
                               bool strike, int charset, const QString& face)
    {
        TGdiObject o;
        o.Kind = TGdiObject::KFont;
        QFont f(face.isEmpty() ? QString::fromUtf8("宋体") : face);
        // A positive height counts the whole cell, so it is cut to 86% for the pixel size; a
        // negative height is taken as the size itself. Example: 20 gives 17 pixels, -20 gives 20
        // and 0 gives 12. The result is kept within 1..4000.
        int px = std::abs(height);
        if (height > 0) px = std::max(1, int(std::lround(px * 0.86)));   // a cell height: the em is smaller
        if (px == 0) px = 12;
        f.setPixelSize(std::clamp(px, 1, 4000));
        // Weights of 600 and above are bold, and all others are normal.
        f.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strike);
        o.Font = f;
        o.Escapement = escapement;
        o.Charset = charset;
        return o;
    }
    // 8-bit text in the font's character set: GBK for Chinese fonts (and the
    // default set), Latin-1 otherwise.
    QString Text8(const std::string& bytes) const
    {
        // Charset 0 text made only of bytes below 0x80 is read as Latin-1, which gives the same
        // characters a GBK decode would.
        if (St.Charset == 0 && std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; }))
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        if (St.Charset == 0 || St.Charset == 1 || St.Charset == 134 || St.Charset == 136)
            return QS(GbkToUtf8(bytes));
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    }
};

// ---- WMF ----------------------------------------------------------------------------------

struct TWmfInfo {
    // Placeable is set when the file starts with the placeable header; Box and Inch then fix the
    // picture's size.
    bool Placeable = false;
    QRect Box;
    int Inch = 96;
};

// Reads the optional 22-byte placeable header, then the file header, then the records. Each record
// is a 32-bit size in 16-bit words plus a function number. size receives the picture size in
// pixels and info what the placeable header held.
void PlayWmf(const std::string& b, QPainter& painter, TWmfInfo& info, QSize& size)
{
    TReader r(b, 0, b.size());
    size_t start = 0;
    // The four leading bytes identify the placeable header. Its box and units per inch follow a
    // 16-bit field, and a zero inch count is read as 1440.
    if (b.size() >= 22 && uint8_t(b[0]) == 0xD7 && uint8_t(b[1]) == 0xCD && uint8_t(b[2]) == 0xC6 &&
        uint8_t(b[3]) == 0x9A) {
        r.Skip(6);
        int l = r.I16(), t = r.I16(), rr = r.I16(), bb = r.I16();
        int inch = r.U16();
        r.Skip(6);
        info.Placeable = true;
        info.Box = QRect(QPoint(std::min(l, rr), std::min(t, bb)), QPoint(std::max(l, rr), std::max(t, bb)));
        info.Inch = inch ? inch : 1440;
        start = 22;
    }
    r.Pos = start;
    uint16_t type = r.U16(), headerWords = r.U16();
    // Only file types 1 and 2 with a nine-word header are accepted.
    if ((type != 1 && type != 2) || headerWords != 9) throw EBadMetafile();
    r.Skip(2 + 4);   // version, size
    uint16_t objects = r.U16();
    r.Skip(4 + 2);

    TGdiPlayer g(painter, true);
    // The table size comes from the header, and WMF objects fill it from the lowest free slot.
    g.Objects.resize(objects);
    if (info.Placeable) {
        double scale = 96.0 / info.Inch;
        // Outer moves the box corner to the origin, then scales box units to 96 per inch. Example:
        // Inch 1440 and a box 14400 wide give a scale of 1/15 and a 960-pixel picture.
        g.Outer = QTransform::fromTranslate(-info.Box.left(), -info.Box.top()) * QTransform::fromScale(scale, scale);
        size = QSize(std::max(1, int(std::lround(info.Box.width() * scale))),
                     std::max(1, int(std::lround(info.Box.height() * scale))));
    }
    size_t records = 0;
    // A record needs at least six bytes, so a shorter tail ends the loop.
    while (r.Left() >= 6) {
        if (++records > MaxOps) throw EBadMetafile();
        size_t recStart = r.Pos;
        uint32_t words = r.U32();
        uint16_t fn = r.U16();
        // words counts the whole record including its six header bytes. Fewer than 3 cannot hold
        // the header, and more than the bytes left would run past the data.
        if (words < 3 || words > (r.End - recStart) / 2) throw EBadMetafile();
        // p is confined to this record, and r moves to the next record before parsing. A record
        // read short or long therefore cannot knock the walk out of step.
        TReader p(b, r.Pos, recStart + size_t(words) * 2);
        r.Pos = recStart + size_t(words) * 2;
        if (fn == 0) break;   // META_EOF
        // Parameters are stored last-first, so each case reads y before x and bottom-right before
        // top-left.
        auto pt = [&](int16_t x, int16_t y) { return QPointF(x, y); };
        switch (fn) {
        case 0x0103: g.St.MapMode = p.I16(); break;
        case 0x0102: g.St.BkOpaque = p.I16() == 2; break;
        case 0x0201: g.St.BkColor = ColorRef(p.U32()); break;
        case 0x0209: g.St.TextColor = ColorRef(p.U32()); break;
        case 0x0104: g.St.Rop2 = p.I16(); break;
        case 0x0106: g.St.Fill = p.I16() == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 0x012E: g.St.TextAlign = p.U16(); break;
        case 0x020B: { int16_t y = p.I16(), x = p.I16(); g.St.WinOrg = pt(x, y); break; }
        case 0x020C: {
            int16_t y = p.I16(), x = p.I16();
            g.St.WinExt = QSizeF(x, y);
            g.St.WinExtSet = true;
            if (!info.Placeable && x != 0 && y != 0) {
                // Without a placeable header the window is the picture, at screen resolution.
                g.Outer = QTransform::fromScale(x < 0 ? -1 : 1, y < 0 ? -1 : 1);
                size = QSize(std::abs(x), std::abs(y));
            }
            break;
        }
        case 0x020D: { int16_t y = p.I16(), x = p.I16(); g.St.VpOrg = pt(x, y); break; }
        case 0x020E: { int16_t y = p.I16(), x = p.I16(); g.St.VpExt = QSizeF(x, y); break; }
        case 0x0211: { int16_t y = p.I16(), x = p.I16(); g.St.WinOrg += pt(x, y); break; }   // OFFSETWINDOWORG
        case 0x0214: { int16_t y = p.I16(), x = p.I16(); g.MoveTo(pt(x, y)); break; }
        case 0x0213: { int16_t y = p.I16(), x = p.I16(); g.LineTo(pt(x, y)); break; }
        case 0x041B: { int16_t bb = p.I16(), rr = p.I16(), t = p.I16(), l = p.I16(); g.Rectangle(l, t, rr, bb); break; }
        case 0x0418: { int16_t bb = p.I16(), rr = p.I16(), t = p.I16(), l = p.I16(); g.Ellipse(l, t, rr, bb); break; }
        case 0x061C: {
            int16_t h = p.I16(), w = p.I16(), bb = p.I16(), rr = p.I16(), t = p.I16(), l = p.I16();
            g.RoundRect(l, t, rr, bb, w, h);
            break;
        }
        case 0x0817: case 0x081A: case 0x0830: {
            int16_t ye = p.I16(), xe = p.I16(), ys = p.I16(), xs = p.I16();
            int16_t bb = p.I16(), rr = p.I16(), t = p.I16(), l = p.I16();
            g.ArcShape(fn == 0x0817 ? 0 : fn == 0x081A ? 1 : 2, l, t, rr, bb, xs, ys, xe, ye);
            break;
        }
        // The pixel is a 1×1 square filled with the record's colour. The state's brush and pen are
        // swapped out for the call and put back afterwards.
        case 0x041F: {   // SETPIXEL
            uint32_t c = p.U32();
            int16_t y = p.I16(), x = p.I16();
            QPainterPath path;
            path.addRect(QRectF(x, y, 1, 1));
            QBrush keep = g.St.Brush;
            QPen keepPen = g.St.Pen;
            g.St.Brush = QBrush(ColorRef(c));
            g.St.Pen = QPen(Qt::NoPen);
            g.Shape(path, true, false);
            g.St.Brush = keep;
            g.St.Pen = keepPen;
            break;
        }
        case 0x0324: case 0x0325: {
            int n = p.I16();
            // Each point takes four bytes, and the count is checked against the record before the
            // loop.
            if (n < 0 || size_t(n) * 4 > p.Left()) throw EBadMetafile();
            QPolygonF poly;
            for (int i = 0; i < n; ++i) { int16_t x = p.I16(), y = p.I16(); poly << pt(x, y); }
            // One function number draws a closed, filled polygon and the other an open polyline.
            g.Poly({poly}, fn == 0x0324);
            break;
        }
        case 0x0538: {
            int n = p.U16();
            // Counts are checked twice: first that the list of counts fits, then that all their
            // points fit.
            if (size_t(n) * 2 > p.Left()) throw EBadMetafile();
            std::vector<int> counts;
            size_t total = 0;
            for (int i = 0; i < n; ++i) { counts.push_back(p.U16()); total += size_t(counts.back()); }
            if (total * 4 > p.Left()) throw EBadMetafile();
            std::vector<QPolygonF> polys;
            for (int c : counts) {
                QPolygonF poly;
                for (int i = 0; i < c; ++i) { int16_t x = p.I16(), y = p.I16(); poly << pt(x, y); }
                polys.push_back(poly);
            }
            g.Poly(polys, true);
            break;
        }
        case 0x0521: {   // TEXTOUT
            int n = p.I16();
            if (n < 0) throw EBadMetafile();
            std::string s = p.Bytes(size_t(n));
            // The string is padded to an even length before the coordinates that follow it.
            if (n & 1) p.Skip(1);
            int16_t y = p.I16(), x = p.I16();
            g.Text(pt(x, y), g.Text8(s), 0, nullptr);
            break;
        }
        case 0x0A32: {   // EXTTEXTOUT
            int16_t y = p.I16(), x = p.I16();
            int n = p.I16();
            uint16_t opts = p.U16();
            QRectF rect;
            // The rectangle is read only if an option asks for it and eight bytes remain. The
            // string is then cut to what the record still holds.
            bool hasRect = (opts & 0x0006) && p.Left() >= 8;
            if (hasRect) {
                int16_t l = p.I16(), t = p.I16(), rr = p.I16(), bb = p.I16();
                rect = TGdiPlayer::Box(l, t, rr, bb);
            }
            if (n < 0) throw EBadMetafile();
            std::string s = p.Bytes(std::min(size_t(n), p.Left()));
            g.Text(pt(x, y), g.Text8(s), opts, hasRect ? &rect : nullptr);
            break;
        }
        case 0x02FA: {
            uint16_t style = p.U16();
            int16_t w = p.I16();
            // The pen record's second width value is skipped; only the first sets the width.
            p.Skip(2);
            uint32_t c = p.U32();
            g.StoreFirstFree(TGdiPlayer::PenObject(style, w, c));
            break;
        }
        case 0x02FC: {
            uint16_t style = p.U16();
            uint32_t c = p.U32();
            uint16_t hatch = p.U16();
            g.StoreFirstFree(TGdiPlayer::BrushObject(style, c, hatch));
            break;
        }
        case 0x02FB: {
            // Reads the height, escapement, weight, three style bytes and the charset, then up to
            // 32 bytes of face name cut at its first zero byte. Charset 0 faces are read as
            // Latin-1 and the rest through GBK.
            int16_t h = p.I16();
            p.Skip(2);
            int16_t esc = p.I16();
            p.Skip(2);
            int16_t weight = p.I16();
            uint8_t italic = p.U8(), under = p.U8(), strike = p.U8(), charset = p.U8();
            p.Skip(4);
            std::string face = p.Bytes(std::min<size_t>(32, p.Left()));
            face = face.substr(0, face.find('\0'));
            QString qface = charset == 0 ? QString::fromLatin1(face.c_str()) : QS(GbkToUtf8(face));
            g.StoreFirstFree(TGdiPlayer::MakeFont(h, esc, weight, italic, under, strike, charset, qface));
            break;
        }
        case 0x00F7: case 0x0142: case 0x01F9: case 0x06FF: case 0x06FE: case 0x01FC: case 0x0762: {
            // Palettes, regions and pattern brushes take a slot too.
            TGdiObject o;
            // Two of these records count as brushes and select as plain grey. The rest take a slot
            // but change nothing when selected.
            o.Kind = fn == 0x0142 || fn == 0x01F9 ? TGdiObject::KBrush : TGdiObject::Other;
            o.Brush = QBrush(QColor(128, 128, 128));
            g.StoreFirstFree(o);
            break;
        }
        case 0x012D: g.Select(p.U16()); break;
        case 0x01F0: g.Delete(p.U16()); break;
        case 0x001E: g.SaveDC(); break;
        case 0x0127: g.RestoreDC(p.I16()); break;
        case 0x0416: case 0x0415: {
            int16_t bb = p.I16(), rr = p.I16(), t = p.I16(), l = p.I16();
            g.ClipRect(l, t, rr, bb, fn == 0x0415);
            break;
        }
        case 0x0F43: {   // STRETCHDIB
            uint32_t rop = p.U32();
            p.Skip(2);
            int16_t sh = p.I16(), sw = p.I16(), sy = p.I16(), sx = p.I16();
            int16_t dh = p.I16(), dw = p.I16(), dy = p.I16(), dx = p.I16();
            size_t at = p.Pos;
            // The DIB follows the fixed fields. Its header size says where the bits begin, and the
            // rest of the record is bits.
            size_t hs = DibHeaderSize(b, at, p.End);
            if (hs > p.Left()) throw EBadMetafile();
            QImage img = DibImage(b.substr(at, hs), b.substr(at + hs, p.End - at - hs));
            (void)rop;
            // The source rectangle's y is turned around against the image height. Example: in a
            // 100-row image, sy 10 and sh 20 become row 70.
            g.Picture(TGdiPlayer::Box(dx, dy, dx + dw, dy + dh), img,
                      QRectF(sx, img.height() - sy - sh, sw, sh));
            break;
        }
        case 0x0B41: case 0x0940: {   // DIBSTRETCHBLT, DIBBITBLT
            uint32_t rop = p.U32();
            bool stretch = fn == 0x0B41;
            int16_t sh = 0, sw = 0;
            // The record's length tells whether a DIB is present: anything beyond 28 fixed bytes
            // (stretched) or 24 (not stretched). Without a DIB, an extra 16-bit field comes before
            // the destination and the record is a plain fill.
            bool withBits = words * 2 > (stretch ? 28u : 24u);
            if (stretch) { sh = p.I16(); sw = p.I16(); }
            int16_t sy = p.I16(), sx = p.I16();
            if (!withBits) p.Skip(2);
            int16_t dh = p.I16(), dw = p.I16(), dy = p.I16(), dx = p.I16();
            // The unstretched form copies the source at destination size.
            if (!stretch) { sw = dw; sh = dh; }
            QRectF dest = TGdiPlayer::Box(dx, dy, dx + dw, dy + dh);
            if (!withBits) {
                g.Fill(dest, rop);
                break;
            }
            size_t at = p.Pos;
            size_t hs = DibHeaderSize(b, at, p.End);
            if (hs > p.Left()) throw EBadMetafile();
            QImage img = DibImage(b.substr(at, hs), b.substr(at + hs, p.End - at - hs));
            g.Picture(dest, img, QRectF(sx, sy, sw, sh));
            break;
        }
        default: break;   // records that draw nothing (escapes, palettes, mapper flags…)
        }
    }
    // A file with neither a placeable header nor a window extent gets 100 by 100 pixels.
    if (!info.Placeable && size.isEmpty()) size = QSize(100, 100);
}

// ---- EMF ----------------------------------------------------------------------------------

struct TEmfInfo {
    QRect Frame;    // 0.01 mm
    QSize Device;   // reference device pixels
    QSize Millimeters;
};

// Checks the header, derives the picture size from its frame and builds Outer to map
// reference-device pixels onto that size. It then walks the records, each a 32-bit type followed
// by a byte size that covers the whole record.
void PlayEmf(const std::string& b, QPainter& painter, TEmfInfo& info, QSize& size)
{
    TReader h(b, 0, b.size());
    if (h.U32() != 1) throw EBadMetafile();
    uint32_t hsize = h.U32();
    // The header must be at least 88 bytes and must fit the data; records start right after it.
    if (hsize < 88 || hsize > b.size()) throw EBadMetafile();
    h.Skip(16);   // bounds
    int fl = h.I32(), ft = h.I32(), fr = h.I32(), fb = h.I32();
    // The signature must sit at byte 40, the same place IsEmf looks.
    if (h.U32() != 0x464D4520) throw EBadMetafile();
    h.Skip(4 + 4 + 4);   // version, bytes, records
    uint32_t handles = h.U16();
    h.Skip(2 + 4 + 4 + 4);
    int dw = h.I32(), dh = h.I32(), mw = h.I32(), mh = h.I32();
    // If any size is not positive, the device falls back to 96 by 96 pixels on 25 by 25
    // millimetres.
    if (dw <= 0 || dh <= 0 || mw <= 0 || mh <= 0) { dw = dh = 96; mw = mh = 254 / 10; }
    info.Frame = QRect(QPoint(fl, ft), QPoint(fr, fb));
    info.Device = QSize(dw, dh);
    info.Millimeters = QSize(mw, mh);
    // The frame in reference-device pixels becomes the picture at 96 per inch.
    double pxPerUnitX = double(dw) / (mw * 100.0), pxPerUnitY = double(dh) / (mh * 100.0);
    // The frame's sides as doubles: corners far apart must not overflow.
    double fw = double(fr) - double(fl), fh = double(fb) - double(ft);
    // Empty, inverted or oversized frames are refused. A side of 1e8 hundredths of a millimetre is
    // already a kilometre.
    if (fw <= 0 || fh <= 0 || fw > 1e8 || fh > 1e8) throw EBadMetafile();
    // Frame units are hundredths of a millimetre, so pixels per unit are device pixels /
    // (millimetres · 100). Example: 1920 pixels on 508 mm give 1920/50800 per unit.
    QRectF frameDev(fl * pxPerUnitX, ft * pxPerUnitY, fw * pxPerUnitX, fh * pxPerUnitY);
    // The picture size is the frame at 96 pixels per inch. Example: a frame 2540 units (25.4 mm)
    // wide gives 96 pixels.
    int w = int(std::lround(fw / 100.0 * 96.0 / 25.4)), hh = int(std::lround(fh / 100.0 * 96.0 / 25.4));
    if (w <= 0 || hh <= 0 || frameDev.width() <= 0 || frameDev.height() <= 0) throw EBadMetafile();
    size = QSize(w, hh);

    TGdiPlayer g(painter, false);
    // At least one slot is made, even when the handle count is 0.
    g.Objects.resize(std::max<uint32_t>(handles, 1));
    // Outer moves the frame's corner to the origin and stretches the frame to w by hh pixels.
    g.Outer = QTransform::fromTranslate(-frameDev.left(), -frameDev.top()) *
              QTransform::fromScale(w / frameDev.width(), hh / frameDev.height());

    TReader r(b, hsize, b.size());
    size_t records = 0;
    while (r.Left() >= 8) {
        if (++records > MaxOps) throw EBadMetafile();
        size_t recStart = r.Pos;
        uint32_t type = r.U32(), sz = r.U32();
        // A record is refused if it is shorter than its own 8-byte header, longer than what is
        // left, or not a multiple of four bytes.
        if (sz < 8 || sz > r.End - recStart || (sz & 3)) throw EBadMetafile();
        TReader p(b, r.Pos, recStart + sz);
        r.Pos = recStart + sz;
        if (type == 14) break;   // EOF
        // Reads n points as 16-bit or 32-bit pairs, after checking that they fit in the record.
        auto points = [&](bool small, uint32_t n) {
            if (size_t(n) * (small ? 4 : 8) > p.Left()) throw EBadMetafile();
            QPolygonF poly;
            for (uint32_t i = 0; i < n; ++i) {
                if (small) { int16_t x = p.I16(), y = p.I16(); poly << QPointF(x, y); }
                else { int32_t x = p.I32(), y = p.I32(); poly << QPointF(x, y); }
            }
            return poly;
        };
        auto rectl = [&]() { int l = p.I32(), t = p.I32(), rr = p.I32(), bb = p.I32(); return std::array<int, 4>{l, t, rr, bb}; };
        switch (type) {
        case 2: case 85: case 3: case 86: case 4: case 87: case 5: case 88: case 6: case 89: {
            bool small = type >= 85;
            // The 16-byte bounds at the start of these records are skipped; the player does not
            // use them.
            p.Skip(16);
            uint32_t n = p.U32();
            QPolygonF poly = points(small, n);
            // Types 85..89 repeat 2..6 with 16-bit points, so subtracting 83 gives the same kind.
            int kind = small ? int(type) - 83 : int(type);   // 2 bezier, 3 polygon, 4 polyline, 5 bezierto, 6 polylineto
            if (kind == 3) g.Poly({poly}, true);
            else if (kind == 4) g.Poly({poly}, false);
            else if (kind == 6) for (auto& q : poly) g.LineTo(q);
            else {
                QPainterPath path;
                int i = 0;
                // A plain Bézier starts at its first point, while the -to form starts at the
                // current position. Each cubic takes three points and leftovers are ignored.
                // Example: seven points after the start make two curves and drop one.
                if (kind == 2) {
                    if (poly.isEmpty()) break;
                    path.moveTo(poly[0]);
                    i = 1;
                } else {
                    path.moveTo(g.St.Cur);
                }
                for (; i + 2 < poly.size(); i += 3) path.cubicTo(poly[i], poly[i + 1], poly[i + 2]);
                // Among the Bézier forms, only the -to form moves the current position, to the
                // last point read.
                if (kind == 5 && !poly.isEmpty()) g.St.Cur = poly.back();
                if (g.InPath) g.CurPath.addPath(g.Xf().map(path));
                else g.Shape(path, false);
            }
            break;
        }
        case 7: case 90: case 8: case 91: {
            bool small = type >= 90;
            p.Skip(16);
            uint32_t n = p.U32(), total = p.U32();
            if (size_t(n) * 4 > p.Left()) throw EBadMetafile();
            std::vector<uint32_t> counts;
            uint64_t sum = 0;
            for (uint32_t i = 0; i < n; ++i) { counts.push_back(p.U32()); sum += counts.back(); }
            // The counts must add up to the total the record states, or the file is refused.
            if (sum != total) throw EBadMetafile();
            std::vector<QPolygonF> polys;
            for (uint32_t c : counts) polys.push_back(points(small, c));
            // Types 8 and 91 are filled polygons, while 7 and 90 are open lines.
            g.Poly(polys, type == 8 || type == 91);
            break;
        }
        // Window and viewport values are stored here, but take effect only through Xf in the
        // mapping modes it tests.
        case 9: { int x = p.I32(), y = p.I32(); g.St.WinExt = QSizeF(x, y); break; }
        case 10: { int x = p.I32(), y = p.I32(); g.St.WinOrg = QPointF(x, y); break; }
        case 11: { int x = p.I32(), y = p.I32(); g.St.VpExt = QSizeF(x, y); break; }
        case 12: { int x = p.I32(), y = p.I32(); g.St.VpOrg = QPointF(x, y); break; }
        case 17: g.St.MapMode = p.I32(); break;
        case 18: g.St.BkOpaque = p.U32() == 2; break;
        case 19: g.St.Fill = p.U32() == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 20: g.St.Rop2 = p.I32(); break;
        case 22: g.St.TextAlign = int(p.U32()); break;
        case 24: g.St.TextColor = ColorRef(p.U32()); break;
        case 25: g.St.BkColor = ColorRef(p.U32()); break;
        case 27: { int x = p.I32(), y = p.I32(); g.MoveTo(QPointF(x, y)); break; }
        case 29: case 30: { auto a = rectl(); g.ClipRect(a[0], a[1], a[2], a[3], type == 29); break; }
        case 33: g.SaveDC(); break;
        case 34: g.RestoreDC(p.I32()); break;
        case 35: case 36: {
            double m11 = p.F32(), m12 = p.F32(), m21 = p.F32(), m22 = p.F32(), dx = p.F32(), dy = p.F32();
            QTransform t(m11, m12, m21, m22, dx, dy);
            // The plain set-world record has no mode and acts as mode 4, which replaces the
            // transform with t. Mode 1 resets to identity, mode 2 applies t before the current
            // transform, and mode 3 applies it after.
            uint32_t mode = type == 36 ? p.U32() : 4;
            // A transform that flattens the picture is refused, as the
            // system's own drawing refuses it: the one before stays.
            QTransform world = t;
            if (mode == 1) world = QTransform();
            else if (mode == 2) world = t * g.St.World;
            else if (mode == 3) world = g.St.World * t;
            if (mode == 1 || (MapsThePlane(t) && MapsThePlane(world))) g.St.World = world;
            break;
        }
        case 37: g.Select(p.U32()); break;
        case 38: {
            uint32_t ih = p.U32(), style = p.U32();
            int width = p.I32();
            p.Skip(4);
            uint32_t c = p.U32();
            // The record's handle names the slot, and the pen's second width field is skipped.
            g.Store(ih, TGdiPlayer::PenObject(style, width, c));
            break;
        }
        case 95: {   // EXTCREATEPEN
            uint32_t ih = p.U32();
            p.Skip(16);
            uint32_t style = p.U32(), width = p.U32(), bstyle = p.U32(), c = p.U32();
            (void)bstyle;
            // Only style, width and colour are kept, with the width capped at 10000 units.
            g.Store(ih, TGdiPlayer::PenObject(style, std::min<uint32_t>(width, 10000), c));
            break;
        }
        case 39: {
            uint32_t ih = p.U32(), style = p.U32(), c = p.U32(), hatch = p.U32();
            g.Store(ih, TGdiPlayer::BrushObject(style, c, hatch));
            break;
        }
        case 93: case 94: {   // pattern brushes
            uint32_t ih = p.U32();
            TGdiObject o;
            o.Kind = TGdiObject::KBrush;
            o.Brush = QBrush(QColor(128, 128, 128));
            g.Store(ih, o);
            break;
        }
        case 82: {
            uint32_t ih = p.U32();
            int height = p.I32();
            p.Skip(4);
            int esc = p.I32();
            p.Skip(4);
            int weight = p.I32();
            uint8_t italic = p.U8(), under = p.U8(), strike = p.U8(), charset = p.U8();
            p.Skip(4);
            // The face name is up to 32 UTF-16 units and ends at the first zero or at the record's
            // end.
            std::u16string face;
            for (int i = 0; i < 32 && p.Left() >= 2; ++i) {
                char16_t c = char16_t(p.U16());
                if (!c) break;
                face += c;
            }
            g.Store(ih, TGdiPlayer::MakeFont(height, esc, weight, italic, under, strike, charset,
                                             QString::fromUtf16(face.data(), qsizetype(face.size()))));
            break;
        }
        case 40: g.Delete(p.U32()); break;
        case 42: { auto a = rectl(); g.Ellipse(a[0], a[1], a[2], a[3]); break; }
        case 43: { auto a = rectl(); g.Rectangle(a[0], a[1], a[2], a[3]); break; }
        case 44: { auto a = rectl(); int cx = p.I32(), cy = p.I32(); g.RoundRect(a[0], a[1], a[2], a[3], cx, cy); break; }
        case 45: case 46: case 47: case 55: {
            auto a = rectl();
            int xs = p.I32(), ys = p.I32(), xe = p.I32(), ye = p.I32();
            g.ArcShape(type == 47 ? 1 : type == 46 ? 2 : 0, a[0], a[1], a[2], a[3], xs, ys, xe, ye);
            break;
        }
        case 54: { int x = p.I32(), y = p.I32(); g.LineTo(QPointF(x, y)); break; }
        // Opening a path clears CurPath and starts it at the current position, already mapped into
        // picture pixels.
        case 59: g.InPath = true; g.CurPath = QPainterPath(); g.CurPath.moveTo(g.Xf().map(g.St.Cur)); break;
        case 60: g.InPath = false; break;
        case 61: if (g.InPath) g.CurPath.closeSubpath(); break;
        // This record drops the path without drawing it.
        case 68: g.InPath = false; g.CurPath = QPainterPath(); break;
        case 62: case 63: case 64: {
            g.InPath = false;
            QPainterPath path = g.CurPath;
            path.setFillRule(g.St.Fill);
            // Type 62 only fills, 64 only strokes and 63 does both. Each half happens only if the
            // state has the matching brush or pen.
            bool fill = type != 64 && g.St.Brush.style() != Qt::NoBrush;
            bool stroke = type != 62 && g.St.Pen.style() != Qt::NoPen;
            if (fill || stroke) {
                QTransform keep = g.St.World;
                g.Prepare(fill, stroke);
                // CurPath is already in picture pixels, so it is drawn under identity once Prepare
                // has set the clip and composition.
                g.P.setTransform(QTransform());
                // The pen keeps its logical width.
                QPen pen = g.P.pen();
                // Under identity the pen would lose the mapping's scale, and multiplying by
                // sqrt|det| restores it. Example: a mapping that doubles both axes has determinant
                // 4, so a 3-unit pen is drawn 6 pixels wide.
                if (!pen.isCosmetic()) pen.setWidthF(pen.widthF() * std::sqrt(std::abs(g.Xf().determinant())));
                g.P.setPen(stroke ? pen : QPen(Qt::NoPen));
                g.P.drawPath(path);
                g.St.World = keep;
            }
            // The path is used up whether or not anything was drawn.
            g.CurPath = QPainterPath();
            break;
        }
        case 67: {   // SELECTCLIPPATH
            // CurPath is already in picture pixels, as St.Clip requires.
            g.St.Clip = g.St.Clipped ? g.St.Clip.intersected(g.CurPath) : g.CurPath;
            g.St.Clipped = true;
            g.CurPath = QPainterPath();
            g.InPath = false;
            break;
        }
        case 83: case 84: {   // EXTTEXTOUTA, EXTTEXTOUTW
            // Skips the bounds and three 32-bit fields, then reads the reference point, character
            // count, string offset, options and rectangle.
            p.Skip(16 + 4 + 4 + 4);
            int x = p.I32(), y = p.I32();
            uint32_t n = p.U32(), off = p.U32(), opts = p.U32();
            auto a = rectl();
            QRectF rect = TGdiPlayer::Box(a[0], a[1], a[2], a[3]);
            size_t bytes = size_t(n) * (type == 84 ? 2 : 1);
            // The string offset counts from the record's start, and the whole string must end
            // inside the record.
            if (off < 8 || off > sz || bytes > sz - off) throw EBadMetafile();
            TReader s(b, recStart + off, recStart + off + bytes);
            QString text;
            if (type == 84) {
                std::u16string u;
                for (uint32_t i = 0; i < n; ++i) u += char16_t(s.U16());
                text = QString::fromUtf16(u.data(), qsizetype(u.size()));
            } else {
                text = g.Text8(s.Bytes(n));
            }
            // The rectangle is passed only if an option bit asks for it.
            g.Text(QPointF(x, y), text, opts, (opts & 6) ? &rect : nullptr);
            break;
        }
        // Four bitmap layouts. 80 and 81 give the source position and size, then the DIB offsets;
        // 81 adds a raster operation and a destination size. 76 and 77 give the destination size
        // and raster operation first, and only 77 carries its own source size.
        case 81: case 76: case 77: case 80: {
            p.Skip(16);
            int xd = p.I32(), yd = p.I32();
            int xs = 0, ys = 0, cxs = 0, cys = 0, cxd = 0, cyd = 0;
            uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, rop = 0xCC0020;
            if (type == 81 || type == 80) {
                xs = p.I32(); ys = p.I32(); cxs = p.I32(); cys = p.I32();
                offBmi = p.U32(); cbBmi = p.U32(); offBits = p.U32(); cbBits = p.U32();
                p.Skip(4);
                if (type == 81) { rop = p.U32(); cxd = p.I32(); cyd = p.I32(); }
                else { cxd = cxs; cyd = cys; }
            } else {
                cxd = p.I32(); cyd = p.I32();
                rop = p.U32();
                xs = p.I32(); ys = p.I32();
                p.Skip(24 + 4 + 4);
                offBmi = p.U32(); cbBmi = p.U32(); offBits = p.U32(); cbBits = p.U32();
                if (type == 77) { cxs = p.I32(); cys = p.I32(); } else { cxs = cxd; cys = cyd; }
            }
            // Sizes and positions are the file's: summed as doubles, they cannot overflow.
            QRectF dest = TGdiPlayer::Box(xd, yd, double(xd) + cxd, double(yd) + cyd);
            // A record without a DIB header is a plain fill by its raster operation.
            if (cbBmi == 0) {
                g.Fill(dest, rop);
                break;
            }
            // DIB offsets and sizes count from the record's start and must stay inside it.
            if (offBmi > sz || cbBmi > sz - offBmi || offBits > sz || cbBits > sz - offBits) throw EBadMetafile();
            QImage img = DibImage(b.substr(recStart + offBmi, cbBmi), b.substr(recStart + offBits, cbBits));
            // Only type 81 turns the source y around against the image height, as the WMF DIB
            // record does.
            g.Picture(dest, img, QRectF(xs, type == 81 ? double(img.height()) - ys - cys : ys, cxs, cys));
            break;
        }
        default: break;   // records that draw nothing here (comments, palettes, colour spaces…)
        }
    }
}

// ---- writing -------------------------------------------------------------------------------

// A rectangle in whole pixels for a record, kept within 2^29 of the origin so
// that its far edge plus one and its size still fit an int (a picture read
// from a file may clip or place things anywhere).
QRect RecordRect(const QRectF& r)
{
    // Example: a clip box reaching 1e12 is cut at 536870912, so right() + 1 and width() still fit
    // in an int.
    constexpr double lim = double(1 << 29);
    return r.intersected(QRectF(-lim, -lim, 2 * lim, 2 * lim)).toAlignedRect();
}

// Builds little-endian bytes in B. Put32 overwrites four bytes already written, for sizes known
// only at the end.
class TWriter {
public:
    std::string B;
    void U8(uint8_t v) { B += char(v); }
    void U16(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
    // Values outside the 16-bit range are clamped, not wrapped: 40000 is written as 32767.
    void I16(int v) { U16(uint16_t(int16_t(std::clamp(v, -32768, 32767)))); }
    void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
    void I32(int v) { U32(uint32_t(v)); }
    void Put32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) B[at + size_t(i)] = char((v >> (8 * i)) & 0xFF); }
    void Pad4() { while (B.size() % 4) U8(0); }
};

// The inverse of ColorRef: red in the low byte and blue in the third.
uint32_t RefOf(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// The DIB form of an image: a 40-byte header and 24-bit rows, bottom up.
std::pair<std::string, std::string> DibOf(const QImage& src)
{
    QImage img = src.convertToFormat(QImage::Format_RGB888);
    TWriter h, bits;
    // Each row is padded to four bytes. Example: a 5-pixel row of 15 bytes takes 16.
    int stride = (img.width() * 3 + 3) & ~3;
    h.U32(40); h.I32(img.width()); h.I32(img.height()); h.U16(1); h.U16(24);
    // The image-size field is stride × height; the remaining header fields are constants.
    h.U32(0); h.U32(uint32_t(stride * img.height())); h.I32(3780); h.I32(3780); h.U32(0); h.U32(0);
    for (int y = img.height() - 1; y >= 0; --y) {
        const uchar* row = img.constScanLine(y);
        // Pixels are written blue, green, red, the reverse of RGB888's byte order, and rows run
        // from the bottom up.
        for (int x = 0; x < img.width(); ++x) { bits.U8(row[3 * x + 2]); bits.U8(row[3 * x + 1]); bits.U8(row[3 * x]); }
        while (bits.B.size() % 4) bits.U8(0);
    }
    return {h.B, bits.B};
}

// What both writers need of an operation, in picture pixels.
struct TFlatOp {
    // Points back into the metafile data, which must outlive the flattened list.
    const TMfOp* Op;
    std::vector<QPolygonF> Polys;
    bool Closed = true;
    double PenWidth = 0;
    QPointF TextPos;
    int FontPx = 12;
    int Escapement = 0;
    QRectF Target;
};

std::vector<TFlatOp> Flatten(const TMetafileData& d)
{
    std::vector<TFlatOp> out;
    for (const TMfOp& o : d.Ops) {
        TFlatOp f{&o};
        // scale is the transform's area factor turned into a length. A transform that flattens the
        // plane gives 0, and that op is left out of the saved file.
        double scale = std::sqrt(std::abs(o.T.determinant()));
        if (scale <= 0) continue;
        switch (o.Kind) {
        case TMfOp::Path: {
            QPainterPath p = o.T.map(o.Geometry);
            bool closed = o.Brush.style() != Qt::NoBrush;
            // Curves become polygons, one per subpath, already in picture pixels.
            for (const QPolygonF& poly : p.toSubpathPolygons()) f.Polys.push_back(poly);
            f.Closed = closed;
            // Thin or cosmetic pens are written as width 0, and wider ones are scaled. Example: a
            // 2-unit pen under a doubling transform is 4 pixels.
            f.PenWidth = o.Pen.isCosmetic() || o.Pen.widthF() <= 1 ? 0 : o.Pen.widthF() * scale;
            break;
        }
        case TMfOp::Text: {
            f.TextPos = o.T.map(o.Pos);
            // Fonts sized in points are converted at 96 per inch: 9 points become 12 pixels.
            int px = o.Font.pixelSize() > 0 ? o.Font.pixelSize() : int(std::lround(o.Font.pointSizeF() * 96 / 72));
            f.FontPx = std::max(1, int(std::lround(px * scale)));
            // The escapement is the transform's rotation in tenths of a degree, with the sign
            // turned. Example: m11 0 and m12 1 give 90 degrees and an escapement of -900.
            double angle = std::atan2(o.T.m12(), o.T.m11()) * 180 / M_PI;
            f.Escapement = int(std::lround(-angle * 10));
            break;
        }
        // Only the target's bounding box is kept, so a rotated image is saved upright.
        case TMfOp::Image: f.Target = o.T.mapRect(o.Rect); break;
        }
        out.push_back(std::move(f));
    }
    return out;
}

int PenStyleOf(const QPen& p)
{
    // The inverse of MakePen's style table; styles missing from it are written as solid.
    switch (p.style()) {
    case Qt::NoPen: return 5;
    case Qt::DashLine: return 1;
    case Qt::DotLine: return 2;
    case Qt::DashDotLine: return 3;
    case Qt::DashDotDotLine: return 4;
    default: return 0;
    }
}
// Only no-brush and solid are written, so a hatched or patterned brush is saved as solid in its
// colour.
uint32_t BrushStyleOf(const QBrush& b) { return b.style() == Qt::NoBrush ? 1 : 0; }

// Writes the header and a few fixed state records. Then, for each flattened op, it writes the
// object records that op needs and one drawing record. An end record follows, and the total size
// and record count are patched into the header last.
std::string WriteEmf(const TMetafileData& d, int w, int h, const std::string& description)
{
    TWriter o;
    uint32_t records = 0;
    // begin writes the type and a zero size and returns where the record starts. end pads to four
    // bytes and patches the size in, so each size includes its padding.
    auto begin = [&](uint32_t type) { size_t at = o.B.size(); o.U32(type); o.U32(0); ++records; return at; };
    auto end = [&](size_t at) { o.Pad4(); o.Put32(at + 4, uint32_t(o.B.size() - at)); };
    // The header; sizes are filled in at the end.
    size_t hdr = begin(1);
    // Inclusive bounds in pixels, then the frame in hundredths of a millimetre at 96 per inch: 96
    // pixels give 2540.
    o.I32(0); o.I32(0); o.I32(std::max(0, w - 1)); o.I32(std::max(0, h - 1));
    o.I32(0); o.I32(0); o.I32(int(std::lround(w * 2540.0 / 96))); o.I32(int(std::lround(h * 2540.0 / 96)));
    // The signature and a constant come first. Two zero fields follow for the total bytes and
    // record count, patched at offsets 48 and 52.
    o.U32(0x464D4520); o.U32(0x10000); o.U32(0); o.U32(0);
    // Four handles cover indices up to 3, which the pen, brush and font use.
    o.U16(4); o.U16(0);
    std::u16string desc;
    for (QChar c : QS(description)) desc += char16_t(c.unicode());
    if (!desc.empty()) desc += u'\0';
    // The description starts at offset 108, right after the fixed fields written here. Its length
    // is counted in UTF-16 units, including the trailing zero.
    o.U32(uint32_t(desc.size())); o.U32(desc.empty() ? 0 : 108); o.U32(0);
    // A reference device of 960 by 960 pixels on 254 by 254 millimetres is 96 pixels per inch, so
    // the reader maps frame units back to the same picture pixels.
    o.I32(960); o.I32(960); o.I32(254); o.I32(254);
    o.U32(0); o.U32(0); o.U32(0);   // pixel format, OpenGL
    o.I32(254000); o.I32(254000);   // micrometres
    for (char16_t c : desc) o.U16(c);
    end(hdr);
    auto simple = [&](uint32_t type, std::initializer_list<uint32_t> vals) {
        size_t at = begin(type);
        for (uint32_t v : vals) o.U32(v);
        end(at);
    };
    simple(18, {1});    // transparent text background
    simple(22, {24});   // baseline alignment
    // Fill mode 1, which the reader takes as odd-even.
    simple(19, {1});
    // Handles 1 pen, 2 brush, 3 font: made anew whenever they change.
    QPen pen(Qt::NoPen);
    // A negative width means no pen has been created yet.
    double penWidth = -1;
    QBrush brush;
    bool haveBrush = false;
    QFont font;
    int fontPx = -1, fontEsc = 0;
    QColor textColor(0, 0, 0);
    // Text colour black, matching textColor above.
    simple(24, {0});
    auto setPen = [&](const QPen& p, double width) {
        // A pen is written again only when its style, colour or width differ. The old handle is
        // deleted before the new pen is created in the same slot.
        if (penWidth >= 0 && p.style() == pen.style() && p.color() == pen.color() && width == penWidth) return;
        if (penWidth >= 0) simple(40, {1});
        simple(38, {1, uint32_t(PenStyleOf(p)), uint32_t(std::lround(width)), 0, RefOf(p.color())});
        simple(37, {1});
        pen = p;
        penWidth = width;
    };
    auto setBrush = [&](const QBrush& b) {
        if (haveBrush && b.style() == brush.style() && b.color() == brush.color()) return;
        if (haveBrush) simple(40, {2});
        simple(39, {2, BrushStyleOf(b), RefOf(b.color()), 0});
        simple(37, {2});
        brush = b;
        haveBrush = true;
    };
    for (const TFlatOp& f : Flatten(d)) {
        const TMfOp& op = *f.Op;
        bool clip = op.Clipped;
        if (clip) {
            simple(33, {});
            // A clipped op runs inside a save/restore pair, and the clip is written as its
            // bounding box. Adding one makes the box's right and bottom exclusive.
            QRect c = RecordRect(op.Clip.boundingRect());
            simple(30, {uint32_t(c.left()), uint32_t(c.top()), uint32_t(c.right() + 1), uint32_t(c.bottom() + 1)});
        }
        switch (op.Kind) {
        case TMfOp::Path: {
            if (f.Polys.empty()) break;
            setPen(op.Pen, f.PenWidth);
            // Open paths get no brush, so a polyline is never filled on playback.
            setBrush(f.Closed ? op.Brush : QBrush(Qt::NoBrush));
            // Type 91 holds closed polygons and 90 open ones, both with 16-bit points. Coordinates
            // are rounded and then clamped by I16.
            size_t at = begin(f.Closed ? 91 : 90);
            QRect bb;
            for (auto& poly : f.Polys) bb |= RecordRect(poly.boundingRect());
            o.I32(bb.left()); o.I32(bb.top()); o.I32(bb.right()); o.I32(bb.bottom());
            uint32_t total = 0;
            for (auto& poly : f.Polys) total += uint32_t(poly.size());
            o.U32(uint32_t(f.Polys.size())); o.U32(total);
            for (auto& poly : f.Polys) o.U32(uint32_t(poly.size()));
            for (auto& poly : f.Polys)
                for (QPointF q : poly) { o.I16(int(std::lround(q.x()))); o.I16(int(std::lround(q.y()))); }
            end(at);
            break;
        }
        case TMfOp::Text: {
            // A font record is written only when the pixel size, the escapement or the font itself
            // changes.
            if (fontPx != f.FontPx || fontEsc != f.Escapement || !(font == op.Font)) {
                if (fontPx >= 0) simple(40, {3});
                size_t at = begin(82);
                o.U32(3);
                // The negative height makes the reader take it as the glyph size, not the cell.
                // Charset 134 sends the reader's 8-bit text through GBK.
                o.I32(-f.FontPx); o.I32(0); o.I32(f.Escapement); o.I32(f.Escapement);
                o.I32(op.Font.bold() ? 700 : 400);
                o.U8(op.Font.italic()); o.U8(op.Font.underline()); o.U8(op.Font.strikeOut()); o.U8(134);
                o.U8(0); o.U8(0); o.U8(0); o.U8(0);
                // The face name is cut to 31 characters and zero-filled to 32.
                QString face = op.Font.family().left(31);
                for (int i = 0; i < 32; ++i) o.U16(i < face.size() ? face[i].unicode() : 0);
                end(at);
                simple(37, {3});
                font = op.Font;
                fontPx = f.FontPx;
                fontEsc = f.Escapement;
            }
            // The text colour comes from the pen.
            if (op.Pen.color() != textColor) {
                textColor = op.Pen.color();
                simple(24, {RefOf(textColor)});
            }
            size_t at = begin(84);
            QFont scaled = op.Font;
            // Metrics at the written pixel size give both the bounds and the per-character
            // advances.
            scaled.setPixelSize(f.FontPx);
            QFontMetricsF fm(scaled);
            QRect bb = RecordRect(fm.boundingRect(op.Str).translated(f.TextPos));
            o.I32(bb.left()); o.I32(bb.top()); o.I32(bb.right()); o.I32(bb.bottom());
            o.U32(1); o.U32(0); o.U32(0);   // advanced mode, no scaling
            o.I32(int(std::lround(f.TextPos.x()))); o.I32(int(std::lround(f.TextPos.y())));
            uint32_t n = uint32_t(op.Str.size());
            // The string sits at offset 76 from the record start, with no options and an empty
            // rectangle. offDx places the advances after the padded string. Example: 3 characters
            // take 6 bytes, padded to 8, so offDx is 84.
            o.U32(n); o.U32(76); o.U32(0);
            o.I32(0); o.I32(0); o.I32(-1); o.I32(-1);
            size_t offDx = 76 + ((n * 2 + 3) & ~3u);
            o.U32(uint32_t(offDx));
            for (QChar c : op.Str) o.U16(c.unicode());
            o.Pad4();
            for (QChar c : op.Str) o.I32(int(std::lround(fm.horizontalAdvance(c))));
            end(at);
            break;
        }
        case TMfOp::Image: {
            // Only the source part of the image is saved. A source outside the image yields a null
            // copy, and the op is skipped.
            QImage img = op.Img.copy(op.Src.toAlignedRect());
            if (img.isNull()) break;
            auto [bmi, bits] = DibOf(img);
            QRect t = RecordRect(f.Target);
            size_t at = begin(81);
            o.I32(t.left()); o.I32(t.top()); o.I32(t.right()); o.I32(t.bottom());
            o.I32(t.left()); o.I32(t.top()); o.I32(0); o.I32(0); o.I32(img.width()); o.I32(img.height());
            // The DIB header sits right after the record's 80 fixed bytes, and the bits right
            // after the header.
            o.U32(80); o.U32(uint32_t(bmi.size())); o.U32(uint32_t(80 + bmi.size())); o.U32(uint32_t(bits.size()));
            o.U32(0); o.U32(0x00CC0020); o.I32(t.width()); o.I32(t.height());
            o.B += bmi;
            o.B += bits;
            end(at);
            break;
        }
        }
        if (clip) {
            // Restores to the save made just before this op.
            simple(34, {uint32_t(-1)});
            penWidth = -1;   // the restore brought back earlier objects
            haveBrush = false;
            fontPx = -1;
            textColor = QColor(0, 0, 0);
            // The text colour is written again as black so the cached value matches the file.
            simple(24, {0});
        }
    }
    // An end record with no palette; its last field is the record's own size of 20 bytes.
    simple(14, {0, 16, 20});
    // The total bytes and record count go into the header fields left at zero.
    o.Put32(hdr + 48, uint32_t(o.B.size()));
    o.Put32(hdr + 52, records);
    return o.B;
}

// Writes a placeable header, the file header and a few state records. Then, per flattened op, it
// writes the objects that op needs and its drawing records, and ends with the end record. The size
// in words and the largest record are patched in last.
std::string WriteWmf(const TMetafileData& d, int w, int h)
{
    TWriter o;
    // The placeable header: 96 units per inch, so units are picture pixels.
    o.U32(0x9AC6CDD7); o.U16(0);
    o.I16(0); o.I16(0); o.I16(w); o.I16(h);
    o.U16(96); o.U32(0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it.
    for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(o.B[i]) | uint8_t(o.B[i + 1]) << 8);
    o.U16(sum);
    size_t meta = o.B.size();
    // File header: type 1 and nine header words, then a constant. The size is patched at offset 6,
    // four object slots follow, and the largest record is patched at offset 12.
    o.U16(1); o.U16(9); o.U16(0x0300); o.U32(0); o.U16(4); o.U32(0); o.U16(0);
    uint32_t maxRec = 0;
    // A record's size in words is 3 for its header plus one per parameter. maxRec keeps the
    // largest for the file header.
    auto rec = [&](uint16_t fn, std::initializer_list<int> params) {
        o.U32(uint32_t(3 + params.size())); o.U16(fn);
        for (int v : params) o.I16(v);
        maxRec = std::max<uint32_t>(maxRec, uint32_t(3 + params.size()));
    };
    auto recBytes = [&](uint16_t fn, const std::string& params) {
        // Odd-length parameters are padded to a whole word. Example: 5 bytes make 3 + 3 = 6 words.
        uint32_t words = uint32_t(3 + (params.size() + 1) / 2);
        o.U32(words); o.U16(fn); o.B += params;
        if (params.size() & 1) o.U8(0);
        maxRec = std::max(maxRec, words);
    };
    // Window origin 0 and extent w by h, written last-first. With the placeable header's 96 per
    // inch, one unit is one picture pixel.
    rec(0x020B, {0, 0});
    rec(0x020C, {h, w});
    // A transparent background (the reader treats only 2 as opaque) and baseline text alignment.
    rec(0x0102, {1});
    rec(0x012E, {24});
    // Slots: the pen, the brush and the font are made before the old one
    // is deleted, so each takes the lowest free slot of three.
    bool used[4] = {};
    // Mirrors the reader's StoreFirstFree by taking the lowest unused of four slots, so select and
    // delete indices match the reader's slots. Example: with pen 0, brush 1 and font 2, a new pen
    // takes 3 and then 0 is freed.
    auto create = [&]() { for (int i = 0; i < 4; ++i) if (!used[i]) { used[i] = true; return i; } return 3; };
    int penSlot = -1, brushSlot = -1, fontSlot = -1;
    QPen pen;
    double penWidth = -1;
    QBrush brush;
    QFont font;
    int fontPx = -1, fontEsc = 0;
    QColor textColor(0, 0, 0);
    rec(0x0209, {0, 0});
    // Selects the new object first, then deletes the old one and frees its slot.
    auto swap = [&](int& slot, int made) {
        rec(0x012D, {made});
        if (slot >= 0) { rec(0x01F0, {slot}); used[slot] = false; }
        slot = made;
    };
    for (const TFlatOp& f : Flatten(d)) {
        const TMfOp& op = *f.Op;
        if (op.Clipped) {
            rec(0x001E, {});
            QRect c = RecordRect(op.Clip.boundingRect());
            rec(0x0416, {c.bottom() + 1, c.right() + 1, c.top(), c.left()});
        }
        switch (op.Kind) {
        case TMfOp::Path: {
            if (f.Polys.empty()) break;
            if (penWidth < 0 || op.Pen.style() != pen.style() || op.Pen.color() != pen.color() || penWidth != f.PenWidth) {
                TWriter p;
                p.U16(uint16_t(PenStyleOf(op.Pen))); p.I16(int(std::lround(f.PenWidth))); p.I16(0); p.U32(RefOf(op.Pen.color()));
                recBytes(0x02FA, p.B);
                swap(penSlot, create());
                pen = op.Pen;
                penWidth = f.PenWidth;
            }
            QBrush b = f.Closed ? op.Brush : QBrush(Qt::NoBrush);
            if (brushSlot < 0 || b.style() != brush.style() || b.color() != brush.color()) {
                TWriter p;
                p.U16(uint16_t(BrushStyleOf(b))); p.U32(RefOf(b.color())); p.U16(0);
                recBytes(0x02FC, p.B);
                swap(brushSlot, create());
                brush = b;
            }
            TWriter p;
            if (f.Closed) {
                p.U16(uint16_t(f.Polys.size()));
                // Each polygon is cut to 16000 points, so the count written and the points written
                // agree.
                for (auto& poly : f.Polys) p.U16(uint16_t(std::min<qsizetype>(poly.size(), 16000)));
                for (auto& poly : f.Polys)
                    for (qsizetype i = 0; i < std::min<qsizetype>(poly.size(), 16000); ++i) {
                        p.I16(int(std::lround(poly[i].x()))); p.I16(int(std::lround(poly[i].y())));
                    }
                recBytes(0x0538, p.B);
            } else {
                // Each open subpath gets a polyline record of its own.
                for (auto& poly : f.Polys) {
                    TWriter q;
                    q.I16(int(std::min<qsizetype>(poly.size(), 16000)));
                    for (qsizetype i = 0; i < std::min<qsizetype>(poly.size(), 16000); ++i) {
                        q.I16(int(std::lround(poly[i].x()))); q.I16(int(std::lround(poly[i].y())));
                    }
                    recBytes(0x0325, q.B);
                }
            }
            break;
        }
        case TMfOp::Text: {
            if (fontPx != f.FontPx || fontEsc != f.Escapement || !(font == op.Font)) {
                TWriter p;
                // The same font fields as the EMF writer, but 16-bit, with a GBK face name.
                p.I16(-f.FontPx); p.I16(0); p.I16(f.Escapement); p.I16(f.Escapement); p.I16(op.Font.bold() ? 700 : 400);
                p.U8(op.Font.italic()); p.U8(op.Font.underline()); p.U8(op.Font.strikeOut()); p.U8(134);
                p.U8(0); p.U8(0); p.U8(0); p.U8(0);
                std::string face = Utf8ToGbk(US(op.Font.family())).substr(0, 31);
                face.resize(32, '\0');
                p.B += face;
                recBytes(0x02FB, p.B);
                swap(fontSlot, create());
                font = op.Font;
                fontPx = f.FontPx;
                fontEsc = f.Escapement;
            }
            if (op.Pen.color() != textColor) {
                textColor = op.Pen.color();
                uint32_t c = RefOf(textColor);
                // The colour is split into two 16-bit parameters, low half first.
                rec(0x0209, {int(int16_t(c & 0xFFFF)), int(int16_t(c >> 16))});
            }
            // Text is converted to GBK and cut to 8000 bytes; the reader decodes it through
            // charset 134.
            std::string s = Utf8ToGbk(US(op.Str)).substr(0, 8000);
            TWriter p;
            p.I16(int(std::lround(f.TextPos.y()))); p.I16(int(std::lround(f.TextPos.x())));
            // Options are 0, so no rectangle comes between the count and the string.
            p.I16(int(s.size())); p.U16(0);
            p.B += s;
            recBytes(0x0A32, p.B);
            break;
        }
        case TMfOp::Image: {
            QImage img = op.Img.copy(op.Src.toAlignedRect());
            // Images larger than four million pixels are left out.
            if (img.isNull() || img.width() * img.height() > 4000000) break;
            auto [bmi, bits] = DibOf(img);
            QRect t = RecordRect(f.Target);
            TWriter p;
            // Raster op and usage come first, then the source height, width, y and x, then the
            // destination, all last-first. A source y of 0 with the full height turns around in
            // the reader to the whole image.
            p.U32(0x00CC0020); p.U16(0);
            p.I16(img.height()); p.I16(img.width()); p.I16(0); p.I16(0);
            p.I16(t.height()); p.I16(t.width()); p.I16(t.top()); p.I16(t.left());
            p.B += bmi;
            p.B += bits;
            recBytes(0x0F43, p.B);
            break;
        }
        }
        if (op.Clipped) {
            rec(0x0127, {-1});
            // The restore brings back the objects selected before the save.
        }
    }
    rec(0x0000, {});
    // The size in words is counted from the file header, without the placeable header.
    o.Put32(meta + 6, uint32_t((o.B.size() - meta) / 2));
    o.Put32(meta + 12, maxRec);
    return o.B;
}

bool IsWmf(const std::string& b)
{
    if (b.size() >= 4 && uint8_t(b[0]) == 0xD7 && uint8_t(b[1]) == 0xCD && uint8_t(b[2]) == 0xC6 && uint8_t(b[3]) == 0x9A)
        return true;
    // Without the placeable header, the first word must be type 1 or 2 and the second 9, as
    // PlayWmf checks.
    return b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0;
}
// Record type 1, with the header's signature at byte 40.
bool IsEmf(const std::string& b) { return b.size() >= 88 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b.compare(40, 4, " EMF") == 0; }

} // namespace

bool IsMetafileData(const std::string& bytes) { return IsWmf(bytes) || IsEmf(bytes); }

// ---- TMetafile ----------------------------------------------------------------------------

TMetafile::TMetafile() : FData(std::make_shared<TMetafileData>()) {}
TMetafile::~TMetafile() = default;

void TMetafile::Clear()
{
    // Fresh data replaces the vector rather than clearing it, since copies made by Assign may
    // still share the old one.
    FData = std::make_shared<TMetafileData>();
    FBytes.clear();
    FWidth = FHeight = 0;
    FInch = 96;
    Changed();
}

// A metafile that has a size but no ops is not empty.
bool TMetafile::Empty() const { return FData->Ops.empty() && FWidth == 0 && FHeight == 0; }
int TMetafile::OperationCount() const { return int(FData->Ops.size()); }

// Any size change drops the loaded bytes, so the next save is written from the ops at the new
// size.
void TMetafile::SetWidth(int v) { FWidth = std::max(0, v); FBytes.clear(); Changed(); }
void TMetafile::SetHeight(int v) { FHeight = std::max(0, v); FBytes.clear(); Changed(); }
// Hundredths of a millimetre at 96 pixels per inch: 96 pixels give 2540.
int TMetafile::MMWidth() const { return int(std::lround(FWidth * 2540.0 / 96)); }
int TMetafile::MMHeight() const { return int(std::lround(FHeight * 2540.0 / 96)); }
void TMetafile::SetMMWidth(int v) { SetWidth(int(std::lround(v * 96 / 2540.0))); }
void TMetafile::SetMMHeight(int v) { SetHeight(int(std::lround(v * 96 / 2540.0))); }

void TMetafile::Assign(TPersistent* source)
{
    if (source == this) return;
    // Another metafile shares its ops and copies its kept bytes, format, size and text fields.
    if (auto* m = DynamicCast<TMetafile>(source)) {
        FData = m->FData;   // recordings are never changed in place, so they can be shared
        FBytes = m->FBytes;
        FBytesEnhanced = m->FBytesEnhanced;
        FWidth = m->FWidth;
        FHeight = m->FHeight;
        FEnhanced = m->FEnhanced;
        FInch = m->FInch;
        Description = m->Description;
        CreatedBy = m->CreatedBy;
        Changed();
        return;
    }
    if (!source) {
        Clear();
        return;
    }
    if (auto* g = DynamicCast<TGraphic>(source)) {
        // Any other graphic becomes a recording of it drawn at its size.
        auto data = std::make_shared<TMetafileData>();
        int w = g->Width(), h = g->Height();
        {
            // The canvas's Finish hands its recording to tmp before the block ends, which is why
            // data is read from tmp after Finish.
            TMetafile tmp;
            tmp.SetWidth(w);
            tmp.SetHeight(h);
            TMetafileCanvas c(&tmp);
            c.Draw(0, 0, g);
            c.Finish();
            data = tmp.FData;
        }
        FData = data;
        FBytes.clear();
        FWidth = w;
        FHeight = h;
        Changed();
        return;
    }
    // Anything that is not a graphic goes to the base class.
    TGraphic::Assign(source);
}

void TMetafile::Recorded(std::shared_ptr<TMetafileData> data, int width, int height)
{
    // Takes a finished recording and its size, and drops any loaded bytes so saving writes the new
    // ops.
    FData = std::move(data);
    FBytes.clear();
    FWidth = width;
    FHeight = height;
    Changed();
}

void TMetafile::LoadFromStream(TStream* stream)
{
    // Reads the rest of the stream, refusing empty input or more than 1 GiB before reading.
    int64_t n = stream->Size() - stream->Position();
    if (n <= 0 || n > (int64_t(1) << 30)) throw EInvalidGraphic("图元文件无效");
    std::string b = stream->ReadString(int(n));
    bool emf = IsEmf(b);
    if (!emf && !IsWmf(b)) throw EInvalidGraphic("图元文件无效");
    InitGui();
    auto data = std::make_shared<TMetafileData>();
    QSize size;
    int inch = 96;
    try {
        // The players draw onto a recording device. Whole spans ±1e7 pixels, so only a clip
        // covering all of that counts as no clip.
        TRecordDevice dev(32767, 32767, 96);
        dev.Engine().Data = data.get();
        dev.Engine().Whole = QRectF(-1e7, -1e7, 2e7, 2e7);
        QPainter p(&dev);
        if (emf) {
            TEmfInfo info;
            PlayEmf(b, p, info, size);
        } else {
            TWmfInfo info;
            PlayWmf(b, p, info, size);
            inch = info.Inch;
        }
        p.end();
        // A file that produced more than MaxOps ops is refused like a damaged one; the painter
        // ends first.
        if (dev.Engine().Overflow) throw EBadMetafile();
    } catch (EBadMetafile&) {
        throw EInvalidGraphic("图元文件无效");
    }
    if (!PictureSizeAllowed(size.width(), size.height())) throw EInvalidGraphic("图元文件无效");
    FData = data;
    // The file's bytes are kept, so an unchanged picture saves byte for byte.
    FBytes = std::move(b);
    FBytesEnhanced = emf;
    FEnhanced = emf;
    FWidth = size.width();
    FHeight = size.height();
    FInch = inch;
    Changed();
}

void TMetafile::SaveToStream(TStream* stream)
{
    std::string out;
    // The kept bytes are used only if they are in the format now asked for; otherwise the ops are
    // written out. The description stays empty unless one of its parts is set, and then creator
    // and description are joined by a zero byte.
    if (!FBytes.empty() && FBytesEnhanced == FEnhanced) out = FBytes;
    else if (FEnhanced) out = WriteEmf(*FData, FWidth, FHeight, CreatedBy.empty() && Description.empty()
                                                                   ? std::string()
                                                                   : CreatedBy + '\0' + Description);
    else out = WriteWmf(*FData, FWidth, FHeight);
    if (!out.empty()) stream->WriteBuffer(out.data(), int(out.size()));
}

void TMetafile::Draw(TCanvas* canvas, const TRect& r)
{
    if (!canvas || FWidth <= 0 || FHeight <= 0) return;
    HDC dc = canvas->Handle();
    if (!dc) return;
    if (QPainter* p = dc->P()) {
        p->save();
        // base maps picture pixels onto r and then through the painter's own transform. Example: a
        // picture 100 pixels wide drawn into an r 200 wide is scaled by 2.
        QTransform base = QTransform::fromScale(double(r.Width()) / FWidth, double(r.Height()) / FHeight) *
                          QTransform::fromTranslate(r.Left, r.Top) * p->transform();
        // Antialiasing is off, so thin lines and whole-pixel edges land on single pixels as
        // recorded.
        p->setRenderHint(QPainter::Antialiasing, false);
        Replay(*FData, *p, base);
        p->restore();
    }
    // The DC also gets a Metafile entry with the target rectangle in device pixels, whether or not
    // it had a painter.
    TCanvasOp o;
    o.Op = "Metafile";
    o.Rect = TR(dc->ToDevice(QR(r)));
    dc->Rec(std::move(o));
}

// ---- the recording canvas -----------------------------------------------------------------

struct TMetafileCanvas::TImpl {
    // Data is the recording in progress. Device, Painter and Dc live until Finish, W and H are the
    // metafile's size (0 when unknown), and Done makes Finish run only once.
    std::shared_ptr<TMetafileData> Data = std::make_shared<TMetafileData>();
    std::unique_ptr<TRecordDevice> Device;
    std::unique_ptr<QPainter> Painter;
    HDC Dc = nullptr;
    int W = 0, H = 0;
    bool Done = false;
};

TMetafileCanvas::TMetafileCanvas(TMetafile* mf, HDC ref) : F(std::make_unique<TImpl>()), FMetafile(mf)
{
    InitGui();
    F->W = mf ? mf->Width() : 0;
    F->H = mf ? mf->Height() : 0;
    // A valid reference DC gives the resolution; otherwise it is 96.
    int dpi = ref && ValidDC(ref) ? ref->Dpi : 96;
    // An unknown size records on a 32767-square device, so drawing anywhere in that range is kept,
    // and Finish works out the size.
    int dw = F->W > 0 ? F->W : 32767, dh = F->H > 0 ? F->H : 32767;
    F->Device = std::make_unique<TRecordDevice>(dw, dh, dpi);
    F->Device->Engine().Data = F->Data.get();
    // A clip covering the whole device is dropped from the ops.
    F->Device->Engine().Whole = QRectF(0, 0, dw, dh);
    F->Painter = std::make_unique<QPainter>(F->Device.get());
    F->Dc = NewDC();
    F->Dc->Device = F->Device.get();
    F->Dc->Painter = F->Painter.get();
    // The DC must not end or delete the painter; Finish does that in its own order.
    F->Dc->OwnsPainter = false;
    F->Dc->Size = QSize(dw, dh);
    F->Dc->Dpi = dpi;
    F->Dc->St.Font = MakeQFont(Font());
}

TMetafileCanvas::TMetafileCanvas(TMetafile* mf, HDC ref, const std::string& createdBy, const std::string& description)
    : TMetafileCanvas(mf, ref)
{
    if (mf) {
        mf->CreatedBy = createdBy;
        mf->Description = description;
    }
}

TMetafileCanvas::~TMetafileCanvas()
{
    Finish();
}

void TMetafileCanvas::CreateHandle()
{
    // After Finish the canvas gets no handle.
    if (!F->Done) SetHandle(F->Dc);
}

void TMetafileCanvas::Finish()
{
    if (F->Done) return;
    F->Done = true;
    // The DC is detached and its painter and device cleared before the painter ends, so nothing
    // can reach them afterwards; only then is the DC deleted.
    SetHandle(nullptr);
    F->Dc->Painter = nullptr;
    F->Dc->Device = nullptr;
    if (F->Painter->isActive()) F->Painter->end();
    DeleteDC(F->Dc);
    F->Dc = nullptr;
    if (!FMetafile) return;
    int w = F->W, h = F->H;
    // Without a size, the picture runs from the origin to the far edge of all ops, rounded up and
    // kept within 1..32767. Example: ops reaching 120.3 give 121.
    if (w <= 0 || h <= 0) {
        QRectF all;
        for (const TMfOp& o : F->Data->Ops) all |= OpBounds(o);
        w = int(std::clamp(std::ceil(all.right()), 1.0, 32767.0));
        h = int(std::clamp(std::ceil(all.bottom()), 1.0, 32767.0));
    }
    // The metafile takes the recording, which later canvases do not touch, since each canvas makes
    // its own Data.
    FMetafile->Recorded(F->Data, w, h);
}
