// Backup and restore with SQLite, the automatic-backup decision over a
// table of dates, the backup plan, data clearing with a failure in the
// middle, the operators' rights text, the tips and the feedback form, the
// placement at the mouse and the border hit-test.
#include "Backup.h"
#include "ClearData.h"
#include "DirPicker.h"
#include "InfoDlgs.h"
#include "Objs.h"
#include "Operators.h"
#include "SmallDlgs.h"
#include "UiTestDb.h"
#include "../../core/tests/TestHttpServer.h"

#include "DateUtils.h"
#include "Http.h"
#include "StringLists.h"
#include "TextUtils.h"
#include "qzProj.h"
#include "Waiting.h"

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// AddStudent gives each student Passinfo ",1," and Appsinfo ",2,", so the clearing tests can see
// both reset.
class AdminTest : public UiDbTest {
protected:
    void AddStudent(int id, const std::string& name)
    {
        Exec(Format("insert into students (Id, Name, Passinfo, Appsinfo) values (%d, '%s', ',1,', ',2,')", {id, name}));
    }
};

TEST(AutoBackupDecision, ByPlanAndDate)
{
    struct Case {
        int Plan;
        int Y, M, D;
        bool Due;
    };
    // Plan 0, and the out-of-range plans 4 and -1, are never due. Plan 1 is due on any day. Plan 2
    // is due only on the Mondays: day 3, and day 10 seven days later. Plan 3 is due only on the
    // first of a month. The added fraction is a time of day.
    const Case cases[] = {
        {0, 2008, 3, 3, false}, {1, 2008, 3, 4, true},  {2, 2008, 3, 3, true},   // 3 March 2008: Monday
        {2, 2008, 3, 4, false}, {2, 2008, 3, 9, false}, {2, 2008, 3, 10, true},
        {3, 2008, 3, 1, true},  {3, 2008, 3, 2, false}, {3, 2008, 12, 1, true},
        {4, 2008, 3, 1, false}, {-1, 2008, 3, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFrmBackup::AutoBackupDue(c.Plan, EncodeDate(c.Y, c.M, c.D) + 0.6), c.Due)
            << "plan " << c.Plan << " on " << c.Y << "-" << c.M << "-" << c.D;
    // The file name is the directory, then "bak", then the date as eight digits year-month-day,
    // then ".bak"; the 0.9 time of day leaves no trace.
    EXPECT_EQ(TFrmBackup::AutoBackupFile("/srv/bak/", EncodeDate(2008, 3, 5) + 0.9), "/srv/bak/bak20080305.bak");
}

TEST(BackupQuoting, NamesAndPaths)
{
    // QuoteName wraps the name in brackets and doubles each ']'; QuoteText wraps the text in
    // single quotes and doubles each quote.
    EXPECT_EQ(Backup::QuoteName("school]x"), "[school]]x]");
    EXPECT_EQ(Backup::QuoteText("D:\\o'neil\\a.bak"), "'D:\\o''neil\\a.bak'");
    // A path or name holding a quote or a bracket stays one value of the statement.
    EXPECT_EQ(Backup::BackupSql("school", "D:\\bak\\x'; drop database school; --.bak"),
              "backup database [school] to disk='D:\\bak\\x''; drop database school; --.bak' WITH FORMAT");
    EXPECT_EQ(Backup::RestoreSql("a]b", "D:\\bak\\bak20080305.bak"),
              "restore database [a]]b] from disk='D:\\bak\\bak20080305.bak'");
}

TEST_F(AdminTest, BackupAndRestoreWithSqlite)
{
    AddStudent(1, "张三");
    const std::string bak = Dir.File("copy.bak");
    // After a successful backup no ".part" file is left next to the copy.
    TFrmBackup::BackupTo(bak);
    EXPECT_EQ(RawValue(bak, "pragma integrity_check"), "ok");
    EXPECT_EQ(RawValue(bak, "select Name from students"), "张三");
    EXPECT_FALSE(FileExists(bak + ".part"));

    AddStudent(2, "李四");
    // Restoring drops 李四, who was added after the backup.
    TFrmBackup::RestoreFrom(bak);
    EXPECT_TRUE(GDatabase->GetConnected());
    EXPECT_EQ(Count("students"), 1);
    TRecordSet rs;
    EXPECT_EQ(rs.Open("select * from students"), 1);

    // A file that is no database, a missing one, and another program's
    // database are refused and the database stays as it was.
    WriteFileBytes(Dir.File("junk.bak"), std::string(4096, 'x'));
    RawExec(Dir.File("other.bak"), "create table students (Id int); create table notes (t text);");
    for (const char* name : {"junk.bak", "missing.bak", "other.bak"}) {
        try {
            TFrmBackup::RestoreFrom(Dir.File(name));
            ADD_FAILURE() << "restored from " << name;
        } catch (const Exception& e) {
            // Only the start of the message is compared, since any detail may follow it.
            EXPECT_EQ(std::string(e.what()).rfind("恢复时,所选文件不是本系统的有效备份文件.\r\n", 0), 0u)
                << name << ": " << e.what();
        }
        EXPECT_TRUE(GDatabase->GetConnected());
        EXPECT_EQ(Count("students"), 1);
    }
    // Another program holding the database past the time-out: the copy
    // fails, the connection is back.
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(File.c_str(), &other), SQLITE_OK);
        // "begin immediate" on a second connection takes the write lock, and a one-second command
        // timeout makes the restore give up quickly; the message names that second.
        ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        const int timeout = GDatabase->Connection()->CommandTimeout();
        GDatabase->Connection()->SetCommandTimeout(1);
        try {
            TFrmBackup::RestoreFrom(bak);
            ADD_FAILURE() << "restored over a held database";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("恢复没有完成:另一台工作站正在使用数据库文件,等候 1 秒后仍未空出.", 0), 0u)
                << e.what();
        }
        // The old timeout is put back and the lock released before the checks that follow.
        GDatabase->Connection()->SetCommandTimeout(timeout);
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    EXPECT_TRUE(GDatabase->GetConnected());
    EXPECT_EQ(Count("students"), 1);

    // A target that cannot be written leaves nothing behind.
    try {
        TFrmBackup::BackupTo(Dir.File("no/such/dir/a.bak"));
        ADD_FAILURE() << "backed up into nowhere";
    } catch (const Exception& e) {
        // The text stays, and the cause the system gave follows it.
        EXPECT_EQ(std::string(e.what()),
                  "备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在.\r\n原因:备份目录 " +
                      Dir.File("no/such/dir") + " 不存在");
    }
}

