/*
 * Implements the drop-down edit family. The properties keep one button as the drop-down button,
 * and the popup window frames, positions, sizes and lets the user resize its content. The edit
 * creates that window, opens it through a posted show request, routes keys to it and closes it,
 * accepting or not. The combo box fills the popup with a list of items through lookup data and
 * sizes it in whole rows. The popup edit hosts a control it is given, saving that control's
 * parent, bounds and visibility before moving it in and restoring them on close. One file-level
 * record holds the resize in progress, and one global passes the owning edit to a popup built from
 * its class record.
 */
#include "cxDropDownEdit.h"

#include "Overlay.h"
#include "SysUtils.h"
#include "cxEditPaintUtils.h"
#include "cxRegExpr.h"

#include <algorithm>

// ---- properties -------------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties)

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner)
{
    // The index comes from GetDropDownButtonIndex before any button exists, so it names the slot
    // that the default bkDown button, added next inside an update bracket, will take.
    FDropDownButtonIndex = GetDropDownButtonIndex();
    BeginUpdate();
    Buttons()->Add()->SetKind(bkDown);
    EndUpdate(false);
}

TClass TcxCustomDropDownEditProperties::GetEditClass() const { return TcxCustomDropDownEdit::StaticClass(); }

TClass TcxCustomDropDownEditProperties::GetPopupWindowClass() const
{
    return TcxCustomEditPopupWindow::StaticClass();
}

std::unique_ptr<TcxCustomEditViewData> TcxCustomDropDownEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                                       bool AIsInplace)
{
    return std::make_unique<TcxCustomDropDownEditViewData>(this, AStyle, AIsInplace);
}

// Returns null for an index outside the buttons, for example -1 or an index left behind after
// buttons were removed.
TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph() const
{
    if (FDropDownButtonIndex < 0 || FDropDownButtonIndex >= Buttons()->Count()) return nullptr;
    return Buttons()->Items(FDropDownButtonIndex)->Glyph();
}

// Out-of-range indexes are ignored. After a glyph is set the button's kind is brought in line with
// it.
void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* Value)
{
    if (FDropDownButtonIndex < 0 || FDropDownButtonIndex >= Buttons()->Count()) return;
    Buttons()->Items(FDropDownButtonIndex)->SetGlyph(Value);
    UpdateDropDownButtonKind();
}

// The kind follows the glyph. A glyph that is not empty and has a positive width and height makes
// the button bkGlyph. With no such glyph, only a bkGlyph button falls back to bkDown; buttons of
// any other kind keep their kind.
void TcxCustomDropDownEditProperties::UpdateDropDownButtonKind()
{
    if (FDropDownButtonIndex < 0 || FDropDownButtonIndex >= Buttons()->Count()) return;
    TcxEditButton* b = Buttons()->Items(FDropDownButtonIndex);
    TBitmap* g = b->HasGlyph() ? b->Glyph() : nullptr;
    bool assigned = g && !g->Empty() && g->Width() > 0 && g->Height() > 0;
    if (assigned && b->Kind() != bkGlyph) b->SetKind(bkGlyph);
    else if (!assigned && b->Kind() == bkGlyph) b->SetKind(bkDown);
}

// While the kind is being updated, a nested Changed call skips the update and only runs the base
// Changed. The lock is released before any exception is rethrown, and the base Changed runs on
// every call.
void TcxCustomDropDownEditProperties::Changed()
{
    if (!FChangedLocked) {
        FChangedLocked = true;
        try {
            UpdateDropDownButtonKind();
        } catch (...) {
            FChangedLocked = false;
            throw;
        }
        FChangedLocked = false;
    }
    TcxCustomMaskEditProperties::Changed();
}

// Moves the drop-down role to another button. The new button takes the old button's glyph and kind
// bkGlyph, and the old button loses its glyph. All of this happens in one update bracket, so
// listeners see one change. An index outside the buttons is stored as is; ButtonGlyph and
// SetButtonGlyph then do nothing.
void TcxCustomDropDownEditProperties::SetDropDownButtonIndex(int AIndex)
{
    if (AIndex == FDropDownButtonIndex) return;
    cxDropDownEdit::InUpdate(this, [&] {
        TBitmap* old = ButtonGlyph();
        if (AIndex >= 0 && AIndex < Buttons()->Count()) {
            TcxEditButton* b = Buttons()->Items(AIndex);
            b->SetGlyph(old);
            b->SetKind(bkGlyph);
        }
        if (FDropDownButtonIndex >= 0 && FDropDownButtonIndex < Buttons()->Count())
            Buttons()->Items(FDropDownButtonIndex)->SetGlyph(nullptr);
        FDropDownButtonIndex = AIndex;
    });
}

void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment Value)
{
    // These popup setters follow one pattern: an equal value does nothing, and a new one calls
    // Changed.
    if (FPopupAlignment == Value) return;
    FPopupAlignment = Value;
    Changed();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(bool Value)
{
    if (FPopupClientEdge == Value) return;
    FPopupClientEdge = Value;
    Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(bool Value)
{
    if (FPopupSizeable == Value) return;
    FPopupSizeable = Value;
    Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool Value)
{
    if (FPopupSysPanelStyle == Value) return;
    FPopupSysPanelStyle = Value;
    Changed();
}

// Clamps to the minimum height, e.g. with a minimum of 100 a value of 50 becomes 100. Unlike the
// setters above, it does not call Changed.
void TcxCustomDropDownEditProperties::SetPopupHeight(int Value) { FPopupHeight = std::max(Value, FPopupMinHeight); }

// A negative minimum becomes 0. The current height is then applied again so it never stays below
// the new minimum: a height of 80 becomes 100 when the minimum is raised to 100.
void TcxCustomDropDownEditProperties::SetPopupMinHeight(int Value)
{
    FPopupMinHeight = std::max(Value, 0);
    SetPopupHeight(FPopupHeight);
}

// A width of 0 stays 0, and CalculateSize then uses the edit's own width. Negative values become
// 0, and a positive value below the minimum is raised: with a minimum of 100, 50 becomes 100.
void TcxCustomDropDownEditProperties::SetPopupWidth(int Value)
{
    if (Value < 0) Value = 0;
    // The minimum applies only to a positive width.
    if (Value > 0 && Value < FPopupMinWidth) Value = FPopupMinWidth;
    FPopupWidth = Value;
}

// As for the height, the current width is applied again under the new minimum.
void TcxCustomDropDownEditProperties::SetPopupMinWidth(int Value)
{
    FPopupMinWidth = std::max(Value, 0);
    SetPopupWidth(FPopupWidth);
}

// A source that is not drop-down edit properties is passed to the base Assign alone. Otherwise the
// base values, the glyph, the popup settings and the four event handlers are copied inside one
// update bracket.
void TcxCustomDropDownEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomDropDownEditProperties*>(Source);
    if (!s) {
        TcxCustomMaskEditProperties::Assign(Source);
        return;
    }
    cxDropDownEdit::InUpdate(this, [&] {
        TcxCustomMaskEditProperties::Assign(Source);
        SetButtonGlyph(s->ButtonGlyph());
        SetImmediateDropDown(s->ImmediateDropDown());
        SetImmediatePopup(s->ImmediatePopup());
        SetPopupAlignment(s->PopupAlignment());
        SetPopupAutoSize(s->PopupAutoSize());
        SetPopupClientEdge(s->PopupClientEdge());
        // The height is copied before its minimum, and the minimum's setter then applies the
        // stored height again under the new minimum.
        SetPopupHeight(s->PopupHeight());
        SetPopupMinHeight(s->PopupMinHeight());
        // The width's minimum is copied before the width, so the width is clamped by the source's
        // minimum.
        SetPopupMinWidth(s->PopupMinWidth());
        SetPopupSizeable(s->PopupSizeable());
        SetPopupSysPanelStyle(s->PopupSysPanelStyle());
        SetPopupWidth(s->PopupWidth());
        OnCloseQuery = s->OnCloseQuery;
        OnCloseUp = s->OnCloseUp;
        OnInitPopup = s->OnInitPopup;
        OnPopup = s->OnPopup;
    });
}

// ---- view data ---------------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData)
QZ_CLASS_IMPL(TcxCustomDropDownEditData, TcxCustomEditData)

bool TcxCustomDropDownEditViewData::CanPressButton(TcxCustomEditViewInfo* AViewInfo, int AIndex)
{
    // While the pointer is over the edit and its popup is open, the drop-down button cannot be
    // pressed. DoButtonDown likewise does not reopen the popup in that state.
    auto* p = dynamic_cast<TcxCustomDropDownEditProperties*>(Properties());
    if (IsHotAndPopup && p && AViewInfo && AIndex >= 0 && AIndex < AViewInfo->ButtonCount() &&
        AViewInfo->Button(AIndex)->ButtonIndex == p->GetDropDownButtonIndex())
        return false;
    return TcxCustomTextEditViewData::CanPressButton(AViewInfo, AIndex);
}

void TcxCustomDropDownEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                              int AButton, TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                              bool AIsMouseEvent)
{
    // The base result is extended with the popup state, which InitializeViewData copied into the
    // view data.
    TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
    if (!vi) return;
    vi->PopupOpen = IsPopupOpen;
    auto* p = static_cast<TcxCustomTextEditProperties*>(Properties());
    // A fixed list shows its text selected while it has the focus, as a
    // platform drop-down list does.
    vi->TextHighlighted = !IsInplace() && p->GetEditingStyle() == tesFixedList && Focused && !IsPopupOpen &&
                          !vi->Transparent && !(HasLookupSelection && p->IncrementalSelection());
}

// ---- popup controls' look-and-feel --------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxEditPopupControlLookAndFeel, TcxLookAndFeel)

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit)
    : TcxLookAndFeel(nullptr), FEdit(AEdit)
{
}

// Maps a button style to a look-and-feel kind: the flat styles give lfFlat, ultra-flat gives
// lfUltraFlat and anything else gives lfStandard.
TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::KindOfButtonStyle(TcxEditButtonStyle AStyle)
{
    switch (AStyle) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    default: return lfStandard;
    }
}

// An in-place edit uses its style's look-and-feel. A standalone edit takes the kind from its first
// button's style, and with no view info or no buttons it uses lfStandard.
TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::GetEffectiveKind() const
{
    if (!FEdit) return lfStandard;
    if (FEdit->IsInplace()) return FEdit->Style()->LookAndFeel()->Kind();
    TcxCustomEditViewInfo* vi = FEdit->EditViewInfo();
    if (!vi || vi->ButtonCount() == 0) return lfStandard;
    return KindOfButtonStyle(vi->Button(0)->ButtonStyle);
}

bool TcxEditPopupControlLookAndFeel::GetEffectiveNativeStyle() const
{
    return FEdit && FEdit->EditViewInfo() && FEdit->EditViewInfo()->Native;
}

// Compares the effective kind and native style with the values seen last time and notifies only
// the ones that changed. The edit's handler, set in its constructor, then runs
// PopupControlsLookAndFeelChanged. RefreshContainer calls this on each refresh.
void TcxEditPopupControlLookAndFeel::Refresh()
{
    TcxLookAndFeelKind k = GetEffectiveKind();
    bool n = GetEffectiveNativeStyle();
    TcxLookAndFeelValues changed;
    if (k != FLastKind) changed.Include(lfvKind);
    if (n != FLastNativeStyle) changed.Include(lfvNativeStyle);
    FLastKind = k;
    FLastNativeStyle = n;
    if (!changed.Empty()) NotifyChanged(changed);
}

// ---- popup window view info ------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)

int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight()
{
    // MinSysPanelHeight raises the routine's panel height; 0 or less leaves it unchanged.
    int h = cxEditUtils::GetPopupWindowSysPanelHeight(Layout);
    return MinSysPanelHeight > 0 ? std::max(h, MinSysPanelHeight) : h;
}

// Adds to the border extent whatever the panel gains over the routine's height. Example: a routine
// height of 16 and a minimum of 20 give 4 more pixels, at the bottom for grip corners 2 and 3 and
// at the top for corners 0 and 1.
TRect TcxCustomEditPopupWindowViewInfo::GetClientExtent()
{
    TcxPopupWindowLayout l = Layout;
    TRect e = cxEditUtils::GetPopupWindowBorderExtent(l);
    if (l.SysPanel) {
        // A taller panel than the routine's minimum.
        int extra = GetSysPanelHeight() - l.SysPanelHeight;
        if (l.SizeGripCorner >= 2) e.Bottom += extra;
        else e.Top += extra;
    }
    return e;
}

