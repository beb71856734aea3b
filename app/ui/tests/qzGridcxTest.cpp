// The grid-view wrapper over the students' list: its construction, the
// stored layouts (applied, saved and read back), the rights its commands
// ask, the sort and column-choice dialogs, the batch update, its events and
// the zebra rows and row numbers as they are painted.
#include "GridWrapFixture.h"

#include "ADODB.h"
#include "ActnList.h"
#include "BatchUpdateFrm.h"
#include "Menus.h"
#include "SortFrm.h"
#include "StdCtrls.h"
#include "cxGridDBTableView.h"
#include "cxGridTableView.h"
#include "cxGridTableLayout.h"
#include "qzCtrls.h"
#include "qzGridcx.h"
#include "xVisible.h"
#include "XlsReader.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

// Fixture that builds the grid-view wrapper from a stored layout id and reads its view's columns,
// rows and cell bounds.
class GridcxTest : public GridWrapTest {
protected:
    // The id 1006 becomes the grid's tag, as the construction test checks. The form is shown and
    // events are processed so that the view has rows and bounds before the test uses them.
    TqzGridcx* MakeGrid(int layoutId = 1006)
    {
        Grid = TqzGridcx::CreateWithLayout(Form.get(), layoutId, Data(), Form.get());
        Form->Show();
        GuiTest::ProcessEvents();
        return Grid;
    }
    // The columns in order: field name, "+" shown or "-" hidden, width.
    std::string Columns() const
    {
        std::string out;
        for (int i = 0; i < Grid->View()->ColumnCount(); ++i) {
            TcxGridDBColumn* c = Grid->View()->Columns(i);
            out += (out.empty() ? "" : " ") + c->DataBinding()->FieldName() + (c->Visible() ? "+" : "-") +
                   std::to_string(c->Width());
        }
        return out;
    }
    // The expected columns when no layout applies: every field shown in its first order, each at
    // its default width but no narrower than the view's minimum column width.
    std::string DefaultWidths() const
    {
        std::string out;
        for (const char* f : {"Id", "Name", "Sex", "Signdate", "Notes"})
            out += (out.empty() ? "" : " ") + std::string(f) + "+" +
                   std::to_string(std::max(qzGridLayout::DefaultWidth(Data()->FieldByName(f), Grid->Font()), Grid->View()->Columns(0)->MinWidth()));
        return out;
    }
    // Widths that fit the texts, so that every row shows one line high.
    void Widen()
    {
        // The widths add up to 520.
        Grid->SetLayout("Id=True40\r\nName=True80\r\nSex=True50\r\nSigndate=True150\r\nNotes=True200\r\n");
        GuiTest::ProcessEvents();
    }
    // A record by its index in the view's data, as opposed to its place on screen.
    TcxCustomGridRecord* Row(int i) const { return Grid->View()->ViewData()->GetRecordByIndex(i); }
    // Throws when the row has no view info, which happens when it is not on screen, so the test
    // fails with a message and does not dereference null. The tests click and read pixels at these
    // bounds on the view's Site.
    TRect CellBounds(int row, const std::string& field) const
    {
        TcxCustomGridRecordViewInfo* r = Grid->View()->ViewInfo()->RecordsViewInfo()->GetRealItem(row);
        if (!r) throw Exception("row " + std::to_string(row) + " is not shown");
        return r->GetCellViewInfoByItem(Grid->View()->GetColumnByFieldName(field))->Bounds;
    }
    TqzGridcx* Grid = nullptr;
};

