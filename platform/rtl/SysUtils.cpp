/*
 * Formats and parses numbers and currency amounts under a TFormatSettings, the global
 * FormatSettings being the default. Doubles and currency amounts become a TFloatRec of decimal
 * digits and exponent (FloatToDecimal, CurrToDecimal). That record is then written in general,
 * exponent or fixed form, or through a picture of up to three sections (PictureSections,
 * AnalysePicture, ApplyPicture). Format parses % specifiers and sends numeric arguments through
 * the same path. Parsing reads integers with hex prefixes and width-dependent range, floats
 * through strtod after checking their syntax, and currency amounts digit by digit with
 * half-to-even rounding. Rounding helpers and errno message texts complete the file.
 */
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <limits>

// ---- format settings ------------------------------------------------------

TFormatSettings TFormatSettings::Default()
{
    TFormatSettings s;
    // CurrencyFormat 0 puts the symbol straight before the number; NegCurrFormat 2 puts the minus
    // after the symbol, so -5 reads "￥-5.00".
    s.CurrencyString = "￥";
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 2;
    s.ThousandSeparator = ',';
    s.DecimalSeparator = '.';
    s.CurrencyDecimals = 2;
    s.DateSeparator = '-';
    s.TimeSeparator = ':';
    s.ShortDateFormat = "yyyy-M-d";
    s.LongDateFormat = "yyyy'年'M'月'd'日'";
    s.TimeAMString = "上午";
    s.TimePMString = "下午";
    s.ShortTimeFormat = "h:mm";
    s.LongTimeFormat = "h:mm:ss";
    static const char* const months[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
    static const char* const shortDays[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    static const char* const longDays[7] = {"星期日", "星期一", "星期二", "星期三",
                                            "星期四", "星期五", "星期六"};
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = months[i];
        // Short and long month names share the same strings.
        s.LongMonthNames[i] = months[i];
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[i] = shortDays[i];
        s.LongDayNames[i] = longDays[i];
    }
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

// Built during static initialisation; the overloads without a settings argument read this global.
TFormatSettings FormatSettings = TFormatSettings::Default();

// Overwrites only the date and time separators and the short and long date formats; every other
// field keeps its value.
void ApplyProgramDateFormats(TFormatSettings& settings)
{
    settings.DateSeparator = '-';
    settings.ShortDateFormat = "yyyy-mm-dd";
    settings.TimeSeparator = ':';
    settings.LongDateFormat = "yyyy-mm-dd hh:nn:ss";
}

// ---- small helpers ----------------------------------------------------------

namespace {

// Characters (code points) of UTF-8 text; stray bytes count one each.
int CharCount(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte length of the first `chars` characters.
size_t CharPrefixBytes(const std::string& s, int chars)
{
    size_t i = 0;
    int n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the character after the first `chars`: for "aéb" and 2 it
            // returns 3; for 0 it returns 0.
            if (n == chars) break;
            ++n;
        }
        ++i;
    }
    return i;
}

std::string TrimBlanks(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (static_cast<unsigned char>(s[b]) <= ' ')) ++b;
    while (e > b && (static_cast<unsigned char>(s[e - 1]) <= ' ')) --e;
    return s.substr(b, e - b);
}

[[noreturn]] void ConvertError(const char* pattern, const std::string& s)
{
    std::string msg(pattern);
    // Only the first "%s" in the pattern is replaced.
    size_t p = msg.find("%s");
    msg.replace(p, 2, s);
    throw EConvertError(msg);
}

// A number as decimal digits: value = 0.Digits * 10^Exponent. No digits
// means zero.
struct TFloatRec {
    bool Negative = false;
    bool Special = false;   // NaN or an infinity; Text holds its form
    std::string Text;
    int Exponent = 0;
    std::string Digits;
};

// Rounds a digit string half away from zero to `keep` digits; the exponent
// grows when the carry runs off the front.
void RoundDigits(std::string& digits, int& exponent, int keep)
{
    // A negative keep means every digit lies below the rounding place, so the value becomes zero.
    if (keep < 0) {
        digits.clear();
        return;
    }
    if (keep >= static_cast<int>(digits.size())) return;
    // Only the first dropped digit is looked at, so a half rounds up: "125" kept to 2 gives "13".
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        // The carry ran past the first digit: 9.95 (digits "995", exponent 1) kept to 2 becomes
        // digits "1" with exponent 2, that is 10.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
            // With keep 0 one digit is left: 0.5 (digits "5", exponent 0) rounds to digits "1",
            // exponent 1, that is 1.
            if (keep > 0) digits.resize(keep);
            else digits.resize(1);
        } else {
            ++digits[i];
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// Passed as decimals to mean no limit on places after the point.
constexpr int NoDecimals = 9999;
constexpr int MaxDigits = 17;   // significant digits of a double's expansion

// How a double's decimal digits are taken before they are rounded for
// display. Each rounding takes halves away from zero, so the stages matter:
// 2.675 is 2.67499999999999982236431605997495353221893310546875 in binary.
enum class TDigitSource {
    Picture,   // 17 significant digits (all a double holds): FormatFloat
    Double,    // 17 digits, then 15: FloatToStr, FloatToStrF; 1.005 to two
               // decimals reads 1.01 as users expect
    Exact,     // the exact binary value: Format's float arguments
};

// The value's decimal digits, rounded to `precision` significant digits and
// to `decimals` places after the point.
TFloatRec FloatToDecimal(double value, int precision, int decimals,
                         TDigitSource source = TDigitSource::Double)
{
    TFloatRec r;
    if (std::isnan(value)) {
        r.Special = true;
        r.Text = "NAN";
        return r;
    }
    if (std::isinf(value)) {
        r.Special = true;
        r.Negative = value < 0;
        r.Text = value < 0 ? "-INF" : "INF";
        return r;
    }
    // signbit also catches negative zero, which is cleared just below.
    r.Negative = std::signbit(value);
    double a = std::fabs(value);
    if (a == 0) {
        r.Negative = false;
        return r;
    }
    const int base = source == TDigitSource::Exact ? 40 : MaxDigits;
    // The same correctly rounded digits as printf's %e gives, made several
    // times faster (reports format every position and value they place).
    char buf[80];
    *std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, base - 1).ptr = '\0';
    // d.ddd…de[+-]xx
    std::string digits;
    digits += buf[0];
    if (base > 1) digits.append(buf + 2, base - 1);
    // The +1 turns d.ddd×10^x into 0.dddd×10^(x+1): 123 gives "1.23…e+02" and exponent 3.
    int exp10 = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    // Precision is held to 1 through 17.
    if (precision > MaxDigits) precision = MaxDigits;
    if (precision < 1) precision = 1;
    if (source == TDigitSource::Exact) {
        // One rounding of the exact value, at whichever limit comes first.
        int keep = precision;
        // Example: 2.675 to two decimals has exponent 1 and keep 3, and its exact digits 2674999…
        // round to 2.67.
        if (decimals != NoDecimals) keep = std::min(keep, exp10 + decimals);
        RoundDigits(digits, exp10, keep);
    } else {
        // Example: 1.005 has 17 digits 10049999999999999; 15 digits round them to 1005, and two
        // decimals then give 1.01.
        if (source == TDigitSource::Double && precision <= 15) RoundDigits(digits, exp10, 15);
        RoundDigits(digits, exp10, precision);
        // A value already rounded to zero needs no decimal rounding.
        if (decimals != NoDecimals && !digits.empty())
            RoundDigits(digits, exp10, exp10 + decimals);
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    r.Digits = digits;
    // A value that rounds to zero gets exponent 0 and no sign, so -0.001 to two decimals prints as
    // 0, not -0.
    r.Exponent = digits.empty() ? 0 : exp10;
    if (digits.empty()) r.Negative = false;
    return r;
}

TFloatRec CurrToDecimal(Currency c, int decimals)
{
    TFloatRec r;
    int64_t v = c.Value;
    r.Negative = v < 0;
    // The magnitude is negated in unsigned arithmetic, so the most negative amount has a magnitude
    // too.
    uint64_t a = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    std::string digits = std::to_string(a);
    // Value is scaled by four decimals: raw 12345 gives digits "12345" and exponent 1, that is
    // 1.2345.
    int exp10 = static_cast<int>(digits.size()) - 4;
    // A currency amount has no digits past the fourth decimal, so asking for more changes nothing.
    if (decimals > 4) decimals = 4;
    RoundDigits(digits, exp10, exp10 + decimals);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    r.Digits = digits;
    r.Exponent = digits.empty() ? 0 : exp10;
    if (digits.empty()) r.Negative = false;
    return r;
}

char DigitAt(const TFloatRec& r, int i)
{
    // Positions outside the digits read as '0', which pads integers and leading decimals.
    return i >= 0 && i < static_cast<int>(r.Digits.size()) ? r.Digits[i] : '0';
}

std::string ExponentText(int e, bool plusSign, int minDigits)
{
    std::string s;
    if (e < 0) s += '-';
    else if (plusSign) s += '+';
    std::string d = std::to_string(std::abs(e));
    // At most four exponent digits are padded.
    if (minDigits > 4) minDigits = 4;
    while (static_cast<int>(d.size()) < minDigits) d.insert(d.begin(), '0');
    return s + d;
}

std::string GeneralText(const TFloatRec& r, int precision, const TFormatSettings& fs)
{
    if (r.Special) return r.Text;
    if (r.Digits.empty()) return "0";
    std::string s = r.Negative ? "-" : "";
    int e = r.Exponent;
    const std::string& d = r.Digits;
    // Example: 0.00001 has exponent -4 and prints "0.00001"; 0.000001 has exponent -5 and prints
    // "1E-6".
    if (e > precision || e < -4) {   // below 0.00001: scientific
        s += d[0];
        if (d.size() > 1) {
            s += fs.DecimalSeparator;
            s += d.substr(1);
        }
        s += 'E';
        // Exponent minus one, because the scientific form shows one digit before the point.
        s += ExponentText(e - 1, false, 0);
    } else if (e <= 0) {
        s += '0';
        s += fs.DecimalSeparator;
        // One zero per unit of negative exponent: 0.005 (digits "5", exponent -2) gives "0.005".
        s.append(-e, '0');
        s += d;
    } else {
        // DigitAt pads with zeros: 1200 (digits "12", exponent 4) prints "1200".
        for (int i = 0; i < e; ++i) s += DigitAt(r, i);
        if (static_cast<int>(d.size()) > e) {
            s += fs.DecimalSeparator;
            s += d.substr(e);
        }
    }
    return s;
}

std::string ExponentFormText(const TFloatRec& r, int precision, int digits, const TFormatSettings& fs)
{
    if (r.Special) return r.Text;
    std::string s = r.Negative ? "-" : "";
    s += DigitAt(r, 0);
    // Exactly `precision` digits are shown, padded with zeros: 1234.5 at precision 3 and 2
    // exponent digits gives "1.23E+03".
    if (precision > 1) {
        s += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) s += DigitAt(r, i);
    }
    s += 'E';
    // Zero has an exponent of 0, so it prints as "0.00E+00" at precision 3 and 2 exponent digits.
    s += ExponentText(r.Digits.empty() ? 0 : r.Exponent - 1, true, digits);
    return s;
}

// The unsigned fixed-point digits: integer part (grouped when asked) and
// `decimals` places.
std::string FixedDigits(const TFloatRec& r, int decimals, bool thousands, const TFormatSettings& fs)
{
    std::string ip;
    // A value below one gets a single "0" as its integer part.
    if (r.Exponent <= 0 || r.Digits.empty()) {
        ip = "0";
    } else {
        for (int i = 0; i < r.Exponent; ++i) ip += DigitAt(r, i);
    }
    std::string s;
    // A zero ThousandSeparator turns grouping off.
    if (thousands && fs.ThousandSeparator != 0) {
        int n = static_cast<int>(ip.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes before every digit whose count to the right is a multiple of three:
            // "1234567" gives "1,234,567".
            if (i > 0 && (n - i) % 3 == 0) s += fs.ThousandSeparator;
            s += ip[i];
        }
    } else {
        s = ip;
    }
    if (decimals > 0) {
        s += fs.DecimalSeparator;
        // Decimals start at index Exponent; negative indexes read '0', so 0.05 (digits "5",
        // exponent -1) gives "05" for two places.
        int base = r.Digits.empty() ? 0 : r.Exponent;
        for (int i = 0; i < decimals; ++i) s += DigitAt(r, base + i);
    }
    return s;
}

std::string CurrencyText(const std::string& num, bool negative, const TFormatSettings& fs)
{
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        // Positive layouts by CurrencyFormat; values outside 1 to 3 put the symbol straight before
        // the number.
        switch (fs.CurrencyFormat) {
        case 1: return num + c;
        case 2: return c + " " + num;
        case 3: return num + " " + c;
        default: return c + num;
        }
    }
    // Negative layouts by NegCurrFormat; values outside 0 to 15 give minus, symbol, number.
    switch (fs.NegCurrFormat) {
    case 0: return "(" + c + num + ")";
    case 1: return "-" + c + num;
    case 2: return c + "-" + num;
    case 3: return c + num + "-";
    case 4: return "(" + num + c + ")";
    case 5: return "-" + num + c;
    case 6: return num + "-" + c;
    case 7: return num + c + "-";
    case 8: return "-" + num + " " + c;
    case 9: return "-" + c + " " + num;
    case 10: return num + " " + c + "-";
    case 11: return c + " " + num + "-";
    case 12: return c + " -" + num;
    case 13: return num + "- " + c;
    case 14: return "(" + c + " " + num + ")";
    case 15: return "(" + num + " " + c + ")";
    default: return "-" + c + num;
    }
}

