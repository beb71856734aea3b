// The change queue: what runs, in what order, after merging and covering;
// cancelling, dropping a view's changes, failures.
#include "GridTestBase.h"

#include <functional>
#include <memory>

namespace {

// Counts the TLogged changes now alive. SetUp sets it to zero and TearDown expects zero again, so
// every change handed to the grid must end up destroyed, whether it ran, was merged away, was
// covered, was cancelled, failed, or was dropped with its view.
int GLiveChanges = 0;

// A real change class that also logs when it runs and counts its instances.
template <class B> class TLogged : public B {
public:
    // The tag names the change in the log; the remaining arguments go to the base change unchanged
    // (the view and, for size changes, the view-only flag). Each construction raises the live
    // count, and the destructor lowers it.
    template <class... A> explicit TLogged(std::string ATag, A... AArgs) : B(AArgs...), FTag(std::move(ATag))
    {
        ++GLiveChanges;
    }
    ~TLogged() override { --GLiveChanges; }
    // Logs "run:<tag>" before anything else, so a change that fails still shows in the log. With
    // Raise set, it throws before the base change does any of its work.
    void Execute() override
    {
        GridTesting::Log().push_back("run:" + FTag);
        if (Raise) throw Exception("change failed");
        B::Execute();
    }
    bool Raise = false;

private:
    std::string FTag;
};
using TLayout = TLogged<TcxGridLayoutChange>;
using TSizeChange = TLogged<TcxGridSizeChange>;
using TViewChange = TLogged<TcxGridViewChange>;

// Keeps only the log entries that start with "run:" and strips that prefix. For example,
// {"calc:View1", "run:a", "layout:grid"} gives {"a"}. rfind from position 0 can only match at the
// start of the string.
std::vector<std::string> RunsOf(const std::vector<std::string>& ALog)
{
    std::vector<std::string> runs;
    for (const auto& s : ALog)
        if (s.rfind("run:", 0) == 0) runs.push_back(s.substr(4));
    return runs;
}

class GridChangesTest : public GridTestBase {
protected:
    // Builds the tree the cases need: View1 on top-level L1, and child level L2 whose pattern view
    // "Detail" is cloned for master record 0, which gives a clone whose master is View1. The final
    // TakeLog clears what setup logged, so each test sees only its own entries.
    void SetUp() override
    {
        GridTestBase::SetUp();
        GLiveChanges = 0;
        V1 = AddTopView("View1", &L1);
        L2 = L1->Add();
        Pattern = GridTesting::MakeView(Grid, "Detail");
        L2->SetGridView(Pattern);
        Detail = static_cast<TcxGridTestView*>(L2->CreateLinkObject(L2->DataRelation(), 0));
        Detail->SetName("Clone");
        TakeLog();
    }
    void TearDown() override
    {
        // A clone goes before the levels that relate it to its master.
        FreeAndNil(Detail);
        GridTestBase::TearDown();
        // Checked after the base teardown has freed the grid, so changes still queued at that
        // point must be freed by the grid itself.
        EXPECT_EQ(GLiveChanges, 0) << "every change is freed";
    }
    TcxGridLevel* L1 = nullptr;
    TcxGridLevel* L2 = nullptr;
    TcxGridTestView* V1 = nullptr;
    TcxGridTestView* Pattern = nullptr;
    TcxGridTestView* Detail = nullptr;
};

TEST_F(GridChangesTest, DetailCloneKnowsItsMaster)
{
    ASSERT_TRUE(Detail->IsDetail());
    EXPECT_EQ(Detail->MasterGridView(), V1);
    EXPECT_TRUE(Detail->HasAsMaster(V1));
    EXPECT_FALSE(V1->HasAsMaster(Detail));
    EXPECT_EQ(Detail->PatternGridView(), Pattern);
    EXPECT_TRUE(Pattern->IsPattern());
}

// Make takes the fixture because the views it needs exist only after SetUp, while the cases are
// built when the suite is instantiated.
struct TQueueCase {
    const char* Name;
    // Builds the changes, in submission order.
    std::function<std::vector<TcxCustomGridChange*>(GridChangesTest*)> Make;
    std::vector<std::string> Expected;
};

// Exposes V1 and Detail so the case lambdas, which get a GridChangesTest*, can reach them after
// downcasting. The downcast holds because these cases run only in this suite.
class GridQueueTable : public GridChangesTest, public ::testing::WithParamInterface<TQueueCase> {
public:
    TcxGridTestView* View1() const { return V1; }
    TcxGridTestView* Clone() const { return Detail; }
};

TEST_P(GridQueueTable, RunsWhatMergingAndCoveringLeave)
{
    const TQueueCase& c = GetParam();
    // While the grid is locked, AddChange only queues. EndUpdate then runs whatever merging and
    // covering leave, in the listed order.
    Grid->BeginUpdate();
    for (TcxCustomGridChange* change : c.Make(this)) Grid->AddChange(change);
    EXPECT_TRUE(RunsOf(TakeLog()).empty()) << "nothing runs while the grid is locked";
    Grid->EndUpdate();
    EXPECT_EQ(RunsOf(TakeLog()), c.Expected);
}

std::vector<TQueueCase> QueueCases()
{
    using V = std::vector<TcxCustomGridChange*>;
    // A later layout of the same view merges into the first one. A later layout or size change of
    // the whole grid (null view) or of a master covers an earlier layout of a detail, but never
    // the other way round. A size change of the layout's own view does not cover it. View changes
    // neither merge nor get covered.
    return {
        {"ThreeLayoutsOfOneViewRunOnce",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TLayout("a", q->View1()), new TLayout("b", q->View1()), new TLayout("c", q->View1())};
         },
         {"a"}},
        {"DetailLayoutCoveredByGridWideLayout",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TLayout("detail", q->Clone()), new TLayout("grid", nullptr)};
         },
         {"grid"}},
        {"DetailLayoutCoveredByMasterLayout",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TLayout("detail", q->Clone()), new TLayout("master", q->View1())};
         },
         {"master"}},
        {"MasterLayoutNotCoveredByDetailLayout",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TLayout("master", q->View1()), new TLayout("detail", q->Clone())};
         },
         {"master", "detail"}},
        {"LayoutCoveredByLaterSizeOfMaster",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TLayout("detail", q->Clone()), new TSizeChange("size", q->View1())};
         },
         {"size"}},
        {"LayoutNotCoveredBySizeOfItsOwnView",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TLayout("layout", q->View1()), new TSizeChange("size", q->View1())};
         },
         {"layout", "size"}},
        {"EarlierChangeKeptInItsPlaceWhenMerged",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             // size2 merges into size1, which stays ahead of the clone's layout. So no size change
             // comes after that layout to cover it, and both size1 and layout run.
             return V{new TSizeChange("size1", q->View1()), new TLayout("layout", q->Clone()), new TSizeChange("size2", q->View1())};
         },
         {"size1", "layout"}},
        {"SizeChangesDifferingInViewOnlyBothRun",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             // The third argument is the view-only flag. Size changes that differ only in it do
             // not merge.
             return V{new TSizeChange("whole", q->View1(), false), new TSizeChange("viewonly", q->View1(), true)};
         },
         {"whole", "viewonly"}},
        {"ViewChangesAreNeverMerged",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TViewChange("v1", q->View1()), new TViewChange("v2", q->View1())};
         },
         {"v1", "v2"}},
        {"ViewChangeNeverCovered",
         [](GridChangesTest* t) {
             auto* q = static_cast<GridQueueTable*>(t);
             return V{new TViewChange("paint", q->View1()), new TLayout("grid", nullptr)};
         },
         {"paint", "grid"}},
    };
}

