/*
 * Gives the dot-matrix page, text and line objects their grid behaviour: positions, sizes and
 * paper dimensions snap to whole character cells of fr1CharX by fr1CharY, and each object carries
 * a printer font style set in place of a screen font. ApplyFont turns that set into the fixed
 * screen font, and every place that changes a style calls it again. An object that follows its
 * parent's font takes the enclosing page's style. Giving it its own style turns ParentFont off,
 * and a page's new style reaches its following objects by setting ParentFont on them again. The
 * Define functions publish the streamed properties, and Initialize registers the three classes
 * once.
 */
#include "frxDMPClass.h"

#include "SysUtils.h"
#include "TypInfo.h"
#include "frxRes.h"

#include <cmath>

namespace {

using Props = std::vector<TPropInfo>;

// Gives a whole number of cells in the same units: RoundTo(25, 9.6) is 3 cells, 28.8, while
// TruncTo(25, 9.6) is 2 cells, 19.2.
double RoundTo(double x, double cell) { return double(Round(x / cell)) * cell; }
double TruncTo(double x, double cell) { return double(Trunc(x / cell)) * cell; }

// Returns the nearest enclosing dot-matrix page up the parent chain, or null when the object sits
// on no such page.
TfrxDMPPage* DMPPageOf(const TfrxComponent* c)
{
    for (TfrxComponent* p = c->Parent(); p; p = p->Parent())
        if (auto* page = DynamicCast<TfrxDMPPage>(p)) return page;
    return nullptr;
}

// The style an object made inside a page takes: the page's while it
// follows its parent's font. The base class took its parent before this
// class was there to hear of it (a layout being loaded makes its objects so).
TfrxDMPFontStyles InheritedStyle(const TfrxComponent* c, TfrxDMPFontStyles own)
{
    if (!c->ParentFont()) return own;
    TfrxDMPPage* page = DMPPageOf(c);
    return page ? page->FontStyle() : own;
}

// The font style attribute of a dot-matrix object of class C, after the
// others, when its template is of that class too and has another style.
template <class C> void AddStyleDiff(std::string& r, const C* self, TfrxComponent* templ)
{
    // Nothing is written unless the template is of the same class and has a different style; the
    // style goes out as the set's integer value.
    auto* t = DynamicCast<C>(templ);
    if (!t || self->FontStyle() == t->FontStyle()) return;
    r += " FontStyle=\"";
    r += IntToStr(int(self->FontStyle().ToInt()));
    r += '"';
}

// FontStyle is stored only while the object does not follow its parent's font, so following
// objects save no style of their own.
template <class C> TPropInfo FontStyleProp()
{
    TPropInfo p = PublishSet<C>("FontStyle", &C::FontStyle, &C::SetFontStyle, TfrxDMPFontStyles(),
                                "TfrxDMPFontStyles");
    p.StoredBy(StoredWhen<C>(&C::IsFontStyleStored));
    return p;
}

void DefineDMPPage(Props& p)
{
    // The page's style has no stored-when rule, unlike the objects' style.
    p.push_back(PublishSet<TfrxDMPPage>("FontStyle", &TfrxDMPPage::FontStyle, &TfrxDMPPage::SetFontStyle,
                                        TfrxDMPFontStyles(), "TfrxDMPFontStyles"));
}

void DefineDMPMemo(Props& p)
{
    using M = TfrxDMPMemoView;
    p.push_back(PublishBool<M>("AutoWidth", &M::AutoWidth, &M::AutoWidth, false));
    p.push_back(PublishBool<M>("AllowExpressions", &M::AllowExpressions, &M::AllowExpressions, true));
    p.push_back(PublishString<M>("DataField", &M::DataField, &M::DataField));
    p.push_back(PublishString<M>("DataSetName", &M::DataSetName, &M::SetDataSetName));
    p.push_back(PublishObject<M>("DisplayFormat", &M::DisplayFormat, &M::SetDisplayFormat));
    TPropInfo d = PublishString<M>("ExpressionDelimiters", &M::ExpressionDelimiters, &M::ExpressionDelimiters);
    // The delimiters are stored only when they differ from "[,]".
    d.StoredBy([](TObject* o) { return static_cast<M*>(o)->ExpressionDelimiters != "[,]"; });
    p.push_back(d);
    p.push_back(FontStyleProp<M>());
    p.push_back(PublishObject<M>("Frame", &M::Frame, &M::SetFrame));
    p.push_back(PublishEnum<M>("HAlign", &M::HAlign, &M::HAlign, frxClass::haLeft));
    p.push_back(PublishBool<M>("HideZeros", &M::HideZeros, &M::HideZeros, false));
    p.push_back(PublishObject<M>("Memo", &M::Memo, &M::SetMemo));
    // ParentFont is published with a default of true through TfrxComponent's accessors; the setter
    // is virtual, so the overrides in this file run when it is set.
    p.push_back(PublishBool<M>("ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont, true));
    p.push_back(PublishBool<M>("RTLReading", &M::RTLReading, &M::RTLReading, false));
    p.push_back(PublishBool<M>("SuppressRepeated", &M::SuppressRepeated, &M::SuppressRepeated, false));
    p.push_back(PublishBool<M>("WordWrap", &M::WordWrap, &M::WordWrap, true));
    p.push_back(PublishEnum<M>("VAlign", &M::VAlign, &M::VAlign, frxClass::vaTop));
}

void DefineDMPLine(Props& p)
{
    using L = TfrxDMPLineView;
    p.push_back(FontStyleProp<L>());
    p.push_back(PublishBool<L>("ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont, true));
}

}  // namespace

QZ_CLASS_IMPL_PROPS(TfrxDMPPage, TfrxReportPage, DefineDMPPage)
QZ_CLASS_IMPL_PROPS(TfrxDMPMemoView, TfrxCustomMemoView, DefineDMPMemo)
QZ_CLASS_IMPL_PROPS(TfrxDMPLineView, TfrxCustomLineView, DefineDMPLine)

namespace frxDMPClass {

void ApplyFont(TfrxFont* font, TfrxDMPFontStyles style)
{
    // Setting up the font is no change of the object's own font.
    TNotifyEvent saved = font->OnChange;
    font->OnChange = nullptr;
    font->SetName("Courier New");
    font->SetSize(12);
    // Only bold, italic and underline have a screen form; the other styles in the set leave the
    // screen font plain.
    int bits = 0;
    if (style.Contains(fsxBold)) bits |= TfrxFont::Bold;
    if (style.Contains(fsxItalic)) bits |= TfrxFont::Italic;
    if (style.Contains(fsxUnderline)) bits |= TfrxFont::Underline;
    font->SetStyle(bits);
    font->OnChange = saved;
}

void Initialize()
{
    // A static flag makes every call after the first do nothing.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses({TfrxDMPPage::StaticClass(), TfrxDMPMemoView::StaticClass(), TfrxDMPLineView::StaticClass()});
}

}  // namespace frxDMPClass

// ---- page ---------------------------------------------------------------------------------------------

TfrxDMPPage::TfrxDMPPage(TComponent* owner) : TfrxReportPage(owner)
{
    // The page starts with an empty style.
    frxDMPClass::ApplyFont(Font(), FFontStyle);
}

void TfrxDMPPage::SnapPaper(bool height)
{
    // The width is converted by fr01cm to cell units, rounded to whole cells and converted back;
    // the height is snapped the same way only when asked, otherwise it is kept as it is.
    const double w = RoundTo(PaperWidth() * fr01cm, fr1CharX) / fr01cm;
    const double h = height ? RoundTo(PaperHeight() * fr01cm, fr1CharY) / fr01cm : PaperHeight();
    SetPaperDimensions(w, h);
}

void TfrxDMPPage::SetPaperWidth(double v)
{
    TfrxReportPage::SetPaperWidth(v);
    SnapPaper(false);
}

void TfrxDMPPage::SetPaperHeight(double v)
{
    TfrxReportPage::SetPaperHeight(v);
    SnapPaper(true);
}

void TfrxDMPPage::SetPaperSize(int v)
{
    TfrxReportPage::SetPaperSize(v);
    SnapPaper(true);
}

void TfrxDMPPage::SetDefaults()
{
    TfrxReportPage::SetDefaults();
    // Each margin is one cell.
    LeftMargin = RightMargin = fr1CharX / fr01cm;
    TopMargin = BottomMargin = fr1CharY / fr01cm;
    // The paper is first cut down to whole cells, so the defaults do not make it larger; the
    // setters then snap it once more.
    SetPaperWidth(TruncTo(PaperWidth() * fr01cm, fr1CharX) / fr01cm);
    SetPaperHeight(TruncTo(PaperHeight() * fr01cm, fr1CharY) / fr01cm);
    UpdateDimensions();
}

void TfrxDMPPage::SetFontStyle(TfrxDMPFontStyles v)
{
    FFontStyle = v;
    frxDMPClass::ApplyFont(Font(), v);
    // Setting ParentFont true again on a following dot-matrix object copies the page's new style
    // into it.
    for (TfrxComponent* c : AllObjects())
        if (c->ParentFont()) c->SetParentFont(true);
}

// ---- text object -------------------------------------------------------------------------------------

TfrxDMPMemoView::TfrxDMPMemoView(TComponent* owner) : TfrxCustomMemoView(owner)
{
    FFontStyle = InheritedStyle(this, FFontStyle);
    frxDMPClass::ApplyFont(Font(), FFontStyle);
    // No extra letter or line spacing and no inner gaps, so the text sits in whole cells.
    CharSpacing = 0;
    LineSpacing = 1;
    GapX = 0;
    GapY = 0;
}

std::string TfrxDMPMemoView::GetDescription() const { return frxRes::Resources().Get("obDMPText"); }

void TfrxDMPMemoView::SetLeft(double v)
{
    // Right-aligned objects truncate to a cell instead of rounding: with a cell of 9.6, a left of
    // 25 becomes 19.2, not 28.8.
    TfrxCustomMemoView::SetLeft(Align == baRight ? TruncTo(v, fr1CharX) : RoundTo(v, fr1CharX));
}
void TfrxDMPMemoView::SetTop(double v) { TfrxCustomMemoView::SetTop(RoundTo(v, fr1CharY)); }
void TfrxDMPMemoView::SetWidth(double v) { TfrxCustomMemoView::SetWidth(RoundTo(v, fr1CharX)); }
void TfrxDMPMemoView::SetHeight(double v) { TfrxCustomMemoView::SetHeight(RoundTo(v, fr1CharY)); }

void TfrxDMPMemoView::SetParentFont(bool v)
{
    // Order matters here: SetFontStyle copies the page's style but turns ParentFont off, and the
    // base setter then sets it to v.
    if (v)
        if (TfrxDMPPage* page = DMPPageOf(this)) SetFontStyle(page->FontStyle());
    TfrxCustomMemoView::SetParentFont(v);
    // The dot-matrix font is applied again after the base setter, whatever that setter did to
    // Font().
    frxDMPClass::ApplyFont(Font(), FFontStyle);
}

void TfrxDMPMemoView::SetFontStyle(TfrxDMPFontStyles v)
{
    FFontStyle = v;
    // Taking a style of its own ends following the parent's font.
    TfrxCustomMemoView::SetParentFont(false);
    frxDMPClass::ApplyFont(Font(), v);
}

void TfrxDMPMemoView::PaintFrame()
{
    // Frame lines fall between character cells.
    FX = int(Round((AbsLeft() - fr1CharX / 2) * FScaleX + FOffsetX));
    FY = int(Round((AbsTop() - fr1CharY / 2) * FScaleY + FOffsetY));
    FX1 = int(Round((AbsLeft() + Width() + fr1CharX / 2) * FScaleX + FOffsetX));
    FY1 = int(Round((AbsTop() + Height() + fr1CharY / 2) * FScaleY + FOffsetY));
    // FX, FY lie half a cell before the object's near edges and FX1, FY1 half a cell past its far
    // edges. With AbsLeft 96, a cell of 9.6, scale 1 and offset 0, FX is Round(91.2), which is 91.
    FDX = FX1 - FX;
    FDY = FY1 - FY;
    TfrxCustomMemoView::PaintFrame();
}

// Calculated sizes are rounded to whole cells.
double TfrxDMPMemoView::CalcHeight() { return RoundTo(TfrxCustomMemoView::CalcHeight(), fr1CharY); }
double TfrxDMPMemoView::CalcWidth() { return RoundTo(TfrxCustomMemoView::CalcWidth(), fr1CharX); }

void TfrxDMPMemoView::DiffTo(std::string& r, TfrxComponent* templ)
{
    TfrxCustomMemoView::DiffTo(r, templ);
    // FontStyle is appended after the base class's attributes.
    AddStyleDiff(r, this, templ);
}

// ---- line object ---------------------------------------------------------------------------------------

TfrxDMPLineView::TfrxDMPLineView(TComponent* owner) : TfrxCustomLineView(owner)
{
    FFontStyle = InheritedStyle(this, FFontStyle);
    frxDMPClass::ApplyFont(Font(), FFontStyle);
}

std::string TfrxDMPLineView::GetDescription() const { return frxRes::Resources().Get("obDMPLine"); }

// Lines run through the middle of a cell.
void TfrxDMPLineView::SetLeft(double v) { TfrxCustomLineView::SetLeft(TruncTo(v, fr1CharX) + fr1CharX / 2); }
void TfrxDMPLineView::SetTop(double v) { TfrxCustomLineView::SetTop(TruncTo(v, fr1CharY) + fr1CharY / 2); }

void TfrxDMPLineView::SetParentFont(bool v)
{
    // As for text objects: the page style is copied first, then the base setter sets ParentFont
    // back to v.
    if (v)
        if (TfrxDMPPage* page = DMPPageOf(this)) SetFontStyle(page->FontStyle());
    TfrxCustomLineView::SetParentFont(v);
    frxDMPClass::ApplyFont(Font(), FFontStyle);
}

void TfrxDMPLineView::SetFontStyle(TfrxDMPFontStyles v)
{
    FFontStyle = v;
    TfrxCustomLineView::SetParentFont(false);
    frxDMPClass::ApplyFont(Font(), v);
}

void TfrxDMPLineView::DiffTo(std::string& r, TfrxComponent* templ)
{
    TfrxCustomLineView::DiffTo(r, templ);
    AddStyleDiff(r, this, templ);
}
