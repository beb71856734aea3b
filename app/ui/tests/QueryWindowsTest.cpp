// The query and statistics windows over a small school: every control's
// criterion (and the rows it finds) as one table per window, the reset,
// nothing queried before "查找", quoted texts and whole last days, the fee
// window's footer sums against SQL, printing through the report centre, the
// grid's menu, and the facade opening each window.
#include "DropoutQry.h"
#include "ExamQry.h"
#include "Facade.h"
#include "GraduateQry.h"
#include "RecQry.h"
#include "Reporter.h"
#include "TotalQry.h"
#include "Tots.h"
#include "UisGrids.h"
#include "UiTestDb.h"

#include "Clipbrd.h"
#include "DataExporter.h"
#include "InfoList.h"
#include "SortFrm.h"
#include "ComCtrls.h"
#include "DB.h"
#include "DBGridEh.h"
#include "DateUtils.h"
#include "Objs.h"
#include "SysUtils.h"
#include "qzProj.h"
#include "frxDBSet.h"
#include "qzRep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// One control's value and the criterion it must give.
template <class F> struct TMapCase {
    // Names the control the case sets; it appears only in failure messages, next to the window's
    // caption.
    std::string Control;
    // Applied to a window that btnReset1Click has just cleared, so this control is the only one
    // holding a value when "查找" runs.
    std::function<void(F&)> Set;
    std::string Criterion;   // the field of the criteria row
    std::string Value;       // as the test shows criteria
    // Compared with the result set's RecordCount after Button1Click. For example, ItemId 1 matches
    // exams 1 and 3 of the fixture, so its case expects 2.
    int Rows;                // what "查找" lists then
};

// Every query window reads the same small school. Several dates fall late in the day of a range's
// last day, and several names and texts hold a single quote, so both the whole-day end of a period
// and quoting get exercised.
class QueryWindowsTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        // The windows are made under operator sa; TearDown resets the global operator because the
        // print test switches it to another login and rights.
        GOperator->Load("sa");
        // Receipt 2 carries RecSign -1 (a refund of 200). Student 3 has no Passinfo, exam 3 has no
        // Examdate and graduate 2 has no Takedate, so null columns have to fall outside a date
        // range or count as 未领取. Timed rows such as '2008-03-31 15:20:00' sit on the last day of
        // the ranges the cases pick.
        Exec("insert into employees (Id, Name, Duty) values (1, '王教练', '教练员'), (2, 'O''Neil', '业务员'),"
             " (3, '刘教练', '教练员'), (4, '张业务', '业务员');"
             "insert into examitems (Id, Name) values (1, '科目一'), (2, '科目二');"
             "insert into recitems (Id, Name) values (1, '学费'), (2, '补考费');"
             "insert into options ([Key], [Label], [List]) values (0, ' ', '普通班,快班,O''K班'), (1, ' ', '张会计,O''Hara');"
             "insert into students (Id, Name, Sex, LinkTel, Signdate, Drivetype, SalemanId, Passinfo) values"
             " (1, '张三', '男', '1301', '2008-03-01', 'C1', 2, ',1,'),"
             " (2, '李四', '女', '1302', '2008-03-31 10:30:00', 'C1''X', 4, ',1,2,'),"
             " (3, '王五', '男', '1303', '2008-04-01', 'B2', 2, null);"
             "insert into classes (StudentId, Classname, TeacherId) values (1, '普通班', 1), (2, 'O''K班', 3),"
             " (3, '快班', 1);"
             "insert into exams (Id, StudentId, Appdate, Examdate, ItemId, Point, IsPass) values"
             " (1, 1, '2008-03-05', '2008-03-10', 1, 90, 1), (2, 2, '2008-03-20', '2008-03-31 09:00:00', 2, 85, 1),"
             " (3, 3, '2008-04-02', null, 1, 40, 0);"
             "insert into receipts (Id, StudentId, Recdate, RecItemId, RecSign, Recfund, Treasurer) values"
             " (1, 1, '2008-03-02', 1, 1, 500, '张会计'), (2, 1, '2008-03-20', 1, -1, 200, '张会计'),"
             " (3, 2, '2008-03-31 15:20:00', 2, 1, 80, 'O''Hara'), (4, 3, '2008-04-01', 1, 1, 800, '张会计');"
             "insert into graduates (StudentId, Grantdate, Drivetype, Takedate) values"
             " (1, '2008-05-31 11:00:00', 'C1', '2008-06-02'), (2, '2008-06-01', 'C1''X', null);"
             "insert into dropouts (StudentId, Dropdate, Reasons, Retfund) values"
             " (3, '2008-04-30 16:00:00', '家''里有事', 300), (2, '2008-05-02', '工作调动', 50);");
    }
    void TearDown() override
    {
        // Deletes every query window still on Screen, including those the facade opened and the
        // test does not own. Counting down keeps the next index valid after a form leaves the
        // list.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (auto* f = dynamic_cast<TQryWinFrm*>(Screen->Forms(i))) delete f;
        // Undoes the LoginId and Rights changes made by the print test so the next test starts
        // from a clean operator.
        GOperator->Reset();
        UiDbTest::TearDown();
    }

    static void Choose(TComboBox* c, const std::string& item)
    {
        // IndexOf returns -1 for text that is not in the list, and the assertion then stops the
        // calling test instead of selecting nothing.
        const int i = c->Items()->IndexOf(item);
        ASSERT_GE(i, 0) << item;
        c->SetItemIndex(i);
    }
    // EncodeDate gives midnight, a whole-day value with no fractional part.
    static TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }
    // A picker on the day, at a time of day the criterion must not keep.
    static void PickDay(Uis::TDateTimePicker* p, TDateTime day) { p->SetAsDateTime(day + 0.6); }
    // A criterion as the table shows it: "Null", a date, or the value's text.
    static std::string Shown(TField* f)
    {
        // A null criterion is shown as "Null", so a field that the reset and the one control left
        // empty must read that way.
        if (f->IsNull()) return "Null";
        // Dates are shown down to the minute, so a kept time of day, such as the 14:24 that
        // PickDay adds with 0.6, would appear and fail the "00:00" expectation.
        if (f->DataType() == ftDateTime || f->DataType() == ftDate) return FormatDateTime("yyyy-mm-dd hh:nn", f->AsDateTime());
        return f->AsString();
    }

    // Each case from a reset window: only its criterion holds a value, and
    // the search finds its rows.
    template <class F> void CheckMapping(const std::vector<TMapCase<F>>& cases, int allRows)
    {
        // One window serves all cases; the reset at the start of each case keeps the cases
        // independent of each other.
        F f(nullptr);
        for (const auto& c : cases) {
            f.btnReset1Click(nullptr);
            c.Set(f);
            f.Button1Click(nullptr);
            // The criteria row that Button1Click filled: one field per criterion, read field by
            // field.
            TFields* fields = f.CriteriaDataSet()->Fields();
            bool found = false;
            for (int i = 0; i < fields->Count(); ++i) {
                TField* field = fields->Fields(i);
                // Only the field named by the case may hold a value. A control that writes to the
                // wrong field, or to two fields, makes some other field non-null and fails here.
                const bool mine = field->FieldName() == c.Criterion;
                found = found || mine;
                EXPECT_EQ(Shown(field), mine ? c.Value : "Null") << f.Caption() << " " << c.Control << " → " << field->FieldName();
            }
            // Without this check, a misspelt criterion name would pass, because every field would
            // then read "Null" as expected.
            EXPECT_TRUE(found) << c.Criterion;
            EXPECT_EQ(f.ResultDataSet()->RecordCount(), c.Rows) << f.Caption() << " " << c.Control;
        }
        // After a reset the search lists every record.
        f.btnReset1Click(nullptr);
        f.Button1Click(nullptr);
        EXPECT_EQ(f.ResultDataSet()->RecordCount(), allRows) << f.Caption();
        // No message was recorded over the whole run, so no case raised an error dialog along the
        // way.
        EXPECT_TRUE(Rec.Messages().empty());
    }
};

