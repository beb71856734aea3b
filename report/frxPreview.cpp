/*
 * Shows a report's prepared pages for paging, searching, zooming, printing, exporting, saving,
 * loading and editing, inside a window with a tool bar and a status bar. TfrxPageList lays the
 * pages out once in unzoomed units, in rows of ColumnCount pages 10 apart. The workspace scales
 * that layout by the zoom and subtracts its scroll positions to paint pages and to find the page
 * under the mouse. TfrxPreview holds the zoom, the 1-based page number, the search state and the
 * report link, and sets the workspace's FUpdating while it scrolls, so the scroll handler leaves
 * the page number alone. A build calls BuildStarted, then BuildProgress for each page, then
 * BuildFinished, and FBusy blocks the page commands in between.
 */
#include "frxPreview.h"

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxClass.h"
#include "frxDsgnIntf.h"
#include "frxPreviewPages.h"
#include "frxPrintDialog.h"
#include "frxPrinter.h"
#include "frxPreviewPageSettings.h"
#include "frxRes.h"
#include "frxSearchDialog.h"
#include "frxDMPClass.h"
#include "frxUtils.h"

#include <algorithm>
#include <cmath>

QZ_CLASS_IMPL(TfrxPreviewWorkspace, TfrxScrollWin)
QZ_CLASS_IMPL(TfrxPreview, TCustomControl)
QZ_CLASS_IMPL(TfrxPreviewForm, TForm)

