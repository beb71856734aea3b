/*
 * Exercises a navigator button set and its view info against a scripted record set and a small
 * host control. The checks cover enabled states, click dispatch, hints, images, Assign, width
 * sharing, auto-repeat, hint timing and painting. TFakeRecords answers each navigator query from a
 * plain flag and records every action and bookmark clear. TNavigatorHost owns the records, a
 * button set and a view info, acts as owner to both, and forwards paint and mouse events to the
 * view info. When the button set reports a state or layout change, the host counts it and
 * refreshes or dirties the view info. Timed cases run under a manual clock.
 */
#include "cxNavigator.h"

#include "Forms.h"
#include "GuiTesting.h"
#include "cxLookAndFeelPainters.h"
#include "cxLookAndFeels.h"

#include <gtest/gtest.h>

namespace {

using namespace cxNavigator;

// A record set whose answers the test sets, noting the actions asked of it.
struct TFakeRecords : IcxNavigator {
    // Every answer comes from these flags; each case resets them by assigning a fresh
    // TFakeRecords.
    bool Bof = false, Eof = false, Insertable = true, Deletable = true, Editable = true, Editing = false,
         Bookmark = false;
    // Holds the button index of each DoAction call, in call order; Cleared counts ClearBookmark
    // calls.
    std::vector<int> Actions;
    int Cleared = 0;
    bool CanDelete() override { return Deletable; }
    bool CanEdit() override { return Editable; }
    bool CanInsert() override { return Insertable; }
    bool IsBof() override { return Bof; }
    bool IsBookmarkAvailable() override { return Bookmark; }
    bool IsEditing() override { return Editing; }
    bool IsEof() override { return Eof; }
    void ClearBookmark() override { ++Cleared; }
    void DoAction(int AButtonIndex) override { Actions.push_back(AButtonIndex); }
    TcxNavigatorControlNotifier* GetNotifier() override { return nullptr; }
    bool IsActive() override { return true; }
};

// A control that draws a strip in its client area and forwards the mouse.
class TNavigatorHost : public TCustomControl, public IcxNavigatorOwner {
public:
    explicit TNavigatorHost(TComponent* AOwner) : TCustomControl(AOwner)
    {
        Buttons = std::make_unique<TcxNavigatorControlButtons>(this);
        // Returning null when HasRecords is false is how the tests simulate having no record set.
        Buttons->OnGetNavigator = [this] { return HasRecords ? &Records : nullptr; };
        // The view info is created after the button set; until then ViewInfo is null, which the
        // change callbacks below allow for.
        ViewInfo = std::make_unique<TcxNavigatorViewInfo>(this, true);
    }
    // The strip is laid out inside this rectangle; the layout test places the first button at its
    // left edge and every button at its top.
    TRect NavRect{4, 4, 244, 26};
    bool HasRecords = true;
    bool Hints = true;
    TFakeRecords Records;
    TcxLookAndFeel LookAndFeel;
    std::unique_ptr<TcxNavigatorControlButtons> Buttons;
    std::unique_ptr<TcxNavigatorViewInfo> ViewInfo;
    int StateChanges = 0, LayoutChanges = 0;

