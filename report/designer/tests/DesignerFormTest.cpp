// The designer window: opening a layout, pages and tabs, the close
// question, saving through the application's hook, undo and redo, the
// clipboard, restrictions, units and zoom, and the modal loop.
#include "DesignerFormFixture.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Menus.h"
#include "frxDesgn.h"
#include "frxSyntaxMemo.h"
#include "frxDesgnEditors.h"
#include "frxRes.h"
#include "frxResImages.h"
#include "IniFiles.h"
#include "frxDataTree.h"
#include "frxInsp.h"
#include "frxDock.h"
#include "TextUtils.h"
#include "frxDesgnWorkspace1.h"

#include <cmath>

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

using Fixture = TDesignerFormFixture;

std::vector<std::string> TabTexts(TfrxDesignerForm* f)
{
    std::vector<std::string> out;
    for (int i = 0; i < f->Tab->Tabs()->Count(); ++i) out.push_back(f->Tab->Tabs()->Strings(i));
    return out;
}

TEST_F(Fixture, OpensOnTheFirstPageWithTabsCaptionAndNothingToUndo)
{
    TfrxDesignerForm* f = Open();
    EXPECT_EQ(TabTexts(f), (std::vector<std::string>{"代码", "Page1"}));
    EXPECT_EQ(f->Tab->TabIndex(), 1);
    EXPECT_EQ(f->Page(), Report->PageAt(0));
    EXPECT_EQ(f->Caption(), "报表设计器 - 未命名.fr3");
    EXPECT_EQ(f->FileMenu->Caption(), "文件(&F)");
    // The commands take their texts from the designer's text block, and
    // their menu items and buttons show them (the file menu was blank).
    const std::pair<TAction*, const char*> texts[] = {
        {f->NewReportCmd, "新建报表"}, {f->OpenCmd, "打开..."}, {f->SaveCmd, "保存"},
        {f->ExitCmd, "退出"},          {f->UndoCmd, "撤消"},
    };
    for (const auto& [cmd, text] : texts) EXPECT_EQ(cmd->Caption(), text) << cmd->Name();
    for (int i = 0; i < f->FileMenu->Count(); ++i)
        if (TMenuItem* m = f->FileMenu->Items(i); m->Action())
            EXPECT_FALSE(m->Caption().empty()) << "file menu item " << i;
    EXPECT_EQ(f->SaveCmd->Hint(), "保存报表");
    // So do the menu items named in it: the band kinds showed their names.
    TMenuItem* bands = f->BandsPopup->Items();
    ASSERT_GT(bands->Count(), 6);
    EXPECT_EQ(bands->Items(0)->Caption(), "报表标题(&T)");
    EXPECT_EQ(bands->Items(6)->Caption(), "主项数据(&1)");
    // Every object of the page, then the report, then the page; the page selected.
    ASSERT_EQ(f->Objects()->Count(), 7);
    EXPECT_EQ(f->Objects()->Items(5), Report.get());
    EXPECT_EQ(f->Objects()->Items(6), Report->PageAt(0));
    ASSERT_EQ(f->SelectedObjects()->Count(), 1);
    EXPECT_EQ(f->SelectedObjects()->Items(0), Report->PageAt(0));
    EXPECT_FALSE(f->Modified());
    EXPECT_FALSE(f->UndoCmd->Enabled());
    EXPECT_FALSE(f->SaveCmd->Enabled());
    EXPECT_EQ(f->StatusBar->Panels()->Items(0)->Text(), "厘米");
    EXPECT_EQ(f->Workspace->Page(), Report->PageAt(0));

    // The code tab shows the script, and the page comes back.
    f->Tab->SetTabIndex(0);
    f->TabChange();
    EXPECT_EQ(f->Page(), nullptr);
    EXPECT_TRUE(f->CodePanel->Visible());
    EXPECT_FALSE(f->ScrollBoxPanel->Visible());
    f->Tab->SetTabIndex(1);
    f->TabChange();
    EXPECT_EQ(f->Page(), Report->PageAt(0));
}

// A layout whose bands touch (as one made outside the designer may be)
// opens with its bands stacked apart: each band's caption strip lies in the
// gap above it, not over the objects of the band before (it covered them
// until the first click restacked the bands).
TEST_F(Fixture, BandsThatTouchOpenStackedWithRoomForTheirCaptions)
{
    Find("ReportTitle1")->SetBounds(0, 0, 718, 60);
    Find("MasterData1")->SetBounds(0, 60, 718, 20);
    Find("PageFooter1")->SetBounds(0, 80, 718, 20);
    TfrxDesignerForm* f = Open();
    const double caption = f->Workspace->BandCaptionHeight();
    ASSERT_GT(caption, 0);
    std::vector<TfrxComponent*> bands{Find("ReportTitle1"), Find("MasterData1"), Find("PageFooter1")};
    EXPECT_GE(bands[0]->Top(), caption);
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_GE(bands[i]->Top() - caption, bands[i - 1]->Top() + bands[i - 1]->Height()) << bands[i]->Name();
    // The objects went with their bands, and nothing counts as changed.
    EXPECT_EQ(Find("Memo1")->Parent(), bands[0]);
    EXPECT_EQ(Find("Memo2")->Parent(), bands[1]);
    EXPECT_FALSE(f->Modified());
}

