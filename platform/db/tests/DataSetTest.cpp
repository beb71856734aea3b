// The in-memory data set: opening, navigation, editing, bookmarks, searching,
// filters, sorting, fields and their texts, and the data links' notices.
#include "DB.h"
#include "DBClient.h"
#include "SysUtils.h"
#include "StringLists.h"
#include "Streams.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

namespace {

// A set of people: Id, Name, Born, Paid, Active.
std::unique_ptr<TDataSet> MakePeople(const std::vector<std::tuple<int, std::string, double>>& rows)
{
    // Fields are defined in the order Id, Name, Paid, Born, Active, with Name declared at size 10.
    // Born and Active are never written here, so every row leaves them Null. The Locate and filter
    // tests below rely on that, for example "Born is null" matching all five rows.
    auto ds = std::make_unique<TDataSet>();
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 10);
    ds->FieldDefs()->Add("Paid", ftFloat);
    ds->FieldDefs()->Add("Born", ftDateTime);
    ds->FieldDefs()->Add("Active", ftBoolean);
    // Opens the set from the definitions above. A set with no definitions raises here instead, as
    // ClosedSetRaisesTheLibraryTexts shows.
    ds->CreateDataSet();
    for (auto& [id, name, paid] : rows) {
        // Each row goes through Append, the setters and Post, so rows keep the order of the
        // vector: the first tuple becomes RecNo 1.
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(id);
        ds->FieldByName("Name")->SetAsString(name);
        ds->FieldByName("Paid")->SetAsFloat(paid);
        ds->Post();
    }
    // After the last Post the cursor sits on the final appended row. First puts callers on record
    // 1 with Bof true, which NavigationBofEofRecNo checks at once.
    ds->First();
    return ds;
}

std::unique_ptr<TDataSet> FivePeople()
{
    // Five rows with Ids 1 to 5 and Paid 10 to 50 in steps of 10. The names mix Chinese with Latin
    // in both cases, so case-sensitive and case-insensitive searches and filters have something to
    // tell apart.
    return MakePeople({{1, "王五", 10}, {2, "alice", 20}, {3, "Bob", 30}, {4, "carol", 40}, {5, "李四", 50}});
}

// Collects the Id of every row the set currently shows, in its current order, so filter and sort
// tests can compare whole orders at once.
std::vector<int> Ids(TDataSet* ds)
{
    std::vector<int> out;
    // The position is saved as a bookmark and restored at the end, so calling Ids in the middle of
    // a test does not move the cursor the test checks next.
    TBookmark b = ds->Bookmark();
    ds->First();
    while (!ds->Eof()) {
        out.push_back(ds->FieldByName("Id")->AsInteger());
        ds->Next();
    }
    // An empty bookmark, or one whose row has gone, is not restored; the cursor then stays at Eof
    // after the walk.
    if (!b.empty() && ds->BookmarkValid(b)) ds->GotoBookmark(b);
    return out;
}

// Records every notice a link gets, in order.
class TRecLink : public TDataLink {
public:
    // One entry per notice, such as "scrolled 1" or "record Name", in the order the set sends
    // them. Tests clear it between steps so each step is checked on its own.
    std::vector<std::string> Log;

protected:
    // Reads Active() at the moment of the notice, so connecting logs "active" and closing the set
    // logs "inactive".
    void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { Log.push_back("changed"); }
    void DataSetScrolled(int d) override { Log.push_back("scrolled " + std::to_string(d)); }
    void EditingChanged() override { Log.push_back(Editing() ? "editing" : "browsing"); }
    void LayoutChanged() override { Log.push_back("layout"); }
    // A notice that carries no field, such as the one that follows Edit, is logged as "record -".
    void RecordChanged(TField* f) override { Log.push_back("record " + (f ? f->FieldName() : std::string("-"))); }
    void UpdateData() override { Log.push_back("update"); }
};

}

// The set has a definition but was never opened. RecordCount and Next raise EDatabaseError with
// the library's own text, while IsEmpty answers true instead of raising.
TEST(DataSet, ClosedSetRaisesTheLibraryTexts)
{
    TDataSet ds;
    ds.FieldDefs()->Add("Id", ftInteger);
    try {
        ds.RecordCount();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "不能在已关闭的数据集上执行此操作");
    }
    EXPECT_THROW(ds.Next(), EDatabaseError);
    EXPECT_TRUE(ds.IsEmpty());
    TDataSet none;
    // A set with no field definitions at all cannot be created.
    EXPECT_THROW(none.CreateDataSet(), EDatabaseError);
}

TEST(DataSet, NavigationBofEofRecNo)
{
    auto ds = FivePeople();
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 2, 3, 4, 5}));
    // Last leaves Eof true while staying on the last row. A further Next neither moves nor clears
    // it; only Prior does.
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 5);
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 5);
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 4);
    // From RecNo 4, asking for ten rows back moves only three, to RecNo 1. MoveBy returns the
    // distance actually moved, -3, and sets Bof.
    EXPECT_EQ(ds->MoveBy(-10), -3);
    EXPECT_TRUE(ds->Bof());
    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Bob");
}

TEST(DataSet, EditPostCancelDelete)
{
    auto ds = FivePeople();
    // Locate with no options puts the cursor on Id 3, RecNo 3, for the edits below.
    ds->Locate("Id", 3, {});
    ds->Edit();
    EXPECT_EQ(ds->State(), dsEdit);
    ds->FieldByName("Name")->SetAsString("Robert");
    // While editing, OldValue still holds the stored text, which is what Cancel brings back.
    EXPECT_EQ(ds->FieldByName("Name")->OldValue().AsString(), "Bob");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Bob");
    ds->Edit();
    ds->FieldByName("Name")->SetAsString("Robert");
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Robert");

    // Insert goes before the current record; cancel brings the set back.
    ds->Insert();
    // The new row takes RecNo 3 and pushes Id 3 to RecNo 4; its fields start Null.
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_TRUE(ds->FieldByName("Id")->IsNull());
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 3);
    EXPECT_EQ(ds->RecordCount(), 5);

    ds->Insert();
    ds->FieldByName("Id")->SetAsInteger(9);
    ds->Post();
    // The posted insert sits before Id 3 and the cursor stays on it, so the Delete below removes
    // Id 9.
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 2, 9, 3, 4, 5}));

    // Deleting moves the cursor to the row that followed, Id 3. Deleting the last row, Id 5,
    // instead lands on the new last row, Id 4.
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 3);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 4);
    EXPECT_EQ(ds->RecordCount(), 4);
    // Moving off a modified record posts it; an unmodified one is cancelled.
    ds->Edit();
    ds->FieldByName("Paid")->SetAsFloat(1.5);
    // First posts the modified row before leaving it, so the state is back to dsBrowse, and Last
    // then shows the posted 1.5.
    ds->First();
    EXPECT_EQ(ds->State(), dsBrowse);
    ds->Last();
    EXPECT_DOUBLE_EQ(ds->FieldByName("Paid")->AsFloat(), 1.5);
}

TEST(DataSet, WritingOutsideEditStateRaises)
{
    auto ds = FivePeople();
    try {
        // Writing a field while browsing raises instead of starting an edit.
        ds->FieldByName("Name")->SetAsString("x");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "数据集不处于编辑或插入状态");
    }
    // An unknown field name raises, and the message quotes the name as it was asked for.
    EXPECT_THROW(ds->FieldByName("Nope"), EDatabaseError);
    try {
        ds->FieldByName("Nope");
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "找不到字段 'Nope'");
    }
}

