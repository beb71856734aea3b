/*
 * Supplies the designer's editors for report objects and their properties, and registers them.
 * Component editors add check items to an object's context menu; a chosen item writes its checked
 * state into the first selected band or subreport, and Edit either opens a dialog through a
 * frxEditorForms hook or jumps to script code. Object property editors give the hook a copy of the
 * frame, picture, format or line list and assign it back only when the hook returns true, so a
 * cancelled dialog leaves the object as it was. Size and paper editors convert between stored
 * pixels or millimetres and the designer's unit. Initialize registers everything once.
 */
#include "frxDesgnEditors.h"

#include "Classes.h"
#include "Graphics.h"
#include "Lists.h"
#include "Menus.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "frxClass.h"
#include "frxCodeUtils.h"
#include "frxCustomDesigner.h"
#include "frxCustomEditors.h"
#include "frxDMPClass.h"
#include "frxRes.h"
#include "frxSyntaxMemo.h"
#include "frxUtils.h"

#include <cmath>

namespace frxEditorForms {
// Each hook stays empty until something outside this file sets it. Every caller checks the hook
// first and returns false when it is empty. A hook returns true only when the user accepted the
// edit, and only then is the edited value written back.
std::function<bool(TfrxCustomDesigner*, TfrxCustomMemoView*, std::string&)> MemoEditor;
std::function<bool(TfrxCustomDesigner*, std::string&)> SysMemoEditor;
std::function<bool(TfrxCustomDesigner*, TfrxPicture*)> PictureEditor;
std::function<bool(TfrxCustomDesigner*, TfrxReportPage*)> PageEditor;
std::function<bool(TfrxCustomDesigner*, TfrxDataBand*)> DataBandEditor;
std::function<bool(TfrxCustomDesigner*, TfrxGroupHeader*)> GroupEditor;
std::function<bool(TfrxCustomDesigner*, TfrxFrame*)> FrameEditor;
std::function<bool(TfrxCustomDesigner*, TStrings*)> StringsEditor;
std::function<bool(TfrxCustomDesigner*, TfrxFormat*)> FormatEditor;
}  // namespace frxEditorForms

QZ_CLASS_IMPL(TfrxMemoProperty, TfrxClassProperty)
QZ_CLASS_IMPL(TfrxFrameProperty, TfrxClassProperty)
QZ_CLASS_IMPL(TfrxPictureProperty, TfrxClassProperty)
QZ_CLASS_IMPL(TfrxBitmapProperty, TfrxClassProperty)
QZ_CLASS_IMPL(TfrxStringsProperty, TfrxClassProperty)
QZ_CLASS_IMPL(TfrxDisplayFormatProperty, TfrxStringProperty)
QZ_CLASS_IMPL(TfrxDataSetProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxDataFieldProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxEventProperty, TfrxStringProperty)
QZ_CLASS_IMPL(TfrxLocSizeXProperty, TfrxFloatProperty)
QZ_CLASS_IMPL(TfrxLocSizeYProperty, TfrxLocSizeXProperty)
QZ_CLASS_IMPL(TfrxPaperXProperty, TfrxFloatProperty)
QZ_CLASS_IMPL(TfrxPaperYProperty, TfrxPaperXProperty)
QZ_CLASS_IMPL(TfrxBrushProperty, TfrxEnumProperty)
QZ_CLASS_IMPL(TfrxFrameStyleProperty, TfrxEnumProperty)
QZ_CLASS_IMPL(TfrxBooleanProperty, TfrxEnumProperty)

namespace {

// Menu captions, picture captions and the invalid-property message are all looked up by key here.
std::string Text(const char* key) { return frxRes::Resources().Get(key); }

// The attribute sets below are given as plain bit masks and turned into a set here.
TfrxPropertyAttributes Attrs(int bits) { return TfrxPropertyAttributes::FromInt(uint64_t(bits)); }

// Null when the editor's designer is not a TfrxCustomDesigner, or when there is none. Every helper
// below handles that case.
TfrxCustomDesigner* DesignerOf(TComponent* c) { return DynamicCast<TfrxCustomDesigner>(c); }

// The designer's unit, pixels when the editor works without a designer.
int UnitsOf(TComponent* designer)
{
    if (auto* d = DesignerOf(designer)) return d->Units;
    return duPixels;
}

// The first selected object, or the edited one without a designer.
TfrxComponent* FirstSelected(const TfrxComponentEditor& e)
{
    // The first selected entry is cast to TfrxComponent. If that entry is some other object, the
    // result is null, and Component is not used instead.
    if (auto* d = DesignerOf(e.Designer))
        if (d->SelectedObjects()->Count() > 0)
            return DynamicCast<TfrxComponent>(static_cast<TObject*>(d->SelectedObjects()->Items(0)));
    return e.Component;
}

int SelectedCount(const TfrxComponentEditor& e)
{
    // With no designer, the editor counts as one selected object, so its menu still fills.
    if (auto* d = DesignerOf(e.Designer)) return d->SelectedObjects()->Count();
    return 1;
}

// The band a band command may change: the first selected object, unless
// it is restricted from modification.
TfrxBand* BandToChange(const TfrxComponentEditor& e)
{
    // A non-band selection, or a band flagged rfDontModify, gives null. The menu commands then
    // report false and change nothing.
    auto* b = DynamicCast<TfrxBand>(FirstSelected(e));
    if (!b || b->Restrictions().Contains(rfDontModify)) return nullptr;
    return b;
}

// A number as the unit editors write it: whole numbers plainly, others
// with two decimals, in the locale's decimal separator.
std::string UnitNumber(double v)
{
    // Whole values go through FloatToStr, so 96.0 shows as "96". Fractions, and whole values of
    // 1e15 or more, take the %f route.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return FloatToStr(v);
    return Format("%f", {v});
}

}  // namespace

