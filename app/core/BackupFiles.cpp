#include "BackupFiles.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "WorkstationWait.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct TSqliteHandle {
    sqlite3* Db = nullptr;
    ~TSqliteHandle() { if (Db) sqlite3_close(Db); }
};

void OpenDb(TSqliteHandle& h, const std::string& file, int flags)
{
    if (sqlite3_open_v2(file.c_str(), &h.Db, flags, nullptr) != SQLITE_OK)
        throw Exception(h.Db ? sqlite3_errmsg(h.Db) : "out of memory");
}

bool HeldByAnother(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// A failure on a connection that gave up waiting for another workstation
// is said so, in the operator's words: the engine's "database is locked"
// would read as a damaged file or a wrong folder.
void ThrowIfHeld(sqlite3* db, const TWorkstationWait& wait)
{
    if (db && HeldByAnother(sqlite3_errcode(db))) throw BackupFiles::EHeldByOtherWorkstation(wait.GaveUp(), wait.Timeout());
}

// Folds ASCII case: the engine compares table and column names so.
std::string Folded(const char* s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Every table of a database with its columns, names folded.
using TTables = std::map<std::string, std::set<std::string>>;

TTables TablesOf(sqlite3* db)
{
    TTables tables;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select m.name, p.name from sqlite_master m, pragma_table_info(m.name) p "
                           "where m.type='table' and m.name not like 'sqlite\\_%' escape '\\'",
                           -1, &st, nullptr) != SQLITE_OK)
        throw Exception(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        tables[Folded(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))].insert(
            Folded(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    const std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (!err.empty()) throw Exception(err);
    return tables;
}

// A column of the school's schema as its script creates it.
struct TColumnDef {
    std::string Name, Type, Default;
    bool NotNull = false, Key = false;
};

// A table of the school's schema: its statement, its indexes and columns.
struct TTableDef {
    std::string Name, Sql;
    std::vector<std::string> Indexes;
    std::vector<TColumnDef> Columns;
};

std::string Text(sqlite3_stmt* st, int col)
{
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// The rows of a query, every column as text.
std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db));
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(st); ++i) row.push_back(Text(st, i));
    }
    const std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (!err.empty()) throw Exception(err);
    return rows;
}

