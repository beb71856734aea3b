// The program's windows as the desktop's readers get them through the
// toolkit's accessibility interface: the tool bar buttons of the main
// window, a list window and a query window are push buttons named by their
// captions that the press action runs, and the query window's criteria are
// named by their labels.
#include "DBConfig.h"
#include "Facade.h"
#include "InfoList.h"
#include "Login.h"
#include "QryWin.h"
#include "RecQry.h"
#include "UiTestDb.h"
#include "main.h"

#include "ComCtrls.h"
#include "Objs.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

namespace {

// Each test starts with one employee row, the two global forms, and GOperator reloaded as "sa".
class AccessibilityTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        Exec("insert into employees(Id, Name, Duty) values (1, '钱业务', '业务员');");
        // The global forms are owned by Application and are created only when missing, so they are
        // reused across tests.
        if (!PubFrm) PubFrm = new TPubFrm(Application);
        if (!GMall) GMall = new Tmall(Application);
        // GOperator is first reset from a default TOperator so that nothing from an earlier test
        // carries into the load of "sa".
        Login::CopyOperator(TOperator(), *GOperator);
        GOperator->Load("sa");
    }
    void TearDown() override
    {
        // The loop runs backwards because deleting a form removes it from Screen's list and shifts
        // the later indexes.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (auto* f = dynamic_cast<TWinFrm*>(Screen->Forms(i))) delete f;
        GOperator->Reset();
        UiDbTest::TearDown();
    }
    // Asks Qt for the accessibility interface of the control's underlying widget, which is what a
    // screen reader queries.
    static QAccessibleInterface* Of(TWinControl* c) { return QAccessible::queryAccessibleInterface(c->Widget()); }
    // The bar's buttons as a reader lists them.
    static std::vector<std::string> Buttons(TToolBar* bar)
    {
        std::vector<std::string> out;
        QAccessibleInterface* i = Of(bar);
        EXPECT_EQ(i->role(), QAccessible::ToolBar);
        // Children with any other role are left out, so the list holds only the pressable buttons,
        // by their accessible names.
        for (int n = 0; n < i->childCount(); ++n)
            if (QAccessibleInterface* c = i->child(n); c->role() == QAccessible::PushButton)
                out.push_back(c->text(QAccessible::Name).toStdString());
        return out;
    }
    static void Press(TToolBar* bar, const std::string& name)
    {
        QAccessibleInterface* i = Of(bar);
        for (int n = 0; n < i->childCount(); ++n)
            if (QAccessibleInterface* c = i->child(n); c->text(QAccessible::Name).toStdString() == name) {
                ASSERT_NE(c->actionInterface(), nullptr) << name;
                ASSERT_TRUE(c->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
                    << name;
                c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                GuiTest::ProcessEvents();
                return;
            }
        // A name that matches no child fails the test instead of passing silently.
        ADD_FAILURE() << "no button " << name;
    }
    template <class F> static F* Shown(const std::string& caption)
    {
        // Returns only a visible form of type F with that exact caption; a closed or hidden window
        // gives null, which is how the tests detect closing.
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<F*>(Screen->Forms(i)); f && f->Visible() && f->Caption() == caption) return f;
        return nullptr;
    }
};

TEST_F(AccessibilityTest, TheMainWindowsAndAListWindowsToolBarButtonsArePressable)
{
    auto main = std::make_unique<TmainFrm>(nullptr);
    main->SetCommandLine({});
    main->Show();
    GuiTest::ProcessEvents();
    // The expected list is in tool bar order, so its order matters as much as its names.
    EXPECT_EQ(Buttons(main->ToolBar1),
              (std::vector<std::string>{"业务员", "教练员", "车辆资料", "添加", "修改", "查找", "高级", "退出"}));

    // 业务员 opens the salesmen's list, whose 退出 closes it again.
    Press(main->ToolBar1, "业务员");
    TInfoListFrm* list = Shown<TInfoListFrm>("业务员");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Buttons(list->ToolBar1), (std::vector<std::string>{"添加", "修改", "删除", "刷新", "导入", "导出", "打印",
                                                                 "排序", "设置", "退出"}));
    Press(list->ToolBar1, "退出");
    EXPECT_EQ(Shown<TInfoListFrm>("业务员"), nullptr);
}

TEST_F(AccessibilityTest, AQueryWindowsCriteriaAreNamedByTheirLabels)
{
    Facade::ShowReceiptQuery();
    GuiTest::ProcessEvents();
    auto* query = Shown<TRecQryFrm>("收费明细表");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(Buttons(query->ToolBar1), (std::vector<std::string>{"打印", "高级", "退出"}));
    // Two different amount fields share one label, so both are expected to have the same
    // accessible name.
    const std::pair<TWinControl*, const char*> named[] = {
        {query->edtFareItem1, "费用项目"}, {query->edtSign1, "方向"},         {query->edtFund1, "金额"},
        {query->edtFund2, "金额"},         {query->edtRecdate1, "收费日期"}, {query->edtRecdate2, "截止日期"},
        {query->edtTreasurer1, "收款人"},
    };
    for (const auto& [control, name] : named)
        EXPECT_EQ(Of(control)->text(QAccessible::Name).toStdString(), name) << control->Name();
    EXPECT_EQ(Of(query->edtFund1)->role(), QAccessible::EditableText);
    EXPECT_EQ(Of(query->edtSign1)->role(), QAccessible::ComboBox);

    Press(query->ToolBar1, "退出");
    EXPECT_EQ(Shown<TRecQryFrm>("收费明细表"), nullptr);
}

}  // namespace
