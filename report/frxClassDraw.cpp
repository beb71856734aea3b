// Views at run time: drawing (geometry, background, frame, shapes, lines,
// pictures, text), expression expansion, and the text object's data step,
// formatting, measuring and splitting through the text renderer.
#include "frxClass.h"
#include "frxDrawText.h"

#include "DateUtils.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "Metafile.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Windows.h"
#include "frxUtils.h"

#include <algorithm>
#include <cmath>

namespace {

int RoundI(double v)
{
    // Rounds to the nearest integer. Non-finite input gives 0, and results are clamped to ±1e9 so
    // the int conversion cannot overflow.
    if (!std::isfinite(v)) return 0;
    double r = std::nearbyint(v);
    if (r > 1e9) return 1000000000;
    if (r < -1e9) return -1000000000;
    return int(r);
}

bool HasSide(const TfrxFrame* f, TfrxFrameType t) { return f->Typ.Contains(t); }

// The first occurrence of what, compared without regard to ASCII case.
size_t FindNoCase(const std::string& text, const std::string& what)
{
    // An empty needle or a text shorter than it gives npos. Both strings are upper-cased so the
    // search ignores ASCII case; the index found also holds for the original text because that
    // mapping keeps the length.
    if (what.empty() || text.size() < what.size()) return std::string::npos;
    std::string u = UpperCase(text), w = UpperCase(what);
    return u.find(w);
}

// The expression of the opening delimiter at pos (1-based): true with
// start and end (1-based, end the last character of the closing delimiter)
// when a matching closing delimiter exists.
bool FindExpression(const std::string& s, const std::string& open, const std::string& close, int pos,
                    std::string& expr, int& start, int& end)
{
    // A sentinel character ends the text, so an unmatched delimiter (whose
    // end the scanner reports at the text's end) is never taken for a match.
    const std::string t = s + '\x01';
    start = pos;
    end = pos;
    // A match needs the end to lie within the original text and not on the sentinel. The span must
    // also be long enough for both delimiters, and the text ending at end must be the closing
    // delimiter. For "a[x]b" at pos 2, end is 4: 4 ≤ 5, 4 ≥ 2+1+1-1, and s[3] is ']'.
    expr = frxUtils::ExtractBracketedExpression(t, open, close, start, end);
    return end <= int(s.size()) && end >= start + int(open.size() + close.size()) - 1 &&
           s.compare(size_t(end) - close.size(), close.size(), close) == 0;
}

}  // namespace

// ---- view --------------------------------------------------------------------------------------

std::string TfrxView::ExpandExpressions(const std::string& text)
{
    TfrxReport* r = Report();
    // Each bracketed expression is evaluated through the report and replaced by its string value.
    // Without a report or any '[' the text comes back unchanged.
    if (!r || text.find('[') == std::string::npos) return text;
    std::string s = text;
    int i = 1;
    while (i <= int(s.size())) {
        unsigned char c = static_cast<unsigned char>(s[size_t(i - 1)]);
        if (c != '[') {
            ++i;
            continue;
        }
        int start = i, end = i;
        std::string expr;
        if (!FindExpression(s, "[", "]", i, expr, start, end)) break;   // no match: the scan ends
        std::string value = VarToStr(r->Calc(expr));
        s = s.substr(0, size_t(start - 1)) + value + s.substr(size_t(end));
        // Scanning resumes just after the inserted value, so brackets inside a result are never
        // expanded. For "Total [1+1] items", the '[' at 7 ends at 11 and the value "2" is
        // inserted; i then becomes 8.
        i = start + int(value.size());
    }
    return s;
}

void TfrxView::GetData()
{
    if (TagStr.find('[') != std::string::npos) TagStr = ExpandExpressions(TagStr);
    if (URL.find('[') != std::string::npos) URL = ExpandExpressions(URL);
}

// Maps the object's absolute box to device pixels as FX = round(offsetX + scaleX·AbsLeft), and
// likewise for the other edges. With a drop shadow, the right and bottom edges are pulled in by
// the scaled shadow width so the shadow fits inside the object. For example, AbsLeft 10, Width
// 100, scale 2, offset 5 give FX 25 and FX1 225, and a shadow of 4 makes FX1 217. The frame width
// is scaled horizontally only.
void TfrxView::PrepareDraw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    FCanvas = canvas;
    FScaleX = scaleX;
    FScaleY = scaleY;
    FOffsetX = offsetX;
    FOffsetY = offsetY;
    const double l = AbsLeft(), t = AbsTop();
    FX = RoundI(offsetX + scaleX * l);
    FY = RoundI(offsetY + scaleY * t);
    FX1 = RoundI(offsetX + scaleX * (l + Width()));
    FY1 = RoundI(offsetY + scaleY * (t + Height()));
    if (Frame()->DropShadow) {
        FX1 -= RoundI(scaleX * Frame()->ShadowWidth);
        FY1 -= RoundI(scaleY * Frame()->ShadowWidth);
    }
    FDX = FX1 - FX;
    FDY = FY1 - FY;
    FFrameWidth = RoundI(scaleX * Frame()->Width);
}

