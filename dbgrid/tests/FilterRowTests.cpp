// The filter row: the settings of the grid and its columns, matching
// records against the column filters, and editing the filter cells on a
// headless grid with keys, mouse and the drop-down list.
#include "DBGridEh.h"
#include "DBGridEhFilter.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace DBGridTest;
using DBGridEhFilter::LikeMatches;
using DBGridEhFilter::TermMatches;

// ---- matching ----------------------------------------------------------------------------------------

TEST(FilterMatching, LikePatterns)
{
    // Matching ignores case and must cover the whole text. '%' matches any run of characters,
    // including none, and '_' matches exactly one. So "S_th" fails on the five letters of "Smith",
    // and "" fails "_". The Chinese cases show that '_' matches one character, not one byte.
    struct {
        const char* Text;
        const char* Pattern;
        bool Match;
    } cases[] = {
        {"Smith", "Sm%", true},   {"smith", "SM%", true},  {"Smith", "Sm", false},
        {"Smith", "%th", true},   {"Smith", "S_ith", true}, {"Smith", "S_th", false},
        {"Smith", "%", true},     {"", "%", true},          {"", "_", false},
        {"王小明", "王%", true},  {"王小明", "_小_", true},  {"王小明", "%明", true},
        {"aXbXc", "%X%X%", true}, {"aXb", "%X%X%", false},  {"abc", "a%c%", true},
        // Wildcards stay wildcards where the text holds the same characters.
        {"%0", "%", true},        {"a%b", "a%", true},      {"50%", "%0%", true},
        {"_x", "_", false},       {"%", "%%", true},        {"a_", "a%_", true},
    };
    // On a failure, the text and the pattern are printed.
    for (const auto& c : cases) EXPECT_EQ(LikeMatches(c.Text, c.Pattern), c.Match) << c.Text << " ~ " << c.Pattern;
}

TEST(FilterMatching, TermsByValueKind)
{
    // Null() stands for an empty field value and for the missing operand of the null tests.
    const Variant null = Null();
    // Each case gives an operator and its operand, a field value, and the kind of value that
    // decides how the two are compared.
    struct {
        TFilterLexemeEh Op;
        Variant Operand;
        Variant Value;
        TFilterValueKindEh Kind;
        bool Match;
    } cases[] = {
        {flEqual, Variant(5.0), Variant(5), fvkNumberEh, true},
        {flGreater, Variant(5.0), Variant(10), fvkNumberEh, true},
        {flGreater, Variant(5.0), Variant(5), fvkNumberEh, false},
        {flLessOrEqual, Variant(5.0), Variant(5), fvkNumberEh, true},
        // Numbers compare as numbers, not as text ("10" < "9" as text).
        {flLess, Variant(9.0), Variant(10), fvkNumberEh, false},
        {flEqual, Variant("abc"), Variant("ABC"), fvkStringEh, true},
        {flNotEqual, Variant("abc"), Variant("abd"), fvkStringEh, true},
        {flIn, VarArrayOf({Variant(1.0), Variant(3.0)}), Variant(3), fvkNumberEh, true},
        {flNotIn, VarArrayOf({Variant(1.0), Variant(3.0)}), Variant(3), fvkNumberEh, false},
        {flNotIn, VarArrayOf({Variant(1.0), Variant(3.0)}), Variant(2), fvkNumberEh, true},
        {flLike, Variant("王%"), Variant("王小明"), fvkStringEh, true},
        {flNotLike, Variant("王%"), Variant("李华"), fvkStringEh, true},
        {flNull, null, null, fvkStringEh, true},
        {flNull, null, Variant("x"), fvkStringEh, false},
        {flNotNull, null, Variant("x"), fvkStringEh, true},
        // An empty field satisfies no comparison but the negative ones.
        {flEqual, Variant(0.0), null, fvkNumberEh, false},
        {flGreater, Variant(-1.0), null, fvkNumberEh, false},
        {flNotEqual, Variant(0.0), null, fvkNumberEh, true},
        {flGreater, Variant::FromDate(EncodeDate(2026, 3, 2)), Variant::FromDate(EncodeDate(2026, 3, 3)),
         fvkDateTimeEh, true},
        // A value that is no number compares as text rather than failing.
        {flEqual, Variant(5.0), Variant("5"), fvkNumberEh, true},
        {flEqual, Variant(5.0), Variant("abc"), fvkNumberEh, false},
    };
    int i = 0;
    for (const auto& c : cases) EXPECT_EQ(TermMatches(c.Op, c.Operand, c.Value, c.Kind), c.Match) << "case " << i++;
}

