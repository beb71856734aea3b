/*
 * Keeps the values of records as raw byte buffers, one buffer per record, laid out by lists of
 * value definitions, and supplies a value type for each kind of cell that loads, stores, compares,
 * prints and streams it. A definitions list gives each kept definition a cell made of a flag byte
 * (non-zero when a value is stored), the value bytes, and a pointer slot for display text when
 * text is kept. The storage holds ordinary records at indices 0 and up and internal records at
 * negative indices, each with its own list, and every ordinary definition gets a twin in the
 * internal list. Buffers are allocated on first write and are grown or shrunk with realloc as
 * definitions are added or removed. Texts read in bulk while loading may be cut from a shared
 * arena that is reset when the ordinary records are cleared.
 */
#include "cxDataStorage.h"

#include "DateUtils.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "cxDataUtils.h"
#include "cxVariants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>

namespace {

// Cells sit at arbitrary offsets after a one-byte flag, so values are copied byte by byte instead
// of read through a cast pointer that could be misaligned.
template <class T> T Get(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
// Writes a value into possibly unaligned cell bytes, for the same reason as Get.
template <class T> void Put(void* p, T v) { std::memcpy(p, &v, sizeof(T)); }
// Three-way order that needs only operator<, for example Order(3, 5) is -1, Order(5, 3) is 1 and
// Order(4, 4) is 0; unlike subtraction it cannot overflow for wide integers.
template <class T> int Order(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Float order of the stored doubles: 0 when equal, 1 when the first is
// greater or equal (NaN included), else -1.
int FloatOrder(double a, double b)
{
    // Plus and minus zero compare equal here, so they give 0.
    if (a == b) return 0;
    return a < b ? -1 : 1;
}

}  // namespace

// ---- TcxValueType ---------------------------------------------------------------

bool TcxValueType::InheritsFrom(TcxValueTypeClass other) const
{
    // Walks up from this type through ClassParent until it reaches a null parent, so a type counts
    // as inheriting from itself and from every type above it.
    for (TcxValueTypeClass c = this; c; c = c->ClassParent())
        if (c == other) return true;
    return false;
}

// A text slot holds either null or a heap string owned by the cell; the slot is set back to null
// so that a second release deletes nothing.
void TcxValueType::ReleaseText(void* textCell)
{
    auto* s = Get<std::string*>(textCell);
    delete s;
    Put<std::string*>(textCell, nullptr);
}

// The default display text goes through a Variant; a value that cannot be turned into a string
// gives empty text instead of an exception.
void TcxValueType::ValueText(const void* data, std::string& text) const
{
    Variant v;
    LoadVariant(data, v);
    try {
        text = VarToStr(v);
    } catch (const EVariantError&) {
        text.clear();
    } catch (const EConvertError&) {
        text.clear();
    }
}

// A slot that never got text reads as an empty string, the same as a stored empty text.
void TcxValueType::StoredText(const void* textCell, std::string& text)
{
    auto* s = Get<std::string*>(textCell);
    text = s ? *s : std::string();
}

// The default turns the text into a string Variant and lets the type's own StoreVariant convert
// it; the arena is not used by this default.
void TcxValueType::StoreText(void* data, std::string_view text, TcxTextArena*) const
{
    StoreVariant(data, Variant(std::string(text)));
}

// Starts a new chunk and hands out its first n bytes; whatever was left in the previous chunk is
// no longer handed out. When n is larger than kChunk the chunk is exactly n bytes long and FLeft
// ends at 0. The bytes are not zeroed, so the caller must write every byte it uses.
void* TcxTextArena::AllocateChunk(size_t n)
{
    // A text larger than a chunk gets a chunk of its own.
    const size_t size = std::max(n, kChunk);
    FChunks.push_back(std::make_unique_for_overwrite<char[]>(size));
    FNext = FChunks.back().get();
    FLeft = size;
    char* p = FNext;
    FNext += n;
    FLeft -= n;
    return p;
}

// Frees all chunks at once, so any block cut from the arena dangles afterwards; it may only run
// when no cell still points into a chunk.
void TcxTextArena::Reset()
{
    FChunks.clear();
    FNext = nullptr;
    FLeft = 0;
}

// The default stream form is a Variant in the format of cxVariants, stored through the type's
// StoreVariant so that it is converted to the cell kind.
void TcxValueType::ReadValueFrom(void* data, TStream* stream) const
{
    StoreVariant(data, cxVariants::ReadStreamVariant(stream));
}

void TcxValueType::ReadTextFrom(void* textCell, TStream* stream)
{
    // The text slot is stored as a counted string and reuses the string object that is already
    // there.
    StoreTextCell(textCell, cxVariants::ReadCountedString(stream));
}

// Allocates the string on the first store and assigns into it after that, so writing a cell again
// does not allocate again.
void TcxValueType::StoreTextCell(void* textCell, const std::string& text)
{
    auto* s = Get<std::string*>(textCell);
    if (!s) {
        s = new std::string(text);
        Put(textCell, s);
    } else {
        *s = text;
    }
}

void TcxValueType::WriteValueTo(const void* data, TStream* stream) const
{
    Variant v;
    // The cell is written as a Variant, which is the form ReadValueFrom expects.
    LoadVariant(data, v);
    cxVariants::WriteStreamVariant(stream, v);
}

void TcxValueType::WriteTextTo(const void* textCell, TStream* stream)
{
    std::string s;
    // A slot without text is written as an empty string, so reading it back leaves an allocated
    // empty string instead of null.
    StoredText(textCell, s);
    cxVariants::WriteCountedString(stream, s);
}

// Builds a caption from the class name: "TcxDateTimeValueType" loses its "Tcx" prefix to become
// "DateTimeValueType", then the nine characters of "ValueType" are erased, which leaves
// "DateTime".
std::string TcxValueType::TypeCaption() const
{
    std::string n = ClassName();
    if (n.compare(0, 3, "Tcx") == 0) n.erase(0, 3);
    size_t p = n.find("ValueType");
    if (p != std::string::npos) n.erase(p, 9);
    return n;
}

int TcxValueType::CompareRaw(const void* raw1, const void* raw2) const
{
    Variant a, b;
    // The generic order converts both raw values to Variants and compares them; the concrete types
    // replace this with a direct compare of their bytes.
    RawToVariant(raw1, a);
    RawToVariant(raw2, b);
    return cxVariants::VarCompare(a, b);
}

bool TcxValueType::CoerceVariant(Variant& value) const
{
    // A Null value and a type that takes any Variant need no conversion. If VarAsType throws, the
    // assignment never happens, so a failed conversion returns false and leaves the value as it
    // was.
    if (value.IsNull() || VariantType() == varVariant) return true;
    try {
        value = VarAsType(value, VariantType());
        return true;
    } catch (const EVariantError&) {
        return false;
    } catch (const EConvertError&) {
        return false;
    }
}

// ---- the concrete types -----------------------------------------------------------

#define CX_VT_COMMON(Cls, Parent, Size, VType)                           \
    TcxValueTypeClass Cls::Class()                                       \
    {                                                                    \
        static const Cls instance;                                       \
        return &instance;                                                \
    }                                                                    \
    TcxValueTypeClass Cls::ClassParent() const { return Parent::Class(); } \
    int Cls::ValueSize() const { return Size; }                          \
    TVarType Cls::VariantType() const { return VType; }

namespace {
// Root of every parent chain: its Class() is null, so InheritsFrom stops after the topmost type.
struct TcxValueTypeRoot {
    static TcxValueTypeClass Class() { return nullptr; }
};
}
// The macro names a parent as Parent::Class(), so mapping TcxValueType to the root struct gives
// those types a null parent. The wide string type is declared outside this mapping with
// TcxStringValueType as its parent, and the object type with TcxIntegerValueType. Each Class()
// returns one function-local static instance, so class pointers can be compared for identity in
// InheritsFrom and in the registry.
#define TcxValueType TcxValueTypeRoot
CX_VT_COMMON(TcxStringValueType, TcxValueType, int(sizeof(void*)), varString)
#undef TcxValueType
CX_VT_COMMON(TcxWideStringValueType, TcxStringValueType, int(sizeof(void*)), varOleStr)
#define TcxValueType TcxValueTypeRoot
CX_VT_COMMON(TcxSmallintValueType, TcxValueType, 2, varSmallint)
CX_VT_COMMON(TcxIntegerValueType, TcxValueType, 4, varInteger)
CX_VT_COMMON(TcxWordValueType, TcxValueType, 2, varWord)
CX_VT_COMMON(TcxBooleanValueType, TcxValueType, 1, varBoolean)
CX_VT_COMMON(TcxFloatValueType, TcxValueType, 8, varDouble)
CX_VT_COMMON(TcxCurrencyValueType, TcxValueType, 8, varCurrency)
CX_VT_COMMON(TcxDateTimeValueType, TcxValueType, 8, varDate)
CX_VT_COMMON(TcxLargeIntValueType, TcxValueType, 8, varInt64)
CX_VT_COMMON(TcxFMTBcdValueType, TcxValueType, 34, varDouble)
CX_VT_COMMON(TcxSQLTimeStampValueType, TcxValueType, 16, varDate)
CX_VT_COMMON(TcxVariantValueType, TcxValueType, int(sizeof(void*)), varVariant)
#undef TcxValueType
CX_VT_COMMON(TcxObjectValueType, TcxIntegerValueType, int(sizeof(void*)), varInteger)

// String: the data part points to a heap UTF-8 string, nil until first stored.
int TcxStringValueType::CompareCells(const void* d1, const void* d2) const
{
    // A string cell holds only a pointer, so cells are compared by the strings they point to, and
    // CompareRaw deals with null pointers.
    return CompareRaw(Get<const void*>(d1), Get<const void*>(d2));
}
void TcxStringValueType::ReleaseValue(void* data) const
{
    // The slot is set back to null, so a later store allocates a fresh string.
    delete Get<std::string*>(data);
    Put<std::string*>(data, nullptr);
}
void TcxStringValueType::LoadVariant(const void* data, Variant& value) const
{
    auto* s = Get<std::string*>(data);
    // A cell whose pointer is still null loads as Null.
    value = s ? Variant(*s) : Null();
}
namespace {
// A text value as it is, without a copy; null for other kinds.
const std::string* TextOf(const Variant& value)
{
    // The pointer points into the Variant itself and stays valid only while that Variant lives
    // unchanged.
    return value.VType() == varString || value.VType() == varOleStr ? &value.RawString() : nullptr;
}
}  // namespace

// Plain strings always live on the heap: the arena is ignored and any existing string is reused.
void TcxStringValueType::StoreText(void* data, std::string_view text, TcxTextArena*) const
{
    auto* s = Get<std::string*>(data);
    if (s) s->assign(text);
    else Put(data, new std::string(text));
}
void TcxStringValueType::StoreVariant(void* data, const Variant& value) const
{
    // Every row of a loaded list passes here: a text is copied once, into its cell.
    const std::string* text = TextOf(value);
    // A text Variant is copied straight into the cell's string and skips VarToStr.
    auto* s = Get<std::string*>(data);
    if (text) {
        if (s) *s = *text;
        else Put(data, new std::string(*text));
        return;
    }
    // Other kinds are turned into a string first; if VarToStr throws, the cell has not been
    // touched yet.
    std::string other = VarToStr(value);
    if (s) *s = std::move(other);
    else Put(data, new std::string(std::move(other)));
}
int TcxStringValueType::CompareRaw(const void* r1, const void* r2) const
{
    auto* a = static_cast<const std::string*>(r1);
    auto* b = static_cast<const std::string*>(r2);
    // A null string sorts before any text and two nulls are equal; for example, with a null and
    // "x" the pointers differ and a is null, so the result is -1.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    return cxVariants::CompareGbkStr(*a, *b);
}
// The raw form of a string cell is the string pointer itself, which is what CompareRaw and
// RawToVariant take.
const void* TcxStringValueType::CellToRaw(const void* data) const { return Get<const void*>(data); }
void TcxStringValueType::RawToVariant(const void* raw, Variant& value) const
{
    auto* s = static_cast<const std::string*>(raw);
    value = s ? Variant(*s) : Null();
}
void TcxStringValueType::ReadValueFrom(void* data, TStream* stream) const
{
    // The stream holds a counted string, which is stored as a text Variant.
    StoreVariant(data, Variant(cxVariants::ReadCountedString(stream)));
}
void TcxStringValueType::WriteValueTo(const void* data, TStream* stream) const
{
    auto* s = Get<std::string*>(data);
    // A null cell is written as an empty string, so after reading back it holds empty text instead
    // of null.
    cxVariants::WriteCountedString(stream, s ? *s : std::string());
}

// Wide string: the text in UTF-8, ordered as its UTF-16 units are, in one
// heap block of its byte count and bytes. A loaded list passes every text
// of every row through here, and a grid shows the text in UTF-8 again: kept
// as UTF-16 it would be converted both ways, and a string object beside its
// bytes would take a second allocation and more memory for every cell.
namespace {
// The block: the byte count (31 bits, the highest bit set when the block
// was cut from a storage's text arena and is freed with it), then the bytes.
using TWideTextCount = uint32_t;
// The top bit of the count marks an arena block, which leaves 31 bits for the length;
// WideTextBlock refuses any longer text.
constexpr TWideTextCount kInArena = TWideTextCount(1) << 31;

std::string_view WideText(const void* block)
{
    TWideTextCount n;
    std::memcpy(&n, block, sizeof n);
    // The arena bit is masked off the length; for example, a head of 0x80000005 gives the five
    // bytes that follow the four-byte count.
    return {static_cast<const char*>(block) + sizeof n, n & ~kInArena};
}

// A block of the text's bytes as they are, from the arena when one is
// given, else from the heap.
void* WideTextBlock(std::string_view text, TcxTextArena* arena)
{
    // Checked before anything is allocated, so an oversized text leaves nothing behind.
    if (text.size() >= kInArena) throw std::length_error("text too long for a cell");
    const auto n = TWideTextCount(text.size());
    char* block;
    TWideTextCount head = n;
    if (arena) {
        // An arena block is freed only when the whole arena is reset, and the bit set in its head
        // tells FreeWideText to leave it alone.
        block = static_cast<char*>(arena->Allocate(sizeof n + n));
        head |= kInArena;
    } else {
        // A heap block comes from malloc and is paired with the free in FreeWideText.
        block = static_cast<char*>(std::malloc(sizeof n + n));
        if (!block) throw std::bad_alloc();
    }
    std::memcpy(block, &head, sizeof head);
    // An empty text gives a block that holds only its count.
    if (n) std::memcpy(block + sizeof n, text.data(), n);
    return block;
}

// A block of text that UTF-16 holds as it is: valid UTF-8 as it is,
// anything else as its UTF-16 form gives it back.
void* NewWideText(std::string_view text, TcxTextArena* arena = nullptr)
{
    // Valid UTF-8 is stored as it is; any other bytes are stored as the UTF-16 round trip gives
    // them back, so the block always holds text that converts to UTF-16 and back unchanged.
    if (IsValidUtf8(text)) return WideTextBlock(text, arena);
    return WideTextBlock(Utf16ToUtf8(Utf8ToUtf16(text)), arena);
}

// Frees a block of the heap; an arena's goes with its arena.
void FreeWideText(void* block)
{
    // Does nothing for null; a block whose head has the arena bit stays with its arena.
    if (!block) return;
    TWideTextCount head;
    std::memcpy(&head, block, sizeof head);
    if (!(head & kInArena)) std::free(block);
}
}  // namespace

void TcxWideStringValueType::ReleaseValue(void* data) const
{
    // The slot is set to null after the block is freed, so the cell reads as empty until a new
    // store.
    FreeWideText(Get<void*>(data));
    Put<void*>(data, nullptr);
}
void TcxWideStringValueType::LoadVariant(const void* data, Variant& value) const
{
    // A wide cell's raw form is its block pointer, so loading goes through RawToVariant.
    RawToVariant(Get<const void*>(data), value);
}
void TcxWideStringValueType::StoreVariant(void* data, const Variant& value) const
{
    // Stores from a Variant never use the arena; only ReadRecord passes one, while loading.
    if (const std::string* text = TextOf(value)) StoreText(data, *text, nullptr);
    else StoreText(data, VarToStr(value), nullptr);
}
void TcxWideStringValueType::StoreText(void* data, std::string_view text, TcxTextArena* arena) const
{
    // The new block is built before the old one is freed, so if building throws (length or
    // allocation) the cell keeps its old text.
    void* block = NewWideText(text, arena);
    FreeWideText(Get<void*>(data));
    Put(data, block);
}
int TcxWideStringValueType::CompareRaw(const void* r1, const void* r2) const
{
    // A null block sorts first and two nulls are equal, as for plain strings.
    if (!r1 || !r2) return r1 == r2 ? 0 : (r1 ? 1 : -1);
    const std::string_view a = WideText(r1), b = WideText(r2);
    // When one text is a prefix of the other, the shorter one sorts first.
    auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (i == a.end()) return j == b.end() ? 0 : -1;
    if (j == b.end()) return 1;
    // Both stand at the first byte of a character, or inside characters of
    // one lead byte. UTF-8 orders by code point; UTF-16 puts the characters
    // from U+E000 (lead bytes EE and EF) after those beyond U+FFFF (F0 to
    // F4), whose surrogate units are smaller.
    auto unit = [](char c) {
        const unsigned u = (unsigned char)c;
        // Lead bytes EE and EF are lifted to FE and FF, above F0 to F4. For example, U+E000 (lead
        // EE, lifted to FE) sorts after U+10000 (lead F0), just as the UTF-16 unit E000 comes
        // after the surrogate D800. All other bytes, continuation bytes included, are compared as
        // they are.
        return u == 0xEE || u == 0xEF ? u + 0x10 : u;
    };
    return unit(*i) < unit(*j) ? -1 : 1;
}
void TcxWideStringValueType::RawToVariant(const void* raw, Variant& value) const
{
    // A non-null block loads as a wide-string Variant built from its UTF-8 bytes.
    value = raw ? Variant::FromWide(std::string(WideText(raw))) : Null();
}
// The units go to the stream as they are: every character survives.
void TcxWideStringValueType::ReadValueFrom(void* data, TStream* stream) const
{
    // Text read from a stream always goes to a heap block; the new block is made before the old
    // one is freed.
    void* block = NewWideText(Utf16ToUtf8(cxVariants::ReadCountedWideString(stream)));
    FreeWideText(Get<void*>(data));
    Put(data, block);
}
void TcxWideStringValueType::WriteValueTo(const void* data, TStream* stream) const
{
    const void* block = Get<const void*>(data);
    // A null cell is written as an empty wide string.
    cxVariants::WriteCountedWideString(stream, block ? Utf8ToUtf16(WideText(block)) : std::u16string());
}

// Fixed-size numbers.
void TcxSmallintValueType::LoadVariant(const void* d, Variant& v) const { v = Variant::FromSmallint(Get<int16_t>(d)); }
// The int16_t cast narrows values outside -32768 to 32767; for example 40000 is stored as -25536.
void TcxSmallintValueType::StoreVariant(void* d, const Variant& v) const { Put<int16_t>(d, int16_t(v.AsInteger())); }
// Both operands are promoted to int, so the difference lies within -65535 to 65535 and cannot
// overflow.
int TcxSmallintValueType::CompareRaw(const void* a, const void* b) const { return Get<int16_t>(a) - Get<int16_t>(b); }
void TcxSmallintValueType::ReadValueFrom(void* d, TStream* s) const { Put<int16_t>(d, s->ReadSmallInt()); }
void TcxSmallintValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteSmallInt(Get<int16_t>(d)); }

void TcxIntegerValueType::LoadVariant(const void* d, Variant& v) const { v = Variant(int(Get<int32_t>(d))); }
void TcxIntegerValueType::StoreVariant(void* d, const Variant& v) const { Put<int32_t>(d, v.AsInteger()); }
// Order is used here because the difference of two int32 values can overflow int.
int TcxIntegerValueType::CompareRaw(const void* a, const void* b) const { return Order(Get<int32_t>(a), Get<int32_t>(b)); }
void TcxIntegerValueType::ReadValueFrom(void* d, TStream* s) const { Put<int32_t>(d, s->ReadInt32()); }
void TcxIntegerValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteInt32(Get<int32_t>(d)); }

