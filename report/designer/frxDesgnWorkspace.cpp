/*
 * Implements the report designer's drawing surface: a panel that paints the page, its bands and
 * objects at a zoom scale, keeps the selection, lays out bands and moves objects into them, and
 * deletes or groups what is selected. A second panel, sized to the whole paper, draws the margin
 * outline and passes its mouse events on to the surface after shifting them into the surface's
 * coordinates; SetScale places the surface inside that panel at the margin offsets. An in-place
 * memo opens over a memo view, grows with its text, and writes the text and size back on commit.
 * Painting runs background, page, objects with their decorations and handles, then XOR overlays
 * for the rubber band and insertion markers. Edits are reported by setting Modified and calling
 * NotifyModified, which fires OnModify once.
 */
#include "frxDesgnWorkspace.h"

#include "Forms.h"
#include "Lists.h"
#include "Menus.h"
#include "SysUtils.h"
#include "Windows.h"
#include "frxClass.h"
#include "frxDMPClass.h"
#include "frxGraphicData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rounds to the nearest integer under the current rounding mode, so with the default mode halves
// go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundI(double v) { return int(std::nearbyint(v)); }

bool IsHorizontalBand(TfrxComponent* c)
{
    auto* b = DynamicCast<TfrxBand>(c);
    return b && !b->Vertical;
}
// ArrangeBands uses the header and footer groups to decide where to add the extra BandGroupGap.
bool IsHeaderBand(TfrxComponent* c)
{
    return DynamicCast<TfrxPageHeader>(c) || DynamicCast<TfrxReportTitle>(c) || DynamicCast<TfrxColumnHeader>(c);
}
bool IsFooterBand(TfrxComponent* c)
{
    return DynamicCast<TfrxPageFooter>(c) || DynamicCast<TfrxReportSummary>(c) || DynamicCast<TfrxColumnFooter>(c);
}

// Sets geometry even on objects restricted from moving or sizing.
template <class F> void Unrestricted(TfrxComponent* c, F f)
{
    // The restrictions are put back after f runs, so the object is as restricted afterwards as it
    // was before.
    TfrxRestrictions saved = c->Restrictions();
    c->SetRestrictions({});
    f();
    c->SetRestrictions(saved);
}

}  // namespace

namespace frxDesgnWorkspace {

// Maps a resize handle to the one on the opposite side when a drag flips the width (w), the height
// (hgt) or both past zero; for example, hkTopLeft with only w set becomes hkTopRight.
TfrxHandleKind MirrorHandle(TfrxHandleKind h, bool w, bool hgt)
{
    // Each row holds a handle and what it becomes under a width flip, a height flip and both;
    // hkNone marks a flip that leaves an edge handle in place, so hkRight under a height flip
    // stays hkRight.
    struct Row { TfrxHandleKind H, W, Hh, Both; };
    static const Row rows[] = {
        {hkTopLeft, hkTopRight, hkBottomLeft, hkBottomRight},
        {hkBottomRight, hkBottomLeft, hkTopRight, hkTopLeft},
        {hkTopRight, hkTopLeft, hkBottomRight, hkBottomLeft},
        {hkBottomLeft, hkBottomRight, hkTopLeft, hkTopRight},
        {hkRight, hkLeft, hkNone, hkNone},
        {hkLeft, hkRight, hkNone, hkNone},
        {hkTop, hkNone, hkBottom, hkNone},
        {hkBottom, hkNone, hkTop, hkNone},
    };
    if (!w && !hgt) return h;
    for (const Row& r : rows)
        if (r.H == h) {
            TfrxHandleKind m = w && hgt ? r.Both : w ? r.W : r.Hh;
            return m == hkNone ? h : m;
        }
    // A handle not in the table, such as hkNone, is returned unchanged.
    return h;
}

// Removes binary noise below the eighth decimal, so 0.1 + 0.2 (0.30000000000000004) becomes 0.3;
// ArrangeBands stores band tops through it.
double Round8(double v) { return std::nearbyint(v * 1e8) / 1e8; }

// Absolute bounds with Left <= Right and Top <= Bottom, even when width or height is negative: an
// object at absolute left 50 with width -20 spans 30 to 50.
TfrxRect AbsRect(TfrxComponent* c)
{
    double l = c->AbsLeft(), t = c->AbsTop(), r = l + c->Width(), b = t + c->Height();
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r, b};
}

// Edges are inclusive, so rectangles that only touch still count as intersecting.
bool Intersects(const TfrxRect& a, const TfrxRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

}  // namespace frxDesgnWorkspace

using frxDesgnWorkspace::AbsRect;
using frxDesgnWorkspace::Round8;

QZ_CLASS_IMPL(TMarginsPanel, TPanel)
QZ_CLASS_IMPL(TInplaceMemo, TMemo)
QZ_CLASS_IMPL(TfrxDesignerWorkspace, TPanel)

// ---- margins panel ----------------------------------------------------------------------------

TMarginsPanel::TMarginsPanel(TComponent* owner) : TPanel(owner)
{
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
}

TfrxDesignerWorkspace* TMarginsPanel::Workspace() const { return FWorkspace.Get(); }
void TMarginsPanel::SetWorkspace(TfrxDesignerWorkspace* w) { FWorkspace = w; }

// Shifts by the surface's offset inside this panel; both share a parent, so their Left/Top are
// comparable. With the panel at (10,10) and the surface at (48,48), panel point (50,50) becomes
// (12,12).
TPoint TMarginsPanel::ToWorkspace(int x, int y) const
{
    return ::Point(x - (FWorkspace->Left() - Left()), y - (FWorkspace->Top() - Top()));
}

void TMarginsPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Without a surface the panel ignores the mouse.
    if (!FWorkspace) return;
    TPoint p = ToWorkspace(x, y);
    FWorkspace->DoMouseDown(button, shift, p.X, p.Y);
}

void TMarginsPanel::MouseMove(TShiftState shift, int x, int y)
{
    if (!FWorkspace) return;
    SetCursor(FWorkspace->Cursor());
    // While an object waits to be placed, moving over the margins parks the marker off the surface
    // instead of tracking the pointer there.
    if (FWorkspace->Inserting()) {
        FWorkspace->HideInsertionMarker();
        return;
    }
    TPoint p = ToWorkspace(x, y);
    FWorkspace->DoMouseMove(shift, p.X, p.Y);
}

void TMarginsPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!FWorkspace) return;
    TPoint p = ToWorkspace(x, y);
    FWorkspace->DoMouseUp(button, shift, p.X, p.Y);
}

