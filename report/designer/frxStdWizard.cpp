/*
 * Builds new reports from the operator's choices through four wizards: two start an empty page and
 * two open a step-by-step form, each for normal or dot-matrix output. All four share one path:
 * ReadyToReplace lets the operator store pending changes first, ReportOf finds the target report,
 * and RebuildInDesigner wraps the build in a designer Lock and a ReloadReport. The form gathers a
 * data set, fields, groups, orientation, layout and style into a TWizardChoice, and BuildReport
 * turns that into bands and memos, sizing the columns with ColumnWidths. Initialize draws the two
 * icons and registers the wizards; Finalize unregisters them before it frees the icons.
 */
#include "frxStdWizard.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "HostServices.h"
#include "ScrollBox.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "Streams.h"
#include "frxCtrls.h"
#include "frxCustomDesigner.h"
#include "frxDMPClass.h"
#include "frxDesgn.h"
#include "frxDesgnForm.h"
#include "frxDsgnIntf.h"
#include "frxEditPage.h"
#include "frxRes.h"
#include "frxSyntaxMemo.h"
#include "frxUtils.h"

#include <algorithm>

QZ_CLASS_IMPL(TfrxStdWizard, TfrxCustomWizard)
QZ_CLASS_IMPL(TfrxDotMatrixWizard, TfrxCustomWizard)
QZ_CLASS_IMPL(TfrxStdEmptyWizard, TfrxCustomWizard)
QZ_CLASS_IMPL(TfrxDMPEmptyWizard, TfrxCustomWizard)
QZ_CLASS_IMPL(TfrxStdWizardForm, TForm)

using frxCtrls::MakeControl;

