/*
 * Provides the base machinery shared by every grid view. A view creates its option objects and
 * styles, then a set of handlers from overridable class getters: a controller, a data controller,
 * a painter, view data, a view info and a view-info cache. The view info owns a TcxGridSite
 * window. The site passes keyboard, mouse, focus, drag and scroll events on to the controller. The
 * controller asks the view info for hit tests, which are shared per-class objects from one global
 * registry, and routes mouse input to cell view infos, which keep hot and pressed states and show
 * hints. Painting goes from the site to the painter, which brackets the content with clip-region
 * handling and fills whatever background the cells left uncovered. Changes are wrapped in change
 * objects that are either queued on the grid or executed at once, and TearDown undoes the links
 * set up by AfterConstruction.
 */
#include "cxGridCustomView.h"

#include "Forms.h"
#include "cxGrid.h"
#include "cxGridGuardPrivate.h"
#include "cxGridLevel.h"

#include <algorithm>
#include <climits>

QZ_CLASS_IMPL(TcxCustomGridHitTest, TObject)
QZ_CLASS_IMPL(TcxCustomGridViewHitTest, TcxCustomGridHitTest)
QZ_CLASS_IMPL(TcxGridNoneHitTest, TcxCustomGridHitTest)
QZ_CLASS_IMPL(TcxGridViewNoneHitTest, TcxCustomGridViewHitTest)
QZ_CLASS_IMPL(TGridHitTests, TObject)
QZ_CLASS_IMPL(TcxGridViewHandler, TcxInterfacedPersistent)
QZ_CLASS_IMPL(TcxCustomGridViewData, TcxGridViewHandler)
QZ_CLASS_IMPL(TcxCustomGridDragAndDropObject, TcxDragAndDropObject)
QZ_CLASS_IMPL(TcxCustomGridController, TcxGridViewHandler)
QZ_CLASS_IMPL(TcxCustomGridPainter, TcxGridViewHandler)
QZ_CLASS_IMPL(TcxCustomGridCellViewInfo, TObject)
QZ_CLASS_IMPL(TcxCustomGridViewCellViewInfo, TcxCustomGridCellViewInfo)
QZ_CLASS_IMPL(TcxCustomGridCellPainter, TObject)
QZ_CLASS_IMPL(TcxCustomGridViewInfo, TcxGridViewHandler)
QZ_CLASS_IMPL(TcxCustomGridViewInfoCacheItem, TObject)
QZ_CLASS_IMPL(TcxCustomGridViewInfoCache, TcxGridViewHandler)
QZ_CLASS_IMPL(TcxCustomGridOptions, TPersistent)
QZ_CLASS_IMPL(TcxCustomGridBackgroundBitmaps, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridOptionsSelection, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridOptionsView, TcxCustomGridOptions)
QZ_CLASS_IMPL(TcxCustomGridStyles, TcxStyles)
QZ_CLASS_IMPL(TcxCustomGridViewStyles, TcxCustomGridStyles)
QZ_CLASS_IMPL(TcxGridSite, TcxControl)
QZ_CLASS_IMPL(TcxCustomGridView, TcxControlChildComponent)

namespace {
// Created on the first GridHitTests call and destroyed by Finalize. It holds one reusable hit-test
// object per class.
std::unique_ptr<TGridHitTests> GHitTests;
// Created with the argument true on the first cxGridRegisteredViews call and destroyed by
// Finalize.
std::unique_ptr<TcxRegisteredClasses> GRegisteredViews;
}  // namespace

namespace cxGridCustomView {
// Creates the registry on demand, so a call after Finalize builds a fresh, empty one.
TGridHitTests* GridHitTests()
{
    if (!GHitTests) GHitTests = std::make_unique<TGridHitTests>();
    return GHitTests.get();
}
TcxRegisteredClasses* cxGridRegisteredViews()
{
    if (!GRegisteredViews) GRegisteredViews = std::make_unique<TcxRegisteredClasses>(true);
    return GRegisteredViews.get();
}
// Freeing the hit-test registry frees every cached hit test, so any hit-test pointer still held
// elsewhere is invalid after this call.
void Finalize()
{
    GHitTests.reset();
    GRegisteredViews.reset();
}
}  // namespace cxGridCustomView

// ---- hit tests -------------------------------------------------------------------------------------

TGridHitTests::~TGridHitTests()
{
    // The registry owns its hit tests and frees each of them here.
    for (TcxCustomGridHitTest* h : FItems) FreeObject(h);
}

// Looks for an exact class match rather than InheritsFrom, so a subclass gets its own instance.
// Only the first request for a class validates and creates it. Every later caller asking for the
// same class gets the same object back. A hit test must therefore be used before another one of
// its class is requested, because the next request overwrites its fields.
TcxCustomGridHitTest* TGridHitTests::Instance(TClass AClass)
{
    for (TcxCustomGridHitTest* h : FItems)
        if (h->ClassType() == AClass) return h;
    // A null class or a class outside the hit-test family throws EInvalidCast. Classes already in
    // the list passed this check when they were created.
    if (!AClass || !AClass->InheritsFrom(TcxCustomGridHitTest::StaticClass()))
        throw EInvalidCast("无效的命中测试类");
    auto* h = static_cast<TcxCustomGridHitTest*>(AClass->Create());
    FItems.push_back(h);
    return h;
}

// Only Pos is set on the shared object. Every other field keeps its value from the previous use,
// so callers reset what they rely on, as TcxCustomGridViewInfo::GetHitTest does with ViewInfo.
TcxCustomGridHitTest* TcxCustomGridHitTest::Instance(TClass AClass, const TPoint& APos)
{
    TcxCustomGridHitTest* h = cxGridCustomView::GridHitTests()->Instance(AClass);
    h->Pos = APos;
    return h;
}

// ---- handlers ----------------------------------------------------------------------------------------

TcxGridViewHandler::TcxGridViewHandler(TcxCustomGridView* AGridView)
    : TcxInterfacedPersistent(AGridView), FGridView(AGridView)
{
}
// Each accessor reads through the owning view on every call, so a handler never caches a sibling
// and always sees the view's current objects.
TcxCustomGrid* TcxGridViewHandler::Control() const { return FGridView->Grid(); }
TcxCustomGridController* TcxGridViewHandler::Controller() const { return FGridView->Controller(); }
TcxCustomDataController* TcxGridViewHandler::DataController() const { return FGridView->DataController(); }
TcxCustomGridPainter* TcxGridViewHandler::Painter() const { return FGridView->Painter(); }
TcxCustomGridViewData* TcxGridViewHandler::ViewData() const { return FGridView->ViewData(); }
TcxCustomGridViewInfo* TcxGridViewHandler::ViewInfo() const { return FGridView->ViewInfo(); }
TcxGridSite* TcxGridViewHandler::Site() const { return FGridView->Site(); }
TcxCustomLookAndFeelPainterClass TcxGridViewHandler::LookAndFeelPainter() const
{
    return FGridView->LookAndFeelPainter();
}
// Forwards to the view, which brackets both the grid and the data controller.
void TcxGridViewHandler::BeginUpdate() { FGridView->BeginUpdate(); }
void TcxGridViewHandler::EndUpdate() { FGridView->EndUpdate(); }

// DirtyChanged fires only on a real change. During an in-process drag, the controller's
// BeforePaint sets the flag to true and AfterPaint sets it back to false.
void TcxCustomGridDragAndDropObject::SetDirty(bool AValue)
{
    if (FDirty == AValue) return;
    FDirty = AValue;
    DirtyChanged();
}

// A drop that was accepted marks the designer as modified, but only when the handler has a
// control.
void TcxCustomGridDragAndDropObject::EndDragAndDrop(bool Accepted)
{
    TcxDragAndDropObject::EndDragAndDrop(Accepted);
    if (Accepted && Control()) Control()->DesignerModified();
}

// ---- controller --------------------------------------------------------------------------------------

TcxCustomGridController::~TcxCustomGridController() { HideHint(); }

// Paired with BeforePaint through the painter's Paint. It clears the drag object's dirty flag
// after painting, and only while a drag is in process on the site.
void TcxCustomGridController::AfterPaint()
{
    TcxGridSite* site = Site();
    if (site && site->DragAndDropState() == ddsInProcess)
        if (auto* obj = DynamicCast<TcxCustomGridDragAndDropObject>(site->DragAndDropObject())) obj->SetDirty(false);
}

void TcxCustomGridController::BeforePaint()
{
    TcxGridSite* site = Site();
    if (site && site->DragAndDropState() == ddsInProcess)
        if (auto* obj = DynamicCast<TcxCustomGridDragAndDropObject>(site->DragAndDropObject())) obj->SetDirty(true);
}

// Hit tests are shared singletons, so a view hit test may still name another view. Such hit tests
// are rejected. Hit tests outside the view family are always accepted.
bool TcxCustomGridController::CanHandleHitTest(TcxCustomGridHitTest* AHitTest)
{
    auto* vh = DynamicCast<TcxCustomGridViewHitTest>(AHitTest);
    return !(vh && vh->GridView != GridView());
}

// The site asks this on left-button design-time clicks. The answer is true wherever the hit test
// offers a drag-and-drop class.
bool TcxCustomGridController::GetDesignHitTest(TcxCustomGridHitTest* AHitTest)
{
    return AHitTest->DragAndDropObjectClass() != nullptr;
}

// BeforeKillFocus runs before the tab stop is dropped. The site of a view that is no longer
// visible is also detached from its parent.
void TcxCustomGridController::ViewFocusLost()
{
    BeforeKillFocus();
    GridView()->UpdateSiteTabStop(false);
    if (!GridView()->IsVisible() && Site()) Site()->SetParent(nullptr);
}

// Site visibility is updated before focusing, so the site has a parent by then. Windows focus
// moves to the site only if the grid itself already has focus. A detail view then tells its
// master's controller which detail took the focus.
void TcxCustomGridController::ViewFocusGained()
{
    TcxCustomGridView* view = GridView();
    view->UpdateSiteTabStop(true);
    ViewInfo()->UpdateSiteVisibility(true);
    TcxGridSite* site = Site();
    if (view->Grid() && view->Grid()->IsFocused() && site && site->CanFocus()) site->SetFocus();
    if (view->IsDetail())
        if (TcxCustomGridView* master = view->MasterGridView()) master->Controller()->DetailFocused(view);
}

void TcxCustomGridController::ControlFocusChanged() { ViewInfo()->ControlFocusChanged(); }

// Returning crDefault makes the site fall back to the base control's cursor.
TCursor TcxCustomGridController::GetCursor(int X, int Y)
{
    TcxCustomGridHitTest* h = ViewInfo()->GetHitTest(X, Y);
    return CanHandleHitTest(h) ? h->Cursor() : crDefault;
}

// Setting DragAndDropObjectClass on the site makes the site's drag object one of that class, which
// is then initialised with the start point and the hit test. The result is true whenever a class
// was found, even if the object is not a grid drag object and so is not initialised.
bool TcxCustomGridController::StartDragAndDrop(const TPoint& P)
{
    TcxCustomGridHitTest* h = ViewInfo()->GetHitTest(P);
    TClass cls = CanHandleHitTest(h) ? h->DragAndDropObjectClass() : nullptr;
    if (!cls) return false;
    TcxGridSite* site = Site();
    site->DragAndDropObjectClass = cls;
    if (auto* obj = DynamicCast<TcxCustomGridDragAndDropObject>(site->DragAndDropObject())) obj->Init(P, h);
    return true;
}