TEST(DataSet, EmptySetEditInsertsAndDeleteRaises)
{
    auto ds = MakePeople({});
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Bof() && ds->Eof());
    // Delete on an empty set raises.
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    // Edit on an empty set has no row to edit and switches to dsInsert. The pending row makes
    // IsEmpty false, but RecordCount does not count it until it is posted.
    ds->Edit();
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_FALSE(ds->IsEmpty());
    EXPECT_EQ(ds->RecordCount(), 0);
    // Cancel discards the pending row and the set is empty again.
    ds->Cancel();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(DataSet, RequiredAndValidation)
{
    auto ds = MakePeople({});
    ds->FieldByName("Name")->SetRequired(true);
    ds->Append();
    ds->FieldByName("Id")->SetAsInteger(1);
    try {
        // Post checks Required fields. Name is Null, so it raises and the set stays in dsInsert
        // with the typed Id, letting the row be completed and posted again.
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "字段 'Name' 必须有值");
    }
    EXPECT_EQ(ds->State(), dsInsert);
    // OnValidate runs on each write, and throwing from it rejects the value: -1 is refused and the
    // field keeps 7.
    ds->FieldByName("Id")->OnValidate = [](TField* f) {
        if (f->AsInteger() < 0) throw EDatabaseError("negative");
    };
    ds->FieldByName("Id")->SetAsInteger(7);
    EXPECT_THROW(ds->FieldByName("Id")->SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 7);
    // Text that does not parse as the field's type raises too: "abc" for an integer, and month 13,
    // day 45 for a date-time.
    EXPECT_THROW(ds->FieldByName("Id")->SetAsString("abc"), EDatabaseError);
    EXPECT_THROW(ds->FieldByName("Born")->SetAsString("2008-13-45"), EDatabaseError);
}

TEST(DataSet, FieldTextsAndConversions)
{
    auto ds = FivePeople();
    TField* name = ds->FieldByName("Name");
    TField* paid = ds->FieldByName("Paid");
    TField* born = ds->FieldByName("Born");
    auto* active = static_cast<TBooleanField*>(ds->FieldByName("Active"));
    ds->Edit();
    // A text longer than the size (ten GBK bytes) is kept whole.
    name->SetAsString("一二三四五六");
    // Six Chinese characters are twelve GBK bytes against a size of ten, yet AsString returns all
    // six.
    EXPECT_EQ(name->AsString(), "一二三四五六");
    born->SetAsString("2008-03-05 14:30:00");
    EXPECT_DOUBLE_EQ(born->AsDateTime(), EncodeDateTime(2008, 3, 5, 14, 30, 0, 0));
    // In this format m gives the month without a leading zero, so the text shows 3 rather than 03.
    static_cast<TDateTimeField*>(born)->SetDisplayFormat("yyyy年m月d日");
    EXPECT_EQ(born->DisplayText(), "2008年3月5日");
    paid->SetAsString("12.5");
    static_cast<TFloatField*>(paid)->SetDisplayFormat("0.00");
    EXPECT_EQ(paid->DisplayText(), "12.50");
    EXPECT_EQ(paid->Text(), "12.50");   // the display format serves editing too
    // AsString ignores both formats and gives the stored value's own text.
    EXPECT_EQ(paid->AsString(), "12.5");
    // Once an edit format is set, Text uses it in place of the display format: 12.5 becomes
    // "12.500".
    static_cast<TFloatField*>(paid)->SetEditFormat("0.000");
    EXPECT_EQ(paid->Text(), "12.500");
    EXPECT_EQ(paid->Alignment(), taRightJustify);
    // The text before the semicolon is shown for true and the text after it for false. SetText
    // parses the same pair back, so "√" sets true.
    active->SetDisplayValues("√;-");
    active->SetAsBoolean(true);
    EXPECT_EQ(active->DisplayText(), "√");
    active->SetAsBoolean(false);
    EXPECT_EQ(active->DisplayText(), "-");
    active->SetText("√");
    EXPECT_TRUE(active->AsBoolean());
    // A cleared, Null boolean shows an empty text rather than either of the two display values.
    active->Clear();
    EXPECT_EQ(active->DisplayText(), "");
    // The handler gets display true for DisplayText and false for the editing text. Here only the
    // display text gets the angle brackets.
    name->OnGetText = [](TField* f, std::string& text, bool display) { text = display ? "<" + f->AsString() + ">" : f->AsString(); };
    EXPECT_EQ(name->DisplayText(), "<一二三四五六>");
    // The display text of a value already read is the field's own display
    // text, formats and OnGetText included.
    active->SetAsBoolean(true);
    // Each field's current value fed back through DisplayTextOf must give the same text as
    // DisplayText. So "12.50", "2008年3月5日", "√" and the bracketed name all come out as above.
    for (TField* f : {name, paid, born, static_cast<TField*>(active), ds->FieldByName("Id")})
        EXPECT_EQ(f->DisplayTextOf(f->AsVariant()), f->DisplayText()) << f->FieldName();
    active->Clear();
    // A Null value gives an empty text here as well.
    EXPECT_EQ(active->DisplayTextOf(active->AsVariant()), "");
    ds->Post();
}

// A wide text field's size counts characters, whatever kind of text comes
// in and however many bytes its characters take.
// A wide text field holds its texts as wide texts, whole: one longer than
// its size too, so that nothing is cut without a word (the data-aware
// controls hold what the operator types to the size).
TEST(DataSet, WideTextFieldsKeepTheirTextsWhole)
{
    TDataSet ds;
    // The size is 3, yet the cases include texts of four and five characters, narrow and wide
    // input, and an integer. Each must come back unchanged and be stored as a wide text,
    // varOleStr.
    ds.FieldDefs()->Add("Title", ftWideString, 3);
    ds.CreateDataSet();
    TField* title = ds.FieldByName("Title");
    struct Case {
        Variant In;
        const char* Out;
    } cases[] = {
        {Variant("abc"), "abc"},
        {Variant("abcd"), "abcd"},
        {Variant("恒岳"), "恒岳"},
        {Variant("恒岳驾校"), "恒岳驾校"},
        {Variant::FromWide("驾校abc"), "驾校abc"},
        {Variant::FromWide("ab"), "ab"},
        {Variant(12345), "12345"},
    };
    for (const Case& c : cases) {
        // Each case appends its own row, so the checks read the value just posted and not an
        // overwritten one.
        ds.Append();
        title->SetValue(c.In);
        ds.Post();
        EXPECT_EQ(title->AsString(), c.Out) << c.Out;
        EXPECT_EQ(title->Value().VType(), varOleStr) << c.Out;
    }
}

