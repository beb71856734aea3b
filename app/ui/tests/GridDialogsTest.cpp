// The grids' dialogs (column choice, sort, batch update, the export wizard)
// and the export files: golden bytes per format, read back by the programs
// that read them (Python's csv module, LibreOffice, libfreexl, xmllint),
// and files that are replaced only once the new one is whole.
#include "GridWrapFixture.h"
#include "LabelsFit.h"

#include "BatchUpdateFrm.h"
#include "DBGridTesting.h"
#include "DataExporter.h"
#include "DiskFull.h"
#include "ExtCtrls.h"
#include "SortFrm.h"
#include "StdCtrls.h"
#include "TextUtils.h"
#include "qzGridcx.h"
#include "xVisible.h"

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

namespace {

// ---- column choice ------------------------------------------------------------------------------------

TEST_F(GridWrapTest, ColumnChoiceWritesTheMarksBackIntoTheCallersEntries)
{
    // Each entry is a column index, its caption and its visible mark; the grid lists them in this
    // order, with the first and third marked.
    RColItems items{{0, "编号", true}, {1, "姓名", false}, {2, "性别", true}};
    TxVisibleFrm f(nullptr);
    f.SetColItems(items);
    // Items() returns the caller's own vector, so the OK button writes its marks and order into
    // these entries.
    EXPECT_EQ(f.Items(), &items);
    EXPECT_EQ(f.StringGrid1->Cells(0, 1), "姓名");
    // Column 0 holds the caption and column 1 the mark: "√" for a visible entry, empty for a
    // hidden one.
    EXPECT_EQ(f.StringGrid1->Cells(1, 0), "√");
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "");
    f.Show();
    GuiTest::ProcessEvents();
    // A click on a mark cell flips it. Here the second row becomes visible and the first hidden.
    ClickCell(f.StringGrid1, 1, 1);
    ClickCell(f.StringGrid1, 1, 0);
    f.StringGrid1->MoveRow(2, 0);   // 性别 dragged to the top keeps its mark
    // The OK path sets mrOk and writes the rows back in their grid order. After the move the rows
    // are 2 (marked), 0 (unmarked) and 1 (marked), which is what the checks below trace.
    f.Button3Click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].ColumnIndex, 2);
    EXPECT_TRUE(items[0].Visible);
    EXPECT_EQ(items[1].ColumnIndex, 0);
    EXPECT_FALSE(items[1].Visible);
    EXPECT_EQ(items[2].ColumnIndex, 1);
    EXPECT_TRUE(items[2].Visible);
}

// ---- sort ---------------------------------------------------------------------------------------------

TEST_F(GridWrapTest, SortDialogListsSortableFieldsOnly)
{
    TSortFrm f(nullptr);
    Data()->FieldByName("Sex")->SetVisible(false);
    Data()->FieldByName("Sex")->SetDisplayLabel("性别");
    // With the second argument false, hidden fields are left out. That drops Sex, and Notes is
    // never offered, so three names remain.
    f.Init(Data(), false);
    // Notes is a memo; Sex is hidden.
    EXPECT_EQ(f.FieldNames(), (std::vector<std::string>{"Id", "Name", "Signdate"}));
    // With true, the hidden Sex is offered as well: four fields and four grid rows.
    f.Init(Data(), true);
    EXPECT_EQ(f.FieldNames(), (std::vector<std::string>{"Id", "Name", "Sex", "Signdate"}));
    EXPECT_EQ(f.StringGrid1->RowCount(), 4);
    // A hidden field without a caption (a key) would show its raw name: it
    // is not offered even with all fields.
    Data()->FieldByName("Id")->SetVisible(false);
    // Id, now hidden and without a caption, is dropped even with true. Sex is now the grid's
    // second row, and it shows its caption rather than its field name.
    f.Init(Data(), true);
    EXPECT_EQ(f.FieldNames(), (std::vector<std::string>{"Name", "Sex", "Signdate"}));
    EXPECT_EQ(f.StringGrid1->Cells(0, 1), "性别");
    // Id is made visible again so the fixture's data set is as it was.
    Data()->FieldByName("Id")->SetVisible(true);

    // Calculated and looked-up fields never sort.
    DBGridTest::TCoachLookup lookup = DBGridTest::MakeCoachLookup({"王教练"}, {1});
    // Only the stored fields of the lookup data set remain.
    f.Init(lookup.Students.get(), true);
    EXPECT_EQ(f.FieldNames(), (std::vector<std::string>{"Id", "CoachId"}));
}

