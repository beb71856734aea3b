// The data-aware table view over an in-memory data set: columns bound by
// field name, their captions, widths and editors from the fields, the
// stored data-set filter flag, and when the scroll bar follows the data set.
#include "GridTestBase.h"

#include "DB.h"
#include "cxEditDBRegisteredRepositoryItems.h"
#include "cxGridDBTableView.h"
#include "cxGridLevel.h"
#include "cxGridTableController.h"
#include "cxGridTableLayout.h"
#include "cxGridTablePainters.h"
#include "cxGridTableRows.h"
#include "cxTextEdit.h"

// A data controller that counts its grid-mode buffer refreshes.
class TCountingDBDataController : public TcxGridDBDataController {
    QZ_CLASS(TCountingDBDataController, TcxGridDBDataController)
public:
    using TcxGridDBDataController::TcxGridDBDataController;
    void CheckGridModeBufferCount() override
    {
        ++Refreshes;
        TcxGridDBDataController::CheckGridModeBufferCount();
    }
    int Refreshes = 0;
};
QZ_CLASS_IMPL(TCountingDBDataController, TcxGridDBDataController)

class TCountingDBTableView : public TcxGridDBTableView {
    QZ_CLASS(TCountingDBTableView, TcxGridDBTableView)
public:
    using TcxGridDBTableView::TcxGridDBTableView;
    TcxGridClassRef<TcxCustomDataController, TComponent*> GetDataControllerClass() override
    {
        return TcxGridClassRef<TcxCustomDataController, TComponent*>::Of<TCountingDBDataController>();
    }
};
QZ_CLASS_IMPL(TCountingDBTableView, TcxGridDBTableView)

