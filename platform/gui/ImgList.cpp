/*
 * Keeps a list of equally sized ARGB images and draws them on canvases. Pictures come in three
 * ways: cut from a bitmap strip with an optional mask for alpha, looked up by theme name, or
 * scaled from an icon. Every edit ends in Change, which notifies each registered TChangeLink and
 * then OnChange; between BeginUpdate and EndUpdate the notices are held back and sent once at the
 * end. The drag list shows one of its images in a frameless, see-through top-level widget that
 * follows the drag point. That widget is shown or hidden through a hide count and syncs that run
 * on the event loop.
 */
#include "ImgList.h"
#include "QzGuiPrivate.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

using namespace qzgui;

QZ_CLASS_IMPL(TChangeLink, TObject)
QZ_CLASS_IMPL(TCustomImageList, TComponent)
QZ_CLASS_IMPL(TImageList, TCustomImageList)
QZ_CLASS_IMPL(TDragImageList, TCustomImageList)

struct TImageListImages {
    // Each image with its alpha made from the mask: opaque where drawn.
    std::vector<QImage> Items;
};

// Unregistering from the list here keeps the list from holding a pointer to a link that no longer
// exists.
TChangeLink::~TChangeLink()
{
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change()
{
    if (OnChange) OnChange(FSender);
}

TCustomImageList::TCustomImageList(TComponent* owner)
    : TComponent(owner), FImages(std::make_unique<TImageListImages>())
{
}

// Sizes are clamped to at least 1, so a request of (0, -5) gives a 1x1 list and Slice's division
// by the width stays defined.
TCustomImageList::TCustomImageList(int w, int h, TComponent* owner) : TCustomImageList(owner)
{
    FWidth = std::max(1, w);
    FHeight = std::max(1, h);
}

TCustomImageList::~TCustomImageList()
{
    // Clearing each link's sender means a link that outlives the list no longer calls back into
    // it, even from its own destructor.
    for (TChangeLink* l : FLinks) l->SetSender(nullptr);
}

// Copies the size, the mask flag, the background and all images from another image list, then
// sends a single notification; any other source goes to the base class.
void TCustomImageList::Assign(TPersistent* source)
{
    if (auto* o = DynamicCast<TCustomImageList>(source)) {
        FWidth = o->FWidth;
        FHeight = o->FHeight;
        FMasked = o->FMasked;
        BkColor = o->BkColor;
        FImages->Items = o->FImages->Items;
        Change();
        return;
    }
    TComponent::Assign(source);
}

int TCustomImageList::Count() const { return int(FImages->Items.size()); }

void TCustomImageList::SetSize(int w, int h)
{
    w = std::max(1, w);
    h = std::max(1, h);
    // Setting the same size is a no-op with no notification; a new size drops every image, since
    // each was cut to the old size.
    if (w == FWidth && h == FHeight) return;
    FWidth = w;
    FHeight = h;
    FImages->Items.clear();
    Change();
}
void TCustomImageList::SetWidth(int v) { SetSize(v, FHeight); }
void TCustomImageList::SetHeight(int v) { SetSize(FWidth, v); }

void TCustomImageList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count()) throw EInvalidOperation("无效的图像列表索引 " + std::to_string(index));
}

// Cuts the strip into images of the list's size, the mask giving alpha.
static std::vector<QImage> Slice(const QImage& strip, const QImage* mask, int w, int h, bool masked)
{
    std::vector<QImage> out;
    // A strip shorter than the list's height yields no images, and Add then returns -1.
    if (strip.isNull() || strip.height() < h) return out;
    // Extra columns are dropped: a 100-pixel strip cut at width 16 gives 6 images, and its last 4
    // columns are ignored.
    int n = strip.width() / w;
    for (int i = 0; i < n; ++i) {
        // The ARGB32 conversion lets each scanline below be read and written as QRgb values.
        QImage img = strip.copy(i * w, 0, w, h).convertToFormat(QImage::Format_ARGB32);
        if (masked && mask && !mask->isNull()) {
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    int mx = i * w + x;
                    // The mask is read at strip coordinates. A dark mask pixel (gray below 128)
                    // marks a drawn pixel, and a pixel beyond the mask's edge counts as not drawn.
                    bool drawn = mx < mask->width() && y < mask->height() && (qGray(mask->pixel(mx, y)) < 128);
                    // Drawn pixels become fully opaque; every other pixel becomes fully
                    // transparent black.
                    row[x] = drawn ? (row[x] | 0xFF000000) : 0;
                }
            }
        } else {
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < w; ++x) row[x] |= 0xFF000000;
            }
        }
        out.push_back(img);
    }
    return out;
}

