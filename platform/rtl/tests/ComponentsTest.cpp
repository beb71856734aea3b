/*
 * Exercises the component model: owners free their owned components last first, every insertion
 * and removal is broadcast through Notification, free-notification links clear references across
 * owners, and names are checked and looked up without regard to case. TProbe writes its own
 * destruction into the shared gLog and keeps the notices it hears in Heard and HeardClass, so each
 * test reads the order of events back from those lists. The fixture clears gLog before every test.
 * The file also covers Assign and GetNamePath on persistent objects, interface lookup with and
 * without reference counting, the order in which listening components receive news, and GUID text
 * round trips.
 */
#include "Components.h"
#include "TypInfo.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by every TProbe destructor and every TNewsLog handler. Tests compare whole sequences, so
// any extra entry changes the expected lists.
std::vector<std::string> gLog;

// Records its destruction and the removals it hears of, and clears its
// reference to a linked component when told it goes.
class TProbe : public TComponent {
    QZ_CLASS(TProbe, TComponent)
public:
    explicit TProbe(TComponent* owner = nullptr, const std::string& name = "") : TComponent(owner)
    {
        // The base constructor has already inserted the probe into its owner, so the owner's "+"
        // notice carries an empty name. An empty name is skipped rather than set.
        if (!name.empty()) SetName(name);
    }
    // The body runs before the TComponent destructor frees the owned components, so a probe logs
    // "free X" ahead of everything it owns. That is why "free A" comes before "free A1".
    ~TProbe() override { gLog.push_back("free " + Name()); }
    // The old target is unregistered before the pointer is replaced, so a component that is no
    // longer linked never calls back into this probe.
    void SetLink(TProbe* p)
    {
        if (FLink) FLink->RemoveFreeNotification(this);
        FLink = p;
        if (p) p->FreeNotification(this);
    }
    TProbe* Link() const { return FLink; }
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        // The name and class are read inside the removal notice, so the removed component must
        // still be whole while it is announced.
        Heard.push_back((op == opInsert ? "+" : "-") + c->Name());
        HeardClass.push_back(c->ClassName());
        // Clearing the link here keeps Link() from returning a freed component.
        if (op == opRemove && c == FLink) FLink = nullptr;
        // FreeWith is cleared before the free, so a later notice about the same pointer cannot
        // start the free again.
        if (op == opRemove && c == FreeWith) {
            FreeWith = nullptr;
            FreeObject(FreeAlso);
        }
    }
    // When FreeWith goes, this component frees FreeAlso (a handler that
    // changes the component tree while being told).
    TComponent* FreeWith = nullptr;
    TComponent* FreeAlso = nullptr;
    // Counts calls so the state test can tell that Loaded() reached the override as well as
    // clearing csLoading in the base.
    void Loaded() override
    {
        TComponent::Loaded();
        ++LoadedCount;
    }
    std::vector<std::string> Heard;
    std::vector<std::string> HeardClass;
    int LoadedCount = 0;

private:
    // Set only through SetLink, which keeps the free-notification registration in step with it.
    TProbe* FLink = nullptr;
};
QZ_CLASS_IMPL(TProbe, TComponent)

class TColorBox : public TPersistent {
    QZ_CLASS(TColorBox, TPersistent)
public:
    int Color = 0;
    // Only another TColorBox is copied. Any other source, null included, goes to the base, which
    // raises EConvertError with both class names.
    void Assign(TPersistent* source) override
    {
        if (auto* s = DynamicCast<TColorBox>(source)) {
            Color = s->Color;
            return;
        }
        TPersistent::Assign(source);
    }
};
class TOwnedBox : public TPersistent {
    QZ_CLASS(TOwnedBox, TPersistent)
public:
    TPersistent* Owner = nullptr;
    // GetNamePath walks this owner, so setting Owner turns the path into "owner path.TOwnedBox".
    TPersistent* GetOwner() const override { return Owner; }
};
QZ_CLASS_IMPL(TColorBox, TPersistent)
QZ_CLASS_IMPL(TOwnedBox, TPersistent)

