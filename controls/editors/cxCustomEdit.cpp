// The edit control (declared in cxEdit.h): the edit value and its modified
// flags, the change events and their lock, the editing permission,
// validation and posting, and the keys every edit shares.
#include "cxEdit.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "ShortCuts.h"
#include "SysUtils.h"
#include "Windows.h"
#include "cxGraphics.h"
#include "cxEditConsts.h"
#include "cxVariants.h"

QZ_CLASS_IMPL(TcxCustomEdit, TcxContainer)
QZ_CLASS_IMPL(TcxCustomEditData, TObject)
QZ_CLASS_IMPL(TcxEditDataBinding, TPersistent)

// ---- the data binding -------------------------------------------------------------------------------------

TcxEditDataBinding::TcxEditDataBinding(TcxCustomEdit* AEdit)
    : FEdit(AEdit), FProvider(std::make_unique<TcxCustomEditDefaultValuesProvider>())
{
}

TcxEditDataBinding::~TcxEditDataBinding() = default;

TPersistent* TcxEditDataBinding::GetOwner() const { return FEdit; }
// Each of the binding's forwarding methods reads or acts on its edit and, when it has none, gives
// false or Null or does nothing.
bool TcxEditDataBinding::IsEditDesigning() { return FEdit && FEdit->IsDesigning(); }
void TcxEditDataBinding::DefaultValuesChanged()
{
    if (FProvider) FProvider->DoChanged();
}
Variant TcxEditDataBinding::GetDisplayValue() { return FEdit ? Variant(FEdit->GetDisplayText()) : Null(); }
// The binding reports a modification only for changes made since the edit was entered, and
// CanPostEditValue relies on this.
bool TcxEditDataBinding::IsModified() { return FEdit && FEdit->ModifiedAfterEnter(); }
Variant TcxEditDataBinding::GetStoredValue() { return FEdit ? FEdit->GetEditValue() : Null(); }
void TcxEditDataBinding::Reset()
{
    if (FEdit) FEdit->Reset();
}
void TcxEditDataBinding::SetDisplayValue(const Variant& Value)
{
    if (FEdit) FEdit->SetInnerDisplayValue(Value);
}
void TcxEditDataBinding::UpdateDisplayValue()
{
    if (FEdit) FEdit->SynchronizeDisplayValue();
}
// The binding owns the provider it is given, and the previous provider is destroyed here.
void TcxEditDataBinding::SetProvider(std::unique_ptr<TcxCustomEditDefaultValuesProvider> AProvider)
{
    FProvider = std::move(AProvider);
}

namespace {
// Class records make objects from an owner alone; an in-place edit made
// from its class learns its flag from here while its constructors run.
thread_local bool GCreatingInplace = false;

// Sets a flag for a scope and puts the old value back, also on an exception.
struct TFlagScope {
    bool& Flag;
    bool Old;
    // The old value is taken before the new one is set, so the destructor restores what the flag
    // held on entry, even when scopes nest.
    TFlagScope(bool& AFlag, bool AValue) : Flag(AFlag), Old(AFlag) { Flag = AValue; }
    ~TFlagScope() { Flag = Old; }
    // Copying is deleted so that only one destructor restores the flag.
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
};
}  // namespace

// The edit owns this listener and registers it with the repository item it uses, so the item's
// changes reach the edit.
class TcxCustomEdit::TRepositoryItemListener : public IcxEditRepositoryItemListener {
public:
    explicit TRepositoryItemListener(TcxCustomEdit* AEdit) : E(AEdit) {}
    // FRepositoryItem is cleared first, so that ActiveProperties falls back to the edit's own
    // properties before anything refreshes.
    void ItemRemoved(TObject*) override
    {
        // The item is going: the edit's own properties take over.
        E->FRepositoryItem = nullptr;
        if (E->IsContainerDestroying()) return;
        E->AfterItemDetached();
    }
    void PropertiesChanged(TObject*) override
    {
        // While the edit is loading or being destroyed, the change is ignored; otherwise the edit
        // refreshes with the item's properties.
        if (E->ComponentState().Contains(csLoading) || E->IsContainerDestroying()) return;
        E->PropertiesChanged(E->ActiveProperties());
    }

private:
    TcxCustomEdit* E;
};

// FIsInplace is true when the argument asks for it or when CreateInplace is making the edit
// through its class record.
TcxCustomEdit::TcxCustomEdit(TComponent* AOwner, bool AIsInplace)
    : TcxContainer(AOwner), FIsInplace(AIsInplace || GCreatingInplace)
{
    FEditValue = Null();
    // The base setter is called directly, because the override returns at once for an in-place
    // edit. Stand-alone edits start autosized and in-place ones do not.
    TControl::SetAutoSize(!FIsInplace);
}

// The provider, the listener and the properties callback, which captures this, are all unhooked so
// that no properties or item can call back into an edit being destroyed.
TcxCustomEdit::~TcxCustomEdit()
{
    if (FProperties) FProperties->SetDefaultValuesProvider(nullptr);
    if (FRepositoryItem) FRepositoryItem->RemoveListener(FRepositoryItemListener.get());
    if (FProperties) FProperties->OnPropertiesChanged = nullptr;
}