void TfrxView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    PaintBackground();
    PaintFrame();
}

void TfrxView::PaintBackground()
{
    if (!FCanvas) return;
    TBrush* b = FCanvas->Brush();
    // clNone skips the fill. A non-solid brush style then draws a hatch in the frame colour,
    // outlined by a pen in the fill colour, or white when there is none. The brush is set back to
    // solid afterwards so later fills are not hatched.
    if (Color != clNone) {
        b->SetStyle(bsSolid);
        b->SetColor(Color);
        FCanvas->FillRect(Rect(FX, FY, FX1, FY1));
    }
    if (BrushStyle != frxEnums::bsSolid) {
        b->SetStyle(TBrushStyle(BrushStyle));
        b->SetColor(Frame()->Color);
        FCanvas->Pen()->SetColor(Color == clNone ? clWhite : Color);
        FCanvas->Pen()->SetStyle(psSolid);
        FCanvas->Pen()->SetWidth(1);
        // One is added to the right and bottom because Rectangle leaves out its right and bottom
        // edges.
        FCanvas->Rectangle(FX, FY, FX1 + 1, FY1 + 1);
        b->SetStyle(bsSolid);
    }
}

void TfrxView::DrawThickLine(int x1, int y1, int x2, int y2, int w)
{
    if (!FCanvas) return;
    // A thick line is built from w one-pixel lines offset across its direction: in y for mostly
    // horizontal lines, in x otherwise. The offsets run from -(w/2) to w-1-w/2, so w=4 gives -2..1
    // and w=3 gives -1..1. A width of zero or less counts as 1.
    if (w <= 0) w = 1;
    const bool horizontal = std::abs(y2 - y1) < std::abs(x2 - x1);
    for (int k = -(w / 2); k <= w - 1 - w / 2; ++k) {
        if (horizontal) {
            FCanvas->MoveTo(x1, y1 + k);
            FCanvas->LineTo(x2, y2 + k);
        } else {
            FCanvas->MoveTo(x1 + k, y1);
            FCanvas->LineTo(x2 + k, y2);
        }
    }
}

void TfrxView::PaintFrame()
{
    if (!FCanvas) return;
    TfrxFrame* f = Frame();
    TPen* pen = FCanvas->Pen();
    // The shadow is drawn even when the frame has no sides. It is a band down the right edge
    // starting a pixels below the top, and a band under the bottom shifted c pixels right; each is
    // centred half its width beyond the edge.
    if (f->DropShadow) {
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(f->ShadowColor);
        int a = RoundI(f->ShadowWidth * FScaleX);
        DrawThickLine(FX1 + a / 2, FY + a, FX1 + a / 2, FY1, a);
        int c = RoundI(f->ShadowWidth * FScaleY);
        DrawThickLine(FX + c, FY1 + c / 2, FX1 + c, FY1 + c / 2, c);
    }
    if (f->Typ.Empty() || f->Color == clNone || f->Width == 0) return;
    const int fw = std::max(1, FFrameWidth);
    pen->SetColor(f->Color);
    // Dashed styles map straight onto the pen style, while solid and double use a solid pen. The
    // pen width stays 1 because thickness comes from DrawThickLine.
    const bool dashed = f->Style != fsSolid && f->Style != fsDouble;
    pen->SetStyle(dashed ? TPenStyle(int(f->Style)) : psSolid);
    pen->SetWidth(1);
    FCanvas->Brush()->SetStyle(bsSolid);
    if (f->Style != fsSolid) {
        if (Color == clNone) FCanvas->Brush()->SetStyle(bsClear);
        else FCanvas->Brush()->SetColor(Color);
    }
    auto line = [&](int x1, int y1, int x2, int y2) { DrawThickLine(x1, y1, x2, y2, fw); };
    if (f->Style != fsDouble) {
        if (HasSide(f, ftLeft)) line(FX, FY, FX, FY1);
        if (HasSide(f, ftRight)) line(FX1, FY, FX1, FY1);
        if (HasSide(f, ftTop)) line(FX, FY, FX1, FY);
        // A one-pixel bottom line is extended by one pixel because LineTo leaves out its end
        // point; this way the bottom-right corner pixel is drawn.
        if (HasSide(f, ftBottom)) line(FX, FY1, fw == 1 ? FX1 + 1 : FX1, FY1);
        return;
    }
    // Double: two lines fw apart around each side, corners meeting.
    const bool L = HasSide(f, ftLeft), R = HasSide(f, ftRight), Tp = HasSide(f, ftTop), B = HasSide(f, ftBottom);
    // Each double side has an outer line shifted by outer (negative on the left and top) and an
    // inner line shifted the other way. Where an adjoining side exists, the outer line reaches fw
    // further and the inner line stops fw short, so the corners meet. With fw 2 and top and bottom
    // present, the left side draws x=FX-2 from FY-2 to FY1+2 and x=FX+2 from FY+2 to FY1-2.
    auto vertical = [&](int x, int outer, bool nearN, bool farN) {
        int o0 = FY - (nearN ? fw : 0), o1 = FY1 + (farN ? fw : 0);
        int i0 = FY + (nearN ? fw : 0), i1 = FY1 - (farN ? fw : 0);
        DrawThickLine(x + outer, o0, x + outer, o1, 1);
        DrawThickLine(x - outer, i0, x - outer, i1, 1);
    };
    auto horizontal = [&](int y, int outer, bool nearN, bool farN) {
        int o0 = FX - (nearN ? fw : 0), o1 = FX1 + (farN ? fw : 0);
        int i0 = FX + (nearN ? fw : 0), i1 = FX1 - (farN ? fw : 0);
        DrawThickLine(o0, y + outer, o1, y + outer, 1);
        DrawThickLine(i0, y - outer, i1, y - outer, 1);
    };
    if (L) vertical(FX, -fw, Tp, B);
    if (R) vertical(FX1, fw, Tp, B);
    if (Tp) horizontal(FY, -fw, L, R);
    if (B) horizontal(FY1, fw, L, R);
}

