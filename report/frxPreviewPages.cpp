/*
 * Keeps a report's prepared pages as an XML document and rebuilds page objects from it when they
 * are needed. Each built object is stored under a short dictionary name as its difference from a
 * copy of its source object, and pages are rebuilt from those copies. The engine drives it through
 * Initialize, AddSourcePage, AddPage and AddObject for each band, BeginPass and
 * ClearFirstPassPages around a pass, and Finish; the preview reads it through GetPage, DrawPage
 * and ObjectOver. Built pages live in a cache of at most 50, which page edits and every printed or
 * exported page clear, so a pointer from GetPage holds only until the next such call. The same
 * document, with source pages and dictionary added, is saved and loaded as a prepared-report file.
 */
#include "frxPreviewPages.h"

#include "Classes.h"
#include "Graphics.h"
#include "Metafile.h"
#include "HostServices.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "frxPrinter.h"
#include "frxUtils.h"
#include "frxXML.h"
#include "frxXMLSerializer.h"
#include "frxRes.h"
#include "frxrcExports.h"

#include <algorithm>
#include <cmath>
#include <fstream>

QZ_CLASS_IMPL(TfrxOutline, TfrxCustomOutline)
QZ_CLASS_IMPL(TfrxPreviewPages, TfrxCustomPreviewPages)

std::function<bool(TfrxReport*, TfrxPrintChoice&)> TfrxPreviewPages::PrintDialogHook;
// Called between printed or exported pages, when set, so the host can handle pending events.
std::function<void()> TfrxPreviewPages::ProcessMessages;

namespace {

// At most this many built pages are kept by GetPage.
constexpr int kCacheSize = 50;

std::string F(double v) { return frxUtils::CoordinateText(v); }

// An attribute as a number, with either decimal separator; a missing or unparsable value gives
// def, so callers pass the source copy's value for attributes a stored difference left out.
double AttrFloat(const TfrxXMLItem* item, const char* name, double def)
{
    std::string v = item->GetAttribute(name);
    if (v.empty()) return def;
    try {
        return frxUtils::StrToFloatAnySeparator(v);
    } catch (const std::exception&) {
        return def;
    }
}

// Replaces or adds one attribute of an element's attribute text.
void SetAttr(TfrxXMLItem* item, const std::string& name, const std::string& value)
{
    item->SetAttribute(name, value);
}

// Cross views print their cells as objects of their own and are never
// stored themselves.
bool IsCrossView(std::string_view className)
{
    return className == std::string_view("TfrxCrossView") || className == std::string_view("TfrxDBCrossView");
}

void ProcessPending()
{
    if (TfrxPreviewPages::ProcessMessages) TfrxPreviewPages::ProcessMessages();
}

}  // namespace

// ---- dictionary ---------------------------------------------------------------------------------

void TfrxDictionary::Clear()
{
    FItems.clear();
    FLastFound = nullptr;
    FNextNumber.clear();
}

void TfrxDictionary::Add(const std::string& shortName, const std::string& sourceName, TfrxComponent* obj)
{
    FItems[shortName] = TEntry{sourceName, obj};
}

std::string TfrxDictionary::CreateUniqueName(const std::string& prefix) const
{
    // Halves from 10000 until prefix+n is taken or n reaches 1. With no "b" names taken, n falls
    // 10000, 5000, … 2, 1, the loop below finds "b1" free and returns it; the next call finds "b1"
    // taken and returns "b2".
    int n = 10000;
    while (n > 1 && !FItems.count(prefix + IntToStr(n))) n /= 2;
    // Counting up from there would revisit every number taken so far; the
    // next number per prefix is remembered instead (the same names result).
    auto it = FNextNumber.find(prefix);
    if (it != FNextNumber.end() && it->second > n) n = it->second;
    while (FItems.count(prefix + IntToStr(n))) ++n;
    FNextNumber[prefix] = n;
    return prefix + IntToStr(n);
}

std::string TfrxDictionary::AddUnique(const std::string& prefix, const std::string& sourceName, TfrxComponent* obj)
{
    std::string name = CreateUniqueName(prefix);
    Add(name, sourceName, obj);
    return name;
}

TfrxComponent* TfrxDictionary::GetObject(const std::string& shortName) const
{
    // A lookup of the same name as the previous one skips the map search; Clear resets the
    // remembered entry along with the entries.
    if (FLastFound && FLastFound->first == shortName) return FLastFound->second.Object;
    auto it = FItems.find(shortName);
    if (it == FItems.end()) return nullptr;
    FLastFound = &*it;
    return it->second.Object;
}

std::string TfrxDictionary::GetSourceName(const std::string& shortName) const
{
    auto it = FItems.find(shortName);
    return it == FItems.end() ? std::string() : it->second.SourceName;
}

// Pairs of short name and source name in the map's order, which SaveToStream writes as the
// dictionary part.
std::vector<std::pair<std::string, std::string>> TfrxDictionary::Entries() const
{
    std::vector<std::pair<std::string, std::string>> r;
    r.reserve(FItems.size());
    for (const auto& [k, v] : FItems) r.emplace_back(k, v.SourceName);
    return r;
}

// ---- outline ------------------------------------------------------------------------------------

TfrxOutline::TfrxOutline(TfrxCustomPreviewPages* pages) : TfrxCustomOutline(pages) {}

// The outline lives in the document's outline part, so it is saved, loaded and cleared with the
// pages.
TfrxXMLItem* TfrxOutline::Root() const
{
    auto* pp = static_cast<TfrxPreviewPages*>(PreviewPages());
    return pp->Document()->Root()->FindItem("outline");
}

int TfrxOutline::Count()
{
    // Each outline method starts from the root when no current item is set, as after Clear or a
    // first-pass reset.
    if (!FCurItem) FCurItem = Root();
    return FCurItem->Count();
}

// Adds a child of the current item holding the current 0-based page index and the top, and makes
// it current, so the next AddItem nests under it until LevelUp or LevelRoot.
void TfrxOutline::AddItem(const std::string& text, int top)
{
    if (!FCurItem) FCurItem = Root();
    TfrxXMLItem* item = FCurItem->Add();
    item->Name = "item";
    item->SetAttribute("text", text);
    item->SetAttribute("page", IntToStr(PreviewPages()->PageIndex));
    item->SetAttribute("top", IntToStr(top));
    FCurItem = item;
}

void TfrxOutline::LevelDown(int index)
{
    if (!FCurItem) FCurItem = Root();
    // An index out of range leaves the current item unchanged.
    if (index >= 0 && index < FCurItem->Count()) FCurItem = FCurItem->Items(index);
}

void TfrxOutline::LevelRoot() { FCurItem = Root(); }