// Decimal places are held to 0 through 18.
int ClampDigits(int digits) { return digits < 0 ? 0 : digits > 18 ? 18 : digits; }

std::string FloatRecToText(const TFloatRec& r, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs)
{
    if (r.Special) return r.Text;
    switch (format) {
    case ffGeneral:
        return GeneralText(r, precision, fs);
    case ffExponent:
        return ExponentFormText(r, precision, digits, fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        // More integer digits than the precision holds: general format.
        if (!r.Digits.empty() && r.Exponent > precision) return GeneralText(r, precision, fs);
        std::string num = FixedDigits(r, digits, format != ffFixed, fs);
        if (format == ffCurrency) return CurrencyText(num, r.Negative, fs);
        return r.Negative ? "-" + num : num;
    }
    }
    return {};
}

// Fewer than two significant digits are not offered, as in the class library.
int ClampPrecision(int precision) { return precision < 2 ? 2 : precision > MaxDigits ? MaxDigits : precision; }

std::string FloatToTextImpl(double value, TFloatFormat format, int precision, int digits,
                            const TFormatSettings& fs, TDigitSource source = TDigitSource::Double)
{
    precision = ClampPrecision(precision);
    // Exponent digits are held to 0 through 4; other formats take 0 through 18 decimals.
    digits = format == ffExponent ? (digits < 0 ? 0 : digits > 4 ? 4 : digits) : ClampDigits(digits);
    TFloatRec r;
    switch (format) {
    case ffGeneral:
    case ffExponent:
        // General and exponent forms round by significant digits only, with no limit on places.
        r = FloatToDecimal(value, precision, NoDecimals, source);
        break;
    default:
        r = FloatToDecimal(value, precision, digits, source);
        break;
    }
    return FloatRecToText(r, format, precision, digits, fs);
}

