/*
 * Builds the options dialog that every export filter shares and runs it. The constructor lays out
 * the page-range group, the OK and Cancel buttons and a save dialog. A filter's own dialog then
 * calls AddOptionsGroup and AddCheckBox, which move the buttons down and grow the form. Run shows
 * the form modally, and CloseQuery keeps it open while a typed page list is invalid. After OK, Run
 * writes the page choice to the filter, calls copyBack, and asks for the file name.
 */
#include "frxExportDialog.h"

#include "Dialogs.h"
#include "StdCtrls.h"
#include "frxCtrls.h"
#include "SysUtils.h"
#include "frxClass.h"
#include "frxRes.h"
#include "frxUtils.h"
#include "frxrcExports.h"

QZ_CLASS_IMPL(TfrxExportDialog, TForm)

using frxCtrls::MakeControl;

TfrxExportDialog::TfrxExportDialog(TComponent* owner, const std::string& okName, const std::string& cancelName)
    : TForm(owner)
{
    frxrcExports::Initialize();
    SetBorderStyle(fbsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(277, 245);
    GroupPageRange = MakeControl<TGroupBox>(this, this, "GroupPageRange", 8, 4, 261, 126);
    AllRB = MakeControl<TRadioButton>(this, GroupPageRange, "AllRB", 12, 20, 237, 17);
    AllRB->SetChecked(true);
    CurPageRB = MakeControl<TRadioButton>(this, GroupPageRange, "CurPageRB", 12, 40, 237, 17);
    PageNumbersRB = MakeControl<TRadioButton>(this, GroupPageRange, "PageNumbersRB", 12, 60, 80, 17);
    PageNumbersE = MakeControl<TEdit>(this, GroupPageRange, "PageNumbersE", 96, 58, 153, 21);
    // Typing page numbers means they are wanted.
    PageNumbersE->OnChange = [this](TObject*) {
        if (!PageNumbersE->Text().empty()) PageNumbersRB->SetChecked(true);
    };
    DescrL = MakeControl<TLabel>(this, GroupPageRange, "DescrL", 12, 84, 237, 36);
    DescrL->SetAutoSize(false);
    DescrL->SetWordWrap(true);
    // With no option group added, this is the bottom edge of the page-range group (4 + 126) plus a
    // gap.
    FOptionsBottom = 138;
    OkButton = MakeControl<TButton>(this, this, okName, 110, 212, 75, 25);
    OkButton->SetDefault(true);
    OkButton->SetModalResult(mrOk);
    CancelButton = MakeControl<TButton>(this, this, cancelName, 194, 212, 75, 25);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName("SaveDialog1");
}

TGroupBox* TfrxExportDialog::AddOptionsGroup(const std::string& name, int height, int extraHeight)
{
    TGroupBox* g = MakeControl<TGroupBox>(this, this, name, 8, 136, 261, height);
    // Worked example for a group of height 88: the options end at 228, the buttons sit at 232, and
    // the form becomes 265 pixels tall, which is the button height plus a margin of 8.
    FOptionsBottom = 136 + height + 4;
    const int buttons = FOptionsBottom + extraHeight + 4;
    OkButton->SetTop(buttons);
    CancelButton->SetTop(buttons);
    SetClientSize(277, buttons + 25 + 8);
    ButtonsLast();
    return g;
}

TCheckBox* TfrxExportDialog::AddCheckBox(TWinControl* parent, const std::string& name, int left, int top)
{
    TCheckBox* c = MakeControl<TCheckBox>(this, parent, name, left, top, 237, 17);
    // Boxes placed inside a group box follow the group's own tab order, so only boxes placed on
    // the form itself push the buttons back.
    if (parent == this) ButtonsLast();
    return c;
}

void TfrxExportDialog::ButtonsLast()
{
    // The buttons under the options come after them in the tab order.
    OkButton->SetTabOrder(ControlCount());
    // Each button is sent to the end of the tab order, OK first, so that Cancel ends up after it.
    CancelButton->SetTabOrder(ControlCount());
}

void TfrxExportDialog::Localize() { frxRes::Resources().LocalizeForm(this); }

bool TfrxExportDialog::CloseQuery()
{
    if (!TForm::CloseQuery()) return false;
    // Only OK with the page-number choice selected is checked. Cancel, and the other two choices,
    // always close.
    if (ModalResult() != mrOk || !PageNumbersRB->Checked()) return true;
    const std::string text = PageNumbersE->Text();
    // A blank or whitespace-only entry counts as invalid, just like a malformed list.
    if (!Trim(text).empty() && frxUtils::ValidPageNumbers(text)) return true;
    frxUtils::ShowErrorBox(Format(frxRes::Resources().Get("ExportBadPages"), {text}));
    PageNumbersE->SetFocus();
    return false;
}

int TfrxExportDialog::Run(TfrxCustomExportFilter* filter, std::string& fileName,
                          const std::function<void()>& copyBack)
{
    // Returns at once if the dialog was cancelled, so the filter keeps its previous settings.
    if (ShowModal() != mrOk) return mrCancel;
    filter->CurPage = CurPageRB->Checked();
    // Typed numbers count only when their radio button is selected, and otherwise the filter gets
    // an empty list.
    filter->PageNumbers = PageNumbersRB->Checked() ? PageNumbersE->Text() : std::string();
    if (copyBack) copyBack();
    // Cancelling the file prompt also returns mrCancel, but the options copied above stay on the
    // filter. fileName is changed only on success.
    if (!SaveDialog1->Execute()) return mrCancel;
    fileName = SaveDialog1->FileName;
    return mrOk;
}
