// Several workstations saving into one database at once: each is a process
// of its own with its own connection to the one built-in database file.
// Every save must succeed, new ids must not collide, and the rows in the
// file must be exactly the saves reported. The workstations also meet each
// other's locks all the time: a connection that did not wait for a locked
// file fails here with "database is locked".
#include "Bizs.h"
#include "Objs.h"
#include "TestDb.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWorkstations = 6;
constexpr int kStudentsEach = 40;
constexpr int kShared = 3;   // students every workstation graduates and places

// Writes the whole text to a pipe.
void WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

std::string ReadAll(int fd)
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    return out;
}

// One workstation's work; the report has a line a save: "S id" for a
// student, "R id" for a receipt, "G id" and "C id" for a graduation and a
// class placement, "K key" for a setting or pick list, "X what" for a
// failure.
std::string Workstation(const std::string& connStr, int number)
{
    std::ostringstream out;
    auto fail = [&](std::string what) {
        for (char& ch : what)
            if (ch == '\r' || ch == '\n') ch = ' ';
        out << "X " << what << "\n";
    };
    if (!GDatabase->Connect(connStr)) {
        fail("no connection");
        return out.str();
    }
    try {
        // every workstation saves the first graduation and placement of the
        // same students at once
        for (int s = 1; s <= kShared; ++s) {
            RGraduate g;
            g.StudentId = s;
            g.DocumentNo = "W" + std::to_string(number);
            g.Valimonth = 72;
            if (TGraduateSet::Save(g)) out << "G " << s << "\n";
            else fail("graduation of " + std::to_string(s));
            RClass c;
            c.StudentId = s;
            c.Classname = "W" + std::to_string(number);
            if (TClassSet::Save(c)) out << "C " << s << "\n";
            else fail("placement of " + std::to_string(s));
            // settings and pick lists new to the database, keyed by number
            if (TKeyValue2::WriteValues(100 + s, "W" + std::to_string(number), true, 1.5, number))
                out << "K " << s << "\n";
            else fail("setting " + std::to_string(s));
            if (TPickListSet::SetList(100 + s, "W" + std::to_string(number))) out << "K " << s << "\n";
            else fail("pick list " + std::to_string(s));
        }
        for (int i = 0; i < kStudentsEach; ++i) {
            RStudent st;
            st.Name = "W" + std::to_string(number) + "-" + std::to_string(i);
            if (!TStudentSet::Save(st)) {
                fail("student " + st.Name);
                continue;
            }
            out << "S " << st.Id << "\n";
            RReceipt r;
            r.StudentId = st.Id;
            r.RecSign = 1;
            r.Recfund = 100 + i;
            if (TReceiptSet::Save(r)) out << "R " << r.Id << "\n";
            else fail("receipt of " + st.Name);
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
    GDatabase->SetConnected(false);
    return out.str();
}

// An import's run of inserts: the workstation's students in one transaction,
// each taking the id after the last; reported once committed.
std::string ImportingWorkstation(const std::string& connStr, int number)
{
    if (!GDatabase->Connect(connStr)) return "X no connection\n";
    std::ostringstream out;
    try {
        GDatabase->BeginTrans();
        std::vector<int> ids;
        {
            TIdRun run;
            for (int i = 0; i < kStudentsEach; ++i) {
                RStudent st;
                st.Name = "I" + std::to_string(number) + "-" + std::to_string(i);
                if (!TStudentSet::Save(st)) throw Exception("student " + st.Name + " not saved");
                ids.push_back(st.Id);
            }
        }
        GDatabase->CommitTrans();
        for (int id : ids) out << "S " << id << "\n";
    } catch (const std::exception& e) {
        if (GDatabase->InTransaction()) GDatabase->RollbackTrans();
        std::string what = e.what();
        for (char& ch : what)
            if (ch == '\r' || ch == '\n') ch = ' ';
        out << "X " << what << "\n";
    }
    GDatabase->SetConnected(false);
    return out.str();
}

// The database file lies in memory where the system has such a folder: the
// test is about locks and keys, not about the disk's write-through, which
// would make it slow. Locking is the same there.
class ConcurrentSaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) {
            Dir = std::filesystem::path("/dev/shm") / ("appcore-" + std::to_string(getpid()));
            std::filesystem::create_directories(Dir, ec);
        }
        if (Dir.empty() || ec) Dir = Scratch.Path();
        File = (Dir / "school.mdb").string();
        RawExec(File, "begin;\n" + ReadFileBytes(SchemaFile()) + "\ncommit;");
    }
    void TearDown() override
    {
        GDatabase->SetConnected(false);
        std::error_code ec;
        if (Dir != std::filesystem::path(Scratch.Path())) std::filesystem::remove_all(Dir, ec);
    }
    std::string ConnStr() const { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + File + ";"; }
    // Runs work(number) in a process of its own for every workstation, all
    // started together; their reports, with any message a workstation
    // showed as an "X message:" line.
    std::vector<std::string> RunWorkstations(const std::function<std::string(int)>& work)
    {
        // The children make their own connections; none is carried over.
        EXPECT_FALSE(GDatabase->GetConnected());
        int go[2];
        EXPECT_EQ(pipe(go), 0);
        std::vector<std::pair<pid_t, int>> children;
        for (int w = 0; w < kWorkstations; ++w) {
            int report[2];
            EXPECT_EQ(pipe(report), 0);
            const pid_t pid = fork();
            EXPECT_GE(pid, 0);
            if (pid == 0) {
                close(report[0]);
                close(go[1]);
                char c;
                (void)read(go[0], &c, 1);   // all start together
                std::string text = work(w);
                for (std::string m : Rec.Messages()) {
                    for (char& ch : m)
                        if (ch == '\r' || ch == '\n') ch = ' ';
                    text += "X message: " + m + "\n";
                }
                WriteAll(report[1], text);
                close(report[1]);
                _exit(0);
            }
            close(report[1]);
            children.push_back({pid, report[0]});
        }
        close(go[0]);
        close(go[1]);   // the start signal: the children's reads return
        std::vector<std::string> reports;
        for (auto [pid, fd] : children) {
            reports.push_back(ReadAll(fd));
            close(fd);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "workstation process ended abnormally";
        }
        return reports;
    }
    void Exec(const std::string& sql) { RawExec(File, sql); }
    std::string Value(const std::string& sql) { return RawValue(File, sql); }
    int Count(const std::string& table) { return std::stoi(Value("select count(*) from " + table)); }

    TTempDir Scratch;
    std::filesystem::path Dir;
    std::string File;
    THostRecorder Rec;
};

