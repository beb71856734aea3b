/*
 * Draws and drives two button kinds that share one face layout. TButtonFace places an optional
 * glyph, taken from a strip of up to four images, and a single-line caption inside a rectangle,
 * choosing the glyph image from the button state. TBitBtn is an owner-drawn native push button;
 * its face uses the user glyph or, when that is empty, a picture drawn for its kind, and the kind
 * also sets its caption and modal result. TSpeedButton is a windowless control that tracks the
 * mouse itself. With a nonzero group index it acts as one of a set: pressing one raises the others
 * through a message broadcast by its parent.
 */
#include "Buttons.h"
#include "ActnList.h"
#include "QzStdPrivate.h"
#include "Themes.h"

using namespace qzgui;

QZ_CLASS_IMPL(TBitBtn, TButton)
QZ_CLASS_IMPL(TSpeedButton, TGraphicControl)

// ---- the face: glyph and caption ------------------------------------------------------------

namespace {

// One image of a glyph strip with its transparent colour made see-through;
// engraved (the shape in highlight one pixel down and right, then in shadow) when asked.
void DrawGlyphCell(TCanvas* canvas, TBitmap* glyph, int index, int count, TPoint at, bool engrave)
{
    glyph->FinishDrawing();
    const QImage& src = glyph->Image()->Img;
    // Cells are the strip width divided by count: a 72 x 18 strip with count 4 gives 18-pixel
    // cells, and cell 2 starts at x 36.
    int w = glyph->Width() / count, h = glyph->Height();
    QImage cell = src.copy(index * w, 0, w, h).convertToFormat(QImage::Format_ARGB32);
    // Pixels are compared on RGB only, with alpha masked off; each pixel matching the key colour
    // becomes fully transparent (0).
    const QRgb key = QCol(glyph->TransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    HDC dc = canvas->Handle();
    QPainter* p = dc ? dc->P() : nullptr;
    // With no painter on the device context nothing is drawn, although the cell has already been
    // built.
    if (!p) return;
    p->save();
    QPoint d = dc->ToDevice(QPoint(at.X, at.Y));
    if (engrave) {
        // Dark pixels form the shape; light ones vanish into the face.
        QImage hi(w, h, QImage::Format_ARGB32), sh(w, h, QImage::Format_ARGB32);
        hi.fill(0);
        sh.fill(0);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Transparent pixels and pixels with a gray above 192 are dropped; a white
                // background pixel (gray 255) vanishes, and a black outline pixel (gray 0) goes
                // into both copies.
                if (qAlpha(row[x]) == 0 || qGray(row[x]) > 192) continue;
                hi.setPixel(x, y, QCol(clBtnHighlight).rgba());
                sh.setPixel(x, y, QCol(clBtnShadow).rgba());
            }
        }
        // Highlight first, offset by (1,1), then shadow at the point itself, so the shadow covers
        // the highlight except along the lower-right edges.
        p->drawImage(d + QPoint(1, 1), hi);
        p->drawImage(d, sh);
    } else {
        p->drawImage(d, cell);
    }
    p->restore();
}

} // namespace