void TMarginsPanel::Paint()
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(::Rect(0, 0, w, h));
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(TColor(0x505050));
    c->Brush()->SetStyle(bsClear);
    // The rectangle plus the polyline along the bottom and right give those two sides a two-pixel
    // dark edge; the two corner pixels are lightened where the edges meet.
    c->Rectangle(0, 0, w - 1, h - 1);
    c->Polyline({::Point(1, h - 1), ::Point(w - 1, h - 1), ::Point(w - 1, 0)});
    c->SetPixels(0, h - 1, TColor(0x808080));
    c->SetPixels(w - 1, 0, TColor(0x808080));
    if (!FWorkspace) return;
    const double s = FWorkspace->Scale();
    const TRect m = FWorkspace->Margins();
    // Margins are in page units, so they are multiplied by the scale to get pixels.
    const int l = RoundI(m.Left * s), t = RoundI(m.Top * s);
    const int r = w - RoundI(m.Right * s), b = h - RoundI(m.Bottom * s);
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(TColor(0xC0C0C0));
    // The dotted outline runs one pixel outside the printable area, so it sits in the margin just
    // around the surface.
    c->Polyline({::Point(l - 1, t - 1), ::Point(l - 1, b), ::Point(r, b), ::Point(r, t - 1), ::Point(l - 1, t - 1)});
}

// ---- in-place editor --------------------------------------------------------------------------

TInplaceMemo::TInplaceMemo(TComponent* owner) : TMemo(owner)
{
    SetWordWrap(false);
    SetVisible(false);
}

TfrxDesignerWorkspace* TInplaceMemo::Surface() const { return DynamicCast<TfrxDesignerWorkspace>(Owner()); }

void TInplaceMemo::Edit(TfrxCustomMemoView* memo)
{
    TfrxDesignerWorkspace* w = Surface();
    // Without a surface, the editor works at scale 1.
    const double s = w ? w->Scale() : 1;
    FMemo = memo;
    std::string text = memo->Text();
    // One trailing CRLF is dropped so the editor does not open on an empty last line; FOriginal
    // keeps the trimmed text for the comparison in EditDone.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    FOriginal = text;
    Lines()->SetText(text);
    // The starting pixel sizes are kept so EditDone can tell whether GrowToText enlarged the
    // editor.
    FPixelWidth = RoundI(memo->Width() * s + 1);
    FPixelHeight = RoundI(memo->Height() * s + 1);
    SetBounds(RoundI(memo->AbsLeft() * s), RoundI(memo->AbsTop() * s), FPixelWidth, FPixelHeight);
    const TfrxFont* f = memo->Font();
    Font()->SetName(f->Name());
    Font()->SetColor(f->Color());
    Font()->SetCharset(TFontCharset(f->Charset()));
    Font()->SetStyle(TFontStyles::FromInt(uint64_t(f->Style())));
    // The font height is scaled so the edited text matches the zoomed view.
    Font()->SetHeight(RoundI(f->Height() * s));
    // A memo with no fill colour (clNone) is edited on white.
    SetColor(memo->Color == clNone ? clWhite : memo->Color);
    SetCtl3D(false);
    SetBorderStyle(bsNone);
    SetVisible(true);
    if (CanFocus()) SetFocus();
    // The whole text starts selected, so typing replaces it.
    SelectAll();
}

void TInplaceMemo::GrowToText()
{
    TfrxDesignerWorkspace* w = Surface();
    if (!w) return;
    TCanvas* c = w->Canvas();
    // Text is measured on the surface's canvas after copying the editor's font to it.
    c->Font()->Assign(Font());
    const int fh = std::abs(Font()->Height());
    // The editor only grows, and only when the text needs more than one extra line: with font
    // height 13 and height 40, three lines need 52, which is not above 53, so nothing happens;
    // four lines need 68, so the height becomes 68.
    const int need = Lines()->Count() * (fh + 3) + 4;
    if (need > Height() + fh) SetHeight(need);
    int widest = 0;
    for (int i = 0; i < Lines()->Count(); ++i) widest = std::max(widest, c->TextWidth(Lines()->Strings(i)));
    // Keeps 6 pixels of room beyond the widest line; the width never shrinks either.
    if (Width() < widest + 6) SetWidth(widest + 6);
}

void TInplaceMemo::KeyDown(WORD& key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Zeroing the key keeps TMemo from handling Escape; the edit is then dropped without
        // writing anything back.
        key = 0;
        EditDone(false);
        return;
    }
    TMemo::KeyDown(key, shift);
}

void TInplaceMemo::KeyUp(WORD& key, TShiftState shift)
{
    TMemo::KeyUp(key, shift);
    // Growth is checked after each key only while a memo is being edited.
    if (FMemo) GrowToText();
}

void TInplaceMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMemo::MouseDown(button, shift, x, y);
}

void TInplaceMemo::EditDone(bool commit)
{
    // With no active edit there is nothing to commit or hide.
    if (!FMemo) return;
    TfrxDesignerWorkspace* w = Surface();
    const double s = w ? w->Scale() : 1;
    TfrxCustomMemoView* memo = FMemo;
    // FMemo is cleared before anything else, so any call made while this one runs returns at the
    // top.
    FMemo = nullptr;
    std::string text = Lines()->Text();
    // Removes one trailing CRLF, or failing that a bare LF, matching the trim in Edit so unchanged
    // text compares equal to FOriginal.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    else if (!text.empty() && text.back() == '\n') text.pop_back();
    const bool sized = Width() != FPixelWidth || Height() != FPixelHeight;
    // Writes back only on commit and only if the text changed or the editor grew.
    if (commit && (text != FOriginal || sized)) {
        memo->SetText(text);
        // Pixels are turned back into page units after adding 5: width 155 at scale 1.5 gives 160
        // / 1.5, about 106.67. Only a dimension that changed is written.
        if (Width() != FPixelWidth) memo->SetWidth((Width() + 5) / s);
        if (Height() != FPixelHeight) memo->SetHeight((Height() + 5) / s);
        if (w) {
            // Modified is set first because NotifyModified fires OnModify only when it is set.
            w->Modified = true;
            w->NotifyModified();
        }
    }
    SetVisible(false);
    if (w) {
        w->Invalidate();
        w->SetCursor(crDefault);
    }
}

// ---- the surface: state -----------------------------------------------------------------------