// Interfaces.
class IGreeter : public virtual IInterface {
public:
    static constexpr TGUID IID = TGUID::Parse("{5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E0001}");
    virtual std::string Greet() = 0;
};
class ICounter : public virtual IInterface {
public:
    static constexpr TGUID IID = TGUID::Parse("{5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E0002}");
    virtual int Next() = 0;
};
int gGreeterFreed = 0;
class TGreeter : public TInterfacedObject, public IGreeter {
    QZ_CLASS(TGreeter, TInterfacedObject)
    QZ_INTERFACES(IGreeter)
public:
    // Counts destructions so the interface test can see exactly when a release frees the object.
    ~TGreeter() override { ++gGreeterFreed; }
    std::string Greet() override { return "你好"; }
};
// A component that exposes an interface. Interface references taken on it must not free it,
// because its owner does.
class TCountingComponent : public TComponent, public ICounter {
    QZ_CLASS(TCountingComponent, TComponent)
    QZ_INTERFACES(ICounter)
public:
    using TComponent::TComponent;
    int Next() override { return ++N; }
    int N = 0;
};
QZ_CLASS_IMPL(TGreeter, TInterfacedObject)
QZ_CLASS_IMPL(TCountingComponent, TComponent)

// Logs "who:what" for every insertion it hears of, in the order heard.
class TNewsLog : public TComponent {
    QZ_CLASS(TNewsLog, TComponent)
public:
    TNewsLog(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        // Only insertions are logged, as "listener:inserted". An unnamed inserted component leaves
        // nothing after the colon.
        if (op == opInsert) gLog.push_back(Name() + ":" + c->Name());
    }
};
// Handles news through its parent class's handler.
class TNewsLogHeir : public TNewsLog {
    // Declares no handler of its own. The news test shows it is still told, through TNewsLog's
    // handler.
    QZ_CLASS(TNewsLogHeir, TNewsLog)
public:
    using TNewsLog::TNewsLog;
};
QZ_CLASS_IMPL(TNewsLog, TComponent)
QZ_CLASS_IMPL(TNewsLogHeir, TNewsLog)

}   // namespace

class ComponentsTest : public ::testing::Test {
protected:
    // gLog outlives each test, so it is emptied before every one.
    void SetUp() override { gLog.clear(); }
};

// Before the free, B sits at index 1 and A1 belongs to A, not to the form.
TEST_F(ComponentsTest, OwnerFreesOwnedComponentsLastFirst)
{
    auto* form = new TProbe(nullptr, "Form1");
    auto* a = new TProbe(form, "A");
    new TProbe(form, "B");
    new TProbe(a, "A1");
    new TProbe(form, "C");
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(1)->Name(), "B");
    EXPECT_EQ(a->Owner(), form);
    EXPECT_EQ(a->ComponentIndex(), 0);
    FreeObject(form);
    // Form1 logs first from its own destructor body. It then frees C, B, A, last first, and A logs
    // before freeing A1.
    EXPECT_EQ(gLog, (std::vector<std::string>{"free Form1", "free C", "free B", "free A", "free A1"}));
}

TEST_F(ComponentsTest, FreeingAnOwnedComponentLeavesItsOwner)
{
    TProbe form(nullptr, "Form1");
    auto* a = new TProbe(&form, "A");
    auto* b = new TProbe(&form, "B");
    // Freeing an owned component takes it out of its owner's list, so B moves down to index 0.
    FreeObject(a);
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), b);
    EXPECT_EQ(form.FindComponent("a"), nullptr);
    // The owner and the remaining components heard of it.
    // (named after insertion, hence the empty names on "+")
    EXPECT_EQ(form.Heard, (std::vector<std::string>{"+", "+", "-A"}));
    EXPECT_EQ(b->Heard, (std::vector<std::string>{"-A"}));
    // After the removal only index 0 exists; any other index raises EListError.
    EXPECT_THROW(form.Components(1), EListError);
}

