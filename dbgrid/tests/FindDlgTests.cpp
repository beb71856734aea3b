// The grid's find dialog: directions, match kinds, case and format, the
// found cell becoming current, and a text found nowhere.
#include "DBGridEhFindDlgs.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "RecordingHost.h"
#include "DBCtrlsEh.h"
#include "StdCtrls.h"
#include "TabWalk.h"

#include <gtest/gtest.h>

namespace {

using namespace DBGridTest;

class FindDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetHostServices returns the services it replaces. They are kept in Old and put back in
        // TearDown, so the recording host only hears this test's messages, such as the not-found
        // notice.
        Old = SetHostServices(Host);
        Ds = FiveStudents();   // 王小明 1200, 李华 800.5, 张伟 1500, 赵丽 0, 陈晨 950
        GridHost = std::make_unique<TGridHost>(Ds.get());
        Grid = GridHost->Grid;
        // Clearing first and then adding three stored columns replaces the default columns. The
        // find-in list therefore holds exactly Id, Name, Fee and the all-columns entry, in that
        // order.
        Grid->Columns()->Clear();
        for (const char* f : {"Id", "Name", "Fee"}) Grid->Columns()->Add()->SetFieldName(f);
        Dlg = std::make_unique<TDBGridEhFindDlg>();
    }
    void TearDown() override
    {
        // The dialog goes first: after PrepareForGrid its find columns point at this grid's
        // columns, which the grid host owns.
        Dlg.reset();
        GridHost.reset();
        SetHostServices(Old);
    }
    // Prepares the dialog for a search of text, as a user would set it up.
    void Setup(const std::string& text, const std::string& direction = "全部", const std::string& in = "<所有列>",
               const std::string& match = "字段的任意部分")
    {
        // PrepareForGrid starts from an empty text and the grid's current column. Each list is
        // then chosen by its shown item text, so a choice missing from a list gives index -1.
        Dlg->PrepareForGrid(Grid, "");
        Dlg->cbText->SetText(text);
        Dlg->cbFindDirection->SetItemIndex(Dlg->cbFindDirection->Items()->IndexOf(direction));
        Dlg->cbMatchinType->SetItemIndex(Dlg->cbMatchinType->Items()->IndexOf(match));
        Dlg->cbFindIn->SetItemIndex(Dlg->cbFindIn->Items()->IndexOf(in));
        // Called last because FindColumns is built from the find-in choice; without it the columns
        // chosen by PrepareForGrid would stay.
        Dlg->BuildFindColumns();
    }
    // Where a search stops: the record's id and the current column's field.
    std::string Next(bool reverse = false)
    {
        // "none" stands for a failed search. Otherwise the answer is read after FindNext has moved
        // both the data set and the grid's current column, as in "2:Fee".
        if (!Dlg->FindNext(reverse)) return "none";
        return std::to_string(Ds->FieldByName("Id")->AsInteger()) + ":" + Grid->CurrentColumn()->FieldName();
    }
    // Made before SetUp runs, so SetUp can install it.
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    std::shared_ptr<IHostServices> Old;
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> GridHost;
    TDBGridEh* Grid = nullptr;
    std::unique_ptr<TDBGridEhFindDlg> Dlg;
};

TEST_F(FindDialog, FormAndFindInList)
{
    // Index 1 is Name, so PrepareForGrid takes Name as the find-in choice and as the single find
    // column.
    Grid->SetSelectedIndex(1);
    Dlg->PrepareForGrid(Grid, "张");
    EXPECT_EQ(Dlg->Caption(), "查找");
    EXPECT_EQ(Dlg->ClientWidth(), 505);
    EXPECT_EQ(Dlg->ClientHeight(), 124);
    EXPECT_EQ(Dlg->cbText->Text(), "张");
    EXPECT_EQ(Dlg->cbFindIn->Items()->Text(), "Id\r\nName\r\nFee\r\n<所有列>\r\n");
    EXPECT_EQ(Dlg->cbFindIn->Text(), "Name") << "the grid's current column is chosen";
    ASSERT_EQ(Dlg->FindColumns().size(), 1u);
    EXPECT_EQ(Dlg->FindColumns()[0], Grid->Columns()->Items(1));
    EXPECT_EQ(Dlg->cbFindDirection->Text(), "全部");
    EXPECT_EQ(Dlg->cbMatchinType->Text(), "字段的任意部分");
    EXPECT_FALSE(Dlg->cbCharCase->Checked());
    EXPECT_TRUE(Dlg->cbUseFormat->Checked());
    // Item 3 is the all-columns entry that follows Id, Name and Fee.
    Dlg->cbFindIn->SetItemIndex(3);
    Dlg->BuildFindColumns();
    EXPECT_EQ(Dlg->FindColumns().size(), 3u) << "<All> searches every shown column";
}

