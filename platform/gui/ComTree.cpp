// The tree view over Qt's tree widget. Nodes live with the control and carry
// their native item while the window lives.
#include "ComCtrls.h"
#include "QzStdPrivate.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <map>

using namespace qzgui;

// Mirrors a tree of TTreeNode objects, held by TTreeNodes, onto a native QTreeWidget. It also
// carries native selection, expansion and in-place edits back into node state and the view's
// events. Each node keeps a pointer to its native item, and each item stores its node's address
// under NodeRole, so NodeOf and ItemOf translate both ways. Attach, Detach and ApplyNode keep the
// items in step as nodes are inserted, removed or changed, and Rebuild recreates every item when
// the window is made. Most native changes made from code are bracketed by the widget's
// Programmatic counter, which the signal handlers check so those changes raise no events.
QZ_CLASS_IMPL(TTreeNode, TPersistent)
QZ_CLASS_IMPL(TTreeNodes, TPersistent)
QZ_CLASS_IMPL(TCustomTreeView, TWinControl)
QZ_CLASS_IMPL(TTreeView, TCustomTreeView)

namespace {

// Item data role that holds the node's address; an offset past Qt::UserRole keeps it apart from
// the roles Qt reserves for itself.
constexpr int NodeRole = Qt::UserRole + 7;

// Reads back the address that Attach stored under NodeRole; a null item, or an item without that
// data, yields null.
TTreeNode* NodeOf(QTreeWidgetItem* it)
{
    return it ? reinterpret_cast<TTreeNode*>(it->data(0, NodeRole).value<quintptr>()) : nullptr;
}
// Reverse lookup through the item pointer the node keeps; null while the node has no native item,
// for example when there is no window or before Attach.
QTreeWidgetItem* ItemOf(const TTreeNode* n) { return n ? static_cast<QTreeWidgetItem*>(n->FItemPtr()) : nullptr; }

// Ties native editing and painting to the view's events; the view clears TV when its window or
// control goes, after which editing is refused and items paint plainly.
class QzTreeDelegate : public QStyledItemDelegate {
public:
    QzTreeDelegate(TCustomTreeView* tv, QTreeWidget* tree) : QStyledItemDelegate(tree), TV(tv), Tree(tree) {}
    TCustomTreeView* TV;
    QTreeWidget* Tree;
    // Returning no editor cancels the in-place edit, so a read-only view, a view already gone, or
    // an OnEditing handler that clears allow leaves the text untouched.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override
    {
        if (!TV || TV->ReadOnly()) return nullptr;
        QTreeWidget* w = Tree;
        TTreeNode* node = NodeOf(w->itemFromIndex(idx));
        bool allow = true;
        if (node && TV->OnEditing) Guarded(TV, [&] { TV->OnEditing(TV, node, allow); });
        if (!allow) return nullptr;
        return QStyledItemDelegate::createEditor(parent, opt, idx);
    }
    // Commits through the view instead of the model, so OnEdited can change the text before
    // SetText stores it and re-applies the node. An editor that is not a line edit commits
    // nothing.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& idx) const override
    {
        QTreeWidget* w = Tree;
        TTreeNode* node = NodeOf(w->itemFromIndex(idx));
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (TV && node && e) Guarded(TV, [&] { TV->NativeEdited(node, US(e->text())); });
    }
    // With an OnCustomDrawItem handler, the view's canvas borrows a device context over Qt's
    // painter for the handler's call. The item is then drawn with the font and text colour the
    // handler left on the canvas, unless the handler cleared defaultDraw.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override
    {
        if (!TV || !TV->OnCustomDrawItem) {
            QStyledItemDelegate::paint(p, option, idx);
            return;
        }
        QTreeWidget* w = Tree;
        TTreeNode* node = NodeOf(w->itemFromIndex(idx));
        QStyleOptionViewItem opt = option;
        // Maps Qt's view-item state bits onto the custom-draw states the handler receives.
        TCustomDrawState st;
        if (opt.state & QStyle::State_Selected) st.Include(cdsSelected);
        if (opt.state & QStyle::State_HasFocus) st.Include(cdsFocused);
        if (opt.state & QStyle::State_MouseOver) st.Include(cdsHot);
        HDC dc = NewDC();
        dc->Device = p->device();
        dc->Painter = p;
        // The painter belongs to Qt's paint pass, so the context must not end or free it when it
        // is deleted.
        dc->OwnsPainter = false;
        dc->Size = QSize(p->device()->width(), p->device()->height());
        bool defaultDraw = true;
        TCanvas* c = TV->Canvas();
        c->SetHandle(dc);
        // Each item starts from the view's own font and colour, so a change the handler made for
        // one node does not carry over to the next.
        c->Font()->Assign(TV->Font());
        c->Brush()->SetColor(TV->Color());
        // Saving and restoring around the handler keeps its pen, brush or clip changes on the
        // shared painter out of Qt's drawing of the item.
        p->save();
        Guarded(TV, [&] { TV->OnCustomDrawItem(TV, node, st, defaultDraw); });
        p->restore();
        // The font the handler chose (bold nodes, colours) draws the item.
        QFont f = MakeQFont(c->Font());
        QColor textColour = QCol(c->Font()->Color());
        // The canvas lets go of the handle before the context is freed, so it holds nothing into
        // it after this paint.
        c->SetHandle(nullptr);
        DeleteDC(dc);
        if (!defaultDraw) return;
        opt.font = f;
        opt.fontMetrics = QFontMetrics(f);
        // A selected item keeps the palette's highlighted text colour; only unselected items take
        // the handler's colour.
        if (!(opt.state & QStyle::State_Selected)) opt.palette.setColor(QPalette::Text, textColour);
        QStyledItemDelegate::paint(p, opt, idx);
    }
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& idx) const override
    {
        QStyledItemDelegate::initStyleOption(opt, idx);
    }
};

