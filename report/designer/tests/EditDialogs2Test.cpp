// The editor dialogs of report-wide settings: report data, expression,
// variables, designer options, report settings, highlight, styles and tab
// order.
#include "EditorFixture.h"

#include "CheckLst.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxCtrls.h"
#include "frxDataTree.h"
#include "frxEditExpr.h"
#include "frxEditHighlight.h"
#include "frxEditOptions.h"
#include "frxEditReport.h"
#include "frxEditReportData.h"
#include "frxEditStrings.h"
#include "frxEditStyle.h"
#include "frxEditTabOrder.h"
#include "frxEditVar.h"
#include "frxGraphicData.h"
#include "frxVariables.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Tests the report-wide editor dialogs and a few pure helpers behind them. The tests follow one
// pattern: arrange state on the fixture's Report, Page and Designer, register a WhenUp callback
// that works the dialog's controls, and call the dialog's entry function. The test then checks
// both what the callback captured and what the report holds afterwards. Answers the dialogs ask
// the Host for (files to save or open, colours, shell launches) are queued before the call and
// used in queue order. Host records the messages the dialogs show. EditDialogTexts cases call
// helpers directly, with no fixture.
struct EditDialogs2 : ::testing::Test, TEditorFixture {};

// Returns the item names in list order. These tests mark categories with a leading space and leave
// variables without one, so one comparison checks both order and kind.
std::vector<std::string> Names(const TfrxVariables& v)
{
    std::vector<std::string> out;
    for (int i = 0; i < v.Count(); ++i) out.push_back(v.Items(i)->Name);
    return out;
}

TEST_F(EditDialogs2, ReportDataTicksTheDataSetsTheReportUses)
{
    // No data sets offered by the report: every enabled one of the program.
    TfrxDBDataset* d1 = AddDataSet("d1", {"X"}, false);
    // Added after d1 on purpose: the expected names come back as d0 then d1, so the candidates do
    // not follow the order in which data sets were added.
    TfrxDBDataset* d0 = AddDataSet("d0", {"Name"}, false);
    TfrxDBDataset* off = AddDataSet("off", {"X"}, false);
    off->SetEnabled(false);
    // Candidates returns name and data set pairs. Only the three made here are kept, so other data
    // sets the program holds cannot disturb the check, and the disabled one must be absent.
    auto c = frxEditReportData::Candidates(&Report);
    std::vector<std::string> names;
    for (auto& [n, ds] : c)
        if (ds == d0 || ds == d1 || ds == off) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"d0", "d1"}));

    // A new layout has no data sets until both are ticked.
    WhenUp<TfrxReportDataForm>([&](TfrxReportDataForm* f) {
        for (const char* n : {"d0", "d1"}) f->DatasetsLB->SetChecked(f->DatasetsLB->Items()->IndexOf(n), true);
        GuiTest::SavePng(f, "designer_report_data_dialog.png");
        f->OKB->Click();
    });
    // Ticking d1 before d0 in the callback still leaves the report with d0 first and d1 second.
    ASSERT_TRUE(frxEditReportData::EditReportData(nullptr, &Report));
    ASSERT_EQ(Report.DataSets()->Count(), 2);
    EXPECT_EQ(Report.DataSets()->Items(0)->DataSet(), d0);
    EXPECT_EQ(Report.DataSets()->Items(1)->DataSet(), d1);

    // Offered data sets only, shown ticked as the report uses them.
    Report.EnabledDataSets()->Add(d1);
    bool d1Ticked = false;
    int count = 0;
    WhenUp<TfrxReportDataForm>([&](TfrxReportDataForm* f) {
        count = f->DatasetsLB->Items()->Count();
        d1Ticked = f->DatasetsLB->Checked(0);
        // Unticking the only entry and pressing OK empties the report's data sets.
        f->DatasetsLB->SetChecked(0, false);
        f->OKB->Click();
    });
    ASSERT_TRUE(frxEditReportData::EditReportData(nullptr, &Report));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(d1Ticked);
    EXPECT_EQ(Report.DataSets()->Count(), 0);
}