// ---- pages, bands, subreports, dialog controls ----------------------------------------------

bool TfrxPageEditor::Edit()
{
    auto* page = DynamicCast<TfrxReportPage>(Component);
    // The editor works only on report pages, and only once a page dialog hook is set.
    if (!page || !frxEditorForms::PageEditor) return false;
    // A subreport's page takes its size from the page it is printed on.
    if (TfrxReport* report = page->Report())
        for (TfrxComponent* c : report->AllObjects())
            if (auto* s = DynamicCast<TfrxSubreport>(c))
                if (s->SubPage() == page) return false;
    return frxEditorForms::PageEditor(DesignerOf(Designer), page);
}

void TfrxBandEditor::FillMenu()
{
    auto* b = DynamicCast<TfrxBand>(Component);
    // A multiple selection gets no band items, so one menu cannot set flags on several bands.
    if (!b || SelectedCount(*this) > 1) return;
    const int k = b->BandClassIndex();
    // Tests whether the band's class index is one of the listed kinds. It decides which items a
    // band kind is offered.
    auto in = [k](std::initializer_list<int> kinds) {
        for (int x : kinds)
            if (x == k) return true;
        return false;
    };
    if (!b->Vertical) {
        AddMenuItem(Text("mvStretch"), 10, b->Stretched);
        // Tags 10 to 14 belong to the band base. Subclasses use 0 to 4 for their own items, so
        // both sets can share one menu.
        if (!in({0, 2, 3, 15, 16})) AddMenuItem(Text("bvSplit"), 11, b->AllowSplit);
        if (!in({2, 15})) AddMenuItem(Text("bvKeepChild"), 12, b->KeepChild);
    }
    AddMenuItem(Text("bvPrintChild"), 13, b->PrintChildIfInvisible);
    if (!in({2, 3, 5, 13, 15, 16})) AddMenuItem(Text("bvStartPage"), 14, b->StartNewPage);
}

bool TfrxBandEditor::RunMenuCommand(int tag)
{
    // Any tag outside 10 to 14 is not the base's and gives false.
    if (tag < 10 || tag > 14) return false;
    // The change goes to the first selected band, which can differ from Component.
    TfrxBand* b = BandToChange(*this);
    if (!b) return false;
    // The new value is the item's checked state as the menu reports it when the command runs.
    const bool on = MenuItemChecked(tag);
    switch (tag) {
    case 10: b->Stretched = on; break;
    case 11: b->AllowSplit = on; break;
    case 12: b->KeepChild = on; break;
    case 13: b->PrintChildIfInvisible = on; break;
    case 14: b->StartNewPage = on; break;
    }
    return true;
}

bool TfrxDataBandEditor::Edit()
{
    auto* b = DynamicCast<TfrxDataBand>(Component);
    return b && frxEditorForms::DataBandEditor && frxEditorForms::DataBandEditor(DesignerOf(Designer), b);
}

void TfrxDataBandEditor::FillMenu()
{
    // The base items are added first, so the band items come before the data-band items 0 to 4.
    TfrxBandEditor::FillMenu();
    auto* b = DynamicCast<TfrxDataBand>(Component);
    if (!b || SelectedCount(*this) > 1) return;
    AddMenuItem(Text("bvPrintIfEmpty"), 0, b->PrintIfDetailEmpty);
    AddMenuItem(Text("bvFooterAfterEach"), 1, b->FooterAfterEach);
    if (!b->Vertical) {
        AddMenuItem(Text("bvKeepDetail"), 2, b->KeepTogether);
        AddMenuItem(Text("bvKeepFooter"), 3, b->KeepFooter);
        AddMenuItem(Text("bvKeepHeader"), 4, b->KeepHeader);
    }
}

bool TfrxDataBandEditor::RunMenuCommand(int tag)
{
    // Tags 10 and above go to the base, which checks and applies them itself.
    if (tag >= 10) return TfrxBandEditor::RunMenuCommand(tag);
    if (tag < 0 || tag > 4) return false;
    // BandToChange can return a band that is not a data band. The cast then gives null and the
    // command returns false.
    auto* b = DynamicCast<TfrxDataBand>(BandToChange(*this));
    if (!b) return false;
    const bool on = MenuItemChecked(tag);
    switch (tag) {
    case 0: b->PrintIfDetailEmpty = on; break;
    case 1: b->FooterAfterEach = on; break;
    case 2: b->KeepTogether = on; break;
    case 3: b->KeepFooter = on; break;
    case 4: b->KeepHeader = on; break;
    }
    return true;
}

void TfrxHeaderEditor::FillMenu()
{
    TfrxBandEditor::FillMenu();
    // Tag 0 is added whenever the component is a band, whatever the selection count. The base
    // items are skipped on a multiple selection.
    if (auto* b = DynamicCast<TfrxBand>(Component)) AddMenuItem(Text("bvReprint"), 0, b->ReprintOnNewPage);
}

