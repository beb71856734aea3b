/*
 * Tests text edit properties and view data. It covers setter limits, defaults from a values
 * provider that apply until a property is assigned, display text under echo mode and char case,
 * number formatting, range and lookup checks, Assign and streaming, and text placement and
 * measured size. Two free helpers are also tested: length-limited selection replacement and UTF-16
 * buffer copying. TNumericProperties makes the base properties treat values as numbers.
 * TFieldProvider supplies a max length of 10, the format "0.00" and a max value of 100.
 */
#include "cxTextEdit.h"

#include "ComponentStreams.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "cxGraphics.h"

#include <gtest/gtest.h>

namespace {

// A numeric editor's properties, as the spin and currency edits make them.
class TNumericProperties : public TcxCustomTextEditProperties {
public:
    // Returning true sends values through numeric formatting and range checks instead of plain
    // text.
    bool IsEditValueNumeric() override { return true; }
};

class TFieldProvider : public TcxCustomEditDefaultValuesProvider {
public:
    int MaxLength = 10;
    std::string Format = "0.00";
    int DefaultMaxLength() override { return MaxLength; }
    std::string DefaultDisplayFormat() override { return Format; }
    double DefaultMaxValue() override { return 100; }
};

}  // namespace

TEST(TextEditProperties, SettersAndEffectiveValues)
{
    TcxTextEditProperties p;
    int changes = 0;
    p.OnPropertiesChanged = [&](TObject*) { ++changes; };
    // A negative max length is stored as 0 and counts as assigned. Setting the same 0 again fires
    // no change.
    p.SetMaxLength(-3);
    EXPECT_EQ(p.MaxLength(), 0);
    EXPECT_TRUE(p.IsMaxLengthStored());
    int before = changes;
    p.SetMaxLength(0);
    EXPECT_EQ(changes, before);   // assigned and equal
    p.SetMinValue(10);
    // Setters keep Min <= Max by holding the new value at the other bound. Max 5 under Min 10
    // becomes 10, and then Min 20 over Max 10 becomes 10.
    p.SetMaxValue(5);
    EXPECT_EQ(p.MaxValue(), 10);
    p.SetMinValue(20);
    EXPECT_EQ(p.MinValue(), 10);

    TFieldProvider field;
    TcxTextEditProperties q;
    q.SetDefaultValuesProvider(&field);
    EXPECT_EQ(q.MaxLength(), 10);
    EXPECT_EQ(q.DisplayFormat(), "0.00");
    EXPECT_EQ(q.MaxValue(), 100);
    // An empty format counts as assigned and hides the provider's "0.00" until RestoreDefaults
    // drops it.
    q.SetDisplayFormat("");
    EXPECT_EQ(q.DisplayFormat(), "");
    q.RestoreDefaults();
    EXPECT_EQ(q.DisplayFormat(), "0.00");
    q.SetIncrementalSelection(false);
    EXPECT_FALSE(q.IncrementalSelection());
}

TEST(TextEditProperties, DisplayText)
{
    TcxTextEditProperties p;
    p.SetEchoMode(eemPassword);
    // Password echo gives one star per character, so two CJK characters show as "**".
    EXPECT_EQ(p.GetDisplayText(Variant("abc")), "***");
    EXPECT_EQ(p.GetDisplayText(Variant("驾校")), "**");
    p.SetEchoMode(eemNormal);
    p.SetCharCase(ecUpperCase);
    // Case conversion changes only ASCII letters; ä and CJK text stay as they are.
    EXPECT_EQ(p.GetDisplayText(Variant("abc 驾校 äz")), "ABC 驾校 äZ");
    p.SetCharCase(ecLowerCase);
    EXPECT_EQ(p.GetDisplayText(Variant("ABC")), "abc");
    EXPECT_EQ(p.GetDisplayText(Variant()), "");

    TcxTextEditProperties a, b;
    // The comparison is case-sensitive. Properties of a different class never compare equal.
    EXPECT_FALSE(a.IsDisplayTextEqual(Variant("Abc"), &b, Variant("abc")));
    EXPECT_TRUE(a.IsDisplayTextEqual(Variant("abc"), &b, Variant("abc")));
    TcxCustomEditProperties plain;
    EXPECT_FALSE(a.IsDisplayTextEqual(Variant("abc"), &plain, Variant("abc")));
    EXPECT_EQ(a.GetSupportedOperations(), 0xAE);
    // Adding a button changes the reported operations.
    a.Buttons()->Add();
    EXPECT_EQ(a.GetSupportedOperations(), 0xBE);
    EXPECT_EQ(a.UsesDisplayFormatting(false), 1u);
}