namespace frxStdWizard {

// A small layout of the program's own that shows what each style set looks like.
// Both texts begin with the byte-order mark that tells the reader they are UTF-8.
const char* const SampleReportText =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage>"
    "<TfrxMemoView Width=\"439.65337\" Height=\"26\" HAlign=\"haCenter\" Memo.Text=\"学员名单\" Style=\"Title\" "
    "VAlign=\"vaCenter\"/>"
    "<TfrxMemoView Top=\"36\" Width=\"253\" Height=\"20\" Style=\"Header line\"/>"
    "<TfrxMemoView Top=\"36\" Width=\"126.96846\" Height=\"20\" Memo.Text=\"姓名\" Style=\"Header\"/>"
    "<TfrxMemoView Left=\"137.74799\" Top=\"36\" Width=\"126.2047\" Height=\"20\" Memo.Text=\"班别\" "
    "Style=\"Header\"/>"
    "<TfrxMemoView Top=\"60.47248\" Width=\"264.5671\" Height=\"26.45671\" Memo.Text=\"C1 手动挡\" "
    "Style=\"Group header\" VAlign=\"vaCenter\"/>"
    "<TfrxMemoView Top=\"92\" Width=\"126.96846\" Height=\"20\" Memo.Text=\"张伟\" Style=\"Data\"/>"
    "<TfrxMemoView Left=\"137.74799\" Top=\"92\" Width=\"126.2047\" Height=\"20\" Memo.Text=\"周末班\" "
    "Style=\"Data\"/>"
    "<TfrxMemoView Top=\"112\" Width=\"126.96846\" Height=\"20\" Memo.Text=\"李娜\" Style=\"Data\"/>"
    "<TfrxMemoView Left=\"137.74799\" Top=\"112\" Width=\"126.2047\" Height=\"20\" Memo.Text=\"普通班\" "
    "Style=\"Data\"/>"
    "<TfrxMemoView Top=\"132\" Width=\"126.96846\" Height=\"20\" Memo.Text=\"王强\" Style=\"Data\"/>"
    "<TfrxMemoView Left=\"137.74799\" Top=\"132\" Width=\"126.2047\" Height=\"20\" Memo.Text=\"快速班\" "
    "Style=\"Data\"/>"
    "<TfrxMemoView Top=\"157.98423\" Width=\"264.47248\" Height=\"18\" Memo.Text=\"人数: 3\" "
    "Style=\"Group footer\"/>"
    "</TfrxReportPage></TfrxReport>";

// Four style sets; colours as stored (536870911: no colour), Font.Style 1
// bold, Frame.Typ 4 a line on top, 8 a line below.
const char* const StyleSheetText =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><stylesheet>"
    "<style Name=\"Hengyue\">"
    "<item Name=\"Title\" Color=\"8388608\" Font.Color=\"16777215\" Font.Height=\"-16\" Font.Style=\"1\"/>"
    "<item Name=\"Header\" Color=\"536870911\" Font.Color=\"128\" Font.Style=\"1\"/>"
    "<item Name=\"Group header\" Color=\"15790320\" Font.Style=\"1\"/>"
    "<item Name=\"Data\" Color=\"536870911\"/>"
    "<item Name=\"Group footer\" Color=\"536870911\" Font.Style=\"1\"/>"
    "<item Name=\"Header line\" Color=\"536870911\" Frame.Typ=\"8\" Frame.Width=\"2\"/>"
    "</style>"
    "<style Name=\"Standard\">"
    "<item Name=\"Title\" Color=\"536870911\" Font.Height=\"-16\" Font.Style=\"1\"/>"
    "<item Name=\"Header\" Color=\"536870911\" Font.Style=\"1\"/>"
    "<item Name=\"Group header\" Color=\"536870911\" Frame.Typ=\"8\"/>"
    "<item Name=\"Data\" Color=\"536870911\"/>"
    "<item Name=\"Group footer\" Color=\"536870911\" Frame.Typ=\"4\"/>"
    "<item Name=\"Header line\" Color=\"536870911\" Frame.Typ=\"8\" Frame.Width=\"2\"/>"
    "</style>"
    "<style Name=\"Soft gray\">"
    "<item Name=\"Title\" Color=\"14211288\" Font.Height=\"-16\" Font.Style=\"1\"/>"
    "<item Name=\"Header\" Color=\"15790320\" Font.Style=\"1\"/>"
    "<item Name=\"Group header\" Color=\"15790320\" Font.Style=\"1\"/>"
    "<item Name=\"Data\" Color=\"536870911\" Font.Style=\"0\"/>"
    "<item Name=\"Group footer\" Color=\"536870911\" Frame.Typ=\"4\"/>"
    "<item Name=\"Header line\" Color=\"536870911\" Frame.Width=\"2\"/>"
    "</style>"
    "<style Name=\"Corporate\">"
    "<item Name=\"Title\" Color=\"0\" Font.Color=\"16777215\" Font.Height=\"-16\" Font.Style=\"1\"/>"
    "<item Name=\"Header\" Color=\"0\" Font.Color=\"16777215\" Font.Style=\"1\"/>"
    "<item Name=\"Group header\" Color=\"52479\" Font.Style=\"1\"/>"
    "<item Name=\"Data\" Color=\"536870911\"/>"
    "<item Name=\"Group footer\" Color=\"536870911\" Font.Style=\"1\"/>"
    "<item Name=\"Header line\" Color=\"536870911\" Frame.Width=\"2\"/>"
    "</style>"
    "</stylesheet>";

namespace {

// These are band and text heights in report units. RowHeight is the height of one data row and
// also the gap between a caption and its value in the columnar layout.
constexpr double BandHeight = 26.45671;
constexpr double TextHeight = 22.67718;
constexpr double RowHeight = 18.89765;

// The icons are handed to the wizard registry as raw pointers and stay alive from Initialize until
// Finalize.
std::unique_ptr<TBitmap> GWizardBitmap, GEmptyWizardBitmap;

// A sheet of paper on a transparent ground; with rows, the lines of a table.
std::unique_ptr<TBitmap> DrawPicture(bool rows)
{
    // Fuchsia fills the whole square first and is declared transparent at the end, so only the
    // drawn sheet shows.
    auto b = std::make_unique<TBitmap>(22, 22);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect{0, 0, 22, 22});
    c->Pen()->SetColor(clGray);
    c->Brush()->SetColor(clWhite);
    c->Rectangle(3, 1, 19, 21);
    if (rows) {
        c->Brush()->SetColor(clNavy);
        c->FillRect(TRect{5, 3, 17, 6});
        c->Pen()->SetColor(clTeal);
        // This draws rows at y 8, 11, 14 and 17, and then a vertical divider at x 10.
        for (int y = 8; y < 20; y += 3) {
            c->MoveTo(5, y);
            c->LineTo(17, y);
        }
        c->MoveTo(10, 8);
        c->LineTo(10, 18);
    } else {
        // A folded corner.
        c->Pen()->SetColor(clGray);
        c->MoveTo(14, 1);
        c->LineTo(14, 6);
        c->LineTo(19, 6);
    }
    b->SetTransparentColor(clFuchsia);
    return b;
}

TfrxCustomMemoView* NewMemo(TfrxComponent* parent, bool dotMatrix)
{
    // The dot-matrix memo and the normal memo share a base type, so callers handle both the same
    // way.
    TfrxCustomMemoView* m = dotMatrix ? static_cast<TfrxCustomMemoView*>(new TfrxDMPMemoView(parent))
                                      : static_cast<TfrxCustomMemoView*>(new TfrxMemoView(parent));
    // Only memos placed in a parent get a unique name; the parentless ones used for measuring stay
    // unnamed.
    if (parent) m->MakeUniqueName();
    return m;
}

template <class B> B* NewBand(TfrxComponent* page, double top, double height)
{
    auto* b = new B(page);
    b->MakeUniqueName();
    // Only top and height are set; left and width stay 0.
    b->SetBounds(0, top, 0, height);
    return b;
}

void Bind(TfrxCustomMemoView* m, TfrxDataSet* ds, const std::string& field)
{
    // Without a data set the memo is left unbound, with no field either.
    if (!ds) return;
    m->SetDataSet(ds);
    m->DataField = field;
}

// The text of a group's condition: the data set's name and the field in quotes.
std::string GroupCondition(TfrxDataSet* ds, const std::string& field)
{
    // For a data set named Students and a field Class this gives Students."Class". With no data
    // set the name part is empty, giving ."Class".
    return (ds ? ds->UserName() : std::string()) + ".\"" + field + "\"";
}

TfrxDesignerForm* DesignerWindow(TComponent* designer) { return DynamicCast<TfrxDesignerForm>(designer); }

// Runs the build of a new report in the designer: the window lets go of the
// old objects first and shows what was built afterwards, also when the
// build failed half-way.
template <class F> void RebuildInDesigner(TfrxCustomDesigner* designer, F build)
{
    if (designer) designer->Lock();
    try {
        build();
    } catch (...) {
        // ReloadReport runs on the failure path too, before the exception is rethrown to the
        // caller.
        if (designer) designer->ReloadReport();
        throw;
    }
    if (designer) designer->ReloadReport();
}

TfrxReport* ReportOf(TfrxCustomWizard* w)
{
    // A Report set on the wizard wins. Otherwise the owning designer's report is used, and with
    // neither the wizard does nothing.
    if (w->Report) return w->Report;
    auto* d = DynamicCast<TfrxCustomDesigner>(w->Owner());
    return d ? d->Report() : nullptr;
}

bool RunEmptyWizard(TfrxCustomWizard* w, bool dotMatrix)
{
    // Returns false, leaving the report untouched, when the operator keeps unsaved changes or when
    // there is no report.
    if (!ReadyToReplace(w->Owner())) return false;
    TfrxReport* report = ReportOf(w);
    if (!report) return false;
    // The empty report is built at once, with no form in between.
    RebuildInDesigner(DynamicCast<TfrxCustomDesigner>(w->Owner()), [&] { BuildEmptyReport(report, dotMatrix); });
    return true;
}

bool RunReportWizard(TfrxCustomWizard* w, bool dotMatrix)
{
    if (!ReadyToReplace(w->Owner())) return false;
    TfrxReport* report = ReportOf(w);
    if (!report) return false;
    // The form builds the report itself when Finish is pressed; the wizard only reports whether
    // the form closed with OK.
    TfrxStdWizardForm f(w->Owner(), DynamicCast<TfrxCustomDesigner>(w->Owner()), report, dotMatrix);
    return f.ShowModal() == mrOk;
}

void SetWizardOwner(TfrxCustomWizard* w, TComponent* owner)
{
    // A designer owner supplies the report; any other owner leaves Report as it was.
    if (auto* d = DynamicCast<TfrxCustomDesigner>(owner)) w->Report = d->Report();
}

// Moves the selected items of one list to the end of another; the item now
// at the place of the first one moved (or the last) becomes current.
void MoveSelected(TListBox* from, TListBox* to)
{
    // An ItemIndex below 0 means nothing is current, and the move is skipped.
    if (from->ItemIndex() < 0) return;
    int first = -1;
    // The index only advances past unselected items, because deleting an item shifts the next one
    // into place i. For items A B C D with B and C selected, B and C go to the target and D
    // becomes current at index 1.
    for (int i = 0; i < from->Count();) {
        if (from->Selected(i)) {
            if (first < 0) first = i;
            to->Items()->Add(from->Items()->Strings(i));
            from->Items()->Delete(i);
        } else {
            ++i;
        }
    }
    // There is nothing to select when no item moved or when the source list is now empty.
    if (first < 0 || from->Count() == 0) return;
    // The index is clamped, so moving the last items selects the new last one.
    const int k = std::min(first, from->Count() - 1);
    from->ClearSelection();
    from->SetItemIndex(k);
    from->SetSelected(k, true);
}

// Exchanges the current item with its neighbour; the moved item stays current.
void MoveCurrent(TListBox* list, int step)
{
    const int i = list->ItemIndex();
    const int j = i + step;
    // Nothing happens at either end of the list or when there is no current item.
    if (i < 0 || j < 0 || j >= list->Count()) return;
    list->Items()->Exchange(i, j);
    // In a multi-select list the old selection is cleared, so only the moved item stays selected.
    if (list->MultiSelect()) list->ClearSelection();
    list->SetItemIndex(j);
    if (list->MultiSelect()) list->SetSelected(j, true);
}

std::vector<std::string> ItemsOf(TListBox* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->Count(); ++i) out.push_back(list->Items()->Strings(i));
    return out;
}

}  // namespace

