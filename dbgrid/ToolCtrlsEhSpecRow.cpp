/*
 * Keeps the settings of a grid's special row (cell texts, colour, font, shortcut, value,
 * visibility), splits semicolon-separated cell texts and field lists, and provides a size grip
 * that sits in a corner of its parent and resizes that parent when dragged. The row's colour and
 * font follow its owner control until they are set on the row. Every row setter goes through
 * Changed, which calls OnSpecRowChanged only while no update is open, so Assign sends one
 * notification for a whole copy. On the grip, MouseDown records the parent's starting bounds,
 * MouseMove derives new bounds from that start with DragBounds, and StickToCorner puts the grip
 * back in its corner. FRepositioning makes Dispatch and MouseMove ignore the moves that
 * StickToCorner makes itself.
 */
#include "ToolCtrlsEhSpecRow.h"

#include "Forms.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "TypInfo.h"
#include "Windows.h"

#include <algorithm>

// ---- the special row ----------------------------------------------------------------------------

QZ_CLASS_IMPL_PROPS(TSpecRowEh, TPersistent, [](std::vector<TPropInfo>& p) {
    using C = TSpecRowEh;
    // Each published property is written through its setter, so a value loaded by streaming
    // notifies like any other change.
    p.push_back(PublishString<C>("CellsText", &C::CellsText, [](C* r, const std::string& v) { r->SetCellsText(v); }));
    p.push_back(PublishInt<C>("ShortCut", &C::ShortCut, [](C* r, TShortCut v) { r->SetShortCut(v); },
                              TSpecRowEh::DefaultShortCut));
    p.push_back(PublishBool<C>("ShowIfNotInKeyList", &C::ShowIfNotInKeyList,
                               [](C* r, bool v) { r->SetShowIfNotInKeyList(v); }, true));
    p.push_back(PublishBool<C>("Visible", &C::Visible, [](C* r, bool v) { r->SetVisible(v); }, false));
})
QZ_CLASS_IMPL(TSizeGripEh, TCustomControl)

TSpecRowEh::TSpecRowEh(TPersistent* owner) : FOwner(owner), FFont(std::make_unique<TFont>())
{
    // The font is copied before the OnChange handler exists, so this first copy does not mark the
    // font as the row's own.
    if (TFont* f = OwnerFont()) FFont->Assign(f);
    FColor = OwnerColor();
    // Any later change to FFont, by SetFont or by editing the returned font, makes the font the
    // row's own. The copies made inside Font() set FRefreshingFont so the row keeps following its
    // owner.
    FFont->OnChange = [this](TObject*) {
        if (FRefreshingFont) return;
        FHasOwnFont = true;
        Changed();
    };
}

// The handler captures this, so it is cleared before the row's members go away.
TSpecRowEh::~TSpecRowEh() { FFont->OnChange = nullptr; }

void TSpecRowEh::Changed()
{
    if (FUpdateCount == 0 && OnSpecRowChanged) OnSpecRowChanged(this);
}

void TSpecRowEh::EndUpdate()
{
    // The guard keeps an unmatched EndUpdate from making the count negative. Changed runs every
    // time but only notifies once the count is back at zero.
    if (FUpdateCount > 0) --FUpdateCount;
    Changed();
}

void TSpecRowEh::SetCellsText(const std::string& v)
{
    if (v == FCellsText) return;
    FCellsText = v;
    // The cells are rebuilt only when the text really changes, e.g. "a;b" gives {"a", "b"}.
    FCells = ToolCtrlsEh::SplitCellsText(v);
    Changed();
}

std::string TSpecRowEh::CellText(int index) const
{
    // An index outside the cells gives an empty string, e.g. index 2 when there are two cells.
    return index >= 0 && index < int(FCells.size()) ? FCells[size_t(index)] : std::string();
}

TColor TSpecRowEh::OwnerColor() const
{
    // Without a TCustomControl owner the stored colour is returned, so the row has nothing else to
    // follow.
    if (auto* c = DynamicCast<TCustomControl>(FOwner)) return c->Color();
    return FColor;
}

