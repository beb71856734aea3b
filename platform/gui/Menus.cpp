// Menus over the window system's menus: a popup is a native menu shown
// modally (its own loop runs until it closes), the menu bar a native bar in
// the form's top border. The items are made from the menu's items each time
// a menu opens, so what a program changed in between shows.
#include "Menus.h"
#include "ActnList.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "QzGuiPrivate.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>

#include "TypInfo.h"

using namespace qzgui;

namespace {
// What a form's text block sets by name: an item's caption.
void DefineMenuItemProps(std::vector<TPropInfo>& p)
{
    // The form's text block sets an item's caption by name through these two lambdas; the setter
    // goes through SetCaption, so an unchanged caption sends no change notice.
    p.push_back(PublishString<TMenuItem>(
        "Caption", [](TMenuItem* m) { return m->Caption(); },
        [](TMenuItem* m, const std::string& v) { m->SetCaption(v); }, "TCaption"));
}
}  // namespace

// TMenuItem is registered together with its published properties; the three menu classes are
// registered without any.
QZ_CLASS_IMPL_PROPS(TMenuItem, TComponent, DefineMenuItemProps)
QZ_CLASS_IMPL(TMenu, TComponent)
QZ_CLASS_IMPL(TMainMenu, TMenu)
QZ_CLASS_IMPL(TPopupMenu, TMenu)

// ---- captions and short-cuts -------------------------------------------------------------

std::string StripHotkey(const std::string& caption)
{
    std::string r;
    // Each '&' that has a character after it is dropped and that character is kept as it is. So
    // "&File" gives "File" and "A&&B" gives "A&B". A lone '&' at the very end is kept, because i +
    // 1 < size fails.
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;   // "&&" leaves one '&'
        r += caption[i];
    }
    return r;
}

namespace {
// Pairs a virtual key with its display name. ShortCutToText reads the table from key to name and
// TextToShortCut from name to key, so a name can only round-trip if it appears once.
struct TKeyName {
    uint16_t Key;
    const char* Name;
};
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};
}

// Letters and digits name themselves. F1 to F12 become "F" plus their number, so VK_F1 + 4 gives
// "F5". Any other key is looked up in KeyNames.
std::string ShortCutToText(TShortCut sc)
{
    uint16_t key = 0;
    TShiftState shift;
    ShortCutToKey(sc, key, shift);
    std::string name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = std::string(1, char(key));
    else if (key >= VK_F1 && key <= VK_F12) name = "F" + std::to_string(key - VK_F1 + 1);
    else
        for (const auto& k : KeyNames)
            if (k.Key == key) name = k.Name;
    // A key with no name gives an empty string, even when modifiers are held.
    if (name.empty()) return {};
    // Modifiers always come out in the order Shift, Ctrl, Alt, as in "Shift+Ctrl+S", whatever
    // order they were combined in.
    std::string r;
    if (shift.Contains(ssShift)) r += "Shift+";
    if (shift.Contains(ssCtrl)) r += "Ctrl+";
    if (shift.Contains(ssAlt)) r += "Alt+";
    return r + name;
}

// Modifier prefixes are matched without regard to case and in any order; the outer loop repeats
// until a pass strips nothing. Tracing "ctrl+shift+f5": the first pass strips "ctrl+" and leaves
// "shift+f5", the second strips "shift+" and leaves "f5", and the third strips nothing.
TShortCut TextToShortCut(const std::string& text)
{
    TShiftState shift;
    std::string rest = text;
    for (bool more = true; more;) {
        more = false;
        for (const char* p : {"Shift+", "Ctrl+", "Alt+"}) {
            size_t n = std::char_traits<char>::length(p);
            // rest.size() > n keeps at least one character for the key, so a bare "Ctrl+" is not
            // stripped. It then matches no key name and the result is 0.
            if (rest.size() > n && std::equal(p, p + n, rest.begin(), [](char a, char b) {
                    return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
                })) {
                shift.Include(p[0] == 'S' ? ssShift : p[0] == 'C' ? ssCtrl : ssAlt);
                rest = rest.substr(n);
                more = true;
            }
        }
    }
    uint16_t key = 0;
    // A single letter or digit is upper-cased, so "a" gives 'A'. Named keys are compared with
    // case, unlike the modifiers.
    if (rest.size() == 1 && std::isalnum(uint8_t(rest[0]))) key = uint16_t(std::toupper(uint8_t(rest[0])));
    else if (rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f') && std::isdigit(uint8_t(rest[1]))) {
        // atoi reads the digits after the F; only 1 to 12 map to a function key, so "F13" gives no
        // key.
        int n = std::atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 12) key = uint16_t(VK_F1 + n - 1);
    } else {
        for (const auto& k : KeyNames)
            if (rest == k.Name) key = k.Key;
    }
    // Nothing recognised gives 0, whatever modifiers were read.
    return key ? ShortCut(key, shift) : TShortCut(0);
}

