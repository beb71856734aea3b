// Variant behaviour. The expected values of the conversion, operator and
// comparison tables come from tests/golden/variants_golden.pas (see there how
// to rerun it); rows marked "ours" differ on purpose, for the reasons given
// at the top of Variants.cpp.
#include "DateUtils.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Saves the global FormatSettings and NullStrictConvert, applies the settings that the expected
// strings assume, and restores both in TearDown, so a test that changes them cannot affect later
// tests.
class VariantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before any change, so TearDown can restore the exact prior state.
        FSaved = FormatSettings;
        FSavedStrict = NullStrictConvert;
        // The settings the golden table ran under.
        ApplyProgramDateFormats();
        // Fixes the time layout and decimal point that the expected text, such as 13:45:30 and
        // 2.5, is written in.
        FormatSettings.LongTimeFormat = "hh:nn:ss";
        FormatSettings.DecimalSeparator = '.';
        // Null converts to zero or empty text unless a test switches strict mode on.
        NullStrictConvert = false;
    }
    void TearDown() override
    {
        FormatSettings = FSaved;
        NullStrictConvert = FSavedStrict;
    }
    TFormatSettings FSaved;
    bool FSavedStrict = false;
};

// Currency holds ten-thousandths, so raw 15000 is 1.5.
Variant Cur15() { return Variant(Currency::FromRaw(15000)); }
// Day serial 45000 plus 13:45:30 as a fraction of a day: 49530 / 86400 = 0.5732638889, giving
// 45000.5732638889.
Variant Dt() { return Variant::FromDate(EncodeDate(2023, 3, 15) + EncodeTime(13, 45, 30, 0)); }

// Renders a Variant as Null, as Empty, or as its type name and text, so a value and its type
// compare as one string.
std::string Show(const Variant& v)
{
    if (VarIsNull(v)) return "Null";
    if (VarIsEmpty(v)) return "Empty";
    return VarTypeAsText(VarType(v)) + " " + VarToStr(v);
}

// Turns an Exception into its class name and message, so expected failures sit in the same column
// as results; other exception types are not caught.
std::string Try(const std::function<std::string()>& f)
{
    try {
        return f();
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
}

// Appends " name=value", or " name=X(class)" when the conversion throws, so one failure does not
// cut the rest of the line short.
std::string Field(const std::string& name, const std::function<std::string()>& f)
{
    try {
        return " " + name + "=" + f();
    } catch (const Exception& e) {
        return " " + name + "=X(" + e.ClassName() + ")";
    }
}

// Runs eight conversions in a fixed order; str uses AsString and vts uses VarToStr, which differ
// only under strict Null conversion.
std::string ConvLine(const Variant& a)
{
    std::string s;
    s += Field("bool", [&] { return std::string(a.AsBoolean() ? "T" : "F"); });
    s += Field("int", [&] { return IntToStr(a.AsInteger()); });
    s += Field("i64", [&] { return IntToStr(a.AsInt64()); });
    s += Field("dbl", [&] { return FloatToStr(a.AsDouble()); });
    s += Field("cur", [&] { return CurrToStr(a.AsCurrency()); });
    s += Field("date", [&] { return FloatToStr(VarToDateTime(a)); });
    s += Field("str", [&] { return "[" + a.AsString() + "]"; });
    s += Field("vts", [&] { return "[" + VarToStr(a) + "]"; });
    return s;
}

}   // namespace

// ---- conversions -----------------------------------------------------------

