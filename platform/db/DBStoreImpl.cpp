#include "DBStoreImpl.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The kind byte of a stored value.
enum : uint8_t {
    kEmpty, kNull, kFalse, kTrue, kInt32, kInt64, kDouble, kDate, kCurrency, kText, kWide,
    kSmallint, kShortInt, kByte, kWord, kLongWord, kSingle, kTimeStamp, kBcd, kError, kAside,
    // Integers that fit in one, two or three bytes, and dates of whole days
    // (most of those a list holds), in fewer bytes.
    kInt32In1, kInt32In2, kInt32In3, kDateDays
};

constexpr size_t kBlockSize = size_t(1) << 16;
// Rows past the first megabyte go into blocks of two megabytes mapped on a
// boundary of their size and offered to the system as huge pages: writing a
// large set's rows then takes a few page faults in place of one per four
// kilobytes, and faults, not copying, are what filling fresh memory costs.
constexpr size_t kLargeBlockSize = size_t(2) << 20;
constexpr size_t kLargeFrom = kLargeBlockSize / 2;

// At most this many bytes.
constexpr size_t kMaxCountBytes = 10;

uint8_t* PutCount(uint8_t* out, uint64_t n)
{
    while (n >= 0x80) {
        *out++ = uint8_t(n) | 0x80;
        n >>= 7;
    }
    *out++ = uint8_t(n);
    return out;
}

uint64_t GetCount(const uint8_t*& p)
{
    // Most counts (a text's length, a row's values) take one byte.
    if (*p < 0x80) return *p++;
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t b = *p++;
        n |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return n;
    }
}

template <class T> uint8_t* PutRaw(uint8_t* out, T v)
{
    std::memcpy(out, &v, sizeof(T));
    return out + sizeof(T);
}

uint8_t* PutInt32(uint8_t* out, int32_t n)
{
    if (n >= INT8_MIN && n <= INT8_MAX) {
        *out++ = kInt32In1;
        return PutRaw(out, int8_t(n));
    }
    if (n >= INT16_MIN && n <= INT16_MAX) {
        *out++ = kInt32In2;
        return PutRaw(out, int16_t(n));
    }
    if (n >= -(1 << 23) && n < (1 << 23)) {
        *out++ = kInt32In3;
        const uint32_t u = uint32_t(n);
        *out++ = uint8_t(u);
        *out++ = uint8_t(u >> 8);
        *out++ = uint8_t(u >> 16);
        return out;
    }
    *out++ = kInt32;
    return PutRaw(out, n);
}

uint8_t* PutDate(uint8_t* out, double d)
{
    // A whole day comes back as the same double (a negative zero would not).
    if (d >= INT32_MIN && d <= INT32_MAX && double(int32_t(d)) == d && !(d == 0 && std::signbit(d))) {
        *out++ = kDateDays;
        return PutRaw(out, int32_t(d));
    }
    *out++ = kDate;
    return PutRaw(out, d);
}

uint8_t* PutText(uint8_t* out, uint8_t kind, std::string_view t)
{
    *out++ = kind;
    out = PutCount(out, t.size());
    if (!t.empty()) std::memcpy(out, t.data(), t.size());
    return out + t.size();
}

template <class T> T GetRaw(const uint8_t*& p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// The bytes of the payload that follows a kind byte of fixed size; -1 for
// texts and aside values (and any byte that is no kind).
constexpr int8_t FixedSizeOf(uint8_t kind)
{
    switch (kind) {
    case kEmpty: case kNull: case kFalse: case kTrue: return 0;
    case kShortInt: case kByte: case kInt32In1: return 1;
    case kSmallint: case kWord: case kInt32In2: return 2;
    case kInt32In3: return 3;
    case kInt32: case kLongWord: case kSingle: case kError: case kDateDays: return 4;
    case kInt64: case kDouble: case kDate: case kCurrency: case kTimeStamp: case kBcd: return 8;
    default: return -1;
    }
}

// Looked up rather than switched on: skipping values is the inner loop of
// reading a row.
struct TFixedSizes {
    int8_t Of[256];
    constexpr TFixedSizes() : Of{}
    {
        for (int k = 0; k < 256; ++k) Of[k] = FixedSizeOf(uint8_t(k));
    }
};
constexpr TFixedSizes kFixedSizes;

inline int FixedSize(uint8_t kind) { return kFixedSizes.Of[kind]; }

}  // namespace

