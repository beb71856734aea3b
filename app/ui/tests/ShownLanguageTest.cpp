// One language in what the operator sees: the program's windows reached as
// the operator reaches them (the main window, what its menus, tool buttons,
// detail buttons and the grids' menus open, what those windows' own tool
// buttons and menus open in turn, the report centre with its preview and
// designer), every text they show walked, and every message, question and
// file dialog they ask; a text holding a Latin word not on the allow-list
// of ShownTexts.h fails, named by where it shows.
#include "DBConfig.h"
#include "Facade.h"
#include "QryWin.h"
#include "Login.h"
#include "ShownTexts.h"
#include "UiTestDb.h"
#include "main.h"

#include "ComCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "DateUtils.h"
#include "HostServices.h"
#include "Objs.h"
#include "Streams.h"
#include "Database.h"
#include "frxClass.h"
#include "frxCustomDesigner.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

const char* const kLanguageSchool =
    "insert into Company (Id, CompanyName, Tel, Fax, Address, Zip) values (1, '恒岳驾校', '0571-1', '', '文三路 8 号', "
    "'310000');"
    "insert into employees(Id, Name, Duty) values (1, '钱业务', '业务员'), (2, '吴教练', '教练员');"
    "insert into cars(Id, CarNo) values (1, '粤A-1234');"
    "insert into examitems(Id, Name) values (1, '科目一');"
    "insert into recitems(Id, Name) values (1, '学费');"
    "insert into students(Id, Name, Sex, Drivetype, SalemanId, Signdate) values "
    "(1, '张三', '男', 'C1', 1, '2012-12-03'), (2, '李四', '女', 'B2', 1, '2012-12-04');"
    "insert into classes(StudentId, Classdate, Classname, TeacherId, CarId) values (1, '2012-12-05', '周末班', 2, 1);"
    "insert into exams(Id, StudentId, ItemId, IsPass, Examdate) values (1, 1, 1, 1, '2012-12-20');";

// Commands not taken on the walk: those that end the program or the
// operator's session, those that change or drop the school's records, and
// the buttons that end a dialog.
bool SkippedOnWalk(const std::string& caption)
{
    // The designer's variables dialog is left out: on a loaded machine the
    // walk has lost it up (not yet understood), and the designer's own tests
    // cover its texts.
    for (const char* word : {"退出", "重新登陆", "删除", "撤消", "清除", "恢复", "初始化", "确定", "保存", "取消", "关闭",
                             "毕业", "退学", "结业", "变量"})
        if (caption.find(word) != std::string::npos) return true;
    return false;
}

class ShownLanguageTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        FOldClock = SetClock(std::make_shared<TFixedClock>(EncodeDate(2013, 1, 15) + EncodeTime(10, 0, 0, 0)));
        Exec(kLanguageSchool);
        GCompany->Load();
        if (!PubFrm) PubFrm = new TPubFrm(Application);
        if (!GMall) GMall = new Tmall(Application);
        Login::CopyOperator(TOperator(), *GOperator);
        GOperator->Load("sa");
        // The school's own data and the operator's typing are not the program's texts.
        Texts.DataClasses = {"TEdit", "TMemo", "TDBEdit", "TcxTextEdit", "TcxMemo", "TfrxSyntaxMemo",
                             "TRichEdit", "TDBMemo"};
        // Names, not words: the fonts installed, the paper sizes the printers
        // name, the objects of a layout and their properties (the inspector).
        Texts.DataNames = {"FontNameCB", "CodeWindowFontCB", "MemoEditorFontCB", "SizeCB", "ObjectsCB", "PropL"};
        // The feedback form's label as the school's form has it, and the
        // names of the script languages a layout may be written in.
        Texts.AllowedTexts = {"E-mail：", "PascalScript", "C++Script", "BasicScript", "JScript"};
        // A layout in every report group, for the report centre to list, preview and design.
        for (int group = 1000; group <= 1020; ++group) StoreLayout(group, group, "名单");
        // A window a timer brings up once its command has returned is walked and closed too.
        Poll(LateWatch, 0, true);
    }
    void TearDown() override
    {
        *LateWatch = false;
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (Screen->Forms(i) != Application->MainForm() && Screen->Forms(i)->Visible()) delete Screen->Forms(i);
        GOperator->Reset();
        SetClock(FOldClock);
        UiDbTest::TearDown();
    }

    // Runs the command; each modal window it brings up is walked, its tool
    // buttons and menus taken (to the depth), and cancelled; each window it
    // leaves shown is walked, explored the same way and closed.
    void Explore(const std::string& where, const std::function<void()>& command, int depth)
    {
        if (std::getenv("QZ_WALK_TRACE")) std::fprintf(stderr, "walk: %s\n", where.c_str());
        std::set<TCustomForm*> before = ShownForms();
        auto active = std::make_shared<bool>(true);
        ++Exploring;
        Poll(active, depth);
        try {
            command();
        } catch (const std::exception& e) {
            // What the program says of a command it refuses is shown too.
            Texts.Add(where + " (error)", e.what());
        }
        GuiTest::ProcessEvents();
        *active = false;
        --Exploring;
        for (TCustomForm* f : ShownForms())
            if (!before.count(f) && !IsHandled(f)) {
                Handled.push_back(f);
                TWeakRef<TCustomForm> alive(f);
                Texts.Walk(f, where + " > " + f->ClassName());
                if (depth > 0) Commands(f, where + " > " + f->ClassName(), depth - 1);
                if (TCustomForm* g = alive.Get()) {
                    g->Close();
                    GuiTest::ProcessEvents();
                    if (alive.Get() && alive.Get()->Visible()) delete alive.Get();
                }
            }
    }

    // Takes the form's tool buttons and the items of its menus, each explored.
    void Commands(TCustomForm* form, const std::string& where, int depth)
    {
        TWeakRef<TCustomForm> alive(form);
        std::vector<std::pair<std::string, TWeakRef<TComponent>>> todo;
        std::function<void(TMenuItem*, const std::string&)> items = [&](TMenuItem* m, const std::string& path) {
            for (int i = 0; i < m->Count(); ++i) {
                TMenuItem* it = m->Items(i);
                std::string p = path + "|" + StripHotkey(it->Caption());
                if (it->Count() > 0) items(it, p);
                else if (it->Caption() != "-") todo.push_back({p, it});
            }
        };
        std::set<TMenu*> menus;
        std::function<void(TComponent*)> gather = [&](TComponent* owner) {
            for (int i = 0; i < owner->ComponentCount(); ++i) {
                TComponent* c = owner->Components(i);
                if (auto* b = DynamicCast<TToolButton>(c); b && b->Style() != tbsSeparator && b->Style() != tbsDivider)
                    todo.push_back({b->Caption().empty() ? b->Hint() : b->Caption(), b});
                else if (auto* b = DynamicCast<TButton>(c))
                    todo.push_back({b->Caption(), b});
                if (auto* m = DynamicCast<TMenu>(c); m && menus.insert(m).second) items(m->Items(), "");
                // A control's menu may belong to no one (the grids make their own).
                if (auto* ctl = DynamicCast<TControl>(c))
                    if (auto* m = DynamicCast<TMenu>(ctl->PopupMenu()); m && menus.insert(m).second)
                        items(m->Items(), "");
                if (!DynamicCast<TCustomForm>(c)) gather(c);
            }
        };
        gather(form);
        for (auto& [caption, ref] : todo) {
            if (!alive.Get() || !alive.Get()->Visible()) return;
            TComponent* c = ref.Get();
            if (!c || SkippedOnWalk(caption)) continue;
            if (auto* m = DynamicCast<TMenuItem>(c); m && (!m->Enabled() || !m->Visible())) continue;
            if (auto* b = DynamicCast<TControl>(c); b && (!b->Enabled() || !b->Visible())) continue;
            Explore(where + " > " + caption, [c] {
                if (auto* m = DynamicCast<TMenuItem>(c)) m->Click();
                else static_cast<TControl*>(c)->Click();
                GuiTest::ProcessEvents();
            }, depth);
        }
    }

    static std::set<TCustomForm*> ShownForms()
    {
        std::set<TCustomForm*> out;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->Visible()) out.insert(Screen->Forms(i));
        return out;
    }

    // While active, walks each modal form as it comes up, explores it to
    // the depth and cancels it.
    void Poll(std::shared_ptr<bool> active, int depth, bool late = false)
    {
        GuiTest::Later([this, active, depth, late] {
            if (!*active) return;
            // The watch for late windows (a timer's) stands back while a command runs.
            if (late && Exploring > 0) {
                Poll(active, depth, late);
                return;
            }
            // A drop-down menu up: its items are walked with the menu's
            // component, so it is only closed.
            if (QApplication::activePopupWidget()) {
                for (const auto& item : GuiTest::ShownPopupMenu()) Texts.Add("popup menu", item.Caption);
                GuiTest::ClosePopupMenu();
            }
            // Of the modal forms up, one not walked yet and not closing;
            // else a designer, which runs a loop of its own until it is
            // closed, over the modal window it was opened from.
            TCustomForm* f = nullptr;
            bool designer = false;
            for (int i = 0; !f && i < Screen->FormCount(); ++i) {
                TCustomForm* m = Screen->Forms(i);
                if (m->Visible() && m->FormState().Contains(fsModal) && !Walking.count(m) && m->ModalResult() == mrNone)
                    f = m;
            }
            for (int i = 0; !f && i < Screen->FormCount(); ++i)
                if (auto* d = DynamicCast<TfrxCustomDesigner>(Screen->Forms(i)); d && d->Visible() && !Walking.count(d)) {
                    f = d;
                    designer = true;
                }
            Poll(active, depth, late);
            // A form walked now, or closing already, is left alone; a form
            // kept and shown again is walked again.
            if (!f || Walking.count(f) || (!designer && f->ModalResult() != mrNone)) return;
            Walking.insert(f);
            Handled.push_back(f);
            TWeakRef<TCustomForm> alive(f);
            std::string where = "modal " + f->ClassName() + " \"" + f->Caption() + "\"";
            if (std::getenv("QZ_WALK_TRACE")) std::fprintf(stderr, "walk: %s\n", where.c_str());
            Texts.Walk(f, where);
            if (depth > 0) Commands(f, where, depth - 1);
            Walking.erase(f);
            if (TCustomForm* g = alive.Get()) {
                if (designer) {
                    // Its question whether to save the changes the walk made is answered
                    // with Cancel: the designer then leaves its loop once hidden.
                    g->Close();
                    if (TCustomForm* h = alive.Get(); h && h->Visible()) h->Hide();
                } else {
                    g->SetModalResult(mrCancel);
                }
            }
        });
    }

    // What the host was asked to show: messages, questions, file dialogs
    // (not what it was asked to open or run).
    std::string HostLatin() const
    {
        std::string out;
        for (const THostCall& c : Rec.Host->Calls) {
            if (c.Kind == THostCallKind::ShellExecute || c.Kind == THostCallKind::Help ||
                c.Kind == THostCallKind::StartProgram)
                continue;
            for (const std::string& t : {c.Text, c.Caption, c.Request.Title, c.Request.Filter})
                if (!ShownTexts::LatinWords(t).empty() && !Texts.AllowedTexts.count(t)) out += "host: \"" + t + "\"\n";
        }
        return out;
    }

    void StoreLayout(int id, int group, const std::string& title)
    {
        TfrxReport r(nullptr);
        auto* page = new TfrxReportPage(&r);
        page->SetName("Page1");
        page->SetDefaults();
        auto* band = new TfrxReportTitle(page);
        band->SetName("ReportTitle1");
        band->SetHeight(60);
        auto* m = new TfrxMemoView(band);
        m->SetName("Memo1");
        m->SetBounds(0, 0, 400, 20);
        m->SetText("学员名单");
        TStringStream blob(std::string{});
        r.SaveToStream(&blob, true, false);
        TStringStream s(blob.DataString());
        GDatabase->ExecSQL("insert into report (Id, GrpId, Title, Fr3File) values (:Id, :GrpId, :Title, :Fr3File)",
                           {Database::MakeParam("Id", id), Database::MakeParam("GrpId", group),
                            Database::MakeParam("Title", title)},
                           {TxDBParameter{"Fr3File", &s}});
    }

    ShownTexts::TCollector Texts;
    // The forms walked already (by reference: a form freed may leave its
    // address to the next one made).
    std::vector<TWeakRef<TCustomForm>> Handled;
    int Exploring = 0;
    std::shared_ptr<bool> LateWatch = std::make_shared<bool>(true);
    // The modal forms being walked now.
    std::set<TCustomForm*> Walking;
    bool IsHandled(TCustomForm* f) const
    {
        for (const auto& r : Handled)
            if (r.Get() == f) return true;
        return false;
    }
    std::shared_ptr<IClock> FOldClock;
    TTimeLimit Limit{std::chrono::seconds(300), "ShownLanguageTest"};
};

