/*
 * Statistics windows over pivot sets. The base constructor builds the common student criteria and
 * fills their combo lists. Each subclass finishes the panel and creates its pivot in FPivot, which
 * Pivot() returns with its own type. CopyCriteria writes the criteria into the pivot's Where
 * fields and RunQuery refreshes the pivot. The fee window adds the receipt period on top of the
 * base criteria and sums its fee columns in the grid footer.
 */
#include "TotalQry.h"

#include "DB.h"
#include "DBGridEh.h"
#include "DBSumLst.h"
#include "Tots.h"
#include "UisGrids.h"

QZ_CLASS_IMPL(TCustomTotalFrm, TQryWinFrm)
QZ_CLASS_IMPL(TExamTotalFrm, TCustomTotalFrm)
QZ_CLASS_IMPL(TFareTotalFrm, TCustomTotalFrm)

TCustomTotalFrm::TCustomTotalFrm(TComponent* owner, const std::string& caption, int reportGroup)
    : TQryWinFrm(owner, caption, reportGroup)
{
    edtSigndate1 = Optional(Criterion<Uis::TDateTimePicker>("报名日期", 0, 0));
    edtSigndate2 = Optional(Criterion<Uis::TDateTimePicker>("截止日期", 0, 1));
    edtTeacher1 = DropDownList(Criterion<Uis::TComboBox>("教练员", 1, 0));
    edtSalesman1 = DropDownList(Criterion<Uis::TComboBox>("业务员", 1, 1));
    edtDrivetype1 = Criterion<Uis::TComboBox>("驾照类型", 2, 0);
    edtClassname1 = Criterion<Uis::TComboBox>("班级类别", 2, 1);

    // The lists are filled once, when the window is built; trainers, salesmen or classes added
    // later appear only in a newly made window.
    edtTeacher1->FillTrainers();
    edtSalesman1->FillSalesmen();
    edtDrivetype1->FillDrivetypes();
    edtClassname1->FillClassnames();
}

void TCustomTotalFrm::FitColumns(TCustomTotal* pivot)
{
    // The pivot's fields keep the display widths of their sizes and types
    // (the grid's columns and the designer's dropped fields follow them);
    // its dates are days.
    TFields* fields = pivot->DataSet()->Fields();
    // Only date-time fields are narrowed, to 10 characters; all other fields keep their widths.
    for (int i = 0; i < fields->Count(); ++i)
        if (fields->Fields(i)->InheritsFrom(TDateTimeField::StaticClass())) fields->Fields(i)->SetDisplayWidth(10);
}

void TCustomTotalFrm::CopyCriteria()
{
    TTotalWhere* w = FPivot->Where();
    Put(w->Signdate1Fld, DateOf(edtSigndate1));
    Put(w->Signdate2Fld, DateOf(edtSigndate2));
    // GetEmployeeId gives Null when no listed employee is selected.
    Put(w->TeacherIdFld, edtTeacher1->GetEmployeeId());
    Put(w->SalesmanIdFld, edtSalesman1->GetEmployeeId());
    Put(w->DrivetypeFld, TextOf(edtDrivetype1->GetText()));
    Put(w->ClassnameFld, TextOf(edtClassname1->GetText()));
}

void TCustomTotalFrm::RunQuery() { FPivot->Refresh(); }

// ---- exam statistics ------------------------------------------------------------------------

TExamTotalFrm::TExamTotalFrm(TComponent* owner) : TCustomTotalFrm(owner, "学员考试情况表", 1005)
{
    FinishPanel(2, 3);
    // FPivot stays null until this line, so CopyCriteria and RunQuery rely on the subclass
    // constructor having run.
    FPivot = MakeResult<TExamTotal>(1016, [](TExamTotal* p) { FitColumns(p); });
}

TExamTotal* TExamTotalFrm::Pivot() const { return static_cast<TExamTotal*>(FPivot); }

// ---- fee statistics -------------------------------------------------------------------------

TFareTotalFrm::TFareTotalFrm(TComponent* owner) : TCustomTotalFrm(owner, "学员收费一览表", 1006)
{
    edtRecdate1 = Optional(Criterion<Uis::TDateTimePicker>("收费日期", 0, 2));
    edtRecdate2 = Optional(Criterion<Uis::TDateTimePicker>("截止日期", 1, 2));
    FinishPanel(3, 3);
    FPivot = MakeResult<TFareTotal>(1017, [](TFareTotal* p) { FitColumns(p); });

    // Each fee item's column and the total show their sums under the rows.
    TFareTotal* pivot = Pivot();
    TFields* fields = pivot->DataSet()->Fields();
    // Fields with a positive Tag get a footer sum, and AmountFld gets one in every case. The sum
    // list is activated only after the footer row is set.
    for (int i = 0; i < fields->Count(); ++i)
        if (fields->Fields(i)->Tag() > 0) DBGrid1->SetFooterSum(fields->Fields(i));
    DBGrid1->SetFooterSum(pivot->AmountFld);
    DBGrid1->SetFooterRowCount(1);
    DBGrid1->SumList()->SetActive(true);
}

TFareTotal* TFareTotalFrm::Pivot() const { return static_cast<TFareTotal*>(FPivot); }

void TFareTotalFrm::CopyCriteria()
{
    // The base criteria are written first; the receipt period then goes into the fee pivot's own
    // Where.
    TCustomTotalFrm::CopyCriteria();
    TFareTotalWhere* w = Pivot()->Where();
    Put(w->Recdate1Fld, DateOf(edtRecdate1));
    Put(w->Recdate2Fld, DateOf(edtRecdate2));
}