std::string CurrToTextImpl(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs)
{
    digits = ClampDigits(digits);
    TFloatRec r;
    // General and exponent forms keep all four currency decimals.
    if (format == ffGeneral || format == ffExponent) r = CurrToDecimal(value, 4);
    else r = CurrToDecimal(value, digits);
    // Precision 19 exceeds the integer digits any currency amount has, so the fixed forms never
    // fall back to general text.
    return FloatRecToText(r, format, 19, digits, fs);
}

// ---- picture formats ----------------------------------------------------------

// Splits a picture into its sections at ";" outside quotes.
std::vector<std::string> PictureSections(const std::string& fmt)
{
    // The result starts with one empty section, so an empty format yields one empty section.
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : fmt) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            // At most three sections; a third ';' ends the scan and the rest is ignored. Quote
            // chars stay in the section text for ApplyPicture.
            if (out.size() == 3) break;
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

struct TPicture {
    int IntPlaces = 0;        // digit placeholders before the point
    int FirstZero = -1;       // index (from the left, among integer places) of the first '0'
    int DecPlaces = 0;        // placeholders after the point
    int LastZero = 0;         // count of decimals up to and including the last '0'
    bool HasPoint = false;
    bool Thousands = false;
    bool Scientific = false;
    bool ExpPlus = false;
    int ExpDigits = 0;
};

TPicture AnalysePicture(const std::string& s)
{
    TPicture p;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            // Placeholders after the exponent are not counted as digits.
            if (p.Scientific) break;
            if (p.HasPoint) {
                ++p.DecPlaces;
                // Example: ".0#0#" gives DecPlaces 4 and LastZero 3.
                if (c == '0') p.LastZero = p.DecPlaces;
            } else {
                // Example: "#,##0" gives IntPlaces 4 and FirstZero 3.
                if (c == '0' && p.FirstZero < 0) p.FirstZero = p.IntPlaces;
                ++p.IntPlaces;
            }
            break;
        case '.':
            if (!p.Scientific) p.HasPoint = true;
            break;
        case ',':
            if (!p.Scientific) p.Thousands = true;
            break;
        case 'E':
        case 'e':
            // An E counts only when a sign follows; the zeros after the sign give the exponent's
            // minimum digits, and the scan resumes after them.
            if (!p.Scientific && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                p.Scientific = true;
                p.ExpPlus = s[i + 1] == '+';
                size_t j = i + 2;
                while (j < s.size() && s[j] == '0') {
                    ++p.ExpDigits;
                    ++j;
                }
                i = j - 1;
            }
            break;
        default:
            break;
        }
    }
    return p;
}

