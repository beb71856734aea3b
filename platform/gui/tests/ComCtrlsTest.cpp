// The common controls driven through the input path and the calls the
// forms make: progress, up-down, status bar, tabs and pages, tree view,
// list view, date-time picker, month calendar and tool bar.
#include "ComCtrls.h"
#include "StdCtrls.h"
#include "DateUtils.h"
#include "StdFormFixture.h"

namespace {

using ComCtrlsTest = StdFormTest;

// An image list of solid squares, one per colour.
std::unique_ptr<TImageList> Squares(int size, std::initializer_list<TColor> colours)
{
    auto list = std::make_unique<TImageList>(size, size);
    for (TColor c : colours) {
        TBitmap b(size, size);
        b.Canvas()->Brush()->SetColor(clFuchsia);
        b.Canvas()->FillRect(Rect(0, 0, size, size));
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Rect(2, 2, size - 2, size - 2));
        list->AddMasked(&b, clFuchsia);
    }
    return list;
}

TEST_F(ComCtrlsTest, ProgressBarKeepsItsPositionInRange)
{
    auto* p = Make<TProgressBar>(10, 10, 200, 17);
    p->SetMax(50);
    p->SetPosition(70);
    EXPECT_EQ(p->Position(), 50);
    p->SetPosition(-3);
    EXPECT_EQ(p->Position(), 0);
    p->SetStep(20);
    p->StepIt();
    p->StepIt();
    p->StepIt();
    EXPECT_EQ(p->Position(), 50);
    p->SetMin(60);
    EXPECT_EQ(p->Max(), 60);
    EXPECT_EQ(p->Position(), 60);
    ShowForm();
}

TEST_F(ComCtrlsTest, UpDownStepsItsAssociateAndReadsWhatWasTypedThere)
{
    auto* shown = Make<TPanel>(10, 10, 60, 22);
    auto* ud = Make<TUpDown>(0, 0, 17, 10);
    ud->SetMin(1);
    ud->SetMax(3);
    std::vector<TUDBtnType> clicks;
    ud->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
    ud->SetAssociate(shown);
    EXPECT_EQ(ud->Left(), 70);           // at the associate's right
    EXPECT_EQ(ud->Height(), 22);
    EXPECT_EQ(shown->Caption(), "1");     // the position, clamped to Min
    ShowForm();
    GuiTest::Click(ud, Point(8, 3));      // the upper arrow
    GuiTest::Click(ud, Point(8, 3));
    GuiTest::Click(ud, Point(8, 3));
    EXPECT_EQ(ud->Position(), 3);
    EXPECT_EQ(shown->Caption(), "3");
    GuiTest::Click(ud, Point(8, 18));     // the lower arrow
    EXPECT_EQ(ud->Position(), 2);
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btNext, btNext, btPrev}));
    // Typed into the associate: read back (and clamped).
    shown->SetCaption("9");
    EXPECT_EQ(ud->Position(), 3);
    ud->SetWrap(true);
    ud->Press(btNext);
    EXPECT_EQ(ud->Position(), 1);
    ud->SetMax(5000);
    ud->SetPosition(1234);
    EXPECT_EQ(shown->Caption(), "1,234");
    EXPECT_EQ(ud->Position(), 1234);
    // A held button repeats: after 400 ms, then every 100 ms.
    GuiTest::TManualTime clock;
    GuiTest::MouseDown(ud, mbLeft, Point(8, 3));
    clock.Advance(400);
    clock.Advance(100);
    clock.Advance(100);
    GuiTest::MouseUp(ud, mbLeft, Point(8, 3));
    clock.Advance(500);
    EXPECT_EQ(ud->Position(), 1238);
}

TEST_F(ComCtrlsTest, StatusBarPanelsTextOwnerDrawAndSimpleText)
{
    auto* sb = Make<TStatusBar>(0, 0, 400, 20);
    sb->Panels()->Add()->SetWidth(150);
    sb->Panels()->Add()->SetWidth(50);
    sb->Panels()->Add();
    sb->Panels()->Items(0)->SetText("操作员：管理员");
    sb->Panels()->Items(1)->SetStyle(psOwnerDraw);
    std::vector<TRect> drawn;
    sb->OnDrawPanel = [&](TStatusBar* bar, TStatusPanel* p, const TRect& r) {
        EXPECT_EQ(p, bar->Panels()->Items(1));
        drawn.push_back(r);
        bar->Canvas()->Brush()->SetColor(clRed);
        bar->Canvas()->FillRect(r);
    };
    int dbl = 0;
    sb->OnDblClick = [&](TObject*) { ++dbl; };
    ShowForm();
    EXPECT_EQ(sb->Align(), alBottom);
    EXPECT_EQ(sb->Top(), Form->ClientHeight() - sb->Height());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().Left, 151);
    EXPECT_EQ(GuiTest::PixelAt(sb, Point(170, 10)), clRed);
    EXPECT_EQ(sb->PanelAt(Point(10, 5)), 0);
    EXPECT_EQ(sb->PanelAt(Point(160, 5)), 1);
    EXPECT_EQ(sb->PanelAt(Point(300, 5)), 2);
    EXPECT_EQ(sb->PanelRect(2).Right, sb->Width() - 2);   // the last panel takes the rest
    GuiTest::DoubleClick(sb, Point(160, 5));
    EXPECT_EQ(dbl, 1);
    // The size grip at the right: light and shadow ridges.
    EXPECT_EQ(GuiTest::PixelAt(sb, Point(sb->Width() - 1, sb->Height() - 7)), ColorToRGB(clBtnShadow));
    sb->SetSimplePanel(true);
    sb->SetSimpleText("正在导入...");
    size_t before = drawn.size();
    GuiTest::ProcessEvents();
    EXPECT_EQ(drawn.size(), before);   // simple text hides the panels
    EXPECT_EQ(sb->PanelAt(Point(10, 5)), -1);
}

