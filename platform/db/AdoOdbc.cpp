// The server engine: any ODBC driver through unixODBC (the SQL Server driver
// in the field). Text crosses as UTF-16 so that the driver's client
// character set does not matter.
#include "AdoEngine.h"
#include "SysUtils.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace qzAdo {

namespace {

// Text that is not valid UTF-8 is first passed through GbkToUtf8, then turned into UTF-16.
// Statements and parameter texts therefore reach the wide ODBC functions in one form, whatever
// bytes the caller held.
std::u16string ToWide(const std::string& s) { return Utf8ToUtf16(IsValidUtf8(s) ? s : GbkToUtf8(s)); }

// Joins up to 20 diagnostic records of handle h into one message, one record per CRLF-separated
// line. A fixed text is returned when no record yields any, so an EADOError never carries an empty
// message.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE h)
{
    std::string out;
    // Records are numbered from 1. The loop stops at the first number the driver has no record
    // for, because SQL_NO_DATA fails SQL_SUCCEEDED.
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLCHAR state[8] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[2048] = {0};
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecA(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        // When the message is cut off, len still gives its full length. Clamping to sizeof msg - 1
        // keeps the copy inside the buffer, whose last byte holds the terminator.
        std::string m(reinterpret_cast<char*>(msg), size_t(std::min<int>(len, int(sizeof msg) - 1)));
        // Drivers put their own names in brackets before the text.
        while (!m.empty() && m[0] == '[') {
            // Example: "[A][B]text" loses "[A]" on the first pass and "[B]" on the second, leaving
            // "text". An opening bracket with no closing one ends the stripping and the text stays
            // as it is.
            size_t close = m.find(']');
            if (close == std::string::npos) break;
            m.erase(0, close + 1);
        }
        if (!IsValidUtf8(m)) m = GbkToUtf8(m);
        m = Trim(m);
        // Drivers repeat a message on several records; it is shown once.
        if (m.empty() || out == m || out.find(m + "\r\n") == 0 || EndsStr("\r\n" + m, out) ||
            out.find("\r\n" + m + "\r\n") != std::string::npos)
            continue;
        // Lines are joined with CRLF, which is the separator the duplicate test above looks for at
        // the start, the end and the middle of out.
        if (!out.empty()) out += "\r\n";
        out += m;
    }
    return out.empty() ? std::string("ODBC 驱动程序报告了错误,但没有给出消息。") : out;
}

// Whether the diagnostics report a duplicate key: SQL Server's errors 2627
// (primary key or unique constraint) and 2601 (unique index), of the
// integrity-violation class 23000, or the standard state of a unique
// violation, 23505, of other servers.
bool DuplicateKeyReported(SQLSMALLINT type, SQLHANDLE h)
{
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLCHAR state[8] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        // The message text is not used here, so msg holds only 8 bytes. A longer text is cut off
        // and the call returns SQL_SUCCESS_WITH_INFO, which SQL_SUCCEEDED accepts, so state and
        // native are still read.
        SQLCHAR msg[8];
        SQLRETURN rc = SQLGetDiagRecA(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        const char* st = reinterpret_cast<char*>(state);
        // Example: state "23000" with native 2627 gives true, "23505" with any native gives true,
        // and "23000" with native 547 gives false.
        if (std::strcmp(st, "23505") == 0 || (std::strncmp(st, "23", 2) == 0 && (native == 2627 || native == 2601)))
            return true;
    }
    return false;
}

// Throws for every outcome except SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and SQL_NO_DATA. The error
// carries the joined diagnostics and whether a duplicate key was reported.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw EADOError(Diagnostics(type, h), DuplicateKeyReported(type, h));
}

// The ODBC fraction is in nanoseconds and is cut to milliseconds: 123456789 becomes 123 ms. A
// stamp that TryEncodeDateTime rejects, such as month 13, gives 0 instead of an exception.
TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts)
{
    TDateTime d;
    if (!TryEncodeDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                           int(ts.fraction / 1000000), d))
        return 0;
    return d;
}

