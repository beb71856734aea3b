// The ADO-style components over real database files: connections, commands,
// queries with named parameters, the file provider's statement forms, the
// school's schema, transactions, batch-optimistic sets, and bad input.
#include "ADODB.h"
#include "CollationCases.h"
#include "AdoEngine.h"
#include "DateUtils.h"
#include "HostServices.h"
#include "Registry.h"
#include "StringLists.h"
#include "Streams.h"
#include "SysUtils.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// raising, which is how the schema helper notices an unreadable script.
std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns a folder path ending in a slash, so callers append a bare file name.
std::string SchemaDir()
{
    // The compiler's idea of this file's path can be relative to the build
    // folder, which is not where the tests run: use the source root instead.
    return std::string(QZ_SOURCE_ROOT) + "/app/schema/";
}

// A scratch folder removed with the fixture.
class TScratch {
public:
    // mkdtemp replaces the trailing X's of the writable array in place and creates the folder,
    // whose path becomes Dir.
    TScratch()
    {
        char tmpl[] = "/tmp/qzdbtestXXXXXX";
        Dir = mkdtemp(tmpl);
    }
    // Removes the folder and whatever the test left in it through the shell; the single quotes
    // keep the path one argument.
    ~TScratch() { std::system(("rm -rf '" + Dir + "'").c_str()); }
    std::string Dir;
};

// Makes a database file from the built-in schema script.
void MakeSchoolDb(const std::string& file)
{
    // An ASSERT in a void helper only returns from the helper, so a fixture's SetUp carries on
    // after a failed open; the failure is still recorded against the test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string schema = ReadFile(SchemaDir() + "sqlite.sql");
    ASSERT_FALSE(schema.empty()) << "cannot read " << SchemaDir() << "sqlite.sql";
    std::string script = "pragma journal_mode=memory; pragma synchronous=off;" + schema;
    char* err = nullptr;
    // sqlite3_exec runs each statement of the script in turn and stops at the first error, whose
    // message it allocates in err for the assertion and sqlite3_free then releases.
    int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// A string with several keys besides the data source, so every fixture connection goes through the
// key parsing rather than a bare file name.
std::string JetString(const std::string& file)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Mode = ReadWrite;Jet OLEDB:Database Password=x;Data Source=" + file +
           ";Persist Security Info=True";
}

// Each test gets a fresh school database in its own scratch folder, with the connection already
// open; as members are destroyed in reverse order, Conn goes before Scratch removes the folder.
class AdoFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        File = Scratch.Dir + "/school.mdb";
        MakeSchoolDb(File);
        Conn.SetLoginPrompt(false);
        Conn.SetConnectionString(JetString(File));
        Conn.Open();
    }

    // Sets each named parameter through ParamByName, which raises when the statement has no such
    // marker, and returns the row count ExecSQL reports.
    int Exec(const std::string& sql, std::vector<std::pair<std::string, Variant>> params = {})
    {
        TADOQuery q;
        q.SetConnection(&Conn);
        q.SQL()->SetText(sql);
        for (auto& [n, v] : params) q.Parameters()->ParamByName(n)->SetValue(v);
        return q.ExecSQL();
    }

    // Gives the first column of the first row, or Unassigned when no row comes back; an aggregate
    // over an empty table still yields a row, whose value is Null.
    Variant Scalar(const std::string& sql)
    {
        TADOQuery q;
        q.SetConnection(&Conn);
        q.SQL()->SetText(sql);
        q.Open();
        return q.IsEmpty() ? Unassigned() : q.Fields()->Fields(0)->AsVariant();
    }

    void AddStudent(int id, const std::string& name, const Variant& signdate)
    {
        Exec("insert into students(Id, Name, Signdate) values (:Id, :Name, :Signdate)",
             {{"Id", id}, {"Name", name}, {"Signdate", signdate}});
    }

    TScratch Scratch;
    std::string File;
    TADOConnection Conn;
};

}

// Every table the schema script creates must be listed by the connection.
TEST_F(AdoFile, BuiltInRowsAndTables)
{
    TStringList names;
    Conn.GetTableNames(&names, false);
    for (const char* t : {"Company", "operator", "options", "keyvalue", "employees", "cars", "students",
                          "recitems", "examitems", "receipts", "exams", "classes", "graduates", "dropouts",
                          "report", "syscols", "backup"})
        EXPECT_GE(names.IndexOf(t), 0) << t;
    // [Password] is bracket-quoted as the file provider writes names; the schema ships exactly one
    // operator row for sa, with an empty password.
    EXPECT_EQ(Scalar("select count(*) from operator where LoginId='sa' and [Password]=''").AsInteger(), 1);
    EXPECT_EQ(Scalar("select count(*) from [backup]").AsInteger(), 1);
    // Provider() answers with the provider key's value from the connection string.
    EXPECT_EQ(Conn.Provider(), "Microsoft.Jet.OLEDB.4.0");
}

TEST_F(AdoFile, ParametersByNameAndRowsAffected)
{
    // Names are found without regard to case; the value types reach the file.
    EXPECT_EQ(Exec("insert into cars(Id, PartNo, Seats, Weight, Buydate) values (:Id, :PartNo, :Seats, :Weight, :Buydate)",
                   {{"id", 1}, {"Partno", "京A12345"}, {"SEATS", 5}, {"Weight", 1.25},
                    {"BuyDate", Variant::FromDate(EncodeDate(2008, 3, 5))}}),
              1);
    // No car has Id 99, so the update touches nothing and reports 0 rather than raising.
    EXPECT_EQ(Exec("update cars set Seats=:Seats where Id=:Id", {{"Seats", 7}, {"Id", 99}}), 0);
    EXPECT_EQ(Exec("update cars set Seats=:Seats where Id=:Id", {{"Seats", 7}, {"Id", 1}}), 1);
    TADOQuery q;
    q.SetConnection(&Conn);
    q.SQL()->SetText("select * from cars where PartNo=:P");
    q.Parameters()->ParamByName("p")->SetValue("京A12345");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("Seats")->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(q.FieldByName("Weight")->AsFloat(), 1.25);
    EXPECT_EQ(q.FieldByName("Buydate")->DataType(), ftDateTime);
    EXPECT_DOUBLE_EQ(q.FieldByName("Buydate")->AsDateTime(), EncodeDate(2008, 3, 5));
    // PartNo arrives as a sized text field and Notes as a memo, so both kinds of text column are
    // covered.
    EXPECT_EQ(q.FieldByName("PartNo")->DataType(), ftString);
    EXPECT_EQ(q.FieldByName("PartNo")->Size(), 50);
    EXPECT_EQ(q.FieldByName("Notes")->DataType(), ftMemo);
    // Stored as ISO text, so quoted date literals compare.
    EXPECT_EQ(Scalar("select '' || Buydate from cars").AsString(), "2008-03-05");
}

