// Progress bar, up-down, status bar, tab control and page control.
#include "ComCtrls.h"
#include "Forms.h"
#include "QzStdPrivate.h"
#include "SysUtils.h"
#include "Themes.h"

#include <QProgressBar>

using namespace qzgui;

QZ_CLASS_IMPL(TProgressBar, TWinControl)
QZ_CLASS_IMPL(TUpDown, TCustomControl)
QZ_CLASS_IMPL(TStatusPanel, TCollectionItem)
QZ_CLASS_IMPL(TStatusPanels, TCollection)
QZ_CLASS_IMPL(TStatusBar, TCustomControl)
QZ_CLASS_IMPL(TTabStrings, TStringList)
QZ_CLASS_IMPL(TCustomTabControl, TCustomControl)
QZ_CLASS_IMPL(TTabControl, TCustomTabControl)
QZ_CLASS_IMPL(TTabSheet, TCustomControl)
QZ_CLASS_IMPL(TPageControl, TCustomTabControl)

namespace {
constexpr int HitBottomRight = 17;   // the hit-test code of a frame's bottom-right corner

// Returns the canvas of one 1×1 bitmap kept for the life of the program, with its font set to the
// given font, so text can be measured without a window. Every call shares and re-fonts the same
// canvas, so a caller must finish measuring before another call changes the font.
TCanvas* MeasureCanvas(TFont* font)
{
    static TBitmap* b = new TBitmap(1, 1);
    b->Canvas()->Font()->Assign(font);
    return b->Canvas();
}
}

// ---- progress bar ----------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 17); }

// Text on the bar is turned off. Range, value and orientation are copied later through Push, once
// the widget exists.
QWidget* TProgressBar::CreateWindowHandle(const TCreateParams&, QWidget* parent)
{
    auto* w = new QProgressBar(parent);
    w->setTextVisible(false);
    return w;
}

// The properties may have been set before the widget existed; Push copies them onto it now.
void TProgressBar::CreateWindowDone() { Push(); }

// Copies FMin, FMax, FPosition and FOrientation onto the native bar, passing a maximum never below
// the minimum. Without a window handle it does nothing; the fields keep their values and
// CreateWindowDone pushes them later.
void TProgressBar::Push()
{
    if (!HandleAllocated()) return;
    auto* w = static_cast<QProgressBar*>(Window()->W);
    w->setRange(FMin, std::max(FMin, FMax));
    w->setValue(FPosition);
    w->setOrientation(FOrientation == pbVertical ? Qt::Vertical : Qt::Horizontal);
}

// The new Min wins. A Min above Max drags Max up to it, then Position is clamped into the range.
// With Min 0, Max 100 and Position 40, SetMin(60) gives Position 60, and SetMin(150) gives Max 150
// and Position 150.
void TProgressBar::SetMin(int v)
{
    FMin = v;
    if (FMax < FMin) FMax = FMin;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Push();
}
// The new Max wins. A Max below Min pulls Min down to it: with Min 0 and Position 40, SetMax(-5)
// makes both Min and Position -5.
void TProgressBar::SetMax(int v)
{
    FMax = v;
    if (FMin > FMax) FMin = FMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Push();
}
// Values outside the range are clamped, not rejected, so StepIt and StepBy stop at Max or Min.
void TProgressBar::SetPosition(int v)
{
    FPosition = std::clamp(v, FMin, FMax);
    Push();
}
void TProgressBar::SetSmooth(bool v) { FSmooth = v; }
void TProgressBar::SetOrientation(TProgressBarOrientation v)
{
    FOrientation = v;
    Push();
}

// ---- up-down ---------------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 17, 25);
    // Generic click and double-click handling is taken out of the style. Presses are handled in
    // MouseDown and reported through OnClick along with the button.
    TControlStyle cs = ControlStyle();
    cs.Exclude(csClickEvents);
    cs.Exclude(csDoubleClicks);
    SetControlStyle(cs);
}

// Stops any repeat timer still pending from a held button.
TUpDown::~TUpDown() { StopRepeat(); }

// Re-clamps through SetPosition, reading the position from the associate first. A typed value that
// still fits is kept, and the associate's text is rewritten.
void TUpDown::SetMin(int v)
{
    FMin = v;
    SetPosition(Position());
}
void TUpDown::SetMax(int v)
{
    FMax = v;
    SetPosition(Position());
}