// The native widget: one column, no header and single selection, so at most one selected item
// stands for the view's Selected node.
class QzTree : public QzItemView<QTreeWidget> {
public:
    QzTree(TCustomTreeView* tv, QWidget* parent) : QzItemView<QTreeWidget>(tv, parent), TV(tv)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        // The delegate pointer is kept so its TV can be cleared when the window or control goes.
        setItemDelegate(Delegate = new QzTreeDelegate(tv, this));
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformRowHeights(true);
        setExpandsOnDoubleClick(true);
    }
    TCustomTreeView* TV;
    QzTreeDelegate* Delegate;
    // True while an in-place editor is open; IsEditing, and through it EditText, read this.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
};

} // namespace

// Native state of the view; W is null whenever the view has no window.
struct TCustomTreeView::TImpl {
    QzTree* W = nullptr;
    // While the whole tree is put on its native items: the pictures made so
    // far, by image and state index. Nodes mostly share a few pictures, and
    // making one draws, converts and masks a bitmap.
    std::map<std::pair<int, int>, QIcon>* Icons = nullptr;
};

namespace {
// Keeps the pictures made while the whole tree is applied, for the scope.
struct TIconScope {
    // The cache owned by the outermost scope; nested scopes leave theirs unused.
    std::map<std::pair<int, int>, QIcon> Made;
    // The view's Icons pointer, which points at Made for the outermost scope's lifetime.
    std::map<std::pair<int, int>, QIcon>*& Slot;
    // The pointer as found on entry; inside an open scope this is that scope's cache, so a nested
    // scope shares it and puts it back unchanged.
    std::map<std::pair<int, int>, QIcon>* Outer;
    // Only the outermost scope installs its map. For example, Rebuild calling Attach calling
    // ApplyNode makes each (image, state) picture once for the whole pass.
    explicit TIconScope(std::map<std::pair<int, int>, QIcon>*& slot) : Slot(slot), Outer(slot)
    {
        if (!Slot) Slot = &Made;
    }
    // Restoring the outer pointer stops NodeIcon caching once the outermost scope ends, so Made is
    // never reached after it is destroyed.
    ~TIconScope() { Slot = Outer; }
};
}  // namespace

// ---- nodes -----------------------------------------------------------------------------------

TTreeNode::~TTreeNode()
{
    // Deletes the subtree directly, with no OnDeletion. Nodes removed through TTreeNodes::Delete
    // have already lost their children by this point.
    for (TTreeNode* c : FChildren) delete c;
}

// A node reaches its view through its owning list; a node with no list has no view, and then the
// setters below only store the value.
TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