TEST(DataSet, IntegerFieldRanges)
{
    TDataSet ds;
    ds.FieldDefs()->Add("S", ftSmallint);
    ds.FieldDefs()->Add("W", ftWord);
    ds.FieldDefs()->Add("L", ftLargeint);
    ds.CreateDataSet();
    ds.Append();
    // 40000 is above the Smallint range and -1 is below the Word range; both raise instead of
    // wrapping.
    EXPECT_THROW(ds.FieldByName("S")->SetAsInteger(40000), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("W")->SetAsInteger(-1), EDatabaseError);
    // 2^40 = 1099511627776 needs more than 32 bits and round-trips through the Largeint field.
    ds.FieldByName("L")->SetAsLargeInt(int64_t(1) << 40);
    EXPECT_EQ(ds.FieldByName("L")->AsLargeInt(), int64_t(1) << 40);
    // A fraction is rounded to the nearest integer, so 2.6 becomes 3. The loop below must leave
    // this value untouched.
    ds.FieldByName("S")->SetAsFloat(2.6);
    EXPECT_EQ(ds.FieldByName("S")->AsInteger(), 3);
    // Whole numbers written as text that no integer holds are invalid values,
    // reported with the text as typed; the field keeps what it had.
    for (const char* field : {"S", "W", "L"}) {
        // Each text is a whole number in exponent form. 9.3e18 is just above the largest 64-bit
        // signed value, about 9.22e18, so even L must refuse all four texts.
        for (const char* text : {"1e30", "-1e30", "9.3e18", "1e308"}) {
            try {
                ds.FieldByName(field)->SetAsString(text);
                ADD_FAILURE() << field << " took " << text;
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("'") + text + "' 不是字段 '" + field + "' 的有效整数值");
            }
        }
    }
    EXPECT_EQ(ds.FieldByName("S")->AsInteger(), 3);
    // 1e18 fits in 64 bits, so exponent text is accepted when the whole number fits: L becomes
    // 1000000000000000000.
    ds.FieldByName("L")->SetAsString("1e18");
    EXPECT_EQ(ds.FieldByName("L")->AsLargeInt(), int64_t(1000000000000000000));
    ds.Post();
}

TEST(DataSet, BookmarksFollowTheRowsAndCompareByPosition)
{
    auto ds = FivePeople();
    ds->SetRecNo(2);
    TBookmark b2 = ds->Bookmark();
    ds->SetRecNo(4);
    TBookmark b4 = ds->Bookmark();
    // Bookmarks compare by row position: RecNo 2 against RecNo 4 gives -1, the reverse gives 1,
    // and the same bookmark gives 0.
    EXPECT_EQ(ds->CompareBookmarks(b2, b4), -1);
    EXPECT_EQ(ds->CompareBookmarks(b4, b2), 1);
    EXPECT_EQ(ds->CompareBookmarks(b2, b2), 0);
    // An empty bookmark compares lower than a real one.
    EXPECT_EQ(ds->CompareBookmarks("", b2), -1);
    ds->GotoBookmark(b2);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
    // Deleting a row invalidates only that row's bookmark. GotoBookmark on it raises, while the
    // bookmark to RecNo 4 stays valid.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(b2));
    EXPECT_THROW(ds->GotoBookmark(b2), EDatabaseError);
    EXPECT_TRUE(ds->BookmarkValid(b4));
    // Reopening the set invalidates every bookmark taken before Close.
    ds->Close();
    ds->Open();
    EXPECT_FALSE(ds->BookmarkValid(b4));
}

TEST(DataSet, AppendedRowsTakeTheirPlacesAfterTheOthers)
{
    auto ds = FivePeople();
    ds->SetRecNo(3);
    const TBookmark b3 = ds->Bookmark();
    auto append = [&](int id) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(id);
        ds->Post();
    };
    for (int id : {6, 7}) {
        append(id);
        // With five rows, appending Id 6 and then Id 7 puts them at RecNo 6 and 7. The new row's
        // place is after every existing row, not after the cursor.
        EXPECT_EQ(ds->RecNo(), id);
    }
    // A cancelled append leaves no place behind.
    ds->Append();
    ds->Cancel();
    // The cancelled append is not counted, and the next appended row takes RecNo 8 with no gap.
    EXPECT_EQ(ds->RecordCount(), 7);
    append(8);
    EXPECT_EQ(ds->RecNo(), 8);
    const TBookmark b8 = ds->Bookmark();
    // A bookmark taken before the appends still compares lower than the newest row's, and it still
    // reaches RecNo 3.
    EXPECT_EQ(ds->CompareBookmarks(b3, b8), -1);
    ds->GotoBookmark(b3);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_TRUE(ds->Locate("Id", 7, {}));
    EXPECT_EQ(ds->RecNo(), 7);
    // An appended row the filter refuses leaves the set; the next one follows the last shown.
    ds->SetFilter("Id < 100");
    ds->SetFiltered(true);
    // Id 200 fails "Id < 100" and drops out of the view after Post. Id 9 then takes RecNo 9, right
    // after Id 8.
    append(200);
    append(9);
    EXPECT_EQ(ds->RecNo(), 9);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Inserted in the middle, then appended: every place moves with it.
    ds->SetRecNo(2);
    ds->Insert();
    ds->FieldByName("Id")->SetAsInteger(10);
    // Id 10 goes in at RecNo 2, so the rows read 1, 10, 2, …, 9. Id 11, appended after them, is
    // the eleventh row, and Id 2 has moved to RecNo 3.
    ds->Post();
    append(11);
    EXPECT_EQ(ds->RecNo(), 11);
    EXPECT_TRUE(ds->Locate("Id", 2, {}));
    EXPECT_EQ(ds->RecNo(), 3);
}

TEST(DataSet, LocateAndLookup)
{
    auto ds = FivePeople();
    struct Case {
        std::string fields;
        Variant values;
        TLocateOptions options;
        int expectId;   // 0: not found
    };
    // "3" matches the integer 3 after conversion, while "1e30" fits no integer and finds nothing
    // instead of raising. A multi-field search takes names joined by ";" and a variant array with
    // one value per name. Null matches Born, which is Null in every row, so the first row is
    // found.
    std::vector<Case> cases = {
        {"Id", 4, {}, 4},
        {"Id", "3", {}, 3},
        {"Id", 99, {}, 0},
        {"Id", "1e30", {}, 0},   // no integer holds it: not found
        {"Name", "ALICE", {}, 0},
        {"Name", "ALICE", {loCaseInsensitive}, 2},
        {"Name", "ca", {loPartialKey}, 4},
        {"Name", "李四", {}, 5},
        {"Id;Name", VarArrayOf({Variant(3), Variant("Bob")}), {}, 3},
        {"Id;Name", VarArrayOf({Variant(3), Variant("bob")}), {}, 0},
        {"Born", Null(), {}, 1},
    };
    // Each case starts from record 1, so a failed search is checked to have left the cursor there.
    for (const Case& c : cases) {
        ds->First();
        bool found = ds->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectId != 0) << c.fields;
        if (found) EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), c.expectId) << c.fields;
        else EXPECT_EQ(ds->RecNo(), 1) << c.fields;
    }
    ds->First();
    // Lookup returns the result field's value without moving the cursor; a key with no match
    // returns Null.
    EXPECT_EQ(ds->Lookup("Id", 5, "Name").AsString(), "李四");
    EXPECT_TRUE(ds->Lookup("Id", 55, "Name").IsNull());
    // Two result fields give a variant array in the order they are named, Id first and then Paid.
    Variant two = ds->Lookup("Name", "Bob", "Id;Paid");
    EXPECT_EQ(VarArrayGet(two, {0}).AsInteger(), 3);
    EXPECT_EQ(ds->RecNo(), 1);
    // The search index follows edits.
    ds->Locate("Id", 5, {});
    ds->Edit();
    // Changing the key from 5 to 50 must show up in later searches: the old value no longer
    // matches and the new one does.
    ds->FieldByName("Id")->SetAsInteger(50);
    ds->Post();
    ds->First();
    EXPECT_FALSE(ds->Locate("Id", 5, {}));
    EXPECT_TRUE(ds->Locate("Id", 50, {}));
}

