/*
 * Provides shared foundation classes: a component that refreshes up to three published
 * component-link properties at design time, an owning object list, a registry mapping item classes
 * to registered classes, a described class registry backed by a string list, and a calculator that
 * divides available width among items. Register keeps an entry after the entries of classes it
 * inherits from, and Find scans from the newest entry, so a lookup resolves to the latest matching
 * entry. The width calculator is used by adding items through NewItem, setting AvailableSpace and
 * calling Calculate, which writes each item's ResultWidth.
 */
#include "cxClasses.h"

#include "TypInfo.h"

namespace {
// Publishes the three fake-link properties as object properties with their getters and setters, so
// the property layer can read and write them by name.
void DefineComponentProps(std::vector<TPropInfo>& props)
{
    props.push_back(PublishObject<TcxComponent>("FakeComponentLink1", &TcxComponent::FakeComponentLink1,
                                                &TcxComponent::SetFakeComponentLink1));
    props.push_back(PublishObject<TcxComponent>("FakeComponentLink2", &TcxComponent::FakeComponentLink2,
                                                &TcxComponent::SetFakeComponentLink2));
    props.push_back(PublishObject<TcxComponent>("FakeComponentLink3", &TcxComponent::FakeComponentLink3,
                                                &TcxComponent::SetFakeComponentLink3));
}
}  // namespace

QZ_CLASS_IMPL(TcxInterfacedPersistent, TInterfacedPersistent)
QZ_CLASS_IMPL_PROPS(TcxComponent, TComponent, DefineComponentProps)
QZ_CLASS_IMPL(TcxObjectList, TList)
QZ_CLASS_IMPL(TcxRegisteredClassList, TObject)
QZ_CLASS_IMPL(TcxRegisteredClasses, TObject)
QZ_CLASS_IMPL(TcxAutoWidthItem, TObject)
QZ_CLASS_IMPL(TcxAutoWidthObject, TObject)

// ---- TcxComponent -------------------------------------------------------------------

void TcxComponent::Loaded()
{
    inherited::Loaded();
    // Links are refreshed after the inherited loading step, so GetFakeComponentLinks runs on a
    // fully loaded component.
    UpdateFakeLinks();
}

void TcxComponent::BeforeDestruction()
{
    // Destroying runs only while csDestroying is not yet set, and always before the inherited
    // step.
    if (!ComponentState().Contains(csDestroying)) Destroying();
    inherited::BeforeDestruction();
}

void TcxComponent::UpdateFakeLinks()
{
    TComponentState state = ComponentState();
    // Links are touched only at design time, never during destruction, and only when the component
    // has an owner; otherwise they keep their values.
    if (!state.Contains(csDesigning) || state.Contains(csDestroying) || !Owner()) return;
    std::vector<TComponent*> list;   // freed on every path by its own destructor
    GetFakeComponentLinks(list);
    // Each of the FakeComponentLinkCount slots takes the list entry at the same index, or null
    // past the list's end. Example: a list of one component with a count of 3 sets link 1 and
    // clears links 2 and 3; entries beyond the count are ignored.
    for (int i = 0; i < FakeComponentLinkCount(); ++i)
        SetFakeComponentLink(i, i < int(list.size()) ? list[size_t(i)] : nullptr);
}

void TcxComponent::SetFakeComponentLink(int Index, TComponent* Value)
{
    // Index is zero-based and maps onto the three setters; any other index is ignored.
    switch (Index) {
    case 0: SetFakeComponentLink1(Value); break;
    case 1: SetFakeComponentLink2(Value); break;
    case 2: SetFakeComponentLink3(Value); break;
    default: break;
    }
}

// ---- TcxObjectList --------------------------------------------------------------------

TcxObjectList::~TcxObjectList()
{
    Clear();
}

void TcxObjectList::Clear()
{
    // Each slot is set to null before its object is freed, so the list never holds a freed pointer
    // while FreeObject runs.
    for (int i = 0; i < Count(); ++i) {
        TObject* obj = ItemAt(i);
        SetItems(i, nullptr);
        FreeObject(obj);
    }
    TList::Clear();
}