namespace {

class GridDBTableViewTest : public GridTestBase {
protected:
    void SetUp() override
    {
        GridTestBase::SetUp();
        Editors = std::make_unique<TDefaultEditorsScope>();
        cxEditDBRegisteredRepositoryItems::Initialize();
        cxGridDBTableView::Initialize();
        DataSet = std::make_unique<TDataSet>();
        DataSet->FieldDefs()->Add("Id", ftInteger);
        DataSet->FieldDefs()->Add("NAME", ftString, 20);
        DataSet->FieldDefs()->Add("City", ftString, 10);
        DataSet->CreateDataSet();
        const char* names[] = {"张三", "李四", "王五"};
        for (int i = 0; i < 3; ++i) {
            DataSet->Append();
            DataSet->FieldByName("Id")->SetAsInteger(i + 1);
            DataSet->FieldByName("NAME")->SetAsString(names[i]);
            DataSet->FieldByName("City")->SetAsString(i == 1 ? "Rome" : "Paris");
            DataSet->Post();
        }
        DataSet->First();
        Source = std::make_unique<TDataSource>();
        Source->SetDataSet(DataSet.get());
        View = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
        View->SetName("DBView");
        Grid->RootLevel()->Add()->SetGridView(View);
    }
    void TearDown() override
    {
        GridTestBase::TearDown();
        Source.reset();
        DataSet.reset();
        cxEditDBRegisteredRepositoryItems::Finalize();
        Editors.reset();
    }
    TcxGridDBColumn* AddColumn(const std::string& AFieldName)
    {
        TcxGridDBColumn* column = View->CreateColumn();
        column->DataBinding()->SetFieldName(AFieldName);
        return column;
    }
    std::unique_ptr<TDefaultEditorsScope> Editors;
    std::unique_ptr<TDataSet> DataSet;
    std::unique_ptr<TDataSource> Source;
    TcxGridDBTableView* View = nullptr;
};

TEST_F(GridDBTableViewTest, ColumnsAreFoundByTheirFieldNames)
{
    TcxGridDBColumn* id = AddColumn("Id");
    TcxGridDBColumn* name = AddColumn("NAME");
    TcxGridDBColumn* again = AddColumn("NAME");
    View->DataController()->SetDataSource(Source.get());
    EXPECT_EQ(View->GetColumnByFieldName("name"), name);
    EXPECT_EQ(View->GetColumnByFieldName("ID"), id);
    EXPECT_NE(View->GetColumnByFieldName("Name"), again);
    EXPECT_EQ(View->GetColumnByFieldName("Missing"), nullptr);
    // The binding follows the column when it moves.
    name->SetIndex(0);
    EXPECT_EQ(name->DataBinding()->FieldName(), "NAME");
    EXPECT_EQ(View->GetColumnByFieldName("NAME"), name);
    EXPECT_EQ(name->DataBinding()->Field(), DataSet->FieldByName("NAME"));
}

TEST_F(GridDBTableViewTest, ColumnsShowTheirFieldsRows)
{
    AddColumn("Id");
    AddColumn("NAME");
    View->DataController()->SetDataSource(Source.get());
    ASSERT_EQ(View->DataController()->GetRecordCount(), 3);
    EXPECT_EQ(View->DataController()->GetDisplayText(1, 1), "李四");
    EXPECT_EQ(View->ViewData()->RowCount(), 3);
}

TEST_F(GridDBTableViewTest, CaptionAndWidthFromTheField)
{
    TcxGridDBColumn* name = AddColumn("NAME");
    TcxGridDBColumn* missing = AddColumn("NoSuchField");
    DataSet->FieldByName("NAME")->SetDisplayLabel("姓名");
    DataSet->FieldByName("NAME")->SetDisplayWidth(10);
    View->DataController()->SetDataSource(Source.get());
    EXPECT_EQ(name->Caption(), "姓名");
    EXPECT_EQ(missing->Caption(), "NoSuchField");
    EXPECT_EQ(missing->Width(), 64);
    TcxScreenCanvas canvas;
    TcxViewParams params;
    View->Styles()->GetContentParams(nullptr, name, params);
    if (params.Font) canvas.Font()->Assign(params.Font);
    EXPECT_EQ(name->Width(), std::max(canvas.TextWidth("0") * 10 + 4, name->MinWidth()));
    // Never below the minimum width.
    DataSet->FieldByName("NAME")->SetDisplayWidth(1);
    EXPECT_EQ(name->Width(), std::max(canvas.TextWidth("0") + 4, 20));
}

TEST_F(GridDBTableViewTest, TheEditorComesFromTheFieldType)
{
    TcxGridDBColumn* id = AddColumn("Id");
    View->DataController()->SetDataSource(Source.get());
    TcxEditRepositoryItem* expected =
        cxEditDBRegisteredRepositoryItems::GetDefaultEditDBRepositoryItems()->GetItemByField(DataSet->FieldByName("Id"));
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(id->DefaultRepositoryItem(), expected);
    EXPECT_EQ(id->GetProperties(), expected->Properties());
}

TEST_F(GridDBTableViewTest, StoredDataSetFilterFlag)
{
    View->SetStoredPropertyValue("FilterAutoDataSetFilter", Variant(std::string("true")));
    EXPECT_TRUE(View->DataController()->DBFilter()->AutoDataSetFilter());
    EXPECT_TRUE(View->GetStoredPropertyValue("FilterAutoDataSetFilter").AsBoolean());
    View->SetStoredPropertyValue("FilterAutoDataSetFilter", Variant(std::string("FALSE")));
    EXPECT_FALSE(View->DataController()->DBFilter()->AutoDataSetFilter());
    EXPECT_THROW(View->SetStoredPropertyValue("FilterAutoDataSetFilter", Variant(std::string("yes"))),
                 EPropertyConvertError);
    EXPECT_FALSE(View->DataController()->DBFilter()->AutoDataSetFilter());
}

TEST_F(GridDBTableViewTest, TheScrollBarFollowsTheDataSetOnlyForEvenRows)
{
    AddColumn("Id");
    AddColumn("City");
    View->DataController()->DataModeController()->SetGridMode(true);
    View->DataController()->SetDataSource(Source.get());
    ShowForm();
    GuiTest::ProcessEvents();
    TcxGridDBDataController* dc = View->DataController();
    ASSERT_TRUE(dc->IsGridMode());
    EXPECT_TRUE(dc->IsDataSetScrolling());
    DataSet->SetRecNo(2);
    EXPECT_EQ(dc->GetScrollBarPos(), 1);
    EXPECT_TRUE(dc->SetScrollBarPos(2));
    EXPECT_EQ(DataSet->RecNo(), 3);
    // A preview, a grouping or details make row heights differ.
    View->Preview()->SetColumn(View->Columns(1));
    View->Preview()->SetVisible(true);
    EXPECT_FALSE(dc->IsDataSetScrolling());
    EXPECT_EQ(dc->GetScrollBarPos(), -1);
    EXPECT_FALSE(dc->SetScrollBarPos(0));
    View->Preview()->SetVisible(false);
    EXPECT_TRUE(dc->IsDataSetScrolling());
    View->Level()->Add();
    EXPECT_FALSE(dc->IsDataSetScrolling());
}

TEST_F(GridDBTableViewTest, TheViewIsRegisteredAndAsksTheGridForItsItems)
{
    TcxRegisteredClasses* views = cxGridCustomView::cxGridRegisteredViews();
    int index = views->IndexOfClass(TcxGridDBTableView::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(views->GetDescription(index), "DB Table");
    TcxGridDBColumn* column = AddColumn("Id");
    EXPECT_EQ(View->DataController()->GetItem(0), column);
    EXPECT_EQ(View->DataController()->GetItemID(column), column->ID());
    EXPECT_NE(View->GridDataController(), nullptr);
    TcxDataSummary* summary = View->DataController()->Summary();
    EXPECT_TRUE(static_cast<TCollection*>(summary->FooterSummaryItems())->Add()->InheritsFrom(
        TcxGridDBTableSummaryItem::StaticClass()));
}

TEST_F(GridDBTableViewTest, ABoundViewLaysOutItsRows)
{
    AddColumn("Id");
    AddColumn("NAME");
    View->DataController()->SetDataSource(Source.get());
    Grid->SetBounds(0, 0, 300, 200);
    ShowForm();
    GuiTest::ProcessEvents();
    TcxGridTableViewInfo* vi = View->ViewInfo();
    ASSERT_NE(vi, nullptr);
    vi->Recalculate();
    EXPECT_EQ(vi->RowsViewInfo()->VisibleCount(), 3);
    auto* row = DynamicCast<TcxGridDataRowViewInfo>(vi->RowsViewInfo()->ItemAt(2));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->Cells(1), nullptr);
    EXPECT_EQ(row->Cells(1)->GetText(), "王五");
}

// Columns of text and number fields share one default editor: each cell
// still aligns as its own field asks, whatever column was laid out or
// measured (rows sized to their texts) last.
TEST_F(GridDBTableViewTest, EachColumnAlignsAsItsOwnField)
{
    TcxGridDBColumn* name = AddColumn("NAME");
    TcxGridDBColumn* city = AddColumn("City");
    TcxGridDBColumn* id = AddColumn("Id");
    View->DataController()->SetDataSource(Source.get());
    ASSERT_EQ(name->GetProperties(), id->GetProperties()) << "the case needs a shared editor";
    View->OptionsView()->SetCellAutoHeight(true);
    Grid->SetBounds(0, 0, 300, 200);
    ShowForm();
    GuiTest::ProcessEvents();
    auto* row = DynamicCast<TcxGridDataRowViewInfo>(View->ViewInfo()->RowsViewInfo()->ItemAt(0));
    ASSERT_NE(row, nullptr);
    for (auto [column, right] : {std::pair{name, false}, {city, false}, {id, true}}) {
        auto* cell = static_cast<TcxGridTableDataCellViewInfo*>(row->GetCellViewInfoByItem(column));
        auto* text = DynamicCast<TcxCustomTextEditViewInfo>(cell->EditViewInfo());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ((text->TextFlags & cxAlignRight) != 0, right) << column->DataBinding()->FieldName();
    }
}

// A level taken away makes its view a pattern, which reads the rows again;
// a window closing frees its levels before the grid, and reads none, also
// for a view that only the grid frees.
TEST_F(GridDBTableViewTest, ALevelFreedAloneMakesItsViewAPatternAndAClosingWindowReadsNoRowsAgain)
{
    AddColumn("Id");
    AddColumn("NAME");
    View->DataController()->SetDataSource(Source.get());
    auto* own = static_cast<TcxGridDBTableView*>(TcxGridDBTableView::StaticClass()->Create(nullptr));
    Grid->AddChildComponent(own);
    Grid->RootLevel()->Add()->SetGridView(own);
    own->CreateColumn()->DataBinding()->SetFieldName("City");
    own->DataController()->SetDataSource(Source.get());
    ShowForm();
    ASSERT_EQ(own->ViewData()->RowCount(), 3);
    int scrolls = 0;
    DataSet->AfterScroll = [&](TDataSet*) { ++scrolls; };
    ASSERT_FALSE(View->IsPattern());
    FreeObject(View->Level());
    EXPECT_TRUE(View->IsPattern());
    EXPECT_GT(scrolls, 0);
    scrolls = 0;
    FreeAndNil(Form);
    EXPECT_EQ(scrolls, 0) << "the closing window's grid read the rows again";
    DataSet->AfterScroll = nullptr;
}

// A column with its own editor changes whenever the fields are bound anew,
// which a data set that closes and opens again does while the view still
// holds its rows of before: the view lays itself out only once it knows.
TEST_F(GridDBTableViewTest, AColumnWithItsOwnEditorFollowsTheDataSetClosingAndOpening)
{
    AddColumn("Id");
    TcxGridDBColumn* name = AddColumn("NAME");
    name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    View->DataController()->SetDataSource(Source.get());
    Grid->SetBounds(0, 0, 300, 200);
    ShowForm();
    GuiTest::ProcessEvents();
    ASSERT_EQ(View->ViewData()->RowCount(), 3);
    DataSet->Close();
    EXPECT_EQ(View->ViewData()->RowCount(), 0);
    // Open again with other rows, as a query run anew brings them.
    DataSet->Open();
    for (const char* n : {"赵六", "孙七"}) {
        DataSet->Append();
        DataSet->FieldByName("NAME")->SetAsString(n);
        DataSet->Post();
    }
    GuiTest::ProcessEvents();
    View->ViewInfo()->Recalculate();
    ASSERT_EQ(View->ViewInfo()->RowsViewInfo()->VisibleCount(), 2);
    auto* row = DynamicCast<TcxGridDataRowViewInfo>(View->ViewInfo()->RowsViewInfo()->ItemAt(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Cells(1)->GetText(), "孙七");
    EXPECT_EQ(name->DataBinding()->Field(), DataSet->FieldByName("NAME"));
}

TEST_F(GridDBTableViewTest, ARowHeightChangeRefreshesTheGridModeBufferOnceOnATimer)
{
    GuiTest::TManualTime clock;
    auto* view = static_cast<TCountingDBTableView*>(Grid->CreateView(TCountingDBTableView::StaticClass()));
    View->Level()->SetGridView(view);
    auto* dc = static_cast<TCountingDBDataController*>(view->DataController());
    view->CreateColumn()->DataBinding()->SetFieldName("Id");
    dc->DataModeController()->SetGridMode(true);
    dc->SetDataSource(Source.get());
    ShowForm();
    clock.Advance(5);
    dc->Refreshes = 0;
    view->OptionsView()->SetDataRowHeight(40);
    GuiTest::ProcessEvents();
    view->ViewInfo()->Recalculate();
    // Not during the layout: once the timer runs, once for the change.
    EXPECT_EQ(dc->Refreshes, 0);
    clock.Advance(2);
    EXPECT_EQ(dc->Refreshes, 1);
    clock.Advance(20);
    EXPECT_EQ(dc->Refreshes, 1);
    // A layout that finds the same height asks for nothing.
    view->ViewInfo()->Recalculate();
    clock.Advance(20);
    EXPECT_EQ(dc->Refreshes, 1);
}

}  // namespace

namespace {

// The data-aware view painted as in the program: with the table's
// controller and painters.
class GridDBPaintedTest : public GridDBTableViewTest {
protected:
    void SetUp() override
    {
        // Before the view is made: it takes its handler classes when made.
        cxGridTableController::Initialize();
        cxGridTablePainters::Initialize();
        GridDBTableViewTest::SetUp();
    }
    void TearDown() override
    {
        GridDBTableViewTest::TearDown();
        cxGridTableView::SetControllerClass({});
        cxGridTableView::SetPainterClass({});
    }
};

// A view over many rows in grid mode, summed in its footer.
class GridModeTest : public GridDBPaintedTest {
protected:
    void SetUp() override
    {
        GridDBPaintedTest::SetUp();
        const char* cities[] = {"Paris", "Rome", "Berlin"};
        for (int i = 3; i < 300; ++i) {
            DataSet->Append();
            DataSet->FieldByName("Id")->SetAsInteger(i + 1);
            DataSet->FieldByName("NAME")->SetAsString("学员" + std::to_string(i + 1));
            DataSet->FieldByName("City")->SetAsString(cities[i % 3]);
            DataSet->Post();
        }
        DataSet->First();
        Id = AddColumn("Id");
        AddColumn("NAME");
        City = AddColumn("City");
        DC = static_cast<TcxGridDBDataController*>(View->DataController());
        DC->SetKeyFieldNames("Id");
        View->OptionsView()->SetFooter(true);
        auto* sum = DynamicCast<TcxGridDBTableSummaryItem>(
            static_cast<TCollection*>(DC->Summary()->FooterSummaryItems())->Add());
        ASSERT_NE(sum, nullptr);
        sum->SetColumn(Id);
        sum->SetKind(skSum);
        DC->DataModeController()->SetGridModeBufferCount(20);
        DC->DataModeController()->SetGridMode(true);
        DC->SetDataSource(Source.get());
        Grid->SetBounds(0, 0, 380, 280);
        ShowForm();
    }
    // The Id shown in the focused row, or "" when no data row has the focus.
    std::string FocusedId()
    {
        TcxCustomGridRecord* r = View->Controller()->GetFocusedRecord();
        return r && r->IsData() ? r->GetDisplayText(Id->Index()) : std::string();
    }
    TcxGridDBColumn* Id = nullptr;
    TcxGridDBColumn* City = nullptr;
    TcxGridDBDataController* DC = nullptr;
};

// Grouping needs every record, so it leaves grid mode; ungrouping comes back
// to the data set's buffer, on the record that had the focus, and the view
// lays out, paints and moves on from there.
// The data set moved to its end by itself: the view shows a full last page
// under the group-by box.
TEST_F(GridModeTest, TheDataSetAtItsEndShowsAFullLastPage)
{
    ASSERT_TRUE(View->OptionsView()->GroupByBox());
    DataSet->Last();
    GuiTest::ProcessEvents();
    auto* vi = static_cast<TcxGridTableViewInfo*>(View->ViewInfo());
    vi->Recalculate();
    EXPECT_EQ(FocusedId(), "300");
    TcxGridRowsViewInfo* rows = vi->RowsViewInfo();
    ASSERT_GT(rows->VisibleCount(), 0);
    TcxCustomGridRecordViewInfo* last = rows->ItemAt(rows->VisibleCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GridRecord()->GetDisplayText(Id->Index()), "300");
    const int gap = vi->ClientBounds.Bottom - last->Bounds.Bottom;
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, last->Bounds.Height()) << rows->VisibleCount() << " rows shown";
}

// A type-to-find search in grid mode moves the data set; the move must not
// end the search, so Ctrl+Down finds one match after the other.
TEST_F(GridModeTest, RepeatedSearchGoesOnFindingTheNextMatch)
{
    View->OptionsBehavior()->SetIncSearch(true);
    View->OptionsSelection()->SetCellSelect(false);
    View->OptionsBehavior()->SetIncSearchItem(Id);
    View->Site()->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::TypeText("27");
    EXPECT_EQ(FocusedId(), "27");
    EXPECT_EQ(View->Controller()->GetIncSearchingText(), "27");
    const std::pair<int, const char*> steps[] = {
        {VK_DOWN, "270"}, {VK_DOWN, "271"}, {VK_DOWN, "272"}, {VK_UP, "271"}, {VK_UP, "270"}, {VK_UP, "27"}};
    for (auto [key, id] : steps) {
        GuiTest::KeyPress(key, TShiftState{ssCtrl});
        EXPECT_EQ(FocusedId(), id);
        EXPECT_TRUE(View->Controller()->IsIncSearching()) << "the search ended at " << id;
        EXPECT_EQ(DataSet->FieldByName("Id")->AsString(), id);
    }
    // A plain key ends it.
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_FALSE(View->Controller()->IsIncSearching());
    EXPECT_EQ(FocusedId(), "28");
}

TEST_F(GridModeTest, UngroupingComesBackToTheBufferWhereTheFocusWas)
{
    ASSERT_TRUE(DC->IsGridMode());
    EXPECT_EQ(DC->GetRecordCount(), 20);
    City->SetGroupIndex(0);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(DC->IsGridMode());
    EXPECT_EQ(DC->GetRecordCount(), 300);
    EXPECT_EQ(DC->Summary()->GetFooterSummaryValue(0).AsInteger(), 300 * 301 / 2);
    // The groups open show records from all over the storage.
    View->ViewData()->ExpandAll(true);
    GuiTest::ProcessEvents();
    ASSERT_TRUE(DC->LocateByKey(Variant(7)));
    EXPECT_EQ(DataSet->FieldByName("Id")->AsInteger(), 7);

    ASSERT_NO_THROW(City->SetGroupIndex(-1));
    ASSERT_NO_THROW(GuiTest::ProcessEvents());
    EXPECT_TRUE(DC->IsGridMode());
    EXPECT_EQ(DC->GetRecordCount(), 20);
    EXPECT_EQ(DataSet->FieldByName("Id")->AsInteger(), 7);
    ASSERT_NO_THROW(View->ViewInfo()->Recalculate());
    EXPECT_EQ(FocusedId(), "7");
    EXPECT_GT(View->ViewInfo()->RowsViewInfo()->VisibleCount(), 5);
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot.reset(GuiTest::Grab(Grid)));
    GuiTest::SavePng(Grid, "grid-mode-ungrouped.png");
    // The view goes on working: the next row, and grouping once more.
    ASSERT_NO_THROW(View->Controller()->GoToNext(false, false));
    EXPECT_EQ(FocusedId(), "8");
    EXPECT_EQ(DataSet->FieldByName("Id")->AsInteger(), 8);
    ASSERT_NO_THROW(City->SetGroupIndex(0));
    EXPECT_EQ(DC->GetRecordCount(), 300);
    ASSERT_NO_THROW(City->SetGroupIndex(-1));
    EXPECT_EQ(DC->GetRecordCount(), 20);
}


