// The file engine: an SQLite database standing in for the built-in file kind.
// Text is stored as UTF-8, dates as ISO text so that they compare with quoted
// date literals, Booleans as 0 and 1.
#include "AdoEngine.h"
#include "DBStoreImpl.h"
#include "SysUtils.h"
#include "HostServices.h"
#include "RecentlyUsed.h"
#include "WorkstationWait.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace qzAdo {

std::string DateTimeToIso(TDateTime d)
{
    uint16_t y, mo, da, h, mi, s, ms;
    DecodeDateTime(d, y, mo, da, h, mi, s, ms);
    char buf[64];
    char* p = PutPaddedDigits(buf, y, 4);
    *p++ = '-';
    p = PutPaddedDigits(p, mo, 2);
    *p++ = '-';
    p = PutPaddedDigits(p, da, 2);
    if (h != 0 || mi != 0 || s != 0 || ms != 0) {
        *p++ = ' ';
        p = PutPaddedDigits(p, h, 2);
        *p++ = ':';
        p = PutPaddedDigits(p, mi, 2);
        *p++ = ':';
        p = PutPaddedDigits(p, s, 2);
        if (ms != 0) {
            *p++ = '.';
            p = PutPaddedDigits(p, ms, 3);
        }
    }
    return std::string(buf, p);
}

TFieldType TypeFromDecl(const std::string& declIn, int& size)
{
    size = 0;
    std::string decl = UpperCase(Trim(declIn));
    if (decl.empty()) return ftUnknown;
    size_t paren = decl.find('(');
    std::string base = Trim(decl.substr(0, paren));
    if (paren != std::string::npos) {
        // "VARCHAR(50)", "DECIMAL(10,2)": the first number is the size; a
        // declaration that spells none, or one out of range, has no size.
        size_t end = decl.find_first_of(",)", paren + 1);
        size = StrToIntDef(Trim(decl.substr(paren + 1, end == std::string::npos ? std::string::npos
                                                                                 : end - paren - 1)), 0);
        if (size < 0) size = 0;
    }
    auto has = [&](const char* w) { return base.find(w) != std::string::npos; };
    if (base == "BIGINT" || base == "INT64" || base == "LARGEINT") return ftLargeint;
    if (base == "SMALLINT" || base == "TINYINT" || base == "SHORT" || base == "BYTE") return ftSmallint;
    if (base == "COUNTER" || base == "AUTOINCREMENT" || base == "IDENTITY") return ftAutoInc;
    if (base == "BIT" || base == "BOOL" || base == "BOOLEAN" || base == "YESNO" || base == "LOGICAL")
        return ftBoolean;
    if (has("INT") || base == "LONG") return ftInteger;
    if (base == "MONEY" || base == "CURRENCY" || base == "SMALLMONEY") return ftCurrency;
    if (has("REAL") || has("FLOA") || has("DOUB") || base == "NUMERIC" || base == "DECIMAL" ||
        base == "SINGLE" || base == "NUMBER")
        return ftFloat;
    if (base == "TIME") return ftTime;
    if (has("DATE") || has("TIMESTAMP")) return ftDateTime;
    if (base == "GUID" || base == "UNIQUEIDENTIFIER") return ftGuid;
    if (has("BLOB") || has("BINARY") || base == "IMAGE" || base == "OLEOBJECT" || base == "GENERAL" ||
        base == "LONGBINARY")
        return ftBlob;
    if (base == "MEMO" || base == "NTEXT" || base == "LONGTEXT" || base == "CLOB" || base == "LONGCHAR" ||
        ((base == "TEXT" || base == "VARCHAR" || base == "NVARCHAR") && (size <= 0 || size > 8000))) {
        size = 0;
        return ftMemo;
    }
    if (base == "NVARCHAR" || base == "NCHAR" || base == "NATIONAL CHARACTER" || base == "WSTRING")
        return ftWideString;
    if (has("CHAR") || has("TEXT") || has("STRING")) return ftString;
    return ftUnknown;
}

namespace {

// Column types whose conversion keeps a text or bytes value as it is.
bool KeepsText(TFieldType t)
{
    switch (t) {
    case ftString: case ftMemo: case ftFmtMemo: case ftGuid: case ftFixedChar:
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary:
        return true;
    default:
        return false;
    }
}

}

