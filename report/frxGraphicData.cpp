/*
 * Holds report fonts and pictures in a form that can be published, saved and compared. TfrxFont
 * keeps a name, pixel height, colour, style bits, charset and pixels per inch. Every setter
 * ignores an unchanged value and otherwise fires OnChange, and Size is worked out from Height each
 * time it is read. TfrxPicture keeps raw graphic bytes with a kind found from their leading bytes,
 * and works out a width and height from each format's header. Its "Data" binary property is read
 * and written as a length-prefixed class name, then a 32-bit byte count, then the bytes; ReadData
 * checks the header with HoldsKind before it calls SetData.
 */
#include "frxGraphicData.h"

#include "frxRes.h"
#include "frxXML.h"

#include "Streams.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "TypInfo.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The set type's value names are built once, on the first call, and every later call shares them.
PTypeInfo FontStyleType()
{
    static const PTypeInfo ti =
        MakeEnumTypeInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return ti;
}

// Registers the font's published properties. Size is derived from Height, so it is marked not
// stored and Height is the value that persists. Style is a set whose ordinal is the bit mask that
// SetStyle keeps.
void DefineFontProps(std::vector<TPropInfo>& p)
{
    auto charset = PublishInt<TfrxFont>("Charset", &TfrxFont::Charset, &TfrxFont::SetCharset, 1);
    charset.TypeName = "TFontCharset";
    p.push_back(charset);
    // Black is not the declared default, so a layout always names the colour.
    auto color = PublishInt<TfrxFont>("Color", &TfrxFont::Color, &TfrxFont::SetColor,
                                      int64_t(TColor(0xFF000008u)));
    color.TypeName = "TColor";
    p.push_back(color);
    p.push_back(PublishInt<TfrxFont>("Height", &TfrxFont::Height, &TfrxFont::SetHeight));
    auto name = PublishString<TfrxFont>("Name", &TfrxFont::Name, &TfrxFont::SetName, "TFontName");
    p.push_back(name);
    auto size = PublishInt<TfrxFont>("Size", &TfrxFont::Size, &TfrxFont::SetSize);
    // Size only mirrors Height, so writing it as well would store the same value twice.
    size.NotStored();
    p.push_back(size);
    TPropInfo style;
    style.Name = "Style";
    style.Kind = tkSet;
    style.TypeInfo = FontStyleType();
    style.TypeName = "TFontStyles";
    // The value names come from the shared type info, so reading and writing the set use the same
    // bit order.
    style.ValueNames = style.TypeInfo->Names;
    style.HasDefault = true;
    style.Default = 0;
    style.GetOrd = [](TObject* o) -> int64_t { return static_cast<TfrxFont*>(o)->Style(); };
    style.SetOrd = [](TObject* o, int64_t v) { static_cast<TfrxFont*>(o)->SetStyle(int(v)); };
    p.push_back(style);
}

// Copies four bytes at `at` in host byte order. An offset past the end gives 0 instead of reading
// out of range, so the header checks below see zeros for cut-short data.
uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}
int32_t I32(const std::string& b, size_t at) { return int32_t(U32(b, at)); }
// Works like U32 but for two bytes, giving 0 when they lie past the end.
int16_t I16(const std::string& b, size_t at)
{
    int16_t v = 0;
    if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
    return v;
}
// Past the end this gives 0, which no marker or signature test accepts.
uint8_t U8(const std::string& b, size_t at) { return at < b.size() ? uint8_t(b[at]) : 0; }

// Walks the JPEG markers from offset 2, just after the start marker, to the first frame header and
// reads its big-endian height and width. When no frame header is found, w and h are left
// unchanged, so callers set them first.
void JpegSize(const std::string& b, int& w, int& h)
{
    size_t i = 2;
    // The bound keeps every read of a frame header (up to i + 8) inside the data.
    while (i + 9 < b.size()) {
        // Bytes between markers are skipped one at a time until the next 0xFF.
        if (U8(b, i) != 0xFF) {
            ++i;
            continue;
        }
        uint8_t m = U8(b, i + 1);
        // Repeated 0xFF fill bytes come before the real marker code.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        size_t len = (size_t(U8(b, i + 2)) << 8) | U8(b, i + 3);
        // These codes in the 0xC0–0xCF range are not frame headers, so only true frame markers
        // supply the size.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // Example: bytes 0x01 0xE0 at i+5 and i+6 give a height of 480.
            h = (U8(b, i + 5) << 8) | U8(b, i + 6);
            w = (U8(b, i + 7) << 8) | U8(b, i + 8);
            return;
        }
        // Standalone markers have no length field, so only their two marker bytes are skipped.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        // The segment length counts its own two bytes but not the marker, hence 2 + len.
        i += 2 + len;
    }
}

}  // namespace