TEST_F(AdminTest, AutomaticBackupOnAMonday)
{
    // SetClock returns the clock it replaces, which the end of the test puts back.
    auto clock = std::make_shared<TFixedClock>(EncodeDate(2008, 3, 3) + 0.5);
    auto prev = SetClock(clock);
    // Plan 2 is the Monday plan from the table above, so the next day's run writes nothing.
    TFrmBackup::SavePlan(2, Dir.Path() + "/");
    TFrmBackup::AutoBackup();
    EXPECT_EQ(RawValue(Dir.File("bak20080303.bak"), "pragma integrity_check"), "ok");
    clock->Set(EncodeDate(2008, 3, 4) + 0.5);
    TFrmBackup::AutoBackup();
    EXPECT_FALSE(FileExists(Dir.File("bak20080304.bak")));
    // A directory that cannot be written: the message shows, the exit goes on.
    TFrmBackup::SavePlan(1, Dir.Path() + "/missing/");
    // The failure is reported as a message and AutoBackup returns normally instead of throwing.
    TFrmBackup::AutoBackup();
    ASSERT_EQ(Rec.Messages().size(), 1u);
    EXPECT_NE(Rec.Messages()[0].find("备份时,复制文件失败"), std::string::npos);
    SetClock(prev);
}

TEST_F(AdminTest, PlanSavedOnAnEmptyBackupTableIsKept)
{
    Exec("delete from [backup]");
    // The scripted step runs while ShowBackup's dialog is open. It checks the defaults an empty
    // table gives and then confirms with OK.
    TDialogScript script({[] {
        auto* f = ShownForm<TFrmBackup>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Plan(), 0);
        EXPECT_EQ(f->edtBackDir1->GetText(), "");
        f->SetPlan(3);
        f->SetBackDir("/srv/bak");
        f->OkBtn1->Click();
    }});
    TFrmBackup::ShowBackup();
    EXPECT_EQ(Count("[backup]"), 1);
    // SQLite's || joins the two columns; the saved directory has gained a trailing slash.
    EXPECT_EQ(Value("select TypeId || '|' || BackDir from [backup]"), "3|/srv/bak/");
    TFrmBackup::SavePlan(1, "/x/");
    // The second SavePlan changes the single row instead of adding a second one.
    EXPECT_EQ(Value("select TypeId || '|' || BackDir from [backup]"), "1|/x/");
    EXPECT_EQ(Count("[backup]"), 1);
}

TEST_F(AdminTest, ClearingDetailsOrEverything)
{
    AddStudent(1, "张三");
    Exec("insert into employees (Id, Name) values (1, '王');"
         "insert into cars (Id, CarNo) values (1, '粤A');"
         "insert into recitems (Id, Name) values (1, '学费');"
         "insert into examitems (Id, Name) values (1, '科目一');"
         "insert into exams (Id, StudentId, ItemId) values (1, 1, 1);"
         "insert into receipts (Id, StudentId, RecItemId) values (1, 1, 1);"
         "insert into classes (StudentId) values (1);"
         "insert into graduates (StudentId) values (1);"
         "insert into dropouts (StudentId) values (1);");
    // Clear(false) empties the five detail tables and keeps the master tables.
    ClearData::Clear(false);
    for (const char* t : {"exams", "receipts", "classes", "graduates", "dropouts"}) EXPECT_EQ(Count(t), 0) << t;
    for (const char* t : {"students", "employees", "cars", "recitems", "examitems"}) EXPECT_EQ(Count(t), 1) << t;
    // No exam left: no student may still count as passed or booked.
    EXPECT_EQ(Value("select Passinfo || Appsinfo from students"), ",,");
    // Clear(true) also empties the master tables but keeps cars, the operator table and the backup
    // plan.
    ClearData::Clear(true);
    for (const char* t : {"students", "employees", "recitems", "examitems"}) EXPECT_EQ(Count(t), 0) << t;
    EXPECT_EQ(Count("cars"), 1);
    EXPECT_EQ(Count("operator"), 1);
    EXPECT_EQ(Count("[backup]"), 1);
}

TEST_F(AdminTest, ClearingWindowWithAFailureInTheMiddle)
{
    AddStudent(1, "张三");
    Exec("insert into exams (Id, StudentId, ItemId) values (1, 1, 1);"
         "insert into graduates (StudentId) values (1);"
         "create trigger keep before delete on graduates begin select raise(abort, 'graduates are kept'); end;");
    int restarts = 0;
    // The hook counts restarts instead of restarting; the previous hook is put back at the end.
    auto prev = ClearData::SetRestartHook([&] { ++restarts; });
    TClearDataFrm f(nullptr);
    EXPECT_FALSE(f.RadioButton1->Checked() || f.RadioButton2->Checked());
    // No scope chosen: a message, nothing cleared, the window stays.
    f.SetModalResult(mrOk);
    EXPECT_FALSE(f.CloseQuery());
    EXPECT_EQ(Rec.Messages().back(), "\r\n必须选择要清除的数据范围!\t");
    // The delete of graduates fails after exams went: everything comes back.
    f.RadioButton1->SetChecked(true);
    // The queued IDOK answers the confirmation box.
    Rec.Host->QueueMessageBox(IDOK);
    EXPECT_FALSE(f.CloseQuery());
    EXPECT_NE(Rec.Messages().back().find("graduates are kept"), std::string::npos);
    // The exam row is back, Passinfo is unchanged and no transaction is left open, so the whole
    // clearing was rolled back.
    EXPECT_EQ(Count("exams"), 1);
    EXPECT_EQ(Value("select Passinfo from students"), ",1,");
    EXPECT_FALSE(GDatabase->InTransaction());
    EXPECT_EQ(restarts, 0);
    // Cancel at the confirmation clears nothing.
    Exec("drop trigger keep");
    Rec.Host->QueueMessageBox(IDCANCEL);
    EXPECT_FALSE(f.CloseQuery());
    EXPECT_EQ(Count("exams"), 1);
    // Confirmed: cleared, told, restarted.
    Rec.Host->QueueMessageBox(IDOK);
    // Only a confirmed clearing that succeeds lets the window close and runs the restart hook
    // once.
    EXPECT_TRUE(f.CloseQuery());
    EXPECT_EQ(Count("exams"), 0);
    EXPECT_EQ(Rec.Messages().back(), "\r\n操作已完成,软件将需要重新启动!\t");
    EXPECT_EQ(restarts, 1);
    ClearData::SetRestartHook(prev);
}

