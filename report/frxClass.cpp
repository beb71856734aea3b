/*
 * Implements the report object model that the designer, the engine and the streamer share: a tree
 * of components in which each child sits in its parent's object list and every named object is
 * kept in an upper-cased name index on its report. Fonts flow from parent to child while a child's
 * ParentFont is set. Objects stream through the XML serializer with their own name blanked, and a
 * built report describes each printed object by a difference text against its template, put
 * together from fixed attribute heads. Data sets register themselves in one process-wide list that
 * FindDataSet searches by user name. Bands, pages, views, options, data-set lists and styles build
 * on these.
 */
#include "frxClass.h"

#include "frxDsgnIntf.h"
#include "frxObjectNames.h"
#include "frxPublish.h"
#include "frxRes.h"
#include "frxUtils.h"
#include "frxVariables.h"
#include "frxXML.h"
#include "frxXMLSerializer.h"

#include "DateUtils.h"
#include "HostServices.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <algorithm>
#include <cstring>
#include <charconv>
#include <cmath>
#include <iterator>

using namespace frxPublish;

namespace {

// Function-local static list: each TfrxDataSet adds itself when constructed and removes itself
// when destroyed, so the list holds the live data sets in creation order, and every lookup by name
// walks it in that order.
std::vector<TfrxDataSet*>& GlobalDataSets()
{
    static std::vector<TfrxDataSet*> list;
    return list;
}

// Rounds v to the nearest multiple of step. Example: v 13, step 5: 13 / 5 = 2.6 rounds to 3,
// giving 15; v 12.5 gives 2.5, which rounds to the even 2, giving 10.
double RoundTo(double v, double step)
{
    return std::nearbyint(v / step) * step;   // ties to even under the default rounding mode
}

// The pieces of a difference text, appended where they are made: a built
// report writes one such text for every object it prints.
// The attributes of a difference text. Their names are literals, so that
// an attribute's head ` name="` is put together on the stack in fixed-size
// copies and appended in one step: the pages write one text for every
// printed object, and every append of a piece is a call of its own.
template <size_t N> struct AttrHead {
    // N counts the literal's terminating zero, so the name takes N - 1 bytes and the head `
    // name="` takes N + 2. Example "l": N is 2 and the head is the four bytes ` l="`.
    explicit AttrHead(const char (&name)[N])
    {
        Bytes[0] = ' ';
        std::memcpy(Bytes + 1, name, N - 1);
        Bytes[N] = '=';
        Bytes[N + 1] = '"';
    }
    // One space, N - 1 name bytes, the equals sign and the opening quote.
    static constexpr size_t Size = N + 2;
    // AddBool relies on the two spare bytes: its head, value and closing quote fill the whole
    // array.
    char Bytes[N + 4];   // and room for a one-byte value and its closing quote
};

// The value goes in as it stands, with no XML escaping; AddXMLText is the form that escapes.
template <size_t N> void AddAttr(std::string& r, const char (&name)[N], std::string_view value)
{
    const AttrHead<N> head(name);
    r.append(head.Bytes, head.Size);
    r += value;
    r += '"';
}

// The number's text is whatever frxUtils::AppendCoordinate writes; only the head and closing quote
// come from here.
template <size_t N> void AddCoordinate(std::string& r, const char (&name)[N], double value)
{
    const AttrHead<N> head(name);
    r.append(head.Bytes, head.Size);
    frxUtils::AppendCoordinate(r, value);
    r += '"';
}

// The head and number are built in one stack buffer and appended once. A 64-bit integer needs at
// most 20 characters with its sign, so 24 spare bytes always hold it, and the end bound of sizeof
// - 1 keeps the last byte for the closing quote. Example: AddInt(r, "Tag", 42) appends `
// Tag="42"`.
template <size_t N> void AddInt(std::string& r, const char (&name)[N], int64_t value)
{
    char attr[AttrHead<N>::Size + 24];
    const AttrHead<N> head(name);
    std::memcpy(attr, head.Bytes, head.Size);
    char* end = std::to_chars(attr + head.Size, attr + sizeof attr - 1, value).ptr;
    *end++ = '"';
    r.append(attr, size_t(end - attr));
}

// Writes '1' or '0' and the closing quote into the head's spare bytes, so the whole attribute,
// such as ` Visible="1"`, goes in with one append.
template <size_t N> void AddBool(std::string& r, const char (&name)[N], bool value)
{
    AttrHead<N> head(name);
    head.Bytes[head.Size] = value ? '1' : '0';
    head.Bytes[head.Size + 1] = '"';
    r.append(head.Bytes, head.Size + 2);
}

template <size_t N> void AddXMLText(std::string& r, const char (&name)[N], std::string_view text)
{
    // Room for the text unescaped; escaping grows the buffer only for a
    // text with escaped bytes.
    const AttrHead<N> head(name);
    // Capacity for the unescaped text plus head and quote, so an attribute with nothing to escape
    // costs at most one reallocation.
    const size_t need = r.size() + head.Size + text.size() + 1;
    if (r.capacity() < need) r.reserve(need);
    r.append(head.Bytes, head.Size);
    frxXML::AppendXMLText(r, text);
    r += '"';
}

// The template as a T when the object is a T: nearly always the template is
// of the object's own class, which is a cheaper question than its ancestry.
template <class T> T* TemplateAs(const TfrxComponent* self, TfrxComponent* templ)
{
    if (templ && templ->ClassType() == self->ClassType()) return static_cast<T*>(templ);
    return DynamicCast<T>(templ);
}

// release() gives up ownership before FreeObject frees the object, so the unique_ptr never deletes
// it a second time.
template <class T> void FreeOwned(std::unique_ptr<T>& p)
{
    FreeObject(p.release());
}

}  // namespace

namespace frxClass {

// The type info is built on the first call and then returned each time, through a function-local
// static; the four functions after this one work the same way.
PTypeInfo PrinterOrientationType()
{
    static PTypeInfo t = MakeEnumTypeInfo("TPrinterOrientation", {"poPortrait", "poLandscape"});
    return t;
}
PTypeInfo BrushStyleType()
{
    static PTypeInfo t = MakeEnumTypeInfo("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal",
                                                          "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                                          "bsCross", "bsDiagCross"});
    return t;
}
PTypeInfo FormBorderStyleType()
{
    static PTypeInfo t = MakeEnumTypeInfo(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return t;
}
PTypeInfo PositionType()
{
    static PTypeInfo t = MakeEnumTypeInfo(
        "TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                      "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return t;
}
PTypeInfo WindowStateType()
{
    static PTypeInfo t = MakeEnumTypeInfo("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    return t;
}

// An empty name gives null, and no owner gives back current unchanged. With a report as owner, a
// set whose Owner, or failing that whose Report(), is another report is passed over, while a set
// tied to no report matches any. The first set whose user name matches, ignoring case, wins in
// registration order; when none matches, current is kept.
TfrxDataSet* FindDataSet(TfrxDataSet* current, const std::string& name, TComponent* owner)
{
    if (name.empty()) return nullptr;
    if (!owner) return current;
    auto* report = DynamicCast<TfrxReport>(owner);
    for (TfrxDataSet* ds : GlobalDataSets()) {
        if (!SameText(ds->UserName(), name)) continue;
        if (report) {
            auto* r = DynamicCast<TfrxReport>(ds->Owner());
            if (!r) r = ds->Report();
            if (r && r != report) continue;
        }
        return ds;
    }
    return current;
}

// Only sets that have a user name and are enabled go into the list, each as a name with its data
// set as the object.
void ListEnabledDataSets(TStrings* list)
{
    list->Clear();
    for (TfrxDataSet* ds : GlobalDataSets())
        if (!ds->UserName().empty() && ds->Enabled()) list->AddObject(ds->UserName(), ds);
}

const std::vector<TfrxDataSet*>& DataSetList() { return GlobalDataSets(); }

}  // namespace frxClass

// ---- TfrxComponent -----------------------------------------------------------------------------

namespace {
// When the owner is a report component, the platform owner becomes that component's report, which
// is null for a tree that has no report, and the tree parent is set apart from it in the
// constructor.
TComponent* PlatformOwner(TComponent* owner)
{
    if (auto* fc = dynamic_cast<TfrxComponent*>(owner)) return fc->Report();
    return owner;
}
}

// The font's change notice is hooked before the parent is set, so copying the parent's font in
// SetParentFont(true) already reports through FontNotify.
TfrxComponent::TfrxComponent(TComponent* owner)
    : TComponent(PlatformOwner(owner)), FFont(std::make_unique<TfrxFont>())
{
    FFont->OnChange = [this](TObject*) { FontNotify(); };
    if (auto* p = dynamic_cast<TfrxComponent*>(owner)) SetParent(p);
    SetParentFont(true);
}

// Leaving the parent first takes this object and all its descendants out of the report's name
// index in one walk; the children freed by Clear then have no report, so their own destructors
// have no index entries to remove.
TfrxComponent::~TfrxComponent()
{
    SetParent(nullptr);
    Clear();
    FFont->OnChange = nullptr;
}

// FIsDesigning is set before DesignCreated runs, so the design-time move and size restrictions
// already hold while that method places the object.
TfrxComponent* TfrxComponent::CreateDesigned(TClass c, TComponent* owner, int flags)
{
    auto* obj = DynamicCast<TfrxComponent>(c->Create(owner));
    if (!obj) return nullptr;
    obj->FIsDesigning = true;
    obj->DesignCreated(flags);
    return obj;
}

// Unless a base name was set, the first "Tfrx" and then the first "View" are cut from the class
// name. Example: TfrxMemoView gives "Memo"; TfrxView gives "", the case MakeUniqueName handles.
std::string TfrxComponent::BaseName() const
{
    if (!FBaseName.empty()) return FBaseName;
    std::string n = ClassName();
    size_t p = n.find("Tfrx");
    if (p != std::string::npos) n.erase(p, 4);
    p = n.find("View");
    if (p != std::string::npos) n.erase(p, 4);
    return n;
}

// When the move changes the report the object belongs to, its whole subtree leaves the old
// report's name index and joins the new one. A child that follows its parent's font copies the new
// parent's font straight away.
void TfrxComponent::SetParent(TfrxComponent* value)
{
    if (value == FParent) return;
    TfrxReport* before = Report();
    if (FParent) {
        // Objects leave their parent last first (Clear): search from the end.
        auto& v = FParent->FObjects;
        auto it = std::find(v.rbegin(), v.rend(), this);
        if (it != v.rend()) v.erase(std::prev(it.base()));
    }
    if (value) value->FObjects.push_back(this);
    FParent = value;
    TfrxReport* after = Report();
    if (before != after) {
        IndexNames(before, false);
        IndexNames(after, true);
    }
    if (FParent) SetParentFont(FParentFont);
}

// Iterative walk over this object and all its descendants. Keys are upper-cased, so lookups ignore
// case, and the multimap allows duplicate names; removal erases only the entry that points at this
// object. The report itself is never indexed, and nothing happens while the report has no index.
void TfrxComponent::IndexNames(TfrxReport* report, bool add) const
{
    if (!report || report == this || !report->FObjectNames) return;
    auto& map = report->FObjectNames->Map;
    std::vector<const TfrxComponent*> todo{this};
    while (!todo.empty()) {
        const TfrxComponent* c = todo.back();
        todo.pop_back();
        for (const TfrxComponent* ch : c->FObjects) todo.push_back(ch);
        if (c->Name().empty()) continue;
        const std::string key = UpperCase(c->Name());
        if (add) {
            map.emplace(key, const_cast<TfrxComponent*>(c));
            continue;
        }
        auto range = map.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == c) {
                map.erase(it);
                break;
            }
        }
    }
}

// Keeps the report's index in step with one rename: the entry under the old name that points at
// this object goes out, and an entry under the new name comes in when the new name is not empty.
void TfrxComponent::Renamed(const std::string& oldName)
{
    TfrxReport* report = Report();
    if (!report || report == this || !report->FObjectNames) return;
    auto& map = report->FObjectNames->Map;
    if (!oldName.empty()) {
        auto range = map.equal_range(UpperCase(oldName));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == this) {
                map.erase(it);
                break;
            }
        }
    }
    if (!Name().empty()) map.emplace(UpperCase(Name()), this);
}