TEST_F(Fixture, TabTextsNameSubreportsAndUnnamedPages)
{
    auto* sub = new TfrxSubreport(Find("ReportTitle1"));
    sub->SetName("Subreport1");
    auto* second = new TfrxReportPage(Report.get());
    second->SetName("Page2");
    sub->SetSubPage(second);
    auto* third = new TfrxReportPage(Report.get());
    (void)third;
    TfrxDesignerForm* f = Open();
    EXPECT_EQ(TabTexts(f), (std::vector<std::string>{"代码", "Page1", "Subreport1", "页3"}));
}

TEST_F(Fixture, ReportWithoutPagesGetsOnePage)
{
    Report->Clear();
    TfrxDesignerForm* f = Open();
    f->ReloadReport();
    ASSERT_EQ(Report->PagesCount(), 1);
    EXPECT_EQ(Report->PageAt(0)->Name(), "Page1");
}

// ---- the close question -----------------------------------------------------------------------

struct SaveHook {
    TfrxDesigner Settings;
    int Calls = 0;
    bool Answer = true;
    std::string Bytes;
    bool LastSaveAs = false;
    SaveHook()
    {
        Settings.Restrictions = {drDontCreateReport};
        Settings.OnSaveReport = [this](TfrxReport* r, bool saveAs) {
            ++Calls;
            LastSaveAs = saveAs;
            TMemoryStream m;
            r->SaveToStream(&m, true, false);
            Bytes.assign(static_cast<const char*>(m.Memory()), size_t(m.Size()));
            return Answer;
        };
    }
};