// What the operator reads in the dialog is Chinese: its caption, labels,
// lists, check boxes and buttons, an accelerator's "(&X)" aside. Each label's
// accelerator takes the keyboard to the box it names.
TEST_F(FindDialog, SpeaksChineseAndItsLabelsLeadToTheirBoxes)
{
    auto latin = [](std::string t) {
        // Each "(&X)" is four characters, so erasing four from the found position drops the
        // parenthesis, ampersand, letter and closing parenthesis. The loop repeats until none is
        // left.
        for (size_t p; (p = t.find("(&")) != std::string::npos;) t.erase(p, 4);
        // Only ASCII letters count as Latin; Chinese text, digits and punctuation pass.
        for (char ch : t)
            if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
        return false;
    };
    std::vector<std::string> shown{Dlg->Caption()};
    for (TLabel* l : {Dlg->Label1, Dlg->Label2, Dlg->cbMatchType, Dlg->Label3}) shown.push_back(l->Caption());
    for (TComboBox* c : {Dlg->cbMatchinType, Dlg->cbFindDirection})
        for (int i = 0; i < c->Items()->Count(); ++i) shown.push_back(c->Items()->Strings(i));
    shown.push_back(Dlg->cbCharCase->Caption());
    shown.push_back(Dlg->cbUseFormat->Caption());
    shown.push_back(Dlg->bFind->Caption());
    shown.push_back(Dlg->bCancel->Caption());
    for (const std::string& t : shown) EXPECT_FALSE(latin(t)) << t;

    // The dialog is shown and its events processed before the Alt keys are sent to it.
    Dlg->PrepareForGrid(Grid, "");
    Dlg->Show();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(GuiTest::SavePng(Dlg.get(), "find-dialog.png"));
    struct {
        char Letter;
        TWinControl* Box;
    } keys[] = {{'I', Dlg->cbFindIn}, {'H', Dlg->cbMatchinType}, {'R', Dlg->cbFindDirection}, {'N', Dlg->cbText}};
    for (const auto& k : keys) {
        // The third argument is the character the key types, the lower-case letter: 'I' - 'A' +
        // 'a' gives 'i'.
        GuiTest::KeyDown(k.Letter, {ssAlt}, std::string(1, char(k.Letter - 'A' + 'a')));
        GuiTest::KeyUp(k.Letter, {ssAlt});
        GuiTest::ProcessEvents();
        EXPECT_EQ(Dlg->ActiveControl(), k.Box) << "Alt+" << k.Letter;
    }
    Dlg->Close();
}

TEST_F(FindDialog, AllStartsAtTheFirstRecordThenGoesOn)
{
    // Record 3 is current, yet the All direction starts from the first record.
    Ds->Locate("Id", 3, {});
    Setup("5");
    // Searching any part for "5": record 1 (Id 1, fee 1200) and record 4 (Id 4, fee 0) hold none.
    // The matches come in column order: record 2's 800.5, record 3's 1500, then record 5's Id and
    // its fee 950.
    EXPECT_EQ(Next(), "2:Fee") << "800.5, from the first record although the search began on the third";
    EXPECT_EQ(Next(), "3:Fee");
    EXPECT_EQ(Next(), "5:Id");
    EXPECT_EQ(Next(), "5:Fee");
    EXPECT_EQ(Next(), "none");
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 5) << "not found leaves the record where the search began";
    // Only the final failed search reports, so there is exactly one message.
    ASSERT_EQ(Host->Messages().size(), 1u);
    EXPECT_EQ(Host->Messages()[0], "找不到文本 \"5\".");
    // The searched texts are kept once each.
    Setup("5");
    EXPECT_EQ(Dlg->cbText->Items()->Count(), 1);
}

