// Two workstations on one database file: what one saves for a student the
// other has deleted is refused with a message and writes nothing, whether
// the delete was done before the save or is being committed while the save
// waits for the file.
#include "Bizs.h"

#include "TestDb.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

const std::string StudentGone = "这名学员已在另一台工作站被删除,这条记录没有保存.";

class OtherDeskTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec("insert into recitems(Id, Name) values (1, '学费');"
             "insert into examitems(Id, Name) values (1, '科目一');"
             "insert into students(Id, Name, Drivetype) values (2, '李四', 'B2');"
             "insert into receipts(Id, StudentId, RecSign, Recfund) values (2, 2, 1, 800);");
        AddStudentOne();
    }
    // 张三 with a receipt, an exam and a class placement.
    void AddStudentOne()
    {
        Exec("insert into students(Id, Name, Drivetype) values (1, '张三', 'C1');"
             "insert into receipts(Id, StudentId, RecSign, Recfund) values (1, 1, 1, 2000);"
             "insert into exams(Id, StudentId, ItemId, Point, IsPass) values (1, 1, 1, 90, 1);"
             "insert into classes(StudentId, Classname) values (1, '一班');");
    }
    // The rows of student 1 in every table that keeps rows of a student.
    std::string RowsOfStudentOne()
    {
        std::string out;
        for (const char* t : {"receipts", "exams", "classes", "graduates", "dropouts"})
            out += std::string(t) + "=" + Value(std::string("select count(*) from ") + t + " where StudentId=1") + " ";
        return out + "students=" + Value("select count(*) from students where Id=1");
    }

    struct Case {
        const char* What;
        std::function<void()> Save;
    };
    // A save of each kind for student 1, new records and edits of his
    // records as the forms opened before the delete hold them.
    static std::vector<Case> SavesForStudentOne()
    {
        return {
            {"new receipt",
             [] {
                 RReceipt r;
                 r.StudentId = 1;
                 r.RecItemId = 1;
                 r.RecSign = 1;
                 r.Recfund = 555;
                 TReceiptSet::Save(r);
                 EXPECT_EQ(r.Id, 0) << "no id is written back";
             }},
            {"edited receipt",
             [] {
                 RReceipt r;
                 r.Id = 1;
                 r.StudentId = 1;
                 r.RecSign = 1;
                 r.Recfund = 2500;
                 TReceiptSet::Save(r);
             }},
            {"new exam",
             [] {
                 RExam x;
                 x.StudentId = 1;
                 x.ItemId = 1;
                 x.Point = 95;
                 x.IsPass = true;
                 TExamSet::Save(x);
                 EXPECT_EQ(x.Id, 0) << "no id is written back";
             }},
            {"edited exam",
             [] {
                 RExam x;
                 x.Id = 1;
                 x.StudentId = 1;
                 x.ItemId = 1;
                 x.Point = 60;
                 TExamSet::Save(x);
             }},
            {"class placement",
             [] {
                 RClass c;
                 c.StudentId = 1;
                 c.Classname = "二班";
                 TClassSet::Save(c);
             }},
            {"graduation",
             [] {
                 RGraduate g;
                 g.StudentId = 1;
                 g.Valimonth = 72;
                 g.DocumentNo = "D-1";
                 TGraduateSet::Save(g);
             }},
            {"drop-out",
             [] {
                 RDropout d;
                 d.StudentId = 1;
                 d.Reasons = "搬家";
                 d.Retfund = 300;
                 TDropoutSet::Save(d);
             }},
        };
    }
};

TEST_F(OtherDeskTest, ARecordOfAStudentDeletedAtAnotherDeskIsRefusedAndWritesNothing)
{
    TOtherDesk deskB(ConnStr());
    ASSERT_TRUE(deskB.Run([] { return TStudentSet::Delete(1); }));
    ASSERT_EQ(RowsOfStudentOne(), "receipts=0 exams=0 classes=0 graduates=0 dropouts=0 students=0");
    for (const Case& c : SavesForStudentOne()) {
        EXPECT_EQ(ErrorOf(c.Save), StudentGone) << c.What;
        EXPECT_EQ(RowsOfStudentOne(), "receipts=0 exams=0 classes=0 graduates=0 dropouts=0 students=0") << c.What;
    }
    // The totals over receipts count only the receipts of students there are.
    EXPECT_EQ(Value("select count(*) || '|' || sum(Recfund) from receipts"), "1|800.0");
    EXPECT_TRUE(Rec.Messages().empty()) << "the refusal is raised once, for the form to show";

    // The other student's records save as ever, at either desk.
    RReceipt r;
    r.StudentId = 2;
    r.RecSign = 1;
    r.Recfund = 100;
    EXPECT_TRUE(TReceiptSet::Save(r));
    RDropout d;
    d.StudentId = 2;
    EXPECT_TRUE(deskB.Run([&] { return TDropoutSet::Save(d); }));
    EXPECT_EQ(Value("select count(*) from receipts where StudentId=2"), "2");
}

// Desk B has begun deleting the student (its transaction holds the file)
// when desk A saves: A waits for the file and then finds the student gone.
// A test of the student made before A waits would still find him there.
TEST_F(OtherDeskTest, ASaveWaitingWhileAnotherDeskDeletesTheStudentIsRefused)
{
    TOtherDesk deskB(ConnStr());
    for (const Case& c : SavesForStudentOne()) {
        if (Value("select count(*) from students where Id=1") == "0") {
            Exec("delete from receipts where StudentId=1; delete from exams where StudentId=1;"
                 "delete from classes where StudentId=1;");
            AddStudentOne();
        }
        deskB.Run([] {
            GDatabase->BeginTrans();
            EXPECT_TRUE(TStudentSet::Delete(1));
        });
        std::thread commit([&deskB] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            deskB.Db().CommitTrans();
        });
        const auto start = std::chrono::steady_clock::now();
        const std::string error = ErrorOf(c.Save);
        const auto waited = std::chrono::steady_clock::now() - start;
        commit.join();
        EXPECT_EQ(error, StudentGone) << c.What;
        EXPECT_GE(waited, std::chrono::milliseconds(200)) << c.What << ": the save waited for desk B";
        EXPECT_EQ(RowsOfStudentOne(), "receipts=0 exams=0 classes=0 graduates=0 dropouts=0 students=0") << c.What;
    }
    EXPECT_EQ(Count("receipts"), 1);
}

}  // namespace