// Each property setter stores the value and re-applies the node to its native item, which does
// nothing while the node has no item.
void TTreeNode::SetText(const std::string& v)
{
    FText = v;
    if (TCustomTreeView* tv = TreeView()) tv->ApplyNode(this);
}
void TTreeNode::SetImageIndex(int v)
{
    FImageIndex = v;
    if (TCustomTreeView* tv = TreeView()) tv->ApplyNode(this);
}
void TTreeNode::SetSelectedIndex(int v)
{
    FSelectedIndex = v;
    if (TCustomTreeView* tv = TreeView()) tv->ApplyNode(this);
}
void TTreeNode::SetStateIndex(int v)
{
    FStateIndex = v;
    if (TCustomTreeView* tv = TreeView()) tv->ApplyNode(this);
}
void TTreeNode::SetHasChildren(bool v)
{
    FHasChildren = v;
    if (TCustomTreeView* tv = TreeView()) tv->ApplyNode(this);
}

// Position among the children of the same parent, or among the roots for a top-level node; -1 when
// the node has no owning list.
int TTreeNode::Index() const
{
    if (!FOwner) return -1;
    auto& sib = FOwner->SiblingsOf(FParent);
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// Depth counted by parent links: 0 for a root, 1 for its child.
int TTreeNode::Level() const
{
    int l = 0;
    for (TTreeNode* p = FParent; p; p = p->FParent) ++l;
    return l;
}

// Position in the depth-first pre-order that Count and Item also walk; the cost grows with the
// number of nodes before this one.
int TTreeNode::AbsoluteIndex() const
{
    int i = 0;
    for (const TTreeNode* n = FOwner ? FOwner->GetFirstNode() : nullptr; n; n = n->GetNext(), ++i)
        if (n == this) return i;
    return -1;
}

// Goes through Index, so each sibling step scans the sibling list.
TTreeNode* TTreeNode::GetNextSibling() const
{
    if (!FOwner) return nullptr;
    auto& sib = FOwner->SiblingsOf(FParent);
    int i = Index();
    return i + 1 < int(sib.size()) ? sib[size_t(i + 1)] : nullptr;
}
TTreeNode* TTreeNode::GetPrevSibling() const
{
    if (!FOwner) return nullptr;
    int i = Index();
    return i > 0 ? FOwner->SiblingsOf(FParent)[size_t(i - 1)] : nullptr;
}

// Pre-order successor: the first child, else the next sibling of this node or of the nearest
// ancestor that has one. For roots A(B, C) and D, the order is A, B, C, D, with C climbing to A to
// find D.
TTreeNode* TTreeNode::GetNext() const
{
    if (!FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

// Pre-order predecessor: the previous sibling's deepest last descendant, else the parent. In the
// example above, D's predecessor is C and B's is A.
TTreeNode* TTreeNode::GetPrev() const
{
    TTreeNode* p = GetPrevSibling();
    if (!p) return FParent;
    while (!p->FChildren.empty()) p = p->FChildren.back();
    return p;
}

// Visible here means every ancestor is expanded; scrolling is not considered, so a root is always
// visible.
bool TTreeNode::IsVisible() const
{
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded) return false;
    return true;
}

void TTreeNode::SetExpanded(bool v)
{
    if (v) Expand(false);
    else Collapse(false);
}

// Skips a node that is already expanded or that HasChildren denies, and OnExpanding may veto. The
// item opens under Programmatic so the itemExpanded handler does not raise the events a second
// time.
void TTreeNode::Expand(bool recurse)
{
    TCustomTreeView* tv = TreeView();
    if (!FExpanded && (HasChildren())) {
        bool allow = true;
        if (tv && tv->OnExpanding) tv->OnExpanding(tv, this, allow);
        if (allow) {
            FExpanded = true;
            if (QTreeWidgetItem* it = ItemOf(this)) {
                ++tv->Impl()->W->Programmatic;
                it->setExpanded(true);
                --tv->Impl()->W->Programmatic;
            }
            if (tv && tv->OnExpanded) tv->OnExpanded(tv, this);
        }
    }
    // Recursion runs whether or not this node expanded. It walks a copy of the children, so
    // handlers that add or remove children do not disturb the loop.
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(FChildren)) c->Expand(true);
}

// Like Expand, but only FExpanded decides whether to act; children are not required.
void TTreeNode::Collapse(bool recurse)
{
    TCustomTreeView* tv = TreeView();
    if (FExpanded) {
        bool allow = true;
        if (tv && tv->OnCollapsing) tv->OnCollapsing(tv, this, allow);
        if (allow) {
            FExpanded = false;
            if (QTreeWidgetItem* it = ItemOf(this)) {
                ++tv->Impl()->W->Programmatic;
                it->setExpanded(false);
                --tv->Impl()->W->Programmatic;
            }
            if (tv && tv->OnCollapsed) tv->OnCollapsed(tv, this);
        }
    }
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(FChildren)) c->Collapse(true);
}

