/*
 * Keeps the tree of grid levels. Each level has an ordered child list (FItems), a list of its
 * visible children (FVisibleItems), an optional view, options and styles, and each change tells
 * the grid to redo its size or its layout. Binding views links master and detail: a child level
 * that has a view gets a data relation in its parent level's view data controller. A top level's
 * view shows data itself; a deeper visible level's view is a pattern, and CreateLinkObject clones
 * it for each master record. Among the top levels (the root's children) the grid keeps at most one
 * active, and only that branch actually shows.
 */
#include "cxGridLevel.h"

#include "cxGrid.h"
#include "cxGridCustomView.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxGridLevelOptions, TPersistent)
QZ_CLASS_IMPL(TcxGridLevelStyles, TcxStyles)
QZ_CLASS_IMPL(TcxGridLevel, TComponent)

// ---- options ---------------------------------------------------------------------------------------

TPersistent* TcxGridLevelOptions::GetOwner() const { return FLevel; }

void TcxGridLevelOptions::Assign(TPersistent* Source)
{
    // Copies through the setters, so each changed value notifies the level.
    if (auto* src = DynamicCast<TcxGridLevelOptions>(Source)) {
        SetDetailFrameColor(src->DetailFrameColor());
        SetDetailFrameWidth(src->DetailFrameWidth());
        SetDetailTabsPosition(src->DetailTabsPosition());
        return;
    }
    TPersistent::Assign(Source);
}

void TcxGridLevelOptions::SetDetailFrameColor(TColor AValue)
{
    if (FDetailFrameColor == AValue) return;
    FDetailFrameColor = AValue;
    // A colour changes only the drawing, so a layout pass is enough; width and tab position change
    // sizes.
    FLevel->Changed(false);
}

TColor TcxGridLevelOptions::GetDetailFrameColor() const
{
    // The painters draw the frame in the shadow colour of buttons.
    return FDetailFrameColor == clDefault ? clBtnShadow : FDetailFrameColor;
}

void TcxGridLevelOptions::SetDetailFrameWidth(int AValue)
{
    if (AValue < 0) AValue = 0;
    if (FDetailFrameWidth == AValue) return;
    FDetailFrameWidth = AValue;
    FLevel->Changed(true);
}

bool TcxGridLevelOptions::IsDetailFrameWidthStored() const
{
    // The default width is 0 for the root and 1 for every other level. A child level with width 1
    // is therefore not written.
    return FDetailFrameWidth != (FLevel->IsRoot() ? 0 : 1);
}

void TcxGridLevelOptions::SetDetailTabsPosition(TcxGridDetailTabsPosition AValue)
{
    if (FDetailTabsPosition == AValue) return;
    FDetailTabsPosition = AValue;
    FLevel->Changed(true);
}

// ---- styles ----------------------------------------------------------------------------------------

TcxGridLevel* TcxGridLevelStyles::Level() const { return DynamicCast<TcxGridLevel>(static_cast<TObject*>(Owner())); }

void TcxGridLevelStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    TcxStyles::GetDefaultViewParams(Index, AData, AParams);
    TcxGridLevel* level = Level();
    // Without a grid the default painter instance gives the tab colours, and the font stays as the
    // base class set it.
    TcxCustomGrid* grid = level ? level->Control() : nullptr;
    TcxCustomLookAndFeelPainterClass painter =
        grid ? grid->LookAndFeelPainter() : TcxCustomLookAndFeelPainter::Instance();
    if (grid) AParams.Font = grid->Font();
    if (Index == lsTab) {
        AParams.Color = painter->TabColor();
        AParams.TextColor = painter->TabTextColor();
    } else if (Index == lsTabsBackground) {
        AParams.Color = painter->TabsBackgroundColor();
    }
}

void TcxGridLevelStyles::GetTabParams(TcxGridLevel* ATabLevel, TcxStyleParams& AParams)
{
    TcxStyle* style = nullptr;
    // OnGetTabStyle may pick a style for one tab level; if it picks none, the tab keeps the
    // default parameters.
    if (OnGetTabStyle) OnGetTabStyle(Level(), ATabLevel, style);
    GetViewParams(lsTab, ATabLevel, style, AParams);
}

void TcxGridLevelStyles::Changed(int Index)
{
    TcxStyles::Changed(Index);
    if (TcxGridLevel* level = Level()) level->Changed(true);
}

// ---- level -------------------------------------------------------------------------------------------

TcxGridLevel::TcxGridLevel(TComponent* AOwner)
    : TComponent(AOwner), FOptions(std::make_unique<TcxGridLevelOptions>(this)),
      FStyles(std::make_unique<TcxGridLevelStyles>(this))
{
}