TEST_F(GridWrapTest, SortDialogReadsAndWritesSortTexts)
{
    TSortFrm f(nullptr);
    f.Init(Data(), true);
    // Text goes into SetSortString, Read is what SortString gives back, and Order names the fields
    // expected at the top rows.
    struct Case {
        std::string Text;
        std::string Read;
        std::vector<std::string> Order;   // the first rows
    };
    const Case cases[] = {
        {"Name ASC,Signdate DESC", "Name ASC,Signdate DESC", {"Name", "Signdate"}},
        {"", "", {}},
        // The title clicks' text: ascending columns carry no direction, DESC a blank after it.
        {"Signdate, Name DESC ", "Signdate ASC,Name DESC", {"Signdate", "Name"}},
        // Names the list lacks are passed over; case is ignored.
        {"Phone DESC,sex desc", "Sex DESC", {"Sex"}},
    };
    for (const Case& c : cases) {
        // Init runs again for each case so the rows start in field order rather than in the
        // previous case's order.
        f.Init(Data(), true);
        f.SetSortString(c.Text);
        EXPECT_EQ(f.SortString(), c.Read) << c.Text;
        // Only the first Order.size() rows are checked; the remaining rows keep field order.
        for (size_t i = 0; i < c.Order.size(); ++i) EXPECT_EQ(f.FieldNames()[i], c.Order[i]) << c.Text;
    }
    f.Init(Data(), true);
    f.SetSortString("Name ASC,Signdate DESC");
    EXPECT_EQ(f.StringGrid1->Cells(0, 0), "Name");
    // Column 1 shows the direction word of each row.
    EXPECT_EQ(f.StringGrid1->Cells(1, 0), "升序");
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "降序");
    // SortLabels pairs each field's grid text with its direction word rather than its code.
    EXPECT_EQ(f.SortLabels(), "Name 升序,Signdate 降序");
}

TEST_F(GridWrapTest, SortDialogRowsCycleAndMove)
{
    TSortFrm f(nullptr);
    f.Init(Data(), true);
    // Row 1 starts as Name, because the rows are Id, Name, Sex, Signdate.
    f.StringGrid1->SetRow(1);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        // Each double click moves the row through ASC, DESC and no direction, then back to ASC, as
        // the list below traces.
        f.StringGrid1DblClick();
        // Directions() holds the code kept with each row; column 1 holds its shown word.
        shown.push_back(f.StringGrid1->Cells(1, 1) + "/" + f.Directions()[1]);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"升序/ASC", "降序/DESC", "/", "升序/ASC"}));
    // Moving down swaps rows 1 and 2, and the selection follows Name to row 2.
    f.downBtn1Click();
    EXPECT_EQ(f.StringGrid1->Row(), 2);
    EXPECT_EQ(f.FieldNames()[2], "Name");
    EXPECT_EQ(f.StringGrid1->Cells(0, 2), "Name");
    f.StringGrid1->SetRow(0);
    f.downBtn1Click();
    f.upBtn1Click();
    // Id moved down and back up is at the top again, so the second up changes nothing and the up
    // button is disabled.
    f.upBtn1Click();   // at the top: nothing
    EXPECT_EQ(f.FieldNames()[0], "Id");
    EXPECT_FALSE(f.upBtn1->Enabled());
    // Only Name carries a direction, the ASC left by the cycle above, and rows without one are
    // left out of the sort text.
    EXPECT_EQ(f.SortString(), "Name ASC");
    // A row dragged takes its name and direction along.
    f.StringGrid1->MoveRow(2, 0);
    EXPECT_EQ(f.SortString(), "Name ASC");
    EXPECT_EQ(f.FieldNames()[0], "Name");
    EXPECT_EQ(f.Directions()[0], "ASC");
}

// ---- batch update -------------------------------------------------------------------------------------

