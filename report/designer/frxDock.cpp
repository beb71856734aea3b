/*
 * Provides dockable toolbars and side sites for docked tool windows, and saves and restores their
 * layout. A TfrxDock strip along a form edge holds toolbars in rows of RowSize. A drag on a bar or
 * its grip goes through DragPress, DragMove and DragRelease to MoveTo. MoveTo snaps movement
 * across the dock to whole rows, steps past other bars and floats the bar into a TfrxFloatWindow
 * once it is pulled out. That window drags itself and hands the bar back through TryDockAt when it
 * is over a dock. TfrxDockSite sizes itself with a splitter and collapses when no client shows.
 * The frxDock functions keep toolbar, dock-site and form places in an ini store.
 */
#include "frxDock.h"

#include "Buttons.h"
#include "Docking.h"
#include "IniFiles.h"
#include "Streams.h"
#include "Windows.h"
#include "frxUtils.h"

#include <algorithm>

namespace {
// RowSize is the only property published for a dock; its default of 26 matches the height a new
// toolbar is given.
void DefineDock(std::vector<TPropInfo>& p)
{
    p.push_back(PublishInt<TfrxDock>("RowSize", &TfrxDock::RowSize, &TfrxDock::SetRowSize, 26));
}
// CanFloat lets MoveTo pull the bar out of its dock; Orientation makes TryDockAt refuse docks of
// the other direction.
void DefineToolBar(std::vector<TPropInfo>& p)
{
    using B = TfrxToolBar;
    p.push_back(PublishBool<B>("CanFloat", &B::GetCanFloat, &B::SetCanFloat, true));
    p.push_back(PublishEnum<B>("Orientation", &B::GetOrientation, &B::SetOrientation, toAny));
    // The title of its window when it floats.
    p.push_back(PublishString<B>(
        "Caption", [](B* b) { return b->Caption(); }, [](B* b, const std::string& v) { b->SetCaption(v); },
        "TCaption"));
}
}  // namespace

// Dock and toolbar register the property lists above; the other four classes register none.
QZ_CLASS_IMPL_PROPS(TfrxDock, TPanel, DefineDock)
QZ_CLASS_IMPL(TfrxDragBox, TGraphicControl)
QZ_CLASS_IMPL(TfrxTBPanel, TPanel)
QZ_CLASS_IMPL(TfrxFloatWindow, TForm)
QZ_CLASS_IMPL_PROPS(TfrxToolBar, TPanel, DefineToolBar)
QZ_CLASS_IMPL(TfrxDockSite, TPanel)

namespace {
// A control's place along or across a dock: its near coordinate and extent.
int Near(const TControl* c, bool horz) { return horz ? c->Top() : c->Left(); }
int Extent(const TControl* c, bool horz) { return horz ? c->Height() : c->Width(); }
// Writes the coordinate Near reads: Top across a horizontal dock, Left across a vertical one.
void SetNear(TControl* c, bool horz, int v)
{
    if (horz) c->SetTop(v);
    else c->SetLeft(v);
}
}  // namespace

// ---- TfrxDock -------------------------------------------------------------------------------

TfrxDock::TfrxDock(TComponent* owner) : TPanel(owner)
{
    // An empty dock is one pixel thick, as AdjustBounds leaves it, so TryDockAt's inclusive hit
    // test still finds a strip to drop on.
    SetAlign(alTop);
    SetBevelOuter(bvNone);
    SetHeight(1);
}

void TfrxDock::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(ClientRect());
}