TEST_F(ComponentsTest, FreeNotificationClearsReferencesAcrossOwners)
{
    TProbe form1(nullptr, "Form1"), form2(nullptr, "Form2");
    auto* grid = new TProbe(&form1, "Grid");
    auto* source = new TProbe(&form2, "Source");
    grid->SetLink(source);
    // Grid and Source have different owners, so only the free notification set up by SetLink tells
    // Grid to clear its link.
    FreeObject(source);
    EXPECT_EQ(grid->Link(), nullptr);

    // The link works both ways and is dropped on request.
    auto* other = new TProbe(&form2, "Other");
    grid->SetLink(other);
    FreeObject(grid);
    // Other's FLink is still null, so this only unregisters; freeing Grid must already have taken
    // it out of Other's registrations.
    other->SetLink(nullptr);   // must not touch the freed grid
    auto* again = new TProbe(&form2, "Again");
    grid = new TProbe(&form1, "Grid");
    grid->SetLink(again);
    // SetLink(nullptr) unregisters from Again, so Again's later free sends Grid nothing.
    grid->SetLink(nullptr);
    again->Heard.clear();
    grid->Heard.clear();
    FreeObject(again);
    EXPECT_TRUE(grid->Heard.empty());
}

TEST_F(ComponentsTest, ReferencesBetweenSiblingsClearWhenOwnerIsFreed)
{
    auto* form = new TProbe(nullptr, "Form1");
    auto* early = new TProbe(form, "Early");
    auto* late = new TProbe(form, "Late");
    early->SetLink(late);
    // The weak reference turns false once Early has been freed.
    TWeakRef<TProbe> weakEarly(early);
    // Late goes first (last owned first); Early is told before its own turn.
    FreeObject(form);
    EXPECT_FALSE(weakEarly);
    EXPECT_EQ(gLog, (std::vector<std::string>{"free Form1", "free Late", "free Early"}));
}

TEST_F(ComponentsTest, NotificationSeesTheWholeObject)
{
    TProbe form(nullptr, "Form1"), other(nullptr, "Other");
    auto* a = new TProbe(&form, "A");
    auto* b = new TProbe(&form, "B");
    a->SetLink(&other);
    b->HeardClass.clear();
    other.HeardClass.clear();
    // HeardClass still reads TProbe while the notice runs, so removal is announced before the
    // derived part of A is torn down.
    FreeObject(a);
    // Both the sibling and the free-notification target can still tell
    // what kind of component goes, and each hears of it once.
    EXPECT_EQ(b->HeardClass, std::vector<std::string>{"TProbe"});
    EXPECT_EQ(other.HeardClass, std::vector<std::string>{"TProbe"});
    EXPECT_EQ(form.ComponentCount(), 1);
    // Plain delete still tells everyone.
    b->SetLink(&other);
    other.Heard.clear();
    // A plain delete removes B from its owner and tells its free-notification targets, just as
    // FreeObject does.
    delete b;
    EXPECT_EQ(other.Heard, std::vector<std::string>{"-B"});
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(ComponentsTest, HandlersMayFreeComponentsWhileBeingTold)
{
    auto* form = new TProbe(nullptr, "Form1");
    auto* a = new TProbe(form, "A");
    auto* b = new TProbe(form, "B");
    auto* c = new TProbe(form, "C");
    auto* d = new TProbe(form, "D");
    c->FreeWith = a;
    // A's removal is told last first: D, then C, whose handler frees D in the middle of the
    // broadcast. The broadcast must then carry on past the freed D, leaving B and C.
    c->FreeAlso = d;   // D is told first (last first), then C frees it
    b->HeardClass.clear();
    FreeObject(a);
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->Components(0), b);
    EXPECT_EQ(form->Components(1), c);
    EXPECT_EQ(b->Heard.back(), "-A");
    gLog.clear();
    FreeObject(form);
    // D is gone already, so only C and B remain to be freed, last first.
    EXPECT_EQ(gLog, (std::vector<std::string>{"free Form1", "free C", "free B"}));
}

