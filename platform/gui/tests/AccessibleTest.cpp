// What the desktop's readers get through the toolkit's accessibility
// interface: a tool bar's buttons as push buttons named by caption or hint
// that the press action clicks (later, and only when they may be clicked),
// and edits, combo boxes and date pickers named by their labels.
#include "ComCtrls.h"
#include "Exceptions.h"
#include "StdCtrls.h"
#include "StdFormFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

#include <stdexcept>

namespace {

class AccessibleTest : public StdFormTest {
protected:
    static QAccessibleInterface* Of(TWinControl* c) { return QAccessible::queryAccessibleInterface(c->Widget()); }
    static std::string Name(QAccessibleInterface* i) { return i->text(QAccessible::Name).toStdString(); }
    // The bar's buttons as a reader lists them: "name role".
    static std::vector<std::string> Children(QAccessibleInterface* bar)
    {
        std::vector<std::string> out;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* c = bar->child(i);
            out.push_back(Name(c) + (c->role() == QAccessible::PushButton ? " button" : " other"));
        }
        return out;
    }
    TToolBar* Bar()
    {
        auto* bar = Make<TToolBar>(0, 0, 400, 40);
        bar->SetShowCaptions(true);
        return bar;
    }
    TToolButton* Button(TToolBar* bar, const std::string& caption, TToolButtonStyle style = tbsButton)
    {
        auto* b = new TToolButton(Form);
        b->SetLeft(100000);
        b->SetParent(bar);
        b->SetStyle(style);
        b->SetCaption(caption);
        b->OnClick = Logger(caption);
        return b;
    }
};

TEST_F(AccessibleTest, ToolBarButtonsArePushButtonsNamedByCaptionOrHint)
{
    TToolBar* bar = Bar();
    Button(bar, "添加");
    Button(bar, "", tbsSeparator);
    Button(bar, "&Print");
    TToolButton* hinted = Button(bar, "");
    hinted->SetHint("放大|把页面放大一倍");
    Button(bar, "  退出  ");
    Button(bar, "隐藏")->SetVisible(false);
    TToolButton* check = Button(bar, "大纲", tbsCheck);
    check->SetDown(true);
    ShowForm();

    QAccessibleInterface* i = Of(bar);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::ToolBar);
    // Separators and hidden buttons are no buttons; blanks and the
    // accelerator mark are not read.
    EXPECT_EQ(Children(i),
              (std::vector<std::string>{"添加 button", "Print button", "放大 button", "退出 button", "大纲 button"}));
    QAccessibleInterface* zoom = i->child(2);
    EXPECT_EQ(zoom->text(QAccessible::Description).toStdString(), "把页面放大一倍");
    EXPECT_EQ(i->child(0)->text(QAccessible::Description).toStdString(), "");
    EXPECT_EQ(zoom->parent(), i);
    EXPECT_EQ(i->indexOfChild(zoom), 2);
    // The same button keeps its interface.
    EXPECT_EQ(i->child(2), zoom);
    QAccessibleInterface* outline = i->child(4);
    EXPECT_TRUE(outline->state().checkable);
    EXPECT_TRUE(outline->state().checked);
    // Where each button lies on the screen, and the hit test.
    const TPoint p = hinted->ClientToScreen(Point(0, 0));
    EXPECT_EQ(zoom->rect(), QRect(p.X, p.Y, hinted->Width(), hinted->Height()));
    EXPECT_EQ(i->childAt(p.X + 2, p.Y + 2), zoom);
}