TEST_F(ComCtrlsTest, TabControlChangesTabOnClickUnlessRefused)
{
    auto* tc = Make<TTabControl>(10, 10, 300, 150);
    tc->Tabs()->AddObject("学员", Form);
    tc->Tabs()->Add("员工");
    tc->Tabs()->Add("车辆");
    tc->SetTabHeight(23);
    EXPECT_EQ(tc->TabIndex(), 0);
    EXPECT_EQ(tc->Tabs()->Objects(0), Form);
    EXPECT_EQ(tc->TabRect(0).Height(), 23);
    bool allow = true;
    tc->OnChanging = [&](TObject*, bool& a) { Log.push_back("changing"); a = allow; };
    tc->OnChange = Logger("change");
    ShowForm();
    TRect second = tc->TabRect(1);
    GuiTest::Click(tc, Point(second.Left + 5, second.Top + 5));
    EXPECT_EQ(tc->TabIndex(), 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"changing", "change"}));
    allow = false;
    TRect third = tc->TabRect(2);
    GuiTest::Click(tc, Point(third.Left + 5, third.Top + 5));
    EXPECT_EQ(tc->TabIndex(), 1);
    EXPECT_EQ(tc->IndexOfTabAt(third.Left + 5, third.Top + 5), 2);
    EXPECT_EQ(tc->IndexOfTabAt(150, 100), -1);
    // The display area lies below the tabs; children align inside it.
    EXPECT_GE(tc->DisplayRect().Top, 23);
    auto* inside = Make<TPanel>(0, 0, 10, 10, tc);
    inside->SetAlign(alClient);
    EXPECT_EQ(inside->BoundsRect(), tc->DisplayRect());
    // Many tabs on a narrow control wrap into rows when MultiLine.
    for (int i = 0; i < 8; ++i) tc->Tabs()->Add("标签页" + std::to_string(i));
    tc->SetMultiLine(true);
    EXPECT_GT(tc->RowCount(), 1);
    tc->SetMultiLine(false);
    EXPECT_EQ(tc->RowCount(), 1);
}

TEST_F(ComCtrlsTest, PageControlShowsTheActiveSheetAndHidesTabsOnRequest)
{
    auto* pc = Make<TPageControl>(10, 10, 300, 200);
    auto sheet = [&](const char* caption) {
        auto* s = new TTabSheet(Form);
        s->SetPageControl(pc);
        s->SetCaption(caption);
        return s;
    };
    TTabSheet* a = sheet("文件");
    TTabSheet* b = sheet("表");
    TTabSheet* c = sheet("完成");
    auto* onB = Make<TButton>(5, 5, 60, 24, b);
    pc->OnChange = Logger("change");
    ShowForm();
    EXPECT_EQ(pc->ActivePage(), a);
    EXPECT_EQ(pc->PageCount(), 3);
    EXPECT_FALSE(onB->Showing());
    TRect tab = pc->TabRect(1);
    GuiTest::Click(pc, Point(tab.Left + 5, tab.Top + 5));
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_TRUE(onB->Showing());
    EXPECT_EQ(b->BoundsRect(), pc->DisplayRect());
    EXPECT_EQ(Log, (std::vector<std::string>{"change"}));
    // A sheet without a tab: fewer tabs, and it can still be shown by the program (wizard pages).
    b->SetTabVisible(false);
    EXPECT_EQ(b->TabIndex(), -1);
    EXPECT_EQ(c->TabIndex(), 1);
    EXPECT_TRUE(pc->ActivePage() == b);
    pc->SetActivePage(c);
    pc->SelectNextPage(true);
    EXPECT_EQ(pc->ActivePage(), a);   // b has no tab, wraps round to a
    pc->SelectNextPage(false);
    EXPECT_EQ(pc->ActivePage(), c);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    // Freeing the active sheet shows another one.
    delete c;
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_NE(pc->ActivePage(), nullptr);
}