// Writes a section with the digits of `r` (already rounded to the picture).
std::string ApplyPicture(const std::string& s, const TPicture& p, const TFloatRec& r, bool sign,
                         const TFormatSettings& fs)
{
    std::string out;
    if (sign) out += '-';
    int valueExp = r.Digits.empty() ? 0 : r.Exponent;
    // Digits the number has before the point; a scientific picture puts as
    // many there as it has integer places and moves the rest into the exponent.
    int intDigits;
    int expValue = 0;
    if (p.Scientific) {
        intDigits = p.IntPlaces;
        // Example: 1234.5 under "0.00E+00" has IntPlaces 1, digits "123" and exponent 4, so the
        // exponent shown is 3: "1.23E+03".
        expValue = r.Digits.empty() ? 0 : valueExp - p.IntPlaces;
    } else {
        intDigits = valueExp > 0 ? valueExp : 0;
    }
    // Integer positions counted from the point: the number shows
    // max(intDigits, places needed by '0's) digits.
    int zeroMin = p.FirstZero < 0 ? 0 : p.IntPlaces - p.FirstZero;
    int shownInt = std::max(intDigits, zeroMin);
    // Decimals shown: all up to LastZero, then the '#' ones while digits remain.
    int decAvail = 0;
    {
        int total = static_cast<int>(r.Digits.size());
        int afterPoint = p.Scientific ? total - p.IntPlaces : total - valueExp;
        decAvail = afterPoint > 0 ? afterPoint : 0;
    }
    // Example: "0.0##" with 1.25 has two decimal digits and LastZero 1, so it shows two: "1.25";
    // with 1.5 it shows "1.5".
    int shownDec = std::min(p.DecPlaces, std::max(p.LastZero, decAvail));

    // The digit shown at integer position k (k = shownInt-1 … 0, from the left).
    auto intDigit = [&](int pos /* 0-based from the left of the shown integer part */) -> char {
        // Positions left of the number's own digits are the ones forced by '0' placeholders and
        // print '0'.
        int idx = pos - (shownInt - intDigits);   // index among the number's integer digits
        if (idx < 0) return '0';
        return DigitAt(r, idx);
    };
    auto decDigit = [&](int k) -> char {
        int first = p.Scientific ? p.IntPlaces : valueExp;
        return DigitAt(r, first + k);
    };

    int placeIndex = 0;   // integer placeholders met
    int decIndex = 0;     // decimal placeholders met
    bool inDecimals = false;
    char quote = 0;
    int intWritten = 0;
    auto writeIntDigit = [&](int pos) {
        int fromPoint = shownInt - pos;   // 1 for the units digit
        out += intDigit(pos);
        // After a digit with a multiple of three digits still to its right, a separator follows:
        // 1234567 under "#,##0" gives "1,234,567".
        if (p.Thousands && fs.ThousandSeparator && fromPoint > 1 && (fromPoint - 1) % 3 == 0)
            out += fs.ThousandSeparator;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!inDecimals) {
                if (placeIndex == 0) {
                    // The first placeholder carries every extra leading digit.
                    int extra = shownInt - p.IntPlaces;
                    for (int k = 0; k < extra; ++k) writeIntDigit(intWritten++);
                }
                // Placeholders map right-aligned onto the shown digits; a slot to the left of them
                // writes nothing, so "###0" with 5 gives "5".
                int slotPos = shownInt - (p.IntPlaces - placeIndex);   // position this slot stands for
                if (slotPos >= 0 && slotPos >= intWritten) {
                    while (intWritten <= slotPos) writeIntDigit(intWritten++);
                }
                ++placeIndex;
            } else {
                if (decIndex < shownDec) out += decDigit(decIndex);
                ++decIndex;
            }
            break;
        case '.':
            if (!inDecimals) {
                inDecimals = true;
                // A picture without integer places still shows the integer digits.
                while (intWritten < shownInt) writeIntDigit(intWritten++);
                // The separator is written only when decimals follow: "0.##" with 3 prints "3".
                if (shownDec > 0) out += fs.DecimalSeparator;
            }
            break;
        case ',':
            // Commas in the picture are dropped; grouping comes from writeIntDigit.
            break;
        case 'E':
        case 'e':
            if (p.Scientific && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                out += c;
                int e = expValue;
                if (e < 0) out += '-';
                else if (s[i + 1] == '+') out += '+';
                std::string d = std::to_string(std::abs(e));
                size_t j = i + 2;
                int zeros = 0;
                while (j < s.size() && s[j] == '0') {
                    ++zeros;
                    ++j;
                }
                while (static_cast<int>(d.size()) < zeros) d.insert(d.begin(), '0');
                out += d;
                i = j - 1;
                inDecimals = true;   // nothing numeric follows the exponent
                // No decimal placeholder after the exponent writes a digit.
                decIndex = p.DecPlaces;
            } else {
                // An E without a sign is copied as text.
                out += c;
            }
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string FormatPicture(const std::string& format, double value, const Currency* curr,
                          const TFormatSettings& fs)
{
    // A double NaN or infinity prints its general text whatever the picture.
    if (!curr && (std::isnan(value) || std::isinf(value)))
        return FloatToTextImpl(value, ffGeneral, 15, 0, fs);
    std::vector<std::string> sections = PictureSections(format);
    // The sign is taken from the unrounded value, before any section is chosen.
    bool negative = curr ? curr->Value < 0 : value < 0;
    auto digitsFor = [&](const std::string& sec) {
        TPicture p = AnalysePicture(sec);
        TFloatRec r;
        if (curr) {
            if (p.Scientific) {
                // A scientific picture formats a currency amount through its double value.
                r = FloatToDecimal(curr->ToDouble(), std::max(1, p.IntPlaces + p.DecPlaces), NoDecimals);
            } else {
                r = CurrToDecimal(*curr, p.DecPlaces);
            }
        } else if (p.Scientific) {
            r = FloatToDecimal(value, std::max(1, std::min(MaxDigits, p.IntPlaces + p.DecPlaces)), NoDecimals,
                               TDigitSource::Picture);
        } else {
            // Seventeen significant digits, then rounded to the picture's decimal places.
            r = FloatToDecimal(value, MaxDigits, p.DecPlaces, TDigitSource::Picture);
        }
        return std::make_pair(p, r);
    };
    if (format.empty() || (sections.size() == 1 && sections[0].empty())) {
        if (curr) return CurrToTextImpl(*curr, ffGeneral, 0, fs);
        return FloatToTextImpl(value, ffGeneral, 15, 0, fs);
    }
    // The positive section decides the rounding; a value that rounds to zero
    // takes the zero section and never shows a minus sign.
    auto [p0, r0] = digitsFor(sections[0]);
    std::string section = sections[0];
    TPicture p = p0;
    TFloatRec r = r0;
    bool sign = false;
    bool zero = curr ? curr->Value == 0 : value == 0;
    if (negative) {
        // A non-empty negative section is rounded on its own and shows no automatic minus; without
        // one the first section is used with a minus.
        if (sections.size() >= 2 && !sections[1].empty()) {
            section = sections[1];
            std::tie(p, r) = digitsFor(section);
        } else {
            sign = true;
        }
        // Example: -0.001 under "0.00" rounds to no digits and takes the zero path, printing
        // "0.00" without a sign.
        if (r.Digits.empty()) zero = true;
    } else if (r.Digits.empty()) {
        zero = true;
    }
    if (zero) {
        sign = false;
        if (sections.size() >= 3 && !sections[2].empty()) section = sections[2];
        else section = sections[0];
        std::tie(p, r) = digitsFor(section);
        // The zero section is written from an empty digit record, so it shows only its forced
        // zeros.
        r.Digits.clear();
        r.Exponent = 0;
    }
    // The chosen section and the first are both empty (";(0.00)" for a
    // positive value, ";;" for zero): the general form, as for an empty format.
    if (section.empty()) {
        if (curr) return CurrToTextImpl(*curr, ffGeneral, 0, fs);
        return FloatToTextImpl(value, ffGeneral, 15, 0, fs);
    }
    // More integer digits than a double holds: the general form.
    if (!p.Scientific && !r.Digits.empty() && r.Exponent > MaxDigits)
        return FloatToTextImpl(curr ? curr->ToDouble() : value, ffGeneral, 15, 0, fs);
    return ApplyPicture(section, p, r, sign, fs);
}

// ---- number parsing -------------------------------------------------------------

}   // namespace