void TfrxOutline::LevelUp()
{
    if (!FCurItem) FCurItem = Root();
    // Never climbs above the outline root.
    if (FCurItem != Root() && FCurItem->Parent) FCurItem = FCurItem->Parent;
}

// page and top keep the values passed in when the item lacks them or they do not parse; an index
// out of range changes nothing, text included.
void TfrxOutline::GetItem(int index, std::string& text, int& page, int& top)
{
    if (!FCurItem) FCurItem = Root();
    if (index < 0 || index >= FCurItem->Count()) return;
    TfrxXMLItem* item = FCurItem->Items(index);
    text = item->GetAttribute("text");
    std::string p = item->GetAttribute("page");
    if (!p.empty()) page = StrToIntDef(p, page);
    std::string t = item->GetAttribute("top");
    if (!t.empty()) top = StrToIntDef(t, top);
}

namespace {
// Moves an item and all its descendants one page on and by delta in top.
void ShiftTree(TfrxXMLItem* item, int delta)
{
    item->SetAttribute("page", IntToStr(StrToIntDef(item->GetAttribute("page"), 0) + 1));
    item->SetAttribute("top", IntToStr(StrToIntDef(item->GetAttribute("top"), 0) + delta));
    for (int i = 0; i < item->Count(); ++i) ShiftTree(item->Items(i), delta);
}
}

// Moves each sibling after from, with its subtree, one page later and by the amount that gives the
// first of them newTop. For example, a next sibling at top 700 with newTop 20 gives delta -680,
// applied to all later siblings alike. Nothing happens for a last child or an item without a
// parent.
void TfrxOutline::ShiftItems(TfrxXMLItem* from, int newTop)
{
    if (!from || !from->Parent) return;
    TfrxXMLItem* parent = from->Parent;
    int i = parent->IndexOf(from);
    if (i < 0 || i + 1 >= parent->Count()) return;
    TfrxXMLItem* next = parent->Items(i + 1);
    int delta = newTop - StrToIntDef(next->GetAttribute("top"), 0);
    for (int k = i + 1; k < parent->Count(); ++k) ShiftTree(parent->Items(k), delta);
}

// The last child of the current item, or the current item itself when it has none.
TfrxXMLItem* TfrxOutline::GetCurPosition()
{
    if (!FCurItem) FCurItem = Root();
    return FCurItem->Count() ? FCurItem->Items(FCurItem->Count() - 1) : FCurItem;
}

// ---- prepared pages -----------------------------------------------------------------------------

TfrxPreviewPages::TfrxPreviewPages(TfrxReport* report)
    : TfrxCustomPreviewPages(report), FDocument(std::make_unique<TfrxXMLDocument>())
{
    // Made before Clear, which resets the outline's current item.
    FOutline = std::make_unique<TfrxOutline>(this);
    Clear();
}

TfrxPreviewPages::~TfrxPreviewPages()
{
    FPageCache.clear();
    FSourcePages.clear();
}

TfrxXMLItem* TfrxPreviewPages::RootChild(const std::string& name) const
{
    return FDocument->Root()->FindItem(name);
}

TfrxXMLItem* TfrxPreviewPages::PagesItem() const
{
    // The pages come first in every document made here; the engine asks
    // for them at every band it places.
    TfrxXMLItem* root = FDocument->Root();
    if (root->Count() > 0) {
        TfrxXMLItem* first = root->Items(0);
        if (first->Name == std::string_view("previewpages")) return first;
    }
    return RootChild("previewpages");
}

int TfrxPreviewPages::Count() { return PagesItem()->Count(); }

void TfrxPreviewPages::ClearCache() { FPageCache.clear(); }

void TfrxPreviewPages::Clear()
{
    ClearCache();
    FDocument->Clear();
    // The root is renamed and the two parts are created in this order, so previewpages is the
    // root's first child, as PagesItem expects.
    FDocument->Root()->Name = "preparedreport";
    RootChild("previewpages");
    RootChild("outline");
    FDictionary.Clear();
    FSourcePages.clear();
    FLinks.clear();
    FLinkHits.Clear();
    FTemplates.clear();
    FShortNames.clear();
    FCopyOrigin.clear();
    OutlineObj()->SetCurItem(nullptr);
    // -1 means no current page; the first AddPage makes it 0.
    PageIndex = -1;
    FPassPage = -1;
    FPassItemCount = 0;
    FMemoryEstimate = 0;
    AppendPages = false;
}

void TfrxPreviewPages::Initialize()
{
    FDocument->TempDir = Report()->EngineOptions()->TempDir;
    Report()->DoProgressStart(ptRunning);
}

// Returns nullptr when no page is current; a deferred page's children are loaded first, so callers
// can read or add to it.
TfrxXMLItem* TfrxPreviewPages::CurPageItem() const
{
    TfrxXMLItem* pages = PagesItem();
    if (PageIndex < 0 || PageIndex >= pages->Count()) return nullptr;
    TfrxXMLItem* p = pages->Items(PageIndex);
    if (p->Deferred && !p->ChildrenLoaded) FDocument->LoadItem(p);
    return p;
}

// Objects serialised whole keep only their class name as template; others keep their whole
// serialised text, which ReadObjects reads first and then applies the stored difference to.
std::string TfrxPreviewPages::TemplateOf(TfrxComponent* copy) const
{
    if (copy->SerializeWhole()) return copy->ClassName();
    TfrxXMLSerializer ser(nullptr);
    return ser.WriteComponentText(copy);
}

// Gives each object of a source-page copy a short name such as "m1" or "b3", with source name
// "Page<index>.<object name>", and records its template. Copies and originals are paired by
// position in AllObjects, with cross views left out of both, so the pairing holds only while both
// list their objects in the same order. FLinks then leads from an original to its copy, and
// FCopyOrigin leads back.
void TfrxPreviewPages::LinkSourceObjects(TfrxReportPage* copy, TfrxReportPage* page, int pageIndex)
{
    // Cross views are never stored: their copies leave the source page.
    for (TfrxComponent* c : copy->AllObjects())
        if (IsCrossView(c->ClassType()->Name)) FreeObject(c);
    std::vector<TfrxComponent*> copies = copy->AllObjects();
    std::vector<TfrxComponent*> originals;
    if (page)
        for (TfrxComponent* c : page->AllObjects())
            if (!IsCrossView(c->ClassType()->Name)) originals.push_back(c);
    for (size_t i = 0; i < copies.size(); ++i) {
        TfrxComponent* c = copies[i];
        // Bands get "b"; other objects get the lower-cased first letter of their base name, or "o"
        // when that is empty.
        std::string prefix = c->Is<TfrxBand>() ? "b" : LowerCase(c->BaseName().substr(0, 1));
        if (prefix.empty()) prefix = "o";
        std::string shortName =
            FDictionary.AddUnique(prefix, "Page" + IntToStr(pageIndex) + "." + c->Name(), c);
        FTemplates[c] = TemplateOf(c);
        FShortNames[c] = shortName;
        if (i < originals.size()) {
            TfrxComponent* o = originals[i];
            FLinks[o] = TLink{c, shortName, TWeakRef<TfrxComponent>(o)};
            FCopyOrigin[c] = o;
        }
    }
}