// The keys of a focused tab row, on a tab control and on a page control
// (whose page in front follows): the arrows step, Home and End go to the
// first and the last tab, each telling OnChange once.
TEST_F(ComCtrlsTest, TabKeysStepAndHomeAndEndGoToTheEnds)
{
    auto* tc = Make<TTabControl>(10, 10, 300, 100);
    for (const char* t : {"考试情况", "收费记录", "分班信息", "毕业情况"}) tc->Tabs()->Add(t);
    auto* pc = Make<TPageControl>(10, 120, 300, 150);
    std::vector<TTabSheet*> sheets;
    for (const char* t : {"文件", "表", "完成"}) {
        auto* s = new TTabSheet(Form);
        s->SetPageControl(pc);
        s->SetCaption(t);
        sheets.push_back(s);
    }
    int changes = 0;
    tc->OnChange = [&](TObject*) { ++changes; };
    pc->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    struct TStep {
        WORD Key;
        int Tab, Page, Changes;
    };
    const TStep steps[] = {
        {VK_RIGHT, 1, 1, 1}, {VK_HOME, 0, 0, 1}, {VK_HOME, 0, 0, 0}, {VK_END, 3, 2, 1},
        {VK_END, 3, 2, 0},   {VK_LEFT, 2, 1, 1}, {VK_HOME, 0, 0, 1},
    };
    for (bool page : {false, true}) {
        TCustomTabControl* c = page ? static_cast<TCustomTabControl*>(pc) : tc;
        c->SetFocus();
        GuiTest::ProcessEvents();
        for (const TStep& s : steps) {
            SCOPED_TRACE(std::string(page ? "page control, key " : "tab control, key ") + std::to_string(s.Key));
            changes = 0;
            GuiTest::KeyPress(s.Key);
            if (page) {
                EXPECT_EQ(pc->ActivePage(), sheets[size_t(s.Page)]);
                EXPECT_TRUE(sheets[size_t(s.Page)]->Showing());
            } else {
                EXPECT_EQ(tc->TabIndex(), s.Tab);
            }
            EXPECT_EQ(changes, s.Changes);
            EXPECT_EQ(Form->ActiveControl(), c);
        }
    }
}

TEST_F(ComCtrlsTest, TreeViewNodesSelectionExpandingAndDeletion)
{
    auto* tv = Make<TTreeView>(10, 10, 200, 200);
    tv->SetReadOnly(true);
    tv->SetShowRoot(false);
    tv->SetIndent(19);
    int freed = 0;
    tv->OnDeletion = [&](TObject*, TTreeNode* n) {
        if (n->Data()) ++freed;
    };
    std::vector<std::string> changes;
    tv->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : "(none)"); };
    int tag1 = 1, tag2 = 2;
    TTreeNode* root = tv->Items()->Add(nullptr, "报表");
    TTreeNode* a = tv->Items()->AddChildObject(root, "学员名册", &tag1);
    TTreeNode* b = tv->Items()->AddChildObject(root, "收费明细", &tag2);
    TTreeNode* other = tv->Items()->Add(root, "统计");
    EXPECT_EQ(tv->Items()->Count(), 4);
    EXPECT_EQ(tv->Items()->Item(2), b);
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(b->Level(), 1);
    EXPECT_EQ(b->AbsoluteIndex(), 2);
    EXPECT_EQ(root->GetNext(), a);
    EXPECT_EQ(b->GetNext(), other);
    EXPECT_EQ(other->GetPrev(), b);
    ShowForm();
    root->Expand(false);
    EXPECT_TRUE(root->Expanded());
    GuiTest::ProcessEvents();
    TRect r = a->DisplayRect(true);
    ASSERT_FALSE(IsRectEmpty(r));
    EXPECT_EQ(tv->GetNodeAt(r.Left + 3, r.Top + 3), a);
    GuiTest::Click(tv, Point(r.Left + 3, r.Top + 3));
    EXPECT_EQ(tv->Selected(), a);
    EXPECT_TRUE(a->Selected());
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(tv->Selected(), b);
    EXPECT_EQ(changes, (std::vector<std::string>{"学员名册", "收费明细"}));
    // OnChanging may keep the selection where it is.
    tv->OnChanging = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    GuiTest::KeyPress(VK_DOWN);
    EXPECT_EQ(tv->Selected(), b);
    tv->OnChanging = nullptr;
    // Collapsing can be refused too.
    tv->OnCollapsing = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    root->Collapse(false);
    EXPECT_TRUE(root->Expanded());
    tv->OnCollapsing = nullptr;
    int dbl = 0;
    tv->OnDblClick = [&](TObject*) { ++dbl; };
    GuiTest::DoubleClick(tv, Point(r.Left + 3, r.Top + 3));
    EXPECT_EQ(dbl, 1);
    // Deleting the selected node clears or moves the selection; OnDeletion sees each node with its data.
    b->Delete();
    EXPECT_NE(tv->Selected(), b);
    EXPECT_EQ(freed, 1);
    tv->Items()->Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(tv->Items()->Count(), 0);
    EXPECT_EQ(tv->Selected(), nullptr);
    delete tv;   // its handlers refer to this test's locals
}

