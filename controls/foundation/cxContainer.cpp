/*
 * Implements bordered container controls and their popup windows. A TcxContainerStyle holds
 * border, color, font and related values together with a set recording which were assigned; reads
 * fall back through a chain of style controllers and then to defaults, and an update count batches
 * changes into one OnChanged. A TcxStyleController owns one style and passes its changes to every
 * listening style. A TcxContainer owns a style and a view info: CalculateViewInfo derives
 * rectangles, state, border and fill, and RefreshContainer then sizes the inner control, mirrors
 * scroll bars, sets the window region and invalidates. Popups join a process-wide open list, and
 * message filters installed by Initialize close them on outside clicks, deactivation and owner
 * hiding or closing.
 */
#include "cxContainer.h"

#include <algorithm>

namespace {
// Most properties carry a stored-when predicate so only values the style should persist are
// written; LookAndFeel and StyleController have none. The two colors are published as integers and
// given TColor as their type name.
void DefineContainerStyleProps(std::vector<TPropInfo>& props)
{
    using S = TcxContainerStyle;
    TPropInfo bc = PublishInt<S>("BorderColor", &S::BorderColor, &S::SetBorderColor);
    bc.TypeName = "TColor";
    props.push_back(bc.StoredBy(StoredWhen(&S::IsBorderColorStored)));
    props.push_back(PublishEnum<S>("BorderStyle", &S::BorderStyle, &S::SetBorderStyle)
                        .StoredBy(StoredWhen(&S::IsBorderStyleStored)));
    TPropInfo c = PublishInt<S>("Color", &S::Color, &S::SetColor);
    c.TypeName = "TColor";
    props.push_back(c.StoredBy(StoredWhen(&S::IsColorStored)));
    props.push_back(PublishSet<S>("Edges", &S::Edges, &S::SetEdges, std::nullopt, "TcxBorders")
                        .StoredBy(StoredWhen(&S::IsEdgesStored)));
    props.push_back(PublishObject<S>("Font", &S::Font, &S::SetFont).StoredBy(StoredWhen(&S::IsFontStored)));
    props.push_back(PublishBool<S>("HotTrack", &S::HotTrack, &S::SetHotTrack)
                        .StoredBy(StoredWhen(&S::IsHotTrackStored)));
    props.push_back(PublishObject<S>("LookAndFeel", &S::LookAndFeel, &S::SetLookAndFeel));
    props.push_back(PublishBool<S>("Shadow", &S::Shadow, &S::SetShadow).StoredBy(StoredWhen(&S::IsShadowStored)));
    props.push_back(PublishObject<S>("StyleController", &S::StyleController, &S::SetStyleController));
    props.push_back(PublishBool<S>("TransparentBorder", &S::TransparentBorder, &S::SetTransparentBorder)
                        .StoredBy(StoredWhen(&S::IsTransparentBorderStored)));
}
}  // namespace

QZ_CLASS_IMPL_PROPS(TcxContainerStyle, TPersistent, DefineContainerStyleProps)
QZ_CLASS_IMPL(TcxStyleController, TComponent)

// ---- TcxContainerStyle ---------------------------------------------------------------------------------

TcxContainerStyle::TcxContainerStyle(TPersistent* AOwner, bool APaintOnly) : FPaintOnly(APaintOnly), FOwner(AOwner)
{
    // A paint-only style has no font of its own; Font returns FFontRef instead. The owned font's
    // change handler marks the font as assigned.
    if (!FPaintOnly) {
        FOwnFont = std::make_unique<TFont>();
        FOwnFont->OnChange = [this](TObject* s) { FontChanged(s); };
    }
    FLookAndFeel = std::make_unique<TcxLookAndFeel>(this);
    FLookAndFeel->AfterConstruction();
    // Any look-and-feel change counts as a style change.
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { Changed(); };
    // The style starts on the default controller, so lookups fall through to it until another
    // controller is set.
    FStyleController = GetDefaultStyleController();
    // Paint-only styles start with Color and Font marked as assigned.
    if (FPaintOnly) FAssignedValues = TcxContainerStyleValues{csvColor, csvFont};
}

TcxContainerStyle* TcxContainerStyle::CreateFromClass(TClass AClass, TPersistent* AOwner, bool APaintOnly)
{
    // A null class or one not derived from TcxContainerStyle raises EConvertError.
    if (!AClass || !AClass->InheritsFrom(TcxContainerStyle::StaticClass()))
        throw EConvertError("无效的容器样式类");
    // Descendant styles take the same (owner, paint-only) pair; the class
    // record makes them without arguments, so the pair is set here.
    auto* s = static_cast<TcxContainerStyle*>(AClass->Create(nullptr));
    s->FOwner = AOwner;
    // This only turns a full style into a paint-only one; when APaintOnly is false the style keeps
    // the mode its class constructor gave it.
    if (APaintOnly && !s->FPaintOnly) {
        s->FPaintOnly = true;
        s->FOwnFont.reset();
        s->FAssignedValues = TcxContainerStyleValues{csvColor, csvFont};
    }
    return s;
}

void TcxContainerStyle::BeforeDestruction()
{
    // The flag keeps Changed from raising OnChanged from here on.
    FIsDestroying = true;
    TPersistent::BeforeDestruction();
}

TcxContainerStyle::~TcxContainerStyle()
{
    // The flag is set here too, so Changed stays silent whichever path starts destruction; the
    // font handler is cleared and the style leaves its controller before the look-and-feel is
    // released.
    FIsDestroying = true;
    if (FOwnFont) FOwnFont->OnChange = nullptr;
    if (FStyleController) FStyleController->RemoveListener(this);
    FLookAndFeel.reset();
}

bool TcxContainerStyle::IsValueStored(TcxContainerStyleValue AValue) const
{
    // A value counts as stored only when assigned on this style itself, not through a controller,
    // and, for a TcxContainer owner, not listed in that container's hidden style values.
    if (!FAssignedValues.Contains(AValue)) return false;
    if (auto* c = dynamic_cast<TcxContainer*>(FOwner)) return !c->GetHiddenStyleValues().Contains(AValue);
    return true;
}

void TcxContainerStyle::EndUpdate()
{
    // EndUpdate calls beyond the update count are ignored; only the call that brings the count to
    // zero raises a deferred change.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0 && FModified) Changed();
}

void TcxContainerStyle::Changed()
{
    // Inside an update the change is only remembered; EndUpdate raises it once.
    if (FUpdateCount > 0) {
        FModified = true;
        return;
    }
    // Paint-only styles and styles being destroyed never raise OnChanged; FModified is cleared
    // either way.
    if (!FPaintOnly && !FIsDestroying && OnChanged) OnChanged(this);
    FModified = false;
}

void TcxContainerStyle::RestoreDefaults()
{
    // The steps below raise at most one change. For a control owner the color stops following the
    // parent and the font starts following it; look-and-feel values and every assigned flag are
    // cleared.
    BeginUpdate();
    if (auto* c = dynamic_cast<TControl*>(FOwner)) {
        c->SetParentColor(false);
        c->SetParentFont(true);
    }
    FLookAndFeel->ResetAssignedValues();
    SetAssignedValues({});
    EndUpdate();
}

TcxContainerBorderStyle TcxContainerStyle::GetDefaultBorderStyle() const
{
    // Flat look-and-feel gives a flat border, standard gives 3D, and every other kind gives ultra
    // flat.
    switch (FLookAndFeel->GetEffectiveKind()) {
    case lfFlat: return cbsFlat;
    case lfStandard: return cbs3D;
    default: return cbsUltraFlat;
    }
}

template <class T, class F>
bool TcxContainerStyle::Lookup(TcxContainerStyleValue AValue, T& V, F AGet) const
{
    // Bounded: controllers refuse cycles of one or two steps; a longer one
    // ends here instead of recursing for ever.
    const TcxContainerStyle* s = this;
    // Walks this style, then its controller's style, then that style's controller, and so on; the
    // first style with AValue assigned supplies it through AGet. On false V is left untouched.
    for (int depth = 0; s && depth < 64; ++depth) {
        if (s->FAssignedValues.Contains(AValue)) {
            V = AGet(s);
            return true;
        }
        s = s->FStyleController ? s->FStyleController->Style() : nullptr;
    }
    return false;
}

bool TcxContainerStyle::FindAssignedBorderColor(TColor& V) const
{
    return Lookup(csvBorderColor, V, [](const TcxContainerStyle* s) { return s->FBorderColor; });
}
bool TcxContainerStyle::FindAssignedBorderStyle(TcxContainerBorderStyle& V) const
{
    return Lookup(csvBorderStyle, V, [](const TcxContainerStyle* s) { return s->FBorderStyle; });
}
bool TcxContainerStyle::FindAssignedColor(TColor& V) const
{
    return Lookup(csvColor, V, [](const TcxContainerStyle* s) { return s->FColor; });
}
bool TcxContainerStyle::FindAssignedEdges(TcxBorders& V) const
{
    return Lookup(csvEdges, V, [](const TcxContainerStyle* s) { return s->FEdges; });
}
bool TcxContainerStyle::FindAssignedFont(TFont*& V) const
{
    // Supplies the finding style's Font(), which for a paint-only style is the referenced font.
    return Lookup(csvFont, V, [](const TcxContainerStyle* s) { return s->Font(); });
}
bool TcxContainerStyle::FindAssignedHotTrack(bool& V) const
{
    return Lookup(csvHotTrack, V, [](const TcxContainerStyle* s) { return s->FHotTrack; });
}
bool TcxContainerStyle::FindAssignedShadow(bool& V) const
{
    return Lookup(csvShadow, V, [](const TcxContainerStyle* s) { return s->FShadow; });
}
bool TcxContainerStyle::FindAssignedTransparentBorder(bool& V) const
{
    return Lookup(csvTransparentBorder, V, [](const TcxContainerStyle* s) { return s->FTransparentBorder; });
}