// InitializeEdit must run before the code that dereferences FProperties, such as
// AfterItemDetached, and each call replaces the properties with new ones.
void TcxCustomEdit::InitializeEdit()
{
    TObject* o = GetPropertiesClass()->Create(nullptr);
    auto* p = dynamic_cast<TcxCustomEditProperties*>(o);
    // When the class record makes something that is not a properties object, it is deleted and
    // EConvertError is raised, and the old properties stay as they were.
    if (!p) {
        delete o;
        throw EConvertError("无效的编辑器属性类");
    }
    // The properties' class record makes them without an owner; they belong
    // to this edit.
    if (FProperties) FProperties->SetDefaultValuesProvider(nullptr);
    // Replacing the pointer destroys the previous properties.
    FProperties.reset(p);
    FProperties->SetOwnerEdit(this);
    // The binding is recreated only when there is none or its class no longer matches, so repeated
    // calls keep the same binding.
    if (!FDataBinding || FDataBinding->ClassType() != GetDataBindingClass()) {
        TObject* b = GetDataBindingClass()->Create(nullptr);
        FDataBinding.reset(dynamic_cast<TcxEditDataBinding*>(b));
        // When the class record gives something that is not a binding, the default binding is used
        // instead.
        if (!FDataBinding) {
            delete b;
            FDataBinding = std::make_unique<TcxEditDataBinding>(this);
        }
        // The class record makes the binding without an edit, so the back pointer is set here.
        FDataBinding->FEdit = this;
    }
    // A stand-alone edit's defaults come from its value's source.
    if (!FIsInplace) FProperties->SetDefaultValuesProvider(FDataBinding->GetIDefaultValuesProvider());
    // With a repository item attached, the item's listener drives refreshes, so the edit's own
    // properties are not hooked.
    if (!FRepositoryItem) FProperties->OnPropertiesChanged = [this](TObject* s) { PropertiesChanged(s); };
    RecreateStyleAndViewInfo();
}

TClass TcxCustomEdit::GetViewInfoClass() const
{
    // Before properties exist, the base view info class is used.
    return FProperties ? ActiveProperties()->GetViewInfoClass() : TcxCustomEditViewInfo::StaticClass();
}

void TcxCustomEdit::CalculateViewInfo(const TPoint& P, bool AAllowHot)
{
    if (!ActiveProperties()) {
        TcxContainer::CalculateViewInfo(P, AAllowHot);
        return;
    }
    // The view data is made for this single calculation and freed when the method returns.
    auto data = ActiveProperties()->CreateViewData(EditStyle(), FIsInplace);
    InitializeViewData(data.get());
    // The pointer position counts only when hot tracking is allowed or a mouse event is being
    // handled; otherwise (-1,-1) is passed, so no button is hot. The rectangle is the client area
    // at the origin.
    data->Calculate(nullptr, TRect{0, 0, Width(), Height()}, AAllowHot || FMouseEvent ? P : TPoint{-1, -1},
                    FMouseButton, FMouseShift, EditViewInfo(), FMouseEvent);
    data->PrepareDrawValue(nullptr, GetEditValue(), EditViewInfo());
}

void TcxCustomEdit::InitializeViewData(TcxCustomEditViewData* AViewData)
{
    // The caller must make sure ActiveProperties is not null, because ReadOnly is read from it.
    AViewData->Enabled = Enabled();
    AViewData->Focused = Focused();
    AViewData->ReadOnly = ActiveProperties()->ReadOnly();
    AViewData->IsDesigning = IsDesigning();
    AViewData->InnerEditVisible = InnerControl() != nullptr && InnerControl()->Visible();
    AViewData->IsInnerTextEdit = InnerControl() != nullptr;
    AViewData->CaptureButtonIndex = FCaptureButtonIndex;
}

// ---- size and region --------------------------------------------------------------------------------------

TSize TcxCustomEdit::MeasureEditSize()
{
    // Without properties the current size is returned, so autosizing leaves the bounds unchanged.
    if (!ActiveProperties()) return TSize{Width(), Height()};
    auto data = ActiveProperties()->CreateViewData(EditStyle(), FIsInplace);
    InitializeViewData(data.get());
    // The text is measured on a screen canvas, which works without the edit's own handle.
    TcxScreenCanvas canvas;
    return data->GetEditSize(&canvas, GetEditValue(), GetEditSizeProperties());
}

void TcxCustomEdit::AdjustInnerControl()
{
    // FAdjustingSize blocks re-entry: SetBounds resizes the control, which can come back here
    // while the bounds are being applied.
    if (HandleAllocated() && !FAdjustingSize && !IsContainerDestroying() && AutoSize() && CanAutoSize()) {
        TSize size = MeasureEditSize();
        TFlagScope adjusting(FAdjustingSize, true);
        // The height always follows the measurement, and the width does so only when CanAutoWidth
        // allows. For example, a measured size of 120x21 with CanAutoWidth false on a 200-wide
        // edit gives 200x21.
        SetBounds(Left(), Top(), CanAutoWidth() ? size.cx : Width(), size.cy);
    }
    AdjustInnerEditPosition();
}