// Ties the class to DefineFontProps, so its published properties come from that list.
QZ_CLASS_IMPL_PROPS(TfrxFont, TPersistent, DefineFontProps)
QZ_CLASS_IMPL(TfrxPicture, TPersistent)

// ---- font ---------------------------------------------------------------------------

TfrxFont::TfrxFont() = default;

// Notifies the one OnChange listener, if any is set.
void TfrxFont::Changed()
{
    if (OnChange) OnChange(this);
}

// Copies every field, pixels per inch included, and fires Changed once even when nothing differs.
// A source that is not a font is passed on to the base class.
void TfrxFont::Assign(TPersistent* source)
{
    if (auto* f = DynamicCast<TfrxFont>(source)) {
        FName = f->FName;
        FHeight = f->FHeight;
        FColor = f->FColor;
        FStyle = f->FStyle;
        FCharset = f->FCharset;
        FPixelsPerInch = f->FPixelsPerInch;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Pixels per inch are not compared, so two fonts with equal fields but different resolutions count
// as equal. A null argument gives false.
bool TfrxFont::IsEqual(const TfrxFont* o) const
{
    return o && FName == o->FName && FHeight == o->FHeight && FColor == o->FColor &&
           FStyle == o->FStyle && FCharset == o->FCharset;
}

void TfrxFont::SetName(const std::string& v)
{
    // An empty name is ignored, so the font keeps its last name.
    if (v.empty() || v == FName) return;
    FName = v;
    Changed();
}

void TfrxFont::SetHeight(int v)
{
    if (v == FHeight) return;
    FHeight = v;
    Changed();
}

// Converts the pixel Height to points; a negative Height stands for character height. At 96 pixels
// per inch, Height -16 gives -round(-16*72/96) = 12.
int TfrxFont::Size() const
{
    return -int(Round(double(FHeight) * 72.0 / double(FPixelsPerInch)));
}

// Works the other way: 12 points at 96 pixels per inch gives Height -16.
void TfrxFont::SetSize(int v) { SetHeight(-int(Round(double(v) * FPixelsPerInch / 72.0))); }

void TfrxFont::SetColor(TColor v)
{
    if (v == FColor) return;
    FColor = v;
    Changed();
}

void TfrxFont::SetStyle(int v)
{
    // Only the four style bits survive, so stray higher bits never count as a change.
    v &= 15;
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}

void TfrxFont::SetCharset(int v)
{
    // The charset is held to one byte; for example 0x1A3 becomes 0xA3.
    v &= 0xFF;
    if (v == FCharset) return;
    FCharset = v;
    Changed();
}

// ---- picture ------------------------------------------------------------------------

const char* TfrxPicture::ClassNameOf(TfrxGraphicKind kind)
{
    // These names are what WriteData stores and what ReadData matches on loading.
    switch (kind) {
    case gkBitmap: return "TBitmap";
    case gkJPEG: return "TJPEGImage";
    case gkMetafile: return "TMetafile";
    case gkIcon: return "TIcon";
    default: return "";
    }
}

// The checks run from most to least specific. The icon test, which only looks at the 16-bit word
// at offset 2, comes last so that every other signature is tried before it.
TfrxGraphicKind TfrxPicture::Sniff(const std::string& b)
{
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return gkBitmap;
    if (b.size() >= 2 && U8(b, 0) == 0xFF && U8(b, 1) == 0xD8) return gkJPEG;
    if (b.size() >= 4 && U32(b, 0) == 0x9AC6CDD7u) return gkMetafile;
    // This is the signature field of an enhanced metafile header at offset 40.
    if (b.size() >= 44 && b.compare(40, 4, " EMF") == 0) return gkMetafile;
    if (b.size() >= 6 && uint16_t(I16(b, 2)) < 2) return gkIcon;
    return gkNone;
}

// Checks headers more deeply than Sniff does. ReadData relies on it before it accepts stored
// bytes.
bool TfrxPicture::HoldsKind(TfrxGraphicKind kind, const std::string& b)
{
    switch (kind) {
    case gkBitmap: {
        if (Sniff(b) != gkBitmap || b.size() < 26) return false;
        const uint32_t header = U32(b, 14);
        int w, h, planes, bits;
        // A 12-byte header uses 16-bit fields. Any other size must be in the range 40–124, and the
        // whole header must be present.
        if (header == 12) {
            w = uint16_t(I16(b, 18));
            h = I16(b, 20);
            planes = I16(b, 22);
            bits = I16(b, 24);
        } else {
            if (header < 40 || header > 124 || b.size() < 14 + size_t(header)) return false;
            w = I32(b, 18);
            h = I32(b, 22);
            planes = I16(b, 26);
            bits = I16(b, 28);
        }
        const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        // The word at offset 10 is the pixel data offset, which must not point past the end.
        return w > 0 && h != 0 && planes == 1 && knownDepth && U32(b, 10) <= b.size();
    }
    case gkJPEG: {
        if (Sniff(b) != gkJPEG) return false;
        int w = 0, h = 0;
        JpegSize(b, w, h);
        return w > 0 && h > 0;
    }
    case gkMetafile:
        if (b.size() >= 22 && U32(b, 0) == 0x9AC6CDD7u) return true;   // placeable metafile header
        // An enhanced metafile must start with record type 1 and carry the signature at offset 40.
        return b.size() >= 88 && U32(b, 0) == 1 && b.compare(40, 4, " EMF") == 0;
    case gkIcon: {
        // The count is read before the size check, but I16 gives 0 past the end. Each image needs
        // a 16-byte entry after the 6-byte header, so two images need at least 38 bytes.
        const size_t count = uint16_t(I16(b, 4));
        return b.size() >= 6 && I16(b, 0) == 0 && I16(b, 2) == 1 && count > 0 && b.size() >= 6 + 16 * count;
    }
    default: return false;
    }
}

void TfrxPicture::Changed()
{
    if (OnChange) OnChange(this);
}

void TfrxPicture::Clear()
{
    // Changed fires only when a picture was actually dropped.
    bool was = FKind != gkNone;
    FKind = gkNone;
    FData.clear();
    FWidth = FHeight = 0;
    if (was) Changed();
}

// Unrecognised bytes, including empty input, raise EfrxInvalidGraphic instead of clearing the
// picture.
void TfrxPicture::SetData(const std::string& bytes)
{
    TfrxGraphicKind k = Sniff(bytes);
    if (k == gkNone) throw EfrxInvalidGraphic("未知的图片格式");
    SetData(k, bytes);
}

// Empty bytes or gkNone clear the picture. Otherwise the bytes are stored and a pixel size is read
// from the kind's header; the size stays 0 where the header gives none.
void TfrxPicture::SetData(TfrxGraphicKind kind, const std::string& b)
{
    if (kind == gkNone || b.empty()) {
        Clear();
        return;
    }
    FKind = kind;
    FData = b;
    FWidth = FHeight = 0;
    switch (kind) {
    case gkBitmap:
        // Bitmap heights may be negative, so both values are made positive.
        FWidth = std::abs(I32(b, 18));
        FHeight = std::abs(I32(b, 22));
        break;
    case gkJPEG: JpegSize(b, FWidth, FHeight); break;
    case gkMetafile:
        if (U32(b, 0) == 0x9AC6CDD7u) {
            // The units per inch sit at offset 14, and 0 is read as 1440. A box from 0 to 2880 at
            // 1440 units per inch gives 192 pixels at 96 per inch.
            int inch = uint16_t(I16(b, 14));
            if (inch == 0) inch = 1440;
            FWidth = int(std::lround(double(I16(b, 10) - I16(b, 6)) * 96.0 / inch));
            FHeight = int(std::lround(double(I16(b, 12) - I16(b, 8)) * 96.0 / inch));
        } else {
            // The frame is in hundredths of a millimetre.
            FWidth = int(std::lround(double(I32(b, 32) - I32(b, 24)) / 100.0 * 96.0 / 25.4));
            // For example, a frame 2540 hundredths tall is 25.4 mm, which gives 96 pixels.
            FHeight = int(std::lround(double(I32(b, 36) - I32(b, 28)) / 100.0 * 96.0 / 25.4));
        }
        break;
    case gkIcon:
        // In an icon directory entry, a size byte of 0 means 256.
        FWidth = U8(b, 6) == 0 ? 256 : U8(b, 6);
        FHeight = U8(b, 7) == 0 ? 256 : U8(b, 7);
        break;
    default: break;
    }
    // Whatever the header held, the stored sizes are never negative.
    FWidth = std::abs(FWidth);
    FHeight = std::abs(FHeight);
    Changed();
}

void TfrxPicture::Assign(TPersistent* source)
{
    // A null source empties the picture instead of reaching the base class.
    if (!source) {
        Clear();
        return;
    }
    if (auto* p = DynamicCast<TfrxPicture>(source)) {
        // Copying through SetData works the size out again from the bytes.
        if (p->Empty())
            Clear();
        else
            SetData(p->FKind, p->FData);
        return;
    }
    TPersistent::Assign(source);
}

void TfrxPicture::LoadFromStream(TStream* stream)
{
    // Reads from the current position to the end. An empty remainder reaches SetData as empty
    // bytes, and SetData then throws.
    int64_t n = stream->Size() - stream->Position();
    std::string b(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) stream->ReadBuffer(b.data(), int(n));
    SetData(b);
}

void TfrxPicture::SaveToStream(TStream* stream) const
{
    if (!FData.empty()) stream->WriteBuffer(FData.data(), int(FData.size()));
}

void TfrxPicture::LoadFromFile(const std::string& fileName)
{
    // The file is opened read-only and blocks other writers while it is read.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TfrxPicture::SaveToFile(const std::string& fileName) const
{
    SaveFileWhole(fileName, [&](TStream* f) { SaveToStream(f); });
}

// The layout is one length byte, the class name, then the rest of the stream.
void TfrxPicture::ReadData(TStream* s)
{
    TfrxBinaryReader r(s);
    uint8_t len = uint8_t(r.ReadBytes(1)[0]);
    std::string cls = r.ReadBytes(len);
    std::string rest = r.ReadBytes(s->Size() - s->Position());
    // The graphic's bytes follow their 32-bit length; data written without
    // that length (by other writers of the same property) is taken whole.
    std::string data = rest;
    // A leading count is stripped only when it equals exactly what follows it. For example, the
    // count 100 followed by 100 bytes leaves those 100 bytes.
    if (rest.size() >= 4 && U32(rest, 0) == rest.size() - 4) data = rest.substr(4);
    TfrxGraphicKind kind = gkNone;
    for (TfrxGraphicKind k : {gkBitmap, gkJPEG, gkMetafile, gkIcon})
        if (SameText(cls, ClassNameOf(k))) kind = k;
    if (kind == gkNone)
        throw EfrxInvalidGraphic(frxRes::Resources().Get("xrCantFindClass") + " " + frxXML::GbkToText(cls));
    // Bytes whose header does not match the named class are rejected before anything is changed.
    if (!HoldsKind(kind, data))
        throw EfrxInvalidGraphic(frxRes::Resources().Get("prInvPicture") + " " + ClassNameOf(kind));
    SetData(kind, data);
}

// Mirrors ReadData: length byte, class name, then a 32-bit count that ReadData recognises and
// strips.
void TfrxPicture::WriteData(TStream* s) const
{
    std::string cls = ClassNameOf(FKind);
    s->WriteByte(uint8_t(cls.size()));
    s->WriteString(cls);
    s->WriteInt32(int32_t(FData.size()));
    SaveToStream(s);
}

void TfrxPicture::DefineBinaryProperties(TfrxFiler& filer)
{
    // The property is stored only when the picture holds data.
    filer.DefineBinaryProperty(
        "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); },
        !Empty());
}
