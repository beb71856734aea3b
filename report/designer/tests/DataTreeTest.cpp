// The data tree's nodes and insert texts, the collapsed data sets kept from
// one window to the next, and the report tree in step with the selection.
#include "GuiTesting.h"
#include "Lists.h"
#include "RecordingHost.h"
#include "fs_iinterpreter.h"
#include "frxClass.h"
#include "frxDataTree.h"
#include "frxDesgnCtrls.h"
#include "frxVariables.h"
#include "frxrcDesgn.h"
#include "SurfaceFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shared setup for these tests. Host is declared before Scope because members are built in
// declaration order and Scope is built from Host. The constructor brings up the GUI test layer and
// the class and designer resources before any form is made, and adds data sets to Report under the
// given field names.
struct Fixture {
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    THostScope Scope{Host};
    TfrxReport Report{nullptr};
    Fixture()
    {
        GuiTest::Init();
        frxClass::Initialize();
        frxrcDesgn::Initialize();
        Report.EngineOptions()->SilentMode = true;
    }
    TfrxUserDataSet* AddDataSet(const char* name, std::initializer_list<const char*> fields)
    {
        return AddUserDataSet(Report, name, fields);
    }
};

// Walks every node at every level in GetNext order and returns the first whose text starts with
// prefix (rfind at position 0 is a starts-with test), so "Copy(" finds a longer function text. It
// returns nullptr on an empty tree or when nothing matches.
TTreeNode* FindNode(TTreeView* t, const std::string& prefix)
{
    for (TTreeNode* n = t->Items()->Count() ? t->Items()->Item(0) : nullptr; n; n = n->GetNext())
        if (n->Text().rfind(prefix, 0) == 0) return n;
    return nullptr;
}

// Activates the page before selecting so GetInsertText reads that page's tree. A missing node
// yields a marker text instead of a null selection, so the failing comparison names the prefix
// that was not found.
std::string InsertFor(TfrxDataTreeForm& f, TTabSheet* page, TTreeView* tree, const std::string& prefix)
{
    f.Tabs->SetActivePage(page);
    TTreeNode* n = FindNode(tree, prefix);
    if (!n) return "(no node " + prefix + ")";
    tree->SetSelected(n);
    return f.GetInsertText();
}

TEST(DataTree, NodesAndInsertTexts)
{
    Fixture x;
    x.AddDataSet("d0", {"Name", "Phone"});
    x.Report.Variables()->Add()->Name = " 学员";   // a category
    x.Report.Variables()->AddToCategory("学员", "Fee", 0);
    x.Report.Script()->AddVariable("Counter", "Integer", 0);
    TfrxDataTreeForm f(nullptr);
    f.SetReport(&x.Report);
    f.UpdateItems();
    TTreeNode* root = f.DataTree->Items()->Item(0);
    EXPECT_EQ(root->Text(), "数据");
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Item(0)->Text(), "d0");
    EXPECT_EQ(root->Item(0)->Count(), 2);
    // A data set starts expanded unless its name is in the shared collapsed list, which the
    // CollapsedDataSets test exercises.
    EXPECT_TRUE(root->Item(0)->Expanded());
    EXPECT_EQ(root->Item(0)->ImageIndex(), 53);
    EXPECT_EQ(root->Item(0)->Item(0)->ImageIndex(), 54);

    // An empty Want marks a node that gives no insert text: a data set, a category or a tree root.
    struct Case { TTabSheet* Page; TTreeView* Tree; std::string Node, Want; };
    const Case cases[] = {
        {f.DataTS, f.DataTree, "Name", "<d0.\"Name\">"},
        {f.DataTS, f.DataTree, "d0", ""},   // not a leaf
        {f.DataTS, f.DataTree, "数据", ""},
        {f.VariablesTS, f.VariablesTree, "Page#", "<Page#>"},
        {f.VariablesTS, f.VariablesTree, "Fee", "<Fee>"},
        {f.VariablesTS, f.VariablesTree, "Counter", "Counter"},   // a script variable as it is
        {f.VariablesTS, f.VariablesTree, "系统变量", ""},
        {f.FunctionsTS, f.FunctionsTree, "Copy(", "Copy(,,)"},
        {f.FunctionsTS, f.FunctionsTree, "Date:", "Date"},
        {f.FunctionsTS, f.FunctionsTree, "函数", ""},
    };
    // The node prefix is streamed into each failure so the failing row is named.
    for (const Case& c : cases) EXPECT_EQ(InsertFor(f, c.Page, c.Tree, c.Node), c.Want) << c.Node;
    EXPECT_TRUE(FindNode(f.VariablesTree, "学员"));
    // The table's last rows leave the functions page active, so the data page is not.
    EXPECT_FALSE(f.IsDataPageActive());
    // The window's texts come from the designer's text table.
    EXPECT_EQ(f.Caption(), "数据树");
    EXPECT_EQ(f.InsFieldCB->Caption(), "插入字段");
    EXPECT_EQ(f.InsCaptionCB->Caption(), "插入标题");
    EXPECT_EQ(f.DataTS->Caption(), "数据");
    EXPECT_EQ(f.VariablesTS->Caption(), "变量");
    EXPECT_EQ(f.FunctionsTS->Caption(), "函数");
    // A function's declaration and description show under the tree.
    f.FunctionsTree->SetSelected(FindNode(f.FunctionsTree, "Copy("));
    // A starts-with check: only the start of the declaration is fixed. The full caption is printed
    // on failure.
    EXPECT_EQ(f.FunctionNameL->Caption().rfind("function Copy(", 0), 0u) << f.FunctionNameL->Caption();
    f.FunctionsTree->SetSelected(FindNode(f.FunctionsTree, "函数"));
    // Selecting a category node clears the declaration label.
    EXPECT_EQ(f.FunctionNameL->Caption(), "");
}

