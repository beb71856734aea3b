// Nothing lost and every fault named, with the faults made for real: files
// chosen for restoring that are no whole backup of the school, a disk that
// fills up under a backup, an import or a clearing, another workstation
// holding the database while a save waits, and errors on the way out.
#include "Backup.h"
#include "ClearData.h"
#include "DataImport.h"
#include "Facade.h"
#include "Objs.h"
#include "Uis.h"
#include "EditForms.h"
#include "UiTestDb.h"

#include "BusyWait.h"
#include "DiskFull.h"
#include "Forms.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <optional>

#include <sqlite3.h>

namespace {

class FaultsTest : public UiDbTest {};

// The text of the failure the call raised ("" when none).
template <class Fn> std::string FailureText(Fn&& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(FaultsTest, ARestoreTakesOnlyAWholeBackupOfTheSchool)
{
    Exec("insert into students (Id, Name) values (1, '张三')");
    const std::string schema = ReadFileBytes(SchemaFile());
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Make;
        bool Taken;
    };
    const Case cases[] = {
        {"school.bak", [](const std::string& f) { TFrmBackup::BackupTo(f); }, true},
        {"four.bak",
         [](const std::string& f) {
             RawExec(f, "create table operator (LoginId text); create table students (Id int);"
                        "create table company (Id int); create table [backup] (TypeId int)");
         },
         false},
        {"notable.bak",
         [&](const std::string& f) {
             RawExec(f, schema);
             RawExec(f, "drop table exams");
         },
         false},
        {"nokey.bak",
         [&](const std::string& f) {
             RawExec(f, schema);
             RawExec(f, "drop table students; create table students (Name varchar(30), Sex varchar(6))");
         },
         false},
        // Every table there, but students holds only its key and the name:
        // a stub, not an older school's backup.
        {"stub.bak",
         [&](const std::string& f) {
             RawExec(f, schema);
             RawExec(f, "drop table students; create table students (Id int not null primary key, Name varchar(30));"
                        "insert into students values (1, '张三')");
         },
         false},
        {"empty-sqlite.bak", [](const std::string& f) { RawExec(f, "pragma user_version=7"); }, false},
        {"zero.bak", [](const std::string& f) { WriteFileBytes(f, ""); }, false},
        {"other.bak", [](const std::string& f) { RawExec(f, "create table notes (t text); create table tags (n int)"); },
         false},
    };
    for (const Case& c : cases) {
        const std::string file = Dir.File(c.Name);
        c.Make(file);
        Exec("insert into students (Id, Name) values (2, '李四')");   // after the backup was made
        const std::string before = ReadFileBytes(File);
        Rec.Host->Calls.clear();
        try {
            TFrmBackup::RestoreFrom(file);
            EXPECT_TRUE(c.Taken) << c.Name << " restored";
        } catch (const Exception& e) {
            EXPECT_FALSE(c.Taken) << c.Name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("恢复时,所选文件不是本系统的有效备份文件.", 0), 0u) << e.what();
            // Refused before anything was closed or replaced.
            EXPECT_EQ(ReadFileBytes(File), before) << c.Name;
        }
        EXPECT_TRUE(GDatabase->GetConnected()) << c.Name;
        EXPECT_EQ(Value("select count(*) from students"), c.Taken ? "1" : "2") << c.Name;
        Exec("delete from students where Id=2");
    }
}

// A backup an older version made, before the schema gained a column: it is
// taken and arrives up to date; the backup file itself stays as it was.
TEST_F(FaultsTest, ARestoreOfAnOlderBackupAddsWhatTheSchemaGainedSince)
{
    Exec("insert into students (Id, Name, Appsinfo) values (1, '张三', '科目一')");
    const std::string backup = Dir.File("old.bak");
    TFrmBackup::BackupTo(backup);
    RawExec(backup, "alter table students drop column Appsinfo; alter table exams drop column dlNote");
    const std::string backupBytes = ReadFileBytes(backup);
    Exec("insert into students (Id, Name) values (2, '李四')");   // after the backup was made
    TFrmBackup::RestoreFrom(backup);
    EXPECT_TRUE(GDatabase->GetConnected());
    EXPECT_EQ(Column("select Name || '/' || coalesce(Appsinfo, '-') from students order by Id"),
              (std::vector<std::string>{"张三/-"}));
    EXPECT_EQ(Value("select count(*) from pragma_table_info('exams') where name='dlNote'"), "1");
    EXPECT_EQ(ReadFileBytes(backup), backupBytes);
    // The program works on at once.
    GDatabase->ExecSQL("update students set Appsinfo='科目二' where Id=1");
    EXPECT_EQ(Value("select Appsinfo from students"), "科目二");
}