void TfrxShapeView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    if (!canvas) return;
    TPen* pen = canvas->Pen();
    pen->SetColor(Frame()->Color);
    pen->SetWidth(std::max(1, FFrameWidth));
    // A double frame style draws the shape with a clear pen, so only its fill shows.
    pen->SetStyle(Frame()->Style == fsDouble ? psClear : TPenStyle(int(Frame()->Style)));
    // The opaque background mode fills the gaps of hatches and dashes with the background colour.
    SetBkMode(canvas->Handle(), OPAQUE);
    auto drawShape = [&]() {
        switch (Shape) {
        case skRectangle: canvas->Rectangle(FX, FY, FX1 + 1, FY1 + 1); break;
        case skEllipse: canvas->Ellipse(FX, FY, FX1 + 1, FY1 + 1); break;
        case skRoundRectangle: {
            // The corner size is a quarter of the smaller side: a 100×40 box gives 10.
            int d = std::min(FDX, FDY) / 4;
            canvas->RoundRect(FX, FY, FX1 + 1, FY1 + 1, d, d);
            break;
        }
        case skTriangle:
            // The polygon repeats its first point, closing the triangle explicitly.
            canvas->Polygon({Point(FX1, FY1), Point(FX, FY1), Point(FX + FDX / 2, FY), Point(FX1, FY1)});
            break;
        case skDiamond:
            canvas->Polygon({Point(FX + FDX / 2, FY), Point(FX1, FY + FDY / 2), Point(FX + FDX / 2, FY1),
                             Point(FX, FY + FDY / 2)});
            break;
        case skDiagonal1: DrawThickLine(FX, FY1, FX1, FY, FFrameWidth); break;
        case skDiagonal2: DrawThickLine(FX, FY, FX1, FY1, FFrameWidth); break;
        }
    };
    TBrush* b = canvas->Brush();
    // With a solid brush style, one pass is drawn, using a clear brush when there is no colour.
    // With a hatch, a solid fill pass comes first when there is a colour, and the hatch in the
    // frame colour is drawn over it.
    if (BrushStyle == frxEnums::bsSolid) {
        if (Color == clNone) b->SetStyle(bsClear);
        else {
            b->SetStyle(bsSolid);
            b->SetColor(Color);
        }
        drawShape();
    } else {
        if (Color != clNone) {
            b->SetStyle(bsSolid);
            b->SetColor(Color);
            drawShape();
        }
        b->SetStyle(TBrushStyle(BrushStyle));
        b->SetColor(Frame()->Color);
        drawShape();
    }
    b->SetStyle(bsSolid);
}