TEST_F(ComCtrlsTest, TreeViewKeepsNodesAcrossANewWindowAndEditsInPlace)
{
    auto* tv = Make<TTreeView>(10, 10, 200, 200);
    TTreeNode* vars = tv->Items()->Add(nullptr, "变量");
    TTreeNode* v1 = tv->Items()->AddChild(vars, "学员数");
    vars->Expand(true);
    tv->SetSelected(v1);
    tv->RecreateWnd();
    ShowForm();
    EXPECT_EQ(tv->Selected(), v1);
    EXPECT_TRUE(vars->Expanded());
    std::string seen;
    tv->OnEdited = [&](TObject*, TTreeNode* n, std::string& s) {
        seen = s;
        s = s + "!";
    };
    tv->SetFocus();
    ASSERT_TRUE(v1->EditText());
    GuiTest::TypeText("人数");
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(seen, "人数");
    EXPECT_EQ(v1->Text(), "人数!");
    tv->SetReadOnly(true);
    EXPECT_FALSE(v1->EditText());
}

TEST_F(ComCtrlsTest, TreeViewCustomDrawMakesNodesBold)
{
    auto* tv = Make<TTreeView>(10, 10, 200, 100);
    tv->Items()->Add(nullptr, "普通");
    TTreeNode* bold = tv->Items()->Add(nullptr, "粗体");
    std::vector<TTreeNode*> asked;
    tv->OnCustomDrawItem = [&](TCustomTreeView* sender, TTreeNode* n, TCustomDrawState, bool& def) {
        asked.push_back(n);
        if (n == bold) {
            TFontStyles st;
            st.Include(fsBold);
            sender->Canvas()->Font()->SetStyle(st);
            sender->Canvas()->Font()->SetColor(clRed);
        }
        def = true;
    };
    ShowForm();
    EXPECT_NE(std::find(asked.begin(), asked.end(), bold), asked.end());
    // The bold node's text shows red.
    TRect r = bold->DisplayRect(true);
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(tv));
    bool red = false;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            TColor c = ColorToRGB(shot->Canvas()->Pixels(x, y));
            red |= GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90;
        }
    EXPECT_TRUE(red);
}

TEST_F(ComCtrlsTest, TreeViewShowsStateImagesBeforeTheNodesPictures)
{
    auto images = Squares(16, {clRed, clBlue});
    auto states = Squares(16, {clYellow, clLime});
    auto* tv = Make<TTreeView>(10, 10, 200, 100);
    tv->SetImages(images.get());
    tv->SetStateImages(states.get());
    TTreeNode* a = tv->Items()->Add(nullptr, "甲");
    a->SetImageIndex(1);
    a->SetStateIndex(1);
    TTreeNode* b = tv->Items()->Add(nullptr, "乙");
    b->SetImageIndex(0);
    ShowForm();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(tv));
    auto rowHas = [&](TTreeNode* n, TColor c) {
        TRect r = n->DisplayRect(false);
        int y = (r.Top + r.Bottom) / 2;
        for (int x = r.Left; x < r.Right; ++x)
            if (ColorToRGB(shot->Canvas()->Pixels(x, y)) == c) return x;
        return -1;
    };
    int lime = rowHas(a, clLime), blue = rowHas(a, clBlue);
    ASSERT_GE(lime, 0);
    ASSERT_GE(blue, 0);
    EXPECT_LT(lime, blue);             // the state image comes first
    EXPECT_EQ(rowHas(b, clLime), -1);  // index 0: no state image
    EXPECT_GE(rowHas(b, clRed), 0);
}

// Nodes sharing a picture get it made once while the tree is put on the
// screen; a picture made for one image list never serves the next one.
TEST_F(ComCtrlsTest, TreeViewNodesShowTheirOwnListsPictures)
{
    auto first = Squares(16, {clRed, clBlue});
    auto second = Squares(16, {clLime, clYellow});
    auto* tv = Make<TTreeView>(10, 10, 200, 100);
    tv->SetImages(first.get());
    std::vector<TTreeNode*> nodes;
    for (int image : {0, 1, 0}) {
        nodes.push_back(tv->Items()->Add(nullptr, "学员"));
        nodes.back()->SetImageIndex(image);
    }
    ShowForm();
    auto shows = [&](TTreeNode* n, TColor c) {
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(tv));
        TRect r = n->DisplayRect(false);
        const int y = (r.Top + r.Bottom) / 2;
        for (int x = r.Left; x < r.Right; ++x)
            if (ColorToRGB(shot->Canvas()->Pixels(x, y)) == c) return true;
        return false;
    };
    const TColor before[] = {clRed, clBlue, clRed}, after[] = {clLime, clYellow, clLime};
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_TRUE(shows(nodes[i], before[i])) << i;
    tv->SetImages(second.get());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_TRUE(shows(nodes[i], after[i])) << i;
        EXPECT_FALSE(shows(nodes[i], before[i])) << i;
    }
}