// The double-click flag is recorded for later handlers. Unlike move and up, a press always goes to
// the cell under the cursor and ignores mouse capture.
void TcxCustomGridController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FIsDblClick = Shift.Contains(ssDouble);
    TcxCustomGridHitTest* h = ViewInfo()->GetHitTest(X, Y);
    if (h->ViewInfo) h->ViewInfo->MouseDown(h, Button, Shift);
}

// A cell holding mouse capture gets every move, even outside its bounds, so a pressed cell can
// fall back to hot when the mouse leaves it. Otherwise the cell under the cursor gets the move.
void TcxCustomGridController::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxCustomGridHitTest* h = ViewInfo()->GetHitTest(X, Y);
    if (auto* captured = DynamicCast<TcxCustomGridCellViewInfo>(Site()->MouseCaptureObject()))
        captured->MouseMove(h, Shift);
    else if (h->ViewInfo)
        h->ViewInfo->MouseMove(h, Shift);
}

// Routed like MouseMove: the capturing cell takes precedence, so a press always ends in the cell
// that began it.
void TcxCustomGridController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxCustomGridHitTest* h = ViewInfo()->GetHitTest(X, Y);
    if (auto* captured = DynamicCast<TcxCustomGridCellViewInfo>(Site()->MouseCaptureObject()))
        captured->MouseUp(h, Button, Shift);
    else if (h->ViewInfo)
        h->ViewInfo->MouseUp(h, Button, Shift);
}

// The hint window is created lazily from GetHintWindowClass. If no class is given, or the class
// does not produce a THintWindow, the wrong object is freed and a plain THintWindow is used
// instead.
void TcxCustomGridController::ShowHint(const TRect& ATrackBounds, const TRect& ATextBounds, const std::string& AText,
                                       TFont* AFont, bool AMultiLine)
{
    if (!FHintWindow) {
        TClass cls = GetHintWindowClass();
        TObject* obj = cls ? cls->Create(nullptr) : nullptr;
        auto* hint = DynamicCast<THintWindow>(obj);
        if (!hint) {
            FreeObject(obj);
            hint = new THintWindow(nullptr);
        }
        FHintWindow.reset(hint);
        FHintWindow->SetColor(Application->HintColor);
    } else {
        // Asking again for the same text at the same text bounds while the hint is active does
        // nothing. Any other request first ends the mouse tracking of the previous hint.
        if (FHintWindow->Active() && FHintText == AText && FHintTextBounds == ATextBounds) return;
        cxControls::EndMouseTracking(this);
    }
    FHintTextBounds = ATextBounds;
    FHintText = AText;
    if (AFont) FHintWindow->Canvas()->SetFont(AFont);
    // A multi-line hint is measured against the width of its text bounds. A single-line hint is
    // measured against a very large limit instead.
    TRect R = FHintWindow->CalcHintRect(AMultiLine ? ATextBounds.Width() : 107374182, AText);
    R.Right -= 6;
    R.Bottom -= 2;
    // The rectangle is moved so the text starts at the cell text's screen origin. It is then grown
    // by the window's client offset plus 2 on each side. For example, if the client origin sits 1
    // pixel right of Left, bx is 3 and the rectangle widens by 3 on the left and on the right.
    TPoint origin = Site()->ClientToScreen({ATextBounds.Left, ATextBounds.Top});
    OffsetRect(R, origin.X, origin.Y);
    TPoint clientOrigin = FHintWindow->ClientToScreen({0, 0});
    int bx = clientOrigin.X - FHintWindow->Left() + 2;
    int by = clientOrigin.Y - FHintWindow->Top() + 2;
    InflateRect(R, bx, by);
    // The hint is clamped to the work area found at its top-left corner. Right and bottom are
    // checked first, then left and top, so a hint larger than the work area keeps its left and top
    // edges inside it.
    TRect work = cxControls::GetDesktopWorkArea({R.Left, R.Top});
    if (R.Right > work.Right) OffsetRect(R, work.Right - R.Right, 0);
    if (R.Bottom > work.Bottom) OffsetRect(R, 0, work.Bottom - R.Bottom);
    if (R.Left < work.Left) OffsetRect(R, work.Left - R.Left, 0);
    if (R.Top < work.Top) OffsetRect(R, 0, work.Top - R.Top);
    R.Bottom -= 4;
    FHintWindow->ActivateHint(R, AText);
    // Mouse tracking covers ATrackBounds, with the controller as the tracked object. The next
    // ShowHint or HideHint ends it.
    cxControls::BeginMouseTracking(Site(), ATrackBounds, this);
}

// Ends tracking and frees the window itself, so the next ShowHint builds a new one. The destructor
// calls this method too.
void TcxCustomGridController::HideHint()
{
    cxControls::EndMouseTracking(this);
    FHintWindow.reset();
    FHintText.clear();
}

// ---- painter ------------------------------------------------------------------------------------------

TcxCustomGridPainter::~TcxCustomGridPainter() = default;

// Paints on the site's own canvas.
void TcxCustomGridPainter::Paint() { Paint(Site()->Canvas()); }

// AfterPaint runs even when the content throws. This way the background, the saved clip region and
// the drag dirty flag are all restored before the exception propagates.
void TcxCustomGridPainter::Paint(TcxCanvas* ACanvas)
{
    FCanvas = ACanvas;
    BeforePaint();
    try {
        PaintContent();
    } catch (...) {
        AfterPaint();
        throw;
    }
    AfterPaint();
}

// The background region starts as the whole client area. ExcludeFromBackground removes the parts
// that content painting covers, and AfterPaint fills whatever remains.
void TcxCustomGridPainter::BeforePaint()
{
    Controller()->BeforePaint();
    FSavedClipRegion = FCanvas->GetClipRegion();
    FBackgroundRegion = std::make_unique<TcxRegion>(ViewInfo()->ClientBounds);
}

void TcxCustomGridPainter::ExcludeFromBackground(const TRect& R)
{
    // Does nothing outside a paint pass, when no background region exists.
    if (FBackgroundRegion) FBackgroundRegion->Combine(new TcxRegion(R), rcmDifference);
}

// The bitmap is preferred over the style colour. release empties FBackgroundRegion, so a second
// call returns at once. The client area is excluded from the clip afterwards, so later drawing in
// the same pass cannot paint over the view.
void TcxCustomGridPainter::DrawBackground()
{
    if (!FBackgroundRegion) return;
    TcxCustomGridViewInfo* vi = ViewInfo();
    if (TBitmap* bmp = vi->GetBackgroundBitmap()) {
        FCanvas->SaveClipRegion();
        FCanvas->SetClipRegion(FBackgroundRegion.release(), rcmIntersect);
        FCanvas->FillRect(vi->ClientBounds, bmp);
        FCanvas->RestoreClipRegion();
    } else {
        FCanvas->SaveClipRegion();
        FCanvas->SetClipRegion(FBackgroundRegion.release(), rcmIntersect);
        FCanvas->FillRect(vi->ClientBounds, vi->GetBackgroundColor());
        FCanvas->RestoreClipRegion();
    }
    FBackgroundRegion.reset();
    FCanvas->ExcludeClipRect(vi->ClientBounds);
}

// The background is drawn while the content's clip is still in place. Only then is the saved clip
// restored and the controller told that painting has ended.
void TcxCustomGridPainter::AfterPaint()
{
    DrawBackground();
    if (FSavedClipRegion) FCanvas->SetClipRegion(FSavedClipRegion.release(), rcmCopy);
    Controller()->AfterPaint();
}

// When the grid has focus, the canvas's own focus rectangle is drawn. Otherwise, unless the
// rectangle is to be hidden, four 1-pixel edges are inverted. For R=(0,0,10,5): the top strip is
// row 0, the bottom strip is row 4, and the side strips are x=0 and x=9 over rows 1 to 3. The
// sides skip the top and bottom rows, so each corner is inverted only once, and a second identical
// call restores the pixels.
void TcxCustomGridPainter::DrawFocusRect(const TRect& R, bool AHideFocusRect)
{
    if (GridView()->IsControlFocused()) {
        FCanvas->DrawFocusRect(R);
    } else if (!AHideFocusRect) {
        FCanvas->InvertRect({R.Left, R.Top, R.Right, R.Top + 1});
        FCanvas->InvertRect({R.Left, R.Bottom - 1, R.Right, R.Bottom});
        FCanvas->InvertRect({R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1});
        FCanvas->InvertRect({R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1});
    }
}

// ---- cells --------------------------------------------------------------------------------------------

TcxCustomGridCellViewInfo::~TcxCustomGridCellViewInfo()
{
    // Ends tracking only if BeforeDestruction has not already done so.
    if (!FDestroying) cxControls::EndMouseTracking(this);
}

// Releases capture and returns to the normal state before ending tracking, so StateChanged can
// still invalidate the cell while it is alive. FDestroying is set afterwards.
void TcxCustomGridCellViewInfo::BeforeDestruction()
{
    if (HasMouseCapture()) SetMouseCapture(false);
    SetState(gcsNormal);
    cxControls::EndMouseTracking(this);
    FDestroying = true;
    TObject::BeforeDestruction();
}

// Only a hot cell without capture falls back to normal. A captured cell keeps its state until
// MouseUp.
void TcxCustomGridCellViewInfo::MouseLeave()
{
    if (FState == gcsHot && !HasMouseCapture()) SetState(gcsNormal);
}

// Copies the canvas brush colour, font and text colour back into Params. Default painting after a
// custom handler that declined therefore uses whatever that handler changed.
void TcxCustomGridCellViewInfo::AfterCustomDraw(TcxCanvas* ACanvas)
{
    Params.Color = ACanvas->Brush()->Color();
    Params.Font = ACanvas->Font();
    Params.TextColor = ACanvas->Font()->Color();
}

// Loads Params into the canvas before a custom handler runs. The font is set only when Params has
// one.
void TcxCustomGridCellViewInfo::BeforeCustomDraw(TcxCanvas* ACanvas)
{
    ACanvas->SetBrushColor(Params.Color);
    if (Params.Font) ACanvas->SetFont(Params.Font);
    ACanvas->Font()->SetColor(Params.TextColor);
}

// Shrinks Bounds by the width of each border the cell has. For example, Bounds (0,0,100,20) with
// 1-pixel left and bottom borders gives (1,0,100,19).
void TcxCustomGridCellViewInfo::CalculateContentBounds(TRect& R)
{
    R = Bounds;
    if (Borders.Contains(bLeft)) R.Left += GetBorderWidth(bLeft);
    if (Borders.Contains(bTop)) R.Top += GetBorderWidth(bTop);
    if (Borders.Contains(bRight)) R.Right -= GetBorderWidth(bRight);
    if (Borders.Contains(bBottom)) R.Bottom -= GetBorderWidth(bBottom);
}

// These base versions throw. Any cell that is calculated must override them, because
// CalculateValues calls CalculateWidth.
int TcxCustomGridCellViewInfo::CalculateHeight() { throw EcxGridAbstractError("抽象方法错误"); }
int TcxCustomGridCellViewInfo::CalculateWidth() { throw EcxGridAbstractError("抽象方法错误"); }
TColor TcxCustomGridCellViewInfo::GetBorderColor(TcxBorder) { throw EcxGridAbstractError("抽象方法错误"); }
int TcxCustomGridCellViewInfo::GetBorderWidth(TcxBorder) { throw EcxGridAbstractError("抽象方法错误"); }
TcxCanvas* TcxCustomGridCellViewInfo::GetCanvas() { throw EcxGridAbstractError("抽象方法错误"); }
// With no hit-test class, GetHitTest returns null and IsOwnHitTest is false.
TClass TcxCustomGridCellViewInfo::GetHitTestClass() { return nullptr; }

