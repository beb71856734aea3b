// Workbooks read through the file provider: each sheet a read-only table.
// The reading itself is the spreadsheet layer's; this engine turns sheets
// into typed columns and rows.
#include "AdoEngine.h"
#include "SysUtils.h"

#include <algorithm>
#include <unordered_map>

namespace qzAdo {

namespace {

TWorkbookOpener& Opener()
{
    static TWorkbookOpener opener;
    return opener;
}

// "select * from [Sheet1$]", "[Sheet1$]" or "Sheet1$": the table named.
std::string TableOf(const std::string& sql)
{
    // A statement such as "select * from [Sheet1$]" yields Sheet1$ from the text after the first
    // standalone "from", while a bare "[Sheet1$]" or "Sheet1$" has no "from" and is read as it
    // stands.
    std::string s = Trim(sql);
    size_t from = std::string::npos;
    // The bound i + 4 <= size keeps substr in range. "from" must start the text or follow
    // whitespace, and be followed by whitespace, '[' or the end, so "fromage" or "xfrom" never
    // match.
    for (size_t i = 0; i + 4 <= s.size(); ++i)
        if (SameText(s.substr(i, 4), "from") && (i == 0 || isspace(static_cast<unsigned char>(s[i - 1]))) &&
            (i + 4 == s.size() || isspace(static_cast<unsigned char>(s[i + 4])) || s[i + 4] == '[')) {
            from = i + 4;
            break;
        }
    if (from != std::string::npos) s = Trim(s.substr(from));
    // A quoted name ends at its matching closer: ']' for '[', otherwise the same quote character.
    // A name with no closer keeps everything after the opener.
    if (!s.empty() && (s.front() == '[' || s.front() == '`' || s.front() == '"')) {
        char close = s.front() == '[' ? ']' : s.front();
        size_t e = s.find(close, 1);
        return e == std::string::npos ? s.substr(1) : s.substr(1, e - 1);
    }
    // An unquoted name runs up to the first blank or ';'.
    size_t e = s.find_first_of(" \t\r\n;");
    return e == std::string::npos ? s : s.substr(0, e);
}

class TWorkbookEngine : public TEngine {
public:
    explicit TWorkbookEngine(std::string fileName) : FFileName(std::move(fileName)) {}

    // The checks run in order: a reader must be installed, the file must exist, then the opener
    // must return a reader. The two int arguments are ignored.
    void Open(int, int) override
    {
        if (!Opener()) throw EADOError("没有安装工作簿读取程序,不能读取 '" + FFileName + "'。");
        if (!FileExists(FFileName)) throw EADOError("找不到文件 '" + FFileName + "'。");
        FReader = Opener()(FFileName);
        if (!FReader) throw EADOError("不能读取工作簿 '" + FFileName + "'。");
    }
    void Close() override { FReader.reset(); }
    bool Connected() const override { return FReader != nullptr; }

    // Workbooks are read-only here, so every statement raises.
    int Execute(const std::string&, const std::vector<TBind>&, int) override
    {
        throw EADOError("不能更新。数据库或对象为只读。");
    }

