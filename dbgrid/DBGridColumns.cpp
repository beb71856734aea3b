// The column model of the data-aware grid: columns with assigned-or-default
// properties, their titles and footers, the column collection, the grid's
// column defaults and the multi-level title tree.
#include "DBGridEh.h"
#include "DBGridEhFilter.h"
#include "DBLookupGridsEh.h"
#include "ToolCtrlsEhSpecRow.h"

#include "TypInfo.h"
#include "DBSumLst.h"

#include "SysUtils.h"
#include "TextUtils.h"

#include <algorithm>

QZ_CLASS_IMPL(THeadTreeNode, TObject)
namespace DBGridEhProps {
// Each of these fills the property list of one class; the QZ_CLASS_IMPL_PROPS lines below pair it
// with its class, while the classes registered with plain QZ_CLASS_IMPL get none.
void DefineColumnProps(std::vector<TPropInfo>& p);
void DefineTitleProps(std::vector<TPropInfo>& p);
void DefineFooterProps(std::vector<TPropInfo>& p);
void DefineDropDownBoxProps(std::vector<TPropInfo>& p);
void DefineTitleDefValuesProps(std::vector<TPropInfo>& p);
void DefineFooterDefValuesProps(std::vector<TPropInfo>& p);
void DefineColumnDefValuesProps(std::vector<TPropInfo>& p);
}

QZ_CLASS_IMPL_PROPS(TColumnTitleEh, TPersistent, DBGridEhProps::DefineTitleProps)
QZ_CLASS_IMPL_PROPS(TColumnTitleDefValuesEh, TPersistent, DBGridEhProps::DefineTitleDefValuesProps)
QZ_CLASS_IMPL_PROPS(TColumnFooterEh, TCollectionItem, DBGridEhProps::DefineFooterProps)
QZ_CLASS_IMPL(TColumnFootersEh, TCollection)
QZ_CLASS_IMPL_PROPS(TColumnFooterDefValuesEh, TPersistent, DBGridEhProps::DefineFooterDefValuesProps)
QZ_CLASS_IMPL_PROPS(TColumnEh, TCollectionItem, DBGridEhProps::DefineColumnProps)
QZ_CLASS_IMPL(TDBGridColumnEh, TColumnEh)
QZ_CLASS_IMPL(TDBGridColumnsEh, TCollection)
QZ_CLASS_IMPL(TColumnDefValuesEh, TPersistent)
QZ_CLASS_IMPL_PROPS(TDBGridEhColumnDefValuesEh, TColumnDefValuesEh, DBGridEhProps::DefineColumnDefValuesProps)
QZ_CLASS_IMPL_PROPS(TColumnDropDownBoxEh, TPersistent, DBGridEhProps::DefineDropDownBoxProps)

// ---- THeadTreeNode ---------------------------------------------------------------------------

THeadTreeNode::THeadTreeNode() { NextSibling = this; }

// A node is built as a ring of one. Siblings form a circular list through NextSibling, so a lone
// node points at itself, and every walk over a level stops when it comes back to the node it
// started from.
THeadTreeNode::THeadTreeNode(const std::string& text, int width, int height)
    : NodeText(text), NodeWidth(width), NodeHeight(height)
{
    NextSibling = this;
}

// A child is deleted by its parent's ClearChildren, which has already emptied that child's own
// ring, so a non-root node has nothing left to free here.
THeadTreeNode::~THeadTreeNode()
{
    // The root frees the whole tree; other nodes free only themselves.
    if (!ParentNode) ClearChildren();
}

// Copies the level below into a vector, in ring order starting at FirstChild. ClearChildren and
// ForEachNode iterate over this copy, so deleting nodes during the walk does not disturb it. A
// node with no children gives an empty vector.
std::vector<THeadTreeNode*> THeadTreeNode::Children() const
{
    std::vector<THeadTreeNode*> r;
    if (!FirstChild) return r;
    THeadTreeNode* n = FirstChild;
    do {
        r.push_back(n);
        n = n->NextSibling;
    } while (n != FirstChild);
    return r;
}

// Walks the ring to the node whose NextSibling is FirstChild. With one child that is FirstChild
// itself; with none the result is null.
THeadTreeNode* THeadTreeNode::LastChild() const
{
    if (!FirstChild) return nullptr;
    THeadTreeNode* n = FirstChild;
    while (n->NextSibling != FirstChild) n = n->NextSibling;
    return n;
}

// A singly linked ring has no back pointer, so the walk goes round the whole level to the node
// that points here. A lone node is its own previous sibling.
THeadTreeNode* THeadTreeNode::PrevSibling() const
{
    const THeadTreeNode* n = this;
    while (n->NextSibling != this) n = n->NextSibling;
    return const_cast<THeadTreeNode*>(n);
}

// Depth-first search that counts the node itself. The insert and group methods use it to refuse a
// node from another tree.
bool THeadTreeNode::ContainsNode(const THeadTreeNode* node) const
{
    if (node == this) return true;
    for (THeadTreeNode* c : Children())
        if (c->ContainsNode(node)) return true;
    return false;
}

// Counts ancestors: the root gives 0, a leaf appended straight to the root gives 1, and each
// GroupSiblings above a node adds one.
int THeadTreeNode::NodeDepth() const
{
    int d = 0;
    for (const THeadTreeNode* p = ParentNode; p; p = p->ParentNode) ++d;
    return d;
}

// The new node takes after's parent and is spliced into the ring right behind it. The parent's
// FirstChild does not move, so inserting behind the last child makes the new node the last one.
// Throws SNodeNotInTree when after is null or outside this tree.
THeadTreeNode* THeadTreeNode::InsertAfter(THeadTreeNode* after, const std::string& text, int width, int height)
{
    if (!after || !ContainsNode(after)) throw Exception(DBGridEh::SNodeNotInTree);
    auto* n = new THeadTreeNode(text, width, height);
    n->ParentNode = after->ParentNode;
    n->NextSibling = after->NextSibling;
    after->NextSibling = n;
    return n;
}

// The new node goes between the last child and FirstChild, which closes the ring behind it: with
// children A and B, B now points to the new node and the new node points to A. An empty parent
// gets it as FirstChild, still a ring of one.
THeadTreeNode* THeadTreeNode::AppendChild(THeadTreeNode* parent, const std::string& text, int width, int height)
{
    if (!parent || !ContainsNode(parent)) throw Exception(DBGridEh::SNodeNotInTree);
    auto* n = new THeadTreeNode(text, width, height);
    n->ParentNode = parent;
    if (THeadTreeNode* last = parent->LastChild()) {
        n->NextSibling = parent->FirstChild;
        last->NextSibling = n;
    } else {
        parent->FirstChild = n;
    }
    return n;
}

// Post-order: each child's subtree goes before the child is deleted. FirstChild is then cleared,
// so the node reads as childless.
void THeadTreeNode::ClearChildren()
{
    for (THeadTreeNode* c : Children()) {
        c->ClearChildren();
        delete c;
    }
    FirstChild = nullptr;
}

// Puts the run aFrom..aTo of one level under a new node of the given height and text, which takes
// the run's place in the level. Throws SNodeNotInTree when aFrom is not in this tree, and
// SAToNotInLevel when aTo cannot be reached from aFrom before the level's ring starts again.
void THeadTreeNode::GroupSiblings(THeadTreeNode* aFrom, THeadTreeNode* aTo, int height, const std::string& text)
{
    if (!aFrom || !ContainsNode(aFrom)) throw Exception(DBGridEh::SNodeNotInTree);
    THeadTreeNode* parent = aFrom->ParentNode;
    // The level's starting node is the parent's FirstChild, or aFrom itself at a level with no
    // parent. Stepping forward from aFrom must meet aTo before landing here, so aTo lies at or
    // after aFrom in ring order.
    THeadTreeNode* first = parent ? parent->FirstChild : aFrom;
    if (aFrom != aTo) {
        THeadTreeNode* n = aFrom;
        while (n != aTo) {
            n = n->NextSibling;
            if (n == first && n != aTo) throw Exception(DBGridEh::SAToNotInLevel);
        }
    }
    // Both neighbours are taken before any pointer changes: prev still points to aFrom, and after
    // is where the level goes on past aTo.
    THeadTreeNode* prev = aFrom->PrevSibling();
    THeadTreeNode* after = aTo->NextSibling;
    // Width 0 for now; the run's total is written at the end.
    auto* g = new THeadTreeNode(text, 0, height);
    g->ParentNode = parent;
    g->SeparatorWidth = aTo->SeparatorWidth;
    // The group takes the run's place in the ring.
    bool wholeRing = after == aFrom;
    // When the run is the whole level, after is aFrom again, and the group stands alone in the
    // level as a ring of one.
    if (wholeRing) g->NextSibling = g;
    else {
        prev->NextSibling = g;
        g->NextSibling = after;
    }
    // The group becomes the parent's first child when the run started there or covered the whole
    // level. Otherwise the parent's entry point into the ring still lies outside the run.
    if (parent && (parent->FirstChild == aFrom || wholeRing)) parent->FirstChild = g;
    g->FirstChild = aFrom;
    int sum = 0;
    // Each node of the run loses the group's height, since the group row now takes that much of
    // the title, and is re-parented to the group. Only the run's top nodes change; their children
    // keep their heights.
    for (THeadTreeNode* n = aFrom;; n = n->NextSibling) {
        n->NodeHeight -= height;
        n->ParentNode = g;
        sum += n->NodeWidth + g->SeparatorWidth;
        if (n == aTo) break;
    }
    // Closes the run into the group's own ring; until now aTo still pointed to after in the outer
    // level.
    aTo->NextSibling = aFrom;
    // Widths add up with one separator between neighbours. Two nodes of 60 and 80 with separator 1
    // sum to 61 + 81 = 142; less the trailing separator, that gives 141 = 60 + 1 + 80.
    g->NodeWidth = g->SeparatorWidth >= 1 ? sum - g->SeparatorWidth : sum;
}