TEST_F(ComponentsTest, NameValidation)
{
    TProbe form(nullptr, "Form1");
    auto* a = new TProbe(&form, "Edit1");
    auto* b = new TProbe(&form);
    struct Case {
        const char* name;
        const char* error;   // null: accepted
    };
    // Duplicates are found without regard to case. A name must start with a letter or underscore,
    // and spaces and non-ASCII letters are refused. An empty name is accepted.
    const Case cases[] = {
        {"edit1", "名为 edit1 的组件已经存在"},
        {"EDIT1", "名为 EDIT1 的组件已经存在"},
        {"1Edit", "'1Edit' 不是有效的组件名"},
        {"Edit 2", "'Edit 2' 不是有效的组件名"},
        {"学员", "'学员' 不是有效的组件名"},
        {"_Edit2", nullptr},
        {"Edit2", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        try {
            b->SetName(c.name);
            // Reaching this line means SetName accepted the name, which must match a case with no
            // error.
            EXPECT_EQ(c.error, nullptr) << c.name;
            EXPECT_EQ(b->Name(), c.name);
        } catch (const EComponentError& e) {
            ASSERT_NE(c.error, nullptr) << c.name;
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // Changing only the case of one's own name is allowed.
    a->SetName("EDIT1");
    EXPECT_EQ(form.FindComponent("edit1"), a);
    // An empty name never matches, even though B was left unnamed.
    EXPECT_EQ(form.FindComponent(""), nullptr);
    // Without an owner only the identifier rule applies.
    TProbe lone;
    // An ownerless probe may take "Form1" because names are only unique among one owner's
    // components.
    lone.SetName("Form1");
    EXPECT_THROW(lone.SetName("a-b"), EComponentError);
}

TEST_F(ComponentsTest, InsertAndRemoveComponent)
{
    TProbe form1(nullptr, "Form1"), form2(nullptr, "Form2");
    auto* a = new TProbe(&form1, "A");
    new TProbe(&form2, "A");
    // A duplicate name is refused on insertion too, and nothing moves.
    EXPECT_THROW(form2.InsertComponent(a), EComponentError);
    EXPECT_EQ(a->Owner(), &form1);
    EXPECT_EQ(form1.ComponentCount(), 1);
    a->SetName("B");
    // InsertComponent first removes A from form1, which hears "-B", then adds it to form2, which
    // hears "+B".
    form2.InsertComponent(a);   // leaves form1 first
    EXPECT_EQ(a->Owner(), &form2);
    EXPECT_EQ(form1.ComponentCount(), 0);
    EXPECT_EQ(form2.ComponentCount(), 2);
    EXPECT_EQ(form1.Heard.back(), "-B");
    EXPECT_EQ(form2.Heard.back(), "+B");
    a->SetComponentIndex(0);
    EXPECT_EQ(form2.Components(0), a);
    // RemoveComponent leaves A without an owner, so it must be deleted by hand.
    form2.RemoveComponent(a);
    EXPECT_EQ(a->Owner(), nullptr);
    delete a;
    EXPECT_EQ(form2.ComponentCount(), 1);

    // Ownership never loops: a component cannot own itself or any of its
    // owners, and a refused insertion changes nothing.
    auto* panel = new TProbe(&form1, "Panel");
    auto* edit = new TProbe(panel, "Edit");
    // The new owner may be edit itself, its owner panel, or panel's owner form1; every one would
    // close a loop, so each is refused.
    for (TComponent* owner : {static_cast<TComponent*>(&form1), static_cast<TComponent*>(panel),
                              static_cast<TComponent*>(edit)}) {
        EXPECT_THROW(edit->InsertComponent(owner), EComponentError) << owner->Name();
    }
    EXPECT_EQ(panel->Owner(), &form1);
    EXPECT_EQ(edit->Owner(), panel);
    EXPECT_EQ(edit->ComponentCount(), 0);
    EXPECT_EQ(form1.Owner(), nullptr);
}

TEST_F(ComponentsTest, StateLoadedAndDestroying)
{
    auto* form = new TProbe(nullptr, "Form1");
    auto* child = new TProbe(form, "Child");
    // Loaded() clears csLoading and runs the override once.
    form->SetComponentStateFlag(csLoading, true);
    EXPECT_TRUE(form->ComponentState().Contains(csLoading));
    form->Loaded();
    EXPECT_FALSE(form->ComponentState().Contains(csLoading));
    EXPECT_EQ(form->LoadedCount, 1);

    // csDesigning spreads to the components already owned and to any added later.
    form->SetDesigning(true);
    EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
    auto* added = new TProbe(form, "Added");
    EXPECT_TRUE(added->ComponentState().Contains(csDesigning));

    // Destroying() marks the owner and its owned components before any free happens.
    form->Destroying();
    EXPECT_TRUE(form->ComponentState().Contains(csDestroying));
    EXPECT_TRUE(child->ComponentState().Contains(csDestroying));
    FreeObject(form);
}

TEST_F(ComponentsTest, CreateByNameWithOwnerAndTagProperty)
{
    // The class is registered so FindClass can find it by a lowercase name. It is unregistered at
    // the end so no other test sees it.
    RegisterClass(TProbe::StaticClass());
    TProbe form(nullptr, "Form1");
    // Create(&form) builds a TProbe through the class reference and inserts it into form.
    TObject* o = FindClass("tprobe")->Create(&form);
    auto* p = DynamicCast<TProbe>(o);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner(), &form);
    SetOrdProp(p, "Tag", 77);
    EXPECT_EQ(p->Tag(), 77);
    // Setting Name through the property runs the same checks as SetName, so the invalid name "9"
    // raises.
    SetStrProp(p, "Name", "Made");
    EXPECT_EQ(form.FindComponent("MADE"), p);
    EXPECT_THROW(SetStrProp(p, "Name", "9"), EComponentError);
    UnRegisterClass(TProbe::StaticClass());
}

TEST_F(ComponentsTest, AssignAndNamePath)
{
    TColorBox a, b;
    a.Color = 5;
    b.Assign(&a);
    EXPECT_EQ(b.Color, 5);
    TOwnedBox o;
    try {
        b.Assign(&o);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "不能将 TOwnedBox 赋值给 TColorBox");
    }
    try {
        b.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "不能将 nil 赋值给 TColorBox");
    }

    TProbe form(nullptr, "Form1");
    auto* edit = new TProbe(&form, "Edit1");
    EXPECT_EQ(edit->GetNamePath(), "Edit1");
    // An ownerless persistent object's path is its class name; a component's path is its Name.
    EXPECT_EQ(o.GetNamePath(), "TOwnedBox");
    o.Owner = edit;
    EXPECT_EQ(o.GetNamePath(), "Edit1.TOwnedBox");
}

