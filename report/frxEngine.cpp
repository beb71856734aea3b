/*
 * Lays out a report into preview pages. Run checks and prepares every page's band tree through
 * InitializeRun and PrepareBands, then drives RunReportPages, RunPage, RunPageBody and
 * ShowDataBands, which walk the data band tree row by row and send each band through ShowBand,
 * PlaceBand, PrepareBand and FinishBand. A shared cursor (CurX, CurY, CurColumn and the preview
 * pages' page index) decides where each band goes, and NewPage, NewColumn and SplitBand move it
 * when a band does not fit, while keep blocks cut and paste already placed objects so that bands
 * move together. Per-band state lives in TBandInfo records reached through Info, and sub-reports,
 * inline sub-reports and cross bands save and restore the cursor around their nested runs.
 */
#include "frxEngine.h"

#include "DateUtils.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "frxAggregate.h"
#include "frxDBSet.h"
#include "frxDMPClass.h"
#include "frxPreview.h"
#include "frxPreviewPages.h"
#include "frxRes.h"
#include "frxUtils.h"
#include "frxXML.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

QZ_CLASS_IMPL(TfrxEngine, TfrxCustomEngine)

namespace {

// True when a and b share some horizontal extent; the 1e-4 tolerance keeps objects that only touch
// at an edge from counting.
bool Overlaps(TfrxComponent* a, TfrxComponent* b)
{
    return b->Left() < a->Left() + a->Width() - 1e-4 && b->Left() + b->Width() - 1e-4 > a->Left();
}

std::string Res(const char* key) { return frxRes::Resources().Get(key); }

// The rows of a group repeat its condition's text byte for byte: only a
// changed value needs the general comparison.
bool SameGroupValue(const Variant& a, const Variant& b)
{
    if (a.VType() == varString && b.VType() == varString && a.RawString() == b.RawString()) return true;
    return VarSameValue(a, b);
}

}  // namespace

// Removes only the first entry for the band.
void TfrxHeaderList::Remove(TfrxBand* band)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->Band == band) {
            FItems.erase(it);
            return;
        }
}

TfrxEngine::TfrxEngine(TfrxReport* report)
    : TfrxCustomEngine(report), FAggregates(std::make_unique<TfrxAggregateList>(report))
{
}

TfrxEngine::~TfrxEngine() = default;

TfrxPreviewPages* TfrxEngine::Pages() const { return static_cast<TfrxPreviewPages*>(PreviewPages); }

TfrxEngine::TBandInfo& TfrxEngine::Info(TfrxBand* band)
{
    // The hit cache is tried before the map; InitializeRun empties both together, so the cache
    // never keeps a record of a cleared map.
    if (TBandInfo* hit = FInfoHits.Find(band)) return *hit;
    auto it = FInfo.find(band);
    if (it == FInfo.end()) {
        // A band seen for the first time gets its class index and a Null last group value;
        // PrepareBands fills in its links later.
        it = FInfo.emplace(band, TBandInfo()).first;
        it->second.ClassIndex = band->BandClassIndex();
        it->second.LastValue = Null();
    }
    FInfoHits.Put(band, &it->second);
    return it->second;
}

// A pool of reusable object vectors handed out in stack order: each TObjectList takes the next
// free vector and returns it when destroyed, so a PrepareBand or FinishBand nested inside another,
// through inline sub-reports, gets its own vector while capacity is kept between bands. Instances
// must be scoped locals so they end in reverse order.
class TfrxEngine::TObjectList {
public:
    explicit TObjectList(TfrxEngine& e) : FEngine(e)
    {
        // A vector is added only when every pooled one is in use.
        if (e.FObjectListsUsed == e.FObjectLists.size())
            e.FObjectLists.push_back(std::make_unique<std::vector<TfrxComponent*>>());
        FList = e.FObjectLists[e.FObjectListsUsed++].get();
        FList->clear();
    }
    ~TObjectList() { --FEngine.FObjectListsUsed; }
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    std::vector<TfrxComponent*>& operator*() { return *FList; }
    std::vector<TfrxComponent*>* operator->() { return FList; }
private:
    TfrxEngine& FEngine;
    std::vector<TfrxComponent*>* FList;
};

TfrxEngine::TClassKinds TfrxEngine::KindsOfClass(TClass k)
{
    // A linear cache by class; FLastKinds is set to the answer on every call.
    for (const TClassKinds& known : FKinds)
        if (known.Class == k) return FLastKinds = known;
    TClassKinds kinds;
    kinds.Class = k;
    kinds.ReportComponent = k->InheritsFrom(TfrxReportComponent::StaticClass());
    kinds.Subreport = k->InheritsFrom(TfrxSubreport::StaticClass());
    kinds.Stretcheable = k->InheritsFrom(TfrxStretcheable::StaticClass());
    // Matched by class name, not by inheritance, so only that exact class counts.
    kinds.DMPMemo = k->Name == "TfrxDMPMemoView";
    FKinds.push_back(kinds);
    return FLastKinds = kinds;
}

std::vector<TfrxBand*>& TfrxEngine::TopBands(TfrxReportPage* page, bool vertical)
{
    // Indexing creates an empty list for a page seen for the first time.
    return vertical ? FTopV[page] : FTopH[page];
}

void TfrxEngine::ProcessMessages()
{
    if (TfrxPreviewPages::ProcessMessages) TfrxPreviewPages::ProcessMessages();
}

double TfrxEngine::FooterHeight()
{
    double h = 0;
    if (FColumnFooter) h += FColumnFooter->Height();
    if (FPageFooter) h += FPageFooter->Height();
    return h;
}

// Room left above the column and page footers: page height 1000, footers 40 and 60 and CurY 700
// leave 200.
double TfrxEngine::FreeSpace() { return PageHeight - FooterHeight() - CurY; }

Variant TfrxEngine::GetAggregateValue(const std::string& name, const std::string& expression, TfrxBand* band,
                                      int flags)
{
    return FAggregates->GetValue(FAggregateBand, CurVColumn, name, expression, band, flags);
}

// ---- run ------------------------------------------------------------------------------------------

bool TfrxEngine::Run()
{
    TfrxReport* report = Report();
    // A failed preparation still finalizes, so data sets are closed and Running cleared, but
    // neither start nor stop events fire.
    if (!InitializeRun()) {
        FinalizeRun();
        return false;
    }
    bool started = false;
    bool result = false;
    try {
        report->DataSets()->Initialize();
        // Set only after the data sets opened, so OnStopReport fires exactly when the run got this
        // far, on both the normal and the exception path.
        started = true;
        report->DoNotifyEvent(report, report->OnStartReport);
        if (RunDialogs()) {
            result = true;
            // With a double pass the first pass is not final: it only counts pages, whose number
            // goes into TotalPages before those pages and the aggregate values are cleared and
            // everything is laid out again.
            FinalPass = !DoublePass();
            TotalPages = 0;
            Pages()->BeginPass();
            RunReportPages();
            if (DoublePass()) {
                TotalPages = Pages()->Count();
                Pages()->ClearFirstPassPages();
                FAggregates->ClearValues();
                FinalPass = true;
                RunReportPages();
            }
        }
    } catch (...) {
        if (started) {
            // The stop event is attempted, but a std::exception it raises is swallowed so that the
            // original exception is the one rethrown.
            try {
                report->DoNotifyEvent(report, report->OnStopReport);
            } catch (const std::exception&) {
            }
        }
        FinalizeRun();
        throw;
    }
    if (started) report->DoNotifyEvent(report, report->OnStopReport);
    FinalizeRun();
    return result;
}

void TfrxEngine::FinalizeRun()
{
    // Errors from closing the data sets are swallowed so the pages still finish, Running is
    // cleared and any container is freed.
    try {
        Report()->DataSets()->Finalize();
    } catch (const std::exception&) {
    }
    Pages()->Finish();
    Running = false;
    FContainer.reset();
}

