/*
 * Converts between calendar dates, times of day and TDateTime day counts, formats moments with
 * letter patterns and parses text back, all under a TFormatSettings. Encoding counts whole days
 * from 0001-01-01 and shifts them by DateDelta. Decoding goes back through TTimeStamp, which
 * splits a moment into a day number and milliseconds once, so every part comes from the same
 * rounding. FormatDateTime decodes the moment a single time, walks the pattern, and recurses at
 * most two levels into the formats named in the settings. The parsers share a small scanner, read
 * a date, a time, or a date then a time, and reject any text left over.
 */
#include "DateUtils.h"
#include "HostServices.h"

#include <cmath>
#include <cstring>

const uint16_t MonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

namespace {

// Whole milliseconds per day for the exact integer arithmetic of TTimeStamp; MSecsPerDay from the
// header is used where fractions of a day are computed.
constexpr int64_t MSecsPerDayI = 86400000;

// A moment as whole days since 0001-01-01 (day 1) and milliseconds of the
// day. The time is rounded to the millisecond before the split, so a moment a
// hair before midnight is the next day; before 1899-12-30 the absolute value
// of the fraction is the time.
struct TTimeStamp {
    int64_t Date = 0;
    // Milliseconds into the day, 0 .. 86399999 once ToTimeStamp has carried a full day.
    int64_t Time = 0;
};

// Declared ahead because ToTimeStamp, defined first, checks its input with it.
bool ValidDateTime(TDateTime dt);

TTimeStamp ToTimeStamp(TDateTime dt)
{
    // A non-finite or out-of-range moment gives Date 0 and Time 0, which DecodeDays reads as year,
    // month and day 0.
    if (!ValidDateTime(dt)) return {};
    // The fraction alone is scaled, so the time rounds at the right
    // millisecond whatever the size of the day count; a time that rounds to
    // a whole day carries into the day.
    double whole = std::trunc(dt);
    int64_t days = static_cast<int64_t>(whole);
    int64_t t = 0;
    // A date without a time of day (most of those stored) has nothing to round.
    if (dt != whole) {
        long double ms = std::nearbyintl(std::fabs(static_cast<long double>(dt - whole)) * 86400000.0L);
        t = static_cast<int64_t>(ms);
        // For dt = 1.9999999999 the fraction is 86399999.99 ms, which rounds to 86400000, so this
        // carry makes it day 2 at 00:00:00.000.
        if (t >= MSecsPerDayI) {
            t -= MSecsPerDayI;
            days += dt < 0 ? -1 : 1;
        }
    }
    TTimeStamp ts;
    // DateDelta moves the TDateTime day count onto the count where 0001-01-01 is day 1, the form
    // DecodeDays and DayOfWeek take.
    ts.Date = days + DateDelta;
    ts.Time = t;
    return ts;
}

bool ValidDateTime(TDateTime dt)
{
    // 0001-01-01 .. 9999-12-31
    return std::isfinite(dt) && dt >= -693593.0 && dt < 2958466.0;
}

// Peels off whole 400-year cycles of 146097 days, then centuries of 36524, four-year groups of
// 1461 and single years of 365, adding the years each stands for; what remains is the zero-based
// day of the year.
void DecodeDays(int64_t days /* since 0001-01-01, day 1 */, int& year, int& month, int& day)
{
    // Day 0 and below, which is what an invalid moment yields, decode to year, month and day 0.
    if (days <= 0) {
        year = month = day = 0;
        return;
    }
    int64_t t = days - 1;
    int y = 1;
    const int d400 = 146097, d100 = 36524, d4 = 1461;
    y += static_cast<int>(t / d400) * 400;
    t %= d400;
    int64_t i = t / d100;
    int64_t dd = t % d100;
    // The last century of a cycle holds one extra day, so the cycle's last day divides into 4
    // centuries; folding it back keeps it in year 400. Example: day 146097 gives t = 146096, i = 4
    // becomes 3 with dd = 36524, and the later steps reach 0400-12-31.
    if (i == 4) {
        --i;
        dd += d100;
    }
    y += static_cast<int>(i) * 100;
    y += static_cast<int>(dd / d4) * 4;
    dd %= d4;
    i = dd / 365;
    dd %= 365;
    // Likewise the last day of a four-year group divides into 4 whole years; it is day 366 of the
    // group's leap year.
    if (i == 4) {
        --i;
        dd += 365;
    }
    y += static_cast<int>(i);
    const uint16_t* table = MonthDays[IsLeapYear(y) ? 1 : 0];
    int m = 1;
    // Each full month before dd is subtracted, leaving the zero-based day of the month.
    while (dd >= table[m]) {
        dd -= table[m];
        ++m;
    }
    year = y;
    month = m;
    day = static_cast<int>(dd) + 1;
}

}   // namespace

