/*
 * Shows, places, loads and hides the one in-place edit of a grid table view, over the cell of the
 * item being edited in the focused record. An edit comes from an edit list by the item's edit
 * properties. It is parented to the site, sized to the focused cell and wired to this controller;
 * the properties' own OnChange and OnEditValueChanged are kept aside, chained to, and given back
 * on release. Flags such as FPreparing, FHiding, FSettingEditingItem, FInitiatingEditing and
 * FUpdatingValue stop the nested calls that items, the data controller and focus changes make back
 * into this code. Hiding with accept deactivates the edit and posts the record's data, and a timer
 * can delay showing by the double-click time.
 */
#include "cxGridEditingController.h"

#include "ExtCtrls.h"
#include "cxControls.h"
#include "cxGridCustomTableView.h"
#include "cxGridGuardPrivate.h"

QZ_CLASS_IMPL(TcxGridEditingController, TObject)

namespace {

// The editor's operations name in-place mouse work with bit 0.
constexpr uint16_t esoMouseInplace = 0x01;

}  // namespace

TcxGridEditingController::TcxGridEditingController(TcxCustomGridTableController* AController)
    : FController(AController), FEditList(std::make_unique<TcxInplaceEditList>())
{
}

TcxGridEditingController::~TcxGridEditingController()
{
    // The timer goes first, because its handler captures this and would set an item editing.
    FShowTimer.reset();
    // The edits go with the list; none keeps a handler that reaches back here.
    if (FEdit) ReleaseEdit();
    FEditList.reset();
}

TcxCustomGridTableView* TcxGridEditingController::GridView() const { return FController->GridView(); }

bool TcxGridEditingController::IsEditFocused() const { return FEdit && FEdit->Focused(); }

// Null stands for the focused item, so callers can pass nothing to mean the current cell.
TcxCustomGridTableItem* TcxGridEditingController::ResolveItem(TcxCustomGridTableItem* AItem) const
{
    return AItem ? AItem : FController->FocusedItem();
}

// ---- the editing item

void TcxGridEditingController::SetEditingItem(TcxCustomGridTableItem* AValue)
{
    // HideEdit calls back here with null; while a change is under way that nested call does
    // nothing.
    if (AValue == FEditingItem || FSettingEditingItem) return;
    TcxGridFlagGuard setting(FSettingEditingItem, true);
    if (AValue) {
        // An item that cannot be edited, or that the view's editing event refuses, leaves the
        // current edit as it is.
        if (!AValue->CanEdit() || !GridView()->DoEditing(AValue)) return;
        AValue->SetFocused(true);
        // Focusing may have ended in the item refusing the focus.
        if (!AValue->Focused()) return;
    }
    // The old edit closes without writing its value back, and the record's data is not posted.
    HideEdit(false);
    FEditingItem = AValue;
    if (!AValue) return;
    // On a throw the item is not left named as editing with no edit for it.
    try {
        ShowEdit(AValue);
    } catch (...) {
        FEditingItem = nullptr;
        throw;
    }
    // ShowEdit can end without an edit, for instance when the site lacks the focus or there are no
    // properties. The item is kept only while an outer PrepareEdit is running, since that call
    // checks FEditingItem after SetEditing and carries on.
    if (!FEdit && !FPreparing) FEditingItem = nullptr;
}

void TcxGridEditingController::ItemRemoved(TcxCustomGridTableItem* AItem)
{
    // An item that goes away takes its pending delayed show and its edit with it, without writing
    // the value.
    if (FShowTimerItem == AItem) StopEditShowingTimer();
    if (FEditingItem == AItem) {
        // Cleared so that the SetEditingItem(nullptr) inside HideEdit is not skipped.
        FSettingEditingItem = false;
        HideEdit(false);
        FEditingItem = nullptr;
    }
}

// ---- showing

void TcxGridEditingController::ShowEdit(TcxCustomGridTableItem* AItem)
{
    AItem = ResolveItem(AItem);
    if (PrepareEdit(AItem, false)) FEdit->Activate(AItem->EditData());
}