TEST(DataSet, FilterExpressions)
{
    auto ds = FivePeople();
    struct Case {
        std::string filter;
        std::vector<int> ids;
    };
    // With "like", % stands for any run and _ for one character, so '_o%' keeps Bob but not carol,
    // whose second letter is a. An equals comparison with a trailing * matches carol alone. A
    // field name may be bracketed. "Paid * 2 > 70" keeps Paid 40 and 50. A doubled quote stands
    // for one quote inside a text.
    std::vector<Case> cases = {
        {"Id > 2", {3, 4, 5}},
        {"Id >= 2 and Id <= 3", {2, 3}},
        {"Id = 1 or Id = 5", {1, 5}},
        {"not (Id < 5)", {5}},
        {"Name like '%o%'", {3, 4}},
        {"Name like '_o%'", {3}},
        {"Name like '%四'", {5}},
        {"Name not like '%o%'", {1, 2, 5}},
        {"Name = 'Bob'", {3}},
        {"Name = 'c*'", {4}},
        {"[Name] = 'alice' or Paid = 50", {2, 5}},
        {"Born is null", {1, 2, 3, 4, 5}},
        {"Born is not null", {}},
        {"Id in (1, 3, 7)", {1, 3}},
        {"Paid * 2 > 70", {4, 5}},
        {"Name = 'it''s'", {}},
    };
    // Each case switches the filter off again, and the check after the loop confirms that all five
    // rows return.
    for (const Case& c : cases) {
        ds->SetFilter(c.filter);
        ds->SetFiltered(true);
        EXPECT_EQ(Ids(ds.get()), c.ids) << c.filter;
        ds->SetFiltered(false);
    }
    EXPECT_EQ(Ids(ds.get()).size(), 5u);
    // The case-insensitive option applies to comparisons inside the filter, so 'BOB' matches Bob.
    ds->SetFilterOptions({foCaseInsensitive});
    ds->SetFilter("Name = 'BOB'");
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3}));
    // Each malformed filter raises when it is set. The cases are an unclosed quote, an unclosed
    // bracket, a doubled operator, an unknown operator and an unknown field.
    for (const char* bad : {"Name = 'open", "(Id = 1", "Id = = 2", "Id # 2", "Nope = 1"})
        EXPECT_THROW(ds->SetFilter(bad), EDatabaseError) << bad;
    // A rejected filter leaves the previous filter text in place.
    EXPECT_EQ(ds->Filter(), "Name = 'BOB'");
    // Expressions nested beyond any real use raise instead of exhausting the stack;
    // moderately deep ones still filter.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // A chain of 101 terms joined by "or" is one of the moderate cases; the repeated terms match
    // Bob.
    std::string orChain = "Id = 0";
    for (int i = 0; i < 100; ++i) orChain += " or Name = 'BOB'";
    // Set while Filtered is still true, each expression filters at once. The 100 unary minus signs
    // cancel in pairs, so the third case still means Id = 3.
    for (const std::string& deep : {repeat("(", 100) + "Name = 'BOB'" + repeat(")", 100),
                                    repeat("not ", 100) + "Name = 'BOB'", "Id = " + repeat("-", 100) + "3",
                                    orChain}) {
        ds->SetFilter(deep);
        EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3})) << deep.substr(0, 40);
    }
    std::string longChain = "Id = 0";
    // A chain of 100001 terms joined by "or" must also count as too deep, not only nested brackets
    // and prefixes.
    for (int i = 0; i < 100000; ++i) longChain += " or Id = 0";
    // Each expression goes 100000 levels deep, and SetFilter must raise the library's nesting
    // message.
    for (const std::string& tooDeep : {repeat("(", 100000) + "1", repeat("not ", 100000) + "Id = 1",
                                       "Id = " + repeat("-", 100000) + "1", "Id = " + repeat("+", 100000) + "1",
                                       "Id = 1" + repeat(" + 1", 100000), longChain}) {
        try {
            ds->SetFilter(tooDeep);
            ADD_FAILURE() << tooDeep.substr(0, 40);
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "过滤表达式嵌套过深");
        }
    }
    ds->SetFilter("Name = 'BOB'");
    // A posted row that leaves the filter leaves the view.
    ds->Edit();
    ds->FieldByName("Name")->SetAsString("Zed");
    ds->Post();
    // Renaming Bob to Zed makes the only shown row fail the filter, so the view is empty. With the
    // filter off, all five rows show again.
    EXPECT_TRUE(ds->IsEmpty());
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 5);
}

TEST(DataSet, OnFilterRecordAndCalcFields)
{
    TDataSet ds;
    ds.FieldDefs()->Add("A", ftInteger);
    ds.FieldDefs()->Add("B", ftInteger);
    // The fields are owned by the set and attached with SetDataSet before it opens, which makes
    // them persistent. Sum is fkCalculated and has no definition.
    auto* a = new TIntegerField(&ds);
    a->SetFieldName("A");
    a->SetDataSet(&ds);
    auto* b = new TIntegerField(&ds);
    b->SetFieldName("B");
    b->SetDataSet(&ds);
    auto* sum = new TIntegerField(&ds);
    sum->SetFieldName("Sum");
    sum->SetFieldKind(fkCalculated);
    sum->SetDataSet(&ds);
    int calcs = 0;
    // OnCalcFields fills Sum for the current record, and calcs counts how often it runs.
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calcs;
        d->FieldByName("Sum")->SetAsInteger(d->FieldByName("A")->AsInteger() + d->FieldByName("B")->AsInteger());
    };
    ds.CreateDataSet();
    // AppendRecord takes values in field order, A then B. The cursor then rests on the appended
    // row, so Sum reads 10 + 20 = 30.
    ds.AppendRecord({1, 2});
    ds.AppendRecord({10, 20});
    EXPECT_EQ(sum->AsInteger(), 30);
    ds.Edit();
    a->SetAsInteger(100);
    EXPECT_EQ(sum->AsInteger(), 120);   // follows the edit at once
    ds.Post();
    // A calculated field cannot be written while browsing.
    EXPECT_FALSE(sum->CanModify());
    // The handler reads the calculated Sum, so the calculation must run before filtering. The
    // first row's 1 + 2 = 3 is refused and the edited row's 100 + 20 = 120 is kept.
    ds.OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("Sum")->AsInteger() > 10; };
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(a->AsInteger(), 100);
    EXPECT_GT(calcs, 0);
}

TEST(DataSet, TextFieldsReadTheRecordOfEveryState)
{
    // Texts and memos read as text come straight from the stored row only
    // while browsing; an edit, an insert, a filter and a calculation each
    // read their own record.
    TDataSet ds;
    ds.FieldDefs()->Add("Name", ftString, 20);
    ds.FieldDefs()->Add("Notes", ftMemo);
    auto* name = new TStringField(&ds);
    name->SetFieldName("Name");
    name->SetDataSet(&ds);
    auto* notes = new TMemoField(&ds);
    notes->SetFieldName("Notes");
    notes->SetDataSet(&ds);
    auto* shown = new TStringField(&ds);
    shown->SetFieldName("Shown");
    shown->SetFieldKind(fkCalculated);
    shown->SetDataSet(&ds);
    // The calculated text wraps the current Name in brackets, which shows which record the
    // calculation read.
    ds.OnCalcFields = [&](TDataSet*) { shown->SetAsString("【" + name->AsString() + "】"); };
    ds.CreateDataSet();
    ds.AppendRecord({"王五", "备注一"});
    // A Null memo reads as an empty text, as checked after Last below.
    ds.AppendRecord({"李四", Null()});
    ds.First();
    EXPECT_EQ(name->AsString(), "王五");
    EXPECT_EQ(notes->AsString(), "备注一");
    EXPECT_EQ(shown->AsString(), "【王五】");
    ds.Edit();
    name->SetAsString("张三");
    notes->SetAsString("改过");
    EXPECT_EQ(name->AsString(), "张三");
    EXPECT_EQ(notes->AsString(), "改过");
    EXPECT_EQ(shown->AsString(), "【张三】");
    // Cancel brings back the stored texts of both the string and the memo.
    ds.Cancel();
    EXPECT_EQ(name->AsString(), "王五");
    EXPECT_EQ(notes->AsString(), "备注一");
    ds.Last();
    EXPECT_EQ(notes->AsString(), "");
    ds.Insert();
    // The inserted record starts empty, and its calculation wraps an empty name.
    EXPECT_EQ(name->AsString(), "");
    EXPECT_EQ(shown->AsString(), "【】");
    ds.Cancel();
    std::vector<std::string> seen;
    ds.OnFilterRecord = [&](TDataSet*, bool& accept) {
        seen.push_back(name->AsString() + shown->AsString());
        accept = name->AsString() == "李四";
    };
    ds.SetFiltered(true);
    // The filter handler is called once per row in stored order. Both the text and its calculation
    // read that row, not the current one.
    EXPECT_EQ(seen, (std::vector<std::string>{"王五【王五】", "李四【李四】"}));
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(name->AsString(), "李四");
}

