// The Chinese collation of a zh-CN system, for the "locale-aware" comparison
// routines of TextUtils.h. The school's users expect names in pinyin order
// for every character (not only the commonest), Latin letters before Chinese
// and ordered by letter, with case and width deciding only between texts
// otherwise alike. The collation library carries the pinyin data; the only
// tailoring here is the order of the scripts: the Chinese tailoring puts Han
// first, a Chinese office expects Latin first (as the school's database
// server orders).
//
// Ignoring case ignores case only: ａｂｃ and ABC stay two texts (width breaks
// their tie), as they do on the desktop the users know, so a sorted list
// ignoring case keeps both and a search for one does not find the other. The
// library weighs case and width on one level and cannot drop one without the
// other, so the texts are case-folded first and then compared with case and
// width told apart: what is left to tell is width (and the library's other
// tertiary marks, such as circled or superscript forms).
#include "TextUtils.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

std::string GbkSortKey(std::string_view s, bool fold);   // TextUtils.cpp

namespace {

struct TCollatorCloser {
    void operator()(UCollator* c) const { if (c) ucol_close(c); }
};
using TCollatorPtr = std::unique_ptr<UCollator, TCollatorCloser>;

// nullptr when the library cannot open any collator (the callers then fall
// back to GBK byte order, which still sorts common names by pinyin).
UCollator* OpenCollator()
{
    UErrorCode e = U_ZERO_ERROR;
    TCollatorPtr c(ucol_open("zh_CN", &e));   // falls back to "zh", the pinyin order
    if (U_FAILURE(e) || !c) return nullptr;
    const int32_t reorder[] = {UCOL_REORDER_CODE_NONE};   // scripts in their common order
    ucol_setReorderCodes(c.get(), reorder, 1, &e);
    ucol_setStrength(c.get(), UCOL_TERTIARY);   // case and width told apart
    // Normalisation lets texts typed with combining marks meet their
    // composed forms; the names the program holds are composed already, so
    // the check costs a scan only.
    ucol_setAttribute(c.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &e);
    if (U_FAILURE(e)) return nullptr;
    return c.release();
}

UCollator* CloneCollator(const UCollator* c)
{
    if (!c) return nullptr;
    UErrorCode e = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator* r = ucol_clone(c, &e);
#else
    UCollator* r = ucol_safeClone(c, nullptr, nullptr, &e);
#endif
    if (U_FAILURE(e)) { if (r) ucol_close(r); return nullptr; }
    return r;
}

// One collator built once for the process, case and width told apart
// (tertiary strength); comparisons ignoring case give it case-folded texts.
// Opening one loads and tailors the rules, which costs far more than a
// comparison.
const UCollator* Master()
{
    static const TCollatorPtr m{OpenCollator()};
    return m.get();
}

// Each thread compares with its own clone: a clone is cheap, and no thread
// then depends on how far the library promises that one collator may serve
// several threads at once.
UCollator* Collator()
{
    thread_local const TCollatorPtr t{CloneCollator(Master())};
    return t.get();
}

// Case and width ignored (the second level). Folding case changes nothing
// above the third level, so two texts that differ here compare the same way
// folded: ignoring case folds only the texts this finds alike, and texts of
// ASCII alone, whose third level is case only, are told here in full. Names
// of fields and variables are looked up by the thousand while a report is
// built, most of them found unlike here, without folded copies.
UCollator* SecondaryCollator()
{
    thread_local const TCollatorPtr t{[] {
        UCollator* c = CloneCollator(Master());
        if (c) ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }()};
    return t.get();
}

// The next code point of a text, negative for a malformed UTF-8 sequence
// (a lone surrogate of UTF-16 reads as itself).
UChar32 NextCollatedPoint(const char* s, int32_t& i, int32_t n)
{
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    if (p[i] < 0x80) return p[i++];
    UChar32 c;
    U8_NEXT(p, i, n, c);
    return c;
}

UChar32 NextCollatedPoint(const char16_t* p, int32_t& i, int32_t n)
{
    UChar32 c;
    U16_NEXT(p, i, n, c);
    return c;
}

void AppendFoldedPoint(std::string& buf, UChar32 c)
{
    uint8_t u[U8_MAX_LENGTH];
    int32_t k = 0;
    U8_APPEND_UNSAFE(u, k, c);
    buf.append(reinterpret_cast<const char*>(u), size_t(k));
}

void AppendFoldedPoint(std::u16string& buf, UChar32 c)
{
    if (U_IS_BMP(c)) {
        buf.push_back(char16_t(c));
    } else {
        buf.push_back(char16_t(U16_LEAD(c)));
        buf.push_back(char16_t(U16_TRAIL(c)));
    }
}

UChar32 FoldCodePoint(UChar32 c)
{
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0x2E80 && c < 0xA000) return c;   // Chinese and the like: no case
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// The text with every letter case-folded, one code point for one (simple
// folding: ß and the ligatures stay as they are, as does width: Ａ becomes ａ,
// never a). Answers the text itself when nothing changes (Chinese, digits,
// lower-case Latin), else the folded copy in buf. Malformed bytes are kept.
template <class Char>
std::basic_string_view<Char> FoldCase(std::basic_string_view<Char> s, std::basic_string<Char>& buf)
{
    const int32_t n = int32_t(std::min(s.size(), size_t(INT32_MAX)));
    int32_t i = 0;
    bool copying = false;
    while (i < n) {
        const int32_t at = i;
        const UChar32 c = NextCollatedPoint(s.data(), i, n);
        const UChar32 f = c < 0 ? c : FoldCodePoint(c);
        if (!copying) {
            if (f == c) continue;
            buf.assign(s.data(), size_t(at));
            copying = true;
        }
        if (f < 0) buf.append(s.data() + at, size_t(i - at));
        else AppendFoldedPoint(buf, f);
    }
    if (!copying) return s;
    buf.append(s.data() + n, s.size() - size_t(n));
    return buf;
}

inline int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int32_t Len(size_t n) { return n > size_t(INT32_MAX) ? INT32_MAX : int32_t(n); }

// Texts the collation finds alike but that are spelt differently (marks it
// ignores, malformed bytes) are still two texts: code point order (the
// order of the UTF-8 bytes) tells them apart, as the sort keys do.
int TieBreak(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }
int TieBreak(std::u16string_view a, std::u16string_view b)
{
    // UTF-16 code units sort surrogates before U+E000..U+FFFF; fixing that
    // up keeps the order the same as for the UTF-8 form.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (x == y) continue;
        auto fix = [](char16_t c) { return c >= 0xD800 ? char16_t(c >= 0xE000 ? c - 0x800 : c + 0x2000) : c; };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool IsAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

int Collate(bool caseSensitive, std::string_view s1, std::string_view s2)
{
    UCollator* c = Collator();
    if (!c) return caseSensitive ? Sign(CompareStr(s1, s2)) : Sign(CompareText(s1, s2));
    UErrorCode e = U_ZERO_ERROR;
    std::string f1, f2;
    if (!caseSensitive) {
        if (UCollator* second = SecondaryCollator()) {
            const int r = ucol_strcollUTF8(second, s1.data(), Len(s1.size()), s2.data(), Len(s2.size()), &e);
            if (U_SUCCESS(e) && (r != 0 || (IsAscii(s1) && IsAscii(s2)))) return r;
            e = U_ZERO_ERROR;
        }
        s1 = FoldCase<char>(s1, f1);
        s2 = FoldCase<char>(s2, f2);
    }
    int r = ucol_strcollUTF8(c, s1.data(), Len(s1.size()), s2.data(), Len(s2.size()), &e);
    if (U_FAILURE(e)) return caseSensitive ? Sign(CompareStr(s1, s2)) : Sign(CompareText(s1, s2));
    return r;
}

int Collate(bool caseSensitive, std::u16string_view s1, std::u16string_view s2)
{
    UCollator* c = Collator();
    if (!c) {
        const std::string a = Utf16ToUtf8(s1), b = Utf16ToUtf8(s2);
        return caseSensitive ? Sign(CompareStr(a, b)) : Sign(CompareText(a, b));
    }
    std::u16string f1, f2;
    if (!caseSensitive) {
        if (UCollator* second = SecondaryCollator()) {
            const int r = ucol_strcoll(second, reinterpret_cast<const UChar*>(s1.data()), Len(s1.size()),
                                       reinterpret_cast<const UChar*>(s2.data()), Len(s2.size()));
            if (r != 0) return r;
        }
        s1 = FoldCase<char16_t>(s1, f1);
        s2 = FoldCase<char16_t>(s2, f2);
    }
    return ucol_strcoll(c, reinterpret_cast<const UChar*>(s1.data()), Len(s1.size()),
                        reinterpret_cast<const UChar*>(s2.data()), Len(s2.size()));
}

template <class S> int CompareExact(S s1, S s2)
{
    if (s1 == s2) return 0;
    int r = Collate(true, s1, s2);
    return r ? r : TieBreak(s1, s2);
}

template <class S> int CompareFolded(S s1, S s2) { return s1 == s2 ? 0 : Collate(false, s1, s2); }

} // namespace

int AnsiCompareStr(std::string_view s1, std::string_view s2) { return CompareExact(s1, s2); }
int AnsiCompareText(std::string_view s1, std::string_view s2) { return CompareFolded(s1, s2); }

bool AnsiSameText(std::string_view s1, std::string_view s2)
{
    if (s1 == s2) return true;
    // Names of properties, fields and settings are nearly always ASCII:
    // letters and digits weigh alike in the collation and in ASCII case
    // folding, so those are told without it.
    if (IsAscii(s1) && IsAscii(s2)) {
        auto plain = [](std::string_view s) {
            for (char c : s) {
                unsigned char u = static_cast<unsigned char>(c);
                if (!((u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z'))) return false;
            }
            return true;
        };
        if (plain(s1) && plain(s2)) return SameText(s1, s2);
    }
    return AnsiCompareText(s1, s2) == 0;
}

int AnsiCompareWideStr(std::u16string_view s1, std::u16string_view s2) { return CompareExact(s1, s2); }
int AnsiCompareWideText(std::u16string_view s1, std::u16string_view s2) { return CompareFolded(s1, s2); }

std::string AnsiSortKey(std::string_view s, bool caseSensitive)
{
    UCollator* c = Collator();
    if (!c) return GbkSortKey(s, !caseSensitive);   // the order of the fallback above
    const std::u16string u = Utf8ToUtf16(s);
    std::u16string folded;
    const std::u16string_view t = caseSensitive ? std::u16string_view(u) : FoldCase<char16_t>(u, folded);
    const UChar* p = reinterpret_cast<const UChar*>(t.data());
    // Keys are made by the hundred thousand when a list is sorted: made on
    // the stack and copied out once at their size, a name's key is held in
    // the string itself, without an allocation.
    uint8_t buffer[256];
    int32_t n = ucol_getSortKey(c, p, Len(t.size()), buffer, int32_t(sizeof buffer));
    std::string key;
    key.reserve(size_t(std::max(n, 0)) + (caseSensitive ? s.size() : 0));
    if (n <= int32_t(sizeof buffer)) {
        key.assign(reinterpret_cast<const char*>(buffer), size_t(std::max(n, 0)));
    } else {
        key.resize(size_t(n));
        n = ucol_getSortKey(c, p, Len(t.size()), reinterpret_cast<uint8_t*>(key.data()), Len(key.size()));
        key.resize(size_t(std::max(n, 0)));
    }
    // The key ends with its terminating zero byte, which keeps it apart from
    // the tie-break that follows.
    if (caseSensitive) key.append(s);   // the tie-break of AnsiCompareStr
    return key;
}
