/*
 * Checks a form's keyboard use by sending real key presses and reading back where the focus goes.
 * KeyboardFields lists the fields Tab should reach. FocusedField maps the widget holding the focus
 * back to one of those fields. WalkTabs presses Tab round the form and then Shift+Tab back,
 * recording the fields it visits and its faults. CheckLabelAccelerators presses each label's
 * Alt+letter. KeyboardFaults runs all of these, repeats them on every other page of each page
 * control, and tests Esc on modal forms. All of this moves the focus and changes pages, so the
 * form must be shown and events processed.
 */
#include "TabWalk.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "GuiTesting.h"
#include "StdCtrls.h"
#include "QzGuiPrivate.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cctype>

namespace GuiTest {

namespace {

// Walks the whole class chain and matches part of each class name, so a class whose name contains
// "Grid", or any subclass of one, matches "Grid".
bool ClassNamed(const TObject* o, const char* part)
{
    for (TClass k = o->ClassType(); k; k = k->Parent)
        if (k->Name.find(part) != std::string::npos) return true;
    return false;
}

// Holders of tabs: the tabs take the focus and the controls of the page
// shown are fields of their own.
bool HoldsTabs(const TWinControl* c) { return c->InheritsFrom(TCustomTabControl::StaticClass()); }

// Bars, scroll bars and the like take no typing.
bool TakesNoInput(const TWinControl* c)
{
    for (const char* part : {"ToolBar", "StatusBar", "ScrollBar", "ProgressBar", "Splitter", "SizeGrip", "CoolBar", "UpDown"})
        if (ClassNamed(c, part)) return true;
    return false;
}

// A field that is one stop as a whole, whatever it holds.
bool WholeField(const TWinControl* c)
{
    // The order of the tests matters. Tab holders, bars and notebooks are never whole. Any control
    // that cannot hold children is whole. Among holders, only grids, radio groups and button
    // groups are whole.
    if (HoldsTabs(c) || TakesNoInput(c) || ClassNamed(c, "Notebook")) return false;
    if (!c->ControlStyle().Contains(csAcceptsControls)) return true;
    return ClassNamed(c, "Grid") || ClassNamed(c, "RadioGroup") || ClassNamed(c, "ButtonGroup");
}

bool Shown(TCustomForm* f, const TWinControl* c)
{
    // Every ancestor below the form must be visible and enabled; Showing then covers the form
    // itself and the window state.
    for (const TControl* p = c; p && p != f; p = p->Parent())
        if (!p->Visible() || !p->Enabled()) return false;
    return c->Showing();
}

TRect OnForm(TCustomForm* f, const TControl* c);

// Whether a windowed sibling in front of c, or of a control holding it,
// hides it whole.
bool Covered(TCustomForm* f, const TControl* c)
{
    // A sibling later in the parent's Controls list counts as in front. Only a visible windowed
    // sibling whose rectangle contains all of x counts; a partial overlap does not. Each level
    // from c up to the form is checked.
    for (const TControl* x = c; x && x != f; x = x->Parent()) {
        const TWinControl* p = x->Parent();
        if (!p) break;
        const TRect rx = OnForm(f, x);
        bool inFront = false;
        for (int i = 0; i < p->ControlCount(); ++i) {
            const TControl* s = p->Controls(i);
            if (s == x) {
                inFront = true;
                continue;
            }
            if (!inFront || !s->Visible() || !dynamic_cast<const TWinControl*>(s)) continue;
            const TRect rs = OnForm(f, s);
            if (rs.Left <= rx.Left && rs.Top <= rx.Top && rs.Right >= rx.Right && rs.Bottom >= rx.Bottom) return true;
        }
    }
    return false;
}

// Radio buttons side by side are one field: the one chosen, else the
// first of them; the others are reached by the arrows.
bool OtherRadio(TCustomForm* f, TWinControl* c)
{
    // Counts as the same group only radio buttons with the same parent that are shown and have
    // TabStop. With A, B and C in tab order and none checked, A is the stop and B and C are
    // skipped; if B is checked, B is the stop.
    auto* radio = DynamicCast<TRadioButton>(c);
    if (!radio || !c->Parent()) return false;
    std::vector<TWinControl*> order;
    c->Parent()->GetTabOrderList(order);
    TWinControl* stop = nullptr;
    for (TWinControl* w : order) {
        auto* r = DynamicCast<TRadioButton>(w);
        if (!r || r->Parent() != c->Parent() || !Shown(f, r) || !r->TabStop()) continue;
        if (r->Checked()) {
            stop = r;
            break;
        }
        if (!stop) stop = r;
    }
    return stop && stop != c;
}

void Collect(TCustomForm* f, TWinControl* parent, std::vector<TWinControl*>& out)
{
    // Depth first, in Controls order rather than tab order. Whole fields are added without their
    // children. Tab holders are added and also searched. Other holders are only searched.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* c = DynamicCast<TWinControl>(parent->Controls(i));
        if (!c || !Shown(f, c) || Covered(f, c) || OtherRadio(f, c)) continue;
        if (WholeField(c)) {
            out.push_back(c);
            continue;
        }
        if (HoldsTabs(c)) out.push_back(c);
        Collect(f, c, out);
    }
}

TRect OnForm(TCustomForm* f, const TControl* c)
{
    // The rectangle is in the form's client coordinates, with its origin at c's client origin.
    const TPoint p = f->ScreenToClient(c->ClientToScreen(Point(0, 0)));
    return Rect(p.X, p.Y, p.X + c->Width(), p.Y + c->Height());
}

// The child of the nearest parent a and b share that holds a, and the one
// that holds b; nil when one holds the other.
std::pair<const TControl*, const TControl*> Siblings(const TControl* a, const TControl* b)
{
    // Takes the first pair of ancestors, one of a and one of b, that share a parent. When the pair
    // is a single control, one of a and b holds the other, and both results are null.
    for (const TControl* x = a; x; x = x->Parent())
        for (const TControl* y = b; y; y = y->Parent())
            if (x->Parent() && x->Parent() == y->Parent()) return {x == y ? nullptr : x, x == y ? nullptr : y};
    return {nullptr, nullptr};
}

// Whether going from a to b goes against the reading order: up to a row
// that starts no new column right of a, or back to the left within a row.
bool AgainstReading(TCustomForm* f, const TControl* a, const TControl* b)
{
    auto [sa, sb] = Siblings(a, b);
    if (!sa || !sb) return false;
    const TRect ra = OnForm(f, sa), rb = OnForm(f, sb);
    // With 4 px slack: a at (10,50)-(110,70) and b at (10,10)-(110,30) puts b above (30 <= 54) but
    // not in a new column (10 < 106), so it counts as against. The same b at Left 120 counts as a
    // new column and is allowed.
    constexpr int slack = 4;
    const bool above = rb.Bottom <= ra.Top + slack;
    const bool newColumn = rb.Left >= ra.Right - slack;
    const bool sameRow = rb.Top < ra.Bottom - slack && ra.Top < rb.Bottom - slack;
    const bool leftOf = rb.Right <= ra.Left + slack;
    return (above && !newColumn) || (sameRow && leftOf);
}

// One step of the walk: Tab, and Ctrl+Tab out of a grid that keeps Tab
// for its cells. The field reached.
TWinControl* Step(TCustomForm* f, TWinControl* from, bool back, bool& stuck)
{
    const TShiftState shift = back ? TShiftState{ssShift} : TShiftState{};
    KeyPress(VK_TAB, shift);
    TWinControl* at = FocusedField(f);
    // Ctrl+Tab is tried only when Tab left the focus on a grid. If the focus is still on from
    // after that, the step is stuck.
    if (at == from && from && ClassNamed(from, "Grid")) {
        KeyPress(VK_TAB, shift + TShiftState{ssCtrl});
        at = FocusedField(f);
    }
    stuck = at == from;
    return at;
}

// The accelerator of a caption, upper case; 0 when it has none.
char Accelerator(const std::string& caption)
{
    // "&&" is a literal ampersand and is skipped, and a final '&' is ignored. "Sa&ve" gives 'V';
    // "A && B" gives 0.
    for (size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] != '&') return char(std::toupper(static_cast<unsigned char>(caption[i + 1])));
            ++i;
        }
    return 0;
}

} // namespace