// ---- items ---------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Children are deleted from the back. Each child's FParent is cleared first so that its own
// destructor does not call Remove on this item while the list is being emptied. Last, the item
// leaves its own parent, which notifies the menu.
TMenuItem::~TMenuItem()
{
    // Sub-items go with their item (each leaves its owner's list as it goes).
    while (!FItems.empty()) {
        TMenuItem* c = FItems.back();
        FItems.pop_back();
        c->FParent = nullptr;
        delete c;
    }
    if (FParent) FParent->Remove(this);
}

void TMenuItem::SetCaption(const std::string& v)
{
    // An equal value returns early, so no change notice is sent. Every setter below follows this
    // pattern, and Changed reaches the menu through the root item.
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void TMenuItem::SetChecked(bool v)
{
    if (v == FChecked) return;
    FChecked = v;
    // Checking a radio item clears the other radio siblings with the same group index. It writes
    // their fields directly, so only one change notice goes out. Unchecking leaves the siblings as
    // they are.
    if (v && FRadioItem && FParent)
        for (TMenuItem* s : FParent->FItems)
            if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
    Changed();
}

void TMenuItem::SetEnabled(bool v)
{
    if (v == FEnabled) return;
    FEnabled = v;
    Changed();
}

void TMenuItem::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    Changed();
}

void TMenuItem::SetRadioItem(bool v)
{
    if (v == FRadioItem) return;
    FRadioItem = v;
    Changed();
}

void TMenuItem::SetDefault(bool v)
{
    if (v == FDefault) return;
    FDefault = v;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut v)
{
    if (v == FShortCut) return;
    FShortCut = v;
    Changed();
}

void TMenuItem::SetImageIndex(int v)
{
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed();
}

TBitmap* TMenuItem::Bitmap()
{
    // The bitmap is made the first time it is asked for, so calling Bitmap() always leaves the
    // item holding one.
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

void TMenuItem::SetBitmap(TBitmap* v)
{
    // The picture is copied into the item's own bitmap with Assign; v stays with the caller.
    Bitmap()->Assign(v);
    Changed();
}

TMenuItem* TMenuItem::Items(int index) const
{
    // An index outside 0 to Count() - 1 raises EMenuError.
    if (index < 0 || index >= Count()) throw EMenuError("菜单索引超出范围");
    return FItems[size_t(index)];
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    // A null item is ignored. An item that already has a parent is refused and must be removed
    // first. index may equal Count(), which appends. From here on the item is deleted by its
    // parent, through Delete or the parent's destructor.
    if (!item) return;
    if (item->FParent) throw EMenuError("菜单被插入了两次");
    if (index < 0 || index > Count()) throw EMenuError("菜单索引超出范围");
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Changed();
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// The item is detached but not deleted, so the caller owns it afterwards. An item that is not a
// child raises EMenuError.
void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) throw EMenuError("子菜单不在菜单中");
    FItems.erase(it);
    item->FParent = nullptr;
    Changed();
}

void TMenuItem::Delete(int index)
{
    // Remove runs before delete, so the item's destructor finds no parent and does not try to
    // remove itself a second time.
    TMenuItem* item = Items(index);
    Remove(item);
    delete item;
}