bool TcxCustomEdit::CanResize(int& NewWidth, int& NewHeight)
{
    bool result = TcxContainer::CanResize(NewWidth, NewHeight);
    // Any resize of an autosized edit is overridden with the measured height, and with the
    // measured width when allowed. This is skipped while loading, because the streamed properties
    // may be incomplete.
    if (result && AutoSize() && CanAutoSize() && !ComponentState().Contains(csLoading) && !IsContainerDestroying() &&
        FProperties) {
        TSize size = MeasureEditSize();
        NewHeight = size.cy;
        if (CanAutoWidth()) NewWidth = size.cx;
    }
    return result;
}

void TcxCustomEdit::SetAutoSize(bool Value)
{
    // The host sizes an in-place edit.
    if (FIsInplace || Value == AutoSize()) return;
    TControl::SetAutoSize(Value);
    if (Value) {
        // With a handle, the container refresh sets the new size; without one, the size is
        // measured and applied here, provided properties exist.
        if (HandleAllocated()) ShortRefreshContainer(false);
        else if (FProperties) {
            TSize size = MeasureEditSize();
            SetBounds(Left(), Top(), CanAutoWidth() ? size.cx : Width(), size.cy);
        }
    }
}

void TcxCustomEdit::SetWindowShadowRegion()
{
    // The window keeps its borders while its region is replaced.
    TFlagScope changing(FChangingRegion, true);
    TcxContainer::SetWindowShadowRegion();
}

void TcxCustomEdit::WndProc(TMessage& Message)
{
    // While the region is being replaced, WM_NCCALCSIZE is answered with 0 and the container's own
    // handling is skipped.
    if (Message.Msg == WM_NCCALCSIZE && FChangingRegion) {
        Message.Result = 0;
        return;
    }
    TcxContainer::WndProc(Message);
}

void TcxCustomEdit::PropertiesChanged(TObject*)
{
    // The properties argument is ignored; the whole container is refreshed.
    if (IsContainerDestroying()) return;
    ShortRefreshContainer(false);
}

// ---- modified flags and change events -------------------------------------------------------------

void TcxCustomEdit::SetModified(bool Value)
{
    FModified = Value;
    // Clearing Modified also clears the after-enter flag, but setting it leaves that flag alone.
    if (!Value) FModifiedAfterEnter = false;
}

void TcxCustomEdit::SetModifiedAfterEnter(bool Value)
{
    // A change after entry marks the edit as modified and drops any earlier validation, so
    // ValidateEdit checks the value again.
    FModifiedAfterEnter = Value;
    if (Value) {
        FValidated = false;
        FModified = true;
    }
}

void TcxCustomEdit::PopModifiedState()
{
    // Each entry holds the pair (Modified, ModifiedAfterEnter). Popping an empty stack does
    // nothing.
    if (FModifiedStack.empty()) return;
    FModified = FModifiedStack.back().first;
    FModifiedAfterEnter = FModifiedStack.back().second;
    FModifiedStack.pop_back();
}

void TcxCustomEdit::UserChange(const std::function<void()>& AAction)
{
    // FUserChange makes SetEditValue ask DoEditing for permission and mark the change as the
    // user's. The previous value is restored afterwards, even on an exception, so nested calls
    // keep the outer state.
    bool old = FUserChange;
    FUserChange = true;
    try {
        AAction();
    } catch (...) {
        FUserChange = old;
        throw;
    }
    FUserChange = old;
}

void TcxCustomEdit::LockChangeEvents(bool ALock, bool AInvokeChangedOnUnlock)
{
    if (ALock) {
        // The pending flags are reset only when the first lock is taken, so changes made under
        // nested locks accumulate.
        if (FChangeEventsLock == 0) FPendingChange = FPendingEditValueChanged = false;
        ++FChangeEventsLock;
        return;
    }
    // An unlock without a matching lock is ignored.
    if (FChangeEventsLock <= 0) return;
    // Events fire only when the last lock is released and the caller asks for them, each at most
    // once, with OnChange first. For example, lock, lock, DoChange, unlock(true) leaves a count of
    // 1 and fires nothing, and a second unlock(true) fires OnChange once.
    if (--FChangeEventsLock > 0 || !AInvokeChangedOnUnlock) return;
    if (ComponentState().Contains(csLoading) || IsContainerDestroying()) return;
    if (FPendingChange && FProperties && ActiveProperties()->OnChange) ActiveProperties()->OnChange(this);
    if (FPendingEditValueChanged && FProperties && ActiveProperties()->OnEditValueChanged)
        ActiveProperties()->OnEditValueChanged(this);
}

void TcxCustomEdit::DoChange()
{
    if (ComponentState().Contains(csLoading) || IsContainerDestroying() || !ActiveProperties()) return;
    if (ActiveProperties()->OnChange) {
        // Under a lock, the change is only recorded, to fire on unlock.
        if (FChangeEventsLock > 0) FPendingChange = true;
        else if (FIsInplace) {
            // During an in-place edit's OnChange, the handler sees the edit as modified since
            // entry, and the real flags are restored afterwards, even if the handler throws.
            PushModifiedState();
            FModified = FModifiedAfterEnter = true;
            try {
                ActiveProperties()->OnChange(this);
            } catch (...) {
                PopModifiedState();
                throw;
            }
            PopModifiedState();
        } else {
            ActiveProperties()->OnChange(this);
        }
    }
    // When edit values cannot be compared, InternalSetEditValue cannot detect a change, so each
    // change is also reported as an edit value change unless the properties suppress it.
    if (!ActiveProperties()->SuppressChangeOnEditValue() && !ActiveProperties()->CanCompareEditValue()) DoEditValueChanged();
}