TEST_F(GridcxTest, ConstructionMakesAReadOnlyViewWithItsMenuAndActions)
{
    MakeGrid();
    TcxGridDBTableView* view = Grid->View();
    EXPECT_EQ(Grid->Tag(), 1006);
    EXPECT_EQ(Grid->Align(), alClient);
    EXPECT_EQ(Grid->LookAndFeel()->Kind(), lfStandard);
    EXPECT_EQ(Grid->DataSet(), Data());
    EXPECT_EQ(view->DataController()->DataSource(), Grid->DataSource());
    EXPECT_FALSE(view->OptionsData()->Editing());
    EXPECT_FALSE(view->OptionsData()->Inserting());
    EXPECT_FALSE(view->OptionsData()->Deleting());
    EXPECT_FALSE(view->OptionsCustomize()->ColumnFiltering());
    EXPECT_FALSE(view->OptionsSelection()->MultiSelect());
    EXPECT_FALSE(view->OptionsView()->GroupByBox());
    EXPECT_EQ(view->OptionsView()->IndicatorWidth(), 30);
    // The fixture's data holds five students.
    EXPECT_EQ(Grid->RowCount(), 5);

    EXPECT_EQ(Grid->PopupMenu(), Grid->PopupMenuQz());
    std::vector<std::string> items;
    for (int i = 0; i < Grid->PopupMenuQz()->Items()->Count(); ++i)
        items.push_back(Grid->PopupMenuQz()->Items()->Items(i)->Caption());
    // Each "-" is a separator item.
    EXPECT_EQ(items, (std::vector<std::string>{"排序", "-", "列选择", "保存表格样式", "-", "导出到Excel文档",
                                               "导出到Html网页文件"}));
    EXPECT_EQ(Grid->ActionExport()->Caption(), "导出");
    EXPECT_EQ(Grid->ActionExport2Excel()->Caption(), "导出到Excel文档");
    EXPECT_EQ(Grid->ActionExport2Html()->Caption(), "导出到Html网页文件");
    EXPECT_EQ(Grid->ActionColVisible()->Caption(), "列选择");
    EXPECT_EQ(Grid->ActionTableStyleSave()->Caption(), "保存表格样式");
    EXPECT_EQ(Grid->ActionSort()->Caption(), "排序");
}

TEST_F(GridcxTest, LayoutTextsApplyAsStored)
{
    MakeGrid();
    // A column's default width: room for its caption and a typical value, no less than the column's minimum.
    auto w = [&](const std::string& column) {
        const std::string field = column.substr(0, column.size() - 1);
        return column +
               std::to_string(std::max(qzGridLayout::DefaultWidth(Data()->FieldByName(field), Grid->Font()), Grid->View()->Columns(0)->MinWidth()));
    };
    struct Case {
        const char* Name;
        std::string Text;
        std::string Expected;
    };
    const Case cases[] = {
        {"no layout", "", w("Id+") + " " + w("Name+") + " " + w("Sex+") + " " + w("Signdate+") + " " + w("Notes+")},
        // The named columns come first; the others stay hidden in their order.
        {"partial", "Name=True80\r\nId=False40\r\n",
         "Name+80 Id-40 " + w("Sex-") + " " + w("Signdate-") + " " + w("Notes-")},
        // A name with nothing after "=" keeps its column hidden but moves it.
        {"empty value", "Sex=\r\nName=True70\r\nId=True30\r\nSigndate=False25\r\nNotes=True90\r\n",
         w("Sex-") + " Name+70 Id+30 Signdate-25 Notes+90"},
        // A name differing in case sets the column but does not move it.
        {"other case", "name=True90\r\nID=False32\r\n",
         "Id-32 Name+90 " + w("Sex-") + " " + w("Signdate-") + " " + w("Notes-")},
        // A bad width ends the text: the columns before it keep what they got, no column moves.
        {"bad width", "Notes=True110\r\nId=True50\r\nName=Truex\r\nSex=True60\r\n",
         "Id+50 " + w("Name-") + " " + w("Sex-") + " " + w("Signdate-") + " " + w("Notes-")},
        // A line for a field the grid lacks still takes its place in the order.
        {"unknown field", "Phone=True50\r\nSex=True40\r\n",
         w("Id-") + " Sex+40 " + w("Name-") + " " + w("Signdate-") + " " + w("Notes-")},
    };
    // Each case starts from the default columns, not from the case before. For example, in "bad
    // width" Name comes out hidden at its default width, although "other case" had just shown it
    // at 90.
    for (const Case& c : cases) {
        Grid->SetLayout(c.Text);
        EXPECT_EQ(Columns(), c.Expected) << c.Name;
    }
    // The text the grid writes reads back into the same columns.
    Grid->SetLayout("Sex=True40\r\nName=True70\r\n");
    // The written text has one line per column in the view's order, each ended by CR LF, so the
    // first line names the first column.
    const std::string text = Grid->Layout();
    EXPECT_EQ(text.substr(0, 12), "Sex=True40\r\n");
    EXPECT_NE(text.find("\r\nName=True70\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::string before = Columns();
    Grid->SetLayout(text);
    EXPECT_EQ(Columns(), before);
}

// OnLayoutChanged with a null view counts the grid-wide layouts. Every text, whether empty,
// partial or ending on a bad width, brings exactly one.
TEST_F(GridcxTest, ALayoutLaysTheGridOutOnce)
{
    MakeGrid();
    int layouts = 0;
    Grid->OnLayoutChanged = [&](TcxCustomGrid*, TcxCustomGridView* AView) {
        if (!AView) ++layouts;
    };
    for (const char* text : {"", "Name=True80\r\nId=False40\r\n", "Sex=True40\r\nName=Truex\r\n"}) {
        layouts = 0;
        Grid->SetLayout(text);
        EXPECT_EQ(layouts, 1) << '"' << text << '"';
    }
    // The handler captures the local counter by reference, so it is cleared before the test
    // returns while the grid lives on.
    Grid->OnLayoutChanged = nullptr;
}

// The default widths are measured on one kept canvas: whatever font the
// call before it measured in, a width is what a canvas made for it measures.
TEST_F(GridcxTest, DefaultWidthsAreThoseOfAFreshCanvasWhateverWasMeasuredBefore)
{
    // Heights of 30, 17 and 6 pixels, a bold face and a 90-degree orientation, plus nullptr for
    // the canvas's default font. Each changes how a canvas measures text.
    TFont big, bold, rotated, narrow;
    big.SetHeight(-30);
    bold.SetStyle(TFontStyles{fsBold});
    bold.SetHeight(-17);
    rotated.SetOrientation(900);
    narrow.SetHeight(-6);
    TFont* fonts[] = {&big, nullptr, &bold, &rotated, nullptr, &narrow, &big};
    // The caption of a new column fits on one line, and so does a typical value.
    auto fresh = [](TField* field, TFont* font) {
        TBitmap bitmap(1, 1);
        if (font) bitmap.Canvas()->Font()->Assign(font);
        TCanvas* c = bitmap.Canvas();
        const int chars = std::clamp(field->DisplayWidth(), 1, 18);
        return std::max(chars * c->TextWidth("0"), c->TextWidth(field->DisplayLabel())) + 12;
    };
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"Id", "Name", "Notes", "Signdate"})
            for (size_t i = 0; i < std::size(fonts); ++i) {
                // Round 0 goes through the fonts forward and round 1 backward, so each font is
                // measured after different fonts than before.
                TFont* font = fonts[round == 0 ? i : std::size(fonts) - 1 - i];
                TField* field = Data()->FieldByName(name);
                EXPECT_EQ(qzGridLayout::DefaultWidth(field, font), fresh(field, font))
                    << name << " in font " << (font ? font->Height() : 0) << " after round " << round;
            }
    // Guards against the fonts having no effect: the big font has to measure wider than the
    // default.
    EXPECT_GT(qzGridLayout::DefaultWidth(Data()->FieldByName("Name"), &big),
              qzGridLayout::DefaultWidth(Data()->FieldByName("Name"), nullptr));
}