// Returns the width of each column and fills headerWidths and dataWidths with the measured caption
// and value widths; all three have length Columns.size().
std::vector<double> ColumnWidths(const TWizardChoice& choice, double printableWidth,
                                 std::vector<double>& headerWidths, std::vector<double>& dataWidths)
{
    const size_t n = choice.Columns.size();
    headerWidths.assign(n, 0);
    dataWidths.assign(n, 0);
    std::vector<double> w(n, 0);
    // Two parentless memos owned here serve only for measuring, with the same styles the report
    // will use.
    std::unique_ptr<TfrxCustomMemoView> header(NewMemo(nullptr, choice.DotMatrix));
    std::unique_ptr<TfrxCustomMemoView> data(NewMemo(nullptr, choice.DotMatrix));
    if (!choice.DotMatrix && choice.Styles) {
        header->CopyStyle(choice.Styles->Find("Header"));
        data->CopyStyle(choice.Styles->Find("Data"));
    }
    double excess = 0, sumW = 0, sumH = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string& field = choice.Columns[i];
        header->SetText(field);
        headerWidths[i] = header->CalcWidth();
        // A value's width is measured as that many '0' characters: the field's display width, or
        // 10 without a data set, kept within 0 to 1000.
        const int chars = choice.DataSet ? choice.DataSet->GetDisplayWidth(field) : 10;
        data->SetText(std::string(size_t(std::clamp(chars, 0, 1000)), '0'));
        dataWidths[i] = data->CalcWidth();
        // A column takes the wider of caption and value; excess sums how far the value-led columns
        // exceed their captions.
        if (headerWidths[i] <= dataWidths[i]) {
            w[i] = dataWidths[i];
            excess += dataWidths[i] - headerWidths[i];
        } else {
            w[i] = headerWidths[i];
        }
        sumW += w[i];
        sumH += headerWidths[i];
    }
    // Columns only shrink with FitWidth, when they overflow and a positive printable width is
    // known.
    if (choice.FitWidth && sumW > printableWidth && printableWidth > 0) {
        // Take captions of 50 and 50, values of 150 and 100, and a width of 200. Then sumW is 250
        // and excess is 150, so the columns give up 50*100/150 and 50*50/150 and end at about
        // 116.7 and 83.3.
        if (sumH <= printableWidth) {
            // The captions fit: the columns wider than their captions give
            // up the overflow in proportion to what they have beyond them.
            for (size_t i = 0; i < n; ++i)
                if (headerWidths[i] < dataWidths[i] && excess > 0)
                    w[i] -= (sumW - printableWidth) * (dataWidths[i] - headerWidths[i]) / excess;
        } else {
            // Even the captions overflow here, so every column becomes its caption width scaled to
            // fill the page. Captions of 100 and 300 on a width of 200 give a ratio of 2, so the
            // widths become 50 and 150.
            for (size_t i = 0; i < n; ++i) w[i] = headerWidths[i] / (sumH / printableWidth);
        }
    }
    return w;
}