TEST_F(QueryWindowsTest, ExamDetailsCriteria)
{
    using C = TMapCase<TExamQryFrm>;
    // Checked against the fixture: Examdate1 03-11 drops exam 1 (03-10) and exam 3 (no date),
    // leaving 1. Examdate2 03-31 keeps exams 1 and 2, so 2. Point1 85 keeps 90 and 85. Point2 85.5
    // keeps 85 and 40. 不限 lists all 3.
    CheckMapping<TExamQryFrm>(
        {
            C{"edtItem1", [](auto& f) { Choose(f.edtItem1, "科目一"); }, "ItemId", "1", 2},
            C{"edtIsPass1", [](auto& f) { Choose(f.edtIsPass1, "已通过"); }, "IsPass", "True", 2},
            C{"edtIsPass1", [](auto& f) { Choose(f.edtIsPass1, "未通过"); }, "IsPass", "False", 1},
            C{"edtIsPass1", [](auto& f) { Choose(f.edtIsPass1, "不限"); }, "IsPass", "Null", 3},
            C{"edtExamdate1", [](auto& f) { PickDay(f.edtExamdate1, Day(2008, 3, 11)); }, "Examdate1", "2008-03-11 00:00", 1},
            // The exam at nine on the last day is in.
            C{"edtExamdate2", [](auto& f) { PickDay(f.edtExamdate2, Day(2008, 3, 31)); }, "Examdate2", "2008-03-31 00:00", 2},
            C{"edtAppdate1", [](auto& f) { PickDay(f.edtAppdate1, Day(2008, 3, 20)); }, "Appdate1", "2008-03-20 00:00", 2},
            C{"edtAppdate2", [](auto& f) { PickDay(f.edtAppdate2, Day(2008, 3, 5)); }, "Appdate2", "2008-03-05 00:00", 1},
            C{"edtPoint1", [](auto& f) { f.edtPoint1->SetText("85"); }, "Point1", "85", 2},
            C{"edtPoint2", [](auto& f) { f.edtPoint2->SetText("85.5"); }, "Point2", "85.5", 2},
        },
        3);
}

