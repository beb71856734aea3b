/*
 * Draws the small buttons of edit controls (check box, drop-down, ellipsis, up-down, plus and
 * minus) through the theme service when it succeeds and through the classic frame-control calls
 * otherwise, and can cache each rendered face as a bitmap keyed by size and state, then stretch it
 * into place. Edit-button items report each changed setting to their own handler or else to their
 * collection, while the button control splits an up-down face into halves and repeats presses from
 * a timer that starts at 400 ms and then ticks every 100 ms. Further helpers place drop-down
 * windows inside a monitor's work area and paint image-list rows, dotted tree lines and a
 * required-field mark. The file also holds a recent-values list, a cached list of a field's
 * distinct texts, and popup list boxes with incremental search. A strip type lines edit buttons
 * and their separators up along one edge.
 */
#include "ToolCtrlsEh.h"

#include "Forms.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Themes.h"

#include <algorithm>
#include <cmath>

namespace ToolCtrlsEh {

namespace {

// Asked at every draw rather than cached, so each render call picks the themed or the classic path
// as the service reports it at that moment.
bool Themed() { return ThemeServices()->Available(); }

// Moves each side outward by d, so a negative d shrinks: {0,0,10,10} with -2 gives {2,2,8,8}.
TRect Inflated(TRect r, int d)
{
    r.Left -= d;
    r.Top -= d;
    r.Right += d;
    r.Bottom += d;
    return r;
}

// A brush is made for each fill and deleted right after, so nothing stays selected in or leaks
// from the context.
void FillColor(HDC dc, const TRect& r, TColor color)
{
    HBRUSH b = CreateSolidBrush(ColorToRGB(color));
    FillRect(dc, r, b);
    DeleteObject(b);
}

void FrameColor(HDC dc, const TRect& r, TColor color)
{
    HBRUSH b = CreateSolidBrush(ColorToRGB(color));
    FrameRect(dc, r, b);
    DeleteObject(b);
}

// Keeps the context's clip region and puts it back, or removes the clip
// when there was none.
class TClipKeeper {
public:
    // GetClipRgn copies the current clip into the empty region made here and returns 1 only when a
    // clip exists; with 0, FHad stays false and the destructor removes clipping instead of
    // restoring it.
    explicit TClipKeeper(HDC dc) : FDC(dc), FSaved(CreateRectRgn(0, 0, 0, 0))
    {
        FHad = GetClipRgn(dc, FSaved) == 1;
    }
    ~TClipKeeper()
    {
        // Passing null to SelectClipRgn drops the clip, which undoes any IntersectClip made since
        // the keeper was created.
        SelectClipRgn(FDC, FHad ? FSaved : nullptr);
        DeleteObject(FSaved);
    }
    // Copying is barred because two copies would each delete the same saved region.
    TClipKeeper(const TClipKeeper&) = delete;
    TClipKeeper& operator=(const TClipKeeper&) = delete;

private:
    HDC FDC;
    HRGN FSaved;
    bool FHad = false;
};

// Narrows the context's clip for good; only a TClipKeeper taken beforehand can widen it again.
void IntersectClip(HDC dc, const TRect& r) { IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom); }

// Theme state of a button-like element: disabled, pressed, hot or normal.
int ElementState(bool enabled, bool active, bool down)
{
    // Disabled wins over pressed and pressed over hot, so a disabled button held down still draws
    // as PBS_DISABLED.
    return !enabled ? PBS_DISABLED : down ? PBS_PRESSED : active ? PBS_HOT : PBS_NORMAL;
}

// The classic equivalent of ElementState; the hot state has no frame-control flag and is dropped
// here.
UINT ClassicFlags(bool enabled, bool flat, bool down)
{
    UINT f = 0;
    if (down) f |= DFCS_PUSHED;
    if (flat) f |= DFCS_FLAT;
    if (!enabled) f |= DFCS_INACTIVE;
    return f;
}

// The face shared by the ellipsis and the plus-minus buttons; returns the
// area the glyph goes in.
TRect DrawPushFace(HDC dc, TRect r, bool enabled, bool flat, bool active, bool down, bool refill)
{
    // Themed faces use toolbar part 1 when flat and the push-button part otherwise; when
    // DrawBackground reports failure, the classic code below runs instead, and the glyph area is
    // one pixel in for flat and two for raised faces.
    if (Themed()) {
        const int state = ElementState(enabled, active, down);
        const bool drawn = flat ? ThemeServices()->DrawBackground(dc, "TOOLBAR", 1, state, r)
                                : ThemeServices()->DrawBackground(dc, "BUTTON", BP_PUSHBUTTON, state, r);
        if (drawn) return Inflated(r, flat ? -1 : -2);
    }
    // A flat classic face gets no edge at all, only the face colour; callers draw any border
    // themselves.
    if (flat) {
        FillColor(dc, r, clBtnFace);
        return Inflated(r, -1);
    }
    // The edge is drawn through a copy because DrawEdge can alter the rectangle it is given;
    // BF_MIDDLE also fills the inside.
    TRect edge = r;
    DrawEdge(dc, edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    TRect inner = Inflated(r, -2);
    // Only plus-minus buttons refill the inside after the edge; the ellipsis passes false and
    // keeps the fill BF_MIDDLE made.
    if (refill) FillColor(dc, inner, clBtnFace);
    return inner;
}

void DrawGlyph(HDC dc, const std::vector<TRect>& parts, bool enabled)
{
    // The disabled look is embossed: every part is first filled in the highlight colour one pixel
    // down and right, then in the shadow colour at its own place over it.
    if (!enabled) {
        for (TRect p : parts) FillColor(dc, Bounds(p.Left + 1, p.Top + 1, p.Width(), p.Height()), clBtnHighlight);
        for (const TRect& p : parts) FillColor(dc, p, clBtnShadow);
        return;
    }
    for (const TRect& p : parts) FillColor(dc, p, clBtnText);
}

// The square of a rectangle's smaller side, centred along the longer one.
TRect CentredSquare(TRect r)
{
    // A 20x10 rectangle gives Left += 5 and width 10; for 21x10 the odd pixel of the difference
    // ends up on the right.
    const int w = r.Width(), h = r.Height();
    if (w > h) {
        r.Left += (w - h) / 2;
        r.Right = r.Left + h;
    } else if (h > w) {
        r.Top += (h - w) / 2;
        r.Bottom = r.Top + w;
    }
    return r;
}

void CopyStretched(HDC dc, const TRect& r, TBitmap* b)
{
    // A null bitmap or an empty target draws nothing; otherwise the whole bitmap is stretched into
    // r.
    if (!b || r.Width() <= 0 || r.Height() <= 0) return;
    StretchBlt(dc, r.Left, r.Top, r.Width(), r.Height(), b->Canvas()->Handle(), 0, 0, b->Width(), b->Height(),
               SRCCOPY);
}

struct TCheckBoxSize {
    int Width;
    int Height;
};

const TCheckBoxSize& CheckBoxSize()
{
    // Computed once, on first call: the loaded strip is divided as four columns by three rows, and
    // one cell's size is kept for every later call.
    static const TCheckBoxSize size = [] {
        std::unique_ptr<TBitmap> strip = LoadCheckBoxesBitmap();
        return TCheckBoxSize{strip->Width() / 4, strip->Height() / 3};
    }();
    return size;
}

}  // namespace

TButtonsBitmapCache& SharedButtonBitmaps()
{
    // One cache for the whole program, created on first use and shared by every caller of
    // GetCachedButtonBitmap.
    static TButtonsBitmapCache cache;
    return cache;
}

int CheckBoxWidth() { return CheckBoxSize().Width; }
int CheckBoxHeight() { return CheckBoxSize().Height; }

void RenderCheckBox(HDC dc, TRect r, TCheckBoxState state, bool enabled, bool flat, bool down, bool active)
{
    // The frame-control box is drawn into the largest square centred in r; grayed maps to checked
    // plus three-state, and unchecked adds no check flag.
    TRect square = CentredSquare(r);
    UINT flags = DFCS_BUTTONCHECK;
    if (state == cbChecked) flags |= DFCS_CHECKED;
    if (state == cbGrayed) flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (!enabled) flags |= DFCS_INACTIVE;
    if (down) flags |= DFCS_PUSHED;
    std::unique_ptr<TClipKeeper> clip;
    if (flat) {
        // The classic box's two-pixel 3-D border falls outside the clip.
        clip = std::make_unique<TClipKeeper>(dc);
        IntersectClip(dc, Inflated(square, -1));
        square = Inflated(square, 1);
    }
    bool drawn = false;
    if (Themed()) {
        // The themed box fills all of r, not the square; adding 3 to a normal state selects that
        // state's disabled entry.
        const int base = state == cbChecked ? CBS_CHECKEDNORMAL : state == cbGrayed ? CBS_MIXEDNORMAL
                                                                                     : CBS_UNCHECKEDNORMAL;
        drawn = ThemeServices()->DrawBackground(dc, "BUTTON", BP_CHECKBOX, base + (enabled ? 0 : 3), r);
    }
    // The classic box is drawn when no theme is available or when the themed call reports failure.
    if (!drawn) DrawFrameControl(dc, square, DFC_BUTTON, flags);
    if (flat) {
        // The clip goes back before the frame so the one-pixel frame around the box shows: face
        // colour when active, shadow colour otherwise.
        clip.reset();
        square = Inflated(square, -1);
        FrameColor(dc, square, active ? clBtnFace : clBtnShadow);
    }
}

void RenderDropDownButton(HDC dc, TRect r, bool enabled, bool flat, bool active, bool down)
{
    // The themed combo-box drop-down part is tried first; when it cannot draw, a classic
    // scroll-bar combo arrow with the classic state flags is used.
    if (Themed() &&
        ThemeServices()->DrawBackground(dc, "COMBOBOX", CP_DROPDOWNBUTTON, ElementState(enabled, active, down), r))
        return;
    DrawFrameControl(dc, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | ClassicFlags(enabled, flat, down));
}

void RenderUpDownButton(HDC dc, TRect r, bool enabled, bool flat, bool active, bool down, bool lowerHalf)
{
    // lowerHalf chooses the down arrow both for the theme's spin part and for the classic scroll
    // arrow.
    if (Themed() && ThemeServices()->DrawBackground(dc, "SPIN", lowerHalf ? SPNP_DOWN : SPNP_UP,
                                                    ElementState(enabled, active, down), r))
        return;
    DrawFrameControl(dc, r, DFC_SCROLL, (lowerHalf ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | ClassicFlags(enabled, flat, down));
}

// Dots are 2 px square when the area is wider than 7 and 1 px otherwise, with gaps of 1 px below a
// width of 12 and 2 px from 12 up; pressing shifts them one pixel down and right. For a 16x16 area
// at the origin: s=2, g=2, x=7, dots at x=3, 7 and 11.
std::vector<TRect> EllipsisDots(const TRect& inner, bool down)
{
    const int w = inner.Width(), h = inner.Height();
    const int s = w > 7 ? 2 : 1;
    const int g = w < 12 ? 1 : 2;
    const int d = down ? 1 : 0;
    const int x = inner.Left + w / 2 + d - s / 2;
    const int y = inner.Top + h / 2 + d - s / 2;
    return {Bounds(x - g - s, y, s, s), Bounds(x, y, s, s), Bounds(x + s + g, y, s, s)};
}

// The bar is about four sevenths of the smaller side long and a third of that thick, with its
// length parity matched to the side so it centres evenly. For a 14x14 area: len 8, thick 2, bar at
// (3,6), and for plus a vertical bar at (6,3) sized 2x8.
std::vector<TRect> PlusMinusBars(const TRect& inner, bool flat, bool plus, bool down)
{
    const int w = inner.Width(), h = inner.Height();
    const int m = std::min(w, h);
    int len = std::max(1, m * 4 / 7);
    const int thick = std::max(1, len / 3);
    if (flat) --len;
    if (len % 2 != m % 2) ++len;
    // The plus sign's bars need the same parity to cross at their centres. With m=10: len=5, then
    // 6 to match m, then 7 to match thick 1, lengthened because m is under 12.
    if (plus && len % 2 != thick % 2) len += m < 12 ? 1 : -1;
    const int d = down ? 1 : 0;
    const int left = inner.Left + (w - len) / 2 + d;
    const int top = inner.Top + (h - thick) / 2 + d;
    std::vector<TRect> bars{Bounds(left, top, len, thick)};
    if (plus) {
        const int p = len / 2 - thick / 2;
        bars.push_back(Bounds(left + p, top - p, thick, len));
    }
    return bars;
}

void RenderEllipsisButton(HDC dc, TRect r, bool enabled, bool flat, bool active, bool down)
{
    // The ellipsis keeps the fill BF_MIDDLE gave, so the face is not refilled.
    const TRect inner = DrawPushFace(dc, r, enabled, flat, active, down, false);
    DrawGlyph(dc, EllipsisDots(inner, down), enabled);
}

void RenderPlusMinusButton(HDC dc, TRect r, bool enabled, bool flat, bool active, bool down, bool plus)
{
    // Plus and minus ask for the inside to be refilled before their bars are drawn.
    const TRect inner = DrawPushFace(dc, r, enabled, flat, active, down, true);
    DrawGlyph(dc, PlusMinusBars(inner, flat, plus, down), enabled);
}

void RenderSingleButton(HDC dc, TButtonDrawStyleEh style, TRect r, bool enabled, bool flat, bool active, bool down,
                        bool lowerHalf)
{
    const bool themed = Themed();
    std::unique_ptr<TClipKeeper> clip;
    // Only a classic flat button that is active gets clipped, one pixel inside r, so the grown
    // face's 3-D border is cut off and a thin edge can be drawn there afterwards.
    if (active && flat && !themed) {
        clip = std::make_unique<TClipKeeper>(dc);
        IntersectClip(dc, Inflated(r, -1));
    }
    // A flat face pushes the 3-D border out: past the clip when active, out
    // of the face's own area when not.
    const int grow = flat && !themed ? (active ? 1 : 2) : 0;
    const TRect face = Inflated(r, grow);
    switch (style) {
    case bdsDropDownEh:
        RenderDropDownButton(dc, face, enabled, flat, active, down);
        break;
    case bdsEllipsisEh:
        RenderEllipsisButton(dc, face, enabled, flat, active, down);
        break;
    case bdsUpDownEh:
        RenderUpDownButton(dc, face, enabled, flat, active, down, lowerHalf);
        break;
    case bdsPlusEh:
    case bdsMinusEh:
        RenderPlusMinusButton(dc, face, enabled, flat, active, down, style == bdsPlusEh);
        break;
    // Any other style, the check box included, leaves the area undrawn; check boxes go through
    // RenderCheckBox.
    default:
        break;
    }
    // With the clip gone, a one-pixel edge is drawn around r: sunken outer when pressed, raised
    // inner otherwise.
    if (clip) {
        clip.reset();
        TRect edge = r;
        DrawEdge(dc, edge, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
}

}  // namespace ToolCtrlsEh

TBitmap* TButtonsBitmapCache::GetButtonBitmap(ButtonBitmapKey key)
{
    // Negative sizes are taken as zero before the lookup, so every such request shares the same
    // empty-size entry.
    key.Width = std::max(0, key.Width);
    key.Height = std::max(0, key.Height);
    // A linear search compares whole keys, so each distinct size and state combination gets its
    // own bitmap; entries stay until the cache is cleared, and the cache keeps ownership of every
    // bitmap it returns.
    for (const auto& item : FItems)
        if (item->Key == key) return item->Bitmap.get();
    auto item = std::make_unique<TButtonBitmapInfoBitmapEh>();
    item->Key = key;
    item->Bitmap = std::make_unique<TBitmap>(key.Width, key.Height);
    HDC dc = item->Bitmap->Canvas()->Handle();
    const TRect whole{0, 0, key.Width, key.Height};
    const auto style = static_cast<TButtonDrawStyleEh>(key.DrawStyle);
    // On a miss the face is rendered once into a bitmap of the key's size; unknown draw styles are
    // stored blank.
    switch (style) {
    case bdsCheckBoxEh:
        ToolCtrlsEh::RenderCheckBox(dc, whole, static_cast<TCheckBoxState>(key.CheckState), key.Enabled, key.Flat, key.Down,
                       key.Active);
        break;
    case bdsDropDownEh:
    case bdsEllipsisEh:
    case bdsUpDownEh:
    case bdsPlusEh:
    case bdsMinusEh:
        ToolCtrlsEh::RenderSingleButton(dc, style, whole, key.Enabled, key.Flat, key.Active, key.Down, key.LowerHalf);
        break;
    default:
        break;
    }
    FItems.push_back(std::move(item));
    return FItems.back()->Bitmap.get();
}

namespace ToolCtrlsEh {

TBitmap* GetCachedButtonBitmap(const ButtonBitmapKey& key) { return SharedButtonBitmaps().GetButtonBitmap(key); }

// After this, the next request for any key renders its face again.
void FlushButtonBitmapCache() { SharedButtonBitmaps().Clear(); }

void RenderButtonControl(HDC dc, TRect r, TColor parentColor, TButtonDrawStyleEh style, int heldButton, bool flat,
                         bool active, bool enabled, TCheckBoxState state)
{
    // Check boxes get a square centred in r, one pixel smaller when flat, drawn from the cache or
    // directly; the flat ring left around it is then drawn as a sunken edge when active and in the
    // parent's colour when not, so it blends into the background.
    if (style == bdsCheckBoxEh) {
        TRect square = CentredSquare(r);
        if (flat) square = Inflated(square, -1);
        if (UseButtonBitmapCache) {
            ButtonBitmapKey key{square.Width(), square.Height(), bdsCheckBoxEh, flat, heldButton != 0, active,
                                enabled, false, static_cast<uint8_t>(state)};
            CopyStretched(dc, square, GetCachedButtonBitmap(key));
        } else {
            RenderCheckBox(dc, square, state, enabled, flat, heldButton != 0, active);
        }
        if (flat) {
            square = Inflated(square, 1);
            if (active) {
                DrawEdge(dc, square, BDR_SUNKENOUTER, BF_RECT);
            } else {
                FrameColor(dc, square, parentColor);
            }
        }
        return;
    }
    // A flat button of an inactive owner shows no border: its outer pixel
    // takes the parent's colour.
    const bool framed = flat && !active && !Themed();
    const TRect whole = r;
    if (framed) r = Inflated(r, -1);
    std::unique_ptr<TClipKeeper> clip;
    if (framed && !UseButtonBitmapCache) {
        clip = std::make_unique<TClipKeeper>(dc);
        IntersectClip(dc, Inflated(r, -1));
    }
    // Each face is drawn either from a cached bitmap stretched into at, or straight onto the
    // context.
    auto face = [&](const TRect& at, bool down, bool lowerHalf) {
        if (UseButtonBitmapCache) {
            ButtonBitmapKey key{at.Width(), at.Height(), static_cast<uint8_t>(style), flat, down, active, enabled,
                                lowerHalf, cbUnchecked};
            CopyStretched(dc, at, GetCachedButtonBitmap(key));
        } else {
            RenderSingleButton(dc, style, at, enabled, flat, active, down, lowerHalf);
        }
    };
    // The halves are height/2 each from the top and from the bottom. At height 21, half is 10:
    // rows 0-9 are the upper face, rows 11-20 the lower, and row 10 is filled in the parent's
    // colour.
    if (style == bdsUpDownEh) {
        const int half = whole.Height() / 2;
        TRect upper{whole.Left, whole.Top, whole.Right, whole.Top + half};
        TRect lower{whole.Left, whole.Bottom - half, whole.Right, whole.Bottom};
        if (framed) {
            upper = Inflated(upper, -1);
            lower = Inflated(lower, -1);
        }
        // heldButton 1 presses the upper half and 2 the lower; any other value draws both halves
        // up.
        face(upper, heldButton == 1, false);
        face(lower, heldButton == 2, true);
        TRect band{r.Left, whole.Top + half, r.Right, whole.Bottom - half};
        // When framed, the halves are shrunk by a pixel, so the band grows a pixel up and down to
        // cover the gap rows between them.
        if (framed) band = TRect{band.Left, band.Top - 1, band.Right, band.Bottom + 1};
        if (band.Height() > 0) FillColor(dc, band, parentColor);
    } else {
        face(r, heldButton != 0, false);
    }
    if (framed) {
        clip.reset();
        FrameColor(dc, whole, parentColor);
    }
}

TRect PlaceCheckBoxRect(const TRect& cell, TAlignment alignment, TTextLayout layout)
{
    // The box is cut down to the cell's size; alignment only moves it when the cell is larger. For
    // a box 13 wide in a cell 30 wide, centring gives left = cell.Left + 15 - 6 = cell.Left + 9.
    const int w = std::min(CheckBoxWidth(), cell.Width());
    const int h = std::min(CheckBoxHeight(), cell.Height());
    int left = cell.Left, top = cell.Top;
    if (cell.Width() > w) {
        if (alignment == taRightJustify) left = cell.Right - w;
        else if (alignment == taCenter) left = cell.Left + cell.Width() / 2 - w / 2;
    }
    if (cell.Height() > h) {
        if (layout == tlCenter) top = cell.Top + cell.Height() / 2 - h / 2;
        else if (layout == tlBottom) top = cell.Bottom - h;
    }
    return Bounds(left, top, w, h);
}

int FlatButtonWidthFor(int fontHeight, int scrollBarWidth)
{
    // Two thirds of the font height, rounded, then made odd and capped at the scroll-bar width: a
    // height of 15 gives 10, then 11; 18 gives 12, then 13.
    int w = static_cast<int>(std::lround(fontHeight * 2.0 / 3.0));
    if (w % 2 == 0) ++w;
    return std::min(w, scrollBarWidth);
}

int MeasureFlatButtonWidth()
{
    // Uses the screen context's current font; the context is released before the width is worked
    // out.
    HDC dc = GetDC(nullptr);
    TTextMetric tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(nullptr, dc);
    return FlatButtonWidthFor(tm.tmHeight, GetSystemMetrics(SM_CXVSCROLL));
}

int FlatEditButtonWidth()
{
    // Measured on the first call only; later changes to the font or metrics are not seen.
    static const int width = MeasureFlatButtonWidth();
    return width;
}

int EditButtonHeightFor(int width, bool flat)
{
    // Halves go to the even neighbour, as the rounding of the platform does.
    return flat ? static_cast<int>(std::nearbyint(width * 3.0 / 2.0)) : width;
}

}  // namespace ToolCtrlsEh

// ---- edit buttons ------------------------------------------------------------

QZ_CLASS_IMPL_PROPS(TEditButtonEh, TCollectionItem, [](std::vector<TPropInfo>& p) {
    // Plain items publish hidden as the default Visible and zero as the default ShortCut.
    TEditButtonEh::DefineStoredProps(p, false);
})
QZ_CLASS_IMPL_PROPS(TVisibleEditButtonEh, TEditButtonEh, [](std::vector<TPropInfo>& p) {
    TEditButtonEh::DefineStoredProps(p, true);
})
QZ_CLASS_IMPL(TEditButtonsEh, TCollection)
QZ_CLASS_IMPL(TEditButtonControlEh, TSpeedButton)
QZ_CLASS_IMPL(TSpeedButtonEh, TEditButtonControlEh)

namespace {

std::unique_ptr<TBitmap> NewGlyph()
{
    auto g = std::make_unique<TBitmap>();
    g->SetTransparent(true);
    return g;
}

}  // namespace

// Both item classes share this table; visibleDefaults changes only the Visible and ShortCut
// defaults, to match what TVisibleEditButtonEh's constructors set. The glyph is stored only when
// it holds an image.
void TEditButtonEh::DefineStoredProps(std::vector<TPropInfo>& p, bool visibleDefaults)
{
    using C = TEditButtonEh;
    p.push_back(PublishObject<C>("DropdownMenu", &C::DropdownMenu, [](C* b, TPopupMenu* v) { b->SetDropdownMenu(v); }));
    p.push_back(PublishObject<C>("Glyph", &C::Glyph, [](C* b, TBitmap* v) { b->SetGlyph(v); }));
    p.back().StoredBy([](TObject* o) { return !static_cast<C*>(o)->Glyph()->Empty(); });
    p.push_back(PublishString<C>("Hint", &C::Hint, [](C* b, const std::string& v) { b->SetHint(v); }));
    p.push_back(PublishInt<C>("NumGlyphs", &C::NumGlyphs, [](C* b, int v) { b->SetNumGlyphs(v); }, 1));
    p.push_back(PublishInt<C>("ShortCut", &C::ShortCut, [](C* b, TShortCut v) { b->SetShortCut(v); },
                              visibleDefaults ? DefaultEditButtonShortCut : 0));
    p.push_back(PublishEnum<C>("Style", &C::Style, [](C* b, TEditButtonStyleEh v) { b->SetStyle(v); }, ebsDropDownEh));
    p.push_back(PublishBool<C>("Visible", &C::Visible, [](C* b, bool v) { b->SetVisible(v); }, visibleDefaults));
    p.push_back(PublishInt<C>("Width", &C::Width, [](C* b, int v) { b->SetWidth(v); }, 0));
    p.push_back(PublishEvent("OnClick", &C::OnClick, "TButtonClickEventEh"));
    p.push_back(PublishEvent("OnDown", &C::OnDown, "TButtonDownEventEh"));
}

TEditButtonEh::TEditButtonEh(TCollection* collection) : TCollectionItem(collection), FGlyph(NewGlyph()) {}

// A standalone button has no collection, so its changes reach only OnButtonChanged.
TEditButtonEh::TEditButtonEh(TWinControl* editControl) : FGlyph(NewGlyph()), FEditControl(editControl) {}

TEditButtonEh::~TEditButtonEh() = default;

void TEditButtonEh::Assign(TPersistent* source)
{
    // Copies every published setting and both events from another edit button; any other source
    // goes to the base Assign.
    auto* b = DynamicCast<TEditButtonEh>(source);
    if (!b) {
        inherited::Assign(source);
        return;
    }
    SetDropdownMenu(b->DropdownMenu());
    SetGlyph(b->Glyph());
    SetHint(b->Hint());
    SetNumGlyphs(b->NumGlyphs());
    SetShortCut(b->ShortCut());
    SetStyle(b->Style());
    SetVisible(b->Visible());
    SetWidth(b->Width());
    OnClick = b->OnClick;
    OnDown = b->OnDown;
}

void TEditButtonEh::SetGlyph(TBitmap* v)
{
    // The image is copied into the button's own bitmap, not shared; null replaces it with a new
    // empty transparent one. Unlike the other setters, this one notifies even when nothing
    // changed.
    if (v != FGlyph.get()) {
        if (v) {
            FGlyph->Assign(v);
        } else {
            FGlyph = NewGlyph();
        }
    }
    NotifyChanged();
}

void TEditButtonEh::SetHint(const std::string& v)
{
    if (v == FHint) return;
    FHint = v;
    NotifyChanged();
}

void TEditButtonEh::SetNumGlyphs(int v)
{
    // Kept in 1..4: 0 becomes 1 and 7 becomes 4.
    v = std::clamp(v, 1, 4);
    if (v == FNumGlyphs) return;
    FNumGlyphs = v;
    NotifyChanged();
}

void TEditButtonEh::SetStyle(TEditButtonStyleEh v)
{
    if (v == FStyle) return;
    FStyle = v;
    NotifyChanged();
}

void TEditButtonEh::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    NotifyChanged();
}

void TEditButtonEh::SetWidth(int v)
{
    if (v == FWidth) return;
    FWidth = v;
    NotifyChanged();
}

void TEditButtonEh::NotifyChanged()
{
    // A set OnButtonChanged takes the notice instead of the collection; with neither, the change
    // is reported nowhere.
    if (auto handler = OnButtonChanged) {
        handler(this);
    } else if (Collection()) {
        Changed(false);
    }
}

TEditButtonControlEh* TEditButtonEh::MakeButtonControl()
{
    TWinControl* edit = EditControl();
    // The control is owned and parented by the edit control; the 10x17 bounds hold only until the
    // owner lays its buttons out.
    auto* c = new TEditButtonControlEh(edit);
    c->SetControlStyle(c->ControlStyle() + TControlStyle{csReplicatable});
    c->SetParent(edit);
    c->SetBounds(0, 0, 10, 17);
    c->SetVisible(true);
    c->SetTransparent(false);
    return c;
}

TVisibleEditButtonEh::TVisibleEditButtonEh(TCollection* collection) : TEditButtonEh(collection)
{
    // Set after the base constructor, so these values replace the base class's hidden, no-shortcut
    // defaults.
    SetVisible(true);
    SetShortCut(DefaultEditButtonShortCut);
}

TVisibleEditButtonEh::TVisibleEditButtonEh(TWinControl* editControl) : TEditButtonEh(editControl)
{
    SetVisible(true);
    SetShortCut(DefaultEditButtonShortCut);
}

TEditButtonsEh::TEditButtonsEh(TPersistent* owner, TCollectionItemClass itemClass)
    : TCollection(itemClass ? itemClass : TVisibleEditButtonEh::StaticClass()), FOwner(owner)
{
}

void TEditButtonsEh::Update(TCollectionItem* item)
{
    // Base handling runs first, then OnButtonsChanged receives the item that changed.
    inherited::Update(item);
    if (auto handler = OnButtonsChanged) handler(item);
}

TEditButtonControlEh::TEditButtonControlEh(TComponent* owner) : TSpeedButton(owner) {}

TEditButtonControlEh::~TEditButtonControlEh() = default;

void TEditButtonControlEh::SetActive(bool v)
{
    if (v == FActive) return;
    FActive = v;
    Invalidate();
}

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh v)
{
    if (v == FStyle) return;
    FStyle = v;
    Invalidate();
}

// Holding it down puts the button in group 1 with all-up disallowed and marks the whole face as
// held; releasing undoes this in reverse order, allowing all up before letting go, so each Down
// change happens with the group settings already in place.
void TEditButtonControlEh::SetAlwaysPressed(bool v)
{
    if (v == FAlwaysPressed) return;
    FAlwaysPressed = v;
    if (v) {
        SetGroupIndex(1);
        SetDown(true);
        SetAllowAllUp(false);
        FDownButton = 1;
    } else {
        SetAllowAllUp(true);
        SetDown(false);
        SetGroupIndex(0);
        FDownButton = 0;
    }
    Invalidate();
}

void TEditButtonControlEh::DoDown(bool topButton, bool& autoRepeat)
{
    if (auto handler = OnDown) handler(this, topButton, autoRepeat);
}

void TEditButtonControlEh::UpdateDownButton(int y)
{
    const TButtonState s = ButtonState();
    int v = 0;
    // Only a pressed button has a held part: the upper or lower half of an up-down face, 1 for any
    // other style. At height 16, half is 8: y<8 gives 1, y>8 gives 2, and row 8 gives 0.
    if (s == bsDown || s == bsExclusive) {
        if (FStyle == ebsUpDownEh) {
            // The middle row (two of an odd height) belongs to neither half.
            const int half = Height() / 2;
            v = y < half ? 1 : y > Height() - half ? 2 : 0;
        } else {
            v = 1;
        }
    }
    if (v == FDownButton) return;
    FDownButton = v;
    Invalidate();
}

void TEditButtonControlEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Auto-repeat starts on only for up-down buttons; the OnDown handler may turn it off or on.
    bool autoRepeat = FStyle == ebsUpDownEh;
    TWeakRef<TEditButtonControlEh> guard(this);
    inherited::MouseDown(button, shift, x, y);
    // The guard notices the control being destroyed during the base handling; non-left buttons
    // stop here.
    if (!guard || button != mbLeft) return;
    FHeld = true;
    FReleased = false;
    UpdateDownButton(y);
    // A press on the middle row holds no half, so nothing is reported and no repeat starts.
    if (FDownButton == 0) return;
    DoDown(FDownButton == 1, autoRepeat);
    // The first repeat waits 400 ms; RepeatTick shortens it to 100 ms.
    if (guard && autoRepeat) StartRepeat(400);
}

