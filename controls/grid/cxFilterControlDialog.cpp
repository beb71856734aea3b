/*
 * Builds and runs the modal filter builder dialog, which hosts a filter control above a bottom
 * panel of Open, Save As, OK, Cancel and Apply buttons. ExecuteFilterControlDialog creates the
 * control from a class and hands it to the dialog, which then owns it. It applies the look and
 * feel, color, link component, handlers and resource-string captions, and restores the size and
 * position saved when a dialog last closed. Apply, Open and Save As run the control's actions
 * through Guarded, so a failure is shown and the dialog stays open. Initialize installs
 * ShowFilterControlDialog, together with the simple filter dialog functions, as the grid's filter
 * dialogs.
 */
#include "cxFilterControlDialog.h"

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "SysUtils.h"
#include "cxButtons.h"
#include "cxFilterControl.h"
#include "cxFilterControlUtils.h"
#include "cxFilterDialog.h"
#include "cxGridCustomTableView.h"
#include "cxLookAndFeels.h"

using cxClasses::GetResourceString;

QZ_CLASS_IMPL(TfmFilterControlDialog, TForm)

namespace {

// Makes the parent both owner and parent of the new button, so the button is freed with it and
// shown inside it at the given left, top, width and height.
TcxButton* MakeButton(TWinControl* AParent, int L, int T, int W, int H)
{
    auto* b = new TcxButton(AParent);
    b->SetParent(AParent);
    b->SetBounds(L, T, W, H);
    return b;
}

// Shows a failure of an action the way the program shows errors; false then.
template <class F> bool Guarded(F AAction)
{
    // EAbort is caught first, so a silent abort only yields false; other std::exception errors
    // reach ShowException when an Application exists.
    try {
        AAction();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        if (Application) Application->ShowException(e);
        return false;
    }
}

}  // namespace

// Holds one rectangle for the whole program, written by DoClose and read by
// ExecuteFilterControlDialog; -1 in every field means no dialog has closed yet.
TRect& TfmFilterControlDialog::LastBounds()
{
    static TRect bounds{-1, -1, -1, -1};
    return bounds;
}

// Lays out the form in code. The bottom panel docks below and holds Open and Save As at its left.
// A right-docked inner panel holds OK, Cancel and Apply, so those stay at the right edge when the
// form is resized, down to the 520 by 165 minimum.
TfmFilterControlDialog::TfmFilterControlDialog(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetBounds(0, 0, 526, 363);
    Constraints()->SetMinWidth(520);
    Constraints()->SetMinHeight(165);
    pnlBottom = new TPanel(this);
    pnlBottom->SetParent(this);
    pnlBottom->SetHeight(38);
    pnlBottom->SetAlign(alBottom);
    pnlBottom->SetBevelOuter(bvNone);
    pnlBottom->SetCaption("");
    btOpen = MakeButton(pnlBottom, 6, 8, 74, 23);
    // The text before the bar is the short hint and the text after it the long one.
    btOpen->SetHint("Open|Opens an existing filter");
    btSave = MakeButton(pnlBottom, 85, 8, 76, 23);
    btSave->SetHint("Save As|Saves the active filter with a new name");
    pnlBottomRight = new TPanel(this);
    pnlBottomRight->SetParent(pnlBottom);
    pnlBottomRight->SetWidth(248);
    pnlBottomRight->SetAlign(alRight);
    pnlBottomRight->SetBevelOuter(bvNone);
    pnlBottomRight->SetCaption("");
    btOk = MakeButton(pnlBottomRight, 7, 8, 74, 23);
    btCancel = MakeButton(pnlBottomRight, 88, 8, 75, 23);
    // Esc presses Cancel, and mrCancel closes the modal dialog without applying.
    btCancel->SetCancel(true);
    btCancel->SetModalResult(mrCancel);
    btApply = MakeButton(pnlBottomRight, 167, 8, 75, 23);
    OpenDialog = new TOpenDialog(this);
    SaveDialog = new TSaveDialog(this);
    // Asks before overwriting an existing file.
    SaveDialog->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    // OK closes only once the filter was applied, so it has no modal result of its own.
    btOk->OnClick = [this](TObject*) { Ok(); };
    btApply->OnClick = [this](TObject*) { Apply(); };
    btOpen->OnClick = [this](TObject*) { Open(); };
    btSave->OnClick = [this](TObject*) { SaveAs(); };
}