// Students over their receipts: the view's level has a detail level whose
// data-aware view is the pattern of one clone per expanded student.
class GridDBDetailTest : public GridDBPaintedTest {
protected:
    void SetUp() override
    {
        GridDBPaintedTest::SetUp();
        Receipts = std::make_unique<TDataSet>();
        Receipts->FieldDefs()->Add("Id", ftInteger);
        Receipts->FieldDefs()->Add("StudentId", ftInteger);
        Receipts->FieldDefs()->Add("Item", ftString, 20);
        Receipts->FieldDefs()->Add("Amount", ftInteger);
        Receipts->CreateDataSet();
        PrepareStudents();
        int id = 0;
        for (auto [student, item, amount] : ReceiptRows())
            Receipts->AppendRecord({Variant(++id), Variant(student), Variant(std::string(item)), Variant(amount)});
        // A new receipt takes the next number, as the database gives it.
        Receipts->OnNewRecord = [id](TDataSet* ADataSet) mutable { ADataSet->FieldByName("Id")->SetAsInteger(++id); };
        Receipts->First();
        ReceiptSource = std::make_unique<TDataSource>();
        ReceiptSource->SetDataSet(Receipts.get());

        AddColumn("Id");
        AddColumn("NAME");
        AddColumn("City");
        auto* master = static_cast<TcxGridDBDataController*>(View->DataController());
        master->SetKeyFieldNames("Id");
        master->SetDataSource(Source.get());

        Pattern = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
        Pattern->SetName("ReceiptsView");
        Pattern->OptionsView()->SetGroupByBox(false);
        for (const char* field : {"Item", "Amount"}) Pattern->CreateColumn()->DataBinding()->SetFieldName(field);
        auto* pattern = static_cast<TcxGridDBDataController*>(Pattern->DataController());
        pattern->SetKeyFieldNames("Id");
        pattern->SetMasterKeyFieldNames("Id");
        pattern->SetDetailKeyFieldNames("StudentId");
        HasChildrenAsked = 0;
        pattern->OnDetailHasChildren = [this](TcxDBDataController*, int, int, const std::string&, const Variant&, bool&) {
            ++HasChildrenAsked;
        };
        pattern->SetDataSource(ReceiptSource.get());
        View->Level()->Add()->SetGridView(Pattern);
        Grid->SetBounds(0, 0, 400, 300);
        ShowForm();
    }
    void TearDown() override
    {
        GridDBPaintedTest::TearDown();
        ReceiptSource.reset();
        Receipts.reset();
    }
    // The receipts as (student, item, amount), in the data set's order.
    virtual std::vector<std::tuple<int, const char*, int>> ReceiptRows()
    {
        return {{1, "报名费", 300}, {1, "培训费", 2800}, {1, "补考费", 100}, {3, "考试费", 150}};
    }
    // Changes the students before the view is bound to them.
    virtual void PrepareStudents() {}
    TcxGridMasterDataRowViewInfo* MasterRow(int AIndex)
    {
        View->ViewInfo()->Recalculate();
        TcxGridRowsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(View->ViewInfo())->RowsViewInfo();
        return AIndex < rows->Count() ? DynamicCast<TcxGridMasterDataRowViewInfo>(rows->ItemAt(AIndex)) : nullptr;
    }
    // Expands the master row by a click on its expand button, as the user does.
    TcxGridDBTableView* ExpandByClick(int AIndex)
    {
        TcxGridMasterDataRowViewInfo* row = MasterRow(AIndex);
        if (!row) return nullptr;
        TRect b = row->ExpandButtonBounds;
        GuiTest::Click(View->Site(), TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
        GuiTest::ProcessEvents();
        return DynamicCast<TcxGridDBTableView>(View->DataController()->GetDetailLinkObject(AIndex, 0));
    }
    // The detail view of a master row, expanded by a click when it is not yet.
    TcxGridDBTableView* Expanded(int ARow)
    {
        if (!View->ViewData()->Rows(ARow)->GetExpanded()) ExpandByClick(ARow);
        return DynamicCast<TcxGridDBTableView>(View->DataController()->GetDetailLinkObject(ARow, 0));
    }
    // The item index of a view's column bound to AField, or -1.
    static int ItemOf(TcxGridDBTableView* AView, const char* AField)
    {
        for (int i = 0; i < AView->ColumnCount(); ++i)
            if (AView->Columns(i)->DataBinding()->FieldName() == AField) return AView->Columns(i)->Index();
        return -1;
    }
    // The rows of a student in the data set, as "item:amount" in their order.
    std::string ReceiptsOf(int AStudent)
    {
        std::string out;
        TBookmark at = Receipts->Bookmark();
        Receipts->DisableControls();
        for (Receipts->First(); !Receipts->Eof(); Receipts->Next()) {
            if (Receipts->FieldByName("StudentId")->AsInteger() != AStudent) continue;
            out += (out.empty() ? "" : ",") + Receipts->FieldByName("Item")->AsString() + ":" +
                   Receipts->FieldByName("Amount")->AsString();
        }
        Receipts->GotoBookmark(at);
        Receipts->EnableControls();
        return out;
    }
    // What a detail view's records hold, in the same form.
    static std::string Shown(TcxGridDBTableView* AView)
    {
        std::string out;
        TcxCustomDataController* dc = AView->DataController();
        for (int r = 0; r < dc->GetRecordCount(); ++r)
            out += (out.empty() ? "" : ",") + VarToStr(dc->GetValue(r, ItemOf(AView, "Item"))) + ":" +
                   VarToStr(dc->GetValue(r, ItemOf(AView, "Amount")));
        return out;
    }
    std::unique_ptr<TDataSet> Receipts;
    std::unique_ptr<TDataSource> ReceiptSource;
    TcxGridDBTableView* Pattern = nullptr;
    int HasChildrenAsked = 0;
};

// Up and Down walk through an expanded row's details: Down from the master
// row onto its first receipt and on to the next master row after the last
// one (and nowhere after the last student's last receipt); Up from the row
// below onto the last receipt and from the first back to the master row.
// The keyboard follows the focus from site to site.
TEST_F(GridDBDetailTest, UpAndDownWalkThroughExpandedRowsDetails)
{
    TcxGridDBTableView* third = Expanded(2);
    ASSERT_NE(third, nullptr);
    TcxGridDBTableView* first = Expanded(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(View->ViewData()->Rows(0)->GetExpanded());
    ASSERT_EQ(first->ViewData()->RecordCount(), 3);
    ASSERT_EQ(third->ViewData()->RecordCount(), 1);
    View->Controller()->FocusRecord(0, false);
    View->Site()->SetFocus();
    GuiTest::ProcessEvents();
    struct Step {
        WORD Key;
        TcxGridDBTableView* View;   // the view focused afterwards
        int Row;
    };
    const Step steps[] = {
        {VK_DOWN, first, 0}, {VK_DOWN, first, 1}, {VK_DOWN, first, 2}, {VK_DOWN, View, 1}, {VK_DOWN, View, 2},
        {VK_DOWN, third, 0}, {VK_DOWN, third, 0}, {VK_UP, View, 2},    {VK_UP, View, 1},    {VK_UP, first, 2},
        {VK_UP, first, 1},   {VK_UP, first, 0},   {VK_UP, View, 0},
    };
    for (const Step& step : steps) {
        GuiTest::KeyPress(step.Key);
        const char* key = step.Key == VK_DOWN ? "Down" : "Up";
        ASSERT_EQ(Grid->FocusedView(), step.View) << key << " to " << step.Row;
        EXPECT_EQ(step.View->Controller()->GetFocusedRowIndex(), step.Row) << key;
        EXPECT_TRUE(step.View->Site()->Focused()) << key << " to " << step.Row << ": the keys go elsewhere";
    }
}

// The clone of an expanded row takes its pattern's data settings, so it
// follows the shared detail data set by key and can add a receipt.
TEST_F(GridDBDetailTest, AnExpandedRowsCloneTakesItsPatternsKeysAndCanAppend)
{
    // The rows start collapsed, the focused first one too (setting the
    // detail level up moves no student onto his receipts); the third one
    // is opened by hand.
    EXPECT_FALSE(View->ViewData()->Rows(0)->GetExpanded());
    ASSERT_FALSE(View->ViewData()->Rows(2)->GetExpanded());
    TcxGridDBTableView* clone = ExpandByClick(2);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, Pattern);
    EXPECT_TRUE(View->ViewData()->Rows(2)->GetExpanded());
    auto* dc = static_cast<TcxGridDBDataController*>(clone->DataController());
    auto* pattern = static_cast<TcxGridDBDataController*>(Pattern->DataController());
    EXPECT_EQ(dc->KeyFieldNames(), "Id");
    EXPECT_EQ(dc->DetailKeyFieldNames(), "StudentId");
    EXPECT_EQ(dc->MasterKeyFieldNames(), "Id");
    EXPECT_EQ(dc->DataSource(), ReceiptSource.get());
    EXPECT_TRUE(bool(dc->OnDetailHasChildren));
    EXPECT_EQ(dc->DataModeController()->SyncMode(), pattern->DataModeController()->SyncMode());
    EXPECT_EQ(dc->GetRecordCount(), 1);
    EXPECT_TRUE(dc->Provider()->IsSyncMode());
    EXPECT_TRUE(dc->Provider()->CanModify());
    dc->Append();
    EXPECT_EQ(Receipts->State(), dsInsert);
    EXPECT_EQ(Receipts->FieldByName("StudentId")->AsInteger(), 3);
    dc->Cancel();
    EXPECT_EQ(Receipts->State(), dsBrowse);
}

// A click on an expand box gives the master's site the focus and makes a
// clone while the grid lays the rows out: the grid stays on screen and
// paints the expanded row with its details, not one empty rectangle.
TEST_F(GridDBDetailTest, PictureOfAnExpandedRowWithItsReceipts)
{
    TcxGridDBTableView* clone = ExpandByClick(2);
    ASSERT_NE(clone, nullptr);
    TcxGridMasterDataRowViewInfo* row = MasterRow(2);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(View->Site()->IsParked());
    ASSERT_TRUE(row->DetailsSiteVisible());
    ASSERT_TRUE(clone->IsVisible());
    clone->ViewInfo()->Recalculate();
    ASSERT_EQ(static_cast<TcxGridTableViewInfo*>(clone->ViewInfo())->RowsViewInfo()->VisibleCount(), 1);
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(Grid));
    ASSERT_TRUE(shot);
    GuiTest::SavePng(Grid, "grid-master-detail-expanded.png");
    // The detail's rows: their texts are drawn (dark pixels) inside the detail's site.
    TRect rows = static_cast<TcxGridTableViewInfo*>(clone->ViewInfo())->RowsViewInfo()->Bounds;
    TPoint origin = Grid->ScreenToClient(clone->Site()->ClientToScreen(Point(0, 0)));
    int dark = 0;
    for (int y = origin.Y + rows.Top; y < origin.Y + rows.Bottom && y < shot->Height(); ++y)
        for (int x = origin.X + rows.Left; x < origin.X + rows.Right && x < shot->Width(); ++x) {
            TColor c = shot->Canvas()->Pixels(x, y);
            if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) ++dark;
        }
    EXPECT_GT(dark, 20) << "the detail's rows are not painted";
}