void TfrxDock::AdjustBounds()
{
    // Rows are measured across the dock (the cross axis): Top in a
    // horizontal dock, Left in a vertical one. A bottom or right dock counts
    // them from its outer edge; its controls are handled as distances from
    // that edge, which makes every dock the same as a top dock.
    const bool horz = Horizontal();
    const bool outer = FromOuterEdge();
    const int thickness = horz ? Height() : Width();
    // No controls at all: the dock falls back to its one-pixel line.
    if (ControlCount() == 0) {
        if (horz) SetHeight(1);
        else SetWidth(1);
        return;
    }
    // Hidden controls take no row and are not moved.
    std::vector<TControl*> visible;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Visible()) visible.push_back(Controls(i));
    // Mirrored near coordinate for outer docks: distance from the outer edge.
    std::vector<int> pos(visible.size());
    for (size_t i = 0; i < visible.size(); ++i) {
        int n = Near(visible[i], horz), e = Extent(visible[i], horz);
        pos[i] = outer ? thickness - (n + e) : n;
    }
    // Clamped so a RowSize of 0 cannot divide by zero.
    const int rs = std::max(1, FRowSize);
    // Whole rows only: a 79-pixel dock with rows of 26 has 3 rows.
    int rows = thickness / rs;
    // Rows of 26 with bars at 0 and 52: row 1 (p = 26) is empty, so the bar at 52 moves to 26 and
    // row 1 is tested again; the dock ends 2*26 + 1 = 53 thick.
    for (int row = 0; row < rows;) {
        const int p = row * rs;
        bool used = false;
        for (size_t i = 0; i < visible.size() && !used; ++i) {
            int e = Extent(visible[i], horz);
            // A row is used when a control starts on it or spans it; a control ending exactly at p
            // does not use it.
            used = pos[i] == p || (pos[i] < p && p < pos[i] + e);
        }
        if (used) {
            ++row;
            continue;
        }
        // An empty row goes: what lies beyond it comes one row nearer.
        for (size_t i = 0; i < visible.size(); ++i)
            if (pos[i] > p) pos[i] -= rs;
        --rows;
    }
    // The extra pixel is the bare line an empty dock also keeps.
    int size = rows * rs + 1;
    // In a bottom or right dock a control dragged past the outer edge moves
    // every control inward; one that reaches past the rows makes the dock grow.
    for (size_t i = 0; i < visible.size() && outer; ++i) {
        // Only the first control found past the outer edge sets the shift, and every control moves
        // by it.
        if (pos[i] < 0) {
            int shift = -pos[i];
            for (int& q : pos) q += shift;
            size += shift;
            break;
        }
    }
    // The first control reaching beyond the rows grows the dock to its far end plus the line: size
    // 27 and a bar at 26, 26 long, give 53.
    for (size_t i = 0; i < visible.size(); ++i) {
        int reach = pos[i] + Extent(visible[i], horz) + 1;
        if (reach > size) {
            size = reach;
            break;
        }
    }
    // In an outer dock the size also covers each control's far end.
    if (outer)
        for (size_t i = 0; i < visible.size(); ++i) size = std::max(size, pos[i] + Extent(visible[i], horz));
    // Distances from the outer edge turn back into coordinates: size 53, a bar at distance 0 of
    // extent 26 gets near 27.
    for (size_t i = 0; i < visible.size(); ++i) {
        int e = Extent(visible[i], horz);
        SetNear(visible[i], horz, outer ? size - pos[i] - e : pos[i]);
    }
    // An outer dock keeps its outer edge still, so it grows inward: a bottom dock at Top 400, 27
    // high, becoming 53 high moves to Top 374.
    if (horz) {
        if (outer) SetBounds(Left(), Top() + Height() - size, Width(), size);
        else SetHeight(size);
    } else {
        if (outer) SetBounds(Left() + Width() - size, Top(), size, Height());
        else SetWidth(size);
    }
}

// ---- TfrxDragBox ----------------------------------------------------------------------------

TfrxDragBox::TfrxDragBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 8, 8); }

// A bar with no dock, floating or unparented, draws its grip as for a horizontal dock.
void TfrxDragBox::Paint()
{
    auto* bar = DynamicCast<TfrxToolBar>(Parent());
    // Short strokes every other pixel: horizontal ones down a horizontal grip, vertical ones along
    // a vertical one.
    bool horz = !bar || !bar->Dock() || bar->Dock()->Horizontal();
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clBtnShadow);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    if (horz) {
        for (int y = 1; y < Height(); y += 2) {
            c->MoveTo(2, y);
            c->LineTo(6, y);
        }
    } else {
        for (int x = 1; x < Width(); x += 2) {
            c->MoveTo(x, 2);
            c->LineTo(x, 6);
        }
    }
}

// Coordinates go out in the toolbar's client space by adding the grip's own place, which is what
// the bar's ClientToScreen expects; only a left press starts a drag.
void TfrxDragBox::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (auto* bar = DynamicCast<TfrxToolBar>(Parent()); bar && button == mbLeft) bar->DragPress(x + Left(), y + Top());
}

void TfrxDragBox::MouseMove(TShiftState, int x, int y)
{
    if (auto* bar = DynamicCast<TfrxToolBar>(Parent())) bar->DragMove(x + Left(), y + Top());
}

void TfrxDragBox::MouseUp(TMouseButton, TShiftState, int, int)
{
    if (auto* bar = DynamicCast<TfrxToolBar>(Parent())) bar->DragRelease();
}

// ---- TfrxTBPanel ----------------------------------------------------------------------------

TfrxTBPanel::TfrxTBPanel(TComponent* owner) : TPanel(owner)
{
    SetBounds(0, 0, 8, 8);
    SetBevelOuter(bvNone);
    SetAlign(alLeft);
}

// A vertical dock stacks the panel from the top; any other parent, docked or not, lines it up from
// the left.
void TfrxTBPanel::SetParent(TWinControl* parent)
{
    TPanel::SetParent(parent);
    auto* bar = DynamicCast<TfrxToolBar>(parent);
    TfrxDock* dock = bar ? bar->Dock() : nullptr;
    SetAlign(dock && !dock->Horizontal() ? alTop : alLeft);
}

// ---- TfrxFloatWindow ------------------------------------------------------------------------

