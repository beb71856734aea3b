// Device contexts, regions and the flat drawing routines over QPainter, and
// the canvas and graphics built on them.
#include "QzGuiPrivate.h"
#include "FontFamilies.h"
#include "Forms.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QScreen>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

using namespace qzgui;

// ---- object registry ---------------------------------------------------------------

namespace {
// Each set holds the address of every DC, region or brush handed out and not yet deleted. Each set
// is allocated once and never freed, so it stays usable during static destruction. Validity checks
// are membership tests, so a deleted or foreign pointer is refused before anything reads through
// it.
std::unordered_set<const void*>& LiveDCs() { static auto* s = new std::unordered_set<const void*>(); return *s; }
std::unordered_set<const void*>& LiveRgns() { static auto* s = new std::unordered_set<const void*>(); return *s; }
std::unordered_set<const void*>& LiveBrushes() { static auto* s = new std::unordered_set<const void*>(); return *s; }
}

// A DC counts as valid only while it is in the live set. NewDC adds it there, and DeleteDC removes
// it before deleting it.
bool qzgui::ValidDC(HDC dc) { return dc && LiveDCs().count(dc); }
bool qzgui::ValidRgn(HRGN r) { return r && LiveRgns().count(r); }
// Creates a blank DC and registers it; the caller then supplies its image or device, its size and
// its font.
HDC qzgui::NewDC()
{
    HDC dc = new HDC__;
    LiveDCs().insert(dc);
    return dc;
}

// Wraps a copy of r in a new registered handle. DeleteObject is the only routine that unregisters
// and frees it.
static HRGN NewRgn(const QRegion& r)
{
    HRGN h = new HRGN__;
    h->R = r;
    LiveRgns().insert(h);
    return h;
}

// ---- fonts ------------------------------------------------------------------------

const std::vector<TFontSubstitute>& FontSubstitutes()
{
    // Each entry maps a requested face name to the family used in its place. The third field tells
    // whether the replacement has the same advance widths. The table is a function-local static,
    // built on the first call.
    static const std::vector<TFontSubstitute> table{
        // Latin faces with free twins of the same advance widths.
        {"Arial", "Liberation Sans", true},
        {"Times New Roman", "Liberation Serif", true},
        {"Courier New", "Liberation Mono", true},
        {"Arial Narrow", "Nimbus Sans Narrow", true},
        // The dialog faces have no free twin; Arial's widths are the
        // closest (Tahoma's figures are 2 % narrower, DejaVu's 14 % wider).
        {"Tahoma", "Liberation Sans", false},
        {"MS Sans Serif", "Liberation Sans", false},
        {"Microsoft Sans Serif", "Liberation Sans", false},
        {"MS Shell Dlg", "Liberation Sans", false},
        {"MS Shell Dlg 2", "Liberation Sans", false},
        {"Segoe UI", "Liberation Sans", false},
        {"System", "Liberation Sans", false},
        {"Small Fonts", "Liberation Sans", false},
        {"Verdana", "DejaVu Sans", false},
        {"MS Serif", "Liberation Serif", false},
        {"Georgia", "DejaVu Serif", false},
        {"Courier", "Liberation Mono", false},
        {"Lucida Console", "Liberation Mono", false},
        {"Consolas", "Liberation Mono", false},
        {"Fixedsys", "Liberation Mono", false},
        {"Terminal", "Liberation Mono", false},
        // The Chinese faces: ASCII half an em wide, ideographs a whole one.
        {"宋体", ChineseFallbackFamily, true},
        {"新宋体", ChineseFallbackFamily, true},
        {"SimSun", ChineseFallbackFamily, true},
        {"NSimSun", ChineseFallbackFamily, true},
        {"黑体", ChineseFallbackFamily, true},
        {"SimHei", ChineseFallbackFamily, true},
        {"楷体", ChineseFallbackFamily, true},
        {"楷体_GB2312", ChineseFallbackFamily, true},
        {"KaiTi", ChineseFallbackFamily, true},
        {"KaiTi_GB2312", ChineseFallbackFamily, true},
        {"仿宋", ChineseFallbackFamily, true},
        {"仿宋_GB2312", ChineseFallbackFamily, true},
        {"FangSong", ChineseFallbackFamily, true},
        {"FangSong_GB2312", ChineseFallbackFamily, true},
        {"幼圆", ChineseFallbackFamily, true},
        {"YouYuan", ChineseFallbackFamily, true},
        {"隶书", ChineseFallbackFamily, true},
        {"LiSu", ChineseFallbackFamily, true},
        // Proportional ASCII: the proportional face of the same ideographs.
        {"微软雅黑", "Noto Sans CJK SC", false},
        {"Microsoft YaHei", "Noto Sans CJK SC", false},
    };
    return table;
}

// Registers every table entry with Qt's substitution list, once per process. Each name gets its
// replacement family first and the Chinese fallback after it, unless the two are the same, so
// characters missing from the replacement are looked up in the fallback.
void qzgui::EnsureFontSubstitutions()
{
    static bool done = false;
    if (done) return;
    // The flag is set before the loop runs, so any later call returns at once. Nothing here takes
    // a lock.
    done = true;
    const QString chinese = QString::fromUtf8(ChineseFallbackFamily);
    for (const TFontSubstitute& s : FontSubstitutes()) {
        QStringList families{QString::fromUtf8(s.Family)};
        if (families.front() != chinese) families << chinese;
        QFont::insertSubstitutions(QString::fromUtf8(s.Name), families);
    }
}

// Lists, without duplicates or empty names, the family Qt actually resolves for name, followed by
// the substitutes registered for it. For example, a table name yields the resolved family, then
// its replacement and the Chinese fallback, skipping whichever of them repeats the first.
std::vector<std::string> FontFamiliesOf(const std::string& name)
{
    InitGui();
    qzgui::EnsureFontSubstitutions();
    std::vector<std::string> r;
    auto add = [&](const QString& family) {
        const std::string s = US(family);
        if (!s.empty() && std::find(r.begin(), r.end(), s) == r.end()) r.push_back(s);
    };
    QFont q(QS(name));
    // The pixel size only gives QRawFont a concrete font to resolve; the family name asked for
    // does not depend on it.
    q.setPixelSize(100);
    add(QRawFont::fromFont(q).familyName());
    for (const QString& s : QFont::substitutes(QS(name))) add(s);
    return r;
}

namespace {
// Turns a TFont's height into a Qt pixel size. A negative height is the em size, a positive height
// is the whole cell, and zero falls back to DefaultFontHeight. The style bits, fixed pitch and
// full hinting are then set on the result.
QFont BuildQFont(const TFont* f)
{
    QFont q(QS(f->Name()));
    int h = f->Height();
    int px;
    if (h < 0) {
        px = -h;
    } else if (h > 0) {
        // A positive height is the whole cell: scale the em size to fit it.
        QFont probe(q);
        probe.setPixelSize(100);
        QFontMetrics fm(probe);
        // Example: a 16-pixel cell in a face whose 100-pixel probe measures 115 high gives
        // 16*100/115 = 13.9, rounded to 14 pixels. The inner max keeps a zero-height probe from
        // dividing by zero.
        px = std::max(1, int(std::lround(h * 100.0 / std::max(1, fm.height()))));
    } else {
        px = -DefaultFontHeight;
    }
    // Every branch ends here, and the clamp gives Qt a pixel size of at least one.
    q.setPixelSize(std::max(1, px));
    TFontStyles s = f->Style();
    q.setBold(s.Contains(fsBold));
    q.setItalic(s.Contains(fsItalic));
    q.setUnderline(s.Contains(fsUnderline));
    q.setStrikeOut(s.Contains(fsStrikeOut));
    // Only fixed pitch is forced. Default and variable pitch leave the choice to Qt's font
    // matching.
    if (f->Pitch() == fpFixed) q.setFixedPitch(true);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}
}

// Canvases ask for their font before every drawing call: fonts already
// made are kept (a few hundred at most).
QFont qzgui::MakeQFont(const TFont* f)
{
    InitGui();   // fonts need the window system, even for drawing into bitmaps
    EnsureFontSubstitutions();
    // The font asked for last, compared field by field: most calls ask for it
    // again, and need no key made.
    struct TLast {
        std::string Name;
        int Height = 0;
        TFontStyles Style;
        TFontPitch Pitch = fpDefault;
        QFont Font;
        bool Valid = false;
    };
    // The last-font record and the cache are function statics allocated with new and never
    // destroyed. No lock guards either of them.
    static auto& last = *new TLast();
    if (last.Valid && f->Name() == last.Name && f->Height() == last.Height && f->Style() == last.Style &&
        f->Pitch() == last.Pitch)
        return last.Font;
    static auto& cache = *new std::map<std::string, QFont>();
    // The key joins name, height, style bits and pitch with \x01 separators, so fonts that differ
    // in any of the four fields get different entries.
    std::string key = f->Name() + '\x01' + std::to_string(f->Height()) + '\x01' +
                      std::to_string(f->Style().ToInt()) + '\x01' + std::to_string(int(f->Pitch()));
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Past 512 entries the whole cache is emptied rather than one entry evicted. Later calls
        // rebuild only the fonts they ask for.
        if (cache.size() > 512) cache.clear();
        it = cache.emplace(key, BuildQFont(f)).first;
    }
    // The record is refreshed on hits and misses alike, so the fast field comparison above always
    // matches the font most recently returned.
    last = TLast{f->Name(), f->Height(), f->Style(), f->Pitch(), it->second, true};
    return last.Font;
}

// ---- device contexts ---------------------------------------------------------------

HDC__::~HDC__() { EndPainter(); }

// Ends and deletes the painter only when this DC created it; a borrowed painter is left running
// and its pointer kept. Dirty is set so the next P() call reapplies the clip and the transform.
void HDC__::EndPainter()
{
    if (Painter && OwnsPainter) {
        Painter->end();
        delete Painter;
    }
    if (OwnsPainter) Painter = nullptr;
    OwnsPainter = false;
    Dirty = true;
}

// The clip in device pixels: the DC's whole surface from (0,0) with size Size, cut by BaseClip
// when there is one and by the selected clip region when there is one.
QRegion HDC__::EffectiveClip() const
{
    QRegion r(QRect(QPoint(0, 0), Size));
    if (BaseClip) r &= *BaseClip;
    if (St.Clip) r &= *St.Clip;
    return r;
}