TEST_F(VariantsTest, ConversionTable)
{
    struct Row {
        const char* Name;
        Variant V;
        const char* Expected;
    };
    // Doubles convert to integers by rounding half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives
    // -2, and the date's .573 fraction rounds day 45000 up to 45001. Text converts by its content:
    // "12.5" only to floating kinds, "$1F" only to integers (as 31), and "True" and "false" only
    // to Boolean. Currency keeps four decimals, so 1/3 gives 0.3333. A widened Single 0.1 shows
    // its float error as a Double.
    const Row rows[] = {
        {"int 42", Variant(42), " bool=T int=42 i64=42 dbl=42 cur=42 date=42 str=[42] vts=[42]"},
        {"int -1", Variant(-1), " bool=T int=-1 i64=-1 dbl=-1 cur=-1 date=-1 str=[-1] vts=[-1]"},
        {"int 0", Variant(0), " bool=F int=0 i64=0 dbl=0 cur=0 date=0 str=[0] vts=[0]"},
        {"dbl 2.5", Variant(2.5), " bool=T int=2 i64=2 dbl=2.5 cur=2.5 date=2.5 str=[2.5] vts=[2.5]"},
        {"dbl 3.5", Variant(3.5), " bool=T int=4 i64=4 dbl=3.5 cur=3.5 date=3.5 str=[3.5] vts=[3.5]"},
        {"dbl -2.5", Variant(-2.5), " bool=T int=-2 i64=-2 dbl=-2.5 cur=-2.5 date=-2.5 str=[-2.5] vts=[-2.5]"},
        {"dbl 1/3", Variant(1.0 / 3), " bool=T int=0 i64=0 dbl=0.333333333333333 cur=0.3333 date=0.333333333333333 str=[0.333333333333333] vts=[0.333333333333333]"},
        // ours: out-of-range numbers raise the variant overflow error.
        {"dbl 1e20", Variant(1e20), " bool=T int=X(EVariantOverflowError) i64=X(EVariantOverflowError) dbl=1E20 cur=X(EVariantOverflowError) date=X(EVariantTypeCastError) str=[1E20] vts=[1E20]"},
        {"dbl 1e-5", Variant(1e-5), " bool=T int=0 i64=0 dbl=0.00001 cur=0 date=0.00001 str=[0.00001] vts=[0.00001]"},
        // ours: no silent wrap to -1294967296.
        {"dbl 3e9", Variant(3e9), " bool=T int=X(EVariantOverflowError) i64=3000000000 dbl=3000000000 cur=3000000000 date=X(EVariantTypeCastError) str=[3000000000] vts=[3000000000]"},
        {"dbl 123456789.125", Variant(123456789.125), " bool=T int=123456789 i64=123456789 dbl=123456789.125 cur=123456789.125 date=X(EVariantTypeCastError) str=[123456789.125] vts=[123456789.125]"},
        // ours: no silent wrap to 705032704.
        {"i64 5000000000", Variant::FromInt64(5000000000LL), " bool=T int=X(EVariantOverflowError) i64=5000000000 dbl=5000000000 cur=5000000000 date=X(EVariantTypeCastError) str=[5000000000] vts=[5000000000]"},
        {"bool true", Variant(true), " bool=T int=-1 i64=-1 dbl=-1 cur=-1 date=-1 str=[True] vts=[True]"},
        {"bool false", Variant(false), " bool=F int=0 i64=0 dbl=0 cur=0 date=0 str=[False] vts=[False]"},
        {"cur 1.5", Cur15(), " bool=T int=2 i64=2 dbl=1.5 cur=1.5 date=1.5 str=[1.5] vts=[1.5]"},
        {"date", Dt(), " bool=T int=45001 i64=45001 dbl=45000.5732638889 cur=45000.5733 date=45000.5732638889 str=[2023-03-15 13:45:30] vts=[2023-03-15 13:45:30]"},
        {"date only", Variant::FromDate(EncodeDate(2023, 3, 15)), " bool=T int=45000 i64=45000 dbl=45000 cur=45000 date=45000 str=[2023-03-15] vts=[2023-03-15]"},
        {"time only", Variant::FromDate(EncodeTime(8, 5, 0, 0)), " bool=T int=0 i64=0 dbl=0.336805555555556 cur=0.3368 date=0.336805555555556 str=[08:05:00] vts=[08:05:00]"},
        {"str 12.5", Variant("12.5"), " bool=T int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=12.5 cur=12.5 date=12.5 str=[12.5] vts=[12.5]"},
        {"str $1F", Variant("$1F"), " bool=X(EVariantTypeCastError) int=31 i64=31 dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=X(EVariantTypeCastError) str=[$1F] vts=[$1F]"},
        {"str abc", Variant("abc"), " bool=X(EVariantTypeCastError) int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=X(EVariantTypeCastError) str=[abc] vts=[abc]"},
        {"str empty", Variant(""), " bool=X(EVariantTypeCastError) int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=X(EVariantTypeCastError) str=[] vts=[]"},
        {"str True", Variant("True"), " bool=T int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=X(EVariantTypeCastError) str=[True] vts=[True]"},
        {"str false", Variant("false"), " bool=F int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=X(EVariantTypeCastError) str=[false] vts=[false]"},
        {"str 1e3", Variant("1e3"), " bool=T int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=1000 cur=1000 date=1000 str=[1e3] vts=[1e3]"},
        {"str 2023-03-15", Variant("2023-03-15"), " bool=X(EVariantTypeCastError) int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=45000 str=[2023-03-15] vts=[2023-03-15]"},
        {"str 2023-03-15 13:45:30", Variant("2023-03-15 13:45:30"), " bool=X(EVariantTypeCastError) int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError) dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=45000.5732638889 str=[2023-03-15 13:45:30] vts=[2023-03-15 13:45:30]"},
        // ours: Integer overflow raises instead of wrapping.
        {"str 5000000000", Variant("5000000000"), " bool=T int=X(EVariantOverflowError) i64=5000000000 dbl=5000000000 cur=5000000000 date=X(EVariantTypeCastError) str=[5000000000] vts=[5000000000]"},
        // ours: Null converts to 0 as a date too when conversion is not strict.
        {"null", Null(), " bool=F int=0 i64=0 dbl=0 cur=0 date=0 str=[] vts=[]"},
        {"empty", Unassigned(), " bool=F int=0 i64=0 dbl=0 cur=0 date=0 str=[] vts=[]"},
        {"byte 200", VarAsType(Variant(200), varByte), " bool=T int=200 i64=200 dbl=200 cur=200 date=200 str=[200] vts=[200]"},
        // ours: a Single reads as text with its own 7 digits.
        {"single 0.1", VarAsType(Variant(0.1), varSingle), " bool=T int=0 i64=0 dbl=0.100000001490116 cur=0.1 date=0.100000001490116 str=[0.1] vts=[0.1]"},
    };
    // Each row's whole line is compared, so a change in any one conversion reports the row by
    // name.
    for (const auto& r : rows) EXPECT_EQ(ConvLine(r.V), r.Expected) << r.Name;
}

TEST_F(VariantsTest, StrictNullConversionRaisesButVarToStrStaysEmpty)
{
    // Strict mode makes every As conversion of Null throw, AsString included, while VarToStr still
    // yields empty text.
    NullStrictConvert = true;
    EXPECT_EQ(ConvLine(Null()),
              " bool=X(EVariantTypeCastError) int=X(EVariantTypeCastError) i64=X(EVariantTypeCastError)"
              " dbl=X(EVariantTypeCastError) cur=X(EVariantTypeCastError) date=X(EVariantTypeCastError)"
              " str=X(EVariantTypeCastError) vts=[]");
    // VarAsType follows the same switch.
    EXPECT_THROW(VarAsType(Null(), varInteger), EVariantTypeCastError);
    NullStrictConvert = false;
    EXPECT_EQ(Show(VarAsType(Null(), varInteger)), "Integer 0");
    // A non-strict Null cast to String shows the type name followed by empty text.
    EXPECT_EQ(Show(VarAsType(Null(), varString)), "String ");
}

TEST_F(VariantsTest, TextKindsTurnIntoEachOtherWithTheirText)
{
    // VarAsType returns a new Variant. Converting between varString and varOleStr keeps the text,
    // and the source keeps its type.
    const Variant text("恒岳驾校"), wide = VarAsType(text, varOleStr), back = VarAsType(wide, varString);
    EXPECT_EQ(wide.VType(), varOleStr);
    EXPECT_EQ(back.VType(), varString);
    EXPECT_EQ(text.VType(), varString);   // the source stays what it was
    for (const Variant* v : {&text, &wide, &back}) EXPECT_EQ(v->AsString(), "恒岳驾校");
    // Numbers become their text when cast to OleStr.
    EXPECT_EQ(VarAsType(Variant(12), varOleStr).AsString(), "12");
    EXPECT_EQ(VarAsType(Variant(12), varOleStr).VType(), varOleStr);
}

