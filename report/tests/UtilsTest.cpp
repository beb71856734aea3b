// Texts, utility routines, pictures as data and the design-time registries.
#include "frxClass.h"
#include "frxDsgnIntf.h"
#include "frxFiler.h"
#include "frxXML.h"
#include "frxRes.h"
#include "frxUtils.h"

#include "RecordingHost.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace frxUtils;

// Keys are matched without regard to case, so mbError and MBERROR give the same text. A key with
// no entry comes back as the key itself. Add on an existing key replaces its text and leaves
// TextCount unchanged.
TEST(Resources, TextsByKey)
{
    TfrxResources& r = frxRes::Resources();
    EXPECT_EQ(r.Get("mbError"), "错误");
    EXPECT_EQ(r.Get("MBERROR"), "错误");
    EXPECT_EQ(r.Get("clDSNotExist"), "数据集 \"%s\" 不存在");
    EXPECT_EQ(r.Get("noSuchKey"), "noSuchKey");
    int n = r.TextCount();
    r.Add("mbInfo", "消息");
    EXPECT_EQ(r.TextCount(), n);
    EXPECT_EQ(r.Get("mbInfo"), "消息");
    // Resources() hands back a reference, so the text set above stays in that object after this
    // test; this line leaves mbInfo as 信息.
    r.Add("mbInfo", "信息");
}

// A component whose class name is the key LocalizeForm looks up, with a Caption it can set by
// name.
class TLocalizedForm : public TComponent {
    QZ_CLASS(TLocalizedForm, TComponent)
public:
    using TComponent::TComponent;
    std::string Caption = "before";
};
// A child component type, found inside the form by the name given before the dot.
class TLabelLike : public TComponent {
    QZ_CLASS(TLabelLike, TComponent)
public:
    using TComponent::TComponent;
    std::string Caption = "label";
};
// Caption is published with the same member for reading and writing, so LocalizeForm can assign it
// by its property name.
void FormProps(std::vector<TPropInfo>& p)
{
    p.push_back(PublishString<TLocalizedForm>("Caption", &TLocalizedForm::Caption, &TLocalizedForm::Caption));
}
void LabelProps(std::vector<TPropInfo>& p)
{
    p.push_back(PublishString<TLabelLike>("Caption", &TLabelLike::Caption, &TLabelLike::Caption));
}
// Ties each class to its property list; without it, Caption could not be found by name.
QZ_CLASS_IMPL_PROPS(TLocalizedForm, TComponent, FormProps)
QZ_CLASS_IMPL_PROPS(TLabelLike, TComponent, LabelProps)

TEST(Resources, LocalizeForm)
{
    TfrxResources r;
    // Each line reads Name.Property=text. A line without a dot sets a property of the form itself.
    // Lines naming a missing component, a missing property or an empty key are skipped without
    // raising. The text after '=' is kept as written, trailing blank included.
    r.Add("TLocalizedForm", "Caption=标题\nOkL.Caption=确定 \nMissing.Caption=x\nOkL.NoProp=y\n=z");
    TLocalizedForm form(nullptr);
    auto* label = new TLabelLike(&form);
    label->SetName("OkL");
    r.LocalizeForm(&form);
    EXPECT_EQ(form.Caption, "标题");
    EXPECT_EQ(label->Caption, "确定 ");
    TLabelLike other(nullptr);
    // No entry is keyed by TLabelLike, so its caption stays as it was.
    r.LocalizeForm(&other);
    EXPECT_EQ(other.Caption, "label");
}

// The start position is 1-based. The result is the text inside the bracket pair that opens there;
// nested brackets are counted, and brackets inside single or double quotes are skipped. End is set
// to the closing bracket. Positions count bytes: in "[汉]x]" the character takes three bytes, so
// End is 5. When no opener stands at Start, the result is empty and End equals Start. An unclosed
// "[ab" ends at its last byte, giving End 3 and the result "a".
TEST(Utils, BracketScanner)
{
    struct Case {
        std::string Text;
        int Start;
        std::string Result;
        int NewStart, End;
    } cases[] = {
        {"[a[b]c]", 1, "a[b]c", 1, 7},
        {"x[a]", 1, "", 1, 1},
        {"x[a]", 2, "a", 2, 4},
        {"[a ']' b]", 1, "a ']' b", 1, 9},
        {"[\"]\"]", 1, "\"]\"", 1, 5},
        {"[汉]x]", 1, "汉", 1, 5},
        {"[ab", 1, "a", 1, 3},
        {"", 1, "", 1, 1},
    };
    for (const auto& c : cases) {
        int start = c.Start, end = 0;
        std::string r = ExtractBracketedExpression(c.Text, "[", "]", start, end);
        EXPECT_EQ(r, c.Result) << c.Text;
        EXPECT_EQ(start, c.NewStart) << c.Text;
        EXPECT_EQ(end, c.End) << c.Text;
    }
    // With a two-character closer, End lands on its last character: 5 in "<%a%>".
    int start = 1, end = 0;
    EXPECT_EQ(ExtractBracketedExpression("<%a%>", "<%", "%>", start, end), "a");
    EXPECT_EQ(end, 5);
}