bool TfrxEngine::InitializeRun()
{
    TfrxReport* report = Report();
    Pages()->Initialize();
    StartDate = Date();
    StartTime = Time();
    Running = true;
    FKeeping = false;
    CurVColumn = 0;
    FRepeatingVHeaders = FCrossOutput = false;   // a failed run may have left them set
    FContainer.reset();
    FAggregates->Clear();
    FInfo.clear();
    FInfoHits.Clear();
    FTopH.clear();
    FTopV.clear();
    FHomeBand.clear();
    // The aggregate list sees the band tree only through these callbacks, which read the TBandInfo
    // links PrepareBands fills in; GroupChain answers with the whole chain of the band's group.
    TfrxAggregateList::TBandTree tree;
    tree.Footer = [this](TfrxBand* b) { return Info(b).Footer; };
    tree.GroupChain = [this](TfrxBand* b) {
        TBandInfo& i = Info(b);
        return i.Group ? Info(i.Group).Sub : std::vector<TfrxBand*>();
    };
    tree.GroupFooter = [this](TfrxBand* b) { return Info(b).Footer; };
    tree.Details = [this](TfrxBand* b) { return Info(b).Sub; };
    tree.HomeBand = [this](TfrxComponent* c) {
        auto it = FHomeBand.find(c);
        return it == FHomeBand.end() ? nullptr : it->second;
    };
    // Each report page gets its horizontal and then its vertical band tree before its aggregates
    // are registered; FPage is set because PrepareBands works on it.
    for (int i = 0; i < report->PagesCount(); ++i) {
        auto* page = DynamicCast<TfrxReportPage>(report->PageAt(i));
        if (!page) continue;
        FPage = page;
        Pages()->AddSourcePage(page);
        PrepareBands(false);
        PrepareBands(true);
        FAggregates->AddItems(page, TopBands(page, false), TopBands(page, true), tree);
    }
    for (int i = 0; i < report->PagesCount(); ++i) {
        auto* page = DynamicCast<TfrxReportPage>(report->PageAt(i));
        if (!page) continue;
        // A report data set equal to a page's stops the check of all remaining pages; a band's
        // data set equal to the report's or the page's stops the check of that page's remaining
        // bands. Each case adds an error, which fails the run.
        if (report->DataSet() && report->DataSet() == page->DataSet()) {
            report->Errors()->Add("报表的 DataSet 与页面的 DataSet 不能是同一个数据集");
            break;
        }
        for (TfrxBand* b : TopBands(page, false)) {
            TfrxDataSet* ds = Info(b).DataSet;
            if (report->DataSet() && ds == report->DataSet()) {
                report->Errors()->Add("报表的 DataSet 与区带的 DataSet 不能是同一个数据集");
                break;
            }
            if (page->DataSet() && ds == page->DataSet()) {
                report->Errors()->Add("页面的 DataSet 与区带的 DataSet 不能是同一个数据集");
                break;
            }
        }
    }
    // Errors PrepareBands added for unconnected or misplaced bands fail the run here too.
    return report->Errors()->Count() == 0;
}

void TfrxEngine::PrepareBands(bool vertical)
{
    TfrxReport* report = Report();
    // Children are aligned first so the positions read below are final.
    FPage->AlignChildren();
    std::vector<TfrxBand*>& top = TopBands(FPage, vertical);
    top.clear();
    std::vector<TfrxBand*> bands, verticalBands;
    for (TfrxComponent* c : FPage->Objects())
        if (auto* b = DynamicCast<TfrxBand>(c)) {
            if (b->Vertical == vertical) bands.push_back(b);
            if (b->Vertical) verticalBands.push_back(b);
        }
    for (TfrxBand* b : bands) {
        PrepareShiftTree(b);
        TBandInfo& i = Info(b);
        i.Sub.clear();
        i.Header = i.Footer = i.Group = nullptr;
        i.HasVBands = false;
        i.DataSet = nullptr;
        if (auto* d = DynamicCast<TfrxDataBand>(b)) {
            i.DataSet = d->DataSet();
            // A data band without a data set but with a positive row count runs on its virtual
            // data set, ranged to that many rows; with neither it has no data set and no place in
            // the tree.
            if (!i.DataSet && d->RowCount() > 0) {
                d->VirtualDataSet()->SetRangeEndCount(d->RowCount());
                d->VirtualDataSet()->Initialize();
                i.DataSet = d->VirtualDataSet();
            }
        }
        if (!vertical) {
            std::vector<TfrxComponent*> objs = b->Objects();
            // An object lying wholly within a vertical band's horizontal span, to 1e-4, moves into
            // the first such vertical band with its left made relative to it, and FHomeBand
            // remembers the horizontal band it came from. A vertical band at 100 with width 50
            // takes an object at 110 with width 20, whose left becomes 10.
            for (TfrxComponent* o : objs)
                for (TfrxBand* vb : verticalBands)
                    if (o->Left() >= vb->Left() - 1e-4 && o->Left() + o->Width() <= vb->Left() + vb->Width() + 1e-4) {
                        FHomeBand[o] = b;
                        o->SetLeft(o->Left() - vb->Left());
                        o->SetParent(vb);
                        i.HasVBands = true;
                        break;
                    }
        }
    }
    // The bands that take part in the tree, in the order of their position.
    std::map<std::string, TfrxBand*> sorted;
    for (TfrxBand* b : bands) {
        int k = Info(b).ClassIndex;
        // Only class indexes 4 to 13 take part; below, 12 is chained as group headers, 13 paired
        // as their footers, 4 and 5 linked as headers and footers of data bands, and 6 to 11
        // treated as data levels.
        if (k < 4 || k > 13) continue;
        // The position, formatted to a fixed width of nine with two decimals, is the key, so for
        // non-negative positions that fit the width the map's string order follows the numeric
        // order.
        std::string key = Format("%9.2f", {vertical ? b->Left() : b->Top()});
        sorted.emplace(key, b);   // of two bands at one position, the first takes part
    }
    std::vector<TfrxBand*> list;
    for (auto& [k, b] : sorted) list.push_back(b);
    auto idx = [&](TfrxBand* b) { return Info(b).ClassIndex; };
    auto isData = [&](TfrxBand* b) { int k = idx(b); return k >= 6 && k <= 11; };
    // Groups.
    for (size_t i = 0; i < list.size(); ++i) {
        if (idx(list[i]) != 12) continue;
        size_t j = i;
        std::vector<TfrxBand*> chain;
        while (j < list.size() && idx(list[j]) == 12) chain.push_back(list[j++]);
        for (TfrxBand* g : chain) Info(g).Sub.clear();
        Info(chain.front()).Sub = chain;
        if (j < list.size() && isData(list[j])) Info(list[j]).Group = chain.front();
        else report->Errors()->Add(Res("enUnconnGroup") + " " + chain.front()->Name());
        // Skips the rest of the chain; the loop's increment then lands just after it.
        i = j - 1;
    }
    for (size_t i = 0; i < list.size();) {
        if (idx(list[i]) != 13) {
            ++i;
            continue;
        }
        int h = -1;
        // A group footer pairs with the nearest group header before it and both leave the list:
        // G1, G2, D, F2, F1 first pairs F2 with G2, leaving G1, D, F1, and then F1 with G1, so
        // nested groups close innermost first.
        for (int k = int(i) - 1; k >= 0; --k)
            if (idx(list[size_t(k)]) == 12) {
                h = k;
                break;
            }
        if (h < 0) {
            ++i;
            continue;
        }
        Info(list[size_t(h)]).Footer = list[i];
        list.erase(list.begin() + long(i));
        list.erase(list.begin() + h);
        // Scanning resumes at the header's old place, since every later element moved back two
        // places.
        i = size_t(h);
    }
    // Group headers without footers leave the list too; they are already chained and linked.
    list.erase(std::remove_if(list.begin(), list.end(), [&](TfrxBand* b) { return idx(b) == 12; }), list.end());
    for (size_t i = 0; i < list.size();) {
        if (idx(list[i]) == 13) {
            report->Errors()->Add(Res("enUnconnGFooter") + " " + list[i]->Name());
            list.erase(list.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Headers and footers.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!isData(list[i])) continue;
        // A data band takes only its immediate neighbours as header and footer.
        if (i > 0 && idx(list[i - 1]) == 4) Info(list[i]).Header = list[i - 1];
        if (i + 1 < list.size() && idx(list[i + 1]) == 5) Info(list[i]).Footer = list[i + 1];
    }
    std::vector<TfrxBand*> rest;
    for (size_t i = 0; i < list.size(); ++i) {
        int k = idx(list[i]);
        // A header or footer counts as used only when the neighbouring data band took it; unused
        // ones are reported, and none of them enter the data band tree.
        bool used = (k == 4 && i + 1 < list.size() && isData(list[i + 1]) && Info(list[i + 1]).Header == list[i]) ||
                    (k == 5 && i > 0 && isData(list[i - 1]) && Info(list[i - 1]).Footer == list[i]);
        if (k == 4 || k == 5) {
            if (!used) report->Errors()->Add(Res("enUnconnHeader") + " " + list[i]->Name());
            continue;
        }
        rest.push_back(list[i]);
    }
    // The tree of data bands.
    std::vector<bool> reached(rest.size(), false);
    // A band's children are the following bands whose index is exactly one higher, up to the first
    // band whose index is not higher than the parent's; deeper bands are reached through their own
    // parents. Only bands with a data set are linked, but the children of the others are still
    // walked.
    std::function<void(size_t, TfrxBand*)> take = [&](size_t from, TfrxBand* parent) {
        int pk = idx(parent);
        for (size_t j = from; j < rest.size(); ++j) {
            int k = idx(rest[j]);
            if (k <= pk) break;
            if (k == pk + 1) {
                reached[j] = true;
                if (Info(rest[j]).DataSet) Info(parent).Sub.push_back(rest[j]);
                take(j + 1, rest[j]);
            }
        }
    };
    // Bands of index 6 start the trees. Indexes 6, 7, 8, 7, 6 give two roots, the first with two
    // children, the first of which has one child; a 6 followed directly by an 8 leaves the 8
    // unreached, and it is reported.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (idx(rest[i]) != 6) continue;
        reached[i] = true;
        if (Info(rest[i]).DataSet) top.push_back(rest[i]);
        take(i + 1, rest[i]);
    }
    for (size_t i = 0; i < rest.size(); ++i)
        if (!reached[i]) report->Errors()->Add(Res("enBandPos") + " " + rest[i]->Name());
}

