#include "BackupFiles.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace {

constexpr int WaitSeconds = 120;

struct TSqliteHandle {
    sqlite3* Db = nullptr;
    ~TSqliteHandle() { if (Db) sqlite3_close(Db); }
};

void OpenDb(TSqliteHandle& h, const std::string& file, int flags)
{
    if (sqlite3_open_v2(file.c_str(), &h.Db, flags, nullptr) != SQLITE_OK)
        throw Exception(h.Db ? sqlite3_errmsg(h.Db) : "out of memory");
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

// The school's tables and columns, as the program's own schema script
// creates them; read once.
const TTables& SchoolTables()
{
    static const TTables tables = [] {
        TSqliteHandle mem;
        OpenDb(mem, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        char* err = nullptr;
        if (sqlite3_exec(mem.Db, BackupFiles::SchoolSchemaScript, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "schema";
            sqlite3_free(err);
            throw Exception(msg);
        }
        return TablesOf(mem.Db);
    }();
    return tables;
}

// What the database lacks of the school's schema ("" when nothing): the
// first missing table, or a table and the first column it lacks.
std::string MissingOfSchool(sqlite3* db)
{
    const TTables have = TablesOf(db);
    for (const auto& [table, columns] : SchoolTables()) {
        const auto t = have.find(table);
        if (t == have.end()) return "缺少数据表 " + table;
        for (const std::string& c : columns)
            if (!t->second.count(c)) return "数据表 " + table + " 缺少字段 " + c;
    }
    return "";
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

void CheckTables(const std::string& file, bool intact)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size == 0) throw Exception("数据库文件 " + file + " 是空文件,不是本系统的数据库.");
    TSqliteHandle db;
    try {
        OpenDb(db, file, SQLITE_OPEN_READONLY);
        // Another workstation writing just now is waited for, as by any
        // statement of the program.
        sqlite3_busy_timeout(db.Db, WaitSeconds * 1000);
        if (intact) CheckIntact(db.Db);
    } catch (const Exception& e) {
        throw Exception("数据库文件 " + file + " 已损坏或不是数据库文件:" + e.Message());
    }
    std::string missing;
    try {
        missing = MissingOfSchool(db.Db);
    } catch (const Exception& e) {
        throw Exception("数据库文件 " + file + " 已损坏或不是数据库文件:" + e.Message());
    }
    if (!missing.empty()) throw Exception("数据库文件 " + file + " 不是本系统的数据库(" + missing + ").");
}

// Copies one open database into another through the online backup.
void CopyDatabase(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw Exception(sqlite3_errmsg(to));
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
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

void SqliteCopy(const std::string& from, const std::string& to)
{
    const std::string scratch = to + ".part";
    std::remove(scratch.c_str());
    int engineCode = SQLITE_OK, osError = 0;
    std::string detail;
    try {
        TSqliteHandle src, dst;
        OpenDb(src, from, SQLITE_OPEN_READONLY);
        if (sqlite3_open_v2(scratch.c_str(), &dst.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            engineCode = dst.Db ? sqlite3_errcode(dst.Db) : SQLITE_NOMEM;
            osError = dst.Db ? sqlite3_system_errno(dst.Db) : 0;
            throw Exception(dst.Db ? sqlite3_errmsg(dst.Db) : "out of memory");
        }
        sqlite3_extended_result_codes(dst.Db, 0);
        try {
            CopyDatabase(src.Db, dst.Db);
        } catch (const Exception&) {
            engineCode = sqlite3_errcode(dst.Db);
            osError = sqlite3_system_errno(dst.Db);
            throw;
        }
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

void CheckSchoolTables(const std::string& file) { CheckTables(file, false); }

void CheckSchoolDatabase(const std::string& file) { CheckTables(file, true); }

void CopyInto(const std::string& from, const std::string& to)
{
    TSqliteHandle src, dst;
    OpenDb(src, from, SQLITE_OPEN_READONLY);
    OpenDb(dst, to, SQLITE_OPEN_READWRITE);
    CopyDatabase(src.Db, dst.Db);
}

}  // namespace BackupFiles