// Numbers and ranges are separated by commas, and blanks are ignored. An open range such as "8 -"
// runs to the page count, here 10. A reversed range such as "5-3" yields no pages. A non-number
// raises EConvertError.
TEST(Utils, PageNumbers)
{
    EXPECT_EQ(ParsePageNumbers("1,3,5-7", 10), (std::vector<int>{1, 3, 5, 6, 7}));
    EXPECT_EQ(ParsePageNumbers(" 8 -", 10), (std::vector<int>{8, 9, 10}));
    EXPECT_TRUE(ParsePageNumbers("5-3", 10).empty());
    EXPECT_TRUE(ParsePageNumbers("", 10).empty());
    EXPECT_THROW(ParsePageNumbers("1,x", 10), EConvertError);
}

TEST(Utils, ConversionsAndSplitting)
{
    // Either comma or dot is taken as the decimal separator, and a blank between digit groups is
    // dropped: "1 234,5" gives 1234.5.
    EXPECT_EQ(StrToFloatAnySeparator("1 234,5"), 1234.5);
    EXPECT_EQ(StrToFloatAnySeparator("2.25"), 2.25);
    EXPECT_THROW(StrToFloatAnySeparator("abc"), EConvertError);
    EXPECT_EQ(FloatToTextTwoDecimals(2.5), "2.50");
    EXPECT_EQ(FloatToTextTwoDecimals(3), "3");
    // Coordinates: whole numbers as integers, others as the float text, and
    // a value asked again after the decimal separator changed shows the new one.
    for (double v : {0.0, -0.0, 7.0, -42.0, 999999999999999.0, 1e15, 18.9, -0.25, 1.0 / 3, 3.7795275590551}) {
        // A whole number strictly between -1e15 and 1e15 is written as an integer: 7.0 gives "7",
        // and -0.0 gives "0" through int64_t. The value 1e15 itself and fractions such as 18.9 go
        // through FloatToStr, which follows the current separator.
        auto want = [v] { return v > -1e15 && v < 1e15 && v == std::floor(v) ? IntToStr(int64_t(v)) : FloatToStr(v); };
        EXPECT_EQ(CoordinateText(v), want()) << v;
        // The global separator is saved and put back, so later tests see it unchanged.
        const char separator = FormatSettings.DecimalSeparator;
        FormatSettings.DecimalSeparator = ',';
        EXPECT_EQ(CoordinateText(v), want()) << v;
        FormatSettings.DecimalSeparator = separator;
        std::string out = "l=";
        // AppendCoordinate adds to the end of the existing text instead of replacing it.
        AppendCoordinate(out, v);
        EXPECT_EQ(out, "l=" + want());
    }
    // Each byte becomes two uppercase digits. Reading accepts either case and stops at the first
    // pair holding a non-hex digit: in "00ab1Gff" the pair "1G" ends the read, so "ff" is never
    // reached.
    EXPECT_EQ(BytesToHexText(std::string("\x00\xAB\x10", 3)), "00AB10");
    EXPECT_EQ(HexTextToBytes("00ab1Gff"), std::string("\x00\xAB", 2));
    // An empty field between two separators is kept; nothing is produced after a trailing
    // separator.
    EXPECT_EQ(SplitBySeparator("a;;b;", ';'), (std::vector<std::string>{"a", "", "b"}));
    // pos is 1-based. Each call returns the text up to the separator and moves pos past it: from 1
    // in "ab,cd" it returns "ab" and sets pos to 4. The next call runs to the end.
    int pos = 1;
    EXPECT_EQ(ExtractUntil("ab,cd", pos, ','), "ab");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(ExtractUntil("ab,cd", pos, ','), "cd");
}