TfrxFloatWindow::TfrxFloatWindow(TComponent* owner) : TForm(owner)
{
    // No system frame: FormPaint draws the frame and title strip, and the close button sits in
    // that strip.
    SetBorderStyle(bsNone);
    FCloseBtn = new TSpeedButton(this);
    FCloseBtn->SetParent(this);
    FCloseBtn->SetFlat(true);
    FCloseBtn->SetCaption("x");
    FCloseBtn->SetBounds(0, 4, 11, 11);
    FCloseBtn->OnClick = [this](TObject* s) { CloseBtnClick(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

// The link is still set only for a window freed some other way; the toolbar's destructor and
// DockTo both clear it with SetToolBar(nullptr) before they free the window.
TfrxFloatWindow::~TfrxFloatWindow()
{
    if (FToolBar) FToolBar->FloatWindowGone();
}

// A tool window: it belongs to the designer that owns it and stands above it.
void TfrxFloatWindow::CreateParams(TCreateParams& p)
{
    TForm::CreateParams(p);
    // WS_EX_TOOLWINDOW gives the small-caption window type that stays off the taskbar.
    p.ExStyle |= WS_EX_TOOLWINDOW;
}

// The close button keeps 14 pixels from the right edge, whatever width the window was given.
void TfrxFloatWindow::FormShow(TObject*) { FCloseBtn->SetLeft(Width() - 14); }

// Hidden, not freed: the toolbar keeps the window, and IsVisible reads this window's visibility.
void TfrxFloatWindow::CloseBtnClick(TObject*) { Hide(); }

// Frame 3 pixels wide, title strip from row 3 to 18 with a line under it; MakeFloat puts the bar
// at (3, 18) and makes the client 6 wider and 21 taller than the bar, just inside this frame.
void TfrxFloatWindow::FormPaint(TObject*)
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clGray);
    c->Pen()->SetWidth(3);
    c->Rectangle(1, 1, w - 1, h - 1);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clGray);
    c->FillRect(::Rect(3, 3, w - 3, 18));
    c->Pen()->SetColor(clBtnFace);
    c->MoveTo(3, 18);
    c->LineTo(w - 3, 18);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetStyle({fsBold});
    c->Font()->SetColor(clCaptionText);
    c->TextOut(6, 3, Caption());
}

// Used right after floating, while the button is still down from the docked drag; capture keeps
// the moves coming to this window.
void TfrxFloatWindow::StartDrag()
{
    FLastPos = Mouse->CursorPos();
    FDragging = true;
    SetCaptureControl(this);
}

void TfrxFloatWindow::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft) return;
    FLastPos = ClientToScreen(::Point(x, y));
    Application->ProcessMessages();
    FDragging = true;
}

// Screen coordinates, since the window moves under the cursor and client coordinates would shift
// with it.
void TfrxFloatWindow::MouseMove(TShiftState shift, int x, int y)
{
    if (!FDragging || !shift.Contains(ssLeft)) return;
    TPoint now = ClientToScreen(::Point(x, y));
    SetBounds(Left() + now.X - FLastPos.X, Top() + now.Y - FLastPos.Y, Width(), Height());
    FLastPos = now;
    auto* owner = DynamicCast<TWinControl>(Owner());
    if (FToolBar && owner) {
        TfrxToolBar* bar = FToolBar;
        // A successful dock hands the drag to the toolbar, which takes capture, and this window is
        // released, so its own drag ends here.
        if (bar->TryDockAt(owner, owner->ScreenToClient(now))) FDragging = false;
    }
}

void TfrxFloatWindow::MouseUp(TMouseButton, TShiftState, int, int)
{
    FDragging = false;
    // Capture is released only if this window still holds it.
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
}

// ---- TfrxToolBar ----------------------------------------------------------------------------

TfrxToolBar::TfrxToolBar(TComponent* owner) : TPanel(owner)
{
    SetBevelOuter(bvNone);
    // The same 26 as a dock's default RowSize, so a new bar fills one row.
    SetHeight(26);
    FGrip = new TfrxDragBox(this);
    FGrip->SetParent(this);
    FGrip->SetAlign(alLeft);
}

TfrxToolBar::~TfrxToolBar()
{
    // The window is unhooked from both sides first, and the bar is taken out of it before the
    // window is deleted.
    if (FFloatWindow) {
        TfrxFloatWindow* w = FFloatWindow;
        FFloatWindow = nullptr;
        w->SetToolBar(nullptr);
        w->Hide();
        SetParent(nullptr);
        delete w;
    }
}

// Null while floating or under any parent that is not a dock.
TfrxDock* TfrxToolBar::Dock() const { return DynamicCast<TfrxDock>(Parent()); }

bool TfrxToolBar::DockHorizontal() const
{
    TfrxDock* d = Dock();
    // No dock counts as horizontal, so a floating bar lays out in a row.
    return !d || d->Horizontal();
}

// While floating, the bar itself stays shown inside its window, so visibility is the window's.
bool TfrxToolBar::IsVisible() const { return FFloating && FFloatWindow ? FFloatWindow->Visible() : Visible(); }

void TfrxToolBar::SetBarVisible(bool v)
{
    if (FFloating && FFloatWindow) FFloatWindow->SetVisible(v);
    else SetVisible(v);
}

void TfrxToolBar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    // The raised frame is drawn only in a dock; the float window draws its own.
    if (!FFloating) {
        TRect r = ClientRect();
        Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    }
}

void TfrxToolBar::Resize()
{
    TPanel::Resize();
    if (!FGrip) return;
    // The grip keeps its 8x8 size and is realigned whenever the bar changes size.
    FGrip->SetBounds(FGrip->Left(), FGrip->Top(), 8, 8);
    FGrip->SetAlign(DockHorizontal() ? alLeft : alTop);
}

