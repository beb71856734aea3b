/*
 * Builds a data navigator strip of fifteen buttons. Each button has a default index that picks its
 * hint, its built-in glyph and its action. Enabled state, hints and clicks go from each button
 * through its button set to the owner interface. TcxNavigatorViewInfo lays the visible buttons out
 * side by side and tracks the hot, pressed and focused button from mouse calls. It also drives a
 * repeat timer for held buttons and a hint timer, and paints through the look-and-feel painter.
 * Layout changes call NavigatorLayoutChanged on the owner, and the notifier passes
 * NavigatorButtonsStateChanged to every registered owner.
 */
#include "cxNavigator.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "Windows.h"
#include "cxClasses.h"
#include "cxGraphics.h"
#include "cxLookAndFeelPainters.h"
#include "cxLookAndFeels.h"

#include <algorithm>

QZ_CLASS_IMPL(TcxNavigatorButton, TPersistent)
QZ_CLASS_IMPL(TcxCustomNavigatorButtons, TPersistent)
QZ_CLASS_IMPL(TcxNavigatorControlButtons, TcxCustomNavigatorButtons)
QZ_CLASS_IMPL(TcxNavigatorControlNotifier, TObject)
QZ_CLASS_IMPL(TcxNavigatorViewInfo, TObject)

#define RS(Name, Text) const TcxResourceStringRec Name = {#Name, Text};
RS(cxNavigatorHint_First, "第一条记录")
RS(cxNavigatorHint_PriorPage, "上一页")
RS(cxNavigatorHint_Prior, "上一条记录")
RS(cxNavigatorHint_Next, "下一条记录")
RS(cxNavigatorHint_NextPage, "下一页")
RS(cxNavigatorHint_Last, "最后一条记录")
RS(cxNavigatorHint_Insert, "插入记录")
RS(cxNavigatorHint_Delete, "删除记录")
RS(cxNavigatorHint_Edit, "编辑记录")
RS(cxNavigatorHint_Post, "保存修改")
RS(cxNavigatorHint_Cancel, "取消修改")
RS(cxNavigatorHint_Refresh, "刷新数据")
RS(cxNavigatorHint_SaveBookmark, "保存书签")
RS(cxNavigatorHint_GotoBookmark, "转到书签")
RS(cxNavigatorHint_Filter, "筛选数据")
#undef RS

const TcxResourceStringRec* const cxNavigatorHints[cxNavigator::ButtonCount] = {
    &cxNavigatorHint_First,  &cxNavigatorHint_PriorPage,    &cxNavigatorHint_Prior,
    &cxNavigatorHint_Next,   &cxNavigatorHint_NextPage,     &cxNavigatorHint_Last,
    &cxNavigatorHint_Insert, &cxNavigatorHint_Delete,       &cxNavigatorHint_Edit,
    &cxNavigatorHint_Post,   &cxNavigatorHint_Cancel,       &cxNavigatorHint_Refresh,
    &cxNavigatorHint_SaveBookmark, &cxNavigatorHint_GotoBookmark, &cxNavigatorHint_Filter,
};

// ---- the default images ---------------------------------------------------------------------------

