// The data-aware grid wrapper (both copies) over the students' list: the
// sort text of title clicks, layouts that keep unnamed columns visible, its
// own arrow keys, the contains filter, footer sums, the batch update over
// the selected rows, the rights and data-set checks, and a picture.
#include "GridWrapFixture.h"

#include "ADODB.h"
#include "BatchUpdateFrm.h"
#include "DBGridTesting.h"
#include "ActnList.h"
#include "FltrDlg.h"
#include "StdCtrls.h"
#include "TextUtils.h"
#include "qzCtrls.h"
#include "qzDBGrids.h"
#include "qzGridEh.h"

namespace {

// Fixture that builds the data-aware grid on the fixture's form and reads its columns back by
// field name, either as column objects or as one text line the expectations compare against.
class DBGridWrapTest : public GridWrapTest {
protected:
    // Passes the form as owner and parent, binds the grid to the given data set or else the
    // fixture's students, and makes the default columns. It then shows the form and processes
    // events, so the grid is laid out before any test queries its columns or draws.
    TqzDBGrid* MakeGrid(TDataSet* data = nullptr)
    {
        Grid = new TqzDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 540, 240);
        Grid->DataSource()->SetDataSet(data ? data : Data());
        Grid->CreateDefaultColumns();
        Form->Show();
        GuiTest::ProcessEvents();
        return Grid;
    }
    // Linear scan that returns the first column bound to the field, or nullptr when none is.
    TColumnEh* Column(const std::string& field) const
    {
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            if (Grid->Columns()->Items(i)->FieldName() == field) return Grid->Columns()->Items(i);
        return nullptr;
    }
    // The field must have a column: the nullptr Column gives for an unknown field is dereferenced
    // here. The handler gets the column's index plus one together with the column itself.
    void ClickTitle(const std::string& field) { Grid->TitleBtnClick(Column(field)->Index() + 1, Column(field)); }
    // One token per column, separated by single blanks: field name, "+" shown or "-" hidden, then
    // width, e.g. "Name-50 Id+…" after the first layout below.
    std::string Columns() const
    {
        std::string out;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) {
            TColumnEh* c = Grid->Columns()->Items(i);
            out += (out.empty() ? "" : " ") + c->FieldName() + (c->Visible() ? "+" : "-") + std::to_string(c->Width());
        }
        return out;
    }
    // The width qzGridLayout gives the field in the grid's font, as text, so that it can be
    // spliced into the expected Columns() strings.
    std::string Width(const char* field) const
    {
        return std::to_string(qzGridLayout::DefaultWidth(Data()->FieldByName(field), Grid->Font()));
    }
    // A static_cast, so Data() must be an ADO data set; the sort assertions read its Sort through
    // this.
    TCustomADODataSet* Ado() const { return static_cast<TCustomADODataSet*>(Data()); }
    TqzDBGrid* Grid = nullptr;
};

TEST_F(DBGridWrapTest, ConstructionSetsTheFlatRowList)
{
    MakeGrid();
    EXPECT_TRUE(Grid->OptionsEh().Contains(dghMultiSortMarking));
    EXPECT_EQ(Grid->AllowedSelections(), TDBGridEhAllowedSelections{gstRecordBookmarks});
    EXPECT_EQ(Grid->TitleHeight(), 20);
    EXPECT_EQ(Grid->RowHeight(), 16);
    EXPECT_TRUE(Grid->VertScrollBar()->Tracking());
    EXPECT_EQ(Grid->PopupMenu(), Grid->PopupMenuQz());
    EXPECT_EQ(Grid->PopupMenuQz()->Items()->Count(), 7);
    EXPECT_EQ(Grid->ActionSort()->Caption(), "排序");
    EXPECT_EQ(Grid->LayoutId(), 0);
}