// With an associate, its text is the position. Commas are removed and the trimmed text is parsed,
// so "1,250" with Min 0 and Max 1000 reads as 1000. Text that does not parse falls back to
// FPosition. Min and Max may come in either order; the clamp uses the smaller and the larger.
int TUpDown::Position() const
{
    // What the user typed into the associate counts.
    if (TWinControl* a = FAssociate.Get()) {
        std::string t = a->Text();
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        int v = 0;
        if (TryStrToInt(Trim(t), v)) return std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
    }
    return FPosition;
}

void TUpDown::SetPosition(int v)
{
    // The clamp accepts Min above Max by ordering the bounds first.
    FPosition = std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
    UpdateAssociate();
}

void TUpDown::SetThousands(bool v)
{
    FThousands = v;
    UpdateAssociate();
}

// Writes FPosition into the associate as text: the digits of the absolute value, a comma every
// three digits from the right when Thousands is on, then the sign. For example, -1234567 gives
// "-1,234,567". The text is only set when it differs.
void TUpDown::UpdateAssociate()
{
    TWinControl* a = FAssociate.Get();
    if (!a) return;
    std::string s = std::to_string(std::abs(FPosition));
    if (FThousands)
        for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(size_t(i), ",");
    if (FPosition < 0) s.insert(0, "-");
    if (a->Text() != s) a->SetText(s);
}

void TUpDown::SetOrientation(TUDOrientation v)
{
    FOrientation = v;
    Invalidate();
}

void TUpDown::SetAlignButton(TUDAlignButton v)
{
    FAlignButton = v;
    // Re-runs SetAssociate so the up-down moves to the new side of its associate.
    SetAssociate(FAssociate.Get());
}

// A null associate only clears the link. The up-down is moved only when it shares a parent with
// the associate, so both positions are in the same coordinates. udRight puts its left edge at the
// associate's right edge; udLeft puts its right edge at the associate's left edge.
void TUpDown::SetAssociate(TWinControl* v)
{
    FAssociate = v;
    if (!v) return;
    // Beside the associate, as tall as it.
    if (v->Parent() == Parent()) {
        int left = FAlignButton == udRight ? v->Left() + v->Width() : v->Left() - Width();
        SetBounds(left, v->Top(), Width(), v->Height());
    }
    UpdateAssociate();
}

// OnChanging can refuse before anything changes. The position is read back from the associate,
// stepped by Increment, then wrapped to the other end (Wrap) or held at the end. With Min 0, Max
// 10 and Increment 3, btNext from 9 gives 10 without Wrap and 0 with it.
void TUpDown::Press(TUDBtnType button)
{
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    int pos = Position();
    int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    // Min above Max turns the arrows round.
    int step = (button == btNext) == (FMin <= FMax) ? FIncrement : -FIncrement;
    int next = pos + step;
    if (next > hi) next = FWrap ? lo : hi;
    if (next < lo) next = FWrap ? hi : lo;
    // FPosition is set directly, since next already lies within lo..hi.
    FPosition = next;
    UpdateAssociate();
    TWeakRef<TUpDown> guard(this);
    // OnClick comes after the associate already shows the new value.
    if (OnClick) OnClick(this, button);
}

void TUpDown::StopRepeat()
{
    if (FRepeat) Timers::Stop(FRepeat);
    FRepeat = 0;
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // Only the left button on an enabled control steps; other presses just reach the base handler.
    if (button != mbLeft || !Enabled()) return;
    const bool vert = FOrientation == udVertical;
    // The first half is "up" (vertical) or "left" (horizontal): btNext is up or right.
    bool first = vert ? y < Height() / 2 : x < Width() / 2;
    TUDBtnType b = vert ? (first ? btNext : btPrev) : (first ? btPrev : btNext);
    // FPressed holds the button's enum value. Paint and the repeat timers compare against it, and
    // MouseUp resets it to -1.
    FPressed = int(b);
    Invalidate();
    Press(b);
    // Held down: again after 400 ms, then every 100 ms.
    StopRepeat();
    // The timers capture a weak reference, so a timer firing after the control is gone does
    // nothing.
    TWeakRef<TUpDown> self(this);
    FRepeat = Timers::Start(400, [self, b] {
        TUpDown* u = self.Get();
        if (!u) return;
        // The 400 ms timer stops itself and stores the 100 ms timer's id in FRepeat, so StopRepeat
        // cancels whichever one is running. Each firing steps only while FPressed still names the
        // same button.
        Timers::Stop(u->FRepeat);
        u->FRepeat = Timers::Start(100, [self, b] {
            if (TUpDown* v = self.Get(); v && v->FPressed == int(b)) v->Press(b);
        });
        if (u->FPressed == int(b)) u->Press(b);
    });
}

void TUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The base handler may run user code that frees the control, so the weak guard is checked
    // before any field is touched.
    TWeakRef<TUpDown> guard(this);
    TCustomControl::MouseUp(button, shift, x, y);
    if (!guard) return;
    StopRepeat();
    FPressed = -1;
    Invalidate();
}

void TUpDown::Paint()
{
    TCanvas* c = Canvas();
    const bool vert = FOrientation == udVertical;
    // The client area splits into halves along the orientation. The first half shows the up arrow
    // (vertical) or the left arrow (horizontal) and belongs to btNext or btPrev, matching
    // MouseDown. The second half is drawn pushed for any held button other than the first.
    TRect a = vert ? Rect(0, 0, Width(), Height() / 2) : Rect(0, 0, Width() / 2, Height());
    TRect b = vert ? Rect(0, Height() / 2, Width(), Height()) : Rect(Width() / 2, 0, Width(), Height());
    UINT dis = Enabled() ? 0 : DFCS_INACTIVE;
    UINT first = vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, second = vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
    int firstBtn = vert ? btNext : btPrev;
    DrawThemedFrameControl(c->Handle(), a, DFC_SCROLL, first | dis | (FPressed == firstBtn ? DFCS_PUSHED : 0));
    DrawThemedFrameControl(c->Handle(), b, DFC_SCROLL, second | dis | (FPressed >= 0 && FPressed != firstBtn ? DFCS_PUSHED : 0));
}

// ---- status bar --------------------------------------------------------------------------------

void TStatusPanel::SetText(const std::string& v)
{
    // Setting the same text requests no repaint.
    if (FText == v) return;
    FText = v;
    Changed(false);
}
void TStatusPanel::SetWidth(int v)
{
    // Negative widths become 0.
    FWidth = std::max(0, v);
    Changed(true);
}
void TStatusPanel::SetAlignment(TAlignment v)
{
    FAlignment = v;
    Changed(false);
}
void TStatusPanel::SetStyle(TStatusPanelStyle v)
{
    FStyle = v;
    Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel v)
{
    FBevel = v;
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* bar) : TCollection(TStatusPanel::StaticClass()), FBar(bar) {}
TPersistent* TStatusPanels::GetOwner() const { return FBar; }
void TStatusPanels::Update(TCollectionItem*)
{
    // Whichever item changed, the whole bar is repainted; nothing happens when the collection has
    // no bar.
    if (FBar) FBar->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), FPanels(std::make_unique<TStatusPanels>(this))
{
    // The bar docks to the bottom of its parent and paints in the button-face colour rather than
    // the parent's.
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
    SetParentColor(false);
    SetColor(clBtnFace);
    TControlStyle cs = ControlStyle();
    cs.Include(csDoubleClicks);
    SetControlStyle(cs);
}

// Panels are cleared in the destructor body, before the member unique_ptr destroys the collection.
TStatusBar::~TStatusBar() { FPanels->Clear(); }

void TStatusBar::SetSimplePanel(bool v)
{
    FSimplePanel = v;
    Invalidate();
}
void TStatusBar::SetSimpleText(const std::string& v)
{
    FSimpleText = v;
    if (FSimplePanel) Invalidate();
}
void TStatusBar::SetSizeGrip(bool v)
{
    FSizeGrip = v;
    Invalidate();
}

// Panels sit side by side from x 0, each Width wide, except the last, which runs to the bar's
// right edge. Each rectangle starts 2 pixels down, ends 2 short on the right, and is never
// negative in width. With widths 50, 80, 60 on a 300-wide bar, panel 1 spans 50..128 and panel 2
// spans 130..298. An out-of-range index gives an empty rectangle.
TRect TStatusBar::PanelRect(int index) const
{
    int x = 0;
    const int n = FPanels->Count();
    if (index < 0 || index >= n) return TRect{};
    for (int i = 0; i < index; ++i) x += FPanels->Items(i)->Width();
    int right = index == n - 1 ? Width() : x + FPanels->Items(index)->Width();
    return Rect(x, 2, std::max(x, right - 2), Height());
}