// Returns the painter, opening one over the DC's image on first use. A DC with no painter and no
// non-null image gets nullptr; every drawing routine then skips painting but still records its op.
// When Dirty is set, the clip and transform are rebuilt from the current state before the painter
// is returned.
QPainter* HDC__::P()
{
    if (!Painter) {
        if (Image && !Image->isNull()) {
            // Palette images take drawing in full colour (their owner converts them back).
            if (Image->format() == QImage::Format_Mono || Image->format() == QImage::Format_MonoLSB ||
                Image->format() == QImage::Format_Indexed8)
                *Image = Image->convertToFormat(QImage::Format_RGB32);
            Painter = new QPainter(Image);
            OwnsPainter = true;
        } else {
            return nullptr;
        }
        Dirty = true;
    }
    if (Dirty) {
        // The transform is reset before the clip is set, so the clip region, given in device
        // pixels shifted by Org, is not mapped again by the logical transform.
        Painter->resetTransform();
        // Clipping is on when a clip is selected, when the origin is nonzero, or when the DC
        // paints a device; otherwise it is switched off.
        if (HasClip() || Org != QPoint(0, 0) || Device)
            Painter->setClipRegion(EffectiveClip().translated(Org), Qt::ReplaceClip);
        else
            Painter->setClipping(false);
        // A logical point is first mapped through the window/viewport transform and then shifted
        // by Org, the DC's offset within its surface.
        Painter->setTransform(LogicalTransform() * QTransform::fromTranslate(Org.x(), Org.y()));
        // Shapes stay aliased, so fills and one-pixel lines cover whole pixels; only text is
        // smoothed.
        Painter->setRenderHint(QPainter::Antialiasing, false);
        Painter->setRenderHint(QPainter::TextAntialiasing, true);
        Dirty = false;
    }
    return Painter;
}

// With no scaling, or a zero window extent, x is only shifted by the two origins. Otherwise x' =
// (x - windowOrg) * viewportExt / windowExt + viewportOrg. Example: window origin 0 and extent
// 1000, viewport extent 250 and origin 10, x = 400 gives 100 + 10 = 110. The 64-bit product keeps
// large extents from overflowing, and the division truncates toward zero.
int HDC__::ToDeviceX(int x) const
{
    if (!Scaled() || St.WindowExt.width() == 0) return x - St.WindowOrg.x() + St.ViewportOrg.x();
    return int((int64_t(x) - St.WindowOrg.x()) * St.ViewportExt.width() / St.WindowExt.width()) +
           St.ViewportOrg.x();
}

// The same mapping as ToDeviceX, on the vertical extents and origins.
int HDC__::ToDeviceY(int y) const
{
    if (!Scaled() || St.WindowExt.height() == 0) return y - St.WindowOrg.y() + St.ViewportOrg.y();
    return int((int64_t(y) - St.WindowOrg.y()) * St.ViewportExt.height() / St.WindowExt.height()) +
           St.ViewportOrg.y();
}

// When scaled, the left edge and the exclusive right edge are mapped separately and then
// reordered, so a negative scale (a mirrored mapping) still yields a positive rectangle. The -1
// turns the exclusive corner back into QRect's inclusive one. Example: x from 0 to 10 with scale
// -1 and viewport origin 100 maps to 100 and 90, giving left 90, right 99, width 10.
QRect HDC__::ToDevice(const QRect& r) const
{
    if (!Scaled()) return r.translated(St.ViewportOrg - St.WindowOrg);
    int x1 = ToDeviceX(r.left()), x2 = ToDeviceX(r.left() + r.width());
    int y1 = ToDeviceY(r.top()), y2 = ToDeviceY(r.top() + r.height());
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

// The scaled case inverts the full transform, and toAlignedRect rounds outward, so the logical
// rectangle covers every device pixel of d.
QRect HDC__::ToLogical(const QRect& d) const
{
    if (!Scaled()) return d.translated(St.WindowOrg - St.ViewportOrg);
    QTransform inv = LogicalTransform().inverted();
    return inv.mapRect(QRectF(d)).toAlignedRect();
}

// Read from the bottom up as applied to a point: subtract the window origin, scale by
// viewport/window extents (only when scaled and both extents are nonzero), then add the viewport
// origin. This is the mapping of ToDeviceX/Y without their integer truncation.
QTransform HDC__::LogicalTransform() const
{
    QTransform t;
    t.translate(St.ViewportOrg.x(), St.ViewportOrg.y());
    if (Scaled() && St.WindowExt.width() != 0 && St.WindowExt.height() != 0)
        t.scale(double(St.ViewportExt.width()) / St.WindowExt.width(),
                double(St.ViewportExt.height()) / St.WindowExt.height());
    t.translate(-St.WindowOrg.x(), -St.WindowOrg.y());
    return t;
}

// Appends op only when recording is on, stamping it with whether a clip is selected and with the
// effective clip's bounding box in device pixels. Callers give the op's geometry already in device
// coordinates.
void HDC__::Rec(TCanvasOp op)
{
    if (!Record) return;
    op.Clipped = HasClip();
    op.ClipBox = TR(EffectiveClip().boundingRect());
    Record->push_back(std::move(op));
}

// Raster pen modes map to Qt raster ops. Every other mode, plain copy included, draws with
// ordinary source-over.
static QPainter::CompositionMode PenModeOp(int mode)
{
    switch (mode) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

namespace {
// Sets the painter up for one operation and restores it after.
struct TOpScope {
    // Saves the painter state on construction and restores it on destruction, so pen, brush,
    // composition and clip changes made during one op are undone on every return path. With a null
    // painter it does nothing.
    QPainter* p;
    explicit TOpScope(QPainter* painter) : p(painter) { if (p) p->save(); }
    ~TOpScope() { if (p) p->restore(); }
};
}

// Pushes a copy of the whole drawing state and returns the new depth, counting from 1, which
// RestoreDC accepts as a level.
int SaveDC(HDC dc)
{
    if (!ValidDC(dc)) return 0;
    dc->Saved.push_back(dc->St);
    return int(dc->Saved.size());
}

BOOL RestoreDC(HDC dc, int level)
{
    if (!ValidDC(dc)) return 0;
    int n = int(dc->Saved.size());
    // A negative level counts back from the top. Example: with 3 saves, -1 gives 3, -3 gives 1,
    // and -4 gives 0, which is refused.
    if (level < 0) level = n + 1 + level;
    if (level < 1 || level > n) return 0;
    dc->St = dc->Saved[size_t(level - 1)];
    // Restoring level k also drops save k and every later one, so the stack is cut to k - 1
    // entries.
    dc->Saved.resize(size_t(level - 1));
    // The restored state may have another clip, origin or mapping, so the painter must rebuild
    // them on next use.
    dc->Dirty = true;
    return 1;
}

BOOL GetWindowOrgEx(HDC dc, TPoint* p)
{
    if (!ValidDC(dc)) return 0;
    if (p) *p = TP(dc->St.WindowOrg);
    return 1;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* old)
{
    if (!ValidDC(dc)) return 0;
    if (old) *old = TP(dc->St.WindowOrg);
    dc->St.WindowOrg = QPoint(x, y);
    // The painter picks up the new origin only through Dirty, on its next P() call.
    dc->Dirty = true;
    return 1;
}
BOOL GetViewportOrgEx(HDC dc, TPoint* p)
{
    if (!ValidDC(dc)) return 0;
    if (p) *p = TP(dc->St.ViewportOrg);
    return 1;
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* old)
{
    if (!ValidDC(dc)) return 0;
    if (old) *old = TP(dc->St.ViewportOrg);
    dc->St.ViewportOrg = QPoint(x, y);
    dc->Dirty = true;
    return 1;
}

int SetMapMode(HDC dc, int mode)
{
    // Only the three listed modes are accepted. Any other mode returns 0 and leaves the DC
    // unchanged.
    if (!ValidDC(dc) || (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)) return 0;
    int old = dc->St.MapMode;
    dc->St.MapMode = mode;
    // Switching to MM_TEXT resets both extents to 1:1. The scalable modes keep whatever extents
    // were last stored.
    if (mode == MM_TEXT) dc->St.WindowExt = dc->St.ViewportExt = QSize(1, 1);
    dc->Dirty = true;
    return old;
}
int GetMapMode(HDC dc) { return ValidDC(dc) ? dc->St.MapMode : 0; }

namespace {
// Extents only count in the scalable modes; zero is refused as it is by the
// system.
BOOL SetExtent(HDC dc, QSize HDC__::TDCState::*which, int x, int y, TSize* old)
{
    if (!ValidDC(dc)) return 0;
    // The old extent is reported even on the paths that store nothing.
    if (old) *old = TSize{(dc->St.*which).width(), (dc->St.*which).height()};
    // In MM_TEXT the call succeeds without storing anything. Extents set before a scalable mode is
    // chosen are therefore not kept.
    if (dc->St.MapMode == MM_TEXT) return 1;
    if (x == 0 || y == 0) return 0;
    dc->St.*which = QSize(x, y);
    dc->Dirty = true;
    return 1;
}
}

// The member pointer picks which of the two extents SetExtent reads and writes.
BOOL SetWindowExtEx(HDC dc, int x, int y, TSize* old) { return SetExtent(dc, &HDC__::TDCState::WindowExt, x, y, old); }
BOOL SetViewportExtEx(HDC dc, int x, int y, TSize* old)
{
    return SetExtent(dc, &HDC__::TDCState::ViewportExt, x, y, old);
}
BOOL GetWindowExtEx(HDC dc, TSize* size)
{
    if (!ValidDC(dc)) return 0;
    if (size) *size = TSize{dc->St.WindowExt.width(), dc->St.WindowExt.height()};
    return 1;
}
BOOL GetViewportExtEx(HDC dc, TSize* size)
{
    if (!ValidDC(dc)) return 0;
    if (size) *size = TSize{dc->St.ViewportExt.width(), dc->St.ViewportExt.height()};
    return 1;
}

// Answers from the DC's own size, DPI and sheet. An invalid DC gives 96 for pixel density and 0
// for every size. Millimetre sizes are pixels * 25.4 / dpi; for example 1000 pixels at 96 dpi is
// 264.58, rounded to 265. The PHYSICAL sizes report the sheet when one is set, else the drawable
// size. Unlisted indices return 0.
int GetDeviceCaps(HDC dc, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return ValidDC(dc) ? dc->Dpi : 96;
    case BITSPIXEL: return 32;
    case HORZRES: return ValidDC(dc) ? dc->Size.width() : 0;
    case VERTRES: return ValidDC(dc) ? dc->Size.height() : 0;
    case HORZSIZE: return ValidDC(dc) ? int(std::lround(dc->Size.width() * 25.4 / dc->Dpi)) : 0;
    case VERTSIZE: return ValidDC(dc) ? int(std::lround(dc->Size.height() * 25.4 / dc->Dpi)) : 0;
    case PHYSICALWIDTH:
        return ValidDC(dc) ? (dc->Sheet.isValid() ? dc->Sheet.width() : dc->Size.width()) : 0;
    case PHYSICALHEIGHT:
        return ValidDC(dc) ? (dc->Sheet.isValid() ? dc->Sheet.height() : dc->Size.height()) : 0;
    case PHYSICALOFFSETX: return ValidDC(dc) ? dc->SheetOffset.x() : 0;
    case PHYSICALOFFSETY: return ValidDC(dc) ? dc->SheetOffset.y() : 0;
    default: return 0;
    }
}

HDC CreateCompatibleDC(HDC)
{
    // The argument is ignored. The new DC draws into a 1×1 black RGB32 image that it owns, and its
    // font is what MakeQFont gives for a default TFont.
    HDC dc = NewDC();
    auto* img = new QImage(1, 1, QImage::Format_RGB32);
    img->fill(Qt::black);
    dc->Image = img;
    dc->OwnsImage = true;
    dc->Size = QSize(1, 1);
    dc->St.Font = MakeQFont(std::make_unique<TFont>().get());
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    if (!ValidDC(dc)) return 0;
    // The DC is unregistered first, so ValidDC refuses it from here on.
    LiveDCs().erase(dc);
    // The image pointer is read before the DC is deleted and freed afterwards, and only when
    // owned. The destructor ends the painter before this, so the painter is finished before its
    // image goes.
    QImage* img = dc->OwnsImage ? dc->Image : nullptr;
    delete dc;
    delete img;
    return 1;
}

// ---- regions ------------------------------------------------------------------------

static int RegionKind(const QRegion& r)
{
    // Classifies by rectangle count: empty, one rectangle, or several. Ellipse and polygon regions
    // are made of many rectangles and come out complex.
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreateRectRgn(int l, int t, int r, int b)
{
    // Corners given in either order are sorted, so (10,10,0,0) makes the same region as
    // (0,0,10,10). Right and bottom are exclusive, so the width is r - l.
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return NewRgn(QRegion(QRect(l, t, r - l, b - t)));
}
HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }
HRGN CreateEllipticRgn(int l, int t, int r, int b)
{
    // The ellipse inscribed in the rectangle from (l,t) with exclusive right and bottom edges; the
    // corners are used in the order given.
    return NewRgn(QRegion(QRect(l, t, r - l, b - t), QRegion::Ellipse));
}
HRGN CreatePolygonRgn(const TPoint* pts, int count)
{
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QP(pts[i]);
    // With even-odd fill, the parts of a self-crossing polygon enclosed twice are left out. A
    // count of zero gives an empty region.
    return NewRgn(QRegion(poly, Qt::OddEvenFill));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    // The result is built in a temporary, so dest may be the same handle as a or b. RGN_COPY needs
    // no second region. Bad handles or an unknown mode return ERROR and leave dest untouched.
    if (!ValidRgn(dest) || !ValidRgn(a)) return ERROR;
    if (mode != RGN_COPY && !ValidRgn(b)) return ERROR;
    QRegion r;
    switch (mode) {
    case RGN_AND: r = a->R & b->R; break;
    case RGN_OR: r = a->R | b->R; break;
    case RGN_XOR: r = a->R ^ b->R; break;
    case RGN_DIFF: r = a->R - b->R; break;
    case RGN_COPY: r = a->R; break;
    default: return ERROR;
    }
    dest->R = r;
    return RegionKind(r);
}
int OffsetRgn(HRGN rgn, int dx, int dy)
{
    if (!ValidRgn(rgn)) return ERROR;
    rgn->R.translate(dx, dy);
    return RegionKind(rgn->R);
}
int GetRgnBox(HRGN rgn, TRect* r)
{
    if (!ValidRgn(rgn)) return ERROR;
    // An empty region reports an all-zero rectangle rather than its bounding rect.
    if (r) *r = rgn->R.isEmpty() ? TRect{} : TR(rgn->R.boundingRect());
    return RegionKind(rgn->R);
}
BOOL PtInRegion(HRGN rgn, int x, int y) { return ValidRgn(rgn) && rgn->R.contains(QPoint(x, y)); }
BOOL RectInRegion(HRGN rgn, const TRect& r) { return ValidRgn(rgn) && rgn->R.intersects(QR(r)); }
BOOL EqualRgn(HRGN a, HRGN b) { return ValidRgn(a) && ValidRgn(b) && a->R == b->R; }
BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b)
{
    if (!ValidRgn(rgn)) return 0;
    // Unlike CreateRectRgn, the corners are used in the order given.
    rgn->R = QRegion(QRect(l, t, r - l, b - t));
    return 1;
}

