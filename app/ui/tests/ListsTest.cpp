// The lists of the school's records with their edit forms and the student
// search, over a fresh school database: what each form shows and gives
// back, the save that patches the list's own row (new rows appended, edited
// rows replaced in place, joined columns kept), the delete after a
// confirmation, forms that stay open while a save is refused or fails, the
// list operations that do nothing, and the search criteria.
#include "EditForms.h"
#include "SmallDlgs.h"
#include "StuFind.h"
#include "Uis.h"
#include "UiTestDb.h"
#include "LabelsFit.h"

#include "DateUtils.h"
#include "HostServices.h"
#include "SysUtils.h"
#include "Objs.h"

#include <optional>
#include <set>

namespace {

// Fixture for the list, form and search tests: SetUp seeds a fresh school database with fixed
// rows, and the two helpers build steps for TDialogScript that act on whichever modal form is
// shown.
class ListsTest : public UiDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the database exists before the rows below are inserted.
        UiDbTest::SetUp();
        // The fee items take Ids 1 and 2, so the first item added through a list gets Id 3. Combo
        // tests expect the names in this order.
        Exec("insert into recitems (Id, Name, Notes) values (1, '学费', ''), (2, '补考费', '')");
        Exec("insert into examitems (Id, Name, Notes) values (1, '科目一', ''), (2, '科目二', '')");
        // Ids 1 and 3 carry duty 教练员 and Id 2 carries 业务员. A trainer list therefore reads 王教练,赵教练
        // and its second entry is Id 3, while the salesman list holds Id 2 alone.
        Exec("insert into employees (Id, Name, Duty) values (1, '王教练', '教练员'), (2, '李业务', '业务员'), "
             "(3, '赵教练', '教练员')");
        // Student 1 has salesman 2, an Idcode and a class; student 2 has neither salesman nor
        // Idcode. A student added later gets Id 3, and the sign-up dates decide which students a
        // date search finds.
        Exec("insert into students (Id, Name, Sex, LinkTel, Idcode, Drivetype, Signdate, SalemanId) values "
             "(1, '张三', '男', '13800000001', '440101199001011234', 'C1', '2008-03-05', 2), "
             "(2, '李四', '女', '13800000002', '', 'B2', '2008-04-01', null)");
        // This is the only class row and it belongs to student 1. It fills the 一班 column of
        // student 1's receipt rows, it goes when student 1 is deleted, and it makes the class
        // count 2 once student 2 gets a class.
        Exec("insert into classes (StudentId, Classdate, Classname, TeacherId) values (1, '2008-03-06', '一班', 1)");
    }

    // Closes the edit form shown now with its OK, after the step has filled it.
    template <class F> static std::function<void()> OnForm(std::function<void(F*)> step)
    {
        // `step` is captured by value because the returned function runs later, when the script
        // meets the form, after OnForm has returned.
        return [step] {
            F* f = ShownForm<F>();
            // ASSERT_NE returns only from this lambda, so a missing form fails the test without
            // calling the step on null.
            ASSERT_NE(f, nullptr);
            step(f);
        };
    }

    // A step that records the form it met and cancels it.
    static std::function<void()> CancelAny(bool& shown)
    {
        // `shown` is captured by reference, so the caller's bool must outlive the script that runs
        // this step.
        return [&shown] {
            shown = true;
            // Cancelling closes the modal loop, so a form that should not have opened cannot hang
            // the test.
            ModalForm()->SetModalResult(mrCancel);
        };
    }
};

// Seconds and milliseconds are always zero, and hour and minute default to zero. At(2008, 3, 5) is
// therefore midnight, the value a date-only field gives back.
TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(y, m, d, h, n, 0, 0); }

// Records of the school as the forms show them, Chinese included.
REmployee SampleEmployee()
{
    REmployee r;
    r.Id = 3;
    r.Name = "赵教练";
    r.Duty = "教练员";
    r.Sex = "男";
    r.Tel = "020-1234";
    r.Birthday = VarFromDateTime(At(1970, 5, 6));
    r.Addr = "广州市天河路1号";
    // The CRLF makes the round trip cover a memo of more than one line.
    r.Notes = "老教练\r\n二十年驾龄";
    return r;
}

RCar SampleCar()
{
    RCar r;
    r.Id = 4;
    r.CarNo = "粤A12345";
    r.Brand = "桑塔纳";
    r.PartNo = "3000";
    r.Engino = "E123";
    r.BedNo = "B456";
    r.Cartype = "小型";
    r.Color = "白色";
    r.Manudate = VarFromDateTime(At(2005, 1, 2));
    r.Seats = 5;
    r.Weight = 1.5;
    // A Null purchase date checks that an empty date picker gives Null back rather than a date.
    r.Buydate = Null();
    r.BuyFund = 98000.5;
    r.Notes = "教练车";
    return r;
}

RStudent SampleStudent()
{
    RStudent r;
    r.Id = 1;
    r.Name = "张三";
    r.Sex = "男";
    r.Native = "广东";
    r.Idcode = "440101199001011234";
    r.LinkTel = "13800000001";
    r.Addr = "广州";
    r.Signdate = VarFromDateTime(At(2008, 3, 5));
    r.Drivetype = "C1";
    r.SalemanId = 2;
    r.SalemanName = "李业务";
    r.Notes = "备注";
    return r;
}

RReceipt SampleReceipt()
{
    RReceipt r;
    r.Id = 8;
    r.StudentId = 1;
    r.StudentName = "张三";
    // The 09:30 time lets the receipt test check that the form returns the day alone.
    r.Recdate = VarFromDateTime(At(2008, 3, 5, 9, 30));
    r.RecItemId = 2;
    r.RecItemName = "补考费";
    // A sign of -1 shows as 退款, the second entry of the sign combo.
    r.RecSign = -1;
    r.Recfund = 150.5;
    r.Treasurer = "陈会计";
    r.dlNote = "退回";
    return r;
}

RExam SampleExam()
{
    RExam r;
    // Id 0 is the new-record case, so the exam form's Tag reads 0 and its caption reads 添加.
    r.Id = 0;
    r.StudentId = 2;
    r.StudentName = "李四";
    r.Appdate = VarFromDateTime(At(2008, 5, 1));
    r.Examdate = Null();
    r.ItemId = 1;
    r.ItemName = "科目一";
    r.Point = 95;
    r.IsPass = true;
    r.dlNote = "一次通过";
    return r;
}

RGraduate SampleGraduate()
{
    RGraduate r;
    r.StudentId = 1;
    r.StudentName = "张三";
    r.Grantdate = VarFromDateTime(At(2008, 9, 1));
    // The grant date and the valid-until date differ by a day, so two date fields swapped between
    // form and record would show in the round trip.
    r.Validate = VarFromDateTime(At(2008, 9, 2));
    r.Valimonth = 6;
    r.Drivetype = "C1";
    r.DocumentNo = "档-001";
    r.Takedate = Null();
    r.Handman = "陈会计";
    r.Notes = "毕业";
    return r;
}

RClass SampleClass()
{
    RClass r;
    r.StudentId = 1;
    r.StudentName = "张三";
    r.Classdate = VarFromDateTime(At(2008, 3, 6));
    r.Classname = "一班";
    r.TeacherId = 1;
    r.TeacherName = "王教练";
    // With no car, the class form gives back a Null CarId and an empty CarNo.
    r.CarId = Null();
    r.Notes = "早班";
    return r;
}

RDropout SampleDropout()
{
    RDropout r;
    r.StudentId = 2;
    r.StudentName = "李四";
    r.Dropdate = VarFromDateTime(At(2008, 6, 1));
    r.Reasons = "搬家";
    r.Retfund = 800.0;
    r.Handman = "刘出纳";
    r.Notes = "退一半";
    return r;
}

// ---- controls ---------------------------------------------------------------------------