// Turns the bar's children to the dock's direction. Alignment is held off while the children move,
// and the grip is taken out of the flow first.
void TfrxToolBar::AdjustControls()
{
    const bool horz = DockHorizontal();
    DisableAlign();
    FGrip->SetAlign(alNone);
    FGrip->SetBounds(0, 0, 8, 8);
    std::vector<TControl*> kids;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i) != FGrip && Controls(i)->Visible()) kids.push_back(Controls(i));
    // Stable sort: children with equal coordinates keep their child order.
    std::stable_sort(kids.begin(), kids.end(), [horz](TControl* a, TControl* b) {
        return horz ? a->Left() < b->Left() : a->Top() < b->Top();
    });
    // A bar lying across the dock swaps its sides: 26x200 going into a horizontal dock becomes
    // 200x26.
    if (horz ? Height() > Width() : Width() > Height()) SetBounds(Left(), Top(), Height(), Width());
    for (TControl* k : kids) {
        if (horz) {
            // Children already aligned along the new axis stay. The others carry their old cross
            // coordinate over as the new one along the axis: Top 40 in a vertical bar becomes Left
            // 40. alBottom turns into alRight, and alRight into alBottom.
            if (k->Align() == alLeft || k->Align() == alRight) continue;
            TAlign a = k->Align() == alBottom ? alRight : alLeft;
            int was = k->Top();
            k->SetAlign(alNone);
            k->SetLeft(was);
            k->SetAlign(a);
        } else {
            if (k->Align() == alTop || k->Align() == alBottom) continue;
            TAlign a = k->Align() == alRight ? alBottom : alTop;
            int was = k->Left();
            k->SetAlign(alNone);
            k->SetTop(was);
            k->SetAlign(a);
        }
    }
    FGrip->SetAlign(horz ? alLeft : alTop);
    EnableAlign();
}

// Length along the dock is the visible children's sum plus 4; a grip of 8 and three 23-pixel
// buttons give 81. The grip counts only while shown, so a floating bar leaves it out.
void TfrxToolBar::AdjustSize()
{
    AdjustControls();
    const bool horz = DockHorizontal();
    int sum = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Visible()) sum += horz ? Controls(i)->Width() : Controls(i)->Height();
    if (horz) SetWidth(sum + 4);
    else SetHeight(sum + 4);
}

void TfrxToolBar::DockTo(TfrxDock* dock, int x, int y)
{
    // Hidden while it changes parent and layout, and shown again once placed.
    Hide();
    TfrxDock* old = Dock();
    if (FFloatWindow) {
        TfrxFloatWindow* w = FFloatWindow;
        FFloatWindow = nullptr;
        w->SetToolBar(nullptr);
        w->Hide();
        SetParent(dock);
        // Release, not delete: this path runs from inside the window's own MouseMove through
        // TryDockAt.
        w->Release();
    } else {
        SetParent(dock);
    }
    // The dock the bar left closes up the row it used.
    if (old && old != dock) old->AdjustBounds();
    FFloating = false;
    FGrip->Show();
    AdjustControls();
    SetBounds(x, y, Width(), Height());
    Show();
    AdjustSize();
    // The new dock then settles its rows around the bar.
    dock->AdjustBounds();
}

// Each case puts the bar one pixel over the dock's inner edge, a new row beyond those it has. In a
// top dock 27 high the bar goes to y 26, and AdjustBounds grows the dock to 53. In a bottom dock
// the bar goes to y -25, and the dock grows upward.
void TfrxToolBar::AddToDock(TfrxDock* dock)
{
    switch (dock->Align()) {
    case alBottom: DockTo(dock, 0, 1 - Height()); break;
    case alLeft: DockTo(dock, dock->Width() - 1, 0); break;
    case alRight: DockTo(dock, 1 - Width(), 0); break;
    default: DockTo(dock, 0, dock->Height() - 1); break;
    }
}

bool TfrxToolBar::TryDockAt(TWinControl* parent, TPoint pt)
{
    TfrxDock* dock = nullptr;
    // pt is in the parent's client coordinates; the first visible dock whose bounds, edges
    // included, contain it is taken.
    for (int i = 0; i < parent->ControlCount() && !dock; ++i) {
        auto* d = DynamicCast<TfrxDock>(parent->Controls(i));
        if (d && d->Visible() && pt.X >= d->Left() && pt.X <= d->Left() + d->Width() && pt.Y >= d->Top() &&
            pt.Y <= d->Top() + d->Height())
            dock = d;
    }
    if (!dock) return false;
    if (Orientation == toHorzOnly && !dock->Horizontal()) return false;
    if (Orientation == toVertOnly && dock->Horizontal()) return false;
    // The bar's length along the dock and thickness across it once it has turned.
    const int length = std::max(Width(), Height()), thick = std::min(Width(), Height());
    int x, y;
    if (dock->Horizontal()) {
        // Clamped so the bar fits: a dock 500 wide, a bar 200 long and the cursor at 450 give x
        // 300.
        x = std::clamp(pt.X - dock->Left(), 0, std::max(0, dock->Width() - length));
        // As AddToDock: a new row over the inner edge.
        y = dock->Align() == alBottom ? 1 - thick : dock->Height() - 1;
    } else {
        y = std::clamp(pt.Y - dock->Top(), 0, std::max(0, dock->Height() - length));
        x = dock->Align() == alRight ? 1 - thick : dock->Width() - 1;
    }
    DockTo(dock, x, y);
    // The drag goes on with the bar in its dock, as after a press on it.
    SetCaptureControl(this);
    FLastPos = Mouse->CursorPos();
    FDragging = true;
    return true;
}