TEST_F(FaultsTest, ABackupToAFullDiskSaysSo)
{
    const std::string target = Dir.File("full.bak");
    std::string message;
    WithFileSizeLimit(2048, [&] { message = FailureText([&] { TFrmBackup::BackupTo(target); }); });
    EXPECT_EQ(message, "备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在.\r\n原因:磁盘已满");
    EXPECT_FALSE(FileExists(target));
    EXPECT_FALSE(FileExists(target + ".part"));
}

TEST_F(FaultsTest, AnImportIntoAFullDatabaseShowsTheEnginesFirstError)
{
    TEmployeeImporter importer;
    TDataSet* staged = importer.Staging();
    for (int i = 0; i < 300; ++i) {
        staged->Append();
        staged->FieldByName("Name")->SetAsString("教练" + std::to_string(i));
        staged->FieldByName("Notes")->SetAsString(std::string(400, 'n'));
        staged->Post();
    }
    GDatabase->Execute("pragma max_page_count=" + Value("pragma page_count"));
    const std::string message = FailureText([&] { importer.Save(); });
    EXPECT_NE(message.find("行数据不能保存,没有导入任何数据:"), std::string::npos) << message;
    EXPECT_NE(message.find("database or disk is full"), std::string::npos) << message;
    EXPECT_EQ(message.find("rollback"), std::string::npos) << message;
    EXPECT_FALSE(GDatabase->InTransaction());
    EXPECT_EQ(Count("employees"), 0);
}

TEST_F(FaultsTest, ClearingDataOnAFullDiskShowsTheFirstErrorAndKeepsEverything)
{
    Exec("insert into students (Id, Name, Passinfo, Appsinfo) values (1, '张三', ',1,', ',2,')");
    Exec("insert into exams (Id, StudentId, ItemId) values (1, 1, 1)");
    Exec("insert into receipts (Id, StudentId, Recfund) values (1, 1, 100)");
    std::string message;
    WithFileSizeLimit(100, [&] { message = FailureText([] { ClearData::Clear(true); }); });
    EXPECT_NE(message.find("database or disk is full"), std::string::npos) << message;
    EXPECT_EQ(message.find("rollback"), std::string::npos) << message;
    EXPECT_NE(message.find("delete from exams"), std::string::npos) << "the first statement's error: " << message;
    EXPECT_FALSE(GDatabase->InTransaction());
    EXPECT_EQ(Count("exams"), 1);
    EXPECT_EQ(Count("receipts"), 1);
    EXPECT_EQ(Count("students"), 1);
}

// The recording host, but a wait for another workstation goes to the window
// system's, as in the program; the operator's hand is the test's: Act runs
// on every call while the wait goes on.
class TWaitingDesk : public TRecordingHost {
public:
    std::function<void()> Act;
    bool WaitForOtherWorkstation(bool waiting) override
    {
        TRecordingHost::WaitForOtherWorkstation(waiting);
        const bool goOn = BusyWait::ForOtherWorkstation(waiting);
        if (waiting && Act) Act();
        return goOn;
    }
};

// The wait window up now, if any.
QWidget* WaitWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromUtf8(BusyWait::WindowCaption)) return w;
    return nullptr;
}