// The copy is of the page's own class when that is a report page, else a plain report page. Its
// index in FSourcePages is the number that prepared pages name as "page<index>".
void TfrxPreviewPages::AddSourcePage(TfrxReportPage* page)
{
    TClass cls = page->ClassType();
    auto* copy = DynamicCast<TfrxReportPage>(cls->Create(nullptr));
    if (!copy) copy = new TfrxReportPage(nullptr);
    copy->AssignAll(page);
    FSourcePages.emplace_back(copy);
    // The page itself too: a prepared page finds its source page by it.
    FCopyOrigin[copy] = page;
    LinkSourceObjects(copy, page, int(FSourcePages.size()) - 1);
}

// For an object made during the build: a copy goes onto the latest source page under a fresh
// unique name, and the object links to it as objects of the layout do. Without any source page
// nothing is recorded.
void TfrxPreviewPages::AddToSourcePage(TfrxComponent* obj)
{
    if (FSourcePages.empty()) return;
    TfrxReportPage* page = FSourcePages.back().get();
    auto* copy = DynamicCast<TfrxComponent>(obj->ClassType()->Create(page));
    if (!copy) return;
    copy->Assign(obj);
    copy->MakeUniqueName();
    std::string prefix = LowerCase(copy->BaseName().substr(0, 1));
    if (prefix.empty()) prefix = "o";
    std::string shortName = FDictionary.AddUnique(
        prefix, "Page" + IntToStr(int(FSourcePages.size()) - 1) + "." + copy->Name(), copy);
    FTemplates[copy] = TemplateOf(copy);
    FShortNames[copy] = shortName;
    FLinks[obj] = TLink{copy, shortName, TWeakRef<TfrxComponent>(obj)};
}

// Looks in the hit cache first, then in FLinks, and caches what it finds there.
const TfrxPreviewPages::TLink* TfrxPreviewPages::LinkOf(TfrxComponent* obj) const
{
    const TLink* link = FLinkHits.Find(obj);
    if (!link) {
        auto it = FLinks.find(obj);
        if (it == FLinks.end()) return nullptr;
        link = &it->second;
        FLinkHits.Put(obj, link);
    }
    // An entry of an object freed meanwhile must not name its successor at the same address.
    if (link->Alive.Get() != obj) return nullptr;
    return link;
}

TfrxComponent* TfrxPreviewPages::SourceOf(TfrxComponent* obj) const
{
    const TLink* l = LinkOf(obj);
    return l ? l->Source : nullptr;
}

// The copy is written under the same short name and diffed against the same source as original;
// nothing is recorded when original has no live link.
void TfrxPreviewPages::ShareSource(TfrxComponent* copy, TfrxComponent* original)
{
    if (const TLink* l = LinkOf(original)) FLinks[copy] = TLink{l->Source, l->ShortName, TWeakRef<TfrxComponent>(copy)};
}

void TfrxPreviewPages::AddPage(TfrxReportPage* page)
{
    TfrxXMLItem* pages = PagesItem();
    // With the file cache on and the estimate past MaxMemSize megabytes (64 gives 67108864 bytes),
    // pages before the newest are unloaded from the second-last backward. Unloading stops at the
    // first page that is not deferred or not loaded, and the estimate starts again from zero.
    if (Report()->EngineOptions()->UseFileCache &&
        FMemoryEstimate > int64_t(Report()->EngineOptions()->MaxMemSize) * 1048576) {
        for (int i = pages->Count() - 2; i >= 0; --i) {
            TfrxXMLItem* p = pages->Items(i);
            if (!p->Deferred || !p->ChildrenLoaded) break;
            FDocument->UnloadItem(p);
        }
        FMemoryEstimate = 0;
    }
    // On a later pass PageIndex walks over pages already there; a new element follows only past
    // the end or with AppendPages set.
    ++PageIndex;
    if (PageIndex < pages->Count() && !AppendPages) return;   // an existing page is written over
    int src = 0;
    // The page element names its source page by index, found through FCopyOrigin; the last match
    // wins, and 0 stands when none matches.
    for (size_t i = 0; i < FSourcePages.size(); ++i) {
        auto it = FCopyOrigin.find(FSourcePages[i].get());
        if (it != FCopyOrigin.end() && it->second == page) src = int(i);
    }
    TfrxXMLItem* item = pages->Add();
    item->Name = "page" + IntToStr(src);
    // The first two pages are never deferred, so they stay in memory; later ones may be unloaded.
    if (pages->Count() > 2) item->Deferred = true;
    Report()->DoProgress(ptRunning, PageIndex + 1);
    AppendPages = false;
    // An appended page becomes current whatever PageIndex was before.
    PageIndex = pages->Count() - 1;
}

// Stores a visible object and its children under parent. Subreports are skipped, and a cross view
// stores only its cells, in its own place.
void TfrxPreviewPages::WriteObject(TfrxComponent* obj, TfrxXMLItem* parent)
{
    if (!obj->Visible()) return;
    const TClass type = obj->ClassType();
    if (type->InheritsFrom(TfrxSubreport::StaticClass())) return;
    const std::string& cls = type->Name;
    if (IsCrossView(cls)) {
        for (TfrxComponent* c : obj->Objects()) WriteObject(c, parent);
        return;
    }
    TfrxXMLItem* item;
    if (const TLink* l = LinkOf(obj)) {
        // Without an engine the pass counts as final.
        const bool finalPass = Engine ? Engine->FinalPass : true;
        std::string text = !finalPass              ? obj->TfrxComponent::Diff(l->Source)
                           : obj->SerializeWhole() ? obj->DiffText(l->Source)
                                                   : obj->Diff(l->Source);
        item = parent->Add(l->ShortName, std::move(text));
    } else {
        // An object with no link is stored under its class name with all its properties, which
        // ReadObjects reads back as a class name plus text.
        TfrxXMLSerializer ser(nullptr);
        item = parent->Add(cls, ser.WriteProperties(obj));
    }
    // A rough size per element: name and text plus a fixed 52 bytes, checked against MaxMemSize in
    // AddPage.
    FMemoryEstimate += int64_t(item->Name.size() + item->Text.size()) + 36 + 16;
    const std::vector<TfrxComponent*>& children = obj->Objects();
    item->ReserveChildren(children.size());
    for (TfrxComponent* c : children) WriteObject(c, item);
}

