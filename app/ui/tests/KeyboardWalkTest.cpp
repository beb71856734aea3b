// Every window with fields walked by the keyboard alone, as the school's
// office staff work: Tab and Shift+Tab reach every field in the order the
// eye reads the window and come back round, each label's accelerator takes
// the keyboard to its field, a page control's tabs change with Ctrl+Tab
// and Ctrl+PageDown, and Esc does what the cancel button says.
#include "BatchUpdateFrm.h"
#include "ClearData.h"
#include "DBConfig.h"
#include "DataExporter.h"
#include "DataImport.h"
#include "DirPicker.h"
#include "DropoutQry.h"
#include "EditForms.h"
#include "ExamQry.h"
#include "FltrDlg.h"
#include "GraduateQry.h"
#include "Facade.h"
#include "GridWrapFixture.h"
#include "InfoList.h"
#include "InfoDlgs.h"
#include "Login.h"
#include "Operators.h"
#include "RecQry.h"
#include "Reporter.h"
#include "SmallDlgs.h"
#include "SortFrm.h"
#include "StuFind.h"
#include "TotalQry.h"
#include "main.h"
#include "xVisible.h"
#include "Backup.h"

#include "ComCtrls.h"
#include "TabWalk.h"

#include <functional>
#include <memory>

namespace {

// Fixture over GridWrapTest that seeds one fee item, one exam item and two employees of different
// duties, so windows that fill lists or combos from those tables have rows when walked.
class KeyboardWalkTest : public GridWrapTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the database exists before the inserts below.
        GridWrapTest::SetUp();
        Exec("insert into recitems (Id, Name, Notes) values (1, '学费', '')");
        Exec("insert into examitems (Id, Name, Notes) values (1, '科目一', '')");
        Exec("insert into employees (Id, Name, Duty) values (1, '王教练', '教练员'), (2, '李业务', '业务员')");
        // Each of these is created only when still null and is owned by Application, so later
        // tests reuse the one already made instead of adding another.
        if (!PubFrm) PubFrm = new TPubFrm(Application);
        if (!GMall) GMall = new Tmall(Application);
    }
};

// A window of the program, made as its opener makes it.
struct TWindowCase {
    // Shown by SCOPED_TRACE and at the head of the failure message.
    std::string Name;
    // Receives the fixture's data set; only the filter, sort and export cases use it, the others
    // ignore it.
    std::function<TCustomForm*(TDataSet*)> Make;
    // Chooses WalkWindow's path: a modal window is checked from inside its own ShowModal loop, any
    // other is shown, checked and hidden.
    bool Modal = true;
    // False where the window's order is meant to differ: the login puts the
    // password first, the user name being filled in already.
    bool ReadingOrder = true;
};

// Returns one description per keyboard fault found; an empty vector means the window passed.
std::vector<std::string> WalkWindow(TCustomForm* f, bool modal, bool readingOrder)
{
    std::vector<std::string> faults;
    if (!modal) {
        f->Show();
        // Pending events run after Show so the window is up before its fields are walked.
        GuiTest::ProcessEvents();
        faults = GuiTest::KeyboardFaults(f, readingOrder);
        f->Hide();
        return faults;
    }
    bool shown = false;
    // ShowModal blocks, so the check is queued to run once the modal loop is going.
    GuiTest::Later([&] {
        TCustomForm* up = ModalForm();
        // The walk runs only if f is the modal window at that moment, so a different dialog that
        // came up first is never walked in its place.
        shown = up == f;
        if (shown) faults = GuiTest::KeyboardFaults(f, readingOrder);
        // If the walk (Esc, say) has not already ended the loop, cancelling does so; without it
        // ShowModal would never return and the test would hang.
        if (f->ModalResult() == mrNone) f->SetModalResult(mrCancel);
    });
    f->ShowModal();
    GuiTest::ProcessEvents();
    // Covers both the callback never running and it finding another window modal.
    if (!shown) faults.push_back("the window did not come up modal");
    return faults;
}