void TcxCustomEdit::DoEditValueChanged()
{
    if (ComponentState().Contains(csLoading) || IsContainerDestroying() || !ActiveProperties()) return;
    if (!ActiveProperties()->OnEditValueChanged) return;
    if (FChangeEventsLock > 0) FPendingEditValueChanged = true;
    else ActiveProperties()->OnEditValueChanged(this);
}

void TcxCustomEdit::ChangeHandler(TObject*)
{
    // A change made while the edit has no focus is not counted as a user modification after entry.
    if (Focused()) SetModifiedAfterEnter(true);
    DoChange();
}

// ---- value -------------------------------------------------------------------------------------------

void TcxCustomEdit::SetEditValue(const Variant& Value)
{
    // Writes are ignored while DoEditing runs, so an OnEditing handler or the binding's
    // SetEditMode cannot set the value in the middle of the permission check.
    if (FEditValueChangingLock > 0) return;
    // A user change first needs permission from DoEditing; a programmatic one does not.
    if (FUserChange && !DoEditing()) return;
    InternalSetEditValue(Value, true);
}

void TcxCustomEdit::ChangeEditValue(const Variant& Value) { SetEditValue(Value); }

void TcxCustomEdit::InternalSetEditValue(const Variant& Value, bool)
{
    // The permission check is repeated because this method can be called without going through
    // SetEditValue.
    if (FUserChange && !DoEditing()) return;
    // A change is detected only when the properties can compare values and the exact comparison
    // differs. The value is stored and shown even when it is the same.
    bool changed = FProperties && ActiveProperties()->CanCompareEditValue() && !cxEdit::VarEqualsExact(FEditValue, Value);
    FEditValue = Value;
    SynchronizeDisplayValue();
    // A user change marks the edit as modified after entry and invalidates validation, while a
    // programmatic set clears both modified flags.
    if (FUserChange) SetModifiedAfterEnter(true);
    else SetModified(false);
    if (changed) {
        DoEditValueChanged();
        // OnEditValueChanged fires first. DoChange does not fire it a second time, because
        // comparing was possible here.
        if (!ActiveProperties()->SuppressChangeOnEditValue()) DoChange();
    }
}

void TcxCustomEdit::SetDisplayValue(const Variant& Value)
{
    // Showing a new display value leaves both modified flags as they were.
    PushModifiedState();
    try {
        InternalSetDisplayValue(Value);
    } catch (...) {
        PopModifiedState();
        throw;
    }
    PopModifiedState();
}

void TcxCustomEdit::Reset()
{
    // Only a value changed since entry can be reset, and only when the properties allow it.
    if (!FModifiedAfterEnter || !ActiveProperties() || !ActiveProperties()->CanResetEditValue()) return;
    // Events are locked so the whole reset raises at most one OnChange and one OnEditValueChanged
    // at the end.
    LockChangeEvents(true);
    try {
        // Back to the value on entry, which still differs from the source's.
        FModifiedAfterEnter = false;
        {
            // The edit undoes the user's change itself.
            TFlagScope notUser(FUserChange, false);
            // Since this write is not a user change, it clears both flags, and the next lines set
            // Modified again while the after-enter flag stays false.
            ChangeEditValue(FPrevEditValue);
        }
        SynchronizeDisplayValue();
        SetModified(true);
        SelectAll();
        if (ActiveProperties()->ImmediatePost() && CanPostEditValue()) PostEditValue(false);
    } catch (...) {
        LockChangeEvents(false, true);
        throw;
    }
    LockChangeEvents(false, true);
}

bool TcxCustomEdit::CanModify()
{
    if (!ActiveProperties()) return true;
    // For an in-place edit the properties decide alone. For a stand-alone edit, a stored ReadOnly
    // wins, then the provider can refuse, then the binding decides; with no binding, editing is
    // allowed.
    if (FIsInplace) return ActiveProperties()->CanModify();
    if (ActiveProperties()->IsReadOnlyStored()) return !ActiveProperties()->ReadOnly();
    if (ActiveProperties()->DefaultValuesProvider() && !ActiveProperties()->DefaultValuesProvider()->CanModify())
        return false;
    return !FDataBinding || FDataBinding->CanModify();
}

bool TcxCustomEdit::DoEditing()
{
    if (!IsEditingAllowed()) return false;
    // Once the edit is modified after entry, permission is not asked again in that session.
    if (FModifiedAfterEnter) return true;
    // The counter makes SetEditValue ignore writes until the checks finish, and it is decremented
    // again even if a check throws.
    ++FEditValueChangingLock;
    bool result;
    try {
        result = CanModify();
        // An OnEditing handler can refuse by setting result to false.
        if (result && OnEditing) OnEditing(this, result);
        // The source agrees to be edited.
        if (result && !FIsInplace && FDataBinding) result = FDataBinding->SetEditMode();
    } catch (...) {
        --FEditValueChangingLock;
        throw;
    }
    --FEditValueChangingLock;
    return result;
}

// ---- validation and posting -----------------------------------------------------------------------------