TEST_F(GridWrapTest, BatchUpdateRefusesOkWithoutAnItem)
{
    TBatchUpdateFrm f(nullptr);
    EXPECT_EQ(f.Caption(), "修改");
    f.AddItem("姓名", "Name");
    // OK with no item chosen is refused, and refused silently: no message is shown.
    f.SetModalResult(mrOk);
    EXPECT_FALSE(f.CloseQuery());
    EXPECT_TRUE(Rec.Messages().empty());
    f.ComboBox1->SetItemIndex(0);
    EXPECT_TRUE(f.CloseQuery());
    EXPECT_EQ(f.ItemFieldName(), "Name");
    // Cancel closes the dialog even with nothing chosen.
    f.ComboBox1->SetItemIndex(-1);
    f.SetModalResult(mrCancel);
    EXPECT_TRUE(f.CloseQuery());
}

// ---- export files -------------------------------------------------------------------------------------

class ExportTest : public GridWrapTest {
protected:
    std::vector<DataExporter::TExportColumn> Columns() const
    {
        // The Notes values carry markup, quotes, a comma, a line break and a tab, so each format's
        // escaping is exercised.
        return {{"编号", Data()->FieldByName("Id")}, {"姓名", Data()->FieldByName("Name")},
                {"备注", Data()->FieldByName("Notes")}};
    }
    std::string Read(const std::string& file) const { return ReadFileBytes(file); }
};

TEST_F(ExportTest, FilesHoldTheirGoldenBytes)
{
    // The position is set away from the first record to check that every export puts it back.
    Data()->SetRecNo(3);
    // Text format ends every field, the last one included, with a tab. The line break and the tab
    // inside a Notes value come out as single blanks.
    const std::string text = "编号\t姓名\t备注\t\r\n"
                             "1\t王伟\t<b>A&B</b>\t\r\n"
                             "2\t李娜\tsay \"hi\", ok\t\r\n"
                             "3\t张敏\t\t\r\n"
                             "4\tO'Neil\tline1 line2 x\t\r\n"
                             "5\t陈静\t\t\r\n";
    // CSV quotes a value holding a comma, quote or line break and doubles the quotes inside it.
    // Markup passes through untouched, and a comma follows the last field.
    const std::string csv = "编号,姓名,备注,\r\n"
                            "1,王伟,<b>A&B</b>,\r\n"
                            "2,李娜,\"say \"\"hi\"\", ok\",\r\n"
                            "3,张敏,,\r\n"
                            "4,O'Neil,\"line1\r\nline2\tx\",\r\n"
                            "5,陈静,,\r\n";
    // Each cell is a nowrap td whose text ends in &nbsp;, with CRLF after every tag line.
    auto row = [](const char* a, const char* b, const char* c) {
        return std::string("<tr>\r\n<td nowrap>") + a + "&nbsp;</td>\r\n<td nowrap>" + b + "&nbsp;</td>\r\n<td nowrap>" +
               c + "&nbsp;</td>\r\n</tr>\r\n";
    };
    // The page declares gbk and turns <, >, & and " into entities, but keeps the line break and
    // tab as they are.
    const std::string html = "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n"
                              "<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n" +
                              row("编号", "姓名", "备注") + row("1", "王伟", "&lt;b&gt;A&amp;B&lt;/b&gt;") +
                              row("2", "李娜", "say &quot;hi&quot;, ok") + row("3", "张敏", "") +
                              row("4", "O'Neil", "line1\r\nline2\tx") + row("5", "陈静", "") +
                              "</table>\r\n</body>\r\n</html>\r\n";
    const std::pair<DataExporter::TExportFormat, std::string> cases[] = {
        {DataExporter::efText, text}, {DataExporter::efExcel, text}, {DataExporter::efCsv, csv},
        {DataExporter::efHtml, html}};
    for (const auto& [format, expected] : cases) {
        const std::string file = Dir.File("out" + std::to_string(int(format)));
        DataExporter::WriteFile(file, Data(), Columns(), format);
        // The expected strings are UTF-8 literals and the files are GBK, so the literals are
        // converted before comparing.
        EXPECT_EQ(Read(file), Utf8ToGbk(expected)) << "format " << int(format);
        EXPECT_EQ(Data()->RecNo(), 3) << "the position comes back";
    }
}