TEST_F(VariantsTest, ErrorMessagesNameTheTypes)
{
    // Messages name the source and target types; the exception class tells cast, overflow, index,
    // creation and operation failures apart.
    EXPECT_EQ(Try([] { return IntToStr(Variant("abc").AsInteger()); }),
              "EVariantTypeCastError: 无法将类型为 (String) 的变体转换为类型 (Integer)");
    EXPECT_EQ(Try([] { return IntToStr(VarArrayOf({1}).AsInteger()); }),
              "EVariantTypeCastError: 无法将类型为 (Array of Variant) 的变体转换为类型 (Integer)");
    // 300 exceeds Byte's range of 0 to 255.
    EXPECT_EQ(Try([] { return Show(VarAsType(Variant(300), varByte)); }),
              "EVariantOverflowError: 将类型为 (Integer) 的变体转换为类型 (Byte) 时溢出");
    // Index 5 on a two-element array, whose indexes are 0 and 1.
    EXPECT_EQ(Try([] { return Show(VarArrayOf({1, 2})[5]); }),
              "EVariantBadIndexError: 变体或安全数组的下标越界");
    // Low bound 5 lies above high bound 1.
    EXPECT_EQ(Try([] { return Show(VarArrayCreate({5, 1}, varVariant)); }),
              "EVariantArrayCreateError: 创建变体或安全数组时出错");
    // Arrays take part in no arithmetic.
    EXPECT_EQ(Try([] { return Show(VarArrayOf({1}) + Variant(1)); }),
              "EVariantInvalidOpError: 无效的变体操作");
}

TEST_F(VariantsTest, TypeNames)
{
    // The array and by-reference flags add an "Array of" or "Ref to" prefix to the element type's
    // name. An unknown code prints as $ and four hex digits, 999 being $03E7.
    const std::pair<TVarType, const char*> rows[] = {
        {varInteger, "Integer"}, {varString, "String"}, {varOleStr, "OleStr"},
        {varArray | varVariant, "Array of Variant"}, {varByRef | varInteger, "Ref to Integer"},
        {varInt64, "Int64"}, {varEmpty, "Empty"}, {varNull, "Null"}, {varDate, "Date"},
        {varCurrency, "Currency"}, {varBoolean, "Boolean"}, {varDispatch, "Dispatch"},
        {varError, "Error"}, {varUnknown, "Unknown"}, {varShortInt, "ShortInt"}, {varByte, "Byte"},
        {varWord, "Word"}, {varLongWord, "DWord"}, {varSmallint, "Smallint"}, {varSingle, "Single"},
        {varDouble, "Double"}, {varVariant, "Variant"}, {varAny, "Any"}, {999, "$03E7"},
    };
    for (auto [t, name] : rows) EXPECT_EQ(VarTypeAsText(t), name) << t;
}

TEST_F(VariantsTest, TypeTests)
{
    struct Row {
        Variant V;
        TVarType Type;
        bool Numeric, Ordinal, Float, Str, Clear;
    };
    // Boolean counts as numeric and ordinal, Currency as float, and Date as none of them. Only
    // Empty and a dispatch Variant holding null are clear; Null is not.
    const Row rows[] = {
        {Variant(), varEmpty, false, false, false, false, true},
        {Null(), varNull, false, false, false, false, false},
        {Variant(1), varInteger, true, true, false, false, false},
        {Variant(true), varBoolean, true, true, false, false, false},
        {Variant::FromInt64(1), varInt64, true, true, false, false, false},
        {Variant(1.5), varDouble, true, false, true, false, false},
        {Cur15(), varCurrency, true, false, true, false, false},
        {Dt(), varDate, false, false, false, false, false},
        {Variant("x"), varString, false, false, false, true, false},
        {Variant::FromWide("x"), varOleStr, false, false, false, true, false},
        {Variant::FromDispatch(nullptr), varDispatch, false, false, false, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(VarTypeAsText(r.Type));
        EXPECT_EQ(VarType(r.V), r.Type);
        EXPECT_EQ(VarIsNumeric(r.V), r.Numeric);
        EXPECT_EQ(VarIsOrdinal(r.V), r.Ordinal);
        EXPECT_EQ(VarIsFloat(r.V), r.Float);
        EXPECT_EQ(VarIsStr(r.V), r.Str);
        EXPECT_EQ(VarIsClear(r.V), r.Clear);
    }
    // An array's type is the array flag combined with its element type.
    EXPECT_EQ(VarType(VarArrayCreate({0, 1}, varInteger)), varArray | varInteger);
    // VarIsEmptyParam is expected to be true for an error Variant with this code.
    EXPECT_TRUE(VarIsEmptyParam(Variant::FromError(int32_t(0x80020004))));
}

TEST_F(VariantsTest, TextFollowsTheFormatSettings)
{
    // The decimal separator applies both ways: 1.5 prints as 1,5, and "2,25" parses.
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(VarToStr(Variant(1.5)), "1,5");
    EXPECT_EQ(Variant("2,25").AsDouble(), 2.25);
    // With a day-first date format and a / separator, dates print and parse in that layout:
    // "01/03/2024" is day 1 of month 3.
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    FormatSettings.DateSeparator = '/';
    EXPECT_EQ(VarToStr(Variant::FromDate(EncodeDate(2024, 2, 29))), "29/02/2024");
    EXPECT_EQ(VarToDateTime(Variant("01/03/2024")), EncodeDate(2024, 3, 1));
}

TEST_F(VariantsTest, AsTypeKeepsOrRejectsTheValue)
{
    // Casts convert by the same rules as the As methods.
    EXPECT_EQ(Show(VarAsType(Variant("12"), varInteger)), "Integer 12");
    EXPECT_EQ(Show(VarAsType(Variant(12), varString)), "String 12");
    EXPECT_EQ(Show(VarAsType(Variant(1.5), varCurrency)), "Currency 1.5");
    // Any non-zero number casts to True; -1 is also the value that True converts back to.
    EXPECT_EQ(Show(VarAsType(Variant(-1), varBoolean)), "Boolean True");
    // A whole-day serial shows only the date part.
    EXPECT_EQ(Show(VarAsType(Variant(45000), varDate)), "Date 2023-03-15");
    // -1 is below Word's lower bound of 0, and 70000 is above Smallint's 32767, so both overflow
    // instead of wrapping.
    EXPECT_THROW(VarAsType(Variant(-1), varWord), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(70000), varSmallint), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant("x"), varDouble), EVariantTypeCastError);
    // The fallback is used for Null only; a real value gives its own text.
    EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
    EXPECT_EQ(VarToStrDef(Variant(3), "-"), "3");
    // VarToValue returns the fallback Variant, its type included, in place of Null.
    EXPECT_EQ(Show(VarToValue(Null(), Variant(7))), "Integer 7");
}

// ---- operators -----------------------------------------------------------------