void TEditButtonControlEh::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    // Only a held up-down button tracks the pointer; FReleased records whether it has left the
    // held half, and the button repaints only when that flips.
    if (!FHeld || FStyle != ebsUpDownEh) return;
    // Leaving the held half lets the button up; it never takes the other half.
    bool released = false;
    if (State() == bsDown) {
        const int half = Height() / 2;
        released = (FDownButton == 2 && y < half) || (FDownButton == 1 && y > Height() - half);
    }
    if (released == FReleased) return;
    FReleased = released;
    Invalidate();
}

void TEditButtonControlEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TWeakRef<TEditButtonControlEh> guard(this);
    // A release after the pointer left the held half is no click.
    FSuppressClick = FStyle == ebsUpDownEh && FHeld && ButtonState() == bsUp;
    inherited::MouseUp(button, shift, x, y);
    if (!guard) return;
    FSuppressClick = false;
    if (button == mbLeft) {
        FHeld = false;
        FReleased = false;
    }
    // The held part is recomputed from the release position, and any repeat stops.
    UpdateDownButton(y);
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TEditButtonControlEh::Click()
{
    if (!FSuppressClick) inherited::Click();
}

void TEditButtonControlEh::StartRepeat(UINT interval)
{
    // The timer is made on first use and starts disabled; its tick calls RepeatTick.
    if (!FRepeatTimer) {
        FRepeatTimer = std::make_unique<TTimer>();
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->OnTimer = [this](TObject*) { RepeatTick(); };
    }
    // A timer already running at this interval is left alone, so a repeated call does not restart
    // its wait.
    if (FRepeatTimer->Enabled() && FRepeatTimer->Interval() == interval) return;
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(interval);
    FRepeatTimer->SetEnabled(true);
}