// The routine lays out the frame within the outer rectangle. A taller panel then pushes the client
// rectangle in from the border extent, and the panel rectangle grows toward the client: upward
// when it sits at the bottom (corners 2 and 3) and downward when it sits at the top.
void TcxCustomEditPopupWindowViewInfo::Calculate()
{
    Layout.Bounds = OuterRect;
    cxEditUtils::CalculatePopupWindowViewInfo(Layout);
    if (Layout.SysPanel) {
        int extra = GetSysPanelHeight() - Layout.SysPanelHeight;
        if (extra > 0) {
            // The panel grows away from the grip's edge, into the client.
            Layout.SysPanelHeight += extra;
            TRect e = GetClientExtent();
            TRect whole{0, 0, OuterRect.Width(), OuterRect.Height()};
            Layout.ClientRect = TRect{e.Left, e.Top, whole.Right - e.Right, whole.Bottom - e.Bottom};
            if (Layout.SizeGripCorner >= 2) Layout.SysPanelRect.Top -= extra;
            else Layout.SysPanelRect.Bottom += extra;
        }
    }
    // Content and inner rectangles are both the client rectangle, since the popup draws nothing
    // inside its frame.
    ContentRect = Layout.ClientRect;
    InnerRect = Layout.ClientRect;
}

void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R)
{
    cxEditUtils::DrawPopupWindowBorder(ACanvas, Layout, R);
}

void TcxCustomEditPopupWindowViewInfo::Paint(TcxCanvas* ACanvas)
{
    cxEditUtils::DrawPopupWindowFrame(ACanvas, Layout);
}

// Reports the sizing direction as -1, 0 or 1 on each axis. The result is false when the window is
// not sizeable, the point lies outside it, or the point is inside the sizing region. The grip
// sizes toward its own corner on both axes. In the border band only the edges on the grip's sides
// size: with corner 3 (bottom right), a point within SizingOffset of the right edge gives AHorz 1,
// while a point near the left edge returns true with 0 and 0, which MouseDown ignores.
bool TcxCustomEditPopupWindowViewInfo::GetSizingHitTest(int X, int Y, int& AHorz, int& AVert)
{
    AHorz = AVert = 0;
    if (!Layout.Sizeable) return false;
    TRect whole{0, 0, OuterRect.Width(), OuterRect.Height()};
    if (!PtInRect(whole, TPoint{X, Y})) return false;
    const int corner = Layout.SizeGripCorner;
    // Corners 1 and 3 are on the right; corners 2 and 3 are at the bottom.
    const bool right = corner == 1 || corner == 3, bottom = corner >= 2;
    const TRect& grip = Layout.SizeGripSizingRect;
    if (!IsRectEmpty(grip) && PtInRect(grip, TPoint{X, Y})) {
        AHorz = right ? 1 : -1;
        AVert = bottom ? 1 : -1;
        return true;
    }
    if (PtInRect(Layout.SizingRegionBounds, TPoint{X, Y})) return false;
    // The border band: only the edges on the grip's sides size.
    const TRect& s = Layout.SizingRegionBounds;
    const int off = Layout.SizingOffset;
    if (!right && X < s.Left + off) AHorz = -1;
    if (right && X >= s.Right - off) AHorz = 1;
    if (!bottom && Y < s.Top + off) AVert = -1;
    if (bottom && Y >= s.Bottom - off) AVert = 1;
    return true;
}

// ---- popup window ---------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomEditPopupWindow, TcxCustomPopupWindow)

namespace {

// The edit a popup window made from its class record belongs to.
TcxCustomDropDownEdit* GCreatingPopupFor = nullptr;

// One popup is resized at a time.
struct TSizingState {
    bool Resizing = false;
    TcxCustomEditPopupWindow* Window = nullptr;
    // GrabX and GrabY are the pointer's distances from the moving edges, so the edge keeps its
    // offset from the pointer during the drag.
    int GrabX = 0, GrabY = 0;
    // The edge directions from GetSizingHitTest: -1 moves the left or top edge, 1 the right or
    // bottom one.
    int Horz = 0, Vert = 0;
    // The outline currently drawn on the screen and whether it is visible, so it can be erased by
    // drawing it again.
    TRect Frame;
    bool FrameShown = false;
    int FrameWidth = 2;
};
TSizingState GSizing;

// Draws AWidth nested focus rectangles, each inset by one pixel. EraseSizeFrame erases by drawing
// the same rectangles again, so this drawing must toggle the pixels it touches.
void DrawSizeFrame(const TRect& R, int AWidth)
{
    TRect r = R;
    for (int i = 0; i < AWidth; ++i) {
        ScreenOverlay()->DrawFocusRect(r);
        InflateRect(r, -1, -1);
    }
}

// Only a shown frame is erased, so a double call cannot draw it back.
void EraseSizeFrame()
{
    if (!GSizing.FrameShown) return;
    DrawSizeFrame(GSizing.Frame, GSizing.FrameWidth);
    GSizing.FrameShown = false;
}

// Erasing the previous outline first keeps at most one outline on the screen.
void ShowSizeFrame(const TRect& R, int AWidth)
{
    EraseSizeFrame();
    GSizing.Frame = R;
    GSizing.FrameWidth = AWidth;
    DrawSizeFrame(R, AWidth);
    GSizing.FrameShown = true;
}

}  // namespace

// An empty rectangle while no outline is shown.
TRect TcxCustomEditPopupWindow::SizingFrame() { return GSizing.FrameShown ? GSizing.Frame : TRect{}; }
bool TcxCustomEditPopupWindow::IsResizing() { return GSizing.Resizing; }

// A window built from its class record gets a null owner; the owner then comes from
// GCreatingPopupFor, which CreatePopupWindow sets around that call.
TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TWinControl* AOwnerControl)
    : TcxCustomPopupWindow(AOwnerControl ? AOwnerControl : GCreatingPopupFor)
{
    FViewInfo = std::make_unique<TcxCustomEditPopupWindowViewInfo>();
    FViewInfo->Layout.BorderStyle = epbsDefault;
    FViewInfo->Layout.CloseButtonState = cxbsNormal;
    // The edit's popup closes by its own events; no loop of its own.
    Modal = false;
}

// A window destroyed in the middle of a drag erases its outline and resets the shared state, so no
// pointer to it remains.
TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow()
{
    if (GSizing.Window == this) {
        EraseSizeFrame();
        GSizing = TSizingState{};
    }
}

// The layout and the minimum panel height are carried over, so settings made through the old view
// info survive the replacement.
void TcxCustomEditPopupWindow::ReplaceViewInfo(std::unique_ptr<TcxCustomEditPopupWindowViewInfo> AViewInfo)
{
    AViewInfo->Layout = FViewInfo->Layout;
    AViewInfo->MinSysPanelHeight = FViewInfo->MinSysPanelHeight;
    FViewInfo = std::move(AViewInfo);
}

// Null when the owner is not a drop-down edit.
TcxCustomDropDownEdit* TcxCustomEditPopupWindow::Edit() const
{
    return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}

void TcxCustomEditPopupWindow::SetBorderStyle(TcxEditPopupBorderStyle Value)
{
    FViewInfo->Layout.BorderStyle = Value;
}

void TcxCustomEditPopupWindow::SetClientEdge(bool Value)
{
    FViewInfo->Layout.ClientEdge = Value;
}

void TcxCustomEditPopupWindow::SetCloseButton(bool Value)
{
    FViewInfo->Layout.CloseButton = Value;
}

// Kept apart from the layout because CalculateViewInfo recomputes Layout.Native from this flag or
// the popup controls' look-and-feel.
void TcxCustomEditPopupWindow::SetNativeStyle(bool Value)
{
    FNativeStyle = Value;
    FViewInfo->Layout.Native = Value;
}

void TcxCustomEditPopupWindow::SetShadow(bool Value)
{
    FViewInfo->Layout.Shadow = Value;
}

void TcxCustomEditPopupWindow::SetSizeable(bool Value)
{
    FViewInfo->Layout.Sizeable = Value;
}

void TcxCustomEditPopupWindow::SetSysPanelStyle(bool Value)
{
    FViewInfo->Layout.SysPanel = Value;
}

// The edit's frame without its shadow, in screen coordinates; an empty rectangle when the window
// has no edit.
TRect TcxCustomEditPopupWindow::OwnerScreenBounds() const
{
    TcxCustomDropDownEdit* e = Edit();
    if (!e) return TRect{};
    TRect r = e->GetOwnerBounds();
    TPoint a = e->ClientToScreen(r.TopLeft()), b = e->ClientToScreen(r.BottomRight());
    return TRect{a.X, a.Y, b.X, b.Y};
}

// The border extents, plus room along the panel for the close button, the grip and a gap when the
// window is sizeable and has a panel. Example: a panel 20 high adds 16 + 18 + 10 = 44 pixels of
// width.
TSize TcxCustomEditPopupWindow::GetMinSize()
{
    TRect e = FViewInfo->GetClientExtent();
    TSize s{e.Left + e.Right, e.Top + e.Bottom};
    if (FViewInfo->Layout.Sizeable && FViewInfo->Layout.SysPanel) {
        int h = FViewInfo->GetSysPanelHeight();
        // The close button, the grip and some room between them.
        s.cx += (h - 4) + (h - 2) + 10;
    }
    return s;
}

// The grip corner is reset to 3 so the extents are measured the same way each time;
// CalculatePosition sets the real corner afterwards. Width: with AutoSize the preferred client
// width plus the extents, otherwise PopupWidth, or the edit's width when PopupWidth is 0. Height:
// with AutoSize the preferred client height plus the extents, otherwise PopupHeight if positive,
// else the larger of MinHeight and the minimum size. The minimums count only for a sizeable
// window, and the result is never below GetMinSize.
void TcxCustomEditPopupWindow::CalculateSize()
{
    FViewInfo->Layout.SizeGripCorner = 3;
    if (TcxCustomDropDownEdit* e = Edit()) {
        AnchorParent = e;
        AnchorBounds = e->GetOwnerBounds();
    }
    const TSize minSize = GetMinSize();
    const TRect ext = FViewInfo->GetClientExtent();
    TSize pref{0, 0};
    if (TcxCustomDropDownEdit* e = Edit()) e->GetPopupWindowClientPreferredSize(pref);
    int w, h;
    if (AutoSize) w = pref.cx + ext.Left + ext.Right;
    else w = PopupWidth != 0 ? PopupWidth : AnchorBounds.Width();
    if (FViewInfo->Layout.Sizeable && MinWidth > 0) w = std::max(w, MinWidth);
    if (AutoSize) h = pref.cy + ext.Top + ext.Bottom;
    else h = PopupHeight > 0 ? PopupHeight : std::max(MinHeight, minSize.cy);
    if (FViewInfo->Layout.Sizeable && MinHeight > 0) h = std::max(h, MinHeight);
    SetBounds(Left(), Top(), std::max(w, minSize.cx), std::max(h, minSize.cy));
}

// After the base places the window, decides which corner gets the grip. The popup is below when
// its top is under the edit's top. Its grip is on the right when the popup grows away from the
// edit toward the right, or when the edit touches the work area's left edge. For centered
// alignment the grip goes to the side with more room beside the edit. Below and right gives corner
// 3.
void TcxCustomEditPopupWindow::CalculatePosition(TPoint& P)
{
    TcxPopupWindow::CalculatePosition(P);
    const TRect owner = OwnerScreenBounds();
    const TRect work = cxControls::GetDesktopWorkArea(owner.TopLeft());
    const bool below = P.Y > owner.Top;
    bool right;
    switch (HorzAlignment) {
    case phaLeft: right = P.X == owner.Left || owner.Left <= work.Left; break;
    case phaRight: right = owner.Left <= work.Left || P.X + Width() != owner.Right; break;
    default: right = owner.Left <= work.Left || work.Right - owner.Right >= owner.Left - work.Left; break;
    }
    FViewInfo->Layout.SizeGripCorner = (below ? 2 : 0) + (right ? 1 : 0);
    // Above the edit the shadow would fall on it: the popup comes down over
    // the shadow's strip, which the region then leaves out.
    if (FViewInfo->Layout.Shadow && !below) P.Y += 3;
}

// The view info is laid out for the current size. Native drawing applies when the window's own
// flag says so or when the popup controls' look-and-feel is native.
void TcxCustomEditPopupWindow::CalculateViewInfo()
{
    FViewInfo->OuterRect = TRect{0, 0, Width(), Height()};
    FViewInfo->Calculate();
    if (TcxCustomDropDownEdit* e = Edit()) {
        TcxLookAndFeel* lf = e->PopupControlsLookAndFeel();
        FViewInfo->Layout.Native = FNativeStyle || (lf && lf->GetEffectiveNativeStyle());
    }
}