namespace cxNavigator {

namespace {

// The fifteen glyphs side by side, 12 by 11 each, in button order: '#' is
// drawn in black, 's' in silver, 'o' (olive) is see-through.
const char* const GlyphArt[DefaultGlyphHeight] = {
    "oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo####oooooooooooooooooooooooooooooooooooooooo",
    "oo#ooooo#oooooooo#oooo#ooooooooo#oooooo#ooooooooo#oooo#oooooooo#ooooo#ooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo#oooo#oooooo######oooooo######oooo##########o",
    "oo#oooo##ooooooo##ooo##oooooooo##oooooo##oooooooo##ooo##ooooooo##oooo#ooooooo##oooooooooooooooooooooooooooooooooooooo#oooo##oooo##oooo#oooooo#ooooo#ssss#oooooo#ssss#ooooo#ssssss#oo",
    "oo#ooo###oooooo###oo###ooooooo###oooooo###ooooooo###oo###oooooo###ooo#ooooooo##oooooooooooooooooooooo##ooooooooooooo##ooooo##oo##ooooo#oooooo#ooooo#s##s#oooooo#ssss#oooooo#ssss#ooo",
    "oo#oo####ooooo####o####oooooo####oooooo####oooooo####o####ooooo####oo#ooooo#######ooooo#######oooooo####ooooooooooo##ooooooo####oooooo#ooooo###oooo#ssss#oooooo#ss#s#ooooooo#ss#oooo",
    "oo#o#####oooo##########ooooo#####oooooo#####ooooo##########oooo#####o#ooooo#######ooooo#######ooooo######ooooo#ooo##ooooooooo##ooooooo#oooooo#ooooo#ssss#oooooo######ooooooo#ss#oooo",
    "oo#oo####ooooo####o####oooooo####oooooo####oooooo####o####ooooo####oo#ooooooo##ooooooooooooooooooo########oooo##o##ooooooooo####ooooooooooooooooooo#ssss#oooooo#ss#s#ooooooo#ss#oooo",
    "oo#ooo###oooooo###oo###ooooooo###oooooo###ooooooo###oo###oooooo###ooo#ooooooo##oooooooooooooooooo##########oooo###ooooooooo##oo##ooooo#oooooo#ooooo#s##s#oooooo#ssss#ooooooo#ss#oooo",
    "oo#oooo##ooooooo##ooo##oooooooo##oooooo##oooooooo##ooo##ooooooo##oooo#ooooooo##ooooooooooooooooooooooooooooooooo#ooooooooo##oooo##ooooo#oooo#oooooo##oo##oooooo##oo##ooooooo#ss#oooo",
    "oo#ooooo#oooooooo#oooo#ooooooooo#oooooo#ooooooooo#oooo#oooooooo#ooooo#oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo####ooooooo#oooo#oooooo#oooo#oooooooo##ooooo",
    "oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo",
};

// Function-local static, so the list exists from first use. DefaultImages fills it and Finalize
// empties it; after Finalize the next DefaultImages call builds it again.
std::unique_ptr<TImageList>& DefaultImageList()
{
    static std::unique_ptr<TImageList> list;
    return list;
}

}  // namespace

// Builds the default list on the first call. Each GlyphArt character becomes one pixel of a strip
// ButtonCount glyphs wide. AddMasked, with olive as the mask colour, cuts the strip into
// DefaultGlyphWidth-wide images, so image k is the glyph for default index k. Later calls return
// the same list.
TCustomImageList* DefaultImages()
{
    std::unique_ptr<TImageList>& list = DefaultImageList();
    if (!list) {
        TBitmap strip;
        // Every GlyphArt row is read for DefaultGlyphWidth * ButtonCount characters, so each row
        // must be at least that long.
        strip.SetSize(DefaultGlyphWidth * ButtonCount, DefaultGlyphHeight);
        for (int y = 0; y < DefaultGlyphHeight; ++y)
            for (int x = 0; x < DefaultGlyphWidth * ButtonCount; ++x) {
                char c = GlyphArt[y][x];
                strip.Canvas()->SetPixels(x, y, c == '#' ? clBlack : c == 's' ? clSilver : clOlive);
            }
        list = std::make_unique<TImageList>(DefaultGlyphWidth, DefaultGlyphHeight);
        list->AddMasked(&strip, clOlive);
    }
    return list.get();
}

// Frees the shared default list; pointers handed out earlier by DefaultImages or GetImageList must
// not be used after this.
void Finalize() { DefaultImageList().reset(); }

}  // namespace cxNavigator

// ---- a button -----------------------------------------------------------------------------------

TcxNavigatorButton::TcxNavigatorButton(TcxCustomNavigatorButtons* AButtons) : FButtons(AButtons) {}

// The owner chain runs from button to button set to the navigator's owner component (see
// TcxCustomNavigatorButtons::GetOwner).
TPersistent* TcxNavigatorButton::GetOwner() const { return FButtons; }

// Copies through the setters, so a change to a visible button relays out the navigator.
// FVisibleAssigned is copied after SetVisible because SetVisible always sets it to true. The
// default index is not copied, so each button keeps its slot.
void TcxNavigatorButton::Assign(TPersistent* Source)
{
    auto* b = dynamic_cast<TcxNavigatorButton*>(Source);
    if (!b) {
        TPersistent::Assign(Source);
        return;
    }
    SetEnabled(b->FEnabled);
    Hint = b->Hint;
    SetImageIndex(b->FImageIndex);
    SetVisible(b->FVisible);
    FVisibleAssigned = b->FVisibleAssigned;
    OnClick = b->OnClick;
}