TEST(TextEditProperties, FormatsNumbers)
{
    struct Case {
        bool Focused;
        bool Provider;
        const char* DisplayFormat;   // nullptr: not assigned
        double Value;
        const char* Text;
    };
    // An assigned format applies both focused and unfocused. With none assigned, the provider's
    // "0.00" turns 2.5 into "2.50", and with neither, the plain number shows.
    const Case cases[] = {
        {false, false, nullptr, 1234.5, "1234.5"},
        {false, false, ",0.00", 1234.5, "1,234.50"},
        {true, false, ",0.00", 1234.5, "1,234.50"},
        {true, false, nullptr, 1234.5, "1234.5"},
        {false, true, nullptr, 2.5, "2.50"},   // the field's display format
        {true, true, nullptr, 2.5, "2.50"},
    };
    for (const Case& c : cases) {
        TFieldProvider field;
        TNumericProperties p;
        if (c.Provider) p.SetDefaultValuesProvider(&field);
        if (c.DisplayFormat) p.SetDisplayFormat(c.DisplayFormat);
        Variant d;
        p.PrepareDisplayValue(Variant(c.Value), d, c.Focused);
        EXPECT_EQ(VarToStr(d), c.Text) << c.Value << " " << (c.DisplayFormat ? c.DisplayFormat : "-");
    }
    TNumericProperties p;
    Variant d;
    p.PrepareDisplayValue(Variant(), d, false);
    EXPECT_EQ(VarToStr(d), "");
    // Numeric text is converted before formatting; text that is no number throws EConvertError.
    p.PrepareDisplayValue(Variant("12.5"), d, false);
    EXPECT_EQ(VarToStr(d), "12.5");
    try {
        p.PrepareDisplayValue(Variant("abc"), d, false);
        ADD_FAILURE() << "text shown as a number";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "无法转换为数值");
    }
    // GetDisplayText catches that conversion failure and shows empty text.
    EXPECT_EQ(p.GetDisplayText(Variant("abc")), "");   // a value that is no number shows nothing
}

TEST(TextEditProperties, RangeAndLookupChecks)
{
    TNumericProperties p;
    std::string text;
    bool error = false;
    Variant v(50.0);
    p.ValidateDisplayValue(v, text, error, nullptr);
    EXPECT_FALSE(error);   // Min = Max = 0: no range
    // With range 1..10, 50 fails validation with the range message, and ClampToRange brings it to
    // 10.
    p.SetMinValue(1);
    p.SetMaxValue(10);
    text.clear();
    p.ValidateDisplayValue(v, text, error, nullptr);
    EXPECT_TRUE(error);
    EXPECT_EQ(text, "值超出了范围");
    Variant clamped;
    p.ClampToRange(Variant(50.0), clamped);
    EXPECT_EQ(clamped.AsDouble(), 10);

    // Lookup items refuse other texts only in the list styles.
    class TListProperties : public TcxTextEditProperties {
    public:
        TcxTextEditingStyle Style = tesList;
        TcxTextEditingStyle GetEditingStyle() override { return Style; }
    } l;
    l.LookupItems()->Add("Apple");
    l.LookupItems()->Add("apricot");
    Variant a("APPLE");
    // List styles match lookup items ignoring case, so "APPLE" is accepted. A non-string value
    // such as 5 is not checked against the items.
    EXPECT_TRUE(l.CheckDisplayValue(a, false));
    Variant b("Banana");
    EXPECT_FALSE(l.CheckDisplayValue(b, false));
    EXPECT_FALSE(l.IsEditValueValid(Variant("Banana")));
    EXPECT_TRUE(l.IsEditValueValid(Variant(5)));
    // The free style accepts any text.
    l.Style = tesFree;
    EXPECT_TRUE(l.CheckDisplayValue(b, false));
}