TEST_F(VariantsTest, BinaryOperatorTable)
{
    struct Row {
        const char* Name;
        Variant A, B;
        TVarOp Op;
        const char* Expected;
    };
    // Expected failure texts shared by several rows.
    const char* castToDouble = "EVariantTypeCastError: 无法将类型为 (String) 的变体转换为类型 (Double)";
    const char* castToInt64 = "EVariantTypeCastError: 无法将类型为 (String) 的变体转换为类型 (Int64)";
    // Integer results that overflow widen to Int64 (INT32_MAX + 1 = 2147483648), and Int64
    // overflow falls to Double. Text added to an Integer becomes Double, while two texts
    // concatenate. True counts as -1, so True + 1 = 0. div truncates toward zero and mod keeps the
    // dividend's sign: -7 div 2 = -3 and -7 mod 2 = -1; 7.5 first rounds to 8, giving 4 and 0.
    // Bitwise 5 and 3 = 1, or = 7, xor = 6. shr is logical: -16 shr 2 is 0xFFFFFFF0 >> 2 =
    // 1073741820 in 32 bits, and 2^62 - 4 in 64 bits.
    const Row rows[] = {
        {"1,2 +", Variant(1), Variant(2), opAdd, "Integer 3"},
        {"maxint,1 +", Variant(INT32_MAX), Variant(1), opAdd, "Int64 2147483648"},
        {"-maxint-1,1 -", Variant(INT32_MIN), Variant(1), opSubtract, "Int64 -2147483649"},
        {"100000,100000 *", Variant(100000), Variant(100000), opMultiply, "Int64 10000000000"},
        {"i64max,1 +", Variant::FromInt64(INT64_MAX), Variant(1), opAdd, "Double 9.22337203685478E18"},
        {"1,2.5 +", Variant(1), Variant(2.5), opAdd, "Double 3.5"},
        {"s1,2 +", Variant("1"), Variant(2), opAdd, "Double 3"},
        {"2,s1 +", Variant(2), Variant("1"), opAdd, "Double 3"},
        {"s1,s2 +", Variant("1"), Variant("2"), opAdd, "String 12"},
        {"s1.5,1 +", Variant("1.5"), Variant(1), opAdd, "Double 2.5"},
        {"sa,1 +", Variant("a"), Variant(1), opAdd, castToDouble},
        {"s3,s1 -", Variant("3"), Variant("1"), opSubtract, "Double 2"},
        {"s2,s3 *", Variant("2"), Variant("3"), opMultiply, "Double 6"},
        {"true,1 +", Variant(true), Variant(1), opAdd, "Integer 0"},
        {"true,true +", Variant(true), Variant(true), opAdd, "Double -2"},
        {"true,false -", Variant(true), Variant(false), opSubtract, "Double -1"},
        {"true,s1 +", Variant(true), Variant("1"), opAdd, "Double 0"},
        {"true,sx +", Variant(true), Variant("x"), opAdd, castToDouble},
        {"null,1 +", Null(), Variant(1), opAdd, "Null"},
        {"1,null *", Variant(1), Null(), opMultiply, "Null"},
        {"null,sa +", Null(), Variant("a"), opAdd, "Null"},
        {"s1,null +", Variant("1"), Null(), opAdd, "Null"},
        // ours: Empty beside a value counts as 0 or ''.
        {"empty,1 +", Unassigned(), Variant(1), opAdd, "Integer 1"},
        {"empty,empty +", Unassigned(), Unassigned(), opAdd, "Empty"},
        {"empty,sa +", Unassigned(), Variant("a"), opAdd, "String a"},
        {"empty,null +", Unassigned(), Null(), opAdd, "Null"},
        {"empty,2.5 *", Unassigned(), Variant(2.5), opMultiply, "Double 0"},
        {"empty,true and", Unassigned(), Variant(true), opAnd, "Boolean False"},
        {"7,2 /", Variant(7), Variant(2), opDivide, "Double 3.5"},
        {"6,3 /", Variant(6), Variant(3), opDivide, "Double 2"},
        {"7,2 div", Variant(7), Variant(2), opIntDivide, "Integer 3"},
        {"-7,2 div", Variant(-7), Variant(2), opIntDivide, "Integer -3"},
        {"7,2 mod", Variant(7), Variant(2), opModulus, "Integer 1"},
        {"-7,2 mod", Variant(-7), Variant(2), opModulus, "Integer -1"},
        {"7.5,2 div", Variant(7.5), Variant(2), opIntDivide, "Integer 4"},
        {"7.5,2 mod", Variant(7.5), Variant(2), opModulus, "Integer 0"},
        {"1,0 div", Variant(1), Variant(0), opIntDivide, "EDivByZero: 被零除"},
        {"1,0 mod", Variant(1), Variant(0), opModulus, "EDivByZero: 被零除"},
        // ours: a non-zero number over zero is a division by zero, not an invalid operation.
        {"1,0 /", Variant(1), Variant(0), opDivide, "EZeroDivide: 浮点数被零除"},
        {"1.5,0 /", Variant(1.5), Variant(0), opDivide, "EZeroDivide: 浮点数被零除"},
        {"0,0 /", Variant(0), Variant(0), opDivide, "EInvalidOp: 无效的浮点运算"},
        {"s7,s2 div", Variant("7"), Variant("2"), opIntDivide, "Integer 3"},
        {"s7,s2 /", Variant("7"), Variant("2"), opDivide, "Double 3.5"},
        {"s7.5,2 div", Variant("7.5"), Variant(2), opIntDivide, castToInt64},
        {"5,3 and", Variant(5), Variant(3), opAnd, "Integer 1"},
        {"5,3 or", Variant(5), Variant(3), opOr, "Integer 7"},
        {"5,3 xor", Variant(5), Variant(3), opXor, "Integer 6"},
        {"true,false and", Variant(true), Variant(false), opAnd, "Boolean False"},
        {"true,false or", Variant(true), Variant(false), opOr, "Boolean True"},
        {"true,true xor", Variant(true), Variant(true), opXor, "Boolean False"},
        {"true,3 and", Variant(true), Variant(3), opAnd, "Integer 3"},
        {"strue,true and", Variant("True"), Variant(true), opAnd, "Boolean True"},
        {"null,true and", Null(), Variant(true), opAnd, "Null"},
        {"null,false and", Null(), Variant(false), opAnd, "Boolean False"},
        {"null,true or", Null(), Variant(true), opOr, "Boolean True"},
        {"2.5,1 and", Variant(2.5), Variant(1), opAnd, "Integer 0"},
        {"sx,strue and", Variant("x"), Variant("True"), opAnd, castToInt64},
        {"s1,s0 and", Variant("1"), Variant("0"), opAnd, "Integer 0"},
        {"1,4 shl", Variant(1), Variant(4), opShiftLeft, "Integer 16"},
        {"1,31 shl", Variant(1), Variant(31), opShiftLeft, "Integer -2147483648"},
        {"-16,2 shr", Variant(-16), Variant(2), opShiftRight, "Integer 1073741820"},
        {"256,4 shr", Variant(256), Variant(4), opShiftRight, "Integer 16"},
        {"cur,1 +", Cur15(), Variant(1), opAdd, "Currency 2.5"},
        {"cur,2.5 *", Cur15(), Variant(2.5), opMultiply, "Currency 3.75"},
        {"cur,cur *", Cur15(), Cur15(), opMultiply, "Currency 2.25"},
        {"cur,2 /", Cur15(), Variant(2), opDivide, "Currency 0.75"},
        {"cur,s2 +", Cur15(), Variant("2"), opAdd, "Currency 3.5"},
        {"date,1 +", Dt(), Variant(1), opAdd, "Date 2023-03-16 13:45:30"},
        {"date,date -", Dt(), Variant::FromDate(EncodeDate(2023, 3, 14)), opSubtract, "Double 1.5732638888876"},
        {"date,0.5 -", Dt(), Variant(0.5), opSubtract, "Date 2023-03-15 01:45:30"},
        {"date,date +", Dt(), Dt(), opAdd, "Date 2146-05-30 03:31:00"},
        {"single,single +", VarAsType(Variant(1.5), varSingle), VarAsType(Variant(2), varSingle), opAdd, "Double 3.5"},
        {"single,dbl +", VarAsType(Variant(1.5), varSingle), Variant(2.0), opAdd, "Double 3.5"},
        {"byte,byte +", VarAsType(Variant(200), varByte), VarAsType(Variant(100), varByte), opAdd, "Integer 300"},
        {"smallint,smallint +", VarAsType(Variant(30000), varSmallint), VarAsType(Variant(30000), varSmallint), opAdd, "Integer 60000"},
        {"word,word -", VarAsType(Variant(3), varWord), VarAsType(Variant(4), varWord), opSubtract, "Integer -1"},
        {"int,int *", Variant(3), Variant(4), opMultiply, "Integer 12"},
        {"i64,1 +", Variant::FromInt64(5000000000LL), Variant(1), opAdd, "Int64 5000000001"},
        {"longword,1 +", VarAsType(Variant(4000000000LL), varLongWord), Variant(1), opAdd, "Int64 4000000001"},
        {"longword5,1 +", VarAsType(Variant(5), varLongWord), Variant(1), opAdd, "Int64 6"},
        {"int,i64 *", Variant(2), Variant::FromInt64(3LL), opMultiply, "Int64 6"},
        {"i64 7,2 div", Variant::FromInt64(7LL), Variant(2), opIntDivide, "Int64 3"},
        {"i64 6,3 and", Variant::FromInt64(6LL), Variant(3), opAnd, "Int64 2"},
        {"i64 1,4 shl", Variant::FromInt64(1LL), Variant(4), opShiftLeft, "Int64 16"},
        {"i64 -16,2 shr", Variant::FromInt64(-16LL), Variant(2), opShiftRight, "Int64 4611686018427387900"},
        {"olestr,str +", Variant::FromWide("a"), Variant("b"), opAdd, "OleStr ab"},
    };
    // Null propagates except where a Boolean operand fixes the answer: Null and False is False,
    // and Null or True is True. Small unsigned and signed kinds compute as Integer, so Byte 200 +
    // 100 = 300 and Word 3 - 4 = -1. Two dates add their serials, and date minus date is a Double
    // day count.
    for (const auto& r : rows)
        EXPECT_EQ(Try([&] { return Show(VarBinaryOp(r.A, r.B, r.Op)); }), r.Expected) << r.Name;
}

