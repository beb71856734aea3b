// Record numbers the sum list gives a data set that cannot number its own
// records, kept through inserts, deletes, filters and a master's scrolling,
// and the grid's vertical scroll bar built on them.
#include "DBClient.h"
#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "DBSumLst.h"
#include "GuiTesting.h"
#include "TypInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Students of a set that cannot number its records, as some servers' result
// sets; it may name a master source whose current record chooses its rows.
class TUnnumberedStudentsSet : public TClientDataSet {
    QZ_CLASS(TUnnumberedStudentsSet, TClientDataSet)
public:
    explicit TUnnumberedStudentsSet(TComponent* owner = nullptr) : TClientDataSet(owner) {}
    bool IsSequenced() const override { return false; }
    TDataSource* MasterSource() const { return FMaster; }
    TDataSource* FMaster = nullptr;
    static void Define(std::vector<TPropInfo>& p)
    {
        p.push_back(PublishObject<TUnnumberedStudentsSet>("MasterSource", &TUnnumberedStudentsSet::MasterSource));
    }
};
QZ_CLASS_IMPL_PROPS(TUnnumberedStudentsSet, TClientDataSet, TUnnumberedStudentsSet::Define)

namespace {

// Ids 1..5 with names out of alphabetical order and coaches 1, 2, 1, 2, 1.
std::unique_ptr<TUnnumberedStudentsSet> Students()
{
    auto ds = std::make_unique<TUnnumberedStudentsSet>();
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 20);
    ds->FieldDefs()->Add("CoachId", ftInteger);
    ds->CreateDataSet();
    const char* names[] = {"E", "C", "A", "D", "B"};
    for (int i = 0; i < 5; ++i) ds->AppendRecord({i + 1, names[i], i % 2 + 1});
    ds->First();
    return ds;
}

class VirtualRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = Students();
        P.SetDataSet(Ds.get());
        P.SetVirtualRecords(true);
    }
    int Id() const { return Ds->FieldByName("Id")->AsInteger(); }
    // The ids in data-set order; each record's number is checked on the way
    // against its place.
    std::vector<int> NumberedIds()
    {
        std::vector<int> ids;
        for (Ds->First(); !Ds->Eof(); Ds->Next()) {
            ids.push_back(Id());
            EXPECT_EQ(P.VirtualRecNo(), int(ids.size())) << "record " << Id();
        }
        EXPECT_EQ(P.VirtualRecordCount(), int(ids.size()));
        // And backwards, where a search walks the other way.
        int n = int(ids.size());
        for (Ds->Last(); !Ds->Bof(); Ds->Prior()) EXPECT_EQ(P.VirtualRecNo(), n--) << "record " << Id();
        return ids;
    }
    std::unique_ptr<TUnnumberedStudentsSet> Ds;
    TDBSumListProducer P;
};