TEST_F(ComponentsTest, InterfacesWithAndWithoutCounting)
{
    gGreeterFreed = 0;
    {
        TIntf<IGreeter> g(new TGreeter);
        EXPECT_EQ(g->Greet(), "你好");
        TIntf<IInterface> base;
        ASSERT_TRUE(Supports<IInterface>(g.Get(), base));
        TIntf<ICounter> counter;
        EXPECT_FALSE(Supports<ICounter>(g.Get(), counter));
        EXPECT_FALSE(counter);
        TIntf<IGreeter> copy = g;
        // Three references are held: g, base from Supports, and copy. The empty counter holds
        // none.
        EXPECT_EQ(dynamic_cast<TGreeter*>(g.Get())->RefCount(), 3);
    }
    // All three references left scope, so the greeter was freed exactly once.
    EXPECT_EQ(gGreeterFreed, 1);

    // A plain test leaves an uncounted object alive.
    auto* raw = new TGreeter;
    // Supports without an out reference takes no count, so the raw object stays alive.
    EXPECT_TRUE(Supports<IGreeter>(raw));
    EXPECT_FALSE(Supports<ICounter>(raw));
    EXPECT_EQ(gGreeterFreed, 1);
    TIntf<IGreeter> hold(raw);
    // Hold raised the count from zero to one, so Reset drops it back to zero and frees the
    // greeter.
    hold.Reset();
    EXPECT_EQ(gGreeterFreed, 2);

    // Components are not counted: references come and go, the owner frees.
    TProbe form(nullptr, "Form1");
    // Owned by form, which frees it when the test ends; interface references on it do not.
    auto* c = new TCountingComponent(&form);
    {
        TIntf<ICounter> i;
        ASSERT_TRUE(Supports<ICounter>(c, i));
        EXPECT_EQ(i->Next(), 1);
        TIntf<IGreeter> g;
        EXPECT_FALSE(Supports<IGreeter>(c, g));
    }
    // The reference went out of scope and N is still readable, so no count freed the component.
    EXPECT_EQ(c->N, 1);
    EXPECT_FALSE(Supports<ICounter>(&form));
    EXPECT_FALSE(Supports<ICounter>(nullptr));
}

