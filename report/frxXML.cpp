#include "frxXML.h"

#include "Streams.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Variants.h"
#include "DateUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QZ_XML_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_XML_ASAN 1
#endif
#endif
#ifdef QZ_XML_ASAN
#include <sanitizer/asan_interface.h>
#define QZ_XML_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QZ_XML_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QZ_XML_POISON(p, n) ((void)(p), (void)(n))
#define QZ_XML_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Deeper nesting than any layout holds is taken as a broken file, so that
// the recursive readers and writers above never run out of stack.
constexpr int MaxDepth = 1000;

// Position of name="..." in text, matched only at the start or after a
// blank; npos when absent.
size_t FindAttr(const std::string& text, const std::string& name)
{
    const std::string key = AnsiUpperCase(name) + "=\"";
    const std::string up = AnsiUpperCase(text);
    size_t from = 0;
    while (true) {
        size_t p = up.find(key, from);
        if (p == std::string::npos) return p;
        if (p == 0 || text[p - 1] == ' ') return p;
        from = p + 1;
    }
}

}  // namespace

void RaiseInvalidFileFormat() { throw EfrxInvalidFileFormat("无效的文件格式"); }

// ---- escaping -----------------------------------------------------------------

namespace frxXML {

const char* const XMLHeader = "<?xml version=\"1.0\" encoding=\"GBK\"?>";

namespace {
constexpr uint32_t RawBase = 0xF780;

bool IsAsciiBytes(const std::string& s)
{
    const char* p = s.data();
    const char* end = p + s.size();
    for (uint64_t w; p + 8 <= end; p += 8)
        if ((std::memcpy(&w, p, 8), w & 0x8080808080808080ull)) return false;
    for (; p < end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

void AppendRaw(std::string& out, unsigned char b)
{
    uint32_t cp = RawBase + (b - 0x80);
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
}
}

std::string GbkToText(const std::string& gbk)
{
    // GBK's single bytes are ASCII: most names and values are that alone.
    if (IsAsciiBytes(gbk)) return gbk;
    if (IsValidGbk(gbk)) return GbkToUtf8(gbk);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    size_t i = 0, runStart = 0;
    auto flush = [&](size_t end) {
        if (end > runStart) out += GbkToUtf8(gbk.substr(runStart, end - runStart));
    };
    while (i < gbk.size()) {
        unsigned char b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 < gbk.size() && IsValidGbk(gbk.substr(i, 2))) {
            i += 2;
            continue;
        }
        flush(i);
        AppendRaw(out, b);
        ++i;
        runStart = i;
    }
    flush(i);
    return out;
}

std::string TextToGbk(const std::string& text)
{
    // U+F780..U+F7FF are EF 9E 80 .. EF 9F BF in UTF-8.
    size_t p = text.find('\xEF');
    bool any = false;
    while (p != std::string::npos && p + 2 < text.size()) {
        unsigned char b1 = static_cast<unsigned char>(text[p + 1]);
        if (b1 == 0x9E || b1 == 0x9F) {
            any = true;
            break;
        }
        p = text.find('\xEF', p + 1);
    }
    if (!any) return Utf8ToGbk(text);
    std::string out;
    size_t runStart = 0, i = 0;
    while (i < text.size()) {
        unsigned char b0 = static_cast<unsigned char>(text[i]);
        if (b0 == 0xEF && i + 2 < text.size()) {
            unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
            unsigned char b2 = static_cast<unsigned char>(text[i + 2]);
            uint32_t cp = (uint32_t(b0 & 0x0F) << 12) | (uint32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
            if (cp >= RawBase && cp < RawBase + 0x80) {
                out += Utf8ToGbk(text.substr(runStart, i - runStart));
                out += char(0x80 + (cp - RawBase));
                i += 3;
                runStart = i;
                continue;
            }
        }
        ++i;
    }
    out += Utf8ToGbk(text.substr(runStart));
    return out;
}

namespace {
// The bytes written as references: line feed, carriage return, '"', '&', '<' and '>'.
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {'\n', '\r', '"', '&', '<', '>'}) t[c] = true;
    return t;
}();

#if defined(__SSE2__)
// Bit i set when byte i of the 16 in v is one of the six.
inline unsigned EscapedMask(__m128i v)
{
    __m128i m = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    return unsigned(_mm_movemask_epi8(m));
}

inline unsigned EscapedMask(const char* p)
{
    return EscapedMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The same for 8 to 16 bytes: the first 8 and the last 8, which overlap
// when fewer than 16; a hit among the last 8 that lies in the overlap was
// already a hit among the first.
inline size_t FirstEscapedShort(const char* p, size_t n)
{
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8));
    const unsigned m = EscapedMask(_mm_unpacklo_epi64(lo, hi));
    if (m & 0xFF) return size_t(std::countr_zero(m));
    if (m) return n - 16 + size_t(std::countr_zero(m));
    return n;
}
#endif

// Where the first byte to escape stands; the size of the text when none
// does, as for most texts of a report.
size_t FirstEscaped(std::string_view text)
{
    const char* p = text.data();
    const size_t n = text.size();
#if defined(__SSE2__)
    if (n < 8) {
        size_t i = 0;
        while (i < n && !kEscaped[static_cast<unsigned char>(p[i])]) ++i;
        return i;
    }
    if (n < 16) return FirstEscapedShort(p, n);
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        if (const unsigned m = EscapedMask(p + i)) return i + size_t(std::countr_zero(m));
    if (i == n) return n;
    // The last bytes, in a block overlapping the one before.
    const unsigned m = EscapedMask(p + n - 16);
    return m ? n - 16 + size_t(std::countr_zero(m)) : n;
#else
    size_t i = 0;
    while (i < n && !kEscaped[static_cast<unsigned char>(p[i])]) ++i;
    return i;
#endif
}
}  // namespace