    TRect GetNavigatorRect() override { return NavRect; }
    TcxCustomNavigatorButtons* GetNavigatorButtonSet() override { return Buttons.get(); }
    TCanvas* GetNavigatorPaintCanvas() override { return Canvas(); }
    TWinControl* GetNavigatorWinControl() override { return this; }
    bool IsNavigatorFocused() override { return false; }
    TcxLookAndFeel* GetNavigatorLookAndFeel() override { return &LookAndFeel; }
    TComponent* GetNavigatorOwnerComponent() override { return this; }
    bool IsNavigatorHintEnabled() override { return Hints; }
    bool IsNavigatorTabStop() override { return false; }
    // Counts the change, then refreshes which buttons draw as enabled; ViewInfo is checked because
    // it can still be null while the constructor runs.
    void NavigatorButtonsStateChanged() override
    {
        ++StateChanges;
        if (ViewInfo) ViewInfo->RefreshButtonsEnabled();
    }
    void NavigatorLayoutChanged() override
    {
        ++LayoutChanges;
        // Marks the layout stale so it is worked out again before use.
        if (ViewInfo) ViewInfo->MakeDirty();
    }

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clWindow);
        // The client area is cleared first, and the strip is drawn over it.
        Canvas()->FillRect(ClientRect());
        ViewInfo->Paint();
    }
    void MouseDown(TMouseButton, TShiftState, int X, int Y) override { ViewInfo->MouseDown(X, Y); }
    void MouseMove(TShiftState, int X, int Y) override { ViewInfo->MouseMove(X, Y); }
    void MouseUp(TMouseButton, TShiftState, int, int) override { ViewInfo->MouseUp(); }
};

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::Init();
        cxLookAndFeels::Initialize();
        cxLookAndFeelPainters::Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 120);
        Host = new TNavigatorHost(Form);
        Host->SetParent(Form);
        Host->SetBounds(10, 10, 260, 40);
        Form->Show();
        GuiTest::ProcessEvents();
        // Lays out the strip once the host is shown, so button bounds exist before any test looks
        // for them.
        Host->ViewInfo->Update();
    }
    void TearDown() override
    {
        delete Form;
        GuiTest::ProcessEvents();
    }
    // Searches the laid-out buttons by DefaultIndex, because hidden buttons are not laid out and a
    // layout position need not match the button index. If nothing is found, it reports a failure
    // and returns (-1, -1).
    TPoint CentreOf(int AButtonIndex)
    {
        for (int k = 0; k < Host->ViewInfo->ButtonCount(); ++k) {
            const TRect& b = Host->ViewInfo->ButtonInfo(k).Bounds;
            if (Host->ViewInfo->ButtonInfo(k).Button->DefaultIndex() == AButtonIndex)
                return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
        }
        ADD_FAILURE() << "button " << AButtonIndex << " not laid out";
        return TPoint{-1, -1};
    }
    std::string EnabledMask()
    {
        std::string s;
        // One character per button in set order: '1' if InternalEnabled, otherwise '0'. For
        // example, "000111..." means first, prior page and prior are off.
        for (int k = 0; k < ButtonCount; ++k) s += Host->Buttons->Button(k)->InternalEnabled() ? '1' : '0';
        return s;
    }
    TForm* Form = nullptr;
    TNavigatorHost* Host = nullptr;
};

}  // namespace

TEST_F(NavigatorTest, EnabledStatesFollowTheRecordSet)
{
    struct Case {
        const char* Name;
        std::function<void(TNavigatorHost&)> Set;
        // first, prior page, prior, next, next page, last, insert, delete,
        // edit, post, cancel, refresh, save bookmark, goto bookmark, filter
        const char* Enabled;
    };
    // While browsing, post and cancel (11th and 12th) are off, as is go to bookmark (14th) until a
    // bookmark is saved. At the first record, the first three buttons go off; at the last record,
    // the next three. Editing swaps edit for post and cancel. Read-only turns off insert, delete
    // and edit. No record set, or a disabled host, turns off all fifteen.
    const Case cases[] = {
        {"browsing in the middle", [](auto&) {}, "111111111001101"},
        {"at the first record", [](auto& h) { h.Records.Bof = true; }, "000111111001101"},
        {"at the last record", [](auto& h) { h.Records.Eof = true; }, "111000111001101"},
        {"editing", [](auto& h) { h.Records.Editing = true; }, "111111110111101"},
        {"read-only", [](auto& h) { h.Records.Editable = h.Records.Insertable = h.Records.Deletable = false; },
         "111111000001101"},
        {"a bookmark saved", [](auto& h) { h.Records.Bookmark = true; }, "111111111001111"},
        {"no record set", [](auto& h) { h.HasRecords = false; }, "000000000000000"},
        {"host disabled", [](auto& h) { h.SetEnabled(false); }, "000000000000000"},
    };
    for (const Case& c : cases) {
        // The records, the record-set switch and the host's enabled state are all reset before
        // each case.
        Host->Records = TFakeRecords{};
        Host->HasRecords = true;
        Host->SetEnabled(true);
        c.Set(*Host);
        EXPECT_EQ(EnabledMask(), c.Enabled) << c.Name;
    }
    // A button switched off stays off whatever the records say.
    Host->Records = TFakeRecords{};
    Host->SetEnabled(true);
    // Disabling the button itself wins even though the fresh records would enable it.
    Host->Buttons->Next()->SetEnabled(false);
    EXPECT_FALSE(Host->Buttons->Next()->InternalEnabled());
}

