/*
 * Checks the student query object and the static save, delete and exam-summary routines of the
 * student set against the test database. Each Where criterion becomes a fixed SQL fragment; the
 * fragments are joined with "and" and placed between the constant Head select and the Tail
 * ordering. The tests compare that text exactly and then run it. Date bounds use the next day as
 * an exclusive upper limit, and the form of a date literal follows the connection's provider.
 * Later tests cover how ids are assigned to new rows, how a delete cascades and rolls back on
 * failure, and the comma-wrapped pass and application lists that the item criteria search.
 */
#include "Bizs.h"

#include "TestDb.h"

namespace {

// Every query starts with this select. It left-joins each student to the salesman, class
// placement, graduation and drop-out rows, so a student without those rows still appears, with
// nulls in their columns. The spaces are part of the expected text.
const std::string Head =
    "select s.*, e1.Name as SalemanName  from ((((students s left join employees e1 on s.SalemanId=e1.Id) "
    "left join classes l on l.StudentId=s.Id)  left join graduates g on g.StudentId=s.Id)  left join dropouts p "
    "on p.StudentId=s.Id)  ";
// Every query ends ordered by student id, which keeps the Join results below in a fixed order.
const std::string Tail = " order by s.Id";

// Saves a student with only the name, sign date and Drivetype set, and returns the id that Save
// wrote into the record.
int AddStudent(const std::string& name, const Variant& signdate = Null(), const std::string& drivetype = "C1")
{
    RStudent r;
    r.Name = name;
    r.Signdate = signdate;
    r.Drivetype = drivetype;
    EXPECT_TRUE(TStudentSet::Save(r));
    return r.Id;
}

}  // namespace

class StudentSetTest : public DbTest {};

TEST_F(StudentSetTest, QueryTextForEachCriterion)
{
    TStudentSet set;
    TStudentWhere* w = set.Where();
    // With no criterion set, the query is Head followed directly by Tail, with no where clause.
    EXPECT_EQ(set.QuerySql(), Head + Tail);

    struct Case {
        std::function<void()> Set;
        std::string Where;
    };
    // The time of 14:30 shows that the bounds use only the date part.
    const TDateTime d1 = EncodeDateTime(2008, 3, 5, 14, 30, 0, 0);
    // A lower date bound becomes >= that day, and an upper bound becomes < the following day, so
    // 14:30 on 2008-03-05 gives < #2008-03-06#. Text is quoted with doubled apostrophes, and the
    // phone number matches anywhere in LinkTel. Item ids are searched with commas around them, so
    // 3 cannot match ,13,. An empty name adds no criterion.
    const Case cases[] = {
        {[&] { w->Signdate1Fld->SetAsDateTime(d1); }, " where s.Signdate>=#2008-03-05#"},
        {[&] { w->Signdate2Fld->SetAsDateTime(d1); }, " where s.Signdate<#2008-03-06#"},
        {[&] { w->ClassnameFld->SetAsString("周末班"); }, " where l.Classname='周末班'"},
        {[&] { w->StunameFld->SetAsString("O'Brien"); }, " where s.Name='O''Brien'"},
        {[&] { w->StutelFld->SetAsString("138"); }, " where s.LinkTel like '%138%'"},
        {[&] { w->StusexFld->SetAsString("男"); }, " where s.Sex='男'"},
        {[&] { w->ClassIfFld->SetAsBoolean(true); }, " where (not (l.Classdate is null))"},
        {[&] { w->ClassIfFld->SetAsBoolean(false); }, " where (l.Classdate is null)"},
        {[&] { w->GraduatedFld->SetAsBoolean(true); }, " where not (g.StudentId is null)"},
        {[&] { w->GraduatedFld->SetAsBoolean(false); }, " where (g.StudentId is null)"},
        {[&] { w->GraduateTakeIfFld->SetAsBoolean(true); }, " where not (g.Takedate is null)"},
        {[&] { w->GraduateTakeIfFld->SetAsBoolean(false); }, " where (g.Takedate is null)"},
        {[&] { w->GraduateGrantdate1Fld->SetAsDateTime(EncodeDate(2008, 1, 1)); }, " where g.Grantdate>=#2008-01-01#"},
        {[&] { w->GraduateGrantdate2Fld->SetAsDateTime(EncodeDate(2008, 1, 31)); }, " where g.Grantdate<#2008-02-01#"},
        {[&] { w->DropoutedFld->SetAsBoolean(true); }, " where not (p.StudentId is null)"},
        {[&] { w->DropoutedFld->SetAsBoolean(false); }, " where (p.StudentId is null)"},
        {[&] { w->IdFld->SetAsInteger(7); }, " where s.Id=7"},
        {[&] { w->SalemanIdFld->SetAsInteger(2); }, " where s.SalemanId=2"},
        {[&] { w->DrivetypeFld->SetAsString("C1"); }, " where s.Drivetype='C1'"},
        {[&] { w->PassItemIdFld->SetAsInteger(3); }, " where s.Passinfo like '%,3,%'"},
        {[&] { w->UnpassItemIdFld->SetAsInteger(3); }, " where ((s.Passinfo is null) or (s.Passinfo not like '%,3,%'))"},
        {[&] { w->AppItemIdFld->SetAsInteger(2); }, " where s.Appsinfo like '%,2,%'"},
        {[&] { w->UnappItemIdFld->SetAsInteger(2); }, " where ((s.Appsinfo is null) or (s.Appsinfo not like '%,2,%'))"},
        {[&] { w->TeacherIdFld->SetAsInteger(4); }, " where l.TeacherId=4"},
        {[&] { w->CarIdFld->SetAsInteger(5); }, " where l.CarId=5"},
        {[&] { w->StunameFld->SetAsString(""); }, ""},
    };
    // Each case starts from a cleared Where, checks the generated text and then runs it, so the
    // database must accept every fragment.
    for (const Case& c : cases) {
        w->Clear();
        c.Set();
        EXPECT_EQ(set.QuerySql(), Head + c.Where + Tail);
        set.Query();
        EXPECT_TRUE(set.DataSet()->Active()) << c.Where;
    }
    // None of the queries recorded a host message.
    EXPECT_TRUE(Rec.Messages().empty());

    // The fixed order holds whatever the order the criteria were set in.
    w->Clear();
    w->StunameFld->SetAsString("张三");
    w->Signdate1Fld->SetAsDateTime(EncodeDate(2008, 3, 5));
    // Signdate comes before Name in the where text even though it was set second.
    EXPECT_EQ(set.QuerySql(), Head + " where s.Signdate>=#2008-03-05# and s.Name='张三'" + Tail);
}