void BuildEmptyReport(TfrxReport* report, bool dotMatrix)
{
    // Clear and an emptied FileName make this a new, unnamed report.
    report->Clear();
    report->FileName.clear();
    report->DotMatrixReport = dotMatrix;
    TfrxReportPage* page = dotMatrix ? new TfrxDMPPage(report) : new TfrxReportPage(report);
    page->SetName("Page1");
    page->SetDefaults();
}

void BuildReport(TfrxReport* report, const TWizardChoice& c)
{
    report->Clear();
    report->FileName.clear();
    report->DotMatrixReport = c.DotMatrix;
    TfrxDataSet* ds = c.DataSet;
    // The chosen data set joins the report's data sets, so the bands and memos built below can
    // refer to it.
    if (ds) report->DataSets()->Add(ds);

    TfrxReportPage* page = c.DotMatrix ? new TfrxDMPPage(report) : new TfrxReportPage(report);
    page->SetName("Page1");
    page->SetDefaults();
    // Orientation is only changed for landscape.
    if (!c.Portrait) page->SetOrientation(frxEnums::poLandscape);
    // The printable width is the paper width minus both margins, converted from millimetres to
    // pixels at 96 per inch. A sheet 210 wide with margins of 10 gives 190 * 96 / 25.4, about 718.
    const double pw = (page->PaperWidth() - page->LeftMargin - page->RightMargin) * 96 / 25.4;

    std::vector<double> hw, dw;
    const std::vector<double> w = ColumnWidths(c, pw, hw, dw);
    // maxH, the widest caption, sets the width of the caption column in the columnar layout.
    const double maxH = hw.empty() ? 0 : *std::max_element(hw.begin(), hw.end());
    // Creates a memo in the given band at the given bounds; a width of 0 is passed where Align
    // stretches the memo afterwards.
    auto memo = [&](TfrxComponent* parent, double l, double t, double wd, double h) {
        TfrxCustomMemoView* m = NewMemo(parent, c.DotMatrix);
        m->SetBounds(l, t, wd, h);
        return m;
    };

    // Title.
    auto* title = NewBand<TfrxReportTitle>(page, 0, BandHeight);
    // y0 is the running top for the next band, stepped by 30 or by a band's height.
    double y0 = 30;
    TfrxCustomMemoView* m = memo(title, 0, 0, 0, TextHeight);
    m->Align = baWidth;
    m->HAlign = frxClass::haCenter;
    m->VAlign = frxClass::vaCenter;
    m->SetText("报表");
    m->SetStyle("Title");

    // Column captions above every page (tabular layout).
    if (c.Tabular) {
        // A caption wraps to a new line of TextHeight when it would pass the printable width by
        // more than 1.
        auto* header = NewBand<TfrxPageHeader>(page, y0, BandHeight);
        // The rule spans the printable width; its height is matched to the band once the captions
        // are laid out.
        TfrxCustomMemoView* line = memo(header, 0, 0, pw, 0);
        line->SetStyle("Header line");
        double x = 0, y = 0;
        for (size_t i = 0; i < c.Columns.size(); ++i) {
            if (x + w[i] > pw + 1) {
                x = 0;
                y += TextHeight;
            }
            TfrxCustomMemoView* h = memo(header, x, y, w[i], TextHeight);
            h->SetText(c.Columns[i]);
            h->SetStyle("Header");
            x += w[i];
        }
        // After this line y counts the last line of captions too, so one line gives a band of
        // TextHeight.
        y += TextHeight;
        header->SetHeight(y);
        line->SetHeight(header->Height());
        // On dot-matrix reports the rule is deleted again.
        if (c.DotMatrix) delete line;
        y0 += header->Height();
    }

    // Each group field gets one group header, outermost first, holding a full-width memo bound to
    // that field.
    for (const std::string& field : c.Groups) {
        auto* g = NewBand<TfrxGroupHeader>(page, y0, BandHeight);
        g->Condition = GroupCondition(ds, field);
        y0 += 30;
        TfrxCustomMemoView* gm = memo(g, 0, 0, 0, TextHeight);
        gm->Align = baWidth;
        gm->VAlign = frxClass::vaCenter;
        Bind(gm, ds, field);
        gm->SetStyle("Group header");
    }

    // The master data band starts with height 0 and gets its real height once its memos are
    // placed.
    auto* data = NewBand<TfrxMasterData>(page, y0, 0);
    data->SetDataSet(ds);
    y0 += 30;
    double x = 0, y = 0;
    for (size_t i = 0; i < c.Columns.size(); ++i) {
        // In the tabular layout values sit side by side and wrap exactly like the captions, so
        // each value lands below its caption.
        if (c.Tabular) {
            if (x + w[i] > pw + 1) {
                x = 0;
                y += RowHeight;
            }
            TfrxCustomMemoView* d = memo(data, x, y, w[i], RowHeight);
            Bind(d, ds, c.Columns[i]);
            d->SetStyle("Data");
            x += w[i];
        } else {
            // In the columnar layout each field gets its own row: the caption sits at the left in
            // a column maxH wide, and the value starts one RowHeight to the right of it.
            TfrxCustomMemoView* caption = memo(data, 0, y, maxH, RowHeight);
            caption->SetText(c.Columns[i]);
            caption->SetStyle("Header");
            TfrxCustomMemoView* d = memo(data, maxH + RowHeight, y, dw[i], RowHeight);
            Bind(d, ds, c.Columns[i]);
            d->SetStyle("Data");
            y += RowHeight;
        }
    }
    // One more RowHeight closes the band. Tabular rows end at the last row's bottom, while the
    // columnar layout keeps one empty row, so three fields give 4 * 18.89765.
    y += RowHeight;
    data->SetHeight(y);
    y0 += data->Height();

    // One group footer is made per group, with tops counting down from 1000; two groups give tops
    // of 1000 and 970.
    for (size_t i = 0; i < c.Groups.size(); ++i) NewBand<TfrxGroupFooter>(page, 1000 - 30.0 * double(i), 0);

    // The page footer holds a full-width rule along its top edge, the date and time at the left,
    // and the page number aligned right.
    auto* footer = NewBand<TfrxPageFooter>(page, 1000, BandHeight);
    TfrxCustomMemoView* rule = NewMemo(footer, c.DotMatrix);
    rule->Align = baWidth;
    rule->Frame()->Typ = TfrxFrameTypes{ftTop};
    rule->Frame()->Width = 2;
    TfrxCustomMemoView* stamp = memo(footer, 0, 1, 0, TextHeight);
    stamp->AutoWidth = true;
    stamp->SetText("[Date] [Time]");
    TfrxCustomMemoView* number = memo(footer, 100, 1, 75.5906, TextHeight);
    number->Align = baRight;
    number->HAlign = frxClass::haRight;
    number->SetText("第 [Page#] 页");

    // Styles apply only to normal reports. The memos above name their styles, and ReapplyToReport
    // gives them the chosen look.
    if (!c.DotMatrix && c.Styles) {
        report->SetStyles(c.Styles);
        report->Styles()->ReapplyToReport();
    }
}