TEST_F(ConcurrentSaves, EveryWorkstationsSavesSucceedWithUniqueIds)
{
    for (int s = 1; s <= kShared; ++s)
        Exec("insert into students(Id, Name) values (" + std::to_string(s) + ", 'shared')");
    const std::vector<std::string> reports = RunWorkstations([this](int w) { return Workstation(ConnStr(), w); });
    std::set<int> students, receipts;
    std::map<char, int> saves;
    std::string failures;
    for (const std::string& report : reports) {
        std::istringstream in(report);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            const char kind = line[0];
            ++saves[kind];
            if (kind == 'X') failures += line.substr(2) + "\n";
            const int id = kind == 'X' ? 0 : std::stoi(line.substr(2));
            if (kind == 'S') EXPECT_TRUE(students.insert(id).second) << "student id " << id << " given twice";
            if (kind == 'R') EXPECT_TRUE(receipts.insert(id).second) << "receipt id " << id << " given twice";
        }
    }
    EXPECT_EQ(failures, "");
    const int each = kWorkstations * kStudentsEach;
    EXPECT_EQ(saves['S'], each);
    EXPECT_EQ(saves['R'], each);
    EXPECT_EQ(saves['G'], kWorkstations * kShared);
    EXPECT_EQ(saves['C'], kWorkstations * kShared);
    EXPECT_EQ(saves['K'], 2 * kWorkstations * kShared);
    // the rows are the saves reported: one a new student and receipt, one
    // graduation and placement a shared student
    EXPECT_EQ(Count("students"), kShared + each);
    EXPECT_EQ(Count("receipts"), each);
    EXPECT_EQ(Count("graduates"), kShared);
    EXPECT_EQ(Count("classes"), kShared);
    EXPECT_EQ(Value("select count(*) from keyvalue where KeyId > 100"), std::to_string(kShared));
    EXPECT_EQ(Value("select count(*) from options where [Key] > 100"), std::to_string(kShared));
    EXPECT_EQ(Value("select count(*) from receipts r join students s on s.Id = r.StudentId"), std::to_string(each));
}