namespace {

// Both the constructor and Paint use this colour, so the area around and between the pages matches
// the control's own background.
constexpr TColor kWorkspaceColor = TColor(8421504);   // gray
// The hand cursor goes with tool 0, which drags the view, and the zoom cursor with tool 1, which
// zooms on click; SetTool and MouseMove choose between them.
constexpr TCursor kHandCursor = 50, kZoomCursor = 51;

// std::lround rounds halves away from zero, so 100.5 becomes 101 and -2.5 becomes -3; every zoomed
// coordinate in this file goes through it.
int RoundI(double v) { return int(std::lround(v)); }

// Moves a layout rectangle by the negated scroll positions, which turns layout coordinates into
// client coordinates.
TRect Shifted(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace

// ---- page list -----------------------------------------------------------------------------------

void TfrxPageList::Clear()
{
    // FMaxWidth restarts with the list, so GetMaxBounds counts only the pages added after this.
    FItems.clear();
    FMaxWidth = 0;
}

// Pages in one row share one Top, and that is how both this method and GetPageBounds find a row.
// The first page sits at 10. A later page takes the next column beside the last page while columns
// remain; otherwise it starts a new row 10 below the tallest page of the last row.
void TfrxPageList::AddPage(int width, int height)
{
    TfrxPageItem item;
    item.Width = width;
    item.Height = height;
    if (FItems.empty()) {
        item.Top = 10;
    } else {
        const TfrxPageItem& prev = FItems.back();
        if (prev.Column < ColumnCount - 1) {
            item.Column = prev.Column + 1;
            item.Top = prev.Top;
        } else {
            int tallest = 0;
            // Walks back over the last row, which is every item whose Top equals that of the last
            // page.
            for (auto it = FItems.rbegin(); it != FItems.rend() && it->Top == prev.Top; ++it)
                tallest = std::max(tallest, it->Height);
            // Example: a last row at 10 whose tallest page is 1123 high puts the new row at 1143.
            item.Top = prev.Top + tallest + 10;
        }
    }
    FItems.push_back(item);
    // Sums the new page's row with 10 after each page, so two pages 794 wide give 1608; FMaxWidth
    // keeps the widest row seen.
    int row = 0;
    for (auto it = FItems.rbegin(); it != FItems.rend() && it->Top == item.Top; ++it) row += it->Width + 10;
    FMaxWidth = std::max(FMaxWidth, row);
}

TRect TfrxPageList::GetPageBounds(int index, int clientWidth, double zoom) const
{
    // An index outside the list still gets a rectangle: a fixed 794 by 1123 page, centred, or
    // placed at 10 when the client is narrower than it.
    if (index < 0 || index >= Count()) {
        const int w = RoundI(794 * zoom);
        const int left = clientWidth >= w ? (clientWidth - w) / 2 : 10;
        const int top = RoundI(10 * zoom);
        return TRect{left, top, left + w, top + RoundI(1123 * zoom)};
    }
    const TfrxPageItem& item = FItems[size_t(index)];
    // The row's width and the width of the pages before this one in it.
    int rowWidth = 0, before = 0;
    // With two columns the row is found from its first page, index minus Column. rowWidth counts
    // gaps only between pages, while before counts one gap after each earlier page. Example: the
    // second of two pages 794 wide gives rowWidth 1598 and before 804; at zoom 0.5 in a client
    // 1000 wide, left is 101 + 402 = 503.
    if (ColumnCount == 1) {
        rowWidth = item.Width;
    } else {
        const int first = index - item.Column;
        for (int i = first; i < Count() && FItems[size_t(i)].Top == item.Top; ++i) {
            rowWidth += FItems[size_t(i)].Width + (i > first ? 10 : 0);
            if (i < index) before += FItems[size_t(i)].Width + 10;
        }
    }
    const double rw = zoom * rowWidth;
    // A row wider than the client starts at 10 instead of being centred, so scrolling can reach
    // its left edge.
    int left = clientWidth >= rw ? RoundI((clientWidth - rw) / 2) : 10;
    left += RoundI(zoom * before);
    const int top = RoundI(zoom * item.Top);
    return TRect{left, top, left + RoundI(zoom * item.Width), top + RoundI(zoom * item.Height)};
}

// Binary search over pages whose Tops never decrease. It returns 0 for an empty list. Otherwise it
// returns the last page whose zoomed top is at most y, or, with exact false, at most a fifth of
// its zoomed height below y. Example: zoom 1, pages 1123 high at tops 10 and 1143, y 1000: exact
// gives page 0, and not exact gives page 1 because 1143 <= 1224.6.
int TfrxPageList::FindPage(int y, double zoom, bool exact) const
{
    if (FItems.empty()) return 0;
    int lo = 0, hi = Count() - 1;
    // The last page whose top lies at most d below y.
    while (lo < hi) {
        // Rounding mid up makes lo = mid always move the search forward, so the loop ends.
        const int mid = (lo + hi + 1) / 2;
        const TfrxPageItem& p = FItems[size_t(mid)];
        const double d = exact ? 0 : zoom * p.Height / 5;
        if (zoom * p.Top <= y + d)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

TPoint TfrxPageList::GetMaxBounds(double zoom) const
{
    // The extent is the widest row and the bottom of the last page, both zoomed. An empty list
    // gives 0 by 0, which UpdateScrollRanges turns into no scrolling.
    if (FItems.empty()) return Point(0, 0);
    const TfrxPageItem& last = FItems.back();
    return Point(RoundI(zoom * FMaxWidth), RoundI(zoom * (last.Top + last.Height)));
}

// ---- workspace -----------------------------------------------------------------------------------

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TfrxPreview* preview) : TfrxScrollWin(preview), FPreview(preview)
{
    SetColor(kWorkspaceColor);
    // KeyDown moves the view by these amounts: LargeChange for page up and page down, SmallChange
    // for the arrow keys.
    LargeChange = 300;
    SmallChange = 8;
    SetCursor(kHandCursor);
}

// Returns the page under a client point and puts its client rectangle in bounds. It returns -1
// when there are no pages or when the point lies outside the page FindPage names. Adding the
// vertical scroll position to y turns the point into layout coordinates for the exact search.
int TfrxPreviewWorkspace::PageAt(int x, int y, TRect& bounds) const
{
    const int count = FPageList.Count();
    if (count == 0) return -1;
    const double z = FPreview->Zoom();
    const int i = FPageList.FindPage(y + VertPosition(), z, true);
    bounds = FPageList.GetPageBounds(i, ClientWidth(), z);
    bounds = Shifted(bounds, -HorzPosition(), -VertPosition());
    if (x < bounds.Left || x >= bounds.Right || y < bounds.Top || y >= bounds.Bottom) return -1;
    return i;
}

void TfrxPreviewWorkspace::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(kWorkspaceColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    TfrxPreviewPages* pages = FPreview->PreviewPages();
    // The background is painted first, so a preview that is empty, unlinked or locked still shows
    // the plain workspace.
    if (!pages || FPageList.Count() == 0 || FPreview->Locked()) return;
    const double z = FPreview->Zoom();
    // Only the pages up to 20 either side of the page at the top of the view are visited, which
    // keeps painting bounded for long reports.
    const int n = FPageList.FindPage(VertPosition(), z, false);
    // While a build runs, the page being built shows empty until it is done.
    const int finished = FPreview->Busy() ? pages->Count() - 1 : pages->Count();
    for (int i = std::max(0, n - 20); i <= std::min(FPageList.Count() - 1, n + 20); ++i) {
        TRect r = FPageList.GetPageBounds(i, ClientWidth(), z);
        r = Shifted(r, -HorzPosition(), -VertPosition());
        // Pages lying wholly outside the client area are skipped.
        if (r.Bottom < 0 || r.Top > ClientHeight() || r.Right < 0 || r.Left > ClientWidth()) continue;
        c->Pen()->SetColor(clBlack);
        c->Pen()->SetWidth(1);
        c->Pen()->SetMode(pmCopy);
        c->Brush()->SetColor(clWhite);
        // Draws white paper with a black outline, then a line along its bottom and right edges.
        c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        c->MoveTo(r.Left + 1, r.Bottom);
        c->LineTo(r.Right, r.Bottom);
        c->LineTo(r.Right, r.Top);
        // The same zoom is used for both axes, and the page is drawn from its client corner.
        if (i < finished) pages->DrawPage(i, c, z, z, r.Left, r.Top);
        if (FPreview->Found() && FPreview->FoundPage() == i) {
            // The found text, marked so that it stays readable.
            const TRect f = FPreview->FoundRect();
            c->Pen()->SetColor(clWhite);
            c->Pen()->SetMode(pmXor);
            c->Brush()->SetStyle(bsClear);
            // FoundRect is in unzoomed page units, with the margins already added by SearchFrom.
            // It is scaled and offset here and made one pixel wider on each side.
            const int x0 = r.Left + RoundI(f.Left * z) - 1, y0 = r.Top + RoundI(f.Top * z);
            const int x1 = r.Left + RoundI(f.Right * z) + 1, y1 = r.Top + RoundI(f.Bottom * z);
            c->InvertRect(TRect{x0, y0, x1, y1});
            // The pen mode and brush go back to their normal values, so the next page's outline
            // draws plainly.
            c->Pen()->SetMode(pmCopy);
            c->Brush()->SetStyle(bsSolid);
        }
    }
}

void TfrxPreviewWorkspace::Resize()
{
    TfrxScrollWin::Resize();
    // The page sizes follow the client size, so the scroll bars measure the visible part against
    // the ranges UpdateScrollRanges sets.
    SetHorzPageSize(ClientWidth());
    SetVertPageSize(ClientHeight());
}

void TfrxPreviewWorkspace::HorzPositionChanged(int) { Invalidate(); }

void TfrxPreviewWorkspace::VertPositionChanged(int)
{
    // Horizontal and vertical moves both repaint; only a vertical move may change the page number.
    Invalidate();
    // FUpdating is set while the preview scrolls on its own and has already chosen the page. A
    // scroll by the user names the page at the top, using FindPage's one-fifth tolerance, and adds
    // 1 to make the number 1-based.
    if (FUpdating || FPageList.Count() == 0) return;
    FPreview->SetPageNoFromScroll(FPageList.FindPage(VertPosition(), FPreview->Zoom(), false) + 1);
}

void TfrxPreviewWorkspace::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TfrxScrollWin::MouseDown(button, shift, x, y);
    // Taking focus lets KeyDown and the wheel reach the workspace after a click.
    if (CanFocus()) SetFocus();
    // A left press starts a drag from this point, but only when there are pages.
    if (button == mbLeft && FPageList.Count() > 0) {
        FDragging = true;
        FLastX = x;
        FLastY = y;
    }
}

void TfrxPreviewWorkspace::MouseMove(TShiftState shift, int x, int y)
{
    TfrxScrollWin::MouseMove(shift, x, y);
    if (FDragging) {
        // With the hand tool the view follows the mouse, so the scroll positions move against the
        // mouse's motion; the zoom tool only tracks the point.
        if (FPreview->Tool() == 0) {
            SetHorzScrollPos(HorzPosition() - (x - FLastX));
            SetVertScrollPos(VertPosition() - (y - FLastY));
        }
        FLastX = x;
        FLastY = y;
        return;
    }
    TfrxPreviewPages* pages = FPreview->PreviewPages();
    // Outside a drag the cursor shows the current tool, unless ObjectOver changes it for the
    // object under the mouse; ObjectOver reads and writes the cursor through c.
    TCursor cursor = FPreview->Tool() == 0 ? kHandCursor : kZoomCursor;
    TRect r;
    const int i = PageAt(x, y, r);
    if (pages && i >= 0) {
        int c = cursor;
        pages->ObjectOver(i, x, y, 0, shift, FPreview->Zoom(), r.Left, r.Top, false, c);
        cursor = TCursor(c);
    }
    SetCursor(cursor);
}

void TfrxPreviewWorkspace::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TfrxScrollWin::MouseUp(button, shift, x, y);
    // OnClick fires on every release, before the tool decides what the click does.
    if (FPreview->OnClick) FPreview->OnClick(FPreview);
    FDragging = false;
    if (FPreview->Tool() == 1) {
        // The zoom tool steps by 25 percent, zooming in with the left button and out with the
        // right; SetZoom keeps the zoom at 0.25 or more.
        if (button == mbLeft) FPreview->SetZoom(FPreview->Zoom() + 0.25);
        if (button == mbRight) FPreview->SetZoom(FPreview->Zoom() - 0.25);
        return;
    }
    TfrxPreviewPages* pages = FPreview->PreviewPages();
    TRect r;
    const int i = PageAt(x, y, r);
    if (!pages || i < 0) return;
    int cursor = Cursor();
    // ObjectOver gets 0 for the left button, 1 for the right and 2 for any other, and true to mark
    // a click rather than a hover.
    const int b = button == mbLeft ? 0 : button == mbRight ? 1 : 2;
    pages->ObjectOver(i, x, y, b, shift, FPreview->Zoom(), r.Left, r.Top, true, cursor);
}

void TfrxPreviewWorkspace::KeyDown(WORD& key, TShiftState shift)
{
    TfrxScrollWin::KeyDown(key, shift);
    // After the base class has run, handled keys are set to 0 so nothing else acts on them; other
    // keys return with their code kept.
    switch (key) {
    case VK_PRIOR: SetVertScrollPos(VertPosition() - LargeChange); break;
    case VK_NEXT: SetVertScrollPos(VertPosition() + LargeChange); break;
    case VK_UP: SetVertScrollPos(VertPosition() - SmallChange); break;
    case VK_DOWN: SetVertScrollPos(VertPosition() + SmallChange); break;
    case VK_LEFT: SetHorzScrollPos(HorzPosition() - SmallChange); break;
    case VK_RIGHT: SetHorzScrollPos(HorzPosition() + SmallChange); break;
    case VK_HOME: FPreview->First(); break;
    case VK_END: FPreview->Last(); break;
    case VK_F3: FPreview->FindNext(); break;
    default: return;
    }
    key = 0;
}

bool TfrxPreviewWorkspace::DoMouseWheel(TShiftState, int wheelDelta, TPoint)
{
    // Only the sign of the delta counts: each wheel event scrolls 20 pixels, and the event is
    // always reported as handled.
    FPreview->MouseWheelScroll(wheelDelta);
    return true;
}

// ---- preview -------------------------------------------------------------------------------------

TfrxPreview::TfrxPreview(TComponent* owner) : TCustomControl(owner)
{
    // The outline starts hidden, docked left at 120 wide with the splitter after it; the workspace
    // fills the rest.
    SetBounds(0, 0, 100, 100);
    FOutline = new TTreeView(this);
    FOutline->SetParent(this);
    FOutline->SetAlign(alLeft);
    FOutline->SetWidth(120);
    FOutline->SetReadOnly(true);
    FOutline->SetVisible(false);
    FOutline->OnChange = [this](TObject*, TTreeNode* node) { OutlineClicked(node); };
    FSplitter = new TSplitter(this);
    FSplitter->SetParent(this);
    FSplitter->SetLeft(120);
    FSplitter->SetAlign(alLeft);
    FSplitter->SetMinSize(1);
    FSplitter->SetVisible(false);
    FWorkspace = new TfrxPreviewWorkspace(this);
    FWorkspace->SetParent(this);
    FWorkspace->SetAlign(alClient);
    // The message panel and its label sit on the workspace and stay hidden until ShowMessage
    // places them.
    FMessagePanel = new TPanel(this);
    FMessagePanel->SetParent(FWorkspace);
    FMessagePanel->SetBounds(0, 0, 260, 75);
    FMessagePanel->SetVisible(false);
    FMessageL = new TLabel(this);
    FMessageL->SetParent(FMessagePanel);
    FMessageL->SetAutoSize(false);
    FMessageL->SetAlignment(taCenter);
    FMessageL->SetBounds(4, 14, 252, 20);
    FMessageCancelB = new TButton(this);
    FMessageCancelB->SetParent(FMessagePanel);
    FMessageCancelB->SetBounds(92, 42, 75, 25);
    FMessageCancelB->SetCaption(frxRes::Resources().Get("clCancel"));
    // The cancel button stays hidden, and HideMessage hides it again along with the panel.
    FMessageCancelB->SetVisible(false);
    FMessageCancelB->OnClick = [this](TObject*) { Cancel(); };
    FPageNo = 1;
}

// Detaching from the report here clears the pages' callbacks, the free notification and the
// report's link to this preview before the control goes.
TfrxPreview::~TfrxPreview() { SetReport(nullptr); }

// A replaceable clock; BuildProgress uses it to time the first two pages.
std::function<uint32_t()> TfrxPreview::TickCount = [] { return GetTickCount(); };

void TfrxPreview::SetReport(TfrxReport* report)
{
    if (FReport == report) return;
    // The old pages lose their callbacks before FReport changes, because PreviewPages reads
    // FReport to find them.
    if (TfrxPreviewPages* old = PreviewPages()) old->Preview = {};
    TfrxReport* oldReport = FReport;
    if (FReport) FReport->RemoveFreeNotification(this);
    FReport = report;
    // A new report, or no report, never starts out as building.
    FBusy = false;
    // The report shows its builds here, and forgets a preview that went.
    if (oldReport && oldReport->Preview() == this) oldReport->SetPreview(nullptr);
    if (FReport && FReport->Preview() != this) FReport->SetPreview(this);
    if (FReport) {
        SetOutlineVisible(FReport->PreviewOptions()->OutlineVisible);
        // The stored outline width is used, with a floor of 1.
        FOutline->SetWidth(std::max(FReport->PreviewOptions()->OutlineWidth, 1));
        FReport->FreeNotification(this);
        if (TfrxPreviewPages* pages = PreviewPages()) {
            // The pages reach the preview only through these callbacks, each of which captures
            // this; linking another report, or the destructor, clears them.
            pages->Preview.GoTo = [this](int page, int top) { SetPosition(page, top); };
            pages->Preview.Repaint = [this] { FWorkspace->Invalidate(); };
            pages->Preview.ShowMessage = [this](const std::string& text) {
                if (OnMessage) OnMessage(text);
            };
        }
    }
    // Init runs for a null report too, so an unlinked preview shows no pages and no outline.
    Init();
}

void TfrxPreview::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // When the report itself is freed, the preview drops it without calling into it; only the
    // preview's own layout, page number and found mark are reset.
    if (operation == opRemove && component == FReport) {
        FReport = nullptr;
        FBusy = false;
        FWorkspace->PageList().Clear();
        FPageNo = 0;
        FFound = false;
        // No repaint happens while the control itself is being destroyed.
        if (!(ComponentState().Contains(csDestroying))) FWorkspace->Invalidate();
    }
}