// The anchor is refreshed and the layout recalculated before the edit places its children in the
// new client rectangle; the window is then repainted.
void TcxCustomEditPopupWindow::UpdateLayout()
{
    if (TcxCustomDropDownEdit* e = Edit()) {
        AnchorParent = e;
        AnchorBounds = e->GetOwnerBounds();
    }
    CalculateViewInfo();
    if (TcxCustomDropDownEdit* e = Edit()) e->PositionPopupWindowChildren(FViewInfo->Layout.ClientRect);
    Invalidate();
}

// Aligned children, such as a popup control set to alClient, fill the area inside the frame.
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& Rect)
{
    TRect e = FViewInfo->GetClientExtent();
    Rect = TRect{e.Left, e.Top, Width() - e.Right, Height() - e.Bottom};
}

// The client area is filled with the window's color before the frame is drawn around it.
void TcxCustomEditPopupWindow::Paint()
{
    FViewInfo->OuterRect = TRect{0, 0, Width(), Height()};
    cxCanvas()->FillRect(FViewInfo->Layout.ClientRect, Color());
    FViewInfo->Paint(cxCanvas());
}

// The region needs a window handle, so before the handle exists only the base runs;
// UpdatePopupWindow sets the region once the handle exists.
void TcxCustomEditPopupWindow::Resize()
{
    TcxCustomPopupWindow::Resize();
    if (HandleAllocated()) {
        CalculateViewInfo();
        cxEditUtils::SetPopupWindowRegion(this);
    }
}

// Only a sizeable window is constrained, and only when the size changes. The new size is raised to
// the minimum size and to MinWidth and MinHeight. A visual lookup list may then snap the client
// size, e.g. to whole rows. If the list refuses, the current size is kept.
bool TcxCustomEditPopupWindow::CanResize(int& NewWidth, int& NewHeight)
{
    bool result = TcxCustomPopupWindow::CanResize(NewWidth, NewHeight);
    if (!FViewInfo->Layout.Sizeable || (NewWidth == Width() && NewHeight == Height())) return result;
    TSize m = GetMinSize();
    if (MinWidth > 0) m.cx = std::max(m.cx, MinWidth);
    if (MinHeight > 0) m.cy = std::max(m.cy, MinHeight);
    NewWidth = std::max(NewWidth, m.cx);
    NewHeight = std::max(NewHeight, m.cy);
    if (NewWidth == Width() && NewHeight == Height()) return true;
    TcxCustomDropDownEdit* e = Edit();
    // Without a visual list in use, the clamped size is accepted as it is.
    if (!e || !e->Properties()->UseLookupData() || !e->Properties()->IsLookupDataVisual()) return true;
    TcxCustomTextEditLookupData* d = e->LookupData();
    if (!d || !d->GetList()) return true;
    TRect ext = FViewInfo->GetClientExtent();
    TSize client{NewWidth - ext.Left - ext.Right, NewHeight - ext.Top - ext.Bottom};
    if (d->CanResizeList(client)) {
        NewWidth = std::max(client.cx + ext.Left + ext.Right, m.cx);
        NewHeight = std::max(client.cy + ext.Top + ext.Bottom, m.cy);
    } else {
        NewWidth = Width();
        NewHeight = Height();
    }
    return true;
}

// The outline is erased before the window closes so it is not left on the screen; DoClosed then
// resets the shared drag state.
void TcxCustomEditPopupWindow::DoClosing()
{
    if (GSizing.Window == this) EraseSizeFrame();
    TcxCustomPopupWindow::DoClosing();
}

void TcxCustomEditPopupWindow::DoClosed()
{
    if (GSizing.Window == this) {
        EraseSizeFrame();
        GSizing = TSizingState{};
    }
    TcxCustomPopupWindow::DoClosed();
}

// Delivers the character to whichever control inside the popup has the focus.
void TcxCustomEditPopupWindow::ForwardChar(char32_t ACh)
{
    HWND f = GetFocus();
    if (f) SendMessage(f, WM_CHAR, WPARAM(ACh), 0);
}

// The edit posts DXM_FORWARDCHAR, so the popup may have closed by the time it arrives; a closed
// popup drops the character.
void TcxCustomEditPopupWindow::WndProc(TMessage& Message)
{
    if (Message.Msg == DXM_FORWARDCHAR) {
        if (IsPoppedUp()) ForwardChar(char32_t(Message.WParam));
        return;
    }
    TcxCustomPopupWindow::WndProc(Message);
}

// While open, Escape closes without accepting, unless the mouse is captured for a drag or a
// close-button press. Alt+Up, Alt+Down and F4 close and accept. Key is zeroed so nothing else
// handles the key.
void TcxCustomEditPopupWindow::KeyDown(WORD& Key, TShiftState Shift)
{
    TcxCustomDropDownEdit* e = Edit();
    if (e && IsPoppedUp()) {
        const bool alt = Shift.Contains(ssAlt);
        if (Key == VK_ESCAPE && !alt && !MouseCapture()) {
            Key = 0;
            e->CloseUp(false);
            return;
        }
        if ((alt && (Key == VK_UP || Key == VK_DOWN)) || (Key == VK_F4 && !alt)) {
            Key = 0;
            e->CloseUp(true);
            return;
        }
    }
    TcxCustomPopupWindow::KeyDown(Key, Shift);
}

// Only the close button's rectangle is repainted.
void TcxCustomEditPopupWindow::SetCloseButtonState(TcxButtonState AState)
{
    if (FViewInfo->Layout.CloseButtonState == AState) return;
    FViewInfo->Layout.CloseButtonState = AState;
    if (HandleAllocated()) ::InvalidateRect(Handle(), &FViewInfo->Layout.CloseButtonRect, false);
}

void TcxCustomEditPopupWindow::SetSizingCursor(int AHorz, int AVert)
{
    SetCursor(cxDropDownEdit::SizingCursor(AHorz, AVert));
}

// A left press on the close button captures the mouse and shows it pressed; MouseUp decides
// whether to close. A press on a sizing edge starts a drag: for a left or top edge the grab is the
// pointer's offset from that edge, for a right or bottom edge its distance to the far edge.
// Example: on a window 200 wide, a press at X 195 on the right edge gives GrabX 5.
void TcxCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxCustomPopupWindow::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const TcxPopupWindowLayout& l = FViewInfo->Layout;
    if (l.CloseButton && l.SysPanel && PtInRect(l.CloseButtonRect, TPoint{X, Y})) {
        SetMouseCapture(true);
        SetCloseButtonState(cxbsPressed);
        return;
    }
    int h = 0, v = 0;
    // A hit with no direction, such as the border opposite the grip, starts no drag.
    if (!FViewInfo->GetSizingHitTest(X, Y, h, v) || (h == 0 && v == 0)) return;
    SetMouseCapture(true);
    GSizing = TSizingState{};
    GSizing.Resizing = true;
    GSizing.Window = this;
    GSizing.Horz = h;
    GSizing.Vert = v;
    GSizing.GrabX = h < 0 ? X : Width() - X;
    GSizing.GrabY = v < 0 ? Y : Height() - Y;
    // The outline is as wide as the border but at least 2 pixels, and it leaves out the 3-pixel
    // shadow.
    int w = std::max(2, cxEditUtils::GetPopupWindowBorderWidth(l, false));
    TRect b = BoundsRect();
    if (FViewInfo->Layout.Shadow) {
        b.Right -= 3;
        b.Bottom -= 3;
    }
    ShowSizeFrame(b, w);
}

// During a drag only an outline moves; MouseUp applies the new bounds. Left and top edges follow
// the pointer minus the grab offset, right and bottom edges follow it plus the offset. Example: a
// window from 100 to 300 with GrabX 5 and the pointer at screen X 320 gives a right edge of 325
// and a width of 225.
void TcxCustomEditPopupWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxCustomPopupWindow::MouseMove(Shift, X, Y);
    const TcxPopupWindowLayout& l = FViewInfo->Layout;
    if (GSizing.Resizing && GSizing.Window == this) {
        const TRect cur = BoundsRect();
        TPoint sp = ClientToScreen(TPoint{X, Y});
        int left = cur.Left, top = cur.Top, right = cur.Right, bottom = cur.Bottom;
        const bool inside = PtInRect(TRect{0, 0, Width(), Height()}, TPoint{X, Y});
        // With a panel and the pointer still inside the window but outside the grip, a right or
        // bottom edge moves only when that shrinks the window.
        const bool gripOnly = l.SysPanel && inside;
        const bool inGrip = PtInRect(l.SizeGripSizingRect, TPoint{X, Y});
        if (GSizing.Horz < 0) left = sp.X - GSizing.GrabX;
        if (GSizing.Horz > 0 && (!gripOnly || inGrip || sp.X - cur.Left + GSizing.GrabX < Width()))
            right = sp.X + GSizing.GrabX;
        if (GSizing.Vert < 0) top = sp.Y - GSizing.GrabY;
        if (GSizing.Vert > 0 && (!gripOnly || inGrip || sp.Y - cur.Top + GSizing.GrabY < Height()))
            bottom = sp.Y + GSizing.GrabY;
        int w = right - left, h = bottom - top;
        // The size is clamped like a real resize, so the outline never shows a size the window
        // would refuse.
        CanResize(w, h);
        // When the clamped size equals the window and the outline already shows it, nothing is
        // redrawn.
        if (w == Width() && h == Height() && GSizing.FrameShown) {
            TRect f = GSizing.Frame;
            if (f.Width() + (FViewInfo->Layout.Shadow ? 3 : 0) == w && f.Height() + (FViewInfo->Layout.Shadow ? 3 : 0) == h) return;
        }
        // Anchored on the side opposite the grip.
        TRect r = GSizing.Horz < 0 ? TRect{cur.Right - w, 0, cur.Right, 0} : TRect{cur.Left, 0, cur.Left + w, 0};
        if (GSizing.Vert < 0) {
            r.Top = cur.Bottom - h;
            r.Bottom = cur.Bottom;
        } else {
            r.Top = cur.Top;
            r.Bottom = cur.Top + h;
        }
        // The popup keeps at least one pixel over the edit's horizontal span, and then it is
        // clipped to the edit's work area.
        const TRect owner = OwnerScreenBounds();
        // It stays over the edit's horizontal span.
        if (r.Left > owner.Right - 1) OffsetRect(r, owner.Right - 1 - r.Left, 0);
        if (r.Right < owner.Left + 1) OffsetRect(r, owner.Left + 1 - r.Right, 0);
        r = cxDropDownEdit::ClipToWorkArea(r, owner);
        TRect frame = r;
        if (FViewInfo->Layout.Shadow) {
            frame.Right -= 3;
            frame.Bottom -= 3;
        }
        // An outline differing from the window marks the popup as sized by the user, so its size
        // is kept when it closes.
        if (r != cur) {
            if (TcxCustomDropDownEdit* e = Edit()) e->SetPopupSizedByUser(true);
            ShowSizeFrame(frame, GSizing.FrameWidth);
        }
        return;
    }
    // Hover states of the close button: while it is pressed or the mouse is captured, leaving it
    // turns it hot. With no mouse button down it is hot under the pointer and normal elsewhere.
    if (l.CloseButton && l.SysPanel) {
        bool over = PtInRect(l.CloseButtonRect, TPoint{X, Y});
        if (l.CloseButtonState == cxbsPressed || MouseCapture()) {
            if (MouseCapture() && l.CloseButtonState != cxbsNormal && !over) SetCloseButtonState(cxbsHot);
        } else if (!Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle)) {
            SetCloseButtonState(over ? cxbsHot : cxbsNormal);
        }
    }
    // The cursor shows the sizing direction under the pointer, or the default cursor.
    int h = 0, v = 0;
    if (FViewInfo->GetSizingHitTest(X, Y, h, v)) SetSizingCursor(h, v);
    else SetSizingCursor(0, 0);
}

// Ending a drag applies the last outline, widened again by the shadow, as the window's bounds and
// lays the window out. The cursor is then updated for the pointer's current position.
void TcxCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (GSizing.Resizing && GSizing.Window == this) {
        SetMouseCapture(false);
        TRect f = GSizing.Frame;
        bool shown = GSizing.FrameShown;
        EraseSizeFrame();
        GSizing = TSizingState{};
        if (shown) {
            if (FViewInfo->Layout.Shadow) {
                f.Right += 3;
                f.Bottom += 3;
            }
            if (f != BoundsRect()) SetBounds(f.Left, f.Top, f.Width(), f.Height());
        }
        UpdateLayout();
        int h = 0, v = 0;
        SetSizingCursor(FViewInfo->GetSizingHitTest(X, Y, h, v) ? h : 0, v);
        return;
    }
    const TcxPopupWindowLayout& l = FViewInfo->Layout;
    // A release over the pressed close button closes the popup unless OnCloseQuery refuses. alive
    // tells whether the window still exists after the handler and CloseUp, before its button state
    // is touched.
    if (l.CloseButton && l.SysPanel && l.CloseButtonState == cxbsPressed) {
        SetMouseCapture(false);
        if (PtInRect(l.CloseButtonRect, TPoint{X, Y})) {
            bool canClose = true;
            if (OnCloseQuery) OnCloseQuery(this, canClose);
            TWeakRef<TcxCustomEditPopupWindow> alive(this);
            if (canClose)
                if (TcxCustomDropDownEdit* e = Edit()) e->CloseUp(false);
            if (alive) SetCloseButtonState(IsPoppedUp() ? cxbsHot : cxbsNormal);
        } else {
            SetCloseButtonState(cxbsNormal);
        }
    }
}