void TcxWordValueType::LoadVariant(const void* d, Variant& v) const { v = Variant::FromWord(Get<uint16_t>(d)); }
void TcxWordValueType::StoreVariant(void* d, const Variant& v) const { Put<uint16_t>(d, uint16_t(v.AsInteger())); }
// The difference of two 16-bit unsigned values fits in int, so it can be returned directly.
int TcxWordValueType::CompareRaw(const void* a, const void* b) const { return int(Get<uint16_t>(a)) - int(Get<uint16_t>(b)); }
void TcxWordValueType::ReadValueFrom(void* d, TStream* s) const { Put<uint16_t>(d, s->ReadWord()); }
void TcxWordValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteWord(Get<uint16_t>(d)); }

// Any non-zero byte loads as true.
void TcxBooleanValueType::LoadVariant(const void* d, Variant& v) const { v = Variant(Get<uint8_t>(d) != 0); }
void TcxBooleanValueType::StoreVariant(void* d, const Variant& v) const { Put<uint8_t>(d, v.AsBoolean() ? 1 : 0); }
int TcxBooleanValueType::CompareRaw(const void* a, const void* b) const { return int(Get<uint8_t>(a)) - int(Get<uint8_t>(b)); }
// The text is always the fixed English words, whatever the locale.
void TcxBooleanValueType::ValueText(const void* d, std::string& t) const { t = Get<uint8_t>(d) ? "True" : "False"; }
// Any non-zero byte from the stream is normalised to 1.
void TcxBooleanValueType::ReadValueFrom(void* d, TStream* s) const { Put<uint8_t>(d, s->ReadByte() ? 1 : 0); }
void TcxBooleanValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteByte(Get<uint8_t>(d)); }