// ---- column filters --------------------------------------------------------------------------------

// Students with a coach looked up by key from a list of coaches.
struct TCoachedStudents {
    // Coaches is the list that the lookup reads from. CoachSource wraps it in a data source.
    std::unique_ptr<TDataSet> Coaches;
    std::unique_ptr<TDataSource> CoachSource;
    std::unique_ptr<TDataSet> Ds;
    // The student fields are created by hand, among them the lookup field Coach. Coach shows the
    // CoachName of the coach row whose CoachId equals the student's CoachId. Students 1 and 3
    // share coach 1, and student 4 has no coach, so its Coach is empty.
    TCoachedStudents()
    {
        Coaches = std::make_unique<TDataSet>();
        Coaches->FieldDefs()->Add("CoachId", ftInteger);
        Coaches->FieldDefs()->Add("CoachName", ftString, 20);
        Coaches->CreateDataSet();
        Coaches->AppendRecord({1, "周教练"});
        Coaches->AppendRecord({2, "吴教练"});
        Coaches->AppendRecord({3, "郑教练"});
        // The list is left on its first record, and a later test checks that lookups do not move
        // it.
        Coaches->First();
        CoachSource = std::make_unique<TDataSource>();
        CoachSource->SetDataSet(Coaches.get());
        Ds = std::make_unique<TDataSet>();
        Ds->FieldDefs()->Add("Id", ftInteger);
        Ds->FieldDefs()->Add("Name", ftString, 20);
        Ds->FieldDefs()->Add("CoachId", ftInteger);
        auto* id = new TIntegerField(Ds.get());
        id->SetFieldName("Id");
        id->SetDataSet(Ds.get());
        auto* name = new TStringField(Ds.get());
        name->SetFieldName("Name");
        name->SetDataSet(Ds.get());
        auto* coachId = new TIntegerField(Ds.get());
        coachId->SetFieldName("CoachId");
        coachId->SetDataSet(Ds.get());
        auto* coach = new TStringField(Ds.get());
        coach->SetFieldName("Coach");
        coach->SetFieldKind(fkLookup);
        coach->SetKeyFields("CoachId");
        coach->SetLookupDataSet(Coaches.get());
        coach->SetLookupKeyFields("CoachId");
        coach->SetLookupResultField("CoachName");
        coach->SetDataSet(Ds.get());
        Ds->CreateDataSet();
        Ds->AppendRecord({1, "王小明", 1});
        Ds->AppendRecord({2, "李华", 2});
        Ds->AppendRecord({3, "张伟", 1});
        Ds->AppendRecord({4, "赵丽", Null()});
        Ds->First();
    }
};

// Walks the data set from first to last and collects each Id, which shows which records the
// filters let through. It ends by going back to the first record, so the current record changes as
// a side effect.
std::vector<int> VisibleIds(TDataSet* ds)
{
    std::vector<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(ds->FieldByName("Id")->AsInteger());
    ds->First();
    return ids;
}