// Built once, on the first call, as a function-local static; each entry makes a new window that
// the caller then owns.
const std::vector<TWindowCase>& KeyboardWindows()
{
    static const std::vector<TWindowCase> windows = {
        {"employee", [](TDataSet*) { return new TEmployeeEditFrm(nullptr); }},
        {"car", [](TDataSet*) { return new TCarEditFrm(nullptr); }},
        {"student", [](TDataSet*) { return new TStudentEditFrm(nullptr); }},
        {"fee item", [](TDataSet*) { return new TRecitemEditFrm(nullptr); }},
        {"exam item", [](TDataSet*) { return new TExamitemEditFrm(nullptr); }},
        {"receipt", [](TDataSet*) { return new TReceiptEditFrm(nullptr); }},
        {"exam", [](TDataSet*) { return new TExamEditFrm(nullptr); }},
        {"graduation", [](TDataSet*) { return new TGraduateEditFrm(nullptr); }},
        {"class", [](TDataSet*) { return new TClassEditFrm(nullptr); }},
        {"drop-out", [](TDataSet*) { return new TDropoutEditFrm(nullptr); }},
        {"student search", [](TDataSet*) { return new TStuFindFrm(nullptr); }},
        {"exam details", [](TDataSet*) { return new TExamQryFrm(nullptr); }, false},
        {"receipt details", [](TDataSet*) { return new TRecQryFrm(nullptr); }, false},
        {"exam statistics", [](TDataSet*) { return new TExamTotalFrm(nullptr); }, false},
        {"fee statistics", [](TDataSet*) { return new TFareTotalFrm(nullptr); }, false},
        {"graduates", [](TDataSet*) { return new TGraduateQryFrm(nullptr); }, false},
        {"drop-outs", [](TDataSet*) { return new TDropoutQryFrm(nullptr); }, false},
        {"login", [](TDataSet*) { return new TLoginFrm(nullptr); }, true, false},
        {"connection", [](TDataSet*) { return new TDBConfigFrm(nullptr); }},
        {"company", [](TDataSet*) { return new TCompanyInfoFrm(nullptr); }},
        {"password", [](TDataSet*) { return new TPasswordChangerFrm(nullptr); }},
        {"operator",
         [](TDataSet*) {
             auto* f = new TOperatorEditorFrm(nullptr);
             // Two rights with their ids are added before the walk, so the window has those
             // entries to be walked.
             for (auto [c, id] : {std::pair{"清除数据", 100}, {"打印", 10002}}) f->AddRight(c, id);
             return f;
         }},
        {"operators", [](TDataSet*) { return new TOperatorsFrm(nullptr); }},
        {"list items", [](TDataSet*) { return new TListItemEditFrm(nullptr); }},
        {"filter",
         [](TDataSet* data) {
             auto* f = new TFltrDlgFrm(nullptr);
             f->Init(data);
             return f;
         }},
        {"filter, its keyword",
         [](TDataSet* data) {
             auto* f = new TFltrDlgFrm(nullptr);
             f->Init(data);
             // Selecting the first item and pressing Button1 brings the dialog to the state this
             // case is named for, before it is walked.
             f->ListBox1->SetItemIndex(0);
             f->Button1Click();
             return f;
         }},
        {"sort",
         [](TDataSet* data) {
             auto* f = new TSortFrm(nullptr);
             f->Init(data, true);
             return f;
         }},
        {"column choice",
         [](TDataSet*) {
             // Static, so the items last for the whole run, past each window made from them.
             static RColItems items{{0, "编号", true}, {1, "姓名", false}, {2, "性别", true}};
             auto* f = new TxVisibleFrm(nullptr);
             f->SetColItems(items);
             return f;
         }},
        {"batch update",
         [](TDataSet*) {
             auto* f = new TBatchUpdateFrm(nullptr);
             f->AddItem("姓名", "Name");
             return f;
         }},
        {"export", [](TDataSet* data) { return new TDataExporterFrm(nullptr, data); }},
        {"import", [](TDataSet*) { return new TDataImportFrm(nullptr); }},
        {"clearing", [](TDataSet*) { return new TClearDataFrm(nullptr); }},
        {"backup", [](TDataSet*) { return new TFrmBackup(nullptr); }},
        {"folder", [](TDataSet*) { return new TDirPickerFrm(nullptr); }},
        {"feedback", [](TDataSet*) { return new TFeedbackFrm(nullptr); }},
        {"tips", [](TDataSet*) { return new TTipsFrm(nullptr); }},
        {"about", [](TDataSet*) { return new TaboutFrm(nullptr); }},
        {"report centre", [](TDataSet*) { return new TReporterFrm(nullptr); }},
        {"trainers", [](TDataSet*) { return TInfoListFrm::ShowTrainers(); }, false},
        {"main window",
         [](TDataSet*) {
             auto* f = new TmainFrm(nullptr);
             f->SetCommandLine({"sa", "", "x"});
             f->Login(true);
             // A fixed 1024×740 size gives the reading-order check a known layout.
             f->SetBounds(0, 0, 1024, 740);
             return f;
         },
         false},
    };
    return windows;
}

// Tab walks every field of every window in reading order and comes back
// round, Shift+Tab walks it back, each label's accelerator reaches its
// field and Esc cancels where a cancel button is.
TEST_F(KeyboardWalkTest, EveryWindowIsWalkedByTheKeyboardAlone)
{
    // Loaded once, before the loop, so every window below is made with operator "sa" in place.
    GOperator->Load("sa");
    for (const TWindowCase& w : KeyboardWindows()) {
        // Tags every failure in this iteration with the window's name.
        SCOPED_TRACE(w.Name);
        // The walk only hides a modeless window or ends a modal loop; the unique_ptr frees the
        // window at the end of each pass, also when the expectation fails.
        std::unique_ptr<TCustomForm> f(w.Make(Data()));
        const std::vector<std::string> faults = WalkWindow(f.get(), w.Modal, w.ReadingOrder);
        EXPECT_TRUE(faults.empty()) << w.Name << ":" << GuiTest::Lines(faults);
    }
}

}  // namespace
