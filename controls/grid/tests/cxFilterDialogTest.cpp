// The two filter dialogs: which filters the custom dialog can show, what it
// writes, and the filter builder's buttons, files and remembered bounds.
#include "FilterTesting.h"
#include "Forms.h"
#include "GuiTesting.h"
#include "RecordingHost.h"
#include "StdCtrls.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TabWalk.h"
#include "cxButtons.h"
#include "cxDropDownEdit.h"
#include "cxEdit.h"
#include "cxFilterControl.h"
#include "cxFilterControlDialog.h"
#include "cxFilterDialog.h"
#include "cxGridCustomTableView.h"
#include "cxRadioGroup.h"
#include "cxSpinEdit.h"
#include "cxTextEdit.h"
#include "cxVariants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Each case builds a criteria and names whether the custom dialog must refuse it. By these cases,
// a criteria counts as simple only when every item it uses holds one condition at an AND root or
// one pair in its own AND or OR group. Between, relative dates, OR at the root, NOT AND, three or
// more in a group, nesting, a group over two items, and an item used both at the root and in a
// group each make it complex.
TEST(FilterDialogShapes, IsComplexFilter)
{
    // Make fills an empty criteria, Complex is the expected answer, and Name labels a failing case
    // in the output.
    struct {
        const char* Name;
        std::function<void(TcxFilterCriteria&)> Make;
        bool Complex;
    } cases[] = {
        {"empty", [](TcxFilterCriteria&) {}, false},
        {"one equals", [](TcxFilterCriteria& c) { c.AddItem(nullptr, FilterLink(1), foEqual, 1, "1"); }, false},
        {"two items under AND",
         [](TcxFilterCriteria& c) {
             c.AddItem(nullptr, FilterLink(1), foEqual, 1, "1");
             c.AddItem(nullptr, FilterLink(2), foLike, "a%", "a%");
         },
         false},
        {"two root conditions on one item",
         [](TcxFilterCriteria& c) {
             // Both conditions sit at the AND root, yet they share item 1, so this counts as
             // complex while the case on items 1 and 2 above does not.
             c.AddItem(nullptr, FilterLink(1), foEqual, 1, "1");
             c.AddItem(nullptr, FilterLink(1), foEqual, 2, "2");
         },
         true},
        {"OR at the root",
         [](TcxFilterCriteria& c) {
             c.Root()->SetBoolOperatorKind(fboOr);
             c.AddItem(nullptr, FilterLink(1), foEqual, 1, "1");
         },
         true},
        {"an OR pair on one item",
         [](TcxFilterCriteria& c) {
             // A group is made under the root first, and conditions go into it by passing it as
             // the parent in place of nullptr.
             TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
             c.AddItem(g, FilterLink(1), foEqual, 1, "1");
             c.AddItem(g, FilterLink(1), foGreater, 5, "5");
         },
         false},
        {"an OR pair over two items",
         [](TcxFilterCriteria& c) {
             TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
             c.AddItem(g, FilterLink(1), foEqual, 1, "1");
             c.AddItem(g, FilterLink(2), foEqual, 5, "5");
         },
         true},
        {"a pair on an item used before",
         [](TcxFilterCriteria& c) {
             c.AddItem(nullptr, FilterLink(1), foEqual, 1, "1");
             TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboAnd);
             c.AddItem(g, FilterLink(1), foEqual, 1, "1");
             c.AddItem(g, FilterLink(1), foEqual, 5, "5");
         },
         true},
        {"NOT AND pair",
         [](TcxFilterCriteria& c) {
             // The same pair that counts as simple under OR is complex once the group is NOT AND.
             TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboNotAnd);
             c.AddItem(g, FilterLink(1), foEqual, 1, "1");
             c.AddItem(g, FilterLink(1), foEqual, 5, "5");
         },
         true},
        {"three in a group",
         [](TcxFilterCriteria& c) {
             TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
             for (int i = 0; i < 3; ++i) c.AddItem(g, FilterLink(1), foEqual, i, std::to_string(i));
         },
         true},
        {"nested group",
         [](TcxFilterCriteria& c) {
             TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
             c.AddItem(g, FilterLink(1), foEqual, 1, "1");
             TcxFilterCriteriaItemList* n = g->AddItemList(fboAnd);
             c.AddItem(n, FilterLink(1), foEqual, 1, "1");
         },
         true},
        {"between", [](TcxFilterCriteria& c) { c.AddItem(nullptr, FilterLink(1), foBetween, cxVariants::VarBetweenArray(1, 2), "1;2"); }, true},
        {"relative date", [](TcxFilterCriteria& c) { c.AddItem(nullptr, FilterLink(1), foToday, Null(), ""); }, true},
    };
    // A fresh criteria per case keeps one case's conditions from reaching the next.
    for (const auto& k : cases) {
        TcxFilterTestCriteria c;
        k.Make(c);
        EXPECT_EQ(cxFilterDialog::IsComplexFilter(&c), k.Complex) << k.Name;
    }
}