bool IsLeapYear(int year)
{
    // Gregorian rule: 1900 is not leap, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    // An out-of-range month gives 0 instead of reading outside the table; DaysInMonth gets this
    // for an invalid moment, whose month decodes to 0.
    if (month < 1 || month > 12) return 0;
    return MonthDays[IsLeapYear(year) ? 1 : 0][month];
}

int DaysInMonth(TDateTime dt)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    return DaysInAMonth(y, m);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& dt)
{
    // Years 1..9999 match the range ValidDateTime accepts.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInAMonth(year, month)) return false;
    const uint16_t* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    int64_t d = day;
    // d counts days with 0001-01-01 as day 1: the day itself, the full months before it, then 365
    // per earlier year plus one per earlier leap year. Example: 0001-03-01 gives 1 + 31 + 28 = 60.
    for (int i = 1; i < month; ++i) d += table[i];
    int64_t y = year - 1;
    d += y * 365 + y / 4 - y / 100 + y / 400;
    dt = static_cast<double>(d - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& dt)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // The parts are summed in milliseconds and divided by a day's worth, giving a fraction in [0,
    // 1).
    dt = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& dt)
{
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
    // A date before the epoch is negative and holds its time as the absolute fraction, so the time
    // is subtracted: day -1 at 06:00 is -1.25.
    dt = d >= 0 ? d + t : d - t;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt)) throw EConvertError("日期编码的参数无效");
    return dt;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime dt;
    if (!TryEncodeTime(hour, min, sec, msec, dt)) throw EConvertError("时间编码的参数无效");
    return dt;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, min, sec, msec);
    // The date is checked first, so invalid date and time arguments raise the date's error.
    return d >= 0 ? d + t : d - t;
}

void DecodeDate(TDateTime dt, uint16_t& year, uint16_t& month, uint16_t& day)
{
    int y = 0, m = 0, d = 0;
    // Only a valid moment is decoded; any other reads as 0-0-0.
    if (ValidDateTime(dt)) DecodeDays(ToTimeStamp(dt).Date, y, m, d);
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime dt, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec)
{
    // An invalid moment reads as midnight.
    int64_t t = ValidDateTime(dt) ? ToTimeStamp(dt).Time : 0;
    // Example: t = 45296789 gives 12:34:56.789.
    hour = static_cast<uint16_t>(t / 3600000);
    min = static_cast<uint16_t>(t / 60000 % 60);
    sec = static_cast<uint16_t>(t / 1000 % 60);
    msec = static_cast<uint16_t>(t % 1000);
}

void DecodeDateTime(TDateTime dt, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& min, uint16_t& sec, uint16_t& msec)
{
    // The moment is split once for both halves.
    int y = 0, m = 0, d = 0;
    int64_t t = 0;
    // Same guard as DecodeDate and DecodeTime, so an invalid moment reads as 0-0-0 00:00:00.000.
    if (ValidDateTime(dt)) {
        const TTimeStamp ts = ToTimeStamp(dt);
        DecodeDays(ts.Date, y, m, d);
        t = ts.Time;
    }
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
    hour = static_cast<uint16_t>(t / 3600000);
    min = static_cast<uint16_t>(t / 60000 % 60);
    sec = static_cast<uint16_t>(t / 1000 % 60);
    msec = static_cast<uint16_t>(t % 1000);
}