// Renames without the duplicate check of SetName; the streaming methods use it to blank the name
// and put it back.
void TfrxComponent::RenameUnchecked(const std::string& value)
{
    std::string old = Name();
    TComponent::SetName(value);
    if (old != value) Renamed(old);
}

// Lists the descendants only, not this object. Example: children A, whose child is A1, and B give
// A, A1, B.
std::vector<TfrxComponent*> TfrxComponent::AllObjects() const
{
    std::vector<TfrxComponent*> r;
    // Depth first, each object before its children, children in order.
    std::function<void(const TfrxComponent*)> walk = [&](const TfrxComponent* c) {
        for (TfrxComponent* ch : c->FObjects) {
            r.push_back(ch);
            walk(ch);
        }
    };
    walk(this);
    return r;
}

// The restriction flags count only in design mode; at run time the engine may move any object.
void TfrxComponent::SetLeft(double v)
{
    if (FIsDesigning && FRestrictions.Contains(rfDontMove)) return;
    FLeft = v;
}
void TfrxComponent::SetTop(double v)
{
    if (FIsDesigning && FRestrictions.Contains(rfDontMove)) return;
    FTop = v;
}
void TfrxComponent::SetWidth(double v)
{
    if (FIsDesigning && FRestrictions.Contains(rfDontSize)) return;
    FWidth = v;
}
void TfrxComponent::SetHeight(double v)
{
    if (FIsDesigning && FRestrictions.Contains(rfDontSize)) return;
    FHeight = v;
}

// Goes through the four setters one by one, so a restriction on moving or on sizing holds back
// only the edges it covers.
void TfrxComponent::SetBounds(double l, double t, double w, double h)
{
    SetLeft(l);
    SetTop(t);
    SetWidth(w);
    SetHeight(h);
}

// Adds up Left along the parent chain; a dialog page ends the sum without its own offset. Example:
// a memo at 5 in a band at 10 on a report page at 0 gives 15.
double TfrxComponent::AbsLeft() const
{
    if (!FParent || FParent->Is<TfrxDialogPage>()) return FLeft;
    return FLeft + FParent->AbsLeft();
}

double TfrxComponent::AbsTop() const
{
    if (!FParent || FParent->Is<TfrxDialogPage>()) return FTop;
    return FTop + FParent->AbsTop();
}

// Taking a font of its own, even a copy of the same values, ends following the parent's font.
void TfrxComponent::SetFont(TfrxFont* value)
{
    if (value && value != FFont.get()) FFont->Assign(value);
    FParentFont = false;
}

// The flag is written after SetFont, so neither SetFont's clearing nor any change notice that the
// copy raises through FontChanged can leave it cleared.
void TfrxComponent::SetParentFont(bool value)
{
    if (value && FParent) SetFont(FParent->Font());
    FParentFont = value;
}

void TfrxComponent::FontNotify() { FontChanged(); }

// A change to this font means the object no longer follows its parent. Children that follow it
// copy the new font; the loop runs over a copy of the list.
void TfrxComponent::FontChanged()
{
    FParentFont = false;
    for (TfrxComponent* c : std::vector<TfrxComponent*>(FObjects))
        if (c->ParentFont()) c->SetParentFont(true);
}

// Assigning the same name does nothing, and an empty name is not checked. Otherwise the name is
// checked, ignoring case, against the root, which is the report or else the topmost ancestor, and
// all of its descendants; a name already held by another object raises the prDupl error.
void TfrxComponent::SetName(const std::string& value)
{
    if (value == Name()) return;
    if (!value.empty()) {
        TfrxComponent* root = Report();
        if (!root) {
            root = this;
            while (root->FParent) root = root->FParent;
        }
        TfrxComponent* other = SameText(root->Name(), value) && root != this ? root : root->FindObject(value);
        if (other && other != this) throw EComponentError(frxRes::Resources().Get("prDupl"));
    }
    RenameUnchecked(value);
}

// Tries the base name with 1, 2, 3 and so on until no descendant of the root holds it. Example:
// with Memo1 taken, a new TfrxMemoView becomes Memo2. For a bare TfrxView, whose base name is
// empty, the class name without its first letter gives frxView1.
void TfrxComponent::MakeUniqueName()
{
    TfrxComponent* root = Report();
    if (!root) root = FParent ? FParent : this;
    std::string base = BaseName();
    // A class named only by the prefixes BaseName drops (the bare view) would
    // give a bare number, which is no name: keep its class name instead.
    if (base.empty()) base = ClassName().substr(1);
    for (int n = 1;; ++n) {
        std::string candidate = base + IntToStr(n);
        if (!root->FindObject(candidate)) {
            SetName(candidate);
            return;
        }
    }
}

// The nearest page among this object and its ancestors; null when it is on no page.
TfrxPage* TfrxComponent::Page() const
{
    const TfrxComponent* c = this;
    while (c && !c->Is<TfrxPage>()) c = c->FParent;
    return const_cast<TfrxPage*>(static_cast<const TfrxPage*>(c));
}

TfrxReport* TfrxComponent::Report() const
{
    const TfrxComponent* c = this;
    while (c && !c->IsReport()) c = c->FParent;
    return const_cast<TfrxReport*>(static_cast<const TfrxReport*>(c));
}

// Of the index entries under that name, only descendants of this object count. None gives null and
// one gives that object, both without walking the tree; with several, walking returns the first in
// depth-first order. An empty name, or a report without an index, always walks.
TfrxComponent* TfrxComponent::FindObject(const std::string& name) const
{
    TfrxReport* report = name.empty() ? nullptr : Report();
    if (report && report->FObjectNames) {
        // The report's index holds every named descendant: of the objects
        // of that name, the ones below this object; one (or none) is the
        // answer, several are ordered by walking.
        auto range = report->FObjectNames->Map.equal_range(UpperCase(name));
        TfrxComponent* found = nullptr;
        int count = 0;
        for (auto it = range.first; it != range.second; ++it) {
            const TfrxComponent* c = it->second;
            while (c && c != this) c = c->FParent;
            if (!c || it->second == this) continue;
            found = it->second;
            ++count;
        }
        if (count <= 1) return found;
    }
    return FindObjectByWalking(name);
}

TfrxComponent* TfrxComponent::FindObjectByWalking(const std::string& name) const
{
    // Depth first, each object before its children, as AllObjects lists them.
    for (TfrxComponent* c : FObjects) {
        if (SameText(c->Name(), name)) return c;
        if (TfrxComponent* found = c->FindObjectByWalking(name)) return found;
    }
    return nullptr;
}

// Frees the children last first. A child's destructor takes it out of this list through
// SetParent(nullptr); popping a child still found at the end ensures the loop always ends.
void TfrxComponent::Clear()
{
    while (!FObjects.empty()) {
        TfrxComponent* c = FObjects.back();
        FreeObject(c);   // its destructor takes it out of the list
        if (!FObjects.empty() && FObjects.back() == c) FObjects.pop_back();
    }
}