// A list larger than the pieces the export writes at a time: every record
// once, whole and in order, in the file as in the rendered bytes.
TEST_F(ExportTest, ALargeListIsWrittenWholeRecordByRecord)
{
    TDataSet list;
    list.FieldDefs()->Add("Id", ftInteger);
    list.FieldDefs()->Add("Name", ftString, 40);
    list.CreateDataSet();
    std::string expected = "编号,姓名,\r\n";
    for (int i = 1; i <= 40000; ++i) {
        // Every 997th name holds a comma and must be quoted, for example "学员,997"; 40 records of
        // the 40000 are such.
        const std::string name = i % 997 == 0 ? "学员," + std::to_string(i) : "学员" + std::to_string(i);
        list.AppendRecord({i, name});
        expected += std::to_string(i) + "," + (i % 997 == 0 ? "\"" + name + "\"" : name) + ",\r\n";
    }
    const std::vector<DataExporter::TExportColumn> columns = {{"编号", list.FieldByName("Id")},
                                                              {"姓名", list.FieldByName("Name")}};
    const std::string file = Dir.File("large.csv");
    DataExporter::WriteFile(file, &list, columns, DataExporter::efCsv);
    const std::string bytes = Read(file);
    ASSERT_GT(bytes.size(), size_t(1) << 19);   // more than two pieces
    // EXPECT_TRUE reports a mismatch without printing both large strings.
    EXPECT_TRUE(bytes == Utf8ToGbk(expected));
    // Render gives the same bytes in memory that WriteFile put into the file.
    EXPECT_TRUE(DataExporter::Render(&list, columns, DataExporter::efCsv, true) == bytes);
}

TEST_F(ExportTest, RealReadersReadTheFilesBack)
{
    // Python's csv module finds the same fields, the quoted ones whole.
    const std::string csv = Dir.File("list.csv");
    DataExporter::WriteFile(csv, Data(), Columns(), DataExporter::efCsv);
    // Reading with newline='' keeps the quoted CRLF inside its field. CR and LF are shown as <CR>
    // and <LF>, so each record prints as one line, and the trailing empty field shows as a final
    // '|'.
    const std::string py = RunTool("python3 -c \"import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='gbk', "
                                   "newline='')): print('|'.join(r).replace('\\r','<CR>').replace('\\n','<LF>'))\" '" +
                                   csv + "'");
    EXPECT_EQ(py, "编号|姓名|备注|\n1|王伟|<b>A&B</b>|\n2|李娜|say \"hi\", ok|\n3|张敏||\n"
                  "4|O'Neil|line1<CR><LF>line2\tx|\n5|陈静||\n");

    // xmllint parses the page without complaint and finds the cells' text.
    const std::string html = Dir.File("list.html");
    DataExporter::WriteFile(html, Data(), Columns(), DataExporter::efHtml);
    // The first xmllint's complaints go to the output through 2>&1, so any parse problem would
    // spoil the match. The second prints the text of the first data row's Notes cell with its
    // entities decoded.
    const std::string lint =
        RunTool("xmllint --html --noout '" + html + "' 2>&1; xmllint --html --xpath 'string(//tr[2]/td[3])' '" + html +
                "' 2>/dev/null | iconv -f utf-8 -t utf-8");
    // The decoded markup is followed by U+00A0, which is the &nbsp; ending every cell.
    EXPECT_EQ(lint, "<b>A&B</b>\u00a0\n");

    // The grids' workbook: a caption row and text cells, read by LibreOffice.
    const std::string xls = Dir.File("list.xls");
    DataExporter::WriteWorkbook(xls, Data(), Columns(), true);
    const std::string dir = Dir.Path();
    // HOME points at the scratch folder so LibreOffice makes its profile there, and timeout bounds
    // the run.
    RunTool("cd '" + dir + "' && HOME='" + dir +
            "' timeout 120 soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
            dir + "/lo' '" + xls + "' >/dev/null 2>&1");
    const std::string fromWorkbook = ReadFileBytes(dir + "/lo/list.csv");
    // rfind at position 0 is a starts-with test. Unlike the CSV export, the workbook has no
    // trailing empty column.
    EXPECT_EQ(fromWorkbook.rfind("编号,姓名,备注\n1,王伟,<b>A&B</b>\n", 0), 0u) << fromWorkbook;
    // --infilter makes LibreOffice read the page as a spreadsheet rather than as a text document.
    RunTool("cd '" + dir + "' && HOME='" + dir +
            "' timeout 120 soffice --headless --infilter='HTML (StarCalc)' --convert-to "
            "'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
            dir + "/lo2' '" + html + "' >/dev/null 2>&1");
    const std::string fromPage = ReadFileBytes(dir + "/lo2/list.csv");
    // Only the presence of the texts is checked; which cells they land in is not pinned.
    EXPECT_NE(fromPage.find("王伟"), std::string::npos) << fromPage;
    EXPECT_NE(fromPage.find("<b>A&B</b>"), std::string::npos) << fromPage;
}

