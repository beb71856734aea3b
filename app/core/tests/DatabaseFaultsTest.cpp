// The school's database met at start-up in the states real machines leave
// it in: an empty file, another program's database, one missing a table or
// a column, a file that can only be read, a disk that is full.
#include "BackupFiles.h"
#include "DiskFull.h"
#include "Objs.h"
#include "TestDb.h"

#include <filesystem>
#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DatabaseFaultsTest : public DbTest {
protected:
    std::string JetString(const std::string& file) const
    {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
    }
};

TEST_F(DatabaseFaultsTest, AFileThatIsNotTheSchoolsDatabaseFailsToConnectAndSaysWhy)
{
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Make;
        const char* Says;
    };
    const Case cases[] = {
        {"empty.mdb", [](const std::string& f) { WriteFileBytes(f, ""); }, "是空文件,不是本系统的数据库"},
        {"nocompany.mdb",
         [this](const std::string& f) {
             RawExec(f, ReadFileBytes(SchemaFile()));
             RawExec(f, "drop table Company");
         },
         "不是本系统的数据库(缺少数据表 company)"},
        {"nokey.mdb",
         [this](const std::string& f) {
             RawExec(f, ReadFileBytes(SchemaFile()));
             RawExec(f, "drop table students; create table students (Name varchar(30), Sex varchar(6))");
         },
         "不是本系统的数据库(数据表 students 缺少字段 id)"},
        // Only columns added after the first version may be missing.
        {"stub.mdb",
         [this](const std::string& f) {
             RawExec(f, ReadFileBytes(SchemaFile()));
             RawExec(f, "drop table students; create table students (Id int not null primary key, Name varchar(30))");
         },
         "不是本系统的数据库(数据表 students 缺少字段 sex)"},
        {"nosum.mdb",
         [this](const std::string& f) {
             RawExec(f, ReadFileBytes(SchemaFile()));
             RawExec(f, "alter table receipts drop column Recfund");
         },
         "不是本系统的数据库(数据表 receipts 缺少字段 recfund)"},
        {"other.mdb", [](const std::string& f) { RawExec(f, "create table notes (t text)"); },
         "不是本系统的数据库(缺少数据表"},
        {"random.mdb", [](const std::string& f) { WriteFileBytes(f, std::string(8192, 'r')); },
         "file is not a database"},
    };
    for (const Case& c : cases) {
        const std::string file = Dir.File(c.Name);
        c.Make(file);
        const std::string before = ReadFileBytes(file);
        Rec.Host->Calls.clear();
        EXPECT_FALSE(GDatabase->Connect(JetString(file))) << c.Name;
        // Refused untouched: nothing is added to another program's file.
        EXPECT_EQ(ReadFileBytes(file), before) << c.Name;
        EXPECT_FALSE(GDatabase->GetConnected()) << c.Name;
        const auto msgs = Rec.Messages();
        ASSERT_EQ(msgs.size(), 1u) << c.Name;
        EXPECT_EQ(msgs[0].rfind("\r\n连接时失败,提示如下:\r\n", 0), 0u) << msgs[0];
        EXPECT_NE(msgs[0].find(file), std::string::npos) << msgs[0];
        EXPECT_NE(msgs[0].find(c.Says), std::string::npos) << msgs[0];
    }
    // The school's own file still connects, without a word.
    Rec.Host->Calls.clear();
    EXPECT_TRUE(GDatabase->Connect(ConnStr()));
    EXPECT_TRUE(Rec.Messages().empty());
}

// The school's database as an older version of the program left it: a
// column the schema has since gained is missing.
TEST_F(DatabaseFaultsTest, AnOlderSchoolDatabaseGainsWhatTheSchemaAddedAndKeepsItsRows)
{
    GDatabase->SetConnected(false);
    Exec("insert into students (Id, Name, Idcode) values (1, '张三', '110'), (2, '李四', '220');"
         "insert into receipts (Id, StudentId, Recfund, dlNote) values (5, 1, 300, '学费');"
         // SQLite 3.40 drops a column in place; the rows stay.
         "alter table students drop column Appsinfo;"
         "alter table receipts drop column dlNote;");
    ASSERT_EQ(Column("select name from pragma_table_info('students') where name='Appsinfo'").size(), 0u);
    Rec.Host->Calls.clear();
    ASSERT_TRUE(GDatabase->Connect(ConnStr()));
    EXPECT_TRUE(Rec.Messages().empty());
    EXPECT_EQ(Column("select Name || '/' || Idcode || '/' || coalesce(Appsinfo, '-') from students order by Id"),
              (std::vector<std::string>{"张三/110/-", "李四/220/-"}));
    EXPECT_EQ(Value("select StudentId || '/' || coalesce(dlNote, '-') from receipts"), "1/-");
    // The program reads and writes the new columns at once.
    GDatabase->ExecSQL("update students set Appsinfo=:A where Id=2", {Database::MakeParam("A", "科目一")});
    EXPECT_EQ(Value("select Appsinfo from students where Id=2"), "科目一");
    // Brought up to date, the file is only read at the next start.
    GDatabase->SetConnected(false);
    const std::string before = ReadFileBytes(File);
    ASSERT_TRUE(GDatabase->Connect(ConnStr()));
    GDatabase->SetConnected(false);
    EXPECT_EQ(ReadFileBytes(File), before);
}

