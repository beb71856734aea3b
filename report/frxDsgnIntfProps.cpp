// The property editors of the object inspector and the rows they make.
#include "frxDsgnIntf.h"

#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxClass.h"
#include "frxRes.h"
#include "frxUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Every rejected text in the editors below ends here, raising EPropertyError with the resource
// text "prInvProp" instead of storing a value; the function never returns.
QZ_CLASS_IMPL(TfrxPropertyEditor, TObject)
QZ_CLASS_IMPL(TfrxIntegerProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxFloatProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxCharProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxStringProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxEnumProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxSetProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxSetElementProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxClassProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxComponentProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxNameProperty, TfrxStringProperty)
QZ_CLASS_IMPL(TfrxColorProperty, TfrxIntegerProperty)
QZ_CLASS_IMPL(TfrxFontProperty, TfrxClassProperty)
QZ_CLASS_IMPL(TfrxFontNameProperty, TfrxStringProperty)
QZ_CLASS_IMPL(TfrxFontCharsetProperty, TfrxIntegerProperty)
QZ_CLASS_IMPL(TfrxModalResultProperty, TfrxIntegerProperty)
QZ_CLASS_IMPL(TfrxShortCutProperty, TfrxPropertyEditor)
QZ_CLASS_IMPL(TfrxCursorProperty, TfrxIntegerProperty)

namespace {

[[noreturn]] void InvalidProperty() { throw EPropertyError(frxRes::Resources().Get("prInvProp")); }

// Builds an attribute set from a bit mask: bit i includes the attribute whose ordinal is i, and
// only bits 0 to 7 are read, so higher bits are ignored. A mask of 8, for example, includes just
// the attribute with ordinal 3.
constexpr TfrxPropertyAttributes Attrs(int bits)
{
    TfrxPropertyAttributes a;
    for (int i = 0; i < 8; ++i)
        if (bits & (1 << i)) a.Include(TfrxPropertyAttribute(i));
    return a;
}

// The names of an enumeration or of a set's elements, in order.
std::vector<std::string> ValueNamesOf(PPropInfo info)
{
    // Looks in three places in turn: names set on the property itself, then the names of its type,
    // then the two names of Boolean, matched case-insensitively. Anything else, and a null info,
    // yields an empty list, so enumeration and set editors then offer no choices.
    if (!info) return {};
    if (!info->ValueNames.empty()) return info->ValueNames;
    if (info->TypeInfo && !info->TypeInfo->Names.empty()) return info->TypeInfo->Names;
    if (SameText(info->TypeName, "Boolean")) return {"False", "True"};
    return {};
}

// Identifier tables of the platform's character sets and cursors.
const std::vector<std::pair<const char*, int>>& Charsets()
{
    // Pairs of identifier and numeric value, searched both ways by IdentOf and ValueOfIdent; the
    // order here is the order the drop-down list shows.
    static const std::vector<std::pair<const char*, int>> t = {
        {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},
        {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},
        {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},    {"CHINESEBIG5_CHARSET", 136},
        {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163},
        {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},
        {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238},
        {"OEM_CHARSET", 255}};
    return t;
}

// Same layout as the character set table, with the built-in cursors at zero and below.
const std::vector<std::pair<const char*, int>>& Cursors()
{
    static const std::vector<std::pair<const char*, int>> t = {
        {"crDefault", 0},     {"crNone", -1},     {"crArrow", -2},      {"crCross", -3},     {"crIBeam", -4},
        {"crSizeNESW", -6},   {"crSizeNS", -7},   {"crSizeNWSE", -8},   {"crSizeWE", -9},    {"crUpArrow", -10},
        {"crHourGlass", -11}, {"crDrag", -12},    {"crNoDrop", -13},    {"crHSplit", -14},   {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},        {"crAppStart", -19}, {"crHelp", -20},
        {"crHandPoint", -21}, {"crSizeAll", -22}};
    return t;
}

// Linear search by value. A value missing from the table is shown as its decimal number, which
// ValueOfIdent reads back through StrToInt.
std::string IdentOf(const std::vector<std::pair<const char*, int>>& table, int64_t value)
{
    for (const auto& [name, v] : table)
        if (v == value) return name;
    return IntToStr(int(value));
}

// An identifier of the table, else an integer (decimal or "$" hexadecimal).
int64_t ValueOfIdent(const std::vector<std::pair<const char*, int>>& table, const std::string& text)
{
    // The identifier match is case-insensitive and ignores surrounding blanks; the first matching
    // identifier wins.
    for (const auto& [name, v] : table)
        if (SameText(name, Trim(text))) return v;
    return StrToInt(Trim(text));
}

// Eleven names whose position is the stored modal result, so indices 0 to 10 map one to one and
// the editor below bounds its lookups by 10.
const char* const kModalResults[] = {"mrNone", "mrOk",  "mrCancel", "mrAbort",   "mrRetry",   "mrIgnore",
                                     "mrYes",  "mrNo",  "mrAll",    "mrNoToAll", "mrYesToAll"};

}  // namespace