bool TfrxHeaderEditor::RunMenuCommand(int tag)
{
    // Only tag 0 is handled here; every other tag goes to the band base.
    if (tag != 0) return TfrxBandEditor::RunMenuCommand(tag);
    TfrxBand* b = BandToChange(*this);
    if (!b) return false;
    b->ReprintOnNewPage = MenuItemChecked(tag);
    return true;
}

void TfrxPageHeaderEditor::FillMenu()
{
    TfrxBandEditor::FillMenu();
    if (auto* b = DynamicCast<TfrxBand>(Component)) AddMenuItem(Text("bvOnFirst"), 0, b->PrintOnFirstPage);
}

bool TfrxPageHeaderEditor::RunMenuCommand(int tag)
{
    if (tag != 0) return TfrxBandEditor::RunMenuCommand(tag);
    TfrxBand* b = BandToChange(*this);
    if (!b) return false;
    b->PrintOnFirstPage = MenuItemChecked(tag);
    return true;
}

void TfrxPageFooterEditor::FillMenu()
{
    // The base menu is not called here, so a page footer offers only the first-page and last-page
    // items, tagged 0 and 1.
    auto* b = DynamicCast<TfrxBand>(Component);
    if (!b || SelectedCount(*this) > 1) return;
    AddMenuItem(Text("bvOnFirst"), 0, b->PrintOnFirstPage);
    AddMenuItem(Text("bvOnLast"), 1, b->PrintOnLastPage);
}

bool TfrxPageFooterEditor::RunMenuCommand(int tag)
{
    // Tags other than 0 and 1 are not passed on to the base.
    if (tag != 0 && tag != 1) return false;
    TfrxBand* b = BandToChange(*this);
    if (!b) return false;
    (tag == 0 ? b->PrintOnFirstPage : b->PrintOnLastPage) = MenuItemChecked(tag);
    return true;
}

bool TfrxGroupHeaderEditor::Edit()
{
    auto* b = DynamicCast<TfrxGroupHeader>(Component);
    return b && frxEditorForms::GroupEditor && frxEditorForms::GroupEditor(DesignerOf(Designer), b);
}

void TfrxGroupHeaderEditor::FillMenu()
{
    TfrxBandEditor::FillMenu();
    auto* b = DynamicCast<TfrxBand>(Component);
    if (!b) return;
    AddMenuItem(Text("bvKeepGroup"), 0, b->KeepTogether);
    AddMenuItem(Text("bvReprint"), 1, b->ReprintOnNewPage);
}

bool TfrxGroupHeaderEditor::RunMenuCommand(int tag)
{
    // Tags 0 and 1 are the group's own; every other tag goes to the band base.
    if (tag != 0 && tag != 1) return TfrxBandEditor::RunMenuCommand(tag);
    TfrxBand* b = BandToChange(*this);
    if (!b) return false;
    (tag == 0 ? b->KeepTogether : b->ReprintOnNewPage) = MenuItemChecked(tag);
    return true;
}

bool TfrxSubreportEditor::Edit()
{
    auto* s = DynamicCast<TfrxSubreport>(Component);
    // Editing a subreport switches the designer to its page. The method returns false because the
    // subreport itself did not change.
    if (s && s->SubPage())
        if (auto* d = DesignerOf(Designer)) d->SetPage(s->SubPage());
    return false;
}

void TfrxSubreportEditor::FillMenu()
{
    if (auto* s = DynamicCast<TfrxSubreport>(Component)) AddMenuItem(Text("srParent"), 0, s->PrintOnParent);
}

bool TfrxSubreportEditor::RunMenuCommand(int tag)
{
    auto* s = DynamicCast<TfrxSubreport>(Component);
    // The restriction is checked on Component itself, not on the selection as the band commands
    // do.
    if (tag != 0 || !s || s->Restrictions().Contains(rfDontModify)) return false;
    s->PrintOnParent = MenuItemChecked(tag);
    return true;
}

bool TfrxDialogControlEditor::Edit()
{
    TObject* c = Component;
    // OnClick is read through RTTI. Controls without the property, or without its string getter
    // and setter, cannot be edited this way.
    PPropInfo info = c ? GetPropInfo(c, "OnClick") : nullptr;
    if (!info || !info->GetStr || !info->SetStr) return false;
    // The setter captures the control and its property info, so JumpToHandler can store the
    // handler name once it has built one.
    return frxDesgnEditors::JumpToHandler(DesignerOf(Designer), Component, info->GetStr(c), "OnClick",
                                          "TfrxNotifyEvent",
                                          [c, info](const std::string& name) { info->SetStr(c, name); });
}

// ---- property editors -----------------------------------------------------------------------

TfrxPropertyAttributes TfrxMemoProperty::GetAttributes() { return Attrs(36); }

bool TfrxMemoProperty::Edit()
{
    // Only text objects are edited. The text is edited as a copy and set back on accept.
    auto* m = DynamicCast<TfrxCustomMemoView>(GetComponent());
    if (!m || !frxEditorForms::MemoEditor) return false;
    std::string text = m->Text();
    if (!frxEditorForms::MemoEditor(DesignerOf(Designer), m, text)) return false;
    m->SetText(text);
    return true;
}

TfrxPropertyAttributes TfrxFrameProperty::GetAttributes() { return Attrs(36); }

bool TfrxFrameProperty::Edit()
{
    TObject* o = GetComponent();
    auto* frame = o ? DynamicCast<TfrxFrame>(GetObjectProp(o, GetPropInfo())) : nullptr;
    if (!frame || !frxEditorForms::FrameEditor) return false;
    // The frame is assigned into a local copy for the dialog. It is assigned back only on accept,
    // so a cancel keeps the old frame.
    TfrxFrame copy;
    copy.Assign(frame);
    if (!frxEditorForms::FrameEditor(DesignerOf(Designer), &copy)) return false;
    frame->Assign(&copy);
    return true;
}