TEST(ColumnFilter, FieldNamesFollowALookupFieldUnlessSet)
{
    GuiTest::Init();
    TCoachedStudents s;
    TGridHost host(s.Ds.get());
    TColumnEh* name = host.Grid->Columns()->Items(1);
    // The columns follow the fields Id, Name, CoachId and Coach, so index 3 is the lookup column.
    TColumnEh* coach = host.Grid->Columns()->Items(3);
    ASSERT_EQ(coach->FieldName(), "Coach");
    TSTColumnFilterEh* f = coach->STFilter();
    // When nothing is set, the filter takes its field, keys, list field and list data set from the
    // lookup definition. A plain column like Name gets no keys and no list.
    EXPECT_EQ(f->FilterFieldName(), "CoachId");
    EXPECT_EQ(f->KeyFieldNames(), "CoachId");
    EXPECT_EQ(f->ListFieldName(), "CoachName");
    EXPECT_EQ(f->ListDataSet(), s.Coaches.get());
    EXPECT_EQ(name->STFilter()->FilterFieldName(), "Name");
    EXPECT_EQ(name->STFilter()->KeyFieldNames(), "");
    EXPECT_EQ(name->STFilter()->ListDataSet(), nullptr);
    // Settings made explicitly override those taken from the lookup.
    f->SetDataField("Other");
    f->SetKeyField("K");
    f->SetListField("L");
    EXPECT_EQ(f->FilterFieldName(), "Other");
    EXPECT_EQ(f->KeyFieldNames(), "K");
    EXPECT_EQ(f->ListFieldName(), "L");
}

TEST(ColumnFilter, AListFilterLooksUpTheKeysOfTheTextTyped)
{
    GuiTest::Init();
    TCoachedStudents s;
    TGridHost host(s.Ds.get());
    TSTColumnFilterEh* f = host.Grid->Columns()->Items(3)->STFilter();
    struct {
        const char* Text;
        TFilterLexemeEh Op;
        Variant Keys;
    } cases[] = {
        {"周教练", flIn, Variant(1)},
        {"无此人", flNull, Null()},   // names no entry: filters for an empty field
        {"", flNone, Null()},
    };
    for (const auto& c : cases) {
        f->SetExpressionText(c.Text);
        EXPECT_EQ(f->ExpressionText(), c.Text);
        EXPECT_EQ(f->ParsedExpression().FirstOp, c.Op) << c.Text;
        EXPECT_TRUE(VarSameValue(f->KeyValues(), c.Keys)) << c.Text;
        EXPECT_TRUE(VarSameValue(f->FilterOperand1(), c.Keys)) << c.Text;
    }
    // Looking up the keys leaves the coach list on the record it was on.
    EXPECT_EQ(s.Coaches->RecNo(), 1) << "looking up leaves the list where it was";
}

TEST(ColumnFilter, AssignCopiesTheSettingsButNotTheText)
{
    TDataSource src;
    TSTColumnFilterEh a, b;
    a.SetDataField("D");
    a.SetKeyField("K");
    a.SetListField("L");
    a.SetListSource(&src);
    a.SetVisible(false);
    a.StoreExpressionText("abc");
    // Assign copies every setting, but the stored expression text stays behind.
    b.Assign(&a);
    EXPECT_EQ(b.DataField(), "D");
    EXPECT_EQ(b.KeyField(), "K");
    EXPECT_EQ(b.ListField(), "L");
    EXPECT_EQ(b.ListSource(), &src);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.ExpressionText(), "");
    // Although only settings were copied, b ends with a drop-down button.
    EXPECT_TRUE(b.HasDropDownButton());
}

TEST(ColumnFilter, AMalformedTextRaisesWithTheText)
{
    GuiTest::Init();
    auto ds = FiveStudents();
    TGridHost host(ds.get());
    TSTColumnFilterEh* f = host.Grid->Columns()->Items(0)->STFilter();
    try {
        // "In" needs a parenthesised list, so the error message is "'(' expected: " followed by
        // the whole text.
        f->SetExpressionText("In 'A'");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'(' expected: In 'A'");
    }
    // Id is a number column, so "abc" fails to convert.
    EXPECT_THROW(f->SetExpressionText("> abc"), EConvertError) << "not a number on a number column";
}

// ---- the grid filters its records ------------------------------------------------------------------