TEST(DataSet, LookupFields)
{
    auto cars = std::make_unique<TDataSet>();
    cars->FieldDefs()->Add("CarId", ftInteger);
    cars->FieldDefs()->Add("CarNo", ftString, 20);
    cars->CreateDataSet();
    // The lookup source holds CarId 7 and 8 only.
    cars->AppendRecord({7, "京A-7"});
    cars->AppendRecord({8, "京A-8"});

    TDataSet ds;
    ds.FieldDefs()->Add("Id", ftInteger);
    ds.FieldDefs()->Add("CarId", ftInteger);
    for (const char* n : {"Id", "CarId"}) {
        auto* f = new TIntegerField(&ds);
        f->SetFieldName(n);
        f->SetDataSet(&ds);
    }
    auto* car = new TStringField(&ds);
    car->SetFieldName("CarNo");
    // The fkLookup field takes cars' CarNo from the row whose CarId equals this row's CarId.
    car->SetFieldKind(fkLookup);
    car->SetKeyFields("CarId");
    car->SetLookupDataSet(cars.get());
    car->SetLookupKeyFields("CarId");
    car->SetLookupResultField("CarNo");
    car->SetDataSet(&ds);
    ds.CreateDataSet();
    ds.AppendRecord({1, 8});
    // Key 9 has no match in cars, so on the second row the lookup field reads Null.
    ds.AppendRecord({2, 9});
    ds.First();
    EXPECT_EQ(car->AsString(), "京A-8");
    ds.Next();
    EXPECT_TRUE(car->IsNull());
    ds.Edit();
    car->SetAsString("京A-7");   // written through the key field
    EXPECT_EQ(ds.FieldByName("CarId")->AsInteger(), 7);
    ds.Post();
    EXPECT_EQ(car->AsString(), "京A-7");
    // The lookup set going away leaves the field without it, not dangling.
    cars.reset();
    EXPECT_EQ(car->LookupDataSet(), nullptr);
}

TEST(DataSet, PersistentFieldsAreExactlyTheSetsFields)
{
    TDataSet ds;
    ds.FieldDefs()->Add("Id", ftInteger);
    ds.FieldDefs()->Add("Name", ftString, 20);
    ds.FieldDefs()->Add("Extra", ftString, 20);
    auto* name = new TStringField(&ds);
    name->SetFieldName("Name");
    name->SetDisplayLabel("姓名");
    name->SetDataSet(&ds);
    ds.CreateDataSet();
    // Only Name was made persistent, so the open set has one field although three were defined.
    // The persistent field keeps its DisplayLabel.
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_FALSE(ds.DefaultFields());
    EXPECT_EQ(ds.Fields()->Fields(0)->DisplayLabel(), "姓名");
    ds.Close();
    // Persistent fields survive Close.
    EXPECT_EQ(ds.FieldCount(), 1);
    TDataSet d2;
    d2.FieldDefs()->Add("Id", ftInteger);
    d2.CreateDataSet();
    // With no persistent fields, the set makes default fields on open and drops them on Close,
    // which gives 1 and then 0.
    EXPECT_TRUE(d2.DefaultFields());
    EXPECT_EQ(d2.FieldCount(), 1);
    d2.Close();
    EXPECT_EQ(d2.FieldCount(), 0);
    // A persistent data field the source does not have cannot open.
    TDataSet d3;
    d3.FieldDefs()->Add("Id", ftInteger);
    auto* ghost = new TIntegerField(&d3);
    ghost->SetFieldName("Ghost");
    ghost->SetDataSet(&d3);
    EXPECT_THROW(d3.CreateDataSet(), EDatabaseError);
    // The failed open leaves the set inactive.
    EXPECT_FALSE(d3.Active());
}

TEST(DataSet, BlobStreamsAndMemo)
{
    TDataSet ds;
    ds.FieldDefs()->Add("Pic", ftBlob);
    ds.FieldDefs()->Add("Note", ftMemo);
    ds.CreateDataSet();
    ds.Append();
    auto* pic = static_cast<TBlobField*>(ds.FieldByName("Pic"));
    // The bytes include NUL and 0xff, so the string is built with an explicit length of 4.
    std::string bytes("\x00\x01\xff\x10", 4);
    TStringStream src(bytes);
    pic->LoadFromStream(&src);
    EXPECT_EQ(pic->BlobSize(), 4);
    {
        // The write stream is destroyed at the end of this block, before Post. The memo then reads
        // back the written text, CR LF included.
        std::unique_ptr<TStream> w(ds.CreateBlobStream(ds.FieldByName("Note"), bmWrite));
        w->WriteString("多行\r\n文本");
    }
    ds.Post();
    TStringStream out;
    pic->SaveToStream(&out);
    EXPECT_EQ(out.DataString(), bytes);
    EXPECT_EQ(ds.FieldByName("Note")->AsString(), "多行\r\n文本");
    // A memo's display text is a fixed "(MEMO)" marker, not its content.
    EXPECT_EQ(ds.FieldByName("Note")->DisplayText(), "(MEMO)");
    // After Post the set is browsing, so opening a write stream raises. A read stream is still
    // allowed and sees the 4 stored bytes.
    EXPECT_THROW(ds.CreateBlobStream(ds.FieldByName("Note"), bmWrite), EDatabaseError);
    std::unique_ptr<TStream> r(ds.CreateBlobStream(pic, bmRead));
    EXPECT_EQ(r->Size(), 4);
}

// ---- data links ---------------------------------------------------------------------------

