// The field data link of the data-aware controls.
#include "DBCtrlsEh.h"

#include "Controls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Windows.h"
#include "TextUtils.h"

#include <climits>
#include <cmath>

QZ_CLASS_IMPL(TFieldDataLinkEh, TDataLink)
QZ_CLASS_IMPL(TCustomDBCheckBoxEh, TCustomCheckBox)
QZ_CLASS_IMPL(TDBCheckBoxEh, TCustomDBCheckBoxEh)
QZ_CLASS_IMPL(TCustomDBEditEh, TCustomMaskEdit)
QZ_CLASS_IMPL(TDBEditEh, TCustomDBEditEh)
QZ_CLASS_IMPL(TCustomDBComboBoxEh, TCustomDBEditEh)
QZ_CLASS_IMPL(TDBComboBoxEh, TCustomDBComboBoxEh)
QZ_CLASS_IMPL(TDropDownBoxEh, TPersistent)
QZ_CLASS_IMPL(TEditImageEh, TPersistent)

TFieldDataLinkEh::TFieldDataLinkEh() : FIndependentValue(Null()) { SetVisualControl(true); }

TFieldDataLinkEh::~TFieldDataLinkEh() = default;

// Matches by pointer identity against the bound fields, not by name.
bool TFieldDataLinkEh::HasField(const TField* field) const
{
    for (TField* f : FFields)
        if (f == field) return true;
    return false;
}

// An independent link counts as active without any data set. A bound link also needs at least one
// bound field.
bool TFieldDataLinkEh::Active() const { return FIndependent || (TDataLink::Active() && !FFields.empty()); }

bool TFieldDataLinkEh::CanModify() const
{
    if (FIndependent) return true;
    TField* f = Field();
    return f && f->CanModify();
}

// In independent mode the link keeps its own editing flag. The first call on a writable link sets
// it, clears FModified and fires OnEditingChange, and later calls change nothing. In bound mode
// the base starts editing, and only EditingChanged sets FEditing. The result is FEditing
// afterwards.
bool TFieldDataLinkEh::Edit()
{
    if (FIndependent) {
        if (!FEditing && !ReadOnly()) {
            FEditing = true;
            FModified = false;
            if (OnEditingChange) OnEditingChange(this);
        }
    } else if (CanModify()) {
        TDataLink::Edit();
    }
    return FEditing;
}

// RecordChanged(nullptr) passes its field filter, so DoDataChange fires every time. The control
// reloads the stored value and loses any unposted change.
void TFieldDataLinkEh::Reset() { RecordChanged(nullptr); }

// The handler runs before FModified is cleared, so a reload that marks the control changed is not
// counted as a user edit.
void TFieldDataLinkEh::DoDataChange()
{
    if (OnDataChange) OnDataChange(this);
    FModified = false;
}

// Independence depends on having no data source, so it is rechecked after every real switch.
void TFieldDataLinkEh::SetDataSource(TDataSource* v)
{
    if (v == DataSource()) return;
    TDataLink::SetDataSource(v);
    UpdateIndependence();
}

void TFieldDataLinkEh::SetFieldName(const std::string& v)
{
    if (v == FFieldName) return;
    FFieldName = v;
    RebindFields();
    UpdateIndependence();
}

// The link is independent exactly when it has neither a data source nor a field name. On each
// switch the independent value starts again at Null and the fields are bound afresh.
void TFieldDataLinkEh::UpdateIndependence()
{
    bool independent = !DataSource() && FFieldName.empty();
    if (independent == FIndependent) return;
    FIndependent = independent;
    FIndependentValue = Null();
    RebindFields();
    if (independent) DoDataChange();
}

namespace {
// A control's field by its name; a name the data set lacks is the grid's
// database error, naming the control.
TField* ControlField(TDataSet* ds, TComponent* control, const std::string& name)
{
    TField* f = ds ? ds->FindField(name) : nullptr;
    if (!f) DatabaseErrorFmt(ToolCtrlsEh::SFieldNotFound, {name}, control);
    return f;
}
}  // namespace

// The new list is built aside and swapped in at the end. If a lookup throws, FFields keeps its old
// contents.
void TFieldDataLinkEh::RebindFields()
{
    std::vector<TField*> list;
    TDataSet* ds = TDataLink::Active() ? DataSet() : nullptr;
    if (ds && !FFieldName.empty()) {
        // With a field list and a control, the name is split on ';' and each piece is trimmed.
        // Empty pieces are skipped, so "A; ;B" binds A and B. Without a control, the data set
        // parses the list itself.
        if (FAllowFieldList) {
            if (FControl) {
                size_t start = 0;
                for (;;) {
                    size_t end = FFieldName.find(';', start);
                    std::string name = Trim(FFieldName.substr(start, end == std::string::npos ? end : end - start));
                    if (!name.empty()) list.push_back(ControlField(ds, FControl, name));
                    if (end == std::string::npos) break;
                    start = end + 1;
                }
            } else {
                ds->GetFieldList(list, FFieldName);
            }
        } else if (FControl) {
            list.push_back(ControlField(ds, FControl, FFieldName));
        } else {
            list.push_back(ds->FieldByName(FFieldName));
        }
    }
    FFields.swap(list);
    // The editing state and the shown value are worked out again for the new fields.
    EditingChanged();
    DoDataChange();
}

// Without a field in bound mode nothing happens. In independent mode the text is kept as a string
// variant and the control is told to reload.
void TFieldDataLinkEh::SetFieldText(const std::string& text)
{
    if (FIndependent) {
        FIndependentValue = Variant(text);
        DoDataChange();
        return;
    }
    TField* f = Field();
    if (!f) return;
    // A memo takes the text as it is; other fields parse it by their type.
    if (f->DataType() == ftMemo) f->SetAsString(text);
    else f->SetText(text);
}

void TFieldDataLinkEh::SetFieldValue(const Variant& value)
{
    if (FIndependent) {
        FIndependentValue = value;
        DoDataChange();
        return;
    }
    // With several fields, Null clears every one of them. Any other value is read as a
    // one-dimensional array indexed from its low bound: with bounds 1..2, field 0 takes element 1
    // and field 1 takes element 2.
    if (FFields.size() > 1) {
        if (VarIsNull(value)) {
            for (TField* f : FFields) f->Clear();
            return;
        }
        int low = VarArrayLowBound(value, 1);
        for (size_t i = 0; i < FFields.size(); ++i) FFields[i]->SetValue(VarArrayGet(value, {low + int(i)}));
        return;
    }
    if (TField* f = Field()) f->SetValue(value);
}

// The fields are bound before OnActiveChange runs, so its handler sees the current fields.
void TFieldDataLinkEh::ActiveChanged()
{
    RebindFields();
    if (OnActiveChange) OnActiveChange(this);
}

// An independent link sets FEditing only in Edit and UpdateData, so data-set editing changes are
// ignored. In bound mode editing needs both data-set editing and a modifiable field, and the
// handler fires only when the flag flips.
void TFieldDataLinkEh::EditingChanged()
{
    if (FIndependent) return;
    bool editing = TDataLink::Editing() && CanModify();
    if (editing == FEditing) return;
    FEditing = editing;
    FModified = false;
    if (OnEditingChange) OnEditingChange(this);
}

// A null field means the whole record changed. A named field matters only when it is one of the
// bound ones.
void TFieldDataLinkEh::RecordChanged(TField* field)
{
    if (field && !HasField(field)) return;
    DoDataChange();
}

void TFieldDataLinkEh::LayoutChanged() { RebindFields(); }

// The caller's pointer is cleared only when focus really moves to this control.
void TFieldDataLinkEh::FocusControl(TField*& field)
{
    if (!field || !HasField(field)) return;
    auto* c = DynamicCast<TWinControl>(FControl);
    if (c && c->CanFocus()) {
        field = nullptr;
        c->SetFocus();
    }
}

// An independent link calls the handler only when modified, but it ends editing either way. A
// bound link does nothing unless modified and needs a field before the handler runs.
void TFieldDataLinkEh::UpdateData()
{
    if (FIndependent) {
        if (FModified && OnUpdateData) OnUpdateData(this);
        FEditing = false;
    } else {
        if (!FModified) return;
        if (Field() && OnUpdateData) OnUpdateData(this);
    }
    FModified = false;
}

void TFieldDataLinkEh::DataEvent(TDataEvent event, intptr_t info)
{
    TDataLink::DataEvent(event, info);
    // Only a disabled-state change is handled here. A nonzero info rebinds; zero drops the field
    // pointers.
    if (event != deDisabledStateChange) return;
    // Fields may be made anew while the controls are off: bind afresh.
    if (info) RebindFields();
    else FFields.clear();
}

// ---- the check box -----------------------------------------------------------------------------