// The start that brings an older school's database up to date while another
// workstation is writing to it waits through the host, as a statement
// does, up to the connection's time-out; one that gives up says so in the
// program's words and leaves the file as it was.
TEST_F(DatabaseFaultsTest, AnOlderDatabaseHeldByAnotherWorkstationAtStartIsWaitedFor)
{
    GDatabase->SetConnected(false);
    Exec("alter table students drop column Appsinfo");
    const int timeout = GDatabase->Connection()->CommandTimeout();
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go" : "held");
        const std::string before = ReadFileBytes(File);
        Rec.Host->Calls.clear();
        GDatabase->Connection()->SetCommandTimeout(letGo ? 30 : 1);
        bool connected = false;
        {
            THeldFile other(File, THeldFile::Writing, std::chrono::milliseconds(letGo ? 500 : 0));
            ASSERT_TRUE(other.Held());
            connected = GDatabase->Connect(ConnStr());
        }
        GDatabase->Connection()->SetCommandTimeout(timeout);
        EXPECT_FALSE(Rec.Host->CallsOf(THostCallKind::WaitForOtherWorkstation).empty()) << "no wait through the host";
        EXPECT_EQ(connected, letGo);
        if (letGo) {
            EXPECT_TRUE(Rec.Messages().empty());
            EXPECT_EQ(Value("select count(*) from pragma_table_info('students') where name='Appsinfo'"), "1");
        } else {
            const auto msgs = Rec.Messages();
            ASSERT_EQ(msgs.size(), 1u);
            EXPECT_NE(msgs[0].find("另一台工作站正在使用数据库文件,等候 1 秒后仍未空出"), std::string::npos) << msgs[0];
            EXPECT_EQ(msgs[0].find("database is locked"), std::string::npos) << msgs[0];
            EXPECT_EQ(ReadFileBytes(File), before);
        }
    }
}

TEST_F(DatabaseFaultsTest, AnOlderDatabaseOnAFullDiskIsRefusedAsItIs)
{
    GDatabase->SetConnected(false);
    Exec("alter table students drop column Appsinfo");
    const std::string before = ReadFileBytes(File);
    // The disk is full: the columns cannot be added, and the failure says
    // so, naming the file.
    Rec.Host->Calls.clear();
    bool connected = true;
    WithFileSizeLimit(100, [&] { connected = GDatabase->Connect(ConnStr()); });
    EXPECT_FALSE(connected);
    const auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find("数据库文件 " + File + " 缺少本版本的数据表或字段,补充时失败"), std::string::npos) << msgs[0];
    EXPECT_EQ(ReadFileBytes(File), before);
}

TEST_F(DatabaseFaultsTest, AFileThatCanOnlyBeReadIsToldAtStartAndASaveSaysSoInChinese)
{
    GDatabase->SetConnected(false);
    // A write-protected file stops no one running as root: the connection is
    // then opened for reading, and the engine answers the same either way.
    if (geteuid() == 0) GDatabase->Connection()->SetMode(cmRead);
    else ASSERT_EQ(chmod(File.c_str(), 0444), 0);
    Rec.Host->Calls.clear();
    ASSERT_TRUE(GDatabase->Connect(ConnStr()));
    EXPECT_TRUE(GDatabase->ReadOnly());
    auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find("数据库文件 " + File + " 只能读取:您可以查询数据"), std::string::npos) << msgs[0];
    // Looking things up works; the settings read as never written, quietly.
    TRecordSet rs;
    EXPECT_EQ(rs.Open("select * from operator"), 1);
    EXPECT_FALSE(GKeyValue2->FeedbackPrompt());
    EXPECT_EQ(Rec.Messages().size(), 1u);
    // A save names the file.
    try {
        GDatabase->ExecSQL("update operator set Name=:Name", {Database::MakeParam("Name", "x")});
        ADD_FAILURE() << "saved into a read-only file";
    } catch (const EStatementError& e) {
        EXPECT_EQ(e.Fault, TADOFault::ReadOnly);
        EXPECT_EQ(e.DriverMessage, "数据库文件 " + File + " 只能读取,不能保存修改.");
    }
    GDatabase->SetConnected(false);
    GDatabase->Connection()->SetMode(cmUnknown);
    chmod(File.c_str(), 0644);
    GKeyValue2->DataSet()->Close();
}

