#include "frxExportXLS.h"

#include "DateUtils.h"
#include "Dialogs.h"
#include "StdCtrls.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "Streams.h"
#include "HostServices.h"
#include "SysUtils.h"
#include "StringLists.h"
#include "TypInfo.h"
#include "XlsWorkbook.h"
#include "frxExportMatrix.h"
#include "frxProgress.h"
#include "frxRes.h"
#include "frxrcExports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {
using Props = std::vector<TPropInfo>;
void DefineXLSExport(Props& p)
{
    using E = TfrxXLSExport;
    p.push_back(PublishBool<E>("ExportStyles", &E::ExportStyles, &E::ExportStyles, true));
    p.push_back(PublishBool<E>("ExportPictures", &E::ExportPictures, &E::ExportPictures, true));
    p.push_back(PublishString<E>("FileName", &E::FileName, &E::FileName));
    p.push_back(PublishBool<E>("MergeCells", &E::MergeCells, &E::MergeCells, true));
    p.push_back(PublishBool<E>("OpenExcelAfterExport", &E::OpenExcelAfterExport, &E::OpenExcelAfterExport, false));
    p.push_back(PublishBool<E>("ShowProgress", &E::ShowProgress, &E::ShowProgress));
    p.push_back(PublishBool<E>("Wysiwyg", &E::Wysiwyg, &E::Wysiwyg, true));
    p.push_back(PublishBool<E>("ShowDialog", &TfrxCustomExportFilter::ShowDialog,
                               &TfrxCustomExportFilter::ShowDialog, true));
}

TXlsHAlign HAlignOf(TfrxHAlign a)
{
    switch (a) {
    case frxClass::haRight: return xhRight;
    case frxClass::haCenter: return xhCenter;
    case frxClass::haBlock: return xhJustify;
    default: return xhLeft;
    }
}

TXlsVAlign VAlignOf(TfrxVAlign a)
{
    switch (a) {
    case frxClass::vaBottom: return xvBottom;
    case frxClass::vaCenter: return xvCenter;
    default: return xvTop;
    }
}

// The cell text: no CR, no character 1, no trailing line feeds.
std::string CellText(const std::string& s)
{
    std::string r;
    for (char c : s)
        if (c != '\r' && c != '\1') r += c;
    while (!r.empty() && r.back() == '\n') r.pop_back();
    return r;
}

// ---- numbers and dates as values ---------------------------------------------------------

// Characters a workbook format shows as themselves; any other literal is quoted.
bool PlainInFormat(char c) { return c == ' ' || c == '-' || c == ':' || c == '(' || c == ')' || c == '+'; }

void AppendLiteral(std::string& out, const std::string& text)
{
    std::string quoted;
    auto flush = [&] {
        if (!quoted.empty()) out += '"' + quoted + '"';
        quoted.clear();
    };
    for (char c : text) {
        if (PlainInFormat(c)) {
            flush();
            out += c;
        } else if (c == '"') {
            flush();
            out += "\\\"";
        } else {
            quoted += c;
        }
    }
    flush();
}