TfrxPropertyAttributes TfrxPictureProperty::GetAttributes() { return Attrs(36); }

std::string TfrxPictureProperty::GetValue()
{
    TObject* o = GetComponent();
    auto* p = o ? DynamicCast<TfrxPicture>(GetObjectProp(o, GetPropInfo())) : nullptr;
    // Shows a fixed caption, one for an assigned picture and one for an empty one, never the
    // picture's own data.
    return Text(p && !p->Empty() ? "prPict" : "prNotAssigned");
}

bool TfrxPictureProperty::Edit()
{
    TObject* o = GetComponent();
    auto* p = o ? DynamicCast<TfrxPicture>(GetObjectProp(o, GetPropInfo())) : nullptr;
    if (!p || !frxEditorForms::PictureEditor) return false;
    TfrxPicture copy;
    copy.Assign(p);
    if (!frxEditorForms::PictureEditor(DesignerOf(Designer), &copy)) return false;
    p->Assign(&copy);
    return true;
}

TfrxPropertyAttributes TfrxBitmapProperty::GetAttributes() { return Attrs(36); }

// The caption is the same whether or not the bitmap is empty.
std::string TfrxBitmapProperty::GetValue() { return Text("prPict"); }

bool TfrxBitmapProperty::Edit()
{
    TObject* o = GetComponent();
    auto* bitmap = o ? DynamicCast<TBitmap>(GetObjectProp(o, GetPropInfo())) : nullptr;
    if (!bitmap || !frxEditorForms::PictureEditor) return false;
    TfrxPicture copy;
    // The bitmap's bytes become gkBitmap data in a picture the dialog can edit. An empty bitmap
    // leaves the picture empty.
    if (!bitmap->Empty()) {
        TStringStream s;
        bitmap->SaveToStream(&s);
        copy.SetData(gkBitmap, s.DataString());
    }
    if (!frxEditorForms::PictureEditor(DesignerOf(Designer), &copy)) return false;
    // Clearing the picture in the dialog shrinks the bitmap to 0×0. Otherwise the picture's data
    // is loaded back into it as a stream.
    if (copy.Empty()) {
        bitmap->SetSize(0, 0);
    } else {
        TStringStream s(copy.Data());
        bitmap->LoadFromStream(&s);
    }
    return true;
}

TfrxPropertyAttributes TfrxStringsProperty::GetAttributes() { return Attrs(36); }

bool TfrxStringsProperty::Edit()
{
    TObject* o = GetComponent();
    auto* lines = o ? DynamicCast<TStrings>(GetObjectProp(o, GetPropInfo())) : nullptr;
    if (!lines || !frxEditorForms::StringsEditor) return false;
    // A standalone list receives the lines, so the object's own list changes only on accept.
    TStringList copy;
    copy.Assign(lines);
    if (!frxEditorForms::StringsEditor(DesignerOf(Designer), &copy)) return false;
    lines->Assign(&copy);
    return true;
}

TfrxPropertyAttributes TfrxDisplayFormatProperty::GetAttributes() { return Attrs(44); }

std::string TfrxDisplayFormatProperty::GetValue()
{
    TObject* o = GetComponent();
    auto* f = o ? DynamicCast<TfrxFormat>(GetObjectProp(o, GetPropInfo())) : nullptr;
    // Shows the format string, or an empty text when the object has no format.
    return f ? f->FormatStr : std::string();
}

bool TfrxDisplayFormatProperty::Edit()
{
    TObject* o = GetComponent();
    auto* f = o ? DynamicCast<TfrxFormat>(GetObjectProp(o, GetPropInfo())) : nullptr;
    if (!f || !frxEditorForms::FormatEditor) return false;
    TfrxFormat copy;
    copy.Assign(f);
    if (!frxEditorForms::FormatEditor(DesignerOf(Designer), &copy)) return false;
    f->Assign(&copy);
    return true;
}

namespace {

// A bound text object shows its field: "[" data set "." quote field quote "]".
void RewriteBoundText(TObject* first)
{
    // Rewrites only when both a data set and a field are set. For example, data set Customers with
    // field Name gives [Customers."Name"]. Only the first edited object is rewritten, even with
    // several selected.
    auto* m = DynamicCast<TfrxCustomMemoView>(first);
    if (!m || !m->DataSet() || m->DataField.empty()) return;
    m->SetText("[" + m->DataSet()->UserName() + ".\"" + m->DataField + "\"]");
}

TfrxReport* ReportOf(TObject* o)
{
    if (auto* c = DynamicCast<TfrxComponent>(o)) return c->Report();
    return nullptr;
}

}  // namespace

TfrxPropertyAttributes TfrxDataSetProperty::GetAttributes() { return Attrs(9); }

std::string TfrxDataSetProperty::GetValue()
{
    TObject* o = GetComponent();
    TfrxReport* report = ReportOf(o);
    auto* ds = o ? DynamicCast<TfrxDataSet>(GetObjectProp(o, GetPropInfo())) : nullptr;
    // An object outside any report, or one with no data set, shows the not-assigned caption.
    if (!ds || !report) return Text("prNotAssigned");
    return report->DataSetDisplayName(ds);
}

void TfrxDataSetProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    TObject* o = GetComponent();
    TfrxReport* report = ReportOf(o);
    if (!report) return;
    TStringList names;
    report->ListReportDataSets(&names, true);
    // When the edited object is itself a data set, its own name is removed from the list of
    // choices.
    if (auto* self = DynamicCast<TfrxDataSet>(o)) {
        const int i = names.IndexOf(self->UserName());
        if (i >= 0) names.Delete(i);
    }
    for (int i = 0; i < names.Count(); ++i) AddValue(names[i]);
}

void TfrxDataSetProperty::SetValue(const std::string& value)
{
    TfrxDataSet* ds = nullptr;
    // An empty value clears the data set. An unknown name throws before any object is changed.
    if (!value.empty()) {
        TfrxReport* report = ReportOf(GetComponent());
        ds = report ? report->GetDataset(value) : nullptr;
        if (!ds) throw Exception(Text("prInvProp"));
    }
    // Every edited object gets the same data set, but the text rewrite below touches only the
    // first one.
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* o = Components(i)) SetObjectProp(o, PropInfos(i), ds);
    RewriteBoundText(GetComponent());
}

TfrxPropertyAttributes TfrxDataFieldProperty::GetAttributes() { return Attrs(9); }

std::string TfrxDataFieldProperty::GetValue() { return GetStrValue(); }

void TfrxDataFieldProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    // The field list comes from the first object's data set. A non-view, or a view with no data
    // set, gets only the base values.
    auto* v = DynamicCast<TfrxView>(GetComponent());
    if (!v || !v->DataSet()) return;
    TStringList fields;
    v->DataSet()->GetFieldList(&fields);
    for (int i = 0; i < fields.Count(); ++i) AddValue(fields[i]);
}

void TfrxDataFieldProperty::SetValue(const std::string& value)
{
    SetStrValue(value);
    RewriteBoundText(GetComponent());
}

TfrxPropertyAttributes TfrxEventProperty::GetAttributes() { return Attrs(9); }

void TfrxEventProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    TfrxCustomDesigner* d = DesignerOf(Designer);
    PPropInfo info = GetPropInfo();
    if (!d || !d->Report() || !info) return;
    TStringList handlers;
    // Offers the script's existing handlers, as frxCodeUtils finds them for the property's event
    // type and the report's script language.
    frxCodeUtils::GetEventHandlers(d->GetCode(), d->Report()->ScriptLanguage, info->TypeName, &handlers);
    for (int i = 0; i < handlers.Count(); ++i) AddValue(handlers[i]);
}

bool TfrxEventProperty::Edit()
{
    auto* c = DynamicCast<TComponent>(GetComponent());
    PPropInfo info = GetPropInfo();
    if (!c || !info) return false;
    // The setter writes the handler name back into this property once JumpToHandler has created or
    // found the handler.
    return frxDesgnEditors::JumpToHandler(DesignerOf(Designer), c, GetStrValue(), info->Name, info->TypeName,
                                          [this](const std::string& name) { SetStrValue(name); });
}

std::string TfrxLocSizeXProperty::GetValue()
{
    // Positions and sizes are stored in pixels and shown in the designer's unit. For example, 96
    // pixels shows as 1 in inches.
    return frxDesgnEditors::PixelsToUnitText(GetFloatValue(), UnitsOf(Designer), Ratio());
}

void TfrxLocSizeXProperty::SetValue(const std::string& value)
{
    // Text in the designer's unit becomes pixels. For example, "2.54" in centimetres stores 96.
    SetFloatValue(frxDesgnEditors::UnitTextToPixels(value, UnitsOf(Designer), Ratio()));
}

std::string TfrxPaperXProperty::GetValue()
{
    // Paper sizes and margins are stored in millimetres. For example, 210 shows as 21 in
    // centimetres.
    return frxDesgnEditors::MillimetresToUnitText(GetFloatValue(), UnitsOf(Designer), Ratio());
}

void TfrxPaperXProperty::SetValue(const std::string& value)
{
    SetFloatValue(frxDesgnEditors::UnitTextToMillimetres(value, UnitsOf(Designer), Ratio()));
}

// ---- owner-drawn enumerations ---------------------------------------------------------------

TfrxPropertyAttributes TfrxBrushProperty::GetAttributes() { return Attrs(73); }

void TfrxBrushProperty::DrawListItem(TCanvas* canvas, int index, const TRect& r, bool selected)
{
    // The base draws the item's name first. A square filled with the hatch of the same index is
    // then drawn over its left end.
    TfrxPropertyEditor::DrawListItem(canvas, index, r, selected);
    const int h = r.Bottom - r.Top;
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clBlack);
    // The list index is used directly as the brush style, so the value list must keep the
    // TBrushStyle order.
    canvas->Brush()->SetStyle(TBrushStyle(index));
    canvas->Rectangle(r.Left + 2, r.Top + 2, r.Left + h - 2, r.Bottom - 2);
    // Solid is restored so that later drawing on this shared canvas is not hatched.
    canvas->Brush()->SetStyle(bsSolid);
}

void TfrxBrushProperty::DrawValue(TCanvas* canvas, const TRect& r)
{
    TfrxPropertyEditor::DrawValue(canvas, r);
    const int h = r.Bottom - r.Top;
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clBlack);
    // The sample follows the property's current ordinal value, not a list index.
    canvas->Brush()->SetStyle(TBrushStyle(GetOrdValue()));
    canvas->Rectangle(r.Left, r.Top + 1, r.Left + h - 5, r.Bottom - 4);
    canvas->Brush()->SetStyle(bsSolid);
}