void TcxGridEditingController::ShowEditByKey(TcxCustomGridTableItem* AItem, char32_t AKey)
{
    AItem = ResolveItem(AItem);
    if (PrepareEdit(AItem, false)) FEdit->ActivateByKey(AKey, AItem->EditData());
}

void TcxGridEditingController::ShowEditByMouse(TcxCustomGridTableItem* AItem, TShiftState AShift, int X, int Y)
{
    AItem = ResolveItem(AItem);
    if (PrepareEdit(AItem, true)) FEdit->ActivateByMouse(AShift, X, Y, AItem->EditData());
}

// Gets the edit ready and returns true when the caller should activate it. It refuses while a
// prepare or hide is already running, and also when there is no item.
bool TcxGridEditingController::PrepareEdit(TcxCustomGridTableItem* AItem, bool AIsMouseEvent)
{
    FController->EditorCheckPending = false;
    if (FPreparing || FHiding || !AItem) return false;
    TcxGridSite* site = FController->Site();
    bool siteFocused = site && site->Focused();
    bool result;
    if (AItem == FEditingItem && !FSettingEditingItem) {
        // Already edited: only a focus that went back to the site, or a
        // click, activates the edit again.
        result = FEdit && ((siteFocused && !FEdit->Focused()) || AIsMouseEvent);
    } else {
        FPreparing = true;
        try {
            // Editing starts only while the grid's site holds the focus.
            if (!siteFocused) {
                FPreparing = false;
                return false;
            }
            // Once SetEditing is called the item must be the editing item. If it is not, the
            // change was refused along the way and nothing is shown.
            AItem->SetEditing(true);
            if (FEditingItem != AItem) {
                FPreparing = false;
                return false;
            }
            TcxCustomEditProperties* properties = AItem->GetProperties(FController->GetFocusedRecord());
            if (!properties) {
                // Nothing to edit with: the item is not edited.
                FPreparing = false;
                AItem->SetEditing(false);
                return false;
            }
            try {
                // FEditProperties records which properties the edit was taken for, so RemoveEdit
                // can tell whether the shown edit depends on properties being removed.
                FEdit = FEditList->GetEdit(properties);
                FEditProperties = properties;
            } catch (...) {
                FPreparing = false;
                FEdit = nullptr;
                FEditProperties = nullptr;
                AItem->SetEditing(false);
                throw;
            }
            // The cell under the edit draws itself as the one being edited.
            if (TcxCustomGridRecord* record = FController->GetFocusedRecord()) record->Invalidate(AItem);
            InitEdit();
        } catch (...) {
            FPreparing = false;
            throw;
        }
        FPreparing = false;
        result = true;
    }
    // While an edit is active the site is not a tab stop; HideEdit restores the tab stop for the
    // focused view.
    if (result) GridView()->UpdateSiteTabStop(false);
    return result;
}

void TcxGridEditingController::InitEdit()
{
    TcxCustomEditProperties* properties = FEdit->ActiveProperties();
    // The properties' own handlers wait while the grid's are installed.
    FSavedChange = properties->OnChange;
    FSavedEditValueChanged = properties->OnEditValueChanged;
    properties->OnChange = nullptr;
    properties->OnEditValueChanged = nullptr;
    // The edit is placed and loaded before any handler is installed, so loading the value fires
    // neither the grid's events nor the user's.
    FEdit->SetParent(FController->Site());
    UpdateEditPosition();
    UpdateEditValue();
    FEdit->OnAfterKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { EditAfterKeyDown(S, K, Sh); };
    FEdit->OnEditing = [this](TObject* S, bool& C) { EditEditing(S, C); };
    FEdit->OnPostEditValue = [this](TObject* S) { EditPostEditValue(S); };
    properties->OnChange = [this](TObject* S) { EditChanged(S); };
    properties->OnEditValueChanged = [this](TObject* S) { EditValueChanged(S); };
    FEdit->OnExit = [this](TObject* S) { EditExit(S); };
    FEdit->OnFocusChanged = [this](TObject* S) { EditFocusChanged(S); };
    FEdit->OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { EditKeyDown(S, K, Sh); };
    // The view's init-edit event gets an edit that is already placed, loaded and wired.
    GridView()->DoInitEdit(FEditingItem, FEdit);
}