// Milliseconds become nanoseconds, so 250 ms gives a fraction of 250000000. This matches the 3
// fractional digits that BindParams declares for timestamps.
SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime d)
{
    uint16_t y, mo, da, h, mi, s, ms;
    DecodeDateTime(d, y, mo, da, h, mi, s, ms);
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(y);
    ts.month = mo;
    ts.day = da;
    ts.hour = h;
    ts.minute = mi;
    ts.second = s;
    ts.fraction = SQLUINTEGER(ms) * 1000000u;
    return ts;
}

// Statement handle tied to a scope. Each engine call allocates one on the connection, and it is
// freed on return or on an exception, which also discards any results left unread.
class THStmt {
public:
    THStmt(SQLHDBC dbc)
    {
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &H), SQL_HANDLE_DBC, dbc);
    }
    ~THStmt()
    {
        if (H) SQLFreeHandle(SQL_HANDLE_STMT, H);
    }
    SQLHSTMT H = SQL_NULL_HSTMT;
};

// Parameter buffers stay alive until the statement has run.
struct TParamBuffers {
    std::vector<std::u16string> Texts;
    std::vector<std::string> Bytes;
    std::vector<int64_t> Ints;
    std::vector<double> Doubles;
    std::vector<SQL_TIMESTAMP_STRUCT> Stamps;
    // One length or indicator per parameter, indexed by position and handed out by address.
    std::vector<SQLLEN> Lens;
};

// Binds params[i] to marker i + 1. The C and SQL types come from the bind's field type for binary
// data and otherwise from the variant's own type. Everything in buf must outlive SQLExecute.
void BindParams(SQLHSTMT st, const std::vector<TBind>& params, TParamBuffers& buf)
{
    size_t n = params.size();
    // Reserving the parameter count means push_back never reallocates while binding. Reallocation
    // would move the values whose addresses SQLBindParameter has already kept.
    buf.Texts.reserve(n);
    buf.Bytes.reserve(n);
    buf.Ints.reserve(n);
    buf.Doubles.reserve(n);
    buf.Stamps.reserve(n);
    // assign rather than reserve, because each indicator is taken by address at index i before its
    // value is known.
    buf.Lens.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const TBind& b = params[i];
        const Variant& v = b.Value;
        SQLUSMALLINT no = SQLUSMALLINT(i + 1);
        SQLLEN* ind = &buf.Lens[i];
        SQLRETURN rc;
        // Whether a value goes as bytes is decided by the field type alone, for null values too.
        bool blob = b.Type == ftBlob || b.Type == ftGraphic || b.Type == ftBytes ||
                    b.Type == ftVarBytes || b.Type == ftTypedBinary;
        // Null and Empty are sent as SQL NULL with no buffer. A binary null is declared VARBINARY
        // and every other null VARCHAR, each with column size 1.
        if (v.IsNull() || v.IsEmpty()) {
            *ind = SQL_NULL_DATA;
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, blob ? SQL_C_BINARY : SQL_C_CHAR,
                                  blob ? SQL_VARBINARY : SQL_VARCHAR, 1, 0, nullptr, 0, ind);
        } else if (blob) {
            // Blob bytes are taken from AsString as they stand, with no character conversion. An
            // empty blob still declares size 1, while its indicator stays 0.
            buf.Bytes.push_back(v.AsString());
            std::string& s = buf.Bytes.back();
            *ind = SQLLEN(s.size());
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                  std::max<SQLULEN>(s.size(), 1), 0, s.data(), SQLLEN(s.size()), ind);
        } else {
            // Masking drops the modifier bits, so only the base variant type picks the case.
            switch (v.VType() & varTypeMask) {
            // Booleans go as the integer 1 or 0 declared SQL_INTEGER. Fixed-size C types need no
            // length, hence the null indicator pointer.
            case varBoolean:
                buf.Ints.push_back(v.RawBool() ? 1 : 0);
                rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0,
                                      &buf.Ints.back(), 0, nullptr);
                break;
            case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
                buf.Ints.push_back(v.AsInt64());
                rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0,
                                      &buf.Ints.back(), 0, nullptr);
                break;
            // A LongWord can pass the 32-bit signed range (4000000000, say), so it is declared
            // BIGINT together with Int64. The smaller integer types are declared INTEGER.
            case varLongWord: case varInt64:
                buf.Ints.push_back(v.AsInt64());
                rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                      &buf.Ints.back(), 0, nullptr);
                break;
            // Currency is converted to double and sent as a float.
            case varSingle: case varDouble: case varCurrency:
                buf.Doubles.push_back(v.AsDouble());
                rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                      &buf.Doubles.back(), 0, nullptr);
                break;
            case varDate:
                buf.Stamps.push_back(ToTimestamp(v.AsDate()));
                // Column size 23 is the length of "yyyy-mm-dd hh:mm:ss.fff", and 3 is its count of
                // fractional digits.
                rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                      23, 3, &buf.Stamps.back(), 0, nullptr);
                break;
            // Strings and every remaining variant type go as UTF-16 text, with the indicator in
            // bytes. More than 4000 units, or ftMemo, selects SQL_WLONGVARCHAR: a 5000-unit text
            // goes long, and a 100-unit ftString goes as SQL_WVARCHAR.
            default: {
                buf.Texts.push_back(ToWide(v.AsString()));
                std::u16string& w = buf.Texts.back();
                *ind = SQLLEN(w.size() * sizeof(char16_t));
                SQLSMALLINT sqlType = w.size() > 4000 || b.Type == ftMemo ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_WCHAR, sqlType,
                                      std::max<SQLULEN>(w.size(), 1), 0, w.data(), *ind, ind);
                break;
            }
            }
        }
        // Each bind is checked at once. On a throw, the binds already made stay on the statement,
        // which THStmt frees.
        Check(rc, SQL_HANDLE_STMT, st);
    }
}