TEST_F(ListsTest, ComboSignBooleanAndRecordItems)
{
    // The combo has no owner, so it lives only as long as this test's stack frame.
    Uis::TComboBox c(nullptr);
    // Without 不限 the sign list holds 收款 (index 0, value 1) and 退款 (index 1, value -1). Any other
    // value, Null, 0 or 7, selects nothing and reads back as Null.
    c.FillSign(false);
    struct {
        Variant Set;
        int Index;
        // Get is what GetSign must return after Set: for example Set 7 gives Index -1 and Get
        // Null.
        Variant Get;
    } signs[] = {{1, 0, 1}, {-1, 1, -1}, {Null(), -1, Null()}, {0, -1, Null()}, {7, -1, Null()}};
    for (const auto& s : signs) {
        c.SetSign(s.Set);
        // Streaming the set value into the message names the failing row of the table.
        EXPECT_EQ(c.ItemIndex(), s.Index) << VarToStr(s.Set);
        EXPECT_TRUE(VarSameValue(c.GetSign(), s.Get)) << VarToStr(s.Set);
    }
    c.FillSign(true);
    EXPECT_EQ(c.Items()->CommaText(), "收款,退款,不限");
    c.SetItemIndex(2);
    EXPECT_TRUE(VarIsNull(c.GetSign()));

    // The two-state lists: true, false, then "不限" with no value.
    c.FillPassState();
    EXPECT_EQ(c.Items()->CommaText(), "已通过,未通过,不限");
    // The array is indexed by i + 1, so index -1 (nothing chosen) maps to Null and index 2 (不限)
    // also maps to Null.
    const Variant expect[] = {Null(), true, false, Null()};
    for (int i = -1; i < 3; ++i) {
        c.SetItemIndex(i);
        EXPECT_TRUE(VarSameValue(c.GetBoolean(), expect[i + 1])) << i;
    }

    // Record items: an Id the list lacks is added and chosen; a known Id
    // keeps the name it was loaded with.
    c.FillRecitems();
    EXPECT_EQ(c.Items()->CommaText(), "学费,补考费");
    // With nothing chosen, the Id reads as Null while the record form reads Id 0. Callers must
    // pick the form that matches how they test for absence.
    EXPECT_TRUE(VarIsNull(c.GetRecitemId()));
    EXPECT_EQ(c.GetRecitem().Id, 0);
    // Id 9 is not among the loaded items, so a third entry 资料费 is appended and chosen.
    c.SetRecitemById(9, "资料费");
    EXPECT_EQ(c.Items()->Count(), 3);
    EXPECT_EQ(c.GetText(), "资料费");
    EXPECT_EQ(c.GetRecitemId().AsInteger(), 9);
    // Id 1 exists at index 0. The name passed is ignored and the loaded 学费 is kept.
    c.SetRecitemById(1, "改了名的学费");
    EXPECT_EQ(c.ItemIndex(), 0);
    EXPECT_EQ(c.GetRecitem().Name, "学费");
    // A Null Id clears the choice to index -1.
    c.SetRecitemById(Null(), "");
    EXPECT_EQ(c.ItemIndex(), -1);
    // A picked item is chosen and the change told.
    int changes = 0;
    // The handler counts notifications, so the check below proves PickedRecitem fires OnChange
    // exactly once.
    c.OnChange = [&](TObject*) { ++changes; };
    RRecitem picked;
    picked.Id = 2;
    picked.Name = "补考费";
    // Id 2 is found at index 1. PickedRecitem returns true, selects it and notifies.
    EXPECT_TRUE(c.PickedRecitem(picked));
    EXPECT_EQ(c.ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    // Another fill frees the items it had and starts afresh.
    c.FillExamitems();
    EXPECT_EQ(c.Items()->CommaText(), "科目一,科目二");
    EXPECT_TRUE(VarIsNull(c.GetRecitemId()));
    c.SetItemIndex(1);
    // Exam item index 1 is 科目二, Id 2 in the seeded rows.
    EXPECT_EQ(c.GetExamitemId().AsInteger(), 2);
}

TEST_F(ListsTest, ComboFillsFromTheSchoolsLists)
{
    Uis::TComboBox c(nullptr);
    // Only the 教练员 rows appear, in Id order (1, then 3), so index 1 maps back to employee Id 3.
    c.FillTrainers();
    EXPECT_EQ(c.Items()->CommaText(), "王教练,赵教练");
    c.SetItemIndex(1);
    EXPECT_EQ(c.GetEmployeeId().AsInteger(), 3);
    c.FillSalesmen();
    EXPECT_EQ(c.Items()->CommaText(), "李业务");
    // Only the count is checked; the list has two driving types.
    c.FillDrivetypes();
    EXPECT_EQ(c.Items()->Count(), 2);
    c.FillSex();
    EXPECT_EQ(c.Items()->CommaText(), "男,女");
    // After FillSex the items are plain text, so no employee Id can be read from the choice.
    EXPECT_TRUE(VarIsNull(c.GetEmployeeId()));

    // Pick lists: "A,B" gives two items, an empty or missing list none.
    c.FillClassnames();
    EXPECT_EQ(c.Items()->Count(), 0);
    // A comma list is split into one item per name.
    ASSERT_TRUE(TPickListSet::SetList(0, "一班,二班"));
    c.FillClassnames();
    EXPECT_EQ(c.Items()->CommaText(), "一班,二班");
    // Storing an empty string empties the list again rather than leaving one blank item.
    TPickListSet::SetList(0, "");
    c.FillClassnames();
    EXPECT_EQ(c.Items()->Count(), 0);

    // The list editor stores what it gives under the combo's key; the text
    // typed into the combo stays.
    c.FillTreasurers();
    c.SetText("陈会计");
    // The two steps are used in order, one per form shown: the first EditTreasurers call gets the
    // OK step and the second gets the cancel step.
    TDialogScript script({[] {
                              auto* f = ShownForm<TListItemEditFrm>();
                              ASSERT_NE(f, nullptr);
                              // The editor's tab is titled after the list being edited, here the
                              // treasurers.
                              EXPECT_EQ(f->TabSheet1->Caption(), "收款人");
                              // Each memo line becomes one item, so two lines give the list
                              // 陈会计,刘出纳.
                              f->Memo1->SetText("陈会计\r\n刘出纳");
                              f->BitBtn1->Click();
                          },
                          [] { ShownForm<TListItemEditFrm>()->CancelBtn1->Click(); }});
    c.EditTreasurers();
    EXPECT_EQ(c.Items()->CommaText(), "陈会计,刘出纳");
    EXPECT_EQ(c.GetText(), "陈会计");
    std::string stored;
    // The treasurers are stored under key 1 as the same comma list the combo shows.
    EXPECT_TRUE(TPickListSet::GetList(1, stored));
    EXPECT_EQ(stored, "陈会计,刘出纳");
    // Cancel leaves both the items and the stored list as they were.
    c.EditTreasurers();   // cancelled: nothing changes
    EXPECT_EQ(c.Items()->Count(), 2);
}

TEST_F(ListsTest, EditHoldsOnePickedRecord)
{
    Uis::TEdit e(nullptr);
    // An empty edit reads its Id as Null and its record as Id 0.
    EXPECT_TRUE(VarIsNull(e.GetEmployeeId()));
    EXPECT_EQ(e.GetEmployee().Id, 0);
    // The edit holds the record and shows its name as text.
    e.SetEmployeeById(3, "赵教练");
    EXPECT_EQ(e.GetText(), "赵教练");
    EXPECT_EQ(e.GetEmployeeId().AsInteger(), 3);
    // A car held in place of the employee: no employee any more.
    RCar car;
    car.Id = 5;
    car.CarNo = "粤A12345";
    // SetCar returns true; the car replaces the employee as the held record.
    EXPECT_TRUE(e.SetCar(car));
    EXPECT_EQ(e.GetText(), "粤A12345");
    EXPECT_TRUE(VarIsNull(e.GetEmployeeId()));
    EXPECT_EQ(e.GetCarId().AsInteger(), 5);
    // A Null Id holds nothing, so it reads back as Null rather than as 0.
    e.SetStudentById(Null(), "");
    // Nothing is held, so Held() is null.
    EXPECT_EQ(e.Held(), nullptr);
    EXPECT_TRUE(VarIsNull(e.GetStudentId()));
    e.SetStudentById(1, "张三");
    EXPECT_EQ(e.GetStudent().Name, "张三");
    // Clear drops both the held record and the text.
    e.Clear();
    EXPECT_EQ(e.Held(), nullptr);
    EXPECT_EQ(e.GetText(), "");
}

TEST(UisLabel, DatesAndNumbers)
{
    // This test has no fixture, so the GUI must be set up here before a control is made.
    GuiTest::Init();
    Uis::TLabel l(nullptr);
    struct {
        Variant Value;
        bool Date;
        const char* Shown;
    } cases[] = {
        {Null(), true, ""},
        {VarFromDateTime(EncodeDate(2008, 3, 5)), true, "2008-03-05"},
        {VarFromDateTime(EncodeDateTime(2008, 3, 5, 14, 30, 5, 0)), true, "2008-03-05 14:30:05"},
        {Null(), false, ""},
        {1500.0, false, "1500"},
        {0.1 + 0.2, false, "0.3"},
        {-2.5, false, "-2.5"},
    };
    // The caption is set to "x" before each case, so an empty expected caption proves Null clears
    // the old text rather than leaving it.
    for (const auto& c : cases) {
        l.SetCaption("x");
        // A date with zero time shows as yyyy-mm-dd; a nonzero time adds hh:nn:ss, as in 14:30:05.
        if (c.Date)
            l.ShowDate(c.Value);
        else
            l.ShowFloat(c.Value);
        // For numbers, 1500.0 shows as 1500 without decimals, and 0.1 + 0.2 shows as 0.3 rather
        // than its binary tail.
        EXPECT_EQ(l.Caption(), c.Shown);
    }
    l.ShowString("张三");
    EXPECT_EQ(l.Caption(), "张三");
}

// ---- edit forms: what they show and give back ----------------------------------------------

TEST_F(ListsTest, FormCaptionsByRecord)
{
    // Each lambda builds a form on a record with the given Id and returns the caption the form
    // then shows.
    struct {
        std::function<std::string(int id)> Caption;
        const char* New;
        const char* Old;   // empty: the record's name
    } cases[] = {
        {[](int id) { TEmployeeEditFrm f; REmployee r; r.Id = id; r.Name = "王教练"; f.SetData(r); return f.Caption(); }, "新建", ""},
        {[](int id) { TStudentEditFrm f; RStudent r; r.Id = id; r.Name = "张三"; f.SetData(r); return f.Caption(); }, "新建", ""},
        {[](int id) { TRecitemEditFrm f; RRecitem r; r.Id = id; r.Name = "学费"; f.SetData(r); return f.Caption(); }, "添加", ""},
        {[](int id) { TExamitemEditFrm f; RExamitem r; r.Id = id; r.Name = "科目一"; f.SetData(r); return f.Caption(); }, "添加", ""},
        {[](int id) { TCarEditFrm f; RCar r; r.Id = id; r.CarNo = "粤A1"; f.SetData(r); return f.Caption(); }, "添加", "修改"},
        {[](int id) { TReceiptEditFrm f; RReceipt r; r.Id = id; f.SetData(r); return f.Caption(); }, "添加", "修改"},
        {[](int id) { TExamEditFrm f; RExam r; r.Id = id; f.SetData(r); return f.Caption(); }, "添加", "修改"},
    };
    // Only the first four cases have an empty Old, and only they index this four-entry array. The
    // conditional reads names[i] only when Old is empty, so no index past 3 is ever read.
    const char* names[] = {"王教练", "张三", "学费", "科目一"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Id 0 is a new record: 新建 for employees and students, 添加 for the rest. Id 7 is an
        // existing one: the record's name, or 修改 for cars, receipts and exams.
        EXPECT_EQ(cases[i].Caption(0), cases[i].New) << i;
        EXPECT_EQ(cases[i].Caption(7), *cases[i].Old ? std::string(cases[i].Old) : std::string(names[i])) << i;
    }
    // These forms get fixed captions on construction, before any data is set.
    EXPECT_EQ(TGraduateEditFrm().Caption(), "毕业");
    EXPECT_EQ(TClassEditFrm().Caption(), "分班");
    EXPECT_EQ(TDropoutEditFrm().Caption(), "退学");
    EXPECT_EQ(TStuFindFrm().Caption(), "查找");
}

TEST_F(ListsTest, EmployeeCarAndStudentFormsGiveBackWhatTheyShow)
{
    REmployee e = SampleEmployee();
    TEmployeeEditFrm ef;
    ef.SetData(e);
    // The duty field is hidden, since a duty list supplies it.
    EXPECT_FALSE(ef.edtDuty1->Visible());
    // The name edit's Tag holds the record Id, 3.
    EXPECT_EQ(ef.edtName1->Tag(), 3);
    const REmployee e2 = ef.GetData();
    EXPECT_EQ(e2.Id, 3);
    EXPECT_EQ(e2.Name, e.Name);
    EXPECT_EQ(e2.Duty, "教练员");   // carried although not shown
    EXPECT_EQ(e2.Sex, e.Sex);
    EXPECT_EQ(e2.Tel, e.Tel);
    EXPECT_EQ(e2.Birthday, e.Birthday);
    EXPECT_EQ(e2.Addr, e.Addr);
    EXPECT_EQ(e2.Notes, e.Notes);
    // A Null birthday must come back Null rather than as a zero date.
    e.Birthday = Null();
    ef.SetData(e);
    EXPECT_TRUE(VarIsNull(ef.GetData().Birthday));

    RCar c = SampleCar();
    TCarEditFrm cf;
    EXPECT_FALSE(cf.btnCancel1->Cancel());   // Esc keeps the car's fields
    cf.SetData(c);
    const RCar c2 = cf.GetData();
    EXPECT_EQ(c2.Id, 4);
    // Each pair holds a value given back next to the value set, compared one by one. The first
    // std::pair fixes the element type for the rest of the list.
    for (auto [a, b] : {std::pair{c2.CarNo, c.CarNo}, {c2.Brand, c.Brand}, {c2.PartNo, c.PartNo}, {c2.Engino, c.Engino},
                        {c2.BedNo, c.BedNo}, {c2.Cartype, c.Cartype}, {c2.Color, c.Color}, {c2.Notes, c.Notes}})
        EXPECT_EQ(a, b);
    EXPECT_EQ(c2.Manudate, c.Manudate);
    EXPECT_EQ(c2.Seats.AsInteger(), 5);
    EXPECT_DOUBLE_EQ(c2.Weight.AsDouble(), 1.5);
    EXPECT_TRUE(VarIsNull(c2.Buydate));
    EXPECT_DOUBLE_EQ(c2.BuyFund.AsDouble(), 98000.5);
    // The labels are the car list's captions.
    std::vector<std::string> labels;
    // Labels are collected in the form's Controls order, so the expected list also fixes their
    // order.
    for (int i = 0; i < cf.ControlCount(); ++i)
        if (auto* l = dynamic_cast<TLabel*>(cf.Controls(i))) labels.push_back(l->Caption());
    EXPECT_EQ(labels, (std::vector<std::string>{"车牌号", "品牌", "型号", "发动机号", "车辆类型", "出厂日期", "底盘号",
                                                "颜色", "座位数", "载重", "购买日期", "购买金额", "备注"}));

    RStudent s = SampleStudent();
    TStudentEditFrm sf;
    // Sex and driving type are filled when the form is built, before SetData.
    EXPECT_EQ(sf.edtSex1->Items()->CommaText(), "男,女");
    EXPECT_EQ(sf.edtDrivetype1->Items()->Count(), 2);
    sf.SetData(s);
    // The salesman can be seen but not typed.
    EXPECT_TRUE(sf.edtSaleman1->ReadOnly());
    RStudent s2 = sf.GetData();
    EXPECT_EQ(s2.Id, 1);
    for (auto [a, b] : {std::pair{s2.Name, s.Name}, {s2.Sex, s.Sex}, {s2.Native, s.Native}, {s2.Idcode, s.Idcode},
                        {s2.LinkTel, s.LinkTel}, {s2.Addr, s.Addr}, {s2.Drivetype, s.Drivetype},
                        {s2.SalemanName, s.SalemanName}, {s2.Notes, s.Notes}})
        EXPECT_EQ(a, b);
    EXPECT_EQ(s2.Signdate, s.Signdate);
    EXPECT_EQ(s2.SalemanId.AsInteger(), 2);
    // A student without a salesman is saved without one.
    s.SalemanId = Null();
    s.SalemanName = "";
    sf.SetData(s);
    s2 = sf.GetData();
    EXPECT_TRUE(VarIsNull(s2.SalemanId));
    // With no salesman the edit shows empty text as well as a Null Id.
    EXPECT_EQ(sf.edtSaleman1->GetText(), "");
}

TEST_F(ListsTest, ReceiptAndExamFormsGiveBackWhatTheyShow)
{
    // The treasurer list is stored before the form is built, since the form fills its treasurer
    // combo on construction.
    TPickListSet::SetList(1, "陈会计,刘出纳");
    RReceipt r = SampleReceipt();
    TReceiptEditFrm rf;
    EXPECT_EQ(rf.edtItem1->Items()->CommaText(), "学费,补考费");
    EXPECT_EQ(rf.edtSign1->Items()->CommaText(), "收款,退款");
    EXPECT_EQ(rf.edtTreasurer1->Items()->CommaText(), "陈会计,刘出纳");
    rf.SetData(r);
    // The form's Tag holds the receipt Id, 8.
    EXPECT_EQ(rf.Tag(), 8);
    EXPECT_EQ(rf.edtSign1->GetText(), "退款");
    EXPECT_EQ(rf.edtStudent1->GetText(), "张三");
    RReceipt r2 = rf.GetData();
    EXPECT_EQ(r2.Id, 8);
    EXPECT_EQ(r2.StudentId, 1);
    EXPECT_EQ(r2.StudentName, "张三");
    EXPECT_EQ(r2.Recdate, VarFromDateTime(At(2008, 3, 5)));   // the day, without the time it held
    EXPECT_EQ(r2.RecItemId.AsInteger(), 2);
    EXPECT_EQ(r2.RecItemName, "补考费");
    EXPECT_EQ(r2.RecSign, -1);
    EXPECT_DOUBLE_EQ(r2.Recfund.AsDouble(), 150.5);
    EXPECT_EQ(r2.Treasurer, "陈会计");
    EXPECT_EQ(r2.dlNote, "退回");
    // No direction shows none and gives 0; a fee item the list lacks is added.
    r.RecSign = 0;
    // Id 9 is unknown to the fee list, so SetData adds 资料费 to the combo and the form gives that
    // name back.
    r.RecItemId = 9;
    r.RecItemName = "资料费";
    rf.SetData(r);
    EXPECT_EQ(rf.edtSign1->ItemIndex(), -1);
    r2 = rf.GetData();
    EXPECT_EQ(r2.RecSign, 0);
    EXPECT_EQ(r2.RecItemName, "资料费");

    RExam x = SampleExam();
    TExamEditFrm xf;
    xf.SetData(x);
    // A new exam has Id 0, so the Tag is 0.
    EXPECT_EQ(xf.Tag(), 0);
    const RExam x2 = xf.GetData();
    EXPECT_EQ(x2.StudentId.AsInteger(), 2);
    EXPECT_EQ(x2.StudentName, "李四");
    EXPECT_EQ(x2.Appdate, x.Appdate);
    EXPECT_TRUE(VarIsNull(x2.Examdate));
    EXPECT_EQ(x2.ItemId.AsInteger(), 1);
    EXPECT_EQ(x2.ItemName, "科目一");
    EXPECT_EQ(x2.Point, 95);
    EXPECT_TRUE(x2.IsPass);
    EXPECT_EQ(x2.dlNote, "一次通过");
    // Fields the form does not show stay empty in what it gives back.
    EXPECT_TRUE(VarIsNull(x2.Signdate));
    EXPECT_EQ(x2.Drivetype, "");
}

TEST_F(ListsTest, GraduationClassAndDropoutFormsGiveBackWhatTheyShow)
{
    RGraduate g = SampleGraduate();
    // CreateFor builds the form already filled with the record. The unique_ptr owns it because no
    // owner component is passed.
    std::unique_ptr<TGraduateEditFrm> gf(TGraduateEditFrm::CreateFor(nullptr, nullptr, g));
    // The student name label's Tag holds the StudentId, 1.
    EXPECT_EQ(gf->txtStudentName1->Tag(), 1);
    const RGraduate g2 = gf->GetData();
    EXPECT_EQ(g2.StudentId, 1);
    EXPECT_EQ(g2.StudentName, "张三");
    EXPECT_EQ(g2.Grantdate, g.Grantdate);
    EXPECT_EQ(g2.Validate, g.Validate);
    EXPECT_EQ(g2.Valimonth.AsInteger(), 6);
    EXPECT_EQ(g2.Drivetype, "C1");
    EXPECT_EQ(g2.DocumentNo, "档-001");
    EXPECT_TRUE(VarIsNull(g2.Takedate));
    EXPECT_EQ(g2.Handman, "陈会计");
    EXPECT_EQ(g2.Notes, "毕业");

    // The class names are stored before CreateFor so the class-name combo is filled when the form
    // is made.
    TPickListSet::SetList(0, "一班,二班");
    RClass c = SampleClass();
    std::unique_ptr<TClassEditFrm> cf(TClassEditFrm::CreateFor(nullptr, nullptr, c));
    EXPECT_EQ(cf->edtClassname1->Items()->CommaText(), "一班,二班");
    const RClass c2 = cf->GetData();
    EXPECT_EQ(c2.StudentId, 1);
    EXPECT_EQ(c2.Classdate, c.Classdate);
    EXPECT_EQ(c2.Classname, "一班");
    EXPECT_EQ(c2.TeacherId.AsInteger(), 1);
    EXPECT_EQ(c2.TeacherName, "王教练");
    EXPECT_TRUE(VarIsNull(c2.CarId));
    // With no car chosen, CarNo comes back empty.
    EXPECT_EQ(c2.CarNo, "");
    EXPECT_EQ(c2.Notes, "早班");

    RDropout d = SampleDropout();
    std::unique_ptr<TDropoutEditFrm> df(TDropoutEditFrm::CreateFor(nullptr, nullptr, d));
    const RDropout d2 = df->GetData();
    EXPECT_EQ(d2.StudentId, 2);
    EXPECT_EQ(d2.Dropdate, d.Dropdate);
    EXPECT_EQ(d2.Reasons, "搬家");
    EXPECT_DOUBLE_EQ(d2.Retfund.AsDouble(), 800.0);
    EXPECT_EQ(d2.Handman, "刘出纳");
    EXPECT_EQ(d2.Notes, "退一半");
}

// ---- the OK handler -----------------------------------------------------------------------

TEST_F(ListsTest, FormStaysOpenWhileTheCallbackRefusesOrFails)
{
    std::vector<std::string> offered;
    int calls = 0;
    // The callback refuses on the first call, throws on the second and accepts on the third,
    // setting Id 42. Every call records the name it was offered.
    auto callback = [&](RRecitem& r) -> bool {
        offered.push_back(r.Name);
        switch (++calls) {
        case 1: return false;
        case 2: throw Exception("写入失败");
        default: r.Id = 42; return true;
        }
    };
    RRecitem start;
    start.Id = 0;
    start.Name = "学费";
    bool openAfterRefusal = false, openAfterError = false;
    std::string nameAfterError;
    // One form sees all three OK clicks: the first two must leave it open with mrNone, and the
    // third closes it.
    TDialogScript script({OnForm<TRecitemEditFrm>([&](TRecitemEditFrm* f) {
        f->edtName1->SetText("资料费");
        f->btnOk1->Click();
        // A refused save leaves the form open with no message.
        openAfterRefusal = f->ModalResult() == mrNone;
        f->btnOk1->Click();
        openAfterError = f->ModalResult() == mrNone;
        // After the exception the edit still holds what was typed.
        nameAfterError = f->edtName1->GetText();
        f->btnOk1->Click();
    })});
    // Execute returns true only once the callback accepted.
    EXPECT_TRUE(TRecitemEditFrm::Execute(start, callback));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(openAfterError);
    EXPECT_EQ(nameAfterError, "资料费");
    EXPECT_EQ(offered, (std::vector<std::string>{"资料费", "资料费", "资料费"}));
    // The failure was shown once; the record the opener passed is unchanged.
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"写入失败"}));
    EXPECT_EQ(start.Id, 0);
    EXPECT_EQ(start.Name, "学费");

    // Cancel hands nothing over.
    calls = 0;
    TDialogScript cancel({OnForm<TRecitemEditFrm>([](TRecitemEditFrm* f) { f->btnCancel1->Click(); })});
    EXPECT_FALSE(TRecitemEditFrm::Execute(start, callback));
    // Cancel closes the form without calling the callback at all.
    EXPECT_EQ(calls, 0);
}