void TfrxToolBar::MakeFloat(int x, int y, bool show)
{
    FFloating = true;
    // Already floating: only the window moves.
    if (FFloatWindow) {
        FFloatWindow->SetBounds(x, y, FFloatWindow->Width(), FFloatWindow->Height());
        return;
    }
    TfrxDock* old = Dock();
    Hide();
    FGrip->Hide();
    // Owned by the bar's form, or by the bar's owner when it has no form.
    auto* w = new TfrxFloatWindow(GetParentForm(this) ? static_cast<TComponent*>(GetParentForm(this)) : Owner());
    w->SetToolBar(this);
    w->SetCaption(Caption());
    w->SetBounds(x, y, 40, 40);
    FFloatWindow = w;
    SetParent(w);
    AdjustControls();
    AdjustSize();
    if (old) old->AdjustBounds();
    // The window's client is the bar plus the frame and title strip FormPaint draws: 3 on each
    // side and 18 above.
    w->SetClientWidth(Width() + 6);
    w->SetClientHeight(Height() + 21);
    SetBounds(3, 18, Width(), Height());
    Show();
    // With show false the window stays hidden; RestoreToolbarPosition sets its visibility later.
    if (show) w->Show();
}

void TfrxToolBar::FloatAtCursor()
{
    // The drag passes from the bar to the new window at the cursor's screen point; StartDrag takes
    // capture.
    TPoint p = Mouse->CursorPos();
    FDragging = false;
    MakeFloat(p.X, p.Y);
    if (FFloatWindow) FFloatWindow->StartDrag();
}

// x, y are in the dock's client space. The result is true when the bar moved or floated, and false
// when no free place settled. A floating bar has nothing to do here and reports true.
bool TfrxToolBar::MoveTo(int x, int y)
{
    if (FFloating) return true;
    TfrxDock* dock = Dock();
    if (!dock) return false;
    const bool horz = dock->Horizontal();
    const int len = horz ? dock->Width() : dock->Height();
    const int ext = horz ? Width() : Height();
    const int crossFrom = horz ? y : x, crossExt = horz ? Height() : Width();
    int a = horz ? x : y;
    bool floating = false;
    int passes = 0;
    // At most four passes. Each clamps the bar into the dock and steps it past any bar in the same
    // row, until a pass changes nothing.
    while (passes < 4) {
        ++passes;
        bool changed = false;
        // Pulled more than 20 pixels past the dock's near end, a bar that may float leaves the
        // dock.
        if (a < -20 && CanFloat) {
            floating = true;
            break;
        }
        if (a < 0) {
            a = 0;
            changed = true;
        }
        if (a + ext > len) {
            a = std::max(0, len - ext);
            // A clamp counts as a change only when it moved a off the coordinate asked for.
            changed = changed || a != (horz ? x : y);
        }
        for (int i = 0; i < dock->ControlCount(); ++i) {
            TControl* c = dock->Controls(i);
            if (c == this || !c->Visible()) continue;
            int cf = horz ? c->Top() : c->Left(), ce = horz ? c->Height() : c->Width();
            if (cf + ce <= crossFrom || crossFrom + crossExt <= cf) continue;   // another row
            int cs = horz ? c->Left() : c->Top(), cl = horz ? c->Width() : c->Height();
            // Starting inside another bar puts it just after that bar. Covering another's start
            // puts it just before: a bar 100 long at 120, next to one at 150, goes to 50 and
            // settles on the second pass.
            if (a >= cs && a < cs + cl) {
                a = cs + cl;
                changed = true;
            } else if (cs >= a && cs < a + ext) {
                a = cs - ext;
                changed = true;
            }
        }
        if (!changed) break;
    }
    if (floating) {
        FloatAtCursor();
        return true;
    }
    // Three or more passes count as no room, and the bar stays where it was.
    if (passes >= 3) return false;
    const int crossBefore = horz ? dock->Height() : dock->Width();
    if (horz) SetBounds(a, y, Width(), Height());
    else SetBounds(x, a, Width(), Height());
    dock->AdjustBounds();
    const int crossAfter = horz ? dock->Height() : dock->Width();
    // A bar dragged outside the dock across its rows floats when the dock did not change
    // thickness. A bar pushed to y -26 in a 27-high top dock, with another bar holding its one
    // row, leaves the dock at 27 and floats.
    if (CanFloat && (crossFrom < 0 || crossFrom >= crossBefore) && crossAfter == crossBefore) FloatAtCursor();
    return true;
}

void TfrxToolBar::DragPress(int x, int y)
{
    FLastPos = ClientToScreen(::Point(x, y));
    FDragging = true;
}

