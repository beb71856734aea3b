// What docking knows of a control (its site, its float window, its size
// when floating) and of a site (its arrangement) is kept here beside the
// controls, checked through weak references, so controls carry no docking
// state of their own.
#include "Docking.h"
#include "Forms.h"
#include "Overlay.h"
#include "Streams.h"
#include "TextUtils.h"

#include <map>
#include <memory>

// Keeps docking state for controls and sites in two process-wide maps keyed by address, each entry
// holding a weak reference to its owner so that an entry left by a freed object is found and
// dropped on a later lookup. ManualDock and ManualFloat move a control between a dock site, a
// floating tool window and, for forms, a top-level window, first taking it out of where it was
// through Leave, which lets the old site veto the move. Each dock site owns a TDockManager that
// lays its visible clients out in a row or a column, and that can save and restore their order and
// sizes by control name. Dragging to dock runs through two message filters added by BeginDockDrag:
// mouse moves find a site and draw an inverted frame, left button up drops, and right button or
// Escape cancels. One global drag record links these filters, so only one drag runs at a time.
QZ_CLASS_IMPL(TDragDockObject, TDragObject)
QZ_CLASS_IMPL(TDockManager, TObject)

// The window a control that is no form floats in: a tool window with the
// control's caption, which the control fills, and which goes when the
// control docks again or is freed.
class TFloatDockForm : public TForm {
    QZ_CLASS(TFloatDockForm, TForm)
public:
    explicit TFloatDockForm(TComponent* owner = nullptr) : TForm(owner)
    {
        SetBorderStyle(bsSizeToolWin);
        // Every resize refits the client, so the control keeps filling the tool window as the user
        // sizes it.
        OnResize = [this](TObject*) { FitClient(); };
    }
    TControl* Client() const { return FClient.Get(); }
    void Take(TControl* c)
    {
        FClient = c;
        // The free notification lets Notification clear the weak reference and release this window
        // when the control is freed.
        c->FreeNotification(this);
        SetCaption(c->Caption());
        c->SetParent(this);
        FitClient();
    }
    void Leave()
    {
        // By the time the namespace-level Leave calls this, it has already set the control's
        // parent to null.
        if (TControl* c = FClient.Get()) c->RemoveFreeNotification(this);
        FClient = nullptr;
        Hide();
        ReleaseLater(this);
    }
protected:
    void Notification(TComponent* c, TOperation op) override
    {
        TForm::Notification(c, op);
        // A freed client leaves nothing to show, so the window hides and releases itself instead
        // of staying empty.
        if (op == opRemove && c == FClient.Get()) {
            FClient = nullptr;
            Hide();
            ReleaseLater(this);
        }
    }
private:
    void FitClient()
    {
        if (TControl* c = FClient.Get()) c->SetBounds(0, 0, ClientWidth(), ClientHeight());
    }
    TWeakRef<TControl> FClient;
};
QZ_CLASS_IMPL(TFloatDockForm, TForm)