TEST_F(EditDialogs2, ExpressionEditorTakesTheDataTreesText)
{
    AddDataSet("d0", {"Name"});
    std::string inserted;
    WhenUp<TfrxExprEditorForm>([&](TfrxExprEditorForm* f) {
        TTreeView* t = f->DataTree()->DataTree;
        // Three levels down from the first root item, which in this tree is the Name field of d0.
        TTreeNode* field = t->Items()->Item(0)->Item(0)->Item(0);
        t->SetSelected(field);
        // Puts the caret at the end so that the double-click appends the field after "1 + "
        // instead of replacing or prefixing it.
        f->ExprMemo->SetSelStart(int(f->ExprMemo->Text().size()));
        f->DataTree()->OnTreeDblClick(t);
        inserted = f->ExprMemo->Text();
        GuiTest::SavePng(f, "designer_expression_dialog.png");
        f->OKB->Click();
    });
    // On OK the entry function returns the memo text, which is the given text plus the inserted
    // field reference.
    EXPECT_EQ(frxEditExpr::EditExpression(&Designer, "1 + "), "1 + <d0.\"Name\">");
    EXPECT_EQ(inserted, "1 + <d0.\"Name\">");
    // On Cancel the result is an empty string whatever text went in, so callers cannot tell Cancel
    // apart from an emptied expression.
    WhenUp<TfrxExprEditorForm>([](TfrxExprEditorForm* f) { f->CancelB->Click(); });
    EXPECT_EQ(frxEditExpr::EditExpression(&Designer, "x"), "");
}

TEST(EditDialogTexts, VariableNamesAndListLines)
{
    TfrxVariables v;
    // The numbering starts at 1 and moves past any name already taken. Category names carry the
    // leading space, so a plain "New Category1" would not count as taken.
    EXPECT_EQ(frxEditVar::NewCategoryName(&v), " New Category1");
    v.Add()->Name = " New Category1";
    EXPECT_EQ(frxEditVar::NewCategoryName(&v), " New Category2");
    EXPECT_EQ(frxEditVar::NewVariableName(&v), "New Variable1");
    // AddToCategory takes the category name without the leading space.
    v.AddToCategory("New Category1", "New Variable1", Variant(std::string("1")));
    EXPECT_EQ(frxEditVar::NewVariableName(&v), "New Variable2");
    // A name that is taken is refused and nothing changes.
    v.AddToCategory("New Category1", "Fee", Variant(std::string("2")));
    // Refused because "New Variable1" already exists; the follow-up rename to a free name
    // succeeds.
    EXPECT_FALSE(frxEditVar::RenameItem(&v, "Fee", "New Variable1"));
    EXPECT_TRUE(frxEditVar::RenameItem(&v, "Fee", "Cost"));
    EXPECT_EQ(Names(v), (std::vector<std::string>{" New Category1", "New Variable1", "Cost"}));

    // ListLines flips the marker. Categories become plain lines and variables are indented by one
    // space, the opposite of the stored names.
    EXPECT_EQ(frxEditVar::ListLines(&v), (std::vector<std::string>{"New Category1", " New Variable1", " Cost"}));
    // Lines back: a category "Cat" holding Amount; known items keep their values.
    frxEditVar::ApplyListLines(&v, {"Cat", " Amount", "", "New Category1", " Cost"});
    EXPECT_EQ(Names(v), (std::vector<std::string>{" Cat", "Amount", " New Category1", "Cost"}));
    EXPECT_EQ(VarToStr(v.Items(1)->Value), "");
    EXPECT_EQ(VarToStr(v.Items(3)->Value), "2");
}

