// Published properties of the report model, in the order a layout file
// lists them, and the class records.
#include "frxClass.h"
#include "frxPublish.h"
#include "frxRes.h"
#include "frxVariables.h"

#include "StringLists.h"
#include "TextUtils.h"

#include <functional>

using namespace frxPublish;

namespace {

using Props = std::vector<TPropInfo>;

// ---- shared pieces -----------------------------------------------------------------

template <class C> TPropInfo FontProp()
{
    // Publishes the font as an object property and relabels it with the type name TFont. The
    // StoredBy predicate defers to the component's own IsFontStored, so the property counts as
    // stored only when that returns true. The cast assumes the predicate is only ever called with
    // a TfrxComponent or one of its subclasses.
    TPropInfo p = PublishObject<C>("Font", &TfrxComponent::Font, &TfrxComponent::SetFont);
    p.TypeName = "TFont";
    p.StoredBy([](TObject* o) { return static_cast<TfrxComponent*>(o)->IsFontStored(); });
    return p;
}

// Maps one of four geometry names to TfrxComponent's matching getter and setter, published as a
// float under the type name Extended. The comparison is exact and case-sensitive. Any name other
// than Left, Top or Width falls through to the Height accessors while still carrying the name
// passed in, so every caller here passes only the four exact names.
template <class C> TPropInfo Geometry(const char* name)
{
    // The name is copied into a std::string so that == compares text rather than the addresses of
    // the literals.
    std::string n = name;
    if (n == "Left") return PublishFloat<C>(name, &TfrxComponent::Left, &TfrxComponent::SetLeft, "Extended");
    if (n == "Top") return PublishFloat<C>(name, &TfrxComponent::Top, &TfrxComponent::SetTop, "Extended");
    if (n == "Width") return PublishFloat<C>(name, &TfrxComponent::Width, &TfrxComponent::SetWidth, "Extended");
    return PublishFloat<C>(name, &TfrxComponent::Height, &TfrxComponent::SetHeight, "Extended");
}

template <class C> TPropInfo VisibleProp()
{
    // Shared by dialog controls, views, bands and pages, so each of them lists Visible with the
    // same TfrxComponent accessors and a default of true.
    return PublishBool<C>("Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible, true);
}

template <class C> TPropInfo ParentFontProp()
{
    // ParentFont also defaults to true. It is listed beside FontProp in dialog controls, memos and
    // bands, but pages publish Font without it.
    return PublishBool<C>("ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont, true);
}

template <class C> TPropInfo RestrictionsProp()
{
    // The default is a default-constructed TfrxRestrictions. The set is published with its own
    // type name, passed explicitly as the last argument.
    return PublishSet<C>("Restrictions", &TfrxComponent::Restrictions, &TfrxComponent::SetRestrictions,
                         TfrxRestrictions(), "TfrxRestrictions");
}

template <class C> TPropInfo GroupIndexProp()
{
    // GroupIndex is an integer defaulting to 0, bound to TfrxComponent's accessors and listed by
    // dialog controls and views.
    return PublishInt<C>("GroupIndex", &TfrxComponent::GroupIndex, &TfrxComponent::SetGroupIndex, 0);
}

// Takes the getter and setter as member pointers of C itself. By contrast, ViewFrameProp below
// always binds TfrxView's Frame and SetFrame.
template <class C> TPropInfo FrameProp(TfrxFrame* (C::*get)() const, void (C::*set)(TfrxFrame*))
{
    return PublishObject<C>("Frame", get, set);
}

// ---- frame, font of highlights, formats --------------------------------------------------

void DefineFrame(Props& p)
{
    // The same member name is passed as both getter and setter, so the template's parameter types
    // select the read and write overloads. Both colours default to 0.
    p.push_back(Color<TfrxFrame>("Color", &TfrxFrame::Color, &TfrxFrame::Color, 0));
    p.push_back(PublishBool<TfrxFrame>("DropShadow", &TfrxFrame::DropShadow, &TfrxFrame::DropShadow, false));
    p.push_back(Color<TfrxFrame>("ShadowColor", &TfrxFrame::ShadowColor, &TfrxFrame::ShadowColor, 0));
    // ShadowWidth is 4 in this call and Width is 1 below; the float properties that use
    // FloatStoredUnless take such a value in place of a plain default.
    p.push_back(FloatStoredUnless<TfrxFrame>("ShadowWidth", &TfrxFrame::ShadowWidth, &TfrxFrame::ShadowWidth, 4));
    p.push_back(PublishEnum<TfrxFrame>("Style", &TfrxFrame::Style, &TfrxFrame::Style, fsSolid));
    // Typ counts as stored only when at least one frame type is set. An empty set is treated as
    // not stored.
    p.push_back(PublishSet<TfrxFrame>("Typ", &TfrxFrame::Typ, &TfrxFrame::Typ, TfrxFrameTypes(),
                                      "TfrxFrameTypes")
                    .StoredBy([](TObject* o) { return !static_cast<TfrxFrame*>(o)->Typ.Empty(); }));
    p.push_back(FloatStoredUnless<TfrxFrame>("Width", &TfrxFrame::Width, &TfrxFrame::Width, 1));
}

void DefineHighlight(Props& p)
{
    p.push_back(PublishBool<TfrxHighlight>("Active", &TfrxHighlight::Active, &TfrxHighlight::Active, false));
    // This Font uses TfrxHighlight's own getter and setter and gets the TFont type name, but it
    // carries no StoredBy predicate, unlike FontProp, which consults TfrxComponent::IsFontStored.
    TPropInfo f = PublishObject<TfrxHighlight>("Font", &TfrxHighlight::Font, &TfrxHighlight::SetFont);
    f.TypeName = "TFont";
    p.push_back(f);
    // The clNone default is converted to int64_t before it is handed to Color, as in every other
    // Color default in this file.
    p.push_back(Color<TfrxHighlight>("Color", &TfrxHighlight::Color, &TfrxHighlight::Color, int64_t(clNone)));
    p.push_back(PublishString<TfrxHighlight>("Condition", &TfrxHighlight::Condition, &TfrxHighlight::Condition));
}

void DefineFormat(Props& p)
{
    // DecimalSeparator and FormatStr are strings with no default argument. Kind, an enumeration,
    // defaults to fkText.
    p.push_back(PublishString<TfrxFormat>("DecimalSeparator", &TfrxFormat::DecimalSeparator,
                                          &TfrxFormat::DecimalSeparator));
    p.push_back(PublishString<TfrxFormat>("FormatStr", &TfrxFormat::FormatStr, &TfrxFormat::FormatStr));
    p.push_back(PublishEnum<TfrxFormat>("Kind", &TfrxFormat::Kind, &TfrxFormat::Kind, fkText));
}

// ---- data sets ------------------------------------------------------------------------------

void DefineDataSet(Props& p)
{
    using D = TfrxDataSet;
    // Enabled defaults to true. By default the range runs from rbFirst to reLast, and
    // RangeEndCount starts at 0.
    p.push_back(PublishBool<D>("Enabled", &D::Enabled, &D::SetEnabled, true));
    p.push_back(PublishEnum<D>("RangeBegin", &D::RangeBegin, &D::SetRangeBegin, rbFirst));
    p.push_back(PublishEnum<D>("RangeEnd", &D::RangeEnd, &D::SetRangeEnd, reLast));
    p.push_back(PublishInt<D>("RangeEndCount", &D::RangeEndCount, &D::SetRangeEndCount, 0));
    p.push_back(PublishString<D>("UserName", &D::UserName, &D::SetUserName));
    // OnCheckEOF passes an explicit event type name. OnFirst, OnNext and OnPrior pass none.
    p.push_back(PublishEvent<D>("OnCheckEOF", &D::OnCheckEOF, "TfrxCheckEOFEvent"));
    p.push_back(PublishEvent<D>("OnFirst", &D::OnFirst));
    p.push_back(PublishEvent<D>("OnNext", &D::OnNext));
    p.push_back(PublishEvent<D>("OnPrior", &D::OnPrior));
}

void DefineUserDataSet(Props& p)
{
    using D = TfrxUserDataSet;
    // Fields is an object property with a dedicated setter, and OnGetValue names the
    // TfrxGetValueEvent type.
    p.push_back(PublishObject<D>("Fields", &D::Fields, &D::SetFields));
    p.push_back(PublishEvent<D>("OnGetValue", &D::OnGetValue, "TfrxGetValueEvent"));
}

void DefineCustomDBDataSet(Props& p)
{
    using D = TfrxCustomDBDataSet;
    // CloseDataSource defaults to false and OpenDataSource to true. FieldAliases sits between them
    // as an object property.
    p.push_back(PublishBool<D>("CloseDataSource", &D::CloseDataSource, &D::SetCloseDataSource, false));
    p.push_back(PublishObject<D>("FieldAliases", &D::FieldAliases, &D::SetFieldAliases));
    p.push_back(PublishBool<D>("OpenDataSource", &D::OpenDataSource, &D::SetOpenDataSource, true));
    // OnClose and OnOpen are members of TfrxDataSet. Only this subclass's record lists them;
    // DefineDataSet and DefineUserDataSet do not.
    p.push_back(PublishEvent<TfrxDataSet>("OnClose", &TfrxDataSet::OnClose));
    p.push_back(PublishEvent<TfrxDataSet>("OnOpen", &TfrxDataSet::OnOpen));
}

// ---- views ----------------------------------------------------------------------------------

void DefineDialogControl(Props& p)
{
    using D = TfrxDialogControl;
    // Dialog controls list geometry first, in the order Left, Top, Width, Height, all through
    // TfrxComponent's accessors.
    p.push_back(Geometry<D>("Left"));
    p.push_back(Geometry<D>("Top"));
    p.push_back(Geometry<D>("Width"));
    p.push_back(Geometry<D>("Height"));
    p.push_back(FontProp<D>());
    p.push_back(GroupIndexProp<D>());
    p.push_back(ParentFontProp<D>());
    // Enabled is the control's own member and defaults to true. It is placed between ParentFont
    // and Visible.
    p.push_back(PublishBool<D>("Enabled", &D::Enabled, &D::SetEnabled, true));
    p.push_back(VisibleProp<D>());
}

void DefineView(Props& p)
{
    using V = TfrxView;
    // Align defaults to baNone. For views, the four geometry entries come after URL rather than
    // first, and each entry is appended in exactly the sequence shown.
    p.push_back(PublishEnum<V>("Align", &V::Align, &V::Align, baNone));
    // Cursor is built as a plain integer with default 0 and then relabelled with the type name
    // TCursor.
    TPropInfo cursor = PublishInt<V>("Cursor", &V::Cursor, &V::Cursor, 0);
    cursor.TypeName = "TCursor";
    p.push_back(cursor);
    p.push_back(PublishBool<V>("Printable", &V::Printable, &V::Printable, true));
    p.push_back(PublishEnum<V>("ShiftMode", &V::ShiftMode, &V::ShiftMode, smAlways));
    p.push_back(PublishString<V>("TagStr", &V::TagStr, &V::TagStr));
    p.push_back(PublishString<V>("URL", &V::URL, &V::URL));
    p.push_back(Geometry<V>("Left"));
    p.push_back(Geometry<V>("Top"));
    p.push_back(Geometry<V>("Width"));
    p.push_back(Geometry<V>("Height"));
    p.push_back(GroupIndexProp<V>());
    p.push_back(RestrictionsProp<V>());
    p.push_back(VisibleProp<V>());
    // The print and data hooks are bound to TfrxReportComponent's members, so every view shares
    // one set of them. Only OnPreviewClick names its event type.
    p.push_back(ScriptEvent<V>("OnAfterData", &TfrxReportComponent::OnAfterData));
    p.push_back(ScriptEvent<V>("OnAfterPrint", &TfrxReportComponent::OnAfterPrint));
    p.push_back(ScriptEvent<V>("OnBeforePrint", &TfrxReportComponent::OnBeforePrint));
    p.push_back(ScriptEvent<V>("OnPreviewClick", &TfrxReportComponent::OnPreviewClick, "TfrxPreviewClickEvent"));
}

// Whatever C is, this record binds TfrxView's BrushStyle through the platform enum type returned
// by frxClass::BrushStyleType, with default bsSolid. The helpers below do the same with other
// TfrxView members, so shapes, pictures and memos all publish TfrxView's accessors.
template <class C> TPropInfo BrushStyleProp()
{
    return PlatformEnum<TfrxView>("BrushStyle", frxClass::BrushStyleType(), &TfrxView::BrushStyle,
                                  frxEnums::bsSolid);
}
template <class C> TPropInfo ViewColorProp()
{
    // Color for views defaults to clNone.
    return Color<TfrxView>("Color", &TfrxView::Color, &TfrxView::Color, int64_t(clNone));
}
// Binds TfrxView's Frame getter and SetFrame setter, whatever C is.
template <class C> TPropInfo ViewFrameProp() { return PublishObject<TfrxView>("Frame", &TfrxView::Frame, &TfrxView::SetFrame); }
template <class C> TPropInfo DataFieldProp()
{
    return PublishString<TfrxView>("DataField", &TfrxView::DataField, &TfrxView::DataField);
}
// The data set is published twice: as an object reference here and by name below, each through its
// own TfrxView setter.
template <class C> TPropInfo ViewDataSetProp()
{
    return PublishObject<TfrxView>("DataSet", &TfrxView::DataSet, &TfrxView::SetDataSet);
}
template <class C> TPropInfo ViewDataSetNameProp()
{
    return PublishString<TfrxView>("DataSetName", &TfrxView::DataSetName, &TfrxView::SetDataSetName);
}

void DefineStretcheable(Props& p)
{
    // StretchMode is the only property this record adds, with default smDontStretch.
    p.push_back(PublishEnum<TfrxStretcheable>("StretchMode", &TfrxStretcheable::StretchMode,
                                              &TfrxStretcheable::StretchMode, smDontStretch));
}

void DefineShape(Props& p)
{
    // Brush, colour and frame come from the shared view helpers, followed by the shape's own kind,
    // which defaults to skRectangle.
    p.push_back(BrushStyleProp<TfrxShapeView>());
    p.push_back(ViewColorProp<TfrxShapeView>());
    p.push_back(ViewFrameProp<TfrxShapeView>());
    p.push_back(PublishEnum<TfrxShapeView>("Shape", &TfrxShapeView::Shape, &TfrxShapeView::Shape, skRectangle));
}

void DefineCustomLine(Props& p)
{
    // Diagonal defaults to false. The line then adds only the shared view frame.
    p.push_back(PublishBool<TfrxCustomLineView>("Diagonal", &TfrxCustomLineView::Diagonal,
                                                &TfrxCustomLineView::Diagonal, false));
    p.push_back(ViewFrameProp<TfrxCustomLineView>());
}

void DefinePicture(Props& p)
{
    using V = TfrxPictureView;
    // AutoSize goes through the dedicated setter SetAutoSize. Center, KeepAspectRatio and
    // Stretched use same-named overloads.
    p.push_back(PublishBool<V>("AutoSize", &V::AutoSize, &V::SetAutoSize, false));
    p.push_back(PublishBool<V>("Center", &V::Center, &V::Center, false));
    p.push_back(DataFieldProp<V>());
    p.push_back(ViewDataSetProp<V>());
    p.push_back(ViewDataSetNameProp<V>());
    p.push_back(ViewFrameProp<V>());
    p.push_back(PublishBool<V>("KeepAspectRatio", &V::KeepAspectRatio, &V::KeepAspectRatio, true));
    // Picture is built as a plain object property and then relabelled with the type name TPicture
    // before it is appended.
    TPropInfo pic = PublishObject<V>("Picture", &V::Picture, &V::SetPicture);
    pic.TypeName = "TPicture";
    p.push_back(pic);
    p.push_back(PublishBool<V>("Stretched", &V::Stretched, &V::Stretched, true));
}

// The text object's properties; sys limits them to what the system text publishes.
void MemoProps(Props& p, bool sys)
{
    using M = TfrxCustomMemoView;
    // Appends info unless sys is set and the entry is not flagged for the system list. For
    // example, AutoWidth (flag true) is added by both DefineMemo and DefineSysMemo, while
    // AllowExpressions (flag false) is added only when sys is false. Of the 31 calls below, 19 are
    // flagged true.
    auto add = [&](bool inSys, TPropInfo info) {
        // Every record is constructed before this check; the filter only decides whether it is
        // appended, by move.
        if (!sys || inSys) p.push_back(std::move(info));
    };
    // The two lists keep the order of these calls. Filtering drops entries without reordering the
    // rest, so the system list runs AutoWidth, BrushStyle, CharSpacing, Color, DisplayFormat, and
    // so on.
    add(true, PublishBool<M>("AutoWidth", &M::AutoWidth, &M::AutoWidth, false));
    add(false, PublishBool<M>("AllowExpressions", &M::AllowExpressions, &M::AllowExpressions, true));
    add(false, PublishBool<M>("AllowHTMLTags", &M::AllowHTMLTags, &M::AllowHTMLTags, false));
    add(true, BrushStyleProp<M>());
    add(true, FloatStoredUnless<M>("CharSpacing", &M::CharSpacing, &M::CharSpacing, 0));
    add(true, ViewColorProp<M>());
    add(false, DataFieldProp<M>());
    add(false, ViewDataSetProp<M>());
    add(false, ViewDataSetNameProp<M>());
    add(true, PublishObject<M>("DisplayFormat", &M::DisplayFormat, &M::SetDisplayFormat));
    // ExpressionDelimiters counts as stored only when it differs from "[,]". For example, "<,>" is
    // stored and "[,]" is not.
    add(false, PublishString<M>("ExpressionDelimiters", &M::ExpressionDelimiters, &M::ExpressionDelimiters)
                   .StoredBy([](TObject* o) { return static_cast<M*>(o)->ExpressionDelimiters != "[,]"; }));
    add(false, PublishObject<M>("FlowTo", &M::FlowTo, &M::SetFlowTo));
    add(true, FontProp<M>());
    add(true, ViewFrameProp<M>());
    add(true, FloatStoredUnless<M>("GapX", &M::GapX, &M::GapX, 2));
    add(true, FloatStoredUnless<M>("GapY", &M::GapY, &M::GapY, 1));
    add(true, PublishEnum<M>("HAlign", &M::HAlign, &M::HAlign, frxClass::haLeft));
    add(true, PublishBool<M>("HideZeros", &M::HideZeros, &M::HideZeros, false));
    // Highlight counts as stored only when its condition has text left after Trim, so a condition
    // made only of spaces counts as empty. The predicate dereferences the result of Highlight(),
    // so every memo must own a highlight object.
    add(true, PublishObject<M>("Highlight", &M::Highlight, &M::SetHighlight).StoredBy([](TObject* o) {
        return !Trim(static_cast<M*>(o)->Highlight()->Condition).empty();
    }));
    add(false, FloatStoredUnless<M>("LineSpacing", &M::LineSpacing, &M::LineSpacing, 2));
    add(true, PublishObject<M>("Memo", &M::Memo, &M::SetMemo));
    add(false, FloatStoredUnless<M>("ParagraphGap", &M::ParagraphGap, &M::ParagraphGap, 0));
    add(true, ParentFontProp<M>());
    // Rotation is an integer that defaults to 0 and goes through the dedicated setter SetRotation.
    add(true, PublishInt<M>("Rotation", &M::Rotation, &M::SetRotation, 0));
    add(true, PublishBool<M>("RTLReading", &M::RTLReading, &M::RTLReading, false));
    // Style is a string with the setter SetStyle and no default argument.
    add(true, PublishString<M>("Style", &M::Style, &M::SetStyle));
    add(true, PublishBool<M>("SuppressRepeated", &M::SuppressRepeated, &M::SuppressRepeated, false));
    add(false, PublishBool<M>("Underlines", &M::Underlines, &M::Underlines, false));
    add(false, PublishBool<M>("WordBreak", &M::WordBreak, &M::WordBreak, false));
    add(false, PublishBool<M>("WordWrap", &M::WordWrap, &M::WordWrap, true));
    // VAlign defaults to frxClass::vaTop, matching HAlign's frxClass::haLeft above.
    add(true, PublishEnum<M>("VAlign", &M::VAlign, &M::VAlign, frxClass::vaTop));
}

// DefineMemo publishes all 31 entries, and DefineSysMemo publishes the 19 flagged true.
void DefineMemo(Props& p) { MemoProps(p, false); }
void DefineSysMemo(Props& p) { MemoProps(p, true); }

// ---- bands ------------------------------------------------------------------------------------

void DefineBand(Props& p)
{
    using B = TfrxBand;
    // Band properties here are in alphabetical order: Font, Height, Left, ParentFont,
    // Restrictions, Top, Vertical, Visible, Width, followed by the three script events.
    p.push_back(FontProp<B>());
    p.push_back(Geometry<B>("Height"));
    p.push_back(Geometry<B>("Left"));
    p.push_back(ParentFontProp<B>());
    p.push_back(RestrictionsProp<B>());
    p.push_back(Geometry<B>("Top"));
    p.push_back(PublishBool<B>("Vertical", &B::Vertical, &B::Vertical, false));
    p.push_back(VisibleProp<B>());
    p.push_back(Geometry<B>("Width"));
    // OnAfterCalcHeight is TfrxBand's own hook, while the two print hooks are bound to
    // TfrxReportComponent's members.
    p.push_back(ScriptEvent<B>("OnAfterCalcHeight", &B::OnAfterCalcHeight));
    p.push_back(ScriptEvent<B>("OnAfterPrint", &TfrxReportComponent::OnAfterPrint));
    p.push_back(ScriptEvent<B>("OnBeforePrint", &TfrxReportComponent::OnBeforePrint));
}

// Builds one shared band flag by exact name. Among the flags, only PrintOnFirstPage and
// PrintOnLastPage default to true; the rest default to false, and Child, Condition and OutlineText
// pass no default. Any unmatched name, including a misspelt one, yields the Stretched record, so
// every list passed to Bands must use the spellings tested here.
TPropInfo BandProp(const std::string& n)
{
    using B = TfrxBand;
    if (n == "AllowSplit") return PublishBool<B>("AllowSplit", &B::AllowSplit, &B::AllowSplit, false);
    if (n == "Child") return PublishObject<B>("Child", &B::Child, &B::SetChild);
    if (n == "Condition") return PublishString<B>("Condition", &B::Condition, &B::Condition);
    if (n == "KeepChild") return PublishBool<B>("KeepChild", &B::KeepChild, &B::KeepChild, false);
    if (n == "KeepTogether") return PublishBool<B>("KeepTogether", &B::KeepTogether, &B::KeepTogether, false);
    if (n == "OutlineText") return PublishString<B>("OutlineText", &B::OutlineText, &B::OutlineText);
    if (n == "PrintChildIfInvisible")
        return PublishBool<B>("PrintChildIfInvisible", &B::PrintChildIfInvisible, &B::PrintChildIfInvisible, false);
    if (n == "PrintOnFirstPage")
        return PublishBool<B>("PrintOnFirstPage", &B::PrintOnFirstPage, &B::PrintOnFirstPage, true);
    if (n == "PrintOnLastPage")
        return PublishBool<B>("PrintOnLastPage", &B::PrintOnLastPage, &B::PrintOnLastPage, true);
    if (n == "ReprintOnNewPage")
        return PublishBool<B>("ReprintOnNewPage", &B::ReprintOnNewPage, &B::ReprintOnNewPage, false);
    if (n == "StartNewPage") return PublishBool<B>("StartNewPage", &B::StartNewPage, &B::StartNewPage, false);
    return PublishBool<B>("Stretched", &B::Stretched, &B::Stretched, false);
}

void Bands(Props& p, std::initializer_list<const char*> names)
{
    // Appends one BandProp per name, in the given order. An empty list adds nothing, and a
    // repeated name adds a duplicate entry.
    for (const char* n : names) p.push_back(BandProp(n));
}

void DefineReportTitle(Props& p)
{
    // The report title has no AllowSplit flag, while the summary below adds it at the front.
    Bands(p, {"Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"});
}
void DefineReportSummary(Props& p)
{
    Bands(p, {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"});
}
// The page header lists PrintOnFirstPage but not PrintOnLastPage.
void DefinePageHeader(Props& p) { Bands(p, {"Child", "PrintChildIfInvisible", "PrintOnFirstPage", "Stretched"}); }
// The page footer publishes only the two page flags and has no Child entry.
void DefinePageFooter(Props& p) { Bands(p, {"PrintOnFirstPage", "PrintOnLastPage"}); }
void DefineHeader(Props& p)
{
    // Headers add ReprintOnNewPage to the flags shared with children and summaries.
    Bands(p, {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "ReprintOnNewPage", "StartNewPage",
              "Stretched"});
}
void DefineFooter(Props& p) { Bands(p, {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "Stretched"}); }
void DefineGroupHeader(Props& p)
{
    // ReprintOnNewPage is listed before OutlineText. Bands keeps the given order, so moving a name
    // changes where that property appears.
    Bands(p, {"AllowSplit", "Child", "Condition", "KeepChild", "KeepTogether", "ReprintOnNewPage", "OutlineText",
              "PrintChildIfInvisible", "StartNewPage", "Stretched"});
}
void DefineGroupFooter(Props& p) { Bands(p, {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "Stretched"}); }
void DefineChild(Props& p)
{
    Bands(p, {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"});
}
// Column headers publish only Stretched.
void DefineColumnHeader(Props& p) { Bands(p, {"Stretched"}); }

void DefineDataBand(Props& p)
{
    using D = TfrxDataBand;
    // Shared band flags from BandProp are interleaved with the data band's own members in the
    // order shown.
    p.push_back(BandProp("AllowSplit"));
    p.push_back(BandProp("Child"));
    // The setter validates before assigning. Values from 0 through frMaxColumns inclusive are
    // stored; anything else throws EPropertyError with the prInvProp resource text and leaves
    // Columns unchanged. For example, -1 or frMaxColumns + 1 throws, while 0 and frMaxColumns are
    // accepted.
    p.push_back(PublishInt<D>("Columns", &D::Columns, [](D* d, int v) {
        if (v < 0 || v > frMaxColumns) throw EPropertyError(frxRes::Resources().Get("prInvProp"));
        d->Columns = v;
    }, 0));
    // ColumnWidth and ColumnGap are floats of type Extended with no default argument.
    p.push_back(PublishFloat<D>("ColumnWidth", &D::ColumnWidth, &D::ColumnWidth, "Extended"));
    p.push_back(PublishFloat<D>("ColumnGap", &D::ColumnGap, &D::ColumnGap, "Extended"));
    p.push_back(PublishObject<D>("DataSet", &D::DataSet, &D::SetDataSet));
    p.push_back(PublishString<D>("DataSetName", &D::DataSetName, &D::SetDataSetName));
    p.push_back(PublishBool<D>("FooterAfterEach", &D::FooterAfterEach, &D::FooterAfterEach, false));
    p.push_back(BandProp("KeepChild"));
    p.push_back(PublishBool<D>("KeepFooter", &D::KeepFooter, &D::KeepFooter, false));
    p.push_back(PublishBool<D>("KeepHeader", &D::KeepHeader, &D::KeepHeader, false));
    p.push_back(BandProp("KeepTogether"));
    p.push_back(BandProp("OutlineText"));
    p.push_back(BandProp("PrintChildIfInvisible"));
    p.push_back(PublishBool<D>("PrintIfDetailEmpty", &D::PrintIfDetailEmpty, &D::PrintIfDetailEmpty, false));
    // RowCount goes through SetRowCount and passes no default, unlike Columns.
    p.push_back(PublishInt<D>("RowCount", &D::RowCount, &D::SetRowCount));
    p.push_back(BandProp("StartNewPage"));
    p.push_back(BandProp("Stretched"));
    // OnMasterDetail is the data band's own script hook and closes its list.
    p.push_back(ScriptEvent<D>("OnMasterDetail", &D::OnMasterDetail));
}

void DefineSubreport(Props& p)
{
    using S = TfrxSubreport;
    // Published under the name Page while it reads SubPage and writes through SetSubPage.
    p.push_back(PublishObject<S>("Page", &S::SubPage, &S::SetSubPage));
    p.push_back(PublishBool<S>("PrintOnParent", &S::PrintOnParent, &S::PrintOnParent, false));
}

// ---- pages --------------------------------------------------------------------------------------

void DefinePage(Props& p)
{
    // A plain page publishes only Font, which carries the IsFontStored predicate, and Visible.
    p.push_back(FontProp<TfrxPage>());
    p.push_back(VisibleProp<TfrxPage>());
}

void DefineReportPage(Props& p)
{
    using P = TfrxReportPage;
    // Orientation is assembled field by field rather than through PublishEnum. TypeName and
    // ValueNames are copied from the type info, so frxClass::PrinterOrientationType must return a
    // non-null type.
    TPropInfo o;
    o.Name = "Orientation";
    o.Kind = tkEnumeration;
    o.TypeInfo = frxClass::PrinterOrientationType();
    o.TypeName = o.TypeInfo->Name;
    o.ValueNames = o.TypeInfo->Names;
    o.HasDefault = true;
    // HasDefault must be set for Default to mean anything; here the default is poPortrait.
    o.Default = frxEnums::poPortrait;
    // Both accessors cast the raw TObject* to TfrxReportPage, so they apply only to report pages.
    // SetOrd narrows the 64-bit ordinal to int before calling SetOrientation.
    o.GetOrd = [](TObject* x) -> int64_t { return static_cast<P*>(x)->Orientation(); };
    o.SetOrd = [](TObject* x, int64_t v) { static_cast<P*>(x)->SetOrientation(int(v)); };
    p.push_back(o);
    // Paper size and dimensions go through dedicated setters, while the margins below use
    // same-named overloads.
    p.push_back(PublishFloat<P>("PaperWidth", &P::PaperWidth, &P::SetPaperWidth, "Extended"));
    p.push_back(PublishFloat<P>("PaperHeight", &P::PaperHeight, &P::SetPaperHeight, "Extended"));
    p.push_back(PublishInt<P>("PaperSize", &P::PaperSize, &P::SetPaperSize));
    p.push_back(PublishFloat<P>("LeftMargin", &P::LeftMargin, &P::LeftMargin, "Extended"));
    p.push_back(PublishFloat<P>("RightMargin", &P::RightMargin, &P::RightMargin, "Extended"));
    p.push_back(PublishFloat<P>("TopMargin", &P::TopMargin, &P::TopMargin, "Extended"));
    p.push_back(PublishFloat<P>("BottomMargin", &P::BottomMargin, &P::BottomMargin, "Extended"));
    p.push_back(PublishBool<P>("MirrorMargins", &P::MirrorMargins, &P::MirrorMargins, false));
    // Page Columns defaults to 0 and goes through SetColumns. No range check appears here, unlike
    // the data band's Columns.
    p.push_back(PublishInt<P>("Columns", &P::Columns, &P::SetColumns, 0));
    p.push_back(PublishFloat<P>("ColumnWidth", &P::ColumnWidth, &P::ColumnWidth, "Extended"));
    p.push_back(PublishObject<P>("ColumnPositions", &P::ColumnPositions, &P::SetColumnPositions));
    // Both paper bins are integers with no default argument.
    p.push_back(PublishInt<P>("Bin", &P::Bin, &P::Bin));
    p.push_back(PublishInt<P>("BinOtherPages", &P::BinOtherPages, &P::BinOtherPages));
    TPropInfo back = PublishObject<P>("BackPicture", &P::BackPicture, &P::SetBackPicture);
    back.TypeName = "TPicture";
    p.push_back(back);
    // Page Color defaults to clNone and has the dedicated setter SetColor.
    p.push_back(Color<P>("Color", &P::Color, &P::SetColor, int64_t(clNone)));
    p.push_back(PublishObject<P>("DataSet", &P::DataSet, &P::SetDataSet));
    p.push_back(PublishString<P>("DataSetName", &P::DataSetName, &P::SetDataSetName));
    p.push_back(PublishEnum<P>("Duplex", &P::Duplex, &P::Duplex, dmNone));
    p.push_back(PublishObject<P>("Frame", &P::Frame, &P::SetFrame));
    p.push_back(PublishBool<P>("LargeDesignHeight", &P::LargeDesignHeight, &P::LargeDesignHeight, false));
    p.push_back(PublishString<P>("OutlineText", &P::OutlineText, &P::OutlineText));
    p.push_back(PublishBool<P>("PrintIfEmpty", &P::PrintIfEmpty, &P::PrintIfEmpty, true));
    p.push_back(PublishBool<P>("PrintOnPreviousPage", &P::PrintOnPreviousPage, &P::PrintOnPreviousPage, false));
    p.push_back(PublishBool<P>("TitleBeforeHeader", &P::TitleBeforeHeader, &P::TitleBeforeHeader, true));
    // Horizontal and vertical guides are object properties, each with its own setter.
    p.push_back(PublishObject<P>("HGuides", &P::HGuides, &P::SetHGuides));
    p.push_back(PublishObject<P>("VGuides", &P::VGuides, &P::SetVGuides));
    // Page script hooks are the page's own members, and OnManualBuild comes last.
    p.push_back(ScriptEvent<P>("OnAfterPrint", &P::OnAfterPrint));
    p.push_back(ScriptEvent<P>("OnBeforePrint", &P::OnBeforePrint));
    p.push_back(ScriptEvent<P>("OnManualBuild", &P::OnManualBuild));
}

void DefineDialogPage(Props& p)
{
    using P = TfrxDialogPage;
    // The border style uses the platform enum type from frxClass::FormBorderStyleType and defaults
    // to fbsSizeable.
    p.push_back(PlatformEnum<P>("BorderStyle", frxClass::FormBorderStyleType(), &P::BorderStyle,
                                frxEnums::fbsSizeable));
    // Caption is a string published under the type name TCaption.
    p.push_back(PublishString<P>("Caption", &P::Caption, &P::Caption, "TCaption"));
    // The dialog page's Color defaults to clBtnFace, not clNone as for views and report pages.
    p.push_back(Color<P>("Color", &P::Color, &P::Color, int64_t(clBtnFace)));
    // Geometry entries are interleaved with Position so that the list reads Height, Left,
    // Position, Top, Width.
    p.push_back(Geometry<P>("Height"));
    p.push_back(Geometry<P>("Left"));
    p.push_back(PlatformEnum<P>("Position", frxClass::PositionType(), &P::Position, frxEnums::poScreenCenter));
    p.push_back(Geometry<P>("Top"));
    p.push_back(Geometry<P>("Width"));
    p.push_back(PlatformEnum<P>("WindowState", frxClass::WindowStateType(), &P::WindowState, frxEnums::wsNormal));
    p.push_back(ScriptEvent<P>("OnActivate", &P::OnActivate));
    p.push_back(ScriptEvent<P>("OnClick", &P::OnClick));
    p.push_back(ScriptEvent<P>("OnCloseQuery", &P::OnCloseQuery, "TfrxCloseQueryEvent"));
    p.push_back(ScriptEvent<P>("OnDeactivate", &P::OnDeactivate));
    p.push_back(ScriptEvent<P>("OnHide", &P::OnHide));
    // Key events name their event types: OnKeyDown and OnKeyUp share TfrxKeyEvent, and OnKeyPress
    // uses TfrxKeyPressEvent.
    p.push_back(ScriptEvent<P>("OnKeyDown", &P::OnKeyDown, "TfrxKeyEvent"));
    p.push_back(ScriptEvent<P>("OnKeyPress", &P::OnKeyPress, "TfrxKeyPressEvent"));
    p.push_back(ScriptEvent<P>("OnKeyUp", &P::OnKeyUp, "TfrxKeyEvent"));
    p.push_back(ScriptEvent<P>("OnShow", &P::OnShow));
    p.push_back(ScriptEvent<P>("OnResize", &P::OnResize));
}

// ---- options, styles, data-set items --------------------------------------------------------------

void DefineEngineOptions(Props& p)
{
    using E = TfrxEngineOptions;
    // ConvertNulls and PrintIfEmpty default to true, MaxMemSize to 10, and the other flags to
    // false.
    p.push_back(PublishBool<E>("ConvertNulls", &E::ConvertNulls, &E::ConvertNulls, true));
    p.push_back(PublishBool<E>("DoublePass", &E::DoublePass, &E::DoublePass, false));
    p.push_back(PublishInt<E>("MaxMemSize", &E::MaxMemSize, &E::MaxMemSize, 10));
    p.push_back(PublishBool<E>("PrintIfEmpty", &E::PrintIfEmpty, &E::PrintIfEmpty, true));
    p.push_back(PublishBool<E>("SilentMode", &E::SilentMode, &E::SilentMode, false));
    // TempDir is a string with no default argument.
    p.push_back(PublishString<E>("TempDir", &E::TempDir, &E::TempDir));
    p.push_back(PublishBool<E>("UseFileCache", &E::UseFileCache, &E::UseFileCache, false));
}

void DefinePreviewOptions(Props& p)
{
    using O = TfrxPreviewOptions;
    p.push_back(PublishBool<O>("AllowEdit", &O::AllowEdit, &O::AllowEdit, true));
    // Buttons passes std::nullopt instead of a default set, unlike Restrictions, which passes a
    // default-constructed set.
    p.push_back(PublishSet<O>("Buttons", &O::Buttons, &O::Buttons, std::nullopt, "TfrxPreviewButtons"));
    p.push_back(PublishBool<O>("DoubleBuffered", &O::DoubleBuffered, &O::DoubleBuffered, true));
    p.push_back(PublishBool<O>("Maximized", &O::Maximized, &O::Maximized, true));
    p.push_back(PublishBool<O>("MDIChild", &O::MDIChild, &O::MDIChild, false));
    p.push_back(PublishBool<O>("Modal", &O::Modal, &O::Modal, true));
    p.push_back(PublishBool<O>("OutlineVisible", &O::OutlineVisible, &O::OutlineVisible, false));
    // OutlineWidth defaults to 120.
    p.push_back(PublishInt<O>("OutlineWidth", &O::OutlineWidth, &O::OutlineWidth, 120));
    p.push_back(PublishBool<O>("ShowCaptions", &O::ShowCaptions, &O::ShowCaptions, false));
    // Zoom is a float of type Extended with no default, and ZoomMode defaults to zmDefault.
    p.push_back(PublishFloat<O>("Zoom", &O::Zoom, &O::Zoom, "Extended"));
    p.push_back(PublishEnum<O>("ZoomMode", &O::ZoomMode, &O::ZoomMode, zmDefault));
}

void DefinePrintOptions(Props& p)
{
    using O = TfrxPrintOptions;
    // Copies defaults to 1, and Collate and ShowDialog default to true.
    p.push_back(PublishInt<O>("Copies", &O::Copies, &O::Copies, 1));
    p.push_back(PublishBool<O>("Collate", &O::Collate, &O::Collate, true));
    p.push_back(PublishString<O>("PageNumbers", &O::PageNumbers, &O::PageNumbers));
    p.push_back(PublishString<O>("Printer", &O::Printer, &O::Printer));
    // PrintPages defaults to ppAll, and PageNumbers is a string with no default.
    p.push_back(PublishEnum<O>("PrintPages", &O::PrintPages, &O::PrintPages, ppAll));
    p.push_back(PublishBool<O>("ShowDialog", &O::ShowDialog, &O::ShowDialog, true));
}

void DefineReportOptions(Props& p)
{
    using O = TfrxReportOptions;
    p.push_back(PublishString<O>("Author", &O::Author, &O::Author));
    p.push_back(PublishBool<O>("Compressed", &O::Compressed, &O::Compressed, false));
    // CreateDate and LastChange are floats published under the type name TDateTime.
    p.push_back(PublishFloat<O>("CreateDate", &O::CreateDate, &O::CreateDate, "TDateTime"));
    // Description is an object property with the setter SetDescription.
    p.push_back(PublishObject<O>("Description", &O::Description, &O::SetDescription));
    p.push_back(PublishString<O>("InitString", &O::InitString, &O::InitString));
    p.push_back(PublishString<O>("Name", &O::Name, &O::Name));
    p.push_back(PublishFloat<O>("LastChange", &O::LastChange, &O::LastChange, "TDateTime"));
    p.push_back(PublishString<O>("Password", &O::Password, &O::Password));
    // The options' Picture is relabelled with the type name TPicture, as for picture views.
    TPropInfo pic = PublishObject<O>("Picture", &O::Picture, &O::SetPicture);
    pic.TypeName = "TPicture";
    p.push_back(pic);
    // The four version parts are published as separate strings.
    p.push_back(PublishString<O>("VersionBuild", &O::VersionBuild, &O::VersionBuild));
    p.push_back(PublishString<O>("VersionMajor", &O::VersionMajor, &O::VersionMajor));
    p.push_back(PublishString<O>("VersionMinor", &O::VersionMinor, &O::VersionMinor));
    p.push_back(PublishString<O>("VersionRelease", &O::VersionRelease, &O::VersionRelease));
}

void DefineDataSetItem(Props& p)
{
    using I = TfrxDataSetItem;
    // A data set item names its data set both by reference and by name, through dedicated setters.
    p.push_back(PublishObject<I>("DataSet", &I::DataSet, &I::SetDataSet));
    p.push_back(PublishString<I>("DataSetName", &I::DataSetName, &I::SetDataSetName));
}

void DefineStyleItem(Props& p)
{
    using S = TfrxStyleItem;
    // Name uses SetName. Color is given no default, unlike the other Color entries in this file.
    p.push_back(PublishString<S>("Name", &S::Name, &S::SetName));
    p.push_back(Color<S>("Color", &S::Color, &S::Color));
    // The style's Font gets the TFont type name, with no StoredBy predicate.
    TPropInfo f = PublishObject<S>("Font", &S::Font, &S::SetFont);
    f.TypeName = "TFont";
    p.push_back(f);
    p.push_back(PublishObject<S>("Frame", &S::Frame, &S::SetFrame));
}

void DefineVariable(Props& p)
{
    p.push_back(PublishString<TfrxVariable>("Name", &TfrxVariable::Name, &TfrxVariable::Name));
    // Value is published as a variant, read and written through same-named overloads.
    p.push_back(PublishVariant<TfrxVariable>("Value", &TfrxVariable::Value, &TfrxVariable::Value));
}

// ---- report -----------------------------------------------------------------------------------------

void DefineReport(Props& p)
{
    using R = TfrxReport;
    // The report's own data set is published by reference and by name.
    p.push_back(PublishObject<R>("DataSet", &R::DataSet, &R::SetDataSet));
    p.push_back(PublishString<R>("DataSetName", &R::DataSetName, &R::SetDataSetName));
    p.push_back(PublishBool<R>("DotMatrixReport", &R::DotMatrixReport, &R::DotMatrixReport, false));
    // The option objects go through dedicated setters that take the nested TfrxEngineOptions,
    // TfrxPreviewOptions, TfrxPrintOptions and TfrxReportOptions.
    p.push_back(PublishObject<R>("EngineOptions", &R::EngineOptions, &R::SetEngineOptions));
    p.push_back(PublishString<R>("IniFile", &R::IniFile, &R::IniFile));
    p.push_back(PublishBool<R>("OldStyleProgress", &R::OldStyleProgress, &R::OldStyleProgress, false));
    p.push_back(PublishObject<R>("PreviewOptions", &R::PreviewOptions, &R::SetPreviewOptions));
    p.push_back(PublishObject<R>("PrintOptions", &R::PrintOptions, &R::SetPrintOptions));
    p.push_back(PublishObject<R>("ReportOptions", &R::ReportOptions, &R::SetReportOptions));
    p.push_back(PublishString<R>("ScriptLanguage", &R::ScriptLanguage, &R::ScriptLanguage));
    p.push_back(PublishObject<R>("ScriptText", &R::ScriptText, &R::SetScriptText));
    p.push_back(PublishBool<R>("ShowProgress", &R::ShowProgress, &R::ShowProgress, true));
    // Host events use PublishEvent, and most of them name their event types. OnAfterPrint and
    // OnBeforePrint both pass TfrxBeforePrintEvent.
    p.push_back(PublishEvent<R>("OnAfterPrint", &R::OnAfterPrint, "TfrxBeforePrintEvent"));
    p.push_back(PublishEvent<R>("OnBeforePrint", &R::OnBeforePrint, "TfrxBeforePrintEvent"));
    p.push_back(PublishEvent<R>("OnBeginDoc", &R::OnBeginDoc));
    p.push_back(PublishEvent<R>("OnClickObject", &R::OnClickObject, "TfrxClickObjectEvent"));
    p.push_back(PublishEvent<R>("OnGetValue", &R::OnGetValue, "TfrxGetValueEvent"));
    p.push_back(PublishEvent<R>("OnManualBuild", &R::OnManualBuild, "TfrxManualBuildEvent"));
    p.push_back(PublishEvent<R>("OnMouseOverObject", &R::OnMouseOverObject, "TfrxMouseOverObjectEvent"));
    p.push_back(PublishEvent<R>("OnPrintReport", &R::OnPrintReport));
    p.push_back(PublishEvent<R>("OnProgressStart", &R::OnProgressStart, "TfrxProgressEvent"));
    p.push_back(PublishEvent<R>("OnProgress", &R::OnProgress, "TfrxProgressEvent"));
    p.push_back(PublishEvent<R>("OnProgressStop", &R::OnProgressStop, "TfrxProgressEvent"));
    p.push_back(PublishEvent<R>("OnUserFunction", &R::OnUserFunction, "TfrxUserFunctionEvent"));
    // The list ends with two script hooks, OnStartReport and OnStopReport, which use ScriptEvent
    // as the component hooks do.
    p.push_back(ScriptEvent<R>("OnStartReport", &R::OnStartReport));
    p.push_back(ScriptEvent<R>("OnStopReport", &R::OnStopReport));
}

void DefineCustomEngine(Props& p)
{
    using E = TfrxCustomEngine;
    // Engine state: current columns, the current position, pass flags, page size, start date and
    // time, and the page total.
    p.push_back(PublishInt<E>("CurColumn", &E::CurColumn, &E::CurColumn));
    p.push_back(PublishInt<E>("CurVColumn", &E::CurVColumn, &E::CurVColumn));
    p.push_back(PublishFloat<E>("CurX", &E::CurX, &E::CurX, "Extended"));
    p.push_back(PublishFloat<E>("CurY", &E::CurY, &E::CurY, "Extended"));
    // DoublePass gets a getter only; no setter or default is passed, unlike FinalPass below.
    p.push_back(PublishBool<E>("DoublePass", &E::DoublePass));
    p.push_back(PublishBool<E>("FinalPass", &E::FinalPass, &E::FinalPass));
    p.push_back(PublishFloat<E>("PageHeight", &E::PageHeight, &E::PageHeight, "Extended"));
    p.push_back(PublishFloat<E>("PageWidth", &E::PageWidth, &E::PageWidth, "Extended"));
    // StartDate and StartTime are floats published under the type name TDateTime.
    p.push_back(PublishFloat<E>("StartDate", &E::StartDate, &E::StartDate, "TDateTime"));
    p.push_back(PublishFloat<E>("StartTime", &E::StartTime, &E::StartTime, "TDateTime"));
    p.push_back(PublishInt<E>("TotalPages", &E::TotalPages, &E::TotalPages));
}

}  // namespace

// Each record names a class and the class passed as its parent. The _PROPS form also names the
// Define function that fills that class's own property list, while the plain form adds no
// properties.
QZ_CLASS_IMPL(TfrxComponent, TComponent)
QZ_CLASS_IMPL(TfrxReportComponent, TfrxComponent)
QZ_CLASS_IMPL(TfrxDialogComponent, TfrxReportComponent)
QZ_CLASS_IMPL_PROPS(TfrxDialogControl, TfrxReportComponent, DefineDialogControl)
QZ_CLASS_IMPL_PROPS(TfrxDataSet, TfrxDialogComponent, DefineDataSet)
QZ_CLASS_IMPL_PROPS(TfrxUserDataSet, TfrxDataSet, DefineUserDataSet)
QZ_CLASS_IMPL_PROPS(TfrxCustomDBDataSet, TfrxDataSet, DefineCustomDBDataSet)
QZ_CLASS_IMPL_PROPS(TfrxFrame, TPersistent, DefineFrame)
QZ_CLASS_IMPL_PROPS(TfrxView, TfrxReportComponent, DefineView)
QZ_CLASS_IMPL_PROPS(TfrxStretcheable, TfrxView, DefineStretcheable)
QZ_CLASS_IMPL_PROPS(TfrxShapeView, TfrxView, DefineShape)
QZ_CLASS_IMPL_PROPS(TfrxCustomLineView, TfrxStretcheable, DefineCustomLine)
QZ_CLASS_IMPL(TfrxLineView, TfrxCustomLineView)
QZ_CLASS_IMPL_PROPS(TfrxPictureView, TfrxView, DefinePicture)
QZ_CLASS_IMPL_PROPS(TfrxHighlight, TPersistent, DefineHighlight)
QZ_CLASS_IMPL_PROPS(TfrxFormat, TPersistent, DefineFormat)
QZ_CLASS_IMPL(TfrxCustomMemoView, TfrxStretcheable)
QZ_CLASS_IMPL_PROPS(TfrxMemoView, TfrxCustomMemoView, DefineMemo)
QZ_CLASS_IMPL_PROPS(TfrxSysMemoView, TfrxCustomMemoView, DefineSysMemo)
QZ_CLASS_IMPL_PROPS(TfrxBand, TfrxReportComponent, DefineBand)
QZ_CLASS_IMPL_PROPS(TfrxReportTitle, TfrxBand, DefineReportTitle)
QZ_CLASS_IMPL_PROPS(TfrxReportSummary, TfrxBand, DefineReportSummary)
QZ_CLASS_IMPL_PROPS(TfrxPageHeader, TfrxBand, DefinePageHeader)
QZ_CLASS_IMPL_PROPS(TfrxPageFooter, TfrxBand, DefinePageFooter)
QZ_CLASS_IMPL_PROPS(TfrxHeader, TfrxBand, DefineHeader)
QZ_CLASS_IMPL_PROPS(TfrxFooter, TfrxBand, DefineFooter)
QZ_CLASS_IMPL_PROPS(TfrxDataBand, TfrxBand, DefineDataBand)
QZ_CLASS_IMPL(TfrxMasterData, TfrxDataBand)
QZ_CLASS_IMPL(TfrxDetailData, TfrxDataBand)
QZ_CLASS_IMPL(TfrxSubdetailData, TfrxDataBand)
QZ_CLASS_IMPL(TfrxDataBand4, TfrxDataBand)
QZ_CLASS_IMPL(TfrxDataBand5, TfrxDataBand)
QZ_CLASS_IMPL(TfrxDataBand6, TfrxDataBand)
QZ_CLASS_IMPL_PROPS(TfrxGroupHeader, TfrxBand, DefineGroupHeader)
QZ_CLASS_IMPL_PROPS(TfrxGroupFooter, TfrxBand, DefineGroupFooter)
QZ_CLASS_IMPL_PROPS(TfrxChild, TfrxBand, DefineChild)
QZ_CLASS_IMPL_PROPS(TfrxColumnHeader, TfrxBand, DefineColumnHeader)
QZ_CLASS_IMPL(TfrxColumnFooter, TfrxBand)
QZ_CLASS_IMPL(TfrxOverlay, TfrxBand)
QZ_CLASS_IMPL(TfrxNullBand, TfrxBand)
QZ_CLASS_IMPL_PROPS(TfrxSubreport, TfrxView, DefineSubreport)
QZ_CLASS_IMPL_PROPS(TfrxPage, TfrxComponent, DefinePage)
QZ_CLASS_IMPL_PROPS(TfrxReportPage, TfrxPage, DefineReportPage)
QZ_CLASS_IMPL_PROPS(TfrxDialogPage, TfrxPage, DefineDialogPage)
QZ_CLASS_IMPL_PROPS(TfrxEngineOptions, TPersistent, DefineEngineOptions)
QZ_CLASS_IMPL_PROPS(TfrxPreviewOptions, TPersistent, DefinePreviewOptions)
QZ_CLASS_IMPL_PROPS(TfrxPrintOptions, TPersistent, DefinePrintOptions)
QZ_CLASS_IMPL_PROPS(TfrxReportOptions, TPersistent, DefineReportOptions)
QZ_CLASS_IMPL_PROPS(TfrxDataSetItem, TCollectionItem, DefineDataSetItem)
QZ_CLASS_IMPL(TfrxReportDataSets, TCollection)
QZ_CLASS_IMPL_PROPS(TfrxStyleItem, TCollectionItem, DefineStyleItem)
QZ_CLASS_IMPL(TfrxStyles, TCollection)
QZ_CLASS_IMPL_PROPS(TfrxCustomEngine, TPersistent, DefineCustomEngine)
QZ_CLASS_IMPL(TfrxCustomOutline, TPersistent)
QZ_CLASS_IMPL(TfrxCustomPreviewPages, TObject)
QZ_CLASS_IMPL(TfrxCustomExportFilter, TComponent)
QZ_CLASS_IMPL(TfrxCustomWizard, TComponent)
QZ_CLASS_IMPL_PROPS(TfrxVariable, TCollectionItem, DefineVariable)
QZ_CLASS_IMPL(TfrxVariables, TCollection)
QZ_CLASS_IMPL_PROPS(TfrxReport, TfrxComponent, DefineReport)

namespace frxClass {

// Registers the report model's layout classes in a single call, through RegisterClasses.
void Initialize()
{
    // The flag is a function-local static, so later calls return at once and registration runs
    // only once per process. Because the flag is set before RegisterClasses runs, a failure inside
    // that call is not retried by later calls.
    static bool done = false;
    if (done) return;
    done = true;
    // The list includes classes with no property definer of their own, such as TfrxLineView and
    // the numbered data bands. TfrxView and TfrxBand do not appear in it.
    RegisterClasses({TfrxChild::StaticClass(), TfrxColumnFooter::StaticClass(),
                     TfrxColumnHeader::StaticClass(), TfrxCustomMemoView::StaticClass(),
                     TfrxMasterData::StaticClass(), TfrxDetailData::StaticClass(),
                     TfrxSubdetailData::StaticClass(), TfrxDataBand4::StaticClass(),
                     TfrxDataBand5::StaticClass(), TfrxDataBand6::StaticClass(),
                     TfrxDialogPage::StaticClass(), TfrxFooter::StaticClass(), TfrxFrame::StaticClass(),
                     TfrxGroupFooter::StaticClass(), TfrxGroupHeader::StaticClass(),
                     TfrxHeader::StaticClass(), TfrxHighlight::StaticClass(), TfrxLineView::StaticClass(),
                     TfrxMemoView::StaticClass(), TfrxOverlay::StaticClass(),
                     TfrxPageFooter::StaticClass(), TfrxPageHeader::StaticClass(),
                     TfrxPictureView::StaticClass(), TfrxReport::StaticClass(),
                     TfrxReportPage::StaticClass(), TfrxReportSummary::StaticClass(),
                     TfrxReportTitle::StaticClass(), TfrxShapeView::StaticClass(),
                     TfrxSubreport::StaticClass(), TfrxSysMemoView::StaticClass(),
                     TfrxStyleItem::StaticClass(), TfrxNullBand::StaticClass(),
                     TfrxCustomLineView::StaticClass()});
}

}  // namespace frxClass