TfrxDesignerWorkspace::TfrxDesignerWorkspace(TComponent* owner) : TPanel(owner)
{
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    // The margins panel gets the surface's owner, while the memo is owned by the surface itself so
    // that TInplaceMemo::Surface finds it through Owner().
    FMarginsPanel = new TMarginsPanel(owner);
    FMarginsPanel->SetWorkspace(this);
    FMarginsPanel->SetColor(FColor);
    FInplaceMemo = new TInplaceMemo(this);
    FInplaceMemo->SetParent(this);
    // The icon drawn beside data band captions: three 2-pixel bars at rows 3, 7 and 11 on a
    // fuchsia ground, drawn transparent.
    FBandIcon = std::make_unique<TBitmap>(16, 16);
    TCanvas* ic = FBandIcon->Canvas();
    ic->Brush()->SetColor(clFuchsia);
    ic->FillRect(::Rect(0, 0, 16, 16));
    ic->Brush()->SetColor(TColor(0x808000));
    for (int row = 0; row < 3; ++row) ic->FillRect(::Rect(2, 3 + row * 4, 14, 5 + row * 4));
    FBandIcon->SetTransparent(true);
    // The pencil shown while placing lines: a diagonal stroke, the tip at the bottom left.
    if (Screen && !Screen->Cursors(crPencil)) {
        TBitmap pencil(16, 16);
        TCanvas* pc = pencil.Canvas();
        pc->Brush()->SetColor(clWhite);
        pc->FillRect(::Rect(0, 0, 16, 16));
        pc->Pen()->SetColor(clBlack);
        for (int i = 0; i < 3; ++i) {
            pc->MoveTo(1 + i, 14);
            pc->LineTo(14, 1 + i);
        }
        // The cursor is registered once per screen, with its hot spot at the tip (0,15); later
        // surfaces find it already set.
        Screen->SetCursors(crPencil, CreateCursorFromBitmap(&pencil, ::Point(0, 15)));
    }
    // The caption height depends on both FGridType and FShowBandCaptions, so it is computed here
    // and again whenever either changes.
    RecalcCaptionHeight();
}

TfrxDesignerWorkspace::~TfrxDesignerWorkspace() = default;

void TfrxDesignerWorkspace::SetParent(TWinControl* parent)
{
    // The margins panel follows the surface to the same parent, which ToWorkspace relies on;
    // during destruction the panel is left alone.
    if (FMarginsPanel && !ComponentState().Contains(csDestroying)) FMarginsPanel->SetParent(parent);
    TPanel::SetParent(parent);
}

void TfrxDesignerWorkspace::SetBounds(int left, int top, int width, int height)
{
    const bool moved = left != Left() || top != Top();
    TPanel::SetBounds(left, top, width, height);
    // Only a change of position fires OnMove; a resize alone does not.
    if (moved && OnMove) OnMove(this);
}

void TfrxDesignerWorkspace::RecalcCaptionHeight()
{
    // Indexed by FGridType, so FGridType must stay within 0..4 and the entries must follow the
    // order of the grid types.
    static const double heights[] = {16, 18.89765, 19.2, 16, 17};
    FBandCaptionHeight = FShowBandCaptions ? heights[FGridType] : 0;
}

double TfrxDesignerWorkspace::BandGroupGap() const
{
    // Same indexing as the caption heights; the fourth grid type gets no gap between band groups.
    static const double gaps[] = {40, 37.7953, 38.4, 0, 17};
    return gaps[FGridType];
}

TfrxPoint TfrxDesignerWorkspace::KeyStep() const
{
    // The distance one keyboard step moves an object, in page units: 9.6 by 17 on the gtChar grid,
    // otherwise 1 by 1.
    return FGridType == gtChar ? TfrxPoint{9.6, 17} : TfrxPoint{1, 1};
}

void TfrxDesignerWorkspace::SetGridType(TfrxGridType v)
{
    FGridType = v;
    // The caption height must be recomputed before ArrangeBands, since every band top is computed
    // from it.
    RecalcCaptionHeight();
    ArrangeBands();
    Invalidate();
    // With a selection, a move at (0,0) with no keys runs the mouse-move handling again after the
    // grid change.
    if (SelectionCount() > 0) MouseMove({}, 0, 0);
}

void TfrxDesignerWorkspace::SetShowBandCaptions(bool v)
{
    FShowBandCaptions = v;
    RecalcCaptionHeight();
    ArrangeBands();
    Invalidate();
}

void TfrxDesignerWorkspace::SetShowGrid(bool v)
{
    FShowGrid = v;
    Invalidate();
}

void TfrxDesignerWorkspace::SetColor(TColor v)
{
    FColor = v;
    if (FMarginsPanel) FMarginsPanel->SetColor(v);
    Invalidate();
}

void TfrxDesignerWorkspace::SetPageDimensions(int paperWidth, int paperHeight, const TRect& margins)
{
    FPaperWidth = paperWidth;
    FPaperHeight = paperHeight;
    FMargins = margins;
    // Calling SetScale with the current scale resizes the panel and the surface to the new paper
    // and margins.
    SetScale(FScale);
    ArrangeBands();
}

void TfrxDesignerWorkspace::SetScale(double v)
{
    FScale = v;
    TMarginsPanel* p = FMarginsPanel.Get();
    if (!p) return;
    // The panel covers the whole paper; the surface covers the part inside the margins. For paper
    // width 794, margins 38 and 38, and scale 1.5, the panel is 1191 wide and the surface starts
    // 57 in and is 1191 - 114 = 1077 wide.
    p->SetBounds(p->Left(), p->Top(), RoundI(FPaperWidth * v), RoundI(FPaperHeight * v));
    // With no paper size set, only the panel is resized and the surface keeps its bounds.
    if (FPaperWidth > 0 || FPaperHeight > 0)
        SetBounds(p->Left() + RoundI(FMargins.Left * v), p->Top() + RoundI(FMargins.Top * v),
                  p->Width() - RoundI((FMargins.Left + FMargins.Right) * v),
                  p->Height() - RoundI((FMargins.Top + FMargins.Bottom) * v));
    p->Invalidate();
    Invalidate();
}

void TfrxDesignerWorkspace::SetOrigin(TPoint p)
{
    // Moves only the margins panel; the surface is placed relative to it the next time SetScale
    // runs.
    if (FMarginsPanel) FMarginsPanel->SetBounds(p.X, p.Y, FMarginsPanel->Width(), FMarginsPanel->Height());
}

void TfrxDesignerWorkspace::Lock()
{
    // A locked surface leaves insertion mode, and PaintTo then draws only the background.
    FLocked = true;
    FInserting = false;
    FMode = wmIdle;
}

void TfrxDesignerWorkspace::FirePositionChanged(const TfrxRect& r)
{
    if (OnPositionChanged) OnPositionChanged(this, r);
}