TcxGridLevel::~TcxGridLevel()
{
    // Teardown runs once, here or earlier through BeforeDestruction.
    if (!FTornDown) BeforeDestruction();
}

void TcxGridLevel::BeforeDestruction()
{
    if (FTornDown) return;
    TComponent::BeforeDestruction();
    FTornDown = true;
    // Children are owned by the form; those still in the tree go with this level.
    while (!FItems.empty()) {
        // Each child leaves the list before it is freed, so the loop ends when the list is empty.
        TcxGridLevel* child = FItems.back();
        RemoveChild(child);
        FreeObject(child);
    }
    // The view is let go before the level leaves its parent, while its child relations can still
    // be removed.
    SetGridView(nullptr);
    if (FParent) FParent->RemoveChild(this);
}

void TcxGridLevel::SetControl(TcxCustomGrid* AControl)
{
    FControl = AControl;
    // The grid reference is passed down to the whole subtree.
    for (TcxGridLevel* child : FItems) child->SetControl(AControl);
}

TcxGridLevel* TcxGridLevel::Add()
{
    // The child's class comes from the grid, and the child is owned by the grid's owner, so the
    // form streams it.
    TClass cls = FControl ? FControl->GetLevelClass() : TcxGridLevel::StaticClass();
    TComponent* owner = FControl ? FControl->Owner() : Owner();
    auto* child = static_cast<TcxGridLevel*>(cls->Create(owner));
    AddChild(child);
    return child;
}

int TcxGridLevel::Index() const
{
    // -1 when the level has no parent or is not in the parent's list.
    if (!FParent) return -1;
    auto it = std::find(FParent->FItems.begin(), FParent->FItems.end(), this);
    return it == FParent->FItems.end() ? -1 : int(it - FParent->FItems.begin());
}

int TcxGridLevel::VisibleIndex() const
{
    if (!FParent) return -1;
    auto it = std::find(FParent->FVisibleItems.begin(), FParent->FVisibleItems.end(), this);
    return it == FParent->FVisibleItems.end() ? -1 : int(it - FParent->FVisibleItems.begin());
}

bool TcxGridLevel::IsRoot() const { return FControl && FControl->RootLevel() == this; }
bool TcxGridLevel::IsTop() const { return FParent && FParent->IsRoot(); }
bool TcxGridLevel::IsActive() const { return FControl && FControl->ActiveLevel() == this; }

bool TcxGridLevel::ActuallyVisible() const
{
    if (!FVisible) return false;
    // Of the top levels only the active one shows. For example, a visible child of an inactive top
    // level is not actually visible.
    if (IsTop() && !IsActive()) return false;
    return !FParent || FParent->ActuallyVisible();
}

bool TcxGridLevel::VisibleWithParents() const
{
    // Unlike ActuallyVisible, this ignores which top level is active.
    for (const TcxGridLevel* l = this; l; l = l->FParent)
        if (!l->FVisible) return false;
    return true;
}

void TcxGridLevel::SetActive(bool AValue)
{
    if (!FControl || IsActive() == AValue) return;
    // Only a top level can become active; deactivating clears the grid's active level.
    if (!AValue)
        FControl->SetActiveLevel(nullptr);
    else if (IsTop())
        FControl->SetActiveLevel(this);
}

TcxGridLevel* TcxGridLevel::GetFirstVisibleChild() const
{
    if (FVisibleItems.empty() || (FControl && FControl->IsGridDestroying())) return nullptr;
    return FVisibleItems.front();
}

void TcxGridLevel::Changed(bool ASize)
{
    if (!FControl) return;
    if (ASize)
        FControl->SizeChanged();
    else
        FControl->LayoutChanged();
}

void TcxGridLevel::CheckHeight(int& AHeight)
{
    if (AHeight < 0) AHeight = 0;
    // The height is clamped to 0..FMaxDetailHeight, with 0 meaning no limit. For example, a
    // maximum of 200 turns 350 into 200.
    if (FMaxDetailHeight != 0 && FMaxDetailHeight < AHeight) AHeight = FMaxDetailHeight;
}

void TcxGridLevel::RefreshVisibleItems()
{
    FVisibleItems.clear();
    for (TcxGridLevel* child : FItems)
        if (child->FVisible) FVisibleItems.push_back(child);
}

void TcxGridLevel::VisibleItemsChanged(TcxGridLevel* AChild)
{
    int oldCount = VisibleCount();
    RefreshVisibleItems();
    // The view gets the old and new visible counts of its child levels.
    if (FGridView) FGridView->VisibleChildLevelsChanged(AChild, oldCount, VisibleCount());
}