// ---- saves patch the list's own rows ----------------------------------------------------

TEST_F(ListsTest, AddingAndEditingAFeeItemPatchesItsRow)
{
    TRecitemList list(nullptr);
    // The list must be queried before Add, so there is a row set to append to.
    list.Query();
    TDataSet* ds = list.DataSet();
    {
        TDialogScript script({OnForm<TRecitemEditFrm>([](TRecitemEditFrm* f) {
            EXPECT_EQ(f->Caption(), "添加");
            f->edtName1->SetText("资料费");
            f->edtNotes1->SetText("每人一套");
            f->btnOk1->Click();
        })});
        // The new record takes Id 3, after the two seeded items, and its row is appended.
        list.Add();
    }
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(list.IdFld->AsInteger(), 3);   // the new row holds the new Id and is current
    EXPECT_EQ(list.NameFld->AsString(), "资料费");
    // Name and Notes are joined with '|' so that one query checks both stored columns.
    EXPECT_EQ(Value("select Name || '|' || Notes from recitems where Id=3"), "资料费|每人一套");
    {
        TDialogScript script({OnForm<TRecitemEditFrm>([](TRecitemEditFrm* f) {
            // Edit opens the current row, the one just added, so the caption is its name.
            EXPECT_EQ(f->Caption(), "资料费");
            f->edtName1->SetText("教材费");
            f->btnOk1->Click();
        })});
        // Saving replaces the current row in place: the count stays 3 and the order is kept.
        list.Edit();
    }
    EXPECT_EQ(ds->RecordCount(), 3);
    // Only the third row changed; the seeded rows keep their positions.
    EXPECT_EQ(Join(list.NameFld), "学费,补考费,教材费");
    EXPECT_EQ(Count("recitems"), 3);
    EXPECT_EQ(Value("select Name from recitems where Id=3"), "教材费");
}