// Clear deletes from the last item down, so the remaining items never shift.
void TMenuItem::Clear()
{
    while (!FItems.empty()) Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Captions are compared without their hotkey markers, so "&Open" finds "Open". Only direct
// children are searched, and the first match is returned.
TMenuItem* TMenuItem::Find(const std::string& caption) const
{
    std::string want = StripHotkey(caption);
    for (TMenuItem* i : FItems)
        if (StripHotkey(i->FCaption) == want) return i;
    return nullptr;
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// The item is taken out before v is clamped, so v is clamped against the shorter list. With three
// items and this one at 0, v = 5 becomes 2, the last place; a negative v gives the first place. An
// item without a parent does nothing.
void TMenuItem::SetMenuIndex(int v)
{
    if (!FParent) return;
    TMenuItem* p = FParent;
    auto it = std::find(p->FItems.begin(), p->FItems.end(), this);
    p->FItems.erase(it);
    v = std::clamp(v, 0, int(p->FItems.size()));
    p->FItems.insert(p->FItems.begin() + v, this);
    p->Changed();
}

// Only the root item has FMenu set, by TMenu's constructor. A subtree that is not attached to a
// menu gives null, and its Changed calls go nowhere.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* i = this;
    while (i->FParent) i = i->FParent;
    return i->FMenu;
}

void TMenuItem::Changed()
{
    if (TMenu* m = GetParentMenu()) m->MenuChanged(this);
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// A null action drops the link. The link is made only once. Its OnChange copies the action's
// properties over the item's with checkDefaults false. While the component is loading,
// checkDefaults is true, so values already set from the form are kept.
void TMenuItem::SetAction(TBasicAction* a)
{
    if (!a) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) {
        FActionLink = std::make_unique<TBasicActionLink>(this);
        FActionLink->OnChange = [this](TObject*) {
            if (TBasicAction* act = Action()) ActionChange(act, false);
        };
    }
    FActionLink->SetAction(a);
    ActionChange(a, ComponentState().Contains(csLoading));
}

void TMenuItem::ActionChange(TObject* sender, bool checkDefaults)
{
    auto* a = DynamicCast<TCustomAction>(sender);
    if (!a) return;
    // With checkDefaults, each property is copied only while the item still has its default: empty
    // caption, unchecked, enabled, image index below 0, short-cut 0, visible, group 0. The fields
    // are written directly, so SetChecked's radio rule is not applied and a single Changed follows
    // at the end.
    if (!checkDefaults || FCaption.empty()) FCaption = a->Caption();
    if (!checkDefaults || !FChecked) FChecked = a->Checked();
    if (!checkDefaults || FEnabled) FEnabled = a->Enabled();
    if (!checkDefaults || FHint.empty()) FHint = a->Hint();
    if (!checkDefaults || FImageIndex < 0) FImageIndex = a->ImageIndex();
    if (!checkDefaults || FShortCut == 0) FShortCut = a->ShortCut();
    if (!checkDefaults || FVisible) FVisible = a->Visible();
    if (!checkDefaults || FGroupIndex == 0) FGroupIndex = a->GroupIndex();
    Changed();
}

void TMenuItem::InitiateAction()
{
    if (FActionLink) FActionLink->Update();
}

// A disabled item ignores clicks. The guard exists because SetChecked's notice may run handlers
// that delete the item. An OnClick handler takes precedence, and the action runs only when there
// is no OnClick.
void TMenuItem::Click()
{
    if (!FEnabled) return;
    TWeakRef<TMenuItem> guard(this);
    // An item that checks itself does so before its handler runs; one
    // following an action leaves that to the action.
    if (FAutoCheck && !(FActionLink && FActionLink->Action())) SetChecked(!FChecked);
    if (!guard) return;
    if (!OnClick && FActionLink && FActionLink->Action()) {
        FActionLink->Execute(this);
        return;
    }
    qzgui::Fire(OnClick, this);
}

// ---- menus ----------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr))
{
    // The root item points back to the menu so that GetParentMenu can find it. The destructor
    // clears this pointer before FItems is destroyed, so the sub-items' change notices during
    // teardown do not reach the dying menu.
    FItems->FMenu = this;
}

TMenu::~TMenu()
{
    FItems->FMenu = nullptr;
}

void TMenu::SetImages(TCustomImageList* v)
{
    FImages = v;
    // A null item in the notice stands for the whole menu.
    MenuChanged(nullptr);
}

namespace {
// The search is depth-first in item order. Invisible items are skipped together with their
// subtrees. A disabled item's subtree is not searched, but the disabled item itself can still
// match; IsShortCut then returns false. Separators never match.
TMenuItem* FindShortCut(TMenuItem* parent, TShortCut sc)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* it = parent->Items(i);
        if (!it->Visible()) continue;
        if (it->ShortCut() == sc && !it->IsLine()) return it;
        if (it->Count() > 0 && it->Enabled())
            if (TMenuItem* f = FindShortCut(it, sc)) return f;
    }
    return nullptr;
}
}

