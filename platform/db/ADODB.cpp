// Connections, commands, parameters, and the ADO-style data sets.
#include "AdoEngine.h"
#include "DBStoreImpl.h"
#include "SysUtils.h"
#include "StringLists.h"
#include "Streams.h"
#include "Registry.h"

#include <algorithm>
#include <cstdlib>

QZ_CLASS_IMPL(TParameter, TCollectionItem)
QZ_CLASS_IMPL(TParameters, TOwnedCollection)
QZ_CLASS_IMPL(TADOConnection, TComponent)
QZ_CLASS_IMPL(TADOCommand, TComponent)
QZ_CLASS_IMPL(TCustomADODataSet, TDataSet)
QZ_CLASS_IMPL(TADODataSet, TCustomADODataSet)
QZ_CLASS_IMPL(TADOQuery, TCustomADODataSet)
QZ_CLASS_IMPL(TADOTable, TCustomADODataSet)

namespace qzAdo {

// ---- connection strings -----------------------------------------------------------------

namespace {

struct TKeyValue {
    std::string Key, Value;
};

// Splits an OLE DB style connection string into key/value pairs. Each pair ends at ';', and the
// first '=' separates key from value; both are trimmed. A part without '=' becomes a key with an
// empty value. A value that starts with a quote runs to its closing quote, so "Extended
// Properties=\"Excel 8.0;HDR=Yes\"" yields one pair whose value keeps the inner ';'. Parts whose
// key and value are both empty, as in ";;", are dropped.
std::vector<TKeyValue> SplitConnStr(const std::string& s)
{
    std::vector<TKeyValue> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        size_t start = i;
        std::string key, value;
        bool inValue = false;
        std::string cur;
        while (i < n) {
            char c = s[i];
            // A quote opens a quoted value only when nothing but blanks has been read since the
            // '='. A quote later in a value is kept as an ordinary character.
            if (inValue && (c == '"' || c == '\'') && Trim(cur).empty()) {
                // A quoted value runs to its closing quote (doubled quotes inside).
                char q = c;
                ++i;
                std::string v;
                while (i < n) {
                    if (s[i] == q) {
                        // A doubled quote stands for one quote character: 'it''s' reads as it's.
                        if (i + 1 < n && s[i + 1] == q) {
                            v += q;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    v += s[i++];
                }
                cur = v;
                while (i < n && s[i] != ';') ++i;
                value = cur;
                cur.clear();
                inValue = false;
                // The trailing NUL tells the code after the loop that the value was already taken
                // from the quotes and must not be replaced by the trimmed rest.
                key += '\0';   // mark: value taken
                break;
            }
            if (c == ';') break;
            if (c == '=' && !inValue) {
                key = cur;
                cur.clear();
                inValue = true;
                ++i;
                continue;
            }
            cur += c;
            ++i;
        }
        if (!key.empty() && key.back() == '\0') {
            key.pop_back();
        } else if (inValue) {
            value = Trim(cur);
        } else {
            // A part without '=' is kept as a key with no value.
            key = cur;   // a bare word such as "Excel 8.0"
        }
        if (i < n && s[i] == ';') ++i;
        key = Trim(key);
        if (!key.empty() || !value.empty()) out.push_back({key, value});
        // Makes each pass of the outer loop consume at least one byte, so the loop always ends.
        if (i == start) ++i;
    }
    return out;
}

// Wraps an ODBC value in braces when it holds ';', '{', '}' or '=' or has surrounding blanks,
// doubling each '}' inside. For example, "a;b" becomes "{a;b}" and "x}y" becomes "{x}}y}". Any
// other value is returned unchanged.
std::string OdbcQuote(const std::string& v)
{
    if (v.find_first_of(";{}=") == std::string::npos && Trim(v) == v) return v;
    return "{" + StringReplace(v, "}", "}}", {rfReplaceAll}) + "}";
}

// True when a bare word (a part with no value) contains the word, ignoring case, or when the
// Extended Properties value does. For example, "Extended Properties=\"Excel 8.0\"" matches
// "Excel".
bool HasBareWord(const std::string& connStr, const std::string& word)
{
    for (const TKeyValue& kv : SplitConnStr(connStr))
        if (kv.Value.empty() && ContainsText(kv.Key, word)) return true;
    return ContainsText(ConnStrValue(connStr, "Extended Properties"), word);
}

}

// Returns the value of the first pair whose key equals key, ignoring case. A missing key and an
// empty value both give an empty string.
std::string ConnStrValue(const std::string& connStr, const std::string& key)
{
    for (const TKeyValue& kv : SplitConnStr(connStr))
        if (SameText(kv.Key, key)) return kv.Value;
    return std::string();
}

// The Jet and ACE provider names are matched by prefix, ignoring case, so any version suffix after
// the name is accepted.
bool IsJetProvider(const std::string& connStr)
{
    std::string p = ConnStrValue(connStr, "Provider");
    return StartsText("Microsoft.Jet.OLEDB", p) || StartsText("Microsoft.ACE.OLEDB", p);
}

// Builds an ODBC connection string from an OLE DB one. For MSDASQL, the Extended Properties pass
// through as they are, or else every named pair except Provider does. Otherwise the server,
// database, credentials and workstation are mapped to ODBC keys for the driver named by
// QZ_ODBC_DRIVER (FreeTDS when unset), and the charset is fixed to UTF-8.
std::string OdbcConnectionString(const std::string& oleDb)
{
    std::string provider = ConnStrValue(oleDb, "Provider");
    if (StartsText("MSDASQL", provider)) {
        std::string ext = ConnStrValue(oleDb, "Extended Properties");
        if (!ext.empty()) return ext;
        std::string out;
        for (const TKeyValue& kv : SplitConnStr(oleDb)) {
            // Bare words have no ODBC form and are left out.
            if (SameText(kv.Key, "Provider") || kv.Key.empty()) continue;
            out += kv.Key + "=" + OdbcQuote(kv.Value) + ";";
        }
        return out;
    }
    // Data Source wins over Server when both are given.
    std::string server = ConnStrValue(oleDb, "Data Source");
    if (server.empty()) server = ConnStrValue(oleDb, "Server");
    std::string host = server, port;
    // "host,1433" names the port directly: the host is "host" and the port "1433", with blanks
    // around either part trimmed.
    size_t comma = server.find(',');
    if (comma != std::string::npos) {
        host = Trim(server.substr(0, comma));
        port = Trim(server.substr(comma + 1));
    } else if (!server.empty()) {
        // The client alias names the host and port the server is reached at.
        try {
            TRegistry reg;
            reg.SetRootKey(HKEY_LOCAL_MACHINE);
            if (reg.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\MSSQLServer\\Client\\ConnectTo") &&
                reg.ValueExists(server)) {
                std::string alias = reg.ReadString(server);
                std::vector<std::string> parts;
                size_t start = 0;
                // Splits the alias value at commas. The second field is the host and the third the
                // port, so "lib,host,1433" gives host "host" and port "1433". A value with a
                // single field keeps the server name as the host.
                while (start <= alias.size()) {
                    size_t p = alias.find(',', start);
                    if (p == std::string::npos) p = alias.size();
                    parts.push_back(Trim(alias.substr(start, p - start)));
                    start = p + 1;
                }
                if (parts.size() >= 2 && !parts[1].empty()) host = parts[1];
                if (parts.size() >= 3) port = parts[2];
            }
        } catch (const Exception&) {
            // An unreadable alias store leaves the name as it is.
        }
    }
    std::string driver = GetEnvironmentVariable("QZ_ODBC_DRIVER");
    if (driver.empty()) driver = "FreeTDS";
    std::string out = "DRIVER={" + driver + "};SERVER=" + OdbcQuote(host) + ";";
    if (!port.empty()) out += "PORT=" + OdbcQuote(port) + ";";
    std::string db = ConnStrValue(oleDb, "Initial Catalog");
    if (db.empty()) db = ConnStrValue(oleDb, "Database");
    if (!db.empty()) out += "DATABASE=" + OdbcQuote(db) + ";";
    std::string uid = ConnStrValue(oleDb, "User ID");
    if (!uid.empty()) out += "UID=" + OdbcQuote(uid) + ";";
    std::string pwd = ConnStrValue(oleDb, "Password");
    // PWD is written, possibly empty, whenever a user or a password is given, so a user with no
    // password still sends an explicit empty password.
    if (!uid.empty() || !pwd.empty()) out += "PWD=" + OdbcQuote(pwd) + ";";
    std::string ws = ConnStrValue(oleDb, "Workstation ID");
    if (!ws.empty()) out += "WSID=" + OdbcQuote(ws) + ";";
    out += "ClientCharset=UTF-8;";
    return out;
}

// ---- the file provider's statement forms -------------------------------------------------------

namespace {

// A letter, digit, '_' or a byte of a multi-byte character: part of a name in a statement.
bool IsSqlNameChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Copies a quoted literal, a [bracketed name] or a "--" or "/* */" comment starting at sql[i] to out
// unchanged and moves i past it, so that the statement scanners never rewrite their insides.
// Returns false, leaving i alone, when sql[i] starts none of them.
bool CopyQuotedOrComment(const std::string& sql, size_t& i, std::string& out)
{
    size_t n = sql.size();
    char c = sql[i];
    if (c == '\'' || c == '"' || c == '[') {
        char close = c == '[' ? ']' : c;
        size_t j = i + 1;
        while (j < n) {
            if (sql[j] == close) {
                // Inside a quoted literal or a "quoted name", a doubled quote is an escape. Inside
                // brackets, ']' always closes.
                if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // An unterminated literal is copied to the end of the text, and i moves past the end,
        // which ends each caller's scan loop.
        out.append(sql, i, std::min(j + 1, n) - i);
        i = j + 1;
        return true;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        size_t j = sql.find('\n', i);
        if (j == std::string::npos) j = n;
        // The newline that ends a "--" comment is not consumed here. The caller copies it as an
        // ordinary character.
        out.append(sql, i, j - i);
        i = j;
        return true;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        // An unclosed comment runs to the end, as the engines read it.
        size_t j = sql.find("*/", i + 2);
        j = j == std::string::npos ? n : j + 2;
        out.append(sql, i, j - i);
        i = j;
        return true;
    }
    return false;
}

}

// Rewrites a Jet-dialect statement for the file engine. #date# literals become quoted ISO texts,
// now and GetDate become qz_now(), date() becomes qz_date(), and a top-level "top N" after select
// moves to a trailing "limit N". Literals, bracketed names and comments are copied untouched. For
// example, "select top 5 * from t;" becomes "select * from t limit 5;".
std::string TranslateJetSql(const std::string& sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    size_t i = 0, n = sql.size();
    std::string topCount;      // "top N" taken from the start, appended as "limit N"
    bool sawSelect = false;
    int depth = 0;
    while (i < n) {
        char c = sql[i];
        if (CopyQuotedOrComment(sql, i, out)) continue;
        // Depth counts parentheses outside literals, so "top" and "select" inside a subquery are
        // not taken for the outer statement's.
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '#') {
            // #yyyy-mm-dd#, #yyyy-mm-dd hh:nn:ss# or #m/d/yyyy#: a date literal.
            size_t j = sql.find('#', i + 1);
            // The closing '#' must lie at most 25 bytes on, which leaves room for a date and time.
            // A farther '#' is not read as a literal.
            if (j != std::string::npos && j - i <= 25) {
                std::string inner = Trim(sql.substr(i + 1, j - i - 1));
                TDateTime d;
                bool ok = false;
                int mo, da, y;
                // "#1/2/2020#" reads as month 1, day 2, year 2020. Text containing a '-' goes to
                // the general date-time parser instead. A literal that neither parser accepts
                // falls through, and its '#' is copied as it is.
                if (sscanf(inner.c_str(), "%d/%d/%d", &mo, &da, &y) == 3 && inner.find('-') == std::string::npos)
                    ok = TryEncodeDate(y, mo, da, d);
                else
                    ok = qzDB::TryParseDateTimeText(inner, d);
                if (ok) {
                    out += "'" + DateTimeToIso(d) + "'";
                    i = j + 1;
                    continue;
                }
            }
        }
        // Only the start of a word is examined, so the tail of a longer name is never matched as a
        // keyword on its own.
        if (IsSqlNameChar(c) && (i == 0 || !IsSqlNameChar(sql[i - 1]))) {
            size_t j = i;
            while (j < n && IsSqlNameChar(sql[j])) ++j;
            std::string word = sql.substr(i, j - i);
            size_t k = j;
            while (k < n && isspace(static_cast<unsigned char>(sql[k]))) ++k;
            bool call = k < n && sql[k] == '(';
            // A word right after '.' is a column or member name, such as t.now, and keeps its
            // text.
            bool afterDot = i > 0 && sql[i - 1] == '.';
            if (!afterDot && (SameText(word, "now") || SameText(word, "GetDate"))) {
                out += "qz_now()";
                if (call) {
                    // Skips to the first ')' after the call, dropping any arguments that were
                    // given.
                    size_t close = sql.find(')', k);
                    i = close == std::string::npos ? n : close + 1;
                } else {
                    i = j;
                }
                continue;
            }
            // A date call with arguments, as in date(x), is copied unchanged. Only the empty call
            // is replaced.
            if (!afterDot && SameText(word, "date") && call) {
                size_t m = k + 1;
                while (m < n && isspace(static_cast<unsigned char>(sql[m]))) ++m;
                if (m < n && sql[m] == ')') {
                    out += "qz_date()";
                    i = m + 1;
                    continue;
                }
            }
            if (SameText(word, "select") && depth == 0) sawSelect = true;
            // Only the first top-level top that follows a select, and only with digits right after
            // it, is moved. A "top" without digits is copied as a word.
            if (SameText(word, "top") && sawSelect && depth == 0 && topCount.empty()) {
                size_t m = k;
                while (m < n && isdigit(static_cast<unsigned char>(sql[m]))) ++m;
                if (m > k) {
                    topCount = sql.substr(k, m - k);
                    // The blanks after N are skipped too, so "top 5 *" leaves "select *" rather
                    // than two spaces.
                    i = m;
                    while (i < n && isspace(static_cast<unsigned char>(sql[i]))) ++i;
                    continue;
                }
            }
            out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    if (!topCount.empty()) {
        // A trailing ';' stays last: the limit is placed before it.
        std::string trimmed = TrimRight(out);
        bool semi = !trimmed.empty() && trimmed.back() == ';';
        if (semi) trimmed.pop_back();
        out = trimmed + " limit " + topCount + (semi ? ";" : "");
    }
    return out;
}

namespace {

// The end of the name starting at sql[i] (a plain name, [bracketed], "quoted"
// or `quoted`), its text without quotes in name; i itself when none starts there.
size_t ScanSqlName(const std::string& sql, size_t i, std::string& name)
{
    const size_t n = sql.size();
    name.clear();
    if (i >= n) return i;
    const char c = sql[i];
    if (c == '[' || c == '"' || c == '`') {
        const char close = c == '[' ? ']' : c;
        for (size_t j = i + 1; j < n; ++j) {
            if (sql[j] != close) { name += sql[j]; continue; }
            if (close != ']' && j + 1 < n && sql[j + 1] == close) { name += close; ++j; continue; }
            return j + 1;
        }
        return i;   // unterminated: not a name
    }
    // A name may not begin with a digit, so "order by 1" has no column to collate.
    if (!IsSqlNameChar(c) || isdigit(static_cast<unsigned char>(c))) return i;
    size_t j = i;
    while (j < n && IsSqlNameChar(sql[j])) ++j;
    name.assign(sql, i, j - i);
    return j;
}

size_t SkipBlanks(const std::string& sql, size_t i)
{
    while (i < sql.size() && isspace(static_cast<unsigned char>(sql[i]))) ++i;
    return i;
}

// The plain word at sql[i] (letters only), for keywords.
std::string WordAt(const std::string& sql, size_t i)
{
    size_t j = i;
    while (j < sql.size() && isalpha(static_cast<unsigned char>(sql[j]))) ++j;
    // A run of letters followed by a digit, '_' or a high byte is part of a longer name, not a
    // keyword, and gives an empty word.
    if (j < sql.size() && IsSqlNameChar(sql[j])) return {};
    return sql.substr(i, j - i);
}

// A cheap pre-check: a statement that contains no "order" anywhere is returned unchanged without a
// full scan. Testing the lowercased byte first skips SameText at most positions.
bool ContainsOrder(const std::string& sql)
{
    for (size_t i = 0; i + 5 <= sql.size(); ++i)
        if ((sql[i] | 0x20) == 'o' && SameText(std::string_view(sql).substr(i, 5), "order")) return true;
    return false;
}

}

// Appends a collation to each ORDER BY term that is a plain column of text, as isText judges from
// the qualifier and column. Only the statement's last top-level ORDER BY is changed, and only
// terms made of a name with optional asc/desc and nulls first/last. Expressions such as
// lower(name) or name + 1 are left alone. With isText("", "name") true, "... order by name desc"
// becomes "... order by name collate X desc", where X is kTextCollation.
std::string CollateTextOrder(const std::string& sql, const TIsTextColumn& isText)
{
    if (!ContainsOrder(sql)) return sql;
    // Where the statement's own ORDER BY starts: after the last "order by"
    // outside brackets, quotes and comments.
    const size_t n = sql.size();
    size_t clause = std::string::npos;
    std::string skipped;
    int depth = 0;
    for (size_t i = 0; i < n;) {
        skipped.clear();
        if (CopyQuotedOrComment(sql, i, skipped)) continue;
        const char c = sql[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (IsSqlNameChar(c) && (i == 0 || !IsSqlNameChar(sql[i - 1]))) {
            size_t j = i;
            while (j < n && IsSqlNameChar(sql[j])) ++j;
            if (depth == 0 && SameText(std::string_view(sql).substr(i, j - i), "order")) {
                const size_t k = SkipBlanks(sql, j);
                // clause is overwritten by each later match, so the last top-level "order by"
                // wins. It points just past "by".
                if (SameText(WordAt(sql, k), "by")) clause = k + 2;
            }
            i = j;
            continue;
        }
        ++i;
    }
    if (clause == std::string::npos) return sql;

    // Each term: [qualifier.]column, then at most asc/desc and nulls
    // first/last. The places after the columns of text get the collation.
    std::vector<size_t> at;
    size_t i = clause;
    for (;;) {
        i = SkipBlanks(sql, i);
        std::string part, qualifier, column;
        size_t e = ScanSqlName(sql, i, part);
        bool plain = e > i;
        // For a.b.c the qualifier ends as b and the column as c. A '.' followed by no name makes
        // the term not plain.
        while (plain) {
            column = part;
            if (e < n && sql[e] == '.') {
                qualifier = column;
                const size_t f = ScanSqlName(sql, e + 1, part);
                if (f == e + 1) { plain = false; break; }
                e = f;
                continue;
            }
            break;
        }
        size_t k = SkipBlanks(sql, e);
        // The collation goes right after the name, before any asc or desc.
        const size_t nameEnd = e;
        if (plain) {
            std::string w = WordAt(sql, k);
            if (SameText(w, "asc") || SameText(w, "desc")) { k = SkipBlanks(sql, k + w.size()); w = WordAt(sql, k); }
            // "nulls" must be followed by first or last. Anything else makes the term an
            // expression.
            if (SameText(w, "nulls")) {
                k = SkipBlanks(sql, k + w.size());
                w = WordAt(sql, k);
                if (SameText(w, "first") || SameText(w, "last")) k = SkipBlanks(sql, k + w.size());
                else plain = false;
            }
            w = WordAt(sql, k);
            // The term counts as plain only if its modifiers reach the end of the term: the end of
            // the text, ',', ';', ')', or a limit or offset clause.
            const bool ends = k >= n || sql[k] == ',' || sql[k] == ';' || sql[k] == ')' ||
                              SameText(w, "limit") || SameText(w, "offset");
            plain = plain && ends;
        }
        if (plain && isText(qualifier, column)) at.push_back(nameEnd);
        // On to the next term at this depth, or the end of the clause.
        int d = 0;
        bool more = false;
        // Skips the rest of the term while tracking nesting, so a ',' inside parentheses does not
        // start a new term. A ')' at depth 0 closes a subquery's ORDER BY.
        while (k < n) {
            skipped.clear();
            if (CopyQuotedOrComment(sql, k, skipped)) continue;
            const char c = sql[k];
            if (c == '(') ++d;
            else if (c == ')') { if (d == 0) break; --d; }
            else if (d == 0 && c == ';') break;
            else if (d == 0 && c == ',') { more = true; ++k; break; }
            else if (d == 0 && IsSqlNameChar(c) && !IsSqlNameChar(sql[k - 1])) {
                const std::string w = WordAt(sql, k);
                if (SameText(w, "limit") || SameText(w, "offset")) break;
            }
            ++k;
        }
        if (!more) break;
        i = k;
    }
    if (at.empty()) return sql;
    std::string out = sql;
    const std::string collate = std::string(" collate ") + kTextCollation;
    // Insertions run from the last position to the first, so the positions still to come are not
    // shifted.
    for (size_t p = at.size(); p-- > 0;) out.insert(at[p], collate);
    return out;
}

}   // namespace qzAdo

using namespace qzAdo;

// ---- TParameter / TParameters --------------------------------------------------------

TParameter::TParameter(TCollection* collection) : TCollectionItem(collection) {}

void TParameter::SetName(const std::string& v)
{
    NameChanging();
    FName = v;
}

// Any rename marks the owning collection's name index stale, so FindParam rebuilds it on its next
// call.
void TParameter::NameChanging()
{
    if (auto* list = DynamicCast<TParameters>(Collection())) list->FByNameBuilt = false;
}

// Stores the value. Unless the parameter is a blob, memo or graphic, it also sets the type from
// the variant's kind, ignoring array and by-reference flags: an Int64 variant makes it ftLargeint,
// a string one ftString. Kinds not listed, such as empty or null, leave the type as it was.
void TParameter::SetValue(const Variant& v)
{
    FValue = v;
    if (FDataType == ftUnknown || (FDataType != ftBlob && FDataType != ftMemo && FDataType != ftGraphic)) {
        switch (v.VType() & varTypeMask) {
        case varBoolean: FDataType = ftBoolean; break;
        case varSmallint: case varShortInt: case varByte: FDataType = ftSmallint; break;
        case varInteger: case varWord: FDataType = ftInteger; break;
        case varLongWord: case varInt64: FDataType = ftLargeint; break;
        case varSingle: case varDouble: FDataType = ftFloat; break;
        case varCurrency: FDataType = ftCurrency; break;
        case varDate: FDataType = ftDateTime; break;
        case varOleStr: FDataType = ftWideString; break;
        case varString: FDataType = ftString; break;
        default: break;
        }
    }
}

// Reads the whole stream, from position 0, into a byte-string value. A null or empty stream gives
// an empty value. ftUnknown becomes ftBlob, and the size is the number of bytes read.
void TParameter::LoadFromStream(TStream* stream, TFieldType dataType)
{
    std::string bytes;
    if (stream) {
        int64_t size = stream->Size();
        stream->SetPosition(0);
        if (size > 0) {
            bytes.resize(size_t(size));
            stream->ReadBuffer(bytes.data(), int(size));
        }
    }
    FDataType = dataType == ftUnknown ? ftBlob : dataType;
    FValue = Variant(std::move(bytes));
    FSize = int(FValue.RawString().size());
}

void TParameter::LoadFromFile(const std::string& fileName, TFieldType dataType)
{
    TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&fs, dataType);
}

void TParameter::Assign(TPersistent* source)
{
    if (auto* p = DynamicCast<TParameter>(source)) {
        // Called before the name changes, so the collection's index is rebuilt.
        NameChanging();
        FName = p->FName;
        FDataType = p->FDataType;
        FDirection = p->FDirection;
        FSize = p->FSize;
        FPrecision = p->FPrecision;
        FNumericScale = p->FNumericScale;
        FValue = p->FValue;
        return;
    }
    TCollectionItem::Assign(source);
}

TParameters::TParameters(TPersistent* owner) : TOwnedCollection(owner, TParameter::StaticClass()) {}

TParameter* TParameters::CreateParameter(const std::string& name, TFieldType dataType,
                                         TParameterDirection direction, int size, const Variant& value)
{
    TParameter* p = AddParameter();
    p->SetName(name);
    p->SetDataType(dataType);
    p->SetDirection(direction);
    p->SetSize(size);
    // An empty value is not assigned, so the declared type stays as given instead of being derived
    // from the value.
    if (!value.IsEmpty()) p->SetValue(value);
    return p;
}

namespace {

// Alike for names alike in ASCII capitals (bit 5 set on every byte folds a
// letter's two cases together); or of the bytes in high tells a byte beyond ASCII.
uint64_t AsciiNoCaseHash(std::string_view s, unsigned char& high)
{
    uint64_t h = 1469598103934665603ull;
    unsigned char all = 0;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        all |= b;
        // OR-ing in 0x20 also joins pairs such as '@' and '`' that are not letter cases. Such
        // collisions are resolved by the SameText check when looking up.
        h = (h ^ (b | 0x20u)) * 1099511628211ull;
    }
    high = all & 0x80;
    return h;
}

}  // namespace

void TParameters::Notify(TCollectionItem* item, TCollectionNotification action)
{
    // Any add, delete or change of an item marks the name index stale.
    FByNameBuilt = false;
    TOwnedCollection::Notify(item, action);
}

// Builds an open-addressing table of at least 8 slots, sized to a power of two no less than twice
// the count, so it is at most half full and every probe meets an empty slot. Names that match
// ignoring case share one slot, marked Shared. A name with any byte beyond ASCII empties the
// table, and FindParam then scans the list.
void TParameters::BuildNameIndex() const
{
    FByName.clear();
    size_t size = 8;
    while (size < size_t(Count()) * 2) size *= 2;
    FByName.resize(size);
    for (int i = 0; i < Count(); ++i) {
        TParameter* p = Items(i);
        unsigned char high = 0;
        const uint64_t h = AsciiNoCaseHash(p->Name(), high);
        if (high) {
            FByName.clear();
            return;
        }
        // Linear probing from the hash's low bits. With 8 slots, a hash ending in binary 101
        // starts at slot 5 and then tries 6, 7 and 0 in turn.
        for (size_t k = size_t(h) & (size - 1);; k = (k + 1) & (size - 1)) {
            TNameSlot& slot = FByName[k];
            if (!slot.Param) {
                slot = TNameSlot{h, p, false};
                break;
            }
            if (slot.Hash == h && SameText(slot.Param->Name(), p->Name())) {
                slot.Shared = true;
                break;
            }
        }
    }
}

// Looks the name up in the index, rebuilding the index first when stale. An empty slot ends the
// search with no match. A Shared slot, a non-ASCII name or an empty index falls back to a scan in
// collection order, which returns the first parameter named alike.
TParameter* TParameters::FindParam(const std::string& name) const
{
    if (!FByNameBuilt) {
        BuildNameIndex();
        FByNameBuilt = true;
    }
    unsigned char high = 0;
    const uint64_t h = FByName.empty() ? 0 : AsciiNoCaseHash(name, high);
    if (!FByName.empty() && !high) {
        const size_t mask = FByName.size() - 1;
        for (size_t k = size_t(h) & mask;; k = (k + 1) & mask) {
            const TNameSlot& slot = FByName[k];
            if (!slot.Param) return nullptr;
            if (slot.Hash == h && SameText(slot.Param->Name(), name)) {
                if (!slot.Shared) return slot.Param;
                break;
            }
        }
    }
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name)) return Items(i);
    return nullptr;
}

TParameter* TParameters::ParamByName(const std::string& name) const
{
    TParameter* p = FindParam(name);
    // A missing name is reported through DatabaseErrorFmt, with the owning component.
    if (!p) DatabaseErrorFmt(DBConsts::SParameterNotFound, {name}, DynamicCast<TComponent>(GetOwner()));
    return p;
}

// One name gives that parameter's value. Several names, as split by SplitFieldNames, give a
// variant array of their values in the order named.
Variant TParameters::ParamValues(const std::string& names) const
{
    std::vector<std::string> list = SplitFieldNames(names);
    if (list.size() == 1) return ParamByName(list[0])->Value();
    std::vector<Variant> values;
    for (const std::string& n : list) values.push_back(ParamByName(n)->Value());
    return VarArrayOf(values);
}

void TParameters::SetParamValues(const std::string& names, const Variant& values)
{
    std::vector<std::string> list = SplitFieldNames(names);
    if (list.size() == 1) {
        ParamByName(list[0])->SetValue(values);
        return;
    }
    // With several names, the i-th name takes the element at the array's low bound plus i.
    for (size_t i = 0; i < list.size(); ++i)
        ParamByName(list[i])->SetValue(VarArrayGet(values, {VarArrayLowBound(values, 1) + int(i)}));
}

namespace {

// The ":name" markers of a statement, in order, and the statement with "?"
// in their place.
std::string ScanParams(const std::string& sql, std::vector<std::string>& names)
{
    std::string out;
    out.reserve(sql.size());
    size_t i = 0, n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (CopyQuotedOrComment(sql, i, out)) continue;
        if (c == ':') {
            // "::" is an escape for a single literal ':', so "a::b" comes out as "a:b" and starts
            // no marker.
            if (i + 1 < n && sql[i + 1] == ':') {
                out += ':';
                i += 2;
                continue;
            }
            unsigned char f = i + 1 < n ? static_cast<unsigned char>(sql[i + 1]) : 0;
            // A marker needs a letter, '_' or high byte after the ':', so ":1" or a lone ':' stays
            // literal. For example, "where id = :id and n = :Name" becomes "where id = ? and n =
            // ?" with names id and Name.
            if (f && (isalpha(f) || f == '_' || f >= 0x80)) {
                size_t j = i + 1;
                while (j < n && IsSqlNameChar(sql[j])) ++j;
                names.push_back(sql.substr(i + 1, j - i - 1));
                out += '?';
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}

// Returns the statement with its markers replaced by '?'. With doCreate, the collection is rebuilt
// to hold one parameter per distinct marker name, ignoring case and keeping the first spelling, in
// statement order. A parameter that already had that name keeps its type, value and size; any
// other is dropped.
std::string TParameters::ParseSQL(const std::string& sql, bool doCreate)
{
    std::vector<std::string> names;
    std::string out = ScanParams(sql, names);
    if (doCreate) {
        // Keep the parameters that stay (with their values), in statement order.
        std::vector<std::unique_ptr<TParameter>> kept;
        std::vector<std::string> order;
        for (const std::string& nm : names) {
            bool dup = false;
            for (const std::string& o : order) dup = dup || SameText(o, nm);
            if (!dup) order.push_back(nm);
        }
        std::vector<std::pair<std::string, TParameter*>> old;
        BeginUpdate();
        try {
            std::vector<TParameter> saved;
            std::vector<std::tuple<std::string, TFieldType, Variant, int>> values;
            // Types, values and sizes are copied out before Clear frees the items.
            for (int i = 0; i < Count(); ++i)
                values.emplace_back(Items(i)->Name(), Items(i)->DataType(), Items(i)->Value(), Items(i)->Size());
            Clear();
            for (const std::string& nm : order) {
                TParameter* p = AddParameter();
                p->SetName(nm);
                for (auto& [on, ot, ov, os] : values)
                    if (SameText(on, nm)) {
                        // The type is set before the value so that a blob, memo or graphic keeps
                        // its type through SetValue. It is set again afterwards so that any other
                        // type is restored over the one SetValue derived.
                        p->SetDataType(ot);
                        p->SetValue(ov);
                        p->SetDataType(ot);
                        p->SetSize(os);
                        break;
                    }
            }
        } catch (...) {
            // EndUpdate also runs on failure, so the update count stays balanced.
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    return out;
}

namespace {

// The statement in the engine's form with one value per marker. A marker
// whose parameter is missing raises before anything runs.
std::string PrepareStatement(TEngine& engine, const std::string& sql, TParameters* params,
                             std::vector<TBind>& binds, TComponent* owner)
{
    // A statement run again and again (a save per imported row) is scanned
    // once: the last statement's markers are kept per thread.
    struct TScanned {
        std::string Sql, Text;
        std::vector<std::string> Names;
        bool Distinct = true;  // no two markers name one parameter
    };
    // The cache is per thread, so statements prepared on other threads do not overwrite it.
    thread_local TScanned last;
    // Comparing lengths first avoids a full text comparison for most differing statements.
    if (last.Sql.size() != sql.size() || last.Sql != sql) {
        TScanned now;
        now.Text = ScanParams(sql, now.Names);
        // This check is quadratic in the number of markers, but it is paid only when the statement
        // text changes.
        for (size_t i = 0; i < now.Names.size() && now.Distinct; ++i)
            for (size_t j = 0; j < i && now.Distinct; ++j) now.Distinct = !SameText(now.Names[i], now.Names[j]);
        now.Sql = sql;
        last = std::move(now);
    }
    binds.clear();
    binds.reserve(last.Names.size());
    // Parameters made from a statement stand in its order. While the k
    // markers before have found the first k parameters, and no two markers
    // are alike, the (k+1)th parameter is the first one named alike if its
    // name matches: none before it can be.
    const int count = params ? params->Count() : 0;
    bool inOrder = last.Distinct;
    for (size_t k = 0; k < last.Names.size(); ++k) {
        const std::string& n = last.Names[k];
        TParameter* p = nullptr;
        // Example: markers a and b against parameters a and b made by ParseSQL match by position,
        // with no lookup. The first mismatch switches to FindParam for that marker and every later
        // one.
        if (inOrder && int(k) < count && SameText(params->Items(int(k))->Name(), n)) p = params->Items(int(k));
        else {
            inOrder = false;
            if (params) p = params->FindParam(n);
        }
        if (!p) DatabaseErrorFmt(DBConsts::SParameterNotFound, {n}, owner);
        binds.push_back({p->Value(), p->DataType()});
    }
    // The engine's Translate runs on the '?' form, after the markers are gone.
    return engine.Translate(last.Text);
}

// Joins the lines with CRLF between them and none after the last.
std::string StatementText(TStrings* lines)
{
    std::string s;
    for (int i = 0; i < lines->Count(); ++i) {
        if (i) s += "\r\n";
        s += lines->Strings(i);
    }
    return s;
}

}

// ---- TADOConnection ----------------------------------------------------------------------

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner) {}

TADOConnection::~TADOConnection()
{
    // Destroying marks the component so that Close skips the disconnect events. Any error while
    // closing is swallowed here.
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    // Iterates a copy because SetConnection(nullptr) unregisters each set from FDataSets during
    // the loop.
    std::vector<TCustomADODataSet*> sets = FDataSets;
    for (TCustomADODataSet* ds : sets) ds->SetConnection(nullptr);
}

std::string TADOConnection::Provider() const { return ConnStrValue(FConnectionString, "Provider"); }

void TADOConnection::SetConnectionString(const std::string& v)
{
    // A new string takes effect at the next Open. An open connection is closed first.
    if (Connected()) Close();
    FConnectionString = v;
}

void TADOConnection::SetCommandTimeout(int v)
{
    FCommandTimeout = v;
    // An open engine takes the new timeout at once. Otherwise the timeout is passed at the next
    // Open.
    if (FEngine) FEngine->SetCommandTimeout(v);
}

bool TADOConnection::Connected() const { return FEngine && FEngine->Connected(); }

bool TADOConnection::ReadOnly() const { return Connected() && FEngine->ReadOnly(); }

void TADOConnection::SetConnected(bool v)
{
    if (v) Open();
    else Close();
}

// Chooses an engine from the connection string. Jet or ACE providers work on a local file: as a
// workbook when the string names Excel, and otherwise through the file engine, read-only in cmRead
// mode. Any other provider goes through ODBC. Does nothing when already connected.
void TADOConnection::Open()
{
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect(this);
    // A blank string raises EADOError before any engine is made. BeforeConnect has already run by
    // then.
    if (Trim(FConnectionString).empty()) throw EADOError("缺少 Connection 或 ConnectionString");
    std::unique_ptr<TEngine> engine;
    if (IsJetProvider(FConnectionString)) {
        std::string file = ConnStrValue(FConnectionString, "Data Source");
        if (file.empty()) file = ConnStrValue(FConnectionString, "DATABASE");
        // Backslashes in the path are turned into '/'.
        file = StringReplace(file, "\\", "/", {rfReplaceAll});
        if (HasBareWord(FConnectionString, "Excel")) engine = CreateWorkbookEngine(file);
        else engine = CreateSqliteEngine(file, FMode == cmRead);
    } else {
        engine = CreateOdbcEngine(OdbcConnectionString(FConnectionString));
    }
    // The engine is stored only after its Open succeeds, so a failed open leaves the connection
    // closed.
    engine->Open(FConnectionTimeout, FCommandTimeout);
    FEngine = std::move(engine);
    FTransLevel = 0;
    if (AfterConnect) AfterConnect(this);
}

// Appends the credentials to a temporary copy of the string for this one Open. The stored string
// is restored whether Open succeeds or raises.
void TADOConnection::Open(const std::string& userId, const std::string& password)
{
    if (Connected()) return;
    std::string cs = FConnectionString;
    if (!userId.empty()) cs += ";User ID=" + userId;
    if (!password.empty()) cs += ";Password=" + password;
    std::string saved = FConnectionString;
    FConnectionString = cs;
    try {
        Open();
    } catch (...) {
        FConnectionString = saved;
        throw;
    }
    FConnectionString = saved;
}

// Closes every open data set on this connection, rolls back an open transaction at level 1 while
// ignoring errors, then closes and frees the engine. While the component is being destroyed,
// BeforeDisconnect and AfterDisconnect are skipped.
void TADOConnection::Close()
{
    if (!FEngine) return;
    bool notify = !ComponentState().Contains(csDestroying);
    if (notify && BeforeDisconnect) BeforeDisconnect(this);
    // The sets on this connection close with it.
    std::vector<TCustomADODataSet*> sets = FDataSets;
    for (TCustomADODataSet* ds : sets)
        if (ds->Active() && !ds->ComponentState().Contains(csDestroying)) ds->Close();
    if (FTransLevel > 0) {
        try {
            FEngine->RollbackTrans(1);
        } catch (...) {
        }
        FTransLevel = 0;
    }
    FEngine->Close();
    FEngine.reset();
    if (notify && AfterDisconnect) AfterDisconnect(this);
}

qzAdo::TEngine& TADOConnection::Engine()
{
    // Opens the connection on demand, so callers always get an open engine unless Open raises.
    if (!Connected()) Open();
    return *FEngine;
}

int TADOConnection::BeginTrans()
{
    // The engine gets the new level before the count rises, so a failed begin leaves the count
    // unchanged.
    Engine().BeginTrans(FTransLevel + 1);
    return ++FTransLevel;
}

void TADOConnection::CommitTrans()
{
    if (FTransLevel == 0 || !Connected()) throw EADOError("没有活动的事务。");
    // The count drops only after the engine commits.
    FEngine->CommitTrans(FTransLevel);
    --FTransLevel;
}

void TADOConnection::RollbackTrans()
{
    if (FTransLevel == 0 || !Connected()) throw EADOError("没有活动的事务。");
    // The count drops before the engine rolls back, so it ends one lower even when the rollback
    // raises.
    int level = FTransLevel--;
    FEngine->RollbackTrans(level);
}

std::string TADOConnection::DefaultDatabase() const
{
    return Connected() ? FEngine->DefaultDatabase() : std::string();
}

void TADOConnection::SetDefaultDatabase(const std::string& v) { Engine().SetDefaultDatabase(v); }

void TADOConnection::GetTableNames(TStrings* list, bool systemTables)
{
    std::vector<std::string> names;
    Engine().GetTableNames(names, systemTables);
    list->BeginUpdate();
    list->Clear();
    for (const std::string& n : names) list->Add(n);
    list->EndUpdate();
}

void TADOConnection::GetFieldNames(const std::string& tableName, TStrings* list)
{
    TResult r;
    std::string name = tableName;
    // A name not starting with '[' is bracketed. The query runs with the describe flag set, and
    // only the column names of the result are used.
    if (name.empty() || name.front() != '[') name = "[" + name + "]";
    Engine().Query("select * from " + name, {}, FCommandTimeout, r, true);
    list->BeginUpdate();
    list->Clear();
    for (const TColumn& c : r.Columns) list->Add(c.Name);
    list->EndUpdate();
}

int TADOConnection::Execute(const std::string& commandText)
{
    TEngine& e = Engine();
    // Runs the text through Translate with no parameters; ':' markers are not replaced here.
    return e.Execute(e.Translate(commandText), {}, FCommandTimeout);
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* ds)
{
    // A set registered twice is listed only once.
    if (std::find(FDataSets.begin(), FDataSets.end(), ds) == FDataSets.end()) FDataSets.push_back(ds);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* ds)
{
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), ds), FDataSets.end());
}

// ---- TADOCommand ----------------------------------------------------------------------------

TADOCommand::TADOCommand(TComponent* owner) : TComponent(owner), FParameters(new TParameters(this)) {}

TADOCommand::~TADOCommand()
{
    if (FConnection) FConnection->RemoveFreeNotification(this);
}

void TADOCommand::SetConnection(TADOConnection* c)
{
    if (c == FConnection) return;
    if (FConnection) FConnection->RemoveFreeNotification(this);
    FConnection = c;
    // The free notification lets Notification clear FConnection when the connection is freed
    // first.
    if (c) c->FreeNotification(this);
}

void TADOCommand::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FConnection) FConnection = nullptr;
}