// The link offers two items, looked up by position in RunCustom: index 0 is the text item with ID
// 10, and index 1 is the integer spin item with ID 11.
class FilterDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::Init();
        Link = std::make_unique<TcxFilterTestLink>();
        Link->AddItem("姓名", 10, TcxTextEditProperties::StaticClass(), TcxStringValueType::Class());
        Link->AddItem("年龄", 11, TcxSpinEditProperties::StaticClass(), TcxIntegerValueType::Class());
    }
    void TearDown() override
    {
        // The link goes first, then events still queued are processed before the next test sets
        // up.
        Link.reset();
        GuiTest::ProcessEvents();
    }
    // Runs the custom dialog on item AIndex, with AScript run while it is up.
    bool RunCustom(int AIndex, std::function<void(TcxFilterDialog*)> AScript)
    {
        // ShowFilterDialog returns only once the dialog closes, so the script is queued to run
        // while it is up. It finds the dialog by scanning the open forms and keeps the last match.
        // A failed ASSERT only leaves the lambda.
        GuiTest::Later([=] {
            TcxFilterDialog* d = nullptr;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* f = dynamic_cast<TcxFilterDialog*>(Screen->Forms(i))) d = f;
            ASSERT_TRUE(d);
            AScript(d);
        });
        // AIndex is a position in the order items were added, and the condition is keyed by that
        // item's ID through FilterLink.
        auto& item = Link->Items()[size_t(AIndex)];
        // The boolean it returns is what the tests take as OK or Cancel.
        return cxFilterDialog::ShowFilterDialog(Link->Filter(), FilterLink(item.ID), item.Properties.get(), nullptr,
                                                item.ValueType, item.Caption);
    }
    std::unique_ptr<TcxFilterTestLink> Link;
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    THostScope Scope{Host};
};

TEST_F(FilterDialogTest, CustomDialogWithoutHelperDoesNotOpen)
{
    // Neither bare base properties nor null properties get a dialog, and both calls return false
    // at once, so no script is queued.
    TcxCustomEditProperties bare;
    EXPECT_FALSE(cxFilterDialog::ShowFilterDialog(Link->Filter(), FilterLink(10), &bare, nullptr, nullptr, "x"));
    EXPECT_FALSE(cxFilterDialog::ShowFilterDialog(Link->Filter(), FilterLink(10), nullptr, nullptr, nullptr, "x"));
}