TEST_F(QueryWindowsTest, ReceiptDetailsCriteria)
{
    using C = TMapCase<TRecQryFrm>;
    // Fund1 300 keeps 500 and 800. Fund2 200 keeps 200 and 80. Recdate1 03-20 keeps receipts 2, 3
    // and 4. Recdate2 03-31 keeps 1, 2 and 3, including the one at 15:20. 收款 matches the three
    // receipts with RecSign 1. Typing 张会计 into the combo finds its 3 receipts just as choosing it
    // would.
    CheckMapping<TRecQryFrm>(
        {
            C{"edtFareItem1", [](auto& f) { Choose(f.edtFareItem1, "补考费"); }, "FareItemId", "2", 1},
            C{"edtSign1", [](auto& f) { Choose(f.edtSign1, "收款"); }, "SignId", "1", 3},
            C{"edtSign1", [](auto& f) { Choose(f.edtSign1, "退款"); }, "SignId", "-1", 1},
            C{"edtSign1", [](auto& f) { Choose(f.edtSign1, "不限"); }, "SignId", "Null", 4},
            C{"edtFund1", [](auto& f) { f.edtFund1->SetText("300"); }, "Fund1", "300", 2},
            C{"edtFund2", [](auto& f) { f.edtFund2->SetText("200"); }, "Fund2", "200", 2},
            C{"edtRecdate1", [](auto& f) { PickDay(f.edtRecdate1, Day(2008, 3, 20)); }, "Recdate1", "2008-03-20 00:00", 3},
            // The receipt at 15:20 on the last day is in.
            C{"edtRecdate2", [](auto& f) { PickDay(f.edtRecdate2, Day(2008, 3, 31)); }, "Recdate2", "2008-03-31 00:00", 3},
            C{"edtTreasurer1", [](auto& f) { Choose(f.edtTreasurer1, "O'Hara"); }, "Treasurer", "O'Hara", 1},
            C{"edtTreasurer1", [](auto& f) { f.edtTreasurer1->SetText("张会计"); }, "Treasurer", "张会计", 3},
        },
        4);
}

// The student criteria both statistics windows share; the pivots list one
// row per student.
template <class F> std::vector<TMapCase<F>> StudentCases()
{
    using C = TMapCase<F>;
    // Like PickDay, this adds 0.6 of a day, so each criterion has to drop the time of day.
    auto day = [](int y, int m, int d) { return EncodeDate(y, m, d) + 0.6; };
    // Signdate1 03-02 keeps students 2 and 3. Signdate2 03-31 keeps 1 and 2. 王教练 (Id 1) teaches
    // the classes of students 1 and 3. 张业务 (Id 4) is the salesman of student 2 only. The quoted
    // drive type and class each match one student.
    return {
        C{"edtSigndate1", [=](F& f) { f.edtSigndate1->SetAsDateTime(day(2008, 3, 2)); }, "Signdate1", "2008-03-02 00:00", 2},
        // Signed up at 10:30 on the last day: in.
        C{"edtSigndate2", [=](F& f) { f.edtSigndate2->SetAsDateTime(day(2008, 3, 31)); }, "Signdate2", "2008-03-31 00:00", 2},
        C{"edtTeacher1", [](F& f) { f.edtTeacher1->SetItemIndex(f.edtTeacher1->Items()->IndexOf("王教练")); }, "TeacherId", "1", 2},
        C{"edtSalesman1", [](F& f) { f.edtSalesman1->SetItemIndex(f.edtSalesman1->Items()->IndexOf("张业务")); }, "SalesmanId", "4", 1},
        C{"edtDrivetype1", [](F& f) { f.edtDrivetype1->SetText("C1'X"); }, "Drivetype", "C1'X", 1},
        C{"edtClassname1", [](F& f) { f.edtClassname1->SetText("O'K班"); }, "Classname", "O'K班", 1},
    };
}

TEST_F(QueryWindowsTest, StatisticsCriteria)
{
    // Three students in the fixture, so with no criteria the exam pivot lists 3 rows.
    CheckMapping<TExamTotalFrm>(StudentCases<TExamTotalFrm>(), 3);

    using C = TMapCase<TFareTotalFrm>;
    auto fare = StudentCases<TFareTotalFrm>();
    // The receipt period limits the sums, never the students.
    fare.push_back(C{"edtRecdate1", [](auto& f) { PickDay(f.edtRecdate1, Day(2008, 3, 20)); }, "Recdate1", "2008-03-20 00:00", 3});
    fare.push_back(C{"edtRecdate2", [](auto& f) { PickDay(f.edtRecdate2, Day(2008, 3, 31)); }, "Recdate2", "2008-03-31 00:00", 3});
    // Every case of the fee window counts students, not receipts; this is why the two
    // receipt-period cases still expect 3.
    CheckMapping<TFareTotalFrm>(fare, 3);
}

