// The file engine meeting real faults: a database that is full (the
// engine's own size limit answers exactly as a full disk), another
// connection holding the right to write, a file opened for reading only.
#include "ADODB.h"
#include "RecordingHost.h"
#include "SysUtils.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class AdoFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qzdbfaultsXXXXXX";
        Dir = mkdtemp(tmpl);
        File = Dir + "/school.mdb";
        Raw("create table t (Id int primary key, Txt varchar(200)); insert into t values (1, 'a');");
        Conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + File + ";");
    }
    void TearDown() override
    {
        Conn.Close();
        chmod(File.c_str(), 0644);
        std::system(("rm -rf '" + Dir + "'").c_str());
    }
    void Raw(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    std::string Count()
    {
        TADOQuery q;
        q.SetConnection(&Conn);
        q.SQL()->SetText("select count(*) from t");
        q.Open();
        return q.Fields()->Fields(0)->AsString();
    }
    // Runs the statement and returns the failure it raised ("" when none).
    template <class Fn> static EADOError Failure(Fn&& fn)
    {
        try {
            fn();
        } catch (const EADOError& e) {
            return e;
        }
        return EADOError("");
    }
    // Lets the database grow no further than it is now.
    void Fill()
    {
        TADOQuery q;
        q.SetConnection(&Conn);
        q.SQL()->SetText("pragma page_count");
        q.Open();
        Conn.Execute("pragma max_page_count=" + q.Fields()->Fields(0)->AsString());
    }
    // Statements that must grow the file.
    void InsertMany(int from)
    {
        for (int i = from; i < from + 200; ++i)
            Conn.Execute("insert into t values (" + std::to_string(i) + ", '" + std::string(190, 'x') + "')");
    }

    std::string Dir, File;
    TADOConnection Conn;
};

TEST_F(AdoFaultsTest, AFullDatabaseKeepsItsFirstErrorAndTheRollbackIsQuiet)
{
    Conn.Open();
    Fill();
    // The engine ends the transaction itself on a full disk: the program's
    // rollback that follows has nothing to undo and must not replace the
    // first error with its own.
    Conn.BeginTrans();
    const EADOError full = Failure([&] { InsertMany(2); });
    EXPECT_EQ(full.Fault, TADOFault::DiskFull);
    EXPECT_NE(std::string(full.what()).find("full"), std::string::npos) << full.what();
    EXPECT_NO_THROW(Conn.RollbackTrans());
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(), "1");
    // Nested levels end quietly too.
    Conn.BeginTrans();
    Conn.BeginTrans();
    EXPECT_EQ(Failure([&] { InsertMany(2); }).Fault, TADOFault::DiskFull);
    EXPECT_NO_THROW(Conn.RollbackTrans());
    EXPECT_NO_THROW(Conn.RollbackTrans());
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(), "1");
    // A rollback with the transaction still open undoes it as before.
    Conn.BeginTrans();
    Conn.Execute("delete from t");
    Conn.RollbackTrans();
    EXPECT_EQ(Count(), "1");
}

// A host that records the wait's calls; what it runs while called must not
// reach the waiting connection. It gives the wait up at a call when asked.
class TWaitingHost : public TRecordingHost {
public:
    std::function<void()> WhileWaiting;
    int Ticks = 0, Ends = 0, EndsBeforeLastTick = 0;
    bool WaitForOtherWorkstation(bool waiting) override
    {
        if (!waiting) ++Ends;
        else {
            ++Ticks;
            EndsBeforeLastTick = Ends;
            if (WhileWaiting) WhileWaiting();
        }
        return TRecordingHost::WaitForOtherWorkstation(waiting);
    }
};

TEST_F(AdoFaultsTest, AWaitForAnotherWorkstationKeepsTheHostCalledAndSaysWhyItEnded)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin immediate; insert into t values (9, 'held')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Conn.SetCommandTimeout(1);
    Conn.Open();
    auto host = std::make_shared<TWaitingHost>();
    THostScope scope(host);
    std::string reentered;
    host->WhileWaiting = [&] {
        // What the window system runs meanwhile cannot reach the waiting connection.
        if (host->Ticks == 4) reentered = Failure([&] { Count(); }).what();
    };
    auto start = std::chrono::steady_clock::now();
    const EADOError busy = Failure([&] { Conn.Execute("insert into t values (2, 'b')"); });
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(busy.Fault, TADOFault::Busy);
    const std::string text = busy.what();
    EXPECT_EQ(text, "另一台工作站正在保存数据,等候 1 秒后数据库仍未空出,这次操作没有完成,请稍后再试.");
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 5.0);
    EXPECT_GT(host->Ticks, 5);   // called all through the wait, not once
    EXPECT_EQ(host->EndsBeforeLastTick, 0);
    EXPECT_EQ(host->Ends, 1);
    EXPECT_NE(reentered.find("另一台工作站"), std::string::npos) << reentered;

    // The operator gives the next wait up: the statement fails at once,
    // saying so, and writes nothing.
    host->Ticks = host->Ends = 0;
    host->QueueGiveUpWaiting(3);
    start = std::chrono::steady_clock::now();
    const EADOError gaveUp = Failure([&] { Conn.Execute("insert into t values (2, 'b')"); });
    waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(gaveUp.Fault, TADOFault::Busy);
    EXPECT_EQ(std::string(gaveUp.what()),
              "您取消了等候:另一台工作站正在保存数据,这次操作没有完成,没有保存任何内容,请稍后再试.");
    EXPECT_EQ(host->Ticks, 3);
    EXPECT_EQ(host->Ends, 1);
    EXPECT_LT(waited, 0.9);

    // Once the other workstation is done, the same statement goes through
    // and the connection is usable; a wait that ended says nothing more.
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_NO_THROW(Conn.Execute("insert into t values (2, 'b')"));
    EXPECT_EQ(Count(), "3");
}

TEST_F(AdoFaultsTest, AFileThatCanOnlyBeReadIsToldAndASaveNamesIt)
{
    // A write-protected file (which stops no one running as root) or a
    // connection opened for reading: the engine's own answer either way.
    if (geteuid() == 0) Conn.SetMode(cmRead);
    else ASSERT_EQ(chmod(File.c_str(), 0444), 0);
    Conn.Open();
    EXPECT_TRUE(Conn.ReadOnly());
    EXPECT_EQ(Count(), "1");   // looking things up works
    const EADOError e = Failure([&] { Conn.Execute("update t set Txt='b'"); });
    EXPECT_EQ(e.Fault, TADOFault::ReadOnly);
    EXPECT_EQ(std::string(e.what()), "数据库文件 " + File + " 只能读取,不能保存修改.");
    Conn.Close();
    Conn.SetMode(cmUnknown);
    chmod(File.c_str(), 0644);
    Conn.Open();
    EXPECT_FALSE(Conn.ReadOnly());
}

}  // namespace