void TcxGridLevel::TreeChanged()
{
    if (FControl) FControl->LevelTreeChanged();
}

void TcxGridLevel::AddDataRelation(TcxGridLevel* AChild)
{
    // One relation per child, added to this level's view and keyed by the child.
    if (!FGridView || AChild->FDataRelation) return;
    AChild->FDataRelation = FGridView->DataController()->GetRelations()->Add(AChild);
}

void TcxGridLevel::RemoveDataRelation()
{
    if (!FDataRelation) return;
    TcxCustomDataRelation* relation = FDataRelation;
    // Cleared before removal, so callbacks during the removal see no relation.
    FDataRelation = nullptr;
    if (TcxCustomDataRelationList* list = relation->OwnerRelationList()) list->Remove(relation);
}

void TcxGridLevel::SetMasterRelation()
{
    if (!FGridView) return;
    // A visible level's view takes its own relation and is a pattern below the top. A hidden
    // level's view becomes a pattern with no relation.
    if (FVisible)
        FGridView->DataController()->SetMasterMode(FDataRelation, !IsTop());
    else
        FGridView->DataController()->SetMasterMode(nullptr, true);
}

void TcxGridLevel::ClearMasterRelation(TcxCustomGridView* AView)
{
    if (!AView || !AView->DataController()) return;
    // While the grid goes away nothing will show the view again: it only
    // leaves its relation, and its rows are not read anew as a pattern's
    // (a reload of every row of a large list while its window closes).
    if (FControl && FControl->IsGridDestroying()) {
        AView->DataController()->SetMasterRelation(nullptr, -1);
        return;
    }
    // A view that no visible level shows is a pattern: nothing shows it.
    AView->DataController()->SetMasterMode(nullptr, true);
}

void TcxGridLevel::AddChild(TcxGridLevel* AChild)
{
    FItems.push_back(AChild);
    AChild->FParent = this;
    AChild->SetControl(FControl);
    AChild->FreeNotification(this);
    RefreshVisibleItems();
    if (FGridView) {
        AddDataRelation(AChild);
        if (AChild->FGridView) AChild->SetMasterRelation();
    }
    // A root that has no active level activates its first visible child.
    if (IsRoot() && FControl && !FControl->ActiveLevel()) FControl->SetActiveLevel(GetFirstVisibleChild());
    Changed(true);
    TreeChanged();
}

void TcxGridLevel::RemoveChild(TcxGridLevel* AChild)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AChild), FItems.end());
    FVisibleItems.erase(std::remove(FVisibleItems.begin(), FVisibleItems.end(), AChild), FVisibleItems.end());
    AChild->FParent = nullptr;
    AChild->RemoveDataRelation();
    if (AChild->IsActive()) AChild->SetActive(false);
    Changed(true);
    TreeChanged();
}

void TcxGridLevel::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove) return;
    // The view went away without the level being told, because its owner freed it.
    if (AComponent == FGridView && !FTornDown) {
        // The view went without telling the level (it was freed by its owner).
        SetGridView(nullptr);
    }
}

void TcxGridLevel::SetCaption(const std::string& AValue)
{
    if (FCaption == AValue) return;
    FCaption = AValue;
    Changed(true);
    TreeChanged();
}

void TcxGridLevel::SetMaxDetailHeight(int AValue)
{
    if (AValue < 0) AValue = 0;
    if (FMaxDetailHeight == AValue) return;
    FMaxDetailHeight = AValue;
    Changed(true);
}