void TADOCommand::SetCommandText(const std::string& v)
{
    FCommandText = v;
    // With ParamCheck on, the parameters are rebuilt from the new text, keeping the values of
    // names that remain.
    if (FParamCheck) FParameters->ParseSQL(v, true);
}

int TADOCommand::Execute()
{
    if (!FConnection) throw EADOError("缺少 Connection 或 ConnectionString");
    TEngine& engine = FConnection->Engine();
    std::vector<TBind> binds;
    // PrepareStatement raises for a marker with no parameter before the engine is called.
    std::string sql = PrepareStatement(engine, FCommandText, FParameters.get(), binds, this);
    return engine.Execute(sql, binds, FCommandTimeout);
}

// ---- TCustomADODataSet ---------------------------------------------------------------------

TCustomADODataSet::TCustomADODataSet(TComponent* owner)
    : TDataSet(owner), FParameters(new TParameters(this))
{
    // Filters on these sets compare texts without regard to case, as the
    // provider's filters do.
    SetFilterOptions({foCaseInsensitive});
}

TCustomADODataSet::~TCustomADODataSet()
{
    if (FConnection) {
        FConnection->UnregisterDataSet(this);
        FConnection->RemoveFreeNotification(this);
    }
}

void TCustomADODataSet::SetConnection(TADOConnection* c)
{
    if (c == FConnection) return;
    // An open set is closed before it moves to another connection. It then registers with the new
    // connection so that the connection can close and detach it.
    if (Active()) Close();
    if (FConnection) {
        FConnection->UnregisterDataSet(this);
        FConnection->RemoveFreeNotification(this);
    }
    FConnection = c;
    if (c) {
        c->RegisterDataSet(this);
        c->FreeNotification(this);
    }
}