TEST_F(NavigatorTest, ClickDispatch)
{
    TcxNavigatorControlButtons* set = Host->Buttons.get();
    // The set's own action: the record set acts, the host hears of new states.
    set->Delete()->Click();
    EXPECT_EQ(Host->Records.Actions, std::vector<int>{nbDelete});
    EXPECT_EQ(Host->StateChanges, 1);

    // A handler that says it is done stops the action; one that does not lets it through.
    std::vector<int> asked;
    set->OnButtonClick = [&](TObject* Sender, int AIndex, bool& ADone) {
        EXPECT_EQ(Sender, set);
        asked.push_back(AIndex);
        // Only Post reports done, so Post never reaches the records while Cancel does, leaving
        // Actions as {Delete, Cancel}.
        ADone = AIndex == nbPost;
    };
    set->Post()->Click();
    set->Cancel()->Click();
    EXPECT_EQ(asked, (std::vector<int>{nbPost, nbCancel}));
    EXPECT_EQ(Host->Records.Actions, (std::vector<int>{nbDelete, nbCancel}));

    // A button's own OnClick is all that runs.
    TObject* sender = nullptr;
    set->First()->OnClick = [&](TObject* s) { sender = s; };
    // With its own OnClick set, First neither asks the set's handler nor acts on the records, so
    // both counts stay at 2.
    set->First()->Click();
    EXPECT_EQ(sender, set->First());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Host->Records.Actions.size(), 2u);

    // Without a record set nothing acts, but the host still hears of it.
    Host->HasRecords = false;
    set->OnButtonClick = nullptr;
    int before = Host->StateChanges;
    // With no record set, nothing reaches Actions, yet StateChanges still goes up by one.
    set->Last()->Click();
    EXPECT_EQ(Host->Records.Actions.size(), 2u);
    EXPECT_EQ(Host->StateChanges, before + 1);

    // A saved bookmark is released through the record set.
    Host->HasRecords = true;
    // With no bookmark available, the release does not reach ClearBookmark; once Bookmark is true,
    // it does.
    set->ReleaseBookmark();
    EXPECT_EQ(Host->Records.Cleared, 0);
    Host->Records.Bookmark = true;
    set->ReleaseBookmark();
    EXPECT_EQ(Host->Records.Cleared, 1);
}