int DayOfWeek(TDateTime dt)
{
    // Day 1 (0001-01-01) gives 1 % 7 + 1 = 2, and each later day moves the result on by one,
    // wrapping after 7. An invalid moment has Date 0 and gives 1.
    int64_t d = ToTimeStamp(dt).Date;
    int r = static_cast<int>(d % 7);
    if (r < 0) r += 7;
    return r + 1;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }
// For a negative moment the result is negative as well: TimeOf(-1.25) is -0.25.
TDateTime TimeOf(TDateTime dt) { return dt - std::trunc(dt); }

int YearOf(TDateTime dt)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}
int MonthOf(TDateTime dt)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}
int DayOf(TDateTime dt)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

TDateTime IncMonth(TDateTime dt, int months)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    // In 64 bits: a month count near the ends of int must not wrap into a
    // valid-looking date.
    int64_t total = int64_t(y) * 12 + (m - 1) + months;
    // A total below 12 means year 0 and one from 120000 means year 10000, both outside 1..9999;
    // EncodeDate's failure supplies the usual EConvertError.
    if (total < 12 || total >= int64_t(10000) * 12) EncodeDate(0, 1, 1);   // raises
    int ny = static_cast<int>(total / 12);
    int nm = static_cast<int>(total % 12) + 1;
    // Clamps the day to the new month's length: 2024-01-31 plus one month is 2024-02-29.
    int nd = std::min<int>(d, DaysInAMonth(ny, nm));
    TDateTime r = EncodeDate(ny, nm, nd);
    // Keep the time of day (its absolute value, as negative dates hold it).
    double t = std::fabs(dt - std::trunc(dt));
    return r >= 0 ? r + t : r - t;
}

TDateTime IncDay(TDateTime dt, int days) { return dt + days; }

TDateTime StartOfTheMonth(TDateTime dt)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    // Midnight of the month's first day.
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt)
{
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    // The last millisecond of the month's last day.
    return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

int DaysBetween(TDateTime now, TDateTime then)
{
    // Half a millisecond of slack: the difference of two moments one day
    // apart may come out a hair below 1 in binary.
    // A span that is not a number raises as Trunc does; one beyond the
    // range of int gives its largest value rather than a wrapped one.
    int64_t days = Trunc(std::fabs(now - then) + 0.5 / MSecsPerDay);
    return days > INT32_MAX ? INT32_MAX : static_cast<int>(days);
}

// ---- FormatDateTime ----------------------------------------------------------------

char* PutPaddedDigits(char* out, unsigned v, int width)
{
    // Digits are produced lowest first into tmp, padded with zeros up to width, then copied out
    // reversed. out gets no terminator; the returned pointer is one past the last digit. Example:
    // v = 7, width 3 writes 007.
    char tmp[10];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    // Width is capped at tmp's 10 places, the most a 32-bit unsigned needs.
    if (width > 10) width = 10;
    while (n < width) tmp[n++] = '0';
    while (n) *out++ = tmp[--n];
    return out;
}

namespace {

// The number in at least that many digits, zeros put before it (also
// before a minus sign, as the text of a negative number is padded whole).
void AppendPadded(std::string& out, int v, int digits)
{
    // Example: -5 in 3 digits gives 0-5.
    if (v < 0) {
        std::string s = std::to_string(v);
        if (static_cast<int>(s.size()) < digits) out.append(size_t(digits) - s.size(), '0');
        out += s;
        return;
    }
    // buf holds the at most 10 characters PutPaddedDigits writes; append takes the range up to the
    // end it returns.
    char buf[12];
    out.append(buf, PutPaddedDigits(buf, unsigned(v), digits));
}

// Format letters are ASCII; no byte of another text becomes one.
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool StartsWithNoCase(const std::string& s, size_t pos, const char* what)
{
    // what must be lower case, as only the text side is folded.
    size_t n = std::strlen(what);
    if (pos + n > s.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[pos + i])) != what[i]) return false;
    return true;
}