void TfrxEngine::PrepareShiftTree(TfrxBand* band)
{
    TBandInfo& info = Info(band);
    // The tree is built once per band, which object each object moves with when objects above it
    // grow.
    if (info.ShiftPrepared) return;
    info.ShiftPrepared = true;
    info.ShiftRoots.clear();
    std::vector<TfrxReportComponent*> objs;
    for (TfrxComponent* c : band->Objects())
        if (auto* r = DynamicCast<TfrxReportComponent>(c)) {
            r->ShiftChildren.clear();
            objs.push_back(r);
        }
    // Each object's parent is the object above it, overlapping it horizontally, with the smallest
    // gap from that object's bottom to its top; a gap down to -1e-4 still counts as above. With
    // objects ending at 40 and 60 above an object at 70, the one ending at 60 is the parent;
    // objects with nothing above are roots.
    for (TfrxReportComponent* o : objs) {
        TfrxReportComponent* best = nullptr;
        double bestGap = 0;
        for (TfrxReportComponent* other : objs) {
            if (other == o) continue;
            double gap = o->Top() - (other->Top() + other->Height());
            if (gap <= -1e-4) continue;
            if (!(other->Left() < o->Left() + o->Width() - 1e-4 && other->Left() + other->Width() - 1e-4 > o->Left()))
                continue;
            if (!best || gap < bestGap) {
                best = other;
                bestGap = gap;
            }
        }
        if (best) best->ShiftChildren.push_back(o);
        else info.ShiftRoots.push_back(o);
    }
}

bool TfrxEngine::RunDialogs()
{
    // Dialog pages show only with controls, and no control class exists in
    // this system; a layout's dialog pages therefore never stop a run.
    return true;
}

void TfrxEngine::RunReportPages()
{
    TfrxReport* report = Report();
    FFirstReportPage = true;
    // With a report data set every visible page that is not a sub-report page runs once per
    // record; sub-report pages run only from the bands that hold them.
    auto runPages = [&]() {
        for (int i = 0; i < report->PagesCount(); ++i) {
            auto* page = DynamicCast<TfrxReportPage>(report->PageAt(i));
            if (!page || !page->Visible() || page->IsSubReport()) continue;
            if (report->Terminated()) break;
            RunPage(page);
            // Only the very first page run of a pass counts as the first report page, which
            // StartPage uses to set the base page.
            FFirstReportPage = false;
        }
    };
    if (TfrxDataSet* ds = report->DataSet()) {
        ds->First();
        while (!ds->Eof() && !report->Terminated()) {
            runPages();
            ds->Next();
        }
    } else {
        runPages();
    }
}

void TfrxEngine::RunPage(TfrxReportPage* page)
{
    TfrxReport* report = Report();
    FPage = page;
    // A sub-report page only shows its data bands at the current position; page events, the page
    // data set and the page start belong to the page that holds it.
    if (page->IsSubReport()) {
        ShowDataBands(TopBands(page, false));
        return;
    }
    FPageStart = true;
    report->DoNotifyEvent(page, page->OnBeforePrint);
    // A page data set repeats the whole page body once per record.
    if (TfrxDataSet* ds = page->DataSet()) {
        ds->First();
        while (!ds->Eof() && !report->Terminated()) {
            RunPageBody(page);
            ds->Next();
        }
    } else {
        RunPageBody(page);
    }
    report->DoNotifyEvent(page, page->OnAfterPrint);
}

void TfrxEngine::RunPageBody(TfrxReportPage* page)
{
    TfrxReport* report = Report();
    // A page whose bands find no detail row is left out entirely, unless the report prints when
    // empty.
    if (!HasDetailData(TopBands(page, false), true, report->EngineOptions()->PrintIfEmpty)) return;
    StartPage();
    ShowPageObjects(page);
    // A report-level manual build handler takes precedence over the page's, and either one
    // replaces the automatic data band output.
    if (report->OnManualBuild) report->OnManualBuild(page);
    else if (!page->OnManualBuild.empty()) report->DoNotifyEvent(page, page->OnManualBuild);
    else ShowDataBands(TopBands(page, false));
    ShowBandByClass(TfrxReportSummary::StaticClass());
    // FLastPage is true only while this EndPage runs, so footers that skip the last page see it.
    FLastPage = true;
    EndPage();
    FLastPage = false;
}

void TfrxEngine::ShowPageObjects(TfrxReportPage* page)
{
    std::vector<TfrxComponent*> objs;
    for (TfrxComponent* c : page->Objects())
        if (!c->Is<TfrxBand>()) objs.push_back(c);
    if (objs.empty()) return;
    // Loose page objects move into a temporary null band so they go through the normal band
    // output; on both paths they return to the page and the band's info record is dropped, since
    // the band's address does not outlive the call.
    TfrxNullBand band(nullptr);
    for (TfrxComponent* c : objs) c->SetParent(&band);
    try {
        ShowBand(&band);
    } catch (...) {
        for (TfrxComponent* c : objs) c->SetParent(page);
        ForgetInfo(&band);
        throw;
    }
    for (TfrxComponent* c : objs) c->SetParent(page);
    ForgetInfo(&band);
}

void TfrxEngine::StartPage()
{
    FHeaderList.Clear();
    TfrxBand* title = FPage->FindBand(TfrxReportTitle::StaticClass());
    TfrxBand* header = FPage->FindBand(TfrxPageHeader::StaticClass());
    // The order in the list decides whether title or page header prints first.
    if (FPage->TitleBeforeHeader) {
        if (title) FHeaderList.Add(title, false, 0);
        if (header) FHeaderList.Add(header, false, 0);
    } else {
        if (header) FHeaderList.Add(header, false, 0);
        if (title) FHeaderList.Add(title, false, 0);
    }
    FColumnFooter = FPage->FindBand(TfrxColumnFooter::StaticClass());
    FPageFooter = FPage->FindBand(TfrxPageFooter::StaticClass());
    // Printable height and width are the paper size less the margins, scaled by fr01cm.
    PageHeight = (FPage->PaperHeight() - FPage->TopMargin - FPage->BottomMargin) * fr01cm;
    PageWidth = (FPage->PaperWidth() - FPage->LeftMargin - FPage->RightMargin) * fr01cm;
    CurX = 0;
    CurY = 0;
    CurColumn = 1;
    FSubreportLeft = 0;
    FFirstPage = true;
    FLastPage = false;
    // PrintOnPreviousPage continues on the last page at its last used position and shows only the
    // title there; otherwise a new page with overlay and headers opens.
    if (Pages()->Count() > 0 && FPage->PrintOnPreviousPage) {
        Pages()->PageIndex = Pages()->Count() - 1;
        CurY = Pages()->GetLastY();
        if (title) {
            FHeaderList.Remove(title);
            ShowBand(title);
        }
    } else {
        AddPageWithHeaders();
    }
    if (FFirstReportPage) Pages()->BasePage = Pages()->PageIndex;
    FColumnTop = CurY;
    // The column header prints once here and joins the list so it repeats in later columns and on
    // later pages.
    if (TfrxBand* ch = FPage->FindBand(TfrxColumnHeader::StaticClass())) {
        ShowBand(ch);
        FHeaderList.Add(ch, false, 0);
    }
    if (title) FHeaderList.Remove(title);
    Pages()->Outline()->LevelRoot();
    if (!FPage->OutlineText.empty())
        Pages()->Outline()->AddItem(VarToStr(Report()->Calc(FPage->OutlineText)), 0);
}

void TfrxEngine::AddPageWithHeaders()
{
    // The overlay prints first and CurY returns to 0 after it, so it takes no room from the
    // headers and rows drawn over it.
    Pages()->AddPage(FPage);
    CurY = 0;
    ShowBandByClass(TfrxOverlay::StaticClass());
    CurY = 0;
    const double savedX = CurX;
    for (int i = 0; i < FHeaderList.Count(); ++i) {
        TfrxHeaderListItem item = FHeaderList.Items(i);
        CurX = item.Left;
        TfrxBand* b = item.Band;
        if (!b) continue;
        // Skipped: a page header on the first page when it should not print there, headers already
        // inside a kept block, which move with it, and bands holding vertical bands while a cross
        // band is being output.
        if (b->Is<TfrxPageHeader>() && FFirstPage && !b->PrintOnFirstPage) continue;
        if (FKeeping && item.IsInKeepList) continue;
        TBandInfo& info = Info(b);
        if (FCrossOutput && info.HasVBands) continue;
        info.Overflow = true;
        // Line numbers come from the band's own counters, so a reprinted header shows the values
        // of its rows.
        CurLine = info.LineN;
        CurLineThrough = info.LineThrough;
        FReprinting = true;
        // The title's entry is emptied before it prints, so it appears on one page only.
        if (b->Is<TfrxReportTitle>()) FHeaderList.Items(i).Band = nullptr;
        // A header of a new page is placed whatever room it finds: one taller
        // than the page would otherwise ask for a new page again and again.
        struct TRestore {
            // The guard puts back the outer value when the loop body ends, also when ShowBand
            // throws.
            TfrxBand*& Placing;
            TfrxBand* const Outer;
            ~TRestore() { Placing = Outer; }
        } restore{FPlacingHeader, FPlacingHeader};
        FPlacingHeader = b;
        ShowBand(b);
        FReprinting = false;
        info.Overflow = false;
    }
    CurX = savedX;
}