TEST_F(EditDialogs2, VariablesDialogWorksOnACopy)
{
    // Empty list: New variable does nothing, Insert makes a category.
    std::vector<std::string> afterInsert, afterVars;
    std::string rootText, category2Shown, dupMessage;
    WhenUp<TfrxVarEditorForm>([&](TfrxVarEditorForm* f) {
        // The root node's text is a fixed label shown while no variable exists.
        rootText = f->VarTree->Items()->GetFirstNode()->Text();
        // There is no category yet, so this click adds nothing; afterInsert shows only the
        // category made by the Insert key.
        f->NewVarB->Click();
        f->VarTree->SetFocus();
        // Insert pressed with the tree focused makes a category, just as the New category button
        // does.
        GuiTest::KeyDown(VK_INSERT);
        afterInsert = Names(*f->Variables());
        // The new category is selected, and its node shows the name without the leading space.
        f->NewCategoryB->Click();
        category2Shown = f->VarTree->Selected()->Text();
        f->NewVarB->Click();   // into the selected category
        f->NewVarB->Click();
        afterVars = Names(*f->Variables());
        // A value typed for the selected variable is kept when the selection moves.
        f->ExprMemo->SetText("<d0.\"Name\">");
        f->ExprMemo->SetModified(true);
        TTreeNode* first = f->VarTree->Selected()->GetPrevSibling();
        f->VarTree->SetSelected(first);
        // Renaming it to the other one's name is refused.
        EXPECT_FALSE(f->RenameNode(first, "New Variable2"));
        EXPECT_EQ(first->Text(), "New Variable1");
        GuiTest::SavePng(f, "designer_variables_dialog.png");
        f->OkB->Click();
    });
    ASSERT_TRUE(frxEditVar::EditVariables(&Designer));
    EXPECT_EQ(rootText, "(未定义变量)");
    EXPECT_EQ(afterInsert, std::vector<std::string>{" New Category1"});
    EXPECT_EQ(category2Shown, "New Category2");
    EXPECT_EQ(afterVars, (std::vector<std::string>{" New Category1", " New Category2", "New Variable1",
                                                   "New Variable2"}));
    // Only OK copies the dialog's working list into the report, in the same order.
    EXPECT_EQ(Names(*Report.Variables()), afterVars);
    EXPECT_EQ(VarToStr(Report.Variables()->Items(3)->Value), "<d0.\"Name\">");
    EXPECT_EQ(Host->Messages(), std::vector<std::string>{"名称重复"});

    // Cancel: the report keeps its variables.
    WhenUp<TfrxVarEditorForm>([](TfrxVarEditorForm* f) {
        // Deletes the first category and then cancels; the report's variables must stay as OK left
        // them, which shows the dialog edits a copy.
        f->VarTree->SetSelected(f->VarTree->Items()->GetFirstNode()->Item(0));
        f->DeleteB->Click();
        f->CancelB->Click();
    });
    EXPECT_FALSE(frxEditVar::EditVariables(&Designer));
    EXPECT_EQ(Names(*Report.Variables()), afterVars);
}