// A short-cut of 0 never matches.
TMenuItem* TMenu::FindItem(TShortCut sc) const { return sc ? FindShortCut(FItems.get(), sc) : nullptr; }

bool TMenu::IsShortCut(TShortCut sc)
{
    TMenuItem* item = FindItem(sc);
    if (!item) return false;
    TWeakRef<TMenuItem> guard(item);
    // The items above it get their say first (their OnClick sets up the submenu), then its action.
    std::vector<TMenuItem*> chain;
    // The ancestors below the root are collected, since p->Parent() is null only for the root, and
    // then fired outermost first. If a handler deletes the target item, the key still counts as
    // handled.
    for (TMenuItem* p = item->Parent(); p && p->Parent(); p = p->Parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TWeakRef<TMenuItem> g(*it);
        (*it)->InitiateAction();
        if (g) qzgui::Fire((*it)->OnClick, *it);
        if (!guard) return true;
    }
    item->InitiateAction();
    if (!guard) return true;
    // If the item is disabled after its action has updated, false is returned, so the key goes on
    // to other handlers.
    if (!item->Enabled()) return false;
    item->Click();
    return true;
}

void TMenu::MenuChanged(TMenuItem*) { qzgui::Fire(OnChange, this); }

// Any form still showing this menu is detached, so no form keeps a pointer to a menu that is gone.
TMainMenu::~TMainMenu()
{
    if (!Screen) return;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Menu() == this) Screen->Forms(i)->SetMenu(nullptr);
}

// Each form showing the menu is told to rebuild its bar.
void TMainMenu::MenuChanged(TMenuItem* item)
{
    TMenu::MenuChanged(item);
    if (!Screen) return;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Menu() == this) Screen->Forms(i)->MenuChanged();
}

// ---- the native menus ---------------------------------------------------------------------

namespace {

// The image-list entry wins when the index is in range and the icon is not empty. Otherwise the
// item's own bitmap is used, and otherwise the icon is empty.
QIcon ItemIcon(TMenu* menu, TMenuItem* item)
{
    if (menu && menu->Images() && item->ImageIndex() >= 0 && item->ImageIndex() < menu->Images()->Count()) {
        TIcon icon;
        menu->Images()->GetIcon(item->ImageIndex(), &icon);
        if (!icon.Empty()) return QIcon(QPixmap::fromImage(icon.Image()->Img));
    }
    if (item->HasBitmap()) return QIcon(QPixmap::fromImage(item->Bitmap()->Image()->Img));
    return {};
}

QString ItemText(TMenuItem* item)
{
    QString t = QS(item->Caption());
    // Qt shows the text after a tab as the short-cut column.
    if (item->ShortCut()) t += QLatin1Char('\t') + QS(ShortCutToText(item->ShortCut()));
    return t;
}

// An item its owner draws: the menu gives it room and the item paints it
// through a canvas.
class QzOwnerDrawnItem : public QWidget {
public:
    // Mouse tracking and hover are turned on so that enter and leave events arrive and switch Hot,
    // which selects the highlight colours.
    QzOwnerDrawnItem(TMenuItem* item, QAction* action, QWidget* parent)
        : QWidget(parent), Item(item), Action(action)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }
    // The reference is weak because the native menu can outlive the item.
    TWeakRef<TMenuItem> Item;
    QAction* Action;
    bool Hot = false;