namespace {
// Runs a control's OnUpdateData with its in-update flag set during the call;
// true when the handler did the writing.
bool UpdateDataHandled(const TUpdateDataEventEh& handler, TObject* sender, bool& inUpdate)
{
    // The flag is reset even when the handler throws. Callers check it to avoid committing again
    // when the handler itself sets the control's state or text. Without a handler the result is
    // false.
    bool handled = false;
    if (!handler) return false;
    inUpdate = true;
    try {
        handler(sender, handled);
    } catch (...) {
        inUpdate = false;
        throw;
    }
    inUpdate = false;
    return handled;
}

// Whether text is one of the ';'-separated entries, ignoring case.
bool InValueList(const std::string& list, const std::string& text)
{
    // Each ';'-separated entry is compared with AnsiSameText, so "Y;Yes" matches "yes". An empty
    // list, or an empty entry, matches only an empty text.
    size_t start = 0;
    for (;;) {
        size_t end = list.find(';', start);
        if (AnsiSameText(list.substr(start, end == std::string::npos ? end : end - start), text)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// Returns the text up to the first ';', or the whole list when there is none: "Y;Yes" gives "Y".
std::string FirstEntry(const std::string& list) { return list.substr(0, list.find(';')); }
} // namespace

TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* owner)
    : TCustomCheckBox(owner), FDataLink(std::make_unique<TFieldDataLinkEh>())
{
    // Sets the default size of 97 by 17.
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TFieldDataLinkEh*) { Reload(); };
    FDataLink->OnUpdateData = [this](TFieldDataLinkEh*) { CommitState(); };
    // When the link is independent, this stores a Boolean false, so FieldState reports unchecked
    // rather than grayed.
    FDataLink->SetFieldValue(false);
}

TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh()
{
    // The handlers capture this. Clearing them stops the link, which lives on until the members
    // are destroyed, from calling back into a dead box.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
}

void TCustomDBCheckBoxEh::Notification(TComponent* component, TOperation operation)
{
    TCustomCheckBox::Notification(component, operation);
    // Arrives because SetDataSource asked for free notification. It lets the link drop a data
    // source that is going away.
    if (operation == opRemove && FDataLink && component == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* v)
{
    FDataLink->SetDataSource(v);
    if (v) v->FreeNotification(this);
}

void TCustomDBCheckBoxEh::SetValueChecked(const std::string& v)
{
    FValueCheck = v;
    // The state is worked out again against the new value list.
    Reload();
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const std::string& v)
{
    FValueUncheck = v;
    Reload();
}

// For an independent link, only a Boolean variant gives checked or unchecked; Null and strings
// give grayed. With a text field, the checked list is tried first, so a text in both lists counts
// as checked. A text in neither list, such as "maybe" against "Y;Yes" and "N;No", is grayed.
TCheckBoxState TCustomDBCheckBoxEh::FieldState() const
{
    if (FDataLink->Independent()) {
        const Variant& v = FDataLink->IndependentValue();
        if (VarType(v) == varBoolean) return bool(v) ? cbChecked : cbUnchecked;
        return cbGrayed;
    }
    TField* f = FDataLink->Field();
    if (!f) return cbUnchecked;
    if (f->IsNull()) return cbGrayed;
    if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
    std::string text = f->Text();
    if (InValueList(FValueCheck, text)) return cbChecked;
    if (InValueList(FValueUncheck, text)) return cbUnchecked;
    return cbGrayed;
}

void TCustomDBCheckBoxEh::Reload()
{
    // ChangeState sets FModified, which is cleared here, so loading from the field is not a user
    // change.
    ChangeState(FieldState());
    FModified = false;
}

// The state goes through the base setter, which bypasses this class's SetState override and so
// does not write through. The same state leaves FModified untouched.
void TCustomDBCheckBoxEh::ChangeState(TCheckBoxState v)
{
    if (v == State()) return;
    TCustomCheckBox::SetState(v);
    Invalidate();
    FModified = true;
}

// A state set from code is written through at once. Inside OnUpdateData the commit is skipped to
// avoid recursion. If the write fails, the box reloads the field's state before rethrowing, so it
// never shows a value that was not stored.
void TCustomDBCheckBoxEh::SetState(TCheckBoxState v)
{
    if (!FDataLink->Independent()) FDataLink->Edit();
    ChangeState(v);
    if (FInUpdateData) return;
    try {
        CommitState();
    } catch (...) {
        Reload();
        throw;
    }
}

// When the link will not edit, UpdateNative brings the native box back in line. The cycle is:
// unchecked goes to grayed if grayed is allowed, otherwise to checked; checked goes to unchecked;
// grayed goes to checked. The click only marks the link modified and is stored when the link
// updates its data.
void TCustomDBCheckBoxEh::ToggleState()
{
    if (!FDataLink->Edit()) {
        UpdateNative();   // a native click that may not stand
        return;
    }
    switch (State()) {
    case cbUnchecked: ChangeState(AllowGrayed() ? cbGrayed : cbChecked); break;
    case cbChecked: ChangeState(cbUnchecked); break;
    case cbGrayed: ChangeState(cbChecked); break;
    }
    FDataLink->MarkModified();
}

void TCustomDBCheckBoxEh::CommitState()
{
    if (!UpdateDataHandled(OnUpdateData, this, FInUpdateData)) PostToDataLink();
}

// Grayed stores Null or clears the field. A Boolean field takes the Boolean. Other fields take the
// first entry of the matching list, so with "Y;Yes" a checked box writes "Y". The independent
// Boolean or Null is exactly what FieldState reads back.
void TCustomDBCheckBoxEh::PostToDataLink()
{
    TCheckBoxState st = State();
    if (FDataLink->Independent()) {
        FDataLink->SetFieldValue(st == cbGrayed ? Variant(Null()) : Variant(st == cbChecked));
        return;
    }
    TField* f = FDataLink->Field();
    if (!f) return;
    if (st == cbGrayed) f->Clear();
    else if (f->DataType() == ftBoolean) f->SetAsBoolean(st == cbChecked);
    else f->SetText(FirstEntry(st == cbChecked ? FValueCheck : FValueUncheck));
}

void TCustomDBCheckBoxEh::KeyPress(char& key)
{
    // The base handles the key first. Backspace or space starts editing, and Esc (27) resets the
    // link, which reloads the state and drops the change.
    TCustomCheckBox::KeyPress(key);
    if (key == '\b' || key == ' ') FDataLink->Edit();
    else if (key == 27) FDataLink->Reset();
}

void TCustomDBCheckBoxEh::DoExit()
{
    // Pending changes are stored on leaving. On failure the box takes the focus back and the base
    // DoExit does not run.
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    TCustomCheckBox::DoExit();
}

// ---- the edit ----------------------------------------------------------------------------------

namespace {
// Counts UTF-16 units, the units in which the callers below set SelStart and SelLength.
int CharCount(const std::string& utf8) { return int(Utf8ToUtf16(utf8).size()); }

// The first count characters of the text.
std::string CharPrefix(const std::string& utf8, int count)
{
    std::u16string w = Utf8ToUtf16(utf8);
    // A negative count gives an empty string, and a count past the end gives the whole text.
    return Utf16ToUtf8(w.substr(0, size_t(std::max(count, 0))));
}

bool IsStringField(const TField* f) { return f && (f->DataType() == ftString || f->DataType() == ftWideString); }

// A variant as the edit shows it: empty for an array or what does not convert.
std::string VariantText(const Variant& v)
{
    // Only exceptions derived from Exception are swallowed.
    if (VarIsArray(v)) return {};
    try {
        return VarToStr(v);
    } catch (const Exception&) {
        return {};
    }
}
} // namespace

TCustomDBEditEh::TCustomDBEditEh(TComponent* owner)
    : TCustomMaskEdit(owner), FDataLink(std::make_unique<TFieldDataLinkEh>())
{
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TFieldDataLinkEh*) { DataChanged(); };
    // The edit is read-only unless the link edits or OnUpdateData is set, so each editing change
    // recomputes it and repaints the required mark.
    FDataLink->OnEditingChange = [this](TFieldDataLinkEh*) {
        UpdateReadOnlyState();
        if (FHighlightRequired) Invalidate();
    };
    FDataLink->OnUpdateData = [this](TFieldDataLinkEh*) { CommitEdit(); };
    FDataLink->OnActiveChange = [this](TFieldDataLinkEh*) {
        ResetFieldMaxLength();
        UpdateButtonsState();
    };
    FEditButton = std::make_unique<TEditButtonEh>(this);
    FEditButton->OnButtonChanged = [this](TEditButtonEh*) { ButtonsChanged(); };
    FEditButtons = std::make_unique<TEditButtonsEh>(this);
    FEditButtons->OnButtonsChanged = [this](TCollectionItem*) { ButtonsChanged(); };
    FMRUList = std::make_unique<TMRUListEh>(this);
    FEditImage = std::make_unique<TEditImageEh>(this);
    // Sets the initial read-only state and image index before any field is bound.
    UpdateReadOnlyState();
    UpdateImageIndex();
}

TCustomDBEditEh::~TCustomDBEditEh()
{
    // All link and button handlers capture this, so they are cleared before the members are
    // destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnActiveChange = nullptr;
    FEditButton->OnButtonChanged = nullptr;
    FEditButtons->OnButtonsChanged = nullptr;
    FButtons.Clear();
    // Unregisters from the image list so that it does not notify a destroyed edit.
    if (FNotifiedImages) FNotifiedImages->RemoveFreeNotification(this);
    FEditImage.reset();
}

void TCustomDBEditEh::Notification(TComponent* component, TOperation operation)
{
    TCustomEdit::Notification(component, operation);
    if (operation == opRemove && FDataLink && component == FDataLink->DataSource()) SetDataSource(nullptr);
    // FNotifiedImages is cleared before SetImages(nullptr). The layout update then sees no change
    // of list and never calls RemoveFreeNotification on a list that is being freed.
    if (operation == opRemove && FEditImage && component == FNotifiedImages) {
        FNotifiedImages = nullptr;
        FEditImage->SetImages(nullptr);
    }
}

void TCustomDBEditEh::SetDataSource(TDataSource* v)
{
    FDataLink->SetDataSource(v);
    if (v) v->FreeNotification(this);
    // Refreshes the shown text at once for the new source.
    DataChanged();
}

void TCustomDBEditEh::SetDataField(const std::string& v)
{
    // Runs while the old name is still set, because it looks the field up by DataField. A length
    // copied from the old field is cleared so DataChanged can copy the new one.
    ResetFieldMaxLength();
    FDataLink->SetFieldName(v);
}

void TCustomDBEditEh::SetReadOnly(bool v)
{
    FReadOnly = v;
    UpdateReadOnlyState();
}

void TCustomDBEditEh::SetAlignment(TAlignment v)
{
    // FAlignmentAssigned makes the first call apply even when the value equals the current one.
    if (FAlignmentAssigned && v == FAlignment) return;
    FAlignment = v;
    FAlignmentAssigned = true;
    TCustomEdit::SetAlignment(v);
}

// An assigned mask stops DataChanged from taking the field's mask. In independent mode the re-laid
// text is posted to the link; a bound edit reloads from its field.
void TCustomDBEditEh::SetEditMask(const std::string& v)
{
    if (FEditMaskAssigned && v == EditMask()) return;
    TCustomMaskEdit::SetEditMask(v);   // the text is laid into the new mask
    FEditMaskAssigned = true;
    if (IsDataIndependent()) PostToDataLink();
    else DataChanged();
}

bool TCustomDBEditEh::EditCanModify() { return IsDataIndependent() || FDataLink->Edit(); }

// Only with a mask, a handle and no selection. The caret moves back two places, clamped at 0: 5
// becomes 3 and 1 becomes 0.
void TCustomDBEditEh::AdjustMaskCaret()
{
    if (!IsMasked() || !HandleAllocated() || SelLength() != 0) return;
    SetSelStart(std::max(0, SelStart() - 2));
}

TAlignment TCustomDBEditEh::FieldAlignment() const
{
    TField* f = FDataLink->Field();
    return f ? f->Alignment() : taLeftJustify;
}

bool TCustomDBEditEh::IsValidChar(char key) const
{
    TField* f = FDataLink->Field();
    // Without a field every character passes. The byte is widened as unsigned, so bytes above 127
    // do not become negative code points.
    return !f || f->IsValidChar(char32_t(static_cast<unsigned char>(key)));
}

void TCustomDBEditEh::ResetFieldMaxLength()
{
    // The limit is cleared only when it equals the string field's size, that is, when DataChanged
    // copied it. With size 20, a MaxLength of 20 becomes 0 and a MaxLength of 10 stays.
    if (MaxLength() <= 0) return;
    TDataSet* ds = FDataLink->DataSource() ? FDataLink->DataSource()->DataSet() : nullptr;
    TField* f = ds && !DataField().empty() ? ds->FindField(DataField()) : nullptr;
    if (IsStringField(f) && f->Size() == MaxLength()) {
        SetMaxLength(0);
        SetMaxLengthInGbkBytes(false);
    }
}

// A string field with no length limit lends its size, with the GBK byte flag taken from the field.
// A focused, modifiable field shows its editing text; otherwise it shows its display text. A memo
// shows its raw string in both cases. The modified flag ends cleared.
void TCustomDBEditEh::DataChanged()
{
    TField* f = FDataLink->Field();
    // Without a mask of its own the edit types through its field's.
    if (!FEditMaskAssigned) TCustomMaskEdit::SetEditMask(f ? f->EditMask() : std::string());
    if (f) {
        if (TCustomEdit::Alignment() != Alignment()) TCustomEdit::SetAlignment(Alignment());
        if (IsStringField(f) && MaxLength() == 0) {
            SetMaxLength(f->Size());
            SetMaxLengthInGbkBytes(DBGridEh::SizeInGbkBytes(f));
        }
        bool memo = f->DataType() == ftMemo;
        if (FFocusedState && FDataLink->CanModify()) StoreText(memo ? f->AsString() : f->Text());
        else StoreText(memo ? f->AsString() : f->DisplayText());
    } else if (IsDataIndependent()) {
        StoreText(VariantText(FDataLink->IndependentValue()));
    } else {
        StoreText(std::string());
    }
    UpdateReadOnlyState();
    SetModified(false);
    if (FHighlightRequired) Invalidate();
}

void TCustomDBEditEh::UpdateReadOnlyState()
{
    bool holderRefuses = Hosted() && !FHolder->InplaceEditCanModify(this);
    // With OnUpdateData set the edit stays writable without link editing, since the handler does
    // the storing.
    TCustomEdit::SetReadOnly(FReadOnly || holderRefuses || (!FDataLink->Editing() && !OnUpdateData));
}

// ---- hosting -------------------------------------------------------------------------------------

void TCustomDBEditEh::SetInplaceEditHolder(TComponent* v)
{
    // The component must implement IInplaceEditHolderEh, or the call throws before anything
    // changes. A null component unhosts the edit.
    if (v == FHolderComponent.Get()) return;
    auto* holder = dynamic_cast<IInplaceEditHolderEh*>(v);
    if (v && !holder) throw Exception(DBCtrlsEh::SHolderNotSupported);
    FHolderComponent = v;
    FHolder = holder;
    UpdateReadOnlyState();
}

void TCustomDBEditEh::ShowHosted(const TRect& r, bool redraw)
{
    // An empty rectangle hides the edit instead. WM_CANCELMODE is sent before the move, and the
    // edit takes the focus only if the holder has it.
    if (IsRectEmpty(r)) {
        HideHosted();
        return;
    }
    HandleNeeded();
    bool wasHidden = !Visible();
    Perform(WM_CANCELMODE);
    TCustomEdit::SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetVisible(true);
    if (redraw || wasHidden) Invalidate();
    auto* holder = dynamic_cast<TWinControl*>(FHolderComponent.Get());
    if (holder && holder->Focused() && CanFocus()) SetFocus();
}

void TCustomDBEditEh::HideHosted()
{
    // An edit with no holder just hides. A hosted edit that had the focus hands it back to the
    // holder.
    if (!Hosted()) {
        SetVisible(false);
        return;
    }
    if (!Visible()) return;
    bool hadFocus = Focused();
    Invalidate();
    SetVisible(false);
    auto* holder = dynamic_cast<TWinControl*>(FHolderComponent.Get());
    if (hadFocus && holder && holder->CanFocus()) holder->SetFocus();
}

void TCustomDBEditEh::SetHostedBounds(const TRect& r)
{
    if (Hosted()) ShowHosted(r, true);
    else TCustomEdit::SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomDBEditEh::KeyUp(WORD& key, TShiftState shift)
{
    // The holder sees the key first. Setting the key to 0 consumes it.
    if (Hosted()) {
        FHolder->InplaceEditKeyUp(this, key, shift);
        if (key == 0) return;
    }
    TCustomEdit::KeyUp(key, shift);
}

void TCustomDBEditEh::EditIfWritable()
{
    if (!FReadOnly) FDataLink->Edit();
}

// SetText and SetValue share this path: begin editing, store, then commit unless inside
// OnUpdateData. If the commit fails, Reset reloads the field's value and drops what was stored.
void TCustomDBEditEh::WriteThrough(const std::function<void()>& store)
{
    if (!IsDataIndependent()) FDataLink->Edit();
    store();
    if (FInUpdateData) return;
    try {
        CommitEdit();
    } catch (...) {
        FDataLink->Reset();
        throw;
    }
}

void TCustomDBEditEh::SetText(const std::string& v)
{
    WriteThrough([&] { StoreText(v); });
}

void TCustomDBEditEh::SetValue(const Variant& v)
{
    WriteThrough([&] { StoreValue(v); });
}

void TCustomDBEditEh::PostToDataLink()
{
    // An edit of its own keeps what it shows, literals included; a field
    // takes the mask's value.
    std::string text = Text();
    // An empty text stays empty and does not become the mask's literals.
    if (IsDataIndependent() && IsMasked() && !text.empty()) text = EditText();
    FDataLink->SetFieldText(text);
}

void TCustomDBEditEh::CommitEdit()
{
    // Mask validation runs only while focused. The modified flag is cleared whether the handler or
    // PostToDataLink stored the value.
    if (FFocusedState) ValidateEdit();
    if (!UpdateDataHandled(OnUpdateData, this, FInUpdateData)) PostToDataLink();
    SetModified(false);
}

void TCustomDBEditEh::Change()
{
    // The link is marked modified before OnChange runs. The image is then refreshed from the new
    // value.
    FDataLink->MarkModified();
    TCustomEdit::Change();
    UpdateImageIndex();
}

// ---- the image and the required-field mark ------------------------------------------------------

TPersistent* TEditImageEh::GetOwner() const { return FEdit; }

void TEditImageEh::SetImages(TCustomImageList* v)
{
    // Always taken when cleared: the list may be on its way out already.
    if (v && v == FImages.Get()) return;
    FImages = v;
    LayoutChanged();
}

// The area's width does not depend on the index, so a repaint is enough.
void TEditImageEh::SetImageIndex(int v)
{
    if (v == FImageIndex) return;
    FImageIndex = v;
    if (FEdit) FEdit->Invalidate();
}

void TEditImageEh::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    LayoutChanged();
}

void TEditImageEh::SetWidth(int v)
{
    if (v == FWidth) return;
    FWidth = v;
    LayoutChanged();
}

void TEditImageEh::SetUseImageHeight(bool v)
{
    if (v == FUseImageHeight) return;
    FUseImageHeight = v;
    LayoutChanged();
}

// Fields are set directly, bypassing the setters, so one LayoutChanged replaces one per property.
// Other sources go to the base Assign.
void TEditImageEh::Assign(TPersistent* source)
{
    if (auto* i = DynamicCast<TEditImageEh>(source)) {
        FImages = i->Images();
        FImageIndex = i->ImageIndex();
        FVisible = i->Visible();
        FWidth = i->Width();
        LayoutChanged();
        return;
    }
    TPersistent::Assign(source);
}

void TEditImageEh::LayoutChanged()
{
    if (FEdit) FEdit->EditImageLayoutChanged();
}

// Free notification moves from the old image list to the new one. A shown image takes its own
// width, or the list's when that is 0, plus 4: width 0 with 16-pixel images gives 20, and width 24
// gives 28. The text rectangle is then narrowed so text stays off the image.
void TCustomDBEditEh::EditImageLayoutChanged()
{
    TCustomImageList* images = FEditImage->Images();
    if (images != FNotifiedImages) {
        if (FNotifiedImages) FNotifiedImages->RemoveFreeNotification(this);
        FNotifiedImages = images;
        if (images) images->FreeNotification(this);
    }
    FImageAreaWidth = FEditImage->Shown() ? (FEditImage->Width() > 0 ? FEditImage->Width() : images->Width()) + 4 : 0;
    UpdateImageIndex();
    if (HandleAllocated()) {
        TRect r = GetTextRect();
        Perform(EM_SETRECTNP, 0, LPARAM(&r));
    }
    Invalidate();
}

// The area takes the full client height, on the left, or on the right for right-to-left.
TRect TCustomDBEditEh::ImageArea() const
{
    if (IsRightToLeft()) return Rect(ClientWidth() - FImageAreaWidth, 0, ClientWidth(), ClientHeight());
    return Rect(0, 0, FImageAreaWidth, ClientHeight());
}

// Image and buttons sit on opposite sides. With a client width of 200, an image area of 20 and
// buttons of 17, left-to-right text runs from 20 to 183.
TRect TCustomDBEditEh::GetTextRect() const
{
    TRect r = ClientRect();
    if (IsRightToLeft()) {
        r.Left += FButtonsWidth;
        r.Right -= FImageAreaWidth;
    } else {
        r.Left += FImageAreaWidth;
        r.Right -= FButtonsWidth;
    }
    return r;
}

// A numeric value is rounded with nearbyint, which by default rounds halves to even: 2.6 gives 3
// and 2.5 gives 2. A value outside int range keeps the fallback. The handler has the last word.
void TCustomDBEditEh::UpdateImageIndex()
{
    if (!FEditImage || !FEditImage->Shown()) return;
    int index = FallbackImageIndex();
    // A numeric value names its image.
    const Variant v = GetValue();
    switch (VarType(v)) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency: {
        const double d = std::nearbyint(v.AsDouble());
        if (d >= INT_MIN && d <= INT_MAX) index = int(d);
        break;
    }
    default:
        break;
    }
    if (OnGetImageIndex) OnGetImageIndex(this, index);
    FEditImage->SetImageIndex(index);
}