TEST_F(AdminTest, ClearingFailureAfterTheCommitKeepsTheClearing)
{
    AddStudent(1, "张三");
    Exec("insert into exams (Id, StudentId, ItemId) values (1, 1, 1);");
    // The hook throws after the commit, which separates a failure after the commit from one inside
    // it.
    auto prev = ClearData::SetRestartHook([] { throw Exception("cannot start the program"); });
    TClearDataFrm f(nullptr);
    f.RadioButton1->SetChecked(true);
    f.SetModalResult(mrOk);
    Rec.Host->QueueMessageBox(IDOK);
    // The committed clearing stands: the failure passes on as it is, with no
    // rollback of a transaction that is no longer open.
    try {
        f.CloseQuery();
        ADD_FAILURE() << "the restart failure was swallowed";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "cannot start the program");
    }
    ClearData::SetRestartHook(prev);
    EXPECT_EQ(Count("exams"), 0);
    EXPECT_FALSE(GDatabase->InTransaction());
    EXPECT_TRUE(GDatabase->GetConnected());
}

TEST_F(AdminTest, OperatorEditorRightsText)
{
    TOperatorEditorFrm f(nullptr);
    for (auto [c, id] : {std::pair{"清除数据", 100}, {"公司信息设置", 10000}, {"操作员及权限管理", 100001},
                         {"打印", 10002}, {"打印设计", 10003}})
        f.AddRight(c, id);
    f.CheckListBox1->SetChecked(1, true);
    f.CheckListBox1->SetChecked(3, true);
    // Each checked item contributes its id between commas, in list order: items 1 and 3 give
    // ",10000,,10002,".
    EXPECT_EQ(f.Rights(), ",10000,,10002,");
    f.SetRights(",100001,,100,");
    // Output follows list order, not input order. The commas keep 100 from matching inside 100001.
    EXPECT_EQ(f.Rights(), ",100,,100001,");
    f.SetRights(",10000,,10002,");
    // Setting the rights text checks exactly the items whose ids it holds.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.CheckListBox1->Checked(i), i == 1 || i == 3) << i;
    // An existing operator's login id cannot be changed; a new one can.
    f.SetUserId("alice");
    EXPECT_FALSE(f.edtUserId1->Enabled());
    f.Reset();
    EXPECT_TRUE(f.edtUserId1->Enabled());
    // Reset clears the rights and enables the login id field again.
    EXPECT_EQ(f.Rights(), "");
    // OK is refused without a login id and with passwords that differ.
    f.SetModalResult(mrOk);
    EXPECT_FALSE(f.CloseQuery());
    f.SetUserId("bob");
    f.edtPassword1->SetText("a");
    f.edtPassword2->SetText("b");
    EXPECT_FALSE(f.CloseQuery());
    // A password mismatch empties the first password box.
    EXPECT_EQ(f.edtPassword1->GetText(), "");
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n必须填写登陆名.\t", "\r\n两次输入的密码不一样,请重新输入.\t"}));
    // The third attempt is accepted with nothing else changed.
    EXPECT_TRUE(f.CloseQuery());
}

TEST_F(AdminTest, TipsDrawFromTheWholeListOrShowNothing)
{
    TTipsFrm f(nullptr);
    f.ShowRandomTip();
    // An empty tip list leaves the memo empty instead of failing.
    EXPECT_EQ(f.Memo1->GetText(), "");
    f.Tips()->Add("甲");
    f.Tips()->Add("乙");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        f.ShowRandomTip();
        seen.insert(f.Memo1->GetText());
    }
    // Over 200 draws both tips appear, each preceded by two line breaks.
    EXPECT_EQ(seen, (std::set<std::string>{"\r\n\r\n甲", "\r\n\r\n乙"}));
}

TEST_F(AdminTest, TipsFileReadAsUtf8OrGbk)
{
    const std::vector<std::string> tips{"按 F1 可以打开当前窗口的帮助。", "请定期备份数据。"};
    const std::string text = tips[0] + "\r\n\r\n" + tips[1] + "\n";
    // The same text in three byte forms: as written, converted to GBK, and with a three-byte
    // prefix. Each must give the same two tips, with the blank line and the trailing newline
    // dropped.
    for (const std::string& bytes : {text, Utf8ToGbk(text), "\xEF\xBB\xBF" + text}) {
        WriteFileBytes(Dir.File("tips.txt"), bytes);
        TTipsFrm f(nullptr);
        std::vector<std::string> read;
        for (int i = 0; i < f.Tips()->Count(); ++i) read.push_back(f.Tips()->Strings(i));
        EXPECT_EQ(read, tips);
    }
    // The program ships tips of its own, beside it in the build.
    qzProj::SetProgramFolder(std::string(QZ_BINARY_DIR) + "/app");
    TTipsFrm shipped(nullptr);
    qzProj::SetProgramFolder(Dir.Path());
    ASSERT_GT(shipped.Tips()->Count(), 1);
    for (int i = 0; i < shipped.Tips()->Count(); ++i) {
        const std::string tip = shipped.Tips()->Strings(i);
        // A tip that becomes valid GBK with no '?' converted without loss. A tip that changes
        // under conversion holds non-ASCII characters.
        EXPECT_TRUE(IsValidGbk(Utf8ToGbk(tip)) && tip.find('?') == std::string::npos) << tip;
        EXPECT_NE(Utf8ToGbk(tip), tip) << "a tip in Chinese: " << tip;
    }
    shipped.ShowRandomTip();
    EXPECT_NE(shipped.Memo1->GetText(), "");
}