// ---- TcxRegisteredClassList ------------------------------------------------------------

TcxRegisteredClassList::~TcxRegisteredClassList()
{
    Clear();
}

void TcxRegisteredClassList::Clear()
{
    FItems.clear();
}

const TcxRegisteredClassListItemData& TcxRegisteredClassList::ItemAt(int Index) const
{
    // Out-of-range indexes raise EListError carrying the index instead of reading past the vector.
    if (Index < 0 || Index >= Count()) throw EListError("列表索引越界 (" + std::to_string(Index) + ")");
    return *FItems[size_t(Index)];
}

// Scans from the newest entry backwards and returns true with Index at the first entry whose class
// AClass inherits from. Entries whose class inherits from AClass are noted on the way, so on false
// Index holds the lowest such position, or keeps its incoming value when there is none. A null
// AClass returns false.
bool TcxRegisteredClassList::FindPosition(TClass AClass, int& Index)
{
    if (!AClass) return false;
    for (int i = Count() - 1; i >= 0; --i) {
        TClass item = FItems[size_t(i)]->ItemClass;
        if (AClass->InheritsFrom(item)) {
            Index = i;
            return true;
        }
        if (item->InheritsFrom(AClass)) Index = i;
    }
    return false;
}

void TcxRegisteredClassList::Register(TClass AItemClass, TClass ARegisteredClass)
{
    auto pair = std::make_unique<TcxRegisteredClassListItemData>();
    pair->ItemClass = AItemClass;
    pair->RegisteredClass = ARegisteredClass;
    int index = -1;
    // Example: with [A, C], C derived from A, registering B derived from A matches A at 0 and
    // inserts at 1, giving [A, B, C]. Registering X, a base of C unrelated to A, finds no match
    // but notes C at 1, so X goes before C: [A, X, C]. With neither, the entry is appended.
    if (FindPosition(AItemClass, index))
        FItems.insert(FItems.begin() + index + 1, std::move(pair));
    else if (index == -1)
        FItems.push_back(std::move(pair));
    else
        FItems.insert(FItems.begin() + index, std::move(pair));
}

void TcxRegisteredClassList::Unregister(TClass AItemClass, TClass ARegisteredClass)
{
    // Every entry with exactly this pair is removed; scanning backwards keeps erasures from
    // shifting indexes not yet visited.
    for (int i = Count() - 1; i >= 0; --i) {
        const auto& p = *FItems[size_t(i)];
        if (p.ItemClass == AItemClass && p.RegisteredClass == ARegisteredClass)
            FItems.erase(FItems.begin() + i);
    }
}

TClass TcxRegisteredClassList::Find(TClass AItemClass)
{
    int index = -1;
    // Yields the registered class of the entry FindPosition matched, or null when it matched none.
    return FindPosition(AItemClass, index) ? FItems[size_t(index)]->RegisteredClass : nullptr;
}

// ---- TcxRegisteredClasses ---------------------------------------------------------------

namespace {
// The list keeps class records as its objects; they are not objects of the
// object model, so they travel as opaque pointers and are never freed.
TObject* AsObject(TClass c) { return reinterpret_cast<TObject*>(const_cast<TClassRec*>(c)); }
TClass AsClass(TObject* o) { return reinterpret_cast<TClass>(o); }
}  // namespace

// FRegisterClasses decides whether Register also passes each new class to the global
// RegisterClass.
TcxRegisteredClasses::TcxRegisteredClasses(bool ARegisterClasses)
    : FItems(std::make_unique<TStringList>()), FRegisterClasses(ARegisterClasses)
{
}

TcxRegisteredClasses::~TcxRegisteredClasses()
{
    Clear();
}