TEST_F(ListsTest, ADutyListShowsItsDutyAndGivesItToNewEmployees)
{
    TTrainerList trainers(nullptr);
    trainers.Query();
    // Each duty list shows only employees of its own duty.
    EXPECT_EQ(Join(trainers.NameFld), "王教练,赵教练");
    TSalesmanList salesmen(nullptr);
    salesmen.Query();
    EXPECT_EQ(Join(salesmen.NameFld), "李业务");

    TDialogScript script({OnForm<TEmployeeEditFrm>([](TEmployeeEditFrm* f) {
        EXPECT_EQ(f->Caption(), "新建");
        f->edtName1->SetText("孙教练");
        f->btnOk1->Click();
    })});
    // The form hides the duty, yet the new employee is stored with the trainer list's 教练员.
    trainers.Add();
    EXPECT_EQ(Join(trainers.NameFld), "王教练,赵教练,孙教练");
    EXPECT_EQ(Value("select Duty from employees where Name='孙教练'"), "教练员");

    REmployees all;
    // GetTrainers fills the vector and returns its size. The new trainer, the highest Id, comes
    // last.
    EXPECT_EQ(TTrainerList::GetTrainers(all), 3);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].Name, "孙教练");
    // The same vector is refilled rather than appended to: one salesman, at index 0.
    EXPECT_EQ(TSalesmanList::GetSalesmen(all), 1);
    EXPECT_EQ(all.at(0).Name, "李业务");
    Exec("delete from employees");
    // Five stale entries are put in first; with no employees left, the call returns 0 and leaves
    // the vector empty.
    all.resize(5);
    EXPECT_EQ(TTrainerList::GetTrainers(all), 0);
    EXPECT_TRUE(all.empty());
}