TEST_F(VariantsTest, UnaryOperatorTable)
{
    struct Row {
        const char* Name;
        Variant A;
        TVarOp Op;
        const char* Expected;
    };
    // ours: results of Integer-sized operands are Integer (the golden run
    // types its literals as ShortInt/Smallint); -True is 1 since True counts
    // as -1; negating the smallest Integer widens instead of overflowing.
    const Row rows[] = {
        {"not 5", Variant(5), opNot, "Integer -6"},
        {"not true", Variant(true), opNot, "Boolean False"},
        {"not s1", Variant("1"), opNot, "Integer -2"},
        {"not strue", Variant("True"), opNot, "Boolean False"},
        {"not 2.5", Variant(2.5), opNot, "Integer -3"},
        {"not null", Null(), opNot, "Null"},
        {"not empty", Unassigned(), opNot, "Integer -1"},
        {"not i64", Variant::FromInt64(5000000000LL), opNot, "Int64 -5000000001"},
        {"- 5", Variant(5), opNegate, "Integer -5"},
        {"- true", Variant(true), opNegate, "Integer 1"},
        {"- s3", Variant("3"), opNegate, "Double -3"},
        {"- 2.5", Variant(2.5), opNegate, "Double -2.5"},
        {"- null", Null(), opNegate, "Null"},
        {"- empty", Unassigned(), opNegate, "Integer 0"},
        {"- minint", Variant(INT32_MIN), opNegate, "Int64 2147483648"},
        {"- cur", Cur15(), opNegate, "Currency -1.5"},
        {"- sa", Variant("a"), opNegate, "EVariantTypeCastError: 无法将类型为 (String) 的变体转换为类型 (Double)"},
        {"- i64", Variant::FromInt64(5000000000LL), opNegate, "Int64 -5000000000"},
        {"- single", VarAsType(Variant(1.5), varSingle), opNegate, "Single -1.5"},
        {"- date", Dt(), opNegate, "Date 1776-10-15 13:45:30"},
    };
    // not is a bitwise complement: not 5 = -6, and not Empty (taken as 0) = -1; 2.5 rounds to 2
    // first, giving -3. Negating a date negates its serial, which shows as a date before day 0.
    // Negating a Single keeps Single, while negating text gives Double.
    for (const auto& r : rows)
        EXPECT_EQ(Try([&] { return Show(VarUnaryOp(r.A, r.Op)); }), r.Expected) << r.Name;
}

