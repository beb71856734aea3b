// A failure raised by a handler, whichever road ran it: the silent abort
// says nothing, any other failure is shown once by the application, and the
// program goes on (its loop, and a modal loop it runs in, carry on as
// before). A failure left to unwind out of the toolkit's loop would end the
// program.
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "GuiTesting.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct EscapedFailuresTest : ::testing::Test {
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    std::unique_ptr<THostScope> Scope;
    std::unique_ptr<TForm> Form;
    TMainMenu* Menu = nullptr;
    TMenuItem* Item = nullptr;
    TToolBar* Bar = nullptr;
    TToolButton* Tool = nullptr;
    TButton* Button = nullptr;
    TTimer* Timer = nullptr;
    // What the handler of every road does; counts the runs.
    std::function<void()> Fail;
    int Runs = 0;
    TNotifyEvent Handler()
    {
        return [this](TObject*) {
            ++Runs;
            if (Fail) Fail();
        };
    }

    void SetUp() override
    {
        GuiTest::Init();
        Menus::InitMenus();
        Scope = std::make_unique<THostScope>(Host);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 360, 240);
        Menu = new TMainMenu(Form.get());
        auto* file = new TMenuItem(Form.get());
        file->SetCaption("文件(&F)");
        Menu->Items()->Add(file);
        Item = new TMenuItem(Form.get());
        Item->SetCaption("操作员及权限(&P)");
        Item->SetShortCut(ShortCut('P', {ssCtrl}));
        Item->OnClick = Handler();
        file->Add(Item);
        Form->SetMenu(Menu);
        Bar = new TToolBar(Form.get());
        Bar->SetParent(Form.get());
        Bar->SetAlign(alTop);
        Tool = new TToolButton(Form.get());
        Tool->SetParent(Bar);
        Tool->OnClick = Handler();
        Button = new TButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(10, 80, 90, 25);
        Button->SetCaption("打印");
        Button->OnClick = Handler();
        Timer = new TTimer(Form.get());
        Timer->SetEnabled(false);
        Timer->SetInterval(10);
        Timer->OnTimer = [this](TObject*) {
            Timer->SetEnabled(false);
            ++Runs;
            if (Fail) Fail();
        };
        Form->Show();
        GuiTest::ProcessEvents();
    }
    void TearDown() override
    {
        Application->OnException = nullptr;
        Form.reset();
        GuiTest::ProcessEvents();
    }

    // The roads a command takes from the operator (or the clock) to its handler.
    void FromMenuBar()
    {
        Button->SetFocus();
        GuiTest::KeyDown('F', {ssAlt}, "f");
        GuiTest::KeyUp('F', {ssAlt});
        ASSERT_TRUE(GuiTest::ChoosePopupMenuItem("操作员及权限(&P)"));
        GuiTest::ProcessEvents();
    }
    void FromToolButton() { GuiTest::Click(Bar, Point(Tool->Left() + 5, Tool->Top() + 5)); }
    void FromButton() { GuiTest::Click(Button, Point(5, 5)); }
    void FromShortCut()
    {
        Button->SetFocus();
        GuiTest::KeyPress('P', {ssCtrl});
    }
    void FromTimer()
    {
        GuiTest::TManualTime time;
        Timer->SetEnabled(true);
        time.Advance(20);
    }
    void FromQueuedCall()
    {
        QTimer::singleShot(0, [this] { Handler()(nullptr); });
        GuiTest::ProcessEvents();
    }
};

struct TRoad {
    const char* Name;
    void (EscapedFailuresTest::*Run)();
};
const TRoad kRoads[] = {
    {"menu bar", &EscapedFailuresTest::FromMenuBar},     {"tool button", &EscapedFailuresTest::FromToolButton},
    {"button", &EscapedFailuresTest::FromButton},        {"short-cut", &EscapedFailuresTest::FromShortCut},
    {"timer", &EscapedFailuresTest::FromTimer},          {"queued call", &EscapedFailuresTest::FromQueuedCall},
};