TFont* TSpecRowEh::OwnerFont() const
{
    // Without a control owner the row's own font is returned, and Font() then sees owner == FFont
    // and copies nothing.
    if (auto* c = DynamicCast<TControl>(FOwner)) return c->Font();
    return FFont ? FFont.get() : nullptr;
}

// Before SetColor the owner's colour is read on every call, so a change to the owner shows at
// once.
TColor TSpecRowEh::Color() const { return FHasOwnColor ? FColor : OwnerColor(); }

void TSpecRowEh::SetColor(TColor v)
{
    FColor = v;
    // This takes effect and notifies even when the colour is unchanged.
    FHasOwnColor = true;
    Changed();
}

TFont* TSpecRowEh::Font() const
{
    if (!FHasOwnFont) {
        TFont* owner = OwnerFont();
        // The owner's font is copied only when it differs from the row's font. The pointer test
        // covers the case where OwnerFont handed back FFont itself.
        if (owner && owner != FFont.get() && !owner->IsEqual(FFont.get())) {
            // Follow the owner without taking the font as the row's own.
            auto* self = const_cast<TSpecRowEh*>(this);
            self->FRefreshingFont = true;
            self->FFont->Assign(owner);
            self->FRefreshingFont = false;
        }
    }
    return FFont.get();
}

// The copy fires OnChange with FRefreshingFont clear, so the font becomes the row's own.
void TSpecRowEh::SetFont(TFont* v) { FFont->Assign(v); }

void TSpecRowEh::SetShowIfNotInKeyList(bool v)
{
    if (v == FShowIfNotInKeyList) return;
    FShowIfNotInKeyList = v;
    Changed();
}

void TSpecRowEh::SetValue(const Variant& v)
{
    // A value that VarSameValue finds equal but that has a different variant type is still stored
    // and notified.
    if (VarSameValue(v, FValue) && VarType(v) == VarType(FValue)) return;
    FValue = v;
    Changed();
}

void TSpecRowEh::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    Changed();
}

void TSpecRowEh::Assign(TPersistent* source)
{
    auto* s = DynamicCast<TSpecRowEh>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // All the setters run inside one update, so listeners get a single Changed after the last one.
    BeginUpdate();
    try {
        SetCellsText(s->CellsText());
        // s->Color() is resolved through the source's owner when it has no colour of its own. This
        // row then keeps that colour as its own.
        SetColor(s->Color());
        // A source that follows its owner's font leaves this row following its own owner.
        if (s->HasOwnFont()) SetFont(s->Font());
        SetShortCut(s->ShortCut());
        SetShowIfNotInKeyList(s->ShowIfNotInKeyList());
        SetValue(s->Value());
        SetVisible(s->Visible());
    } catch (...) {
        // The update count is closed before the exception is rethrown, so later changes still
        // notify.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

namespace ToolCtrlsEh {

// Cells are separated by ';', and control characters (1 to 31) around them are skipped. A cell in
// double quotes may hold ';', and a doubled quote stands for one quote. Traces: "\"a;b\";c" gives
// {"a;b", "c"}, "a;;b" gives {"a", "", "b"}, "a;" gives {"a"}, "" gives {}. A quote that is never
// closed takes the rest of the text.
std::vector<std::string> SplitCellsText(const std::string& text)
{
    std::vector<std::string> cells;
    // Plain char is used, so bytes 128 and above, which are negative when char is signed, are
    // never taken as control characters, and UTF-8 text stays whole.
    auto isControl = [](char c) { return c >= 1 && c <= 31; };
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isControl(text[i])) ++i;
    while (i < n) {
        std::string cell;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
        } else {
            while (i < n && !isControl(text[i]) && text[i] != ';') cell += text[i++];
        }
        cells.push_back(cell);
        while (i < n && isControl(text[i])) ++i;
        if (i < n && text[i] == ';') {
            ++i;
            while (i < n && isControl(text[i])) ++i;
        } else if (i < n) {
            // Text after a closing quote up to the next separator belongs to no cell.
            while (i < n && text[i] != ';') ++i;
            if (i < n) ++i;
        }
    }
    return cells;
}

} // namespace ToolCtrlsEh