// ---- base ----------------------------------------------------------------------------------------

TfrxPropertyEditor::TfrxPropertyEditor() : FValues(std::make_unique<TStringList>()) {}
TfrxPropertyEditor::~TfrxPropertyEditor() = default;

// The two vectors grow together, so index i of one always pairs with index i of the other; an
// editor shared by a multiple selection holds one entry per selected object.
void TfrxPropertyEditor::AddComponent(TObject* object, PPropInfo info)
{
    FComponents.emplace_back(object);
    FPropInfos.push_back(info);
}

TObject* TfrxPropertyEditor::Components(int i) const
{
    // Out-of-range indices give nullptr instead of failing, which is why every loop over the
    // objects below tests each one before use.
    return i >= 0 && i < int(FComponents.size()) ? FComponents[size_t(i)].Get() : nullptr;
}

TfrxComponent* TfrxPropertyEditor::GetFrxComponent() const { return DynamicCast<TfrxComponent>(GetComponent()); }

// Default editing for list-valued properties: the value list is rebuilt and the value steps to the
// entry after the current one, wrapping round. It returns false when there is nothing to choose
// from.
bool TfrxPropertyEditor::Edit()
{
    GetValues();
    if (FValues->Count() == 0) return false;
    const int i = FValues->IndexOf(GetValue());
    // With values a, b, c: current b gives c, current c wraps to a, and a current value not in the
    // list (IndexOf gives -1) also starts again at a.
    const int next = i < 0 || i >= FValues->Count() - 1 ? 0 : i + 1;
    SetValue((*FValues)[next]);
    return true;
}

TfrxPropertyAttributes TfrxPropertyEditor::GetAttributes() { return Attrs(8); }

std::string TfrxPropertyEditor::GetName()
{
    PPropInfo info = GetPropInfo();
    return info ? info->Name : std::string();
}

// Each override calls this first, so the list starts empty and is sorted exactly when the editor's
// attributes ask for a sorted list; entries added afterwards fall into that order.
void TfrxPropertyEditor::GetValues()
{
    FValues->Clear();
    FValues->SetSorted(GetAttributes().Contains(eaSortList));
}

void TfrxPropertyEditor::DrawListItem(TCanvas* canvas, int index, const TRect& r, bool)
{
    canvas->FillRect(r);
    // Text starts ItemHeight + 4 pixels in, leaving the left part of the row free for the colour
    // editor's swatch; an index outside the list draws just the background.
    if (index >= 0 && index < FValues->Count()) canvas->TextOut(r.Left + ItemHeight + 4, r.Top + 1, (*FValues)[index]);
    canvas->Pen()->SetColor(TColor(0x808080));
}

void TfrxPropertyEditor::DrawValue(TCanvas* canvas, const TRect& r)
{
    canvas->TextOut(r.Left + ItemHeight - 2, r.Top, GetValue());
    canvas->Pen()->SetColor(TColor(0x808080));
}

// The get helpers read only the object GetComponent gives and return 0 or an empty string when
// there is none, so a row without an object still draws.
int64_t TfrxPropertyEditor::GetOrdValue() const
{
    TObject* o = GetComponent();
    return o ? GetOrdProp(o, GetPropInfo()) : 0;
}

double TfrxPropertyEditor::GetFloatValue() const
{
    TObject* o = GetComponent();
    return o ? GetFloatProp(o, GetPropInfo()) : 0;
}

std::string TfrxPropertyEditor::GetStrValue() const
{
    TObject* o = GetComponent();
    return o ? GetStrProp(o, GetPropInfo()) : std::string();
}

// The set helpers write to every stored object, each through its own property info, so a multiple
// selection changes together; null entries are skipped.
void TfrxPropertyEditor::SetOrdValue(int64_t v)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* o = Components(i)) SetOrdProp(o, PropInfos(i), v);
}

void TfrxPropertyEditor::SetFloatValue(double v)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* o = Components(i)) SetFloatProp(o, PropInfos(i), v);
}