TEST_F(StudentSetTest, SqlServerDateLiterals)
{
    TStudentSet set;
    // QuerySql chooses the date literal form from the connection string at call time, so the
    // string is switched to a SQL Server provider only while the text is built and is restored
    // before any check.
    const std::string prev = GDatabase->Connection()->ConnectionString();
    GDatabase->Connection()->SetConnectionString("Provider=SQLOLEDB.1;Data Source=db1;");
    set.Where()->Signdate1Fld->SetAsDateTime(EncodeDate(2008, 12, 1));
    set.Where()->Signdate2Fld->SetAsDateTime(EncodeDate(2008, 12, 31));
    const std::string sql = set.QuerySql();
    GDatabase->Connection()->SetConnectionString(prev);
    // The SQL Server form uses quoted ISO dates, and the upper bound of 2008-12-31 becomes
    // '2009-01-01'.
    EXPECT_EQ(sql, Head + " where s.Signdate>='2008-12-01' and s.Signdate<'2009-01-01'" + Tail);
}

TEST_F(StudentSetTest, ListsAndFindsStudents)
{
    EXPECT_EQ(AddStudent("张三", Variant::FromDate(EncodeDateTime(2008, 3, 5, 14, 30, 0, 0))), 1)
        << "the first student of an empty table gets id 1";
    EXPECT_EQ(AddStudent("O'Brien", Variant::FromDate(EncodeDate(2008, 3, 6))), 2);
    EXPECT_EQ(AddStudent("李四", Null(), "B2"), 3);
    TStudentSet set;
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "张三,O'Brien,李四");

    set.Where()->StunameFld->SetAsString("O'Brien");
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "O'Brien");
    // A colon inside a quoted criterion is text, not a parameter.
    EXPECT_EQ(AddStudent("Mr:Smith's"), 4);
    set.Where()->StunameFld->SetAsString("Mr:Smith's");
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "Mr:Smith's");
    // Delete returns true for an existing id.
    EXPECT_TRUE(TStudentSet::Delete(4));

    // The upper bound takes in the whole day: 14:30 on the 5th is on the 5th.
    set.Where()->Clear();
    set.Where()->Signdate2Fld->SetAsDateTime(EncodeDate(2008, 3, 5));
    set.Query();
    // Only 张三 matches: his 14:30 sign date falls before the exclusive bound of the 6th, O'Brien's
    // sign date is the 6th itself, and 李四's null date matches no date bound.
    EXPECT_EQ(Join(set.NameFld), "张三");
    set.Where()->Signdate1Fld->SetAsDateTime(EncodeDate(2008, 3, 5));
    set.Where()->Signdate2Fld->SetAsDateTime(EncodeDate(2008, 3, 6));
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "张三,O'Brien");

    RDrivetypes types;
    // GetDrivetypes fills the vector with the distinct drive types and returns how many there are;
    // their order is not fixed, hence the sort.
    EXPECT_EQ(TStudentSet::GetDrivetypes(types), 2);
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (RDrivetypes{"B2", "C1"}));
}

