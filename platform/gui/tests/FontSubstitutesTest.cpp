// The faces layouts name are drawn with stand-ins of the same advance widths:
// each substitution measured against the widths the named face has where
// the layouts were made (em fractions from the faces' published metrics).
#include "FontFamilies.h"
#include "Graphics.h"
#include "GuiTesting.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

const char* const kSample = "2024-01-08 13900000000 ABCxyz";
const char* const kChinese = "学员姓名收费合计打印日期";   // 12 ideographs, each a whole em

// Advance widths in em of the characters of the sample line.
using TWidths = std::map<char, double>;

TWidths Uniform(double w)
{
    TWidths t;
    for (const char* p = kSample; *p; ++p) t[*p] = w;
    return t;
}

TWidths Digits(double digit, TWidths t)
{
    for (char c = '0'; c <= '9'; ++c) t[c] = digit;
    return t;
}

// Arial's (the widths of the classic grotesque it was drawn to), Times New
// Roman's, Courier New's, and Arial Narrow's (82 % of Arial's, rounded).
const TWidths kArial = Digits(0.556, {{'-', 0.333}, {' ', 0.278}, {'A', 0.667}, {'B', 0.667}, {'C', 0.722},
                                      {'x', 0.5}, {'y', 0.5}, {'z', 0.5}});
const TWidths kTimes = Digits(0.5, {{'-', 0.333}, {' ', 0.25}, {'A', 0.722}, {'B', 0.667}, {'C', 0.667},
                                    {'x', 0.5}, {'y', 0.5}, {'z', 0.444}});
const TWidths kCourier = Uniform(0.6);
const TWidths kArialNarrow = Digits(0.456, {{'-', 0.273}, {' ', 0.228}, {'A', 0.547}, {'B', 0.547},
                                            {'C', 0.592}, {'x', 0.41}, {'y', 0.41}, {'z', 0.41}});
// The Chinese faces' ASCII: half an em each.
const TWidths kHalfWidth = Uniform(0.5);

double SampleEms(const TWidths& w)
{
    double sum = 0;
    for (const char* p = kSample; *p; ++p) sum += w.at(*p);
    return sum;
}

class FontSubstitutesTest : public ::testing::Test {
protected:
    void SetUp() override { GuiTest::Init(); }

    // The width drawing gives a text in the face at 1000 pixels an em.
    static double Width(const char* face, const char* text)
    {
        TBitmap b(10, 10);
        b.Canvas()->Font()->SetName(face);
        b.Canvas()->Font()->SetHeight(-1000);
        return b.Canvas()->TextWidth(text);
    }
};

TEST_F(FontSubstitutesTest, EverySubstituteHasTheNamedFacesWidths)
{
    const std::map<std::string, const TWidths*> published{
        {"Arial", &kArial}, {"Times New Roman", &kTimes}, {"Courier New", &kCourier},
        {"Arial Narrow", &kArialNarrow}};
    const char* const chineseFamily = ChineseFallbackFamily;
    for (const TFontSubstitute& s : FontSubstitutes()) {
        SCOPED_TRACE(s.Name);
        // Drawing and the documents that embed fonts take the table's face.
        const std::vector<std::string> families = FontFamiliesOf(s.Name);
        ASSERT_FALSE(families.empty());
        EXPECT_TRUE(SameText(families.front(), s.Family)) << families.front() << ": the face is not installed";
        // Chinese text is a whole em a character in every face (Latin faces
        // draw it from the Chinese face, as the layouts' systems do).
        EXPECT_NEAR(Width(s.Name, kChinese), 12 * 1000, 12 * 1000 * 0.01);
        if (!s.SameWidths) continue;
        const TWidths* widths = std::strcmp(s.Family, chineseFamily) == 0 ? &kHalfWidth : published.at(s.Name);
        const double expected = SampleEms(*widths) * 1000;
        EXPECT_NEAR(Width(s.Name, kSample), expected, expected * 0.01);
    }
}

TEST_F(FontSubstitutesTest, TheDialogFacesTakeArialsWidths)
{
    // No free face has the dialog faces' widths; Arial's are the closest an
    // installed face has (their figures are a little narrower, DejaVu's are
    // 14 % wider), so a caption fitted to them still fits.
    for (const char* face : {"Tahoma", "MS Sans Serif", "MS Shell Dlg 2", "System"})
        EXPECT_EQ(Width(face, kSample), Width("Arial", kSample)) << face;
}

TEST_F(FontSubstitutesTest, TheDefaultFontIsHalfWidthForAscii)
{
    // Forms and grids are laid out in the default font at its own size: a
    // date of ten characters takes five ideographs' room.
    TBitmap b(10, 10);
    ASSERT_EQ(b.Canvas()->Font()->Name(), DefaultFontName);
    b.Canvas()->Font()->SetHeight(-12);
    EXPECT_EQ(b.Canvas()->TextWidth("2024-01-08"), 60);
    EXPECT_EQ(b.Canvas()->TextWidth("驾校学员"), 48);
}

}  // namespace
