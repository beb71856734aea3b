/*
 * A modal print dialog for choosing a printer, the pages, the copies and the page order. The
 * constructor builds and localizes the controls. DoShow fills the printer list from the global
 * printers and remembers the current one. Picking another entry switches the global current
 * printer at once. CloseQuery checks an OK close and asks for an output file when printing to
 * file, and DoHide restores the earlier printer when the dialog closes without OK. Execute seeds
 * the controls from a TfrxPrintChoice, shows the dialog and writes the user's answers back into
 * it.
 */
#include "frxPrintDialog.h"

#include "ComCtrls.h"
#include "Dialogs.h"
#include "StdCtrls.h"
#include "frxCtrls.h"
#include "SysUtils.h"
#include "frxPreviewPages.h"
#include "frxPrinter.h"
#include "frxRes.h"
#include "frxUtils.h"
#include "frxrcExports.h"

QZ_CLASS_IMPL(TfrxPrintDialog, TForm)

using frxCtrls::MakeControl;

TfrxPrintDialog::TfrxPrintDialog(TComponent* owner) : TForm(owner)
{
    frxrcExports::Initialize();
    SetName("frxPrintDialog");
    SetBorderStyle(fbsDialog);
    TForm::SetPosition(poScreenCenter);
    SetClientSize(420, 330);
    Label12 = MakeControl<TGroupBox>(this, this, "Label12", 8, 4, 404, 116);
    PrintersCB = MakeControl<TComboBox>(this, Label12, "PrintersCB", 10, 20, 290, 22);
    PrintersCB->SetStyle(csDropDownList);
    PropButton = MakeControl<TButton>(this, Label12, "PropButton", 308, 18, 86, 25);
    TypeL = MakeControl<TLabel>(this, Label12, "TypeL", 10, 50, 50, 16);
    TypeL1 = MakeControl<TLabel>(this, Label12, "TypeL1", 64, 50, 330, 16);
    WhereL = MakeControl<TLabel>(this, Label12, "WhereL", 10, 68, 50, 16);
    WhereL1 = MakeControl<TLabel>(this, Label12, "WhereL1", 64, 68, 330, 16);
    FileCB = MakeControl<TCheckBox>(this, Label12, "FileCB", 10, 90, 180, 17);
    FileCB->SetCaption("打印到文件");
    ReverseCB = MakeControl<TCheckBox>(this, Label12, "ReverseCB", 200, 90, 194, 17);
    ReverseCB->SetCaption("逆页序打印(&V)");
    Label1 = MakeControl<TGroupBox>(this, this, "Label1", 8, 126, 220, 158);
    AllRB = MakeControl<TRadioButton>(this, Label1, "AllRB", 10, 20, 200, 17);
    AllRB->SetCaption("全部(&A)");
    AllRB->SetChecked(true);
    CurPageRB = MakeControl<TRadioButton>(this, Label1, "CurPageRB", 10, 40, 200, 17);
    CurPageRB->SetCaption("当前页(&E)");
    PageNumbersRB = MakeControl<TRadioButton>(this, Label1, "PageNumbersRB", 10, 60, 80, 17);
    PageNumbersRB->SetCaption("页数(&G):");
    PageNumbersE = MakeControl<TEdit>(this, Label1, "PageNumbersE", 92, 58, 118, 21);
    // Typing a non-empty page list selects the page-numbers button so that the text is used;
    // emptying the box leaves the selection as it was.
    PageNumbersE->OnChange = [this](TObject*) {
        if (!PageNumbersE->Text().empty()) PageNumbersRB->SetChecked(true);
    };
    DescrL = MakeControl<TLabel>(this, Label1, "DescrL", 10, 86, 200, 66);
    DescrL->SetAutoSize(false);
    DescrL->SetWordWrap(true);
    Label2 = MakeControl<TGroupBox>(this, this, "Label2", 236, 126, 176, 158);
    CopiesL = MakeControl<TLabel>(this, Label2, "CopiesL", 10, 24, 70, 16);
    CopiesE = MakeControl<TEdit>(this, Label2, "CopiesE", 84, 20, 50, 21);
    CopiesE->SetText("1");
    UpDown1 = MakeControl<TUpDown>(this, Label2, "UpDown1", 134, 20, 16, 21);
    // The up-down keeps its value within 1..9999, but the edit can still be typed into freely, so
    // CloseQuery checks the text again.
    UpDown1->SetMin(1);
    UpDown1->SetMax(9999);
    UpDown1->SetAssociate(CopiesE);
    // The box and its label, which toggles it.
    CollateCB = MakeControl<TCheckBox>(this, Label2, "CollateCB", 10, 52, 17, 17);
    CollateL = MakeControl<TLabel>(this, Label2, "CollateL", 30, 53, 136, 16);
    CollateL->SetFocusControl(CollateCB);
    CollateL->OnClick = [this](TObject*) { CollateCB->SetChecked(!CollateCB->Checked()); };
    PrintL = MakeControl<TLabel>(this, Label2, "PrintL", 10, 90, 156, 16);
    PrintPagesCB = MakeControl<TComboBox>(this, Label2, "PrintPagesCB", 10, 110, 156, 22);
    PrintPagesCB->SetStyle(csDropDownList);
    const TfrxResources& res = frxRes::Resources();
    // Item order must follow TfrxPrintPages, because Execute casts the item index straight to that
    // enum, clamped to 0..2.
    for (const char* k : {"ppAll", "ppOdd", "ppEven"}) PrintPagesCB->Items()->Add(res.Get(k));
    PrintPagesCB->SetItemIndex(0);
    OkB = MakeControl<TButton>(this, this, "OkB", 256, 296, 75, 25);
    OkB->SetDefault(true);
    OkB->SetModalResult(mrOk);
    CancelB = MakeControl<TButton>(this, this, "CancelB", 337, 296, 75, 25);
    CancelB->SetCancel(true);
    CancelB->SetModalResult(mrCancel);
    FileDlg = new TSaveDialog(this);
    FileDlg->SetName("FileDlg");
    FileDlg->Filter = "打印机文件 (*.prn)|*.prn";
    FileDlg->Title = "打印到文件";
    FileDlg->DefaultExt = "prn";
    PrintersCB->OnChange = [this](TObject*) { PrinterChanged(); };
    PropButton->OnClick = [](TObject*) {
        // Opens the setup of whichever printer is current, which PrinterChanged has already set
        // from the list.
        if (TfrxCustomPrinter* p = Printers().Printer()) p->ShowSetupDialog();
    };
    res.LocalizeForm(this);
}

