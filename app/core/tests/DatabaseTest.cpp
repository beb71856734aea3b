/*
 * Checks the data layer against the fixture's database: which provider the connection string names
 * decides the SQL dialect; connection-string values are read back, quotes and all; client data set
 * field sizes are capped; statements bind named parameters and report failures in a fixed shape;
 * record sets open, count, join and delete locally; and a criteria record stays in insert state.
 * Every `DatabaseTest` case starts from the `DbTest` fixture and works through its helpers and its
 * message recorder `Rec`. The `DatabaseDialect` tests only swap the connection string through
 * `TConnStrScope`.
 */
#include "Database.h"

#include "TestDb.h"
#include "Streams.h"
#include "qzLib.h"

using Database::MakeParam;

namespace {

// Sets the connection string without opening it: the dialect questions
// read only the string.
struct TConnStrScope {
    // `Prev` is taken from the current string before the new one is set, so the destructor can put
    // the earlier string back on any exit from the block, failed expectations included.
    explicit TConnStrScope(const std::string& s) : Prev(GDatabase->Connection()->ConnectionString())
    {
        GDatabase->Connection()->SetConnectionString(s);
    }
    ~TConnStrScope() { GDatabase->Connection()->SetConnectionString(Prev); }
    std::string Prev;
};

}  // namespace

// The provider is matched by case: the lower-case Jet name falls to the SQL Server answer, just as
// the ODBC provider does. Only `Microsoft.Jet.OLEDB.4.0` exactly gets the `#` literal.
TEST(DatabaseDialect, ProviderDecidesTheDateLiteral)
{
    struct Case { std::string ConnStr; bool SqlServer; std::string Date; };
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=db1;", true, "'2008-03-05'"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/a.mdb;", false, "#2008-03-05#"},
        {"Provider=microsoft.jet.oledb.4.0;Data Source=/x/a.mdb;", true, "'2008-03-05'"},
        {"Provider=MSDASQL.1;DSN=x;", true, "'2008-03-05'"},
    };
    // The time of day, 14:30, must not reach either literal; only the date is written.
    const TDateTime d = EncodeDateTime(2008, 3, 5, 14, 30, 0, 0);
    for (const Case& c : cases) {
        TConnStrScope s(c.ConnStr);
        EXPECT_EQ(GDatabase->IsSqlServer(), c.SqlServer) << c.ConnStr;
        EXPECT_EQ(GDatabase->DateToSql(d), c.Date) << c.ConnStr;
    }
}

TEST(DatabaseDialect, ConnectionStringValues)
{
    {
        TConnStrScope s("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a.mdb;Persist Security Info=False");
        EXPECT_EQ(GDatabase->GetDataSource(), "C:\\a.mdb");
        EXPECT_EQ(GDatabase->GetProvider(), "Microsoft.Jet.OLEDB.4.0");
        // "Persist Security Info=False" ends the string with no ';' after it, so its value reads
        // empty, while "Data Source=C:\a.mdb;" before it is read whole.
        EXPECT_EQ(GDatabase->GetConnStrValue("Persist Security Info"), "")
            << "the last key without a following ';' reads empty";
        EXPECT_EQ(GDatabase->GetConnStrValue("User ID"), "");
    }
    {
        TConnStrScope s("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a.mdb");
        // Here Data Source is the last key and has no closing ';', so it reads empty too.
        EXPECT_EQ(GDatabase->GetDataSource(), "");
    }
    {
        // Values the settings quote come back as they were given.
        TConnStrScope s("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=\"p;\"\"w\";"
                        "Data Source=\"/srv/a;b.mdb\";Persist Security Info=True");
        // Inside quotes a ';' does not end the value, and a doubled quote comes back as one, so
        // "p;""w" reads p;"w.
        EXPECT_EQ(GDatabase->GetDataSource(), "/srv/a;b.mdb");
        EXPECT_EQ(GDatabase->GetConnStrValue("Jet OLEDB:Database Password"), "p;\"w");
        EXPECT_EQ(GDatabase->GetProvider(), "Microsoft.Jet.OLEDB.4.0");
    }
}