Variant ConvertTo(TFieldType t, Variant&& v)
{
    if (v.IsNull() || v.IsEmpty()) return Null();
    TVarType vt = v.VType();
    bool text = vt == varString || vt == varOleStr;
    if (text && KeepsText(t)) return std::move(v);
    try {
        switch (t) {
        case ftString: case ftMemo: case ftFmtMemo: case ftGuid: case ftFixedChar:
            return Variant(v.AsString());
        case ftWideString:
            return Variant::FromWide(v.AsString());
        case ftInteger: case ftAutoInc:
            if (vt == varInteger) return std::move(v);
            if (text) {
                double d;
                return TryStrToFloat(v.RawString(), d) ? Variant(int(std::llround(d))) : Null();
            }
            return Variant(int(v.AsInt64()));
        case ftSmallint: case ftWord:
            if (text) return Variant(StrToIntDef(v.RawString(), 0));
            return Variant(int(v.AsInt64()));
        case ftLargeint:
            if (text) return Variant::FromInt64(StrToInt64Def(v.RawString(), 0));
            return Variant::FromInt64(v.AsInt64());
        case ftFloat: case ftCurrency:
            if (vt == varDouble) return std::move(v);
            if (text) {
                double d;
                return TryStrToFloat(v.RawString(), d) ? Variant(d) : Null();
            }
            return Variant(v.AsDouble());
        case ftBCD: case ftFMTBcd:
            return Variant(v.AsCurrency());
        case ftBoolean:
            if (text) {
                const std::string& s = v.RawString();
                return Variant(!(s.empty() || s == "0" || SameText(s, "false") || SameText(s, "no")));
            }
            return Variant(v.AsDouble() != 0);
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
            if (text) {
                TDateTime d;
                if (qzDB::TryParseDateTimeText(v.RawString(), d)) return Variant::FromDate(d);
                return Null();
            }
            return Variant::FromDate(v.AsDouble());
        }
        case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary:
            return Variant(v.AsString());
        default:
            return std::move(v);
        }
    } catch (const Exception&) {
        return Null();
    }
}

namespace {

std::string FileEngineMessage(sqlite3* db, int rc)
{
    const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return m ? m : sqlite3_errstr(rc);
}

// The failure of a step, a statement or a transaction command, worded for
// the operator where the engine's own words would mislead: a write refused
// because the file can only be read names the file, and a time-out waiting
// for another workstation says so (or that the operator gave it up).
EADOError EngineError(sqlite3* db, int rc, const std::string& fileName, int timeoutSeconds,
                      const std::string& engineText = {}, bool gaveUp = false)
{
    const std::string text = engineText.empty() ? FileEngineMessage(db, rc) : engineText;
    // A write the system refused for want of room (or over the size a file
    // may have) is a full disk, whatever the engine made of it.
    if ((rc & 0xff) == SQLITE_IOERR && db) {
        const int os = sqlite3_system_errno(db);
        if (os == ENOSPC || os == EDQUOT || os == EFBIG) return EADOError(sqlite3_errstr(SQLITE_FULL), TADOFault::DiskFull);
    }
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (gaveUp)
            return EADOError("您取消了等候:另一台工作站正在保存数据,这次操作没有完成,没有保存任何内容,请稍后再试.",
                             TADOFault::Busy);
        return EADOError("另一台工作站正在保存数据,等候 " + std::to_string(timeoutSeconds) +
                             " 秒后数据库仍未空出,这次操作没有完成,请稍后再试.",
                         TADOFault::Busy);
    case SQLITE_READONLY:
        return EADOError("数据库文件 " + fileName + " 只能读取,不能保存修改.", TADOFault::ReadOnly);
    case SQLITE_FULL:
        return EADOError(text, TADOFault::DiskFull);
    default: {
        const int ext = db ? sqlite3_extended_errcode(db) : rc;
        return EADOError(text, ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE);
    }
    }
}

// The clock the program reads (replaceable in tests), as ISO text.
void NowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    std::string s = DateTimeToIso(ClockNow());
    if (s.size() == 10) s += " 00:00:00";
    sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

// The locale-aware order of text, for the statements' ORDER BY (see
// CollateTextOrder): the engine calls it only for two texts.
int TextCollation(void*, int n1, const void* p1, int n2, const void* p2)
{
    return AnsiCompareStr(std::string_view(static_cast<const char*>(p1), size_t(std::max(0, n1))),
                          std::string_view(static_cast<const char*>(p2), size_t(std::max(0, n2))));
}