// A second connection to the school's file holding the right to write, as
// another workstation in the middle of a save.
struct TOtherWorkstation {
    explicit TOtherWorkstation(const std::string& file)
    {
        EXPECT_EQ(sqlite3_open(file.c_str(), &Db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(Db, "begin immediate; insert into cars (Id) values (9)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~TOtherWorkstation() { Done(); }
    void Done()
    {
        if (!Db) return;
        sqlite3_exec(Db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(Db);
        Db = nullptr;
    }
    sqlite3* Db = nullptr;
};

TEST_F(FaultsTest, ASaveWaitingForAnotherWorkstationKeepsTheWindowPaintedUnderTheWaitCursor)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 120);
    int paints = 0;
    bool waitCursorWhilePainting = false;
    form.OnPaint = [&](TObject*) {
        ++paints;
        const QCursor* c = QApplication::overrideCursor();
        waitCursorWhilePainting = c && c->shape() == Qt::WaitCursor;
    };
    form.Show();
    GuiTest::ProcessEvents();
    auto desk = std::make_shared<TWaitingDesk>();
    THostScope scope(desk);
    std::optional<TOtherWorkstation> other(File);
    // The save waits its time-out (one second here); meanwhile the window
    // is uncovered and must paint.
    paints = 0;
    form.Invalidate();
    TADOCommand save;
    save.SetConnection(GDatabase->Connection());
    save.SetCommandTimeout(1);
    save.SetCommandText("insert into cars (Id) values (1)");
    const std::string message = FailureText([&] { save.Execute(); });
    EXPECT_GT(paints, 0) << "the window was not painted while the save waited";
    EXPECT_TRUE(waitCursorWhilePainting);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stays after the wait";
    EXPECT_EQ(WaitWindow(), nullptr) << "a wait shorter than the window's delay shows no window";
    EXPECT_NE(message.find("另一台工作站正在保存数据"), std::string::npos) << message;
    other.reset();
    EXPECT_NO_THROW(save.Execute());
    EXPECT_EQ(Count("cars"), 1);
}

// 确定 in an edit form while another workstation holds the database: the
// busy cursor at once, after the window's delay a small window that says the
// program waits for another workstation; its 取消 gives the save up. The
// form stays open with what was typed, the operator reads one plain
// sentence (no statement), and nothing is written.
TEST_F(FaultsTest, TheWaitWindowComesAfterItsDelayAndItsCancelKeepsTheInput)
{
    const int delay = BusyWait::WindowDelay();
    BusyWait::SetWindowDelay(400);
    // Without the window the save would wait out its time-out: shortened.
    const int timeout = GDatabase->Connection()->CommandTimeout();
    GDatabase->Connection()->SetCommandTimeout(5);
    auto desk = std::make_shared<TWaitingDesk>();
    THostScope scope(desk);
    TOtherWorkstation other(File);
    using Clock = std::chrono::steady_clock;
    Clock::time_point waitStart, windowShown;
    int calls = 0;
    bool cursorAtFirstCall = false, windowAtFirstCall = true;
    std::string windowText;
    desk->Act = [&] {
        if (++calls == 1) {
            waitStart = Clock::now();
            const QCursor* c = QApplication::overrideCursor();
            cursorAtFirstCall = c && c->shape() == Qt::WaitCursor;
            windowAtFirstCall = WaitWindow() != nullptr;
            return;
        }
        QWidget* w = WaitWindow();
        if (!w || windowShown != Clock::time_point()) return;
        windowShown = Clock::now();
        for (QLabel* l : w->findChildren<QLabel*>()) windowText += l->text().toStdString() + "\n";
        if (const std::string dir = GuiTest::KeepPicturesDir(); !dir.empty())
            w->grab().save(QString::fromStdString(dir + "/wait-window.png"));
        // The operator clicks 取消.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(BusyWait::CancelCaption))
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };
    TRecitemList list(nullptr);
    list.Query();
    const int items = Count("recitems");
    bool openAfterGivingUp = false;
    std::string nameAfter, notesAfter;
    TDialogScript script({[&] {
        auto* f = ShownForm<TRecitemEditFrm>();
        ASSERT_NE(f, nullptr);
        f->edtName1->SetText("资料费");
        f->edtNotes1->SetText("每人一套");
        f->btnOk1->Click();
        openAfterGivingUp = f->Visible() && f->ModalResult() == mrNone;
        nameAfter = f->edtName1->GetText();
        notesAfter = f->edtNotes1->GetText();
        f->btnCancel1->Click();
    }});
    list.Add();
    BusyWait::SetWindowDelay(delay);
    GDatabase->Connection()->SetCommandTimeout(timeout);
    EXPECT_TRUE(cursorAtFirstCall) << "the busy cursor did not show at once";
    EXPECT_FALSE(windowAtFirstCall) << "the wait window came before its delay";
    ASSERT_NE(windowShown, Clock::time_point()) << "no wait window came up";
    EXPECT_GE(std::chrono::duration<double>(windowShown - waitStart).count(), 0.35);
    EXPECT_NE(windowText.find("另一台工作站正在保存数据"), std::string::npos) << windowText;
    EXPECT_TRUE(openAfterGivingUp) << "the edit form closed when its save was given up";
    EXPECT_EQ(nameAfter, "资料费");
    EXPECT_EQ(notesAfter, "每人一套");
    EXPECT_EQ(WaitWindow(), nullptr) << "the wait window stayed up";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
    const auto msgs = desk->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0],
              "保存时失败,提示如下:\r\n您取消了等候:另一台工作站正在保存数据,这次操作没有完成,没有保存任何内容,请稍后再试.");
    other.Done();
    EXPECT_EQ(Count("recitems"), items);
    EXPECT_EQ(Value("select count(*) from recitems where Name='资料费'"), "0");
}

// 备份 and 恢复 while another workstation holds the school's file: the same
// wait as a save (the busy cursor, the window with 取消), then the work
// done, or given up with nothing written: no backup and no scratch file, the
// school's file as it was.
TEST_F(FaultsTest, ABackupAndARestoreWaitForAnotherWorkstationHoldingTheFile)
{
    enum TEnd { Done, Cancelled, TimedOut };
    struct Case {
        const char* Name;
        bool Restore;
        THeldFile::THold Hold;
        TEnd End;
    };
    const Case cases[] = {
        {"backup while a save is written", false, THeldFile::Writing, Done},
        {"backup given up", false, THeldFile::Writing, Cancelled},
        {"backup timed out", false, THeldFile::Writing, TimedOut},
        {"restore while a query reads", true, THeldFile::Reading, Done},
        {"restore while a save is written", true, THeldFile::Writing, Done},
        {"restore given up", true, THeldFile::Reading, Cancelled},
        {"restore timed out", true, THeldFile::Reading, TimedOut},
    };
    const int delay = BusyWait::WindowDelay();
    const int timeout = GDatabase->Connection()->CommandTimeout();
    BusyWait::SetWindowDelay(300);
    Exec("insert into students (Id, Name) values (1, '张三')");
    const std::string backup = Dir.File("school.bak");
    TFrmBackup::BackupTo(backup);
    Exec("insert into students (Id, Name) values (2, '李四')");   // after the backup was made
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto desk = std::make_shared<TWaitingDesk>();
        THostScope scope(desk);
        bool windowShown = false;
        // What the windows show of the school stays while the restore waits.
        TRecordSet shown;
        shown.Open("select Name from students");
        bool shownWhileWaiting = true;
        desk->Act = [&] {
            shownWhileWaiting = shownWhileWaiting && shown.DataSet()->Active();
            QWidget* w = WaitWindow();
            if (!w) return;
            windowShown = true;
            if (c.End != Cancelled) return;
            if (const std::string dir = GuiTest::KeepPicturesDir(); !dir.empty())
                w->grab().save(QString::fromStdString(dir + "/backup-wait-window.png"));
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(BusyWait::CancelCaption))
                    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        };
        GDatabase->Connection()->SetCommandTimeout(c.End == TimedOut ? 1 : 30);
        const std::string target = Dir.File("now.bak");
        const std::string before = ReadFileBytes(File);
        TFrmBackup f(nullptr);
        f.SetBackDir(Dir.Path());
        if (c.Restore) {
            desk->QueueOpenFile({backup});
            desk->QueueMessageBox(IDOK);
        } else {
            desk->QueueSaveFile({target});
        }
        // A wait that is to end by itself ends after a moment; the others
        // last until the operator or the time-out gives up.
        THeldFile other(File, c.Hold, std::chrono::milliseconds(c.End == Done ? 600 : 0));
        ASSERT_TRUE(other.Held());
        (c.Restore ? f.Button1 : f.Button3)->Click();
        other.LetGo();
        GDatabase->Connection()->SetCommandTimeout(timeout);