TEST_F(FindDialog, UpTestsTheLastColumnFirstAndCtrlTurnsRound)
{
    // Up starts on the current record 3 and walks its columns from the last, and Fee 1500 holds a
    // 1. Record 2 (Id 2, fee 800.5) holds none, so record 1 follows with Fee 1200 before Id 1.
    Ds->Locate("Id", 3, {});
    Setup("1", "向上");
    EXPECT_EQ(Next(), "3:Fee") << "1500: the last column of the current record first";
    EXPECT_EQ(Next(), "1:Fee");
    EXPECT_EQ(Next(), "1:Id");
    // Down from record 1 tests its columns left to right: Id 1 first, then Fee 1200.
    Setup("1", "向下");
    Ds->Locate("Id", 1, {});
    EXPECT_EQ(Next(), "1:Id");
    EXPECT_EQ(Next(), "1:Fee");
    EXPECT_EQ(Next(true), "1:Id") << "Ctrl searches back from the last match";
}

TEST_F(FindDialog, MatchKindsCaseAndFormat)
{
    // Record 1 is current; its Name gets Latin text so that letter case can matter.
    Ds->Edit();
    Ds->FieldByName("Name")->SetAsString("Wang Xiaoming");
    Ds->Post();
    auto* fee = static_cast<TFloatField*>(Ds->FieldByName("Fee"));
    // With this format 1200 shows as "1,200.00" and 800.5 as "800.50". Whether the shown or the
    // stored text is searched therefore decides the last four cases.
    fee->SetDisplayFormat("#,##0.00");
    // Found is "none" or what Next returns. A whole-field match needs the entire text, so "wang"
    // fails where "wang xiaoming" matches. A field start longer than the field also fails.
    struct Case {
        std::string Text, Match;
        bool MatchCase, UseFormat;
        std::string Found;
    } cases[] = {
        {"xiao", "字段的任意部分", false, true, "1:Name"},
        {"xiao", "字段的任意部分", true, true, "none"},
        {"Xiao", "字段的任意部分", true, true, "1:Name"},
        {"wang xiaoming", "整个字段", false, true, "1:Name"},
        {"wang", "整个字段", false, true, "none"},
        {"WANG", "字段的开头", false, true, "1:Name"},
        {"Wang Xiaoming Jr", "字段的开头", false, true, "none"},
        {"1,200", "字段的任意部分", false, true, "1:Fee"},
        {"1,200", "字段的任意部分", false, false, "none"},
        {"800.5", "整个字段", false, false, "2:Fee"},
        {"800.5", "整个字段", false, true, "none"},
    };
    for (const Case& c : cases) {
        // Every case begins at record 1 and column Id, so "1:Name" and "1:Fee" are the first
        // matches in column order.
        Ds->First();
        Grid->SetSelectedIndex(0);
        // The check boxes are set before Setup, so the expected results rely on PrepareForGrid
        // leaving them as set here.
        Dlg->cbCharCase->SetChecked(c.MatchCase);
        Dlg->cbUseFormat->SetChecked(c.UseFormat);
        Setup(c.Text, "全部", "<所有列>", c.Match);
        EXPECT_EQ(Next(), c.Found) << c.Text << " / " << c.Match << " case " << c.MatchCase << " format "
                                   << c.UseFormat;
    }
}

TEST_F(FindDialog, TheFoundColumnBecomesCurrentWithMatchCase)
{
    // Case counts here and Id is the current column. The match in Name (张伟, record 3) must
    // therefore move the current column as well as the record.
    Dlg->cbCharCase->SetChecked(true);
    Grid->SetSelectedIndex(0);
    Setup("张伟");
    EXPECT_EQ(Next(), "3:Name") << "the found cell is current whether or not case counts";
}

TEST_F(FindDialog, KeysOfTheForm)
{
    Setup("李");
    // Enter is consumed: the key is zeroed and a search runs, landing on record 2, 李华.
    WORD key = VK_RETURN;
    Dlg->FormKeyDown(Dlg.get(), key, {});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 2);
    key = 'A';
    Dlg->FormKeyDown(Dlg.get(), key, {});
    EXPECT_EQ(key, 'A') << "other keys go on to the controls";
}

TEST_F(FindDialog, ExecuteShowsOneDialogForTheRun)
{
    Grid->SetSelectedIndex(1);
    // With false the call returns while the dialog stays visible, so the test can go on and click
    // its buttons directly.
    DBGridEhFindDlgs::ExecuteFindDialog(Grid, "陈", false);
    TDBGridEhFindDlg* first = DBGridEhFindDlgs::FindDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->cbText->Text(), "陈");
    // 陈 is in record 5's name 陈晨, and Name is the current column.
    first->bFind->Click();
    EXPECT_EQ(Ds->FieldByName("Id")->AsInteger(), 5);
    // A second call reuses the dialog that is already up rather than making another.
    DBGridEhFindDlgs::ExecuteFindDialog(Grid, "", false);
    EXPECT_EQ(DBGridEhFindDlgs::FindDialog(), first);
    first->bCancel->Click();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(first->Visible());
    // Deleting the dialog is expected to clear what FindDialog returns.
    delete first;
    EXPECT_EQ(DBGridEhFindDlgs::FindDialog(), nullptr);
}

