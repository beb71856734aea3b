// Objects of dialog pages: the base of the controls they hold, which wraps
// a platform control, and the page's own window.
#include "frxClass.h"
#include "frxDialogForm.h"
#include "frxUtils.h"

#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "TypInfo.h"

#include <cmath>

namespace {

// Rounds to the nearest integer using the current rounding mode, which by default sends ties to
// the even neighbour, so 2.5 gives 2. NaN and infinities give 0. Results are clamped to ±1e9 so
// the int conversion cannot overflow; 3e9, for example, gives 1000000000.
int RoundI(double v)
{
    if (!std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);
    if (r > 1e9) return 1000000000;
    if (r < -1e9) return -1000000000;
    return int(r);
}

// Controls of objects that stand on no dialog page need some window as
// their parent while they are sized and painted; one hidden form serves
// them all.
TForm* GHiddenParent = nullptr;

// The form is created on first use with no owner and is shared by every control that has no page
// to stand on. It lives until frxClass::Finalize deletes it.
TForm* HiddenParent()
{
    if (!GHiddenParent) {
        GHiddenParent = new TForm(nullptr);
        GHiddenParent->SetName("frxHiddenParentForm");
    }
    return GHiddenParent;
}

bool IsScriptEventType(PPropInfo p)
{
    // Matches string-kind properties whose type name starts with "Tfrx" and ends with "Event". A
    // size of at least 9 covers both affixes, so the compare at size - 5 stays in range.
    const std::string& t = p->TypeName;
    return (p->Kind == tkString || p->Kind == tkLString) && t.size() >= 9 && t.compare(0, 4, "Tfrx") == 0 &&
           t.compare(t.size() - 5, 5, "Event") == 0;
}

}  // namespace

// ---- dialog control ---------------------------------------------------------------------

TfrxDialogControl::TfrxDialogControl(TComponent* owner) : TfrxReportComponent(owner) {}

TfrxDialogControl::~TfrxDialogControl()
{
    // The control goes first, while the parent window still knows it.
    FControl.reset();
}

void TfrxDialogControl::InitControl(TControl* control)
{
    // Takes ownership, so replacing an earlier control destroys it. A null control leaves only the
    // component's own state, which the setters below keep updating.
    FControl.reset(control);
    if (!control) return;
    // The parent is set first, so the bounds, visibility and font below apply to the control
    // inside the window that will show it.
    ApplyParent();
    control->SetBounds(RoundI(Left()), RoundI(Top()), RoundI(Width()), RoundI(Height()));
    control->SetVisible(Visible());
    control->SetEnabled(FEnabled);
    ApplyFont();
}

void TfrxDialogControl::SetLeft(double v)
{
    TfrxReportComponent::SetLeft(v);
    // Left() is read back after the base setter, so the control gets the value the component
    // actually stored rather than the raw argument.
    if (FControl) FControl->SetLeft(RoundI(Left()));
}

void TfrxDialogControl::SetTop(double v)
{
    TfrxReportComponent::SetTop(v);
    if (FControl) FControl->SetTop(RoundI(Top()));
}

void TfrxDialogControl::SetWidth(double v)
{
    TfrxReportComponent::SetWidth(v);
    if (FControl) FControl->SetWidth(RoundI(Width()));
}

void TfrxDialogControl::SetHeight(double v)
{
    TfrxReportComponent::SetHeight(v);
    if (FControl) FControl->SetHeight(RoundI(Height()));
}

void TfrxDialogControl::SetVisible(bool v)
{
    TfrxReportComponent::SetVisible(v);
    if (FControl) FControl->SetVisible(v);
}

// Without a control, FEnabled holds the state; with one, the control's own answer wins.
bool TfrxDialogControl::Enabled() const { return FControl ? FControl->Enabled() : FEnabled; }

void TfrxDialogControl::SetEnabled(bool v)
{
    // FEnabled is kept even while a control exists, so a control assigned later by InitControl
    // starts with this state.
    FEnabled = v;
    if (FControl) FControl->SetEnabled(v);
}

void TfrxDialogControl::SetParentFont(bool value)
{
    TfrxReportComponent::SetParentFont(value);
    ApplyFont();
}

void TfrxDialogControl::FontChanged()
{
    TfrxReportComponent::FontChanged();
    ApplyFont();
}

void TfrxDialogControl::ApplyFont()
{
    if (FControl) frxUtils::CopyFont(Font(), FControl->Font());
}

void TfrxDialogControl::SetParent(TfrxComponent* value)
{
    TfrxReportComponent::SetParent(value);
    ApplyParent();
}

