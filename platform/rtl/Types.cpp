/*
 * Implements the rectangle and point helpers, the rounding MulDiv, and the colour routines
 * declared alongside. Rectangles are half-open: Left and Top lie inside, Right and Bottom outside,
 * and a rectangle with a non-positive width or height counts as empty in the intersection and
 * union helpers. System colours are read through a replaceable provider guarded by a mutex, with a
 * built-in table when none is set. Colour names come from one 52-entry table that serves lookups
 * both ways, and StringToColor falls back to integer parsing when no name matches.
 */
#include "Types.h"
#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

TPoint Point(int x, int y) { return {x, y}; }
// Each coordinate is narrowed to int16_t, so values outside -32768..32767 wrap modulo 65536 (70000
// becomes 4464).
TSmallPoint SmallPoint(int x, int y) { return {int16_t(x), int16_t(y)}; }
TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
// Width and height are added to the origin: Bounds(10, 20, 30, 40) gives Right 40 and Bottom 60,
// and a negative width yields a rectangle that IsRectEmpty reports as empty.
TRect Bounds(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

// The division truncates toward zero, so Left 10 and Right 21 give X 15, and Left -21 and Right
// -10 give X -15.
TPoint CenterPoint(const TRect& r)
{
    // Halves the sum in 64 bits so that wide rectangles do not overflow.
    return {int((int64_t(r.Left) + r.Right) / 2), int((int64_t(r.Top) + r.Bottom) / 2)};
}

bool PtInRect(const TRect& r, const TPoint& p)
{
    // For Rect(0, 0, 10, 10), the point (9, 9) is inside and the point (10, 5) is not.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

bool EqualRect(const TRect& a, const TRect& b) { return a == b; }

bool IntersectRect(TRect& dest, const TRect& a, const TRect& b)
{
    // The overlap takes the larger near edges and the smaller far edges: (0,0,10,10) with
    // (5,5,20,20) gives (5,5,10,10), while (0,0,10,10) with (10,0,20,10) gives a zero-width
    // rectangle that counts as empty.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(r)) {
        dest = TRect{};
        return false;
    }
    dest = r;
    return true;
}

bool UnionRect(TRect& dest, const TRect& a, const TRect& b)
{
    // An empty input is skipped rather than merged, so an all-zero rectangle next to (5,5,8,8)
    // gives (5,5,8,8), not (0,0,8,8).
    if (IsRectEmpty(a)) {
        dest = IsRectEmpty(b) ? TRect{} : b;
    } else if (IsRectEmpty(b)) {
        dest = a;
    } else {
        dest = TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                     std::max(a.Bottom, b.Bottom)};
    }
    return !IsRectEmpty(dest);
}

bool OffsetRect(TRect& r, int dx, int dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
    // Always reports success; the edges move with plain int addition.
    return true;
}

// A negative dx or dy shrinks the rectangle; (10,10,20,20) inflated by 2 and 3 becomes
// (8,7,22,23).
bool InflateRect(TRect& r, int dx, int dy)
{
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
    return true;
}

// Forwards to the wide form; the int divisor is widened to 64 bits on the way.
int MulDiv(int a, int b, int c) { return MulDivWide(a, b, c); }

int MulDivWide(int a, int b, int64_t c)
{
    if (c == 0) return -1;
    int64_t p = int64_t(a) * b;
    int64_t d = c;
    // Moves the divisor's sign onto the product so that the rounding below only divides by a
    // positive d.
    if (d < 0) {
        p = -p;
        d = -d;
    }
    // Round half away from zero.
    int64_t q = p >= 0 ? (p + d / 2) / d : (p - d / 2) / d;
    // The accepted range is symmetric, ±2147483647; anything outside it returns -1, the same value
    // used for a zero divisor.
    if (q > 2147483647 || q < -2147483647) return -1;
    return int(q);
}

// ---- system colours ----------------------------------------------------------