TEST(TextEditProperties, AssignAndStreamingOfAnEmptyFormat)
{
    TcxTextEditProperties a;
    a.SetCharCase(ecUpperCase);
    a.SetDisplayFormat("");
    a.SetMinValue(2);
    a.LookupItems()->Add("b");
    a.LookupItems()->Add("a");
    TcxTextEditProperties b;
    // Assign copies the items in their order ("b" stays first) along with the empty format's
    // assigned state.
    b.Assign(&a);
    EXPECT_EQ(b.CharCase(), ecUpperCase);
    EXPECT_TRUE(b.IsDisplayFormatStored());
    EXPECT_EQ(b.MinValue(), 2);
    EXPECT_EQ(b.LookupItems()->Strings(0), "b");
    EXPECT_TRUE(b.IsMaxLengthStored());

    // The hidden "IsDisplayFormatAssigned" is written only for an empty assigned format.
    struct TRecordingFiler : TFiler {
        std::vector<std::pair<std::string, bool>> Seen;
        TRecordingFiler() : TFiler(nullptr) {}
        void DefineProperty(const std::string& n, const TReaderProc&, const TWriterProc&, bool has) override
        {
            Seen.emplace_back(n, has);
        }
        void DefineBinaryProperty(const std::string&, const TStreamProc&, const TStreamProc&, bool) override {}
    } f;
    // Only one property is defined. Its flag is true for b's assigned empty format and false for a
    // fresh object.
    b.DefineProperties(&f);
    ASSERT_EQ(f.Seen.size(), 1u);
    EXPECT_EQ(f.Seen[0], (std::pair<std::string, bool>{"IsDisplayFormatAssigned", true}));
    TcxTextEditProperties c;
    TRecordingFiler g;
    c.DefineProperties(&g);
    EXPECT_FALSE(g.Seen[0].second);

    // Initialize registers the properties class with its description.
    cxTextEdit::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    int i = r->IndexOfClass(TcxTextEditProperties::StaticClass());
    ASSERT_GE(i, 0);
    EXPECT_EQ(r->GetDescription(i), "TextEdit|Represents a single line text editor");
}

TEST(TextEditViewData, DrawValueFlagsAndSize)
{
    TcxTextEditProperties p;
    p.SetEchoMode(eemPassword);
    p.Alignment()->SetHorz(taRightJustify);
    TcxEditStyle style(nullptr, false);
    // In-place view data in a 100 x 20 rect shows the password stars, inset to {1, 1, 98, 19}.
    auto data = p.CreateViewData(&style, true);
    TcxCustomTextEditViewInfo vi;
    data->Calculate(nullptr, TRect{0, 0, 100, 20}, TPoint{-1, -1}, 0, {}, &vi, false);
    data->PrepareDrawValue(nullptr, Variant("abc"), &vi);
    EXPECT_EQ(vi.Text, "***");
    EXPECT_EQ(vi.TextFlags, 0x2 | 0x40 | 0x80 | 0x200);
    EXPECT_EQ(vi.TextRect, (TRect{1, 1, 98, 19}));   // in place: right 2 for right alignment

    // Measured with a real font: one "Zg" line plus the vertical offset.
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TcxCanvas canvas(bmp.Canvas());
    auto sd = p.CreateViewData(&style, false);
    TSize s = sd->GetEditSize(&canvas, Variant("abc"), TcxEditSizeProperties{});
    canvas.SetFont(style.Font());
    int line = canvas.TextHeight("Zg");
    // The height is 2 + 2 of borders, one "Zg" line and an offset of 4. With a 16-pixel line that
    // is 24.
    EXPECT_EQ(s.cy, 4 + line + 4);   // borders 2 + 2, text line, offset 4
    EXPECT_GT(s.cx, 4);
    sd->EditorOptions = evoEmptyTextNoHeight;
    // With evoEmptyTextNoHeight, empty text adds no line, leaving only the 4 border pixels.
    TSize e = sd->GetEditSize(&canvas, Variant(""), TcxEditSizeProperties{0, 50});
    EXPECT_EQ(e.cy, 4);
}

