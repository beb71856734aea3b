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
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using namespace qzgui;

namespace {

QString QS(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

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

// ---- tool bars ------------------------------------------------------------------------------

bool Shows(const TToolButton* b)
{
    return b->Visible() && b->Style() != tbsSeparator && b->Style() != tbsDivider;
}

class QzAccessibleToolButton : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QzAccessibleToolButton(TToolButton* b, QWidget* bar) : B(b), Bar(bar) {}
    TToolButton* Button() const { return B.Get(); }

    bool isValid() const override { return B && Bar; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Bar ? Bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return Bar ? QAccessible::queryAccessibleInterface(Bar) : nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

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
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        TToolButton* b = B.Get();
        if (!b || !Bar) return {};
        const TPoint p = b->ClientToScreen(Point(0, 0));
        return QRect(p.X, p.Y, b->Width(), b->Height());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        TToolButton* b = B.Get();
        if (!b || !Bar) {
            s.invalid = true;
            return s;
        }
        s.disabled = !b->Enabled();
        s.invisible = !b->Visible() || !Bar->isVisible();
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
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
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
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TWeakRef<TToolButton> B;
    QPointer<QWidget> Bar;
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

// An input named by its label; its value is what it shows.
class QzAccessibleLabelled : public QAccessibleWidget {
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
        if (t == QAccessible::Value) return Value(c);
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
        } else if (auto* p = DynamicCast<TDateTimePicker>(c)) {
            s.editable = p->Enabled();
        } else if (auto* cb = qobject_cast<QComboBox*>(widget())) {
            s.editable = cb->isEditable();
            s.expandable = true;
            s.expanded = cb->view() && cb->view()->isVisible();
            s.collapsed = !s.expanded;
        }
        return s;
    }
    // A combo box opens its list.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QComboBox*>(widget())) names << showMenuAction() << pressAction();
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

private:
    QString Value(TWinControl* c) const
    {
        if (auto* e = DynamicCast<TCustomEdit>(c)) return e->PasswordChar() ? QString() : QS(e->GetText());
        if (auto* cb = qobject_cast<QComboBox*>(widget())) return cb->currentText();
        if (auto* p = DynamicCast<TDateTimePicker>(c)) {
            auto* spin = qobject_cast<QAbstractSpinBox*>(widget());
            return p->ShowCheckbox() && !p->Checked() ? QString() : spin ? spin->text() : QString();
        }
        return {};
    }
};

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