void TcxNavigatorButton::LayoutChanged()
{
    // Does nothing for a button without a set, or for a set without a navigator.
    if (FButtons && FButtons->Navigator()) FButtons->Navigator()->NavigatorLayoutChanged();
}

void TcxNavigatorButton::SetEnabled(bool Value)
{
    if (Value == FEnabled) return;
    FEnabled = Value;
    // A hidden button takes no room in the strip, so a change to its enabled flag or image needs
    // no relayout.
    if (FVisible) LayoutChanged();
}

void TcxNavigatorButton::SetImageIndex(int Value)
{
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    if (FVisible) LayoutChanged();
}

void TcxNavigatorButton::SetVisible(bool Value)
{
    // Marked as assigned even when the value does not change.
    FVisibleAssigned = true;
    if (Value == FVisible) return;
    FVisible = Value;
    LayoutChanged();
}

// Both the button's own flag and the set's per-slot rule must allow it; a button without a set
// answers with its own flag only.
bool TcxNavigatorButton::InternalEnabled() const
{
    return FEnabled && (!FButtons || FButtons->IsButtonEnabled(FDefaultIndex));
}

// An explicit Hint wins; otherwise the set supplies the resource hint for the button's default
// slot.
std::string TcxNavigatorButton::InternalHint() const
{
    if (!Hint.empty() || !FButtons) return Hint;
    return FButtons->GetButtonHint(FDefaultIndex);
}

// A custom list is used only when the set has one and this button's index into it is non-negative.
// Otherwise the built-in glyphs are used, and GetImageListIndex falls back to the default index.
// Both methods apply the same test, so the list and the index always match.
TCustomImageList* TcxNavigatorButton::GetImageList() const
{
    if (FButtons && FButtons->Images() && FImageIndex >= 0) return FButtons->Images();
    return cxNavigator::DefaultImages();
}

int TcxNavigatorButton::GetImageListIndex() const
{
    if (FButtons && FButtons->Images() && FImageIndex >= 0) return FImageIndex;
    return FDefaultIndex;
}

// The button's size is the glyph size of whichever list GetImageList picks.
int TcxNavigatorButton::GetWidth() const { return GetImageList()->Width(); }
int TcxNavigatorButton::GetHeight() const { return GetImageList()->Height(); }

// The button's own OnClick replaces everything else. Without it, the set's OnButtonClick runs
// first, and unless it sets done, DoButtonClick performs the default action for the slot.
void TcxNavigatorButton::Click()
{
    if (OnClick) {
        OnClick(this);
        return;
    }
    if (!FButtons) return;
    bool done = false;
    if (FButtons->OnButtonClick) FButtons->OnButtonClick(FButtons, FDefaultIndex, done);
    if (!done) FButtons->DoButtonClick(FDefaultIndex);
}

// ---- the set of buttons ---------------------------------------------------------------------------

TcxCustomNavigatorButtons::TcxCustomNavigatorButtons(IcxNavigatorOwner* ANavigator)
    : FNavigator(ANavigator), FImageChangeLink(std::make_unique<TChangeLink>())
{
    // Any change to the assigned image list relays out the navigator.
    FImageChangeLink->OnChange = [this](TObject*) {
        if (FNavigator) FNavigator->NavigatorLayoutChanged();
    };
    CreateButtons();
}

TcxCustomNavigatorButtons::~TcxCustomNavigatorButtons()
{
    // Unregisters from the image list first, so the list no longer calls the change link that is
    // freed with this object.
    if (TCustomImageList* images = FImages.Get()) images->UnRegisterChanges(FImageChangeLink.get());
    DestroyButtons();
}

void TcxCustomNavigatorButtons::CreateButtons()
{
    // One button per slot, with default index k equal to its position, so Button(k) and default
    // index k match throughout the set.
    for (int k = 0; k < cxNavigator::ButtonCount; ++k) {
        auto b = std::make_unique<TcxNavigatorButton>(this);
        b->SetDefaultIndex(k);
        FButtons.push_back(std::move(b));
    }
}

TPersistent* TcxCustomNavigatorButtons::GetOwner() const
{
    return FNavigator ? FNavigator->GetNavigatorOwnerComponent() : nullptr;
}

// Throws EListError for any index outside 0..ButtonCount-1.
TcxNavigatorButton* TcxCustomNavigatorButtons::Button(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FButtons.size())) throw EListError("列表索引越界 (" + std::to_string(AIndex) + ")");
    return FButtons[AIndex].get();
}