bool TcxCustomEdit::ValidateEdit(bool ARaiseExceptionOnError)
{
    // Nothing is checked unless the value changed since entry and has not been validated since
    // that change.
    if (!FModifiedAfterEnter || FValidated) return true;
    Variant display(GetDisplayText());
    bool error = false;
    std::string errorText;
    if (ActiveProperties() && ActiveProperties()->CanValidate())
        ActiveProperties()->ValidateDisplayValue(display, errorText, error, this);
    if (error) {
        auto restore = [&] {
            // On an error, the edit shows the validator's display value when it differs from the
            // current text.
            if (VarToStr(display) != GetDisplayText()) {
                SetInnerDisplayValue(display);
                if (Visible()) SelectAll();
                RefreshDisplay();
            }
        };
        // HandleValidationError raises only when there is error text, and the display is restored
        // on both paths. With no text, or when raising is off, the result is false.
        if (ARaiseExceptionOnError) {
            try {
                HandleValidationError(errorText);
            } catch (...) {
                restore();
                throw;
            }
        }
        restore();
        return false;
    }
    // When a user change is refused, the value is neither committed nor marked as validated, yet
    // true is returned.
    if (FUserChange && !DoEditing()) return true;
    // The value is committed through SetDisplayValue, which keeps the modified flags.
    SetDisplayValue(display);
    // A stand-alone edit that has lost the focus ends its editing session here.
    if (!FIsInplace && !Focused()) FModifiedAfterEnter = false;
    // The edit stays validated until the next change after entry.
    FValidated = true;
    return true;
}

void TcxCustomEdit::HandleValidationError(const std::string& AErrorText)
{
    // The focus comes back under FFocusingByError, so DoEnter, FocusChanged and HandleExit skip
    // their entry and exit work.
    if (!Focused() && Visible() && CanFocus()) {
        // The focus comes back without the edit being entered again: the
        // value on entry and the modified state stay as they are.
        TFlagScope focusing(FFocusingByError, true);
        if (InnerControl() && InnerControl()->CanFocus()) InnerControl()->SetFocus();
        else SetFocus();
    }
    if (Visible()) SelectAll();
    if (ActiveProperties() && ActiveProperties()->BeepOnError()) MessageBeep(0);
    // With empty text, the edit is refocused, selected and may beep, but nothing is raised.
    if (!AErrorText.empty()) throw Exception(AErrorText);
}

void TcxCustomEdit::PostEditValue(bool AValidate)
{
    if (AValidate) {
        bool old = FUserChange;
        // Validation runs as a non-user change, so it commits without asking DoEditing.
        FUserChange = false;
        bool ok;
        try {
            ok = ValidateEdit(true);
        } catch (...) {
            FUserChange = old;
            throw;
        }
        FUserChange = old;
        // A value that fails validation is not posted.
        if (!ok) return;
    }
    try {
        if (OnPostEditValue) OnPostEditValue(this);
        // An in-place edit leaves the value to the OnPostEditValue handler and only clears its
        // flags, while a stand-alone edit writes its value to the binding.
        if (FIsInplace) SetModified(false);
        else if (FDataBinding) FDataBinding->SetStoredValue(GetEditValue());
    } catch (const Exception&) {
        // Only Exception and its subclasses are caught here; any other exception propagates
        // unchanged.
        if (FIsInplace) return;   // the host tries again on hide
        HandleValidationError(std::string());
        throw;
    }
}

// ---- keys ------------------------------------------------------------------------------------------------

void TcxCustomEdit::DoAfterKeyDown(WORD& Key, TShiftState Shift)
{
    // The handler can set Key to 0 to take the key.
    if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
}

void TcxCustomEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    // The flag is cleared on each key press, so only the Esc key down that performed a reset can
    // swallow its following character.
    FEscHandled = false;
    // The click key bypasses the container's key handling and goes straight to DoEditKeyDown.
    if (!IsClickKey(Key, Shift)) TcxContainer::KeyDown(Key, Shift);
    if (Key != 0) DoEditKeyDown(Key, Shift);
}

void TcxCustomEdit::KeyPress(char& Key)
{
    // The Esc character that follows a reset is eaten, so Esc is not acted on twice.
    if (Key == char(VK_ESCAPE) && FEscHandled) {
        FEscHandled = false;
        Key = 0;
        return;
    }
    TcxContainer::KeyPress(Key);
    if (Key != 0) DoEditKeyPress(Key);
}

bool TcxCustomEdit::IsClickKey(WORD Key, TShiftState Shift)
{
    // The click key counts only when the edit shows at least one button.
    return ActiveProperties() && EditViewInfo()->ButtonCount() > 0 && ShortCut(Key, Shift) == ActiveProperties()->ClickKey();
}