std::vector<TWinControl*> KeyboardFields(TCustomForm* f)
{
    std::vector<TWinControl*> out;
    Collect(f, f, out);
    return out;
}

TWinControl* FieldOf(TCustomForm* f, TWinControl* focused)
{
    // The outermost whole field holding it, else the control itself.
    TWinControl* field = focused;
    // The loop runs right up to the form, so the outermost whole field wins; a cell editor inside
    // a grid maps to the grid. A tab holder counts only when it has the focus itself.
    for (TWinControl* c = focused; c && c != f; c = c->Parent())
        if (WholeField(c) || (c == focused && HoldsTabs(c))) field = c;
    return field;
}

TWinControl* FocusedField(TCustomForm* f)
{
    // The control of the widget with the keyboard focus, when it is on f.
    TControl* c = nullptr;
    // Climbs from the widget with the focus until a widget belongs to a control. The result is
    // null when the focus is on nothing, on a widget with no control, or on another form.
    for (QWidget* w = QApplication::focusWidget(); w && !c; w = w->parentWidget()) c = qzgui::ControlOfWidget(w);
    auto* focused = DynamicCast<TWinControl>(c);
    if (!focused || GetParentForm(focused) != f) return nullptr;
    return FieldOf(f, focused);
}

std::string Describe(TCustomForm* f, TWinControl* c)
{
    // The name tried first wins, in this order: Name, a button's caption, the label to its left,
    // the caption, and then the position.
    if (!c) return "nothing";
    std::string what = c->ClassName();
    if (!c->Name().empty()) return what + " " + c->Name();
    if (DynamicCast<TButtonControl>(c) && !c->Caption().empty()) return what + " '" + c->Caption() + "'";
    // The label left of it on its row names it.
    const TRect rc = OnForm(f, c);
    const TCustomLabel* best = nullptr;
    if (TWinControl* p = c->Parent())
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* l = DynamicCast<TCustomLabel>(p->Controls(i));
            if (!l || !l->Visible()) continue;
            const TRect rl = OnForm(f, l);
            // A label qualifies when it ends at or before the control's left edge and overlaps the
            // control vertically; the rightmost such sibling label is chosen.
            if (rl.Right > rc.Left || rl.Bottom <= rc.Top || rl.Top >= rc.Bottom) continue;
            if (!best || rl.Left > OnForm(f, best).Left) best = l;
        }
    if (best) return what + " \"" + best->Caption() + "\"";
    if (!c->Caption().empty()) return what + " '" + c->Caption() + "'";
    return what + " at " + std::to_string(rc.Left) + "," + std::to_string(rc.Top);
}

