/*
 * Implements the runtime's list and collection classes. TList holds untyped pointers with its own
 * capacity count and calls the virtual Notify for each non-null item that is added, deleted or
 * extracted; TObjectList uses that hook to free the objects it owns. TInterfaceList keeps
 * interface references behind a recursive mutex and lets go of removed references only after the
 * lock is released. TCollectionItem and TCollection keep membership in step from both sides:
 * SetCollection calls the collection's InsertItem and RemoveItem, and freeing an item detaches it.
 * While FUpdateCount is above zero, Changed holds back Update.
 */
#include "Lists.h"
#include "TypInfo.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

QZ_CLASS_IMPL(TList, TObject)
QZ_CLASS_IMPL(TObjectList, TList)
QZ_CLASS_IMPL(TInterfaceList, TObject)
QZ_CLASS_IMPL(TCollectionItem, TPersistent)
QZ_CLASS_IMPL(TCollection, TPersistent)
QZ_CLASS_IMPL(TOwnedCollection, TCollection)

namespace {
[[noreturn]] void ListIndexError(int index)
{
    throw EListError("列表索引越界 (" + std::to_string(index) + ")");
}
}

// ---- TList ------------------------------------------------------------------

TList::~TList()
{
    // A descendant's Notify is gone by now; descendants that act on removal
    // clear themselves in their own destructor.
    FList.clear();
}

// fmt is a printf format taking one int; the message is cut to 127 bytes.
void TList::Error(const char* fmt, int data)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, data);
    throw EListError(buf);
}

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count()) Error("列表索引越界 (%d)", index);
}

// Expand runs only when the count has reached FCapacity, so storage grows in Expand's steps rather
// than vector's own. Null items are stored but never notified.
int TList::Add(void* item)
{
    int index = Count();
    if (index == FCapacity) Expand();
    FList.push_back(item);
    if (item) Notify(item, lnAdded);
    return index;
}

void TList::Insert(int index, void* item)
{
    // index may equal Count, which appends.
    if (index < 0 || index > Count()) Error("列表索引越界 (%d)", index);
    if (Count() == FCapacity) Expand();
    FList.insert(FList.begin() + index, item);
    if (item) Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    CheckIndex(index);
    void* item = FList[index];
    FList.erase(FList.begin() + index);
    if (item) Notify(item, lnDeleted);
}

// Returns the index the item had, or -1; only the first occurrence is removed.
int TList::Remove(void* item)
{
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

// Unlike Remove, this notifies lnExtracted, so an owning TObjectList hands the object back instead
// of freeing it; returns null when the item is absent.
void* TList::Extract(void* item)
{
    int index = IndexOf(item);
    if (index < 0) return nullptr;
    FList.erase(FList.begin() + index);
    if (item) Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const
{
    auto it = std::find(FList.begin(), FList.end(), item);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FList[index1], FList[index2]);
}

// Both indices are checked against the current count, so newIndex is at most Count-1 and stays
// valid after the erase: in [A,B,C], Move(0,2) gives [B,C,A].
void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void* item = FList[curIndex];
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, item);
}

void TList::Pack()
{
    // Nulls are removed without any Notify, and FCapacity is unchanged.
    FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end());
}