void TcxCustomEdit::DoEditKeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == 0 || !ActiveProperties()) return;
    TShortCut s = ShortCut(Key, Shift);
    // A ClearKey of 0 means no key clears the edit.
    if (ActiveProperties()->ClearKey() != 0 && s == ActiveProperties()->ClearKey()) {
        // Clearing counts as a user change: it needs permission, and it marks the edit as
        // modified.
        UserChange([&] { ChangeEditValue(Null()); });
        // The cleared value is treated as already validated, so it is not checked when the edit is
        // left.
        FValidated = true;
        Key = 0;
        return;
    }
    // The call is qualified, so this class's IsClickKey runs even when a subclass overrides it.
    if (TcxCustomEdit::IsClickKey(Key, Shift)) {
        // The click key clicks the default button.
        TcxCustomEditViewInfo* vi = EditViewInfo();
        // Only the first default button is clicked. If there is none, the key is still consumed.
        for (int k = 0; k < vi->ButtonCount(); ++k)
            if (vi->Button(k)->Default) {
                DoButtonClick(vi->Button(k)->ButtonIndex);
                break;
            }
        Key = 0;
        return;
    }
    switch (Key) {
    case VK_TAB:
        // Tab with Alt or Ctrl is left alone, as is Tab when the properties handle it themselves.
        if (Focused() && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && !ActiveProperties()->HandlesTabKey()) {
            // An in-place host may take Tab (a grid moves to the next cell).
            DoAfterKeyDown(Key, Shift);
            if (Key == 0) return;
            Key = 0;
            // An open popup keeps a stand-alone edit's Tab.
            if (FIsInplace || !HasPopupWindow()) FocusNextControl(!Shift.Contains(ssShift));
        }
        return;
    case VK_RETURN:
        if (ActiveProperties()->ValidateOnEnter()) {
            Key = 0;
            LockChangeEvents(true);
            try {
                // Enter is consumed, events are locked so they fire once, and the value is posted
                // only if validation passes and the value is still modified after entry.
                if (ValidateEdit(true) && FModifiedAfterEnter) PostEditValue(false);
            } catch (...) {
                LockChangeEvents(false, true);
                throw;
            }
            LockChangeEvents(false, true);
        }
        return;
    case VK_ESCAPE:
        // Esc acts only on a value changed since entry; otherwise the key passes on.
        if (FModifiedAfterEnter) {
            Reset();
            FEscHandled = true;
            Key = 0;
        }
        return;
    default:
        // Keys 33 to 40 are the Windows virtual keys for Page Up, Page Down, End, Home and the
        // four arrows. The host gets them when the edit does not want navigation keys.
        if (!WantNavigationKeys() && Key >= 33 && Key <= 40) {
            DoAfterKeyDown(Key, Shift);
        }
    }
}

bool TcxCustomEdit::CanProcessMouseWheel(TShiftState Shift)
{
    // A stand-alone edit always takes the wheel, and an in-place edit takes it only when
    // InplaceWheel is on or Ctrl is held.
    return !FIsInplace || ActiveProperties()->InplaceWheel() || Shift.Contains(ssCtrl);
}

void TcxCustomEdit::DoEnter()
{
    if (IsContainerDestroying()) return;
    // When the focus returns after a validation error, the entry work is skipped, so
    // FPrevEditValue and the flags stay as they were.
    if (!FFocusingByError) {
        // The display refresh on entry must not change the modified flags, so they are saved and
        // restored around it.
        PushModifiedState();
        try {
            TcxContainer::DoEnter();
            // The value shows in its editing form, and Esc goes back to it.
            if (NeedsDisplayResetOnExit() && FDataBinding) FDataBinding->UpdateDisplayValue();
            FPrevEditValue = GetEditValue();
            if (NeedsDisplayResetOnExit()) SynchronizeDisplayValue();
        } catch (...) {
            PopModifiedState();
            throw;
        }
        PopModifiedState();
        // Entering the edit starts a new editing session.
        FModifiedAfterEnter = false;
    }
    ShortRefreshContainer(false);
}

void TcxCustomEdit::FocusChanged()
{
    if (IsContainerDestroying() || FFocusingByError) return;
    // Entering (the inner edit taking the focus counts): Esc goes back to this value.
    bool focused = Focused();
    // FFocusedAndActive holds the previous focus state, so the value is recorded only when the
    // focus is gained.
    if (focused && !FFocusedAndActive) FPrevEditValue = FEditValue;
    bool changed = focused != FFocusedAndActive;
    FFocusedAndActive = focused;
    TcxContainer::FocusChanged();
    // What follows runs only when the focus has just been lost.
    if (!changed || focused) return;
    // A modal form closing with a result takes the value as it stands: it is
    // validated, quietly, as the form is gone and cannot keep the focus here.
    TCustomForm* form = GetParentForm(this);
    // For example, a hidden modal form whose ModalResult is mrOk leads to a validation without
    // raising; mrCancel or 0 does not.
    if (form && form->FormState().Contains(fsModal) && !form->Visible() && form->ModalResult() != 0 &&
        form->ModalResult() != mrCancel)
        ValidateEdit(false);
}

void TcxCustomEdit::DoExit()
{
    // Validation and posting on exit run as non-user changes, so DoEditing is not asked.
    TFlagScope notUser(FUserChange, false);
    HandleExit(true);
}