// Returns the index of the first image added. A strip of n images takes indices first to
// first+n-1.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask)
{
    if (!image || image->Empty()) return -1;
    // Finishing any pending drawing first means the bitmaps' images hold what was drawn on them.
    image->FinishDrawing();
    if (mask) mask->FinishDrawing();
    auto imgs = Slice(image->Image()->Img, mask && !mask->Empty() ? &mask->Image()->Img : nullptr, FWidth, FHeight,
                      FMasked && mask);
    if (imgs.empty()) return -1;
    int first = Count();
    FImages->Items.insert(FImages->Items.end(), imgs.begin(), imgs.end());
    Change();
    return first;
}

// Builds a mask from a key colour and adds through Add. Pixels of the key colour become white,
// which Slice treats as not drawn; all others become black, which it treats as drawn.
int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    if (!image || image->Empty()) return -1;
    image->FinishDrawing();
    const QImage& src = image->Image()->Img;
    // With clDefault, the colour of the bottom-left pixel serves as the transparent key.
    TColorRef key = maskColor == clDefault ? TC(src.pixelColor(0, src.height() - 1)) : ColorToRGB(maskColor);
    QImage mask(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            mask.setPixel(x, y, (TC(src.pixelColor(x, y)) == key) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TBitmap m;
    m.SetSize(src.width(), src.height());
    m.Image()->Img = mask;
    bool was = FMasked;
    // Add applies a mask only when FMasked is set, so the flag is forced on for this call and then
    // restored.
    FMasked = true;
    int r = Add(image, &m);
    FMasked = was;
    return r;
}

// The copies compiled in (outside every namespace, as the resource's name is).
static void InitIconResources() { Q_INIT_RESOURCE(qzicons); }

namespace {
// The icon of a freedesktop name: the desktop's theme first (a desktop
// without one of its own gets the free theme the set-up installs), then the
// copies compiled in (icons/). Of the copies only the one a picture of the
// size is made from is read: the smallest that covers the size, else the
// largest (the choice an icon of both copies makes); reading a picture is
// the dear part, and the theme mostly has the name anyway.
QIcon ThemeIcon(const QString& name, QSize size)
{
    // The static initializer runs once. It registers the compiled-in icons and uses Adwaita when
    // no theme is set or only hicolor is.
    static const bool themed = [] {
        InitIconResources();
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)themed;
    const QIcon fromTheme = QIcon::fromTheme(name);
    // A theme icon that reports no sizes is treated as absent, and the compiled-in copies are
    // tried instead.
    if (!fromTheme.isNull() && !fromTheme.availableSizes().isEmpty()) return fromTheme;
    QString chosen;
    int chosenArea = 0;
    const int wanted = size.width() * size.height();
    for (int side : {24, 48}) {
        const QString file = QStringLiteral(":/qz/icons/%1/").arg(side) + name + QStringLiteral(".png");
        if (!QFile::exists(file)) continue;
        const int area = side * side;
        // For 16x16 (area 256), the 24 copy (576) is kept over the 48 copy, because it already
        // covers the size and is smaller. For 32x32 (1024), 24 is taken first, then replaced by 48
        // because 24 does not cover the size.
        const bool better = chosen.isEmpty() || (chosenArea >= wanted ? area >= wanted && area < chosenArea
                                                                      : area > chosenArea);
        if (better) {
            chosen = file;
            chosenArea = area;
        }
    }
    QIcon bundled;
    if (!chosen.isEmpty()) bundled.addFile(chosen);
    return bundled;
}

// The picture of a name at a size, centred in the size with the rest
// see-through; null when there is none. The tool bars, the tree and the
// designer ask for the same names again and again, so each is made once
// for the theme and the places it is looked for in.
QImage ThemePicture(const QString& name, int width, int height)
{
    // The cache key joins the theme name, the search paths, the fallback theme and paths, the name
    // and the size with 0x1F. Changing the theme therefore gives new entries, and misses are
    // cached as null images.
    static QHash<QString, QImage> made;
    const QChar sep(0x1F);
    const QString key = QIcon::themeName() + sep + QIcon::themeSearchPaths().join(sep) + sep +
                        QIcon::fallbackThemeName() + sep + QIcon::fallbackSearchPaths().join(sep) + sep + name +
                        sep + QString::number(width) + QLatin1Char('x') + QString::number(height);
    if (auto it = made.constFind(key); it != made.constEnd()) return *it;
    QImage img;
    const QIcon icon = ThemeIcon(name, QSize(width, height));
    const QPixmap pm = icon.isNull() ? QPixmap() : icon.pixmap(QSize(width, height));
    if (!pm.isNull()) {
        img = QImage(width, height, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // The picture keeps its aspect ratio and is centred. For example, a 24x16 pixmap in a
        // 24x24 cell is drawn at y = 4.
        const QImage pic = pm.toImage().scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage((width - pic.width()) / 2, (height - pic.height()) / 2, pic);
    }
    made.insert(key, img);
    return img;
}
}  // namespace

// Appends one themed picture at the list's size and returns its index; it returns -1 for an empty
// name or a name with no picture.
int TCustomImageList::AddThemeIcon(const std::string& name)
{
    if (name.empty() || FWidth <= 0 || FHeight <= 0) return -1;
    const QImage img = ThemePicture(QS(name), FWidth, FHeight);
    if (img.isNull()) return -1;
    FImages->Items.push_back(img);
    Change();
    return Count() - 1;
}

int TCustomImageList::AddIcon(TIcon* icon)
{
    if (!icon || icon->Empty()) return -1;
    // The icon is stretched to the list's size without keeping its aspect ratio, and no mask is
    // applied.
    QImage img = icon->Image()->Img.convertToFormat(QImage::Format_ARGB32).scaled(FWidth, FHeight);
    FImages->Items.push_back(img);
    Change();
    return Count() - 1;
}

// index may equal Count, which appends. The update bracket turns Add's notice plus the reorder
// into one notification.
void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask)
{
    if (index < 0 || index > Count()) throw EInvalidOperation("无效的图像列表索引 " + std::to_string(index));
    int first = Count();
    BeginUpdate();
    int added = Add(image, mask);
    if (added >= 0) {
        auto& v = FImages->Items;
        // Add appends at the end, and the rotation moves the new block to index. With [a b c] plus
        // x and y inserted at 1, [a b c x y] becomes [a x y b c].
        std::rotate(v.begin() + index, v.begin() + first, v.end());
    }
    EndUpdate();
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask)
{
    CheckIndex(index);
    if (!image || image->Empty()) return;
    image->FinishDrawing();
    // Only the first image cut from the strip replaces the entry; any further slices are
    // discarded.
    auto imgs = Slice(image->Image()->Img, mask && !mask->Empty() ? &mask->Image()->Img : nullptr, FWidth, FHeight,
                      FMasked && mask);
    if (imgs.empty()) return;
    FImages->Items[size_t(index)] = imgs[0];
    Change();
}

void TCustomImageList::Delete(int index)
{
    // An index of -1 clears the whole list instead of deleting one entry.
    if (index == -1) {
        Clear();
        return;
    }
    CheckIndex(index);
    FImages->Items.erase(FImages->Items.begin() + index);
    Change();
}

void TCustomImageList::Move(int cur, int to)
{
    CheckIndex(cur);
    CheckIndex(to);
    // Both indices must already be valid. Erasing and then inserting makes to the final position:
    // Move(0, 2) on [a b c] gives [b c a].
    QImage img = FImages->Items[size_t(cur)];
    FImages->Items.erase(FImages->Items.begin() + cur);
    FImages->Items.insert(FImages->Items.begin() + to, img);
    Change();
}

void TCustomImageList::Clear()
{
    // Clearing an empty list sends no notification.
    if (FImages->Items.empty()) return;
    FImages->Items.clear();
    Change();
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) const
{
    if (!image || index < 0 || index >= Count()) return false;
    image->SetSize(FWidth, FHeight);
    // The bitmap is first filled with BkColor, or with clBtnFace when BkColor is clNone, and the
    // image is then drawn enabled over it.
    image->Canvas()->Brush()->SetColor(BkColor == clNone ? clBtnFace : BkColor);
    image->Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
    Draw(image->Canvas(), 0, 0, index, true);
    image->FinishDrawing();
    return true;
}

void TCustomImageList::GetIcon(int index, TIcon* icon) const
{
    if (!icon || index < 0 || index >= Count()) return;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(FWidth, FHeight);
    b.Image()->Img = FImages->Items[size_t(index)].convertToFormat(QImage::Format_ARGB32_Premultiplied);
    icon->Assign(&b);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    if (!canvas || index < 0 || index >= Count()) return;
    // Painting needs the device context's painter. The canvas operation below is still recorded
    // when the context has no painter.
    HDC dc = canvas->Handle();
    if (!dc) return;
    const QImage& img = FImages->Items[size_t(index)];
    if (QPainter* p = dc->P()) {
        p->save();
        if (BkColor != clNone) p->fillRect(QRect(x, y, FWidth, FHeight), QCol(BkColor));
        if (enabled) {
            p->drawImage(QPoint(x, y), img);
        } else {
            // Embossed: the shape in highlight one pixel down and right, then in shadow.
            auto shape = [&](TColor c) {
                QImage s(img.size(), QImage::Format_ARGB32);
                QRgb col = QCol(c).rgb();
                for (int yy = 0; yy < img.height(); ++yy) {
                    auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
                    auto* dst = reinterpret_cast<QRgb*>(s.scanLine(yy));
                    for (int xx = 0; xx < img.width(); ++xx) {
                        // Dark parts of the image make the shape; light ones stay out.
                        bool on = qAlpha(src[xx]) >= 128 && qGray(src[xx]) < 192;
                        dst[xx] = on ? (col | 0xFF000000) : 0;
                    }
                }
                return s;
            };
            // The highlight copy goes down-right and the shadow copy is drawn over it, which
            // leaves a one-pixel highlight edge.
            p->drawImage(QPoint(x + 1, y + 1), shape(clBtnHighlight));
            p->drawImage(QPoint(x, y), shape(clBtnShadow));
        }
        p->restore();
    }
    TCanvasOp o;
    o.Op = "ImageListDraw";
    o.Rect = TR(dc->ToDevice(QRect(x, y, FWidth, FHeight)));
    // The flags hold the index, with the top bit set for a disabled drawing.
    o.Flags = UINT(index) | (enabled ? 0 : 0x80000000u);
    dc->Rec(std::move(o));
}

void TCustomImageList::DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled) const
{
    Draw(canvas, x, y, imageIndex, enabled);
    Draw(canvas, x, y, overlay, enabled);
}