// A statement's count is its own rows: rows a trigger writes on its behalf
// are not counted (a save expects exactly one row), and a statement that
// writes nothing reports nothing even right after one that did.
TEST_F(AdoFile, RowsAffectedLeaveOutTriggerWrites)
{
    Conn.Execute("create table carlog(CarId integer, Note text)");
    // The trigger writes two log rows for each car updated, so a count that took trigger writes in
    // would be three for an update of one car instead of one.
    Conn.Execute("create trigger carlog_up after update on cars begin "
                 "insert into carlog values (new.Id, 'a'); insert into carlog values (new.Id, 'b'); end");
    ASSERT_EQ(Exec("insert into cars(Id, PartNo) values (:Id, :P)", {{"Id", 1}, {"P", "京A1"}}), 1);
    ASSERT_EQ(Exec("insert into cars(Id, PartNo) values (:Id, :P)", {{"Id", 2}, {"P", "京A2"}}), 1);
    const struct {
        const char* Sql;
        int Rows;
    } cases[] = {
        {"update cars set Seats=4 where Id=1", 1},
        {"update cars set Seats=5", 2},
        {"update cars set Seats=6 where Id=99", 0},
        {"create table spare(a integer)", 0},
        {"delete from carlog where CarId=2", 2},
        {"drop table spare", 0},
    };
    // The create and drop statements must report 0 even right after statements that changed rows,
    // so no count left from the statement before may show through.
    for (const auto& c : cases) EXPECT_EQ(Exec(c.Sql, {}), c.Rows) << c.Sql;
    // Two log rows from the first update plus four from the second make six; deleting the two of
    // car 2 leaves four.
    EXPECT_EQ(Scalar("select count(*) from carlog").AsInteger(), 4);
}

// A statement run again and again binds each marker to the first parameter
// of its name, whatever order the parameters were made in.
TEST_F(AdoFile, RepeatedStatementBindsEachMarkerToItsParameter)
{
    TADOQuery q;
    q.SetConnection(&Conn);
    // With the check off, the test builds the parameter list by hand after each SQL change, in the
    // order each case gives.
    q.SetParamCheck(false);
    const struct {
        const char* Sql;
        std::vector<std::pair<std::string, Variant>> Params;
    } cases[] = {
        {"insert into cars(Id, PartNo, Seats) values (:Id, :P, :Seats)", {{"Id", 1}, {"P", "京A1"}, {"Seats", 4}}},
        {"insert into cars(Id, PartNo, Seats) values (:Id, :P, :Seats)", {{"Seats", 5}, {"Id", 2}, {"P", "京A2"}}},
        {"insert into cars(Id, PartNo, Seats) values (:Id, :P, :Seats)",
         {{"Id", 3}, {"id", 99}, {"P", "京A3"}, {"Seats", 6}}},
        {"insert into cars(Id, PartNo, Seats) values (:Id, :P, :Seats)", {{"Id", 4}, {"P", "京A4"}, {"Seats", 7}}},
        // A marker twice, and a second parameter of its name that never counts.
        {"insert into cars(Id, PartNo, Seats) values (:Id, :P, :Id + 10)", {{"Id", 5}, {"P", "京A5"}, {"ID", 77}}},
    };
    for (const auto& c : cases) {
        q.SQL()->SetText(c.Sql);
        q.Parameters()->Clear();
        for (auto& [n, v] : c.Params)
            q.Parameters()->CreateParameter(n, v.VType() == varInteger ? ftInteger : ftString, pdInput, 0, v);
        EXPECT_EQ(q.ExecSQL(), 1) << c.Sql;
    }
    // Case three's later id of 99 and case five's ID of 77 never bind, as the first of each name
    // wins; car 5 gets Seats 5 + 10 = 15.
    EXPECT_EQ(Scalar("select group_concat(Id || '=' || PartNo || '/' || Seats, ' ') from cars").AsString(),
              "1=京A1/4 2=京A2/5 3=京A3/6 4=京A4/7 5=京A5/15");
}

TEST_F(AdoFile, MissingParameterRaisesBeforeAnythingRuns)
{
    TADOQuery q;
    q.SetConnection(&Conn);
    q.SQL()->SetText("insert into recitems(Id, Name) values (:Id, :Name)");
    try {
        // Asking for a name the statement lacks raises a data-set error that names the parameter.
        q.Parameters()->ParamByName("Nope");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("找不到参数 'Nope'"), std::string::npos);
    }
    // A marker whose parameter was taken away cannot run.
    q.SetParamCheck(false);
    q.SQL()->SetText("insert into recitems(Id, Name) values (:Id, :Name)");
    q.Parameters()->Clear();
    // Only Id is given, so the Name marker has no parameter; ExecSQL must raise before the insert
    // runs, which the empty recitems then confirms.
    q.Parameters()->CreateParameter("Id", ftInteger, pdInput, 0, 1);
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_EQ(Scalar("select count(*) from recitems").AsInteger(), 0);
}

TEST_F(AdoFile, FailingStatementsRaiseTheDriversMessageAndChangeNothing)
{
    AddStudent(1, "张三", Null());
    try {
        AddStudent(1, "李四", Null());   // duplicate key
        FAIL();
    } catch (const EADOError& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
        EXPECT_TRUE(e.DuplicateKey) << "a second row of a key is told from other failures";
    }
    try {
        Exec("insert into students(Id, Name) values (null, 'x')");   // not null
        FAIL();
    } catch (const EADOError& e) {
        EXPECT_FALSE(e.DuplicateKey) << e.what();
    }
    EXPECT_THROW(Exec("select * from nosuchtable"), EADOError);
    // Two statements in one text raise rather than running the first; the student still there
    // afterwards shows that nothing was deleted.
    EXPECT_THROW(Exec("delete from students; delete from cars"), EADOError);
    EXPECT_EQ(Scalar("select count(*) from students").AsInteger(), 1);
    EXPECT_EQ(Scalar("select Name from students").AsString(), "张三");
    TADOQuery q;
    q.SetConnection(&Conn);
    q.SQL()->SetText("select * from students where");
    // A syntax error at Open leaves the query inactive, and asking an inactive set for its count
    // raises rather than answering 0.
    EXPECT_THROW(q.Open(), EADOError);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.RecordCount(), EDatabaseError);
    // The per-student tables take one row per student.
    Exec("insert into graduates(StudentId) values (1)");
    EXPECT_THROW(Exec("insert into graduates(StudentId) values (1)"), EADOError);
}

TEST_F(AdoFile, FileProviderStatementForms)
{
    AddStudent(1, "a", Variant::FromDate(EncodeDate(2008, 3, 4)));
    AddStudent(2, "b", Variant::FromDate(EncodeDate(2008, 3, 5)));
    AddStudent(3, "c", Variant::FromDate(EncodeDateTime(2008, 3, 5, 14, 30, 0, 0)));
    AddStudent(4, "d", Variant::FromDate(EncodeDate(2008, 3, 6)));
    struct Case {
        std::string where;
        int count;
    };
    // Dates compare as ISO text, so student 3's '2008-03-05 14:30:00' sorts after '2008-03-05': it
    // counts for >= but not for <= or =, giving 3, 2 and 1. #3/5/2008# is read month first,
    // leaving only March 4 below it.
    for (const Case& c : std::vector<Case>{{"Signdate>=#2008-03-05#", 3},
                                           {"Signdate<=#2008-03-05#", 2},
                                           {"Signdate='2008-03-05'", 1},
                                           {"Signdate>='2008-03-05' and Signdate<'2008-03-06'", 2},
                                           {"Signdate<#3/5/2008#", 1}})
        EXPECT_EQ(Scalar("select count(*) from students where " + c.where).AsInteger(), c.count) << c.where;
    // top 1 becomes a limit after the order (see the translation cases below), so the highest Id
    // comes back.
    EXPECT_EQ(Scalar("select top 1 Id from students order by Id desc").AsInteger(), 4);
    EXPECT_EQ(Scalar("select max(Id) from students").AsInteger(), 4);
    // max over an empty table still yields one row, holding Null, so Scalar returns Null rather
    // than Unassigned.
    EXPECT_TRUE(Scalar("select max(Id) from recitems").IsNull());
    // The server's clock is the program's replaceable clock.
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2013, 1, 15, 9, 30, 5, 0)));
    // now is rewritten to a function that reads the clock in force, so the fixed clock must be in
    // place while the query runs and is reset straight after.
    Variant now = Scalar("select now");
    ResetClock();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", VarToDateTime(now)), "2013-01-15 09:30:05");
}