    QSize sizeHint() const override
    {
        // The default size is 120 by 20. OnMeasureItem may change w and h through its reference
        // parameters, using a 1x1 bitmap's canvas to measure. Each side is kept at 1 or more.
        int w = 120, h = 20;
        if (Item && Item->OnMeasureItem) {
            TBitmap b;
            b.SetSize(1, 1);
            Item->OnMeasureItem(Item.Get(), b.Canvas(), w, h);
        }
        return QSize(std::max(1, w), std::max(1, h));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!Item) return;
        QPainter p(this);
        // OwnsPainter is false so that DeleteDC leaves the QPainter of this paint event alone. The
        // canvas lets go of the handle before the DC is freed.
        HDC dc = NewDC();
        dc->Device = this;
        dc->Painter = &p;
        dc->OwnsPainter = false;
        dc->Size = size();
        TCanvas canvas;
        canvas.SetHandle(dc);
        if (Screen) canvas.Font()->Assign(Screen->MenuFont());
        canvas.Brush()->SetColor(Hot ? clHighlight : clMenu);
        canvas.Font()->SetColor(Hot ? clHighlightText : clMenuText);
        try {
            if (Item->OnDrawItem) Item->OnDrawItem(Item.Get(), &canvas, Rect(0, 0, width(), height()), Hot);
        } catch (...) {
            if (Application) Application->HandleException(Item.Get());
        }
        canvas.SetHandle(nullptr);
        DeleteDC(dc);
    }
    void enterEvent(QEnterEvent*) override
    {
        Hot = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        Hot = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Clicking the widget does not close the menu by itself, so the action is triggered, which
        // records the choice, and then every enclosing QMenu and the active popup are closed.
        if (!Action->isEnabled()) return;
        Action->trigger();
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* m = qobject_cast<QMenu*>(w)) m->close();
        if (QWidget* top = QApplication::activePopupWidget()) top->close();
    }
};

// Fills a native menu with the items below parent; the item chosen is kept in *chosen.
void FillMenu(QMenu* qm, TMenu* menu, TMenuItem* parent, std::shared_ptr<TWeakRef<TMenuItem>> chosen)
{
    // The menu is cleared first because it is refilled every time it opens. Invisible items are
    // left out and lines become separators.
    qm->clear();
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible()) continue;
        if (item->IsLine()) {
            qm->addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (item->Count() > 0) {
            QMenu* sub = qm->addMenu(ItemIcon(menu, item), QS(item->Caption()));
            TWeakRef<TMenuItem> it(item);
            // When the submenu opens, the item's action is updated, its OnClick runs and the
            // submenu is refilled. The weak reference is checked after each step because a handler
            // may delete the item.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, menu, it, chosen] {
                if (!it) return;
                // The item's OnClick runs as its submenu opens (it may fill it).
                it->InitiateAction();
                if (it) qzgui::Fire(it->OnClick, it.Get());
                if (it) FillMenu(sub, menu, it.Get(), chosen);
            });
            // Made now too, so that what it holds can be looked at before it opens.
            FillMenu(sub, menu, item, chosen);
            a = sub->menuAction();
        } else if (menu && menu->OwnerDraw() && item->OnDrawItem) {
            auto* wa = new QWidgetAction(qm);
            wa->setText(QS(item->Caption()));
            wa->setDefaultWidget(new QzOwnerDrawnItem(item, wa, nullptr));
            qm->addAction(wa);
            a = wa;
        } else {
            a = qm->addAction(ItemIcon(menu, item), ItemText(item));
        }
        a->setEnabled(item->Enabled());
        // A check box is shown only for an item that is checked, a radio item or one that checks
        // itself.
        if (item->Checked() || item->RadioItem() || item->AutoCheck()) {
            a->setCheckable(true);
            a->setChecked(item->Checked());
        }
        if (item->Default()) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        // Only leaves record the choice. One chosen slot is shared by the whole tree, so a choice
        // at any depth lands there. The item is clicked after the menu has returned, not from
        // here.
        if (item->Count() == 0) {
            TWeakRef<TMenuItem> it(item);
            QObject::connect(a, &QAction::triggered, a, [it, chosen] { *chosen = it; });
        }
    }
}

// Runs a native menu modally at a screen point; the window that was active
// and its focus come back when it closes (not every window system does that).
void ExecMenu(QMenu& qm, TPoint at)
{
    // QPointer is used because the windows may be destroyed while the menu runs. The mouse capture
    // is released so that the menu gets the mouse.
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (GetCapture()) ReleaseCapture();
    qm.exec(QP(at));
    qm.hide();
    if (active && QApplication::activeWindow() != active && active->isVisible()) {
        active->activateWindow();
        // setActiveWindow is deprecated, so the warning is suppressed around the call.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(active);
        QT_WARNING_POP
    }
    if (focus && focus->isVisible() && QApplication::focusWidget() != focus) focus->setFocus(Qt::PopupFocusReason);
}