void TcxFloatValueType::LoadVariant(const void* d, Variant& v) const { v = Variant(Get<double>(d)); }
// Converts through AsDouble; a conversion failure throws before any cell byte changes.
void TcxFloatValueType::StoreVariant(void* d, const Variant& v) const { Put<double>(d, v.AsDouble()); }
int TcxFloatValueType::CompareRaw(const void* a, const void* b) const { return FloatOrder(Get<double>(a), Get<double>(b)); }
void TcxFloatValueType::ReadValueFrom(void* d, TStream* s) const { Put<double>(d, s->ReadDouble()); }
void TcxFloatValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteDouble(Get<double>(d)); }

// Currency is kept as its raw scaled int64, and comparing the raw integers gives the same order as
// comparing the amounts.
void TcxCurrencyValueType::LoadVariant(const void* d, Variant& v) const { v = Variant(Currency::FromRaw(Get<int64_t>(d))); }
void TcxCurrencyValueType::StoreVariant(void* d, const Variant& v) const { Put<int64_t>(d, v.AsCurrency().Value); }
int TcxCurrencyValueType::CompareRaw(const void* a, const void* b) const { return Order(Get<int64_t>(a), Get<int64_t>(b)); }
void TcxCurrencyValueType::ReadValueFrom(void* d, TStream* s) const { Put<int64_t>(d, s->ReadInt64()); }
void TcxCurrencyValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteInt64(Get<int64_t>(d)); }