TfrxPreviewPages* TfrxPreview::PreviewPages() const
{
    // The cast gives null when the report's pages are not of this kind, and every command then
    // does nothing.
    return FReport ? dynamic_cast<TfrxPreviewPages*>(FReport->PreviewPages()) : nullptr;
}

int TfrxPreview::PageCount() const
{
    TfrxPreviewPages* pages = PreviewPages();
    return pages ? pages->Count() : 0;
}

// Brings the preview to a fresh state for the current pages: no search, the layout rebuilt, the
// zoom refitted, the outline reloaded and the first page shown.
void TfrxPreview::Init()
{
    FFound = false;
    FFindStarted = false;
    FFindPage = 0;
    FLastFound = -1;
    UpdatePageList();
    UpdateZoom();
    UpdateOutline();
    First();
}

bool TfrxPreview::OutlineVisible() const { return FOutline->Visible(); }

void TfrxPreview::SetOutlineVisible(bool v)
{
    FOutline->SetVisible(v);
    FSplitter->SetVisible(v);
    // The splitter is placed just right of the outline, so the two left-docked controls stay in
    // that order.
    if (v) FSplitter->SetLeft(FOutline->Left() + FOutline->Width());
}

namespace {

// A node keeps its page (1-based) and its top within the page together.
void* PackPosition(int page, int top)
{
    // The page goes in the low 32 bits and the top in the high 32. OutlineClicked reads the top
    // back through int32_t, so a negative top survives. Example: page 3 and top -5 give a low part
    // of 3 and a high part of 0xFFFFFFFB, which reads back as -5.
    return reinterpret_cast<void*>(uintptr_t(uint32_t(page)) | (uintptr_t(uint32_t(top)) << 32));
}

}  // namespace

void TfrxPreview::UpdateOutline()
{
    FOutline->Items()->Clear();
    TfrxPreviewPages* pages = PreviewPages();
    if (!pages || !pages->Outline()) return;
    TfrxCustomOutline* outline = pages->Outline();
    // The outline is walked through its own cursor: LevelRoot, LevelDown(i) and LevelUp move it,
    // and Count and GetItem refer to the level it stands on, so each call of add copies one level
    // into the tree.
    std::function<void(TTreeNode*, int)> add = [&](TTreeNode* parent, int depth) {
        // Outlines come from layouts; their depth is bounded like any input's.
        if (depth > 64) return;
        const int n = outline->Count();
        for (int i = 0; i < n; ++i) {
            std::string text;
            int page = 0, top = 0;
            outline->GetItem(i, text, page, top);
            // GetItem gives a 0-based page; the node stores it 1-based, as SetPosition expects.
            TTreeNode* node = FOutline->Items()->AddChildObject(parent, text, PackPosition(page + 1, top));
            outline->LevelDown(i);
            add(node, depth + 1);
            outline->LevelUp();
        }
    };
    outline->LevelRoot();
    add(nullptr, 0);
    // The tree opens fully and scrolls to its first node.
    FOutline->FullExpand();
    if (TTreeNode* first = FOutline->Items()->GetFirstNode()) first->MakeVisible();
}

void TfrxPreview::OutlineClicked(TTreeNode* node)
{
    if (!node) return;
    const uintptr_t v = reinterpret_cast<uintptr_t>(node->Data());
    // Unpacks the page and top that PackPosition stored, then moves there.
    SetPosition(int(uint32_t(v & 0xFFFFFFFFu)), int(int32_t(uint32_t(v >> 32))));
}

void TfrxPreview::UpdatePageList()
{
    // A changed layout ends any running search, so FindNext does nothing until Find runs again.
    FFindStarted = false;
    TfrxPageList& list = FWorkspace->PageList();
    list.Clear();
    TfrxPreviewPages* pages = PreviewPages();
    if (!pages) return;
    // Only the many-pages mode lays pages out two to a row.
    list.ColumnCount = FZoomMode == zmManyPages ? 2 : 1;
    for (int i = 0; i < pages->Count(); ++i) {
        // Sizes are stored unzoomed; the zoom is applied only when bounds are read.
        const TSize s = pages->GetPageSize(i);
        list.AddPage(s.cx, s.cy);
    }
}

void TfrxPreview::UpdateScrollRanges()
{
    const TPoint extent = FWorkspace->PageList().GetMaxBounds(FZoom);
    FWorkspace->SetHorzPageSize(FWorkspace->ClientWidth());
    FWorkspace->SetVertPageSize(FWorkspace->ClientHeight());
    // A margin of 10 is added below and to the right of the pages; with no pages both ranges are
    // 0.
    FWorkspace->SetHorzScrollRange(extent.X > 0 ? extent.X + 10 : 0);
    FWorkspace->SetVertScrollRange(extent.Y > 0 ? extent.Y + 10 : 0);
}

