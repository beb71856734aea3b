/*
 * Checks the host-services layer that stands between the program and a user interface. It covers
 * the default answers used when nobody can choose, a recording host that answers from queues and
 * logs every call, file and directory dialogs, shell execution, help, starting programs, and the
 * replaceable clock. THostScope installs a host for its own lifetime and restores the previous one
 * on exit. Outside any scope a console host answers, writing messages to stderr and cancelling any
 * request for input.
 */
#include "DateUtils.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

TEST(HostServices, AnswersWithoutAChoice)
{
    // A box with a Cancel button answers Cancel. Otherwise it answers the button chosen by
    // MB_DEFBUTTON, or the first button when none is chosen; abort/retry/ignore therefore gives
    // Abort, or Ignore with DEFBUTTON3.
    const std::pair<unsigned, int> boxes[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (auto [flags, answer] : boxes) EXPECT_EQ(MessageBoxDefaultAnswer(flags), answer) << flags;

    // MessageDlg follows its own rule: Yes/No answers No here, while the box answers Yes.
    EXPECT_EQ(MessageDlgDefaultAnswer(mbYesNoCancel), mrCancel);
    EXPECT_EQ(MessageDlgDefaultAnswer(mbYesNo), mrNo);
    EXPECT_EQ(MessageDlgDefaultAnswer(TMsgDlgButtons{mbOK}), mrOk);
    EXPECT_EQ(MessageDlgDefaultAnswer(TMsgDlgButtons{mbRetry, mbIgnore}), mrRetry);
    // The modal results keep fixed numeric values.
    EXPECT_EQ(mrYes, 6);
    EXPECT_EQ(mrNo, 7);
    EXPECT_EQ(mrAll, 8);
    EXPECT_EQ(mrYesToAll, 10);
    EXPECT_EQ(ModalResultOf(mbAbort), mrAbort);
}

TEST(HostServices, RecordingHostRecordsAndAnswersFromItsQueues)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    host->QueueMessageBox(IDYES);
    host->QueueMessageDlg(mrNo);
    host->QueueInput(true, "张三");
    host->QueueInput(false);

    EXPECT_EQ(MessageBox("删除此记录？", "提示", MB_YESNO | MB_ICONQUESTION), IDYES);
    // Each queue is read in order. Once it is empty, the same default as the console host applies.
    EXPECT_EQ(MessageBox("again", "", MB_OKCANCEL), IDCANCEL);   // queue empty: the default
    EXPECT_EQ(MessageDlg("保存修改吗？", mtConfirmation, mbYesNoCancel, 12), mrNo);
    ShowMessage("完成");
    std::string name = "old";
    EXPECT_TRUE(InputQuery("学员", "姓名", name));
    EXPECT_EQ(name, "张三");
    // The second queued input was a cancel, so InputBox returns its default text unchanged.
    EXPECT_EQ(InputBox("学员", "姓名", "默认"), "默认");   // cancelled
    EXPECT_EQ(InputBox("学员", "姓名", "x"), "x");         // queue empty: cancelled

    // Every call is recorded, including ShowMessage and the ones answered by default, so there are
    // seven.
    ASSERT_EQ(host->Calls.size(), 7u);
    const THostCall& box = host->Calls[0];
    EXPECT_EQ(box.Kind, THostCallKind::MessageBox);
    EXPECT_EQ(box.Text, "删除此记录？");
    EXPECT_EQ(box.Caption, "提示");
    EXPECT_EQ(box.Flags, int64_t(MB_YESNO | MB_ICONQUESTION));
    const THostCall& dlg = host->Calls[2];
    EXPECT_EQ(dlg.Flags, mtConfirmation);
    // The buttons are stored as an integer and turned back into a set with FromInt.
    EXPECT_EQ(TMsgDlgButtons::FromInt(dlg.Buttons), mbYesNoCancel);
    EXPECT_EQ(host->Calls[4].Value, "old");   // the proposed text
    EXPECT_EQ(host->Messages(),
              (std::vector<std::string>{"删除此记录？", "again", "保存修改吗？", "完成"}));
    // Both InputBox calls are recorded as InputQuery calls, so there are three.
    EXPECT_EQ(host->CallsOf(THostCallKind::InputQuery).size(), 3u);
}

