// The abstract grid view and what every view is made of: the handlers it
// makes through its class getters (controller, data controller, painter,
// view data, view info and its cache), the site window that routes input,
// focus and painting to them, the hit tests with their shared instances,
// the cell layout objects with their normal/hot/pressed feedback, the cell
// painter, and the base options and styles of a view.
#pragma once

#include "Controls.h"
#include "cxClasses.h"
#include "cxControls.h"
#include "cxCustomData.h"
#include "cxGraphics.h"
#include "cxGridCommon.h"
#include "cxStyles.h"

#include <memory>
#include <string>
#include <vector>

// Declares the parts a grid view is assembled from and the shared types they pass between them.
// The view holds raw pointers to a controller, data controller, painter, view data, view info and
// view info cache; each comes from a virtual class getter, so a derived view swaps in its own
// kinds without changing the base. Every handler derives from TcxGridViewHandler, keeps only its
// view and reaches its sibling handlers through that view. The view info holds the site window and
// a list of cell layouts. During hit testing a cell copies itself into a pooled hit-test instance,
// and a cell painter is built from a canvas and a cell. Options and styles objects point back to
// the view, and the view keeps a list of its options objects.
class TcxCustomGrid;
class TcxGridLevel;
class TcxCustomGridView;
class TcxGridSite;
class TcxCustomGridChange;
class TcxCustomGridController;
class TcxCustomGridPainter;
class TcxCustomGridViewData;
class TcxCustomGridViewInfo;
class TcxCustomGridViewInfoCache;
class TcxCustomGridCellViewInfo;
class TcxCustomGridViewCellViewInfo;
class TcxCustomGridCellPainter;
class TcxCustomGridOptions;
class TcxCustomGridBackgroundBitmaps;
class TcxCustomGridOptionsSelection;
class TcxCustomGridOptionsView;
class TcxCustomGridViewStyles;

// The drawing parameters of an element.
using TcxViewParams = TcxStyleParams;

// The private message that carries a site's size change out of its scroll-bar update.
constexpr UINT CM_GRIDSITESIZECHANGED = WM_USER + 1;

// ---- hit tests --------------------------------------------------------------------------------

// What lies under a point. One instance per class is shared by everyone
// (Instance); whoever hands one out fills its fields first.
class TcxCustomGridHitTest : public TObject {
    QZ_CLASS(TcxCustomGridHitTest, TObject)
public:
    TcxCustomGridHitTest() = default;
    // The shared instance of AClass with Pos := APos; the other fields keep
    // what the last user stored.
    static TcxCustomGridHitTest* Instance(TClass AClass, const TPoint& APos);
    // A typed wrapper over the untyped Instance. It passes T's class and casts the result with
    // static_cast, which does no runtime check, so T must be a class whose shared instance is
    // really of type T.
    template <class T> static T* Instance(const TPoint& APos)
    {
        return static_cast<T*>(Instance(T::StaticClass(), APos));
    }
    // The base class answers -1 and the two "none" classes answer 0. Derived tests return their
    // own code, so a caller can tell which region was hit from this value alone.
    virtual int HitTestCode() const { return -1; }
    // The cursor for the hit region; crDefault unless a derived test overrides it.
    virtual TCursor Cursor() const { return crDefault; }
    // Null means the hit region starts no internal drag-and-drop; a derived test returns the drag
    // object class to use.
    virtual TClass DragAndDropObjectClass() const { return nullptr; }

    // Written by Instance every time the shared object is handed out, so it always matches the
    // latest request.
    TPoint Pos;
    // A cell's InitHitTest stores itself here. The object is shared, so read this only after the
    // hit test has been filled for the current point.
    TcxCustomGridCellViewInfo* ViewInfo = nullptr;
};

class TcxCustomGridViewHitTest : public TcxCustomGridHitTest {
    QZ_CLASS(TcxCustomGridViewHitTest, TcxCustomGridHitTest)
public:
    // The view the point belongs to, for tests that are raised inside a site.
    TcxCustomGridView* GridView = nullptr;
};

// Nothing on the grid surface.
class TcxGridNoneHitTest : public TcxCustomGridHitTest {
    QZ_CLASS(TcxGridNoneHitTest, TcxCustomGridHitTest)
public:
    // Code 0 marks an empty spot, as distinct from the base class's -1.
    int HitTestCode() const override { return 0; }
};

// Nothing in a site.
class TcxGridViewNoneHitTest : public TcxCustomGridViewHitTest {
    QZ_CLASS(TcxGridViewNoneHitTest, TcxCustomGridViewHitTest)
public:
    // Same code 0 as TcxGridNoneHitTest, but this class also carries the GridView whose site was
    // hit.
    int HitTestCode() const override { return 0; }
};

// The process-wide pool of shared hit-test instances.
class TGridHitTests : public TObject {
    QZ_CLASS(TGridHitTests, TObject)
public:
    TGridHitTests() = default;
    ~TGridHitTests() override;
    // Returns the pooled object for AClass; the typed entry point is the static
    // TcxCustomGridHitTest::Instance.
    TcxCustomGridHitTest* Instance(TClass AClass);
    // The number of hit-test objects the pool holds so far.
    int Count() const { return int(FItems.size()); }

private:
    // Raw pointers to the pooled hit tests, one entry for each object the pool holds.
    std::vector<TcxCustomGridHitTest*> FItems;
};

// ---- handlers ---------------------------------------------------------------------------------

class TcxGridViewHandler : public TcxInterfacedPersistent {
    // The base of every per-view helper object. It stores only the owning view, and the accessors
    // below let one handler reach the grid, the other handlers and the site of the same view
    // without keeping copies of them.
    QZ_CLASS(TcxGridViewHandler, TcxInterfacedPersistent)
public:
    // AGridView is kept for the handler's whole life. There is no setter, so a handler stays bound
    // to the view that made it.
    explicit TcxGridViewHandler(TcxCustomGridView* AGridView);
    TcxCustomGridView* GridView() const { return FGridView; }
    TcxCustomGrid* Control() const;
    TcxCustomGridController* Controller() const;
    TcxCustomDataController* DataController() const;
    TcxCustomGridPainter* Painter() const;
    TcxCustomGridViewData* ViewData() const;
    TcxCustomGridViewInfo* ViewInfo() const;
    TcxGridSite* Site() const;
    TcxCustomLookAndFeelPainterClass LookAndFeelPainter() const;
    // BeginUpdate and EndUpdate are meant to be called in pairs around a batch of changes.
    void BeginUpdate();
    void EndUpdate();

private:
    TcxCustomGridView* FGridView;
};