void TCustomDBEditEh::SetOnGetImageIndex(TGetImageIndexEventEh v)
{
    OnGetImageIndex = std::move(v);
    // Applies the new handler at once.
    UpdateImageIndex();
}

void TCustomDBEditEh::SetHighlightRequired(bool v)
{
    if (v == FHighlightRequired) return;
    FHighlightRequired = v;
    Invalidate();
}

// The mark shows only while inserting, for a required field that is still null, with highlighting
// on and the link active. The handler may turn it on or off either way.
bool TCustomDBEditEh::RequiredMarkShown()
{
    TField* f = FDataLink->Field();
    TDataSet* ds = FDataLink->DataSet();
    bool draw = FHighlightRequired && FDataLink->Active() && f && ds && ds->State() == dsInsert && f->Required() &&
                f->IsNull();
    if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
    return draw;
}

void TCustomDBEditEh::PaintRequiredMark(TCanvas* canvas)
{
    if (!RequiredMarkShown()) return;
    ToolCtrlsEh::DrawRequiredMark(canvas, GetTextRect(), ClientHeight() - 1);
}

// The base paints first, then the image area is filled with the edit's color. The image is inset 2
// pixels across and 1 down. A negative index leaves only the background. The canvas borrows the DC
// and is detached before it goes away.
void TCustomDBEditEh::PaintWindow(HDC dc)
{
    TCustomEdit::PaintWindow(dc);
    TCanvas canvas;
    canvas.SetHandle(dc);
    if (FEditImage->Shown()) {
        TRect area = ImageArea();
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(area);
        if (FEditImage->ImageIndex() >= 0) {
            InflateRect(area, -2, -1);
            ToolCtrlsEh::PaintCentredImage(&canvas, area, FEditImage->Images(), false, FEditImage->ImageIndex());
        }
    }
    PaintRequiredMark(&canvas);
    canvas.SetHandle(nullptr);
}