// The workbook format of a number format the memo formats with: a picture
// ("#,##0.00") keeps its digits, separators and exponent, its other
// characters become literals; a C-style one ("%2.2f", "%n") becomes the
// picture of the same text. False for what a picture cannot show as the
// memo shows it: a percent sign (a workbook would scale the value), "%d"
// (it takes no fractional value, so such a memo shows the bare value).
bool NumberCellFormat(const std::string& f, std::string& out)
{
    out.clear();
    if (f.empty() || (f[0] == '#' && f.find('%') != std::string::npos)) return false;
    if (f[0] == '#') {
        for (size_t i = 0; i < f.size(); ++i) {
            const char c = f[i];
            if (c == '#' || c == '0' || c == '.' || c == ',' || c == ';') {
                out += c;
            } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
                out += c;
                out += f[++i];
            } else if (c == '\'' || c == '"') {
                const size_t end = f.find(c, i + 1);
                const size_t stop = end == std::string::npos ? f.size() : end;
                AppendLiteral(out, f.substr(i + 1, stop - i - 1));
                i = stop;
            } else {
                AppendLiteral(out, std::string(1, c));
            }
        }
        return true;
    }
    // One C-style specifier, with literal text around it.
    const size_t at = f.find('%');
    if (at == std::string::npos || f.find('%', at + 1) != std::string::npos) return false;
    size_t i = at + 1;
    while (i < f.size() && (f[i] == '-' || std::isdigit(static_cast<unsigned char>(f[i])))) ++i;
    int precision = -1;
    if (i < f.size() && f[i] == '.') {
        precision = 0;
        while (++i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
            precision = std::min(precision * 10 + (f[i] - '0'), 30);
    }
    if (i >= f.size()) return false;
    const char type = char(std::tolower(static_cast<unsigned char>(f[i])));
    std::string picture;
    if (type == 'f' || type == 'n') {
        const int decimals = precision < 0 ? 2 : precision;
        picture = type == 'n' ? "#,##0" : "0";
        if (decimals > 0) picture += '.' + std::string(size_t(decimals), '0');
    } else {
        return false;
    }
    AppendLiteral(out, f.substr(0, at));
    out += picture;
    AppendLiteral(out, f.substr(i + 1));
    return true;
}

// A part of a date format: a number ('y' year, 'm' month, 'd' day, 'h' hour,
// 'n' minute, 's' second, 'z' milliseconds) with its count of letters, or
// literal text ('L').
struct TDatePart {
    char Kind;
    int Count;
    std::string Text;
};

// The parts of a date format as the formatter reads it (its short and long
// formats expanded); false for what has no numbers only (names of months
// and days, eras, morning and afternoon marks, two-digit years).
bool DateParts(const std::string& fmt, const TFormatSettings& fs, bool withTime, int level,
               std::vector<TDatePart>& out)
{
    if (level > 2) return false;
    const std::string f = fmt.empty() ? std::string("c") : fmt;
    char last = 0;
    size_t i = 0;
    auto literal = [&](const std::string& t) {
        if (!out.empty() && out.back().Kind == 'L') out.back().Text += t;
        else out.push_back({'L', 0, t});
    };
    auto count = [&](char token) {
        int c = 1;
        while (i < f.size() && std::toupper(static_cast<unsigned char>(f[i])) == token) ++c, ++i;
        return c;
    };
    while (i < f.size()) {
        const char starter = f[i++];
        char token = char(std::toupper(static_cast<unsigned char>(starter)));
        if (token >= 'A' && token <= 'Z') {
            if (token == 'M' && last == 'H') token = 'N';
            last = token;
        }
        switch (token) {
        case 'Y': {
            const int c = count('Y');
            if (c <= 2) return false;
            out.push_back({'y', 4, {}});
            break;
        }
        case 'M': {
            const int c = count('M');
            if (c > 2) return false;
            out.push_back({'m', c, {}});
            break;
        }
        case 'N': case 'H': case 'S': {
            const int c = count(token == 'N' && starter != 'n' && starter != 'N' ? 'M' : token);
            out.push_back({char(std::tolower(static_cast<unsigned char>(token))), std::min(c, 2), {}});
            break;
        }
        case 'Z': {
            if (count('Z') < 2) return false;
            out.push_back({'z', 3, {}});
            break;
        }
        case 'D': {
            const int c = count('D');
            if (c <= 2) out.push_back({'d', c, {}});
            else if (c == 5) { if (!DateParts(fs.ShortDateFormat, fs, withTime, level + 1, out)) return false; }
            else if (c >= 6) { if (!DateParts(fs.LongDateFormat, fs, withTime, level + 1, out)) return false; }
            else return false;
            break;
        }
        case 'T': {
            const int c = count('T');
            if (!DateParts(c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, fs, withTime, level + 1, out)) return false;
            break;
        }
        case 'C':
            count('C');
            if (!DateParts(fs.ShortDateFormat, fs, withTime, level + 1, out)) return false;
            if (withTime) {
                literal(" ");
                if (!DateParts(fs.LongTimeFormat, fs, withTime, level + 1, out)) return false;
            }
            break;
        case 'A': case 'E': case 'G':
            return false;
        case '/':
            if (fs.DateSeparator) literal(std::string(1, fs.DateSeparator));
            break;
        case ':':
            if (fs.TimeSeparator) literal(std::string(1, fs.TimeSeparator));
            break;
        case '\'': case '"': {
            size_t end = f.find(starter, i);
            if (end == std::string::npos) end = f.size();
            literal(f.substr(i, end - i));
            i = end < f.size() ? end + 1 : f.size();
            break;
        }
        default:
            literal(std::string(1, starter));
            break;
        }
    }
    return true;
}