BOOL DeleteObject(HGDIOBJ obj)
{
    // Regions and brushes are told apart by which live set holds the pointer, so the cast happens
    // only after membership is known. Anything else, including a DC or an already deleted handle,
    // returns 0.
    if (!obj) return 0;
    if (LiveRgns().count(obj)) {
        LiveRgns().erase(obj);
        delete static_cast<HRGN>(obj);
        return 1;
    }
    if (LiveBrushes().count(obj)) {
        auto* b = static_cast<HBRUSH>(obj);
        // Shared brushes report success but stay alive and registered.
        if (b->Shared) return 1;
        LiveBrushes().erase(obj);
        delete b;
        return 1;
    }
    return 0;
}

// ---- clipping -----------------------------------------------------------------------

int GetClipRgn(HDC dc, HRGN rgn)
{
    // Returns -1 for bad handles, and 0 with rgn untouched when no clip is selected. Otherwise it
    // returns 1 after copying the selected clip, without BaseClip.
    if (!ValidDC(dc) || !ValidRgn(rgn)) return -1;
    if (!dc->St.Clip) return 0;
    rgn->R = *dc->St.Clip;
    return 1;
}

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode)
{
    if (!ValidDC(dc)) return ERROR;
    // A null region is allowed only with RGN_COPY, and it removes the selected clip.
    if (!rgn) {
        if (mode != RGN_COPY) return ERROR;
        dc->St.Clip.reset();
    } else {
        if (!ValidRgn(rgn)) return ERROR;
        // The region is taken in device pixels without mapping, unlike the rectangle routines
        // below, which map logical coordinates. With no clip selected it combines with the whole
        // surface. The clip stores a copy, so the handle may be deleted afterwards.
        QRegion cur = dc->St.Clip ? *dc->St.Clip : QRegion(QRect(QPoint(0, 0), dc->Size));
        switch (mode) {
        case RGN_COPY: cur = rgn->R; break;
        case RGN_AND: cur &= rgn->R; break;
        case RGN_OR: cur |= rgn->R; break;
        case RGN_DIFF: cur -= rgn->R; break;
        case RGN_XOR: cur ^= rgn->R; break;
        default: return ERROR;
        }
        dc->St.Clip = cur;
    }
    dc->Dirty = true;
    // The kind reported is that of the effective clip, with BaseClip applied.
    return RegionKind(dc->EffectiveClip());
}
int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

int ExcludeClipRect(HDC dc, int l, int t, int r, int b)
{
    if (!ValidDC(dc)) return ERROR;
    // The rectangle is logical and is mapped to device pixels first. Example: on a 100×100 surface
    // with no clip, excluding (10,10,20,20) leaves the surface with a 10×10 hole, so the result is
    // COMPLEXREGION.
    QRect dev = dc->ToDevice(QRect(l, t, r - l, b - t));
    QRegion cur = dc->St.Clip ? *dc->St.Clip : QRegion(QRect(QPoint(0, 0), dc->Size));
    dc->St.Clip = cur - QRegion(dev);
    dc->Dirty = true;
    return RegionKind(dc->EffectiveClip());
}
int IntersectClipRect(HDC dc, int l, int t, int r, int b)
{
    if (!ValidDC(dc)) return ERROR;
    QRect dev = dc->ToDevice(QRect(l, t, r - l, b - t));
    QRegion cur = dc->St.Clip ? *dc->St.Clip : QRegion(QRect(QPoint(0, 0), dc->Size));
    dc->St.Clip = cur & QRegion(dev);
    dc->Dirty = true;
    return RegionKind(dc->EffectiveClip());
}
int GetClipBox(HDC dc, TRect* r)
{
    if (!ValidDC(dc)) return ERROR;
    QRegion c = dc->EffectiveClip();
    // The effective clip's bounding box is mapped back to logical coordinates; an empty clip
    // reports an all-zero rectangle.
    QRect b = dc->ToLogical(c.boundingRect());
    if (r) *r = c.isEmpty() ? TRect{} : TR(b);
    return RegionKind(c);
}
BOOL RectVisible(HDC dc, const TRect& r)
{
    if (!ValidDC(dc)) return 0;
    return dc->EffectiveClip().intersects(dc->ToDevice(QR(r)));
}
BOOL PtVisible(HDC dc, int x, int y)
{
    if (!ValidDC(dc)) return 0;
    // Mapping a 1×1 rectangle and taking its top-left corner picks the device pixel that holds the
    // point, even when the mapping mirrors.
    return dc->EffectiveClip().contains(dc->ToDevice(QRect(x, y, 1, 1)).topLeft());
}

// ---- brushes and fills ----------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color)
{
    HBRUSH b = new HBRUSH__;
    // Only the low 24 bits of the colour are kept.
    b->Color = color & 0xFFFFFF;
    LiveBrushes().insert(b);
    return b;
}
HBRUSH GetSysColorBrush(int index)
{
    // One brush per index, created on first use and marked Shared so DeleteObject keeps it. Its
    // colour is read again from GetSysColor on every call, so a changed system colour shows
    // through the same handle.
    static auto& brushes = *new std::map<int, HBRUSH>();
    HBRUSH& b = brushes[index];
    if (!b) {
        b = CreateSolidBrush(GetSysColor(index));
        b->Shared = true;
    }
    b->Color = GetSysColor(index);
    return b;
}
static bool ValidBrush(HBRUSH b) { return b && LiveBrushes().count(b); }