// Selection is held by the view alone, so a node outside a view is never selected.
bool TTreeNode::Selected() const
{
    TCustomTreeView* tv = TreeView();
    return tv && tv->Selected() == this;
}

// Clearing only takes effect when this node is the selected one, so it never clears another node's
// selection.
void TTreeNode::SetSelected(bool v)
{
    TCustomTreeView* tv = TreeView();
    if (!tv) return;
    if (v) tv->SetSelected(const_cast<TTreeNode*>(this));
    else if (tv->Selected() == this) tv->SetSelected(nullptr);
}

// Expands each ancestor, any of which OnExpanding may veto, then scrolls to the item if there is
// one.
void TTreeNode::MakeVisible()
{
    for (TTreeNode* p = FParent; p; p = p->FParent) p->Expand(false);
    if (QTreeWidgetItem* it = ItemOf(this)) TreeView()->Impl()->W->scrollToItem(it);
}

// Returns the rectangle in the control's coordinates; with textOnly false it spans the viewport's
// full width at the item's row. It is empty when the node has no item.
TRect TTreeNode::DisplayRect(bool textOnly) const
{
    QTreeWidgetItem* it = ItemOf(this);
    if (!it) return TRect{};
    QzTree* w = TreeView()->Impl()->W;
    QRect r = w->visualItemRect(it);
    if (!textOnly) r = QRect(0, r.top(), w->viewport()->width(), r.height());
    return w->FromViewport(r);
}

// The delegate may still refuse the editor, so the result reports whether editing actually began.
bool TTreeNode::EditText()
{
    TCustomTreeView* tv = TreeView();
    QTreeWidgetItem* it = ItemOf(this);
    if (!tv || !it || tv->ReadOnly()) return false;
    tv->Impl()->W->editItem(it, 0);
    return tv->IsEditing();
}

// A node outside any list is deleted directly, without OnDeletion.
void TTreeNode::Delete()
{
    if (FOwner) FOwner->Delete(this);
    else delete this;
}

// Each Delete removes the last child from FChildren, so the loop ends when none remain.
void TTreeNode::DeleteChildren()
{
    while (!FChildren.empty()) FChildren.back()->Delete();
}

void* TTreeNode::FItemPtr() const { return FItem; }

// ---- the node list ------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes()
{
    // Deletes the roots directly, with no OnDeletion; the view's destructor clears the list first
    // so handlers hear about every node.
    for (TTreeNode* n : FRoots) delete n;
}

// Every Add and Insert variant ends here. The index is clamped to [0, sibling count], so -1
// inserts first and 99 among 3 siblings appends. The node enters its sibling list before Attach so
// that Attach's Index finds the native insertion point.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const std::string& text, void* data)
{
    auto* n = new TTreeNode();
    n->FOwner = this;
    n->FParent = parent;
    n->FText = text;
    n->FData = data;
    auto& sib = SiblingsOf(parent);
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, n);
    // A list with a view gives the node its native item at once; Attach does nothing while there
    // is no window.
    if (FOwner) FOwner->Attach(n);
    return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) { return AddObject(sibling, text, nullptr); }
// Appends as the last sibling of the given node, or as the last root when sibling is null.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data)
{
    TTreeNode* parent = sibling ? sibling->FParent : nullptr;
    return InsertAt(parent, int(SiblingsOf(parent).size()), text, data);
}
// Inserts first among sibling's siblings, or as the first root when sibling is null.
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text)
{
    return InsertAt(sibling ? sibling->FParent : nullptr, 0, text, nullptr);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    return AddChildObject(parent, text, nullptr);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data)
{
    return InsertAt(parent, int(SiblingsOf(parent).size()), text, data);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text)
{
    return InsertAt(parent, 0, text, nullptr);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) { return InsertObject(sibling, text, nullptr); }