void TfrxPreviewPages::AddObject(TfrxComponent* band)
{
    TfrxXMLItem* page = CurPageItem();
    if (!page) return;
    WriteObject(band, page);
}

// Records the last page and how many elements it holds, so ClearFirstPassPages can take the
// document back to this point; FPassPage is -1 when there were no pages.
void TfrxPreviewPages::BeginPass()
{
    FPassPage = Count() - 1;
    TfrxXMLItem* pages = PagesItem();
    FPassItemCount = FPassPage >= 0 ? pages->Items(FPassPage)->Count() : 0;
}

void TfrxPreviewPages::ClearFirstPassPages()
{
    ClearCache();
    TfrxXMLItem* root = FDocument->Root();
    // When nothing existed at BeginPass, every part but the anchors is emptied, the outline
    // included, so its current item goes back to the root.
    if (FPassPage == -1) {
        for (int i = 0; i < root->Count(); ++i)
            if (!SameText(root->Items(i)->Name, "anchors")) root->Items(i)->Clear();
        OutlineObj()->SetCurItem(nullptr);
    } else {
        TfrxXMLItem* pages = PagesItem();
        // Otherwise the elements added to the recorded page, and every page after it, are dropped;
        // deleting an element takes it out of its parent, which is what ends these loops.
        TfrxXMLItem* p = pages->Items(FPassPage);
        while (p->Count() > FPassItemCount) delete p->Items(p->Count() - 1);
        while (pages->Count() > FPassPage + 1) delete pages->Items(pages->Count() - 1);
    }
    PageIndex = FPassPage;
    FMemoryEstimate = 0;
}

// The number of elements on the current page, a position that CutObjects takes.
int TfrxPreviewPages::GetCurPosition()
{
    TfrxXMLItem* p = CurPageItem();
    return p ? p->Count() : 0;
}

void TfrxPreviewPages::CutObjects(int position)
{
    TfrxXMLItem* page = CurPageItem();
    if (!page) return;
    // Moves each element from position on into the "cutted" part; AddItem takes the element out of
    // the page, which ends the loop. A negative or too large position moves nothing.
    TfrxXMLItem* cut = RootChild("cutted");
    while (position >= 0 && position < page->Count()) cut->AddItem(page->Items(position));
}

// Adds the cut elements back to the current page, moved so the first lands at x, y and the rest
// keep their offsets from it. For example, a first element at l=10, t=300 pasted at 10, 20 moves
// every element up by 280. The cutted part is removed afterwards even when nothing could be
// pasted.
void TfrxPreviewPages::PasteObjects(double x, double y)
{
    TfrxXMLItem* root = FDocument->Root();
    int ci = root->Find("cutted");
    if (ci < 0) return;
    TfrxXMLItem* cut = root->Items(ci);
    TfrxXMLItem* page = CurPageItem();
    if (cut->Count() > 0 && page) {
        TfrxXMLItem* first = cut->Items(0);
        double dx = x - AttrFloat(first, "l", 0), dy = y - AttrFloat(first, "t", 0);
        while (cut->Count() > 0) {
            TfrxXMLItem* item = cut->Items(0);
            SetAttr(item, "l", F(AttrFloat(item, "l", 0) + dx));
            SetAttr(item, "t", F(AttrFloat(item, "t", 0) + dy));
            page->AddItem(item);
        }
    }
    delete root->Items(ci);
}

// Whether the current page holds band, found through each element's short name and the copy's
// origin. Any page footer or column footer counts as a match for a band of the same kind.
bool TfrxPreviewPages::BandExists(TfrxBand* band)
{
    TfrxXMLItem* page = CurPageItem();
    if (!page) return false;
    for (int i = 0; i < page->Count(); ++i) {
        TfrxComponent* src = FDictionary.GetObject(page->Items(i)->Name);
        if (!src) continue;
        auto it = FCopyOrigin.find(src);
        TfrxComponent* origin = it == FCopyOrigin.end() ? nullptr : it->second;
        if (origin == band) return true;
        if (band->Is<TfrxPageFooter>() && src->Is<TfrxPageFooter>()) return true;
        if (band->Is<TfrxColumnFooter>() && src->Is<TfrxColumnFooter>()) return true;
    }
    return false;
}

// The lowest bottom of the bands on the current page, page footers excluded. Elements that are not
// bands, or have unknown names, are skipped.
double TfrxPreviewPages::GetLastY()
{
    TfrxXMLItem* page = CurPageItem();
    if (!page) return 0;
    double r = 0;
    for (int i = 0; i < page->Count(); ++i) {
        TfrxXMLItem* item = page->Items(i);
        TfrxComponent* src = FDictionary.GetObject(item->Name);
        if (!src || !src->Is<TfrxBand>() || src->Is<TfrxPageFooter>()) continue;
        double t = AttrFloat(item, "t", src->Top()), h = AttrFloat(item, "h", src->Height());
        r = std::max(r, t + h);
    }
    return r;
}

void TfrxPreviewPages::Finish()
{
    // Built pages are dropped at the end of a build; the progress stopped here is the one
    // Initialize started.
    ClearCache();
    Report()->DoProgressStop(ptRunning);
}

// ---- anchors --------------------------------------------------------------------------------------

void TfrxPreviewPages::AddAnchor(const std::string& text)
{
    // Anchors record the 0-based page index and the engine's current y rounded, or 0 without an
    // engine.
    TfrxXMLItem* anchors = RootChild("anchors");
    TfrxXMLItem* item = anchors->Add();
    item->Name = "item";
    item->SetAttribute("text", text);
    item->SetAttribute("page", IntToStr(PageIndex));
    int top = Engine ? int(std::nearbyint(Engine->CurY)) : 0;
    item->SetAttribute("top", IntToStr(top));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const std::string& text)
{
    TfrxXMLItem* root = FDocument->Root();
    int i = root->Find("anchors");
    if (i < 0) return nullptr;
    TfrxXMLItem* anchors = root->Items(i);
    // Searched from the end and case-insensitively, so the latest anchor of a repeated text wins.
    for (int k = anchors->Count() - 1; k >= 0; --k)
        if (SameText(anchors->Items(k)->GetAttribute("text"), text)) return anchors->Items(k);
    return nullptr;
}

int TfrxPreviewPages::GetAnchorPage(const std::string& text)
{
    TfrxXMLItem* a = FindAnchor(text);
    // The page is 1-based; an unknown text gives page 1.
    return a ? StrToIntDef(a->GetAttribute("page"), 0) + 1 : 1;
}

// ---- rebuilding pages -------------------------------------------------------------------------------