// The rectangle is in logical coordinates: the painter's transform maps it for painting, and only
// the recorded rectangle is converted to device pixels.
static void FillDeviceRect(HDC dc, const QRect& logical, const QColor& c, const char* op)
{
    // Filling with a colour leaves the painter's pen, brush and clip as they
    // were: no save and restore, which copy its whole state, around it.
    if (QPainter* p = dc->P()) p->fillRect(logical, c);
    TCanvasOp o;
    o.Op = op;
    o.Rect = TR(dc->ToDevice(logical));
    o.Color = TC(c);
    dc->Rec(std::move(o));
}

int FillRect(HDC dc, const TRect& r, HBRUSH brush)
{
    if (!ValidDC(dc) || !ValidBrush(brush)) return 0;
    // An empty rectangle succeeds with nothing painted or recorded.
    if (IsRectEmpty(r)) return 1;
    FillDeviceRect(dc, QR(r), QC(brush->Color), "FillRect");
    return 1;
}

// Four fills, which leave the painter's state as it was.
static void FrameDevice(HDC dc, const QRect& q, const QColor& c, int w = 1)
{
    // The rectangle is in the painter's logical coordinates.
    QPainter* p = dc->P();
    if (!p || q.isEmpty()) return;
    // The band width is cut to the rectangle's size. Example: width 1 on QRect(0,0,10,5) fills
    // rows 0 and 4 and columns 0 and 9.
    w = std::min({w, q.width(), q.height()});
    p->fillRect(QRect(q.left(), q.top(), q.width(), w), c);
    p->fillRect(QRect(q.left(), q.bottom() - w + 1, q.width(), w), c);
    p->fillRect(QRect(q.left(), q.top(), w, q.height()), c);
    p->fillRect(QRect(q.right() - w + 1, q.top(), w, q.height()), c);
}

int FrameRect(HDC dc, const TRect& r, HBRUSH brush)
{
    // A one-pixel frame. The op is recorded even when no painter exists, with the brush's COLORREF
    // stored as given.
    if (!ValidDC(dc) || !ValidBrush(brush)) return 0;
    FrameDevice(dc, QR(r), QC(brush->Color));
    TCanvasOp o;
    o.Op = "FrameRect";
    o.Rect = TR(dc->ToDevice(QR(r)));
    o.Color = brush->Color;
    dc->Rec(std::move(o));
    return 1;
}

BOOL InvertRect(HDC dc, const TRect& r)
{
    if (!ValidDC(dc)) return 0;
    if (QPainter* p = dc->P()) {
        TOpScope s(p);
        // NotDestination ignores the source, so the black fill only marks which pixels are
        // inverted.
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(QR(r), Qt::black);
    }
    TCanvasOp o;
    o.Op = "InvertRect";
    o.Rect = TR(dc->ToDevice(QR(r)));
    dc->Rec(std::move(o));
    return 1;
}

BOOL DrawFocusRect(HDC dc, const TRect& r)
{
    if (!ValidDC(dc)) return 0;
    if (QPainter* p = dc->P()) {
        // Every other pixel of the frame inverted, so drawing twice removes it.
        TOpScope s(p);
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        QRect q = QR(r);
        // Dots along the top and bottom run every second pixel from the left corner. The sides
        // start two rows down and stop before the bottom row, so no pixel is XORed twice, which
        // would cancel it. A one-row or one-column rectangle draws that row or column only once
        // for the same reason.
        auto dot = [&](int x, int y) { p->fillRect(QRect(x, y, 1, 1), Qt::white); };
        for (int x = q.left(); x <= q.right(); x += 2) {
            dot(x, q.top());
            if (q.bottom() != q.top()) dot(x, q.bottom());
        }
        for (int y = q.top() + 2; y < q.bottom(); y += 2) {
            dot(q.left(), y);
            if (q.right() != q.left()) dot(q.right(), y);
        }
    }
    TCanvasOp o;
    o.Op = "DrawFocusRect";
    o.Rect = TR(dc->ToDevice(QR(r)));
    dc->Rec(std::move(o));
    return 1;
}

// Draws up to two one-pixel bands, outer then inner, each shrinking r by one on every side named
// in flags, then fills the middle if asked. The op is recorded before painting, with edge in the
// low 16 bits and flags in the high 16. Unless BF_ADJUST is set, r is restored on return, so only
// that flag hands the caller the shrunken interior.
BOOL DrawEdge(HDC dc, TRect& r, UINT edge, UINT flags)
{
    if (!ValidDC(dc)) return 0;
    TCanvasOp o;
    o.Op = "DrawEdge";
    o.Rect = TR(dc->ToDevice(QR(r)));
    o.Flags = (edge & 0xFFFF) | (flags << 16);
    dc->Rec(std::move(o));
    QPainter* p = dc->P();
    const bool flat = flags & BF_FLAT, mono = flags & BF_MONO;
    // An edge without either bit of a band draws nothing and does not shrink r. Mono uses the
    // frame colour on every side, and flat uses shadow for the outer band and face for the inner
    // one. Otherwise raised puts the lighter colour top-left and the darker bottom-right, and
    // sunken swaps them.
    auto band = [&](UINT raisedBit, UINT sunkenBit, bool outer) {
        if (!(edge & (raisedBit | sunkenBit))) return;
        bool raised = edge & raisedBit;
        TColor tl, br;
        if (mono) {
            tl = br = clWindowFrame;
        } else if (flat) {
            tl = br = outer ? clBtnShadow : clBtnFace;
        } else if (outer) {
            tl = raised ? cl3DLight : clBtnShadow;
            br = raised ? cl3DDkShadow : clBtnHighlight;
        } else {
            tl = raised ? clBtnHighlight : cl3DDkShadow;
            br = raised ? clBtnShadow : cl3DLight;
        }
        QRect q = QR(r);
        // An empty rectangle stops the band before it shrinks r, so r never turns inside out.
        if (q.isEmpty()) return;
        if (p) {
            TOpScope s(p);
            if (flags & BF_TOP) p->fillRect(QRect(q.left(), q.top(), q.width(), 1), QCol(tl));
            if (flags & BF_LEFT) p->fillRect(QRect(q.left(), q.top(), 1, q.height()), QCol(tl));
            if (flags & BF_BOTTOM) p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), QCol(br));
            if (flags & BF_RIGHT) p->fillRect(QRect(q.right(), q.top(), 1, q.height()), QCol(br));
        }
        // r shrinks even without a painter, so BF_ADJUST still reports the interior on a DC that
        // cannot paint.
        if (flags & BF_LEFT) ++r.Left;
        if (flags & BF_TOP) ++r.Top;
        if (flags & BF_RIGHT) --r.Right;
        if (flags & BF_BOTTOM) --r.Bottom;
    };
    TRect orig = r;
    band(BDR_RAISEDOUTER, BDR_SUNKENOUTER, true);
    band(BDR_RAISEDINNER, BDR_SUNKENINNER, false);
    // The middle is whatever both bands left, filled with the window colour in mono mode and the
    // button face otherwise.
    if ((flags & BF_MIDDLE) && p && !IsRectEmpty(r)) {
        TOpScope s(p);
        p->fillRect(QR(r), QCol(mono ? clWindow : clBtnFace));
    }
    if (!(flags & BF_ADJUST)) r = orig;
    return 1;
}