// A moment split into its parts once for the whole format, the formats it
// names (the short date of 'c', say) included.
struct TMomentParts {
    // Kept for the weekday names, which DayOfWeek derives from the moment itself.
    TDateTime Dt;
    uint16_t Year, Month, Day, Hour, Min, Sec, MSec;
    explicit TMomentParts(TDateTime dt) : Dt(dt) { DecodeDateTime(dt, Year, Month, Day, Hour, Min, Sec, MSec); }
};

void AppendDateTime(std::string& out, const std::string& fmt, const TMomentParts& parts,
                    const TFormatSettings& fs, int level)
{
    const TDateTime dt = parts.Dt;
    const uint16_t year = parts.Year, month = parts.Month, day = parts.Day, hour = parts.Hour, min = parts.Min,
                   sec = parts.Sec, msec = parts.MSec;
    // Starts as a non-letter, so an M at the start of the format is the month.
    char lastToken = ' ';
    size_t i = 0;
    const size_t n = fmt.size();
    // An am/pm marker anywhere in the format (outside quotes) puts every hour
    // of it on the 12-hour clock.
    bool use12Hour = false;
    {
        char q = 0;
        for (size_t p = 0; p < n && !use12Hour; ++p) {
            char ch = fmt[p];
            if (q) {
                if (ch == q) q = 0;
            } else if (ch == '\'' || ch == '"') {
                q = ch;
            } else if (ch == 'a' || ch == 'A') {
                use12Hour = StartsWithNoCase(fmt, p, "am/pm") || StartsWithNoCase(fmt, p, "a/p") ||
                            StartsWithNoCase(fmt, p, "ampm");
            }
        }
    }
    // Called after the first letter has been consumed, so it starts at 1 and advances i over
    // further copies of token in either case: for yyyy it returns 4.
    auto count = [&](char token) {
        int c = 1;
        while (i < n && UpperAscii(fmt[i]) == token) {
            ++c;
            ++i;
        }
        return c;
    };
    while (i < n) {
        char starter = fmt[i++];
        char token = UpperAscii(starter);
        if (token >= 'A' && token <= 'Z') {
            // Only letters update lastToken, so in h:mm the colon leaves H as the last token and
            // mm reads as minutes.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            int c = count('Y');
            // y and yy give two digits of the year (2024 gives 24); three or more give four.
            if (c <= 2) AppendPadded(out, year % 100, 2);
            else AppendPadded(out, year, 4);
            break;
        }
        case 'G': {
            count('G');
            // The one era of the Gregorian calendar.
            out += "公元";
            break;
        }
        case 'E': {
            int c = count('E');
            AppendPadded(out, year, c >= 2 ? 2 : 1);
            break;
        }
        case 'M': {
            int c = count('M');
            // One or two M give the number, three the short name, four or more the long name;
            // month 0 from an invalid moment prints no name.
            if (c <= 2) AppendPadded(out, month, c);
            else if (month >= 1 && month <= 12)
                out += c == 3 ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
            break;
        }
        case 'D': {
            int c = count('D');
            switch (c) {
            case 1:
            case 2: AppendPadded(out, day, c); break;
            // DayOfWeek returns 1..7, so 1 is subtracted to index the seven names.
            case 3: out += fs.ShortDayNames[DayOfWeek(dt) - 1]; break;
            case 4: out += fs.LongDayNames[DayOfWeek(dt) - 1]; break;
            case 5:
                // Five d give the short date format and six or more the long one. level stops
                // after two nested formats, so a setting that names itself cannot loop.
                if (level < 2) AppendDateTime(out, fs.ShortDateFormat, parts, fs, level + 1);
                break;
            default:
                if (level < 2) AppendDateTime(out, fs.LongDateFormat, parts, fs, level + 1);
                break;
            }
            break;
        }
        case 'H': {
            int c = count('H');
            int h = hour;
            if (use12Hour) {
                // On the 12-hour clock 0 becomes 12 and 13..23 become 1..11.
                if (h == 0) h = 12;
                else if (h > 12) h -= 12;
            }
            AppendPadded(out, h, c >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            // A minute token that began as M is counted in M, so both letters of hh:mm are read; n
            // and nn are counted as N.
            int c = count(starter == 'm' || starter == 'M' ? 'M' : 'N');
            AppendPadded(out, min, c >= 2 ? 2 : 1);
            break;
        }
        case 'S': {
            int c = count('S');
            AppendPadded(out, sec, c >= 2 ? 2 : 1);
            break;
        }
        case 'Z': {
            int c = count('Z');
            // z gives the milliseconds unpadded, zz or more three digits: 7 ms prints as 007.
            AppendPadded(out, msec, c >= 2 ? 3 : 1);
            break;
        }
        case 'T': {
            int c = count('T');
            // t gives the short time format, tt or more the long one.
            if (level < 2)
                AppendDateTime(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, parts, fs, level + 1);
            break;
        }
        case 'C': {
            count('C');
            if (level < 2) {
                AppendDateTime(out, fs.ShortDateFormat, parts, fs, level + 1);
                // Milliseconds alone do not show: the long time format has none.
                if (hour != 0 || min != 0 || sec != 0) {
                    out += ' ';
                    AppendDateTime(out, fs.LongTimeFormat, parts, fs, level + 1);
                }
            }
            break;
        }
        case 'A': {
            size_t p = i - 1;
            if (StartsWithNoCase(fmt, p, "am/pm")) {
                // am/pm and a/p print the format's own letters, so their case is kept: AM/PM at
                // 13:00 prints PM. ampm prints the settings' strings, and any other a is copied as
                // written.
                out += hour >= 12 ? fmt.substr(p + 3, 2) : fmt.substr(p, 2);
                i = p + 5;
            } else if (StartsWithNoCase(fmt, p, "a/p")) {
                out += hour >= 12 ? fmt[p + 2] : fmt[p];
                i = p + 3;
            } else if (StartsWithNoCase(fmt, p, "ampm")) {
                out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
                i = p + 4;
            } else {
                out += starter;
            }
            break;
        }
        case '/':
            // A zero separator prints nothing.
            if (fs.DateSeparator) out += fs.DateSeparator;
            break;
        case ':':
            if (fs.TimeSeparator) out += fs.TimeSeparator;
            break;
        case '\'':
        case '"': {
            // Quoted text is copied without its quotes; a missing closing quote takes the rest of
            // the format.
            size_t end = fmt.find(starter, i);
            if (end == std::string::npos) end = n;
            out.append(fmt, i, end - i);
            i = end < n ? end + 1 : n;
            break;
        }
        default:
            out += starter;
            break;
        }
    }
}

}   // namespace