    // Only the table name is taken from sql. When describeOnly is set, the columns are filled and
    // no rows are returned.
    void Query(const std::string& sql, const std::vector<TBind>&, int, TResult& out, bool describeOnly) override
    {
        CheckOpen();
        std::string table = TableOf(sql);
        std::string sheet = FindSheet(table);
        if (sheet.empty())
            throw EADOError("数据库引擎找不到对象 '" + table + "'。");
        std::vector<std::string> titles;
        std::vector<std::vector<Variant>> rows;
        FReader->ReadSheet(sheet, titles, rows);
        size_t nc = titles.size();
        // A row wider than the title row adds columns, so nc is the widest of all.
        for (auto& r : rows) nc = std::max(nc, r.size());
        out.Columns.assign(nc, TColumn());
        for (size_t c = 0; c < nc; ++c) {
            std::string t = c < titles.size() ? Trim(titles[c]) : std::string();
            // Untitled columns are named F plus their 1-based number, e.g. column 3 becomes "F3".
            // A case-insensitive clash appends the number, so titles "Name","name" become
            // "Name","name2".
            if (t.empty()) t = "F" + std::to_string(c + 1);
            for (size_t k = 0; k < c; ++k)
                if (SameText(out.Columns[k].Name, t)) t += std::to_string(c + 1);
            out.Columns[c].Name = t;
        }
        // A column's type is that of its values: numbers, dates, or text.
        for (size_t c = 0; c < nc; ++c) {
            bool anyText = false, anyDate = false, anyNum = false;
            int width = 1;
            for (auto& r : rows) {
                if (c >= r.size() || r[c].IsNull() || r[c].IsEmpty()) continue;
                TVarType t = r[c].VType();
                if (t == varDate) anyDate = true;
                else if (VarIsNumeric(r[c])) anyNum = true;
                else anyText = true;
            }
            TColumn& col = out.Columns[c];
            // Mixing dates with numbers, or having any text, makes a wide-string column. A column
            // with no values also becomes wide string.
            if (anyText || (anyDate && anyNum)) col.Type = ftWideString;
            else if (anyDate) col.Type = ftDateTime;
            else if (anyNum) col.Type = ftFloat;
            else col.Type = ftWideString;
            if (col.Type == ftWideString) {
                for (auto& r : rows) {
                    if (c >= r.size() || r[c].IsNull() || r[c].IsEmpty()) continue;
                    const TVarType t = r[c].VType();
                    if (t == varString || t == varOleStr) {
                        // A text no longer in bytes than the widest so far
                        // has no more characters than it: left uncounted.
                        const std::string& text = r[c].RawString();
                        if (text.size() > size_t(width)) width = std::max(width, Length(text));
                    } else {
                        width = std::max(width, Length(VarToStr(r[c])));
                    }
                }
                // The width only picks between memo and string. A string column always gets size
                // 255, and wider text turns the column into a memo of size 0.
                if (width > 255) {
                    col.Type = ftMemo;
                    col.Size = 0;
                } else {
                    col.Size = 255;
                }
            }
        }
        out.Rows.clear();
        // Rows are left empty for describeOnly, after the columns are already set.
        if (describeOnly) return;
        // The reader's rows become the result's, each value converted in place.
        // A text the reader gave as one value in many cells (a column's
        // repeated texts) is converted once.
        constexpr size_t kConvertedTexts = 4096;
        // Each entry holds the reader's value too, so that its text's address
        // cannot be taken by another text while the entry lasts.
        std::vector<std::unordered_map<const std::string*, std::pair<Variant, Variant>>> converted(nc);
        out.Rows.reserve(rows.size());
        for (auto& r : rows) {
            // Short rows are padded with Empty cells, which the next step turns into Null.
            r.resize(nc);
            for (size_t c = 0; c < nc; ++c) {
                Variant& v = r[c];
                if (v.IsNull() || v.IsEmpty()) {
                    v = Null();
                    continue;
                }
                const TFieldType t = out.Columns[c].Type;
                if (t == ftWideString) {
                    if (v.VType() == varString) {
                        auto& texts = converted[c];
                        const std::string* text = &v.RawString();
                        auto found = texts.find(text);
                        if (found != texts.end()) {
                            v = found->second.second;
                            continue;
                        }
                        Variant wide = Variant::FromWide(*text);
                        // Each column caches at most kConvertedTexts texts. Later texts are still
                        // converted, just not remembered.
                        if (texts.size() < kConvertedTexts) texts.emplace(text, std::make_pair(v, wide));
                        v = std::move(wide);
                    } else if (v.VType() != varOleStr) {
                        v = Variant::FromWide(VarToStr(v));
                    }
                } else if (t == ftMemo) {
                    // A memo keeps varString values as they are and turns any other value into its
                    // text.
                    if (v.VType() != varString) v = Variant(VarToStr(v));
                } else {
                    // Dates and floats go through ConvertTo, the only other types chosen above.
                    v = ConvertTo(t, std::move(v));
                }
            }
            // The reader's local rows are moved into the result rather than copied.
            out.Rows.push_back(std::move(r));
        }
    }

    void BeginTrans(int) override { throw EADOError("工作簿不支持事务。"); }
    void CommitTrans(int) override { throw EADOError("工作簿不支持事务。"); }
    void RollbackTrans(int) override { throw EADOError("工作簿不支持事务。"); }

    void GetTableNames(std::vector<std::string>& names, bool) override
    {
        CheckOpen();
        // '$' is appended to each sheet name so that names listed here round-trip through
        // FindSheet.
        for (const std::string& s : FReader->SheetNames()) names.push_back(s + "$");
    }
    std::string DefaultDatabase() override { return FFileName; }
    // The database is fixed to the file, so this setter does nothing.
    void SetDefaultDatabase(const std::string&) override {}

private:
    void CheckOpen()
    {
        if (!FReader) throw EADOError("对象关闭时,不允许操作。");
    }
    std::string FindSheet(const std::string& table)
    {
        std::string want = table;
        // Only one trailing '$' is dropped. A sheet matches either the stripped or the full name
        // case-insensitively, e.g. "Sheet1$" finds a sheet "Sheet1".
        if (!want.empty() && want.back() == '$') want.pop_back();
        for (const std::string& s : FReader->SheetNames())
            if (SameText(s, want) || SameText(s, table)) return s;
        // Empty means no sheet matched, and Query turns that into an error.
        return std::string();
    }

    std::string FFileName;
    std::unique_ptr<IWorkbookReader> FReader;
};

}

// This replaces the shared opener for engines opened after it. Each engine reads Opener() at Open
// time.
void SetWorkbookOpener(TWorkbookOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<TEngine> CreateWorkbookEngine(const std::string& fileName)
{
    // The engine comes back unopened. Query and GetTableNames raise until Open succeeds.
    return std::make_unique<TWorkbookEngine>(fileName);
}

}