bool TryStrToIntRange(const std::string& text, int64_t lo, int64_t hi, int64_t& out)
{
    // Leading blanks are skipped, trailing ones are not allowed, as the class
    // library reads integers.
    const std::string& s = text;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    // "$", "x", "X", "0x" and "0X" after the sign select hexadecimal.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A text that is empty, or has nothing after the sign or prefix, is rejected.
    if (i >= s.size()) return false;
    // Hex text is read as the bit pattern of the full width, so "$FFFFFFFF"
    // is -1 for a 32-bit integer, as the class library reads it.
    uint64_t acc = 0;
    // The decimal limit for a negative number is hi+1, so "-2147483648" fits a 32-bit integer.
    const uint64_t limit = base == 16 ? (hi == INT32_MAX ? 0xFFFFFFFFull : UINT64_MAX)
                                      : (neg ? uint64_t(hi) + 1 : uint64_t(hi));
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Checked before the multiply, so acc*base+d never goes past the limit.
        if (acc > (limit - d) / base) return false;
        acc = acc * base + d;
    }
    int64_t v;
    if (base == 16) {
        if (hi == INT32_MAX) v = static_cast<int32_t>(static_cast<uint32_t>(acc));
        else v = static_cast<int64_t>(acc);
        // "-$8000000000000000" negates the smallest 64-bit integer: out of range.
        if (neg && v == INT64_MIN) return false;
        if (neg) v = -v;
    } else {
        // The negation is done in unsigned arithmetic, so hi+1 becomes the smallest value without
        // overflow.
        v = neg ? static_cast<int64_t>(uint64_t(0) - acc) : static_cast<int64_t>(acc);
    }
    // Both ends are checked after the sign is applied.
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

namespace {

// Decimal text with optional sign, point (the settings' separator) and
// exponent; blanks around.
bool ParseFloat(const std::string& text, double& out, const TFormatSettings& fs)
{
    // Blanks and control characters are trimmed from both ends.
    std::string s = TrimBlanks(text);
    if (s.empty()) return false;
    std::string c;   // C-locale form for strtod
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') c += s[i++];
    int digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        c += s[i++];
        ++digits;
    }
    // The settings' decimal separator is written as '.' for strtod.
    if (i < s.size() && s[i] == fs.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            c += s[i++];
            ++digits;
        }
    }
    // At least one digit before or after the point: "." and "+" fail, ".5" and "5." pass.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) c += s[i++];
        int ed = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            c += s[i++];
            ++ed;
        }
        // An exponent marker needs digits: "1e" and "1e+" fail.
        if (ed == 0) return false;
    }
    // Anything left, such as a thousands separator in "1,000", rejects the text.
    if (i != s.size()) return false;
    char* end = nullptr;
    double v = std::strtod(c.c_str(), &end);
    if (end != c.c_str() + c.size()) return false;
    // A value too large for a double fails rather than becoming an infinity.
    if (std::isinf(v)) return false;   // overflow is not a valid number
    out = v;
    return true;
}

}   // namespace

// ---- Format -----------------------------------------------------------------------