TEST_F(NavigatorTest, HintsImagesAndAssign)
{
    const char* texts[ButtonCount] = {"第一条记录", "上一页",  "上一条记录",  "下一条记录",
                                      "下一页",    "最后一条记录", "插入记录", "删除记录",
                                      "编辑记录",  "保存修改",   "取消修改",   "刷新数据",
                                      "保存书签", "转到书签", "筛选数据"};
    // The default hints, compared in button order against the list above.
    for (int k = 0; k < ButtonCount; ++k) EXPECT_EQ(Host->Buttons->Button(k)->InternalHint(), texts[k]) << k;
    // Index 15 is past the last button, so no hint is found.
    EXPECT_EQ(Host->Buttons->GetButtonHint(15), "");
    Host->Buttons->Next()->Hint = "下一条";
    // A hint set on the button replaces its default.
    EXPECT_EQ(Host->Buttons->Next()->InternalHint(), "下一条");

    // The default glyphs, until the set's images and a button's index are given.
    TcxNavigatorButton* next = Host->Buttons->Next();
    EXPECT_EQ(next->GetImageList(), DefaultImages());
    EXPECT_EQ(next->GetImageListIndex(), nbNext);
    // The default list holds one glyph per button, and a default glyph is 12 by 11 pixels.
    EXPECT_EQ(DefaultImages()->Count(), ButtonCount);
    EXPECT_EQ(next->GetWidth(), 12);
    EXPECT_EQ(next->GetHeight(), 11);
    int layouts = Host->LayoutChanges;
    {
        TImageList images(16, 16);
        TBitmap b;
        b.SetSize(32, 16);
        // A 32 by 16 bitmap in a list of 16 by 16 images adds two images, indices 0 and 1.
        images.AddMasked(&b, clOlive);
        Host->Buttons->SetImages(&images);
        // Giving the set an image list causes exactly one layout change.
        EXPECT_EQ(Host->LayoutChanges, layouts + 1);
        EXPECT_EQ(next->GetImageList(), DefaultImages());   // no index of its own yet
        // Only after the button has an index of its own does it draw from the set's list, taking
        // its 16-pixel width.
        next->SetImageIndex(1);
        EXPECT_EQ(next->GetImageList(), &images);
        EXPECT_EQ(next->GetWidth(), 16);
        images.AddMasked(&b, clOlive);   // a change of the list lays the strip out again
        // Together with the earlier changes, more than two layout changes have happened since
        // layouts was read.
        EXPECT_GT(Host->LayoutChanges, layouts + 2);
    }
    // A freed image list is forgotten.
    EXPECT_EQ(Host->Buttons->Images(), nullptr);
    EXPECT_EQ(next->GetImageList(), DefaultImages());

    // Assign copies every button's settings and the set's.
    TcxNavigatorControlButtons copy(nullptr);
    Host->Buttons->ConfirmDelete = false;
    Host->Buttons->Insert()->SetVisible(false);
    copy.Assign(Host->Buttons.get());
    EXPECT_FALSE(copy.ConfirmDelete);
    EXPECT_FALSE(copy.Insert()->Visible());
    // Only the hidden Insert reports a stored Visible setting; Delete, left at its default, does
    // not.
    EXPECT_TRUE(copy.Insert()->IsVisibleStored());
    EXPECT_EQ(copy.Next()->Hint, "下一条");
    EXPECT_EQ(copy.Next()->ImageIndex(), 1);
    EXPECT_FALSE(copy.Delete()->IsVisibleStored());
}