namespace {

// Self lets a lookup tell whether the entry still belongs to a live control at that address; an
// undock size of 0 means none is recorded, and the getters then fall back to the current size.
struct TClientInfo {
    TWeakRef<TControl> Self;
    TWeakRef<TWinControl> Host;
    TWeakRef<TFloatDockForm> Float;
    int UndockWidth = 0, UndockHeight = 0;
};

struct TSiteInfo {
    TWeakRef<TWinControl> Self;
    // The entry owns the manager, so erasing the entry, on SetDockSite(false) or when it is found
    // stale, destroys the site's layout.
    std::unique_ptr<TDockManager> Manager;
};

std::map<const TControl*, TClientInfo>& Clients()
{
    // The map is heap-allocated and never deleted, so it is not destroyed at program exit.
    static auto* m = new std::map<const TControl*, TClientInfo>();
    return *m;
}
std::map<const TWinControl*, TSiteInfo>& Sites()
{
    static auto* m = new std::map<const TWinControl*, TSiteInfo>();
    return *m;
}

// The entry of a live control; an entry left by a freed one at the same
// address starts over.
TClientInfo* ClientOf(const TControl* c, bool make)
{
    auto& m = Clients();
    auto it = m.find(c);
    // A control freed and another created at the same address finds the old entry with a null or
    // different Self; it is erased, and rebuilt empty only when make is true.
    if (it != m.end() && it->second.Self.Get() != c) {
        m.erase(it);
        it = m.end();
    }
    if (it == m.end()) {
        // Read-only callers pass make as false, so they never create entries.
        if (!make) return nullptr;
        it = m.emplace(c, TClientInfo{}).first;
        it->second.Self = const_cast<TControl*>(c);
    }
    return &it->second;
}

TSiteInfo* SiteOf(const TWinControl* c)
{
    auto& m = Sites();
    auto it = m.find(c);
    if (it == m.end()) return nullptr;
    // Never creates an entry; a stale one is erased here, which also destroys its manager.
    if (it->second.Self.Get() != c) {
        m.erase(it);
        return nullptr;
    }
    return &it->second;
}

TDockControlFinder& Finder()
{
    static auto* f = new TDockControlFinder();
    return *f;
}

TControl* FindByName(const std::string& name)
{
    // When a finder is set it alone resolves names; otherwise Application's components come first,
    // then each screen form by its own name (case-insensitive) or by a component it owns, and the
    // first match wins.
    if (Finder()) return Finder()(name);
    if (name.empty()) return nullptr;
    auto asControl = [](TComponent* c) { return DynamicCast<TControl>(c); };
    if (Application)
        if (TControl* c = asControl(Application->FindComponent(name))) return c;
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            if (SameText(f->Name(), name)) return f;
            if (TControl* c = asControl(f->FindComponent(name))) return c;
        }
    return nullptr;
}

// Takes a control out of its site (asking the site) or its float window.
bool Leave(TControl* c, TWinControl* newTarget)
{
    TClientInfo* info = ClientOf(c, false);
    if (!info) return true;
    if (TWinControl* host = info->Host.Get()) {
        bool allow = true;
        // OnUnDock can set allow to false, which leaves the control where it is and makes
        // ManualDock or ManualFloat return without change.
        if (host->OnUnDock) host->OnUnDock(host, c, newTarget, allow);
        if (!allow) return false;
        if (TDockManager* m = host->DockManager()) {
            m->RemoveControl(c);
            m->ResetBounds(true);
        }
        info->Host = nullptr;
    }
    if (TFloatDockForm* f = info->Float.Get()) {
        // The control is unparented before the float window is released.
        info->Float = nullptr;
        c->SetParent(nullptr);
        f->Leave();
    }
    return true;
}

} // namespace

void SetDockControlFinder(TDockControlFinder finder) { Finder() = std::move(finder); }

// ---- TControl's and TWinControl's docking members ------------------------------------------

TWinControl* TControl::HostDockSite() const
{
    TClientInfo* info = ClientOf(this, false);
    TWinControl* h = info ? info->Host.Get() : nullptr;
    // The recorded host counts only while it is still the parent, so a control reparented by other
    // code reports no host site.
    return h && Parent() == h ? h : nullptr;
}

bool TControl::Floating() const
{
    TClientInfo* info = ClientOf(this, false);
    if (info && info->Float.Get()) return true;
    // A form with no parent counts as floating even though it has no float window.
    return DynamicCast<TCustomForm>(const_cast<TControl*>(this)) && !Parent();
}

int TControl::UndockWidth() const
{
    TClientInfo* info = ClientOf(this, false);
    // An unset width of 0 falls back to the control's current width.
    return info && info->UndockWidth > 0 ? info->UndockWidth : Width();
}
int TControl::UndockHeight() const
{
    TClientInfo* info = ClientOf(this, false);
    return info && info->UndockHeight > 0 ? info->UndockHeight : Height();
}
// Negative values clamp to 0, which reads back as unset.
void TControl::SetUndockWidth(int v) { ClientOf(this, true)->UndockWidth = std::max(0, v); }
void TControl::SetUndockHeight(int v) { ClientOf(this, true)->UndockHeight = std::max(0, v); }