// Records the op (type in the high 16 bits, state in the low 16), then paints a scroll button, a
// push, radio or check button, or a caption button. The low byte of state picks the glyph; the
// flat, inactive, pushed and checked bits change colours and offsets. Borders come from DrawEdge
// on a copy of rr, so the caller's rectangle is not changed, and each border records an op of its
// own.
BOOL DrawFrameControl(HDC dc, const TRect& rr, UINT type, UINT state)
{
    if (!ValidDC(dc)) return 0;
    TCanvasOp o;
    o.Op = "DrawFrameControl";
    o.Rect = TR(dc->ToDevice(QR(rr)));
    o.Flags = (type << 16) | (state & 0xFFFF);
    dc->Rec(std::move(o));
    QPainter* p = dc->P();
    if (!p) return 1;
    TOpScope s(p);
    QRect q = QR(rr);
    const bool flat = state & DFCS_FLAT, inactive = state & DFCS_INACTIVE,
               pushed = state & DFCS_PUSHED, checked = state & DFCS_CHECKED;
    const UINT kind = state & 0xFF;
    auto edge = [&](UINT e) { TRect t = rr; DrawEdge(dc, t, e, BF_RECT | (flat ? BF_FLAT : 0)); };
    if (type == DFC_SCROLL) {
        p->fillRect(q, QCol(clBtnFace));
        if (kind != DFCS_SCROLLSIZEGRIP) edge(pushed ? EDGE_SUNKEN : EDGE_RAISED);
        if (kind == DFCS_SCROLLSIZEGRIP) {
            // Three ridges across the bottom-right corner, each a light line over two shadow lines.
            int n = std::min(q.width(), q.height());
            for (int k = 0; k < 3; ++k) {
                int d = n - 1 - k * 4;
                for (int line = 0; line < 3 && d - line > 0; ++line) {
                    p->setPen(QCol(line == 0 ? clBtnHighlight : clBtnShadow));
                    int o = d - line;
                    p->drawLine(QPoint(q.right() - o, q.bottom()), QPoint(q.right(), q.bottom() - o));
                }
            }
            return 1;
        }
        // A triangle scaled to the button, centred, moved by one when pushed.
        int size = std::max(2, std::min(q.width(), q.height()) / 3);
        QPoint c = q.center() + (pushed ? QPoint(1, 1) : QPoint(0, 0));
        QPolygon tri;
        switch (kind) {
        case DFCS_SCROLLUP: tri << QPoint(c.x() - size, c.y() + size / 2) << QPoint(c.x() + size, c.y() + size / 2) << QPoint(c.x(), c.y() - size / 2 - 1); break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX: tri << QPoint(c.x() - size, c.y() - size / 2) << QPoint(c.x() + size, c.y() - size / 2) << QPoint(c.x(), c.y() + size / 2 + 1); break;
        case DFCS_SCROLLLEFT: tri << QPoint(c.x() + size / 2, c.y() - size) << QPoint(c.x() + size / 2, c.y() + size) << QPoint(c.x() - size / 2 - 1, c.y()); break;
        case DFCS_SCROLLRIGHT: tri << QPoint(c.x() - size / 2, c.y() - size) << QPoint(c.x() - size / 2, c.y() + size) << QPoint(c.x() + size / 2 + 1, c.y()); break;
        default: break;
        }
        if (!tri.isEmpty()) {
            QColor col = QCol(inactive ? clGrayText : clBtnText);
            // An inactive arrow first gets a highlight-coloured copy one pixel down and right,
            // then the gray arrow on top, giving an embossed look.
            if (inactive) {
                p->setPen(Qt::NoPen);
                p->setBrush(QCol(clBtnHighlight));
                p->drawPolygon(tri.translated(1, 1));
            }
            p->setPen(col);
            p->setBrush(col);
            p->drawPolygon(tri);
        }
    } else if (type == DFC_BUTTON) {
        // The kind bits are tested in order: push first, then radio, and anything else draws a
        // check box.
        if (kind & DFCS_BUTTONPUSH) {
            p->fillRect(q, QCol(clBtnFace));
            edge(pushed ? EDGE_SUNKEN : EDGE_RAISED);
        } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            p->setRenderHint(QPainter::Antialiasing, false);
            // The ellipse sits in a rectangle one pixel smaller, so its one-pixel outline stays
            // inside q.
            QRect c = q.adjusted(0, 0, -1, -1);
            if (kind & DFCS_BUTTONRADIOMASK) {
                // The mask: the radio's round shape in white, the rest left as it is
                // (drawn on black, its extent gives the glyph's place and size).
                p->setPen(Qt::white);
                p->setBrush(Qt::white);
                p->drawEllipse(c);
            } else {
                p->setPen(QCol(flat ? clBtnShadow : clBtnShadow));
                p->setBrush(QCol(inactive || pushed ? clBtnFace : clWindow));
                p->drawEllipse(c);
                if (checked) {
                    p->setPen(Qt::NoPen);
                    p->setBrush(QCol(inactive ? clGrayText : clWindowText));
                    // The dot is a third of the circle's width, at least 2; a 12-pixel circle gets
                    // a 4-pixel dot centred on it.
                    int d = std::max(2, c.width() / 3);
                    p->drawEllipse(QRect(c.center().x() - d / 2, c.center().y() - d / 2, d, d));
                }
            }
        } else {   // check box (also 3-state)
            p->fillRect(q, QCol(inactive || pushed ? clBtnFace : clWindow));
            if (flat) {
                FrameDevice(dc, q, QCol(clBtnShadow));
            } else {
                edge(EDGE_SUNKEN);
            }
            // The mark is three vertical 3-pixel strokes stepping down, starting a quarter of the
            // way in, then strokes stepping up one row per column. The rising part stops after
            // half the width or two pixels before the right edge. Three-state boxes draw it in
            // gray.
            if (checked) {
                QColor col = QCol(inactive || (kind & DFCS_BUTTON3STATE) ? clGrayText : clWindowText);
                int x = q.left() + q.width() / 4, y = q.top() + q.height() / 2;
                for (int i = 0; i < 3; ++i) {
                    p->fillRect(QRect(x, y - 1 + i, 1, 3), col);
                    ++x;
                }
                for (int i = 0; i < q.width() / 2 - 1 && x < q.right() - 1; ++i, ++x)
                    p->fillRect(QRect(x, y + 1 - i, 1, 3), col);
            }
        }
    } else if (type == DFC_CAPTION) {
        // A two-pixel X across the middle half of the button, inset by a quarter of each side.
        p->fillRect(q, QCol(clBtnFace));
        edge(pushed ? EDGE_SUNKEN : EDGE_RAISED);
        p->setPen(QPen(QCol(inactive ? clGrayText : clBtnText), 2));
        QRect c = q.adjusted(q.width() / 4, q.height() / 4, -q.width() / 4, -q.height() / 4);
        p->drawLine(c.topLeft(), c.bottomRight());
        p->drawLine(c.topRight(), c.bottomLeft());
    }
    return 1;
}

// ---- copies -------------------------------------------------------------------------

QImage qzgui::DCImage(HDC dc, const QRect& devRect)
{
    // devRect is in device pixels of the DC's own surface and is shifted by Org into the backing
    // image. An image DC copies from its image, and a widget DC grabs the widget. Any other DC
    // yields a white image of the requested size.
    if (!ValidDC(dc)) return {};
    QRect r = devRect.translated(dc->Org);
    if (dc->Image) return dc->Image->copy(r);
    if (dc->Device) {
        if (auto* w = dynamic_cast<QWidget*>(dc->Device)) {
            return QzGrabWidget(w, r);
        }
    }
    QImage img(devRect.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Maps the copy raster ops to Qt modes. false means the op takes no source, and StretchBlt then
// passes it to PatternOp. MERGECOPY is drawn as a plain AND of source and destination, with no
// brush.
static bool RopToMode(DWORD rop, QPainter::CompositionMode& mode)
{
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    case MERGECOPY: mode = QPainter::RasterOp_SourceAndDestination; return true;
    default: return false;
    }
}

// The ops that need no source; PATCOPY and PATINVERT use the DC's current brush. An unknown op
// paints nothing but still returns 1.
static BOOL PatternOp(HDC dc, const QRect& r, DWORD rop)
{
    QPainter* p = dc->P();
    if (!p) return 1;
    TOpScope s(p);
    switch (rop) {
    case BLACKNESS: p->fillRect(r, Qt::black); break;
    case WHITENESS: p->fillRect(r, Qt::white); break;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(r, Qt::black);
        break;
    case PATCOPY: p->fillRect(r, dc->St.Brush); break;
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, dc->St.Brush);
        break;
    default: break;
    }
    return 1;
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop)
{
    if (!ValidDC(dc)) return 0;
    TCanvasOp o;
    o.Op = "PatBlt";
    o.Rect = TR(dc->ToDevice(QRect(x, y, w, h)));
    o.Flags = rop;
    dc->Rec(std::move(o));
    return PatternOp(dc, QRect(x, y, w, h), rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop)
{
    // Both copy routines record the op as "BitBlt", before any check of the source.
    if (!ValidDC(dest)) return 0;
    TCanvasOp o;
    o.Op = "BitBlt";
    o.Rect = TR(dest->ToDevice(QRect(x, y, w, h)));
    o.Flags = rop;
    dest->Rec(std::move(o));
    QPainter::CompositionMode mode;
    // Pattern ops return before the source is checked, so they work with a null src. A source op
    // with an invalid src returns 0 after recording.
    if (!RopToMode(rop, mode)) return PatternOp(dest, QRect(x, y, w, h), rop);
    if (!ValidDC(src)) return 0;
    // The source rectangle goes through the source DC's own mapping. drawImage scales it to the
    // target, so a source size different from w,h stretches it, and the smooth transform is off so
    // stretched pixels are copied, not blended.
    QImage img = DCImage(src, src->ToDevice(QRect(sx, sy, sw, sh)));
    if (img.isNull()) return 0;
    // Block copies ignore the source's alpha, as the platform's do.
    if (img.hasAlphaChannel()) img = img.convertToFormat(QImage::Format_RGB32);
    QPainter* p = dest->P();
    if (!p) return 1;
    TOpScope s(p);
    p->setCompositionMode(mode);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    QRect target(x, y, w, h);
    // Example: w = -10 at x = 50 mirrors the image horizontally and targets left 41 with width 10,
    // covering pixels 41 to 50.
    if (w < 0 || h < 0) {
        // A negative extent mirrors the copy.
        img = img.mirrored(w < 0, h < 0);
        target = QRect(w < 0 ? x + w + 1 : x, h < 0 ? y + h + 1 : y, std::abs(w), std::abs(h));
    }
    p->drawImage(target, img);
    return 1;
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
    // The source size equals the target size, so no scaling takes place.
    return StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, rop);
}

// ---- lines and shapes ---------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, TPoint* old)
{
    // Only the stored pen position changes; no painter state depends on it, so Dirty stays as it
    // is.
    if (!ValidDC(dc)) return 0;
    if (old) *old = TP(dc->St.PenPos);
    dc->St.PenPos = QPoint(x, y);
    return 1;
}

// Lines get no fill; the composition follows the pen mode.
static void SetupPen(HDC dc, QPainter* p)
{
    p->setPen(dc->St.Pen);
    p->setBrush(Qt::NoBrush);
    p->setCompositionMode(PenModeOp(dc->St.PenMode));
}

// A line without its last point, as the platform draws it: thin lines end
// one step short of the end point, whichever way they run.
static void DrawLineExcl(QPainter* p, QPoint a, QPoint b, int width)
{
    // A zero-length line draws nothing, and wide pens draw the full segment with their own caps.
    // One-pixel pens get a square cap and stop one step before b along the major axis. Example:
    // (0,0) to (10,4) has 10 steps and ends at (9, round(3.6)) = (9,4). A one-step line draws only
    // a.
    if (a == b) return;
    if (width > 1) {
        p->drawLine(a, b);
        return;
    }
    QPen pen = p->pen();
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    int dx = b.x() - a.x(), dy = b.y() - a.y();
    int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 1) {
        p->drawPoint(a);
        return;
    }
    QPoint e(a.x() + int(std::lround(dx * double(steps - 1) / steps)),
             a.y() + int(std::lround(dy * double(steps - 1) / steps)));
    p->drawLine(a, e);
}

// The pen position moves to (x,y) even when the pen is null or there is no painter. The recorded
// end points are in device coordinates.
BOOL LineTo(HDC dc, int x, int y)
{
    if (!ValidDC(dc)) return 0;
    QPoint a = dc->St.PenPos, b(x, y);
    if (QPainter* p = dc->P(); p && dc->St.Pen.style() != Qt::NoPen) {
        TOpScope s(p);
        SetupPen(dc, p);
        DrawLineExcl(p, a, b, dc->St.Pen.width());
    }
    dc->St.PenPos = b;
    TCanvasOp o;
    o.Op = "LineTo";
    o.Points = {TP(dc->ToDevice(a)), TP(dc->ToDevice(b))};
    o.Color = TC(dc->St.Pen.color());
    dc->Rec(std::move(o));
    return 1;
}

BOOL Polyline(HDC dc, const TPoint* pts, int count)
{
    // Fewer than two points return 0 with nothing recorded.
    if (!ValidDC(dc) || count < 2) return 0;
    if (QPainter* p = dc->P(); p && dc->St.Pen.style() != Qt::NoPen) {
        TOpScope s(p);
        SetupPen(dc, p);
        // Each segment leaves out its own end point, so a shared vertex is drawn once, by the next
        // segment, and the last point is not drawn.
        for (int i = 1; i < count; ++i) DrawLineExcl(p, QP(pts[i - 1]), QP(pts[i]), dc->St.Pen.width());
    }
    TCanvasOp o;
    o.Op = "Polyline";
    for (int i = 0; i < count; ++i) o.Points.push_back(TP(dc->ToDevice(QP(pts[i]))));
    o.Color = TC(dc->St.Pen.color());
    dc->Rec(std::move(o));
    return 1;
}