void TcxGridLevel::SetGridView(TcxCustomGridView* AValue)
{
    if (FGridView == AValue) return;
    // A view belongs to one level, so it first leaves the level that holds it.
    if (AValue && AValue->Level() && AValue->Level() != this) AValue->Level()->SetGridView(nullptr);
    TcxCustomGridView* old = FGridView;
    if (old) {
        old->BeginUpdate();
        try {
            // The old view loses its children's relations inside an update, which is ended even on
            // a throw.
            for (TcxGridLevel* child : FItems) child->RemoveDataRelation();
        } catch (...) {
            old->EndUpdate();
            throw;
        }
        old->EndUpdate();
        old->SetLevel(nullptr);
        old->RemoveFreeNotification(this);
    }
    FGridView = AValue;
    if (AValue) {
        AValue->FreeNotification(this);
        // The view joins the grid's components when it belongs elsewhere.
        if (FControl && AValue->Control() != FControl) FControl->AddChildComponent(AValue);
    }
    if (FParent) FParent->VisibleItemsChanged(this);
    if (AValue) {
        AValue->BeginUpdate();
        try {
            ClearMasterRelation(old);
            AValue->SetLevel(this);
            SetMasterRelation();
            // The children's relations are rebuilt in the new view, and children that have views
            // take up their master relation.
            for (TcxGridLevel* child : FItems) {
                AddDataRelation(child);
                if (child->FGridView) child->SetMasterRelation();
            }
        } catch (...) {
            AValue->EndUpdate();
            throw;
        }
        AValue->EndUpdate();
        Changed(false);
    } else if (old) {
        ClearMasterRelation(old);
    }
    if (FControl && !FControl->IsGridDestroying()) {
        if (AValue) {
            // The new view takes the focus when no view had it or the old view had it; an old view
            // that had the focus loses it.
            if ((!old && !FControl->FocusedView()) || (old && FControl->FocusedView() == old))
                FControl->SetFocusedView(AValue);
        } else if (old && FControl->FocusedView() == old) {
            old->SetFocused(false);
        }
    }
    TreeChanged();
}

void TcxGridLevel::SetVisible(bool AValue)
{
    if (FVisible == AValue) return;
    FVisible = AValue;
    // The relation is restored before the parent's visible list changes when showing, and cleared
    // only after it changes when hiding.
    if (AValue && FGridView) SetMasterRelation();
    if (FParent) FParent->VisibleItemsChanged(this);
    if (FControl) {
        if (!AValue) {
            SetActive(false);
        } else if (!FControl->ActiveLevel() && IsTop()) {
            SetActive(true);
        }
        Changed(true);
        // The grid moves the focus away from a view that can no longer show.
        FControl->CheckFocusedView();
    }
    if (!AValue && FGridView) SetMasterRelation();
    TreeChanged();
}

TcxCustomGridView* TcxGridLevel::CreateLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex)
{
    TcxCustomGridView* candidate = FGridView;
    if (OnGetGridView) {
        TObject* masterRecord = nullptr;
        // OnGetGridView may substitute the view that gets cloned; it is given no master record.
        OnGetGridView(this, masterRecord, candidate);
    }
    // Hidden levels, levels without a view and levels outside a grid yield no clone.
    if (!candidate || !FVisible || !FControl) return nullptr;
    auto* clone = static_cast<TcxCustomGridView*>(candidate->ClassType()->Create(FControl));
    // Joining the grid already rebuilds the clone's data, whose change would
    // lay the grid out again in the middle of the pass that asked for the
    // clone (a master row measuring its details): the grid holds it back,
    // and drops it with the rest of the build.
    FControl->BeginUpdate();
    try {
        FControl->AddChildComponent(clone);
    } catch (...) {
        FreeObject(clone);
        FControl->CancelUpdate();
        throw;
    }
    clone->BeginUpdate();
    try {
        clone->AssignPattern(candidate);
        TcxCustomDataRelationList* relations = clone->DataController()->GetRelations();
        relations->BeginUpdate();
        relations->Assign(candidate->DataController()->GetRelations());
        relations->EndUpdate();
        // The clone copies the pattern and its relations, then binds to this master record.
        clone->DataController()->SetMasterRelation(ARelation, ARecordIndex);
        clone->SetLevel(this);
    } catch (...) {
        clone->CancelUpdate();
        FreeObject(clone);
        FControl->CancelUpdate();
        throw;
    }
    // Both updates are cancelled, not ended, so no change is reported for the build.
    clone->CancelUpdate();
    FControl->CancelUpdate();
    candidate->AddClone(clone);
    return clone;
}

TComponent* TcxGridLevel::GetParentComponent() const
{
    // Streaming: top levels name the grid as parent, deeper levels name their parent level.
    if (IsTop()) return FControl;
    return FParent;
}

void TcxGridLevel::SetParentComponent(TComponent* AValue)
{
    // A grid as parent means attaching under its root level.
    if (auto* grid = DynamicCast<TcxCustomGrid>(AValue))
        grid->RootLevel()->AddChild(this);
    else if (auto* level = DynamicCast<TcxGridLevel>(AValue))
        level->AddChild(this);
}

void TcxGridLevel::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    TComponent::GetChildren(Proc, Root);
    // Only children owned by Root are streamed, so none is written twice.
    for (TcxGridLevel* child : FItems)
        if (child->Owner() == Root) Proc(child);
}

void TcxGridLevel::SetName(const std::string& AValue)
{
    TComponent::SetName(AValue);
    // Names appear in the level tree, so the tree is told of the change.
    TreeChanged();
}