// Coordinates arrive in the bar's client space.
void TfrxToolBar::DragMove(int x, int y)
{
    if (!FDragging) return;
    if (FFloating) {
        // A floating bar's drag belongs to its window now.
        FDragging = false;
        return;
    }
    TfrxDock* dock = Dock();
    if (!dock) return;
    TPoint now = ClientToScreen(::Point(x, y));
    int dx = now.X - FLastPos.X, dy = now.Y - FLastPos.Y;
    const int rs = std::max(1, dock->RowSize());
    // Movement across the dock goes in whole rows, with integer division: rows of 26 turn 30 into
    // 26 and 25 into 0.
    if (dock->Horizontal()) dy = dy / rs * rs;
    else dx = dx / rs * rs;
    if (dx == 0 && dy == 0) return;
    if (MoveTo(Left() + dx, Top() + dy)) {
        // FLastPos moves only by what was applied, so the part short of a row adds up over later
        // moves; a refused move keeps the old anchor.
        if (dx != 0) FLastPos.X += dx;
        if (dy != 0) FLastPos.Y += dy;
    }
}

void TfrxToolBar::DragRelease()
{
    FDragging = false;
    // Releases capture only where TryDockAt gave it to the bar.
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
}

void TfrxToolBar::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    // A press anywhere on the bar, not only on its grip, starts a drag.
    if (button == mbLeft) DragPress(x, y);
}

void TfrxToolBar::MouseMove(TShiftState, int x, int y) { DragMove(x, y); }

void TfrxToolBar::MouseUp(TMouseButton, TShiftState, int, int) { DragRelease(); }

// ---- TfrxDockSite ---------------------------------------------------------------------------

namespace {
// The 3-pixel bar beside a dock site that sizes it.
class TfrxDockSplitter : public TGraphicControl {
public:
    // Owned by the site but placed on the site's parent, in SetParent; it stays hidden until a
    // client is dropped in.
    explicit TfrxDockSplitter(TfrxDockSite* site) : TGraphicControl(site), FSite(site)
    {
        SetWidth(3);
        SetCursor(crHSplit);
        Hide();
    }

protected:
    void MouseDown(TMouseButton, TShiftState, int x, int) override
    {
        // x is in the splitter's own coordinates; the difference from the press point is passed on
        // while the site reports a resize.
        FFrom = x;
        FSite->SplitterPress();
    }
    void MouseMove(TShiftState, int x, int) override
    {
        if (FSite->Resizing()) FSite->SplitterMove(x - FFrom);
    }
    void MouseUp(TMouseButton, TShiftState, int, int) override { FSite->SplitterRelease(); }
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clBtnFace);
        Canvas()->FillRect(ClientRect());
    }

private:
    TfrxDockSite* FSite;
    int FFrom = 0;
};
}  // namespace

// A left-aligned, autosized dock site, 10 wide before anything docks.
TfrxDockSite::TfrxDockSite(TComponent* owner) : TPanel(owner)
{
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetCaption(" ");
    SetAlign(alLeft);
    SetWidth(10);
    SetAutoSize(true);
    SetDockSite(true);
    FSplitter = new TfrxDockSplitter(this);
    OnDockOver = [this](TObject*, TDragDockObject* source, int, int, TDragState, bool& accept) {
        // The dragged control's width is kept for the drop that follows.
        if (source && source->Control()) FDraggedWidth = source->Control()->Width();
        accept = true;
    };
    OnDockDrop = [this](TObject*, TDragDockObject* source, int, int) {
        TControl* c = source ? source->Control() : nullptr;
        // The window brings the width it was dragged in with, else the one it had floating.
        const int brought = FDraggedWidth > 0 ? FDraggedWidth : c ? c->UndockWidth() : 0;
        FDraggedWidth = 0;
        if (!c || !c->Visible()) {
            // A drop that brought nothing visible collapses the site unless some client already
            // shows.
            if (!ShowsClient()) Collapse(false);
            return;
        }
        // Into a site that showed nothing, the window takes the width the
        // site had before it emptied, or its own where that is wider.
        TakeWidth(std::max(ShowsClient(c) ? Width() : FKeptWidth, brought));
        PlaceSplitter();
        FSplitter->Show();
    };
    OnUnDock = [this](TObject*, TControl*, TWinControl*, bool& allow) {
        allow = true;
        // The client leaving is still counted here, hence one or fewer.
        if (DockClientCount() <= 1) FSplitter->Hide();
    };
}

void TfrxDockSite::SetParent(TWinControl* parent)
{
    TPanel::SetParent(parent);
    // The splitter lives beside the site, on the same parent.
    if (FSplitter) FSplitter->SetParent(parent);
    PlaceSplitter();
}

void TfrxDockSite::SetBounds(int left, int top, int width, int height)
{
    TPanel::SetBounds(left, top, width, height);
    // Re-placed only when the site's alignment changed, for example from left to right.
    if (FSplitter && FSplitter->Align() != Align()) PlaceSplitter();
}

void TfrxDockSite::PlaceSplitter()
{
    // With no parent yet nothing is placed; SetParent calls this again.
    if (!FSplitter || !Parent()) return;
    // Beside the site's inner edge: right of a left site, left of a right one.
    int x = Align() == alRight ? Left() - 3 : Left() + Width() + 3;
    FSplitter->SetAlign(alNone);
    FSplitter->SetBounds(x, Top(), 3, Height());
    FSplitter->SetAlign(Align());
}