void TfrxPrintDialog::DoShow()
{
    TForm::DoShow();
    TfrxPrinters& printers = Printers();
    // List positions match printer indexes, since PrinterChanged hands ItemIndex straight to
    // SetPrinterIndex.
    PrintersCB->Items()->Assign(printers.PrinterNames());
    // Kept for DoHide, because choosing an entry changes the global current printer before the
    // user presses OK.
    FOldPrinter = printers.PrinterIndex();
    PrintersCB->SetItemIndex(FOldPrinter);
    PrinterChanged();
}

void TfrxPrintDialog::PrinterChanged()
{
    TfrxPrinters& printers = Printers();
    // An index of -1 (nothing chosen) leaves the current printer unchanged; the labels then show
    // the current printer's name and port, or are blank when there is none.
    if (PrintersCB->ItemIndex() >= 0) printers.SetPrinterIndex(PrintersCB->ItemIndex());
    TfrxCustomPrinter* p = printers.Printer();
    TypeL1->SetCaption(p ? p->Name() : std::string());
    WhereL1->SetCaption(p ? p->Port() : std::string());
}

bool TfrxPrintDialog::CloseQuery()
{
    if (!TForm::CloseQuery()) return false;
    // Only an OK close is checked; any other result closes without these tests.
    if (ModalResult() != mrOk) return true;
    const TfrxResources& res = frxRes::Resources();
    if (PageNumbersRB->Checked() && !frxUtils::ValidPageNumbers(PageNumbersE->Text())) {
        frxUtils::ShowErrorBox(Format(res.Get("ExportBadPages"), {PageNumbersE->Text()}));
        return false;
    }
    int copies = 0;
    // For example, " 3 " is accepted as 3, while "0" or "abc" shows the error and keeps the dialog
    // open.
    if (!TryStrToInt(Trim(CopiesE->Text()), copies) || copies < 1) {
        frxUtils::ShowErrorBox(Format(res.Get("PrintBadCopies"), {CopiesE->Text()}));
        return false;
    }
    TfrxCustomPrinter* p = Printers().Printer();
    // The file name is cleared on every OK, so an earlier print-to-file choice does not carry over
    // to this job.
    if (p) p->FileName.clear();
    if (FileCB->Checked()) {
        if (!FileDlg->Execute()) {
            // Dismissing the file dialog turns the OK into a cancel, so DoHide restores the old
            // printer and Execute returns false.
            SetModalResult(mrCancel);
            return true;
        }
        // A name without an extension prints to a .prn file; one with its
        // own (the PDF-file printer's .pdf) keeps it.
        std::string name = FileDlg->FileName;
        if (ExtractFileExt(name).empty()) name += ".prn";
        if (p) p->FileName = name;
    }
    return true;
}

void TfrxPrintDialog::DoHide()
{
    TForm::DoHide();
    // Cancelled: the printer chosen before stays the current one.
    if (ModalResult() != mrOk && FOldPrinter >= 0) Printers().SetPrinterIndex(FOldPrinter);
}

namespace frxPrintDialog {
bool Execute(TfrxReport* report, TfrxPrintChoice& choice)
{
    TfrxPrintDialog dlg(nullptr);
    // A Copies value below 1 is shown as 1, matching the up-down's minimum.
    dlg.UpDown1->SetPosition(std::max(choice.Copies, 1));
    dlg.CopiesE->SetText(IntToStr(std::max(choice.Copies, 1)));
    dlg.CollateCB->SetChecked(choice.Collate);
    dlg.PageNumbersE->SetText(choice.PageNumbers);
    dlg.PrintPagesCB->SetItemIndex(int(choice.PrintPages));
    if (dlg.ShowModal() != mrOk) return false;
    // CloseQuery has already accepted this trimmed text as a whole number of at least 1 before the
    // dialog could return mrOk.
    choice.Copies = StrToInt(Trim(dlg.CopiesE->Text()));
    choice.Collate = dlg.CollateCB->Checked();
    choice.Reverse = dlg.ReverseCB->Checked();
    choice.PrintPages = TfrxPrintPages(std::clamp(dlg.PrintPagesCB->ItemIndex(), 0, 2));
    // Current page becomes the preview's ShownPage, or "1" when there is no report, no preview
    // pages or no positive shown page. The page-numbers button uses the typed list. All pages
    // leaves the list empty.
    if (dlg.CurPageRB->Checked()) {
        const int shown = report && report->PreviewPages() ? report->PreviewPages()->ShownPage : 0;
        choice.PageNumbers = IntToStr(shown > 0 ? shown : 1);
    } else if (dlg.PageNumbersRB->Checked()) {
        choice.PageNumbers = dlg.PageNumbersE->Text();
    } else {
        choice.PageNumbers.clear();
    }
    return true;
}
}  // namespace frxPrintDialog
