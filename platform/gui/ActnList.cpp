// Actions, their lists and the links that clients keep to them.
#include "ActnList.h"

#include "TypInfo.h"

#include <algorithm>

// Ties clients to actions and actions to action lists, and lets a form's text block set an
// action's caption and hint by name. A link registers with its action, and the action's Change
// tells every registered link. A contained action belongs to at most one list, and that list's
// handlers get the first say on executing and updating it. Every list enters a process-wide
// registry so that UpdateAllActions can reach each one. Loops that run handlers walk a copy of
// their vector, and weak references stop the work when a handler frees the object.
QZ_CLASS_IMPL(TBasicActionLink, TObject)
QZ_CLASS_IMPL(TBasicAction, TComponent)
QZ_CLASS_IMPL(TContainedAction, TBasicAction)
QZ_CLASS_IMPL(TCustomAction, TContainedAction)
namespace {
// What a form's text block sets by name: an action's caption and hint,
// which its menu items and buttons show.
void DefineActionProps(std::vector<TPropInfo>& p)
{
    // The getter and setter lambdas route a by-name assignment through SetCaption and SetHint, so
    // linked clients hear of the change.
    p.push_back(PublishString<TAction>(
        "Caption", [](TAction* a) { return a->Caption(); }, [](TAction* a, const std::string& v) { a->SetCaption(v); },
        "TCaption"));
    p.push_back(PublishString<TAction>(
        "Hint", [](TAction* a) { return a->Hint(); }, [](TAction* a, const std::string& v) { a->SetHint(v); }));
}
}  // namespace

QZ_CLASS_IMPL_PROPS(TAction, TCustomAction, DefineActionProps)
QZ_CLASS_IMPL(TCustomActionList, TComponent)
QZ_CLASS_IMPL(TActionList, TCustomActionList)

namespace {
std::vector<TCustomActionList*>& Lists()
{
    // The vector is allocated once and never deleted, so a list destroyed late in program exit can
    // still take itself out of it.
    static auto* v = new std::vector<TCustomActionList*>();
    return *v;
}
}

const std::vector<TCustomActionList*>& ActnList::AllActionLists() { return Lists(); }

void ActnList::UpdateAllActions()
{
    // The loop walks a copy because an UpdateActions handler may create or destroy lists; the find
    // skips any list whose destructor already took it out of the registry.
    for (TCustomActionList* l : std::vector<TCustomActionList*>(Lists()))
        if (std::find(Lists().begin(), Lists().end(), l) != Lists().end()) l->UpdateActions();
}

// ---- links ----------------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink()
{
    if (FAction) FAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* a)
{
    // Setting the same action again is a no-op, so the link is not unregistered and registered
    // again.
    if (a == FAction) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = a;
    if (FAction) FAction->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* target)
{
    if (!FAction) return false;
    // The target is set only while Execute runs. The weak reference lets both the normal path and
    // the exception path clear it without touching an action the handler freed.
    FAction->SetActionComponent(target);
    TWeakRef<TBasicAction> guard(FAction);
    bool done = false;
    try {
        done = FAction->Execute();
    } catch (...) {
        if (guard) guard->SetActionComponent(nullptr);
        throw;
    }
    if (guard) guard->SetActionComponent(nullptr);
    return done;
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change()
{
    if (OnChange) {
        // The handler is copied before the call, so the handler may reassign OnChange while it
        // runs.
        TNotifyEvent keep = OnChange;
        keep(this);
    }
}

// ---- actions ----------------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction()
{
    // Clients stop following an action that goes away.
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients)) {
        // The loop runs over a copy because these client calls may unregister links from FClients.
        l->ActionGone();
        l->Change();
    }
}

bool TBasicAction::Execute()
{
    // The result says whether a handler ran, not what it did.
    if (!OnExecute) return false;
    TNotifyEvent keep = OnExecute;
    keep(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate) return false;
    TNotifyEvent keep = OnUpdate;
    keep(this);
    return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* link)
{
    // A duplicate registration is ignored, so each link hears every Change once.
    if (std::find(FClients.begin(), FClients.end(), link) == FClients.end()) FClients.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link)
{
    FClients.erase(std::remove(FClients.begin(), FClients.end(), link), FClients.end());
}

void TBasicAction::Change()
{
    // A client's Change may unregister another link; the membership check skips a link removed
    // that way.
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients))
        if (std::find(FClients.begin(), FClients.end(), l) != FClients.end()) l->Change();
}

TContainedAction::~TContainedAction()
{
    if (FActionList) FActionList->RemoveAction(this);
}

void TContainedAction::SetActionList(TCustomActionList* list)
{
    if (list == FActionList) return;
    // With a null list this only detaches the action, because RemoveAction clears FActionList.
    if (FActionList) FActionList->RemoveAction(this);
    if (list) list->AddAction(this);
}

int TContainedAction::Index() const { return FActionList ? FActionList->IndexOf(this) : -1; }

bool TContainedAction::Execute()
{
    // The list has its say first; then the action's own handler.
    if (FActionList && FActionList->ExecuteAction(this)) return true;
    // The action's own handler runs only when the list's OnExecute left handled false.
    return TBasicAction::Execute();
}

