// A real database for the tests: a fresh SQLite file made from the school's
// schema script in a scratch folder, connected through GDatabase as the
// built-in (Jet provider) kind.
#pragma once

#include "Database.h"
#include "Objs.h"
#include "TestSupport.h"
#include "qzProj.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

inline std::string SchemaFile()
{
    // The data folder need not exist: resolve the path by its text.
    return (std::filesystem::path(QZ_TEST_DATA_DIR) / "../../../schema/sqlite.sql").lexically_normal().string();
}

// Runs SQL straight on a file, beside the program's own connection.
inline void RawExec(const std::string& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg << "\n" << sql;
}

// The first column of every row, as text ("<null>" for Null).
inline std::vector<std::string> RawColumn(const std::string& file, const std::string& sql)
{
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
        }
    } else {
        out.push_back(std::string("<error: ") + sqlite3_errmsg(db) + ">");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

inline std::string RawValue(const std::string& file, const std::string& sql)
{
    auto col = RawColumn(file, sql);
    return col.empty() ? "<no row>" : col[0];
}

// Another workstation on the same database file: a connection of its own,
// which is the program's (GDatabase) while one of its steps runs.
class TOtherDesk {
public:
    explicit TOtherDesk(const std::string& connStr)
    {
        EXPECT_TRUE(Run([&] { return FDb.Connect(connStr); })) << "the other desk did not connect";
    }
    ~TOtherDesk() { FDb.SetConnected(false); }
    TOtherDesk(const TOtherDesk&) = delete;
    TOtherDesk& operator=(const TOtherDesk&) = delete;

    // The desk's connection, for a step of its own on another thread.
    TDatabase& Db() { return FDb; }

    template <class Fn> auto Run(Fn&& fn) -> decltype(fn())
    {
        struct TBack {
            TDatabase* Mine;
            ~TBack() { GDatabase = Mine; }
        } back{GDatabase};
        GDatabase = &FDb;
        return fn();
    }

private:
    TDatabase FDb;
};

// Another workstation holding the school's file on a thread of its own, with
// its own connection: writing (an exclusive lock, a save being written) or
// reading (a read transaction, a long query), for a while or until told.
class THeldFile {
public:
    enum THold { Writing, Reading };
    THeldFile(const std::string& file, THold hold, std::chrono::milliseconds holdFor)
    {
        FThread = std::thread([this, file, hold, holdFor] {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            const char* sql = hold == Writing ? "begin exclusive" : "begin; select count(*) from students";
            const bool held = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK &&
                              sqlite3_txn_state(db, "main") == (hold == Writing ? SQLITE_TXN_WRITE : SQLITE_TXN_READ);
            std::unique_lock<std::mutex> lock(FMutex);
            FHeld = held;
            FReady = true;
            FChanged.notify_all();
            if (holdFor.count() > 0) FChanged.wait_for(lock, holdFor, [this] { return FLetGo; });
            else FChanged.wait(lock, [this] { return FLetGo; });
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return FReady; });
    }
    ~THeldFile() { LetGo(); }
    bool Held() const { return FHeld; }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FLetGo = true;
        }
        FChanged.notify_all();
        if (FThread.joinable()) FThread.join();
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FReady = false, FHeld = false, FLetGo = false;
    std::thread FThread;
};

// Makes the process-wide objects once, as the program's start-up does.
class TCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Database::Initialize();
        qzProj::Initialize();
    }
    void TearDown() override
    {
        qzProj::Finalize();
        Database::Finalize();
    }
};

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        File = Dir.File("school.mdb");
        const std::string schema = ReadFileBytes(SchemaFile());
        ASSERT_FALSE(schema.empty()) << SchemaFile();
        RawExec(File, "begin;\n" + schema + "\ncommit;");
        ASSERT_TRUE(GDatabase->Connect(ConnStr())) << "see the recorded message boxes";
        ASSERT_TRUE(Rec.Messages().empty());
        // The company an earlier test typed in stays in the global record;
        // each test starts from its own database's.
        if (GCompany) GCompany->Load();
    }
    void TearDown() override { GDatabase->SetConnected(false); }

    std::string ConnStr() const
    {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + File +
               ";Jet OLEDB:Database Password=tidewarp;Persist Security Info=True";
    }
    void Exec(const std::string& sql) { RawExec(File, sql); }
    std::vector<std::string> Column(const std::string& sql) { return RawColumn(File, sql); }
    std::string Value(const std::string& sql) { return RawValue(File, sql); }
    int Count(const std::string& table) { return std::stoi(Value("select count(*) from " + table)); }

    TTempDir Dir;
    THostRecorder Rec;
    std::string File;
};

// The field's text of every row of an open set, joined by commas.
inline std::string Join(TField* field)
{
    TDataSet* ds = field->DataSet();
    std::string out;
    for (ds->First(); !ds->Eof(); ds->Next()) out += (out.empty() ? "" : ",") + field->AsString();
    return out;
}
