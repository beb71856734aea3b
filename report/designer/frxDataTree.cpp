/*
 * Builds and fills two tool windows of the designer. The data tree form holds three tabs of
 * read-only trees: data sets with their fields, variables (report categories, script variables and
 * a fixed list of system names), and functions read from the scripts' contents as XML.
 * GetInsertText turns the selected leaf into the text to insert. The names of collapsed data-set
 * nodes outlive the form in a process-wide string, which is read on the first fill and written
 * back on destruction. The report tree form mirrors the report's component tree, rebuilds only
 * when a flat description of it changes, and copies a clicked node into the designer's selection.
 */
#include "frxDataTree.h"

#include "Classes.h"
#include "Graphics.h"
#include "Lists.h"
#include "SysUtils.h"
#include "fs_iinterpreter.h"
#include "fs_itools.h"
#include "fs_xml.h"
#include "frxClass.h"
#include "frxDesgnCtrls.h"
#include "frxRes.h"
#include "frxVariables.h"

#include <algorithm>
#include <cctype>

QZ_CLASS_IMPL(TfrxDataTreeForm, TForm)
QZ_CLASS_IMPL(TfrxReportTreeForm, TForm)

namespace {

std::string Res(const char* key) { return frxRes::Resources().Get(key); }

// Gives the normal, selected and state picture the same index, so a node looks the same whether it
// is selected or not.
void SetImage(TTreeNode* n, int index)
{
    n->SetImageIndex(index);
    n->SetSelectedIndex(index);
    n->SetStateIndex(index);
}

// Each tree of the data form is made here: read-only, no root lines, dragged automatically, and
// sharing the resource button images.
TTreeView* MakeTree(TComponent* owner, TWinControl* parent)
{
    auto* t = new TTreeView(owner);
    t->SetParent(parent);
    t->SetAlign(alClient);
    t->SetReadOnly(true);
    t->SetShowRoot(false);
    t->SetIndent(19);
    t->SetDragMode(dmAutomatic);
    t->SetImages(frxRes::Resources().ButtonImageList());
    // Nodes with children are drawn in bold.
    t->OnCustomDrawItem = [](TCustomTreeView* sender, TTreeNode* node, TCustomDrawState, bool&) {
        TFontStyles st;
        if (node->Count() > 0) st.Include(fsBold);
        sender->Canvas()->Font()->SetStyle(st);
    };
    return t;
}

// ASCII lowercase copy; the cast to unsigned char keeps bytes above 127 from reaching tolower as
// negative values.
std::string Lower(std::string s)
{
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

// ---- data tree --------------------------------------------------------------------------------

std::string& TfrxDataTreeForm::CollapsedDataSets()
{
    // A function-local static keeps the list for the whole process and across every data tree
    // form. It starts empty, so on the very first fill every data set is expanded.
    static std::string collapsed;
    return collapsed;
}

TfrxDataTreeForm::TfrxDataTreeForm(TComponent* owner) : TForm(owner), FContents(std::make_unique<TfsXMLItem>())
{
    SetCaption("数据树");
    SetFormStyle(fsStayOnTop);
    SetBorderStyle(bsSizeToolWin);
    Tabs = new TPageControl(this);
    Tabs->SetName("Tabs");
    Tabs->SetParent(this);
    // The page control's frame lies just outside the window.
    OnResize = [this](TObject*) {
        // For a 200 by 150 client area the tabs get the bounds (-4, 0, 208, 154).
        Tabs->SetBounds(-4, 0, ClientWidth() + 8, ClientHeight() + 4);
    };
    auto sheet = [&](const char* name, const char* caption) {
        auto* s = new TTabSheet(this);
        s->SetName(name);
        s->SetPageControl(Tabs);
        s->SetCaption(caption);
        return s;
    };
    DataTS = sheet("DataTS", "数据");
    VariablesTS = sheet("VariablesTS", "变量");
    FunctionsTS = sheet("FunctionsTS", "函数");
    CBPanel = new TPanel(this);
    CBPanel->SetParent(DataTS);
    CBPanel->SetAlign(alBottom);
    CBPanel->SetHeight(40);
    CBPanel->SetVisible(false);
    InsFieldCB = new TCheckBox(this);
    InsFieldCB->SetName("InsFieldCB");
    InsFieldCB->SetParent(CBPanel);
    InsFieldCB->SetCaption("插入字段");
    InsFieldCB->SetBounds(4, 2, 150, 17);
    InsFieldCB->SetChecked(true);
    InsCaptionCB = new TCheckBox(this);
    InsCaptionCB->SetName("InsCaptionCB");
    InsCaptionCB->SetParent(CBPanel);
    InsCaptionCB->SetCaption("插入标题");
    InsCaptionCB->SetBounds(4, 20, 150, 17);
    DataTree = MakeTree(this, DataTS);
    VariablesTree = MakeTree(this, VariablesTS);
    auto* hint = new TPanel(this);
    hint->SetParent(FunctionsTS);
    hint->SetAlign(alBottom);
    hint->SetHeight(80);
    auto* splitter = new TSplitter(this);
    splitter->SetParent(FunctionsTS);
    splitter->SetAlign(alBottom);
    FunctionNameL = new TLabel(this);
    FunctionNameL->SetParent(hint);
    FunctionNameL->SetAlign(alTop);
    FunctionNameL->Font()->SetStyle({fsBold});
    FunctionNameL->SetColor(clInfoBk);
    FunctionDescL = new TLabel(this);
    FunctionDescL->SetParent(hint);
    FunctionDescL->SetAlign(alClient);
    FunctionDescL->SetColor(clWhite);
    FunctionDescL->SetWordWrap(true);
    FunctionsTree = MakeTree(this, FunctionsTS);
    // Only the functions tree reacts to a change of node, by filling the name and description
    // labels below it.
    FunctionsTree->OnChange = [this](TObject*, TTreeNode* n) { FunctionsTreeChange(n); };
    for (TTreeView* t : {DataTree, VariablesTree, FunctionsTree})
        t->OnDblClick = [this](TObject* s) {
            if (OnTreeDblClick) OnTreeDblClick(s);
        };
    Tabs->SetActivePage(DataTS);
    frxRes::Resources().LocalizeForm(this);
}

TfrxDataTreeForm::~TfrxDataTreeForm()
{
    // With FUpdating set, FunctionsTreeChange ignores any change events raised while the trees are
    // torn down.
    FUpdating = true;
    // Only a form that has filled at least once saves its collapsed list, so a form that never
    // showed data leaves the list kept from an earlier form as it was.
    if (!FFirstFill) CollapsedDataSets() = CollapsedNow();
}

std::string TfrxDataTreeForm::CollapsedNow() const
{
    std::string list;
    // Reads the first-level children of the root node, and an empty tree gives an empty string.
    // Each collapsed name gets a trailing comma: collapsed Customers and Orders give
    // "Customers,Orders,".
    TTreeNode* root = DataTree->Items()->Count() > 0 ? DataTree->Items()->Item(0) : nullptr;
    if (!root) return list;
    for (int i = 0; i < root->Count(); ++i)
        if (!root->Item(i)->Expanded()) list += root->Item(i)->Text() + ",";
    return list;
}

void TfrxDataTreeForm::SetTreeColor(TColor c)
{
    for (TTreeView* t : {DataTree, VariablesTree, FunctionsTree}) t->SetColor(c);
}

void TfrxDataTreeForm::UpdateItems()
{
    // Data and variables are rebuilt on every call. Clearing FFirstFill afterwards switches
    // FillData from the saved process-wide list to this tree's own collapsed state.
    FillData();
    FillVariables();
    if (FFirstFill) FillFunctions();
    FFirstFill = false;
}

void TfrxDataTreeForm::FillData()
{
    // The first fill restores the state an earlier form saved. Later fills keep what the operator
    // collapsed in this tree, read before the tree is cleared.
    const std::string collapsed = FFirstFill ? CollapsedDataSets() : CollapsedNow();
    TTreeNodes* items = DataTree->Items();
    items->Clear();
    TfrxReportDataSets* sets = FReport ? FReport->DataSets() : nullptr;
    const bool any = sets && sets->Count() > 0;
    // The root's caption comes from resources and depends on whether any data set exists; the root
    // is added even when there is none.
    TTreeNode* root = items->AddChild(nullptr, Res(any ? "dtData" : "dtNoData"));
    SetImage(root, 53);
    for (int i = 0; any && i < sets->Count(); ++i) {
        TfrxDataSet* ds = sets->Items(i)->DataSet();
        // An entry with no data set is skipped and gets no node.
        if (!ds) continue;
        TTreeNode* node = items->AddChildObject(root, ds->UserName(), ds);
        SetImage(node, 53);
        TStringList fields;
        ds->GetFieldList(&fields);
        // Every field node carries its data set as data, which GetInsertText uses to build the
        // field reference.
        for (int f = 0; f < fields.Count(); ++f) SetImage(items->AddChildObject(node, fields.Strings(f), ds), 54);
    }
    root->SetExpanded(true);
    for (int i = 0; i < root->Count(); ++i)
        if (collapsed.find(root->Item(i)->Text() + ",") == std::string::npos) root->Item(i)->SetExpanded(true);
}

void TfrxDataTreeForm::FillVariables()
{
    TTreeNodes* items = VariablesTree->Items();
    items->Clear();
    // FScriptVariables holds nodes of the old tree, so it is emptied together with the tree.
    FScriptVariables.clear();
    TTreeNode* root = items->AddChild(nullptr, Res("dtVar"));
    SetImage(root, 66);
    if (FReport) {
        TfrxVariables* vars = FReport->Variables();
        TStringList cats;
        vars->ListCategories(&cats);
        for (int c = 0; c < cats.Count(); ++c) {
            TTreeNode* cat = items->AddChild(root, cats.Strings(c));
            SetImage(cat, 66);
            TStringList names;
            vars->ListCategoryVariables(cats.Strings(c), &names);
            for (int v = 0; v < names.Count(); ++v) SetImage(items->AddChild(cat, names.Strings(v)), 80);
        }
        // Variables are listed flat under the root only when the report has no categories.
        if (cats.Count() == 0)
            for (int v = 0; v < vars->Count(); ++v) SetImage(items->AddChild(root, vars->Items(v)->Name), 80);
        if (TfsScript* script = FReport->Script()) {
            TfsXMLItem doc;
            fs_itools::WriteContentsXML(script, &doc, false);
            const int vi = doc.Find("Variables");
            TfsXMLItem* el = vi >= 0 ? doc.Items(vi) : nullptr;
            for (int i = 0; el && i < el->Count(); ++i) {
                std::string text = el->Items(i)->Prop("text");
                // The text is cut at the first colon, so "Counter: Integer" shows as "Counter";
                // text without a colon is kept whole.
                text = text.substr(0, text.find(':'));
                TTreeNode* n = items->AddChild(root, text);
                SetImage(n, 80);
                // Recording these nodes lets GetInsertText insert script variables bare rather
                // than in angle brackets.
                FScriptVariables.insert(n);
            }
        }
    }
    TTreeNode* sys = items->AddChild(root, Res("dtSysVar"));
    SetImage(sys, 66);
    for (const char* name : {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#"})
        SetImage(items->AddChild(sys, name), 80);
    VariablesTree->FullExpand();
    root->MakeVisible();
}

void TfrxDataTreeForm::FillFunctions()
{
    // FUpdating blocks FunctionsTreeChange while the tree is cleared and refilled, and is cleared
    // again at the end.
    FUpdating = true;
    FContents->Clear();
    // The global script and then the report script write into the same XML item; the element found
    // as "Functions" is what becomes the tree.
    if (TfsScript* global = fs_iinterpreter::GetGlobalScript()) fs_itools::WriteContentsXML(global, FContents.get(), true);
    if (FReport && FReport->Script()) fs_itools::WriteContentsXML(FReport->Script(), FContents.get(), true);
    FunctionsTree->Items()->Clear();
    const int fi = FContents->Find("Functions");
    // With no Functions element the tree stays empty.
    if (fi >= 0) AddFunctions(FContents->Items(fi), nullptr, true);
    FunctionsTree->FullExpand();
    if (FunctionsTree->Items()->Count() > 0) FunctionsTree->Items()->Item(0)->MakeVisible();
    FUpdating = false;
}

// Branch elements take their caption from resources keyed by the element's text. A leaf shows its
// declaration after the first blank, so "function Abs(e: Extended): Extended" shows as "Abs(e:
// Extended): Extended".
void TfrxDataTreeForm::AddFunctions(TfsXMLItem* element, TTreeNode* parent, bool top)
{
    std::string text;
    if (top) text = Res("dtFunc");
    else if (element->Count() > 0) text = Res(element->Prop("text").c_str());
    else {
        const std::string decl = element->Prop("text");
        const size_t blank = decl.find(' ');
        text = blank == std::string::npos ? decl : decl.substr(blank + 1);
    }
    // An entry whose caption is "hidden", in any letter case, is dropped together with its whole
    // subtree.
    if (Lower(text) == "hidden") return;
    TTreeNodes* items = FunctionsTree->Items();
    // The top element always gets a node, even when it is empty. Leaves keep their XML element as
    // node data; those pointers stay valid because FContents is cleared only in FillFunctions,
    // just before the tree is.
    if (element->Count() > 0 || top) {
        TTreeNode* node = items->AddChild(parent, text);
        SetImage(node, 66);
        for (int i = 0; i < element->Count(); ++i) AddFunctions(element->Items(i), node, false);
    } else
        SetImage(items->AddChildObject(parent, text, element), 80);
}

void TfrxDataTreeForm::FunctionsTreeChange(TTreeNode* node)
{
    if (FUpdating) return;
    // Only leaves that carry data show details: the declaration as the name and, as the
    // description, the resource text for the element's description key.
    if (node && node->Count() == 0 && node->Data()) {
        auto* el = static_cast<TfsXMLItem*>(node->Data());
        FunctionNameL->SetCaption(el->Prop("text"));
        FunctionDescL->SetCaption(frxRes::Resources().Get(el->Prop("description")));
    } else {
        FunctionNameL->SetCaption("");
        FunctionDescL->SetCaption("");
    }
}

std::string TfrxDataTreeForm::GetInsertText() const
{
    TTabSheet* page = Tabs->ActivePage();
    TTreeView* tree = page == DataTS ? DataTree : page == VariablesTS ? VariablesTree : FunctionsTree;
    TTreeNode* node = tree->Selected();
    // Branch nodes and an empty selection give nothing to insert.
    if (!node || node->Count() > 0) return "";
    if (tree == DataTree) {
        // A field needs data and a grandparent, so the root and the data-set nodes give empty
        // text. Field Name under data set Customers gives <Customers."Name">.
        if (!node->Data() || !node->Parent() || !node->Parent()->Parent()) return "";
        auto* ds = static_cast<TfrxDataSet*>(node->Data());
        return "<" + ds->UserName() + ".\"" + node->Text() + "\">";
    }
    if (tree == VariablesTree) {
        if (!node->Parent()) return "";
        // The root has no parent and gives nothing. Script variables go in bare; report and system
        // variables get brackets, as in <Page#>.
        return FScriptVariables.count(node) ? node->Text() : "<" + node->Text() + ">";
    }
    if (!node->Data()) return "";
    const std::string& t = node->Text();
    // Parameters are counted from separators: each comma and each semicolon, plus one for an
    // opening parenthesis. "Copy(S: String; Index, Count: Integer): String" counts 1 + 1 + 1 = 3
    // and gives "Copy(,,)". Without separators or a parenthesis, "Date: TDateTime" gives "Date".
    int n = int(std::count(t.begin(), t.end(), ',') + std::count(t.begin(), t.end(), ';'));
    const size_t paren = t.find('(');
    if (paren != std::string::npos) ++n;
    if (n > 0) return t.substr(0, paren + 1) + std::string(size_t(n - 1), ',') + ")";
    return t.substr(0, t.find(':'));
}

// ---- report tree ------------------------------------------------------------------------------

TfrxReportTreeForm::TfrxReportTreeForm(TComponent* owner) : TForm(owner)
{
    SetCaption("报表树");
    SetFormStyle(fsStayOnTop);
    SetBorderStyle(bsSizeToolWin);
    Tree = new TTreeView(this);
    Tree->SetParent(this);
    Tree->SetAlign(alClient);
    Tree->SetReadOnly(true);
    Tree->SetShowRoot(false);
    // With HideSelection off, the selected node stays marked while the window lacks focus.
    Tree->SetHideSelection(false);
    Tree->SetImages(frxRes::Resources().ButtonImageList());
    Tree->OnChange = [this](TObject*, TTreeNode* n) { TreeChange(n); };
    frxRes::Resources().LocalizeForm(this);
}

void TfrxReportTreeForm::SetTreeColor(TColor c)
{
    Tree->SetColor(c);
    // Changing the color also refills the tree and selects again.
    UpdateItems();
}

namespace {
int ReportTreeImage(TfrxComponent* c)
{
    // The picture is chosen by class, with the report tested first; any other component gets the
    // last index.
    return DynamicCast<TfrxReport>(c) ? 76 : DynamicCast<TfrxReportPage>(c) ? 77 : DynamicCast<TfrxDialogPage>(c) ? 78
           : DynamicCast<TfrxBand>(c)  ? 79 : 75;
}
}  // namespace

void TfrxReportTreeForm::AddComponent(TfrxComponent* c, TTreeNode* parent)
{
    const bool isReport = DynamicCast<TfrxReport>(c) != nullptr;
    // The report itself is always captioned "Report" instead of by its name.
    TTreeNode* node = Tree->Items()->AddChildObject(parent, isReport ? "Report" : c->Name(), c);
    SetImage(node, ReportTreeImage(c));
    // FComponents and FNodes grow in step, so equal positions pair a component with its node;
    // UpdateItems relies on this to find the node of a selected object.
    FComponents.push_back(c);
    FNodes.push_back(node);
    for (TfrxComponent* child : c->Objects()) AddComponent(child, node);
}

void TfrxReportTreeForm::Describe(TfrxComponent* c, TfrxComponent* parent, std::vector<TShown>& out) const
{
    // Walks the components in the same depth-first order as AddComponent and records what each
    // node would show, so two descriptions are equal exactly when the tree would look the same.
    out.push_back({c, parent, DynamicCast<TfrxReport>(c) ? std::string("Report") : c->Name(), ReportTreeImage(c)});
    for (TfrxComponent* child : c->Objects()) Describe(child, c, out);
}

void TfrxReportTreeForm::UpdateItems()
{
    // FUpdating makes TreeChange ignore the change events that clearing and SetSelected raise, so
    // refilling never writes back into the designer's selection.
    FUpdating = true;
    // The tree is refilled only when what it shows has changed: it is asked
    // after every change of selection, and refilling makes every node and
    // its pictures again.
    std::vector<TShown> shown;
    if (FDesigner && FDesigner->Report()) Describe(FDesigner->Report(), nullptr, shown);
    // A tree whose item count no longer matches the recorded nodes is rebuilt even when the
    // description is unchanged.
    if (shown != FShown || int(FNodes.size()) != Tree->Items()->Count()) {
        Tree->Items()->Clear();
        FComponents.clear();
        FNodes.clear();
        if (FDesigner && FDesigner->Report()) AddComponent(FDesigner->Report(), nullptr);
        FShown = std::move(shown);
    }
    Tree->FullExpand();
    TTreeNode* selected = nullptr;
    TList* sel = FDesigner ? FDesigner->SelectedObjects() : nullptr;
    if (sel && sel->Count() > 0) {
        // Only the first selected object is looked up. When it is not in the tree,
        // SetSelected(nullptr) leaves no node selected.
        auto it = std::find(FComponents.begin(), FComponents.end(), static_cast<TfrxComponent*>(sel->Items(0)));
        if (it != FComponents.end()) selected = FNodes[size_t(it - FComponents.begin())];
    }
    Tree->SetSelected(selected);
    if (selected) selected->MakeVisible();
    FUpdating = false;
}

void TfrxReportTreeForm::TreeChange(TTreeNode* node)
{
    if (FUpdating || !node || !FDesigner) return;
    TList* sel = FDesigner->SelectedObjects();
    // A click replaces the whole designer selection with the node's object; OnSelectionChanged
    // then lets the owner react.
    sel->Clear();
    sel->Add(node->Data());
    if (OnSelectionChanged) OnSelectionChanged(this);
}