// Params and Text are set before CalculateWidth, which may measure the text with the Params font.
void TcxCustomGridCellViewInfo::CalculateValues()
{
    AlignmentHorz = GetAlignmentHorz();
    AlignmentVert = GetAlignmentVert();
    GetViewParams(Params);
    Borders = GetBorders();
    Text = GetText();
    MultiLine = GetMultiLine();
    MultiLinePainting = GetMultiLinePainting();
    SetWidth(CalculateWidth());
}

// Runs CalculateValues only once. The FCalculatingValues flag stops re-entry, for example from an
// Invalidate during calculation. On failure the flag is cleared so that a later call retries.
void TcxCustomGridCellViewInfo::CheckValuesCalculated()
{
    if (FCalculatingValues || FValuesCalculated) return;
    FCalculatingValues = true;
    try {
        CalculateValues();
    } catch (...) {
        FCalculatingValues = false;
        throw;
    }
    FCalculatingValues = false;
    FValuesCalculated = true;
}

// A true result means the handler drew the whole cell and default painting is skipped. A false
// result copies the canvas state back into Params through AfterCustomDraw.
bool TcxCustomGridCellViewInfo::DoCustomDraw(TcxCanvas* ACanvas)
{
    if (!HasCustomDraw()) return false;
    BeforeCustomDraw(ACanvas);
    bool done = CustomDraw(ACanvas);
    if (!done) AfterCustomDraw(ACanvas);
    return done;
}

bool TcxCustomGridCellViewInfo::DoCustomDrawBackground(TcxCanvas* ACanvas)
{
    if (!HasCustomDrawBackground()) return false;
    BeforeCustomDraw(ACanvas);
    bool done = CustomDrawBackground(ACanvas);
    if (!done) AfterCustomDraw(ACanvas);
    return done;
}

// The result is cached until Calculate clears the flag. DoOffset moves the cached value along with
// the cell.
TRect TcxCustomGridCellViewInfo::ContentBounds()
{
    if (!FContentBoundsKnown) {
        CalculateContentBounds(FContentBounds);
        FContentBoundsKnown = true;
    }
    return FContentBounds;
}

// Each strip lies just outside the content rectangle. The vertical strips are extended over the
// top and bottom borders. For example, with content (1,1,99,19) and all four borders 1 pixel wide,
// the left strip becomes (0,0,1,20) and the top strip (1,0,99,1).
void TcxCustomGridCellViewInfo::GetBorderBounds(TcxBorder ABorder, TRect& R)
{
    const TRect c = ContentBounds();
    switch (ABorder) {
    case bLeft:
        R = {c.Left - GetBorderWidth(bLeft), c.Top, c.Left, c.Bottom};
        break;
    case bTop:
        R = {c.Left, c.Top - GetBorderWidth(bTop), c.Right, c.Top};
        break;
    case bRight:
        R = {c.Right, c.Top, c.Right + GetBorderWidth(bRight), c.Bottom};
        break;
    case bBottom:
        R = {c.Left, c.Bottom, c.Right, c.Bottom + GetBorderWidth(bBottom)};
        break;
    }
    if (ABorder == bLeft || ABorder == bRight) {
        // The vertical borders cover the corners.
        if (Borders.Contains(bTop)) R.Top -= GetBorderWidth(bTop);
        if (Borders.Contains(bBottom)) R.Bottom += GetBorderWidth(bBottom);
    }
}

// True only when the cell's control names this exact cell as its capture object.
bool TcxCustomGridCellViewInfo::HasMouseCapture()
{
    TcxControl* c = GetControl();
    return c && c->MouseCaptureObject() == this;
}

TcxCustomGridCellPainterClass TcxCustomGridCellViewInfo::GetPainterClass()
{
    return TcxCustomGridCellPainterClass::Of<TcxCustomGridCellPainter>();
}

// The text area is the content rectangle inset by 2 pixels on each side.
void TcxCustomGridCellViewInfo::GetTextAreaBounds(TRect& R)
{
    R = ContentBounds();
    InflateRect(R, -2, -2);
}

// Matches by hit-test class through InheritsFrom only. Callers also compare AHitTest->ViewInfo to
// know whether this particular cell was hit.
bool TcxCustomGridCellViewInfo::IsOwnHitTest(TcxCustomGridHitTest* AHitTest)
{
    TClass cls = GetHitTestClass();
    return cls && AHitTest && AHitTest->InheritsFrom(cls);
}

// The cached content bounds move with the cell, so no recalculation is needed.
void TcxCustomGridCellViewInfo::DoOffset(int DX, int DY)
{
    OffsetRect(Bounds, DX, DY);
    if (FContentBoundsKnown) OffsetRect(FContentBounds, DX, DY);
}

// Capture changes only when it differs from the current state. Releasing while another object
// holds capture does nothing, because HasMouseCapture is already false.
void TcxCustomGridCellViewInfo::SetMouseCapture(bool AValue)
{
    TcxControl* c = GetControl();
    if (c && AValue != HasMouseCapture()) c->SetMouseCaptureObject(AValue ? this : nullptr);
}

// Entering the hot state starts tracking over Bounds, and returning to normal ends it. The pressed
// state leaves any running tracking as it is.
void TcxCustomGridCellViewInfo::StateChanged()
{
    if (InvalidateOnStateChange()) Invalidate();
    if (FState == gcsNormal)
        cxControls::EndMouseTracking(this);
    else if (FState == gcsHot)
        if (TcxControl* c = GetControl()) cxControls::BeginMouseTracking(c, Bounds, this);
}

// StateChanging runs before the field changes and StateChanged after it. Setting the same state
// calls neither.
void TcxCustomGridCellViewInfo::SetState(TcxGridCellState AValue)
{
    if (FState == AValue) return;
    StateChanging();
    FState = AValue;
    StateChanged();
}

// A width or height of -1 asks for the computed size. Values are made ready first, so the sizes
// use the current text and params. The content cache is dropped before AdjustBounds runs.
void TcxCustomGridCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    CheckValuesCalculated();
    if (AWidth == -1) AWidth = CalculateWidth();
    if (AHeight == -1) AHeight = CalculateHeight();
    Bounds = {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
    FContentBoundsKnown = false;
    AdjustBounds(Bounds);
    Calculated = true;
}

// A moved cell no longer sits under the remembered mouse position, so it returns to normal.
void TcxCustomGridCellViewInfo::Offset(int DX, int DY)
{
    DoOffset(DX, DY);
    SetState(gcsNormal);
    MouseLeave();
}

// Recalculates in place, keeping the current Bounds.
void TcxCustomGridCellViewInfo::Recalculate()
{
    BeforeRecalculation();
    Calculate(Bounds);
}

// Returns null when the cell has no hit-test class or P lies outside Bounds. Otherwise it returns
// the shared instance for that class, filled in by InitHitTest.
TcxCustomGridHitTest* TcxCustomGridCellViewInfo::GetHitTest(const TPoint& P)
{
    TClass cls = GetHitTestClass();
    if (!cls || !PtInRect(Bounds, P)) return nullptr;
    TcxCustomGridHitTest* h = TcxCustomGridHitTest::Instance(cls, P);
    InitHitTest(h);
    return h;
}

// Invalidates the cell's Bounds on its control without erasing the background.
void TcxCustomGridCellViewInfo::Invalidate()
{
    if (TcxControl* c = GetControl()) c->InvalidateRect(Bounds, false);
}

// Only the left button on a hot-tracking cell is handled. A check cell toggles between hot and
// pressed, and stays as it is when normal. Any other cell becomes pressed from normal or hot. The
// result is true whenever the press is handled, even if the state did not change.
bool TcxCustomGridCellViewInfo::MouseDown(TcxCustomGridHitTest*, TMouseButton AButton, TShiftState)
{
    if (!GetHotTrack() || AButton != mbLeft) return false;
    if (GetIsCheck()) {
        if (FState == gcsHot)
            SetState(gcsPressed);
        else if (FState == gcsPressed)
            SetState(gcsHot);
    } else if (FState == gcsNormal || FState == gcsHot) {
        SetState(gcsPressed);
    }
    return true;
}

// A pressed check cell stays pressed, and any other check cell turns hot. Another cell under the
// mouse turns pressed if it holds capture, or hot if not. Elsewhere, a captured cell turns hot and
// an uncaptured one turns normal, so dragging off a pressed cell shows that releasing now will not
// click.
bool TcxCustomGridCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState)
{
    if (!GetHotTrack()) return false;
    if (GetIsCheck()) {
        if (FState == gcsPressed) return false;
        SetState(gcsHot);
        return true;
    }
    if (IsOwnHitTest(AHitTest) && AHitTest->ViewInfo == this)
        SetState(HasMouseCapture() ? gcsPressed : gcsHot);
    else
        SetState(HasMouseCapture() ? gcsHot : gcsNormal);
    return true;
}

// Check cells are not handled here. Every other hot-tracking cell returns to normal. Click runs
// only if the cell was pressed and the release lands on this same cell, and it runs after the
// state change.
bool TcxCustomGridCellViewInfo::MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton, TShiftState)
{
    if (!GetHotTrack() || GetIsCheck()) return false;
    // Released elsewhere, a press is no click.
    bool click = FState == gcsPressed && IsOwnHitTest(AHitTest) && AHitTest->ViewInfo == this;
    SetState(gcsNormal);
    if (click) Click();
    return click;
}

// A painter is created for each call, on the given canvas or else the cell's own canvas, and is
// freed on return.
void TcxCustomGridCellViewInfo::Paint(TcxCanvas* ACanvas)
{
    if (!GetVisible()) return;
    TcxCustomGridCellPainterClass cls = GetPainterClass();
    if (!cls) return;
    std::unique_ptr<TcxCustomGridCellPainter> painter(cls.Create(ACanvas ? ACanvas : GetCanvas(), this));
    painter->MainPaint();
}

// Starts from a zero-height rectangle at the top of the text area, which CalculateTextRect grows
// downward. It measures with the non-painting flags, so MultiLine applies rather than
// MultiLinePainting.
int TcxCustomGridCellViewInfo::GetTextHeight()
{
    TRect R;
    GetTextAreaBounds(R);
    R.Bottom = R.Top;
    TcxCanvas* c = GetCanvas();
    if (Params.Font) c->SetFont(Params.Font);
    c->CalculateTextRect(Text, R, GetDrawTextFlags(false));
    return R.Height();
}

// Single-line width of Text, measured in the Params font when one is set.
int TcxCustomGridCellViewInfo::GetTextWidth()
{
    TcxCanvas* c = GetCanvas();
    if (Params.Font) c->SetFont(Params.Font);
    return c->TextWidth(Text);
}