TEST_F(QueryWindowsTest, GraduatesCriteria)
{
    using C = TMapCase<TGraduateQryFrm>;
    // Grantdate1 06-01 keeps graduate 2. Grantdate2 05-31 keeps graduate 1, granted at 11:00.
    // Graduate 1 has a Takedate and graduate 2 has none. O'Neil (Id 2) sells to students 1 and 3,
    // but only student 1 graduated, so 1 row.
    CheckMapping<TGraduateQryFrm>(
        {
            C{"edtGrantdate1", [](auto& f) { PickDay(f.edtGrantdate1, Day(2008, 6, 1)); }, "Grantdate1", "2008-06-01 00:00", 1},
            // Granted at 11:00 on the last day: in.
            C{"edtGrantdate2", [](auto& f) { PickDay(f.edtGrantdate2, Day(2008, 5, 31)); }, "Grantdate2", "2008-05-31 00:00", 1},
            C{"edtDrivetype1", [](auto& f) { f.edtDrivetype1->SetText("C1'X"); }, "Drivetype", "C1'X", 1},
            C{"edtTakeIf1", [](auto& f) { Choose(f.edtTakeIf1, "已领取"); }, "TakeIf", "True", 1},
            C{"edtTakeIf1", [](auto& f) { Choose(f.edtTakeIf1, "未领取"); }, "TakeIf", "False", 1},
            C{"edtTakeIf1", [](auto& f) { Choose(f.edtTakeIf1, "不限"); }, "TakeIf", "Null", 2},
            C{"edtSaleman1", [](auto& f) { Choose(f.edtSaleman1, "O'Neil"); }, "SalesmanId", "2", 1},
            C{"edtTeacher1", [](auto& f) { Choose(f.edtTeacher1, "刘教练"); }, "TeacherId", "3", 1},
            C{"edtClassname1", [](auto& f) { Choose(f.edtClassname1, "普通班"); }, "Classname", "普通班", 1},
        },
        2);
}

TEST_F(QueryWindowsTest, DropoutsCriteria)
{
    using C = TMapCase<TDropoutQryFrm>;
    // Dropdate1 05-01 keeps student 2 (05-02). Dropdate2 04-30 keeps student 3, who dropped out at
    // 16:00. Retfund1 100 keeps the 300 refund and Retfund2 100 keeps the 50 one. 王教练 teaches
    // students 1 and 3, and only student 3 dropped out.
    CheckMapping<TDropoutQryFrm>(
        {
            C{"edtDropdate1", [](auto& f) { PickDay(f.edtDropdate1, Day(2008, 5, 1)); }, "Dropdate1", "2008-05-01 00:00", 1},
            // Dropped out at 16:00 on the last day: in.
            C{"edtDropdate2", [](auto& f) { PickDay(f.edtDropdate2, Day(2008, 4, 30)); }, "Dropdate2", "2008-04-30 00:00", 1},
            C{"edtDrivetype1", [](auto& f) { f.edtDrivetype1->SetText("B2"); }, "Drivetype", "B2", 1},
            C{"edtClassname1", [](auto& f) { Choose(f.edtClassname1, "快班"); }, "Classname", "快班", 1},
            C{"edtSalesman1", [](auto& f) { Choose(f.edtSalesman1, "张业务"); }, "SalesmanId", "4", 1},
            C{"edtTeacher1", [](auto& f) { Choose(f.edtTeacher1, "王教练"); }, "TeacherId", "1", 1},
            C{"edtReason1", [](auto& f) { f.edtReason1->SetText("家'里"); }, "Reasons", "家'里", 1},
            C{"edtRetfund1", [](auto& f) { f.edtRetfund1->SetText("100"); }, "Retfund1", "100", 1},
            C{"edtRetfund2", [](auto& f) { f.edtRetfund2->SetText("100"); }, "Retfund2", "100", 1},
        },
        2);
}

// Every window, made by the facade's class, with what it prints and where.
struct TWindowKind {
    // The window caption expected from both Make and the facade.
    const char* Caption;
    // The help name passed to TaFrm::HelpPage to get the page F1 must open.
    const char* Help;
    // Builds the window directly; the caller owns it and frees it.
    std::function<TQryWinFrm*()> Make;
    // Opens the window through the facade; the test finds it on Screen, and it frees itself on
    // exit.
    void (*Show)();
    // Layout is the grid's LayoutId. Group is the report group the report centre must open on when
    // the window prints.
    int Layout, Group;
};

std::vector<TWindowKind> Kinds()
{
    // Six windows. Loops over this list check that every window behaves the same way.
    return {
        {"考试明细表", "ExamQry", [] { return new TExamQryFrm(nullptr); }, Facade::ShowExamQuery, 1014, 1004},
        {"收费明细表", "RecQry", [] { return new TRecQryFrm(nullptr); }, Facade::ShowReceiptQuery, 1015, 1003},
        {"学员考试情况表", "ExamTotal", [] { return new TExamTotalFrm(nullptr); }, Facade::ShowExamTotal, 1016, 1005},
        {"学员收费一览表", "FareTotal", [] { return new TFareTotalFrm(nullptr); }, Facade::ShowFareTotal, 1017, 1006},
        {"毕业学员", "GraduateQry", [] { return new TGraduateQryFrm(nullptr); }, Facade::ShowGraduates, 1018, 1002},
        {"退学学员记录表", "DropoutQry", [] { return new TDropoutQryFrm(nullptr); }, Facade::ShowDropouts, 1019, 1001},
    };
}