TEST_F(FindDialog, CtrlFInTheGridOpensItModally)
{
    // Initialize replaces the grid's find procedure. The old one is saved here and put back at the
    // end.
    auto before = DBGridEh::FindDialogProc;
    DBGridEhFindDlgs::Initialize();
    Grid->SetSelectedIndex(1);
    bool wasModal = false;
    std::string searched;
    // KeyDown does not return while the dialog is modal, so the check, the search for 赵 (record 4)
    // and the cancel are queued to run inside its event loop. The cancel is what ends the wait.
    GuiTest::Later([&] {
        TDBGridEhFindDlg* d = DBGridEhFindDlgs::FindDialog();
        wasModal = d && d->FormState().Contains(fsModal);
        if (!d) return;
        d->cbText->SetText("赵");
        d->bFind->Click();
        searched = std::to_string(Ds->FieldByName("Id")->AsInteger());
        d->bCancel->Click();
    });
    WORD key = 'F';
    Grid->KeyDown(key, {ssCtrl});
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(searched, "4");
    // The dialog is still held after its modal run, so it is deleted here.
    delete DBGridEhFindDlgs::FindDialog();
    DBGridEh::FindDialogProc = before;
}

TEST_F(FindDialog, CtrlFInTheCellEditorSearchesForItsSelectedText)
{
    auto before = DBGridEh::FindDialogProc;
    DBGridEhFindDlgs::Initialize();
    // Incremental search is taken off and dialog find put on, so Ctrl+F in the editor opens the
    // dialog.
    Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghIncSearch} + TDBGridEhOptions{dghDialogFind});
    Grid->SetFocus();
    Grid->SetSelectedIndex(1);
    Grid->ShowEditor();
    GuiTest::ProcessEvents();
    TInplaceEdit* e = Grid->InplaceEditor();
    ASSERT_TRUE(e && e->Visible());
    ASSERT_EQ(e->Text(), "王小明");
    // Two characters from position 1 of 王小明 select 小明, which the dialog is expected to take as its
    // text.
    e->SetSelStart(1);
    e->SetSelLength(2);
    std::string shown;
    bool pressed = false;
    // Closes the dialog once it is up (the key press may run queued work first).
    std::function<void()> closeWhenUp = [&] {
        // pressed turns true once KeyPress has returned; a copy still queued after that stops
        // instead of re-queueing itself.
        if (pressed) return;
        TDBGridEhFindDlg* d = DBGridEhFindDlgs::FindDialog();
        // Until the dialog exists and is modal, the check queues itself again.
        if (!d || !d->FormState().Contains(fsModal)) {
            GuiTest::Later(closeWhenUp);
            return;
        }
        shown = d->cbText->Text();
        d->bCancel->Click();
    };
    GuiTest::Later(closeWhenUp);
    GuiTest::KeyPress('F', {ssCtrl});
    pressed = true;
    GuiTest::ProcessEvents();
    EXPECT_EQ(shown, "小明");
    // Closed, the dialog gives the keyboard back to the editor, which hears
    // the shortcut's keys go up (none stays held for what comes next).
    EXPECT_TRUE(e->Focused());
    // GetKeyState gives a negative value while a key is down, so zero or above means F and Ctrl
    // are both up.
    EXPECT_GE(GetKeyState('F'), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    delete DBGridEhFindDlgs::FindDialog();
    DBGridEh::FindDialogProc = before;
}

} // namespace

// The dialog by the keyboard alone: Tab walks its boxes in their order and
// comes round to the text, each label's accelerator reaches its box, Esc closes it.
TEST_F(FindDialog, WalkedByTheKeyboardAlone)
{
    Dlg->PrepareForGrid(Grid, "");
    std::vector<std::string> faults;
    GuiTest::Later([&] {
        faults = GuiTest::KeyboardFaults(Dlg.get());
        // If the keyboard walk left the dialog open, a cancel result makes ShowModal return.
        if (Dlg->ModalResult() == mrNone) Dlg->SetModalResult(mrCancel);
    });
    Dlg->ShowModal();
    EXPECT_TRUE(faults.empty()) << GuiTest::Lines(faults);
}