// The tables are indexed by the alignment values, so their entry order must follow those types.
// For example, horizontal index 2, vertical index 2 and painting with MultiLinePainting give
// ctfCenterH | ctfCenterV | ctfWordBreak. Ellipsis is added on top when requested.
int TcxCustomGridCellViewInfo::GetDrawTextFlags(bool AForPainting)
{
    static const int Horz[] = {ctfLeft, ctfRight, ctfCenterH};
    static const int Vert[] = {ctfTop, ctfBottom, ctfCenterV};
    int flags = Horz[AlignmentHorz] | Vert[AlignmentVert];
    flags |= ((AForPainting && MultiLinePainting) || (!AForPainting && MultiLine)) ? ctfWordBreak : ctfSingleLine;
    if (GetShowEndEllipsis()) flags |= ctfEndEllipsis;
    return flags;
}

// ---- view cells ----------------------------------------------------------------------------------------

TcxCustomGridViewCellViewInfo::TcxCustomGridViewCellViewInfo(TcxCustomGridViewInfo* AGridViewInfo)
    : FGridViewInfo(AGridViewInfo)
{
    // Each view cell registers with its view info on creation and removes itself in its
    // destructor, so the cell list holds live cells only.
    if (FGridViewInfo) FGridViewInfo->AddCell(this);
}

TcxCustomGridViewCellViewInfo::~TcxCustomGridViewCellViewInfo()
{
    if (FGridViewInfo) FGridViewInfo->RemoveCell(this);
}

TcxCustomGridView* TcxCustomGridViewCellViewInfo::GridView() const { return FGridViewInfo->GridView(); }
TcxCanvas* TcxCustomGridViewCellViewInfo::GetCanvas() { return FGridViewInfo->Canvas(); }
TcxControl* TcxCustomGridViewCellViewInfo::GetControl() { return FGridViewInfo->Site(); }

// On top of the class check, a view hit test must belong to this cell's own view.
bool TcxCustomGridViewCellViewInfo::IsOwnHitTest(TcxCustomGridHitTest* AHitTest)
{
    if (!TcxCustomGridCellViewInfo::IsOwnHitTest(AHitTest)) return false;
    auto* vh = DynamicCast<TcxCustomGridViewHitTest>(AHitTest);
    return !vh || vh->GridView == GridView();
}

// Base initialisation runs first, then the view info stamps its view onto the hit test.
void TcxCustomGridViewCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    TcxCustomGridCellViewInfo::InitHitTest(AHitTest);
    FGridViewInfo->InitHitTest(AHitTest);
}

// Does nothing while the view is being destroyed. Otherwise it makes sure values are ready and
// queues a view change for Bounds rather than invalidating directly.
void TcxCustomGridViewCellViewInfo::Invalidate()
{
    if (IsDestroying()) return;
    CheckValuesCalculated();
    GridView()->ViewChanged(Bounds);
}

// When the mouse position recorded by the view info lies inside the new bounds, the cell builds a
// hit test there. It then runs MouseMove with no shift keys, so it is drawn hot without waiting
// for the mouse to move. Bounds is set temporarily because GetHitTest checks it. RecordMousePos
// stores INT_MAX coordinates when no position is known, so no cell matches in that case.
void TcxCustomGridViewCellViewInfo::AdjustBounds(TRect& ABounds)
{
    // A hot-tracking cell under the recorded mouse position is hot at once.
    if (IsHotTrackOnCalculate() && GetHotTrack() && PtInRect(ABounds, FGridViewInfo->MousePos())) {
        TRect saved = Bounds;
        Bounds = ABounds;
        TcxCustomGridHitTest* h = GetHitTest(FGridViewInfo->MousePos());
        if (h) MouseMove(h, {});
        Bounds = saved;
    }
}

// Every move also shows or hides the hint when the cell allows hints.
bool TcxCustomGridViewCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift)
{
    bool result = TcxCustomGridCellViewInfo::MouseMove(AHitTest, AShift);
    if (CanShowHint()) CheckHint(AHitTest);
    return result;
}

// Shows the hint through the view's controller when the cell has hint text at the hit position. A
// null hit test or a cell without hint text hides it.
void TcxCustomGridViewCellViewInfo::CheckHint(TcxCustomGridHitTest* AHitTest)
{
    std::string text;
    TRect textBounds;
    bool multiLine = false;
    TcxCustomGridController* controller = GridView()->Controller();
    if (AHitTest && GetHintInfo(AHitTest->Pos, text, textBounds, multiLine)) {
        TRect track;
        GetHintTrackBounds(track);
        controller->ShowHint(track, textBounds, text, Params.Font, multiLine);
    } else {
        controller->HideHint();
    }
}

// ---- cell painter ---------------------------------------------------------------------------------------

void TcxCustomGridCellPainter::DrawBackground()
{
    // Fills only the content rectangle. Borders are drawn separately by DrawBorders.
    TcxCustomGridCellViewInfo* vi = FViewInfo;
    if (vi->HasBackgroundBitmap())
        DrawBackgroundBitmap(FCanvas, vi->ContentBounds());
    else
        FCanvas->FillRect(vi->ContentBounds(), vi->Params.Color);
}

// Returns false and draws nothing when there is no bitmap.
bool TcxCustomGridCellPainter::DrawBackgroundBitmap(TcxCanvas* ACanvas, const TRect& R)
{
    TBitmap* bmp = FViewInfo->GetBackgroundBitmap();
    if (!bmp) return false;
    ACanvas->FillRect(R, bmp);
    return true;
}

// Fills the strip computed by GetBorderBounds, which for left and right includes the corners.
void TcxCustomGridCellPainter::DrawBorder(TcxBorder ABorder)
{
    TRect R;
    FViewInfo->GetBorderBounds(ABorder, R);
    FCanvas->FillRect(R, FViewInfo->GetBorderColor(ABorder));
}

void TcxCustomGridCellPainter::DrawBorders()
{
    // Borders are drawn in the fixed order left, top, right, bottom. Only borders present in
    // Borders are drawn.
    for (TcxBorder b : {bLeft, bTop, bRight, bBottom})
        if (FViewInfo->Borders.Contains(b)) DrawBorder(b);
}

// A custom background replaces the default fill. The text is drawn in either case.
void TcxCustomGridCellPainter::DrawContent()
{
    if (!FViewInfo->DoCustomDrawBackground(FCanvas)) DrawBackground();
    DrawText();
}

// Empty text draws nothing. The brush is set to clear so text does not repaint over the
// background, and set back to solid afterwards.
void TcxCustomGridCellPainter::DrawText()
{
    TcxCustomGridCellViewInfo* vi = FViewInfo;
    if (vi->Text.empty()) return;
    if (vi->Params.Font) FCanvas->SetFont(vi->Params.Font);
    FCanvas->Font()->SetColor(vi->Params.TextColor);
    FCanvas->Brush()->SetStyle(bsClear);
    TRect R;
    vi->GetTextAreaBounds(R);
    FCanvas->DrawText(vi->Text, R, vi->GetDrawTextFlags(true), true);
    FCanvas->Brush()->SetStyle(bsSolid);
}

// A cell whose Bounds lie wholly outside the canvas clip is skipped.
bool TcxCustomGridCellPainter::IsVisible() { return FCanvas->RectVisible(FViewInfo->Bounds); }

// Params are saved and restored around drawing, because AfterCustomDraw writes handler changes
// into them. Borders are therefore drawn with the restored params, even after an exception-free
// custom draw.
void TcxCustomGridCellPainter::Paint()
{
    TcxViewParams saved;
    FViewInfo->SaveParams(saved);
    try {
        if (!FViewInfo->DoCustomDraw(FCanvas)) DrawContent();
    } catch (...) {
        FViewInfo->RestoreParams(saved);
        throw;
    }
    FViewInfo->RestoreParams(saved);
    DrawBorders();
}

// Painted cells are cut from the clip, so drawing later in the pass, such as the view background,
// cannot cover them.
void TcxCustomGridCellPainter::MainPaint()
{
    if (!IsVisible()) return;
    BeforePaint();
    Paint();
    AfterPaint();
    if (ExcludeFromClipRect()) FCanvas->ExcludeClipRect(FViewInfo->Bounds);
}

// ---- view info ------------------------------------------------------------------------------------------

TcxCustomGridViewInfo::TcxCustomGridViewInfo(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}

// The site is created from GetSiteClass before the cell view infos, so cells can reach a canvas
// and a control.
void TcxCustomGridViewInfo::AfterConstruction()
{
    TcxGridViewHandler::AfterConstruction();
    FSite = GetSiteClass().Create(this);
    FSite->FollowGridLookAndFeel();
    CreateViewInfos();
}

// Cell view infos are destroyed with false before the base teardown. The site lives on until the
// destructor.
void TcxCustomGridViewInfo::BeforeDestruction()
{
    DestroyViewInfos(false);
    TcxGridViewHandler::BeforeDestruction();
}

// FSite is cleared before the site is freed, so any call back into this view info during the free
// sees no site.
TcxCustomGridViewInfo::~TcxCustomGridViewInfo()
{
    TcxGridSite* site = FSite;
    FSite = nullptr;
    FreeObject(site);
}

TcxGridClassRef<TcxGridSite, TcxCustomGridViewInfo*> TcxCustomGridViewInfo::GetSiteClass()
{
    return TcxGridClassRef<TcxGridSite, TcxCustomGridViewInfo*>::Of<TcxGridSite>();
}

// Explicit bounds are forgotten before the cell view infos are rebuilt with true.
void TcxCustomGridViewInfo::RecreateViewInfos()
{
    FIsExplicitBounds = false;
    DestroyViewInfos(true);
    CreateViewInfos();
}

// Scroll bars follow every calculation unless the view info is detached.
void TcxCustomGridViewInfo::AfterCalculating()
{
    if (!IsDetached() && FSite) FSite->UpdateScrollBars();
}

TRect TcxCustomGridViewInfo::GetClientBounds() { return FSite->GetClientBounds(); }

// Adds the height of a visible horizontal scroll bar. AFullyVisible is left unchanged here.
void TcxCustomGridViewInfo::GetHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible)
{
    if (FSite && FSite->IsHScrollBarVisible()) AHeight += FSite->HScrollBar()->Height();
}

// Adds the width of a visible vertical scroll bar, then caps the total at AMaxSize.X. For example,
// 300 plus a 17-pixel bar with a maximum of 310 gives 310.
void TcxCustomGridViewInfo::GetWidth(const TPoint& AMaxSize, int& AWidth)
{
    if (FSite && FSite->IsVScrollBarVisible()) AWidth += FSite->VScrollBar()->Width();
    if (AWidth > AMaxSize.X) AWidth = AMaxSize.X;
}

// FMeasuring is set for the duration of the measurement, so UpdateSiteVisibility does nothing
// meanwhile. It is cleared on failure too.
void TcxCustomGridViewInfo::MeasureHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible)
{
    FMeasuring = true;
    try {
        GetHeight(AMaxSize, AHeight, AFullyVisible);
    } catch (...) {
        FMeasuring = false;
        throw;
    }
    FMeasuring = false;
}

void TcxCustomGridViewInfo::MeasureWidth(const TPoint& AMaxSize, int& AWidth)
{
    FMeasuring = true;
    try {
        GetWidth(AMaxSize, AWidth);
    } catch (...) {
        FMeasuring = false;
        throw;
    }
    FMeasuring = false;
}

// Uses background bitmap index 0, which is either the view's own bitmap or the style default.
TBitmap* TcxCustomGridViewInfo::GetBackgroundBitmap() { return GridView()->BackgroundBitmaps()->GetBitmap(0); }

