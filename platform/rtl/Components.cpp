/*
 * Keeps a tree of owned components in which each owner holds an ordered list of what it owns, a
 * case-insensitive name index and a list of the owned components that hear its notifications.
 * Inserting, removing and renaming validate first, then update those three structures together.
 * Free-notification links are two-way, and either end drops its half when notified of the other's
 * removal. Destruction marks the whole subtree as destroying, runs the free notifications, frees
 * owned components last first and then leaves the owner. The file also holds GUID text conversion,
 * interface reference counting and assignment between persistent objects.
 */
#include "Components.h"
#include "TypInfo.h"
#include "TextUtils.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_map>

// Created only when the first named component is indexed, so an owner with only unnamed components
// has no map.
struct TComponentNames {
    // Upper-case name to component; several only where a descendant's own
    // rename rules let two owned components share a name.
    std::unordered_multimap<std::string, TComponent*> Map;
};

namespace {

// Registers the published properties of TComponent.
void DefineComponentProps(std::vector<TPropInfo>& p)
{
    // Name is written by the streaming code itself, never as a property.
    p.push_back(PublishString<TComponent>("Name", &TComponent::Name, &TComponent::SetName,
                                          "TComponentName")
                    .NotStored());
    // Tag is an Integer to the streaming and scripting code, whatever it holds.
    p.push_back(PublishInt<TComponent>(
        "Tag", [](TComponent* c) { return int(c->Tag()); },
        [](TComponent* c, int v) { c->SetTag(v); }, 0));
}

// Names are identifiers, so comparing them without regard to case is
// comparing their ASCII upper case.
std::string NameKey(const std::string& name) { return UpperCase(name); }

// Returns a forward iterator to the last occurrence, or end(). For v = {a, b, a} and item a, the
// reverse search stops at index 2, base() points at index 3, and prev gives index 2.
template <class T> typename std::vector<T*>::iterator FindLast(std::vector<T*>& v, T* item)
{
    auto it = std::find(v.rbegin(), v.rend(), item);
    return it == v.rend() ? v.end() : std::prev(it.base());
}

}   // namespace

// Registers run-time class information; TComponent also gets the properties defined above.
QZ_CLASS_IMPL(TInterfacedObject, TObject)
QZ_CLASS_IMPL(TPersistent, TObject)
QZ_CLASS_IMPL(TInterfacedPersistent, TPersistent)
QZ_CLASS_IMPL_PROPS(TComponent, TPersistent, DefineComponentProps)

// ---- GUIDs and interfaces ---------------------------------------------------------

TGUID StringToGUID(const std::string& s)
{
    return TGUID::Parse(s.c_str());
}

std::string GUIDToString(const TGUID& g)
{
    // The formatted text has 38 characters (braces, 32 hex digits and 4 hyphens), so 40 bytes
    // leaves room for the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.D1), unsigned(g.D2), unsigned(g.D3), g.D4[0], g.D4[1], g.D4[2],
                  g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return buf;
}

// Returns the new count. When it reaches zero the object has already been freed, so the caller
// must not touch it again.
int TInterfacedObject::_Release()
{
    int r = --FRefCount;
    if (r == 0) FreeObject(this);
    return r;
}

// ---- TPersistent -------------------------------------------------------------------

void TPersistent::Assign(TPersistent* source)
{
    // Double dispatch: the source decides how to copy itself into this object. A null source is
    // reported as "nil".
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source)
{
    std::string sourceName = source ? source->ClassName() : "nil";
    // The message names the source class first and the destination class second.
    throw EConvertError("不能将 " + sourceName + " 赋值给 " + ClassName());
}

// Builds the path by prefixing the owner's path and a dot. It is skipped if the owner's path is
// empty, e.g. "TForm" and "TButton" give "TForm.TButton".
std::string TPersistent::GetNamePath() const
{
    std::string result = ClassName();
    if (TPersistent* owner = GetOwner()) {
        std::string s = owner->GetNamePath();
        if (!s.empty()) result = s + "." + result;
    }
    return result;
}

// ---- TComponent --------------------------------------------------------------------