bool TcxContainerStyle::IsValueAssigned(TcxContainerStyleValue AValue) const
{
    // The locals only receive the looked-up values; the result says whether any style in the
    // controller chain assigned AValue, and is false for unknown values.
    TColor c;
    TcxContainerBorderStyle bs;
    TcxBorders e;
    TFont* f;
    bool b;
    switch (AValue) {
    case csvBorderColor: return FindAssignedBorderColor(c);
    case csvBorderStyle: return FindAssignedBorderStyle(bs);
    case csvColor: return FindAssignedColor(c);
    case csvEdges: return FindAssignedEdges(e);
    case csvFont: return FindAssignedFont(f);
    case csvHotTrack: return FindAssignedHotTrack(b);
    case csvShadow: return FindAssignedShadow(b);
    case csvTransparentBorder: return FindAssignedTransparentBorder(b);
    default: return false;
    }
}

bool TcxContainerStyle::GetStyleValueName(TcxContainerStyleValue AValue, std::string& AName) const
{
    static const char* const names[8] = {"BorderColor", "BorderStyle", "Color", "Edges", "Font", "HotTrack",
                                         "Shadow", "TransparentBorder"};
    // The names are indexed by value number; anything outside 0..7 clears AName and returns false.
    if (AValue < 0 || AValue > 7) {
        AName.clear();
        return false;
    }
    AName = names[AValue];
    return true;
}

TColor TcxContainerStyle::BorderColor() const
{
    // Paint-only styles report clDefault without any lookup.
    if (FPaintOnly) return clDefault;
    TColor v;
    return FindAssignedBorderColor(v) ? v : GetDefaultBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::BorderStyle() const
{
    // A paint-only style uses only its own assigned value and never consults the controller chain.
    if (FPaintOnly) return FAssignedValues.Contains(csvBorderStyle) ? FBorderStyle : GetDefaultBorderStyle();
    TcxContainerBorderStyle v;
    return FindAssignedBorderStyle(v) ? v : GetDefaultBorderStyle();
}

TColor TcxContainerStyle::Color() const
{
    if (FPaintOnly) return FColor;
    auto* c = dynamic_cast<TControl*>(FOwner);
    // With ParentColor set and a parent present, the parent's color wins over any assigned value;
    // GetEffectiveColor below checks assigned values first.
    if (c && c->ParentColor() && c->Parent()) return c->Parent()->Color();
    TColor v;
    return FindAssignedColor(v) ? v : GetDefaultColor();
}

TColor TcxContainerStyle::GetEffectiveColor() const
{
    if (FPaintOnly) return FColor;
    TColor v;
    if (FindAssignedColor(v)) return v;
    auto* c = dynamic_cast<TControl*>(FOwner);
    if (c && c->ParentColor() && c->Parent()) return c->Parent()->Color();
    return GetDefaultColor();
}

TcxBorders TcxContainerStyle::Edges() const
{
    // Paint-only styles have fixed answers: no edges here, no shadow and a transparent border
    // below.
    if (FPaintOnly) return {};
    TcxBorders v;
    return FindAssignedEdges(v) ? v : GetDefaultEdges();
}

TFont* TcxContainerStyle::Font() const
{
    // Paint-only styles return the referenced font, full styles the owned one.
    return FPaintOnly ? FFontRef : FOwnFont.get();
}

bool TcxContainerStyle::HotTrack() const
{
    if (FPaintOnly) return FAssignedValues.Contains(csvHotTrack) ? FHotTrack : GetDefaultHotTrack();
    bool v;
    return FindAssignedHotTrack(v) ? v : GetDefaultHotTrack();
}

bool TcxContainerStyle::Shadow() const
{
    if (FPaintOnly) return false;
    bool v;
    return FindAssignedShadow(v) ? v : GetDefaultShadow();
}

bool TcxContainerStyle::TransparentBorder() const
{
    if (FPaintOnly) return true;
    bool v;
    return FindAssignedTransparentBorder(v) ? v : GetDefaultTransparentBorder();
}

TcxContainerStyleValues TcxContainerStyle::AssignedValues() const
{
    // A paint-only style reports every one of the GetStyleValueCount values as assigned, whatever
    // FAssignedValues holds.
    if (!FPaintOnly) return FAssignedValues;
    TcxContainerStyleValues all;
    for (int i = 0; i < GetStyleValueCount(); ++i) all.Include(i);
    return all;
}

namespace {
// Returns false only when the bit is already assigned and the field already equal. An unassigned
// value is always written and marked, so setting a value equal to the default still makes it
// assigned.
template <class T>
bool SetValue(TcxContainerStyleValues& assigned, TcxContainerStyleValue bit, T& field, const T& value)
{
    if (assigned.Contains(bit) && field == value) return false;
    field = value;
    assigned.Include(bit);
    return true;
}
}  // namespace

void TcxContainerStyle::SetBorderColor(TColor Value)
{
    if (SetValue(FAssignedValues, csvBorderColor, FBorderColor, Value)) Changed();
}
void TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle Value)
{
    if (SetValue(FAssignedValues, csvBorderStyle, FBorderStyle, Value)) Changed();
}
void TcxContainerStyle::SetColor(TColor Value)
{
    if (SetValue(FAssignedValues, csvColor, FColor, Value)) Changed();
}
void TcxContainerStyle::SetEdges(TcxBorders Value)
{
    if (SetValue(FAssignedValues, csvEdges, FEdges, Value)) Changed();
}
void TcxContainerStyle::SetHotTrack(bool Value)
{
    if (SetValue(FAssignedValues, csvHotTrack, FHotTrack, Value)) Changed();
}
void TcxContainerStyle::SetShadow(bool Value)
{
    if (SetValue(FAssignedValues, csvShadow, FShadow, Value)) Changed();
}
void TcxContainerStyle::SetTransparentBorder(bool Value)
{
    if (SetValue(FAssignedValues, csvTransparentBorder, FTransparentBorder, Value)) Changed();
}

void TcxContainerStyle::SetFont(TFont* Value)
{
    // A paint-only style just keeps the pointer and raises no change; for a full style a null font
    // is ignored.
    if (FPaintOnly) {
        FFontRef = Value;
        return;
    }
    if (!Value) return;
    // The update merges any change the font assignment raises with the explicit Changed below into
    // one OnChanged at EndUpdate.
    BeginUpdate();
    FOwnFont->Assign(Value);
    FAssignedValues.Include(csvFont);
    Changed();
    EndUpdate();
}

void TcxContainerStyle::FontChanged(TObject*)
{
    // While UpdateFont copies an inherited font, FFontUpdating keeps that copy from marking the
    // font as assigned; any other font edit marks it.
    if (!FFontUpdating) FAssignedValues.Include(csvFont);
    Changed();
}

void TcxContainerStyle::SetAssignedValues(TcxContainerStyleValues Value)
{
    // Equal sets are ignored; otherwise the inherited font is refreshed before the change is
    // raised.
    if (Value == FAssignedValues) return;
    FAssignedValues = Value;
    UpdateFont();
    Changed();
}

void TcxContainerStyle::UpdateFont()
{
    // Only a full style without its own font assignment copies a font from its controller chain;
    // if the chain supplies nothing, or this style's own font, the font stays as it is.
    if (FPaintOnly || FAssignedValues.Contains(csvFont)) return;
    TFont* f = nullptr;
    if (!FindAssignedFont(f) || !f || f == FOwnFont.get()) return;
    // FFontUpdating is reset on both the normal and the exception path.
    FFontUpdating = true;
    try {
        FOwnFont->Assign(f);
    } catch (...) {
        FFontUpdating = false;
        throw;
    }
    FFontUpdating = false;
}

TcxStyleController* TcxContainerStyle::StyleController() const
{
    // The default controller is reported as null, so only an explicitly chosen controller is
    // visible.
    return FStyleController == GetDefaultStyleController() ? nullptr : FStyleController;
}

void TcxContainerStyle::SetStyleController(TcxStyleController* Value)
{
    // Null selects the default controller. A controller whose style is this style, or whose
    // style's controller has this style, is refused. Example: style T with controller C1 whose
    // style is S; setting T's controller to C2 whose style is S is refused because S's controller
    // C1 has style T.
    if (!Value) Value = GetDefaultStyleController();
    if (Value) {
        if (Value->Style() == this) return;
        TcxStyleController* next = Value->Style()->FStyleController;
        if (next && next->Style() == this) return;
    }
    if (Value == FStyleController) return;
    // The style leaves the old controller's listener list and joins the new one, which also links
    // the look-and-feel masters.
    if (FStyleController) FStyleController->RemoveListener(this);
    FStyleController = Value;
    if (FStyleController) FStyleController->AddListener(this);
    StyleControllerChanged();
}

void TcxContainerStyle::StyleControllerChanged()
{
    UpdateFont();
    Changed();
}

void TcxContainerStyle::ControllerStyleChanged(TObject*)
{
    UpdateFont();
    Changed();
}

void TcxContainerStyle::ControllerFreeNotification(TcxStyleController* AController)
{
    // Only its own controller is reacted to; the style then falls back to the default controller.
    if (AController && AController == FStyleController) SetStyleController(nullptr);
}

void TcxContainerStyle::Assign(TPersistent* Source)
{
    auto* s = DynamicCast<TcxContainerStyle>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // The copy runs inside one update so a single OnChanged results. Fields are copied directly
    // without marking; the source's assigned set then replaces this one's wholesale.
    BeginUpdate();
    // The source's getter returns null for the default controller, which SetStyleController maps
    // back to the default.
    SetStyleController(s->StyleController());
    FLookAndFeel->Assign(s->LookAndFeel());
    FBorderColor = s->FBorderColor;
    FBorderStyle = s->FBorderStyle;
    FEdges = s->FEdges;
    FHotTrack = s->FHotTrack;
    FShadow = s->FShadow;
    FTransparentBorder = s->FTransparentBorder;
    FColor = s->FColor;
    // Text color comes from a paint-only source's FTextColor, otherwise from the source font's
    // color, or clWindowText when the source has no font.
    const TColor textColor = s->FPaintOnly ? s->FTextColor : (s->Font() ? s->Font()->Color() : clWindowText);
    // A paint-only destination shares the source's font pointer; a full one copies the font and
    // applies the text color.
    if (FPaintOnly) {
        FFontRef = s->Font();
        FTextColor = textColor;
    } else if (s->Font()) {
        FOwnFont->Assign(s->Font());
        FOwnFont->SetColor(textColor);
    }
    FAssignedValues = s->FAssignedValues;
    Changed();
    EndUpdate();
}