// The name is blanked while the stream is read and set back at the end, so the object keeps the
// name it had. The report's active serializer is swapped in for the read and put back on success
// and failure alike, and the serializer's errors join the report's errors. After a failure a
// failing rename is swallowed, so the first exception is the one that reaches the caller.
void TfrxComponent::LoadFromStream(TStream* stream)
{
    std::string name = Name();
    Clear();
    TfrxXMLSerializer ser(stream);
    TfrxReport* report = Report();
    ser.Owner = report ? static_cast<TComponent*>(report) : this;
    TfrxXMLSerializer* was = report ? report->ActiveSerializer() : nullptr;
    if (report) report->SetActiveSerializer(&ser);
    try {
        RenameUnchecked("");
        ser.ReadRootComponent(this);
    } catch (...) {
        if (report) report->SetActiveSerializer(was);
        try {
            RenameUnchecked(name);
        } catch (...) {
        }
        throw;
    }
    if (report) {
        report->SetActiveSerializer(was);
        for (int i = 0; i < ser.Errors()->Count(); ++i) report->Errors()->Add((*ser.Errors())[i]);
    }
    RenameUnchecked(name);
}

// Writes with the name blanked, so the stream never carries this object's name; it is set back
// whether or not the write throws.
void TfrxComponent::SaveToStream(TStream* stream, bool saveChildren, bool saveDefaultValues)
{
    std::string name = Name();
    TfrxXMLSerializer ser(stream);
    TfrxReport* report = Report();
    ser.Owner = report ? static_cast<TComponent*>(report) : this;
    ser.SerializeDefaultValues = saveDefaultValues;
    RenameUnchecked("");
    try {
        ser.WriteRootComponent(this, saveChildren);
    } catch (...) {
        RenameUnchecked(name);
        throw;
    }
    RenameUnchecked(name);
}

// The qualified call gives the common attributes only, whatever the object's class.
std::string TfrxComponent::Diff(TfrxComponent* t)
{
    std::string r;
    TfrxComponent::DiffTo(r, t);
    return r;
}

void TfrxComponent::DiffTo(std::string& r, TfrxComponent* t) { CommonDiffTo(r, t, Is<TfrxBand>()); }

// Coordinates count as changed when they differ by more than 1e-4. Left is left out for aligned
// views, and width for auto-width memos, as alignment and measuring produce them anew; a band
// always writes its top. Font attributes are compared only when the object has a font of its own.
// Example: left 10 against a template's 10.00005 writes nothing.
void TfrxComponent::CommonDiffTo(std::string& r, TfrxComponent* t, bool band)
{
    if (std::fabs(FLeft - t->FLeft) > 1e-4) {
        auto* view = DynamicCast<TfrxView>(this);
        if (!(view && view->Align != baNone)) AddCoordinate(r, "l", FLeft);
    }
    if (std::fabs(FTop - t->FTop) > 1e-4 || band) AddCoordinate(r, "t", FTop);
    if (std::fabs(FWidth - t->FWidth) > 1e-4) {
        auto* memo = DynamicCast<TfrxCustomMemoView>(this);
        if (!(memo && memo->AutoWidth)) AddCoordinate(r, "w", FWidth);
    }
    if (std::fabs(FHeight - t->FHeight) > 1e-4) AddCoordinate(r, "h", FHeight);
    if (FVisible != t->FVisible) AddBool(r, "Visible", FVisible);
    if (!FParentFont) {
        const TfrxFont* a = FFont.get();
        const TfrxFont* b = t->FFont.get();
        if (a->Name() != b->Name()) AddXMLText(r, "Font.Name", a->Name());
        if (a->Size() != b->Size()) AddInt(r, "Font.Size", a->Size());
        if (a->Color() != b->Color()) AddInt(r, "Font.Color", a->Color());
        if (a->Style() != b->Style()) AddInt(r, "Font.Style", a->Style());
        if (a->Charset() != b->Charset()) AddInt(r, "Font.Charset", a->Charset());
    }
    if (FParentFont != t->FParentFont) AddBool(r, "ParentFont", FParentFont);
    if (Tag() != t->Tag()) AddInt(r, "Tag", int64_t(Tag()));
}

std::string TfrxComponent::DiffText(TfrxComponent* templ)
{
    TStringStream s;
    TfrxXMLSerializer ser(&s);
    ser.Owner = Report();
    ser.WriteOneComponent(this);
    // The serialized text is converted from the GBK encoding before it is cut.
    std::string text = frxXML::GbkToText(s.DataString());
    // Drop "<ClassName" and the closing "/>".
    size_t start = 1 + ClassName().size();
    std::string r = text.size() >= start + 2 ? text.substr(start, text.size() - start - 2) : std::string();
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    // With a template, the differences follow the full attributes after one space.
    if (templ) {
        r += ' ';
        DiffTo(r, templ);
    }
    return r;
}

std::string TfrxComponent::GetDescription() const { return ClassName(); }

// Copies through a stream with default values included, so every streamed property is overwritten.
// Children are not copied, and LoadFromStream frees this object's own children first; the name is
// kept.
void TfrxComponent::Assign(TPersistent* source)
{
    auto* src = DynamicCast<TfrxComponent>(source);
    if (!src) {
        TComponent::Assign(source);
        return;
    }
    TMemoryStream m;
    src->SaveToStream(&m, false, true);
    m.SetPosition(0);
    LoadFromStream(&m);
}

// As Assign, but the source's children come along in the stream.
void TfrxComponent::AssignAll(TfrxComponent* source)
{
    TMemoryStream m;
    source->SaveToStream(&m, true, true);
    m.SetPosition(0);
    LoadFromStream(&m);
}

void TfrxComponent::GetChildren(const TGetChildProc& proc, TComponent*)
{
    // Runs over a copy of the list, so proc may reparent or free children while the walk goes on.
    for (TfrxComponent* c : std::vector<TfrxComponent*>(FObjects)) proc(c);
}

void TfrxComponent::AlignChildren()
{
    struct Entry {
        std::string Key;
        TfrxComponent* Obj;
    };
    std::vector<Entry> list;
    for (TfrxComponent* c : FObjects) {
        if (c->Is<TfrxBand>()) continue;
        double top = c->Top();
        // A text sort key: "1" and the top padded to nine characters for a positive top, "0" and
        // the padded absolute value otherwise, so zero and negative tops sort before positive
        // ones. Example: top 12.5 gives "1    12.50".
        std::string key = top > 0 ? "1" + Format("%9.2f", {top}) : "0" + Format("%9.2f", {std::fabs(top)});
        list.push_back({key, c});
    }
    // The stable sort keeps list order for objects with the same key.
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return CompareStr(a.Key, b.Key) < 0; });
    // True when the vertical extents intersect; edges that only touch do not count. Example: tops
    // 0 and 10 with height 10 each do not overlap.
    auto overlaps = [](TfrxComponent* a, TfrxComponent* b) {
        return !(a->AbsTop() >= b->AbsTop() + b->Height() || b->AbsTop() >= a->AbsTop() + a->Height());
    };
    // Objects are aligned in sorted order, so an object's neighbours earlier in the list are
    // already in their final places.
    for (size_t i = 0; i < list.size(); ++i) {
        auto* v = DynamicCast<TfrxView>(list[i].Obj);
        if (!v || v->Align == baNone) continue;
        // The nearest earlier object in sorted order that overlaps vertically and starts to the
        // left.
        auto leftNeighbour = [&]() -> TfrxComponent* {
            for (size_t j = i; j-- > 0;) {
                TfrxComponent* o = list[j].Obj;
                if (overlaps(o, v) && o->AbsLeft() < v->AbsLeft()) return o;
            }
            return nullptr;
        };
        // The nearest later object that overlaps vertically and ends further right.
        auto rightNeighbour = [&]() -> TfrxComponent* {
            for (size_t j = i + 1; j < list.size(); ++j) {
                TfrxComponent* o = list[j].Obj;
                if (overlaps(o, v) && o->AbsLeft() + o->Width() > v->AbsLeft() + v->Width()) return o;
            }
            return nullptr;
        };
        switch (v->Align) {
        case baLeft: {
            TfrxComponent* l = leftNeighbour();
            // Snaps against the left neighbour's right edge, or against the parent's left edge
            // when there is none.
            v->SetLeft(l ? l->Left() + l->Width() : 0);
            break;
        }
        case baRight: {
            TfrxComponent* r = rightNeighbour();
            // Ends at the right neighbour's left edge, or at the parent's width.
            v->SetLeft((r ? r->Left() : Width()) - v->Width());
            break;
        }
        case baCenter: v->SetLeft((Width() - v->Width()) / 2); break;
        case baWidth: {
            TfrxComponent* l = leftNeighbour();
            v->SetLeft(l ? l->Left() + l->Width() : 0);
            TfrxComponent* r = rightNeighbour();
            // Fills the gap between the two neighbours, or the parent's edges. Example: neighbours
            // ending at 50 and starting at 200 give left 50 and width 150.
            v->SetWidth((r ? r->Left() : Width()) - v->Left());
            break;
        }
        // baBottom moves the object only; its height stays.
        case baBottom: v->SetTop(Height() - v->Height()); break;
        default: break;
        }
    }
}

// ---- report component, dialog component -----------------------------------------------------------

TfrxReportComponent::TfrxReportComponent(TComponent* owner) : TfrxComponent(owner) {}

// Saves the design bounds before the engine changes them for one row; AfterPrint puts them back
// through SetBounds.
void TfrxReportComponent::BeforePrint()
{
    FSaveLeft = Left();
    FSaveTop = Top();
    FSaveWidth = Width();
    FSaveHeight = Height();
}

void TfrxReportComponent::AfterPrint() { SetBounds(FSaveLeft, FSaveTop, FSaveWidth, FSaveHeight); }

TfrxDialogComponent::TfrxDialogComponent(TComponent* owner) : TfrxReportComponent(owner)
{
    // Dialog components start at 28 by 28.
    SetWidth(28);
    SetHeight(28);
}