void TcxDateTimeValueType::LoadVariant(const void* d, Variant& v) const { v = Variant::FromDate(Get<double>(d)); }
// Dates are kept as the double that VarToDateTime gives, so they are ordered, read and written
// like floats.
void TcxDateTimeValueType::StoreVariant(void* d, const Variant& v) const { Put<double>(d, VarToDateTime(v)); }
int TcxDateTimeValueType::CompareRaw(const void* a, const void* b) const { return FloatOrder(Get<double>(a), Get<double>(b)); }
void TcxDateTimeValueType::ReadValueFrom(void* d, TStream* s) const { Put<double>(d, s->ReadDouble()); }
void TcxDateTimeValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteDouble(Get<double>(d)); }

void TcxLargeIntValueType::LoadVariant(const void* d, Variant& v) const { v = Variant::FromInt64(Get<int64_t>(d)); }
void TcxLargeIntValueType::StoreVariant(void* d, const Variant& v) const { Put<int64_t>(d, v.AsInt64()); }
int TcxLargeIntValueType::CompareRaw(const void* a, const void* b) const { return Order(Get<int64_t>(a), Get<int64_t>(b)); }
void TcxLargeIntValueType::ReadValueFrom(void* d, TStream* s) const { Put<int64_t>(d, s->ReadInt64()); }
void TcxLargeIntValueType::WriteValueTo(const void* d, TStream* s) const { s->WriteInt64(Get<int64_t>(d)); }

void TcxFMTBcdValueType::LoadVariant(const void* d, Variant& v) const { v = Variant(Get<double>(d)); }
// Only the first 8 of the 34 cell bytes hold a value, a double. The conversion runs before the
// memset, so a throwing AsDouble leaves the old cell intact, and the zeroed tail makes the whole
// cell depend on the value alone.
void TcxFMTBcdValueType::StoreVariant(void* d, const Variant& v) const
{
    double x = v.AsDouble();
    std::memset(d, 0, 34);
    Put<double>(d, x);
}
int TcxFMTBcdValueType::CompareRaw(const void* a, const void* b) const { return FloatOrder(Get<double>(a), Get<double>(b)); }
// The text comes from the stored double, because the rest of the cell holds only zeros.
void TcxFMTBcdValueType::ValueText(const void* d, std::string& t) const { t = FloatToStr(Get<double>(d)); }

void TcxSQLTimeStampValueType::LoadVariant(const void* d, Variant& v) const
{
    auto ts = Get<TcxSQLTimeStamp>(d);
    TDateTime dt = 0;
    // Fractions is read as milliseconds (modulo 1000); if the fields do not form a valid date and
    // time, the value loads as 0.
    if (!TryEncodeDateTime(ts.Year, ts.Month, ts.Day, ts.Hour, ts.Minute, ts.Second,
                           int(ts.Fractions % 1000), dt))
        dt = 0;
    v = Variant::FromDate(dt);
}
void TcxSQLTimeStampValueType::StoreVariant(void* d, const Variant& v) const
{
    TDateTime dt = VarToDateTime(v);
    uint16_t y, mo, da, h, mi, s, ms;
    // The decoded milliseconds go into the seventh field, Fractions, which is what LoadVariant
    // reads back; the year is narrowed to int16_t.
    DecodeDateTime(dt, y, mo, da, h, mi, s, ms);
    TcxSQLTimeStamp ts{int16_t(y), mo, da, h, mi, s, ms};
    Put(d, ts);
}
int TcxSQLTimeStampValueType::CompareRaw(const void* a, const void* b) const
{
    auto x = Get<TcxSQLTimeStamp>(a), y = Get<TcxSQLTimeStamp>(b);
    // Fields are compared from year down to seconds, and each difference of these small fields
    // fits in int; Fractions is compared last with Order.
    if (x.Year != y.Year) return x.Year - y.Year;
    if (x.Month != y.Month) return x.Month - y.Month;
    if (x.Day != y.Day) return x.Day - y.Day;
    if (x.Hour != y.Hour) return x.Hour - y.Hour;
    if (x.Minute != y.Minute) return x.Minute - y.Minute;
    if (x.Second != y.Second) return x.Second - y.Second;
    return Order(x.Fractions, y.Fractions);
}

// Variant: a heap copy of the value.
int TcxVariantValueType::CompareCells(const void* d1, const void* d2) const
{
    // A variant cell holds a pointer to a heap Variant, so cells are compared through what they
    // point to.
    return CompareRaw(Get<const void*>(d1), Get<const void*>(d2));
}
void TcxVariantValueType::ReleaseValue(void* data) const
{
    delete Get<Variant*>(data);
    Put<Variant*>(data, nullptr);
}
void TcxVariantValueType::LoadVariant(const void* data, Variant& value) const
{
    auto* p = Get<Variant*>(data);
    // A cell that never got a value loads as Null.
    value = p ? *p : Null();
}
void TcxVariantValueType::StoreVariant(void* data, const Variant& value) const
{
    auto* p = Get<Variant*>(data);
    // An existing heap Variant is reused; only the first store allocates.
    if (p) *p = value;
    else Put(data, new Variant(value));
}
int TcxVariantValueType::CompareRaw(const void* r1, const void* r2) const
{
    auto* a = static_cast<const Variant*>(r1);
    auto* b = static_cast<const Variant*>(r2);
    // A missing Variant sorts first; two missing ones are equal.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    return cxVariants::VarCompare(*a, *b);
}
const void* TcxVariantValueType::CellToRaw(const void* data) const { return Get<const void*>(data); }
void TcxVariantValueType::RawToVariant(const void* raw, Variant& value) const
{
    auto* p = static_cast<const Variant*>(raw);
    value = p ? *p : Null();
}