// Each instance is named after its case's Name.
INSTANTIATE_TEST_SUITE_P(Cases, GridQueueTable, ::testing::ValuesIn(QueueCases()),
                         [](const ::testing::TestParamInfo<TQueueCase>& info) { return std::string(info.param.Name); });

// The runs of the queue and the whole-grid layouts among them.
std::vector<std::string> RunsAndGridLayouts(const std::vector<std::string>& ALog)
{
    std::vector<std::string> out;
    for (const auto& s : ALog)
        if (s.rfind("run:", 0) == 0 || s == "layout:grid") out.push_back(s);
    return out;
}

struct TGridLayoutCase {
    const char* Name;
    // Builds the changes, in submission order, over the shown view.
    std::function<std::vector<TcxCustomGridChange*>(TcxGridTestView*)> Make;
    std::vector<std::string> Expected;
};

class GridLayoutOfQueuedSizes : public GridChangesTest, public ::testing::WithParamInterface<TGridLayoutCase> {};

// A size change of the shown view, or of the whole grid, asks for the grid
// to be laid out; queued with others, the grid is laid out once for them,
// and before any change that may read the layout.
TEST_P(GridLayoutOfQueuedSizes, LaysTheGridOutOnceBeforeWhatReadsIt)
{
    const TGridLayoutCase& c = GetParam();
    // Giving the grid a size makes layouts take place, and TakeLog drops what that sizing logged.
    Grid->SetBounds(0, 0, 300, 200);
    TakeLog();
    Grid->BeginUpdate();
    for (TcxCustomGridChange* change : c.Make(V1)) Grid->AddChange(change);
    Grid->EndUpdate();
    EXPECT_EQ(RunsAndGridLayouts(TakeLog()), c.Expected);
    // After the queue, View1's site fills the client bounds of the grid's details site, so the
    // grid layout really was applied.
    EXPECT_EQ(V1->Site()->BoundsRect(), Grid->ViewInfo()->DetailsSiteViewInfo()->GetClientBounds());
}