void TfrxPreviewPages::ReadObjects(TfrxXMLItem* item, TfrxComponent* parent)
{
    // Rebuilds the objects under item into parent, recursively. A known short name gives an object
    // read from its source's template and then the stored difference; any other element is read as
    // a class name followed by its property text.
    TfrxXMLSerializer ser(nullptr);
    for (int i = 0; i < item->Count(); ++i) {
        TfrxXMLItem* e = item->Items(i);
        TfrxComponent* obj = nullptr;
        try {
            if (TfrxComponent* src = FDictionary.GetObject(e->Name)) {
                auto t = FTemplates.find(src);
                obj = ser.ReadComponentText(parent, t != FTemplates.end() ? t->second : src->ClassName());
                if (!obj) continue;
                // The differences are read after the template, so they win.
                ser.ReadProperties(e->Text, obj);
                // Every row repeats the names of its source objects; a page
                // of built objects is no layout whose names must be unique.
                if (!src->Name().empty()) obj->TComponent::SetName(src->Name());
            } else {
                obj = ser.ReadComponentText(parent, e->Name + " " + e->Text);
            }
        } catch (const EClassNotFound&) {
            continue;   // an element naming no known class is left out
        }
        if (obj) ReadObjects(e, obj);
    }
}

// Builds a page object, owned by the caller, from element index.
TfrxReportPage* TfrxPreviewPages::BuildPage(int index)
{
    TfrxXMLItem* item = PagesItem()->Items(index);
    bool unload = false;
    if (item->Deferred && !item->ChildrenLoaded) {
        FDocument->LoadItem(item);
        unload = true;
    }
    std::unique_ptr<TfrxReportPage> page;
    // Elements named by a page class hold a whole page and are read as one root component.
    if (SameText(item->Name, "TfrxReportPage") || SameText(item->Name, "TfrxDMPPage")) {
        TClass c = FindClass(item->Name);
        page.reset(DynamicCast<TfrxReportPage>(c->Create(nullptr)));
        if (!page) page = std::make_unique<TfrxReportPage>(nullptr);
        TfrxXMLSerializer ser(nullptr);
        ser.ReadRootComponent(page.get(), item);
    } else {
        // Otherwise the name is "page<n>": the page starts as a copy of source page n (0 when n is
        // out of range or missing), and its objects are rebuilt onto it. With no source pages a
        // blank report page is used.
        int n = item->Name.size() > 4 ? StrToIntDef(item->Name.substr(4), 0) : 0;
        if (n < 0 || n >= int(FSourcePages.size())) n = 0;
        if (FSourcePages.empty()) {
            page = std::make_unique<TfrxReportPage>(nullptr);
        } else {
            TfrxReportPage* src = FSourcePages[size_t(n)].get();
            page.reset(DynamicCast<TfrxReportPage>(src->ClassType()->Create(nullptr)));
            if (!page) page = std::make_unique<TfrxReportPage>(nullptr);
            page->Assign(src);
        }
        ReadObjects(item, page.get());
    }
    // A page loaded only for this build is unloaded again when the file cache is on.
    if (unload && Report()->EngineOptions()->UseFileCache) FDocument->UnloadItem(item);
    page->AlignChildren();
    return page.release();
}

// A cache hit is swapped to the front. A miss builds the page and puts it in front, dropping pages
// from the back beyond kCacheSize. The cache keeps ownership, and the pointer is valid until that
// page is dropped or the cache is cleared; an index out of range gives nullptr.
TfrxReportPage* TfrxPreviewPages::GetPage(int index)
{
    if (index < 0 || index >= Count()) return nullptr;
    for (size_t i = 0; i < FPageCache.size(); ++i)
        if (FPageCache[i].first == index) {
            if (i != 0) std::swap(FPageCache[0], FPageCache[i]);
            return FPageCache[0].second.get();
        }
    std::unique_ptr<TfrxReportPage> page(BuildPage(index));
    TfrxReportPage* r = page.get();
    FPageCache.emplace_front(index, std::move(page));
    while (FPageCache.size() > size_t(kCacheSize)) FPageCache.pop_back();
    return r;
}

// Pages named "page<n>" take their size from source page n without being built; others are built
// through GetPage. An index out of range gives 0 by 0.
TSize TfrxPreviewPages::GetPageSize(int index)
{
    TSize s{0, 0};
    if (index < 0 || index >= Count()) return s;
    TfrxXMLItem* item = PagesItem()->Items(index);
    TfrxReportPage* p = nullptr;
    if (item->Name.size() > 4 && StartsText("page", item->Name)) {
        int n = StrToIntDef(item->Name.substr(4), -1);
        if (n >= 0 && n < int(FSourcePages.size())) p = FSourcePages[size_t(n)].get();
    }
    if (!p) p = GetPage(index);
    if (!p) return s;
    s.cx = int(std::nearbyint(p->Width()));
    s.cy = int(std::nearbyint(p->Height()));
    return s;
}

// Inserts before index an empty page element with the same name, so it takes the same source page;
// the element is added at the end and then moved into place.
void TfrxPreviewPages::AddEmptyPage(int index)
{
    TfrxXMLItem* pages = PagesItem();
    if (pages->Count() == 0 || index < 0 || index >= pages->Count()) return;
    const std::string name = pages->Items(index)->Name;
    TfrxXMLItem* item = pages->Add();
    item->Name = name;
    pages->InsertItem(index, item);
    ClearCache();
}

void TfrxPreviewPages::DeletePage(int index)
{
    TfrxXMLItem* pages = PagesItem();
    // The last remaining page is never deleted.
    if (pages->Count() < 2 || index < 0 || index >= pages->Count()) return;
    delete pages->Items(index);
    ClearCache();
}

// Replaces the page's content with the whole page object, no longer stored as differences, and
// keeps it loaded. The page is loaded first so its element is cleared in full.
void TfrxPreviewPages::ModifyPage(int index, TfrxReportPage* page)
{
    TfrxXMLItem* pages = PagesItem();
    if (index < 0 || index >= pages->Count()) return;
    TfrxXMLItem* item = pages->Items(index);
    if (item->Deferred && !item->ChildrenLoaded) FDocument->LoadItem(item);
    item->Clear();
    item->Text.clear();
    item->Deferred = false;
    TfrxXMLSerializer ser(nullptr);
    ser.WriteRootComponent(page, true, item);
    ClearCache();
}

// ---- drawing ------------------------------------------------------------------------------------------