void TcxCustomNavigatorButtons::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomNavigatorButtons*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Copies only the slots that both sets have.
    int n = std::min(ButtonCount(), s->ButtonCount());
    for (int k = 0; k < n; ++k) Button(k)->Assign(s->Button(k));
    ConfirmDelete = s->ConfirmDelete;
    SetImages(s->Images());
}

// Moves the change link from the old list to the new one. It asks for free notification so the
// owner component hears when the list is destroyed. A null value brings back the default glyphs.
// The navigator is relaid out even when the list is the same.
void TcxCustomNavigatorButtons::SetImages(TCustomImageList* Value)
{
    if (TCustomImageList* old = FImages.Get()) old->UnRegisterChanges(FImageChangeLink.get());
    FImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink.get());
        if (FNavigator && FNavigator->GetNavigatorOwnerComponent())
            Value->FreeNotification(FNavigator->GetNavigatorOwnerComponent());
    }
    if (FNavigator) FNavigator->NavigatorLayoutChanged();
}

// The base rule ignores the slot: every button follows the navigator control's Enabled, and none
// is enabled without a control.
bool TcxCustomNavigatorButtons::IsButtonEnabled(int)
{
    TWinControl* c = FNavigator ? FNavigator->GetNavigatorWinControl() : nullptr;
    return c && c->Enabled();
}

std::string TcxCustomNavigatorButtons::GetButtonHint(int ADefaultIndex)
{
    // An out-of-range slot gets an empty hint rather than reading past cxNavigatorHints.
    if (ADefaultIndex < 0 || ADefaultIndex >= cxNavigator::ButtonCount) return std::string();
    return cxClasses::GetResourceString(cxNavigatorHints[ADefaultIndex]);
}

// Runs the action on the navigator, if there is one. It then asks the owner to refresh every
// button's state, since the action may have moved the record or changed the editing state.
void TcxNavigatorControlButtons::DoButtonClick(int ADefaultIndex)
{
    if (IcxNavigator* n = GetNavigator()) n->DoAction(ADefaultIndex);
    if (Navigator()) Navigator()->NavigatorButtonsStateChanged();
}

// Everything is off without an IcxNavigator or when the owning control is disabled; with no
// control at all, the per-slot rule still decides. Each slot then follows the dataset state. For
// example, at the first record IsBof is true, so First, PriorPage and Prior are off while Next
// still works. IsEditing makes Edit and Post/Cancel exclusive.
bool TcxNavigatorControlButtons::IsButtonEnabled(int ADefaultIndex)
{
    IcxNavigator* n = GetNavigator();
    TWinControl* c = Navigator() ? Navigator()->GetNavigatorWinControl() : nullptr;
    if (!n || (c && !c->Enabled())) return false;
    using namespace cxNavigator;
    switch (ADefaultIndex) {
    case nbFirst:
    case nbPriorPage:
    case nbPrior: return !n->IsBof();
    case nbNext:
    case nbNextPage:
    case nbLast: return !n->IsEof();
    case nbInsert: return n->CanInsert();
    case nbDelete: return n->CanDelete();
    case nbEdit: return n->CanEdit() && !n->IsEditing();
    case nbPost:
    case nbCancel: return n->CanEdit() && n->IsEditing();
    case nbGotoBookmark: return n->IsBookmarkAvailable();
    case nbRefresh:
    case nbSaveBookmark:
    case nbFilter: return true;
    default: return false;
    }
}

// Clears the saved bookmark only when one exists.
void TcxNavigatorControlButtons::ReleaseBookmark()
{
    IcxNavigator* n = GetNavigator();
    if (n && n->IsBookmarkAvailable()) n->ClearBookmark();
}

// ---- the notifier -----------------------------------------------------------------------------------

void TcxNavigatorControlNotifier::AddNavigator(IcxNavigatorOwner* ANavigator)
{
    // Null and duplicate registrations are ignored, so each owner is told once per refresh.
    if (ANavigator && std::find(FList.begin(), FList.end(), ANavigator) == FList.end()) FList.push_back(ANavigator);
}

void TcxNavigatorControlNotifier::RemoveNavigator(IcxNavigatorOwner* ANavigator)
{
    // Removes every occurrence; an unregistered owner leaves the list unchanged.
    FList.erase(std::remove(FList.begin(), FList.end(), ANavigator), FList.end());
}