void TfrxPreview::UpdateZoom()
{
    TfrxPreviewPages* pages = PreviewPages();
    // Without pages the zoom stays as it is, and only the ranges and the view are refreshed.
    if (!pages || pages->Count() == 0) {
        UpdateScrollRanges();
        FWorkspace->Invalidate();
        return;
    }
    // Fitted zooms measure the current page, with its index clamped into the list.
    const TSize s = pages->GetPageSize(std::clamp(FPageNo - 1, 0, pages->Count() - 1));
    // A fitted zoom may show or hide a scroll bar, which changes the room the
    // pages have: then the zoom is fitted once more.
    for (int pass = 0; pass < 2; ++pass) {
        const int width = FWorkspace->ClientWidth(), height = FWorkspace->ClientHeight();
        // A page with a zero side leaves FZoom as it is.
        if (s.cx > 0 && s.cy > 0) {
            // Example: a client 700 high and a page 1123 high give a whole-page zoom of 680/1123,
            // about 0.61. Many pages in a client 1000 wide with pages 794 wide give 968/1588, also
            // about 0.61. zmDefault keeps FZoom unchanged.
            switch (FZoomMode) {
            case zmWholePage: FZoom = double(height - 20) / s.cy; break;
            case zmPageWidth: FZoom = double(width - 20) / s.cx; break;
            case zmManyPages: FZoom = double(width - 32) / (2.0 * s.cx); break;
            default: break;
            }
            // A window too small to fit a page still shows it, at the smallest zoom.
            FZoom = std::max(FZoom, 0.25);
        }
        UpdateScrollRanges();
        // zmDefault needs only one pass; a fitted mode stops once the client size has stayed the
        // same through UpdateScrollRanges.
        if (FZoomMode == zmDefault || (width == FWorkspace->ClientWidth() && height == FWorkspace->ClientHeight()))
            break;
    }
    FWorkspace->Invalidate();
}

double TfrxPreview::PageSpot() const
{
    // Returns how far the top of the view lies below the current page's top, in unzoomed units, so
    // the same spot can be found at another zoom; without pages it returns 0.
    if (PageCount() == 0 || FPageNo < 1) return 0;
    const TRect r = FWorkspace->PageList().GetPageBounds(FPageNo - 1, FWorkspace->ClientWidth(), FZoom);
    return (FWorkspace->VertPosition() - r.Top) / FZoom;
}

void TfrxPreview::ShowPageSpot(double spot)
{
    if (PageCount() == 0 || FPageNo < 1) return;
    const TRect r = FWorkspace->PageList().GetPageBounds(FPageNo - 1, FWorkspace->ClientWidth(), FZoom);
    // A whole page is shown from its top.
    const int pos = FZoomMode == zmWholePage ? r.Top - 10 : r.Top + int(std::lround(spot * FZoom));
    FWorkspace->SetVertScrollPos(pos);
}

// A zoom the user chooses keeps the page he reads in view: the scroll
// position alone would stand on another page at the new zoom. Meanwhile
// the new scroll ranges may move the position: the page stays the current
// one whatever stands there.
void TfrxPreview::SetZoom(double v)
{
    const double spot = PageSpot();
    FWorkspace->FUpdating = true;
    // An explicit zoom always leaves the fitted modes, and 0.25 is its floor.
    FZoom = std::max(v, 0.25);
    const bool wasMany = FZoomMode == zmManyPages;
    FZoomMode = zmDefault;
    // Leaving many pages goes back to one column, which moves every page.
    if (wasMany) UpdatePageList();
    UpdateZoom();
    ShowPageSpot(spot);
    FWorkspace->FUpdating = false;
}

void TfrxPreview::SetZoomMode(TfrxZoomMode v)
{
    const double spot = PageSpot();
    FWorkspace->FUpdating = true;
    FZoomMode = v;
    // The layout is rebuilt every time, because the column count depends on the mode.
    UpdatePageList();
    UpdateZoom();
    ShowPageSpot(spot);
    FWorkspace->FUpdating = false;
}

void TfrxPreview::SetTool(int v)
{
    // Any value but 1 selects the hand tool.
    FTool = v == 1 ? 1 : 0;
    FWorkspace->SetCursor(FTool == 0 ? kHandCursor : kZoomCursor);
}

void TfrxPreview::DoPageChanged()
{
    if (OnPageChanged) OnPageChanged(this, FPageNo);
}

void TfrxPreview::SetPageNo(int v)
{
    const int count = PageCount();
    // The number is clamped to 1..count, or set to 0 without pages, and the view goes to 10 above
    // the page, which is its gap in the layout.
    FPageNo = count == 0 ? 0 : std::clamp(v, 1, count);
    if (count > 0) {
        const TRect r = FWorkspace->PageList().GetPageBounds(FPageNo - 1, FWorkspace->ClientWidth(), FZoom);
        // FUpdating keeps the scroll handler from replacing this number with the page it finds at
        // the top.
        FWorkspace->FUpdating = true;
        FWorkspace->SetVertScrollPos(r.Top - 10);
        FWorkspace->FUpdating = false;
    }
    // Observers are told even when the number did not change.
    DoPageChanged();
}

void TfrxPreview::SetPageNoFromScroll(int v)
{
    // Only a change is reported. The upper bound is at least 1, so std::clamp gets a valid range
    // when there are no pages, and 1 comes out.
    if (v == FPageNo) return;
    FPageNo = std::clamp(v, 1, std::max(PageCount(), 1));
    DoPageChanged();
}

// top is in unzoomed units below the page's top margin, which is TopMargin times fr01cm; a top of
// 0 shows the page from its top with the gap of 10 above it.
void TfrxPreview::SetPosition(int pageNo, int top)
{
    TfrxPreviewPages* pages = PreviewPages();
    if (!pages || pages->Count() == 0) return;
    pageNo = std::clamp(pageNo, 1, pages->Count());
    const TRect r = FWorkspace->PageList().GetPageBounds(pageNo - 1, FWorkspace->ClientWidth(), FZoom);
    int pos = r.Top - 10;
    if (top != 0) {
        TfrxReportPage* page = pages->GetPage(pageNo - 1);
        const double margin = page ? page->TopMargin * fr01cm : 0;
        pos = r.Top + RoundI((top + margin) * FZoom) - 10;
    }
    // FPageNo is set after the scroll, so pageNo is the number that stays, whatever the scroll
    // handler reported on the way.
    FWorkspace->SetVertScrollPos(pos);
    FPageNo = pageNo;
    DoPageChanged();
}

void TfrxPreview::MouseWheelScroll(int delta)
{
    if (delta > 0) FWorkspace->SetVertScrollPos(FWorkspace->VertPosition() - 20);
    else if (delta < 0) FWorkspace->SetVertScrollPos(FWorkspace->VertPosition() + 20);
}

void TfrxPreview::Resize()
{
    TCustomControl::Resize();
    // Fitted zooms follow the new size; without pages nothing changes.
    if (PageCount() > 0) UpdateZoom();
}

// ---- search --------------------------------------------------------------------------------------

bool TfrxPreview::Find(const std::string& text, bool caseSensitive, bool fromTop)
{
    FFindText = text;
    FFindCase = caseSensitive;
    FFindStarted = true;
    // fromTop starts at the first page, otherwise at the current one (0-based); FLastFound of -1
    // lets the first text there match.
    FFindPage = fromTop ? 0 : std::max(FPageNo - 1, 0);
    FLastFound = -1;
    return SearchFrom(FFindPage);
}

bool TfrxPreview::FindNext()
{
    // Continues from the page and the text count of the last match.
    if (!FFindStarted || FFindText.empty()) return false;
    return SearchFrom(FFindPage);
}