// Lays out glyph and caption along the layout's axis, centring them on the other axis, and draws
// them; returns the caption's rectangle including the offset, zero-sized when there is no caption.
TRect TButtonFace::Draw(TCanvas* canvas, const TRect& client, TPoint offset, const std::string& caption,
                        TButtonState state, bool transparent) const
{
    const bool hasGlyph = Glyph && !Glyph->Empty();
    // Clamped here as well, so a zero or negative NumGlyphs cannot divide the glyph width by zero.
    const int n = std::clamp(NumGlyphs, 1, 4);
    TSize gs{hasGlyph ? Glyph->Width() / n : 0, hasGlyph ? Glyph->Height() : 0};
    TRect tr = Rect(0, 0, client.Width(), 0);
    TSize ts{0, 0};
    if (!caption.empty()) {
        // DT_CALCRECT only measures: tr starts as the client width with zero height and comes back
        // sized to the single line.
        canvas->DrawText(caption, tr, DT_CALCRECT | DT_SINGLELINE);
        ts = TSize{tr.Width(), tr.Height()};
    }
    const bool horz = Layout == blGlyphLeft || Layout == blGlyphRight;
    const int total = horz ? client.Width() : client.Height();
    const int glyphLen = horz ? gs.cx : gs.cy;
    const int textLen = horz ? ts.cx : ts.cy;
    int margin = Margin, spacing = Spacing;
    // With only one of glyph and caption there is nothing to space, so the lone item is placed by
    // the margin alone.
    if (!hasGlyph || caption.empty()) spacing = 0;
    // -1 means automatic. Horizontal, total 100, glyph 18, text 40, both automatic: margin =
    // spacing = (100 - 18 - 40) / 3 = 14, so the glyph is at 14, the text at 14 + 18 + 14 = 46,
    // and 14 pixels remain after it.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (total - glyphLen - textLen) / 3;
            spacing = margin;
        } else {
            // Fixed spacing with an automatic margin splits the leftover evenly on both sides,
            // centring the pair.
            margin = (total - glyphLen - spacing - textLen) / 2;
        }
    } else if (spacing == -1) {
        // A fixed margin with automatic spacing gives the spacing half of what is left after
        // margin, glyph and text.
        spacing = (total - margin - glyphLen - textLen) / 2;
    }
    TPoint gp, tp;
    const int cx = client.Width(), cy = client.Height();
    switch (Layout) {
    case blGlyphLeft:
        gp = Point(margin, (cy - gs.cy) / 2);
        tp = Point(margin + gs.cx + spacing, (cy - ts.cy) / 2);
        break;
    // For glyph-right and glyph-bottom the glyph is measured from the far edge and the text is
    // placed before it.
    case blGlyphRight:
        gp = Point(cx - margin - gs.cx, (cy - gs.cy) / 2);
        tp = Point(gp.X - spacing - ts.cx, (cy - ts.cy) / 2);
        break;
    case blGlyphTop:
        gp = Point((cx - gs.cx) / 2, margin);
        tp = Point((cx - ts.cx) / 2, margin + gs.cy + spacing);
        break;
    case blGlyphBottom:
        gp = Point((cx - gs.cx) / 2, cy - margin - gs.cy);
        tp = Point((cx - ts.cx) / 2, gp.Y - spacing - ts.cy);
        break;
    }
    const TPoint base = Point(client.Left + offset.X, client.Top + offset.Y);
    if (hasGlyph) {
        // The state's value picks the cell. When the strip has no cell for it, a disabled state
        // engraves cell 0, and an exclusive state uses cell 2 if there are at least three cells,
        // otherwise cell 0.
        int index = int(state);
        bool engrave = false;
        if (index >= n) {
            engrave = state == bsDisabled;
            index = state == bsExclusive && n > 2 ? 2 : 0;
        }
        DrawGlyphCell(canvas, Glyph, index, n, Point(base.X + gp.X, base.Y + gp.Y), engrave);
    }
    TRect textRect = Bounds(base.X + tp.X, base.Y + tp.Y, ts.cx, ts.cy);
    if (!caption.empty()) {
        // A clear brush lets the caption draw over the face with no background box.
        canvas->Brush()->SetStyle(bsClear);
        // A disabled caption is engraved like the glyph: a highlight copy one pixel down-right,
        // the shadow copy on top, then the font colour is restored.
        if (state == bsDisabled) {
            TRect o = textRect;
            OffsetRect(o, 1, 1);
            TColor keep = canvas->Font()->Color();
            canvas->Font()->SetColor(clBtnHighlight);
            canvas->DrawText(caption, o, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            canvas->Font()->SetColor(clBtnShadow);
            canvas->DrawText(caption, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            canvas->Font()->SetColor(keep);
        } else {
            canvas->DrawText(caption, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    (void)transparent;
    return textRect;
}

// ---- bit button ------------------------------------------------------------------------------

namespace {

struct TKindInfo {
    const char* Caption;
    TModalResult Result;
};
// Indexed directly by the kind's value in SetKind, so the entries must stay in the enum's order.
const TKindInfo KindInfo[] = {
    {"", mrNone},           {"确定", mrOk},          {"取消", mrCancel},      {"帮助(&H)", mrNone},
    {"是(&Y)", mrYes},      {"否(&N)", mrNo},        {"关闭(&C)", mrNone},    {"中止", mrAbort},
    {"重试(&R)", mrRetry},  {"忽略(&I)", mrIgnore},  {"全部(&A)", mrAll},
};

// The kinds' pictures, drawn here: 18 x 18 on an olive key colour.
std::unique_ptr<TBitmap> KindGlyph(TBitBtnKind kind)
{
    // The custom kind has no built-in picture; SetKind resets its kind glyph instead.
    if (kind == bkCustom) return nullptr;
    auto b = std::make_unique<TBitmap>(18, 18);
    QImage& img = b->Image()->Img;
    img.fill(QColor(128, 128, 0));
    QPainter p(&img);
    // Antialiasing is off, so every pixel is either a stroke colour or exactly the background;
    // blended edge pixels would miss the exact-RGB key test in DrawGlyphCell and show as a fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    auto pen = [&](QColor c, int w) { p.setPen(QPen(c, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)); };
    switch (kind) {
    case bkOK:
    case bkYes:
    case bkAll:
        pen(QColor(0, 128, 0), 3);
        p.drawPolyline(QPolygon({QPoint(3, 9), QPoint(7, 13), QPoint(14, 4)}));
        if (kind == bkAll) p.drawLine(QPoint(9, 14), QPoint(15, 8));
        break;
    case bkCancel:
    case bkAbort:
        pen(QColor(192, 0, 0), 3);
        p.drawLine(QPoint(4, 4), QPoint(13, 13));
        p.drawLine(QPoint(13, 4), QPoint(4, 13));
        break;
    case bkNo:
        pen(QColor(192, 0, 0), 2);
        p.drawEllipse(QRect(3, 3, 11, 11));
        p.drawLine(QPoint(5, 13), QPoint(13, 5));
        break;
    case bkHelp: {
        pen(QColor(0, 0, 160), 2);
        p.drawArc(QRect(5, 2, 8, 7), 180 * 16, -270 * 16);
        p.drawLine(QPoint(9, 9), QPoint(9, 11));
        p.fillRect(QRect(8, 13, 2, 2), QColor(0, 0, 160));
        break;
    }
    case bkClose:
        p.fillRect(QRect(5, 2, 8, 14), QColor(128, 64, 0));
        p.fillRect(QRect(10, 8, 2, 2), QColor(255, 255, 0));
        break;
    case bkRetry:
        pen(QColor(0, 128, 0), 2);
        p.drawArc(QRect(3, 3, 12, 12), 90 * 16, 270 * 16);
        p.drawLine(QPoint(9, 3), QPoint(12, 1));
        p.drawLine(QPoint(9, 3), QPoint(12, 6));
        break;
    case bkIgnore:
        pen(QColor(0, 0, 0), 2);
        p.drawLine(QPoint(4, 9), QPoint(14, 9));
        break;
    default: break;
    }
    // The painter is ended before ImageChanged, so all the strokes are in the image when the
    // bitmap reports the change.
    p.end();
    b->ImageChanged();
    return b;
}

} // namespace

// FFace.Glyph stays null here because the glyph to draw is chosen at paint time through Glyph():
// the user glyph or the kind's picture.
TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(std::make_unique<TBitmap>())
{
    // Any change to the user glyph goes through GlyphChanged, which can drop the kind's picture.
    FGlyph->OnChange = [this](TObject* s) { GlyphChanged(s); };
    FFace.Glyph = nullptr;
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::CreateParams(TCreateParams& p)
{
    TButton::CreateParams(p);
    // Owner-drawn style: the native button asks for its face through CNDrawItem instead of drawing
    // it.
    p.Style = (p.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

// A non-custom kind sets the caption, the modal result and, for OK and Yes, Default or, for Cancel
// and No, Cancel; choosing another kind later does not clear those flags.
void TBitBtn::SetKind(TBitBtnKind v)
{
    FKind = v;
    if (v == bkCustom) {
        FKindGlyph.reset();
    } else {
        FKindGlyph = KindGlyph(v);
        SetCaption(KindInfo[v].Caption);
        SetModalResult(KindInfo[v].Result);
        if (v == bkOK || v == bkYes) SetDefault(true);
        if (v == bkCancel || v == bkNo) SetCancel(true);
    }
    // If a user glyph is already loaded, GlyphChanged turns the kind back to custom and drops the
    // new picture, but the caption and modal result just set remain.
    GlyphChanged(nullptr);
}

// Returns the user glyph when it is non-empty, else the kind's picture if there is one, else the
// empty user glyph; it never returns null.
TBitmap* TBitBtn::Glyph() { return !FGlyph->Empty() || !FKindGlyph ? FGlyph.get() : FKindGlyph.get(); }

void TBitBtn::SetGlyph(TBitmap* v)
{
    FGlyph->Assign(v);
    // The count is inferred only when the width is a whole multiple of the height: 36 x 18 gives
    // 2, 90 x 18 gives 5 clamped to 4, and 100 x 18 leaves it unchanged.
    if (v && !v->Empty() && v->Height() > 0 && v->Width() % v->Height() == 0)
        FFace.NumGlyphs = std::clamp(v->Width() / v->Height(), 1, 4);
}

void TBitBtn::GlyphChanged(TObject*)
{
    if (!FGlyph->Empty() && FKind != bkCustom && FKindGlyph) FKind = bkCustom, FKindGlyph.reset();
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int v)
{
    FFace.NumGlyphs = std::clamp(v, 1, 4);
    Invalidate();
}
void TBitBtn::SetLayout(TButtonLayout v)
{
    FFace.Layout = v;
    Invalidate();
}
void TBitBtn::SetMargin(int v)
{
    // Values below -1 are raised to -1, the automatic setting in TButtonFace::Draw.
    FFace.Margin = std::max(-1, v);
    Invalidate();
}
void TBitBtn::SetSpacing(int v)
{
    FFace.Spacing = std::max(-1, v);
    Invalidate();
}

// For a close kind the form is closed first; the weak reference catches the case where closing
// destroyed the button, and then the inherited click is skipped. Without a parent form a close
// button clicks like any other.
void TBitBtn::Click()
{
    // A close button closes its form.
    if (FKind == bkClose) {
        if (TCustomForm* f = GetParentForm(this)) {
            TWeakRef<TBitBtn> guard(this);
            f->Close();
            if (guard) TButton::Click();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::CNDrawItem(TMessage& m)
{
    auto* ds = reinterpret_cast<TDrawItemStruct*>(m.LParam);
    // The draw data arrives in LParam; with none, or without a device context, nothing is drawn
    // and Result is left as it was.
    if (!ds || !ds->DC) return;
    const bool down = ds->ItemState & ODS_SELECTED, disabled = ds->ItemState & ODS_DISABLED,
               focused = ds->ItemState & ODS_FOCUS;
    TRect r = ds->RcItem;
    // The canvas borrows the message's DC only for this draw; the catch detaches it on an
    // exception too, so the canvas never keeps the handle past the message.
    FCanvas->SetHandle(ds->DC);
    try {
        bool isDefault = Default();
        // When the form's active control is a button, the outline goes to whichever button is
        // active, overriding the Default property.
        if (TCustomForm* f = GetParentForm(this))
            if (auto* b = DynamicCast<TCustomButton>(f->ActiveControl())) isDefault = b == this;
        if (isDefault || focused) {
            // The default button's dark outline.
            FCanvas->Brush()->SetColor(clWindowFrame);
            FCanvas->FrameRect(r);
            InflateRect(r, -1, -1);
        }
        DrawThemedFrameControl(ds->DC, r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
        FCanvas->Font()->Assign(Font());
        TButtonFace face = FFace;
        face.Glyph = Glyph();
        // The face is drawn 2 pixels inside the frame (3 with the outline), and a pressed button
        // shifts its glyph and caption by (1,1).
        InflateRect(r, -2, -2);
        TRect text = face.Draw(FCanvas.get(), r, down ? Point(1, 1) : Point(0, 0), Caption(),
                               disabled ? bsDisabled : down ? bsDown : bsUp, true);
        if (focused) {
            // The focus rectangle sits 4 pixels inside the item's full rectangle, whether or not
            // the outline was drawn.
            TRect f = ds->RcItem;
            InflateRect(f, -4, -4);
            FCanvas->Brush()->SetColor(clBtnFace);
            FCanvas->DrawFocusRect(f);
        }
        (void)text;
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
    // Result 1 tells the sender that the item was drawn.
    m.Result = 1;
}

// ---- speed button ----------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 23, 22);
    TControlStyle cs = ControlStyle();
    cs.Exclude(csClickEvents);   // the button decides when it was clicked
    cs.Include(csCaptureMouse);
    cs.Include(csDoubleClicks);
    SetControlStyle(cs);
    SetParentFont(true);
    // Glyph changes only repaint; unlike TBitBtn there is no kind picture to drop.
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* v)
{
    FGlyph->Assign(v);
    if (v && !v->Empty() && v->Height() > 0 && v->Width() % v->Height() == 0)
        FFace.NumGlyphs = std::clamp(v->Width() / v->Height(), 1, 4);
    // The face points at the owned glyph; Paint still passes null when it is empty.
    FFace.Glyph = FGlyph.get();
    Invalidate();
}
void TSpeedButton::SetNumGlyphs(int v)
{
    FFace.NumGlyphs = std::clamp(v, 1, 4);
    Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout v)
{
    FFace.Layout = v;
    Invalidate();
}
void TSpeedButton::SetMargin(int v)
{
    FFace.Margin = std::max(-1, v);
    Invalidate();
}
void TSpeedButton::SetSpacing(int v)
{
    FFace.Spacing = std::max(-1, v);
    Invalidate();
}
void TSpeedButton::SetFlat(bool v)
{
    FFlat = v;
    Invalidate();
}
void TSpeedButton::SetTransparent(bool v)
{
    FTransparent = v;
    Invalidate();
}

// The broadcast makes the other buttons of the new group copy this button's AllowAllUp and, if
// this one is down, come up.
void TSpeedButton::SetGroupIndex(int v)
{
    if (FGroupIndex == v) return;
    FGroupIndex = v;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v)
{
    if (FAllowAllUp == v) return;
    FAllowAllUp = v;
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool v)
{
    // An ungrouped button can never stay down.
    if (FGroupIndex == 0) v = false;
    if (v == FDown) return;
    // The one button down in a group stays down unless all may be up.
    if (FDown && !FAllowAllUp) return;
    FDown = v;
    FState = v ? bsExclusive : bsUp;
    Invalidate();
    // Going down broadcasts to the group. With A down and B set down, A receives the message with
    // a down sender and comes up, so only one stays down.
    if (v) UpdateExclusive();
}

void TSpeedButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !Parent()) return;
    // WParam carries the group index and LParam this button; Parent()->Broadcast delivers it to
    // the siblings.
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
    Parent()->Broadcast(m);
}

void TSpeedButton::CMButtonPressed(TMessage& m)
{
    auto* sender = reinterpret_cast<TSpeedButton*>(m.LParam);
    // Messages for other groups, from this button itself or with no sender are ignored.
    if (int(m.WParam) != FGroupIndex || sender == this || !sender) return;
    if (sender->Down() && FDown) {
        FDown = false;
        FState = bsUp;
        Invalidate();
    }
    // Every message copies the sender's AllowAllUp, so after any change or press the whole group
    // shares one setting.
    FAllowAllUp = sender->AllowAllUp();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::ActionChange(TObject* sender, bool checkDefaults)
{
    TGraphicControl::ActionChange(sender, checkDefaults);
    auto* a = DynamicCast<TCustomAction>(sender);
    if (!a) return;
    // The group index comes from the action when defaults are not being checked, or when the
    // button has no group yet; a zero group index in the action leaves it alone.
    if (!checkDefaults || FGroupIndex == 0) {
        if (a->GroupIndex() > 0) SetGroupIndex(a->GroupIndex());
    }
    if (FGroupIndex != 0 && (!checkDefaults || !FDown)) {
        // Following the action: the button comes up even where the group would keep it down.
        bool keep = FAllowAllUp;
        // AllowAllUp is raised for the call so that SetDown(false) can bring a down button up,
        // then restored.
        FAllowAllUp = true;
        SetDown(a->Checked());
        FAllowAllUp = keep;
    }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    // Only the left button on an enabled control starts tracking; a button already down keeps its
    // held look while pressed.
    if (button != mbLeft || !Enabled()) return;
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    const bool inside = x >= 0 && x < ClientWidth() && y >= 0 && y < ClientHeight();
    // A down button keeps its held look; any other looks pressed only while the pointer is inside
    // the client area.
    TButtonState s = FDown ? bsExclusive : inside ? bsDown : bsUp;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The inherited MouseUp may run handlers that free the button; the weak reference notices that
    // before any member is touched.
    TWeakRef<TSpeedButton> guard(this);
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!guard || !FDragging) return;
    FDragging = false;
    const bool inside = x >= 0 && x < ClientWidth() && y >= 0 && y < ClientHeight();
    // An ungrouped button always comes back up. A grouped one released inside toggles through
    // SetDown, which keeps a down button down when not all may be up. Released outside, it only
    // restores its look, with no click.
    if (FGroupIndex == 0) {
        FState = bsUp;
        Invalidate();
    } else if (inside) {
        SetDown(!FDown);
        if (FDown) FState = bsExclusive;
    } else {
        FState = FDown ? bsExclusive : bsUp;
    }
    Invalidate();
    // The click comes last, after the look has settled, and only for a release inside.
    if (inside) Click();
}

void TSpeedButton::CMMouseEnter2(TMessage& m)
{
    inherited::Dispatch(m);
    // Hover is tracked only while enabled; flat buttons repaint because their edge depends on it.
    if (!FMouseInControl && Enabled()) {
        FMouseInControl = true;
        if (FFlat) Invalidate();
    }
}
void TSpeedButton::CMMouseLeave2(TMessage& m)
{
    inherited::Dispatch(m);
    if (FMouseInControl) {
        FMouseInControl = false;
        if (FFlat) Invalidate();
    }
}
void TSpeedButton::CMEnabledChanged2(TMessage& m)
{
    // Disabling clears the hover flag before the inherited handling, so a flat edge does not stay
    // drawn.
    if (!Enabled()) FMouseInControl = false;
    inherited::Dispatch(m);
    Invalidate();
}

void TSpeedButton::CMDialogChar(TMessage& m)
{
    // The caption's accelerator clicks an enabled, visible button, and Result 1 marks the key as
    // handled.
    if (Enabled() && Visible() && IsAccelChar(WORD(m.WParam), Caption())) {
        Click();
        m.Result = 1;
    }
}

void TSpeedButton::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    // A disabled control always shows as disabled, and a stored disabled state shows as up once
    // the control is enabled again.
    const TButtonState state = !Enabled() ? bsDisabled : FState == bsDisabled ? bsUp : FState;
    const bool pressed = state == bsDown || state == bsExclusive;
    // The background is painted except on a flat, transparent button that is not pressed, where
    // the parent shows through.
    if (!FFlat || !FTransparent || pressed) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(state == bsExclusive && !FFlat ? clBtnHighlight : clBtnFace);
        if (!FFlat) {
            DrawThemedFrameControl(c->Handle(), r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
            if (state == bsExclusive) {
                // Held down: a lighter face inside the sunken edge.
                TRect in = r;
                InflateRect(in, -2, -2);
                c->FillRect(in);
            }
        } else {
            c->FillRect(r);
        }
    }
    // A flat button gets an edge only when pressed (sunken) or when hovered while enabled
    // (raised).
    if (FFlat && (pressed || (FMouseInControl && state != bsDisabled))) {
        TRect e = r;
        DrawEdge(c->Handle(), e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    c->Font()->Assign(Font());
    TRect inner = r;
    InflateRect(inner, -1, -1);
    TButtonFace face = FFace;
    // An empty glyph is passed as null, so Draw lays out the caption alone.
    face.Glyph = FGlyph->Empty() ? nullptr : FGlyph.get();
    face.Draw(c, inner, pressed ? Point(1, 1) : Point(0, 0), Caption(), state, FTransparent);
}
