// The list view over Qt's item views: a tree view for the report, a list
// view for icons and lists, both over one item model made from the items.
#include "ComCtrls.h"
#include "QzStdPrivate.h"

#include <QHeaderView>
#include <algorithm>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>

using namespace qzgui;

QZ_CLASS_IMPL(TListColumn, TCollectionItem)
QZ_CLASS_IMPL(TListColumns, TCollection)
QZ_CLASS_IMPL(TListItem, TPersistent)
QZ_CLASS_IMPL(TListItems, TPersistent)
QZ_CLASS_IMPL(TCustomListView, TWinControl)
QZ_CLASS_IMPL(TListView, TCustomListView)

namespace {
using QzReport = QzItemView<QTreeView>;
using QzIcons = QzItemView<QListView>;
}

// Per-window state. View is the live widget and Model its item model, which is parented to the
// view. Report is set only when the view is the report's tree view. Programmatic counts nested
// changes the control makes itself; while it is above zero, the view's signal handlers ignore
// selection, current-row and item changes, so those changes are not reported back as the user's.
struct TCustomListView::TImpl {
    QAbstractItemView* View = nullptr;
    QStandardItemModel* Model = nullptr;
    QzReport* Report = nullptr;
    int Programmatic = 0;
    // View is set in CreateWindowHandle and cleared in DestroyWnd and the destructor, so this is
    // true only while a window exists.
    bool Alive() const { return View != nullptr; }
};

namespace {
// Holds Programmatic up for its own lifetime. Being a counter rather than a flag, it nests:
// FillRow takes a hold inside the hold of ItemInserted or Rebuild, and the count only returns to
// zero when the outer one ends.
struct TProgrammatic {
    TCustomListView::TImpl* I;
    explicit TProgrammatic(TCustomListView::TImpl* i) : I(i) { ++I->Programmatic; }
    ~TProgrammatic() { --I->Programmatic; }
};
}

// ---- columns -------------------------------------------------------------------------------------

void TListColumn::SetCaption(const std::string& v)
{
    FCaption = v;
    Changed(false);
}

// In the report view, a column that has a header section reports that section's live size, so a
// width the user dragged is returned. Otherwise, as with icon and list styles or no window, the
// stored FWidth is returned.
int TListColumn::Width() const
{
    // The user may have dragged the column's edge.
    auto* cols = static_cast<TListColumns*>(Collection());
    if (cols && cols->Owner()) {
        auto* impl = cols->Owner()->Impl();
        if (impl->Report && Index() < impl->Report->header()->count()) return impl->Report->header()->sectionSize(Index());
    }
    return FWidth;
}

void TListColumn::SetWidth(int v)
{
    // A negative width is stored as 0.
    FWidth = std::max(0, v);
    Changed(false);
}
void TListColumn::SetAlignment(TAlignment v)
{
    FAlignment = v;
    Changed(false);
}

// With a null owner, Update below does nothing.
TListColumns::TListColumns(TCustomListView* owner) : TCollection(TListColumn::StaticClass()), FOwner(owner) {}
TPersistent* TListColumns::GetOwner() const { return FOwner; }
// Any change to a column rebuilds the whole model through ColumnsChanged, not only that column.
void TListColumns::Update(TCollectionItem*)
{
    if (FOwner) FOwner->ColumnsChanged();
}

// ---- items ---------------------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : FOwner(owner), FSubItems(std::make_unique<TStringList>())
{
    // Any edit of the sub-item strings refills the item's row. The destructor drops this handler
    // so the string list cannot call back into an item being destroyed.
    FSubItems->OnChange = [this](TObject*) { Update(); };
}
TListItem::~TListItem() { FSubItems->OnChange = nullptr; }

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }
// A linear search of the owner's list, so asking for an index costs time in proportion to the item
// count. It gives -1 when the item has no owner.
int TListItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