bool TfrxEngine::HasDetailData(const std::vector<TfrxBand*>& subBands, bool isPage, bool force)
{
    // Otherwise an empty band list counts as data only below a page, so a page without bands is
    // skipped while a data band without details still prints.
    if (force) return true;
    bool result = subBands.empty() ? !isPage : false;
    for (TfrxBand* sub : subBands) {
        TBandInfo& info = Info(sub);
        // The check is not read-only: every detail data set gets its OnMasterDetail event and
        // moves to its first record, also after a result was found; only the recursion stops once
        // one band has data.
        if (!info.DataSet) continue;
        Report()->DoNotifyEvent(sub, static_cast<TfrxDataBand*>(sub)->OnMasterDetail);
        info.DataSet->First();
        // A detail level has data when its data set has a record and, recursively, its own details
        // have data or it prints with empty details.
        if (!info.DataSet->Eof() && !result)
            result = HasDetailData(info.Sub, false, static_cast<TfrxDataBand*>(sub)->PrintIfDetailEmpty);
    }
    return result;
}

void TfrxEngine::ResetMemoLastValues(TfrxBand* band)
{
    for (TfrxComponent* c : band->Objects())
        if (auto* m = DynamicCast<TfrxCustomMemoView>(c)) m->LastValue = Null();
}

TfrxDataSet* TfrxEngine::StartRows(TfrxBand* band)
{
    // Rewinds the band's data set and restarts its line counters and its memos' last values;
    // nullptr when the band has no data set.
    TBandInfo& info = Info(band);
    TfrxDataSet* ds = info.DataSet;
    if (!ds) return nullptr;
    ds->First();
    info.LineN = 1;
    info.LineThrough = 1;
    ResetMemoLastValues(band);
    return ds;
}

void TfrxEngine::ShowDataBands(const std::vector<TfrxBand*>& bands)
{
    TfrxReport* report = Report();
    ProcessMessages();
    if (report->Terminated()) return;
    // x holds the top of the row placed last; multi-column layout returns to it for the next
    // column.
    double x = CurY;
    for (TfrxBand* b : bands) {
        auto* band = static_cast<TfrxDataBand*>(b);
        TBandInfo& info = Info(band);
        TfrxDataSet* ds = StartRows(band);
        if (!ds) continue;
        band->SetCurColumn(1);
        bool first = true;
        // rowKeepPos marks where the current row of columns began in the output and footerKeepPos
        // where the last row began, so either can be cut and moved later.
        int rowKeepPos = 0, footerKeepPos = 0;
        bool shown = false;
        while (!ds->Eof()) {
            // A record whose details are all empty is skipped unless the band prints with empty
            // details; it still advances the data set and can print a per-row footer.
            if (HasDetailData(info.Sub, false, band->PrintIfDetailEmpty)) {
                if (first) {
                    // On the first shown row a kept band or a kept header opens a keep block;
                    // StartKeep ignores the second call while one is open.
                    if (band->KeepTogether) StartKeep(band);
                    if (band->KeepHeader && info.Header) StartKeep(band);
                    if (info.Header) {
                        ShowBand(info.Header);
                        if (info.Header->ReprintOnNewPage) FHeaderList.Add(info.Header, FKeeping, CurX);
                    }
                } else if (!info.Group && band->KeepTogether) {
                    StartKeep(band);
                }
                // Group headers start on the first row and afterwards are checked for a change of
                // their condition.
                if (info.Group) {
                    if (first) InitGroups(band, info.Group, 0, true);
                    else CheckGroups(band, info.Group, x, rowKeepPos);
                }
                if (band->KeepFooter) footerKeepPos = Pages()->GetCurPosition();
                if (band->Columns > 1 && band->CurColumn() == 1) rowKeepPos = Pages()->GetCurPosition();
                x = CurY;
                CurLine = info.LineN;
                CurLineThrough = info.LineThrough;
                ShowBand(band);
                shown = true;
                // Closing the header's block after the first row keeps the header together with at
                // least one row.
                if (first && band->KeepHeader && info.Header) EndKeep(band);
                ++info.LineN;
                ++info.LineThrough;
                CheckBandColumns(band, rowKeepPos, x);
                AddBandOutline(band);
                ShowDataBands(info.Sub);
                // Closes the outline level AddBandOutline opened for this row.
                if (!band->OutlineText.empty()) Pages()->Outline()->LevelUp();
                first = false;
            }
            FPageStart = false;
            if (band->FooterAfterEach) ShowBand(info.Footer);
            if (!info.Group && band->KeepTogether) EndKeep(band);
            ds->Next();
            // Continues while the band has no row limit or has printed no more than its limit:
            // with RowCount 3 the loop stops after the third row, when LineN is 4. It also stops
            // when the report is terminated.
            if (!((band->RowCount() == 0 || band->RowCount() >= info.LineN) && !report->Terminated())) break;
        }
        // Setting the last column makes CheckBandColumns finish the pending row of columns.
        band->SetCurColumn(band->Columns);
        CheckBandColumns(band, rowKeepPos, x);
        if (info.Group) ShowGroupFooters(info.Group, 0);
        // Footer and the header's removal from the reprint list happen only when a row was shown,
        // so an empty band prints neither header nor footer.
        if (shown) {
            if (!band->FooterAfterEach) {
                // A kept footer moves together with the last row, from the position saved before
                // that row.
                if (band->KeepFooter && info.Footer) StartKeep(band, footerKeepPos);
                ShowBand(info.Footer);
                if (band->KeepFooter && info.Footer) EndKeep(band);
            }
            if (info.Header) FHeaderList.Remove(info.Header);
            if (info.Group && band->KeepTogether) EndKeep(band);
        }
        if (report->Terminated()) break;
        FPageStart = false;
    }
}

void TfrxEngine::InitGroups(TfrxBand* dataBand, TfrxBand* group, int from, bool reset)
{
    TfrxReport* report = Report();
    std::vector<TfrxBand*>& chain = Info(group).Sub;
    // Prints the group headers from level from onwards, records each condition's value for later
    // comparison, and registers headers that repeat on new pages or after horizontal breaks.
    for (int i = from; i < int(chain.size()); ++i) {
        TfrxBand* h = chain[size_t(i)];
        TBandInfo& hi = Info(h);
        // The first call restarts the line counters; after a change the changed level counts one
        // more group instead.
        if (reset) {
            hi.LineN = 1;
            hi.LineThrough = 1;
            ResetMemoLastValues(h);
        } else {
            ++hi.LineN;
            if (i + 1 < int(chain.size())) Info(chain[size_t(i + 1)]).LineN = 0;
            ++hi.LineThrough;
        }
        CurLine = hi.LineN;
        CurLineThrough = hi.LineThrough;
        report->CurObject = h->Name();
        hi.LastValue = report->Calc(h->Condition);
        if (h->KeepTogether) StartKeep(h);
        ShowBand(h);
        AddBandOutline(h);
        if (h->ReprintOnNewPage) {
            if (h->Vertical) FVHeaders.push_back(h);
            else FHeaderList.Add(h, FKeeping, CurX);
        }
        reset = true;   // levels below a changed one start afresh
        (void)dataBand;
    }
}

void TfrxEngine::CheckGroups(TfrxBand* dataBand, TfrxBand* group, double x, int keepPos)
{
    TfrxReport* report = Report();
    std::vector<TfrxBand*>& chain = Info(group).Sub;
    // Finds the outermost level whose condition changed; that level and every inner one close and
    // reopen, and nothing happens when no level changed.
    for (int i = 0; i < int(chain.size()); ++i) {
        TfrxBand* h = chain[size_t(i)];
        report->CurObject = h->Name();
        Variant v = report->Calc(h->Condition);
        if (SameGroupValue(v, Info(h).LastValue)) continue;
        TBandInfo& di = Info(dataBand);
        auto* db = static_cast<TfrxDataBand*>(dataBand);
        // Pending columns of the data band are finished before the footers print.
        db->SetCurColumn(db->Columns);
        CheckBandColumns(db, keepPos, x);
        bool stepped = false;
        // The data set steps back one record so the footers see the last row of the old group;
        // when the step fails the footers see the new row and no step forward follows.
        try {
            di.DataSet->Prior();
            stepped = true;
        } catch (const std::exception&) {
        }
        ShowGroupFooters(group, i);
        if (stepped) di.DataSet->Next();
        InitGroups(dataBand, group, i, false);
        // The data band's line count restarts for the new group while LineThrough keeps counting.
        di.LineN = 1;
        ResetMemoLastValues(dataBand);
        break;
    }
}

