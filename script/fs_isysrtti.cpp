/*
 * Implements the built-in routines every script can call and registers them, with the variant type
 * constants, into the global script. Initialize wraps each of six dispatchers (conversion,
 * formatting, date, string, math and other) in a method item declared by its syntax text. At call
 * time the item passes the routine's name and argument list to the dispatcher, which compares the
 * name with upper-case names and returns Null when none match. Procedures with var parameters
 * write their results back into the argument list. The registrar object GInstance marks the items
 * so StepOperator can recognise this library's Inc and Dec, and Finalize removes them.
 */
#include "fs_isysrtti.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "HostServices.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "fs_common.h"
#include "fs_iansi.h"
#include "fs_iinterpreter.h"
#include "fs_iole.h"
#include "fs_itools.h"

#include <chrono>
#include <cmath>
#include <random>

QZ_CLASS_IMPL(TfsSysFunctions, TObject)

namespace {

// One generator shared by Random and Randomize, built on first use with a fixed seed, so Random
// gives the same sequence on every run until a script calls Randomize.
std::mt19937_64& Rng()
{
    static std::mt19937_64 rng(12345);
    return rng;
}

// Argument readers for the dispatchers below: p[i] converted to int, double or string; the
// routine's declaration decides how many arguments there are.
int ArgInt(const TfsParams& p, size_t i) { return p[i].AsInteger(); }
double ArgFloat(const TfsParams& p, size_t i) { return p[i].AsDouble(); }
std::string ArgStr(const TfsParams& p, size_t i) { return VarToStr(p[i]); }

// The edit-mask language: mask[;keepLiterals[;blank]]. Mask characters:
// 0 9 # digits, L l letters, A a letters or digits, C c any character
// (upper case required, lower case optional), > and < change case,
// <> stops changing it, \ makes the next character a literal, and every
// other character is a literal.
std::string ApplyEditMask(const std::string& editMask, const std::string& value)
{
    // Works on UTF-16 units so that each mask position and each value character is one unit, not
    // one UTF-8 byte.
    std::u16string mask = Utf8ToUtf16(editMask);
    std::u16string text = Utf8ToUtf16(value);
    bool keepLiterals = true;
    char16_t blank = u'_';
    // split off the two optional sections (from the end, a mask may hold ';' after '\')
    {
        // Finds the first ';' not preceded by a backslash; what follows it is the keepLiterals
        // section, then after a second ';' the blank character. Example: "000-00;0;*" gives mask
        // "000-00", keepLiterals false (the section is exactly "0") and blank '*'. Without any ';'
        // the defaults stay: literals kept, blank '_'.
        size_t semi = std::u16string::npos;
        for (size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == u'\\') { ++i; continue; }
            if (mask[i] == u';') { semi = i; break; }
        }
        if (semi != std::u16string::npos) {
            std::u16string rest = mask.substr(semi + 1);
            mask = mask.substr(0, semi);
            size_t s2 = rest.find(u';');
            std::u16string keep = rest.substr(0, s2);
            keepLiterals = !(keep == u"0");
            if (s2 != std::u16string::npos && s2 + 1 < rest.size()) blank = rest[s2 + 1];
        }
    }
    auto isMaskChar = [](char16_t c) {
        return c == u'0' || c == u'9' || c == u'#' || c == u'L' || c == u'l' || c == u'A' || c == u'a' ||
               c == u'C' || c == u'c';
    };
    std::u16string out;
    size_t vi = 0;
    // caseMode applies to every later value character until changed; '>' directly followed by '<'
    // resets it to 0 and consumes both characters.
    int caseMode = 0;   // 1 upper, -1 lower
    for (size_t i = 0; i < mask.size(); ++i) {
        char16_t m = mask[i];
        if (m == u'>') {
            if (i + 1 < mask.size() && mask[i + 1] == u'<') { caseMode = 0; ++i; }
            else caseMode = 1;
            continue;
        }
        if (m == u'<') { caseMode = -1; continue; }
        bool literal = !isMaskChar(m);
        if (m == u'\\' && i + 1 < mask.size()) {
            m = mask[++i];
            literal = true;
        }
        // A literal always goes to the output; with keepLiterals, a matching value character at
        // the same place is consumed too, so under "00-00" both "1234" and "12-34" give "12-34".
        // Without keepLiterals the value is read as holding only the data characters.
        if (literal) {
            out += m;
            if (keepLiterals && vi < text.size() && text[vi] == m) ++vi;
            continue;
        }
        // Each mask position takes the next value character as it is, or the blank once the value
        // runs out: "00-00" with "12" gives "12-__". Case changes touch only ASCII characters.
        char16_t c = vi < text.size() ? text[vi++] : blank;
        if (caseMode == 1 && c < 128) c = char16_t(toupper(c));
        if (caseMode == -1 && c < 128) c = char16_t(tolower(c));
        out += c;
    }
    return Utf16ToUtf8(out);
}