        EXPECT_FALSE(desk->CallsOf(THostCallKind::WaitForOtherWorkstation).empty()) << "it did not wait";
        EXPECT_TRUE(shownWhileWaiting) << "the school's rows were taken from the windows while the restore waited";
        EXPECT_TRUE(shown.DataSet()->Active());
        if (c.End == Cancelled) EXPECT_TRUE(windowShown) << "no wait window came up";
        EXPECT_EQ(WaitWindow(), nullptr) << "the wait window stayed up";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
        const auto msgs = desk->Messages();
        ASSERT_FALSE(msgs.empty());
        const std::string said = msgs.back();
        EXPECT_EQ(said.find("database is locked"), std::string::npos) << said;
        EXPECT_TRUE(GDatabase->GetConnected());
        if (c.End == Done) {
            EXPECT_EQ(said, c.Restore ? "\r\n\r\n恢复操作执行成功!\t" : "\r\n\r\n备份操作执行成功!\t");
            if (c.Restore) {
                EXPECT_EQ(Value("pragma integrity_check"), "ok");
                EXPECT_EQ(Column("select Name from students order by Id"), (std::vector<std::string>{"张三"}));
                Exec("insert into students (Id, Name) values (2, '李四')");
            } else {
                EXPECT_EQ(RawValue(target, "pragma integrity_check"), "ok");
                EXPECT_EQ(RawColumn(target, "select Name from students order by Id"),
                          (std::vector<std::string>{"张三", "李四"}));
            }
        } else {
            const std::string expected =
                std::string("\r\n\r\n") + (c.Restore ? "恢复没有完成:" : "备份没有完成:") +
                (c.End == Cancelled ? "您取消了等候,另一台工作站正在使用数据库文件."
                                    : "另一台工作站正在使用数据库文件,等候 1 秒后仍未空出.") +
                (c.Restore ? "数据没有改变" : "没有写入任何备份文件");
            EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
            EXPECT_EQ(ReadFileBytes(File), before) << "the school's file changed";
            EXPECT_FALSE(FileExists(File + "-journal"));
            EXPECT_EQ(Value("pragma integrity_check"), "ok");
            EXPECT_EQ(Count("students"), 2);
        }
        EXPECT_FALSE(FileExists(target + ".part")) << "a scratch file was left behind";
        if (c.End != Done || c.Restore) EXPECT_FALSE(FileExists(target)) << "a backup was left behind";
        std::remove(target.c_str());
    }
    BusyWait::SetWindowDelay(delay);
}