// The colour comes from the view's styles for vsBackground.
TColor TcxCustomGridViewInfo::GetBackgroundColor()
{
    TcxViewParams p;
    GridView()->Styles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, p);
    return p.Color;
}

// Stamps view hit tests with this view, which CanHandleHitTest and IsOwnHitTest later compare
// against.
void TcxCustomGridViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest)
{
    if (auto* vh = DynamicCast<TcxCustomGridViewHitTest>(AHitTest)) vh->GridView = GridView();
}

// The shared none hit test may still carry a cell from its last use, so ViewInfo is cleared before
// it is returned.
TcxCustomGridHitTest* TcxCustomGridViewInfo::GetHitTest(const TPoint& P)
{
    auto* h = TcxCustomGridHitTest::Instance<TcxGridViewNoneHitTest>(P);
    h->ViewInfo = nullptr;
    InitHitTest(h);
    return h;
}

// A nested call is ignored. The site bounds are set before the client bounds are read, so
// ClientBounds reflects the new size. AfterCalculating and UpdateSiteVisibility run on both paths,
// but ViewInfoCalculated runs only after success.
void TcxCustomGridViewInfo::Calculate(const TRect& ABounds)
{
    if (FCalculating) return;
    BeforeCalculating();
    FCalculating = true;
    try {
        FSite->SetBoundsRect(ABounds);
        ClientBounds = GetClientBounds();
        DoCalculate();
    } catch (...) {
        FCalculating = false;
        AfterCalculating();
        UpdateSiteVisibility(true);
        throw;
    }
    FCalculating = false;
    AfterCalculating();
    UpdateSiteVisibility(true);
    GridView()->ViewInfoCalculated();
}

bool TcxCustomGridViewInfo::IsCalculating() const
{
    // The recorded state only holds while a master's pass still runs.
    return FCalculating || (CalculatingForMaster && IsMasterCalculating());
}

// Walks the whole master chain, so a calculation anywhere above this view counts.
bool TcxCustomGridViewInfo::IsMasterCalculating() const
{
    for (TcxCustomGridView* master = GridView()->MasterGridView(); master; master = master->MasterGridView())
        if (master->ViewInfo() && master->ViewInfo()->FCalculating) return true;
    return false;
}

// Recalculates at the site's current bounds.
void TcxCustomGridViewInfo::Recalculate() { Calculate(FSite->BoundsRect()); }

// Does nothing when detached or while measuring. The site is shown only if the view itself is
// visible.
void TcxCustomGridViewInfo::UpdateSiteVisibility(bool AShow)
{
    if (IsDetached() || FMeasuring) return;
    FChangingVisibility = true;
    try {
        DoUpdateSiteVisibility(AShow && GridView()->IsVisible());
    } catch (...) {
        FChangingVisibility = false;
        throw;
    }
    FChangingVisibility = false;
}

// A detail's site lives inside its master's site, and any other view's site lives in the grid.
TWinControl* TcxCustomGridViewInfo::GetSiteParent()
{
    TcxCustomGridView* view = GridView();
    if (view->IsDetail())
        if (TcxCustomGridView* master = view->MasterGridView()) return master->Site();
    return view->Grid();
}

// The mouse position is recorded before the site moves. Hiding either detaches the site or, when
// the site holds the focus, moves it to left 30000, which IsParked recognises, instead of removing
// it. The site holds the focus if it is focused itself or if the focused view's site is nested
// inside it.
void TcxCustomGridViewInfo::DoUpdateSiteVisibility(bool AShow)
{
    RecordMousePos();
    TcxCustomGridView* view = GridView();
    if (AShow) {
        FSite->SetParent(GetSiteParent());
        return;
    }
    TcxCustomGrid* grid = view->Grid();
    bool keepFocus = false;
    if (grid && !view->IsDestroying()) {
        keepFocus = FSite->IsFocused();
        if (!keepFocus && grid->FocusedView() && grid->FocusedView() != view) {
            // The site holds the focused view's site (a detail inside it).
            for (TWinControl* p = grid->FocusedView()->Site(); p; p = p->Parent())
                if (p == FSite) {
                    keepFocus = true;
                    break;
                }
        }
    }
    if (keepFocus)
        FSite->SetLeft(30000);
    else
        FSite->SetParent(nullptr);
}

// A parked site records nothing. Without a window handle, or at design time, the position is set
// to INT_MAX so that AdjustBounds finds no cell under the mouse.
void TcxCustomGridViewInfo::RecordMousePos()
{
    if (!FSite || FSite->IsParked()) return;
    if (FSite->HandleAllocated() && !(GridView()->Grid() && GridView()->Grid()->IsDesigning()))
        FMousePos = FSite->ScreenToClient(cxControls::GetMouseCursorPos());
    else
        FMousePos = {INT_MAX, INT_MAX};
}

int TcxCustomGridViewInfo::GetFontHeight(TFont* AFont)
{
    TcxCanvas* c = Canvas();
    if (AFont) c->SetFont(AFont);
    return c->TextHeight("Qq");
}

TcxCanvas* TcxCustomGridViewInfo::Canvas() const { return FSite->Canvas(); }

// Duplicates are not checked. RemoveCell removes every copy of the pointer.
void TcxCustomGridViewInfo::AddCell(TcxCustomGridViewCellViewInfo* ACell) { FCells.push_back(ACell); }

void TcxCustomGridViewInfo::RemoveCell(TcxCustomGridViewCellViewInfo* ACell)
{
    FCells.erase(std::remove(FCells.begin(), FCells.end(), ACell), FCells.end());
}

bool TcxCustomGridViewInfo::HasCell(TcxCustomGridViewCellViewInfo* ACell) const
{
    return std::find(FCells.begin(), FCells.end(), ACell) != FCells.end();
}

// ---- view info cache ---------------------------------------------------------------------------------

TcxCustomGridViewInfoCache::~TcxCustomGridViewInfoCache() = default;

TcxCustomGridViewInfoCacheItemClass TcxCustomGridViewInfoCache::GetItemClass()
{
    return TcxCustomGridViewInfoCacheItemClass::Of<TcxCustomGridViewInfoCacheItem>();
}

// An index out of range gives null. Otherwise the item is created on first access from
// GetItemClass and kept until SetCount or Clear.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::Items(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count()) return nullptr;
    auto& slot = FItems[size_t(AIndex)];
    if (!slot) slot.reset(GetItemClass().Create(this, AIndex));
    return slot.get();
}

// Unlike Items, this never creates an item.
bool TcxCustomGridViewInfoCache::ItemExists(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() && FItems[size_t(AIndex)] != nullptr;
}

// Every existing item is discarded and the new slots are empty. A negative count gives zero slots.
void TcxCustomGridViewInfoCache::SetCount(int ACount)
{
    FItems.clear();
    FItems.resize(size_t(std::max(ACount, 0)));
}

void TcxCustomGridViewInfoCache::Clear() { FItems.clear(); }

// Re-entry is ignored. Every item that already exists drops its values. Unless the master cache is
// preserved, each master up the chain also drops the item for the row holding this detail,
// creating it if needed. For example, a detail in master row 3 unassigns master item 3, then the
// grandmaster's item for the master's row, and so on. A row of -1 is skipped.
void TcxCustomGridViewInfoCache::UnassignValues(bool APreserveMasterCache)
{
    if (FUnassigning) return;
    FUnassigning = true;
    try {
        for (auto& item : FItems)
            if (item) item->UnassignValues(APreserveMasterCache);
        if (!APreserveMasterCache) {
            // A detail's size decides its master row's height: forget those up the chain.
            TcxCustomGridView* view = GridView();
            while (view && view->IsDetail()) {
                TcxCustomGridView* master = view->MasterGridView();
                int row = view->MasterGridRecordIndex();
                if (!master) break;
                if (row != -1)
                    if (TcxCustomGridViewInfoCacheItem* item = master->ViewInfoCache()->Items(row))
                        item->UnassignValues(false);
                view = master;
            }
        }
    } catch (...) {
        FUnassigning = false;
        throw;
    }
    FUnassigning = false;
}

// ---- options and styles ------------------------------------------------------------------------------

TcxCustomGridOptions::TcxCustomGridOptions(TcxCustomGridView* AGridView) : FGridView(AGridView)
{
    // Options register with their view, which forwards component notifications to them and removes
    // them on destruction.
    if (FGridView) FGridView->AddOptions(this);
}

TcxCustomGridOptions::~TcxCustomGridOptions()
{
    if (FGridView) FGridView->RemoveOptions(this);
}

TPersistent* TcxCustomGridOptions::GetOwner() const { return FGridView; }

// Any source from the options family is accepted here without copying anything. Other sources go
// to TPersistent::Assign.
void TcxCustomGridOptions::Assign(TPersistent* Source)
{
    if (DynamicCast<TcxCustomGridOptions>(Source)) return;
    TPersistent::Assign(Source);
}

// Changes to any option cause a layout change for this view only.
void TcxCustomGridOptions::Changed()
{
    if (FGridView) FGridView->LayoutChanged(true);
}

TcxCustomGridBackgroundBitmaps::~TcxCustomGridBackgroundBitmaps() = default;

// A negative index gives null. The list grows as needed, and each bitmap is created on demand with
// a change handler that calls Changed.
TBitmap* TcxCustomGridBackgroundBitmaps::Bitmaps(int AIndex)
{
    if (AIndex < 0) return nullptr;
    if (size_t(AIndex) >= FBitmaps.size()) FBitmaps.resize(size_t(AIndex) + 1);
    auto& slot = FBitmaps[size_t(AIndex)];
    if (!slot) {
        slot = std::make_unique<TBitmap>();
        slot->OnChange = [this](TObject*) { Changed(); };
    }
    return slot.get();
}

// The bitmap is copied into the owned slot rather than stored.
void TcxCustomGridBackgroundBitmaps::SetBitmaps(int AIndex, TBitmap* AValue)
{
    TBitmap* b = Bitmaps(AIndex);
    if (b) b->Assign(AValue);
}

// A style index of -1, or having no view, means there is no default bitmap.
TBitmap* TcxCustomGridBackgroundBitmaps::GetDefaultBitmap(int AIndex)
{
    int styleIndex = GetBitmapStyleIndex(AIndex);
    if (styleIndex == -1 || !GridView()) return nullptr;
    return GridView()->Styles()->GetBitmap(styleIndex);
}

// An owned, non-empty bitmap wins, and the style default applies otherwise. Unlike Bitmaps, this
// never creates a slot.
TBitmap* TcxCustomGridBackgroundBitmaps::GetBitmap(int AIndex)
{
    if (AIndex >= 0 && size_t(AIndex) < FBitmaps.size()) {
        TBitmap* own = FBitmaps[size_t(AIndex)].get();
        if (own && !own->Empty()) return own;
    }
    return GetDefaultBitmap(AIndex);
}

void TcxCustomGridBackgroundBitmaps::Assign(TPersistent* Source)
{
    if (auto* src = DynamicCast<TcxCustomGridBackgroundBitmaps>(Source)) {
        SetBackground(src->Background());
        return;
    }
    TcxCustomGridOptions::Assign(Source);
}

// The setting lives on the site. Without a site it reads as ssBoth, and setting it has no effect.
TScrollStyle TcxCustomGridOptionsView::ScrollBars() const
{
    return GridView() && GridView()->Site() ? GridView()->Site()->ScrollBars() : ssBoth;
}