// Lower-cases the whole text, then upper-cases its first character and each character that follows
// a space: "jOHN smith" becomes "John Smith". Indexing is by UTF-16 unit, so when lowering changes
// the unit count the positions would not line up and plain lower case is returned, as it is for an
// empty string.
std::string NameCaseOf(const std::string& s)
{
    std::u16string u = Utf8ToUtf16(s);
    std::u16string lower = Utf8ToUtf16(AnsiLowerCase(s));
    if (u.empty() || lower.size() != u.size()) return AnsiLowerCase(s);
    // Upper-cases one character through the 8-bit routine; if the result is not a single unit the
    // character is left as it was.
    auto upperOf = [](char16_t c) {
        std::u16string one(1, c);
        std::u16string r = Utf8ToUtf16(AnsiUpperCase(Utf16ToUtf8(one)));
        return r.size() == 1 ? r[0] : c;
    };
    lower[0] = upperOf(u[0]);
    for (size_t i = 1; i + 1 < u.size(); ++i)
        if (u[i] == u' ') lower[i + 1] = upperOf(u[i + 1]);
    return Utf16ToUtf8(lower);
}

// Round and Trunc give an Integer when the value fits, else the whole
// 64-bit value rather than its low half.
Variant IntegerResult(int64_t v)
{
    // Example: 3e9 rounds to 3000000000, outside the 32-bit range, so it comes back as an Int64
    // rather than a cut-down Integer.
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(int(v));
    return Variant::FromInt64(v);
}

Variant ToText(const std::string& name, TfsParams& p)
{
    // The argument is read as Int64 so a wide value is printed in full. Every dispatcher returns
    // Null for a name it does not handle.
    if (name == "INTTOSTR") return Variant(IntToStr(p[0].AsInt64()));
    if (name == "FLOATTOSTR") return Variant(FloatToStr(ArgFloat(p, 0)));
    if (name == "DATETOSTR") return Variant(DateToStr(ArgFloat(p, 0)));
    if (name == "TIMETOSTR") return Variant(TimeToStr(ArgFloat(p, 0)));
    if (name == "DATETIMETOSTR") return Variant(DateTimeToStr(ArgFloat(p, 0)));
    return Null();
}

Variant FromText(const std::string& name, TfsParams& p)
{
    // Only StrToInt trims surrounding spaces before parsing; the other conversions get the text as
    // passed.
    if (name == "STRTOINT") return Variant(StrToInt(Trim(ArgStr(p, 0))));
    if (name == "STRTOFLOAT") return Variant(StrToFloat(ArgStr(p, 0)));
    if (name == "STRTODATE") return Variant(StrToDate(ArgStr(p, 0)));
    if (name == "STRTOTIME") return Variant(StrToTime(ArgStr(p, 0)));
    if (name == "STRTODATETIME") return Variant(StrToDateTime(ArgStr(p, 0)));
    return Null();
}

Variant FormatFn(const std::string& name, TfsParams& p)
{
    if (name == "FORMAT") {
        try {
            // Args arrives as one variant array; VariantToVarRecs turns its elements into format
            // arguments, with Null or Empty giving none.
            return Variant(fs_iansi::Format(ArgStr(p, 0), fs_itools::VariantToVarRecs(p[1])));
        } catch (const EFormatArgumentError& e) {
            // The script's author is told which argument does not fit, and
            // what it holds.
            const Variant arg = VarArrayGet(p[1], {VarArrayLowBound(p[1], 1) + e.Argument});
            throw EConvertError(e.Message() + ": 第 " + std::to_string(e.Argument + 1) + " 个参数 (" +
                                VarTypeAsText(arg.VType()) + " " + fs_iansi::ToHost(VarToStr(arg)) + ")");
        }
    }
    if (name == "FORMATFLOAT") return Variant(FormatFloat(ArgStr(p, 0), ArgFloat(p, 1)));
    if (name == "FORMATDATETIME") return Variant(FormatDateTime(ArgStr(p, 0), ArgFloat(p, 1)));
    if (name == "FORMATMASKTEXT") return Variant(ApplyEditMask(ArgStr(p, 0), ArgStr(p, 1)));
    return Null();
}