void AppendXMLText(std::string& out, std::string_view text)
{
    const size_t first = FirstEscaped(text);
    if (first == text.size()) {
        out.append(text);
        return;
    }
    // Runs of plain characters go across whole; only the six marked ones
    // become references.
    size_t run = 0;
    for (size_t i = first; i < text.size(); ++i) {
        if (!kEscaped[static_cast<unsigned char>(text[i])]) continue;
        const char* ref;
        switch (text[i]) {
        case '\n': ref = "&#10;"; break;
        case '\r': ref = "&#13;"; break;
        case '"': ref = "&#34;"; break;
        case '&': ref = "&#38;"; break;
        case '<': ref = "&#60;"; break;
        case '>': ref = "&#62;"; break;
        default: continue;
        }
        out.append(text.data() + run, i - run);
        out.append(ref, 5);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

std::string EncodeXMLText(const std::string& text)
{
    std::string r;
    r.reserve(text.size());
    AppendXMLText(r, text);
    return r;
}

namespace {
// Replaces each reference by the byte it stands for; high tells whether one
// of them is above 127.
std::string DecodeReferences(const std::string& text, bool& high)
{
    std::string r;
    r.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            size_t semi = text.find(';', i + 2);
            // A reference running to the end of the text is a cut-off file.
            if (semi == std::string::npos) RaiseInvalidFileFormat();
            int code = StrToInt(text.substr(i + 2, semi - i - 2));
            unsigned char b = static_cast<unsigned char>(code & 0xFF);
            if (b >= 0x80) high = true;
            r += char(b);
            i = semi + 1;
        } else {
            r += text[i++];
        }
    }
    return r;
}
}  // namespace

std::string DecodeXMLText(const std::string& text)
{
    if (text.find("&#") == std::string::npos) return text;
    bool high = false;
    std::string r = DecodeReferences(text, high);
    if (!high) return r;
    // The bytes above 127 are bytes of the 8-bit text: two of them may make
    // one character (&#214;&#208; is one GBK character), and one may pair
    // with the text around it, so they are decoded on the 8-bit form.
    return GbkToText(DecodeReferences(TextToGbk(text), high));
}

std::string VariantToXMLText(const Variant& value)
{
    switch (VarType(value) & varTypeMask) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varShortInt:
    case varWord:
    case varLongWord:
    case varInt64:
        return IntToStr(value.AsInt64());
    case varSingle:
    case varDouble:
    case varCurrency:
        return FloatToStr(value.AsDouble());
    case varDate:
        return DateToStr(value.AsDate());
    case varString:
    case varOleStr:
    case varStrArg:
        return EncodeXMLText(value.AsString());
    case varBoolean:
        return value.AsBoolean() ? "1" : "0";
    default:
        return std::string();
    }
}

}  // namespace frxXML