TEST(GridFilter, AppliedTextsFilterTheRecords)
{
    GuiTest::Init();
    TCoachedStudents s;
    TGridHost host(s.Ds.get());
    TDBGridEh* g = host.Grid;
    g->STFilter()->SetVisible(true);
    struct {
        int Col;
        const char* Text;
        std::vector<int> Ids;
    } steps[] = {
        {0, "> 1", {2, 3, 4}},
        {1, "~ 张%", {3}},                  // and the Name column's filter
        {1, "", {2, 3, 4}},
        {0, ">= 2 AND < 4", {2, 3}},
        {0, "In (1,4)", {1, 4}},
        {0, "", {1, 2, 3, 4}},
        {3, "周教练", {1, 3}},               // a lookup column filters by the coach's key
        {3, "无此人", {4}},                  // unknown: the records without a coach
        {3, "", {1, 2, 3, 4}},
        {1, "李华", {2}},                    // a bare text on a string column
    };
    // Each step changes one column's text and applies the filter again. Texts left on other
    // columns still apply, so "> 1" together with "~ 张%" leaves only record 3.
    for (const auto& st : steps) {
        SCOPED_TRACE(st.Text);
        g->Columns()->Items(st.Col)->STFilter()->SetExpressionText(st.Text);
        g->STFilter()->ApplyGridFilter();
        EXPECT_EQ(VisibleIds(s.Ds.get()), st.Ids);
    }
    // Clearing removes the text of every column. It takes an apply to show all the records again.
    g->STFilter()->ClearGridFilter();
    g->STFilter()->ApplyGridFilter();
    EXPECT_EQ(VisibleIds(s.Ds.get()), (std::vector<int>{1, 2, 3, 4}));
}

TEST(GridFilter, TheDataSetsOwnFilterStillHolds)
{
    GuiTest::Init();
    auto ds = FiveStudents();
    // Only records whose Passed flag is set are accepted, which are 1, 3 and 5.
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("Passed")->AsBoolean(); };
    ds->SetFiltered(true);
    {
        // The grid lives in an inner scope so the test can check what is left once it is
        // destroyed.
        TGridHost host(ds.get());
        host.Grid->Columns()->Items(0)->STFilter()->SetExpressionText("> 1");
        host.Grid->STFilter()->ApplyGridFilter();
        // Both filters hold at once: of 3, 5 and 1, only Id 1 fails "> 1".
        EXPECT_EQ(VisibleIds(ds.get()), (std::vector<int>{3, 5}));
    }
    // With the grid gone the data set has its own filter back.
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(VisibleIds(ds.get()), (std::vector<int>{1, 3, 5}));
}

TEST(GridFilter, HandlersTakeOverAndTheViewIsRestoredWhenTheyFail)
{
    GuiTest::Init();
    auto ds = ManyStudents(30);
    TGridHost host(ds.get(), 300, 200);
    TDBGridEh* g = host.Grid;
    g->STFilter()->SetVisible(true);
    g->SumList()->SetActive(true);
    int applied = 0;
    // The handler takes the place of the grid's own filter. Its exception comes out of
    // ApplyGridFilter.
    g->OnApplyFilter = [&](TObject*) {
        ++applied;
        throw Exception("refused");
    };
    g->SetLeftCol(2);
    EXPECT_THROW(g->STFilter()->ApplyGridFilter(), Exception);
    EXPECT_EQ(applied, 1);
    // The left column set before the failed apply is put back.
    EXPECT_EQ(g->LeftCol(), 2);
    EXPECT_FALSE(ds->Filtered()) << "the grid's own filter did not run";
    // The data service's handler comes before the grid's own filter.
    g->OnApplyFilter = nullptr;
    int serviced = 0;
    // The handler captures this test's local counter. It is cleared right after the call so it is
    // not left set on the service.
    DBGridEh::DataService()->FilterHandler = [&](TCustomDBGridEh*) { ++serviced; };
    g->STFilter()->ApplyGridFilter();
    DBGridEh::DataService()->FilterHandler = nullptr;
    EXPECT_EQ(serviced, 1);
    EXPECT_FALSE(ds->Filtered());
}

// ---- the filter row on the grid --------------------------------------------------------------------