void TcxNavigatorControlNotifier::RefreshNavigatorButtons()
{
    // A navigator may leave the list while it is told.
    std::vector<IcxNavigatorOwner*> list = FList;
    // Walks a copy and tells only the owners still present in FList at that moment.
    for (IcxNavigatorOwner* n : list)
        if (std::find(FList.begin(), FList.end(), n) != FList.end()) n->NavigatorButtonsStateChanged();
}

// ---- the strip ----------------------------------------------------------------------------------------

namespace {

// Falls back to the standard painter when there is no owner or no look-and-feel, so every caller
// gets a painter.
TcxCustomLookAndFeelPainterClass PainterOf(IcxNavigatorOwner* ANavigator)
{
    TcxLookAndFeel* lf = ANavigator ? ANavigator->GetNavigatorLookAndFeel() : nullptr;
    return lf ? lf->Painter() : TcxStandardLookAndFeelPainter::Instance();
}

// The painter that draws the strip's frame as selected.
bool DrawsSelectableFrame(TcxCustomLookAndFeelPainterClass APainter)
{
    return dynamic_cast<const TcxUltraFlatLookAndFeelPainter*>(APainter) != nullptr;
}

}  // namespace

// Both timers start disabled. The repeat interval is set on each mouse-down, and the hint appears
// 500 ms after the pointer settles on a button.
TcxNavigatorViewInfo::TcxNavigatorViewInfo(IcxNavigatorOwner* ANavigator, bool AIsInplace)
    : FNavigator(ANavigator), FIsInplace(AIsInplace), FRepeatTimer(std::make_unique<TTimer>(nullptr)),
      FHintTimer(std::make_unique<TTimer>(nullptr))
{
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->OnTimer = [this](TObject*) { RepeatTimerTick(); };
    FHintTimer->SetEnabled(false);
    FHintTimer->SetInterval(500);
    FHintTimer->OnTimer = [this](TObject*) { ShowHint(); };
}

// Stops both timers before they are freed, so no tick arrives during destruction.
TcxNavigatorViewInfo::~TcxNavigatorViewInfo()
{
    FRepeatTimer->SetEnabled(false);
    FHintTimer->SetEnabled(false);
}

// Rebuilds the list from the visible buttons and lays them out left to right inside
// GetNavigatorRect. A button's width is its glyph width plus the painter's frame offsets plus 1.
// AHeight grows to fit the tallest button, and AWidth becomes the sum of the widths plus an equal
// share of the slack. For example, three 20-pixel buttons (sum 60) in an AWidth of 70 give extra
// 3, AWidth 69 and buttons 23 wide. Marks the view dirty, so the next Paint calls Update.
void TcxNavigatorViewInfo::Calculate(int& AWidth, int& AHeight, bool AWithGlyphHeight)
{
    FIsDirty = true;
    // The hot and pressed pointers refer to the old list, so they are dropped.
    FHotButton = FPressedButton = nullptr;
    FButtons.clear();
    TcxCustomNavigatorButtons* set = FNavigator ? FNavigator->GetNavigatorButtonSet() : nullptr;
    if (set)
        for (int k = 0; k < set->ButtonCount(); ++k)
            if (set->Button(k)->Visible()) {
                TcxNavigatorButtonViewInfo info;
                info.Button = set->Button(k);
                FButtons.push_back(info);
            }
    const int count = int(FButtons.size());
    TcxCustomLookAndFeelPainterClass painter = PainterOf(FNavigator);
    std::vector<int> widths(count);
    int sum = 0, minHeight = 0;
    for (int k = 0; k < count; ++k) {
        TRect off = painter->ButtonGroupFrameWidths(count, k);
        widths[k] = FButtons[k].Button->GetWidth() + off.Left + off.Right + 1;
        sum += widths[k];
        // When AWithGlyphHeight is false, only the frame contributes to the minimum, so the height
        // comes from the rect.
        int h = off.Top + off.Bottom + 1 + (AWithGlyphHeight ? FButtons[k].Button->GetHeight() : 0);
        minHeight = std::max(minHeight, h);
    }
    AHeight = std::max(AHeight, minHeight);
    int extra = 0;
    // count == 0 also takes this branch, which avoids a division by zero; AWidth then becomes 0. A
    // width narrower than the buttons is widened to their sum.
    if (AWidth < sum || count == 0) {
        AWidth = sum;
    } else {
        // What the division leaves over stays unused.
        extra = (AWidth - sum) / count;
        AWidth = sum + count * extra;
    }
    TRect r = FNavigator ? FNavigator->GetNavigatorRect() : TRect{};
    int x = r.Left;
    for (int k = 0; k < count; ++k) {
        // Every button spans the full AHeight, starting at the rect's top.
        FButtons[k].Bounds = TRect{x, r.Top, x + widths[k] + extra, r.Top + AHeight};
        x = FButtons[k].Bounds.Right;
    }
}