// The school's tables, as the program's own schema script creates them,
// keyed by their folded names; read once.
const std::map<std::string, TTableDef>& SchoolSchema()
{
    static const std::map<std::string, TTableDef> tables = [] {
        TSqliteHandle mem;
        OpenDb(mem, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        char* err = nullptr;
        if (sqlite3_exec(mem.Db, BackupFiles::SchoolSchemaScript, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "schema";
            sqlite3_free(err);
            throw Exception(msg);
        }
        std::map<std::string, TTableDef> out;
        for (const auto& t : Rows(mem.Db, "select name, sql from sqlite_master where type='table' and "
                                          "name not like 'sqlite\\_%' escape '\\'")) {
            TTableDef& def = out[Folded(t[0].c_str())];
            def.Name = t[0];
            def.Sql = t[1];
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(mem.Db, "select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)", -1,
                                   &st, nullptr) != SQLITE_OK)
                throw Exception(sqlite3_errmsg(mem.Db));
            sqlite3_bind_text(st, 1, t[0].c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                def.Columns.push_back({Text(st, 0), Text(st, 1), Text(st, 3), sqlite3_column_int(st, 2) != 0,
                                       sqlite3_column_int(st, 4) != 0});
            sqlite3_finalize(st);
        }
        for (const auto& i : Rows(mem.Db, "select tbl_name, sql from sqlite_master where type='index' and sql is not null"))
            out[Folded(i[0].c_str())].Indexes.push_back(i[1]);
        return out;
    }();
    return tables;
}

// The tables every database of this system has held since its first
// version. A file without one of them is another program's database or a
// damaged one, and nothing is added to it; tables the schema gained later
// are made in an older school's database.
const char* const FirstTables[] = {"company",  "operator", "options",  "keyvalue", "employees", "cars",
                                   "recitems", "examitems", "students", "receipts", "exams",     "classes",
                                   "graduates", "dropouts", "report",   "syscols",  "backup"};

// The columns the schema gained after its first version: the students'
// exam summaries (recomputed from the exams at the next exam saved) and the
// remarks of receipts and exams. Only these may be missing from an older
// school's database; every other column has been there from the start, so a
// file without one is another program's (or a stub) and is never taken in
// place of the school's data.
struct TLaterColumn {
    const char* Table;
    const char* Column;
};
const TLaterColumn LaterColumns[] = {
    {"students", "passinfo"}, {"students", "appsinfo"}, {"receipts", "dlnote"}, {"exams", "dlnote"}};

bool AddedLater(const std::string& table, const std::string& column)
{
    for (const TLaterColumn& c : LaterColumns)
        if (table == c.Table && column == c.Column) return true;
    return false;
}

// What an older school's database lacks of the schema: the tables and
// columns to add.
struct TMissing {
    std::vector<const TTableDef*> Tables;
    std::vector<std::pair<const TTableDef*, const TColumnDef*>> Columns;
    bool Empty() const { return Tables.empty() && Columns.empty(); }
};

// Compares a database with the school's schema. What cannot be added (a
// table or a column of the first version) makes it another program's
// database: the first such lack is told, as "" is when there is none.
TMissing MissingOfSchool(sqlite3* db, std::string& refusal)
{
    const TTables have = TablesOf(db);
    TMissing missing;
    refusal.clear();
    for (const char* first : FirstTables)
        if (!have.count(first)) {
            refusal = std::string("缺少数据表 ") + first;
            return missing;
        }
    for (const auto& [table, def] : SchoolSchema()) {
        const auto t = have.find(table);
        if (t == have.end()) {
            missing.Tables.push_back(&def);
            continue;
        }
        for (const TColumnDef& c : def.Columns) {
            const std::string column = Folded(c.Name.c_str());
            if (t->second.count(column)) continue;
            if (c.Key || !AddedLater(table, column)) {
                refusal = "数据表 " + table + " 缺少字段 " + column;
                return missing;
            }
            missing.Columns.emplace_back(&def, &c);
        }
    }
    return missing;
}

std::string Quoted(const std::string& name) { return "\"" + StringReplace(name, "\"", "\"\"", {rfReplaceAll}) + "\""; }

// Adds what the database lacks, in one transaction: all of it or nothing.
// A column the schema keeps from Null without a default takes Null in the
// rows already there, so it is added without that rule.
void AddMissing(sqlite3* db, const TMissing& missing, const TWorkstationWait& wait)
{
    std::string sql = "begin immediate;\n";
    for (const TTableDef* t : missing.Tables) {
        sql += t->Sql + ";\n";
        for (const std::string& i : t->Indexes) sql += i + ";\n";
    }
    for (const auto& [t, c] : missing.Columns) {
        sql += "alter table " + Quoted(t->Name) + " add column " + Quoted(c->Name) + " " + c->Type;
        if (!c->Default.empty()) sql += (c->NotNull ? " not null default " : " default ") + c->Default;
        sql += ";\n";
    }
    sql += "commit;";
    char* err = nullptr;
    if (const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        if (HeldByAnother(rc)) throw BackupFiles::EHeldByOtherWorkstation(wait.GaveUp(), wait.Timeout());
        throw Exception(msg);
    }
}

// Refuses a file that is no intact database.
void CheckIntact(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma integrity_check(1)", -1, &st, nullptr) != SQLITE_OK)
        throw Exception(sqlite3_errmsg(db));
    const int rc = sqlite3_step(st);
    const unsigned char* t = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
    const std::string answer = t ? reinterpret_cast<const char*>(t) : sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (answer != "ok") throw Exception(answer);
}

// A file the operator may not read (the file's or a folder's permissions)
// is named as such: the engine would only say it cannot open it, which
// reads as a damaged file.
void CheckReadable(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EACCES || errno == EPERM)
        throw Exception("数据库文件 " + file + " 不能读取:您没有读取该文件的权限,请检查该文件及其所在目录的权限.");
}

// Opens a database file for reading and looks at it: one that is empty,
// no database, damaged (when `intact` is asked) or another program's is
// refused, naming the file; otherwise what it lacks of the schema.
TMissing CheckTables(const std::string& file, bool intact, int waitSeconds)
{
    CheckReadable(file);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size == 0) throw Exception("数据库文件 " + file + " 是空文件,不是本系统的数据库.");
    TSqliteHandle db;
    // Another workstation writing just now is waited for, as by any
    // statement of the program.
    TWorkstationWait wait;
    TWorkstationWait::TScope waiting(wait, waitSeconds);
    try {
        OpenDb(db, file, SQLITE_OPEN_READONLY);
        wait.Install(db.Db);
        if (intact) CheckIntact(db.Db);
    } catch (const Exception& e) {
        ThrowIfHeld(db.Db, wait);
        throw Exception("数据库文件 " + file + " 已损坏或不是数据库文件:" + e.Message());
    }
    std::string refusal;
    TMissing missing;
    try {
        missing = MissingOfSchool(db.Db, refusal);
    } catch (const Exception& e) {
        ThrowIfHeld(db.Db, wait);
        throw Exception("数据库文件 " + file + " 已损坏或不是数据库文件:" + e.Message());
    }
    if (!refusal.empty()) throw Exception("数据库文件 " + file + " 不是本系统的数据库(" + refusal + ").");
    return missing;
}

