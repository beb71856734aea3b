#include "fs_iansi.h"

#include "Exceptions.h"
#include "TextUtils.h"
#include "fs_itools.h"

#include <algorithm>
#include <cstring>

namespace fs_iansi {

namespace {

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A byte as a code point of its own: U+10FF00 + the byte, from the end of
// the last private-use plane. Values keep only bytes above 127 this way
// (lone bytes); the byte form below marks every byte of a double-byte
// character as well.
constexpr unsigned char kMarkLead = 0xF4, kMarkSecond = 0x8F, kMarkThird = 0xBC;

void AppendByte(std::string& out, unsigned char b)
{
    out += char(kMarkLead);
    out += char(kMarkSecond);
    out += char(kMarkThird + (b >> 6));
    out += char(0x80 | (b & 0x3F));
}

// The byte a marker at s[i] stands for, or -1 when none starts there.
int MarkedByte(std::string_view s, size_t i)
{
    if (i + 3 >= s.size() || static_cast<unsigned char>(s[i]) != kMarkLead ||
        static_cast<unsigned char>(s[i + 1]) != kMarkSecond)
        return -1;
    const unsigned char c = static_cast<unsigned char>(s[i + 2]), d = static_cast<unsigned char>(s[i + 3]);
    if (c < kMarkThird || c > kMarkThird + 3 || (d & 0xC0) != 0x80) return -1;
    return ((c - kMarkThird) << 6) | (d & 0x3F);
}

[[noreturn]] void TooLong(const std::string& routine, int64_t length)
{
    throw Exception((routine.empty() ? std::string() : routine + ": ") + fs_itools::SStringTooLong +
                    std::to_string(length) + fs_itools::SStringTooLongMax + std::to_string(kMaxLength) + " 字节");
}

// Raises when a joined to b would pass kMaxLength bytes (UTF-8 is never
// shorter than the 8-bit form, so most texts are passed at a glance).
void CheckJoined(const std::string& routine, std::string_view a, std::string_view b)
{
    if (int64_t(a.size()) + int64_t(b.size()) <= kMaxLength) return;
    const int64_t n = int64_t(Length(a)) + Length(b);
    if (n > kMaxLength) TooLong(routine, n);
}

// The byte form: every byte of the 8-bit form is one code point (a byte
// below 128 as itself, the trail byte of a character included, every other
// byte as its marker), so the character-counted routines of the run-time
// library count, cut and find bytes: 'B' is found as the trail byte of 珺
// (AC 42) and 形 (D0 CE) across 中文 (D6 D0 CE C4), as in the 8-bit text.
// A character GBK lacks stays one code point.
std::string ToBytes(std::string_view s)
{
    const std::string gbk = Utf8ToGbk(s);
    std::string out;
    out.reserve(s.size() * 3);
    size_t g = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Offset(s.substr(i), 2);   // this character's UTF-8 bytes
        const unsigned char b = g < gbk.size() ? static_cast<unsigned char>(gbk[g]) : 0;
        if (n == 1) {
            out += s[i];
            ++g;
        } else if (MarkedByte(s, i) >= 0) {
            out.append(s.substr(i, n));   // a lone byte (its '?' in gbk)
            ++g;
        } else if (IsGbkLeadByte(b) && g + 1 < gbk.size()) {
            AppendByte(out, b);
            const unsigned char trail = static_cast<unsigned char>(gbk[g + 1]);
            if (trail < 0x80) out += char(trail);
            else AppendByte(out, trail);
            g += 2;
        } else {
            // A single-byte character beyond ASCII is its byte; one GBK
            // lacks (its '?') stays as it is.
            if (b != '?') AppendByte(out, b);
            else out.append(s.substr(i, n));
            ++g;
        }
        i += n;
    }
    return out;
}

// 8-bit bytes to a value: whole characters decoded, lone bytes marked.
void DecodeRun(std::string_view run, std::string& out)
{
    if (IsValidGbk(run)) {
        out += GbkToUtf8(run);
        return;
    }
    for (size_t i = 0; i < run.size();) {
        const unsigned char c = static_cast<unsigned char>(run[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        if (IsGbkLeadByte(c) && i + 1 < run.size()) {
            const std::string_view pair = run.substr(i, 2);
            if (IsValidGbk(pair)) {
                out += GbkToUtf8(pair);
                i += 2;
                continue;
            }
        }
        const std::string_view one = run.substr(i, 1);
        if (IsValidGbk(one)) out += GbkToUtf8(one);
        else AppendByte(out, c);
        ++i;
    }
}

// The byte form back to a value.
std::string FromBytes(std::string_view u)
{
    std::string out, run;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size();) {
        const unsigned char c = static_cast<unsigned char>(u[i]);
        if (c < 0x80) {
            run += char(c);
            ++i;
            continue;
        }
        const int b = MarkedByte(u, i);
        if (b >= 0) {
            run += char(b);
            i += 4;
            continue;
        }
        if (!run.empty()) {
            DecodeRun(run, out);
            run.clear();
        }
        const size_t n = Utf8Offset(u.substr(i), 2);
        out.append(u.substr(i, n));
        i += n;
    }
    if (!run.empty()) DecodeRun(run, out);
    return out;
}

[[noreturn]] void IndexError(int index)
{
    throw Exception(fs_itools::FormatMsg(fs_itools::SIndexOutOfBounds, std::to_string(index)));
}

}  // namespace

bool HasLoneByte(std::string_view s)
{
    for (size_t i = s.find(char(kMarkLead)); i != std::string_view::npos; i = s.find(char(kMarkLead), i + 1))
        if (MarkedByte(s, i) >= 0) return true;
    return false;
}

std::string Byte(unsigned char b)
{
    std::string out;
    if (b < 0x80) out += char(b);
    else DecodeRun(std::string_view(reinterpret_cast<const char*>(&b), 1), out);
    return out;
}

std::string FromAnsi(std::string_view bytes)
{
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    DecodeRun(bytes, out);
    return out;
}

std::string ToAnsi(std::string_view s)
{
    if (!HasLoneByte(s)) return Utf8ToGbk(s);
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t i = 0; i < s.size();) {
        const int b = MarkedByte(s, i);
        if (b < 0) {
            i += Utf8Offset(s.substr(i), 2);
            continue;
        }
        out += Utf8ToGbk(s.substr(from, i - from));
        out += char(b);
        i += 4;
        from = i;
    }
    out += Utf8ToGbk(s.substr(from));
    return out;
}