void TfrxCustomLineView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // A straight line collapses its smaller dimension to zero and is drawn as a single frame side.
    // A box no wider than it is tall becomes a vertical left edge; a wider one becomes a
    // horizontal top edge. Both the object's size and its frame sides are changed for good.
    if (!Diagonal) {
        if (Width() <= Height()) {
            SetWidth(0);
            Frame()->Typ = TfrxFrameTypes{ftLeft};
        } else {
            SetHeight(0);
            Frame()->Typ = TfrxFrameTypes{ftTop};
        }
        PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
        PaintFrame();
        return;
    }
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    // A diagonal runs from the top-left to the bottom-right of the box. Nothing is drawn without a
    // canvas, a frame colour or a frame width, and the double style is drawn solid.
    if (!canvas || Frame()->Color == clNone || Frame()->Width == 0) return;
    if (Color == clNone) canvas->Brush()->SetStyle(bsClear);
    else canvas->Brush()->SetColor(Color);
    canvas->Pen()->SetColor(Frame()->Color);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(Frame()->Style == fsDouble ? psSolid : TPenStyle(int(Frame()->Style)));
    DrawThickLine(FX, FY, FX1, FY1, FFrameWidth);
}

void TfrxPictureView::GetData()
{
    TfrxView::GetData();
    // Only a blob field is read. Its bytes are loaded into the picture, or the picture is cleared
    // when they are empty or of no known kind.
    if (!HasDataField() || !DataSet()->IsBlobField(DataField)) return;
    TMemoryStream ms;
    DataSet()->AssignBlobTo(DataField, &ms);
    std::string bytes(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
    if (bytes.size() >= 8) {
        auto w16 = [&](size_t o) { return uint16_t(uint8_t(bytes[o]) | (uint8_t(bytes[o + 1]) << 8)); };
        uint32_t len = uint32_t(uint8_t(bytes[4])) | (uint32_t(uint8_t(bytes[5])) << 8) |
                       (uint32_t(uint8_t(bytes[6])) << 16) | (uint32_t(uint8_t(bytes[7])) << 24);
        // An 8-byte prefix is dropped when the first 16-bit word is 1, the second is 0x0100, and
        // bytes 4–7 as a little-endian length equal the remaining size. A 108-byte blob with
        // length 100 keeps its last 100 bytes.
        if (w16(0) == 1 && w16(2) == 0x0100 && len == bytes.size() - 8) bytes.erase(0, 8);
    }
    TfrxGraphicKind kind = bytes.empty() ? gkNone : TfrxPicture::Sniff(bytes);
    if (kind == gkNone) Picture()->Clear();
    else Picture()->SetData(kind, bytes);
}

void TfrxPictureView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    PaintBackground();
    TfrxPicture* p = Picture();
    if (canvas && !p->Empty() && p->Width() > 0 && p->Height() > 0) {
        TRect r = Rect(FX, FY, FX1, FY1);
        const int w = p->Width(), h = p->Height();
        // Stretched without aspect keeping, the picture fills the box. Keeping the aspect ratio
        // uses the smaller factor. For a 200×100 box and a 100×100 picture, kx is 2 and ky is 1,
        // so Right = Left+100; centring then gives dx = (200+0-100)/2 = 50.
        if (Stretched) {
            if (KeepAspectRatio) {
                double kx = double(FDX) / w, ky = double(FDY) / h;
                if (ky > kx) r.Bottom = r.Top + RoundI(h * kx);
                else r.Right = r.Left + RoundI(w * ky);
                if (Center) {
                    int dx = (FDX + r.Left - r.Right) / 2, dy = (FDY + r.Top - r.Bottom) / 2;
                    r.Left += dx; r.Right += dx; r.Top += dy; r.Bottom += dy;
                }
            }
        } else {
            // Unstretched pictures keep their natural size times the scale, optionally centred in
            // the box.
            if (Center) {
                int dx = (FDX - RoundI(scaleX * w)) / 2, dy = (FDY - RoundI(scaleY * h)) / 2;
                r.Left += dx; r.Top += dy;
            }
            r.Right = r.Left + RoundI(scaleX * w);
            r.Bottom = r.Top + RoundI(scaleY * h);
        }
        // The graphic is decoded from the stored bytes on every draw, according to its kind. An
        // unknown kind draws nothing.
        TPicture pic;
        try {
            TMemoryStream ms;
            ms.Write(p->Data().data(), int64_t(p->Data().size()));
            ms.SetPosition(0);
            std::unique_ptr<TGraphic> g;
            switch (p->Kind()) {
            case gkJPEG: g = std::make_unique<TJPEGImage>(); break;
            case gkIcon: g = std::make_unique<TIcon>(); break;
            case gkBitmap: g = std::make_unique<TBitmap>(); break;
            case gkMetafile: g = std::make_unique<TMetafile>(); break;
            default: break;
            }
            if (g) {
                g->LoadFromStream(&ms);
                frxUtils::DrawGraphic(canvas, r, g.get());
            }
        } catch (const std::exception&) {
            // A picture the graphics library cannot read shows as empty.
        }
    }
    // The frame is drawn last, so it lies over the picture.
    PaintFrame();
}

// ---- report page ------------------------------------------------------------------------------