void TEditButtonControlEh::RepeatTick()
{
    bool autoRepeat = FStyle == ebsUpDownEh;
    // Held outside the button: wait for the pointer to come back or the release.
    if (ButtonState() != bsDown) return;
    // The first tick after the 400 ms wait switches to 100 ms ticks.
    if (FRepeatTimer->Interval() == 400) StartRepeat(100);
    TWeakRef<TEditButtonControlEh> guard(this);
    DoDown(FDownButton == 1, autoRepeat);
    // The handler can stop repeating by clearing autoRepeat; the guard covers a handler that
    // destroyed the control.
    if (guard && !autoRepeat) FRepeatTimer->SetEnabled(false);
}

void TEditButtonControlEh::Paint()
{
    const TColor parentColor = Parent() ? Parent()->Color() : clBtnFace;
    const TButtonState s = ButtonState();
    const bool pressed = s == bsDown || s == bsExclusive;
    HDC dc = Canvas()->Handle();
    // Non-glyph styles are drawn by RenderButtonControl; the held half is passed only while the
    // button is pressed.
    if (FStyle != ebsGlyphEh) {
        ToolCtrlsEh::RenderButtonControl(dc, ClientRect(), parentColor, ToolCtrlsEh::ButtonDrawStyle(FStyle),
                                         pressed ? FDownButton : 0, Flat(), FActive, Enabled(), cbUnchecked);
        return;
    }
    // Themed or raised glyph buttons paint as plain speed buttons; a flat classic one paints its
    // glyph clipped one pixel inside, then gets an edge when active or a parent-coloured frame
    // when not.
    if (ThemeServices()->Available() || !Flat()) {
        inherited::Paint();
        return;
    }
    const TRect r = ClientRect();
    {
        ToolCtrlsEh::TClipKeeper clip(dc);
        IntersectClipRect(dc, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        inherited::Paint();
    }
    if (FActive) {
        TRect edge = r;
        DrawEdge(dc, edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
        ToolCtrlsEh::FrameColor(dc, r, parentColor);
    }
}

namespace ToolCtrlsEh {

int EditButtonWidth(const TEditButtonEh* button, bool flatEdit)
{
    // A hidden button takes no width; an explicit positive width wins over the computed flat or
    // scroll-bar width.
    if (!button->Visible()) return 0;
    if (button->Width() > 0) return button->Width();
    return flatEdit ? FlatEditButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
}

int EditButtonHeight(int width, int clientHeight, bool flatEdit)
{
    // When one and a half times the width reaches the client height, the button fills the client
    // height whether flat or not: width 11 with client 15 gives 15, while with client 20 a flat
    // button gets 16 and a raised one 11.
    if (static_cast<int>(std::nearbyint(width * 3.0 / 2.0)) >= clientHeight) return clientHeight;
    return EditButtonHeightFor(width, flatEdit);
}

TButtonDrawStyleEh ButtonDrawStyle(TEditButtonStyleEh style)
{
    switch (style) {
    case ebsEllipsisEh:
        return bdsEllipsisEh;
    case ebsUpDownEh:
        return bdsUpDownEh;
    case ebsPlusEh:
        return bdsPlusEh;
    case ebsMinusEh:
        return bdsMinusEh;
    // The glyph style and any other style draw as drop-down buttons.
    default:
        return bdsDropDownEh;
    }
}

}  // namespace ToolCtrlsEh

// ---- drop-down placement and drawing utilities ---------------------------------

namespace ToolCtrlsEh {

TPoint PlaceDropDownInWorkArea(const TRect& r, const TRect& work, TControl* d, TAlignment alignment)
{
    const bool fitsBelow = r.Bottom + d->Height() <= work.Bottom;
    const bool fitsAbove = r.Top - d->Height() >= work.Top;
    // The drop-down goes above when it fits only above, or when it fits neither way and there is
    // more room above. With a work area 0-768, r from 680 to 700 and a height of 200: below needs
    // 900, so it goes above at top 480.
    const bool above = (!fitsBelow && fitsAbove) || (!fitsAbove && r.Top - work.Top > work.Bottom - r.Bottom);
    int top;
    if (above) {
        // When it fits on neither side, its height is cut to the room on the chosen side; the
        // message tells it which side it opened on.
        if (!fitsAbove) d->SetHeight(r.Top - work.Top);
        top = r.Top - d->Height();
        d->Perform(WM_GRIPFLIPEH, gfToTopEh, 0);
    } else {
        if (!fitsBelow) d->SetHeight(work.Bottom - r.Bottom);
        top = r.Bottom;
        d->Perform(WM_GRIPFLIPEH, gfToBottomEh, 0);
    }
    int left = alignment == taRightJustify ? r.Right - d->Width()
               : alignment == taCenter    ? r.Left - (d->Width() - r.Width()) / 2
                                          : r.Left;
    // Capping the width at the work area's first means the edge clamps below can always fit it.
    if (work.Width() < d->Width()) d->SetWidth(work.Width());
    // The grip goes to the side the window grows toward.
    TGripFlipEh side = alignment == taRightJustify ? gfToLeftEh : gfToRightEh;
    if (left + d->Width() > work.Right) {
        left = work.Right - d->Width();
        side = gfToLeftEh;
    } else if (left < work.Left) {
        left = work.Left;
        side = gfToRightEh;
    }
    d->Perform(WM_GRIPFLIPEH, side, 0);
    return Point(left, top);
}

TPoint PlaceDropDownByRect(const TRect& ownerRect, TControl* dropDown, TAlignment alignment)
{
    // The work area is that of the monitor holding ownerRect, or the whole screen's when no
    // monitor is found; without a Screen object, ownerRect itself serves as the area.
    TRect work = Screen ? Screen->WorkAreaRect() : ownerRect;
    if (Screen)
        if (TMonitor* m = Screen->MonitorFromRect(ownerRect)) work = m->WorkareaRect;
    return PlaceDropDownInWorkArea(ownerRect, work, dropDown, alignment);
}

TPoint PlaceDropDownByControl(TControl* owner, TControl* dropDown, TAlignment alignment)
{
    TPoint p{owner->Left(), owner->Top()};
    // Owner coordinates are made screen coordinates through the parent; without a parent they are
    // used as they are.
    if (owner->Parent()) p = owner->Parent()->ClientToScreen(p);
    return PlaceDropDownByRect(Bounds(p.X, p.Y, owner->Width(), owner->Height()), dropDown, alignment);
}

TColorRef ImageListColor(TColor color)
{
    // clNone and clDefault map to the image list's special colour values; other colours are
    // resolved to RGB.
    if (color == clNone) return ImageListNoColor;
    if (color == clDefault) return ImageListDefaultColor;
    return ColorToRGB(color);
}

void PaintImageListItem(TCanvas* canvas, TCustomImageList* images, TPoint at, bool selected, int index)
{
    // A null list or an index outside the list draws nothing.
    if (!images || index < 0 || index >= images->Count()) return;
    const int w = images->Width(), h = images->Height();
    std::vector<TColorRef> before;
    // For a selected item, the pixels under the image are read first so it can tell which ones the
    // image changed.
    if (selected) {
        before.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) before.push_back(ColorToRGB(canvas->Pixels(at.X + x, at.Y + y)));
    }
    images->Draw(canvas, at.X, at.Y, index, true);
    if (!selected) return;
    // The selected look: what the image covered, half in the highlight colour.
    const TColorRef hl = ColorToRGB(clHighlight);
    // Only changed pixels are blended with the highlight, halfway per channel: (200,100,0) against
    // a highlight of (0,0,255) becomes (100,50,127). Transparent areas stay as they were.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColorRef c = ColorToRGB(canvas->Pixels(at.X + x, at.Y + y));
            if (c == before[size_t(y) * w + x]) continue;
            canvas->SetPixels(at.X + x, at.Y + y,
                              TColor(RGB((GetRValue(c) + GetRValue(hl)) / 2, (GetGValue(c) + GetGValue(hl)) / 2,
                                         (GetBValue(c) + GetBValue(hl)) / 2)));
        }
}

void PaintCentredImage(TCanvas* canvas, const TRect& r, TCustomImageList* images, bool selected, int index)
{
    if (!images) return;
    const TRect image = Bounds((r.Left + r.Right - images->Width()) / 2, (r.Top + r.Bottom - images->Height()) / 2,
                               images->Width(), images->Height());
    const TPoint at{image.Left, image.Top};
    // An image that fits inside r is drawn directly; one larger than r is clipped to r, so its
    // overflow is not drawn.
    if (image.Left >= r.Left && image.Top >= r.Top && image.Right <= r.Right && image.Bottom <= r.Bottom) {
        PaintImageListItem(canvas, images, at, selected, index);
        return;
    }
    HDC dc = canvas->Handle();
    TClipKeeper clip(dc);
    IntersectClip(dc, r);
    PaintImageListItem(canvas, images, at, selected, index);
}

void DrawRequiredMark(TCanvas* canvas, const TRect& textRect, int y)
{
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetWidth(1);
    // The red dotted line runs from 2 px inside the left edge to 3 px before the right one; when
    // the rectangle is too narrow for that, nothing is drawn.
    const int length = textRect.Right - 3 - (textRect.Left + 2);
    if (length > 0) DrawDottedLine(canvas, Point(textRect.Left + 2, y), length, false, true);
}

TRect PaintImageListRow(TCanvas* canvas, const TRect& rect, TCustomImageList* images, int imageIndex,
                        const std::string& text, bool selected, TColor color, TFont* font)
{
    // images is read before anything else, so it must not be null. The image column is the image
    // width plus 4; text starts one pixel further on, and the fill from imageArea.Right covers
    // that gap.
    const TRect imageArea{rect.Left, rect.Top, rect.Left + images->Width() + 4, rect.Bottom};
    canvas->Brush()->SetColor(color);
    canvas->FillRect(imageArea);
    PaintCentredImage(canvas, imageArea, images, selected, imageIndex);
    const TRect textRect{rect.Left + images->Width() + 5, rect.Top, rect.Right, rect.Bottom};
    // Only the text part takes the selection colours; the image column keeps the row colour, and
    // the returned text rectangle is where a focus rectangle belongs.
    canvas->Brush()->SetColor(selected ? clHighlight : color);
    canvas->Font()->Assign(font);
    if (selected) canvas->Font()->SetColor(clHighlightText);
    canvas->FillRect(TRect{imageArea.Right, rect.Top, rect.Right, rect.Bottom});
    canvas->TextRect(textRect, textRect.Left, textRect.Top, text);
    return textRect;
}

void DrawDottedLine(TCanvas* canvas, TPoint start, int length, bool parity, bool horizontal)
{
    // Dots sit on a checkerboard of x+y parity; a start on the wrong parity moves one pixel along,
    // so separate lines drawn with the same parity line up.
    if (((start.X + start.Y) % 2 != 0) != parity) {
        if (horizontal) ++start.X;
        else ++start.Y;
        --length;
    }
    if (length <= 0) return;
    const int step = 2 * std::max(1, canvas->Pen()->Width());
    // One dot per step of twice the pen width, plus one when the length is odd: with a 1-px pen,
    // length 9 gives 4+1 = 5 dots at 0, 2, 4, 6 and 8.
    const int count = length / step + (length % 2 == 1 ? 1 : 0);
    std::vector<std::vector<TPoint>> dots;
    dots.reserve(size_t(count));
    TPoint p = start;
    for (int i = 0; i < count; ++i) {
        // Each dot is a two-point polyline one pixel long, so a single PolyPolyline call draws
        // them all.
        dots.push_back({p, horizontal ? Point(p.X + 1, p.Y) : Point(p.X, p.Y + 1)});
        if (horizontal) p.X += step;
        else p.Y += step;
    }
    canvas->PolyPolyline(dots);
}

void DrawTreeElement(TCanvas* canvas, const TRect& r, int kind, bool parity, double scaleX, double scaleY)
{
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    auto sx = [&](double n) { return static_cast<int>(n * scaleX); };
    auto sy = [&](double n) { return static_cast<int>(n * scaleY); };
    TPen* pen = canvas->Pen();
    pen->SetStyle(psSolid);
    pen->SetColor(clBtnShadow);
    // Kinds 0-5 draw a box of half-size 4 (scaled) with a minus bar, turned into a plus for 3-5,
    // and a dotted line from the box to the right edge. A line above is added for 0, 1, 3 and 4,
    // and one below for 0, 2, 3 and 5. The pen and brush are left as set here.
    if (kind >= 0 && kind <= 5) {
        const TRect box{cx - sx(4), cy - sy(4), cx + sx(4) + 1, cy + sy(4) + 1};
        canvas->Brush()->SetColor(clWindow);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Rectangle(box);
        pen->SetColor(clWindowText);
        canvas->MoveTo(box.Left + sx(2), cy);
        canvas->LineTo(box.Right - sx(2), cy);
        if (kind >= 3) {
            canvas->MoveTo(cx, box.Top + sy(2));
            canvas->LineTo(cx, box.Bottom - sy(2));
        }
        pen->SetColor(clBtnShadow);
        DrawDottedLine(canvas, Point(box.Right + sx(1), cy), r.Right - box.Right, false, true);
        if (kind == 0 || kind == 1 || kind == 3 || kind == 4)
            DrawDottedLine(canvas, Point(cx, r.Top), box.Top - r.Top, parity, false);
        if (kind == 0 || kind == 2 || kind == 3 || kind == 5)
            DrawDottedLine(canvas, Point(cx, box.Bottom + sy(1)), r.Bottom - box.Bottom, parity, false);
        return;
    }
    // Line-only kinds: 6 is a full vertical line with a branch to the right, 7 the top half and
    // the branch, 8 the branch and the bottom half, 9 the vertical line alone; any other kind
    // value draws nothing.
    if (kind == 6 || kind == 9) DrawDottedLine(canvas, Point(cx, r.Top), r.Height(), parity, false);
    if (kind == 6 || kind == 7 || kind == 8) DrawDottedLine(canvas, Point(cx, cy), r.Right - cx, false, true);
    if (kind == 8) DrawDottedLine(canvas, Point(cx, cy), r.Bottom - cy, parity, false);
    if (kind == 7) DrawDottedLine(canvas, Point(cx, r.Top), cy - r.Top, parity, false);
}

bool IsDoubleClickPair(TPoint first, TPoint second, uint32_t interval)
{
    // Both the time and the distance limits are inclusive, taken from the system's double-click
    // time and double-click width and height.
    return interval <= GetDoubleClickTime() && std::abs(first.X - second.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
           std::abs(first.Y - second.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

bool SameVariantValue(const Variant& a, const Variant& b)
{
    try {
        // Arrays are equal only when both are arrays with matching dimension counts and
        // first-dimension bounds; their elements are then compared one by one, recursively.
        const bool arrayA = VarIsArray(a), arrayB = VarIsArray(b);
        if (arrayA != arrayB) return false;
        if (arrayA && VarArrayDimCount(a) == VarArrayDimCount(b) && VarArrayLowBound(a, 1) == VarArrayLowBound(b, 1) &&
            VarArrayHighBound(a, 1) == VarArrayHighBound(b, 1)) {
            for (int i = VarArrayLowBound(a, 1); i <= VarArrayHighBound(a, 1); ++i)
                if (!SameVariantValue(VarArrayGet(a, {i}), VarArrayGet(b, {i}))) return false;
            return true;
        }
        // An empty value never matches a non-empty one, whatever == would say about the pair.
        if (VarIsEmpty(a) != VarIsEmpty(b)) return false;
        return a == b;
    } catch (const std::exception&) {
        // Values that cannot be compared (text against a number, arrays of
        // other shapes) are not the same.
        return false;
    }
}

}  // namespace ToolCtrlsEh

// ---- recent values and distinct values ------------------------------------------

QZ_CLASS_IMPL(TMRUListEh, TPersistent)
QZ_CLASS_IMPL(TDataLinkEh, TDataLink)
QZ_CLASS_IMPL(TDatasetFieldValueListEh, TObject)

TMRUListEh::TMRUListEh(TPersistent* owner) : FOwner(owner), FItems(std::make_unique<TStringList>()) {}

TMRUListEh::~TMRUListEh() = default;

void TMRUListEh::Assign(TPersistent* source)
{
    // Items are copied before Limit is set, so the limit trims the copied list.
    auto* m = DynamicCast<TMRUListEh>(source);
    if (!m) {
        inherited::Assign(source);
        return;
    }
    SetActive(m->Active());
    SetItems(m->Items());
    SetLimit(m->Limit());
    SetRows(m->Rows());
    SetCaseSensitive(m->CaseSensitive());
}

void TMRUListEh::SetActive(bool v)
{
    // The handler hears only real changes.
    if (v == FActive) return;
    FActive = v;
    if (auto handler = OnActiveChanged) handler(this);
}

void TMRUListEh::SetItems(TStrings* v)
{
    // The copy is not trimmed here; the next SetLimit or AddItem applies the limit.
    FItems->Assign(v);
}

void TMRUListEh::SetLimit(int v)
{
    // A negative limit counts as zero, which empties the list.
    FLimit = std::max(0, v);
    Trim();
}

void TMRUListEh::Trim()
{
    while (FItems->Count() > FLimit) FItems->Delete(0);
}

void TMRUListEh::AddItem(const std::string& s)
{
    // Text that is blank after trimming is never stored.
    if (::Trim(s).empty()) return;
    for (int i = 0; i < FItems->Count(); ++i) {
        const std::string& item = FItems->Strings(i);
        // Matching follows the case setting; a match moves to the end, the most recent place,
        // instead of being added again.
        if (FCaseSensitive ? AnsiSameStr(item, s) : AnsiSameText(item, s)) {
            // The stored letters and case are kept.
            FItems->Move(i, FItems->Count() - 1);
            return;
        }
    }
    // New text goes to the end, and the oldest entry falls off once the limit is passed.
    FItems->Add(s);
    Trim();
}

bool TMRUListEh::CollectMatches(TStrings* target, const std::string& prefix)
{
    target->BeginUpdate();
    target->Clear();
    bool complete = true;
    for (int i = 0; i < FItems->Count(); ++i) {
        const std::string& item = FItems->Strings(i);
        const std::string head = item.substr(0, prefix.size());
        // Only the first prefix.size() characters are compared, so an empty prefix accepts every
        // item; OnFilterItem can overturn the decision either way.
        bool accept = FCaseSensitive ? AnsiSameStr(head, prefix) : AnsiSameText(head, prefix);
        if (auto filter = OnFilterItem) filter(this, accept);
        if (accept) target->Add(item);
        // A long list gives way to the user's next key.
        if (i % 100 == 0 && FGiveWay) {
            TMsg msg;
            if (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
                complete = false;
                break;
            }
        }
    }
    target->EndUpdate();
    return complete;
}

void TMRUListEh::NotifyCloseUp(bool accept)
{
    if (auto handler = OnSetCloseUpEh) handler(this, accept);
}

void TMRUListEh::NotifyDropDown()
{
    if (auto handler = OnSetDropDownEh) handler(this);
}

void TDataLinkEh::DataEvent(TDataEvent event, intptr_t info)
{
    // The base handling runs before OnDataEvent is called.
    inherited::DataEvent(event, info);
    if (auto handler = OnDataEvent) handler(event, info);
}

TDatasetFieldValueListEh::TDatasetFieldValueListEh()
    : FValues(std::make_unique<TStringList>()), FDataSource(std::make_unique<TDataSource>()),
      FDataLink(std::make_unique<TDataLinkEh>())
{
    // Sorted, case-insensitive and ignoring duplicates, so each text is kept once: "abc" and "ABC"
    // leave whichever was added first.
    FValues->SetCaseSensitive(false);
    FValues->SetDuplicates(dupIgnore);
    FValues->SetSorted(true);
    FDataLink->SetDataSource(FDataSource.get());
    // Change events from the source data set arrive here through the data link and mark the list
    // stale.
    FDataLink->OnDataEvent = [this](TDataEvent event, intptr_t info) { DataSetEvent(event, info); };
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh()
{
    // The link is detached from the data source before either object is destroyed.
    FDataLink->SetDataSource(nullptr);
}

void TDatasetFieldValueListEh::SetValueFieldName(const std::string& v)
{
    if (v == FValueFieldName) return;
    FValueFieldName = v;
    // Only marks the list stale; DistinctValues rebuilds it when next asked.
    FObsolete = true;
}

void TDatasetFieldValueListEh::SetSourceDataSet(TDataSet* v)
{
    if (v == FDataSource->DataSet()) return;
    FDataSource->SetDataSet(v);
    FObsolete = true;
}

void TDatasetFieldValueListEh::DataSetEvent(TDataEvent event, intptr_t info)
{
    // Only these events mark the list stale; other events leave the cached texts in place.
    if (event == deDataSetChange || event == dePropertyChange || event == deFieldListChange) FObsolete = true;
}

TStrings* TDatasetFieldValueListEh::DistinctValues()
{
    if (FObsolete) RefreshValues();
    return FValues.get();
}

void TDatasetFieldValueListEh::RefreshValues()
{
    // Cleared first, so with no open data set or no such field the list stays empty and FObsolete
    // stays set, and the next call tries again.
    FValues->Clear();
    TDataSet* ds = SourceDataSet();
    if (!ds || !ds->Active()) return;
    TField* field = ds->FindField(FValueFieldName);
    if (!field) return;
    // Controls are kept from redrawing for each record during the walk.
    ds->DisableControls();
    // The walk leaves the user's record current again.
    const TBookmark saved = ds->Bookmark();
    try {
        ds->First();
        while (!ds->Eof()) {
            FValues->Add(field->Text());
            ds->Next();
        }
        // An empty or no longer valid bookmark is not returned to.
        if (!saved.empty() && ds->BookmarkValid(saved)) ds->GotoBookmark(saved);
    } catch (...) {
        // On failure, controls are enabled again and the error passes on, with the list still
        // marked stale.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    FObsolete = false;
}

// ---- popup list box ---------------------------------------------------------------

QZ_CLASS_IMPL(TPopupListboxEh, TCustomListBox)
QZ_CLASS_IMPL(TMRUListboxEh, TPopupListboxEh)

namespace {
// Milliseconds of pause after which typed text starts a new search, and the most characters the
// search text holds.
constexpr uint32_t PopupListIncSearchTimeout = 2000;
constexpr size_t PopupListIncSearchMax = 32;
}  // namespace

TPopupListboxEh::TPopupListboxEh(TComponent* owner) : TCustomListBox(owner)
{
    SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
    // Owner-drawn fixed rows let DrawItem add images to the rows.
    SetStyle(lbOwnerDrawFixed);
    SetBorderStyle(bsNone);
    SetCtl3D(true);
    SetParentCtl3D(false);
}

int TPopupListboxEh::NonClientHeight() const
{
    // A single border adds 4 px on top of twice the frame width.
    return (BorderStyle() == bsSingle ? 4 : 0) + 2 * FrameWidth();
}

int TPopupListboxEh::RowHeight() const
{
    // Without a set item height, the height of "0" in the list's font, measured on a 1x1 bitmap,
    // is used, at least 1.
    if (ItemHeight() > 0) return ItemHeight();
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(Font());
    return std::max(1, probe.Canvas()->TextHeight("0"));
}

void TPopupListboxEh::SetShownRows(int rows)
{
    SetBounds(Left(), Top(), Width(), std::max(rows, 1) * RowHeight() + NonClientHeight());
}

void TPopupListboxEh::SetBounds(int left, int top, int width, int height)
{
    const int nonClient = NonClientHeight(), row = RowHeight();
    // The height is snapped to whole rows, at least one: with 2 non-client pixels and 16-px rows,
    // a height of 100 gives 6 rows and 98 px.
    FRowCount = std::max(1, (height - nonClient) / row);
    height = nonClient + row * FRowCount;
    // Minimum sizes from the scroll-bar metrics are skipped while the component is reading or
    // being destroyed.
    if (!ComponentState().Contains(csReading) && !ComponentState().Contains(csDestroying)) {
        width = std::max(width, GetSystemMetrics(SM_CXVSCROLL));
        height = std::max(height, GetSystemMetrics(SM_CYHSCROLL));
    }
    inherited::SetBounds(left, top, width, height);
    // Set on every call; ShowUnder saves and restores it around its own repositioning.
    FResized = true;
}

void TPopupListboxEh::SetImages(TCustomImageList* v)
{
    FImages = v;
    Invalidate();
}

void TPopupListboxEh::SetVirtualItems(TStrings* v)
{
    FVirtualItems = v;
    // The platform's list box keeps its own texts: it shows a copy.
    if (v) Items()->Assign(v);
    else Items()->Clear();
}

void TPopupListboxEh::KeyPress(char& key)
{
    // Backspace and Escape clear the search text and still reach the base handler.
    if (key == '\b' || key == 27) {
        FIncSearchText.clear();
    } else if (static_cast<unsigned char>(key) >= 32) {
        const uint32_t now = GetTickCount();
        // The unsigned difference stays right across a wrap of the tick counter.
        if (now - FIncSearchTick > PopupListIncSearchTimeout) FIncSearchText.clear();
        FIncSearchTick = now;
        // Past 32 characters, later keys no longer extend the text but the search still runs.
        if (FIncSearchText.size() < PopupListIncSearchMax) FIncSearchText += key;
        for (int i = 0; i < Count(); ++i) {
            const std::string item = Items()->Strings(i);
            // The first item whose start matches, without regard to case, is selected, and the key
            // is consumed.
            if (AnsiSameText(item.substr(0, FIncSearchText.size()), FIncSearchText)) {
                SetItemIndex(i);
                break;
            }
        }
        key = 0;
        return;
    }
    inherited::KeyPress(key);
}

void TPopupListboxEh::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    const TPoint p{x, y};
    // A move message at the same position is ignored, so the selection is not taken back from the
    // keyboard while the pointer stands still.
    if (p == FLastMousePos) return;
    FLastMousePos = p;
    // The selection follows the pointer only while no mouse button is held.
    if (shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle)) return;
    const int index = ItemAtPos(p, true);
    if (index >= 0 && index != ItemIndex()) SetItemIndex(index);
}

bool TPopupListboxEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // When the base class does not handle the wheel, the list scrolls one row; the event counts as
    // handled either way.
    if (!inherited::DoMouseWheelDown(shift, mousePos)) SetTopIndex(TopIndex() + 1);
    return true;
}

bool TPopupListboxEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    // Scrolling up stops at the first row.
    if (!inherited::DoMouseWheelUp(shift, mousePos)) SetTopIndex(std::max(0, TopIndex() - 1));
    return true;
}

void TPopupListboxEh::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    TCustomImageList* images = Images();
    if (!images) {
        inherited::DrawItem(index, rect, state);
        return;
    }
    int imageIndex = index;
    // The image index defaults to the item index; OnGetImageIndex may change it.
    if (auto handler = OnGetImageIndex) handler(Owner(), index, imageIndex);
    const TRect text = ToolCtrlsEh::PaintImageListRow(Canvas(), rect, images, imageIndex, Items()->Strings(index),
                                                      state.Contains(odSelected), Color(), Font());
    // The focus rectangle covers only the text part of the row.
    if (state.Contains(odFocused)) Canvas()->DrawFocusRect(text);
}

