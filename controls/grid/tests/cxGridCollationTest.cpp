// The school's names in a table view: a click on the 姓名 header, grouping by
// it and its filter drop-down give the order of the Chinese collation when
// the view's data controller compares locale-aware; and a column that shows
// its values through an image combo box sorts, groups and lists by the names
// it shows.
#include "GridTableViewFixture.h"

#include "CollationCases.h"
#include "StringLists.h"
#include "TextUtils.h"
#include "cxCustomData.h"
#include "cxDataStorage.h"
#include "DB.h"
#include "cxEditorsStartup.h"
#include "cxGridDBTableView.h"
#include "cxGridFilterPopup.h"
#include "cxImageComboBox.h"
#include "cxListBox.h"

#include <algorithm>

namespace {

using namespace CollationCases;

// Text that stands for a null value in the value lists. The extra record with a null name sorts
// first in ascending order.
const std::string kNull = "<Null>";

// The trainers' ids 1 to 4 shown by their names through an image combo box.
void ShowTrainersByName(TcxCustomGridTableItem* AColumn)
{
    AColumn->SetCaption("教练");
    AColumn->SetPropertiesClass(TcxImageComboBoxProperties::StaticClass());
    const char* trainers[] = {"赵教练", "王教练", "李教练", "陈教练"};
    for (int i = 0; i < 4; ++i) {
        TcxImageComboBoxItem* item = static_cast<TcxImageComboBoxProperties*>(AColumn->Properties())->Items()->Add();
        item->SetDescription(trainers[i]);
        item->SetValue(Variant(i + 1));
    }
}

class GridCollationTest : public GridTableViewFixture {
protected:
    void SetUp() override
    {
        GridTableViewFixture::SetUp();
        // Sets up the image combo box and filter popup units before any column uses them. TearDown
        // finalizes the filter popup only after the base teardown.
        cxImageComboBox::Initialize();
        cxGridFilterPopup::Initialize();
        Grid->SetBounds(0, 0, 520, 600);
        Column(0)->DataBinding()->SetValueTypeClass(TcxWideStringValueType::Class());
        // The trainer's id, shown by name.
        Trainer = View->CreateColumn();
        Trainer->DataBinding()->SetValueTypeClass(TcxIntegerValueType::Class());
        ShowTrainersByName(Trainer);
        Trainer->SetWidth(100);
        TcxCustomDataController* dc = View->DataController();
        dc->BeginUpdate();
        // One record per name, plus one last record with a null name.
        dc->SetRecordCount(int(std::size(kNamesAsEntered)) + 1);
        int r = 0;
        for (std::string_view name : kNamesAsEntered) {
            dc->SetValue(r, 0, Variant(std::string(name)));
            // Writes trainer ids to item 3, which this setup takes as Trainer's index. The ids
            // cycle by record: record 0 gets 1, record 3 gets 4, record 4 gets 1 again.
            dc->SetValue(r, 3, Variant(1 + r % 4));
            ++r;
        }
        // The null-name record gets trainer 2, so the trainer column has no null value.
        dc->SetValue(r, 0, Null());
        dc->SetValue(r, 3, Variant(2));
        dc->EndUpdate();
        Layout();
    }
    void TearDown() override
    {
        GridTableViewFixture::TearDown();
        cxGridFilterPopup::Finalize();
    }
    // Turns on dcoAnsiSort so text compares locale-aware. The name tests call this before sorting,
    // grouping or filtering, and their expected Chinese order depends on it.
    void CompareLocaleAware()
    {
        TcxDataControllerOptions options = View->DataController()->Options();
        options.Include(dcoAnsiSort);
        View->DataController()->SetOptions(options);
    }
    TcxGridSite* Site() { return VI()->Site(); }
    // Linear search of the header's items. Returns null when the column has no header item.
    TcxGridColumnHeaderViewInfo* HeaderOf(TcxGridColumn* AColumn)
    {
        for (int i = 0; i < Header()->Count(); ++i)
            if (Header()->Items(i)->Column() == AColumn) return Header()->Items(i);
        return nullptr;
    }
    void ClickHeader(TcxGridColumn* AColumn)
    {
        TcxGridColumnHeaderViewInfo* header = HeaderOf(AColumn);
        ASSERT_NE(header, nullptr);
        // Clicks near the header's left edge at its vertical centre, then lays out again so the
        // view info reflects the new sort order.
        GuiTest::Click(Site(), TPoint{header->Bounds.Left + 8, Center(header->Bounds).Y});
        Layout();
    }
    // The column's filter drop-down, opened by a click on its button.
    TStrings* DropDownFilter(TcxGridColumn* AColumn)
    {
        TcxGridColumnHeaderViewInfo* header = HeaderOf(AColumn);
        if (!header) return nullptr;
        for (int i = 0; i < header->AreaCount(); ++i)
            if (auto* button = DynamicCast<TcxGridColumnHeaderFilterButtonViewInfo>(header->Areas(i))) {
                GuiTest::Click(Site(), Center(button->Bounds));
                TcxGridFilterPopup* popup = cxGridFilterPopup::ShownPopup();
                return popup && popup->IsPoppedUp() ? popup->ListBox()->Items() : nullptr;
            }
        return nullptr;
    }
    // Skips the first AFrom fixed entries. In the name list, index 2 is "(Blanks)" and the names
    // start at 4; in the trainer list, the names start at 2. A null list gives an empty vector.
    static std::vector<std::string> Texts(TStrings* AItems, int AFrom)
    {
        std::vector<std::string> v;
        for (int i = AFrom; AItems && i < AItems->Count(); ++i) v.push_back(AItems->Strings(i));
        return v;
    }
    std::string ValueText(const Variant& AValue) { return AValue.IsNull() ? kNull : VarToStr(AValue); }
    // The rows' values of a column, top to bottom.
    std::vector<std::string> RowValues(int AItem)
    {
        std::vector<std::string> v;
        for (int i = 0; i < View->ViewData()->RecordCount(); ++i)
            v.push_back(ValueText(View->ViewData()->GetRecord(i)->GetValue(AItem)));
        return v;
    }
    // The rows' texts of a column as they are shown, top to bottom.
    std::vector<std::string> RowTexts(int AItem)
    {
        std::vector<std::string> v;
        for (int i = 0; i < View->ViewData()->RecordCount(); ++i)
            v.push_back(View->ViewData()->GetRecord(i)->GetDisplayText(AItem));
        return v;
    }
    TcxGridColumn* Trainer = nullptr;
};

// The ascending order: the null value first, then the names in collation order. Reversing it gives
// descending order, with the null value last.
std::vector<std::string> NamesWithNullFirst()
{
    std::vector<std::string> v{kNull};
    v.insert(v.end(), std::begin(kNamesInOrder), std::end(kNamesInOrder));
    return v;
}

TEST_F(GridCollationTest, AClickOnTheNameHeaderSortsInTheCollationsOrder)
{
    CompareLocaleAware();
    ClickHeader(Column(0));
    ASSERT_EQ(Column(0)->SortOrder(), soAscending);
    EXPECT_EQ(RowValues(0), NamesWithNullFirst());
    // A second click turns the order round.
    ClickHeader(Column(0));
    ASSERT_EQ(Column(0)->SortOrder(), soDescending);
    std::vector<std::string> down = NamesWithNullFirst();
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(RowValues(0), down);
}

TEST_F(GridCollationTest, GroupingByNameShowsOneGroupPerNameInTheSameOrder)
{
    CompareLocaleAware();
    Column(0)->SetGroupIndex(0);
    Layout();
    std::vector<std::string> groups;
    for (int i = 0; i < View->ViewData()->RecordCount(); ++i) {
        TcxCustomGridRecord* row = View->ViewData()->GetRecord(i);
        ASSERT_TRUE(DynamicCast<TcxGridGroupRow>(row)) << i;
        groups.push_back(ValueText(row->GetValue(0)));
    }
    // The twins 王珺 and 王琤 are two groups.
    EXPECT_EQ(groups, NamesWithNullFirst());
    // With rows collapsed, every record is a group row. Index 9 is therefore the ninth name after
    // the null group, shown as "caption : value".
    EXPECT_EQ(static_cast<TcxGridGroupRow*>(View->ViewData()->GetRecord(9))->DisplayText(), "姓名 : 王琤");
}

TEST_F(GridCollationTest, TheNameFilterDropDownListsInTheSameOrder)
{
    CompareLocaleAware();
    TStrings* items = DropDownFilter(Column(0));
    ASSERT_NE(items, nullptr);
    ASSERT_GE(items->Count(), 4);
    EXPECT_EQ(items->Strings(2), "(Blanks)");
    EXPECT_EQ(Texts(items, 4), std::vector<std::string>(std::begin(kNamesInOrder), std::end(kNamesInOrder)));
}

TEST_F(GridCollationTest, AnImageComboColumnSortsGroupsAndListsByTheNamesItShows)
{
    // The names in collation order, which is the reverse of their ids: 陈 is 4, 李 is 3, 王 is 2, 赵
    // is 1.
    const std::vector<std::string> shown = {"陈教练", "李教练", "王教练", "赵教练"};
    // Sorted by a click on its header: by name, not by id.
    ClickHeader(Trainer);
    ASSERT_EQ(Trainer->SortOrder(), soAscending);
    std::vector<std::string> texts = RowTexts(Trainer->Index());
    std::vector<std::string> expected;
    // Counts each name's rows in the shown texts, so the check does not depend on how many rows
    // each trainer has. It only requires that each name's rows sit together, in the shown order.
    for (const std::string& name : shown)
        expected.insert(expected.end(), size_t(std::count(texts.begin(), texts.end(), name)), name);
    EXPECT_EQ(texts, expected);
    // The first row holds id 4 (陈教练), so the sort went by description. Sorting by id would put 1
    // first.
    EXPECT_EQ(RowValues(Trainer->Index()).front(), "4");
    // Its filter drop-down lists the names.
    TStrings* items = DropDownFilter(Trainer);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(Texts(items, 2), shown);
    // Closes the popup before grouping changes the view.
    cxGridFilterPopup::ShownPopup()->ClosePopup();
    // Its group rows show the names, in the same order.
    Trainer->SetGroupIndex(0);
    Layout();
    std::vector<std::string> groups;
    for (int i = 0; i < View->ViewData()->RecordCount(); ++i)
        groups.push_back(static_cast<TcxGridGroupRow*>(View->ViewData()->GetRecord(i))->DisplayText());
    EXPECT_EQ(groups, (std::vector<std::string>{"教练 : 陈教练", "教练 : 李教练", "教练 : 王教练", "教练 : 赵教练"}));
}

// The same through a data-aware table view over a data set with 16-bit
// names, as the program's grids are bound.
class GridDBCollationTest : public GridTestBase {
protected:
    // Binds a data-aware view over a data set. Ids start at 1 and trainers cycle as 1 + index % 4.
    // dcoAnsiSort is set before the data source is attached.
    void SetUp() override
    {
        GridTestBase::SetUp();
        // Every editor, as the program starts them: a field's default editor
        // comes from its type.
        cxEditorsStartup::StartUp();
        cxGridTableView::Initialize();
        cxGridTableController::Initialize();
        cxGridTablePainters::Initialize();
        cxGridDBTableView::Initialize();
        Set.FieldDefs()->Add("Id", ftInteger);
        Set.FieldDefs()->Add("Name", ftWideString, 20);
        Set.FieldDefs()->Add("TrainerId", ftInteger);
        Set.CreateDataSet();
        int id = 0;
        for (std::string_view name : kNamesAsEntered) {
            Set.AppendRecord({id + 1, std::string(name), 1 + id % 4});
            ++id;
        }
        Set.First();
        Source.SetDataSet(&Set);
        View = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
        Grid->RootLevel()->Add()->SetGridView(View);
        for (const char* field : {"Name", "TrainerId"}) {
            TcxGridDBColumn* column = View->CreateColumn();
            column->DataBinding()->SetFieldName(field);
            column->SetWidth(120);
        }
        // Column 1 is bound to TrainerId, so that is the column shown through names.
        ShowTrainersByName(View->Columns(1));
        TcxDataControllerOptions options = View->DataController()->Options();
        options.Include(dcoAnsiSort);
        View->DataController()->SetOptions(options);
        View->DataController()->SetDataSource(&Source);
        Grid->SetBounds(0, 0, 400, 600);
        ShowForm();
        GuiTest::ProcessEvents();
        // Recalculates after pending events so header and row view infos match the bound data
        // before any click.
        View->ViewInfo()->Recalculate();
    }
    void TearDown() override
    {
        GridTestBase::TearDown();
        // Detached only after the base teardown has taken the grid down.
        Source.SetDataSet(nullptr);
        cxEditorsStartup::ShutDown();
        // The other suites keep the table view's classes as they find them.
        cxGridTableView::SetControllerClass({});
        cxGridTableView::SetPainterClass({});
    }
    void ClickHeader(int AColumn)
    {
        TcxGridColumnHeaderViewInfo* header = View->ViewInfo()->HeaderViewInfo()->Items(AColumn);
        GuiTest::Click(View->ViewInfo()->Site(),
                       TPoint{header->Bounds.Left + 8, (header->Bounds.Top + header->Bounds.Bottom) / 2});
        GuiTest::ProcessEvents();
        View->ViewInfo()->Recalculate();
    }
    std::vector<std::string> RowTexts(int AItem)
    {
        std::vector<std::string> v;
        for (int i = 0; i < View->ViewData()->RecordCount(); ++i)
            v.push_back(View->ViewData()->GetRecord(i)->GetDisplayText(AItem));
        return v;
    }
    TDataSet Set;
    TDataSource Source;
    TcxGridDBTableView* View = nullptr;
};

TEST_F(GridDBCollationTest, HeaderClicksSortNamesAndShownTrainersAsTheyShow)
{
    ClickHeader(0);
    EXPECT_EQ(RowTexts(0), std::vector<std::string>(std::begin(kNamesInOrder), std::end(kNamesInOrder)));
    ClickHeader(1);
    std::vector<std::string> trainers = RowTexts(1);
    // Shown trainer names must be in locale-aware order under AnsiCompareStr, from 陈教练 first to
    // 赵教练 last.
    EXPECT_TRUE(std::is_sorted(trainers.begin(), trainers.end(),
                               [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; }));
    EXPECT_EQ(trainers.front(), "陈教练");
    EXPECT_EQ(trainers.back(), "赵教练");
    View->Columns(1)->SetGroupIndex(0);
    GuiTest::ProcessEvents();
    View->ViewInfo()->Recalculate();
    // After grouping by trainer, record 0 is the group row of the first name in that order.
    EXPECT_EQ(static_cast<TcxGridGroupRow*>(View->ViewData()->GetRecord(0))->DisplayText(), "教练 : 陈教练");
}

}  // namespace