void TfrxEngine::ShowGroupFooters(TfrxBand* group, int from)
{
    std::vector<TfrxBand*>& chain = Info(group).Sub;
    // Footers close innermost first, down to level from.
    for (int i = int(chain.size()) - 1; i >= from; --i) {
        TfrxBand* h = chain[size_t(i)];
        ShowBand(Info(h).Footer);
        if (!h->OutlineText.empty()) Pages()->Outline()->LevelUp();
        if (h->Vertical) FVHeaders.erase(std::remove(FVHeaders.begin(), FVHeaders.end(), h), FVHeaders.end());
        else FHeaderList.Remove(h);
        if (h->KeepTogether) EndKeep(h);
    }
}

bool TfrxEngine::Building() const { return Running && FPage; }

void TfrxEngine::ShowBand(TfrxBand* band)
{
    // Nothing is shown for a null band or outside a run with a current page.
    if (!band || !Building()) return;
    if (band->KeepChild) StartKeep(band);
    PlaceBand(band);
    if (TfrxChild* child = band->Child())
        if (band->Visible() || band->PrintChildIfInvisible) ShowBand(child);
    if (band->KeepChild) EndKeep(band);
    // A data band adds its row to the aggregates only after it and its child were placed.
    if (band->Is<TfrxDataBand>()) FAggregates->AddValue(band, 0);
}

void TfrxEngine::ShowBandByClass(TClass bandClass)
{
    if (FPage)
        if (TfrxBand* b = FPage->FindBand(bandClass)) ShowBand(b);
}

bool TfrxEngine::IsFooterLike(TfrxBand* band)
{
    int k = Info(band).ClassIndex;
    return k == 1 || k == 3 || k == 5 || k == 13 || k == 16;
}

void TfrxEngine::ResetBandAggregates(TfrxBand* band) { FAggregates->Reset(band); }

void TfrxEngine::PlaceBand(TfrxBand* band)
{
    TfrxReport* report = Report();
    TBandInfo& info = Info(band);
    double savedX = CurX;
    std::vector<int> crossBreaks;
    // A band holding vertical bands runs its own before-print events here and then fills itself
    // with copies, one set per vertical band shown, starting at the left edge.
    if (info.HasVBands) {
        report->CurObject = band->Name();
        band->BeforePrint();
        report->DoBeforePrint(band);
        FillCrossBand(band);
        CurX = 0;
        Pages()->AppendPages = true;
        // A break for want of room may show a header that is a cross band too.
        crossBreaks = FCrossBreaks;
    }
    if (band->Vertical) {
        ShowVerticalBand(band);
        return;
    }
    auto* dataBand = DynamicCast<TfrxDataBand>(band);
    const bool multiColumn = dataBand && dataBand->Columns > 1;
    // A visible band that starts a new page does so unless it is reprinted or output to a
    // container; data bands and group headers do it only from their second row on, so the first
    // row does not leave an empty page behind.
    if (!FReprinting && band->Visible() && band->StartNewPage && !FContainer &&
        (!(dataBand || band->Is<TfrxGroupHeader>()) || info.LineThrough != 1))
        NewPage();
    PrepareBand(band);
    bool split = false;
    if (band->Visible()) {
        // A band too tall for the rest of the page is split when allowed, otherwise moved to the
        // next column or page; multi-column bands, overlays, container output and the header being
        // placed are exempt.
        if (!multiColumn && !band->Is<TfrxOverlay>() && FreeSpace() < band->Height() - 1e-4 && !FContainer &&
            band != FPlacingHeader) {
            if (band->AllowSplit) {
                SplitBand(band);
                split = true;
            } else {
                NewColumn();
            }
        }
        if (!split) {
            if (!band->Is<TfrxNullBand>()) {
                // A multi-column band keeps its own left offset added to the column's; other bands
                // start at the column's left.
                band->SetLeft(multiColumn ? band->Left() + CurX : CurX);
                band->SetTop(CurY);
            }
            // Output goes to the inline sub-report container, into cross band segments, as a
            // reprint added once per page, or as a new object.
            if (FContainer) OutputToContainer(band);
            else if (info.HasVBands) ShowCrossBand(band, crossBreaks);
            else if (FReprinting) {
                if (!Pages()->BandExists(band)) Pages()->AddObject(band);
            } else {
                Pages()->AddObject(band);
            }
            CurY += band->Height();
        }
    }
    // Finish events run for invisible bands too; footer-like bands then reset their totals, and
    // visible bands run their sub-reports below them.
    FinishBand(band);
    if (IsFooterLike(band)) ResetBandAggregates(band);
    if (band->Visible()) ShowSubreports(band);
    if (info.HasVBands) CurX = savedX;
}

void TfrxEngine::PrepareBand(TfrxBand* band)
{
    TfrxReport* report = Report();
    // Aggregates computed during this band's events belong to it.
    FAggregateBand = band;
    PrepareShiftTree(band);
    const bool filling = band == FCrossBand;
    // For the cross band these events already ran in PlaceBand.
    if (!filling) {
        report->CurObject = band->Name();
        band->BeforePrint();
        report->DoBeforePrint(band);
    }
    // While the cross band is filled, the copies made from its vertical bands
    // have had their data already; its own objects, in no vertical band, are
    // evaluated here for the row like those of any band.
    const size_t ownObjects = filling ? size_t(std::max(0, Info(band).InitialObjects)) : SIZE_MAX;
    // SIZE_MAX means every object is evaluated.
    bool hasInline = false;
    std::vector<std::pair<TfrxStretcheable*, double>> grown;
    // A pooled vector holds a snapshot of the band's objects for the walk.
    TObjectList objs(*this);
    objs->assign(band->Objects().begin(), band->Objects().end());
    for (size_t i = 0; i < objs->size(); ++i) {
        TfrxComponent* c = (*objs)[i];
        const TClassKinds kinds = KindsOf(c);
        if (!kinds.ReportComponent) continue;
        auto* o = static_cast<TfrxReportComponent*>(c);
        if (kinds.Subreport) hasInline |= static_cast<TfrxSubreport*>(o)->PrintOnParent;
        if (i < ownObjects) {
            report->CurObject = o->Name();
            o->BeforePrint();
            if (band->Visible()) {
                report->DoBeforePrint(o);
                if (o->Visible()) {
                    o->GetData();
                    report->DoNotifyEvent(o, o->OnAfterData);
                }
            }
        }
        // A stretcheable object only grows: a computed height below its current one leaves it
        // unchanged. Each growth is recorded for the shift walk.
        if (band->Visible() && o->Visible() && Stretches(o)) {
            auto* s = static_cast<TfrxStretcheable*>(o);
            double h = s->CalcHeight();
            if (h > s->Height()) {
                double g = h - s->Height();
                s->SetHeight(h);
                grown.emplace_back(s, g);
            }
        }
    }
    if (!band->Visible()) return;
    if (!grown.empty()) {
        // Shift the objects below each grown one, down the shift tree.
        std::unordered_map<TfrxReportComponent*, double> growth;
        for (auto& [s, g] : grown) growth[s] = g;
        // A smAlways object moves by its parent's shift and passes that plus its own growth to its
        // children; a smWhenOverlapped object moves only as far as needed to clear its parent's
        // new bottom; objects of other modes and their children stay where they are. A memo
        // growing by 20 moves an smAlways object below it by 20.
        std::function<void(std::vector<TfrxReportComponent*>&, double, TfrxReportComponent*)> walk =
            [&](std::vector<TfrxReportComponent*>& list, double shift, TfrxReportComponent* parent) {
                for (TfrxReportComponent* o : list) {
                    auto* v = DynamicCast<TfrxView>(o);
                    TfrxShiftMode mode = v ? v->ShiftMode : smAlways;
                    auto git = growth.find(o);
                    double own = git == growth.end() ? 0 : git->second;
                    if (mode == smAlways) {
                        o->SetTop(o->Top() + shift);
                        walk(o->ShiftChildren, shift + own, o);
                    } else if (mode == smWhenOverlapped) {
                        double pb = parent ? parent->Top() + parent->Height() : 0;
                        double d = 0;
                        if (parent && o->Top() < pb) {
                            d = pb - o->Top();
                            o->SetTop(pb);
                        }
                        walk(o->ShiftChildren, d + own, o);
                    }
                }
            };
        walk(Info(band).ShiftRoots, 0, nullptr);
    }
    // Inline sub-reports run after shifting, so they start from the final positions.
    if (hasInline) ShowInlineSubreports(band);
    double maxBottom = 0;
    for (TfrxComponent* c : band->Objects()) {
        double b = c->Top() + c->Height();
        // A TfrxDMPMemoView with a bottom frame adds fr1CharY to its bottom.
        if (KindsOf(c).DMPMemo)
            if (auto* v = DynamicCast<TfrxView>(c); v && v->Frame()->Typ.Contains(ftBottom)) b += fr1CharY;
        maxBottom = std::max(maxBottom, b);
    }
    // A stretched band takes the lowest object bottom as its height, so it can shrink as well as
    // grow.
    if (band->Stretched) band->SetHeight(maxBottom);
    report->DoNotifyEvent(band, band->OnAfterCalcHeight);
    for (TfrxComponent* c : band->Objects()) {
        const TClassKinds kinds = KindsOf(c);
        if (!kinds.Stretcheable) continue;
        auto* s = static_cast<TfrxStretcheable*>(c);
        // smMaxHeight objects reach down to the lowest bottom found, less fr1CharY for such a memo
        // with a bottom frame.
        if (s->StretchMode != smMaxHeight) continue;
        double h = maxBottom - s->Top();
        if (kinds.DMPMemo && s->Frame()->Typ.Contains(ftBottom)) h -= fr1CharY;
        s->SetHeight(h);
    }
}