void TListItem::SetCaption(const std::string& v)
{
    // An unchanged value returns early, so no row refill and no OnChange. Each setter tells
    // ItemChanged which kind of change it was.
    if (FCaption == v) return;
    FCaption = v;
    if (TCustomListView* lv = ListView()) lv->ItemChanged(this, ctText);
}
void TListItem::SetImageIndex(int v)
{
    if (FImageIndex == v) return;
    FImageIndex = v;
    if (TCustomListView* lv = ListView()) lv->ItemChanged(this, ctImage);
}
void TListItem::SetChecked(bool v)
{
    if (FChecked == v) return;
    FChecked = v;
    if (TCustomListView* lv = ListView()) lv->ItemChanged(this, ctState);
}
// Every sub-item change is reported as ctText.
void TListItem::Update()
{
    if (TCustomListView* lv = ListView()) lv->ItemChanged(this, ctText);
}

bool TListItem::Selected() const
{
    TCustomListView* lv = ListView();
    // The list view answers from its live selection when it has a window, else from its stored
    // FSelection.
    return lv && lv->ItemSelected(Index());
}
void TListItem::SetSelected(bool v)
{
    if (TCustomListView* lv = ListView()) lv->SetItemSelected(Index(), v);
}
bool TListItem::Focused() const
{
    TCustomListView* lv = ListView();
    return lv && lv->ItemFocused() == this;
}
void TListItem::SetFocused(bool v)
{
    TCustomListView* lv = ListView();
    if (!lv) return;
    if (v) lv->SetItemFocused(this);
    else if (lv->ItemFocused() == this) lv->SetItemFocused(nullptr);
}

// The bool argument is not used. The view scrolls to column 0 of the item's row, and nothing
// happens without a window.
void TListItem::MakeVisible(bool)
{
    TCustomListView* lv = ListView();
    if (!lv || !lv->Impl()->Alive()) return;
    lv->Impl()->View->scrollTo(lv->Impl()->Model->index(Index(), 0));
}

TRect TListItem::DisplayRect() const
{
    TCustomListView* lv = ListView();
    if (!lv || !lv->Impl()->Alive()) return TRect{};
    QAbstractItemView* v = lv->Impl()->View;
    QRect r = v->visualRect(lv->Impl()->Model->index(Index(), 0));
    // visualRect is in viewport coordinates. Shifting it by the viewport's offset in the view
    // gives view coordinates; in the report this adds the header's height. Without a window the
    // rect is empty.
    return TR(r.translated(v->viewport()->mapTo(v, QPoint(0, 0))));
}

void TListItem::Delete()
{
    if (FOwner) FOwner->Delete(Index());
}

TListItems::~TListItems()
{
    // Items still here are freed without ItemDeleting, so no OnDeletion. The list view's
    // destructor empties the list through Clear before this runs.
    for (TListItem* i : FItems) delete i;
}

int TListItems::IndexOf(const TListItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index)
{
    // The index is clamped rather than rejected. With 5 items, Insert(-3) inserts at 0 and
    // Insert(9) appends at 5. The item is placed in FItems before ItemInserted, so the view can
    // read it by its index.
    index = std::clamp(index, 0, Count());
    auto* item = new TListItem(this);
    FItems.insert(FItems.begin() + index, item);
    if (FOwner) FOwner->ItemInserted(index);
    return item;
}

void TListItems::Delete(int index)
{
    // Out of range throws. ItemDeleting runs while the item is still listed, so OnDeletion sees it
    // and the model row still matches its index. Only then is it erased and freed.
    if (index < 0 || index >= Count()) throw EListError("列表索引越界 (" + std::to_string(index) + ")");
    if (FOwner) FOwner->ItemDeleting(index);
    TListItem* item = FItems[size_t(index)];
    FItems.erase(FItems.begin() + index);
    delete item;
}

void TListItems::Clear()
{
    // Items are deleted from the last one down, so the indices of those still waiting do not
    // shift.
    BeginUpdate();
    while (Count() > 0) Delete(Count() - 1);
    EndUpdate();
}

void TListItems::EndUpdate()
{
    // The update count never goes below zero, however many extra EndUpdate calls come.
    if (FUpdating > 0) --FUpdating;
}