TEST(ClientDataSet, FieldDefSizesAreCapped)
{
    struct Case { int Size; int Expected; };
    TQzClientDataSet cds;
    const int classDefault = TStringField().Size();
    // A size of 10 leaves the field at its class default, sizes 21 through 140 are kept as given,
    // and 255 is cut to 140.
    const Case cases[] = {{10, classDefault}, {21, 21}, {139, 139}, {140, 140}, {255, 140}};
    int i = 0;
    for (const Case& c : cases) {
        TField* f = cds.AddFieldDef(TStringField::StaticClass(), "F" + std::to_string(i++), c.Size, true, ftString,
                                    "label");
        EXPECT_EQ(f->Size(), c.Expected) << c.Size;
        EXPECT_EQ(f->DisplayLabel(), "label");
    }
    // F3 is the field of size 140, so a value posted into it shows that the capped definitions
    // still make a usable data set.
    cds.DataSet()->CreateDataSet();
    cds.DataSet()->Append();
    cds.DataSet()->FieldByName("F3")->SetAsString("x");
    cds.DataSet()->Post();
    EXPECT_EQ(cds.DataSet()->RecordCount(), 1);
}

class DatabaseTest : public DbTest {};

// The parameters are named "id" and "notes" while the statement says :Id and :NOTES, so binding
// ignores case. The quote in "it's" is bound as a value and never spliced into the SQL.
TEST_F(DatabaseTest, ExecSqlReturnsRowsAffectedAndBindsNamesWithoutCase)
{
    EXPECT_EQ(GDatabase->ExecSQL("insert into recitems(Id, Name, Notes) values (:Id, :Name, :NOTES)",
                                 {MakeParam("id", 1), MakeParam("Name", "学费"), MakeParam("notes", "it's")}),
              1);
    EXPECT_EQ(Value("select Name || '|' || Notes from recitems"), "学费|it's");
    EXPECT_EQ(GDatabase->ExecSQL("update recitems set Name=:Name where Id=:Id",
                                 {MakeParam("Name", "x"), MakeParam("Id", 99)}),
              0);
    // "set Name=Name" changes nothing but still counts the one row it matched, so the result is 1.
    // The update of Id 99 above matched no row and gives 0.
    EXPECT_EQ(GDatabase->ExecSQL("update recitems set Name=Name"), 1);
}

// The misspelled "Nmae" matches no placeholder. Both `Execute` and `ExecSQL` must raise before the
// insert runs: the table stays empty, nothing is shown, and the message names the parameter but
// not the statement.
TEST_F(DatabaseTest, UnknownParameterRaisesBeforeAnythingRuns)
{
    const std::string sql = "insert into recitems(Id, Name) values (:Id, :Name)";
    for (int viaCommand = 0; viaCommand < 2; ++viaCommand) {
        try {
            if (viaCommand)
                GDatabase->Execute(sql, {MakeParam("Id", 1), MakeParam("Nmae", "x")});
            else
                GDatabase->ExecSQL(sql, {MakeParam("Id", 1), MakeParam("Nmae", "x")});
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("Nmae"), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find(sql), std::string::npos) << "the parameter error carries no statement";
        }
    }
    EXPECT_EQ(Count("recitems"), 0);
    EXPECT_TRUE(Rec.Messages().empty());
}

// The two failures are a duplicate primary key and a missing table, each tried through both entry
// points.
TEST_F(DatabaseTest, StatementFailureCarriesDriverMessageAndStatement)
{
    GDatabase->ExecSQL("insert into recitems(Id, Name) values (1, 'a')");
    const std::string dup = "insert into recitems(Id, Name) values (1, 'b')";
    const std::string bad = "update nosuchtable set x=1";
    for (const std::string& sql : {dup, bad}) {
        for (int viaCommand = 0; viaCommand < 2; ++viaCommand) {
            try {
                if (viaCommand)
                    GDatabase->Execute(sql);
                else
                    GDatabase->ExecSQL(sql);
                ADD_FAILURE() << "no error for " << sql;
            } catch (const Exception& e) {
                const std::string m = e.Message();
                ASSERT_GT(m.size(), sql.size() + 2);
                // For a message ending in "\r\n" plus the statement, the last size()+2 characters
                // are exactly that tail, and what comes before it is the driver's own text.
                EXPECT_EQ(m.substr(m.size() - sql.size() - 2), "\r\n" + sql);
                EXPECT_FALSE(m.substr(0, m.size() - sql.size() - 2).empty()) << "the driver's message comes first";
            }
        }
    }
    // The failed duplicate insert left the first row as it was.
    EXPECT_EQ(Value("select Name from recitems"), "a");
    EXPECT_TRUE(Rec.Messages().empty()) << "the data layer shows nothing for a failed statement";
}