void TfrxPreviewPages::DrawPage(int index, TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                double offsetY)
{
    // Draws the paper colour, the background picture, the visible objects, and then the frame over
    // them, with the paper's corner at offsetX, offsetY.
    TfrxReportPage* page = GetPage(index);
    if (!page || !canvas) return;
    const double savedLeft = page->LeftMargin, savedRight = page->RightMargin;
    // Mirrored pages at odd indexes (even page numbers) swap left and right margins; the originals
    // are put back at the end, since the page object stays in the cache.
    if (page->MirrorMargins && index % 2 == 1) std::swap(page->LeftMargin, page->RightMargin);
    // The page: its colour over the whole paper, its frame around the printable area.
    const int pw = int(std::nearbyint(page->PaperWidth() * fr01cm * scaleX));
    const int ph = int(std::nearbyint(page->PaperHeight() * fr01cm * scaleY));
    if (page->Color() != clNone) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(page->Color());
        canvas->FillRect(Rect(int(offsetX), int(offsetY), int(offsetX) + pw, int(offsetY) + ph));
    }
    const double ox = offsetX + page->LeftMargin * fr01cm * scaleX;
    const double oy = offsetY + page->TopMargin * fr01cm * scaleY;
    // The background picture, stretched over the printable area under the objects.
    if (TfrxPicture* pic = page->BackPicture(); pic && !pic->Empty()) {
        TfrxPictureView back(nullptr);
        back.Color = clNone;
        back.SetPicture(pic);
        back.Stretched = true;
        back.KeepAspectRatio = false;
        back.SetBounds(0, 0, (page->PaperWidth() - page->LeftMargin - page->RightMargin) * fr01cm,
                       (page->PaperHeight() - page->TopMargin - page->BottomMargin) * fr01cm);
        back.Draw(canvas, scaleX, scaleY, ox, oy);
    }
    // Printer canvases skip objects that are not printable. Only screen canvases skip objects
    // lying more than 20 pixels outside the clip rectangle, so metafiles and printers get every
    // object.
    const bool printer = canvas->InheritsFrom(TfrxPrinterCanvas::StaticClass());
    const bool metafile = canvas->InheritsFrom(TMetafileCanvas::StaticClass());
    TRect clip = canvas->ClipRect();
    const int total = Count();
    for (TfrxComponent* c : page->AllObjects()) {
        auto* v = DynamicCast<TfrxView>(c);
        if (!v || !v->Visible()) continue;
        if (printer && !v->Printable) continue;
        // Memo views get the page count for any total-pages text they show.
        if (auto* m = DynamicCast<TfrxCustomMemoView>(v)) m->TotalPagesValue = total;
        if (!metafile && !printer) {
            // In doubles: a stored size may lie far outside any integer.
            const double left = ox + v->AbsLeft() * scaleX, top = oy + v->AbsTop() * scaleY;
            const double right = ox + (v->AbsLeft() + v->Width()) * scaleX;
            const double bottom = oy + (v->AbsTop() + v->Height()) * scaleY;
            if (right + 20 < clip.Left || left - 20 > clip.Right || bottom + 20 < clip.Top || top - 20 > clip.Bottom)
                continue;
        }
        v->Draw(canvas, scaleX, scaleY, ox, oy);
    }
    // The page's frame around the printable area.
    TfrxFrame* f = page->Frame();
    if (f && !f->Typ.Empty() && f->Color != clNone) {
        TfrxPictureView frameView;
        frameView.SetFrame(f);
        frameView.Color = clNone;
        frameView.SetBounds(0, 0, (page->PaperWidth() - page->LeftMargin - page->RightMargin) * fr01cm,
                            (page->PaperHeight() - page->TopMargin - page->BottomMargin) * fr01cm);
        frameView.TfrxView::Draw(canvas, scaleX, scaleY, ox, oy);
    }
    page->LeftMargin = savedLeft;
    page->RightMargin = savedRight;
}

// Does nothing while the engine runs. Objects are tried topmost first (last in AllObjects first),
// and only the first one under the point counts.
void TfrxPreviewPages::ObjectOver(int index, int x, int y, int button, TShiftState shift, double scale,
                                  double offsetX, double offsetY, bool click, int& cursor)
{
    if (index < 0 || index >= Count() || (Engine && Engine->Running)) return;
    TfrxReportPage* page = GetPage(index);
    if (!page) return;
    // Mirrored odd pages start their printable area at the right margin, matching the swap in
    // DrawPage.
    const bool mirror = page->MirrorMargins && index % 2 == 1;
    offsetX += (mirror ? page->RightMargin : page->LeftMargin) * fr01cm * scale;
    offsetY += page->TopMargin * fr01cm * scale;
    // The message is cleared first, so moving off a link clears its text.
    if (Preview.ShowMessage) Preview.ShowMessage(std::string());
    std::vector<TfrxComponent*> all = page->AllObjects();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* v = DynamicCast<TfrxView>(*it);
        if (!v || !v->Visible()) continue;
        const double l = offsetX + v->AbsLeft() * scale, t = offsetY + v->AbsTop() * scale;
        if (x < l || x > l + v->Width() * scale || y < t || y > t + v->Height() * scale) continue;
        if (v->Cursor != 0) cursor = v->Cursor;
        if (!v->URL.empty()) {
            if (Preview.ShowMessage) Preview.ShowMessage(v->URL);
            if (v->Cursor == 0) cursor = -21;   // the hand
        }
        if (!click) {
            if (Report()->OnMouseOverObject) Report()->OnMouseOverObject(v);
            return;
        }
        const std::string url = v->URL;
        if (!url.empty()) {
            // "@n" goes to page n (1 when unparsable) at its top. "#text" goes to the page and top
            // of the last anchor with that text, and an unknown anchor does nothing.
            if (url[0] == '@') {
                if (Preview.GoTo) Preview.GoTo(StrToIntDef(url.substr(1), 1), 0);
            } else if (url[0] == '#') {
                if (TfrxXMLItem* a = FindAnchor(url.substr(1)))
                    if (Preview.GoTo)
                        Preview.GoTo(StrToIntDef(a->GetAttribute("page"), 0) + 1,
                                     StrToIntDef(a->GetAttribute("top"), 0));
            } else if (frxUtils::OpensInBrowser(url)) {
                // A link may be computed from data: only web and mail
                // addresses go to the desktop, never a program or a file.
                ::ShellExecute("open", url, "", "");
            }
        }
        bool modified = false;
        Report()->DoPreviewClick(v, button, shift, modified);
        // When a click handler changed the object, the page is stored back through ModifyPage, so
        // the change outlives the cache, and the preview repaints.
        if (modified) {
            ModifyPage(index, page);
            if (Preview.Repaint) Preview.Repaint();
        }
        return;
    }
}

// ---- files ---------------------------------------------------------------------------------------------

