// What the desktop's readers get through the toolkit's accessibility
// interface: a tool bar's buttons as push buttons named by caption or hint
// that the press action clicks (later, and only when they may be clicked),
// and edits, combo boxes and date pickers named by their labels that still
// give their text: an edit's (changed by a reader as typing would), a combo
// box's chosen item, with its list as its child, a date picker's date.
#include "ComCtrls.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "StdCtrls.h"
#include "StdFormFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>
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


// The text a reader gets through the text interface, and whether it may change it.
struct TextOf {
    bool Has = false, Editable = false;
    std::string Text;
};
TextOf ReadText(QAccessibleInterface* i)
{
    TextOf t;
    QAccessibleTextInterface* text = i->textInterface();
    t.Has = text != nullptr;
    t.Editable = i->editableTextInterface() != nullptr;
    if (text) t.Text = text->text(0, text->characterCount()).toStdString();
    return t;
}

TEST_F(AccessibleTest, InputsGiveTheirTextThroughTheTextInterface)
{
    auto* label = Make<TLabel>(10, 13, 50, 16);
    label->SetCaption("姓名");
    auto* name = Make<TEdit>(70, 10, 120, 22);
    name->SetText("张三丰");
    auto* fixed = Make<TEdit>(70, 40, 120, 22);
    fixed->SetText("王教练");
    fixed->SetReadOnly(true);
    auto* secret = Make<TEdit>(70, 70, 120, 22);
    secret->SetPasswordChar('*');
    secret->SetText("pw");
    auto* off = Make<TEdit>(70, 100, 120, 22);
    off->SetText("停用");
    off->SetEnabled(false);
    auto* sex = Make<TComboBox>(200, 10, 80, 22);
    sex->Items()->Add("男");
    sex->Items()->Add("女");
    sex->SetItemIndex(1);
    auto* kind = Make<TComboBox>(200, 40, 80, 22);
    kind->SetStyle(csDropDownList);
    kind->Items()->Add("C1");
    kind->Items()->Add("B2");
    kind->SetItemIndex(0);
    auto* date = Make<TDateTimePicker>(200, 70, 120, 22);
    date->SetDateTime(EncodeDate(2026, 3, 9));
    auto* unset = Make<TDateTimePicker>(200, 100, 120, 22);
    unset->SetShowCheckbox(true);
    unset->SetChecked(false);
    ShowForm();

    struct Case {
        const char* What;
        TWinControl* Control;
        TextOf Want;
    };
    const Case cases[] = {
        {"edit", name, {true, true, "张三丰"}},
        {"read-only edit", fixed, {true, false, "王教练"}},
        {"password", secret, {false, false, ""}},
        {"disabled edit", off, {true, false, "停用"}},
        {"editable combo", sex, {true, false, "女"}},
        {"list-only combo", kind, {true, false, "C1"}},
        {"unticked date", unset, {true, false, ""}},
    };
    for (const Case& c : cases) {
        const TextOf got = ReadText(Of(c.Control));
        EXPECT_EQ(got.Has, c.Want.Has) << c.What;
        EXPECT_EQ(got.Editable, c.Want.Editable) << c.What;
        EXPECT_EQ(got.Text, c.Want.Text) << c.What;
        EXPECT_EQ(Of(c.Control)->text(QAccessible::Value).toStdString(), c.Want.Text) << c.What;
    }
    // The date as the picker shows it.
    const TextOf shown = ReadText(Of(date));
    EXPECT_TRUE(shown.Has);
    EXPECT_NE(shown.Text.find("2026"), std::string::npos) << shown.Text;
    EXPECT_NE(shown.Text.find("3"), std::string::npos) << shown.Text;
    EXPECT_NE(shown.Text.find("9"), std::string::npos) << shown.Text;
    EXPECT_EQ(ReadText(Of(date)).Text, Of(date)->text(QAccessible::Value).toStdString());
    // What the controls hold now is what is read, not what they held.
    name->SetText("李四");
    sex->SetItemIndex(0);
    unset->SetChecked(true);
    EXPECT_EQ(ReadText(Of(name)).Text, "李四");
    EXPECT_EQ(ReadText(Of(sex)).Text, "男");
    EXPECT_NE(ReadText(Of(unset)).Text, "");
    // The names stay the labels'.
    EXPECT_EQ(Name(Of(name)), "姓名");
}

TEST_F(AccessibleTest, AReaderMovesTheCaretAndSelectsInAnEdit)
{
    auto* e = Make<TEdit>(10, 10, 200, 22);
    e->SetText("学员A12");
    ShowForm();
    QAccessibleTextInterface* t = Of(e)->textInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->characterCount(), 5);
    EXPECT_EQ(t->text(1, 3).toStdString(), "员A");

    t->setSelection(0, 1, 4);
    EXPECT_EQ(e->SelStart(), 1);
    EXPECT_EQ(e->SelLength(), 3);
    EXPECT_EQ(t->selectionCount(), 1);
    int start = -1, end = -1;
    t->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 4));
    EXPECT_EQ(t->cursorPosition(), 4);
    t->setCursorPosition(2);
    EXPECT_EQ(t->selectionCount(), 0);
    EXPECT_EQ(e->CaretIndex(), 2);
    EXPECT_EQ(t->cursorPosition(), 2);

    // Each character where it is drawn: its box on the screen leads back to it.
    for (int i = 0; i < 5; ++i) {
        const QRect r = t->characterRect(i);
        ASSERT_FALSE(r.isEmpty()) << i;
        EXPECT_EQ(t->offsetAtPoint(r.center()), i) << i;
        if (i > 0) EXPECT_GE(r.left(), t->characterRect(i - 1).right()) << i;
    }
    EXPECT_GT(t->characterRect(0).width(), t->characterRect(2).width());   // 学 is wider than A
    EXPECT_TRUE(t->characterRect(5).isNull());
    EXPECT_EQ(t->offsetAtPoint(QPoint(-1000, -1000)), -1);
    // Words as the toolkit finds them.
    EXPECT_EQ(t->textAtOffset(3, QAccessible::CharBoundary, &start, &end).toStdString(), "1");
}