std::string ToHost(std::string_view s)
{
    if (!HasLoneByte(s)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (MarkedByte(s, i) >= 0) {
            out += '?';
            i += 4;
        } else {
            out += s[i];
            ++i;
        }
    }
    return out;
}

Variant ValueToHost(const Variant& v)
{
    const TVarType t = v.VType();
    if (t == varString || t == varOleStr) {
        if (!HasLoneByte(v.RawString())) return v;
        return t == varString ? Variant(ToHost(v.RawString())) : Variant::FromWide(ToHost(v.RawString()));
    }
    if (!v.IsArray() || VarArrayDimCount(v) != 1) return v;
    Variant r = v;
    for (int i = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1); i <= hi; ++i) {
        const Variant e = VarArrayGet(v, {i});
        const TVarType et = e.VType();
        if (((et == varString || et == varOleStr) && HasLoneByte(e.RawString())) || e.IsArray())
            VarArrayPut(r, ValueToHost(e), {i});
    }
    return r;
}

std::string Normalize(std::string_view s)
{
    if (!HasLoneByte(s)) return std::string(s);
    return FromBytes(ToBytes(s));
}

std::string Concat(std::string_view a, std::string_view b)
{
    CheckJoined("", a, b);
    // Only a lone byte at the end of a may make a character with what follows.
    size_t k = a.size();
    while (k >= 4 && MarkedByte(a, k - 4) >= 0) k -= 4;
    std::string out(a.substr(0, k));
    if (k == a.size()) {
        out.append(b);
        return out;
    }
    out += FromBytes(ToBytes(a.substr(k)) + ToBytes(b));
    return out;
}