TEST_F(QueryWindowsTest, NothingIsQueriedBeforeTheSearch)
{
    // Without the tables the results come from, making a window still
    // works; only "查找" reaches them.
    Exec("alter table exams rename to exams0; alter table receipts rename to receipts0;"
         "alter table graduates rename to graduates0; alter table dropouts rename to dropouts0;"
         "alter table classes rename to classes0;");
    // Each window is made with its source tables renamed away. Making it records no message, and
    // its grid still has columns.
    for (const TWindowKind& k : Kinds()) {
        const size_t before = Rec.Messages().size();
        std::unique_ptr<TQryWinFrm> f(k.Make());
        EXPECT_EQ(f->Caption(), k.Caption);
        EXPECT_EQ(f->DBGrid1->LayoutId(), k.Layout);
        EXPECT_EQ(Rec.Messages().size(), before) << k.Caption;
        // The result set is either closed or empty, so nothing was read from the missing tables.
        EXPECT_TRUE(!f->ResultDataSet()->Active() || f->ResultDataSet()->RecordCount() == 0) << k.Caption;
        EXPECT_GT(f->DBGrid1->Columns()->Count(), 0) << k.Caption;
        // Only the search reaches the missing tables; it throws and records exactly one message,
        // and that message names an SQL error.
        EXPECT_ANY_THROW(f->Button1Click(nullptr)) << k.Caption;
        ASSERT_EQ(Rec.Messages().size(), before + 1) << k.Caption;
        EXPECT_NE(Rec.Messages().back().find("SQL语句错误"), std::string::npos) << Rec.Messages().back();
    }
}

TEST_F(QueryWindowsTest, ResetClearsEveryControl)
{
    for (const TWindowKind& k : Kinds()) {
        std::unique_ptr<TQryWinFrm> f(k.Make());
        // Every control given a value ...
        for (int i = 0; i < f->ComponentCount(); ++i) {
            TComponent* c = f->Components(i);
            // Each combo, edit and picker gets a non-empty value, so the reset has something to
            // clear in every kind of control.
            if (auto* combo = dynamic_cast<Uis::TComboBox*>(c)) {
                ASSERT_GT(combo->Items()->Count(), 0) << k.Caption;
                combo->SetItemIndex(0);
            } else if (auto* edit = dynamic_cast<Uis::TEdit*>(c)) {
                edit->SetText("12");
            } else if (auto* picker = dynamic_cast<Uis::TDateTimePicker*>(c)) {
                picker->SetAsDateTime(Day(2001, 2, 3));
            }
        }
        f->btnReset1->Click();
        const TDateTime now = Now();
        int controls = 0;
        for (int i = 0; i < f->ComponentCount(); ++i) {
            TComponent* c = f->Components(i);
            if (auto* combo = dynamic_cast<Uis::TComboBox*>(c)) {
                EXPECT_EQ(combo->ItemIndex(), -1) << k.Caption;
                EXPECT_EQ(combo->GetText(), "") << k.Caption;
                ++controls;
            } else if (auto* edit = dynamic_cast<Uis::TEdit*>(c)) {
                EXPECT_EQ(edit->GetText(), "") << k.Caption;
                ++controls;
            } else if (auto* picker = dynamic_cast<Uis::TDateTimePicker*>(c)) {
                // After the reset a picker is unchecked and its AsDate is Null; only the date it
                // shows moves to within an hour (1/24 of a day) of the current time.
                EXPECT_FALSE(picker->Checked()) << k.Caption;
                EXPECT_TRUE(VarIsNull(picker->AsDate())) << k.Caption;
                EXPECT_LT(std::abs(picker->DateTime() - now), 1.0 / 24) << k.Caption;
                ++controls;
            }
        }
        // Guards against a vacuous pass: a window whose controls were of other types would match
        // none of the three branches and check nothing.
        EXPECT_GE(controls, 6) << k.Caption;
        // ... and the search after it chooses nothing.
        f->Button1Click(nullptr);
        TFields* criteria = f->CriteriaDataSet()->Fields();
        for (int i = 0; i < criteria->Count(); ++i)
            EXPECT_TRUE(criteria->Fields(i)->IsNull()) << k.Caption << " " << criteria->Fields(i)->FieldName();
    }
}