TEST_F(ExportTest, AFailedExportLeavesTheOldFile)
{
    const std::string file = Dir.File("keep.csv");
    SaveFileWhole(file, "old");
    // The disk fills up part way.
    WithFileSizeLimit(40, [&] {
        // In GBK the caption line is 17 bytes and the first record 20, so 40 bytes admit the first
        // record and the write fails on the second.
        EXPECT_ANY_THROW(DataExporter::WriteFile(file, Data(), Columns(), DataExporter::efCsv));
    });
    EXPECT_EQ(Read(file), "old");
    // The data set is closed.
    Data()->Close();
    // A closed data set throws as well, and the old bytes still stand.
    EXPECT_ANY_THROW(DataExporter::WriteFile(file, Data(), Columns(), DataExporter::efHtml));
    EXPECT_EQ(Read(file), "old");
    // Only two entries remain, so neither failed export leaves a scratch file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2);   // the database and the file
}

TEST_F(ExportTest, WorkbookExportOpensTheFileOrSaysWhereItIsAndOffersToKeepIt)
{
    // A result above 32, which ShellExecute treats as success, means the workbook opens.
    Rec.Host->QueueShellExecute(42);
    const std::string opened = DataExporter::ExportToWorkbook(Data(), Columns(), true);
    ASSERT_EQ(Rec.Host->CallsOf(THostCallKind::ShellExecute).size(), 1u);
    EXPECT_EQ(Rec.Host->CallsOf(THostCallKind::ShellExecute)[0].Text, opened);
    EXPECT_TRUE(Rec.Messages().empty());
    const std::string bytes = Read(opened);
    // The workbook is removed so the next case starts without it.
    std::filesystem::remove(opened);

    // Nothing opens it: the export is no failure; the operator is told where
    // the workbook is and may keep it elsewhere, or leave it there.
    const std::string kept = Dir.File("学员.xls");
    // Opening fails, the operator answers yes to keeping a copy, and the save dialog returns kept.
    Rec.Host->QueueShellExecute(31);
    Rec.Host->QueueMessageDlg(mrYes);
    Rec.Host->QueueSaveFile({kept});
    // The returned path is the kept copy, not the scratch file.
    EXPECT_EQ(DataExporter::ExportToWorkbook(Data(), Columns(), true), kept);
    ASSERT_EQ(Rec.Messages().size(), 1u);
    const std::string said = Rec.Messages()[0];
    EXPECT_EQ(said.find("没有正确安装"), std::string::npos);
    EXPECT_NE(said.find("导出成功"), std::string::npos);
    // The message must name the scratch path that the failed open was given.
    const std::string scratch = Rec.Host->CallsOf(THostCallKind::ShellExecute).back().Text;
    EXPECT_NE(said.find(scratch), std::string::npos) << said;
    EXPECT_EQ(Read(kept), bytes);   // the same workbook, whole
    EXPECT_EQ(Read(scratch), bytes);
    std::filesystem::remove(scratch);

    Rec.Host->QueueShellExecute(31);
    Rec.Host->QueueMessageDlg(mrNo);
    // Answering no skips the save dialog and returns the scratch path itself.
    const std::string left = DataExporter::ExportToWorkbook(Data(), Columns(), true);
    EXPECT_EQ(Read(left), bytes);
    // The one SaveFile call is the earlier case's.
    EXPECT_EQ(Rec.Host->CallsOf(THostCallKind::SaveFile).size(), 1u);   // asked once only
    std::filesystem::remove(left);
}