TfrxPropertyAttributes TfrxFrameStyleProperty::GetAttributes() { return Attrs(73); }

namespace {

// The 32-pixel sample of a frame style, two pixels thick, at the middle y.
void FrameStyleSample(TCanvas* c, int style, int left, int middle)
{
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    // A double frame is two solid rows two pixels apart; with middle 10 they are rows 8 and 10.
    // Every other style is cast to a pen style and drawn on rows middle-1 and middle.
    if (style == fsDouble) {
        c->Pen()->SetStyle(psSolid);
        for (int y : {middle - 2, middle}) {
            c->MoveTo(left, y);
            c->LineTo(left + 32, y);
        }
        return;
    }
    c->Pen()->SetStyle(TPenStyle(style));
    for (int y : {middle - 1, middle}) {
        c->MoveTo(left, y);
        c->LineTo(left + 32, y);
    }
    // The pen is set back to solid so the caller's next text and boxes are drawn normally.
    c->Pen()->SetStyle(psSolid);
}

void SampleBox(TCanvas* c, int l, int t, int r, int b)
{
    c->Pen()->SetColor(TColor(0x808080));
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->Rectangle(l, t, r, b);
}

// A check box square, with the three-stroke mark for true.
void CheckBox(TCanvas* c, int l, int t, int r, int b, bool checked, int markX, int markY)
{
    c->Pen()->SetColor(TColor(0x808080));
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->Rectangle(l, t, r, b);
    if (!checked) return;
    c->Pen()->SetColor(clBlack);
    // Three strokes, each one pixel lower than the last, make the tick three pixels thick. Each
    // goes from the mark point down 2 pixels, then up to 7 pixels right and 3 above it.
    for (int d = 0; d < 3; ++d)
        c->Polyline({::Point(markX, markY + d), ::Point(markX + 2, markY + 2 + d), ::Point(markX + 7, markY - 3 + d)});
}

}  // namespace

void TfrxFrameStyleProperty::DrawListItem(TCanvas* canvas, int index, const TRect& r, bool)
{
    // The row is cleared here instead of in the base, and the name is written at 40 pixels to
    // clear the 34-pixel sample box.
    canvas->FillRect(r);
    // An index outside the value list draws only the sample, with no name.
    if (index >= 0 && index < Values()->Count()) canvas->TextOut(r.Left + 40, r.Top + 1, (*Values())[index]);
    SampleBox(canvas, r.Left + 2, r.Top + 2, r.Left + 36, r.Bottom - 2);
    FrameStyleSample(canvas, index, r.Left + 3, (r.Top + r.Bottom) / 2);
}

void TfrxFrameStyleProperty::DrawValue(TCanvas* canvas, const TRect& r)
{
    canvas->TextOut(r.Left + 38, r.Top, GetValue());
    SampleBox(canvas, r.Left, r.Top + 1, r.Left + 34, r.Bottom - 4);
    FrameStyleSample(canvas, int(GetOrdValue()), r.Left + 1, (r.Top + 1 + r.Bottom - 4) / 2);
}

TfrxPropertyAttributes TfrxBooleanProperty::GetAttributes() { return Attrs(73); }

void TfrxBooleanProperty::DrawListItem(TCanvas* canvas, int index, const TRect& r, bool selected)
{
    TfrxPropertyEditor::DrawListItem(canvas, index, r, selected);
    const int h = r.Bottom - r.Top;
    // Index 1 is drawn checked, so the value list is expected to hold false first, then true.
    CheckBox(canvas, r.Left + 2, r.Top + 2, r.Left + h - 2, r.Bottom - 2, index == 1, r.Left + 4, r.Top + 6);
}

void TfrxBooleanProperty::DrawValue(TCanvas* canvas, const TRect& r)
{
    TfrxPropertyEditor::DrawValue(canvas, r);
    const int h = r.Bottom - r.Top;
    // Any non-zero ordinal value is drawn as checked.
    CheckBox(canvas, r.Left, r.Top + 1, r.Left + h - 5, r.Bottom - 4, GetOrdValue() != 0, r.Left + 2, r.Top + 5);
}

// ---- conversions, the handler jump, registration --------------------------------------------