void TfrxPropertyEditor::SetStrValue(const std::string& v)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* o = Components(i)) SetStrProp(o, PropInfos(i), v);
}

void TfrxPropertyEditor::AddValue(const std::string& text) { FValues->Add(text); }

// ---- standard editors ----------------------------------------------------------------------------

std::string TfrxIntegerProperty::GetValue() { return IntToStr(int(GetOrdValue())); }
// Surrounding blanks are removed before the conversion.
void TfrxIntegerProperty::SetValue(const std::string& value) { SetOrdValue(StrToInt(Trim(value))); }

std::string TfrxFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }
void TfrxFloatProperty::SetValue(const std::string& value)
{
    // Either decimal separator is accepted, so "1,5" and "1.5" both store the same value.
    SetFloatValue(frxUtils::StrToFloatAnySeparator(Trim(value)));
}

std::string TfrxCharProperty::GetValue()
{
    // Only the low byte of the ordinal is shown; codes below 33, space included, are written as
    // '#' and the number, so 9 shows as "#9" while 65 shows as "A".
    const int c = int(GetOrdValue() & 0xFF);
    return c < 33 ? "#" + IntToStr(c) : std::string(1, char(c));
}

void TfrxCharProperty::SetValue(const std::string& value)
{
    // The inverse of GetValue: one character stores its byte, '#' with digits stores that number
    // masked to a byte (so "#300" stores 44), empty text stores 0, and any other text is refused.
    int code = 0;
    if (value.size() == 1)
        code = uint8_t(value[0]);
    else if (value.size() > 1 && value[0] == '#')
        code = StrToInt(value.substr(1)) & 0xFF;
    else if (!value.empty())
        InvalidProperty();
    SetOrdValue(code);
}

std::string TfrxStringProperty::GetValue() { return GetStrValue(); }
void TfrxStringProperty::SetValue(const std::string& value) { SetStrValue(value); }

TfrxPropertyAttributes TfrxEnumProperty::GetAttributes() { return Attrs(11); }

std::string TfrxEnumProperty::GetValue()
{
    // The ordinal indexes the names; a value outside them, say 7 for a type with three names, is
    // shown as its number instead of failing.
    const std::vector<std::string> names = ValueNamesOf(GetPropInfo());
    const int64_t v = GetOrdValue();
    return v >= 0 && v < int64_t(names.size()) ? names[size_t(v)] : IntToStr(int(v));
}

void TfrxEnumProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const std::string& n : ValueNamesOf(GetPropInfo())) AddValue(n);
}

// Trimmed text is matched case-insensitively and the position of the first matching name is
// stored; text naming no value is refused, so nothing is written.
void TfrxEnumProperty::SetValue(const std::string& value)
{
    const std::vector<std::string> names = ValueNamesOf(GetPropInfo());
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], Trim(value))) {
            SetOrdValue(int64_t(i));
            return;
        }
    InvalidProperty();
}

TfrxPropertyAttributes TfrxSetProperty::GetAttributes() { return Attrs(56); }

// Each set bit i below 32 that has a name adds that name, separated by commas: for names a, b, c
// and value 5 (bits 0 and 2) the result is "[a,c]". Bits without a name are not shown.
std::string TfrxSetProperty::GetValue()
{
    const std::vector<std::string> names = ValueNamesOf(GetPropInfo());
    const int64_t v = GetOrdValue();
    std::string r;
    for (int i = 0; i < 32 && i < int(names.size()); ++i)
        if (v & (int64_t(1) << i)) r += (r.empty() ? "" : ",") + names[size_t(i)];
    return "[" + r + "]";
}

TfrxPropertyAttributes TfrxSetElementProperty::GetAttributes() { return Attrs(11); }

// The child row under a set property is named after its element, or after the element number when
// the type has fewer names.
std::string TfrxSetElementProperty::GetName()
{
    const std::vector<std::string> names = ValueNamesOf(GetPropInfo());
    return Element >= 0 && Element < int(names.size()) ? names[size_t(Element)] : IntToStr(Element);
}

std::string TfrxSetElementProperty::GetValue()
{
    // Tests only this element's bit in the value GetOrdValue reads.
    return (GetOrdValue() & (int64_t(1) << Element)) ? "True" : "False";
}

void TfrxSetElementProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    AddValue("False");
    AddValue("True");
}