TEST_F(ConcurrentSaves, ImportsRunsOfInsertsAmongSingleSavesKeepIdsUnique)
{
    // Half the workstations import, the other half save one student at a time
    // (and graduate and place the shared students, who are there).
    for (int s = 1; s <= kShared; ++s)
        Exec("insert into students(Id, Name) values (" + std::to_string(s) + ", 'shared')");
    const std::vector<std::string> reports = RunWorkstations([this](int w) {
        return w % 2 ? ImportingWorkstation(ConnStr(), w) : Workstation(ConnStr(), w);
    });
    std::set<int> students;
    std::string failures;
    for (const std::string& report : reports) {
        std::istringstream in(report);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("X ", 0) == 0) failures += line.substr(2) + "\n";
            if (line.rfind("S ", 0) == 0) {
                const int id = std::stoi(line.substr(2));
                EXPECT_TRUE(students.insert(id).second) << "student id " << id << " given twice";
            }
        }
    }
    EXPECT_EQ(failures, "");
    EXPECT_EQ(int(students.size()), kWorkstations * kStudentsEach);
    EXPECT_EQ(Count("students"), kShared + kWorkstations * kStudentsEach);
    // each import's students are one run of ids, in the order saved
    for (int w = 1; w < kWorkstations; w += 2) {
        const std::string prefix = "I" + std::to_string(w) + "-";
        EXPECT_EQ(Value("select max(Id) - min(Id) + 1 from students where Name like '" + prefix + "%'"),
                  std::to_string(kStudentsEach));
        EXPECT_EQ(Value("select Name from students where Name like '" + prefix + "%' order by Id limit 1"), prefix + "0");
    }
}

}  // namespace