void TfrxReportPage::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // Only the background picture is drawn. It is resized on each call to the printable area
    // (paper minus margins, converted by fr01cm, less 1) and shifted by the scaled left and top
    // margins.
    TfrxPictureView* back = FBackground.get();
    back->SetWidth((PaperWidth() - LeftMargin - RightMargin) * fr01cm - 1);
    back->SetHeight((PaperHeight() - TopMargin - BottomMargin) * fr01cm - 1);
    back->Draw(canvas, scaleX, scaleY, offsetX + LeftMargin * fr01cm * scaleX, offsetY + TopMargin * fr01cm * scaleY);
}

// ---- text object -----------------------------------------------------------------------------

TfrxDrawText& TfrxCustomMemoView::Renderer() const
{
    // Uses the report's renderer, or the global one when there is no report. Because the renderer
    // is shared, callers hold a TfrxDrawTextLock while using it.
    if (TfrxReport* r = Report()) return r->DrawText();
    return TfrxDrawText::Global();
}

double TfrxCustomMemoView::VerticalExtra() const
{
    const TfrxFrame* f = Frame();
    double r = 2 * GapY;
    if (HasSide(f, ftTop)) r += (f->Width - 1) / 2;
    if (HasSide(f, ftBottom)) r += f->Width / 2;
    if (f->DropShadow) r += f->ShadowWidth;
    return r;
}

double TfrxCustomMemoView::HorizontalExtra() const
{
    const TfrxFrame* f = Frame();
    double r = 2 * GapX;
    if (HasSide(f, ftLeft)) r += (f->Width - 1) / 2;
    if (HasSide(f, ftRight)) r += f->Width / 2;
    if (f->DropShadow) r += f->ShadowWidth;
    return r;
}

void TfrxCustomMemoView::PrepareDraw(TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                     double offsetY)
{
    TfrxView::PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const TfrxFrame* f = Frame();
    // Insets the device box by half the scaled frame widths and the scaled gaps. The right and
    // bottom get +1 to match the inclusive FX1/FY1. At scale 1, with FX 0, FX1 100, GapX 2 and no
    // frame, the text runs from 2 to 99.
    int gx = RoundI(scaleX * GapX), gy = RoundI(scaleY * GapY);
    int l = HasSide(f, ftLeft) ? RoundI((scaleX * f->Width - 1) / 2) : 0;
    int t = HasSide(f, ftTop) ? RoundI((scaleY * f->Width - 1) / 2) : 0;
    int r = HasSide(f, ftRight) ? RoundI(scaleX * f->Width / 2) : 0;
    int b = HasSide(f, ftBottom) ? RoundI(scaleY * f->Width / 2) : 0;
    FTextRect = Rect(FX + l + gx, FY + t + gy, FX1 - r - gx + 1, FY1 - b - gy + 1);
}

void TfrxCustomMemoView::ApplyRendererFont(TfrxDrawText& d)
{
    // Measuring and drawing use the highlight font while a highlight is active.
    d.ApplyFont(Highlight()->Active ? Highlight()->Font() : Font());
}

namespace {
std::vector<std::string> Paragraphs(TStringList* memo)
{
    std::vector<std::string> r;
    r.reserve(size_t(memo->Count()));
    for (int i = 0; i < memo->Count(); ++i) r.push_back((*memo)[i]);
    return r;
}
}

void TfrxCustomMemoView::PrepareRenderer(TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                         double offsetY)
{
    TfrxDrawText& d = Renderer();
    ApplyRendererFont(d);
    // The highlight colour is written into Color; every caller saves Color beforehand and restores
    // it.
    if (Highlight()->Active) Color = Highlight()->Color;
    d.SetLayoutOptions(WordWrap, AllowHTMLTags, Rotation(), WordBreak, RTLReading);
    d.SetSpacing(LineSpacing, CharSpacing, ParagraphGap);
    // At run time AutoWidth lays the text out in a 10000-pixel square and resizes the object to
    // the widest line. A right-aligned object keeps its right edge and a centred one its centre:
    // shrinking from 100 to 60 moves Left by 40 or by 20. The parent then realigns its children.
    if (!IsDesigning() && AutoWidth) {
        TRect big = Rect(0, 0, 10000, 10000);
        d.SetArea(big, big, 1, 1);
        d.BuildLines(Paragraphs(Memo()));
        double oldWidth = Width();
        double w = d.WidestLine() + HorizontalExtra();
        SetWidth(w);
        if (HAlign == frxClass::haRight) SetLeft(Left() + oldWidth - w);
        else if (HAlign == frxClass::haCenter) SetLeft(Left() + (oldWidth - w) / 2);
        if (Parent()) Parent()->AlignChildren();
    }
    // The first call gives the device rectangle at the real scale; the second gives the layout
    // rectangle at scale 1. Afterwards the view's drawing state is the unscaled, canvas-less one,
    // so Draw must prepare it again.
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    TRect device = FTextRect;
    PrepareDraw(nullptr, 1, 1, 0, 0);
    TRect layout = FTextRect;
    d.SetArea(layout, device, scaleX, scaleY);
    d.BuildLines(Paragraphs(Memo()));
}