// The date a text shows under the parts, read back; false when it does not
// follow them or names no whole date (a time alone is a time of no day).
bool ReadDate(const std::string& text, const std::vector<TDatePart>& parts, TDateTime& value)
{
    int v[7] = {-1, -1, -1, 0, 0, 0, 0};   // y m d h n s z
    const std::string kinds = "ymdhnsz";
    size_t at = 0;
    for (const TDatePart& p : parts) {
        if (p.Kind == 'L') {
            if (text.compare(at, p.Text.size(), p.Text) != 0) return false;
            at += p.Text.size();
            continue;
        }
        const size_t most = p.Kind == 'y' ? 4 : p.Kind == 'z' ? 3 : 2;
        size_t n = 0;
        int number = 0;
        while (n < most && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            number = number * 10 + (text[at++] - '0'), ++n;
        if (n == 0) return false;
        v[kinds.find(p.Kind)] = number;
    }
    if (at != text.size()) return false;
    const bool anyDate = v[0] >= 0 || v[1] >= 0 || v[2] >= 0;
    if (anyDate && (v[0] < 0 || v[1] < 0 || v[2] < 0)) return false;
    TDateTime date = 0, time = 0;
    if (anyDate && !TryEncodeDate(v[0], v[1], v[2], date)) return false;
    if (!TryEncodeTime(v[3], v[4], v[5], v[6], time)) return false;
    value = date >= 0 ? date + time : date - time;
    return true;
}

// The workbook format of the parts; false when a workbook would read a
// minute as a month (a minute with no hour before it nor second after it)
// or milliseconds not after a point.
bool DateCellFormat(const std::vector<TDatePart>& parts, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        const TDatePart& p = parts[i];
        auto neighbour = [&](int step) -> char {
            for (size_t j = i + step; j < parts.size(); j += step)
                if (parts[j].Kind != 'L') return parts[j].Kind;
            return 0;
        };
        switch (p.Kind) {
        case 'L':
            if (i + 1 < parts.size() && parts[i + 1].Kind == 'z') {
                if (p.Text.empty() || p.Text.back() != '.') return false;
                AppendLiteral(out, p.Text.substr(0, p.Text.size() - 1));
                out += '.';
            } else {
                AppendLiteral(out, p.Text);
            }
            break;
        case 'y': out += "yyyy"; break;
        case 'z': out += "000"; break;
        case 'n':
            if (neighbour(-1) != 'h' && neighbour(1) != 's') return false;
            out += std::string(size_t(p.Count), 'm');
            break;
        default: out += std::string(size_t(p.Count), p.Kind); break;
        }
    }
    return true;
}