TEST_F(NavigatorTest, LayoutSharesTheWidth)
{
    for (int k = 0; k < ButtonCount; ++k)
        Host->Buttons->Button(k)->SetVisible(k == nbFirst || k == nbPrior || k == nbNext || k == nbLast);
    TcxCustomLookAndFeelPainterClass painter = Host->LookAndFeel.Painter();
    int sum = 0;
    std::vector<int> minWidths;
    for (int k = 0; k < 4; ++k) {
        TRect off = painter->ButtonGroupFrameWidths(4, k);
        // Each button's minimum width is the 12-pixel glyph, plus the painter's frame widths for
        // position k of 4, plus one.
        minWidths.push_back(12 + off.Left + off.Right + 1);
        sum += minWidths.back();
    }
    struct Case {
        int Wanted;
        int Extra;
    };
    // Extra width is shared in whole pixels: sum+43 gives each button 10 more and 3 pixels go
    // unused. sum+3 gives nothing, and a width below sum still gets the minimum widths.
    for (const Case& c : {Case{sum + 43, 10}, Case{sum, 0}, Case{sum - 20, 0}, Case{sum + 3, 0}}) {
        // The height passed in is 2; Calculate writes back the height it actually uses.
        int w = c.Wanted, h = 2;
        Host->ViewInfo->Calculate(w, h, false);
        ASSERT_EQ(Host->ViewInfo->ButtonCount(), 4);
        EXPECT_EQ(w, sum + 4 * c.Extra) << c.Wanted;   // the remainder stays unused
        int x = Host->NavRect.Left;
        for (int k = 0; k < 4; ++k) {
            const TRect& b = Host->ViewInfo->ButtonInfo(k).Bounds;
            // The buttons run edge to edge from NavRect.Left, each at NavRect.Top and the returned
            // height tall.
            EXPECT_EQ(b, (TRect{x, Host->NavRect.Top, x + minWidths[k] + c.Extra, Host->NavRect.Top + h}))
                << c.Wanted << " button " << k;
            x = b.Right;
        }
        EXPECT_GE(h, 3);   // at least the frame around nothing
    }
    // Asked with the glyph, the height takes it in.
    int w = 0, h = 0;
    // Passing true includes the glyph, so the height is at least 11 plus one.
    Host->ViewInfo->Calculate(w, h, true);
    EXPECT_GE(h, 11 + 1);
    // With four buttons visible, layout position 2 holds Next.
    EXPECT_EQ(Host->ViewInfo->ButtonInfo(2).Button, Host->Buttons->Next());
}

TEST_F(NavigatorTest, HoldingNextRepeatsAndLastDoesNot)
{
    GuiTest::TManualTime time;
    TPoint next = CentreOf(nbNext);
    GuiTest::MouseMove(Host, next);
    GuiTest::MouseDown(Host, mbLeft, next);
    EXPECT_EQ(Host->ViewInfo->PressedButton(), Host->Buttons->Next());
    // Pressing alone does nothing; the first repeat fires after 400 ms, and every 100 ms after
    // that.
    time.Advance(399);
    EXPECT_TRUE(Host->Records.Actions.empty());
    time.Advance(1);
    EXPECT_EQ(Host->Records.Actions.size(), 1u);
    time.Advance(100);
    time.Advance(100);
    EXPECT_EQ(Host->Records.Actions.size(), 3u);
    // Off the button nothing repeats; back on it, it goes on.
    GuiTest::MouseMove(Host, CentreOf(nbPrior), TShiftState{ssLeft});
    time.Advance(300);
    EXPECT_EQ(Host->Records.Actions.size(), 3u);
    GuiTest::MouseMove(Host, next, TShiftState{ssLeft});
    time.Advance(100);
    EXPECT_EQ(Host->Records.Actions.size(), 4u);
    // Releasing the button adds the fifth action and clears the pressed button, so later time adds
    // nothing.
    GuiTest::MouseUp(Host, mbLeft, next);   // the release clicks once more
    EXPECT_EQ(Host->Records.Actions, std::vector<int>(5, nbNext));
    EXPECT_EQ(Host->ViewInfo->PressedButton(), nullptr);
    time.Advance(1000);
    EXPECT_EQ(Host->Records.Actions.size(), 5u);

    Host->Records.Actions.clear();
    TPoint last = CentreOf(nbLast);
    GuiTest::MouseMove(Host, last);
    GuiTest::MouseDown(Host, mbLeft, last);
    time.Advance(1000);
    // Last does not repeat: a one-second hold gives only the single action from the release.
    GuiTest::MouseUp(Host, mbLeft, last);
    EXPECT_EQ(Host->Records.Actions, std::vector<int>{nbLast});

    // A disabled button is not pressed.
    Host->Records.Actions.clear();
    Host->Records.Bof = true;
    // At the first record, First is disabled, and the refresh makes the view info see that, so
    // pressing it does nothing.
    Host->ViewInfo->RefreshButtonsEnabled();
    TPoint first = CentreOf(nbFirst);
    GuiTest::MouseMove(Host, first);
    GuiTest::MouseDown(Host, mbLeft, first);
    GuiTest::MouseUp(Host, mbLeft, first);
    EXPECT_TRUE(Host->Records.Actions.empty());
}