namespace {

// The classic desktop scheme, used until the GUI installs the real colours.
constexpr std::array<TColorRef, COLOR_ENDCOLORS + 1> kDefaultSysColors = {
    RGB(200, 200, 200),   // scroll bar
    RGB(0, 128, 128),     // background
    RGB(10, 36, 106),     // active caption
    RGB(128, 128, 128),   // inactive caption
    RGB(212, 208, 200),   // menu
    RGB(255, 255, 255),   // window
    RGB(0, 0, 0),         // window frame
    RGB(0, 0, 0),         // menu text
    RGB(0, 0, 0),         // window text
    RGB(255, 255, 255),   // caption text
    RGB(212, 208, 200),   // active border
    RGB(212, 208, 200),   // inactive border
    RGB(128, 128, 128),   // application workspace
    RGB(10, 36, 106),     // highlight
    RGB(255, 255, 255),   // highlight text
    RGB(212, 208, 200),   // button face
    RGB(128, 128, 128),   // button shadow
    RGB(128, 128, 128),   // gray text
    RGB(0, 0, 0),         // button text
    RGB(212, 208, 200),   // inactive caption text
    RGB(255, 255, 255),   // button highlight
    RGB(64, 64, 64),      // 3-D dark shadow
    RGB(212, 208, 200),   // 3-D light
    RGB(0, 0, 0),         // info text
    RGB(255, 255, 225),   // info background
    RGB(181, 181, 181),   // (unused index 25)
    RGB(0, 0, 128),       // hot light
    RGB(166, 202, 240),   // gradient active caption
    RGB(192, 192, 192),   // gradient inactive caption
    RGB(49, 106, 197),    // menu highlight
    RGB(236, 233, 216),   // menu bar
};

// Guards only gSysColorProvider; the default table is constant and is read without the lock.
std::mutex gSysColorLock;
// An empty function means that GetSysColor answers from kDefaultSysColors.
TSysColorProvider gSysColorProvider;

// One row of the name table: a colour value and its identifier text.
struct TColorName {
    TColor Value;
    const char* Name;
};

// The names in the class library's table order.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
// Holds the table at the 52 names that the header promises to ColorToIdent, IdentToColor and
// GetColorValues.
static_assert(std::size(kColorNames) == 52);

// Compares case-insensitively in the C locale and needs both strings to end together, so "clred"
// matches "clRed" but "clRe" and "clRedX" do not.
bool SameAscii(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return i == a.size() && b[i] == 0;
}

}   // namespace

void SetSysColorProvider(TSysColorProvider provider)
{
    std::lock_guard<std::mutex> g(gSysColorLock);
    gSysColorProvider = std::move(provider);
}

TColorRef GetSysColor(int index)
{
    // The provider is copied under the lock and called after it is released, so a provider that
    // calls SetSysColorProvider cannot deadlock, and a concurrent replacement cannot destroy the
    // function mid-call.
    TSysColorProvider p;
    {
        std::lock_guard<std::mutex> g(gSysColorLock);
        p = gSysColorProvider;
    }
    // An installed provider receives every index unchecked, including negative and out-of-range
    // ones.
    if (p) return p(index);
    if (index < 0 || index > COLOR_ENDCOLORS) return 0;
    return kDefaultSysColors[size_t(index)];
}

TColorRef ColorToRGB(TColor c)
{
    // A negative value has the high system-colour bits set; its low byte is the index, so
    // clBtnFace resolves through GetSysColor(15). clNone and clDefault are positive and are
    // returned unchanged.
    if (c < 0) return GetSysColor(c & 0xFF);
    return TColorRef(c);
}

bool ColorToIdent(TColor c, std::string& ident)
{
    // The search stops at the first match in table order; values shared with names outside the
    // table, such as clLtGray, come back under the table's name ("clSilver").
    for (const auto& n : kColorNames)
        if (n.Value == c) {
            ident = n.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const std::string& ident, TColor& c)
{
    for (const auto& n : kColorNames)
        if (SameAscii(ident, n.Name)) {
            c = n.Value;
            return true;
        }
    return false;
}

std::string ColorToString(TColor c)
{
    std::string s;
    if (ColorToIdent(c, s)) return s;
    char buf[16];
    // A colour without a name prints as eight hex digits of its bit pattern, so SysColor(25) gives
    // "$FF000019" and 0x123456 gives "$00123456".
    std::snprintf(buf, sizeof buf, "$%.8X", uint32_t(c));
    return buf;
}

TColor StringToColor(const std::string& s)
{
    TColor c;
    // Names are tried first; none of them begins with a digit, sign or "$", so they never clash
    // with the numeric forms below.
    if (IdentToColor(s, c)) return c;
    // A number as the integer parser reads it: decimal, or hex after "$" or "0x".
    const char* p = s.c_str();
    bool neg = false;
    while (*p == ' ') ++p;
    // The sign may come before the "$" or "0x" prefix, so "-$10" reads as -16.
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    int base = 10;
    if (*p == '$') {
        base = 16;
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Only blanks before the sign are skipped, and the first character after the prefix must be a
    // hex digit; an empty string, or text with trailing blanks (which later leaves *end non-zero),
    // raises the error.
    if (!std::isxdigit((unsigned char)*p)) throw EConvertError("'" + s + "' 不是有效的整数值");
    char* end = nullptr;
    unsigned long long v = std::strtoull(p, &end, base);
    // Hex accepts the full 32-bit pattern, while decimal accepts -2147483648..2147483647; strtoull
    // overflow returns its maximum, which exceeds either limit.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (neg ? 0x80000000ull : 0x7FFFFFFFull);
    if (*end != 0 || v > limit) throw EConvertError("'" + s + "' 不是有效的整数值");
    // The 64-bit result is cut to its low 32 bits: "-1" gives 0xFFFFFFFF, which reads back as
    // TColor -1, and "$FF00000F" gives clBtnFace.
    int64_t r = neg ? -int64_t(v) : int64_t(v);
    return TColor(uint32_t(r));
}

void GetColorValues(const std::function<void(const std::string&)>& proc)
{
    // The callback receives each name as a temporary std::string built from the table entry.
    for (const auto& n : kColorNames) proc(n.Name);
}