void TcxCustomGridOptionsView::SetScrollBars(TScrollStyle AValue)
{
    if (GridView() && GridView()->Site()) GridView()->Site()->SetScrollBars(AValue);
}

void TcxCustomGridOptionsView::Assign(TPersistent* Source)
{
    if (auto* src = DynamicCast<TcxCustomGridOptionsView>(Source)) {
        SetScrollBars(src->ScrollBars());
        return;
    }
    TcxCustomGridOptions::Assign(Source);
}

// A style change refreshes the fake links and then triggers a full size change for the view.
void TcxCustomGridStyles::Changed(int Index)
{
    TcxStyles::Changed(Index);
    if (TcxCustomGridView* view = GetGridView()) {
        view->UpdateFakeLinks();
        view->SizeChanged(false, false);
    }
}

// The default font is the grid's font, or the site canvas's font when there is no grid.
void TcxCustomGridStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    TcxStyles::GetDefaultViewParams(Index, AData, AParams);
    TcxCustomGridView* view = GetGridView();
    if (view && view->Grid())
        AParams.Font = view->Grid()->Font();
    else if (view && view->Site())
        AParams.Font = view->Site()->Canvas()->Font();
}

// Collects each owner of a used style once, skipping styles owned by the view's own owner and
// styles without an owner.
void TcxCustomGridStyles::GetFakeComponentLinks(std::vector<TComponent*>& AList)
{
    TcxCustomGridView* view = GetGridView();
    for (int i = 0; i < PairCount(); ++i) {
        TcxCustomStyle* s = Pair(i).Style;
        if (!s || !s->Owner() || (view && s->Owner() == view->Owner())) continue;
        if (std::find(AList.begin(), AList.end(), s->Owner()) == AList.end()) AList.push_back(s->Owner());
    }
}

TcxCustomGridView* TcxCustomGridViewStyles::GetGridView() const
{
    return DynamicCast<TcxCustomGridView>(static_cast<TObject*>(Owner()));
}

// The default background colour is the look-and-feel content colour, or clWindow without a view.
void TcxCustomGridViewStyles::GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams)
{
    TcxCustomGridStyles::GetDefaultViewParams(Index, AData, AParams);
    if (Index == vsBackground) {
        TcxCustomGridView* view = GetGridView();
        AParams.Color = view ? view->LookAndFeelPainter()->ContentColor() : clWindow;
    }
}

void TcxCustomGridViewStyles::Assign(TPersistent* Source)
{
    TcxCustomGridStyles::Assign(Source);
    // The base Assign runs first, then the background style is copied from a view-styles source.
    if (auto* src = DynamicCast<TcxCustomGridViewStyles>(Source)) SetBackground(src->Background());
}

// ---- site ------------------------------------------------------------------------------------------------

TcxGridSite::TcxGridSite(TcxCustomGridViewInfo* AViewInfo) : TcxControl(nullptr), FViewInfo(AViewInfo)
{
    // The site handles arrow keys and character keys itself.
    SetWantedKeys({wkArrows, wkChars});
    SetParentColor(false);
}

TcxGridSite::~TcxGridSite() = default;

TcxCustomGridView* TcxGridSite::GridView() const { return FViewInfo->GridView(); }

void TcxGridSite::FollowGridLookAndFeel()
{
    if (TcxCustomGrid* grid = Container()) LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
}
TcxCustomGridController* TcxGridSite::Controller() const { return GridView()->Controller(); }
TcxCustomGrid* TcxGridSite::Container() const { return GridView()->Grid(); }
// Left 30000 is where DoUpdateSiteVisibility parks a site that must keep the focus.
bool TcxGridSite::IsParked() const { return Left() == 30000; }

// On attach, the look and feel follows the grid, and the tab stop is set for top levels only. On
// detach of the focused view's site, the focus first moves to the old parent if that parent is not
// being destroyed.
void TcxGridSite::SetParent(TWinControl* AParent)
{
    if (AParent != Parent()) {
        TcxCustomGridView* view = GridView();
        if (AParent) {
            FollowGridLookAndFeel();
            if (view->Level()) view->UpdateSiteTabStop(view->Level()->IsTop());
        } else if (view->Grid() && view->Grid()->FocusedView() == view) {
            TWinControl* old = Parent();
            if (old && !old->ComponentState().Contains(csDestroying) && Focused() && old->CanFocus()) old->SetFocus();
        }
    }
    TcxControl::SetParent(AParent);
}

// The client size is stored after a real size change, so a later BoundsChanged at the same size
// triggers nothing.
void TcxGridSite::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    int oldW = Width(), oldH = Height();
    TcxControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (Width() != oldW || Height() != oldH) {
        FLastClientWidth = ClientWidth();
        FLastClientHeight = ClientHeight();
    }
}

// The first sizing from a stored 0×0 is ignored. Layout reruns only if every view up the master
// chain can calculate now. Otherwise, during a scroll-bar update, it is deferred by a posted
// message. For example, a scroll bar appearing shrinks the client width from 300 to 283; if a
// master is still calculating, the change is posted.
void TcxGridSite::BoundsChanged()
{
    int oldW = FLastClientWidth, oldH = FLastClientHeight;
    TRect cb = GetClientBounds();
    FLastClientWidth = cb.Width();
    FLastClientHeight = cb.Height();
    if (!(oldW == 0 && oldH == 0) && (oldW != FLastClientWidth || oldH != FLastClientHeight)) {
        bool canNow = true;
        for (TcxCustomGridView* v = GridView(); v; v = v->IsDetail() ? v->MasterGridView() : nullptr)
            if (!v->ViewInfo()->CanCalculate()) {
                canNow = false;
                break;
            }
        if (canNow)
            GridView()->BoundsChanged(true, false);
        else if (FUpdatingScrollBars)
            SizeChangedLater();
    }
    TcxControl::BoundsChanged();
}

// Without a window handle nothing is posted.
void TcxGridSite::SizeChangedLater()
{
    if (HandleAllocated()) PostMessage(Handle(), CM_GRIDSITESIZECHANGED, 0, 0);
}

// Queued size messages are drained so that a burst causes one BoundsChanged, which preserves the
// master cache. A subscriber that takes a key-down stops it here with a result of at least 1. The
// guard catches the site being freed inside the controller.
void TcxGridSite::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_GRIDSITESIZECHANGED) {
        TMsg pending;
        while (PeekMessage(&pending, Handle(), CM_GRIDSITESIZECHANGED, CM_GRIDSITESIZECHANGED, PM_REMOVE)) {
        }
        GridView()->BoundsChanged(true, true);
        return;
    }
    if ((Message.Msg == CN_KEYDOWN || Message.Msg == CN_SYSKEYDOWN) && Container()) {
        // A subscriber may take the key before the site sees it.
        if (Container()->NotifySubscribers(gnkKeyDown, &Message)) {
            if (Message.Result == 0) Message.Result = 1;
            return;
        }
    }
    TcxGridControlGuard guard(this);
    Controller()->WndProc(Message);
    if (guard.Alive()) TcxControl::WndProc(Message);
}

// The key is saved before the controller can change it. The context-menu notification, with 1 as
// its data, fires only for VK_APPS, and only if the site is still alive.
void TcxGridSite::KeyDown(WORD& Key, TShiftState Shift)
{
    TcxGridControlGuard guard(this);
    TcxControl::KeyDown(Key, Shift);
    if (!guard.Alive()) return;
    WORD key = Key;
    Controller()->KeyDown(Key, Shift);
    if (guard.Alive() && key == VK_APPS && Container()) Container()->NotifySubscribers(gnkContextMenu, (void*)1);
}

void TcxGridSite::KeyPress(char& Key)
{
    TcxGridControlGuard guard(this);
    TcxControl::KeyPress(Key);
    if (guard.Alive()) Controller()->KeyPress(Key);
}

void TcxGridSite::KeyUp(WORD& Key, TShiftState Shift)
{
    TcxGridControlGuard guard(this);
    TcxControl::KeyUp(Key, Shift);
    if (guard.Alive()) Controller()->KeyUp(Key, Shift);
}

// The controller gets the press only once the site has a window handle.
void TcxGridSite::BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (HandleAllocated()) Controller()->MouseDown(Button, Shift, X, Y);
}

// Moves are not passed to the controller while a drag is in process.
void TcxGridSite::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxGridControlGuard guard(this);
    TcxControl::MouseMove(Shift, X, Y);
    if (guard.Alive() && DragAndDropState() != ddsInProcess) Controller()->MouseMove(Shift, X, Y);
}

// During a drag, the base control ends the drag before the controller sees the release. Otherwise
// the controller goes first. A right-button release then asks subscribers for a context menu with
// null data.
void TcxGridSite::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxGridControlGuard guard(this);
    if (DragAndDropState() == ddsInProcess) {
        TcxControl::MouseUp(Button, Shift, X, Y);
        if (!guard.Alive()) return;
        Controller()->MouseUp(Button, Shift, X, Y);
    } else {
        Controller()->MouseUp(Button, Shift, X, Y);
        if (!guard.Alive()) return;
        TcxControl::MouseUp(Button, Shift, X, Y);
    }
    if (guard.Alive() && Button == mbRight && Container()) Container()->NotifySubscribers(gnkContextMenu, nullptr);
}

void TcxGridSite::DoEnter()
{
    TcxControl::DoEnter();
    Controller()->DoEnter();
}

// The controller handles leaving before the base control, and the base runs only if the site
// survives.
void TcxGridSite::DoExit()
{
    TcxGridControlGuard guard(this);
    Controller()->DoExit();
    if (guard.Alive()) TcxControl::DoExit();
}

// Gaining focus makes this view the grid's focused view. The grid's focus state is updated in both
// directions.
void TcxGridSite::FocusChanged()
{
    TcxGridControlGuard guard(this);
    TcxControl::FocusChanged();
    if (!guard.Alive()) return;
    TcxCustomGridView* view = GridView();
    if (Focused()) {
        view->SetFocused(true);
        if (!guard.Alive()) return;
    }
    if (TcxCustomGrid* grid = Container()) grid->UpdateFocusState(view->IsControlFocused());
}

// The previously focused view gets BeforeKillFocus before the focus moves here.
void TcxGridSite::SetFocus()
{
    TcxGridControlGuard guard(this);
    TcxCustomGrid* grid = Container();
    if (grid && grid->FocusedView() && grid->FocusedView() != GridView())
        grid->FocusedView()->Controller()->BeforeKillFocus();
    if (guard.Alive()) TcxControl::SetFocus();
}

bool TcxGridSite::MayFocus() const { return TcxControl::MayFocus() && Controller()->MayFocus(); }

TCursor TcxGridSite::GetCurrentCursor(int X, int Y)
{
    TCursor c = Controller()->GetCursor(X, Y);
    return c == crDefault ? TcxControl::GetCurrentCursor(X, Y) : c;
}

// Besides the base rule, design-time left clicks count as hits wherever the controller accepts the
// hit test.
bool TcxGridSite::GetDesignHitTest(int X, int Y, TShiftState Shift) const
{
    if (TcxControl::GetDesignHitTest(X, Y, Shift)) return true;
    if (IsDesigning() && Shift.Contains(ssLeft))
        return Controller()->GetDesignHitTest(FViewInfo->GetHitTest(X, Y));
    return false;
}

bool TcxGridSite::CanDrag(int X, int Y) const { return TcxControl::CanDrag(X, Y) && Controller()->CanDrag(X, Y); }