// Pre-order over the descendants, not over this node: proc sees a group before its children, and
// grid is passed through unchanged.
void THeadTreeNode::ForEachNode(const std::function<void(TCustomDBGridEh*, THeadTreeNode*)>& proc,
                                TCustomDBGridEh* grid)
{
    for (THeadTreeNode* c : Children()) {
        proc(grid, c);
        c->ForEachNode(proc, grid);
    }
}

namespace {

// The words of a caption: parts between runs of "|".
const std::string CaptionDelims = "|";

// Finds where the second word of a caption starts. pos is read as one-based, with 0 for no second
// word. secondPos is that start made zero-based, which is also the length of the first word plus
// its delimiters. For "Qty|In" the second word starts at 5, secondPos is 4, and erasing 4
// characters leaves "In".
bool SecondWord(const std::string& text, std::string& first, size_t& secondPos)
{
    int pos = 0;
    DBGridEh::WordAtPos(2, text, CaptionDelims, pos);
    if (pos == 0) return false;
    first = DBGridEh::WordAt(1, text, CaptionDelims);
    secondPos = size_t(pos - 1);
    return true;
}

// The caption's first word: the group name that a run of following leaves must share.
std::string FirstWord(const std::string& text) { return DBGridEh::WordAt(1, text, CaptionDelims); }

} // namespace

// Rebuilds the title tree from the column captions. Every column first becomes a leaf of the root
// with the title row's height. Groups are then made from the outside in, one group per pass: a
// shared leading word is stripped from a run of neighbouring captions, and those leaves are
// grouped under that word.
void THeadTreeNode::BuildFromColumns(TCustomDBGridEh* grid)
{
    ClearChildren();
    TDBGridColumnsEh* cols = grid->Columns();
    bool colLines = grid->Options().Contains(dgColLines);
    std::vector<THeadTreeNode*> leaves;
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnEh* c = cols->Items(i);
        // A hidden column takes -1 with column lines and 0 without, the same width the
        // collection's Update expects the grid to hold for a hidden column.
        int w = c->Visible() ? c->Width() : (colLines ? -1 : 0);
        THeadTreeNode* leaf = AppendChild(this, c->Title()->Caption(), w, grid->RowHeights(0));
        leaf->LeafColumn = c;
        // 16 pixels are kept for the sort marker when the column has one.
        leaf->MarkerIndent = c->Title()->SortMarker() != smNoneEh ? 16 : 0;
        leaf->SeparatorWidth = colLines ? 1 : 0;
        leaves.push_back(leaf);
    }
    bool changed = true;
    while (changed) {
        changed = false;
        // Each pass restarts from the first leaf, since a grouping changes the depths and parents
        // of the leaves in it.
        for (size_t i = 0; i < leaves.size(); ++i) {
            std::string g;
            size_t p = 0;
            if (!SecondWord(leaves[i]->NodeText, g, p)) continue;
            // The run is leaf i plus the leaves right after it whose first word is the same group
            // word; it stops at the first leaf that differs. For "Qty|In", "Qty|Out", "Price" the
            // run is the first two leaves.
            size_t j = i + 1;
            while (j < leaves.size() && FirstWord(leaves[j]->NodeText) == g) ++j;
            // The group word leaves every caption of the run.
            for (size_t k = i; k < j; ++k) {
                std::string& t = leaves[k]->NodeText;
                // std::min keeps the erase inside a caption shorter than the first leaf's prefix.
                t.erase(0, std::min(p, t.size()));
            }
            changed = true;
            // A run grouped under its first leaf's parent: the run's top nodes.
            THeadTreeNode* a = leaves[i];
            THeadTreeNode* b = leaves[j - 1];
            // Leaves of one run are grouped only at the same depth under the same parent;
            // otherwise their captions are still stripped and the scan goes on. Tracing "A|B|x"
            // and "A|B|y": the first pass strips "A|" and groups both leaves under A, and the
            // second strips "B|" and groups them under B inside A. Each leaf ends 40 pixels
            // shorter than the title row.
            if (a->NodeDepth() == b->NodeDepth()) {
                // Siblings: both at the same depth under the same parent.
                if (a->ParentNode == b->ParentNode) {
                    // The group row is 20 pixels high. The break leaves the for loop, so the next
                    // pass scans again from the first leaf.
                    GroupSiblings(a, b, 20, g);
                    break;
                }
            }
        }
    }
}

// ---- TColumnTitleEh ---------------------------------------------------------------------------

TColumnTitleEh::TColumnTitleEh(TColumnEh* column) : FColumn(column) {}
TColumnTitleEh::~TColumnTitleEh() = default;

// Title flags live in the owning column's FAssignedValues next to the column's own flags, so a
// title without a column reports nothing as assigned.
bool TColumnTitleEh::Assigned(TColumnEhValue v) const
{
    return FColumn && FColumn->FAssignedValues.Contains(v);
}

void TColumnTitleEh::Mark(TColumnEhValue v)
{
    if (FColumn) FColumn->Mark(v);
}

// Title changes go through the column's Notify with false; a font change passes true instead (see
// SetFont).
void TColumnTitleEh::Notify()
{
    if (FColumn) FColumn->Notify(false);
}

// Falls back first to the grid's title defaults, which centre text when the grid uses multi-line
// titles, and to left alignment when there is no grid.
TAlignment TColumnTitleEh::Alignment() const
{
    if (Assigned(cvTitleAlignment)) return FAlignment;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    return g ? g->ColumnDefValues()->Title()->Alignment() : taLeftJustify;
}

// The title setters share one pattern. The same value on an already assigned property does
// nothing; any other call stores the value, marks it assigned and tells the column. Setting the
// default value on purpose therefore still pins it, and it stops following the grid.
void TColumnTitleEh::SetAlignment(TAlignment v)
{
    if (Assigned(cvTitleAlignment) && v == FAlignment) return;
    FAlignment = v;
    Mark(cvTitleAlignment);
    Notify();
}

// Unassigned, the caption is the field's DisplayLabel, or the column's FieldName while no field is
// bound. A title without a column returns its stored text.
std::string TColumnTitleEh::Caption() const
{
    if (Assigned(cvTitleCaption)) return FCaption;
    if (!FColumn) return FCaption;
    if (TField* f = FColumn->Field()) return f->DisplayLabel();
    return FColumn->FieldName();
}

// A default column keeps its caption in the field: the text becomes the field's DisplayLabel and
// nothing is stored. With no active link or no field, the call changes nothing.
void TColumnTitleEh::SetCaption(const std::string& v)
{
    if (FColumn && FColumn->IsDefaultColumn()) {
        if (FColumn->LinkActive() && FColumn->Field()) FColumn->Field()->SetDisplayLabel(v);
        return;
    }
    if (Assigned(cvTitleCaption) && v == FCaption) return;
    FCaption = v;
    Mark(cvTitleCaption);
    Notify();
}

// The grid's title default colour follows the grid's FixedColor unless that default was itself
// assigned; without a grid the colour is clBtnFace.
TColor TColumnTitleEh::Color() const
{
    if (Assigned(cvTitleColor)) return FColor;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    return g ? g->ColumnDefValues()->Title()->Color() : clBtnFace;
}

void TColumnTitleEh::SetColor(TColor v)
{
    if (Assigned(cvTitleColor) && v == FColor) return;
    FColor = v;
    Mark(cvTitleColor);
    Notify();
}

bool TColumnTitleEh::EndEllipsis() const
{
    if (Assigned(cvTitleEndEllipsis)) return FEndEllipsis;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    return g && g->ColumnDefValues()->Title()->EndEllipsis();
}

void TColumnTitleEh::SetEndEllipsis(bool v)
{
    if (Assigned(cvTitleEndEllipsis) && v == FEndEllipsis) return;
    FEndEllipsis = v;
    Mark(cvTitleEndEllipsis);
    Notify();
}