// Lays out inside the current rect without the glyph height. It then caches each button's enabled
// state and hint, so painting and hint display do not query the dataset again.
void TcxNavigatorViewInfo::Update()
{
    TRect r = FNavigator ? FNavigator->GetNavigatorRect() : TRect{};
    int w = r.Width(), h = r.Height();
    Calculate(w, h, false);
    for (TcxNavigatorButtonViewInfo& info : FButtons) {
        info.Enabled = info.Button->InternalEnabled();
        info.Hint = info.Button->InternalHint();
    }
    FIsDirty = false;
}

// Returns an index into FButtons, which holds visible buttons only, not a default index; -1 when
// the point is outside every button.
int TcxNavigatorViewInfo::ButtonAt(int X, int Y) const
{
    for (int k = 0; k < int(FButtons.size()); ++k)
        if (PtInRect(FButtons[k].Bounds, TPoint{X, Y})) return k;
    return -1;
}

// Null for a button that is not in the current layout, such as a hidden one.
const TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::InfoOf(TcxNavigatorButton* AButton) const
{
    for (const TcxNavigatorButtonViewInfo& info : FButtons)
        if (info.Button == AButton) return &info;
    return nullptr;
}

// Falls back to the first laid-out button when the focused one is unset, hidden or not laid out.
// It stays null only when no button is visible.
TcxNavigatorButton* TcxNavigatorViewInfo::FocusedButton()
{
    if ((!FFocusedButton || !FFocusedButton->Visible() || !InfoOf(FFocusedButton)) && !FButtons.empty())
        FFocusedButton = FButtons.front().Button;
    return FFocusedButton;
}

void TcxNavigatorViewInfo::InvalidateButton(TcxNavigatorButton* AButton)
{
    const TcxNavigatorButtonViewInfo* info = InfoOf(AButton);
    TWinControl* c = FNavigator ? FNavigator->GetNavigatorWinControl() : nullptr;
    // Invalidates without erasing; does nothing until the window handle exists.
    if (info && c && c->HandleAllocated()) ::InvalidateRect(c->Handle(), &info->Bounds, false);
}

bool TcxNavigatorViewInfo::CanSelect() const { return DrawsSelectableFrame(PainterOf(FNavigator)); }

// Only a painter for which DrawsSelectableFrame holds tracks selection. The strip counts as
// selected while a button is hot or pressed, or while the navigator has focus. On a change, only
// the four one-pixel edges of the rect are invalidated.
void TcxNavigatorViewInfo::UpdateSelected()
{
    if (!CanSelect()) return;
    bool selected = FHotButton || FPressedButton || (FNavigator && FNavigator->IsNavigatorFocused());
    if (selected == FSelected) return;
    FSelected = selected;
    // Only the frame along the strip changes.
    TWinControl* c = FNavigator ? FNavigator->GetNavigatorWinControl() : nullptr;
    if (!c || !c->HandleAllocated()) return;
    TRect r = FNavigator->GetNavigatorRect();
    const TRect sides[4] = {{r.Left, r.Top, r.Right, r.Top + 1},
                            {r.Left, r.Bottom - 1, r.Right, r.Bottom},
                            {r.Left, r.Top, r.Left + 1, r.Bottom},
                            {r.Right - 1, r.Top, r.Right, r.Bottom}};
    for (const TRect& s : sides) ::InvalidateRect(c->Handle(), &s, false);
}

// A press outside every button, or on a disabled one, only hides the hint. On an enabled button,
// that button becomes pressed and focused, and the repeat timer restarts at 400 ms;
// RepeatTimerTick then shortens it to 100 ms.
void TcxNavigatorViewInfo::MouseDown(int X, int Y)
{
    FHintTimer->SetEnabled(false);
    HideHint();
    int k = ButtonAt(X, Y);
    if (k >= 0 && FButtons[k].Enabled) {
        FPressedButton = FFocusedButton = FButtons[k].Button;
        InvalidateButton(FPressedButton);
        // Disabling before enabling restarts the countdown from zero.
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->SetInterval(400);
        FRepeatTimer->SetEnabled(true);
    }
    UpdateSelected();
}