using namespace frxXML;

// ---- item slabs -----------------------------------------------------------------

namespace {

// Items are carved from slabs of a few hundred. A freed item goes back on
// the free list of its slab, found from its address (slabs are aligned to
// their size); a slab whose items are all freed goes back to the system,
// but for one kept for the next items. Building a page of a list report
// thus costs no allocator call per object, and clearing the pages of the
// last run frees a slab at a time instead of every element on its own.
//
// Reports are built on one thread, but nothing forbids another: a lock
// that is never contended in practice guards the lists.
class TItemSlabs {
public:
    static constexpr size_t SlabSize = size_t(32) * 1024;
    static constexpr size_t SlotSize = (sizeof(TfrxXMLItem) + 15) / 16 * 16;

    void* Take();
    void Give(void* p) noexcept;

private:
    struct TFree {
        TFree* Next;
    };
    struct TSlab {
        TSlab* Prev;
        TSlab* Next;       // in the list of slabs with room
        TFree* Free;       // freed slots
        uint32_t Live;     // slots in use
        uint32_t Carved;   // slots handed out of the untouched rest so far
        bool Listed;
    };
    static constexpr size_t HeadSize = (sizeof(TSlab) + SlotSize - 1) / SlotSize * SlotSize;
    static constexpr uint32_t SlotsPerSlab = uint32_t((SlabSize - HeadSize) / SlotSize);
    static_assert(SlotsPerSlab >= 64);
    static constexpr size_t MaxSpare = 512;

    static char* Slot(TSlab* s, uint32_t i) { return reinterpret_cast<char*>(s) + HeadSize + size_t(i) * SlotSize; }
    void Lock() noexcept
    {
        while (FLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void Unlock() noexcept { FLock.clear(std::memory_order_release); }
    void List(TSlab* s) noexcept
    {
        s->Prev = nullptr;
        s->Next = FRoom;
        if (FRoom) FRoom->Prev = s;
        FRoom = s;
        s->Listed = true;
    }
    void Unlist(TSlab* s) noexcept
    {
        if (s->Prev) s->Prev->Next = s->Next;
        else FRoom = s->Next;
        if (s->Next) s->Next->Prev = s->Prev;
        s->Prev = s->Next = nullptr;
        s->Listed = false;
    }
    static void Reset(TSlab* s) noexcept
    {
        s->Free = nullptr;
        s->Live = 0;
        s->Carved = 0;
        QZ_XML_POISON(Slot(s, 0), SlabSize - HeadSize);
    }

    std::atomic_flag FLock = ATOMIC_FLAG_INIT;
    TSlab* FRoom = nullptr;    // slabs with a free or uncarved slot
    TSlab* FSpare = nullptr;   // emptied slabs kept for the next items
    size_t FSpareCount = 0;
};

void* TItemSlabs::Take()
{
    Lock();
    TSlab* s = FRoom;
    if (!s) {
        if (FSpare) {
            s = FSpare;
            FSpare = s->Next;
            --FSpareCount;
        } else {
            s = static_cast<TSlab*>(std::aligned_alloc(SlabSize, SlabSize));
            if (!s) {
                Unlock();
                throw std::bad_alloc();
            }
            Reset(s);
        }
        List(s);
    }
    char* p;
    if (s->Free) {
        p = reinterpret_cast<char*>(s->Free);
        QZ_XML_UNPOISON(p, SlotSize);
        s->Free = s->Free->Next;
    } else {
        p = Slot(s, s->Carved++);
        QZ_XML_UNPOISON(p, SlotSize);
    }
    ++s->Live;
    if (!s->Free && s->Carved == SlotsPerSlab) Unlist(s);
    Unlock();
    return p;
}

void TItemSlabs::Give(void* p) noexcept
{
    auto* s = reinterpret_cast<TSlab*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(SlabSize - 1));
    Lock();
    if (--s->Live == 0) {
        if (s->Listed) Unlist(s);
        Reset(s);
        if (FSpareCount >= MaxSpare) {
            QZ_XML_UNPOISON(Slot(s, 0), SlabSize - HeadSize);
            std::free(s);
        } else {
            s->Next = FSpare;
            FSpare = s;
            ++FSpareCount;
        }
    } else {
        auto* f = static_cast<TFree*>(p);
        f->Next = s->Free;
        s->Free = f;
        QZ_XML_POISON(static_cast<char*>(p) + sizeof(TFree), SlotSize - sizeof(TFree));
        if (!s->Listed) List(s);
    }
    Unlock();
}

// Made before any code runs and never destroyed, so that items freed by
// other objects' destructors at exit still find it.
constinit TItemSlabs Slabs;

}  // namespace

void* TfrxXMLItem::operator new(size_t size)
{
    if (size != sizeof(TfrxXMLItem)) return ::operator new(size);
    return Slabs.Take();
}

void TfrxXMLItem::operator delete(void* p, size_t size) noexcept
{
    if (!p) return;
    if (size != sizeof(TfrxXMLItem)) return ::operator delete(p);
    Slabs.Give(p);
}

// ---- items ----------------------------------------------------------------------

TfrxXMLItem::~TfrxXMLItem()
{
    if (!FItems.empty()) Clear();
    if (Parent) Parent->Detach(this);
}

void TfrxXMLItem::Detach(TfrxXMLItem* child)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [child](const auto& p) { return p.get() == child; });
    if (it == FItems.end()) return;
    it->release();   // the child is being freed by whoever freed it
    FItems.erase(it);
}

