// Nothing lost and every fault named, with the faults made for real: files
// chosen for restoring that are no whole backup of the school, a disk that
// fills up under a backup, an import or a clearing, another workstation
// holding the database while a save waits, and errors on the way out.
#include "Backup.h"
#include "ClearData.h"
#include "DataImport.h"
#include "Facade.h"
#include "Objs.h"
#include "UiTestDb.h"

#include "BusyWait.h"
#include "DiskFull.h"
#include "Forms.h"

#include <QApplication>
#include <QCursor>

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
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin immediate; insert into cars (Id) values (9)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The save waits its time-out (one second here); meanwhile the window
    // is uncovered and must paint.
    paints = 0;
    form.Invalidate();
    // The program's start installs the window system's wait.
    auto prevHook = qzAdo::SetBusyWaitHook(BusyWait::Tick);
    TADOCommand save;
    save.SetConnection(GDatabase->Connection());
    save.SetCommandTimeout(1);
    save.SetCommandText("insert into cars (Id) values (1)");
    const std::string message = FailureText([&] { save.Execute(); });
    qzAdo::SetBusyWaitHook(prevHook);
    EXPECT_GT(paints, 0) << "the window was not painted while the save waited";
    EXPECT_TRUE(waitCursorWhilePainting);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stays after the wait";
    EXPECT_NE(message.find("另一台工作站正在保存数据"), std::string::npos) << message;
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_NO_THROW(save.Execute());
    EXPECT_EQ(Count("cars"), 1);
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