// Maps a described SQL type to a field type. DECIMAL or NUMERIC with scale 0 and precision 1 to 9
// fits an int: decimal(9,0) gives ftInteger, while decimal(10,0) or (9,2) gives ftFloat. Character
// columns of size 0 or above 8000 (4000 for wide ones) become ftMemo. Unlisted types fall back to
// ftString.
TFieldType TypeOfSql(SQLSMALLINT t, SQLULEN size, SQLSMALLINT digits)
{
    switch (t) {
    case SQL_BIT: return ftBoolean;
    case SQL_TINYINT: case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return ftFloat;
    case SQL_DECIMAL: case SQL_NUMERIC:
        return digits == 0 && size > 0 && size <= 9 ? ftInteger : ftFloat;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATETIME: return ftDateTime;
    case SQL_TYPE_TIME: return ftTime;
    case SQL_CHAR: case SQL_VARCHAR:
        return size == 0 || size > 8000 ? ftMemo : ftString;
    case SQL_WCHAR: case SQL_WVARCHAR:
        return size == 0 || size > 4000 ? ftMemo : ftWideString;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return ftBlob;
    case SQL_GUID: return ftGuid;
    default: return ftString;
    }
}

// Gathers the column in pieces of 2048 UTF-16 units. A cut-off piece holds 2047 units plus a
// terminator, and ind gives the bytes left. Example for 5000 units: ind 10000 gives 2047, then
// 5906 gives 2047, then 1812 gives 906, for 5000 in all.
Variant ReadText(SQLHSTMT st, SQLUSMALLINT col)
{
    std::u16string all;
    char16_t chunk[2048];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(st, col, SQL_C_WCHAR, chunk, sizeof chunk, &ind);
        // SQL_NO_DATA means the column has been read to its end, so what was gathered is returned.
        if (rc == SQL_NO_DATA) break;
        Check(rc, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Null();
        size_t got;
        if (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof chunk)) got = sizeof chunk / sizeof(char16_t) - 1;
        else got = size_t(ind) / sizeof(char16_t);
        all.append(chunk, got);
        // SQL_SUCCESS_WITH_INFO marks a cut-off piece; only SQL_SUCCESS ends the value.
        if (rc == SQL_SUCCESS) break;
    }
    return Variant(Utf16ToUtf8(all));
}

// Binary data has no terminator, so each cut-off piece yields the full 8192 bytes. 20000 bytes
// arrive as 8192, 8192 and 3616.
Variant ReadBytes(SQLHSTMT st, SQLUSMALLINT col)
{
    std::string all;
    char chunk[8192];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(st, col, SQL_C_BINARY, chunk, sizeof chunk, &ind);
        if (rc == SQL_NO_DATA) break;
        Check(rc, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Null();
        size_t got = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof chunk)) ? sizeof chunk : size_t(ind);
        all.append(chunk, got);
        if (rc == SQL_SUCCESS) break;
    }
    return Variant(std::move(all));
}