TEST(AdoSql, JetTranslation)
{
    struct Case {
        std::string in, out;
    };
    // Only statement text is rewritten: string literals, bracketed or qualified names, a top
    // inside a subquery and comment text stay as they are, and an unclosed comment runs to the end
    // of the statement.
    for (const Case& c : std::vector<Case>{
             {"select now", "select qz_now()"},
             {"select GetDate()", "select qz_now()"},
             {"select top 1 Id from report order by Id desc", "select Id from report order by Id desc limit 1"},
             {"select * from t where d>=#2008-03-05# and d<=#2008-03-31#",
              "select * from t where d>='2008-03-05' and d<='2008-03-31'"},
             {"select '#2008-03-05#', [now], s.now from t", "select '#2008-03-05#', [now], s.now from t"},
             {"select Notes from t where Name like '%now%'", "select Notes from t where Name like '%now%'"},
             {"select (select top 2 x from y) from z", "select (select top 2 x from y) from z"},
             {"select /* it's now */ now from t /* #2008-03-05#", "select /* it's now */ qz_now() from t /* #2008-03-05#"},
         })
        EXPECT_EQ(qzAdo::TranslateJetSql(c.in), c.out) << c.in;
}

TEST(AdoSql, TextOrderTakesTheCollation)
{
    // Title and Name hold text, Id and Signdate do not.
    const qzAdo::TIsTextColumn isText = [](const std::string& q, const std::string& c) {
        return (SameText(c, "Title") || SameText(c, "Name") || c == "姓名") && q != "k";
    };
    struct Case {
        std::string in, out;
    };
    // Only an outer order by term that names a text column gains collate qz_zh. A term with its
    // own collate, an expression, a position number, a qualifier the callback rejects, or an order
    // inside a subquery is left alone, and a keyword such as offset ends the term.
    for (const Case& c : std::vector<Case>{
             {"select Id,Title from report where GrpId=? order by Title",
              "select Id,Title from report where GrpId=? order by Title collate qz_zh"},
             {"select * from students order by Id", "select * from students order by Id"},
             {"select * from students s ORDER  BY s.Name desc, s.Id limit 5",
              "select * from students s ORDER  BY s.Name collate qz_zh desc, s.Id limit 5"},
             {"select * from t order by [Name] asc nulls last, \"Title\";",
              "select * from t order by [Name] collate qz_zh asc nulls last, \"Title\" collate qz_zh;"},
             {"select * from t order by Name collate nocase", "select * from t order by Name collate nocase"},
             {"select * from t order by lower(Name), 2, Name || 'x'", "select * from t order by lower(Name), 2, Name || 'x'"},
             {"select * from t order by k.Name", "select * from t order by k.Name"},
             {"select * from t order by 姓名", "select * from t order by 姓名 collate qz_zh"},
             // A subquery's order is not the statement's; quotes and comments are not clauses.
             {"select * from (select * from t order by Name) x where x.Id>0",
              "select * from (select * from t order by Name) x where x.Id>0"},
             {"select 'order by Name' from t -- order by Title", "select 'order by Name' from t -- order by Title"},
             {"select * from (select Name from t order by Id) order by Name",
              "select * from (select Name from t order by Id) order by Name collate qz_zh"},
             {"select Name from a union select Title from b order by 1", "select Name from a union select Title from b order by 1"},
             {"select * from t order by", "select * from t order by"},
             {"select * from t order by Name offset", "select * from t order by Name collate qz_zh offset"},
             {"update t set Name='order by Name'", "update t set Name='order by Name'"},
         })
        EXPECT_EQ(qzAdo::CollateTextOrder(c.in, isText), c.out) << c.in;
}

TEST(AdoSql, ParameterParsing)
{
    TParameters p;
    std::string sql = p.ParseSQL(
        "select ':no', [a:b] from t where x=:Id and y=:name and z=:ID and t='12:30' and w=::x -- :c\n and v=:v2", true);
    // z=:ID reuses the parameter Id, so three distinct names remain. The markers inside ':no',
    // [a:b], '12:30' and the line comment are not markers, and ::x becomes a literal :x.
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0]->Name(), "Id");
    EXPECT_EQ(p[1]->Name(), "name");
    EXPECT_EQ(p[2]->Name(), "v2");
    EXPECT_EQ(sql, "select ':no', [a:b] from t where x=? and y=? and z=? and t='12:30' and w=:x -- :c\n and v=?");
    // A comment's text is no marker, and a quote inside it opens no literal.
    EXPECT_EQ(p.ParseSQL("select /* don't :c */ :d /* :e", true), "select /* don't :c */ ? /* :e");
    // Each parse rebuilds the list from the new statement: the earlier three parameters give way
    // to the one d.
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p[0]->Name(), "d");
    sql = p.ParseSQL(
        "select ':no', [a:b] from t where x=:Id and y=:name and z=:ID and t='12:30' and w=::x -- :c\n and v=:v2", true);
    p[1]->SetValue("kept");
    // Parsing again keeps the value of a parameter whose name comes back in any case, drops the
    // names no longer used, and adds new ones empty.
    p.ParseSQL("select :Name, :Other", true);
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.ParamByName("NAME")->Value().AsString(), "kept");
    EXPECT_TRUE(p.ParamByName("other")->Value().IsEmpty());
}