TEST_F(FilterDialogTest, CustomDialogStartsWithLikeForTextAndHandlesWildcards)
{
    // A condition on the integer item, which is not the one the dialog edits, lets the check after
    // Cancel show that nothing at all was rewritten.
    Link->Filter()->AddItem(nullptr, FilterLink(11), foEqual, 3, "3");
    std::string before = FilterBytes(Link->Filter());
    bool ok = RunCustom(0, [](TcxFilterDialog* d) {
        EXPECT_EQ(d->Caption(), "Custom Filter");
        EXPECT_EQ(d->lblTitle->Caption(), "Show rows where:");
        EXPECT_EQ(d->lblColumnCaption->Caption(), "姓名 ");
        EXPECT_EQ(d->lblSingle->Caption(), "Use _ to represent any single character");
        EXPECT_EQ(d->lblSeries->Caption(), "Use % to represent any series of characters");
        EXPECT_EQ(d->ClientWidth(), 414);
        EXPECT_EQ(d->ClientHeight(), 175);
        EXPECT_EQ(d->Operator1(), froLike);
        EXPECT_EQ(d->Operator2(), froNone);
        EXPECT_TRUE(d->lblSingle->Visible());
        // The value mixes a character with both wildcards. Switching the operator to Equal hides
        // the wildcard hints and leaves just "王".
        d->Edit1()->SetEditValue("王%_");
        d->SetOperator1(froEqual);
        EXPECT_FALSE(d->lblSingle->Visible());
        EXPECT_EQ(VarToStr(d->Edit1()->EditValue()), "王") << "the wildcards leave a value that is not a pattern";
        // Cancelling makes RunCustom return false.
        d->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(FilterBytes(Link->Filter()), before) << "Cancel changes nothing";
}

TEST_F(FilterDialogTest, CustomDialogWritesItsItemsConditionsOnly)
{
    // The text item keeps its own Like at the root, while the integer item has an OR pair, which
    // the dialog reads as Equal 18, Or, Greater 60.
    Link->Filter()->AddItem(nullptr, FilterLink(10), foLike, "李%", "李%");
    TcxFilterCriteriaItemList* g = Link->Filter()->Root()->AddItemList(fboOr);
    Link->Filter()->AddItem(g, FilterLink(11), foEqual, 18, "18");
    Link->Filter()->AddItem(g, FilterLink(11), foGreater, 60, "60");
    bool ok = RunCustom(1, [](TcxFilterDialog* d) {
        EXPECT_EQ(d->Operator1(), froEqual);
        EXPECT_EQ(d->Operator2(), froGreater);
        EXPECT_TRUE(d->rbOr->Checked());
        EXPECT_EQ(d->Edit2()->EditValue().AsInteger(), 60);
        // With no second operator and Blank as the first, the editor's 77 is ignored.
        d->SetOperator2(froNone);
        d->cbOperator2->SetItemIndex(0);
        d->SetOperator1(froBlank);
        d->Edit1()->SetEditValue(77);
        d->btnOK->Click();
    });
    EXPECT_TRUE(ok);
    TcxFilterCriteriaItemList* root = Link->Filter()->Root();
    // Two entries remain: the untouched text condition first, and then one plain condition in
    // place of the old OR group.
    ASSERT_EQ(root->Count(), 2);
    auto* kept = dynamic_cast<TcxFilterCriteriaItem*>(root->Items(0));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ItemLink(), FilterLink(10)) << "conditions on other items stay";
    auto* written = dynamic_cast<TcxFilterCriteriaItem*>(root->Items(1));
    ASSERT_TRUE(written) << "a blank second operator writes one condition at the root";
    EXPECT_EQ(written->OperatorKind(), foEqual);
    EXPECT_TRUE(written->Value().IsNull()) << "is blank writes Null whatever the editor holds";
    EXPECT_EQ(written->DisplayValue(), "blank");
}

// "abc" cannot be an integer, so the close asked for by mrOk is refused, and the host records one
// message. Valid values then go through.
TEST_F(FilterDialogTest, CustomDialogStaysOpenOnAnInvalidValue)
{
    bool ok = RunCustom(1, [&](TcxFilterDialog* d) {
        d->SetOperator1(froEqual);
        d->Edit1()->SetEditValue("abc");
        d->SetOperator2(froGreater);
        d->SetModalResult(mrOk);
        EXPECT_FALSE(d->CloseQuery()) << "the dialog stays open";
        d->SetModalResult(mrNone);
        d->Edit1()->SetEditValue(20);
        d->Edit2()->SetEditValue(10);
        d->rbOr->SetChecked(true);
        d->btnOK->Click();
    });
    EXPECT_TRUE(ok);
    // Only the refused attempt produced a message; the later OK with 20 and 10 raised none.
    ASSERT_EQ(Host->Messages().size(), 1u);
    EXPECT_NE(Host->Messages().front().find("无效的值"), std::string::npos);
    // With two conditions joined by Or, the dialog writes an OR group as the root's first entry,
    // holding Equal 20 and then Greater 10.
    auto* g = dynamic_cast<TcxFilterCriteriaItemList*>(Link->Filter()->Root()->Items(0));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->BoolOperatorKind(), fboOr);
    ASSERT_EQ(g->Count(), 2);
    EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(g->Items(1))->OperatorKind(), foGreater);
    EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(g->Items(1))->Value().AsInteger(), 10);
}