// The holder sees keys first. A button's shortcut consumes the key even when the button is missing
// or disabled.
void TCustomDBEditEh::KeyDown(WORD& key, TShiftState shift)
{
    if (Hosted()) {
        FHolder->InplaceEditKeyDown(this, key, shift);
        if (key == 0) return;
    }
    TCustomEdit::KeyDown(key, shift);
    if (key == 0) return;
    // A button's shortcut presses and clicks it.
    if (TEditButtonEh* b = ButtonForShortCut(ShortCut(key, shift))) {
        // The main button is index 0 and collection item i is i + 1, matching the tags set in
        // UpdateButtonControls.
        int index = b == FEditButton.get() ? 0 : b->Index() + 1;
        if (index < int(FButtons.Count()) && ButtonsEnabled()) {
            TEditButtonControlEh* ctl = FButtons.Control(size_t(index));
            bool autoRepeat = false, handled = false;
            HandleButtonDown(ctl, false, autoRepeat, handled);
            HandleButtonClick(ctl);
        }
        key = 0;
        return;
    }
    if (key == 'A' && shift == TShiftState{ssCtrl}) {
        SelectAll();
        key = 0;
    } else if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) {
        EditIfWritable();
    }
}

void TCustomDBEditEh::KeyPress(char& key)
{
    if (Hosted()) {
        FHolder->InplaceEditKeyPress(this, key);
        if (key == 0) return;
    }
    TCustomEdit::KeyPress(key);
    if (key == 0) return;
    unsigned char k = static_cast<unsigned char>(key);
    // Printable ASCII is checked against the field. A refused character beeps and is dropped.
    if (k > 31 && k < 128 && FDataLink->Field() && !IsValidChar(key)) {
        MessageBeep(0);
        key = 0;
        return;
    }
    // Backspace, Ctrl+V (22), Ctrl+X (24) and any byte above 31, GBK bytes included, start
    // editing. Esc (27) reloads the field and selects all.
    if (key == '\b' || key == 22 || key == 24 || k > 31) {
        EditIfWritable();
    } else if (key == 27) {
        FDataLink->Reset();
        SelectAll();
        key = 0;
    }
}

// Reset reloads the text, so DataChanged switches between the editing text and the display text.
void TCustomDBEditEh::SetFocusedState(bool v)
{
    if (v == FFocusedState) return;
    FFocusedState = v;
    FDataLink->Reset();
}

void TCustomDBEditEh::DoEnter()
{
    SetFocusedState(true);
    TCustomEdit::DoEnter();
}

// The mask is checked before the record is stored. Only after both succeed does the focused state
// drop, which reloads the display text, and the base DoExit run.
void TCustomDBEditEh::DoExit()
{
    if (IsMasked()) {
        // A half-filled mask keeps the focus: the error says what is missing.
        try {
            ValidateEdit();
        } catch (...) {
            SetFocus();
            throw;
        }
        AdjustMaskCaret();
    }
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        throw;
    }
    SetFocusedState(false);
    AdjustMaskCaret();
    TCustomEdit::DoExit();
}

// ---- the button strip -----------------------------------------------------------------------------

void TCustomDBEditEh::ReplaceEditButton(TEditButtonEh* button)
{
    // Takes ownership. The previous button is destroyed by reset, and the new one gets the change
    // handler.
    FEditButton.reset(button);
    FEditButton->OnButtonChanged = [this](TEditButtonEh*) { ButtonsChanged(); };
    ButtonsChanged();
}