class FilterRow : public ::testing::Test {
protected:
    // The fixture uses five students in a 600 by 300 grid, with the filter row shown and the grid
    // focused.
    void SetUp() override
    {
        GuiTest::Init();
        Ds = FiveStudents();
        Host = std::make_unique<TGridHost>(Ds.get(), 600, 300);
        G = Host->Grid;
        F = G->STFilter();
        F->SetVisible(true);
        G->SetFocus();
        GuiTest::ProcessEvents();
    }
    TPoint CellCentre(int col, int row) const
    {
        TRect r = G->CellRect(col, row);
        return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Turns a data column into a grid column by adding the indicator columns, and clicks the row
    // just above the first data row. For example, with one indicator column and the first data row
    // at 2, data column 1 clicks grid cell (2, 1).
    void ClickFilterCell(int dataCol)
    {
        GuiTest::Click(G, CellCentre(dataCol + G->IndicatorColCount(), G->FirstDataRow() - 1));
        GuiTest::ProcessEvents();
    }
    // This is null until an editor has been opened.
    TInplaceFilterEditEh* Editor() const { return F->FilterEditor(); }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
    TSTDBGridEhFilter* F = nullptr;
};

TEST_F(FilterRow, ShowingItAddsARowUnderTheTitles)
{
    // Row 0 holds the titles and row 1 the filter cells, so the data starts at row 2. When the
    // filter row is hidden, it starts at row 1.
    EXPECT_EQ(G->FirstDataRow(), 2);
    int c = G->IndicatorColCount(), r = 1;
    // A filter cell's type has 1 in its high byte.
    EXPECT_EQ(G->GetCellType(c, r) >> 8, 1);
    EXPECT_TRUE(F->IsFilterRow(1));
    F->SetVisible(false);
    EXPECT_EQ(G->FirstDataRow(), 1);
    EXPECT_FALSE(F->IsFilterRow(0));
}

TEST_F(FilterRow, ClickingACellOpensTheEditorOverIt)
{
    ClickFilterCell(1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(F->FilterEditorActive());
    EXPECT_EQ(F->FilterCol(), 1);
    EXPECT_TRUE(Editor()->Visible());
    EXPECT_TRUE(Editor()->Focused());
    // Grid column 2 is data column 1, which assumes exactly one indicator column.
    TRect cell = G->CellRect(2, 1);
    // The editor sits one pixel inside the cell's left edge and keeps the cell's top.
    EXPECT_EQ(Editor()->Left(), cell.Left + 1);
    EXPECT_EQ(Editor()->Top(), cell.Top);
    EXPECT_EQ(Editor()->Width(), cell.Right - cell.Left - 1);
    EXPECT_EQ(Editor()->Font()->Color(), clBlue);
    EXPECT_FALSE(Editor()->DropDownButtonVisible()) << "no list source";
    // A press in the data cells closes the editor and goes on as usual.
    GuiTest::Click(G, CellCentre(2, G->FirstDataRow() + 2));
    EXPECT_FALSE(F->FilterEditorActive());
    EXPECT_FALSE(Editor()->Visible());
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 3);
    ClickFilterCell(1);
    ASSERT_TRUE(Editor()->Visible());
    // A column whose filter cell is hidden opens nothing.
    G->Columns()->Items(2)->STFilter()->SetVisible(false);
    ClickFilterCell(2);
    // Data column 2 has its filter cell hidden, so the click leaves the editor on column 1.
    EXPECT_EQ(F->FilterCol(), 1);
}

TEST_F(FilterRow, TypingAndEnterFilters)
{
    ClickFilterCell(0);
    GuiTest::TypeText("> 3");
    // Enter stores the text in the column's filter and applies it. Ids 4 and 5 are above 3.
    GuiTest::KeyPress(VK_RETURN);
    GuiTest::ProcessEvents();
    EXPECT_EQ(G->Columns()->Items(0)->STFilter()->ExpressionText(), "> 3");
    EXPECT_EQ(VisibleIds(Ds.get()), (std::vector<int>{4, 5}));
    EXPECT_TRUE(Editor()->Visible()) << "the editor stays for the next text";
    EXPECT_EQ(F->FilterCellText(0), "> 3");
}

TEST_F(FilterRow, KeysMoveBetweenTheFilterCells)
{
    // Hiding column 2's filter cell makes every move below jump over it.
    G->Columns()->Items(2)->STFilter()->SetVisible(false);   // skipped by every move
    // last must be at least 3, because the cases start from column 3.
    const int last = G->Columns()->Count() - 1;
    // Texts typed stay valid for their columns (Id a number, Name a text).
    struct {
        int From;
        const char* Text;   // typed first; the caret ends after it
        WORD Key;
        TShiftState Shift;
        int To;
    } cases[] = {
        {0, "12", VK_RIGHT, {}, 1},   // at the end of the text
        {1, "", VK_RIGHT, {}, 3},     // over the hidden cell
        {last, "", VK_RIGHT, {}, 0},  // wraps to the first
        {0, "", VK_LEFT, {}, last},   // and back
        {3, "", VK_LEFT, {}, 1},
        {1, "", VK_END, {}, last},
        {3, "", VK_HOME, {}, 0},
        {1, "ab", VK_HOME, {ssCtrl}, 0},
        {0, "12", VK_END, {ssCtrl}, last},
        {0, "", VK_TAB, {}, 1},
        {1, "", VK_TAB, {ssShift}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " key " + std::to_string(c.Key));
        // Each case opens its own starting cell, so the cases do not depend on one another.
        F->OpenFilterEditor(c.From);
        GuiTest::ProcessEvents();
        if (*c.Text) {
            GuiTest::TypeText(c.Text);
            // The caret is put at the end of the text, where Left and Right count as cell moves.
            Editor()->SetSelStart(Length(Editor()->Text()));
            Editor()->SetSelLength(0);
        }
        GuiTest::KeyPress(c.Key, c.Shift);
        GuiTest::ProcessEvents();
        EXPECT_EQ(F->FilterCol(), c.To);
        EXPECT_TRUE(Editor()->Visible());
    }
    // In the middle of the text Left and Right move the caret.
    F->OpenFilterEditor(0);
    GuiTest::TypeText("123");
    // With the caret at 1, Right moves it to 2. Two presses of Left then bring it back to 0, and
    // the cell stays the same throughout.
    Editor()->SetSelStart(1);
    Editor()->SetSelLength(0);
    GuiTest::KeyPress(VK_RIGHT);
    EXPECT_EQ(F->FilterCol(), 0);
    EXPECT_EQ(Editor()->SelStart(), 2);
    GuiTest::KeyPress(VK_LEFT);
    GuiTest::KeyPress(VK_LEFT);
    EXPECT_EQ(F->FilterCol(), 0);
}

TEST_F(FilterRow, UpEntersAndDownLeaves)
{
    // Up on the first record opens the filter cell of the current column.
    G->SetSelectedIndex(1);
    GuiTest::KeyPress(VK_UP);
    GuiTest::ProcessEvents();
    ASSERT_TRUE(F->FilterEditorActive());
    EXPECT_EQ(F->FilterCol(), 1);
    // Up inside the filter row does nothing.
    GuiTest::KeyPress(VK_UP);
    EXPECT_TRUE(F->FilterEditorActive());
    // Plain Down goes back to the record in the first data row.
    F->CloseFilterEditor();
    // Moves from record 1 to record 3, so a plain Up would not open the filter row from here.
    Ds->MoveBy(2);
    GuiTest::KeyPress(VK_UP, {ssCtrl});   // Ctrl+Up opens from any record
    GuiTest::ProcessEvents();
    ASSERT_TRUE(F->FilterEditorActive());
    GuiTest::KeyPress(VK_DOWN, {ssCtrl});
    GuiTest::ProcessEvents();
    EXPECT_FALSE(F->FilterEditorActive());
    EXPECT_FALSE(Editor()->Visible());
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 3) << "Ctrl+Down keeps the record";
    GuiTest::KeyPress(VK_UP, {ssCtrl});
    GuiTest::ProcessEvents();
    // A plain Down leaves the filter row, goes to the record in the first data row, and keeps
    // column 1.
    GuiTest::KeyPress(VK_DOWN);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(F->FilterEditorActive());
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 1) << "Down goes to the first row shown";
    EXPECT_EQ(G->SelectedIndex(), 1);
}