bool ReadyToReplace(TComponent* designer)
{
    // Without a designer window there is nothing to lose, and the report may be replaced.
    TfrxDesignerForm* f = DesignerWindow(designer);
    if (!f) return true;
    // Pending edits in the code window count as changes too.
    const bool codeChanged = f->CodeWindow() && f->CodeWindow()->Model()->Modified;
    if (!f->Modified() && !codeChanged) return true;
    const int answer = f->AskSave();
    // IDNO drops the changes and goes ahead.
    if (answer == IDNO) return true;
    // Replaced only once the changes were stored; a cancelled or refused
    // save keeps the report in front of the operator.
    if (answer != IDYES || !f->IsAllowed(drDontSaveReport)) return false;
    // The outcome of the save decides whether the replacement goes ahead.
    return f->SaveReport(false, true);
}

TBitmap* WizardBitmap() { return GWizardBitmap.get(); }
TBitmap* EmptyWizardBitmap() { return GEmptyWizardBitmap.get(); }

void Initialize()
{
    // Each icon is drawn only once, even when Initialize runs again.
    if (!GWizardBitmap) GWizardBitmap = DrawPicture(true);
    if (!GEmptyWizardBitmap) GEmptyWizardBitmap = DrawPicture(false);
    auto& r = frxDsgnIntf::WizardRegistry();
    // Both report wizards share one icon, and both empty wizards share the other.
    r.Register(TfrxStdWizard::StaticClass(), GWizardBitmap.get(), false);
    r.Register(TfrxDotMatrixWizard::StaticClass(), GWizardBitmap.get(), false);
    r.Register(TfrxStdEmptyWizard::StaticClass(), GEmptyWizardBitmap.get(), false);
    r.Register(TfrxDMPEmptyWizard::StaticClass(), GEmptyWizardBitmap.get(), false);
}

void Finalize()
{
    auto& r = frxDsgnIntf::WizardRegistry();
    r.Unregister(TfrxStdWizard::StaticClass());
    r.Unregister(TfrxDotMatrixWizard::StaticClass());
    r.Unregister(TfrxStdEmptyWizard::StaticClass());
    r.Unregister(TfrxDMPEmptyWizard::StaticClass());
    // The icons are freed only after the registry entries that point at them are gone.
    GWizardBitmap.reset();
    GEmptyWizardBitmap.reset();
}

}  // namespace frxStdWizard

// ---- the wizards ---------------------------------------------------------------------------------------

TfrxStdWizard::TfrxStdWizard(TComponent* owner) : TfrxCustomWizard(owner)
{
    frxStdWizard::SetWizardOwner(this, owner);
}
std::string TfrxStdWizard::GetDescription() { return frxRes::Resources().Get("wzStd"); }
// Execute is false when the operator keeps the old report, when no report is found, or when the
// form is cancelled.
bool TfrxStdWizard::Execute() { return frxStdWizard::RunReportWizard(this, false); }

TfrxDotMatrixWizard::TfrxDotMatrixWizard(TComponent* owner) : TfrxCustomWizard(owner)
{
    frxStdWizard::SetWizardOwner(this, owner);
}
std::string TfrxDotMatrixWizard::GetDescription() { return frxRes::Resources().Get("wzDMP"); }
bool TfrxDotMatrixWizard::Execute() { return frxStdWizard::RunReportWizard(this, true); }

TfrxStdEmptyWizard::TfrxStdEmptyWizard(TComponent* owner) : TfrxCustomWizard(owner)
{
    frxStdWizard::SetWizardOwner(this, owner);
}
std::string TfrxStdEmptyWizard::GetDescription() { return frxRes::Resources().Get("wzStdEmpty"); }
// The empty wizards replace the report directly, one for normal pages and one for dot-matrix
// pages.
bool TfrxStdEmptyWizard::Execute() { return frxStdWizard::RunEmptyWizard(this, false); }

TfrxDMPEmptyWizard::TfrxDMPEmptyWizard(TComponent* owner) : TfrxCustomWizard(owner)
{
    frxStdWizard::SetWizardOwner(this, owner);
}
std::string TfrxDMPEmptyWizard::GetDescription() { return frxRes::Resources().Get("wzDMPEmpty"); }
bool TfrxDMPEmptyWizard::Execute() { return frxStdWizard::RunEmptyWizard(this, true); }

// ---- the report wizard's form --------------------------------------------------------------------------

namespace {
TTabSheet* MakeSheet(TfrxStdWizardForm* f, TPageControl* pages, const char* name)
{
    // Each sheet is owned by the form and joins the page control's tabs in creation order.
    auto* t = new TTabSheet(f);
    t->SetName(name);
    t->SetPageControl(pages);
    return t;
}
}  // namespace