namespace {

// The message quotes the format, cut (by characters) to 31 as the class
// library cuts it.
std::string ShownFormat(const std::string& fmt) { return fmt.substr(0, CharPrefixBytes(fmt, 31)); }

[[noreturn]] void FormatError(bool missing, const std::string& fmt)
{
    // Missing arguments and bad specifiers or kinds get different messages.
    if (missing) throw EConvertError("格式 '" + ShownFormat(fmt) + "' 缺少参数");
    throw EConvertError("格式 '" + ShownFormat(fmt) + "' 无效或与参数不相容");
}

// The argument at index is of the wrong kind for its specifier.
[[noreturn]] void FormatArgumentError(const std::string& fmt, size_t index)
{
    throw EFormatArgumentError("格式 '" + ShownFormat(fmt) + "' 无效或与参数不相容",
                               static_cast<int>(index));
}

std::string HexText(uint64_t v)
{
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    // The do-while writes "0" for zero; letters are uppercase.
    do {
        s.insert(s.begin(), hex[v & 15]);
        v >>= 4;
    } while (v);
    return s;
}

std::string FormatImpl(const std::string& fmt, const TVarRec* args, size_t count,
                       const TFormatSettings& fs)
{
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    const size_t n = fmt.size();
    while (i < n) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // A lone '%' at the end of the format is an error.
        if (i >= n) FormatError(false, fmt);
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        // A width or precision beyond this needs more text than anyone
        // prints; it is refused before the padding is made.
        constexpr int64_t kMaxWidth = 100000000;
        auto readNumber = [&](int& value) -> bool {
            // A '*' takes the value from the next argument, which must be a 32-bit integer within
            // the bound.
            if (i < n && fmt[i] == '*') {
                ++i;
                if (argIndex >= count) FormatError(true, fmt);
                const TVarRec& a = args[argIndex++];
                if (a.VType != TVarRec::vtInteger) FormatArgumentError(fmt, argIndex - 1);
                if (a.VInt < -kMaxWidth || a.VInt > kMaxWidth) FormatError(false, fmt);
                value = static_cast<int>(a.VInt);
                return true;
            }
            if (i < n && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
                int64_t v = 0;
                while (i < n && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
                    v = v * 10 + (fmt[i] - '0');
                    // The bound is checked after each digit, so a long run of digits cannot
                    // overflow v.
                    if (v > kMaxWidth) FormatError(false, fmt);
                    ++i;
                }
                value = static_cast<int>(v);
                return true;
            }
            return false;
        };
        int width = 0, prec = -1;
        bool left = false;
        int num = 0;
        bool haveNum = readNumber(num);
        // "n:" sets the argument index and later specifiers continue from there: "%1:s %0:s %s"
        // with a and b gives "b a b".
        if (haveNum && i < n && fmt[i] == ':') {
            ++i;
            argIndex = static_cast<size_t>(num < 0 ? 0 : num);
            haveNum = false;
        }
        if (!haveNum) {
            // A '-' is read only when no width number came first.
            if (i < n && fmt[i] == '-') {
                left = true;
                ++i;
            }
            haveNum = readNumber(num);
        }
        if (haveNum) {
            // A negative width from "*" justifies to the left.
            if (num < 0) {
                left = true;
                num = -num;
            }
            width = num;
        }
        if (i < n && fmt[i] == '.') {
            ++i;
            // A point without a number means precision 0; a negative "*" precision means none.
            if (!readNumber(prec)) prec = 0;
            if (prec < 0) prec = -1;
        }
        if (i >= n) FormatError(false, fmt);
        // Type letters match in either case.
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        ++i;
        // An unknown type fails before any argument is taken.
        if (std::string("duefgnmpsx").find(type) == std::string::npos) FormatError(false, fmt);
        if (argIndex >= count) FormatError(true, fmt);
        const TVarRec& a = args[argIndex++];
        std::string text;
        auto isInt = a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtInt64 ||
                     a.VType == TVarRec::vtUInt64;
        switch (type) {
        case 'd':
        case 'u': {
            if (!isInt) FormatArgumentError(fmt, argIndex - 1);
            bool neg = false;
            uint64_t mag;
            // For 'u' a negative 32-bit argument is read as its unsigned 32-bit pattern: -1 prints
            // 4294967295.
            if (a.VType == TVarRec::vtUInt64) {
                mag = a.VUInt;
            } else if (type == 'u' && a.VInt < 0) {
                // Unsigned view of the argument's own width.
                mag = a.VType == TVarRec::vtInteger ? uint64_t(uint32_t(int32_t(a.VInt)))
                                                    : uint64_t(a.VInt);
            } else {
                neg = a.VInt < 0;
                mag = neg ? uint64_t(0) - uint64_t(a.VInt) : uint64_t(a.VInt);
            }
            std::string d = std::to_string(mag);
            // Precision pads with zeros after the sign: "%.4d" with -5 gives "-0005".
            if (prec > 0 && static_cast<int>(d.size()) < prec) d.insert(0, prec - d.size(), '0');
            text = neg ? "-" + d : d;
            break;
        }
        case 'x': {
            if (!isInt) FormatArgumentError(fmt, argIndex - 1);
            uint64_t v;
            if (a.VType == TVarRec::vtUInt64) v = a.VUInt;
            else if (a.VType == TVarRec::vtInteger) v = uint32_t(int32_t(a.VInt));
            else v = uint64_t(a.VInt);
            text = HexText(v);
            if (prec > 0 && static_cast<int>(text.size()) < prec) text.insert(0, prec - text.size(), '0');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (a.VType != TVarRec::vtExtended && a.VType != TVarRec::vtCurrency) FormatArgumentError(fmt, argIndex - 1);
            TFloatFormat ff;
            int p, d;
            switch (type) {
            // e and g default to 15 significant digits and 3 exponent digits; f, n and m default
            // to 2 decimals, m taking CurrencyDecimals.
            case 'e': ff = ffExponent; p = prec < 0 ? 15 : prec; d = 3; break;
            case 'g': ff = ffGeneral; p = prec < 0 ? 15 : prec; d = 3; break;
            case 'f': ff = ffFixed; p = MaxDigits; d = prec < 0 ? 2 : prec; break;
            case 'n': ff = ffNumber; p = MaxDigits; d = prec < 0 ? 2 : prec; break;
            default: ff = ffCurrency; p = MaxDigits; d = prec < 0 ? fs.CurrencyDecimals : prec; break;
            }
            if (a.VType == TVarRec::vtCurrency) {
                if (ff == ffExponent || ff == ffGeneral) text = FloatToTextImpl(a.VCurrency.ToDouble(), ff, p, d, fs);
                else text = CurrToTextImpl(a.VCurrency, ff, d, fs);
            } else {
                // Floats round once from their exact binary value: "%.1f" with 2.25 gives "2.3",
                // while "%.2f" with 2.675 gives "2.67".
                text = FloatToTextImpl(a.VExtended, ff, p, d, fs, TDigitSource::Exact);
            }
            break;
        }
        case 'p': {
            if (a.VType != TVarRec::vtPointer) FormatArgumentError(fmt, argIndex - 1);
            // Pointers are padded to two hex digits per byte of a pointer.
            text = HexText(reinterpret_cast<uintptr_t>(a.VPointer));
            int w = static_cast<int>(sizeof(void*) * 2);
            if (static_cast<int>(text.size()) < w) text.insert(0, w - text.size(), '0');
            break;
        }
        case 's': {
            if (a.VType == TVarRec::vtString) text = a.VString;
            else if (a.VType == TVarRec::vtChar) text = std::string(1, static_cast<char>(a.VInt));
            else FormatArgumentError(fmt, argIndex - 1);
            // The precision cuts a string after that many characters, not bytes.
            if (prec >= 0 && CharCount(text) > prec) text.resize(CharPrefixBytes(text, prec));
            break;
        }
        }
        // Width is counted in characters and only pads; a longer text is not cut.
        int len = CharCount(text);
        if (len < width) {
            if (left) text.append(width - len, ' ');
            else text.insert(0, width - len, ' ');
        }
        out += text;
    }
    return out;
}

}   // namespace