// Each failed open shows the statement and the driver's text once and then raises the
// closed-data-set error rather than a silent `EAbort`, so two opens leave exactly two messages.
TEST_F(DatabaseTest, FailedOpenShowsTheStatementThenRaisesClosedSet)
{
    const std::string sql = "select * from nosuchtable";
    for (int kind = 0; kind < 2; ++kind) {
        try {
            if (kind) {
                TQuerySet q;
                q.Open(sql);
            } else {
                TRecordSet r;
                r.Open(sql);
            }
            ADD_FAILURE() << "no error";
        } catch (const EAbort&) {
            ADD_FAILURE() << "silent abort";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "不能在已关闭的数据集上执行此操作");
        }
    }
    auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 2u);
    const std::string head = "\r\nSQL语句错误,原文如下:\r\n" + sql + "\r\n\r\n错误提示:\r\n";
    EXPECT_EQ(msgs[0].substr(0, head.size()), head);
    EXPECT_GT(msgs[0].size(), head.size() + 1) << "the driver's message follows";
}

TEST_F(DatabaseTest, OpenReturnsTheRecordCountAndBindsParameters)
{
    Exec("insert into recitems values (1,'a',''); insert into recitems values (2,'b',''); "
         "insert into recitems values (3,'c','');");
    TRecordSet rs;
    // Of Ids 1, 2 and 3, Id>=2 leaves 2 rows. The lower-case name "low" binds :Low, and `SqlText`
    // keeps the statement as written.
    EXPECT_EQ(rs.Open("select * from recitems where Id>=:Low", {MakeParam("low", 2)}), 2);
    EXPECT_EQ(rs.SqlText(), "select * from recitems where Id>=:Low");
    TQuerySet qs;
    EXPECT_EQ(qs.Open("select * from recitems"), 3);
    EXPECT_EQ(qs.Open("select * from recitems where Name=:Name", {MakeParam("Name", "none")}), 0);
}

TEST_F(DatabaseTest, JoinFieldListsEveryRow)
{
    TRecordSet rs;
    // A null field and an empty result both join to the empty string.
    EXPECT_EQ(rs.JoinField(nullptr, ","), "");
    rs.Open("select Name from recitems");
    EXPECT_EQ(rs.JoinField(rs.DataSet()->Fields()->Fields(0), ","), "");
    Exec("insert into recitems values (1,'a',''); insert into recitems values (2,'b',''); "
         "insert into recitems values (3,'c','');");
    rs.Open("select Name from recitems order by Id");
    EXPECT_EQ(rs.JoinField(rs.DataSet()->Fields()->Fields(0), ","), "a,b,c");
    // Joining walks the set row by row, so the cursor is left at the end.
    EXPECT_TRUE(rs.DataSet()->Eof());
}

TEST_F(DatabaseTest, AddFieldMakesThePersistentFields)
{
    TQuerySet qs;
    TField* id = qs.AddField(TIntegerField::StaticClass(), "Id", "Id", false);
    TField* name = qs.AddField(TWideStringField::StaticClass(), "Name", "名称", true, 30);
    // Passing false as the fourth argument hides the field.
    EXPECT_FALSE(id->Visible());
    EXPECT_EQ(name->Size(), 30);
    // Display widths in characters by size and type; dates are days.
    EXPECT_EQ(name->DisplayWidth(), 30);
    // Widths follow the type: an integer field takes 11 characters, and dates and floats 10,
    // whatever the column.
    EXPECT_EQ(id->DisplayWidth(), 11);
    TQuerySet dates;
    EXPECT_EQ(dates.AddField(TDateTimeField::StaticClass(), "Signdate", "报名日期", true)->DisplayWidth(), 10);
    EXPECT_EQ(dates.AddField(TFloatField::StaticClass(), "Recfund", "金额", true)->DisplayWidth(), 10);
    EXPECT_EQ(name->DisplayLabel(), "名称");
    Exec("insert into recitems values (1,'a','n')");
    qs.Open("select * from recitems");
    // recitems has three columns, but only the two persistent fields appear, and the field objects
    // made before `Open` carry the row's values.
    EXPECT_EQ(qs.DataSet()->FieldCount(), 2) << "the set's fields are exactly its persistent ones";
    EXPECT_EQ(name->AsString(), "a");

    TRecordSet rs;
    TField* n2 = rs.AddField(TWideStringField::StaticClass(), "Name", "名称", true, 30);
    EXPECT_EQ(n2->DisplayWidth(), 30);
    EXPECT_EQ(rs.AddField(TDateTimeField::StaticClass(), "Birthday", "出生日期", true)->DisplayWidth(), 10);
}