// ---- the list view --------------------------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner), FImpl(std::make_unique<TImpl>()), FItems(std::make_unique<TListItems>(this)),
      FColumns(std::make_unique<TListColumns>(this)), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
    SetBounds(0, 0, 250, 150);
    NativeDefaults(this, true);
}

TCustomListView::~TCustomListView()
{
    if (FImpl->View) {
        if (auto* r = dynamic_cast<QzReport*>(FImpl->View)) r->Ctrl = nullptr;
        if (auto* l = dynamic_cast<QzIcons*>(FImpl->View)) l->Ctrl = nullptr;
        FImpl->View->disconnect();
        FImpl->Model->disconnect();
    }
    FImpl->View = nullptr;
    // Every item goes through OnDeletion.
    FItems->Clear();
}

void TCustomListView::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    // The list view is a tab stop.
    p.Style |= WS_TABSTOP;
}

QWidget* TCustomListView::CreateWindowHandle(const TCreateParams&, QWidget* parent)
{
    QAbstractItemView* v;
    // The report is a tree view made flat, with no root decoration, no expanding and uniform row
    // heights. Icon style lays items left to right; list style lays them top to bottom, wrapping
    // into columns.
    if (FViewStyle == vsReport) {
        auto* t = new QzReport(this, parent);
        t->setRootIsDecorated(false);
        t->setItemsExpandable(false);
        t->setUniformRowHeights(true);
        FImpl->Report = t;
        v = t;
    } else {
        auto* l = new QzIcons(this, parent);
        l->setViewMode(FViewStyle == vsIcon ? QListView::IconMode : QListView::ListMode);
        l->setFlow(FViewStyle == vsList ? QListView::TopToBottom : QListView::LeftToRight);
        l->setWrapping(true);
        l->setResizeMode(QListView::Adjust);
        l->setMovement(QListView::Static);
        if (FViewStyle == vsIcon) l->setWordWrap(true);
        FImpl->Report = nullptr;
        v = l;
    }
    FImpl->View = v;
    // The model's parent is the view, so the model is owned by the view.
    FImpl->Model = new QStandardItemModel(v);
    v->setModel(FImpl->Model);
    return v;
}

void TCustomListView::CreateWindowDone()
{
    // The header's click signal is connected before Rebuild and the selection signals after it.
    // Every handler checks that FImpl->View is still its own view v, so a signal from a view
    // dropped by RecreateWnd does nothing.
    QAbstractItemView* v = FImpl->View;
    ApplyFont(this, v);
    v->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts only from the edit key or from a click on an already selected item, and never
    // when read-only.
    v->setEditTriggers(FReadOnly ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The icon size comes from the large images in icon style and from the small images otherwise.
    TCustomImageList* img = FViewStyle == vsIcon ? FLargeImages.Get() : FSmallImages.Get();
    if (img) v->setIconSize(QSize(img->Width(), img->Height()));
    if (FViewStyle == vsIcon) {
        // Large icons stand in cells of the system's icon spacing (75 pixels
        // across), so that a caption wraps at word width under its icon
        // instead of one character per line at the icon's own width.
        const QSize icon = v->iconSize();
        const int line = v->fontMetrics().height();
        // For example, 32x32 icons with a 13-pixel font line give a cell of max(75, 48) = 75 by 32
        // + 26 + 14 = 72.
        static_cast<QListView*>(v)->setGridSize(QSize(std::max(75, icon.width() + 16), icon.height() + 2 * line + 14));
    }
    if (FImpl->Report) {
        FImpl->Report->setHeaderHidden(!FShowColumnHeaders);
        QObject::connect(FImpl->Report->header(), &QHeaderView::sectionClicked, v, [this, v](int c) {
            if (FImpl->View == v) Guarded(this, [&] { NativeColumnClick(c); });
        });
    }
    Rebuild();
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [this, v] {
        if (FImpl->View == v && !FImpl->Programmatic) Guarded(this, [&] { NativeSelectionChanged(); });
    });
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, v, [this, v](const QModelIndex& i) {
        // Keeps FFocused on the view's current row, or -1 when there is none.
        if (FImpl->View == v && !FImpl->Programmatic) FFocused = i.isValid() ? i.row() : -1;
    });
    QObject::connect(FImpl->Model, &QStandardItemModel::itemChanged, v, [this, v](QStandardItem* it) {
        // Only column 0 carries the caption and the check box. Comparing with the item's stored
        // state tells a check change from an edit, and one signal may report both.
        if (FImpl->View != v || FImpl->Programmatic || it->column() != 0) return;
        int row = it->row();
        if (row < 0 || row >= FItems->Count()) return;
        Guarded(this, [&] {
            TListItem* item = FItems->Item(row);
            bool checked = it->checkState() == Qt::Checked;
            if (FCheckboxes && checked != item->FChecked) NativeChecked(row, checked);
            std::string text = US(it->text());
            if (text != item->FCaption) NativeEdited(row, text);
        });
    });
}