void TcxCustomEdit::HandleExit(bool ACallDoExit)
{
    // An exit caused by a validation error, or one during destruction, is ignored.
    if (IsContainerDestroying() || FFocusingByError) return;
    PushModifiedState();
    try {
        if (FModifiedAfterEnter) {
            LockChangeEvents(true);
            try {
                // An invalid value raises here and the focus stays in the edit.
                if (ValidateEdit(true) && !FIsInplace && CanPostEditValue()) PostEditValue(false);
            } catch (...) {
                LockChangeEvents(false, true);
                // If validation throws, the focus has already been returned, and the exception
                // skips the base DoExit, so the after-enter flag stays set.
                throw;
            }
            LockChangeEvents(false, true);
        }
        if (NeedsDisplayResetOnExit() && FDataBinding) FDataBinding->UpdateDisplayValue();
        RefreshDisplay();
        ShortRefreshContainer(false);
    } catch (...) {
        PopModifiedState();
        throw;
    }
    PopModifiedState();
    if (ACallDoExit) TcxContainer::DoExit();
    // The session is cleared only after the base DoExit has run.
    FModifiedAfterEnter = false;
}

bool TcxCustomEdit::CanPostEditValue()
{
    // Posting needs a binding that reports a modification since entry, and it never happens at
    // design time.
    return FDataBinding && FDataBinding->IsModified() && !IsDesigning();
}

// ---- in-place editing -----------------------------------------------------------------------------------

TcxCustomEdit* TcxCustomEdit::CreateInplace(TClass AEditClass)
{
    // The class is checked before any object is made; the dynamic_cast below still guards the
    // result.
    if (!AEditClass || !AEditClass->InheritsFrom(TcxCustomEdit::StaticClass()))
        throw EConvertError("无效的编辑器类");
    bool old = GCreatingInplace;
    // GCreatingInplace is thread local and is restored even if construction throws, so only this
    // construction sees the flag.
    GCreatingInplace = true;
    TObject* o;
    try {
        o = AEditClass->Create(nullptr);
    } catch (...) {
        GCreatingInplace = old;
        throw;
    }
    GCreatingInplace = old;
    // The caller owns the returned edit, which is made without an owner.
    auto* e = dynamic_cast<TcxCustomEdit*>(o);
    if (!e) {
        delete o;
        throw EConvertError("无效的编辑器类");
    }
    return e;
}

void TcxCustomEdit::Activate(std::unique_ptr<TcxCustomEditData>& AEditData)
{
    // When the caller passes no edit data, it is made here and handed back through the reference.
    if (!AEditData && GetEditDataClass()) {
        TObject* o = GetEditDataClass()->Create(nullptr);
        AEditData.reset(dynamic_cast<TcxCustomEditData*>(o));
        if (!AEditData) delete o;
    }
    // Only a raw pointer is kept, so the caller must keep AEditData alive while the edit is
    // active.
    FEditData = AEditData.get();
    if (FEditData) {
        FEditData->Edit = this;
        // Data marked as cleared is reset once and then unmarked.
        if (FEditData->Cleared) {
            ResetEditData(FEditData);
            FEditData->Cleared = false;
        }
    }
    SetVisible(true);
    if (HandleAllocated() && CanFocus()) {
        SetFocus();
        if (ActiveProperties() && ActiveProperties()->AutoSelect()) SelectAll();
    }
    SynchronizeDisplayValue();
    // The flags are cleared last, so showing the value on activation does not count as a
    // modification.
    SetModified(false);
}

void TcxCustomEdit::ActivateByKey(char32_t AKey, std::unique_ptr<TcxCustomEditData>& AEditData)
{
    Activate(AEditData);
    // The key that started the editing types into the edit.
    if (CanSendActivationKey(AKey)) ActivationTarget()->Perform(WM_CHAR, WPARAM(AKey), 0);
}

void TcxCustomEdit::ActivateByMouse(TShiftState AShift, int X, int Y, std::unique_ptr<TcxCustomEditData>& AEditData)
{
    Activate(AEditData);
    TWinControl* target = ActivationTarget();
    // X and Y are in the parent's coordinates. Subtracting the position gives the edit's client
    // coordinates, which are mapped through the screen when the target is an inner control.
    TPoint p{X - Left(), Y - Top()};
    if (target != this) p = target->ScreenToClient(ClientToScreen(p));
    // The low word holds x and the high word holds y, each truncated to 16 bits. For example,
    // (15,7) gives 0x0007000F.
    LPARAM pos = LPARAM((uint32_t(uint16_t(p.Y)) << 16) | uint16_t(p.X));
    WPARAM keys = cxEdit::ShiftStateToMouseKeys(AShift);
    // A held left button is replayed as a press; otherwise a release is sent.
    if (AShift.Contains(ssLeft)) {
        target->Perform(WM_LBUTTONDOWN, keys, pos);
        // The host's press is over already: no capture stays behind.
        if (GetCapture() && GetKeyState(VK_LBUTTON) >= 0) ReleaseCapture();
    } else {
        target->Perform(WM_LBUTTONUP, keys, pos);
    }
    // The timer is made once and switches itself off at its first tick, so it runs for one
    // double-click interval after each mouse activation.
    if (!FActivateTimer) {
        FActivateTimer = std::make_unique<TTimer>(nullptr);
        FActivateTimer->OnTimer = [this](TObject*) { FActivateTimer->SetEnabled(false); };
    }
    FActivateTimer->SetEnabled(false);
    FActivateTimer->SetInterval(GetDoubleClickTime());
    FActivateTimer->SetEnabled(true);
}

bool TcxCustomEdit::TakeActivationClick()
{
    // This returns true at most once per mouse activation, and only within the double-click time.
    if (!FActivateTimer || !FActivateTimer->Enabled()) return false;
    FActivateTimer->SetEnabled(false);
    return true;
}