// `DeleteCurrent` and `DeleteAll` remove rows only from the set in memory, and `DeleteCurrent` on
// an empty set does nothing. The table still counts both rows.
TEST_F(DatabaseTest, LocalDeletesNeverReachTheDatabase)
{
    Exec("insert into recitems values (1,'a',''); insert into recitems values (2,'b','');");
    TRecordSet rs;
    rs.Open("select * from recitems");
    rs.DeleteCurrent();
    EXPECT_EQ(rs.DataSet()->RecordCount(), 1);
    rs.DeleteAll();
    EXPECT_EQ(rs.DataSet()->RecordCount(), 0);
    rs.DeleteCurrent();   // nothing left: no error
    EXPECT_EQ(Count("recitems"), 2);
}

TEST_F(DatabaseTest, TransactionsRollBack)
{
    GDatabase->BeginTrans();
    EXPECT_TRUE(GDatabase->InTransaction());
    GDatabase->ExecSQL("insert into recitems(Id, Name) values (1, 'a')");
    GDatabase->RollbackTrans();
    EXPECT_EQ(Count("recitems"), 0);
    GDatabase->BeginTrans();
    GDatabase->ExecSQL("insert into recitems(Id, Name) values (1, 'a')");
    GDatabase->CommitTrans();
    EXPECT_EQ(Count("recitems"), 1);
}

// A statement with parameters keeps its parsed command and prepared form for
// the next run; each run must still be as if the statement were new.
TEST_F(DatabaseTest, AStatementRunAgainIsAsIfNew)
{
    const std::string sql = "insert into recitems(Id, Name, Notes) values (:Id, :Name, :Notes)";
    // Null Notes are shown as '-' so that a Null bound on a later run can be told apart from an
    // empty string.
    auto rows = [this] { return Column("select Id || ':' || Name || ':' || ifnull(Notes, '-') from recitems order by Id"); };
    EXPECT_EQ(GDatabase->ExecSQL(sql, {MakeParam("Id", 1), MakeParam("Name", "a"), MakeParam("Notes", "n")}), 1);
    // a parameter given no value this time binds Null, not the last run's value
    EXPECT_EQ(GDatabase->ExecSQL(sql, {MakeParam("Id", 2), MakeParam("Name", "b")}), 1);
    // Id 1 is already in the table, so this run fails with `EStatementError`.
    EXPECT_THROW(GDatabase->ExecSQL(sql, {MakeParam("Id", 1), MakeParam("Name", "dup")}), EStatementError);
    // the failed run left nothing running: a transaction around the next commits
    GDatabase->BeginTrans();
    EXPECT_EQ(GDatabase->ExecSQL(sql, {MakeParam("Id", 3), MakeParam("Name", "c"), MakeParam("Notes", "t")}), 1);
    GDatabase->CommitTrans();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1:a:n", "2:b:-", "3:c:t"}));
    // the table made anew with its columns in another order
    Exec("drop table recitems; create table recitems (Notes memo, Name varchar(50), Id int not null primary key)");
    EXPECT_EQ(GDatabase->ExecSQL(sql, {MakeParam("Id", 4), MakeParam("Name", "d"), MakeParam("Notes", "u")}), 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"4:d:u"});
    // another database file behind the connection
    const std::string first = File;
    // `File` now names a second database. The schema script is run into it before `Connect` points
    // the connection there.
    File = Dir.File("other.mdb");
    Exec(ReadFileBytes(SchemaFile()));
    ASSERT_TRUE(GDatabase->Connect(ConnStr()));
    EXPECT_EQ(GDatabase->ExecSQL(sql, {MakeParam("Id", 5), MakeParam("Name", "e")}), 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"5:e:-"});
    // Row 5 went only into the new file; the first file still holds just row 4.
    EXPECT_EQ(RawValue(first, "select count(*) from recitems"), "1");
}

