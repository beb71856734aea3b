// An edit form whose record another workstation deleted while it was open:
// 确定 tells the operator why nothing was saved, every time it is pressed,
// and the form stays open with what was typed.
#include "EditForms.h"
#include "Objs.h"
#include "Operators.h"
#include "Reporter.h"
#include "SmallDlgs.h"
#include "Uis.h"
#include "UiTestDb.h"
#include "qzRep.h"

#include "SysUtils.h"

#include <algorithm>
#include <functional>

namespace {

const std::string StudentGone = "这名学员已在另一台工作站被删除,这条记录没有保存.";
const std::string RecordGone = "\r\n这条记录已在另一台工作站被删除或修改,这次没有保存.\r\n请取消后刷新列表再看.\t";

class OtherDeskFormsTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        Exec("insert into recitems(Id, Name) values (1, '学费'), (2, '补考费');"
             "insert into examitems(Id, Name) values (1, '科目一');"
             "insert into employees(Id, Name, Duty, Tel) values (1, '王教练', '教练员', '020-1');"
             "insert into cars(Id, CarNo) values (4, '粤A12345');"
             "insert into students(Id, Name, Sex, LinkTel, Drivetype) values (1, '张三', '男', '13800000001', 'C1');"
             "insert into receipts(Id, StudentId, RecItemId, RecSign, Recfund) values (1, 1, 1, 1, 2000);"
             "insert into exams(Id, StudentId, ItemId, Point, IsPass) values (1, 1, 1, 90, 1);"
             "insert into graduates(StudentId, Valimonth, DocumentNo) values (1, 72, 'D-1');");
    }

    // What the operator saw of one form: typed into a field, desk B did its
    // delete, then 确定 twice, then 取消.
    struct TSeen {
        bool Shown = false;
        bool OpenAfterOk = false;
        std::string Kept;
    };
    static std::function<void()> TypeThenOk(TSeen& seen, std::function<Uis::TEdit*(TEditFrm*)> field,
                                            std::string typed, std::function<void()> deleteAtDeskB)
    {
        return [&seen, field, typed, deleteAtDeskB] {
            auto* f = dynamic_cast<TEditFrm*>(ModalForm());
            ASSERT_NE(f, nullptr);
            seen.Shown = true;
            field(f)->SetText(typed);
            deleteAtDeskB();
            f->btnOk1->Click();
            f->btnOk1->Click();
            seen.OpenAfterOk = f->ModalResult() == mrNone;
            seen.Kept = field(f)->GetText();
            f->btnCancel1->Click();
        };
    }
};

// Desk A opens 添加 in the receipts of 张三; desk B deletes 张三 (his
// receipts and exams go with him); A types 555 and presses 确定.
TEST_F(OtherDeskFormsTest, AReceiptForAStudentDeletedAtAnotherDeskIsRefusedAndTheFormKeepsIt)
{
    TOtherDesk deskB(ConnStr());
    TReceiptList list(nullptr);
    list.Where()->StudentIdFld->SetAsInteger(1);
    list.Query();
    RStudent s;
    s.Id = 1;
    s.Name = "张三";
    TSeen seen;
    {
        TDialogScript script({TypeThenOk(
            seen, [](TEditFrm* f) { return static_cast<TReceiptEditFrm*>(f)->edtFund1; }, "555",
            [&] { ASSERT_TRUE(deskB.Run([] { return TStudentSet::Delete(1); })); })});
        list.Add(s);
    }
    ASSERT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.OpenAfterOk);
    EXPECT_EQ(seen.Kept, "555");
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{StudentGone, StudentGone}));
    EXPECT_EQ(Value("select count(*) from receipts"), "0") << "no receipt nobody can reach";
    EXPECT_EQ(list.DataSet()->RecordCount(), 1) << "the list got no row of the refused receipt";
}