TEST_F(GridcxTest, LayoutsAreStoredOneRowPerGrid)
{
    MakeGrid();
    // No row is stored yet, so loading fails and the view keeps the defaults.
    EXPECT_FALSE(Grid->LoadLayout(1006));
    EXPECT_EQ(Columns(), DefaultWidths());

    Grid->SetLayout("Name=True80\r\nSex=True40\r\nId=False33\r\n");
    EXPECT_TRUE(Grid->SaveLayout(1006));
    Grid->View()->Columns(0)->SetWidth(99);
    // The second save replaces the first row and does not add one: the count stays 1 and the
    // stored text is the layout with the new width.
    EXPECT_TRUE(Grid->SaveLayout(1006));
    EXPECT_EQ(Value("select count(*) from syscols where F02=1006"), "1");
    EXPECT_EQ(Value("select F06 from syscols where F02=1006"), Grid->Layout());

    const std::string saved = Columns();
    // A new grid with the same id applies the stored row on creation. After the swap the helpers
    // read the new grid, and the old one is deleted at the end.
    TqzGridcx* second = TqzGridcx::CreateWithLayout(Form.get(), 1006, Data(), Form.get());
    std::swap(second, Grid);
    EXPECT_EQ(Columns(), saved);
    EXPECT_TRUE(Grid->LoadLayout(1006));
    delete second;
}

TEST_F(GridcxTest, SaveLayoutClickConfirmsAWrittenRow)
{
    MakeGrid(1011);
    Grid->SaveLayoutClick();
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{Info("列样式保存成功.")});
    EXPECT_EQ(Value("select count(*) from syscols where F02=1011"), "1");
    // A database that keeps the row from being written gets no confirmation.
    Exec("delete from syscols; create trigger keep_out before insert on syscols begin select raise(ignore); end;");
    Grid->SaveLayoutClick();
    EXPECT_EQ(Rec.Messages().size(), 1u);
}