TfrxStdWizardForm::TfrxStdWizardForm(TComponent* owner, TfrxCustomDesigner* designer, TfrxReport* report,
                                     bool dotMatrix)
    : TForm(owner), FDesigner(designer), FReport(report), FDotMatrix(dotMatrix),
      FSample(std::make_unique<TfrxReport>(nullptr)), FStyleSheet(std::make_unique<TfrxStyleSheet>())
{
    SetBorderStyle(fbsDialog);
    TForm::SetPosition(poScreenCenter);
    SetClientSize(500, 380);

    Pages = MakeControl<TPageControl>(this, this, "Pages", 6, 6, 488, 330);
    DataTab = MakeSheet(this, Pages, "DataTab");
    GroupsTab = MakeSheet(this, Pages, "GroupsTab");
    LayoutTab = MakeSheet(this, Pages, "LayoutTab");
    StyleTab = MakeSheet(this, Pages, "StyleTab");
    DataTab->SetCaption("数据");
    GroupsTab->SetCaption("分组");
    LayoutTab->SetCaption("格式");
    StyleTab->SetCaption("样式");

    // Data set and fields.
    Step1L = MakeControl<TLabel>(this, DataTab, "Step1L", 8, 8, 460, 16);
    DatasetsCB = MakeControl<TComboBox>(this, DataTab, "DatasetsCB", 8, 30, 180, 21);
    DatasetsCB->SetStyle(csDropDownList);
    FieldsLB = MakeControl<TListBox>(this, DataTab, "FieldsLB", 8, 58, 180, 232);
    FieldsLB->SetMultiSelect(true);
    AddFieldB = MakeControl<TButton>(this, DataTab, "AddFieldB", 196, 70, 90, 25);
    AddAllFieldsB = MakeControl<TButton>(this, DataTab, "AddAllFieldsB", 196, 100, 90, 25);
    RemoveFieldB = MakeControl<TButton>(this, DataTab, "RemoveFieldB", 196, 140, 90, 25);
    RemoveAllFieldsB = MakeControl<TButton>(this, DataTab, "RemoveAllFieldsB", 196, 170, 90, 25);
    SelectedFieldsL = MakeControl<TLabel>(this, DataTab, "SelectedFieldsL", 294, 36, 150, 16);
    SelectedFieldsLB = MakeControl<TListBox>(this, DataTab, "SelectedFieldsLB", 294, 58, 150, 232);
    SelectedFieldsLB->SetMultiSelect(true);
    FieldUpB = MakeControl<TButton>(this, DataTab, "FieldUpB", 450, 58, 24, 24);
    FieldDownB = MakeControl<TButton>(this, DataTab, "FieldDownB", 450, 86, 24, 24);

    // Groups.
    Step2L = MakeControl<TLabel>(this, GroupsTab, "Step2L", 8, 8, 460, 16);
    AvailableFieldsL = MakeControl<TLabel>(this, GroupsTab, "AvailableFieldsL", 8, 36, 180, 16);
    AvailableFieldsLB = MakeControl<TListBox>(this, GroupsTab, "AvailableFieldsLB", 8, 58, 180, 232);
    AddGroupB = MakeControl<TButton>(this, GroupsTab, "AddGroupB", 196, 100, 90, 25);
    RemoveGroupB = MakeControl<TButton>(this, GroupsTab, "RemoveGroupB", 196, 140, 90, 25);
    GroupsL = MakeControl<TLabel>(this, GroupsTab, "GroupsL", 294, 36, 150, 16);
    // GroupsLB is single-select, so group moves act on its current item.
    GroupsLB = MakeControl<TListBox>(this, GroupsTab, "GroupsLB", 294, 58, 150, 232);
    GroupUpB = MakeControl<TButton>(this, GroupsTab, "GroupUpB", 450, 58, 24, 24);
    GroupDownB = MakeControl<TButton>(this, GroupsTab, "GroupDownB", 450, 86, 24, 24);

    // Page and layout.
    Step3L = MakeControl<TLabel>(this, LayoutTab, "Step3L", 8, 8, 460, 16);
    OrientationL = MakeControl<TGroupBox>(this, LayoutTab, "OrientationL", 8, 36, 220, 110);
    PortraitRB = MakeControl<TRadioButton>(this, OrientationL, "PortraitRB", 12, 30, 100, 20);
    LandscapeRB = MakeControl<TRadioButton>(this, OrientationL, "LandscapeRB", 12, 66, 100, 20);
    PortraitImg = MakeControl<TImage>(this, OrientationL, "PortraitImg", 150, 26, 42, 56);
    LandscapeImg = MakeControl<TImage>(this, OrientationL, "LandscapeImg", 143, 33, 56, 42);
    frxEditPage::DrawSheet(PortraitImg, 42, 56);
    frxEditPage::DrawSheet(LandscapeImg, 56, 42);
    LayoutL = MakeControl<TGroupBox>(this, LayoutTab, "LayoutL", 240, 36, 220, 110);
    TabularRB = MakeControl<TRadioButton>(this, LayoutL, "TabularRB", 12, 30, 180, 20);
    ColumnarRB = MakeControl<TRadioButton>(this, LayoutL, "ColumnarRB", 12, 66, 180, 20);
    FitWidthCB = MakeControl<TCheckBox>(this, LayoutTab, "FitWidthCB", 8, 160, 300, 20);
    // The defaults are portrait, tabular and fitted to width.
    PortraitRB->SetChecked(true);
    TabularRB->SetChecked(true);
    FitWidthCB->SetChecked(true);

    // Style.
    Step4L = MakeControl<TLabel>(this, StyleTab, "Step4L", 8, 8, 460, 16);
    StyleLB = MakeControl<TListBox>(this, StyleTab, "StyleLB", 8, 30, 120, 260);
    ScrollBox1 = MakeControl<TScrollBox>(this, StyleTab, "ScrollBox1", 136, 30, 336, 260);
    PaintBox = MakeControl<TPaintBox>(this, ScrollBox1, "PaintBox", 0, 0, 470, 200);

    BackB = MakeControl<TButton>(this, this, "BackB", 96, 346, 90, 25);
    NextB = MakeControl<TButton>(this, this, "NextB", 190, 346, 90, 25);
    CancelB = MakeControl<TButton>(this, this, "CancelB", 304, 346, 90, 25);
    FinishB = MakeControl<TButton>(this, this, "FinishB", 398, 346, 90, 25);
    BackB->SetEnabled(false);
    CancelB->SetCancel(true);
    CancelB->SetModalResult(mrCancel);
    // Finish carries the OK result that the wizard's Execute checks; Back starts disabled because
    // the first page is active.
    FinishB->SetModalResult(mrOk);
    FieldUpB->SetCaption("↑");
    FieldDownB->SetCaption("↓");
    GroupUpB->SetCaption("↑");
    GroupDownB->SetCaption("↓");
    frxRes::Resources().LocalizeForm(this);

    // A new data set restarts both the field lists and the group lists.
    DatasetsCB->OnChange = [this](TObject*) { ResetFields(); };
    AddFieldB->OnClick = [this](TObject*) { AddFieldBClick(); };
    AddAllFieldsB->OnClick = [this](TObject*) { AddAllFieldsBClick(); };
    RemoveFieldB->OnClick = [this](TObject*) { RemoveFieldBClick(); };
    RemoveAllFieldsB->OnClick = [this](TObject*) { RemoveAllFieldsBClick(); };
    FieldUpB->OnClick = [this](TObject*) { FieldUpBClick(); };
    FieldDownB->OnClick = [this](TObject*) { FieldDownBClick(); };
    AddGroupB->OnClick = [this](TObject*) { AddGroupBClick(); };
    RemoveGroupB->OnClick = [this](TObject*) { RemoveGroupBClick(); };
    GroupUpB->OnClick = [this](TObject*) { GroupUpBClick(); };
    GroupDownB->OnClick = [this](TObject*) { GroupDownBClick(); };
    NextB->OnClick = [this](TObject*) { NextBClick(); };
    BackB->OnClick = [this](TObject*) { BackBClick(); };
    Pages->OnChange = [this](TObject*) { PageChanged(); };
    PortraitRB->OnClick = [this](TObject*) { OrientationClick(); };
    LandscapeRB->OnClick = [this](TObject*) { OrientationClick(); };
    StyleLB->OnClick = [this](TObject*) { StyleLBClick(); };
    PaintBox->OnPaint = [this](TObject*) { PaintSample(); };
    FinishB->OnClick = [this](TObject*) { FinishBClick(); };

    TStringStream sample(frxStdWizard::SampleReportText);
    FSample->LoadFromStream(&sample);
    TStringStream sheet(frxStdWizard::StyleSheetText);
    FStyleSheet->LoadFromStream(&sheet);
    // Dot-matrix reports take no styles, so the style page is taken out of the tab set and Next
    // stops at the layout page.
    if (FDotMatrix) StyleTab->SetPageControl(nullptr);
    Pages->SetActivePage(DataTab);
    // Shows the picture for the orientation checked by default.
    OrientationClick();
}