// Other desks that have the school open while it is restored: their next
// look at the data shows the restored school, and what they save goes into
// it.
TEST_F(FaultsTest, ARestoreReachesTheDesksThatHaveTheSchoolOpen)
{
    Exec("insert into students (Id, Name) values (1, '张三')");
    const std::string backup = Dir.File("school.bak");
    TFrmBackup::BackupTo(backup);
    TOtherDesk deskB(ConnStr());
    deskB.Run([&] { GDatabase->ExecSQL("insert into students (Id, Name) values (2, '李四')"); });
    EXPECT_EQ(Count("students"), 2);
    TFrmBackup::RestoreFrom(backup);
    deskB.Run([&] {
        TRecordSet rs;
        rs.Open("select Name from students order by Id");
        EXPECT_EQ(rs.DataSet()->RecordCount(), 1);
        EXPECT_EQ(rs.DataSet()->FieldByName("Name")->AsString(), "张三");
        GDatabase->ExecSQL("update students set Name='张三丰' where Id=1");
    });
    EXPECT_EQ(Column("select Name from students"), (std::vector<std::string>{"张三丰"}));
    EXPECT_EQ(Value("pragma integrity_check"), "ok");
}

TEST_F(FaultsTest, AnErrorOnTheWayOutIsShownOnceAndTheProgramStillEnds)
{
    // A database without its settings table (as another program's file left
    // it): the feedback setting cannot be read at exit.
    Tmall mall;
    GMall = &mall;
    GKeyValue2->DataSet()->Close();
    Exec("drop table keyvalue");
    Facade::ExitRoad();
    GMall = nullptr;
    const auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find("no such table: keyvalue"), std::string::npos) << msgs[0];
    EXPECT_FALSE(GDatabase->GetConnected()) << "the way out stopped half way";
}

}  // namespace