TEST(Utils, ComponentPaths)
{
    // glue owns both report and ds, so the data set is found from the report by its bare name or
    // as "Glue.d0".
    TComponent glue(nullptr);
    glue.SetName("Glue");
    auto* report = new TfrxReport(&glue);
    auto* ds = new TfrxUserDataSet(&glue);
    ds->SetName("d0");
    EXPECT_EQ(FindComponentByPath(report, "d0"), ds);
    EXPECT_EQ(FindComponentByPath(report, "Glue.d0"), ds);
    EXPECT_EQ(FindComponentByPath(report, "nothing"), nullptr);
    EXPECT_EQ(GetReferenceName(report, ds), "d0");
    TComponent elsewhere(nullptr);
    auto* foreign = new TfrxUserDataSet(&elsewhere);
    foreign->SetName("f");
    // A component under a different owner gets no reference name from the report, only an empty
    // text.
    EXPECT_EQ(GetReferenceName(report, foreign), "");
    auto* own = new TfrxUserDataSet(report);
    own->SetName("inside");
    TStringList list;
    // The excluded component is left out of the list. The second call replaces the list rather
    // than adding to it: "inside", owned by the report, comes before "d0", owned by glue.
    ListComponentsOfClass(report, TfrxDataSet::StaticClass(), &list, own);
    EXPECT_EQ(list.CommaText(), "d0");
    ListComponentsOfClass(report, TfrxDataSet::StaticClass(), &list, nullptr);
    EXPECT_EQ(list.CommaText(), "inside,d0");
    // TempFileName already creates the file, with a name starting "fr"; it is deleted so nothing
    // is left behind.
    std::string tmp = TempFileName("");
    EXPECT_TRUE(FileExists(tmp));
    EXPECT_EQ(ExtractFileName(tmp).compare(0, 2, "fr"), 0);
    DeleteFile(tmp);
}

TEST(Utils, ErrorBox)
{
    // The recording host keeps message box calls instead of showing them, for as long as scope
    // lives.
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    ShowErrorBox("坏了");
    auto calls = host->CallsOf(THostCallKind::MessageBox);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, "坏了");
    // The caption is the same text the mbError key returned in the first test.
    EXPECT_EQ(calls[0].Caption, "错误");
}

TEST(Picture, KindsSizesAndBadData)
{
    TfrxPicture p;
    struct Case {
        std::string Bytes;
        TfrxGraphicKind Kind;
    } cases[] = {
        {"BM" + std::string(60, '\0'), gkBitmap},
        {std::string("\xFF\xD8\xFF\xD9", 4), gkJPEG},
        {std::string("\xD7\xCD\xC6\x9A", 4) + std::string(18, '\0'), gkMetafile},
        {std::string(40, '\x01') + " EMF" + std::string(8, '\0'), gkMetafile},
        {std::string("\x00\x00\x01\x00\x01\x00\x10\x20", 8), gkIcon},
        {"plain text", gkNone},
    };
    // The kind comes from the bytes alone. Bytes that Sniff cannot place are gkNone, and SetData
    // refuses them with EfrxInvalidGraphic.
    for (const auto& c : cases) EXPECT_EQ(TfrxPicture::Sniff(c.Bytes), c.Kind);
    EXPECT_THROW(p.SetData(std::string("plain text")), EfrxInvalidGraphic);
    p.SetData(std::string("\x00\x00\x01\x00\x01\x00\x10\x20", 8));
    // For this icon header, the size is read from the two last bytes, 0x10 and 0x20.
    EXPECT_EQ(p.Width(), 16);
    EXPECT_EQ(p.Height(), 32);
    int changes = 0;
    // Clear raises OnChange exactly once.
    p.OnChange = [&](TObject*) { ++changes; };
    p.Clear();
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(changes, 1);
}