namespace frxDesgnEditors {

std::string PixelsToUnitText(double v, int units, double ratio)
{
    // The conversions assume 96 pixels per inch, 2.54 centimetres per inch and ratio pixels per
    // character. Any unit not listed is shown as plain pixels.
    switch (units) {
    case duCM: return UnitNumber(v / 96 * 2.54);
    case duInches: return UnitNumber(v / 96);
    case duChars: return UnitNumber(v / ratio);
    default: return UnitNumber(v);
    }
}

double UnitTextToPixels(const std::string& text, int units, double ratio)
{
    // Either decimal separator is accepted, and surrounding spaces are trimmed; for example,
    // "2,54" in centimetres gives 96 pixels.
    const double a = frxUtils::StrToFloatAnySeparator(Trim(text));
    switch (units) {
    case duCM: return a * 96 / 2.54;
    case duInches: return a * 96;
    case duChars: return a * ratio;
    default: return a;
    }
}

std::string MillimetresToUnitText(double v, int units, double ratio)
{
    switch (units) {
    case duCM: return UnitNumber(v / 10);
    case duInches: return UnitNumber(v / 25.4);
    // Millimetres become pixels at 96 per 25.4 mm before the division by ratio; for example, 25.4
    // mm with a ratio of 8 gives 12.
    case duChars: return UnitNumber(v * 96 / 25.4 / ratio);
    default: return UnitNumber(v * 96 / 25.4);
    }
}

double UnitTextToMillimetres(const std::string& text, int units, double ratio)
{
    const double a = frxUtils::StrToFloatAnySeparator(Trim(text));
    switch (units) {
    case duCM: return a * 10;
    case duInches: return a * 25.4;
    case duChars: return a * 25.4 / 96 * ratio;
    // This is the inverse of the step above: pixels derived from the text are turned back into
    // millimetres.
    default: return a * 25.4 / 96;
    }
}

bool JumpToHandler(TfrxCustomDesigner* designer, TComponent* object, const std::string& handler,
                   const std::string& eventName, const std::string& eventType,
                   const std::function<void(const std::string&)>& setName)
{
    // Returns false without a designer, a report or an object, and then changes nothing.
    if (!designer || !designer->Report() || !object) return false;
    TStrings* code = designer->GetCode();
    const std::string language = designer->Report()->ScriptLanguage;
    TfrxSyntaxMemo* editor = designer->CodeWindow();
    // An event that already names a handler opens the code page at that handler's row plus 3.
    // Nothing changes, so the result is false. When the name is not found in the code, the caret
    // is left where it was.
    if (!handler.empty()) {
        const int index = frxCodeUtils::FindHandler(code, language, handler);
        designer->SetPage(nullptr);
        if (editor && index >= 0) editor->SetCaretPos(1, index + 3);
        return false;
    }
    // A new handler is named after the object and the event; for example, Button1 with OnClick
    // gives Button1OnClick. An existing handler of that name is reused, not written twice.
    const std::string name = object->Name() + eventName;
    const int index = frxCodeUtils::FindHandler(code, language, name);
    // Writing the handler may fail (a script without a main block): the
    // event is named only once its handler exists.
    const int line = index >= 0 ? index + 3 : frxCodeUtils::InsertHandler(code, language, eventType, name);
    setName(name);
    designer->SetPage(nullptr);
    if (editor) {
        // The editor is given the code list when it shows another one, so that the caret row
        // refers to the text that was just updated.
        if (editor->GetLines() != code) editor->SetLines(code);
        editor->SetCaretPos(3, line);
    }
    return true;
}

namespace {

template <class E> TfrxComponentEditor* Make(TfrxComponent* c, TComponent* d, TComponent* m)
{
    return new E(c, d, m);
}

void RegisterPalette()
{
    TfrxObjectCollection& r = frxDsgnIntf::ObjectRegistry();
    r.AddObjectClass(TfrxMemoView::StaticClass(), nullptr, 2);
    r.AddObjectClass(TfrxPictureView::StaticClass(), nullptr, 3);
    r.AddObjectClass(TfrxSubreport::StaticClass(), nullptr, 4);
    r.AddObjectClass(TfrxLineView::StaticClass(), nullptr, 5);
    r.AddObjectClass(TfrxSysMemoView::StaticClass(), nullptr, 32);
    r.RegisterCategory("Draw", nullptr, 6, "obCatDraw");
    r.RegisterCategory("Other", nullptr, 21, "obCatOther");
    // TfrxLineView and TfrxShapeView are added several times, each with its own number and caption
    // in the Draw category, so one class gives several palette entries.
    r.AddObjectClass(TfrxLineView::StaticClass(), nullptr, 7, 1, "Draw", "obDiagLine");
    r.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, 8, 0, "Draw", "obRect");
    r.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, 9, 1, "Draw", "obRoundRect");
    r.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, 10, 2, "Draw", "obEllipse");
    r.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, 11, 3, "Draw", "obTrian");
    r.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, 31, 4, "Draw", "obDiamond");
}

void RegisterComponentEditors()
{
    TfrxComponentEditorCollection& r = frxDsgnIntf::ComponentEditorRegistry();
    r.AddEditor(TfrxReportPage::StaticClass(), Make<TfrxPageEditor>);
    r.AddEditor(TfrxView::StaticClass(), Make<TfrxViewEditor>);
    r.AddEditor(TfrxMemoView::StaticClass(), Make<TfrxMemoEditor>);
    r.AddEditor(TfrxSysMemoView::StaticClass(), Make<TfrxSysMemoEditor>);
    // The dot-matrix memo and line views reuse the editors of their ordinary counterparts.
    r.AddEditor(TfrxDMPMemoView::StaticClass(), Make<TfrxMemoEditor>);
    r.AddEditor(TfrxLineView::StaticClass(), Make<TfrxLineEditor>);
    r.AddEditor(TfrxDMPLineView::StaticClass(), Make<TfrxLineEditor>);
    r.AddEditor(TfrxPictureView::StaticClass(), Make<TfrxPictureEditor>);
    r.AddEditor(TfrxBand::StaticClass(), Make<TfrxBandEditor>);
    // Subclasses such as data and group bands get their own editors, listed after the one for
    // TfrxBand.
    r.AddEditor(TfrxDataBand::StaticClass(), Make<TfrxDataBandEditor>);
    r.AddEditor(TfrxHeader::StaticClass(), Make<TfrxHeaderEditor>);
    r.AddEditor(TfrxPageHeader::StaticClass(), Make<TfrxPageHeaderEditor>);
    r.AddEditor(TfrxPageFooter::StaticClass(), Make<TfrxPageFooterEditor>);
    r.AddEditor(TfrxGroupHeader::StaticClass(), Make<TfrxGroupHeaderEditor>);
    r.AddEditor(TfrxDialogControl::StaticClass(), Make<TfrxDialogControlEditor>);
    r.AddEditor(TfrxSubreport::StaticClass(), Make<TfrxSubreportEditor>);
}