// Adds what an opened database lacks of the schema; `file` names it in the
// failure.
void BringUpToDate(sqlite3* db, const std::string& file, const TWorkstationWait& wait)
{
    std::string refusal;
    TMissing missing;
    try {
        missing = MissingOfSchool(db, refusal);
    } catch (const Exception&) {
        ThrowIfHeld(db, wait);
        throw;
    }
    if (!refusal.empty()) throw Exception("数据库文件 " + file + " 不是本系统的数据库(" + refusal + ").");
    if (missing.Empty()) return;
    try {
        AddMissing(db, missing, wait);
    } catch (const BackupFiles::EHeldByOtherWorkstation&) {
        throw;
    } catch (const Exception& e) {
        throw Exception("数据库文件 " + file + " 缺少本版本的数据表或字段,补充时失败:" + e.Message());
    }
}

// Copies one open database into another through the online backup, in one
// step: the source is read under one lock, and the target written in one
// transaction, rolled back when the copy does not finish. Either file held
// by another workstation is waited for through `wait`.
void CopyDatabase(sqlite3* from, sqlite3* to, const TWorkstationWait& wait)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw Exception(sqlite3_errmsg(to));
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (HeldByAnother(rc)) throw BackupFiles::EHeldByOtherWorkstation(wait.GaveUp(), wait.Timeout());
    if (rc != SQLITE_DONE) throw Exception(sqlite3_errstr(rc));
    const int fin = sqlite3_errcode(to);
    if (fin != SQLITE_OK) throw Exception(sqlite3_errmsg(to));
}

// Why a copy to the file cannot be written, in the operator's words: the
// folder missing, no permission, the disk full; empty when none of these.
std::string CopyCause(const std::string& target, int engineCode, int osError)
{
    const std::filesystem::path dir = std::filesystem::path(target).parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) return "备份目录 " + dir.string() + " 不存在";
    if (engineCode == SQLITE_FULL || osError == ENOSPC || osError == EDQUOT || osError == EFBIG) return "磁盘已满";
    if (engineCode == SQLITE_READONLY || engineCode == SQLITE_PERM || osError == EACCES || osError == EPERM ||
        osError == EROFS)
        return "没有写入 " + (dir.empty() ? target : dir.string()) + " 的权限";
    if (engineCode == SQLITE_CANTOPEN) return "不能创建文件 " + target;
    return "";
}

}  // namespace