// Takes the sibling's place and pushes it one later; a null sibling appends as the last root.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const std::string& text, void* data)
{
    if (!sibling) return AddObject(nullptr, text, data);
    return InsertAt(sibling->FParent, sibling->Index(), text, data);
}

// Ignores null and nodes belonging to another list.
void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node || node->FOwner != this) return;
    // Children first, so that each hears OnDeletion while its parent still stands.
    while (!node->FChildren.empty()) Delete(node->FChildren.back());
    // Detach raises OnDeletion and drops the native item while the node is still in its sibling
    // list.
    if (FOwner) FOwner->Detach(node);
    auto& sib = SiblingsOf(node->FParent);
    sib.erase(std::remove(sib.begin(), sib.end(), node), sib.end());
    delete node;
}

// The update count tells Detach not to turn each native selection shift into a selection change
// while the list empties.
void TTreeNodes::Clear()
{
    BeginUpdate();
    while (!FRoots.empty()) Delete(FRoots.back());
    EndUpdate();
}

int TTreeNodes::Count() const
{
    int n = 0;
    for (TTreeNode* t = GetFirstNode(); t; t = t->GetNext()) ++n;
    return n;
}

// Linear pre-order walk; an index outside [0, Count) throws EListError.
TTreeNode* TTreeNodes::Item(int index) const
{
    int i = 0;
    for (TTreeNode* t = GetFirstNode(); t; t = t->GetNext(), ++i)
        if (i == index) return t;
    throw EListError("列表索引越界 (" + std::to_string(index) + ")");
}

// An unmatched EndUpdate stops at zero instead of going negative.
void TTreeNodes::EndUpdate()
{
    if (FUpdating > 0) --FUpdating;
}

// ---- the tree view -------------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), FImpl(std::make_unique<TImpl>()), FNodes(std::make_unique<TTreeNodes>(this)),
      FCanvas(std::make_unique<TControlCanvas>())
{
    // OnCustomDrawItem receives this canvas, and it holds a handle only during each item's paint.
    FCanvas->SetControl(this);
    SetBounds(0, 0, 121, 97);
    NativeDefaults(this, true);
}

// Clears the back pointers held by the widget and its delegate, so code reaching them afterwards
// finds no view.
TCustomTreeView::~TCustomTreeView()
{
    if (FImpl->W) {
        FImpl->W->Ctrl = nullptr;
        FImpl->W->TV = nullptr;
        FImpl->W->Delegate->TV = nullptr;
    }
    // Every node goes through OnDeletion, as when the program deletes them.
    FNodes->Clear();
}

void TCustomTreeView::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    p.Style |= WS_TABSTOP;
}

QWidget* TCustomTreeView::CreateWindowHandle(const TCreateParams&, QWidget* parent)
{
    auto* w = new QzTree(this, parent);
    FImpl->W = w;
    return w;
}

// Applies the stored properties to the new widget and builds its items before the signals are
// connected, so filling the tree raises no events.
void TCustomTreeView::CreateWindowDone()
{
    QzTree* w = FImpl->W;
    ApplyFont(this, w);
    w->setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    w->setRootIsDecorated(FShowRoot);
    w->setIndentation(FIndent);
    w->setItemsExpandable(FShowButtons);
    w->setEditTriggers(FReadOnly ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Without any image list the widget keeps its default icon size.
    if (FImages.Get() || FStateImages.Get()) w->setIconSize(IconSize());
    Rebuild();
    // The user's choice is the selection (the current item alone may be
    // just where the keyboard focus rests).
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [this, w] {
        // Each handler ignores signals from a widget other than the current one, and those raised
        // by this code's own Programmatic changes.
        if (FImpl->W != w || w->Programmatic) return;
        auto sel = w->selectedItems();
        TTreeNode* n = sel.isEmpty() ? nullptr : NodeOf(sel.front());
        // Re-selecting the node already chosen raises nothing.
        if (n == FSelected) return;
        Guarded(this, [&] {
            bool allow = true;
            if (OnChanging) OnChanging(this, n, allow);
            // OnChanging sees the candidate node while FSelected still holds the old one.
            if (!allow) {
                // Refused: the old node stays chosen.
                ++w->Programmatic;
                w->clearSelection();
                if (QTreeWidgetItem* old = ItemOf(FSelected)) {
                    w->setCurrentItem(old);
                    old->setSelected(true);
                }
                --w->Programmatic;
                return;
            }
            NativeSelected(n);
        });
    });
    // A user expand is offered to NativeExpanding; on a veto the item is closed again under
    // Programmatic, so this handler is not re-entered.
    QObject::connect(w, &QTreeWidget::itemExpanded, w, [this, w](QTreeWidgetItem* it) {
        if (FImpl->W != w || w->Programmatic) return;
        TTreeNode* n = NodeOf(it);
        Guarded(this, [&] {
            if (n && !NativeExpanding(n, true)) {
                ++w->Programmatic;
                it->setExpanded(false);
                --w->Programmatic;
            }
        });
    });
    // Mirrors the expand handler: a vetoed collapse reopens the item.
    QObject::connect(w, &QTreeWidget::itemCollapsed, w, [this, w](QTreeWidgetItem* it) {
        if (FImpl->W != w || w->Programmatic) return;
        TTreeNode* n = NodeOf(it);
        Guarded(this, [&] {
            if (n && !NativeExpanding(n, false)) {
                ++w->Programmatic;
                it->setExpanded(true);
                --w->Programmatic;
            }
        });
    });
}