TEST_F(GridcxTest, CommandsRefuseWithoutTheirRights)
{
    MakeGrid();
    // Each command must throw EAbort before doing anything: running the action needs the same
    // right as the column-choice command.
    WithoutRight();
    struct Case {
        const char* Name;
        std::function<void()> Run;
        int Right;
    };
    const Case cases[] = {
        {"save layout", [&] { Grid->SaveLayoutClick(); }, 10006},
        {"column choice", [&] { Grid->PickColumnsClick(); }, 10008},
        {"excel", [&] { Grid->SaveToExcelClick(); }, 10004},
        {"html", [&] { Grid->SaveToHtmlClick(); }, 10004},
        {"wizard", [&] { Grid->ExportClick(); }, 10004},
        {"action", [&] { Grid->ActionColVisible()->Execute(); }, 10008},
    };
    for (const Case& c : cases) {
        Rec.Host->Calls.clear();
        EXPECT_THROW(c.Run(), EAbort) << c.Name;
        EXPECT_EQ(Rec.Messages(), std::vector<std::string>{Info(TOperator::RefusalText(c.Right))}) << c.Name;
    }
    // Nothing was saved and only one form exists, so no command opened a dialog before refusing.
    EXPECT_EQ(Value("select count(*) from syscols"), "0");
    EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(GridcxTest, ExcelExportWritesAWorkbookThatReadsBack)
{
    MakeGrid();
    Grid->SetLayout("Id=True40\r\nName=True80\r\nSex=False50\r\nSigndate=True150\r\nNotes=True200\r\n");
    // Queues the value the recording host returns for the next ShellExecute. The export opens the
    // file it wrote this way, so the call's Text holds that file's path.
    Rec.Host->QueueShellExecute(42);
    Grid->SaveToExcelClick();
    const auto opened = Rec.Host->CallsOf(THostCallKind::ShellExecute);
    ASSERT_EQ(opened.size(), 1u);
    const std::string file = opened[0].Text;
    // The workbook reader reads what the spreadsheet programs read: the
    // shown columns' captions, then every record as text, an empty value as
    // an empty cell (an empty shared string once made the reader refuse the
    // whole file).
    std::vector<std::string> titles;
    std::vector<std::vector<Variant>> rows;
    {
        TXlsReader reader(file);
        reader.ReadSheet(reader.SheetNames().at(0), titles, rows);
    }
    std::filesystem::remove(file);
    std::vector<std::string> shown;
    for (int i = 0; i < Grid->View()->ColumnCount(); ++i)
        if (Grid->View()->Columns(i)->Visible()) shown.push_back(Grid->View()->Columns(i)->Caption());
    EXPECT_EQ(titles, shown);
    // Sex is hidden by the layout, so four shown columns give four titles, and no Sex value
    // appears in the rows.
    ASSERT_EQ(titles.size(), 4u);
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::vector<std::string>> expected = {{"1", "王伟", "2008-03-05", "<b>A&B</b>"},
                                                            {"2", "李娜", "2008-04-01", "say \"hi\", ok"},
                                                            {"3", "张敏", "2008-02-11", ""},
                                                            {"4", "O'Neil", "2008-05-20", "line1\r\nline2\tx"},
                                                            {"5", "陈静", "2008-01-30", ""}};
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 4; ++c) {
            // Every cell must read back as a string or as null; the empty notes in rows 3 and 5
            // compare as "".
            EXPECT_EQ(rows[r][c].VType() == varString || rows[r][c].IsNull(), true) << "text cells only";
            EXPECT_EQ(VarToStr(rows[r][c]), expected[r][c]) << r << "," << c;
        }
}

TEST_F(GridcxTest, CheckDataSetTellsWhatIsMissing)
{
    MakeGrid();
    Data()->Close();
    // A closed data set gives the "open the data first" prompt. With no data set, CheckDataSet,
    // SortClick and BatchUpdateClick each add the missing-DataSet message, so it appears three
    // times.
    EXPECT_FALSE(Grid->CheckDataSet());
    Grid->SetDataSet(nullptr);
    EXPECT_FALSE(Grid->CheckDataSet());
    Grid->SortClick();
    Grid->BatchUpdateClick();
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{Info("系统提示: 请先打开数据再操作!"),
                                                        Info("系统错误: 没有为TqzGridcx.DataSource指定DataSet对象,请与作者联系!"),
                                                        Info("系统错误: 没有为TqzGridcx.DataSource指定DataSet对象,请与作者联系!"),
                                                        Info("系统错误: 没有为TqzGridcx.DataSource指定DataSet对象,请与作者联系!")}));
}