TEST_F(ComCtrlsTest, ListViewReportSelectsAndReportsEachChange)
{
    auto* lv = Make<TListView>(10, 10, 300, 200);
    lv->SetViewStyle(vsReport);
    lv->SetReadOnly(true);
    lv->Columns()->Add()->SetCaption("登录名");
    lv->Columns()->Add()->SetCaption("姓名");
    lv->Columns()->Items(0)->SetWidth(100);
    for (const char* n : {"admin", "zhang", "li"}) {
        TListItem* it = lv->Items()->Add();
        it->SetCaption(n);
        it->SubItems()->Add(std::string("用户") + n);
    }
    std::vector<std::string> events;
    lv->OnSelectItem = [&](TObject*, TListItem* item, bool sel) {
        events.push_back(item->Caption() + (sel ? "+" : "-"));
    };
    ShowForm();
    EXPECT_EQ(lv->Columns()->Items(0)->Width(), 100);
    TRect r = lv->Items()->Item(1)->DisplayRect();
    ASSERT_FALSE(IsRectEmpty(r));
    EXPECT_EQ(lv->GetItemAt(r.Left + 4, r.Top + 4), lv->Items()->Item(1));
    GuiTest::Click(lv, Point(r.Left + 4, r.Top + 4));
    EXPECT_EQ(lv->Selected(), lv->Items()->Item(1));
    EXPECT_EQ(lv->ItemIndex(), 1);
    lv->SetItemIndex(2);
    EXPECT_EQ(events, (std::vector<std::string>{"zhang+", "zhang-", "li+"}));
    EXPECT_EQ(lv->SelCount(), 1);
    int dbl = 0;
    lv->OnDblClick = [&](TObject*) { ++dbl; };
    GuiTest::DoubleClick(lv, Point(r.Left + 4, r.Top + 4));
    EXPECT_EQ(dbl, 1);
    // Column click; deletion of the selected item tells OnDeletion and leaves no selection.
    std::string clicked;
    lv->OnColumnClick = [&](TObject*, TListColumn* c) { clicked = c->Caption(); };
    int deleted = 0;
    lv->OnDeletion = [&](TObject*, TListItem*) { ++deleted; };
    lv->Items()->Item(1)->Delete();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(lv->Items()->Count(), 2);
    EXPECT_EQ(lv->Items()->Item(1)->SubItems()->Strings(0), "用户li");
    // The items and the selection outlive a change of view.
    lv->SetItemIndex(1);
    lv->SetViewStyle(vsIcon);
    GuiTest::ProcessEvents();
    EXPECT_EQ(lv->Items()->Count(), 2);
    EXPECT_EQ(lv->ItemIndex(), 1);
    // Freeing the list tells OnDeletion of every item left.
    delete lv;
    EXPECT_EQ(deleted, 3);
}

TEST_F(ComCtrlsTest, ListViewLargeIconsShowTheirImages)
{
    auto images = Squares(32, {clRed, clBlue});
    auto* lv = Make<TListView>(10, 10, 300, 200);
    lv->SetLargeImages(images.get());
    TListItem* a = lv->Items()->Add();
    a->SetCaption("管理员");
    a->SetImageIndex(1);
    ShowForm();
    TRect r = a->DisplayRect();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(lv));
    bool blue = false;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) blue |= ColorToRGB(shot->Canvas()->Pixels(x, y)) == clBlue;
    EXPECT_TRUE(blue);
    // Programmatic selection without a window is reported the same way.
    TListView off(nullptr);
    int selected = 0;
    off.OnSelectItem = [&](TObject*, TListItem*, bool s) { selected += s ? 1 : -1; };
    off.Items()->Add()->SetCaption("x");
    off.Items()->Item(0)->SetSelected(true);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(off.Selected(), off.Items()->Item(0));
}