// ---- button strip --------------------------------------------------------------------------

void TEditButtonStripEh::Resize(TWinControl* edit, size_t count, const std::function<TEditButtonControlEh*()>& make)
{
    while (FEntries.size() > count) FEntries.pop_back();
    // Extra entries are removed from the end; each new one gets a control from make and a
    // one-pixel separator shape, both parented to the edit.
    while (FEntries.size() < count) {
        TEntry e;
        e.Control.reset(make());
        e.Control->SetParent(edit);
        e.Separator = std::make_unique<TShape>(edit);
        e.Separator->SetParent(edit);
        e.Separator->Pen()->SetColor(clBtnFace);
        FEntries.push_back(std::move(e));
    }
    // Handlers are applied again so new controls get the current ones.
    Route(FDown, FClick, FMouseUp, FMouseMove);
}

void TEditButtonStripEh::Route(TDownHandler down, TNotifyEvent click, TMouseEvent mouseUp, TMouseMoveEvent mouseMove)
{
    FDown = std::move(down);
    FClick = std::move(click);
    FMouseUp = std::move(mouseUp);
    FMouseMove = std::move(mouseMove);
    for (TEntry& e : FEntries) {
        // The adapter reads FDown at press time, so a later Route reaches existing controls too;
        // the handled flag it supplies is discarded.
        e.Control->OnDown = [this](TObject* sender, bool top, bool& autoRepeat) {
            bool handled = false;
            if (FDown) FDown(sender, top, autoRepeat, handled);
        };
        e.Control->OnClick = FClick;
        e.Control->OnMouseUp = FMouseUp;
        e.Control->OnMouseMove = FMouseMove;
    }
}