// The font object is made on first read. While unassigned, it is brought in line with the grid's
// title font (or the column's font without a grid) on every read, so a change there shows on the
// next read. FFontAssigning is true only during that copy.
TFont* TColumnTitleEh::Font() const
{
    if (!FFont) FFont = std::make_unique<TFont>();
    if (!Assigned(cvTitleFont)) {
        // An unassigned font follows the grid's title font.
        TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
        TFont* def = g ? g->TitleFont() : (FColumn ? FColumn->Font() : nullptr);
        if (def && !FFont->IsEqual(def)) {
            auto* self = const_cast<TColumnTitleEh*>(this);
            self->FFontAssigning = true;
            FFont->Assign(def);
            self->FFontAssigning = false;
        }
    }
    return FFont.get();
}

// Font() first makes sure FFont exists; the column is then told with true, as for other font
// changes.
void TColumnTitleEh::SetFont(TFont* v)
{
    Font();
    FFont->Assign(v);
    Mark(cvTitleFont);
    if (FColumn) FColumn->Notify(true);
}

// The image index has no assigned flag and no default; instead of notifying the column, it asks
// the grid for a new layout.
void TColumnTitleEh::SetImageIndex(int v)
{
    FImageIndex = v;
    if (FColumn && FColumn->Grid()) FColumn->Grid()->RequestLayout();
}

TTextOrientationEh TColumnTitleEh::Orientation() const
{
    if (Assigned(cvTitleOrientation)) return FOrientation;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    return g ? g->ColumnDefValues()->Title()->Orientation() : tohHorizontal;
}

void TColumnTitleEh::SetOrientation(TTextOrientationEh v)
{
    if (Assigned(cvTitleOrientation) && v == FOrientation) return;
    FOrientation = v;
    Mark(cvTitleOrientation);
    Notify();
}

bool TColumnTitleEh::TitleButton() const
{
    if (Assigned(cvTitleButton)) return FTitleButton;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    return g && g->ColumnDefValues()->Title()->TitleButton();
}

void TColumnTitleEh::SetTitleButton(bool v)
{
    if (Assigned(cvTitleButton) && v == FTitleButton) return;
    FTitleButton = v;
    Mark(cvTitleButton);
    Notify();
}

bool TColumnTitleEh::ToolTips() const
{
    if (Assigned(cvTitleToolTips)) return FToolTips;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    return g && g->ColumnDefValues()->Title()->ToolTips();
}

// Marks the flag without notifying the column.
void TColumnTitleEh::SetToolTips(bool v)
{
    if (Assigned(cvTitleToolTips) && v == FToolTips) return;
    FToolTips = v;
    Mark(cvTitleToolTips);
}

// Sets the sort marker and keeps the sort indexes and the grid's FSortColumnList in step. Without
// a grid, or while the columns are in an update, only the marker is stored; the index and the list
// are left alone.
void TColumnTitleEh::SetSortMarker(TSortMarkerEh v)
{
    if (v == FSortMarker) return;
    FSortMarker = v;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    if (!g) return;
    TDBGridColumnsEh* cols = g->Columns();
    if (cols->UpdateCount() > 0) return;
    TColumnsEhList& list = g->FSortColumnList;
    // With multi-sort marking, each marked column holds its own 1-based index in the order of
    // marking. Turning a marker from down to up on a column that already has an index takes
    // neither branch, so the index stays.
    if (g->OptionsEh().Contains(dghMultiSortMarking)) {
        if (v != smNoneEh && FSortIndex == 0) {
            // The new index is one past the number of columns already holding one: with A = 1 and
            // B = 2, a third marked column gets 3 and is appended to the list.
            int n = 0;
            for (int i = 0; i < cols->Count(); ++i)
                if (cols->Items(i)->Title()->FSortIndex != 0) ++n;
            FSortIndex = n + 1;
            list.push_back(FColumn);
        } else if (v == smNoneEh && FSortIndex != 0) {
            // Removing a marker closes the gap: with A = 1, B = 2 and C = 3, clearing B gives C
            // the index 2.
            for (int i = 0; i < cols->Count(); ++i) {
                TColumnTitleEh* t = cols->Items(i)->Title();
                if (t->FSortIndex > FSortIndex) --t->FSortIndex;
            }
            list.erase(std::remove(list.begin(), list.end(), FColumn), list.end());
            FSortIndex = 0;
        }
    } else {
        // Single-sort: the other markers are cleared through the setter, each call zeroing its own
        // index and emptying the list. This column then takes index 1 and becomes the only entry.
        if (v != smNoneEh) {
            for (int i = 0; i < cols->Count(); ++i) {
                TColumnTitleEh* t = cols->Items(i)->Title();
                if (t != this && t->FSortMarker != smNoneEh) t->SetSortMarker(smNoneEh);
            }
            FSortIndex = 1;
            list.assign(1, FColumn);
        } else {
            FSortIndex = 0;
            list.clear();
        }
    }
    Notify();
}

// Moves a marked column to sort position v by swapping with the column that holds v. With A = 1
// and B = 2, giving B 1 sets A to 2 and swaps the two in the sort list. Negative values become 0.
void TColumnTitleEh::SetSortIndex(int v)
{
    if (v < 0) v = 0;
    if (v == FSortIndex) return;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    // Without a grid, or during an update (as while columns are assigned), the index is stored as
    // given, with no swap and no marker check.
    if (!g || g->Columns()->UpdateCount() > 0) {
        FSortIndex = v;
        return;
    }
    // Outside an update, an unmarked column's index stays as it is; when no column holds v, the
    // loop ends without a change.
    if (FSortMarker == smNoneEh) return;
    TDBGridColumnsEh* cols = g->Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnTitleEh* t = cols->Items(i)->Title();
        if (t == this || t->FSortIndex == 0 || t->FSortIndex != v) continue;
        t->FSortIndex = FSortIndex;
        FSortIndex = v;
        TColumnsEhList& list = g->FSortColumnList;
        auto a = std::find(list.begin(), list.end(), FColumn);
        auto b = std::find(list.begin(), list.end(), t->FColumn);
        if (a != list.end() && b != list.end()) std::iter_swap(a, b);
        Notify();
        return;
    }
}

// Steps the marker none → down → up. From up it goes back to none when other markers are kept, or
// round to down when they are not. With keepOthers false, every other marker is cleared first, so
// only this column stays sorted.
void TColumnTitleEh::CycleSortMarker(bool keepOthers)
{
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    if (!keepOthers && g) {
        TDBGridColumnsEh* cols = g->Columns();
        for (int i = 0; i < cols->Count(); ++i) {
            TColumnTitleEh* t = cols->Items(i)->Title();
            if (t != this && t->SortMarker() != smNoneEh) t->SetSortMarker(smNoneEh);
        }
    }
    switch (FSortMarker) {
    case smNoneEh: SetSortMarker(smDownEh); break;
    case smDownEh: SetSortMarker(smUpEh); break;
    case smUpEh: SetSortMarker(keepOthers ? smNoneEh : smDownEh); break;
    }
}

// The marker takes 16 pixels, plus the width of its index text when two or more columns are
// sorted. It shrinks to fit the column less 4 pixels: first by 14, then by the text and 2 more. A
// 30-pixel column with 12-pixel text gives 28, which is over 26, so 14. A 14-pixel column gives
// 28, then 14, then 0. Without an index the width is 0.
int TColumnTitleEh::SortMarkerWidth() const
{
    if (FSortIndex == 0) return 0;
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    int t = 0;
    if (g && g->SortColumnList().size() >= 2) t = g->SortIndexTextWidth(FSortIndex);
    int w = 16 + t;
    int room = (FColumn ? FColumn->Width() : 0) - 4;
    if (w > room) w -= 14;
    if (w > room) w -= t + 2;
    return w;
}

// Drops every title flag from the column's set, so each title property follows the grid's defaults
// again, and empties the stored caption. The sort marker, sort index, hint and image index are
// kept. Font() then copies the default font in at once, and the column hears true only when a font
// had been assigned.
void TColumnTitleEh::ResetToDefaults()
{
    bool fontWasAssigned = Assigned(cvTitleFont);
    if (FColumn)
        FColumn->FAssignedValues -= TColumnEhValues{cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont,
                                                    cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips,
                                                    cvTitleOrientation};
    FCaption.clear();
    Font();
    if (FColumn) FColumn->Notify(fontWasAssigned);
}

// Flagged properties are copied only where the source has them assigned. The others are copied as
// the source resolves them, so this title marks them assigned even when the source followed a
// default. Inside TColumnEh::Assign the collection is in an update, so the sort index and marker
// are stored without renumbering and without touching the grid's sort list.
void TColumnTitleEh::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TColumnTitleEh*>(source)) {
        if (s->Assigned(cvTitleAlignment)) SetAlignment(s->Alignment());
        if (s->Assigned(cvTitleColor)) SetColor(s->Color());
        if (s->Assigned(cvTitleCaption)) SetCaption(s->Caption());
        if (s->Assigned(cvTitleFont)) SetFont(s->Font());
        FHint = s->FHint;
        SetImageIndex(s->ImageIndex());
        SetOrientation(s->Orientation());
        SetSortIndex(s->SortIndex());
        SetSortMarker(s->SortMarker());
        SetTitleButton(s->TitleButton());
        SetEndEllipsis(s->EndEllipsis());
        SetToolTips(s->ToolTips());
        return;
    }
    TPersistent::Assign(source);
}