void TControl::ManualDock(TWinControl* site, TControl* dropControl, TAlign side)
{
    // A null site means floating at the default position.
    if (!site) {
        ManualFloat(TRect());
        return;
    }
    // Docking into itself or into one of its own descendants would form a parent cycle, so it
    // throws.
    if (site == this || (DynamicCast<TWinControl>(this) && static_cast<TWinControl*>(this)->ContainsControl(site)))
        throw EInvalidOperation("控件不能停靠到自身");
    TClientInfo* info = ClientOf(this, true);
    // Already docked in this site: nothing is moved and no event fires.
    if (info->Host.Get() == site && Parent() == site) return;
    // The floating state and the size are read before Leave, which can change both.
    bool wasFloating = Floating();
    int w = Width(), h = Height();
    if (!Leave(this, site)) return;
    // Fetched again after Leave, which may have run the old site's OnUnDock handler.
    info = ClientOf(this, true);
    // Example: a control filling a float window with a 300x200 client records 300x200 here, so a
    // later ManualFloat without a size reopens it at 300x200.
    if (wasFloating || info->UndockWidth == 0) {
        // The size it had floating is the size it floats again with.
        info->UndockWidth = w;
        info->UndockHeight = h;
    }
    // The parent must be set before the manager inserts the zone, because Prune drops any zone
    // whose control is not a child of the site.
    SetParent(site);
    info->Host = site;
    if (TDockManager* m = site->DockManager()) {
        m->InsertControl(this, side, dropControl);
        m->ResetBounds(true);
    }
    // OnDockDrop gets the control's top-left in the site's client coordinates, after the layout
    // has placed it.
    if (site->OnDockDrop) {
        TDragDockObject obj(this);
        obj.DockTarget = site;
        obj.DropAlign = side;
        obj.DropOnControl = dropControl;
        TPoint p = site->ScreenToClient(ClientToScreen(Point(0, 0)));
        site->OnDockDrop(site, &obj, p.X, p.Y);
    }
}

void TControl::ManualFloat(const TRect& screenPos)
{
    if (!Leave(this, nullptr)) return;
    TClientInfo* info = ClientOf(this, true);
    // A positive width or height in screenPos wins; otherwise the recorded undock size is used.
    int w = screenPos.Width() > 0 ? screenPos.Width() : UndockWidth();
    int h = screenPos.Height() > 0 ? screenPos.Height() : UndockHeight();
    TPoint at{screenPos.Left, screenPos.Top};
    // An empty rect at 0,0 means no position was given: a parented control floats where it now
    // sits on screen, an unparented one at its own Left and Top.
    if (IsRectEmpty(screenPos) && screenPos.Left == 0 && screenPos.Top == 0)
        at = Parent() ? ClientToScreen(Point(0, 0)) : Point(Left(), Top());
    // A form floats as a top-level window of its own, with no float window and no Float entry, so
    // Floating relies on it having no parent.
    if (auto* form = DynamicCast<TCustomForm>(this)) {
        bool shown = Visible();
        SetParent(nullptr);
        SetBounds(at.X, at.Y, w, h);
        // Its window was a child's: it shows again as a window of its own.
        if (shown) {
            form->Hide();
            form->Show();
        }
        return;
    }
    auto* f = new TFloatDockForm(nullptr);
    // The outer bounds are set first, then the client size, so the client area rather than the
    // frame is w by h.
    f->SetBounds(at.X, at.Y, w, h);
    f->SetClientWidth(w);
    f->SetClientHeight(h);
    f->Take(this);
    info->Float = f;
    // The float size is recorded so later docking and floating reuse it.
    info->UndockWidth = w;
    info->UndockHeight = h;
    // A hidden control gets a hidden float window.
    if (Visible()) f->Show();
}

bool TWinControl::DockSite() const
{
    return SiteOf(this) != nullptr;
}

void TWinControl::SetDockSite(bool v)
{
    if (v == DockSite()) return;
    if (v) {
        // Turning the site on creates a manager with no zones; turning it off destroys the layout,
        // while the docked controls stay parented to the site.
        TSiteInfo& s = Sites()[this];
        s.Self = this;
        s.Manager = std::make_unique<TDockManager>(this);
    } else {
        Sites().erase(this);
    }
}

TDockManager* TWinControl::DockManager() const
{
    TSiteInfo* s = SiteOf(this);
    return s ? s->Manager.get() : nullptr;
}

int TWinControl::DockClientCount() const
{
    TDockManager* m = DockManager();
    return m ? m->Count() : 0;
}