// A class reference whose constructor takes the owning view, the same signature every handler
// constructor has, so the view's class getters can build any handler kind.
template <class T> using TcxGridViewHandlerClass = TcxGridClassRef<T, TcxCustomGridView*>;

// Adds nothing to the handler base; derived views place their per-view data here.
class TcxCustomGridViewData : public TcxGridViewHandler {
    QZ_CLASS(TcxCustomGridViewData, TcxGridViewHandler)
public:
    using TcxGridViewHandler::TcxGridViewHandler;
};

// The base of the internal drag-and-drop operations of a view's site.
class TcxCustomGridDragAndDropObject : public TcxDragAndDropObject {
    QZ_CLASS(TcxCustomGridDragAndDropObject, TcxDragAndDropObject)
public:
    // AControl defaults to null for objects that are created before they know their control.
    explicit TcxCustomGridDragAndDropObject(TcxControl* AControl = nullptr) : TcxDragAndDropObject(AControl) {}
    // Does nothing here; a derived drag object overrides it to react when Dirty is set.
    virtual void DirtyChanged() {}
    // The drag image is taken away before the site paints and shown again after.
    void SetDirty(bool AValue);
    bool Dirty() const { return FDirty; }
    // The base only records the start point and ignores AHitTest. An override that uses the hit
    // test should still call this so that StartPoint is set.
    virtual void Init(const TPoint& AStartPoint, TcxCustomGridHitTest* AHitTest) { FStartPoint = AStartPoint; }
    void EndDragAndDrop(bool Accepted) override;
    TPoint StartPoint() const { return FStartPoint; }

private:
    TPoint FStartPoint;
    bool FDirty = false;
};

// Takes every input event from the site and also implements mouse tracking, so the grid tells it
// when the mouse leaves the area it tracks.
class TcxCustomGridController : public TcxGridViewHandler, public IcxMouseTrackingCaller {
    QZ_CLASS(TcxCustomGridController, TcxGridViewHandler)
public:
    explicit TcxCustomGridController(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
    ~TcxCustomGridController() override;

    // Leaving the tracked area hides any cell hint, so a hint never stays up after the mouse has
    // gone.
    void MouseLeave() override { HideHint(); }
    virtual void AfterPaint();
    virtual void BeforeKillFocus() {}
    virtual void BeforePaint();
    virtual bool CanHandleHitTest(TcxCustomGridHitTest* AHitTest);
    virtual void DetailFocused(TcxCustomGridView* ADetail) {}
    virtual void DoEnter() {}
    virtual void DoExit() {}
    virtual bool GetDesignHitTest(TcxCustomGridHitTest* AHitTest);
    // mwskNone here, so a base view does not scroll with the mouse wheel.
    virtual TcxMouseWheelScrollingKind GetMouseWheelScrollingKind() { return mwskNone; }
    // False here: the base view never changes a scroll bar's page size.
    virtual bool IsScrollBarPageAdjustable(TScrollBarKind AKind) { return false; }
    virtual bool MayFocus() { return true; }
    virtual void ViewFocusLost();
    virtual void ViewFocusGained();
    virtual void ControlFocusChanged();
    virtual void CancelMouseOperations() {}
    virtual TCursor GetCursor(int X, int Y);
    virtual bool HasFocusedControls() { return false; }
    virtual void InitScrollBarsParameters() {}
    // True here: the base view treats all its data as visible, with nothing to scroll to.
    virtual bool IsDataFullyVisible() { return true; }
    // Does nothing and leaves APosition as it was; scrolling views override it and may change
    // APosition through the reference.
    virtual void Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APosition) {}
    virtual void BeginDragAndDrop() {}
    virtual void DragAndDrop(const TPoint& P, bool& Accepted) {}
    virtual void EndDragAndDrop(bool Accepted) {}
    virtual bool StartDragAndDrop(const TPoint& P);
    virtual void BeforeStartDrag() {}
    // Any point may start a drag unless a derived controller objects.
    virtual bool CanDrag(int X, int Y) { return true; }
    virtual void DragDrop(TObject* Source, int X, int Y) {}
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {}
    virtual void EndDrag(TObject* Target, int X, int Y) {}
    virtual void StartDrag(TDragObject*& DragObject) {}
    // The class used for cell hints; override it to show hints in another window class.
    virtual TClass GetHintWindowClass() { return THintWindow::StaticClass(); }
    // Passes the same Key reference on to DoKeyDown, so an override of DoKeyDown can set Key to 0
    // to tell the caller that the key was used.
    virtual void KeyDown(WORD& Key, TShiftState Shift) { DoKeyDown(Key, Shift); }
    virtual void DoKeyDown(WORD& Key, TShiftState Shift) {}
    virtual void KeyPress(char& Key) {}
    virtual void KeyUp(WORD& Key, TShiftState Shift) {}
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void WndProc(TMessage& Message) {}

    // Cell hints (one hint window, made on demand).
    void ShowHint(const TRect& ATrackBounds, const TRect& ATextBounds, const std::string& AText, TFont* AFont,
                  bool AMultiLine);
    void HideHint();
    THintWindow* HintWindow() const { return FHintWindow.get(); }
    bool IsDblClick() const { return FIsDblClick; }

private:
    // The text bounds and text of the hint last shown.
    TRect FHintTextBounds;
    std::string FHintText;
    // Owned by the controller, so the hint window is destroyed with it. It stays null until a hint
    // is first needed.
    std::unique_ptr<THintWindow> FHintWindow;
    // Read through IsDblClick; starts false.
    bool FIsDblClick = false;
};