void TCustomListView::DestroyWnd()
{
    if (FImpl->View) {
        // The view's selection is copied into FSelection before the view is dropped, so the next
        // window's Rebuild restores it. FFocused is kept as it is.
        FSelection.assign(size_t(FItems->Count()), false);
        for (int i = 0; i < FItems->Count(); ++i) FSelection[size_t(i)] = ItemSelected(i);
        FImpl->View->disconnect();
        FImpl->Model->disconnect();
        if (auto* r = dynamic_cast<QzReport*>(FImpl->View)) r->Ctrl = nullptr;
        if (auto* l = dynamic_cast<QzIcons*>(FImpl->View)) l->Ctrl = nullptr;
        FImpl->View = nullptr;
        FImpl->Model = nullptr;
        FImpl->Report = nullptr;
    }
    TWinControl::DestroyWnd();
}

namespace {
// One row of the model made from an item.
void FillRow(QStandardItemModel* m, int row, TListItem* item, int columns, TCustomImageList* images, bool checkboxes,
             bool readOnly)
{
    // Holding Programmatic keeps the itemChanged signals from setItem from being taken as the
    // user's. The item must belong to a list view here.
    TProgrammatic hold(item->ListView()->Impl());
    auto* first = new QStandardItem(QS(item->Caption()));
    first->setIcon(ImageListIcon(images, item->ImageIndex()));
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the first cell can be edited or checked.
    if (!readOnly) f |= Qt::ItemIsEditable;
    if (checkboxes) {
        f |= Qt::ItemIsUserCheckable;
        first->setCheckState(item->Checked() ? Qt::Checked : Qt::Unchecked);
    }
    first->setFlags(f);
    m->setItem(row, 0, first);
    for (int c = 1; c < columns; ++c) {
        // Column c shows sub-item c-1. Missing sub-items show as empty text, and sub-items beyond
        // the last column are not shown.
        auto* sub = new QStandardItem(c - 1 < item->SubItems()->Count() ? QS(item->SubItems()->Strings(c - 1)) : QString());
        sub->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m->setItem(row, c, sub);
    }
}
}

// Clears the whole model and fills it again from the items. It then restores the selection from
// FSelection and sets the focused row as current without selecting it.
void TCustomListView::Rebuild()
{
    QStandardItemModel* m = FImpl->Model;
    if (!m) return;
    TProgrammatic hold(FImpl.get());
    // With no columns defined the model still has one column, so captions show.
    const int cols = std::max(1, FColumns->Count());
    m->clear();
    m->setColumnCount(cols);
    m->setRowCount(FItems->Count());
    if (FImpl->Report) {
        QStringList titles;
        for (int c = 0; c < FColumns->Count(); ++c) titles << QS(FColumns->Items(c)->Caption());
        m->setHorizontalHeaderLabels(titles);
        // Widths come from FWidthRaw, the stored value, and not from Width, which would read the
        // header being rebuilt.
        for (int c = 0; c < FColumns->Count(); ++c) FImpl->Report->setColumnWidth(c, FColumns->Items(c)->FWidthRaw());
    }
    TCustomImageList* img = FViewStyle == vsIcon ? FLargeImages.Get() : FSmallImages.Get();
    for (int i = 0; i < FItems->Count(); ++i) FillRow(m, i, FItems->Item(i), cols, img, FCheckboxes, FReadOnly);
    // FSelection is padded with false to the item count. ClearAndSelect then replaces whatever the
    // view had selected.
    FSelection.resize(size_t(FItems->Count()), false);
    QItemSelection sel;
    for (int i = 0; i < FItems->Count(); ++i)
        if (FSelection[size_t(i)]) sel.select(m->index(i, 0), m->index(i, cols - 1));
    FImpl->View->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    if (FFocused >= 0 && FFocused < FItems->Count())
        FImpl->View->selectionModel()->setCurrentIndex(m->index(FFocused, 0), QItemSelectionModel::NoUpdate);
}

