/*
 * Provides the shared editor layer: published-property tables, editor properties with their
 * alignment and buttons, edit styles, and the editor repository. A properties object resolves each
 * value in order: what was explicitly assigned, then what an IcxEditDefaultValuesProvider
 * supplies, then a built-in default. Every live properties object sits in one static list, so a
 * provider being destroyed can detach itself from all its users. Style values are looked up along
 * the chain of style controllers, and repository items own a properties object and relay its
 * changes to registered listeners. The cxEdit namespace lazily creates the class registry and the
 * default repository, and holds small Variant and mouse/shift helpers.
 */
#include "cxEdit.h"

#include "Controls.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "Windows.h"
#include "cxEditConsts.h"
#include "cxFilterConsts.h"
#include "cxVariants.h"

#include <algorithm>

using cxClasses::GetResourceString;

// Text names for the enum types that the Define...Props functions below publish with PublishEnum.
QZ_ENUM_TYPEINFO(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
QZ_ENUM_TYPEINFO(TcxEditVertAlignment, "taTopJustify", "taBottomJustify", "taVCenter")
QZ_ENUM_TYPEINFO(TcxEditButtonKind, "bkEllipsis", "bkDown", "bkGlyph")
QZ_ENUM_TYPEINFO(TcxEditButtonStyle, "btsDefault", "bts3D", "btsFlat", "btsSimple", "btsHotFlat",
                 "btsUltraFlat")
QZ_ENUM_TYPEINFO(TcxEditButtonTransparency, "ebtNone", "ebtInactive", "ebtAlways", "ebtHideInactive",
                 "ebtHideUnselected")
QZ_ENUM_TYPEINFO(TcxEditPopupBorderStyle, "epbsDefault", "epbsSingle", "epbsFrame3D", "epbsFlat")


namespace {

// Horz is written only once it has been explicitly assigned, and Vert only when IsVertStored says
// so; neither has a fixed default here.
void DefineAlignmentProps(std::vector<TPropInfo>& props)
{
    using A = TcxEditAlignment;
    props.push_back(PublishEnum<A>("Horz", &A::Horz, &A::SetHorz).StoredBy(StoredWhen(&A::IsHorzAssigned)));
    props.push_back(PublishEnum<A>("Vert", &A::Vert, &A::SetVert).StoredBy(StoredWhen(&A::IsVertStored)));
}

// The last argument of each entry is that property's default value; Kind, for example, defaults to
// bkDown.
void DefineButtonProps(std::vector<TPropInfo>& props)
{
    using B = TcxEditButton;
    props.push_back(PublishBool<B>("Default", &B::Default, &B::SetDefault, false));
    props.push_back(PublishEnum<B>("Kind", &B::Kind, &B::SetKind, bkDown));
    props.push_back(PublishBool<B>("LeftAlignment", &B::LeftAlignment, &B::SetLeftAlignment, false));
    props.push_back(PublishBool<B>("Visible", &B::Visible, &B::SetVisible, true));
    props.push_back(PublishInt<B>("Width", &B::Width, &B::SetWidth, 0));
}

// Alignment, ReadOnly and UseLeftAlignmentOnEditing rely on stored predicates instead of a fixed
// default, because their effective defaults come from assignment flags or
// DefaultUseLeftAlignmentOnEditing.
void DefinePropertiesProps(std::vector<TPropInfo>& props)
{
    using P = TcxCustomEditProperties;
    props.push_back(PublishObject<P>("Alignment", &P::Alignment, &P::SetAlignment)
                        .StoredBy(StoredWhen(&P::IsAlignmentStored)));
    props.push_back(PublishBool<P>("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true));
    props.push_back(PublishBool<P>("BeepOnError", &P::BeepOnError, &P::SetBeepOnError, false));
    props.push_back(PublishObject<P>("Buttons", &P::Buttons, &P::SetButtons));
    props.push_back(PublishInt<P>("ClearKey", &P::ClearKey, &P::SetClearKey, 0));
    props.push_back(PublishInt<P>("ClickKey", &P::ClickKey, &P::SetClickKey, 16397));
    props.push_back(PublishBool<P>("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false));
    props.push_back(PublishBool<P>("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
                        .StoredBy(StoredWhen(&P::IsReadOnlyStored)));
    props.push_back(PublishBool<P>("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing,
                                   &P::SetUseLeftAlignmentOnEditing)
                        .StoredBy(StoredWhen(&P::IsUseLeftAlignmentOnEditingStored)));
    props.push_back(PublishBool<P>("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter));
}

// Each style value is written only when its Is...Stored predicate holds.
void DefineEditStyleProps(std::vector<TPropInfo>& props)
{
    using S = TcxCustomEditStyle;
    props.push_back(PublishEnum<S>("ButtonStyle", &S::ButtonStyle, &S::SetButtonStyle)
                        .StoredBy(StoredWhen(&S::IsButtonStyleStored)));
    props.push_back(PublishEnum<S>("ButtonTransparency", &S::ButtonTransparency, &S::SetButtonTransparency)
                        .StoredBy(StoredWhen(&S::IsButtonTransparencyStored)));
    props.push_back(PublishEnum<S>("PopupBorderStyle", &S::PopupBorderStyle, &S::SetPopupBorderStyle)
                        .StoredBy(StoredWhen(&S::IsPopupBorderStyleStored)));
}

// Every properties object, for the providers' ClearUsers.
std::vector<TcxCustomEditProperties*>& PropertiesList()
{
    // The function-local static is built on first use. TcxCustomEditProperties adds itself in its
    // constructor and removes itself in its destructor, so the list holds only live objects.
    static std::vector<TcxCustomEditProperties*> list;
    return list;
}

}  // namespace

// The _PROPS forms also attach the Define...Props function that lists the class's published
// properties.
QZ_CLASS_IMPL(TcxCustomEditDefaultValuesProvider, TcxInterfacedPersistent)
QZ_CLASS_IMPL(TcxCustomEditPropertiesValues, TPersistent)
QZ_CLASS_IMPL_PROPS(TcxEditAlignment, TPersistent, DefineAlignmentProps)
QZ_CLASS_IMPL_PROPS(TcxEditButton, TCollectionItem, DefineButtonProps)
QZ_CLASS_IMPL(TcxEditButtons, TOwnedCollection)
QZ_CLASS_IMPL_PROPS(TcxCustomEditProperties, TcxInterfacedPersistent, DefinePropertiesProps)
QZ_CLASS_IMPL_PROPS(TcxCustomEditStyle, TcxContainerStyle, DefineEditStyleProps)
QZ_CLASS_IMPL(TcxEditStyle, TcxCustomEditStyle)
QZ_CLASS_IMPL(TcxEditStyleController, TcxStyleController)
QZ_CLASS_IMPL(TcxEditRepositoryItem, TComponent)
QZ_CLASS_IMPL(TcxEditRepository, TComponent)

// ---- the default values provider -----------------------------------------------------------------

TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider() { ClearUsers(); }

// Called from the provider's change paths; does nothing while no OnChanged handler is attached.
void TcxCustomEditDefaultValuesProvider::DoChanged()
{
    if (OnChanged) OnChanged(this);
}

// Runs from the destructor. Matches are found by comparing each user's provider GetInstance() with
// this, because properties hold the provider only through its interface pointer; each match then
// drops that pointer so no properties object keeps it dangling.
void TcxCustomEditDefaultValuesProvider::ClearUsers()
{
    for (TcxCustomEditProperties* p : PropertiesList())
        if (p->DefaultValuesProvider() && p->DefaultValuesProvider()->GetInstance() == this)
            p->DropProvider();
}

// ---- values, alignment, buttons ---------------------------------------------------------------------

void TcxCustomEditPropertiesValues::Assign(TPersistent* Source)
{
    // Only the ReadOnly assignment flag is carried over; the actual read-only value lives in the
    // properties object.
    if (auto* v = dynamic_cast<TcxCustomEditPropertiesValues*>(Source)) ReadOnly = v->ReadOnly;
    else TPersistent::Assign(Source);
}

void TcxEditAlignment::DoChanged()
{
    if (OnChanged) OnChanged(this);
}

// The first call always marks Horz as assigned and fires DoChanged, even when Value equals the
// current FHorz; after that, only a real change fires.
void TcxEditAlignment::SetHorz(TAlignment Value)
{
    if (FIsHorzAssigned && FHorz == Value) return;
    FIsHorzAssigned = true;
    FHorz = Value;
    DoChanged();
}

// Vert keeps no assigned flag, so only an actual change fires DoChanged.
void TcxEditAlignment::SetVert(TcxEditVertAlignment Value)
{
    if (FVert == Value) return;
    FVert = Value;
    DoChanged();
}

// Copies the fields directly, assigned flag included, and then fires a single DoChanged instead of
// one per field.
void TcxEditAlignment::Assign(TPersistent* Source)
{
    auto* a = dynamic_cast<TcxEditAlignment*>(Source);
    if (!a) { TPersistent::Assign(Source); return; }
    FVert = a->FVert;
    FHorz = a->FHorz;
    FIsHorzAssigned = a->FIsHorzAssigned;
    DoChanged();
}

// Only the assigned flag is cleared, so Horz stops being stored; FHorz and Vert keep their values.
void TcxEditAlignment::Reset()
{
    FIsHorzAssigned = false;
    DoChanged();
}

TcxEditButton::TcxEditButton(TCollection* ACollection) : TCollectionItem(ACollection) {}

TcxEditButton::~TcxEditButton() = default;

// The bitmap is created on first access, and its OnChange is hooked so that edits to the bitmap
// reach GlyphChanged.
TBitmap* TcxEditButton::Glyph()
{
    if (!FGlyph) {
        FGlyph = std::make_unique<TBitmap>();
        FGlyph->OnChange = [this](TObject* s) { GlyphChanged(s); };
    }
    return FGlyph.get();
}

// A null Value drops the bitmap. Otherwise the picture is copied into the button's own bitmap, and
// ownership of Value stays with the caller.
void TcxEditButton::SetGlyph(TBitmap* Value)
{
    if (!Value) FGlyph.reset();
    else Glyph()->Assign(Value);
    Changed(false);
}

// Setting true first clears FDefault on every button in the collection, this one included, without
// notifications, so at most one button is left as default. Changed(true) then reports the change
// for the whole collection. Setting false clears only this button.
void TcxEditButton::SetDefault(bool Value)
{
    if (FDefault == Value) return;
    if (Value && Collection())
        for (int i = 0; i < Collection()->Count(); ++i)
            static_cast<TcxEditButton*>(Collection()->Items(i))->FDefault = false;
    FDefault = Value;
    Changed(true);
}

// Each generated setter returns early on an equal value and otherwise stores it and calls
// Changed(false) for this item only.
#define QZ_BUTTON_SETTER(Name, Type, Field)          \
    void TcxEditButton::Set##Name(Type Value)        \
    {                                                \
        if (Field == Value) return;                  \
        Field = Value;                               \
        Changed(false);                              \
    }
QZ_BUTTON_SETTER(Kind, TcxEditButtonKind, FKind)
QZ_BUTTON_SETTER(LeftAlignment, bool, FLeftAlignment)
QZ_BUTTON_SETTER(TextColor, TColor, FTextColor)
QZ_BUTTON_SETTER(Visible, bool, FVisible)
QZ_BUTTON_SETTER(Width, int, FWidth)
#undef QZ_BUTTON_SETTER

void TcxEditButton::Assign(TPersistent* Source)
{
    auto* b = dynamic_cast<TcxEditButton*>(Source);
    if (!b) { TCollectionItem::Assign(Source); return; }
    // The BeginUpdate/EndUpdate bracket makes the collection hold back its Update notification
    // until the copy is complete. FDefault is copied directly, so the other buttons' default flags
    // are left as they are.
    if (Collection()) Collection()->BeginUpdate();
    FDefault = b->FDefault;
    // Mirrors the source: its bitmap is copied if it has one, and this button's bitmap is dropped
    // if it has none.
    if (b->FGlyph) Glyph()->Assign(b->FGlyph.get());
    else FGlyph.reset();
    FKind = b->FKind;
    FLeftAlignment = b->FLeftAlignment;
    FTextColor = b->FTextColor;
    FVisible = b->FVisible;
    FWidth = b->FWidth;
    Changed(false);
    if (Collection()) Collection()->EndUpdate();
}

// Counts only buttons whose Visible() is true; hidden buttons still count in Count().
int TcxEditButtons::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Visible()) ++n;
    return n;
}

// Acts only when this is the first item. It walks up the GetOwner chain to the first TComponent;
// while that component is being designed and is not loading, the button becomes default. Buttons
// read from a stream therefore keep their stored Default.
void TcxEditButtons::Added(TCollectionItem* AItem)
{
    // The first button added while the form is designed is the default one.
    if (Count() != 1) return;
    TPersistent* o = GetOwner();
    while (o && !dynamic_cast<TComponent*>(o)) o = o->GetOwner();
    auto* c = dynamic_cast<TComponent*>(o);
    if (c && c->ComponentState().Contains(csDesigning) && !c->ComponentState().Contains(csLoading))
        static_cast<TcxEditButton*>(AItem)->FDefault = true;
}

// Any item change is forwarded as a single OnChange, which the properties constructor routes to
// ButtonsChanged.
void TcxEditButtons::Update(TCollectionItem*)
{
    if (OnChange) OnChange(this);
}

// ---- the properties --------------------------------------------------------------------------------

TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner)
{
    // Initialize runs before anything else. Joining PropertiesList lets a destroyed provider find
    // this object in ClearUsers.
    cxEdit::Initialize();
    PropertiesList().push_back(this);
    FFreeNotificator = std::make_unique<TcxFreeNotificator>();
    FFreeNotificator->OnFreeNotification = [this](TComponent* c) { FreeNotification(c); };
    // Two alignments are kept. FStoredAlignment holds only what was assigned, and
    // FWorkingAlignment is the copy handed out by Alignment() with defaults filled in. Edits made
    // through the working copy come back through AlignmentChanged.
    FWorkingAlignment = std::make_unique<TcxEditAlignment>(this);
    FWorkingAlignment->OnChanged = [this](TObject*) { AlignmentChanged(); };
    FAssignedValues = std::make_unique<TcxCustomEditPropertiesValues>(this);
    FButtons = std::make_unique<TcxEditButtons>(this);
    FButtons->OnChange = [this](TObject*) { ButtonsChanged(); };
    FUseLeftAlignmentOnEditing = true;   // DefaultUseLeftAlignmentOnEditing, not virtual here yet
    // The stored alignment gets no OnChanged handler; SetAlignment and RestoreDefaults call
    // Changed themselves.
    FStoredAlignment = std::make_unique<TcxEditAlignment>(this);
}

TcxCustomEditProperties::~TcxCustomEditProperties()
{
    // The buttons go last and clear themselves as they go: what they tell
    // then would reach listeners of properties that are gone.
    FButtons->OnChange = nullptr;
    OnPropertiesChanged = nullptr;
    FDefaultValuesProvider = nullptr;
    auto& list = PropertiesList();
    // Leaving the list here means ClearUsers never reaches a destroyed properties object.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The match is on the class name at any level of the ancestry, so any descendant of a class named
// TcxCustomEdit counts; a null owner gives false.
bool TcxCustomEditProperties::OwnerIsEdit() const
{
    TPersistent* o = Owner();
    if (!o) return false;
    for (TClass c = o->ClassType(); c; c = c->Parent)
        if (c->Name == "TcxCustomEdit") return true;
    return false;
}

// Notifications are dropped while changes are locked and while the owning component is being
// destroyed.
void TcxCustomEditProperties::Changed()
{
    if (IsChangeLocked()) return;
    if (auto* c = dynamic_cast<TComponent*>(Owner()))
        if (c->ComponentState().Contains(csDestroying)) return;
    if (OnPropertiesChanged) OnPropertiesChanged(this);
}

// An EndUpdate with no open BeginUpdate is ignored. Changed fires only when the last level closes
// and the caller asks for it; after two BeginUpdate calls, for example, only the second
// EndUpdate(true) fires it.
void TcxCustomEditProperties::EndUpdate(bool AInvokeChanged)
{
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0 && AInvokeChanged) Changed();
}

void TcxCustomEditProperties::AlignmentChanged()
{
    // Clearing the stored copy's handler first means its Assign notifies no one, so exactly one
    // Changed results from this call.
    FStoredAlignment->OnChanged = nullptr;
    FStoredAlignment->Assign(FWorkingAlignment.get());
    Changed();
}

void TcxCustomEditProperties::SetAlignment(TcxEditAlignment* Value)
{
    FStoredAlignment->Assign(Value);
    Changed();
}

// The working copy's handler is detached before it is refilled, so the DoChanged fired by Assign
// cannot loop back into AlignmentChanged.
TcxEditAlignment* TcxCustomEditProperties::Alignment()
{
    FWorkingAlignment->OnChanged = nullptr;
    FWorkingAlignment->Assign(FStoredAlignment.get());
    auto* c = dynamic_cast<TComponent*>(Owner());
    // Written with the form: only what was assigned, without defaults.
    if (IsAlignmentStored() && c && c->ComponentState().Contains(csWriting))
        return FWorkingAlignment.get();
    // If Horz was never assigned, the default (the provider's DefaultAlignment when there is one)
    // is filled in. Stored Horz itself stays unassigned, so it is still not written out.
    if (!FStoredAlignment->IsHorzAssigned()) FWorkingAlignment->SetHorzSilently(GetDefaultHorzAlignment());
    FWorkingAlignment->OnChanged = [this](TObject*) { AlignmentChanged(); };
    return FWorkingAlignment.get();
}

bool TcxCustomEditProperties::IsAlignmentStored() const
{
    // The alignment is written out if either axis carries something of its own.
    return FStoredAlignment->IsHorzAssigned() || FStoredAlignment->IsVertStored();
}

TAlignment TcxCustomEditProperties::GetDefaultHorzAlignment()
{
    if (FDefaultValuesProvider) return FDefaultValuesProvider->DefaultAlignment();
    // Without a provider, this is the Horz that Alignment() has just copied from the stored
    // alignment, which Reset leaves unchanged.
    return FWorkingAlignment->Horz();
}

std::string TcxCustomEditProperties::GetValidationErrorText(int)
{
    // The index argument is ignored; the text is always the generic validation error resource
    // string.
    return GetResourceString(&cxSEditValidateErrorText);
}

bool TcxCustomEditProperties::IsDisplayFormatDefined(bool AIsEditing)
{
    int options = GetDisplayFormatOptions();
    // False while editing, when the editor does not support display formats, or when there is no
    // provider. Otherwise the provider decides, and it is told whether currency values are allowed
    // (true unless dfoNoCurrencyValue is set).
    if (AIsEditing || !(options & dfoSupports) || !FDefaultValuesProvider) return false;
    return FDefaultValuesProvider->HasDisplayFormat(!(options & dfoNoCurrencyValue));
}

uint16_t TcxCustomEditProperties::GetSupportedOperations()
{
    // Reports only the esoHasButtons bit, and reports it when any button exists, visible or not.
    return FButtons->Count() > 0 ? esoHasButtons : 0;
}

void TcxCustomEditProperties::RestoreDefaults()
{
    // Drops the explicit Horz and the ReadOnly assignment, so both fall back to the provider or to
    // defaults, and then notifies once.
    FStoredAlignment->Reset();
    FAssignedValues->RestoreDefaults();
    Changed();
}

void TcxCustomEditProperties::ValidateDisplayValue(Variant& DisplayValue, std::string& ErrorText,
                                                   bool& Error, TObject* AEdit)
{
    // Nothing happens when CanValidate is false. A caller's own error text is kept, and the
    // generic text fills in only when ErrorText is empty. The display-changed flag is discarded.
    if (!CanValidate()) return;
    if (ErrorText.empty()) ErrorText = GetValidationErrorText(0);
    bool changed;
    DoValidate(DisplayValue, ErrorText, Error, AEdit, changed);
}

void TcxCustomEditProperties::DoValidate(Variant& DisplayValue, std::string& ErrorText, bool& Error,
                                         TObject* AEdit, bool& ADisplayValueChanged)
{
    // With no OnValidate handler, the value and Error are left as they are.
    ADisplayValueChanged = false;
    if (!OnValidate) return;
    Variant before = DisplayValue;
    OnValidate(AEdit, DisplayValue, ErrorText, Error);
    // When the handler reports no error, ADisplayValueChanged stays false, even if the handler
    // altered the value.
    if (!Error) return;
    // The comparison is on string forms, so a change of variant type alone that keeps the same
    // text does not count as a change.
    ADisplayValueChanged = VarToStr(DisplayValue) != VarToStr(before);
    // An unchanged value shows what the edit shows.
    if (!ADisplayValueChanged && AEdit) {
        // A TcxCustomEdit is tried first for its display text; any other TControl contributes its
        // Text.
        if (auto* e = dynamic_cast<TcxCustomEdit*>(AEdit)) DisplayValue = Variant(e->GetDisplayText());
        else if (auto* p = dynamic_cast<TControl*>(AEdit)) DisplayValue = Variant(p->Text());
    }
}

void TcxCustomEditProperties::SetAutoSelect(bool Value)
{
    if (FAutoSelect == Value) return;
    FAutoSelect = Value;
    Changed();
}

bool TcxCustomEditProperties::ReadOnly()
{
    // Order of precedence: the explicitly assigned value, then the provider's DefaultReadOnly,
    // then false.
    if (FAssignedValues->ReadOnly) return FReadOnlyValue;
    if (FDefaultValuesProvider) return FDefaultValuesProvider->DefaultReadOnly();
    return false;
}

void TcxCustomEditProperties::SetReadOnly(bool Value)
{
    // The first call always marks ReadOnly as assigned and notifies, even when Value equals the
    // previous FReadOnlyValue.
    if (FAssignedValues->ReadOnly && FReadOnlyValue == Value) return;
    FAssignedValues->ReadOnly = true;
    FReadOnlyValue = Value;
    Changed();
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value)
{
    if (FUseLeftAlignmentOnEditing == Value) return;
    FUseLeftAlignmentOnEditing = Value;
    Changed();
}

bool TcxCustomEditProperties::IsUseLeftAlignmentOnEditingStored() const
{
    // Written only when it differs from DefaultUseLeftAlignmentOnEditing.
    return FUseLeftAlignmentOnEditing != DefaultUseLeftAlignmentOnEditing();
}

void TcxCustomEditProperties::SetDefaultValuesProvider(IcxEditDefaultValuesProvider* AProvider)
{
    // The pointer is always stored, but subscribing and notifying happen only when the owner is an
    // edit.
    FDefaultValuesProvider = AProvider;
    if (!OwnerIsEdit()) return;
    if (AProvider) {
        // The provider's changes are routed back through DefaultValuesProviderChanged, and it is
        // called once at once with the provider's instance so the edit catches up; removing the
        // provider reports nullptr instead.
        AProvider->SetOnChanged([this](TObject* s) { DefaultValuesProviderChanged(s); });
        DefaultValuesProviderChanged(AProvider->GetInstance());
    } else {
        DefaultValuesProviderChanged(nullptr);
    }
}

bool TcxCustomEditProperties::CanModify()
{
    // An explicit ReadOnly of false allows modification whatever the provider says. Otherwise an
    // explicit true, or the provider's DefaultReadOnly, forbids it. Failing both, the provider's
    // CanModify decides, and with no provider the result is true.
    if (FAssignedValues->ReadOnly && !FReadOnlyValue) return true;
    if (ReadOnly()) return false;
    return FDefaultValuesProvider ? FDefaultValuesProvider->CanModify() : true;
}

bool TcxCustomEditProperties::IsValueTextFromDisplayFormat()
{
    int options = GetDisplayFormatOptions();
    // True only when all of these hold: display formats are supported, UsesDisplayFormatting(true)
    // is 0, UsesDisplayFormatting(false) is 1, a provider exists, and that provider has a display
    // format.
    return (options & dfoSupports) && UsesDisplayFormatting(true) == 0 &&
           UsesDisplayFormatting(false) == 1 && FDefaultValuesProvider &&
           FDefaultValuesProvider->HasDisplayFormat(!(options & dfoNoCurrencyValue));
}

void TcxCustomEditProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomEditProperties*>(Source);
    if (!s) { TcxInterfacedPersistent::Assign(Source); return; }
    // The setters' Changed calls fall inside the BeginUpdate bracket, and EndUpdate(true) fires
    // Changed once when the count returns to zero. If any step throws, EndUpdate(false) closes the
    // bracket without notifying, and the exception is passed on.
    BeginUpdate();
    try {
        SetAutoSelect(s->AutoSelect());
        FButtons->Assign(s->Buttons());
        FBeepOnError = s->FBeepOnError;
        FClearKey = s->FClearKey;
        FClickKey = s->FClickKey;
        SetUseLeftAlignmentOnEditing(s->FUseLeftAlignmentOnEditing);
        // The provider pointer is copied directly, so no subscription is made here, unlike
        // SetDefaultValuesProvider.
        FDefaultValuesProvider = s->FDefaultValuesProvider;
        SetAlignment(s->Alignment());
        // ReadOnly is cleared first, so an unassigned source leaves this object unassigned too;
        // SetReadOnly then marks it assigned only when the source had it.
        FAssignedValues->ReadOnly = false;
        if (s->FAssignedValues->ReadOnly) SetReadOnly(s->FReadOnlyValue);
        FImmediatePost = s->FImmediatePost;
        FInplaceWheel = s->FInplaceWheel;
        FValidateOnEnter = s->FValidateOnEnter;
        OnButtonClick = s->OnButtonClick;
        OnChange = s->OnChange;
        OnEditValueChanged = s->OnEditValueChanged;
        OnValidate = s->OnValidate;
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(true);
}

// ---- the edit style -------------------------------------------------------------------------------------

TcxCustomEditStyle::TcxCustomEditStyle(TPersistent* AOwner, bool ADefaultValues)
    : TcxContainerStyle(AOwner, false), FDefaultValues(ADefaultValues)
{
}

namespace {
// The style value assigned here or along the style controllers' styles.
template <class T, class G>
bool FindAssigned(const TcxCustomEditStyle* AStyle, TcxContainerStyleValue AValue, T& V, G AGet)
{
    // Checks this style, then the style of each style controller in turn. The first edit style
    // that has AValue assigned supplies V. Container styles that are not edit styles are passed
    // over. For example, an edit style without ButtonStyle whose controller style has btsFlat
    // yields btsFlat and returns true.
    for (const TcxContainerStyle* s = AStyle; s;) {
        auto* es = dynamic_cast<const TcxCustomEditStyle*>(s);
        if (es && es->AssignedValues().Contains(AValue)) {
            V = AGet(es);
            return true;
        }
        TcxStyleController* c = s->StyleController();
        const TcxContainerStyle* next = c ? c->Style() : nullptr;
        // Stops when a controller's style is the style just checked, which would otherwise loop
        // forever; the loop also ends when there is no controller.
        if (next == s) break;
        s = next;
    }
    return false;
}
}  // namespace

// Thin wrapper that picks FButtonStyle once an assigned style is found; the two wrappers below
// follow the same pattern.
bool TcxCustomEditStyle::FindAssignedButtonStyle(TcxEditButtonStyle& V) const
{
    return FindAssigned(this, svButtonStyle, V, [](const TcxCustomEditStyle* s) { return s->FButtonStyle; });
}

bool TcxCustomEditStyle::FindAssignedButtonTransparency(TcxEditButtonTransparency& V) const
{
    return FindAssigned(this, svButtonTransparency, V,
                        [](const TcxCustomEditStyle* s) { return s->FButtonTransparency; });
}

bool TcxCustomEditStyle::FindAssignedPopupBorderStyle(TcxEditPopupBorderStyle& V) const
{
    return FindAssigned(this, svPopupBorderStyle, V,
                        [](const TcxCustomEditStyle* s) { return s->FPopupBorderStyle; });
}

TcxEditButtonStyle TcxCustomEditStyle::ButtonStyle() const
{
    // A default-values style looks only at its own assignment and never walks the chain; any other
    // style takes the first assigned value along the chain, or the default.
    if (FDefaultValues)
        return AssignedValues().Contains(svButtonStyle) ? FButtonStyle : DefaultButtonStyle();
    TcxEditButtonStyle v;
    return FindAssignedButtonStyle(v) ? v : DefaultButtonStyle();
}

TcxEditButtonTransparency TcxCustomEditStyle::ButtonTransparency() const
{
    if (FDefaultValues)
        return AssignedValues().Contains(svButtonTransparency) ? FButtonTransparency
                                                                : DefaultButtonTransparency();
    TcxEditButtonTransparency v;
    return FindAssignedButtonTransparency(v) ? v : DefaultButtonTransparency();
}

TcxEditPopupBorderStyle TcxCustomEditStyle::PopupBorderStyle() const
{
    if (FDefaultValues)
        return AssignedValues().Contains(svPopupBorderStyle) ? FPopupBorderStyle : DefaultPopupBorderStyle();
    TcxEditPopupBorderStyle v;
    return FindAssignedPopupBorderStyle(v) ? v : DefaultPopupBorderStyle();
}

// The first assignment always adds the value's bit to AssignedValues and notifies, even when Field
// already equals Value; after that, only a real change notifies.
#define QZ_STYLE_SETTER(Name, Type, Field, Index)                                    \
    void TcxCustomEditStyle::Set##Name(Type Value)                                   \
    {                                                                                \
        if (AssignedValues().Contains(Index) && Field == Value) return;              \
        Field = Value;                                                               \
        TcxContainerStyleValues v = AssignedValues();                                \
        v.Include(Index);                                                            \
        SetAssignedValues(v);                                                        \
        Changed();                                                                   \
    }
QZ_STYLE_SETTER(ButtonStyle, TcxEditButtonStyle, FButtonStyle, svButtonStyle)
QZ_STYLE_SETTER(ButtonTransparency, TcxEditButtonTransparency, FButtonTransparency, svButtonTransparency)
QZ_STYLE_SETTER(PopupBorderStyle, TcxEditPopupBorderStyle, FPopupBorderStyle, svPopupBorderStyle)
#undef QZ_STYLE_SETTER

bool TcxCustomEditStyle::IsValueAssigned(TcxContainerStyleValue AValue) const
{
    // For the edit's own three values, a value assigned anywhere along the controller chain
    // counts, not just one assigned here.
    switch (AValue) {
    case svButtonStyle: { TcxEditButtonStyle v; return FindAssignedButtonStyle(v); }
    case svButtonTransparency: { TcxEditButtonTransparency v; return FindAssignedButtonTransparency(v); }
    case svPopupBorderStyle: { TcxEditPopupBorderStyle v; return FindAssignedPopupBorderStyle(v); }
    default: return TcxContainerStyle::IsValueAssigned(AValue);
    }
}

bool TcxCustomEditStyle::GetStyleValueName(TcxContainerStyleValue AValue, std::string& AName) const
{
    switch (AValue) {
    case svButtonStyle: AName = "ButtonStyle"; return true;
    case svButtonTransparency: AName = "ButtonTransparency"; return true;
    case svPopupBorderStyle: AName = "PopupBorderStyle"; return true;
    // The base class is consulted only for values below svButtonStyle, so any other value beyond
    // the edit's three returns false.
    default: return AValue < svButtonStyle && TcxContainerStyle::GetStyleValueName(AValue, AName);
    }
}

TColor TcxCustomEditStyle::GetEffectiveColor() const
{
    // A default-values style returns Color() directly. Otherwise the order is: the first colour
    // assigned along the chain, then the parent's colour, then the default colour.
    if (FDefaultValues) return Color();
    TColor c;
    if (FindAssignedColor(c)) return c;
    // A stand-alone edit with ParentColor takes its parent's colour.
    if (auto* ctl = dynamic_cast<TControl*>(Owner()))
        if (ctl->ParentColor() && ctl->Parent()) return ctl->Parent()->Color();
    return GetDefaultColor();
}

void TcxCustomEditStyle::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomEditStyle*>(Source);
    if (!s) { TcxContainerStyle::Assign(Source); return; }
    // The edit-specific fields are copied before the base Assign, inside one update bracket.
    // Changed is then called after EndUpdate.
    BeginUpdate();
    FButtonStyle = s->FButtonStyle;
    FButtonTransparency = s->FButtonTransparency;
    FPopupBorderStyle = s->FPopupBorderStyle;
    FPopupCloseButton = s->FPopupCloseButton;
    TcxContainerStyle::Assign(Source);
    EndUpdate();
    Changed();
}

// ---- the repository --------------------------------------------------------------------------------------

TcxEditRepositoryItem::TcxEditRepositoryItem(TComponent* AOwner) : TComponent(AOwner) {}

void TcxEditRepositoryItem::AfterConstruction()
{
    // The properties class comes from the virtual GetPropertiesClass, which is why this runs after
    // construction instead of in the constructor. The object is created with no owner, and the
    // item takes ownership.
    TComponent::AfterConstruction();
    TClass pc = GetPropertiesClass();
    TObject* o = pc->Create(nullptr);
    auto* p = dynamic_cast<TcxCustomEditProperties*>(o);
    // A class that does not produce a TcxCustomEditProperties is deleted at once, and
    // EConvertError is thrown.
    if (!p) {
        delete o;
        throw EConvertError("无效的编辑器属性类");
    }
    FProperties.reset(p);
    FProperties->OnPropertiesChanged = [this](TObject* s) { PropertiesChanged(s); };
}

TcxEditRepositoryItem::~TcxEditRepositoryItem()
{
    // Properties going with the item change as they go (their buttons are
    // cleared): no listener hears of that. Listeners hear once that the item
    // is removed, and nothing after it, since at the end of the process some
    // of them are half gone already.
    if (FProperties) FProperties->OnPropertiesChanged = nullptr;
    // The last registered listener hears first.
    std::vector<IcxEditRepositoryItemListener*> listeners = FListeners;
    // The list is emptied before any notification, so a listener that calls RemoveListener during
    // ItemRemoved works on the empty list, while the loop below runs over the copy.
    FListeners.clear();
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->ItemRemoved(this);
    // Detaching here also removes the item from its repository's item list.
    SetRepository(nullptr);
}

void TcxEditRepositoryItem::PropertiesChanged(TObject*)
{
    // Listeners are notified from a copy, in reverse order, last registered first, so they may add
    // or remove listeners while being notified.
    std::vector<IcxEditRepositoryItemListener*> listeners = FListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->PropertiesChanged(this);
}

void TcxEditRepositoryItem::AddListener(IcxEditRepositoryItemListener* AListener)
{
    // Null pointers and duplicate listeners are ignored.
    if (AListener && std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
        FListeners.push_back(AListener);
}

void TcxEditRepositoryItem::RemoveListener(IcxEditRepositoryItemListener* AListener)
{
    // Removes every occurrence; a listener that is not present leaves the list unchanged.
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), AListener), FListeners.end());
}

void TcxEditRepositoryItem::SetRepository(TcxEditRepository* ARepository)
{
    // Keeps the repositories' FItems in step with FRepository: the item is removed from the old
    // list and added once to the new one.
    if (FRepository == ARepository) return;
    if (FRepository) {
        auto& l = FRepository->FItems;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
    FRepository = ARepository;
    if (FRepository && std::find(FRepository->FItems.begin(), FRepository->FItems.end(), this) ==
                           FRepository->FItems.end())
        FRepository->FItems.push_back(this);
}

TComponent* TcxEditRepositoryItem::GetParentComponent() const { return FRepository; }

void TcxEditRepositoryItem::SetParentComponent(TComponent* Value)
{
    // Ignored while loading. A value that is not a repository becomes null and detaches the item.
    if (ComponentState().Contains(csLoading)) return;
    SetRepository(dynamic_cast<TcxEditRepository*>(Value));
}

TcxEditRepository::~TcxEditRepository() { Clear(); }

void TcxEditRepository::Clear()
{
    // Each pass detaches the last item, which erases it from FItems, so the loop always shrinks.
    // The item is then taken out of its owner's components so that the owner cannot free it a
    // second time, and only then deleted. The later SetRepository(nullptr) in the item's
    // destructor has nothing left to do.
    while (!FItems.empty()) {
        TcxEditRepositoryItem* item = FItems.back();
        item->SetRepository(nullptr);
        if (item->Owner()) item->Owner()->RemoveComponent(item);
        delete item;
    }
}

// Items made this way are owned by the repository itself.
TcxEditRepositoryItem* TcxEditRepository::CreateItem(TClass AClass) { return CreateItemEx(AClass, this); }

TcxEditRepositoryItem* TcxEditRepository::CreateItemEx(TClass AClass, TComponent* AOwner)
{
    // A null class, or one that does not inherit from TcxEditRepositoryItem, is rejected with
    // EConvertError before anything is created.
    if (!AClass || !AClass->InheritsFrom(TcxEditRepositoryItem::StaticClass()))
        throw EConvertError("无效的编辑器仓库项类");
    auto* item = static_cast<TcxEditRepositoryItem*>(AClass->Create(AOwner));
    item->SetRepository(this);
    return item;
}

void TcxEditRepository::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root)
{
    // Only items owned by Root are reported, so items owned elsewhere are not streamed as this
    // repository's children.
    for (TcxEditRepositoryItem* item : FItems)
        if (item->Owner() == Root) Proc(item);
}

// ---- the unit ---------------------------------------------------------------------------------------------

namespace cxEdit {

namespace {
bool& Initialized()
{
    static bool done = false;
    return done;
}
std::unique_ptr<TcxRegisteredClasses>& Registry()
{
    static std::unique_ptr<TcxRegisteredClasses> r;
    return r;
}
std::unique_ptr<TcxEditRepository>& DefaultRepository()
{
    static std::unique_ptr<TcxEditRepository> r;
    return r;
}
}  // namespace

// Safe to call more than once, because only the first call hooks the resource-string lookup into
// the filter constants.
void Initialize()
{
    if (Initialized()) return;
    Initialized() = true;
    cxFilterConsts::SetGetResourceStringFunc(&cxClasses::GetResourceString);
}

// The default repository is destroyed before the registry. The accessors below recreate either one
// on demand, and the Initialized flag stays set.
void Finalize()
{
    DefaultRepository().reset();
    Registry().reset();
}

TcxRegisteredClasses* GetRegisteredEditProperties()
{
    auto& r = Registry();
    // The registry is created on first request.
    if (!r) r = std::make_unique<TcxRegisteredClasses>(true);
    return r.get();
}

TcxEditRepository* GetDefaultEditRepository()
{
    auto& r = DefaultRepository();
    // The default repository has no owner; it is freed only by Finalize.
    if (!r) r = std::make_unique<TcxEditRepository>(nullptr);
    return r.get();
}

bool VarEqualsExact(const Variant& V1, const Variant& V2)
{
    // Values of different variant types, such as an integer 1 and a double 1.0, are never equal
    // here.
    return VarType(V1) == VarType(V2) && cxVariants::VarEqualsEx(V1, V2);
}

TShiftState MouseButtonToShift(TMouseButton AButton)
{
    switch (AButton) {
    case mbLeft: return TShiftState{ssLeft};
    case mbRight: return TShiftState{ssRight};
    // Any button other than left and right maps to ssMiddle.
    default: return TShiftState{ssMiddle};
    }
}

TShiftState ExtMouseButtonToShift(int AButton)
{
    switch (AButton) {
    case 1: return TShiftState{ssLeft};
    case 2: return TShiftState{ssRight};
    case 3: return TShiftState{ssMiddle};
    // Only the codes 1, 2 and 3 map to a button; any other code gives an empty set.
    default: return TShiftState{};
    }
}

unsigned ShiftStateToMouseKeys(TShiftState AShift)
{
    // Alt has no MK_ flag, so ssAlt and any other shift flag not listed here are left out of the
    // result.
    unsigned r = 0;
    if (AShift.Contains(ssShift)) r |= MK_SHIFT;
    if (AShift.Contains(ssCtrl)) r |= MK_CONTROL;
    if (AShift.Contains(ssLeft)) r |= MK_LBUTTON;
    if (AShift.Contains(ssRight)) r |= MK_RBUTTON;
    if (AShift.Contains(ssMiddle)) r |= MK_MBUTTON;
    return r;
}

}  // namespace cxEdit