std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& settings)
{
    std::string out;
    // An empty format means c: the short date, plus the long time when the time is not midnight.
    AppendDateTime(out, format.empty() ? std::string("c") : format, TMomentParts(dt), settings, 0);
    return out;
}
std::string FormatDateTime(const std::string& format, TDateTime dt)
{
    return FormatDateTime(format, dt, FormatSettings);
}
// ddddd is the short date format, tt the long time format, and c the two together.
std::string DateToStr(TDateTime dt, const TFormatSettings& s) { return FormatDateTime("ddddd", dt, s); }
std::string DateToStr(TDateTime dt) { return DateToStr(dt, FormatSettings); }
std::string TimeToStr(TDateTime dt, const TFormatSettings& s) { return FormatDateTime("tt", dt, s); }
std::string TimeToStr(TDateTime dt) { return TimeToStr(dt, FormatSettings); }
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& s) { return FormatDateTime("c", dt, s); }
std::string DateTimeToStr(TDateTime dt) { return DateTimeToStr(dt, FormatSettings); }

// ---- parsing -------------------------------------------------------------------------

namespace {

struct TScanner {
    // A reference: the scanned string must outlive the scanner.
    const std::string& S;
    size_t Pos = 0;

    // Only spaces are skipped, not tabs or other blanks.
    void Blanks()
    {
        while (Pos < S.size() && S[Pos] == ' ') ++Pos;
    }
    // Reads a run of digits after any spaces. length counts every digit read, while value stops
    // growing at 99999 so a long run cannot overflow. False when no digit follows.
    bool Number(int& value, int& length)
    {
        Blanks();
        size_t start = Pos;
        int64_t v = 0;
        while (Pos < S.size() && std::isdigit(static_cast<unsigned char>(S[Pos]))) {
            if (v < 100000) v = v * 10 + (S[Pos] - '0');
            ++Pos;
        }
        length = static_cast<int>(Pos - start);
        if (length == 0) return false;
        value = v > 99999 ? 99999 : static_cast<int>(v);
        return true;
    }
    bool Char(char c)
    {
        Blanks();
        if (Pos < S.size() && S[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Case-insensitive; an empty t never matches, so an empty AM or PM string in the settings
    // never counts as found.
    bool Text(const std::string& t)
    {
        if (t.empty()) return false;
        Blanks();
        if (Pos + t.size() > S.size()) return false;
        for (size_t k = 0; k < t.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(S[Pos + k])) !=
                std::toupper(static_cast<unsigned char>(t[k])))
                return false;
        Pos += t.size();
        return true;
    }
    bool AtEnd()
    {
        Blanks();
        return Pos >= S.size();
    }
};

enum TDateOrder { doMDY, doDMY, doYMD };

// The first E, Y, M or D in the short date format decides: dd/mm/yyyy gives doDMY, yyyy-mm-dd
// gives doYMD, and a format with none of them gives doMDY.
TDateOrder DateOrderOf(const std::string& fmt)
{
    for (char c : fmt) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'E':
        case 'Y': return doYMD;
        case 'M': return doMDY;
        case 'D': return doDMY;
        default: break;
        }
    }
    return doMDY;
}

bool ScanDate(TScanner& sc, TDateTime& date, const TFormatSettings& fs)
{
    int n1, n2, n3, l1, l2, l3;
    TDateOrder order = DateOrderOf(fs.ShortDateFormat);
    // At least two numbers joined by the date separator are needed; a third after another
    // separator completes the date.
    if (!(sc.Number(n1, l1) && sc.Char(fs.DateSeparator) && sc.Number(n2, l2))) return false;
    int y, m, d;
    if (sc.Char(fs.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        int yearLen;
        switch (order) {
        case doMDY: y = n3; yearLen = l3; m = n1; d = n2; break;
        case doDMY: y = n3; yearLen = l3; m = n2; d = n1; break;
        default: y = n1; yearLen = l1; m = n2; d = n3; break;
        }
        // A year of one or two digits is placed by the century window. Example: in 2024 with
        // window 50, current is 1974, so 05 becomes 1905, which is below 1974 and so becomes 2005,
        // while 80 becomes 1980. With window 0, 05 becomes 2005.
        if (yearLen <= 2) {
            int current = YearOf(ClockNow()) - fs.TwoDigitYearCenturyWindow;
            y += current / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < current) y += 100;
        }
    } else {
        // With two numbers the year comes from the clock; day and month follow the format's order,
        // and YMD reads them as month then day.
        y = YearOf(ClockNow());
        if (order == doDMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    // An optional period after the date is consumed, then spaces.
    sc.Char('.');
    sc.Blanks();
    // Impossible dates such as day 31 of a 30-day month or month 13 fail here.
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(TScanner& sc, TDateTime& time, const TFormatSettings& fs)
{
    int baseHour = -1;
    // An AM or PM marker may come before the hour or, when none did, after the time; the settings'
    // strings are tried first, then plain AM and PM.
    if (sc.Text(fs.TimeAMString) || sc.Text("AM")) baseHour = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text("PM")) baseHour = 12;
    int hour, min = 0, sec = 0, msec = 0, len;
    if (!sc.Number(hour, len)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(min, len)) return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec, len)) return false;
            if (sc.Char(fs.DecimalSeparator)) {
                if (!sc.Number(msec, len)) return false;
                // The digits are a fraction of the second: ".5" is 500 ms.
                std::string digits = sc.S.substr(sc.Pos - len, len);
                digits.resize(3, '0');
                msec = std::stoi(digits.substr(0, 3));
            }
        }
    }
    if (baseHour < 0) {
        if (sc.Text(fs.TimeAMString) || sc.Text("AM")) baseHour = 0;
        else if (sc.Text(fs.TimePMString) || sc.Text("PM")) baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1..12. 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes
        // 13.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    sc.Blanks();
    return TryEncodeTime(hour, min, sec, msec, time);
}

}   // namespace

