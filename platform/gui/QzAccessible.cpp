// What the desktop's screen readers and automation tools read of the
// program. The wrapped native controls (menus, buttons, trees, lists) speak
// for themselves; this unit adds what the layer draws itself or what the
// toolkit cannot know:
//   - a tool bar's buttons, painted by the bar, are push buttons of their
//     own, named by their caption (their hint when they show none), that
//     the press action clicks;
//   - an edit, a combo box or a date picker is named by the label that
//     names it on its form: the label whose FocusControl it is, else the
//     label just left of it on its row.
#include "QzGuiPrivate.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using namespace qzgui;

namespace {

// A caption as it reads: without its accelerator mark and the blanks that
// only widen a button.
QString Spoken(const std::string& caption) { return QS(StripHotkey(caption)).trimmed(); }

// Runs a control's command once the accessibility call has returned: the
// command may open a modal window, and the reader waits for its answer
// meanwhile. A failure goes where a click's would.
void Later(TControl* c, std::function<void(TControl*)> command)
{
    TWeakRef<TControl> guard(c);
    QTimer::singleShot(0, qApp, [guard, command] {
        TControl* target = guard.Get();
        if (!target) return;
        try {
            command(target);
        } catch (...) {
            if (Application) Application->HandleException(target);
        }
    });
}

// ---- labels -------------------------------------------------------------------------------------

void CollectLabels(TWinControl* parent, std::vector<TCustomLabel*>& out)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (auto* l = DynamicCast<TCustomLabel>(c)) out.push_back(l);
        else if (auto* w = DynamicCast<TWinControl>(c)) CollectLabels(w, out);
    }
}

TWinControl* TopOf(TControl* c)
{
    TWinControl* top = c->Parent();
    while (top && top->Parent()) top = top->Parent();
    return top;
}

}  // namespace

namespace qzgui {

// The text of the label that names a control: the label whose FocusControl
// it is, anywhere on its window; else the nearest label on its left whose
// line of text lies within the control's height, beside it on its parent.
std::string LabelOf(TWinControl* c)
{
    TWinControl* top = TopOf(c);
    if (!top) return {};
    std::vector<TCustomLabel*> labels;
    CollectLabels(top, labels);
    for (TCustomLabel* l : labels)
        if (l->FocusControl() == c && !l->Caption().empty()) return l->Caption();
    const TCustomLabel* best = nullptr;
    for (TCustomLabel* l : labels) {
        if (l->Parent() != c->Parent() || !l->Visible() || l->Caption().empty()) continue;
        if (l->FocusControl()) continue;   // it names another control
        const int middle = l->Top() + l->Height() / 2;
        if (middle < c->Top() || middle >= c->Top() + c->Height()) continue;
        if (l->Left() + l->Width() > c->Left() + 2) continue;   // not on its left
        if (!best || l->Left() > best->Left()) best = l;
    }
    return best ? best->Caption() : std::string();
}

}  // namespace qzgui

namespace {

// An element the layer draws or lists inside a widget, with no object of
// its own and no children: a tool bar's button, an item of a list.
class QzAccessibleLeaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit QzAccessibleLeaf(QWidget* holder) : Holder(holder) {}
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Holder ? Holder->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return Holder ? QAccessible::queryAccessibleInterface(Holder) : nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QPointer<QWidget> Holder;
};

// ---- tool bars ------------------------------------------------------------------------------

bool Shows(const TToolButton* b)
{
    return b->Visible() && b->Style() != tbsSeparator && b->Style() != tbsDivider;
}

class QzAccessibleToolButton : public QzAccessibleLeaf {
public:
    QzAccessibleToolButton(TToolButton* b, QWidget* bar) : QzAccessibleLeaf(bar), B(b) {}
    TToolButton* Button() const { return B.Get(); }

    bool isValid() const override { return B && Holder; }