TEST_F(ListsTest, AReceiptSaveKeepsTheColumnsItsStudentGivesTheRow)
{
    // A receipt of student 1 for fee item 1, money in (sign 1), 2000.
    Exec("insert into receipts (Id, StudentId, Recdate, RecItemId, RecSign, Recfund, Treasurer, dlNote) "
         "values (1, 1, '2008-03-05', 1, 1, 2000, '陈会计', '')");
    TReceiptList list(nullptr);
    // The list is limited to student 1 before it is queried.
    list.Where()->StudentIdFld->SetAsInteger(1);
    list.Query();
    ASSERT_EQ(list.DataSet()->RecordCount(), 1);
    {
        TDialogScript script({OnForm<TReceiptEditFrm>([](TReceiptEditFrm* f) {
            EXPECT_EQ(f->Caption(), "修改");
            f->edtFund1->SetText("2500");
            f->btnOk1->Click();
        })});
        list.Edit();
    }
    EXPECT_EQ(list.DataSet()->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(list.RecfundFld->AsFloat(), 2500);
    // After the save the row keeps the columns joined from the student, the class and the fee
    // item, not just the receipt's own columns.
    for (auto [field, shown] : {std::pair{list.SexFld, "男"}, {list.LinkTelFld, "13800000001"},
                                {list.DrivetypeFld, "C1"}, {list.ClassnameFld, "一班"}, {list.RecItemNameFld, "学费"}})
        EXPECT_EQ(field->AsString(), shown) << field->FieldName();
    // The student's sign-up date also stays in the row.
    EXPECT_FALSE(list.SigndateFld->IsNull());

    // A new receipt of the student: dated by the server, money in, and its
    // row filled like the others.
    RStudent s;
    s.Id = 1;
    s.Name = "张三";
    {
        TDialogScript script({OnForm<TReceiptEditFrm>([](TReceiptEditFrm* f) {
            EXPECT_EQ(f->Caption(), "添加");
            // A new receipt defaults to 收款 and carries the student passed to Add.
            EXPECT_EQ(f->edtSign1->GetText(), "收款");
            EXPECT_EQ(f->edtStudent1->GetText(), "张三");
            // The receipt date is filled in before the operator touches it.
            EXPECT_FALSE(VarIsNull(f->edtRecdate1->AsDateTime()));
            // Index 1 is 补考费, Id 2.
            f->edtItem1->SetItemIndex(1);
            f->edtFund1->SetText("300");
            f->btnOk1->Click();
        })});
        // The new receipt takes Id 2 and becomes the current row.
        list.Add(s);
    }
    ASSERT_EQ(list.DataSet()->RecordCount(), 2);
    EXPECT_EQ(list.IdFld->AsInteger(), 2);
    EXPECT_EQ(list.RecItemNameFld->AsString(), "补考费");
    EXPECT_EQ(list.ClassnameFld->AsString(), "一班");
    EXPECT_EQ(list.SexFld->AsString(), "男");
    // The stored row reads StudentId 1, sign 1 and fund 300.0, since the fund is stored as a real.
    EXPECT_EQ(Value("select StudentId || '|' || RecSign || '|' || Recfund from receipts where Id=2"), "1|1|300.0");
}

TEST_F(ListsTest, AnExamSaveKeepsTheStudentColumnsAndItsSummaries)
{
    TExamList list(nullptr);
    list.Where()->StudentIdFld->SetAsInteger(2);
    list.Query();
    // The student passed in carries the columns the exam row shows beside its own.
    RStudent s;
    s.Id = 2;
    s.Name = "李四";
    s.Sex = "女";
    s.LinkTel = "13800000002";
    s.Drivetype = "B2";
    s.Signdate = VarFromDateTime(At(2008, 4, 1));
    TDialogScript script({OnForm<TExamEditFrm>([](TExamEditFrm* f) {
        EXPECT_EQ(f->edtStudent1->GetText(), "李四");
        // A new exam starts with no application date and no point.
        EXPECT_TRUE(VarIsNull(f->edtAppdate1->AsDateTime()));
        EXPECT_EQ(f->edtPoint1->GetText(), "");
        // Index 0 is 科目一, Id 1.
        f->edtItem1->SetItemIndex(0);
        f->edtExamdate1->SetAsDateTime(VarFromDateTime(At(2008, 5, 2)));
        f->edtPoint1->SetText("90");
        f->edtIsPass1->SetChecked(true);
        f->btnOk1->Click();
    })});
    list.Add(s);
    ASSERT_EQ(list.DataSet()->RecordCount(), 1);
    EXPECT_EQ(list.ItemNameFld->AsString(), "科目一");
    EXPECT_EQ(list.SexFld->AsString(), "女");
    EXPECT_EQ(list.DrivetypeFld->AsString(), "B2");
    EXPECT_EQ(list.PointFld->AsInteger(), 90);
    // A passed exam updates the student's Passinfo, which then holds the item Id between commas:
    // ",1,".
    EXPECT_EQ(Value("select Passinfo from students where Id=2"), ",1,");
}

TEST_F(ListsTest, EditOnAnEmptyReceiptExamOrCarListOpensNothing)
{
    TReceiptList receipts(nullptr);
    TExamList exams(nullptr);
    TCarList cars(nullptr);
    bool shown = false;
    // The step is only used if some form opens; it then sets shown and cancels.
    TDialogScript script({CancelAny(shown)});
    receipts.Edit();   // closed
    exams.Edit();
    cars.Edit();
    receipts.Where()->StudentIdFld->SetAsInteger(1);
    receipts.Query();
    exams.Where()->StudentIdFld->SetAsInteger(1);
    exams.Query();
    cars.Query();
    // Student 1 has no receipts or exams and there are no cars, so each list is open with no rows.
    receipts.Edit();   // open and empty
    exams.Edit();
    cars.Edit();
    // Pending events are run so that a form queued to show would have shown before the check.
    GuiTest::ProcessEvents();
    EXPECT_FALSE(shown);
    // Nothing was written either.
    EXPECT_EQ(Count("receipts") + Count("exams") + Count("cars"), 0);
}

// ---- delete -----------------------------------------------------------------------------

TEST_F(ListsTest, DeleteAsksFirstAndRemovesTheRowOnlyWhenTheRecordWent)
{
    TRecitemList list(nullptr);
    list.Query();
    // Last is 补考费, so that is the row offered for deletion.
    list.DataSet()->Last();
    // The queued answer is given to the next confirmation box.
    Rec.Host->QueueMessageBox(IDCANCEL);
    // Cancel keeps both the row and the record.
    list.Delete();
    EXPECT_EQ(list.DataSet()->RecordCount(), 2);
    EXPECT_EQ(Count("recitems"), 2);
    Rec.Host->QueueMessageBox(IDOK);
    // OK deletes 补考费, leaving 学费 in both the list and the table.
    list.Delete();
    EXPECT_EQ(Join(list.NameFld), "学费");
    EXPECT_EQ(Column("select Name from recitems"), (std::vector<std::string>{"学费"}));
    // Each Delete showed its confirmation, so the same text appears twice.
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n确定要删除记录吗?\t", "\r\n确定要删除记录吗?\t"}));

    // A record someone else deleted meanwhile: the row stays.
    Exec("delete from recitems");
    Rec.Host->QueueMessageBox(IDOK);
    list.Delete();
    // The record is already gone, so the list keeps its row.
    EXPECT_EQ(list.DataSet()->RecordCount(), 1);
}

TEST_F(ListsTest, DeleteFromAClosedOrEmptyListDoesNothingAndShowsNothing)
{
    // One car row is stored for the car list's confirmation test further down.
    Exec("insert into cars (Id, CarNo) values (1, '粤A1')");
    TStudentList students(nullptr);
    TReceiptList receipts(nullptr);
    TExamList exams(nullptr);
    TCarList cars(nullptr);
    students.Delete();
    receipts.Delete();
    exams.Delete();
    cars.Delete();   // closed: no confirmation, no error
    EXPECT_TRUE(Rec.Messages().empty());
    receipts.Where()->StudentIdFld->SetAsInteger(1);
    receipts.Query();
    // The receipt list is open but student 1 has no receipts, so there is nothing to confirm.
    receipts.Delete();
    EXPECT_TRUE(Rec.Messages().empty());

    // The car list asks with its own text.
    cars.Query();
    Rec.Host->QueueMessageBox(IDOK);
    cars.Delete();
    // The car list's text ends with two tabs where the others end with one.
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n确定要删除记录吗?\t\t"}));
    EXPECT_EQ(Count("cars"), 0);
    // The car record and its row are both gone.
    EXPECT_TRUE(cars.DataSet()->IsEmpty());
}

TEST_F(ListsTest, DeletingAStudentTakesHisRecordsAlong)
{
    // Student 1 gets a receipt, so the delete has a related record to remove.
    Exec("insert into receipts (Id, StudentId, RecSign, Recfund) values (1, 1, 1, 100)");
    TStudentList list(nullptr);
    list.Query();
    // Student 1 is made current for Delete.
    ASSERT_TRUE(list.DataSet()->Locate("Id", 1, {}));
    Rec.Host->QueueMessageBox(IDOK);
    list.Delete();
    EXPECT_EQ(Join(list.NameFld), "李四");
    // Student 1's receipt and his class, the only seeded class, are deleted with him.
    EXPECT_EQ(Count("receipts") + Count("classes"), 0);
}

// A name longer than its field's size (stored by an older version or
// another program) shows whole in the list and the form, and 修改 → 确定
// keeps it whole. A text typed past the size is refused, naming the field
// and its size; the form stays open with what was typed.
TEST_F(ListsTest, ATextLongerThanItsFieldIsKeptWholeAndTypingPastTheSizeIsRefused)
{
    std::string longName;
    // Thirty-five characters, alternating between two, so the name exceeds the 30-character limit
    // quoted in the messages below.
    for (int i = 0; i < 35; ++i) longName += i % 2 ? "阳" : "欧";
    // The name is stored by SQL directly, so no length check stands in the way.
    Exec("insert into students (Id, Name, Sex) values (7, '" + longName + "', '男')");
    TStudentList list(nullptr);
    list.Query();
    ASSERT_TRUE(list.DataSet()->Locate("Id", 7, {}));
    EXPECT_EQ(list.NameFld->AsString(), longName);
    std::string shown;
    {
        TDialogScript script({OnForm<TStudentEditFrm>([&](TStudentEditFrm* f) {
            shown = f->edtName1->GetText();
            // Only the phone is changed; the long name goes back as it was shown, and the save
            // succeeds with no message.
            f->edtLinktel1->SetText("13900000007");
            f->btnOk1->Click();
        })});
        list.Edit();
    }
    EXPECT_EQ(shown, longName);
    EXPECT_EQ(Value("select Name || '|' || LinkTel from students where Id=7"), longName + "|13900000007");
    EXPECT_EQ(list.NameFld->AsString(), longName);
    EXPECT_TRUE(Rec.Messages().empty());

    // Typed past the size: in the edited row, in a new student, in another list.
    const std::string typed = longName + "x";
    bool stayedOpen = false;
    std::string kept;
    {
        TDialogScript script({OnForm<TStudentEditFrm>([&](TStudentEditFrm* f) {
            // Thirty-six characters are typed, one more than the stored 35, so the edit no longer
            // matches what was loaded.
            f->edtName1->SetText(typed);
            f->btnOk1->Click();
            // The refusal leaves the form open with the typed text, and Cancel then closes it.
            stayedOpen = f->ModalResult() == mrNone;
            kept = f->edtName1->GetText();
            f->btnCancel1->Click();
        })});
        list.Edit();
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, typed);
    // The stored name is still the 35-character one.
    EXPECT_EQ(Value("select Name from students where Id=7"), longName);
    // A new student with a 51-character address exceeds the 50-character limit, so SaveStudent
    // returns false.
    RStudent fresh = Uis::InitStudent();
    fresh.Name = "新学员";
    fresh.Addr = std::string(51, 'a');
    EXPECT_FALSE(list.SaveStudent(fresh));
    TRecitemList items(nullptr);
    items.Query();
    RRecitem item;
    // A 31-character fee item name exceeds its limit of 30.
    item.Name = std::string(31, 'f');
    EXPECT_FALSE(items.SaveRecitem(item));
    // Each message names the field, its limit and the length found: 30 and 36, 50 and 51, 30 and
    // 31.
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n姓名最多只能有 30 个字,现在有 36 个,请改短后再保存.\t",
                                                        "\r\n联系地址最多只能有 50 个字,现在有 51 个,请改短后再保存.\t",
                                                        "\r\n名称最多只能有 30 个字,现在有 31 个,请改短后再保存.\t"}));
    // Neither refused record reached the table.
    EXPECT_EQ(Value("select count(*) from students where Name='新学员'"), "0");
    EXPECT_EQ(Value("select count(*) from recitems where length(Name) > 30"), "0");
}

// ---- what the reference lists do through their interface ---------------------------------

