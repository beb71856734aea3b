// The school's database at start-up: made from the built template the first
// time, the same file used every time after, never replaced, a file the
// program cannot read refused with its name and left as it was; and an
// installed program keeping its settings and database in the user's
// folders.
#include "DBConfig.h"
#include "Login.h"
#include "Objs.h"
#include "UiTestDb.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const char* const FirstCfg = "[db]\r\nproviderIdx=1\r\ndefaultCon=1\r\n";

class FirstStartTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        GDatabase->SetConnected(false);
        FPrevProject = qzProj::ProjectName;
        qzProj::ProjectName = "pemtal";
        Template = std::string(QZ_BINARY_DIR) + "/app/pemtal.template.mdb";
        ASSERT_TRUE(FileExists(Template)) << "the build makes the template";
        Login::CopyOperator(TOperator(), *GOperator);
    }
    void TearDown() override
    {
        GDatabase->SetConnected(false);
        qzProj::ProjectName = FPrevProject;
        for (auto& [name, value] : FSavedEnv) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        UiDbTest::TearDown();
    }
    // A program folder as the build leaves it: the template and the settings
    // of a new installation, no database.
    std::string BuildFolder()
    {
        const std::string dir = Dir.File("build");
        fs::create_directories(dir);
        fs::copy_file(Template, dir + "/pemtal.template.mdb");
        WriteFileBytes(dir + "/cfg.ini", FirstCfg);
        qzProj::SetProgramFolder(dir);
        return dir;
    }
    void SetEnv(const std::string& name, const std::string& value)
    {
        if (!FSavedEnv.count(name)) {
            const char* v = std::getenv(name.c_str());
            FSavedEnv[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    // A start: the connect-or-configure loop, the connection dialog (if it
    // shows) cancelled, then the login with the three arguments.
    bool Start(bool* dialog = nullptr)
    {
        bool shown = false;
        bool connected = false;
        {
            TDialogScript script({[&] {
                shown = ShownForm<TDBConfigFrm>() != nullptr;
                ModalForm()->SetModalResult(mrCancel);
            }});
            connected = DBConfig::ConnectDatabase();
        }
        if (dialog) *dialog = shown;
        if (!connected) return false;
        Login::CopyOperator(TOperator(), *GOperator);
        return Login::LoginStep(true, {"sa", "", "x"});
    }
    int Students(const std::string& file) { return std::stoi(RawValue(file, "select count(*) from students")); }

    std::string Template;

private:
    std::string FPrevProject;
    std::map<std::string, std::optional<std::string>> FSavedEnv;
};

TEST_F(FirstStartTest, TheFirstStartMakesTheDatabaseFromTheTemplateAndLaterStartsUseIt)
{
    const std::string dir = BuildFolder();
    const std::string db = dir + "/pemtal.mdb";
    ASSERT_FALSE(FileExists(db));
    bool dialog = true;
    ASSERT_TRUE(Start(&dialog));
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(Rec.Messages().empty());
    EXPECT_EQ(GOperator->LoginId, "sa");
    EXPECT_EQ(GDatabase->GetDataSource(), db);
    // The template's content: the login, the backup plan row, the layouts.
    EXPECT_EQ(RawValue(db, "select count(*) from [backup]"), "1");
    EXPECT_EQ(RawValue(db, "select count(*) from report"), RawValue(Template, "select count(*) from report"));
    EXPECT_FALSE(FileExists(db + ".new"));

    // The school works; the second start finds its rows, the template as it was.
    GDatabase->ExecSQL("insert into students (Id, Name) values (1, '张三')", {});
    GDatabase->SetConnected(false);
    const std::string templateBytes = ReadFileBytes(dir + "/pemtal.template.mdb");
    ASSERT_TRUE(Start());
    EXPECT_EQ(GDatabase->GetDataSource(), db);
    EXPECT_EQ(Students(db), 1);
    EXPECT_EQ(ReadFileBytes(dir + "/pemtal.template.mdb"), templateBytes);
}

TEST_F(FirstStartTest, AnExistingDatabaseIsNeverReplaced)
{
    const std::string dir = BuildFolder();
    const std::string db = dir + "/pemtal.mdb";
    // The school's file, older than the template and unlike it.
    fs::copy_file(File, db);
    RawExec(db, "insert into students (Id, Name) values (7, '李四'); delete from report");
    const std::string before = ReadFileBytes(db);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Students(db), 1);
    EXPECT_EQ(RawValue(db, "select count(*) from report"), "0");
    GDatabase->SetConnected(false);
    EXPECT_EQ(ReadFileBytes(db), before);
}

TEST_F(FirstStartTest, AFileTheProgramCannotReadIsRefusedByNameAndLeftAsItIs)
{
    const std::string dir = BuildFolder();
    const std::string db = dir + "/pemtal.mdb";
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Says;
    };
    const Case cases[] = {
        {"not a database", std::string(8192, 'r'), "已损坏或不是数据库文件"},
        {"cut short", ReadFileBytes(Template).substr(0, 3000), "已损坏或不是数据库文件"},
        {"empty", "", "是空文件,不是本系统的数据库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileBytes(db, c.Bytes);
        Rec.Host->Calls.clear();
        bool dialog = false;
        EXPECT_FALSE(Start(&dialog));
        EXPECT_TRUE(dialog);
        const auto msgs = Rec.Messages();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_NE(msgs[0].find("连接时失败"), std::string::npos) << msgs[0];
        EXPECT_NE(msgs[0].find("数据库文件 " + db + " "), std::string::npos) << msgs[0];
        EXPECT_NE(msgs[0].find(c.Says), std::string::npos) << msgs[0];
        EXPECT_EQ(ReadFileBytes(db), c.Bytes);
        EXPECT_FALSE(FileExists(db + "-journal"));
    }
}

TEST_F(FirstStartTest, WithoutTheTemplateTheFailureNamesIt)
{
    const std::string dir = BuildFolder();
    fs::remove(dir + "/pemtal.template.mdb");
    bool dialog = false;
    EXPECT_FALSE(Start(&dialog));
    EXPECT_TRUE(dialog);
    const auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find("不能创建数据库文件 " + dir + "/pemtal.mdb"), std::string::npos) << msgs[0];
    EXPECT_NE(msgs[0].find(dir + "/pemtal.template.mdb"), std::string::npos) << msgs[0];
    EXPECT_FALSE(FileExists(dir + "/pemtal.mdb"));
}