// Work happens only when the hot button changes. The old and new buttons are redrawn if enabled.
// The hint then hides if the pointer left the buttons, follows at once if a hint is already up, or
// otherwise waits for the hint timer.
void TcxNavigatorViewInfo::MouseMove(int X, int Y)
{
    int k = ButtonAt(X, Y);
    TcxNavigatorButton* b = k >= 0 ? FButtons[k].Button : nullptr;
    if (b != FHotButton) {
        TcxNavigatorButton* old = FHotButton;
        FHotButton = b;
        if (old && InfoOf(old)->Enabled) InvalidateButton(old);
        if (b && FButtons[k].Enabled) InvalidateButton(b);
        if (!b) {
            FHintTimer->SetEnabled(false);
            HideHint();
        } else if (FHintShowing) {
            ShowHint();
        } else {
            FHintTimer->SetEnabled(false);
            // Disabling and then enabling restarts the 500 ms delay.
            FHintTimer->SetEnabled(true);
        }
    }
    UpdateSelected();
}

// Clears the press before clicking, so the button is redrawn as released and the click handler
// sees no pressed button. The click goes to the button that was pressed.
void TcxNavigatorViewInfo::MouseUp()
{
    FRepeatTimer->SetEnabled(false);
    TcxNavigatorButton* pressed = FPressedButton;
    FPressedButton = nullptr;
    if (pressed) InvalidateButton(pressed);
    FHintTimer->SetEnabled(false);
    // Restarts the hint delay after the release.
    FHintTimer->SetEnabled(true);
    UpdateSelected();
    if (pressed) pressed->Click();
}