TEST_F(StudentSetTest, RecordRoundTripWithTheSalesman)
{
    // The salesman's name reaches the record through the employees join in Head.
    Exec("insert into employees(Id, Name, Duty) values (9, '业务王', '业务员')");
    RStudent r;
    r.Name = "王五";
    r.Sex = "男";
    r.Idcode = "110";
    r.LinkTel = "139";
    r.Addr = "addr";
    r.Native = "河北";
    r.Notes = "notes";
    r.Signdate = Variant::FromDate(EncodeDate(2009, 9, 9));
    r.Drivetype = "C1";
    r.SalemanId = 9;
    ASSERT_TRUE(TStudentSet::Save(r));
    TStudentSet set;
    set.Query();
    RStudent b = set.AsData();
    EXPECT_EQ(b.Id, r.Id);
    EXPECT_EQ(b.Native, "河北");
    EXPECT_EQ(b.SalemanId.AsInteger(), 9);
    EXPECT_EQ(b.SalemanName, "业务王");
    EXPECT_EQ(VarToDateTime(b.Signdate), EncodeDate(2009, 9, 9));
    EXPECT_EQ(set.SalemanNameFld->DisplayLabel(), "业务员");

    b.SalemanId = Null();
    b.Signdate = Null();
    ASSERT_TRUE(TStudentSet::Save(b));
    // Clearing SalemanId and Signdate writes SQL nulls, not 0 or a zero date.
    EXPECT_EQ(Value("select ifnull(SalemanId,'null') || ifnull(Signdate,'null') from students"), "nullnull");

    RStudent ghost;
    ghost.Id = 50;
    // A record with a nonzero Id is saved as an update; when no row has that id, nothing is
    // written and Save returns false.
    EXPECT_FALSE(TStudentSet::Save(ghost));
    EXPECT_EQ(Count("students"), 1);
}

TEST_F(StudentSetTest, ExamSummariesAndTheirCriteria)
{
    const int a = AddStudent("a");
    const int b = AddStudent("b");
    // Student a passed item 1 and failed item 3 before passing it. Item 2 has IsPass 0 and an
    // Appdate, while item 4 has IsPass 0 and only an Examdate.
    Exec("insert into exams(Id, StudentId, ItemId, IsPass, Examdate) values (1, 1, 1, 1, '2008-01-01');"
         "insert into exams(Id, StudentId, ItemId, IsPass, Examdate) values (2, 1, 3, -1, '2008-01-02');"
         "insert into exams(Id, StudentId, ItemId, IsPass, Examdate) values (3, 1, 3, 1, '2008-01-03');"
         "insert into exams(Id, StudentId, ItemId, IsPass, Appdate) values (4, 1, 2, 0, '2008-02-01');"
         "insert into exams(Id, StudentId, ItemId, IsPass, Examdate) values (5, 1, 4, 0, '2008-02-02');");
    ASSERT_TRUE(TStudentSet::RefreshExamInfo(a));
    ASSERT_TRUE(TStudentSet::RefreshExamInfo(b));
    // Passinfo lists each passed item once, wrapped in commas (",1,3,"). Appsinfo lists only item
    // 2, so item 4, which has no Appdate, is in neither list. A student with no exams gets "," in
    // both columns.
    EXPECT_EQ(Value("select Passinfo || ' ' || Appsinfo from students where Id=1"), ",1,3, ,2,");
    EXPECT_EQ(Value("select Passinfo || ' ' || Appsinfo from students where Id=2"), ", ,");
    // Refreshing an id that has no student returns false.
    EXPECT_FALSE(TStudentSet::RefreshExamInfo(99));
    const int c = AddStudent("c");   // never refreshed: Passinfo stays null

    TStudentSet set;
    set.Where()->PassItemIdFld->SetAsInteger(3);
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "a");
    set.Where()->Clear();
    set.Where()->UnpassItemIdFld->SetAsInteger(3);
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "b,c") << "a null Passinfo counts as not passed";
    set.Where()->Clear();
    set.Where()->AppItemIdFld->SetAsInteger(2);
    set.Query();
    EXPECT_EQ(Join(set.NameFld), "a");
    (void)c;
}