// Runs the work as an operator without rights over root's files: in a
// child process that has given up root (whom no permission stops), or
// here when the tests do not run as root. Returns what the work reports.
std::string AsOrdinaryUser(const std::function<std::string()>& work)
{
    if (geteuid() != 0) return work();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string out;
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) out = "could not give up root";
        else out = work();
        ssize_t n = write(pipeFds[1], out.data(), out.size());
        (void)n;
        close(pipeFds[1]);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
}

// A database file the operator may not read, or one in a folder he may not
// enter, is named as not readable, at start-up as when chosen for
// restoring; never as damaged.
TEST_F(DatabaseFaultsTest, AFileTheOperatorMayNotReadIsNamedSoNotAsDamaged)
{
    GDatabase->SetConnected(false);
    const std::string locked = Dir.File("locked.mdb");
    const std::string closedDir = Dir.File("closed");
    const std::string behind = closedDir + "/school.mdb";
    std::filesystem::create_directory(closedDir);
    std::filesystem::copy_file(File, locked);
    std::filesystem::copy_file(File, behind);
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0600), 0);
    if (geteuid() != 0) ASSERT_EQ(chmod(locked.c_str(), 0200), 0);
    ASSERT_EQ(chmod(closedDir.c_str(), geteuid() == 0 ? 0700 : 0200), 0);
    for (const std::string& file : {locked, behind}) {
        const std::string says = "数据库文件 " + file + " 不能读取:您没有读取该文件的权限";
        const std::string startUp = AsOrdinaryUser([&] {
            Rec.Host->Calls.clear();
            const bool connected = GDatabase->Connect(JetString(file));
            const auto msgs = Rec.Messages();
            return std::string(connected ? "connected" : "") + (msgs.size() == 1 ? msgs[0] : "messages: " +
                                                                 std::to_string(msgs.size()));
        });
        EXPECT_EQ(startUp.rfind("\r\n连接时失败,提示如下:\r\n" + says, 0), 0u) << startUp;
        EXPECT_EQ(startUp.find("损坏"), std::string::npos) << startUp;
        for (auto check : {BackupFiles::CheckSchoolDatabase, BackupFiles::UpdateSchoolDatabase}) {
            const std::string restore = AsOrdinaryUser([&] { return ErrorOf([&] { check(file, BackupFiles::DefaultWaitSeconds); }); });
            EXPECT_EQ(restore.rfind(says, 0), 0u) << restore;
        }
    }
    chmod(closedDir.c_str(), 0755);
    chmod(locked.c_str(), 0644);
    // Readable again, both are the school's database.
    for (const std::string& file : {locked, behind})
        EXPECT_EQ(ErrorOf([&] { BackupFiles::CheckSchoolDatabase(file); }), "") << file;
}

TEST_F(DatabaseFaultsTest, StartingOnAFullDiskReadsTheSettingsAndSaysTheDiskIsFull)
{
    // An empty settings table on a disk with no room left: the first setting
    // read at start-up wants to insert its row, and the engine cannot even
    // begin its journal.
    Exec("delete from keyvalue");
    GKeyValue2->DataSet()->Close();
    Rec.Host->Calls.clear();
    bool tip = true, feedback = true, thrown = false;
    int operators = 0;
    WithFileSizeLimit(100, [&] {
        try {
            tip = GKeyValue2->DailyTipPrompt();
            feedback = GKeyValue2->FeedbackPrompt();
            // Looking things up still works.
            TRecordSet rs;
            operators = rs.Open("select * from operator");
        } catch (...) {
            thrown = true;
        }
    });
    EXPECT_FALSE(thrown);
    EXPECT_FALSE(tip);
    EXPECT_FALSE(feedback);
    EXPECT_EQ(operators, 1);
    const auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 1u);   // told once, not at every setting
    EXPECT_NE(msgs[0].find("数据库文件 " + File + " 所在的磁盘已满:您可以查询数据"), std::string::npos) << msgs[0];
    // With room again the settings are stored as before.
    GKeyValue2->DataSet()->Close();
    EXPECT_FALSE(GKeyValue2->FeedbackPrompt());
    EXPECT_EQ(Value("select count(*) from keyvalue where KeyId=0"), "1");
    GKeyValue2->DataSet()->Close();
}

TEST(SchoolSchema, TheBuiltInScriptIsTheOneTheBuildMakesTheDatabaseFrom)
{
    // No second list: the check reads the same script the database file is made from.
    EXPECT_EQ(std::string(BackupFiles::SchoolSchemaScript), ReadFileBytes(SchemaFile()));
}

}  // namespace