TEST_F(ComponentsTest, NewsReachEveryComponentThatActsOnThemLastFirst)
{
    // Listeners are told last first: H, L2, plain, then L1. Plain passes the news to Inner, so
    // Inner logs at plain's place.
    TComponent form;
    new TNewsLog(&form, "L1");
    auto* plain = new TComponent(&form);
    new TNewsLog(&form, "L2");
    new TNewsLogHeir(&form, "H");
    // A plain component passes news on once it owns one that listens, and
    // is told in its place among its owner's components.
    new TNewsLog(plain, "Inner");
    auto* moved = new TComponent(nullptr);
    new TNewsLog(moved, "Moved");
    gLog.clear();
    auto* x = new TComponent(nullptr);
    x->SetName("X");
    form.InsertComponent(x);
    EXPECT_EQ(gLog, (std::vector<std::string>{"H:X", "L2:X", "Inner:X", "L1:X"}));
    // Moving to another owner, or to another place, keeps that order.
    form.InsertComponent(moved);
    plain->SetComponentIndex(0);
    gLog.clear();
    auto* y = new TComponent(nullptr);
    y->SetName("Y");
    form.InsertComponent(y);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Moved:Y", "H:Y", "L2:Y", "L1:Y", "Inner:Y"}));
    gLog.clear();
    // Once removed, plain and Inner hear nothing, and the new component is unnamed. Plain has no
    // owner left, so it is freed by hand.
    form.RemoveComponent(plain);
    new TComponent(&form);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Moved:", "H:", "L2:", "L1:"}));
    FreeObject(plain);
}

TEST_F(ComponentsTest, FindComponentFollowsRenamesMovesAndFrees)
{
    TComponent form;
    auto* a = new TComponent(&form);
    a->SetName("Alpha");
    EXPECT_EQ(form.FindComponent("ALPHA"), a);
    a->SetName("Beta");
    EXPECT_EQ(form.FindComponent("alpha"), nullptr);
    EXPECT_EQ(form.FindComponent("beta"), a);
    auto* b = new TComponent(&form);
    EXPECT_THROW(b->SetName("BETA"), EComponentError);
    b->SetName("Alpha");
    EXPECT_EQ(form.FindComponent("Alpha"), b);
    a->SetComponentIndex(1);
    EXPECT_EQ(form.FindComponent("Beta"), a);
    TComponent other;
    // Moving A to another owner removes it from form's lookup.
    other.InsertComponent(a);
    EXPECT_EQ(form.FindComponent("Beta"), nullptr);
    EXPECT_EQ(other.FindComponent("beta"), a);
    auto* c = new TComponent(nullptr);
    c->SetName("Alpha");
    // C clashes with B's "Alpha", so the insert is refused and C stays ownerless, to be freed
    // here.
    EXPECT_THROW(form.InsertComponent(c), EComponentError);
    FreeObject(c);
    FreeObject(b);
    EXPECT_EQ(form.FindComponent("Alpha"), nullptr);
    // With two thousand names, lookup still finds each component and reports its position in the
    // owner's list.
    for (int i = 0; i < 2000; ++i) (new TComponent(&form))->SetName("C" + std::to_string(i));
    EXPECT_EQ(form.FindComponent("c1999")->ComponentIndex(), 1999);
    EXPECT_EQ(form.FindComponent("C0")->ComponentIndex(), 0);
}

TEST(Guid, ParseAndFormat)
{
    // Hex digits are parsed in either case and always formatted in upper case.
    TGUID g = StringToGUID("{5a0e1c62-3c1b-4f7b-9d10-2b4c7a7e00ff}");
    EXPECT_EQ(GUIDToString(g), "{5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E00FF}");
    EXPECT_TRUE(g == StringToGUID(GUIDToString(g)));
    // Refused: empty text, empty braces, no braces, one hex digit short, one too many, and a
    // non-hex digit.
    for (const char* bad : {"", "{}", "5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E00FF",
                            "{5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E00F}",
                            "{5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E00FFF}",
                            "{5A0E1C62-3C1B-4F7B-9D10-2B4C7A7E00FG}"})
        EXPECT_THROW(StringToGUID(bad), EConvertError) << bad;
}