std::string TTabWalk::Order() const
{
    std::string s;
    for (TWinControl* c : Visited) {
        if (!s.empty()) s += " > ";
        TCustomForm* f = GetParentForm(c);
        s += f ? Describe(f, c) : c->ClassName();
    }
    return s;
}

TTabWalk WalkTabs(TCustomForm* f, int limit)
{
    TTabWalk w;
    // Runs pending events first, so the focus the form set is in place before FocusedField reads
    // it.
    ProcessEvents();
    const std::vector<TWinControl*> fields = KeyboardFields(f);
    TWinControl* first = FocusedField(f);
    if (!first) {
        if (!fields.empty()) w.Faults.push_back("no field has the focus");
        return w;
    }
    // Where the tab order starts: the one step back up the window, from the
    // last field to this one, is the walk going round.
    TWinControl* start = f->FindNextControl(nullptr, true, true, false);
    start = start ? FieldOf(f, start) : nullptr;
    if (start)
        for (TWinControl* c : fields)
            if (c != start && AgainstReading(f, start, c)) {
                w.Faults.push_back("Tab starts at " + Describe(f, start) + ", after " + Describe(f, c) +
                                   " in the reading order");
                break;
            }
    w.Visited.push_back(first);
    bool cameBack = false;
    // At most limit Tab presses. The walk stops when it returns to first, gets stuck, loses the
    // focus, or revisits a field.
    for (int i = 0; i < limit; ++i) {
        TWinControl* from = w.Visited.back();
        bool stuck = false;
        TWinControl* at = Step(f, from, false, stuck);
        // A form with one field keeps the focus on Tab; that counts as a full round, not as stuck.
        if (stuck && from == first && fields.size() == 1) {
            cameBack = true;   // the window's one field
            break;
        }
        if (stuck) {
            w.Faults.push_back("Tab stays in " + Describe(f, from));
            break;
        }
        if (!at) {
            w.Faults.push_back("Tab from " + Describe(f, from) + " leaves no field focused");
            break;
        }
        // The step into start is the wrap from the last field, so it is not held against the
        // reading order.
        if (at != start && AgainstReading(f, from, at))
            w.Faults.push_back("Tab jumps against the reading order from " + Describe(f, from) + " to " +
                               Describe(f, at));
        if (at == first) {
            cameBack = true;
            break;
        }
        // A field seen before, reached without going through first, means the Tab cycle leaves
        // first out.
        if (std::find(w.Visited.begin(), w.Visited.end(), at) != w.Visited.end()) {
            w.Faults.push_back("Tab goes round again at " + Describe(f, at) + " without coming back to " +
                               Describe(f, first));
            break;
        }
        if (Covered(f, at)) w.Faults.push_back("Tab reaches " + Describe(f, at) + " out of sight");
        w.Visited.push_back(at);
    }
    // Added only when no other fault explains why the walk stopped, as when limit ran out.
    if (!cameBack && w.Faults.empty()) w.Faults.push_back("Tab never comes back to " + Describe(f, first));
    for (TWinControl* c : fields)
        if (std::find(w.Visited.begin(), w.Visited.end(), c) == w.Visited.end())
            w.Faults.push_back("Tab never reaches " + Describe(f, c));
    // Shift+Tab is checked only after a full round has come back to first.
    if (!cameBack) return w;
    // Back with Shift+Tab, the same fields in the reverse order.
    const size_t n = w.Visited.size();
    // With Visited = [A, B, C] and the focus back on A, the steps expect C, B and then A, so the
    // last step closes the circle.
    for (size_t k = 1; k <= n && n > 1; ++k) {
        TWinControl* expected = w.Visited[(n - k) % n];
        TWinControl* from = FocusedField(f);
        bool stuck = false;
        TWinControl* at = Step(f, from, true, stuck);
        if (at != expected) {
            w.Faults.push_back("Shift+Tab from " + Describe(f, from) + " goes to " + Describe(f, at) + ", not back to " +
                               Describe(f, expected));
            break;
        }
    }
    return w;
}