TEST_F(FilterDialogTest, RecordViewsReachTheDialogsOnceInstalled)
{
    // The dialog table is shared by the whole process, so it is saved here and put back at the
    // end.
    TcxGridFilterDialogs previous = cxGridCustomTableView::FilterDialogs();
    cxFilterControlDialog::Initialize();
    const TcxGridFilterDialogs& d = cxGridCustomTableView::FilterDialogs();
    // Initialize must fill all three entries; the calls below go through them rather than straight
    // to the dialog units.
    ASSERT_TRUE(d.IsComplexFilter && d.ShowFilterDialog && d.ShowFilterControlDialog);
    TcxFilterTestCriteria c;
    EXPECT_FALSE(d.IsComplexFilter(&c));
    c.Root()->SetBoolOperatorKind(fboOr);
    EXPECT_TRUE(d.IsComplexFilter(&c));
    TcxCustomEditProperties bare;
    EXPECT_FALSE(d.ShowFilterDialog(&c, FilterLink(1), &bare, nullptr, nullptr, "x")) << "no helper, no dialog";
    cxGridCustomTableView::SetFilterDialogs(previous);
}

class FilterBuilderDialogTest : public FilterDialogTest {
protected:
    // The show callback receives the dialog as Sender and queues the script so it runs inside the
    // modal loop. The apply callback counts into Applied.
    bool Run(std::function<void(TfmFilterControlDialog*)> AScript)
    {
        return cxFilterControlDialog::ShowFilterControlDialog(
            Link.get(), nullptr, clDefault, "/tmp",
            [=](TObject* Sender) {
                auto* d = static_cast<TfmFilterControlDialog*>(Sender);
                GuiTest::Later([=] { AScript(d); });
            },
            [this](TObject*) { ++Applied; });
    }
    int Applied = 0;
};

TEST_F(FilterBuilderDialogTest, OkWithAnIncompleteRowIsRefused)
{
    // With one condition in the view's filter the builder opens with two rows, and the snapshot
    // shows later that the refused clicks wrote nothing.
    Link->Filter()->AddItem(nullptr, FilterLink(10), foLike, "张%", "张%");
    std::string old = FilterBytes(Link->Filter());
    int rounds = 0;
    bool ok = Run([&](TfmFilterControlDialog* d) {
        EXPECT_EQ(d->Caption(), "Filter builder - [untitled.flt]");
        TcxCustomFilterControl* c = d->FilterControl();
        EXPECT_EQ(c->RowCount(), 2) << "the rows come from the view's filter";
        c->AddCondition(nullptr);
        auto* row = static_cast<TcxConditionViewInfo*>(c->FocusedInfo().Row);
        // A condition with no operator is incomplete, and OK and Apply both refuse it.
        row->SetOperator(froNone);
        d->btOk->Click();
        ++rounds;
        EXPECT_EQ(d->ModalResult(), mrNone) << "the dialog stays open";
        // Focus stays on the incomplete row after the refusal.
        EXPECT_EQ(c->FocusedInfo().Row, row);
        EXPECT_EQ(FilterBytes(Link->Filter()), old);
        d->btApply->Click();
        EXPECT_EQ(Applied, 0);
        d->btCancel->Click();
    });
    EXPECT_FALSE(ok);
    // rounds shows the script ran just once. The two messages come from the refused OK and the
    // refused Apply.
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(Host->Messages().size(), 2u);
    EXPECT_EQ(FilterBytes(Link->Filter()), old);
}