class TcxCustomGridPainter : public TcxGridViewHandler {
    QZ_CLASS(TcxCustomGridPainter, TcxGridViewHandler)
public:
    explicit TcxCustomGridPainter(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
    ~TcxCustomGridPainter() override;
    virtual void DrawBackground();
    virtual void AfterPaint();
    virtual void BeforePaint();
    virtual void PaintContent() {}
    // AHideFocusRect lets a caller skip drawing the focus frame for R.
    virtual void DrawFocusRect(const TRect& R, bool AHideFocusRect);
    // Paints the site on its canvas.
    void Paint();
    // The overload for an explicit canvas, used when the content goes somewhere other than the
    // site.
    void Paint(TcxCanvas* ACanvas);
    TcxCanvas* Canvas() const { return FCanvas; }
    void ExcludeFromBackground(const TRect& R);

private:
    // Not owned; starts null and is read through Canvas().
    TcxCanvas* FCanvas = nullptr;
    // Owned regions; the painter frees them when it is destroyed.
    std::unique_ptr<TcxRegion> FSavedClipRegion;
    std::unique_ptr<TcxRegion> FBackgroundRegion;
};

// ---- cells ------------------------------------------------------------------------------------

// The layout of one element shown: bounds, text, alignment, borders, drawing
// parameters, hit testing and the mouse feedback.
class TcxCustomGridCellViewInfo : public TObject, public IcxMouseTrackingCaller, public IcxMouseCaptureObject {
    // Besides layout, a cell takes part in mouse tracking (MouseLeave) and mouse capture
    // (DoCancelMode). These let a pressed or hot cell go back to normal when the mouse leaves or
    // capture ends.
    QZ_CLASS(TcxCustomGridCellViewInfo, TObject)
public:
    TcxCustomGridCellViewInfo() = default;
    ~TcxCustomGridCellViewInfo() override;
    // Releases the capture and returns to normal while the cell still knows its control.
    void BeforeDestruction() override;

    // A cancel-mode notice from capture is handled exactly like losing the capture.
    void DoCancelMode() override { CaptureLost(); }
    // Returns the cell to gcsNormal so that a pressed or hot look does not stay after another
    // window takes the mouse. Overrides that add cleanup should still reset the state.
    virtual void CaptureLost() { SetState(gcsNormal); }
    void MouseLeave() override;

    // Does nothing here; view cells override it to fit their bounds to the view.
    virtual void AdjustBounds(TRect& ABounds) {}
    virtual void AfterCustomDraw(TcxCanvas* ACanvas);
    virtual void BeforeCustomDraw(TcxCanvas* ACanvas);
    // An empty hook for derived cells that must react before their state changes.
    virtual void StateChanging() {}
    virtual void CalculateContentBounds(TRect& R);
    virtual int CalculateHeight();
    virtual int CalculateWidth();
    virtual void Click() {}
    // The base draws nothing custom and returns false.
    virtual bool CustomDraw(TcxCanvas* ACanvas) { return false; }
    // As with CustomDraw, false here means no custom background was drawn.
    virtual bool CustomDrawBackground(TcxCanvas* ACanvas) { return false; }
    virtual void CalculateValues();
    virtual bool DoCustomDraw(TcxCanvas* ACanvas);
    virtual bool DoCustomDrawBackground(TcxCanvas* ACanvas);
    // Defaults to left-justified text and top vertical alignment (next line) unless a derived cell
    // chooses otherwise.
    virtual TAlignment GetAlignmentHorz() { return taLeftJustify; }
    virtual TcxAlignmentVert GetAlignmentVert() { return vaTop; }
    virtual TBitmap* GetBackgroundBitmap() { return nullptr; }
    virtual void GetBorderBounds(TcxBorder ABorder, TRect& R);
    virtual TColor GetBorderColor(TcxBorder ABorder);
    // An empty set, so a base cell has no borders.
    virtual TcxBorders GetBorders() { return {}; }
    virtual int GetBorderWidth(TcxBorder ABorder);
    virtual TcxCanvas* GetCanvas();
    // Text height plus a fixed 4 pixels of padding; AParam is ignored here. For example, 13-pixel
    // text gives a 17-pixel cell.
    virtual int GetCellHeight(int ATextHeight, int AParam) { return ATextHeight + 4; }
    // The content height and width (next line) are measured from ContentBounds, not from Bounds,
    // so borders and padding are left out.
    virtual int GetContentHeight() { return ContentBounds().Height(); }
    virtual int GetContentWidth() { return ContentBounds().Width(); }
    virtual TcxControl* GetControl() { return nullptr; }
    // The outer height and width come straight from Bounds.
    virtual int GetHeight() { return Bounds.Height(); }
    virtual TClass GetHitTestClass();
    virtual bool GetHotTrack() { return false; }
    virtual bool GetIsCheck() { return false; }
    virtual bool HasMouseCapture();
    virtual bool GetMultiLine() { return false; }
    virtual bool GetMultiLinePainting() { return MultiLine; }
    virtual TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*> GetPainterClass();
    virtual bool GetShowEndEllipsis() { return false; }
    virtual std::string GetText() { return std::string(); }
    virtual void GetTextAreaBounds(TRect& R);
    // Tests GetBackgroundBitmap, so a derived cell only has to override the getter.
    virtual bool HasBackgroundBitmap() { return GetBackgroundBitmap() != nullptr; }
    virtual void GetViewParams(TcxViewParams& AParams) {}
    // Returns the public Visible field unless overridden.
    virtual bool GetVisible() { return Visible; }
    virtual int GetWidth() { return Bounds.Width(); }
    virtual bool HasCustomDraw() { return false; }
    virtual bool HasCustomDrawBackground() { return false; }
    virtual bool IsOwnHitTest(TcxCustomGridHitTest* AHitTest);
    // Marks this cell as the owner of the hit; a view cell overrides this to add more.
    virtual void InitHitTest(TcxCustomGridHitTest* AHitTest) { AHitTest->ViewInfo = this; }
    // True here, so each state change repaints the cell.
    virtual bool InvalidateOnStateChange() { return true; }
    virtual void DoOffset(int DX, int DY);
    // Restore and Save copy Params as a whole, so a caller can save the drawing parameters, change
    // them for a custom draw and put them back afterwards.
    virtual void RestoreParams(const TcxViewParams& AParams) { Params = AParams; }
    virtual void SaveParams(TcxViewParams& AParams) { AParams = Params; }
    virtual void SetMouseCapture(bool AValue);
    // Moves only Right; Left and the vertical bounds stay as they are. For example, Left 10 with
    // AWidth 50 gives Right 60.
    virtual void SetWidth(int AWidth) { Bounds.Right = Bounds.Left + AWidth; }
    virtual void StateChanged();
    virtual void AfterRecalculation() {}
    // Clearing the flag makes the next CheckValuesCalculated run CalculateValues again.
    virtual void BeforeRecalculation() { FValuesCalculated = false; }
    // A width or height of -1 is the default when the caller gives no size.
    virtual void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1);
    // Converts a rectangle to position and size. For example, {10, 20, 110, 45} becomes
    // Calculate(10, 20, 100, 25).
    void Calculate(const TRect& ABounds) { Calculate(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height()); }
    virtual TcxCustomGridHitTest* GetHitTest(const TPoint& P);
    virtual void Invalidate();
    virtual bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    virtual bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift);
    virtual bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    // ACanvas defaults to null for calls that give no canvas.
    virtual void Paint(TcxCanvas* ACanvas = nullptr);

    // Changes the mouse feedback state (normal, hot or pressed), with StateChanging and
    // StateChanged as its hooks.
    void SetState(TcxGridCellState AValue);
    TcxGridCellState State() const { return FState; }
    void Offset(int DX, int DY);
    void Recalculate();
    int GetTextHeight();
    int GetTextWidth();
    int GetDrawTextFlags(bool AForPainting);
    // Runs CalculateValues once until BeforeRecalculation.
    void CheckValuesCalculated();
    TRect ContentBounds();
    bool IsDestroying() const { return FDestroying; }

    // Public layout results that Calculate and the values pass fill and the painter reads.
    bool Calculated = false;
    TAlignment AlignmentHorz = taLeftJustify;
    TcxAlignmentVert AlignmentVert = vaTop;
    TcxBorders Borders;
    std::string Text;
    bool Visible = true;
    TRect Bounds;
    bool MultiLine = false;
    bool MultiLinePainting = false;
    // The cell's current drawing parameters, the object SaveParams and RestoreParams copy.
    TcxViewParams Params;