// Object: the cell owns the object; a Variant carries its handle.
void TcxObjectValueType::ReleaseValue(void* data) const
{
    // The slot is cleared before FreeObject runs, so the cell no longer refers to the object while
    // it is being freed.
    TObject* o = Get<TObject*>(data);
    Put<TObject*>(data, nullptr);
    FreeObject(o);
}
void TcxObjectValueType::LoadVariant(const void* data, Variant& value) const
{
    // The object's handle travels in the Variant as an int.
    value = Variant(int(ObjectHandles::HandleOf(Get<TObject*>(data))));
}
void TcxObjectValueType::StoreVariant(void* data, const Variant& value) const
{
    // Storing the handle the cell already holds does nothing; storing a different one frees the
    // old object, because the cell owns it.
    TObject* o = ObjectHandles::Resolve(uint32_t(value.AsInt64()));
    TObject* old = Get<TObject*>(data);
    if (old == o) return;
    Put<TObject*>(data, o);
    FreeObject(old);
}
int TcxObjectValueType::CompareRaw(const void* a, const void* b) const
{
    // Cells are ordered by handle, not by anything in the objects.
    return Order(ObjectHandles::HandleOf(Get<TObject*>(a)), ObjectHandles::HandleOf(Get<TObject*>(b)));
}

// ---- the registry -------------------------------------------------------------------

void TcxValueTypeClassList::Add(TcxValueTypeClass c)
{
    // Adding a class that is already listed does nothing, so each class appears at most once.
    for (auto x : FItems)
        if (x == c) return;
    FItems.push_back(c);
}

void TcxValueTypeClassList::Remove(TcxValueTypeClass c)
{
    // Only the first match is erased, which is the only one Add allows.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == c) {
            FItems.erase(FItems.begin() + long(i));
            return;
        }
}

TcxValueTypeClassList* cxValueTypeClassList()
{
    // Built once on the first call; initialising a function-local static in C++ runs exactly once
    // even if several threads call at the same time.
    static TcxValueTypeClassList list = [] {
        TcxValueTypeClassList l;
        // All fourteen built-in value types are registered.
        for (auto c : {TcxStringValueType::Class(), TcxWideStringValueType::Class(),
                       TcxSmallintValueType::Class(), TcxIntegerValueType::Class(),
                       TcxWordValueType::Class(), TcxBooleanValueType::Class(),
                       TcxFloatValueType::Class(), TcxCurrencyValueType::Class(),
                       TcxDateTimeValueType::Class(), TcxLargeIntValueType::Class(),
                       TcxFMTBcdValueType::Class(), TcxSQLTimeStampValueType::Class(),
                       TcxVariantValueType::Class(), TcxObjectValueType::Class()})
            l.Add(c);
        return l;
    }();
    return &list;
}

// ---- value definitions ---------------------------------------------------------------

QZ_CLASS_IMPL(TcxValueDef, TObject)
QZ_CLASS_IMPL(TcxInternalValueDef, TcxValueDef)
QZ_CLASS_IMPL(TcxValueDefs, TObject)
QZ_CLASS_IMPL(TcxInternalValueDefs, TcxValueDefs)
QZ_CLASS_IMPL(TcxValueDefReader, TObject)
QZ_CLASS_IMPL(TcxDataStorage, TObject)
QZ_CLASS_IMPL(TcxLookupList, TObject)

TcxValueDef::TcxValueDef(TcxValueDefs* definitions, TcxValueTypeClass valueType)
    : FDefinitions(definitions), FValueType(valueType)
{
    // The size is taken from the type now; Prepare reads it again whenever the layout is rebuilt.
    FValueSize = valueType ? valueType->ValueSize() : 0;
}

TcxValueDef::~TcxValueDef()
{
    // A definition takes itself out of its owner's list when deleted, which is what lets
    // TcxValueDefs::Clear end.
    if (FDefinitions) FDefinitions->Remove(this);
}

bool TcxValueDef::KeepsValue() const
{
    // The keep flag counts only when the owning storage is in kept-values-only mode; otherwise, or
    // with no list or no storage, every definition keeps its value.
    return FKeepValue || !FDefinitions || !FDefinitions->Storage() ||
           !FDefinitions->Storage()->KeptValuesOnly();
}

void TcxValueDef::CopyFlags(TcxValueDef* source)
{
    // Copies the effective flags, so a source that keeps values only because of the storage mode
    // passes that on as an explicit flag.
    FKeepValue = source->KeepsValue();
    FKeepText = source->KeepsText();
}

void TcxValueDef::SetKeepValue(bool v)
{
    if (FKeepValue == v) return;
    FKeepValue = v;
    // Kind 0 reports a change of the value flag and kind 1 a change of the text flag.
    if (FDefinitions) FDefinitions->DefinitionChanged(this, 0);
}

void TcxValueDef::SetKeepText(bool v)
{
    if (FKeepText == v) return;
    FKeepText = v;
    if (FDefinitions) FDefinitions->DefinitionChanged(this, 1);
}

TcxDataStorage* TcxValueDef::Storage() const { return FDefinitions ? FDefinitions->Storage() : nullptr; }

int TcxValueDef::CompareValuePointers(bool null1, bool null2, const void* p1, const void* p2) const
{
    // A null value sorts before any value and two nulls are equal; only two non-null values reach
    // the type's CompareRaw.
    if (null1 || null2) return null1 == null2 ? 0 : (null1 ? -1 : 1);
    return FValueType->CompareRaw(p1, p2);
}

TObject* TcxInternalValueDef::GetBoundObject() const
{
    // An internal definition has no bound object of its own and reports the one bound to its outer
    // definition.
    TcxValueDef* outer = Outer();
    return outer ? outer->GetBoundObject() : nullptr;
}

TcxValueDefs::TcxValueDefs(TcxDataStorage* storage) : FStorage(storage) {}

TcxValueDefs::~TcxValueDefs() { Clear(); }

// Tells the internal list from the ordinary one by asking the storage which list it uses for
// internal records.
bool TcxValueDefs::IsInternal() const { return FStorage && FStorage->InternalDefinitions() == this; }

TcxValueDef* TcxValueDefs::CreateDefinition(TcxValueTypeClass valueType) { return new TcxValueDef(this, valueType); }

TcxValueDef* TcxValueDefs::Add(TcxValueTypeClass valueType, bool keepValue, bool keepText, TObject* boundObject)
{
    TcxValueDef* def = CreateDefinition(valueType);
    def->FDefinitions = nullptr;   // not in the list until it is laid out
    def->FBoundObject = boundObject;
    def->FKeepValue = keepValue;
    def->FKeepText = keepText;
    def->FDefinitions = this;
    // The cell size of the new definition alone, from offset 0.
    def->FValueSize = valueType ? valueType->ValueSize() : 0;
    def->FCellOffset = 0;
    if (def->KeepsValue()) {
        def->FCellSize = 1 + def->FValueSize + (def->KeepsText() ? int(sizeof(void*)) : 0);
    } else {
        def->FCellSize = 0;
    }
    // The storage is told before the definition enters the list, while RecordBytes still has the
    // old size, so the new cell is appended at the old end of every buffer; Prepare then places
    // the definition last, which is exactly there.
    if (FStorage) FStorage->DefinitionAdded(this, def);
    FItems.push_back(def);
    Prepare(FBaseOffset);
    return def;
}