// Every date criterion of every query window, reached by Tab: a date typed
// a part at a time (Right between the parts) is the one the search takes.
TEST_F(QueryWindowsTest, EveryDateCriterionTakesTheDateTyped)
{
    std::vector<std::string> reached;
    for (const TWindowKind& k : Kinds()) {
        std::unique_ptr<TQryWinFrm> f(k.Make());
        // The window is shown and its events processed so that key presses and Tab focus reach the
        // pickers.
        f->Show();
        GuiTest::ProcessEvents();
        for (int i = 0; i < f->ComponentCount(); ++i) {
            auto* p = dynamic_cast<Uis::TDateTimePicker*>(f->Components(i));
            // Hidden pickers are skipped; only the pickers an operator can Tab to count.
            if (!p || !p->Visible()) continue;
            SCOPED_TRACE(std::string(k.Caption) + " " + p->Name());
            // No date yet, showing one of another month than the one typed.
            p->SetAsDate(VarFromDateTime(EncodeDate(2025, 3, 14)));
            p->SetChecked(false);
            ASSERT_TRUE(TabTo(f.get(), p));
            TypeKeys(" 2026>12>05");
            // Tab leaves the picker, and the typed date is checked only after focus moves on.
            GuiTest::KeyPress(VK_TAB);
            ASSERT_FALSE(VarIsNull(p->AsDate()));
            EXPECT_EQ(FormatDateTime("yyyy-mm-dd", VarToDateTime(p->AsDate())), "2026-12-05");
            reached.push_back(k.Caption);
        }
    }
    // Each window's criteria hold a date from and a date up to.
    for (const TWindowKind& k : Kinds())
        EXPECT_GE(std::count(reached.begin(), reached.end(), std::string(k.Caption)), 2) << k.Caption;
}

TEST_F(QueryWindowsTest, ANumberEditHoldingTextStopsTheSearch)
{
    TRecQryFrm f(nullptr);
    f.edtFund1->SetText("12x");
    // "12x" in a number edit throws EConvertError from the search, before any query runs, so the
    // result set is never opened.
    EXPECT_THROW(f.Button1Click(nullptr), EConvertError);
    EXPECT_FALSE(f.ResultDataSet()->Active());
}

TEST_F(QueryWindowsTest, FeeFooterSumsEqualTheReceiptsOfTheListedStudents)
{
    struct Case {
        std::function<void(TFareTotalFrm&)> Set;
        std::string Students;   // the students the criteria list, as SQL
        std::string Period;     // the receipts counted, as SQL
    };
    // O'Neil (Id 2) lists students 1 and 3: Item1 is 500 − 200 + 800 = 1100, Item2 is 0, Amount is
    // 1100. Ending on 03-31 keeps the receipt at 15:20: Item1 300, Item2 80, Amount 380. With no
    // criteria: 1100, 80 and 1180.
    const Case cases[] = {
        {[](TFareTotalFrm& f) { Choose(f.edtSalesman1, "O'Neil"); }, "SalemanId=2", "1=1"},
        {[](TFareTotalFrm& f) { PickDay(f.edtRecdate2, Day(2008, 3, 31)); }, "1=1", "Recdate<'2008-04-01'"},
        {[](TFareTotalFrm&) {}, "1=1", "1=1"},
    };
    TFareTotalFrm f(nullptr);
    // One footer row, and an active sum list, so the footer values below are computed from the
    // grid's rows.
    EXPECT_EQ(f.DBGrid1->FooterRowCount(), 1);
    EXPECT_TRUE(f.DBGrid1->SumList()->Active());
    for (const Case& c : cases) {
        f.btnReset1Click(nullptr);
        c.Set(f);
        f.Button1Click(nullptr);
        // The expected sums come straight from SQL, with refunds counted as negative through
        // RecSign*Recfund; coalesce turns a sum over no rows into 0.
        const std::string where = " from receipts where StudentId in (select Id from students where " + c.Students +
                                  ") and " + c.Period;
        for (const char* field : {"Item1", "Item2", "Amount"}) {
            TColumnEh* column = f.DBGrid1->FindColumnByField(f.Pivot()->DataSet()->FieldByName(field));
            ASSERT_NE(column, nullptr) << field;
            EXPECT_EQ(column->Footer()->ValueType(), fvtSum) << field;
            std::string sql = "select coalesce(sum(RecSign*Recfund), 0)" + where;
            // The item number is taken from the field name: "Item2".substr(4) gives "2", giving
            // RecItemId=2. Amount sums all items.
            if (std::string(field) != "Amount") sql += " and RecItemId=" + std::string(field).substr(4);
            // Thousands separators are removed before the footer text is parsed, so "1,180"
            // compares as 1180.
            EXPECT_DOUBLE_EQ(StrToFloat(StringReplace(f.DBGrid1->FooterValueText(column, 0), ",", "", TReplaceFlags{rfReplaceAll})),
                             StrToFloat(Value(sql)))
                << field << " " << c.Students << " " << c.Period;
        }
    }
    // The student columns show no sum.
    EXPECT_EQ(f.DBGrid1->FindColumnByField(f.Pivot()->DataSet()->FieldByName("StudentName"))->Footer()->ValueType(), fvtNon);
}