// ---- TcxStyleController -----------------------------------------------------------------------------------

TcxStyleController::TcxStyleController(TComponent* AOwner) : TComponent(AOwner) {}

void TcxStyleController::AfterConstruction()
{
    TComponent::AfterConstruction();
    // Creates the style now rather than at first use.
    Style();
}

TcxContainerStyle* TcxStyleController::Style() const
{
    // Made on first use: the style class comes from a virtual call.
    if (!FStyle) {
        FStyle.reset(TcxContainerStyle::CreateFromClass(GetStyleClass(), const_cast<TcxStyleController*>(this), false));
        auto* self = const_cast<TcxStyleController*>(this);
        // Changes of the owned style become controller changes, which reach every listener.
        FStyle->OnChanged = [self](TObject*) { self->Changed(); };
    }
    return FStyle.get();
}

void TcxStyleController::BeforeDestruction()
{
    // The flag makes Changed skip listeners and RemoveListener leave the list untouched.
    FIsBeingDestroyed = true;
    TComponent::BeforeDestruction();
}

TcxStyleController::~TcxStyleController()
{
    FIsBeingDestroyed = true;
    // Each listener drops its reference; the list stays whole meanwhile.
    for (TcxContainerStyle* s : std::vector<TcxContainerStyle*>(FListeningStyles)) s->ControllerFreeNotification(this);
    // The list is cleared only after every listener was notified; the owned style is freed last.
    FListeningStyles.clear();
    FStyle.reset();
}

void TcxStyleController::Loaded()
{
    TComponent::Loaded();
    // Listeners are notified once after loading finishes.
    Changed();
}

void TcxStyleController::AddListener(TcxContainerStyle* AStyle)
{
    // Null and already listed styles are ignored.
    if (!AStyle || std::find(FListeningStyles.begin(), FListeningStyles.end(), AStyle) != FListeningStyles.end())
        return;
    FListeningStyles.push_back(AStyle);
    // The listener's look-and-feel takes the controller style's look-and-feel as master.
    AStyle->LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
}

void TcxStyleController::RemoveListener(TcxContainerStyle* AStyle)
{
    auto it = std::find(FListeningStyles.begin(), FListeningStyles.end(), AStyle);
    if (it == FListeningStyles.end()) return;
    // The entry stays in the list while the controller is being destroyed; the master link is
    // cleared either way.
    if (!FIsBeingDestroyed) FListeningStyles.erase(it);
    if (AStyle->LookAndFeel()) AStyle->LookAndFeel()->SetMasterLookAndFeel(nullptr);
}

void TcxStyleController::NotifyListener(TcxContainerStyle* AStyle)
{
    AStyle->ControllerStyleChanged(this);
    if (OnStyleChanged) OnStyleChanged(this, AStyle);
}

void TcxStyleController::Changed()
{
    // The handler hears about the controller's own style first, even during destruction. Listeners
    // are then notified from a snapshot, skipping any removed by an earlier notification.
    if (OnStyleChanged) OnStyleChanged(this, Style());
    if (FIsBeingDestroyed) return;
    for (TcxContainerStyle* s : std::vector<TcxContainerStyle*>(FListeningStyles))
        if (std::find(FListeningStyles.begin(), FListeningStyles.end(), s) != FListeningStyles.end()) NotifyListener(s);
}

// ---- unit routines ------------------------------------------------------------------------------------------

#include "SysUtils.h"

namespace cxContainer {

// Paints a 3-pixel shadow below and right of R, starting 3 pixels in from the left and top
// corners, and excludes each strip from the clip so later drawing leaves it alone. Example: R
// (0,0,100,20) gives below (3,20,100,23) and right (100,3,103,23).
void DrawContainerShadow(TcxCanvas* ACanvas, const TRect& R)
{
    const TRect below{R.Left + 3, R.Bottom, R.Right, R.Bottom + 3};
    const TRect right{R.Right, R.Top + 3, R.Right + 3, R.Bottom + 3};
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->FillRect(below, clBtnShadow);
    ACanvas->ExcludeClipRect(below);
    ACanvas->FillRect(right, clBtnShadow);
    ACanvas->ExcludeClipRect(right);
}

// Invalidates only the frame between the outer and inner rectangles, as full-height left and right
// strips and top and bottom strips across the inner width; an empty inner rectangle invalidates
// the whole outer one. Example: outer (0,0,100,30), inner (2,2,98,28) gives (0,0,2,30),
// (2,0,98,2), (98,0,100,30), (2,28,98,30).
void InvalidateFrameArea(HWND AWindow, const TRect& AOuter, const TRect& AInner, bool AErase)
{
    if (!AWindow) return;
    if (AInner.Right <= AInner.Left || AInner.Bottom <= AInner.Top) {
        InvalidateRect(AWindow, &AOuter, AErase);
        return;
    }
    const TRect strips[4] = {{AOuter.Left, AOuter.Top, AInner.Left, AOuter.Bottom},
                             {AInner.Left, AOuter.Top, AInner.Right, AInner.Top},
                             {AInner.Right, AOuter.Top, AOuter.Right, AOuter.Bottom},
                             {AInner.Left, AInner.Bottom, AInner.Right, AOuter.Bottom}};
    // Empty strips, e.g. where inner and outer share an edge, are skipped.
    for (const TRect& r : strips)
        if (r.Right > r.Left && r.Bottom > r.Top) InvalidateRect(AWindow, &r, AErase);
}

bool StringsEqual(const std::string& S1, const std::string& S2, bool ACaseSensitive)
{
    // Case-insensitive comparison upper-cases both strings with AnsiUpperCase.
    return ACaseSensitive ? S1 == S2 : AnsiUpperCase(S1) == AnsiUpperCase(S2);
}

// Border widths per style: 0 for none, 1 for single and ultra flat, 2 for thick, flat and 3D, and
// 0 for anything else.
int BorderWidthOf(TcxContainerBorderStyle AStyle)
{
    switch (AStyle) {
    case cbsNone: return 0;
    case cbsSingle: return 1;
    case cbsThick: return 2;
    case cbsFlat: return 2;
    case cbs3D: return 2;
    case cbsUltraFlat: return 1;
    }
    return 0;
}

// At hot level 2, none draws flat, single draws thick and flat draws 3D; ultra flat always draws
// as single, and thick and 3D never change.
TcxContainerBorderStyle DrawnBorderStyle(TcxContainerBorderStyle AStyle, int AHotLevel)
{
    switch (AStyle) {
    case cbsNone: return AHotLevel == 2 ? cbsFlat : cbsNone;
    case cbsSingle: return AHotLevel == 2 ? cbsThick : cbsSingle;
    case cbsThick: return cbsThick;
    case cbsFlat: return AHotLevel == 2 ? cbs3D : cbsFlat;
    case cbs3D: return cbs3D;
    case cbsUltraFlat: return cbsSingle;
    }
    return cbsNone;
}

}  // namespace cxContainer

// ---- TcxContainerViewInfo --------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxContainerViewInfo, TObject)
QZ_CLASS_IMPL(TcxFreeNotificator, TComponent)
QZ_CLASS_IMPL(TcxContainer, TcxControl)

void TcxContainerViewInfo::DrawContainerBorder(TcxCanvas* ACanvas, const TRect& R)
{
    // Single and thick draw a frame of DrawnBorderColor and DrawnBorderWidth; flat and 3D draw an
    // edge on the border sides and then a one-pixel frame inside it, button face all round for
    // flat and dark shadow and light on the border sides for 3D. Other styles draw nothing.
    switch (DrawnBorderStyle) {
    case cbsSingle:
    case cbsThick:
        ACanvas->FrameRect(R, DrawnBorderColor, DrawnBorderWidth, cxBordersAll);
        break;
    case cbsFlat: {
        ACanvas->DrawEdge(R, true, true, BorderSides);
        TRect r = R;
        InflateRect(r, -1, -1);
        ACanvas->FrameRect(r, clBtnFace, 1, cxBordersAll);
        break;
    }
    case cbs3D: {
        ACanvas->DrawEdge(R, true, true, BorderSides);
        TRect r = R;
        InflateRect(r, -1, -1);
        ACanvas->DrawComplexFrame(r, cl3DDkShadow, cl3DLight, BorderSides, 1);
        break;
    }
    default:
        break;
    }
}

void TcxContainerViewInfo::InternalPaint(TcxCanvas* ACanvas)
{
    // With themes, the area outside the theme's content rectangle is filled with a theme border
    // color that starts as clWindowFrame's RGB, and the content is filled with FillColor.
    if (UseThemes) {
        HTHEME t = dxThemeManager::OpenTheme(ThemeObjectType);
        TRect content = OuterRect;
        dxUxTheme::GetThemeBackgroundContentRect(t, ACanvas->Handle(), ThemePart, ThemeState, OuterRect, content);
        TColorRef border = ColorToRGB(clWindowFrame);
        dxUxTheme::GetThemeColor(dxThemeManager::OpenTheme(themeComboBox), 1, 1, 3801, border);
        // The clip excludes the content while the border color fills, so only the frame receives
        // it.
        ACanvas->SaveClipRegion();
        ACanvas->ExcludeClipRect(content);
        ACanvas->FillRect(OuterRect, TColor(border));
        ACanvas->RestoreClipRegion();
        ACanvas->FillRect(content, FillColor);
        return;
    }
    // The border rectangle grows from InnerRect by DrawnBorderWidth on the left and top always,
    // and on the right and bottom only for bordered sides; the shadow is drawn from it before the
    // unbordered right and bottom sides are extended too. Example: InnerRect (2,2,98,28), width 1,
    // left and top sides: shadow from (1,1,98,28), border on (1,1,99,29).
    TRect r = InnerRect;
    r.Left -= DrawnBorderWidth;
    r.Top -= DrawnBorderWidth;
    if (BorderSides.Contains(bRight)) r.Right += DrawnBorderWidth;
    if (BorderSides.Contains(bBottom)) r.Bottom += DrawnBorderWidth;
    if (DrawShadow) cxContainer::DrawContainerShadow(ACanvas, r);
    if (!BorderSides.Contains(bRight)) r.Right += DrawnBorderWidth;
    if (!BorderSides.Contains(bBottom)) r.Bottom += DrawnBorderWidth;
    DrawContainerBorder(ACanvas, r);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->FillRect(InnerRect, FillColor);
}