void TfrxDialogComponent::DefineBinaryProperties(TfrxFiler& filer)
{
    // The flag given as DefineProperty's last argument is true when the object has a report as
    // parent or as owner.
    bool inReport = Report() != nullptr || DynamicCast<TfrxReport>(Owner()) != nullptr;
    filer.DefineProperty(
        "pLeft", [this](TfrxBinaryReader& r) { SetLeft(double(r.ReadInteger())); },
        [this](TfrxBinaryWriter& w) { w.WriteInteger(Round(Left())); }, inReport);
    filer.DefineProperty(
        "pTop", [this](TfrxBinaryReader& r) { SetTop(double(r.ReadInteger())); },
        [this](TfrxBinaryWriter& w) { w.WriteInteger(Round(Top())); }, inReport);
}

// ---- data sets ------------------------------------------------------------------------------------

TfrxDataSet::TfrxDataSet(TComponent* owner) : TfrxDialogComponent(owner)
{
    GlobalDataSets().push_back(this);
}

TfrxDataSet::~TfrxDataSet()
{
    auto& v = GlobalDataSets();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TfrxDataSet::SetLinkedReport(TfrxReport* r) { FReportLink = r; }

Variant TfrxDataSet::GetValue(const std::string&) { return Null(); }

// Blob fields give false and leave value untouched; the display text is fetched only when a target
// is given.
bool TfrxDataSet::ReadField(const std::string& field, Variant& value, std::string* text)
{
    if (IsBlobField(field)) return false;
    value = GetValue(field);
    if (text) *text = GetDisplayText(field);
    return true;
}

void TfrxDataSet::SetUserName(const std::string& value)
{
    // A name that is empty or only white space raises prInvProp.
    if (Trim(value).empty()) throw EPropertyError(frxRes::Resources().Get("prInvProp"));
    FUserName = value;
}

void TfrxDataSet::SetName(const std::string& value)
{
    // The user name follows renames while it was empty or equal to the old name. Example: Name and
    // UserName "Data1", renamed to "Orders", gives UserName "Orders"; a user name of "Customers"
    // stays.
    bool follow = FUserName.empty() || FUserName == Name();
    TfrxComponent::SetName(value);
    if (follow && !value.empty()) FUserName = value;
}

void TfrxDataSet::Open()
{
    if (OnOpen) OnOpen(this);
}
void TfrxDataSet::Close()
{
    if (OnClose) OnClose(this);
}
void TfrxDataSet::First()
{
    FRecNo = 0;
    if (OnFirst) OnFirst(this);
}
void TfrxDataSet::Next()
{
    ++FRecNo;
    // With a range counted in records, OnNext is no longer called once the count is reached.
    if (!(FRangeEnd == reCount && FRecNo >= FRangeEndCount) && OnNext) OnNext(this);
}
void TfrxDataSet::Prior()
{
    --FRecNo;
    if (OnPrior) OnPrior(this);
}
bool TfrxDataSet::Eof()
{
    // True once the count is reached; OnCheckEOF may change the answer through its reference.
    // Example: count 3: First sets 0 and three calls of Next reach 3, which is Eof.
    bool eof = FRangeEnd == reCount && FRecNo >= FRangeEndCount;
    if (OnCheckEOF) OnCheckEOF(this, eof);
    return eof;
}
void TfrxDataSet::GetFieldList(TStrings* list) { list->Clear(); }

bool TfrxDataSet::HasField(const std::string& field)
{
    // Fetches the whole field list on each call and compares names ignoring case.
    TStringList list;
    GetFieldList(&list);
    for (int i = 0; i < list.Count(); ++i)
        if (SameText(list[i], field)) return true;
    return false;
}

TfrxUserDataSet::TfrxUserDataSet(TComponent* owner)
    : TfrxDataSet(owner), FFields(std::make_unique<TStringList>())
{
}
TfrxUserDataSet::~TfrxUserDataSet() = default;
void TfrxUserDataSet::SetFields(TStringList* v) { FFields->Assign(v); }
void TfrxUserDataSet::GetFieldList(TStrings* list)
{
    list->Clear();
    list->AddStrings(FFields.get());
}
int TfrxUserDataSet::FieldsCount() { return FFields->Count(); }
Variant TfrxUserDataSet::GetValue(const std::string& field)
{
    // Null unless OnGetValue sets a value.
    Variant v = Null();
    if (OnGetValue) OnGetValue(field, v);
    return v;
}
std::string TfrxUserDataSet::GetDisplayText(const std::string& field)
{
    // Without a handler there is no value, so the display text is empty.
    if (!OnGetValue) return std::string();
    return VarToStr(GetValue(field));
}

TfrxCustomDBDataSet::TfrxCustomDBDataSet(TComponent* owner)
    : TfrxDataSet(owner), FFieldNames(std::make_unique<TStringList>()),
      FAliases(std::make_unique<TStringList>())
{
    // The field names are sorted and a duplicate add is ignored.
    FFieldNames->SetSorted(true);
    FFieldNames->SetDuplicates(dupIgnore);
}
TfrxCustomDBDataSet::~TfrxCustomDBDataSet() = default;
void TfrxCustomDBDataSet::SetFieldAliases(TStringList* v) { FAliases->Assign(v); }
int TfrxCustomDBDataSet::FieldsCount()
{
    TStringList list;
    GetFieldList(&list);
    return list.Count();
}
std::string TfrxCustomDBDataSet::ConvertAlias(const std::string& alias) const
{
    // Each alias line reads field=alias. A matching alias, ignoring case, gives the field name;
    // lines without '=' are skipped and an unknown alias comes back unchanged. Example:
    // "CUST_NO=Customer" maps "customer" to "CUST_NO".
    for (int i = 0; i < FAliases->Count(); ++i) {
        std::string line = (*FAliases)[i];
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (SameText(line.substr(eq + 1), alias)) return line.substr(0, eq);
    }
    return alias;
}

// ---- bands --------------------------------------------------------------------------------------

TfrxBand::TfrxBand(TComponent* owner) : TfrxReportComponent(owner) {}

std::string TfrxBand::BaseBandName() const
{
    // Cuts the first "Tfrx" and the first "Band" from the class name. Example: TfrxDataBand4 gives
    // "Data4"; TfrxMasterData gives "MasterData".
    std::string n = ClassName();
    size_t p = n.find("Tfrx");
    if (p != std::string::npos) n.erase(p, 4);
    p = n.find("Band");
    if (p != std::string::npos) n.erase(p, 4);
    return n;
}

namespace frxClass {
namespace {
const std::vector<TClass>& BandTable()
{
    // Indices into this table are the band class numbers given out by BandClass and
    // BandClassIndex, so the order must not change.
    static const std::vector<TClass> table{
        TfrxReportTitle::StaticClass(),  TfrxReportSummary::StaticClass(), TfrxPageHeader::StaticClass(),
        TfrxPageFooter::StaticClass(),   TfrxHeader::StaticClass(),        TfrxFooter::StaticClass(),
        TfrxMasterData::StaticClass(),   TfrxDetailData::StaticClass(),    TfrxSubdetailData::StaticClass(),
        TfrxDataBand4::StaticClass(),    TfrxDataBand5::StaticClass(),     TfrxDataBand6::StaticClass(),
        TfrxGroupHeader::StaticClass(),  TfrxGroupFooter::StaticClass(),   TfrxChild::StaticClass(),
        TfrxColumnHeader::StaticClass(), TfrxColumnFooter::StaticClass(),  TfrxOverlay::StaticClass()};
    return table;
}
}  // namespace
TClass BandClass(int index)
{
    // An index outside the table gives null.
    return index >= 0 && index < BandClassCount() ? BandTable()[size_t(index)] : nullptr;
}
int BandClassCount() { return int(BandTable().size()); }
}  // namespace frxClass

// The last table entry the class inherits from wins; a class that inherits from none gives 0, the
// same as the first entry. Example: a class derived from TfrxMasterData gives 6.
int TfrxBand::BandClassIndex() const
{
    int r = 0;
    for (int i = 0; i < frxClass::BandClassCount(); ++i)
        if (InheritsFrom(frxClass::BandClass(i))) r = i;
    return r;
}

std::string TfrxBand::GetDescription() const { return frxRes::Resources().Get("obBand"); }

namespace {
bool OnDotMatrixPage(const TfrxComponent* c)
{
    // Matched by class name, without a type test.
    return c->Parent() && c->Parent()->ClassType()->Name == "TfrxDMPPage";
}
}

// On a dot-matrix page the left, top and height snap to the character grid; width is not snapped.
void TfrxBand::SetLeft(double v) { TfrxComponent::SetLeft(OnDotMatrixPage(this) ? RoundTo(v, fr1CharX) : v); }
void TfrxBand::SetTop(double v) { TfrxComponent::SetTop(OnDotMatrixPage(this) ? RoundTo(v, fr1CharY) : v); }
void TfrxBand::SetHeight(double v)
{
    TfrxComponent::SetHeight(OnDotMatrixPage(this) ? RoundTo(v, fr1CharY) : v);
}

TfrxChild* TfrxBand::Child() const { return static_cast<TfrxChild*>(FChild.Get()); }
void TfrxBand::SetChild(TfrxChild* v) { FChild = v; }

TfrxDataBand::TfrxDataBand(TComponent* owner)
    : TfrxBand(owner), FVirtualDataSet(std::make_unique<TfrxUserDataSet>(nullptr))
{
    // The band's own data set counts records, so a band without a real data set runs for RowCount
    // rows.
    FVirtualDataSet->SetRangeEnd(reCount);
}

TfrxDataBand::~TfrxDataBand() { FreeOwned(FVirtualDataSet); }

void TfrxDataBand::SetDataSet(TfrxDataSet* v)
{
    FDataSet = v;
    FDataSetName = v ? v->UserName() : std::string();
}

// The linked set's current user name takes precedence over the stored name.
std::string TfrxDataBand::DataSetName() const { return DataSet() ? DataSet()->UserName() : FDataSetName; }

void TfrxDataBand::SetDataSetName(const std::string& v)
{
    FDataSetName = v;
    // A name that matches no data set keeps the current link; an empty name clears it.
    FDataSet = frxClass::FindDataSet(DataSet(), v, Report());
}

void TfrxDataBand::SetRowCount(int v)
{
    FRowCount = v;
    // RowCount becomes the virtual set's record count, which ends its Eof.
    FVirtualDataSet->SetRangeEndCount(v);
}

// A column past Columns wraps to 1, and starting column 1 resets MaxY. Example: column 3 with
// ColumnWidth 200 and ColumnGap 10 puts the band at left 420.
void TfrxDataBand::SetCurColumn(int v)
{
    if (v > Columns) v = 1;
    FCurColumn = v;
    if (FCurColumn == 1) MaxY = 0;
    SetLeft((FCurColumn - 1) * (ColumnWidth + ColumnGap));
}

std::string TfrxDataBand::GetDescription() const { return frxRes::Resources().Get("obDataBand"); }

// ---- pages ------------------------------------------------------------------------------------------

TfrxReportPage::TfrxReportPage(TComponent* owner)
    : TfrxPage(owner), FColumnPositions(std::make_unique<TStringList>()),
      FHGuides(std::make_unique<TStringList>()), FVGuides(std::make_unique<TStringList>()),
      FBackground(std::make_unique<TfrxPictureView>(nullptr))
{
    // The background picture fills the page without keeping its aspect and has no colour of its
    // own; paper 9 gives 210 by 297 millimetres.
    FBackground->KeepAspectRatio = false;
    FBackground->Color = clNone;
    SetPaperSize(9);
}

TfrxReportPage::~TfrxReportPage()
{
    // The objects on the page go while the page is whole: a subreport among
    // them may point back at it (a damaged layout) and unlinks itself.
    TfrxComponent::Clear();
    // The subreport that named this page stops pointing at it before the page is gone.
    if (TfrxSubreport* s = FSubReport.Get()) s->SetSubPage(nullptr);
    FreeOwned(FBackground);
}

namespace {
// Sizes in millimetres of the platform's paper numbers the layouts use most;
// numbers beyond the table keep the page's current size.
bool PaperDims(int n, double& w, double& h)
{
    struct P {
        int N;
        double W, H;
    };
    static const P table[] = {
        {1, 215.9, 279.4}, {2, 215.9, 279.4}, {3, 279.4, 431.8}, {4, 431.8, 279.4},
        {5, 215.9, 355.6}, {6, 139.7, 215.9}, {7, 184.2, 266.7}, {8, 297, 420},
        {9, 210, 297},     {10, 210, 297},    {11, 148, 210},    {12, 250, 354},
        {13, 182, 257},    {14, 215.9, 330.2}, {15, 215, 275},   {16, 254, 355.6},
        {17, 279.4, 431.8}, {18, 215.9, 279.4}, {19, 98.4, 225.4}, {20, 104.8, 241.3},
        {21, 114.3, 263.5}, {22, 120.7, 279.4}, {23, 127, 292.1}, {24, 431.8, 558.8},
        {25, 558.8, 863.6}, {26, 863.6, 1117.6}, {27, 110, 220},  {28, 162, 229},
        {29, 324, 458},    {30, 229, 324},    {31, 114, 162},    {32, 114, 229},
        {33, 250, 353},    {34, 176, 250},    {35, 176, 125},    {36, 110, 230},
        {37, 98.4, 190.5}, {38, 92.1, 165.1}, {39, 377.8, 279.4}, {40, 215.9, 304.8},
        {41, 215.9, 330.2}, {66, 420, 594},   {70, 105, 148}};
    // A number missing from the table gives false, and SetPaperSize then keeps the page's current
    // paper width and height.
    for (const auto& p : table)
        if (p.N == n) {
            w = p.W;
            h = p.H;
            return true;
        }
    return false;
}
}

// Numbers below 256 look up the size, swapped for landscape, and resize the page; 256 and above
// are only stored. Example: 9 in landscape gives 297 by 210.
void TfrxReportPage::SetPaperSize(int v)
{
    FPaperSize = v;
    if (v < 256) {
        double w, h;
        if (PaperDims(v, w, h)) {
            if (FOrientation == frxEnums::poLandscape) std::swap(w, h);
            FPaperWidth = w;
            FPaperHeight = h;
        }
        UpdateDimensions();
    }
}

void TfrxReportPage::SetPaperWidth(double v)
{
    FPaperWidth = v;
    // An explicit width or height marks the paper as custom, number 256.
    FPaperSize = 256;
    UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(double v)
{
    FPaperHeight = v;
    FPaperSize = 256;
    UpdateDimensions();
}

// Sets both sizes at once and keeps the paper number as it was.
void TfrxReportPage::SetPaperDimensions(double width, double height)
{
    FPaperWidth = width;
    FPaperHeight = height;
    UpdateDimensions();
}

void TfrxReportPage::SetOrientation(int v)
{
    // The margins turn with the paper. Example: margins left 10, right 20, top 30, bottom 40
    // become 30, 40, 20, 10 in landscape and 10, 20, 30, 40 again back in portrait.
    if (v == FOrientation) return;
    FOrientation = v;
    std::swap(FPaperWidth, FPaperHeight);
    double l = LeftMargin, r = RightMargin, t = TopMargin, b = BottomMargin;
    if (v == frxEnums::poLandscape) {
        LeftMargin = t;
        RightMargin = b;
        TopMargin = r;
        BottomMargin = l;
    } else {
        LeftMargin = b;
        RightMargin = t;
        TopMargin = l;
        BottomMargin = r;
    }
    UpdateDimensions();
}

// The page's size is its paper size in millimetres scaled by fr01cm and rounded to a whole number.
void TfrxReportPage::UpdateDimensions()
{
    SetWidth(double(Round(FPaperWidth * fr01cm)));
    SetHeight(double(Round(FPaperHeight * fr01cm)));
}

void TfrxReportPage::SetColumns(int v)
{
    // Outside 0 to frMaxColumns raises prInvProp.
    if (v < 0 || v > frMaxColumns) throw EPropertyError(frxRes::Resources().Get("prInvProp"));
    FColumns = v;
    FColumnPositions->Clear();
    if (v > 0) {
        // The printable width shared out evenly, with positions at each column's left edge.
        // Example: paper 210, margins 10 and 10, two columns give width 95 and positions "0" and
        // "95". Zero columns clear the positions and keep ColumnWidth.
        ColumnWidth = (FPaperWidth - LeftMargin - RightMargin) / v;
        for (int i = 0; i < v; ++i) FColumnPositions->Add(FloatToStr(i * ColumnWidth));
    }
}

void TfrxReportPage::SetColumnPositions(TStringList* v) { FColumnPositions->Assign(v); }
void TfrxReportPage::SetHGuides(TStringList* v) { FHGuides->Assign(v); }
void TfrxReportPage::SetVGuides(TStringList* v) { FVGuides->Assign(v); }
// Picture, colour and frame of the page live on the background view and are forwarded to it.
TfrxPicture* TfrxReportPage::BackPicture() const { return FBackground->Picture(); }
void TfrxReportPage::SetBackPicture(TfrxPicture* v) { FBackground->SetPicture(v); }
TColor TfrxReportPage::Color() const { return FBackground->Color; }
void TfrxReportPage::SetColor(TColor v) { FBackground->Color = v; }
TfrxFrame* TfrxReportPage::Frame() const { return FBackground->Frame(); }
void TfrxReportPage::SetFrame(TfrxFrame* v) { FBackground->SetFrame(v); }

void TfrxReportPage::SetDataSet(TfrxDataSet* v)
{
    FDataSet = v;
    FDataSetName = v ? v->UserName() : std::string();
}
std::string TfrxReportPage::DataSetName() const { return DataSet() ? DataSet()->UserName() : FDataSetName; }
void TfrxReportPage::SetDataSetName(const std::string& v)
{
    FDataSetName = v;
    FDataSet = frxClass::FindDataSet(DataSet(), v, Report());
}

void TfrxReportPage::SetDefaults()
{
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    // Without a printer list the default paper is A4 portrait.
    FOrientation = frxEnums::poPortrait;
    // A4 as it is: a page that fits its paper to a grid does so in its own defaults.
    TfrxReportPage::SetPaperSize(9);
    UpdateDimensions();
}

void TfrxReportPage::ClearGuides()
{
    FHGuides->Clear();
    FVGuides->Clear();
}

TfrxBand* TfrxReportPage::FindBand(TClass bandClass) const
{
    // Only direct children of exactly that class match, and the first one is returned.
    for (TfrxComponent* c : Objects())
        if (c->ClassType() == bandClass) return static_cast<TfrxBand*>(c);
    return nullptr;
}

void TfrxReportPage::AlignChildren()
{
    // During alignment the page is as wide as its printable area, so centring and right alignment
    // measure from the margins.
    SetWidth((FPaperWidth - LeftMargin - RightMargin) * fr01cm);
    TfrxComponent::AlignChildren();
    for (TfrxComponent* c : Objects()) {
        auto* b = DynamicCast<TfrxBand>(c);
        if (!b) continue;
        // A vertical band grows down to the bottom of the printable area, any other band across to
        // the page's width; each band then aligns its own objects against its new size.
        if (b->Vertical)
            b->SetHeight((FPaperHeight - TopMargin - BottomMargin) * fr01cm - b->Top());
        else
            b->SetWidth(Width() - b->Left());
        b->AlignChildren();
    }
    // The page size goes back to its paper size once alignment is done.
    UpdateDimensions();
}

std::string TfrxReportPage::GetDescription() const { return frxRes::Resources().Get("obRepPage"); }

std::string TfrxDialogPage::GetDescription() const { return frxRes::Resources().Get("obDlgPage"); }

TfrxSubreport::TfrxSubreport(TComponent* owner) : TfrxView(owner)
{
    // Subreports are drawn with frame type 15, an 8-point Tahoma font and a grey fill.
    Frame()->Typ = TfrxFrameTypes::FromInt(15);
    TfrxFont f;
    f.SetName("Tahoma");
    f.SetSize(8);
    Font()->Assign(&f);
    Color = TColor(0xC0C0C0);
}

TfrxSubreport::~TfrxSubreport()
{
    // Several subreports may name one page; it keeps the last, which stays.
    if (TfrxReportPage* p = SubPage(); p && p->SubReport() == this) p->SetSubReportLink(nullptr);
}

TfrxReportPage* TfrxSubreport::SubPage() const { return static_cast<TfrxReportPage*>(FPage.Get()); }

void TfrxSubreport::SetSubPage(TfrxReportPage* v)
{
    // The page gets a back link to this subreport, replacing any earlier one.
    FPage = v;
    if (v) v->SetSubReportLink(this);
}

std::string TfrxSubreport::GetDescription() const { return frxRes::Resources().Get("obSubRep"); }

// ---- views --------------------------------------------------------------------------------------------

void TfrxFrame::Assign(TPersistent* source)
{
    auto* f = DynamicCast<TfrxFrame>(source);
    // A source that is not a frame is ignored without an error.
    if (!f) return;
    Color = f->Color;
    DropShadow = f->DropShadow;
    ShadowColor = f->ShadowColor;
    ShadowWidth = f->ShadowWidth;
    Style = f->Style;
    Typ = f->Typ;
    Width = f->Width;
}

std::string TfrxFrame::DiffText(const TfrxFrame* t) const
{
    std::string r;
    AppendDiff(r, t);
    return r;
}

void TfrxFrame::AppendDiff(std::string& r, const TfrxFrame* t) const
{
    // Writes only what differs from the template frame, each under a Frame. prefix.
    if (Color != t->Color) AddInt(r, "Frame.Color", Color);
    if (DropShadow != t->DropShadow) AddBool(r, "Frame.DropShadow", DropShadow);
    if (ShadowColor != t->ShadowColor) AddInt(r, "Frame.ShadowColor", ShadowColor);
    if (ShadowWidth != t->ShadowWidth) AddCoordinate(r, "Frame.ShadowWidth", ShadowWidth);
    if (Style != t->Style) AddInt(r, "Frame.Style", int(Style));
    if (!(Typ == t->Typ)) AddInt(r, "Frame.Typ", int64_t(Typ.ToInt()));
    if (Width != t->Width) AddCoordinate(r, "Frame.Width", Width);
}

TfrxView::TfrxView(TComponent* owner) : TfrxReportComponent(owner), FFrame(std::make_unique<TfrxFrame>())
{
    // Views start with FSerializeWhole set; the shape, line, picture and memo views clear it in
    // their constructors.
    FSerializeWhole = true;
}

TfrxView::~TfrxView() = default;

void TfrxView::SetDataSet(TfrxDataSet* v)
{
    FDataSet = v;
    FDataSetName = v ? v->UserName() : std::string();
}

std::string TfrxView::DataSetName() const { return DataSet() ? DataSet()->UserName() : FDataSetName; }

void TfrxView::SetDataSetName(const std::string& v)
{
    FDataSetName = v;
    FDataSet = frxClass::FindDataSet(DataSet(), v, Report());
}

namespace {
// a = b, passing over the common case of both empty (most objects have
// neither tag nor link, and save and restore them on every row).
void AssignText(std::string& a, const std::string& b)
{
    if (!a.empty() || !b.empty()) a = b;
}
}  // namespace

void TfrxView::BeforePrint()
{
    TfrxReportComponent::BeforePrint();
    // TagStr and URL are saved with the bounds before a row; AfterPrint restores them first and
    // the bounds last.
    AssignText(FSavedTagStr, TagStr);
    AssignText(FSavedURL, URL);
}

void TfrxView::AfterPrint()
{
    AssignText(TagStr, FSavedTagStr);
    AssignText(URL, FSavedURL);
    TfrxReportComponent::AfterPrint();
}

std::string TfrxView::Diff(TfrxComponent* templ)
{
    std::string r;
    DiffTo(r, templ);
    return r;
}

// The common attributes come first; a template of an unrelated class stops the diff there.
void TfrxView::DiffTo(std::string& r, TfrxComponent* templ)
{
    CommonDiffTo(r, templ, false);   // a view is no band
    auto* t = TemplateAs<TfrxView>(this, templ);
    if (!t) return;
    if (BrushStyle != t->BrushStyle) AddInt(r, "BrushStyle", BrushStyle);
    if (Align != t->Align) AddInt(r, "Align", int(Align));
    if (Color != t->Color) AddInt(r, "Color", Color);
    FFrame->AppendDiff(r, t->Frame());
    if (Cursor != t->Cursor) AddInt(r, "Cursor", Cursor);
    if (Printable != t->Printable) AddBool(r, "Printable", Printable);
    if (TagStr != t->TagStr) AddXMLText(r, "TagStr", TagStr);
    if (URL != t->URL) AddXMLText(r, "URL", URL);
}

TfrxStretcheable::TfrxStretcheable(TComponent* owner) : TfrxView(owner) {}

TfrxShapeView::TfrxShapeView(TComponent* owner) : TfrxView(owner) { FSerializeWhole = false; }

void TfrxShapeView::DiffTo(std::string& r, TfrxComponent* templ)
{
    TfrxView::DiffTo(r, templ);
    auto* t = TemplateAs<TfrxShapeView>(this, templ);
    // The shape is compared only when the template is a shape view.
    if (t && Shape != t->Shape) AddInt(r, "Shape", int(Shape));
}

std::string TfrxShapeView::GetDescription() const { return frxRes::Resources().Get("obShape"); }

TfrxCustomLineView::TfrxCustomLineView(TComponent* owner) : TfrxStretcheable(owner)
{
    FSerializeWhole = false;
}

TfrxLineView::TfrxLineView(TComponent* owner) : TfrxCustomLineView(owner) {}
std::string TfrxLineView::GetDescription() const { return frxRes::Resources().Get("obLine"); }

TfrxPictureView::TfrxPictureView(TComponent* owner)
    : TfrxView(owner), FPicture(std::make_unique<TfrxPicture>())
{
    FSerializeWhole = false;
    Color = TColor(0xFFFFFF);
    FPicture->OnChange = [this](TObject*) { PictureNotify(); };
}

TfrxPictureView::~TfrxPictureView() { FPicture->OnChange = nullptr; }

void TfrxPictureView::PictureNotify()
{
    // Applying AutoSize again lets a new picture resize the view, and PictureChanged tells DiffTo
    // to write the picture.
    SetAutoSize(FAutoSize);
    PictureChanged = true;
}

void TfrxPictureView::SetAutoSize(bool v)
{
    FAutoSize = v;
    // An empty picture leaves the size as it was.
    if (v && !FPicture->Empty()) {
        SetWidth(FPicture->Width());
        SetHeight(FPicture->Height());
    }
}

// A picture's text holds the common attributes only, after a space, and
// before them the picture itself when a row gave it another.
void TfrxPictureView::DiffTo(std::string& r, TfrxComponent* templ)
{
    // The picture goes out as hexadecimal text of its binary properties; hexadecimal text needs no
    // escaping, so AddAttr writes it as it stands.
    if (PictureChanged) {
        std::string bytes = frxFiler::WriteBinaryProps(FPicture.get(), this);
        AddAttr(r, "Picture.PropData", frxUtils::BytesToHexText(bytes));
    }
    r += ' ';
    // The qualified call skips TfrxView::DiffTo, so no view-specific attribute is written.
    TfrxComponent::DiffTo(r, templ);
}

std::string TfrxPictureView::GetDescription() const { return frxRes::Resources().Get("obPicture"); }

// A highlight's font starts with colour 255.
TfrxHighlight::TfrxHighlight() : FFont(std::make_unique<TfrxFont>()) { FFont->SetColor(255); }

void TfrxHighlight::Assign(TPersistent* source)
{
    auto* h = DynamicCast<TfrxHighlight>(source);
    if (!h) return;
    FFont->Assign(h->Font());
    Color = h->Color;
    Condition = h->Condition;
}

void TfrxFormat::Assign(TPersistent* source)
{
    auto* f = DynamicCast<TfrxFormat>(source);
    if (!f) return;
    DecimalSeparator = f->DecimalSeparator;
    FormatStr = f->FormatStr;
    Kind = f->Kind;
}

TfrxCustomMemoView::TfrxCustomMemoView(TComponent* owner)
    : TfrxStretcheable(owner), FMemo(std::make_unique<TStringList>()),
      FFormat(std::make_unique<TfrxFormat>()), FHighlight(std::make_unique<TfrxHighlight>())
{
    FSerializeWhole = false;
    LastValue = Null();
}

TfrxCustomMemoView::~TfrxCustomMemoView() = default;

void TfrxCustomMemoView::SetMemo(TStringList* v) { FMemo->Assign(v); }

std::string TfrxCustomMemoView::Text() const { return FMemo->Text(); }

void TfrxCustomMemoView::SetText(const std::string& v)
{
    // A built report gives most objects one line of text for every row: a
    // list that no one watches takes such a line in place, as splitting the
    // text into lines afresh would leave it.
    TStringList* m = FMemo.get();
    // The fast path is for a non-empty one-line text on a list without change handlers and not
    // sorted. An empty list gains the line, and a single line without an attached object is
    // replaced where it stands; every other case goes through SetText. Example: "abc" over a
    // one-line list replaces that line.
    if (!v.empty() && !m->OnChange && !m->OnChanging && !m->Sorted() &&
        !std::memchr(v.data(), '\n', v.size()) && !std::memchr(v.data(), '\r', v.size())) {
        if (m->Count() == 0) {
            m->Add(v);
            return;
        }
        if (m->Count() == 1 && !m->Objects(0)) {
            m->SetStrings(0, v);
            return;
        }
    }
    m->SetText(v);
}

void TfrxCustomMemoView::SetStyle(const std::string& v)
{
    FStyle = v;
    // Without a report, or with a name no style has, the object keeps its look and only the style
    // name changes.
    if (TfrxReport* r = Report()) CopyStyle(r->Styles()->Find(v));
}

void TfrxCustomMemoView::CopyStyle(TfrxStyleItem* style)
{
    // A null style changes nothing; taking the style's font ends following the parent's font.
    if (!style) return;
    Color = style->Color;
    SetFont(style->Font());
    SetFrame(style->Frame());
}

void TfrxCustomMemoView::BeforePrint()
{
    TfrxStretcheable::BeforePrint();
    // A memo bound to a data field gets its text anew on each row, so only a memo without one
    // saves its text, and AfterPrint puts that text back.
    if (!HasDataField()) SavedText = Text();
}

void TfrxCustomMemoView::AfterPrint()
{
    if (!HasDataField()) SetText(SavedText);
    TfrxStretcheable::AfterPrint();
}

void TfrxCustomMemoView::DiffTo(std::string& r, TfrxComponent* templ)
{
    TfrxView::DiffTo(r, templ);
    auto* t = TemplateAs<TfrxCustomMemoView>(this, templ);
    if (!t) return;
    if (AutoWidth != t->AutoWidth) AddBool(r, "AutoWidth", AutoWidth);
    if (CharSpacing != t->CharSpacing) AddCoordinate(r, "CharSpacing", CharSpacing);
    if (GapX != t->GapX) AddCoordinate(r, "GapX", GapX);
    if (GapY != t->GapY) AddCoordinate(r, "GapY", GapY);
    if (HAlign != t->HAlign) AddInt(r, "HAlign", int(HAlign));
    if (Highlight()->Active != t->Highlight()->Active) AddBool(r, "Highlight.Active", Highlight()->Active);
    if (LineSpacing != t->LineSpacing) AddCoordinate(r, "LineSpacing", LineSpacing);
    // The text is always written, even when it matches the template: an empty list as x="", one
    // line as it stands.
    if (FMemo->Count() == 0) {
        r += " x=\"\"";
    } else if (FMemo->Count() == 1) {
        AddXMLText(r, "x", FMemo->Line(0));
    } else {
        // More lines are joined by Text, and the last two bytes, the break after the final line in
        // a list that ends lines with CR LF, are cut.
        std::string text = FMemo->Text();
        if (text.size() >= 2) text.resize(text.size() - 2);
        AddXMLText(r, "x", text);
    }
    if (ParagraphGap != t->ParagraphGap) AddCoordinate(r, "ParagraphGap", ParagraphGap);
    if (FRotation != t->FRotation) AddInt(r, "Rotation", FRotation);
    if (RTLReading != t->RTLReading) AddBool(r, "RTLReading", RTLReading);
    if (Underlines != t->Underlines) AddBool(r, "Underlines", Underlines);
    if (VAlign != t->VAlign) AddInt(r, "VAlign", int(VAlign));
    if (WordWrap != t->WordWrap) AddBool(r, "WordWrap", WordWrap);
}

std::string TfrxCustomMemoView::GetDescription() const { return frxRes::Resources().Get("obText"); }
std::string TfrxSysMemoView::GetDescription() const { return frxRes::Resources().Get("obSysText"); }

// ---- options ------------------------------------------------------------------------------------------

void TfrxEngineOptions::Assign(TPersistent* source)
{
    auto* o = DynamicCast<TfrxEngineOptions>(source);
    // A source of another class is passed to TPersistent::Assign.
    if (!o) return TPersistent::Assign(source);
    ConvertNulls = o->ConvertNulls;
    DoublePass = o->DoublePass;
    MaxMemSize = o->MaxMemSize;
    PrintIfEmpty = o->PrintIfEmpty;
    SilentMode = o->SilentMode;
    TempDir = o->TempDir;
    UseFileCache = o->UseFileCache;
    RestoreLayout = o->RestoreLayout;
}

// Only ConvertNulls and DoublePass are reset; the other options keep their values.
void TfrxEngineOptions::Clear()
{
    ConvertNulls = true;
    DoublePass = false;
}

// Buttons start as the set given by 2047.
TfrxPreviewOptions::TfrxPreviewOptions() { Buttons = TfrxPreviewButtons::FromInt(2047); }

void TfrxPreviewOptions::Assign(TPersistent* source)
{
    auto* o = DynamicCast<TfrxPreviewOptions>(source);
    if (!o) return TPersistent::Assign(source);
    AllowEdit = o->AllowEdit;
    Buttons = o->Buttons;
    DoubleBuffered = o->DoubleBuffered;
    Maximized = o->Maximized;
    MDIChild = o->MDIChild;
    Modal = o->Modal;
    OutlineVisible = o->OutlineVisible;
    OutlineWidth = o->OutlineWidth;
    ShowCaptions = o->ShowCaptions;
    Zoom = o->Zoom;
    ZoomMode = o->ZoomMode;
}

void TfrxPreviewOptions::Clear()
{
    OutlineVisible = false;
    OutlineWidth = 120;
}

TfrxPrintOptions::TfrxPrintOptions() { Clear(); }

void TfrxPrintOptions::Assign(TPersistent* source)
{
    auto* o = DynamicCast<TfrxPrintOptions>(source);
    if (!o) return TPersistent::Assign(source);
    Copies = o->Copies;
    Collate = o->Collate;
    PageNumbers = o->PageNumbers;
    Printer = o->Printer;
    PrintPages = o->PrintPages;
    ShowDialog = o->ShowDialog;
}

void TfrxPrintOptions::Clear()
{
    Copies = 1;
    Collate = true;
    PageNumbers.clear();
    // The printer name is the resource text prDefault.
    Printer = frxRes::Resources().Get("prDefault");
    PrintPages = ppAll;
    ShowDialog = true;
}

TfrxReportOptions::TfrxReportOptions()
    : FDescription(std::make_unique<TStringList>()), FPicture(std::make_unique<TfrxPicture>())
{
    Clear();
}

TfrxReportOptions::~TfrxReportOptions() = default;

void TfrxReportOptions::SetDescription(TStringList* v) { FDescription->Assign(v); }

void TfrxReportOptions::Assign(TPersistent* source)
{
    auto* o = DynamicCast<TfrxReportOptions>(source);
    if (!o) return TPersistent::Assign(source);
    Author = o->Author;
    Compressed = o->Compressed;
    CreateDate = o->CreateDate;
    FDescription->Assign(o->FDescription.get());
    InitString = o->InitString;
    Name = o->Name;
    LastChange = o->LastChange;
    Password = o->Password;
    FPicture->Assign(o->FPicture.get());
    VersionBuild = o->VersionBuild;
    VersionMajor = o->VersionMajor;
    VersionMinor = o->VersionMinor;
    VersionRelease = o->VersionRelease;
}

void TfrxReportOptions::Clear()
{
    Author.clear();
    Compressed = false;
    // Both dates become the current time.
    CreateDate = LastChange = ClockNow();
    FDescription->Clear();
    InitString.clear();
    Name.clear();
    Password.clear();
    FPicture->Clear();
    VersionBuild.clear();
    VersionMajor.clear();
    VersionMinor.clear();
    VersionRelease.clear();
}

bool TfrxReportOptions::CheckPassword()
{
    // No password lets anyone in. A PasswordPrompt hook takes precedence; cancelling it, or the
    // host's input box, refuses. The typed text must match exactly, case included.
    if (Password.empty()) return true;
    std::string typed;
    if (frxClass::PasswordPrompt) {
        if (!frxClass::PasswordPrompt(typed)) return false;
        return typed == Password;
    }
    // The host's input box asks, with the password form's texts.
    TStringList texts;
    // The form texts come from resources as name=value lines, read with Values.
    texts.SetText(frxRes::Resources().Get("TfrxPasswordForm"));
    if (!InputQuery(texts.Values("Caption"), texts.Values("PasswordL.Caption"), typed)) return false;
    return typed == Password;
}

// ---- data-set list --------------------------------------------------------------------------------------

void TfrxDataSetItem::SetDataSet(TfrxDataSet* v)
{
    FDataSet = v;
    FDataSetName = v ? v->UserName() : std::string();
    auto* list = dynamic_cast<TfrxReportDataSets*>(Collection());
    // A report on the list asks to be told when the data set is freed.
    if (v && list && list->Report()) list->Report()->FreeNotification(v);
}

std::string TfrxDataSetItem::DataSetName() const { return DataSet() ? DataSet()->UserName() : FDataSetName; }

void TfrxDataSetItem::SetDataSetName(const std::string& v)
{
    FDataSetName = v;
    auto* list = dynamic_cast<TfrxReportDataSets*>(Collection());
    TfrxDataSet* ds = frxClass::FindDataSet(DataSet(), v, list ? list->Report() : nullptr);
    // SetDataSet rewrites the stored name from the found set, or empties it, so the name as given
    // is put back afterwards. An unknown name keeps the current set; an empty name clears it.
    if (ds != DataSet()) SetDataSet(ds);
    FDataSetName = v;
}

TfrxReportDataSets::TfrxReportDataSets(TfrxReport* report)
    : TCollection(TfrxDataSetItem::StaticClass()), FReport(report)
{
}

TfrxReportDataSets::~TfrxReportDataSets() { Clear(); }

TfrxDataSetItem* TfrxReportDataSets::Add(TfrxDataSet* ds)
{
    auto* item = AddAs<TfrxDataSetItem>();
    item->SetDataSet(ds);
    return item;
}

TfrxDataSetItem* TfrxReportDataSets::Find(TfrxDataSet* ds) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DataSet() == ds) return Items(i);
    return nullptr;
}