void TList::Sort(const TListSortCompare& compare)
{
    if (!compare || FList.size() < 2) return;
    // stable_sort keeps items that compare equal in their current order; a result below zero sorts
    // a before b.
    std::stable_sort(FList.begin(), FList.end(),
                     [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::Clear()
{
    // SetCount(0) deletes from the end through Delete, so each non-null item is notified (and an
    // owning TObjectList frees it) before SetCapacity(0) drops the storage.
    SetCount(0);
    SetCapacity(0);
}

TList* TList::Expand()
{
    if (Count() == FCapacity) {
        // Growth goes 0 to 4 to 8 to 12, then by 16 (28, 44, 60, 76), then by a quarter: 76 to 95.
        int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
        SetCapacity(FCapacity + delta);
    }
    return this;
}

void TList::SetCapacity(int value)
{
    // The limit is 1<<27 items, and capacity can never drop below the count. Zero swaps in an
    // empty vector to release the memory, because reserve never shrinks.
    if (value < Count() || value > (1 << 27)) Error("列表容量越界 (%d)", value);
    FCapacity = value;
    if (value == 0)
        std::vector<void*>().swap(FList);
    else
        FList.reserve(size_t(value));
}

void TList::SetCount(int value)
{
    if (value < 0 || value > (1 << 27)) Error("列表项数越界 (%d)", value);
    if (value > FCapacity) SetCapacity(value);
    // Growing pads with nulls and notifies nothing; shrinking deletes from the last index down,
    // notifying each non-null item.
    if (value > Count())
        FList.resize(size_t(value), nullptr);
    else
        for (int i = Count() - 1; i >= value; --i) Delete(i);
}

void* TList::Items(int index) const
{
    CheckIndex(index);
    return FList[index];
}

void TList::SetItems(int index, void* item)
{
    CheckIndex(index);
    void* old = FList[index];
    // Storing the same pointer again does nothing, so an owning list does not free an object put
    // back in its place; otherwise the old item is notified as deleted before the new one as
    // added.
    if (old == item) return;
    FList[index] = item;
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
}

// ---- TObjectList ---------------------------------------------------------------

TObjectList::~TObjectList()
{
    Clear();   // frees the owned objects, last first, while Notify is still ours
}

// Frees only on lnDeleted and only when owning; lnAdded and lnExtracted pass straight to
// TList::Notify. Replacing an item through SetItems frees the old one.
void TObjectList::Notify(void* ptr, TListNotification action)
{
    if (FOwnsObjects && action == lnDeleted) FreeObject(static_cast<TObject*>(ptr));
    TList::Notify(ptr, action);
}

int TObjectList::FindInstanceOf(TClass c, bool exact, int startAt) const
{
    // A negative startAt searches from 0, and null slots are skipped. exact requires that very
    // class; otherwise any descendant matches.
    for (int i = std::max(startAt, 0); i < Count(); ++i) {
        TObject* o = Items(i);
        if (!o) continue;
        if (exact ? o->ClassType() == c : o->InheritsFrom(c)) return i;
    }
    return -1;
}

// ---- TInterfaceList ------------------------------------------------------------

struct TInterfaceList::TImpl {
    // Recursive, so a method holding the lock can call others that take it, as Remove does with
    // IndexOf and Delete, and a caller can hold it across several calls through Lock.
    mutable std::recursive_mutex Mutex;
    std::vector<TIntf<IInterface>> Items;
    void Check(int index) const
    {
        if (index < 0 || index >= int(Items.size())) ListIndexError(index);
    }
};

TInterfaceList::TInterfaceList() : FImpl(std::make_unique<TImpl>()) {}

TInterfaceList::~TInterfaceList()
{
    Clear();
}

int TInterfaceList::Add(IInterface* item)
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    FImpl->Items.emplace_back(item);
    return int(FImpl->Items.size()) - 1;
}

void TInterfaceList::Insert(int index, IInterface* item)
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    if (index < 0 || index > int(FImpl->Items.size())) ListIndexError(index);
    FImpl->Items.insert(FImpl->Items.begin() + index, TIntf<IInterface>(item));
}

void TInterfaceList::Delete(int index)
{
    TIntf<IInterface> gone;   // released after the lock, in case that frees a listener
    {
        std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
        FImpl->Check(index);
        gone = std::move(FImpl->Items[size_t(index)]);
        FImpl->Items.erase(FImpl->Items.begin() + index);
    }
}

int TInterfaceList::Remove(IInterface* item)
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

int TInterfaceList::IndexOf(IInterface* item) const
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    for (size_t i = 0; i < FImpl->Items.size(); ++i)
        if (FImpl->Items[i].Get() == item) return int(i);
    return -1;
}

void TInterfaceList::Exchange(int index1, int index2)
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    FImpl->Check(index1);
    FImpl->Check(index2);
    std::swap(FImpl->Items[size_t(index1)], FImpl->Items[size_t(index2)]);
}

void TInterfaceList::Clear()
{
    std::vector<TIntf<IInterface>> gone;
    {
        std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
        // The swap moves every reference into gone, which releases them when the function returns,
        // after the lock is let go.
        gone.swap(FImpl->Items);
    }
}

int TInterfaceList::Count() const
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    return int(FImpl->Items.size());
}

IInterface* TInterfaceList::Items(int index) const
{
    std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
    FImpl->Check(index);
    return FImpl->Items[size_t(index)].Get();
}

void TInterfaceList::SetItems(int index, IInterface* item)
{
    TIntf<IInterface> old;
    {
        std::lock_guard<std::recursive_mutex> g(FImpl->Mutex);
        FImpl->Check(index);
        // The replaced reference is moved into old so that, as in Delete, it is released after the
        // lock.
        old = std::move(FImpl->Items[size_t(index)]);
        FImpl->Items[size_t(index)] = TIntf<IInterface>(item);
    }
}

// Each Lock needs a matching Unlock on the same thread; until then every other thread blocks in
// any method of this list.
void TInterfaceList::Lock()
{
    FImpl->Mutex.lock();
}

void TInterfaceList::Unlock()
{
    FImpl->Mutex.unlock();
}

// ---- TCollectionItem -----------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* value)
{
    // Returns early when the item is already in that collection, so setting it again neither moves
    // it to the end nor gives it a new ID.
    if (value == FCollection) return;
    if (FCollection) FCollection->RemoveItem(this);
    // RemoveItem clears FCollection before InsertItem sets the new one, so an item is in at most
    // one collection.
    if (value) value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection) return -1;
    const auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

