// Any text through the run-time library's conversions: parsing numbers and
// dates, Format/FormatFloat/FormatDateTime with any format string, GBK and
// UTF-8 conversion and a variant's string conversions. A conversion raises
// an Exception or succeeds; what parses prints and parses back the same.
#include "fuzz_check.h"
#include "DateUtils.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Variants.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {


// Reads the first eight bytes as a double's bit pattern, so the fuzzer can reach NaN, infinities
// and denormals. Fewer than eight bytes give 0.
double Bits(const std::string& s)
{
    double d = 0;
    if (s.size() >= 8) std::memcpy(&d, s.data(), 8);
    return d;
}

// Each Try parser that accepts the text must also accept its own printed form. Integers must come
// back equal. A float only has to parse again, because FloatToStr may print fewer digits than the
// value holds.
void Numbers(const std::string& s)
{
    int i = 0;
    if (TryStrToInt(s, i)) Check(StrToInt(IntToStr(i)) == i, "int round trip");
    int64_t l = 0;
    if (TryStrToInt64(s, l)) Check(StrToInt64(IntToStr(l)) == l, "int64 round trip");
    double d = 0;
    // Infinities and NaN are left out of the float round trip.
    if (TryStrToFloat(s, d) && std::isfinite(d)) {
        double back = 0;
        Check(TryStrToFloat(FloatToStr(d), back), "FloatToStr parses back");
    }
    Currency c;
    if (TryStrToCurr(s, c)) {
        Currency back;
        // Currency is a fixed-point value, so its printed form must read back to exactly the same
        // amount.
        Check(TryStrToCurr(CurrToStr(c), back) && back == c, "currency round trip");
    }
    // The raising forms run on the same text. They may throw an Exception, but nothing else.
    try { StrToInt(s); } catch (const Exception&) {}
    try { StrToFloat(s); } catch (const Exception&) {}
    try { StrToCurr(s); } catch (const Exception&) {}
}

// A parsed date must print and parse back to the identical TDateTime. Times and date-times only
// have to parse back.
void Dates(const std::string& s)
{
    TDateTime dt = 0;
    if (TryStrToDate(s, dt)) {
        TDateTime back = 0;
        Check(TryStrToDate(DateToStr(dt), back) && back == dt, "date round trip");
    }
    if (TryStrToTime(s, dt)) {
        TDateTime back = 0;
        Check(TryStrToTime(TimeToStr(dt), back), "time parses back");
    }
    if (TryStrToDateTime(s, dt)) {
        TDateTime back = 0;
        Check(TryStrToDateTime(DateTimeToStr(dt), back), "date and time parse back");
    }
    try { StrToDate(s); } catch (const Exception&) {}
    try { StrToDateTime(s); } catch (const Exception&) {}
}

// Tries the format string against several argument lists: a mixed one, one of integers for "*"
// widths and precisions, and an empty one, so that a specifier with no argument is exercised.
void Formats(const std::string& fmt, const std::string& rest)
{
    double d = Bits(rest);
    // An integer of the input's own, for widths and precisions from "*".
    int k = 0;
    // With 12 or more bytes, bytes 8 to 11 become k. Shorter input leaves k at 0.
    if (rest.size() >= 12) std::memcpy(&k, rest.data() + 8, 4);
    try { Format(fmt, {42, "文本", 2.5, int64_t(-7), 'c', Currency::FromRaw(12345)}); } catch (const Exception&) {}
    try { Format(fmt, {k, k, "文本", k, 2.5}); } catch (const Exception&) {}
    try { Format(fmt, {}); } catch (const Exception&) {}
    try { FormatFloat(fmt, d); } catch (const Exception&) {}
    try { FormatFloat(fmt, -1234.5678); } catch (const Exception&) {}
    try { FormatCurr(fmt, Currency::FromRaw(-987654321)); } catch (const Exception&) {}
    try { FormatDateTime(fmt, 45000.75); } catch (const Exception&) {}
    try { FormatDateTime(fmt, d); } catch (const Exception&) {}
    try { FloatToStr(d); } catch (const Exception&) {}
}

// Converts the bytes between GBK, UTF-8 and UTF-16 and calls the GBK-aware length, truncate, copy
// and byte-type helpers on them. It checks that decoding GBK always yields valid UTF-8.
void Text(const std::string& s)
{
    std::string u = GbkToUtf8(s);
    Check(IsValidUtf8(u), "GBK decodes to valid UTF-8");
    // Only input that IsValidGbk accepts is held to the round trip back to the same bytes.
    if (IsValidGbk(s)) Check(Utf8ToGbk(u) == s || !IsValidUtf8(u), "GBK round trip");
    std::string g = Utf8ToGbk(s);
    GbkLength(s);
    GbkTruncate(s, int(s.size() / 2));
    GbkCopy(s, int(s.size() % 5), int(s.size() / 3));
    for (int i = 0; i < int(g.size()); ++i) ByteType(g, i);
    std::u16string w = Utf8ToUtf16(s);
    // Only valid UTF-8 input has to survive the trip through UTF-16 unchanged.
    if (IsValidUtf8(s)) Check(Utf16ToUtf8(w) == s, "UTF-16 round trip");
    // Reinterprets the bytes as UTF-16 code units, dropping an odd last byte, so unpaired
    // surrogates reach Utf16ToUtf8.
    Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(s.data()), s.size() / 2));
    AnsiUpperCase(s);
    AnsiCompareText(s, u);
    Length(s);
    Copy(s, 2, 3);
}

// Converts a string variant to each listed type and then to text. A conversion may raise an
// Exception for text it cannot take.
void Variants(const std::string& s)
{
    Variant v(s);
    try { v.AsInteger(); } catch (const Exception&) {}
    try { v.AsInt64(); } catch (const Exception&) {}
    try { v.AsDouble(); } catch (const Exception&) {}
    try { v.AsCurrency(); } catch (const Exception&) {}
    try { v.AsDate(); } catch (const Exception&) {}
    try { v.AsBoolean(); } catch (const Exception&) {}
    for (TVarType t : {varSmallint, varInteger, varSingle, varDouble, varCurrency, varDate, varBoolean,
                       varByte, varWord, varLongWord, varInt64, varOleStr, varString}) {
        try {
            Variant c = VarAsType(v, t);
            VarToStr(c);
        } catch (const Exception&) {}
    }
    Variant w = Variant::FromWide(s);
    VarToStr(w);
    // A date variant built from raw bits can hold a value far outside any calendar, so printing it
    // may raise.
    Variant d = Variant::FromDate(Bits(s));
    try { VarToStr(d); } catch (const Exception&) {}
}

}  // namespace

// The first byte picks the test by its value mod 5. The rest is cut at its first NUL into head and
// tail. For bytes 2, '%', 'd', 0 followed by eight more bytes, Formats gets "%d" and those eight
// bytes. The text test takes the whole rest, NULs included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Empty input has no selector byte and is skipped.
    if (size < 1) return 0;
    std::string s(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t cut = s.find('\0');
    std::string head = cut == std::string::npos ? s : s.substr(0, cut);
    std::string tail = cut == std::string::npos ? std::string() : s.substr(cut + 1);
    switch (data[0] % 5) {
        case 0: Numbers(head); break;
        case 1: Dates(head); break;
        case 2: Formats(head, tail); break;
        case 3: Text(s); break;
        case 4: Variants(head); break;
    }
    return 0;
}