void TfrxDesignerWorkspace::UpdateView()
{
    Invalidate();
    // An empty rectangle is reported when nothing is selected.
    FirePositionChanged(SelectionCount() > 0 ? SelectionBounds() : TfrxRect{});
}

TfrxComponent* TfrxDesignerWorkspace::Selected(int i) const
{
    // i must be below FSelectedObjects->Count(); the list holds TfrxComponent pointers.
    return static_cast<TfrxComponent*>(FSelectedObjects->Items(i));
}

int TfrxDesignerWorkspace::SelectionCount() const
{
    if (!FSelectedObjects) return 0;
    const int n = FSelectedObjects->Count();
    // A selection holding only the page or the report counts as empty, so no handles or bounds are
    // shown for it.
    if (n == 1) {
        TObject* only = Selected(0);
        if (only == FPage || DynamicCast<TfrxReport>(only)) return 0;
    }
    return n;
}

TfrxRect TfrxDesignerWorkspace::SelectionBounds() const
{
    const int n = SelectionCount();
    if (n == 0) return {};
    // One object reports its own Left/Top, which are relative to its parent; several objects give
    // the absolute union. In both cases Right and Bottom hold width and height.
    if (n == 1) {
        TfrxComponent* c = Selected(0);
        return {c->Left(), c->Top(), c->Width(), c->Height()};
    }
    TfrxRect r{1e10, 1e10, -1e10, -1e10};
    for (int i = 0; i < n; ++i) {
        TfrxRect a = AbsRect(Selected(i));
        r.Left = std::min(r.Left, a.Left);
        r.Top = std::min(r.Top, a.Top);
        r.Right = std::max(r.Right, a.Right);
        r.Bottom = std::max(r.Bottom, a.Bottom);
    }
    // Objects spanning absolute (10,10)-(30,20) and (25,5)-(40,50) give {10, 5, 30, 45}.
    return {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
}

// The selected object with the largest right edge, ties going to the larger bottom; DrawHandles
// marks its corner in a different colour.
TfrxComponent* TfrxDesignerWorkspace::GroupAnchor() const
{
    TfrxComponent* best = nullptr;
    double br = 0, bb = 0;
    for (int i = 0; i < SelectionCount(); ++i) {
        TfrxComponent* c = Selected(i);
        const double r = c->AbsLeft() + c->Width(), b = c->AbsTop() + c->Height();
        if (!best || r > br || (r == br && b > bb)) {
            best = c;
            br = r;
            bb = b;
        }
    }
    return best;
}

void TfrxDesignerWorkspace::NotifyModified()
{
    // The flag is cleared before OnModify runs, so one change fires the event once, even if the
    // handler calls back in.
    if (!Modified) return;
    Modified = false;
    if (OnModify) OnModify(this);
}

// Replaces the selection without firing SelectionChanged; callers that need the event call it
// themselves.
void TfrxDesignerWorkspace::Select(TfrxComponent* c)
{
    FSelectedObjects->Clear();
    FSelectedObjects->Add(c);
}

void TfrxDesignerWorkspace::SelectPage() { Select(FPage); }

void TfrxDesignerWorkspace::SelectionChanged()
{
    // Pulls in every object that shares a nonzero group index with a selected object, so groups
    // are always selected whole; index 0 means ungrouped.
    if (FObjects && FSelectedObjects) {
        for (int i = 0; i < FSelectedObjects->Count(); ++i) {
            auto* c = DynamicCast<TfrxReportComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)));
            // Count() is read again on each pass, so objects added here are visited too; their
            // groups are already complete, so they add nothing.
            if (!c || c->GroupIndex() == 0) continue;
            for (void* p : *FObjects) {
                auto* o = static_cast<TfrxComponent*>(p);
                if (o->GroupIndex() == c->GroupIndex() && FSelectedObjects->IndexOf(o) < 0) FSelectedObjects->Add(o);
            }
        }
    }
    if (OnSelectionChanged) OnSelectionChanged(this);
    Invalidate();
}

void TfrxDesignerWorkspace::GroupSelection()
{
    const int n = SelectionCount();
    if (n == 0) return;
    // Indices are cleared first so the selection's old group number can be chosen again.
    for (int i = 0; i < n; ++i) Selected(i)->SetGroupIndex(0);
    int index = 1;
    // Finds the smallest positive index that no object uses, scanning again after each hit: with 1
    // and 2 in use the result is 3; with 1 and 3 in use it is 2.
    for (bool used = true; used; ) {
        used = false;
        for (void* p : *FObjects)
            if (static_cast<TfrxComponent*>(p)->GroupIndex() == index) { used = true; ++index; break; }
    }
    for (int i = 0; i < n; ++i) Selected(i)->SetGroupIndex(index);
    Modified = true;
    NotifyModified();
}

void TfrxDesignerWorkspace::UngroupSelection()
{
    for (int i = 0; i < SelectionCount(); ++i) Selected(i)->SetGroupIndex(0);
    Modified = true;
    NotifyModified();
}

void TfrxDesignerWorkspace::EditObject()
{
    if (SelectionCount() == 1 && OnEdit) OnEdit(this);
}

// ---- bands ------------------------------------------------------------------------------------

void TfrxDesignerWorkspace::FitBandToChildren(TfrxBand* band)
{
    // A band with no children keeps its height.
    if (band->Objects().empty()) return;
    // b starts at 0, so only children above the band's top pull it down. With children at top -5
    // (height 10) and top 20 (height 30), b = -5 and a = 50, so the band grows to at least 55 and
    // the children move to 0 and 25.
    double b = 0, a = -1e300;
    for (TfrxComponent* c : band->Objects()) {
        b = std::min(b, c->Top());
        a = std::max(a, c->Top() + c->Height());
    }
    if (band->Height() < a - b) band->SetHeight(a - b);
    // The band's height only grows here, never shrinks.
    if (b < 0)
        for (TfrxComponent* c : band->Objects()) Unrestricted(c, [&] { c->SetTop(c->Top() - b); });
}

bool TfrxDesignerWorkspace::BandCaptionsCoverBands() const
{
    // Reports whether any horizontal band, in top order, starts less than one caption height below
    // the previous band's bottom, or below 0 for the first one, so its caption strip would
    // overlap; 0.0001 absorbs rounding.
    if (!FObjects || FBandCaptionHeight <= 0) return false;
    std::vector<TfrxBand*> bands;
    for (void* p : *FObjects)
        if (IsHorizontalBand(static_cast<TfrxComponent*>(p))) bands.push_back(static_cast<TfrxBand*>(p));
    std::sort(bands.begin(), bands.end(), [](TfrxBand* a, TfrxBand* b) { return a->Top() < b->Top(); });
    double bottom = 0;
    for (TfrxBand* b : bands) {
        if (b->Top() - FBandCaptionHeight < bottom - 0.0001) return true;
        bottom = b->Top() + b->Height();
    }
    return false;
}