TEST_F(QueryWindowsTest, PrintHandsTheRowsTheCriteriaAndTheGroupToTheReportCentre)
{
    for (const TWindowKind& k : Kinds()) {
        std::unique_ptr<TQryWinFrm> f(k.Make());
        // The search runs before printing, so the report centre gets datasets holding rows.
        f->Button1Click(nullptr);
        int group = 0;
        std::vector<std::string> names;
        std::vector<TDataSet*> sets;
        // The script reads the report centre while it is modal: its group, and each dataset link
        // by name and set. It then cancels so that the print call returns.
        TDialogScript script({[&] {
            auto* r = ShownForm<TReporterFrm>();
            ASSERT_NE(r, nullptr);
            group = r->GroupId();
            for (TfrxDBDataset* link : r->Reper()->DataSetLinks()) {
                names.push_back(link->Name());
                sets.push_back(link->DataSet());
            }
            r->SetModalResult(mrCancel);
        }});
        f->ToolButton1->Click();
        EXPECT_EQ(group, k.Group) << k.Caption;
        // Exactly two links: d0 is the result rows and d1 is the criteria row.
        EXPECT_EQ(names, (std::vector<std::string>{"d0", "d1"})) << k.Caption;
        EXPECT_EQ(sets, (std::vector<TDataSet*>{f->ResultDataSet(), f->CriteriaDataSet()})) << k.Caption;
        EXPECT_NE(f->CriteriaDataSet(), nullptr);
    }
    // Without the print right nothing shows.
    GOperator->LoginId = "bob";
    // Operator bob holds only right 10004. Printing aborts with one message, and that message
    // names right 10002.
    GOperator->Rights = ",10004,";
    TExamQryFrm f(nullptr);
    const size_t before = Rec.Messages().size();
    EXPECT_THROW(f.ToolButton1Click(nullptr), EAbort);
    ASSERT_EQ(Rec.Messages().size(), before + 1);
    EXPECT_NE(Rec.Messages().back().find("(10002)"), std::string::npos);
}

// Every row of the result, every field, as text.
std::string RowsText(TDataSet* rows)
{
    std::string out;
    // Walks the set from First to Eof. It moves the cursor, so callers reposition the set
    // afterwards.
    rows->First();
    for (; !rows->Eof(); rows->Next()) {
        for (int i = 0; i < rows->FieldCount(); ++i) out += rows->Fields()->Fields(i)->AsString() + "|";
        out += "\n";
    }
    return out;
}