TControl* TWinControl::DockClients(int index) const
{
    TDockManager* m = DockManager();
    // An out-of-range index, or a window that is no dock site, throws EListError naming the index.
    if (!m || index < 0 || index >= m->Count()) throw EListError("列表索引越界 (" + std::to_string(index) + ")");
    return m->Client(index);
}

// ---- the arrangement of a site ------------------------------------------------------------

bool TDockManager::Vertical() const
{
    // Clients stack top to bottom unless the site is aligned top or bottom, where they lie side by
    // side; alNone counts as vertical.
    return FSite->Align() != alTop && FSite->Align() != alBottom;
}

void TDockManager::Prune()
{
    // Drops zones whose control was freed or now has another parent.
    std::erase_if(FZones, [this](const TZone& z) { return !z.Control.Get() || z.Control->Parent() != FSite; });
}

void TDockManager::InsertControl(TControl* c, TAlign insertAt, TControl* drop)
{
    Prune();
    // Removing first keeps one zone per control when a control is inserted again.
    RemoveControl(c);
    TZone z;
    z.Control = c;
    // The zone's size is the control's extent along the stacking direction.
    z.Size = Vertical() ? c->Height() : c->Width();
    auto at = FZones.end();
    // Left or top places the new zone before drop, any other side after it; with no drop, or a
    // drop not found, it goes last, so zones A,B with drop B and alRight become A,B,C.
    for (auto it = FZones.begin(); it != FZones.end(); ++it)
        if (drop && it->Control.Get() == drop) {
            at = insertAt == alLeft || insertAt == alTop ? it : it + 1;
            break;
        }
    FZones.insert(at, z);
}

void TDockManager::RemoveControl(TControl* c)
{
    std::erase_if(FZones, [c](const TZone& z) { return z.Control.Get() == c; });
}

void TDockManager::SetZoneSize(int i, int size)
{
    // An out-of-range index is ignored, and a negative size clamps to 0.
    if (i < 0 || i >= Count()) return;
    FZones[size_t(i)].Size = std::max(0, size);
    ResetBounds(true);
}

void TDockManager::ResetBounds(bool)
{
    Prune();
    TRect r = FSite->ClientRect();
    bool vert = Vertical();
    int total = vert ? r.Height() : r.Width();
    std::vector<TZone*> shown;
    for (auto& z : FZones)
        if (z.Control->Visible()) shown.push_back(&z);
    // With nothing visible, no bounds change; hidden zones keep their sizes and are skipped in the
    // layout.
    if (shown.empty()) return;
    // The last takes what is left; the others keep their sizes while they fit.
    int want = 0;
    for (size_t i = 0; i + 1 < shown.size(); ++i) want += shown[i]->Size;
    // Example: client height 300 and three visible zones sized 200, 200 and any: want is 400 >
    // 300, so scale is 0.75, the first two get 150 each and the last gets 300 - 300 = 0.
    double scale = want > total && want > 0 ? double(total) / want : 1.0;
    int pos = vert ? r.Top : r.Left;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Truncating the scaled sizes can leave a few pixels over, and the last zone absorbs them.
        int size = i + 1 < shown.size() ? int(shown[i]->Size * scale)
                                        : std::max(0, (vert ? r.Bottom : r.Right) - pos);
        TControl* c = shown[i]->Control.Get();
        if (vert) c->SetBounds(r.Left, pos, r.Width(), size);
        else c->SetBounds(pos, r.Top, size, r.Height());
        pos += size;
    }
}

// The stream: "QZDK", version 1, the count, then per control its name
// (16-bit length and UTF-8 bytes), its size and whether it shows.
void TDockManager::SaveToStream(TStream* s) const
{
    s->WriteString("QZDK");
    s->WriteWord(1);
    std::vector<const TZone*> live;
    // Unnamed controls are skipped, since loading finds controls only by name.
    for (auto& z : FZones)
        if (z.Control.Get() && !z.Control->Name().empty()) live.push_back(&z);
    s->WriteInt32(int32_t(live.size()));
    for (const TZone* z : live) {
        const std::string& n = z->Control->Name();
        s->WriteWord(uint16_t(n.size()));
        s->WriteString(n);
        s->WriteInt32(z->Size);
        s->WriteByte(z->Control->Visible() ? 1 : 0);
    }
}