TEST(Picture, StoredDataWithAndWithoutItsLength)
{
    const std::string ico = std::string("\x00\x00\x01\x00\x01\x00\x10\x10", 8) + std::string(20, '\x05');
    // A stored property: a name with a one-byte length, a type byte, a four-byte little-endian
    // size, then the value.
    auto entry = [](const std::string& payload) {
        std::string b = std::string(1, char(4)) + "Data" + char(0x0A);
        uint32_t n = uint32_t(payload.size());
        for (int i = 0; i < 4; ++i) b += char((n >> (8 * i)) & 0xFF);
        return b + payload;
    };
    std::string withLength = std::string(1, char(5)) + "TIcon";
    uint32_t n = uint32_t(ico.size());
    // The class name may be followed by the size of the picture bytes, 28 here, written as 1C 00
    // 00 00. The bare form omits it, and both must yield the same icon.
    for (int i = 0; i < 4; ++i) withLength += char((n >> (8 * i)) & 0xFF);
    withLength += ico;
    const std::string bare = std::string(1, char(5)) + "TIcon" + ico;
    for (const std::string& payload : {withLength, bare}) {
        TfrxPicture p;
        frxFiler::ReadBinaryProps(&p, entry(payload), nullptr);
        EXPECT_EQ(p.Kind(), gkIcon);
        EXPECT_EQ(p.Data(), ico);
    }
    // The binary value itself running past the data is a cut-off file.
    TfrxPicture p;
    // The full entry is 48 bytes: a 10-byte header whose size field announces 38 bytes of value.
    // Cut to 20 bytes, only 10 of those 38 remain, so the file reads as cut off.
    EXPECT_THROW(frxFiler::ReadBinaryProps(&p, entry(withLength).substr(0, 20), nullptr),
                 EfrxInvalidFileFormat);
}

TEST(Picture, AutoSizeFollowsThePicture)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    auto* pic = new TfrxPictureView(page);
    // With AutoSize on, new picture data resizes the view: header bytes 0x30 and 0x18 give 48 by
    // 24, and PictureChanged is set.
    pic->SetAutoSize(true);
    pic->Picture()->SetData(std::string("\x00\x00\x01\x00\x01\x00\x30\x18", 8));
    EXPECT_EQ(pic->Width(), 48);
    EXPECT_EQ(pic->Height(), 24);
    EXPECT_TRUE(pic->PictureChanged);
}

// ---- registries -------------------------------------------------------------------------------

class TTestFilter : public TfrxCustomExportFilter {
    QZ_CLASS(TTestFilter, TfrxCustomExportFilter)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    // Does nothing; the filter exists only so it can be counted in the registry.
    void ExportObject(TfrxComponent*) override {}
};
QZ_CLASS_IMPL(TTestFilter, TfrxCustomExportFilter)

TEST(Registries, ExportFiltersComeAndGo)
{
    auto& reg = frxDsgnIntf::ExportFilterRegistry();
    int before = reg.Count();
    // Constructing a filter registers it, AddFilter on an already listed filter adds nothing, and
    // delete takes it out again.
    auto* f = new TTestFilter(nullptr);
    EXPECT_EQ(reg.Count(), before + 1);
    reg.AddFilter(f);
    EXPECT_EQ(reg.Count(), before + 1);
    EXPECT_EQ(reg.GetItems(before), f);
    delete f;
    EXPECT_EQ(reg.Count(), before);
}

TEST(Registries, ObjectsOncePerFlags)
{
    TfrxObjectCollection reg;
    // One entry is kept per class and flags pair: flags 0 and 1 make two entries, and the repeat
    // of 1 is dropped. A category name is kept once as well, which makes 4 in all.
    reg.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, -1, 0);
    reg.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, -1, 1);
    reg.AddObjectClass(TfrxShapeView::StaticClass(), nullptr, -1, 1);
    reg.RegisterCategory("Other", nullptr, -1);
    reg.RegisterCategory("Other", nullptr, -1);
    EXPECT_EQ(reg.Count(), 4);
    EXPECT_EQ(GetClass("TfrxShapeView"), TfrxShapeView::StaticClass());
}

// The HasEditor answer tells which factory GetComponentEditor picked.
struct TViewEditor : TfrxComponentEditor {
    using TfrxComponentEditor::TfrxComponentEditor;
    bool HasEditor() override { return false; }
};
struct TMemoEditor : TfrxComponentEditor {
    using TfrxComponentEditor::TfrxComponentEditor;
    bool HasEditor() override { return true; }
};
// A factory matching AddEditor's signature; the caller owns the editor it returns.
template <class E> TfrxComponentEditor* Make(TfrxComponent* c, TComponent* d, TComponent* m)
{
    return new E(c, d, m);
}