// Without a caret a stand-alone edit draws its text a pixel further in, so
// its measured size is a pixel wider, and a given width breaks the text a
// pixel earlier; in place nothing moves.
TEST(TextEditViewData, AnEditWithoutACaretMeasuresItsAlignmentPixel)
{
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TcxCanvas canvas(bmp.Canvas());
    TcxEditStyle style(nullptr, false);
    canvas.SetFont(style.Font());
    const std::string text = "科目二 倒车入库";
    for (bool inplace : {false, true}) {
        SCOPED_TRACE(inplace ? "in place" : "stand-alone");
        TcxTextEditProperties caret, noCaret;
        noCaret.SetHideCursor(true);
        auto withCaret = caret.CreateViewData(&style, inplace);
        auto without = noCaret.CreateViewData(&style, inplace);
        const TSize a = withCaret->GetEditSize(&canvas, Variant(text), TcxEditSizeProperties{});
        const TSize b = without->GetEditSize(&canvas, Variant(text), TcxEditSizeProperties{});
        EXPECT_EQ(b.cx - a.cx, inplace ? 0 : 1);
        EXPECT_EQ(b.cy, a.cy);
        // Just the text's width (the measured size less the horizontal
        // offset of 3, plus 2 for the in-place frame): one line with a caret,
        // and without one the alignment pixel pushes a word down.
        TcxEditSizeProperties exact{0, a.cx - 3 + (inplace ? 2 : 0)};
        const int line = canvas.TextHeight("Zg");
        const TSize c = withCaret->GetEditSize(&canvas, Variant(text), exact);
        const TSize d = without->GetEditSize(&canvas, Variant(text), exact);
        EXPECT_EQ(d.cy - c.cy, inplace ? 0 : line);
    }
}

TEST(TextEditRules, PasteIntoALengthLimitedEdit)
{
    struct Case {
        const char* Text;
        int SelStart, SelLength;
        const char* Inserted;
        int MaxLength;
        bool Done;
        const char* Result;
        int Caret;
    };
    // Only what fits is inserted. "abcde" with "bc" selected keeps 3 characters, takes "XY" of
    // "XYZ" up to 5, and leaves the caret at 3. Limits count characters, not bytes; 0 means no
    // limit; text already over the limit refuses any insert.
    const Case cases[] = {
        // Only what fits goes in; the text after the selection stays.
        {"abcde", 1, 2, "XYZ", 5, true, "aXYde", 3},
        {"abcde", 5, 0, "f", 5, false, "", 0},          // full: typing changes nothing
        {"abc", 3, 0, "defg", 5, true, "abcde", 5},
        {"abc", 0, 3, "驾校管理系统", 5, true, "驾校管理系", 5},
        {"abcde", 0, 5, "", 5, true, "", 0},            // deleting always fits
        {"abc", 1, 1, "XYZ", 0, true, "aXYZc", 4},      // no limit
        {"abcdefg", 2, 0, "x", 5, false, "", 0},        // longer than the limit already
    };
    for (const Case& c : cases) {
        std::string r;
        int caret = -1;
        bool done = cxTextEdit::ReplaceSelectionLimited(c.Text, c.SelStart, c.SelLength, c.Inserted,
                                                        c.MaxLength, r, caret);
        EXPECT_EQ(done, c.Done) << c.Text << " + " << c.Inserted;
        if (done) {
            EXPECT_EQ(r, c.Result) << c.Text << " + " << c.Inserted;
            EXPECT_EQ(caret, c.Caret) << c.Text << " + " << c.Inserted;
        }
    }
}

TEST(TextEditRules, TextFetchReturnsTheCountCopied)
{
    char16_t buf[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    // The size includes the terminator: 0 leaves the buffer untouched, and 1 writes only the
    // terminator.
    EXPECT_EQ(cxTextEdit::CopyTextToBuffer("abc", buf, 0), 0);
    EXPECT_EQ(buf[0], u'x');
    EXPECT_EQ(cxTextEdit::CopyTextToBuffer("abc", buf, 1), 0);
    EXPECT_EQ(buf[0], u'\0');
    EXPECT_EQ(cxTextEdit::CopyTextToBuffer("abc", buf, 8), 3);   // not counting the terminator
    EXPECT_EQ(std::u16string(buf), u"abc");
    // Size 3 leaves room for two UTF-16 units, which is two CJK characters.
    EXPECT_EQ(cxTextEdit::CopyTextToBuffer("驾校管理", buf, 3), 2);
    EXPECT_EQ(std::u16string(buf), u"驾校");
    // The emoji needs two units, but only one is left after 'a', so it is left out whole.
    EXPECT_EQ(cxTextEdit::CopyTextToBuffer("a😀", buf, 3), 1);   // no half of a pair
    EXPECT_EQ(cxTextEdit::CopyTextToBuffer("abc", nullptr, 8), 0);
}