TEST(DataLinks, NoticesInOrder)
{
    auto ds = FivePeople();
    TDataSource src;
    TRecLink link;
    src.SetDataSet(ds.get());
    link.SetDataSource(&src);
    // Linking to a source over an open set sends one notice, "active".
    EXPECT_EQ(link.Log, (std::vector<std::string>{"active"}));
    link.Log.clear();

    ds->Edit();
    // Edit reports the state change first, then a record notice that carries no field.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"editing", "record -"}));
    link.Log.clear();
    ds->FieldByName("Name")->SetAsString("x");
    // Each field write sends one record notice naming the field.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"record Name"}));
    link.Log.clear();
    ds->Post();
    // Post first asks the links for their data ("update"), then reports browsing, then a data set
    // change.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"update", "browsing", "changed"}));
    link.Log.clear();

    ds->Next();
    // One Next moves one row, so this one-row link gets a scroll distance of 1.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"scrolled 1"}));
    link.Log.clear();
    ds->Insert();
    // Insert and Cancel each report the state change and then a full data set change, not a
    // scroll.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"editing", "changed"}));
    link.Log.clear();
    ds->Cancel();
    EXPECT_EQ(link.Log, (std::vector<std::string>{"browsing", "changed"}));
    link.Log.clear();

    ds->DisableControls();
    ds->First();
    ds->Last();
    // While controls are disabled, navigation sends nothing.
    EXPECT_TRUE(link.Log.empty());
    // A post while they are disabled still asks the controls for what they hold.
    ds->Edit();
    ds->Post();
    EXPECT_EQ(link.Log, (std::vector<std::string>{"update"}));
    link.Log.clear();
    ds->EnableControls();
    // Enabling controls again sends a single "changed" for everything that happened in between.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"changed"}));
    link.Log.clear();
    ds->FieldByName("Name")->SetVisible(false);
    // Hiding a field is reported as a layout change.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"layout"}));
    link.Log.clear();
    ds->Close();
    EXPECT_EQ(link.Log, (std::vector<std::string>{"inactive"}));
}

TEST(DataLinks, BufferWindowAndScrollDistance)
{
    std::vector<std::tuple<int, std::string, double>> rows;
    for (int i = 1; i <= 20; ++i) rows.emplace_back(i, "n" + std::to_string(i), i);
    auto ds = MakePeople(rows);
    TDataSource src;
    src.SetDataSet(ds.get());
    TRecLink grid;
    grid.SetDataSource(&src);
    // A buffer of five rows lets the link see five records at once. With 20 rows all five slots
    // are filled, and the active slot starts at 0 on the first row.
    grid.SetBufferCount(5);
    EXPECT_EQ(grid.RecordCount(), 5);
    EXPECT_EQ(grid.ActiveRecord(), 0);
    grid.Log.clear();
    for (int i = 0; i < 4; ++i) ds->Next();
    EXPECT_EQ(grid.ActiveRecord(), 4);
    // The first four Nexts stay inside the window, so the active slot goes from 0 to 4 and each
    // scroll distance is 0.
    EXPECT_EQ(grid.Log, (std::vector<std::string>(4, "scrolled 0")));
    grid.Log.clear();
    ds->Next();
    // The fifth Next leaves the window, which scrolls by one row to hold Ids 2 to 6; the active
    // slot stays at 4.
    EXPECT_EQ(grid.Log, (std::vector<std::string>{"scrolled 1"}));
    EXPECT_EQ(grid.ActiveRecord(), 4);
    // Reading another buffered row through the link and back.
    grid.SetActiveRecord(0);
    // SetActiveRecord(0) shows the first buffered row, Id 2, and SetActiveRecord(4) returns to Id
    // 6.
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
    grid.SetActiveRecord(4);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 6);
    ds->Last();
    // At the last row the window holds Ids 16 to 20, with the active slot at the bottom.
    EXPECT_EQ(grid.ActiveRecord(), 4);
    grid.SetActiveRecord(0);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 16);
    grid.SetActiveRecord(4);
    // A second, smaller link sees its own window.
    TRecLink edit;
    edit.SetDataSource(&src);
    // A link that never called SetBufferCount holds one row.
    EXPECT_EQ(edit.RecordCount(), 1);
    EXPECT_EQ(edit.ActiveRecord(), 0);
    ds->Prior();
    // Prior moves the grid within its window, a scroll of 0, while the one-row link must scroll by
    // -1.
    EXPECT_EQ(edit.Log.back(), "scrolled -1");
    EXPECT_EQ(grid.Log.back(), "scrolled 0");
    ds->Locate("Id", 10, {});
    // Id 10 is far from the grid's window, so the grid gets a full "changed". The new window, Ids
    // 8 to 12, puts Id 10 in the middle slot, 2.
    EXPECT_EQ(grid.ActiveRecord(), 2);   // centred
    EXPECT_EQ(grid.Log.back(), "changed");
}

TEST(DataLinks, FieldDataLinkFollowsItsField)
{
    auto ds = FivePeople();
    TDataSource src;
    src.SetDataSet(ds.get());
    TFieldDataLink link;
    int changes = 0, updates = 0;
    link.OnDataChange = [&](TObject*) { ++changes; };
    link.OnUpdateData = [&](TObject*) {
        ++updates;
        ds->FieldByName("Name")->SetAsString("typed");
    };
    link.SetDataSource(&src);
    // The link finds its field by name in the open set.
    link.SetFieldName("Name");
    EXPECT_EQ(link.Field(), ds->FieldByName("Name"));
    // Edit on the link puts the set into edit and returns true.
    EXPECT_TRUE(link.Edit());
    changes = 0;
    ds->FieldByName("Paid")->SetAsFloat(2);
    EXPECT_EQ(changes, 0);   // another field
    // SetModified marks the control as holding a typed value. Post then calls OnUpdateData once,
    // which writes the value into Name before the row is stored.
    link.SetModified();
    ds->Post();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "typed");
    ds->Edit();
    ds->Post();
    EXPECT_EQ(updates, 1);   // nothing typed, nothing written
    TFieldDataLink bad;
    bad.SetDataSource(&src);
    // A link on a field the open set lacks raises at SetFieldName.
    EXPECT_THROW(bad.SetFieldName("Missing"), EDatabaseError);
    ds->Close();
    // Closing the set drops the link's field.
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(DataLinks, SourceAndSetLifetimes)
{
    auto ds = FivePeople();
    auto src = std::make_unique<TDataSource>();
    src->SetDataSet(ds.get());
    TRecLink link;
    link.SetDataSource(src.get());
    EXPECT_TRUE(link.Active());
    // Destroying the set deactivates the link and clears the source's set.
    ds.reset();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(src->DataSet(), nullptr);
    // Destroying the source clears the link's source.
    src.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
}

TEST(DataLinks, MovingBetweenTwoOpenSetsIsTold)
{
    auto first = FivePeople();
    std::vector<std::tuple<int, std::string, double>> rows;
    for (int i = 1; i <= 12; ++i) rows.emplace_back(i, "n" + std::to_string(i), i);
    auto second = MakePeople(rows);
    TDataSource src;
    src.SetDataSet(first.get());
    TRecLink grid;
    grid.SetDataSource(&src);
    grid.SetBufferCount(10);
    // The buffer asks for 10 rows, but the set has only 5.
    EXPECT_EQ(grid.RecordCount(), 5);
    grid.Log.clear();
    src.SetDataSet(second.get());
    // Switching the source to another open set tells links inactive, then active. The window
    // refills with 10 of the 12 rows.
    EXPECT_EQ(grid.Log, (std::vector<std::string>{"inactive", "active"}));
    EXPECT_EQ(grid.RecordCount(), 10);
    EXPECT_EQ(src.State(), dsBrowse);
}

