// The recent-values list and the distinct values of a data-set field.
#include "CollationCases.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "ToolCtrlsEh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DBGridTest;

namespace {

// Copies a string list's texts in order into a vector, so a whole list can be checked with one
// EXPECT_EQ.
std::vector<std::string> Texts(const TStrings* s)
{
    std::vector<std::string> r;
    for (int i = 0; i < s->Count(); ++i) r.push_back(s->Strings(i));
    return r;
}

// Adds straight to Items, not through AddItem, so the starting list takes no moving, trimming or
// limit rules.
void Fill(TMRUListEh& m, const std::vector<std::string>& items)
{
    for (const std::string& s : items) m.Items()->Add(s);
}

TEST(RecentValues, AddingMovesAHeldTextToTheEndOrAppends)
{
    struct Case {
        bool CaseSensitive;
        std::string Added;
        std::vector<std::string> After;
    } cases[] = {
        {false, "abc", {"x", "y", "ABC"}},          // stored letters kept
        {true, "abc", {"x", "ABC", "y", "abc"}},
        {false, "y", {"x", "ABC", "y"}},
        {false, "  ", {"x", "ABC", "y"}},           // blank text: nothing
        {false, " z ", {"x", "ABC", "y", " z "}},   // kept untrimmed
        {false, "张三", {"x", "ABC", "y", "张三"}},
    };
    // Each case starts from a fresh list of x, ABC, y, so no case sees another's additions.
    for (const Case& c : cases) {
        TMRUListEh m;
        m.SetCaseSensitive(c.CaseSensitive);
        Fill(m, {"x", "ABC", "y"});
        m.AddItem(c.Added);
        EXPECT_EQ(Texts(m.Items()), c.After) << c.Added << " " << c.CaseSensitive;
    }
}

TEST(RecentValues, LimitDropsTheOldest)
{
    TMRUListEh m;
    // 101 additions against the default limit of 100 push out only the oldest, t1, so t2 comes
    // first.
    for (int i = 1; i <= 101; ++i) m.AddItem("t" + std::to_string(i));
    ASSERT_EQ(m.Items()->Count(), 100);
    EXPECT_EQ(m.Items()->Strings(0), "t2");
    EXPECT_EQ(m.Items()->Strings(99), "t101");
    // Lowering the limit cuts from the front: of t2..t101 the newest three stay.
    m.SetLimit(3);
    EXPECT_EQ(Texts(m.Items()), (std::vector<std::string>{"t99", "t100", "t101"}));
    m.SetLimit(0);
    EXPECT_EQ(m.Items()->Count(), 0);
    // A negative limit counts as 0, on an empty list too.
    EXPECT_NO_THROW(m.SetLimit(-5));
    EXPECT_EQ(m.Limit(), 0);
    // At limit 0 an added text is dropped at once.
    m.AddItem("a");
    EXPECT_EQ(m.Items()->Count(), 0);
}

TEST(RecentValues, CollectMatchesByPrefixThroughTheFilter)
{
    GuiTest::Init();
    TMRUListEh m;
    Fill(m, {"abc", "Abd", "xy", "ab"});
    TStringList target;
    target.Add("old");
    // The old entry of the target is gone, so matches replace its contents; without case, prefix
    // ab takes abc, Abd and ab in list order.
    EXPECT_TRUE(m.CollectMatches(&target, "ab"));
    EXPECT_EQ(Texts(&target), (std::vector<std::string>{"abc", "Abd", "ab"}));
    m.SetCaseSensitive(true);
    m.CollectMatches(&target, "ab");
    EXPECT_EQ(Texts(&target), (std::vector<std::string>{"abc", "ab"}));
    // An empty prefix matches every item.
    m.CollectMatches(&target, "");
    EXPECT_EQ(Texts(&target), (std::vector<std::string>{"abc", "Abd", "xy", "ab"}));
    // The filter receives the prefix's verdict in accept and may narrow it. Only abc and Abd pass
    // because target.Count() is read while the target grows, after it was emptied.
    m.OnFilterItem = [&](TObject*, bool& accept) { accept = accept && m.Items()->Count() > 0 && target.Count() < 2; };
    m.CollectMatches(&target, "");
    EXPECT_EQ(Texts(&target), (std::vector<std::string>{"abc", "Abd"}));
    // A filter may also take an item the prefix refused.
    m.OnFilterItem = [](TObject*, bool& accept) { accept = true; };
    // Prefix zz matches nothing, yet the filter accepts all four items.
    m.CollectMatches(&target, "zz");
    EXPECT_EQ(target.Count(), 4);
}

TEST(RecentValues, AssignCopiesAllButAutoAdd)
{
    TMRUListEh from, to;
    Fill(from, {"a", "b"});
    from.SetActive(true);
    from.SetLimit(5);
    from.SetRows(3);
    from.SetCaseSensitive(true);
    from.SetAutoAdd(false);
    int changes = 0;
    // Counts how often the target's Active setting changes.
    to.OnActiveChanged = [&](TObject*) { ++changes; };
    to.Assign(&from);
    EXPECT_EQ(Texts(to.Items()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(to.Active());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(to.Limit(), 5);
    EXPECT_EQ(to.Rows(), 3);
    EXPECT_TRUE(to.CaseSensitive());
    // AutoAdd keeps the target's own true, though the source had false.
    EXPECT_TRUE(to.AutoAdd());
    // Setting Active to the value it already has raises no event.
    to.SetActive(true);
    EXPECT_EQ(changes, 1);
}

TEST(DistinctValues, OneOfEqualTextsSortedAndTheRecordKept)
{
    auto ds = MakeStudents({{1, "a", true, 1}, {2, "B", false, 2}, {3, "A", true, 3}, {4, "b", true, NAN}});
    ds->First();
    // The current record is moved to Id 2 to check that loading the values puts it back.
    ds->Next();
    TDatasetFieldValueListEh values;
    values.SetSourceDataSet(ds.get());
    values.SetValueFieldName("Name");
    EXPECT_TRUE(values.Obsolete());
    // a and A, B and b are equal without case; the first met of each (Id 1, Id 2) is kept.
    EXPECT_EQ(Texts(values.DistinctValues()), (std::vector<std::string>{"a", "B"}));
    EXPECT_FALSE(values.Obsolete());
    // The user's record stays current.
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
    // A change of the data marks the values for reloading.
    ds->Edit();
    ds->FieldByName("Name")->SetAsString("c");
    ds->Post();
    ds->Refresh();
    // Posting and refreshing the data set marks the loaded values obsolete again.
    EXPECT_TRUE(values.Obsolete());
    // Record 2's B became c, so Id 4's b now stands alone: a, b, c.
    EXPECT_EQ(Texts(values.DistinctValues()), (std::vector<std::string>{"a", "b", "c"}));
    // Another field, or a field that is not there.
    values.SetValueFieldName("Id");
    EXPECT_EQ(values.DistinctValues()->Count(), 4);
    // A field the data set lacks gives an empty list, and the values stay obsolete.
    values.SetValueFieldName("Missing");
    EXPECT_EQ(values.DistinctValues()->Count(), 0);
    EXPECT_TRUE(values.Obsolete());
    // With no data set the list is empty too.
    values.SetSourceDataSet(nullptr);
    values.SetValueFieldName("Name");
    EXPECT_EQ(values.DistinctValues()->Count(), 0);
}

TEST(DistinctValues, TheSchoolsNamesComeInTheCollationsOrderTwinsApart)
{
    // Each name twice, in two different orders, and one written in other
    // case and width: the list keeps one of each, in the order of the
    // Chinese collation, and the twins 王珺 and 王琤 as two names.
    std::vector<TStudentRow> rows;
    int id = 0;
    // The entered order and the GBK order each add every name once, so each name comes in twice.
    for (std::string_view name : CollationCases::kNamesAsEntered) rows.push_back({++id, std::string(name), true, 1});
    for (std::string_view name : CollationCases::kNamesInGbkOrder) rows.push_back({++id, std::string(name), true, 1});
    // The name written in other case and width.
    rows.push_back({++id, "LILY", true, 1});
    auto ds = MakeStudents(rows);
    TDatasetFieldValueListEh values;
    values.SetSourceDataSet(ds.get());
    values.SetValueFieldName("Name");
    // Duplicates merge and the rest follow kNamesInOrder exactly.
    EXPECT_EQ(Texts(values.DistinctValues()), std::vector<std::string>(std::begin(CollationCases::kNamesInOrder),
                                                                       std::end(CollationCases::kNamesInOrder)));
}

}  // namespace