private:
    bool FCalculatingValues = false;
    TRect FContentBounds;
    bool FContentBoundsKnown = false;
    // Read through IsDestroying.
    bool FDestroying = false;
    bool FValuesCalculated = false;
    // Every cell starts in gcsNormal; read through State() and changed through SetState.
    TcxGridCellState FState = gcsNormal;
};

// A cell that belongs to a view.
class TcxCustomGridViewCellViewInfo : public TcxCustomGridCellViewInfo {
    QZ_CLASS(TcxCustomGridViewCellViewInfo, TcxCustomGridCellViewInfo)
public:
    // AGridViewInfo is kept for the cell's life and is returned by GridViewInfo.
    explicit TcxCustomGridViewCellViewInfo(TcxCustomGridViewInfo* AGridViewInfo);
    ~TcxCustomGridViewCellViewInfo() override;
    TcxCustomGridViewInfo* GridViewInfo() const { return FGridViewInfo; }
    TcxCustomGridView* GridView() const;

    // False here; derived cells answer true to be hot-tracked during a layout pass.
    virtual bool IsHotTrackOnCalculate() { return false; }
    // False here, so a base view cell offers no hint.
    virtual bool CanShowHint() { return false; }
    // By default the area the hint tracks is the content bounds.
    virtual void GetHintTrackBounds(TRect& R) { R = ContentBounds(); }
    // Returns false and leaves the output parameters unchanged: there is no hint text at P.
    virtual bool GetHintInfo(const TPoint& P, std::string& AText, TRect& ATextBounds, bool& AMultiLine)
    {
        return false;
    }
    TcxCanvas* GetCanvas() override;
    TcxControl* GetControl() override;
    bool IsOwnHitTest(TcxCustomGridHitTest* AHitTest) override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    void Invalidate() override;
    void AdjustBounds(TRect& ABounds) override;
    bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;
    // Decides, for the cell under AHitTest, whether the controller's hint is shown.
    void CheckHint(TcxCustomGridHitTest* AHitTest);

private:
    TcxCustomGridViewInfo* FGridViewInfo;
};

// Paints one cell; made for one paint.
class TcxCustomGridCellPainter : public TObject {
    QZ_CLASS(TcxCustomGridCellPainter, TObject)
public:
    // Stores the canvas and cell without taking ownership; both must outlive the painter.
    TcxCustomGridCellPainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo)
    {
    }
    virtual void AfterPaint() {}
    virtual void BeforePaint() {}
    virtual void DrawBackground();
    virtual bool DrawBackgroundBitmap(TcxCanvas* ACanvas, const TRect& R);
    virtual void DrawBorder(TcxBorder ABorder);
    virtual void DrawBorders();
    virtual void DrawContent();
    virtual void DrawText();
    // False here, so the painter does not take its area out of the clip rectangle.
    virtual bool ExcludeFromClipRect() { return false; }
    virtual bool IsVisible();
    virtual void Paint();
    void MainPaint();
    // True when the canvas given to the painter is the cell's own canvas, false when painting
    // elsewhere. It calls through FViewInfo, so the cell must not be null.
    bool IsMainCanvasInUse() { return FCanvas == FViewInfo->GetCanvas(); }
    TcxCanvas* Canvas() const { return FCanvas; }
    TcxCustomGridCellViewInfo* ViewInfo() const { return FViewInfo; }

private:
    TcxCanvas* FCanvas;
    TcxCustomGridCellViewInfo* FViewInfo;
};
using TcxCustomGridCellPainterClass = TcxGridClassRef<TcxCustomGridCellPainter, TcxCanvas*, TcxCustomGridCellViewInfo*>;

// ---- the view's layout ----------------------------------------------------------------------------