void TcxContainerViewInfo::Assign(TObject* Source)
{
    // Only ContentRect is copied from another view info.
    if (auto* s = DynamicCast<TcxContainerViewInfo>(Source)) ContentRect = s->ContentRect;
}

void TcxContainerViewInfo::OffsetBounds(int DX, int DY)
{
    // All three rectangles move together, keeping them consistent after a shift.
    OffsetRect(InnerRect, DX, DY);
    OffsetRect(OuterRect, DX, DY);
    OffsetRect(ContentRect, DX, DY);
}

void TcxFreeNotificator::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Removal notices are passed to OnFreeNotification after inherited handling.
    if (Operation == opRemove && OnFreeNotification) OnFreeNotification(AComponent);
}

// ---- TcxContainer -------------------------------------------------------------------------------------------------

TcxContainer::TcxContainer(TComponent* AOwner) : TcxControl(AOwner)
{
    // FIsCreating suppresses style change handling, the color and font write-back, alignment and
    // resize recalculation until construction ends.
    FIsCreating = true;
    FStyle.reset(TcxContainerStyle::CreateFromClass(GetStyleClass(), this, IsPaintOnlyStyle()));
    FStyle->OnChanged = [this](TObject* s) { ContainerStyleChanged(s); };
    FViewInfo.reset(static_cast<TcxContainerViewInfo*>(GetViewInfoClass()->Create(nullptr)));
    // The control's look-and-feel follows the style's.
    LookAndFeel()->SetMasterLookAndFeel(FStyle->LookAndFeel());
    TControlStyle cs = ControlStyle();
    cs.Include(csCaptureMouse);
    cs.Include(csSetCaption);
    SetControlStyle(cs);
    SetTabStop(true);
    SetParentColor(false);
    // FStyleApplying keeps ColorChanged from writing clWindow into the style as an assigned color.
    FStyleApplying = true;
    SetColor(clWindow);
    FStyleApplying = false;
    FIsCreating = false;
    // The first view info is computed with no hot point.
    CalculateViewInfo({-1, -1}, false);
}

void TcxContainer::BeforeDestruction()
{
    // Mouse tracking is ended in both destruction steps, so no tracking callback reaches the
    // container.
    cxControls::EndMouseTracking(this);
    FIsDestroyingContainer = true;
    TcxControl::BeforeDestruction();
}

TcxContainer::~TcxContainer()
{
    cxControls::EndMouseTracking(this);
    FIsDestroyingContainer = true;
    // The view info is released, and the style's handler cleared before the style is freed, so a
    // late style change cannot reach the container.
    FViewInfo.reset();
    if (FStyle) FStyle->OnChanged = nullptr;
    FStyle.reset();
}

void TcxContainer::SetInnerControl(TWinControl* Value)
{
    // Free notification moves from the old inner control to the new one, so Notification clears
    // the pointer when the control is freed; only a new non-null control triggers a refresh.
    if (FInnerControl == Value) return;
    if (FInnerControl) FInnerControl->RemoveFreeNotification(this);
    FInnerControl = Value;
    if (FInnerControl) {
        FInnerControl->FreeNotification(this);
        ShortRefreshContainer(false);
    }
}

void TcxContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    TcxControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FInnerControl) FInnerControl = nullptr;
}

void TcxContainer::LockAlignControls(bool ALock)
{
    // The lock count never goes below zero on unbalanced unlocks.
    if (ALock)
        ++FAlignLockCount;
    else if (FAlignLockCount > 0)
        --FAlignLockCount;
}

void TcxContainer::ShortRefreshContainer(bool AIsMouseEvent)
{
    // Needs a window handle; the point is the current cursor position in client coordinates, with
    // no button.
    if (!HandleAllocated() || IsContainerDestroying()) return;
    RefreshContainer(ScreenToClient(cxControls::GetMouseCursorPos()), 0, GetShiftState(), AIsMouseEvent);
}

TRect TcxContainer::GetBorderExtent() const
{
    int w;
    // Transparent borders and hot tracking reserve 2 pixels, the widest drawn border width,
    // instead of the current drawn style's width.
    if (FStyle->TransparentBorder() || FStyle->HotTrack())
        w = 2;
    else
        w = cxContainer::BorderWidthOf(FViewInfo->DrawnBorderStyle);
    TRect r{w, w, w, w};
    // A shadow adds 3 pixels on the right and bottom.
    if (HasShadow()) {
        r.Right += 3;
        r.Bottom += 3;
    }
    return r;
}

bool TcxContainer::HasShadow() const
{
    return FStyle->Shadow() && !FViewInfo->UseThemes;
}

// Themed controls expose their whole client area. Otherwise the inner rectangle is grown back by
// the drawn border width on each edge in Edges, so shadow and unbordered sides stay outside.
// Example: 100x30, extent 2 all round, drawn width 1, all edges: (1,1,99,29).
TRect TcxContainer::GetVisibleBounds() const
{
    TRect r{0, 0, Width(), Height()};
    if (FViewInfo->UseThemes) return r;
    const TRect e = GetBorderExtent();
    r.Left += e.Left;
    r.Top += e.Top;
    r.Right -= e.Right;
    r.Bottom -= e.Bottom;
    const int w = FViewInfo->DrawnBorderWidth;
    const TcxBorders edges = FStyle->Edges();
    if (edges.Contains(bLeft)) r.Left -= w;
    if (edges.Contains(bTop)) r.Top -= w;
    if (edges.Contains(bRight)) r.Right += w;
    if (edges.Contains(bBottom)) r.Bottom += w;
    return r;
}

int TcxContainer::GetThemeState() const
{
    // Disabled wins over focus, and focus over hot.
    if (!Enabled()) return 4;
    if (FViewInfo->StateFlags & cxcsFocused) return 5;
    return (FViewInfo->StateFlags & cxcsHot) ? 2 : 1;
}

void TcxContainer::CalculateViewInfo(const TPoint& P, bool AAllowHot)
{
    TcxContainerViewInfo& vi = *FViewInfo;
    vi.OuterRect = {0, 0, Width(), Height()};
    // Themes are used only when the style's look-and-feel asks for native style and a theme opens
    // for this control's type.
    vi.UseThemes = FStyle->LookAndFeel()->GetEffectiveNativeStyle() &&
                   dxThemeManager::OpenTheme(GetThemedObjectType()) != 0;
    if (vi.UseThemes) {
        vi.ThemeObjectType = GetThemedObjectType();
        vi.ThemePart = GetThemePart();
    }
    // UseThemes is set first because HasShadow reads it.
    vi.DrawShadow = HasShadow();
    if (Enabled()) {
        // At design time the container never shows focus.
        if (IsDesigning())
            vi.StateFlags = cxcsNotFocused;
        else
            vi.StateFlags = Focused() ? cxcsFocused : cxcsNotFocused;
        // The hot flag needs both permission and a point inside the visible bounds.
        if (AAllowHot && PtInRect(GetVisibleBounds(), P)) vi.StateFlags |= cxcsHot;
    } else {
        vi.StateFlags = cxcsDisabled;
    }
    vi.HotLevel = 0;
    // Without hot tracking the level is 0; otherwise 2 when focused or hot, else 1.
    if (FStyle->HotTrack()) vi.HotLevel = (vi.StateFlags & (cxcsFocused | cxcsHot)) ? 2 : 1;
    // The drawn style is set before GetBorderExtent, which reads it when neither transparent
    // border nor hot tracking applies.
    vi.DrawnBorderStyle = cxContainer::DrawnBorderStyle(FStyle->BorderStyle(), vi.HotLevel);
    const TRect e = GetBorderExtent();
    vi.InnerRect = {vi.OuterRect.Left + e.Left, vi.OuterRect.Top + e.Top, vi.OuterRect.Right - e.Right,
                    vi.OuterRect.Bottom - e.Bottom};
    vi.DrawnBorderWidth = cxContainer::BorderWidthOf(vi.DrawnBorderStyle);
    vi.BorderSides = FStyle->Edges();
    vi.ContentRect = vi.InnerRect;
    if (vi.UseThemes) vi.ThemeState = GetThemeState();
    // Ultra-flat borders are highlighted when focused, hot with hot tracking, or enabled at design
    // time; other styles use the style's BorderColor.
    if (FStyle->BorderStyle() == cbsUltraFlat) {
        const bool lit = Focused() || ((vi.StateFlags & cxcsHot) && FStyle->HotTrack()) || (IsDesigning() && Enabled());
        vi.DrawnBorderColor = lit ? clHighlight : clBtnShadow;
    } else {
        vi.DrawnBorderColor = FStyle->BorderColor();
    }
    // Themed fill is the control color, or, when disabled, the theme's color if that query
    // succeeds.
    if (vi.UseThemes) {
        TColor fill = Color();
        if (!Enabled()) {
            TColorRef c = 0;
            if (dxUxTheme::GetThemeColor(dxThemeManager::OpenTheme(vi.ThemeObjectType), vi.ThemePart, vi.ThemePart,
                                         3802, c) == dxS_OK)
                fill = TColor(c);
        }
        vi.SetFillColor(fill);
    } else {
        // Unthemed disabled containers fill with clBtnFace.
        vi.SetFillColor(Enabled() ? FStyle->Color() : clBtnFace);
    }
}

// Themed containers get no region; otherwise the region is the inner rectangle grown by the drawn
// width on bordered sides, joined with a copy moved 3 pixels right and down when a shadow is
// drawn.
std::unique_ptr<TcxRegion> TcxContainer::CalcWindowRegion() const
{
    if (FViewInfo->UseThemes) return nullptr;
    const TRect e = GetBorderExtent();
    TRect r{FViewInfo->OuterRect.Left + e.Left, FViewInfo->OuterRect.Top + e.Top,
            FViewInfo->OuterRect.Right - e.Right, FViewInfo->OuterRect.Bottom - e.Bottom};
    const int w = FViewInfo->DrawnBorderWidth;
    if (FViewInfo->BorderSides.Contains(bLeft)) r.Left -= w;
    if (FViewInfo->BorderSides.Contains(bTop)) r.Top -= w;
    if (FViewInfo->BorderSides.Contains(bRight)) r.Right += w;
    if (FViewInfo->BorderSides.Contains(bBottom)) r.Bottom += w;
    auto rgn = std::make_unique<TcxRegion>(r);
    if (FViewInfo->DrawShadow) {
        TRect s = r;
        OffsetRect(s, 3, 3);
        rgn->Combine(new TcxRegion(s), rcmUnion);
    }
    return rgn;
}