// Leaving the window clears the hot close button, and the sizing cursor unless a drag is in
// progress.
void TcxCustomEditPopupWindow::MouseLeave(TControl* AControl)
{
    TcxCustomPopupWindow::MouseLeave(AControl);
    if (FViewInfo->Layout.CloseButtonState == cxbsHot) SetCloseButtonState(cxbsNormal);
    if (!GSizing.Resizing) SetSizingCursor(0, 0);
}

// ---- routines ---------------------------------------------------------------------------------------------

namespace cxDropDownEdit {

// EndUpdate runs whether or not the action throws, and the exception is then rethrown.
void InUpdate(TcxCustomEditProperties* AProperties, const std::function<void()>& AAction)
{
    AProperties->BeginUpdate();
    try {
        AAction();
    } catch (...) {
        AProperties->EndUpdate();
        throw;
    }
    AProperties->EndUpdate();
}

// Each side is clipped on its own, so a rectangle larger than the work area shrinks: a bottom of
// 1100 in a work area ending at 1080 becomes 1080.
TRect ClipToWorkArea(const TRect& R, const TRect& AOwner)
{
    const TRect work = cxControls::GetDesktopWorkArea(AOwner.TopLeft());
    TRect r = R;
    if (r.Left < work.Left) r.Left = work.Left;
    if (r.Right > work.Right) r.Right = work.Right;
    if (r.Top < work.Top) r.Top = work.Top;
    if (r.Bottom > work.Bottom) r.Bottom = work.Bottom;
    return r;
}

// Equal signs, such as (1, 1) for bottom-right or (-1, -1) for top-left, give the NW-SE cursor;
// opposite signs give the NE-SW one.
TCursor SizingCursor(int AHorz, int AVert)
{
    if (AHorz != 0 && AVert != 0) return AHorz == AVert ? crSizeNWSE : crSizeNESW;
    if (AHorz != 0) return crSizeWE;
    if (AVert != 0) return crSizeNS;
    return crDefault;
}

}  // namespace cxDropDownEdit

namespace cxEditUtils {

// A window with a non-native shadow gets a region made of its body, 3 pixels short of the right
// and bottom, joined with the shadow offset 3 pixels in. Example for 200 by 100: the body spans
// 0..197 by 0..97 and the shadow spans 3..200 by 3..100, so the 3-pixel squares at the top right
// and the bottom left stay outside the window.
void SetPopupWindowRegion(TcxCustomEditPopupWindow* AWindow)
{
    if (!AWindow || !AWindow->HandleAllocated()) return;
    const int w = AWindow->Width(), h = AWindow->Height();
    HRGN rgn = CreateRectRgn(0, 0, w, h);
    if (AWindow->Shadow() && !AWindow->NativeStyle()) {
        // The window less its shadow's width, plus the shadow 3 pixels in.
        HRGN body = CreateRectRgn(0, 0, w - 3, h - 3);
        HRGN shadow = CreateRectRgn(3, 3, w, h);
        CombineRgn(rgn, body, shadow, RGN_OR);
        DeleteObject(body);
        DeleteObject(shadow);
        // Grip corners 0 and 1 mean the popup opened above the edit, where CalculatePosition moved
        // it 3 pixels down. The bottom strip over the edit's span is cut out so the edit is not
        // covered.
        if (AWindow->SizeGripCorner() < 2) {
            // Above the edit: the shadow's bottom strip would lie on the edit.
            TRect owner = AWindow->OwnerScreenBounds();
            int left = owner.Left - AWindow->Left();
            HRGN cut = CreateRectRgn(left, h - 3, left + owner.Width() - 3, h);
            CombineRgn(rgn, rgn, cut, RGN_DIFF);
            DeleteObject(cut);
        }
    }
    // After SetWindowRgn succeeds the system owns the region, so it is not deleted here.
    SetWindowRgn(AWindow->Handle(), rgn, true);
}

}  // namespace cxEditUtils

// ---- the edit -------------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomDropDownEdit, TcxCustomMaskEdit)

TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* AOwner, bool AIsInplace)
    : TcxCustomMaskEdit(AOwner, AIsInplace)
{
    // The look-and-feel reports its changes to the edit. PropertiesChanged is called last so the
    // lookup handler and the popup state are set up for the properties this class made.
    InitializeEdit();
    FPopupControlsLookAndFeel = std::make_unique<TcxEditPopupControlLookAndFeel>(this);
    FPopupControlsLookAndFeel->AfterConstruction();
    FPopupControlsLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) {
        PopupControlsLookAndFeelChanged();
    };
    PropertiesChanged(ActiveProperties());
}

// The handlers are cleared before the popup is closed, so closing it does not call back into the
// edit being destroyed.
TcxCustomDropDownEdit::~TcxCustomDropDownEdit()
{
    if (FPopupWindow) {
        FPopupWindow->OnClosed = nullptr;
        FPopupWindow->OnClosing = nullptr;
        FPopupWindow->OnShowed = nullptr;
        FPopupWindow->OnShowing = nullptr;
        FPopupWindow->OnCloseQuery = nullptr;
        FPopupWindow->ClosePopup(false);
    }
    FPopupWindow.reset();
    FPopupControlsLookAndFeel.reset();
}

// Lookup data is taken down while the edit is still whole.
void TcxCustomDropDownEdit::BeforeDestruction()
{
    if (TcxCustomTextEditLookupData* d = Properties() && Properties()->UseLookupData() ? LookupData() : nullptr)
        d->Deinitialize();
    TcxCustomMaskEdit::BeforeDestruction();
}

// GCreatingPopupFor is set while the class record builds the window, so the window's constructor
// finds this edit as its owner. The previous value is restored afterwards and on an exception.
// When the class gives no popup window, the base window is built instead. The window's events are
// then routed to this edit.
TcxCustomEditPopupWindow* TcxCustomDropDownEdit::CreatePopupWindow()
{
    TClass c = Properties()->GetPopupWindowClass();
    TcxCustomDropDownEdit* old = GCreatingPopupFor;
    GCreatingPopupFor = this;
    TObject* o = nullptr;
    try {
        o = c ? c->Create(nullptr) : nullptr;
    } catch (...) {
        GCreatingPopupFor = old;
        throw;
    }
    GCreatingPopupFor = old;
    auto* w = dynamic_cast<TcxCustomEditPopupWindow*>(o);
    if (!w) {
        delete o;
        w = new TcxCustomEditPopupWindow(this);
    }
    w->SetTakesFocus(Properties()->PopupWindowTakesFocus());
    if (!IsInplace()) w->SetTopMostWithOwner(true);
    w->OnCloseQuery = [this](TObject* s, bool& c) { PopupWindowCloseQuery(s, c); };
    w->OnClosed = [this](TObject* s) { PopupWindowClosed(s); };
    w->OnClosing = [this](TObject* s) { PopupWindowClosing(s); };
    w->OnShowed = [this](TObject* s) { PopupWindowShowed(s); };
    w->OnShowing = [this](TObject* s) { PopupWindowShowing(s); };
    return w;
}

// No popup is created at design time; callers then get null.
TcxCustomEditPopupWindow* TcxCustomDropDownEdit::EnsurePopupWindow()
{
    if (!FPopupWindow && !IsDesigning()) FPopupWindow.reset(CreatePopupWindow());
    return FPopupWindow.get();
}

// True only while the popup is open, not merely created.
bool TcxCustomDropDownEdit::HasPopupWindow() const { return FPopupWindow && FPopupWindow->IsPoppedUp(); }

// An open popup keeps the edit painted as focused even while the popup holds the focus.
bool TcxCustomDropDownEdit::Focused() const { return TcxCustomMaskEdit::Focused() || HasPopupWindow(); }

void TcxCustomDropDownEdit::SetDroppedDown(bool Value)
{
    if (Value == HasPopupWindow()) return;
    if (Value) DropDown();
    else CloseUp(false);
}

// The shadow is not part of the frame the popup aligns with. Example: a 120 by 21 edit with a
// shadow gives 0, 0, 117, 18.
TRect TcxCustomDropDownEdit::GetOwnerBounds()
{
    TRect r{0, 0, Width(), Height()};
    // The shadow is not part of the frame the popup aligns with.
    if (!IsInplace() && Style()->Shadow()) {
        r.Right -= 3;
        r.Bottom -= 3;
    }
    return r;
}

void TcxCustomDropDownEdit::DoInitPopup()
{
    if (Properties()->OnInitPopup) Properties()->OnInitPopup(this);
}

void TcxCustomDropDownEdit::DoPopup()
{
    if (Properties()->OnPopup) Properties()->OnPopup(this);
}

void TcxCustomDropDownEdit::DoCloseUp()
{
    if (Properties()->OnCloseUp) Properties()->OnCloseUp(this);
}

// OnInitPopup runs before CanDropDown, so its handler can still decide whether the popup can open.
// The window is set up here, but it is shown later, when the posted request arrives; the request
// carries the control that should get the focus. Deactivate drops any request still queued.
void TcxCustomDropDownEdit::DropDown()
{
    DoInitPopup();
    if (!CanDropDown()) return;
    if (Properties()->UseLookupData())
        if (TcxCustomTextEditLookupData* d = LookupData()) d->DropDown();
    TcxCustomEditPopupWindow* w = EnsurePopupWindow();
    if (!w) return;
    // The window region needs the window.
    w->HandleNeeded();
    UpdatePopupWindow();
    PostMessage(w->Handle(), DXM_SHOWPOPUPWINDOW, WPARAM(GetPopupFocusedControl()), 0);
}

// A visual lookup list gets the focus when the popup takes it; otherwise the inner text box does,
// or the edit itself when the text box is hidden beside a popup that does not take the focus.
TWinControl* TcxCustomDropDownEdit::GetPopupFocusedControl()
{
    if (Properties()->UseLookupData() && Properties()->IsLookupDataVisual() &&
        Properties()->PopupWindowTakesFocus())
        if (TcxCustomTextEditLookupData* d = LookupData(); d && d->GetList()) return d->GetList();
    // An edit that shows a fixed list hides its text box: beside a popup
    // that does not take the focus, the edit keeps it itself.
    TWinControl* inner = InnerEdit();
    if (inner && !inner->Visible() && !Properties()->PopupWindowTakesFocus()) return this;
    return inner;
}

// True when the focus goes to a control inside the popup rather than to the edit or its text box;
// only then are typed characters forwarded to the popup.
bool TcxCustomDropDownEdit::PopupTakesTheKeys()
{
    TWinControl* c = GetPopupFocusedControl();
    return c && c != InnerEdit() && c != this;
}

// The list is created inside the popup window, which is created for it if needed. Nothing happens
// at design time or without a visual list.
void TcxCustomDropDownEdit::InitializeLookupData()
{
    if (IsDesigning() || !Properties()->UseLookupData() || !Properties()->IsLookupDataVisual()) return;
    TcxCustomTextEditLookupData* d = LookupData();
    if (d && EnsurePopupWindow()) d->InitializeList(FPopupWindow.get());
}

// Copies the properties into the window. An in-place sizeable edit takes the popup size stored in
// its edit data, so a size the user chose stays with that data. Only a standalone edit gets a
// shadow.
void TcxCustomDropDownEdit::SetupPopupWindow()
{
    TcxCustomEditPopupWindow* w = FPopupWindow.get();
    TcxCustomDropDownEditProperties* p = Properties();
    switch (p->PopupAlignment()) {
    case taCenter: w->HorzAlignment = phaCenter; break;
    case taRightJustify: w->HorzAlignment = phaRight; break;
    default: w->HorzAlignment = phaLeft; break;
    }
    w->VertAlignment = pvaBottom;
    w->SetClientEdge(p->PopupClientEdge());
    w->MinHeight = p->PopupMinHeight();
    w->MinWidth = p->PopupMinWidth();
    w->AutoSize = p->PopupAutoSize();
    w->SetSizeable(p->PopupSizeable());
    w->SetSysPanelStyle(p->PopupSysPanelStyle());
    auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData());
    if (IsInplace() && p->PopupSizeable() && data) {
        w->PopupWidth = data->PopupWidth;
        w->PopupHeight = data->PopupHeight;
    } else {
        w->PopupWidth = p->PopupWidth();
        w->PopupHeight = p->PopupHeight();
    }
    w->SetCloseButton(EditStyle()->PopupCloseButton());
    w->SetBorderStyle(EditViewInfo()->PopupBorderStyle);
    w->SetNativeStyle(EditViewInfo()->Native);
    w->SetShadow(!IsInplace() && EditViewInfo()->Shadow);
    w->Font()->Assign(EditStyle()->Font());
    w->SetColor(EditStyle()->GetEffectiveColor());
}