int TEditButtonStripEh::Place(const std::vector<int>& widths, int clientWidth, int height, bool flat, bool rightToLeft)
{
    // Entries are placed from last to first, starting from the right edge, or from the left when
    // right-to-left, each control followed by its separator.
    int edge = rightToLeft ? 0 : clientWidth;
    auto place = [&](TControl* ctl, int w) {
        if (rightToLeft) {
            ctl->SetBounds(edge, 0, w, height);
            edge += w;
        } else {
            ctl->SetBounds(edge - w, 0, w, height);
            edge -= w;
        }
    };
    for (size_t k = FEntries.size(); k-- > 0;) {
        // Entries without a width get zero; a separator shows, 1 px wide, only on flat strips
        // beside a visible button.
        int w = k < widths.size() ? widths[k] : 0;
        place(FEntries[k].Control.get(), w);
        bool sep = flat && w > 0;
        FEntries[k].Separator->SetVisible(sep);
        place(FEntries[k].Separator.get(), sep ? 1 : 0);
    }
    // Returns the width used. With client width 100, widths {16,16} and a flat strip: the last
    // control takes 84-100, its separator 83, the first control 67-83 and its separator 66, which
    // gives 34.
    return rightToLeft ? edge : clientWidth - edge;
}

// ---- recent-values list box -----------------------------------------------------------------