TfmFilterControlDialog::~TfmFilterControlDialog()
{
    // The form is only the control's parent while FFilterControl owns it, so the control is taken
    // out of the form before it is deleted.
    if (FFilterControl) FFilterControl->SetParent(nullptr);
    FFilterControl.reset();
}

void TfmFilterControlDialog::SetFilterControl(std::unique_ptr<TcxCustomFilterControl> AControl)
{
    FFilterControl = std::move(AControl);
    // AControl must not be null, since it is used at once. From here on the dialog owns it, and it
    // fills the space above the bottom panel.
    FFilterControl->SetParent(this);
    FFilterControl->SetAlign(alClient);
    // The filter above the buttons comes first, and the dialog opens on it.
    FFilterControl->SetTabOrder(0);
    // Key 27 is Esc. Zeroing it stops the control from handling the key further, and the dialog
    // closes as if Cancel were pressed.
    FFilterControl->OnKeyPress = [this](TObject*, char& Key) {
        if (Key == 27) {
            Key = 0;
            SetModalResult(mrCancel);
        }
    };
}

void TfmFilterControlDialog::SetFileName(const std::string& AFileName)
{
    // This also becomes the default name for the next Save As. The caption shows the name without
    // its folder, for example "Filter builder - [untitled.flt]" with the default texts.
    SaveDialog->FileName = AFileName;
    SetCaption(Format("%s - [%s]", {GetResourceString(&cxSFilterControlDialogCaption), ExtractFileName(AFileName)}));
}

bool TfmFilterControlDialog::Apply()
{
    // True when the filter applied; on failure the error has already been shown.
    return Guarded([this] { FFilterControl->ApplyFilter(); });
}

void TfmFilterControlDialog::Ok()
{
    // A failed apply keeps the dialog open so the filter can be corrected.
    if (Apply()) SetModalResult(mrOk);
}

void TfmFilterControlDialog::Open()
{
    // Clearing the name opens the file dialog with no preselected file.
    OpenDialog->FileName.clear();
    if (!OpenDialog->Execute()) return;
    std::string name = OpenDialog->FileName;
    // The caption and the save name change only when the file loaded.
    if (Guarded([&] { FFilterControl->LoadFromFile(name); })) SetFileName(name);
}

void TfmFilterControlDialog::SaveAs()
{
    // The save dialog starts with the current file name set by SetFileName.
    if (!SaveDialog->Execute()) return;
    std::string name = SaveDialog->FileName;
    if (Guarded([&] { FFilterControl->SaveToFile(name); })) SetFileName(name);
}

void TfmFilterControlDialog::DoClose(TCloseAction& Action)
{
    // Stores left, top, right and bottom; closing at 100,50 with the 526 by 363 default size
    // stores {100, 50, 626, 413}.
    LastBounds() = TRect{Left(), Top(), Left() + Width(), Top() + Height()};
    TForm::DoClose(Action);
}

