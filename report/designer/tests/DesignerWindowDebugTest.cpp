// The designer window's preview, debug and search commands: its keys and
// buttons reach the debug run, and the window holds still while a run waits.
#include "ActnList.h"
#include "ComCtrls.h"
#include "DesignerFormFixture.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "frxDesgnDebug.h"
#include "frxSyntaxMemo.h"

namespace {

using Fixture = TDesignerFormFixture;

struct TRunnerScope {
    std::function<void(TfrxReport*)> Saved = frxClass::PreviewRunner;
    int Previews = 0;
    // Builds the report as the modal preview does.
    TRunnerScope()
    {
        frxClass::PreviewRunner = [this](TfrxReport* r) {
            ++Previews;
            if (r->PreviewPages()->Count() == 0) r->PrepareForPreview();
        };
    }
    ~TRunnerScope() { frxClass::PreviewRunner = Saved; }
};

TEST_F(Fixture, PreviewOfCodeThatDoesNotCompileShowsTheErrorInTheCode)
{
    TRunnerScope runner;
    TfrxDesignerForm* f = Open();
    ASSERT_NE(f->Page(), nullptr);
    f->CodeWindow()->Model()->SetText("begin\n  ShowMessage(;\nend.");
    f->PreviewCmd->Execute();
    EXPECT_EQ(runner.Previews, 0);
    EXPECT_EQ(f->Page(), nullptr);
    EXPECT_EQ(f->Tab->TabIndex(), 0);
    EXPECT_EQ(f->CodeWindow()->GetCaretPos().Y, 2);
    EXPECT_FALSE(f->CodeWindow()->Model()->Message().empty());

    // Mended, the report previews and the window stays on the code page.
    f->CodeWindow()->Model()->SetText("begin\nend.");
    f->PreviewCmd->Execute();
    EXPECT_EQ(runner.Previews, 1);
    EXPECT_EQ(f->Page(), nullptr);
}

TEST_F(Fixture, WhileARunWaitsTheWindowKeepsOnlyTheRunCommands)
{
    TRunnerScope runner;
    TfrxDesignerForm* f = Open();
    f->CodeWindow()->Model()->SetText("var i: Integer;\nbegin\n  i := 1;\n  i := 2;\n  ShowMessage(i);\nend.");
    f->SetPage(nullptr);
    f->CodeWindow()->SetCaretPos(1, 4);
    struct Seen {
        bool Undo, Open, Tab, Find, Run, Step, Stop, Evaluate, Closes, Paused;
        int Line;
    } seen{};
    // At the stop, as the operator would: look, then Stop.
    auto windowHook = f->Debug->DebugStateChanged;
    bool stopped = false;
    f->Debug->DebugStateChanged = [&] {
        windowHook();
        if (!f->Debug->ScriptPaused || stopped) return;
        stopped = true;
        GuiTest::Later([&] {
            seen = {f->UndoCmd->Enabled(), f->OpenCmd->Enabled(), f->TabChanging(), f->FindMI->Enabled(),
                    f->RunScriptB->Enabled(), f->StepScriptB->Enabled(), f->StopScriptB->Enabled(),
                    f->EvaluateB->Enabled(), f->CloseQuery(), f->Debug->ScriptPaused,
                    f->CodeWindow()->Model()->ActiveLine};
            f->StopScriptB->Click();
        });
    };
    // Run to the caret's line, as F4 does.
    f->Show();
    f->CodeWindow()->SetFocus();
    GuiTest::KeyDown(VK_F4);
    EXPECT_TRUE(seen.Paused);
    EXPECT_EQ(seen.Line, 4);
    EXPECT_FALSE(seen.Undo);
    EXPECT_FALSE(seen.Open);
    EXPECT_FALSE(seen.Tab);
    EXPECT_FALSE(seen.Find);
    EXPECT_TRUE(seen.Run);
    EXPECT_TRUE(seen.Step);
    EXPECT_TRUE(seen.Stop);
    EXPECT_TRUE(seen.Evaluate);
    EXPECT_FALSE(seen.Closes);
    // Stopped: no preview of a build cut short, and everything is back.
    EXPECT_EQ(runner.Previews, 0);
    EXPECT_FALSE(f->Debug->ScriptRunning);
    EXPECT_EQ(f->CodeWindow()->Model()->ActiveLine, -1);
    EXPECT_TRUE(f->OpenCmd->Enabled());
    EXPECT_TRUE(f->TabChanging());
    EXPECT_TRUE(f->FindMI->Enabled());
    EXPECT_FALSE(f->StopScriptB->Enabled());
    f->Hide();
}

// The code page's bar: the labelled language box, then the script buttons,
// none covering another, each found where it is drawn and doing its work
// when clicked.
TEST_F(Fixture, TheCodeBarShowsTheLanguageBoxAndEveryScriptButton)
{
    TRunnerScope runner;
    TfrxDesignerForm* f = Open();
    f->CodeWindow()->Model()->SetText("begin\nend.");
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 900, 600);
    f->Show();
    f->SetPage(nullptr);
    GuiTest::ProcessEvents();
    TToolBar* bar = f->CodeTB;
    ASSERT_TRUE(bar->Visible());
    EXPECT_TRUE(f->LangL->Visible());
    EXPECT_EQ(f->LangL->Caption(), "语言:");
    EXPECT_EQ(f->LangCB->Width(), 120);
    EXPECT_EQ(f->LangCB->Text(), Report->ScriptLanguage);
    const std::pair<const char*, TControl*> parts[] = {
        {"LangL", f->LangL},           {"LangCB", f->LangCB},           {"OpenScriptB", f->OpenScriptB},
        {"SaveScriptB", f->SaveScriptB}, {"RunScriptB", f->RunScriptB}, {"StepScriptB", f->StepScriptB},
        {"StopScriptB", f->StopScriptB}, {"EvaluateB", f->EvaluateB}};
    const TRect client = bar->ClientRect();
    for (size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(parts[i].first);
        const TRect r = parts[i].second->BoundsRect();
        EXPECT_TRUE(parts[i].second->Visible());
        EXPECT_GT(r.Width(), 0);
        EXPECT_GE(r.Left, client.Left);
        EXPECT_LE(r.Right, client.Right);
        EXPECT_GE(r.Top, client.Top);
        EXPECT_LE(r.Bottom, client.Bottom);
        for (size_t j = 0; j < i; ++j) {
            TRect both;
            EXPECT_FALSE(IntersectRect(both, r, parts[j].second->BoundsRect())) << "covers " << parts[j].first;
        }
        if (i > 0) EXPECT_GT(r.Left, parts[i - 1].second->BoundsRect().Left) << "out of order";
    }
    // Each button is the control found at its own centre.
    for (size_t i = 2; i < std::size(parts); ++i) {
        const TRect r = parts[i].second->BoundsRect();
        EXPECT_EQ(bar->ControlAtPos(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, true), parts[i].second)
            << parts[i].first;
    }
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(bar));
    ASSERT_TRUE(shot);
    GuiTest::SavePng(bar, "designer-code-bar.png");
    // The label's text is drawn: dark pixels inside it.
    const TRect label = f->LangL->BoundsRect();
    int dark = 0;
    for (int y = label.Top; y < label.Bottom; ++y)
        for (int x = label.Left; x < label.Right; ++x)
            if ((shot->Canvas()->Pixels(x, y) & 0xFF) < 0x60) ++dark;
    EXPECT_GT(dark, 5);

    auto clickAt = [&](TControl* c) {
        const TRect r = c->BoundsRect();
        GuiTest::Click(bar, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        GuiTest::ProcessEvents();
    };
    clickAt(f->OpenScriptB);
    EXPECT_EQ(Host->CallsOf(THostCallKind::OpenFile).size(), 1u);
    clickAt(f->SaveScriptB);
    EXPECT_EQ(Host->CallsOf(THostCallKind::SaveFile).size(), 1u);
    clickAt(f->RunScriptB);
    EXPECT_EQ(runner.Previews, 1);
    // Step stops at the first line; Stop, clicked there, ends the run.
    f->CodeWindow()->Model()->SetText("var i: Integer;\nbegin\n  i := 1;\nend.");
    auto windowHook = f->Debug->DebugStateChanged;
    bool paused = false;
    f->Debug->DebugStateChanged = [&] {
        windowHook();
        if (!f->Debug->ScriptPaused || paused) return;
        paused = true;
        GuiTest::Later([&] { clickAt(f->StopScriptB); });
    };
    clickAt(f->StepScriptB);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(f->Debug->ScriptRunning);
    EXPECT_EQ(runner.Previews, 1);
    f->Hide();
}

}  // namespace