// Outline in the pen and fill in the brush with the even-odd rule. The op records the brush
// colour.
BOOL Polygon(HDC dc, const TPoint* pts, int count)
{
    if (!ValidDC(dc) || count < 2) return 0;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QP(pts[i]);
    if (QPainter* p = dc->P()) {
        TOpScope s(p);
        p->setCompositionMode(PenModeOp(dc->St.PenMode));
        p->setPen(dc->St.Pen);
        p->setBrush(dc->St.Brush);
        p->drawPolygon(poly, Qt::OddEvenFill);
    }
    TCanvasOp o;
    o.Op = "Polygon";
    for (int i = 0; i < count; ++i) o.Points.push_back(TP(dc->ToDevice(QP(pts[i]))));
    o.Color = TC(dc->St.Brush.color());
    dc->Rec(std::move(o));
    return 1;
}

// Sorts the corners, sets pen mode, pen and brush, and hands draw two rectangles: the fill
// rectangle (r - l wide) and an outline one pixel smaller. Example: (0,0,10,10) fills
// QRect(0,0,10,10) and outlines QRect(0,0,9,9), whose aliased one-pixel pen covers pixels 0 to 9,
// the same ten pixels. The op records the brush colour, or the pen colour when the brush is null.
static void ShapeRect(HDC dc, const char* op, int l, int t, int r, int b,
                      const std::function<void(QPainter*, const QRect&, const QRect&)>& draw)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    QRect fill(l, t, r - l, b - t);
    if (QPainter* p = dc->P()) {
        TOpScope s(p);
        p->setCompositionMode(PenModeOp(dc->St.PenMode));
        p->setPen(dc->St.Pen);
        p->setBrush(dc->St.Brush);
        // The outline lies inside the rectangle: its right and bottom edges are excluded.
        draw(p, fill, QRect(l, t, r - l - 1, b - t - 1));
    }
    TCanvasOp o;
    o.Op = op;
    o.Rect = TR(dc->ToDevice(fill));
    o.Color = TC(dc->St.Brush.style() == Qt::NoBrush ? dc->St.Pen.color() : dc->St.Brush.color());
    dc->Rec(std::move(o));
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b)
{
    if (!ValidDC(dc)) return 0;
    ShapeRect(dc, "Rectangle", l, t, r, b, [&](QPainter* p, const QRect& fill, const QRect& outline) {
        // With a null pen the brush fills the full rectangle. Otherwise drawRect draws the outline
        // and fills its inside with the brush.
        if (dc->St.Pen.style() == Qt::NoPen) {
            p->fillRect(fill, dc->St.Brush);
        } else {
            p->drawRect(outline);
        }
    });
    return 1;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b)
{
    if (!ValidDC(dc)) return 0;
    ShapeRect(dc, "Ellipse", l, t, r, b, [](QPainter* p, const QRect&, const QRect& outline) {
        p->drawEllipse(outline);
    });
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!ValidDC(dc)) return CLR_INVALID;
    if (QPainter* p = dc->P()) {
        TOpScope s(p);
        // The colour is painted as given. The value returned is masked to 24 bits and may differ
        // from what a later GetPixel reads.
        p->fillRect(QRect(x, y, 1, 1), QC(color));
    }
    TCanvasOp o;
    o.Op = "SetPixel";
    o.Rect = TR(dc->ToDevice(QRect(x, y, 1, 1)));
    o.Color = color;
    dc->Rec(std::move(o));
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    // Reads only image-backed DCs; any other DC returns CLR_INVALID. The logical point goes
    // through the mapping and is shifted by Org into the image, and a pixel outside the image also
    // gives CLR_INVALID.
    if (!ValidDC(dc) || !dc->Image) return CLR_INVALID;
    QPoint d = dc->ToDevice(QRect(x, y, 1, 1)).topLeft() + dc->Org;
    if (!dc->Image->rect().contains(d)) return CLR_INVALID;
    return TC(dc->Image->pixelColor(d));
}

// The colour setters keep 24 bits and return the previous value. They set no Dirty flag, because
// the text routines read these fields on each call.
COLORREF SetTextColor(HDC dc, COLORREF c)
{
    if (!ValidDC(dc)) return CLR_INVALID;
    COLORREF old = dc->St.TextColor;
    dc->St.TextColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC dc) { return ValidDC(dc) ? dc->St.TextColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c)
{
    if (!ValidDC(dc)) return CLR_INVALID;
    COLORREF old = dc->St.BkColor;
    dc->St.BkColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC dc) { return ValidDC(dc) ? dc->St.BkColor : CLR_INVALID; }
int SetBkMode(HDC dc, int mode)
{
    // Only OPAQUE and TRANSPARENT are accepted; anything else returns 0 with the mode unchanged.
    if (!ValidDC(dc) || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = dc->St.BkMode;
    dc->St.BkMode = mode;
    return old;
}
int GetBkMode(HDC dc) { return ValidDC(dc) ? dc->St.BkMode : 0; }
// True colour throughout: every colour is displayable as it is.
COLORREF GetNearestColor(HDC, COLORREF c) { return c & 0xFFFFFF; }

// ---- text ---------------------------------------------------------------------------

namespace {

// Underline -1 means the line has no underlined character.
struct TTextLine {
    QString Text;
    int Underline = -1;   // index of the prefixed character
};

// Without expansion, tabs are dropped. With it, each tab becomes enough spaces to reach or pass
// the next stop, measured on the text built so far, and at least one. Example: average width 7
// gives stops every 56; at width 30 with 4-pixel spaces, (26 + 3) / 4 = 7 spaces bring it to 58.
// Text sitting exactly on a stop moves on to the next stop.
QString ExpandTabs(const QString& s, const QFontMetrics& fm, bool expand)
{
    if (!s.contains(QLatin1Char('\t'))) return s;
    if (!expand) {
        QString r = s;
        r.remove(QLatin1Char('\t'));
        return r;
    }
    // Tab stops every eight average character widths.
    const int stop = std::max(1, fm.averageCharWidth() * 8);
    const int space = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\t')) {
            int w = fm.horizontalAdvance(out);
            int next = (w / stop + 1) * stop;
            int n = std::max(1, (next - w + space - 1) / space);
            out += QString(n, QLatin1Char(' '));
        } else {
            out += c;
        }
    }
    return out;
}

// Strips "&" prefixes: "&&" is one ampersand, "&x" underlines x.
QString StripPrefix(const QString& s, int& underline)
{
    // Example: "Save &As" gives "Save As" with underline 5, and "A&&B" gives "A&B" with none. A
    // lone trailing & is dropped, and only the first prefixed character is underlined.
    QString out;
    underline = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size()) {
                ++i;
                if (s[i] != QLatin1Char('&') && underline < 0) underline = int(out.size());
                out += s[i];
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Tests single UTF-16 units against fixed basic-plane ranges; a surrogate half never falls in
// them.
bool IsCjk(QChar c)
{
    ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x3000 && u <= 0x303F);
}

// Breaks one paragraph into lines no wider than width: at blanks, between
// Chinese characters and, for edit-control rules, inside a word too long.
std::vector<QString> WrapParagraph(const QString& para, const QFontMetrics& fm, int width, bool breakWords)
{
    // An empty paragraph still gives one empty line, so blank lines keep their height.
    std::vector<QString> lines;
    if (para.isEmpty()) {
        lines.push_back(QString());
        return lines;
    }
    // Tokens: runs of non-blank non-CJK characters, single CJK characters, runs of blanks.
    std::vector<QString> tokens;
    // Example: "ab  cd" followed by two ideographs gives the tokens "ab", "  ", "cd" and one token
    // for each ideograph.
    QString cur;
    auto flush = [&] { if (!cur.isEmpty()) { tokens.push_back(cur); cur.clear(); } };
    for (QChar c : para) {
        if (c == QLatin1Char(' ')) {
            if (!cur.isEmpty() && cur.back() != QLatin1Char(' ')) flush();
            cur += c;
        } else if (IsCjk(c)) {
            flush();
            tokens.push_back(QString(c));
        } else {
            if (!cur.isEmpty() && cur.back() == QLatin1Char(' ')) flush();
            cur += c;
        }
    }
    flush();
    QString line;
    // Greedy fill. A token joins the line if the result fits, or if the line is empty, so a
    // too-wide token still lands somewhere. A blank that does not fit ends the line and is
    // dropped. A word that does not fit ends the line and is tried again (--i) on the next one.
    // Leading blanks are skipped on wrapped lines only, not on the first.
    for (size_t i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        const bool blank = t.front() == QLatin1Char(' ');
        if (line.isEmpty() && blank && !lines.empty()) continue;   // blanks at a break vanish
        QString trial = line + t;
        if (fm.horizontalAdvance(trial) <= width || line.isEmpty()) {
            // With breakWords, a word wider than the width on an empty line is split between
            // characters. Every full part becomes a line and the last part carries on as the
            // current line. Without breakWords the word stays whole and runs past the width.
            if (line.isEmpty() && !blank && fm.horizontalAdvance(t) > width && breakWords) {
                // Break the word itself, character by character.
                QString part;
                for (QChar c : t) {
                    if (!part.isEmpty() && fm.horizontalAdvance(part + c) > width) {
                        lines.push_back(part);
                        part.clear();
                    }
                    part += c;
                }
                line = part;
            } else {
                line = trial;
            }
        } else if (blank) {
            lines.push_back(line);
            line.clear();
        } else {
            // Trailing blanks stay with the line they end.
            lines.push_back(line);
            line.clear();
            --i;
        }
    }
    lines.push_back(line);
    // Trailing blanks are chopped only while the line is wider than the width.
    for (QString& l : lines)
        while (l.endsWith(QLatin1Char(' ')) && fm.horizontalAdvance(l) > width) l.chop(1);
    return lines;
}

// Chops one character at a time until the text plus "..." fits. If nothing fits, the result is
// "..." alone, which may still be wider than the width.
QString EndEllipsis(const QString& s, const QFontMetrics& fm, int width)
{
    if (fm.horizontalAdvance(s) <= width) return s;
    const QString dots = QStringLiteral("...");
    QString t = s;
    while (!t.isEmpty() && fm.horizontalAdvance(t + dots) > width) t.chop(1);
    return t + dots;
}