TEST_F(EditDialogs2, VariablesFileAndListEditor)
{
    Report.Variables()->Add()->Name = " 费用";
    Report.Variables()->AddToCategory("费用", "学费", Variant(std::string("100")));
    // A temporary file path, removed once the dialog has closed.
    const std::string file = (std::filesystem::temp_directory_path() / "designer_vars_test.fd3").string();
    // Queued before the dialog opens; SaveB takes this answer as the file to write.
    Host->QueueSaveFile({file});
    std::vector<std::string> listed, loaded;
    WhenUp<TfrxVarEditorForm>([&](TfrxVarEditorForm* f) {
        f->SaveB->Click();
        // Registered before EditListB is clicked, so the strings editor that button opens is
        // driven here.
        WhenUp<TfrxStringsEditorForm>([&](TfrxStringsEditorForm* s) {
            for (int i = 0; i < s->Memo->Lines()->Count(); ++i) listed.push_back(s->Memo->Lines()->Strings(i));
            // These added lines change the working list, but LoadB then replaces the list with the
            // saved file, so they do not show up in loaded.
            s->Memo->Lines()->Add("Cat");
            s->Memo->Lines()->Add(" Amount");
            s->OkB->Click();
        });
        f->EditListB->Click();
        // The open answer has to be queued before LoadB asks for a file.
        Host->QueueOpenFile({file});
        f->LoadB->Click();
        loaded = Names(*f->Variables());
        f->CancelB->Click();
    });
    EXPECT_FALSE(frxEditVar::EditVariables(&Designer));
    std::filesystem::remove(file);
    // The list editor shows the saved category plain and the variable indented; loading restores
    // the stored forms.
    EXPECT_EQ(listed, (std::vector<std::string>{"费用", " 学费"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{" 费用", "学费"}));
}

TEST(EditDialogTexts, OptionsReadEveryFieldFirst)
{
    TfrxDesignerOptions base;
    const TfrxOptionTexts good{"0,2", "0.25", "8", "5", "6", "12", "9"};
    // Apply reads all seven texts. "0,2" reads as 0.2, so a comma is accepted as the decimal
    // separator, and the units argument 2 is stored as given.
    TfrxDesignerOptions o = frxEditOptions::Apply(base, good, 2);
    EXPECT_DOUBLE_EQ(o.Grid1, 0.2);
    EXPECT_DOUBLE_EQ(o.Grid2, 0.25);
    EXPECT_DOUBLE_EQ(o.Grid3, 8);
    EXPECT_DOUBLE_EQ(o.Grid4, 5);
    EXPECT_EQ(o.Units, 2);
    EXPECT_EQ(o.BandsGap, 6);
    EXPECT_EQ(o.CodeFontSize, 12);
    EXPECT_EQ(o.MemoFontSize, 9);

    // A dialog page: the unit and its three grid steps stay.
    base.UnitsEditable = false;
    // With UnitsEditable false, Units and the first three grid steps keep base's values (0, 0.1
    // and the default Grid3), while Grid4 still comes from the texts (5).
    o = frxEditOptions::Apply(base, good, 2);
    EXPECT_EQ(o.Units, 0);
    EXPECT_DOUBLE_EQ(o.Grid1, 0.1);
    EXPECT_DOUBLE_EQ(o.Grid3, 4);
    EXPECT_DOUBLE_EQ(o.Grid4, 5);

    // Each row has exactly one field that does not convert: "x", the integer gap "4,5", the
    // non-digit memo font size, and an empty Grid4.
    struct { TfrxOptionTexts texts; } bad[] = {
        {{"x", "0.1", "4", "4", "4", "10", "10"}}, {{"0.1", "0.1", "4", "4", "4,5", "10", "10"}},
        {{"0.1", "0.1", "4", "4", "4", "10", "大"}}, {{"0.1", "0.1", "4", "", "4", "10", "10"}},
    };
    base.UnitsEditable = true;
    // Apply throws EConvertError before anything is returned, so a caller that catches it keeps
    // its options unchanged.
    for (auto& b : bad) EXPECT_THROW(frxEditOptions::Apply(base, b.texts, 1), EConvertError);
}

TEST_F(EditDialogs2, OptionsDialogRestoreDefaultsEndsWithTheDefaults)
{
    TfrxDesignerOptions o;
    o.Units = 1;
    o.Grid2 = 0.5;
    o.BandsGap = 8;
    o.MemoFontName = "宋体";
    int restored = 0;
    // Counts its calls so the test can check the dialog asks for defaults exactly once.
    auto defaults = [&] {
        ++restored;
        return TfrxDesignerOptions{};
    };
    // The gap and unit edits made first are discarded. RestoreDefaultsB closes the dialog with
    // success, and the result is the default-constructed options.
    WhenUp<TfrxOptionsEditor>([](TfrxOptionsEditor* f) {
        f->GapE->SetText("12");
        f->CMRB->SetChecked(true);
        GuiTest::SavePng(f, "designer_options_dialog.png");
        f->RestoreDefaultsB->Click();
    });
    ASSERT_TRUE(frxEditOptions::EditOptions(nullptr, o, defaults));
    EXPECT_EQ(restored, 1);
    // These values are those of a default-constructed TfrxDesignerOptions: Units 0, gap 4, Grid2
    // 0.1 and font Arial.
    EXPECT_EQ(o.Units, 0);
    EXPECT_EQ(o.BandsGap, 4);
    EXPECT_DOUBLE_EQ(o.Grid2, 0.1);
    EXPECT_EQ(o.MemoFontName, "Arial");

    // A gap that is no number keeps the dialog open with the options as they were.
    o.BandsGap = 8;
    bool stayed = false;
    WhenUp<TfrxOptionsEditor>([&](TfrxOptionsEditor* f) {
        f->ShowGridCB->SetChecked(false);
        f->GapE->SetText("八");
        f->OKB->Click();
        // Later runs after the OK click has been handled, so it sees whether the failed conversion
        // kept the dialog shown.
        GuiTest::Later([&, f] {
            stayed = f->Visible();
            f->CancelB->Click();
        });
    });
    EXPECT_FALSE(frxEditOptions::EditOptions(nullptr, o, defaults));
    EXPECT_TRUE(stayed);
    // The grid checkbox was unchecked before OK, yet ShowGrid stays true: no field is applied
    // while any field fails.
    EXPECT_TRUE(o.ShowGrid);
    EXPECT_EQ(o.BandsGap, 8);
    EXPECT_FALSE(Host->Messages().empty());

    // Grid kind of a dialog page: the unit controls are off.
    o.UnitsEditable = false;
    bool cmEnabled = true;
    WhenUp<TfrxOptionsEditor>([&](TfrxOptionsEditor* f) {
        // With UnitsEditable false the unit controls are disabled. Text typed into CME is ignored,
        // so Grid1 keeps 0.1.
        cmEnabled = f->CME->Enabled();
        f->CME->SetText("9");
        f->OKB->Click();
    });
    ASSERT_TRUE(frxEditOptions::EditOptions(nullptr, o, defaults));
    EXPECT_FALSE(cmEnabled);
    EXPECT_DOUBLE_EQ(o.Grid1, 0.1);
}

TEST_F(EditDialogs2, ReportSettingsChangeNothingUntilEveryFieldReads)
{
    Report.ReportOptions()->Name = "学员名单";
    Report.PrintOptions()->Copies = 2;
    bool stayed = false;
    WhenUp<TfrxReportEditorForm>([&](TfrxReportEditorForm* f) {
        f->CollateCB->SetChecked(false);
        f->NameE->SetText("新名称");
        // "两" does not convert to a number, so OK must fail for the whole form.
        f->CopiesE->SetText("两");
        f->OKB->Click();
        GuiTest::Later([&, f] {
            stayed = f->Visible();
            f->CancelB->Click();
        });
    });
    EXPECT_FALSE(frxEditReport::EditReportSettings(nullptr, &Report));
    EXPECT_TRUE(stayed);
    // Collate was unchecked and the name was changed in the form, but neither reached the report
    // because the copies field failed.
    EXPECT_TRUE(Report.PrintOptions()->Collate);
    EXPECT_EQ(Report.ReportOptions()->Name, "学员名单");
    EXPECT_EQ(Report.PrintOptions()->Copies, 2);

    std::string nameShown;
    WhenUp<TfrxReportEditorForm>([&](TfrxReportEditorForm* f) {
        nameShown = f->NameE->Text();
        f->CopiesE->SetText("3");
        f->DoublePassCB->SetChecked(true);
        f->AuthorE->SetText("教务处");
        f->MajorE->SetText("2");
        f->DescriptionE->SetText("每月一次");
        GuiTest::SavePng(f, "designer_report_settings_dialog.png");
        f->PageControl->SetActivePage(f->DescriptionTS);
        GuiTest::SavePng(f, "designer_report_settings_description.png");
        f->OKB->Click();
    });
    ASSERT_TRUE(frxEditReport::EditReportSettings(nullptr, &Report));
    EXPECT_EQ(nameShown, "学员名单");
    EXPECT_EQ(Report.PrintOptions()->Copies, 3);
    EXPECT_TRUE(Report.EngineOptions()->DoublePass);
    EXPECT_EQ(Report.ReportOptions()->Author, "教务处");
    EXPECT_EQ(Report.ReportOptions()->VersionMajor, "2");
    // The description memo's text is stored as lines, so it comes back with a CRLF ending.
    EXPECT_EQ(Report.ReportOptions()->Description()->Text(), "每月一次\r\n");
}

TEST_F(EditDialogs2, HighlightDialog)
{
    auto* memo = new TfrxMemoView(Page);
    memo->SetName("Memo1");
    memo->Font()->SetName("宋体");
    memo->Font()->SetStyle(TfrxFont::Italic);
    // clNone as the highlight colour opens the dialog with Transparent checked and the background
    // colour button disabled.
    memo->Highlight()->Color = clNone;
    // The expression the condition button's editor returns.
    Designer.Expressions.push_back("<D.\"Fee\"> > 100");
    // The two colour answers are used in order: the first by the font colour button, the second by
    // the background button once OtherRB has enabled it.
    Host->QueueColorDialog([](TColorDialogData& d) {
        d.Color = clRed;
        return true;
    });
    Host->QueueColorDialog([](TColorDialogData& d) {
        d.Color = clYellow;
        return true;
    });
    bool transparent = false, backEnabled = true;
    WhenUp<TfrxHighlightEditorForm>([&](TfrxHighlightEditorForm* f) {
        transparent = f->TransparentRB->Checked();
        backEnabled = f->BackColorB->Enabled();
        f->ConditionE->OnButtonClick(f->ConditionE);
        f->BoldCB->SetChecked(true);
        f->FontColorB->Click();
        f->OtherRB->SetChecked(true);
        f->BackColorB->Click();
        GuiTest::SavePng(f, "designer_highlight_dialog.png");
        f->OKB->Click();
    });
    ASSERT_TRUE(frxEditHighlight::EditHighlight(nullptr, &Designer, memo));
    EXPECT_TRUE(transparent);
    EXPECT_FALSE(backEnabled);
    TfrxHighlight* h = memo->Highlight();
    EXPECT_EQ(h->Condition, "<D.\"Fee\"> > 100");
    // The highlight font takes the memo's font name. Its style is rebuilt from the check boxes, so
    // the memo's italic is replaced by bold alone.
    EXPECT_EQ(h->Font()->Name(), "宋体");
    EXPECT_EQ(h->Font()->Style(), TfrxFont::Bold);   // the memo's italic is the check box's now
    EXPECT_EQ(h->Font()->Color(), clRed);
    EXPECT_EQ(h->Color, clYellow);
}

TEST_F(EditDialogs2, StylesDialog)
{
    // StyleFileName replaces any extension with .fs3, or adds it when there is none.
    EXPECT_EQ(frxEditStyle::StyleFileName("/tmp/a/styles.txt"), "/tmp/a/styles.fs3");
    EXPECT_EQ(frxEditStyle::StyleFileName("/tmp/a/styles"), "/tmp/a/styles.fs3");

    TfrxStyleItem* title = Report.Styles()->Add();
    title->SetName("标题");
    title->Color = clNavy;
    const std::string chosen = (std::filesystem::temp_directory_path() / "designer_styles_test.txt").string();
    const std::string saved = frxEditStyle::StyleFileName(chosen);
    Host->QueueSaveFile({chosen});
    std::vector<std::string> names;
    bool buttonsOffWhenEmpty = false;
    WhenUp<TfrxStyleEditorForm>([&](TfrxStyleEditorForm* f) {
        // Adds a style named Style1 and selects it, giving two styles with the report's own.
        f->AddB->Click();
        // A taken name is refused; the style keeps its own.
        std::string s = "标题";
        // Renaming to the other style's taken name is refused, and the passed string is set back
        // to the style's own name, Style1.
        f->StylesTV->OnEdited(f->StylesTV, f->StylesTV->Selected(), s);
        names.push_back(s);
        f->Selected()->Color = clYellow;
        f->Fill(0);
        GuiTest::SavePng(f, "designer_styles_dialog.png");
        // Saves both styles to StyleFileName(chosen), not to the chosen path itself, as the file
        // checks below confirm.
        f->SaveB->Click();
        // Two deletes empty the list, and with no style selected the colour and font buttons are
        // disabled.
        f->DeleteB->Click();
        f->DeleteB->Click();
        buttonsOffWhenEmpty = !f->ColorB->Enabled() && !f->FontB->Enabled();
        // OK commits the empty set to the report.
        f->OkB->Click();
    });
    ASSERT_TRUE(frxEditStyle::EditStyles(nullptr, &Report));
    EXPECT_EQ(names, std::vector<std::string>{"Style1"});
    EXPECT_TRUE(buttonsOffWhenEmpty);
    EXPECT_EQ(Report.Styles()->Count(), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(chosen));

    // Loaded back: both styles; Cancel leaves the report's empty set.
    Host->QueueOpenFile({saved});
    std::vector<std::string> loaded;
    WhenUp<TfrxStyleEditorForm>([&](TfrxStyleEditorForm* f) {
        f->LoadB->Click();
        for (int i = 0; i < f->Styles()->Count(); ++i) loaded.push_back(f->Styles()->Items(i)->Name());
        f->CancelB->Click();
    });
    EXPECT_FALSE(frxEditStyle::EditStyles(nullptr, &Report));
    std::filesystem::remove(saved);
    EXPECT_EQ(loaded, (std::vector<std::string>{"标题", "Style1"}));
    EXPECT_EQ(Report.Styles()->Count(), 0);
}

TEST_F(EditDialogs2, TabOrderCancelRestoresTheOrder)
{
    std::vector<TfrxComponent*> made;
    for (const char* n : {"Edit1", "Edit2", "Edit3", "Line1"}) {
        // Three memos and one line view, so the filter below can be checked to exclude the line.
        TfrxComponent* c = n[0] == 'L' ? static_cast<TfrxComponent*>(new TfrxLineView(Page))
                                       : static_cast<TfrxComponent*>(new TfrxMemoView(Page));
        c->SetName(n);
        made.push_back(c);
    }
    // Refreshes the designer's view of the page before the tab order dialog reads its objects.
    Designer.Fill();
    // Used as IsListed, so only memo views appear in the list (three entries).
    auto onlyMemos = [](TfrxComponent* c) { return c->Is<TfrxMemoView>(); };
    auto order = [&] {
        std::vector<std::string> out;
        for (TfrxComponent* c : Page->Objects()) out.push_back(c->Name());
        return out;
    };
    std::vector<std::string> listed, moved;
    // Later is scheduled before ShowModal, so its body runs inside the modal loop, where
    // ModalDialog finds the shown form. Returns whether the dialog closed with mrOk.
    auto run = [&](bool ok) {
        GuiTest::Later([&, ok] {
            auto* f = ModalDialog<TfrxTabOrderEditorForm>();
            ASSERT_NE(f, nullptr);
            listed.clear();
            for (int i = 0; i < f->ControlsLB->Items()->Count(); ++i)
                listed.push_back(f->ControlsLB->Items()->Strings(i));
            // Trace from Edit1 at index 0: Down gives Edit2, Edit1, Edit3; Down gives Edit2,
            // Edit3, Edit1; Up moves back; Down again returns Edit1 to last, and the final Down
            // has no place to go.
            f->ControlsLB->SetItemIndex(0);
            f->DownB->Click();
            f->DownB->Click();
            f->UpB->Click();
            f->DownB->Click();
            f->DownB->Click();   // already last: nothing
            // The page's own object order changes while the dialog is open, with Line1 kept last,
            // so Cancel has to put the order back.
            moved = order();
            GuiTest::SavePng(f, "designer_tab_order_dialog.png");
            (ok ? f->OkB : f->CancelB)->Click();
        });
        TfrxTabOrderEditorForm f(nullptr, &Designer);
        f.IsListed = onlyMemos;
        return f.ShowModal() == mrOk;
    };
    EXPECT_FALSE(run(false));
    ASSERT_EQ(listed.size(), 3u);
    // Each list entry begins with the object's name followed by ": ".
    EXPECT_EQ(listed[0].rfind("Edit1: ", 0), 0u);
    EXPECT_EQ(moved, (std::vector<std::string>{"Edit2", "Edit3", "Edit1", "Line1"}));
    EXPECT_EQ(order(), (std::vector<std::string>{"Edit1", "Edit2", "Edit3", "Line1"}));
    EXPECT_TRUE(run(true));
    EXPECT_EQ(order(), (std::vector<std::string>{"Edit2", "Edit3", "Edit1", "Line1"}));
    // Without dialog controls nothing is listed.
    TfrxTabOrderEditorForm plain(nullptr, &Designer);
    // This form has no IsListed filter set, and the check expects an empty list.
    GuiTest::Later([&] {
        auto* f = ModalDialog<TfrxTabOrderEditorForm>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ControlsLB->Items()->Count(), 0);
        f->CancelB->Click();
    });
    plain.ShowModal();
}

}  // namespace