bool TfrxPreview::SearchFrom(int page)
{
    TfrxPreviewPages* pages = PreviewPages();
    if (!pages || FFindText.empty()) return false;
    // Without case sensitivity, the searched text and each memo text are upper-cased before
    // comparing.
    const std::string want = FFindCase ? FFindText : UpperCase(FFindText);
    for (int p = page; p < pages->Count(); ++p) {
        TfrxReportPage* rp = pages->GetPage(p);
        if (!rp) continue;
        // With mirrored margins, odd indexes, which are the even-numbered pages, take the right
        // margin as their left one.
        const bool mirror = rp->MirrorMargins && p % 2 == 1;
        const double ml = (mirror ? rp->RightMargin : rp->LeftMargin) * fr01cm, mt = rp->TopMargin * fr01cm;
        // The texts in drawing order, each counted; the match after the last one found.
        int counter = 0;
        for (TfrxComponent* c : rp->AllObjects()) {
            auto* m = DynamicCast<TfrxCustomMemoView>(c);
            if (!m || !m->Visible()) continue;
            // Only visible memos are counted, in AllObjects order, and a match must come after the
            // one last found on this page.
            const int k = counter++;
            if (k <= FLastFound) continue;
            const std::string text = FFindCase ? m->Text() : UpperCase(m->Text());
            if (text.find(want) == std::string::npos) continue;
            FFindPage = p;
            FLastFound = k;
            FFound = true;
            FFoundPage = p;
            // FoundRect is kept in unzoomed page units with the margins added, as Paint expects
            // it.
            FFoundRect = TRect{RoundI(ml + m->AbsLeft()), RoundI(mt + m->AbsTop()),
                               RoundI(ml + m->AbsLeft() + m->Width()), RoundI(mt + m->AbsTop() + m->Height())};
            // Scroll so that the found text lies inside the area, 20 pixels in.
            TRect r = FWorkspace->PageList().GetPageBounds(p, FWorkspace->ClientWidth(), FZoom);
            const int bottom = r.Top + RoundI(FFoundRect.Bottom * FZoom);
            const int top = r.Top + RoundI(FFoundRect.Top * FZoom);
            const int right = r.Left + RoundI(FFoundRect.Right * FZoom);
            // FUpdating stops these scrolls from changing the page number; the page number is set
            // below from the match instead.
            FWorkspace->FUpdating = true;
            // The view moves when the text's bottom lies lower than 20 above the view's bottom, or
            // when its top is above the view; it then puts that bottom 20 above the view's bottom.
            if (bottom > FWorkspace->VertPosition() + FWorkspace->ClientHeight() - 20 ||
                top < FWorkspace->VertPosition())
                FWorkspace->SetVertScrollPos(bottom - FWorkspace->ClientHeight() + 20);
            // Horizontal scrolling only moves right, when the text's right edge lies past 20
            // before the view's right side.
            if (right > FWorkspace->HorzPosition() + FWorkspace->ClientWidth() - 20)
                FWorkspace->SetHorzScrollPos(right - FWorkspace->ClientWidth() + 20);
            FWorkspace->FUpdating = false;
            if (FPageNo != p + 1) {
                FPageNo = p + 1;
                DoPageChanged();
            }
            FWorkspace->Invalidate();
            return true;
        }
        // A page without a further match makes the next page start from its first text. After the
        // last page FLastFound stays -1, so a further FindNext begins again at the first match on
        // FFindPage.
        FLastFound = -1;
    }
    return false;
}

// ---- commands ------------------------------------------------------------------------------------

bool TfrxPreview::Export(TfrxCustomExportFilter* filter)
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages || !filter) return false;
    // The pages are given the current page number before exporting.
    pages->ShownPage = FPageNo;
    const bool done = pages->Export(filter);
    FWorkspace->Invalidate();
    return done;
}

namespace {
// The filter text is in the description|pattern form the file dialogs take.
std::string Fp3Filter() { return frxRes::Resources().Get("clFP3files") + " (*.fp3)|*.fp3"; }
}  // namespace

void TfrxPreview::Save()
{
    if (FBusy) return;
    TSaveDialog dlg(nullptr);
    dlg.Filter = Fp3Filter();
    dlg.DefaultExt = "fp3";
    // The name always gets the .fp3 extension, whatever was typed.
    if (dlg.Execute()) SaveToFile(ChangeFileExt(dlg.FileName, ".fp3"));
}

void TfrxPreview::SaveToFile(const std::string& fileName)
{
    if (FBusy) return;
    if (TfrxPreviewPages* pages = PreviewPages()) pages->SaveToFile(fileName);
}

void TfrxPreview::Load()
{
    if (FBusy) return;
    TOpenDialog dlg(nullptr);
    dlg.Filter = Fp3Filter();
    if (dlg.Execute()) LoadFromFile(dlg.FileName);
}

void TfrxPreview::LoadFromFile(const std::string& fileName)
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages) return;
    try {
        pages->LoadFromFile(fileName, true);
    } catch (...) {
        // A broken file leaves the pages empty: the preview shows that, then
        // the error goes to the caller.
        Init();
        throw;
    }
    // FReport is set here, because the pages were found through it.
    SetOutlineVisible(FReport->PreviewOptions()->OutlineVisible);
    Init();
}

bool TfrxPreview::Print()
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages) return false;
    // The pages are given the current page number before printing.
    pages->ShownPage = FPageNo;
    bool done = false;
    try {
        // Only Exception is caught; anything else reaches the caller.
        done = pages->Print();
    } catch (const Exception& e) {
        // A job the printer refused, or a file that could not be written,
        // must not look printed: the user is told why and the call fails.
        FWorkspace->Invalidate();
        frxUtils::ShowErrorBox(e.Message());
        return false;
    }
    FWorkspace->Invalidate();
    return done;
}

void TfrxPreview::Find()
{
    if (FBusy) return;
    TfrxSearchDialog dlg(nullptr);
    // A cancelled dialog searches nothing, and FindNext then finds nothing unless an earlier
    // search left text behind.
    const bool ok = dlg.ShowModal() == mrOk;
    if (ok) Find(dlg.TextE->Text(), dlg.CaseCB->Checked(), dlg.TopCB->Checked());
    // Closed either way, the search counts as started, for FindNext.
    FFindStarted = true;
}

// ---- building into the preview, page commands --------------------------------------------------------

void TfrxPreview::Lock() { FLocked = true; }

// While Locked, Paint draws no pages; unlocking hides the message and starts again at page 1, or
// at 0 without pages.
void TfrxPreview::Unlock()
{
    HideMessage();
    FLocked = false;
    FPageNo = PageCount() > 0 ? 1 : 0;
    UpdateZoom();
    FWorkspace->Invalidate();
}

void TfrxPreview::BuildStarted()
{
    FBusy = true;
    // Pages the build adds to (a build that does not clear the last one)
    // stay where they are.
    UpdatePageList();
    FPageNo = PageCount() > 0 ? 1 : 0;
    // A new build clears any found mark and ends the search.
    FFound = false;
    FFindStarted = false;
    UpdateScrollRanges();
    FWorkspace->Invalidate();
    if (OnBuildStateChanged) OnBuildStateChanged();
}

void TfrxPreview::BuildProgress(int pageIndex)
{
    TfrxPreviewPages* pages = PreviewPages();
    TfrxCustomEngine* engine = FReport ? FReport->Engine() : nullptr;
    // Only final-pass pages join the layout, and each call appends the pages added since the last
    // one.
    if (pages && engine && engine->FinalPass) {
        // The layout follows the pages built in the final pass.
        TfrxPageList& list = FWorkspace->PageList();
        for (int i = list.Count(); i < pages->Count(); ++i) {
            const TSize sz = pages->GetPageSize(i);
            list.AddPage(sz.cx, sz.cy);
        }
    }
    // Page 0 restarts the outline and the timer. Page 1 sets how often later pages refresh, based
    // on the time between the two. Example: 7 ms gives an interval of 20, so pages 20, 40 and so
    // on refresh.
    if (pageIndex == 0) {
        FOutline->Items()->Clear();
        FPageNo = 1;
        UpdateZoom();
        FFirstTick = TickCount();
        DoPageChanged();
    } else if (pageIndex == 1) {
        const uint32_t passed = TickCount() - FFirstTick;
        // At most 4 ms gives 50, at most 9 ms gives 20, and anything slower gives 5; unsigned
        // subtraction keeps the difference right across a wrap of the tick count.
        FRefreshInterval = passed <= 4 ? 50 : passed <= 9 ? 20 : 5;
        FPageNo = 1;
        UpdateZoom();
        DoPageChanged();
    } else if (FRefreshInterval > 0 && pageIndex % FRefreshInterval == 0) {
        DoPageChanged();
        UpdateScrollRanges();
    }
    // The window system runs, so the pages show and the cancel button works.
    if (Application) Application->ProcessMessages();
}

void TfrxPreview::BuildFinished()
{
    FBusy = false;
    // The whole build: every page of the final pass, none of a first one.
    UpdatePageList();
    // The page number is kept within the finished page count, and set to 1 when pages appeared.
    if (FPageNo > PageCount()) FPageNo = PageCount();
    if (FPageNo == 0 && PageCount() > 0) FPageNo = 1;
    DoPageChanged();
    UpdateZoom();
    UpdateOutline();
    FWorkspace->Invalidate();
    if (OnBuildStateChanged) OnBuildStateChanged();
}

