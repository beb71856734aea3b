// The designer's dialogs walked by the keyboard alone: Tab reaches every
// field in reading order and comes round, Shift+Tab walks it back, each
// label's accelerator takes the keyboard to its field, Esc cancels.
#include "EditorFixture.h"

#include "StringLists.h"
#include "TabWalk.h"
#include "frxBarcode.h"
#include "frxBarcodeEditor.h"
#include "frxEditDataBand.h"
#include "frxEditExpr.h"
#include "frxEditFormat.h"
#include "frxEditFrame.h"
#include "frxEditGroup.h"
#include "frxEditHighlight.h"
#include "frxEditMemo.h"
#include "frxEditOptions.h"
#include "frxEditPage.h"
#include "frxEditPicture.h"
#include "frxEditReport.h"
#include "frxEditReportData.h"
#include "frxEditStrings.h"
#include "frxEditStyle.h"
#include "frxEditSysMemo.h"
#include "frxEditVar.h"
#include "frxNewItem.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// TEditorFixture supplies the Designer, Report and Page used below, and AddDataSet.
struct KeyboardDialogs : ::testing::Test, TEditorFixture {
    // The faults of the dialog the opener shows, which is then cancelled.
    std::vector<std::string> Walk(const std::function<void()>& open)
    {
        // The dialogs are modal and open() returns only once they close, so the check is queued
        // with Later before open() and runs inside the dialog's loop.
        std::vector<std::string> faults;
        bool shown = false;
        GuiTest::Later([&] {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                TCustomForm* f = Screen->Forms(i);
                // Takes the first visible modal form, records its keyboard faults and then cancels
                // it unless it has already closed.
                if (!f->Visible() || !f->FormState().Contains(fsModal)) continue;
                shown = true;
                faults = GuiTest::KeyboardFaults(f);
                if (f->ModalResult() == mrNone) f->SetModalResult(mrCancel);
                return;
            }
        });
        open();
        // Drains pending events so the queued check has run before shown is read; if no modal form
        // came up, that is reported as a fault.
        GuiTest::ProcessEvents();
        if (!shown) faults.push_back("no dialog came up");
        return faults;
    }
};

TEST_F(KeyboardDialogs, EveryDialogIsWalkedByTheKeyboardAlone)
{
    // A band, memo, group header and bar code are created so that every editor below has an object
    // to open; Fill runs after they all exist.
    AddDataSet("学员", {"Name", "Sex"});
    auto* band = new TfrxMasterData(Page);
    band->SetName("MasterData1");
    auto* memo = new TfrxMemoView(band);
    memo->SetName("Memo1");
    auto* header = new TfrxGroupHeader(Page);
    header->SetName("GroupHeader1");
    // The bar code editor unit is set up before the bar code view is created and edited.
    frxBarcodeEditor::Initialize();
    auto* code = new TfrxBarCodeView(Page);
    code->SetName("BarCode1");
    Designer.Fill();
    // These locals outlive every dialog because the openers capture them by reference.
    TfrxFormat format;
    TfrxFrame frame;
    TfrxPicture picture;
    TStringList lines;
    std::string text;
    TfrxDesignerOptions options;

    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"format", [&] { frxEditFormat::EditFormat(nullptr, &format); }},
        {"frame", [&] { frxEditFrame::EditFrame(nullptr, &frame); }},
        {"page", [&] { frxEditPage::EditPage(nullptr, &Designer); }},
        {"memo", [&] { frxEditMemo::EditMemo(nullptr, &Designer, memo); }},
        {"group", [&] { frxEditGroup::EditGroup(nullptr, &Designer, header); }},
        {"data band", [&] { frxEditDataBand::EditDataBand(nullptr, &Report, band); }},
        {"picture", [&] { frxEditPicture::EditPicture(nullptr, &picture); }},
        {"system text", [&] { frxEditSysMemo::EditSysText(nullptr, &Designer, text); }},
        {"lines", [&] { frxEditStrings::EditStrings(nullptr, &lines); }},
        {"options", [&] { frxEditOptions::EditOptions(nullptr, options); }},
        {"report settings", [&] { frxEditReport::EditReportSettings(nullptr, &Report); }},
        {"variables", [&] { frxEditVar::EditVariables(&Designer); }},
        {"highlight", [&] { frxEditHighlight::EditHighlight(nullptr, &Designer, memo); }},
        {"styles", [&] { frxEditStyle::EditStyles(nullptr, &Report); }},
        {"report data", [&] { frxEditReportData::EditReportData(nullptr, &Report); }},
        {"bar code", [&] { frxBarcodeEditor::EditBarcode(nullptr, &Designer, code); }},
        {"expression", [&] { frxEditExpr::EditExpression(&Designer, "1 + "); }},
        {"new item", [&] { frxNewItem::Execute(&Designer); }},
    };
    for (const auto& [name, open] : dialogs) {
        // SCOPED_TRACE adds the dialog name to any failure raised inside Walk.
        SCOPED_TRACE(name);
        const std::vector<std::string> faults = Walk(open);
        EXPECT_TRUE(faults.empty()) << name << ":" << GuiTest::Lines(faults);
    }
}

// The dialogs whose OK and Cancel are tool buttons, out of Tab's way:
// Ctrl+Enter confirms them and Esc cancels them. The keyboard could not
// leave the variables, the styles or the picture dialog at all.
TEST_F(KeyboardDialogs, ToolButtonDialogsTakeCtrlEnterAndEsc)
{
    TfrxPicture picture;
    const std::pair<const char*, std::function<bool()>> dialogs[] = {
        {"variables", [&] { return frxEditVar::EditVariables(&Designer); }},
        {"styles", [&] { return frxEditStyle::EditStyles(nullptr, &Report); }},
        {"picture", [&] { return frxEditPicture::EditPicture(nullptr, &picture); }},
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        // Each dialog is opened twice: once confirmed with Ctrl+Enter and once cancelled with Esc.
        for (const bool confirm : {true, false}) {
            bool up = false;
            int answered = mrNone;
            GuiTest::Later([&] {
                TCustomForm* f = nullptr;
                for (int i = 0; i < Screen->FormCount() && !f; ++i)
                    if (Screen->Forms(i)->Visible() && Screen->Forms(i)->FormState().Contains(fsModal)) f = Screen->Forms(i);
                up = f != nullptr;
                if (!f) return;
                if (confirm) GuiTest::KeyPress(VK_RETURN, {ssCtrl});
                else GuiTest::KeyPress(VK_ESCAPE);
                // The modal result is read right after the key, before the fallback below can
                // change it.
                answered = f->ModalResult();
                // Should the key do nothing, the dialog does not stay up.
                if (f->ModalResult() == mrNone) f->SetModalResult(mrAbort);
            });
            // open() must return true only for Ctrl+Enter; with the mrAbort fallback it returns
            // false, so a key that does nothing fails the confirm case.
            EXPECT_EQ(open(), confirm) << (confirm ? "Ctrl+Enter" : "Esc");
            EXPECT_TRUE(up);
            EXPECT_EQ(answered, confirm ? mrOk : mrCancel) << (confirm ? "Ctrl+Enter" : "Esc");
        }
    }
}

}  // namespace
