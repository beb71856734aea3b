/*
 * Checks the class registries, the proportional width splitter, design-time fake links and the
 * owning object list, using small class hierarchies declared here. TA, TB, TC and TA2 form a tree
 * under TObject, while TX, TCompA and TCompB sit outside it. Each lookup test can therefore ask
 * for a class, an ancestor, a sibling or an unrelated class. Every QZ_CLASS in a class body is
 * paired with a QZ_CLASS_IMPL after it, and the tests use only StaticClass() values as keys. One
 * test touches the global streaming registry and removes its class again before it returns.
 */
#include "cxClasses.h"

#include "TypInfo.h"

#include <gtest/gtest.h>

namespace {

class TA : public TObject { QZ_CLASS(TA, TObject) };
class TB : public TA { QZ_CLASS(TB, TA) };
class TC : public TB { QZ_CLASS(TC, TB) };
class TA2 : public TA { QZ_CLASS(TA2, TA) };
class TX : public TObject { QZ_CLASS(TX, TObject) };
class TCompA : public TObject { QZ_CLASS(TCompA, TObject) };
class TCompB : public TObject { QZ_CLASS(TCompB, TObject) };

QZ_CLASS_IMPL(TA, TObject)
QZ_CLASS_IMPL(TB, TA)
QZ_CLASS_IMPL(TC, TB)
QZ_CLASS_IMPL(TA2, TA)
QZ_CLASS_IMPL(TX, TObject)
QZ_CLASS_IMPL(TCompA, TObject)
QZ_CLASS_IMPL(TCompB, TObject)

TEST(cxRegisteredClassList, DescendantRegisteredFirstKeepsAncestorBefore)
{
    // The descendant TB is registered first, yet TA ends up at index 0: registration places an
    // ancestor before any registered descendant.
    TcxRegisteredClassList list;
    list.Register(TB::StaticClass(), TCompB::StaticClass());
    list.Register(TA::StaticClass(), TCompA::StaticClass());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemAt(0).ItemClass, TA::StaticClass());
    EXPECT_EQ(list.ItemAt(1).ItemClass, TB::StaticClass());