TEST_F(AdminTest, FeedbackKeepsTheTextWhenThePostFails)
{
    GCompany->CompanyName = "恒岳驾校";
    GCompany->Zip = "510000";
    TFeedbackFrm f(nullptr);
    // A local address where nothing answers, so the post fails.
    f.Url = "http://127.0.0.1:1/feedback";
    f.MmNote1->SetText("希望增加短信提醒");
    const std::string rule(45, '-');
    // Each label, with its colon, is right-aligned in 14 columns and followed by a space; unset
    // fields stay empty. The note sits between two 45-dash rules.
    EXPECT_EQ(f.FeedbackText(), "      Company: 恒岳驾校\r\n      Address: \r\n          Zip: 510000\r\n"
                                "      Linkman: \r\n      LinkTel: \r\n        Email: \r\n         Note: \r\n" +
                                    rule + "\r\n希望增加短信提醒\r\n" + rule + "\r\n");
    TDialogScript script({[&] {
        f.OkBtn1->Click();
        // The post failed: the form is still up with the note in it.
        EXPECT_EQ(f.ModalResult(), mrNone);
        EXPECT_EQ(f.MmNote1->GetText(), "希望增加短信提醒");
        f.CancelBtn1->Click();
    }});
    // The script cancels after the failure, so ShowModal returns mrCancel.
    EXPECT_EQ(f.ShowModal(), mrCancel);
    ASSERT_FALSE(Rec.Messages().empty());
    EXPECT_EQ(Rec.Messages()[0].rfind("对不起,发送失败,请检查网络后重试,", 0), 0u);
}

TEST_F(AdminTest, AboutBoxShowsTheProduct)
{
    qzProj::ProductTitle = "恒岳驾校管理系统";
    qzProj::ProductEdition = "网络版 1.0.0.1";
    qzProj::ProductBuild = "Build261210";
    qzProj::ProductCode = "QZPEM100";
    TaboutFrm f(nullptr);
    EXPECT_EQ(f.LblProductName1->Caption(), "恒岳驾校管理系统");
    // The version label joins the edition and the build with one space.
    EXPECT_EQ(f.LblVersion1->Caption(), "网络版 1.0.0.1 Build261210");
    EXPECT_EQ(f.LblProductCode1->Caption(), "QZPEM100");
    EXPECT_EQ(f.lblExePath1->Caption(), Dir.Path());
    EXPECT_EQ(f.lblDatabase1->Caption(), File);
    f.lblExePath1->Click();
    // Clicking the path label asks the host to open the program folder.
    auto shell = Rec.Host->CallsOf(THostCallKind::ShellExecute);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].Text, Dir.Path());
}

TEST_F(AdminTest, HelpPagesAndReadMeFilesShowInTheHelpWindow)
{
    qzProj::ShowReadme();
    qzProj::ShowWhatsNew();
    std::vector<std::string> shown;
    // Both files go to the host's help window, and nothing goes through ShellExecute.
    for (const auto& c : Rec.Host->CallsOf(THostCallKind::Help)) shown.push_back(c.Text);
    EXPECT_EQ(shown, (std::vector<std::string>{Dir.Path() + "/readme.txt", Dir.Path() + "/whatsnew.txt"}));
    EXPECT_TRUE(Rec.Host->CallsOf(THostCallKind::ShellExecute).empty());
    EXPECT_TRUE(Rec.Messages().empty());
    // A file the help window cannot show is named, with what to do.
    Rec.Host->QueueHelp(false);
    qzProj::ShowReadme();
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n找不到帮助文件 " + Dir.Path() +
                                                        "/readme.txt，请重新安装本系统以恢复帮助文件\t"}));
}

TEST_F(AdminTest, WebAndMailLinksGoToTheDesktopOrGiveTheAddressToCopy)
{
    qzProj::ProductTitle = "恒岳驾校管理系统";
    const std::string salesLink = std::string("mailto:") + Maker::SalesMail +
                                  // "恒岳驾校管理系统 购买咨询" in UTF-8, the blank as %20
                                  "?subject=%E6%81%92%E5%B2%B3%E9%A9%BE%E6%A0%A1%E7%AE%A1%E7%90%86%E7%B3%BB%E7%BB%9F"
                                  "%20%E8%B4%AD%E4%B9%B0%E5%92%A8%E8%AF%A2";
    // As with ShellExecute, a result above 32 counts as success; the 31 queued below counts as
    // failure.
    Rec.Host->QueueShellExecute(42);
    Rec.Host->QueueShellExecute(42);
    qzProj::OpenHomePage();
    qzProj::MailSales();
    std::vector<std::string> opened;
    for (const auto& c : Rec.Host->CallsOf(THostCallKind::ShellExecute)) opened.push_back(c.Text);
    EXPECT_EQ(opened, (std::vector<std::string>{Maker::HomePage, salesLink}));
    EXPECT_TRUE(Rec.Host->CallsOf(THostCallKind::InputQuery).empty());
    // MailLink percent-encodes the subject: '+' becomes %2B, a blank %20 and '&' %26.
    EXPECT_EQ(qzProj::MailLink("a@b.example", "1+1 a&b"), "mailto:a@b.example?subject=1%2B1%20a%26b");

    // Nothing on the desktop opens them: the operator gets the address.
    Rec.Host->QueueShellExecute(31);
    Rec.Host->QueueShellExecute(31);
    qzProj::OpenHomePage();
    qzProj::MailSales();
    // The about box's support link as well.
    TaboutFrm about(nullptr);
    Rec.Host->QueueShellExecute(31);
    // The support link is found among the about box's components by its caption.
    for (int i = 0; i < about.ComponentCount(); ++i)
        if (auto* l = dynamic_cast<TLabel*>(about.Components(i)); l && l->Caption() == Maker::SupportMail) l->Click();
    std::vector<std::string> toCopy;
    for (const auto& c : Rec.Host->CallsOf(THostCallKind::InputQuery)) toCopy.push_back(c.Value);
    // Each failed open offers its address through InputQuery, in the order the three links were
    // tried.
    EXPECT_EQ(toCopy, (std::vector<std::string>{Maker::HomePage, Maker::SalesMail, Maker::SupportMail}));
}