bool IsValidIdent(const std::string& s)
{
    // Only ASCII letters, digits and underscore count, with no digit first: "_1a" passes, "1a" and
    // any non-ASCII byte fail.
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

TComponent::TComponent(TComponent* owner)
{
    // Insertion can throw on a duplicate name or an ownership loop, which ends construction.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    RunFreeNotifications();   // links made since BeforeDestruction, or all of them
    DestroyComponents();
    if (FOwner) {
        // If BeforeDestruction already told the owner, Remove detaches silently. Otherwise
        // RemoveComponent validates and announces the removal.
        if (FRemovalAnnounced)
            FOwner->Remove(this);
        else
            FOwner->RemoveComponent(this);
    }
}

// Announces the removal to the owner at most once, guarded by FRemovalAnnounced, so the destructor
// does not repeat it.
void TComponent::BeforeDestruction()
{
    if (!FComponentState.Contains(csDestroying)) Destroying();
    RunFreeNotifications();
    if (FOwner && !FRemovalAnnounced) {
        FRemovalAnnounced = true;
        FOwner->Notification(this, opRemove);
    }
}

void TComponent::Destroying()
{
    if (FComponentState.Contains(csDestroying)) return;
    // The flag is set before recursing, so repeated calls on the subtree do nothing.
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::RunFreeNotifications()
{
    // Each target drops its link before it hears the news, so a target that
    // frees more components while handling it cannot make us visit it twice.
    while (!FFreeNotifies.empty()) {
        TComponent* c = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& back = c->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        c->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents()
{
    // Last owned first; each removal is announced so that the remaining
    // components drop their references before their turn comes.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        // Announced through this owner's listeners while c is still owned, then freed.
        RemoveComponent(c);
        FreeObject(c);
    }
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("列表索引越界 (" + std::to_string(index) + ")");
    return FComponents[index];
}

int TComponent::ComponentIndex() const
{
    // Returns -1 when there is no owner or this is not in the owner's list.
    if (!FOwner) return -1;
    const auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int value)
{
    if (!FOwner) return;
    int cur = ComponentIndex();
    if (cur < 0) return;
    auto& list = FOwner->FComponents;
    int count = int(list.size());
    if (value < 0) value = 0;
    // Clamped into range: with 3 owned components, a value of 7 becomes 2 and a value of -1
    // becomes 0.
    if (value >= count) value = count - 1;
    if (value == cur) return;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + value, this);
    // Relisten so the position in the owner's listener list follows the new position in the owned
    // list.
    if (FListening) {
        StopListening();
        ListenToOwner();
    }
}

void TComponent::InsertComponent(TComponent* component)
{
    // Inserting into the current owner again does nothing.
    if (!component || component->FOwner == this) return;
    // Owning oneself or one's own owner would make a loop that notification
    // and freeing never leave.
    for (const TComponent* o = this; o; o = o->FOwner)
        if (o == component)
            throw EComponentError("组件不能拥有自身或其所有者");
    component->ValidateContainer(this);
    ValidateInsert(component);
    // FindComponent compares names without regard to case, so "Edit1" clashes with "EDIT1".
    if (!component->FName.empty() && FindComponent(component->FName))
        throw EComponentError("名为 " + component->FName + " 的组件已经存在");
    // A component has one owner: leaving the old one is announced there.
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    Insert(component);
    // Only turns design state on; an owner not designing leaves the flag as it is.
    if (FComponentState.Contains(csDesigning)) component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->FOwner != this) return;
    // With an empty new name the duplicate check is skipped. The call still lets designing owners
    // up the chain validate the removal.
    ValidateRename(component, component->FName, "");
    // Listeners hear the news while the component is still owned and indexed.
    Notification(component, opRemove);
    Remove(component);
}

// Does no validation; callers check ownership loops and names first.
void TComponent::Insert(TComponent* component)
{
    FComponents.push_back(component);
    component->FOwner = this;
    IndexName(component);
    // A component joins the owner's listeners only if it handles notifications itself, owns
    // components or holds free-notification links.
    if (component->FHandlesNotification || !component->FComponents.empty() ||
        !component->FFreeNotifies.empty())
        component->ListenToOwner();
    // An owner passes news on to what it owns.
    ListenToOwner();
}

void TComponent::Remove(TComponent* component)
{
    // Owners free and lose their components last first: search from the end.
    auto it = FindLast(FComponents, component);
    if (it != FComponents.end()) FComponents.erase(it);
    // Listening and the name index are undone only for a component this owner really owns, but
    // FOwner is cleared in every case.
    if (component->FOwner == this) {
        component->StopListening();
        UnindexName(component, component->FName);
    }
    component->FOwner = nullptr;
}

// Keeps the owner's listener list in the same relative order as its owned list. For owned [A,B,C]
// and listeners [A,C], B is found behind A in the backward search, A sits at 0, so B goes at 1,
// giving [A,B,C].
void TComponent::ListenToOwner()
{
    if (!FOwner || FListening) return;
    std::vector<TComponent*>& listeners = FOwner->FListeners;
    std::vector<TComponent*>& owned = FOwner->FComponents;
    // After the nearest listener that precedes it among the owned
    // components; the newest component simply goes last.
    size_t at = 0;
    if (!owned.empty() && owned.back() == this) {
        at = listeners.size();
    } else {
        auto self = std::find(owned.rbegin(), owned.rend(), this);
        // If this is not among the owned components, or no earlier component listens, at stays 0
        // and this goes first.
        for (auto it = self == owned.rend() ? self : std::next(self); it != owned.rend(); ++it) {
            if (!(*it)->FListening) continue;
            at = size_t(FindLast(listeners, *it) - listeners.begin()) + 1;
            break;
        }
    }
    listeners.insert(listeners.begin() + std::ptrdiff_t(at), this);
    FListening = true;
}

void TComponent::StopListening()
{
    if (!FListening) return;
    // Cleared even without an owner, so a later ListenToOwner can join again.
    FListening = false;
    if (!FOwner) return;
    auto it = FindLast(FOwner->FListeners, this);
    if (it != FOwner->FListeners.end()) FOwner->FListeners.erase(it);
}

void qz_detail::ClassHandlesNotification(TComponent* component)
{
    // Sets the flag first so that a later Insert also makes the component listen.
    component->FHandlesNotification = true;
    component->ListenToOwner();
}

void TComponent::IndexName(TComponent* component)
{
    // Unnamed components are never indexed, so they cannot be found by name.
    if (component->FName.empty()) return;
    if (!FNames) FNames = std::make_unique<TComponentNames>();
    FNames->Map.emplace(NameKey(component->FName), component);
}

void TComponent::UnindexName(TComponent* component, const std::string& name)
{
    if (name.empty() || !FNames) return;
    auto range = FNames->Map.equal_range(NameKey(name));
    // Only this component's entry is erased, leaving others under the same key.
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == component) {
            FNames->Map.erase(it);
            return;
        }
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty() || !FNames) return nullptr;
    auto range = FNames->Map.equal_range(NameKey(name));
    if (range.first == range.second) return nullptr;
    // A single match is returned at once. With several, the one earliest in the owned order wins.
    if (std::next(range.first) == range.second) return range.first->second;
    for (TComponent* c : FComponents)
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == c) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& newName)
{
    if (FName == newName) return;
    // An empty name is allowed and clears the name.
    if (!newName.empty() && !IsValidIdent(newName))
        throw EComponentError("'" + newName + "' 不是有效的组件名");
    if (FOwner)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    // Validation has passed, so the name and the owner's index change together. A throw above
    // leaves both unchanged.
    std::string oldName = FName;
    FName = newName;
    if (FOwner) {
        FOwner->UnindexName(this, oldName);
        FOwner->IndexName(this);
    }
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName)
{
    // Renaming only the case, e.g. "Btn" to "BTN", skips the duplicate check.
    if (component && !newName.empty() && !SameText(curName, newName) &&
        component->FOwner == this) {
        TComponent* other = FindComponent(newName);
        if (other && other != component)
            throw EComponentError("名为 " + newName + " 的组件已经存在");
    }
    // While designing, every owner up the chain repeats the check.
    if (FComponentState.Contains(csDesigning) && FOwner)
        FOwner->ValidateRename(component, curName, newName);
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    SetComponentStateFlag(csDesigning, value);
    // Only the components owned directly are visited at each level. The recursion passes true, so
    // the whole subtree changes.
    if (setChildren)
        for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::SetComponentStateFlag(TComponentStateItem flag, bool on)
{
    if (on)
        FComponentState.Include(flag);
    else
        FComponentState.Exclude(flag);
}

void TComponent::FreeNotification(TComponent* component)
{
    // Ignores null and self. The link is added on each side only if it is missing, so repeated
    // calls add no duplicates.
    if (!component || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    auto& back = component->FFreeNotifies;
    if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
    FComponentState.Include(csFreeNotification);
    component->FComponentState.Include(csFreeNotification);
    // Base Notification clears links: both ends now act on their owners' news.
    ListenToOwner();
    component->ListenToOwner();
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    // Removes both directions; a pair that was never linked is left as it is.
    if (!component) return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                        FFreeNotifies.end());
    auto& back = component->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // A removed component loses its free-notification links with this one before the listeners
    // hear of it.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // The owned components that act on news, from the end; re-clamp, as a
    // handler may free components.
    int i = int(FListeners.size()) - 1;
    while (i >= 0) {
        FListeners[size_t(i)]->Notification(component, operation);
        --i;
        // If a handler shrinks the list, e.g. from 5 listeners to 2 while i is 3, i is clamped to
        // 1 so no index runs past the end.
        if (i >= int(FListeners.size())) i = int(FListeners.size()) - 1;
    }
}

void TComponent::Loaded()
{
    // Clears only csLoading; csLoading is not set anywhere in this file.
    FComponentState.Exclude(csLoading);
}

void TComponent::Updating()
{
    // Updating and Updated only set and clear csUpdating.
    FComponentState.Include(csUpdating);
}

void TComponent::Updated()
{
    FComponentState.Exclude(csUpdating);
}