void TcxContainer::SetWindowShadowRegion()
{
    if (!HandleAllocated()) return;
    std::unique_ptr<TcxRegion> wanted = CalcWindowRegion();
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn fails when the window has no region, so a missing region counts as "no current
    // region".
    const bool hasCurrent = GetWindowRgn(Handle(), current) != ERROR;
    const bool same = wanted ? hasCurrent && EqualRgn(current, wanted->Handle()) : !hasCurrent;
    DeleteObject(current);
    // An unchanged region is not set again.
    if (same) return;
    if (!wanted) {
        SetWindowRegion(nullptr);
        return;
    }
    // The window keeps a copy; the region object frees the handle it was given.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, wanted->Handle(), nullptr, RGN_COPY);
    TRegion shape(copy);
    SetWindowRegion(&shape);
}

bool TcxContainer::RefreshContainer(const TPoint& P, int AButton, TShiftState AShift, bool AIsMouseEvent)
{
    // While AdjustInnerControl moves the inner control, any refresh it causes returns at once.
    if (FAdjustingInnerControl || IsContainerDestroying()) return true;
    // Hot state is allowed only with no shift keys or buttons held and hot tracking on; the view
    // info is computed first because the later steps read its rectangles.
    CalculateViewInfo(P, AShift.Empty() && FStyle->HotTrack());
    AdjustInnerControl();
    UpdateInnerControlAppearance();
    SetScrollBarsParameters();
    SetWindowShadowRegion();
    if (HandleAllocated()) {
        // With an inner control only the frame is invalidated, leaving the inner control's area
        // alone; nothing is erased.
        if (FInnerControl)
            cxContainer::InvalidateFrameArea(Handle(), {0, 0, Width(), Height()}, FViewInfo->InnerRect, false);
        else
            InvalidateRect({0, 0, Width(), Height()}, false);
    }
    return true;
}

void TcxContainer::AdjustInnerControl()
{
    // Nothing happens when the inner control already has ContentRect; the flag is reset on both
    // paths.
    if (!FInnerControl || FInnerControl->BoundsRect() == FViewInfo->ContentRect) return;
    FAdjustingInnerControl = true;
    try {
        FInnerControl->SetBoundsRect(FViewInfo->ContentRect);
    } catch (...) {
        FAdjustingInnerControl = false;
        throw;
    }
    FAdjustingInnerControl = false;
}

void TcxContainer::SetScrollBarsParameters()
{
    // Mirrors each native scroll bar of the inner control with the container's bar. The flag,
    // cleared by the guard struct on every exit, stops reentry while bars are updated.
    if (!FInnerControl || !HasScrollBars() || IsContainerDestroying() || FUpdatingInnerScrollBars) return;
    FUpdatingInnerScrollBars = true;
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{FUpdatingInnerScrollBars};
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        TcxControlScrollBar* bar = kind == sbHorizontal ? HScrollBar() : VScrollBar();
        const int bartype = kind == sbHorizontal ? SB_HORZ : SB_VERT;
        bool shown = false;
        if (Parent() && HandleAllocated() && FInnerControl->HandleAllocated()) {
            TScrollBarInfo info;
            // A native bar counts as shown only when it is visible and on screen; its enabled
            // state follows the container and the bar's availability.
            if (GetScrollBarInfo(FInnerControl->Handle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL,
                                 &info) &&
                !(info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN))) {
                shown = true;
                bar->SetEnabled(Enabled() && !(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE));
                const TPoint a = ScreenToClient(info.rcScrollBar.TopLeft());
                const TPoint b = ScreenToClient(info.rcScrollBar.BottomRight());
                const TRect r{a.X, a.Y, b.X, b.Y};
                // A bar reaching outside the container is treated as hidden and collapsed to an
                // empty rectangle.
                if (r.Left < 0 || r.Top < 0 || r.Right > Width() || r.Bottom > Height()) {
                    shown = false;
                    bar->SetBounds(0, 0, 0, 0);
                } else {
                    bar->SetBoundsRect(r);
                }
            }
        }
        if (shown) {
            bar->SetCtl3D(false);
            bar->SetVisible(true);
            bar->BringToFront();
            TScrollInfo si;
            si.fMask = SIF_ALL;
            if (GetScrollInfo(FInnerControl->Handle(), bartype, &si))
                bar->SetScrollParams(si.nMin, si.nMax, si.nPos, std::min(int(si.nPage), si.nMax));
        } else {
            bar->SetVisible(false);
        }
    }
}

void TcxContainer::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    // The painter bars stand for the inner control's own: it scrolls itself.
    if (!FInnerControl || !FInnerControl->HandleAllocated()) return;
    const UINT msg = AScrollBarKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
    // WPARAM carries the position in the high word and the scroll code in the low word; the inner
    // control's actual position is then read back into AScrollPos.
    FInnerControl->Perform(msg, WPARAM((uint32_t(uint16_t(AScrollPos)) << 16) | uint16_t(AScrollCode)), 0);
    AScrollPos = GetScrollPos(FInnerControl->Handle(), AScrollBarKind == sbHorizontal ? SB_HORZ : SB_VERT);
}

void TcxContainer::UpdateInnerControlAppearance()
{
    if (!FInnerControl) return;
    // The inner control takes the view info's background color and the container font, with
    // clBtnShadow text while disabled.
    FInnerControl->SetColor(FViewInfo->BackgroundColor());
    FInnerControl->Font()->Assign(Font());
    FInnerControl->Font()->SetColor(Enabled() ? Font()->Color() : clBtnShadow);
}

void TcxContainer::CalculateInnerControlVisibleRect(const TRect& AAreaRect, TControl* AControl, TRect& R,
                                                    bool& AHasRect) const
{
    // R is in the control's own coordinates, clipped to AAreaRect; AHasRect is true only when
    // clipping cut something. Example: bounds (10,10,110,40) in area (0,0,100,100) give R
    // (0,0,90,30) and true.
    AHasRect = false;
    if (!AControl) return;
    const TRect b = AControl->BoundsRect();
    R = {0, 0, b.Width(), b.Height()};
    if (b.Left < AAreaRect.Left) R.Left += AAreaRect.Left - b.Left;
    if (b.Top < AAreaRect.Top) R.Top += AAreaRect.Top - b.Top;
    if (b.Right > AAreaRect.Right) R.Right -= b.Right - AAreaRect.Right;
    if (b.Bottom > AAreaRect.Bottom) R.Bottom -= b.Bottom - AAreaRect.Bottom;
    AHasRect = !(R == TRect{0, 0, b.Width(), b.Height()});
}

void TcxContainer::AlignControls(TControl* AControl, TRect& Rect)
{
    // Containers that accept child controls align normally.
    if (ControlStyle().Contains(csAcceptsControls)) {
        TcxControl::AlignControls(AControl, Rect);
        return;
    }
    // Alignment is skipped while locked and for internal controls.
    if (FAlignLockCount > 0 || IsInternalControl(AControl)) return;
    if (!AControl) TcxControl::AlignControls(AControl, Rect);
    auto* w = DynamicCast<TWinControl>(AControl);
    if (FIsCreating || !w || !w->HandleAllocated()) return;
    TRect r;
    bool has = false;
    CalculateInnerControlVisibleRect(Rect, w, r, has);
    // Controls other than the inner control always get their region applied; for the inner control
    // it is applied and recorded only when it differs from the last recorded one.
    const bool changed = w != FInnerControl || has != FHasInnerVisibleRect || (has && !(r == FInnerVisibleRect));
    if (!changed) return;
    if (has) {
        TRegion shape(r);
        w->SetWindowRegion(&shape);
    } else {
        w->SetWindowRegion(nullptr);
    }
    if (w == FInnerControl) {
        FHasInnerVisibleRect = has;
        FInnerVisibleRect = r;
    }
}

void TcxContainer::ContainerStyleChanged(TObject*)
{
    // Ignored while creating or loading; Loaded applies the style once loading ends.
    if (FIsCreating || ComponentState().Contains(csLoading)) return;
    ShortRefreshContainer(false);
    // The control color follows the style's effective color with ParentColor turned off;
    // FStyleApplying keeps ColorChanged from writing it back.
    if (FStyle->GetEffectiveColor() != Color()) {
        if (ParentColor()) SetParentColor(false);
        FStyleApplying = true;
        SetColor(FStyle->Color());
        FStyleApplying = false;
    }
    FStyleApplying = true;
    Font()->Assign(FStyle->Font());
    FStyleApplying = false;
    // Without a handle the refresh above does nothing, so the view info is computed directly.
    if (!HandleAllocated()) CalculateViewInfo({-1, -1}, false);
    Invalidate();
}

void TcxContainer::ColorChanged()
{
    TcxControl::ColorChanged();
    // A color set from outside the style, after creation, is written into the style as its
    // assigned Color, whose change notification then updates the container; style-driven changes
    // only refresh.
    if (!FStyleApplying && !FIsCreating && FStyle) {
        FStyle->SetColor(Color());
        return;
    }
    ShortRefreshContainer(false);
}

void TcxContainer::FontChanged()
{
    // An outside font change is copied into the style; when the font was not assigned before, the
    // csvFont mark added by the copy is removed again so the style still counts the font as
    // unassigned.
    if (!FStyleApplying && !FIsCreating && FStyle) {
        const bool wasAssigned = FStyle->AssignedValues().Contains(csvFont);
        FStyleApplying = true;
        FStyle->SetFont(Font());
        if (!wasAssigned) {
            TcxContainerStyleValues v = FStyle->AssignedValues();
            v.Exclude(csvFont);
            FStyle->SetAssignedValues(v);
        }
        FStyleApplying = false;
    }
    TcxControl::FontChanged();
    AdjustInnerControl();
    if (HandleAllocated()) {
        ShortRefreshContainer(false);
        // With a handle the inner control takes the new font as well.
        if (FInnerControl) FInnerControl->Font()->Assign(Font());
    }
}