TEST_F(EscapedFailuresTest, EveryRoadKeepsTheAbortSilentAndShowsAFailureOnce)
{
    for (const TRoad& road : kRoads) {
        SCOPED_TRACE(road.Name);
        // The silent abort: no box, and the program goes on.
        Host->Calls.clear();
        Runs = 0;
        Fail = [] { Abort(); };
        (this->*road.Run)();
        EXPECT_EQ(Runs, 1);
        EXPECT_TRUE(Host->Messages().empty());
        // Any other failure: one box, captioned with the program's title.
        Fail = [] { throw EInvalidOperation("该学员已经毕业"); };
        (this->*road.Run)();
        EXPECT_EQ(Runs, 2);
        ASSERT_EQ(Host->Messages(), std::vector<std::string>{"该学员已经毕业"});
        EXPECT_EQ(Host->CallsOf(THostCallKind::MessageBox)[0].Caption, Application->Title());
        // The application's handler gets it when there is one.
        std::string handled;
        Application->OnException = [&](TObject*, const std::exception& e) { handled = e.what(); };
        Fail = [] { throw std::runtime_error("boom"); };
        (this->*road.Run)();
        Application->OnException = nullptr;
        EXPECT_EQ(handled, "boom");
        EXPECT_EQ(Host->Messages().size(), 1u);
        // And the road works again afterwards.
        Fail = nullptr;
        (this->*road.Run)();
        EXPECT_EQ(Runs, 4);
    }
}

// Inside a modal loop: the dialog neither ends nor loses its result
// because a timer or a queued command failed while it was up.
TEST_F(EscapedFailuresTest, AModalLoopGoesOnAfterAFailureInIt)
{
    TForm dlg(nullptr);
    dlg.SetBounds(150, 150, 200, 120);
    auto* ok = new TButton(&dlg);
    ok->SetParent(&dlg);
    ok->SetBounds(10, 10, 80, 25);
    ok->SetModalResult(mrOk);
    std::vector<std::string> steps;
    Fail = [] { Abort(); };
    GuiTest::Later([&] {
        steps.push_back("shown");
        GuiTest::TManualTime time;
        Timer->SetEnabled(true);
        time.Advance(20);
        // Queued on the dialog's own loop, one after the other.
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                Fail = [] { throw EInvalidOperation("该学员已经毕业"); };
                Handler()(nullptr);
            },
            Qt::QueuedConnection);
        GuiTest::Later([&] {
            steps.push_back(dlg.Visible() ? "still up" : "gone");
            GuiTest::Click(ok, Point(5, 5));
        });
    });
    EXPECT_EQ(dlg.ShowModal(), mrOk);
    EXPECT_EQ(steps, (std::vector<std::string>{"shown", "still up"}));
    EXPECT_EQ(Runs, 2);
    EXPECT_EQ(Host->Messages(), std::vector<std::string>{"该学员已经毕业"});
}

}  // namespace

namespace {

TEST_F(EscapedFailuresTest, TheBoxEndsAnEnglishSentenceButLeavesAChineseMessageAsItIs)
{
    const std::pair<const char*, const char*> cases[] = {
        // A Chinese message ending in a file name or a number: nothing added.
        {"找不到文件 /home/school/报表/学员名单.fr3", "找不到文件 /home/school/报表/学员名单.fr3"},
        {"不能读取工作簿 'students.xls'", "不能读取工作簿 'students.xls'"},
        {"列表索引越界 (5)", "列表索引越界 (5)"},
        {"该学员已经毕业", "该学员已经毕业"},
        // An English sentence gets its period, unless it ends in punctuation.
        {"Cannot open file /tmp/a.fr3", "Cannot open file /tmp/a.fr3."},
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
    };
    for (const auto& [raised, shown] : cases) {
        Host->Calls.clear();
        Application->ShowException(EInvalidOperation(raised));
        EXPECT_EQ(Host->Messages(), std::vector<std::string>{shown}) << raised;
    }
}

}  // namespace