class TcxCustomGridViewInfo : public TcxGridViewHandler {
    // Holds the site, the cells that have registered with it and the bounds of the view's layout.
    // Layout runs through Calculate and the Before/Do/After calculating hooks.
    QZ_CLASS(TcxCustomGridViewInfo, TcxGridViewHandler)
public:
    explicit TcxCustomGridViewInfo(TcxCustomGridView* AGridView);
    ~TcxCustomGridViewInfo() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Creating and destroying the cell layouts are empty hooks here; RecreateViewInfos is how a
    // caller rebuilds them.
    virtual void CreateViewInfos() {}
    virtual void DestroyViewInfos(bool AIsRecreating) {}
    virtual void RecreateViewInfos();
    virtual TcxGridClassRef<TcxGridSite, TcxCustomGridViewInfo*> GetSiteClass();
    virtual void AfterCalculating();
    // Records the mouse position before each layout pass; an override that skips the base call
    // leaves MousePos stale.
    virtual void BeforeCalculating() { RecordMousePos(); }
    virtual void DoCalculate() {}
    virtual TRect GetClientBounds();
    virtual void GetHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible);
    virtual void GetWidth(const TPoint& AMaxSize, int& AWidth);
    virtual void ControlFocusChanged() {}
    // Blocks a new layout while one is running or while the site's visibility is changing, which
    // keeps layout from starting again inside itself.
    virtual bool CanCalculate() { return !FCalculating && !FChangingVisibility; }
    virtual TBitmap* GetBackgroundBitmap();
    virtual TColor GetBackgroundColor();
    virtual void AdjustHScrollBarBounds(TRect& R) {}
    // Returns the flag set through SetDetached.
    virtual bool IsDetached() { return FDetached; }
    virtual void InitHitTest(TcxCustomGridHitTest* AHitTest);
    virtual void DoUpdateSiteVisibility(bool AShow);
    virtual TcxCustomGridHitTest* GetHitTest(const TPoint& P);
    // Packs X and Y into a point and uses the virtual overload.
    TcxCustomGridHitTest* GetHitTest(int X, int Y) { return GetHitTest(TPoint{X, Y}); }

    void Calculate(const TRect& ABounds);
    void Recalculate();
    void UpdateSiteVisibility(bool AShow);
    // The explicit bounds when set, else the client bounds.
    TRect Bounds() const { return FIsExplicitBounds ? FExplicitBounds : ClientBounds; }
    // Stores R and raises the flag, so Bounds returns R instead of ClientBounds while the flag
    // stays set.
    void SetExplicitBounds(const TRect& R)
    {
        FExplicitBounds = R;
        FIsExplicitBounds = true;
    }
    int GetFontHeight(TFont* AFont);
    TWinControl* GetSiteParent();
    // The view info keeps its cells in FCells through AddCell, RemoveCell and HasCell.
    void AddCell(TcxCustomGridViewCellViewInfo* ACell);
    void RemoveCell(TcxCustomGridViewCellViewInfo* ACell);
    bool HasCell(TcxCustomGridViewCellViewInfo* ACell) const;
    void RecordMousePos();
    // The details site measures through these: the measuring flag is set meanwhile.
    void MeasureHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible);
    void MeasureWidth(const TPoint& AMaxSize, int& AWidth);
    TcxCanvas* Canvas() const;
    TcxGridSite* Site() const { return FSite; }
    // A detail counts as calculating while the master view (or one above it)
    // that handed it out lays itself out.
    bool IsCalculating() const;
    bool IsMasterCalculating() const;
    // Set whenever a master row's details site hands the view out.
    bool CalculatingForMaster = false;
    // Reads FMeasuring, which MeasureHeight and MeasureWidth set.
    bool IsMeasuring() const { return FMeasuring; }
    bool IsChangingVisibility() const { return FChangingVisibility; }
    TPoint MousePos() const { return FMousePos; }
    // Lets a caller set the recorded mouse position directly, outside RecordMousePos.
    void SetMousePos(const TPoint& P) { FMousePos = P; }
    void SetDetached(bool AValue) { FDetached = AValue; }

    // Public; Bounds falls back to it when no explicit bounds are set.
    TRect ClientBounds;

private:
    // The cells added through AddCell.
    std::vector<TcxCustomGridViewCellViewInfo*> FCells;
    TRect FExplicitBounds;
    bool FIsExplicitBounds = false;
    bool FCalculating = false;
    bool FDetached = false;
    TPoint FMousePos;
    // Starts null; read through Site().
    TcxGridSite* FSite = nullptr;
    bool FMeasuring = false;
    bool FChangingVisibility = false;
};

class TcxCustomGridViewInfoCache;

// One row's entry in a view info cache. It knows its owner and its row index, which are fixed at
// construction.
class TcxCustomGridViewInfoCacheItem : public TObject {
    QZ_CLASS(TcxCustomGridViewInfoCacheItem, TObject)
public:
    TcxCustomGridViewInfoCacheItem(TcxCustomGridViewInfoCache* AOwner, int AIndex) : FOwner(AOwner), FIndex(AIndex) {}
    // Does nothing here; derived items clear their cached values, and APreserveMasterCache says
    // whether values kept for a master may stay.
    virtual void UnassignValues(bool APreserveMasterCache) {}
    TcxCustomGridViewInfoCache* Owner() const { return FOwner; }
    int Index() const { return FIndex; }

private:
    TcxCustomGridViewInfoCache* FOwner;
    int FIndex;
};
using TcxCustomGridViewInfoCacheItemClass =
    TcxGridClassRef<TcxCustomGridViewInfoCacheItem, TcxCustomGridViewInfoCache*, int>;