// 修改 on a record desk B deleted meanwhile, for every kind of record the
// lists edit: the record saved by its id changes no row and the operator is
// told so; a record of a deleted student says the student is gone.
TEST_F(OtherDeskFormsTest, AnEditOfARecordDeletedAtAnotherDeskTellsTheOperatorAndKeepsTheForm)
{
    TOtherDesk deskB(ConnStr());
    auto deleteStudent = [&] { ASSERT_TRUE(deskB.Run([] { return TStudentSet::Delete(1); })); };
    struct Case {
        const char* What;
        std::function<void()> Edit;   // opens the form on the record
        std::function<Uis::TEdit*(TEditFrm*)> Field;
        std::function<void()> DeleteAtDeskB;
        std::string Message;
        const char* Written;   // counts the typed text in the database
    };
    TStudentList students(nullptr);
    TCarList cars(nullptr);
    TTrainerList trainers(nullptr);
    TRecitemList recitems(nullptr);
    TExamList exams(nullptr);
    const Case cases[] = {
        {"student", [&] {
             students.Query();
             students.Edit();
         },
         [](TEditFrm* f) { return static_cast<TStudentEditFrm*>(f)->edtLinktel1; }, deleteStudent, RecordGone,
         "select count(*) from students where LinkTel='13999999999'"},
        {"car", [&] {
             cars.Query();
             cars.Edit();
         },
         [](TEditFrm* f) { return static_cast<TCarEditFrm*>(f)->edtCarNo1; },
         [&] { ASSERT_TRUE(deskB.Run([] { return TCarSet::Delete(4); })); }, RecordGone,
         "select count(*) from cars where CarNo='13999999999'"},
        {"trainer", [&] {
             trainers.Query();
             trainers.Edit();
         },
         [](TEditFrm* f) { return static_cast<TEmployeeEditFrm*>(f)->edtTel1; },
         [&] { ASSERT_TRUE(deskB.Run([] { return TEmployeeSet::Delete(1); })); }, RecordGone,
         "select count(*) from employees where Tel='13999999999'"},
        {"fee item", [&] {
             recitems.Query();
             recitems.Edit();
         },
         [](TEditFrm* f) { return static_cast<TRecitemEditFrm*>(f)->edtName1; },
         [&] { ASSERT_TRUE(deskB.Run([] { return TRecitemSet::Delete(1); })); }, RecordGone,
         "select count(*) from recitems where Name='13999999999'"},
        {"exam", [&] {
             exams.Query();
             exams.Edit();
         },
         [](TEditFrm* f) { return static_cast<TExamEditFrm*>(f)->edtNotes1; }, deleteStudent, StudentGone,
         "select count(*) from exams"},
        {"graduation", [&] {
             students.Query();
             students.EditGraduation();
         },
         [](TEditFrm* f) { return static_cast<TGraduateEditFrm*>(f)->edtDocumentNo1; }, deleteStudent, StudentGone,
         "select count(*) from graduates"},
    };
    for (const Case& c : cases) {
        // Each case starts with 张三 and his records there.
        if (Value("select count(*) from students") == "0") {
            Exec("insert into students(Id, Name, Sex, LinkTel, Drivetype) values (1, '张三', '男', '13800000001', 'C1');"
                 "insert into exams(Id, StudentId, ItemId, Point, IsPass) values (1, 1, 1, 90, 1);"
                 "insert into graduates(StudentId, Valimonth, DocumentNo) values (1, 72, 'D-1');");
        }
        const size_t before = Rec.Messages().size();
        TSeen seen;
        {
            TDialogScript script({TypeThenOk(seen, c.Field, "13999999999", c.DeleteAtDeskB)});
            c.Edit();
        }
        ASSERT_TRUE(seen.Shown) << c.What;
        EXPECT_TRUE(seen.OpenAfterOk) << c.What;
        EXPECT_EQ(seen.Kept, "13999999999") << c.What;
        const std::vector<std::string> all = Rec.Messages();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(std::min(before, all.size())), all.end()),
                  (std::vector<std::string>{c.Message, c.Message}))
            << c.What;
        EXPECT_EQ(Value(c.Written), "0") << c.What;
    }
}