TEST_F(VirtualRecords, NumbersFollowTheChangesOfTheSet)
{
    struct TCase {
        const char* Name;
        std::function<void(TDataSet*)> Change;
        std::vector<int> Ids;
    } cases[] = {
        {"after the pass", [](TDataSet*) {}, {1, 2, 3, 4, 5}},
        {"a record inserted before the third is posted at its place",
         [](TDataSet* d) {
             d->Locate("Id", 3, {});
             d->Insert();
             d->FieldByName("Id")->SetAsInteger(6);
             d->Post();
         },
         {1, 2, 6, 3, 4, 5}},
        {"an appended record is the last",
         [](TDataSet* d) { d->AppendRecord({7, "F", 1}); },
         {1, 2, 6, 3, 4, 5, 7}},
        {"a deleted record leaves no gap",
         [](TDataSet* d) {
             d->Locate("Id", 2, {});
             d->Delete();
         },
         {1, 6, 3, 4, 5, 7}},
        {"a cancelled insert leaves nothing behind",
         [](TDataSet* d) {
             d->First();
             d->Insert();
             d->Cancel();
             d->Last();
             d->Edit();
             d->FieldByName("Name")->SetAsString("G");
             d->Post();
         },
         {1, 6, 3, 4, 5, 7}},
        {"a filter renumbers at the next scroll",
         [](TDataSet* d) {
             d->SetFilter("CoachId = 1");
             d->SetFiltered(true);
         },
         {1, 3, 5, 7}},
        {"the filter removed",
         [](TDataSet* d) { d->SetFiltered(false); },
         {1, 6, 3, 4, 5, 7}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        k.Change(Ds.get());
        EXPECT_TRUE(P.IsVirtuallySequenced());
        EXPECT_EQ(NumberedIds(), k.Ids);
    }
    // Going to a number goes to the record of that place; past the end to the last.
    struct TGo {
        int No, Id;
    } goes[] = {{3, 3}, {1, 1}, {6, 7}, {99, 7}, {0, 1}};
    for (const TGo& g : goes) {
        P.SetVirtualRecNo(g.No);
        EXPECT_EQ(Id(), g.Id) << "number " << g.No;
    }
}

TEST_F(VirtualRecords, ARefusedDeleteKeepsTheNumbers)
{
    P.SetDataSet(nullptr);
    Ds->BeforeDelete = [](TDataSet*) { throw Exception("不能删除"); };
    P.SetDataSet(Ds.get());
    Ds->Locate("Id", 4, {});
    EXPECT_THROW(Ds->Delete(), Exception);
    EXPECT_EQ(NumberedIds(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(VirtualRecords, ASortedSetIsNumberedInItsNewOrderOnceRecalculated)
{
    Ds->SetIndexFieldNames("Name");
    P.RecalculateAll();
    EXPECT_EQ(NumberedIds(), (std::vector<int>{3, 5, 2, 4, 1}));
    // A record posted into the sorted set lands at its sorted place.
    Ds->Locate("Id", 2, {});
    Ds->Insert();
    Ds->FieldByName("Id")->SetAsInteger(6);
    Ds->FieldByName("Name")->SetAsString("BB");
    Ds->Post();
    EXPECT_EQ(NumberedIds(), (std::vector<int>{3, 5, 6, 2, 4, 1}));
}

TEST_F(VirtualRecords, WhenTheSetsOwnNumbersServe)
{
    // A sequenced set, or virtual records off or the producer stopped: the
    // set's own numbering (none for this set, which the grid then shows as
    // a three-position bar).
    P.SetVirtualRecords(false);
    EXPECT_FALSE(P.IsVirtuallySequenced());
    EXPECT_EQ(P.VirtualRecordCount(), 5);
    P.SetVirtualRecords(true);
    EXPECT_TRUE(P.IsVirtuallySequenced());
    P.SetActive(false);
    EXPECT_FALSE(P.IsVirtuallySequenced());
    P.SetActive(true);
    Ds->Last();
    EXPECT_EQ(P.VirtualRecNo(), 5);

    auto numbered = DBGridTest::FiveStudents();
    TDBSumListProducer own;
    own.SetVirtualRecords(true);
    EXPECT_FALSE(own.IsVirtuallySequenced()) << "no data set";
    EXPECT_EQ(own.VirtualRecordCount(), 0);
    own.SetDataSet(numbered.get());
    EXPECT_TRUE(own.IsVirtuallySequenced());
    numbered->MoveBy(2);
    EXPECT_EQ(own.VirtualRecNo(), 3);
    own.SetVirtualRecNo(5);
    EXPECT_EQ(numbered->RecNo(), 5);

    // An empty set counts as numbered: there is nothing to number.
    Ds->EmptyDataSet();
    P.RecalculateAll();
    EXPECT_TRUE(P.IsVirtuallySequenced());
    EXPECT_EQ(P.VirtualRecordCount(), 0);
    Ds->Close();
    EXPECT_EQ(P.FindVirtualBookmark("0:1"), -1) << "closing empties the list";
}

TEST(VirtualRecordsMaster, TheMastersScrollingRecalculates)
{
    // Coaches 1 and 2; the students of the current coach show.
    auto coaches = DBGridTest::MakeStudents({{1, "李教练", true, 0}, {2, "张教练", true, 0}});
    TDataSource coachSource;
    coachSource.SetDataSet(coaches.get());
    auto students = Students();
    students->FMaster = &coachSource;
    students->OnFilterRecord = [&](TDataSet* d, bool& accept) {
        accept = d->FieldByName("CoachId")->AsInteger() == coaches->FieldByName("Id")->AsInteger();
    };
    students->SetFiltered(true);
    int masterScrolls = 0;
    // The application's own handler re-reads the students; it runs first.
    coaches->AfterScroll = [&](TDataSet*) {
        ++masterScrolls;
        students->Refresh();
    };
    TDBSumListProducer p;
    TDBSum* count = p.SumCollection()->Add();
    count->SetGroupOperation(goCount);
    p.SetDataSet(students.get());
    p.SetVirtualRecords(true);
    ASSERT_EQ(p.MasterDataSet(), coaches.get());
    EXPECT_EQ(count->AggregateValue.ToDouble(), 3);
    EXPECT_EQ(p.VirtualRecordCount(), 3);
    coaches->Next();
    EXPECT_EQ(masterScrolls, 1);
    EXPECT_EQ(count->AggregateValue.ToDouble(), 2) << "coach 2 has two students";
    EXPECT_EQ(p.VirtualRecordCount(), 2);
    students->Last();
    EXPECT_EQ(p.VirtualRecNo(), 2);
    // Stopping gives the master its handler back.
    p.SetActive(false);
    EXPECT_EQ(p.MasterDataSet(), nullptr);
    coaches->First();
    EXPECT_EQ(masterScrolls, 2);
    EXPECT_EQ(count->AggregateValue.ToDouble(), 0);
}

TEST(VirtualRecordsGrid, TheScrollBarOfAnUnnumberedSet)
{
    auto ds = std::make_unique<TUnnumberedStudentsSet>();
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->CreateDataSet();
    for (int i = 1; i <= 40; ++i) ds->AppendRecord({i});
    ds->First();
    DBGridTest::TGridHost host(ds.get(), 300, 200);
    TDBGridEh* g = host.Grid;
    auto info = [&] {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        GetScrollInfo(g->Handle(), SB_VERT, &si);
        return si;
    };
    auto scroll = [&](int code, int pos) {
        SetScrollPos(g->Handle(), SB_VERT, pos, 1);
        g->Perform(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    };
    auto id = [&] { return ds->FieldByName("Id")->AsInteger(); };
    // Without record numbers: the thumb is at the top, the middle or the bottom.
    EXPECT_EQ(info().nMax, 4);
    ds->MoveBy(10);
    g->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(info().nPos, 2);
    scroll(SB_THUMBPOSITION, 4);
    EXPECT_EQ(id(), 40);
    // With the sum list's numbers the bar is proportional.
    g->SumList()->SetVirtualRecords(true);
    g->SumList()->SetActive(true);
    ds->First();
    ds->MoveBy(9);
    const int page = g->VisibleDataRowCount();
    TScrollInfo si = info();
    EXPECT_EQ(si.nMin, 1);
    EXPECT_EQ(si.nMax, 40 + page - 1);
    EXPECT_EQ(si.nPos, 10);
    scroll(SB_THUMBPOSITION, 25);
    EXPECT_EQ(id(), 25);
    EXPECT_EQ(info().nPos, 25);
    g->VertScrollBar()->SetTracking(true);
    scroll(SB_THUMBTRACK, 30);
    EXPECT_EQ(id(), 30);
    ds->Delete();
    EXPECT_EQ(info().nMax, 39 + page - 1);
}

} // namespace