// A popup of native items run modally; returns the item chosen (or null).
TMenuItem* RunPopup(TMenu* menu, TMenuItem* root, TPoint at)
{
    QMenu qm;
    auto chosen = std::make_shared<TWeakRef<TMenuItem>>();
    FillMenu(&qm, menu, root, chosen);
    // A menu with nothing visible is not shown and gives null.
    if (qm.isEmpty()) return nullptr;
    ExecMenu(qm, at);
    // The result is null when nothing was chosen or the chosen item has been deleted.
    return chosen->Get();
}

} // namespace

void TPopupMenu::DoPopup() { qzgui::Fire(OnPopup, this); }

// The order is: OnPopup, which may change the items or delete the menu; then the actions of the
// whole tree update; then the menu runs; then OnClose; then the chosen item is clicked after the
// menu has closed. FPopupPoint is set first so that handlers can read it.
void TPopupMenu::Popup(int x, int y)
{
    TWeakRef<TPopupMenu> guard(this);
    FPopupPoint = Point(x, y);
    DoPopup();
    if (!guard) return;
    // The items' actions say whether they can run now.
    std::function<void(TMenuItem*)> update = [&](TMenuItem* p) {
        for (int i = 0; i < p->Count(); ++i) {
            p->Items(i)->InitiateAction();
            update(p->Items(i));
        }
    };
    update(FItems.get());
    TPoint at = Point(x, y);
    TMenuItem* chosen = RunPopup(this, FItems.get(), at);
    if (!guard) return;
    // The chosen item is held weakly, so if OnClose deletes it, no click follows.
    TWeakRef<TMenuItem> item(chosen);
    qzgui::Fire(OnClose, this);
    if (item) item->Click();
}

// ---- the form's menu bar -----------------------------------------------------------------------

namespace qzgui {

// Makes (or takes away) the native bar of a form's menu; returns its height.
int BuildMenuBar(QWidget* formWidget, TMenu* menu)
{
    // The bar is found by its object name among the form's direct children. If no top item is
    // visible, the bar is deleted (a null bar is fine) and the height is 0.
    auto* bar = formWidget->findChild<QMenuBar*>(QStringLiteral("qzMenuBar"), Qt::FindDirectChildrenOnly);
    bool any = false;
    if (menu)
        for (int i = 0; i < menu->Items()->Count(); ++i) any = any || menu->Items()->Items(i)->Visible();
    if (!any) {
        delete bar;
        return 0;
    }
    if (!bar) {
        bar = new QMenuBar(formWidget);
        bar->setObjectName(QStringLiteral("qzMenuBar"));
        bar->setNativeMenuBar(false);
    }
    // The drop-downs are listed before the bar is cleared. Because addMenu made them children of
    // the bar, they outlive clear().
    const QList<QMenu*> old = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    for (QMenu* m : old)
        if (m->isVisible()) {
            // A drop-down that is open stays until it closes (its items are
            // made anew each time it opens). Made anew under it, the bar no
            // longer knew the open drop-down, which then kept the mouse
            // while the bar took no clicks; the bar is made anew once it
            // has closed.
            bar->setProperty("qzRebuild", true);
            return bar->sizeHint().height();
        }
    // deleteLater is used because this can be called from within the drop-downs' own signals.
    bar->setProperty("qzRebuild", false);
    bar->clear();
    // The drop-downs of the bar's last making go with it.
    for (QMenu* m : old) m->deleteLater();
    // All drop-downs of this bar share one chosen slot.
    auto chosen = std::make_shared<TWeakRef<TMenuItem>>();
    TMenuItem* root = menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        // Lines at the top are not shown on the bar, unlike in popups.
        if (!item->Visible() || item->IsLine()) continue;
        TWeakRef<TMenuItem> it(item);
        QAction* a;
        if (item->Count() > 0) {
            QMenu* sub = bar->addMenu(QS(item->Caption()));
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, menu, it, chosen] {
                if (!it) return;
                it->InitiateAction();
                if (it) qzgui::Fire(it->OnClick, it.Get());
                if (it) FillMenu(sub, menu, it.Get(), chosen);
            });
            // Choosing in a bar's menu runs the item once the menu has closed.
            QPointer<QWidget> form(formWidget);
            // The work is queued to the application so that it runs after the menu has finished
            // closing. A rebuild flagged while the menu was open happens first. chosen is then
            // reset before Click, so a later close with no choice does not click the item again.
            QObject::connect(sub, &QMenu::aboutToHide, sub, [chosen, form] {
                QMetaObject::invokeMethod(qApp, [chosen, form] {
                    if (form) {
                        // Changed while it was open: the bar is made anew now.
                        auto* b = form->findChild<QMenuBar*>(QStringLiteral("qzMenuBar"), Qt::FindDirectChildrenOnly);
                        if (b && b->property("qzRebuild").toBool())
                            if (auto* f = DynamicCast<TCustomForm>(ControlOfWidget(form))) f->MenuChanged();
                    }
                    TWeakRef<TMenuItem> c = *chosen;
                    *chosen = nullptr;
                    if (c) c->Click();
                }, Qt::QueuedConnection);
            });
            FillMenu(sub, menu, item, chosen);
            a = sub->menuAction();
        } else {
            // A top item with no sub-items is clicked as soon as it is triggered, without going
            // through chosen.
            a = bar->addAction(QS(item->Caption()));
            QObject::connect(a, &QAction::triggered, a, [it] {
                if (it) it->Click();
            });
        }
        a->setEnabled(item->Enabled());
    }
    // The bar spans the form's top. The returned height lets the caller reserve that border.
    bar->setGeometry(0, 0, formWidget->width(), bar->sizeHint().height());
    bar->show();
    bar->raise();
    return bar->sizeHint().height();
}