// The trace shows that a title click cycles its column none, ascending, descending, none. Marked
// columns keep the order in which they were first marked, so Signdate joins after Name and leaves
// again without moving Name.
TEST_F(DBGridWrapTest, TitleClicksCycleMarkersAndSortTheDataSet)
{
    MakeGrid();
    struct Step {
        const char* Field;
        std::string Sort;   // the data set's sort afterwards
    };
    const Step steps[] = {
        {"Name", "Name"},
        {"Signdate", "Name, Signdate"},
        {"Signdate", "Name, Signdate DESC "},   // the blank after DESC stays
        {"Signdate", "Name"},
        {"Name", "Name DESC "},
        {"Name", ""},
    };
    for (const Step& s : steps) {
        ClickTitle(s.Field);
        EXPECT_EQ(Grid->SortMarkersText(), s.Sort) << "after " << s.Field;
        // The marker text may end in a blank after DESC, but the data set's Sort is the trimmed
        // text.
        EXPECT_EQ(Ado()->Sort(), Trim(s.Sort)) << "after " << s.Field;
    }
    EXPECT_EQ(Column("Name")->Title()->SortMarker(), smNoneEh);
    // The data set follows: descending names put 陈 (chén) last after 张 (zhāng) first.
    ClickTitle("Name");
    // Two clicks from none: ascending, then descending.
    ClickTitle("Name");
    Data()->First();
    EXPECT_EQ(Data()->FieldByName("Name")->AsString(), "张敏");

    // A closed data set keeps its markers and sort.
    Data()->Close();
    // With the data set closed the click changes nothing: Sex gets no marker, and the sort is
    // still the one from the two Name clicks above.
    ClickTitle("Sex");
    EXPECT_EQ(Column("Sex")->Title()->SortMarker(), smNoneEh);
    EXPECT_EQ(Ado()->Sort(), "Name DESC");
}

// A lookup column sorts by its key field: clicking Coach marks CoachId, and two Id clicks then add
// Id descending.
TEST_F(DBGridWrapTest, ALookupColumnSortsByItsKeyFields)
{
    DBGridTest::TCoachLookup lookup = DBGridTest::MakeCoachLookup({"王教练", "李教练"}, {1, 2, 1});
    MakeGrid(lookup.Students.get());
    ClickTitle("Coach");
    ClickTitle("Id");
    ClickTitle("Id");
    EXPECT_EQ(Grid->SortMarkersText(), "CoachId, Id DESC ");
}

// A layout text holds one "Field=VisibleWidth" line per column, ended by CR LF.
TEST_F(DBGridWrapTest, LayoutsKeepUnnamedColumnsVisible)
{
    MakeGrid();
    // Sex goes to place 1, then Name to place 0, in front of Id.
    Grid->SetLayout("Name=False50\r\nSex=True20\r\n");
    EXPECT_EQ(Columns(), "Name-50 Id+" + Width("Id") + " Sex+20 Signdate+" + Width("Signdate") + " Notes+" + Width("Notes"));
    // An empty value and a width that does not parse give back every column shown, at its default
    // width and in its first order. So each SetLayout starts over from the default columns and
    // does not build on the text before it.
    Grid->SetLayout("Sex=\r\nNotes=Truebad\r\n");
    EXPECT_EQ(Columns(), "Id+" + Width("Id") + " Name+" + Width("Name") + " Sex+" + Width("Sex") + " Signdate+" +
                             Width("Signdate") + " Notes+" + Width("Notes"));

    Grid->SetLayout("Sex=True20\r\nName=False50\r\n");
    // With LayoutId 0 the save uses the tag, 1014, as the syscols key.
    Grid->SetTag(1014);
    Grid->SaveLayoutClick();   // LayoutId 0: saved under the tag
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{Info("列样式保存成功.")});
    EXPECT_EQ(Value("select F06 from syscols where F02=1014"), Grid->GetLayout());
    const std::string saved = Columns();
    // Clearing the layout, then setting the id, loads the stored row and gives back the saved
    // columns.
    Grid->SetLayout("");
    Grid->SetLayoutId(1014);
    EXPECT_EQ(Columns(), saved);

    // Nothing written, nothing confirmed.
    Exec("delete from syscols; create trigger keep_out before insert on syscols begin select raise(ignore); end;");
    Grid->SaveLayoutClick();
    EXPECT_EQ(Rec.Messages().size(), 1u);
}