TEST_F(StudentSetTest, PlacementGraduationAndDropOutCriteria)
{
    for (const char* n : {"a", "b", "c", "d"}) AddStudent(n);
    // a and b are placed in classes, b and c have graduated with only c having a Takedate, and d
    // has dropped out.
    Exec("insert into classes(StudentId, Classdate, Classname, TeacherId, CarId) values (1, '2008-01-01', '快班', 7, 8);"
         "insert into classes(StudentId, Classdate, Classname, TeacherId, CarId) values (2, '2008-01-01', '慢班', 6, 8);"
         "insert into graduates(StudentId, Grantdate, Takedate) values (2, '2008-06-30 10:00:00', null);"
         "insert into graduates(StudentId, Grantdate, Takedate) values (3, '2008-07-01', '2008-07-02');"
         "insert into dropouts(StudentId, Dropdate) values (4, '2008-05-05');");
    TStudentSet set;
    TStudentWhere* w = set.Where();
    struct Case { std::function<void()> Set; std::string Names; };
    const Case cases[] = {
        {[&] { w->ClassIfFld->SetAsBoolean(true); }, "a,b"},
        {[&] { w->ClassIfFld->SetAsBoolean(false); }, "c,d"},
        {[&] { w->ClassnameFld->SetAsString("快班"); }, "a"},
        {[&] { w->TeacherIdFld->SetAsInteger(7); }, "a"},
        {[&] { w->CarIdFld->SetAsInteger(8); }, "a,b"},
        {[&] { w->GraduatedFld->SetAsBoolean(true); }, "b,c"},
        {[&] { w->GraduatedFld->SetAsBoolean(false); }, "a,d"},
        {[&] { w->GraduatedFld->SetAsBoolean(true); w->GraduateTakeIfFld->SetAsBoolean(false); }, "b"},
        {[&] { w->GraduateGrantdate1Fld->SetAsDateTime(EncodeDate(2008, 6, 1));
               // b's Grantdate of 10:00 on June 30 still falls before the exclusive bound of July
               // 1, but c's July 1 does not.
               w->GraduateGrantdate2Fld->SetAsDateTime(EncodeDate(2008, 6, 30)); }, "b"},
        {[&] { w->DropoutedFld->SetAsBoolean(true); }, "d"},
        {[&] { w->DropoutedFld->SetAsBoolean(false); }, "a,b,c"},
    };
    for (const Case& k : cases) {
        w->Clear();
        k.Set();
        set.Query();
        // The generated SQL is printed with any mismatch.
        EXPECT_EQ(Join(set.NameFld), k.Names) << set.QuerySql();
    }
}

TEST_F(StudentSetTest, DeleteCascadesToEveryDependentRow)
{
    AddStudent("keep");
    const int id = AddStudent("gone");
    // Student 2 has a row in every dependent table, while student 1 keeps a receipt and a class
    // row to show that only the deleted student's rows go.
    Exec("insert into dropouts(StudentId) values (2); insert into graduates(StudentId) values (2);"
         "insert into receipts(Id, StudentId) values (1, 2); insert into receipts(Id, StudentId) values (2, 1);"
         "insert into exams(Id, StudentId) values (1, 2); insert into classes(StudentId) values (2);"
         "insert into classes(StudentId) values (1);");
    EXPECT_TRUE(TStudentSet::Delete(id));
    for (const char* t : {"dropouts", "graduates", "receipts", "exams", "classes"})
        EXPECT_EQ(Value(std::string("select count(*) from ") + t + " where StudentId=2"), "0") << t;
    EXPECT_EQ(Count("students"), 1);
    EXPECT_EQ(Count("receipts"), 1);
    EXPECT_EQ(Count("classes"), 1);
    EXPECT_FALSE(TStudentSet::Delete(id)) << "an id that does not exist";
    // With no transaction open, Delete runs its own transaction and leaves none open afterwards.
    EXPECT_FALSE(GDatabase->InTransaction());
}