void TCustomADODataSet::Notification(TComponent* component, TOperation operation)
{
    TDataSet::Notification(component, operation);
    if (operation == opRemove && component == FConnection) {
        FConnection = nullptr;
        // A set that is being destroyed is not closed from here.
        if (Active() && !ComponentState().Contains(csDestroying)) Close();
    }
}

void TCustomADODataSet::SetCommandText(const std::string& v)
{
    if (Active()) Close();
    FCommandText = v;
    ParseParams(v);
}

void TCustomADODataSet::ParseParams(const std::string& sql)
{
    if (FParamCheck) FParameters->ParseSQL(sql, true);
}

void TCustomADODataSet::SetLockType(TADOLockType v)
{
    // The lock type can change only while the set is closed.
    CheckInactive();
    FLockType = v;
}

bool TCustomADODataSet::CanModify() const { return TDataSet::CanModify() && FLockType != ltReadOnly; }

// Runs the select and loads its rows; with describeOnly it only rebuilds FieldDefs from the
// columns. While opening, the engine may stream: OnColumns defines the fields and OnRow stores
// each row as it arrives. For an engine that returns the whole result instead, the columns are
// defined and the rows added after Query returns.
void TCustomADODataSet::FetchRows(bool describeOnly)
{
    TEngine& engine = FConnection->Engine();
    std::vector<TBind> binds;
    std::string sql = PrepareStatement(engine, SelectText(), FParameters.get(), binds, this);
    TResult r;
    auto defineFields = [this](const std::vector<TColumn>& columns) {
        FieldDefs()->Clear();
        for (const TColumn& c : columns) {
            TFieldDef* d = FieldDefs()->AddFieldDef();
            d->SetName(c.Name);
            d->SetDataType(c.Type);
            d->SetSize(c.Size);
            d->SetRequired(false);
        }
    };
    bool streamed = false;
    if (!describeOnly && InOpen()) {
        // Rows the engine hands over as it reads them go straight into the
        // set's store; a failure part way leaves nothing, as the opening
        // clears the store when it fails.
        r.OnColumns = [&](const std::vector<TColumn>& columns) {
            streamed = true;
            defineFields(columns);
        };
        r.OnRow = [this](std::vector<Variant>& row, const std::vector<std::optional<std::string_view>>& texts) {
            AddRow(row, texts);
        };
    }
    engine.Query(sql, binds, FCommandTimeout, r, describeOnly);
    // Streamed rows are already stored.
    if (streamed) return;
    if (!describeOnly && InOpen()) {
        defineFields(r.Columns);
    } else if (describeOnly) {
        FieldDefs()->Clear();
        for (const TColumn& c : r.Columns) {
            TFieldDef* d = FieldDefs()->AddFieldDef();
            d->SetName(c.Name);
            d->SetDataType(c.Type);
            d->SetSize(c.Size);
        }
        return;
    }
    // When called neither while opening nor with describeOnly, the field definitions stay as they
    // are and the rows are appended.
    ReserveRows(r.Rows.size());
    for (auto& row : r.Rows) AddRow(std::move(row));
}