void TfrxPreview::CloseHostWindow()
{
    if (OnCloseHost) OnCloseHost();
}

void TfrxPreview::Cancel()
{
    // Only a running build is stopped, by setting the report's terminated flag.
    if (FBusy && FReport) FReport->SetTerminated(true);
}

void TfrxPreview::AfterPagesChanged()
{
    UpdatePageList();
    UpdateZoom();
    // A page number beyond the count falls back to the last page, or to 0.
    if (FPageNo > PageCount()) FPageNo = PageCount();
    DoPageChanged();
    FWorkspace->Invalidate();
}

void TfrxPreview::Clear()
{
    if (FBusy) return;
    // Lock keeps painting off while the pages are emptied.
    Lock();
    if (TfrxPreviewPages* pages = PreviewPages()) pages->Clear();
    UpdatePageList();
    Unlock();
    UpdateOutline();
    // Unlock chose page 1 or 0; the cleared preview shows 0 and allows no scrolling.
    FPageNo = 0;
    FWorkspace->SetHorzScrollRange(0);
    FWorkspace->SetVertScrollRange(0);
    DoPageChanged();
}

void TfrxPreview::AddPage()
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages || FPageNo < 1) return;
    // SetPageNo afterwards scrolls back to the current page number in the new layout.
    pages->AddEmptyPage(FPageNo - 1);
    UpdatePageList();
    UpdateZoom();
    SetPageNo(FPageNo);
}

void TfrxPreview::DeletePage()
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages || FPageNo < 1) return;
    pages->DeletePage(FPageNo - 1);
    // Deleting the last page moves to the new last one, or to 0. Otherwise the number stays and
    // now shows the page that followed.
    if (FPageNo >= PageCount()) FPageNo = PageCount();
    AfterPagesChanged();
}

void TfrxPreview::PageSetupDialog()
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages || FPageNo < 1) return;
    TfrxReportPage* page = pages->GetPage(FPageNo - 1);
    if (!page) return;
    TfrxPageSettingsForm dlg(nullptr);
    dlg.SetPage(page);
    if (dlg.ShowModal() != mrOk) return;
    if (dlg.ApplyToAll()) {
        // Every page of the layout takes the settings, and the report is
        // built again with them.
        for (int i = 0; i < FReport->PagesCount(); ++i) {
            TfrxReportPage* p = FReport->Pages(i);
            if (!p) continue;
            p->SetOrientation(page->Orientation());
            p->SetPaperWidth(page->PaperWidth());
            p->SetPaperHeight(page->PaperHeight());
            p->SetPaperSize(page->PaperSize());
            p->LeftMargin = page->LeftMargin;
            p->RightMargin = page->RightMargin;
            p->TopMargin = page->TopMargin;
            p->BottomMargin = page->BottomMargin;
            p->AlignChildren();
        }
        const int pageNo = FPageNo;
        FReport->PrepareReport();
        // While a build is still running, or when there are no pages, the page number stays where
        // the build put it; otherwise the old number comes back, clamped to the new count.
        if (!FBusy && PageCount() > 0) SetPageNo(std::min(pageNo, PageCount()));
        return;
    }
    const int pageNo = FPageNo;
    // Lock and Unlock keep painting off while the page is replaced. Unlock goes to page 1, so the
    // old number is restored afterwards.
    Lock();
    pages->ModifyPage(pageNo - 1, page);
    Unlock();
    AfterPagesChanged();
    SetPageNo(pageNo);
}

void TfrxPreview::EditPage()
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages || FPageNo < 1) return;
    TfrxReportPage* page = pages->GetPage(FPageNo - 1);
    if (!page) return;
    // The page is edited as a copy of the same page kind, in a temporary report on the stack that
    // goes when the method returns.
    TfrxReport temp(nullptr);
    TfrxReportPage* copy = page->Is<TfrxDMPPage>() ? new TfrxDMPPage(&temp) : new TfrxReportPage(&temp);
    copy->SetParent(&temp);
    copy->AssignAll(page);
    // One flat page: no data links, every object directly on the page where
    // it stood, the bands gone.
    for (TfrxComponent* c : copy->AllObjects()) {
        if (auto* v = DynamicCast<TfrxView>(c)) {
            v->DataField.clear();
            v->SetDataSet(nullptr);
        }
    }
    for (TfrxComponent* c : copy->AllObjects()) {
        if (c->Parent() == copy || c->Is<TfrxBand>()) continue;
        // Offsets are taken before reparenting, while AbsLeft and AbsTop still include the band.
        // The object then keeps its own font instead of taking the page's.
        const double left = c->AbsLeft() - copy->AbsLeft(), top = c->AbsTop() - copy->AbsTop();
        c->SetParentFont(false);
        c->SetParent(copy);
        c->SetLeft(left);
        c->SetTop(top);
    }
    // The objects are copied out first, because deleting a band changes the page's list.
    for (TfrxComponent* c : std::vector<TfrxComponent*>(copy->Objects()))
        if (c->Is<TfrxBand>()) delete c;
    // A designer closed without accepting leaves the prepared page untouched.
    if (!temp.OpenPreviewDesigner()) return;
    // The page as the designer left it (it may have made a new one).
    TfrxReportPage* designed = temp.Pages(0);
    if (!designed) return;
    const int pageNo = FPageNo;
    Lock();
    pages->ModifyPage(pageNo - 1, designed);
    Unlock();
    AfterPagesChanged();
    SetPageNo(pageNo);
}

void TfrxPreview::EditTemplate()
{
    TfrxPreviewPages* pages = PreviewPages();
    if (FBusy || !pages || pages->SourcePageCount() == 0) return;
    TfrxReport temp(nullptr);
    for (int i = 0; i < pages->SourcePageCount(); ++i) {
        TfrxReportPage* src = pages->SourcePage(i);
        TfrxReportPage* copy = src->Is<TfrxDMPPage>() ? new TfrxDMPPage(&temp) : new TfrxReportPage(&temp);
        copy->SetParent(&temp);
        copy->AssignAll(src);
    }
    // The designer shows copies: the prepared pages keep pointing at their
    // own source objects, which must not change under them.
    temp.OpenDesigner();
}

void TfrxPreview::ShowMessage(const std::string& text)
{
    FMessageL->SetCaption(text);
    // The panel is centred across the workspace a third of the way down, and Update paints it at
    // once, since a build may keep the event loop busy.
    FMessagePanel->SetLeft((FWorkspace->ClientWidth() - FMessagePanel->Width()) / 2);
    FMessagePanel->SetTop(FWorkspace->ClientHeight() / 3);
    FMessagePanel->SetVisible(true);
    FMessagePanel->Update();
}

void TfrxPreview::HideMessage()
{
    FMessagePanel->SetVisible(false);
    FMessageCancelB->SetVisible(false);
}

// ---- preview window ------------------------------------------------------------------------------

namespace {

// The bar places a button after those to its left: each new one goes
// further right than the last.
int& NextLeft()
{
    // There is one counter for the whole program: each button or separator gets 10000 more than
    // the last, so the order on the bar follows the order of creation in every window.
    static int left = 0;
    return left;
}

TToolButton* AddButton(TfrxPreviewForm* form, TToolBar* bar, const std::string& name,
                       TToolButtonStyle style = tbsButton)
{
    auto* b = new TToolButton(form);
    b->SetName(name);
    b->SetStyle(style);
    b->SetLeft(NextLeft() += 10000);
    b->SetParent(bar);
    return b;
}

// The tool buttons take their captions and hints from the window's text
// block too (they publish neither, so the form's localisation passes them by).
void LocalizeToolButtons(TForm* form)
{
    TStringList lines;
    // The text block named after the form's class holds lines of the form Name.Prop=Value. A line
    // lacking either sign, or with its first dot after the equals sign, is skipped. Example:
    // PrintB.Caption=Print gives the prop Caption and the value Print.
    lines.SetText(frxRes::Resources().Get(form->ClassName()));
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i];
        const size_t dot = line.find('.'), eq = line.find('=');
        if (dot == std::string::npos || eq == std::string::npos || dot > eq) continue;
        auto* b = dynamic_cast<TToolButton*>(form->FindComponent(line.substr(0, dot)));
        if (!b) continue;
        const std::string prop = line.substr(dot + 1, eq - dot - 1), value = line.substr(eq + 1);
        // Only Caption and Hint are applied; names that are not tool buttons are passed over.
        if (prop == "Caption") b->SetCaption(value);
        if (prop == "Hint") b->SetHint(value);
    }
}