TEST_F(GridcxTest, SortDialogSortsTheDataSet)
{
    MakeGrid();
    auto* ado = static_cast<TCustomADODataSet*>(Data());
    // The preset sort is what the dialog must show on opening.
    ado->SetSort("Sex ASC");
    std::string shownSort;
    TDialogScript script({[&] {
        TSortFrm* f = ShownForm<TSortFrm>();
        shownSort = f->SortString();
        // Sex back to none (ascending, descending, none), then Name descending.
        const int sexRow = 0;
        f->StringGrid1->SetRow(sexRow);
        f->StringGrid1DblClick();
        f->StringGrid1DblClick();
        for (int r = 0; r < f->StringGrid1->RowCount(); ++r)
            if (f->FieldNames()[size_t(r)] == "Name") {
                f->StringGrid1->SetRow(r);
                f->StringGrid1DblClick();
                f->StringGrid1DblClick();
            }
        // The data set's new sort shows that the dialog's choices were applied when it closed.
        f->Button3->Click();
    }});
    Grid->SortClick();
    EXPECT_EQ(shownSort, "Sex ASC");
    EXPECT_EQ(ado->Sort(), "Name DESC");
    // The first row the view shows must name the first record of the sorted data set. The lambda
    // walks every record but keeps only the first name, leaving the cursor at Eof.
    EXPECT_EQ(Row(0)->GetDisplayText(Grid->View()->GetColumnByFieldName("Name")->Index()),
              [&] {
                  std::string top;
                  for (Data()->First(); !Data()->Eof(); Data()->Next())
                      if (top.empty()) top = Data()->FieldByName("Name")->AsString();
                  return top;
              }());
}

TEST_F(GridcxTest, ColumnChoiceShowsAndHidesColumns)
{
    MakeGrid();
    {
        // Untick every column: every one is hidden.
        TDialogScript script({[] {
            TxVisibleFrm* f = ShownForm<TxVisibleFrm>();
            // Clicks column 1 of every row to untick it, then Button3 closes the dialog with the
            // changes kept.
            for (int r = 0; r < f->StringGrid1->RowCount(); ++r) ClickCell(f->StringGrid1, 1, r);
            f->Button3->Click();
        }});
        Grid->PickColumnsClick();
    }
    EXPECT_EQ(Grid->View()->VisibleColumnCount(), 0);
    {
        // Ticks changed and then cancelled change nothing.
        TDialogScript script({[] {
            TxVisibleFrm* f = ShownForm<TxVisibleFrm>();
            ClickCell(f->StringGrid1, 1, 1);
            // Button4 closes the dialog without applying the tick.
            f->Button4->Click();
        }});
        Grid->PickColumnsClick();
    }
    EXPECT_EQ(Grid->View()->VisibleColumnCount(), 0);
    {
        // A row dragged elsewhere keeps its own mark: Name ticked, moved first.
        TDialogScript script({[] {
            TxVisibleFrm* f = ShownForm<TxVisibleFrm>();
            // Row 1 is Name: it is ticked and then dragged to row 0. The tick follows the row, and
            // the grid's column order is not changed by the drag.
            ClickCell(f->StringGrid1, 1, 1);
            f->StringGrid1->MoveRow(1, 0);
            f->Button3->Click();
        }});
        Grid->PickColumnsClick();
    }
    EXPECT_TRUE(Grid->View()->GetColumnByFieldName("Name")->Visible());
    EXPECT_EQ(Grid->View()->VisibleColumnCount(), 1);
    EXPECT_EQ(Grid->View()->Columns(1)->DataBinding()->FieldName(), "Name");   // the order stays
}