TEST(DataTree, NoDataSetsAndHiddenFunctions)
{
    Fixture x;
    // A method added under category "hidden" must not appear in the functions tree, while one
    // under "ctOther" must.
    x.Report.Script()->AddMethod("function Secret: Integer", nullptr, "hidden", "");
    x.Report.Script()->AddMethod("function Visible: Integer", nullptr, "ctOther", "");
    TfrxDataTreeForm f(nullptr);
    f.SetReport(&x.Report);
    f.UpdateItems();
    // With no data sets, the data tree holds one childless root that carries the notice text.
    EXPECT_EQ(f.DataTree->Items()->Item(0)->Text(), "没有数据库可以使用");
    EXPECT_EQ(f.DataTree->Items()->Item(0)->Count(), 0);
    EXPECT_FALSE(FindNode(f.FunctionsTree, "Secret"));
    EXPECT_TRUE(FindNode(f.FunctionsTree, "Visible"));
}

TEST(DataTree, CollapsedDataSetsOutliveTheWindow)
{
    Fixture x;
    x.AddDataSet("d0", {"A"});
    x.AddDataSet("d1", {"B"});
    // CollapsedDataSets is static and shared by every form, so it is cleared before and after this
    // test to keep other tests independent of it.
    TfrxDataTreeForm::CollapsedDataSets().clear();
    {
        TfrxDataTreeForm f(nullptr);
        f.SetReport(&x.Report);
        f.UpdateItems();
        FindNode(f.DataTree, "d0")->SetExpanded(false);
        // The second UpdateItems rebuilds the tree, and the collapsed state must come back from
        // the stored list.
        f.UpdateItems();   // a refresh keeps what the operator collapsed
        EXPECT_FALSE(FindNode(f.DataTree, "d0")->Expanded());
    }
    // The list holds each collapsed name followed by a comma, so collapsing only d0 gives "d0,".
    EXPECT_EQ(TfrxDataTreeForm::CollapsedDataSets(), "d0,");
    TfrxDataTreeForm g(nullptr);
    g.SetReport(&x.Report);
    g.UpdateItems();
    EXPECT_FALSE(FindNode(g.DataTree, "d0")->Expanded());
    EXPECT_TRUE(FindNode(g.DataTree, "d1")->Expanded());
    TfrxDataTreeForm::CollapsedDataSets().clear();
}

// A minimal designer selection. The interface getters are const but hand back lists the form
// changes, hence the const_cast. Sel is what the report tree reads to pick its node and writes
// when the user picks one.
struct TSelection : IfrxDesignerSelection {
    TfrxReport* R;
    TfrxPage* P;
    TList Objs, Sel;
    TSelection(TfrxReport* r, TfrxPage* p) : R(r), P(p) {}
    TfrxReport* Report() const override { return R; }
    TfrxPage* Page() const override { return P; }
    TList* Objects() const override { return const_cast<TList*>(&Objs); }
    TList* SelectedObjects() const override { return const_cast<TList*>(&Sel); }
};

// Names the component and returns the same pointer, so a member initialiser can create and name it
// in one expression.
template <class T> T* Named(T* c, const char* name)
{
    c->SetName(name);
    return c;
}

// A page with a data band holding a memo, and the object tree over them.
struct ReportTreeFixture : Fixture {
    // The initialisers run in declaration order: Page before Band before Memo, and S after Page. F
    // is bound to S only in the constructor body.
    TfrxReportPage* Page = Named(new TfrxReportPage(&Report), "Page1");
    TfrxMasterData* Band = Named(new TfrxMasterData(Page), "MasterData1");
    TfrxMemoView* Memo = Named(new TfrxMemoView(Band), "Memo1");
    TSelection S{&Report, Page};
    TfrxReportTreeForm F{nullptr};
    ReportTreeFixture() { F.SetDesigner(&S); }
};