std::vector<TDockLayoutEntry> ReadDockLayout(TStream* s)
{
    auto bad = []() { return EReadError("停靠布局无效"); };
    // Each read is preceded by a check of the bytes left, so a short stream throws EReadError
    // rather than reading past its end.
    auto need = [&](int64_t n) { if (s->Size() - s->Position() < n) throw bad(); };
    need(4 + 2 + 4);
    if (s->ReadString(4) != "QZDK") throw bad();
    if (s->ReadWord() != 1) throw bad();
    int32_t count = s->ReadInt32();
    // At most 4096 entries, names of 1 to 1024 bytes, and sizes clamped to 0..1000000; any other
    // count or length throws.
    if (count < 0 || count > 4096) throw bad();
    std::vector<TDockLayoutEntry> out;
    for (int32_t i = 0; i < count; ++i) {
        need(2);
        uint16_t len = s->ReadWord();
        if (len == 0 || len > 1024) throw bad();
        // The name bytes, then 4 bytes of size and 1 byte of visibility.
        need(int64_t(len) + 5);
        TDockLayoutEntry e;
        e.Name = s->ReadString(len);
        e.Size = std::clamp(s->ReadInt32(), 0, 1000000);
        e.Visible = s->ReadByte() != 0;
        out.push_back(std::move(e));
    }
    return out;
}

void TDockManager::LoadFromStream(TStream* s)
{
    std::vector<TDockLayoutEntry> entries = ReadDockLayout(s);
    for (auto& e : entries) {
        TControl* c = FindByName(e.Name);
        // Names that resolve to nothing, to the site, or to a window containing the site are
        // skipped, since ManualDock would throw for them.
        if (!c || c == FSite) continue;
        if (auto* w = DynamicCast<TWinControl>(c); w && w->ContainsControl(FSite)) continue;
        // If the old site vetoes the move the control stays where it was, and no zone here matches
        // it below.
        c->ManualDock(FSite);
        c->SetVisible(e.Visible);
        // The saved size replaces the one InsertControl took from the control's extent.
        for (auto& z : FZones)
            if (z.Control.Get() == c) z.Size = e.Size;
    }
    // The named controls in the stream's order; others docked here before
    // stay, after them.
    std::vector<TZone> ordered;
    for (auto& e : entries)
        for (auto& z : FZones)
            if (z.Control.Get() && z.Control->Name() == e.Name) ordered.push_back(z);
    for (auto& z : FZones)
        if (std::none_of(ordered.begin(), ordered.end(), [&](const TZone& o) { return o.Control.Get() == z.Control.Get(); }))
            ordered.push_back(z);
    FZones = std::move(ordered);
    // Lays out again with the restored order and sizes.
    ResetBounds(true);
}

// ---- dragging to dock ---------------------------------------------------------------------