// A list longer than the normal workbook format holds goes to a workbook of
// the current format, handed to the desktop; LibreOffice reads every row
// back. The walk runs under the busy cursor.
TEST_F(ExportTest, ALongListGoesToACurrentWorkbookUnderTheBusyCursor)
{
    TDataSet list;
    list.FieldDefs()->Add("Code", ftString, 10);
    list.FieldDefs()->Add("Name", ftString, 40);
    list.CreateDataSet();
    const std::vector<DataExporter::TExportColumn> columns = {{"编号", list.FieldByName("Code")},
                                                              {"姓名", list.FieldByName("Name")}};
    auto fill = [&list](int upTo) {
        // fill appends from the current count, so later calls extend the list. %.5d pads the codes
        // with leading zeros, as in 00001.
        for (int i = list.RecordCount() + 1; i <= upTo; ++i)
            list.AppendRecord({Format("%.5d", {i}), "学员" + std::to_string(i)});
    };
    // The caption row and 65535 records fill the normal format; one more does not.
    fill(65535);
    // 65535 records plus the caption row make 65536 rows, which still fit .xls, whichever the last
    // argument is.
    EXPECT_EQ(DataExporter::WorkbookExtension(&list, columns, true), ".xls");
    EXPECT_EQ(DataExporter::WorkbookExtension(&list, columns, false), ".xls");
    fill(65536);
    // One record more makes 65537 rows, so the workbook becomes .xlsx.
    EXPECT_EQ(DataExporter::WorkbookExtension(&list, columns, true), ".xlsx");
    fill(70000);

    std::set<TCursor> cursors;
    // AfterScroll records the cursor at every move, so the set gathers each cursor shown during
    // the walk.
    list.AfterScroll = [&cursors](TDataSet*) { cursors.insert(Screen->Cursor()); };
    list.SetRecNo(500);
    // The set is cleared after positioning so only the export's own moves count.
    cursors.clear();
    Rec.Host->QueueShellExecute(42);
    const std::string opened = DataExporter::ExportToWorkbook(&list, columns, true);
    list.AfterScroll = nullptr;
    EXPECT_TRUE(opened.ends_with(".xlsx")) << opened;
    ASSERT_EQ(Rec.Host->CallsOf(THostCallKind::ShellExecute).size(), 1u);
    EXPECT_EQ(Rec.Host->CallsOf(THostCallKind::ShellExecute)[0].Text, opened);
    EXPECT_EQ(cursors, std::set<TCursor>{crHourGlass});
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(list.RecNo(), 500) << "the position comes back";

    const std::string dir = Dir.Path();
    RunTool("cd '" + dir + "' && HOME='" + dir +
            "' timeout 300 soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
            dir + "/lo' '" + opened + "' >/dev/null 2>&1");
    std::filesystem::remove(opened);
    // LibreOffice names its output after the input's stem.
    std::istringstream csv(ReadFileBytes(dir + "/lo/" + std::filesystem::path(opened).stem().string() + ".csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    // 70001 lines are the caption plus 70000 records.
    ASSERT_EQ(lines.size(), 70001u);
    EXPECT_EQ(lines[0], "编号,姓名");
    EXPECT_EQ(lines[1], "00001,学员1");   // text cells keep their leading zeros
    // Record 65536 lies past the rows that .xls holds.
    EXPECT_EQ(lines[65536], "65536,学员65536");
    EXPECT_EQ(lines[70000], "70000,学员70000");
}

// A walk that fails part way writes nothing: the old file stays whole.
TEST_F(ExportTest, AWorkbookExportThatFailsPartWayLeavesTheOldFile)
{
    TDataSet list;
    list.FieldDefs()->Add("Name", ftString, 40);
    list.CreateDataSet();
    for (int i = 1; i <= 65000; ++i) list.AppendRecord({"学员" + std::to_string(i)});
    const std::vector<DataExporter::TExportColumn> columns = {{"姓名", list.FieldByName("Name")}};
    list.AfterScroll = [](TDataSet* d) {
        // The throw comes late in the walk, after most rows have been read.
        if (d->RecNo() == 64000) throw Exception("读取记录失败");
    };
    // At 65000 records both names are written, as .xlsx and as .xls; each must keep "old" and give
    // back the default cursor despite the throw.
    for (const char* name : {"old.xlsx", "old.xls"}) {
        const std::string file = Dir.File(name);
        SaveFileWhole(file, "old");
        EXPECT_THROW(DataExporter::WriteWorkbook(file, &list, columns, true), Exception) << name;
        EXPECT_EQ(Read(file), "old") << name;
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    list.AfterScroll = nullptr;
    // A list the normal format cannot hold is not written under its name.
    list.AppendRecord({"学员65001"});
    list.AppendRecord({"学员65002"});
    // 65000 + 2 + 600 = 65602 records plus the caption row exceed the 65536 rows of .xls, so an
    // .xls name is refused.
    for (int i = 0; i < 600; ++i) list.AppendRecord({"学员"});
    const std::string file = Dir.File("old.xls");
    EXPECT_THROW(DataExporter::WriteWorkbook(file, &list, columns, true), Exception);
    EXPECT_EQ(Read(file), "old");
}

TEST_F(ExportTest, GridHtmlExportAsksForTheFileAndOffersToOpenIt)
{
    const std::string file = Dir.File("page.html");
    Rec.Host->QueueSaveFile({file});
    Rec.Host->QueueMessageDlg(mrOk);
    EXPECT_EQ(DataExporter::ExportToHtmlFile(Data(), Columns(), true, true), file);
    // The message counts the five records and asks whether to open the file; mrOk opens it once.
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{"\r\n导出成功, 共 5 条记录,是否现在就打开?    "});
    EXPECT_EQ(Rec.Host->CallsOf(THostCallKind::ShellExecute).size(), 1u);
    EXPECT_NE(Read(file).find(Utf8ToGbk("王伟")), std::string::npos);
    Rec.Host->QueueSaveFile({});
    // With no file chosen, the export returns an empty path.
    EXPECT_EQ(DataExporter::ExportToHtmlFile(Data(), Columns(), true, false), "");
}

// ---- the export wizard --------------------------------------------------------------------------------

TEST_F(ExportTest, WizardChoosesOrdersAndWritesColumns)
{
    TDataExporterFrm f(nullptr, Data());
    EXPECT_EQ(f.ListBox1->Count(), 5);
    EXPECT_FALSE(f.AddBtn1->Enabled());
    EXPECT_FALSE(f.PriBtn1->Enabled());
    // The names match regardless of case, Phone is unknown and dropped, and the chosen fields
    // leave the available list, so 5 becomes 3.
    f.SetSelectedFields("notes\r\nName\r\nPhone\r\n");
    EXPECT_EQ(f.SelectedFields(), "Notes\r\nName\r\n");
    EXPECT_EQ(f.ListBox1->Count(), 3);
    f.ListBox2->SetItemIndex(1);
    // Moving up by one takes the selection along, to index 0.
    f.MoveSelected(-1);
    EXPECT_EQ(f.SelectedFields(), "Name\r\nNotes\r\n");
    EXPECT_EQ(f.ListBox2->ItemIndex(), 0);
    f.ListBox1->SetItemIndex(2);   // Signdate, the last available
    f.AddBtn1Click(false);
    // After the last available field is added, the selection moves to the new last item, index 1.
    EXPECT_EQ(f.ListBox1->ItemIndex(), 1);
    f.ListBox2->SetItemIndex(2);
    // Index 2 is the Signdate just added, so removing it leaves the two fields as before.
    f.RemoveBtn1Click(false);
    EXPECT_EQ(f.SelectedFields(), "Name\r\nNotes\r\n");

    f.NxtBtn1Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    // On the second page the next button becomes the OK caption, and the previous button is
    // enabled.
    EXPECT_EQ(f.NxtBtn1->Caption(), "确定(&N)");
    EXPECT_TRUE(f.PriBtn1->Enabled());
    f.PriBtn1Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet1);
    EXPECT_EQ(f.NxtBtn1->Caption(), "下一步(&N)");
    f.NxtBtn1Click();

    const std::string file = Dir.File("chosen.txt");
    f.edtFileName1->SetText(file);
    f.RadioGroup1->SetItemIndex(3);
    f.FormatChanged();
    // Format 3 is CSV, so the file name's extension and the save dialog's default extension both
    // change to csv.
    EXPECT_EQ(f.edtFileName1->GetText(), Dir.File("chosen.csv"));
    EXPECT_EQ(f.SaveDialog1->DefaultExt, "csv");
    // Cancel to the open-now question leaves the file written but not opened.
    Rec.Host->QueueMessageDlg(mrCancel);
    f.NxtBtn1Click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_TRUE(f.CloseQuery());
    EXPECT_EQ(Read(Dir.File("chosen.csv")),
              Utf8ToGbk("Name,Notes,\r\n王伟,<b>A&B</b>,\r\n李娜,\"say \"\"hi\"\", ok\",\r\n张敏,,\r\n"
                        "O'Neil,\"line1\r\nline2\tx\",\r\n陈静,,\r\n"));
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{"\r\n数据导出成功,共 5条记录,是否现在就打开?    "});
    EXPECT_TRUE(Rec.Host->CallsOf(THostCallKind::ShellExecute).empty());
}