int TStatusBar::PanelAt(TPoint p) const
{
    // In simple-panel mode, or outside the bar's height, no panel is hit.
    if (FSimplePanel || p.Y < 0 || p.Y >= Height()) return -1;
    for (int i = 0; i < FPanels->Count(); ++i) {
        TRect r = PanelRect(i);
        // Adding back the 2-pixel gap gives each gap to the panel on its left: with the widths
        // above, x 129 is panel 1.
        if (p.X >= r.Left && p.X < r.Right + 2) return i;
    }
    return -1;
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect)
{
    // With no handler, an owner-draw panel shows only its bevel.
    if (OnDrawPanel) OnDrawPanel(this, panel, rect);
}

void TStatusBar::Paint()
{
    // Fills the bar with Color, then draws either one text across it or each panel with its bevel
    // and its text or owner drawing. The size grip is drawn last.
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    c->Font()->Assign(Font());
    // Text is inset 2 by 1 and drawn on a clear brush so fill and bevels show through. It stays on
    // one line, is vertically centred, is cut with an ellipsis, and '&' is not treated as a
    // prefix.
    auto text = [&](TRect r, const std::string& s, TAlignment al) {
        InflateRect(r, -2, -1);
        c->Brush()->SetStyle(bsClear);
        UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        f |= al == taCenter ? DT_CENTER : al == taRightJustify ? DT_RIGHT : DT_LEFT;
        c->DrawText(s, r, f);
        c->Brush()->SetStyle(bsSolid);
    };
    // The grip is as wide as a vertical scroll bar. The simple text and the last panel stop short
    // of it.
    const int grip = FSizeGrip ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    if (FSimplePanel || FPanels->Count() == 0) {
        TRect r = Rect(0, 2, Width() - grip, Height());
        // With no panels and SimplePanel off, an empty text is drawn, leaving the plain fill.
        text(r, FSimplePanel ? FSimpleText : std::string(), taLeftJustify);
    } else {
        for (int i = 0; i < FPanels->Count(); ++i) {
            TStatusPanel* p = FPanels->Items(i);
            TRect r = PanelRect(i);
            // Only the last panel gives up room for the grip, and never below zero width.
            if (i == FPanels->Count() - 1) r.Right = std::max(r.Left, r.Right - grip);
            if (p->Bevel() != pbNone) {
                TRect e = r;
                DrawEdge(c->Handle(), e, p->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            }
            TRect in = r;
            InflateRect(in, -1, -1);
            if (p->Style() == psOwnerDraw) {
                DrawPanel(p, in);
                // Brush colour and font are put back, since the handler draws on the same canvas
                // the later panels use.
                c->Brush()->SetColor(Color());
                c->Font()->Assign(Font());
            } else {
                text(in, p->Text(), p->Alignment());
            }
        }
    }
    if (FSizeGrip) {
        // The grip is a square as wide as a scroll bar but no taller than the bar less 2.
        int s = std::min(grip, Height() - 2);
        DrawThemedFrameControl(c->Handle(), Bounds(Width() - s, Height() - s, s, s), DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}

void TStatusBar::WMNCHitTest(TMessage& m)
{
    // The grip sizes the form.
    inherited::Dispatch(m);
    // The inherited answer stands unless the grip is on and the point lies in the bottom-right
    // square. That square uses the full scroll-bar width, not the height-limited one Paint draws.
    if (!FSizeGrip) return;
    TPoint p = ScreenToClient(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
    int s = GetSystemMetrics(SM_CXVSCROLL);
    if (p.X >= Width() - s && p.Y >= Height() - s) m.Result = HitBottomRight;
}

// ---- tab control --------------------------------------------------------------------------------

void TTabStrings::Changed()
{
    TStringList::Changed();
    // Every edit to the caption list re-lays out the owner's tabs after the list's own
    // notification.
    if (FOwner) FOwner->TabsChanged();
}

TCustomTabControl::TCustomTabControl(TComponent* owner)
    : TCustomControl(owner), FTabs(std::make_unique<TTabStrings>(this))
{
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    TControlStyle cs = ControlStyle();
    cs.Include(csAcceptsControls);
    cs.Include(csDoubleClicks);
    SetControlStyle(cs);
    SetParentColor(false);
    SetColor(clBtnFace);
}

TCustomTabControl::~TCustomTabControl() = default;

// Keeps FTabIndex within the tabs. An index past the end drops to the last tab, or to -1 when
// there are none; for example, with 5 tabs and index 4, deleting two leaves index 2. A plain tab
// control with tabs but none chosen picks tab 0. A page control is left alone, because its current
// tab comes from its active page. The cached layout is then marked stale, and alignment and
// painting are redone.
void TCustomTabControl::TabsChanged()
{
    if (FTabIndex >= TabCount()) FTabIndex = TabCount() - 1;
    if (FTabIndex < 0 && TabCount() > 0 && !DynamicCast<TPageControl>(this)) FTabIndex = 0;
    FLayoutValid = false;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetTabHeight(int v)
{
    // 0 means the height comes from the font. Each layout setter goes through TabsChanged so the
    // cached rectangles are rebuilt.
    FTabHeight = std::max(0, v);
    TabsChanged();
}
void TCustomTabControl::SetTabWidth(int v)
{
    FTabWidth = std::max(0, v);
    TabsChanged();
}
void TCustomTabControl::SetMultiLine(bool v)
{
    FMultiLine = v;
    TabsChanged();
}
void TCustomTabControl::SetStyle(TTabStyle v)
{
    FStyle = v;
    TabsChanged();
}
void TCustomTabControl::SetTabPosition(TTabPosition v)
{
    FTabPosition = v;
    TabsChanged();
}
void TCustomTabControl::SetImages(TCustomImageList* v)
{
    FImages = v;
    TabsChanged();
}

int TCustomTabControl::GetImageIndex(int tabIndex)
{
    // The default image index is the tab's own index; OnGetImageIndex may replace it.
    int i = tabIndex;
    if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, i);
    return i;
}

// Tabs run left to right from the top; with MultiLine they wrap into rows,
// the row with the chosen tab nearest the pages.
void TCustomTabControl::LayoutTabs() const
{
    // Rebuilds FTabRects and FRows only when the cache is stale. Each layout getter calls this
    // first. Tab height is TabHeight, or the text height plus 6. Tab width is TabWidth, or the
    // caption width plus 12 plus the image width and 3.
    if (FLayoutValid) return;
    auto* self = const_cast<TCustomTabControl*>(this);
    FTabRects.assign(size_t(TabCount()), TRect{});
    TCanvas* c = MeasureCanvas(Font());
    const int h = FTabHeight > 0 ? FTabHeight : c->TextHeight("Wg") + 6;
    const int imgW = FImages.Get() ? FImages.Get()->Width() + 3 : 0;
    std::vector<std::vector<int>> rows(1);
    int x = 2;
    const int limit = std::max(10, Width() - 4);
    std::vector<int> widths(FTabRects.size());
    for (int i = 0; i < TabCount(); ++i) {
        int w = FTabWidth > 0 ? FTabWidth : c->TextWidth(self->TabCaption(i)) + 12 + imgW;
        widths[size_t(i)] = w;
        // A new row starts when a tab would pass the limit (client width less 4, at least 10) and
        // the current row is not empty, so an over-wide tab still gets a row. With limit 196 and
        // widths of 80, tabs 0 and 1 end at 162; tab 2 would end at 242, so it opens the second
        // row.
        if (FMultiLine && x + w > limit && !rows.back().empty()) {
            rows.emplace_back();
            x = 2;
        }
        rows.back().push_back(i);
        x += w;
    }
    // The row holding the chosen tab goes last (next to the display area).
    int cur = CurrentTab();
    if (rows.size() > 1 && cur >= 0) {
        for (size_t r = 0; r < rows.size(); ++r)
            if (std::find(rows[r].begin(), rows[r].end(), cur) != rows[r].end()) {
                // The row is copied before erase, which would invalidate a reference into the
                // vector.
                auto row = rows[r];
                rows.erase(rows.begin() + long(r));
                rows.push_back(row);
                break;
            }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        int xx = 2;
        for (int i : rows[r]) {
            // For tpTop the rows stack down from y 2. For tpBottom the last row sits at Height
            // less h and earlier rows stack above it.
            int top = FTabPosition == tpBottom ? Height() - int(rows.size() - r) * h : int(r) * h + 2;
            FTabRects[size_t(i)] = Bounds(xx, top, widths[size_t(i)], h);
            xx += widths[size_t(i)];
        }
    }
    // No tabs means no rows, so DisplayRect keeps the whole area.
    FRows = TabCount() > 0 ? int(rows.size()) : 0;
    FLayoutValid = true;
}

TRect TCustomTabControl::TabRect(int index) const
{
    LayoutTabs();
    if (index < 0 || index >= int(FTabRects.size())) return TRect{};
    return FTabRects[size_t(index)];
}

int TCustomTabControl::RowCount() const
{
    LayoutTabs();
    return FRows;
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const
{
    LayoutTabs();
    // Tabs are searched in index order, and the first hit wins.
    for (size_t i = 0; i < FTabRects.size(); ++i)
        if (PtInRect(FTabRects[i], Point(x, y))) return int(i);
    return -1;
}

TRect TCustomTabControl::DisplayRect() const
{
    LayoutTabs();
    TRect r = Rect(0, 0, Width(), Height());
    // The tab strip (rows times tab height, plus 2) comes off the top, or the bottom for tpBottom,
    // then 2 is inset on every side. On a control 200 tall with 2 rows of 21, the display area
    // runs from y 46 to 198.
    if (FRows > 0) {
        int strip = FRows * (FTabRects.empty() ? 0 : FTabRects[0].Height()) + 2;
        if (FTabPosition == tpBottom) r.Bottom -= strip;
        else r.Top += strip;
    }
    InflateRect(r, -2, -2);
    return r;
}

void TCustomTabControl::AdjustClientRect(TRect& r)
{
    // Child controls are aligned within the display area rather than the whole control.
    r = DisplayRect();
}

bool TCustomTabControl::CanChange()
{
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() { Fire(OnChange, this); }

bool TCustomTabControl::SelectTab(int index)
{
    // Choosing the tab already chosen does nothing and fires no events. The layout is marked stale
    // because the chosen tab's row may move.
    if (index == FTabIndex) return false;
    if (!CanChange()) return false;
    FTabIndex = index;
    FLayoutValid = false;
    Invalidate();
    Change();
    return true;
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        int i = IndexOfTabAt(x, y);
        if (i >= 0) {
            // Focus is taken before the change. The weak guard catches an event handler that frees
            // the control, in which case the base handler is skipped.
            if (CanFocus()) SetFocus();
            TWeakRef<TCustomTabControl> guard(this);
            SelectTab(i);
            if (!guard) return;
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTabControl::KeyDown(WORD& key, TShiftState shift)
{
    // The base handler runs first. Arrows move one tab and stop at the ends without wrapping. The
    // key is consumed even when no move is possible, so it goes no further.
    TCustomControl::KeyDown(key, shift);
    int n = TabCount();
    if (n == 0) return;
    int cur = CurrentTab();
    if (key == VK_RIGHT || key == VK_DOWN) {
        if (cur + 1 < n) SelectTab(cur + 1);
        key = 0;
    } else if (key == VK_LEFT || key == VK_UP) {
        if (cur > 0) SelectTab(cur - 1);
        key = 0;
    } else if (key == VK_HOME || key == VK_END) {
        // The first and the last tab, as the desktop's tab controls choose them.
        SelectTab(key == VK_HOME ? 0 : n - 1);
        key = 0;
    }
}

void TCustomTabControl::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    c->Font()->Assign(Font());
    LayoutTabs();
    TRect page = DisplayRect();
    // The frame is the display area grown back by its 2-pixel inset. It gets a raised edge only in
    // tsTabs style.
    InflateRect(page, 2, 2);
    if (FStyle == tsTabs) {
        TRect e = page;
        DrawEdge(c->Handle(), e, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    const int cur = CurrentTab();
    for (int i = 0; i < TabCount(); ++i) {
        TRect r = FTabRects[size_t(i)];
        const bool chosen = i == cur;
        if (FStyle == tsTabs) {
            // The chosen tab stands out and joins the page.
            if (chosen) {
                // Grown 2 on each side, 2 up and 1 down. Because it is filled after the frame is
                // drawn, the chosen tab paints over the part of the frame's edge it overlaps.
                InflateRect(r, 2, 0);
                r.Top -= 2;
                r.Bottom += 1;
            }
            c->Brush()->SetColor(Color());
            c->FillRect(r);
            TRect e = r;
            DrawEdge(c->Handle(), e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        } else {
            TRect e = r;
            InflateRect(e, -1, -1);
            // In button styles only the chosen tab is sunk. Other tabs get a raised edge in
            // tsButtons and stay flat in tsFlatButtons.
            if (chosen || FStyle == tsButtons)
                DrawEdge(c->Handle(), e, chosen ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        }
        TRect tr = r;
        if (TCustomImageList* img = FImages.Get()) {
            int ii = GetImageIndex(i);
            // An image is drawn only for an index inside the list; the caption then starts after
            // the image width plus 3.
            if (ii >= 0 && ii < img->Count()) {
                img->Draw(c, tr.Left + 5, tr.Top + (tr.Height() - img->Height()) / 2, ii, Enabled());
                tr.Left += img->Width() + 3;
            }
        }
        c->Brush()->SetStyle(bsClear);
        // The grey font lasts until the next Paint assigns Font again.
        if (!Enabled()) c->Font()->SetColor(clGrayText);
        c->DrawText(TabCaption(i), tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        c->Brush()->SetStyle(bsSolid);
        if (chosen && Focused()) {
            TRect f = r;
            InflateRect(f, -3, -3);
            c->DrawFocusRect(f);
        }
    }
}

void TTabControl::SetTabIndex(int v)
{
    // Any value out of range, including one below -1, becomes -1. TabsChanged then turns -1 into 0
    // whenever there are tabs, so with 3 tabs SetTabIndex(7) ends at tab 0. No OnChanging or
    // OnChange is fired.
    if (v < -1 || v >= TabCount()) v = -1;
    FTabIndex = v;
    TabsChanged();
}

// ---- tab sheets and page control ------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner)
{
    TControlStyle cs = ControlStyle();
    cs.Include(csAcceptsControls);
    SetControlStyle(cs);
    // Sheets start hidden and fill their parent; the page control shows only the active one.
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet()
{
    // Leaving its page control lets the control pick another active page.
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* v)
{
    // Passing the current control does nothing. The sheet is removed from the old control before
    // being reparented, and InsertPage sets FPageControl on the new one.
    if (FPageControl == v) return;
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(v);
    if (v) v->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool v)
{
    if (FTabVisible == v) return;
    FTabVisible = v;
    if (FPageControl) FPageControl->TabsChanged();
}

int TTabSheet::PageIndex() const
{
    // The position counts all sheets, hidden tabs included.
    if (!FPageControl) return -1;
    auto& p = FPageControl->FPages;
    return int(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int v)
{
    if (!FPageControl) return;
    auto& p = FPageControl->FPages;
    // The sheet is taken out, then reinserted at the target clamped to 0..remaining count. With 4
    // sheets, SetPageIndex(9) puts it last, at index 3.
    p.erase(std::find(p.begin(), p.end(), this));
    v = std::clamp(v, 0, int(p.size()));
    p.insert(p.begin() + v, this);
    FPageControl->TabsChanged();
}

int TTabSheet::TabIndex() const
{
    // Only sheets with visible tabs before this one are counted. With sheets A, B (tab hidden) and
    // C, C has tab index 1.
    if (!FPageControl || !FTabVisible) return -1;
    int n = 0;
    for (TTabSheet* s : FPageControl->FPages) {
        if (s == this) return n;
        if (s->FTabVisible) ++n;
    }
    return -1;
}

void TTabSheet::SetImageIndex(int v)
{
    FImageIndex = v;
    if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TTabSheet::CMTextChanged2(TMessage&)
{
    // Tab widths come from captions, so a caption change re-lays out the tabs.
    if (FPageControl) FPageControl->TabsChanged();
}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl()
{
    // Sheets are unlinked so their destructors do not call back into this control.
    for (TTabSheet* s : FPages) s->FPageControl = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page)
{
    // Sheets are appended at the end; the first sheet added becomes the active page.
    page->FPageControl = this;
    FPages.push_back(page);
    if (!FActivePage) SetActivePage(page);
    TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* page)
{
    // The replacement is found before the sheet leaves the list, since FindNextPage needs its
    // index. It is the next sheet with a visible tab, wrapping round; a search that returns the
    // sheet itself means there is none. FActivePage is cleared first so SetActivePage's equality
    // check cannot skip the change. No OnChange is fired.
    TTabSheet* next = FActivePage == page ? FindNextPage(page, true, true) : FActivePage;
    if (next == page) next = nullptr;
    FPages.erase(std::remove(FPages.begin(), FPages.end(), page), FPages.end());
    page->FPageControl = nullptr;
    if (FActivePage == page) {
        FActivePage = nullptr;
        SetActivePage(next);
    }
    TabsChanged();
}

int TPageControl::TabCount() const
{
    // Only sheets with visible tabs count; TabSheet maps a tab index back to its sheet.
    return int(std::count_if(FPages.begin(), FPages.end(), [](TTabSheet* s) { return s->TabVisible(); }));
}

TTabSheet* TPageControl::TabSheet(int tabIndex) const
{
    // Returns the n-th sheet with a visible tab, or null when the index is out of range.
    int n = 0;
    for (TTabSheet* s : FPages)
        if (s->TabVisible() && n++ == tabIndex) return s;
    return nullptr;
}

std::string TPageControl::TabCaption(int index) const
{
    TTabSheet* s = TabSheet(index);
    return s ? s->Caption() : std::string();
}

// Returns -1 when there is no active page or its tab is hidden.
int TPageControl::CurrentTab() const { return FActivePage ? FActivePage->TabIndex() : -1; }

int TPageControl::GetImageIndex(int tabIndex)
{
    TTabSheet* s = TabSheet(tabIndex);
    int i = s ? s->ImageIndex() : -1;
    if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, i);
    return i;
}

bool TPageControl::SelectTab(int index)
{
    // Works on sheets rather than FTabIndex. An index with no sheet, or the active sheet, does
    // nothing.
    TTabSheet* s = TabSheet(index);
    if (!s || s == FActivePage) return false;
    if (!CanChange()) return false;
    SetActivePage(s);
    Change();
    return true;
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // Sheets of another control are refused silently. No OnChanging or OnChange is fired; those
    // come only from SelectTab and SelectNextPage.
    if (page && page->FPageControl != this) return;
    if (page == FActivePage) return;
    FActivePage = page;
    ShowActive();
    TabsChanged();
}

void TPageControl::ShowActive()
{
    if (FActivePage) {
        // The active sheet is raised and shown before the others are hidden.
        FActivePage->BringToFront();
        FActivePage->SetVisible(true);
    }
    for (TTabSheet* s : FPages)
        if (s != FActivePage) s->SetVisible(false);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v)
{
    // An out-of-range index leaves no active page and hides every sheet.
    SetActivePage(v >= 0 && v < PageCount() ? FPages[size_t(v)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    const int n = PageCount();
    if (n == 0) return nullptr;
    // Steps round the list from the current sheet's index, at most n times, so the current sheet
    // itself is the last candidate. With no current sheet, a forward search begins at index 0 and
    // a backward one at n-1.
    int start = current ? current->PageIndex() : (goForward ? n - 1 : 0);
    int i = start;
    for (int k = 0; k < n; ++k) {
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* s = FPages[size_t(i)];
        if (!checkTabVisible || s->TabVisible()) return s;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* s = FindNextPage(FActivePage, goForward, checkTabVisible);
    // OnChanging can refuse; OnChange follows only a change that happened.
    if (!s || s == FActivePage || !CanChange()) return;
    SetActivePage(s);
    Change();
}

void TPageControl::CMChildKey(TMessage& m)
{
    const WORD key = WORD(m.WParam);
    // Only Ctrl+Tab, Ctrl+PageDown and Ctrl+PageUp without Alt turn pages, and only with an active
    // page; other keys go to the inherited handling. Tab goes forward unless Shift is down;
    // PageDown goes forward and PageUp back.
    const bool turns = (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR) && GetKeyState(VK_CONTROL) < 0 &&
                       GetKeyState(VK_MENU) >= 0;
    if (!turns || !FActivePage) {
        inherited::Dispatch(m);
        return;
    }
    m.Result = 1;
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->ActiveControl() : nullptr;
    // Whether focus was inside a page (not on the control itself) is noted before the turn hides
    // that page.
    const bool onPage = focused && focused != this && ContainsControl(focused);
    TWeakRef<TPageControl> guard(this);
    SelectNextPage(key == VK_TAB ? GetKeyState(VK_SHIFT) >= 0 : key == VK_NEXT);
    if (!guard || !onPage || !FActivePage) return;
    // The keyboard goes on in the page turned to, at its first field (the
    // field it was in went out of sight with its page).
    if (FActivePage->ContainsControl(form->ActiveControl())) return;
    // Focus goes to the first control FindNextControl returns from the new page. With none, the
    // page control takes focus if it can.
    TWinControl* first = FActivePage->FindNextControl(nullptr, true, true, false);
    if (first) first->SetFocus();
    else if (CanFocus()) SetFocus();
}

void TPageControl::AlignControls(TControl* control, TRect& rect)
{
    // Every sheet fills the display area, shown or not.
    TRect r = DisplayRect();
    // Sheets are sized to the display area directly, then the base alignment runs.
    for (TTabSheet* s : FPages) s->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    TCustomTabControl::AlignControls(control, rect);
}