// The order matters: the setup gives the flags the size needs, the size comes before the position
// because CalculatePosition uses the width, and the layout and region need the final bounds.
void TcxCustomDropDownEdit::UpdatePopupWindow()
{
    TcxCustomEditPopupWindow* w = EnsurePopupWindow();
    if (!w) return;
    w->SetTakesFocus(Properties()->PopupWindowTakesFocus());
    InitializeLookupData();
    SetupPopupWindow();
    w->CalculateSize();
    TPoint p{w->Left(), w->Top()};
    w->CalculatePosition(p);
    w->SetBounds(p.X, p.Y, w->Width(), w->Height());
    w->UpdateLayout();
    cxEditUtils::SetPopupWindowRegion(w);
}

void TcxCustomDropDownEdit::PositionPopupWindowChildren(const TRect& AClientRect)
{
    if (Properties()->UseLookupData() && Properties()->IsLookupDataVisual())
        if (TcxCustomTextEditLookupData* d = LookupData()) d->PositionList(AClientRect);
}

// The layout is recalculated and the list placed once the window is shown, before OnPopup runs.
// With a lookup selection and immediate drop-down, the list searches for the text before the
// caret. The text is cut in UTF-32 because SelStart counts characters, not UTF-8 bytes: with
// "March" and the caret at 3 the search text is "Mar".
void TcxCustomDropDownEdit::PopupWindowShowed(TObject*)
{
    ShortRefreshContainer(false);
    if (FPopupWindow) {
        FPopupWindow->CalculateViewInfo();
        PositionPopupWindowChildren(FPopupWindow->EditViewInfo()->Layout.ClientRect);
    }
    DoPopup();
    RefreshDisplay();
    if (Properties()->UseLookupData() && LookupSelection() && Properties()->ImmediateDropDown() &&
        Properties()->PopupWindowTakesFocus())
        if (TcxCustomTextEditLookupData* d = LookupData())
            d->PopupShown(cxRegExpr::ToUtf8(cxRegExpr::ToU32(GetDisplayText()).substr(0, size_t(SelStart()))));
}

void TcxCustomDropDownEdit::PopupWindowCloseQuery(TObject*, bool& CanClose)
{
    if (Properties()->OnCloseQuery) Properties()->OnCloseQuery(this, CanClose);
}

// Accepting selects the list's current item and fires Click when that changed the key after the
// user edited. Properties that post on close post in PopupWindowClosed instead; only the others
// post here. Change events are locked meanwhile, and the window closes even when this throws.
void TcxCustomDropDownEdit::CloseUp(bool AAccept)
{
    if (!HasPopupWindow()) return;
    LockChangeEvents(true);
    try {
        if (AAccept) {
            if (Properties()->UseLookupData())
                if (TcxCustomTextEditLookupData* d = LookupData()) {
                    int before = d->CurrentKey();
                    d->SelectItem();
                    if (ModifiedAfterEnter() && d->CurrentKey() != before) Click();
                }
            if (!Properties()->PostEditValueOnClosed() && Properties()->ImmediatePost() && CanModify() &&
                ModifiedAfterEnter())
                PostEditValue(true);
        }
    } catch (...) {
        LockChangeEvents(false, true);
        if (FPopupWindow) FPopupWindow->ClosePopup(false);
        throw;
    }
    LockChangeEvents(false, true);
    if (FPopupWindow) FPopupWindow->ClosePopup(false);
}

// A size the user chose is kept: in-place edits store it in their edit data, standalone edits
// write it to the properties. The list's item index is synchronized and OnCloseUp runs. The edit's
// value is then posted if the properties post on close and it validates.
void TcxCustomDropDownEdit::PopupWindowClosed(TObject*)
{
    TcxCustomDropDownEditProperties* p = Properties();
    if (p->PopupSizeable() && FPopupSizedByUser && FPopupWindow) {
        auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData());
        if (IsInplace() && data) {
            data->PopupSizedByUser = true;
            data->PopupWidth = FPopupWindow->Width();
            data->PopupHeight = FPopupWindow->Height();
        } else if (!IsInplace()) {
            p->SetPopupWidth(FPopupWindow->Width());
            p->SetPopupHeight(FPopupWindow->Height());
        }
    }
    if (p->UseLookupData())
        if (TcxCustomTextEditLookupData* d = LookupData()) d->SyncItemIndex();
    ShortRefreshContainer(false);
    DoCloseUp();
    LockChangeEvents(true);
    try {
        if (p->PostEditValueOnClosed() && p->ImmediatePost() && CanModify() && ModifiedAfterEnter() &&
            ValidateEdit(true))
            PostEditValue(false);
    } catch (...) {
        LockChangeEvents(false, true);
        throw;
    }
    LockChangeEvents(false, true);
}

// The key's display text is converted as typed text would be; without lookup data, the value of an
// empty text is returned.
Variant TcxCustomDropDownEdit::GetLookupItemValue(const Variant& AKey)
{
    TcxCustomTextEditLookupData* d = LookupData();
    return DisplayValueToEditValue(d ? d->GetDisplayText(AKey) : std::string());
}

// A change of value needs DoEditing's consent. ChangeEditValue runs inside a pushed modified state
// so the change alone does not mark the edit modified; ModifiedAfterEnter is then set only if the
// value really differed.
void TcxCustomDropDownEdit::LookupDataChanged(TObject*)
{
    TcxCustomTextEditLookupData* d = LookupData();
    if (!d) return;
    Variant v = GetLookupItemValue(d->GetCurrentKey());
    const bool differs = !cxEdit::VarEqualsExact(v, GetEditValue());
    if (differs && !DoEditing()) return;
    PushModifiedState();
    try {
        ChangeEditValue(v);
    } catch (...) {
        PopModifiedState();
        throw;
    }
    PopModifiedState();
    if (differs) SetModifiedAfterEnter(true);
    SelectAll();
    ShortRefreshContainer(false);
}

// Without a text box there is no navigation; an in-place edit with a closed popup allows it only
// for the wheel.
bool TcxCustomDropDownEdit::CanUseLookupNavigation(bool AForWheel)
{
    if (!InnerEdit()) return false;
    if (IsInplace() && !AForWheel && !HasPopupWindow()) return false;
    return true;
}

// While an in-place edit's popup is open, Alt or Ctrl combinations and keys outside 32..255 also
// count as click keys.
bool TcxCustomDropDownEdit::IsClickKey(WORD Key, TShiftState Shift)
{
    if (TcxCustomMaskEdit::IsClickKey(Key, Shift)) return true;
    if (!IsInplace() || !HasPopupWindow()) return false;
    return Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || Key < 32 || Key > 255;
}

// Alt+Up, Alt+Down and F4 toggle the popup, closing it with acceptance.
void TcxCustomDropDownEdit::DoEditKeyDown(WORD& Key, TShiftState Shift)
{
    const bool alt = Shift.Contains(ssAlt);
    if ((alt && (Key == VK_UP || Key == VK_DOWN)) || (Key == VK_F4 && !alt)) {
        if (HasPopupWindow()) CloseUp(true);
        else DropDown();
        Key = 0;
        return;
    }
    // Return accepts only when DoEditing allows it; Escape never accepts. FPopupJustClosed makes
    // DoEditKeyPress drop the character of the same key.
    if (!alt && HasPopupWindow() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        const WORD key = Key;
        // The character of the same key must not reach the text.
        FPopupJustClosed = true;
        UserChange([&] {
            if (key == VK_RETURN) CloseUp(DoEditing());
            else CloseUp(false);
        });
        if (key == VK_ESCAPE && GetCapture()) ReleaseCapture();
        // A close that was refused leaves the key to the popup.
        if (HasPopupWindow()) return;
        // The key stops here when the text matches a list item, or when there is no lookup data;
        // otherwise it goes on to the mask edit.
        bool consumed = true;
        if (Properties()->UseLookupData())
            if (TcxCustomTextEditLookupData* d = LookupData()) consumed = d->ContainsText(GetDisplayText());
        if (consumed) {
            Key = 0;
            return;
        }
    }
    // Stepping through the items with the list's keys.
    TcxTextEditingStyle style = Properties()->GetEditingStyle();
    // Home and End step through items only in a fixed list, where there is no text caret for them
    // to move.
    bool nav = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
               ((Key == VK_HOME || Key == VK_END) && style == tesFixedList);
    if (nav && !alt && Properties()->UseLookupData() && CanUseLookupNavigation(false)) {
        TcxCustomTextEditLookupData* d = LookupData();
        if (d && !d->IsEmpty()) {
            if (!DoEditing()) {
                Key = 0;
                return;
            }
            const bool ctrl = Shift.Contains(ssCtrl);
            TcxLookupDirection dir = ldNext;
            switch (Key) {
            // Ctrl with Page Up or Page Down jumps to the first or last item.
            case VK_PRIOR: dir = ctrl ? ldFirst : ldPageUp; break;
            case VK_NEXT: dir = ctrl ? ldLast : ldPageDown; break;
            case VK_END: dir = ldLast; break;
            case VK_HOME: dir = ldFirst; break;
            case VK_UP: dir = ldPrevious; break;
            default: dir = ldNext; break;
            }
            int before = d->CurrentKey();
            // PopupMouseMoveLocked keeps a resting pointer from taking over the highlight just
            // moved by the key.
            d->ListVisible = HasPopupWindow();
            PopupMouseMoveLocked = HasPopupWindow();
            UserChange([&] { d->Go(dir, false); });
            // Only a real change of item fires Click and, with ImmediatePost, posts a validated
            // value.
            if (d->CurrentKey() != before) {
                Click();
                LockChangeEvents(true);
                try {
                    if (CanModify() && Properties()->ImmediatePost() && ValidateEdit(true)) PostEditValue(false);
                } catch (...) {
                    LockChangeEvents(false, true);
                    throw;
                }
                LockChangeEvents(false, true);
            }
            Key = 0;
            return;
        }
    }
    TcxCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

// A Return or Escape character that follows a close of the popup by the same key is swallowed; the
// flag clears on the next character either way.
void TcxCustomDropDownEdit::DoEditKeyPress(char& Key)
{
    if (FPopupJustClosed) {
        FPopupJustClosed = false;
        if (Key == '\r' || Key == char(27)) {
            Key = 0;
            return;
        }
    }
    unsigned char c = static_cast<unsigned char>(Key);
    // A printable character can open the popup right away; Perform runs the drop-down
    // synchronously.
    if (c >= 32 && Properties()->ImmediateDropDown() && !HasPopupWindow()) Perform(DXM_DROPDOWNEDIT, 0, 0);
    // When a control inside the popup has the focus, the character is posted to the popup, which
    // passes it to that control, and the text box does not get it.
    if (Properties()->PopupWindowTakesFocus() && Key != '\r' && CanDropDown() && HasPopupWindow() &&
        PopupTakesTheKeys()) {
        PostMessage(FPopupWindow->Handle(), DXM_FORWARDCHAR, WPARAM(c), 0);
        Key = 0;
        return;
    }
    TcxCustomMaskEdit::DoEditKeyPress(Key);
}

bool TcxCustomDropDownEdit::InnerWideChar(char32_t ACh)
{
    // Wide characters open the popup the same way, without the printable check.
    if (Properties()->ImmediateDropDown() && !HasPopupWindow()) Perform(DXM_DROPDOWNEDIT, 0, 0);
    return TcxCustomMaskEdit::InnerWideChar(ACh);
}

void TcxCustomDropDownEdit::KeyUp(WORD& Key, TShiftState Shift)
{
    TcxCustomMaskEdit::KeyUp(Key, Shift);
    // Releasing Alt alone removes the WM_CHAR messages queued for the text box.
    if (Key == VK_MENU && Shift.Empty() && InnerEdit() && InnerEdit()->HandleAllocated()) {
        TMsg m;
        while (PeekMessage(&m, InnerEdit()->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
        }
    }
}

// Only a paste by the user can open the popup. When the paste changed the text, the popup opens
// and a request to find the text in the list is posted; LocateTextInPopup does nothing unless the
// popup is open by the time it runs.
void TcxCustomDropDownEdit::PasteFromClipboard()
{
    if (!IsUserChange()) {
        TcxCustomMaskEdit::PasteFromClipboard();
        return;
    }
    std::string before = GetDisplayText();
    TcxCustomMaskEdit::PasteFromClipboard();
    if (GetDisplayText() == before || !Properties()->ImmediateDropDown() || HasPopupWindow()) return;
    Perform(DXM_DROPDOWNEDIT, 0, 0);
    if (Properties()->UseLookupData() && HandleAllocated()) PostMessage(Handle(), DXM_LOCATETEXTINPOPUP, 0, 0);
}

// Fires Click when finding the text moved the list's current item.
void TcxCustomDropDownEdit::LocateTextInPopup()
{
    if (!HasPopupWindow()) return;
    TcxCustomTextEditLookupData* d = LookupData();
    if (!d) return;
    int before = d->CurrentKey();
    d->TextChanged();
    if (d->CurrentKey() != before) Click();
}

void TcxCustomDropDownEdit::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case DXM_DROPDOWNEDIT:
        DropDown();
        return;
    case DXM_LOCATETEXTINPOPUP:
        LocateTextInPopup();
        return;
    case CM_HINTSHOW:
        // A nonzero result cancels the hint while the popup is open.
        if (HasPopupWindow()) {
            Message.Result = 1;
            return;
        }
        break;
    }
    TcxCustomMaskEdit::WndProc(Message);
}