void TfrxDesignerWorkspace::ArrangeBands()
{
    if (!FObjects) return;
    auto* page = DynamicCast<TfrxReportPage>(FPage);
    std::vector<TfrxBand*> bands;
    for (void* p : *FObjects)
        if (IsHorizontalBand(static_cast<TfrxComponent*>(p))) bands.push_back(static_cast<TfrxBand*>(p));

    // Sort keys compared as their "%9.2f" text, which is numeric order below a million.
    auto key = [&](TfrxBand* b) -> double {
        // Fixed keys put page header and report title (their order set by TitleBeforeHeader) and
        // then column header at the top, and report summary, column footer and page footer at the
        // bottom; every other band sorts by the absolute value of its top.
        const bool titleFirst = page && page->TitleBeforeHeader;
        if (DynamicCast<TfrxPageHeader>(b)) return titleFirst ? 0.01 : 0;
        if (DynamicCast<TfrxReportTitle>(b)) return titleFirst ? 0 : 0.01;
        if (DynamicCast<TfrxColumnHeader>(b)) return 0.02;
        if (DynamicCast<TfrxReportSummary>(b)) return 99999;
        if (DynamicCast<TfrxColumnFooter>(b)) return 100000;
        if (DynamicCast<TfrxPageFooter>(b)) return 100001;
        return std::fabs(b->Top());
    };
    std::vector<std::pair<std::string, TfrxBand*>> sorted;
    for (TfrxBand* b : bands) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%9.2f", key(b));
        sorted.emplace_back(buf, b);
    }
    // The sort is stable, so equal text keeps FObjects order; that includes tops differing by less
    // than the two printed decimals, such as 10.001 and 10.004.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) { return x.first < y.first; });

    if (!FreeBands) {
        TfrxBand* prev = nullptr;
        for (auto& [k, b] : sorted) {
            double top;
            // The first band starts one caption height down, so its caption strip begins at 0.
            if (!prev) top = FBandCaptionHeight;
            else {
                // Each band starts below the previous one's bottom plus a caption and BandsGap,
                // snapped to GridY: with previous top 16, height 50, caption 16, gap 4 and GridY
                // 8, 86 / 8 = 10.75 rounds to 11, giving 88.
                top = std::nearbyint((prev->Top() + prev->Height() + FBandCaptionHeight + BandsGap) / GridY) * GridY;
                // An extra gap separates the header group from the bands after it and the footer
                // group from the bands before it.
                if ((IsHeaderBand(prev) && !IsHeaderBand(b)) || (IsFooterBand(b) && !IsFooterBand(prev)))
                    top += BandGroupGap();
            }
            TfrxBand* band = b;
            // Round8 removes the noise left by the grid multiplication before the top is stored.
            Unrestricted(band, [&] { band->SetTop(Round8(top)); });
            prev = b;
        }
    }

    // Views go to the band their absolute top lies in, the others back to the page.
    if (FPage) {
        // First every child of every horizontal band is lifted onto the page at its absolute top;
        // a copy of the list is walked because reparenting changes Objects().
        for (TfrxBand* b : bands)
            for (TfrxComponent* c : std::vector<TfrxComponent*>(b->Objects())) {
                const double abs = c->AbsTop();
                Unrestricted(c, [&] {
                    c->SetParent(FPage);
                    c->SetTop(abs);
                });
            }
        // The first band in list order whose span holds a view's top takes it; once moved, the
        // view no longer has the page as parent, so later bands skip it. Views above or between
        // bands stay on the page.
        for (TfrxBand* b : bands)
            for (void* p : *FObjects) {
                auto* v = DynamicCast<TfrxView>(static_cast<TObject*>(p));
                if (!v || v->Parent() != FPage) continue;
                const double t = v->AbsTop();
                // The span is half-open, with 0.0001 of slack above, so a view on a band's bottom
                // edge goes to the next band.
                if (t >= b->Top() - 0.0001 && t < b->Top() + b->Height())
                    Unrestricted(v, [&] {
                        v->SetParent(b);
                        v->SetTop(t - b->Top());
                    });
            }
    }

    // A dialog control belongs to the nearest container before it in the
    // list whose rectangle holds its top-left corner, else to the page.
    if (FPage) {
        for (int i = 0; i < FObjects->Count(); ++i) {
            auto* c = DynamicCast<TfrxDialogControl>(static_cast<TObject*>(FObjects->Items(i)));
            if (!c) continue;
            const double x = c->AbsLeft(), y = c->AbsTop();
            TfrxComponent* parent = FPage;
            // Only earlier entries in FObjects are searched, nearest first, and only controls that
            // accept child controls.
            for (int j = i - 1; j >= 0; --j) {
                auto* box = DynamicCast<TfrxDialogControl>(static_cast<TObject*>(FObjects->Items(j)));
                if (!box || !box->Control() || !box->Control()->ControlStyle().Contains(csAcceptsControls)) continue;
                // Never inside its own child: that would make a loop.
                bool inside = false;
                // Walks up from the candidate container; if c shows up among its ancestors, the
                // container is skipped.
                for (TfrxComponent* a = box; a && !inside; a = a->Parent()) inside = a == c;
                if (inside) continue;
                const double l = box->AbsLeft(), t = box->AbsTop();
                // A container's right and bottom edges are excluded, like the band spans above.
                if (x >= l && x < l + box->Width() && y >= t && y < t + box->Height()) {
                    parent = box;
                    break;
                }
            }
            if (c->Parent() == parent) continue;
            const bool toPage = parent == FPage;
            // A control returned to the page keeps its absolute coordinates as its position.
            const double pl = toPage ? 0 : parent->AbsLeft(), pt = toPage ? 0 : parent->AbsTop();
            Unrestricted(c, [&] {
                c->SetParent(parent);
                c->SetLeft(x - pl);
                c->SetTop(y - pt);
            });
        }
    }

    // Bands first, each group in its previous order.
    std::vector<void*> bandItems, others;
    // Bands move to the front of FObjects, so DrawObjects paints them before the objects placed
    // over them.
    for (void* p : *FObjects)
        (DynamicCast<TfrxBand>(static_cast<TObject*>(p)) ? bandItems : others).push_back(p);
    FObjects->Clear();
    for (void* p : bandItems) FObjects->Add(p);
    for (void* p : others) FObjects->Add(p);
}

