/*
 * Implements shareable visual styles (bitmap, color, font, text color), a sorted index-to-style
 * map that controls consult, style sheets that own such a map and can chain to other sheets, and a
 * repository that lists and frees styles and sheets. Each style keeps the maps that hold it as
 * listeners; a change to the style becomes per-index notices in each map. A map owned by a sheet
 * forwards every index notice to the sheet, which passes it to each map following that sheet.
 * Looking up an index tries the map's own pairs first, then the attached sheet's map, recursively
 * down the chain.
 */
#include "cxStyles.h"

#include "SysUtils.h"

#include <algorithm>

namespace {
// Publishes TcxStyle's streamable properties; all but AssignedValues are written only when their
// Is...Stored predicate allows it, and both color properties get the TColor type name.
void DefineStyleProps(std::vector<TPropInfo>& props)
{
    // The default is the empty set of assigned values.
    props.push_back(PublishSet<TcxStyle>("AssignedValues", &TcxStyle::AssignedValues,
                                         &TcxStyle::SetAssignedValues, TcxStyleValues{}));
    TPropInfo color = PublishInt<TcxStyle>("Color", &TcxStyle::Color, &TcxStyle::SetColor);
    color.TypeName = "TColor";
    props.push_back(color.StoredBy(StoredWhen(&TcxStyle::IsColorStored)));
    props.push_back(PublishObject<TcxStyle>("Bitmap", &TcxStyle::Bitmap, &TcxStyle::SetBitmap)
                        .StoredBy(StoredWhen(&TcxStyle::IsBitmapStored)));
    props.push_back(PublishObject<TcxStyle>("Font", &TcxStyle::Font, &TcxStyle::SetFont)
                        .StoredBy(StoredWhen(&TcxStyle::IsFontStored)));
    TPropInfo text = PublishInt<TcxStyle>("TextColor", &TcxStyle::TextColor, &TcxStyle::SetTextColor);
    text.TypeName = "TColor";
    props.push_back(text.StoredBy(StoredWhen(&TcxStyle::IsTextColorStored)));
}

void DefineSheetProps(std::vector<TPropInfo>& props)
{
    props.push_back(PublishString<TcxCustomStyleSheet>("Caption", &TcxCustomStyleSheet::Caption,
                                                       &TcxCustomStyleSheet::SetCaption)
                        .StoredBy(StoredWhen(&TcxCustomStyleSheet::IsCaptionStored)));
}

// Linear search keeps these pointer lists free of duplicates, so registering twice has no effect.
template <class T> void AddOnce(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Erases every occurrence; a pointer not in the list leaves it unchanged.
template <class T> void RemoveFrom(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

QZ_CLASS_IMPL(TcxCustomStyle, TComponent)
QZ_CLASS_IMPL_PROPS(TcxStyle, TcxCustomStyle, DefineStyleProps)
QZ_CLASS_IMPL(TcxCustomStyles, TcxInterfacedPersistent)
QZ_CLASS_IMPL(TcxStyles, TcxCustomStyles)
QZ_CLASS_IMPL_PROPS(TcxCustomStyleSheet, TcxComponent, DefineSheetProps)
QZ_CLASS_IMPL(TcxStyleRepository, TComponent)

// ---- TcxCustomStyle --------------------------------------------------------------------

TcxCustomStyle::TcxCustomStyle(TComponent* AOwner) : TComponent(AOwner) {}

// DetachUsers is repeated here and is a no-op if BeforeDestruction already emptied the list;
// leaving the repository keeps its FStyleList from holding this pointer.
TcxCustomStyle::~TcxCustomStyle()
{
    DetachUsers();
    SetRepository(nullptr);
}

void TcxCustomStyle::BeforeDestruction()
{
    // While the style is still whole, so controls told of the change may
    // look at whatever they like.
    DetachUsers();
    TComponent::BeforeDestruction();
}

void TcxCustomStyle::DetachUsers()
{
    // Every user drops its pairs with this style (telling its control).
    while (!FStyleUsers.empty()) {
        // RemoveStyle normally unregisters the user through ReleaseStyle, but the explicit removal
        // below guarantees the list shrinks on every pass, so the loop ends.
        TcxCustomStyles* user = FStyleUsers.back();
        user->RemoveStyle(this);
        RemoveFrom(FStyleUsers, user);   // in case the user held no pair
    }
}

// Works on a copy because StyleChanged can run control code that adds or removes users; users
// removed meanwhile are skipped, and the rest are visited newest first.
void TcxCustomStyle::Changed()
{
    std::vector<TcxCustomStyles*> users = FStyleUsers;
    for (auto it = users.rbegin(); it != users.rend(); ++it)
        if (std::find(FStyleUsers.begin(), FStyleUsers.end(), *it) != FStyleUsers.end())
            (*it)->StyleChanged(this);
}

void TcxCustomStyle::AddListener(TcxCustomStyles* AStyles) { AddOnce(FStyleUsers, AStyles); }

void TcxCustomStyle::RemoveListener(TcxCustomStyles* AStyles) { RemoveFrom(FStyleUsers, AStyles); }

// Keeps the repository's FStyleList in step with FRepository; nullptr only detaches.
void TcxCustomStyle::SetRepository(TcxStyleRepository* Value)
{
    if (FRepository == Value) return;
    if (FRepository) RemoveFrom(FRepository->FStyleList, this);
    FRepository = Value;
    if (FRepository) AddOnce(FRepository->FStyleList, this);
}

TComponent* TcxCustomStyle::GetParentComponent() const { return FRepository; }

// A parent that is not a repository is ignored and the current repository is kept.
void TcxCustomStyle::SetParentComponent(TComponent* Value)
{
    if (auto* r = DynamicCast<TcxStyleRepository>(Value)) SetRepository(r);
}

// ---- TcxStyle -----------------------------------------------------------------------------

TcxStyle::TcxStyle(TComponent* AOwner)
    : TcxCustomStyle(AOwner), FBitmap(std::make_unique<TBitmap>()), FFont(std::make_unique<TFont>())
{
    // Edits made directly to the owned bitmap or font update the assigned flags and notify users
    // through these handlers.
    FBitmap->OnChange = [this](TObject* s) { BitmapChanged(s); };
    FFont->OnChange = [this](TObject* s) { FontChanged(s); };
}

TcxStyle::~TcxStyle()
{
    // Cleared before the bitmap and font are destroyed, so a change raised during their teardown
    // cannot call back into this style.
    FBitmap->OnChange = nullptr;
    FFont->OnChange = nullptr;
}

void TcxStyle::BitmapChanged(TObject*)
{
    // svBitmap follows the bitmap's content: an empty image clears the flag even if one was set
    // before.
    if (FBitmap->Empty())
        FAssignedValues.Exclude(svBitmap);
    else
        FAssignedValues.Include(svBitmap);
    Changed();
}

void TcxStyle::FontChanged(TObject*)
{
    // Any font change marks the font as assigned; only SetAssignedValues or ResetValues clear the
    // flag again.
    FAssignedValues.Include(svFont);
    Changed();
}

void TcxStyle::SetAssignedValues(TcxStyleValues Value)
{
    // An equal set changes nothing and sends no notice.
    if (FAssignedValues == Value) return;
    FAssignedValues = Value;
    Changed();
}

void TcxStyle::SetColor(TColor Value)
{
    if (FColor == Value) return;
    FColor = Value;
    // clDefault means unassigned: SetColor(clDefault) drops svColor, so GetViewParams falls
    // through to the next style or to the defaults.
    if (Value == clDefault)
        FAssignedValues.Exclude(svColor);
    else
        FAssignedValues.Include(svColor);
    Changed();
}

void TcxStyle::SetTextColor(TColor Value)
{
    if (FTextColor == Value) return;
    FTextColor = Value;
    if (Value == clDefault)
        FAssignedValues.Exclude(svTextColor);
    else
        FAssignedValues.Include(svTextColor);
    Changed();
}

void TcxStyle::SetBitmap(TBitmap* Value)
{
    // A non-null source is copied into the owned bitmap, while nullptr empties it.
    if (Value == FBitmap.get()) return;
    if (Value)
        FBitmap->Assign(Value);
    else
        FBitmap->SetSize(0, 0);
    // The copy may not announce itself when nothing visible changed.
    BitmapChanged(FBitmap.get());
}

void TcxStyle::SetFont(TFont* Value)
{
    // nullptr is ignored here, unlike SetBitmap; no notice is sent directly, so any notice must
    // come from FFont's OnChange handler.
    if (!Value || Value == FFont.get()) return;
    FFont->Assign(Value);
}

void TcxStyle::Assign(TPersistent* Source)
{
    // AssignedValues is copied last so the source's exact flags win over those the setters
    // derived; e.g. SetFont marks svFont even when the source never assigned a font.
    if (auto* s = DynamicCast<TcxStyle>(Source)) {
        SetBitmap(s->Bitmap());
        SetColor(s->Color());
        SetFont(s->Font());
        SetTextColor(s->TextColor());
        SetAssignedValues(s->AssignedValues());
        return;
    }
    TcxCustomStyle::Assign(Source);
}

void TcxStyle::ResetValues()
{
    // Clears every flag, leaves the font object as is, and empties the bitmap with its handler
    // detached so BitmapChanged does not send an extra notice; one Changed follows at the end.
    FAssignedValues = TcxStyleValues{};
    TNotifyEvent keep = std::move(FBitmap->OnChange);
    FBitmap->OnChange = nullptr;
    FBitmap->SetSize(0, 0);
    FBitmap->OnChange = std::move(keep);
    FColor = clDefault;
    FTextColor = clDefault;
    Changed();
}

// ---- TcxCustomStyles -----------------------------------------------------------------------

TcxCustomStyles::TcxCustomStyles(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {}

TcxCustomStyles::~TcxCustomStyles()
{
    // Set first so the unlinking below sends no index notices to a map that is being destroyed.
    FInDestruction = true;
    for (auto it = FPairs.rbegin(); it != FPairs.rend(); ++it)
        if (it->Style) it->Style->RemoveListener(this);
    FPairs.clear();
    if (FStyleSheet) FStyleSheet->DetachFollower(this);
    FStyleSheet = nullptr;
}

TcxCustomStyles* TcxCustomStyles::CreateFromClass(TClass AClass, TPersistent* AOwner)
{
    // Throws EConvertError unless the class derives from TcxCustomStyles; the object is created
    // without an owner and the owner is set afterwards.
    if (!AClass || !AClass->InheritsFrom(TcxCustomStyles::StaticClass()))
        throw EConvertError("无效的样式集类");
    TObject* obj = AClass->Create(nullptr);
    auto* styles = static_cast<TcxCustomStyles*>(obj);
    styles->SetOwner(AOwner);
    return styles;
}

void TcxCustomStyles::ReleaseStyle(TcxCustomStyle* Style)
{
    // One style may serve several indexes: it stays a listener target while
    // another pair still holds it, so changes to it keep reaching them.
    if (!Style) return;
    // Callers must update FPairs before calling, or this scan finds the old pair and the style
    // stays registered.
    for (const auto& q : FPairs)
        if (q.Style == Style) return;
    Style->RemoveListener(this);
}

// Binary search over FPairs, which is kept sorted by Index; on a miss Position is the insertion
// point. Example: indexes {2,5,9}, Find(6): mid=1 sees 5, lo=2; mid=2 sees 9, hi=1; returns false
// with Position 2.
bool TcxCustomStyles::Find(int Index, int& Position) const
{
    int lo = 0, hi = int(FPairs.size()) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int v = FPairs[size_t(mid)].Index;
        if (v == Index) {
            Position = mid;
            return true;
        }
        if (v < Index)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    Position = lo;
    return false;
}

bool TcxCustomStyles::OwnerIsBeingWritten() const
{
    auto* c = dynamic_cast<TComponent*>(Owner());
    return c && c->ComponentState().Contains(csWriting);
}

// A map's own pair wins; the sheet fallback is skipped while the owner is being streamed out, so
// only pairs set directly on this map are seen then.
TcxCustomStyle* TcxCustomStyles::GetStyle(int Index) const
{
    int pos;
    if (Find(Index, pos)) return FPairs[size_t(pos)].Style;
    if (FStyleSheet && !OwnerIsBeingWritten()) return FStyleSheet->Styles()->GetStyle(Index);
    return nullptr;
}

void TcxCustomStyles::SetStyle(int Index, TcxCustomStyle* Style)
{
    // Compares with the effective style, sheet fallback included, so assigning the style a sheet
    // already supplies adds no local pair.
    if (Style == GetStyle(Index)) return;
    int pos;
    // An existing pair is replaced, or erased for nullptr; otherwise a non-null style is inserted
    // at Find's position, keeping FPairs sorted. nullptr with no own pair does nothing.
    if (Find(Index, pos)) {
        TcxCustomStyle* old = FPairs[size_t(pos)].Style;
        if (Style) {
            FPairs[size_t(pos)].Style = Style;
            Style->AddListener(this);
        } else {
            FPairs.erase(FPairs.begin() + pos);
        }
        // The old style is released only after the pair changed, so ReleaseStyle's scan no longer
        // sees it.
        ReleaseStyle(old);
        IndexChanged(Index);
    } else if (Style) {
        FPairs.insert(FPairs.begin() + pos, TcxStylesPair{Index, Style});
        Style->AddListener(this);
        IndexChanged(Index);
    }
}

// Position indexes FPairs, as returned by Find, not the style index.
void TcxCustomStyles::Delete(int Position)
{
    TcxStylesPair p = FPairs[size_t(Position)];
    FPairs.erase(FPairs.begin() + Position);
    ReleaseStyle(p.Style);
    IndexChanged(p.Index);
}

void TcxCustomStyles::Clear()
{
    // Deleting from the back keeps the remaining positions valid.
    for (int i = int(FPairs.size()) - 1; i >= 0; --i) Delete(i);
}

void TcxCustomStyles::RemoveStyle(TcxCustomStyle* Style)
{
    // The size check guards against notices from Delete shrinking FPairs while the loop runs.
    for (int i = int(FPairs.size()) - 1; i >= 0; --i)
        if (i < int(FPairs.size()) && FPairs[size_t(i)].Style == Style) Delete(i);
}

void TcxCustomStyles::StyleChanged(TcxCustomStyle* Style)
{
    // Indexes are gathered first because IndexChanged may run control code that edits FPairs.
    std::vector<int> indexes;
    for (const auto& p : FPairs)
        if (p.Style == Style) indexes.push_back(p.Index);
    for (int i : indexes) IndexChanged(i);
}

void TcxCustomStyles::IndexChanged(int Index)
{
    // Silent during destruction; otherwise the map's own Changed runs, then an owning sheet relays
    // the index to its followers.
    if (FInDestruction) return;
    Changed(Index);
    if (FOwningSheet) FOwningSheet->StyleIndexChanged(Index);
}

// nullptr is always accepted as a detach. A sheet is refused if it is this map's own sheet, uses a
// different styles class, or leads back to the own sheet along its chain. Example: sheet A's map
// may not attach B when B already follows A.
bool TcxCustomStyles::CanUseStyleSheet(TcxCustomStyleSheet* Sheet) const
{
    if (!Sheet) return true;
    if (Sheet == FOwningSheet) return false;
    if (Sheet->StylesClass() != ClassType()) return false;
    if (FOwningSheet) {
        // Bounded walk: a chain longer than the number of sheets reachable
        // would already be a cycle.
        TcxCustomStyleSheet* s = Sheet;
        for (int guard = 0; s && guard < 100000; ++guard) {
            if (s == FOwningSheet) return false;
            s = s->Styles()->StyleSheet();
        }
    }
    return true;
}

// Gathers the distinct indexes the sheet chain defines, in chain order; the same vector is shared
// across calls, so duplicates are dropped across them too.
void TcxCustomStyles::CollectIndexes(TcxCustomStyleSheet* Sheet, std::vector<int>& Indexes) const
{
    for (int guard = 0; Sheet && guard < 100000; ++guard) {
        TcxCustomStyles* s = Sheet->Styles();
        for (const auto& p : s->FPairs)
            if (std::find(Indexes.begin(), Indexes.end(), p.Index) == Indexes.end()) Indexes.push_back(p.Index);
        Sheet = s->StyleSheet();
    }
}

void TcxCustomStyles::AttachStyleSheet(TcxCustomStyleSheet* Sheet)
{
    // Both the old and the new chain are collected, since any index either defines may now resolve
    // to a different style; each is notified once.
    if (Sheet == FStyleSheet || !CanUseStyleSheet(Sheet)) return;
    std::vector<int> indexes;
    if (FStyleSheet) {
        FStyleSheet->DetachFollower(this);
        // The old chain's indexes are not gathered during destruction, as IndexChanged would drop
        // those notices anyway.
        if (!FInDestruction) CollectIndexes(FStyleSheet, indexes);
    }
    FStyleSheet = Sheet;
    if (FStyleSheet) {
        FStyleSheet->AttachFollower(this);
        CollectIndexes(FStyleSheet, indexes);
    }
    for (int i : indexes) IndexChanged(i);
}

void TcxCustomStyles::Assign(TPersistent* Source)
{
    // Only the sheet link is copied; the source's own pairs are not.
    if (auto* s = DynamicCast<TcxCustomStyles>(Source)) {
        AttachStyleSheet(s->StyleSheet());
        return;
    }
    TcxInterfacedPersistent::Assign(Source);
}

// ---- TcxStyles ------------------------------------------------------------------------------

void TcxStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    // Records the highest index ever asked for, so ControlFontChanged knows how far to scan.
    AParams.Bitmap = nullptr;
    if (Index > FHighestDefaultIndex) FHighestDefaultIndex = Index;
}

bool TcxStyles::IsDefaultFontUsed(int Index) const
{
    auto* s = DynamicCast<TcxStyle>(GetStyle(Index));
    return !s || !s->AssignedValues().Contains(svFont);
}

TBitmap* TcxStyles::GetBitmap(int Index) const
{
    auto* s = DynamicCast<TcxStyle>(GetStyle(Index));
    // A bitmap counts only when it is both flagged as assigned and non-empty.
    if (s && s->AssignedValues().Contains(svBitmap) && !s->Bitmap()->Empty()) return s->Bitmap();
    return nullptr;
}

void TcxStyles::GetViewParams(int Index, TObject* AData, TcxCustomStyle* AStyle, TcxStyleParams& AParams)
{
    // For each value the explicit AStyle wins over the map's style for Index, and defaults fill
    // whatever is still missing. Example: AStyle assigns only Color red, the map's style assigns
    // Font F and a text color; the result is red, F and that text color, and defaults run only if
    // a bitmap is needed and none was found.
    auto* s1 = DynamicCast<TcxStyle>(AStyle);
    auto* s2 = DynamicCast<TcxStyle>(GetStyle(Index));
    auto has = [](TcxStyle* s, TcxStyleValue v) { return s && s->AssignedValues().Contains(v); };

    AParams = TcxStyleParams{};
    if (FUseBitmapInViewParams) {
        if (has(s1, svBitmap))
            AParams.Bitmap = s1->Bitmap();
        else if (has(s2, svBitmap))
            AParams.Bitmap = s2->Bitmap();
    }
    if (has(s1, svColor))
        AParams.Color = s1->Color();
    else if (has(s2, svColor))
        AParams.Color = s2->Color();
    if (has(s1, svFont))
        AParams.Font = s1->Font();
    else if (has(s2, svFont))
        AParams.Font = s2->Font();
    if (has(s1, svTextColor))
        AParams.TextColor = s1->TextColor();
    else if (has(s2, svTextColor))
        AParams.TextColor = s2->TextColor();

    // The defaults are fetched only when some value is still unset.
    bool complete = (!FUseBitmapInViewParams || AParams.Bitmap) && AParams.Color != clDefault &&
                    AParams.Font && AParams.TextColor != clDefault;
    if (complete) return;
    TcxStyleParams def;
    GetDefaultViewParams(Index, AData, def);
    if (!AParams.Bitmap) AParams.Bitmap = def.Bitmap;
    if (AParams.Color == clDefault) AParams.Color = def.Color;
    if (!AParams.Font) AParams.Font = def.Font;
    if (AParams.TextColor == clDefault) AParams.TextColor = def.TextColor;
}

void TcxStyles::ControlFontChanged(TObject* Sender, TFont* AFont)
{
    // Indexes that use the default font and whose default font is AFont get a change notice;
    // indexes above the highest one ever requested are not scanned.
    for (int i = 0; i <= FHighestDefaultIndex; ++i) {
        if (!IsDefaultFontUsed(i)) continue;
        TcxStyleParams def;
        GetDefaultViewParams(i, nullptr, def);
        if (def.Font == AFont) IndexChanged(i);
    }
}

// ---- TcxCustomStyleSheet ----------------------------------------------------------------------

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* AOwner) : TcxComponent(AOwner)
{
    // FBuiltIn is true only when the owner exists and is in design state.
    FBuiltIn = AOwner && AOwner->ComponentState().Contains(csDesigning);
}

TcxCustomStyleSheet::~TcxCustomStyleSheet()
{
    // Destroying is called here only if it did not already run.
    if (!ComponentState().Contains(csDestroying)) Destroying();
    // AttachStyleSheet(nullptr) detaches the follower; RemoveFrom still guarantees the list
    // shrinks on each pass.
    while (!FFollowers.empty()) {
        TcxCustomStyles* f = FFollowers.back();
        f->AttachStyleSheet(nullptr);
        RemoveFrom(FFollowers, f);
    }
    SetRepository(nullptr);
    FStyles.reset();
}

void TcxCustomStyleSheet::AfterConstruction()
{
    TcxComponent::AfterConstruction();
    // Creates the styles map once construction is complete and the virtual StylesClass can be
    // called.
    Styles();
}

TcxCustomStyles* TcxCustomStyleSheet::Styles() const
{
    // Made on first use: the styles class comes from a virtual call, which
    // cannot run while the sheet is still being constructed.
    if (!FStyles) {
        FStyles.reset(TcxCustomStyles::CreateFromClass(StylesClass(), const_cast<TcxCustomStyleSheet*>(this)));
        // Linking back lets the map forward index notices to this sheet and lets CanUseStyleSheet
        // refuse this sheet.
        FStyles->FOwningSheet = const_cast<TcxCustomStyleSheet*>(this);
    }
    return FStyles.get();
}

void TcxCustomStyleSheet::Assign(TPersistent* Source)
{
    if (auto* s = DynamicCast<TcxCustomStyleSheet>(Source)) {
        SetCaption(s->Caption());
        Styles()->Assign(s->Styles());
        return;
    }
    TcxComponent::Assign(Source);
}

std::string TcxCustomStyleSheet::Caption() const
{
    // An empty caption falls back to the component name.
    return FCaption.empty() ? Name() : FCaption;
}

void TcxCustomStyleSheet::SetCaption(const std::string& Value)
{
    if (Value == FCaption) return;
    // A caption equal to the name, ignoring case, is stored as empty so it keeps following the
    // name. Example: Name "Sheet1", SetCaption("SHEET1") clears FCaption, and Caption() returns
    // "Sheet1".
    if (SameText(Value, Name()))
        FCaption.clear();
    else
        FCaption = Value;
}

void TcxCustomStyleSheet::SetRepository(TcxStyleRepository* Value)
{
    if (FRepository == Value) return;
    if (FRepository) RemoveFrom(FRepository->FSheetList, this);
    FRepository = Value;
    if (FRepository) AddOnce(FRepository->FSheetList, this);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() const { return FRepository; }

void TcxCustomStyleSheet::SetParentComponent(TComponent* Value)
{
    if (auto* r = DynamicCast<TcxStyleRepository>(Value)) SetRepository(r);
}

void TcxCustomStyleSheet::AttachFollower(TcxCustomStyles* AStyles) { AddOnce(FFollowers, AStyles); }

void TcxCustomStyleSheet::DetachFollower(TcxCustomStyles* AStyles) { RemoveFrom(FFollowers, AStyles); }

void TcxCustomStyleSheet::StyleIndexChanged(int Index)
{
    // Works on a copy and skips followers detached during the loop, as in TcxCustomStyle::Changed.
    std::vector<TcxCustomStyles*> followers = FFollowers;
    for (TcxCustomStyles* f : followers)
        if (std::find(FFollowers.begin(), FFollowers.end(), f) != FFollowers.end()) f->IndexChanged(Index);
    UpdateFakeLinks();
}

// Lists each style used by this sheet's own pairs whose owner differs from the sheet's owner, once
// each; an unowned sheet adds nothing.
void TcxCustomStyleSheet::GetFakeComponentLinks(std::vector<TComponent*>& List)
{
    if (!Owner()) return;
    TcxCustomStyles* s = Styles();
    for (int i = 0; i < s->PairCount(); ++i) {
        TcxCustomStyle* style = s->Pair(i).Style;
        if (style && style->Owner() != Owner() && std::find(List.begin(), List.end(), style) == List.end())
            List.push_back(style);
    }
}

// ---- TcxStyleRepository ------------------------------------------------------------------------

TcxStyleRepository::TcxStyleRepository(TComponent* AOwner) : TComponent(AOwner) {}

TcxStyleRepository::~TcxStyleRepository()
{
    while (!FStyleList.empty()) FreeObject(FStyleList.back());
    while (!FSheetList.empty()) FreeObject(FSheetList.back());
}

TcxCustomStyle* TcxStyleRepository::NewStyle(TClass AStyleClass)
{
    return NewStyleWithOwner(AStyleClass, this);
}

// The owner may differ from the repository; the style is still placed in this repository's list. A
// class not derived from TcxCustomStyle throws EConvertError.
TcxCustomStyle* TcxStyleRepository::NewStyleWithOwner(TClass AStyleClass, TComponent* AOwner)
{
    if (!AStyleClass || !AStyleClass->InheritsFrom(TcxCustomStyle::StaticClass()))
        throw EConvertError("无效的样式类");
    auto* style = static_cast<TcxCustomStyle*>(AStyleClass->Create(AOwner));
    style->SetRepository(this);
    return style;
}

TcxCustomStyleSheet* TcxStyleRepository::NewStyleSheet(TClass ASheetClass)
{
    return NewStyleSheetWithOwner(ASheetClass, this);
}

TcxCustomStyleSheet* TcxStyleRepository::NewStyleSheetWithOwner(TClass ASheetClass, TComponent* AOwner)
{
    // A class not derived from TcxCustomStyleSheet throws EConvertError; otherwise it behaves like
    // NewStyleWithOwner.
    if (!ASheetClass || !ASheetClass->InheritsFrom(TcxCustomStyleSheet::StaticClass()))
        throw EConvertError("无效的样式表类");
    auto* sheet = static_cast<TcxCustomStyleSheet*>(ASheetClass->Create(AOwner));
    sheet->SetRepository(this);
    return sheet;
}

void TcxStyleRepository::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Only items owned by Root are reported, styles before sheets.
    for (TcxCustomStyle* s : FStyleList)
        if (s->Owner() == Root) Proc(s);
    for (TcxCustomStyleSheet* s : FSheetList)
        if (s->Owner() == Root) Proc(s);
}

namespace cxStyles {
void Initialize()
{
    // Only TcxStyle is registered here.
    RegisterClass(TcxStyle::StaticClass());
}
}  // namespace cxStyles