// Holds one environment handle and one connection handle, both null while closed. Every operation
// allocates its own statement on the connection.
class TOdbcEngine : public TEngine {
public:
    explicit TOdbcEngine(std::string connStr) : FConnStr(std::move(connStr)) {}
    ~TOdbcEngine() override { Close(); }

    void Open(int connectTimeout, int commandTimeout) override
    {
        // Closing first frees the handles of any earlier connection. The new handles reach the
        // members only after the connect succeeds; on failure they are freed and the engine stays
        // closed.
        Close();
        SQLHENV env = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            throw EADOError("不能启动 ODBC 驱动程序管理器。");
        // The ODBC version must be set on the environment before a connection is allocated from
        // it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        if (!SQL_SUCCEEDED(rc)) {
            std::string m = Diagnostics(SQL_HANDLE_ENV, env);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            throw EADOError(m);
        }
        // A time-out of 0 or less keeps the driver's own login time-out.
        if (connectTimeout > 0)
            SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(connectTimeout)), 0);
        // The string is copied because SQLDriverConnectA takes a non-const buffer. With
        // SQL_DRIVER_NOPROMPT no dialog appears, so a string that lacks needed details fails.
        std::string cs = FConnStr;
        SQLCHAR outStr[1024];
        SQLSMALLINT outLen = 0;
        rc = SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQLSMALLINT(cs.size()),
                               outStr, sizeof outStr, &outLen, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            std::string m = Diagnostics(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            throw EADOError(m);
        }
        FEnv = env;
        FDbc = dbc;
        FCommandTimeout = commandTimeout;
    }

    void Close() override
    {
        // Handles are reset to null, so calling Close again, or on an engine never opened, does
        // nothing.
        if (FDbc) {
            SQLDisconnect(FDbc);
            SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
            FDbc = SQL_NULL_HDBC;
        }
        if (FEnv) {
            SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
            FEnv = SQL_NULL_HENV;
        }
    }

    bool Connected() const override { return FDbc != SQL_NULL_HDBC; }

    // Returns the affected-row count of the first result. A count of -1, meaning unknown (as for
    // DDL), and 0 both return 0, while an UPDATE of 3 rows returns 3.
    int Execute(const std::string& sql, const std::vector<TBind>& params, int timeout) override
    {
        CheckOpen();
        THStmt st(FDbc);
        Run(st.H, sql, params, timeout);
        SQLLEN count = 0;
        SQLRowCount(st.H, &count);
        // Servers send progress of long statements (backup, restore) as
        // further results; the statement has finished only when all are read.
        for (;;) {
            // An error in a later statement of a batch surfaces here through Check.
            SQLRETURN rc = SQLMoreResults(st.H);
            if (rc == SQL_NO_DATA) break;
            Check(rc, SQL_HANDLE_STMT, st.H);
        }
        return count > 0 ? int(count) : 0;
    }

    // With describeOnly, the statement is prepared but not run, and only Columns is filled.
    // Otherwise every row is gathered into Rows; OnColumns and OnRow are not called.
    void Query(const std::string& sql, const std::vector<TBind>& params, int timeout, TResult& out,
               bool describeOnly) override
    {
        CheckOpen();
        THStmt st(FDbc);
        if (describeOnly) {
            std::u16string w = ToWide(sql);
            Check(SQLPrepareW(st.H, reinterpret_cast<SQLWCHAR*>(w.data()), SQLINTEGER(w.size())),
                  SQL_HANDLE_STMT, st.H);
            Describe(st.H, out);
            out.Rows.clear();
            return;
        }
        Run(st.H, sql, params, timeout);
        // Skip results without columns (row counts of earlier statements).
        SQLSMALLINT nc = 0;
        Check(SQLNumResultCols(st.H, &nc), SQL_HANDLE_STMT, st.H);
        // If no result has columns, SQL_NO_DATA ends the loop, Describe finds none, and Columns
        // and Rows come back empty.
        while (nc == 0) {
            SQLRETURN rc = SQLMoreResults(st.H);
            if (rc == SQL_NO_DATA) break;
            Check(rc, SQL_HANDLE_STMT, st.H);
            Check(SQLNumResultCols(st.H, &nc), SQL_HANDLE_STMT, st.H);
        }
        Describe(st.H, out);
        out.Rows.clear();
        if (out.Columns.empty()) return;
        size_t n = out.Columns.size();
        for (;;) {
            SQLRETURN rc = SQLFetch(st.H);
            if (rc == SQL_NO_DATA) break;
            Check(rc, SQL_HANDLE_STMT, st.H);
            std::vector<Variant> row(n);
            // Values are read in column order 1 to n, the order in which ODBC drivers commonly
            // allow unbound columns to be read with SQLGetData.
            for (size_t c = 0; c < n; ++c) row[c] = ReadValue(st.H, SQLUSMALLINT(c + 1), out.Columns[c].Type);
            out.Rows.push_back(std::move(row));
        }
    }

    // Only level 1 is accepted. Turning autocommit off makes the next statement open the
    // transaction implicitly.
    void BeginTrans(int level) override
    {
        CheckOpen();
        if (level > 1) throw EADOError("此连接不支持嵌套事务。");
        Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, FDbc);
    }
    // The level is not used; commit and rollback both go through EndTrans.
    void CommitTrans(int level) override { EndTrans(SQL_COMMIT); }
    void RollbackTrans(int level) override { EndTrans(SQL_ROLLBACK); }

    // Null catalog, schema and table arguments match all of them. Column 3 of the SQLTables result
    // is the table name. Names are appended to what the vector already holds.
    void GetTableNames(std::vector<std::string>& names, bool systemTables) override
    {
        CheckOpen();
        THStmt st(FDbc);
        std::string types = systemTables ? "TABLE,VIEW,SYSTEM TABLE" : "TABLE,VIEW";
        Check(SQLTablesA(st.H, nullptr, 0, nullptr, 0, nullptr, 0,
                         reinterpret_cast<SQLCHAR*>(types.data()), SQLSMALLINT(types.size())),
              SQL_HANDLE_STMT, st.H);
        for (;;) {
            SQLRETURN rc = SQLFetch(st.H);
            if (rc == SQL_NO_DATA) break;
            Check(rc, SQL_HANDLE_STMT, st.H);
            Variant v = ReadText(st.H, 3);
            if (!v.IsNull()) names.push_back(v.AsString());
        }
    }

    // Returns the current catalog, or an empty string instead of throwing when the driver fails.
    // One byte is held back for the terminator, and len is clamped to 0 through 511.
    std::string DefaultDatabase() override
    {
        CheckOpen();
        SQLCHAR buf[512] = {0};
        SQLINTEGER len = 0;
        SQLRETURN rc = SQLGetConnectAttrA(FDbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf - 1, &len);
        if (!SQL_SUCCEEDED(rc)) return std::string();
        return std::string(reinterpret_cast<char*>(buf), size_t(std::max<SQLINTEGER>(0, std::min<SQLINTEGER>(len, 511))));
    }

    // Copied because the API takes a non-const pointer; a driver error throws.
    void SetDefaultDatabase(const std::string& name) override
    {
        CheckOpen();
        std::string n = name;
        Check(SQLSetConnectAttrA(FDbc, SQL_ATTR_CURRENT_CATALOG, reinterpret_cast<SQLCHAR*>(n.data()),
                                 SQLINTEGER(n.size())),
              SQL_HANDLE_DBC, FDbc);
    }