std::vector<std::string> CheckLabelAccelerators(TCustomForm* f)
{
    std::vector<std::string> faults;
    std::vector<TCustomLabel*> labels;
    std::vector<TWinControl*> holders{f};
    // Breadth first: holders grows while it is read. Hidden controls are skipped together with all
    // of their children.
    for (size_t h = 0; h < holders.size(); ++h)
        for (int i = 0; i < holders[h]->ControlCount(); ++i) {
            TControl* c = holders[h]->Controls(i);
            if (!c->Visible()) continue;
            if (auto* l = DynamicCast<TCustomLabel>(c)) labels.push_back(l);
            if (auto* w = DynamicCast<TWinControl>(c)) holders.push_back(w);
        }
    const std::vector<TWinControl*> fields = KeyboardFields(f);
    for (TCustomLabel* l : labels) {
        // A label with ShowAccelChar off has no accelerator.
        const char key = l->ShowAccelChar() ? Accelerator(l->Caption()) : 0;
        if (!key || !l->Showing()) continue;
        TWinControl* target = l->FocusControl();
        if (!target) {
            faults.push_back("label \"" + l->Caption() + "\" has an accelerator but no field to take the keyboard to");
            continue;
        }
        const TWinControl* want = FieldOf(f, target);
        // Start from another field, so the press has to move the focus.
        for (TWinControl* c : fields)
            if (c != want && !DynamicCast<TCustomMemo>(c)) {
                c->SetFocus();
                break;
            }
        ProcessEvents();
        // Sends the key with Alt held and its lower-case letter as the text.
        KeyDown(key, {ssAlt}, std::string(1, char(std::tolower(static_cast<unsigned char>(key)))));
        KeyUp(key, {ssAlt});
        ProcessEvents();
        TWinControl* at = FocusedField(f);
        if (at != want)
            faults.push_back("Alt+" + std::string(1, key) + " of label \"" + l->Caption() + "\" goes to " +
                             Describe(f, at) + ", not to " + Describe(f, const_cast<TWinControl*>(want)));
    }
    return faults;
}