TEST_F(ComCtrlsTest, DateTimePickerHoldsDateTimeAndItsCheckBox)
{
    auto* dtp = Make<TDateTimePicker>(10, 10, 180, 24);
    dtp->SetDateTime(EncodeDateTime(2026, 3, 15, 10, 30, 0, 0));
    dtp->SetShowCheckbox(true);
    dtp->SetChecked(false);
    int changes = 0;
    dtp->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    EXPECT_EQ(dtp->Date(), EncodeDate(2026, 3, 15));
    EXPECT_NEAR(dtp->Time(), EncodeTime(10, 30, 0, 0), 1e-9);
    // The user ticks the box: there is a value now.
    GuiTest::Click(dtp, Point(9, 12));
    EXPECT_TRUE(dtp->Checked());
    EXPECT_EQ(changes, 1);
    // Up steps the section with the caret (the year at the start).
    dtp->SetFocus();
    GuiTest::KeyPress(VK_HOME);
    GuiTest::KeyPress(VK_UP);
    EXPECT_EQ(dtp->Date(), EncodeDate(2027, 3, 15));
    EXPECT_NEAR(dtp->Time(), EncodeTime(10, 30, 0, 0), 1e-9);   // the time part stays
    EXPECT_EQ(changes, 2);
    dtp->SetMaxDate(EncodeDate(2026, 12, 31));
    EXPECT_EQ(dtp->Date(), EncodeDate(2026, 12, 31));
    dtp->SetKind(dtkTime);
    dtp->SetTime(EncodeTime(8, 5, 0, 0));
    EXPECT_EQ(dtp->Date(), EncodeDate(2026, 12, 31));
}

// Digits typed right after a click go into the part clicked.
TEST_F(ComCtrlsTest, DateTimePickerTakesDigitsIntoThePartClicked)
{
    auto* other = Make<TEdit>(10, 50, 80, 21);
    auto* dtp = Make<TDateTimePicker>(10, 10, 180, 24);
    dtp->SetDateTime(EncodeDateTime(2026, 3, 15, 10, 30, 0, 0));
    ShowForm();
    other->SetFocus();
    auto type = [](const char* digits) {
        for (const char* d = digits; *d; ++d) GuiTest::KeyPress(*d);
    };
    TBitmap probe(1, 1);
    const int digit = probe.Canvas()->TextWidth("0");
    GuiTest::Click(dtp, Point(6 + digit, 12));   // in the year
    EXPECT_TRUE(dtp->Focused());
    type("1985");
    EXPECT_EQ(dtp->Date(), EncodeDate(1985, 3, 15));
    GuiTest::Click(dtp, Point(6 + digit * 17 / 2, 12));   // in the day
    type("07");
    EXPECT_EQ(dtp->Date(), EncodeDate(1985, 3, 7));
    EXPECT_NEAR(dtp->Time(), EncodeTime(10, 30, 0, 0), 1e-9);
}

// A picker whose check box is unchecked (no date) is given one by the
// keyboard alone: Space ticks and clears the box, a digit ticks it and goes
// into the date, a step of the date ticks it; then the date is typed and
// stepped as in any picker.
TEST_F(ComCtrlsTest, DateTimePickerCheckBoxTakesTheKeyboard)
{
    auto* before = Make<TEdit>(10, 50, 80, 21);
    auto* dtp = Make<TDateTimePicker>(10, 10, 180, 24);
    dtp->SetDateTime(EncodeDateTime(2026, 3, 15, 10, 30, 0, 0));
    dtp->SetShowCheckbox(true);
    dtp->SetChecked(false);
    int changes = 0;
    dtp->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    auto tabIn = [&] {
        before->SetFocus();
        GuiTest::KeyPress(VK_TAB);
        ASSERT_TRUE(dtp->Focused());
    };
    auto type = [](const char* digits) {
        for (const char* d = digits; *d; ++d) GuiTest::KeyPress(*d);
    };
    struct Case {
        const char* Keys;   // " " Space, "^" Up, digits as typed
        bool Checked;
        TDateTime Date;
    };
    const Case cases[] = {
        {" ", true, EncodeDate(2026, 3, 15)},      // ticked: the date it showed
        {" 1985", true, EncodeDate(1985, 3, 15)},  // then typed into the year
        {"1985", true, EncodeDate(1985, 3, 15)},   // a digit ticks and goes in
        {"^", true, EncodeDate(2026, 3, 15)},      // a step ticks it, the date as shown
        {"^^", true, EncodeDate(2027, 3, 15)},     // then steps
        {"  ", false, EncodeDate(2026, 3, 15)},    // Space again clears it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        dtp->SetDateTime(EncodeDateTime(2026, 3, 15, 10, 30, 0, 0));
        dtp->SetChecked(false);
        changes = 0;
        tabIn();
        for (const char* k = c.Keys; *k; ++k) {
            if (*k == ' ') GuiTest::KeyPress(VK_SPACE);
            else if (*k == '^') GuiTest::KeyPress(VK_UP);
            else type(std::string(1, *k).c_str());
        }
        EXPECT_EQ(dtp->Checked(), c.Checked);
        EXPECT_EQ(dtp->Date(), c.Date);
        EXPECT_GT(changes, 0);
    }
    // Without a check box, Space changes nothing.
    dtp->SetShowCheckbox(false);
    dtp->SetChecked(true);
    tabIn();
    GuiTest::KeyPress(VK_SPACE);
    EXPECT_TRUE(dtp->Checked());
    EXPECT_EQ(dtp->Date(), EncodeDate(2026, 3, 15));
}