void TcxGridEditingController::ReleaseEdit(bool AKeepParent)
{
    // FEdit is cleared first, so any handler that runs during the release sees no edit.
    TcxCustomEdit* edit = FEdit;
    FEdit = nullptr;
    FEditProperties = nullptr;
    edit->OnAfterKeyDown = nullptr;
    edit->OnEditing = nullptr;
    edit->OnPostEditValue = nullptr;
    edit->OnExit = nullptr;
    edit->OnFocusChanged = nullptr;
    edit->OnKeyDown = nullptr;
    if (TcxCustomEditProperties* properties = edit->ActiveProperties()) {
        properties->OnChange = FSavedChange;
        properties->OnEditValueChanged = FSavedEditValueChanged;
    }
    FSavedChange = nullptr;
    FSavedEditValueChanged = nullptr;
    // Hidden before it leaves the site, so that it never shows as a window of its own.
    edit->SetVisible(false);
    // HideEdit passes true while the edit is being left through its exit, and the edit then stays
    // on the site.
    if (!AKeepParent) edit->SetParent(nullptr);
}

// ---- placing and loading

void TcxGridEditingController::UpdateEditPosition()
{
    if (!FEdit || !FEditingItem) return;
    auto* cell = DynamicCast<TcxGridTableDataCellViewInfo>(FEditingItem->GetFocusedCellViewInfo());
    if (!cell || IsRectEmpty(cell->Bounds)) return;
    // Bounds are applied at once only while preparing. Otherwise FEditUpdateNeeded defers them to
    // ApplyEditUpdate, and nothing is asked while the record enters editing.
    if (!FInitiatingEditing) {
        if (FPreparing)
            ApplyEditUpdate();
        else
            FEditUpdateNeeded = true;
    }
    // Records that the focused cell had bounds when the edit was placed.
    FEditPlaced = true;
}