std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args)
{
    return FormatImpl(fmt, args.begin(), args.size(), FormatSettings);
}
std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings)
{
    return FormatImpl(fmt, args.begin(), args.size(), settings);
}
std::string Format(const std::string& fmt, const std::vector<TVarRec>& args)
{
    return FormatImpl(fmt, args.data(), args.size(), FormatSettings);
}
std::string Format(const std::string& fmt, const std::vector<TVarRec>& args,
                   const TFormatSettings& settings)
{
    return FormatImpl(fmt, args.data(), args.size(), settings);
}

// ---- integers ------------------------------------------------------------------------

std::string IntToStr(int value) { return std::to_string(value); }
std::string IntToStr(int64_t value) { return std::to_string(value); }
std::string UIntToStr(uint32_t value) { return std::to_string(value); }
std::string UIntToStr(uint64_t value) { return std::to_string(value); }

std::string IntToHex(int value, int digits)
{
    // A negative int prints its 32-bit pattern: -1 gives "FFFFFFFF". digits is a minimum width and
    // never cuts.
    std::string s = HexText(uint32_t(value));
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

std::string IntToHex(int64_t value, int digits)
{
    std::string s = HexText(uint64_t(value));
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

bool TryStrToInt(const std::string& s, int& value)
{
    int64_t v;
    // The range is that of a 32-bit int, so hex text is read at 32-bit width.
    if (!TryStrToIntRange(s, INT32_MIN, INT32_MAX, v)) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& s)
{
    int v;
    // The message quotes the text that failed.
    if (!TryStrToInt(s, v)) ConvertError("'%s' 不是有效的整数值", s);
    return v;
}

int StrToIntDef(const std::string& s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const std::string& s, int64_t& value)
{
    // The full 64-bit range; hex text is read as a 64-bit pattern.
    return TryStrToIntRange(s, INT64_MIN, INT64_MAX, value);
}

int64_t StrToInt64(const std::string& s)
{
    int64_t v;
    if (!TryStrToInt64(s, v)) ConvertError("'%s' 不是有效的整数值", s);
    return v;
}

int64_t StrToInt64Def(const std::string& s, int64_t def)
{
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- floats -----------------------------------------------------------------------------

std::string FloatToStr(double value) { return FloatToTextImpl(value, ffGeneral, 15, 0, FormatSettings); }
std::string FloatToStr(double value, const TFormatSettings& settings)
{
    // General form at 15 significant digits.
    return FloatToTextImpl(value, ffGeneral, 15, 0, settings);
}
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    // Precision is held to 2 through 17; digits is held per format.
    return FloatToTextImpl(value, format, precision, digits, FormatSettings);
}
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings)
{
    return FloatToTextImpl(value, format, precision, digits, settings);
}
std::string FormatFloat(const std::string& format, double value)
{
    // An empty picture falls back to FloatToStr's general form.
    return FormatPicture(format, value, nullptr, FormatSettings);
}
std::string FormatFloat(const std::string& format, double value, const TFormatSettings& settings)
{
    return FormatPicture(format, value, nullptr, settings);
}

bool TryStrToFloat(const std::string& s, double& value) { return ParseFloat(s, value, FormatSettings); }
bool TryStrToFloat(const std::string& s, double& value, const TFormatSettings& settings)
{
    return ParseFloat(s, value, settings);
}
double StrToFloat(const std::string& s) { return StrToFloat(s, FormatSettings); }
double StrToFloat(const std::string& s, const TFormatSettings& settings)
{
    double v;
    if (!ParseFloat(s, v, settings)) ConvertError("'%s' 不是有效的浮点数值", s);
    return v;
}
double StrToFloatDef(const std::string& s, double def) { return StrToFloatDef(s, def, FormatSettings); }
double StrToFloatDef(const std::string& s, double def, const TFormatSettings& settings)
{
    double v;
    return ParseFloat(s, v, settings) ? v : def;
}

std::string CurrToStr(Currency value) { return CurrToTextImpl(value, ffGeneral, 0, FormatSettings); }
std::string CurrToStr(Currency value, const TFormatSettings& settings)
{
    return CurrToTextImpl(value, ffGeneral, 0, settings);
}
std::string CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToTextImpl(value, format, digits, FormatSettings);
}
std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    return CurrToTextImpl(value, format, digits, settings);
}
std::string FormatCurr(const std::string& format, Currency value)
{
    // The currency pointer decides the digits, sign and zero test; the double is only a
    // placeholder here.
    return FormatPicture(format, value.ToDouble(), &value, FormatSettings);
}
std::string FormatCurr(const std::string& format, Currency value, const TFormatSettings& settings)
{
    return FormatPicture(format, value.ToDouble(), &value, settings);
}

const TSysLocale SysLocale{};

// Same as TryStrToFloat.
bool TextToFloat(const std::string& s, double& value) { return TryStrToFloat(s, value); }
bool TextToFloat(const std::string& s, double& value, const TFormatSettings& settings)
{
    return TryStrToFloat(s, value, settings);
}