Variant DateFn(const std::string& name, TfsParams& p)
{
    if (name == "ENCODEDATE") return Variant(EncodeDate(ArgInt(p, 0), ArgInt(p, 1), ArgInt(p, 2)));
    // Procedures return Null and hand their results back through var parameters: DecodeDate
    // overwrites arguments 1 to 3 with year, month and day as Word variants, DecodeTime arguments
    // 1 to 4.
    if (name == "DECODEDATE") {
        uint16_t y, m, d;
        DecodeDate(ArgFloat(p, 0), y, m, d);
        p[1] = Variant::FromWord(y);
        p[2] = Variant::FromWord(m);
        p[3] = Variant::FromWord(d);
        return Null();
    }
    if (name == "ENCODETIME") return Variant(EncodeTime(ArgInt(p, 0), ArgInt(p, 1), ArgInt(p, 2), ArgInt(p, 3)));
    if (name == "DECODETIME") {
        uint16_t h, m, s, ms;
        DecodeTime(ArgFloat(p, 0), h, m, s, ms);
        p[1] = Variant::FromWord(h);
        p[2] = Variant::FromWord(m);
        p[3] = Variant::FromWord(s);
        p[4] = Variant::FromWord(ms);
        return Null();
    }
    if (name == "DATE") return Variant(Date());
    if (name == "TIME") return Variant(Time());
    if (name == "NOW") return Variant(Now());
    if (name == "DAYOFWEEK") return Variant::FromWord(uint16_t(DayOfWeek(ArgFloat(p, 0))));
    if (name == "ISLEAPYEAR") return Variant(IsLeapYear(ArgInt(p, 0)));
    if (name == "DAYSINMONTH") {
        int y = ArgInt(p, 0), m = ArgInt(p, 1);
        // Months outside 1..12 are rejected before the table is indexed; February gains a day in a
        // leap year, so (2000, 2) gives 29.
        if (m < 1 || m > 12) throw EConvertError(fs_itools::FormatMsg(fs_itools::SMonthOutOfRange, std::to_string(m)));
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return Variant(days[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0));
    }
    return Null();
}

// Text is 8-bit: positions, counts and lengths are bytes of its GBK form.
Variant StringFn(const std::string& name, TfsParams& p)
{
    if (name == "LENGTH") {
        // For an array, Length is the element count of its first dimension: bounds 0..4 give 5.
        // Any other value is converted to text and measured in bytes.
        if (p[0].IsArray()) return Variant(VarArrayHighBound(p[0], 1) - VarArrayLowBound(p[0], 1) + 1);
        return Variant(fs_iansi::Length(VarToStr(p[0])));
    }
    if (name == "COPY") return Variant(fs_iansi::Copy(ArgStr(p, 0), ArgInt(p, 1), ArgInt(p, 2)));
    if (name == "POS") return Variant(fs_iansi::Pos(ArgStr(p, 0), ArgStr(p, 1)));
    if (name == "DELETE") {
        std::string s = ArgStr(p, 0);
        // Delete and Insert work on a copy and write it back into the var argument; Insert puts
        // argument 0 into argument 1 at the position in argument 2.
        fs_iansi::Delete(s, ArgInt(p, 1), ArgInt(p, 2));
        p[0] = Variant(s);
        return Null();
    }
    if (name == "INSERT") {
        std::string s = ArgStr(p, 1);
        fs_iansi::Insert(ArgStr(p, 0), s, ArgInt(p, 2));
        p[1] = Variant(s);
        return Null();
    }
    if (name == "UPPERCASE") return Variant(AnsiUpperCase(ArgStr(p, 0)));
    if (name == "LOWERCASE") return Variant(AnsiLowerCase(ArgStr(p, 0)));
    if (name == "TRIM") return Variant(Trim(ArgStr(p, 0)));
    if (name == "NAMECASE") return Variant(NameCaseOf(ArgStr(p, 0)));
    if (name == "COMPARETEXT") return Variant(AnsiCompareText(ArgStr(p, 0), ArgStr(p, 1)));
    if (name == "CHR") return Variant(fs_iansi::Chr(ArgInt(p, 0)));
    if (name == "ORD") return Variant::FromByte(fs_iansi::Ord(ArgStr(p, 0)));
    if (name == "SETLENGTH") {
        Variant& v = p[0];
        int len = ArgInt(p, 1);
        // A string is resized and stored back; an array is redimensioned so its high bound becomes
        // L - 1 (L = 3 gives bounds low..2); any other type is an error.
        if (v.VType() == varString || v.VType() == varOleStr) {
            std::string s = v.RawString();
            fs_iansi::SetLength(s, len);
            v = Variant(s);
        } else if (v.IsArray()) {
            VarArrayRedim(v, len - 1);
        } else {
            throw EVariantTypeCastError(fs_itools::SSetLengthTarget);
        }
        return Null();
    }
    return Null();
}