TEST_F(Fixture, CloseAsksWithTheExactQuestionAndClosesOnlyWhenSaved)
{
    SaveHook hook;
    TfrxDesignerForm* f = Open();
    f->Show();
    auto* memo = static_cast<TfrxMemoView*>(Find("Memo1"));
    memo->SetText("改过");
    f->ObjectModified(nullptr);
    ASSERT_TRUE(f->Modified());

    // Cancel: the window stays, nothing saved.
    Host->QueueMessageBox(IDCANCEL);
    f->Close();
    EXPECT_FALSE(f->Closed);
    auto boxes = Host->CallsOf(THostCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "保存修改至 未命名.fr3?");
    EXPECT_EQ(boxes[0].Caption, "确认");
    EXPECT_EQ(boxes[0].Flags, int64_t(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(hook.Calls, 0);

    // Yes with a save that was refused: the window stays and keeps the change.
    hook.Answer = false;
    Host->QueueMessageBox(IDYES);
    f->Close();
    EXPECT_FALSE(f->Closed);
    EXPECT_EQ(hook.Calls, 1);
    EXPECT_TRUE(f->Modified());

    // Yes with a save that worked: saved once more (plain save) and closed.
    hook.Answer = true;
    Host->QueueMessageBox(IDYES);
    f->Close();
    EXPECT_TRUE(f->Closed);
    EXPECT_EQ(hook.Calls, 2);
    EXPECT_FALSE(hook.LastSaveAs);
    EXPECT_NE(hook.Bytes.find(Utf8ToGbk("改过")), std::string::npos);   // layouts are GBK
}

TEST_F(Fixture, AScriptChangeSavedIsNotAskedAgainAndALayoutWithoutAFileGoesByItsName)
{
    // A layout kept in the database: no file, the name its report gives it.
    Report->ReportOptions()->Name = "收费明细表";
    SaveHook hook;
    TfrxDesignerForm* f = Open();
    f->Show();
    EXPECT_EQ(f->Caption(), "报表设计器 - 收费明细表");
    f->CodeWindow()->SetSelText("// 改过\r\n");
    Host->QueueMessageBox(IDCANCEL);
    f->Close();
    EXPECT_FALSE(f->Closed);
    auto boxes = Host->CallsOf(THostCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "保存修改至 收费明细表?");

    f->SaveCmd->Execute();
    ASSERT_EQ(hook.Calls, 1);
    EXPECT_NE(hook.Bytes.find(Utf8ToGbk("改过")), std::string::npos);
    EXPECT_FALSE(f->Modified());
    EXPECT_EQ(f->Caption(), "报表设计器 - 收费明细表");
    // Saved: closing asks nothing.
    f->Close();
    EXPECT_TRUE(f->Closed);
    EXPECT_EQ(Host->CallsOf(THostCallKind::MessageBox).size(), 1u);
    EXPECT_EQ(hook.Calls, 1);
}

TEST_F(Fixture, CloseAsksNothingWhenNotWantedOrNotAllowed)
{
    struct Case {
        const char* what;
        bool closeQuery;
        TfrxDesignerRestrictions restrictions;
        bool modify;
    };
    const Case cases[] = {
        {"no question wanted", false, {}, true},
        {"saving withheld", true, {drDontSaveReport}, true},
        {"nothing changed", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrxDesigner settings;
        settings.CloseQuery = c.closeQuery;
        settings.Restrictions = c.restrictions;
        TfrxDesignerForm* f = Open();
        f->Show();
        if (c.modify) f->ObjectModified(nullptr);
        const size_t before = Host->CallsOf(THostCallKind::MessageBox).size();
        f->Close();
        EXPECT_TRUE(f->Closed);
        EXPECT_EQ(Host->CallsOf(THostCallKind::MessageBox).size(), before);
        Window.reset();
    }
}

// ---- saving through the hook --------------------------------------------------------------------

// The layout bytes without the time of the last change.
std::string WithoutLastChange(std::string s)
{
    const std::string key = " ReportOptions.LastChange=\"";
    if (auto at = s.find(key); at != std::string::npos) s.erase(at, s.find('"', at + key.size()) + 1 - at);
    return s;
}

TEST_F(Fixture, SaveThroughTheHookHandsOverWhatTheReportSavesItself)
{
    // A layout as the database keeps it, loaded as the report centre loads it.
    Report->ScriptText()->SetText("begin\r\n  ShowMessage('a');   \r\nend.");
    TMemoryStream stored;
    Report->SaveToStream(&stored, true, false);
    Report = std::make_unique<TfrxReport>(nullptr);
    stored.SetPosition(0);
    Report->LoadFromStream(&stored);
    Report->IniFile = Dir + "/designer.ini";
    // What the report writes itself, its script lines without trailing blanks.
    Report->ScriptText()->SetText("begin\r\n  ShowMessage('a');\r\nend.");
    const std::string direct = WithoutLastChange(Saved(*Report));
    Report->ScriptText()->SetText("begin\r\n  ShowMessage('a');   \r\nend.");

    SaveHook hook;
    TfrxDesignerForm* f = Open();
    f->ObjectModified(nullptr);   // Save is offered for a change
    f->SaveCmd->Execute();
    ASSERT_EQ(hook.Calls, 1);
    EXPECT_FALSE(hook.LastSaveAs);
    EXPECT_TRUE(Host->CallsOf(THostCallKind::SaveFile).empty());
    EXPECT_FALSE(f->Modified());
    EXPECT_EQ(f->Caption(), "报表设计器 - 未命名.fr3");
    EXPECT_EQ(WithoutLastChange(hook.Bytes), direct);
    EXPECT_NE(hook.Bytes.find("ReportOptions.LastChange="), std::string::npos);

    // A hook that stores nothing leaves the layout changed.
    hook.Answer = false;
    f->ObjectModified(nullptr);
    f->SaveCmd->Execute();
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(f->SaveCmd->Enabled());
}

TEST_F(Fixture, SaveCalledByTheWindowItselfWritesTheFileNotTheHook)
{
    SaveHook hook;
    TfrxDesignerForm* f = Open();
    Report->FileName = Dir + "/a.fr3";
    f->ObjectModified(nullptr);
    f->SaveCmdExecute(f);
    EXPECT_EQ(hook.Calls, 0);
    EXPECT_TRUE(FileExists(Dir + "/a.fr3"));
    EXPECT_FALSE(f->Modified());
}

// ---- undo and redo -------------------------------------------------------------------------------

TEST_F(Fixture, UndoAndRedoRestoreTheLayoutByteForByte)
{
    TfrxDesignerForm* f = Open();
    const std::string opened = Saved(*Report);
    EXPECT_FALSE(f->UndoCmd->Enabled());

    Select({Find("Memo1")});
    f->BoldB->SetDown(true);
    f->ToolButtonClick(f->BoldB);
    const std::string changed = Saved(*Report);
    ASSERT_NE(changed, opened);
    EXPECT_TRUE(f->UndoCmd->Enabled());
    EXPECT_FALSE(f->RedoCmd->Enabled());

    f->UndoCmd->Execute();
    EXPECT_EQ(Saved(*Report), opened);
    EXPECT_TRUE(f->RedoCmd->Enabled());
    EXPECT_EQ(f->Page(), Report->PageAt(0));
    f->RedoCmd->Execute();
    EXPECT_EQ(Saved(*Report), changed);

    // Undo, then a new change: nothing to redo.
    f->UndoCmd->Execute();
    Select({Find("Memo2")});
    f->ItalicB->SetDown(true);
    f->ToolButtonClick(f->ItalicB);
    EXPECT_FALSE(f->RedoCmd->Enabled());
}

TEST_F(Fixture, UndoOfAProtectedLayoutAsksNoPassword)
{
    Report->ReportOptions()->Password = "秘密";
    TfrxDesignerForm* f = Open();
    Select({Find("Memo1")});
    f->BoldB->SetDown(true);
    f->ToolButtonClick(f->BoldB);
    f->UndoCmd->Execute();
    EXPECT_TRUE(Host->CallsOf(THostCallKind::InputQuery).empty());
    EXPECT_EQ(Report->FindObject("Memo1")->Font()->Style(), 0);
}

// ---- restrictions --------------------------------------------------------------------------------

TEST_F(Fixture, RestrictionsDisableTheirCommands)
{
    struct Case {
        unsigned value;
        bool previewMode;
        bool newReport, newPage, open, saveAs, preview, variables, reportData;
    };
    const Case cases[] = {
        {0, false, true, true, true, true, true, true, true},
        {16, false, false, true, true, true, true, true, true},
        {0, true, false, false, false, true, false, false, true},   // preview-page mode: 950
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.previewMode ? " preview page" : ""));
        TfrxDesigner settings;
        settings.Restrictions = TfrxDesignerRestrictions::FromInt(c.value);
        TfrxDesignerForm* f = Open(c.previewMode);
        if (c.previewMode) {
            unsigned inForce = 0;
            for (int r = 0; r <= drDontEditReportData; ++r)
                if (!f->IsAllowed(TfrxDesignerRestriction(r))) inForce |= 1u << r;
            EXPECT_EQ(inForce, 950u);
        }
        EXPECT_EQ(f->NewReportCmd->Enabled(), c.newReport);
        EXPECT_EQ(f->NewItemCmd->Enabled(), c.newReport);
        EXPECT_EQ(f->NewPageCmd->Enabled(), c.newPage);
        EXPECT_EQ(f->OpenCmd->Enabled(), c.open);
        EXPECT_EQ(f->SaveAsCmd->Enabled(), c.saveAs);
        EXPECT_EQ(f->PreviewCmd->Enabled(), c.preview);
        EXPECT_EQ(f->VariablesCmd->Enabled(), c.variables);
        EXPECT_EQ(f->ReportDataMI->Enabled(), c.reportData);

        // A withheld command run anyway does nothing.
        const std::string before = Saved(*Report);
        f->NewReportCmdExecute(f->NewReportCmd);
        f->NewPageCmdExecute(f->NewPageCmd);
        if (!c.newReport) EXPECT_EQ(Report->PageAt(0)->Name(), "Page1");
        if (!c.newPage) EXPECT_EQ(Saved(*Report), before);
        if (c.previewMode) {
            // Tabs stay and undo does nothing.
            f->Tab->SetTabIndex(0);
            EXPECT_FALSE(f->TabChanging());
            f->ObjectModified(nullptr);
            const std::string now = Saved(*Report);
            f->UndoCmdExecute(f->UndoCmd);
            EXPECT_EQ(Saved(*Report), now);
        }
        Window.reset();
        // The temporary settings of the preview page go with the window.
        EXPECT_EQ(frxDesgn::CurrentDesigner(), &settings);
    }
}

// ---- units, zoom ----------------------------------------------------------------------------------

TEST_F(Fixture, UnitsConvertAndSizeNewObjects)
{
    TfrxDesignerForm* f = Open();
    struct Case {
        int units;
        double toUnits, fromUnits, insertW, insertH, band;
        const char* name;
    };
    const Case cases[] = {
        {0, 2.1, 210, 94.48825, 18.89765, 22.67718, "厘米"},
        {1, 21 / 25.4, 21 * 25.4, 96, 19.2, 28.8, "英寸"},
        {2, 21 * 96 / 25.4, 21 / 96.0 * 25.4, 80, 16, 20, "像素"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->SetUnits(c.units);
        EXPECT_NEAR(f->ToUnits(21), c.toUnits, 1e-9);
        EXPECT_NEAR(f->FromUnits(21), c.fromUnits, 1e-9);
        EXPECT_DOUBLE_EQ(f->DefaultInsertSize().X, c.insertW);
        EXPECT_DOUBLE_EQ(f->DefaultInsertSize().Y, c.insertH);
        EXPECT_DOUBLE_EQ(f->BandSize(), c.band);
        EXPECT_EQ(f->StatusBar->Panels()->Items(0)->Text(), c.name);
    }
    // Characters: rounded cells.
    f->SetUnits(3);
    EXPECT_EQ(f->ToUnits(25.4), std::nearbyint(25.4 * 3.77953 / 9.6));
    EXPECT_EQ(f->ToUnits(25.4, false), std::nearbyint(25.4 * 3.77953 / 17));
    EXPECT_NEAR(f->FromUnits(2.4), 2 * 9.6 / 3.77953, 1e-9);

    // The status bar's double click cycles cm, inch, pixels and keeps the choice.
    f->SetUnits(0);
    f->CycleUnits();
    EXPECT_EQ(f->Units, 1);
    f->CycleUnits();
    f->CycleUnits();
    EXPECT_EQ(f->Units, 0);
    EXPECT_EQ(f->SavedUnits, 0);
}

TEST_F(Fixture, ZoomIsClampedAndRefusesNothingOrLess)
{
    TfrxDesignerForm* f = Open();
    struct Case {
        const char* typed;
        double scale;
    };
    const Case cases[] = {
        {"150%", 1.5}, {"0", 1}, {"2500", 20}, {"-50%", 20}, {"1,5 %", 0.015}, {"", 0.015}, {"abc", 0.015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f->ScaleChosen(c.typed, -1);
        EXPECT_DOUBLE_EQ(f->Scale, c.scale);
        EXPECT_DOUBLE_EQ(f->Workspace->Scale(), c.scale);
    }
    f->SetScale(-1);
    EXPECT_DOUBLE_EQ(f->Scale, 0.015);
    f->SetScale(1);
    EXPECT_EQ(f->ScaleCB->Text(), "100%");
    // "整页" takes the smaller of the two ratios.
    const double w = f->ScrollBox->Width() - 20, h = f->ScrollBox->Height() - 20;
    const double pw = std::nearbyint(210 * 96 / 25.4), ph = std::nearbyint(297 * 96 / 25.4);
    f->ScaleChosen("整页", 7);
    EXPECT_DOUBLE_EQ(f->Scale, std::nearbyint(std::min(w / pw, h / ph) * 100) / 100);
}

// ---- the modal loop -----------------------------------------------------------------------------

TEST_F(Fixture, OpenDesignerRunsItsOwnLoopWithTheOtherWindowsDisabled)
{
    TForm other(nullptr);
    other.Show();
    GuiTest::ProcessEvents();
    ASSERT_EQ(Screen->ActiveForm(), &other);
    bool otherEnabledDuring = true;
    bool sawWindow = false;
    GuiTest::Later([&]() {
        TfrxDesignerForm* f = frxDesgnForm::OpenWindow();
        sawWindow = f != nullptr;
        otherEnabledDuring = other.Enabled();
        if (f) f->Close();
    });
    Report->OpenDesigner();
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(otherEnabledDuring);
    EXPECT_TRUE(other.Enabled());
    // The window that was active is again (a modal list stayed behind).
    GuiTest::ProcessEvents();
    EXPECT_EQ(Screen->ActiveForm(), &other);
    EXPECT_EQ(frxDesgnForm::OpenWindow(), nullptr);
}

TEST_F(Fixture, CreateDesignerMakesAWindowOfTheRecordedClass)
{
    std::unique_ptr<TfrxCustomDesigner> w(TfrxCustomDesigner::CreateDesigner(nullptr, Report.get(), true));
    ASSERT_NE(DynamicCast<TfrxDesignerForm>(w.get()), nullptr);
    EXPECT_EQ(w->Report(), Report.get());
    EXPECT_TRUE(w->PreviewPageMode());
    w.reset();
    // Without a recorded class there is no window to make.
    const TfrxDesignerClass recorded = TfrxCustomDesigner::DesignerClass;
    TfrxCustomDesigner::DesignerClass = nullptr;
    EXPECT_EQ(TfrxCustomDesigner::CreateDesigner(nullptr, Report.get()), nullptr);
    TfrxCustomDesigner::DesignerClass = recorded;
}

TEST_F(Fixture, PaletteToolButtonsAndTreesShowTheLibrarysPictures)
{
    TfrxDesignerForm* f = Open();
    ASSERT_FALSE(f->PaletteButtons.empty());
    // The text object's entry names object image 2; the tools theirs.
    EXPECT_EQ(f->PaletteButtons[0]->ImageIndex(), 2);
    EXPECT_EQ(f->HandToolB->ImageIndex(), frxResImages::Object::Hand);
    EXPECT_EQ(f->ObjectImages->Count() >= frxResImages::Object::Count, true);
    EXPECT_EQ(f->DataTree()->DataTree->Images(), frxRes::Resources().ButtonImageList());
}

TEST_F(Fixture, DoubleClickOnABandOpensItsEditor)
{
    auto* group = new TfrxGroupHeader(Report->PageAt(0));
    group->SetName("GroupHeader1");
    group->SetBounds(0, 60, 718, 20);
    TfrxDesignerForm* f = Open();
    f->Show();
    std::vector<std::string> opened;
    auto keepData = frxEditorForms::DataBandEditor;
    auto keepGroup = frxEditorForms::GroupEditor;
    frxEditorForms::DataBandEditor = [&](TfrxCustomDesigner*, TfrxDataBand* b) {
        opened.push_back(b->Name());
        return true;
    };
    frxEditorForms::GroupEditor = [&](TfrxCustomDesigner*, TfrxGroupHeader* g) {
        opened.push_back(g->Name());
        return false;
    };
    for (const char* name : {"MasterData1", "GroupHeader1", "PageFooter1"}) {
        auto* band = static_cast<TfrxBand*>(Find(name));
        const double s = f->Workspace->Scale();
        const TPoint p = Point(300, int(std::nearbyint((band->Top() + band->Height() / 2) * s)));
        GuiTest::MouseMove(f->Workspace, Point(p.X - 1, p.Y - 1));
        GuiTest::DoubleClick(f->Workspace, p);
        GuiTest::MouseUp(f->Workspace, mbLeft, p);
    }
    frxEditorForms::DataBandEditor = keepData;
    frxEditorForms::GroupEditor = keepGroup;
    // The page footer has no editor: nothing opens for it.
    EXPECT_EQ(opened, (std::vector<std::string>{"MasterData1", "GroupHeader1"}));
    EXPECT_TRUE(f->Modified());   // the data band's editor said OK
}

}  // namespace

namespace {

// ---- settings -------------------------------------------------------------------------------------

TEST_F(Fixture, FirstStartUsesTheDefaultLayoutAndClosingKeepsTheSettings)
{
    TfrxDesignerForm* f = Open();
    f->Show();
    EXPECT_EQ(f->WindowState(), wsMaximized);
    EXPECT_DOUBLE_EQ(f->Scale, 0.75);
    EXPECT_EQ(f->ScaleCB->Text(), "75%");
    EXPECT_EQ(f->Units, 0);
    EXPECT_EQ(f->StatusBar->Panels()->Items(0)->Text(), "厘米");
    EXPECT_DOUBLE_EQ(f->Grid1, 0.1);
    EXPECT_NEAR(f->Workspace->GridX, 0.1 * 37.7953, 1e-9);
    EXPECT_TRUE(f->EditAfterInsert);
    EXPECT_EQ(f->ReportTreeForm->HostDockSite(), f->LeftDockSite2);
    EXPECT_EQ(f->DataTreeForm->HostDockSite(), f->RightDockSite);
    EXPECT_TRUE(f->StandardTB->IsVisible());
    EXPECT_TRUE(f->TextTB->IsVisible());
    EXPECT_FALSE(f->AlignTB->IsVisible());
    EXPECT_FALSE(f->ExtraToolsTB->IsVisible());

    Window.reset();
    TIniFile store(Report->IniFile);
    EXPECT_DOUBLE_EQ(store.ReadFloat("Form.TfrxDesignerForm", "Scale", 0), 0.75);
    EXPECT_EQ(store.ReadInteger("Form.TfrxDesignerForm", "Units", -1), 0);
    EXPECT_DOUBLE_EQ(store.ReadFloat("Form.TfrxDesignerForm", "Grid3", 0), 4);
    EXPECT_TRUE(store.SectionExists("ToolBar.StandardTB"));
    EXPECT_TRUE(store.SectionExists("Dock.LeftDockSite2"));
    EXPECT_TRUE(store.SectionExists("Form.TfrxDataTreeForm"));

    // A later start reads what was kept: a zero grid step reads as its default.
    store.WriteFloat("Form.TfrxDesignerForm", "Scale", 1.5);
    store.WriteFloat("Form.TfrxDesignerForm", "Grid3", 0);
    store.WriteInteger("Form.TfrxDesignerForm", "Units", 1);
    store.UpdateFile();
    f = Open();
    EXPECT_DOUBLE_EQ(f->Scale, 1.5);
    EXPECT_DOUBLE_EQ(f->Grid3, 4);
    EXPECT_EQ(f->Units, 1);
}

// The window a control shows in, once it has one.
QWindow* WindowOf(TWinControl* c)
{
    return c->HandleAllocated() ? c->Widget()->window()->windowHandle() : nullptr;
}

// A tool window docked on its site inside the designer window, shown there,
// with no window of its own.
void ExpectDockedInside(TfrxDesignerForm* f, TForm* tool, TWinControl* site)
{
    SCOPED_TRACE(tool->Name());
    EXPECT_EQ(tool->HostDockSite(), site);
    EXPECT_FALSE(tool->Floating());
    EXPECT_TRUE(f->ContainsControl(tool));
    EXPECT_TRUE(tool->Showing());
    EXPECT_EQ(WindowOf(tool), WindowOf(f));
}

void ExpectStandardLayout(TfrxDesignerForm* f)
{
    ExpectDockedInside(f, f->ReportTreeForm, f->LeftDockSite2);
    ExpectDockedInside(f, f->Inspector, f->LeftDockSite2);
    ExpectDockedInside(f, f->DataTreeForm, f->RightDockSite);
    // The report tree above the inspector, the left site on the left of the
    // page, the right one on its right.
    EXPECT_LT(f->ReportTreeForm->Top(), f->Inspector->Top());
    EXPECT_LT(f->LeftDockSite2->Left(), f->ScrollBoxPanel->Left());
    EXPECT_GT(f->RightDockSite->Left(), f->ScrollBoxPanel->Left());
}

TEST_F(Fixture, ToolWindowsOpenDockedAsStoredAndFloatAboveTheDesigner)
{
    // The first start docks the inspector and the report tree on the left,
    // the data tree on the right; the next start restores what was stored.
    TfrxDesignerForm* f = Open();
    f->Show();
    GuiTest::ProcessEvents();
    ExpectStandardLayout(f);
    Window.reset();
    f = Open();
    f->Show();
    GuiTest::ProcessEvents();
    ExpectStandardLayout(f);

    // 查看 → 数据树 twice hides the data tree, then shows it floating, in a
    // window that belongs to the designer's and so stands above it, where
    // the docked tree stood on the screen.
    const TPoint docked = f->DataTreeForm->ClientToScreen(Point(0, 0));
    f->ToolbarsMI->Click();
    f->ToolWindowItems[6]->Click();
    EXPECT_FALSE(f->DataTreeForm->Visible());
    f->ToolWindowItems[6]->Click();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(f->DataTreeForm->Floating());
    ASSERT_NE(WindowOf(f->DataTreeForm), nullptr);
    EXPECT_NE(WindowOf(f->DataTreeForm), WindowOf(f));
    EXPECT_TRUE(WindowOf(f->DataTreeForm)->isVisible());
    EXPECT_EQ(WindowOf(f->DataTreeForm)->transientParent(), WindowOf(f));
    EXPECT_EQ(f->DataTreeForm->Left(), docked.X);
    EXPECT_EQ(f->DataTreeForm->Top(), docked.Y);
    ExpectDockedInside(f, f->Inspector, f->LeftDockSite2);

    // Stored floating and shown, it waits for the designer's window to
    // show and then belongs to it; the others stay docked.
    Window.reset();
    f = Open();
    ASSERT_TRUE(f->DataTreeForm->Floating());
    EXPECT_FALSE(WindowOf(f->DataTreeForm) && WindowOf(f->DataTreeForm)->isVisible());
    f->Show();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(f->DataTreeForm->Visible());
    ASSERT_NE(WindowOf(f->DataTreeForm), nullptr);
    EXPECT_TRUE(WindowOf(f->DataTreeForm)->isVisible());
    EXPECT_EQ(WindowOf(f->DataTreeForm)->transientParent(), WindowOf(f));
    ExpectDockedInside(f, f->ReportTreeForm, f->LeftDockSite2);
    ExpectDockedInside(f, f->Inspector, f->LeftDockSite2);
    Window.reset();
}

// The window of a floating tool window, or of a floating tool bar, as its
// screen shows it: its frame and title bar included.
QRect FrameOnScreen(TWinControl* c)
{
    QWindow* w = WindowOf(c);
    return w && w->isVisible() ? w->frameGeometry() : QRect();
}

TEST_F(Fixture, FloatingToolWindowsStoredOffTheScreenOpenWhollyOnIt)
{
    // The designer opens from the program's main window, which is up.
    TForm mainWindow(nullptr);
    mainWindow.SetBounds(60, 60, 400, 300);
    mainWindow.Show();
    Open()->Show();
    GuiTest::ProcessEvents();
    Window.reset();   // the settings are stored, the designer maximized

    const QRect area = WindowOf(&mainWindow)->screen()->availableGeometry();
    const QMargins frame = WindowOf(&mainWindow)->frameMargins();
    // Places and sizes stored for the data tree; the alignment tool bar is
    // stored floating at the same place.
    struct Case {
        const char* What;
        QRect Stored;
        bool Kept;   // stored inside the work area, title bar included
    };
    const QPoint inside = area.topLeft() + QPoint(120 + frame.left(), 90 + frame.top());
    const Case cases[] = {
        {"inside", QRect(inside, QSize(159, 340)), true},
        {"off the right edge", QRect(area.right() - 60, area.top() + 100, 159, 340), false},
        {"off the bottom edge", QRect(area.left() + 100, area.bottom() - 20, 159, 340), false},
        {"right of the screen, on a monitor since removed", QRect(area.right() + 400, area.top() + 50, 159, 340), false},
        {"off the top and the left", QRect(-500, -200, 159, 340), false},
        {"at the corner, the title bar above the top edge", QRect(area.topLeft(), QSize(159, 340)), frame.isNull()},
        {"larger than the screen", QRect(area.left() - 40, area.top() + 10, area.width() + 300, area.height() + 200), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        {
            TIniFile store(Report->IniFile);
            store.WriteString("Form.TfrxDataTreeForm", "Dock", "");
            store.WriteBool("Form.TfrxDataTreeForm", "Visible", true);
            store.WriteInteger("Form.TfrxDataTreeForm", "Left", c.Stored.left());
            store.WriteInteger("Form.TfrxDataTreeForm", "Top", c.Stored.top());
            store.WriteInteger("Form.TfrxDataTreeForm", "Width", c.Stored.width());
            store.WriteInteger("Form.TfrxDataTreeForm", "Height", c.Stored.height());
            store.WriteString("Dock.RightDockSite", "Data", "");
            store.WriteBool("ToolBar.AlignTB", "Float", true);
            store.WriteBool("ToolBar.AlignTB", "Visible", true);
            store.WriteInteger("ToolBar.AlignTB", "Left", c.Stored.left());
            store.WriteInteger("ToolBar.AlignTB", "Top", c.Stored.top());
            store.UpdateFile();
        }
        TfrxDesignerForm* f = Open();
        f->Show();
        GuiTest::ProcessEvents();
        ASSERT_TRUE(f->DataTreeForm->Floating());
        ASSERT_TRUE(f->AlignTB->Floating());
        // What the screen shows, and where the window's client area lies:
        // inside the work area less the frame, so that the title bar is too.
        const QRect tree = FrameOnScreen(f->DataTreeForm);
        const QRect bar = FrameOnScreen(f->AlignTB->FloatWindow());
        const QRect client(f->DataTreeForm->Left(), f->DataTreeForm->Top(), f->DataTreeForm->Width(),
                           f->DataTreeForm->Height());
        const QRect inner = area.marginsRemoved(frame);
        EXPECT_TRUE(area.contains(tree)) << "data tree framed at " << tree.x() << "," << tree.y() << " "
                                         << tree.width() << "x" << tree.height();
        EXPECT_TRUE(inner.contains(client)) << "data tree at " << client.x() << "," << client.y() << " "
                                            << client.width() << "x" << client.height();
        EXPECT_TRUE(area.contains(bar)) << "tool bar at " << bar.x() << "," << bar.y() << " " << bar.width() << "x"
                                        << bar.height();
        if (c.Kept) {
            EXPECT_EQ(client, c.Stored);
            EXPECT_EQ(f->AlignTB->FloatWindow()->Left(), c.Stored.left());
            EXPECT_EQ(f->AlignTB->FloatWindow()->Top(), c.Stored.top());
        } else {
            // Moved only as far as it takes, shrunk only where it is larger.
            EXPECT_TRUE(client.left() == c.Stored.left() || client.left() == inner.left() ||
                        client.right() == inner.right());
            EXPECT_TRUE(client.top() == c.Stored.top() || client.top() == inner.top() ||
                        client.bottom() == inner.bottom());
            EXPECT_EQ(client.size(), c.Stored.size().boundedTo(inner.size()));
        }
        Window.reset();
    }
}

TEST_F(Fixture, FloatingToolBarsBelongToTheDesignerAndStandAboveIt)
{
    // The designer opens from a modal list that stays up.
    TForm list(nullptr);
    list.SetBounds(60, 60, 400, 300);
    list.Show();
    // The first start writes the settings the next one reads.
    Open()->Show();
    Window.reset();
    {
        TIniFile store(Report->IniFile);
        store.WriteBool("ToolBar.AlignTB", "Float", true);
        store.WriteBool("ToolBar.AlignTB", "Visible", true);
        store.WriteInteger("ToolBar.AlignTB", "Left", 300);
        store.WriteInteger("ToolBar.AlignTB", "Top", 200);
        store.UpdateFile();
    }
    // The alignment bar stored floating waits for the designer's window,
    // then belongs to it.
    TfrxDesignerForm* f = Open();
    ASSERT_TRUE(f->AlignTB->Floating());
    TfrxFloatWindow* stored = f->AlignTB->FloatWindow();
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(WindowOf(stored) && WindowOf(stored)->isVisible());
    f->Show();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(f->AlignTB->IsVisible());
    ASSERT_NE(WindowOf(stored), nullptr);
    EXPECT_TRUE(WindowOf(stored)->isVisible());
    EXPECT_EQ(WindowOf(stored)->transientParent(), WindowOf(f));
    EXPECT_EQ(stored->Caption(), "对齐方式");

    // The standard bar dragged by its grip off the start of the top dock
    // floats in a window that belongs to the designer's too.
    ASSERT_FALSE(f->StandardTB->Floating());
    // Room on the screen left of the window to drag it to.
    f->SetWindowState(wsNormal);
    f->SetBounds(300, 100, 900, 600);
    GuiTest::ProcessEvents();
    TControl* grip = f->StandardTB->Grip();
    const TPoint from = grip->ClientToScreen(Point(3, 3));
    auto at = [&](int dx) { return grip->ScreenToClient(Point(from.X + dx, from.Y)); };
    const int off = -(f->StandardTB->Left() + 60);
    GuiTest::MouseDown(grip, mbLeft, at(0));
    GuiTest::MouseMove(grip, at(off), {ssLeft});
    // Off the dock it floats under the pointer, its window dragged on.
    ASSERT_TRUE(f->StandardTB->Floating());
    ASSERT_NE(f->StandardTB->FloatWindow(), nullptr);
    GuiTest::MouseUp(f->StandardTB->FloatWindow(), mbLeft, Point(20, 8));
    if (GetCaptureControl()) SetCaptureControl(nullptr);
    GuiTest::ProcessEvents();
    ASSERT_TRUE(f->StandardTB->Floating());
    TfrxFloatWindow* dragged = f->StandardTB->FloatWindow();
    ASSERT_NE(WindowOf(dragged), nullptr);
    EXPECT_TRUE(WindowOf(dragged)->isVisible());
    EXPECT_EQ(WindowOf(dragged)->transientParent(), WindowOf(f));
    GuiTest::SavePng(stored, "designer-floating-align-bar.png");
    Window.reset();
}

TEST_F(Fixture, PictureOfTheWindowWithALayoutOpen)
{
    TfrxUserDataSet ds(nullptr);
    ds.SetUserName("d0");
    ds.Fields()->Add("Name");
    ds.Fields()->Add("Phone");
    Report->DataSets()->Add(&ds);
    TfrxDesignerForm* f = Open();
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 1280, 860);
    f->Show();
    Select({Find("Memo1")});
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(f));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), f->ClientWidth());
    // The page shows white inside the grey scroll box.
    const TPoint inPage = f->Workspace->ClientToScreen(Point(60, 60));
    EXPECT_EQ(GuiTest::PixelAt(f, f->ScreenToClient(inPage)), clWhite);
    GuiTest::SavePng(f, "designer-window.png");
    Window.reset();
}

}  // namespace

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The designer opened from a list of printed forms that runs modally over a
// window staying on top: its "save changes?" question as it is left by
// 文件 → 退出 belongs to the designer and stays on top with it, where the
// operator sees it; owned by the list, it stayed under the designer, which
// took no clicks any more. 否 closes the designer without saving.
TEST_F(Fixture, TheCloseQuestionBelongsToTheDesignerOpenedFromAModalList)
{
    THostScope real(MakeWindowSystemHost());
    Report->ReportOptions()->Name = "收费明细表";
    TForm query(nullptr);
    query.SetFormStyle(fsStayOnTop);
    query.SetBounds(40, 40, 600, 400);
    query.Show();
    GuiTest::ProcessEvents();
    TForm list(nullptr);
    list.SetBounds(80, 80, 300, 200);
    std::string text;
    QWidget* owner = nullptr;
    QWindow* above = nullptr;
    QWidget* designer = nullptr;
    QWindow* designerWindow = nullptr;
    bool onTop = false, designerOnTop = false, closed = false;
    GuiTest::Later([&] {
        GuiTest::Later([&] {
            TfrxDesignerForm* f = frxDesgnForm::OpenWindow();
            if (!f) return;
            designer = f->Widget();
            designerWindow = designer->windowHandle();
            designerOnTop = designer->windowFlags() & Qt::WindowStaysOnTopHint;
            f->CodeWindow()->SetSelText("// 改过\r\n");
            GuiTest::Later([&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                text = box->text().toStdString();
                owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                above = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
                onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QString::fromUtf8("否(&N)")) b->click();
            });
            f->ExitCmd->Execute();
            closed = f->Closed;
        });
        Report->OpenDesigner();
        list.SetModalResult(mrOk);
    });
    list.ShowModal();
    ASSERT_NE(designer, nullptr);
    EXPECT_TRUE(designerOnTop);
    EXPECT_EQ(text, "保存修改至 收费明细表?");
    EXPECT_EQ(owner, designer);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above, designerWindow);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(closed);
}

}  // namespace