TfrxDataSetItem* TfrxReportDataSets::Find(const std::string& name) const
{
    // Items without a data set are skipped; names are compared ignoring case.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DataSet() && SameText(Items(i)->DataSet()->UserName(), name)) return Items(i);
    return nullptr;
}

void TfrxReportDataSets::Initialize()
{
    for (int i = 0; i < Count(); ++i)
        if (TfrxDataSet* ds = Items(i)->DataSet()) {
            // Each set learns its report before it initializes.
            ds->SetLinkedReport(FReport);
            ds->Initialize();
        }
}

void TfrxReportDataSets::Finalize()
{
    for (int i = 0; i < Count(); ++i)
        if (TfrxDataSet* ds = Items(i)->DataSet()) ds->Finalize();
}

// ---- styles ------------------------------------------------------------------------------------------------

TfrxStyleItem::TfrxStyleItem(TCollection* collection)
    : TCollectionItem(collection), FFont(std::make_unique<TfrxFont>()),
      FFrame(std::make_unique<TfrxFrame>())
{
}

TfrxStyleItem::~TfrxStyleItem() = default;

void TfrxStyleItem::Assign(TPersistent* source)
{
    auto* s = DynamicCast<TfrxStyleItem>(source);
    if (!s) return TPersistent::Assign(source);
    FName = s->FName;
    Color = s->Color;
    FFont->Assign(s->Font());
    FFrame->Assign(s->Frame());
}