// Nothing typed on a query or statistics window's grid changes a row: a
// digit, Space, Ctrl+', Chinese from an input method, a paste, F2, nor
// typing into a cell opened by a click. The rows, and so what the window
// prints, stay as the search found them.
TEST_F(QueryWindowsTest, TypingOnTheGridChangesNoRow)
{
    // The paste case pastes this digit; a changed row would show it.
    Clipboard()->SetAsText("9");
    const std::vector<std::pair<const char*, std::function<void(TqzDBGrid*)>>> typings = {
        {"digit", [](TqzDBGrid*) { GuiTest::TypeText("5"); }},
        {"space", [](TqzDBGrid*) { GuiTest::KeyPress(VK_SPACE); }},
        {"ctrl+'",
         [](TqzDBGrid*) {
             GuiTest::KeyDown(VK_OEM_7, {ssCtrl}, "'");
             GuiTest::KeyUp(VK_OEM_7, {ssCtrl});
         }},
        {"input method",
         [](TqzDBGrid*) {
             GuiTest::ComposeText("zhao");
             GuiTest::TypeText("赵", true);
         }},
        {"paste", [](TqzDBGrid*) { GuiTest::KeyPress('V', {ssCtrl}); }},
        {"F2", [](TqzDBGrid*) {
             GuiTest::KeyPress(VK_F2);
             GuiTest::TypeText("5");
         }},
        {"click",
         [](TqzDBGrid* g) {
             // The middle of the current cell on screen is clicked twice; a 5 and Enter are then
             // typed into whatever that opened.
             const TRect cell = g->ShownRect(g->CellRect(g->Col(), g->Row()));
             GuiTest::Click(g, Point((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
             GuiTest::Click(g, Point((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
             GuiTest::TypeText("5");
             GuiTest::KeyPress(VK_RETURN);
         }},
    };
    for (const TWindowKind& k : Kinds()) {
        std::unique_ptr<TQryWinFrm> f(k.Make());
        f->Button1Click(nullptr);
        f->Show();
        TDataSet* rows = f->ResultDataSet();
        ASSERT_GT(rows->RecordCount(), 0) << k.Caption;
        const std::string found = RowsText(rows);
        TqzDBGrid* g = f->DBGrid1;
        for (int col = 0; col < g->Columns()->Count(); ++col) {
            if (!g->Columns()->Items(col)->Visible()) continue;
            for (const auto& [name, type] : typings) {
                // Each typing starts on the first row of the chosen column, with focus on the grid
                // and pending events processed.
                rows->First();
                g->SetSelectedIndex(col);
                g->SetFocus();
                GuiTest::ProcessEvents();
                type(g);
                GuiTest::ProcessEvents();
                // The set stays in dsBrowse, so no keystroke opened an edit or an insert.
                EXPECT_EQ(rows->State(), dsBrowse) << k.Caption << " " << g->Columns()->Items(col)->FieldName() << " " << name;
                // Down moves to the next row, so the next typing lands on a different row as long
                // as the set has more than one.
                GuiTest::KeyPress(VK_DOWN);
            }
        }
        // The text of every row, compared before and after, catches a change that was posted
        // without leaving the set in an edit state.
        EXPECT_EQ(RowsText(rows), found) << k.Caption;
    }
}

// What the sort and export dialogs of a grid offer, by their captions.
template <class Grid> std::pair<std::vector<std::string>, std::vector<std::string>> Offered(Grid* grid)
{
    std::vector<std::string> sorted, exported;
    {
        // Records column 0 of every row of the sort dialog's grid, then Button4 ends the dialog so
        // that SortClick returns.
        TDialogScript script({[&] {
            auto* d = ShownForm<TSortFrm>();
            ASSERT_NE(d, nullptr);
            for (int r = 0; r < d->StringGrid1->RowCount(); ++r) sorted.push_back(d->StringGrid1->Cells(0, r));
            d->Button4->Click();
        }});
        grid->SortClick();
    }
    {
        // Records every item of the export dialog's list, then Button1 ends the dialog so that
        // ExportClick returns.
        TDialogScript script({[&] {
            auto* d = ShownForm<TDataExporterFrm>();
            ASSERT_NE(d, nullptr);
            for (int i = 0; i < d->ListBox1->Items()->Count(); ++i) exported.push_back(d->ListBox1->Items()->Strings(i));
            d->Button1->Click();
        }});
        grid->ExportClick();
    }
    return {sorted, exported};
}

// The sort and export dialogs of the query, statistics and list windows
// name each field as the operator knows it: the hidden keys (StudentId,
// ItemId, RecItemId, Id), which have no caption, are not offered under
// their raw names.
TEST_F(QueryWindowsTest, SortAndExportOfferNoRawFieldNames)
{
    // A label passes only if it holds a byte of 0x80 or above, which means a non-ASCII (UTF-8)
    // character. A raw key name such as StudentId is all ASCII and fails, and so does an empty
    // list.
    auto check = [](const std::string& window, const std::vector<std::string>& labels) {
        EXPECT_FALSE(labels.empty()) << window;
        for (const std::string& label : labels)
            EXPECT_TRUE(std::any_of(label.begin(), label.end(), [](char c) { return uint8_t(c) >= 0x80; }))
                << window << ": " << label;
    };
    for (const TWindowKind& k : Kinds()) {
        std::unique_ptr<TQryWinFrm> f(k.Make());
        f->Button1Click(nullptr);
        const auto [sorted, exported] = Offered(f->DBGrid1);
        check(std::string(k.Caption) + " 排序", sorted);
        check(std::string(k.Caption) + " 导出", exported);
    }
    // The cars list window, opened by ShowCars and deleted at the end; its export has to offer
    // 车牌号.
    TInfoListFrm* cars = TInfoListFrm::ShowCars();
    const auto [sorted, exported] = Offered(cars->Grid);
    check("车辆 排序", sorted);
    check("车辆 导出", exported);
    EXPECT_NE(std::find(exported.begin(), exported.end(), "车牌号"), exported.end());
    delete cars;
}

TEST_F(QueryWindowsTest, FacadeOpensEachWindowAndExitFreesIt)
{
    for (const TWindowKind& k : Kinds()) {
        k.Show();
        GuiTest::ProcessEvents();
        TQryWinFrm* shown = nullptr;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TQryWinFrm*>(Screen->Forms(i)); f && f->Visible()) shown = f;
        ASSERT_NE(shown, nullptr) << k.Caption;
        EXPECT_EQ(shown->Caption(), k.Caption);
        EXPECT_EQ(shown->FormStyle(), fsStayOnTop);
        EXPECT_EQ(shown->ToolButton3->Caption(), "  退出  ");
        // F1 opens the window's own help page (the contents when it has none).
        shown->ShowHelp("");
        // The help calls the host recorded; the latest one has to open the page HelpPage gives for
        // this window's help name.
        const auto opened = Rec.Host->CallsOf(THostCallKind::Help);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back().Text, TaFrm::HelpPage(k.Help));

        // "高级" drops the grid's menu down under the button.
        std::vector<std::string> menu;
        // Queued before the click so it runs while the dropped menu is shown: it copies the menu
        // captions and closes the menu, letting the click return.
        GuiTest::Later([&] {
            for (const auto& item : GuiTest::ShownPopupMenu()) menu.push_back(item.Caption);
            GuiTest::ClosePopupMenu();
        });
        shown->ToolButton2->Click();
        EXPECT_FALSE(menu.empty()) << k.Caption;
        // The button's dropdown is the grid's own popup menu, the same one the grid offers.
        EXPECT_EQ(shown->ToolButton2->DropdownMenu(), shown->DBGrid1->PopupMenuQz());

        // Only when QZ_KEEP_PICTURES names a folder: a search is run and the window is saved as a
        // PNG named after its class.
        if (const char* dir = std::getenv("QZ_KEEP_PICTURES")) {
            shown->Button1->Click();
            GuiTest::ProcessEvents();
            EXPECT_TRUE(GuiTest::SavePng(shown, std::string(dir) + "/" + shown->ClassName() + ".png")) << k.Caption;
        }

        shown->ToolButton3->Click();
        GuiTest::ProcessEvents();
        // No query window of any kind is left on Screen, so this window and the windows of earlier
        // rounds were freed.
        for (int i = 0; i < Screen->FormCount(); ++i)
            EXPECT_EQ(dynamic_cast<TQryWinFrm*>(Screen->Forms(i)), nullptr) << k.Caption << " is still there";
    }
}

}  // namespace