TEST_F(DatabaseTest, ServerNowReadsTheDatabaseClock)
{
    const TDateTime t = GDatabase->ServerNow();
    const TDateTime local = TSystemClock().Now();
    // `TDateTime` counts in days, so 10.0/MinsPerDay is ten minutes; the database clock must be
    // within that of the local clock.
    EXPECT_LT(std::abs(t - local), 10.0 / MinsPerDay) << FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

TEST_F(DatabaseTest, DatesReachTheFileAsTheJetLiteralMeansThem)
{
    Exec("insert into students(Id, Name, Signdate) values (1, 'a', '2008-03-05 14:30:00');"
         "insert into students(Id, Name, Signdate) values (2, 'b', '2008-03-06');");
    TRecordSet rs;
    // The range runs from 2008-03-05 up to, but not including, 2008-03-06. It takes the 14:30 row
    // and leaves out the row at midnight of the 6th, so the count is 1.
    EXPECT_EQ(rs.Open("select * from students where Signdate>=" + GDatabase->DateToSql(EncodeDate(2008, 3, 5)) +
                      " and Signdate<" + GDatabase->DateToSql(EncodeDate(2008, 3, 6))),
              1);
}

TEST_F(DatabaseTest, ConnectFailureIsShownAndReported)
{
    GDatabase->SetConnected(false);
    const std::string folder = Dir.File("nofolder/deeper/x.mdb");
    // The folders in the path do not exist, so opening fails. One message is shown and the
    // connection stays closed.
    EXPECT_FALSE(GDatabase->Connect("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + ";"));
    EXPECT_FALSE(GDatabase->GetConnected());
    auto msgs = Rec.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].rfind("\r\n连接时失败,提示如下:\r\n", 0), 0u) << msgs[0];
    // Connecting again with a good string works.
    EXPECT_TRUE(GDatabase->Connect(ConnStr()));
}

TEST_F(DatabaseTest, SetsReopenAClosedConnection)
{
    GDatabase->SetConnected(false);
    Exec("insert into recitems values (1,'a','')");
    TRecordSet rs;
    EXPECT_EQ(rs.Open("select * from recitems"), 1);
    EXPECT_TRUE(GDatabase->GetConnected());
    GDatabase->SetConnected(false);
    EXPECT_EQ(GDatabase->ExecSQL("delete from recitems"), 1);
}

namespace {

class TTestWhere : public TCustomWhere {
public:
    TTestWhere()
    {
        Id = Def("Id", ftInteger);
        Name = Def("Name", ftWideString, 30);
        // `Def` declares each field; `CreateRecord` then opens the single criteria row in insert
        // state.
        CreateRecord();
    }
    TField* Id;
    TField* Name;
};

}  // namespace

TEST(CustomWhere, OneRowInInsertStateClearedAfresh)
{
    TTestWhere w;
    EXPECT_EQ(w.DataSet()->State(), dsInsert);
    EXPECT_FALSE(w.IsSet(w.Id));
    w.Id->SetAsInteger(5);
    w.Name->SetAsString("x");
    EXPECT_TRUE(w.IsSet(w.Id));
    EXPECT_TRUE(w.HasText(w.Name));
    w.Name->SetAsString("");
    // An empty string counts as no text, just as Null does.
    EXPECT_FALSE(w.HasText(w.Name));
    w.Clear();
    EXPECT_EQ(w.DataSet()->State(), dsInsert);
    EXPECT_TRUE(w.Id->IsNull());
    EXPECT_TRUE(w.Name->IsNull());
    // `Clear` empties the fields and reopens the row in insert state without posting, so the data
    // set never holds a record.
    EXPECT_EQ(w.DataSet()->RecordCount(), 0) << "the criteria row is never posted";
}

TEST(CustomWhere, FlushEditsTakesWhatABoundControlHolds)
{
    TTestWhere w;
    TDataSource src;
    src.SetDataSet(w.DataSet());
    TFieldDataLink link;
    link.SetDataSource(&src);
    link.SetFieldName("Name");
    // The link's update handler plays a bound control holding unsaved text; `SetModified` marks it
    // so that `FlushEdits` fires it.
    link.OnUpdateData = [&](TObject*) { link.Field()->SetAsString("typed"); };
    link.SetModified();
    w.FlushEdits();
    EXPECT_EQ(w.Name->AsString(), "typed");
    EXPECT_EQ(w.DataSet()->State(), dsInsert) << "nothing is posted";
}

TEST_F(DatabaseTest, BlobParametersCarryTheWholeStream)
{
    // The literal contains a NUL byte, so the length 17 is given explicitly; without it the string
    // would stop at the NUL.
    std::string bytes("<?xml?>\0\x01\xff layout", 17);
    TStringStream stream(bytes);
    // Even with the stream positioned at 5, all 17 bytes from the start are stored.
    stream.SetPosition(5);   // the whole content counts, wherever the stream stands
    GDatabase->Execute("insert into report(Id, GrpId, Title, Fr3File) values (:Id, :GrpId, :Title, :Fr3File)",
                       {MakeParam("Id", 1), MakeParam("GrpId", 1003), MakeParam("Title", "收据")},
                       {TxDBParameter{"Fr3File", &stream}});
    EXPECT_EQ(Value("select length(Fr3File) from report"), "17");
    // The hex is of the same 17 bytes, so the NUL and the high byte reach the column unchanged.
    EXPECT_EQ(Value("select hex(Fr3File) from report"), "3C3F786D6C3F3E0001FF206C61796F7574");
}