// ---- field lists ---------------------------------------------------------------------------------

void ParseFieldList(std::vector<TField*>* list, TDataSet* dataSet, TComponent* component, const std::string& names)
{
    size_t pos = 0;
    // The test uses <= so that a name after the last ';' is read. After it, pos goes to size + 1
    // and the loop ends.
    while (pos <= names.size()) {
        size_t end = names.find(';', pos);
        if (end == std::string::npos) end = names.size();
        const std::string name = Trim(names.substr(pos, end - pos));
        pos = end + 1;
        if (name.empty()) {
            // An empty piece in the middle ("A;;B") is skipped. An empty piece at the end, as
            // after a trailing ';', ends the loop.
            if (end == names.size()) break;
            continue;
        }
        // With no data set, every non-empty name is reported as not found. With a null list, the
        // names are only checked.
        TField* f = dataSet ? dataSet->FindField(name) : nullptr;
        if (!f) DatabaseErrorFmt(ToolCtrlsEh::SFieldNotFound, {name}, component);
        if (list) list->push_back(f);
    }
}

std::vector<TField*> ParseFieldArray(TDataSet* dataSet, TComponent* component, const std::string& names)
{
    std::vector<TField*> fields;
    ParseFieldList(&fields, dataSet, component, names);
    return fields;
}

void AssignFieldValues(TDataSet* dataSet, const std::string& names, const Variant& value)
{
    // A null value clears each named field one by one. Any other value goes to the data set's
    // multi-field setter.
    if (VarIsNull(value)) {
        for (TField* f : ParseFieldArray(dataSet, nullptr, names)) f->Clear();
        return;
    }
    dataSet->SetFieldValues(names, value);
}

// ---- the size grip --------------------------------------------------------------------------------

TSizeGripEh::TSizeGripEh(TComponent* owner) : TCustomControl(owner)
{
    // csCaptureMouse keeps MouseMove coming while the drag leaves the grip. The size is taken from
    // the scroll bar metrics so the grip fills the corner between two scroll bars.
    SetControlStyle(ControlStyle() + TControlStyle{csReplicatable, csCaptureMouse});
    SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL));
    SetColor(clBtnFace);
    SetCursor(crSizeNWSE);
}

void TSizeGripEh::SetCorner(TGripCornerEh v)
{
    if (v == FCorner) return;
    FCorner = v;
    // Recreating the window makes CreateWnd run UpdateShape, which applies the region, the
    // position and the cursor again. Without a window, only the cursor is set.
    if (HandleAllocated()) RecreateWnd();
    else SetCursor(CornerCursor());
}

void TSizeGripEh::SetTriangularShape(bool v)
{
    if (v == FTriangularShape) return;
    FTriangularShape = v;
    // UpdateShape does nothing without a handle. CreateWnd applies the shape once the window
    // exists.
    UpdateShape();
}

// The corner moves only when it is on the side opposite the flip. For example, gfToLeftEh turns
// gcBottomRightEh into gcBottomLeftEh, and a corner already on the left stays where it is.
void TSizeGripEh::FlipCorner(TGripFlipEh flip)
{
    TGripCornerEh c = FCorner;
    switch (flip) {
    case gfToLeftEh:
        if (c == gcTopRightEh) c = gcTopLeftEh;
        else if (c == gcBottomRightEh) c = gcBottomLeftEh;
        break;
    case gfToRightEh:
        if (c == gcTopLeftEh) c = gcTopRightEh;
        else if (c == gcBottomLeftEh) c = gcBottomRightEh;
        break;
    case gfToTopEh:
        if (c == gcBottomRightEh) c = gcTopRightEh;
        else if (c == gcBottomLeftEh) c = gcTopLeftEh;
        break;
    case gfToBottomEh:
        if (c == gcTopRightEh) c = gcBottomRightEh;
        else if (c == gcTopLeftEh) c = gcBottomLeftEh;
        break;
    }
    SetCorner(c);
}

void TSizeGripEh::ShowGrip(bool visible) { SetVisible(visible); }