void TfrxDockSite::SplitterMove(int dx)
{
    SetAutoSize(false);
    // Autosize is off while the width is set, so the value holds. Dragging right widens a left
    // site and narrows a right one: dx 20 takes a 200-wide right site to 180.
    SetWidth(Align() == alRight ? Width() - dx : Width() + dx);
    SetAutoSize(true);
}

// Counts only clients still parented here and visible; except leaves one out, so a caller can ask
// whether any other shows.
bool TfrxDockSite::ShowsClient(const TControl* except) const
{
    for (int i = 0; i < DockClientCount(); ++i)
        if (const TControl* c = DockClients(i); c && c != except && c->Parent() == this && c->Visible()) return true;
    return false;
}

void TfrxDockSite::TakeWidth(int width)
{
    if (width != Width()) {
        SetAutoSize(false);
        // Negative widths become 0; the dock manager then lays the clients out again in the new
        // width.
        SetWidth(std::max(0, width));
        SetAutoSize(true);
    }
    if (TDockManager* m = DockManager()) m->ResetBounds(true);
    PlaceSplitter();
}

void TfrxDockSite::Collapse(bool keepWidth)
{
    // The width is kept for the next drop, which OnDockDrop reads as FKeptWidth.
    if (keepWidth && Width() > 0) FKeptWidth = Width();
    FSplitter->Hide();
    TakeWidth(0);
}

// Widens the site to the widest visible client's undock width but never narrows it; with no client
// showing it collapses.
void TfrxDockSite::FitClients()
{
    if (!ShowsClient()) {
        Collapse(false);
        return;
    }
    int w = 0;
    for (int i = 0; i < DockClientCount(); ++i)
        if (TControl* c = DockClients(i); c && c->Parent() == this && c->Visible()) w = std::max(w, c->UndockWidth());
    TakeWidth(std::max(Width(), w));
    FSplitter->Show();
}

void TfrxDockSite::CMControlChange(TMessage& m)
{
    TPanel::Dispatch(m);
    // A tool window leaving the site (floated, docked elsewhere, freed) is
    // still its child here; once no other shows, the site gives its room to
    // the page.
    const bool removing = m.LParam == 0;
    // LParam 0 marks a removal. Nothing is done while the site itself is being destroyed.
    if (!removing || ComponentState().Contains(csDestroying)) return;
    // The leaving control, in WParam, is left out of the test, and the width is kept for when a
    // window comes back.
    if (!ShowsClient(reinterpret_cast<TControl*>(m.WParam)) && Width() > 0) Collapse(true);
}

// ---- layout persistence ---------------------------------------------------------------------

namespace {

// A window restored from the settings goes wholly onto the work area of the
// screen its designer is on, its frame and title bar included: a stored place
// can lie off the screen (written on a larger screen, or on a monitor since
// removed), and a window whose title bar is off the screen cannot be moved
// back. It moves, and shrinks only where it is larger than the work area; a
// place already inside is kept as it is.
void KeepOnWorkArea(TCustomForm* window)
{
    // Child, docked and maximized windows are left as they are, as is the case with no Screen.
    if (window->Parent() || window->HostDockSite() || window->WindowState() == wsMaximized || !Screen) return;
    auto* owner = DynamicCast<TCustomForm>(window->Owner());
    // The owning form is used as the designer when it is a top-level window; otherwise the window
    // stands for itself.
    const TCustomForm* designer = owner && !owner->Parent() ? owner : window;
    const TMonitor* monitor = Screen->MonitorFromRect(designer->BoundsRect());
    TRect area = monitor ? monitor->WorkareaRect : Screen->WorkAreaRect();
    const TRect frame = window->FrameExtents();
    area.Left += frame.Left;
    area.Top += frame.Top;
    area.Right -= frame.Right;
    area.Bottom -= frame.Bottom;
    // Shrinks only when larger than the area, and never below 1 pixel.
    const int width = std::max(1, std::min(window->Width(), area.Width()));
    const int height = std::max(1, std::min(window->Height(), area.Height()));
    // An 800-wide window at Left 1500 on a 0..1920 area goes to 1120, and one at -300 to 0; the
    // max keeps the range valid when the window is as wide as the area.
    const int left = std::clamp(window->Left(), area.Left, std::max(area.Left, area.Right - width));
    const int top = std::clamp(window->Top(), area.Top, std::max(area.Top, area.Bottom - height));
    if (left != window->Left() || top != window->Top() || width != window->Width() || height != window->Height())
        window->SetBounds(left, top, width, height);
}

}  // namespace