namespace {
// Every mark of the page count replaced: a text drawn again (the preview
// paints a page many times) reads the same each time.
std::string WithTotalPages(const std::string& text, int total)
{
    // Matching is done on an upper-cased copy, while the pieces kept come from the original text.
    // For example, "Page [totalpages#]" with total 5 gives "Page 5".
    const std::string mark = "[TOTALPAGES#]", upper = UpperCase(text), value = IntToStr(total);
    std::string r;
    size_t from = 0;
    for (size_t p; (p = upper.find(mark, from)) != std::string::npos; from = p + mark.size())
        r += text.substr(from, p - from) + value;
    return r + text.substr(from);
}
}  // namespace

void TfrxCustomMemoView::PutTotalPages()
{
    // At design time, a data-bound object shows its binding instead, as [dataset."field"] built
    // from the dataset's user name and the field name.
    if (!IsDesigning()) {
        if (AllowExpressions) {
            const std::string text = Text();
            if (FindNoCase(text, "[TOTALPAGES#]") != std::string::npos) SetText(WithTotalPages(text, TotalPagesValue));
        }
    } else if (HasDataField()) {
        SetText("[" + DataSet()->UserName() + ".\"" + DataField + "\"]");
    }
}

void TfrxCustomMemoView::Draw(TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    PutTotalPages();
    // Color is restored on both the normal path and the exception path, because PrepareRenderer
    // may overwrite it with the highlight colour.
    const TColor savedColor = Color;
    TfrxDrawText& d = Renderer();
    TfrxDrawTextLock lock(d);
    try {
        PrepareRenderer(canvas, scaleX, scaleY, offsetX, offsetY);
        TfrxView::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
        if (canvas && Underlines && Rotation() == 0) {
            TPen* pen = canvas->Pen();
            pen->SetColor(Frame()->Color);
            pen->SetStyle(psSolid);
            pen->SetWidth(std::max(1, FFrameWidth));
            const double step = d.LineStep() * scaleY;
            // Underlines are drawn one scaled line step apart, from the top until they would reach
            // the bottom edge; a step of zero or less draws none. Rotated text gets no underlines.
            for (int k = 1;; ++k) {
                int y = FY + RoundI(k * step);
                if (y >= FY1 || step <= 0) break;
                canvas->MoveTo(FX, y);
                canvas->LineTo(FX1, y);
            }
        }
        // The text is drawn last, over the background, frame and underlines.
        if (canvas) d.DrawLines(canvas, HAlign, VAlign);
    } catch (...) {
        Color = savedColor;
        throw;
    }
    Color = savedColor;
}

double TfrxCustomMemoView::CalcHeight()
{
    TfrxDrawText& d = Renderer();
    TfrxDrawTextLock lock(d);
    ApplyRendererFont(d);
    d.SetLayoutOptions(WordWrap, AllowHTMLTags, Rotation(), WordBreak, RTLReading);
    d.SetSpacing(LineSpacing, CharSpacing, ParagraphGap);
    // AutoWidth measures in an unbounded area; otherwise the text wraps within the current text
    // rectangle at scale 1. The result is the rounded block height plus the vertical extra.
    if (AutoWidth) {
        TRect big = Rect(0, 0, 10000, 10000);
        d.SetArea(big, big, 1, 1);
    } else {
        PrepareDraw(nullptr, 1, 1, 0, 0);
        d.SetArea(FTextRect, FTextRect, 1, 1);
    }
    d.BuildLines(Paragraphs(Memo()));
    return double(RoundI(d.TextBlockHeight() + VerticalExtra()));
}

double TfrxCustomMemoView::CalcWidth()
{
    TfrxDrawText& d = Renderer();
    TfrxDrawTextLock lock(d);
    ApplyRendererFont(d);
    d.SetLayoutOptions(WordWrap, AllowHTMLTags, Rotation(), WordBreak, RTLReading);
    d.SetSpacing(LineSpacing, CharSpacing, ParagraphGap);
    TRect big = Rect(0, 0, 10000, 10000);
    d.SetArea(big, big, 1, 1);
    d.BuildLines(Paragraphs(Memo()));
    // Lines wrap only against the 10000-pixel area here, so the widest line reflects the text
    // rather than the object's current width.
    return double(RoundI(d.WidestLine() + HorizontalExtra()));
}

// StartPart must come before FitPart, which keeps consuming PartText.
void TfrxCustomMemoView::StartPart() { PartText = Text(); }