namespace BackupFiles {

namespace {

std::string HeldMessage(bool gaveUp, int seconds)
{
    if (gaveUp) return "您取消了等候,另一台工作站正在使用数据库文件.";
    return "另一台工作站正在使用数据库文件,等候 " + std::to_string(seconds) + " 秒后仍未空出.";
}

}  // namespace

EHeldByOtherWorkstation::EHeldByOtherWorkstation(bool gaveUp, int seconds)
    : Exception(HeldMessage(gaveUp, seconds)), GaveUp(gaveUp)
{
}

void SqliteCopy(const std::string& from, const std::string& to, int waitSeconds)
{
    const std::string scratch = to + ".part";
    std::remove(scratch.c_str());
    int engineCode = SQLITE_OK, osError = 0;
    try {
        TSqliteHandle src, dst;
        TWorkstationWait wait;
        TWorkstationWait::TScope waiting(wait, waitSeconds);
        OpenDb(src, from, SQLITE_OPEN_READONLY);
        wait.Install(src.Db);
        if (sqlite3_open_v2(scratch.c_str(), &dst.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            engineCode = dst.Db ? sqlite3_errcode(dst.Db) : SQLITE_NOMEM;
            osError = dst.Db ? sqlite3_system_errno(dst.Db) : 0;
            throw Exception(dst.Db ? sqlite3_errmsg(dst.Db) : "out of memory");
        }
        sqlite3_extended_result_codes(dst.Db, 0);
        try {
            CopyDatabase(src.Db, dst.Db, wait);
        } catch (const EHeldByOtherWorkstation&) {
            throw;
        } catch (const Exception&) {
            engineCode = sqlite3_errcode(dst.Db);
            osError = sqlite3_system_errno(dst.Db);
            throw;
        }
    } catch (const EHeldByOtherWorkstation&) {
        std::remove(scratch.c_str());
        throw;
    } catch (const Exception& e) {
        std::remove(scratch.c_str());
        const std::string cause = CopyCause(to, engineCode & 0xff, osError);
        throw Exception(cause.empty() ? e.Message() : cause);
    }
    std::error_code ec;
    std::filesystem::rename(scratch, to, ec);
    if (ec) {
        std::remove(scratch.c_str());
        const std::string cause = CopyCause(to, SQLITE_OK, ec.value());
        throw Exception(cause.empty() ? ec.message() : cause);
    }
}

void CheckSchoolTables(const std::string& file, int waitSeconds) { CheckTables(file, false, waitSeconds); }

void CheckSchoolDatabase(const std::string& file, int waitSeconds) { CheckTables(file, true, waitSeconds); }

void UpdateSchoolDatabase(const std::string& file, int waitSeconds)
{
    if (CheckTables(file, false, waitSeconds).Empty()) return;
    TSqliteHandle db;
    try {
        OpenDb(db, file, SQLITE_OPEN_READWRITE);
    } catch (const Exception& e) {
        throw Exception("数据库文件 " + file + " 缺少本版本的数据表或字段,补充时失败:" + e.Message());
    }
    TWorkstationWait wait;
    TWorkstationWait::TScope waiting(wait, waitSeconds);
    wait.Install(db.Db);
    BringUpToDate(db.Db, file, wait);
}

void WaitUntilFree(const std::string& file, int waitSeconds)
{
    TSqliteHandle db;
    OpenDb(db, file, SQLITE_OPEN_READWRITE);
    TWorkstationWait wait;
    TWorkstationWait::TScope waiting(wait, waitSeconds);
    wait.Install(db.Db);
    // An exclusive lock is had only once every other reader and writer has
    // let go; it is given back at once.
    if (sqlite3_exec(db.Db, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ThrowIfHeld(db.Db, wait);
        throw Exception(sqlite3_errmsg(db.Db));
    }
    sqlite3_exec(db.Db, "rollback", nullptr, nullptr, nullptr);
}

void CopyInto(const std::string& from, const std::string& to, int waitSeconds)
{
    TSqliteHandle src, dst;
    TWorkstationWait wait;
    TWorkstationWait::TScope waiting(wait, waitSeconds);
    OpenDb(src, from, SQLITE_OPEN_READONLY);
    wait.Install(src.Db);
    std::string refusal;
    if (!MissingOfSchool(src.Db, refusal).Empty() || !refusal.empty()) {
        // A backup made before the schema gained a table or a column is
        // brought up to date on its way in, in memory: the backup file stays
        // as it was, and the school's file is replaced by the whole result.
        TSqliteHandle mem;
        OpenDb(mem, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        CopyDatabase(src.Db, mem.Db, wait);
        BringUpToDate(mem.Db, from, wait);
        std::swap(src.Db, mem.Db);
    }
    // The school's file may be held by another workstation (a save being
    // written, a long read): the copy waits for it, and one that does not
    // finish leaves the file as it was.
    OpenDb(dst, to, SQLITE_OPEN_READWRITE);
    wait.Install(dst.Db);
    CopyDatabase(src.Db, dst.Db, wait);
}

}  // namespace BackupFiles