bool TryStrToDate(const std::string& s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner sc{s};
    TDateTime d;
    // The date must take the whole string, trailing spaces aside.
    if (!ScanDate(sc, d, settings) || !sc.AtEnd()) return false;
    value = d;
    return true;
}
bool TryStrToDate(const std::string& s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings); }

TDateTime StrToDate(const std::string& s, const TFormatSettings& settings)
{
    TDateTime d;
    if (!TryStrToDate(s, d, settings)) throw EConvertError("'" + s + "' 不是有效的日期");
    return d;
}
TDateTime StrToDate(const std::string& s) { return StrToDate(s, FormatSettings); }
TDateTime StrToDateDef(const std::string& s, TDateTime def, const TFormatSettings& settings)
{
    TDateTime d;
    // The Def variants return def on any parse failure instead of raising.
    return TryStrToDate(s, d, settings) ? d : def;
}
TDateTime StrToDateDef(const std::string& s, TDateTime def) { return StrToDateDef(s, def, FormatSettings); }

bool TryStrToTime(const std::string& s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner sc{s};
    TDateTime t;
    if (!ScanTime(sc, t, settings) || !sc.AtEnd()) return false;
    value = t;
    return true;
}
bool TryStrToTime(const std::string& s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings); }

TDateTime StrToTime(const std::string& s, const TFormatSettings& settings)
{
    TDateTime t;
    if (!TryStrToTime(s, t, settings)) throw EConvertError("'" + s + "' 不是有效的时间");
    return t;
}
TDateTime StrToTime(const std::string& s) { return StrToTime(s, FormatSettings); }
TDateTime StrToTimeDef(const std::string& s, TDateTime def, const TFormatSettings& settings)
{
    TDateTime t;
    return TryStrToTime(s, t, settings) ? t : def;
}
TDateTime StrToTimeDef(const std::string& s, TDateTime def) { return StrToTimeDef(s, def, FormatSettings); }