std::unique_ptr<TfrxXMLItem> TfrxXMLItem::Take(TfrxXMLItem* child)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [child](const auto& p) { return p.get() == child; });
    if (it == FItems.end()) return nullptr;
    std::unique_ptr<TfrxXMLItem> owned = std::move(*it);
    FItems.erase(it);
    owned->Parent = nullptr;
    return owned;
}

TfrxXMLItem* TfrxXMLItem::Add() { return Add(std::string_view(), std::string()); }

TfrxXMLItem* TfrxXMLItem::Add(std::string_view name, std::string&& text)
{
    // A new item has no parent to leave.
    FItems.push_back(std::unique_ptr<TfrxXMLItem>(new TfrxXMLItem(name, std::move(text))));
    TfrxXMLItem* item = FItems.back().get();
    item->Parent = this;
    return item;
}

TfrxXMLItem* TfrxXMLItem::AddItem(std::unique_ptr<TfrxXMLItem> item)
{
    TfrxXMLItem* raw = item.get();
    if (raw->Parent) raw->Parent->Detach(raw);
    raw->Parent = this;
    FItems.push_back(std::move(item));
    return raw;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* item)
{
    std::unique_ptr<TfrxXMLItem> owned = item->Parent ? item->Parent->Take(item) : nullptr;
    if (!owned) throw EListError("没有上级的项目只能移交加入");
    AddItem(std::move(owned));
}

void TfrxXMLItem::InsertItem(int index, TfrxXMLItem* item)
{
    AddItem(item);
    if (index < 0) index = 0;
    if (index > int(FItems.size()) - 1) return;
    std::unique_ptr<TfrxXMLItem> last = std::move(FItems.back());
    FItems.pop_back();
    FItems.insert(FItems.begin() + index, std::move(last));
}

TfrxXMLItem* TfrxXMLItem::Items(int index) const
{
    if (index < 0 || index >= int(FItems.size()))
        throw EListError(Format("列表索引越界 (%d)", {index}));
    return FItems[size_t(index)].get();
}

int TfrxXMLItem::Find(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(FItems[size_t(i)]->Name, name)) return i;
    return -1;
}

TfrxXMLItem* TfrxXMLItem::FindItem(const std::string& name)
{
    int i = Find(name);
    if (i >= 0) return Items(i);
    TfrxXMLItem* item = Add();
    item->Name = name;
    return item;
}

int TfrxXMLItem::IndexOf(const TfrxXMLItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == item) return i;
    return -1;
}

void TfrxXMLItem::Clear()
{
    if (!FItems.empty()) {
        // Taken out of the list first: a child being freed finds no parent to leave.
        std::vector<std::unique_ptr<TfrxXMLItem>> items;
        items.swap(FItems);
        for (auto& c : items) {
            c->Parent = nullptr;
            c.reset();
        }
    }
    if (Deferred) ChildrenLoaded = false;
}

std::string TfrxXMLItem::GetAttribute(const std::string& name) const
{
    size_t p = FindAttr(Text, name);
    if (p == std::string::npos) return std::string();
    size_t start = p + name.size() + 2;
    size_t end = Text.find('"', start);
    if (end == std::string::npos) return std::string();
    return DecodeXMLText(Text.substr(start, end - start));
}