// ---- TColumnTitleDefValuesEh ---------------------------------------------------------------------

TAlignment TColumnTitleDefValuesEh::DefaultAlignment() const
{
    // Multi-line titles centre their captions unless an alignment was assigned.
    return FGrid && FGrid->UseMultiTitle() ? taCenter : taLeftJustify;
}

TAlignment TColumnTitleDefValuesEh::Alignment() const
{
    return FAlignmentAssigned ? FAlignment : DefaultAlignment();
}

// Alignment and orientation change the title layout, so their setters ask for a new layout; colour
// and ellipsis only repaint.
void TColumnTitleDefValuesEh::SetAlignment(TAlignment v)
{
    if (FAlignmentAssigned && v == FAlignment) return;
    FAlignment = v;
    FAlignmentAssigned = true;
    if (FGrid) FGrid->RequestLayout();
}

TColor TColumnTitleDefValuesEh::DefaultColor() const { return FGrid ? FGrid->FixedColor() : clBtnFace; }

TColor TColumnTitleDefValuesEh::Color() const { return FColorAssigned ? FColor : DefaultColor(); }

void TColumnTitleDefValuesEh::SetColor(TColor v)
{
    if (FColorAssigned && v == FColor) return;
    FColor = v;
    FColorAssigned = true;
    if (FGrid) FGrid->Invalidate();
}

void TColumnTitleDefValuesEh::SetEndEllipsis(bool v)
{
    if (v == FEndEllipsis) return;
    FEndEllipsis = v;
    if (FGrid) FGrid->Invalidate();
}

void TColumnTitleDefValuesEh::SetOrientation(TTextOrientationEh v)
{
    if (v == FOrientation) return;
    FOrientation = v;
    if (FGrid) FGrid->RequestLayout();
}

// Alignment and colour are taken only when assigned on the source, so an unassigned source leaves
// them following the grid.
void TColumnTitleDefValuesEh::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TColumnTitleDefValuesEh*>(source)) {
        if (s->FAlignmentAssigned) SetAlignment(s->Alignment());
        if (s->FColorAssigned) SetColor(s->Color());
        SetEndEllipsis(s->EndEllipsis());
        SetTitleButton(s->TitleButton());
        SetToolTips(s->ToolTips());
        SetOrientation(s->Orientation());
        return;
    }
    TPersistent::Assign(source);
}

// ---- footers ---------------------------------------------------------------------------------

TColumnFooterEh::TColumnFooterEh(TCollection* collection) : TCollectionItem(collection) {}

// The column's single Footer is made through this constructor, outside any collection. The footers
// in Footers are made by their collection and find their column through it (see Column).
TColumnFooterEh::TColumnFooterEh(TColumnEh* column) : FColumn(column) {}

// The weak reference is cleared before the sum is deleted, so it never refers to a freed sum.
TColumnFooterEh::~TColumnFooterEh()
{
    if (TDBSum* s = FDBSum.Get()) {
        FDBSum = nullptr;
        delete s;
    }
}

TColumnEh* TColumnFooterEh::Column() const
{
    if (FColumn) return FColumn;
    if (auto* fs = dynamic_cast<TColumnFootersEh*>(Collection())) return fs->Column();
    return nullptr;
}

// Footer changes reach the grid through the column's Notify.
void TColumnFooterEh::Changed()
{
    if (TColumnEh* c = Column()) c->Notify(false);
}

// Unlike the title's properties, a footer's alignment falls back to the field's own alignment
// rather than a grid default; without a field it is left-justified.
TAlignment TColumnFooterEh::Alignment() const
{
    if (FAssigned.Contains(cfvAlignment)) return FAlignment;
    TColumnEh* c = Column();
    TField* f = c ? c->Field() : nullptr;
    return f ? f->Alignment() : taLeftJustify;
}

void TColumnFooterEh::SetAlignment(TAlignment v)
{
    if (FAssigned.Contains(cfvAlignment) && v == FAlignment) return;
    FAlignment = v;
    FAssigned.Include(cfvAlignment);
    Changed();
}

TColor TColumnFooterEh::Color() const
{
    if (FAssigned.Contains(cfvColor)) return FColor;
    TColumnEh* c = Column();
    TCustomDBGridEh* g = c ? c->Grid() : nullptr;
    return g ? g->FooterColor() : clWindow;
}

void TColumnFooterEh::SetColor(TColor v)
{
    if (FAssigned.Contains(cfvColor) && v == FColor) return;
    FColor = v;
    FAssigned.Include(cfvColor);
    Changed();
}

// As with the title font, an unassigned footer font is copied on each read from the grid's footer
// font, or from the column's font when there is no grid.
TFont* TColumnFooterEh::Font() const
{
    if (!FFont) FFont = std::make_unique<TFont>();
    if (!FAssigned.Contains(cfvFont)) {
        TColumnEh* c = Column();
        TCustomDBGridEh* g = c ? c->Grid() : nullptr;
        TFont* def = g ? g->FooterFont() : (c ? c->Font() : nullptr);
        if (def && !FFont->IsEqual(def)) FFont->Assign(def);
    }
    return FFont.get();
}

void TColumnFooterEh::SetFont(TFont* v)
{
    Font();
    FFont->Assign(v);
    FAssigned.Include(cfvFont);
    if (TColumnEh* c = Column()) c->Notify(true);
}

void TColumnFooterEh::SetDisplayFormat(const std::string& v)
{
    if (v == FDisplayFormat) return;
    FDisplayFormat = v;
    Changed();
}

// There is no equality check: every call rebuilds the column's sums, so they follow the new field.
void TColumnFooterEh::SetFieldName(const std::string& v)
{
    FFieldName = v;
    if (TColumnEh* c = Column()) c->SyncFooterSums();
    Changed();
}

void TColumnFooterEh::SetValue(const std::string& v)
{
    FValue = v;
    Changed();
}

void TColumnFooterEh::SetValueType(TFooterValueType v)
{
    if (v == FValueType) return;
    FValueType = v;
    if (TColumnEh* c = Column()) c->SyncFooterSums();
    Changed();
}

// Keeps this footer's entry in the grid's sum list matching its value type. Sum and average work
// on the footer's field, or on the column's while the footer names none; count takes no field; any
// other type removes the entry. Changing from sum to average reconfigures the same entry rather
// than making a new one.
void TColumnFooterEh::EnsureSumValue()
{
    TColumnEh* c = Column();
    TCustomDBGridEh* g = c ? c->Grid() : nullptr;
    if (!g) return;
    std::string name = FFieldName.empty() ? c->FieldName() : FFieldName;
    auto configure = [&](TDBSum* s) {
        switch (FValueType) {
        case fvtSum: s->SetGroupOperation(goSum); s->SetFieldName(name); break;
        case fvtAvg: s->SetGroupOperation(goAvg); s->SetFieldName(name); break;
        default: s->SetGroupOperation(goCount); s->SetFieldName(""); break;
        }
    };
    bool wanted = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
    if (TDBSum* s = FDBSum.Get()) {
        if (wanted) configure(s);
        else {
            FDBSum = nullptr;
            delete s;
        }
    } else if (wanted) {
        // The entry is added between BeginUpdate and EndUpdate, and the catch calls EndUpdate on
        // failure too, so the update count stays balanced. FDBSum takes the entry before configure
        // runs.
        TDBSumCollection* sums = g->SumList()->SumCollection();
        sums->BeginUpdate();
        try {
            TDBSum* s = sums->Add();
            FDBSum = s;
            configure(s);
        } catch (...) {
            sums->EndUpdate();
            throw;
        }
        sums->EndUpdate();
    }
}

bool TColumnFooterEh::ToolTips() const
{
    if (FAssigned.Contains(cfvToolTips)) return FToolTips;
    TColumnEh* c = Column();
    TCustomDBGridEh* g = c ? c->Grid() : nullptr;
    return g && g->ColumnDefValues()->Footer()->ToolTips();
}

// Marks the flag without telling the column.
void TColumnFooterEh::SetToolTips(bool v)
{
    if (FAssigned.Contains(cfvToolTips) && v == FToolTips) return;
    FToolTips = v;
    FAssigned.Include(cfvToolTips);
}

// Alignment, colour, font and tool tips are taken only when assigned on the source. Value type,
// field name, value, word wrap and format are always copied, and SetValueType and SetFieldName
// each resync the column's sums.
void TColumnFooterEh::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TColumnFooterEh*>(source)) {
        if (s->FAssigned.Contains(cfvAlignment)) SetAlignment(s->Alignment());
        if (s->FAssigned.Contains(cfvColor)) SetColor(s->Color());
        if (s->FAssigned.Contains(cfvFont)) SetFont(s->Font());
        SetValueType(s->ValueType());
        SetFieldName(s->FieldName());
        SetValue(s->Value());
        SetWordWrap(s->WordWrap());
        SetDisplayFormat(s->DisplayFormat());
        if (s->FAssigned.Contains(cfvToolTips)) SetToolTips(s->ToolTips());
        return;
    }
    TCollectionItem::Assign(source);
}