namespace {

// The filter ids let EndDockDrag remove both filters; Shown and Showing track the inverted frame
// now on screen, which has to be inverted again to erase it.
struct TDockDrag {
    TWeakRef<TControl> Control;
    int MouseFilter = 0, KeyFilter = 0;
    TRect Shown;
    bool Showing = false;
    TWeakRef<TWinControl> Target;
};
std::unique_ptr<TDockDrag>& Drag()
{
    // Holds the one running drag, or null when none runs.
    static auto* d = new std::unique_ptr<TDockDrag>();
    return *d;
}

void ShowFrame(TDockDrag& d, const TRect& r)
{
    // Inverting the same frame twice restores the screen, so the old frame is erased before the
    // new one is drawn; an unchanged rect skips both, and an empty rect only erases.
    if (d.Showing && r == d.Shown) return;
    if (d.Showing) ScreenOverlay()->InvertFrame(d.Shown, 3);
    d.Shown = r;
    d.Showing = !IsRectEmpty(r);
    if (d.Showing) ScreenOverlay()->InvertFrame(r, 3);
}

TRect ScreenRectOf(TControl* c)
{
    TPoint o = c->ClientToScreen(Point(0, 0));
    return Bounds(o.X, o.Y, c->ClientWidth(), c->ClientHeight());
}

// The site under the point that takes the control, and where it would lie.
TWinControl* SiteAt(TControl* c, TPoint screen, TRect& rect)
{
    // Walks from the window under the point out through its parents; the first dock site that is
    // neither the control nor inside it, whose influence rect (which OnGetSiteInfo may change)
    // holds the point, and whose OnDockOver accepts, wins.
    for (TWinControl* w = FindVCLWindow(screen); w; w = w->Parent()) {
        if (!w->DockSite() || w == c) continue;
        if (auto* cw = DynamicCast<TWinControl>(c); cw && cw->ContainsControl(w)) continue;
        TRect influence = ScreenRectOf(w);
        bool can = true;
        if (w->OnGetSiteInfo) w->OnGetSiteInfo(w, c, influence, screen, can);
        if (!can || !PtInRect(influence, screen)) continue;
        bool accept = true;
        if (w->OnDockOver) {
            TDragDockObject obj(c);
            obj.DockTarget = w;
            obj.DockRect = ScreenRectOf(w);
            TPoint p = w->ScreenToClient(screen);
            w->OnDockOver(w, &obj, p.X, p.Y, dsDragMove, accept);
        }
        if (!accept) continue;
        rect = ScreenRectOf(w);
        return w;
    }
    // With no site, the rect is where the control would float: its undock size with the top-left
    // at the point, which EndDockDrag passes to ManualFloat.
    rect = Bounds(screen.X, screen.Y, c->UndockWidth(), c->UndockHeight());
    return nullptr;
}

TPoint ScreenPointOf(HWND target, const TMessage& m)
{
    TWinControl* w = FindControl(target);
    // The y word is read as signed 16 bits so points left of or above the window come out
    // negative; a window with no control falls back to the cursor position.
    TPoint p{GET_X_LPARAM(m.LParam), int16_t((m.LParam >> 16) & 0xFFFF)};
    return w ? w->ClientToScreen(p) : Mouse->CursorPos();
}

void EndDockDrag(bool drop, TPoint screen)
{
    // The record is moved out first, so the filters, which test Drag(), stop acting and a nested
    // call returns at once.
    std::unique_ptr<TDockDrag> d = std::move(Drag());
    if (!d) return;
    RemoveMessageFilter(d->MouseFilter);
    RemoveMessageFilter(d->KeyFilter);
    ShowFrame(*d, TRect());
    if (GetCaptureControl()) SetCaptureControl(nullptr);
    TControl* c = d->Control.Get();
    // A cancel, or a control freed during the drag, ends without moving anything.
    if (!drop || !c) return;
    TRect r;
    if (TWinControl* site = SiteAt(c, screen, r)) c->ManualDock(site);
    else c->ManualFloat(r);
}

} // namespace

void BeginDockDrag(TControl* control)
{
    // A drag already running is cancelled without a drop.
    CancelDockDrag();
    if (!control) return;
    auto d = std::make_unique<TDockDrag>();
    d->Control = control;
    // While a drag runs, the filter returns true for moves, left up, right down and left down, and
    // false for other mouse messages.
    d->MouseFilter = AddMessageFilter(TMessageFilterKind::Mouse, [](HWND target, TMessage& m) {
        if (!Drag()) return false;
        if (m.Msg == WM_MOUSEMOVE) {
            TDockDrag& dd = *Drag();
            TControl* c = dd.Control.Get();
            if (!c) {
                CancelDockDrag();
                return false;
            }
            TRect r;
            dd.Target = SiteAt(c, ScreenPointOf(target, m), r);
            ShowFrame(dd, r);
            return true;
        }
        if (m.Msg == WM_LBUTTONUP) {
            EndDockDrag(true, ScreenPointOf(target, m));
            return true;
        }
        if (m.Msg == WM_RBUTTONDOWN) {
            CancelDockDrag();
            return true;
        }
        return m.Msg == WM_LBUTTONDOWN;
    });
    d->KeyFilter = AddMessageFilter(TMessageFilterKind::GetMessage, [](HWND, TMessage& m) {
        // Escape cancels only while a drag is running; any other key message gets false.
        if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE && Drag()) {
            CancelDockDrag();
            return true;
        }
        return false;
    });
    // The record is stored only after both filters exist; a message reaching a filter earlier
    // finds no drag, and the filter returns false.
    Drag() = std::move(d);
}

bool DockDragging() { return Drag() != nullptr; }

void CancelDockDrag() { EndDockDrag(false, TPoint()); }