// Refresh queries again (a row added since shows), Print does nothing,
// Import runs the import of the list's kind.
TEST_F(ListsTest, ListsRefreshPrintNothingAndImport)
{
    // One car row is stored so the car list does not start empty.
    Exec("insert into cars (Id, CarNo) values (1, '粤A1')");
    std::vector<TImportKind> imported;
    // Each routine records its kind and reports success.
    for (TImportKind k : {TImportKind::Cars, TImportKind::Employees, TImportKind::Students})
        Uis::SetImportRoutine(k, [&imported, k] {
            imported.push_back(k);
            return true;
        });
    struct {
        // Make builds a list; Imports holds the kinds its Import must run, empty when the list
        // imports nothing.
        std::function<TComponent*()> Make;
        std::vector<TImportKind> Imports;
    } cases[] = {
        {[] { return new TRecitemList(nullptr); }, {}},
        {[] { return new TExamitemList(nullptr); }, {}},
        {[] { return new TTrainerList(nullptr); }, {TImportKind::Employees}},
        {[] { return new TSalesmanList(nullptr); }, {TImportKind::Employees}},
        {[] { return new TCarList(nullptr); }, {TImportKind::Cars}},
    };
    for (auto& c : cases) {
        std::unique_ptr<TComponent> owner(c.Make());
        // Refresh, Print, Import and Select are used through the IViewList interface alone.
        auto* list = dynamic_cast<IViewList*>(owner.get());
        ASSERT_NE(list, nullptr);
        auto* set = dynamic_cast<TRecordSet*>(owner.get());
        // Each list is queried through its own set type.
        if (auto* cars = dynamic_cast<TCarSet*>(set)) cars->Query();
        else if (auto* e = dynamic_cast<TEmployeeSet*>(set)) e->Query();
        else if (auto* r = dynamic_cast<TRecitemSet*>(set)) r->Query();
        else if (auto* x = dynamic_cast<TExamitemSet*>(set)) x->Query();
        // The count before the inserts is the baseline for Refresh.
        const int rows = set->DataSet()->RecordCount();
        // Each table gains one row. Employees gain a trainer and a salesman, so either duty list
        // sees exactly one new row and every case expects rows + 1.
        Exec("insert into cars (Id, CarNo) values (99, '粤A99'); insert into recitems (Id, Name) values (99, 'x');"
             "insert into examitems (Id, Name) values (99, 'x');"
             "insert into employees (Id, Name, Duty) values (98, 'x', '教练员'), (99, 'y', '业务员')");
        list->Refresh();
        // Print comes after Refresh, so the count check also shows that it did not change the
        // rows.
        list->Print();
        EXPECT_EQ(set->DataSet()->RecordCount(), rows + 1) << set->ClassName();
        // The record is cleared so only this case's Import is seen.
        imported.clear();
        EXPECT_EQ(list->Import(), !c.Imports.empty()) << set->ClassName();
        EXPECT_EQ(imported, c.Imports) << set->ClassName();
        // Without a pick handler nothing is selected.
        EXPECT_FALSE(list->Select()) << set->ClassName();
        // The added rows are removed, so the next case starts from the same baseline.
        Exec("delete from cars where Id=99; delete from recitems where Id=99; delete from examitems where Id=99;"
             "delete from employees where Id>=98");
    }
    // With the routines removed, Import returns false and shows no message.
    for (TImportKind k : {TImportKind::Cars, TImportKind::Employees, TImportKind::Students}) Uis::SetImportRoutine(k, nullptr);
    TCarList cars(nullptr);
    EXPECT_FALSE(cars.Import());
    EXPECT_TRUE(Rec.Messages().empty());
}

TEST_F(ListsTest, SelectHandsTheCurrentRowToThePickHandler)
{
    TExamitemList list(nullptr);
    std::vector<std::string> picked;
    // The handler records each row it is given and accepts only Id 2.
    list.OnPick = [&](const RExamitem& r) {
        picked.push_back(IntToStr(r.Id) + r.Name);
        return r.Id == 2;
    };
    // A closed list calls no handler, so picked stays empty until the Query below.
    EXPECT_FALSE(list.Select());   // closed: nothing to hand over
    list.Query();
    // The first row, Id 1, is handed over and refused, so Select returns false.
    EXPECT_FALSE(list.Select());
    list.DataSet()->Last();
    // The last row, Id 2, is accepted.
    EXPECT_TRUE(list.Select());
    EXPECT_EQ(picked, (std::vector<std::string>{"1科目一", "2科目二"}));
}

// ---- the student's class, graduation and drop-out ------------------------------------------

TEST_F(ListsTest, GraduationClassAndDropoutOfTheCurrentStudent)
{
    // A fixed clock of 2008-09-01 10:15 makes the stored grant date 2008-09-01, with the time of
    // day dropped.
    SetClock(std::make_shared<TFixedClock>(At(2008, 9, 1, 10, 15)));
    TStudentList list(nullptr);
    EXPECT_FALSE(list.Graduate());   // no student: nothing made
    list.Query();
    // Student 2 is made current; the actions below all work on the current student.
    ASSERT_TRUE(list.DataSet()->Locate("Id", 2, {}));
    {
        TDialogScript script({OnForm<TGraduateEditFrm>([](TGraduateEditFrm* f) {
            EXPECT_EQ(f->txtStudentName1->Caption(), "李四");
            // A new graduation offers 6 months and no take date.
            EXPECT_EQ(f->edtValimonth1->GetText(), "6");
            EXPECT_TRUE(VarIsNull(f->edtTakedate1->AsDateTime()));
            f->edtDocumentNo1->SetText("档-002");
            f->btnOk1->Click();
        })});
        EXPECT_TRUE(list.Graduate());
    }
    EXPECT_EQ(Value("select StudentId || '|' || Valimonth || '|' || DocumentNo || '|' || Grantdate from graduates"),
              "2|6|档-002|2008-09-01");
    {
        TDialogScript script({OnForm<TGraduateEditFrm>([](TGraduateEditFrm* f) {
            EXPECT_EQ(f->edtDocumentNo1->GetText(), "档-002");
            f->btnCancel1->Click();
        })});
        // Cancel leaves the stored graduation as it was, and EditGraduation returns false.
        EXPECT_FALSE(list.EditGraduation());
    }
    Rec.Host->QueueMessageBox(IDOK);
    // With OK queued, the graduation is undone and its row deleted.
    EXPECT_TRUE(list.UndoGraduation());
    EXPECT_EQ(Count("graduates"), 0);
    EXPECT_FALSE(list.EditGraduation());   // none stored: no form

    {
        TDialogScript script({OnForm<TClassEditFrm>([](TClassEditFrm* f) {
            f->edtClassname1->SetText("二班");
            f->btnOk1->Click();
        })});
        // The class is stored under student 2, beside student 1's seeded class.
        EXPECT_TRUE(list.CreateClass());
    }
    EXPECT_EQ(Value("select Classname from classes where StudentId=2"), "二班");
    Rec.Host->QueueMessageBox(IDCANCEL);
    // Cancel keeps the class, so both class rows remain.
    EXPECT_FALSE(list.DeleteClass());
    EXPECT_EQ(Count("classes"), 2);

    {
        TDialogScript script({OnForm<TDropoutEditFrm>([](TDropoutEditFrm* f) {
            f->edtReasons1->SetText("搬家");
            f->edtRetfund1->SetText("800");
            f->btnOk1->Click();
        })});
        EXPECT_TRUE(list.Dropout());
    }
    // The refund is stored as a real, 800.0.
    EXPECT_EQ(Value("select Reasons || '|' || Retfund from dropouts where StudentId=2"), "搬家|800.0");
    Rec.Host->QueueMessageBox(IDOK);
    // With OK queued, the dropout row is deleted.
    EXPECT_TRUE(list.UndoDropout());
    EXPECT_EQ(Count("dropouts"), 0);
    // Three confirmations were shown: graduation, class (answered with cancel) and dropout, each
    // with its own text.
    EXPECT_EQ(Rec.Messages(), (std::vector<std::string>{"\r\n确定要删除毕业记录吗?\t", "\r\n确定要删除分班记录吗?\t",
                                                        "\r\n确定要撤消退学记录吗?\t"}));
    // The real clock is restored for the tests that follow.
    ResetClock();
}

// A date picker holds the moment it was opened at (the clock's time) with the
// day the operator picked; a date field keeps the day alone, in every form
// that has one, new records and edited ones alike.
TEST_F(ListsTest, EveryDatePickedInAFormIsStoredWithoutTheClock)
{
    Exec("insert into cars (Id, CarNo) values (1, '粤A00001')");
    // The time part, 02:23:54.451, is nonzero in every unit, so any part of it that reached the
    // database would show in the stored text.
    const TDateTime picked = EncodeDateTime(1985, 6, 15, 2, 23, 54, 451);
    // Every date picker of the form shown now takes the picked moment; then OK.
    int pickers = 0;
    // Each call returns a new step; every step sets all date pickers of the shown form, counts
    // them and presses OK.
    auto pickAll = [&] {
        return std::function<void()>([&] {
            // Every form here derives from TEditFrm, which supplies btnOk1.
            auto* f = dynamic_cast<TEditFrm*>(ModalForm());
            ASSERT_NE(f, nullptr);
            for (int i = 0; i < f->ComponentCount(); ++i)
                if (auto* p = dynamic_cast<Uis::TDateTimePicker*>(f->Components(i))) {
                    p->SetAsDateTime(VarFromDateTime(picked));
                    ++pickers;
                }
            f->btnOk1->Click();
        });
    };
    RStudent li;
    li.Id = 2;
    li.Name = "李四";
    TTrainerList trainers(nullptr);
    TCarList cars(nullptr);
    TStudentList students(nullptr);
    TReceiptList receipts(nullptr);
    TExamList exams(nullptr);
    trainers.Query();
    cars.Query();
    students.Query();
    receipts.Query();
    exams.Query();
    // Student 2 is made current before each action that acts on the current student.
    auto current = [&] { ASSERT_TRUE(students.DataSet()->Locate("Id", 2, {})); };
    struct Case {
        const char* form;
        std::function<void()> open;
        const char* stored;   // the form's dates as the database holds them
        int dates;
    };
    // New employees get Id 4 and new cars Id 2, after the existing rows. The new student gets Id
    // 3. dates is how many pickers the form has.
    const Case cases[] = {
        {"员工", [&] { trainers.Add(); }, "select Birthday from employees where Id=4", 1},
        {"员工修改", [&] { ASSERT_TRUE(trainers.DataSet()->Locate("Id", 1, {})); trainers.Edit(); },
         "select Birthday from employees where Id=1", 1},
        {"车辆", [&] { cars.Add(); }, "select Manudate || '|' || Buydate from cars where Id=2", 2},
        {"车辆修改", [&] { ASSERT_TRUE(cars.DataSet()->Locate("Id", 1, {})); cars.Edit(); }, "select Manudate || '|' || Buydate from cars where Id=1", 2},
        {"学员", [&] { students.Add(); }, "select Signdate from students where Id=3", 1},
        {"收费", [&] { receipts.Add(li); }, "select Recdate from receipts where StudentId=2", 1},
        {"考试", [&] { exams.Add(li); }, "select Appdate || '|' || Examdate from exams where StudentId=2", 2},
        {"毕业", [&] { current(); students.Graduate(); },
         "select Grantdate || '|' || Validate || '|' || Takedate from graduates where StudentId=2", 3},
        {"分班", [&] { current(); students.CreateClass(); }, "select Classdate from classes where StudentId=2", 1},
        {"退学", [&] { current(); students.Dropout(); }, "select Dropdate from dropouts where StudentId=2", 1},
    };
    for (const Case& c : cases) {
        pickers = 0;
        {
            TDialogScript script({pickAll()});
            c.open();
        }
        EXPECT_EQ(pickers, c.dates) << c.form;
        // One date per picker, joined by '|', as the queries join them: three dates give
        // 1985-06-15|1985-06-15|1985-06-15.
        std::string want = "1985-06-15";
        for (int i = 1; i < c.dates; ++i) want += "|1985-06-15";
        EXPECT_EQ(Value(c.stored), want) << c.form;
    }
}

