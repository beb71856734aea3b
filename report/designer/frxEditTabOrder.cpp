/*
 * Lets the user reorder those children of a report container that have a tab order, by moving
 * their entries up and down in a list box. DoShow picks the container, which is the first selected
 * object or the designer's page, and keeps a copy of its children in FSaved. It then lists the
 * children that IsListed accepts. Each move swaps two list entries and applies the new order to
 * the container at once through SetChildOrder. DoHide puts the copy back unless the dialog ended
 * with OK, so Cancel undoes every move.
 */
#include "frxEditTabOrder.h"

#include "Lists.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "frxClass.h"
#include "frxCtrls.h"
#include "frxCustomDesigner.h"
#include "frxRes.h"

QZ_CLASS_IMPL(TfrxTabOrderEditorForm, TForm)

using frxCtrls::MakeControl;

namespace frxEditTabOrder {

// Only the tail from the first difference is re-parented. For example, children A,B,C,D with order
// A,C,B,D keep A in place; C, B and D are detached and then re-attached in that order.
void SetChildOrder(TfrxComponent* parent, const std::vector<TfrxComponent*>& order)
{
    const std::vector<TfrxComponent*> now = parent->Objects();
    size_t same = 0;
    while (same < now.size() && same < order.size() && now[same] == order[same]) ++same;
    // A child joins its parent at the end: the ones from the first
    // difference on leave and come back in the new order.
    for (size_t i = same; i < order.size(); ++i) order[i]->SetParent(nullptr);
    for (size_t i = same; i < order.size(); ++i) order[i]->SetParent(parent);
}

// Returns true only when the dialog closes with OK; by then the moves have already been applied to
// the container.
bool EditTabOrder(TComponent* owner, TfrxCustomDesigner* designer)
{
    TfrxTabOrderEditorForm f(owner, designer);
    return f.ShowModal() == mrOk;
}

}  // namespace frxEditTabOrder

TfrxTabOrderEditorForm::TfrxTabOrderEditorForm(TComponent* owner, TfrxCustomDesigner* designer)
    : TForm(owner), FDesigner(designer)
{
    SetBorderStyle(fbsDialog);
    TForm::SetPosition(poScreenCenter);
    SetClientSize(300, 260);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 8, 8, 200, 16);
    ControlsLB = MakeControl<TListBox>(this, this, "ControlsLB", 8, 26, 200, 226);
    UpB = MakeControl<TButton>(this, this, "UpB", 216, 26, 75, 25);
    DownB = MakeControl<TButton>(this, this, "DownB", 216, 56, 75, 25);
    OkB = MakeControl<TButton>(this, this, "OKB", 216, 196, 75, 25);
    OkB->SetDefault(true);
    OkB->SetModalResult(mrOk);
    CancelB = MakeControl<TButton>(this, this, "CancelB", 216, 227, 75, 25);
    CancelB->SetCancel(true);
    CancelB->SetModalResult(mrCancel);
    frxRes::Resources().LocalizeForm(this);
    // Only controls of a dialog page over windowed controls have a tab order.
    IsListed = [](TfrxComponent* c) {
        auto* dc = DynamicCast<TfrxDialogControl>(c);
        return dc && DynamicCast<TWinControl>(dc->Control()) != nullptr;
    };
    UpB->OnClick = [this](TObject*) { MoveUp(); };
    DownB->OnClick = [this](TObject*) { MoveDown(); };
}

void TfrxTabOrderEditorForm::DoShow()
{
    TForm::DoShow();
    FParent = nullptr;
    if (FDesigner) {
        TList* sel = FDesigner->SelectedObjects();
        // The first selected object is taken as the container whose children are ordered; a
        // selection that is not a component falls back to the page.
        if (sel && sel->Count() > 0) FParent = dynamic_cast<TfrxComponent*>(static_cast<TObject*>(sel->Items(0)));
        if (!FParent || FParent == FDesigner->Page()) FParent = FDesigner->Page();
    }
    ControlsLB->Items()->Clear();
    if (!FParent) return;
    // This copy is what DoHide restores when the dialog is not closed with OK.
    FSaved = FParent->Objects();
    for (TfrxComponent* c : FSaved)
        if (IsListed && IsListed(c)) ControlsLB->Items()->AddObject(c->Name() + ": " + c->GetDescription(), c);
}

// Only the two components swap slots in the full child list, so unlisted children stay where they
// were; for example, children L,A,X,B with A and B listed become L,B,X,A.
void TfrxTabOrderEditorForm::Swap(int a, int b)
{
    auto* ca = static_cast<TfrxComponent*>(ControlsLB->Items()->Objects(a));
    auto* cb = static_cast<TfrxComponent*>(ControlsLB->Items()->Objects(b));
    ControlsLB->Items()->Exchange(a, b);
    std::vector<TfrxComponent*> order = FParent->Objects();
    for (auto& c : order) {
        if (c == ca) c = cb;
        else if (c == cb) c = ca;
    }
    frxEditTabOrder::SetChildOrder(FParent, order);
}

void TfrxTabOrderEditorForm::MoveUp()
{
    const int i = ControlsLB->ItemIndex();
    // Both -1 (no entry selected) and the top entry do nothing.
    if (i <= 0) return;
    Swap(i, i - 1);
    ControlsLB->SetItemIndex(i - 1);
}

void TfrxTabOrderEditorForm::MoveDown()
{
    const int i = ControlsLB->ItemIndex();
    // Both -1 and the last entry do nothing.
    if (i < 0 || i >= ControlsLB->Items()->Count() - 1) return;
    Swap(i, i + 1);
    ControlsLB->SetItemIndex(i + 1);
}

void TfrxTabOrderEditorForm::DoHide()
{
    TForm::DoHide();
    if (ModalResult() != mrOk && FParent) frxEditTabOrder::SetChildOrder(FParent, FSaved);
}
