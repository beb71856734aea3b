/*
 * Tests the text and number conversion routines of SysUtils against fixed expectations and against
 * golden text from an independent implementation. Every test runs in the SysUtilsTest fixture,
 * which swaps the process-wide FormatSettings for the library defaults and restores them
 * afterwards. Tests that need other settings pass their own TFormatSettings copies. ErrorOf turns
 * a failure into a comparable string, so most tests check the exact message text as well as
 * whether a call fails. The cases cover Format, integer, float and currency parsing and printing,
 * and rounding, plus a sweep of doubles read from a tab-separated data file.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace {

// Runs each test under the library's default settings and restores the
// process-wide ones afterwards.
class SysUtilsTest : public ::testing::Test {
protected:
    // The current settings are saved before being replaced; reversing the two lines would save the
    // defaults and lose the real settings.
    void SetUp() override
    {
        FSaved = FormatSettings;
        FormatSettings = TFormatSettings::Default();
    }
    // Runs after the test body even when an expectation fails, so a failing test cannot leak
    // settings into later tests.
    void TearDown() override { FormatSettings = FSaved; }
    TFormatSettings FSaved;
};

// One golden row: Expr is the source text reported on failure, and Run computes the actual text
// only when called, so it runs under the fixture's default settings.
struct GoldenCase {
    const char* Expr;
    std::function<std::string()> Run;
    const char* Expected;
};

// Expected values printed by golden/format_cases.pas.
const GoldenCase GoldenCases[] = {
#include "GoldenFormatCases.inc"
};

// Returns the EConvertError message, or the text of any other std::exception with a prefix, or "no
// error" when f returns normally. EConvertError is caught first, so its own message wins.
// Exceptions of neither kind propagate.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return std::string("other exception: ") + e.what();
    }
    return "no error";
}

}   // namespace

TEST_F(SysUtilsTest, MatchesTheIndependentImplementation)
{
    // Streaming Expr names the failing expression, since all golden rows share this one loop.
    for (const auto& c : GoldenCases) EXPECT_EQ(c.Run(), c.Expected) << c.Expr;
}

// ---- Format -----------------------------------------------------------------

TEST_F(SysUtilsTest, FormatRejectsMismatchedAndMissingArguments)
{
    // A string, a bool and a float given to %d are all refused with this one message, which quotes
    // the format.
    const std::string bad = "格式 '%d' 无效或与参数不相容";
    EXPECT_EQ(ErrorOf([] { Format("%d", {"x"}); }), bad);
    EXPECT_EQ(ErrorOf([] { Format("%d", {true}); }), bad);
    EXPECT_EQ(ErrorOf([] { Format("%d", {1.5}); }), bad);
    EXPECT_EQ(ErrorOf([] { Format("%f", {1}); }), "格式 '%f' 无效或与参数不相容");
    EXPECT_EQ(ErrorOf([] { Format("%s", {42}); }), "格式 '%s' 无效或与参数不相容");
    EXPECT_EQ(ErrorOf([] { Format("%p", {1}); }), "格式 '%p' 无效或与参数不相容");
    // An unknown conversion letter is a bad format, not a bad argument.
    EXPECT_EQ(ErrorOf([] { Format("a %z", {1}); }), "格式 'a %z' 无效或与参数不相容");
    // "*" takes its width from an argument, and a string there is refused like a wrongly typed
    // value.
    EXPECT_EQ(ErrorOf([] { Format("%*d", {"w", 1}); }), "格式 '%*d' 无效或与参数不相容");
    // Too few arguments gives the missing-argument message, a different text from the mismatch
    // message. The explicit index 3 on the next line fails the same way.
    EXPECT_EQ(ErrorOf([] { Format("%d %d", {1}); }), "格式 '%d %d' 缺少参数");
    EXPECT_EQ(ErrorOf([] { Format("%3:s", {"a"}); }), "格式 '%3:s' 缺少参数");
    // A trailing '%' with nothing after it is an invalid format.
    EXPECT_EQ(ErrorOf([] { Format("100%", {}); }), "格式 '100%' 无效或与参数不相容");
    // A width or precision no text needs is refused, whether written out or
    // taken from "*" (where the smallest integer, left-justifying, cannot be
    // negated).
    for (int w : {INT_MIN, -100000001, 100000001, INT_MAX}) {
        // The int extremes and the values just past 100000000 in either direction are all refused,
        // for width and for precision alike.
        EXPECT_EQ(ErrorOf([w] { Format("%*d", {w, 1}); }), "格式 '%*d' 无效或与参数不相容") << w;
        EXPECT_EQ(ErrorOf([w] { Format("%.*f", {w, 1.5}); }), "格式 '%.*f' 无效或与参数不相容")
            << w;
    }
    // A written-out width that large is refused in the same way.
    EXPECT_EQ(ErrorOf([] { Format("%999999999d", {1}); }), "格式 '%999999999d' 无效或与参数不相容");
    // A negative width from "*" left-justifies: -3 with 7 gives "7  ", the same as "%-*d" with 3
    // and 8.
    EXPECT_EQ(Format("%*d|%-*d", {-3, 7, 3, 8}), "7  |8  ");
    // The format is quoted cut to 31 characters, never inside a character.
    std::string longFmt = std::string(29, 'x') + "中文%d";
    // longFmt has 33 characters (29 x's, two Chinese characters, "%d") but more bytes. The quote
    // keeps 31 characters, so both Chinese characters stay whole and only "%d" is dropped.
    EXPECT_EQ(ErrorOf([&] { Format(longFmt, {"s"}); }),
              "格式 '" + std::string(29, 'x') + "中文' 无效或与参数不相容");
}

// Callers can name the argument of the wrong kind; a bad format names none.
TEST_F(SysUtilsTest, FormatTellsWhichArgumentIsWrong)
{
    // Yields the index from EFormatArgumentError, -1 for any other EConvertError and -2 when
    // Format succeeds. The argument-error handler comes first, so where both would match, the
    // index is read.
    auto argumentOf = [](const std::string& fmt, std::initializer_list<TVarRec> args) {
        try {
            Format(fmt, args);
        } catch (const EFormatArgumentError& e) {
            return e.Argument;
        } catch (const EConvertError&) {
            return -1;
        }
        return -2;
    };
    EXPECT_EQ(argumentOf("%d", {"x"}), 0);
    // "a" and 1 fit, but the integer 2 given to %f is wrong, so index 2 is reported.
    EXPECT_EQ(argumentOf("%s %d %f", {"a", 1, 2}), 2);
    // "%1:d" reads argument 1 ("b") first, so the index names the argument, not the position in
    // the format.
    EXPECT_EQ(argumentOf("%1:d %0:s", {"a", "b"}), 1);
    // The width argument itself is counted, so a bad "*" value at index 0 reports 0.
    EXPECT_EQ(argumentOf("%*d", {"w", 1}), 0);
    // A bad format and a missing argument carry no index and fall to -1.
    EXPECT_EQ(argumentOf("a %z", {1}), -1);
    EXPECT_EQ(argumentOf("%d %d", {1}), -1);
}

TEST_F(SysUtilsTest, FormatCountsCharactersOfText)
{
    // Width and precision count characters, not bytes: "中文" is two characters padded by three
    // spaces to five, and %.1s keeps one whole character.
    EXPECT_EQ(Format("[%5s][%-4s][%.1s]", {"中文", "驾校", "恒岳"}), "[   中文][驾校  ][恒]");
    EXPECT_EQ(Format("%s%s", {std::string("a"), 'b'}), "ab");
    // A negative width from "*" left-justifies "ab" to four characters. A negative precision
    // leaves "abc" uncut.
    EXPECT_EQ(Format("[%*s][%.*s]", {-4, "ab", -1, "abc"}), "[ab  ][abc]");
}

TEST_F(SysUtilsTest, FormatTakesPointersUnsignedAndSettings)
{
    int x = 0;
    const void* p = &x;
    // %p gives two uppercase hex digits per pointer byte, zero-padded. Reading them back with a
    // "$" prefix recovers the address.
    std::string hex = Format("%p", {p});
    EXPECT_EQ(hex.size(), sizeof(void*) * 2);
    EXPECT_EQ(StrToInt64("$" + hex), static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)));
    EXPECT_EQ(Format("%p", {nullptr}), std::string(sizeof(void*) * 2, '0'));
    // 4000000000 exceeds int yet prints as unsigned. size_t and uint64_t are accepted, and %x uses
    // capital letters.
    EXPECT_EQ(Format("%u %d %x", {4000000000u, size_t(5), uint64_t(255)}), "4000000000 5 FF");

    // These settings put ',' before decimals and '.' between thousands. CurrencyFormat 3 and
    // NegCurrFormat 8 give "9,50 EUR" and "-9,50 EUR", the same layouts as positive[3] and
    // expected[8] in the next test.
    TFormatSettings de = TFormatSettings::Default();
    de.DecimalSeparator = ',';
    de.ThousandSeparator = '.';
    de.CurrencyString = "EUR";
    de.CurrencyFormat = 3;
    de.NegCurrFormat = 8;
    EXPECT_EQ(Format("%.2f|%n|%m|%m", {1.5, 1234567.25, 9.5, -9.5}, de),
              "1,50|1.234.567,25|9,50 EUR|-9,50 EUR");
    // The vector overload formats exactly like the initializer-list one.
    std::vector<TVarRec> args{1, "two"};
    EXPECT_EQ(Format("%d-%s", args), "1-two");
}

TEST_F(SysUtilsTest, CurrencyPatternsFollowTheSettings)
{
    // Every negative pattern of the class library, with "$" for the symbol.
    const char* expected[16] = {"($1.50)", "-$1.50", "$-1.50", "$1.50-", "(1.50$)", "-1.50$",
                                "1.50-$", "1.50$-", "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-",
                                "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
    // A one-character symbol keeps the sixteen expected layouts easy to tell apart.
    TFormatSettings fs = TFormatSettings::Default();
    fs.CurrencyString = "$";
    for (int i = 0; i < 16; ++i) {
        fs.NegCurrFormat = static_cast<uint8_t>(i);
        EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, fs), expected[i]) << i;
    }
    const char* positive[4] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
    for (int i = 0; i < 4; ++i) {
        fs.CurrencyFormat = static_cast<uint8_t>(i);
        // A raw value of 15000 prints as 1.50, so a Currency holds its amount times 10000.
        EXPECT_EQ(CurrToStrF(Currency::FromRaw(15000), ffCurrency, 2, fs), positive[i]) << i;
    }
}

// ---- integers -------------------------------------------------------------------

TEST_F(SysUtilsTest, IntegerText)
{
    // Written as an expression because the literal 2147483648 does not fit in int.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToStr(int64_t(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(UIntToStr(4294967295u), "4294967295");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // A negative int prints as its full 32-bit pattern, eight digits, even though only two were
    // asked for. The int64_t overload below gives sixteen.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 0), "FFFFFFFFFFFFFFFF");
    // A minimum of zero digits still prints one digit for zero.
    EXPECT_EQ(IntToHex(0, 0), "0");

    // Leading spaces are skipped but trailing ones fail. "x10" and "$" are both hex. Hex is read
    // as a bit pattern, so "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1, while "-$80000000" cannot be
    // negated within int.
    struct Case {
        const char* Text;
        bool Ok;
        int Value;
    } cases[] = {
        {"123", true, 123},         {"  -45", true, -45},    {"+7", true, 7},
        {"45 ", false, 0},          {"x10", true, 16},
        {"$FF", true, 255},         {"0x1f", true, 31},      {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},    {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},   {"-2147483649", false, 0}, {"$100000000", false, 0},
        {"", false, 0},             {"  ", false, 0},        {"12a", false, 0},
        {"1 2", false, 0},          {"$", false, 0},         {"1.0", false, 0},
        {"-", false, 0},            {"0x", false, 0},        {"-$80000000", false, 0},
        {"-$FFFFFFFF", true, 1},
    };
    for (const auto& c : cases) {
        // The sentinel shows that a failed parse leaves the output untouched.
        int v = -999;
        EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Text;
            EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
        } else {
            EXPECT_EQ(v, -999) << "left unchanged: " << c.Text;
            EXPECT_EQ(StrToIntDef(c.Text, 77), 77) << c.Text;
            // StrToInt raises with the input quoted in the message, even when the input is empty.
            EXPECT_EQ(ErrorOf([&] { StrToInt(c.Text); }),
                      std::string("'") + c.Text + "' 不是有效的整数值");
        }
    }
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("$7FFFFFFFFFFFFFFF"), INT64_MAX);
    // One past INT64_MAX in decimal falls back to the default.
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    // Hex is the bit pattern; negating the smallest 64-bit integer leaves the range.
    EXPECT_EQ(StrToInt64Def("-$8000000000000000", 5), 5);
    EXPECT_EQ(StrToInt64("-$7FFFFFFFFFFFFFFF"), -INT64_MAX);
    // The 64-bit hex pattern with only the top bit set reads as INT64_MIN.
    EXPECT_EQ(StrToInt64("$8000000000000000"), INT64_MIN);
    int64_t ranged = 0;
    // Both bounds are inclusive: 250 fits 0..255, while 256 and -1 fall outside and return false.
    EXPECT_TRUE(TryStrToIntRange("250", 0, 255, ranged));
    EXPECT_EQ(ranged, 250);
    EXPECT_FALSE(TryStrToIntRange("256", 0, 255, ranged));
    EXPECT_FALSE(TryStrToIntRange("-1", 0, 255, ranged));
    int64_t v64 = 0;
    EXPECT_TRUE(TryStrToInt64(" 1234567890123", v64));
    EXPECT_EQ(v64, 1234567890123);
    EXPECT_EQ(ErrorOf([] { StrToInt64("x"); }), "'x' 不是有效的整数值");
}

// ---- floats ------------------------------------------------------------------------

TEST_F(SysUtilsTest, FloatParsing)
{
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {
        {"1.5", true, 1.5},    {" -2.25 ", true, -2.25}, {"1e3", true, 1000},
        {"1E+3", true, 1000},  {".5", true, 0.5},        {"5.", true, 5},
        {"0", true, 0},        {"", false, 0},           {"abc", false, 0},
        {"1,5", false, 0},     {"1e", false, 0},         {"1.2.3", false, 0},
        {".", false, 0},       {"e5", false, 0},         {"1e999", false, 0},
        {"--1", false, 0},     {"1 5", false, 0},        {"INF", false, 0},
        {"nan", false, 0},     {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        // Sentinel as above. Unlike the integer parser, trailing spaces are accepted here (" -2.25
        // "). Overflow ("1e999"), INF, nan and hex text are all refused.
        double v = -7;
        EXPECT_EQ(TryStrToFloat(c.Text, v), c.Ok) << c.Text;
        if (c.Ok) EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
        else {
            EXPECT_EQ(v, -7) << c.Text;
            EXPECT_EQ(ErrorOf([&] { StrToFloat(c.Text); }),
                      std::string("'") + c.Text + "' 不是有效的浮点数值");
        }
    }
    TFormatSettings comma = TFormatSettings::Default();
    comma.DecimalSeparator = ',';
    // With ',' as the separator, "1,5" reads as 1.5, and "1.5" then fails to the default -1.
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
    EXPECT_EQ(StrToFloatDef("1.5", -1, comma), -1);
    EXPECT_EQ(FloatToStr(2.5, comma), "2,5");
    // Text written by FloatToStr reads back to the same text.
    for (double d : {0.1, 1.0 / 3, -123456.789, 1e-7, 6.02214076e23})
        EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(d))), FloatToStr(d));
}

// Where we deliberately differ from the independent implementation, the
// class library's documented behaviour holds.
TEST_F(SysUtilsTest, DeliberateDifferences)
{
    // An empty negative section means "use the positive one with a sign".
    EXPECT_EQ(FormatFloat("0.00;;", -3.0), "-3.00");
    // A value that rounds to zero is zero: no lone minus sign.
    EXPECT_EQ(FormatFloat("0.00", -0.001), "0.00");
    // -0.4 rounds to zero, and "#" prints no digit for zero, so the text is empty.
    EXPECT_EQ(FormatFloat("#", -0.4), "");
    // -0.001 rounds to 0.00, so the third (zero) section is chosen over the negative one.
    EXPECT_EQ(FormatFloat("0.00;(0.00);nil", -0.001), "nil");
    // More integer digits than the precision: scientific form.
    EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1E20");
    // Precision 3 is below the four integer digits of 1234.5, so the result becomes 1.23E3.
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 3, 2), "1.23E3");
    // Non-finite values, in the class library's spelling.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FloatToStr(inf), "INF");
    EXPECT_EQ(FloatToStr(-inf), "-INF");
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
    // A non-finite value ignores the picture entirely.
    EXPECT_EQ(FormatFloat("0.00", inf), "INF");
    // Default precision of %e and %g is 15 digits.
    EXPECT_EQ(Format("%e|%g", {1.5, 0.1 + 0.2}), "1.50000000000000E+000|0.3");
}

TEST_F(SysUtilsTest, CurrencyText)
{
    // Raw is the amount times 10000, and halves round to even. "12.34565" is 123456.5 raw and
    // gives 123456, while "12.34575" is 123457.5 and gives 123458. "1.5e-4" is 1.5 raw and gives
    // 2, and "5e-5" is 0.5 and gives 0.
    struct Case {
        const char* Text;
        bool Ok;
        int64_t Raw;
    } cases[] = {
        {"12.34", true, 123400},        {"-0.5", true, -5000},
        {"12.34565", true, 123456},     {"12.34575", true, 123458},
        {"12.345651", true, 123457},    {"922337203685477", true, 9223372036854770000},
        {"1e2", true, 1000000},         {"abc", false, 0},
        {"1e20", false, 0},             {"", false, 0},
        // The two ends of the range are amounts; one more is not. These and
        // the exponent forms below are checked against golden/strtocurr_cases.pas.
        {"922337203685477.5807", true, INT64_MAX},
        {"-922337203685477.5808", true, INT64_MIN},
        {"922337203685477.5808", false, 0},
        {"-922337203685477.5809", false, 0},
        {"922337203685477.58075", false, 0},   // rounds past the largest
        {"999999999999999.9999", false, 0},
        {"9.22337203685477e14", true, 9223372036854770000},
        {"1.23456789e5", true, 1234567890}, {"-12345e-8", true, -1},
        {"5e-5", true, 0},              {"1.5e-4", true, 2},
        {"0e999999", true, 0},          {"12.3456E+002", true, 12345600},
    };
    for (const auto& c : cases) {
        // Only successful cases check the value; a failure's output is not inspected.
        Currency v = Currency::FromRaw(-1);
        EXPECT_EQ(TryStrToCurr(c.Text, v), c.Ok) << c.Text;
        if (c.Ok) EXPECT_EQ(v.Value, c.Raw) << c.Text;
    }
    // StrToCurr reports bad text with the floating-point message.
    EXPECT_EQ(ErrorOf([] { StrToCurr("x1"); }), "'x1' 不是有效的浮点数值");
    EXPECT_EQ(StrToCurrDef("?", Currency::FromRaw(7)).Value, 7);
    // The smallest raw value prints in full with its four decimal places.
    EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MIN)), "-922337203685477.5808");
    EXPECT_EQ(FormatCurr("#,##0.0000", Currency::FromRaw(INT64_MAX)), "922,337,203,685,477.5807");
}

TEST_F(SysUtilsTest, TextToFloatReadsAsTryStrToFloat)
{
    TFormatSettings comma = TFormatSettings::Default();
    comma.DecimalSeparator = ',';
    // A leading '+' is accepted, overflow ("1e400") fails, and the smallest subnormal 5e-324 reads
    // exactly. That is why the check uses EXPECT_EQ rather than EXPECT_DOUBLE_EQ.
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {
        {"1.5", true, 1.5}, {" -2.5E3 ", true, -2500}, {"+3", true, 3}, {"", false, 0},
        {"1,5", false, 0},  {"1e400", false, 0},       {"5e-324", true, 5e-324},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(TextToFloat(c.Text, v), c.Ok) << c.Text;
        if (c.Ok) EXPECT_EQ(v, c.Value) << c.Text;
    }
    double v = 0;
    EXPECT_TRUE(TextToFloat("1,5", v, comma));
    EXPECT_EQ(v, 1.5);
}

TEST_F(SysUtilsTest, Rounding)
{
    // Round sends halves to the even neighbour (0.5 to 0, 2.5 to 2, -1.5 to -2). Trunc cuts toward
    // zero. 1e15 + 0.5 is exact in a double and rounds to the even 1e15.
    struct Case {
        double Value;
        int64_t Rounded, Truncated;
    } cases[] = {
        {0.5, 0, 0},  {1.5, 2, 1},   {2.5, 2, 2},    {-0.5, 0, 0},
        {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999, 2, 2}, {-2.6, -3, -2},
        {1e15 + 0.5, 1000000000000000, 1000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.Value), c.Rounded) << c.Value;
        EXPECT_EQ(Trunc(c.Value), c.Truncated) << c.Value;
    }
    // Int and Frac keep the sign: -2.75 splits into -2 and -0.75.
    EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Frac(3.25), 0.25);
    // NaN, infinity and values beyond the int64 range such as 1e19 raise EInvalidOp instead of
    // returning a number.
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    EXPECT_THROW(Trunc(1e19), EInvalidOp);
    EXPECT_THROW(Round(std::numeric_limits<double>::infinity()), EInvalidOp);
}

TEST_F(SysUtilsTest, ProgramSettings)
{
    TFormatSettings fs = TFormatSettings::Default();
    // Only the date and time fields change: dashes between date parts and colons between time
    // parts.
    ApplyProgramDateFormats(fs);
    EXPECT_EQ(fs.ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(fs.LongDateFormat, "yyyy-mm-dd hh:nn:ss");
    EXPECT_EQ(fs.DateSeparator, '-');
    EXPECT_EQ(fs.TimeSeparator, ':');
    // Numbers keep "." whatever the date settings: SQL text relies on it.
    EXPECT_EQ(fs.DecimalSeparator, '.');
}

// "￥3.25" is five characters, so three spaces pad it to eight even though the symbol takes more
// than one byte.
TEST_F(SysUtilsTest, WidthsCountCharactersOfTheCurrencySymbol)
{
    // The symbol is one character however many bytes it takes.
    EXPECT_EQ(Format("%8m", {3.25}), "   ￥3.25");
}

// A sweep of doubles, half of them near a rounding boundary (x.5, x.xx5),
// against the independent implementation's text (golden/float_sweep.pas).
TEST_F(SysUtilsTest, FloatSweep)
{
    std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/float_sweep.txt");
    // The test stops here if the file cannot be opened, instead of passing with no rows.
    ASSERT_TRUE(in) << "missing data/float_sweep.txt";
    std::string line;
    int rows = 0;
    // Each row holds nine tab-separated fields: the double's bits in hex, then the expected text
    // of each call below, in order.
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        ASSERT_EQ(f.size(), 9u) << line;
        // The value is rebuilt from its exact bit pattern, so the near-boundary doubles are tested
        // without a decimal round trip.
        uint64_t bits = std::stoull(f[0], nullptr, 16);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // A value rounded to zero shows no sign here (see DeliberateDifferences).
        std::string picture = f[2];
        // A picture with no nonzero digit and a leading '-' (for example "-0.00") is expected as
        // "0.00".
        if (picture.find_first_of("123456789") == std::string::npos && picture[0] == '-')
            picture.erase(0, 1);
        EXPECT_EQ(FloatToStr(d), f[1]) << f[0];
        EXPECT_EQ(FormatFloat("#,##0.00", d), picture) << f[0];
        EXPECT_EQ(FloatToStrF(d, ffFixed, 15, 2), f[3]) << f[0];
        EXPECT_EQ(FloatToStrF(d, ffExponent, 6, 2), f[4]) << f[0];
        EXPECT_EQ(Format("%.3f", {d}), f[5]) << f[0];
        EXPECT_EQ(FormatFloat("0.###E+00", d), f[6]) << f[0];
        EXPECT_EQ(FloatToStrF(d, ffGeneral, 7, 0), f[7]) << f[0];
        EXPECT_EQ(FloatToStrF(d, ffNumber, 15, 1), f[8]) << f[0];
        ++rows;
    }
    // A file with no rows would otherwise pass without checking anything.
    EXPECT_GT(rows, 0);
}