void TRowBlockRelease::operator()(uint8_t* p) const
{
    if (MappedSize) munmap(p, MappedSize);
    else delete[] p;
}

TRowStore::TBlock TRowStore::NewBlock(size_t atLeast, bool large)
{
    TBlock b;
    if (large) {
        const size_t size = (atLeast + kLargeBlockSize - 1) / kLargeBlockSize * kLargeBlockSize;
        // One block more is mapped than is kept, so that a boundary of the
        // block size falls inside; the pieces before and after it go back.
        void* raw = mmap(nullptr, size + kLargeBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            auto* base = static_cast<uint8_t*>(raw);
            const uintptr_t at = (reinterpret_cast<uintptr_t>(base) + kLargeBlockSize - 1) & ~uintptr_t(kLargeBlockSize - 1);
            auto* aligned = reinterpret_cast<uint8_t*>(at);
            const size_t head = size_t(aligned - base);
            if (head) munmap(base, head);
            if (kLargeBlockSize - head) munmap(aligned + size, kLargeBlockSize - head);
            madvise(aligned, size, MADV_HUGEPAGE);
            b.Data = std::unique_ptr<uint8_t[], TRowBlockRelease>(aligned, TRowBlockRelease{size});
            b.Size = size;
            return b;
        }
        // Without a mapping the heap serves, in small blocks.
    }
    b.Size = std::max(atLeast, kBlockSize);
    b.Data = std::unique_ptr<uint8_t[], TRowBlockRelease>(new uint8_t[b.Size], TRowBlockRelease{});
    return b;
}

void TRowStore::ReleaseSpare()
{
    if (FBlocks.empty()) return;
    TBlock& b = FBlocks.back();
    if (!b.Data.get_deleter().MappedSize) return;
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t from = (b.Used + page - 1) / page * page;
    // Rows written here later fault their pages in afresh.
    if (from < b.Size) madvise(b.Data.get() + from, b.Size - from, MADV_DONTNEED);
}

void TRowStore::clear()
{
    ForgetCursor();
    FRows.clear();
    FRows.shrink_to_fit();
    FBlocks.clear();
    FAside.clear();
    FHeld = FStale = 0;
}

size_t TRowStore::EncodedBound(const TRowValues& values, const TRowTexts* texts)
{
    // A kind byte and a count or at most eight bytes per value, and a text's bytes.
    size_t n = kMaxCountBytes + values.size() * (1 + kMaxCountBytes);
    for (size_t i = 0; i < values.size(); ++i) {
        if (texts && i < texts->size() && (*texts)[i]) n += (*texts)[i]->size();
        else if (values[i].VType() == varString || values[i].VType() == varOleStr) n += values[i].RawString().size();
    }
    return n;
}