TfrxStdWizardForm::~TfrxStdWizardForm() = default;

void TfrxStdWizardForm::DoShow()
{
    TForm::DoShow();
    DatasetsCB->Items()->Clear();
    TStringList found;
    // Collects the report's data sets. Only database data sets are offered, each with its pointer
    // stored as the item's object.
    frxUtils::ListComponentsOfClass(FReport, TfrxDataSet::StaticClass(), &found, nullptr);
    for (int i = 0; i < found.Count(); ++i)
        if (auto* ds = DynamicCast<TfrxCustomDBDataSet>(found.Objects(i))) DatasetsCB->Items()->AddObject(ds->UserName(), ds);
    // The first data set is preselected, and ResetFields fills the field list from it.
    if (DatasetsCB->Items()->Count() > 0) DatasetsCB->SetItemIndex(0);
    ResetFields();
    // The style list is filled from the style sheet, and the first style is previewed.
    FStyleSheet->GetList(StyleLB->Items());
    if (StyleLB->Count() > 0) {
        StyleLB->SetItemIndex(0);
        StyleLBClick();
    }
    PageChanged();
}

TfrxDataSet* TfrxStdWizardForm::ChosenDataSet() const
{
    const int i = DatasetsCB->ItemIndex();
    // The item's object is the data set pointer stored in DoShow.
    return i < 0 ? nullptr : static_cast<TfrxDataSet*>(DatasetsCB->Items()->Objects(i));
}

TfrxStyles* TfrxStdWizardForm::ChosenStyles() const
{
    const int i = StyleLB->ItemIndex();
    // Looks up the style set by its listed name; the result is null when nothing is chosen.
    return i < 0 ? nullptr : FStyleSheet->Find(StyleLB->Items()->Strings(i));
}

void TfrxStdWizardForm::ResetFields()
{
    FieldsLB->Clear();
    SelectedFieldsLB->Clear();
    // Clearing the selected fields also empties the group lists.
    SyncGroups();
    if (TfrxDataSet* ds = ChosenDataSet()) {
        TStringList fields;
        ds->GetFieldList(&fields);
        FieldsLB->Items()->Assign(&fields);
    }
    // With no fields there is nothing to select or focus.
    if (FieldsLB->Count() == 0) return;
    if (FieldsLB->CanFocus()) FieldsLB->SetFocus();
    FieldsLB->SetItemIndex(0);
    FieldsLB->SetSelected(0, true);
}

void TfrxStdWizardForm::SyncGroups()
{
    // The groups are always made of selected fields: any change of the
    // selection starts the groups afresh.
    AvailableFieldsLB->Items()->Assign(SelectedFieldsLB->Items());
    GroupsLB->Clear();
}