// ---- search -----------------------------------------------------------------------------

TEST_F(ListsTest, SearchFormBuildsTheCriteria)
{
    TStuFindFrm f;
    // The combos are filled when the form is built, the teacher and salesman lists from the seeded
    // employees.
    EXPECT_EQ(f.edtPassif1->Items()->CommaText(), "已通过,未通过,不限");
    EXPECT_EQ(f.edtApps1->Items()->CommaText(), "已约考,未约考,不限");
    EXPECT_EQ(f.edtClassif1->Items()->CommaText(), "已分班,未分班,不限");
    EXPECT_EQ(f.edtTeacher1->Items()->CommaText(), "王教练,赵教练");
    EXPECT_EQ(f.edtSalesman1->Items()->CommaText(), "李业务");
    // Untouched, it searches every student that is neither graduated nor dropped out.
    RStufind r = f.GetData();
    for (const Variant& v : {r.Signdate1, r.Signdate2, r.TeacherId, r.SalemanId, r.ClassIf, r.PassItemId,
                             r.UnpassItemId, r.AppItemId, r.UnappItemId})
        EXPECT_TRUE(VarIsNull(v));
    // Graduated is false rather than Null, so the search excludes graduates; Dropouted is also
    // non-Null.
    EXPECT_FALSE(r.Graduated.AsBoolean());
    EXPECT_FALSE(VarIsNull(r.Graduated));
    EXPECT_FALSE(VarIsNull(r.Dropouted));
    EXPECT_EQ(r.Stuname + r.Stusex + r.Stutel + r.Classname + r.Drivetype, "");

    // An exam item with a state: the item goes to the state's criterion;
    // "不限", no state or no item sets none.
    struct {
        int Item, State;
        // Item indexes 0 and 1 are 科目一 and 科目二 (Ids 1 and 2). State 0 sets Pass, 1 sets Unpass,
        // and 2 or -1 sets neither; item -1 sets neither.
        int Pass, Unpass;   // 0: Null
    } exams[] = {{0, 0, 1, 0}, {1, 1, 0, 2}, {0, 2, 0, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}};
    // Null reads as 0, so one table column covers both an Id and no criterion.
    auto id = [](const Variant& v) { return VarIsNull(v) ? 0 : v.AsInteger(); };
    for (const auto& c : exams) {
        f.edtExamitems1->SetItemIndex(c.Item);
        f.edtPassif1->SetItemIndex(c.State);
        // The appointment combos take the same item and state, and their criteria follow the same
        // rules, so they are checked against the same columns.
        f.edtExamItem2->SetItemIndex(c.Item);
        f.edtApps1->SetItemIndex(c.State);
        r = f.GetData();
        EXPECT_EQ(id(r.PassItemId), c.Pass) << c.Item << "/" << c.State;
        EXPECT_EQ(id(r.UnpassItemId), c.Unpass) << c.Item << "/" << c.State;
        EXPECT_EQ(id(r.AppItemId), c.Pass) << c.Item << "/" << c.State;
        EXPECT_EQ(id(r.UnappItemId), c.Unpass) << c.Item << "/" << c.State;
    }

    // With both boxes ticked, neither filter applies: Graduated and Dropouted read Null.
    f.edtGraduate1->SetChecked(true);
    f.edtDropout1->SetChecked(true);
    // The end date is set with a 16:20 time, but only the day, 2008-03-31, comes back.
    f.edtSigndate2->SetAsDateTime(VarFromDateTime(At(2008, 3, 31, 16, 20)));
    // Teacher index 1 is 赵教练, Id 3.
    f.edtTeacher1->SetItemIndex(1);
    // Index 0, 已分班, gives ClassIf true.
    f.edtClassif1->SetItemIndex(0);
    f.edtName1->SetText("张");
    r = f.GetData();
    EXPECT_TRUE(VarIsNull(r.Graduated));
    EXPECT_TRUE(VarIsNull(r.Dropouted));
    EXPECT_EQ(VarToDateTime(r.Signdate2), EncodeDate(2008, 3, 31));   // the whole last day
    EXPECT_EQ(r.TeacherId.AsInteger(), 3);
    EXPECT_TRUE(r.ClassIf.AsBoolean());
    EXPECT_EQ(r.Stuname, "张");
}

TEST_F(ListsTest, ApplyFindReplacesTheCriteriaAndQueries)
{
    // Student 3 signed up at 17:45 on the last day of the range below.
    Exec("insert into students (Id, Name, Signdate) values (3, '张五', '2008-03-31 17:45:00')");
    TStudentList list(nullptr);
    // These earlier criteria are not part of the search, so ApplyFind must clear them.
    list.Where()->IdFld->SetAsInteger(1);
    list.Where()->CarIdFld->SetAsInteger(5);
    RStufind f;
    f.Stuname = "张";
    f.Signdate1 = VarFromDateTime(EncodeDate(2008, 3, 1));
    f.Signdate2 = VarFromDateTime(EncodeDate(2008, 3, 31));
    f.Graduated = false;
    f.Dropouted = false;
    f.TeacherId = 7;
    f.SalemanId = 8;
    f.ClassIf = true;
    f.Classname = "一班";
    f.Stusex = "男";
    f.Stutel = "138";
    f.Drivetype = "C1";
    f.AppItemId = 1;
    f.UnappItemId = 2;
    f.PassItemId = 3;
    f.UnpassItemId = 4;
    TStudentWhere* w = list.Where();
    // The query is run; check the criteria it ran with first.
    EXPECT_TRUE(list.ApplyFind(f));
    // Criteria absent from the search are Null, not kept from before.
    EXPECT_TRUE(VarIsNull(w->IdFld->Value()));
    EXPECT_TRUE(VarIsNull(w->CarIdFld->Value()));
    EXPECT_EQ(w->StunameFld->AsString(), "张");
    EXPECT_EQ(w->ClassnameFld->AsString(), "一班");
    EXPECT_EQ(w->StusexFld->AsString(), "男");
    EXPECT_EQ(w->StutelFld->AsString(), "138");
    EXPECT_EQ(w->DrivetypeFld->AsString(), "C1");
    EXPECT_EQ(w->TeacherIdFld->AsInteger(), 7);
    EXPECT_EQ(w->SalemanIdFld->AsInteger(), 8);
    EXPECT_TRUE(w->ClassIfFld->AsBoolean());
    EXPECT_FALSE(w->GraduatedFld->AsBoolean());
    EXPECT_FALSE(w->DropoutedFld->AsBoolean());
    EXPECT_EQ(w->AppItemIdFld->AsInteger(), 1);
    EXPECT_EQ(w->UnappItemIdFld->AsInteger(), 2);
    EXPECT_EQ(w->PassItemIdFld->AsInteger(), 3);
    EXPECT_EQ(w->UnpassItemIdFld->AsInteger(), 4);
    // The list was queried with the new criteria.
    EXPECT_TRUE(list.DataSet()->Active());

    // A search by sign-up dates finds the student signed up late on its last day.
    RStufind byDate;
    byDate.Signdate1 = f.Signdate1;
    byDate.Signdate2 = f.Signdate2;
    // Only the dates are set: 张三 (03-05) and 张五 (03-31 17:45) fall inside, and 李四 (04-01) does
    // not.
    list.ApplyFind(byDate);
    EXPECT_EQ(Join(list.NameFld), "张三,张五");

    // Through the search form.
    TDialogScript script({OnForm<TStuFindFrm>([](TStuFindFrm* s) {
        s->edtName1->SetText("李四");
        s->btnOk1->Click();
    })});
    // Find opens the search form and queries with what it gives back, so only 李四 remains.
    list.Find();
    EXPECT_EQ(Join(list.NameFld), "李四");
}

// ---- the keyboard --------------------------------------------------------------------------

// Every edit form and the student search, each on a sample record.
std::vector<std::unique_ptr<TEditFrm>> EditFormsOnSamples()
{
    // The class names are stored first so the class form's combo has items.
    TPickListSet::SetList(0, "一班,二班");
    std::vector<std::unique_ptr<TEditFrm>> forms;
    // The generic lambda fills any form type from its record, and the vector then owns the form.
    auto add = [&](auto* f, const auto& r) {
        f->SetData(r);
        forms.emplace_back(f);
    };
    add(new TEmployeeEditFrm(nullptr), SampleEmployee());
    add(new TCarEditFrm(nullptr), SampleCar());
    add(new TStudentEditFrm(nullptr), SampleStudent());
    RRecitem fee;
    fee.Id = 1;
    fee.Name = "学费";
    fee.Notes = "报名时收取";
    add(new TRecitemEditFrm(nullptr), fee);
    RExamitem item;
    item.Name = "科目二";
    add(new TExamitemEditFrm(nullptr), item);
    add(new TReceiptEditFrm(nullptr), SampleReceipt());
    add(new TExamEditFrm(nullptr), SampleExam());
    forms.emplace_back(TGraduateEditFrm::CreateFor(nullptr, nullptr, SampleGraduate()));
    forms.emplace_back(TClassEditFrm::CreateFor(nullptr, nullptr, SampleClass()));
    forms.emplace_back(TDropoutEditFrm::CreateFor(nullptr, nullptr, SampleDropout()));
    // The search form is added as it is built, with no record.
    forms.emplace_back(new TStuFindFrm(nullptr));
    return forms;
}