void TCustomADODataSet::InternalOpen()
{
    if (!FConnection) {
        // An unconnected set keeps its rows in memory only.
        TDataSet::InternalOpen();
        return;
    }
    FetchRows(false);
}

void TCustomADODataSet::InternalInitFieldDefs()
{
    // A set with no statement text keeps the field definitions it already has.
    if (FConnection && !Trim(SelectText()).empty()) FetchRows(true);
}

// Reruns the statement and replaces the rows. The old rows are cleared only after the query
// returns, so a failing query leaves them in place.
void TCustomADODataSet::InternalRefresh()
{
    if (!FConnection) return;
    TEngine& engine = FConnection->Engine();
    std::vector<TBind> binds;
    std::string sql = PrepareStatement(engine, SelectText(), FParameters.get(), binds, this);
    TResult r;
    engine.Query(sql, binds, FCommandTimeout, r, false);
    ClearRows();
    ReserveRows(r.Rows.size());
    for (auto& row : r.Rows) AddRow(std::move(row));
}

void TCustomADODataSet::Requery()
{
    // The statement runs again and the set starts over at its first row.
    Refresh();
    First();
}

// ---- TADODataSet, TADOQuery, TADOTable --------------------------------------------------------

TADODataSet::TADODataSet(TComponent* owner) : TCustomADODataSet(owner) {}