Variant MathFn(const std::string& name, TfsParams& p)
{
    // Pi takes no arguments, so it is answered before p[0] is read; every other case reads its
    // single argument as a double.
    if (name == "PI") return Variant(3.1415926535897932385);
    double x = ArgFloat(p, 0);
    // Round and Trunc go through IntegerResult; Int and Frac stay doubles, so Frac(-2.75) is
    // -0.75.
    if (name == "ROUND") return IntegerResult(Round(x));
    if (name == "TRUNC") return IntegerResult(Trunc(x));
    if (name == "INT") return Variant(std::trunc(x));
    if (name == "FRAC") return Variant(x - std::trunc(x));
    if (name == "SQRT") {
        // Sqrt of a negative and Ln of zero or a negative raise EInvalidOp instead of yielding a
        // NaN or infinity.
        if (x < 0) throw EInvalidOp(fs_itools::SInvalidFloatOp);
        return Variant(std::sqrt(x));
    }
    if (name == "ABS") return Variant(std::fabs(x));
    if (name == "SIN") return Variant(std::sin(x));
    if (name == "COS") return Variant(std::cos(x));
    if (name == "ARCTAN") return Variant(std::atan(x));
    if (name == "TAN") return Variant(std::sin(x) / std::cos(x));
    if (name == "EXP") return Variant(std::exp(x));
    if (name == "LN") {
        if (x <= 0) throw EInvalidOp(fs_itools::SInvalidFloatOp);
        return Variant(std::log(x));
    }
    return Null();
}

Variant OtherFn(const std::string& name, TfsParams& p)
{
    if (name == "INC") {
        // Inc and Dec apply the variant add or subtract and store the result in the var argument;
        // the step is argument 1.
        p[0] = VarBinaryOp(p[0], p[1], opAdd);
        return Null();
    }
    if (name == "DEC") {
        p[0] = VarBinaryOp(p[0], p[1], opSubtract);
        return Null();
    }
    if (name == "RAISEEXCEPTION") throw Exception(fs_iansi::ToHost(ArgStr(p, 0)));
    if (name == "SHOWMESSAGE") {
        ShowMessage(fs_iansi::ToHost(VarToStr(p[0])));
        return Null();
    }
    if (name == "RANDOMIZE") {
        // Reseeds the shared generator from the steady clock, ending the fixed-seed sequence;
        // Random then draws uniformly from [0, 1).
        Rng().seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
        return Null();
    }
    if (name == "RANDOM") return Variant(std::uniform_real_distribution<double>(0.0, 1.0)(Rng()));
    if (name == "VALIDINT") {
        // ValidInt, ValidFloat and ValidDate only report whether parsing succeeds and discard the
        // parsed value; ValidInt trims first, the others do not.
        int v;
        return Variant(TryStrToInt(Trim(ArgStr(p, 0)), v));
    }
    if (name == "VALIDFLOAT") {
        double v;
        return Variant(TryStrToFloat(ArgStr(p, 0), v));
    }
    if (name == "VALIDDATE") {
        TDateTime v;
        return Variant(TryStrToDate(ArgStr(p, 0), v));
    }
    if (name == "CREATEOLEOBJECT") return fs_iole::CreateOleObject(ArgStr(p, 0));
    if (name == "VARARRAYCREATE") {
        // Bounds is a flat array of low/high pairs, one pair per dimension: [0, 9] makes one
        // dimension 0..9, [1, 2, 0, 3] a 2 by 4 array. An odd or empty count, or more than 128
        // values (64 dimensions), is rejected; Typ is passed on as the element variant type.
        const Variant& b = p[0];
        if (!b.IsArray()) throw EVariantArrayCreateError(fs_itools::SArrayCreate);
        std::vector<int> bounds;
        for (int i = VarArrayLowBound(b, 1); i <= VarArrayHighBound(b, 1); ++i)
            bounds.push_back(VarArrayGet(b, {i}).AsInteger());
        if (bounds.size() % 2 != 0 || bounds.empty() || bounds.size() > 128)
            throw EVariantArrayCreateError(fs_itools::SArrayCreate);
        return VarArrayCreate(bounds, TVarType(ArgInt(p, 1)));
    }
    if (name == "VARTYPE") return Variant::FromWord(VarType(p[0]));
    if (name == "VARTOSTR") return Variant(VarToStr(p[0]));
    return Null();
}

}  // namespace