// Names are found as SameText finds them, the first one alike winning:
// ASCII letters in either case (after other letters too), other letters
// only as they are, no prefix taken for the whole.
TEST(AdoSql, ParametersFoundByNameInEitherCase)
{
    TParameters p;
    for (const char* n : {"Idcode", "id", "ID", "名称", "Ω", "ab", "Жd", "名a"}) p.CreateParameter(n, ftString, pdInput, 0, Null());
    // ID and iD find index 1, the lowercase id, ahead of the later ID. ЖD finds Жd because only
    // its ASCII letter differs in case, while жd and ω miss, as Cyrillic and Greek letters match
    // only exactly.
    const struct {
        const char* Name;
        int Index;   // -1: absent
    } cases[] = {
        {"ID", 1}, {"iD", 1}, {"IDCODE", 0}, {"idcodE", 0}, {"I", -1}, {"idc", -1}, {"idcodex", -1},
        {"名称", 3}, {"名", -1}, {"Ω", 4}, {"ω", -1}, {"Ωx", -1}, {"AB", 5}, {"abc", -1}, {"", -1},
        {"ЖD", 6}, {"жd", -1}, {"Ж", -1}, {"名A", 7}, {"名aa", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TParameter* found = p.FindParam(c.Name);
        EXPECT_EQ(found, c.Index < 0 ? nullptr : p[c.Index]);
        // Each miss also makes ParamByName raise, so the two lookups agree.
        if (c.Index < 0) EXPECT_THROW(p.ParamByName(c.Name), EDatabaseError);
    }
}

// Names within ASCII are found through an index of the list, which must
// answer as the search does after every change: a parameter added, deleted,
// renamed, assigned over or moved, and a name two parameters share.
TEST(AdoSql, ParametersFoundByNameAfterTheListChanges)
{
    TParameters p;
    for (const char* n : {"Id", "Name", "Signdate", "name"}) p.CreateParameter(n, ftString, pdInput, 0, Null());
    EXPECT_EQ(p.FindParam("ID"), p[0]);
    EXPECT_EQ(p.FindParam("NAME"), p[1]) << "the first of two alike";
    EXPECT_EQ(p.FindParam("signDATE"), p[2]);
    EXPECT_EQ(p.FindParam("Sign"), nullptr);

    p[3]->SetIndex(0);   // the later "name" now comes first
    EXPECT_EQ(p.FindParam("Name"), p[0]);
    EXPECT_EQ(p[0]->Name(), "name");
    // Deleting the first leaves Id, Name, Signdate, so the earlier Name is found again, now at
    // index 1.
    p.Delete(0);
    EXPECT_EQ(p.FindParam("name"), p[1]);
    EXPECT_EQ(p[1]->Name(), "Name");

    p[2]->SetName("Drivetype");
    EXPECT_EQ(p.FindParam("signdate"), nullptr);
    EXPECT_EQ(p.FindParam("DRIVETYPE"), p[2]);
    // The list then reads Drivetype, Name, Drivetype: the first Drivetype wins and no Id is left.
    p[0]->Assign(p[2]);   // the name comes with the rest
    EXPECT_EQ(p.FindParam("drivetype"), p[0]);
    EXPECT_EQ(p.FindParam("Id"), nullptr);

    TParameter* added = p.CreateParameter("Id", ftInteger, pdInput, 0, Null());
    EXPECT_EQ(p.FindParam("id"), added);
    p.CreateParameter("名称", ftString, pdInput, 0, Null());   // beyond ASCII: every name is searched for
    // Id was added at index 3, behind both Drivetypes, and 名称 at index 4, the last.
    EXPECT_EQ(p.FindParam("ID"), added);
    EXPECT_EQ(p.FindParam("名称"), p[p.Count() - 1]);
    EXPECT_EQ(p.FindParam("Drivetype"), p[0]);
    // Clear must empty the index as well as the list.
    p.Clear();
    EXPECT_EQ(p.FindParam("Id"), nullptr);
}

// A date reaches the file as ISO text: the date alone at midnight, the
// seconds when there is a time, the milliseconds when there are any; every
// part in at least its width of digits.
TEST(AdoSql, DatesReachTheFileAsIsoText)
{
    const struct {
        int Y, Mo, D, H, Mi, S, Ms;
        const char* Text;
    } cases[] = {
        {2008, 3, 7, 0, 0, 0, 0, "2008-03-07"},
        {1, 1, 1, 0, 0, 0, 0, "0001-01-01"},
        {987, 10, 31, 0, 0, 0, 0, "0987-10-31"},
        {9999, 12, 31, 23, 59, 59, 0, "9999-12-31 23:59:59"},
        {1899, 12, 30, 0, 0, 1, 0, "1899-12-30 00:00:01"},
        {2026, 1, 2, 3, 4, 5, 6, "2026-01-02 03:04:05.006"},
        {2026, 11, 22, 13, 0, 0, 450, "2026-11-22 13:00:00.450"},
    };
    // Milliseconds always take three digits, so 6 prints as .006 and 450 as .450; a year below
    // 1000 is zero-padded, so 987 prints as 0987.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(qzAdo::DateTimeToIso(EncodeDateTime(c.Y, c.Mo, c.D, c.H, c.Mi, c.S, c.Ms)), c.Text);
    }
}

TEST(AdoSql, ConnectionStringKeysAndServerTranslation)
{
    std::string jet = "Provider=Microsoft.Jet.OLEDB.4.0;Mode = ReadWrite;Jet OLEDB:Database Password=pw;Data Source=C:\\a.mdb;Persist Security Info=True";
    EXPECT_EQ(qzAdo::ConnStrValue(jet, "data source"), "C:\\a.mdb");
    // Keys match without regard to case, and the spaces around = in Mode = ReadWrite belong to
    // neither the key nor the value.
    EXPECT_EQ(qzAdo::ConnStrValue(jet, "Mode"), "ReadWrite");
    EXPECT_TRUE(qzAdo::IsJetProvider(jet));
    // A double-quoted value keeps its semicolons and loses its quotes.
    EXPECT_EQ(qzAdo::ConnStrValue("Provider=X;Extended Properties=\"DSN=a;UID=b\";User ID=u", "Extended Properties"), "DSN=a;UID=b");

    TScratch scratch;
    // The registry is kept in a file inside the scratch folder, so the alias written below stays
    // within this test.
    TRegistry::SetStoreFileName(scratch.Dir + "/registry.ini");
    unsetenv("QZ_ODBC_DRIVER");
    // Password=p;w}d ends the password at the semicolon, so only p reaches PWD. Persist Security
    // Info and Use Procedure for Prepare have no counterpart in the output, and Workstation ID
    // becomes WSID.
    std::string sql = "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=p;w}d;Initial Catalog=school;"
                      "Data Source=DBHOST;Use Procedure for Prepare=1;Workstation ID=QZWS";
    // No alias: the server name as it is, the driver's default port.
    EXPECT_EQ(qzAdo::OdbcConnectionString(sql),
              "DRIVER={FreeTDS};SERVER=DBHOST;DATABASE=school;UID=sa;PWD=p;WSID=QZWS;ClientCharset=UTF-8;");
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft\\MSSQLServer\\Client\\ConnectTo", true));
        // The alias's second and third comma-separated parts become SERVER and PORT in place of
        // the name DBHOST.
        reg.WriteString("DBHOST", "DBMSSOCN,10.0.0.7,1500");
    }
    EXPECT_EQ(qzAdo::OdbcConnectionString("Provider=SQLOLEDB.1;Data Source=DBHOST;Password=a;b;User ID=u"),
              "DRIVER={FreeTDS};SERVER=10.0.0.7;PORT=1500;UID=u;PWD=a;ClientCharset=UTF-8;");
    // With no alias, a port after a comma in Data Source becomes PORT; Password=x;y again keeps
    // only x.
    EXPECT_EQ(qzAdo::OdbcConnectionString("Provider=SQLOLEDB.1;Data Source=h,1444;User ID=u;Password=x;y"),
              "DRIVER={FreeTDS};SERVER=h;PORT=1444;UID=u;PWD=x;ClientCharset=UTF-8;");
    // A quoted password keeps its semicolon and is written in braces, PWD={a;b}.
    EXPECT_EQ(qzAdo::OdbcConnectionString("Provider=SQLOLEDB.1;Data Source=h;User ID=u;Password=\"a;b\""),
              "DRIVER={FreeTDS};SERVER=h;UID=u;PWD={a;b};ClientCharset=UTF-8;");
    // A string for the ODBC provider passes on its keys other than Provider, each ending in a
    // semicolon.
    EXPECT_EQ(qzAdo::OdbcConnectionString("Provider=MSDASQL.1;DSN=school;UID=u"), "DSN=school;UID=u;");
    TRegistry::SetStoreFileName("");
}