// The value a memo with a number or date format shows, and the workbook
// format that shows it with the same text: the memo's whole text must be
// exactly what its format makes of the value. Any other memo stays text.
bool TypedValue(const TfrxIEMObject& o, double& value, std::string& cellFormat)
{
    if (o.FormatKind != fkNumeric && o.FormatKind != fkDateTime) return false;
    std::string text = o.FullText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty() || text.find_first_of("\r\n") != std::string::npos) return false;
    TfrxFormat format;
    format.Kind = o.FormatKind;
    format.FormatStr = o.FormatStr;
    format.DecimalSeparator = o.DecimalSeparator;
    if (o.FormatKind == fkNumeric) {
        // A separator of its own the workbook would not show.
        if (!o.DecimalSeparator.empty() && o.DecimalSeparator != std::string(1, FormatSettings.DecimalSeparator))
            return false;
        if (!NumberCellFormat(o.FormatStr, cellFormat)) return false;
        // A C-style width pads with blanks a picture would not show.
        if (o.FormatStr[0] != '#' &&
            std::count(text.begin(), text.end(), ' ') != std::count(o.FormatStr.begin(), o.FormatStr.end(), ' '))
            return false;
        std::string number;
        for (char c : text)
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == 'E' || c == 'e' || c == '+')
                number += c;
            else if (c == FormatSettings.DecimalSeparator)
                number += '.';
        char* end = nullptr;
        value = std::strtod(number.c_str(), &end);
        if (number.empty() || *end || !std::isfinite(value)) return false;
        return TfrxCustomMemoView::FormatValue(Variant(value), &format) == text;
    }
    for (bool withTime : {true, false}) {
        std::vector<TDatePart> parts;
        if (!DateParts(o.FormatStr, FormatSettings, withTime, 0, parts)) return false;
        TDateTime dt = 0;
        if (ReadDate(text, parts, dt) && TfrxCustomMemoView::FormatValue(Variant(dt), &format) == text)
            return DateCellFormat(parts, cellFormat) && (value = dt, true);
    }
    return false;
}
}  // namespace

QZ_CLASS_IMPL_PROPS(TfrxXLSExport, TfrxCustomExportFilter, DefineXLSExport)
QZ_CLASS_IMPL(TfrxXLSExportDialog, TfrxExportDialog)

TfrxXLSExport::TfrxXLSExport(TComponent* owner) : TfrxCustomExportFilter(owner) { frxrcExports::Initialize(); }
TfrxXLSExport::~TfrxXLSExport() = default;

std::string TfrxXLSExport::GetDescription() { return frxRes::Resources().Get("XlsOLEexport"); }

bool TfrxXLSExport::Start()
{
    if (FileName.empty()) return false;
    FFirstPage = true;
    FMatrix = std::make_unique<TfrxIEMatrix>();
    FMatrix->ShowProgress = ShowProgress;
    FMatrix->MaxCellHeight = 535.79;
    FMatrix->Tolerance = Wysiwyg ? 0.5 : 10;
    FMatrix->RotatedAsImage = true;
    FMatrix->StripTags = true;
    return true;
}

void TfrxXLSExport::StartPage(TfrxReportPage* page, int index)
{
    if (!FFirstPage) return;
    FFirstPage = false;
    FLeftMargin = page->LeftMargin;
    FTopMargin = page->TopMargin;
    FRightMargin = page->RightMargin;
    FBottomMargin = page->BottomMargin;
    FOrientation = page->Orientation();
}

void TfrxXLSExport::ExportObject(TfrxComponent* obj)
{
    frxExportMatrix::AddFilteredObject(FMatrix.get(), obj, ExportPictures);
}

void TfrxXLSExport::FinishPage(TfrxReportPage* page, int index)
{
    frxExportMatrix::AddReportPage(FMatrix.get(), page);
}

namespace {

// A picture's bytes as a JPEG file at the best quality.
std::string JpegBytes(TBitmap* bmp)
{
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(100);
    jpeg.Assign(bmp);
    TMemoryStream ms;
    jpeg.SaveToStream(&ms);
    return std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
}

}  // namespace

