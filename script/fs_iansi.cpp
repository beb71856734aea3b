#include "fs_iansi.h"

#include "Exceptions.h"
#include "TextUtils.h"
#include "fs_itools.h"

#include <algorithm>

namespace fs_iansi {

namespace {

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Byte operations run on a form of the text in which every byte of a
// double-byte character is one code point of its own, taken from the end of
// the last private-use plane (U+10FF00 + the byte). The character-counted
// routines of the run-time library then count, cut and find bytes, and the
// bytes go back to text as GBK. ASCII, stray bytes and characters GBK lacks
// stay as they are (one code point, one byte).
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

std::string ToBytes(std::string_view s)
{
    const std::string gbk = Utf8ToGbk(s);
    std::string out;
    out.reserve(s.size() * 3);
    size_t g = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Offset(s.substr(i), 2);   // this character's UTF-8 bytes
        const unsigned char b = g < gbk.size() ? static_cast<unsigned char>(gbk[g]) : 0;
        if (n > 1 && IsGbkLeadByte(b) && g + 1 < gbk.size()) {
            AppendByte(out, b);
            AppendByte(out, static_cast<unsigned char>(gbk[g + 1]));
            g += 2;
        } else {
            // A marker in the text itself is a character GBK lacks: its '?'.
            if (MarkedByte(s, i) >= 0) out += '?';
            else out.append(s.substr(i, n));
            ++g;
        }
        i += n;
    }
    return out;
}

std::string FromBytes(std::string_view u)
{
    std::string out, run;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size();) {
        const int b = MarkedByte(u, i);
        if (b >= 0) {
            run += char(b);
            i += 4;
            continue;
        }
        if (!run.empty()) {
            out += GbkToUtf8(run);
            run.clear();
        }
        const size_t n = Utf8Offset(u.substr(i), 2);
        out.append(u.substr(i, n));
        i += n;
    }
    if (!run.empty()) out += GbkToUtf8(run);
    return out;
}

[[noreturn]] void IndexError(int index)
{
    throw Exception(fs_itools::FormatMsg(fs_itools::SIndexOutOfBounds, std::to_string(index)));
}

}  // namespace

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

std::string Chr(int code)
{
    const char b = char(code & 0xFF);
    if (static_cast<unsigned char>(b) < 0x80) return std::string(1, b);
    return GbkToUtf8(std::string_view(&b, 1));
}

uint8_t Ord(std::string_view s)
{
    if (s.empty()) throw EConvertError("Ord of an empty string");
    if (static_cast<unsigned char>(s[0]) < 0x80) return static_cast<unsigned char>(s[0]);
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
        e.SetMessage(FromBytes(e.Message()));
        throw;
    }
}

}  // namespace fs_iansi