// A parent dialog control lends its control only when that is a windowed control. A dialog page
// lends its form, which Form() creates if needed. In every other case, including a non-windowed
// parent control, the shared hidden form is used.
void TfrxDialogControl::ApplyParent()
{
    if (!FControl) return;
    TWinControl* parent = nullptr;
    if (auto* dc = DynamicCast<TfrxDialogControl>(Parent()))
        parent = DynamicCast<TWinControl>(dc->Control());
    else if (auto* page = DynamicCast<TfrxDialogPage>(Parent()))
        parent = page->Form();
    if (!parent) parent = HiddenParent();
    FControl->SetParent(parent);
}

std::string TfrxDialogControl::BaseName() const
{
    // Removes the first "Tfrx" and then the first "Control" from the class name, so
    // "TfrxButtonControl" gives "Button". A name containing neither is returned unchanged.
    std::string n = ClassName();
    for (const char* part : {"Tfrx", "Control"}) {
        const size_t p = n.find(part);
        if (p != std::string::npos) n.erase(p, std::char_traits<char>::length(part));
    }
    return n;
}

void TfrxDialogControl::Draw(TCanvas* canvas, double, double, double, double)
{
    // The control is painted at its own size into a bitmap filled with the button face colour and
    // then copied to its absolute position. The scale and offset arguments are ignored, and a
    // width or height rounding to zero or less draws nothing.
    if (!canvas || !FControl) return;
    const int w = RoundI(Width()), h = RoundI(Height());
    if (w <= 0 || h <= 0) return;
    TBitmap bmp(w, h);
    TCanvas* bc = bmp.Canvas();
    bc->Brush()->SetColor(clBtnFace);
    bc->FillRect(Rect(0, 0, w, h));
    // The catch unlocks the canvas before rethrowing, so a failing paint cannot leave it locked.
    canvas->Lock();
    try {
        if (auto* win = DynamicCast<TWinControl>(FControl.get())) {
            win->PaintTo(bc, 0, 0);
        } else {
            // A non-windowed control is painted by sending it erase and paint messages with the
            // bitmap's device context as wParam.
            HDC dc = bc->Handle();
            FControl->Perform(WM_ERASEBKGND, WPARAM(dc), 0);
            FControl->Perform(WM_PAINT, WPARAM(dc), 0);
        }
    } catch (...) {
        canvas->Unlock();
        throw;
    }
    canvas->Unlock();
    canvas->Draw(RoundI(AbsLeft()), RoundI(AbsTop()), &bmp);
}

void TfrxDialogControl::SetFocus()
{
    auto* win = DynamicCast<TWinControl>(FControl.get());
    // A hidden or disabled window cannot take the focus: a script asking
    // for it then changes nothing rather than failing.
    if (win && win->CanFocus()) win->SetFocus();
}

bool TfrxDialogControl::HasControlEventHandler() const
{
    // True as soon as any script-event property holds a non-empty handler name; properties without
    // a getter are skipped.
    for (PPropInfo p : GetPropList(this))
        if (IsScriptEventType(p) && p->GetStr && !p->GetStr(const_cast<TfrxDialogControl*>(this)).empty())
            return true;
    return false;
}

// ---- dialog page ------------------------------------------------------------------------

TfrxDialogPage::TfrxDialogPage(TComponent* owner) : TfrxPage(owner)
{
    // The page's default font, 8-point Tahoma, is built in a temporary font and then assigned.
    TfrxFont f;
    f.SetName("Tahoma");
    f.SetSize(8);
    Font()->Assign(&f);
}

TfrxDialogPage::~TfrxDialogPage()
{
    // The controls let go of the window before it goes.
    Clear();
    FForm.reset();
}

TfrxDialogForm* TfrxDialogPage::Form()
{
    // The form is created on the first call, and the page's caption, colour, font and bounds at
    // that moment are copied into it.
    if (!FForm) {
        FForm = std::make_unique<TfrxDialogForm>(nullptr);
        FForm->SetCaption(Caption);
        FForm->SetColor(Color);
        frxUtils::CopyFont(Font(), FForm->Font());
        ApplyBounds();
    }
    return FForm.get();
}

void TfrxDialogPage::ApplyBounds()
{
    // Before the form exists, bounds live only in the page; Form() applies them when it creates
    // the window.
    if (FForm) FForm->SetBounds(RoundI(Left()), RoundI(Top()), RoundI(Width()), RoundI(Height()));
}

void TfrxDialogPage::SetLeft(double v)
{
    TfrxPage::SetLeft(v);
    ApplyBounds();
}

void TfrxDialogPage::SetTop(double v)
{
    TfrxPage::SetTop(v);
    ApplyBounds();
}

void TfrxDialogPage::SetWidth(double v)
{
    TfrxPage::SetWidth(v);
    ApplyBounds();
}

void TfrxDialogPage::SetHeight(double v)
{
    TfrxPage::SetHeight(v);
    ApplyBounds();
}

namespace frxClass {

void Finalize()
{
    // Resetting the pointer lets a later HiddenParent call create a fresh form.
    delete GHiddenParent;
    GHiddenParent = nullptr;
}

}  // namespace frxClass