void TfrxSetElementProperty::SetValue(const std::string& value)
{
    // Each object keeps its other elements.
    const int64_t bit = int64_t(1) << Element;
    bool on;
    // Only "True" and "False", in any case, are accepted; InvalidProperty never returns, so on is
    // always set once the loop runs.
    if (SameText(value, "True"))
        on = true;
    else if (SameText(value, "False"))
        on = false;
    else
        InvalidProperty();
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* o = Components(i)) {
            // Each object's own value is read and written back with one bit changed: value 6 with
            // element 0 switched on becomes 7.
            const int64_t v = GetOrdProp(o, PropInfos(i));
            SetOrdProp(o, PropInfos(i), on ? (v | bit) : (v & ~bit));
        }
}

TfrxPropertyAttributes TfrxClassProperty::GetAttributes() { return Attrs(56); }

TfrxPropertyAttributes TfrxComponentProperty::GetAttributes() { return Attrs(11); }

std::string TfrxComponentProperty::GetValue()
{
    // Shows the name of the referenced component, or empty text when there is no object, no
    // reference, or a reference that is not a TComponent.
    TObject* o = GetComponent();
    auto* c = o ? DynamicCast<TComponent>(GetObjectProp(o, GetPropInfo())) : nullptr;
    return c ? c->Name() : std::string();
}

void TfrxComponentProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    // Candidates come from the page that holds the edited object when it is a report component,
    // otherwise from the edited object's own objects; the edited object itself is left out and
    // only objects of the property's class are listed.
    TfrxComponent* edited = GetFrxComponent();
    PPropInfo info = GetPropInfo();
    if (!edited || !info || !info->PropClass) return;
    TfrxComponent* start = edited;
    if (edited->Is<TfrxReportComponent>())
        if (TfrxPage* page = edited->Page()) start = page;
    for (TfrxComponent* c : start->AllObjects())
        if (c != edited && c->InheritsFrom(info->PropClass)) AddValue(c->Name());
}

void TfrxComponentProperty::SetValue(const std::string& value)
{
    TObject* found = nullptr;
    // Empty text clears the reference in every object. Other text must name an object of the
    // report that inherits from the property's class; otherwise the text is refused before any
    // object is changed.
    if (!value.empty()) {
        TfrxComponent* edited = GetFrxComponent();
        TfrxReport* report = edited ? edited->Report() : nullptr;
        found = report ? report->FindObject(value) : nullptr;
        PPropInfo info = GetPropInfo();
        if (!found || (info && info->PropClass && !found->InheritsFrom(info->PropClass))) InvalidProperty();
    }
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* o = Components(i)) SetObjectProp(o, PropInfos(i), found);
}

TfrxPropertyAttributes TfrxColorProperty::GetAttributes() { return Attrs(73); }

// ColorToString and StringToColor are inverses here, so both colour names and numeric forms
// round-trip through SetValue.
std::string TfrxColorProperty::GetValue() { return ColorToString(TColor(GetOrdValue())); }

void TfrxColorProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    // Every colour name GetColorValues reports is added in the order it reports them.
    GetColorValues([this](const std::string& name) { AddValue(name); });
}

void TfrxColorProperty::SetValue(const std::string& value) { SetOrdValue(int64_t(StringToColor(Trim(value)))); }

// Opens the colour dialog on the current colour; cancelling leaves every object untouched and
// returns false.
bool TfrxColorProperty::Edit()
{
    TColorDialog dlg(nullptr);
    dlg.Color = TColor(GetOrdValue());
    if (!dlg.Execute()) return false;
    SetOrdValue(int64_t(dlg.Color));
    return true;
}

namespace {

// Draws a black-edged box filled with the colour, then puts back the pen and brush colours so the
// caller's drawing state is unchanged.
void Swatch(TCanvas* canvas, TColor colour, const TRect& r)
{
    const TColor pen = canvas->Pen()->Color(), brush = canvas->Brush()->Color();
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(colour);
    canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    canvas->Pen()->SetColor(pen);
    canvas->Brush()->SetColor(brush);
}

}  // namespace

void TfrxColorProperty::DrawListItem(TCanvas* canvas, int index, const TRect& r, bool selected)
{
    TfrxPropertyEditor::DrawListItem(canvas, index, r, selected);
    TColor c = clBlack;
    // Entries that IdentToColor does not recognise leave the swatch black.
    if (index >= 0 && index < Values()->Count()) IdentToColor((*Values())[index], c);
    // The swatch is a square inset by 2 pixels whose side follows the row height.
    Swatch(canvas, c, TRect{r.Left + 2, r.Top + 2, r.Left + r.Height() - 2, r.Bottom - 2});
}