TEST_F(FilterBuilderDialogTest, ApplySaveOpenAndBounds)
{
    // The process ID keeps the file name apart from other runs. The host answers the save and open
    // file dialogs with this name in turn.
    std::string name = "/tmp/gv2-builder-" + std::to_string(::getpid()) + ".flt";
    Host->QueueSaveFile({name});
    Host->QueueOpenFile({name});
    bool ok = Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* c = d->FilterControl();
        c->AddCondition(nullptr);
        auto* row = static_cast<TcxConditionViewInfo*>(c->FocusedInfo().Row);
        // The new row takes item index 1, and both the value and its shown text are set to 21.
        row->SetItemIndex(1);
        row->Values()->Values(0).Value = 21;
        row->Values()->Values(0).ValueText = "21";
        d->btSave->Click();
        EXPECT_EQ(d->Caption(), "Filter builder - [" + ExtractFileName(name) + "]");
        // Clearing and then opening the saved file must bring the row back, which proves the save
        // wrote it.
        c->Clear();
        d->btOpen->Click();
        EXPECT_EQ(c->RowCount(), 2);
        d->btApply->Click();
        EXPECT_EQ(Applied, 1);
        d->SetBounds(40, 30, 600, 400);
        d->btOk->Click();
    });
    EXPECT_TRUE(ok);
    // Apply fired once and OK applied again, so the count is two, and the view's filter now holds
    // the single condition with 21.
    EXPECT_EQ(Applied, 2);
    ASSERT_EQ(Link->Filter()->Root()->Count(), 1);
    EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(Link->Filter()->Root()->Items(0))->Value().AsInteger(), 21);
    auto opened = Host->CallsOf(THostCallKind::OpenFile);
    ASSERT_EQ(opened.size(), 1u);
    // Reopened in the same process: where and as large as it was closed.
    Run([](TfmFilterControlDialog* d) {
        EXPECT_EQ(d->Left(), 40);
        EXPECT_EQ(d->Top(), 30);
        EXPECT_EQ(d->Width(), 600);
        EXPECT_EQ(d->Height(), 400);
        d->btCancel->Click();
    });
    // The saved filter file is removed once both runs are over.
    std::remove(name.c_str());
}

TEST_F(FilterBuilderDialogTest, PictureOfTheBuilder)
{
    // A Like at the root, and an OR group with a Between and a blank condition, give the picture
    // conditions of several kinds.
    Link->Filter()->AddItem(nullptr, FilterLink(10), foLike, "张%", "张%");
    TcxFilterCriteriaItemList* g = Link->Filter()->Root()->AddItemList(fboOr);
    Link->Filter()->AddItem(g, FilterLink(11), foBetween, cxVariants::VarBetweenArray(18, 30), "18;30");
    Link->Filter()->AddItem(g, FilterLink(11), foEqual, Null(), "blank");
    Run([](TfmFilterControlDialog* d) {
        GuiTest::ProcessEvents();
        // The image is drawn only after pending events run, so the saved picture shows the
        // laid-out builder.
        EXPECT_TRUE(GuiTest::SavePng(d, "/tmp/gv2-filter-builder.png"));
        d->btCancel->Click();
    });
}

}  // namespace

namespace {

// Both filter dialogs by the keyboard alone: Tab walks the operators, the
// value editors, And/Or and the buttons and comes round, each label's
// accelerator reaches its field, Esc cancels.
TEST_F(FilterBuilderDialogTest, BothDialogsAreWalkedByTheKeyboardAlone)
{
    // KeyboardFaults returns one entry per problem found, so an empty list passes. If the walk did
    // not close the dialog, Cancel ends the modal call.
    std::vector<std::string> custom, builder;
    RunCustom(0, [&](TcxFilterDialog* d) {
        custom = GuiTest::KeyboardFaults(d);
        if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(custom.empty()) << "the custom filter:" << GuiTest::Lines(custom);
    Run([&](TfmFilterControlDialog* d) {
        builder = GuiTest::KeyboardFaults(d);
        if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(builder.empty()) << "the filter builder:" << GuiTest::Lines(builder);
}

}  // namespace