// A press on the drop-down button opens the popup unless the pointer was over the edit while the
// popup was open.
void TcxCustomDropDownEdit::DoButtonDown(int AButtonIndex)
{
    TcxCustomMaskEdit::DoButtonDown(AButtonIndex);
    if (AButtonIndex == Properties()->GetDropDownButtonIndex() && !FIsHotAndPopup) SetDroppedDown(true);
}

// alive tells whether the edit still exists after the base handler. A left click in the content
// area opens the popup when DropDownOnClick is set and the edit is focused, but not for the click
// that activates the edit.
void TcxCustomDropDownEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWeakRef<TcxCustomDropDownEdit> alive(this);
    TcxCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    if (!alive || FActivatingByMouse || Button != mbLeft) return;
    if (Properties()->DropDownOnClick() && PtInRect(EditViewInfo()->ContentRect, TPoint{X, Y}) &&
        !HasPopupWindow() && !FIsHotAndPopup && Focused())
        DropDown();
}

// A double click in the text box is handled here once. The flag then makes the next DblClick call
// return without action, because the activation's replayed click reports the same double click
// again.
void TcxCustomDropDownEdit::InnerMouseEvent(UINT AMsg, WPARAM AKeys)
{
    TcxCustomMaskEdit::InnerMouseEvent(AMsg, AKeys);
    if (AMsg != WM_LBUTTONDBLCLK) {
        FInnerDblClickDone = false;
        return;
    }
    FInnerDblClickDone = false;
    DblClick();
    // The activation's replayed click reports the same double click again.
    FInnerDblClickDone = true;
}

void TcxCustomDropDownEdit::DblClick()
{
    if (FInnerDblClickDone) {
        FInnerDblClickDone = false;
        return;
    }
    TWeakRef<TcxCustomDropDownEdit> alive(this);
    TcxCustomMaskEdit::DblClick();
    if (alive) EditDblClick();
}

// Hot-and-popup means the popup is open and the point lies within the edit.
void TcxCustomDropDownEdit::UpdateHotAndPopup(const TPoint& P)
{
    FIsHotAndPopup = HasPopupWindow() && PtInRect(TRect{0, 0, Width(), Height()}, P);
}

// A press in the edit that is not on a button closes an open popup without accepting.
bool TcxCustomDropDownEdit::RefreshContainer(const TPoint& P, int AButton, TShiftState AShift, bool AIsMouseEvent)
{
    bool result = TcxCustomMaskEdit::RefreshContainer(P, AButton, AShift, AIsMouseEvent);
    if (HasPopupWindow() && EditViewInfo()->IsMousePressed && EditViewInfo()->PressedButtonIndex < 0) CloseUp(false);
    if (AIsMouseEvent && AButton != 1) UpdateHotAndPopup(P);
    if (FPopupControlsLookAndFeel) FPopupControlsLookAndFeel->Refresh();
    return result;
}

void TcxCustomDropDownEdit::InitializeViewData(TcxCustomEditViewData* AViewData)
{
    TcxCustomMaskEdit::InitializeViewData(AViewData);
    if (auto* d = dynamic_cast<TcxCustomDropDownEditViewData*>(AViewData)) {
        d->IsPopupOpen = HasPopupWindow();
        d->IsHotAndPopup = FIsHotAndPopup;
        d->HasLookupSelection = LookupSelection();
    }
}

// The wheel goes to the open list when the mask edit did not use it. The delta goes in the high
// word of WParam and the position is packed as X low, Y high; a delta of -120 becomes 0xFF88 in
// the high word.
bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TcxCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!CanUseLookupNavigation(true) || !HasPopupWindow() || !Properties()->UseLookupData()) return false;
    TcxCustomTextEditLookupData* d = LookupData();
    if (!d || d->IsEmpty() || !d->GetList()) return false;
    d->GetList()->Perform(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(int16_t(WheelDelta))) << 16),
                          LPARAM((uint32_t(uint16_t(MousePos.Y)) << 16) | uint16_t(MousePos.X)));
    return true;
}

// Leaving the edit closes its popup without accepting.
void TcxCustomDropDownEdit::DoExit()
{
    if (HasPopupWindow()) CloseUp(false);
    TcxCustomMaskEdit::DoExit();
}

// The list needs the edit's handle, so it is created here.
void TcxCustomDropDownEdit::CreateHandle()
{
    TcxCustomMaskEdit::CreateHandle();
    InitializeLookupData();
}

// With an immediate drop-down into a popup that takes the focus, the activating key is not
// replayed into the text; ActivateByKey forwards it to the popup instead. Return is always
// replayed.
bool TcxCustomDropDownEdit::CanSendActivationKey(char32_t AKey)
{
    if (Properties()->ImmediateDropDown() && Properties()->PopupWindowTakesFocus() && AKey != '\r') return false;
    return TcxCustomMaskEdit::CanSendActivationKey(AKey);
}

// New edit data starts with the properties' popup size and no user sizing.
void TcxCustomDropDownEdit::ResetEditData(TcxCustomEditData* AEditData)
{
    if (auto* d = dynamic_cast<TcxCustomDropDownEditData*>(AEditData)) {
        d->PopupSizedByUser = false;
        d->PopupWidth = Properties()->PopupWidth();
        d->PopupHeight = Properties()->PopupHeight();
    }
}

// The user-sized flag is read back from the edit data, which Deactivate wrote, and ImmediatePopup
// opens the popup at once.
void TcxCustomDropDownEdit::Activate(std::unique_ptr<TcxCustomEditData>& AEditData)
{
    TcxCustomMaskEdit::Activate(AEditData);
    if (Properties()->PopupSizeable())
        if (auto* d = dynamic_cast<TcxCustomDropDownEditData*>(EditData())) FPopupSizedByUser = d->PopupSizedByUser;
    if (Properties()->ImmediatePopup()) DropDown();
}

// A printable activating key opens the popup, unless ImmediatePopup already opened it or the key
// is replayed into the text. A key that is not replayed is forwarded to the popup when a control
// there takes the keys.
void TcxCustomDropDownEdit::ActivateByKey(char32_t AKey, std::unique_ptr<TcxCustomEditData>& AEditData)
{
    TcxCustomMaskEdit::ActivateByKey(AKey, AEditData);
    const bool replayed = CanSendActivationKey(AKey);
    if (AKey >= 32 && Properties()->ImmediateDropDown() && !Properties()->ImmediatePopup() && !replayed) DropDown();
    if (!replayed && CanDropDown() && FPopupWindow && FPopupWindow->HandleAllocated() && PopupTakesTheKeys())
        PostMessage(FPopupWindow->Handle(), DXM_FORWARDCHAR, WPARAM(AKey), 0);
}

// The user-sized flag is stored in the edit data before the base deactivation, and then queued
// show requests are removed.
bool TcxCustomDropDownEdit::Deactivate()
{
    if (HasPopupWindow()) CloseUp(false);
    if (auto* d = dynamic_cast<TcxCustomDropDownEditData*>(EditData())) d->PopupSizedByUser = FPopupSizedByUser;
    bool result = TcxCustomMaskEdit::Deactivate();
    // A show request still queued would open the popup after the editing ended.
    if (FPopupWindow && FPopupWindow->HandleAllocated()) {
        TMsg m;
        while (PeekMessage(&m, FPopupWindow->Handle(), DXM_SHOWPOPUPWINDOW, DXM_SHOWPOPUPWINDOW, PM_REMOVE)) {
        }
    }
    return result;
}

void TcxCustomDropDownEdit::PropertiesChanged(TObject* Sender)
{
    // While a descendant's constructor replaces the properties, the old
    // ones (of a base class) may still report.
    if (!dynamic_cast<TcxCustomDropDownEditProperties*>(ActiveProperties())) {
        TcxCustomMaskEdit::PropertiesChanged(Sender);
        return;
    }
    // Turning off sizing forgets a size the user chose. The lookup data's item selection is routed
    // to LookupDataChanged, and an open popup is rebuilt under the new properties.
    if (!Properties()->PopupSizeable()) FPopupSizedByUser = false;
    if (Properties()->UseLookupData())
        if (TcxCustomTextEditLookupData* d = LookupData()) d->OnSelectItem = [this](TObject* s) { LookupDataChanged(s); };
    if (HasPopupWindow()) UpdatePopupWindow();
    TcxCustomMaskEdit::PropertiesChanged(Sender);
}

// ---- the combo box ----------------------------------------------------------------------------------------

#define RS(Name, Text) const TcxResourceStringRec Name = {#Name, Text};
RS(scxSEditRepositoryComboBoxItem, "ComboBox|Represents the combo box editor")
RS(scxSEditRepositoryPopupItem, "PopupEdit|Represents an edit control with a dropdown list")
RS(cxSEditPopupCircularReferencingError, "Circular referencing is not allowed")
#undef RS

QZ_CLASS_IMPL(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties)
QZ_CLASS_IMPL(TcxComboBoxProperties, TcxCustomComboBoxProperties)
QZ_CLASS_IMPL(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData)
QZ_CLASS_IMPL(TcxComboBoxListBox, TcxCustomEditListBox)
QZ_CLASS_IMPL(TcxComboBoxLookupData, TcxCustomTextEditLookupData)
QZ_CLASS_IMPL(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow)
QZ_CLASS_IMPL(TcxCustomComboBox, TcxCustomDropDownEdit)
QZ_CLASS_IMPL(TcxComboBox, TcxCustomComboBox)

TcxCustomComboBoxProperties::TcxCustomComboBoxProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner)
{
}

TClass TcxCustomComboBoxProperties::GetEditClass() const { return TcxComboBox::StaticClass(); }
TClass TcxCustomComboBoxProperties::GetLookupDataClass() const { return TcxComboBoxLookupData::StaticClass(); }
TClass TcxCustomComboBoxProperties::GetPopupWindowClass() const { return TcxComboBoxPopupWindow::StaticClass(); }

std::unique_ptr<TcxCustomEditViewData> TcxCustomComboBoxProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                                   bool AIsInplace)
{
    return std::make_unique<TcxCustomComboBoxViewData>(this, AStyle, AIsInplace);
}

// lsEditFixedList maps to tesList, lsFixedList to tesFixedList, and any other style to free text.
TcxTextEditingStyle TcxCustomComboBoxProperties::GetEditingStyle()
{
    switch (FDropDownListStyle) {
    case lsEditFixedList: return tesList;
    case lsFixedList: return tesFixedList;
    default: return tesFree;
    }
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle Value)
{
    if (FDropDownListStyle == Value) return;
    FDropDownListStyle = Value;
    Changed();
}

// Fewer than one row is ignored.
void TcxCustomComboBoxProperties::SetDropDownRows(int Value)
{
    if (Value < 1 || FDropDownRows == Value) return;
    FDropDownRows = Value;
    Changed();
}

void TcxCustomComboBoxProperties::SetItemHeight(int Value)
{
    if (FItemHeight == Value) return;
    FItemHeight = Value;
    Changed();
}

// Copies the list style, rows, item height, the revertable flag and the item event handlers after
// the drop-down values, in one update bracket.
void TcxCustomComboBoxProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomComboBoxProperties*>(Source);
    if (!s) {
        TcxCustomDropDownEditProperties::Assign(Source);
        return;
    }
    cxDropDownEdit::InUpdate(this, [&] {
        TcxCustomDropDownEditProperties::Assign(Source);
        SetDropDownListStyle(s->DropDownListStyle());
        SetDropDownRows(s->DropDownRows());
        SetItemHeight(s->ItemHeight());
        FRevertable = s->FRevertable;
        OnDrawItem = s->OnDrawItem;
        OnMeasureItem = s->OnMeasureItem;
    });
}