// Lays out the remaining PartText in the object's area. The part that fits becomes Text and the
// overflow goes back to PartText for the next call. Returns the spare height, or Height when there
// is none.
double TfrxCustomMemoView::FitPart()
{
    TfrxDrawText& d = Renderer();
    TfrxDrawTextLock lock(d);
    const TColor savedColor = Color;
    SetText(PartText);
    PrepareRenderer(nullptr, 1, 1, 0, 0);
    PartText = d.TakeOverflow();
    std::string fitting = d.FittingText();
    // The source text holds each paragraph followed by a line end.
    if (fitting.size() >= 2 && fitting.compare(fitting.size() - 2, 2, "\r\n") == 0) fitting.resize(fitting.size() - 2);
    SetText(fitting);
    double spare = d.SpareHeight();
    Color = savedColor;
    return spare == 0 ? Height() : spare;
}

std::string TfrxCustomMemoView::WrappedText(bool wrapped)
{
    if (!IsDesigning()) PutTotalPages();
    TfrxDrawText& d = Renderer();
    TfrxDrawTextLock lock(d);
    const TColor savedColor = Color;
    PrepareRenderer(nullptr, 1, 1, 0, 0);
    Color = savedColor;
    std::string r;
    // Wrapped output joins the laid-out lines with CRLF; otherwise the text is returned with its
    // tags stripped.
    if (wrapped) {
        for (int i = 0; i < d.LineCount(); ++i) {
            if (i) r += "\r\n";
            r += d.Line(i);
        }
        return r;
    }
    return d.StripTags(Text());
}

std::string TfrxCustomMemoView::GetComponentText()
{
    // The same mark the text step writes and drawing replaces.
    return AllowExpressions ? WithTotalPages(Text(), TotalPagesValue) : Text();
}

TfrxShownText TfrxCustomMemoView::ShownText()
{
    TfrxDrawText& d = Renderer();
    TfrxDrawTextLock lock(d);
    const TColor savedColor = Color;
    PutTotalPages();
    PrepareRenderer(nullptr, 1, 1, 0, 0);
    Color = savedColor;
    return d.ShownText(HAlign, VAlign);
}

std::string TfrxCustomMemoView::FormatValue(const Variant& value, TfrxFormat* format)
{
    // Null and empty values give an empty string. Any std::exception while formatting, and any
    // unlisted kind, falls back to VarToStr, and then to an empty string.
    if (VarIsNull(value) || VarIsEmpty(value)) return std::string();
    try {
        switch (format->Kind) {
        case fkText: return VarToStr(value);
        case fkNumeric: {
            TFormatSettings fs = FormatSettings;
            // Only a single-character decimal separator overrides the default one. A format
            // beginning with '#' is a FormatFloat picture; any other is passed to Format with the
            // value as its one argument.
            if (format->DecimalSeparator.size() == 1) fs.DecimalSeparator = format->DecimalSeparator[0];
            double v = value.AsDouble();
            if (!format->FormatStr.empty() && format->FormatStr[0] == '#')
                return FormatFloat(format->FormatStr, v, fs);
            return Format(format->FormatStr, {v}, fs);
        }
        case fkDateTime: return FormatDateTime(format->FormatStr, VarToDateTime(value));
        case fkBoolean: {
            // The format is split at its first comma into the true and false texts, so "Yes,No"
            // gives "Yes" for true. Without a comma, false gives an empty string.
            std::string f = format->FormatStr;
            size_t c = f.find(',');
            std::string yes = f.substr(0, c), no = c == std::string::npos ? std::string() : f.substr(c + 1);
            bool isTrue = false;
            try {
                isTrue = VarCmpOp(value, Variant(true), opCmpEQ);
            } catch (const std::exception&) {
                isTrue = false;
            }
            return isTrue ? yes : no;
        }
        }
    } catch (const std::exception&) {
    }
    try {
        return VarToStr(value);
    } catch (const std::exception&) {
        return std::string();
    }
}

namespace {
bool IsZero(const Variant& v)
{
    // Only numeric values equal to zero count. Strings, null and empty values never do, so a text
    // "0" is not hidden.
    if (VarIsNull(v) || VarIsEmpty(v) || VarIsStr(v)) return false;
    try {
        return VarIsNumeric(v) && v.AsDouble() == 0;
    } catch (const std::exception&) {
        return false;
    }
}
}