    QString text(QAccessible::Text t) const override
    {
        TToolButton* b = B.Get();
        if (!b) return {};
        const QString caption = Spoken(b->Caption()), hint = Spoken(GetShortHint(b->Hint()));
        const QString name = caption.isEmpty() ? hint : caption, more = Spoken(GetLongHint(b->Hint()));
        switch (t) {
        case QAccessible::Name: return name;
        case QAccessible::Description: return more == name ? QString() : more;
        default: return {};
        }
    }
    QRect rect() const override
    {
        TToolButton* b = B.Get();
        if (!b || !Holder) return {};
        const TPoint p = b->ClientToScreen(Point(0, 0));
        return QRect(p.X, p.Y, b->Width(), b->Height());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        TToolButton* b = B.Get();
        if (!b || !Holder) {
            s.invalid = true;
            return s;
        }
        s.disabled = !b->Enabled();
        s.invisible = !b->Visible() || !Holder->isVisible();
        s.offscreen = s.invisible;
        s.pressed = b->Down();
        if (b->Style() == tbsCheck) {
            s.checkable = true;
            s.checked = b->Down();
        }
        s.hasPopup = b->DropdownMenu() != nullptr;
        s.hotTracked = b->MouseInControl();
        return s;
    }

    QStringList actionNames() const override
    {
        TToolButton* b = B.Get();
        if (!b || !b->Enabled()) return {};
        QStringList names{pressAction()};
        if (b->DropdownMenu()) names << showMenuAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        TToolButton* b = B.Get();
        if (!b || !b->Enabled() || !Shows(b)) return;
        if (name == pressAction())
            Later(b, [](TControl* c) { static_cast<TToolButton*>(c)->Click(); });
        else if (name == showMenuAction())
            Later(b, [](TControl* c) { static_cast<TToolButton*>(c)->CheckMenuDropdown(); });
    }

private:
    TWeakRef<TToolButton> B;
};

// The interfaces of the buttons, made once each and kept by the toolkit's
// registry: a reader keeps asking for the same button.
std::map<const TToolButton*, QAccessible::Id>& ButtonIds()
{
    static std::map<const TToolButton*, QAccessible::Id> ids;
    return ids;
}

QAccessibleInterface* ButtonInterface(TToolButton* b, QWidget* bar)
{
    auto& ids = ButtonIds();
    // Buttons gone since give their interfaces back (a new button may
    // stand where a freed one stood).
    for (auto it = ids.begin(); it != ids.end();) {
        auto* known = dynamic_cast<QzAccessibleToolButton*>(QAccessible::accessibleInterface(it->second));
        if (!known || !known->Button()) {
            if (known) QAccessible::deleteAccessibleInterface(it->second);
            it = ids.erase(it);
        } else {
            ++it;
        }
    }
    auto it = ids.find(b);
    if (it != ids.end()) return QAccessible::accessibleInterface(it->second);
    auto* made = new QzAccessibleToolButton(b, bar);
    ids[b] = QAccessible::registerAccessibleInterface(made);
    return made;
}

class QzAccessibleToolBar : public QAccessibleWidget {
public:
    explicit QzAccessibleToolBar(QWidget* w) : QAccessibleWidget(w, QAccessible::ToolBar) {}

    std::vector<TToolButton*> Buttons() const
    {
        std::vector<TToolButton*> out;
        if (auto* bar = DynamicCast<TToolBar>(ControlOfWidget(widget())))
            for (int i = 0; i < bar->ButtonCount(); ++i)
                if (Shows(bar->Buttons(i))) out.push_back(bar->Buttons(i));
        return out;
    }
    int childCount() const override { return int(Buttons().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0) return nullptr;
        const auto buttons = Buttons();
        if (size_t(index) < buttons.size()) return ButtonInterface(buttons[size_t(index)], widget());
        return QAccessibleWidget::child(index - int(buttons.size()));
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        const auto buttons = Buttons();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (ButtonInterface(buttons[i], widget()) == c) return int(i);
        const int other = QAccessibleWidget::indexOfChild(c);
        return other < 0 ? -1 : other + int(buttons.size());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (TToolButton* b : Buttons()) {
            QAccessibleInterface* i = ButtonInterface(b, widget());
            if (i->rect().contains(x, y)) return i;
        }
        return QAccessibleWidget::childAt(x, y);
    }
};