namespace fs_isysrtti {

namespace {
// Set by Initialize and cleared by Finalize; each item Initialize adds carries it as Registrar,
// which is how StepOperator tells this library's Inc and Dec from other items of the same name.
TfsSysFunctions* GInstance = nullptr;
}

void Initialize()
{
    // Runs once; when there is no global script yet nothing is registered and a later call can try
    // again.
    if (GInstance) return;
    TfsScript* g = fs_iinterpreter::GetGlobalScript();
    if (!g) return;
    GInstance = new TfsSysFunctions;
    // Registrar is set only while these registrations run and is cleared at the end, so only the
    // items added here carry it.
    g->Registrar = GInstance;
    // Each routine becomes a method declared by its syntax text; the wrapper ignores the instance
    // and class and hands the name and arguments to the dispatcher. Every item is flagged
    // PassesBytes.
    auto reg = [g](const char* syntax, Variant (*fn)(const std::string&, TfsParams&), const char* cat) {
        g->AddMethod(syntax, [fn](TObject*, TClass, const std::string& name, TfsParams& p) { return fn(name, p); },
                     cat)
            ->PassesBytes = true;
    };
    const char* conv = "ctConv";
    reg("function IntToStr(i: Integer): String", ToText, conv);
    reg("function FloatToStr(e: Extended): String", ToText, conv);
    reg("function DateToStr(e: Extended): String", ToText, conv);
    reg("function TimeToStr(e: Extended): String", ToText, conv);
    reg("function DateTimeToStr(e: Extended): String", ToText, conv);
    // A routine's category need not match its dispatcher: VarToStr is listed with the conversions
    // but handled by OtherFn.
    reg("function VarToStr(v: Variant): String", OtherFn, conv);
    reg("function StrToInt(s: String): Integer", FromText, conv);
    reg("function StrToFloat(s: String): Extended", FromText, conv);
    reg("function StrToDate(s: String): Extended", FromText, conv);
    reg("function StrToTime(s: String): Extended", FromText, conv);
    reg("function StrToDateTime(s: String): Extended", FromText, conv);
    const char* fmt = "ctFormat";
    reg("function Format(Fmt: String; Args: array): String", FormatFn, fmt);
    reg("function FormatFloat(Fmt: String; Value: Extended): String", FormatFn, fmt);
    reg("function FormatDateTime(Fmt: String; DateTime: TDateTime): String", FormatFn, fmt);
    reg("function FormatMaskText(EditMask: string; Value: string): string", FormatFn, fmt);
    const char* date = "ctDate";
    reg("function EncodeDate(Year, Month, Day: Word): TDateTime", DateFn, date);
    reg("procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", DateFn, date);
    reg("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", DateFn, date);
    reg("procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", DateFn, date);
    reg("function Date: TDateTime", DateFn, date);
    reg("function Time: TDateTime", DateFn, date);
    reg("function Now: TDateTime", DateFn, date);
    reg("function DayOfWeek(aDate: TDateTime): Integer", DateFn, date);
    reg("function IsLeapYear(Year: Word): Boolean", DateFn, date);
    reg("function DaysInMonth(nYear, nMonth: Integer): Integer", DateFn, date);
    const char* str = "ctString";
    reg("function Length(s: Variant): Integer", StringFn, str);
    reg("function Copy(s: String; from, count: Integer): String", StringFn, str);
    reg("function Pos(substr, s: String): Integer", StringFn, str);
    reg("procedure Delete(var s: String; from, count: Integer): String", StringFn, str);
    reg("procedure Insert(s: String; var s2: String; pos: Integer): String", StringFn, str);
    reg("function Uppercase(s: String): String", StringFn, str);
    reg("function Lowercase(s: String): String", StringFn, str);
    reg("function Trim(s: String): String", StringFn, str);
    reg("function NameCase(s: String): String", StringFn, str);
    reg("function CompareText(s, s1: String): Integer", StringFn, str);
    reg("function Chr(i: Integer): Char", StringFn, str);
    reg("function Ord(ch: Char): Integer", StringFn, str);
    reg("procedure SetLength(var S: Variant; L: Integer)", StringFn, str);
    const char* math = "ctMath";
    reg("function Round(e: Extended): Integer", MathFn, math);
    reg("function Trunc(e: Extended): Integer", MathFn, math);
    reg("function Int(e: Extended): Integer", MathFn, math);
    reg("function Frac(X: Extended): Extended", MathFn, math);
    reg("function Sqrt(e: Extended): Extended", MathFn, math);
    reg("function Abs(e: Extended): Extended", MathFn, math);
    reg("function Sin(e: Extended): Extended", MathFn, math);
    reg("function Cos(e: Extended): Extended", MathFn, math);
    reg("function ArcTan(X: Extended): Extended", MathFn, math);
    reg("function Tan(X: Extended): Extended", MathFn, math);
    reg("function Exp(X: Extended): Extended", MathFn, math);
    reg("function Ln(X: Extended): Extended", MathFn, math);
    reg("function Pi: Extended", MathFn, math);
    const char* other = "ctOther";
    // The step parameter carries a default of 1 in its declaration, so a call may leave it out.
    reg("procedure Inc(var i: Integer; incr: Integer = 1)", OtherFn, other);
    reg("procedure Dec(var i: Integer; decr: Integer = 1)", OtherFn, other);
    reg("procedure RaiseException(Param: String)", OtherFn, other);
    reg("procedure ShowMessage(Msg: Variant)", OtherFn, other);
    reg("procedure Randomize", OtherFn, other);
    reg("function Random: Extended", OtherFn, other);
    reg("function ValidInt(cInt: String): Boolean", OtherFn, other);
    reg("function ValidFloat(cFlt: String): Boolean", OtherFn, other);
    reg("function ValidDate(cDate: String): Boolean", OtherFn, other);
    reg("function CreateOleObject(ClassName: String): Variant", OtherFn, other);
    reg("function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", OtherFn, other);
    reg("function VarType(V: Variant): Integer", OtherFn, other);
    static const std::pair<const char*, int> consts[] = {
        {"varEmpty", 0}, {"varNull", 1}, {"varSmallint", 2}, {"varInteger", 3}, {"varSingle", 4},
        {"varDouble", 5}, {"varCurrency", 6}, {"varDate", 7}, {"varOleStr", 8}, {"varDispatch", 9},
        {"varError", 10}, {"varBoolean", 11}, {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16},
        {"varByte", 17}, {"varWord", 18}, {"varLongWord", 19}, {"varInt64", 20}, {"varStrArg", 72},
        {"varString", 256}, {"varAny", 257}, {"varTypeMask", 4095}, {"varArray", 8192}, {"varByRef", 16384}};
    // The variant type codes become Integer constants of the global script, also marked with the
    // registrar.
    for (auto& c : consts) g->AddConst(c.first, "Integer", Variant(c.second));
    g->Registrar = nullptr;
}

// Returns 0 before Initialize or after Finalize, for items registered by anyone else and for items
// that are not method helpers, so a script's own Inc or Dec never takes the library's step path.
char StepOperator(const TfsCustomVariable* item)
{
    if (!GInstance || !item || item->Registrar != GInstance) return 0;
    auto* m = dynamic_cast<const TfsMethodHelper*>(item);
    if (!m) return 0;
    return m->UpperName == "INC" ? '+' : m->UpperName == "DEC" ? '-' : 0;
}

void Finalize()
{
    // Clearing GInstance lets Initialize run again and makes StepOperator answer 0 from then on.
    fs_iinterpreter::RemoveRegistration(GInstance);
    GInstance = nullptr;
}

}  // namespace fs_isysrtti