// Two students' receipts are open at once over one receipts data set, which
// stands on the rows of the student expanded last: a change made in the
// other one's details goes to that student's receipts all the same.
TEST_F(GridDBDetailTest, ChangesInOneOfTwoExpandedDetailsStayWithTheirOwnStudent)
{
    TcxGridDBTableView* third = Expanded(2);
    ASSERT_NE(third, nullptr);
    TcxGridDBTableView* first = Expanded(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, third);
    auto* firstDC = static_cast<TcxGridDBDataController*>(first->DataController());
    auto* thirdDC = static_cast<TcxGridDBDataController*>(third->DataController());
    ASSERT_EQ(firstDC->GetRecordCount(), 3);
    ASSERT_EQ(thirdDC->GetRecordCount(), 1);
    struct Step {
        const char* What;
        TcxGridDBTableView* Focus;   // the detail expanded or focused before the change
        std::function<void(TcxGridDBDataController*)> Change;
        const char* First;
        const char* Third;
    };
    const Step steps[] = {
        {"append in the first, the third focused last", third,
         [&](TcxGridDBDataController* dc) {
             dc->Append();
             dc->SetEditValue(ItemOf(first, "Item"), Variant(std::string("路考费")), 0);
             dc->SetEditValue(ItemOf(first, "Amount"), Variant(200), 0);
             dc->Post();
         },
         "报名费:300,培训费:2800,补考费:100,路考费:200", "考试费:150"},
        {"edit the first's second row, the third focused last", third,
         [&](TcxGridDBDataController* dc) {
             dc->ChangeFocusedRowIndex(1);
             dc->Edit();
             dc->SetEditValue(ItemOf(first, "Amount"), Variant(2600), 0);
             dc->Post();
         },
         "报名费:300,培训费:2600,补考费:100,路考费:200", "考试费:150"},
        {"delete the first's third row, the third focused last", third,
         [&](TcxGridDBDataController* dc) {
             dc->ChangeFocusedRowIndex(2);
             dc->DeleteFocused();
         },
         "报名费:300,培训费:2600,路考费:200", "考试费:150"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        // The other detail takes the data set's rows, as a click on it does.
        static_cast<TcxGridDBDataController*>(step.Focus->DataController())->ChangeFocusedRowIndex(0);
        Receipts->Locate("StudentId", Variant(3), {});
        step.Change(firstDC);
        EXPECT_EQ(ReceiptsOf(1), step.First);
        EXPECT_EQ(ReceiptsOf(3), step.Third);
        // The appended row stands after the other student's in this data
        // set: the first's details show it all the same.
        EXPECT_EQ(Shown(first), step.First);
        EXPECT_EQ(Shown(third), step.Third);
    }
}


// The office's students 王伟, 李娜, 赵强 and 刘洋; 王伟 and 赵强 have paid
// twice each, 王伟's receipts first in the data set.
class GridDBStudentsTest : public GridDBDetailTest {
protected:
    void PrepareStudents() override
    {
        DataSet->First();
        for (const char* name : {"王伟", "李娜", "赵强"}) {
            DataSet->Edit();
            DataSet->FieldByName("NAME")->SetAsString(name);
            DataSet->Post();
            DataSet->Next();
        }
        DataSet->AppendRecord({Variant(4), Variant(std::string("刘洋")), Variant(std::string("Rome"))});
        DataSet->First();
    }
    std::vector<std::tuple<int, const char*, int>> ReceiptRows() override
    {
        return {{1, "报名费", 300}, {1, "培训费", 2800}, {3, "报名费", 300}, {3, "考试费", 150}};
    }
    void TearDown() override
    {
        GridDBDetailTest::TearDown();
        ExamSource.reset();
        Exams.reset();
    }
    // A second detail level, 考试记录, over the students' exams, beside
    // 收费记录 over their receipts; the details show as tabs.
    TcxGridLevel* AddExamsLevel()
    {
        Exams = std::make_unique<TDataSet>();
        Exams->FieldDefs()->Add("Id", ftInteger);
        Exams->FieldDefs()->Add("StudentId", ftInteger);
        Exams->FieldDefs()->Add("Subject", ftString, 20);
        Exams->CreateDataSet();
        const std::pair<int, const char*> rows[] = {{1, "科目一"}, {3, "科目一"}, {3, "科目二"}};
        int id = 0;
        for (auto [student, subject] : rows)
            Exams->AppendRecord({Variant(++id), Variant(student), Variant(std::string(subject))});
        Exams->First();
        ExamSource = std::make_unique<TDataSource>();
        ExamSource->SetDataSet(Exams.get());
        auto* exams = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
        exams->SetName("ExamsView");
        exams->OptionsView()->SetGroupByBox(false);
        exams->CreateColumn()->DataBinding()->SetFieldName("Subject");
        auto* dc = static_cast<TcxGridDBDataController*>(exams->DataController());
        dc->SetKeyFieldNames("Id");
        dc->SetMasterKeyFieldNames("Id");
        dc->SetDetailKeyFieldNames("StudentId");
        dc->SetDataSource(ExamSource.get());
        View->Level()->Items(0)->SetCaption("收费记录");
        TcxGridLevel* level = View->Level()->Add();
        level->SetCaption("考试记录");
        level->SetGridView(exams);
        View->Level()->Options()->SetDetailTabsPosition(dtpTop);
        GuiTest::ProcessEvents();
        return level;
    }
    // The centre of a cell of a view's row, in its site's coordinates.
    static TPoint CellCenter(TcxGridDBTableView* AView, int ARow, int ACell)
    {
        AView->ViewInfo()->Recalculate();
        TcxGridRowsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(AView->ViewInfo())->RowsViewInfo();
        for (int i = 0; i < rows->Count(); ++i) {
            auto* row = DynamicCast<TcxGridDataRowViewInfo>(rows->ItemAt(i));
            if (!row || row->GridRecord()->Index() != ARow) continue;
            TRect b = row->Cells(ACell)->Bounds;
            return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
        }
        ADD_FAILURE() << "row " << ARow << " of " << AView->Name() << " is not shown";
        return TPoint{0, 0};
    }
    void ClickCell(TcxGridDBTableView* AView, int ARow, int ACell)
    {
        GuiTest::Click(AView->Site(), CellCenter(AView, ARow, ACell));
        GuiTest::ProcessEvents();
    }
    // The focused view and its focused row, as "view:row".
    std::string Focus()
    {
        auto* view = DynamicCast<TcxGridDBTableView>(Grid->FocusedView());
        if (!view) return "none";
        return (view == View ? std::string("master") : "details of " + std::to_string(view->MasterGridRecordIndex())) +
               ":" + std::to_string(view->Controller()->GetFocusedRowIndex());
    }
    std::unique_ptr<TDataSet> Exams;
    std::unique_ptr<TDataSource> ExamSource;
};

// A receipt appended, edited or deleted in a student's expanded details is
// there, changed or gone in them at once, whatever other details are open
// and wherever the data set put the new row.
TEST_F(GridDBStudentsTest, TheDetailsShowTheirStudentsReceiptsAsTheyAreAfterEachChange)
{
    TcxGridDBTableView* wang = Expanded(0);
    ASSERT_NE(wang, nullptr);
    auto* dc = static_cast<TcxGridDBDataController*>(wang->DataController());
    ASSERT_EQ(Shown(wang), "报名费:300,培训费:2800");
    struct Step {
        const char* What;
        bool ZhaoOpen;   // 赵强's details expanded (and clicked) before the change
        std::function<void()> Change;
        const char* Wang;
    };
    auto append = [&](const char* AItem, int AAmount) {
        dc->Append();
        dc->SetEditValue(ItemOf(wang, "Item"), Variant(std::string(AItem)), 0);
        dc->SetEditValue(ItemOf(wang, "Amount"), Variant(AAmount), 0);
        dc->Post();
    };
    const Step steps[] = {
        {"append", false, [&] { append("路考费", 200); }, "报名费:300,培训费:2800,路考费:200"},
        {"append another", false, [&] { append("补考费", 100); }, "报名费:300,培训费:2800,路考费:200,补考费:100"},
        {"edit the appended row", false,
         [&] {
             dc->ChangeFocusedRowIndex(2);
             dc->Edit();
             dc->SetEditValue(ItemOf(wang, "Amount"), Variant(250), 0);
             dc->Post();
         },
         "报名费:300,培训费:2800,路考费:250,补考费:100"},
        {"delete the first row", false,
         [&] {
             dc->ChangeFocusedRowIndex(0);
             dc->DeleteFocused();
         },
         "培训费:2800,路考费:250,补考费:100"},
        {"append with 赵强's details holding the data set", true, [&] { append("科目二", 80); },
         "培训费:2800,路考费:250,补考费:100,科目二:80"},
        {"delete an appended row with 赵强's details open", true,
         [&] {
             dc->ChangeFocusedRowIndex(1);
             dc->DeleteFocused();
         },
         "培训费:2800,补考费:100,科目二:80"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        if (step.ZhaoOpen) {
            TcxGridDBTableView* zhao = Expanded(2);
            ASSERT_NE(zhao, nullptr);
            ClickCell(zhao, 0, 0);
            ASSERT_EQ(Receipts->FieldByName("StudentId")->AsInteger(), 3);
        }
        step.Change();
        EXPECT_EQ(ReceiptsOf(1), step.Wang);
        EXPECT_EQ(Shown(wang), step.Wang);
        EXPECT_EQ(wang->ViewData()->RecordCount(), dc->GetRecordCount());
        EXPECT_EQ(ReceiptsOf(3), "报名费:300,考试费:150");
        if (TcxGridDBTableView* zhao = DynamicCast<TcxGridDBTableView>(View->DataController()->GetDetailLinkObject(2, 0)))
            EXPECT_EQ(Shown(zhao), "报名费:300,考试费:150");
    }
}

// With cell selection, Down on an expanded master row enters its details'
// first receipt, and Up from the row below enters their last one.
TEST_F(GridDBStudentsTest, DownAndUpEnterAnExpandedStudentsReceiptsWithCellSelection)
{
    View->OptionsSelection()->SetCellSelect(true);
    ASSERT_TRUE(View->DataController()->ChangeDetailExpanding(2, true));
    GuiTest::ProcessEvents();
    auto* zhao = DynamicCast<TcxGridDBTableView>(View->DataController()->GetDetailLinkObject(2, 0));
    ASSERT_NE(zhao, nullptr);
    ASSERT_EQ(zhao->ViewData()->RecordCount(), 2);
    // Into a receipt and back, then onto 赵强's name.
    ClickCell(zhao, 1, 0);
    EXPECT_EQ(Focus(), "details of 2:1");
    ClickCell(View, 1, 1);
    EXPECT_EQ(Focus(), "master:1");
    ClickCell(View, 2, 1);
    ASSERT_EQ(Focus(), "master:2");
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Focus(), "details of 2:0");
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Focus(), "details of 2:1");
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(Focus(), "master:3");
    ClickCell(View, 3, 1);
    GuiTest::KeyPress(VK_UP);
    EXPECT_EQ(Focus(), "details of 2:1");
    GuiTest::KeyPress(VK_UP);
    EXPECT_EQ(Focus(), "details of 2:0");
    GuiTest::KeyPress(VK_UP);
    EXPECT_EQ(Focus(), "master:2");
    // With Shift the keys select master rows and pass the details by.
    View->OptionsSelection()->SetMultiSelect(true);
    GuiTest::KeyPress(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(Focus(), "master:3");
    GuiTest::KeyPress(VK_UP, TShiftState{ssShift});
    EXPECT_EQ(Focus(), "master:2");
}



// Another control moving the receipts onto one of 赵强's takes the grid to
// him and opens his receipts on the row moved to.
TEST_F(GridDBStudentsTest, AReceiptChosenElsewhereOpensItsStudent)
{
    ASSERT_FALSE(View->ViewData()->Rows(2)->GetExpanded());
    ASSERT_TRUE(Receipts->Locate("Item;StudentId", VarArrayOf({Variant(std::string("考试费")), Variant(3)}), {}));
    GuiTest::ProcessEvents();
    EXPECT_EQ(View->Controller()->GetFocusedRowIndex(), 2);
    EXPECT_TRUE(View->ViewData()->Rows(2)->GetExpanded());
    auto* zhao = DynamicCast<TcxGridDBTableView>(View->DataController()->GetDetailLinkObject(2, 0));
    ASSERT_NE(zhao, nullptr);
    EXPECT_EQ(Shown(zhao), "报名费:300,考试费:150");
    EXPECT_EQ(zhao->DataController()->GetFocusedRowIndex(), 1);
}

// Showing a hidden detail level again changes no student's tab: 王伟 stays
// on his receipts while 赵强, whose exams tab was hidden, stays on the
// receipts he fell back to.
TEST_F(GridDBStudentsTest, ShowingTheExamsLevelAgainLeavesEveryStudentOnHisTab)
{
    TcxGridLevel* exams = AddExamsLevel();
    auto row = [&](int r) { return DynamicCast<TcxGridMasterDataRow>(View->ViewData()->Rows(r)); };
    ASSERT_NE(Expanded(0), nullptr);
    ASSERT_NE(Expanded(2), nullptr);
    ASSERT_NE(row(0), nullptr);
    ASSERT_TRUE(row(0)->GetExpanded());
    ASSERT_TRUE(row(2)->GetExpanded());
    TcxGridMasterDataRowViewInfo* zhao = MasterRow(2);
    ASSERT_NE(zhao, nullptr);
    TcxCustomGridDetailsSiteTabsViewInfo* tabs = zhao->DetailsSiteViewInfo()->TabsViewInfo();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->Count(), 2);
    TRect tab = tabs->Items(1)->Bounds;
    GuiTest::Click(View->Site(), TPoint{(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
    GuiTest::ProcessEvents();
    // What each student shows: the index of his tab and its first row.
    auto shows = [&](int r) {
        TcxGridMasterDataRow* master = row(r);
        if (!master) return std::string("no row");
        auto* detail = DynamicCast<TcxGridDBTableView>(master->ActiveDetailGridView());
        std::string first = detail && detail->DataController()->GetRecordCount() > 0
                                ? VarToStr(detail->DataController()->GetValue(0, 0))
                                : std::string("-");
        return std::to_string(master->ActiveDetailIndex()) + ":" + first;
    };
    ASSERT_EQ(shows(0), "0:报名费");
    ASSERT_EQ(shows(2), "1:科目一");
    exams->SetVisible(false);
    GuiTest::ProcessEvents();
    EXPECT_EQ(shows(0), "0:报名费");
    EXPECT_EQ(shows(2), "0:报名费");
    exams->SetVisible(true);
    GuiTest::ProcessEvents();
    EXPECT_EQ(shows(0), "0:报名费");
    EXPECT_EQ(shows(2), "0:报名费");
    for (int r : {0, 2}) {
        TcxGridMasterDataRowViewInfo* info = MasterRow(r);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->DetailsSiteVisible());
        EXPECT_EQ(info->DetailsSiteViewInfo()->GetActiveLevel(), View->Level()->Items(0)) << "row " << r;
    }
}


// 王伟's receipts and exams as tabs: the site of the view a tab shows paints
// its frame as the grid paints its own, at first show and after each switch,
// in every look.
TEST_F(GridDBStudentsTest, TheDetailSitesFrameIsTheGridsAfterEveryTabSwitch)
{
    Grid->LookAndFeel()->SetKind(lfStandard);
    AddExamsLevel();
    ASSERT_NE(Expanded(0), nullptr);
    auto detailSite = [&]() -> TcxGridSite* {
        auto* master = DynamicCast<TcxGridMasterDataRow>(View->ViewData()->Rows(0));
        TcxCustomGridView* detail = master ? master->ActiveDetailGridView() : nullptr;
        return detail ? detail->Site() : nullptr;
    };
    for (TcxLookAndFeelKind kind : {lfStandard, lfFlat, lfUltraFlat}) {
        const std::string look = kind == lfStandard ? "standard" : kind == lfFlat ? "flat" : "ultra-flat";
        SCOPED_TRACE(look);
        Grid->LookAndFeel()->SetKind(kind);
        GuiTest::ProcessEvents();
        const int width = Grid->GetBorderWidth();
        ASSERT_GT(width, 0);
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(Grid));
        ASSERT_TRUE(shot);
        GuiTest::SavePng(shot.get(), "grid-db-detail-frame-" + look + ".png");
        const std::string grids = GridTesting::FrameLines(shot.get(), Grid, Grid, width);
        if (kind == lfStandard) ASSERT_EQ(grids, "left 808080,404040 top 808080,404040");
        ASSERT_NE(detailSite(), nullptr);
        EXPECT_EQ(GridTesting::FrameLines(shot.get(), Grid, detailSite(), width), grids) << "before a switch";
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("switch " + std::to_string(i + 1));
            TcxGridMasterDataRowViewInfo* row = MasterRow(0);
            ASSERT_NE(row, nullptr);
            TcxCustomGridDetailsSiteTabsViewInfo* tabs = row->DetailsSiteViewInfo()->TabsViewInfo();
            ASSERT_NE(tabs, nullptr);
            TRect tab = tabs->Items(i % 2 == 0 ? 1 : 0)->Bounds;
            GuiTest::Click(View->Site(), TPoint{(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
            GuiTest::ProcessEvents();
            shot.reset(GuiTest::Grab(Grid));
            ASSERT_TRUE(shot);
            GuiTest::SavePng(shot.get(), "grid-db-detail-frame-" + look + "-" + std::to_string(i + 1) + ".png");
            ASSERT_NE(detailSite(), nullptr);
            EXPECT_EQ(GridTesting::FrameLines(shot.get(), Grid, detailSite(), width), grids);
        }
    }
}

}  // namespace