TEST(ClientDataSet, IndexFieldNamesOrderTheRows)
{
    TClientDataSet ds;
    ds.FieldDefs()->Add("Id", ftInteger);
    ds.FieldDefs()->Add("Name", ftString, 10);
    ds.CreateDataSet();
    for (auto& [id, name] : std::vector<std::pair<int, std::string>>{{1, "张"}, {2, "b"}, {3, "A"}, {4, "李"}})
        ds.AppendRecord({id, name});
    // Texts order as their 8-bit form: Latin letters (case folded), then
    // Chinese in pinyin order (李 li before 张 zhang).
    ds.SetIndexFieldNames("Name");
    EXPECT_EQ(Ids(&ds), (std::vector<int>{3, 2, 4, 1}));
    // An empty index name restores the append order.
    ds.SetIndexFieldNames("");
    EXPECT_EQ(Ids(&ds), (std::vector<int>{1, 2, 3, 4}));
    // An unknown index field raises.
    EXPECT_THROW(ds.SetIndexFieldNames("Nope"), EDatabaseError);
    // EmptyDataSet removes every row but leaves the set open, so RecordCount gives 0 without
    // raising.
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(DataLinks, GrowingBufferAtTheEndShowsEarlierRows)
{
    std::vector<std::tuple<int, std::string, double>> rows;
    for (int i = 1; i <= 10; ++i) rows.emplace_back(i, "n", i);
    auto ds = MakePeople(rows);
    ds->Last();
    TDataSource src;
    src.SetDataSet(ds.get());
    TRecLink grid;
    grid.SetDataSource(&src);
    // Opened at the last of ten rows, a four-row window holds Ids 7 to 10, with the active slot at
    // 3.
    grid.SetBufferCount(4);
    EXPECT_EQ(grid.RecordCount(), 4);
    EXPECT_EQ(grid.ActiveRecord(), 3);
    grid.SetActiveRecord(0);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 7);
    grid.SetActiveRecord(3);
    // A buffer larger than the set shows all ten rows. Earlier rows fill in above the current one,
    // which stays at the bottom, slot 9.
    grid.SetBufferCount(20);
    EXPECT_EQ(grid.RecordCount(), 10);
    EXPECT_EQ(grid.ActiveRecord(), 9);
    // Shrinking the buffer to two keeps the current row, Id 10, in the last slot.
    grid.SetBufferCount(2);
    EXPECT_EQ(grid.RecordCount(), 2);
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 10);
    // Appending at the end shows the new row in the last buffer slot.
    ds->Append();
    EXPECT_EQ(grid.RecordCount(), 2);
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_TRUE(ds->FieldByName("Id")->IsNull());
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 10);
}

TEST(DataLinks, FocusRequestsAndDisabledState)
{
    auto ds = FivePeople();
    TDataSource src;
    src.SetDataSet(ds.get());
    // The subclass records the info of each disabled-state notice, then passes every event on to
    // the base class.
    struct TStateLink : TFieldDataLink {
        std::vector<intptr_t> States;
        void DataEvent(TDataEvent e, intptr_t info) override
        {
            if (e == deDisabledStateChange) States.push_back(info);
            TFieldDataLink::DataEvent(e, info);
        }
    };
    TStateLink first, second;
    int focused = 0;
    for (TStateLink* l : {&first, &second}) {
        l->SetDataSource(&src);
        l->SetFieldName("Name");
        // Each handler counts the request and returns true, claiming the focus.
        l->OnFocusControl = [&focused] {
            ++focused;
            return true;
        };
    }
    ds->FieldByName("Name")->FocusControl();
    EXPECT_EQ(focused, 1);   // the first control takes it; the request ends there
    // No link shows Paid, so its request reaches no handler.
    ds->FieldByName("Paid")->FocusControl();
    EXPECT_EQ(focused, 1);
    // Four nested calls yield just two notices, 0 and then 1, and the link stays active
    // throughout.
    ds->DisableControls();
    ds->DisableControls();
    ds->EnableControls();
    ds->EnableControls();
    EXPECT_EQ(first.States, (std::vector<intptr_t>{0, 1}));
    EXPECT_TRUE(first.Active());
}

TEST(DataSet, OwnerFreesSetFieldsSourcesInAnyOrder)
{
    // Order 0 creates the set first. Order 1 creates a field before the set, so the owner holds
    // that field ahead of the set it belongs to.
    for (int order = 0; order < 2; ++order) {
        auto* owner = new TComponent(nullptr);
        TIntegerField* early = nullptr;
        if (order == 1) early = new TIntegerField(owner);   // made before its set
        auto* ds = new TClientDataSet(owner);
        ds->FieldDefs()->Add("Id", ftInteger);
        ds->FieldDefs()->Add("Name", ftString, 10);
        if (early) {
            early->SetFieldName("Id");
            early->SetDataSet(ds);
        }
        auto* name = new TStringField(owner);
        name->SetFieldName("Name");
        name->SetDataSet(ds);
        auto* src = new TDataSource(owner);
        src->SetDataSet(ds);
        // The link lives on the stack, outside the owner, so it must be cleared when the owner
        // frees the objects it points to.
        TFieldDataLink link;
        link.SetDataSource(src);
        link.SetFieldName("Name");
        ds->CreateDataSet();
        ds->AppendRecord({1, "a"});
        EXPECT_EQ(link.Field(), name);
        // Freeing the owner frees the fields, the set and the source; afterwards the link has
        // neither source nor field.
        FreeObject(owner);
        EXPECT_EQ(link.DataSource(), nullptr);
        EXPECT_EQ(link.Field(), nullptr);
    }
}

TEST(DataSet, FieldEventsInOrder)
{
    auto ds = FivePeople();
    TDataSource src;
    src.SetDataSet(ds.get());
    TRecLink link;
    link.SetDataSource(&src);
    std::vector<std::string> log;
    TField* name = ds->FieldByName("Name");
    name->OnValidate = [&](TField* f) { log.push_back("validate " + f->AsString()); };
    name->OnChange = [&](TField* f) { log.push_back("change " + f->AsString()); };
    // OnSetText replaces the plain conversion. It writes the upper-cased text through SetAsString,
    // which then runs validation and the change event.
    name->OnSetText = [&](TField* f, const std::string& text) { f->SetAsString(UpperCase(text)); };
    ds->Edit();
    link.Log.clear();
    name->SetText("bob");
    EXPECT_EQ(name->AsString(), "BOB");
    // Validation runs before OnChange, and both see "BOB", not the typed "bob".
    EXPECT_EQ(log, (std::vector<std::string>{"validate BOB", "change BOB"}));
    // The link gets a single record notice, naming Name.
    EXPECT_EQ(link.Log, (std::vector<std::string>{"record Name"}));
    EXPECT_TRUE(ds->Modified());
    ds->Cancel();
    // Cancel clears Modified and restores the stored text.
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(name->AsString(), "王五");
}

TEST(DataSet, SearchesSeeOnlyTheFilteredRowsAndNewRecordsGetCalcFields)
{
    auto ds = FivePeople();
    // The filter keeps Ids 3, 4 and 5, whose Paid is 30 to 50.
    ds->SetFilter("Paid >= 30");
    ds->SetFiltered(true);
    for (int i = 0; i < 3; ++i) {   // scans first, then the index
        ds->First();
        // Id 2 is hidden, so every pass refuses it, and Id 4 is found every pass.
        EXPECT_FALSE(ds->Locate("Id", 2, {}));
        EXPECT_TRUE(ds->Locate("Id", 4, {}));
    }
    // Lookup respects the filter too: Id 1 is hidden, so the result is Null.
    EXPECT_TRUE(ds->Lookup("Id", 1, "Name").IsNull());

    TClientDataSet calc;
    calc.FieldDefs()->Add("A", ftInteger);
    auto* a = new TIntegerField(&calc);
    a->SetFieldName("A");
    a->SetDataSet(&calc);
    auto* twice = new TIntegerField(&calc);
    twice->SetFieldName("Twice");
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&calc);
    // Twice = A * 2 + 1, so A = 5 gives 11.
    calc.OnCalcFields = [](TDataSet* d) { d->FieldByName("Twice")->SetAsInteger(d->FieldByName("A")->AsInteger() * 2 + 1); };
    // OnNewRecord runs when Append starts the row, and the calculation then sees its A.
    calc.OnNewRecord = [](TDataSet* d) { d->FieldByName("A")->SetAsInteger(5); };
    calc.CreateDataSet();
    calc.Append();
    EXPECT_EQ(twice->AsInteger(), 11);
    EXPECT_FALSE(calc.Modified());   // values set by OnNewRecord do not count as typed
    calc.Post();
    // After Post the stored row gives the same 11.
    EXPECT_EQ(twice->AsInteger(), 11);
}