namespace cxFilterControlDialog {

// Returns false without showing anything when AFilterControlClass is null or does not create a
// TcxCustomFilterControl, freeing the created object in that case. Otherwise it returns true only
// when the dialog closes through OK after a successful apply.
bool ExecuteFilterControlDialog(TClass AFilterControlClass, TComponent* ALinkComponent, TcxLookAndFeel* ALookAndFeel,
                                TColor AColor, const std::string& AInitialDir, TNotifyEvent AOnShow,
                                TNotifyEvent AOnApplyFilter)
{
    std::unique_ptr<TfmFilterControlDialog> dialog(new TfmFilterControlDialog(nullptr));
    TObject* made = AFilterControlClass ? AFilterControlClass->Create(nullptr) : nullptr;
    std::unique_ptr<TcxCustomFilterControl> control(dynamic_cast<TcxCustomFilterControl*>(made));
    if (!control) {
        delete made;
        return false;
    }
    // Kept so the control can still be set up after the dialog takes ownership of it.
    TcxCustomFilterControl* c = control.get();
    dialog->SetFilterControl(std::move(control));
    // All five buttons and the control take the given look and feel as their master.
    if (ALookAndFeel) {
        for (TcxButton* b : {dialog->btOk, dialog->btCancel, dialog->btApply, dialog->btOpen, dialog->btSave})
            b->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
        c->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
    }
    // Only a control that implements IcxFilterLinkTarget receives the link component.
    if (auto* target = dynamic_cast<IcxFilterLinkTarget*>(c)) target->SetLinkComponent(ALinkComponent);
    // clDefault keeps the control's own color.
    if (AColor != clDefault) c->SetColor(AColor);
    c->OnApplyFilter = AOnApplyFilter;

    dialog->SetFileName(GetResourceString(&cxSFilterControlDialogNewFile));
    // The open and save dialogs share the start folder, default extension and file type filter.
    for (TOpenDialog* d : {dialog->OpenDialog, static_cast<TOpenDialog*>(dialog->SaveDialog)}) {
        d->InitialDir = AInitialDir;
        d->DefaultExt = GetResourceString(&cxSFilterControlDialogFileExt);
        d->Filter = GetResourceString(&cxSFilterControlDialogFileFilter);
    }
    dialog->OpenDialog->Title = GetResourceString(&cxSFilterControlDialogOpenDialogCaption);
    dialog->SaveDialog->Title = GetResourceString(&cxSFilterControlDialogSaveDialogCaption);
    dialog->btSave->SetCaption(GetResourceString(&cxSFilterControlDialogActionSaveCaption));
    dialog->btOpen->SetCaption(GetResourceString(&cxSFilterControlDialogActionOpenCaption));
    dialog->btApply->SetCaption(GetResourceString(&cxSFilterControlDialogActionApplyCaption));
    dialog->btOk->SetCaption(GetResourceString(&cxSFilterControlDialogActionOkCaption));
    dialog->btCancel->SetCaption(GetResourceString(&cxSFilterControlDialogActionCancelCaption));

    const TRect& last = TfmFilterControlDialog::LastBounds();
    // With no saved bounds the dialog is centered; otherwise it returns to the saved corner. Width
    // and height are restored only when they are positive.
    if (last.Left == -1 || last.Top == -1)
        dialog->SetPosition(poScreenCenter);
    else {
        dialog->SetPosition(poDesigned);
        dialog->SetLeft(last.Left);
        dialog->SetTop(last.Top);
    }
    if (last.Width() > 0 && last.Left != -1) dialog->SetWidth(last.Width());
    if (last.Height() > 0 && last.Top != -1) dialog->SetHeight(last.Height());
    dialog->OnShow = AOnShow;
    // The unique_ptr frees the dialog on return, and the dialog's destructor frees the filter
    // control.
    return dialog->ShowModal() == mrOk;
}

bool ShowFilterControlDialog(TComponent* ALinkComponent, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                             const std::string& AInitialDir, TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter)
{
    return ExecuteFilterControlDialog(TcxFilterControl::StaticClass(), ALinkComponent, ALookAndFeel, AColor,
                                      AInitialDir, AOnShow, AOnApplyFilter);
}

// Fills a TcxGridFilterDialogs table and installs it with SetFilterDialogs; the lambda only adapts
// ShowFilterControlDialog to the table's const reference event parameters.
void Initialize()
{
    TcxGridFilterDialogs dialogs;
    dialogs.IsComplexFilter = &cxFilterDialog::IsComplexFilter;
    dialogs.ShowFilterDialog = &cxFilterDialog::ShowFilterDialog;
    dialogs.ShowFilterControlDialog = [](TComponent* ALink, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                                         const std::string& AInitialDir, const TNotifyEvent& AOnShow,
                                         const TNotifyEvent& AOnApplyFilter) {
        return ShowFilterControlDialog(ALink, ALookAndFeel, AColor, AInitialDir, AOnShow, AOnApplyFilter);
    };
    cxGridCustomTableView::SetFilterDialogs(dialogs);
}

}  // namespace cxFilterControlDialog