void TcxRegisteredClasses::Register(TClass AClass, const std::string& ADescription)
{
    // Null classes and classes already listed are ignored, so each class appears once and is
    // globally registered at most once through this list.
    if (!AClass || IndexOfClass(AClass) >= 0) return;
    FItems->AddObject(ADescription, AsObject(AClass));
    if (FRegisterClasses) ::RegisterClass(AClass);
}

void TcxRegisteredClasses::Unregister(TClass AClass)
{
    int i = IndexOfClass(AClass);
    // Only the list entry is removed; nothing undoes the global registration made in Register.
    if (i >= 0) FItems->Delete(i);
}

int TcxRegisteredClasses::IndexOfClass(TClass AClass) const
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (AsClass(FItems->Objects(i)) == AClass) return i;
    return -1;
}

TClass TcxRegisteredClasses::FindByClassName(const std::string& AClassName) const
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TClass c = AsClass(FItems->Objects(i));
        // Exact, case-sensitive comparison with the class record's name; the first match wins.
        if (c->Name == AClassName) return c;
    }
    return nullptr;
}

void TcxRegisteredClasses::Clear()
{
    FItems->Clear();
}

int TcxRegisteredClasses::Count() const
{
    return FItems->Count();
}

TClass TcxRegisteredClasses::GetClass(int Index) const
{
    return AsClass(FItems->Objects(Index));
}

std::string TcxRegisteredClasses::GetDescription(int Index) const
{
    return FItems->Strings(Index);
}

// ---- TcxAutoWidthObject ------------------------------------------------------------------

TcxAutoWidthObject::TcxAutoWidthObject(int ACapacity)
{
    // Only a positive capacity is reserved; zero or negative leaves the vector as it is.
    if (ACapacity > 0) FItems.reserve(size_t(ACapacity));
}

TcxAutoWidthObject::~TcxAutoWidthObject() = default;

TcxAutoWidthItem* TcxAutoWidthObject::NewItem()
{
    // The vector owns each item through unique_ptr, so the returned pointer stays valid when the
    // vector grows, until this object is destroyed.
    FItems.push_back(std::make_unique<TcxAutoWidthItem>());
    return FItems.back().get();
}

int TcxAutoWidthObject::TotalWidth() const
{
    int total = 0;
    // Sums Width over all items, fixed ones included; Calculate subtracts the fixed ones itself.
    for (const auto& item : FItems) total += item->Width;
    return total;
}

// Fixed items take their Width; the rest of AvailableSpace is shared among the other items in
// proportion to Width. In each ordinary pass an item whose MinimumWidth is at least its share is
// pinned to MinimumWidth and removed from both remainders; once a pass pins nothing, one final
// pass gives each remaining item its share. Items whose ResultWidth is not -1 count as settled and
// are skipped.
void TcxAutoWidthObject::Calculate()
{
    int restAvail = AvailableSpace;
    int restTotal = TotalWidth();
    for (const auto& item : FItems)
        if (item->IsFixed) {
            item->ResultWidth = item->Width;
            restAvail -= item->ResultWidth;
            restTotal -= item->Width;
        }
    bool finalPass = false;
    for (;;) {
        int avail = restAvail;
        int total = restTotal;
        int acc = 0;
        bool changed = false;
        for (const auto& item : FItems) {
            if (item->ResultWidth != -1) continue;
            // The cumulative form makes the shares of a pass add up to avail.
            int share = MulDiv(acc + item->Width, avail, total) - MulDiv(acc, avail, total);
            if (finalPass)
                item->ResultWidth = share;
            else if (item->MinimumWidth >= share) {
                item->ResultWidth = item->MinimumWidth;
                restAvail -= item->ResultWidth;
                restTotal -= item->Width;
                changed = true;
            }
            acc += item->Width;
        }
        // When a pass pins nothing, finalPass turns true and the loop runs once more to assign
        // shares; after that pass it flips back to false and the test below ends the loop.
        if (!changed) finalPass = !finalPass;
        // The loop also stops once restTotal reaches 0, e.g. when every non-fixed item has been
        // pinned to its minimum.
        if (restTotal == 0 || (!changed && !finalPass)) break;
    }
}