// A column filter with a list of values drops down special items above them.
class FilterRowList : public FilterRow {
protected:
    void SetUp() override
    {
        FilterRow::SetUp();
        NameSource = std::make_unique<TDataSource>();
        NameSource->SetDataSet(Ds.get());
        // The Name column's list of values comes from the same five students.
        G->Columns()->Items(1)->STFilter()->SetListSource(NameSource.get());
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < Editor()->Items()->Count(); ++i) v.push_back(Editor()->Items()->Strings(i));
        return v;
    }
    // Opens the list and moves from its top down to the item's index, then presses Enter. The list
    // holds at most 12 items and shows 17 rows, so the three Page Ups reach the top wherever the
    // current text had put the selection.
    void Pick(const std::string& item)
    {
        Editor()->OpenDropDown();
        int i = Editor()->Items()->IndexOf(item);
        ASSERT_GE(i, 0) << item;
        // From the top of the list, wherever the box's text put it.
        for (int k = 0; k < 3; ++k) GuiTest::KeyPress(VK_PRIOR);
        for (int k = 0; k < i; ++k) GuiTest::KeyPress(VK_DOWN);
        GuiTest::KeyPress(VK_RETURN);
        GuiTest::ProcessEvents();
    }
    std::unique_ptr<TDataSource> NameSource;
};