void TfrxStyleItem::SetName(const std::string& v)
{
    // A name another item in the same collection holds, ignoring case, raises; the item may keep
    // its own name.
    if (auto* c = Collection())
        for (int i = 0; i < c->Count(); ++i) {
            auto* other = static_cast<TfrxStyleItem*>(c->Items(i));
            if (other != this && AnsiSameText(other->Name(), v)) throw Exception("名称重复: " + v);
        }
    FName = v;
}

void TfrxStyleItem::MakeUniqueName()
{
    auto* c = Collection();
    // Tries Style1, Style2 and so on and sets FName directly, so no duplicate check runs; an item
    // without a collection gets Style1.
    for (int n = 1;; ++n) {
        std::string candidate = "Style" + IntToStr(n);
        bool taken = false;
        for (int i = 0; c && i < c->Count(); ++i)
            if (AnsiSameText(static_cast<TfrxStyleItem*>(c->Items(i))->Name(), candidate)) taken = true;
        if (!taken) {
            FName = candidate;
            return;
        }
    }
}

TfrxStyles::TfrxStyles(TfrxReport* report) : TCollection(TfrxStyleItem::StaticClass()), FReport(report) {}
TfrxStyles::~TfrxStyles() { Clear(); }

TfrxStyleItem* TfrxStyles::Add() { return AddAs<TfrxStyleItem>(); }