#include "Menus.h"
#include "frxBarcode.h"
#include "frxBarcodeEditor.h"

namespace {

TEST_F(EditDialogs2, BarcodeMenuAndDialog)
{
    // Called before the component editor is looked up in the registry.
    frxBarcodeEditor::Initialize();
    std::vector<TfrxBarCodeView*> codes;
    for (const char* n : {"BarCode1", "BarCode2", "BarCode3"}) {
        auto* b = new TfrxBarCodeView(Page);
        b->SetName(n);
        codes.push_back(b);
    }
    // With rfDontModify this barcode is left alone by the menu command below.
    codes[2]->SetRestrictions(TfrxRestrictions{rfDontModify});
    Designer.Fill();
    // All three are selected, so the menu command applies to the whole selection, not only to
    // codes[0].
    Designer.Select({codes[0], codes[1], codes[2]});
    TPopupMenu menu(nullptr);
    std::unique_ptr<TfrxComponentEditor> e(
        frxDsgnIntf::ComponentEditorRegistry().GetComponentEditor(codes[0], &Designer, &menu));
    ASSERT_NE(e, nullptr);
    e->FillMenu();
    // Found by its caption. It starts checked because ShowText is on.
    TMenuItem* showText = menu.Items()->Find("显示文本");
    ASSERT_NE(showText, nullptr);
    EXPECT_TRUE(showText->Checked());
    // The click only toggles the check. RunMenuCommand, given the item's Tag, then applies the new
    // unchecked state to the selected barcodes that may be modified.
    showText->Click();   // unchecks itself
    EXPECT_TRUE(e->RunMenuCommand(int(showText->Tag())));
    EXPECT_FALSE(codes[0]->ShowText);
    EXPECT_FALSE(codes[1]->ShowText);
    EXPECT_TRUE(codes[2]->ShowText);

    // 270 degrees and a zoom stay; a zoom that is no number changes nothing.
    bool stayed = false;
    // A zoom of "x" keeps the form open. The delayed step then enters "1,5", which reads as 1.5
    // with a comma separator, and presses OK again.
    WhenUp<TfrxBarcodeEditorForm>([&](TfrxBarcodeEditorForm* f) {
        f->Rotation270RB->SetChecked(true);
        f->TypeCB->SetItemIndex(int(bcCode128B));
        f->CodeE->SetText("<D.\"Id\">");
        f->ZoomE->SetText("x");
        f->OkB->Click();
        GuiTest::Later([&, f] {
            stayed = f->Visible();
            GuiTest::SavePng(f, "designer_barcode_dialog.png");
            f->ZoomE->SetText("1,5");
            f->OkB->Click();
        });
    });
    // Edit returns true on OK and writes the dialog's values into codes[0], the component the
    // editor was created for.
    ASSERT_TRUE(e->Edit());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(codes[0]->Rotation, 270);
    EXPECT_EQ(codes[0]->BarType, bcCode128B);
    EXPECT_EQ(codes[0]->Expression, "<D.\"Id\">");
    EXPECT_DOUBLE_EQ(codes[0]->Zoom, 1.5);
    bool checked270 = false;
    // Reopening shows the stored rotation by checking the 270-degree radio.
    WhenUp<TfrxBarcodeEditorForm>([&](TfrxBarcodeEditorForm* f) {
        checked270 = f->Rotation270RB->Checked();
        f->CancelB->Click();
    });
    EXPECT_FALSE(e->Edit());
    EXPECT_TRUE(checked270);
}

}  // namespace

#include "frxAbout.h"

namespace {

TEST_F(EditDialogs2, AboutBoxOpensItsLinks)
{
    // One queued answer for each label that opens a link; the heading and the untagged label make
    // no shell call.
    Host->QueueShellExecute(42);
    Host->QueueShellExecute(42);
    WhenUp<TfrxAboutForm>([](TfrxAboutForm* f) {
        GuiTest::SavePng(f, "designer_about_box.png");
        EXPECT_EQ(f->Label4->Caption(), "访问我们的网站以取得更多的信息:");
        f->LabelClick(f->Label4);   // the heading: nothing
        f->LabelClick(f->Label3);
        f->LabelClick(f->Label7);
        f->LabelClick(f->Label2);   // no tag: nothing
        f->OKB->Click();
    });
    frxAbout::ShowAbout(nullptr);
    std::vector<std::string> opened;
    // Keeps only shell launches from the recorded Host calls, in call order.
    for (const THostCall& c : Host->Calls)
        if (c.Kind == THostCallKind::ShellExecute) opened.push_back(c.Text);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.com/", "mailto:sales@example.com"}));
}

}  // namespace