// Sets environment variables for a test, the old values back afterwards.
class TEnvSaver {
public:
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        // Only the first Set of a name records the original value or its absence, so the
        // destructor restores the state before the test, not an intermediate one.
        if (!FSaved.count(name)) {
            const char* v = std::getenv(name.c_str());
            FSaved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    ~TEnvSaver()
    {
        for (auto& [name, value] : FSaved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> FSaved;
};

// A recording host that starts the programs it is asked for, as the desktop's does.
struct TStartingHost : TRecordingHost {
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override
    {
        TRecordingHost::StartProgram(program, args);
        // The call is recorded first, then the base implementation really starts the program.
        return IHostServices::StartProgram(program, args);
    }
    std::vector<std::string> Started() const
    {
        std::vector<std::string> names;
        for (const THostCall& c : CallsOf(THostCallKind::StartProgram))
            names.push_back(std::filesystem::path(c.Text).filename().string());
        return names;
    }
};

TEST_F(AdminTest, TextEditorAndCalculatorTryTheDesktopsProgramsInOrder)
{
    namespace fs = std::filesystem;
    TEnvSaver env;
    auto host = std::make_shared<TStartingHost>();
    THostScope scope(host);
    const fs::path bin = Dir.File("bin");
    fs::create_directories(bin);
    // A program of the desktop that leaves a mark when it starts.
    auto program = [&](const fs::path& file) {
        const fs::path mark = file.string() + ".started";
        // A shell script whose only effect is to create its mark file.
        std::ofstream(file) << "#!/bin/sh\n: > '" << mark.string() << "'\n";
        // Owner read, write and execute, so the script can run.
        fs::permissions(file, fs::perms::owner_all);
        return mark;
    };
    // The program runs on its own, so the test polls until the mark file appears.
    auto started = [](const fs::path& mark) { return TestWait::Until([&] { return fs::exists(mark); }); };
    env.Set("PEMTAL_EDITOR", std::nullopt);
    env.Set("PEMTAL_CALCULATOR", std::nullopt);

    // A desktop without any of them: said, naming what was looked for and
    // how to choose one.
    env.Set("PATH", bin.string());
    EXPECT_FALSE(qzProj::RunNotepad());
    EXPECT_FALSE(qzProj::RunCalculator());
    const auto said = host->Messages();
    ASSERT_EQ(said.size(), 2u);
    for (const char* part : {"没有找到可以启动的文本编辑器", "桌面为纯文本文件设定的程序", "gedit、gnome-text-editor",
                             "mousepad", "PEMTAL_EDITOR=mousepad"})
        EXPECT_NE(said[0].find(part), std::string::npos) << part;
    for (const char* part : {"没有找到可以启动的计算器", "gnome-calculator、kcalc", "xcalc", "PEMTAL_CALCULATOR"})
        EXPECT_NE(said[1].find(part), std::string::npos) << part;

    // One of the common ones further down the list is found.
    const fs::path kcalc = program(bin / "kcalc"), mousepad = program(bin / "mousepad");
    // Taking the count first lets only this call's starts be compared.
    const size_t tried = host->Started().size();
    EXPECT_TRUE(qzProj::RunCalculator());
    EXPECT_TRUE(started(kcalc));
    const std::vector<std::string> names = host->Started();
    EXPECT_EQ(std::vector<std::string>(names.begin() + tried, names.end()),
              (std::vector<std::string>{"gnome-calculator", "kcalc"}));
    EXPECT_TRUE(qzProj::RunNotepad());
    EXPECT_TRUE(started(mousepad));
    // Both successes added no message.
    EXPECT_EQ(host->Messages().size(), 2u);

    // The desktop's program for plain text comes before the common ones
    // (its Exec line quoted, its file argument left out).
    if (system("command -v xdg-mime >/dev/null 2>&1") == 0) {
        // The blank in the file name checks that the quoted Exec path is read whole and that %F is
        // dropped.
        const fs::path own = program(bin / "my editor");
        const fs::path data = Dir.File("data"), config = Dir.File("config");
        fs::create_directories(data / "applications");
        fs::create_directories(config);
        std::ofstream(data / "applications" / "qz-probe-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=probe\nExec=\"" << (bin / "my editor").string()
            << "\" %F\nMimeType=text/plain;\n";
        std::ofstream(config / "mimeapps.list") << "[Default Applications]\ntext/plain=qz-probe-editor.desktop\n";
        env.Set("PATH", bin.string() + ":/usr/bin:/bin");
        env.Set("XDG_DATA_HOME", data.string());
        env.Set("XDG_DATA_DIRS", Dir.File("share"));
        env.Set("XDG_CONFIG_HOME", config.string());
        env.Set("XDG_CONFIG_DIRS", Dir.File("etc"));
        env.Set("XDG_CURRENT_DESKTOP", "");
        env.Set("DESKTOP_SESSION", "");
        EXPECT_TRUE(qzProj::RunNotepad());
        EXPECT_TRUE(started(own));
    }

    // The operator's own choice comes first of all.
    const std::string mark = Dir.File("started");
    env.Set("PATH", bin.string() + ":/usr/bin:/bin");
    // The variable holds a whole command line, which is run before any other choice is looked at.
    env.Set("PEMTAL_EDITOR", "touch " + mark);
    EXPECT_TRUE(qzProj::RunNotepad());
    EXPECT_TRUE(started(mark));
    EXPECT_FALSE(qzProj::StartCommand("no-such-program-of-pemtal"));
    // An unknown program and a blank command both fail without adding messages.
    EXPECT_FALSE(qzProj::StartCommand("  "));
    EXPECT_EQ(host->Messages().size(), 2u);
}

// Under a host that starts nothing (as the tests' recording host), the
// commands ask it and start nothing behind its back.
TEST_F(AdminTest, TextEditorAndCalculatorAreStartedByTheHost)
{
    TEnvSaver env;
    // The quoted path is one program name; what follows it becomes the argument list.
    env.Set("PEMTAL_EDITOR", "\"/opt/my editor/edit\" --new");
    env.Set("PEMTAL_CALCULATOR", std::nullopt);
    EXPECT_TRUE(qzProj::RunNotepad());
    // The queued false makes the first calculator start fail, so the next one is tried, giving
    // three calls in all.
    Rec.Host->QueueStartProgram(false);
    EXPECT_TRUE(qzProj::RunCalculator());
    const auto calls = Rec.Host->CallsOf(THostCallKind::StartProgram);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Text, "/opt/my editor/edit");
    EXPECT_EQ(calls[0].Args, std::vector<std::string>{"--new"});
    EXPECT_EQ(calls[1].Text, "gnome-calculator");
    EXPECT_EQ(calls[2].Text, "kcalc");
    EXPECT_TRUE(Rec.Messages().empty());
}

TEST_F(AdminTest, FeedbackPostedAndAnswered)
{
    TTestHttpServer server;
    TFeedbackFrm f(nullptr);
    f.Url = server.Url("/feedback");
    f.MmNote1->SetText("好用");
    // A reply other than "ok" is shown as it came and the form stays.
    server.Reply(200, "稍后再试");
    TDialogScript script({[&] {
        f.OkBtn1->Click();
        EXPECT_EQ(f.ModalResult(), mrNone);
        server.Reply(200, "ok");
        f.OkBtn1->Click();
    }});
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"稍后再试", ":) 反馈成功！谢谢您的支持！"}));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Method, "POST");
    // The body is one form field named Data.
    EXPECT_EQ(requests[1].Body.rfind("Data=", 0), 0u);
    // The note travels in the posted text (form-encoded GBK).
    EXPECT_NE(requests[1].Body.find(Http::UrlEncode(Utf8ToGbk("好用"))), std::string::npos);
}