// ---- the combo's list -----------------------------------------------------------------------------------

TcxComboBoxListBox::TcxComboBoxListBox(TComponent* AOwner) : TcxCustomEditListBox(AOwner)
{
    // The list has no border of its own inside the popup's frame and highlights the item under the
    // pointer.
    SetBorderStyle(bsNone);
    HotTrack = true;
}

// The list's owner is the popup window, and the combo is that window's edit; null otherwise.
TcxCustomComboBox* TcxComboBoxListBox::ComboBox() const
{
    auto* w = dynamic_cast<TcxCustomEditPopupWindow*>(Owner());
    return w ? dynamic_cast<TcxCustomComboBox*>(w->Edit()) : nullptr;
}

// An ItemHeight of 1 or more fixes the height; otherwise the list's default is used. OnMeasureItem
// can adjust it for real items (index 0 or more). UpdateItemHeights passes -1 to get the fixed
// height without measuring.
int TcxComboBoxListBox::GetItemHeight(int AIndex)
{
    TcxCustomComboBox* c = ComboBox();
    TcxCustomComboBoxProperties* p = c ? c->Properties() : nullptr;
    int h = p && p->ItemHeight() >= 1 ? p->ItemHeight() : TcxCustomEditListBox::GetItemHeight(AIndex);
    if (p && AIndex >= 0 && p->OnMeasureItem) p->OnMeasureItem(c, AIndex, CxCanvas(), h);
    return h;
}

// False leaves the item to the list's default drawing.
bool TcxComboBoxListBox::DoDrawItem(int AIndex, const TRect& ARect, TOwnerDrawState AState)
{
    TcxCustomComboBox* c = ComboBox();
    if (!c || !c->Properties()->OnDrawItem) return false;
    c->Properties()->OnDrawItem(c, CxCanvas(), AIndex, ARect, AState);
    return true;
}

// Sums the heights of the first ARowCount items, e.g. 3 items of 16 give 48.
int TcxComboBoxListBox::GetHeight(int ARowCount)
{
    int h = 0;
    for (int i = 0; i < ARowCount; ++i) h += GetItemHeight(i);
    return h;
}

// The window is recreated when heights vary per item, or when the fixed height or the presence of
// OnMeasureItem changed since the last call. On the first call it is recreated only when the
// heights vary.
void TcxComboBoxListBox::UpdateItemHeights()
{
    TcxCustomComboBox* c = ComboBox();
    if (!c) return;
    const bool measured = bool(c->Properties()->OnMeasureItem);
    const int fixed = measured ? 0 : GetItemHeight(-1);
    bool recreate;
    if (FFirstWindowCreation) recreate = measured;
    else recreate = measured || measured != FPrevMeasureAssigned || fixed != FPrevItemHeight;
    FFirstWindowCreation = false;
    FPrevMeasureAssigned = measured;
    if (!measured) FPrevItemHeight = fixed;
    if (!recreate) return;
    ++FRecreateCount;
    if (HandleAllocated()) RecreateWnd();
}

// Locking first keeps the next pointer move from overriding the selection this call makes.
void TcxComboBoxListBox::SetItemIndexLocked(int AIndex)
{
    if (TcxCustomComboBox* c = ComboBox()) c->PopupMouseMoveLocked = true;
    SetItemIndex(AIndex);
}

// The first move after a lock only clears the lock.
void TcxComboBoxListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    if (TcxCustomComboBox* c = ComboBox(); c && c->PopupMouseMoveLocked) {
        // The highlight the program set stays under a resting pointer.
        c->PopupMouseMoveLocked = false;
        return;
    }
    TcxCustomEditListBox::MouseMove(Shift, X, Y);
}

// An item is chosen on release over it: the capture ends, the item is selected and the popup
// closes with acceptance. alive tells whether the list survived the base handler.
void TcxComboBoxListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWeakRef<TcxComboBoxListBox> alive(this);
    TcxCustomEditListBox::MouseUp(Button, Shift, X, Y);
    if (!alive || Button != mbLeft) return;
    int i = ItemAtPos(TPoint{X, Y}, true);
    if (i < 0) return;
    SetMouseCapture(false);
    SelectItemIndex(i);
    if (TcxCustomComboBox* c = ComboBox()) c->CloseUp(true);
}

// ---- the combo's lookup data --------------------------------------------------------------------------------

namespace {
TcxCustomComboBox* ComboOf(IcxTextEditLookupOwner* AOwner)
{
    return AOwner ? dynamic_cast<TcxCustomComboBox*>(AOwner->LookupEdit()) : nullptr;
}
}  // namespace

// The list's look-and-feel follows the edit's popup controls, so it takes the same kind and native
// style.
void TcxComboBoxLookupData::InitializeList(TWinControl* AParent)
{
    TcxCustomTextEditLookupData::InitializeList(AParent);
    TcxCustomEditListBox* l = GetList();
    TcxCustomComboBox* c = ComboOf(LookupOwner());
    if (l && c) l->LookAndFeel()->SetMasterLookAndFeel(c->PopupControlsLookAndFeel());
}

void TcxComboBoxLookupData::UpdateItemHeights()
{
    if (auto* l = dynamic_cast<TcxComboBoxListBox*>(GetList())) l->UpdateItemHeights();
}

// The height is that of the first min(count, DropDownRows) items; the width is the widest item
// text plus 4. More items than rows add a vertical scroll bar's width, and a given list width
// narrower than the text adds a horizontal bar's height. The height is capped at AMaxHeight.
// Example: 10 items of 16 with 8 rows and a widest text of 90 give 128 high and 94 plus the bar
// wide.
TSize TcxComboBoxLookupData::GetListPreferredSize(int AListWidth, int AMaxHeight)
{
    auto* l = dynamic_cast<TcxComboBoxListBox*>(GetList());
    TcxCustomComboBox* c = ComboOf(LookupOwner());
    if (!l || !c) return TSize{0, 0};
    const int count = GetItemCount();
    const int rows = std::min(count, c->Properties()->DropDownRows());
    TSize s{0, l->GetHeight(rows)};
    TCanvas* canvas = l->Canvas();
    canvas->Font()->Assign(l->Font());
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, canvas->TextWidth(GetItem(i)));
    s.cx = widest + 4;
    // The scroll width is set to the text width so a narrower list scrolls horizontally.
    l->SetScrollWidth(0);
    l->SetScrollWidth(s.cx);
    if (count > c->Properties()->DropDownRows()) s.cx += GetSystemMetrics(SM_CXVSCROLL);
    if (AListWidth > 0 && AListWidth < s.cx) s.cy += GetSystemMetrics(SM_CYHSCROLL);
    if (AMaxHeight > 0 && s.cy > AMaxHeight) s.cy = AMaxHeight;
    return s;
}

// Snaps a requested list size to whole rows. neededFor is the height of ARows rows plus a
// horizontal bar when the width left beside any vertical bar is below the scroll width. Growing
// stops at the last row that fits; shrinking keeps the row the cut falls in. Example with 16-pixel
// rows and no bars: growing from 32 to 40 gives 32, shrinking from 64 to 40 gives 48. When every
// row fits, the height is their total.
bool TcxComboBoxLookupData::CanResizeList(TSize& ASize)
{
    auto* l = dynamic_cast<TcxComboBoxListBox*>(GetList());
    if (!l || (ASize.cx == l->Width() && ASize.cy == l->Height())) return true;
    const int count = GetItemCount();
    const int vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
    const bool growing = ASize.cy >= l->Height();
    int sum = 0, needed = 0, rows = 0;
    auto neededFor = [&](int ARows, int ASum) {
        int avail = ASize.cx - (ARows < count ? vbar : 0);
        return ASum + (avail < l->ScrollWidth() ? hbar : 0);
    };
    for (int i = 0; i < count; ++i) {
        int h = l->GetItemHeight(i);
        int n = neededFor(i + 1, sum + h);
        if (n == ASize.cy) {
            sum += h;
            rows = i + 1;
            needed = n;
            break;
        }
        if (n > ASize.cy) {
            if (growing && i > 0) {
                // Enlarging snaps down to the rows that fit.
                needed = neededFor(i, sum);
                rows = i;
            } else {
                // Shrinking snaps up to the row cut.
                sum += h;
                rows = i + 1;
                needed = n;
            }
            break;
        }
        sum += h;
        rows = i + 1;
        needed = n;
    }
    ASize.cy = needed;
    // With rows hidden, the width keeps room for the vertical bar, and enough for both bars when
    // the items are wider than the list.
    const bool below = rows < count;
    if (below) ASize.cx = std::max(ASize.cx, vbar);
    if (ASize.cx - (below ? vbar : 0) < l->ScrollWidth()) ASize.cx = std::max(ASize.cx, (below ? vbar : 0) + vbar);
    return true;
}

// ---- the combo's popup window ---------------------------------------------------------------------------------

void TcxComboBoxPopupWindow::CalculateSize()
{
    // A size the user chose keeps the current client area. Otherwise an auto-sized width is at
    // least the edit's width, and a non-zero PopupHeight is used when the popup is sizeable or not
    // auto-sized; else the list's preferred height is used. Minimums apply as in the base.
    EditViewInfo()->Layout.SizeGripCorner = 3;
    TcxCustomDropDownEdit* e = Edit();
    if (e) {
        AnchorParent = e;
        AnchorBounds = e->GetOwnerBounds();
    }
    const TSize minSize = GetMinSize();
    const TRect ext = EditViewInfo()->GetClientExtent();
    const int extW = ext.Left + ext.Right, extH = ext.Top + ext.Bottom;
    TSize pref{0, 0};
    if (e) e->GetPopupWindowClientPreferredSize(pref);
    const bool userSized = Sizeable() && e && e->PopupSizedByUser();
    const TRect client = EditViewInfo()->Layout.ClientRect;
    int w, h;
    if (userSized) w = client.Width() + extW;
    else if (AutoSize) w = std::max(pref.cx + extW, AnchorBounds.Width());
    else w = PopupWidth > 0 ? PopupWidth : AnchorBounds.Width();
    if (Sizeable() && MinWidth > 0) w = std::max(w, MinWidth);
    if (userSized) h = client.Height() + extH;
    else if (PopupHeight != 0 && (Sizeable() || !AutoSize)) h = PopupHeight;
    else h = pref.cy + extH;
    if (Sizeable() && MinHeight > 0) h = std::max(h, MinHeight);
    SetBounds(Left(), Top(), std::max(w, minSize.cx), std::max(h, minSize.cy));
}

// ---- the combo box ----------------------------------------------------------------------------------------

TcxCustomComboBox::TcxCustomComboBox(TComponent* AOwner, bool AIsInplace) : TcxCustomDropDownEdit(AOwner, AIsInplace)
{
    // Click is dropped from the control's click events, so clicking the box itself fires no
    // OnClick.
    InitializeEdit();
    // OnClick comes from choosing an item, not from clicking the box.
    TControlStyle s = ControlStyle();
    s.Exclude(csClickEvents);
    SetControlStyle(s);
    PropertiesChanged(ActiveProperties());
}

// Without lookup data the popup can open; with an empty list it cannot.
bool TcxCustomComboBox::CanDropDown()
{
    TcxCustomTextEditLookupData* d = LookupData();
    return !d || !d->IsEmpty();
}

// Typing moves the list's current item while the popup is open or the style is a list, unless the
// lookup owner locks the text. A changed item fires Click.
void TcxCustomComboBox::ChangeHandler(TObject* Sender)
{
    TcxCustomTextEditLookupData* d = LookupData();
    const int before = d ? d->CurrentKey() : -1;
    TcxCustomDropDownEdit::ChangeHandler(Sender);
    if (d && !(d->LookupOwner() && d->LookupOwner()->LookupTextLock())) {
        TcxTextEditingStyle style = Properties()->GetEditingStyle();
        if (HasPopupWindow() || style == tesList || style == tesFixedList) d->TextChanged();
    }
    if (d && d->CurrentKey() != before) Click();
}

void TcxCustomComboBox::Activate(std::unique_ptr<TcxCustomEditData>& AEditData)
{
    TcxCustomDropDownEdit::Activate(AEditData);
    // The list follows the edit's text as editing starts.
    if (TcxCustomTextEditLookupData* d = LookupData()) d->TextChanged();
}

// A double click on a revertable combo with a closed popup steps to the next item, posting the
// value with ImmediatePost when the item changed and validates.
void TcxCustomComboBox::EditDblClick()
{
    TcxCustomTextEditLookupData* d = LookupData();
    if (!d || HasPopupWindow() || !Properties()->Revertable()) return;
    LockChangeEvents(true);
    try {
        const int before = d->CurrentKey();
        d->ListVisible = false;
        UserChange([&] { d->Go(ldNext, true); });
        if (d->CurrentKey() != before && CanModify() && Properties()->ImmediatePost() && ValidateEdit(true))
            PostEditValue(false);
    } catch (...) {
        LockChangeEvents(false, true);
        throw;
    }
    LockChangeEvents(false, true);
}