private:
    // Called first by the operations that need a live connection.
    void CheckOpen()
    {
        if (!FDbc) throw EADOError("对象关闭时,不允许操作。");
    }

    // The diagnostics are taken before autocommit is restored, because that later call on FDbc
    // would replace the records. Autocommit is switched back on even when the commit or rollback
    // fails.
    void EndTrans(SQLSMALLINT how)
    {
        CheckOpen();
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, how);
        std::string err = SQL_SUCCEEDED(rc) ? std::string() : Diagnostics(SQL_HANDLE_DBC, FDbc);
        SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        if (!err.empty()) throw EADOError(err);
    }

    // Prepares, compares the marker count with the binds, binds and runs. Example: "a = ? and b =
    // ?" with three binds throws. The check is skipped when the driver cannot count markers, and a
    // time-out of 0 or less keeps the driver default.
    void Run(SQLHSTMT st, const std::string& sql, const std::vector<TBind>& params, int timeout)
    {
        if (timeout > 0)
            SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(timeout)), 0);
        std::u16string w = ToWide(sql);
        Check(SQLPrepareW(st, reinterpret_cast<SQLWCHAR*>(w.data()), SQLINTEGER(w.size())), SQL_HANDLE_STMT, st);
        SQLSMALLINT expected = 0;
        if (SQL_SUCCEEDED(SQLNumParams(st, &expected)) && expected != SQLSMALLINT(params.size()))
            throw EADOError("语句有 " + std::to_string(expected) + " 个参数,但给出了 " + std::to_string(params.size()) +
                            " 个值。");
        TParamBuffers buf;
        BindParams(st, params, buf);
        SQLRETURN rc = SQLExecute(st);
        // SQL_NO_DATA, such as an UPDATE that matched no rows, is not an error.
        if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st);
    }

    // Replaces Columns with one entry per result column. A column without a name becomes "Expr"
    // followed by 999 plus its position: Expr1000, Expr1001 and so on. Size is kept only for
    // string columns, and Required holds only for SQL_NO_NULLS.
    void Describe(SQLHSTMT st, TResult& out)
    {
        SQLSMALLINT nc = 0;
        Check(SQLNumResultCols(st, &nc), SQL_HANDLE_STMT, st);
        out.Columns.assign(size_t(nc), TColumn());
        for (SQLSMALLINT c = 1; c <= nc; ++c) {
            SQLWCHAR name[256] = {0};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            Check(SQLDescribeColW(st, SQLUSMALLINT(c), name, 255, &nameLen, &type, &size, &digits, &nullable),
                  SQL_HANDLE_STMT, st);
            TColumn& col = out.Columns[size_t(c - 1)];
            // nameLen may exceed 255 when the name was cut off, so the copy is clamped.
            col.Name = Utf16ToUtf8(std::u16string(reinterpret_cast<char16_t*>(name), size_t(std::min<int>(nameLen, 255))));
            if (col.Name.empty()) col.Name = "Expr" + std::to_string(999 + c);
            col.Type = TypeOfSql(type, size, digits);
            if (col.Type == ftString || col.Type == ftWideString) col.Size = int(size);
            col.Required = nullable == SQL_NO_NULLS;
        }
    }

    // Integer kinds are fetched as 64-bit values, and all but ftLargeint are narrowed to int.
    // ftTime keeps only the time part through TimeOf. ftWideString marks the UTF-8 text as wide.
    // ftString, ftMemo, ftGuid and other types are read as text.
    Variant ReadValue(SQLHSTMT st, SQLUSMALLINT col, TFieldType t)
    {
        SQLLEN ind = 0;
        switch (t) {
        case ftBoolean: case ftSmallint: case ftInteger: case ftLargeint: {
            int64_t n = 0;
            Check(SQLGetData(st, col, SQL_C_SBIGINT, &n, sizeof n, &ind), SQL_HANDLE_STMT, st);
            if (ind == SQL_NULL_DATA) return Null();
            if (t == ftBoolean) return Variant(n != 0);
            if (t == ftLargeint) return Variant::FromInt64(n);
            return Variant(int(n));
        }
        case ftFloat: {
            double d = 0;
            Check(SQLGetData(st, col, SQL_C_DOUBLE, &d, sizeof d, &ind), SQL_HANDLE_STMT, st);
            if (ind == SQL_NULL_DATA) return Null();
            return Variant(d);
        }
        case ftDateTime: case ftTime: {
            SQL_TIMESTAMP_STRUCT ts{};
            Check(SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT, st);
            if (ind == SQL_NULL_DATA) return Null();
            TDateTime d = FromTimestamp(ts);
            return Variant::FromDate(t == ftTime ? TimeOf(d) : d);
        }
        case ftBlob:
            return ReadBytes(st, col);
        case ftWideString: {
            Variant v = ReadText(st, col);
            return v.IsNull() ? v : Variant::FromWide(v.RawString());
        }
        default:
            return ReadText(st, col);
        }
    }

    std::string FConnStr;
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    int FCommandTimeout = 30;
};

}

// Returns a closed engine; Open makes the connection.
std::unique_ptr<TEngine> CreateOdbcEngine(const std::string& odbcConnStr)
{
    return std::make_unique<TOdbcEngine>(odbcConnStr);
}

}