TEST_F(FilterRowList, TheListHoldsTheSpecialItemsAndTheValues)
{
    ClickFilterCell(1);
    ASSERT_TRUE(Editor()->DropDownButtonVisible());
    Ds->MoveBy(3);
    Editor()->OpenDropDown();
    std::vector<std::string> items = Items();
    // Four special items come first.
    std::vector<std::string> expect = {"(清除筛选)", "(全部)", "(非空白)", "(空白)"};
    ASSERT_GE(items.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 4), expect);
    EXPECT_EQ(items.size(), 9u) << "the five names follow";
    // Filling the list from the values leaves the record at Id 4, where MoveBy(3) put it.
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 4) << "the list leaves the data set where it was";
    EXPECT_EQ(Editor()->DropDownBox()->Rows(), 17);
    EXPECT_EQ(Editor()->DropDownBox()->Width(), 100);
    Editor()->CloseUp(false);
    // With sorting by title buttons the sort items come first.
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
    G->Columns()->Items(1)->Title()->SetTitleButton(true);
    // The items are cleared so that opening the list builds it again with the sort items included.
    Editor()->Items()->Clear();
    Editor()->OpenDropDown();
    items = Items();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], "(降序排列)");
    EXPECT_EQ(items[1], "(升序排列)");
    // The third item, "-", marks the end of the sort items.
    EXPECT_EQ(items[2], "-");
    Editor()->CloseUp(false);
}

TEST_F(FilterRowList, ChineseTypedInTheEditorCompletesFromTheValues)
{
    ClickFilterCell(1);
    // Opening and closing the list once loads the values that completion draws on.
    Editor()->OpenDropDown();
    Editor()->CloseUp(false);
    GuiTest::ProcessEvents();
    GuiTest::TypeText("张");
    EXPECT_EQ(Editor()->Text(), "张伟");
    // The completed part after the one typed character stays selected: it starts at 1 and is 1
    // long.
    EXPECT_EQ(Editor()->SelStart(), 1);
    EXPECT_EQ(Editor()->SelLength(), 1);
    GuiTest::KeyPress(VK_RETURN);
    GuiTest::ProcessEvents();
    EXPECT_EQ(VisibleIds(Ds.get()), (std::vector<int>{3}));
}