namespace {

class FailedSaves : public DbTest {
protected:
    // Another workstation (a second connection to the file) takes the right
    // to write and keeps it; the program waits a second for it.
    void HoldTheFile()
    {
        FTimeout = GDatabase->Connection()->CommandTimeout();
        GDatabase->Connection()->SetCommandTimeout(1);
        ASSERT_EQ(sqlite3_open(File.c_str(), &FOther), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(FOther, "begin immediate; insert into cars (Id) values (9)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // The other workstation gives up what it held, writing nothing.
    void ReleaseTheFile()
    {
        sqlite3_exec(FOther, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(FOther);
        FOther = nullptr;
        GDatabase->Connection()->SetCommandTimeout(FTimeout);
    }
    void TearDown() override
    {
        if (FOther) ReleaseTheFile();
        DbTest::TearDown();
    }

private:
    sqlite3* FOther = nullptr;
    int FTimeout = 300;
};

// A save that fails for good says so once, in the program's words with the
// database's message and no statement: no message box besides.
TEST_F(FailedSaves, ReportTheDatabasesMessageOnce)
{
    Exec("insert into students(Id, Name) values (1, '张三')");
    Exec("drop table receipts; drop table graduates");
    RReceipt r;
    r.StudentId = 1;
    EXPECT_EQ(ErrorOf([&] { TReceiptSet::Save(r); }), "保存时失败,提示如下:\r\nno such table: receipts");
    EXPECT_EQ(r.Id, 0) << "a failed save leaves the id as it was";
    RGraduate g;
    g.StudentId = 1;
    EXPECT_EQ(ErrorOf([&] { TGraduateSet::Save(g); }), "保存时失败,提示如下:\r\nno such table: graduates");
    EXPECT_TRUE(Rec.Messages().empty());
}

// A database with no room left refuses every kind of save with the disk's
// message, naming no statement, and nothing is written.
TEST_F(FailedSaves, AFullDatabaseRefusesEverySaveWithTheDisksMessage)
{
    RStudent s;
    s.Name = "张三";
    ASSERT_TRUE(TStudentSet::Save(s));
    const int students = Count("students");
    GDatabase->Execute("pragma max_page_count=" + Value("pragma page_count"));
    // Text large enough that no row fits in what the file still has free.
    const std::string big(20000, 'x');
    RStudent n;
    n.Name = "李四";
    n.Notes = big;
    REmployee e;
    e.Name = "王五";
    e.Notes = big;
    RClass c;
    c.StudentId = s.Id;
    c.Classname = big;
    struct Case {
        const char* What;
        std::function<void()> Save;
    } cases[] = {
        {"student", [&] { TStudentSet::Save(n); }},
        {"employee", [&] { TEmployeeSet::Save(e); }},
        {"class", [&] { TClassSet::Save(c); }},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ErrorOf(k.Save), "保存时失败,提示如下:\r\ndatabase or disk is full") << k.What;
    EXPECT_EQ(n.Id, 0);
    EXPECT_EQ(e.Id, 0);
    EXPECT_EQ(Count("students"), students);
    EXPECT_EQ(Count("employees"), 0);
    EXPECT_EQ(Count("classes"), 0);
    EXPECT_TRUE(Rec.Messages().empty());
}

// A key that collides whatever the id (here a unique name) makes a save try a
// bounded number of ids and then fail with the database's message.
TEST_F(FailedSaves, TryOnlySoManyIds)
{
    Exec("create unique index students_name on students (Name)");
    RStudent a;
    a.Name = "张三";
    ASSERT_TRUE(TStudentSet::Save(a));
    RStudent b;
    b.Name = "张三";
    EXPECT_EQ(ErrorOf([&] { TStudentSet::Save(b); }),
              "保存时失败,提示如下:\r\nUNIQUE constraint failed: students.Name");
    EXPECT_EQ(b.Id, 0);
    EXPECT_EQ(Count("students"), 1);
    EXPECT_TRUE(Rec.Messages().empty());
}

// Another workstation (a second connection to the file) holds the right to
// write: a save waits (the program's time-out, shortened here to a second)
// or the operator gives the wait up; either way the operator reads the
// program's sentence alone, no statement, and nothing is written.
TEST_F(FailedSaves, ABusyDatabaseIsToldInTheProgramsWordsAlone)
{
    Exec("insert into students (Id, Name, LinkTel) values (1, '张三', '111')");
    HoldTheFile();
    const std::string waitedOut =
        "保存时失败,提示如下:\r\n另一台工作站正在保存数据,等候 1 秒后数据库仍未空出,这次操作没有完成,请稍后再试.";
    const std::string gaveUp =
        "保存时失败,提示如下:\r\n您取消了等候:另一台工作站正在保存数据,这次操作没有完成,没有保存任何内容,请稍后再试.";
    RReceipt r;
    r.StudentId = 1;
    r.RecSign = 1;
    r.Recfund = 555;
    RStudent s;
    s.Id = 1;
    s.Name = "张三";
    s.LinkTel = "222";
    struct Case {
        const char* What;
        int GiveUpAt;   // 0: waits out the time-out
        std::function<void()> Save;
        std::string Message;
    } cases[] = {
        {"a new receipt", 0, [&] { TReceiptSet::Save(r); }, waitedOut},
        {"a student edited", 0, [&] { TStudentSet::Save(s); }, waitedOut},
        {"a new receipt, given up", 3, [&] { TReceiptSet::Save(r); }, gaveUp},
        {"a student edited, given up", 3, [&] { TStudentSet::Save(s); }, gaveUp},
    };
    for (const Case& k : cases) {
        if (k.GiveUpAt) Rec.Host->QueueGiveUpWaiting(k.GiveUpAt);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ErrorOf(k.Save), k.Message) << k.What;
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (k.GiveUpAt) EXPECT_LT(waited, 0.9) << k.What << ": the wait went on after the operator gave it up";
        else EXPECT_GE(waited, 0.9) << k.What;
    }
    EXPECT_EQ(r.Id, 0);
    // the wait was told to the host, and its end
    const auto waits = Rec.Host->CallsOf(THostCallKind::WaitForOtherWorkstation);
    EXPECT_EQ(std::count_if(waits.begin(), waits.end(), [](const THostCall& c) { return c.Flags == 0; }), 4);
    ReleaseTheFile();
    EXPECT_EQ(Count("receipts"), 0);
    EXPECT_EQ(Value("select LinkTel from students where Id=1"), "111");
    EXPECT_TRUE(Rec.Messages().empty());
    // The other workstation done, the same saves go through.
    EXPECT_TRUE(TReceiptSet::Save(r));
    EXPECT_TRUE(TStudentSet::Save(s));
    EXPECT_EQ(Value("select Recfund from receipts"), "555.0");
    EXPECT_EQ(Value("select LinkTel from students where Id=1"), "222");
}

// Outside a save (a delete, the next key of a list) a busy database is told
// in the same sentence alone: the delete's statements are not shown.
TEST_F(FailedSaves, ABusyDatabaseShowsNoStatementOnADelete)
{
    Exec("insert into students (Id, Name) values (1, '张三'); insert into receipts (Id, StudentId) values (1, 1)");
    HoldTheFile();
    EXPECT_EQ(ErrorOf([] { TStudentSet::Delete(1); }),
              "另一台工作站正在保存数据,等候 1 秒后数据库仍未空出,这次操作没有完成,请稍后再试.");
    EXPECT_EQ(ErrorOf([] { TReceiptSet::Delete(1); }),
              "另一台工作站正在保存数据,等候 1 秒后数据库仍未空出,这次操作没有完成,请稍后再试.");
    ReleaseTheFile();
    EXPECT_EQ(Count("students"), 1);
    EXPECT_EQ(Count("receipts"), 1);
}

}  // namespace