TEST_F(VariantsTest, OperatorsMatchTheNamedOperations)
{
    // Each overload gives the same result as the matching VarBinaryOp or VarUnaryOp row: % is mod,
    // << and >> are shl and shr, and ! is not.
    Variant a(7), b(2);
    EXPECT_EQ(Show(a + b), "Integer 9");
    EXPECT_EQ(Show(a - b), "Integer 5");
    EXPECT_EQ(Show(a * b), "Integer 14");
    EXPECT_EQ(Show(a / b), "Double 3.5");
    EXPECT_EQ(Show(VarIntDiv(a, b)), "Integer 3");
    EXPECT_EQ(Show(a % b), "Integer 1");
    EXPECT_EQ(Show(a << b), "Integer 28");
    EXPECT_EQ(Show(a >> b), "Integer 1");
    EXPECT_EQ(Show(-a), "Integer -7");
    EXPECT_EQ(Show(!Variant(true)), "Boolean False");
    // total starts Empty, and Empty + 1 is Integer 1, so the sum stays Integer: 1+2+3+4 = 10.
    Variant total;
    for (int i = 1; i <= 4; ++i) total += Variant(i);
    EXPECT_EQ(Show(total), "Integer 10");
}

// ---- comparison --------------------------------------------------------------------

TEST_F(VariantsTest, ComparisonTable)
{
    struct Row {
        const char* Name;
        Variant A, B;
        const char* Expected;
    };
    // Texts compare as text and case-sensitively: "10" < "9" and "a" > "A". Against a number the
    // text is converted, so "10" > 9, while "a" throws. Null equals Null; against anything else
    // the ordering operators give the answers listed, yet VarCompareValue reports Ne. Empty orders
    // below every value, 0 and empty text included. True equals -1, so True < 1.
    const Row rows[] = {
        {"1,1", Variant(1), Variant(1), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"1,2", Variant(1), Variant(2), " =F <>T <T <=T >F >=F cv=Lt same=F"},
        {"1,1.0", Variant(1), Variant(1.0), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"1.5,1", Variant(1.5), Variant(1), " =F <>T <F <=F >T >=T cv=Gt same=F"},
        {"sa,sb", Variant("a"), Variant("b"), " =F <>T <T <=T >F >=F cv=Lt same=F"},
        {"sa,sA", Variant("a"), Variant("A"), " =F <>T <F <=F >T >=T cv=Gt same=F"},
        {"s10,s9", Variant("10"), Variant("9"), " =F <>T <T <=T >F >=F cv=Lt same=F"},
        {"s10,9", Variant("10"), Variant(9), " =F <>T <F <=F >T >=T cv=Gt same=F"},
        {"9,s10", Variant(9), Variant("10"), " =F <>T <T <=T >F >=F cv=Lt same=F"},
        {"sa,1", Variant("a"), Variant(1), " =X(EVariantTypeCastError) <>X(EVariantTypeCastError) <X(EVariantTypeCastError) <=X(EVariantTypeCastError) >X(EVariantTypeCastError) >=X(EVariantTypeCastError) cv=X(EVariantTypeCastError) same=X(EVariantTypeCastError)"},
        {"null,null", Null(), Null(), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"null,1", Null(), Variant(1), " =F <>T <T <=T >F >=F cv=Ne same=F"},
        {"1,null", Variant(1), Null(), " =F <>T <F <=F >T >=T cv=Ne same=F"},
        {"null,empty", Null(), Unassigned(), " =F <>T <F <=F >T >=T cv=Ne same=F"},
        {"empty,empty", Unassigned(), Unassigned(), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"empty,0", Unassigned(), Variant(0), " =F <>T <T <=T >F >=F cv=Ne same=F"},
        {"empty,1", Unassigned(), Variant(1), " =F <>T <T <=T >F >=F cv=Ne same=F"},
        {"empty,s", Unassigned(), Variant(""), " =F <>T <T <=T >F >=F cv=Ne same=F"},
        {"empty,sa", Unassigned(), Variant("a"), " =F <>T <T <=T >F >=F cv=Ne same=F"},
        {"true,-1", Variant(true), Variant(-1), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"true,1", Variant(true), Variant(1), " =F <>T <T <=T >F >=F cv=Lt same=F"},
        {"true,false", Variant(true), Variant(false), " =F <>T <F <=F >T >=T cv=Gt same=F"},
        {"strue,true", Variant("True"), Variant(true), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"s1,true", Variant("1"), Variant(true), " =F <>T <T <=T >F >=F cv=Lt same=F"},
        {"cur,1.5", Cur15(), Variant(1.5), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"date,dbl", Dt(), Variant(Dt().AsDouble()), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"date,sdate", Variant::FromDate(EncodeDate(2023, 3, 15)), Variant("2023-03-15"), " =T <>F <F <=T >F >=T cv=Eq same=T"},
        {"i64,int", Variant::FromInt64(5000000000LL), Variant(1), " =F <>T <F <=F >T >=T cv=Gt same=F"},
        {"olestr,str", Variant::FromWide("abc"), Variant("abc"), " =T <>F <F <=T >F >=T cv=Eq same=T"},
    };
    // Each ordering operator with its printed symbol; an exception from one is recorded in its
    // column without skipping the rest.
    const std::pair<TVarOp, const char*> ops[] = {{opCmpEQ, "="}, {opCmpNE, "<>"}, {opCmpLT, "<"},
                                                  {opCmpLE, "<="}, {opCmpGT, ">"}, {opCmpGE, ">="}};
    for (const auto& r : rows) {
        std::string s;
        for (auto [op, name] : ops) {
            try {
                s += std::string(" ") + name + (VarCmpOp(r.A, r.B, op) ? "T" : "F");
            } catch (const Exception& e) {
                s += std::string(" ") + name + "X(" + e.ClassName() + ")";
            }
        }
        s += Field("cv", [&] {
            // Indexes by VarCompareValue's result, so the names follow its order: equal, less,
            // greater, not equal.
            static const char* names[] = {"Eq", "Lt", "Gt", "Ne"};
            return std::string(names[VarCompareValue(r.A, r.B)]);
        });
        // In every row of this table, VarSameValue gives the same answer as =.
        s += Field("same", [&] { return std::string(VarSameValue(r.A, r.B) ? "T" : "F"); });
        EXPECT_EQ(s, r.Expected) << r.Name;
    }
}