void TfrxPreviewPages::LoadFromStream(TStream* stream, bool allowPartialLoading)
{
    // Empties everything first; on any failure the pages are cleared again and the error passes
    // on.
    Clear();
    // A damaged file leaves the pages empty rather than half read.
    try {
        FDocument->LoadFromStream(stream, false);
        if (!SameText(FDocument->Root()->Name, "preparedreport")) RaiseInvalidFileFormat();
        TfrxXMLItem* root = FDocument->Root();
        int ri = root->Find("report");
        // Report settings come from the first child of the report part; the outline width falls
        // back to 120 when unparsable.
        if (ri >= 0 && root->Items(ri)->Count() > 0) {
            TfrxXMLItem* r = root->Items(ri)->Items(0);
            Report()->DotMatrixReport = r->GetAttribute("DotMatrixReport") == "1";
            std::string ov = r->GetAttribute("PreviewOptions.OutlineVisible");
            if (!ov.empty()) Report()->PreviewOptions()->OutlineVisible = ov == "1";
            std::string ow = r->GetAttribute("PreviewOptions.OutlineWidth");
            if (!ow.empty()) Report()->PreviewOptions()->OutlineWidth = StrToIntDef(ow, 120);
        }
        // Source pages become objects again, dot-matrix pages of their own class when that class
        // is registered, and each object gets its template. The XML part is then emptied, since
        // the objects now hold its content.
        TfrxXMLItem* sp = RootChild("sourcepages");
        TfrxXMLSerializer ser(nullptr);
        for (int i = 0; i < sp->Count(); ++i) {
            TfrxXMLItem* e = sp->Items(i);
            std::unique_ptr<TfrxReportPage> page;
            if (SameText(e->Name, "TfrxDMPPage"))
                if (TClass c = GetClass("TfrxDMPPage")) page.reset(DynamicCast<TfrxReportPage>(c->Create(nullptr)));
            if (!page) page = std::make_unique<TfrxReportPage>(nullptr);
            ser.ReadRootComponent(page.get(), e);
            for (TfrxComponent* c : page->AllObjects()) FTemplates[c] = TemplateOf(c);
            FSourcePages.push_back(std::move(page));
        }
        sp->Clear();
        // Each entry names its source as "Page<n>.<name>"; "Page1.Memo3" is looked up as Memo3 on
        // source page 1. An entry whose object is not found keeps a null object, so ReadObjects
        // does not treat its elements as copies of a source.
        TfrxXMLItem* dict = RootChild("dictionary");
        for (int i = 0; i < dict->Count(); ++i) {
            TfrxXMLItem* e = dict->Items(i);
            std::string source = e->GetAttribute("name");
            // "Page" + source page index + "." + object name
            size_t dot = source.find('.');
            if (dot == std::string::npos || !StartsText("Page", source)) continue;
            int n = StrToIntDef(source.substr(4, dot - 4), -1);
            std::string objName = source.substr(dot + 1);
            TfrxComponent* obj = nullptr;
            if (n >= 0 && n < int(FSourcePages.size()))
                for (TfrxComponent* c : FSourcePages[size_t(n)]->AllObjects())
                    if (SameText(c->Name(), objName)) {
                        obj = c;
                        break;
                    }
            FDictionary.Add(e->Name, source, obj);
            if (obj) FShortNames[obj] = e->Name;
        }
        // The last page becomes current.
        PageIndex = Count() - 1;
    } catch (...) {
        Clear();
        throw;
    }
}

void TfrxPreviewPages::SaveToStream(TStream* stream)
{
    // Adds the report settings, the source pages and the dictionary to the document before saving,
    // then moves the parts into a fixed order.
    TfrxXMLItem* root = FDocument->Root();
    TfrxXMLItem* report = RootChild("report");
    report->Clear();
    TfrxXMLItem* r = report->Add();
    r->Name = Report()->ClassName();
    r->SetAttribute("DotMatrixReport", Report()->DotMatrixReport ? "1" : "0");
    r->SetAttribute("PreviewOptions.OutlineVisible", Report()->PreviewOptions()->OutlineVisible ? "1" : "0");
    r->SetAttribute("PreviewOptions.OutlineWidth", IntToStr(Report()->PreviewOptions()->OutlineWidth));
    TfrxXMLItem* sp = RootChild("sourcepages");
    sp->Clear();
    for (auto& page : FSourcePages) {
        TfrxXMLSerializer ser(nullptr);
        TfrxXMLItem* e = sp->Add();
        ser.WriteRootComponent(page.get(), true, e);
    }
    TfrxXMLItem* dict = RootChild("dictionary");
    dict->Clear();
    for (const auto& [shortName, source] : FDictionary.Entries()) {
        TfrxXMLItem* e = dict->Add();
        e->Name = shortName;
        e->SetAttribute("name", source);
    }
    // Readers find the parts by name; the order is kept for other tools.
    const char* order[] = {"previewpages", "outline", "anchors", "report", "sourcepages", "dictionary"};
    int at = 0;
    for (const char* name : order) {
        int i = root->Find(name);
        if (i < 0) continue;
        TfrxXMLItem* item = root->Items(i);
        root->InsertItem(at++, item);
    }
    FDocument->SaveToStream(stream);
    // The source pages are written out only for the save; FSourcePages keeps the objects.
    sp->Clear();
}

bool TfrxPreviewPages::LoadFromFile(const std::string& fileName, bool raiseIfMissing)
{
    // A missing file returns false unless raiseIfMissing is set, in which case opening the file
    // raises.
    if (!FileExists(fileName) && !raiseIfMissing) return false;
    TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&fs, false);
    return true;
}

void TfrxPreviewPages::SaveToFile(const std::string& fileName)
{
    // The whole file is built in memory first, so a failure while serialising leaves the file
    // untouched.
    TMemoryStream ms;
    SaveToStream(&ms);
    frxUtils::SaveToFileWhole(&ms, fileName);
}

// ---- printing and export -------------------------------------------------------------------------------

void TfrxPreviewPages::PrintPage(int index, int copies, bool& started)
{
    // Prints the page on a sheet of its own, starting the job on the first call; started carries
    // that state across calls.
    TfrxCustomPrinter* printer = Printers().Printer();
    TfrxReportPage* page = GetPage(index);
    if (!page || !printer) return;
    // The sheet's settings come first: a job starts on the first page's paper.
    printer->ApplyPrintSettings(page->PaperSize(), page->Orientation(), page->PaperWidth(), page->PaperHeight(),
                                index == 0 ? page->Bin : page->BinOtherPages, copies, int(page->Duplex) + 1);
    if (!started) {
        printer->StartJob();
        started = true;
    }
    printer->StartSheet();
    // Pages draw at 96 pixels per inch, so the canvas scale is the printer's DPI over 96; 600 DPI
    // gives 6.25. The printer's margins, in millimetres, are turned into device pixels and
    // subtracted, so the paper's corner lands at the sheet's corner.
    const double sx = printer->DPIX / 96.0, sy = printer->DPIY / 96.0;
    DrawPage(index, printer->Canvas(), sx, sy, -printer->LeftMargin * printer->DPIX / 25.4,
             -printer->TopMargin * printer->DPIY / 25.4);
    Report()->DoProgress(ptPrinting, index + 1);
    printer->EndSheet();
    ProcessPending();
    // Each page is built from the document and dropped again after its sheet.
    ClearCache();
}