void TfrxColorProperty::DrawValue(TCanvas* canvas, const TRect& r)
{
    TfrxPropertyEditor::DrawValue(canvas, r);
    // The value row draws its text through the base method and the current colour's swatch at the
    // left edge.
    Swatch(canvas, TColor(GetOrdValue()), TRect{r.Left, r.Top + 1, r.Left + r.Height() - 5, r.Bottom - 4});
}

TfrxPropertyAttributes TfrxFontProperty::GetAttributes() { return Attrs(60); }

namespace {

// The layout's objects keep their font as the report font class; the font
// dialog works on the platform's font.
void CopyFont(const TFont* from, TfrxFont* to)
{
    // The point size becomes the report font's height as -round(size * pixels per inch / 72): 10
    // points at 96 pixels per inch gives -13, from 13.33 rounded.
    to->SetName(from->Name());
    to->SetHeight(-int(std::lround(double(from->Size()) * to->PixelsPerInch() / 72.0)));
    to->SetColor(from->Color());
    to->SetStyle(int(from->Style().ToInt()));
    to->SetCharset(int(from->Charset()));
}

}  // namespace

bool TfrxFontProperty::Edit()
{
    // The dialog starts from the value of the object GetComponent gives, which may hold either
    // font class; a property holding anything else is not editable here and returns false.
    TObject* o = GetComponent();
    TObject* value = o ? GetObjectProp(o, GetPropInfo()) : nullptr;
    auto* font = DynamicCast<TFont>(value);
    auto* reportFont = DynamicCast<TfrxFont>(value);
    if (!font && !reportFont) return false;
    TFont start;
    // A report font seeds the dialog through frxUtils::CopyFont, the opposite direction to the
    // local CopyFont.
    if (font)
        start.Assign(font);
    else
        frxUtils::CopyFont(reportFont, &start);
    TFontDialog dlg(nullptr);
    dlg.SetFont(&start);
    // The dialog only offers fonts that exist.
    dlg.Options.Include(fdForceFontExist);
    if (!dlg.Execute()) return false;
    // The chosen font goes to every selected object whose property holds a font of either class;
    // objects with any other value are skipped.
    for (int i = 0; i < ComponentCount(); ++i)
        if (TObject* c = Components(i)) {
            TObject* target = GetObjectProp(c, PropInfos(i));
            if (auto* f = DynamicCast<TFont>(target))
                f->Assign(dlg.Font());
            else if (auto* rf = DynamicCast<TfrxFont>(target))
                CopyFont(dlg.Font(), rf);
            else
                continue;
            // The owner hears of it through its own setter.
            if (PropInfos(i)->SetObj) SetObjectProp(c, PropInfos(i), target);
        }
    return true;
}

TfrxPropertyAttributes TfrxFontNameProperty::GetAttributes() { return Attrs(11); }

void TfrxFontNameProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    // With no Screen object the list stays empty; otherwise every font name Screen reports is
    // listed.
    if (!Screen) return;
    TStrings* fonts = Screen->Fonts();
    for (int i = 0; i < fonts->Count(); ++i) AddValue((*fonts)[i]);
}

TfrxPropertyAttributes TfrxFontCharsetProperty::GetAttributes() { return Attrs(11); }
// Known values show their identifier, others their number.
std::string TfrxFontCharsetProperty::GetValue() { return IdentOf(Charsets(), GetOrdValue()); }

void TfrxFontCharsetProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const auto& c : Charsets()) AddValue(c.first);
}

// Accepts an identifier from the table or a number.
void TfrxFontCharsetProperty::SetValue(const std::string& value) { SetOrdValue(ValueOfIdent(Charsets(), value)); }

TfrxPropertyAttributes TfrxModalResultProperty::GetAttributes() { return Attrs(9); }

std::string TfrxModalResultProperty::GetValue()
{
    const int64_t v = GetOrdValue();
    // Values 0 to 10 show their name and others their number, so 12 shows as "12".
    return v >= 0 && v <= 10 ? kModalResults[v] : IntToStr(int(v));
}

void TfrxModalResultProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const char* n : kModalResults) AddValue(n);
}

void TfrxModalResultProperty::SetValue(const std::string& value)
{
    // Empty text counts as "0" and so stores the first name's value; names match
    // case-insensitively, and other text goes through StrToInt.
    const std::string text = value.empty() ? "0" : Trim(value);
    for (int i = 0; i <= 10; ++i)
        if (SameText(kModalResults[i], text)) {
            SetOrdValue(i);
            return;
        }
    SetOrdValue(StrToInt(text));
}