TCursor TSizeGripEh::CornerCursor() const
{
    return FCorner == gcTopLeftEh || FCorner == gcBottomRightEh ? crSizeNWSE : crSizeNESW;
}

std::vector<TPoint> TSizeGripEh::ShapePoints() const
{
    const int w = Width(), h = Height();
    // A triangle keeps the half on the corner's side of the diagonal. For a 16x16 grip at the
    // bottom right this is (0,16), (16,16), (16,0).
    if (!FTriangularShape) return {Point(0, 0), Point(w, 0), Point(w, h), Point(0, h)};
    switch (FCorner) {
    case gcBottomRightEh: return {Point(0, h), Point(w, h), Point(w, 0)};
    case gcBottomLeftEh: return {Point(w, h), Point(0, h), Point(0, 0)};
    case gcTopLeftEh: return {Point(w - 1, 0), Point(0, 0), Point(0, h - 1)};
    case gcTopRightEh: return {Point(w, h - 1), Point(w, 0), Point(1, 0)};
    }
    return {};
}

bool TSizeGripEh::HitShape(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    if (!FTriangularShape) return true;
    const int w = std::max(1, Width()), h = std::max(1, Height());
    // The half of the grip on its corner's side of the diagonal.
    switch (FCorner) {
    // This is x/w + y/h >= 1 without division. For w = h = 16, (8,8) gives 256 >= 256 and is a
    // hit, while (7,8) gives 240 and is not.
    case gcBottomRightEh: return x * h + y * w >= w * h;
    case gcTopLeftEh: return x * h + y * w < w * h;
    case gcBottomLeftEh: return y * w >= x * h;
    case gcTopRightEh: return y * w <= x * h;
    }
    return false;
}

void TSizeGripEh::UpdateShape()
{
    if (!HandleAllocated()) return;
    std::vector<TPoint> pts = ShapePoints();
    // Once the window region is set, the system owns it.
    SetWindowRgn(Handle(), CreatePolygonRgn(pts.data(), int(pts.size())), 1);
    StickToCorner();
    SetCursor(CornerCursor());
}

void TSizeGripEh::CreateWnd()
{
    TCustomControl::CreateWnd();
    UpdateShape();
}

void TSizeGripEh::StickToCorner()
{
    TWinControl* p = Parent();
    if (!p) return;
    // The previous flag is saved and restored so that a nested call does not clear an outer one.
    // While the flag is set, Dispatch and MouseMove ignore the moves made by SetBounds.
    const bool was = FRepositioning;
    FRepositioning = true;
    const int cw = p->ClientWidth(), ch = p->ClientHeight(), w = Width(), h = Height();
    switch (FCorner) {
    case gcTopLeftEh: SetBounds(0, 0, w, h); break;
    // For example, with a client 400 wide and a grip 17 wide, the left edge is 383.
    case gcTopRightEh: SetBounds(cw - w, 0, w, h); break;
    case gcBottomRightEh: SetBounds(cw - w, ch - h, w, h); break;
    case gcBottomLeftEh: SetBounds(0, ch - h, w, h); break;
    }
    FRepositioning = was;
}

void TSizeGripEh::Paint()
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    // Lines repeat in fours: one highlight, two shadow, one face.
    const TColor colours[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
    // Lines parallel to the inner diagonal, mirrored for the other corners.
    auto mapped = [&](int x, int y) {
        const bool left = FCorner == gcTopLeftEh || FCorner == gcBottomLeftEh;
        const bool top = FCorner == gcTopLeftEh || FCorner == gcTopRightEh;
        return Point(left ? w - x : x, top ? h - y : y);
    };
    // Lines run from (i, w) to (w, i) for the bottom-right corner, and the width is used on both
    // axes. With w = 16, start takes 1, 5, 9 and 13, so i covers 0 to 15.
    for (int start = 1; start < w; start += 4)
        for (int k = 0; k < 4 && start + k <= w; ++k) {
            const int i = start + k - 1;
            c->Pen()->SetColor(colours[k]);
            c->MoveTo(mapped(i, w).X, mapped(i, w).Y);
            c->LineTo(mapped(w, i).X, mapped(w, i).Y);
        }
}