// Forgets every native item before the widget goes, so ItemOf yields null and node changes touch
// only the nodes until Rebuild attaches them again.
void TCustomTreeView::DestroyWnd()
{
    if (QzTree* w = FImpl->W) {
        for (TTreeNode* n = FNodes->GetFirstNode(); n; n = n->GetNext()) n->FItem = nullptr;
        w->Ctrl = nullptr;
        w->TV = nullptr;
        w->Delegate->TV = nullptr;
        FImpl->W = nullptr;
    }
    TWinControl::DestroyWnd();
}

// Recreates every item inside one icon scope, so identical pictures are made once. The nodes' item
// pointers are cleared because clear() has just deleted those items.
void TCustomTreeView::Rebuild()
{
    QzTree* w = FImpl->W;
    if (!w) return;
    ++w->Programmatic;
    TIconScope icons(FImpl->Icons);
    w->clear();
    for (TTreeNode* n = FNodes->GetFirstNode(); n; n = n->GetNext()) n->FItem = nullptr;
    for (TTreeNode* n : FNodes->FRoots) Attach(n);
    // Restores the current item for the node still selected, without raising a selection change.
    if (QTreeWidgetItem* it = ItemOf(FSelected)) w->setCurrentItem(it);
    --w->Programmatic;
}

// Creates the node's item at its sibling index, under its parent's item or at top level, then
// attaches the children recursively, so a parent always has its item before its children.
// Expansion is applied after the children are inserted.
void TCustomTreeView::Attach(TTreeNode* node)
{
    QzTree* w = FImpl->W;
    if (!w) return;
    ++w->Programmatic;
    auto* it = new QTreeWidgetItem();
    it->setData(0, NodeRole, QVariant::fromValue<quintptr>(quintptr(node)));
    // Every item is editable at item level; ReadOnly and the delegate decide whether editing
    // actually starts.
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    node->FItem = it;
    int index = node->Index();
    if (QTreeWidgetItem* p = ItemOf(node->FParent)) p->insertChild(index, it);
    else w->insertTopLevelItem(index, it);
    ApplyNode(node);
    for (TTreeNode* c : node->FChildren) Attach(c);
    if (node->FExpanded) it->setExpanded(true);
    --w->Programmatic;
}

// Raises OnDeletion and drops the node's selection and item even without a window; with one, it
// deletes the item and adopts whatever the native tree selected instead.
void TCustomTreeView::Detach(TTreeNode* node)
{
    if (OnDeletion) OnDeletion(this, node);
    if (FSelected == node) FSelected = nullptr;
    QTreeWidgetItem* it = ItemOf(node);
    node->FItem = nullptr;
    if (!it || !FImpl->W) return;
    QzTree* w = FImpl->W;
    ++w->Programmatic;
    delete it;
    --w->Programmatic;
    // The native tree moved its selection on: that becomes the selection, as the user would see it.
    auto sel = w->selectedItems();
    TTreeNode* now = sel.isEmpty() ? nullptr : NodeOf(sel.front());
    // During Clear or another update batch this shift is not reported.
    if (now != FSelected && !FNodes->FUpdating) NativeSelected(now);
}