// A report without pages has nothing to print or export: said before any
// dialog, where printing reported success with nothing printed and the
// PDF export wrote a document of no pages, which readers refuse.
void TfrxPreviewPages::RefuseWithoutPages()
{
    if (Count() > 0) return;
    frxrcExports::Initialize();
    throw Exception(frxRes::Resources().Get("ReportNoPages"));
}

bool TfrxPreviewPages::Print()
{
    TfrxReport* report = Report();
    RefuseWithoutPages();
    TfrxPrintOptions* po = report->PrintOptions();
    // A printer named in the options is selected when it is installed; otherwise the current
    // printer stays.
    if (!po->Printer.empty()) {
        int i = Printers().IndexOf(po->Printer);
        if (i >= 0) Printers().SetPrinterIndex(i);
    }
    TfrxPrintChoice choice;
    choice.Copies = po->Copies;
    choice.Collate = po->Collate;
    choice.PageNumbers = po->PageNumbers;
    choice.PrintPages = po->PrintPages;
    // The dialog hook runs only when the options ask for a dialog; its false cancels before
    // anything is printed.
    if (po->ShowDialog && PrintDialogHook && !PrintDialogHook(report, choice)) return false;
    if (report->OnPrintReport) report->OnPrintReport(report);
    const int total = Count();
    // A range beyond the last page is cut to the pages there are; a page
    // list that is none, or names no page, is refused before the job starts
    // (it printed every page, or nothing while reporting success).
    const std::vector<int> list = frxUtils::SelectedPages(choice.PageNumbers, total);
    // An empty list from SelectedPages lets every page through.
    auto listed = [&](int n) {
        if (list.empty()) return true;
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    report->SetTerminated(false);
    report->DoProgressStart(ptPrinting);
    TfrxCustomPrinter* printer = Printers().Printer();
    if (!printer) return false;
    printer->Title = !report->ReportOptions()->Name.empty() ? report->ReportOptions()->Name : report->FileName;
    const int copies = std::max(1, choice.Copies);
    bool started = false;
    bool stopped = false;
    try {
        // One pass over the pages, backwards when Reverse is set, that keeps the page list and the
        // odd or even choice. A stop request aborts a started job and ends all passes.
        auto onePass = [&](int copiesPerPage) {
            for (int k = 0; k < total && !stopped; ++k) {
                int i = choice.Reverse ? total - 1 - k : k;
                int n = i + 1;
                if (!listed(n)) continue;
                if (choice.PrintPages == ppOdd && n % 2 == 0) continue;
                if (choice.PrintPages == ppEven && n % 2 == 1) continue;
                if (report->Terminated()) {
                    if (started) printer->AbortJob();
                    started = false;
                    stopped = true;
                    break;
                }
                PrintPage(i, copiesPerPage, started);
            }
        };
        // Collated copies repeat the whole pass with one copy per page, so 3 copies of 2 pages
        // print 1, 2, 1, 2, 1, 2. Otherwise a single pass hands the copy count to the printer with
        // each page.
        if (choice.Collate) {
            for (int c = 0; c < copies && !stopped && !report->Terminated(); ++c) onePass(1);
        } else {
            onePass(copies);
        }
        if (started) printer->EndJob();
    } catch (...) {
        // A refused page or job ends the job and is reported, never taken as printed.
        if (started) {
            try {
                printer->AbortJob();
            } catch (const std::exception&) {
            }
        }
        report->DoProgressStop(ptPrinting);
        throw;
    }
    report->DoProgressStop(ptPrinting);
    return true;
}

// Moves the page to its printable origin (the right margin on mirrored odd indexes) and exports a
// background view named "_pagebackground" first, with the page's colour, frame and picture, then
// every object. Afterwards the page goes back to position 0 and the cache is cleared.
void TfrxPreviewPages::ExportPage(TfrxCustomExportFilter* filter, int index)
{
    TfrxReportPage* page = GetPage(index);
    if (!page) return;
    Report()->DoProgress(ptExporting, index + 1);
    filter->StartPage(page, index);
    const bool mirror = page->MirrorMargins && index % 2 == 1;
    page->SetLeft((mirror ? page->RightMargin : page->LeftMargin) * fr01cm);
    page->SetTop(page->TopMargin * fr01cm);
    {
        TfrxPictureView back(nullptr);
        back.SetName("_pagebackground");
        back.Color = page->Color();
        back.SetFrame(page->Frame());
        back.SetPicture(page->BackPicture());
        back.Stretched = true;
        back.KeepAspectRatio = false;
        back.SetBounds(page->Left(), page->Top(),
                       (page->PaperWidth() - page->LeftMargin - page->RightMargin) * fr01cm,
                       (page->PaperHeight() - page->TopMargin - page->BottomMargin) * fr01cm);
        filter->ExportObject(&back);
    }
    const int total = Count();
    for (TfrxComponent* c : page->AllObjects()) {
        if (auto* m = DynamicCast<TfrxCustomMemoView>(c)) m->TotalPagesValue = total;
        filter->ExportObject(c);
    }
    filter->FinishPage(page, index);
    page->SetLeft(0);
    page->SetTop(0);
    ClearCache();
}

// After the filter's dialog, a current-page export narrows the page numbers to the shown page, or
// to 1 when none is shown.
bool TfrxPreviewPages::Export(TfrxCustomExportFilter* filter)
{
    TfrxReport* report = Report();
    filter->Report = report;
    RefuseWithoutPages();
    if (filter->ShowDialog && filter->ShowModal() != 1) return false;
    if (filter->CurPage) filter->PageNumbers = IntToStr(ShownPage > 0 ? ShownPage : 1);
    report->SetTerminated(false);
    const int total = Count();
    // A bad range stops before the filter starts, so no file is touched.
    const std::vector<int> list = frxUtils::SelectedPages(filter->PageNumbers, total);
    if (!filter->Start()) return true;
    report->DoProgressStart(ptExporting);
    try {
        // The list holds 1-based page numbers, exported in the list's order.
        for (int i : list) {
            if (report->Terminated()) break;
            ExportPage(filter, i - 1);
            ProcessPending();
        }
    } catch (...) {
        // The filter is not finished: what it would write is incomplete and
        // must not replace an existing file.
        report->DoProgressStop(ptExporting);
        throw;
    }
    // A cancelled export writes nothing either.
    const bool cancelled = report->Terminated();
    try {
        if (!cancelled) filter->Finish();
    } catch (...) {
        report->DoProgressStop(ptExporting);
        throw;
    }
    // A filter cancelled while it wrote (its own progress window) says so
    // through Terminated too.
    const bool done = !cancelled && !report->Terminated();
    report->DoProgressStop(ptExporting);
    return done;
}