TfrxStyleItem* TfrxStyles::Find(const std::string& name) const
{
    // The first item whose name matches, ignoring case.
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Items(i)->Name(), name)) return Items(i);
    return nullptr;
}

void TfrxStyles::GetList(TStrings* list) const
{
    list->Clear();
    for (int i = 0; i < Count(); ++i) list->Add(Items(i)->Name());
}

void TfrxStyles::LoadFromFile(const std::string& fileName)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TfrxStyles::LoadFromStream(TStream* stream)
{
    // The styles are cleared first, so a root other than "style" leaves the list empty.
    Clear();
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream);
    if (AnsiSameText(doc.Root()->Name, "style")) LoadFromXMLItem(doc.Root());
}

void TfrxStyles::LoadFromXMLItem(TfrxXMLItem* item)
{
    Clear();
    // Reads the set's name, then one style from each child named "item"; children with other names
    // are skipped.
    Name = item->GetAttribute("Name");
    TfrxXMLSerializer ser(nullptr);
    ser.Owner = FReport;
    try {
        for (int i = 0; i < item->Count(); ++i) {
            TfrxXMLItem* child = item->Items(i);
            if (!AnsiSameText(child->Name, "item")) continue;
            ser.ReadProperties(child->Text, Add());
        }
    } catch (...) {
        // A file that fails part way leaves none of its styles behind.
        Clear();
        throw;
    }
    // After loading, each memo in the report applies its style again, so it takes the new
    // definitions.
    ReapplyToReport();
}