void TcxContainer::CursorChanged()
{
    TcxControl::CursorChanged();
    if (FInnerControl) FInnerControl->SetCursor(Cursor());
}

void TcxContainer::CMParentColorChanged(TMessage& Message)
{
    inherited::Dispatch(Message);
    // Turning ParentColor on drops the style's assigned Color, so the color comes from the parent
    // again.
    if (ParentColor()) {
        TcxContainerStyleValues v = FStyle->AssignedValues();
        v.Exclude(csvColor);
        FStyleApplying = true;
        FStyle->SetAssignedValues(v);
        FStyleApplying = false;
    }
    // The style is reapplied only when its color and the control's differ.
    if (FStyle->Color() != Color()) ContainerStyleChanged(FStyle.get());
}

void TcxContainer::CMSysColorChange(TMessage& Message)
{
    inherited::Dispatch(Message);
    ShortRefreshContainer(false);
}

void TcxContainer::CMEnabledChanged(TMessage& Message)
{
    inherited::Dispatch(Message);
    EnabledChanged();
}

void TcxContainer::EnabledChanged()
{
    if (FInnerControl) FInnerControl->SetEnabled(Enabled());
    // Both bars are updated only when scroll bars are used and the horizontal bar exists.
    if (HasScrollBars() && HScrollBar()) {
        HScrollBar()->SetEnabled(Enabled());
        VScrollBar()->SetEnabled(Enabled());
    }
    ShortRefreshContainer(false);
    // Without a handle the refresh above does nothing, so the view info is computed directly.
    if (!HandleAllocated()) CalculateViewInfo({-1, -1}, false);
}

void TcxContainer::VisibleChanged()
{
    TcxControl::VisibleChanged();
    // A hidden child window gets no show-window message of its own on this
    // window system, so the container closes its popups itself.
    if (!Visible()) cxContainer::CloseOwnedPopups(this);
}

void TcxContainer::RecreateStyleAndViewInfo()
{
    // Fresh style and view info objects are made from the current virtual classes; the old style's
    // values are not carried over.
    FStyle.reset(TcxContainerStyle::CreateFromClass(GetStyleClass(), this, IsPaintOnlyStyle()));
    FStyle->OnChanged = [this](TObject* s) { ContainerStyleChanged(s); };
    FViewInfo.reset(static_cast<TcxContainerViewInfo*>(GetViewInfoClass()->Create(nullptr)));
    LookAndFeel()->SetMasterLookAndFeel(FStyle->LookAndFeel());
}

void TcxContainer::Paint()
{
    // The container draws its own frame: no control-base border here.
    if (Canvas()->RectVisible(FViewInfo->OuterRect)) FViewInfo->Paint(Canvas());
}

void TcxContainer::Resize()
{
    TcxControl::Resize();
    // During construction nothing is recalculated; afterwards a handle gives a full refresh,
    // otherwise only the view info is computed.
    if (!FIsCreating) {
        if (HandleAllocated())
            ShortRefreshContainer(false);
        else
            CalculateViewInfo({-1, -1}, false);
    }
}

void TcxContainer::Loaded()
{
    TcxControl::Loaded();
    // Applies the style once, since ContainerStyleChanged is skipped while loading.
    ContainerStyleChanged(FStyle.get());
}

void TcxContainer::CreateHandle()
{
    TcxControl::CreateHandle();
    // Refreshes once a window handle exists.
    ShortRefreshContainer(false);
}

// ---- focus ---------------------------------------------------------------------------------------------------------

bool TcxContainer::Focused() const
{
    // Never focused at design time; focus on the inner control counts as focus of the container.
    if (IsDesigning()) return false;
    return TcxControl::Focused() || (FInnerControl && FInnerControl->Focused());
}

void TcxContainer::SetFocus()
{
    // Focus goes to the container first, then, when it took it and the inner control can focus, on
    // to the inner control, which the parent form records as its focused control.
    if (IsDesigning() || Focused()) return;
    TcxControl::SetFocus();
    if (TcxControl::Focused() && FInnerControl && FInnerControl->HandleAllocated() && FInnerControl->CanFocus()) {
        FocusInnerControl();
        if (TCustomForm* f = GetParentForm(this)) f->SetFocusedControl(FInnerControl);
    }
}

void TcxContainer::FocusInnerControl()
{
    if (FInnerControl) FInnerControl->SetFocus();
}

bool TcxContainer::MayFocus() const
{
    // The container may not take focus while its inner control has it.
    return !(FInnerControl && FInnerControl->Focused());
}

bool TcxContainer::CanFocusOnClick() const
{
    // Clicks don't focus the container while the inner control has focus or while inner mouse-down
    // forwarding is on.
    if ((FInnerControl && FInnerControl->Focused()) || InnerMouseDownForwarding) return false;
    return TcxControl::CanFocusOnClick();
}

void TcxContainer::FocusChanged()
{
    TcxControl::FocusChanged();
    ShortRefreshContainer(false);
}

void TcxContainer::WMSetFocus(TMessage& Message)
{
    // While hidden, focus messages are ignored.
    if (!Visible()) return;
    HWND from = reinterpret_cast<HWND>(Message.WParam);
    // Focus coming back from the inner control is swallowed, so the container does not hand it
    // straight back; otherwise it is processed and passed on to the inner control.
    if (FInnerControl && FInnerControl->HandleAllocated() && from == FInnerControl->Handle()) return;
    inherited::Dispatch(Message);
    if (FInnerControl && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::WMKillFocus(TMessage& Message)
{
    HWND to = reinterpret_cast<HWND>(Message.WParam);
    // Losing focus to the inner control is not handled as losing focus.
    if (FInnerControl && FInnerControl->HandleAllocated() && to == FInnerControl->Handle()) return;
    inherited::Dispatch(Message);
}

// ---- keys and mouse ------------------------------------------------------------------------------------------------

void TcxContainer::WndProc(TMessage& Message)
{
    // Keyboard messages go to the inner control and its result is returned; the container does not
    // handle them.
    if (FInnerControl && FInnerControl->HandleAllocated() &&
        (Message.Msg == WM_KEYDOWN || Message.Msg == WM_KEYUP || Message.Msg == WM_CHAR ||
         Message.Msg == CN_KEYDOWN || Message.Msg == CN_KEYUP || Message.Msg == CN_CHAR)) {
        Message.Result = FInnerControl->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TcxControl::WndProc(Message);
}

void TcxContainer::KeyDown(WORD& Key, TShiftState Shift)
{
    TcxControl::KeyDown(Key, Shift);
    // Tab without Ctrl or Alt leaves the container when it does not handle Tab itself; Shift
    // reverses the direction, and the key is consumed.
    if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && Focused() && !HandlesTab()) {
        Key = 0;
        FocusNextControl(!Shift.Contains(ssShift));
    }
}

void TcxContainer::FocusNextControl(bool AGoForward)
{
    TCustomForm* f = GetParentForm(this);
    if (!f) return;
    // The inner control stands in the container's place in the tab order:
    // the next control is the first one outside the container.
    TWinControl* cur = this;
    // The guard bounds the walk through the tab order, which stops when it finds nothing or comes
    // back to the container.
    for (int guard = 0; guard < 1000; ++guard) {
        TWinControl* next = f->FindNextControl(cur, AGoForward, true, false);
        if (!next || next == this) break;
        // The inner control and anything inside the container or the inner control is passed over.
        if (next != FInnerControl && !ContainsControl(next) && !(FInnerControl && FInnerControl->ContainsControl(next))) {
            next->SetFocus();
            break;
        }
        cur = next;
    }
    // When focus is still in the container, no outside control was found and focus goes to the
    // inner control.
    if (Focused() && FInnerControl) FInnerControl->SetFocus();
}

void TcxContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxContainer* self = this;
    TcxControl* guard = self;
    // When the guard has been cleared during the inherited handler, the method returns at once
    // without touching the container.
    AddDestroyGuard(&guard);
    TcxControl::MouseDown(Button, Shift, X, Y);
    if (!guard) return;
    RemoveDestroyGuard(&guard);
    // The refresh passes the pressed button and shift state, so hot state is off while buttons or
    // keys are held.
    RefreshContainer({X, Y}, MouseButtonCode(Button), Shift, true);
}

void TcxContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxControl* guard = this;
    AddDestroyGuard(&guard);
    TcxControl::MouseUp(Button, Shift, X, Y);
    if (!guard) return;
    RemoveDestroyGuard(&guard);
    RefreshContainer({X, Y}, MouseButtonCode(Button), Shift, true);
}

void TcxContainer::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxControl* guard = this;
    AddDestroyGuard(&guard);
    TcxControl::MouseMove(Shift, X, Y);
    if (!guard) return;
    RemoveDestroyGuard(&guard);
    RefreshContainer({X, Y}, 0, Shift, true);
    // Tracking restarts over the visible bounds after each move.
    cxControls::BeginMouseTracking(this, GetVisibleBounds(), this);
}

void TcxContainer::MouseEnter(TControl* AControl)
{
    TcxControl::MouseEnter(AControl);
    ShortRefreshContainer(true);
    cxControls::BeginMouseTracking(this, GetVisibleBounds(), this);
}

void TcxContainer::MouseLeave(TControl* AControl)
{
    TcxControl::MouseLeave(AControl);
    // The point (-1,-1) lies outside every rectangle, so the refresh clears the hot state.
    if (HandleAllocated() && !IsContainerDestroying()) RefreshContainer({-1, -1}, 0, {}, true);
    cxControls::EndMouseTracking(this);
}

void TcxContainer::TrackedMouseLeave()
{
    // The cast picks the overload taking a control.
    MouseLeave(static_cast<TControl*>(nullptr));
    cxControls::EndMouseTracking(this);
}

void TcxContainer::DoContextPopup(TPoint MousePos, bool& Handled)
{
    // Keyboard-invoked menus arrive with (-1,-1). Mouse menus outside ContentRect, e.g. on the
    // frame, or any menu while locked, are marked handled so none appears.
    const bool keyboard = MousePos.X == -1 && MousePos.Y == -1;
    if (FContextMenuLockCount > 0 || (!keyboard && !PtInRect(FViewInfo->ContentRect, MousePos))) {
        Handled = true;
        return;
    }
    TcxControl::DoContextPopup(MousePos, Handled);
}