bool IsTextType(TFieldType t)
{
    switch (t) {
    case ftString: case ftWideString: case ftMemo: case ftFmtMemo: case ftFixedChar:
        return true;
    default:
        return false;
    }
}

// Whether the name stands in the statement as a word of its own (any case).
bool NamesWord(const std::string& sql, const std::string& name)
{
    if (name.empty()) return false;
    auto nameChar = [](char c) {
        return isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (size_t i = 0; i + name.size() <= sql.size(); ++i) {
        if (!SameText(std::string_view(sql).substr(i, name.size()), name)) continue;
        if (i > 0 && nameChar(sql[i - 1])) continue;
        if (i + name.size() < sql.size() && nameChar(sql[i + name.size()])) continue;
        return true;
    }
    return false;
}

void DateFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    std::string s = DateTimeToIso(DateOf(ClockNow()));
    sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

class TStmt {
public:
    TStmt(sqlite3* db, const std::string& sql) : FDb(db)
    {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &FStmt, &tail);
        if (rc != SQLITE_OK) throw EADOError(FileEngineMessage(db, rc));
        // A second statement in the same text would be silently ignored.
        while (tail && *tail && (isspace(static_cast<unsigned char>(*tail)) || *tail == ';')) ++tail;
        if (tail && *tail) {
            sqlite3_finalize(FStmt);
            FStmt = nullptr;
            throw EADOError("在 SQL 语句结束之后找到字符。");
        }
        if (!FStmt) throw EADOError("语句为空。");
    }
    // A statement kept prepared by its owner: this run leaves it reset,
    // with no values bound, whichever way the run ends.
    TStmt(sqlite3* db, sqlite3_stmt* kept) : FDb(db), FStmt(kept), FKept(true) {}
    ~TStmt()
    {
        if (!FStmt) return;
        if (FKept) {
            sqlite3_reset(FStmt);
            sqlite3_clear_bindings(FStmt);
        } else {
            sqlite3_finalize(FStmt);
        }
    }
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;
    sqlite3_stmt* Get() const { return FStmt; }
    // Hands the prepared statement to the caller, who finalizes it.
    sqlite3_stmt* Release() { return std::exchange(FStmt, nullptr); }

    void Bind(const std::vector<TBind>& params)
    {
        int n = sqlite3_bind_parameter_count(FStmt);
        if (n != int(params.size()))
            throw EADOError("语句有 " + std::to_string(n) + " 个参数,但给出了 " + std::to_string(params.size()) +
                            " 个值。");
        for (int i = 0; i < n; ++i) BindOne(i + 1, params[size_t(i)]);
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK) throw EADOError(FileEngineMessage(FDb, rc));
    }
    void BindText(int i, const std::string& s)
    {
        // Text reaches the file as UTF-8; 8-bit text that slipped in is GBK.
        if (IsValidUtf8(s)) Check(sqlite3_bind_text(FStmt, i, s.data(), int(s.size()), SQLITE_TRANSIENT));
        else {
            std::string u = GbkToUtf8(s);
            Check(sqlite3_bind_text(FStmt, i, u.data(), int(u.size()), SQLITE_TRANSIENT));
        }
    }
    void BindOne(int i, const TBind& b)
    {
        const Variant& v = b.Value;
        if (v.IsNull() || v.IsEmpty()) {
            Check(sqlite3_bind_null(FStmt, i));
            return;
        }
        if (b.Type == ftBlob || b.Type == ftGraphic || b.Type == ftBytes || b.Type == ftVarBytes ||
            b.Type == ftTypedBinary) {
            std::string bytes = v.AsString();
            Check(sqlite3_bind_blob(FStmt, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
            return;
        }
        switch (v.VType() & varTypeMask) {
        case varBoolean:
            Check(sqlite3_bind_int(FStmt, i, v.RawBool() ? 1 : 0));
            break;
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
        case varLongWord: case varInt64:
            Check(sqlite3_bind_int64(FStmt, i, v.AsInt64()));
            break;
        case varSingle: case varDouble: case varCurrency:
            Check(sqlite3_bind_double(FStmt, i, v.AsDouble()));
            break;
        case varDate:
            BindText(i, DateTimeToIso(v.AsDate()));
            break;
        default:
            if ((v.VType() == varString || v.VType() == varOleStr) && IsValidUtf8(v.RawString())) {
                // The value outlives the run, which leaves the statement
                // reset and its bindings cleared: the engine reads the
                // text where it lies rather than copying it.
                const std::string& s = v.RawString();
                Check(sqlite3_bind_text(FStmt, i, s.data(), int(s.size()), SQLITE_STATIC));
            } else {
                BindText(i, v.AsString());
            }
            break;
        }
    }

    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
    bool FKept = false;
};

// Statements with parameters are the ones a program runs over and over (a
// save a row, an import's thousands of rows): they stay prepared, the most
// recently used few, so that each run only binds and steps.
class TStmtCache {
public:
    // The prepared statement of the text, prepared now when it is not kept.
    sqlite3_stmt* Get(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_stmt* kept = FKept.Find(sql)) return kept;
        TStmt fresh(db, sql);
        return FKept.Add(sql, std::unique_ptr<sqlite3_stmt, TFinalize>(fresh.Release()));
    }
    void Clear() { FKept.Clear(); }

private:
    struct TFinalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    TRecentlyUsed<sqlite3_stmt, TFinalize> FKept{16};
};