// After the first 400 ms tick, the timer runs every 100 ms. Only Prior and Next auto-repeat, and
// only while the pressed button is still hot and enabled; in other cases the tick does nothing and
// the timer keeps running until MouseUp. If Click throws, the timer is stopped before the
// exception propagates, so it does not fire again.
void TcxNavigatorViewInfo::RepeatTimerTick()
{
    FRepeatTimer->SetInterval(100);
    TcxNavigatorButton* b = FPressedButton;
    if (!b || b != FHotButton || !InfoOf(b) || !InfoOf(b)->Enabled) return;
    if (b->DefaultIndex() != cxNavigator::nbPrior && b->DefaultIndex() != cxNavigator::nbNext) return;
    try {
        b->Click();
    } catch (...) {
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

// Rechecks each laid-out button and redraws only those whose enabled state changed.
void TcxNavigatorViewInfo::RefreshButtonsEnabled()
{
    for (TcxNavigatorButtonViewInfo& info : FButtons) {
        bool e = info.Button->InternalEnabled();
        if (e == info.Enabled) continue;
        info.Enabled = e;
        InvalidateButton(info.Button);
    }
}

// Frees any hint window and resets the hint state; with no hint showing, it only resets the flags.
void TcxNavigatorViewInfo::HideHint()
{
    if (FHintWindow) FHintWindow->ReleaseHandle();
    FHintWindow.reset();
    FHintShowing = false;
    FHintText.clear();
}

// Shows the short part of the hot button's cached hint just below the mouse cursor. Nothing
// appears without a laid-out hot button, when hints are disabled, when the text is empty, or when
// the parent form has a handle but is not active.
void TcxNavigatorViewInfo::ShowHint()
{
    HideHint();
    FHintTimer->SetEnabled(false);
    const TcxNavigatorButtonViewInfo* info = FHotButton ? InfoOf(FHotButton) : nullptr;
    if (!info || !FNavigator || !FNavigator->IsNavigatorHintEnabled()) return;
    std::string text = GetShortHint(info->Hint);
    if (text.empty()) return;
    TWinControl* c = FNavigator->GetNavigatorWinControl();
    TCustomForm* form = c ? GetParentForm(c) : nullptr;
    if (form && form->HandleAllocated() && !form->Active()) return;
    FHintWindow = std::make_unique<THintWindow>(nullptr);
    if (Application) FHintWindow->SetColor(Application->HintColor);
    // CalcHintRect returns a rect at the origin, limited to the screen width; OffsetRect then
    // moves it to the cursor.
    TRect r = FHintWindow->CalcHintRect(GetSystemMetrics(SM_CXSCREEN), text);
    TPoint p;
    GetCursorPos(&p);
    // Below the mouse pointer.
    OffsetRect(r, p.X, p.Y + GetSystemMetrics(SM_CYCURSOR));
    FHintWindow->ActivateHint(r, text);
    FHintShowing = true;
    FHintText = text;
}

// Relays out first if Calculate ran since the last Update. Draws each button, then the frame. The
// frame is drawn selected when FSelected is set, or, for a standalone navigator at design time,
// whenever it is enabled. In place, the strip's rect is then clipped out, so later painting on the
// same canvas leaves it untouched.
void TcxNavigatorViewInfo::Paint()
{
    if (FIsDirty) Update();
    TCanvas* target = FNavigator ? FNavigator->GetNavigatorPaintCanvas() : nullptr;
    if (!target) return;
    TcxCanvas canvas(target);
    for (int k = 0; k < int(FButtons.size()); ++k) PaintButton(&canvas, k);
    TWinControl* c = FNavigator->GetNavigatorWinControl();
    const bool enabled = c && c->Enabled();
    const bool designing = c && c->ComponentState().Contains(csDesigning);
    TRect r = FNavigator->GetNavigatorRect();
    PainterOf(FNavigator)->DrawNavigatorFrame(&canvas, r, FIsInplace && enabled,
                                              FSelected || (!FIsInplace && designing && enabled));
    if (FIsInplace) canvas.ExcludeClipRect(r);
}

// Skips buttons outside the visible clip area. Disabled beats every other state, and pressed also
// needs the pointer over the pressed button; otherwise the button shows as hot or normal. The
// glyph area is filled with the face colour and the image is drawn in it. The painter then draws
// the button with that area clipped out, so the glyph stays.
void TcxNavigatorViewInfo::PaintButton(TcxCanvas* ACanvas, int AIndex)
{
    const TcxNavigatorButtonViewInfo& info = FButtons[AIndex];
    if (!ACanvas->RectVisible(info.Bounds)) return;
    TcxCustomLookAndFeelPainterClass painter = PainterOf(FNavigator);
    TcxButtonState state = !info.Enabled                                            ? cxbsDisabled
                           : info.Button == FPressedButton && info.Button == FHotButton ? cxbsPressed
                           : info.Button == FHotButton                              ? cxbsHot
                                                                                    : cxbsNormal;
    const int count = int(FButtons.size());
    TRect off = painter->ButtonGroupFrameWidths(count, AIndex);
    TRect b = info.Bounds;
    TCustomImageList* images = info.Button->GetImageList();
    const int gw = images->Width(), gh = images->Height();
    // The interior inside the painter's frame offsets, less the extra pixel that Calculate added
    // to each button.
    TRect room{b.Left + off.Left, b.Top + off.Top, b.Right - off.Right - 1, b.Bottom - off.Bottom - 1};
    TRect glyph;
    if (room.Width() < gw || room.Height() < gh) {
        glyph = room;
    } else {
        // Centred in the whole button; for example, a 12-wide glyph in a 23-wide button starts at
        // Left + 5. A pressed glyph then moves 1 pixel down and right.
        int x = b.Left + (b.Width() - gw) / 2, y = b.Top + (b.Height() - gh) / 2;
        glyph = TRect{x, y, x + gw, y + gh};
    }
    if (state == cxbsPressed) OffsetRect(glyph, 1, 1);
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(glyph);
    ACanvas->FillRect(glyph, painter->ButtonFaceColor(state));
    images->Draw(ACanvas->Canvas(), glyph.Left, glyph.Top, info.Button->GetImageListIndex(), state != cxbsDisabled);
    ACanvas->RestoreClipRegion();
    // The focus rectangle is drawn only for a tab-stop navigator that has focus, around the
    // focused button's glyph.
    if (FNavigator->IsNavigatorTabStop() && info.Button == FocusedButton() && FNavigator->IsNavigatorFocused())
        ACanvas->DrawFocusRect(glyph);
    ACanvas->SaveClipRegion();
    ACanvas->ExcludeClipRect(glyph);
    painter->PaintGroupedButton(ACanvas, b, state, count, AIndex, clWindow);
    ACanvas->RestoreClipRegion();
}