void TfrxStdWizardForm::AddFieldBClick()
{
    frxStdWizard::MoveSelected(FieldsLB, SelectedFieldsLB);
    SyncGroups();
}

void TfrxStdWizardForm::RemoveFieldBClick()
{
    frxStdWizard::MoveSelected(SelectedFieldsLB, FieldsLB);
    SyncGroups();
}

void TfrxStdWizardForm::AddAllFieldsBClick()
{
    if (FieldsLB->Count() == 0) return;
    // ResetFields first restores the full field list in the data set's order, so Add all yields
    // every field in that order, whatever was moved before.
    ResetFields();
    SelectedFieldsLB->Items()->Assign(FieldsLB->Items());
    FieldsLB->Clear();
    SyncGroups();
}

// Removing all is the same as starting the data set's fields afresh.
void TfrxStdWizardForm::RemoveAllFieldsBClick() { ResetFields(); }

void TfrxStdWizardForm::FieldUpBClick()
{
    frxStdWizard::MoveCurrent(SelectedFieldsLB, -1);
    // Reordering fields also restarts the groups, because the groups are built from the selected
    // fields.
    SyncGroups();
}

void TfrxStdWizardForm::FieldDownBClick()
{
    frxStdWizard::MoveCurrent(SelectedFieldsLB, 1);
    SyncGroups();
}

void TfrxStdWizardForm::AddGroupBClick()
{
    // Moves the current available field to the end of the groups; the field that slides into its
    // place becomes current.
    const int i = AvailableFieldsLB->ItemIndex();
    if (i < 0) return;
    GroupsLB->Items()->Add(AvailableFieldsLB->Items()->Strings(i));
    AvailableFieldsLB->Items()->Delete(i);
    if (AvailableFieldsLB->Count() > 0) AvailableFieldsLB->SetItemIndex(std::min(i, AvailableFieldsLB->Count() - 1));
}

void TfrxStdWizardForm::RemoveGroupBClick()
{
    const int i = GroupsLB->ItemIndex();
    if (i < 0) return;
    // The field goes back to the end of the available list, not to its old place.
    AvailableFieldsLB->Items()->Add(GroupsLB->Items()->Strings(i));
    GroupsLB->Items()->Delete(i);
    if (GroupsLB->Count() > 0) GroupsLB->SetItemIndex(std::min(i, GroupsLB->Count() - 1));
}

// Group order sets the nesting: the first group becomes the outermost header in BuildReport.
void TfrxStdWizardForm::GroupUpBClick() { frxStdWizard::MoveCurrent(GroupsLB, -1); }
void TfrxStdWizardForm::GroupDownBClick() { frxStdWizard::MoveCurrent(GroupsLB, 1); }

void TfrxStdWizardForm::NextBClick()
{
    const int i = Pages->ActivePageIndex();
    // On the last page Next only refreshes the buttons.
    if (i + 1 < Pages->PageCount()) Pages->SetActivePageIndex(i + 1);
    PageChanged();
}

void TfrxStdWizardForm::BackBClick()
{
    const int i = Pages->ActivePageIndex();
    if (i > 0) Pages->SetActivePageIndex(i - 1);
    PageChanged();
}

void TfrxStdWizardForm::PageChanged()
{
    // Keeps Next and Back in step with the active page; this also runs on tab clicks through
    // Pages->OnChange.
    const int i = Pages->ActivePageIndex();
    NextB->SetEnabled(i + 1 < Pages->PageCount());
    BackB->SetEnabled(i > 0);
    // Entering the groups page selects the first available field, so Add group works at once.
    if (Pages->ActivePage() == GroupsTab && AvailableFieldsLB->Count() > 0) AvailableFieldsLB->SetItemIndex(0);
}

void TfrxStdWizardForm::OrientationClick()
{
    PortraitImg->SetVisible(PortraitRB->Checked());
    LandscapeImg->SetVisible(LandscapeRB->Checked());
}

void TfrxStdWizardForm::StyleLBClick()
{
    TfrxStyles* styles = ChosenStyles();
    if (!styles) return;
    // The chosen styles are applied to the sample report, and the preview is repainted.
    FSample->SetStyles(styles);
    FSample->Styles()->ReapplyToReport();
    PaintBox->Invalidate();
}

void TfrxStdWizardForm::PaintSample()
{
    TCanvas* c = PaintBox->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clWindow);
    // Frames the preview box and fills it with the window colour before the sample's memos are
    // drawn on top.
    c->Rectangle(0, 0, PaintBox->Width(), PaintBox->Height());
    for (TfrxComponent* o : FSample->AllObjects())
        if (auto* m = DynamicCast<TfrxCustomMemoView>(o)) m->Draw(c, 1, 1, 10, 10);
}

frxStdWizard::TWizardChoice TfrxStdWizardForm::Choice() const
{
    frxStdWizard::TWizardChoice c;
    c.DataSet = ChosenDataSet();
    // Columns are the selected fields not taken as groups, as left in AvailableFieldsLB, so
    // grouped fields appear only in their group headers.
    c.Columns = frxStdWizard::ItemsOf(AvailableFieldsLB);
    c.Groups = frxStdWizard::ItemsOf(GroupsLB);
    c.Portrait = PortraitRB->Checked();
    c.Tabular = TabularRB->Checked();
    c.FitWidth = FitWidthCB->Checked();
    c.DotMatrix = FDotMatrix;
    // Dot-matrix choices carry no styles.
    c.Styles = FDotMatrix ? nullptr : ChosenStyles();
    return c;
}

void TfrxStdWizardForm::FinishBClick()
{
    const frxStdWizard::TWizardChoice choice = Choice();
    // Builds into the designer's report between Lock and ReloadReport.
    frxStdWizard::RebuildInDesigner(FDesigner, [&] { frxStdWizard::BuildReport(FReport, choice); });
}