class TSqliteEngine : public TEngine {
public:
    TSqliteEngine(std::string fileName, bool readOnly) : FFileName(std::move(fileName)), FOpenReadOnly(readOnly) {}
    ~TSqliteEngine() override { Close(); }

    void Open(int connectTimeout, int commandTimeout) override
    {
        Close();
        if (FFileName.empty()) throw EADOError("连接字符串中没有指定数据库文件。");
        if (!FileExists(FFileName)) throw EADOError("找不到文件 '" + FFileName + "'。");
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(FFileName.c_str(), &db,
                                 (FOpenReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = FileEngineMessage(db, rc);
            sqlite3_close(db);
            throw EADOError("不能打开数据库文件 '" + FFileName + "': " + msg);
        }
        FTimeout = std::max(1, commandTimeout);
        FWait.Install(db);
        sqlite3_extended_result_codes(db, 0);
        // A file that is not a database (or a damaged one) shows here, not
        // at the first statement.
        char* err = nullptr;
        {
            // The check waits for another workstation like any statement,
            // and its wait ends with it.
            TWorkstationWait::TScope wait(FWait, commandTimeout);
            rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, &err);
        }
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : FileEngineMessage(db, rc);
            sqlite3_free(err);
            sqlite3_close(db);
            throw EADOError("不能打开数据库文件 '" + FFileName + "': " + msg);
        }
        sqlite3_create_function(db, "qz_now", 0, SQLITE_UTF8, nullptr, NowFunction, nullptr, nullptr);
        sqlite3_create_function(db, "qz_date", 0, SQLITE_UTF8, nullptr, DateFunction, nullptr, nullptr);
        sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, TextCollation, nullptr);
        FDb = db;
        FSchemaVersion = -1;
    }

    void Close() override
    {
        FKept.Clear();
        if (FDb) {
            sqlite3_close_v2(FDb);
            FDb = nullptr;
        }
    }

    bool Connected() const override { return FDb != nullptr; }
    bool ReadOnly() const override { return FDb && sqlite3_db_readonly(FDb, "main") == 1; }

    int Execute(const std::string& sql, const std::vector<TBind>& params, int timeout) override
    {
        CheckOpen();
        TWorkstationWait::TScope wait(FWait, timeout);
        std::optional<TStmt> prepared;
        if (params.empty()) prepared.emplace(FDb, sql);
        else prepared.emplace(FDb, FKept.Get(FDb, sql));
        TStmt& st = *prepared;
        st.Bind(params);
        int before = sqlite3_total_changes(FDb);
        int rc;
        while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) throw Failure(rc);
        if (sqlite3_stmt_readonly(st.Get())) return 0;
        // Rows this statement changed itself. The engine's own count leaves
        // out rows its triggers wrote but keeps the last writing statement's
        // figure after one that wrote nothing (a table created, say), so it
        // is read only when the statement wrote at all.
        if (sqlite3_total_changes(FDb) == before) return 0;
        return std::max(0, sqlite3_changes(FDb));
    }

    void Query(const std::string& sql, const std::vector<TBind>& params, int timeout, TResult& out,
               bool describeOnly) override
    {
        CheckOpen();
        TWorkstationWait::TScope wait(FWait, timeout);
        TStmt st(FDb, sql);
        st.Bind(params);
        sqlite3_stmt* s = st.Get();
        int nc = sqlite3_column_count(s);
        out.Columns.assign(size_t(nc), TColumn());
        std::vector<bool> declared(size_t(nc), false);
        for (int c = 0; c < nc; ++c) {
            TColumn& col = out.Columns[size_t(c)];
            const char* name = sqlite3_column_name(s, c);
            col.Name = name ? name : "";
            const char* decl = sqlite3_column_decltype(s, c);
            int size = 0;
            col.Type = decl ? TypeFromDecl(decl, size) : ftUnknown;
            col.Size = size;
            declared[size_t(c)] = col.Type != ftUnknown;
        }
        // Unnamed and repeated column names get the provider's "Expr1000" style.
        for (int c = 0; c < nc; ++c) {
            TColumn& col = out.Columns[size_t(c)];
            bool dup = col.Name.empty();
            for (int k = 0; k < c && !dup; ++k) dup = SameText(out.Columns[size_t(k)].Name, col.Name);
            if (dup) col.Name = "Expr" + std::to_string(1000 + c);
        }
        out.Rows.clear();
        if (describeOnly) {
            for (TColumn& col : out.Columns)
                if (col.Type == ftUnknown) {
                    col.Type = ftString;
                    col.Size = 255;
                }
            return;
        }
        int rc;
        std::vector<int> maxLen(size_t(nc), 0);
        std::vector<int> kinds(size_t(nc), 0);   // bit 1 integer, 2 real, 4 text, 8 blob, 16 large integer
        // Values that arrive in their declared column's type are stored as
        // they come; dates (ISO text) and Booleans are converted right here.
        // Anything else is converted once all rows are in.
        std::vector<uint8_t> converted(size_t(nc), 0);
        // With every column declared the types are final now, so rows can
        // go to the caller as they are read, each value converted to its
        // column's type at once: the same values the conversion after the
        // last row gives, as converting a value already of the column's type
        // keeps it.
        const bool stream = out.OnColumns && out.OnRow &&
                            std::all_of(declared.begin(), declared.end(), [](bool d) { return d; });
        if (stream) out.OnColumns(out.Columns);
        // Text (and bytes) of a column whose type keeps them as they come
        // goes to the caller in place, not copied into a value first.
        std::vector<uint8_t> keepsText(size_t(nc), 0);
        if (stream)
            for (int c = 0; c < nc; ++c) keepsText[size_t(c)] = KeepsText(out.Columns[size_t(c)].Type);
        std::vector<std::optional<std::string_view>> texts;
        std::vector<Variant> row;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            row.assign(static_cast<size_t>(nc), Variant());
            if (stream) texts.assign(static_cast<size_t>(nc), std::nullopt);
            for (int c = 0; c < nc; ++c) {
                TFieldType target = out.Columns[size_t(c)].Type;
                // The column's value is taken once and read through the
                // value routines: the column routines each take it anew.
                sqlite3_value* cv = sqlite3_column_value(s, c);
                int t = sqlite3_value_type(cv);
                switch (t) {
                case SQLITE_INTEGER: {
                    sqlite3_int64 n = sqlite3_value_int64(cv);
                    if (target == ftBoolean) {
                        row[size_t(c)] = Variant(n != 0);
                        converted[size_t(c)] = 1;
                        continue;
                    }
                    row[size_t(c)] = n >= INT32_MIN && n <= INT32_MAX ? Variant(int(n)) : Variant::FromInt64(n);
                    kinds[size_t(c)] |= n >= INT32_MIN && n <= INT32_MAX ? 1 : 16;
                    break;
                }
                case SQLITE_FLOAT:
                    row[size_t(c)] = Variant(sqlite3_value_double(cv));
                    kinds[size_t(c)] |= 2;
                    break;
                case SQLITE_TEXT: {
                    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(cv));
                    int len = sqlite3_value_bytes(cv);
                    if ((target == ftDateTime || target == ftDate || target == ftTime) && len <= 40) {
                        TDateTime d;
                        row[size_t(c)] = qzDB::TryParseDateTimeText(std::string_view(p ? p : "", size_t(len)), d)
                                             ? Variant::FromDate(target == ftTime ? TimeOf(d) : d)
                                             : Null();
                        converted[size_t(c)] = 1;
                        continue;
                    }
                    kinds[size_t(c)] |= 4;
                    if (keepsText[size_t(c)]) {
                        texts[size_t(c)] = std::string_view(p ? p : "", size_t(len));
                        continue;
                    }
                    row[size_t(c)] = Variant(std::string(p ? p : "", size_t(len)));
                    if (!declared[size_t(c)] && len > maxLen[size_t(c)]) maxLen[size_t(c)] = len;
                    break;
                }
                case SQLITE_BLOB: {
                    const char* p = static_cast<const char*>(sqlite3_value_blob(cv));
                    int len = sqlite3_value_bytes(cv);
                    kinds[size_t(c)] |= 8;
                    if (keepsText[size_t(c)]) {
                        texts[size_t(c)] = std::string_view(p ? p : "", size_t(len));
                        continue;
                    }
                    row[size_t(c)] = Variant(std::string(p ? p : "", size_t(len)));
                    break;
                }
                default:
                    row[size_t(c)] = Null();
                    break;
                }
                if (stream) row[size_t(c)] = ConvertTo(target, std::move(row[size_t(c)]));
            }
            if (stream) out.OnRow(row, texts);
            else out.Rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) throw Failure(rc);
        // Columns without a declared type (expressions) take the type of their values.
        for (int c = 0; c < nc; ++c) {
            TColumn& col = out.Columns[size_t(c)];
            if (declared[size_t(c)]) continue;
            int k = kinds[size_t(c)];
            if (k == 0) {
                col.Type = ftString;
                col.Size = 1;
            } else if (k & 8) {
                col.Type = ftBlob;
            } else if (k & 4) {
                // Text lengths count GBK bytes; a length in UTF-8 bytes is an upper bound.
                int n = 0;
                for (auto& row : out.Rows) {
                    const Variant& v = row[size_t(c)];
                    if (v.VType() == varString) n = std::max(n, GbkLength(v.RawString()));
                }
                if (n > 8000) col.Type = ftMemo;
                else {
                    col.Type = ftString;
                    col.Size = std::max(n, 1);
                }
            } else if (k & 2) {
                col.Type = ftFloat;
            } else if (k & 16) {
                col.Type = ftLargeint;
            } else {
                col.Type = ftInteger;
            }
        }
        // Stored values follow their column's declared type.
        for (int c = 0; c < nc; ++c) {
            TFieldType t = out.Columns[size_t(c)].Type;
            int k = kinds[size_t(c)];
            if (converted[size_t(c)] && k == 0) continue;
            bool same = (t == ftInteger || t == ftAutoInc) ? k == 1
                      : (t == ftString || t == ftMemo)   ? k == 4 || (k == 0)
                      : t == ftFloat                     ? k == 2
                      : t == ftLargeint                  ? (k & ~17) == 0
                                                         : false;
            if (t == ftLargeint && same) {
                for (auto& row : out.Rows)
                    if (!row[size_t(c)].IsNull()) row[size_t(c)] = Variant::FromInt64(row[size_t(c)].AsInt64());
                continue;
            }
            if (same) continue;
            for (auto& row : out.Rows) row[size_t(c)] = ConvertTo(t, std::move(row[size_t(c)]));
        }
    }

    void SetCommandTimeout(int seconds) override { FTimeout = std::max(1, seconds); }
    void BeginTrans(int level) override
    {
        CheckOpen();
        // The program's transactions write (an import, clearing data). One
        // that first read and then wanted to write could meet another
        // workstation's save waiting for it, and one of the two would fail
        // at once with "database is locked": a transaction takes the right
        // to write when it begins, waiting its turn like any statement.
        Exec(level <= 1 ? "begin immediate" : "savepoint qz_sp" + std::to_string(level));
    }
    void CommitTrans(int level) override
    {
        CheckOpen();
        Exec(level <= 1 ? "commit" : "release qz_sp" + std::to_string(level));
    }
    void RollbackTrans(int level) override
    {
        CheckOpen();
        // The engine ends a transaction itself on some failures (a full disk,
        // one it could not write back): nothing is left to roll back, and
        // the failure that ended it is the one to report.
        if (sqlite3_get_autocommit(FDb)) return;
        if (level <= 1) Exec("rollback");
        else {
            Exec("rollback to qz_sp" + std::to_string(level));
            Exec("release qz_sp" + std::to_string(level));
        }
    }

    void GetTableNames(std::vector<std::string>& names, bool systemTables) override
    {
        TResult r;
        Query("select name from sqlite_master where type in ('table','view') order by name", {}, 30, r, false);
        for (auto& row : r.Rows) {
            std::string n = row[0].AsString();
            if (!systemTables && StartsText("sqlite_", n)) continue;
            names.push_back(n);
        }
    }

    std::string DefaultDatabase() override { return "main"; }
    void SetDefaultDatabase(const std::string& name) override
    {
        if (!SameText(name, "main") && !SameText(name, "master"))
            throw EADOError("数据库文件中没有目录 '" + name + "'。");
    }

    std::string Translate(const std::string& sql) override
    {
        // The kept statements are the ones run again and again: their
        // translations are kept with them.
        if (sql == FLastText) return FLastTranslation;
        std::string translated = TranslateJetSql(sql);
        translated = CollateTextOrder(translated, [&](const std::string& qualifier, const std::string& column) {
            return IsTextColumn(translated, qualifier, column);
        });
        FLastText = sql;
        FLastTranslation = translated;
        return translated;
    }