void TCustomListView::ColumnsChanged()
{
    if (FImpl->Model) Rebuild();
}

void TCustomListView::ItemInserted(int index)
{
    // A new item starts unselected. A focused index at or after the insertion point moves up with
    // its item: focus on 3 with an insert at 2 becomes 4.
    FSelection.insert(FSelection.begin() + std::min<size_t>(size_t(index), FSelection.size()), false);
    if (FFocused >= index) ++FFocused;
    if (QStandardItemModel* m = FImpl->Model) {
        TProgrammatic hold(FImpl.get());
        m->insertRow(index);
        FillRow(m, index, FItems->Item(index), std::max(1, FColumns->Count()),
                FViewStyle == vsIcon ? FLargeImages.Get() : FSmallImages.Get(), FCheckboxes, FReadOnly);
    }
    // OnInsert fires after the row exists in the model, and also when there is no window.
    if (OnInsert) OnInsert(this, FItems->Item(index));
}

void TCustomListView::ItemDeleting(int index)
{
    TListItem* item = FItems->Item(index);
    // OnDeletion runs first, while the item and its row still exist.
    if (OnDeletion) OnDeletion(this, item);
    bool wasSelected = ItemSelected(index);
    if (QStandardItemModel* m = FImpl->Model) {
        TProgrammatic hold(FImpl.get());
        // The row is removed under Programmatic, so the selection it takes with it is not
        // reported.
        m->removeRow(index);
    }
    if (size_t(index) < FSelection.size()) FSelection.erase(FSelection.begin() + index);
    // Deleting the focused item leaves no focus; a focused item after the deleted one moves down
    // by one.
    if (FFocused == index) FFocused = -1;
    else if (FFocused > index) --FFocused;
    (void)wasSelected;
}