TEST_F(AdoFile, TextOrdersAsTheChineseCollationAndTheFileStaysPlain)
{
    // The report centre's layouts of one group, saved in the binary order's
    // reverse so that neither the order of the rows nor the bytes can pass.
    const auto& titles = CollationCases::kReportTitlesInOrder;
    for (size_t k = 0; k < std::size(titles); ++k)
        Exec("insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)",
             {{"Id", int(k) + 1}, {"GroupId", 1003}, {"Title", std::string(CollationCases::kReportTitlesInBinaryOrder[std::size(titles) - 1 - k])}});
    // A title of another group, which the GrpId filter must keep out of the ordered list.
    Exec("insert into report(Id,GrpId,Title)values(99,1004,'按日收费')");
    // Collects the last column of each row as text, so a select of Id and Title yields the titles
    // only.
    auto column = [&](const std::string& sql, std::vector<std::pair<std::string, Variant>> params = {}) {
        TADOQuery q;
        q.SetConnection(&Conn);
        q.SQL()->SetText(sql);
        for (auto& [n, v] : params) q.Parameters()->ParamByName(n)->SetValue(v);
        q.Open();
        std::vector<std::string> r;
        for (; !q.Eof(); q.Next()) r.push_back(q.Fields()->Fields(q.Fields()->Count() - 1)->AsString());
        return r;
    };
    const std::vector<std::string> want(std::begin(titles), std::end(titles));
    EXPECT_EQ(column("select Id,Title from report where GrpId=:GroupId order by Title", {{"GroupId", 1003}}), want);
    std::vector<std::string> down(want.rbegin(), want.rend());
    // A qualified r.Title under desc must take the collation too, giving exactly the reverse list.
    EXPECT_EQ(column("select Id, r.Title from report r where GrpId=1003 order by r.Title desc"), down);

    // The school's names, through a table's text column.
    for (size_t k = 0; k < std::size(CollationCases::kNamesAsEntered); ++k)
        AddStudent(int(k) + 1, std::string(CollationCases::kNamesAsEntered[k]), Null());
    const std::vector<std::string> names(std::begin(CollationCases::kNamesInOrder), std::end(CollationCases::kNamesInOrder));
    EXPECT_EQ(column("select Name from students order by Name"), names);
    // top 3 becomes a limit placed after the collated order, so the first three names in that
    // order come back.
    EXPECT_EQ(column("select top 3 Name from students order by Name"), std::vector<std::string>(names.begin(), names.begin() + 3));
    // A data set sorted on the client (the sort dialog, the query windows)
    // gives the same order, ascending and descending.
    {
        TADODataSet ds;
        ds.SetConnection(&Conn);
        ds.SetCommandText("select Id, Name from students order by Id");
        ds.Open();
        auto sorted = [&](const std::string& sort) {
            ds.SetSort(sort);
            std::vector<std::string> r;
            for (ds.First(); !ds.Eof(); ds.Next()) r.push_back(ds.FieldByName("Name")->AsString());
            return r;
        };
        EXPECT_EQ(sorted("Name"), names);
        EXPECT_EQ(sorted("Name DESC"), std::vector<std::string>(names.rbegin(), names.rend()));
    }

    // Keys and dates keep their order and their index.
    EXPECT_EQ(column("select Id from students where Id<4 order by Id desc"), (std::vector<std::string>{"3", "2", "1"}));
    // A separate read-only handle on the file, used to read query plans and the stored schema
    // directly.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto plan = [&](const std::string& sql) {
        std::string r;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, ("explain query plan " + sql).c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) r += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("; ");
        sqlite3_finalize(st);
        return r;
    };
    auto engine = qzAdo::CreateSqliteEngine(File, true);
    engine->Open(5, 5);
    // Orders on keys and dates must come through translation unchanged, since a collation there
    // would keep the engine from using their indexes.
    for (const char* sql : {"select * from students order by Id", "select * from receipts where StudentId=1 order by Recdate",
                            "select * from students order by Signdate desc, Id"})
        EXPECT_EQ(engine->Translate(sql), sql);
    // A TEMP B-TREE step in the plan would mean the engine sorts the rows itself instead of
    // walking the key's index.
    EXPECT_EQ(plan("select * from students order by Id").find("TEMP B-TREE"), std::string::npos);

    // The file needs nothing of the program: the schema names no collation,
    // and the standard shell reads it, orders it (in its own way) and finds it sound.
    sqlite3_stmt* st = nullptr;
    // No stored statement in sqlite_master mentions qz_zh, so a tool without the program's
    // collation can still open and read every table.
    ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*) from sqlite_master where sql like '%qz_zh%'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    Conn.Close();
    const std::string out = Scratch.Dir + "/shell.txt";
    ASSERT_EQ(std::system(("sqlite3 '" + File + "' 'pragma integrity_check; select Title from report where GrpId=1003 order by Title;' > '" +
                           out + "' 2>&1").c_str()), 0);
    std::string shell = ReadFile(out);
    EXPECT_EQ(shell.substr(0, 3), "ok\n") << shell;
    EXPECT_NE(shell.find("出纳日报\n按日收费"), std::string::npos) << shell;   // the engine's own order there
}

TEST_F(AdoFile, TransactionsRolledBackLeaveNoTrace)
{
    EXPECT_EQ(Conn.BeginTrans(), 1);
    AddStudent(1, "a", Null());
    EXPECT_EQ(Conn.BeginTrans(), 2);
    AddStudent(2, "b", Null());
    // Rolling back level 2 undoes only student 2; the commit at level 1 keeps students 1 and 3,
    // hence the count of 2.
    Conn.RollbackTrans();
    AddStudent(3, "c", Null());
    Conn.CommitTrans();
    EXPECT_EQ(Scalar("select count(*) from students").AsInteger(), 2);
    Conn.BeginTrans();
    Exec("delete from students");
    Exec("update [backup] set TypeId=3");
    Conn.RollbackTrans();
    EXPECT_EQ(Scalar("select count(*) from students").AsInteger(), 2);
    EXPECT_EQ(Scalar("select TypeId from [backup]").AsInteger(), 0);
    EXPECT_FALSE(Conn.InTransaction());
    // With no transaction open, CommitTrans raises.
    EXPECT_THROW(Conn.CommitTrans(), EADOError);
    // A transaction still open when the connection closes is rolled back.
    Conn.BeginTrans();
    AddStudent(9, "z", Null());
    Conn.Close();
    Conn.Open();
    EXPECT_EQ(Scalar("select count(*) from students where Id=9").AsInteger(), 0);
}

TEST_F(AdoFile, BatchOptimisticSetsKeepChangesLocal)
{
    for (int i = 1; i <= 3; ++i) AddStudent(i, "s" + std::to_string(i), Null());
    TADODataSet ds;
    ds.SetConnection(&Conn);
    ds.SetLockType(ltBatchOptimistic);
    ds.SetCommandTimeout(120);
    ds.SetCommandText("select * from students order by Id");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Edit();
    ds.FieldByName("Name")->SetAsString("changed");
    ds.Post();
    ds.Last();
    ds.Delete();
    ds.Append();
    ds.FieldByName("Id")->SetAsInteger(10);
    ds.Post();
    // Three rows, less the deleted last one, plus the appended one make three in the set; the file
    // still holds its own three rows and the name s1.
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(Scalar("select Name from students where Id=1").AsString(), "s1");
    EXPECT_EQ(Scalar("select count(*) from students").AsInteger(), 3);
    // Requery reads the file again and drops the local edit, so the first row's name is s1 once
    // more.
    ds.Requery();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "s1");
    ds.SetSort("Id DESC");
    ds.First();
    // Id DESC puts Id 3 first. With Name ASC,Id DESC, s1 comes first, as s1 < s2 < s3, so Id 1
    // leads.
    EXPECT_EQ(ds.FieldByName("Id")->AsInteger(), 3);
    ds.SetSort("Name ASC,Id DESC");
    ds.First();
    EXPECT_EQ(ds.FieldByName("Id")->AsInteger(), 1);
    // A sort on an unknown field raises; an empty sort returns to the statement's own order by Id.
    EXPECT_THROW(ds.SetSort("Nope"), EDatabaseError);
    ds.SetSort("");
    ds.First();
    EXPECT_EQ(ds.FieldByName("Id")->AsInteger(), 1);
    // The sets on a connection close with it.
    Conn.Close();
    EXPECT_FALSE(ds.Active());
}