TfrxPropertyAttributes TfrxShortCutProperty::GetAttributes() { return Attrs(9); }

std::string TfrxShortCutProperty::GetValue()
{
    const int64_t v = GetOrdValue();
    // Only the low 16 bits of the stored value count; zero there shows as "(None)".
    return (v & 0xFFFF) == 0 ? "(None)" : ShortCutToText(TShortCut(v & 0xFFFF));
}

void TfrxShortCutProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    AddValue("(None)");
    // The list offers, in this order: (None), Ctrl and Ctrl+Alt with each letter, F1 to F12 alone
    // and with Ctrl, Shift and Shift+Ctrl, Insert and Delete alone and with Shift and Ctrl, then
    // Alt and Shift+Alt with Backspace, 109 entries in all.
    const TShiftState ctrl{ssCtrl}, ctrlAlt{ssCtrl, ssAlt}, shift{ssShift}, shiftCtrl{ssShift, ssCtrl},
        shiftAlt{ssShift, ssAlt}, alt{ssAlt}, none{};
    for (char k = 'A'; k <= 'Z'; ++k) AddValue(ShortCutToText(ShortCut(uint16_t(k), ctrl)));
    for (char k = 'A'; k <= 'Z'; ++k) AddValue(ShortCutToText(ShortCut(uint16_t(k), ctrlAlt)));
    for (const TShiftState& s : {none, ctrl, shift, shiftCtrl})
        for (int f = 0; f < 12; ++f) AddValue(ShortCutToText(ShortCut(uint16_t(VK_F1 + f), s)));
    for (uint16_t key : {uint16_t(VK_INSERT), uint16_t(VK_DELETE)})
        for (const TShiftState& s : {none, shift, ctrl}) AddValue(ShortCutToText(ShortCut(key, s)));
    AddValue(ShortCutToText(ShortCut(VK_BACK, alt)));
    AddValue(ShortCutToText(ShortCut(VK_BACK, shiftAlt)));
}

void TfrxShortCutProperty::SetValue(const std::string& value)
{
    // Empty text and "(None)" in any case both clear the shortcut to 0.
    if (value.empty() || SameText(value, "(None)")) {
        SetOrdValue(0);
        return;
    }
    const TShortCut s = TextToShortCut(value);
    // Text no shortcut reads as is refused, not taken for "none".
    if (s == 0) InvalidProperty();
    SetOrdValue(s);
}

TfrxPropertyAttributes TfrxCursorProperty::GetAttributes() { return Attrs(11); }
std::string TfrxCursorProperty::GetValue() { return IdentOf(Cursors(), GetOrdValue()); }

void TfrxCursorProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const auto& c : Cursors()) AddValue(c.first);
}

void TfrxCursorProperty::SetValue(const std::string& value) { SetOrdValue(ValueOfIdent(Cursors(), value)); }

// ---- property lists ------------------------------------------------------------------------------

void frxDsgnIntf::RegisterStandardEditors()
{
    // Registration runs once per process; later calls return at once, which lets every
    // SetComponent call it cheaply.
    static bool done = false;
    if (done) return;
    done = true;
    TfrxPropertyEditorCollection& r = frxDsgnIntf::PropertyEditorRegistry();
    // Each entry names a type, an optional class and a property name; SetComponent looks entries
    // up with the property's type name, the object and the property name.
    r.Register("TComponentName", nullptr, "Name", TfrxNameProperty::StaticClass());
    r.Register("TColor", nullptr, "", TfrxColorProperty::StaticClass());
    r.Register("TFont", nullptr, "", TfrxFontProperty::StaticClass());
    r.Register("String", TFont::StaticClass(), "Name", TfrxFontNameProperty::StaticClass());
    r.Register("Integer", TFont::StaticClass(), "Charset", TfrxFontCharsetProperty::StaticClass());
    // The same for the font of the layout's objects.
    r.Register("TFontName", TfrxFont::StaticClass(), "Name", TfrxFontNameProperty::StaticClass());
    r.Register("TFontCharset", TfrxFont::StaticClass(), "Charset", TfrxFontCharsetProperty::StaticClass());
    r.Register("TModalResult", nullptr, "", TfrxModalResultProperty::StaticClass());
    r.Register("TShortCut", nullptr, "", TfrxShortCutProperty::StaticClass());
    r.Register("TCursor", nullptr, "", TfrxCursorProperty::StaticClass());
}