void RegisterPropertyEditors()
{
    TfrxPropertyEditorCollection& r = frxDsgnIntf::PropertyEditorRegistry();
    const TClass component = TfrxComponent::StaticClass();
    const TClass page = TfrxReportPage::StaticClass();
    // Left, Top, Width and Height of every component, and a data band's column width and gap, use
    // the pixel editors. A page's paper sizes and margins use the millimetre editors.
    r.Register("Extended", component, "Left", TfrxLocSizeXProperty::StaticClass());
    r.Register("Extended", component, "Top", TfrxLocSizeYProperty::StaticClass());
    r.Register("Extended", component, "Width", TfrxLocSizeXProperty::StaticClass());
    r.Register("Extended", component, "Height", TfrxLocSizeYProperty::StaticClass());
    r.Register("Extended", page, "PaperWidth", TfrxPaperXProperty::StaticClass());
    r.Register("Extended", page, "PaperHeight", TfrxPaperYProperty::StaticClass());
    r.Register("Extended", page, "LeftMargin", TfrxPaperXProperty::StaticClass());
    r.Register("Extended", page, "RightMargin", TfrxPaperXProperty::StaticClass());
    r.Register("Extended", page, "TopMargin", TfrxPaperYProperty::StaticClass());
    r.Register("Extended", page, "BottomMargin", TfrxPaperYProperty::StaticClass());
    r.RegisterEventEditor(TfrxEventProperty::StaticClass());
    // Entries with a null class and an empty property name are given only by type name, such as
    // Boolean or TBrushStyle.
    r.Register("Boolean", nullptr, "", TfrxBooleanProperty::StaticClass());
    r.Register("TfrxFrame", nullptr, "", TfrxFrameProperty::StaticClass());
    r.Register("TPicture", nullptr, "", TfrxPictureProperty::StaticClass());
    r.Register("TBitmap", nullptr, "", TfrxBitmapProperty::StaticClass());
    r.Register("TfrxDataSet", nullptr, "", TfrxDataSetProperty::StaticClass());
    r.Register("String", TfrxView::StaticClass(), "DataField", TfrxDataFieldProperty::StaticClass());
    // The objects publish their lines as string lists.
    r.Register("TStringList", nullptr, "", TfrxStringsProperty::StaticClass());
    r.Register("TStringList", TfrxMemoView::StaticClass(), "Memo", TfrxMemoProperty::StaticClass());
    r.Register("TBrushStyle", nullptr, "", TfrxBrushProperty::StaticClass());
    r.Register("TfrxFrameStyle", nullptr, "", TfrxFrameStyleProperty::StaticClass());
    r.Register("String", TfrxMemoView::StaticClass(), "DisplayFormat", TfrxDisplayFormatProperty::StaticClass());
    r.Register("Extended", TfrxDataBand::StaticClass(), "ColumnWidth", TfrxLocSizeXProperty::StaticClass());
    r.Register("Extended", TfrxDataBand::StaticClass(), "ColumnGap", TfrxLocSizeXProperty::StaticClass());
}

void RegisterHiddenProperties()
{
    using frxDsgnIntf::HideProperties;
    // Each call takes one class and a semicolon-separated list of that class's property names to
    // hide.
    HideProperties(TfrxReport::StaticClass(),
                   "IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;Variables;DataSetName;DotMatrixReport;"
                   "OldStyleProgress");
    HideProperties(TfrxEngineOptions::StaticClass(), "MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache");
    HideProperties(TfrxPreviewOptions::StaticClass(),
                   "AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode");
    HideProperties(TfrxReportOptions::StaticClass(), "CreateDate;LastChange;Compressed");
    HideProperties(TfrxReportPage::StaticClass(),
                   "Bin;BinOtherPages;ColumnWidth;ColumnPositions;PaperSize;DataSetName;HGuides;VGuides");
    HideProperties(TfrxDMPPage::StaticClass(), "BackPicture;Color;Font;Frame");
    HideProperties(TfrxReportComponent::StaticClass(), "GroupIndex");
    HideProperties(TfrxView::StaticClass(), "DataSetName");
    HideProperties(TfrxBand::StaticClass(), "Vertical");
    HideProperties(TfrxDataBand::StaticClass(), "DataSetName");
    // Height and Pitch are hidden on both font classes, so the font looks the same in the
    // inspector either way.
    HideProperties(TFont::StaticClass(), "Height;Pitch");
    // The layout's objects carry their font as the report font class.
    HideProperties(TfrxFont::StaticClass(), "Height;Pitch");
}

}  // namespace

void Initialize()
{
    static bool done = false;
    // The static flag makes every later call return at once, so no editor is registered twice.
    if (done) return;
    done = true;
    // The library's own editors come first: the designer's take precedence.
    frxDsgnIntf::RegisterStandardEditors();
    // The palette and the editors are registered after the standard set, and the hidden properties
    // last.
    RegisterPalette();
    RegisterComponentEditors();
    RegisterPropertyEditors();
    RegisterHiddenProperties();
}

}  // namespace frxDesgnEditors