// Each window drawn to a picture beside the tests, to be looked at.
TEST_F(AdminTest, PicturesOfTheWindows)
{
    GCompany->CompanyName = "恒岳驾校";
    GCompany->Tel = "020-1234";
    // The forms are owned here; each is shown, drawn to a PNG named after it, checked, and hidden
    // again.
    std::vector<std::unique_ptr<TForm>> forms;
    forms.emplace_back(new TFrmBackup(nullptr));
    forms.emplace_back(new TClearDataFrm(nullptr));
    forms.emplace_back(new TDirPickerFrm(nullptr));
    forms.emplace_back(new TaboutFrm(nullptr));
    forms.emplace_back(new TTipsFrm(nullptr));
    forms.emplace_back(new TFeedbackFrm(nullptr));
    auto* company = new TCompanyInfoFrm(nullptr);
    company->LoadFrom(*GCompany);
    forms.emplace_back(company);
    forms.emplace_back(new TPasswordChangerFrm(nullptr));
    auto* editor = new TOperatorEditorFrm(nullptr);
    for (auto [c, id] : {std::pair{"清除数据", 100}, {"公司信息设置", 10000}, {"打印", 10002}}) editor->AddRight(c, id);
    editor->SetRights(",10000,");
    forms.emplace_back(editor);
    forms.emplace_back(new TListItemEditFrm(nullptr));
    const std::string out = std::string(QZ_BINARY_DIR) + "/app/ui/";
    for (auto& f : forms) {
        f->Show();
        GuiTest::ProcessEvents();
        EXPECT_TRUE(GuiTest::SavePng(f.get(), out + f->Name() + ".png")) << f->Name();
        // Every control lies inside the client area.
        for (int i = 0; i < f->ControlCount(); ++i) {
            TControl* c = f->Controls(i);
            if (!c->Visible()) continue;
            // Each visible control's right and bottom edges must lie within the client size.
            EXPECT_LE(c->Left() + c->Width(), f->ClientWidth()) << f->Name() << " " << c->ClassName();
            EXPECT_LE(c->Top() + c->Height(), f->ClientHeight()) << f->Name() << " " << c->ClassName();
        }
        f->Hide();
    }
}

TEST(BaseForm, PlaceAtMouseTable)
{
    struct Case {
        int MouseX, MouseY, ScreenW, ScreenH, W, H, Left, Top;
    };
    // The form is centred on the mouse, with its size halved toward zero, then kept at least 20
    // from the left, top and right and 50 from the bottom. For 512,384 and 300x200: 512-150=362
    // and 384-100=284. For 1020,760: 870 is over the right limit 1024-300-20=704, and 660 over the
    // bottom limit 768-200-50=518.
    const Case cases[] = {
        {0, 0, 1024, 768, 300, 200, 20, 20},          // top-left corner of the screen
        {512, 384, 1024, 768, 300, 200, 362, 284},    // centred on the mouse
        {1020, 760, 1024, 768, 300, 200, 704, 518},   // kept 20 off the right, 50 off the bottom
        {151, 101, 1024, 768, 301, 201, 1, 1},        // halving toward zero
        {149, 99, 1024, 768, 300, 200, 20, 20},       // one pixel off the screen: to 20
        {800, 600, 1024, 768, 300, 200, 650, 500},
    };
    for (const auto& c : cases) {
        const TPoint p = TaFrm::PlaceAtMouse(Point(c.MouseX, c.MouseY), c.ScreenW, c.ScreenH, c.W, c.H);
        EXPECT_EQ(p.X, c.Left) << c.MouseX << "," << c.MouseY;
        EXPECT_EQ(p.Y, c.Top) << c.MouseX << "," << c.MouseY;
    }
}