// The collection of a column's extra footers, one per footer row; its owner is the column.
TColumnFootersEh::TColumnFootersEh(TColumnEh* column)
    : TCollection(TColumnFooterEh::StaticClass()), FColumn(column)
{
}

// Clear frees the footers while FColumn still points at the column.
TColumnFootersEh::~TColumnFootersEh() { Clear(); }

TPersistent* TColumnFootersEh::GetOwner() const { return FColumn; }

// Any change to a footer in the collection repaints the whole grid.
void TColumnFootersEh::Update(TCollectionItem*)
{
    if (FColumn && FColumn->Grid()) FColumn->Grid()->Invalidate();
}

// Only the tool-tips default is copied.
void TColumnFooterDefValuesEh::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TColumnFooterDefValuesEh*>(source)) {
        FToolTips = s->FToolTips;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TColumnEh ------------------------------------------------------------------------------------

TColumnEh::TColumnEh(TCollection* collection) : TCollectionItem(collection)
{
    // Called in the constructor, NewTitle, NewFooter and NewFooters resolve to TColumnEh's own
    // versions, whatever the column's dynamic type will be.
    FTitle.reset(NewTitle());
    FFooter.reset(NewFooter());
    FFooters.reset(NewFooters());
    FSTFilter = std::make_unique<TSTColumnFilterEh>(this);
    // DefaultWidth falls back to 64 when the column has no grid yet, and to the grid's default
    // column width when no field is bound.
    FBaseWidth = DefaultWidth();
    FEditButtons = std::make_unique<TEditButtonsEh>(this);
    // The callbacks capture this; the destructor clears them before the members go.
    FEditButtons->OnButtonsChanged = [this](TCollectionItem*) { Notify(); };
    FMRUList = std::make_unique<TMRUListEh>(this);
    FDropDownSpecRow = std::make_unique<TSpecRowEh>(this);
    FDropDownSpecRow->OnSpecRowChanged = [this](TSpecRowEh*) { SpecRowChanged(); };
    FDropDownBox = std::make_unique<TColumnDropDownBoxEh>(this);
}

// The column first takes itself out of the grid's sort list, its shown columns and its selected
// columns, so the grid keeps no pointer to it.
TColumnEh::~TColumnEh()
{
    if (TCustomDBGridEh* g = Grid()) {
        TColumnsEhList& l = g->FSortColumnList;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        TColumnsEhList& s = g->FShownColumns;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
        if (g->FSelection) g->FSelection->SelectedColumns()->Forget(this);
    }
    FEditButtons->OnButtonsChanged = nullptr;
    FDropDownSpecRow->OnSpecRowChanged = nullptr;
    FLookupPopupGrid.reset();
    FDropDownBox.reset();
    FFooters.reset();
    FFooter.reset();
    FTitle.reset();
}

// The grid comes from the collection holding the column. A column in no grid collection has none,
// and its getters fall back to their built-in defaults.
TCustomDBGridEh* TColumnEh::Grid() const
{
    auto* cols = dynamic_cast<TDBGridColumnsEh*>(Collection());
    return cols ? cols->Grid() : nullptr;
}

bool TColumnEh::LinkActive() const
{
    TCustomDBGridEh* g = Grid();
    return g && g->DataLink()->Active();
}

std::string TColumnEh::GetDisplayName() const
{
    return FFieldName.empty() ? TCollectionItem::GetDisplayName() : FFieldName;
}

// Binds lazily: the first read after the name changes looks the field up, provided the data set is
// open or has fields of its own while closed. The column then takes the field's own spelling of
// the name and rebuilds its footer sums. Later reads return the bound field until the name or the
// field changes.
TField* TColumnEh::Field() const
{
    if (!FField && !FFieldName.empty()) {
        TCustomDBGridEh* g = Grid();
        TDataSet* ds = g ? g->DataLink()->DataSet() : nullptr;
        if (ds && (ds->Active() || !ds->DefaultFields())) {
            if (TField* f = ds->FindField(FFieldName)) {
                auto* self = const_cast<TColumnEh*>(this);
                self->FField = f;
                self->FFieldName = f->FieldName();
                self->SyncFooterSums();
            }
        }
    }
    return FField;
}

// A default column starts over from the field's defaults when its field changes and takes the new
// width as its base width; losing its field also empties its name. A stored column keeps its
// settings and its name.
void TColumnEh::BindField(TField* f)
{
    if (f == FField) return;
    FField = f;
    if (f) FFieldName = f->FieldName();
    if (IsDefaultColumn()) {
        if (!f) FFieldName.clear();
        ResetToDefaults();
        FBaseWidth = Width();
    }
    SyncFooterSums();
    Notify();
}

// While the grid loads, no lookup is made and Field() binds later on first read. FField is cleared
// first, so BindField either binds the field found or, finding none, returns at once and leaves
// the name for that lazy lookup.
void TColumnEh::SetFieldName(const std::string& v)
{
    TField* f = nullptr;
    TCustomDBGridEh* g = Grid();
    TDataSet* ds = g ? g->DataLink()->DataSet() : nullptr;
    if (ds && !v.empty() && !g->ComponentState().Contains(csLoading)) f = ds->FindField(v);
    FFieldName = v;
    FField = nullptr;
    BindField(f);
    FBaseWidth = Width();
    Notify();
}

TAlignment TColumnEh::Alignment() const
{
    if (FAssignedValues.Contains(cvAlignment)) return FAlignment;
    TField* f = Field();
    return f ? f->Alignment() : taLeftJustify;
}

// A default column keeps its alignment in the field, as it does its caption; nothing is stored on
// the column.
void TColumnEh::SetAlignment(TAlignment v)
{
    if (IsDefaultColumn()) {
        if (LinkActive() && Field()) Field()->SetAlignment(v);
        return;
    }
    if (FAssignedValues.Contains(cvAlignment) && v == FAlignment) return;
    FAlignment = v;
    Mark(cvAlignment);
    Notify();
}

// With auto-fitting on at run time, the column goes back to its base width.
void TColumnEh::SetAutoFitColWidth(bool v)
{
    FAutoFitColWidth = v;
    TCustomDBGridEh* g = Grid();
    if (g && g->AutoFitColWidths() && !g->ComponentState().Contains(csLoading) &&
        !g->ComponentState().Contains(csDesigning))
        SetWidth(FBaseWidth);
    Notify();
}

// Boolean fields show as check boxes unless the column says otherwise.
bool TColumnEh::Checkboxes() const
{
    if (FAssignedValues.Contains(cvCheckboxes)) return FCheckboxes;
    TField* f = Field();
    return f && f->DataType() == ftBoolean;
}

void TColumnEh::SetCheckboxes(bool v)
{
    if (FAssignedValues.Contains(cvCheckboxes) && v == FCheckboxes) return;
    FCheckboxes = v;
    Mark(cvCheckboxes);
    Notify();
}

TColor TColumnEh::Color() const
{
    if (FAssignedValues.Contains(cvColor)) return FColor;
    TCustomDBGridEh* g = Grid();
    return g ? g->Color() : clWindow;
}

void TColumnEh::SetColor(TColor v)
{
    if (FAssignedValues.Contains(cvColor) && v == FColor) return;
    FColor = v;
    Mark(cvColor);
    Notify();
}

void TColumnEh::SetDisplayFormat(const std::string& v)
{
    if (v == FDisplayFormat) return;
    FDisplayFormat = v;
    Notify();
}

bool TColumnEh::EndEllipsis() const
{
    if (FAssignedValues.Contains(cvEndEllipsis)) return FEndEllipsis;
    TCustomDBGridEh* g = Grid();
    return g && g->ColumnDefValues()->EndEllipsis();
}

void TColumnEh::SetEndEllipsis(bool v)
{
    if (FAssignedValues.Contains(cvEndEllipsis) && v == FEndEllipsis) return;
    FEndEllipsis = v;
    Mark(cvEndEllipsis);
    Notify();
}

// While unassigned, the font is copied from the grid's font on each read.
TFont* TColumnEh::Font() const
{
    if (!FFont) FFont = std::make_unique<TFont>();
    if (!FAssignedValues.Contains(cvFont)) {
        TCustomDBGridEh* g = Grid();
        if (g && !FFont->IsEqual(g->Font())) FFont->Assign(g->Font());
    }
    return FFont.get();
}

void TColumnEh::SetFont(TFont* v)
{
    Font();
    FFont->Assign(v);
    Mark(cvFont);
    Notify();
}

// The list is made on first read. SetKeyList with null frees it, and the next read starts an empty
// one.
TStrings* TColumnEh::KeyList() const
{
    if (!FKeyList) FKeyList = std::make_unique<TStringList>();
    return FKeyList.get();
}

void TColumnEh::SetKeyList(TStrings* v)
{
    if (!v) FKeyList.reset();
    else KeyList()->Assign(v);
    if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

TStrings* TColumnEh::PickList() const
{
    if (!FPickList) FPickList = std::make_unique<TStringList>();
    return FPickList.get();
}

void TColumnEh::SetPickList(TStrings* v)
{
    if (!v) FPickList.reset();
    else PickList()->Assign(v);
}

void TColumnEh::SetNotInKeyListIndex(int v)
{
    if (v == FNotInKeyListIndex) return;
    FNotInKeyListIndex = v;
    if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

// A positive limit narrows a wider column at once; 0 or less sets no limit.
void TColumnEh::SetMaxWidth(int v)
{
    FMaxWidth = v;
    if (v > 0 && Width() > v) SetWidth(v);
}

void TColumnEh::SetMinWidth(int v)
{
    FMinWidth = v;
    if (v > 0 && Width() < v) SetWidth(v);
}

// Unassigned, a column is read-only when its grid or its field is.
bool TColumnEh::ReadOnly() const
{
    if (FAssignedValues.Contains(cvReadOnly)) return FReadOnly;
    TCustomDBGridEh* g = Grid();
    TField* f = Field();
    return (g && g->ReadOnly()) || (f && f->ReadOnly());
}

// A default column with an active link writes the field's ReadOnly instead of its own.
void TColumnEh::SetReadOnly(bool v)
{
    if (IsDefaultColumn() && LinkActive() && Field()) {
        Field()->SetReadOnly(v);
        return;
    }
    if (FAssignedValues.Contains(cvReadOnly) && v == FReadOnly) return;
    FReadOnly = v;
    Mark(cvReadOnly);
    Notify();
}

void TColumnEh::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    Notify(true);
}

// For example, a 7-pixel "0" and a DisplayWidth of 10 give 7 × 10 + 4 = 74.
int TColumnEh::DefaultWidth() const
{
    TCustomDBGridEh* g = Grid();
    if (!g) return 64;
    TField* f = Field();
    if (!f) return g->DefaultColWidth();
    int w0 = g->TextWidthOf(Font(), "0");
    return w0 * f->DisplayWidth() + 4;
}

bool TColumnEh::ToolTips() const
{
    if (FAssignedValues.Contains(cvToolTips)) return FToolTips;
    TCustomDBGridEh* g = Grid();
    return g && g->ColumnDefValues()->ToolTips();
}

// The flag is marked before the value is stored, and the column is not notified.
void TColumnEh::SetToolTips(bool v)
{
    Mark(cvToolTips);
    FToolTips = v;
}

// An unassigned width follows DefaultWidth, so it tracks the field's DisplayWidth and the font.
int TColumnEh::Width() const
{
    if (FAssignedValues.Contains(cvWidth)) return FWidth;
    return DefaultWidth();
}

// Stores a width clamped to MaxWidth and then MinWidth, so a minimum above the maximum wins. A
// default column first writes the width back to its field. During the grid's link layout change,
// an unassigned width stops there and keeps following the field.
void TColumnEh::SetWidth(int v)
{
    TCustomDBGridEh* g = Grid();
    if (IsDefaultColumn() && g) {
        if (TField* f = Field()) {
            // A default column keeps its width in the field, in characters.
            TFont* font = Font();
            int w0 = std::max(1, g->TextWidthOf(font, "0"));
            // The inverse of DefaultWidth, rounded to the nearest character. 74 pixels with a
            // 7-pixel digit give (74 + 3 - 3) / 7 = 10 characters, which DefaultWidth turns back
            // into 74. w0 is at least 1, so the division is never by zero.
            f->SetDisplayWidth(std::max(0, (v + w0 / 2 - 3) / w0));
        }
        if (g->FInLinkLayoutChange && !FAssignedValues.Contains(cvWidth)) return;
    }
    // -1, the width BuildFromColumns and Update give a hidden column with column lines, is never
    // stored. A width equal to the default is not stored either, unless one is already assigned.
    if ((FAssignedValues.Contains(cvWidth) || v != DefaultWidth()) && v != -1) {
        FWidth = v;
        Mark(cvWidth);
        if (FMaxWidth > 0 && FWidth > FMaxWidth) FWidth = FMaxWidth;
        if (FMinWidth > 0 && FWidth < FMinWidth) FWidth = FMinWidth;
    }
    Notify();
}

// Unassigned, text and memo fields wrap; without a grid or a field nothing wraps.
bool TColumnEh::WordWrap() const
{
    if (FAssignedValues.Contains(cvWordWrap)) return FWordWrap;
    TField* f = Field();
    if (!Grid() || !f) return false;
    TFieldType t = f->DataType();
    return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftWideString;
}

// Stored when already assigned, when different from the default, or while the grid loads. A loaded
// value is therefore kept as assigned even when it equals the default.
void TColumnEh::SetWordWrap(bool v)
{
    TCustomDBGridEh* g = Grid();
    if (FAssignedValues.Contains(cvWordWrap) || v != WordWrap() ||
        (g && g->ComponentState().Contains(csLoading))) {
        FWordWrap = v;
        Mark(cvWordWrap);
    }
    Notify();
}

TImeMode TColumnEh::ImeMode() const
{
    if (FAssignedValues.Contains(cvImeMode)) return FImeMode;
    TCustomDBGridEh* g = Grid();
    return g ? g->GridImeMode() : imDontCare;
}

void TColumnEh::SetImeMode(TImeMode v)
{
    // The rule of word wrap without the loading case: the mode is stored once assigned, or when it
    // differs from the grid's IME mode.
    if (FAssignedValues.Contains(cvImeMode) || v != ImeMode()) {
        FImeMode = v;
        Mark(cvImeMode);
    }
    Notify();
}

std::string TColumnEh::ImeName() const
{
    if (FAssignedValues.Contains(cvImeName)) return FImeName;
    TCustomDBGridEh* g = Grid();
    return g ? g->GridImeName() : std::string();
}

void TColumnEh::SetImeName(const std::string& v)
{
    if (FAssignedValues.Contains(cvImeName) || v != ImeName()) {
        FImeName = v;
        Mark(cvImeName);
    }
    Notify();
}

// ---- editing in place

void TColumnEh::SetButtonStyle(TColumnButtonStyleEh v)
{
    if (v == FButtonStyle) return;
    FButtonStyle = v;
    Notify();
}

// A flag that falls back to the grid's column defaults while unassigned.
#define QZ_DEFAULTED_FLAG(Name, Flag, Member, Notifies)                                \
    bool TColumnEh::Name() const                                                      \
    {                                                                                 \
        if (FAssignedValues.Contains(Flag)) return Member;                            \
        TCustomDBGridEh* g = Grid();                                                  \
        return g && g->ColumnDefValues()->Name();                                     \
    }                                                                                 \
    void TColumnEh::Set##Name(bool v)                                                 \
    {                                                                                 \
        if (FAssignedValues.Contains(Flag) && v == Member) return;                    \
        Member = v;                                                                   \
        Mark(Flag);                                                                   \
        if (Notifies) Notify();                                                       \
    }
// Each line expands to a getter that falls back to the grid's column defaults and a setter with
// the assigned-flag pattern. Only AlwaysShowEditButton and HighlightRequired notify the column
// when set.
QZ_DEFAULTED_FLAG(AlwaysShowEditButton, cvAlwaysShowEditButton, FAlwaysShowEditButton, true)
QZ_DEFAULTED_FLAG(AutoDropDown, cvAutoDropDown, FAutoDropDown, false)
QZ_DEFAULTED_FLAG(DblClickNextVal, cvDblClickNextVal, FDblClickNextVal, false)
QZ_DEFAULTED_FLAG(DropDownShowTitles, cvDropDownShowTitles, FDropDownShowTitles, false)
QZ_DEFAULTED_FLAG(DropDownSizing, cvDropDownSizing, FDropDownSizing, false)
QZ_DEFAULTED_FLAG(HighlightRequired, cvHighlightRequired, FHighlightRequired, true)
#undef QZ_DEFAULTED_FLAG

TTextLayout TColumnEh::Layout() const
{
    if (FAssignedValues.Contains(cvLayout)) return FLayout;
    TCustomDBGridEh* g = Grid();
    return g ? g->ColumnDefValues()->Layout() : tlTop;
}

// True only when the layout is assigned and differs from the grid's default, so a column pinned to
// the default value reports false.
bool TColumnEh::LayoutStored() const
{
    if (!FAssignedValues.Contains(cvLayout)) return false;
    TCustomDBGridEh* g = Grid();
    return FLayout != (g ? g->ColumnDefValues()->Layout() : tlTop);
}

void TColumnEh::SetLayout(TTextLayout v)
{
    if (FAssignedValues.Contains(cvLayout) && v == FLayout) return;
    FLayout = v;
    Mark(cvLayout);
    Notify();
}

void TColumnEh::SetDropDownWidth(int v)
{
    if (v == FDropDownWidth) return;
    FDropDownWidth = v;
    Notify();
}

TCustomImageList* TColumnEh::ImageList() const { return FImageList.Get(); }

void TColumnEh::SetImageList(TCustomImageList* v)
{
    if (v == FImageList.Get()) return;
    FImageList = v;
    if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

void TColumnEh::SetShowImageAndText(bool v)
{
    if (v == FShowImageAndText) return;
    FShowImageAndText = v;
    Notify();
}

// Only lookup fields have a list. The drop-down box's ListSource, when it has a data set, takes
// the place of the field's lookup data set.
TDataSet* TColumnEh::LookupListDataSet() const
{
    TField* f = Field();
    if (!f || f->FieldKind() != fkLookup) return nullptr;
    if (TDataSource* src = FDropDownBox->ListSource(); src && src->DataSet()) return src->DataSet();
    return f->LookupDataSet();
}

// Unassigned, the popup shows the field's LookupResultField.
std::string TColumnEh::LookupDisplayFields() const
{
    if (FAssignedValues.Contains(cvLookupDisplayFields)) return FLookupDisplayFields;
    TField* f = Field();
    return f ? f->LookupResultField() : std::string();
}

// The popup grid, once made, takes the new list field at once.
void TColumnEh::SetLookupDisplayFields(const std::string& v)
{
    if (FAssignedValues.Contains(cvLookupDisplayFields) || v != LookupDisplayFields()) {
        FLookupDisplayFields = v;
        Mark(cvLookupDisplayFields);
        if (FLookupPopupGrid) FLookupPopupGrid->SetListField(v);
    }
    Notify();
}

void TColumnEh::SetDropDownSpecRow(TSpecRowEh* v) { FDropDownSpecRow->Assign(v); }

// The popup grid, when it exists, is handed the spec row again after any change.
void TColumnEh::SpecRowChanged()
{
    Notify();
    if (FLookupPopupGrid) FLookupPopupGrid->SetSpecRow(FDropDownSpecRow.get());
}

// Made hidden on first use. Each drop-down event accessor below goes through here, so reading or
// setting one of them creates the grid.
TPopupDataGridEh* TColumnEh::LookupPopupGrid()
{
    if (!FLookupPopupGrid) {
        FLookupPopupGrid = std::make_unique<TPopupDataGridEh>();
        FLookupPopupGrid->SetVisible(false);
    }
    return FLookupPopupGrid.get();
}

const TCheckTitleEhBtnEvent& TColumnEh::OnDropDownBoxCheckButton() { return LookupPopupGrid()->OnCheckButton; }
void TColumnEh::SetOnDropDownBoxCheckButton(TCheckTitleEhBtnEvent v) { LookupPopupGrid()->OnCheckButton = std::move(v); }
const TDrawColumnEhCellEvent& TColumnEh::OnDropDownBoxDrawColumnCell() { return LookupPopupGrid()->OnDrawColumnCell; }
void TColumnEh::SetOnDropDownBoxDrawColumnCell(TDrawColumnEhCellEvent v)
{
    LookupPopupGrid()->OnDrawColumnCell = std::move(v);
}
const TGetCellEhParamsEvent& TColumnEh::OnDropDownBoxGetCellParams() { return LookupPopupGrid()->OnGetCellParams; }
// Repaints only when a handler was set before or is set now; clearing an empty handler draws
// nothing.
void TColumnEh::SetOnDropDownBoxGetCellParams(TGetCellEhParamsEvent v)
{
    TPopupDataGridEh* list = LookupPopupGrid();
    bool changed = bool(list->OnGetCellParams) || bool(v);
    list->OnGetCellParams = std::move(v);
    if (changed) list->Invalidate();
}
const TNotifyEvent& TColumnEh::OnDropDownBoxSortMarkingChanged() { return LookupPopupGrid()->OnSortMarkingChanged; }
void TColumnEh::SetOnDropDownBoxSortMarkingChanged(TNotifyEvent v)
{
    LookupPopupGrid()->OnSortMarkingChanged = std::move(v);
}
const TTitleEhClickEvent& TColumnEh::OnDropDownBoxTitleBtnClick() { return LookupPopupGrid()->OnTitleBtnClick; }
void TColumnEh::SetOnDropDownBoxTitleBtnClick(TTitleEhClickEvent v) { LookupPopupGrid()->OnTitleBtnClick = std::move(v); }

// Called when the drop-down box gets a list source, so the grid hears when that component is
// freed.
void TColumnEh::LookupGridFreeNotify(TComponent* component)
{
    if (TCustomDBGridEh* g = Grid(); g && component) g->FreeNotification(component);
}

TDBLookupGridEhOptions TColumnEh::LookupGridOptions() { return LookupPopupGrid()->LookupOptions(); }

void TColumnEh::SetLookupGridOptions(TDBLookupGridEhOptions v) { LookupPopupGrid()->SetLookupOptions(v); }

// Rows past the Footers collection, and every row when it is empty, fall back to the single
// Footer: with two footers, row 2 gets Footer.
TColumnFooterEh* TColumnEh::FooterForRow(int row) const
{
    if (row >= 0 && row < FFooters->Count()) return FFooters->Items(row);
    return FFooter.get();
}

// Returns at once before the footer is made or after it is freed.
void TColumnEh::SyncFooterSums()
{
    if (!FFooter) return;
    FFooter->EnsureSumValue();
    for (int i = 0; i < FFooters->Count(); ++i) FFooters->Items(i)->EnsureSumValue();
}

// Max first, then min, so a minimum above the maximum wins. With max 100 and min 50, 120 gives 100
// and 30 gives 50. Limits of 0 or less are ignored.
int TColumnEh::ClampedWidth(int tryWidth) const
{
    int w = FMaxWidth > 0 && FMaxWidth < tryWidth ? FMaxWidth : tryWidth;
    if (FMinWidth > 0 && tryWidth < FMinWidth) w = FMinWidth;
    return w;
}

// The title is reset first, since it reads its font flag from the column's set before that set is
// emptied. Font() then reloads the grid font at once. The pick list, key list and button style go
// back to their defaults, while plain fields such as the width limits keep their values.
void TColumnEh::ResetToDefaults()
{
    FTitle->ResetToDefaults();
    bool fontWasAssigned = FAssignedValues.Contains(cvFont);
    FAssignedValues = {};
    Font();
    FPickList.reset();
    FButtonStyle = TColumnButtonStyleEh::cbsAuto;
    Notify(fontWasAssigned);
    FKeyList.reset();
}

// Copies a column inside one collection update, so the setters' notifications gather into one.
// Sort markers are copied without renumbering, and the grid rebuilds its sort list when the update
// ends. The catch ends the update on failure too.
void TColumnEh::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TColumnEh*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    TCollection* coll = Collection();
    if (coll) coll->BeginUpdate();
    try {
        // Resetting first means properties left unassigned on the source follow the defaults here
        // too.
        ResetToDefaults();
        // The field name comes before the flagged values, since binding a field resets a default
        // column.
        SetFieldName(s->FieldName());
        TColumnEhValues a = s->FAssignedValues;
        if (a.Contains(cvColor)) SetColor(s->Color());
        if (a.Contains(cvWidth)) SetWidth(s->Width());
        if (a.Contains(cvFont)) SetFont(s->Font());
        if (a.Contains(cvAlignment)) SetAlignment(s->Alignment());
        if (a.Contains(cvReadOnly)) SetReadOnly(s->ReadOnly());
        FTitle->Assign(s->Title());
        FDropDownRows = s->FDropDownRows;
        SetButtonStyle(s->ButtonStyle());
        if (s->FPickList) SetPickList(s->FPickList.get());
        FBaseWidth = s->FBaseWidth;
        FAutoFitColWidth = s->FAutoFitColWidth;
        if (a.Contains(cvWordWrap)) SetWordWrap(s->WordWrap());
        if (a.Contains(cvImeMode)) SetImeMode(s->ImeMode());
        if (a.Contains(cvImeName)) SetImeName(s->ImeName());
        if (a.Contains(cvToolTips)) SetToolTips(s->ToolTips());
        SetEndEllipsis(s->EndEllipsis());
        SetDropDownWidth(s->DropDownWidth());
        SetAutoDropDown(s->AutoDropDown());
        SetAlwaysShowEditButton(s->AlwaysShowEditButton());
        FFooter->Assign(s->Footer());
        if (s->FKeyList) SetKeyList(s->FKeyList.get());
        if (a.Contains(cvCheckboxes)) SetCheckboxes(s->Checkboxes());
        FIncrement = s->FIncrement;
        FFooters->Assign(s->Footers());
        FSTFilter->Assign(s->STFilter());
        FTag = s->FTag;
        SetVisible(s->Visible());
        SetNotInKeyListIndex(s->NotInKeyListIndex());
        SetMinWidth(s->MinWidth());
        SetMaxWidth(s->MaxWidth());
        SetImageList(s->ImageList());
        SetDblClickNextVal(s->DblClickNextVal());
        SetDropDownSizing(s->DropDownSizing());
        SetDropDownShowTitles(s->DropDownShowTitles());
        OnNotInList = s->OnNotInList;
        OnUpdateData = s->OnUpdateData;
        OnEditButtonClick = s->OnEditButtonClick;
        OnEditButtonDown = s->OnEditButtonDown;
        FEditButtons->Assign(s->EditButtons());
        FMRUList->Assign(s->MRUList());
        SetDisplayFormat(s->DisplayFormat());
        SetShowImageAndText(s->ShowImageAndText());
        if (s->FAssignedValues.Contains(cvLookupDisplayFields)) SetLookupDisplayFields(s->LookupDisplayFields());
        FDropDownBox->Assign(s->DropDownBox());
    } catch (...) {
        if (coll) coll->EndUpdate();
        throw;
    }
    if (coll) coll->EndUpdate();
}

// A default column also moves its field in the data set to the place of the field the link maps to
// v, so the field order follows the column order.
void TColumnEh::SetColumnIndex(int v)
{
    TCustomDBGridEh* g = Grid();
    if (IsDefaultColumn() && g && g->DataLink()->Active()) {
        if (TField* mapped = g->DataLink()->MappedField(v))
            if (TField* f = Field()) f->SetIndex(mapped->Index());
    }
    SetIndex(v);
}

// ---- TDBGridColumnsEh ----------------------------------------------------------------------------

TDBGridColumnsEh::TDBGridColumnsEh(TCustomDBGridEh* grid, TClass itemClass)
    : TCollection(itemClass ? itemClass : TDBGridColumnEh::StaticClass()), FGrid(grid)
{
}

// FGrid is cleared before Clear, so Update and each column's destructor find no grid and leave the
// grid's lists alone.
TDBGridColumnsEh::~TDBGridColumnsEh()
{
    FGrid = nullptr;
    Clear();
}

TColumnEh* TDBGridColumnsEh::Add() { return static_cast<TColumnEh*>(TCollection::Add()); }

// The column is marked not stored inside an update, so the grid sees it only once it carries that
// mark.
TColumnEh* TDBGridColumnsEh::AddDefaultColumn()
{
    BeginUpdate();
    TColumnEh* c = Add();
    c->SetStoredColumn(false);
    EndUpdate();
    return c;
}

// Judged by the first column alone: the columns count as customized when that column is stored.
TColumnsStateEh TDBGridColumnsEh::ColumnsState() const
{
    return Count() > 0 && Items(0)->StoredColumn() ? cssCustomized : cssDefault;
}

TPersistent* TDBGridColumnsEh::GetOwner() const { return FGrid; }

// Reacts to a change in one column or, with no item, in the whole collection. Nothing happens
// while the grid loads or is being destroyed.
void TDBGridColumnsEh::Update(TCollectionItem* item)
{
    TCustomDBGridEh* g = FGrid;
    if (!g || g->ComponentState().Contains(csLoading) || g->ComponentState().Contains(csDestroying)) return;
    if (item) {
        auto* c = static_cast<TColumnEh*>(item);
        int raw = g->DataToRawColumn(c->Index());
        if (raw < g->ColCount()) g->InvalidateCol(raw);
        if (!g->AutoFitColWidths()) {
            // The width the grid should show: the column's own, or for a hidden column -1 with
            // column lines and 0 without.
            int want = c->Visible() ? c->Width() : (g->Options().Contains(dgColLines) ? -1 : 0);
            if (raw < g->ColCount() && g->ColWidths(raw) == want) {
                // The width stands, but the change may be a field given to
                // the column or taken away: Tab follows it.
                g->ApplyColumnTabStop(c->Index());
                if (g->UseMultiTitle()) g->RequestLayout();
            } else {
                g->RequestLayout();
            }
        } else if (raw < g->ColCount() && g->ColWidths(raw) > 0) {
            int old = c->FBaseWidth;
            // Auto-fit: the base width is scaled by the new width over the shown one, and the next
            // column gives up what this one gained. A base of 100 shown at 80 and set to 120
            // becomes 150; a next base of 200 becomes 200 + 100 - 150 = 150, never less than 0.
            c->FBaseWidth = MulDiv(c->FBaseWidth, c->Width(), g->ColWidths(raw));
            if (c->Index() < Count() - 1) {
                TColumnEh* n = Items(c->Index() + 1);
                n->FBaseWidth = std::max(0, n->FBaseWidth + old - c->FBaseWidth);
            }
            g->RequestLayout();
        } else {
            g->RequestLayout();
        }
    } else {
        // A collection-wide change rebuilds the sort list before the new layout.
        g->RebuildSortColumnList();
        g->RequestLayout();
    }
}

// ---- TColumnDefValuesEh ------------------------------------------------------------------------------

TColumnDefValuesEh::TColumnDefValuesEh(TCustomDBGridEh* grid)
    : FGrid(grid), FTitle(std::make_unique<TColumnTitleDefValuesEh>(grid)),
      FFooter(std::make_unique<TColumnFooterDefValuesEh>())
{
}

TColumnDefValuesEh::~TColumnDefValuesEh() = default;

// Each setter below repaints only on a real change.
void TColumnDefValuesEh::Repaint()
{
    if (FGrid) FGrid->Invalidate();
}

void TColumnDefValuesEh::SetAlwaysShowEditButton(bool v)
{
    if (v == FAlwaysShowEditButton) return;
    FAlwaysShowEditButton = v;
    Repaint();
}

void TColumnDefValuesEh::SetHighlightRequired(bool v)
{
    if (v == FHighlightRequired) return;
    FHighlightRequired = v;
    Repaint();
}

void TColumnDefValuesEh::SetEndEllipsis(bool v)
{
    if (v == FEndEllipsis) return;
    FEndEllipsis = v;
    Repaint();
}

void TColumnDefValuesEh::SetLayout(TTextLayout v)
{
    if (v == FLayout) return;
    FLayout = v;
    Repaint();
}

// The title defaults, the edit-button flag and the ellipsis flag go through setters and repaint;
// the other flags are copied straight across.
void TColumnDefValuesEh::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TColumnDefValuesEh*>(source)) {
        FTitle->Assign(s->Title());
        SetAlwaysShowEditButton(s->AlwaysShowEditButton());
        SetEndEllipsis(s->EndEllipsis());
        FAutoDropDown = s->FAutoDropDown;
        FDblClickNextVal = s->FDblClickNextVal;
        FToolTips = s->FToolTips;
        FDropDownSizing = s->FDropDownSizing;
        FDropDownShowTitles = s->FDropDownShowTitles;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TColumnDropDownBoxEh --------------------------------------------------------------------

TColumnDropDownBoxEh::TColumnDropDownBoxEh(TPersistent* owner)
    : FOwner(owner), FSpecRow(std::make_unique<TSpecRowEh>(this))
{
}

TColumnDropDownBoxEh::~TColumnDropDownBoxEh() = default;

// The owner counts only when it implements IColumnLookupGridEh. For any other owner, the
// forwarding getters below return null or empty options and the setters do nothing.
IColumnLookupGridEh* TColumnDropDownBoxEh::LookupOwner() const { return dynamic_cast<IColumnLookupGridEh*>(FOwner); }

// The columns and column defaults are those of the owner's lookup grid, so setting them assigns
// into that grid.
TDBGridColumnsEh* TColumnDropDownBoxEh::Columns() const
{
    IColumnLookupGridEh* o = LookupOwner();
    return o ? o->LookupGrid()->Columns() : nullptr;
}

void TColumnDropDownBoxEh::SetColumns(TDBGridColumnsEh* v)
{
    if (IColumnLookupGridEh* o = LookupOwner()) o->LookupGrid()->Columns()->Assign(v);
}

TColumnDefValuesEh* TColumnDropDownBoxEh::ColumnDefValues() const
{
    IColumnLookupGridEh* o = LookupOwner();
    return o ? o->LookupGrid()->ColumnDefValues() : nullptr;
}

void TColumnDropDownBoxEh::SetColumnDefValues(TColumnDefValuesEh* v)
{
    if (IColumnLookupGridEh* o = LookupOwner()) o->LookupGrid()->ColumnDefValues()->Assign(v);
}

TDBLookupGridEhOptions TColumnDropDownBoxEh::Options() const
{
    IColumnLookupGridEh* o = LookupOwner();
    return o ? o->LookupGridOptions() : TDBLookupGridEhOptions{};
}

void TColumnDropDownBoxEh::SetOptions(TDBLookupGridEhOptions v)
{
    if (IColumnLookupGridEh* o = LookupOwner()) o->SetLookupGridOptions(v);
}

// The owner is asked to watch the new source for freeing.
void TColumnDropDownBoxEh::SetListSource(TDataSource* v)
{
    if (v == FListSource.Get()) return;
    FListSource = v;
    if (IColumnLookupGridEh* o = LookupOwner()) o->LookupGridFreeNotify(v);
}

// The source's columns are copied only when customized; otherwise this box's own lookup columns
// are cleared. Column defaults are copied only when the source has them.
void TColumnDropDownBoxEh::Assign(TPersistent* source)
{
    auto* s = DynamicCast<TColumnDropDownBoxEh>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    SetAutoFitColWidths(s->AutoFitColWidths());
    if (TColumnDefValuesEh* d = s->ColumnDefValues()) SetColumnDefValues(d);
    TDBGridColumnsEh* from = s->Columns();
    if (from && from->ColumnsState() == cssCustomized) SetColumns(from);
    else if (TDBGridColumnsEh* own = Columns()) own->Clear();
    SetOptions(s->Options());
    SetUseMultiTitle(s->UseMultiTitle());
    SetListSource(s->ListSource());
}