TEST_F(FirstStartTest, AnInstalledProgramKeepsItsSettingsAndDatabaseInTheUsersFolders)
{
    // The installed layout: the program in bin/, what it ships in
    // share/pemtal/; the user's folders elsewhere.
    const std::string bin = Dir.File("usr/bin");
    const std::string share = Dir.File("usr/share/pemtal");
    fs::create_directories(bin);
    fs::create_directories(share);
    fs::copy_file(Template, share + "/pemtal.template.mdb");
    WriteFileBytes(share + "/cfg.ini", FirstCfg);
    WriteFileBytes(share + "/readme.txt", "read me");
    qzProj::SetProgramFolder(bin);
    SetEnv("XDG_CONFIG_HOME", Dir.File("home/config"));
    SetEnv("XDG_DATA_HOME", Dir.File("home/data"));

    EXPECT_TRUE(qzProj::Installed());
    EXPECT_EQ(qzProj::DataFolder(), share);
    EXPECT_EQ(qzProj::ConfigFolder(), Dir.File("home/config/pemtal"));
    const std::string cfg = Dir.File("home/config/pemtal/cfg.ini");
    const std::string db = Dir.File("home/data/pemtal/pemtal.mdb");
    EXPECT_EQ(TConfiger::IniFileName(), cfg);

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Rec.Messages().empty());
    EXPECT_EQ(ReadFileBytes(cfg), FirstCfg);
    EXPECT_EQ(GDatabase->GetDataSource(), db);
    EXPECT_TRUE(fs::is_empty(bin));
    // The last login id goes to the user's settings too.
    TConfiger::SetLastLoginId("sa");
    EXPECT_NE(ReadFileBytes(cfg).find("LastLoginId=sa"), std::string::npos);

    // Settings the user changed and the user's data stay.
    GDatabase->ExecSQL("insert into students (Id, Name) values (1, '张三')", {});
    GDatabase->SetConnected(false);
    const std::string changed = ReadFileBytes(cfg);
    ASSERT_TRUE(Start());
    EXPECT_EQ(ReadFileBytes(cfg), changed);
    EXPECT_EQ(Students(db), 1);

    // A build folder, by contrast, keeps both beside the program.
    qzProj::SetProgramFolder(Dir.File("build-elsewhere"));
    EXPECT_FALSE(qzProj::Installed());
    EXPECT_EQ(qzProj::ConfigFolder(), Dir.File("build-elsewhere"));
    EXPECT_EQ(qzProj::DefaultDatabaseFile(), Dir.File("build-elsewhere/pemtal.mdb"));
}

}  // namespace