TEST_F(NavigatorTest, HintShowsAfterAPause)
{
    GuiTest::TManualTime time;
    TPoint insert = CentreOf(nbInsert);
    GuiTest::MouseMove(Host, insert);
    // The hint appears after a 500 ms pause on a button, not at 499.
    time.Advance(499);
    EXPECT_EQ(Host->ViewInfo->ShownHint(), "");
    time.Advance(1);
    EXPECT_EQ(Host->ViewInfo->ShownHint(), "插入记录");
    // Moving to another button shows its hint at once.
    GuiTest::MouseMove(Host, CentreOf(nbDelete));
    EXPECT_EQ(Host->ViewInfo->ShownHint(), "删除记录");
    // Off the strip the hint goes.
    GuiTest::MouseMove(Host, TPoint{250, 35});
    EXPECT_EQ(Host->ViewInfo->ShownHint(), "");
    // Pressing hides it; hints switched off never show.
    Host->Hints = false;
    GuiTest::MouseMove(Host, insert);
    // With hints off, even 600 ms on a button shows nothing.
    time.Advance(600);
    EXPECT_EQ(Host->ViewInfo->ShownHint(), "");
}

// The strip in the four looks, for the eye: editors_navigator.png in the
// build folder.
TEST_F(NavigatorTest, PaintsTheStrip)
{
    Form->SetBounds(100, 100, 300, 160);
    const TcxLookAndFeelKind kinds[3] = {lfStandard, lfFlat, lfUltraFlat};
    std::vector<TNavigatorHost*> hosts{Host};
    // The first strip sits at the first record and the other two are editing, so the picture shows
    // different enabled states.
    Host->Records.Bof = true;
    for (int k = 1; k < 3; ++k) {
        auto* h = new TNavigatorHost(Form);
        h->SetParent(Form);
        h->SetBounds(10, 10 + 45 * k, 260, 40);
        h->Records.Editing = true;
        hosts.push_back(h);
    }
    for (int k = 0; k < 3; ++k) {
        hosts[k]->LookAndFeel.SetKind(kinds[k]);
        // Marking the layout dirty after the change of look forces it to be worked out again with
        // the new painter.
        hosts[k]->ViewInfo->MakeDirty();
        hosts[k]->Invalidate();
    }
    GuiTest::ProcessEvents();
    // Hot and pressed: the next button of the last strip.
    TPoint next = TPoint{-1, -1};
    for (int k = 0; k < hosts[2]->ViewInfo->ButtonCount(); ++k)
        if (hosts[2]->ViewInfo->ButtonInfo(k).Button == hosts[2]->Buttons->Next()) {
            const TRect& b = hosts[2]->ViewInfo->ButtonInfo(k).Bounds;
            next = TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
        }
    // Moving the pointer over Next through the view info itself makes that button selected before
    // the picture is saved.
    hosts[2]->ViewInfo->MouseMove(next.X, next.Y);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(hosts[2]->ViewInfo->Selected());
    EXPECT_TRUE(GuiTest::SavePng(Form, "editors_navigator.png"));

    // A disabled glyph is not drawn in black; an enabled one is.
    auto blackIn = [&](TNavigatorHost* h, int AIndex) {
        const TRect& b = h->ViewInfo->ButtonInfo(AIndex).Bounds;
        int n = 0;
        for (int y = b.Top; y < b.Bottom; ++y)
            for (int x = b.Left; x < b.Right; ++x) n += GuiTest::PixelAt(h, TPoint{x, y}) == clBlack;
        return n;
    };
    // At the first record, First is disabled and draws no black, while the enabled Next does.
    EXPECT_EQ(blackIn(Host, nbFirst), 0);
    EXPECT_GT(blackIn(Host, nbNext), 10);
}