// Values per row that survive a relayout, indexed by row.
class TcxCustomGridViewInfoCache : public TcxGridViewHandler {
    QZ_CLASS(TcxCustomGridViewInfoCache, TcxGridViewHandler)
public:
    // Items are created through GetItemClass, so a derived cache stores its own item type.
    explicit TcxCustomGridViewInfoCache(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
    ~TcxCustomGridViewInfoCache() override;
    virtual TcxCustomGridViewInfoCacheItemClass GetItemClass();
    virtual void UnassignValues(bool APreserveMasterCache);
    // Made on first use; null for an index outside the list.
    TcxCustomGridViewInfoCacheItem* Items(int AIndex);
    // ItemExists tests an index without creating the item there.
    bool ItemExists(int AIndex) const;
    int Count() const { return int(FItems.size()); }
    void SetCount(int ACount);
    void Clear();

private:
    // The cache owns its items through unique_ptr, so they are freed with the cache or when their
    // slot is cleared. An entry may be empty until it is first used.
    std::vector<std::unique_ptr<TcxCustomGridViewInfoCacheItem>> FItems;
    bool FUnassigning = false;
};

// ---- options and styles ---------------------------------------------------------------------------

class TcxCustomGridOptions : public TPersistent {
    // The base of option groups. Each group keeps the view it belongs to and reports edits through
    // Changed.
    QZ_CLASS(TcxCustomGridOptions, TPersistent)
public:
    explicit TcxCustomGridOptions(TcxCustomGridView* AGridView);
    ~TcxCustomGridOptions() override;
    void Assign(TPersistent* Source) override;
    // Does nothing here; option groups that refer to components override it to hear of component
    // notifications.
    virtual void Notification(TComponent* AComponent, TOperation AOperation) {}
    TcxCustomGridView* GridView() const { return FGridView; }
    // Reports the owner for the persistence framework.
    TPersistent* GetOwner() const override;

protected:
    // Protected, so only the option group itself reports that it changed.
    void Changed();

private:
    TcxCustomGridView* FGridView;
};
template <class T> using TcxGridOptionsClass = TcxGridClassRef<T, TcxCustomGridView*>;

class TcxCustomGridBackgroundBitmaps : public TcxCustomGridOptions {
    QZ_CLASS(TcxCustomGridBackgroundBitmaps, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    ~TcxCustomGridBackgroundBitmaps() override;
    void Assign(TPersistent* Source) override;
    // Maps a bitmap slot to a style index. Slot 0 gives style 0 and any other slot gives -1;
    // derived classes with more slots override it.
    virtual int GetBitmapStyleIndex(int AIndex) { return AIndex == 0 ? 0 : -1; }
    TBitmap* GetDefaultBitmap(int AIndex);
    // The own picture unless it is empty, else the style's.
    TBitmap* GetBitmap(int AIndex);
    // The own picture, made on first access.
    TBitmap* Bitmaps(int AIndex);
    void SetBitmaps(int AIndex, TBitmap* AValue);
    // The background picture is bitmap slot 0.
    TBitmap* Background() { return Bitmaps(0); }
    void SetBackground(TBitmap* AValue) { SetBitmaps(0, AValue); }

private:
    // The own pictures, owned by this object.
    std::vector<std::unique_ptr<TBitmap>> FBitmaps;
};

// Adds nothing; derived views give their selection options here.
class TcxCustomGridOptionsSelection : public TcxCustomGridOptions {
    QZ_CLASS(TcxCustomGridOptionsSelection, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
};

class TcxCustomGridOptionsView : public TcxCustomGridOptions {
    QZ_CLASS(TcxCustomGridOptionsView, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    void Assign(TPersistent* Source) override;
    TScrollStyle ScrollBars() const;
    void SetScrollBars(TScrollStyle AValue);
};

class TcxCustomGridStyles : public TcxStyles {
    QZ_CLASS(TcxCustomGridStyles, TcxStyles)
public:
    // AOwner defaults to null.
    explicit TcxCustomGridStyles(TPersistent* AOwner = nullptr) : TcxStyles(AOwner) {}
    void GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams) override;
    void GetFakeComponentLinks(std::vector<TComponent*>& AList);
    // Pure virtual: each concrete styles class must name the view it serves.
    virtual TcxCustomGridView* GetGridView() const = 0;

protected:
    void Changed(int Index) override;
};

class TcxCustomGridViewStyles : public TcxCustomGridStyles {
    QZ_CLASS(TcxCustomGridViewStyles, TcxCustomGridStyles)
public:
    // The slot index of the background style, as used by Background and SetBackground.
    static constexpr int vsBackground = 0;
    explicit TcxCustomGridViewStyles(TPersistent* AOwner = nullptr) : TcxCustomGridStyles(AOwner) {}
    void Assign(TPersistent* Source) override;
    void GetDefaultViewParams(int Index, TObject* AData, TcxStyleParams& AParams) override;
    TcxCustomGridView* GetGridView() const override;
    // Reads slot vsBackground and casts the result to TcxStyle with DynamicCast.
    TcxStyle* Background() const { return DynamicCast<TcxStyle>(GetValue(vsBackground)); }
    void SetBackground(TcxStyle* AValue) { SetValue(vsBackground, AValue); }
};

// ---- the site ---------------------------------------------------------------------------------------

// The window a view shows in. Every input and window event goes to the
// view's controller.
class TcxGridSite : public TcxControl {
    QZ_CLASS(TcxGridSite, TcxControl)
public:
    // The site is tied to one view info for its whole life and reaches its view and controller
    // through it.
    explicit TcxGridSite(TcxCustomGridViewInfo* AViewInfo);
    ~TcxGridSite() override;
    TcxCustomGridViewInfo* ViewInfo() const { return FViewInfo; }
    TcxCustomGridView* GridView() const;
    TcxCustomGridController* Controller() const;
    TcxCustomGrid* Container() const;