void TfrxEngine::FinishBand(TfrxBand* band)
{
    TfrxReport* report = Report();
    // The band's objects as they were when it finished, cast once for both rounds.
    TObjectList objs(*this);
    for (TfrxComponent* c : band->Objects())
        if (KindsOf(c).ReportComponent) objs->push_back(c);
    // After-print events run only for a visible band, while every object's own AfterPrint runs in
    // any case.
    if (band->Visible())
        for (TfrxComponent* c : *objs) {
            auto* o = static_cast<TfrxReportComponent*>(c);
            report->CurObject = o->Name();
            report->DoAfterPrint(o);
        }
    for (TfrxComponent* c : *objs) static_cast<TfrxReportComponent*>(c)->AfterPrint();
    report->CurObject = band->Name();
    report->DoAfterPrint(band);
    band->AfterPrint();
    TBandInfo& info = Info(band);
    // Objects added beyond the recorded count, the copies of inline sub-reports or cross output,
    // are freed from the end back to that count, and the count returns to -1.
    if (info.InitialObjects >= 0) {
        while (int(band->Objects().size()) > info.InitialObjects) FreeObject(band->Objects().back());
        info.InitialObjects = -1;
    }
}

// ---- pages and columns ------------------------------------------------------------------------------

void TfrxEngine::EndPage()
{
    // Multi-column pages close their last column and reset the column state first.
    if (FPage->Columns() > 1) {
        ShowColumnFooter();
        CurX = FSubreportLeft;
        CurColumn = 1;
        FColumnTop = 0;
    }
    for (TfrxBand* b : {FColumnFooter, FPageFooter}) {
        if (!b) continue;
        // The page footer sits at the bottom of the printable height: height 1000 and a footer 50
        // high put it at 950. The column footer stays at the current position.
        if (b->Is<TfrxPageFooter>()) CurY = PageHeight - b->Height();
        PrepareBand(b);
        // Left out on the first page without PrintOnFirstPage, or on the last page without
        // PrintOnLastPage.
        bool leftOut = (FFirstPage && !b->PrintOnFirstPage) || (FLastPage && !b->PrintOnLastPage);
        if (b->Visible() && !leftOut) {
            b->SetLeft(0);
            b->SetTop(CurY);
            // A footer is added once per page even if EndPage places it more than once.
            if (!Pages()->BandExists(b)) Pages()->AddObject(b);
            CurY += b->Height();
        }
        FinishBand(b);
        // Totals reset unless a visible footer was left out, so its totals carry over to a page
        // that prints it.
        if (!leftOut || !b->Visible()) ResetBandAggregates(b);
    }
    FFirstPage = false;
}

void TfrxEngine::NewPage()
{
    if (!Building()) return;
    const int keepPos = FKeepPosition;
    // While keeping, the objects placed since the keep began are cut before the page ends and
    // pasted on the new page below its headers; the outline entries move by the same amount.
    if (FKeeping) Pages()->CutObjects(keepPos);
    EndPage();
    AddPageWithHeaders();
    if (FKeeping) {
        FAggregates->EndKeep();
        Pages()->PasteObjects(0, CurY);
        Pages()->Outline()->ShiftItems(FKeepOutline, int(std::nearbyint(CurY)));
        CurY = Pages()->GetLastY();
    }
    // The keep ends after one move, so a block taller than a page is not moved again.
    FKeeping = false;
    FKeepBand = nullptr;
    AddPageOutline();
}

void TfrxEngine::NewColumn()
{
    if (!Building()) return;
    // The last column leads to a new page; otherwise the column footer prints and the next column
    // opens.
    if (CurColumn >= FPage->Columns()) {
        NewPage();
        return;
    }
    ShowColumnFooter();
    AdvanceColumn();
}

double TfrxEngine::ColumnX(int column) const
{
    // Column positions are millimetres, with either decimal separator.
    TStringList* pos = FPage->ColumnPositions();
    // A column without a position entry, or with one that does not parse, starts at 0.
    if (column < 1 || column - 1 >= pos->Count()) return 0;
    try {
        return frxUtils::StrToFloatAnySeparator((*pos)[column - 1]) * fr01cm;
    } catch (const std::exception&) {
        return 0;
    }
}

void TfrxEngine::AdvanceColumn()
{
    ++CurColumn;
    const double x = ColumnX(CurColumn);
    // Every column starts at the top recorded when the page's columns began.
    CurY = FColumnTop;
    for (int i = 0; i < FHeaderList.Count(); ++i) {
        TfrxHeaderListItem item = FHeaderList.Items(i);
        TfrxBand* b = item.Band;
        if (!b) continue;
        // The page header repeats only when the columns start at the very top, and even then only
        // takes room: it is prepared and counted in CurY but not added to the page again.
        if (b->Is<TfrxPageHeader>() && CurY != 0) continue;
        // Each header repeats with its whole child chain, at its own left plus the column's
        // position.
        for (TfrxBand* c = b; c; c = c->Child()) {
            Info(c).Overflow = true;
            PrepareBand(c);
            if (c->Visible()) {
                c->SetLeft(item.Left + x);
                c->SetTop(CurY);
                if (!c->Is<TfrxPageHeader>()) Pages()->AddObject(c);
                CurY += c->Height();
            }
            FinishBand(c);
            Info(c).Overflow = false;
        }
    }
    CurX = FSubreportLeft + x;
}

void TfrxEngine::ShowColumnFooter()
{
    TfrxBand* b = FColumnFooter;
    if (!b) return;
    PrepareBand(b);
    if (b->Visible()) {
        // The column footer's left is CurX less the sub-report offset.
        b->SetLeft(CurX - FSubreportLeft);
        b->SetTop(CurY);
        Pages()->AddObject(b);
    }
    FinishBand(b);
    // Column totals restart after each column footer.
    ResetBandAggregates(b);
}

void TfrxEngine::StartKeep(TfrxBand* band, int position)
{
    // Keep blocks do not nest, and none opens while FPageStart is set.
    if (FKeeping || FPageStart) return;
    FKeeping = true;
    FKeepBand = band;
    // A position of 0 means the current output position.
    FKeepPosition = position != 0 ? position : Pages()->GetCurPosition();
    FKeepOutline = Pages()->Outline()->GetCurPosition();
    FAggregates->StartKeep();
}

void TfrxEngine::EndKeep(TfrxBand* band)
{
    // Only the band that opened the block may close it.
    if (FKeepBand != band) return;
    FKeeping = false;
    FKeepBand = nullptr;
    FAggregates->EndKeep();
}

void TfrxEngine::CheckBandColumns(TfrxDataBand* band, int rowKeepPos, double x)
{
    // For multi-column data bands rows run across the columns, and the lowest bottom reached so
    // far, MaxY, decides where the next row of columns starts.
    if (band->Columns < 2) return;
    band->MaxY = std::max(band->MaxY, CurY);
    if (band->CurColumn() < band->Columns) {
        // Before the last column the next one starts at the same top x.
        CurY = x;
    } else if (band->MaxY <= PageHeight - FooterHeight()) {
        CurY = band->MaxY;
    } else if (FKeeping) {
        NewColumn();
    } else {
        // Otherwise the row is cut from its start, pasted at the top of the next column or page,
        // and CurY moves on by the row's height, MaxY - x: a row from 800 to 950 pasted at 100
        // leaves CurY at 250. While keeping, the keep block's own move handles this instead.
        const double maxY = band->MaxY;
        Pages()->CutObjects(rowKeepPos);
        NewColumn();
        Pages()->PasteObjects(CurX, CurY);
        CurY += maxY - x;
    }
    band->SetCurColumn(band->CurColumn() + 1);
}

void TfrxEngine::AddBandOutline(TfrxBand* band)
{
    if (band->OutlineText.empty()) return;
    std::string text = VarToStr(Report()->Calc(band->OutlineText));
    // The entry points at the band's top, since CurY has already moved below it.
    Pages()->Outline()->AddItem(text, int(std::nearbyint(CurY - band->Height())));
}