void TcxValueDefs::Remove(TcxValueDef* def)
{
    // Absent definitions are ignored, so removing one twice does nothing.
    int i = IndexOf(def);
    if (i < 0) return;
    if (FStorage) FStorage->DefinitionRemoving(this, def);
    // The position is looked up again after the storage callback instead of reusing the first
    // index.
    i = IndexOf(def);
    if (i >= 0) FItems.erase(FItems.begin() + i);
    Prepare(FBaseOffset);
}

// Each delete removes the item from the list through the definition's destructor, so the loop
// takes the last item until none are left.
void TcxValueDefs::Clear()
{
    while (!FItems.empty()) delete FItems.back();
}

int TcxValueDefs::IndexOf(const TcxValueDef* def) const
{
    // Linear search by pointer; gives -1 when the definition is not in this list.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == def) return int(i);
    return -1;
}

int TcxValueDefs::KeptCount() const
{
    // Uses the effective KeepsValue, so in the default mode this equals the number of definitions.
    int n = 0;
    for (auto d : FItems)
        if (d->KeepsValue()) ++n;
    return n;
}

void TcxValueDefs::DefinitionChanged(TcxValueDef* def, int kind)
{
    if (FStorage) FStorage->DefinitionChanged(def, kind);
}

// Offsets are handed out in list order from the base offset. A definition that keeps no value gets
// an offset and a size of 0. For example, from base 1, a kept integer without text takes 5 bytes
// at offset 1, a kept word with text on a 64-bit build takes 11 bytes at offset 6, and the record
// has 17 bytes.
void TcxValueDefs::Prepare(int baseOffset)
{
    FBaseOffset = baseOffset;
    int offset = baseOffset;
    for (auto d : FItems) {
        // The value size is read again from the type, since the layout is rebuilt from scratch.
        d->FValueSize = d->FValueType ? d->FValueType->ValueSize() : 0;
        d->FCellOffset = offset;
        if (d->KeepsValue()) {
            int grow = 1 + d->FValueSize + (d->KeepsText() ? int(sizeof(void*)) : 0);
            offset += grow;
            d->FCellSize = grow;
        } else {
            d->FCellSize = 0;
        }
    }
    // The record size is the end of the last cell; every buffer of this list must have at least
    // this many bytes.
    FRecordBytes = offset;
}

TcxValueDef* TcxInternalValueDefs::CreateDefinition(TcxValueTypeClass valueType)
{
    // The internal list makes internal definitions, which is what FindTwin casts its items to.
    return new TcxInternalValueDef(this, valueType);
}

TcxInternalValueDef* TcxInternalValueDefs::FindTwin(const TcxValueDef* outer) const
{
    // Searches from the end, so the newest twin of an outer definition is found first; gives null
    // when there is none.
    for (int i = Count() - 1; i >= 0; --i) {
        auto* d = static_cast<TcxInternalValueDef*>(Items(i));
        if (d->Outer() == outer) return d;
    }
    return nullptr;
}

void TcxInternalValueDefs::RemoveTwin(const TcxValueDef* outer)
{
    // Deleting the twin takes it out of the internal list through its destructor.
    if (TcxInternalValueDef* twin = FindTwin(outer)) delete twin;
}

// ---- the record storage ----------------------------------------------------------------

TcxDataStorage::TcxDataStorage()
{
    // The internal list has to exist first, because adding an ordinary definition adds its twin
    // there.
    FInternalDefinitions = new TcxInternalValueDefs(this);
    FDefinitions = new TcxValueDefs(this);
}

TcxDataStorage::~TcxDataStorage()
{
    // Marked first, so code called during teardown can tell the storage is going away.
    FDestroying = true;
    // All record buffers, internal ones included, are freed while the definitions still exist to
    // say which cells own memory.
    Clear(false);
    // The ordinary list goes first: each of its definitions, when deleted, removes its twin from
    // the internal list, which is still alive.
    delete FDefinitions;
    FDefinitions = nullptr;
    delete FInternalDefinitions;
    FInternalDefinitions = nullptr;
}

std::vector<uint8_t*>& TcxDataStorage::ListFor(TcxValueDefs* defs)
{
    // Buffers of the internal list live in a separate vector from those of the ordinary records.
    return defs == FInternalDefinitions ? FInternalRecords : FRecords;
}

uint8_t*& TcxDataStorage::SlotFor(int recordIndex)
{
    // Negative indices count internal slots from -1: -1 is slot 0 and -2 is slot 1. The index must
    // be in range, since nothing here checks it.
    return recordIndex < 0 ? FInternalRecords[size_t(-recordIndex - 1)] : FRecords[size_t(recordIndex)];
}

TcxValueDefs* TcxDataStorage::DefinitionsFor(int recordIndex)
{
    // The sign of the index alone decides which definitions describe a record.
    return recordIndex < 0 ? static_cast<TcxValueDefs*>(FInternalDefinitions) : FDefinitions;
}

void TcxDataStorage::DefinitionAdded(TcxValueDefs* defs, TcxValueDef* def)
{
    if (defs == FDefinitions) {
        // Every ordinary definition gets an internal twin that always keeps its value, with the
        // same text flag, bound to the ordinary definition.
        TcxValueDef* twin = FInternalDefinitions->Add(def->ValueType(), true, def->FKeepText, def);
        (void)twin;
    }
    // Records without a buffer need no change, since RecordBuffer later allocates them at the new
    // size; a cell that keeps nothing adds no bytes.
    int grow = def->FCellSize;
    if (grow == 0) return;
    for (auto& buf : ListFor(defs)) {
        if (!buf) continue;
        // Still the size before the new definition, because Add calls this before laying out. The
        // added bytes are zeroed, which makes the new cell Null with a null text pointer.
        int old = defs->RecordBytes();
        auto* nb = static_cast<uint8_t*>(std::realloc(buf, size_t(old + grow)));
        if (!nb) throw EOutOfMemory("内存不足");
        std::memset(nb + old, 0, size_t(grow));
        buf = nb;
    }
}

void TcxDataStorage::DefinitionRemoving(TcxValueDefs* defs, TcxValueDef* def)
{
    // The twin goes first, while the ordinary definition can still be matched as its outer.
    if (defs == FDefinitions && FInternalDefinitions) FInternalDefinitions->RemoveTwin(def);
    if (!def->KeepsValue()) return;
    // When this is the last kept definition, whole buffers are freed instead of shrunk to nothing.
    bool onlyKept = defs->KeptCount() < 2;
    auto& list = ListFor(defs);
    for (size_t i = 0; i < list.size(); ++i) {
        uint8_t* buf = list[i];
        if (!buf) continue;
        if (onlyKept) {
            // Turns a position in the internal vector back into its negative record index, for
            // example position 0 into -1.
            int index = defs == FInternalDefinitions ? -int(i) - 1 : int(i);
            DisposeRecordBuffer(index);
        } else {
            ReleaseCell(buf, def);
            int bytes = defs->RecordBytes();
            int end = def->CellOffset() + def->CellSize();
            // RecordBytes still counts the cell being removed, because Remove takes the definition
            // out of the list only after this callback. For example, with 17 bytes and a cell of 5
            // at offset 1, the 11 bytes from offset 6 move down to offset 1 and the block shrinks
            // to 12 bytes.
            std::memmove(buf + def->CellOffset(), buf + end, size_t(bytes - end));
            auto* nb = static_cast<uint8_t*>(std::realloc(buf, size_t(bytes - def->CellSize())));
            // If realloc gives null, the larger block is kept, and it is still valid.
            if (nb) list[i] = nb;
        }
    }
}