// A gap in the bar, as wide as asked (a box stands in a wide one).
TToolButton* AddSeparator(TfrxPreviewForm* form, TToolBar* bar, int width = 8)
{
    auto* b = new TToolButton(form);
    b->SetStyle(tbsSeparator);
    b->SetWidth(width);
    b->SetLeft(NextLeft() += 10000);
    b->SetParent(bar);
    return b;
}

}  // namespace

TfrxPreviewForm::TfrxPreviewForm(TComponent* owner) : TForm(owner)
{
    SetName("frxPreviewForm");
    TForm::SetPosition(poScreenCenter);
    SetClientSize(1000, 700);
    // Key preview lets the form see Escape and Ctrl+F before the focused control does.
    SetKeyPreview(true);
    ToolBar = new TToolBar(this);
    ToolBar->SetName("ToolBar");
    ToolBar->SetParent(this);
    ToolBar->SetAlign(alTop);
    ToolBar->SetShowCaptions(true);
    // Buttons are made in bar order, since each new one is placed to the right of the last.
    PrintB = AddButton(this, ToolBar, "PrintB");
    OpenB = AddButton(this, ToolBar, "OpenB");
    SaveB = AddButton(this, ToolBar, "SaveB");
    ExportB = AddButton(this, ToolBar, "ExportB", tbsDropDown);
    ExportPopup = new TPopupMenu(this);
    ExportPopup->SetName("ExportPopup");
    ExportB->SetDropdownMenu(ExportPopup);
    FindB = AddButton(this, ToolBar, "FindB");
    AddSeparator(this, ToolBar);
    ZoomWholePageB = AddButton(this, ToolBar, "ZoomWholePageB");
    ZoomPageWidthB = AddButton(this, ToolBar, "ZoomPageWidthB");
    Zoom100B = AddButton(this, ToolBar, "Zoom100B");
    Zoom50B = AddButton(this, ToolBar, "Zoom50B");
    // A wide separator keeps room for the zoom box, and PlaceBoxes puts the box into it; the page
    // box gets a 44-wide separator further on.
    FZoomHolder = AddSeparator(this, ToolBar, 74);
    ZoomCB = new TfrxComboBox(this);
    ZoomCB->SetName("ZoomCB");
    ZoomCB->SetParent(ToolBar);
    AddSeparator(this, ToolBar);
    PageSettingsB = AddButton(this, ToolBar, "PageSettingsB");
    OutlineB = AddButton(this, ToolBar, "OutlineB", tbsCheck);
    HandToolB = AddButton(this, ToolBar, "HandToolB", tbsCheck);
    ZoomToolB = AddButton(this, ToolBar, "ZoomToolB", tbsCheck);
    // The two tool buttons are grouped, so only one is down at a time; the hand starts down to
    // match tool 0.
    HandToolB->SetGrouped(true);
    ZoomToolB->SetGrouped(true);
    HandToolB->SetDown(true);
    FEditSeparator = AddSeparator(this, ToolBar);
    NewPageB = AddButton(this, ToolBar, "NewPageB");
    DelPageB = AddButton(this, ToolBar, "DelPageB");
    DesignerB = AddButton(this, ToolBar, "DesignerB");
    HiddenMenu = new TPopupMenu(this);
    HiddenMenu->SetName("HiddenMenu");
    Showtemplate1 = new TMenuItem(this);
    Showtemplate1->SetName("Showtemplate1");
    Showtemplate1->SetCaption("显示模板");
    Showtemplate1->OnClick = [this](TObject*) { FPreview->EditTemplate(); };
    HiddenMenu->Items()->Add(Showtemplate1);
    // The template item lives in the designer button's popup menu rather than on the bar.
    DesignerB->SetPopupMenu(HiddenMenu);
    AddSeparator(this, ToolBar);
    FirstB = AddButton(this, ToolBar, "FirstB");
    PriorB = AddButton(this, ToolBar, "PriorB");
    FPageHolder = AddSeparator(this, ToolBar, 44);
    PageE = new TEdit(this);
    PageE->SetName("PageE");
    PageE->SetParent(ToolBar);
    NextB = AddButton(this, ToolBar, "NextB");
    LastB = AddButton(this, ToolBar, "LastB");
    AddSeparator(this, ToolBar);
    CancelB = AddButton(this, ToolBar, "CancelB");
    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->Panels()->Add()->SetWidth(150);
    StatusBar->Panels()->Add()->SetWidth(50);
    FPreview = new TfrxPreview(this);
    FPreview->SetName("Preview");
    FPreview->SetParent(this);
    FPreview->SetAlign(alClient);
    // The form's localisation runs first, and LocalizeToolButtons then fills in what it passes by.
    frxRes::Resources().LocalizeForm(this);
    LocalizeToolButtons(this);
    const TfrxResources& res = frxRes::Resources();
    // ApplyZoomText relies on this order: six percentages, then page width at index 6 and whole
    // page at index 7.
    for (const char* z : {"25%", "50%", "75%", "100%", "150%", "200%"}) ZoomCB->Items()->Add(z);
    ZoomCB->Items()->Add(res.Get("zmPageWidth"));
    ZoomCB->Items()->Add(res.Get("zmWholePage"));

    PrintB->OnClick = [this](TObject*) {
        // Printing is refused with a message when no physical printer is installed.
        if (!Printers().HasPhysicalPrinters()) {
            frxUtils::ShowErrorBox(frxRes::Resources().Get("clNoPrinters"));
            return;
        }
        FPreview->Print();
    };
    FindB->OnClick = [this](TObject*) { FPreview->Find(); };
    OpenB->OnClick = [this](TObject*) { FPreview->Load(); };
    SaveB->OnClick = [this](TObject*) { FPreview->Save(); };
    ZoomWholePageB->OnClick = [this](TObject*) { FPreview->SetZoomMode(zmWholePage); UpdateZoomText(); };
    ZoomPageWidthB->OnClick = [this](TObject*) { FPreview->SetZoomMode(zmPageWidth); UpdateZoomText(); };
    Zoom100B->OnClick = [this](TObject*) { FPreview->SetZoom(1); UpdateZoomText(); };
    // This button selects the many-pages mode, not a 50 percent zoom.
    Zoom50B->OnClick = [this](TObject*) { FPreview->SetZoomMode(zmManyPages); UpdateZoomText(); };
    ZoomCB->OnChange = [this](TObject*) { ApplyZoomText(); };
    OutlineB->OnClick = [this](TObject*) {
        FPreview->SetOutlineVisible(OutlineB->Down());
        // Showing or hiding the outline changes the workspace width, so fitted zooms are
        // recomputed.
        FPreview->UpdateZoom();
    };
    HandToolB->OnClick = [this](TObject*) { FPreview->SetTool(0); };
    ZoomToolB->OnClick = [this](TObject*) { FPreview->SetTool(1); };
    FirstB->OnClick = [this](TObject*) { FPreview->First(); };
    PriorB->OnClick = [this](TObject*) { FPreview->Prior(); };
    NextB->OnClick = [this](TObject*) { FPreview->Next(); };
    LastB->OnClick = [this](TObject*) { FPreview->Last(); };
    PageSettingsB->OnClick = [this](TObject*) { FPreview->PageSetupDialog(); };
    NewPageB->OnClick = [this](TObject*) { FPreview->AddPage(); };
    DelPageB->OnClick = [this](TObject*) { FPreview->DeletePage(); };
    DesignerB->OnClick = [this](TObject*) { FPreview->EditPage(); };
    // Cancels a running build, else closes the window.
    CancelB->OnClick = [this](TObject*) {
        if (FPreview->Busy())
            FPreview->Cancel();
        else
            Close();
    };
    // Enter applies the typed page number and is consumed.
    PageE->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_RETURN) return;
        key = 0;
        ApplyPageText();
    };
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        if (key == VK_ESCAPE) {
            key = 0;
            // Escape acts as the cancel button: it stops a build or closes the window.
            CancelB->Click();
        } else if (shift.Contains(ssCtrl) && key == 'F') {
            key = 0;
            FPreview->Find();
        }
    };
    FPreview->OnPageChanged = [this](TObject*, int pageNo) { PageChanged(pageNo); };
    FPreview->OnMessage = [this](const std::string& text) { StatusBar->Panels()->Items(1)->SetText(text); };
    FPreview->OnBuildStateChanged = [this] { UpdateControls(); };
    FPreview->OnCloseHost = [this] { Close(); };
    // The boxes are placed once the bar exists, and the controls start in the idle state.
    PlaceBoxes();
    UpdateControls();
}