// ---- labelled inputs ----------------------------------------------------------------------------

// Offsets a reader gives and gets count the toolkit's text units (UTF-16),
// as its own text interfaces do; the layer's edits count characters.
int UnitsToChars(const QString& s, int units)
{
    units = std::clamp(units, 0, int(s.size()));
    int chars = 0;
    for (int i = 0; i < units; ++i)
        if (!s[i].isLowSurrogate()) ++chars;
    return chars;
}
int CharsToUnits(const QString& s, int chars)
{
    int i = 0;
    for (int n = 0; i < s.size() && n < chars; ++n) i += s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    return i;
}

QComboBox* ComboOfList(QWidget* w);

// The list a combo box chooses from: a simple combo's, always shown under
// its edit, else the one it drops down.
QAbstractItemView* ListOf(QComboBox* cb)
{
    if (auto* simple = cb->findChild<QListView*>(QString(), Qt::FindDirectChildrenOnly)) return simple;
    return cb->view();
}

// An input named by its label; its value is what it shows: an edit's text
// (which a reader may change where the operator may type; a password's is
// not read out), a combo box's chosen item, a date picker's date. A combo
// box's list is its child.
class QzAccessibleLabelled : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    QzAccessibleLabelled(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override
    {
        TWinControl* c = ControlOfWidget(widget());
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
            if (!c) return {};
            // Without a label (a page number box in a tool bar), its hint names it.
            const std::string label = LabelOf(c);
            return Spoken(label.empty() ? GetShortHint(c->Hint()) : label);
        }
        if (t == QAccessible::Value) return HasText() ? Content() : QString();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        TWinControl* c = ControlOfWidget(widget());
        if (auto* e = DynamicCast<TCustomEdit>(c)) {
            s.editable = !e->ReadOnly();
            s.readOnly = e->ReadOnly();
            s.passwordEdit = e->PasswordChar() != 0;
            s.multiLine = DynamicCast<TCustomMemo>(c) != nullptr;
            s.focusable = e->Enabled();
            s.selectableText = !s.passwordEdit;
        } else if (auto* p = DynamicCast<TDateTimePicker>(c)) {
            s.editable = p->Enabled();
            s.selectableText = true;
        } else if (auto* cb = Combo()) {
            s.editable = cb->isEditable();
            s.expandable = true;
            s.expanded = cb->view() && cb->view()->isVisible();
            s.collapsed = !s.expanded;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && HasText()) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface && Typable()) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // A combo box's children: its list first, then its edit.
    int childCount() const override
    {
        if (QComboBox* cb = Combo()) return cb->lineEdit() ? 2 : 1;
        return QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        QComboBox* cb = Combo();
        if (!cb) return QAccessibleWidget::child(index);
        if (index == 0) return ListInterface(cb);
        if (index == 1 && cb->lineEdit()) return QAccessible::queryAccessibleInterface(cb->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        QComboBox* cb = Combo();
        if (!cb) return QAccessibleWidget::indexOfChild(c);
        if (!c) return -1;
        if (c->object() == ListOf(cb)) return 0;
        if (cb->lineEdit() && c->object() == cb->lineEdit()) return 1;
        return -1;
    }

    // A combo box opens its list.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (Combo()) names << showMenuAction() << pressAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        auto* cb = DynamicCast<TCustomComboBox>(ControlOfWidget(widget()));
        if (cb && (name == showMenuAction() || name == pressAction()))
            Later(cb, [](TControl* c) { static_cast<TCustomComboBox*>(c)->SetDroppedDown(true); });
        else
            QAccessibleWidget::doAction(name);
    }

    // ---- the text

    int characterCount() const override { return int(Content().size()); }
    QString text(int start, int end) const override
    {
        const QString s = Content();
        if (end < 0 || end > s.size()) end = int(s.size());
        start = std::clamp(start, 0, end);
        return s.mid(start, end - start);
    }
    int cursorPosition() const override
    {
        if (TCustomEdit* e = Edit()) return CharsToUnits(Content(), e->CaretIndex());
        if (QLineEdit* l = Line()) return l->cursorPosition();
        return 0;
    }
    void setCursorPosition(int position) override { setSelection(0, position, position); }
    int selectionCount() const override
    {
        if (TCustomEdit* e = Edit()) return e->SelAnchor() != e->CaretIndex() ? 1 : 0;
        if (QLineEdit* l = Line()) return l->hasSelectedText() ? 1 : 0;
        return 0;
    }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || selectionCount() == 0) return;
        if (TCustomEdit* e = Edit()) {
            const QString s = Content();
            *start = CharsToUnits(s, std::min(e->SelAnchor(), e->CaretIndex()));
            *end = CharsToUnits(s, std::max(e->SelAnchor(), e->CaretIndex()));
        } else if (QLineEdit* l = Line()) {
            *start = l->selectionStart();
            *end = l->selectionEnd();
        }
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0) return;
        setSelection(0, cursorPosition(), cursorPosition());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0) return;
        const QString s = Content();
        if (TCustomEdit* e = Edit()) {
            e->Perform(EM_SETSEL, WPARAM(UnitsToChars(s, start)), LPARAM(UnitsToChars(s, end)));
        } else if (QLineEdit* l = Line()) {
            start = std::clamp(start, 0, int(l->text().size()));
            end = std::clamp(end, 0, int(l->text().size()));
            l->setSelection(start, end - start);
        }
    }
    QRect characterRect(int offset) const override
    {
        TCustomEdit* e = Edit();
        const QString s = Content();
        if (!e || offset < 0 || offset >= s.size()) return {};
        const int i = UnitsToChars(s, offset);
        const LRESULT at = e->Perform(EM_POSFROMCHAR, WPARAM(i));
        if (at == -1) return {};
        const TPoint p = Point(GET_X_LPARAM(at), GET_Y_LPARAM(at));
        const QFontMetrics fm(MakeQFont(e->Font()));
        int width = fm.horizontalAdvance(s.mid(offset, s[offset].isHighSurrogate() ? 2 : 1));
        const LRESULT next = e->Perform(EM_POSFROMCHAR, WPARAM(i + 1));
        if (next != -1 && GET_Y_LPARAM(next) == p.Y && GET_X_LPARAM(next) > p.X) width = GET_X_LPARAM(next) - p.X;
        const TPoint screen = e->ClientToScreen(p);
        return QRect(screen.X, screen.Y, width, fm.height());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        TCustomEdit* e = Edit();
        if (!e) return -1;
        const TPoint p = e->ScreenToClient(TP(point));
        if (!PtInRect(e->ClientRect(), p)) return -1;
        const LRESULT at = e->Perform(EM_CHARFROMPOS, 0, LPARAM(MAKELPARAM(p.X, p.Y)));
        return CharsToUnits(Content(), int(LOWORD(at)));
    }
    void scrollToSubstring(int start, int end) override
    {
        // As the toolkit's own edits do: the caret passes the end, then
        // rests at the start, so both are brought into view.
        setSelection(0, end, end);
        setSelection(0, start, start);
        if (TCustomEdit* e = Edit()) e->Perform(EM_SCROLLCARET);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = std::clamp(offset, 0, characterCount());
        return {};
    }

    // ---- changing the text: as the operator would type and delete

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        TCustomEdit* e = Edit();
        if (!e || !Typable()) return;
        setSelection(0, start, end);
        if (start != end) e->Perform(WM_CLEAR);
        TWeakRef<TCustomEdit> alive(e);
        for (QChar ch : text) {
            if (!alive.Get()) return;
            e->Perform(WM_CHAR, WPARAM(ch.unicode()));
        }
    }