// Does nothing when the item is in no collection or already at value; value is checked against the
// current size, and a move calls Changed(true).
void TCollectionItem::SetIndex(int value)
{
    int cur = Index();
    if (cur < 0 || cur == value) return;
    auto& items = FCollection->FItems;
    if (value < 0 || value >= int(items.size()))
        ListIndexError(value);
    items.erase(items.begin() + cur);
    items.insert(items.begin() + value, this);
    Changed(true);
}

std::string TCollectionItem::GetNamePath() const
{
    if (!FCollection) return ClassName();
    // If the collection's path is "Grid.Columns", the third item's path is "Grid.Columns[2]".
    return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const
{
    return FCollection;
}

void TCollectionItem::Changed(bool allItems)
{
    // Nothing is reported while the collection is inside an update; allItems passes null to
    // Update, the same value TCollection::Changed sends.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

// ---- TCollection ------------------------------------------------------------------

TCollection::TCollection(TCollectionItemClass itemClass)
    : FItemClass(itemClass ? itemClass : TCollectionItem::StaticClass())
{
}

// Each FreeObject runs the item's destructor, whose SetCollection(nullptr) erases it from FItems
// through RemoveItem, so the loop always makes progress; taking from the back avoids shifting the
// rest.
TCollection::~TCollection()
{
    // Removal is no news any more: hold back Update while the items go.
    FUpdateCount = 1;
    while (!FItems.empty()) FreeObject(FItems.back());
}

TCollectionItem* TCollection::Add()
{
    // Items are made from FItemClass, which falls back to TCollectionItem when the constructor got
    // null; an object that is not a TCollectionItem is freed and rejected.
    TObject* o = FItemClass->Create();
    auto* item = DynamicCast<TCollectionItem>(o);
    if (!item) {
        FreeObject(o);
        throw EInvalidOperation("不能创建类 " + FItemClass->Name + " 的项");
    }
    item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    // The index is checked before the item is created. Add appends at Count, so Insert(Count())
    // leaves SetIndex nothing to do; a smaller index moves the item and fires Changed(true).
    if (index < 0 || index > Count()) ListIndexError(index);
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    // cnDeleting is sent while the item is still in the list; FreeObject then detaches it through
    // RemoveItem, which sends cnExtracting as well.
    TCollectionItem* item = Items(index);
    Notify(item, cnDeleting);
    FreeObject(item);
}

void TCollection::Clear()
{
    if (FItems.empty()) return;
    // Frees from the back inside one update, so with no outer update open Update runs once at the
    // end rather than once per item; EndUpdate also runs on failure to keep the count balanced.
    BeginUpdate();
    try {
        while (!FItems.empty()) FreeObject(FItems.back());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::EndUpdate()
{
    // The count never goes below zero, and Changed calls Update only at zero, so nested pairs
    // report once, at the outermost EndUpdate.
    if (FUpdateCount > 0) --FUpdateCount;
    Changed();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    // IDs come from FNextID at insertion and stay with an item when it moves, unlike Index.
    for (TCollectionItem* item : FItems)
        if (item->FID == id) return item;
    return nullptr;
}

void TCollection::Assign(TPersistent* source)
{
    auto* src = DynamicCast<TCollection>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Without this check Clear would empty the source before copying from it.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        // Each source item is copied into a fresh item through its Assign, all within one update.
        for (TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TCollection::GetNamePath() const
{
    // Falls back to ClassName unless there is an owner with a non-empty path and a property of it
    // holding this collection; otherwise the path is "owner.prop".
    TPersistent* owner = GetOwner();
    if (!owner) return ClassName();
    std::string s = owner->GetNamePath();
    if (s.empty()) return ClassName();
    std::string p = PropName();
    if (p.empty()) return ClassName();
    return s + "." + p;
}

std::string TCollection::PropName() const
{
    TPersistent* owner = GetOwner();
    if (!owner) return "";
    // Looks through the owner's class-typed properties that have a getter for one that returns
    // this collection, and uses its name.
    for (PPropInfo info : GetPropList(owner))
        if (info->Kind == tkClass && info->GetObj && info->GetObj(owner) == this) return info->Name;
    return "";
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count()) ListIndexError(index);
    return FItems[index];
}

void TCollection::Notify(TCollectionItem* item, TCollectionNotification action)
{
    if (action == cnAdded) Added(item);
    else if (action == cnDeleting) Deleting(item);
}

void TCollection::Changed()
{
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.push_back(item);
    item->FCollection = this;
    // IDs only increase and are never reused, even after deletes.
    item->FID = FNextID++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // cnExtracting is sent while the item is still in FItems; TCollection::Notify itself ignores
    // it. An item that is not in the list is tolerated.
    Notify(item, cnExtracting);
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it != FItems.end()) FItems.erase(it);
    item->FCollection = nullptr;
    Changed();
}