TEST_F(StudentSetTest, FailedCascadeDeletesNothing)
{
    const int id = AddStudent("locked");
    Exec("insert into receipts(Id, StudentId) values (1, 1); insert into exams(Id, StudentId) values (1, 1);"
         "insert into classes(StudentId) values (1);"
         "create trigger keep_classes before delete on classes begin select raise(abort, 'classes are locked'); end;");
    try {
        TStudentSet::Delete(id);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The raised error carries both the database's message and the SQL statement that failed.
        EXPECT_NE(e.Message().find("classes are locked"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("delete from classes where StudentId=:StudentId"), std::string::npos);
    }
    // The failure rolls back Delete's own transaction, so the earlier deletes are undone and no
    // transaction stays open.
    EXPECT_FALSE(GDatabase->InTransaction());
    EXPECT_EQ(Count("receipts"), 1) << "the receipts deleted before the failure come back";
    EXPECT_EQ(Count("exams"), 1);
    EXPECT_EQ(Count("students"), 1);
}

TEST_F(StudentSetTest, CascadeInsideACallersTransactionLeavesTheDecisionToTheCaller)
{
    const int id = AddStudent("x");
    GDatabase->BeginTrans();
    // Inside a transaction the caller began, Delete neither commits nor rolls back; it is the
    // rollback below that undoes the delete.
    EXPECT_TRUE(TStudentSet::Delete(id));
    EXPECT_TRUE(GDatabase->InTransaction());
    GDatabase->RollbackTrans();
    EXPECT_EQ(Count("students"), 1);
}

// A run of inserts (an import) gives each table's rows the ids after its
// first max(Id)+1, steps over an id taken meanwhile, and inside no
// transaction reads max(Id) for every row as a single save does.
TEST_F(StudentSetTest, ARunOfInsertsTakesTheNextIdsAndStepsOverATakenOne)
{
    // The students table starts with a max Id of 7 and the employees table with 3.
    Exec("insert into students(Id, Name) values (7, 'a'); insert into employees(Id, Name) values (3, 'e')");
    auto save = [](const char* name) {
        RStudent s;
        s.Name = name;
        EXPECT_TRUE(TStudentSet::Save(s)) << name;
        return s.Id;
    };
    GDatabase->BeginTrans();
    {
        // While this TIdRun lives inside the transaction, each table's new ids continue from that
        // table's max(Id)+1.
        TIdRun run;
        EXPECT_EQ(save("b"), 8);
        // a row where the run goes next, as another session of a server
        // database may insert one
        GDatabase->ExecSQL("insert into students(Id, Name) values (9, 'other')");
        // Id 9 was taken after the run started, so the run steps over it and uses 10.
        EXPECT_EQ(save("c"), 10);
        REmployee e;
        e.Name = "f";
        ASSERT_TRUE(TEmployeeSet::Save(e));
        EXPECT_EQ(e.Id, 4) << "each table runs on from its own max(Id)";
        EXPECT_EQ(save("d"), 11);
    }
    GDatabase->CommitTrans();
    EXPECT_EQ(Column("select Id || ':' || Name from students order by Id"),
              (std::vector<std::string>{"7:a", "8:b", "9:other", "10:c", "11:d"}));
    // Outside a transaction, a TIdRun reads max(Id) again for every save, so after the row
    // inserted with id 20 the next id is 21.
    TIdRun outside;
    EXPECT_EQ(save("g"), 12);
    Exec("insert into students(Id, Name) values (20, 'x')");
    EXPECT_EQ(save("h"), 21);
}

TEST_F(StudentSetTest, PerStudentTablesRefuseASecondRow)
{
    AddStudent("x");
    // classes, graduates and dropouts each allow only one row per student, so the second insert
    // throws.
    for (const char* t : {"classes", "graduates", "dropouts"}) {
        GDatabase->ExecSQL(std::string("insert into ") + t + "(StudentId) values (1)");
        EXPECT_THROW(GDatabase->ExecSQL(std::string("insert into ") + t + "(StudentId) values (1)"), Exception) << t;
    }
}