    struct Case { TClass asked; TClass expected; };
    // Find answers with the component of the closest registered class that the asked class is or
    // derives from. TC gets TB's TCompB rather than TA's TCompA, and TA2 falls back to TA. TX and
    // TObject derive from neither, so they get null.
    const Case cases[] = {
        {TC::StaticClass(), TCompB::StaticClass()},
        {TB::StaticClass(), TCompB::StaticClass()},
        {TA2::StaticClass(), TCompA::StaticClass()},
        {TA::StaticClass(), TCompA::StaticClass()},
        {TX::StaticClass(), nullptr},
        {TObject::StaticClass(), nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(list.Find(c.asked), c.expected) << c.asked->Name;
}

TEST(cxRegisteredClassList, AnIndexOutsideTheListIsRefusedInChinese)
{
    TcxRegisteredClassList list;
    try {
        // The list is empty, so index 3 is out of range; the message must match exactly, including
        // the index in parentheses.
        list.ItemAt(3);
        ADD_FAILURE() << "an item of an empty list";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "列表索引越界 (3)");
    }
}

TEST(cxRegisteredClassList, FindPositionReportsLowestDescendant)
{
    TcxRegisteredClassList list;
    // TC and TA2 are unrelated, so the list holds TC at index 0 and TA2 after it.
    list.Register(TC::StaticClass(), TCompB::StaticClass());
    list.Register(TA2::StaticClass(), TCompA::StaticClass());
    int index = -1;
    // TA is not registered, so FindPosition returns false but sets index to 0, where TC, its
    // lowest-indexed registered descendant, sits.
    EXPECT_FALSE(list.FindPosition(TA::StaticClass(), index));
    EXPECT_EQ(index, 0);
    index = 7;
    EXPECT_FALSE(list.FindPosition(TX::StaticClass(), index));
    EXPECT_EQ(index, 7);   // left alone without a descendant
    // A registered between them goes before its first descendant.
    list.Register(TA::StaticClass(), TCompA::StaticClass());
    EXPECT_EQ(list.ItemAt(0).ItemClass, TA::StaticClass());
}

TEST(cxRegisteredClassList, DuplicatePairGoesWithOneUnregister)
{
    TcxRegisteredClassList list;
    list.Register(TA::StaticClass(), TCompA::StaticClass());
    // The same pair registered twice gives two entries, so with the third pair Count reaches 3.
    list.Register(TA::StaticClass(), TCompA::StaticClass());
    list.Register(TA::StaticClass(), TCompB::StaticClass());
    EXPECT_EQ(list.Count(), 3);
    // Unregister drops every entry equal to the pair, both duplicates at once, and leaves the TA
    // with TCompB entry.
    list.Unregister(TA::StaticClass(), TCompA::StaticClass());
    ASSERT_EQ(list.Count(), 1);
    // TB still finds TCompB through its registered ancestor TA.
    EXPECT_EQ(list.Find(TB::StaticClass()), TCompB::StaticClass());
    EXPECT_THROW(list.ItemAt(1), EListError);
}

TEST(cxRegisteredClasses, RegisterFindAndUnregister)
{
    TcxRegisteredClasses classes;
    classes.Register(TA::StaticClass(), "first");
    classes.Register(TB::StaticClass(), "bee");
    // A second Register of TA neither adds an entry nor replaces its description, which stays
    // "first".
    classes.Register(TA::StaticClass(), "second");
    ASSERT_EQ(classes.Count(), 2);
    EXPECT_EQ(classes.GetDescription(0), "first");
    EXPECT_EQ(classes.IndexOfClass(TB::StaticClass()), 1);
    EXPECT_EQ(classes.IndexOfClass(TX::StaticClass()), -1);
    EXPECT_EQ(classes.FindByClassName("TB"), TB::StaticClass());
    // Class names are matched case-sensitively.
    EXPECT_EQ(classes.FindByClassName("tb"), nullptr);
    // Removing TA moves TB down to index 0; removing TX, which was never registered, changes
    // nothing.
    classes.Unregister(TA::StaticClass());
    EXPECT_EQ(classes.GetClass(0), TB::StaticClass());
    classes.Unregister(TX::StaticClass());
    EXPECT_EQ(classes.Count(), 1);
}

TEST(cxRegisteredClasses, StreamingRegistrationWhenAsked)
{
    // Without the flag, Register leaves the global class registry untouched; with it, GetClass
    // finds TA2 by name.
    TcxRegisteredClasses plain(false);
    plain.Register(TA2::StaticClass(), "a2");
    EXPECT_EQ(GetClass("TA2"), nullptr);
    TcxRegisteredClasses streaming(true);
    streaming.Register(TA2::StaticClass(), "a2");
    EXPECT_EQ(GetClass("TA2"), TA2::StaticClass());
    // Takes TA2 out of the global registry again so later tests start without it.
    UnRegisterClass(TA2::StaticClass());
}

// One item's input width, minimum and fixed flag, with the ResultWidth expected after Calculate.
struct AutoItem { int width; int minimum; bool fixed; int expected; };
struct AutoCase { const char* name; int avail; std::vector<AutoItem> items; };

TEST(cxAutoWidthObject, Distribution)
{
    // For 200 over three equal widths, the cumulative shares are 66.7, 133.3 and 200, rounded to
    // 67, 133 and 200, which gives 67, 66 and 67. A fixed item keeps its width and the others
    // share what remains. A share of 66.7 below a minimum of 90 pins that item at 90, and the
    // other two split the remaining 110 into 55 and 55.
    const AutoCase cases[] = {
        {"cumulative rounding", 200, {{100, 0, false, 67}, {100, 0, false, 66}, {100, 0, false, 67}}},
        {"fixed item", 250, {{50, 0, true, 50}, {100, 0, false, 100}, {100, 0, false, 100}}},
        {"minimum pinned", 200, {{100, 90, false, 90}, {100, 0, false, 55}, {100, 0, false, 55}}},
        {"minimum equal to share pins", 300, {{100, 100, false, 100}, {100, 0, false, 100}, {100, 0, false, 100}}},
        {"all fixed", 500, {{30, 0, true, 30}, {40, 0, true, 40}}},
        {"zero widths take minimum", 100, {{0, 12, false, 12}, {0, 0, false, 0}}},
    };
    for (const AutoCase& c : cases) {
        TcxAutoWidthObject obj(int(c.items.size()));
        obj.AvailableSpace = c.avail;
        for (const AutoItem& i : c.items) {
            TcxAutoWidthItem* item = obj.NewItem();
            // Before Calculate, a new item's ResultWidth is -1.
            EXPECT_EQ(item->ResultWidth, -1);
            item->Width = i.width;
            item->MinimumWidth = i.minimum;
            item->IsFixed = i.fixed;
        }
        obj.Calculate();
        int sum = 0;
        for (int k = 0; k < obj.Count(); ++k) {
            EXPECT_EQ(obj.ItemAt(k)->ResultWidth, c.items[size_t(k)].expected) << c.name << " item " << k;
            sum += obj.ItemAt(k)->ResultWidth;
        }
        // Fixed items and zero widths do not stretch to fill the space: the all fixed case sums to
        // 70 and the zero case to 12. Only the other cases must sum to the available space.
        if (std::string(c.name) != "all fixed" && std::string(c.name) != "zero widths take minimum")
            EXPECT_EQ(sum, c.avail) << c.name;
    }
}

TEST(cxAutoWidthObject, SumAlwaysFillsTheSpace)
{
    // Steps the space from 1 to 393 by 7, both below and above the total width of 129, and the
    // rounded widths must always add up exactly.
    for (int avail = 1; avail < 400; avail += 7) {
        TcxAutoWidthObject obj;
        obj.AvailableSpace = avail;
        for (int w : {13, 70, 5, 41}) obj.NewItem()->Width = w;
        obj.Calculate();
        int sum = 0;
        for (int k = 0; k < obj.Count(); ++k) sum += obj.ItemAt(k)->ResultWidth;
        EXPECT_EQ(sum, avail);
    }
}

// Reports whatever Links holds as its fake component links, so the test decides what
// UpdateFakeLinks sees.
class TLinkedComponent : public TcxComponent {
    QZ_CLASS(TLinkedComponent, TcxComponent)
public:
    using TcxComponent::TcxComponent;
    std::vector<TComponent*> Links;
protected:
    void GetFakeComponentLinks(std::vector<TComponent*>& List) override { List = Links; }
};
QZ_CLASS_IMPL(TLinkedComponent, TcxComponent)

TEST(cxComponent, FakeLinksFollowTheListOnlyWhileDesigning)
{
    TComponent owner(nullptr);
    auto* c = new TLinkedComponent(&owner);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    c->Links = {a, b};
    // Links has two entries, yet UpdateFakeLinks sets none while the owner is not in design mode.
    c->UpdateFakeLinks();
    EXPECT_EQ(c->FakeComponentLink1(), nullptr);   // not designing
    owner.SetDesigning(true);
    c->UpdateFakeLinks();
    // Links are filled in list order; with only two entries, the third link stays null.
    EXPECT_EQ(c->FakeComponentLink1(), a);
    EXPECT_EQ(c->FakeComponentLink2(), b);
    EXPECT_EQ(c->FakeComponentLink3(), nullptr);
    // The fake links are published properties, reachable through RTTI.
    EXPECT_TRUE(IsPublishedProp(c, "FakeComponentLink2"));
    FreeObject(b);
    EXPECT_EQ(c->FakeComponentLink2(), nullptr);   // a link never dangles
    // An empty list clears the links set earlier.
    c->Links = {};
    c->UpdateFakeLinks();
    EXPECT_EQ(c->FakeComponentLink1(), nullptr);
}

// Appends its id to the shared log when destroyed, which records the order in which a list frees
// its items.
class TCounted : public TObject {
    QZ_CLASS(TCounted, TObject)
public:
    explicit TCounted(std::vector<int>* log, int id) : FLog(log), FId(id) {}
    ~TCounted() override { FLog->push_back(FId); }
private:
    std::vector<int>* FLog;
    int FId;
};
QZ_CLASS_IMPL(TCounted, TObject)

TEST(cxObjectList, ClearFreesInIndexOrder)
{
    std::vector<int> log;
    {
        TcxObjectList list;
        for (int i = 0; i < 3; ++i) list.Add(new TCounted(&log, i));
        EXPECT_EQ(static_cast<TCounted*>(list.ItemAt(1))->ClassName(), "TCounted");
        // Clear destroys the items in index order, 0 then 1 then 2, and empties the list.
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
        // This item is left in the list at scope end, so the list's destructor frees it and 9
        // becomes the last log entry.
        list.Add(new TCounted(&log, 9));
    }
    EXPECT_EQ(log.back(), 9);
}

}  // namespace