TEST_F(AccessibleTest, AReaderChangesAnEditAsTheOperatorTypes)
{
    auto* e = Make<TEdit>(10, 10, 200, 22);
    e->SetText("张三");
    e->OnChange = Logger("change");
    std::string typed;
    e->OnKeyPress = [&](TObject*, char& key) {
        typed += key;
        if (key == '#') key = 0;   // the control's own filter refuses it
    };
    ShowForm();
    QAccessibleEditableTextInterface* edit = Of(e)->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    edit->insertText(2, QString::fromUtf8("丰#1"));
    EXPECT_EQ(e->GetText(), "张三丰1");
    EXPECT_FALSE(typed.empty());   // through the key handling
    EXPECT_FALSE(Log.empty());
    EXPECT_TRUE(e->Modified());
    edit->replaceText(0, 1, QString::fromUtf8("李"));
    EXPECT_EQ(e->GetText(), "李三丰1");
    edit->deleteText(3, 4);
    EXPECT_EQ(e->GetText(), "李三丰");

    // Read-only: a reader may read, not change.
    e->SetReadOnly(true);
    EXPECT_EQ(Of(e)->editableTextInterface(), nullptr);
    edit->insertText(0, QString::fromUtf8("王"));
    EXPECT_EQ(e->GetText(), "李三丰");
}

TEST_F(AccessibleTest, AComboBoxListIsItsChildAndAnItemPressedIsChosen)
{
    for (TComboBoxStyle style : {csDropDown, csDropDownList, csSimple}) {
        SCOPED_TRACE(int(style));
        auto* label = Make<TLabel>(10, 13, 50, 16);
        label->SetCaption("性别");
        auto* sex = Make<TComboBox>(70, 10, 100, style == csSimple ? 90 : 22);
        sex->SetStyle(style);
        sex->Items()->Add("男");
        sex->Items()->Add("女");
        sex->SetItemIndex(0);
        Log.clear();
        sex->OnChange = Logger("change");
        sex->OnCloseUp = Logger("closeup");
        ShowForm();

        QAccessibleInterface* combo = Of(sex);
        ASSERT_GE(combo->childCount(), 1);
        QAccessibleInterface* list = combo->child(0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List);
        EXPECT_EQ(list->parent(), combo);
        EXPECT_EQ(combo->indexOfChild(list), 0);
        EXPECT_EQ(Name(list), "性别");
        // An editable combo's edit follows its list.
        EXPECT_EQ(combo->childCount(), style == csDropDownList ? 1 : 2);
        if (style != csDropDownList) EXPECT_EQ(combo->child(1)->role(), QAccessible::EditableText);

        ASSERT_EQ(list->childCount(), 2);
        QAccessibleInterface* woman = list->child(1);
        EXPECT_EQ(woman->role(), QAccessible::ListItem);
        EXPECT_EQ(Name(woman), "女");
        EXPECT_EQ(woman->parent(), list);
        EXPECT_EQ(list->indexOfChild(woman), 1);
        EXPECT_EQ(list->child(1), woman);   // the same item keeps its interface
        EXPECT_TRUE(list->child(0)->state().selected);
        EXPECT_FALSE(woman->state().selected);

        // Pressed, the item is chosen once the reader has its answer, as
        // a click on it would choose it.
        if (style != csSimple) {
            sex->SetDroppedDown(true);
            GuiTest::ProcessEvents();
            EXPECT_TRUE(sex->DroppedDown());
            EXPECT_FALSE(woman->rect().isEmpty());
        }
        ASSERT_NE(woman->actionInterface(), nullptr);
        woman->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(sex->ItemIndex(), 0);
        GuiTest::ProcessEvents();
        EXPECT_EQ(sex->ItemIndex(), 1);
        EXPECT_EQ(sex->GetText(), "女");
        EXPECT_FALSE(sex->DroppedDown());
        EXPECT_NE(std::find(Log.begin(), Log.end(), "change"), Log.end());
        EXPECT_TRUE(woman->state().selected);
        EXPECT_EQ(ReadText(combo).Text, "女");

        // A disabled combo box takes no choice.
        sex->SetEnabled(false);
        EXPECT_TRUE(list->child(0)->actionInterface()->actionNames().isEmpty());
        list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        GuiTest::ProcessEvents();
        EXPECT_EQ(sex->ItemIndex(), 1);
        delete sex;
        delete label;
    }
}

}  // namespace