    void SetParent(TWinControl* AParent) override;
    // The site looks as its view's grid does (its frame's width included,
    // which the view's layout counts on): from joining the grid on.
    void FollowGridLookAndFeel();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetFocus() override;
    void BoundsChanged() override;
    void FocusChanged() override;
    bool MayFocus() const override;
    TCursor GetCurrentCursor(int X, int Y) override;
    bool GetDesignHitTest(int X, int Y, TShiftState Shift) const override;
    bool CanDrag(int X, int Y) const override;
    void CancelMouseOperations() override;
    void BeginDragAndDrop() override;
    void DragAndDrop(const TPoint& P, bool& Accepted) override;
    void EndDragAndDrop(bool Accepted) override;
    bool StartDragAndDrop(const TPoint& P) override;
    void DoStartDrag(TDragObject*& ADragObject) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void WndProc(TMessage& Message) override;
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
    TcxMouseWheelScrollingKind GetMouseWheelScrollingKind() const override;
    void UpdateScrollBars() override;
    TRect GetHScrollBarBounds() const override;
    bool IsDesigning() const override;
    bool IsFocused() const override;
    // False here, so the site does not take a mouse-down while it is unfocused.
    bool CanProcessMouseDownUnfocused() const override { return false; }
    // Does nothing, so alignment requests raised by the site are dropped.
    void RequestAlign() override {}
    bool ExecuteAction(TObject* Action);
    bool UpdateAction(TObject* Action);
    bool IsScrollBarPageAdjustable(TScrollBarKind AKind);
    // Posts the deferred size change (once a window exists).
    void SizeChangedLater();
    // True while FUpdatingScrollBars is set.
    bool IsUpdatingScrollBars() const { return FUpdatingScrollBars; }
    bool IsParked() const;

protected:
    void BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoExit() override;
    void Paint() override;

private:
    // The view info given to the constructor.
    TcxCustomGridViewInfo* FViewInfo;
    // The client size last seen; both values start at 0.
    int FLastClientWidth = 0;
    int FLastClientHeight = 0;
    bool FUpdatingScrollBars = false;
};

// ---- the view ---------------------------------------------------------------------------------------

// The name/value interface through which a layout is stored.
class IcxStoredObject {
public:
    virtual ~IcxStoredObject() = default;
    // The object's name within a stored layout.
    virtual std::string GetStoredObjectName() = 0;
    // Fills AProperties with the names of the properties to store.
    virtual bool GetStoredProperties(TStrings* AProperties) = 0;
    virtual Variant GetStoredPropertyValue(const std::string& AName) = 0;
    virtual void SetStoredPropertyValue(const std::string& AName, const Variant& AValue) = 0;
};

class IcxStoredParent {
public:
    virtual ~IcxStoredParent() = default;
    // Makes and returns the child that a stored layout names.
    virtual TObject* CreateStoredChild(const std::string& AObjectName, const std::string& AClassName) = 0;
    virtual void DeleteStoredChild(const std::string& AObjectName, TObject* AObject) = 0;
    virtual void GetStoredChildren(std::vector<TObject*>& AChildren) = 0;
};

// The base of all grid views. Once constructed it builds its handlers and options from the class
// getters and links with other views as master, detail, pattern or clone. It also stores and
// restores its layout by name and value.
class TcxCustomGridView : public TcxControlChildComponent, public IcxStoredObject, public IcxStoredParent {
    QZ_CLASS(TcxCustomGridView, TcxControlChildComponent)
public:
    explicit TcxCustomGridView(TComponent* AOwner = nullptr);
    ~TcxCustomGridView() override;
    // The options and handlers come from the class getters, so they are made
    // once the most derived constructor has run.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Assign(TPersistent* Source) override;
    void Loaded() override;
    bool IsDestroying() const override;
    void SetControl(TcxControl* Value) override;
    // GetParentComponent and HasParent both read FStreamingParent, so they always agree.
    TComponent* GetParentComponent() const override { return FStreamingParent.Get(); }
    bool HasParent() const override { return FStreamingParent.Get() != nullptr; }
    void Updating() override;
    void Updated() override;

    // ---- stored layout
    std::string GetStoredObjectName() override;
    // Reports success without adding any property names.
    bool GetStoredProperties(TStrings* AProperties) override { return true; }
    // Gives an empty Variant for every name.
    Variant GetStoredPropertyValue(const std::string& AName) override { return Variant(); }
    void SetStoredPropertyValue(const std::string& AName, const Variant& AValue) override {}
    TObject* CreateStoredChild(const std::string& AObjectName, const std::string& AClassName) override
    {
        // The base view makes no stored children.
        return nullptr;
    }
    // Passes AObject to FreeObject, whatever AObjectName says.
    void DeleteStoredChild(const std::string& AObjectName, TObject* AObject) override { FreeObject(AObject); }
    void GetStoredChildren(std::vector<TObject*>& AChildren) override {}
    // A public name field that derived views may use for the stored layout.
    std::string StoringName;

    // ---- handlers and options
    virtual void CreateHandlers();
    virtual void DestroyHandlers();
    virtual void BindDataController();
    virtual void CreateOptions();
    virtual void DestroyOptions();
    // Copying the data controller and the layout are empty hooks here.
    virtual void AssignDataController(TcxCustomGridView* ASource) {}
    virtual void AssignLayout(TcxCustomGridView* ASource) {}
    // The source's data settings (data source and keys, data mode, filter,
    // summaries): after the layout, when the items they name exist.
    virtual void AssignDataControllerAfterLayout(TcxCustomGridView* ASource);

    // ---- visibility and focus
    virtual bool CanFocus();
    virtual bool GetGridTabStop();
    virtual void VisibleChildLevelsChanged(TObject* AArgument, int AOldCount, int ANewCount) {}
    virtual bool IsAvailable();
    virtual bool IsVisibleFor(bool ALevelVisible);
    virtual bool IsControlFocused();
    // False here, so the base view's layout does not depend on its size.
    virtual bool HasSizeDependentLayout() { return false; }
    virtual bool IsVisible();
    virtual void AfterLayoutAssigned() {}
    // False here: the base view shows no details.
    virtual bool IsDetailVisible(TcxCustomGridView* ADetail) { return false; }
    virtual void FocusChanged(bool AFocused);
    // Once loading ends, the whole layout is resized (AViewOnly false) without keeping the master
    // cache.
    virtual void LoadingComplete() { SizeChanged(false, false); }
    virtual void LookAndFeelChanged();
    virtual void ViewInfoCalculated() {}
    virtual void SetLevel(TcxGridLevel* ALevel);
    virtual void UpdateSiteTabStop(bool AFocused);
    virtual void DataControllerNotify(TcxUpdateControlInfo* AInfo) {}

    // ---- class getters
    virtual TcxGridViewHandlerClass<TcxCustomGridController> GetControllerClass();
    virtual TcxGridClassRef<TcxCustomDataController, TComponent*> GetDataControllerClass();
    virtual TcxGridViewHandlerClass<TcxCustomGridPainter> GetPainterClass();
    virtual TcxGridViewHandlerClass<TcxCustomGridViewData> GetViewDataClass();
    virtual TcxGridViewHandlerClass<TcxCustomGridViewInfoCache> GetViewInfoCacheClass();
    virtual TcxGridViewHandlerClass<TcxCustomGridViewInfo> GetViewInfoClass();
    virtual TcxGridOptionsClass<TcxCustomGridBackgroundBitmaps> GetBackgroundBitmapsClass();
    virtual TcxGridOptionsClass<TcxCustomGridOptionsSelection> GetOptionsSelectionClass();
    virtual TcxGridOptionsClass<TcxCustomGridOptionsView> GetOptionsViewClass();
    virtual TcxGridClassRef<TcxCustomGridViewStyles, TPersistent*> GetStylesClass();