std::string TfrxCustomMemoView::CalcAndFormat(const std::string& expression)
{
    std::string expr = expression;
    TfrxFormat* format = DisplayFormat();
    TfrxFormat temp;
    // A " #" suffix sets an inline format: its first letter picks the kind and the rest is the
    // format string. An empty suffix still replaces the display format with a default-constructed
    // one.
    size_t hash = expr.find(" #");
    if (hash != std::string::npos) {
        std::string f = expr.substr(hash + 2);
        expr = expr.substr(0, hash);
        if (!f.empty()) {
            char k = f[0];
            temp.FormatStr = f.substr(1);
            switch (k) {
            case 'B': case 'b': temp.Kind = fkBoolean; break;
            case 'D': case 'T': case 'd': case 't': temp.Kind = fkDateTime; break;
            case 'N': case 'n':
                temp.Kind = fkNumeric;
                // Every ',', '-' or '.' becomes '.', and the last one seen becomes the decimal
                // separator. "Amount #N0,00" evaluates "Amount" with format "0.00" and separator
                // ",".
                for (char& c : temp.FormatStr)
                    if (c == ',' || c == '-' || c == '.') {
                        temp.DecimalSeparator = std::string(1, c);
                        c = '.';
                    }
                break;
            default: temp.Kind = fkText; break;
            }
        }
        format = &temp;
    }
    // The page count is not known yet, so the mark itself is stored; PutTotalPages replaces it at
    // draw time.
    if (SameText(Trim(expr), "TOTALPAGES#")) {
        Value = Variant(std::string("[TotalPages#]"));
    } else {
        Value = Report()->Calc(expr);
    }
    if (HideZeros && IsZero(Value)) return std::string();
    return FormatValue(Value, format);
}

void TfrxCustomMemoView::GetData()
{
    TfrxView::GetData();
    TfrxReport* report = Report();
    if (HasDataField()) {
        TfrxDataSet* ds = DataSet();
        const bool plain = DisplayFormat()->Kind == fkText;
        std::string text;
        // When ReadField fails, the field is read as a blob and its bytes become the text. For the
        // text format kind, ReadField supplies the text directly; other kinds format Value.
        if (!ds->ReadField(DataField, Value, plain ? &text : nullptr)) {
            TMemoryStream ms;
            ds->AssignBlobTo(DataField, &ms);
            SetText(std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size())));
        } else {
            if (!plain) SetText(FormatValue(Value, DisplayFormat()));
            else SetText(text);
            if (HideZeros && IsZero(Value)) SetText(std::string());
        }
    } else if (AllowExpressions && report) {
        // Delimiters are given as "open,close". Without a comma, close is empty and nothing is
        // expanded.
        std::string delims = ExpressionDelimiters;
        size_t comma = delims.find(',');
        std::string open = delims.substr(0, comma);
        std::string close = comma == std::string::npos ? std::string() : delims.substr(comma + 1);
        std::string s = Text();
        if (!open.empty() && !close.empty() && s.find(open) != std::string::npos) {
            size_t i = 0;
            while (i < s.size()) {
                unsigned char c = static_cast<unsigned char>(s[i]);
                // Bytes at 0x80 or above are never taken as the start of an opening delimiter.
                if (c >= 0x80 || s.compare(i, open.size(), open) != 0) {
                    ++i;
                    continue;
                }
                int start = 0, end = 0;
                std::string expr;
                if (!FindExpression(s, open, close, int(i) + 1, expr, start, end))
                    break;   // no matching closing delimiter: the scan ends
                std::string value = CalcAndFormat(expr);
                s = s.substr(0, size_t(start - 1)) + value + s.substr(size_t(end));
                // i is 0-based while start is 1-based, so the scan resumes just past the inserted
                // value and never re-expands it.
                i = size_t(start - 1) + value.size();
            }
            SetText(s);
        }
    }
    if (report) report->SetCurrentValue(Value);
    Highlight()->Active = false;
    const std::string& condition = Highlight()->Condition;
    // The highlight condition is evaluated only when it has a non-blank character. A null result,
    // or one that cannot be read as a boolean, leaves the highlight off.
    if (report && std::any_of(condition.begin(), condition.end(),
                              [](char c) { return static_cast<unsigned char>(c) > ' '; })) {
        Variant v = report->Calc(Highlight()->Condition);
        try {
            Highlight()->Active = !VarIsNull(v) && v.AsBoolean();
        } catch (const std::exception&) {
            Highlight()->Active = false;
        }
    }
    if (SuppressRepeated) {
        std::string t = Text();
        // A text equal to the last stored one is blanked. LastValue changes only when the text
        // differs.
        if (!VarIsNull(LastValue) && VarIsStr(LastValue) && VarToStr(LastValue) == t) SetText(std::string());
        else LastValue = Variant(t);
    }
    // The part that fits stays here and the rest moves to the next object, with expressions turned
    // off there so the moved text is not evaluated again.
    if (TfrxCustomMemoView* next = FlowTo()) {
        StartPart();
        FitPart();
        next->SetText(PartText);
        next->AllowExpressions = false;
    }
}