bool TryStrToCurr(const std::string& s, Currency& value, const TFormatSettings& settings)
{
    // Read the text exactly: four decimals kept, the rest rounding the last
    // one (halves to even), as text is converted to the fixed-point type.
    std::string t = TrimBlanks(s);
    double check;
    // ParseFloat checks the syntax and gives a double for the coarse bound; the text is then
    // re-read digit by digit.
    if (!ParseFloat(t, check, settings)) return false;
    // A coarse bound first; the exact one (the largest amount is
    // 922337203685477.5807) is checked on the digits below, as a double
    // cannot tell the last amounts apart.
    if (std::fabs(check) >= 1e15) return false;
    // The digits are read exactly, an exponent moving the point, so that
    // "9.22337203685477e14" is the amount it spells and not its nearest double.
    size_t i = 0;
    bool neg = false;
    if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
    std::string digits;
    int64_t exp10 = 0;   // digits before the point
    bool point = false;
    // The point is dropped and exp10 counts the digits before it: "12.345" gives digits "12345"
    // and exp10 2.
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == settings.DecimalSeparator) {
            point = true;
            continue;
        }
        if (!point) ++exp10;
        digits += t[i];
    }
    if (i < t.size()) {
        ++i;
        bool expNeg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNeg = t[i++] == '-';
        int64_t e = 0;
        // The exponent is capped so that a very long exponent cannot overflow.
        for (; i < t.size(); ++i) e = std::min<int64_t>(e * 10 + (t[i] - '0'), 1000000);
        exp10 += expNeg ? -e : e;
    }
    // Any all-zero text, "-0" included, gives zero.
    if (digits.find_first_not_of('0') == std::string::npos) {
        value = Currency();
        return true;
    }
    // Beyond four decimals the text rounds half to even, as the class
    // library's conversion to the fixed-point type does.
    int64_t keep = exp10 + 4;
    int cmp = -1;   // the dropped part against one half
    if (keep < 0) {
        // Example: "9e-6" has exp10 -5 and keep -1, so every digit lies below the last decimal and
        // the amount is zero.
        digits.clear();
    } else if (keep < static_cast<int64_t>(digits.size())) {
        if (digits[keep] > '5') cmp = 1;
        else if (digits[keep] == '5')
            cmp = digits.find_first_not_of('0', keep + 1) == std::string::npos ? 0 : 1;
        digits.resize(keep);
    } else {
        // Short texts are padded: "1.5" becomes "15000", that is raw 15000.
        digits.append(static_cast<size_t>(keep) - digits.size(), '0');
    }
    // Below 1e15 the raw amount stays below 1e19, within 64 unsigned bits.
    uint64_t raw = 0;
    for (char c : digits) raw = raw * 10 + uint64_t(c - '0');
    // A half rounds to the even neighbour: "1.23455" gives 1.2346 and "1.23465" also gives 1.2346.
    if (cmp > 0 || (cmp == 0 && (raw & 1))) ++raw;
    // A negative amount may reach 2^63, the magnitude of the smallest 64-bit value.
    const uint64_t limit = neg ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    if (raw > limit) return false;
    // The raw value is in units of the fourth decimal.
    value = Currency::FromRaw(neg ? static_cast<int64_t>(0 - raw) : static_cast<int64_t>(raw));
    return true;
}
bool TryStrToCurr(const std::string& s, Currency& value) { return TryStrToCurr(s, value, FormatSettings); }
Currency StrToCurr(const std::string& s, const TFormatSettings& settings)
{
    Currency c;
    // A failed currency text gets the same message as a failed float.
    if (!TryStrToCurr(s, c, settings)) ConvertError("'%s' 不是有效的浮点数值", s);
    return c;
}
Currency StrToCurr(const std::string& s) { return StrToCurr(s, FormatSettings); }
Currency StrToCurrDef(const std::string& s, Currency def, const TFormatSettings& settings)
{
    Currency c;
    return TryStrToCurr(s, c, settings) ? c : def;
}
Currency StrToCurrDef(const std::string& s, Currency def) { return StrToCurrDef(s, def, FormatSettings); }

// ---- rounding ---------------------------------------------------------------------------

namespace {
void CheckIntegral(double v)
{
    // Only values in [-2^63, 2^63) convert; NaN, infinities and anything outside raise EInvalidOp.
    if (std::isnan(v) || std::isinf(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw EInvalidOp("无效的浮点运算");
}
}

int64_t Round(double value)
{
    // Example: Round(2.5) is 2 and Round(3.5) is 4.
    double r = std::nearbyint(value);   // the default mode takes halves to even
    CheckIntegral(r);
    return static_cast<int64_t>(r);
}

int64_t Trunc(double value)
{
    // Truncates toward zero: -1.7 gives -1.
    double t = std::trunc(value);
    CheckIntegral(t);
    return static_cast<int64_t>(t);
}

double Int(double value) { return std::trunc(value); }
// The fraction keeps the sign: Frac(-1.25) is -0.25.
double Frac(double value) { return value - std::trunc(value); }

// ---- system errors -----------------------------------------------------------------

std::string SysErrorMessage(int errorCode)
{
    // Common errno values get fixed texts; EACCES and EPERM share one, as do EBUSY and ETXTBSY,
    // EMFILE and ENFILE, ENXIO and ENODEV.
    switch (errorCode) {
    case ENOENT: return "系统找不到指定的文件。";
    case ENOTDIR: return "系统找不到指定的路径。";
    case EACCES:
    case EPERM: return "拒绝访问。";
    case EISDIR: return "这是一个文件夹,不能当作文件使用。";
    case EEXIST: return "文件已存在。";
    case ENOSPC: return "磁盘空间不足。";
    case EDQUOT: return "超出磁盘配额。";
    case EROFS: return "介质受写入保护。";
    case EBUSY:
    case ETXTBSY: return "另一个程序正在使用此文件,进程无法访问。";
    case EMFILE:
    case ENFILE: return "打开的文件过多。";
    case ENAMETOOLONG: return "文件名或扩展名太长。";
    case EIO: return "由于 I/O 设备错误,无法运行此项请求。";
    case ENOMEM: return "内存不足,无法完成此操作。";
    case EINVAL: return "参数错误。";
    case EFBIG: return "文件太大。";
    case ENXIO:
    case ENODEV: return "系统找不到指定的设备。";
    // Any other code gets the C library's text.
    default: return std::strerror(errorCode);
    }
}