private:
    QComboBox* Combo() const { return qobject_cast<QComboBox*>(widget()); }
    TCustomEdit* Edit() const { return DynamicCast<TCustomEdit>(ControlOfWidget(widget())); }
    // The line a combo box or a date picker edits in.
    QLineEdit* Line() const
    {
        if (QComboBox* cb = Combo()) return cb->lineEdit();
        return widget()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
    bool HasText() const
    {
        TCustomEdit* e = Edit();
        return !e || e->PasswordChar() == 0;
    }
    bool Typable() const
    {
        TCustomEdit* e = Edit();
        return e && e->PasswordChar() == 0 && !e->ReadOnly() && e->Enabled();
    }
    QString Content() const
    {
        TWinControl* c = ControlOfWidget(widget());
        if (auto* e = DynamicCast<TCustomEdit>(c)) return e->PasswordChar() ? QString() : QS(e->GetText());
        if (QComboBox* cb = Combo()) return cb->lineEdit() ? cb->lineEdit()->text() : cb->currentText();
        if (auto* p = DynamicCast<TDateTimePicker>(c)) {
            auto* spin = qobject_cast<QAbstractSpinBox*>(widget());
            return p->ShowCheckbox() && !p->Checked() ? QString() : spin ? spin->text() : QString();
        }
        return {};
    }
    static QAccessibleInterface* ListInterface(QComboBox* cb);
};