// Keeps the last path part (from the final slash or backslash) and cuts from the end of the head
// before it. Example: "a/bbbb/cc/file" might become "a/bb.../file". A text with no separator falls
// back to an end ellipsis.
QString PathEllipsis(const QString& s, const QFontMetrics& fm, int width)
{
    if (fm.horizontalAdvance(s) <= width) return s;
    int slash = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
    if (slash < 0) return EndEllipsis(s, fm, width);
    QString head = s.left(slash), tail = s.mid(slash);
    const QString dots = QStringLiteral("...");
    while (!head.isEmpty() && fm.horizontalAdvance(head + dots + tail) > width) head.chop(1);
    return head + dots + tail;
}

// One line of text in its box (as wide as the text). Right-to-left reading
// lays the line out with the right-to-left direction (weak characters such
// as stops and brackets take their places by it); the line fills the same
// box either way.
void DrawTextLine(QPainter* p, const QRect& box, const QFontMetrics& fm, const QString& text, bool rtlReading)
{
    // Left-to-right text puts its baseline at the box top plus the ascent.
    if (!rtlReading) {
        p->drawText(QPoint(box.left(), box.top() + fm.ascent()), text);
        return;
    }
    // Right-to-left text is laid out in a rectangle anchored at the box's left edge with absolute
    // left alignment and no wrapping, so it starts where the left-to-right line would.
    QTextOption o(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    o.setTextDirection(Qt::RightToLeft);
    o.setWrapMode(QTextOption::NoWrap);
    p->drawText(QRectF(box.left(), box.top(), box.width() + 1, box.height()), text, o);
}

} // namespace

// Cuts the text to count, then splits it into paragraphs, or one line with breaks turned to
// blanks. It strips & prefixes, expands or drops tabs, wraps with DT_WORDBREAK, applies ellipses
// and measures. DT_CALCRECT stops after measuring and only adjusts r. Otherwise the op is recorded
// and each line drawn, aligned in r. The result is the height from r->Top to the bottom of the
// text.
int DrawText(HDC dc, const std::string& text8, int count, TRect* r, UINT fmt)
{
    if (!ValidDC(dc) || !r) return 0;
    // count is a byte count into the UTF-8 text; a negative count, or one at or past the end,
    // takes the whole text.
    std::string src = count >= 0 && size_t(count) < text8.size() ? text8.substr(0, size_t(count)) : text8;
    QString text = QS(src);
    QFontMetrics fm(dc->St.Font);
    // DT_EXTERNALLEADING adds the font's leading to every line's height.
    const int lineH = fm.height() + ((fmt & DT_EXTERNALLEADING) ? fm.leading() : 0);
    const int width = r->Right - r->Left;
    const bool single = fmt & DT_SINGLELINE;

    std::vector<TTextLine> lines;
    std::vector<QString> paras;
    if (single) {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        paras.push_back(t);
    } else {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& p : t.split(QLatin1Char('\n'))) paras.push_back(p);
        // A trailing break adds no empty last line: "a\n" gives one paragraph, and "\n" alone
        // gives one empty paragraph.
        if (!text.isEmpty() && paras.size() > 1 && paras.back().isEmpty()) paras.pop_back();
    }
    for (QString para : paras) {
        TTextLine tl;
        if (!(fmt & DT_NOPREFIX)) {
            int u;
            para = StripPrefix(para, u);
            if (!(fmt & DT_HIDEPREFIX)) tl.Underline = u;
        }
        para = ExpandTabs(para, fm, fmt & DT_EXPANDTABS);
        if ((fmt & DT_WORDBREAK) && !single) {
            auto wrapped = WrapParagraph(para, fm, std::max(1, width), fmt & DT_EDITCONTROL);
            int offset = 0;
            for (auto& w : wrapped) {
                TTextLine l;
                l.Text = w;
                // The underline index is carried into the wrapped line that holds it, by
                // subtracting the lengths of the lines before it.
                if (tl.Underline >= offset && tl.Underline < offset + w.size()) l.Underline = tl.Underline - offset;
                offset += int(w.size());
                lines.push_back(l);
            }
        } else {
            tl.Text = para;
            lines.push_back(tl);
        }
    }
    if (lines.empty()) lines.push_back(TTextLine{});
    if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (auto& l : lines) {
            QString e = (fmt & DT_PATH_ELLIPSIS) ? PathEllipsis(l.Text, fm, width) : EndEllipsis(l.Text, fm, width);
            if (e != l.Text) {
                // An underline on a character cut off or turned into the dots is dropped.
                if (l.Underline >= e.size() - 3) l.Underline = -1;
                l.Text = e;
            }
        }
        if (fmt & DT_MODIFYSTRING) { /* the caller's text stays as given: strings are values here */ }
    }
    int textW = 0;
    for (auto& l : lines) textW = std::max(textW, int(fm.horizontalAdvance(l.Text)));
    const int textH = lineH * int(lines.size());

    if (fmt & DT_CALCRECT) {
        // Several wrapped lines keep the given width (wider only for a word
        // that does not fit); otherwise the rectangle bounds the text.
        const bool wrappedLines = (fmt & DT_WORDBREAK) && !single && lines.size() > 1;
        // Example: width 100 with a single 140-pixel line makes Right = Left + 140, while three
        // wrapped lines at most 90 wide keep the width. Bottom is always set to the text height.
        if (!wrappedLines || textW > width) r->Right = r->Left + textW;
        r->Bottom = r->Top + textH;
        return textH;
    }

    int y = r->Top;
    // Vertical centring and bottom alignment apply only to single-line text. Example: r from 0 to
    // 30 with a 16-pixel line gives y = 7.
    if (single && (fmt & DT_VCENTER)) y = r->Top + (r->Bottom - r->Top - textH) / 2;
    else if (single && (fmt & DT_BOTTOM)) y = r->Bottom - textH;

    TCanvasOp o;
    o.Op = "DrawText";
    o.Rect = TR(dc->ToDevice(QR(*r)));
    o.Text = src;
    o.Flags = fmt;
    o.Color = dc->St.TextColor;
    o.BkColor = dc->St.BkColor;
    dc->Rec(std::move(o));

    if (QPainter* p = dc->P()) {
        TOpScope s(p);
        // The clip to r is intersected with the DC's own clip, not put in its place.
        if (!(fmt & DT_NOCLIP)) p->setClipRect(QR(*r), Qt::IntersectClip);
        p->setFont(dc->St.Font);
        // A mirrored mapping places each line's box mirrored but keeps the
        // glyphs readable: the line is drawn in device coordinates.
        const bool mirrored = dc->MirroredX();
        // With a mirrored mapping, the logical transform is replaced by a plain Org shift. Each
        // line's box is mapped with ToDevice instead, so the box lands mirrored but the glyphs are
        // not flipped.
        if (mirrored) p->setTransform(QTransform::fromTranslate(dc->Org.x(), dc->Org.y()));
        int ly = y;
        for (auto& l : lines) {
            int w = fm.horizontalAdvance(l.Text);
            int x = r->Left;
            // Example: width 100 and a 40-pixel line with DT_CENTER give x = Left + 30.
            if (fmt & DT_CENTER) x = r->Left + (width - w) / 2;
            else if (fmt & DT_RIGHT) x = r->Right - w;
            QRect box(x, ly, w, lineH);
            if (mirrored) box = dc->ToDevice(box);
            if (dc->St.BkMode == OPAQUE) p->fillRect(box, QC(dc->St.BkColor));
            p->setPen(QC(dc->St.TextColor));
            DrawTextLine(p, box, fm, l.Text, fmt & DT_RTLREADING);
            // A one-pixel bar one row below the baseline, under the underlined character, placed
            // by measuring the text before it. It is skipped for right-to-left reading, where
            // those left-based measures do not match the layout.
            if (l.Underline >= 0 && l.Underline < l.Text.size() && !(fmt & DT_RTLREADING)) {
                int ux = box.left() + fm.horizontalAdvance(l.Text.left(l.Underline));
                int uw = fm.horizontalAdvance(l.Text.at(l.Underline));
                p->fillRect(QRect(ux, box.top() + fm.ascent() + 1, uw, 1), QC(dc->St.TextColor));
            }
            ly += lineH;
        }
    }
    // Includes the offset from vertical centring or bottom alignment, so a centred single line
    // returns more than its own height.
    return (y - r->Top) + textH;
}

// Records first, then fills r with ETO_OPAQUE and clips to it with ETO_CLIPPED. dx gives one
// advance per UTF-16 unit of the converted text, not per UTF-8 byte.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* r, const std::string& text8, const int* dx)
{
    if (!ValidDC(dc)) return 0;
    QString text = QS(text8);
    QFontMetrics fm(dc->St.Font);
    TCanvasOp o;
    o.Op = "TextOut";
    o.Points = {TP(dc->ToDevice(QPoint(x, y)))};
    if (r) o.Rect = TR(dc->ToDevice(QR(*r)));
    o.Text = text8;
    o.Flags = options;
    o.Color = dc->St.TextColor;
    o.BkColor = dc->St.BkColor;
    dc->Rec(std::move(o));
    QPainter* p = dc->P();
    if (!p) return 1;
    TOpScope s(p);
    if (r && (options & ETO_OPAQUE)) p->fillRect(QR(*r), QC(dc->St.BkColor));
    if (r && (options & ETO_CLIPPED)) p->setClipRect(QR(*r), Qt::IntersectClip);
    p->setFont(dc->St.Font);
    // With the advances given the run's width is theirs: shaping the whole
    // text only to measure it would be thrown away.
    int w = 0;
    if (dx) {
        for (int i = 0; i < text.size(); ++i) w += dx[i];
    } else {
        w = fm.horizontalAdvance(text);
    }
    // The background box behind the run is drawn only when ETO_OPAQUE has not already filled, and
    // only for unrotated text; rotated text fills in its own frame below.
    if (dc->St.BkMode == OPAQUE && !(options & ETO_OPAQUE) && dc->St.Orientation == 0)
        p->fillRect(QRect(x, y, w, fm.height()), QC(dc->St.BkColor));
    p->setPen(QC(dc->St.TextColor));
    if (dc->St.Orientation != 0) {
        // Rotated text turns about its starting point, counter-clockwise.
        p->translate(x, y);
        // Orientation is in tenths of a degree, negated because Qt turns positive angles clockwise
        // on a y-down surface. Example: 900 turns by -90°, so the text runs upward. Rotated text
        // ignores dx and mirroring.
        p->rotate(-dc->St.Orientation / 10.0);
        if (dc->St.BkMode == OPAQUE) p->fillRect(QRect(0, 0, w, fm.height()), QC(dc->St.BkColor));
        p->drawText(QPoint(0, fm.ascent()), text);
        return 1;
    }
    if (dc->MirroredX()) {
        // Readable glyphs at the mirrored place of the run.
        QRect box = dc->ToDevice(QRect(x, y, w, fm.height()));
        p->setTransform(QTransform::fromTranslate(dc->Org.x(), dc->Org.y()));
        x = box.left();
        y = box.top();
    }
    if (dx) {
        // Character by character; a character outside the basic plane is a
        // pair of units drawn together, taking both their advances.
        int cx = x;
        for (int i = 0; i < text.size(); ++i) {
            // Example: a character outside the basic plane is two units, drawn as one string, and
            // moves the pen by dx[i] plus dx[i+1].
            const int units = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            p->drawText(QPoint(cx, y + fm.ascent()), text.mid(i, units));
            cx += dx[i];
            if (units == 2) cx += dx[++i];
        }
    } else {
        DrawTextLine(p, QRect(x, y, w, fm.height()), fm, text, options & ETO_RTLREADING);
    }
    return 1;
}