void ToolCtrlsEh::ShowDropDownWindow(TWinControl* w, bool show)
{
    w->SetVisible(show);
    // Shows the window without activating it; hiding touches the window only when a handle already
    // exists, so no handle is made just to hide it.
    if (show || w->HandleAllocated()) ShowWindow(w->Handle(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

TMRUListboxEh::TMRUListboxEh(TComponent* owner) : TPopupListboxEh(owner)
{
    SetCtl3D(false);
    // The list starts hidden.
    SetVisible(false);
}

void TMRUListboxEh::CreateParams(TCreateParams& p)
{
    TPopupListboxEh::CreateParams(p);
    // A bordered popup that stays on top, stays off the task bar and does not take activation when
    // shown.
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

void TMRUListboxEh::ShowUnder(const TRect& ownerRect, bool first, TColor color, TFont* font, int width, int rows)
{
    // The first showing takes on the owner's colour and font, clears the selection, sets the width
    // and then the row count, and resets the resized flag.
    if (first) {
        SetColor(color);
        Font()->Assign(font);
        SetItemIndex(-1);
        HandleNeeded();
        SetBounds(Left(), Top(), width, 100);
        SetShownRows(rows);
        SetResized(false);
    }
    // Each call places the list below or above ownerRect again.
    TPoint at = ToolCtrlsEh::PlaceDropDownByRect(ownerRect, this, taLeftJustify);
    // The flag is saved around the move, so repositioning does not count as a resize.
    bool resized = Resized();
    SetBounds(at.X, at.Y, Width(), Height());
    SetResized(resized);
    if (first) ToolCtrlsEh::ShowDropDownWindow(this, true);
}

void TMRUListboxEh::HideList() { ToolCtrlsEh::ShowDropDownWindow(this, false); }

bool TPopupListboxEh::MoveByKey(WORD key, TShiftState shift)
{
    // Up, Down, Page Up and Page Down move without Alt or Shift; Home and End need Ctrl.
    bool plain = !shift.Contains(ssAlt) && !shift.Contains(ssShift);
    bool move = (plain && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)) ||
                (shift.Contains(ssCtrl) && (key == VK_HOME || key == VK_END));
    if (!move) return false;
    int n = Count();
    int i = ItemIndex();
    int page = std::max(1, ShownRows() - 1);
    switch (key) {
    // With nothing selected, Up goes to the last item and Down to the first.
    case VK_UP: i = i < 0 ? n - 1 : std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(n - 1, i + 1); break;
    case VK_PRIOR: i = std::max(0, i - page); break;
    // A page is the shown rows less one, at least 1: with 5 rows shown and item 2 selected, Page
    // Down selects item 6.
    case VK_NEXT: i = std::min(n - 1, std::max(i, 0) + page); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    default: break;
    }
    // An empty list selects nothing, yet the key still counts as handled.
    if (n > 0) SetItemIndex(i);
    return true;
}

std::string TMRUListboxEh::SelectedText() const
{
    int i = ItemIndex();
    // Empty text when nothing is selected.
    return i >= 0 && i < Count() ? Items()->Strings(i) : std::string();
}

void TMRUListboxEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TWeakRef<TControl> guard(this);
    TPopupListboxEh::MouseUp(button, shift, x, y);
    // OnRelease is told whether a left-button release landed inside the client area; the guard
    // covers the list being destroyed during the base handling.
    if (guard && button == mbLeft && OnRelease) OnRelease(PtInRect(ClientRect(), Point(x, y)));
}