// ---- a combo box's list ---------------------------------------------------------------------

class QzAccessibleComboList;

// An item of a combo box's list: its text names it; pressed, it is chosen
// as a click on it chooses it.
class QzAccessibleComboItem : public QzAccessibleLeaf {
public:
    QzAccessibleComboItem(QAbstractItemView* view, int row) : QzAccessibleLeaf(view), Row(row) {}

    bool isValid() const override
    {
        QAbstractItemView* v = View();
        return v && v->model() && Row < v->model()->rowCount() && ComboOfList(v);
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return {};
        return Index().data(Qt::DisplayRole).toString();
    }
    QRect rect() const override
    {
        QAbstractItemView* v = View();
        if (!isValid() || !v->isVisible()) return {};
        const QRect r = v->visualRect(Index());
        return QRect(v->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        QAbstractItemView* v = View();
        QComboBox* cb = ComboOfList(v);
        s.selectable = true;
        s.selected = cb->currentIndex() == Row;
        s.focusable = true;
        s.focused = v->isVisible() && v->currentIndex().row() == Row;
        s.invisible = !v->isVisible();
        s.offscreen = s.invisible || !v->viewport()->rect().intersects(v->visualRect(Index()));
        s.disabled = !cb->isEnabled();
        return s;
    }
    QStringList actionNames() const override
    {
        if (!isValid() || !ComboOfList(View())->isEnabled()) return {};
        return {pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || actionNames().isEmpty()) return;
        QComboBox* cb = ComboOfList(View());
        TWinControl* c = ControlOfWidget(cb);
        if (!c) return;
        const int row = Row;
        QPointer<QComboBox> combo(cb);
        // A click in the open list closes it, then the item is chosen, with
        // the notices the operator's choice gives.
        Later(c, [combo, row](TControl*) {
            if (!combo || row >= combo->count()) return;
            combo->hidePopup();
            if (combo) combo->setCurrentIndex(row);
        });
    }

private:
    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(Holder.data()); }
    QModelIndex Index() const { return View()->model()->index(Row, ComboOfList(View())->modelColumn()); }
    int Row;
};