// Lays out the list again from offset 1, which leaves byte 0 of each buffer outside every cell.
void TcxDataStorage::Relayout(TcxValueDefs* defs) { defs->Prepare(1); }

void TcxDataStorage::ReleaseCell(uint8_t* buffer, TcxValueDef* def)
{
    if (!def->KeepsValue()) return;
    uint8_t* cell = buffer + def->CellOffset();
    // The value is released only when the flag says one is stored; the flag is then cleared.
    if (cell[0]) def->ValueType()->ReleaseValue(cell + 1);
    cell[0] = 0;
    // The text slot holds null or a string it owns, so it is released whether or not a value is
    // stored.
    if (def->KeepText()) TcxValueType::ReleaseText(cell + 1 + def->ValueSize());
}

void TcxDataStorage::DisposeRecordBuffer(int recordIndex)
{
    // The slot is cleared before the cells are released and the block is freed with free, to match
    // the calloc and realloc that made it.
    uint8_t*& slot = SlotFor(recordIndex);
    uint8_t* buf = slot;
    if (!buf) return;
    slot = nullptr;
    TcxValueDefs* defs = DefinitionsFor(recordIndex);
    for (int i = 0; i < defs->Count(); ++i) ReleaseCell(buf, defs->Items(i));
    std::free(buf);
}

int TcxDataStorage::AppendRecord()
{
    // No buffer is made here; the record reads as all Null until its first write.
    FRecords.push_back(nullptr);
    return int(FRecords.size()) - 1;
}

void TcxDataStorage::InsertRecord(int recordIndex) { FRecords.insert(FRecords.begin() + recordIndex, nullptr); }

void TcxDataStorage::DeleteRecord(int recordIndex)
{
    // An internal record only loses its buffer and keeps its slot, so the other negative indices
    // keep their meaning.
    if (recordIndex < 0) {
        ReleaseInternalRecord(recordIndex);
        return;
    }
    DisposeRecordBuffer(recordIndex);
    FRecords.erase(FRecords.begin() + recordIndex);
}

void TcxDataStorage::SetRecordCount(int count)
{
    // Growing adds records without buffers; shrinking deletes from the end and frees each buffer.
    if (count < 0) count = 0;
    while (int(FRecords.size()) < count) FRecords.push_back(nullptr);
    while (int(FRecords.size()) > count) DeleteRecord(int(FRecords.size()) - 1);
}

int TcxDataStorage::AddInternalRecord()
{
    size_t slot = FInternalRecords.size();
    for (size_t i = 0; i < FInternalRecords.size(); ++i)
        if (!FInternalRecords[i] || !(FInternalRecords[i][0] & 0x01)) {
            slot = i;
            break;
        }
    if (slot == FInternalRecords.size()) FInternalRecords.push_back(nullptr);
    int index = -int(slot) - 1;
    uint8_t* buf = RecordBuffer(index);
    // RecordBuffer hands out zeroed bytes, so setting bit 0x01 of byte 0 is what marks the slot as
    // in use.
    buf[0] |= 0x01;
    return index;
}

void TcxDataStorage::ReleaseInternalRecord(int recordIndex)
{
    size_t slot = size_t(-recordIndex - 1);
    // Indices beyond the internal slots are ignored.
    if (slot >= FInternalRecords.size()) return;
    DisposeRecordBuffer(recordIndex);
}

void TcxDataStorage::ClearRecords(bool emptyList)
{
    // The cells that hold anything outside their record are found once for
    // all the records: those of numbers and dates are passed by.
    struct TCellRelease {
        TcxValueDef* Def;
        bool Value;
    };
    std::vector<TCellRelease> cells;
    for (int i = 0; i < FDefinitions->Count(); ++i) {
        TcxValueDef* d = FDefinitions->Items(i);
        if (!d->KeepsValue()) continue;
        // Asked once per definition instead of once per record; a kept definition with neither an
        // owning value nor a text slot is left out.
        const bool value = d->ValueType()->ReleasesValues();
        if (value || d->KeepText()) cells.push_back({d, value});
    }
    for (uint8_t*& slot : FRecords) {
        uint8_t* buf = slot;
        if (!buf) continue;
        // The slot is cleared first, so the record reads as having no buffer.
        slot = nullptr;
        for (const TCellRelease& c : cells) {
            uint8_t* cell = buf + c.Def->CellOffset();
            // The flag byte decides whether a value is stored to release.
            if (c.Value && cell[0]) c.Def->ValueType()->ReleaseValue(cell + 1);
            if (c.Def->KeepText()) TcxValueType::ReleaseText(cell + 1 + c.Def->ValueSize());
        }
        std::free(buf);
    }
    // No record is left to hold a loaded text.
    FTextArena.Reset();
    // With emptyList false the now-empty slots remain, so the record count stays and the records
    // come back as Null.
    if (emptyList) FRecords.clear();
}

void TcxDataStorage::ClearInternalRecords()
{
    // Each buffer is freed before the slots are dropped, and the handler is called once everything
    // is gone.
    for (size_t i = 0; i < FInternalRecords.size(); ++i) DisposeRecordBuffer(-int(i) - 1);
    FInternalRecords.clear();
    if (OnClearInternalRecords) OnClearInternalRecords(this);
}

void TcxDataStorage::Clear(bool keepInternal)
{
    // Internal records are cleared first, and only when asked; the ordinary records are always
    // cleared.
    if (!keepInternal) ClearInternalRecords();
    ClearRecords(true);
}

uint8_t* TcxDataStorage::RecordBuffer(int recordIndex)
{
    uint8_t*& slot = SlotFor(recordIndex);
    if (!slot) {
        int bytes = DefinitionsFor(recordIndex)->RecordBytes();
        // Zeroed memory makes every cell Null with null pointers; the size comes from the list
        // that matches the sign of the index.
        slot = static_cast<uint8_t*>(std::calloc(1, size_t(bytes)));
        if (!slot) throw EOutOfMemory("内存不足");
    }
    return slot;
}

uint8_t* TcxDataStorage::PeekRecordBuffer(int recordIndex) const
{
    // Unlike RecordBuffer this never allocates, and an index out of range gives null instead of
    // failing.
    if (recordIndex < 0) {
        size_t s = size_t(-recordIndex - 1);
        return s < FInternalRecords.size() ? FInternalRecords[s] : nullptr;
    }
    return size_t(recordIndex) < FRecords.size() ? FRecords[size_t(recordIndex)] : nullptr;
}

TcxValueDef* TcxDataStorage::ResolveDefinition(int recordIndex, TcxValueDef* def) const
{
    if (!def) return nullptr;
    // A negative index with an ordinary definition is redirected to that definition's internal
    // twin, which can be null.
    if (recordIndex >= 0 || def->Definitions() == FInternalDefinitions) return def;
    return FInternalDefinitions->FindTwin(def);
}