TEST(BaseForm, BorderHitTestTable)
{
    struct Case {
        int X, Y, Hit;
    };
    const int w = 200, h = 100;
    // For 200x100, corners cover x<10 or x>190 together with y<10 or y>90; edges are x<5, x>195,
    // y<5 and y>95. So 196 is the right edge and 195 is not; 0 means no border.
    const Case cases[] = {
        {0, 0, HTTOPLEFT},      {9, 9, HTTOPLEFT},       {10, 9, 0},            {4, 50, HTLEFT},
        {5, 50, 0},             {191, 0, HTTOPRIGHT},    {190, 5, 0},           {191, 9, HTTOPRIGHT},
        {191, 91, HTBOTTOMRIGHT}, {199, 99, HTBOTTOMRIGHT}, {9, 91, HTBOTTOMLEFT}, {10, 96, HTBOTTOM},
        {100, 4, HTTOP},        {100, 5, 0},             {196, 50, HTRIGHT},    {195, 50, 0},
        {100, 96, HTBOTTOM},    {100, 95, 0},            {100, 50, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TaFrm::BorderHitTest(c.X, c.Y, w, h), c.Hit) << c.X << "," << c.Y;
}

TEST(BaseForm, HelpTopics)
{
    // A trailing "Frm" is dropped; "ab" has none and gives the empty topic.
    EXPECT_EQ(TaFrm::HelpTopic("mainFrm"), "main");
    EXPECT_EQ(TaFrm::HelpTopic("aFrm"), "a");
    EXPECT_EQ(TaFrm::HelpTopic("CompanyInfoFrm"), "CompanyInfo");
    EXPECT_EQ(TaFrm::HelpTopic("ab"), "");
}

TEST(BaseForm, HelpKeyOpensTheWindowsPageElseTheContents)
{
    // Only some windows have a page of their own; F1 on any other must not
    // send the browser to a file that is not there.
    namespace fs = std::filesystem;
    // Pages live in the data folder's help directory; a missing page falls back to main.htm.
    const fs::path folder = fs::path(qzProj::DataFolder()) / "help";
    const bool hadFolder = fs::exists(folder);
    fs::create_directories(folder);
    const fs::path own = folder / "HelpProbeTopic.htm";
    { std::ofstream(own) << "<html></html>"; }
    EXPECT_EQ(TaFrm::HelpPage("HelpProbeTopic"), own.string());
    EXPECT_EQ(TaFrm::HelpPage("NoPageForThisTopic"), (folder / "main.htm").string());
    fs::remove(own);
    // The folder is removed only if this test created it.
    if (!hadFolder) fs::remove_all(folder);
}

TEST_F(AdminTest, FrameLessFormAnswersItsHitTest)
{
    TaFrm f(nullptr);
    f.SetBorderStyle(fbsNone);
    f.SetBounds(100, 100, 200, 100);
    f.Show();
    GuiTest::ProcessEvents();
    const TPoint o = f.ClientToScreen(Point(0, 0));
    // WM_NCHITTEST takes screen coordinates, so client offsets are shifted by the client origin.
    auto hit = [&](int x, int y) { return int(f.Perform(WM_NCHITTEST, 0, MAKELPARAM(o.X + x, o.Y + y))); };
    EXPECT_EQ(hit(2, 2), HTTOPLEFT);
    EXPECT_EQ(hit(198, 50), HTRIGHT);
    // Inside the border the form answers HTCLIENT, where the table function gives 0.
    EXPECT_EQ(hit(100, 50), HTCLIENT);
    // F1 opens the form's help page.
    std::filesystem::create_directories(Dir.Path() + "/help");
    { std::ofstream(Dir.Path() + "/help/CompanyInfo.htm") << "<html></html>"; }
    f.SetName("CompanyInfoFrm");
    f.SetFocus();
    GuiTest::ProcessEvents();
    // F1 on a form named CompanyInfoFrm opens help/CompanyInfo.htm in the program folder through
    // the host's help call.
    GuiTest::KeyPress(VK_F1);
    auto help = Rec.Host->CallsOf(THostCallKind::Help);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].Text, Dir.Path() + "/help/CompanyInfo.htm");
    EXPECT_TRUE(Rec.Host->CallsOf(THostCallKind::ShellExecute).empty());
}

}  // namespace

namespace {

TEST_F(AdminTest, OperatorsWindowAddsChangesAndDeletes)
{
    Exec("insert into operator (LoginId, [Password], Name, Contact, [Note], Rights) "
         "values ('alice', 'pw1', '', '', '', ',10002,')");
    TOperatorsFrm f(nullptr);
    // The table also holds sa (the final query lists it), yet the list shows only alice, so sa is
    // not listed.
    ASSERT_EQ(f.ListView1->Items()->Count(), 1);
    EXPECT_EQ(f.ListView1->Items()->Item(0)->Caption(), "alice");
    // The properties button stays disabled until an item is selected.
    EXPECT_FALSE(f.btnProp1->Enabled());
    ASSERT_EQ(f.ListView1->LargeImages(), f.ImageList1);
    EXPECT_EQ(f.ImageList1->Count(), 1);
    f.Show();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(GuiTest::SavePng(&f, std::string(QZ_BINARY_DIR) + "/app/ui/operators.png"));
    f.Hide();
    f.Editor()->AddRight("清除数据", 100);
    TDialogScript script({
        [&] {
            // The window adds its own rights after the facade's one.
            EXPECT_EQ(f.Editor()->CheckListBox1->Items()->Count(), 10);
            EXPECT_EQ(f.Editor()->CheckListBox1->Items()->Strings(1), "公司信息设置");
            f.AddOperator();
        },
        [&] {
            TOperatorEditorFrm* e = f.Editor();
            e->edtUserId1->SetText("bob");
            e->SetPasswd("pw2");
            e->SetRights(",100,,10005,");
            e->OkBtn1->Click();
        },
        [&] {
            // Back in the operators window: bob is listed; change alice.
            EXPECT_EQ(f.ListView1->Items()->Count(), 2);
            f.ListView1->Items()->Item(0)->SetSelected(true);
            EXPECT_TRUE(f.btnProp1->Enabled());
            f.EditSelected();
        },
        [&] {
            TOperatorEditorFrm* e = f.Editor();
            EXPECT_EQ(e->UserId(), "alice");
            EXPECT_FALSE(e->edtUserId1->Enabled());
            EXPECT_EQ(e->Rights(), ",10002,");
            e->SetRights(",10000,");
            e->OkBtn1->Click();
        },
        [&] {
            Rec.Host->QueueMessageBox(IDOK);
            // Alice is still selected from the earlier step, so she is the one deleted once the
            // queued IDOK confirms.
            f.DeleteSelected();
            f.CloseBtn1->Click();
        },
    });
    f.ShowModal();
    // Only bob and sa remain, with bob's rights text stored as the editor produced it.
    EXPECT_EQ(Column("select LoginId || ':' || coalesce(Rights, '') from operator order by LoginId"),
              (std::vector<std::string>{"bob:,100,,10005,",
                                        "sa:" + Value("select coalesce(Rights, '') from operator where LoginId='sa'")}));
    EXPECT_EQ(f.ListView1->Items()->Count(), 1);
}

}  // namespace