void TfrxEngine::AddPageOutline()
{
    Pages()->Outline()->LevelRoot();
    if (!FPage->OutlineText.empty())
        Pages()->Outline()->AddItem(VarToStr(Report()->Calc(FPage->OutlineText)), 0);
}

// ---- split bands ------------------------------------------------------------------------------------

void TfrxEngine::SplitBand(TfrxBand* band)
{
    // Splits the band part by part: all objects are detached, each part takes back those that fit
    // in the free space, and the rest move up by that space for the next part.
    std::vector<TfrxComponent*> all = band->Objects();
    std::vector<TfrxComponent*> remaining;
    std::unordered_map<TfrxComponent*, double> saved;
    for (TfrxComponent* c : all) {
        // Sub-reports are detached with the rest but take part in no part.
        if (c->Is<TfrxSubreport>()) continue;
        remaining.push_back(c);
        if (Stretches(c)) {
            static_cast<TfrxStretcheable*>(c)->StartPart();
            // Stretching objects start a part sequence, and their full height is saved so the
            // remainder can be restored after each cut.
            saved[c] = c->Height();
        }
    }
    for (TfrxComponent* c : all) c->SetParent(nullptr);
    double free = FreeSpace();
    int emptyParts = 0;
    while (!remaining.empty()) {
        std::vector<TfrxComponent*> moved;
        auto wasMoved = [&](TfrxComponent* c) { return std::find(moved.begin(), moved.end(), c) != moved.end(); };
        // Objects below a moved or cut object within its horizontal extent are pushed down by the
        // given amount, each at most once per part.
        auto pushBelow = [&](TfrxComponent* above, double by) {
            for (TfrxComponent* o : remaining)
                if (o != above && !wasMoved(o) && o->Top() >= above->Top() + 1e-4 && Overlaps(above, o)) {
                    o->SetTop(o->Top() + by);
                    moved.push_back(o);
                }
        };
        bool placed = false;
        std::vector<TfrxComponent*> next;
        for (TfrxComponent* o : std::vector<TfrxComponent*>(remaining)) {
            const bool stretching = saved.count(o) != 0;
            // An object ending within the free space is placed in this part.
            if (o->Top() + o->Height() <= free + 1e-4) {
                if (stretching) static_cast<TfrxStretcheable*>(o)->FitPart();
                o->SetParent(band);
                placed = true;
                continue;
            }
            // A stretching object crossing the limit is cut to the free space and fitted: when
            // FitPart returns the whole cut height it goes whole to the next part; otherwise the
            // part is placed and the remainder's height is the saved height less the cut height
            // plus the returned value, 300 - 120 + 20 = 200.
            if (stretching && o->Top() < free) {
                double savedH = saved[o];
                o->SetHeight(free - o->Top());
                double u = static_cast<TfrxStretcheable*>(o)->FitPart();
                pushBelow(o, u);
                if (std::fabs(u - o->Height()) < 1e-4) {
                    o->SetTop(free);
                    o->SetHeight(savedH);
                } else {
                    o->SetParent(band);
                    placed = true;
                    saved[o] = savedH - o->Height() + u;
                }
                next.push_back(o);
                continue;
            }
            // Any other object crossing the limit moves to the start of the next part, pushing
            // those below it by the same distance.
            if (o->Top() < free) {
                double d = free - o->Top();
                o->SetTop(free);
                pushBelow(o, d);
            }
            next.push_back(o);
        }
        remaining = next;
        // An object that fits no part, even on an empty page, is placed whole on
        // a part of its own, so splitting always ends.
        if (!placed && ++emptyParts >= 2 && !remaining.empty()) {
            TfrxComponent* o = remaining.front();
            o->SetTop(0);
            if (saved.count(o)) {
                auto* s = static_cast<TfrxStretcheable*>(o);
                o->SetHeight(saved[o]);
                if (auto* m = DynamicCast<TfrxCustomMemoView>(s)) m->SetText(m->PartText);
            }
            o->SetParent(band);
            remaining.erase(remaining.begin());
            placed = true;
        }
        if (placed) emptyParts = 0;
        // The part's height is its lowest object bottom.
        double h = 0;
        for (TfrxComponent* c : band->Objects()) h = std::max(h, c->Top() + c->Height());
        band->SetHeight(h);
        // On the last part bottom-aligned objects move to the bottom and smMaxHeight objects reach
        // down to it.
        if (remaining.empty()) {
            for (TfrxComponent* c : band->Objects()) {
                if (auto* v = DynamicCast<TfrxView>(c); v && v->Align == baBottom) c->SetTop(h - c->Height());
                if (auto* s = DynamicCast<TfrxStretcheable>(c); s && s->StretchMode == smMaxHeight)
                    c->SetHeight(h - c->Top());
            }
        }
        band->SetLeft(CurX);
        band->SetTop(CurY);
        // A part without objects is added only when it is the last.
        if (band->Objects().size() || remaining.empty()) Pages()->AddObject(band);
        if (remaining.empty()) CurY += band->Height();
        else NewColumn();
        for (TfrxComponent* c : std::vector<TfrxComponent*>(band->Objects())) c->SetParent(nullptr);
        // The remaining objects move up by the space just used; stretching ones get their
        // remaining height back and stop at 0.
        for (TfrxComponent* o : remaining) {
            if (saved.count(o)) {
                o->SetTop(std::max(0.0, o->Top() - free));
                o->SetHeight(saved[o]);
            } else {
                o->SetTop(o->Top() - free);
            }
        }
        free = FreeSpace();
    }
    // All objects, sub-reports included, return to the band afterwards.
    for (TfrxComponent* c : all) c->SetParent(band);
}

// ---- sub-reports ----------------------------------------------------------------------------------

void TfrxEngine::ShowSubreports(TfrxBand* band)
{
    std::vector<TfrxSubreport*> subs;
    // Only visible sub-reports with a page that do not print on their parent run here, after the
    // band.
    for (TfrxComponent* c : band->Objects())
        if (KindsOf(c).Subreport)
            if (auto* s = static_cast<TfrxSubreport*>(c); s->Visible() && !s->PrintOnParent && s->SubPage())
                subs.push_back(s);
    if (subs.empty()) return;
    TfrxReportPage* savedPage = FPage;
    // A title or header shown by the page start holds sub-reports whose rows
    // are new output, not a reprint.
    const bool savedReprinting = FReprinting;
    FReprinting = false;
    const int page = Pages()->PageIndex;
    const int column = CurColumn;
    const double savedX = CurX, savedLeft = FSubreportLeft;
    int endPage = page, endColumn = column;
    double endY = CurY;
    const double bandTop = band->Top();
    // Every sub-report starts at the band's page, column and top plus its own offset; the run
    // continues from whichever one ended furthest on, by page, then column, then height, so one
    // ending on page 3 at 200 beats one ending on page 2 at 900.
    for (TfrxSubreport* s : subs) {
        Pages()->PageIndex = page;
        CurColumn = column;
        FSubreportLeft = savedLeft + s->Left();
        CurX = savedX + s->Left();
        CurY = bandTop + s->Top();
        RunPage(s->SubPage());
        FPage = savedPage;
        const int p = Pages()->PageIndex;
        if (p > endPage || (p == endPage && (CurColumn > endColumn || (CurColumn == endColumn && CurY > endY)))) {
            endPage = p;
            endColumn = CurColumn;
            endY = CurY;
        }
    }
    FReprinting = savedReprinting;
    Pages()->PageIndex = endPage;
    CurColumn = endColumn;
    CurY = endY;
    // The left edge is recomputed for the column the furthest sub-report ended in.
    CurX = savedLeft + (CurColumn > 1 ? ColumnX(CurColumn) : 0);
    FSubreportLeft = savedLeft;
}

void TfrxEngine::OutputToContainer(TfrxBand* band)
{
    // Copies of the objects the band shows, at their place in the container.
    for (TfrxComponent* c : band->Objects()) {
        auto* v = DynamicCast<TfrxView>(c);
        if (!v || !v->Visible() || v->Is<TfrxSubreport>()) continue;
        // Copies are made through the object's class and take its properties by Assign; they join
        // the band only when ShowInlineSubreports attaches them.
        auto* copy = DynamicCast<TfrxView>(v->ClassType()->Create(nullptr));
        if (!copy) continue;
        copy->Assign(v);
        copy->SetLeft(band->Left() + v->Left());
        copy->SetTop(band->Top() + v->Top());
        // Copies keep the height the sub-report gave them.
        if (auto* s = DynamicCast<TfrxStretcheable>(copy)) s->StretchMode = smDontStretch;
        FContainerObjects.push_back(copy);
    }
}