void TfrxXMLItem::SetAttribute(const std::string& name, const std::string& value)
{
    size_t at = Text.size();
    size_t p = FindAttr(Text, name);
    if (p != std::string::npos) {
        size_t end = Text.find('"', p + name.size() + 2);
        size_t stop = end == std::string::npos ? Text.size() : end + 1;
        Text.erase(p, stop - p);
        at = p;
    }
    std::string ins = name + "=\"" + EncodeXMLText(value) + "\"";
    if (at > 0 && Text[at - 1] != ' ') ins = " " + ins;
    Text.insert(at, ins);
}

// ---- reader ---------------------------------------------------------------------

namespace {

// Where an element's attributes hold ld="0" in any case, as found in their
// upper-case form. Text of ASCII alone folds in place, without the copy.
size_t FindPartialMark(const std::string& text)
{
    if (!frxXML::IsAsciiBytes(text)) return AnsiUpperCase(text).find("LD=\"0\"");
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        if (at < 3 || at + 2 >= text.size()) continue;
        if ((text[at - 3] | 0x20) == 'l' && (text[at - 2] | 0x20) == 'd' && text[at - 1] == '=' &&
            text[at + 1] == '0' && text[at + 2] == '"')
            return at - 3;
    }
    return std::string::npos;
}

}  // namespace

TfrxXMLReader::TfrxXMLReader(TStream* stream) : FStream(stream), FBuffer(4096)
{
    FPosition = stream->Position();
    FSize = stream->Size();
}

TfrxXMLReader::~TfrxXMLReader()
{
    try {
        FStream->SetPosition(FPosition);
    } catch (...) {
    }
}

void TfrxXMLReader::SetPosition(int64_t pos)
{
    FStream->SetPosition(pos);
    FPosition = pos;
    FBufLen = FBufPos = 0;
}

bool TfrxXMLReader::Fill()
{
    if (FBufPos < FBufLen) return true;
    if (FPosition >= FSize) return false;
    FBufLen = FStream->Read(FBuffer.data(), int(FBuffer.size()));
    FBufPos = 0;
    if (FBufLen <= 0) {
        FBufLen = 0;
        return false;
    }
    return true;
}

bool TfrxXMLReader::ReadChar(char& c)
{
    if (!Fill()) return false;
    c = FBuffer[size_t(FBufPos++)];
    ++FPosition;
    return true;
}