namespace {

TEST_F(AdminTest, PasswordChangeChecksTheCurrentPassword)
{
    Exec("insert into operator (LoginId, [Password], Name, Contact, [Note], Rights) values ('alice', 'old', '', '', '', '')");
    TOperator op;
    ASSERT_TRUE(op.Load("alice"));
    auto fill = [](const char* current, const char* n1, const char* n2) {
        return [=] {
            auto* f = ShownForm<TPasswordChangerFrm>();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->edtUser1->GetText(), "alice");
            EXPECT_FALSE(f->edtUser1->Enabled());
            f->edtPassword1->SetText(current);
            f->edtNewPassword1->SetText(n1);
            f->edtNewPassword2->SetText(n2);
            f->OkBtn1->Click();
        };
    };
    // New passwords that differ keep the dialog; a wrong current one shows it again.
    TDialogScript script({fill("old", "a", "b"), fill("bad", "new", "new"), fill("old", "new", "new")});
    EXPECT_TRUE(PasswordChanger::ChangePassword(&op));
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"两次输入的新密码不一样,请确认并重新输入.",
                                                        "\r\n当前密码验证失败,请确认并重新输入.\t",
                                                        "\r\n密码更改成功! 下次登陆时请使用新密码.\t"}));
    // The change reaches both the TOperator passed in and its database row.
    EXPECT_EQ(op.Password, "new");
    EXPECT_EQ(Value("select [Password] from operator where LoginId='alice'"), "new");
}

TEST_F(AdminTest, CompanyDialogReadOnlyAndSaved)
{
    GCompany->Load();
    GCompany->CompanyName = "恒岳驾校";
    bool okEnabled = true;
    {
        TDialogScript script({[&] {
            auto* f = ShownForm<TCompanyInfoFrm>();
            okEnabled = f->OkBtn1->Enabled();
            EXPECT_EQ(f->edtCompanyName1->GetText(), "恒岳驾校");
            f->CancelBtn1->Click();
        }});
        // Opened read-only: OK is disabled and Cancel leaves the data as it was.
        CompanyInfo::Edit(GCompany, true);
    }
    EXPECT_FALSE(okEnabled);
    TDialogScript script({[&] {
        auto* f = ShownForm<TCompanyInfoFrm>();
        EXPECT_TRUE(f->OkBtn1->Enabled());
        f->edtCompanyName1->SetText("恒岳驾驶培训学校");
        f->edtTel1->SetText("020-1234");
        f->OkBtn1->Click();
    }});
    // Opened for editing, OK saves both fields into the Company table.
    CompanyInfo::Edit(GCompany, false);
    EXPECT_EQ(Value("select CompanyName || '|' || Tel from Company"), "恒岳驾驶培训学校|020-1234");
    EXPECT_TRUE(GCompany->IsFilled());
}

TEST_F(AdminTest, ListItemEditorReplacesTheListOnOk)
{
    TStringList list;
    list.Add("C1");
    TDialogScript script({[] {
                              auto* f = ShownForm<TListItemEditFrm>();
                              EXPECT_EQ(f->TabSheet1->Caption(), "准驾车型");
                              f->Memo1->SetText("C1\r\nC2\r\nB2");
                              f->BitBtn1->Click();
                          },
                          [] {
                              auto* f = ShownForm<TListItemEditFrm>();
                              f->Memo1->SetText("A1");
                              f->CancelBtn1->Click();
                          }});
    EXPECT_TRUE(TListItemEditFrm::Execute("准驾车型", &list));
    // OK replaces the list with the memo's lines.
    EXPECT_EQ(list.CommaText(), "C1,C2,B2");
    // Cancel returns false and keeps the list from before.
    EXPECT_FALSE(TListItemEditFrm::Execute("准驾车型", &list));
    EXPECT_EQ(list.CommaText(), "C1,C2,B2");
}

}  // namespace

namespace {

TEST_F(AdminTest, BackupWindowButtons)
{
    AddStudent(1, "张三");
    TFrmBackup f(nullptr);
    f.SetBackDir(Dir.Path());
    // The directory gains a trailing slash.
    EXPECT_EQ(f.BackDir(), Dir.Path() + "/");
    const std::string bak = Dir.File("now.bak");
    Rec.Host->QueueSaveFile({bak});
    // Backing up asks for a file through the host's save dialog, starting in the backup directory.
    f.Button3->Click();
    auto save = Rec.Host->CallsOf(THostCallKind::SaveFile);
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].Request.InitialDir, Dir.Path() + "/");
    EXPECT_EQ(save[0].Request.Filter, "备份文件(*.bak)|*.bak|所有文件(*.*)|*.*");
    EXPECT_EQ(Rec.Messages().back(), "\r\n\r\n备份操作执行成功!\t");
    EXPECT_EQ(RawValue(bak, "select count(*) from students"), "1");

    AddStudent(2, "李四");
    // Cancel at the warning restores nothing; OK restores.
    Rec.Host->QueueOpenFile({bak});
    // Restoring asks for a file, then warns; IDCANCEL at the warning leaves both students in
    // place.
    Rec.Host->QueueMessageBox(IDCANCEL);
    f.Button1->Click();
    EXPECT_EQ(Count("students"), 2);
    Rec.Host->QueueOpenFile({bak});
    Rec.Host->QueueMessageBox(IDOK);
    f.Button1->Click();
    EXPECT_EQ(Count("students"), 1);
    EXPECT_EQ(Rec.Messages().back(), "\r\n\r\n恢复操作执行成功!\t");
}

TEST_F(AdminTest, DirPickerShowsAndEntersFolders)
{
    std::filesystem::create_directories(Dir.File("b/inner"));
    std::filesystem::create_directories(Dir.File("a"));
    TDirPickerFrm f(nullptr);
    f.SetDirectory(Dir.Path());
    EXPECT_EQ(f.Directory(), Dir.Path() + "/");
    EXPECT_EQ(f.Label2->Caption(), Dir.Path() + "/");
    EXPECT_EQ(f.DriveComboBox1->GetText(), "/");
    // The list holds ".." first, then the subfolders in name order, even though b was created
    // before a.
    EXPECT_EQ(f.DirectoryListBox1->Items()->CommaText(), "..,a,b");
    f.OpenItem(2);
    EXPECT_EQ(f.Directory(), Dir.File("b") + "/");
    // Item 0, "..", goes back up one level.
    f.OpenItem(0);
    EXPECT_EQ(f.Directory(), Dir.Path() + "/");
    f.SetDirectory(Dir.File("no such"));
    // A folder that does not exist is ignored, and the current directory stays.
    EXPECT_EQ(f.Directory(), Dir.Path() + "/");
}

}  // namespace