TEST_F(DBGridWrapTest, ArrowsMoveAmongVisibleColumnsAndRecords)
{
    MakeGrid();
    // Name is column 1, so moves from column 0 have to skip it.
    Column("Name")->SetVisible(false);
    std::vector<WORD> told;
    // Every press reaches this handler, including those the grid does not act on: 6 column moves,
    // 3 record moves and 2 ignored keys make the 11 counted below.
    Grid->OnKeyDown = [&](TObject* sender, WORD& key, TShiftState) {
        EXPECT_EQ(sender, Grid);
        told.push_back(key);
    };
    auto press = [&](WORD key) { Grid->KeyDown(key, {}); };
    Grid->SetSelectedIndex(0);
    // Left at the first column stays at 0.
    press(VK_LEFT);
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    press(VK_RIGHT);
    EXPECT_EQ(Grid->SelectedIndex(), 2);   // Name is hidden
    press(VK_RIGHT);
    press(VK_RIGHT);
    // From 2, two Rights reach the last column, 4, and the third stays there.
    press(VK_RIGHT);
    EXPECT_EQ(Grid->SelectedIndex(), 4);
    press(VK_LEFT);
    EXPECT_EQ(Grid->SelectedIndex(), 3);

    Data()->First();
    // From record 1, two Downs reach record 3, and the Up below returns to 2.
    press(VK_DOWN);
    press(VK_DOWN);
    EXPECT_EQ(Data()->RecNo(), 3);
    press(VK_UP);
    EXPECT_EQ(Data()->RecNo(), 2);
    press(VK_NEXT);   // the grid's own keys do nothing
    press(VK_END);
    EXPECT_EQ(Data()->RecNo(), 2);
    EXPECT_EQ(told.size(), 11u);
}

TEST_F(DBGridWrapTest, ContainsFilterTakesTheKeywordAsText)
{
    MakeGrid();
    struct Case {
        std::string Keyword;
        std::string Filter;
        int Records;
    };
    // The keyword's single quotes are doubled inside the like pattern, so it always stays one
    // literal text. A keyword made of quotes and "or" matches no name. An empty keyword clears the
    // filter text but leaves Filtered on, and all 5 records show.
    const Case cases[] = {
        {"O'Neil", "Name like '%O''Neil%'", 1},
        {"' or ''='", "Name like '%'' or ''''=''%'", 0},
        {"敏", "Name like '%敏%'", 1},
        {"", "", 5},
    };
    for (const Case& c : cases) {
        // Runs once the filter dialog is up: it picks Name in the field list, presses the dialog's
        // buttons around typing the keyword, and so ends the dialog.
        TDialogScript script({[&] {
            TFltrDlgFrm* f = ShownForm<TFltrDlgFrm>();
            f->ListBox1->SetItemIndex(f->ListBox1->Items()->IndexOf("Name"));
            f->Button1Click();
            f->Edit1->SetText(c.Keyword);
            f->Button3Click();
        }});
        // FilterClick shows the dialog modally; the script answers it, so the filter is already
        // set when the call returns.
        Grid->FilterClick();
        EXPECT_EQ(Data()->Filter(), c.Filter) << c.Keyword;
        EXPECT_TRUE(Data()->Filtered());
        EXPECT_EQ(Data()->RecordCount(), c.Records) << c.Keyword;
    }
}

TEST_F(DBGridWrapTest, FooterSumOfTheLastColumnOfAField)
{
    MakeGrid();
    // A second column bound to Id: FindColumnByField returns this later one, and the footer sum
    // lands only on it.
    TColumnEh* second = Grid->Columns()->Add();
    second->SetFieldName("Id");
    EXPECT_EQ(Grid->FindColumnByField(Data()->FieldByName("Id")), second);
    EXPECT_EQ(Grid->FindColumnByField(nullptr), nullptr);
    Grid->SetFooterRowCount(1);
    Grid->SetFooterSum(Data()->FieldByName("Id"));
    EXPECT_EQ(second->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(Column("Id")->Footer()->ValueType(), fvtNon);
    // The sum of the ids 1 to 5 is 15.
    EXPECT_EQ(Grid->FooterValueText(second, 0), "15");
}

TEST_F(DBGridWrapTest, BatchUpdateChangesTheSelectedRows)
{
    MakeGrid();
    // With no BatchProc set this only posts the cancel message, which is also the only message
    // left at the end.
    Grid->BatchUpdateClick();
    int calls = 0;
    std::vector<int> changed;
    Grid->BatchProc = [&] {
        ++calls;
        changed.push_back(Data()->FieldByName("Id")->AsInteger());
    };
    // Records 2 and 4 are selected by bookmark, then the cursor moves to 5. The update runs
    // BatchProc once per selected row, in order, and puts the cursor back on record 5 afterwards.
    for (int recNo : {2, 4}) {
        Data()->SetRecNo(recNo);
        Grid->Selection()->Rows()->SetCurrentRowSelected(true);
    }
    Data()->SetRecNo(5);
    TDialogScript script({[&] {
        TBatchUpdateFrm* f = ShownForm<TBatchUpdateFrm>();
        f->ComboBox1->SetItemIndex(f->Items()->IndexOf("Notes"));
        f->SetValue("已通知");
        f->Button1->Click();
    }});
    Grid->BatchUpdateClick();
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{Info("没有指定更新过程BatchProc, 操作被取消.")});
    EXPECT_EQ(changed, (std::vector<int>{2, 4}));
    EXPECT_EQ(Data()->RecNo(), 5);
    std::string notes;
    for (Data()->First(); !Data()->Eof(); Data()->Next()) notes += Data()->FieldByName("Notes")->AsString() + "|";
    // Only rows 2 and 4 carry the new note; row 1 keeps its markup text and the others stay empty.
    EXPECT_EQ(notes, "<b>A&B</b>|已通知||已通知||");

    Grid->DataSource()->SetDataSet(nullptr);
    Grid->BatchUpdateClick();
    EXPECT_EQ(Rec.Messages().back(), Info("没有指定数据集DataSet, 操作被取消."));
}