// ---- TcxCustomPopupWindow ---------------------------------------------------------------------------------------------

QZ_CLASS_IMPL(TcxCustomPopupWindow, TcxPopupWindow)

namespace {
std::vector<TcxCustomPopupWindow*>& OpenList()
{
    // Popups are listed in the order they popped up, newest last; membership is what IsPoppedUp
    // reports.
    static std::vector<TcxCustomPopupWindow*> list;
    return list;
}
bool InOpenList(const TcxCustomPopupWindow* p)
{
    auto& l = OpenList();
    return std::find(l.begin(), l.end(), p) != l.end();
}
void RemoveFromOpenList(const TcxCustomPopupWindow* p)
{
    auto& l = OpenList();
    l.erase(std::remove(l.begin(), l.end(), p), l.end());
}
// True while the mouse filter closes a popup; the WM_NCACTIVATE filter then keeps captions active.
bool GMouseHookClosing = false;
// Whether window belongs to control (its window or a descendant window).
bool WindowBelongsTo(TWinControl* control, HWND window)
{
    if (!control || !window || !control->HandleAllocated()) return false;
    return control->Handle() == window || IsChild(control->Handle(), window);
}
}  // namespace

const std::vector<TcxCustomPopupWindow*>& cxContainer::OpenPopups() { return OpenList(); }

TcxCustomPopupWindow::TcxCustomPopupWindow(TWinControl* AOwnerControl) : TcxPopupWindow()
{
    // Starts hidden as a normal form with a full style, taking focus and modal, with key preview
    // on.
    SetFormStyle(fsNormal);
    SetVisible(false);
    FStyle.reset(TcxContainerStyle::CreateFromClass(GetStyleClass(), this, false));
    FStyle->OnChanged = [this](TObject*) { PopupStyleChanged(); };
    FViewInfo.reset(static_cast<TcxContainerViewInfo*>(GetViewInfoClass()->Create(nullptr)));
    FTakesFocus = true;
    FOwnerControl = AOwnerControl;
    SetKeyPreview(true);
    Modal = true;
}

TcxCustomPopupWindow::~TcxCustomPopupWindow()
{
    // Leaving the open list first keeps the filters from reaching a freed popup.
    RemoveFromOpenList(this);
    FViewInfo.reset();
    if (FStyle) FStyle->OnChanged = nullptr;
    FStyle.reset();
}

bool TcxCustomPopupWindow::IsPoppedUp() const { return InOpenList(this); }

void TcxCustomPopupWindow::SetTakesFocus(bool Value)
{
    // Window styles depend on this flag, so an open popup is closed, its window recreated, and
    // reopened with its previous focused control.
    if (FTakesFocus == Value) return;
    FTakesFocus = Value;
    const bool open = IsPoppedUp();
    TWinControl* focused = FFocusedControl.Get();
    if (open) ClosePopup(false);
    if (HandleAllocated()) RecreateWnd();
    if (open) Popup(focused);
}

void TcxCustomPopupWindow::SetTopMostWithOwner(bool Value)
{
    // Same close, recreate and reopen sequence as for the focus flag, since top-most placement is
    // a window style too.
    if (FTopMostWithOwner == Value) return;
    FTopMostWithOwner = Value;
    const bool open = IsPoppedUp();
    TWinControl* focused = FFocusedControl.Get();
    if (open) ClosePopup(false);
    if (HandleAllocated()) RecreateWnd();
    if (open) Popup(focused);
}

void TcxCustomPopupWindow::CreateParams(TCreateParams& Params)
{
    TcxPopupWindow::CreateParams(Params);
    // The window is created as a top-level popup, not a child.
    Params.Style &= ~WS_CHILD;
    Params.Style |= WS_POPUP | WS_CLIPCHILDREN;
    // No owner window: on this window system an owned window is destroyed
    // with its owner, which would pull the window from under a popup that
    // outlives its owner's form. Top-most placement keeps it in front.
    if (!FTakesFocus) {
        // Shown without taking the keyboard: the owner keeps the focus.
        Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    }
    // Top-most when asked for, and always for popups that do not take focus.
    if (FTopMostWithOwner || !FTakesFocus) Params.ExStyle |= WS_EX_TOPMOST;
}

void TcxCustomPopupWindow::Paint()
{
    // The view info paints the background before the popup frame is drawn over it.
    FViewInfo->Paint(cxCanvas());
    DrawPopupFrame();
}

void TcxCustomPopupWindow::WMEraseBkgnd(TMessage& Message)
{
    // Without a background the erase is answered as done, so nothing is erased.
    if (HasBackground())
        inherited::Dispatch(Message);
    else
        Message.Result = 1;
}

void TcxCustomPopupWindow::CMMouseEnter(TMessage& Message)
{
    inherited::Dispatch(Message);
    auto* c = reinterpret_cast<TControl*>(Message.LParam);
    // LParam carries the control entered; without one the popup itself is used.
    MouseEnter(c ? c : this);
}

void TcxCustomPopupWindow::CMMouseLeave(TMessage& Message)
{
    inherited::Dispatch(Message);
    auto* c = reinterpret_cast<TControl*>(Message.LParam);
    MouseLeave(c ? c : this);
}