bool TContainedAction::Update()
{
    if (FActionList && FActionList->UpdateAction(this)) return true;
    return TBasicAction::Update();
}

void TCustomAction::SetCaption(const std::string& v)
{
    // Each setter returns early on an unchanged value, so clients are notified only of real
    // changes.
    if (v == FCaption) return;
    FCaption = v;
    Change();
}

void TCustomAction::SetChecked(bool v)
{
    if (v == FChecked) return;
    FChecked = v;
    // Checked actions with a GroupIndex above zero act as a group within one list. With A and B
    // both in group 1 and B checked, checking A unchecks B, and B notifies its clients before A
    // does. The nested call passes false, so it never re-enters this loop.
    if (v && FGroupIndex > 0 && ActionList()) {
        for (int i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* a = DynamicCast<TCustomAction>(ActionList()->Actions(i));
            if (a && a != this && a->FGroupIndex == FGroupIndex && a->FChecked) a->SetChecked(false);
        }
    }
    Change();
}

void TCustomAction::SetEnabled(bool v)
{
    if (v == FEnabled) return;
    FEnabled = v;
    Change();
}

void TCustomAction::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    Change();
}

void TCustomAction::SetHint(const std::string& v)
{
    if (v == FHint) return;
    FHint = v;
    Change();
}

void TCustomAction::SetImageIndex(int v)
{
    if (v == FImageIndex) return;
    FImageIndex = v;
    Change();
}

void TCustomAction::SetShortCut(TShortCut v)
{
    if (v == FShortCut) return;
    FShortCut = v;
    Change();
}

// An action outside any list has no images.
TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

bool TCustomAction::Execute()
{
    // A disabled action does nothing, whoever asks.
    if (!FEnabled) return false;
    // The toggle happens before the handlers run, so they see the new state, and it happens even
    // when no handler runs.
    if (FAutoCheck) SetChecked(!FChecked);
    return TContainedAction::Execute();
}

// ---- action lists ------------------------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) { Lists().push_back(this); }

TCustomActionList::~TCustomActionList()
{
    // The list leaves the registry first, then detaches each action so that none keeps a pointer
    // to this list.
    Lists().erase(std::remove(Lists().begin(), Lists().end(), this), Lists().end());
    for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) RemoveAction(a);
}

int TCustomActionList::IndexOf(const TContainedAction* a) const
{
    auto it = std::find(FActions.begin(), FActions.end(), a);
    return it == FActions.end() ? -1 : int(it - FActions.begin());
}

void TCustomActionList::SetImages(TCustomImageList* v)
{
    FImages = v;
    for (TContainedAction* a : FActions)
        if (auto* c = DynamicCast<TCustomAction>(a)) c->SetImageIndex(c->ImageIndex());
}

void TCustomActionList::AddAction(TContainedAction* a)
{
    // An action already in this list is left alone; an action in another list moves to this one.
    if (IndexOf(a) >= 0) return;
    if (a->FActionList && a->FActionList != this) a->FActionList->RemoveAction(a);
    FActions.push_back(a);
    a->FActionList = this;
    // The list hears when an action goes away.
    a->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* a)
{
    FActions.erase(std::remove(FActions.begin(), FActions.end(), a), FActions.end());
    // FActionList is cleared only when it still names this list.
    if (a->FActionList == this) a->FActionList = nullptr;
    a->RemoveFreeNotification(this);
}

void TCustomActionList::Notification(TComponent* component, TOperation op)
{
    TComponent::Notification(component, op);
    if (op == opRemove) {
        // When an action is freed, its pointer is dropped here, so the list keeps no dangling
        // entry.
        FActions.erase(std::remove(FActions.begin(), FActions.end(), component), FActions.end());
    }
}

bool TCustomActionList::ExecuteAction(TBasicAction* action)
{
    bool handled = false;
    // The handler sets handled to true to keep the action's own handler from running.
    if (OnExecute) {
        TActionEvent keep = OnExecute;
        keep(action, handled);
    }
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action)
{
    bool handled = false;
    if (OnUpdate) {
        TActionEvent keep = OnUpdate;
        keep(action, handled);
    }
    return handled;
}

bool TCustomActionList::IsShortCut(TShortCut shortCut)
{
    // A zero shortcut never matches any action.
    if (shortCut == 0) return false;
    for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
        auto* c = DynamicCast<TCustomAction>(a);
        if (!c || c->ShortCut() != shortCut) continue;
        // Only the first action with this shortcut is tried. If Update frees it or leaves it
        // disabled, the key counts as not handled, even when a later action shares the shortcut.
        TWeakRef<TCustomAction> guard(c);
        c->Update();
        if (!guard || !c->Enabled()) return false;
        c->Execute();
        return true;
    }
    return false;
}

void TCustomActionList::UpdateActions()
{
    // An action's update handler may destroy this list, so the loop stops then; IndexOf skips
    // actions removed during the loop.
    TWeakRef<TCustomActionList> guard(this);
    for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
        if (!guard) return;
        if (IndexOf(a) >= 0) a->Update();
    }
}
