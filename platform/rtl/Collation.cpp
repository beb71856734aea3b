// The Chinese collation of a zh-CN system, for the "locale-aware" comparison
// routines of TextUtils.h. The school's users expect names in pinyin order
// for every character (not only the commonest), Latin letters before Chinese
// and ordered by letter, with case and width deciding only between texts
// otherwise alike. The collation library carries the pinyin data; the only
// tailoring here is the order of the scripts: the Chinese tailoring puts Han
// first, a Chinese office expects Latin first (as the school's database
// server orders).
#include "TextUtils.h"

#include <unicode/ucol.h>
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
UCollator* OpenCollator(UCollationStrength strength)
{
    UErrorCode e = U_ZERO_ERROR;
    TCollatorPtr c(ucol_open("zh_CN", &e));   // falls back to "zh", the pinyin order
    if (U_FAILURE(e) || !c) return nullptr;
    const int32_t reorder[] = {UCOL_REORDER_CODE_NONE};   // scripts in their common order
    ucol_setReorderCodes(c.get(), reorder, 1, &e);
    ucol_setStrength(c.get(), strength);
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

// Two collators built once for the process: case and width told apart
// (tertiary strength) and ignored (secondary). Opening one loads and
// tailors the rules, which costs far more than a comparison.
struct TMasters {
    TCollatorPtr Exact{OpenCollator(UCOL_TERTIARY)};
    TCollatorPtr Folded{OpenCollator(UCOL_SECONDARY)};
};

const TMasters& Masters()
{
    static const TMasters m;
    return m;
}

// Each thread compares with its own clones: a clone is cheap, and no thread
// then depends on how far the library promises that one collator may serve
// several threads at once.
struct TThreadCollators {
    TCollatorPtr Exact{CloneCollator(Masters().Exact.get())};
    TCollatorPtr Folded{CloneCollator(Masters().Folded.get())};
};

UCollator* Collator(bool caseSensitive)
{
    thread_local TThreadCollators t;
    return caseSensitive ? t.Exact.get() : t.Folded.get();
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
    UCollator* c = Collator(caseSensitive);
    if (!c) return caseSensitive ? Sign(CompareStr(s1, s2)) : Sign(CompareText(s1, s2));
    UErrorCode e = U_ZERO_ERROR;
    int r = ucol_strcollUTF8(c, s1.data(), Len(s1.size()), s2.data(), Len(s2.size()), &e);
    if (U_FAILURE(e)) return caseSensitive ? Sign(CompareStr(s1, s2)) : Sign(CompareText(s1, s2));
    return r;
}

int Collate(bool caseSensitive, std::u16string_view s1, std::u16string_view s2)
{
    UCollator* c = Collator(caseSensitive);
    if (!c) {
        const std::string a = Utf16ToUtf8(s1), b = Utf16ToUtf8(s2);
        return caseSensitive ? Sign(CompareStr(a, b)) : Sign(CompareText(a, b));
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
    UCollator* c = Collator(caseSensitive);
    if (!c) return GbkSortKey(s, !caseSensitive);   // the order of the fallback above
    const std::u16string u = Utf8ToUtf16(s);
    const UChar* p = reinterpret_cast<const UChar*>(u.data());
    // Chinese names need a few bytes per character; one try is usually enough.
    std::string key(u.size() * 4 + 16, '\0');
    int32_t n = ucol_getSortKey(c, p, Len(u.size()), reinterpret_cast<uint8_t*>(key.data()), Len(key.size()));
    if (n > Len(key.size())) {
        key.resize(size_t(n));
        n = ucol_getSortKey(c, p, Len(u.size()), reinterpret_cast<uint8_t*>(key.data()), Len(key.size()));
    }
    // The key ends with its terminating zero byte, which keeps it apart from
    // the tie-break that follows.
    key.resize(n > 0 ? size_t(n) : 0);
    if (caseSensitive) key.append(s);   // the tie-break of AnsiCompareStr
    return key;
}