void TCustomListView::ItemChanged(TListItem* item, TItemChange change)
{
    int row = item->Index();
    if (QStandardItemModel* m = FImpl->Model; m && row >= 0) {
        TProgrammatic hold(FImpl.get());
        // The whole row is refilled with new model items. A row that FSelection records as
        // selected is then selected again.
        FillRow(m, row, item, std::max(1, FColumns->Count()), FViewStyle == vsIcon ? FLargeImages.Get() : FSmallImages.Get(),
                FCheckboxes, FReadOnly);
        if (size_t(row) < FSelection.size() && FSelection[size_t(row)])
            FImpl->View->selectionModel()->select(m->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // OnChange fires whether or not there is a window.
    if (OnChange) OnChange(this, item, change);
}

bool TCustomListView::ItemSelected(int index) const
{
    if (index < 0 || index >= FItems->Count()) return false;
    // The live view decides when there is one, else the stored FSelection. An out-of-range index
    // is never selected.
    if (FImpl->View) return FImpl->View->selectionModel()->isRowSelected(index, QModelIndex());
    return size_t(index) < FSelection.size() && FSelection[size_t(index)];
}

// What the view's selection is now, against what it was: each item that
// changed is reported, those that lost it first.
void TCustomListView::NativeSelectionChanged()
{
    const int n = FItems->Count();
    // FSelection is padded with false to the item count before the comparison.
    FSelection.resize(size_t(n), false);
    std::vector<bool> now(size_t(n), false);
    for (int i = 0; i < n; ++i) now[size_t(i)] = ItemSelected(i);
    std::vector<int> lost, gained;
    for (int i = 0; i < n; ++i) {
        if (FSelection[size_t(i)] && !now[size_t(i)]) lost.push_back(i);
        if (!FSelection[size_t(i)] && now[size_t(i)]) gained.push_back(i);
    }
    // FSelection takes the new state before any handler runs, so a handler reads the current
    // selection and re-entry does not report the same change twice.
    FSelection = now;
    // A handler may free the list view or delete items; the loop stops as soon as either happens.
    TWeakRef<TCustomListView> guard(this);
    for (bool selected : {false, true}) {
        for (int i : selected ? gained : lost) {
            if (!guard || i >= FItems->Count()) return;
            TListItem* item = FItems->Item(i);
            if (OnChange) OnChange(this, item, ctState);
            if (guard && OnSelectItem) OnSelectItem(this, item, selected);
        }
    }
}

void TCustomListView::SetItemSelected(int index, bool v)
{
    if (index < 0 || index >= FItems->Count()) return;
    // In single-select, each other selected item is deselected first through this same method, and
    // each of those is reported.
    if (v && !FMultiSelect) {
        // One at a time: the others go first.
        for (int i = 0; i < FItems->Count(); ++i)
            if (i != index && ItemSelected(i)) SetItemSelected(i, false);
    }
    if (QAbstractItemView* view = FImpl->View) {
        auto flags = (v ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
        {
            TProgrammatic hold(FImpl.get());
            view->selectionModel()->select(FImpl->Model->index(index, 0), flags);
            if (v) view->selectionModel()->setCurrentIndex(FImpl->Model->index(index, 0), QItemSelectionModel::NoUpdate);
        }
        if (v) FFocused = index;
        // The change is made under Programmatic and then reported by diffing, exactly as a user's
        // selection would be.
        NativeSelectionChanged();
        return;
    }
    FSelection.resize(size_t(FItems->Count()), false);
    if (v) FFocused = index;
    // Without a window the change is reported the same way.
    if (FSelection[size_t(index)] == v) return;
    FSelection[size_t(index)] = v;
    TListItem* item = FItems->Item(index);
    if (OnChange) OnChange(this, item, ctState);
    if (OnSelectItem) OnSelectItem(this, item, v);
}

TListItem* TCustomListView::Selected() const
{
    // The focused item when it is selected, else the first selected one.
    if (FFocused >= 0 && ItemSelected(FFocused)) return FItems->Item(FFocused);
    for (int i = 0; i < FItems->Count(); ++i)
        if (ItemSelected(i)) return FItems->Item(i);
    return nullptr;
}

void TCustomListView::SetSelected(TListItem* item)
{
    if (!item) {
        ClearSelection();
        return;
    }
    // In multi-select the others are cleared so the item becomes the only one. In single-select,
    // SetItemSelected clears them itself.
    if (FMultiSelect) ClearSelection();
    SetItemSelected(item->Index(), true);
}

TListItem* TCustomListView::ItemFocused() const
{
    return FFocused >= 0 && FFocused < FItems->Count() ? FItems->Item(FFocused) : nullptr;
}

void TCustomListView::SetItemFocused(TListItem* item)
{
    FFocused = item ? item->Index() : -1;
    if (QAbstractItemView* v = FImpl->View) {
        TProgrammatic hold(FImpl.get());
        // NoUpdate moves the current row without touching the selection.
        v->selectionModel()->setCurrentIndex(FFocused >= 0 ? FImpl->Model->index(FFocused, 0) : QModelIndex(),
                                             QItemSelectionModel::NoUpdate);
    }
}

int TCustomListView::ItemIndex() const
{
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}
void TCustomListView::SetItemIndex(int v)
{
    // An index out of range clears the selection.
    SetSelected(v >= 0 && v < FItems->Count() ? FItems->Item(v) : nullptr);
}

int TCustomListView::SelCount() const
{
    int n = 0;
    for (int i = 0; i < FItems->Count(); ++i) n += ItemSelected(i) ? 1 : 0;
    return n;
}

void TCustomListView::ClearSelection()
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (ItemSelected(i)) SetItemSelected(i, false);
}

void TCustomListView::SelectAll()
{
    // Does nothing in single-select.
    if (!FMultiSelect) return;
    for (int i = 0; i < FItems->Count(); ++i)
        if (!ItemSelected(i)) SetItemSelected(i, true);
}

TListItem* TCustomListView::GetItemAt(int x, int y) const
{
    QAbstractItemView* v = FImpl->View;
    if (!v) return nullptr;
    // x and y are in view coordinates and are mapped into the viewport, which sits below the
    // header in the report.
    QModelIndex i = v->indexAt(v->viewport()->mapFrom(v, QPoint(x, y)));
    return i.isValid() && i.row() < FItems->Count() ? FItems->Item(i.row()) : nullptr;
}

void TCustomListView::NativeEdited(int row, std::string text)
{
    // OnEdited receives the item before its caption changes.
    TListItem* item = FItems->Item(row);
    if (OnEdited) OnEdited(this, item, text);
    // Emptying the caption makes SetCaption's equal-value check fail, so the row is refilled and
    // OnChange fires even when the text ends up unchanged.
    item->FCaption.clear();   // forces the change through
    item->SetCaption(text);
}

void TCustomListView::NativeChecked(int row, bool checked)
{
    // Going through SetChecked refills the row and fires OnChange with ctState.
    FItems->Item(row)->SetChecked(checked);
}

void TCustomListView::NativeColumnClick(int column)
{
    // A header section with no column object is ignored. With no columns defined, the model's
    // single column gives 0, which has none.
    if (column >= 0 && column < FColumns->Count() && OnColumnClick) OnColumnClick(this, FColumns->Items(column));
}

void TCustomListView::SetViewStyle(TViewStyle v)
{
    if (FViewStyle == v) return;
    FViewStyle = v;
    // The widget class depends on the style, so the window is recreated; the selection survives
    // through DestroyWnd's copy.
    RecreateWnd();
}
void TCustomListView::SetMultiSelect(bool v)
{
    FMultiSelect = v;
    // Recreated even when the value is unchanged, because selection mode and edit triggers are set
    // only in CreateWindowDone.
    RecreateWnd();
}
void TCustomListView::SetReadOnly(bool v)
{
    FReadOnly = v;
    RecreateWnd();
}
// Row select, grid lines and hide selection are only stored here.
void TCustomListView::SetRowSelect(bool v) { FRowSelect = v; }
void TCustomListView::SetGridLines(bool v) { FGridLines = v; }
void TCustomListView::SetCheckboxes(bool v)
{
    FCheckboxes = v;
    // Check boxes only need the model refilled, not a new window.
    if (FImpl->Model) Rebuild();
}
void TCustomListView::SetShowColumnHeaders(bool v)
{
    FShowColumnHeaders = v;
    // Headers exist only in the report view. Otherwise the value is stored for the next window.
    if (FImpl->Report) FImpl->Report->setHeaderHidden(!v);
}
void TCustomListView::SetHideSelection(bool v) { FHideSelection = v; }
void TCustomListView::SetLargeImages(TCustomImageList* v)
{
    // Icon and grid sizes are set only in CreateWindowDone, so a new window is needed.
    FLargeImages = v;
    RecreateWnd();
}
void TCustomListView::SetSmallImages(TCustomImageList* v)
{
    FSmallImages = v;
    RecreateWnd();
}

void TCustomListView::WMMouse(TMessage& m) { MouseToNative<TCustomListView, TWinControl>(this, m); }

void TCustomListView::WMLButtonDblClk2(TMessage& m)
{
    // A handler may free the control, so it is checked again before the default handling and again
    // before DblClick.
    TWeakRef<TCustomListView> guard(this);
    TWinControl::Dispatch(m);
    if (guard) DefaultHandler(m);
    if (guard) DblClick();
}

void TCustomListView::DefaultHandler(TMessage& m) { TWinControl::DefaultHandler(m); }