TEST(Registries, ComponentEditorChoice)
{
    TfrxMemoView memo(nullptr);
    {
        // Both entries are ancestors of the memo, and the later one, for TfrxCustomMemoView, is
        // used.
        TfrxComponentEditorCollection reg;
        reg.AddEditor(TfrxView::StaticClass(), &Make<TViewEditor>);
        reg.AddEditor(TfrxCustomMemoView::StaticClass(), &Make<TMemoEditor>);
        std::unique_ptr<TfrxComponentEditor> e(reg.GetComponentEditor(&memo, nullptr, nullptr));
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->HasEditor());
    }
    {
        TfrxComponentEditorCollection reg;
        reg.AddEditor(TfrxCustomMemoView::StaticClass(), &Make<TMemoEditor>);
        reg.AddEditor(TfrxView::StaticClass(), &Make<TViewEditor>);
        std::unique_ptr<TfrxComponentEditor> e(reg.GetComponentEditor(&memo, nullptr, nullptr));
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->HasEditor());   // the later ancestor entry wins
        reg.AddEditor(TfrxMemoView::StaticClass(), &Make<TMemoEditor>);
        std::unique_ptr<TfrxComponentEditor> exact(reg.GetComponentEditor(&memo, nullptr, nullptr));
        EXPECT_TRUE(exact->HasEditor());
        // A line view matches only the TfrxView entry, so it gets the view editor.
        TfrxLineView line(nullptr);
        std::unique_ptr<TfrxComponentEditor> viewEd(reg.GetComponentEditor(&line, nullptr, nullptr));
        ASSERT_TRUE(viewEd);
        EXPECT_FALSE(viewEd->HasEditor());
        TfrxReport* nothing = nullptr;
        // A null component yields no editor.
        EXPECT_EQ(reg.GetComponentEditor(nothing, nullptr, nullptr), nullptr);
    }
}

TEST(Registries, PropertyEditorChoice)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfrxPropertyEditorCollection reg;
    TClass colorEd = TfrxFrame::StaticClass();       // any class records serve as editor ids here
    TClass otherColorEd = TfrxFormat::StaticClass();
    TClass nameEd = TfrxHighlight::StaticClass();
    TClass eventEd = TfrxStyleItem::StaticClass();
    reg.Register("TColor", nullptr, "", colorEd);
    reg.Register("TColor", nullptr, "", otherColorEd);
    reg.Register("String", TfrxView::StaticClass(), "TagStr", nameEd);
    reg.RegisterEventEditor(eventEd);
    TfrxMemoView memo(nullptr);
    // Of two plain entries for the same type, the first one registered is returned. Property names
    // match without case, a String property other than TagStr has no entry and gives -1, and an
    // event type maps to EventEditorIndex.
    EXPECT_EQ(reg.GetItem(reg.FindEditor("TColor", &memo, "Color")).EditorClass, colorEd);   // oldest type match
    EXPECT_EQ(reg.GetItem(reg.FindEditor("String", &memo, "tagstr")).EditorClass, nameEd);
    EXPECT_EQ(reg.FindEditor("String", &memo, "URL"), -1);
    EXPECT_EQ(reg.FindEditor("TfrxNotifyEvent", &memo, "OnBeforePrint"), reg.EventEditorIndex);
    // An entry naming the property is preferred over the type-only entries registered before it.
    reg.Register("TColor", nullptr, "Color", nameEd);
    EXPECT_EQ(reg.GetItem(reg.FindEditor("TColor", &memo, "Color")).EditorClass, nameEd);
    // HideProperties works on the global registry. For each name in the semicolon list it adds an
    // entry whose EditorClass is null.
    frxDsgnIntf::HideProperties(TfrxView::StaticClass(), "Cursor;URL");
    int hidden = frxDsgnIntf::PropertyEditorRegistry().FindEditor("String", &memo, "URL");
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(frxDsgnIntf::PropertyEditorRegistry().GetItem(hidden).EditorClass, nullptr);
}

TEST(Registries, Wizards)
{
    TfrxWizardCollection reg;
    // Registering the same class a second time keeps a single entry, and that entry has
    // ButtonImageIndex -1. Unregister removes it by class.
    reg.Register(TfrxReport::StaticClass(), nullptr, true);
    reg.Register(TfrxReport::StaticClass(), nullptr, false);
    EXPECT_EQ(reg.Count(), 1);
    EXPECT_EQ(reg.GetItem(0).ButtonImageIndex, -1);
    reg.Unregister(TfrxReport::StaticClass());
    EXPECT_EQ(reg.Count(), 0);
}

}  // namespace
