/*
 * Exports a report to a PDF file. Start creates the file object with the compression and
 * font-embedding options, and refuses to start without a file name. Each report page then gets a
 * PDF page, and each view is drawn onto it, except that the page background view is drawn as the
 * page background, and only when it is a picture. Finish sets the title, writes the whole file and
 * can open it. ShowModal loads the options into the dialog and copies the check boxes back only
 * through the callback given to Run.
 */
#include "frxExportPDF.h"

#include "Dialogs.h"
#include "StdCtrls.h"
#include "HostServices.h"
#include "Streams.h"
#include "TypInfo.h"
#include "frxPDFFile.h"
#include "frxRes.h"
#include "frxrcExports.h"

namespace {
using Props = std::vector<TPropInfo>;
// The published properties with their defaults: compression on, font embedding off, opening the
// file after export off, and the dialog shown.
void DefinePDFExport(Props& p)
{
    using E = TfrxPDFExport;
    p.push_back(PublishBool<E>("Compressed", &E::Compressed, &E::Compressed, true));
    p.push_back(PublishBool<E>("EmbeddedFonts", &E::EmbeddedFonts, &E::EmbeddedFonts, false));
    p.push_back(PublishString<E>("FileName", &E::FileName, &E::FileName));
    p.push_back(PublishBool<E>("OpenAfterExport", &E::OpenAfterExport, &E::OpenAfterExport, false));
    p.push_back(PublishBool<E>("ShowDialog", &TfrxCustomExportFilter::ShowDialog,
                               &TfrxCustomExportFilter::ShowDialog, true));
}
}  // namespace

QZ_CLASS_IMPL_PROPS(TfrxPDFExport, TfrxCustomExportFilter, DefinePDFExport)
QZ_CLASS_IMPL(TfrxPDFExportDialog, TfrxExportDialog)

TfrxPDFExport::TfrxPDFExport(TComponent* owner) : TfrxCustomExportFilter(owner) { frxrcExports::Initialize(); }

TfrxPDFExport::~TfrxPDFExport() = default;

std::string TfrxPDFExport::GetDescription() { return frxRes::Resources().Get("PDFexport"); }

bool TfrxPDFExport::Start()
{
    // With no file name, the export does not start; FPDF stays null, so later steps do nothing.
    if (FileName.empty()) return false;
    FPDF = std::make_unique<TfrxPDFFile>();
    FPDF->Compressed = Compressed;
    FPDF->EmbeddedFonts = EmbeddedFonts;
    FPage = nullptr;
    return true;
}

void TfrxPDFExport::StartPage(TfrxReportPage* page, int index)
{
    // When Start has failed, FPage stays null and ExportObject ignores every object.
    if (FPDF) FPage = FPDF->AddPage(page);
}

void TfrxPDFExport::ExportObject(TfrxComponent* obj)
{
    auto* view = DynamicCast<TfrxView>(obj);
    if (!view || !FPage) return;
    if (view->Name() == "_pagebackground") {
        // Under the objects, as the preview and the printer show the page.
        if (auto* back = DynamicCast<TfrxPictureView>(view)) FPage->DrawBackground(back);
        return;
    }
    FPage->DrawObject(view);
}

void TfrxPDFExport::Finish()
{
    if (!FPDF) return;
    // Taking the file out of FPDF makes a second call to Finish do nothing and ends any further
    // drawing.
    std::unique_ptr<TfrxPDFFile> pdf = std::move(FPDF);
    FPage = nullptr;
    if (Report) pdf->Title = Report->ReportOptions()->Name;
    pdf->Creator = "pemtal";
    SaveFileWhole(FileName, pdf->SaveToString());
    if (OpenAfterExport) ShellExecute("open", FileName, "", "", 1);
}

TfrxPDFExportDialog::TfrxPDFExportDialog(TComponent* owner) : TfrxExportDialog(owner, "OkB", "CancelB")
{
    SetName("frxPDFExportDialog");
    GroupQuality = AddOptionsGroup("GroupQuality", 64, 22);
    CompressedCB = AddCheckBox(GroupQuality, "CompressedCB", 12, 20);
    EmbeddedCB = AddCheckBox(GroupQuality, "EmbeddedCB", 12, 40);
    OpenCB = AddCheckBox(this, "OpenCB", 20, OptionsBottom());
    SaveDialog1->DefaultExt = "pdf";
    Localize();
}

int TfrxPDFExport::ShowModal()
{
    TfrxPDFExportDialog dlg(nullptr);
    dlg.OpenCB->SetChecked(OpenAfterExport);
    dlg.CompressedCB->SetChecked(Compressed);
    dlg.EmbeddedCB->SetChecked(EmbeddedFonts);
    // The options change only if Run invokes the callback; otherwise they keep the values loaded
    // into the dialog above.
    return dlg.Run(this, FileName, [&] {
        OpenAfterExport = dlg.OpenCB->Checked();
        Compressed = dlg.CompressedCB->Checked();
        EmbeddedFonts = dlg.EmbeddedCB->Checked();
    });
}