bool TcxCustomEdit::Deactivate()
{
    // An invalid value raises here. A valid one is shown again and marked as validated.
    bool valid = ValidateEdit(true);
    if (valid) {
        SynchronizeDisplayValue();
        FValidated = true;
    }
    return valid;
}

// ---- repository items ----------------------------------------------------------------------------------------

TcxCustomEditProperties* TcxCustomEdit::ActiveProperties() const
{
    // The repository item's properties are active except while the component is being read or
    // written, so streaming uses the edit's own properties. The result is null before
    // InitializeEdit.
    if (FRepositoryItem && !ComponentState().Contains(csReading) && !ComponentState().Contains(csWriting))
        return FRepositoryItem->Properties();
    return FProperties.get();
}

bool TcxCustomEdit::CanUseRepositoryItem(TcxEditRepositoryItem* AItem)
{
    // AItem must not be null. An item without properties is refused, as are properties not derived
    // from this edit's properties class.
    return AItem->Properties() && AItem->Properties()->ClassType()->InheritsFrom(GetPropertiesClass());
}

void TcxCustomEdit::AfterItemDetached()
{
    // FProperties must exist. The edit's own properties take over their callback again.
    FProperties->OnPropertiesChanged = [this](TObject* s) { PropertiesChanged(s); };
    AfterRepositoryItemChange();
    PropertiesChanged(FProperties.get());
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* Value)
{
    if (Value == FRepositoryItem) return;
    // An unusable item raises before anything changes.
    if (Value && !CanUseRepositoryItem(Value))
        throw Exception(cxClasses::GetResourceString(&cxSEditInvalidRepositoryItem));
    BeforeRepositoryItemChange();
    // The listener is made on first use and then reused for every item.
    if (!FRepositoryItemListener) FRepositoryItemListener = std::make_unique<TRepositoryItemListener>(this);
    if (FRepositoryItem) FRepositoryItem->RemoveListener(FRepositoryItemListener.get());
    FRepositoryItem = Value;
    if (FRepositoryItem) {
        FRepositoryItem->AddListener(FRepositoryItemListener.get());
        // While an item is attached, changes to the edit's own properties no longer refresh the
        // edit.
        FProperties->OnPropertiesChanged = nullptr;
        AfterRepositoryItemChange();
        PropertiesChanged(FRepositoryItem->Properties());
    } else {
        AfterItemDetached();
    }
}

// ---- buttons -----------------------------------------------------------------------------------------------

bool TcxCustomEdit::RefreshContainer(const TPoint& P, int AButton, TShiftState AShift, bool AIsMouseEvent)
{
    if (IsContainerDestroying()) return false;
    TcxCustomEditViewInfo* vi = EditViewInfo();
    int prevPressed = vi ? vi->PressedButtonIndex : -1, prevHot = vi ? vi->HotButtonIndex : -1;
    // The mouse state is held in fields only for the duration of the base refresh, which reaches
    // CalculateViewInfo. The fields are cleared afterwards, even on an exception.
    FMouseButton = AButton;
    FMouseShift = AShift;
    FMouseEvent = AIsMouseEvent;
    bool result;
    try {
        result = TcxContainer::RefreshContainer(P, AButton, AShift, AIsMouseEvent);
    } catch (...) {
        FMouseButton = 0;
        FMouseShift = TShiftState();
        FMouseEvent = false;
        throw;
    }
    FMouseButton = 0;
    FMouseShift = TShiftState();
    FMouseEvent = false;
    // Button state transitions are processed only for mouse events.
    if (AIsMouseEvent) ProcessButtonStateChanges(prevPressed, prevHot);
    return result;
}

void TcxCustomEdit::ProcessButtonStateChanges(int APrevPressed, int APrevHot)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi || (vi->PressedButtonIndex == APrevPressed && vi->HotButtonIndex == APrevHot)) return;
    int pressed = vi->PressedButtonIndex, hot = vi->HotButtonIndex;
    // The indexes are positions in the view info. This maps a position to its ButtonIndex, or to
    // -1 when it is out of range.
    auto buttonIndex = [vi](int k) { return k >= 0 && k < vi->ButtonCount() ? vi->Button(k)->ButtonIndex : -1; };
    // For example, a previous press at position 1, a current press of -1 and a hot position of 1
    // give DoButtonUp and then DoButtonClick for button 1.
    if (APrevPressed >= 0 && pressed != APrevPressed) {
        FCaptureButtonIndex = -1;
        DoButtonUp(buttonIndex(APrevPressed));
        // Released over itself: a click.
        if (hot == APrevPressed) DoButtonClick(buttonIndex(APrevPressed));
    }
    // A new press counts only when no button was pressed before, so moving straight from one
    // pressed button to another raises only the up event.
    if (pressed >= 0 && APrevPressed < 0) {
        FCaptureButtonIndex = pressed;
        DoButtonDown(buttonIndex(pressed));
    }
}

void TcxCustomEdit::DoButtonClick(int AButtonIndex)
{
    if (ActiveProperties() && ActiveProperties()->OnButtonClick) ActiveProperties()->OnButtonClick(this, AButtonIndex);
}