// Pushes text, picture and child indicator to the item. OnGetImageIndex and, for the selected
// node, OnGetSelectedIndex may change the indexes before they are read. With image 3 and selected
// index 5, the node shows 5 while selected and 3 otherwise; a negative selected index falls back
// to the image.
void TCustomTreeView::ApplyNode(TTreeNode* node)
{
    QTreeWidgetItem* it = ItemOf(node);
    if (!it) return;
    QzTree* w = FImpl->W;
    ++w->Programmatic;
    it->setText(0, QS(node->FText));
    int image = node->FImageIndex;
    if (OnGetImageIndex) OnGetImageIndex(this, node);
    image = node->FImageIndex;
    if (node == FSelected) {
        if (OnGetSelectedIndex) OnGetSelectedIndex(this, node);
        image = node->FSelectedIndex >= 0 ? node->FSelectedIndex : node->FImageIndex;
    }
    it->setIcon(0, NodeIcon(image, node->FStateIndex));
    // A node flagged as having children but holding none still shows an expand button.
    it->setChildIndicatorPolicy(node->FHasChildren && node->FChildren.empty()
                                    ? QTreeWidgetItem::ShowIndicator
                                    : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    --w->Programmatic;
}

namespace {
// A node's picture; with state images, the state image (index 1 and up;
// 0 is none, as the platform counts them) goes before it.
QIcon MakeNodeIcon(TCustomImageList* img, TCustomImageList* st, QSize s, int image, int state)
{
    // Without state images, the picture is the image alone.
    if (!st) return ImageListIcon(img, image);
    QPixmap pm(s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A state of 0 or below leaves the state slot blank, so the image stays in the same column on
    // every row.
    if (state > 0) ImageListIcon(st, state).paint(&p, QRect(0, 0, st->Width(), s.height()));
    // The image follows the state slot and a 2-pixel gap, matching IconSize.
    if (img) ImageListIcon(img, image).paint(&p, QRect(st->Width() + 2, 0, img->Width(), s.height()));
    p.end();
    return QIcon(pm);
}
}  // namespace

// Caches only inside an icon scope; outside one, each call makes a fresh picture. The key is
// (image, state), so fifty nodes with image 2 and state 0 share one picture.
QIcon TCustomTreeView::NodeIcon(int image, int state) const
{
    auto* made = FImpl->Icons;
    if (!made) return MakeNodeIcon(FImages.Get(), FStateImages.Get(), IconSize(), image, state);
    auto it = made->find({image, state});
    if (it == made->end())
        it = made->emplace(std::make_pair(image, state),
                           MakeNodeIcon(FImages.Get(), FStateImages.Get(), IconSize(), image, state)).first;
    return it->second;
}

// Width is the two lists side by side, with a 2-pixel gap only when both exist; height is the
// taller list. For example, 16x16 images and 12x14 state images give 30x16, and no lists give 0x0.
QSize TCustomTreeView::IconSize() const
{
    TCustomImageList* img = FImages.Get();
    TCustomImageList* st = FStateImages.Get();
    int w = (img ? img->Width() : 0) + (st ? st->Width() + (img ? 2 : 0) : 0);
    int h = std::max(img ? img->Height() : 0, st ? st->Height() : 0);
    return QSize(w, h);
}

// Re-applies the old and the new node so each shows its normal or selected picture; the old node
// is skipped once it has left its list. AutoExpand opens the new node before OnChange fires.
void TCustomTreeView::NativeSelected(TTreeNode* node)
{
    TTreeNode* old = FSelected;
    FSelected = node;
    if (old && old->FOwner) ApplyNode(old);
    if (node) ApplyNode(node);
    if (node && FAutoExpand) node->Expand(false);
    if (OnChange) OnChange(this, node);
}

// Brings FExpanded into step with a change the user made natively. A veto returns false and leaves
// FExpanded as it was, so the caller can undo the native change.
bool TCustomTreeView::NativeExpanding(TTreeNode* node, bool expand)
{
    bool allow = true;
    if (expand && OnExpanding) OnExpanding(this, node, allow);
    if (!expand && OnCollapsing) OnCollapsing(this, node, allow);
    if (!allow) return false;
    node->FExpanded = expand;
    if (expand && OnExpanded) OnExpanded(this, node);
    if (!expand && OnCollapsed) OnCollapsed(this, node);
    return true;
}

// OnEdited may change the text before it is stored.
void TCustomTreeView::NativeEdited(TTreeNode* node, std::string text)
{
    if (OnEdited) OnEdited(this, node, text);
    node->SetText(text);
}

// Moves the native selection under Programmatic, so the selection signal raises no OnChanging,
// then records and reports it through NativeSelected. A node without an item clears the native
// selection.
void TCustomTreeView::SetSelected(TTreeNode* node)
{
    if (node == FSelected) return;
    if (QzTree* w = FImpl->W) {
        ++w->Programmatic;
        if (QTreeWidgetItem* it = ItemOf(node)) {
            w->setCurrentItem(it);
            it->setSelected(true);
        } else {
            w->clearSelection();
            w->setCurrentItem(nullptr);
        }
        --w->Programmatic;
    }
    NativeSelected(node);
}

// Returns the item under the viewport's top-left corner, or the first node when there is no
// window.
TTreeNode* TCustomTreeView::TopItem() const
{
    if (!FImpl->W) return FNodes->GetFirstNode();
    return NodeOf(FImpl->W->itemAt(QPoint(1, 1)));
}

// Converts coordinates from the control's space to the viewport's before the hit test.
TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const
{
    if (!FImpl->W) return nullptr;
    return NodeOf(FImpl->W->itemAt(FImpl->W->ToViewport(Point(x, y))));
}

bool TCustomTreeView::IsEditing() const
{
    return FImpl->W && FImpl->W->Editing();
}

// Walks a copy of the roots, so handlers that change the root list do not disturb the loop.
void TCustomTreeView::FullExpand()
{
    for (TTreeNode* n : std::vector<TTreeNode*>(FNodes->FRoots)) n->Expand(true);
}
void TCustomTreeView::FullCollapse()
{
    for (TTreeNode* n : std::vector<TTreeNode*>(FNodes->FRoots)) n->Collapse(true);
}

void TCustomTreeView::SetReadOnly(bool v)
{
    FReadOnly = v;
    // Editing starts on the edit key, or on a click on an item that is already selected.
    if (FImpl->W)
        FImpl->W->setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}
void TCustomTreeView::SetShowRoot(bool v)
{
    FShowRoot = v;
    if (FImpl->W) FImpl->W->setRootIsDecorated(v);
}
void TCustomTreeView::SetShowLines(bool v) { FShowLines = v; }
void TCustomTreeView::SetShowButtons(bool v)
{
    FShowButtons = v;
    if (FImpl->W) FImpl->W->setItemsExpandable(v);
}
void TCustomTreeView::SetIndent(int v)
{
    // Negative indents are clamped to 0.
    FIndent = std::max(0, v);
    if (FImpl->W) FImpl->W->setIndentation(FIndent);
}
void TCustomTreeView::SetHideSelection(bool v) { FHideSelection = v; }
void TCustomTreeView::SetRowSelect(bool v) { FRowSelect = v; }
void TCustomTreeView::SetImages(TCustomImageList* v)
{
    FImages = v;
    ImagesChanged();
}
void TCustomTreeView::SetStateImages(TCustomImageList* v)
{
    FStateImages = v;
    ImagesChanged();
}
// Re-applies every node's picture at the new size inside one icon scope.
void TCustomTreeView::ImagesChanged()
{
    if (!FImpl->W) return;
    FImpl->W->setIconSize(IconSize());
    TIconScope icons(FImpl->Icons);
    for (TTreeNode* n = FNodes->GetFirstNode(); n; n = n->GetNext()) ApplyNode(n);
}
void TCustomTreeView::SetBorderStyle(TBorderStyle v)
{
    FBorderStyle = v;
    if (FImpl->W) FImpl->W->setFrameShape(v == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TCustomTreeView::WMMouse(TMessage& m) { MouseToNative<TCustomTreeView, TWinControl>(this, m); }

// Handlers may destroy the view, so each later step runs only while the weak reference still
// holds.
void TCustomTreeView::WMLButtonDblClk2(TMessage& m)
{
    TWeakRef<TCustomTreeView> guard(this);
    TWinControl::Dispatch(m);   // the control's own handling: DblClick comes below, once
    if (guard) DefaultHandler(m);
    if (guard) DblClick();
}

void TCustomTreeView::DefaultHandler(TMessage& m) { TWinControl::DefaultHandler(m); }