void TCustomDBEditEh::SetFlat(bool v)
{
    if (v == FFlat) return;
    FFlat = v;
    ButtonsChanged();
}

void TCustomDBEditEh::ButtonsChanged()
{
    // Before a handle exists nothing is built; CreateWnd builds the buttons.
    if (!HandleAllocated()) return;
    UpdateButtonControls();
    UpdateButtonsState();
    Invalidate();
}

bool TCustomDBEditEh::ButtonsEnabled() const { return Enabled() && FDataLink->Active(); }

// A shortcut of 0 means none. The main button wins, then the first matching collection item.
TEditButtonEh* TCustomDBEditEh::ButtonForShortCut(TShortCut shortCut) const
{
    if (shortCut == 0) return nullptr;
    if (FEditButton->ShortCut() == shortCut) return FEditButton.get();
    for (int i = 0; i < FEditButtons->Count(); ++i)
        if (FEditButtons->Items(i)->ShortCut() == shortCut) return FEditButtons->Items(i);
    return nullptr;
}

TEditButtonControlEh* TCustomDBEditEh::NewEditButtonControl()
{
    // The starting bounds are temporary; Place lays the buttons out later.
    auto* b = new TEditButtonControlEh(this);
    b->SetControlStyle(b->ControlStyle() + TControlStyle{csReplicatable});
    b->SetBounds(0, 0, 10, 17);
    return b;
}

void TCustomDBEditEh::CreateWnd()
{
    TCustomEdit::CreateWnd();
    UpdateButtonControls();
    UpdateButtonsState();
}

void TCustomDBEditEh::Resize()
{
    TCustomEdit::Resize();
    if (HandleAllocated()) UpdateButtonControls();
}

void TCustomDBEditEh::UpdateButtonControls()
{
    // One control per collection item, plus the main button at index 0. Each control's tag holds
    // its index for the mouse handlers.
    size_t count = size_t(FEditButtons->Count()) + 1;
    FButtons.Resize(this, count, [this] { return NewEditButtonControl(); });
    FButtons.Route([this](TObject* sender, bool top, bool& autoRepeat,
                          bool& handled) { HandleButtonDown(sender, top, autoRepeat, handled); },
                   [this](TObject* sender) { HandleButtonClick(sender); },
                   [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
                       HandleButtonMouseUp(sender, button, shift, x, y);
                   });
    int clientHeight = ClientHeight();
    std::vector<int> widths(count, 0);
    int height = clientHeight;
    for (size_t i = 0; i < count; ++i) {
        TEditButtonEh* stored = i == 0 ? FEditButton.get() : FEditButtons->Items(int(i) - 1);
        TEditButtonControlEh* b = FButtons.Control(i);
        b->SetVisible(stored->Visible());
        b->SetStyle(stored->Style());
        b->SetGlyph(stored->Glyph());
        b->SetNumGlyphs(stored->NumGlyphs());
        b->SetHint(stored->Hint());
        b->SetFlat(FFlat);
        b->SetTag(int(i));
        widths[i] = ToolCtrlsEh::EditButtonWidth(stored, FFlat);
        // The height is the smallest over buttons with a positive width, starting at the client
        // height, so hidden or zero-width buttons do not limit it.
        if (widths[i] > 0) height = std::min(height, ToolCtrlsEh::EditButtonHeight(widths[i], clientHeight, FFlat));
    }
    bool rtl = IsRightToLeft();
    // Place returns the strip's total width, which GetTextRect subtracts.
    FButtonsWidth = FButtons.Place(widths, ClientWidth(), height, FFlat, rtl);
    FButtonHeight = height;
    if (HandleAllocated()) {
        TRect r = GetTextRect();
        Perform(EM_SETRECTNP, 0, LPARAM(&r));
    }
}

void TCustomDBEditEh::UpdateButtonsState()
{
    bool enabled = ButtonsEnabled();
    // Flat buttons look active only while focused. Separators take the button face color when
    // active and the edit's color otherwise.
    bool active = Focused() || !FFlat;
    for (size_t i = 0; i < FButtons.Count(); ++i) {
        FButtons.Control(i)->SetEnabled(enabled);
        FButtons.Control(i)->SetActive(active);
        FButtons.Separator(i)->Pen()->SetColor(active ? clBtnFace : Color());
    }
}

void TCustomDBEditEh::HandleButtonDown(TObject* sender, bool topButton, bool& autoRepeat, bool& handled)
{
    // The edit takes the focus first. Index 0 calls the edit's OnButtonDown, and other buttons
    // call their item's OnDown.
    if (CanFocus() && !Focused()) SetFocus();
    handled = false;
    auto* ctl = dynamic_cast<TEditButtonControlEh*>(sender);
    if (!ctl) return;
    int index = ctl->Tag();
    // The press that closed this button's menu does not open it again.
    if (HandleAllocated()) {
        TMsg msg;
        // After the modal menu returns, a WM_MENUCLOSEDEH carrying the button's index is posted.
        // If the press that closed the menu landed on the same button, it finds that message
        // pending, removes it and is swallowed.
        if (PeekMessage(&msg, Handle(), WM_MENUCLOSEDEH, WM_MENUCLOSEDEH, PM_NOREMOVE) &&
            int(msg.wParam) == index) {
            PeekMessage(&msg, Handle(), WM_MENUCLOSEDEH, WM_MENUCLOSEDEH, PM_REMOVE);
            return;
        }
    }
    TEditButtonEh* stored = index == 0 ? FEditButton.get() : FEditButtons->Items(index - 1);
    if (index == 0) {
        if (OnButtonDown) OnButtonDown(this, topButton, autoRepeat, handled);
    } else if (stored->OnDown) {
        stored->OnDown(stored, topButton, autoRepeat, handled);
    }
    if (handled) return;
    // An unhandled press pops the button's menu up below the button. Without a menu, only the main
    // button acts.
    if (TPopupMenu* menu = stored->DropdownMenu()) {
        TPoint at = ctl->ClientToScreen(Point(0, ctl->Height()));
        menu->SetPopupComponent(this);
        menu->Popup(at.X, at.Y);
        if (HandleAllocated()) PostMessage(Handle(), WM_MENUCLOSEDEH, WPARAM(index), 0);
        // Releases the button control once the menu has returned.
        ctl->Perform(WM_LBUTTONUP, 0, 0);
    } else if (index == 0) {
        DoButtonAction(topButton);
    }
}

void TCustomDBEditEh::DoButtonAction(bool)
{
    // An up-down button never drops a list. FDroppedByPress records that this press opened the
    // list, so the click that follows does not close it.
    if (FEditButton->Style() == ebsUpDownEh || DropDownOpen()) return;
    OpenDropDown();
    FDroppedByPress = DropDownOpen();
}

void TCustomDBEditEh::HandleButtonClick(TObject* sender)
{
    auto* ctl = dynamic_cast<TEditButtonControlEh*>(sender);
    if (!ctl) return;
    int index = ctl->Tag();
    bool handled = false;
    if (index == 0) {
        if (OnButtonClick) OnButtonClick(this, handled);
    } else if (TEditButtonEh* stored = FEditButtons->Items(index - 1); stored->OnClick) {
        stored->OnClick(stored, handled);
    }
    // A click on the main button closes a list only if it was already open before the press.
    if (!handled && DropDownOpen() && !FDroppedByPress && index == 0) CloseUp(false);
    FDroppedByPress = false;
}

void TCustomDBEditEh::HandleButtonMouseUp(TObject* sender, TMouseButton, TShiftState, int x, int y)
{
    auto* ctl = dynamic_cast<TControl*>(sender);
    // Releasing outside the button forgets that the press opened the list.
    if (ctl && !PtInRect(ctl->ClientRect(), Point(x, y))) FDroppedByPress = false;
}

void TCustomDBEditEh::OpenDropDown()
{
    if (FDropDownOpen) return;
    // Any recent-values list is closed first. Button 0 stays pressed while the drop-down is open.
    CloseUpMRUList(false);
    FDropDownOpen = true;
    if (FButtons.Count() > 0) FButtons.Control(0)->SetAlwaysPressed(true);
}

void TCustomDBEditEh::CloseUp(bool)
{
    if (!FDropDownOpen) return;
    FDropDownOpen = false;
    if (FButtons.Count() > 0) FButtons.Control(0)->SetAlwaysPressed(false);
}

// ---- recent values ---------------------------------------------------------------------------------

bool TCustomDBEditEh::MRUListDroppedDown() const { return FMRUListControl && FMRUListControl->Visible(); }

void TCustomDBEditEh::TextEdited()
{
    // Empty text closes the recent-values list. Other edits drop it, or refresh it, when the list
    // is active, the edit is showing and no drop-down is open.
    if (MRUListDroppedDown() && Text().empty()) CloseUpMRUList(false);
    else if (FMRUList->Active() && Showing() && !DropDownOpen() && !Text().empty()) DropDownMRUList();
}