void TcxGridSite::CancelMouseOperations()
{
    TcxControl::CancelMouseOperations();
    Controller()->CancelMouseOperations();
}

void TcxGridSite::BeginDragAndDrop()
{
    Controller()->BeginDragAndDrop();
    TcxControl::BeginDragAndDrop();
}

void TcxGridSite::DragAndDrop(const TPoint& P, bool& Accepted)
{
    TcxControl::DragAndDrop(P, Accepted);
    Controller()->DragAndDrop(P, Accepted);
}

void TcxGridSite::EndDragAndDrop(bool Accepted)
{
    Controller()->EndDragAndDrop(Accepted);
    TcxControl::EndDragAndDrop(Accepted);
}

bool TcxGridSite::StartDragAndDrop(const TPoint& P) { return Controller()->StartDragAndDrop(P); }

void TcxGridSite::DoStartDrag(TDragObject*& ADragObject)
{
    Controller()->BeforeStartDrag();
    TcxControl::DoStartDrag(ADragObject);
    Controller()->StartDrag(ADragObject);
}

void TcxGridSite::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TcxControl::DragOver(Source, X, Y, State, Accept);
    Controller()->DragOver(Source, X, Y, State, Accept);
}

void TcxGridSite::DoEndDrag(TObject* Target, int X, int Y)
{
    Controller()->EndDrag(Target, X, Y);
    TcxControl::DoEndDrag(Target, X, Y);
}

void TcxGridSite::DragDrop(TObject* Source, int X, int Y)
{
    Controller()->DragDrop(Source, X, Y);
    TcxControl::DragDrop(Source, X, Y);
}

// Actions reach the data controller only when this view is the grid's focused view. Otherwise they
// are reported unhandled.
bool TcxGridSite::ExecuteAction(TObject* Action)
{
    TcxCustomGrid* grid = Container();
    if (grid && grid->FocusedView() == GridView()) return GridView()->DataController()->ExecuteAction(Action);
    return false;
}

bool TcxGridSite::UpdateAction(TObject* Action)
{
    TcxCustomGrid* grid = Container();
    if (grid && grid->FocusedView() == GridView()) return GridView()->DataController()->UpdateAction(Action);
    return false;
}

void TcxGridSite::InitScrollBarsParameters() { Controller()->InitScrollBarsParameters(); }

void TcxGridSite::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    Controller()->Scroll(AScrollBarKind, AScrollCode, AScrollPos);
}

TcxMouseWheelScrollingKind TcxGridSite::GetMouseWheelScrollingKind() const
{
    return Controller()->GetMouseWheelScrollingKind();
}

bool TcxGridSite::IsScrollBarPageAdjustable(TScrollBarKind AKind)
{
    return Controller()->IsScrollBarPageAdjustable(AKind);
}

// Skipped while calculating. The flag tells BoundsChanged to defer any resize caused by the scroll
// bars.
void TcxGridSite::UpdateScrollBars()
{
    if (FViewInfo->IsCalculating()) return;
    FUpdatingScrollBars = true;
    try {
        TcxControl::UpdateScrollBars();
    } catch (...) {
        FUpdatingScrollBars = false;
        throw;
    }
    FUpdatingScrollBars = false;
}

TRect TcxGridSite::GetHScrollBarBounds() const
{
    TRect R = TcxControl::GetHScrollBarBounds();
    FViewInfo->AdjustHScrollBarBounds(R);
    return R;
}

bool TcxGridSite::IsDesigning() const
{
    TcxCustomGrid* grid = Container();
    return grid ? grid->IsDesigning() : TcxControl::IsDesigning();
}

// The site also counts as focused when the controller reports focused controls of its own.
bool TcxGridSite::IsFocused() const { return TcxControl::IsFocused() || Controller()->HasFocusedControls(); }

void TcxGridSite::Paint()
{
    // Nothing is painted while the view info calculates or while the site is parked.
    if (FViewInfo->IsCalculating() || IsParked()) return;
    // The view's content stands inside the site's border: nothing else
    // paints that strip, so the border is drawn here, every time.
    if (BorderStyle() == cxcbsDefault) LookAndFeelPainter()->DrawFrame(Canvas(), GetBounds());
    GridView()->Painter()->Paint(Canvas());
}

// ---- view --------------------------------------------------------------------------------------------------

TcxCustomGridView::TcxCustomGridView(TComponent* AOwner) : TcxControlChildComponent(AOwner) {}

// Runs TearDown only if BeforeDestruction has not already done so.
TcxCustomGridView::~TcxCustomGridView()
{
    if (!FTornDown) TearDown();
}

void TcxCustomGridView::AfterConstruction()
{
    TcxControlChildComponent::AfterConstruction();
    CreateOptions();
    CreateHandlers();
}

void TcxCustomGridView::BeforeDestruction()
{
    // The focus moves on while the level still shows this view (its free
    // notices make the level let go of it).
    FDestroyingView = true;
    LeaveFocus();
    TcxControlChildComponent::BeforeDestruction();
    // TearDown runs after the base BeforeDestruction, and the destructor then skips it.
    TearDown();
}

// Exceptions from leaving focus are swallowed, so teardown always continues.
void TcxCustomGridView::LeaveFocus()
{
    try {
        SetFocused(false);
    } catch (...) {
        // Leaving the focus must not keep a view alive that is being freed.
    }
}

// Unlinks in this order: focus, pattern, level, clones, control, handlers, options. The clone list
// is copied before iterating. Every registered reference pointer is set to null, so holders never
// keep a freed view.
void TcxCustomGridView::TearDown()
{
    FTornDown = true;
    FDestroyingView = true;
    LeaveFocus();
    if (FPatternGridView) FPatternGridView->RemoveClone(this);
    if (FLevel && FLevel->GridView() == this) FLevel->SetGridView(nullptr);
    for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(FClones)) clone->FPatternGridView = nullptr;
    FClones.clear();
    if (Control()) Control()->RemoveChildComponent(this);
    DestroyHandlers();
    DestroyOptions();
    for (TcxCustomGridView** ref : FReferences) *ref = nullptr;
    FReferences.clear();
}

// A detail also counts as destroying while its master is being destroyed.
bool TcxCustomGridView::IsDestroying() const
{
    if (TcxControlChildComponent::IsDestroying() || FDestroyingView) return true;
    TcxCustomGridView* master = IsDetail() ? MasterGridView() : nullptr;
    return master && master != this && master->IsDestroying();
}

std::string TcxCustomGridView::GetStoredObjectName() { return StoringName.empty() ? Name() : StoringName; }

// FOptionsCreated lets DestroyOptions run safely even when creation never happened.
void TcxCustomGridView::CreateOptions()
{
    FBackgroundBitmaps = GetBackgroundBitmapsClass().Create(this);
    FOptionsSelection = GetOptionsSelectionClass().Create(this);
    FOptionsView = GetOptionsViewClass().Create(this);
    FStyles = GetStylesClass().Create(this);
    FOptionsCreated = true;
}

// Objects are freed in the reverse order of creation. The options list is cleared afterwards.
void TcxCustomGridView::DestroyOptions()
{
    if (!FOptionsCreated) return;
    FreeAndNil(FStyles);
    FreeAndNil(FOptionsView);
    FreeAndNil(FOptionsSelection);
    FreeAndNil(FBackgroundBitmaps);
    FOptionsList.clear();
    FOptionsCreated = false;
}

// The data controller is bound before the painter, view data and view info exist. Creating the
// view info also creates the site.
void TcxCustomGridView::CreateHandlers()
{
    FController = GetControllerClass().Create(this);
    FDataController = GetDataControllerClass().Create(this);
    BindDataController();
    FPainter = GetPainterClass().Create(this);
    FViewData = GetViewDataClass().Create(this);
    FViewInfo = GetViewInfoClass().Create(this);
    FViewInfoCache = GetViewInfoCacheClass().Create(this);
}

void TcxCustomGridView::BindDataController()
{
    FDataController->OnUpdateControl = [this](TcxUpdateControlInfo* AInfo) { DataControllerNotify(AInfo); };
}

// The data controller is freed first. The rest are freed in the reverse order of creation, and
// each field is left null.
void TcxCustomGridView::DestroyHandlers()
{
    FreeAndNil(FDataController);
    FreeAndNil(FViewInfoCache);
    FreeAndNil(FViewInfo);
    FreeAndNil(FViewData);
    FreeAndNil(FPainter);
    FreeAndNil(FController);
}

// These return an empty class reference in the base view. Only the cache, options and styles
// getters below name a concrete class here.
TcxGridViewHandlerClass<TcxCustomGridController> TcxCustomGridView::GetControllerClass() { return {}; }
TcxGridClassRef<TcxCustomDataController, TComponent*> TcxCustomGridView::GetDataControllerClass() { return {}; }
TcxGridViewHandlerClass<TcxCustomGridPainter> TcxCustomGridView::GetPainterClass() { return {}; }
TcxGridViewHandlerClass<TcxCustomGridViewData> TcxCustomGridView::GetViewDataClass() { return {}; }
TcxGridViewHandlerClass<TcxCustomGridViewInfo> TcxCustomGridView::GetViewInfoClass() { return {}; }

TcxGridViewHandlerClass<TcxCustomGridViewInfoCache> TcxCustomGridView::GetViewInfoCacheClass()
{
    return TcxGridViewHandlerClass<TcxCustomGridViewInfoCache>::Of<TcxCustomGridViewInfoCache>();
}
TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps> TcxCustomGridView::GetBackgroundBitmapsClass()
{
    return TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps>::Of<TcxCustomGridBackgroundBitmaps>();
}
TcxGridOptionsClass<TcxCustomGridOptionsSelection> TcxCustomGridView::GetOptionsSelectionClass()
{
    return TcxGridOptionsClass<TcxCustomGridOptionsSelection>::Of<TcxCustomGridOptionsSelection>();
}
TcxGridOptionsClass<TcxCustomGridOptionsView> TcxCustomGridView::GetOptionsViewClass()
{
    return TcxGridOptionsClass<TcxCustomGridOptionsView>::Of<TcxCustomGridOptionsView>();
}
TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*> TcxCustomGridView::GetStylesClass()
{
    return TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*>::Of<TcxCustomGridViewStyles>();
}