namespace {

// One axis of a grip drag. A grip on the far side (right or bottom) grows
// the client by the travel, cut where the far edge would leave the work
// area; a grip on the near side moves the near edge, the far edge staying.
void DragAxis(bool farSide, int travel, int& nearEdge, int& farEdge, int& client, int workNear, int workFar)
{
    // The frame (border and caption thickness) stays fixed. For example, with near 100, far 320
    // and client 200, the frame is 20. A far-side travel of 50 gives far 370, which a work area
    // ending at 350 cuts to client 230.
    const int frame = farEdge - nearEdge - client;
    if (farSide) {
        int c = client + travel;
        const int over = nearEdge + c + frame - workFar;
        if (over > 0) c -= over;
        client = std::max(0, c);
        farEdge = nearEdge + client + frame;
    } else {
        // On the near side the size lies between the frame and the room to the work area's near
        // edge. With travel -30 and work near 0 this gives near 70 and client 230.
        int size = farEdge - nearEdge - travel;
        size = std::max(frame, std::min(size, farEdge - workNear));
        nearEdge = farEdge - size;
        client = size - frame;
    }
}

} // namespace

// Both axes start from the bounds captured at MouseDown, and the travel is measured from the press
// point, so errors from earlier moves do not add up. clientWidth and clientHeight go in as the
// start sizes and come back as the new ones.
TRect TSizeGripEh::DragBounds(TGripCornerEh corner, TPoint from, TPoint to, const TRect& bounds, int& clientWidth,
                              int& clientHeight, const TRect& work)
{
    TRect r = bounds;
    DragAxis(corner == gcTopRightEh || corner == gcBottomRightEh, to.X - from.X, r.Left, r.Right, clientWidth,
             work.Left, work.Right);
    DragAxis(corner == gcBottomLeftEh || corner == gcBottomRightEh, to.Y - from.Y, r.Top, r.Bottom, clientHeight,
             work.Top, work.Bottom);
    return r;
}

void TSizeGripEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // Screen coordinates keep the reference point fixed while the parent, and the grip with it,
    // moves.
    FDragFrom = ClientToScreen(Point(x, y));
    FLastDrag = FDragFrom;
    if (TWinControl* p = Parent()) {
        FStartBounds = p->BoundsRect();
        FStartClientWidth = p->ClientWidth();
        FStartClientHeight = p->ClientHeight();
    }
}

void TSizeGripEh::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    TWinControl* p = Parent();
    // Only a captured left-button drag resizes, and moves caused by StickToCorner are ignored.
    if (!p || !shift.Contains(ssLeft) || !MouseCapture() || FRepositioning) return;
    const TPoint at = ClientToScreen(Point(x, y));
    if (at.X == FLastDrag.X && at.Y == FLastDrag.Y) return;
    // Without a Screen, a very large fixed rectangle limits the drag.
    const TRect work = Screen ? Screen->WorkAreaRect() : TRect{-100000, -100000, 100000, 100000};
    int cw = FStartClientWidth, ch = FStartClientHeight;
    const int oldW = p->ClientWidth(), oldH = p->ClientHeight();
    TRect r = DragBounds(FCorner, FDragFrom, at, FStartBounds, cw, ch, work);
    p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FLastDrag = at;
    // OnOwnerResized fires only when the client size really changed, not when the work area
    // stopped the drag.
    if (p->ClientWidth() != oldW || p->ClientHeight() != oldH) OwnerResized();
    StickToCorner();
}

void TSizeGripEh::OwnerResized()
{
    if (OnOwnerResized) OnOwnerResized(this);
}

void TSizeGripEh::Dispatch(TMessage& message)
{
    // Any move of the grip that StickToCorner did not make puts it back in its corner. The flag
    // stops the recursion from the WM_WINDOWPOSCHANGED that StickToCorner's own SetBounds
    // produces.
    if (message.Msg == WM_WINDOWPOSCHANGED && !FRepositioning) StickToCorner();
    TCustomControl::Dispatch(message);
}