// A date typed by the keys, a part (year, month, day) at a time: a part
// keeps the digits typed into it; when full it moves on to the next, and a
// Right pressed then is that move, not another. The date is read once the
// picker is left by Tab, as a form reads it.
TEST_F(ComCtrlsTest, DateTimePickerTypedPartByPartGivesTheDateTyped)
{
    auto* before = Make<TEdit>(10, 50, 80, 21);
    auto* dtp = Make<TDateTimePicker>(10, 10, 180, 24);
    auto* after = Make<TEdit>(10, 80, 80, 21);
    dtp->SetShowCheckbox(true);
    ShowForm();
    struct Case {
        const char* Keys;   // digits; ">" Right, "<" Left, "b" Backspace, " " Space
        TDateTime Date;     // from 2025-03-14 (2026-03-31 where the case says)
        bool EndOfMarch = false;
    };
    const Case cases[] = {
        {" 2026>12>05", EncodeDate(2026, 12, 5)},     // each part confirmed by Right
        {" 20261205", EncodeDate(2026, 12, 5)},       // straight on: a full part moves on
        {"2026>12>05", EncodeDate(2026, 12, 5)},      // a digit ticks the box as well
        {" 2026>>12>>05", EncodeDate(2026, 3, 5)},    // a second Right moves on once more
        {" 2026>1>5", EncodeDate(2026, 1, 5)},        // single digits confirmed by Right
        {" 2026>4>5", EncodeDate(2026, 4, 5)},        // a 4 fills a month, a 5 a day
        {" 2026>12<<2024", EncodeDate(2024, 12, 14)}, // Left back to the year, typed again
        {" 2026>12<9", EncodeDate(2026, 9, 14)},      // Left back to the month
        {" 2026>1b12>05", EncodeDate(2026, 12, 5)},   // Backspace takes back the 1
        {" 202b26>12>05", EncodeDate(2026, 12, 5)},
        {" 26>12>05", EncodeDate(2026, 12, 5)},       // a year of two digits: this century
        {" 2026>1", EncodeDate(2026, 1, 14)},         // a part left unfull takes what was typed
        {" 2026>13>05", EncodeDate(2026, 1, 5)},      // no month 13: the 3 is refused
        {" 2026>00>05", EncodeDate(2026, 3, 5)},      // no month 0: the month stays
        {" 2026>02>31", EncodeDate(2026, 2, 28)},     // past February's end: its last day
        {" 20260231", EncodeDate(2026, 2, 28)},
        {" 2024>02>31", EncodeDate(2024, 2, 29)},
        {" 2026>04", EncodeDate(2026, 4, 30), true},  // a 31st moved into April
        {" 2026>02>29", EncodeDate(2026, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        dtp->SetDateTime(c.EndOfMarch ? EncodeDateTime(2026, 3, 31, 10, 30, 0, 0)
                                      : EncodeDateTime(2025, 3, 14, 10, 30, 0, 0));
        dtp->SetChecked(false);
        before->SetFocus();
        GuiTest::KeyPress(VK_TAB);
        ASSERT_TRUE(dtp->Focused());
        for (const char* k = c.Keys; *k; ++k) {
            switch (*k) {
            case '>': GuiTest::KeyPress(VK_RIGHT); break;
            case '<': GuiTest::KeyPress(VK_LEFT); break;
            case 'b': GuiTest::KeyPress(VK_BACK); break;
            case ' ': GuiTest::KeyPress(VK_SPACE); break;
            default: GuiTest::KeyPress(*k); break;
            }
        }
        GuiTest::KeyPress(VK_TAB);
        ASSERT_TRUE(after->Focused());
        EXPECT_TRUE(dtp->Checked());
        EXPECT_EQ(DateToStr(dtp->Date()), DateToStr(c.Date));
        EXPECT_NEAR(dtp->Time(), EncodeTime(10, 30, 0, 0), 1e-9);   // the time part stays
    }
}

// While typed, a part shows the digits typed into it; Enter, with a part
// not yet full, finds the date as typed (the form's default button reads it).
TEST_F(ComCtrlsTest, DateTimePickerShowsThePartBeingTypedAndTakesItBeforeEnter)
{
    auto* dtp = Make<TDateTimePicker>(10, 10, 180, 24);
    auto* ok = Make<TButton>(10, 50, 80, 25);
    ok->SetDefault(true);
    std::string read;
    ok->OnClick = [&](TObject*) { read = DateToStr(dtp->Date()); };
    dtp->SetDateTime(EncodeDate(2025, 3, 14));
    ShowForm();
    dtp->SetFocus();
    GuiTest::KeyPress(VK_HOME);
    GuiTest::KeyPress('2');
    GuiTest::KeyPress('0');
    TBitmap* typing = GuiTest::Grab(dtp);
    GuiTest::SavePng(typing, "picker-year-typed-20.png");
    delete typing;
    EXPECT_EQ(dtp->Date(), EncodeDate(2025, 3, 14));   // not a date yet
    GuiTest::KeyPress('2');
    GuiTest::KeyPress('6');
    GuiTest::KeyPress('7');                              // into the month: July, not yet full
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(read, DateToStr(EncodeDate(2026, 7, 14)));
}

// The background is the picker's Color: a form colours a focused picker as
// its focused edits, and back when it is left.
TEST_F(ComCtrlsTest, DateTimePickerPaintsItsColor)
{
    auto* dtp = Make<TDateTimePicker>(10, 10, 180, 24);
    dtp->SetDateTime(EncodeDate(2025, 3, 14));
    ShowForm();
    const TPoint blank = Point(120, 12);   // after the text, before the arrow
    EXPECT_EQ(ColorToRGB(GuiTest::PixelAt(dtp, blank)), ColorToRGB(clWindow));
    dtp->SetColor(TColor(0xFFFF00));
    GuiTest::SavePng(dtp, "picker-coloured.png");
    EXPECT_EQ(GuiTest::PixelAt(dtp, blank), TColor(0xFFFF00));
    dtp->SetColor(clWhite);
    EXPECT_EQ(GuiTest::PixelAt(dtp, blank), clWhite);
}

TEST_F(ComCtrlsTest, MonthCalendarPicksADay)
{
    auto* cal = Make<TMonthCalendar>(10, 10, 240, 180);
    cal->SetDate(EncodeDate(2026, 5, 20));
    int clicks = 0;
    cal->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    EXPECT_EQ(cal->Date(), EncodeDate(2026, 5, 20));
    cal->SetMinDate(EncodeDate(2026, 6, 1));
    EXPECT_EQ(cal->Date(), EncodeDate(2026, 6, 1));
    cal->SetFocus();
    GuiTest::KeyPress(VK_RIGHT);
    EXPECT_EQ(cal->Date(), EncodeDate(2026, 6, 2));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ComCtrlsTest, ToolBarLaysOutButtonsAndGroupsCheckButtons)
{
    auto images = Squares(16, {clRed, clLime, clBlue});
    auto* bar = Make<TToolBar>(0, 0, 400, 30);
    bar->SetImages(images.get());
    bar->SetFlat(true);
    auto add = [&](TToolButtonStyle st, int image) {
        auto* b = new TToolButton(Form);
        b->SetLeft(1000);   // put after the others
        b->SetParent(bar);
        b->SetStyle(st);
        b->SetImageIndex(image);
        return b;
    };
    TToolButton* open = add(tbsButton, 0);
    TToolButton* sep = add(tbsSeparator, -1);
    TToolButton* left = add(tbsCheck, 1);
    TToolButton* right = add(tbsCheck, 2);
    TToolButton* drop = add(tbsDropDown, 0);
    left->SetGrouped(true);
    right->SetGrouped(true);
    EXPECT_EQ(bar->ButtonCount(), 5);
    EXPECT_EQ(open->Left(), 0);
    EXPECT_EQ(sep->Left(), open->Width());
    EXPECT_EQ(sep->Width(), 8);
    EXPECT_EQ(left->Left(), sep->Left() + 8);
    EXPECT_GT(drop->Width(), open->Width());   // room for the arrow
    open->OnClick = Logger("open");
    int dropped = 0;
    drop->OnDropDownClick = [&](TObject*) { ++dropped; };
    drop->OnClick = Logger("drop");
    ShowForm();
    EXPECT_EQ(GuiTest::PixelAt(bar, Point(open->Left() + open->Width() / 2, open->Top() + open->Height() / 2)), clRed);
    GuiTest::Click(bar, Point(open->Left() + 5, 5));
    GuiTest::Click(bar, Point(left->Left() + 5, 5));
    EXPECT_TRUE(left->Down());
    GuiTest::Click(bar, Point(right->Left() + 5, 5));
    EXPECT_TRUE(right->Down());
    EXPECT_FALSE(left->Down());
    GuiTest::Click(bar, Point(right->Left() + 5, 5));
    EXPECT_TRUE(right->Down());   // one of the group stays down
    TRect arrow = drop->DropDownRect();
    GuiTest::Click(bar, Point(drop->Left() + arrow.Left + 4, 5));
    EXPECT_EQ(dropped, 1);
    GuiTest::Click(bar, Point(drop->Left() + 4, 5));
    EXPECT_EQ(Log, (std::vector<std::string>{"open", "drop"}));
    // Captions make the buttons bigger; a narrow bar wraps them into rows.
    open->SetCaption("打开文件");
    bar->SetShowCaptions(true);
    EXPECT_GT(open->Height(), 22);
    EXPECT_GT(open->Width(), 23);
    bar->SetAlign(alNone);
    bar->SetWidth(120);
    EXPECT_GT(drop->Top(), 0);
    delete right;
    EXPECT_EQ(bar->ButtonCount(), 4);
}

} // namespace