// A grid view source is copied in three steps: data controller, layout, then data controller after
// layout, all under one update bracket. EndUpdate runs even on failure.
void TcxCustomGridView::Assign(TPersistent* Source)
{
    auto* src = DynamicCast<TcxCustomGridView>(Source);
    if (!src) {
        TcxControlChildComponent::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        AssignDataController(src);
        AssignLayout(src);
        AssignDataControllerAfterLayout(src);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TcxCustomGridView::AssignDataControllerAfterLayout(TcxCustomGridView* ASource)
{
    if (FDataController && ASource->FDataController) FDataController->Assign(ASource->FDataController);
}

void TcxCustomGridView::Loaded()
{
    TcxControlChildComponent::Loaded();
    LoadingComplete();
    // Pending data-controller changes are applied only after loading has completed.
    if (FDataController) FDataController->CheckPendingChanges();
    AfterLayoutAssigned();
}

void TcxCustomGridView::Notification(TComponent* AComponent, TOperation Operation)
{
    TcxControlChildComponent::Notification(AComponent, Operation);
    // The options list is copied because an option may remove itself while handling a
    // notification.
    for (TcxCustomGridOptions* o : std::vector<TcxCustomGridOptions*>(FOptionsList))
        o->Notification(AComponent, Operation);
}

// Ownership of the site moves from the old grid to the new one. The streaming parent is set only
// once. The site adopts the grid's look and feel straight away.
void TcxCustomGridView::SetControl(TcxControl* Value)
{
    auto* oldGrid = DynamicCast<TcxCustomGrid>(Control());
    if (Value == Control()) return;
    if (oldGrid && FViewInfo && FViewInfo->Site() && FViewInfo->Site()->Owner() == oldGrid)
        oldGrid->RemoveComponent(FViewInfo->Site());
    TcxControlChildComponent::SetControl(Value);
    if (auto* grid = DynamicCast<TcxCustomGrid>(Value)) {
        if (!FStreamingParent.Get()) FStreamingParent = grid;
        if (FViewInfo && FViewInfo->Site() && !FViewInfo->Site()->Owner()) grid->InsertComponent(FViewInfo->Site());
        // Laid out before it first shows, the site measures with the grid's frame.
        if (FViewInfo && FViewInfo->Site()) FViewInfo->Site()->FollowGridLookAndFeel();
    }
}

// Paired with Updated, which ends the same update bracket.
void TcxCustomGridView::Updating()
{
    BeginUpdate();
    TcxControlChildComponent::Updating();
}

void TcxCustomGridView::Updated()
{
    TcxControlChildComponent::Updated();
    EndUpdate();
}

TcxCustomGrid* TcxCustomGridView::Grid() const { return DynamicCast<TcxCustomGrid>(Control()); }

// Falls back from the grid to the site, then to the default look-and-feel painter.
TcxCustomLookAndFeelPainterClass TcxCustomGridView::LookAndFeelPainter() const
{
    if (Grid()) return Grid()->LookAndFeelPainter();
    if (Site()) return Site()->LookAndFeelPainter();
    return TcxCustomLookAndFeelPainter::Instance();
}

// Patterns are never visible. A detail is visible only while its master shows it.
bool TcxCustomGridView::IsVisibleFor(bool ALevelVisible)
{
    if (!ALevelVisible || IsPattern()) return false;
    if (IsDetail()) {
        TcxCustomGridView* master = MasterGridView();
        if (!master || !master->IsDetailVisible(this)) return false;
    }
    return true;
}

// Visibility uses the level's actual visibility. CanFocus below uses the level's visibility with
// its parents instead.
bool TcxCustomGridView::IsVisible()
{
    if (IsDestroying()) return false;
    return IsVisibleFor(FLevel && FLevel->ActuallyVisible());
}

bool TcxCustomGridView::CanFocus() { return IsVisibleFor(FLevel && FLevel->VisibleWithParents()); }

bool TcxCustomGridView::IsAvailable() { return (IsVisible() || IsPattern()) && Grid(); }

bool TcxCustomGridView::GetGridTabStop() { return Grid() ? Grid()->GridTabStop() : true; }

bool TcxCustomGridView::IsControlFocused() { return Grid() && Grid()->IsFocused(); }

void TcxCustomGridView::FocusChanged(bool AFocused)
{
    if (AFocused) {
        FController->ViewFocusGained();
    } else {
        FController->ViewFocusLost();
    }
}

// Look-and-feel changes reach every clone, iterating over a copy of the list.
void TcxCustomGridView::LookAndFeelChanged()
{
    for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(FClones)) clone->LookAndFeelChanged();
}

void TcxCustomGridView::SetLevel(TcxGridLevel* ALevel)
{
    if (FLevel == ALevel) return;
    FLevel = ALevel;
    // The tab stop is updated only when the site is already attached.
    if (Site() && Site()->Parent() && FLevel) UpdateSiteTabStop(FLevel->IsTop());
}

// The site gets a tab stop only when it is focused and the grid allows tab stops.
void TcxCustomGridView::UpdateSiteTabStop(bool AFocused)
{
    if (Site()) Site()->SetTabStop(AFocused && GetGridTabStop());
}

// Views whose layout depends on their size get a size change, and other views get a layout change.
void TcxCustomGridView::BoundsChanged(bool AViewOnly, bool APreserveMasterCache)
{
    if (HasSizeDependentLayout())
        SizeChanged(AViewOnly, APreserveMasterCache);
    else
        LayoutChanged(AViewOnly);
}

// Begins on the grid, then on the data controller. EndUpdate ends them in reverse order, and the
// grid's bracket is closed even if the data controller throws.
void TcxCustomGridView::BeginUpdate()
{
    if (Grid()) Grid()->BeginUpdate();
    if (FDataController) FDataController->BeginUpdate();
}

void TcxCustomGridView::EndUpdate()
{
    try {
        if (FDataController) FDataController->EndUpdate();
    } catch (...) {
        if (Grid()) Grid()->EndUpdate();
        throw;
    }
    if (Grid()) Grid()->EndUpdate();
}

void TcxCustomGridView::CancelUpdate()
{
    if (FDataController) FDataController->EndUpdate();
    if (Grid()) Grid()->CancelUpdate();
}

// Takes ownership of AChange. While loading, destroying or calculating, the change is freed and
// false is returned. With a grid, the change is queued there. Without one, it runs at once with a
// null Control and is then freed, even if it throws.
bool TcxCustomGridView::Changed(TcxCustomGridChange* AChange)
{
    bool calculating = FViewInfo && FViewInfo->IsCalculating();
    if (cxControls::IsComponentLoading(this) || IsDestroying() || calculating) {
        FreeObject(AChange);
        return false;
    }
    if (TcxCustomGrid* grid = Grid()) {
        grid->AddChange(AChange);
    } else {
        AChange->Control = nullptr;
        try {
            AChange->Execute();
        } catch (...) {
            FreeObject(AChange);
            throw;
        }
        FreeObject(AChange);
    }
    return true;
}

bool TcxCustomGridView::LayoutChanged(bool AThisViewOnly)
{
    // A null view means the change applies to every view.
    return Changed(new TcxGridLayoutChange(AThisViewOnly ? this : nullptr));
}

bool TcxCustomGridView::SizeChanged(bool AViewOnly, bool APreserveMasterCache)
{
    // Without a grid, the change is always limited to this view.
    return Changed(new TcxGridSizeChange(this, AViewOnly || !Grid(), APreserveMasterCache));
}

bool TcxCustomGridView::ViewChanged() { return Changed(new TcxGridViewChange(this)); }

// An empty rectangle is not queued and returns false.
bool TcxCustomGridView::ViewChanged(const TRect& R)
{
    if (IsRectEmpty(R)) return false;
    return Changed(new TcxGridViewChange(this, R));
}

// A normal view changes itself. A pattern passes the change to each of its clones instead.
void TcxCustomGridView::ChangeForClones(bool ARecalculate)
{
    if (!IsPattern()) {
        if (ARecalculate)
            LayoutChanged(true);
        else
            ViewChanged();
        return;
    }
    for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(FClones)) {
        if (ARecalculate)
            clone->LayoutChanged(true);
        else
            clone->ViewChanged();
    }
}

bool TcxCustomGridView::IsFocusedView() const { return Grid() && Grid()->FocusedView() == this; }

void TcxCustomGridView::SetFocused(bool AValue)
{
    // Clearing focus sets the grid's focused view to null. Without a grid nothing happens.
    if (AValue == IsFocusedView() || !Grid()) return;
    Grid()->SetFocusedView(AValue ? this : nullptr);
}

bool TcxCustomGridView::IsDetail() const
{
    // A view is a detail exactly when its data controller has a master data controller.
    return FDataController && FDataController->GetMasterDataController() != nullptr;
}

TcxCustomGridView* TcxCustomGridView::MasterGridView() const
{
    if (!IsDetail()) return nullptr;
    return DynamicCast<TcxCustomGridView>(FDataController->GetMasterDataController()->Owner());
}

int TcxCustomGridView::MasterRecordIndex() const
{
    return FDataController ? FDataController->GetMasterRecordIndex() : -1;
}

// Maps the master record to a row through the master's data controller. The result is -1 if there
// is no record or no master.
int TcxCustomGridView::MasterGridRecordIndex() const
{
    int record = MasterRecordIndex();
    TcxCustomGridView* master = MasterGridView();
    if (record == -1 || !master) return -1;
    return master->DataController()->GetRowIndexByRecordIndex(record, false);
}

bool TcxCustomGridView::IsMaster() const { return FLevel && FLevel->IsMaster(); }

bool TcxCustomGridView::IsPattern() const { return FDataController && FDataController->IsPattern(); }

// Searches the whole master chain, not only the direct master.
bool TcxCustomGridView::HasAsMaster(TcxCustomGridView* AView) const
{
    for (TcxCustomGridView* m = MasterGridView(); m; m = m->MasterGridView())
        if (m == AView) return true;
    return false;
}

TcxGridSite* TcxCustomGridView::Site() const { return FViewInfo ? FViewInfo->Site() : nullptr; }

void TcxCustomGridView::AddClone(TcxCustomGridView* AClone)
{
    // Duplicates are not checked. RemoveClone removes every copy and clears the clone's pattern
    // link.
    FClones.push_back(AClone);
    AClone->FPatternGridView = this;
}

void TcxCustomGridView::RemoveClone(TcxCustomGridView* AClone)
{
    FClones.erase(std::remove(FClones.begin(), FClones.end(), AClone), FClones.end());
    AClone->FPatternGridView = nullptr;
}

void TcxCustomGridView::AssignPattern(TcxCustomGridView* APattern)
{
    // The flag stays set only while Assign runs, and is cleared on failure too.
    FAssigningPattern = true;
    try {
        Assign(APattern);
    } catch (...) {
        FAssigningPattern = false;
        throw;
    }
    FAssigningPattern = false;
}

void TcxCustomGridView::AddReference(TcxCustomGridView** APointer) { FReferences.push_back(APointer); }

void TcxCustomGridView::RemoveReference(TcxCustomGridView** APointer)
{
    FReferences.erase(std::remove(FReferences.begin(), FReferences.end(), APointer), FReferences.end());
}

void TcxCustomGridView::AddOptions(TcxCustomGridOptions* AOptions) { FOptionsList.push_back(AOptions); }

void TcxCustomGridView::RemoveOptions(TcxCustomGridOptions* AOptions)
{
    FOptionsList.erase(std::remove(FOptionsList.begin(), FOptionsList.end(), AOptions), FOptionsList.end());
}

// These properties live on the site, so a site must exist before they are read or set.
TDragMode TcxCustomGridView::DragMode() const { return Site()->DragMode(); }
void TcxCustomGridView::SetDragMode(TDragMode AValue) { Site()->SetDragMode(AValue); }
TNotifyEvent TcxCustomGridView::OnDblClick() const { return Site()->OnDblClick; }
void TcxCustomGridView::SetOnDblClick(const TNotifyEvent& AValue) { Site()->OnDblClick = AValue; }
TKeyEvent TcxCustomGridView::OnKeyDown() const { return Site()->OnKeyDown; }
void TcxCustomGridView::SetOnKeyDown(const TKeyEvent& AValue) { Site()->OnKeyDown = AValue; }
TMouseEvent TcxCustomGridView::OnMouseDown() const { return Site()->OnMouseDown; }
void TcxCustomGridView::SetOnMouseDown(const TMouseEvent& AValue) { Site()->OnMouseDown = AValue; }