// A drag from the box into the open list hands the press over to the list: the capture is released
// and a button-down is sent at the list's coordinates.
void TcxCustomComboBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxCustomDropDownEdit::MouseMove(Shift, X, Y);
    // Dragged from the box into the open list: the list is pressed there.
    if (!MouseCapture() || !HasPopupWindow()) return;
    TcxCustomTextEditLookupData* d = LookupData();
    TcxCustomEditListBox* l = d ? d->GetList() : nullptr;
    if (!l || !l->HandleAllocated()) return;
    TPoint screen = ClientToScreen(TPoint{X, Y});
    TPoint inPopup = PopupWindow()->ScreenToClient(screen);
    if (!PtInRect(PopupWindow()->EditViewInfo()->Layout.ClientRect, inPopup) || !d->IsMouseOverList(screen)) return;
    SetMouseCapture(false);
    TPoint p = l->ScreenToClient(screen);
    l->Perform(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM((uint32_t(uint16_t(p.Y)) << 16) | uint16_t(p.X)));
}

// A pointer already over the list when it opens does not move the highlight until it moves again.
void TcxCustomComboBox::PopupWindowShowed(TObject* Sender)
{
    TcxCustomDropDownEdit::PopupWindowShowed(Sender);
    if (TcxCustomTextEditLookupData* d = LookupData(); d && d->IsMouseOverList(cxControls::GetMouseCursorPos()))
        PopupMouseMoveLocked = true;
}

void TcxCustomComboBox::SetupPopupWindow()
{
    TcxCustomDropDownEdit::SetupPopupWindow();
    // A sizeable combo popup always has its grip.
    PopupWindow()->SetSysPanelStyle(Properties()->PopupSizeable());
}

// The list may use the larger of the space above and below the edit. The space above gets the
// 3-pixel shadow back, since the popup is moved down over it there. A list width is given only for
// a fixed popup width; otherwise 0 skips the horizontal bar check.
void TcxCustomComboBox::GetPopupWindowClientPreferredSize(TSize& ASize)
{
    ASize = TSize{0, 0};
    TcxCustomEditPopupWindow* w = PopupWindow();
    TcxCustomTextEditLookupData* d = LookupData();
    if (!w || !d) return;
    TRect owner = w->OwnerScreenBounds();
    TRect ext = w->EditViewInfo()->GetClientExtent();
    const int extV = ext.Top + ext.Bottom, extH = ext.Left + ext.Right;
    TRect workTop = cxControls::GetDesktopWorkArea(owner.TopLeft());
    TRect workBottom = cxControls::GetDesktopWorkArea(TPoint{owner.Left, owner.Bottom});
    int above = owner.Top - workTop.Top - extV + (w->Shadow() ? 3 : 0);
    int below = workBottom.Bottom - owner.Bottom - extV;
    int maxHeight = std::max(above, below);
    int listWidth = 0;
    if (!w->Sizeable() && !w->AutoSize)
        listWidth = (w->PopupWidth > 0 ? w->PopupWidth : owner.Width()) - extH;
    ASize = d->GetListPreferredSize(listWidth, maxHeight);
}

// WM_LBUTTONUP clears csClicked before the base sees it, so the release is not turned into a
// click.
void TcxCustomComboBox::WndProc(TMessage& Message)
{
    // A click on the box is no click: OnClick comes from choosing an item.
    if (Message.Msg == WM_LBUTTONUP) {
        TControlState s = ControlState();
        s.Exclude(csClicked);
        SetControlState(s);
    }
    TcxCustomDropDownEdit::WndProc(Message);
}

// -1 without lookup data.
int TcxComboBox::ItemIndex()
{
    TcxCustomTextEditLookupData* d = LookupData();
    return d ? d->CurrentKey() : -1;
}

// Selecting an item in code clears Modified and fires Click, but only when the item changed.
void TcxComboBox::SetItemIndex(int Value)
{
    TcxCustomTextEditLookupData* d = LookupData();
    if (!d) return;
    const int before = d->CurrentKey();
    d->SelectItemByKey(Variant(Value));
    if (d->CurrentKey() != before) {
        SetModified(false);
        Click();
    }
}

// ---- the popup edit --------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)
QZ_CLASS_IMPL(TcxPopupEditProperties, TcxCustomPopupEditProperties)
QZ_CLASS_IMPL(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo)
QZ_CLASS_IMPL(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)
QZ_CLASS_IMPL(TcxCustomPopupEdit, TcxCustomDropDownEdit)
QZ_CLASS_IMPL(TcxPopupEdit, TcxCustomPopupEdit)

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner)
{
    // The minimums are set before the size, so the height of 200 and width of 250 are checked
    // against the final minimums of 100.
    SetPopupAutoSize(true);
    SetPopupMinHeight(100);
    SetPopupMinWidth(100);
    SetPopupHeight(200);
    SetPopupSizeable(true);
    SetPopupWidth(250);
    // The notificator clears PopupControl when that control is freed.
    FNotificator = std::make_unique<TcxFreeNotificator>();
    FNotificator->OnFreeNotification = [this](TComponent* c) { FreeNotification(c); };
}

TcxCustomPopupEditProperties::~TcxCustomPopupEditProperties()
{
    if (FPopupControl) FNotificator->RemoveSender(FPopupControl);
}

TClass TcxCustomPopupEditProperties::GetEditClass() const { return TcxPopupEdit::StaticClass(); }
TClass TcxCustomPopupEditProperties::GetPopupWindowClass() const { return TcxPopupEditPopupWindow::StaticClass(); }

// The notificator always watches only the current popup control.
void TcxCustomPopupEditProperties::SetPopupControl(TControl* Value)
{
    if (FPopupControl == Value) return;
    if (FPopupControl) FNotificator->RemoveSender(FPopupControl);
    FPopupControl = Value;
    if (FPopupControl) FNotificator->AddSender(FPopupControl);
}

void TcxCustomPopupEditProperties::FreeNotification(TComponent* AComponent)
{
    TcxCustomDropDownEditProperties::FreeNotification(AComponent);
    if (AComponent == FPopupControl) FPopupControl = nullptr;
}

// The popup control is copied only from popup edit properties, inside the same update bracket as
// the base values.
void TcxCustomPopupEditProperties::Assign(TPersistent* Source)
{
    cxDropDownEdit::InUpdate(this, [&] {
        TcxCustomDropDownEditProperties::Assign(Source);
        if (auto* s = dynamic_cast<TcxCustomPopupEditProperties*>(Source)) SetPopupControl(s->PopupControl());
    });
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner)
{
    SetImmediateDropDown(true);
    SetImmediatePopup(true);
}

// The flat, non-native border is two one-pixel frames, shadow then face color, and R ends inset by
// 2.
void TcxPopupEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R)
{
    // The flat style has a double frame of its own.
    if (Layout.BorderStyle == epbsFlat && !Layout.Native) {
        ACanvas->FrameRect(R, clBtnShadow);
        InflateRect(R, -1, -1);
        ACanvas->FrameRect(R, clBtnFace);
        InflateRect(R, -1, -1);
        return;
    }
    TcxCustomEditPopupWindowViewInfo::DrawBorder(ACanvas, R);
}

TcxPopupEditPopupWindow::TcxPopupEditPopupWindow(TWinControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl)
{
    ReplaceViewInfo(std::make_unique<TcxPopupEditPopupWindowViewInfo>());
}

// PropertiesChanged runs again now that the popup edit's own properties are active.
TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomDropDownEdit(AOwner, AIsInplace)
{
    InitializeEdit();
    PropertiesChanged(ActiveProperties());
}

// A control still hosted in the popup goes back to its saved parent.
TcxCustomPopupEdit::~TcxCustomPopupEdit()
{
    if (HasPopupWindow()) RestorePopupControl();
}

// The popup opens only when it has a control to host.
bool TcxCustomPopupEdit::CanDropDown() { return Properties()->PopupControl() != nullptr; }

// Refuses to host the edit itself, its popup window or any ancestor of the edit, which would place
// the control inside itself. DropDown runs this before CanDropDown.
void TcxCustomPopupEdit::DoInitPopup()
{
    TControl* c = Properties()->PopupControl();
    bool circular = c && (c == this || c == PopupWindow());
    for (TWinControl* p = Parent(); c && p && !circular; p = p->Parent()) circular = p == c;
    if (circular) throw Exception(cxClasses::GetResourceString(&cxSEditPopupCircularReferencingError));
    TcxCustomDropDownEdit::DoInitPopup();
}

// A hosted form loses its border; its style, alignment, bounds, parent and visibility are saved
// for RestorePopupControl.
void TcxCustomPopupEdit::SavePopupControlState()
{
    TControl* c = Properties()->PopupControl();
    FSavedAlign = c->Align();
    if (auto* f = dynamic_cast<TCustomForm*>(c)) {
        FSavedBorderStyle = f->BorderStyle();
        f->SetBorderStyle(fbsNone);
    }
    FSavedBounds = c->BoundsRect();
    FSavedParent = c->Parent();
    FSavedVisible = c->Visible();
    FStateSaved = true;
}

// FStateSaved is cleared first, so a second call does nothing. The control is hidden while its
// parent, alignment, bounds and border are restored, and then it gets its saved visibility.
void TcxCustomPopupEdit::RestorePopupControl()
{
    TControl* c = Properties()->PopupControl();
    if (!c || !FStateSaved) return;
    FStateSaved = false;
    c->SetVisible(false);
    c->SetParent(FSavedParent.Get());
    c->SetAlign(FSavedAlign);
    c->SetBounds(FSavedBounds.Left, FSavedBounds.Top, FSavedBounds.Width(), FSavedBounds.Height());
    if (auto* f = dynamic_cast<TCustomForm*>(c)) f->SetBorderStyle(FSavedBorderStyle);
    c->SetVisible(FSavedVisible);
}

// The state is saved once per opening. The control moves into the popup before the base sizes the
// window, so its own size gives the preferred size; only afterwards is it set to fill the client
// area.
void TcxCustomPopupEdit::UpdatePopupWindow()
{
    TControl* c = Properties()->PopupControl();
    if (c && EnsurePopupWindow()) {
        if (!FStateSaved) SavePopupControlState();
        c->SetParent(PopupWindow());
        c->SetVisible(true);
    }
    TcxCustomDropDownEdit::UpdatePopupWindow();
    if (c) c->SetAlign(alClient);
}

TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl()
{
    return dynamic_cast<TWinControl*>(Properties()->PopupControl());
}

// The control's current size, or 0 by 0 without one.
void TcxCustomPopupEdit::GetPopupWindowClientPreferredSize(TSize& ASize)
{
    TControl* c = Properties()->PopupControl();
    ASize = c ? TSize{c->Width(), c->Height()} : TSize{0, 0};
}

void TcxCustomPopupEdit::PositionPopupWindowChildren(const TRect& AClientRect)
{
    if (TControl* c = Properties()->PopupControl())
        c->SetBounds(AClientRect.Left, AClientRect.Top, AClientRect.Width(), AClientRect.Height());
}

// The control is restored before the base handler runs OnCloseUp and posts the value.
void TcxCustomPopupEdit::PopupWindowClosed(TObject* Sender)
{
    RestorePopupControl();
    TcxCustomDropDownEdit::PopupWindowClosed(Sender);
}

namespace cxDropDownEdit {

// In-place sizeable edits clear the height in their edit data. Otherwise the properties' setter
// clamps 0 to PopupMinHeight, so a minimum of 100 leaves 100.
void ResetPopupHeight(TcxCustomDropDownEdit* AEdit)
{
    if (!AEdit) return;
    auto* data = dynamic_cast<TcxCustomDropDownEditData*>(AEdit->EditData());
    if (AEdit->IsInplace() && AEdit->Properties()->PopupSizeable() && data) data->PopupHeight = 0;
    else AEdit->Properties()->SetPopupHeight(0);
}

// The mask edit is initialized first; each class is registered only once, however often this runs.
void Initialize()
{
    cxMaskEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    if (r->IndexOfClass(TcxComboBoxProperties::StaticClass()) < 0)
        r->Register(TcxComboBoxProperties::StaticClass(), cxClasses::GetResourceString(&scxSEditRepositoryComboBoxItem));
    if (r->IndexOfClass(TcxPopupEditProperties::StaticClass()) < 0)
        r->Register(TcxPopupEditProperties::StaticClass(), cxClasses::GetResourceString(&scxSEditRepositoryPopupItem));
}

}  // namespace cxDropDownEdit
