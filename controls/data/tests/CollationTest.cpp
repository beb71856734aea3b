// The school's names through the data controller: sorted, grouped, listed for
// the filter and searched in sorted order, under each comparison option and
// with both kinds of stored text (8-bit and 16-bit fields).
#include "CollationCases.h"
#include "TestController.h"
#include "TextUtils.h"
#include "cxDataStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace CollationCases;

const std::string kNull = "<Null>";

template <size_t N> std::vector<std::string> Names(const std::string_view (&names)[N])
{
    return std::vector<std::string>(std::begin(names), std::end(names));
}

// The names as entered, then a Null, in one column of the given type.
std::unique_ptr<TTestController> Students(TcxValueTypeClass type, TcxDataControllerOptions options)
{
    auto c = MakeController();
    c->AddColumn("Name", type);
    c->AddColumn("Seat", TcxIntegerValueType::Class());
    std::vector<std::vector<Variant>> rows;
    int seat = 0;
    for (std::string_view name : kNamesAsEntered) rows.push_back({Variant(std::string(name)), Variant(seat++ % 2)});
    rows.push_back({Null(), Variant(0)});
    c->AddRows(rows);
    c->SetOptions(options);
    return c;
}

std::string NameOf(TTestController& c, int record)
{
    Variant v = c.GetValue(record, 0);
    return v.IsNull() ? kNull : VarToStr(v);
}

std::vector<std::string> RowNames(TTestController& c)
{
    std::vector<std::string> out;
    for (int r : c.RowRecords()) out.push_back(NameOf(c, r));
    return out;
}

struct TOrderCase {
    const char* Name;
    TcxDataControllerOptions Options;
    TcxValueTypeClass (*Type)();
    std::vector<std::string> Expected;   // without the Null, which comes first
};

// Upper-cased ASCII letters keep the GBK order apart from case: AMY before
// LILY, and the twins stay two (no trail byte is upper-cased).
const std::vector<std::string> kGbkOrderIgnoringCase = {
    "", "3班", "amy", "Lily", "ＢＯＢ", "陈静", "李娜", "刘洋", "王喆", "王珺", "王琤",
    "王芳", "王磊", "王伟", "王昊", "张三", "张伟", "赵磊",
};

// The 16-bit text compared by its code units: what the main window's grid
// showed for a click on 姓名 before it collated.
std::vector<std::string> CodePointOrder()
{
    std::vector<std::string> v = Names(kNamesInOrder);
    std::sort(v.begin(), v.end());   // UTF-8 bytes order by code point
    return v;
}

std::vector<TOrderCase> OrderCases()
{
    const TcxDataControllerOptions none, ansi{dcoAnsiSort}, ci{dcoCaseInsensitive}, both{dcoAnsiSort, dcoCaseInsensitive};
    return {
        {"ansi, 16-bit", ansi, &TcxWideStringValueType::Class, Names(kNamesInOrder)},
        {"ansi, 8-bit", ansi, &TcxStringValueType::Class, Names(kNamesInOrder)},
        {"ansi ignoring case, 16-bit", both, &TcxWideStringValueType::Class, Names(kNamesInOrder)},
        {"ansi ignoring case, 8-bit", both, &TcxStringValueType::Class, Names(kNamesInOrder)},
        {"byte order ignoring case, 16-bit", ci, &TcxWideStringValueType::Class, kGbkOrderIgnoringCase},
        {"byte order ignoring case, 8-bit", ci, &TcxStringValueType::Class, kGbkOrderIgnoringCase},
        {"stored order, 8-bit", none, &TcxStringValueType::Class, Names(kNamesInGbkOrder)},
        {"stored order, 16-bit", none, &TcxWideStringValueType::Class, CodePointOrder()},
    };
}

std::vector<std::string> WithNullFirst(std::vector<std::string> v)
{
    v.insert(v.begin(), kNull);
    return v;
}

TEST(Collation, SortingByNameUnderEachOption)
{
    for (const TOrderCase& k : OrderCases()) {
        SCOPED_TRACE(k.Name);
        auto c = Students(k.Type(), k.Options);
        c->ChangeSorting(0, soAscending);
        EXPECT_EQ(RowNames(*c), WithNullFirst(k.Expected));
        // Descending reverses the names, the Null last.
        c->ChangeSorting(0, soDescending);
        std::vector<std::string> down = WithNullFirst(k.Expected);
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(RowNames(*c), down);
    }
}