void TfrxEngine::ShowInlineSubreports(TfrxBand* band)
{
    if (FContainer) return;   // nested inline sub-reports do not run
    TBandInfo& info = Info(band);
    // The recorded object count lets FinishBand free the copies attached below.
    info.InitialObjects = int(band->Objects().size());
    FContainer = std::make_unique<TfrxNullBand>(nullptr);
    FContainerObjects.clear();
    TfrxReportPage* savedPage = FPage;
    const double savedX = CurX, savedY = CurY, savedLeft = FSubreportLeft;
    std::vector<TfrxSubreport*> subs;
    for (TfrxComponent* c : band->Objects())
        if (auto* s = DynamicCast<TfrxSubreport>(c); s && s->Visible() && s->PrintOnParent && s->SubPage())
            subs.push_back(s);
    const bool savedReprinting = FReprinting;
    FReprinting = false;
    try {
        for (TfrxSubreport* s : subs) {
            FSubreportLeft = savedLeft + s->Left();
            CurX = savedX + s->Left();
            // Rows start at the sub-report's top within the band, since the container works in
            // band-relative positions.
            CurY = s->Top();
            RunPage(s->SubPage());
            FPage = savedPage;
        }
    } catch (...) {
        // On failure the copies are freed and the container state reset before rethrowing.
        for (TfrxComponent* c : FContainerObjects) FreeObject(c);
        FContainerObjects.clear();
        FContainer.reset();
        FPage = savedPage;
        FReprinting = savedReprinting;
        throw;
    }
    FReprinting = savedReprinting;
    CurX = savedX;
    CurY = savedY;
    FSubreportLeft = savedLeft;
    for (TfrxComponent* c : FContainerObjects) {
        // Copies become band objects with their left made relative to the band's horizontal start.
        c->SetLeft(c->Left() - savedX);
        c->SetParent(band);
    }
    FContainerObjects.clear();
    FContainer.reset();
}

// ---- cross bands ----------------------------------------------------------------------------------

void TfrxEngine::FillCrossBand(TfrxBand* band)
{
    // FCrossBreaks starts at 0 and ends with the final object count; each horizontal break in
    // between adds the count at that moment, so consecutive entries bound the objects of one
    // horizontal page.
    FCrossBand = band;
    Info(band).InitialObjects = int(band->Objects().size());
    // A cross band is never split.
    band->AllowSplit = false;
    FVHeaders.clear();
    FCrossBreaks.assign(1, 0);
    CurVColumn = 0;
    ShowVerticalBands(TopBands(FPage, true));
    FCrossBreaks.push_back(int(band->Objects().size()));
}

void TfrxEngine::ShowVerticalBands(const std::vector<TfrxBand*>& bands)
{
    TfrxReport* report = Report();
    // The same tree walk as ShowDataBands, across the page, without keep blocks, columns or
    // empty-detail checks.
    for (TfrxBand* b : bands) {
        auto* band = static_cast<TfrxDataBand*>(b);
        TBandInfo& info = Info(band);
        TfrxDataSet* ds = StartRows(band);
        if (!ds) continue;
        bool first = true;
        bool shown = false;
        while (!ds->Eof()) {
            if (first && info.Header) {
                ShowBand(info.Header);
                if (info.Header->ReprintOnNewPage) FVHeaders.push_back(info.Header);
            }
            if (info.Group) {
                if (first) InitGroups(band, info.Group, 0, true);
                else CheckGroups(band, info.Group, 0, 0);
            }
            CurLine = info.LineN;
            CurLineThrough = info.LineThrough;
            ShowBand(band);
            shown = true;
            ++info.LineN;
            ++info.LineThrough;
            ShowVerticalBands(info.Sub);
            if (band->FooterAfterEach) ShowBand(info.Footer);
            first = false;
            ds->Next();
            // Stops once RowCount rows were shown when a limit is set, and when the report is
            // terminated.
            if (band->RowCount() != 0 && info.LineN > band->RowCount()) break;
            if (report->Terminated()) break;
        }
        if (info.Group) ShowGroupFooters(info.Group, 0);
        if (shown) {
            if (info.Header) FVHeaders.erase(std::remove(FVHeaders.begin(), FVHeaders.end(), info.Header), FVHeaders.end());
            if (!band->FooterAfterEach) ShowBand(info.Footer);
        }
    }
}

void TfrxEngine::ShowVerticalBand(TfrxBand* band)
{
    TfrxReport* report = Report();
    // Headers repeated after a horizontal break count as no new column and add no aggregate
    // values.
    const bool repeat = FRepeatingVHeaders;
    if (!repeat) ++CurVColumn;
    FAggregateBand = IsFooterLike(band) ? band : FCrossBand;
    report->CurObject = band->Name();
    band->BeforePrint();
    report->DoBeforePrint(band);
    if (band->Visible() && FCrossBand) {
        // A band that would run past the right edge, unless already at the left, starts a new
        // horizontal page: the break is recorded and the repeating vertical headers print again
        // first.
        if (CurX + band->Width() > PageWidth + 1e-4 && CurX > 0) {
            CurX = 0;
            FCrossBreaks.push_back(int(FCrossBand->Objects().size()));
            std::vector<TfrxBand*> headers = FVHeaders;
            const bool was = FRepeatingVHeaders;
            FRepeatingVHeaders = true;
            for (TfrxBand* h : headers) ShowBand(h);
            FRepeatingVHeaders = was;
        }
        std::vector<TfrxComponent*> objs = band->Objects();
        for (TfrxComponent* c : objs) {
            auto it = FHomeBand.find(c);
            // Only objects moved here from the cross band being filled are copied; objects from
            // other horizontal bands wait for their own band.
            if (it == FHomeBand.end() || it->second != FCrossBand) continue;
            auto* o = DynamicCast<TfrxReportComponent>(c);
            if (!o) continue;
            report->CurObject = o->Name();
            o->BeforePrint();
            report->DoBeforePrint(o);
            o->GetData();
            report->DoNotifyEvent(o, o->OnAfterData);
            // The copy is created with the cross band as owner, placed at the horizontal position
            // reached, and linked to its source object through ShareSource.
            auto* copy = DynamicCast<TfrxReportComponent>(o->ClassType()->Create(FCrossBand));
            if (copy) {
                copy->Assign(o);
                copy->SetLeft(o->Left() + CurX);
                Pages()->ShareSource(copy, o);
            }
            o->AfterPrint();
        }
        CurX += band->Width();
    }
    report->CurObject = band->Name();
    report->DoAfterPrint(band);
    band->AfterPrint();
    if (!repeat) FAggregates->AddValue(FCrossBand, CurVColumn);
    if (IsFooterLike(band)) ResetBandAggregates(band);
}

void TfrxEngine::ShowCrossBand(TfrxBand* band, const std::vector<int>& breaks)
{
    std::vector<TfrxComponent*> objs = band->Objects();
    for (TfrxComponent* c : objs) c->SetParent(nullptr);
    const int page = Pages()->PageIndex;
    const double savedY = CurY, savedX = CurX, savedColumnTop = FColumnTop;
    const int savedColumn = CurColumn;
    Pages()->AppendPages = false;
    const bool wasOutput = FCrossOutput;
    FCrossOutput = true;
    // Each pair of consecutive breaks gives one segment whose objects are attached, output and
    // detached again: breaks 0, 7, 12 give objects 0 to 6 and 7 to 11.
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
        int a = breaks[k], b = std::min(breaks[k + 1], int(objs.size()));
        for (int i = std::max(0, a); i < b; ++i) objs[size_t(i)]->SetParent(band);
        Pages()->AddObject(band);
        for (TfrxComponent* c : std::vector<TfrxComponent*>(band->Objects())) c->SetParent(nullptr);
        // Each horizontal page is closed and the next one opened as any page
        // is, so it gets its footer, headers and page number; the next page
        // is the existing one when there is one. A kept block stays where it
        // is: the rows before it are on this page too.
        const bool keeping = FKeeping;
        TfrxBand* keepBand = FKeepBand;
        FKeeping = false;
        // Every segment but the last is followed by a new page, the last by the end of its page.
        if (k + 2 < breaks.size()) NewPage();
        else EndPage();
        FKeeping = keeping;
        FKeepBand = keepBand;
    }
    FCrossOutput = wasOutput;
    for (TfrxComponent* c : objs) c->SetParent(band);
    // The position is restored so later bands continue on the page where the cross band started.
    Pages()->PageIndex = page;
    CurY = savedY;
    CurX = savedX;
    CurColumn = savedColumn;
    FColumnTop = savedColumnTop;
    Pages()->AppendPages = true;
}

// ---- start-up -----------------------------------------------------------------------------------

namespace frxEngine {
void Initialize()
{
    // Class registration runs once per process.
    static bool done = false;
    if (!done) {
        done = true;
        frxClass::Initialize();
        frxDMPClass::Initialize();
        RegisterClasses({TfrxDBDataset::StaticClass()});
        frxPreview::Initialize();
    }
    // Factories already present are kept when both exist; otherwise both are set.
    if (frxClass::EngineFactory && frxClass::PreviewPagesFactory) return;
    frxClass::EngineFactory = [](TfrxReport* r) -> TfrxCustomEngine* { return new TfrxEngine(r); };
    frxClass::PreviewPagesFactory = [](TfrxReport* r) -> TfrxCustomPreviewPages* { return new TfrxPreviewPages(r); };
}
}