TEST_F(ExportTest, WizardRefusesToCloseUntilEverythingIsGiven)
{
    TDataExporterFrm f(nullptr, Data());
    f.SetModalResult(mrOk);
    // CloseQuery checks, in order, the columns, the format, the file name and an existing file.
    // Each refusal adds its own message, the four listed below.
    EXPECT_FALSE(f.CloseQuery());
    f.SetSelectedFields("Name");
    EXPECT_FALSE(f.CloseQuery());
    f.RadioGroup1->SetItemIndex(0);
    f.edtFileName1->SetText("   ");
    // A name of blanks only counts as no name.
    EXPECT_FALSE(f.CloseQuery());
    const std::string file = Dir.File("there.txt");
    SaveFileWhole(file, "old");
    f.edtFileName1->SetText(file);
    Rec.Host->QueueMessageDlg(mrNo);
    // No to overwriting refuses, and the old bytes stay.
    EXPECT_FALSE(f.CloseQuery());
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"没有选择任何要导出的列,请返回上一步并选择.",
                                                        "必须指定要导出的格式.", "必须指定要导出的文件位置.",
                                                        "\r\n该文件已经存在,是否继续执行并覆盖文件?"}));
    Rec.Host->QueueMessageDlg(mrYes);
    Rec.Host->QueueMessageDlg(mrOk);
    // Yes to overwriting, then OK to opening: the file is written in text format, choice 0, and
    // opened once.
    EXPECT_TRUE(f.CloseQuery());
    EXPECT_EQ(Read(file), Utf8ToGbk("Name\t\r\n王伟\t\r\n李娜\t\r\n张敏\t\r\nO'Neil\t\r\n陈静\t\r\n"));
    EXPECT_EQ(Rec.Host->CallsOf(THostCallKind::ShellExecute).size(), 1u);
    // Cancel runs none of it.
    f.SetModalResult(mrCancel);
    EXPECT_TRUE(f.CloseQuery());
}

// Every hint and caption of the dialogs shows whole: none is cut short or
// wrapped into a sliver by the way its label was sized.
TEST_F(GridWrapTest, TheDialogsShowTheirTextsWhole)
{
    TSortFrm sort(nullptr);
    sort.Init(Data(), true);
    // Cut lists every text whose label cuts it short or wraps it; all must fit.
    EXPECT_EQ(LabelsFit::Cut(&sort), std::vector<std::string>{});
    TDataExporterFrm exporter(nullptr, Data());
    EXPECT_EQ(LabelsFit::Cut(&exporter), std::vector<std::string>{});
    exporter.NxtBtn1Click();
    // The second page has its own labels, checked after Next.
    EXPECT_EQ(LabelsFit::Cut(&exporter), std::vector<std::string>{}) << "the second page";
}

}  // namespace