TEST(Collation, SortingByNameThenAnotherKeyKeepsTheNameOrder)
{
    // Seat first, then the name: each seat's names in the collation's order.
    auto c = Students(TcxWideStringValueType::Class(), {dcoAnsiSort});
    c->ChangeSorting(1, soAscending);
    c->ChangeSorting(0, soAscending);
    std::vector<std::string> expected[2];
    for (std::string_view name : kNamesInOrder) {
        const auto at = std::find(std::begin(kNamesAsEntered), std::end(kNamesAsEntered), name);
        expected[(at - std::begin(kNamesAsEntered)) % 2].push_back(std::string(name));
    }
    expected[0].insert(expected[0].begin(), kNull);
    std::vector<std::string> all = expected[0];
    all.insert(all.end(), expected[1].begin(), expected[1].end());
    EXPECT_EQ(RowNames(*c), all);
}

TEST(Collation, GroupingByNameGivesOneGroupPerNameInOrder)
{
    for (const TOrderCase& k : OrderCases()) {
        SCOPED_TRACE(k.Name);
        auto c = Students(k.Type(), k.Options);
        c->Groups()->ChangeGroupIndex(0, 0);
        std::vector<std::string> groups;
        for (int row = 0; row < c->GetRowCount(); ++row) {
            TcxDataControllerRowInfo info = c->GetRowInfo(row);
            groups.push_back(NameOf(*c, info.RecordIndex));
        }
        // Twins are two groups; the Null group comes first.
        EXPECT_EQ(groups, WithNullFirst(k.Expected));
    }
}

TEST(Collation, TheFilterValueListFollowsTheSortingOrder)
{
    const TcxDataControllerOptions ansi{dcoAnsiSort}, both{dcoAnsiSort, dcoCaseInsensitive};
    for (TcxDataControllerOptions options : {ansi, both})
        for (auto type : {&TcxWideStringValueType::Class, &TcxStringValueType::Class}) {
            auto c = Students(type(), options);
            std::unique_ptr<TcxFilterValueList> list(c->Filter()->CreateValueList());
            static_cast<TcxDataFilterValueList*>(list.get())->Load(0);
            std::vector<std::string> values;
            for (int i = list->FirstValueIndex(); i < list->Count(); ++i) values.push_back(list->Items(i)->DisplayText);
            std::vector<std::string> expected = Names(kNamesInOrder);
            // The empty name is a value; the Null makes the blank entries.
            EXPECT_EQ(values, expected);
            EXPECT_GE(list->IndexOfKind(fviBlanks), 0);
        }
}

TEST(Collation, IgnoringCaseKeepsWidth)
{
    // Class names typed in full width and in ASCII, in either case: ignoring
    // case groups ABC with abc and ＡＢＣ with ａｂｃ, the narrow group first.
    for (auto type : {&TcxWideStringValueType::Class, &TcxStringValueType::Class}) {
        auto c = MakeController();
        c->AddColumn("Class", type());
        c->AddRows({{Variant("ａｂｃ")}, {Variant("ABC")}, {Variant("ＡＢＣ")}, {Variant("abc")}});
        c->SetOptions({dcoAnsiSort, dcoCaseInsensitive});
        c->Groups()->ChangeGroupIndex(0, 0);
        std::vector<std::string> groups;
        for (int row = 0; row < c->GetRowCount(); ++row) groups.push_back(NameOf(*c, c->GetRowInfo(row).RecordIndex));
        // Each group shows its first record as entered.
        EXPECT_EQ(groups, (std::vector<std::string>{"ABC", "ａｂｃ"}));
    }
}

TEST(Collation, ExpandedNameGroupsAreFoundAgainAfterARefresh)
{
    // Expansion is restored by searching the sorted records for each group's
    // name: the search must order names as the sort did, or groups collapse.
    auto c = Students(TcxWideStringValueType::Class(), {dcoAnsiSort, dcoSaveExpanding});
    c->Groups()->ChangeGroupIndex(0, 0);
    for (const char* name : {"王珺", "王琤", "amy", "王喆"})
        for (int row = 0; row < c->GetRowCount(); ++row)
            if (NameOf(*c, c->GetRowInfo(row).RecordIndex) == name && c->GetRowInfo(row).Level == 0) {
                c->Groups()->ChangeExpanding(row, true, false);
                break;
            }
    const std::vector<std::string> before = c->Rows();
    ASSERT_EQ(before.size(), std::size(kNamesInOrder) + 1 + 4);
    c->Refresh();
    EXPECT_EQ(c->Rows(), before);
}

}  // namespace