private:
    // Whether the column is declared as text in every table or view of the
    // statement that has it (in the one the qualifier names, when it names
    // one), and in one at least. What cannot be read counts as not text:
    // the statement then runs in the engine's own order, as before.
    bool IsTextColumn(const std::string& sql, const std::string& qualifier, const std::string& column)
    {
        if (!FDb) return false;
        try {
            LoadTableNames();
            std::vector<TTableColumns*> named;
            for (TTableColumns& t : FTables)
                if (NamesWord(sql, t.Name)) named.push_back(&t);
            for (TTableColumns* t : named)
                if (!qualifier.empty() && SameText(t->Name, qualifier)) named = {t};
            bool found = false;
            for (TTableColumns* t : named) {
                LoadColumns(*t);
                for (const auto& [name, text] : t->Columns)
                    if (SameText(name, column)) {
                        if (!text) return false;
                        found = true;
                    }
            }
            return found;
        } catch (const Exception&) {
            return false;
        }
    }
    struct TTableColumns {
        std::string Name;
        bool Loaded = false;
        std::vector<std::pair<std::string, bool>> Columns;   // name, declared as text
    };
    // The tables and views of the file, read again after the schema changed.
    void LoadTableNames()
    {
        TResult r;
        Query("pragma schema_version", {}, FTimeout, r, false);
        const int version = r.Rows.empty() ? -2 : r.Rows[0][0].AsInteger();
        if (version == FSchemaVersion) return;
        FTables.clear();
        Query("select name from sqlite_master where type in ('table','view')", {}, FTimeout, r, false);
        for (auto& row : r.Rows) FTables.push_back({row[0].AsString(), false, {}});
        FSchemaVersion = version;
    }
    void LoadColumns(TTableColumns& t)
    {
        if (t.Loaded) return;
        TResult r;
        Query("select name, type from pragma_table_info(?)", {TBind{Variant(t.Name), ftString}}, FTimeout, r, false);
        for (auto& row : r.Rows) {
            int size = 0;
            t.Columns.emplace_back(row[0].AsString(), IsTextType(TypeFromDecl(row[1].AsString(), size)));
        }
        t.Loaded = true;
    }

    void CheckOpen()
    {
        if (!FDb) throw EADOError("对象关闭时,不允许操作。");
        // The window system keeps the windows painted while a statement
        // waits; what it runs then must not reach the waiting connection.
        if (FWait.InHook()) throw EngineError(FDb, SQLITE_BUSY, FFileName, FWait.Timeout());
    }
    EADOError Failure(int rc, const std::string& engineText = {}) const
    {
        return EngineError(FDb, rc, FFileName, FWait.Timeout(), engineText, FWait.GaveUp());
    }
    void Exec(const std::string& sql)
    {
        TWorkstationWait::TScope wait(FWait, FTimeout);
        char* err = nullptr;
        int rc = sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : FileEngineMessage(FDb, rc);
            sqlite3_free(err);
            throw Failure(rc, msg);
        }
    }

    std::string FFileName;
    bool FOpenReadOnly = false;
    int FTimeout = 30;       // the connection's command time-out, seconds
    // A statement's wait for another workstation; while the window system
    // runs inside it, a statement it starts must not reach this connection.
    TWorkstationWait FWait;
    sqlite3* FDb = nullptr;
    TStmtCache FKept;
    std::string FLastText, FLastTranslation;
    int FSchemaVersion = -1;                // of FTables; -1 before they are read
    std::vector<TTableColumns> FTables;
};

}

std::unique_ptr<TEngine> CreateSqliteEngine(const std::string& fileName, bool readOnly)
{
    return std::make_unique<TSqliteEngine>(fileName, readOnly);
}

}