void TCustomDBEditEh::DropDownMRUList()
{
    if (!FMRUListControl) {
        // The list is created on first use and closes itself through OnRelease.
        FMRUListControl = std::make_unique<TMRUListboxEh>(this);
        FMRUListControl->OnRelease = [this](bool inside) { CloseUpMRUList(inside); };
    }
    TStrings* items = FMRUListControl->Items();
    if (!FMRUList->CollectMatches(items, Text()) || items->Count() == 0) {
        CloseUpMRUList(false);
        return;
    }
    bool first = !MRUListDroppedDown();
    TPoint topLeft = ClientToScreen(Point(0, 0));
    TRect owner = Rect(topLeft.X, topLeft.Y, topLeft.X + Width(), topLeft.Y + Height());
    // Rows are the fewer of the matches and the row setting, and never fewer than 1: 3 matches
    // with 7 rows gives 3, and a row setting of 0 gives 1.
    int rows = std::min(items->Count(), std::max(1, FMRUList->Rows()));
    FMRUListControl->ShowUnder(owner, first, Color(), Font(), Width(), rows);
    if (first) {
        FMRUList->SetDroppedDown(true);
        FMRUList->NotifyDropDown();
    }
}

void TCustomDBEditEh::CloseUpMRUList(bool accept)
{
    if (!MRUListDroppedDown()) return;
    // Whatever holds the mouse capture is cancelled before the list hides.
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    FMRUListControl->HideList();
    // The size a user gave the list stays for the next time.
    if (FMRUListControl->Resized()) {
        FMRUList->SetRows(FMRUListControl->ShownRows());
        FMRUList->SetWidth(FMRUListControl->Width());
    }
    FMRUList->SetDroppedDown(false);
    FMRUList->NotifyCloseUp(accept);
    // Accepting writes only when writable, with an item selected and the link editing. It marks
    // the change without committing it.
    if (accept && !ReadOnly() && FMRUListControl->ItemIndex() >= 0 && FDataLink->Edit()) {
        StoreText(FMRUListControl->SelectedText());
        FDataLink->MarkModified();
        if (Focused()) SelectAll();
    }
}

void TCustomDBEditEh::WndProc(TMessage& m)
{
    // The holder handles messages first; a nonzero result consumes the message.
    if (Hosted()) {
        FHolder->InplaceEditWndProc(this, m);
        if (m.Result != 0) return;
        // A press that follows the holder's own press closely is a double click.
        if (m.Msg == WM_LBUTTONDOWN) {
            TPoint first;
            uint32_t firstTime = 0;
            FHolder->GetMouseDownInfo(first, firstTime);
            // Coordinates are read as signed 16-bit values so that positions left of or above the
            // origin stay negative.
            TPoint here = ClientToScreen(Point(int16_t(LOWORD(m.LParam)), int16_t(HIWORD(m.LParam))));
            if (ToolCtrlsEh::IsDoubleClickPair(first, here, GetTickCount() - firstTime)) m.Msg = WM_LBUTTONDBLCLK;
        }
    }
    // A press on the image is the edit's, not its text's: the caret stays.
    if (FImageAreaWidth > 0 && m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEWHEEL &&
        !(HandleAllocated() && GetCapture() == Handle()) &&
        PtInRect(ImageArea(), Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)))) {
        // Wheel messages and mouse messages while the edit holds the capture, such as a drag begun
        // in the text, still reach the edit. Other mouse messages on the image skip the edit's own
        // handling.
        TWinControl::Dispatch(m);
        return;
    }
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // While the recent-values list is down, navigation keys it accepts move its selection.
        // Enter (13) accepts and Esc (27) cancels.
        if (MRUListDroppedDown() && FMRUListControl->MoveByKey(WORD(m.WParam), KeyDataToShiftState(m.LParam))) return;
        break;
    case WM_CHAR:
        if (MRUListDroppedDown() && (m.WParam == 13 || m.WParam == 27)) {
            CloseUpMRUList(m.WParam == 13);
            return;
        }
        break;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        CloseUpMRUList(false);
        break;
    // This message is only for HandleButtonDown's peek, so it is dropped here.
    case WM_MENUCLOSEDEH:
        return;
    default:
        break;
    }
    // Only text-changing messages are compared before and after. The weak reference skips
    // TextEdited if handling the message destroyed the edit.
    bool edits = m.Msg == WM_CHAR || m.Msg == WM_KEYDOWN || m.Msg == WM_PASTE || m.Msg == WM_CUT || m.Msg == WM_CLEAR;
    std::string before = edits ? Text() : std::string();
    TWeakRef<TControl> guard(this);
    TCustomEdit::WndProc(m);
    if (guard && edits && Text() != before) TextEdited();
}

// ---- the combo box -----------------------------------------------------------------------------

void TDropDownBoxEh::Assign(TPersistent* source)
{
    // Copies alignment, rows, width and sizability; other sources go to the base Assign.
    if (auto* b = DynamicCast<TDropDownBoxEh>(source)) {
        FAlign = b->FAlign;
        FRows = b->FRows;
        FWidth = b->FWidth;
        FSizable = b->FSizable;
        return;
    }
    TPersistent::Assign(source);
}

// The dropped-down list of a combo box: a top-most window that never takes
// the focus, painting its rows itself; the box sends it the keys.
class TComboListEh : public TCustomControl {
public:
    // The list has no owner, and FBox is the box it belongs to.
    explicit TComboListEh(TCustomDBComboBoxEh* box) : TCustomControl(nullptr), FBox(box) {}
    // Borrowed from the box. Count may be smaller than Items holds, since the box sets it to its
    // usable item count.
    TStrings* Items = nullptr;
    int Count = 0;
    int ItemHeight = 16;
    int Rows = 1;
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v)
    {
        // Out of range gives -1. Otherwise the list scrolls to show the selection: with 5 rows and
        // the top at 0, selecting 7 moves the top to 3.
        FItemIndex = v < 0 || v >= Count ? -1 : v;
        if (FItemIndex >= 0) {
            if (FItemIndex < FTop) FTop = FItemIndex;
            if (FItemIndex >= FTop + Rows) FTop = FItemIndex - Rows + 1;
        }
        Invalidate();
    }
    int TopIndex() const { return FTop; }
    // Clamped to 0..Count-Rows: with 10 items and 5 rows, 8 becomes 5; with 3 items and 5 rows it
    // becomes 0.
    void SetTopIndex(int v) { FTop = std::max(0, std::min(v, Count - Rows)); }
    // Up, Down, Page Up and Page Down move the selection.
    bool MoveByKey(WORD key)
    {
        int i = FItemIndex;
        switch (key) {
        // Up with no selection goes to the last item; Down with none goes to 0. Page keys move by
        // Rows-1 and stop at the ends.
        case VK_UP: i = i < 0 ? Count - 1 : std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(Count - 1, i + 1); break;
        case VK_PRIOR: i = std::max(0, i - Rows + 1); break;
        case VK_NEXT: i = std::min(Count - 1, std::max(i, 0) + Rows - 1); break;
        default: return false;
        }
        SetItemIndex(i);
        return true;
    }
    int RowAt(int y) const
    {
        // y is offset by 1 before dividing: with 16-pixel rows, y from 1 to 16 is the top row and
        // 17 the next. y below 1, or a row past Count, gives -1.
        int r = FTop + (y - 1) / std::max(1, ItemHeight);
        return y < 1 || r >= Count ? -1 : r;
    }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TCustomControl::CreateParams(p);
        // A bordered popup that is top-most, hidden from the taskbar and never activated. The box
        // keeps the focus and forwards the keys.
        p.Style = WS_POPUP | WS_BORDER;
        p.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    }
    void Paint() override
    {
        TCanvas* c = Canvas();
        c->Font()->Assign(Font());
        c->Brush()->SetColor(Color());
        c->FillRect(ClientRect());
        TCustomImageList* images = FBox->Images();
        for (int r = 0; r < Rows && FTop + r < Count; ++r) {
            int i = FTop + r;
            TRect rc = Rect(0, r * ItemHeight, ClientWidth(), (r + 1) * ItemHeight);
            bool selected = i == FItemIndex;
            // With images, the row painter draws the whole row, selection included.
            if (images) {
                ToolCtrlsEh::PaintImageListRow(c, rc, images, FBox->ListImageIndex(i), Items->Strings(i), selected,
                                               Color(), Font());
                continue;
            }
            c->Brush()->SetColor(selected ? clHighlight : Color());
            c->Font()->SetColor(selected ? clHighlightText : Font()->Color());
            c->FillRect(rc);
            c->TextRect(rc, rc.Left + 2, rc.Top + 1, Items->Strings(i));
        }
    }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseMove(shift, x, y);
        int r = RowAt(y);
        if (r >= 0 && r != FItemIndex) SetItemIndex(r);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseUp(button, shift, x, y);
        if (button != mbLeft) return;
        int r = RowAt(y);
        if (r >= 0) SetItemIndex(r);
        // A release inside the list chooses; outside it leaves the box as it was.
        FBox->CloseUp(x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight() && r >= 0);
    }

private:
    TCustomDBComboBoxEh* FBox;
    int FItemIndex = -1;
    int FTop = 0;
};