void TCustomImageList::RegisterChanges(TChangeLink* link)
{
    // Null links and links already registered are ignored, so a link is notified at most once per
    // change.
    if (!link || std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) return;
    link->SetSender(this);
    FLinks.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link)
{
    auto it = std::find(FLinks.begin(), FLinks.end(), link);
    if (it == FLinks.end()) return;
    (*it)->SetSender(nullptr);
    FLinks.erase(it);
}

void TCustomImageList::EndUpdate()
{
    // An EndUpdate with no BeginUpdate open does nothing. Only the outermost EndUpdate sends the
    // held notice, and only if something changed.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::Change()
{
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    FChanged = false;
    // Iterating over a copy lets a link's handler register or unregister links during the loop.
    for (TChangeLink* l : std::vector<TChangeLink*>(FLinks)) l->Change();
    if (OnChange) OnChange(this);
}

// ---- the drag image ------------------------------------------------------------------------------

namespace {
// How much of the picture below shows through the dragged image.
constexpr double DragImageOpacity = 0.6;

class TDragImageWidget : public QWidget {
public:
    // The tool-tip, input-transparent and no-focus flags keep the floating image from taking the
    // mouse or focus away from the drop target under it.
    TDragImageWidget()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("qzDragImage"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QImage Img;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Source mode first clears the translucent window to transparent, so the previous frame
        // does not show through the new one.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(DragImageOpacity);
        p.drawImage(QPoint(0, 0), Img);
    }
};
}

struct TDragImageWindow {
    std::unique_ptr<TDragImageWidget> W = std::make_unique<TDragImageWidget>();
    // Cleared when the list goes, so a sync still queued does nothing.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
    // Guarantees at most one queued sync per window, however many hide and show calls come in
    // between.
    bool SyncQueued = false;
    ~TDragImageWindow() { *Alive = false; }
};

TDragImageList::TDragImageList(TComponent* owner) : TCustomImageList(owner) {}
TDragImageList::TDragImageList(int w, int h, TComponent* owner) : TCustomImageList(w, h, owner) {}
// Ending the drag here destroys the floating window before the list goes away.
TDragImageList::~TDragImageList() { EndDrag(); }

// May be called before BeginDrag. The hot spot is the offset inside the image that sits under the
// drag point.
bool TDragImageList::SetDragImage(int index, int hx, int hy)
{
    if (index < 0 || index >= Count()) return false;
    FDragIndex = index;
    FHotSpot = Point(hx, hy);
    if (FWindow) {
        FWindow->W->Img = FImages->Items[size_t(index)];
        PlaceWindow();
        FWindow->W->update();
    }
    return true;
}

bool TDragImageList::BeginDrag(HWND window, int x, int y)
{
    // SetDragImage must have chosen a valid image first, or BeginDrag fails.
    if (FDragIndex < 0 || FDragIndex >= Count()) return false;
    if (!FWindow) FWindow = std::make_unique<TDragImageWindow>();
    FWindow->W->Img = FImages->Items[size_t(FDragIndex)];
    FWindow->W->resize(FWidth, FHeight);
    FDragging = true;
    // A new drag starts locked to window, with no hides outstanding.
    FUnlocked = false;
    FHideCount = 0;
    FLockWindow = window;
    FPos = Point(x, y);
    PlaceWindow();
    SyncWindow();
    return true;
}

bool TDragImageList::DragMove(int x, int y)
{
    if (!FDragging) return false;
    FPos = Point(x, y);
    PlaceWindow();
    return true;
}

// Coordinates are relative to the client area of window from now on; PlaceWindow converts them to
// screen coordinates.
bool TDragImageList::DragLock(HWND window, int x, int y)
{
    if (!FDragging) return false;
    FLockWindow = window;
    FUnlocked = false;
    FPos = Point(x, y);
    PlaceWindow();
    SyncWindow();
    return true;
}

void TDragImageList::DragUnlock()
{
    if (!FDragging) return;
    FUnlocked = true;
    FLockWindow = nullptr;
    SyncWindow();
}

void TDragImageList::HideDragImage()
{
    if (!FDragging) return;
    // Hides are counted, so each HideDragImage needs a matching ShowDragImage before the image
    // appears again.
    ++FHideCount;
    SyncWindowLater();
}

void TDragImageList::ShowDragImage()
{
    // A show with no hide outstanding is ignored, which keeps the count from going below zero.
    if (!FDragging || FHideCount == 0) return;
    --FHideCount;
    SyncWindowLater();
}

// Destroys the floating window and returns whether a drag was running. The chosen drag image and
// hot spot are kept for the next BeginDrag.
bool TDragImageList::EndDrag()
{
    bool was = FDragging;
    FDragging = false;
    FUnlocked = false;
    FHideCount = 0;
    FLockWindow = nullptr;
    FWindow.reset();
    return was;
}

TRect TDragImageList::DragImageBounds() const
{
    // Without a running window the bounds are an empty rectangle.
    if (!FWindow) return TRect{};
    return TR(FWindow->W->geometry());
}

void TDragImageList::Change()
{
    // The base notification goes out first; then the floating image takes the list's current
    // picture and size.
    TCustomImageList::Change();
    if (!FWindow) return;
    // The list changed under a running drag: show what it holds now.
    if (FDragIndex >= 0 && FDragIndex < Count()) FWindow->W->Img = FImages->Items[size_t(FDragIndex)];
    else FWindow->W->Img = QImage();
    FWindow->W->resize(FWidth, FHeight);
    PlaceWindow();
    FWindow->W->update();
}

void TDragImageList::PlaceWindow()
{
    if (!FWindow) return;
    TPoint p = FPos;
    // A window gone meanwhile leaves the coordinates as they are (screen).
    if (FLockWindow && IsWindow(FLockWindow)) ClientToScreen(FLockWindow, &p);
    // For a point (10, 20) in a lock window whose client origin is at (100, 200) on screen, with
    // hot spot (8, 8), the window moves to (102, 212).
    FWindow->W->move(p.X - FHotSpot.X, p.Y - FHotSpot.Y);
}

void TDragImageList::SyncWindow()
{
    if (!FWindow) return;
    // Shows or hides the widget only when its visibility differs from what DragImageShown asks
    // for.
    if (DragImageShown()) {
        if (!FWindow->W->isVisible()) FWindow->W->show();
    } else if (FWindow->W->isVisible()) {
        FWindow->W->hide();
    }
}

void TDragImageList::SyncWindowLater()
{
    if (!FWindow || FWindow->SyncQueued) return;
    FWindow->SyncQueued = true;
    std::weak_ptr<bool> alive = FWindow->Alive;
    // The sync runs later on the application's event loop. The weak flag makes it do nothing if
    // this window object was destroyed by EndDrag or with the list, and a window made by a later
    // drag has its own flag.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            auto a = alive.lock();
            if (!a || !*a || !FWindow) return;
            FWindow->SyncQueued = false;
            SyncWindow();
        },
        Qt::QueuedConnection);
}