// 属性 of an operator desk B deleted meanwhile: 确定 writes nothing (no
// operator comes back under the login) and says so each time; the editor
// comes back with what was typed until 取消.
TEST_F(OtherDeskFormsTest, AnOperatorDeletedAtAnotherDeskIsToldAndTheEditorKeepsTheInput)
{
    Exec("insert into operator (LoginId, [Password], Name, Contact, [Note], Rights) "
         "values ('alice', 'pw1', '爱丽丝', '020-1', '', ',10002,')");
    TOtherDesk deskB(ConnStr());
    TOperatorsFrm f(nullptr);
    TOperatorEditorFrm* e = f.Editor();
    // What the editor held each time it was shown after a 确定.
    std::vector<std::string> shownAgain;
    auto onEditor = [&](std::function<void()> step) {
        return [&f, e, step] {
            if (ModalForm() == e) return step();
            ADD_FAILURE() << "the editor was not shown again";
            f.CloseBtn1->Click();
        };
    };
    auto pressOkAgain = [&] {
        shownAgain.push_back(e->EmpTel() + "|" + e->EmpName() + "|" + e->Rights());
        e->OkBtn1->Click();
    };
    TDialogScript script({
        [&] {
            f.ListView1->Items()->Item(0)->SetSelected(true);
            f.EditSelected();
        },
        onEditor([&] {
            e->SetEmpTel("13999999999");
            e->SetRights(",10000,,10002,");
            ASSERT_TRUE(deskB.Run([] {
                TOperatorSet set;
                set.DeleteOperator("alice");
                return true;
            }));
            e->OkBtn1->Click();
        }),
        onEditor(pressOkAgain),
        onEditor([&] {
            shownAgain.push_back(e->EmpTel() + "|" + e->EmpName() + "|" + e->Rights());
            e->CancelBtn1->Click();
        }),
        [&] { f.CloseBtn1->Click(); },
    });
    f.ShowModal();
    EXPECT_EQ(shownAgain, std::vector<std::string>(2, "13999999999|爱丽丝|,10000,,10002,"));
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{RecordGone, RecordGone}));
    EXPECT_EQ(Column("select LoginId from operator"), std::vector<std::string>{"sa"}) << "no operator made or kept";
}

// 更改密码 by the operator logged in here, whom desk B deleted meanwhile:
// 确定 writes no password and says so each time, the dialog comes back, and
// the password held here stays the old one (the second 确定 with the old
// current password is taken as right).
TEST_F(OtherDeskFormsTest, APasswordChangeOfAnOperatorDeletedAtAnotherDeskIsToldAndKeepsTheOldPassword)
{
    Exec("insert into operator (LoginId, [Password], Name, Contact, [Note], Rights) "
         "values ('alice', 'old', '爱丽丝', '', '', ',10002,')");
    TOperator op;
    ASSERT_TRUE(op.Load("alice"));
    TOtherDesk deskB(ConnStr());
    ASSERT_TRUE(deskB.Run([] {
        TOperatorSet set;
        set.DeleteOperator("alice");
        return true;
    }));
    int shown = 0;
    auto typeAndOk = [&] {
        auto* f = ShownForm<TPasswordChangerFrm>();
        ASSERT_NE(f, nullptr);
        ++shown;
        f->edtPassword1->SetText("old");
        f->edtNewPassword1->SetText("new");
        f->edtNewPassword2->SetText("new");
        f->OkBtn1->Click();
    };
    auto cancel = [&] {
        auto* f = ShownForm<TPasswordChangerFrm>();
        ASSERT_NE(f, nullptr);
        ++shown;
        f->CancelBtn1->Click();
    };
    TDialogScript script({typeAndOk, typeAndOk, cancel});
    EXPECT_FALSE(PasswordChanger::ChangePassword(&op));
    EXPECT_EQ(shown, 3) << "the dialog came back after each 确定";
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{RecordGone, RecordGone}));
    EXPECT_EQ(op.Password, "old");
    EXPECT_EQ(Column("select LoginId || ':' || [Password] from operator"), std::vector<std::string>{"sa:"})
        << "no operator made, no password written";
}

// 重命名 in the report centre's list of a layout desk B deleted while the
// list was open: no layout comes back under the new title, the operator is
// told, and the list read again no longer shows it.
TEST_F(OtherDeskFormsTest, RenamingALayoutDeletedAtAnotherDeskIsToldAndMakesNoRow)
{
    Exec("insert into report (Id, GrpId, Title) values (3, 1003, '乙'), (5, 1003, '甲')");
    TReporterFrm f;
    f.SetGroupId(1003);
    ASSERT_EQ(f.ListBox1->Items()->CommaText(), "甲,乙");
    TOtherDesk deskB(ConnStr());
    ASSERT_TRUE(deskB.Run([] {
        TRep::DeleteReport(5);
        return true;
    }));
    Rec.Host->QueueInput(true, "甲改");   // 甲 is selected
    f.tbRename1Click(nullptr);
    EXPECT_EQ(Rec.Messages(), std::vector<std::string>{RecordGone});
    EXPECT_EQ(Column("select Id || ':' || Title from report"), std::vector<std::string>{"3:乙"});
    EXPECT_EQ(f.ListBox1->Items()->CommaText(), "乙");
}

}  // namespace