TEST(HostServices, FileDialogsAndDirectories)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TFileDialogRequest req;
    req.Title = "导出";
    req.Filter = "Excel (*.xls)|*.xls";
    req.DefaultExt = "xls";
    req.InitialDir = "/tmp";
    TFileDialogResult res;
    host->QueueOpenFile({"/tmp/a.xls", "/tmp/b.xls"});
    EXPECT_TRUE(HostServices().OpenFileDialog(req, res));
    // Without ofAllowMultiSelect only the first queued file is returned.
    EXPECT_EQ(res.Files, std::vector<std::string>{"/tmp/a.xls"});   // single selection
    req.Options.Include(ofAllowMultiSelect);
    host->QueueOpenFile({"/tmp/a.xls", "/tmp/b.xls"});
    EXPECT_TRUE(HostServices().OpenFileDialog(req, res));
    EXPECT_EQ(res.Files.size(), 2u);
    // An empty queued selection means the dialog was cancelled.
    host->QueueSaveFile({});
    EXPECT_FALSE(HostServices().SaveFileDialog(req, res));
    EXPECT_EQ(host->CallsOf(THostCallKind::SaveFile).at(0).Request.DefaultExt, "xls");

    std::string dir = "/start";
    host->QueueDirectory(false);
    // A cancelled choice leaves dir as it was.
    EXPECT_FALSE(SelectDirectory("选择文件夹", "", dir));
    EXPECT_EQ(dir, "/start");
    host->QueueDirectory(true, "/data");
    EXPECT_TRUE(SelectDirectory("选择文件夹", "", dir));
    EXPECT_EQ(dir, "/data");

    host->QueueShellExecute(2);
    EXPECT_EQ(ShellExecute("open", "missing.txt", "", ""), 2);
    // With the queue empty, the recording host reports a result above 32; only the second call's
    // fields are checked.
    EXPECT_GT(ShellExecute("open", "help.chm", "-x", "/doc", SW_SHOW), 32);
    const THostCall sh = host->CallsOf(THostCallKind::ShellExecute).at(1);
    EXPECT_EQ(sh.Caption, "open");
    EXPECT_EQ(sh.Value, "-x");
    EXPECT_EQ(sh.Dir, "/doc");
    EXPECT_EQ(sh.Flags, SW_SHOW);
    // The help context is recorded in the Buttons field.
    EXPECT_TRUE(HelpCommand("school.hlp", HELP_CONTEXT, 120));
    EXPECT_EQ(host->CallsOf(THostCallKind::Help).at(0).Buttons, 120u);
}

TEST(HostServices, ConsoleHostCancelsAndScopesRestore)
{
    auto host = std::make_shared<TRecordingHost>();
    {
        THostScope scope(host);
        EXPECT_EQ(&HostServices(), host.get());
    }
    // Leaving the scope restored the host that was installed before it.
    EXPECT_NE(&HostServices(), host.get());
    // The host without a GUI: defaults and cancels, never a crash.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageDlg("磁盘已满", mtError, TMsgDlgButtons{mbOK}), mrOk);
    EXPECT_EQ(MessageBox("继续？", "提示", MB_YESNO | MB_DEFBUTTON2), IDNO);
    std::string v = "keep";
    EXPECT_FALSE(InputQuery("a", "b", v));
    EXPECT_EQ(v, "keep");
    EXPECT_LE(ShellExecute("open", "x.txt", "", ""), 32);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("磁盘已满"), std::string::npos);
    EXPECT_NE(err.find("继续？"), std::string::npos);
    TFileDialogResult r;
    EXPECT_FALSE(HostServices().OpenFileDialog(TFileDialogRequest{}, r));
    EXPECT_TRUE(r.Files.empty());
}

// A program is started by the host: for real by the console host (the
// desktop's does the same), never by the recording host the tests install.
TEST(HostServices, ProgramsAreStartedByTheHost)
{
    namespace fs = std::filesystem;
    // The process id keeps the scratch directory apart from concurrent runs.
    const fs::path dir = fs::temp_directory_path() / ("qz-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path mark = dir / "mark";
    // The program writes its argument to a scratch name and renames it, so
    // the mark is there only once it is whole.
    const std::vector<std::string> args{"-c", "printf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                                        mark.string(), "带 空格 的参数"};
    {
        auto host = std::make_shared<TRecordingHost>();
        THostScope scope(host);
        // The recording host answers with false from its queue, then true by default, and only
        // records the request.
        host->QueueStartProgram(false);
        EXPECT_FALSE(StartProgram("sh", args));
        EXPECT_TRUE(StartProgram("sh", args));
        const auto calls = host->CallsOf(THostCallKind::StartProgram);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].Text, "sh");
        EXPECT_EQ(calls[1].Args, args);
    }
    // Outside the scope the console host really runs sh. Starting does not wait, so the loop polls
    // for up to 60 seconds.
    EXPECT_TRUE(StartProgram("sh", args));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(mark) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(mark);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "带 空格 的参数");
    // A missing program and an empty name both fail to start.
    EXPECT_FALSE(StartProgram("no-such-program-of-this-school", {}));
    EXPECT_FALSE(StartProgram("", {}));
    fs::remove_all(dir);
}

TEST(HostServices, ReplaceableClock)
{
    auto fixed = std::make_shared<TFixedClock>(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 0, 0));
    SetClock(fixed);
    EXPECT_EQ(ClockNow(), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 0, 0));
    EXPECT_EQ(Now(), ClockNow());
    EXPECT_EQ(Date(), EncodeDate(2024, 2, 29));
    // Two minutes after 23:59 on 2024-02-29 crosses midnight into March 1.
    fixed->Advance(2.0 / 1440);
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 1));
    // Goes back to the system clock; the previous clock returned by SetClock is not kept.
    ResetClock();

    // The system clock reads local wall-clock time.
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    TDateTime expected = EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
                         EncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, 0);
    // A five-second tolerance covers the gap between the two readings.
    EXPECT_NEAR(ClockNow(), expected, 5.0 / 86400);
}