// The list: its items are the combo box's, each an interface of its own
// made once and kept while the list lives.
class QzAccessibleComboList : public QAccessibleWidget {
public:
    explicit QzAccessibleComboList(QWidget* w) : QAccessibleWidget(w, QAccessible::List) {}
    ~QzAccessibleComboList() override
    {
        for (QAccessible::Id id : Items)
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }
    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(widget()); }

    QAccessibleInterface* parent() const override
    {
        QComboBox* cb = ComboOfList(widget());
        return cb ? QAccessible::queryAccessibleInterface(cb) : QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QComboBox* cb = ComboOfList(widget());
            if (QAccessibleInterface* i = cb ? QAccessible::queryAccessibleInterface(cb) : nullptr)
                return i->text(QAccessible::Name);
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override
    {
        QAbstractItemView* v = View();
        return v && v->model() ? v->model()->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) return nullptr;
        while (int(Items.size()) <= index)
            Items.push_back(QAccessible::registerAccessibleInterface(new QzAccessibleComboItem(View(), int(Items.size()))));
        return QAccessible::accessibleInterface(Items[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        for (size_t i = 0; i < Items.size() && int(i) < childCount(); ++i)
            if (QAccessible::accessibleInterface(Items[i]) == c) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAbstractItemView* v = View();
        if (!v || !v->isVisible()) return nullptr;
        const QModelIndex i = v->indexAt(v->viewport()->mapFromGlobal(QPoint(x, y)));
        return i.isValid() ? child(i.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        QAbstractItemView* v = View();
        return v && v->isVisible() && v->currentIndex().isValid() ? child(v->currentIndex().row()) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> Items;
};

QAccessibleInterface* QzAccessibleLabelled::ListInterface(QComboBox* cb)
{
    QAbstractItemView* list = ListOf(cb);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(list);
    // One the toolkit made before the list was the combo box's (while it
    // built its drop-down) gives way to the layer's.
    if (i && !dynamic_cast<QzAccessibleComboList*>(i)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
        i = QAccessible::queryAccessibleInterface(list);
    }
    return i;
}

// The combo box of the layer's a list belongs to (null: none): a simple
// combo's list is its child, a drop-down one's lies in the popup window the
// combo box made. (The list is not asked for here: asking would make one
// while the toolkit may be making it.)
QComboBox* ComboOfList(QWidget* w)
{
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view || !view->parentWidget()) return nullptr;
    QWidget* up = view->parentWidget();
    auto* cb = qobject_cast<QComboBox*>(up);
    if (cb && !qobject_cast<QListView*>(view)) return nullptr;
    if (!cb && up->isWindow()) cb = qobject_cast<QComboBox*>(up->parentWidget());
    if (!cb) return nullptr;
    TWinControl* c = ControlOfWidget(cb);
    return c && c->Widget() == cb ? cb : nullptr;
}

// The interface of the window of a control, when the layer has one of its own for it.
QAccessibleInterface* OwnInterface(TWinControl* c, QWidget* w)
{
    if (DynamicCast<TToolBar>(c)) return new QzAccessibleToolBar(w);
    if (DynamicCast<TCustomEdit>(c)) return new QzAccessibleLabelled(w, QAccessible::EditableText);
    if (DynamicCast<TCustomComboBox>(c) && qobject_cast<QComboBox*>(w))
        return new QzAccessibleLabelled(w, QAccessible::ComboBox);
    if (DynamicCast<TDateTimePicker>(c) && qobject_cast<QAbstractSpinBox*>(w))
        return new QzAccessibleLabelled(w, QAccessible::SpinBox);
    return nullptr;
}

bool HasOwnInterface(TWinControl* c, QWidget* w)
{
    return DynamicCast<TToolBar>(c) || DynamicCast<TCustomEdit>(c) ||
           (DynamicCast<TCustomComboBox>(c) && qobject_cast<QComboBox*>(w)) ||
           (DynamicCast<TDateTimePicker>(c) && qobject_cast<QAbstractSpinBox*>(w));
}

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    if (ComboOfList(w)) return new QzAccessibleComboList(w);
    TWinControl* c = ControlOfWidget(w);
    // The window of the control itself, not a part the toolkit made inside it.
    if (!c || c->Widget() != w) return nullptr;
    return OwnInterface(c, w);
}

}  // namespace

namespace qzgui {
// The toolkit asks for a widget's interface while it builds the widget,
// before the layer knows it as a control's window; an interface made then
// is the toolkit's own. Once the window is the control's, one of the
// layer's own takes its place.
void NoteAccessibleWindow(TWinControl* c, QWidget* w)
{
    if (!HasOwnInterface(c, w)) return;
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(w);
    if (cached && !dynamic_cast<QzAccessibleToolBar*>(cached) && !dynamic_cast<QzAccessibleLabelled*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

void InstallAccessibility()
{
    static bool done = false;
    if (done) return;
    done = true;
    QAccessible::installFactory(Factory);
}
}  // namespace qzgui