TEST_F(GridcxTest, BatchUpdateChangesTheFocusedRecord)
{
    MakeGrid();
    // With no BatchProc the update is cancelled with a message and no dialog opens.
    Grid->BatchUpdateClick();
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{Info("没有指定BatchUpdate更新过程, 操作被取消.")});

    int calls = 0;
    std::string changedName;
    Grid->BatchProc = [&] {
        ++calls;
        changedName = Data()->FieldByName("Name")->AsString();
    };
    // Record 2 is the third student. Only the focused record is updated, so BatchProc runs once,
    // and the data set is left on that record with the new Sex.
    Grid->View()->Controller()->FocusRecord(2, true);
    std::vector<std::string> offered;
    TDialogScript script({[&] {
        TBatchUpdateFrm* f = ShownForm<TBatchUpdateFrm>();
        for (int i = 0; i < f->Items()->Count(); ++i) offered.push_back(f->Items()->Strings(i));
        // The field list offers the columns in order, so item 2 is Sex.
        f->ComboBox1->SetItemIndex(2);   // Sex
        f->SetValue("男");
        f->Button1->Click();
    }});
    Grid->BatchUpdateClick();
    EXPECT_EQ(offered, (std::vector<std::string>{"Id", "Name", "Sex", "Signdate", "Notes"}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(changedName, "张敏");
    EXPECT_EQ(Data()->FieldByName("Sex")->AsString(), "男");
}

TEST_F(GridcxTest, EventsNameTheGridAndTheField)
{
    MakeGrid();
    Widen();
    std::vector<bool> selects;
    Grid->OnSelectChanged = [&](bool selected) { selects.push_back(selected); };
    TField* clicked = nullptr;
    Grid->OnCellClick = [&](TField* f) { clicked = f; };
    TObject* dblSender = nullptr;
    TField* dblField = nullptr;
    Grid->OnDblClick = [&](TObject* s) { dblSender = s; };
    Grid->OnCellDblClick = [&](TField* f) { dblField = f; };

    // Focusing a record tells the select handler once, with true.
    Grid->View()->Controller()->FocusRecord(3, true);
    EXPECT_EQ(selects, std::vector<bool>{true});
    GuiTest::ProcessEvents();
    // Events are processed first so that the view info is current; the click goes to the middle of
    // row 1's Sex cell.
    TRect cell = CellBounds(1, "Sex");
    GuiTest::Click(Grid->View()->Site(), TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    EXPECT_EQ(clicked, Data()->FieldByName("Sex"));

    // From here the double click is checked only through OnDblClick, which gets the grid as
    // sender, and OnCellDblClick, which gets the field.
    Grid->OnCellClick = nullptr;
    cell = CellBounds(2, "Name");
    GuiTest::DoubleClick(Grid->View()->Site(), TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    EXPECT_EQ(dblSender, Grid);
    EXPECT_EQ(dblField, Data()->FieldByName("Name"));
    // The grid going away tells its handlers nothing.
    selects.clear();
    // Destroying the form destroys the grid, and no select event reaches the handler.
    Form.reset();
    EXPECT_TRUE(selects.empty());
}

TEST_F(GridcxTest, ZebraRowsAndRowNumbersArePainted)
{
    MakeGrid();
    Widen();
    // Focus goes to the fifth record, outside the four rows sampled, with whole-row selection and
    // the row-number indicator on.
    Grid->View()->OptionsSelection()->SetCellSelect(false);
    Grid->View()->OptionsView()->SetIndicator(true);
    Grid->View()->Controller()->FocusRecord(4, true);
    GuiTest::ProcessEvents();
    // Recalculating and then processing events makes the bounds match the rows as painted.
    Grid->View()->ViewInfo()->Recalculate();
    GuiTest::ProcessEvents();
    // Records 0 and 2 (the first and third rows) are tinted, 1 and 3 are not.
    for (int row : {0, 1, 2, 3}) {
        TRect cell = CellBounds(row, "Sex");
        // Sampled 3 pixels in from the top-right corner of the Sex cell; even rows must show
        // ZebraColor and odd rows white.
        const TColor shown = GuiTest::PixelAt(Grid->View()->Site(), TPoint{cell.Right - 3, cell.Top + 3});
        EXPECT_EQ(shown, row % 2 == 0 ? TqzGridcx::ZebraColor : TColor(0xFFFFFF)) << "row " << row;
    }
    if (const std::string file = PictureFile("gridcx-students.png"); !file.empty()) GuiTest::SavePng(Grid, file);
    // The row numbers' column is titled in the operator's language.
    TRecordingCanvas shown(Grid->View()->Site()->Width(), Grid->View()->Site()->Height());
    // The recording canvas keeps each drawing operation, so the texts painted in the site,
    // including the indicator column's title, can be searched.
    Grid->View()->Site()->PaintTo(&shown, 0, 0);
    std::vector<std::string> texts;
    for (const TCanvasOp& op : shown.Ops())
        if (!op.Text.empty()) texts.push_back(op.Text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "序号"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "NO"), texts.end());
}

}  // namespace
