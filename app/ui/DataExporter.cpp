/*
 * Turns a data set's records into export files and runs the export wizard. RenderPieces builds
 * tab, CSV or HTML text line by line and hands it on in GBK pieces: Render gathers them into one
 * string, while WriteFile streams them into a file saved whole. WriteWorkbook instead fills an
 * .xls or .xlsx workbook cell by cell. Both walk the records through ForEachRecord, which gives
 * the data set's position and controls back afterwards. The wizard keeps its two list boxes in
 * step with FAvailable and FChosen, the data set's field indexes of their entries, and its
 * CloseQuery checks the choices and writes the file when the dialog closes with OK.
 */
#include "DataExporter.h"

#include "BusyWait.h"
#include "DB.h"
#include "ExtCtrls.h"
#include "HostServices.h"
#include "SortFrm.h"
#include "StdCtrls.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "XlsWorkbook.h"
#include "XlsxWorkbook.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <unistd.h>

QZ_CLASS_IMPL(TDataExporterFrm, TaFrm)

namespace DataExporter {

namespace {

// Whether the text holds any of the characters. Every value of every record
// is looked through once per export, so this is one plain pass over its bytes
// (a search for a set of characters looks the set up again for each byte).
template <char... Cs> bool HasAnyOf(std::string_view text)
{
    // The fold compares each byte with every listed character; for example HasAnyOf<',',
    // '"'>("a,b") returns true at the second byte.
    for (char c : text)
        if (((c == Cs) || ...)) return true;
    return false;
}

std::string FieldText(const TExportColumn& column)
{
    return column.Field ? column.Field->AsString() : std::string();
}

void AppendHtmlCell(std::string& out, const std::string& text)
{
    out += "<td nowrap>";
    out += HtmlText(text);
    out += "&nbsp;</td>\r\n";
}

void AppendSeparated(std::string& out, const std::string& text, TExportFormat format)
{
    if (format == efCsv) {
        // CsvField looks for the same characters; checking here first lets a plain value go
        // straight into the output without the copy CsvField returns.
        if (HasAnyOf<',', '"', '\r', '\n'>(text)) out += CsvField(text);
        else out += text;
        // Every value, the last of a line too, is followed by its separator, so a record of 1 and
        // x,y becomes 1,"x,y", before its CR LF.
        out += ',';
    } else {
        // Both the wizard's text format and its Excel format take this branch, so both write
        // tab-separated values.
        out += TabField(text);
        out += '\t';
    }
}

// The file's text in pieces of about this many bytes, each handed on in GBK
// as soon as it is full, so that a large export never stands in memory
// whole (twice, in UTF-8 and in GBK). A piece ends at a line's end.
constexpr size_t kPieceSize = size_t(1) << 18;

// What a worksheet of the normal workbook format holds.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxCols = 256;

void RenderPieces(TDataSet* data, const std::vector<TExportColumn>& columns, TExportFormat format,
                  bool withRecords, const std::function<void(const std::string&)>& piece)
{
    std::string out;
    // A whole record line is appended before lineDone looks at the size, so a piece may run past
    // kPieceSize by one line; the extra room spares most reallocations.
    out.reserve(kPieceSize + (size_t(1) << 12));
    // Called only after a complete line, so a piece never ends inside a record, nor inside a UTF-8
    // character that the GBK conversion would have to split.
    auto lineDone = [&] {
        if (out.size() < kPieceSize) return;
        piece(Utf8ToGbk(out));
        out.clear();
    };
    if (format == efHtml) {
        // The page declares GBK, the encoding every piece is converted to.
        out += "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n"
               "<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n<tr>\r\n";
        for (const TExportColumn& c : columns) AppendHtmlCell(out, c.Caption);
        out += "</tr>\r\n";
        // Without records, only the caption row and the closing tags are written.
        if (withRecords)
            ForEachRecord(data, [&] {
                out += "<tr>\r\n";
                for (const TExportColumn& c : columns) AppendHtmlCell(out, FieldText(c));
                out += "</tr>\r\n";
                lineDone();
            });
        out += "</table>\r\n</body>\r\n</html>\r\n";
    } else {
        for (const TExportColumn& c : columns) AppendSeparated(out, c.Caption, format);
        out += "\r\n";
        if (withRecords)
            ForEachRecord(data, [&] {
                for (const TExportColumn& c : columns) AppendSeparated(out, FieldText(c), format);
                out += "\r\n";
                lineDone();
            });
    }
    // Flushes what remains. In the text formats this may be empty when the last record just filled
    // a piece, since nothing follows the last record; WriteFile skips that.
    piece(Utf8ToGbk(out));
}

}  // namespace

void ForEachRecord(TDataSet* data, const std::function<void()>& step)
{
    // Raises before the controls are disabled, so a closed set leaves nothing to give back.
    data->CheckActive();
    const TBookmark mark = data->Bookmark();
    data->DisableControls();
    // The destructor runs both on a normal end and when a step raises. Mark refers to mark, which
    // is declared earlier and so destroyed later. An error while going back is swallowed so that
    // EnableControls is still reached, balancing the DisableControls above.
    struct TRestore {
        TDataSet* Data;
        const TBookmark& Mark;
        ~TRestore()
        {
            try {
                if (Data->Active() && !Mark.empty() && Data->BookmarkValid(Mark)) Data->GotoBookmark(Mark);
            } catch (const Exception&) {
                // The record went away meanwhile; the position stays where the walk ended.
            }
            Data->EnableControls();
        }
    } restore{data, mark};
    for (data->First(); !data->Eof(); data->Next()) step();
}

std::string HtmlText(const std::string& text)
{
    // A value holding none of the four characters is returned as it is; otherwise a<b becomes
    // a&lt;b.
    if (!HasAnyOf<'&', '<', '>', '"'>(text)) return text;
    std::string out;
    // Room for a few entities; more only grows the string.
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string CsvField(const std::string& text)
{
    // For example, say "hi" becomes "say ""hi""": the whole value is quoted and each quote
    // doubled.
    if (!HasAnyOf<',', '"', '\r', '\n'>(text)) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string TabField(const std::string& text)
{
    if (!HasAnyOf<'\t', '\r', '\n'>(text)) return text;
    std::string out;
    // The result is never longer than the text, since each character maps to at most one.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // So a CR LF b TAB c becomes "a b c": the CR is dropped and the LF after it turns into the
        // single blank.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;   // CR LF is one break
        out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

std::string Render(TDataSet* data, const std::vector<TExportColumn>& columns, TExportFormat format, bool withRecords)
{
    std::string bytes;
    // Gathers every piece into one string, so the whole file stands in memory; WriteFile streams
    // the pieces instead.
    RenderPieces(data, columns, format, withRecords, [&](const std::string& piece) { bytes += piece; });
    return bytes;
}

void WriteFile(const std::string& fileName, TDataSet* data, const std::vector<TExportColumn>& columns,
               TExportFormat format, bool withRecords)
{
    // A closed data set says so before any file is touched.
    if (withRecords) data->CheckActive();
    SaveFileWhole(fileName, [&](TStream* stream) {
        RenderPieces(data, columns, format, withRecords, [&](const std::string& piece) {
            // The final piece may be empty (see RenderPieces); nothing is written for it.
            if (!piece.empty()) stream->WriteBuffer(piece.data(), int(piece.size()));
        });
    });
}

std::string WorkbookExtension(TDataSet* data, const std::vector<TExportColumn>& columns, bool withRecords)
{
    // The caption row takes one row of the sheet.
    const int records = withRecords ? (data->CheckActive(), data->RecordCount()) : 0;
    // records comes from the comma operator, which checks that the set is open before counting;
    // without records it is 0.
    if (records > TXlsxWorkbook::MaxRows - 1)
        throw Exception(Format("共 %d 条记录, 超过了Excel文档能容纳的 %d 行, 请先筛选数据再导出.",
                               {records, TXlsxWorkbook::MaxRows - 1}));
    if (columns.size() > size_t(TXlsxWorkbook::MaxCols))
        throw Exception(Format("共 %d 列, 超过了Excel文档能容纳的 %d 列, 请减少要导出的列.",
                               {int(columns.size()), TXlsxWorkbook::MaxCols}));
    // Example: 65535 records in 256 columns still fit the normal format; 65536 records or 257
    // columns choose .xlsx.
    return records > kXlsMaxRows - 1 || columns.size() > size_t(kXlsMaxCols) ? ".xlsx" : ".xls";
}

void WriteWorkbook(const std::string& fileName, TDataSet* data, const std::vector<TExportColumn>& columns,
                   bool withRecords)
{
    // A list too long for the workbook says so before anything is written.
    const bool fitsNormal = WorkbookExtension(data, columns, withRecords) == ".xls";
    // The file's extension decides the format, case ignored; any extension other than .xlsx means
    // the normal one.
    const bool current = SameText(ExtractFileExt(fileName), ".xlsx");
    // A list that needs .xlsx cannot go into a file of the normal format.
    if (!current && !fitsNormal)
        throw Exception(Format("共 %d 条记录, 超过了 .xls 工作簿能容纳的 %d 行, 请存为 .xlsx 工作簿.",
                               {data->RecordCount(), kXlsMaxRows - 1}));
    UiKit::THourGlass wait;
    // A long walk keeps the windows painted (a closed menu goes away) every
    // tenth of a second; input waits until the export is over.
    struct TPainted {
        std::chrono::steady_clock::time_point Last = std::chrono::steady_clock::now();
        bool Ticked = false;
        // Hands on at most once per 100 ms; the destructor ends the busy state only when a
        // Tick(true) was sent.
        void Tick()
        {
            const auto now = std::chrono::steady_clock::now();
            if (now - Last < std::chrono::milliseconds(100)) return;
            Last = now;
            Ticked = true;
            BusyWait::Tick(true);
        }
        ~TPainted()
        {
            if (Ticked) BusyWait::Tick(false);
        }
    } painted;
    // A generic lambda serves both workbook types, with setText hiding that only the normal format
    // takes a style. Captions go to row 0 and records start at row 1.
    auto fill = [&](auto& book, auto setText) {
        for (size_t c = 0; c < columns.size(); ++c) setText(book, 0, int(c), columns[c].Caption);
        if (!withRecords) return;
        int row = 1;
        ForEachRecord(data, [&] {
            for (size_t c = 0; c < columns.size(); ++c) setText(book, row, int(c), FieldText(columns[c]));
            // The clock is read only every 256 rows, keeping the check cheap on long lists.
            if (++row % 256 == 0) painted.Tick();
        });
    };
    if (current) {
        TXlsxWorkbook book;
        fill(book, [](TXlsxWorkbook& b, int r, int c, const std::string& t) { b.SetText(r, c, t); });
        book.SaveToFile(fileName);
        return;
    }
    TXlsWorkbook book;
    TXlsStyle textStyle;
    // The spreadsheet's text number format, so digits stay text as written instead of being read
    // as numbers.
    textStyle.NumberFormat = "@";
    // The style is added once and its index passed with every cell.
    const int style = book.AddStyle(textStyle);
    fill(book, [style](TXlsWorkbook& b, int r, int c, const std::string& t) { b.SetText(r, c, t, style); });
    book.SaveToFile(fileName);
}

std::string ExportToWorkbook(TDataSet* data, const std::vector<TExportColumn>& columns, bool withRecords)
{
    const std::string ext = WorkbookExtension(data, columns, withRecords);
    // The process id and a per-process counter give each export its own scratch name, so an export
    // does not overwrite a workbook still open from an earlier one.
    static std::atomic<int> serial{0};
    const std::string fileName = (std::filesystem::temp_directory_path() /
                                  ("导出-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ext))
                                     .string();
    WriteWorkbook(fileName, data, columns, withRecords);
    // A shell result above 32 means the file was opened; the scratch file is then left for that
    // program.
    if (ShellExecute("Open", fileName, "", ExtractFileDir(fileName), SW_SHOWNORMAL) > 32) return fileName;
    // Nothing on this computer opens a workbook: the export itself went
    // right, so the operator learns where it is and may keep it elsewhere.
    if (MessageDlg(Format("\r\n导出成功, 工作簿已保存在:\r\n%s\r\n\r\n本机没有能打开它的程序, 要另存到别处吗?",
                          {fileName}),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return fileName;
    TSaveDialog dialog(nullptr);
    dialog.Filter = ext == ".xlsx" ? "Microsoft Excel 工作簿 (*.xlsx)|*.xlsx" : "Microsoft Excel 电子表格 (*.xls)|*.xls";
    dialog.DefaultExt = ext.substr(1);
    dialog.FileName = "导出" + ext;
    if (!dialog.Execute()) return fileName;
    // The scratch workbook is copied whole to the chosen file; the scratch file stays where it is.
    TFileStream in(fileName, fmOpenRead);
    SaveFileWhole(dialog.FileName, [&](TStream* out) { out->CopyFrom(&in, 0); });
    return dialog.FileName;
}

std::string ExportToHtmlFile(TDataSet* data, const std::vector<TExportColumn>& columns, bool withRecords,
                             bool countInQuestion)
{
    TSaveDialog dialog(nullptr);
    dialog.Filter = "网页文件(*.htm;*.html)|*.htm;*.html";
    dialog.DefaultExt = "html";
    // When cancelled, nothing is written and the empty name is returned.
    if (!dialog.Execute()) return std::string();
    const std::string fileName = dialog.FileName;
    WriteFile(fileName, data, columns, efHtml, withRecords);
    // A missing data set counts as zero records.
    const std::string question =
        countInQuestion ? "\r\n导出成功, 共 " + std::to_string(data ? data->RecordCount() : 0) +
                              " 条记录,是否现在就打开?    "
                        : std::string("\r\n导出成功,是否现在就打开?    ");
    if (MessageDlg(question, mtConfirmation, mbOKCancel) == mrOk) OpenFile(fileName);
    return fileName;
}

void OpenFile(const std::string& fileName)
{
    ShellExecute("Open", fileName, "", ExtractFileDir(fileName), SW_SHOWNORMAL);
}

}  // namespace DataExporter

// ---- the wizard ---------------------------------------------------------------------------------------

using namespace DataExporter;

namespace {

// Both tables follow TExportFormat and the radio group's items, index for index; FormatChanged
// looks them up by the chosen item.
const char* const kFilters[] = {"文本文件(*.txt)|*.txt", "Microsoft Excel 电子表格 (*.xls)|*.xls",
                                "网页文件(*.htm;*.html)|*.htm;*.html", "CSV文件(*.csv)|*.csv"};
const char* const kExtensions[] = {"txt", "xls", "html", "csv"};

// Moves entry index of one list (texts and attached field indexes) to the end of the other.
void MoveEntry(TListBox* from, std::vector<int>& fromIndexes, TListBox* to, std::vector<int>& toIndexes, int index)
{
    to->Items()->Add(from->Items()->Strings(index));
    // The field index is taken before the entry is erased, keeping each list's texts and its index
    // vector in the same order.
    toIndexes.push_back(fromIndexes[size_t(index)]);
    from->Items()->Delete(index);
    fromIndexes.erase(fromIndexes.begin() + index);
}

}  // namespace

TDataExporterFrm::TDataExporterFrm(TComponent* AOwner, TDataSet* ADataSet) : TaFrm(AOwner), FDataSet(ADataSet)
{
    SetName("DataExporterFrm");
    SetCaption("导出...");
    SetClientSize(460, 330);
    PageControl1 = UiKit::Make<TPageControl>(this, this, 8, 8, 444, 276);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetPageControl(PageControl1);
    TabSheet1->SetCaption("选择数据列");
    TabSheet2 = new TTabSheet(this);
    TabSheet2->SetPageControl(PageControl1);
    TabSheet2->SetCaption("输出");

    UiKit::MakeLabel(this, TabSheet1, "可选项", 8, 6);
    ListBox1 = UiKit::Make<TListBox>(this, TabSheet1, 8, 24, 160, 170);
    UiKit::MakeLabel(this, TabSheet1, "已选项", 236, 6);
    ListBox2 = UiKit::Make<TListBox>(this, TabSheet1, 236, 24, 160, 170);
    AddBtn1 = UiKit::MakeButton(this, TabSheet1, " >", 176, 60, 52);
    RemoveBtn1 = UiKit::MakeButton(this, TabSheet1, "< ", 176, 96, 52);
    upBtn1 = UiKit::MakeButton(this, TabSheet1, "上移", 402, 60, 34);
    downBtn1 = UiKit::MakeButton(this, TabSheet1, "下移", 402, 96, 34);
    // Two lines across the page: sized by hand, as a label sized to its text
    // would run off the page on one line.
    TLabel* hint = UiKit::MakeLabel(
        this, TabSheet1, "请从左边列表框中双击或点击\" >\"按钮选择要导出的数据列,用\"上移\"\"下移\"按钮调整它们的顺序.", 8, 202);
    hint->SetAutoSize(false);
    hint->SetWordWrap(true);
    hint->SetBounds(8, 202, 420, 36);

    RadioGroup1 = UiKit::Make<TRadioGroup>(this, TabSheet2, 8, 8, 420, 130);
    RadioGroup1->SetCaption("输出格式");
    for (const char* item : {"文本文件 (*.txt)", "Microsoft Excel电子表格 (*.xls)", "网页 (*.html)", "CSV文件 (*.csv)"})
        RadioGroup1->Items()->Add(item);
    auto* place = UiKit::Make<TGroupBox>(this, TabSheet2, 8, 146, 420, 70);
    place->SetCaption("输出位置");
    UiKit::MakeLabel(this, place, "文件", 10, 28);
    edtFileName1 = UiKit::Make<TEdit>(this, place, 44, 24, 270, 22);
    Button2 = UiKit::MakeButton(this, place, "浏览...", 322, 22);
    SaveDialog1 = new TSaveDialog(this);

    PriBtn1 = UiKit::MakeButton(this, this, "上一步(&P)", 56, 294);
    NxtBtn1 = UiKit::MakeButton(this, this, "下一步(&N)", 136, 294);
    Button1 = UiKit::MakeButton(this, this, "取消", 216, 294);
    Button1->SetCancel(true);
    Button1->SetModalResult(mrCancel);
    Button6 = UiKit::MakeButton(this, this, "帮助", 296, 294);

    ListBox1->OnClick = [this](TObject*) { UpdateButtons(); };
    ListBox1->OnDblClick = [this](TObject*) { AddBtn1Click(); };
    ListBox2->OnClick = [this](TObject*) { UpdateButtons(); };
    ListBox2->OnDblClick = [this](TObject*) { RemoveBtn1Click(); };
    AddBtn1->OnClick = [this](TObject*) { AddBtn1Click(); };
    RemoveBtn1->OnClick = [this](TObject*) { RemoveBtn1Click(); };
    upBtn1->OnClick = [this](TObject*) { MoveSelected(-1); };
    downBtn1->OnClick = [this](TObject*) { MoveSelected(1); };
    NxtBtn1->OnClick = [this](TObject*) { NxtBtn1Click(); };
    PriBtn1->OnClick = [this](TObject*) { PriBtn1Click(); };
    RadioGroup1->OnClick = [this](TObject*) { FormatChanged(); };
    Button2->OnClick = [this](TObject*) { Button2Click(); };
    Button6->OnClick = [this](TObject*) { ShowHelp(""); };

    // Only fields SortFrm::Offered accepts are listed; FAvailable keeps each field's index in the
    // data set, not its place in the list.
    if (FDataSet)
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            TField* field = FDataSet->Fields()->Fields(i);
            if (!SortFrm::Offered(field)) continue;
            ListBox1->Items()->Add(field->DisplayLabel());
            FAvailable.push_back(i);
        }
    // Nothing is selected yet, so no move button has anything to act on.
    for (TButton* b : {AddBtn1, RemoveBtn1, upBtn1, downBtn1}) b->SetEnabled(false);
    PriBtn1->SetEnabled(false);
    // With the tabs hidden, the pages change only through the previous and next buttons.
    TabSheet2->SetTabVisible(false);
    TabSheet1->SetTabVisible(false);
    PageControl1->SetActivePage(TabSheet1);
}

void TDataExporterFrm::UpdateButtons()
{
    AddBtn1->SetEnabled(ListBox1->ItemIndex() >= 0);
    const bool chosen = ListBox2->ItemIndex() >= 0;
    RemoveBtn1->SetEnabled(chosen);
    upBtn1->SetEnabled(chosen);
    downBtn1->SetEnabled(chosen);
}

void TDataExporterFrm::AddBtn1Click(bool AFromControl)
{
    const int index = ListBox1->ItemIndex();
    if (index < 0) return;
    MoveEntry(ListBox1, FAvailable, ListBox2, FChosen, index);
    const int count = ListBox1->Count();
    AddBtn1->SetEnabled(count > 0);
    // The selection stays at the same place, or moves to the new last entry: taking entry 2 of 3
    // leaves 2 entries and selects entry 1.
    if (count > 0) ListBox1->SetItemIndex(std::min(index, count - 1));
    // SetSelectedFields passes false, so restoring a choice moves no focus.
    if (AFromControl && ListBox1->CanFocus()) ListBox1->SetFocus();
}

void TDataExporterFrm::RemoveBtn1Click(bool AFromControl)
{
    const int index = ListBox2->ItemIndex();
    if (index < 0) return;
    // A removed entry goes to the end of the available list, not back to its old place.
    MoveEntry(ListBox2, FChosen, ListBox1, FAvailable, index);
    const int count = ListBox2->Count();
    for (TButton* b : {RemoveBtn1, upBtn1, downBtn1}) b->SetEnabled(count > 0);
    if (count > 0) ListBox2->SetItemIndex(std::min(index, count - 1));
    if (AFromControl && ListBox2->CanFocus()) ListBox2->SetFocus();
}

void TDataExporterFrm::MoveSelected(int ADelta)
{
    const int index = ListBox2->ItemIndex();
    const int target = index + ADelta;
    if (index < 0 || target < 0 || target >= ListBox2->Count()) return;
    ListBox2->Items()->Move(index, target);
    // MoveSelected is called only with 1 or -1, so the list's move is a swap of neighbours;
    // FChosen is swapped the same way to stay parallel.
    std::swap(FChosen[size_t(index)], FChosen[size_t(target)]);
    ListBox2->SetItemIndex(target);
}

void TDataExporterFrm::NxtBtn1Click()
{
    const int page = PageControl1->ActivePageIndex();
    // On the last page the button finishes: setting the modal result closes the form, and
    // CloseQuery is asked first.
    if (page >= PageControl1->PageCount() - 1) {
        SetModalResult(mrOk);
        return;
    }
    PageControl1->SetActivePageIndex(page + 1);
    PriBtn1->SetEnabled(true);
    // On reaching the last page, the button's caption turns to OK.
    if (page + 1 == PageControl1->PageCount() - 1) NxtBtn1->SetCaption("确定(&N)");
}

void TDataExporterFrm::PriBtn1Click()
{
    const int page = PageControl1->ActivePageIndex();
    if (page <= 0) return;
    PageControl1->SetActivePageIndex(page - 1);
    NxtBtn1->SetCaption("下一步(&N)");
    NxtBtn1->SetModalResult(mrNone);
    PriBtn1->SetEnabled(page - 1 > 0);
}

void TDataExporterFrm::FormatChanged()
{
    const int format = RadioGroup1->ItemIndex();
    // An index outside the tables, such as -1 with no item chosen, changes nothing.
    if (format < 0 || format > efCsv) return;
    SaveDialog1->Filter = kFilters[format];
    SaveDialog1->DefaultExt = kExtensions[format];
    // An entered file name follows the chosen format: report.txt becomes report.csv when CSV is
    // chosen.
    if (!edtFileName1->GetText().empty())
        edtFileName1->SetText(ChangeFileExt(edtFileName1->GetText(), std::string(".") + kExtensions[format]));
}

void TDataExporterFrm::Button2Click()
{
    if (SaveDialog1->Execute()) edtFileName1->SetText(SaveDialog1->FileName);
}

std::string TDataExporterFrm::SelectedFields() const
{
    return ListBox2->Items()->Text();
}

void TDataExporterFrm::SetSelectedFields(const std::string& AValue)
{
    TStringList lines;
    lines.SetText(AValue);
    // Labels not found in the available list are skipped; each one found is selected and moved as
    // the add button would move it, so the chosen order follows the text.
    for (int i = 0; i < lines.Count(); ++i) {
        const int index = ListBox1->Items()->IndexOf(lines.Strings(i));
        if (index < 0) continue;
        ListBox1->SetItemIndex(index);
        AddBtn1Click(false);
    }
}

bool TDataExporterFrm::CloseQuery()
{
    if (!TaFrm::CloseQuery()) return false;
    // Cancelling closes without any check.
    if (ModalResult() != mrOk) return true;
    if (FChosen.empty()) {
        ShowMessage("没有选择任何要导出的列,请返回上一步并选择.");
        // Returning false keeps the wizard open.
        return false;
    }
    const int format = RadioGroup1->ItemIndex();
    if (format < 0) {
        ShowMessage("必须指定要导出的格式.");
        return false;
    }
    const std::string fileName = Trim(edtFileName1->GetText());
    if (fileName.empty()) {
        ShowMessage("必须指定要导出的文件位置.");
        if (edtFileName1->CanFocus()) edtFileName1->SetFocus();
        return false;
    }
    if (FileExists(fileName) &&
        MessageDlg("\r\n该文件已经存在,是否继续执行并覆盖文件?", mtWarning, mbYesNo) != mrYes)
        return false;
    std::vector<TExportColumn> columns;
    for (size_t i = 0; i < FChosen.size(); ++i)
        columns.push_back({ListBox2->Items()->Strings(int(i)), FDataSet->Fields()->Fields(FChosen[i])});
    // The format is the radio item's index, in TExportFormat's order, so the Excel item writes tab
    // text; records are always included here.
    WriteFile(fileName, FDataSet, columns, TExportFormat(format));
    if (MessageDlg("\r\n数据导出成功,共 " + std::to_string(FDataSet->RecordCount()) + "条记录,是否现在就打开?    ",
                   mtConfirmation, mbOKCancel) == mrOk)
        OpenFile(fileName);
    return true;
}