void TcxCustomPopupWindow::Popup(TWinControl* AFocusedControl)
{
    // Size and view info rectangles are prepared and the popup positioned before it joins the open
    // list and shows.
    if (IsPoppedUp()) return;
    InitPopup();
    CalculateSize();
    FViewInfo->OuterRect = {0, 0, Width(), Height()};
    FViewInfo->InnerRect = FViewInfo->ContentRect = FViewInfo->OuterRect;
    FViewInfo->SetFillColor(Color());
    TPoint p{Left(), Top()};
    CalculatePosition(p);
    SetBounds(p.X, p.Y, Width(), Height());
    OpenList().push_back(this);
    // A focus-taking popup focuses itself when no control is given; a given control that cannot
    // focus or is not a tab stop is replaced by the popup's first tab control, or the popup.
    if (FTakesFocus) {
        if (!AFocusedControl)
            AFocusedControl = this;
        else if (!(AFocusedControl->CanFocus() && AFocusedControl->TabStop())) {
            TWinControl* first = FindNextControl(nullptr, true, true, false);
            AFocusedControl = first ? first : this;
        }
    }
    FFocusedControl = AFocusedControl;
    if (OnShowing) OnShowing(this);
    TcxCustomPopupWindow* self = this;
    // Show and focus changes run handlers that may destroy the popup, so each later step first
    // checks the weak reference.
    TWeakRef<TcxCustomPopupWindow> alive(self);
    Show();
    if (!alive) return;
    if (FTakesFocus) {
        if (TWinControl* f = FFocusedControl.Get(); f && f != this)
            f->SetFocus();
        else
            SetFocus();
    } else if (TWinControl* f = FFocusedControl.Get()) {
        f->SetFocus();
    }
    if (!alive) return;
    SetModalResult(0);
    DoShowed();
    // The modal loop processes messages until the popup closes, hides, is destroyed or the
    // application terminates; a nonzero ModalResult closes it through CloseQuery.
    if (FTakesFocus && Modal) {
        while (alive && Visible() && IsPoppedUp() && Application && !Application->Terminated()) {
            TMsg m;
            // Before each step, pending system keydowns for Enter, Alt and Space are taken off the
            // queue.
            while (PeekMessage(&m, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
                   (m.wParam == VK_RETURN || m.wParam == VK_MENU || m.wParam == VK_SPACE))
                PeekMessage(&m, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
            if (ModalResult() != 0) ClosePopup(true);
            if (!alive || !IsPoppedUp()) break;
            Application->HandleMessage();
        }
    }
}

void TcxCustomPopupWindow::ClosePopup(bool ACallCloseQuery)
{
    if (!IsPoppedUp()) return;
    // A refused CloseQuery resets ModalResult, so the popup stays open and the modal loop does not
    // close it again.
    if (ACallCloseQuery && !CloseQuery()) {
        SetModalResult(0);
        return;
    }
    // The popup leaves the list before the closing handlers run, so IsPoppedUp is false inside
    // them.
    RemoveFromOpenList(this);
    DoClosing();
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    Hide();
    DoClosed();
    if (MouseCapture()) SetMouseCapture(false);
}

void TcxCustomPopupWindow::PostClosePopup()
{
    // Closes later, through the posted message handled by DXMClosePopupWindow.
    if (HandleAllocated()) PostMessage(Handle(), DXM_CLOSEPOPUPWINDOW, 0, 0);
}

void TcxCustomPopupWindow::DXMClosePopupWindow(TMessage&)
{
    // FClosingExternally makes HidePopup ignore activation changes caused by this close; the owner
    // then gets WM_SETFOCUS.
    FClosingExternally = true;
    ClosePopup(false);
    FClosingExternally = false;
    if (TWinControl* o = OwnerControl(); o && o->HandleAllocated()) SendMessage(o->Handle(), WM_SETFOCUS, 0, 0);
}

void TcxCustomPopupWindow::DXMShowPopupWindow(TMessage& Message)
{
    Popup(reinterpret_cast<TWinControl*>(Message.WParam));
}

void TcxCustomPopupWindow::HidePopup()
{
    // A popup that does not take focus is never the active window, so its
    // losing the activation (where the window system gave it anyway) means
    // nothing.
    if (FClosingExternally || !FTakesFocus) return;
    // Open popups are closed from the newest down to the active form, disabled ones skipped; after
    // a close removes entries, the scan restarts at the newest.
    auto& list = OpenList();
    if (list.empty()) return;
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    for (auto it = list.rbegin(); it != list.rend();) {
        TcxCustomPopupWindow* p = *it;
        if (p == active) break;
        const size_t before = list.size();
        if (p->Enabled()) p->ClosePopup(false);
        if (list.size() != before)
            it = list.rbegin();
        else
            ++it;
    }
    // Any popup still open means this popup is closed too.
    if (!list.empty()) ClosePopup(false);
}

void TcxCustomPopupWindow::VisibleChanged()
{
    // On hiding, focus returns to the owner when its form is active, the owner can focus and the
    // form is not being designed.
    if (!HandleAllocated() || Visible()) return;
    TWinControl* o = OwnerControl();
    if (!o) return;
    TCustomForm* f = GetParentForm(o);
    if (f && Screen && Screen->ActiveForm() == f && o->CanFocus() && !f->ComponentState().Contains(csDesigning))
        o->SetFocus();
}

void TcxCustomPopupWindow::KeyDown(WORD& Key, TShiftState Shift)
{
    // Escape while capturing the mouse only releases the capture; the key is consumed and the
    // popup stays open.
    if (Key == VK_ESCAPE && IsPoppedUp() && MouseCapture()) {
        SetMouseCapture(false);
        Key = 0;
        return;
    }
    TcxPopupWindow::KeyDown(Key, Shift);
}

bool TcxCustomPopupWindow::Focused() const
{
    // Only open, focus-taking popups report focus, when the focused window is the popup or belongs
    // to it.
    if (!IsPoppedUp() || !FTakesFocus) return false;
    HWND focus = GetFocus();
    return BelongsToPopup(focus) || (const_cast<TcxCustomPopupWindow*>(this)->HandleAllocated() &&
                                     focus == const_cast<TcxCustomPopupWindow*>(this)->Handle());
}

bool TcxCustomPopupWindow::BelongsToPopup(HWND AWindow) const
{
    auto* self = const_cast<TcxCustomPopupWindow*>(this);
    // The popup's own window returns false; its child windows, and windows of other open popups
    // whose owner lies on this popup, checked recursively, return true.
    if (!AWindow || !self->HandleAllocated() || AWindow == self->Handle()) return false;
    if (IsChild(self->Handle(), AWindow)) return true;
    for (TcxCustomPopupWindow* p : OpenList()) {
        if (p == this || !p->OwnerControl()) continue;
        if (GetParentForm(p->OwnerControl()) != self) continue;
        if (WindowBelongsTo(p, AWindow) || p->BelongsToPopup(AWindow)) return true;
    }
    return false;
}

// ---- the closing rules, as dispatcher filters ---------------------------------------------------------------------

namespace {

// Filter ids; zero means that filter is not installed.
int GFilters[3] = {0, 0, 0};

bool BelongsToOwnerForm(TWinControl* AControl, HWND AWindow)
{
    TCustomForm* f = AControl ? GetParentForm(AControl) : nullptr;
    return f && WindowBelongsTo(f, AWindow);
}

// Returns true only when it answers WM_NCACTIVATE itself; every other case lets the message go on.
bool CallWndProcFilter(HWND w, TMessage& m)
{
    auto& list = OpenList();
    if (list.empty()) return false;
    switch (m.Msg) {
    // A popup whose window is being destroyed, and that is not itself being destroyed, is closed.
    case WM_DESTROY:
        for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(list))
            if (InOpenList(p) && p->HandleAllocated() && p->Handle() == w && !p->ComponentState().Contains(csDestroying)) {
                p->Close();
                break;
            }
        break;
    // Scanning in open order: a popup whose own window is closing is closed, and if it took focus
    // and did close, its owner's form is closed too. Other focus-taking popups are skipped; the
    // first non-focus popup reached ends the scan, closed when its owner's form is missing, has no
    // handle, or is the closing window.
    case WM_CLOSE:
        for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(list)) {
            if (!InOpenList(p) || p->ComponentState().Contains(csDestroying)) continue;
            if (p->HandleAllocated() && p->Handle() == w) {
                TWeakRef<TWinControl> owner(p->OwnerControl());
                const bool takesFocus = p->TakesFocus();
                p->Close();
                if (!InOpenList(p) && takesFocus && owner)
                    if (TCustomForm* f = GetParentForm(owner.Get()); f && f->HandleAllocated())
                        SendMessage(f->Handle(), WM_CLOSE, 0, 0);
                break;
            }
            if (p->TakesFocus()) continue;
            if (TWinControl* o = p->OwnerControl()) {
                TCustomForm* f = GetParentForm(o);
                if (!f || !f->HandleAllocated() || f->Handle() == w) p->ClosePopup(false);
            }
            break;
        }
        break;
    case WM_SHOWWINDOW:
        // A window being hidden closes the popups it owns.
        if (m.WParam == 0)
            if (TWinControl* c = FindControl(w)) cxContainer::CloseOwnedPopups(c);
        break;
    // Each popup whose owner window is now invisible is closed; the scan restarts after every
    // close because closing changes the list.
    case WM_WINDOWPOSCHANGED:
        for (bool again = true; again;) {
            again = false;
            for (TcxCustomPopupWindow* p : list) {
                TWinControl* o = p->OwnerControl();
                if (o && o->HandleAllocated() && o->Handle() == w && !IsWindowVisible(w)) {
                    p->ClosePopup(false);
                    again = true;
                    break;
                }
            }
        }
        break;
    case WM_ACTIVATEAPP:
        // On application deactivation each owner form is sent an inactive WM_NCACTIVATE, and every
        // popup is closed except a focus-taking one that is the active form; the scan restarts
        // after each close.
        if (m.WParam == 0)
            for (bool again = true; again;) {
                again = false;
                for (TcxCustomPopupWindow* p : list) {
                    TWinControl* o = p->OwnerControl();
                    if (TCustomForm* f = o ? GetParentForm(o) : nullptr; f && f->HandleAllocated())
                        PostMessage(f->Handle(), WM_NCACTIVATE, 0, 0);
                    if (p->TakesFocus() && Screen && Screen->ActiveForm() == p) continue;
                    p->ClosePopup(false);
                    if (auto* c = DynamicCast<TcxControl>(o)) c->FocusChanged();
                    again = true;
                    break;
                }
            }
        break;
    case WM_NCACTIVATE:
        if (m.WParam == 0) {
            // The caption stays active while the mouse filter closes a popup, or when the window
            // is the form of an open popup's owner.
            bool keep = GMouseHookClosing;
            for (TcxCustomPopupWindow* p : list) {
                TCustomForm* f = p->OwnerControl() ? GetParentForm(p->OwnerControl()) : nullptr;
                if (f && f->HandleAllocated() && f->Handle() == w) keep = true;
            }
            if (keep) {
                // The caption stays active: the message is answered here.
                m.Result = 1;
                return true;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

bool GetMessageFilter(HWND, TMessage& m)
{
    auto& list = OpenList();
    // Only system keydowns are filtered, and only while popups are open.
    if (list.empty() || m.Msg != WM_SYSKEYDOWN) return false;
    TcxCustomPopupWindow* newest = list.back();
    // The newest popup decides: a modal focus-taking popup, or one that accepts the key, lets it
    // through; otherwise it becomes WM_NULL.
    if ((newest->TakesFocus() && newest->Modal) || newest->IsSysKeyAccepted(WORD(m.WParam))) return false;
    m.Msg = WM_NULL;
    return true;
}

bool MouseFilter(HWND w, TMessage& m)
{
    auto& list = OpenList();
    if (list.empty()) return false;
    // Only left-button down, double-click and non-client down are filtered.
    if (m.Msg != WM_LBUTTONDOWN && m.Msg != WM_LBUTTONDBLCLK && m.Msg != WM_NCLBUTTONDOWN) return false;
    bool discard = false;
    for (bool again = true; again;) {
        again = false;
        for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(list)) {
            if (!InOpenList(p)) continue;
            // Focus-taking popups that are not the active form, clicks on a popup or what belongs
            // to it, and clicks outside the owner's form are passed over.
            if (p->TakesFocus() && Screen && Screen->ActiveForm() != p) continue;
            if ((p->HandleAllocated() && p->Handle() == w) || p->BelongsToPopup(w)) continue;
            TWinControl* o = p->OwnerControl();
            if (!BelongsToOwnerForm(o, w)) continue;
            bool onOwner = false;
            // A click on the owner counts as on the owner only inside the anchor bounds, converted
            // to screen coordinates when an anchor parent is set.
            if (WindowBelongsTo(o, w)) {
                TPoint cursor = cxControls::GetMouseCursorPos();
                TRect anchor = p->AnchorBounds;
                if (p->AnchorParent) {
                    const TPoint a = p->AnchorParent->ClientToScreen(anchor.TopLeft());
                    const TPoint b = p->AnchorParent->ClientToScreen(anchor.BottomRight());
                    anchor = {a.X, a.Y, b.X, b.Y};
                }
                onOwner = PtInRect(anchor, cursor);
            }
            TWeakRef<TWinControl> owner(o);
            GMouseHookClosing = true;
            p->DXMClosePopupForHook();
            GMouseHookClosing = false;
            // The click is discarded only when it hit the owner's anchor and the owner is now
            // gone, being destroyed or hidden.
            if (onOwner && (!owner || owner->ComponentState().Contains(csDestroying) || !owner->Visible()))
                discard = true;
            // After each close the scan restarts from a fresh snapshot.
            again = true;
            break;
        }
    }
    if (discard) m.Result = 0;
    return discard;
}

}  // namespace

void cxContainer::CloseOwnedPopups(TWinControl* AOwner)
{
    auto& list = OpenList();
    // Only the newest popup owned by AOwner and those opened after it are closed; the k < size
    // check allows for closes that remove several entries.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->OwnerControl() != AOwner) continue;
        // This popup and every newer one, the newest first.
        for (size_t k = list.size(); k-- > i;)
            if (k < list.size()) list[k]->ClosePopup(false);
        break;
    }
}

void cxContainer::Initialize()
{
    // A nonzero first id means the filters are installed, so repeated calls add nothing.
    if (GFilters[0]) return;
    GFilters[0] = AddMessageFilter(TMessageFilterKind::CallWndProc, CallWndProcFilter);
    GFilters[1] = AddMessageFilter(TMessageFilterKind::GetMessage, GetMessageFilter);
    GFilters[2] = AddMessageFilter(TMessageFilterKind::Mouse, MouseFilter);
}

void cxContainer::Finalize()
{
    // Each installed filter is removed and every id zeroed, so Initialize can install them again.
    for (int& id : GFilters) {
        if (id) RemoveMessageFilter(id);
        id = 0;
    }
}