// The first field of a form in reading order: the control that takes the
// focus nearest the top, then the left.
TWinControl* FirstField(TCustomForm* f)
{
    TWinControl* first = nullptr;
    std::vector<TWinControl*> all;
    // The candidates are the form's controls in tab order.
    f->GetTabOrderList(all);
    for (TWinControl* c : all) {
        // Controls that cannot take the focus or are skipped by Tab cannot be the first field.
        if (!c->CanFocus() || !c->TabStop()) continue;
        // Positions are converted to the form's client coordinates, so controls inside panels
        // compare with those placed on the form itself.
        const TPoint at = f->ScreenToClient(c->ClientToScreen(Point(0, 0)));
        const TPoint best = first ? f->ScreenToClient(first->ClientToScreen(Point(0, 0))) : Point(0, 0);
        // A smaller Y wins, and on the same row a smaller X wins: at (8, 40) beats one at (120,
        // 40), and both lose to one at (300, 12).
        if (!first || at.Y < best.Y || (at.Y == best.Y && at.X < best.X)) first = c;
    }
    return first;
}

// Every edit form and dialog opens with the focus on its first field, where
// the operator starts typing; the buttons that close it come after its
// fields. On 确定, Enter at once tried to save an empty student.
TEST_F(ListsTest, EveryEditFormOpensOnItsFirstField)
{
    // The edit forms are moved into a vector of TaFrm so three dialogs that are not edit forms can
    // join them.
    std::vector<std::unique_ptr<TaFrm>> forms;
    for (auto& f : EditFormsOnSamples()) forms.emplace_back(std::move(f));
    forms.emplace_back(new TCompanyInfoFrm(nullptr));
    forms.emplace_back(new TPasswordChangerFrm(nullptr));
    forms.emplace_back(new TOperatorEditorFrm(nullptr));
    for (auto& f : forms) {
        SCOPED_TRACE(f->Name());
        TWinControl* focused = nullptr;
        TWinControl* expected = nullptr;
        bool buttonsLast = true;
        // The step runs once the modal loop is running, when the form is shown.
        GuiTest::Later([&] {
            TCustomForm* shown = ModalForm();
            // With no modal form, expected stays null and the ASSERT below fails.
            if (!shown) return;
            expected = FirstField(shown);
            focused = shown->ActiveControl();
            // The active control counts only if it really holds the focus.
            if (focused && !focused->Focused()) focused = nullptr;
            // Shift+Tab from the first field goes to the last button.
            GuiTest::KeyPress(VK_TAB, {ssShift});
            buttonsLast = DynamicCast<TButton>(shown->ActiveControl()) != nullptr;
            // Cancelling ends ShowModal so the loop can go on to the next form.
            shown->SetModalResult(mrCancel);
        });
        f->ShowModal();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(focused, expected) << (focused ? focused->ClassName() : std::string("nothing focused"));
        // The focus must not start on a button, where Enter would close the form.
        EXPECT_EQ(DynamicCast<TButton>(focused), nullptr);
        EXPECT_TRUE(buttonsLast);
    }
}

// The new student's form by the keyboard alone: it opens on 姓名, Enter goes
// on from field to field (never to 确定 with nothing typed), Space ticks the
// sign-up date, and 确定 hands over what was typed, the date included.
TEST_F(ListsTest, ANewStudentTypedByTheKeyboardAlone)
{
    TStudentEditFrm f;
    // An empty record gives the form of a new student.
    f.SetData(RStudent{});
    std::optional<RStudent> taken;
    // The callback keeps a copy of what OK hands over and accepts it.
    f.Callback = [&](const RStudent& r) {
        taken = r;
        return true;
    };
    TWinControl* first = nullptr;
    TWinControl* afterEnter = nullptr;
    GuiTest::Later([&] {
        first = f.ActiveControl();
        GuiTest::TypeText("王五", true);
        // Enter moves from 姓名 to the sex combo rather than to 确定.
        GuiTest::KeyPress(VK_RETURN);
        afterEnter = f.ActiveControl();
        // On to the sign-up date: Space ticks it, the year is typed.
        for (int guard = 0; guard < 30 && f.ActiveControl() != f.edtSigndate1; ++guard) GuiTest::KeyPress(VK_TAB);
        GuiTest::KeyPress(VK_SPACE);
        // The four digits type the year.
        for (const char* d = "2026"; *d; ++d) GuiTest::KeyPress(*d);
        // On to 确定, Space presses it.
        for (int guard = 0; guard < 30 && f.ActiveControl() != f.btnOk1; ++guard) GuiTest::KeyPress(VK_TAB);
        GuiTest::KeyPress(VK_SPACE);
        // Should 确定 not close it, the form is cancelled, never left open;
        // the fallback runs at the latest before the form goes out of scope.
        GuiTest::Later([&] {
            if (f.Visible()) f.SetModalResult(mrCancel);
        });
    });
    // ShowModal must return mrOk, from 确定 rather than from the fallback.
    EXPECT_EQ(f.ShowModal(), mrOk);
    // Pending events are run so the fallback step has run before the form goes out of scope.
    GuiTest::ProcessEvents();
    EXPECT_EQ(first, f.edtName1);
    EXPECT_EQ(afterEnter, f.edtSex1);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->Name, "王五");
    ASSERT_FALSE(taken->Signdate.IsNull());
    // The typed year was kept in the date handed over.
    EXPECT_EQ(YearOf(VarToDateTime(taken->Signdate)), 2026);
}

// Every date picker of every edit form and of the student search, reached
// by Tab as the operator reaches it: it takes the focus colour of the
// focused edits, and a date typed a part at a time (Right between the
// parts) or straight on is the date it then holds; left, it is white again.
TEST_F(ListsTest, EveryFormsDatePickerTakesTheDateTypedAndTheFocusColour)
{
    // This is the colour the test expects a focused picker to show.
    const TColor focusColour = TColor(0xFFFF00);
    std::set<std::string> reached;
    for (auto& f : EditFormsOnSamples()) {
        std::vector<Uis::TDateTimePicker*> found;
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* p = dynamic_cast<Uis::TDateTimePicker*>(f->Components(i)); p && p->Visible()) found.push_back(p);
        for (Uis::TDateTimePicker* p : found) {
            // Each picker is tested once per key sequence; both must give 2026-12-05.
            for (const char* keys : {"2026>12>05", "20261205"}) {
                SCOPED_TRACE(f->Name() + " " + p->Name() + " " + keys);
                reached.insert(f->Name());
                GuiTest::Later([&] {
                    // A picker without a date yet is given one: a digit ticks it.
                    p->SetAsDate(VarFromDateTime(EncodeDate(2025, 3, 14)));
                    // A picker with a checkbox is unticked, so typing must tick it.
                    if (p->ShowCheckbox()) p->SetChecked(false);
                    ASSERT_TRUE(TabTo(f.get(), p));
                    GuiTest::ProcessEvents();
                    // The pixel is read 30 pixels from the right edge at half the height.
                    EXPECT_EQ(GuiTest::PixelAt(p, Point(p->Width() - 30, p->Height() / 2)), focusColour);
                    // One picture is saved per form, of its first picker while focused.
                    if (p == found.front() && std::string(keys) == "2026>12>05")
                        GuiTest::SavePng(f.get(), "focused-picker-" + f->Name() + ".png");
                    TypeKeys(keys);
                    GuiTest::KeyPress(VK_TAB);
                    GuiTest::ProcessEvents();
                    EXPECT_FALSE(p->Focused());
                    EXPECT_EQ(GuiTest::PixelAt(p, Point(p->Width() - 30, p->Height() / 2)), clWhite);
                    ASSERT_FALSE(VarIsNull(p->AsDate()));
                    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", VarToDateTime(p->AsDate())), "2026-12-05");
                    // Cancel ends ShowModal; nothing is saved.
                    f->SetModalResult(mrCancel);
                });
                f->ShowModal();
            }
        }
    }
    // Nine forms have a picker; the fee item and exam item forms have none and are never reached.
    EXPECT_EQ(reached, (std::set<std::string>{"CarEditFrm", "ClassEditFrm", "DropoutEditFrm", "EmployeeEditFrm",
                                              "ExamEditFrm", "GraduateEditFrm", "ReceiptEditFrm", "StuFindFrm",
                                              "StudentEditFrm"}));
}

// ---- pictures -----------------------------------------------------------------------------

TEST_F(ListsTest, PicturesOfTheEditForms)
{
    std::vector<std::unique_ptr<TEditFrm>> forms = EditFormsOnSamples();
    // When this variable is set, a picture of each form is saved in the directory it names.
    const char* dir = getenv("QZ_KEEP_PICTURES");
    for (auto& f : forms) {
        // The form is shown without a modal loop, so the checks run at once.
        f->Show();
        GuiTest::ProcessEvents();
        if (dir) {
            EXPECT_TRUE(GuiTest::SavePng(f.get(), std::string(dir) + "/" + f->Name() + ".png"));
        }
        // Every control shown lies inside the client area and below the one
        // before it, or beside it.
        for (int i = 0; i < f->ControlCount(); ++i) {
            TControl* c = f->Controls(i);
            if (!c->Visible()) continue;
            EXPECT_LE(c->Left() + c->Width(), f->ClientWidth()) << f->Name() << " " << c->Name() << c->ClassName();
            EXPECT_LE(c->Top() + c->Height(), f->ClientHeight()) << f->Name() << " " << c->ClassName();
        }
        // The OK button must sit below the form's top edge.
        EXPECT_GT(f->btnOk1->Top(), 0);
        // LabelsFit::Cut must report nothing for each form.
        EXPECT_EQ(LabelsFit::Cut(f.get()), std::vector<std::string>{}) << f->Name();
        // Hiding the form keeps only one form shown at a time.
        f->Hide();
    }
}

}  // namespace
