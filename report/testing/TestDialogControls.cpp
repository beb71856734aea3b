/*
 * Registers three test dialog controls with the class system, each publishing OnClick as a string
 * property of type TfrxNotifyEvent. Each constructor sets default bounds and then passes a newly
 * created panel, button or label to InitControl.
 */
#include "TestDialogControls.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "TypInfo.h"

namespace {

// Registers OnClick with the same member as both getter and setter, so all three control types
// publish it the same way.
template <class C> void DefineOnClick(std::vector<TPropInfo>& p)
{
    p.push_back(PublishString<C>("OnClick", &C::OnClick, &C::OnClick, "TfrxNotifyEvent"));
}

}  // namespace

QZ_CLASS_IMPL_PROPS(TfrxTestPanelControl, TfrxDialogControl, DefineOnClick<TfrxTestPanelControl>)
QZ_CLASS_IMPL_PROPS(TfrxTestButtonControl, TfrxDialogControl, DefineOnClick<TfrxTestButtonControl>)
QZ_CLASS_IMPL_PROPS(TfrxTestLabelControl, TfrxDialogControl, DefineOnClick<TfrxTestLabelControl>)

TfrxTestPanelControl::TfrxTestPanelControl(TComponent* owner) : TfrxDialogControl(owner)
{
    auto* panel = new TPanel(nullptr);
    panel->SetCaption("");
    SetBounds(0, 0, 185, 41);
    InitControl(panel);
}

TfrxTestButtonControl::TfrxTestButtonControl(TComponent* owner) : TfrxDialogControl(owner)
{
    SetBounds(0, 0, 75, 25);
    InitControl(new TButton(nullptr));
}

// The cast relies on the constructor having passed a TButton to InitControl.
void TfrxTestButtonControl::SetCaption(const std::string& text) { static_cast<TButton*>(Control())->SetCaption(text); }

TfrxTestLabelControl::TfrxTestLabelControl(TComponent* owner) : TfrxDialogControl(owner)
{
    SetBounds(0, 0, 60, 16);
    auto* label = new TLabel(nullptr);
    label->SetCaption("姓名");
    InitControl(label);
}