std::unique_ptr<TXlsWorkbook> TfrxXLSExport::BuildWorkbook()
{
    auto wb = std::make_unique<TXlsWorkbook>();
    TfrxIEMatrix& m = *FMatrix;
    m.Prepare();
    // Margins are millimetres on the page; the workbook keeps inches.
    wb->Landscape = FOrientation == frxEnums::poLandscape;
    wb->LeftMargin = FLeftMargin / 25.4;
    wb->RightMargin = FRightMargin / 25.4;
    wb->TopMargin = FTopMargin / 25.4;
    wb->BottomMargin = FBottomMargin / 25.4;
    const int R = m.RowCount(), C = m.ColCount();
    if (R > 65537 || C > 257)
        throw Exception("报表需要 " + IntToStr(R - 1) + " 行 " + IntToStr(C - 1) +
                        " 列，一张工作表最多只有 65536 行 256 列");
    TfrxStepProgress progress(ShowProgress);
    progress.Start(R - 1, "ProgressRows");
    int page = 0;
    for (int r = 1; r < R; ++r) {
        progress.Step();
        wb->SetRowHeight(r - 1, (m.GetYPos(r) - m.GetYPos(r - 1)) / 1.31);
        // The break goes above the first row of the next page (matrix row r).
        // The last page's end needs no break.
        if (page < m.PagesCount() - 1 && m.GetPageBreak(page) <= m.GetYPos(r)) {
            if (r < 65536) wb->AddPageBreak(r);
            ++page;
        }
    }
    progress.Start(C - 1, "ProgressColumns");
    for (int c = 1; c < C; ++c) {
        progress.Step();
        wb->SetColumnWidth(c - 1, (m.GetXPos(c) - m.GetXPos(c - 1)) / 8);
    }
    progress.Start(m.StylesCount() - 1, "ProgressStyles");
    std::vector<int> cellStyle(size_t(m.StylesCount()));
    std::vector<TXlsStyle> workbookStyle(size_t(m.StylesCount()));
    for (int n = 0; n < m.StylesCount(); ++n) {
        progress.Step();
        TfrxIEMStyle* s = m.GetStyleById(n);
        TXlsStyle x;
        x.Font.Name = s->Font->Name();
        x.Font.Size = s->Font->Size();
        x.Font.Bold = s->Font->Style() & TfrxFont::Bold;
        x.Font.Italic = s->Font->Style() & TfrxFont::Italic;
        x.Font.Underline = s->Font->Style() & TfrxFont::Underline;
        x.Font.Color = s->Font->Color();
        x.Fill = s->Color;
        x.HAlign = HAlignOf(s->HAlign);
        x.VAlign = VAlignOf(s->VAlign);
        x.Wrap = true;
        if (s->FrameTyp.Contains(ftLeft)) x.Borders |= xbLeft;
        if (s->FrameTyp.Contains(ftRight)) x.Borders |= xbRight;
        if (s->FrameTyp.Contains(ftTop)) x.Borders |= xbTop;
        if (s->FrameTyp.Contains(ftBottom)) x.Borders |= xbBottom;
        x.BorderColor = s->FrameColor == clNone ? clBlack : s->FrameColor;
        cellStyle[size_t(n)] = wb->AddStyle(x, "S" + IntToStr(n));
        workbookStyle[size_t(n)] = x;
    }
    TXlsStyle plain;
    plain.Wrap = true;
    const int plainStyle = wb->AddStyle(plain);
    // The styles of numbers and dates: a cell's style with the value's format.
    std::map<std::pair<int, std::string>, int> typedStyles;
    auto typedStyle = [&](int matrixStyle, const std::string& format) {
        const auto key = std::make_pair(matrixStyle, format);
        auto it = typedStyles.find(key);
        if (it != typedStyles.end()) return it->second;
        TXlsStyle x = matrixStyle >= 0 ? workbookStyle[size_t(matrixStyle)] : plain;
        x.NumberFormat = format;
        return typedStyles[key] = wb->AddStyle(x);
    };
    progress.Start(R, "ProgressObjects");
    for (int r = 1; r <= R; ++r) {
        progress.Step();
        for (int t = 1; t <= C; ++t) {
            const int index = m.Cell(t - 1, r - 1);
            TfrxIEMObject* o = m.GetObjectById(index);
            if (!o || o->ExportMark != 0) continue;
            o->ExportMark = 1;
            int col, row, cs, rs;
            m.GetObjectPos(index, col, row, cs, rs);
            if (r - 1 > 65535 || t - 1 > 255) continue;
            const int lastRow = std::min(r - 1 + rs - 1, 65535), lastCol = std::min(t - 1 + cs - 1, 255);
            if (!o->IsText) {
                // A picture lies over the cells of its object, so it takes the
                // object's place and size.
                if (ExportPictures && o->Image && !o->Image->Empty())
                    wb->AddPicture(r - 1, t - 1, lastRow, lastCol, JpegBytes(o->Image.get()), xpJPEG);
                continue;
            }
            const int style = ExportStyles && o->StyleIndex >= 0 ? cellStyle[size_t(o->StyleIndex)] : plainStyle;
            const std::string text = CellText(o->Memo->Text());
            double value = 0;
            std::string format;
            if (!text.empty() && TypedValue(*o, value, format))
                wb->SetNumber(r - 1, t - 1, value,
                              typedStyle(ExportStyles && o->StyleIndex >= 0 ? o->StyleIndex : -1, format));
            else if (!text.empty())
                wb->SetText(r - 1, t - 1, text, style);
            else if (ExportStyles)
                wb->SetBlank(r - 1, t - 1, style);
            if (ExportStyles)
                for (int y = r - 1; y <= lastRow; ++y)
                    for (int x = t - 1; x <= lastCol; ++x)
                        if (y != r - 1 || x != t - 1) wb->SetBlank(y, x, style);
            if (MergeCells && (cs > 1 || rs > 1)) wb->MergeCells(r - 1, t - 1, lastRow, lastCol);
        }
    }
    return wb;
}