TEST(ReportTree, MirrorsComponentsAndSelection)
{
    ReportTreeFixture x;
    TfrxMasterData* band = x.Band;
    TSelection& s = x.S;
    TfrxReportTreeForm& f = x.F;
    s.Sel.Add(x.Memo);
    int events = 0;
    f.OnSelectionChanged = [&](TObject*) { ++events; };
    f.UpdateItems();
    std::vector<std::string> names;
    // Nodes() lists the tree in the same order as the component hierarchy: report, page, band,
    // memo.
    for (TTreeNode* n : f.Nodes()) names.push_back(n->Text());
    EXPECT_EQ(names, (std::vector<std::string>{"Report", "Page1", "MasterData1", "Memo1"}));
    EXPECT_EQ(f.Nodes()[0]->ImageIndex(), 76);
    EXPECT_EQ(f.Nodes()[1]->ImageIndex(), 77);
    EXPECT_EQ(f.Nodes()[2]->ImageIndex(), 79);
    EXPECT_EQ(f.Nodes()[3]->ImageIndex(), 75);
    EXPECT_EQ(f.Tree->Selected(), f.Nodes()[3]);
    EXPECT_EQ(events, 0);   // the refill's own selection raises nothing
    // A user selection writes back into the designer selection, replacing the memo with the band,
    // and raises one event.
    f.Tree->SetSelected(f.Nodes()[2]);
    EXPECT_EQ(events, 1);
    ASSERT_EQ(s.Sel.Count(), 1);
    EXPECT_EQ(s.Sel.Items(0), band);
}

// The tree is refreshed after every change of selection: it keeps its nodes
// while what it shows stays the same, and shows every change of names,
// objects and places.
TEST(ReportTree, RefillsOnlyWhenWhatItShowsChanges)
{
    ReportTreeFixture x;
    TfrxMasterData* band = x.Band;
    // A second band on the same page, used as the target of the later move.
    auto* other = Named(new TfrxMasterData(x.Page), "MasterData2");
    TfrxMemoView* memo = x.Memo;
    TSelection& s = x.S;
    TfrxReportTreeForm& f = x.F;
    f.UpdateItems();
    // Each caption is indented by one space per level, so "   MemoName" is a level-3 node.
    auto captions = [&] {
        std::vector<std::string> r;
        for (TTreeNode* n = f.Tree->Items()->GetFirstNode(); n; n = n->GetNext())
            r.push_back(std::string(n->Level(), ' ') + n->Text());
        return r;
    };
    // Node pointers are copied so that identity, not just text, can be compared after a refresh.
    const std::vector<TTreeNode*> nodes = f.Nodes();
    // A new selection alone: the same nodes, the new one selected, none when nothing is.
    s.Sel.Add(memo);
    f.UpdateItems();
    EXPECT_EQ(f.Nodes(), nodes);
    EXPECT_EQ(f.Tree->Selected(), f.Nodes()[3]);
    s.Sel.Clear();
    f.UpdateItems();
    EXPECT_EQ(f.Tree->Selected(), nullptr);

    using Shown = std::vector<std::string>;
    // The cases run cumulatively in order. The move acts on the renamed memo, and the removal
    // deletes it, so each expected tree assumes every earlier change.
    struct Case {
        const char* What;
        std::function<void()> Change;
        Shown Expected;
    } cases[] = {
        {"renamed", [&] { memo->SetName("MemoName"); },
         {"Report", " Page1", "  MasterData1", "   MemoName", "  MasterData2"}},
        {"moved", [&] { memo->SetParent(other); },
         {"Report", " Page1", "  MasterData1", "  MasterData2", "   MemoName"}},
        {"added", [&] { (new TfrxMemoView(band))->SetName("Memo2"); },
         {"Report", " Page1", "  MasterData1", "   Memo2", "  MasterData2", "   MemoName"}},
        {"removed", [&] { delete memo; },
         {"Report", " Page1", "  MasterData1", "   Memo2", "  MasterData2"}},
    };
    for (const Case& k : cases) {
        k.Change();
        f.UpdateItems();
        EXPECT_EQ(captions(), k.Expected) << k.What;
        // After each refill, Nodes() must match the tree's item count exactly, leaving no entry
        // for a node that is gone.
        EXPECT_EQ(int(f.Nodes().size()), f.Tree->Items()->Count()) << k.What;
    }
}

}  // namespace