TEST_F(AccessibleTest, PressClicksTheButtonOnceTheCallHasReturned)
{
    TToolBar* bar = Bar();
    Button(bar, "添加");
    TToolButton* off = Button(bar, "删除");
    off->SetEnabled(false);
    TToolButton* failing = Button(bar, "打印");
    failing->OnClick = [](TObject*) { throw Exception("打印机未就绪"); };
    ShowForm();
    QAccessibleInterface* i = Of(bar);
    QAccessibleActionInterface* add = i->child(0)->actionInterface();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    add->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Log.empty());   // a command may open a modal window: the reader is answered first
    GuiTest::ProcessEvents();
    EXPECT_EQ(Log, std::vector<std::string>{"添加"});

    // A disabled button offers nothing and does nothing.
    QAccessibleInterface* del = i->child(1);
    EXPECT_TRUE(del->state().disabled);
    EXPECT_TRUE(del->actionInterface()->actionNames().isEmpty());
    del->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    GuiTest::ProcessEvents();
    EXPECT_EQ(Log, std::vector<std::string>{"添加"});

    // A failing command is shown as a click's failure is, and the program goes on.
    std::string shown;
    Application->OnException = [&](TObject*, const std::exception& e) { shown = e.what(); };
    i->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    GuiTest::ProcessEvents();
    Application->OnException = nullptr;
    EXPECT_EQ(shown, "打印机未就绪");

    // A button freed before the press runs is left alone.
    QAccessibleInterface* first = i->child(0);
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    delete bar->Buttons(0);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Log, std::vector<std::string>{"添加"});
    EXPECT_EQ(Children(i), (std::vector<std::string>{"删除 button", "打印 button"}));
}

TEST_F(AccessibleTest, InputsAreNamedByTheirLabels)
{
    // A label that names its control, a row of label and control, a control
    // beside another on its row, and one without a label.
    // (The label naming its control stands on the row of another.)
    auto* named = Make<TLabel>(10, 203, 60, 16);
    named->SetCaption("学员姓名(&N):");
    auto* name = Make<TEdit>(200, 100, 120, 22);
    named->SetFocusControl(name);
    auto* rowLabel = Make<TLabel>(10, 43, 50, 16);
    rowLabel->SetCaption("科目");
    auto* item = Make<TComboBox>(70, 40, 120, 22);
    item->Items()->Add("科目一");
    item->SetItemIndex(0);
    auto* dateLabel = Make<TLabel>(200, 43, 60, 16);
    dateLabel->SetCaption("考试日期");
    auto* date = Make<TDateTimePicker>(270, 40, 110, 22);
    auto* pointLabel = Make<TLabel>(10, 73, 50, 16);
    pointLabel->SetCaption("分数");
    auto* point1 = Make<TEdit>(70, 70, 50, 22);
    auto* point2 = Make<TEdit>(130, 70, 50, 22);
    point2->SetText("90");
    auto* alone = Make<TEdit>(140, 200, 50, 22);
    auto* secret = Make<TEdit>(200, 70, 80, 22);
    secret->SetPasswordChar('*');
    secret->SetText("pw");
    ShowForm();

    struct Case {
        TWinControl* Control;
        QAccessible::Role Role;
        std::string Name, Value;
    };
    const Case cases[] = {
        {name, QAccessible::EditableText, "学员姓名(N):", ""},
        {item, QAccessible::ComboBox, "科目", "科目一"},
        {date, QAccessible::SpinBox, "考试日期", "<shown>"},
        {point1, QAccessible::EditableText, "分数", ""},
        {point2, QAccessible::EditableText, "分数", "90"},
        {alone, QAccessible::EditableText, "", ""},
        {secret, QAccessible::EditableText, "分数", ""},   // a password is not read out
    };
    for (const Case& c : cases) {
        QAccessibleInterface* i = Of(c.Control);
        ASSERT_NE(i, nullptr) << c.Name;
        EXPECT_EQ(i->role(), c.Role) << c.Name;
        EXPECT_EQ(Name(i), c.Name) << c.Name;
        const std::string value = i->text(QAccessible::Value).toStdString();
        if (c.Value == "<shown>")
            EXPECT_NE(value, "") << c.Name;
        else
            EXPECT_EQ(value, c.Value) << c.Name;
    }
    // An unticked date says nothing.
    date->SetShowCheckbox(true);
    date->SetChecked(false);
    EXPECT_EQ(Of(date)->text(QAccessible::Value).toStdString(), "");
    EXPECT_TRUE(Of(secret)->state().passwordEdit);
    EXPECT_TRUE(Of(name)->state().editable);

    // A label's caption changed later is what the reader gets.
    rowLabel->SetCaption("考试科目");
    EXPECT_EQ(Name(Of(item)), "考试科目");
}

}  // namespace