void TfrxStyles::SaveToFile(const std::string& fileName)
{
    TMemoryStream m;
    SaveToStream(&m);
    frxUtils::SaveToFileWhole(&m, fileName);
}

void TfrxStyles::SaveToStream(TStream* stream)
{
    TfrxXMLDocument doc;
    doc.AutoIndent = true;
    SaveToXMLItem(doc.Root());
    doc.SaveToStream(stream);
}

void TfrxStyles::SaveToXMLItem(TfrxXMLItem* item)
{
    item->Name = "style";
    item->SetAttribute("Name", Name);
    TfrxXMLSerializer ser(nullptr);
    ser.Owner = FReport;
    for (int i = 0; i < Count(); ++i) {
        TfrxXMLItem* child = item->Add();
        child->Name = "item";
        std::string text = ser.WriteProperties(Items(i));
        // The leading space of the property text is dropped before it is stored.
        child->Text = !text.empty() && text[0] == ' ' ? text.substr(1) : text;
    }
}

void TfrxStyles::ReapplyToReport()
{
    if (!FReport) return;
    // Setting each memo's style name to itself copies that style's colour, font and frame once
    // more.
    for (TfrxComponent* c : FReport->AllObjects())
        if (auto* m = DynamicCast<TfrxCustomMemoView>(c)) m->SetStyle(m->Style());
}

TfrxStyleSheet::TfrxStyleSheet() = default;
TfrxStyleSheet::~TfrxStyleSheet() = default;
void TfrxStyleSheet::Clear() { FItems.clear(); }
void TfrxStyleSheet::Delete(int index) { FItems.erase(FItems.begin() + index); }
TfrxStyles* TfrxStyleSheet::Add()
{
    // Style sets in a sheet belong to no report, so loading them reapplies nothing.
    FItems.push_back(std::make_unique<TfrxStyles>(nullptr));
    return FItems.back().get();
}
TfrxStyles* TfrxStyleSheet::Find(const std::string& name) const
{
    for (const auto& s : FItems)
        if (AnsiSameText(s->Name, name)) return s.get();
    return nullptr;
}
void TfrxStyleSheet::GetList(TStrings* list) const
{
    list->Clear();
    for (const auto& s : FItems) list->Add(s->Name);
}
void TfrxStyleSheet::LoadFromFile(const std::string& fileName)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}
void TfrxStyleSheet::LoadFromStream(TStream* stream)
{
    // Read whole before anything is replaced: a file that fails half-way
    // leaves the sheet as it was.
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream);
    TfrxStyleSheet loaded;
    // A root other than "stylesheet" leaves loaded empty, and the swap then empties the sheet;
    // children other than "style" are skipped.
    if (AnsiSameText(doc.Root()->Name, "stylesheet")) {
        for (int i = 0; i < doc.Root()->Count(); ++i) {
            TfrxXMLItem* item = doc.Root()->Items(i);
            if (AnsiSameText(item->Name, "style")) loaded.Add()->LoadFromXMLItem(item);
        }
    }
    // The swap puts the new styles in place; the old ones are destroyed with loaded at the end of
    // the method.
    FItems.swap(loaded.FItems);
}
void TfrxStyleSheet::SaveToFile(const std::string& fileName)
{
    TMemoryStream m;
    SaveToStream(&m);
    frxUtils::SaveToFileWhole(&m, fileName);
}
void TfrxStyleSheet::SaveToStream(TStream* stream)
{
    TfrxXMLDocument doc;
    doc.AutoIndent = true;
    doc.Root()->Name = "stylesheet";
    for (const auto& s : FItems) s->SaveToXMLItem(doc.Root()->Add());
    doc.SaveToStream(stream);
}

// ---- abstract bases ------------------------------------------------------------------------------------

TfrxCustomEngine::TfrxCustomEngine(TfrxReport* report) : FReport(report) {}
TfrxCustomEngine::~TfrxCustomEngine() = default;
void TfrxCustomEngine::StopReport()
{
    // Does nothing without a report; otherwise it sets the report's terminated flag.
    if (FReport) FReport->SetTerminated(true);
}
// Without a report the engine runs a single pass.
bool TfrxCustomEngine::DoublePass() const { return FReport && FReport->EngineOptions()->DoublePass; }

TfrxCustomPreviewPages::~TfrxCustomPreviewPages() = default;

TfrxCustomExportFilter::TfrxCustomExportFilter(TComponent* owner) : TComponent(owner)
{
    // Each export filter is in the registry for as long as it exists: it joins on construction and
    // leaves on destruction.
    frxDsgnIntf::ExportFilterRegistry().AddFilter(this);
}

TfrxCustomExportFilter::~TfrxCustomExportFilter()
{
    frxDsgnIntf::ExportFilterRegistry().RemoveFilter(this);
}

TfrxCustomWizard::TfrxCustomWizard(TComponent* owner) : TComponent(owner) {}