// The main button is replaced at once. Changes to either list recompute the usable items, and key
// changes also reload the value.
TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* owner)
    : TCustomDBEditEh(owner), FItems(std::make_unique<TStringList>()), FKeyItems(std::make_unique<TStringList>()),
      FDropDownBox(std::make_unique<TDropDownBoxEh>()), FKeyValue(Null())
{
    ReplaceEditButton(new TVisibleEditButtonEh(this));
    FItems->OnChange = [this](TObject*) { ItemsChanged(false); };
    FKeyItems->OnChange = [this](TObject*) { ItemsChanged(true); };
}

TCustomDBComboBoxEh::~TCustomDBComboBoxEh()
{
    // The OnChange handlers capture this and are cleared before the lists are destroyed.
    FItems->OnChange = nullptr;
    FKeyItems->OnChange = nullptr;
}

TCustomControl* TCustomDBComboBoxEh::ListControl() const { return FList.get(); }

int TCustomDBComboBoxEh::ListItemIndex() const { return FList ? FList->ItemIndex() : -1; }

void TCustomDBComboBoxEh::OpenDropDown()
{
    if (FListVisible) return;
    // OnDropDown runs before anything is measured, so its handler can still fill the items.
    if (OnDropDown) OnDropDown(this);
    if (!FList) FList = std::make_unique<TComboListEh>(this);
    FList->Font()->Assign(Font());
    FList->SetColor(Color());
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(Font());
    // The row height is the box font's height of "Wg" plus 2, measured on a 1 by 1 bitmap, and
    // never below 1.
    FList->ItemHeight = std::max(1, probe.Canvas()->TextHeight("Wg") + 2);
    TCustomImageList* images = Images();
    // Rows as high as the images, when the images are the taller.
    if (images && EditImage()->UseImageHeight() && FList->ItemHeight <= images->Height())
        FList->ItemHeight = images->Height();
    FList->Items = FItems.get();
    FList->Count = FItemCount;
    // Rows are the fewer of the box setting and the item count, and at least 1.
    FList->Rows = std::max(1, std::min(FDropDownBox->Rows(), FItemCount));
    int width = FDropDownBox->Width();
    // A width of -1 fits the widest item plus 5, the image width plus 4, and 2 for the border: a
    // widest item of 80 with 16-pixel images gives 107. Other widths below 1 mean the box's width,
    // and the list is never narrower than the box.
    if (width == -1) {
        width = 0;
        for (int i = 0; i < FItemCount; ++i) width = std::max(width, probe.Canvas()->TextWidth(FItems->Strings(i)) + 5);
        if (images) width += images->Width() + 4;
        width += 2;   // the border
    } else if (width < 1) {
        width = Width();
    }
    width = std::max(width, Width());
    int height = FList->Rows * FList->ItemHeight + 2;
    TPoint at = ClientToScreen(Point(0, Height()));
    if (FDropDownBox->Align() == daRight) at.X += Width() - width;
    else if (FDropDownBox->Align() == daCenter) at.X += (Width() - width) / 2;
    // Above the box when the list does not fit below it and there is more room above.
    if (Screen) {
        TRect work = Screen->WorkAreaRect();
        int above = ClientToScreen(Point(0, 0)).Y;
        if (at.Y + height > work.Bottom && above - work.Top > work.Bottom - at.Y) at.Y = above - height;
    }
    FList->SetBounds(at.X, at.Y, width, height);
    // The current item becomes the top row, clamped by SetTopIndex; with no item the list starts
    // at row 0.
    FList->SetTopIndex(FItemIndex);
    FList->SetItemIndex(FItemIndex);
    CloseUpMRUList(false);
    ToolCtrlsEh::ShowDropDownWindow(FList.get(), true);
    FListVisible = true;
    if (ButtonCount() > 0) ButtonControl(0)->SetAlwaysPressed(true);
}

void TCustomDBComboBoxEh::CloseUp(bool accept)
{
    if (!FListVisible) return;
    ToolCtrlsEh::ShowDropDownWindow(FList.get(), false);
    FListVisible = false;
    if (ButtonCount() > 0) ButtonControl(0)->SetAlwaysPressed(false);
    // Accepting writes only when writable and editing begins. A different chosen item is selected
    // and marked modified, not committed. OnCloseUp fires whether the list was accepted or not.
    if (accept && !ReadOnly() && DataLink()->Edit()) {
        int chosen = FList->ItemIndex();
        if (chosen >= 0 && chosen != FItemIndex) {
            SelectItem(chosen);
            DataLink()->MarkModified();
        }
        if (Focused()) SelectAll();
    }
    if (OnCloseUp) OnCloseUp(this, accept);
}

void TCustomDBComboBoxEh::DoExit()
{
    // Closes the list without accepting before the base posts the value.
    CloseUp(false);
    TCustomDBEditEh::DoExit();
}

void TCustomDBComboBoxEh::ItemsChanged(bool keys)
{
    // With keys, the usable count is the shorter list: 5 items and 3 keys give 3. The text is
    // cleared, and a change of keys reloads the value to find its item again.
    FItemCount = FItems->Count();
    FUseKeys = FKeyItems->Count() > 0;
    if (FUseKeys) {
        FItemCount = std::min(FItemCount, FKeyItems->Count());
        TCustomDBEditEh::StoreText(std::string());
    }
    UpdateReadOnlyState();
    SyncItemIndex();
    ResetFieldMaxLength();
    if (keys) DataLink()->Reset();
}

bool TCustomDBComboBoxEh::CanModifyBox() const { return DataLink()->CanModify() && !ReadOnly(); }

void TCustomDBComboBoxEh::SelectItem(int index)
{
    if (index == FItemIndex) return;
    // Out of range gives -1 and a Null key. The key follows only in a key box.
    if (index < 0 || index >= FItemCount) {
        FItemIndex = -1;
        FKeyValue = Null();
    } else {
        FItemIndex = index;
        if (FUseKeys) FKeyValue = Variant(FKeyItems->Strings(index));
    }
    UpdateImageIndex();
    // FSyncing makes Change skip SyncItemIndex while the text follows the chosen item.
    FSyncing = true;
    TCustomDBEditEh::StoreText(FItemIndex < 0 ? std::string() : FItems->Strings(FItemIndex));
    FSyncing = false;
}

void TCustomDBComboBoxEh::SyncItemIndex()
{
    // Without keys, the index is the item equal to the text, or -1 past the usable count. A key
    // box keeps its index, which only keys set.
    if (!FUseKeys) {
        int i = FItems->IndexOf(Text());
        FItemIndex = i < FItemCount ? i : -1;
    }
    UpdateImageIndex();
}

void TCustomDBComboBoxEh::SetImages(TCustomImageList* v)
{
    EditImage()->SetImages(v);
    EditImage()->SetVisible(v != nullptr);
    if (FList) FList->Invalidate();
}

int TCustomDBComboBoxEh::ListImageIndex(int itemIndex) const
{
    // By default item i shows image i, and the handler may change that.
    int index = itemIndex;
    if (OnGetItemImageIndex) OnGetItemImageIndex(const_cast<TCustomDBComboBoxEh*>(this), itemIndex, index);
    return index;
}

void TCustomDBComboBoxEh::UpdateImageIndex()
{
    FItemImageIndex = ListImageIndex(FItemIndex);
    TCustomDBEditEh::UpdateImageIndex();
}

void TCustomDBComboBoxEh::Change()
{
    if (!FSyncing) SyncItemIndex();
    TCustomDBEditEh::Change();
}

void TCustomDBComboBoxEh::SetItemIndex(int v)
{
    // Selects and commits at once. On failure the link reloads the stored value.
    if (!IsDataIndependent()) DataLink()->Edit();
    SelectItem(v);
    try {
        CommitEdit();
    } catch (...) {
        DataLink()->Reset();
        throw;
    }
}

void TCustomDBComboBoxEh::StoreValue(const Variant& v)
{
    if (!FUseKeys) {
        TCustomDBEditEh::StoreValue(v);
        SyncItemIndex();
        return;
    }
    // FKeyValue keeps v even when no key matches. With keys "1","2" and items "A","B", the value
    // "2" gives index 1 and text "B"; Null or an unknown key gives -1 and an empty text.
    FKeyValue = v;
    int i = VarIsNull(v) ? -1 : FKeyItems->IndexOf(VarToStr(v));
    FItemIndex = i >= 0 && i < FItemCount ? i : -1;
    UpdateImageIndex();
    FSyncing = true;
    TCustomDBEditEh::StoreText(FItemIndex < 0 ? std::string() : FItems->Strings(FItemIndex));
    FSyncing = false;
}

void TCustomDBComboBoxEh::StoreText(const std::string& v)
{
    if (!FUseKeys) {
        TCustomDBEditEh::StoreText(v);
        SyncItemIndex();
        return;
    }
    // A key box shows only its items: other texts are ignored.
    int i = FItems->IndexOf(v);
    if (i < 0 || i >= FItemCount) return;
    FItemIndex = i;
    UpdateImageIndex();
    FKeyValue = Variant(FKeyItems->Strings(i));
    FSyncing = true;
    TCustomDBEditEh::StoreText(v);
    FSyncing = false;
}