namespace {

// Picks an editor by property kind when the registry has none: integer, character, enumeration,
// float, string and set kinds each have one; class properties get the component editor for
// TComponent descendants, the nested editor for other TPersistent descendants, and nullptr
// otherwise, as every other kind does.
TClass DefaultEditorClass(PPropInfo info)
{
    switch (info->Kind) {
    case tkInteger: return TfrxIntegerProperty::StaticClass();
    case tkChar:
    case tkWChar: return TfrxCharProperty::StaticClass();
    case tkEnumeration: return TfrxEnumProperty::StaticClass();
    case tkFloat: return TfrxFloatProperty::StaticClass();
    case tkString:
    case tkLString:
    case tkWString: return TfrxStringProperty::StaticClass();
    case tkSet: return TfrxSetProperty::StaticClass();
    case tkClass:
        if (info->PropClass && info->PropClass->InheritsFrom(TComponent::StaticClass()))
            return TfrxComponentProperty::StaticClass();
        if (info->PropClass && info->PropClass->InheritsFrom(TPersistent::StaticClass()))
            return TfrxClassProperty::StaticClass();
        return nullptr;
    default: return nullptr;
    }
}

}  // namespace

TfrxPropertyList::TfrxPropertyList(TComponent* designer) : FDesigner(designer) {}
TfrxPropertyList::~TfrxPropertyList() = default;

TfrxPropertyItem* TfrxPropertyList::Add()
{
    FItems.push_back(std::make_unique<TfrxPropertyItem>());
    return FItems.back().get();
}

void TfrxPropertyList::Delete(int i) { FItems.erase(FItems.begin() + i); }

// Hands the row to the caller and leaves the list one shorter; at() throws on a bad index before
// anything is erased. Adopt appends such a row to a list.
std::unique_ptr<TfrxPropertyItem> TfrxPropertyList::Take(int i)
{
    std::unique_ptr<TfrxPropertyItem> item = std::move(FItems.at(size_t(i)));
    FItems.erase(FItems.begin() + i);
    return item;
}

void TfrxPropertyList::Adopt(std::unique_ptr<TfrxPropertyItem> item) { FItems.push_back(std::move(item)); }

// Returns the first row whose editor's name matches exactly, case included, or nullptr.
TfrxPropertyItem* TfrxPropertyList::Find(const std::string& name) const
{
    for (const auto& it : FItems)
        if (it->Editor && it->Editor->GetName() == name) return it.get();
    return nullptr;
}