void TfrxXMLReader::ReadTag(std::string& name, std::string& text)
{
    name.clear();
    text.clear();
    std::string tag;
    int state = 1;   // 1 outside, 2 in a tag, 3 in a comment
    int dashes = 0;
    char c;
    bool done = false;
    while (!done) {
        // Text between tags and the body of a tag past its first three
        // characters go a buffer's run at a time: a layout is read a byte
        // at a time otherwise. A tag's first three characters and comments
        // go a character at a time, as they decide where a comment begins
        // and ends.
        if (state == 1 || (state == 2 && tag.size() >= 3)) {
            if (!Fill()) break;
            const char* begin = FBuffer.data() + FBufPos;
            const char* end = FBuffer.data() + FBufLen;
            const char* p = begin;
            if (state == 1) {
                while (p < end && *p != '<') ++p;
                if (p < end) {
                    ++p;
                    state = 2;
                }
            } else {
                while (p < end && *p != '>' && *p != '<') ++p;
                tag.append(begin, p);
                if (p < end) {
                    const char stop = *p++;
                    FBufPos += int(p - begin);
                    FPosition += p - begin;
                    if (stop == '<') RaiseInvalidFileFormat();
                    done = true;
                    break;
                }
            }
            FBufPos += int(p - begin);
            FPosition += p - begin;
            continue;
        }
        if (!ReadChar(c)) break;
        switch (state) {
        case 2:
            if (c == '>') {
                done = true;
            } else if (c == '<') {
                RaiseInvalidFileFormat();
            } else {
                tag += c;
                if (tag.size() == 3 && tag == "!--") {
                    tag.clear();
                    state = 3;
                    dashes = 0;
                }
            }
            break;
        case 3:
            if (dashes >= 2) {
                if (c == '>') state = 1;
            } else if (c == '-') {
                ++dashes;
            } else {
                dashes = 0;
            }
            break;
        }
    }
    if (!done && state == 2) RaiseInvalidFileFormat();
    if (!tag.empty() && tag.back() == ' ') tag.pop_back();
    // Bytes that are not UTF-8 in a file marked as UTF-8 are kept as the
    // GBK reading keeps stray bytes, so the text stays valid UTF-8. Its
    // text is what the system's 8-bit text holds: a character GBK lacks
    // reads as the file saved again would have it, so two names apart only
    // in such characters are one name from the start, not after a save.
    if (!FUtf8 || !IsValidUtf8(tag)) tag = GbkToText(tag);
    else if (std::any_of(tag.begin(), tag.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        tag = GbkToText(TextToGbk(tag));
    size_t sp = tag.find(' ');
    if (sp == std::string::npos) {
        name = tag;
    } else {
        name = tag.substr(0, sp);
        text = tag.substr(sp + 1);
    }
}

void TfrxXMLReader::ReadHeader()
{
    int64_t start = FPosition;
    char b0 = 0, b1 = 0, b2 = 0;
    FUtf8 = ReadChar(b0) && ReadChar(b1) && ReadChar(b2) && b0 == '\xEF' && b1 == '\xBB' && b2 == '\xBF';
    if (!FUtf8) SetPosition(start);
    std::string name, text;
    ReadTag(name, text);
    if (name.compare(0, 4, "?xml") != 0) RaiseInvalidFileFormat();
}

bool TfrxXMLReader::ReadItem(TfrxXMLItem* item, bool noPartial, int depth)
{
    if (depth > MaxDepth) RaiseInvalidFileFormat();
    int64_t p = FPosition;
    ReadTag(item->Name, item->Text);
    FLastName = item->Name;
    if (item->Name.empty() || item->Name[0] == '/') return false;
    if (item->Name.back() == '/') {
        item->Name.pop_back();
        return true;
    }
    if (!item->Text.empty() && item->Text.back() == '/') {
        item->Text.pop_back();
        return true;
    }
    while (true) {
        auto child = std::make_unique<TfrxXMLItem>();
        if (!ReadItem(child.get(), noPartial, depth + 1)) break;
        item->AddItem(std::move(child));
    }
    // An element still open at the end of the data is a cut-off file.
    if (FLastName.empty()) RaiseInvalidFileFormat();
    if (!AnsiSameText(FLastName, "/" + item->Name)) RaiseInvalidFileFormat();
    size_t m = FindPartialMark(item->Text);
    if (m != std::string::npos) {
        item->Text.erase(m, 6);
        if (!item->Text.empty() && m > 0 && m == item->Text.size() && item->Text.back() == ' ')
            item->Text.pop_back();
        if (!noPartial) {
            item->Clear();
            item->SetOffset(p);
            item->Deferred = true;
            item->ChildrenLoaded = false;
            item->InSwapFile = false;
        }
    }
    return true;
}

void TfrxXMLReader::ReadRootItem(TfrxXMLItem* item, bool noPartial)
{
    FLastName.clear();
    if (!ReadItem(item, noPartial, 0)) RaiseInvalidFileFormat();
}

bool TfrxXMLReader::ReadOneItem(TfrxXMLItem* item)
{
    std::string name, text;
    ReadTag(name, text);
    if (name.empty()) return false;
    if (name.back() == '/') name.pop_back();
    if (!text.empty() && text.back() == '/') text.pop_back();
    item->Name = name;
    item->Text = text;
    return true;
}

// ---- writer ---------------------------------------------------------------------

TfrxXMLWriter::TfrxXMLWriter(TStream* stream) : FStream(stream) {}

TfrxXMLWriter::~TfrxXMLWriter() = default;

void TfrxXMLWriter::Flush()
{
    if (FBuffer.empty()) return;
    std::string bytes = TextToGbk(FBuffer);
    FBuffer.clear();
    FStream->WriteBuffer(bytes.data(), int(bytes.size()));
}

void TfrxXMLWriter::WriteLn(const std::string& s)
{
    FBuffer += s;
    if (AutoIndent) FBuffer += "\r\n";
    if (FBuffer.size() > 4096) Flush();
}

void TfrxXMLWriter::WriteHeader() { WriteLn(XMLHeader); }

void TfrxXMLWriter::WriteItem(TfrxXMLItem* item, int depth)
{
    bool reload = item->Deferred && !item->ChildrenLoaded && Document;
    if (reload) Document->LoadItem(item);
    std::string indent = AutoIndent ? std::string(size_t(depth) * 2, ' ') : std::string();
    std::string s = indent + "<" + item->Name;
    if (!item->Text.empty() || item->Deferred) {
        if (item->Text.empty() || item->Text[0] != ' ') s += ' ';
        s += item->Text;
        if (item->Deferred) s += " ld=\"0\"";
    }
    if (item->Count() == 0) {
        WriteLn(s + "/>");
    } else {
        WriteLn(s + ">");
        for (int i = 0; i < item->Count(); ++i) WriteItem(item->Items(i), depth + 1);
        WriteLn(indent + "</" + item->Name + ">");
    }
    if (reload) item->Clear();
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem* item)
{
    WriteItem(item, 0);
    Flush();
}

// ---- document -------------------------------------------------------------------

TfrxXMLDocument::TfrxXMLDocument() : FRoot(std::make_unique<TfrxXMLItem>()) {}

TfrxXMLDocument::~TfrxXMLDocument()
{
    try {
        Clear();
    } catch (...) {
    }
}

void TfrxXMLDocument::DropStreams()
{
    if (FSwapStream) {
        FSwapStream.reset();
        DeleteFile(FSwapName);
        FSwapName.clear();
    }
    FLoadStream.reset();
}

void TfrxXMLDocument::Clear()
{
    FRoot->Clear();
    DropStreams();
}

void TfrxXMLDocument::LoadFromStream(TStream* stream, bool allowPartialLoading)
{
    std::unique_ptr<TStream> owned(allowPartialLoading ? stream : nullptr);
    FRoot->Clear();
    FRoot->Name.clear();
    FRoot->Text.clear();
    DropStreams();
    {
        TfrxXMLReader reader(stream);
        reader.ReadHeader();
        FLoadUtf8 = reader.Utf8();
        reader.ReadRootItem(FRoot.get(), !allowPartialLoading);
    }
    FLoadStream = std::move(owned);
}

void TfrxXMLDocument::SaveToStream(TStream* stream)
{
    TfrxXMLWriter writer(stream);
    writer.AutoIndent = AutoIndent;
    writer.Document = this;
    writer.WriteHeader();
    writer.WriteRootItem(FRoot.get());
}

TStream* TfrxXMLDocument::StreamOf(const TfrxXMLItem* item) const
{
    return item->InSwapFile ? FSwapStream.get() : FLoadStream.get();
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem* item)
{
    TStream* s = StreamOf(item);
    if (!s || !item->Deferred || item->ChildrenLoaded) return;
    std::string text = item->Text;
    {
        TfrxXMLReader reader(s);
        // The swap file is written as GBK whatever the loaded file was.
        reader.SetUtf8(FLoadUtf8 && !item->InSwapFile);
        reader.SetPosition(item->Offset());
        reader.ReadRootItem(item, true);
    }
    item->Text = text;
    item->ChildrenLoaded = true;
}

void TfrxXMLDocument::CreateSwap()
{
    if (FSwapStream) return;
    std::string dir = TempDir.empty() ? GetTempDir() : IncludeTrailingPathDelimiter(TempDir.substr(0, 64));
    std::string templ = SetDirSeparators(dir) + "frXXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0) throw EFCreateError("无法创建文件 \"" + templ + "\"");
    close(fd);
    FSwapName = buf.data();
    FSwapStream = std::make_unique<TFileStream>(FSwapName, fmOpenReadWrite);
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem* item)
{
    if (!item->ChildrenLoaded || !item->Deferred) return;
    CreateSwap();
    int64_t offset = FSwapStream->Size();
    FSwapStream->SetPosition(offset);
    {
        TfrxXMLWriter writer(FSwapStream.get());
        writer.AutoIndent = false;
        bool deferred = item->Deferred;
        item->Deferred = false;   // the swapped copy carries no marker
        try {
            writer.WriteRootItem(item);
        } catch (...) {
            item->Deferred = deferred;
            throw;
        }
        item->Deferred = deferred;
    }
    item->SetOffset(offset);
    item->InSwapFile = true;
    item->Clear();
}
