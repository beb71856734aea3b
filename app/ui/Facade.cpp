/*
 * Gathers the program's top-level actions. These are the after-login and before-exit prompts on
 * the shared Tmall object, the rights-checked entries to backup, data clearing and operator
 * management, and launchers for the list and query windows. Modal dialogs are held by a unique_ptr
 * and freed on return, while query windows are shown modelessly under Application. ExitRoad runs
 * the shutdown steps in order, each guarded so that one failing step does not stop the next.
 */
#include "Facade.h"

#include "Backup.h"
#include "ClearData.h"
#include "DropoutQry.h"
#include "ExamQry.h"
#include "GraduateQry.h"
#include "InfoDlgs.h"
#include "InfoList.h"
#include "Objs.h"
#include "Operators.h"
#include "RecQry.h"
#include "SmallDlgs.h"
#include "TotalQry.h"
#include "qzLib.h"
#include "qzProj.h"

QZ_CLASS_IMPL(Tmall, TComponent)

Tmall* GMall = nullptr;

Tmall::Tmall(TComponent* owner) : TComponent(owner) {}

void Tmall::AfterLogin()
{
    // The company form opens on its own only for an operator allowed to edit it, and only while
    // the company data is not yet filled.
    if (GOperator->HasRight(Rights::CompanyInfo) && !GCompany->IsFilled()) EditCompany();
    if (GKeyValue2->DailyTipPrompt()) qzProj::ShowTips();
}

void Tmall::BeforeExit(bool force)
{
    // With force set, the feedback form shows whatever the stored setting says.
    if (force || GKeyValue2->FeedbackPrompt()) Feedback::ShowFeedback();
}

void Tmall::EditCompany()
{
    GOperator->CheckRight(Rights::CompanyInfo, true);
    CompanyInfo::Edit(GCompany, false);
}

namespace Facade {

void ShowBackup()
{
    GOperator->CheckRight(Rights::Backup, true);
    TFrmBackup::ShowBackup();
}

void ShowClearData()
{
    GOperator->CheckRight(Rights::ClearData, true);
    std::unique_ptr<TClearDataFrm> f(new TClearDataFrm(nullptr));
    f->ShowModal();
}

void ShowOperators()
{
    GOperator->CheckRight(Rights::Operators, true);
    std::unique_ptr<TOperatorsFrm> f(new TOperatorsFrm(nullptr));
    // The clear-data right is added to the operator editor before it opens, so it can be granted
    // like the other rights.
    f->Editor()->AddRight("清除数据", Rights::ClearData);
    f->ShowModal();
}

void AutoBackup() { TFrmBackup::AutoBackup(); }

void ShowTrainers() { TInfoListFrm::ShowTrainers(); }
void ShowSalesmen() { TInfoListFrm::ShowSalesmen(); }
void ShowCars() { TInfoListFrm::ShowCars(); }
void ShowRecitems() { TInfoListFrm::ShowRecitems(); }
void ShowExamitems() { TInfoListFrm::ShowExamitems(); }

namespace {
template <class F> void ShowWindow()
{
    std::unique_ptr<F> f(new F(Application));
    f->Show();
    f.release();   // the window frees itself when closed
}
}  // namespace

void ShowExamQuery() { ShowWindow<TExamQryFrm>(); }
void ShowReceiptQuery() { ShowWindow<TRecQryFrm>(); }
void ShowExamTotal() { ShowWindow<TExamTotalFrm>(); }
void ShowFareTotal() { ShowWindow<TFareTotalFrm>(); }
void ShowGraduates() { ShowWindow<TGraduateQryFrm>(); }
void ShowDropouts() { ShowWindow<TDropoutQryFrm>(); }

namespace {

// One step of the way out: whatever it meets is shown once (a failed read
// has shown its statement already) and the way out goes on, so the program
// always ends.
template <class Fn> void ExitStep(Fn&& step)
{
    // The count of errors already shown tells whether a failed database read has shown its message
    // itself; only an exception that raised the count by nothing is shown here.
    const int shownBefore = Database::ShownErrors();
    try {
        step();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        if (Database::ShownErrors() == shownBefore) qzLib::ShowInfo(e.what());
    } catch (...) {
    }
}

}  // namespace

void ExitRoad()
{
    // Feedback, then automatic backup, then disconnection, each in its own step, so a failing
    // backup still lets the connection close.
    ExitStep([] {
        if (GMall) GMall->BeforeExit(false);
    });
    ExitStep([] { AutoBackup(); });
    ExitStep([] { GDatabase->SetConnected(false); });
}

}  // namespace Facade