std::vector<std::string> KeyboardFaults(TCustomForm* f, bool readingOrder)
{
    std::vector<std::string> faults;
    const TTabWalk walk = WalkTabs(f);
    // When readingOrder is false, reading-order faults are dropped. The walk order is added once
    // when any fault is left.
    for (const std::string& l : walk.Faults)
        if (readingOrder || l.find("reading order") == std::string::npos) faults.push_back(l);
    if (!faults.empty()) faults.push_back("the walk: " + walk.Order());
    for (const std::string& l : CheckLabelAccelerators(f)) faults.push_back(l);
    // The other pages of each page control, turned to by Ctrl+Tab on its tabs.
    for (TWinControl* c : KeyboardFields(f)) {
        auto* pages = DynamicCast<TPageControl>(c);
        if (!pages || !pages->ActivePage()) continue;
        int tabs = 0;
        // Counts only the visible tabs, since each TabVisible adds 1 or 0.
        for (int i = 0; i < pages->PageCount(); ++i) tabs += pages->Pages(i)->TabVisible();
        const int start = pages->ActivePageIndex();
        // Makes tabs - 1 presses, so each other visible tab is reached once if Ctrl+Tab goes to
        // the next one. With 3 tabs starting on page 0, the presses reach pages 1 and 2. The page
        // shown at the start is restored afterwards.
        for (int k = 1; k < tabs; ++k) {
            pages->SetFocus();
            ProcessEvents();
            const int before = pages->ActivePageIndex();
            KeyPress(VK_TAB, {ssCtrl});
            if (pages->ActivePageIndex() == before) {
                faults.push_back("Ctrl+Tab does not turn the page of " + Describe(f, pages));
                break;
            }
            const std::string on = "on page \"" + pages->ActivePage()->Caption() + "\": ";
            const TTabWalk page = WalkTabs(f);
            for (const std::string& l : page.Faults)
                if (readingOrder || l.find("reading order") == std::string::npos) faults.push_back(on + l);
            if (!page.Faults.empty()) faults.push_back(on + "the walk: " + page.Order());
            for (const std::string& l : CheckLabelAccelerators(f)) faults.push_back(on + l);
        }
        pages->SetActivePageIndex(start);
    }
    // Esc is checked only on a modal form whose walk found a field. When several buttons qualify,
    // the last one in component order is used.
    if (!f->FormState().Contains(fsModal) || walk.Visited.empty()) return faults;
    TButton* cancel = nullptr;
    for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto* b = DynamicCast<TButton>(f->Components(i)); b && b->Cancel() && b->Showing() && b->Enabled())
            cancel = b;
    if (!cancel || cancel->ModalResult() == mrNone) return faults;
    walk.Visited.front()->SetFocus();
    ProcessEvents();
    // Esc is pressed with the focus on the first field the walk visited. It must leave the form
    // with the button's ModalResult.
    KeyPress(VK_ESCAPE);
    if (f->ModalResult() != cancel->ModalResult())
        faults.push_back("Esc does not do what " + Describe(f, cancel) + " says");
    return faults;
}

// Puts each fault on its own indented line, each line starting with a newline; no faults gives an
// empty string.
std::string Lines(const std::vector<std::string>& faults)
{
    std::string s;
    for (const std::string& l : faults) s += "\n  " + l;
    return s;
}

} // namespace GuiTest