void TfrxDesignerWorkspace::DeleteSelection()
{
    if (SelectionCount() == 0) return;
    std::vector<TfrxComponent*> doomed;
    // Walks backward so Delete(i) does not shift indices still to be visited.
    for (int i = FSelectedObjects->Count() - 1; i >= 0; --i) {
        TfrxComponent* c = Selected(i);
        // Objects that may not be deleted stay selected.
        if (c->Restrictions().Contains(rfDontDelete)) continue;
        FSelectedObjects->Delete(i);
        doomed.push_back(c);
    }
    // A band and its separately selected children may both be on the list:
    // take every doomed object and its descendants off both lists before
    // freeing anything, and free only those whose parent is not doomed too.
    auto forget = [&](TfrxComponent* c) {
        FObjects->Remove(c);
        FSelectedObjects->Remove(c);
    };
    for (TfrxComponent* c : doomed) {
        forget(c);
        for (TfrxComponent* child : c->AllObjects()) forget(child);
    }
    auto isDoomed = [&](TfrxComponent* c) { return std::find(doomed.begin(), doomed.end(), c) != doomed.end(); };
    std::vector<TfrxComponent*> roots;
    for (TfrxComponent* c : doomed) {
        bool under = false;
        // A doomed object whose ancestor is also doomed is not deleted itself: with band B and its
        // child M both selected, only B is deleted.
        for (TfrxComponent* p = c->Parent(); p; p = p->Parent()) under = under || isDoomed(p);
        if (!under) roots.push_back(c);
    }
    for (TfrxComponent* c : roots) delete c;
    // An emptied selection falls back to the page.
    if (FSelectedObjects->Count() == 0) SelectPage();
    ArrangeBands();
    Modified = true;
    NotifyModified();
    SelectionChanged();
}

// ---- insertion --------------------------------------------------------------------------------

void TfrxDesignerWorkspace::ParkInsertion()
{
    // Moves the marker off the visible surface: placing a line parks it one grid step (half a step
    // on the gtChar grid) above and left of the origin, and anything else parks it 1000 steps
    // away.
    if (FMode == wmPlaceLine) {
        const double f = FGridType == gtChar ? 0.5 : 1;
        FInsertion.Left = -GridX * f;
        FInsertion.Top = -GridY * f;
    } else {
        FInsertion.Left = -1000 * GridX;
        FInsertion.Top = -1000 * GridY;
    }
}

void TfrxDesignerWorkspace::SetInsertion(TClass cls, uint16_t flags, double defaultWidth, double defaultHeight)
{
    // A null class ends insertion mode.
    if (!cls) {
        FInserting = false;
        FInsertion.ComponentClass = nullptr;
        FMode = wmIdle;
        Invalidate();
        return;
    }
    FInsertion.ComponentClass = cls;
    FInsertion.Flags = flags;
    // The default size is kept apart from the working size, which the insertion code can change.
    FInsertion.Width = FInsertion.DefaultWidth = defaultWidth;
    FInsertion.Height = FInsertion.DefaultHeight = defaultHeight;
    FInserting = true;
    // Line classes get the pencil cursor and the line placement mode; all others get a cross and
    // the rectangle placement mode.
    if (cls->InheritsFrom(TfrxCustomLineView::StaticClass())) {
        SetCursor(crPencil);
        FMode = wmPlaceLine;
    } else {
        SetCursor(crCross);
        FMode = wmPlaceObject;
    }
    ParkInsertion();
    Invalidate();
}

void TfrxDesignerWorkspace::HideInsertionMarker()
{
    // While the mouse is down or nothing is being inserted, the marker stays where it is.
    if (FMouseDown || !FInserting) return;
    if (FMode == wmPlaceObject || FMode == wmPlaceLine) {
        ParkInsertion();
        Invalidate();
    }
}

// ---- painting ---------------------------------------------------------------------------------

void TfrxDesignerWorkspace::Paint()
{
    // Nothing is drawn on a zero-sized surface.
    if (Width() <= 0 || Height() <= 0) return;
    // Drawn straight onto the window, which is already painted off the
    // screen and shown whole: a bitmap of the whole page per paint cost a
    // page's worth of fresh memory and a copy every time. The canvas starts
    // each paint as a fresh one would, whatever the last paint left in it.
    TCanvas* c = Canvas();
    TFont font;
    TPen pen;
    TBrush brush;
    // Assigning default-constructed font, pen and brush resets the canvas before each paint.
    c->Font()->Assign(&font);
    c->Pen()->Assign(&pen);
    c->Brush()->Assign(&brush);
    c->MoveTo(0, 0);
    PaintTo(c);
}

void TfrxDesignerWorkspace::PaintTo(TCanvas* canvas)
{
    DrawBackground(canvas);
    // When locked, only the background is drawn.
    if (FLocked) return;
    // The page's colour, picture and frame, placed from the paper's corner.
    if (auto* page = DynamicCast<TfrxReportPage>(FPage))
        page->Draw(canvas, FScale, FScale, -FMargins.Left * FScale, -FMargins.Top * FScale);
    DrawObjects(canvas);
    DrawOverlays(canvas);
}

void TfrxDesignerWorkspace::DrawBackground(TCanvas* c)
{
    const int w = Width(), h = Height();
    c->Pen()->SetMode(pmCopy);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(::Rect(0, 0, w, h));
    if (!FShowGrid) return;
    // The cm and inch grids draw full lines, not dots.
    if (FGridType == gtCm || FGridType == gtInch) {
        const int base = GridLCD ? 0xE2E2E2 : 0xE8E8E8;
        const double step = FScale * (FGridType == gtCm ? 3.77953 : 9.6);
        const int limit = std::max(w, h);
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        for (int k = 0; k * step < limit; ++k) {
            // Every tenth line uses the base colour; on the cm grid, other lines that are not
            // multiples of 5 are skipped, and the rest use base + 0x101010 (0xE8E8E8 becomes
            // 0xF8F8F8, lighter).
            if (k % 10 == 0) c->Pen()->SetColor(TColor(base));
            else if (FGridType == gtCm && k % 5 != 0) continue;
            else c->Pen()->SetColor(TColor(base + 0x101010));
            // The same offset is used for a vertical and a horizontal line, up to the longer side
            // of the surface.
            const int p = RoundI(k * step);
            c->MoveTo(p, 0);
            c->LineTo(p, h);
            c->MoveTo(0, p);
            c->LineTo(w, p);
        }
        return;
    }
    // No dots are drawn when grid steps are 2 pixels or smaller.
    if (GridX * FScale <= 2 || GridY * FScale <= 2) return;
    // One prepared row of dots stamped at every grid line.
    TBitmap row(w, 1);
    TCanvas* rc = row.Canvas();
    rc->Brush()->SetColor(FColor);
    rc->FillRect(::Rect(0, 0, w, 1));
    const TColor dot = FGridType == gtDialog ? clBlack : TColor(0x808080);
    // The dots are set once on a one-pixel-high row, which is then copied at every horizontal grid
    // line instead of setting each dot.
    for (int k = 0; RoundI(k * GridX * FScale) < w; ++k) rc->SetPixels(RoundI(k * GridX * FScale), 0, dot);
    for (int k = 0; RoundI(k * GridY * FScale) < h; ++k) c->Draw(0, RoundI(k * GridY * FScale), &row);
}

