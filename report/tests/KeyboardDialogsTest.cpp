// The report's dialogs (printing, the exports' options, the page settings,
// the search, the password) walked by the keyboard alone: Tab reaches every
// field in reading order and comes round, Shift+Tab walks it back, each
// label's accelerator takes the keyboard to its field, Esc cancels.
#include "GuiTesting.h"
#include "TabWalk.h"
#include "frxClass.h"
#include "frxExportImage.h"
#include "frxExportPDF.h"
#include "frxExportRTF.h"
#include "frxExportXLS.h"
#include "frxPassw.h"
#include "frxPreviewPageSettings.h"
#include "frxPrintDialog.h"
#include "frxSearchDialog.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(KeyboardDialogs, EveryDialogIsWalkedByTheKeyboardAlone)
{
    GuiTest::Init();
    TfrxReportPage page(nullptr);
    page.SetDefaults();
    const std::pair<const char*, std::function<TForm*()>> dialogs[] = {
        {"print", [] { return new TfrxPrintDialog(nullptr); }},
        {"PDF export", [] { return new TfrxPDFExportDialog(nullptr); }},
        {"workbook export", [] { return new TfrxXLSExportDialog(nullptr); }},
        {"RTF export", [] { return new TfrxRTFExportDialog(nullptr); }},
        {"picture export", [] { return new TfrxIMGExportDialog(nullptr); }},
        {"page settings",
         [&] {
             auto* d = new TfrxPageSettingsForm(nullptr);
             d->SetPage(&page);
             return d;
         }},
        {"search", [] { return new TfrxSearchDialog(nullptr); }},
        {"password", [] { return new TfrxPasswordForm(nullptr); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<TForm> d(make());
        std::vector<std::string> faults;
        bool shown = false;
        GuiTest::Later([&] {
            shown = d->Visible() && d->FormState().Contains(fsModal);
            if (shown) faults = GuiTest::KeyboardFaults(d.get());
            if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
        });
        d->ShowModal();
        GuiTest::ProcessEvents();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(faults.empty()) << name << ":" << GuiTest::Lines(faults);
    }
}

}  // namespace