TADOQuery::TADOQuery(TComponent* owner) : TCustomADODataSet(owner), FSQL(new TStringList)
{
    // Any edit of SQL closes an open query and rebuilds its parameters from the new text.
    FSQL->OnChange = [this](TObject*) {
        if (Active()) Close();
        ParseParams(StatementText(FSQL.get()));
    };
}

// The handler is cleared so that no change to the list after this point reaches the query being
// destroyed.
TADOQuery::~TADOQuery() { FSQL->OnChange = nullptr; }

TStrings* TADOQuery::SQL() const { return FSQL.get(); }

void TADOQuery::SetSQL(TStrings* v) { FSQL->Assign(v); }

std::string TADOQuery::SelectText() const { return StatementText(FSQL.get()); }

// Runs the SQL text as a command with its parameters and keeps the affected-row count in
// FRowsAffected.
int TADOQuery::ExecSQL()
{
    if (!Connection()) throw EADOError("缺少 Connection 或 ConnectionString");
    TEngine& engine = Connection()->Engine();
    std::vector<TBind> binds;
    std::string sql = PrepareStatement(engine, SelectText(), FParameters.get(), binds, this);
    FRowsAffected = engine.Execute(sql, binds, CommandTimeout());
    return FRowsAffected;
}

TADOTable::TADOTable(TComponent* owner) : TCustomADODataSet(owner) { SetCommandType(cmdTable); }

void TADOTable::SetTableName(const std::string& v)
{
    if (Active()) Close();
    FTableName = v;
}

void TADOTable::SetReadOnly(bool v)
{
    CheckInactive();
    FReadOnly = v;
}

bool TADOTable::CanModify() const { return TCustomADODataSet::CanModify() && !FReadOnly; }

// Uses TableName, or CommandText when TableName is empty, and brackets a name that does not
// already start with '['. For example, "Orders" gives "select * from [Orders]". A blank name gives
// an empty statement, which InternalInitFieldDefs skips.
std::string TADOTable::SelectText() const
{
    std::string name = Trim(FTableName.empty() ? CommandText() : FTableName);
    if (name.empty()) return std::string();
    if (name.front() != '[') name = "[" + name + "]";
    return "select * from " + name;
}