void TcxGridEditingController::ApplyEditUpdate()
{
    FEditUpdateNeeded = false;
    if (!FEdit || !FEditingItem) return;
    auto* cell = DynamicCast<TcxGridTableDataCellViewInfo>(FEditingItem->GetFocusedCellViewInfo());
    if (!cell || IsRectEmpty(cell->Bounds)) return;
    TRect r;
    // The edit gets the cell's edit rectangle, and the item's edit style when it has one.
    cell->GetEditBounds(r);
    cell->InitStyle();
    if (TcxCustomEditStyle* style = FEditingItem->EditStyle()) FEdit->Style()->Assign(style);
    FEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TcxGridEditingController::HideEditOnScroll()
{
    if (!IsEditing() || !FEdit) return;
    if (FEditPlaced && !FEditingItem->IsFocusedCellViewInfoPartVisible()) return;
    FEditUpdateNeeded = false;
    // The edit is moved to ParkedLeft, keeping its top and size, instead of being hidden, and any
    // pending placement is dropped.
    if (!FPreparing) FEdit->SetBounds(ParkedLeft, FEdit->Top(), FEdit->Width(), FEdit->Height());
}

void TcxGridEditingController::UpdateEditValue()
{
    // Skipped while hiding, while the record enters editing, and while UpdateValue writes back.
    // Without that check, writing the value would reload the edit and select its text again.
    if (!IsEditing() || !FEdit || FHiding || FInitiatingEditing || FUpdatingValue) return;
    FEdit->SetEditValue(FEditingItem->GetEditValue());
    FEdit->SelectAll();
}

void TcxGridEditingController::UpdateValue()
{
    // Only a value changed since the edit was entered is written; ValidateEdit may throw, and then
    // nothing is written.
    if (!IsEditing() || !FEdit || !FEdit->ModifiedAfterEnter()) return;
    FEdit->ValidateEdit(true);
    Variant value = FEdit->EditValue();
    {
        TcxGridFlagGuard updating(FUpdatingValue, true);
        FEditingItem->SetEditValue(value);
    }
    // Writing the value can release the edit, so FEdit is checked again.
    if (FEdit) FEdit->SetModifiedAfterEnter(false);
}

// ---- hiding

void TcxGridEditingController::HideEdit(bool AAccept)
{
    FController->EditorCheckPending = false;
    FEditUpdateNeeded = false;
    StopEditShowingTimer();
    if (!IsEditing() || FHiding) return;
    TcxGridFlagGuard hiding(FHiding, true);
    TcxCustomGridTableView* view = GridView();
    if (AAccept && FEdit) {
        // A failed deactivate aborts, and the edit stays shown with the user's value.
        if (!FEdit->Deactivate()) Abort();
        FController->DataController()->PostEditingData();
        // Posting the data can itself hide the edit, and nothing is then left to do here.
        if (!FEdit || !FEditingItem) return;
        if (TcxCustomEditProperties* properties = FEditingItem->GetProperties(FController->GetFocusedRecord()))
            FEdit->ActiveProperties()->Update(properties);
    }
    SetEditingItem(nullptr);
    FEditingItem = nullptr;
    if (view->IsFocusedView()) view->UpdateSiteTabStop(true);
    if (!FEdit) return;
    // A focused edit hands the focus back to the site, unless it is being left already. Its focus
    // and exit handlers are cut first, and editor checks are off during SetFocus.
    if (FEdit->Focused() && view->IsFocusedView() && !FExiting) {
        FEdit->SetModified(false);
        FEdit->OnFocusChanged = nullptr;
        // Leaving the edit must not hide it a second time.
        FEdit->OnExit = nullptr;
        TcxGridFlagGuard checks(FController->EditorCheckAllowed, false);
        if (TcxGridSite* site = FController->Site(); site && site->CanFocus()) site->SetFocus();
    } else {
        // Otherwise the focused record is redrawn, since its cell is no longer under an edit.
        FController->InvalidateFocusedRecord();
    }
    if (FEdit) ReleaseEdit(FExiting);
    FErrorOnExit = false;
}

void TcxGridEditingController::RemoveEdit(TcxCustomEditProperties* AProperties)
{
    if (!AProperties) return;
    // Properties that go away end the edit built on them. The second test catches an edit the
    // setter could not close.
    if (FEdit && FEditProperties == AProperties) SetEditingItem(nullptr);
    if (FEdit && FEditProperties == AProperties) {
        // Still shown (editing could not end by the setter): it goes now.
        FEditingItem = nullptr;
        ReleaseEdit();
    }
    FEditList->RemoveItem(AProperties);
}

// ---- questions

bool TcxGridEditingController::CanRemoveEditFocus()
{
    if (!IsEditing()) return true;
    // Focus may leave unless a focused edit is shown and is not being hidden.
    return !(FEdit && FEdit->Focused() && !FHiding);
}

bool TcxGridEditingController::IsEditHideNeededOnRecordChange()
{
    TcxCustomGridTableView* view = GridView();
    // Without AlwaysShowEditor, every record change hides the edit.
    if (!view->OptionsBehavior()->AlwaysShowEditor) return true;
    if (!FEditingItem) return false;
    // With AlwaysShowEditor, the edit stays across a record change only when all of these hold:
    // the item has no OnGetProperties and shows no buttons, its properties lack the mouse in-place
    // bit, and the view has neither OnEditing nor OnInitEdit.
    if (FEditingItem->OnGetProperties || FEditingItem->ShowButtons(false)) return true;
    TcxCustomEditProperties* properties = FEditingItem->GetProperties();
    if (properties && (properties->GetSupportedOperations() & esoMouseInplace)) return true;
    return static_cast<bool>(view->OnEditing) || static_cast<bool>(view->OnInitEdit);
}

// ---- the edit's events

void TcxGridEditingController::EditAfterKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    // Keys the table controller claims, such as navigation, reach it after the edit has handled
    // them.
    if (FController->IsKeyForController(Key, Shift)) FController->KeyDown(Key, Shift);
}

void TcxGridEditingController::EditChanged(TObject* Sender)
{
    // The properties' own handler runs first, then the view's event.
    if (FSavedChange) FSavedChange(Sender);
    if (FEditingItem) GridView()->DoEditChanged(FEditingItem);
}