void TfrxPropertyList::SetComponent(TObject* object)
{
    // Rebuilds the rows for one object, dropping every earlier row, after making sure the standard
    // editors are registered for the lookups below.
    frxDsgnIntf::RegisterStandardEditors();
    FComponent = object;
    FItems.clear();
    if (!object) return;
    std::vector<PPropInfo> props;
    // Method and unknown kinds never get a row.
    for (PPropInfo p : GetPropList(object))
        if (p->Kind != tkMethod && p->Kind != tkUnknown) props.push_back(p);
    // Case-insensitive name order; stable_sort keeps the type's own order for names equal apart
    // from case. The same order in every list is what lets Merge pair rows by index.
    std::stable_sort(props.begin(), props.end(),
                     [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
    const TfrxPropertyEditorCollection& registry = frxDsgnIntf::PropertyEditorRegistry();
    for (PPropInfo p : props) {
        TClass editorClass = nullptr;
        const int entry = registry.FindEditor(p->TypeName, object, p->Name);
        if (entry >= 0)
            editorClass = registry.GetItem(entry).EditorClass;
        else
            editorClass = DefaultEditorClass(p);
        // No editor: hidden, or a kind the inspector does not show.
        if (!editorClass) continue;
        // The editor is created through its class; ownership moves to the row only after the cast
        // succeeds, so an object of some other class is deleted by made.
        std::unique_ptr<TObject> made(editorClass->Create(nullptr));
        auto* editor = DynamicCast<TfrxPropertyEditor>(made.get());
        if (!editor) continue;
        made.release();
        TfrxPropertyItem* item = Add();
        item->Editor.reset(editor);
        editor->Designer = FDesigner;
        editor->AddComponent(object, p);
        // A set gets one child row per element name, each a TfrxSetElementProperty on the same
        // object and property that differs only in its element number.
        if (p->Kind == tkSet) {
            item->SubProperty = std::make_unique<TfrxPropertyList>(FDesigner);
            item->SubProperty->Parent = this;
            item->SubProperty->FComponent = object;
            const int count = int(ValueNamesOf(p).size());
            for (int e = 0; e < count; ++e) {
                auto* element = new TfrxSetElementProperty();
                element->Element = e;
                element->Designer = FDesigner;
                element->AddComponent(object, p);
                item->SubProperty->Add()->Editor.reset(element);
            }
        } else if (p->Kind == tkClass && p->PropClass && !p->PropClass->InheritsFrom(TComponent::StaticClass()) &&
                   p->PropClass->InheritsFrom(TPersistent::StaticClass())) {
            // Only non-component persistent objects are expanded: their properties become child
            // rows through a recursive SetComponent, and a null object or one yielding no rows
            // leaves the row without children.
            if (TObject* sub = GetObjectProp(object, p)) {
                item->SubProperty = std::make_unique<TfrxPropertyList>(FDesigner);
                item->SubProperty->Parent = this;
                item->SubProperty->SetComponent(sub);
                if (item->SubProperty->Count() == 0) item->SubProperty.reset();
            }
        }
    }
}

namespace {

// Rows are matched by editor name and property kind; a row without an editor has an empty name and
// unknown kind.
std::string KeyOf(TfrxPropertyItem* item) { return item->Editor ? item->Editor->GetName() : std::string(); }
TTypeKind KindOf(TfrxPropertyItem* item)
{
    PPropInfo p = item->Editor ? item->Editor->GetPropInfo() : nullptr;
    return p ? p->Kind : tkUnknown;
}

// Keeps in list the rows that allow several objects and that other has too.
void Reduce(TfrxPropertyList& list, const TfrxPropertyList& other)
{
    // Walks backwards so deleting a row never shifts the rows still to be visited.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TfrxPropertyItem* item = list.Items(i);
        // A row stays only if its editor allows multiple selection and other has a row with the
        // same name and the same kind.
        bool keep = item->Editor && item->Editor->GetAttributes().Contains(eaMultiSelect);
        if (keep) {
            keep = false;
            for (int j = 0; j < other.Count(); ++j)
                if (KeyOf(other.Items(j)) == KeyOf(item) && KindOf(other.Items(j)) == KindOf(item)) {
                    keep = true;
                    break;
                }
        }
        if (!keep) list.Delete(i);
    }
}

// Both lists hold the same rows in the same order: the first one's editors
// take the other's objects too. Sub-rows that do not match on both sides
// (a sub-object missing on one, or of another class) are reduced to those
// both have, or dropped.
void Merge(TfrxPropertyList& first, TfrxPropertyList& other)
{
    // Rows are paired by index, which lines up only because both lists are name-sorted and were
    // reduced against each other first. The first list's editor takes every object of the paired
    // row, so later edits reach all of them.
    for (int i = 0; i < first.Count() && i < other.Count(); ++i) {
        TfrxPropertyItem* a = first.Items(i);
        TfrxPropertyItem* b = other.Items(i);
        for (int k = 0; k < b->Editor->ComponentCount(); ++k)
            if (TObject* o = b->Editor->Components(k)) a->Editor->AddComponent(o, b->Editor->PropInfos(k));
        // Child rows are reduced both ways before merging so they line up by index too; a row
        // whose children are missing on either side, or end up empty, loses them.
        if (a->SubProperty && b->SubProperty) {
            Reduce(*a->SubProperty, *b->SubProperty);
            Reduce(*b->SubProperty, *a->SubProperty);
            Merge(*a->SubProperty, *b->SubProperty);
            if (a->SubProperty->Count() == 0) a->SubProperty.reset();
        } else {
            a->SubProperty.reset();
        }
    }
}

}  // namespace

namespace frxDsgnIntf {

std::unique_ptr<TfrxPropertyList> BuildCommonPropertyList(const std::vector<TObject*>& objects, TComponent* designer)
{
    // An empty selection gives nullptr; a single object gets its full list, without the
    // multiple-selection filter that Reduce applies.
    if (objects.empty()) return nullptr;
    std::vector<std::unique_ptr<TfrxPropertyList>> lists;
    for (TObject* o : objects) {
        lists.push_back(std::make_unique<TfrxPropertyList>(designer));
        lists.back()->SetComponent(o);
    }
    TfrxPropertyList& first = *lists.front();
    // The first list is reduced against all others before any merge, so every later pairing works
    // on the final common set; each other list is then reduced to it and its objects merged in.
    for (size_t i = 1; i < lists.size(); ++i) Reduce(first, *lists[i]);
    for (size_t i = 1; i < lists.size(); ++i) {
        Reduce(*lists[i], first);
        Merge(first, *lists[i]);
    }
    return std::move(lists.front());
}

}  // namespace frxDsgnIntf