    // Does nothing in the base view.
    virtual void RestoreDefaults() {}
    // By default both the view and its master are involved, and the master cache is not kept.
    virtual void BoundsChanged(bool AViewOnly = false, bool APreserveMasterCache = false);

    // ---- updates and changes
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();
    bool Changed(TcxCustomGridChange* AChange);
    bool LayoutChanged(bool AThisViewOnly = true);
    bool SizeChanged(bool AViewOnly = false, bool APreserveMasterCache = false);
    bool ViewChanged();
    bool ViewChanged(const TRect& R);
    // Applies a change to the view's clones; ARecalculate says whether they also lay themselves
    // out again.
    void ChangeForClones(bool ARecalculate);

    // ---- relations
    TcxCustomGrid* Grid() const;
    TcxGridLevel* Level() const { return FLevel; }
    bool IsFocusedView() const;
    void SetFocused(bool AValue);
    TcxCustomGridView* MasterGridView() const;
    int MasterRecordIndex() const;
    int MasterGridRecordIndex() const;
    bool IsDetail() const;
    bool IsMaster() const;
    bool IsPattern() const;
    // The pattern when this view is a clone, else the view itself, so the result is never null.
    TcxCustomGridView* PatternGridView() { return FPatternGridView ? FPatternGridView : this; }
    bool HasAsMaster(TcxCustomGridView* AView) const;
    TcxGridSite* Site() const;
    // Clones indexes FClones without a range check, so AIndex must be from 0 to CloneCount() - 1.
    int CloneCount() const { return int(FClones.size()); }
    TcxCustomGridView* Clones(int AIndex) const { return FClones[size_t(AIndex)]; }
    void AddClone(TcxCustomGridView* AClone);
    void RemoveClone(TcxCustomGridView* AClone);
    void AssignPattern(TcxCustomGridView* APattern);
    bool IsAssigningPattern() const { return FAssigningPattern; }
    // Pointers registered here read null once the view is destroyed.
    void AddReference(TcxCustomGridView** APointer);
    void RemoveReference(TcxCustomGridView** APointer);

    // These accessors return the raw pointers kept below; they are null until AfterConstruction
    // has made the handlers and options.
    TcxCustomGridController* Controller() const { return FController; }
    TcxCustomDataController* DataController() const { return FDataController; }
    TcxCustomGridPainter* Painter() const { return FPainter; }
    TcxCustomGridViewData* ViewData() const { return FViewData; }
    TcxCustomGridViewInfo* ViewInfo() const { return FViewInfo; }
    TcxCustomGridViewInfoCache* ViewInfoCache() const { return FViewInfoCache; }
    TcxCustomGridBackgroundBitmaps* BackgroundBitmaps() const { return FBackgroundBitmaps; }
    TcxCustomGridOptionsSelection* OptionsSelection() const { return FOptionsSelection; }
    TcxCustomGridOptionsView* OptionsView() const { return FOptionsView; }
    TcxCustomGridViewStyles* Styles() const { return FStyles; }
    TcxCustomLookAndFeelPainterClass LookAndFeelPainter() const;

    // The options objects hear of the view's notifications.
    void AddOptions(TcxCustomGridOptions* AOptions);
    void RemoveOptions(TcxCustomGridOptions* AOptions);

    // Events kept by the site, which fires them for its own window.
    TDragMode DragMode() const;
    void SetDragMode(TDragMode AValue);
    TNotifyEvent OnDblClick() const;
    void SetOnDblClick(const TNotifyEvent& AValue);
    TKeyEvent OnKeyDown() const;
    void SetOnKeyDown(const TKeyEvent& AValue);
    TMouseEvent OnMouseDown() const;
    void SetOnMouseDown(const TMouseEvent& AValue);

    // Public event fields for data controller and style notices.
    TNotifyEvent DataControllerEvents;
    TNotifyEvent StylesEvents;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void TearDown();
    void LeaveFocus();
    // Set while the view tears itself down.
    bool FDestroyingView = false;
    bool FAssigningPattern = false;
    // Raw pointers to the option groups; FOptionsCreated records whether they exist.
    TcxCustomGridBackgroundBitmaps* FBackgroundBitmaps = nullptr;
    // The views cloned from this one, kept through AddClone and RemoveClone.
    std::vector<TcxCustomGridView*> FClones;
    TcxCustomGridController* FController = nullptr;
    TcxCustomDataController* FDataController = nullptr;
    TcxGridLevel* FLevel = nullptr;
    // The addresses registered through AddReference.
    std::vector<TcxCustomGridView**> FReferences;
    // The option groups kept through AddOptions and RemoveOptions.
    std::vector<TcxCustomGridOptions*> FOptionsList;
    TcxCustomGridOptionsSelection* FOptionsSelection = nullptr;
    TcxCustomGridOptionsView* FOptionsView = nullptr;
    TcxCustomGridPainter* FPainter = nullptr;
    // Null for a view that is not a clone, in which case PatternGridView returns the view itself.
    TcxCustomGridView* FPatternGridView = nullptr;
    // A weak reference to the streaming parent.
    TWeakRef<TComponent> FStreamingParent;
    TcxCustomGridViewStyles* FStyles = nullptr;
    TcxCustomGridViewData* FViewData = nullptr;
    TcxCustomGridViewInfo* FViewInfo = nullptr;
    TcxCustomGridViewInfoCache* FViewInfoCache = nullptr;
    // Set once TearDown has run.
    bool FTornDown = false;
    bool FOptionsCreated = false;
};

namespace cxGridCustomView {
// The pool of shared hit tests (made on first use, freed by Finalize).
TGridHitTests* GridHitTests();
// The registered view classes ("Table", "DB Table"…), made on first use.
TcxRegisteredClasses* cxGridRegisteredViews();
// Frees the shared hit-test pool.
void Finalize();
}  // namespace cxGridCustomView