uint8_t* TRowStore::Encode(const TRowValues& values, const TRowTexts* texts, const TRowWideTexts* wide,
                           uint8_t* out)
{
    out = PutCount(out, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (texts && i < texts->size() && (*texts)[i]) {
            out = PutText(out, wide && i < wide->size() && (*wide)[i] ? kWide : kText, *(*texts)[i]);
            continue;
        }
        const Variant& v = values[i];
        switch (v.VType()) {
        case varEmpty: *out++ = kEmpty; break;
        case varNull: *out++ = kNull; break;
        case varBoolean: *out++ = v.RawBool() ? kTrue : kFalse; break;
        case varInteger: out = PutInt32(out, int32_t(v.RawInt())); break;
        case varInt64: *out++ = kInt64; out = PutRaw(out, int64_t(v.RawInt())); break;
        case varDouble: *out++ = kDouble; out = PutRaw(out, v.RawDouble()); break;
        case varDate: out = PutDate(out, v.RawDouble()); break;
        case varCurrency: *out++ = kCurrency; out = PutRaw(out, int64_t(v.RawInt())); break;
        case varSmallint: *out++ = kSmallint; out = PutRaw(out, int16_t(v.RawInt())); break;
        case varShortInt: *out++ = kShortInt; out = PutRaw(out, int8_t(v.RawInt())); break;
        case varByte: *out++ = kByte; out = PutRaw(out, uint8_t(v.RawInt())); break;
        case varWord: *out++ = kWord; out = PutRaw(out, uint16_t(v.RawInt())); break;
        case varLongWord: *out++ = kLongWord; out = PutRaw(out, uint32_t(v.RawInt())); break;
        case varSingle: *out++ = kSingle; out = PutRaw(out, float(v.RawDouble())); break;
        case varSQLTimeStamp: *out++ = kTimeStamp; out = PutRaw(out, v.RawDouble()); break;
        case varFMTBcd: *out++ = kBcd; out = PutRaw(out, v.RawDouble()); break;
        case varError: *out++ = kError; out = PutRaw(out, int32_t(v.RawInt())); break;
        case varString:
        case varOleStr:
            out = PutText(out, v.VType() == varString ? kText : kWide, v.RawString());
            break;
        default:
            *out++ = kAside;
            out = PutCount(out, FAside.size());
            FAside.push_back(v);
            break;
        }
    }
    return out;
}

const uint8_t* TRowStore::Skip(const uint8_t* p)
{
    uint8_t kind = *p++;
    int n = FixedSize(kind);
    if (n >= 0) return p + n;
    uint64_t count = GetCount(p);
    return kind == kAside ? p : p + count;
}

size_t TRowStore::EncodedSize(const uint8_t* p)
{
    const uint8_t* start = p;
    uint64_t n = GetCount(p);
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t kind = *p++;
        int f = FixedSize(kind);
        if (f >= 0) {
            p += f;
            continue;
        }
        uint64_t count = GetCount(p);
        if (kind != kAside) p += count;
    }
    return size_t(p - start);
}

Variant TRowStore::Decode(const uint8_t*& p, const std::vector<Variant>& aside)
{
    uint8_t kind = *p++;
    switch (kind) {
    case kEmpty: return Variant();
    case kNull: return Null();
    case kFalse: return Variant(false);
    case kTrue: return Variant(true);
    case kInt32: return Variant(int(GetRaw<int32_t>(p)));
    case kInt32In1: return Variant(int(GetRaw<int8_t>(p)));
    case kInt32In2: return Variant(int(GetRaw<int16_t>(p)));
    case kInt32In3: {
        // Three bytes, the sign of the highest carried into the fourth.
        const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        p += 3;
        return Variant(int(int32_t(u << 8) >> 8));
    }
    case kDateDays: return Variant::FromDate(double(GetRaw<int32_t>(p)));
    case kInt64: return Variant::FromInt64(GetRaw<int64_t>(p));
    case kDouble: return Variant(GetRaw<double>(p));
    case kDate: return Variant::FromDate(GetRaw<double>(p));
    case kCurrency: return Variant(Currency::FromRaw(GetRaw<int64_t>(p)));
    case kSmallint: return Variant::FromSmallint(GetRaw<int16_t>(p));
    case kShortInt: return Variant::FromShortInt(GetRaw<int8_t>(p));
    case kByte: return Variant::FromByte(GetRaw<uint8_t>(p));
    case kWord: return Variant::FromWord(GetRaw<uint16_t>(p));
    case kLongWord: return Variant::FromLongWord(GetRaw<uint32_t>(p));
    case kSingle: return Variant::FromSingle(GetRaw<float>(p));
    case kTimeStamp: return Variant::FromSQLTimeStamp(GetRaw<double>(p));
    case kBcd: return Variant::FromBcd(GetRaw<double>(p));
    case kError: return Variant::FromError(GetRaw<int32_t>(p));
    case kText:
    case kWide: {
        size_t n = size_t(GetCount(p));
        std::string t(reinterpret_cast<const char*>(p), n);
        p += n;
        if (kind == kText) return Variant(std::move(t));
        // Made as text and retyped: the bytes are not copied again.
        return VarAsType(Variant(std::move(t)), varOleStr);
    }
    default:
        return aside[size_t(GetCount(p))];
    }
}