std::vector<TGridLayoutCase> GridLayoutCases()
{
    using V = std::vector<TcxCustomGridChange*>;
    return {
        {"SizesOfTheGridAndOfTheView",
         [](TcxGridTestView* v) { return V{new TSizeChange("grid", nullptr), new TSizeChange("view", v, true)}; },
         {"run:grid", "run:view", "layout:grid"}},
        {"SizesOfTheViewWholeAndAlone",
         [](TcxGridTestView* v) { return V{new TSizeChange("whole", v), new TSizeChange("alone", v, true)}; },
         {"run:whole", "run:alone", "layout:grid"}},
        {"RepaintBetweenSizes",
         [](TcxGridTestView* v) {
             // A view change may read the layout, so the grid is laid out before "paint" and laid
             // out again after the size change that follows.
             return V{new TSizeChange("whole", v), new TViewChange("paint", v), new TSizeChange("alone", v, true)};
         },
         {"run:whole", "layout:grid", "run:paint", "run:alone", "layout:grid"}},
        // The view's layout is part of the grid's the sizes asked for.
        {"ViewLayoutBetweenSizes",
         [](TcxGridTestView* v) {
             return V{new TSizeChange("grid", nullptr), new TLayout("view", v), new TSizeChange("alone", v, true)};
         },
         {"run:grid", "run:alone", "layout:grid"}},

        {"WholeGridLayoutAfterSizes",
         [](TcxGridTestView* v) {
             return V{new TSizeChange("whole", v), new TSizeChange("alone", v, true), new TLayout("grid", nullptr)};
         },
         {"run:whole", "run:alone", "run:grid", "layout:grid"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, GridLayoutOfQueuedSizes, ::testing::ValuesIn(GridLayoutCases()),
                         [](const ::testing::TestParamInfo<TGridLayoutCase>& info) { return std::string(info.param.Name); });

TEST_F(GridChangesTest, AFailingSizeChangeLeavesNoLayoutWaiting)
{
    Grid->SetBounds(0, 0, 300, 200);
    TakeLog();
    Grid->BeginUpdate();
    // "a" runs and then "bad" throws. No "layout:grid" follows, because the whole-grid layout that
    // was waiting is dropped along with the failure.
    Grid->AddChange(new TSizeChange("a", V1));
    auto* failing = new TSizeChange("bad", V1, true);
    failing->Raise = true;
    Grid->AddChange(failing);
    EXPECT_THROW(Grid->EndUpdate(), Exception);
    EXPECT_EQ(RunsAndGridLayouts(TakeLog()), (std::vector<std::string>{"run:a", "run:bad"}));
    // The next whole-grid request is laid out at once, as any unlocked change.
    Grid->AddChange(new TSizeChange("next", V1));
    EXPECT_EQ(RunsAndGridLayouts(TakeLog()), (std::vector<std::string>{"run:next", "layout:grid"}));
}

TEST_F(GridChangesTest, UnlockedChangesRunAtOnce)
{
    Grid->AddChange(new TLayout("now", V1));
    EXPECT_EQ(RunsOf(TakeLog()), std::vector<std::string>{"now"});
}

TEST_F(GridChangesTest, NestedLocksRunOnlyAtTheOutermostEnd)
{
    Grid->BeginUpdate();
    Grid->BeginUpdate();
    Grid->AddChange(new TLayout("a", V1));
    Grid->EndUpdate();
    EXPECT_TRUE(RunsOf(TakeLog()).empty());
    Grid->EndUpdate();
    EXPECT_EQ(RunsOf(TakeLog()), std::vector<std::string>{"a"});
    Grid->EndUpdate();   // at lock 0: nothing
    EXPECT_FALSE(Grid->IsUpdateLocked());
}

TEST_F(GridChangesTest, CancelUpdateDropsTheQueueOnlyAtTheLastLock)
{
    Grid->CancelUpdate();   // lock 0: nothing happens
    EXPECT_FALSE(Grid->IsUpdateLocked());

    Grid->BeginUpdate();
    Grid->AddChange(new TLayout("a", V1));
    Grid->AddChange(new TSizeChange("b", V1));
    // At the last lock, CancelUpdate frees the queued changes without running them. The zero live
    // count shows they were deleted, not just forgotten.
    Grid->CancelUpdate();
    EXPECT_TRUE(RunsOf(TakeLog()).empty());
    EXPECT_EQ(Grid->ChangeCount(), 0);
    EXPECT_EQ(GLiveChanges, 0);
}

TEST_F(GridChangesTest, ChangesSubmittedWhileTheQueueRunsRunAtOnce)
{
    // Submits a layout from inside its own Execute while the queue runs. That inner change runs at
    // once, before "last", instead of joining the end of the queue.
    class TSubmitting : public TLogged<TcxGridViewChange> {
    public:
        using TLogged::TLogged;
        void Execute() override
        {
            TLogged::Execute();
            Grid()->AddChange(new TLayout("inner", GridView));
        }
    };
    Grid->BeginUpdate();
    Grid->AddChange(new TSubmitting("outer", V1));
    Grid->AddChange(new TViewChange("last", V1));
    Grid->EndUpdate();
    EXPECT_EQ(RunsOf(TakeLog()), (std::vector<std::string>{"outer", "inner", "last"}));
}

TEST_F(GridChangesTest, AFailingChangeIsFreedAndTheRestDropped)
{
    Grid->BeginUpdate();
    // The failing change is the first in the queue. "after" is freed without running, and the lock
    // is released even though EndUpdate throws.
    auto* failing = new TLayout("bad", V1);
    failing->Raise = true;
    Grid->AddChange(failing);
    Grid->AddChange(new TViewChange("after", V1));
    EXPECT_THROW(Grid->EndUpdate(), Exception);
    EXPECT_EQ(RunsOf(TakeLog()), std::vector<std::string>{"bad"});
    EXPECT_EQ(GLiveChanges, 0);
    EXPECT_FALSE(Grid->IsUpdateLocked());

    // Unlocked, a failing change throws out of AddChange itself and is still freed.
    auto* failingNow = new TLayout("now", V1);
    failingNow->Raise = true;
    EXPECT_THROW(Grid->AddChange(failingNow), Exception);
    EXPECT_EQ(GLiveChanges, 0);
}

TEST_F(GridChangesTest, AViewLeavingTheGridTakesItsQueuedChanges)
{
    TcxGridTestView* other = GridTesting::MakeView(Grid, "Other");
    Grid->BeginUpdate();
    Grid->AddChange(new TViewChange("mine", other));
    Grid->AddChange(new TViewChange("kept", V1));
    Grid->AddChange(new TViewChange("mine2", other));
    // Freeing the view removes both of its queued changes and leaves only View1's.
    FreeObject(other);
    EXPECT_EQ(Grid->ChangeCount(), 1);
    Grid->EndUpdate();
    EXPECT_EQ(RunsOf(TakeLog()), std::vector<std::string>{"kept"});
}

TEST_F(GridChangesTest, ViewWithoutAGridRunsItsChangeAtOnceWithoutAControl)
{
    // This view has no owner and no grid. "seen" starts as Grid, so a null value afterwards proves
    // Execute ran and saw no control.
    auto* loose = static_cast<TcxGridTestView*>(TcxGridTestView::StaticClass()->Create(nullptr));
    TcxControl* seen = Grid;
    class TProbe : public TcxGridViewChange {
    public:
        TProbe(TcxCustomGridView* V, TcxControl** ASeen) : TcxGridViewChange(V), FSeen(ASeen) {}
        void Execute() override { *FSeen = Control; }
        TcxControl** FSeen;
    };
    EXPECT_TRUE(loose->Changed(new TProbe(loose, &seen)));
    EXPECT_EQ(seen, nullptr);
    FreeObject(loose);
}

TEST_F(GridChangesTest, ViewDropsWhatIsSentWhileItCalculates)
{
    Grid->SetBounds(0, 0, 300, 200);
    bool accepted = true;
    // Sends a change from inside the view's calculation. Changed returns false, the change never
    // runs, and TearDown's live count shows it was freed.
    V1->TestViewInfo()->OnCalculate = [&] { accepted = V1->Changed(new TViewChange("inner", V1)); };
    TakeLog();
    V1->LayoutChanged(true);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(RunsOf(TakeLog()).empty());
    // Cleared because the handler captures the local "accepted" by reference.
    V1->TestViewInfo()->OnCalculate = nullptr;
}

TEST_F(GridChangesTest, LayoutChangeCalculatesTheViewAtItsSiteAndReportsIt)
{
    Grid->SetBounds(0, 0, 300, 200);
    TakeLog();
    V1->LayoutChanged(true);
    // A layout change logs the calculation first, then the layout report.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"calc:View1", "layout:View1"}));
    EXPECT_EQ(V1->Site()->Parent(), Grid);
    EXPECT_EQ(V1->Site()->BoundsRect(), Grid->ViewInfo()->DetailsSiteViewInfo()->GetClientBounds());
}

}  // namespace