TEST_F(AdoFile, JoinedQueryWithPersistentFields)
{
    Exec("insert into employees(Id, Name) values (7, '李教练')");
    Exec("insert into students(Id, Name, SalemanId) values (1, '王五', 7)");
    Exec("insert into students(Id, Name) values (2, '赵六')");
    Exec("insert into classes(StudentId, Classname) values (1, '一班')");
    TADOQuery q;
    q.SetConnection(&Conn);
    auto* id = new TIntegerField(&q);
    id->SetFieldName("Id");
    id->SetDataSet(&q);
    auto* saleman = new TStringField(&q);
    saleman->SetFieldName("SalemanName");
    saleman->SetDisplayLabel("业务员");
    saleman->SetDisplayWidth(75);
    saleman->SetDataSet(&q);
    q.SQL()->SetText("select s.*, e1.Name as SalemanName  from ((((students s left join employees e1 on s.SalemanId=e1.Id) "
                     "left join classes l on l.StudentId=s.Id)  left join graduates g on g.StudentId=s.Id)  left join "
                     "dropouts p on p.StudentId=s.Id)   order by s.Id");
    q.Open();
    // With persistent fields declared, the set exposes only those two, not every column of the
    // four joins.
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(saleman->AsString(), "李教练");
    q.Next();
    // Student 2 has no salesperson, so the left join leaves SalemanName Null.
    EXPECT_TRUE(saleman->IsNull());
    EXPECT_TRUE(q.Locate("Id", 1, {}));
    // The display label set before opening survives the open and the Locate.
    EXPECT_EQ(saleman->DisplayLabel(), "业务员");
}

TEST_F(AdoFile, BlobParameterFromStreamAndBack)
{
    std::string bytes;
    // All 256 byte values appear, with 0 to 43 twice. Any text conversion, or an early stop at a
    // zero byte, would change the bytes read back.
    for (int i = 0; i < 300; ++i) bytes += char(i & 0xff);
    TStringStream src(bytes);
    TADOCommand cmd;
    cmd.SetConnection(&Conn);
    cmd.SetCommandText("insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GrpId,:Title,:Fr3File)");
    cmd.Parameters()->ParamByName("Id")->SetValue(1);
    cmd.Parameters()->ParamByName("GrpId")->SetValue(1003);
    cmd.Parameters()->ParamByName("Title")->SetValue(Variant::FromWide("收费单"));
    cmd.Parameters()->ParamByName("Fr3File")->LoadFromStream(&src, ftBlob);
    EXPECT_EQ(cmd.Execute(), 1);
    TADODataSet ds;
    ds.SetConnection(&Conn);
    ds.SetCommandText("select * from report where Id=:Id");
    ds.Parameters()->ParamByName("Id")->SetValue(1);
    ds.Open();
    auto* blob = DynamicCast<TBlobField>(ds.FieldByName("Fr3File"));
    ASSERT_NE(blob, nullptr);
    TMemoryStream out;
    blob->SaveToStream(&out);
    EXPECT_EQ(std::string(static_cast<char*>(out.Memory()), size_t(out.Size())), bytes);
    EXPECT_EQ(ds.FieldByName("Title")->DataType(), ftWideString);
    EXPECT_EQ(ds.FieldByName("Title")->AsString(), "收费单");
}

TEST_F(AdoFile, FieldDefsWithoutOpening)
{
    TADOTable t;
    t.SetConnection(&Conn);
    t.SetTableName("exams");
    // FieldDefs can be read from the table's declaration without opening it.
    t.FieldDefs()->Update();
    EXPECT_FALSE(t.Active());
    ASSERT_GE(t.FieldDefs()->IndexOf("Examdate"), 0);
    EXPECT_EQ(t.FieldDefs()->Find("Examdate")->DataType(), ftDateTime);
    EXPECT_EQ(t.FieldDefs()->Find("IsPass")->DataType(), ftBoolean);
    t.SetReadOnly(true);
    t.Open();
    EXPECT_FALSE(t.CanModify());
    // A read-only table refuses Append with a data-set error.
    EXPECT_THROW(t.Append(), EDatabaseError);
}

TEST(AdoBadInput, BrokenForeignAndMissingFiles)
{
    TScratch s;
    struct Case {
        std::string name;
        std::string content;   // empty: the file does not exist
        std::string expect;
    };
    // The header that database files begin with, followed by filler, so the file passes a first
    // look but cannot be read.
    std::string header = std::string("SQLite format 3") + '\0';
    std::string garbage = header + std::string(4000, '\x5a');
    std::vector<Case> cases = {
        {"missing.mdb", "", "找不到文件"},
        {"text.mdb", "this is not a database, just some text\n", "不能打开数据库文件"},
        {"broken.mdb", garbage, "不能打开数据库文件"},
    };
    for (const Case& c : cases) {
        std::string file = s.Dir + "/" + c.name;
        if (!c.content.empty()) {
            std::ofstream out(file, std::ios::binary);
            out << c.content;
        }
        TADOConnection conn;
        conn.SetConnectionString(JetString(file));
        try {
            conn.Open();
            FAIL() << c.name;
        } catch (const EADOError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << c.name << ": " << e.what();
        }
        // A failed Open leaves the connection unconnected, whatever the cause.
        EXPECT_FALSE(conn.Connected());
    }
    TADOConnection none;
    // A connection with no string at all fails to open as well.
    EXPECT_THROW(none.Open(), EADOError);
}

namespace {
class TFakeWorkbook : public IWorkbookReader {
public:
    std::vector<std::string> SheetNames() override { return {"学员", "Sheet2"}; }
    void ReadSheet(const std::string& sheet, std::vector<std::string>& titles,
                   std::vector<std::vector<Variant>>& rows) override
    {
        if (sheet != "学员") return;
        // Only the 学员 sheet has rows; its fourth title is empty, and its column holds a number in
        // one row and a text in the other.
        titles = {"姓名", "报名日期", "费用", ""};
        rows = {{Variant("王五"), Variant::FromDate(EncodeDate(2008, 3, 5)), Variant(1200.0), Variant(1.0)},
                {Variant("李四"), Null(), Variant(800.5), Variant("备注")}};
    }
};
}