TEST_F(FilterRowList, PickingASpecialItem)
{
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
    G->Columns()->Items(1)->Title()->SetTitleButton(true);
    // Column 0 starts with a sort marker, so the test can check that sorting from column 1 removes
    // it.
    G->Columns()->Items(0)->Title()->SetSortMarker(smUpEh);
    int sorted = 0;
    G->OnSortMarkingChanged = [&](TObject*) { ++sorted; };
    struct {
        const char* Item;
        bool OnPick;
        const char* EditorText;
        std::vector<int> Ids;   // after the pick
    } cases[] = {
        {"(空白)", false, "=Null", {1, 2, 3, 4, 5}},   // waits for Enter
        {"(非空白)", true, "<>Null", {1, 2, 3, 4, 5}},
        {"(空白)", true, "=Null", {}},                  // filters at once
        {"(全部)", true, "", {1, 2, 3, 4, 5}},
        {"李华", true, "李华", {2}},                     // a value
        {"(清除筛选)", false, "", {1, 2, 3, 4, 5}},   // refilters in any case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        F->SetApplyFilterOnPick(c.OnPick);
        F->OpenFilterEditor(1);
        GuiTest::ProcessEvents();
        Editor()->Items()->Clear();
        Pick(c.Item);
        // The text after the clearing item is not checked. That item's result is checked through
        // the records alone.
        if (std::string(c.Item) != "(清除筛选)") EXPECT_EQ(Editor()->Text(), c.EditorText);
        EXPECT_EQ(VisibleIds(Ds.get()), c.Ids);
    }
    EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionText(), "");
    // Picking filter items never changes the sort.
    EXPECT_EQ(sorted, 0);
    // The sort items sort by this column alone, the filter text untouched.
    F->OpenFilterEditor(1);
    GuiTest::TypeText("王%");
    Editor()->Items()->Clear();
    // The first sort item clears column 0's marker and gives column 1 smUpEh. The second gives
    // smDownEh. Each counts one sort change.
    Pick("(降序排列)");
    EXPECT_EQ(G->Columns()->Items(0)->Title()->SortMarker(), smNoneEh);
    EXPECT_EQ(G->Columns()->Items(1)->Title()->SortMarker(), smUpEh);
    EXPECT_EQ(sorted, 1);
    EXPECT_EQ(Editor()->Text(), "王%");
    Editor()->Items()->Clear();
    Pick("(升序排列)");
    EXPECT_EQ(G->Columns()->Items(1)->Title()->SortMarker(), smDownEh);
    EXPECT_EQ(sorted, 2);
    Editor()->Items()->Clear();
    // Picking the separator does nothing: it neither sorts nor changes the text.
    Pick("-");
    EXPECT_EQ(sorted, 2);
    EXPECT_EQ(Editor()->Text(), "王%");
}

TEST_F(FilterRowList, PaintsTheTextsInTheFilterRow)
{
    G->Columns()->Items(0)->STFilter()->SetExpressionText("<= 4");
    G->Columns()->Items(1)->STFilter()->SetExpressionText("<> 张伟");
    G->STFilter()->ApplyGridFilter();
    // Records with Id up to 4, leaving out the one whose name the second text excludes, give 1, 2
    // and 4.
    EXPECT_EQ(VisibleIds(Ds.get()), (std::vector<int>{1, 2, 4}));
    // Opening the editor on another column keeps these two cells painted, not edited.
    ClickFilterCell(2);
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(Host->Form.get()));
    ASSERT_TRUE(shot);
    // The grab is saved so the painting can be looked at by eye.
    GuiTest::SavePng(shot.get(), "filter_row.png");
    // The filter row is one eighth brighter than the fixed colour, with blue text.
    TRect cell = G->CellRect(1, 1);
    // Grid cell (1, 1) is the filter cell of data column 0. The test reads a pixel near its
    // top-right corner, where no text is drawn.
    EXPECT_EQ(GuiTest::PixelAt(G, Point(cell.Right - 3, cell.Top + 3)), DBGridEh::BrightenColor(G->FixedColor(), 8));
    bool blue = false;
    // Some pixel inside the cell must be exactly clBlue, the colour of the filter text.
    for (int x = cell.Left; x < cell.Right && !blue; ++x)
        for (int y = cell.Top; y < cell.Bottom && !blue; ++y) blue = GuiTest::PixelAt(G, Point(x, y)) == clBlue;
    EXPECT_TRUE(blue);
}

} // namespace