TEST_F(DBGridWrapTest, ChecksAndRightsSayWhatIsMissing)
{
    MakeGrid();
    // Each missing piece gets its own message, in this order: a closed data set, then no data set
    // on the data source, then no data source at all.
    Data()->Close();
    Grid->SortClick();
    Grid->DataSource()->SetDataSet(nullptr);
    Grid->FilterClick();
    Grid->SetDataSource(nullptr);
    EXPECT_FALSE(Grid->CheckDataSet());
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{Info("系统提示: 请先打开数据再操作!"),
                                                        Info("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!"),
                                                        Info("系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!")}));
    // WithoutRight is the fixture's helper; afterwards each command aborts with the refusal text
    // for its right number. The layout save needs 10006, the column choice 10008, and every export
    // 10004.
    WithoutRight();
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { Grid->SaveLayoutClick(); }, 10006}, {[&] { Grid->PickColumnsClick(); }, 10008},
        {[&] { Grid->SaveToExcelClick(); }, 10004}, {[&] { Grid->SaveToHtmlClick(); }, 10004},
        {[&] { Grid->ExportClick(); }, 10004},
    };
    for (const auto& [run, right] : cases) {
        // The recorded calls are cleared so that Messages holds only this command's refusal.
        Rec.Host->Calls.clear();
        EXPECT_THROW(run(), EAbort);
        EXPECT_EQ(Rec.Messages(), std::vector<std::string>{Info(TOperator::RefusalText(right))});
    }
}

TEST_F(DBGridWrapTest, DrawFieldCellHookHearsEveryCell)
{
    MakeGrid();
    // Fixed widths that add up to 440, less than the grid's 540, so all five columns are painted
    // and reach the hook.
    Grid->SetLayout("Id=True40\r\nName=True80\r\nSex=True50\r\nSigndate=True120\r\nNotes=True150\r\n");
    std::vector<std::string> drawn;
    // The hook records every field cell and tints the unselected Sex cells; only that Sex was
    // drawn is asserted. The picture is written only when PictureFile gives a name.
    Grid->OnDrawFieldCell = [&](const TRect&, int, TField* field, TGridDrawState state) {
        if (field) drawn.push_back(field->FieldName());
        if (field && field->FieldName() == "Sex" && !state.Contains(gdSelected))
            Grid->Canvas()->Brush()->SetColor(TColor(0x00D0FF));
    };
    Grid->Invalidate();
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(Grid));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Sex"), drawn.end());
    if (const std::string file = PictureFile("dbgrid-students.png"); !file.empty()) GuiTest::SavePng(shot.get(), file);
}

TEST_F(DBGridWrapTest, TheImportCopyHasTheSameServices)
{
    // The import copy in qzGridEh is built without default columns; the layout alone makes a
    // hidden Sex column, and the copy reports the same class name.
    auto* copy = new qzGridEh::TqzDBGrid(Form.get());
    copy->SetParent(Form.get());
    copy->DataSource()->SetDataSet(Data());
    copy->SetLayout("Sex=False10\r\n");
    EXPECT_EQ(copy->Columns()->Items(0)->FieldName(), "Sex");
    EXPECT_FALSE(copy->Columns()->Items(0)->Visible());
    EXPECT_EQ(copy->ClassName(), "TqzDBGrid");
}

}  // namespace