TEST(AdoWorkbook, SheetsAreReadOnlyTables)
{
    TScratch s;
    std::string file = s.Dir + "/students.xls";
    std::ofstream(file) << "x";
    TADOConnection conn;
    conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Excel 8.0;DATABASE=" + file);
    qzAdo::SetWorkbookOpener(nullptr);
    // With no workbook opener set, a workbook connection cannot open.
    EXPECT_THROW(conn.Open(), EADOError);
    qzAdo::SetWorkbookOpener([](const std::string&) { return std::make_unique<TFakeWorkbook>(); });
    conn.SetMode(cmShareDenyNone);
    conn.Open();
    TStringList sheets;
    conn.GetTableNames(&sheets, false);
    ASSERT_EQ(sheets.Count(), 2);
    // Sheets are listed with a trailing $, the form in which they are then named in brackets.
    EXPECT_EQ(sheets[0], "学员$");
    TADOTable t;
    t.SetConnection(&conn);
    t.SetReadOnly(true);
    t.SetCommandText("[" + sheets[0] + "]");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.Fields()->Fields(0)->FieldName(), "姓名");
    // An empty title names the column F plus its 1-based position, here F4.
    EXPECT_EQ(t.Fields()->Fields(3)->FieldName(), "F4");
    EXPECT_EQ(t.FieldByName("报名日期")->DataType(), ftDateTime);
    EXPECT_EQ(t.FieldByName("费用")->DataType(), ftFloat);
    // F4, holding 1.0 in one row and text in the other, is read as text, and the 1.0 shows as 1.
    EXPECT_EQ(t.FieldByName("F4")->AsString(), "1");
    t.Next();
    EXPECT_EQ(t.FieldByName("姓名")->AsString(), "李四");
    EXPECT_TRUE(t.FieldByName("报名日期")->IsNull());
    // Sheets take no writes, so a delete raises.
    EXPECT_THROW(conn.Execute("delete from [学员$]"), EADOError);
    TADOTable missing;
    missing.SetConnection(&conn);
    missing.SetTableName("Nope$");
    EXPECT_THROW(missing.Open(), EADOError);
    // Clears the opener so that later tests start without one.
    qzAdo::SetWorkbookOpener(nullptr);
}