void TcxDataStorage::WriteVariant(uint8_t* buffer, TcxValueDef* def, const Variant& value)
{
    uint8_t* cell = buffer + def->CellOffset();
    // A Null write releases what the cell owns and zeroes the value bytes, so pointer kinds hold
    // null again.
    if (value.IsNull()) {
        if (cell[0]) {
            def->ValueType()->ReleaseValue(cell + 1);
            std::memset(cell + 1, 0, size_t(def->ValueSize()));
        }
        cell[0] = 0;
        return;
    }
    // The value is converted and stored first; only a stored value makes the
    // cell hold one, so a failed conversion leaves a Null cell Null.
    def->ValueType()->StoreVariant(cell + 1, value);
    cell[0] = 1;
}

void TcxDataStorage::ReadValue(int recordIndex, TcxValueDef* def, Variant& value)
{
    uint8_t* buf = PeekRecordBuffer(recordIndex);
    // Gives Null for a record without a buffer, a definition without a twin, or a cell that keeps
    // nothing.
    TcxValueDef* d = ResolveDefinition(recordIndex, def);
    if (!buf || !d || !d->KeepsValue()) {
        value = Null();
        return;
    }
    const uint8_t* cell = buf + d->CellOffset();
    if (!cell[0]) value = Null();
    else d->ValueType()->LoadVariant(cell + 1, value);
}

void TcxDataStorage::WriteValue(int recordIndex, TcxValueDef* def, const Variant& value)
{
    TcxValueDef* d = ResolveDefinition(recordIndex, def);
    // Writes to a definition that keeps no value are dropped; any other write makes the buffer if
    // it is missing.
    if (!d || !d->KeepsValue()) return;
    WriteVariant(RecordBuffer(recordIndex), d, value);
}

void TcxDataStorage::ReadText(int recordIndex, TcxValueDef* def, std::string& text)
{
    text.clear();
    uint8_t* buf = PeekRecordBuffer(recordIndex);
    TcxValueDef* d = ResolveDefinition(recordIndex, def);
    if (!buf || !d || !d->KeepsValue()) return;
    const uint8_t* cell = buf + d->CellOffset();
    // Stored text wins when the cell keeps it; otherwise the text is worked out from the value,
    // and a Null cell gives empty text.
    if (d->KeepsText()) TcxValueType::StoredText(cell + 1 + d->ValueSize(), text);
    else if (cell[0]) d->ValueType()->ValueText(cell + 1, text);
}

void TcxDataStorage::WriteText(int recordIndex, TcxValueDef* def, const std::string& text)
{
    TcxValueDef* d = ResolveDefinition(recordIndex, def);
    // Only definitions that keep text accept it; the value part of the cell is not touched.
    if (!d || !d->KeepsText()) return;
    uint8_t* buf = RecordBuffer(recordIndex);
    TcxValueType::StoreTextCell(buf + d->CellOffset() + 1 + d->ValueSize(), text);
}

// The return value means "is null": true with a null pointer when there is no value, false with
// the raw value pointer the type's CompareRaw takes.
bool TcxDataStorage::ValuePointer(int recordIndex, TcxValueDef* def, const void*& ptr)
{
    ptr = nullptr;
    uint8_t* buf = PeekRecordBuffer(recordIndex);
    TcxValueDef* d = ResolveDefinition(recordIndex, def);
    if (!buf || !d || !d->KeepsValue()) return true;
    const uint8_t* cell = buf + d->CellOffset();
    if (!cell[0]) return true;
    ptr = d->ValueType()->CellToRaw(cell + 1);
    return false;
}

int TcxDataStorage::CompareRecords(int record1, int record2, TcxValueDef* def)
{
    const uint8_t* b1 = PeekRecordBuffer(record1);
    const uint8_t* b2 = PeekRecordBuffer(record2);
    // A record without a buffer sorts first. The definition is used as given, so both records must
    // belong to its list.
    if (!b1 || !b2) return b1 == b2 ? 0 : (b1 ? 1 : -1);
    if (!def->KeepsValue()) return 0;
    const uint8_t* c1 = b1 + def->CellOffset();
    const uint8_t* c2 = b2 + def->CellOffset();
    // A Null cell sorts before a stored value, and two Null cells are equal.
    if (!c1[0] || !c2[0]) return c1[0] == c2[0] ? 0 : (c1[0] ? 1 : -1);
    return def->ValueType()->CompareCells(c1 + 1, c2 + 1);
}

void TcxDataStorage::ReadRecord(int recordIndex, TcxValueDefReader* reader, bool skip)
{
    // The buffer is made on demand, since a read record always gets values.
    uint8_t* buf = RecordBuffer(recordIndex);
    TcxValueDefs* defs = DefinitionsFor(recordIndex);
    Variant v;
    std::string text;
    for (int i = 0; i < defs->Count(); ++i) {
        TcxValueDef* d = defs->Items(i);
        if (skip && reader->SkipsDefinition(d)) continue;
        if (!d->KeepsValue()) continue;
        std::string_view stored;
        // A text the reader can offer as bytes is stored directly, with no Variant. The arena is
        // used only while loading ordinary records, because ClearRecords resets it and internal
        // records outlive that.
        if (d->ValueType()->IsText() && reader->PeekTextValue(d, stored)) {
            uint8_t* cell = buf + d->CellOffset();
            d->ValueType()->StoreText(cell + 1, stored, FLoading && recordIndex >= 0 ? &FTextArena : nullptr);
            // The flag is set by hand here because this path does not go through WriteVariant.
            cell[0] = 1;
        } else {
            // Every other value goes through WriteVariant, so Null clears the cell and a failed
            // conversion leaves a Null cell Null.
            reader->ReadValue(d, v);
            WriteVariant(buf, d, v);
        }
        // The value is kept (asked once above): its text is when asked for.
        if (d->KeepText()) {
            reader->ReadText(d, text);
            TcxValueType::StoreTextCell(buf + d->CellOffset() + 1 + d->ValueSize(), text);
        }
    }
}

void TcxDataStorage::ForEachValueDef(int recordIndex, const TcxForEachValueDefProc& proc, void* arg1, void* arg2)
{
    TcxValueDefs* defs = DefinitionsFor(recordIndex);
    // Visits every definition of the record's list, kept or not, in list order.
    for (int i = 0; i < defs->Count(); ++i) proc(defs->Items(i), recordIndex, arg1, arg2);
}

void TcxDataStorage::SetKeptValuesOnly(bool value)
{
    // Buffers are freed under the old layout before the mode changes, because the new mode can
    // change which cells exist; the slots stay, so the record count is kept.
    if (FKeptValuesOnly == value) return;
    ClearRecords(false);
    FKeptValuesOnly = value;
    Relayout(FDefinitions);
}

// ---- lookup list -------------------------------------------------------------------------

void TcxLookupList::Clear()
{
    // The list owns its items and deletes each one.
    for (auto p : FItems) delete p;
    FItems.clear();
}

bool TcxLookupList::Find(const Variant& key, int& index) const
{
    // Searches the whole list by comparing each item's key with the key through VarCompare, so the
    // items must stay in key order.
    return cxDataUtils::SortedFind(
        0, int(FItems.size()) - 1,
        [&](int i) { return cxVariants::VarCompare(FItems[size_t(i)]->KeyValue, key); }, index);
}

void TcxLookupList::Insert(int index, const Variant& key, const std::string& text)
{
    // The index is clamped to the list, but key order is not checked, so callers should insert at
    // the index Find gives.
    if (index < 0) index = 0;
    if (index > int(FItems.size())) index = int(FItems.size());
    FItems.insert(FItems.begin() + index, new TcxLookupListItem{key, text});
}
