// The mouse wheel as the desktop sends it: it scrolls the control under the
// pointer, whether the focus is there or in another control, and what that
// control does not take goes up to the window holding it.
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ScrollBox.h"
#include "StdCtrls.h"
#include "StdFormFixture.h"

#include <functional>

namespace {

class WheelTest : public StdFormTest {
public:
    template <class C> C* Place(int left, int top, int width, int height, TWinControl* parent = nullptr)
    {
        return Make<C>(left, top, width, height, parent);
    }

protected:
    TPoint Middle(TControl* c) const { return Point(c->Width() / 2, c->Height() / 2); }
};

// Each kind of scrolled control of the layer, a place it scrolls from, and
// how far it is scrolled (grows as the wheel turns down).
struct TWheelScrolled {
    const char* Kind;
    std::function<TWinControl*(WheelTest&)> Make;
    std::function<int(TWinControl*)> Position;
};

const std::vector<TWheelScrolled>& WheelScrolled()
{
    static const std::vector<TWheelScrolled> all{
        {"tree",
         [](WheelTest& t) {
             auto* tv = t.Place<TTreeView>(10, 10, 180, 120);
             TTreeNode* root = tv->Items()->Add(nullptr, "业务员");
             for (int i = 0; i < 40; ++i) tv->Items()->AddChild(root, "业务员" + std::to_string(i));
             tv->Items()->Add(nullptr, "已毕业");
             root->Expand(false);
             return tv;
         },
         [](TWinControl* c) {
             auto* tv = static_cast<TTreeView*>(c);
             TTreeNode* top = tv->TopItem();
             return top ? top->AbsoluteIndex() : -1;
         }},
        {"list box",
         [](WheelTest& t) {
             auto* lb = t.Place<TListBox>(10, 10, 180, 120);
             for (int i = 0; i < 60; ++i) lb->Items()->Add("学员" + std::to_string(i));
             return lb;
         },
         [](TWinControl* c) { return static_cast<TListBox*>(c)->TopIndex(); }},
        {"list view",
         [](WheelTest& t) {
             auto* lv = t.Place<TListView>(10, 10, 180, 120);
             lv->SetViewStyle(vsReport);
             lv->Columns()->Add()->SetCaption("姓名");
             lv->Columns()->Items(0)->SetWidth(120);
             for (int i = 0; i < 60; ++i) lv->Items()->Add()->SetCaption("学员" + std::to_string(i));
             return lv;
         },
         [](TWinControl* c) { return -static_cast<TListView*>(c)->Items()->Item(0)->DisplayRect().Top; }},
        {"memo",
         [](WheelTest& t) {
             auto* m = t.Place<TMemo>(10, 10, 180, 120);
             m->SetScrollBars(ssVertical);
             std::string text;
             for (int i = 0; i < 60; ++i) text += "第" + std::to_string(i) + "行\r\n";
             m->SetText(text);
             return m;
         },
         [](TWinControl* c) { return int(c->Perform(EM_GETFIRSTVISIBLELINE)); }},
        {"string grid",
         [](WheelTest& t) {
             auto* g = t.Place<TStringGrid>(10, 10, 180, 120);
             g->SetRowCount(60);
             g->SetColCount(2);
             g->SetDefaultRowHeight(18);
             return g;
         },
         [](TWinControl* c) { return static_cast<TStringGrid*>(c)->Row(); }},
        {"scroll box",
         [](WheelTest& t) {
             auto* box = t.Place<TScrollBox>(10, 10, 180, 120);
             t.Place<TPanel>(10, 600, 50, 40, box);
             return box;
         },
         [](TWinControl* c) { return static_cast<TScrollBox*>(c)->VertScrollBar()->Position(); }},
    };
    return all;
}

// The wheel over a control scrolls it with the focus in another control (a
// school's long list of salesmen wheeled through while a field holds the
// focus) and with the focus in it; turned back it scrolls back.
TEST_F(WheelTest, TheControlUnderThePointerScrollsWhereverTheFocusIs)
{
    for (const TWheelScrolled& kind : WheelScrolled()) {
        SCOPED_TRACE(kind.Kind);
        TearDown();
        SetUp();
        TWinControl* c = kind.Make(*this);
        auto* edit = Make<TEdit>(220, 10, 100, 21);
        ShowForm();
        edit->SetFocus();
        GuiTest::ProcessEvents();
        ASSERT_EQ(Form->ActiveControl(), edit);
        const int start = kind.Position(c);
        GuiTest::Wheel(c, Middle(c), -WHEEL_DELTA);
        const int once = kind.Position(c);
        EXPECT_GT(once, start) << "focus elsewhere";
        EXPECT_EQ(Form->ActiveControl(), edit);
        c->SetFocus();
        GuiTest::ProcessEvents();
        GuiTest::Wheel(c, Middle(c), -WHEEL_DELTA);
        EXPECT_GT(kind.Position(c), once) << "focus in it";
        GuiTest::Wheel(c, Middle(c), WHEEL_DELTA);
        GuiTest::Wheel(c, Middle(c), WHEEL_DELTA);
        EXPECT_LT(kind.Position(c), once) << "turned back";
    }
}

// A tree with nothing to scroll leaves the wheel to the scroll box holding
// it; a disabled control leaves it to its parent.
TEST_F(WheelTest, WhatTheControlDoesNotScrollGoesToItsParent)
{
    auto* box = Make<TScrollBox>(10, 10, 200, 150);
    Make<TPanel>(10, 600, 50, 40, box);
    auto* tv = Make<TTreeView>(10, 10, 150, 100, box);
    tv->Items()->Add(nullptr, "培训中");
    auto* lb = Make<TListBox>(10, 120, 150, 60, box);
    for (int i = 0; i < 30; ++i) lb->Items()->Add("学员" + std::to_string(i));
    lb->SetEnabled(false);
    ShowForm();
    tv->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::Wheel(tv, Middle(tv), -WHEEL_DELTA);
    const int afterTree = box->VertScrollBar()->Position();
    EXPECT_GT(afterTree, 0);
    box->VertScrollBar()->SetPosition(0);
    GuiTest::ProcessEvents();
    GuiTest::Wheel(lb, Point(5, 5), -WHEEL_DELTA);
    EXPECT_EQ(lb->TopIndex(), 0);
    EXPECT_GT(box->VertScrollBar()->Position(), 0);
}

} // namespace