void TfrxDesignerWorkspace::DrawObjects(TCanvas* canvas)
{
    if (!FObjects) return;
    // Children are aligned before any object is drawn, so the drawing shows their aligned
    // positions.
    if (auto* page = DynamicCast<TfrxReportPage>(FPage)) page->AlignChildren();
    for (void* p : *FObjects) {
        auto* c = DynamicCast<TfrxReportComponent>(static_cast<TObject*>(p));
        if (!c) continue;
        // Horizontal bands are pinned to left 0 and vertical bands to top 0 before drawing.
        if (auto* b = DynamicCast<TfrxBand>(c)) {
            if (b->Vertical) Unrestricted(b, [&] { b->SetTop(0); });
            else Unrestricted(b, [&] { b->SetLeft(0); });
        }
        c->SetIsDesigning(true);
        c->Draw(canvas, FScale, FScale, OffsetX, OffsetY);
        DrawDecorations(canvas, c);
    }
    // Handles are left out while the mouse is down.
    if (!FMouseDown) DrawHandles(canvas);
}

void TfrxDesignerWorkspace::DrawDecorations(TCanvas* c, TfrxComponent* obj)
{
    const double s = FScale;
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    auto* band = DynamicCast<TfrxBand>(obj);
    auto* rc = DynamicCast<TfrxReportComponent>(obj);
    if (band && !band->Vertical) {
        // A horizontal band's frame starts one caption height above its top, so the frame encloses
        // the caption strip.
        const int y0 = RoundI((band->Top() - FBandCaptionHeight) * s);
        const int right = RoundI(band->Width() * s);
        c->Pen()->SetColor(TColor(0x808080));
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(0, y0, right, RoundI((band->Top() + band->Height()) * s) + 1);
        auto* data = DynamicCast<TfrxDataBand>(band);
        if (FShowBandCaptions) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(data ? TColor(0xEEBB00) : clBtnFace);
            const TRect strip = ::Rect(1, y0 + 1, right - 1, RoundI(band->Top() * s));
            c->FillRect(strip);
            c->Brush()->SetStyle(bsClear);
            c->Font()->SetName("Tahoma");
            c->Font()->SetSize(std::max(1, RoundI(8 * s)));
            c->Font()->SetColor(clBlack);
            c->Font()->SetStyle({fsBold});
            // The base band name is drawn bold, then ": " and the band's name follow in regular
            // style.
            const std::string base = band->BaseBandName();
            c->TextOut(6, y0 + 2, base);
            const int bw = c->TextWidth(base);
            c->Font()->SetStyle({});
            c->TextOut(6 + bw, y0 + 2, ": " + band->Name());
            std::string right_text;
            // Right-aligned text gives a data band's data set name, or its row count when it has
            // no data set and the count is nonzero, and a group header's condition.
            if (data) {
                if (data->DataSet()) {
                    right_text = data->DataSet()->UserName();
                } else if (data->RowCount() != 0)
                    right_text = std::to_string(data->RowCount());
            } else if (DynamicCast<TfrxGroupHeader>(band))
                right_text = band->Condition;
            if (!right_text.empty()) {
                const int tw = c->TextWidth(right_text);
                c->TextOut(right - 3 - tw, y0 + 3, right_text);
                // The data icon is drawn left of the right-aligned text, only above scale 0.7.
                if (data && s > 0.7) c->Draw(RoundI(band->Width() * s - tw - 20), RoundI(4 * s) + y0, FBandIcon.get());
            }
        }
        if (data && data->Columns > 1) {
            c->Pen()->SetColor(clBlack);
            c->Pen()->SetStyle(psDot);
            c->Brush()->SetStyle(bsClear);
            for (int i = 0; i < data->Columns; ++i) {
                // Column outlines for a multi-column data band: 3 columns 200 wide with gap 10
                // start at 0, 210 and 420.
                const double x = i * (data->ColumnWidth + data->ColumnGap);
                c->Rectangle(RoundI(x * s), RoundI(band->Top() * s), RoundI((x + data->ColumnWidth) * s),
                             RoundI((band->Top() + band->Height()) * s));
            }
            c->Pen()->SetStyle(psSolid);
        }
    } else if (band) {
        // A vertical band keeps its caption strip to the left of its left edge, and the text in
        // the strip is rotated.
        const int x0 = RoundI((band->Left() - FBandCaptionHeight) * s);
        const int bottom = RoundI(band->Height() * s);
        c->Pen()->SetColor(TColor(0x808080));
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(x0, 0, RoundI((band->Left() + band->Width()) * s) + 1, bottom);
        if (FShowBandCaptions) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(DynamicCast<TfrxDataBand>(band) ? TColor(0xEEBB00) : clBtnFace);
            c->FillRect(::Rect(x0 + 1, 1, RoundI(band->Left() * s), bottom));
            c->Brush()->SetStyle(bsClear);
            c->Font()->SetName("Tahoma");
            c->Font()->SetSize(std::max(1, RoundI(8 * s)));
            c->Font()->SetColor(clBlack);
            // Orientation is in tenths of a degree, so 900 runs the text upward. The base name
            // starts lower than the name, so reading upward it comes first; orientation is reset
            // afterwards because the canvas font is shared.
            c->Font()->SetOrientation(900);
            c->Font()->SetStyle({});
            const int nw = c->TextWidth(band->Name());
            c->TextOut(x0 + 2, nw + 4, band->Name());
            c->Font()->SetStyle({fsBold});
            const std::string base = band->BaseBandName() + ": ";
            c->TextOut(x0 + 2, nw + 4 + c->TextWidth(base), base);
            c->Font()->SetOrientation(0);
            c->Font()->SetStyle({});
        }
    } else if (auto* v = DynamicCast<TfrxView>(obj)) {
        // Corner marks are shown only when ShowEdges is set, the object is not a line, and its
        // frame lacks at least one side.
        const bool fullFrame = v->Frame()->Typ.Contains(ftLeft) && v->Frame()->Typ.Contains(ftRight) &&
                               v->Frame()->Typ.Contains(ftTop) && v->Frame()->Typ.Contains(ftBottom);
        if (ShowEdges && !DynamicCast<TfrxCustomLineView>(v) && !fullFrame) {
            const int x = RoundI(v->AbsLeft() * s), y = RoundI(v->AbsTop() * s);
            const int x1 = RoundI((v->AbsLeft() + v->Width()) * s) - 1, y1 = RoundI((v->AbsTop() + v->Height()) * s) - 1;
            c->Pen()->SetColor(clBlack);
            c->Polyline({::Point(x, y + 3), ::Point(x, y), ::Point(x + 4, y)});
            c->Polyline({::Point(x1 - 4, y), ::Point(x1, y), ::Point(x1, y + 3)});
            c->Polyline({::Point(x, y1 - 3), ::Point(x, y1), ::Point(x + 4, y1)});
            c->Polyline({::Point(x1 - 4, y1), ::Point(x1, y1), ::Point(x1, y1 - 3)});
        }
    }
    auto* control = DynamicCast<TfrxDialogControl>(obj);
    // A red marker flags components with any print, data or preview event handler, bands with an
    // after-calc-height handler, and dialog controls with control event handlers.
    const bool hasEvent = rc && (!rc->OnBeforePrint.empty() || !rc->OnAfterPrint.empty() || !rc->OnAfterData.empty() ||
                                 !rc->OnPreviewClick.empty() || (band && !band->OnAfterCalcHeight.empty()) ||
                                 (control && control->HasControlEventHandler()));
    if (hasEvent) {
        int x = RoundI(obj->AbsLeft() * s), y = RoundI(obj->AbsTop() * s);
        // On a horizontal band, the marker moves up into the caption strip.
        if (band && !band->Vertical) y -= RoundI((FBandCaptionHeight - 2) * s);
        c->Pen()->SetColor(clRed);
        // Vertical strokes of 7, 5, 3 and 1 pixels, each one down and one right of the last, form
        // a small triangle.
        const int len[] = {7, 5, 3, 1};
        for (int i = 0; i < 4; ++i) {
            c->MoveTo(x + 2 + i, y + 1 + i);
            c->LineTo(x + 2 + i, y + 1 + i + len[i]);
        }
    }
}