void TcxGridEditingController::EditValueChanged(TObject* Sender)
{
    if (FSavedEditValueChanged) FSavedEditValueChanged(Sender);
    if (FEditingItem) GridView()->DoEditValueChanged(FEditingItem);
}

void TcxGridEditingController::EditEditing(TObject*, bool& CanEdit)
{
    if (!FEditingItem) {
        CanEdit = false;
        return;
    }
    // The record enters its edit state: what the data controller reports
    // meanwhile must not reload the edit being typed into.
    TcxGridFlagGuard initiating(FInitiatingEditing, true);
    CanEdit = FEditingItem->InitEditing();
}

// Leaving the edit accepts its value, unless an unchanged new record is cancelled on exit. If
// accepting throws, for instance on validation, the focus goes back to the edit and FErrorOnExit
// records the failure.
void TcxGridEditingController::EditExit(TObject*)
{
    if (!CanHideEditOnExit()) return;
    TcxGridFlagGuard exiting(FExiting, true);
    try {
        HideEdit(!FController->IsUnchangedNewRecordCancelledOnExit());
    } catch (...) {
        if (FEdit && FEdit->CanFocus()) FEdit->SetFocus();
        FErrorOnExit = true;
        throw;
    }
}

void TcxGridEditingController::EditFocusChanged(TObject*)
{
    if (TcxGridSite* site = FController->Site()) site->FocusChanged();
}

void TcxGridEditingController::EditKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    FController->MakeFocusedItemVisible();
    // Hiding and key handling run user events that may free the view; Alive() is checked before
    // the view is used again.
    TcxGridViewGuard guard(GridView());
    switch (Key) {
    case VK_RETURN: {
        // Enter accepts the value. With GoToNextCellOnEnter it then passes Enter to the
        // controller, marked as coming from the editor, and opens the edit on the item that is
        // focused after that.
        HideEdit(true);
        if (!guard.Alive()) return;
        if (GridView()->OptionsBehavior()->GoToNextCellOnEnter) {
            WORD key = VK_RETURN;
            {
                TcxGridFlagGuard fromEditor(FController->KeyFromEditor, true);
                FController->KeyDown(key, Shift);
            }
            if (guard.Alive()) ShowEdit();
        } else {
            FController->UpdateEditor();
        }
        // The key is consumed so the edit does not handle it as well.
        Key = 0;
        break;
    }
    case VK_ESCAPE: {
        bool modified = FEdit && FEdit->ModifiedAfterEnter();
        HideEdit(false);
        if (!guard.Alive()) return;
        FController->UpdateEditor();
        if (!modified && guard.Alive()) {
            // An unchanged editor closes and the table controller takes the
            // Esc as well (cancelling the record being edited).
            WORD key = VK_ESCAPE;
            FController->KeyDown(key, Shift);
        }
        Key = 0;
        break;
    }
    case VK_DELETE:
        // Only Ctrl+Delete with no other modifier goes to the table controller, and the edit also
        // keeps the key.
        if (Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) FController->KeyDown(Key, Shift);
        break;
    default: break;
    }
}

void TcxGridEditingController::EditPostEditValue(TObject*) { UpdateValue(); }

// ---- the delayed show

void TcxGridEditingController::StartEditShowingTimer(TcxCustomGridTableItem* AItem)
{
    StopEditShowingTimer();
    // The editing starts once the double-click time has passed, unless the timer is stopped first.
    FShowTimerItem = AItem;
    FShowTimer = std::make_unique<TTimer>();
    FShowTimer->SetInterval(cxControls::GetDblClickInterval());
    FShowTimer->OnTimer = [this](TObject*) {
        // The item is read before stopping, because stopping clears FShowTimerItem.
        TcxCustomGridTableItem* item = FShowTimerItem;
        StopEditShowingTimer();
        if (item) item->SetEditing(true);
    };
    FShowTimer->SetEnabled(true);
}

void TcxGridEditingController::StopEditShowingTimer()
{
    FShowTimer.reset();
    FShowTimerItem = nullptr;
}