namespace frxDock {

void SaveToolbarPosition(TCustomIniFile* store, TfrxToolBar* bar)
{
    // One section per toolbar, named after the bar's Name.
    const std::string s = "ToolBar." + bar->Name();
    store->WriteBool(s, "Float", bar->Floating());
    store->WriteBool(s, "Visible", bar->IsVisible());
    // A floating bar stores its window's place, while Width and Height stay the bar's own.
    TControl* placed = bar->Floating() && bar->FloatWindow() ? static_cast<TControl*>(bar->FloatWindow()) : bar;
    store->WriteInteger(s, "Left", placed->Left());
    store->WriteInteger(s, "Top", placed->Top());
    store->WriteInteger(s, "Width", bar->Width());
    store->WriteInteger(s, "Height", bar->Height());
    // The dock name is written only while docked; a floating bar writes none.
    if (TfrxDock* d = bar->Dock()) store->WriteString(s, "Dock", d->Name());
}

bool RestoreToolbarPosition(TCustomIniFile* store, TfrxToolBar* bar, bool show)
{
    const std::string s = "ToolBar." + bar->Name();
    // Hidden while it is moved, so the moves are not seen.
    bar->SetBarVisible(false);
    int left = store->ReadInteger(s, "Left", bar->Left());
    int top = store->ReadInteger(s, "Top", bar->Top());
    if (store->ReadBool(s, "Float", false)) {
        // Made floating but hidden; shown at the end according to the stored flag.
        bar->MakeFloat(left, top, false);
        if (TfrxFloatWindow* w = bar->FloatWindow()) KeepOnWorkArea(w);
    } else {
        bar->SetBounds(left, top, bar->Width(), bar->Height());
        TfrxDock* current = bar->Dock();
        std::string name = store->ReadString(s, "Dock", current ? current->Name() : std::string());
        // The stored dock is looked up by name among the bar owner's components; when missing, it
        // falls back to the current dock's name.
        TComponent* found = bar->Owner() && !name.empty() ? bar->Owner()->FindComponent(name) : nullptr;
        auto* dock = DynamicCast<TfrxDock>(found);
        // Only a different dock moves the bar there; in the same dock it just takes the stored
        // place.
        if (dock && dock != current) bar->DockTo(dock, left, top);
    }
    bar->SetBounds(bar->Left(), bar->Top(), store->ReadInteger(s, "Width", bar->Width()),
                   store->ReadInteger(s, "Height", bar->Height()));
    // AdjustSize sets the length along the dock again from the bar's children, over the stored
    // value.
    bar->AdjustSize();
    const bool shown = store->ReadBool(s, "Visible", true);
    if (show) bar->SetBarVisible(shown);
    // The stored flag is returned even when show is false, so the caller can apply it later.
    return shown;
}

void SaveDockSite(TCustomIniFile* store, TfrxDockSite* site)
{
    TMemoryStream m;
    // Without a dock manager an empty stream is written.
    if (TDockManager* dm = site->DockManager()) dm->SaveToStream(&m);
    m.SetPosition(0);
    store->WriteString("Dock." + site->Name(), "Data", frxUtils::StreamToHexText(&m));
}

void RestoreDockSite(TCustomIniFile* store, TfrxDockSite* site)
{
    std::string hex = store->ReadString("Dock." + site->Name(), "Data", "");
    TMemoryStream m;
    frxUtils::HexTextToStream(hex, &m);
    // Missing or empty text loads nothing and leaves the site as it is.
    if (m.Size() == 0) return;
    m.SetPosition(0);
    if (TDockManager* dm = site->DockManager()) dm->LoadFromStream(&m);
    // The splitter is shown only when the loaded layout put clients in the site.
    if (site->DockClientCount() > 0) {
        site->PlaceSplitter();
        site->Splitter()->Show();
    }
}

void SaveFormPosition(TCustomIniFile* store, TCustomForm* form)
{
    // Keyed by class name: forms of one class share a section.
    const std::string s = "Form." + std::string(form->ClassName());
    // A maximized window keeps the place it goes back to once un-maximized,
    // not the screen's.
    const TRect r = form->NormalBounds();
    store->WriteInteger(s, "Left", r.Left);
    store->WriteInteger(s, "Top", r.Top);
    store->WriteInteger(s, "Width", r.Width());
    store->WriteInteger(s, "Height", r.Height());
    store->WriteBool(s, "Maximized", form->WindowState() == wsMaximized);
    store->WriteBool(s, "Visible", form->Visible());
    TWinControl* host = form->HostDockSite();
    // An empty name marks a form that is not docked.
    store->WriteString(s, "Dock", host ? host->Name() : std::string());
}

bool RestoreFormPosition(TCustomIniFile* store, TCustomForm* form, bool show)
{
    const std::string s = "Form." + std::string(form->ClassName());
    // A window stored maximized gets its normal place too, and goes there
    // when un-maximized.
    form->SetBounds(store->ReadInteger(s, "Left", form->Left()), store->ReadInteger(s, "Top", form->Top()),
                    store->ReadInteger(s, "Width", form->Width()), store->ReadInteger(s, "Height", form->Height()));
    std::string dock = store->ReadString(s, "Dock", "");
    if (!dock.empty()) {
        // The host is found by path from the form's owner; a stored host that is not found leaves
        // the form undocked.
        auto* host = DynamicCast<TWinControl>(frxUtils::FindComponentByPath(form->Owner(), dock));
        if (host) form->ManualDock(host);
    }
    // After docking, so a form that docked is left where the dock puts it.
    KeepOnWorkArea(form);
    // Maximized only after the place was brought on screen, so un-maximizing returns to the
    // corrected place.
    if (store->ReadBool(s, "Maximized", false)) form->SetWindowState(wsMaximized);
    const bool shown = store->ReadBool(s, "Visible", true);
    if (show) form->SetVisible(shown);
    return shown;
}

}  // namespace frxDock