void TfrxPreviewForm::UpdateControls()
{
    const bool busy = FPreview->Busy();
    // During a build only navigation, zoom, the tools and cancel stay usable; the edit buttons
    // also need AllowEdit from the report's options.
    for (TToolButton* b : {PrintB, OpenB, SaveB, ExportB, FindB, PageSettingsB}) b->SetEnabled(!busy);
    for (TToolButton* b : {NewPageB, DelPageB, DesignerB}) b->SetEnabled(!busy && FAllowEdit);
    CancelB->SetCaption(frxRes::Resources().Get(busy ? "clCancel" : "clClose"));
    // When idle, the message panel of the status bar is cleared.
    if (!busy) StatusBar->Panels()->Items(1)->SetText("");
}

bool TfrxPreviewForm::CloseQuery()
{
    // The window cannot close while a build runs; Cancel has to stop the build first.
    if (FPreview->Busy()) return false;
    return TForm::CloseQuery();
}

void TfrxPreviewForm::PlaceBoxes()
{
    // The boxes stand in the gaps the bar keeps for them, centred in its row.
    if (!FZoomHolder || !FPageHolder || !ZoomCB || !PageE) return;   // still being made
    auto place = [](TWinControl* box, TToolButton* holder) {
        // A box is at most 22 high, centred in its holder with 2 pixels free at each side, and
        // shown only when its holder is.
        const int h = std::min(22, holder->Height());
        box->SetBounds(holder->Left() + 2, holder->Top() + (holder->Height() - h) / 2, holder->Width() - 4, h);
        box->SetVisible(holder->Visible());
    };
    place(ZoomCB, FZoomHolder);
    place(PageE, FPageHolder);
}

void TfrxPreviewForm::Resize()
{
    TForm::Resize();
    PlaceBoxes();
}

void TfrxPreviewForm::SetReport(TfrxReport* report)
{
    // The export menu is rebuilt from the registry each time a report is set.
    FillExportMenu();
    if (report) {
        TfrxPreviewOptions* o = report->PreviewOptions();
        if (o->Maximized) SetWindowState(wsMaximized);
        // Each group of buttons shows only when the report's Buttons set holds its flag, and the
        // separators and boxes follow their group.
        const TfrxPreviewButtons b = o->Buttons;
        PrintB->SetVisible(b.Contains(pbPrint));
        OpenB->SetVisible(b.Contains(pbLoad));
        SaveB->SetVisible(b.Contains(pbSave));
        ExportB->SetVisible(b.Contains(pbExport));
        FindB->SetVisible(b.Contains(pbFind));
        for (TToolButton* z : {ZoomWholePageB, ZoomPageWidthB, Zoom100B, Zoom50B}) z->SetVisible(b.Contains(pbZoom));
        FZoomHolder->SetVisible(b.Contains(pbZoom));
        OutlineB->SetVisible(b.Contains(pbOutline));
        HandToolB->SetVisible(b.Contains(pbTools));
        ZoomToolB->SetVisible(b.Contains(pbTools));
        for (TToolButton* n : {FirstB, PriorB, NextB, LastB}) n->SetVisible(b.Contains(pbNavigator));
        PageSettingsB->SetVisible(b.Contains(pbPageSetup));
        for (TToolButton* e : {NewPageB, DelPageB, DesignerB}) e->SetVisible(b.Contains(pbEdit));
        FEditSeparator->SetVisible(b.Contains(pbEdit));
        FAllowEdit = o->AllowEdit;
        FPageHolder->SetVisible(b.Contains(pbNavigator));
        if (!report->ReportOptions()->Name.empty()) SetCaption(report->ReportOptions()->Name);
    }
    PlaceBoxes();
    // The zoom is applied after linking, when there are pages to measure; a fitted mode takes
    // precedence over the stored zoom.
    FPreview->SetReport(report);
    if (report) {
        const TfrxPreviewOptions* o = report->PreviewOptions();
        if (o->ZoomMode != zmDefault)
            FPreview->SetZoomMode(o->ZoomMode);
        else
            FPreview->SetZoom(o->Zoom);
    }
    // The outline button mirrors the visibility that linking read from the options.
    OutlineB->SetDown(FPreview->OutlineVisible());
    UpdateZoomText();
    PageChanged(FPreview->PageNo());
    UpdateControls();
}

void TfrxPreviewForm::FillExportMenu()
{
    while (ExportPopup->Items()->Count() > 0) delete ExportPopup->Items()->Items(0);
    TfrxExportFilterCollection& filters = frxDsgnIntf::ExportFilterRegistry();
    for (int i = 0; i < filters.Count(); ++i) {
        TfrxCustomExportFilter* f = filters.GetItems(i);
        auto* item = new TMenuItem(this);
        item->SetCaption(f->GetDescription() + "...");
        // The filter may go before the menu does: it is looked up again.
        TWeakRef<TfrxCustomExportFilter> ref(f);
        item->OnClick = [this, ref](TObject*) {
            if (TfrxCustomExportFilter* filter = ref.Get()) FPreview->Export(filter);
        };
        ExportPopup->Items()->Add(item);
    }
}

// Example: a zoom of 0.6055 shows as 61%.
void TfrxPreviewForm::UpdateZoomText() { ZoomCB->SetText(IntToStr(int(std::lround(FPreview->Zoom() * 100))) + "%"); }

void TfrxPreviewForm::ApplyZoomText()
{
    const int index = ZoomCB->ItemIndex();
    // Indexes 6 and 7 are the page-width and whole-page items added in the constructor.
    if (index == 6) {
        FPreview->SetZoomMode(zmPageWidth);
    } else if (index == 7) {
        FPreview->SetZoomMode(zmWholePage);
    } else {
        // Percent signs and spaces are dropped, so 150 % becomes 1.5; an empty box changes
        // nothing.
        std::string text;
        for (char c : ZoomCB->Text())
            if (c != '%' && c != ' ') text += c;
        if (!text.empty()) {
            try {
                FPreview->SetZoom(frxUtils::StrToFloatAnySeparator(text) / 100);
            } catch (const EConvertError&) {
                // Not a number: the zoom stays and the box shows it again.
            }
        }
    }
    // The box is always rewritten with the zoom now in effect.
    UpdateZoomText();
}

// SetPageNo clamps the number into the page range.
void TfrxPreviewForm::ApplyPageText() { FPreview->SetPageNo(StrToInt(Trim(PageE->Text()))); }

void TfrxPreviewForm::PageChanged(int pageNo)
{
    TfrxReport* report = FPreview->Report();
    TfrxCustomEngine* engine = report ? report->Engine() : nullptr;
    // During the first pass of a build, the page count so far is shown instead of a page number.
    if (FPreview->Busy() && engine && !engine->FinalPass)
        StatusBar->Panels()->Items(0)->SetText(frxRes::Resources().Get("clFirstPass") +
                                               IntToStr(FPreview->PageCount()));
    else
        StatusBar->Panels()->Items(0)->SetText(
            Format(frxRes::Resources().Get("clPageOf"), {pageNo, FPreview->PageCount()}));
    PageE->SetText(IntToStr(pageNo));
}

namespace frxPreview {
void Initialize()
{
    // Hooks already installed are kept; each one is set only when empty.
    if (!TfrxPreviewPages::PrintDialogHook) TfrxPreviewPages::PrintDialogHook = frxPrintDialog::Execute;
    if (frxClass::PreviewRunner) return;
    frxClass::PreviewRunner = [](TfrxReport* report) {
        if (!report->PreviewOptions()->Modal) {
            // A window of its own that goes when it is closed.
            auto* form = new TfrxPreviewForm(Application);
            form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
            form->SetReport(report);
            // Show returns at once, so the caller does not wait for the window.
            form->Show();
            return;
        }
        // A modal window lives on the stack until ShowModal returns.
        TfrxPreviewForm form(nullptr);
        form.SetReport(report);
        form.ShowModal();
    };
}
}  // namespace frxPreview