namespace {
std::string Repeat(const std::string& piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// Columns of texts around the 255 characters a text column holds, in
// characters of one and of three bytes, the longest not always first.
class TWideWorkbook : public IWorkbookReader {
public:
    std::vector<std::string> SheetNames() override { return {"宽"}; }
    void ReadSheet(const std::string&, std::vector<std::string>& titles,
                   std::vector<std::vector<Variant>>& rows) override
    {
        titles = {"Chinese255", "Mixed256", "Ascii256", "Number"};
        rows = {{Variant(Repeat("宽", 255)), Variant(Repeat("宽", 200)), Variant("a"), Variant(1.0)},
                {Variant("x"), Variant(Repeat("a", 256)), Variant(Repeat("b", 255)), Variant("t")},
                {Variant(Repeat("a", 254)), Variant(Repeat("宽", 100)), Variant(Repeat("c", 256)),
                 Variant(Repeat("宽", 300))}};
    }
};
}

TEST(AdoWorkbook, ATextColumnLongerThan255CharactersIsAMemo)
{
    TScratch s;
    std::string file = s.Dir + "/wide.xls";
    std::ofstream(file) << "x";
    qzAdo::SetWorkbookOpener([](const std::string&) { return std::make_unique<TWideWorkbook>(); });
    TADOConnection conn;
    conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Excel 8.0;DATABASE=" + file);
    conn.SetMode(cmShareDenyNone);
    conn.Open();
    TADOTable t;
    t.SetConnection(&conn);
    t.SetReadOnly(true);
    t.SetCommandText("[宽$]");
    t.Open();
    const struct {
        const char* Name;
        TFieldType Type;
    } cases[] = {{"Chinese255", ftWideString}, {"Mixed256", ftMemo}, {"Ascii256", ftMemo}, {"Number", ftMemo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(t.FieldByName(c.Name)->DataType(), c.Type);
        if (c.Type == ftWideString) EXPECT_EQ(t.FieldByName(c.Name)->Size(), 255);
    }
    EXPECT_EQ(t.FieldByName("Chinese255")->AsString(), Repeat("宽", 255));
    qzAdo::SetWorkbookOpener(nullptr);
}

TEST_F(AdoFile, EightBitTextReachesTheFileAsUtf8AndFiltersIgnoreCase)
{
    // A GBK byte string (from an 8-bit file or control) is stored as UTF-8.
    Exec("insert into recitems(Id, Name, Notes) values (:Id, :Name, :Notes)",
         {{"Id", 1}, {"Name", Utf8ToGbk("学费")}, {"Notes", "Tuition"}});
    EXPECT_EQ(Scalar("select Name from recitems").AsString(), "学费");
    EXPECT_EQ(Scalar("select count(*) from recitems where Name='学费'").AsInteger(), 1);
    TADODataSet ds;
    ds.SetConnection(&Conn);
    ds.SetCommandText("select * from recitems");
    ds.Open();
    // The filter's like ignores case, so TUITION matches Tuition.
    ds.SetFilter("Notes like '%TUITION%'");
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 1);
    // Changing the filter text while Filtered stays on applies the new filter at once.
    ds.SetFilter("Name like '%学%'");
    EXPECT_EQ(ds.RecordCount(), 1);
}

// Rows of a statement whose columns are all declared reach the set as they
// are read; with a column the file does not declare they come after the
// last row. Either way every value arrives in its column's type alike, also
// values the file keeps in another kind than the column declares.
TEST_F(AdoFile, ValuesInAnotherKindThanDeclaredArriveAlikeReadAsTheyComeOrAfterTheLastRow)
{
    Exec("create table mixed (Id integer, Big bigint, Small smallint, Paid money, Rate real, Flag bit, "
         "Day datetime, At time, Name varchar(20), Wide nvarchar(20), Raw blob, Notes memo)");
    Exec("insert into mixed values (1, 5000000000, 7, 12.5, 1.25, 1, '2008-03-05 10:20:30', '10:20:30', '张三', "
         "'宽', x'0102', '备注')");
    Exec("insert into mixed values ('abc', '12x', 3.9, '9.99', '1e3', 'yes', 45000.5, 'bad', null, 7, 5, 3.5)");
    // 3.7 stored in the integer Id reads back rounded, as 4.
    Exec("insert into mixed (Id) values (3.7)");
    // Empty texts and bytes are values, not Null.
    Exec("insert into mixed (Id, Name, Raw, Notes) values (5, '', x'', '')");
    TADOQuery read, kept;
    read.SetConnection(&Conn);
    read.SQL()->SetText("select * from mixed order by rowid");
    read.Open();
    kept.SetConnection(&Conn);
    kept.SQL()->SetText("select m.*, 1 + 1 as Two from mixed m order by rowid");
    kept.Open();
    ASSERT_EQ(read.RecordCount(), 4);
    ASSERT_EQ(kept.RecordCount(), 4);
    ASSERT_EQ(kept.FieldCount(), read.FieldCount() + 1);
    for (read.First(), kept.First(); !read.Eof(); read.Next(), kept.Next())
        for (int i = 0; i < read.FieldCount(); ++i) {
            TField* a = read.Fields()->Fields(i);
            TField* b = kept.FieldByName(a->FieldName());
            SCOPED_TRACE(a->FieldName() + " of record " + std::to_string(read.RecNo()));
            EXPECT_EQ(a->DataType(), b->DataType());
            EXPECT_EQ(a->AsVariant().VType(), b->AsVariant().VType());
            EXPECT_EQ(a->AsString(), b->AsString());
            EXPECT_EQ(a->IsNull(), b->IsNull());
        }
    // What the conversions make of them.
    read.First();
    EXPECT_EQ(read.FieldByName("Big")->AsVariant().VType(), varInt64);
    EXPECT_EQ(read.FieldByName("Big")->AsLargeInt(), 5000000000LL);
    EXPECT_DOUBLE_EQ(read.FieldByName("Day")->AsDateTime(), EncodeDate(2008, 3, 5) + EncodeTime(10, 20, 30, 0));
    EXPECT_EQ(read.FieldByName("Name")->AsString(), "张三");
    // Row two holds text where numbers are declared: 'abc' gives a Null Id, '12x' a Big of 0,
    // 'yes' a true Flag, '1e3' a Rate of 1000 and 'bad' a Null time. A number in a text column
    // reads as its text.
    read.Next();
    EXPECT_TRUE(read.FieldByName("Id")->IsNull());
    EXPECT_EQ(read.FieldByName("Big")->AsLargeInt(), 0);
    EXPECT_TRUE(read.FieldByName("Flag")->AsBoolean());
    EXPECT_DOUBLE_EQ(read.FieldByName("Rate")->AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(read.FieldByName("Day")->AsDateTime(), 45000.5);
    EXPECT_TRUE(read.FieldByName("At")->IsNull());
    EXPECT_EQ(read.FieldByName("Wide")->AsString(), "7");
    EXPECT_EQ(read.FieldByName("Notes")->AsString(), "3.5");
    read.Next();
    EXPECT_EQ(read.FieldByName("Id")->AsInteger(), 4);
    EXPECT_TRUE(read.FieldByName("Name")->IsNull());
    read.Next();
    for (const char* name : {"Name", "Raw", "Notes"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(read.FieldByName(name)->IsNull());
        EXPECT_EQ(read.FieldByName(name)->AsVariant().VType(), varString);
        EXPECT_EQ(read.FieldByName(name)->AsString(), "");
    }
}

// Fields of another type than their text columns take each fetched text in
// the form they give it when it is set: a wide text field keeps each as it
// is, as a wide text, one longer than its size too (the database holds it
// whole, and so it shows and is saved); a text field keeps the column's
// text; an integer field
// converts it. Alike whether the rows come as they are read or after the
// last one.
TEST_F(AdoFile, FieldsOfAnotherTypeTakeFetchedTextsInTheirOwnForm)
{
    Exec("create table texts (Id integer, Name varchar(20), Code varchar(20), Num varchar(20), Notes varchar(20))");
    const std::string texts[] = {"abc", "abcd", "恒岳", "恒岳驾校", "", "驾a\xFF", "12"};
    for (int i = 0; i < int(std::size(texts)); ++i) {
        // Index 5 is skipped here and written separately below.
        if (i == 5) continue;
        Exec("insert into texts values (:Id, :Name, :Code, :Num, :Notes)",
             {{"Id", i}, {"Name", texts[i]}, {"Code", texts[i]}, {"Num", texts[i]}, {"Notes", texts[i]}});
    }
    // Bytes that are not UTF-8 (a parameter would take them for 8-bit text).
    Exec("insert into texts select 5, t, t, t, t from (select cast(x'E9A9BE61FF' as text) as t)");
    // A row with only an Id must give every text field Null.
    Exec("insert into texts (Id) values (99)");
    for (const char* sql : {"select Id, Name, Code, Num, Notes from texts order by Id",
                            "select t.*, 1 + 1 as Two from texts t order by Id"}) {
        SCOPED_TRACE(sql);
        TADOQuery q;
        q.SetConnection(&Conn);
        auto add = [&q](TField* f, const char* name, int size) {
            f->SetFieldName(name);
            if (size) f->SetSize(size);
            f->SetDataSet(&q);
            return f;
        };
        // In another order than the columns.
        TField* notes = add(new TMemoField(&q), "Notes", 0);
        // Size 3 is shorter than several of the texts, so the field's keeping them whole shows.
        TField* name = add(new TWideStringField(&q), "Name", 3);
        TField* id = add(new TIntegerField(&q), "Id", 0);
        TField* num = add(new TIntegerField(&q), "Num", 0);
        // Size 2, shorter than most texts, while the field still returns the column's text
        // unchanged.
        TField* code = add(new TStringField(&q), "Code", 2);
        q.SQL()->SetText(sql);
        q.Open();
        ASSERT_EQ(q.RecordCount(), int(std::size(texts)) + 1);
        for (; !q.Eof(); q.Next()) {
            const int i = id->AsInteger();
            SCOPED_TRACE(i);
            if (i == 99) {
                for (TField* f : {name, code, num, notes}) EXPECT_TRUE(f->IsNull()) << f->FieldName();
                continue;
            }
            const Variant in(texts[i]);
            EXPECT_EQ(name->AsVariant().VType(), varOleStr);
            // The wide field's text must equal what its own Normalize makes of the inserted value.
            EXPECT_EQ(name->AsString(), name->Normalize(in).RawString());
            EXPECT_EQ(code->AsVariant().VType(), varString);
            EXPECT_EQ(code->AsString(), texts[i]);
            std::string_view stored;
            ASSERT_TRUE(code->PeekStoredText(stored));
            EXPECT_EQ(stored, texts[i]);
            // Only '12' (index 6) converts to an integer; every other text, the empty one
            // included, leaves Num Null.
            EXPECT_EQ(num->IsNull(), i != 6);
            EXPECT_EQ(notes->AsString(), texts[i]);
        }
        q.First();
        EXPECT_EQ(name->AsString(), "abc");
        q.Next();
        EXPECT_EQ(name->AsString(), "abcd");
        q.Next();
        EXPECT_EQ(name->AsString(), "恒岳");
        q.Next();
        EXPECT_EQ(name->AsString(), "恒岳驾校");
        // A value set longer than the size is kept whole as well.
        q.Edit();
        name->SetAsString("恒岳驾校学员");
        EXPECT_EQ(name->AsString(), "恒岳驾校学员");
        code->SetAsString("abcdef");
        EXPECT_EQ(code->AsString(), "abcdef");
        // Cancel discards the edit, so nothing set here reaches the file.
        q.Cancel();
    }
}

TEST_F(AdoFile, AStatementFailingPartWayThroughItsRowsLeavesTheSetClosedAndEmpty)
{
    for (int id = 1; id <= 5; ++id) AddStudent(id, "学员" + std::to_string(id), Null());
    TADOQuery q;
    q.SetConnection(&Conn);
    // The third row's condition overflows, after two rows were read.
    q.SQL()->SetText("select Id, Name from students where abs(case when Id = 3 then -9223372036854775807 - 1 "
                     "else Id end) > 0 order by Id");
    // -9223372036854775807 - 1 is the smallest 64-bit integer, whose absolute value has no 64-bit
    // form, so abs overflows on row 3 after rows 1 and 2 were produced.
    try {
        q.Open();
        FAIL() << "the statement opened";
    } catch (const EADOError& e) {
        EXPECT_NE(std::string(e.what()).find("overflow"), std::string::npos) << e.what();
    }
    // The failure leaves no half-filled set: the query is inactive and has no fields.
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.FieldCount(), 0);
    q.SQL()->SetText("select Id, Name from students where Id > 3 order by Id");
    // The same query object then opens a new statement normally, giving Ids 4 and 5.
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("Id")->AsInteger(), 4);
    q.Last();
    EXPECT_EQ(q.FieldByName("Name")->AsString(), "学员5");
}