const uint8_t* TRowStore::Write(const TRowValues& values, const TRowTexts* texts, const TRowWideTexts* wide)
{
    // The row is written straight into the block; the bound leaves room for
    // its largest form, and only what it took counts as used.
    const size_t bound = EncodedBound(values, texts);
    if (FBlocks.empty() || FBlocks.back().Size - FBlocks.back().Used < bound) {
        // A row larger than a block gets a block of its own.
        FBlocks.push_back(NewBlock(bound, FHeld >= kLargeFrom));
    }
    TBlock& b = FBlocks.back();
    uint8_t* at = b.Data.get() + b.Used;
    const size_t n = size_t(Encode(values, texts, wide, at) - at);
    b.Used += n;
    FHeld += n;
    return at;
}

void TRowStore::push_back(const TRowValues& values, const TRowTexts* texts, const TRowWideTexts* wide)
{
    FRows.push_back(Write(values, texts, wide));
}

void TRowStore::pop_back()
{
    ForgetCursor();
    FStale += EncodedSize(FRows.back());
    FRows.pop_back();
}

TRowValues TRowStore::Row(size_t row) const
{
    return Values(FRows[row], FAside);
}

const uint8_t* TRowStore::Locate(size_t row, size_t slot) const
{
    const uint8_t* p;
    size_t at;
    if (row == FCursorRow && slot >= FCursorSlot) {
        if (slot >= FCursorCount) return nullptr;
        p = FCursorAt;
        at = FCursorSlot;
    } else {
        p = FRows[row];
        const size_t count = size_t(GetCount(p));
        if (slot >= count) return nullptr;
        FCursorRow = row;
        FCursorCount = count;
        at = 0;
    }
    for (; at < slot; ++at) p = Skip(p);
    FCursorSlot = slot;
    FCursorAt = p;
    return p;
}

Variant TRowStore::Get(size_t row, size_t slot) const
{
    const uint8_t* p = Locate(row, slot);
    return p ? Decode(p, FAside) : Null();
}

bool TRowStore::GetText(size_t row, size_t slot, std::string& out) const
{
    std::string_view text;
    if (!PeekText(row, slot, text)) return false;
    out.assign(text);
    return true;
}

bool TRowStore::PeekText(size_t row, size_t slot, std::string_view& out) const
{
    const uint8_t* p = Locate(row, slot);
    if (!p || (*p != kText && *p != kWide)) return false;
    ++p;
    const size_t n = size_t(GetCount(p));
    out = {reinterpret_cast<const char*>(p), n};
    return true;
}

void TRowStore::Set(size_t row, const TRowValues& values)
{
    ForgetCursor();
    FStale += EncodedSize(FRows[row]);
    FRows[row] = Write(values);
    if (FStale > kBlockSize && FStale * 2 > FHeld) Compact();
}

TRowValues TRowStore::Values(const uint8_t* p, const std::vector<Variant>& aside)
{
    TRowValues values(size_t(GetCount(p)));
    for (Variant& v : values) v = Decode(p, aside);
    return values;
}

void TRowStore::Compact()
{
    ForgetCursor();
    // Row by row from the old blocks into new ones.
    std::vector<TBlock> old;
    old.swap(FBlocks);
    std::vector<Variant> oldAside;
    oldAside.swap(FAside);
    FHeld = FStale = 0;
    for (const uint8_t*& p : FRows) p = Write(Values(p, oldAside));
}