void Append(std::string& a, std::string_view b)
{
    const size_t n = a.size();
    if (n >= 4 && MarkedByte(a, n - 4) >= 0) {
        a = Concat(a, b);
        return;
    }
    CheckJoined("", a, b);
    a.append(b);
}

int Compare(std::string_view a, std::string_view b)
{
    if (!HasLoneByte(a) && !HasLoneByte(b)) return CompareStr(a, b);
    const std::string x = ToAnsi(a), y = ToAnsi(b);
    const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    if (c) return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

int Length(std::string_view s) { return IsAscii(s) ? static_cast<int>(s.size()) : GbkLength(s); }

std::string Copy(std::string_view s, int from, int count)
{
    if (IsAscii(s)) return ::Copy(s, from, count);
    return FromBytes(::Copy(ToBytes(s), from, count));
}

int Pos(std::string_view sub, std::string_view s)
{
    if (IsAscii(s) && IsAscii(sub)) return ::Pos(sub, s);
    return ::Pos(ToBytes(sub), ToBytes(s));
}

void Delete(std::string& s, int from, int count)
{
    if (IsAscii(s)) {
        ::Delete(s, from, count);
        return;
    }
    std::string u = ToBytes(s);
    ::Delete(u, from, count);
    s = FromBytes(u);
}

void Insert(std::string_view source, std::string& s, int pos)
{
    CheckJoined("Insert", s, source);
    if (IsAscii(s) && IsAscii(source)) {
        ::Insert(source, s, pos);
        return;
    }
    std::string u = ToBytes(s);
    ::Insert(ToBytes(source), u, pos);
    s = FromBytes(u);
}

void SetLength(std::string& s, int len)
{
    if (len > kMaxLength) TooLong("SetLength", len);
    const int cur = Length(s);
    if (len <= 0) s.clear();
    else if (len < cur) s = Copy(s, 1, len);
    else s.append(size_t(len - cur), ' ');
}

std::string CharAt(std::string_view s, int index)
{
    if (index < 1 || index > Length(s)) IndexError(index);
    return Copy(s, index, 1);
}

void PutCharAt(std::string& s, int index, std::string_view value)
{
    if (index < 1 || index > Length(s)) IndexError(index);
    if (IsAscii(s) && IsAscii(value)) {
        if (value.empty()) s.erase(size_t(index - 1), 1);
        else s[size_t(index - 1)] = value[0];
        return;
    }
    const std::string v = ToBytes(value);
    std::string u = ToBytes(s);
    const size_t a = Utf8Offset(u, index), b = Utf8Offset(u, index + 1);
    u.replace(a, b - a, v.substr(0, Utf8Offset(v, 2)));
    s = FromBytes(u);
}

std::string Chr(int code) { return Byte(static_cast<unsigned char>(code & 0xFF)); }

uint8_t Ord(std::string_view s)
{
    if (s.empty()) throw EConvertError(fs_itools::SOrdOfEmpty);
    if (static_cast<unsigned char>(s[0]) < 0x80) return static_cast<unsigned char>(s[0]);
    if (const int b = MarkedByte(s, 0); b >= 0) return uint8_t(b);
    return static_cast<unsigned char>(Utf8ToGbk(s.substr(0, Utf8Offset(s, 2)))[0]);
}

std::string ShortString(std::string_view s) { return Copy(s, 1, 255); }

std::string Format(const std::string& fmt, const std::vector<TVarRec>& args)
{
    bool ascii = IsAscii(fmt);
    for (const TVarRec& a : args)
        if (a.VType == TVarRec::vtString) ascii = ascii && IsAscii(a.VString);
    if (ascii) return ::Format(fmt, args);
    std::vector<TVarRec> bytes = args;
    for (TVarRec& a : bytes)
        if (a.VType == TVarRec::vtString) a.VString = ToBytes(a.VString);
    try {
        return FromBytes(::Format(ToBytes(fmt), bytes));
    } catch (Exception& e) {
        // The message quotes the format.
        e.SetMessage(ToHost(FromBytes(e.Message())));
        throw;
    }
}

}  // namespace fs_iansi