TEST_F(VariantsTest, TextComparesInGbkByteOrder)
{
    // "李" sorts before "王" in the 8-bit text although not in Unicode order.
    EXPECT_TRUE(Variant("李") < Variant("王"));
    // ASCII bytes sort below the bytes of a double-byte character.
    EXPECT_TRUE(Variant("Z") < Variant("李"));
}

TEST_F(VariantsTest, ComparingArraysOrInterfacesIsAnInvalidOperation)
{
    // Arrays and dispatch values cannot be compared with anything.
    EXPECT_THROW((void)(VarArrayOf({1}) == Variant(1)), EVariantInvalidOpError);
    EXPECT_THROW((void)(Variant::FromDispatch(nullptr) < Variant(1)), EVariantInvalidOpError);
}

// ---- arrays -------------------------------------------------------------------------

TEST_F(VariantsTest, ArrayBoundsAndElements)
{
    // Bounds come as low/high pairs, one pair per dimension: 1..3 by -1..0, six elements, each
    // starting Empty.
    Variant a = VarArrayCreate({1, 3, -1, 0}, varVariant);
    EXPECT_EQ(VarType(a), varArray | varVariant);
    EXPECT_EQ(VarArrayDimCount(a), 2);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    EXPECT_EQ(VarArrayLowBound(a, 2), -1);
    EXPECT_EQ(VarArrayHighBound(a, 2), 0);
    EXPECT_TRUE(VarIsEmpty(VarArrayGet(a, {2, -1})));
    // Indexes are given in dimension order and may be negative within the bounds.
    VarArrayPut(a, Variant("x"), {3, 0});
    VarArrayPut(a, Variant(5), {1, -1});
    EXPECT_EQ(Show(VarArrayGet(a, {3, 0})), "String x");
    EXPECT_EQ(Show(VarArrayGet(a, {1, -1})), "Integer 5");

    // Rejected in turn: first index below 1, first index above 3, second index above 0, too few
    // indexes, too many.
    const std::vector<std::vector<int>> bad = {{0, 0}, {4, 0}, {1, 1}, {1}, {1, 0, 0}};
    for (const auto& idx : bad) EXPECT_THROW(VarArrayGet(a, idx), EVariantBadIndexError);
    EXPECT_THROW(VarArrayPut(a, Variant(1), {4, 0}), EVariantBadIndexError);
    // Only dimensions 1 and 2 exist.
    EXPECT_THROW(VarArrayHighBound(a, 3), EVariantBadIndexError);
    // A non-array Variant has no dimensions.
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
}

TEST_F(VariantsTest, ArraysAreValuesCopiedOnWrite)
{
    Variant a = VarArrayOf({1, "two", 3.5});
    // b is a copy: writing into it leaves a unchanged.
    Variant b = a;
    VarArrayPut(b, Variant(9), {0});
    EXPECT_EQ(Show(a[0]), "Integer 1");
    EXPECT_EQ(Show(b[0]), "Integer 9");
    EXPECT_EQ(Show(a[1]), "String two");
    // Nested arrays keep their own copy too.
    Variant outer = VarArrayOf({a});
    // inner is a copy of the nested array, so writing into it leaves the element stored in outer
    // unchanged.
    Variant inner = outer[0];
    VarArrayPut(inner, Variant(0), {2});
    EXPECT_EQ(Show(VarArrayGet(outer[0], {2})), "Double 3.5");
}

TEST_F(VariantsTest, TypedArraysConvertElements)
{
    // Typed elements start at that type's zero, and each stored value is converted: "42" becomes
    // Integer 42, while "x" throws and leaves the element at 0.
    Variant a = VarArrayCreate({0, 2}, varInteger);
    EXPECT_EQ(Show(a[1]), "Integer 0");
    VarArrayPut(a, Variant("42"), {1});
    EXPECT_EQ(Show(a[1]), "Integer 42");
    EXPECT_THROW(VarArrayPut(a, Variant("x"), {2}), EVariantTypeCastError);
    EXPECT_EQ(Show(a[2]), "Integer 0");
    // A 1 by 2 OleStr array; 1.5 is stored as its text.
    Variant s = VarArrayCreate({0, 0, 0, 1}, varOleStr);
    VarArrayPut(s, Variant(1.5), {0, 1});
    EXPECT_EQ(Show(VarArrayGet(s, {0, 1})), "OleStr 1.5");
}

TEST_F(VariantsTest, RedimKeepsTheRemainingElements)
{
    // Two dimensions, 0..1 and 1..2. VarArrayRedim sets only the last dimension's high bound and
    // keeps every element still inside the bounds.
    Variant a = VarArrayCreate({0, 1, 1, 2}, varVariant);
    VarArrayPut(a, Variant(11), {0, 1});
    VarArrayPut(a, Variant(12), {1, 2});
    Variant before = a;
    // Growing to 4 keeps 11 and 12 and adds Empty cells.
    VarArrayRedim(a, 4);
    EXPECT_EQ(VarArrayHighBound(a, 2), 4);
    EXPECT_EQ(Show(VarArrayGet(a, {0, 1})), "Integer 11");
    EXPECT_EQ(Show(VarArrayGet(a, {1, 2})), "Integer 12");
    EXPECT_TRUE(VarIsEmpty(VarArrayGet(a, {1, 4})));
    // Shrinking to 1 drops the column holding 12.
    VarArrayRedim(a, 1);
    EXPECT_EQ(Show(VarArrayGet(a, {0, 1})), "Integer 11");
    // Column 2 is gone, so the index is out of range.
    EXPECT_THROW(VarArrayGet(a, {1, 2}), EVariantBadIndexError);
    EXPECT_EQ(VarArrayHighBound(before, 2), 2);   // the copy is untouched
    VarArrayRedim(a, 0);   // empty last dimension
    EXPECT_EQ(VarArrayHighBound(a, 2), 0);
    // High bound 0 beside low bound 1 already means no elements; -1 would be a negative count and
    // is refused.
    EXPECT_THROW(VarArrayRedim(a, -1), EVariantArrayCreateError);
    Variant notArray(1);
    // Redim of a non-array is an argument error, not a creation error.
    EXPECT_THROW(VarArrayRedim(notArray, 3), EVariantInvalidArgError);
}