namespace {

// A set that lets a test read any record in place.
class TInstantReadSet : public TDataSet {
public:
    using TDataSet::BeginInstantRead;
    using TDataSet::EndInstantRead;
};

// Counts every data event the link receives, of any kind, so a test can tell whether an action
// notified links at all.
class TScrollCounter : public TDataLink {
public:
    int Events = 0;
protected:
    void DataEvent(TDataEvent event, intptr_t info) override
    {
        ++Events;
        // The base handler still runs, so apart from counting, the link behaves as a plain data
        // link.
        TDataLink::DataEvent(event, info);
    }
};

} // namespace

TEST(DataSetInstantRead, ReadsAnotherRecordInPlaceAndComesBackWithoutNotices)
{
    TInstantReadSet ds;
    ds.FieldDefs()->Add("Id", ftInteger);
    ds.FieldDefs()->Add("Name", ftString, 10);
    ds.CreateDataSet();
    // Each name is the same prefix followed by the row's number, so row 5 reads as that prefix
    // plus 5.
    for (int i = 1; i <= 5; ++i) ds.AppendRecord({i, "学员" + std::to_string(i)});
    ds.SetRecNo(2);
    TDataSource src;
    src.SetDataSet(&ds);
    TScrollCounter link;
    link.SetDataSource(&src);
    const int before = link.Events;
    const TBookmarkStr second = ds.Bookmark();

    // Positions are zero-based, so 4 is the fifth record, Id 5. The returned value holds what
    // EndInstantRead needs to restore, and its Active says whether a record was read.
    auto saved = ds.BeginInstantRead(4);
    ASSERT_TRUE(saved.Active);
    EXPECT_EQ(ds.FieldByName("Id")->AsInteger(), 5);
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "学员5");
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_NE(ds.Bookmark(), second);
    // EndInstantRead returns to RecNo 2 with the same bookmark and sends no data events.
    ds.EndInstantRead(saved);

    EXPECT_EQ(ds.FieldByName("Id")->AsInteger(), 2);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.Bookmark(), second);
    EXPECT_EQ(link.Events, before);

    // A position outside the records reads nothing else and changes nothing.
    for (int pos : {-1, 5, 100}) {
        // With five records only positions 0 to 4 are valid. For -1, 5 and 100 the returned value
        // is inactive, and ending with it changes nothing.
        auto none = ds.BeginInstantRead(pos);
        EXPECT_FALSE(none.Active);
        EXPECT_EQ(ds.RecNo(), 2);
        ds.EndInstantRead(none);
        EXPECT_EQ(ds.RecNo(), 2);
    }
}

namespace {

// A data set sorted as the program's query data sets sort (their Sort
// property runs the same code).
struct TSortableDataSet : TDataSet {
    using TDataSet::SetSortText;
};

} // namespace

TEST(Sorting, ManyRowsOrderAsTheCollationWithNullsAndTies)
{
    // Three thousand students: names repeated many times over, some seen
    // once, Latin in both widths and cases, names whose keys are long,
    // empty names and Nulls; fees with ties and Nulls. Each sort, applied
    // to the order the last one left, orders as the locale-aware comparison
    // ignoring case does, Nulls first (last when descending), rows alike
    // keeping their order.
    std::vector<std::string> pool = {"", "ABC", "abc", "ａｂｃ", "ＡＢＣ", "Lily", "lily", "ｌｉｌｙ", "amy", "王珺", "王琤",
                                     "Alexander Christopher Montgomery", "alexander christopher montgomery",
                                     "欧阳娜娜欧阳娜娜欧阳娜娜", "欧阳娜娜欧阳娜娜欧阳娜"};
    // 11 surnames times 14 given names times 14 gives 2156 generated names, which follow the 15
    // fixed ones for 2171 in all.
    const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "欧阳"};
    const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "喆", "昊"};
    for (const char* s : surnames)
        for (const char* g : given)
            for (const char* h : given) pool.push_back(std::string(s) + g + h);
    TSortableDataSet ds;
    ds.FieldDefs()->Add("Id", ftInteger);
    ds.FieldDefs()->Add("Name", ftString, 60);
    ds.FieldDefs()->Add("Fee", ftFloat);
    ds.CreateDataSet();
    struct TRow {
        std::optional<std::string> Name;
        std::optional<double> Fee;
    };
    // rows mirrors what was appended, indexed by Id, so the expected order is computed apart from
    // the set.
    std::vector<TRow> rows;
    uint32_t seed = 12345;
    // A fixed-seed linear congruential step, so every run builds the same rows; the low 8 bits of
    // each result are dropped.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int id = 0; id < 3000; ++id) {
        TRow r;
        // About one row in twenty gets a Null name. The first 1500 rows draw from the first 40
        // pool entries (the 15 fixed names and 25 generated ones), so those repeat often; the rest
        // draw from all 2171.
        if (next() % 20) r.Name = pool[next() % (id < 1500 ? 40 : pool.size())];
        // About one row in ten gets a Null fee. The others take one of seven values from -200 to
        // 400 in steps of 100, which gives many ties.
        if (next() % 10) r.Fee = double(next() % 7) * 100 - 200;
        ds.AppendRecord({id, r.Name ? Variant(*r.Name) : Null(), r.Fee ? Variant(*r.Fee) : Null()});
        rows.push_back(r);
    }
    // want starts in append order, Ids 0 to 2999, and each step sorts the order the previous step
    // left.
    std::vector<int> want(rows.size());
    std::iota(want.begin(), want.end(), 0);
    struct TStep {
        const char* Sort;
        std::vector<std::pair<bool, bool>> Keys;   // (by name, descending)
    } steps[] = {
        {"Name", {{true, false}}},
        {"Name DESC", {{true, true}}},
        {"Fee", {{false, false}}},
        {"Fee DESC, Name", {{false, true}, {true, false}}},
        {"Name, Fee DESC", {{true, false}, {false, true}}},
        {"[Name] desc , Fee", {{true, true}, {false, false}}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Sort);
        // stable_sort keeps rows that are equal on every key in the order the previous step left
        // them, which is what the set must do too.
        std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
            for (auto [byName, desc] : step.Keys) {
                const bool na = byName ? !rows[a].Name : !rows[a].Fee, nb = byName ? !rows[b].Name : !rows[b].Fee;
                int c;
                // A Null compares below any value, so ascending puts Nulls first; descending flips
                // c and puts them last.
                if (na || nb) c = na == nb ? 0 : (na ? -1 : 1);
                else if (byName) c = AnsiCompareText(*rows[a].Name, *rows[b].Name);
                else c = *rows[a].Fee < *rows[b].Fee ? -1 : (*rows[a].Fee > *rows[b].Fee ? 1 : 0);
                // The first key that differs decides; rows equal on every key fall through to
                // return false.
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
        // The sort text names fields separated by commas, each with an optional DESC in either
        // case, optional brackets and free spacing.
        ds.SetSortText(step.Sort);
        // Ids reads the set in its new order, and the result is compared with the expected Ids row
        // for row.
        EXPECT_EQ(Ids(&ds), want);
    }
}