// The main window with its menus, tool bar, tree, tabs and grids, and
// everything its menu items and tool buttons open, two steps deep.
TEST_F(ShownLanguageTest, TheMainWindowAndWhatItsCommandsOpen)
{
    auto main = std::make_unique<TmainFrm>(nullptr);
    main->SetCommandLine({"sa", "", "x"});
    ASSERT_TRUE(main->Login(true));
    main->Show();
    GuiTest::ProcessEvents();
    Handled.push_back(main.get());
    Texts.Walk(main.get(), "main");
    Commands(main.get(), "main", 2);
    EXPECT_EQ(Texts.Latin() + HostLatin(), "");
}

}  // namespace

// The report centre as a query window's 打印 opens it: the list of layouts,
// the preview with its tool buttons, menus and dialogs, and the designer
// with its menus, tool windows and dialogs.
TEST_F(ShownLanguageTest, TheReportCentreItsPreviewAndItsDesigner)
{
    Facade::ShowReceiptQuery();
    GuiTest::ProcessEvents();
    auto* query = ShownForm<TQryWinFrm>();
    ASSERT_NE(query, nullptr);
    Handled.push_back(query);
    Explore("收费明细表 > 打印", [query] { query->ToolButton1->Click(); }, 2);
    EXPECT_EQ(Texts.Latin() + HostLatin(), "");
}