TEST_F(VariantsTest, ArrayCreationLimits)
{
    // Each dimension adds one 0..0 pair: 64 dimensions are accepted, and a 65th is refused.
    std::vector<int> b64, b65;
    for (int i = 0; i < 64; ++i) b64.insert(b64.end(), {0, 0});
    b65 = b64;
    b65.insert(b65.end(), {0, 0});
    EXPECT_EQ(VarArrayDimCount(VarArrayCreate(b64, varByte)), 64);
    EXPECT_THROW(VarArrayCreate(b65, varByte), EVariantArrayCreateError);
    // Also refused: no bounds, an odd count that leaves a pair incomplete, and Null as the element
    // type.
    EXPECT_THROW(VarArrayCreate({}, varVariant), EVariantArrayCreateError);
    EXPECT_THROW(VarArrayCreate({0}, varVariant), EVariantArrayCreateError);
    EXPECT_THROW(VarArrayCreate({0, 1}, varNull), EVariantArrayCreateError);
    // A mistaken bound fails cleanly instead of exhausting memory.
    EXPECT_THROW(VarArrayCreate({0, 2000000000, 0, 2000000000}, varVariant), EVariantArrayCreateError);
    // An empty VarArrayOf gives high bound -1, so it holds no elements.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);
}

// ---- interfaces ---------------------------------------------------------------------

namespace {
// Minimal late-bound object: Add increases Value by its first argument and returns the new total,
// and Value is readable and writable as a property. Names are matched exactly, and any other name
// throws EOleError.
class TCounter : public IVarDispatch {
public:
    int Value = 0;
    Variant Invoke(const std::string& name, const std::vector<Variant>& args) override
    {
        if (name == "Add") {
            // at() throws std::out_of_range when Add gets no arguments.
            Value += args.at(0).AsInteger();
            return Variant(Value);
        }
        throw EOleError("Unknown name \"" + name + "\"");
    }
    Variant GetProperty(const std::string& name, const std::vector<Variant>&) override
    {
        if (name == "Value") return Variant(Value);
        throw EOleError("Unknown name \"" + name + "\"");
    }
    void SetProperty(const std::string& name, const std::vector<Variant>&, const Variant& v) override
    {
        if (name != "Value") throw EOleError("Unknown name \"" + name + "\"");
        // AsInteger converts whatever Variant arrives, so the text "5" stores 5.
        Value = v.AsInteger();
    }
};
}   // namespace

TEST_F(VariantsTest, DispatchVariantsLateBindAndShareTheObject)
{
    // The Variant must share ownership: the only shared_ptr is released right away, and the
    // weak_ptr shows when the last Variant lets go.
    auto obj = std::make_shared<TCounter>();
    std::weak_ptr<TCounter> watch = obj;
    Variant v = Variant::FromDispatch(obj);
    obj.reset();
    Variant copy = v;
    EXPECT_EQ(VarType(v), varDispatch);
    EXPECT_FALSE(VarIsClear(v));
    // Setting through the copy and reading through v reach the same object: 5 + 2 = 7.
    copy.AsDispatch()->SetProperty("Value", {}, Variant("5"));
    EXPECT_EQ(Show(v.AsDispatch()->Invoke("Add", {Variant(2)})), "Integer 7");
    EXPECT_EQ(Show(v.AsDispatch()->GetProperty("Value", {})), "Integer 7");
    EXPECT_THROW(v.AsDispatch()->Invoke("Nope", {}), EOleError);
    // A dispatch value converts to no number and takes part in no arithmetic; asking a number for
    // its dispatch interface fails too.
    EXPECT_THROW(v.AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(v + Variant(1), EVariantInvalidOpError);
    EXPECT_THROW(Variant(1).AsDispatch(), EVariantTypeCastError);
    // Going through the unknown interface and back yields the same object.
    EXPECT_EQ(Variant::FromUnknown(v.AsUnknown()).AsDispatch().get(), v.AsDispatch().get());
    // Clearing v leaves copy holding the object; replacing copy releases the last reference.
    v.Clear();
    EXPECT_FALSE(watch.expired());
    copy = Variant();
    EXPECT_TRUE(watch.expired());
}

// ---- data-layer kinds -----------------------------------------------------------

TEST_F(VariantsTest, TimeStampActsAsADateAndBcdAsAFloat)
{
    // Both kinds are built from the date serial and from 12.25, and they show under their own type
    // names.
    Variant ts = Variant::FromSQLTimeStamp(Dt().AsDouble());
    Variant bcd = Variant::FromBcd(12.25);
    EXPECT_EQ(Show(ts), "SQLTimeStamp 2023-03-15 13:45:30");
    EXPECT_EQ(Show(bcd), "FMTBcd 12.25");
    EXPECT_EQ(ts.AsDate(), Dt().AsDate());
    // The timestamp converts like a date, rounding 45000.57 up to 45001; the Bcd value converts
    // like a float, 12.25 giving 12 and Currency raw 122500.
    EXPECT_EQ(ts.AsInteger(), 45001);
    EXPECT_EQ(bcd.AsInteger(), 12);
    EXPECT_EQ(bcd.AsCurrency(), Currency::FromRaw(122500));
    // Both compare by value with other kinds and with text.
    EXPECT_TRUE(ts == Dt());
    EXPECT_TRUE(ts == Variant("2023-03-15 13:45:30"));
    EXPECT_TRUE(bcd > Variant(12));
    EXPECT_TRUE(bcd == Variant("12.25"));
    // Adding to a timestamp gives a Date and multiplying a Bcd gives a Double, but negation keeps
    // FMTBcd.
    EXPECT_EQ(Show(ts + Variant(1)), "Date 2023-03-16 13:45:30");
    EXPECT_EQ(Show(bcd * Variant(2)), "Double 24.5");
    EXPECT_EQ(Show(-bcd), "FMTBcd -12.25");
    EXPECT_EQ(Show(VarAsType(Variant("3.5"), varFMTBcd)), "FMTBcd 3.5");
    EXPECT_EQ(Show(VarAsType(Variant("2023-03-15"), varSQLTimeStamp)), "SQLTimeStamp 2023-03-15");
    // Even so, the numeric and float predicates report false for Bcd.
    EXPECT_FALSE(VarIsNumeric(bcd));
    EXPECT_FALSE(VarIsFloat(bcd));
    EXPECT_NE(varSQLTimeStamp, varFMTBcd);
    // The two codes are distinct and lie above varAny and below varTypeMask.
    for (TVarType t : {varSQLTimeStamp, varFMTBcd})
        EXPECT_TRUE(t > varAny && t < varTypeMask);
}