void PlaceMenuBar(QWidget* formWidget)
{
    // Fits the bar to the form's current width, leaving its items alone.
    if (auto* bar = formWidget->findChild<QMenuBar*>(QStringLiteral("qzMenuBar"), Qt::FindDirectChildrenOnly))
        bar->setGeometry(0, 0, formWidget->width(), bar->sizeHint().height());
}

// Opens the bar's menu of a top item (Alt and its accelerator).
bool OpenMenuBarItem(QWidget* formWidget, TMenuItem* item)
{
    auto* bar = formWidget->findChild<QMenuBar*>(QStringLiteral("qzMenuBar"), Qt::FindDirectChildrenOnly);
    if (!bar) return false;
    // The match is on the caption text exactly, with its '&' marker, as the bar's items were made
    // from QS(Caption). The first enabled match is used. No bar or no match gives false, so the
    // key can be handled elsewhere.
    const QString text = QS(item->Caption());
    for (QAction* a : bar->actions())
        if (a->text() == text && a->isEnabled()) {
            if (QMenu* sub = a->menu()) {
                // Making the action active opens its drop-down. If it is then visible, its first
                // item that is visible, enabled and not a separator is highlighted.
                bar->setActiveAction(a);
                // Opened from the keyboard, the menu shows its first item
                // highlighted, so Enter runs it at once.
                if (sub->isVisible())
                    for (QAction* first : sub->actions())
                        if (first->isVisible() && first->isEnabled() && !first->isSeparator()) {
                            sub->setActiveAction(first);
                            break;
                        }
            } else {
                // A top item with no drop-down is triggered, which clicks it.
                a->trigger();
            }
            return true;
        }
    return false;
}

} // namespace qzgui

// ---- installing ---------------------------------------------------------------------------------

void Menus::InitMenus()
{
    SetPopupMenuHandler([](TComponent* menu, TControl* control, TPoint pt) {
        auto* pm = DynamicCast<TPopupMenu>(menu);
        // Only a TPopupMenu with AutoPopup is shown. Anything else gives false, so the caller can
        // fall back.
        if (!pm || !pm->AutoPopup()) return false;
        pm->SetPopupComponent(control);
        pm->Popup(pt.X, pt.Y);
        return true;
    });
    // A caption of "-" becomes a separator but still takes up its index. The result is the index
    // in items of the entry chosen, or -1 when the menu closes with no choice.
    SetEditMenuHandler([](TWinControl*, const std::vector<TEditMenuItem>& items, TPoint pt) {
        QMenu qm;
        auto chosen = std::make_shared<int>(-1);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].Caption == "-") {
                qm.addSeparator();
                continue;
            }
            QAction* a = qm.addAction(QS(items[i].Caption));
            a->setEnabled(items[i].Enabled);
            QObject::connect(a, &QAction::triggered, a, [chosen, i] { *chosen = int(i); });
        }
        ExecMenu(qm, pt);
        return *chosen;
    });
}