void TCustomDBComboBoxEh::DataChanged()
{
    TField* f = Field();
    if (f) {
        // Key boxes never copy the field's size. A key box reads the field's raw text as a key
        // even when unfocused; other boxes do so only while focused and modifiable, and otherwise
        // show the display text.
        if (IsStringField(f) && MaxLength() == 0 && !FUseKeys) {
            SetMaxLength(f->Size());
            SetMaxLengthInGbkBytes(DBGridEh::SizeInGbkBytes(f));
        }
        if ((FocusedState() && DataLink()->CanModify()) || FUseKeys) StoreValue(f->IsNull() ? Variant(Null()) : Variant(f->Text()));
        else TCustomDBEditEh::StoreText(f->DisplayText()), SyncItemIndex();
    } else if (IsDataIndependent()) {
        if (FUseKeys) StoreValue(DataLink()->IndependentValue());
        else TCustomDBEditEh::StoreText(VariantText(DataLink()->IndependentValue())), SyncItemIndex();
    } else {
        TCustomDBEditEh::StoreText(std::string());
        SyncItemIndex();
    }
    UpdateReadOnlyState();
    SetModified(false);
}

void TCustomDBComboBoxEh::PostToDataLink()
{
    // A key box with no item stores Null. Key boxes and bound boxes store the text of GetValue; an
    // independent plain box stores the visible text.
    if (FUseKeys && VarIsNull(FKeyValue)) DataLink()->SetFieldValue(Null());   // no item: no key
    else if (!IsDataIndependent() || FUseKeys) DataLink()->SetFieldText(VarToStr(GetValue()));
    else DataLink()->SetFieldText(Text());
}

TAlignment TCustomDBComboBoxEh::FieldAlignment() const
{
    return FUseKeys ? taLeftJustify : TCustomDBEditEh::FieldAlignment();
}

void TCustomDBComboBoxEh::ResetFieldMaxLength()
{
    // A key box never limits length.
    if (FUseKeys && MaxLength() > 0) SetMaxLength(0);
    else TCustomDBEditEh::ResetFieldMaxLength();
}

void TCustomDBComboBoxEh::UpdateReadOnlyState()
{
    // A key box is always read-only at the native edit, so typing goes through TypeAhead and can
    // only pick items.
    TCustomEdit::SetReadOnly(!DataLink()->Editing() || ReadOnly() || FUseKeys);
}

void TCustomDBComboBoxEh::CommitEdit()
{
    // OnNotInList is told when no item is selected, and the value is then committed anyway.
    if (OnNotInList && FItemIndex == -1) {
        bool recheck = false;
        OnNotInList(this, Text(), recheck);
    }
    TCustomDBEditEh::CommitEdit();
}

void TCustomDBComboBoxEh::Clear()
{
    if (FUseKeys) SetValue(Null());
    else TCustomDBEditEh::StoreText(std::string());
}

void TCustomDBComboBoxEh::StepItem(bool up)
{
    // Up from the first item stays, and up from none goes to the last. Down from none goes to 0,
    // and down from the last stays. With 4 items, index 3 down changes nothing. The step is
    // marked, not committed.
    if (!CanModifyBox() || !DataLink()->Edit()) return;
    int old = FItemIndex;
    int next = old;
    if (up) {
        if (old > 0) next = old - 1;
        else if (old < 0) next = FItemCount - 1;
    } else if (old < FItemCount - 1) {
        next = old + 1;
    }
    if (next == old) return;
    SelectItem(next);
    DataLink()->MarkModified();
    SelectAll();
}

bool TCustomDBComboBoxEh::SelectByPrefix(const std::string& text, bool partial)
{
    if (!CanModifyBox()) return false;
    int old = FItemIndex;
    // Upper-cased texts are compared as UTF-16, and the first matching item wins.
    std::u16string want = Utf8ToUtf16(AnsiUpperCase(text));
    int found = -1;
    for (int i = 0; i < FItemCount && found < 0; ++i) {
        std::u16string item = Utf8ToUtf16(AnsiUpperCase(FItems->Strings(i)));
        if (partial ? item.compare(0, want.size(), want) == 0 : item == want) found = i;
    }
    // With no match, a plain box deselects and a key box keeps its item. The result tells whether
    // the index changed.
    if (found < 0) {
        if (!FUseKeys) FItemIndex = -1;
        return FItemIndex != old;
    }
    try {
        SelectItem(found);
    } catch (const Exception&) {
        // If selecting fails, the old item is restored and false is returned.
        SelectItem(old);
        return false;
    }
    DataLink()->MarkModified();
    // The text becomes the item's own text, and the completed tail is selected: typing "ab"
    // against "Abcd" leaves SelStart 2 and SelLength 2.
    int typed = CharCount(text);
    SetSelStart(typed);
    SetSelLength(std::max(0, CharCount(Text()) - typed));
    return FItemIndex != old;
}

bool TCustomDBComboBoxEh::TypeAhead(const std::string& text)
{
    if ((!IsDataIndependent() && !Field()) || !CanModifyBox()) return false;
    if (!DataLink()->Edit()) return false;
    // Backspace never changes the item, only the selection. With all selected, the last character
    // is selected; otherwise the start moves back one and the selection runs to the end, so "Abcd"
    // with SelStart 2 selects 1..4.
    if (text == "\b") {
        int len = CharCount(Text());
        if (SelStart() == 0 && SelLength() == len) {
            SetSelStart(std::max(0, len - 1));
            SetSelLength(len > 0 ? 1 : 0);
        } else {
            int start = std::max(0, SelStart() - 1);
            SetSelStart(start);
            SetSelLength(len - start);
        }
        return false;
    }
    // The search prefix is the text before the caret plus the new character.
    return SelectByPrefix(CharPrefix(Text(), SelStart()) + text, true);
}

void TCustomDBComboBoxEh::KeyDown(WORD& key, TShiftState shift)
{
    // Alt+Up or Alt+Down toggles the list, and closing this way accepts.
    if ((key == VK_DOWN || key == VK_UP) && shift == TShiftState{ssAlt}) {
        if (FListVisible) CloseUp(true);
        else OpenDropDown();
        key = 0;
        return;
    }
    // Unshifted navigation keys move the open list's selection before the edit sees them.
    if (FListVisible && shift.Empty() && FList->MoveByKey(key)) {
        key = 0;
        return;
    }
    TCustomDBEditEh::KeyDown(key, shift);
    if (key == 0) return;
    // Up and down step through the items when the box is modifiable. Delete clears a key box
    // unless its field is required.
    if ((key == VK_UP || key == VK_DOWN) && !shift.Contains(ssAlt)) {
        if (CanModifyBox()) {
            StepItem(key == VK_UP);
            key = 0;
        }
    } else if (key == VK_DELETE && FUseKeys && CanModifyBox() && (IsDataIndependent() || !Field() || !Field()->Required())) {
        // A required field keeps its value.
        DataLink()->Edit();
        StoreValue(Null());
        DataLink()->MarkModified();
        key = 0;
    }
}

void TCustomDBComboBoxEh::KeyPress(char& key)
{
    // Characters come as their GBK bytes. The lead byte of a Chinese character
    // waits for its trail so that completion sees the whole character; a
    // control character after a lead (which no trail byte is) forgets it.
    const char lead = FPendingLead;
    FPendingLead = 0;
    // A byte counts as a trail only when a lead is pending and the byte is 0x40 or above.
    const bool trail = lead != 0 && static_cast<unsigned char>(key) >= 0x40;
    unsigned char k = static_cast<unsigned char>(key);
    // With the list open, Enter accepts and Esc cancels, and the key is consumed.
    if (FListVisible && (key == '\r' || key == 27)) {
        CloseUp(key == '\r');
        key = 0;
        return;
    }
    if (k > 31 && FDropDownBox->AutoDrop() && !FListVisible) OpenDropDown();
    // A plain or read-only box passes the lead on to the edit. The lead is remembered unless the
    // edit consumed it.
    if (!trail && IsGbkLeadByte(k)) {
        // Left standing, so that the trail byte follows.
        if (!FUseKeys || ReadOnly()) TCustomDBEditEh::KeyPress(key);
        if (key != 0) FPendingLead = key;
        return;
    }
    const std::string ch = trail ? GbkToUtf8(std::string{lead, key}) : std::string(1, key);
    // A writable key box turns each typed character, as UTF-8, into an item search.
    if (FUseKeys && !ReadOnly() && (key == '\b' || k > 31)) {
        TypeAhead(ch);
        key = 0;
        return;
    }
    TCustomDBEditEh::KeyPress(key);
    // Key boxes, control characters, '.' and consumed keys are not completed.
    if (key == 0 || FUseKeys || k <= 31 || key == '.') return;
    // Typing that reaches the end of the text completes it from the items.
    std::u16string w = Utf8ToUtf16(Text());
    size_t start = size_t(std::max(0, SelStart())), end = start + size_t(std::max(0, SelLength()));
    // Completion applies only when the caret or selection reaches the end. The text before the
    // caret plus the character is stored and marked modified, the caret goes after it, and a
    // prefix search may complete the rest.
    if (end >= w.size()) {
        std::string typed = Utf16ToUtf8(w.substr(0, std::min(start, w.size()))) + ch;
        TCustomDBEditEh::StoreText(typed);
        DataLink()->MarkModified();
        SetSelStart(CharCount(typed));
        key = 0;
        SelectByPrefix(typed, true);
    }
}