bool TryStrToDateTime(const std::string& s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner sc{s};
    TDateTime d, t = 0;
    if (ScanDate(sc, d, settings)) {
        if (!sc.AtEnd()) {
            if (!ScanTime(sc, t, settings) || !sc.AtEnd()) return false;
        }
        // A date alone has time 0; a following time is joined by the same sign rule as
        // TryEncodeDateTime.
        value = d >= 0 ? d + t : d - t;
        return true;
    }
    // Without a date, the whole string is read again from its start as a time.
    return TryStrToTime(s, value, settings);
}
bool TryStrToDateTime(const std::string& s, TDateTime& value)
{
    return TryStrToDateTime(s, value, FormatSettings);
}
TDateTime StrToDateTime(const std::string& s, const TFormatSettings& settings)
{
    TDateTime v;
    if (!TryStrToDateTime(s, v, settings)) throw EConvertError("'" + s + "' 不是有效的日期时间");
    return v;
}
TDateTime StrToDateTime(const std::string& s) { return StrToDateTime(s, FormatSettings); }
TDateTime StrToDateTimeDef(const std::string& s, TDateTime def, const TFormatSettings& settings)
{
    TDateTime v;
    return TryStrToDateTime(s, v, settings) ? v : def;
}
TDateTime StrToDateTimeDef(const std::string& s, TDateTime def)
{
    return StrToDateTimeDef(s, def, FormatSettings);
}

// ---- now ----------------------------------------------------------------------------------

TDateTime Now() { return ClockNow(); }
// Midnight of the current day.
TDateTime Date() { return std::trunc(ClockNow()); }
TDateTime Time()
{
    // Rebuilt from its parts, so the time carries no error of the day count.
    uint16_t h, n, s, ms;
    DecodeTime(ClockNow(), h, n, s, ms);
    return EncodeTime(h, n, s, ms);
}