void TfrxDesignerWorkspace::DrawHandles(TCanvas* c)
{
    const int n = SelectionCount();
    if (n == 0) return;
    // The handle size follows the zoom: 3 pixels below 0.7, 7 above 1.7, 5 in between.
    const int size = FScale < 0.7 ? 3 : FScale > 1.7 ? 7 : 5;
    TfrxComponent* anchor = n > 1 ? GroupAnchor() : nullptr;
    c->Brush()->SetStyle(bsSolid);
    const TPenStyle penStyle = c->Pen()->Style();
    const TPenMode penMode = c->Pen()->Mode();
    c->Pen()->SetStyle(psClear);
    // With XOR and no outline, drawing the same handle twice leaves nothing behind.
    c->Pen()->SetMode(pmXor);
    auto handle = [&](double x, double y, TColor col) {
        const int cx = RoundI(x * FScale), cy = RoundI(y * FScale);
        // XOR in the colour: drawing one twice leaves nothing.
        c->Brush()->SetColor(col);
        // The square runs from half the size before the point to half after it, inclusive: size 5
        // at x 100 covers 98..102.
        c->Rectangle(cx - size / 2, cy - size / 2, cx + size / 2 + 1, cy + size / 2 + 1);
    };
    for (int i = 0; i < n; ++i) {
        TfrxComponent* o = Selected(i);
        const double l = o->AbsLeft(), t = o->AbsTop(), w = o->Width(), h = o->Height();
        // Lines get only their two end handles.
        const bool line = DynamicCast<TfrxCustomLineView>(o) != nullptr;
        handle(l, t, clWhite);
        if (!line) {
            handle(l + w, t, clWhite);
            handle(l, t + h, clWhite);
        }
        handle(l + w, t + h, o == anchor ? TColor(0x808000) : clWhite);
        // Edge-midpoint handles appear only when a single object that is not a line is selected.
        if (n == 1 && !line) {
            handle(l + w / 2, t, clWhite);
            handle(l + w / 2, t + h, clWhite);
            handle(l, t + h / 2, clWhite);
            handle(l + w, t + h / 2, clWhite);
        }
    }
    // Pen style and mode are restored for the drawing that follows.
    c->Pen()->SetMode(penMode);
    c->Pen()->SetStyle(penStyle);
}

void TfrxDesignerWorkspace::DrawOverlays(TCanvas* c)
{
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetMode(pmXor);
    // The rubber band is normalised, so a drag up or left draws the same rectangle.
    if (FMode == wmRubberBand && FMouseDown) {
        c->Pen()->SetStyle(psDot);
        c->Pen()->SetColor(clSilver);
        TRect r = FSelectionRect;
        if (r.Left > r.Right) std::swap(r.Left, r.Right);
        if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
        c->Rectangle(r);
    } else if (FInserting && FMode == wmPlaceObject) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(clSilver);
        double l = FInsertion.Left, t = FInsertion.Top, r = l + FInsertion.Width, b = t + FInsertion.Height;
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        c->Rectangle(RoundI(l * FScale), RoundI(t * FScale), RoundI(r * FScale) + 1, RoundI(b * FScale) + 1);
    } else if (FInserting && FMode == wmPlaceLine) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(clSilver);
        const int sx = RoundI(FInsertion.Left * FScale), sy = RoundI(FInsertion.Top * FScale);
        int ex = sx, ey = sy;
        if (FMouseDown) {
            double w = FInsertion.Width, h = FInsertion.Height;
            // With Flags 0, the line being drawn snaps to horizontal or vertical, whichever
            // component is larger: w 30 and h -8 gives a horizontal line.
            if (FInsertion.Flags == 0) {
                if (std::fabs(w) > std::fabs(h)) h = 0;
                else w = 0;
            }
            ex = RoundI((FInsertion.Left + w) * FScale);
            ey = RoundI((FInsertion.Top + h) * FScale);
            c->MoveTo(sx, sy);
            c->LineTo(ex, ey);
        }
        // A 9-pixel cross marks the line's end while dragging, or its start before the press.
        c->MoveTo(ex - 4, ey);
        c->LineTo(ex + 5, ey);
        c->MoveTo(ex, ey - 4);
        c->LineTo(ex, ey + 5);
    }
    // The pen is left in copy mode with a solid style for later drawing.
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
}