void TfrxXLSExport::Finish()
{
    if (!FMatrix) return;
    std::unique_ptr<TXlsWorkbook> wb;
    try {
        wb = BuildWorkbook();
    } catch (const EAbort&) {
        // Cancelled in the progress window: nothing is written, an existing
        // file stays as it was, and the export reports it did not finish.
        FMatrix.reset();
        if (Report) Report->SetTerminated(true);
        return;
    } catch (...) {
        FMatrix.reset();
        throw;
    }
    FMatrix.reset();
    wb->SaveToFile(FileName);
    if (OpenExcelAfterExport) ShellExecute("open", FileName, "", "", 1);
}

TfrxXLSExportDialog::TfrxXLSExportDialog(TComponent* owner) : TfrxExportDialog(owner, "OkB", "CancelB")
{
    SetName("frxXLSExportDialog");
    GroupQuality = AddOptionsGroup("GroupQuality", 64, 22);
    MergeCB = AddCheckBox(GroupQuality, "MergeCB", 12, 20);
    WCB = AddCheckBox(GroupQuality, "WCB", 136, 20);
    StylesCB = AddCheckBox(GroupQuality, "StylesCB", 12, 40);
    PicturesCB = AddCheckBox(GroupQuality, "PicturesCB", 136, 40);
    for (TCheckBox* c : {MergeCB, WCB, StylesCB, PicturesCB}) c->SetWidth(116);
    OpenExcelCB = AddCheckBox(this, "OpenExcelCB", 20, OptionsBottom());
    SaveDialog1->DefaultExt = "xls";
    Localize();
}

int TfrxXLSExport::ShowModal()
{
    TfrxXLSExportDialog dlg(nullptr);
    dlg.StylesCB->SetChecked(ExportStyles);
    dlg.PicturesCB->SetChecked(ExportPictures);
    dlg.MergeCB->SetChecked(MergeCells);
    dlg.WCB->SetChecked(Wysiwyg);
    dlg.OpenExcelCB->SetChecked(OpenExcelAfterExport);
    return dlg.Run(this, FileName, [&] {
        MergeCells = dlg.MergeCB->Checked();
        ExportPictures = dlg.PicturesCB->Checked();
        ExportStyles = dlg.StylesCB->Checked();
        Wysiwyg = dlg.WCB->Checked();
        OpenExcelAfterExport = dlg.OpenExcelCB->Checked();
    });
}