BOOL TextOut(HDC dc, int x, int y, const std::string& text) { return ExtTextOut(dc, x, y, 0, nullptr, text, nullptr); }

namespace {

// The extents measured for one font, by text.
struct TFontExtents {
    QFont Font;
    int Height = 0;
    std::unordered_map<std::string, int> Widths;
};

// A grid measures every header and cell again at each layout, with the same
// few fonts and texts: the font metrics are asked once for a font and a text,
// and the width kept. The fonts are told apart as Qt compares them (an equal
// font measures alike); a font that differs has extents of its own. Bounded:
// past 16 fonts, or 4096 texts of one font, what was kept is dropped.
TSize CachedTextExtent(const QFont& font, const std::string& text)
{
    // At most 16 fonts, searched linearly with QFont's equality. Each entry is owned through
    // unique_ptr, so e stays put while the vector grows within this call. Clearing drops the
    // extents of every font at once.
    static auto& fonts = *new std::vector<std::unique_ptr<TFontExtents>>();
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto& e) { return e->Font == font; });
    TFontExtents* e;
    if (it != fonts.end()) {
        e = it->get();
    } else {
        if (fonts.size() >= 16) fonts.clear();
        fonts.push_back(std::make_unique<TFontExtents>());
        e = fonts.back().get();
        e->Font = font;
        e->Height = QFontMetrics(font).height();
    }
    auto w = e->Widths.find(text);
    if (w == e->Widths.end()) {
        if (e->Widths.size() >= 4096) e->Widths.clear();
        w = e->Widths.emplace(text, QFontMetrics(font).horizontalAdvance(QS(text))).first;
    }
    return TSize{w->second, e->Height};
}

}  // namespace

BOOL GetTextExtentPoint32(HDC dc, const std::string& text, TSize* size)
{
    if (!ValidDC(dc) || !size) return 0;
    *size = CachedTextExtent(dc->St.Font, text);
    return 1;
}

BOOL GetTextMetrics(HDC dc, TTextMetric* tm)
{
    if (!ValidDC(dc) || !tm) return 0;
    QFontMetrics fm(dc->St.Font);
    *tm = TTextMetric{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.height();
    // The internal leading is the cell height minus the em size in pixels, floored at 0.
    tm->tmInternalLeading = std::max(0, fm.height() - dc->St.Font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // Weight is reported only as 400 or 700, from the bold flag.
    tm->tmWeight = dc->St.Font.bold() ? 700 : 400;
    tm->tmItalic = dc->St.Font.italic();
    tm->tmUnderlined = dc->St.Font.underline();
    tm->tmStruckOut = dc->St.Font.strikeOut();
    // TMPF_FIXED_PITCH is set only when the resolved font is not fixed pitch. The character set is
    // always reported as GB2312_CHARSET.
    tm->tmPitchAndFamily = TMPF_TRUETYPE | TMPF_VECTOR | (QFontInfo(dc->St.Font).fixedPitch() ? 0 : TMPF_FIXED_PITCH);
    tm->tmCharSet = GB2312_CHARSET;
    return 1;
}

BOOL GetTextExtentExPoint(HDC dc, const std::string& text8, int maxExtent, int* fit, int* dx, TSize* size)
{
    if (!ValidDC(dc)) return 0;
    QFontMetrics fm(dc->St.Font);
    QString text = QS(text8);
    int n = 0;
    // Each prefix is measured from scratch per UTF-16 unit, so dx holds cumulative widths and
    // needs room for one entry per unit. fit ends up one past the last unit whose prefix width is
    // within maxExtent.
    for (int i = 0; i < text.size(); ++i) {
        int w = fm.horizontalAdvance(text.left(i + 1));
        if (dx) dx[i] = w;
        if (w <= maxExtent) n = i + 1;
    }
    if (fit) *fit = n;
    if (size) *size = TSize{fm.horizontalAdvance(text), fm.height()};
    return 1;
}

// from and to are UTF-8 byte offsets, clamped to the text and turned into UTF-16 indices by
// converting the prefixes. The line is laid out as DrawTextLine lays it out, and the result holds
// the horizontal pixel spans covered by the range's glyphs, sorted and merged. In mixed-direction
// text a range can give several spans.
std::vector<std::pair<int, int>> GetTextRangeSpans(HDC dc, const std::string& text8, int from, int to,
                                                   bool rtlReading)
{
    std::vector<std::pair<int, int>> spans;
    if (!ValidDC(dc)) return spans;
    from = std::clamp(from, 0, int(text8.size()));
    to = std::clamp(to, from, int(text8.size()));
    if (from == to) return spans;
    const QString text = QS(text8);
    const int a = int(QS(text8.substr(0, size_t(from))).size()), b = int(QS(text8.substr(0, size_t(to))).size());
    // Laid out as DrawTextLine lays the line out: from its left, in the reading order asked for.
    QTextLayout layout(text, dc->St.Font);
    QTextOption o(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    o.setTextDirection(rtlReading ? Qt::RightToLeft : Qt::LeftToRight);
    o.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return spans;
    }
    // The line width is the text's advance plus one, so the unwrapped line fits its own width.
    line.setLineWidth(QFontMetrics(dc->St.Font).horizontalAdvance(text) + 1);
    layout.endLayout();
    for (const QGlyphRun& run : line.glyphRuns(a, b - a)) {
        QRectF r = run.boundingRect();
        if (r.width() > 0) spans.push_back({int(std::floor(r.left())), int(std::ceil(r.right()))});
    }
    std::sort(spans.begin(), spans.end());
    // Runs that touch make one stretch.
    std::vector<std::pair<int, int>> merged;
    // Example: (0,10), (10,20) and (30,40) merge to (0,20) and (30,40).
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else merged.push_back(s);
    }
    return merged;
}

namespace {
// Lays out text with tabs: the width, and what to draw where.
int TabbedLayout(HDC dc, const QString& text, int tabCount, const int* stops, int origin, int x,
                 std::vector<std::pair<int, QString>>* runs)
{
    // pos is the pen offset from x. A single positive stop sets the tab interval. With several
    // stops a tab jumps to the first one past the current place, and past the last stop it falls
    // back to the interval. Stops count from origin. Example: interval 56, x = 10, origin 0, "ab"
    // 14 wide: the tab sits at 24, jumps to 56, so pos = 46 and the next run starts at x + 46.
    QFontMetrics fm(dc->St.Font);
    int def = fm.averageCharWidth() * 8;
    if (tabCount == 1 && stops && stops[0] > 0) def = stops[0];
    int pos = 0;
    QString run;
    int runStart = 0;
    auto flush = [&] {
        if (runs && !run.isEmpty()) runs->push_back({runStart, run});
        pos = runStart + fm.horizontalAdvance(run);
        run.clear();
    };
    for (QChar c : text) {
        if (c != QLatin1Char('\t')) {
            if (run.isEmpty()) runStart = pos;
            run += c;
            continue;
        }
        flush();
        int abs = x + pos - origin;   // the stops count from the origin
        int next = -1;
        if (tabCount > 1 && stops) {
            for (int i = 0; i < tabCount; ++i)
                if (stops[i] > abs) { next = stops[i]; break; }
        }
        // When the interval is zero or less, a tab leaves the position where it is.
        if (next < 0) next = def > 0 ? (abs / def + 1) * def : abs;
        pos = next + origin - x;
        runStart = pos;
    }
    flush();
    return pos;
}
}

DWORD GetTabbedTextExtent(HDC dc, const std::string& text, int tabCount, const int* tabStops)
{
    if (!ValidDC(dc)) return 0;
    QFontMetrics fm(dc->St.Font);
    int w = TabbedLayout(dc, QS(text), tabCount, tabStops, 0, 0, nullptr);
    // The width goes in the low word and the font height in the high word. The layout starts with
    // origin and x both 0.
    return DWORD(MAKELPARAM(w, fm.height()));
}

// Lays the text out from x with stops counted from origin, records the op, and draws each run at
// its offset. With an opaque background the whole width is filled once. It returns the same width
// and height pair as GetTabbedTextExtent.
DWORD TabbedTextOut(HDC dc, int x, int y, const std::string& text, int tabCount, const int* tabStops, int origin)
{
    if (!ValidDC(dc)) return 0;
    std::vector<std::pair<int, QString>> runs;
    QFontMetrics fm(dc->St.Font);
    int w = TabbedLayout(dc, QS(text), tabCount, tabStops, origin, x, &runs);
    TCanvasOp o;
    o.Op = "TextOut";
    o.Points = {TP(dc->ToDevice(QPoint(x, y)))};
    o.Text = text;
    o.Color = dc->St.TextColor;
    dc->Rec(std::move(o));
    if (QPainter* p = dc->P()) {
        TOpScope s(p);
        p->setFont(dc->St.Font);
        if (dc->St.BkMode == OPAQUE) p->fillRect(QRect(x, y, w, fm.height()), QC(dc->St.BkColor));
        p->setPen(QC(dc->St.TextColor));
        for (auto& [off, run] : runs) p->drawText(QPoint(x + off, y + fm.ascent()), run);
    }
    return DWORD(MAKELPARAM(w, fm.height()));
}
