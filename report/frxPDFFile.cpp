/*
 * Builds a PDF document in memory from report pages. TfrxPDFFile owns the pages and fonts. Each
 * TfrxPDFPage adds to a content stream as views are drawn: memo text as placed glyph runs, frame
 * lines, lines and rectangles as vectors, and every other view as an inline JPEG. Drawing text
 * registers fonts through AddFont. Each TfrxPDFFont finds faces through fontconfig and extracts
 * outlines with FreeType as new characters are met. At save time it writes a Type0 font, a CID
 * font, a descriptor, a ToUnicode map and an embedded TrueType subset of the collected glyphs.
 * SaveToString numbers and writes the objects, recording their offsets in FXRef for the closing
 * cross-reference table, so all drawing must come first.
 */
#include "frxPDFFile.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "FontFamilies.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "frxDrawText.h"
#include "frxGZip.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace frxPDFFile {

// Always four decimals; for example 0.75 gives "0.7500".
std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Gives PDF colour operands in red, green, blue order, taken from the low byte upward. %.2g keeps
// two significant digits, so 128 gives "0.5" and 255 gives "1".
std::string ColorText(TColor c)
{
    const uint32_t rgb = uint32_t(ColorToRGB(c));
    auto one = [](uint32_t b) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2g", double(b) / 255);
        return std::string(buf);
    };
    return one(rgb & 0xFF) + " " + one((rgb >> 8) & 0xFF) + " " + one((rgb >> 16) & 0xFF);
}

// Printable ASCII becomes a literal string with backslash, ( and ) escaped. Anything else becomes
// UTF-16BE hex behind the FEFF mark; for example "中" gives <FEFF4E2D>.
std::string InfoString(const std::string& utf8)
{
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c < 32 || c > 126) ascii = false;
    if (ascii) {
        std::string r = "(";
        for (char c : utf8) {
            if (c == '\\' || c == '(' || c == ')') r += '\\';
            r += c;
        }
        return r + ")";
    }
    std::string r = "<FEFF";
    char buf[8];
    for (char16_t u : Utf8ToUtf16(utf8)) {
        std::snprintf(buf, sizeof buf, "%04X", unsigned(u));
        r += buf;
    }
    return r + ">";
}

// The data goes in chunks of at most 2^30 bytes because WriteBuffer takes an int count.
std::string Deflate(const std::string& data)
{
    TMemoryStream source, dest;
    constexpr size_t chunk = size_t(1) << 30;
    for (size_t at = 0; at < data.size(); at += chunk)
        source.WriteBuffer(data.data() + at, int(std::min(chunk, data.size() - at)));
    frxGZip::CompressStream(&source, &dest, zcMax);
    return std::string(static_cast<const char*>(dest.Memory()), size_t(dest.Size()));
}

}  // namespace frxPDFFile

using frxPDFFile::Num;

namespace {

// The code points of UTF-8 text; a broken sequence gives U+FFFD.
std::u32string CodePoints(const std::string& s)
{
    // Decodes UTF-8 one sequence at a time.
    std::u32string r;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // n is the number of continuation bytes the lead byte announces: 0 for ASCII, 1 for
        // 110xxxxx, 2 for 1110xxxx, 3 for 11110xxx. A stray continuation byte or an unknown lead
        // gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte, or a sequence that runs past the end, yields one U+FFFD and moves on by
        // a single byte.
        if (n < 0 || i + size_t(n) >= s.size() + (n == 0 ? 1 : 0)) {
            if (n != 0) {
                r += U'\uFFFD';
                ++i;
                continue;
            }
        }
        if (n == 0) {
            r += char32_t(c);
            ++i;
            continue;
        }
        if (i + size_t(n) >= s.size() + 1) {
            r += U'\uFFFD';
            break;
        }
        // 0x3F >> n keeps the lead byte's payload bits. For example, E4 B8 AD gives 0x4, then
        // 0x138, then U+4E2D.
        char32_t cp = c & (0x3F >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const unsigned char t = s[i + size_t(k)];
            if ((t & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (t & 0x3F);
        }
        r += ok ? cp : U'\uFFFD';
        // After a bad continuation byte only the lead byte is consumed, so the next bytes are
        // examined again.
        i += ok ? size_t(n) + 1 : 1;
    }
    return r;
}

// Big-endian, as the font tables need. Negative values are stored as their 16-bit two's
// complement.
void Put16(std::string& s, int v)
{
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}
void Put32(std::string& s, uint32_t v)
{
    Put16(s, int(v >> 16));
    Put16(s, int(v & 0xFFFF));
}

// Sums the table as big-endian 32-bit words, pads the last word with zeros, and lets the total
// wrap modulo 2^32.
uint32_t TableChecksum(const std::string& t)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < t.size() ? uint8_t(t[i + k]) : 0);
        sum += v;
    }
    return sum;
}

// A point of a contour; On is false for a quadratic control point.
struct TPoint2 { int X, Y; bool On; };

// One glyph of the subset, in thousandths of an em.
struct TGlyph {
    // The code point the glyph was found for; the ToUnicode map is built from it.
    char32_t Code = 0;
    int Advance = 0;
    std::vector<std::vector<TPoint2>> Contours;
};

// Receives FreeType's outline callbacks. Scale turns font units into thousandths of an em. LastX
// and LastY keep the current point in font units for the cubic conversion.
struct TOutlineSink {
    double Scale;
    std::vector<std::vector<TPoint2>>* Contours;
    double LastX = 0, LastY = 0;
    void Add(double x, double y, bool on)
    {
        // Coordinates are rounded to whole thousandths of an em.
        Contours->back().push_back({int(std::lround(x * Scale)), int(std::lround(y * Scale)), on});
    }
};

// Each move starts a new contour. Returning 0 tells FreeType to carry on.
int MoveTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<TOutlineSink*>(user);
    s->Contours->emplace_back();
    s->Add(to->x, to->y, true);
    s->LastX = to->x;
    s->LastY = to->y;
    return 0;
}
int LineTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<TOutlineSink*>(user);
    s->Add(to->x, to->y, true);
    s->LastX = to->x;
    s->LastY = to->y;
    return 0;
}
// A quadratic segment maps directly onto the stored form: an off-curve control point, then the
// on-curve end point.
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    auto* s = static_cast<TOutlineSink*>(user);
    s->Add(c->x, c->y, false);
    s->Add(to->x, to->y, true);
    s->LastX = to->x;
    s->LastY = to->y;
    return 0;
}
// A cubic becomes four quadratic pieces, close enough at any print size.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<TOutlineSink*>(user);
    const double p0x = s->LastX, p0y = s->LastY;
    auto at = [&](double t, double& x, double& y) {
        const double u = 1 - t;
        x = u * u * u * p0x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x;
        y = u * u * u * p0y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y;
    };
    auto slope = [&](double t, double& x, double& y) {
        const double u = 1 - t;
        x = 3 * (u * u * (c1->x - p0x) + 2 * u * t * (c2->x - c1->x) + t * t * (to->x - c2->x));
        y = 3 * (u * u * (c1->y - p0y) + 2 * u * t * (c2->y - c1->y) + t * t * (to->y - c2->y));
    };
    // Each quarter of the cubic is replaced by one quadratic with the same ends.
    const int n = 4;
    for (int i = 0; i < n; ++i) {
        const double t0 = double(i) / n, t1 = double(i + 1) / n;
        double ax, ay, bx, by, dax, day, dbx, dby;
        at(t0, ax, ay);
        at(t1, bx, by);
        slope(t0, dax, day);
        slope(t1, dbx, dby);
        // The control point where the end tangents meet; their middle when parallel.
        const double h = t1 - t0;
        // Scaling both tangents by the step keeps k on the same scale as the distance between the
        // piece's ends.
        dax *= h; day *= h; dbx *= h; dby *= h;
        const double det = dax * dby - day * dbx;
        double cx, cy;
        if (std::fabs(det) > 1e-9) {
            // Solves a + k·da = b + m·db for k by Cramer's rule, using cross products.
            const double k = ((bx - ax) * dby - (by - ay) * dbx) / det;
            cx = ax + dax * k;
            cy = ay + day * k;
            // A far intersection means a nearly straight piece.
            if (std::hypot(cx - ax, cy - ay) > 4 * std::hypot(bx - ax, by - ay) + 1) {
                cx = (ax + bx) / 2;
                cy = (ay + by) / 2;
            }
        } else {
            cx = (ax + bx) / 2;
            cy = (ay + by) / 2;
        }
        s->Add(cx, cy, false);
        s->Add(bx, by, true);
    }
    s->LastX = to->x;
    s->LastY = to->y;
    return 0;
}

// Keeps only letters, digits and hyphens, so the result is a valid PDF name; if nothing is left,
// "Font" is used.
std::string PostScriptSafe(const std::string& s)
{
    std::string r;
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') r += c;
    return r.empty() ? "Font" : r;
}

}  // namespace

// ---- fonts --------------------------------------------------------------------------------------

struct TfrxPDFFont::TImpl {
    FT_Library Library = nullptr;
    struct TFace { std::string File; int Index = 0; FT_Face Face = nullptr; };
    std::vector<TFace> Faces;   // the face first, then fallbacks
    bool Resolved = false;
    std::map<char32_t, int> Codes;   // code point -> glyph number in the subset
    std::vector<TGlyph> Glyphs;      // glyph 0 is the empty .notdef
    std::map<char32_t, std::pair<int, unsigned>> Source;   // face, glyph index
    // Default metrics in thousandths of an em, used when no face opens.
    int Ascent = 880, Descent = -120;

    // Faces are closed before the library that opened them.
    ~TImpl()
    {
        for (TFace& f : Faces)
            if (f.Face) FT_Done_Face(f.Face);
        if (Library) FT_Done_FreeType(Library);
    }

    // Runs once per font even when FreeType fails to start. Later calls then find no faces, and
    // every character maps to glyph 0.
    void Resolve(const TfrxFont* font)
    {
        if (Resolved) return;
        Resolved = true;
        if (FT_Init_FreeType(&Library) != 0) {
            Library = nullptr;
            return;
        }
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(font->Name().c_str()));
        // Only bold and italic affect face choice; underline is drawn as a line on the page.
        FcPatternAddInteger(pat, FC_WEIGHT, (font->Style() & TfrxFont::Bold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, (font->Style() & TfrxFont::Italic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        // The trimmed, sorted set lists candidate faces from best match down.
        FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &result);
        // Chinese text falls back to a Chinese font when the face has none.
        FcPattern* zh = FcPatternDuplicate(pat);
        FcPatternDel(zh, FC_FAMILY);
        FcPatternDel(zh, FC_LANG);
        FcLangSet* ls = FcLangSetCreate();
        FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcPatternAddLangSet(zh, FC_LANG, ls);
        FcLangSetDestroy(ls);
        FcPattern* zhMatch = FcFontMatch(nullptr, zh, &result);
        auto add = [&](FcPattern* p) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            for (const TFace& f : Faces)
                if (f.File == reinterpret_cast<const char*>(file) && f.Index == index) return;
            // Duplicates by file and index are skipped, and at most 12 faces are kept.
            if (Faces.size() < 12) Faces.push_back({reinterpret_cast<const char*>(file), index, nullptr});
        };
        // The families drawing takes for the name come first, so the text
        // shows in the glyphs it was measured with.
        for (const std::string& family : FontFamiliesOf(font->Name())) {
            FcPattern* fp = FcPatternDuplicate(pat);
            FcPatternDel(fp, FC_FAMILY);
            FcPatternAddString(fp, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPattern* m = FcFontMatch(nullptr, fp, &result);
            FcChar8* got = nullptr;
            // A match is kept only if fontconfig returned the family that was asked for and did
            // not substitute another one.
            if (m && FcPatternGetString(m, FC_FAMILY, 0, &got) == FcResultMatch &&
                SameText(reinterpret_cast<const char*>(got), family))
                add(m);
            if (m) FcPatternDestroy(m);
            FcPatternDestroy(fp);
        }
        // The final order is: named families, the best sorted match, the Chinese fallback, then
        // further sorted matches until eight faces are reached.
        if (set && set->nfont > 0) add(set->fonts[0]);
        if (zhMatch) add(zhMatch);
        for (int i = 1; set && i < set->nfont && Faces.size() < 8; ++i) add(set->fonts[i]);
        if (zhMatch) FcPatternDestroy(zhMatch);
        FcPatternDestroy(zh);
        if (set) FcFontSetDestroy(set);
        FcPatternDestroy(pat);
        // The first face's metrics are scaled to thousandths; for example, 2048 units with
        // ascender 1854 gives 905.
        if (FT_Face f = FaceAt(0)) {
            const double k = 1000.0 / std::max<int>(1, f->units_per_EM);
            Ascent = int(std::lround(f->ascender * k));
            Descent = int(std::lround(f->descender * k));
        }
        // Glyph 0 is reserved before any GlyphOf call can add glyphs.
        Glyphs.emplace_back();   // .notdef
        Glyphs.back().Advance = 500;
    }

    // Opens faces lazily. If opening fails, Face stays null and File is emptied.
    FT_Face FaceAt(size_t i)
    {
        if (i >= Faces.size() || !Library) return nullptr;
        TFace& f = Faces[i];
        if (!f.Face && FT_New_Face(Library, f.File.c_str(), f.Index, &f.Face) != 0) {
            f.Face = nullptr;
            f.File.clear();
        }
        return f.Face;
    }

    // Subset numbers are given out in order of first use. A code point that no face has is cached
    // as 0, the .notdef glyph.
    int GlyphOf(char32_t cp)
    {
        auto it = Codes.find(cp);
        if (it != Codes.end()) return it->second;
        int number = 0;
        for (size_t i = 0; i < Faces.size(); ++i) {
            FT_Face face = FaceAt(i);
            if (!face) continue;
            // An index of 0 means this face lacks the character, so the next face is tried.
            const FT_UInt g = FT_Get_Char_Index(face, FT_ULong(cp));
            if (g == 0) continue;
            TGlyph glyph;
            glyph.Code = cp;
            const double scale = 1000.0 / std::max<int>(1, face->units_per_EM);
            // Unscaled, unhinted outlines keep the conversion to 1000 units exact.
            if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
                glyph.Advance = int(std::lround(face->glyph->metrics.horiAdvance * scale));
                if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
                    TOutlineSink sink{scale, &glyph.Contours};
                    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
                    // A repeated closing point is dropped, since the contour is closed implicitly.
                    for (auto& c : glyph.Contours)
                        if (c.size() > 1 && c.back().On && c.back().X == c.front().X && c.back().Y == c.front().Y)
                            c.pop_back();
                    // Contours with fewer than two points are removed.
                    glyph.Contours.erase(std::remove_if(glyph.Contours.begin(), glyph.Contours.end(),
                                                        [](const auto& c) { return c.size() < 2; }),
                                         glyph.Contours.end());
                }
            }
            number = int(Glyphs.size());
            // Past 65534 glyphs, 0 is returned without caching, so glyph numbers still fit four
            // hex digits.
            if (number > 65534) return 0;
            Glyphs.push_back(std::move(glyph));
            break;
        }
        Codes[cp] = number;
        return number;
    }

    // A TrueType font of the subset's glyphs, numbered as in the PDF.
    std::string BuildFontFile() const
    {
        // Glyphs are written in subset order. loca gets the starting offset plus one end offset
        // per glyph, and hmtx gets one advance and left side bearing pair per glyph.
        std::string glyf, loca;
        std::string hmtx;
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxPoints = 0, maxContours = 0, maxAdvance = 0;
        bool first = true;
        Put32(loca, 0);
        for (const TGlyph& g : Glyphs) {
            int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
            int points = 0;
            // A glyph with no points, such as .notdef, adds no glyf bytes, so its two loca offsets
            // are equal.
            bool any = false;
            for (const auto& c : g.Contours)
                for (const TPoint2& p : c) {
                    if (!any) {
                        gx0 = gx1 = p.X;
                        gy0 = gy1 = p.Y;
                        any = true;
                    }
                    gx0 = std::min(gx0, p.X);
                    gx1 = std::max(gx1, p.X);
                    gy0 = std::min(gy0, p.Y);
                    gy1 = std::max(gy1, p.Y);
                    ++points;
                }
            if (any) {
                Put16(glyf, int(g.Contours.size()));
                Put16(glyf, gx0);
                Put16(glyf, gy0);
                Put16(glyf, gx1);
                Put16(glyf, gy1);
                // Each contour stores the index of its last point, counted across contours;
                // contours of 5 and 3 points give 4 and 7.
                int end = -1;
                for (const auto& c : g.Contours) {
                    end += int(c.size());
                    Put16(glyf, end);
                }
                Put16(glyf, 0);   // no instructions
                // One flag byte per point, with only the on-curve bit set. With no short or repeat
                // flags, every coordinate is a full 16-bit delta from the previous point.
                for (const auto& c : g.Contours)
                    for (const TPoint2& p : c) glyf += char(p.On ? 1 : 0);
                int last = 0;
                for (const auto& c : g.Contours)
                    for (const TPoint2& p : c) {
                        Put16(glyf, p.X - last);
                        last = p.X;
                    }
                last = 0;
                for (const auto& c : g.Contours)
                    for (const TPoint2& p : c) {
                        Put16(glyf, p.Y - last);
                        last = p.Y;
                    }
                while (glyf.size() % 4) glyf += '\0';
                if (first) {
                    xMin = gx0; yMin = gy0; xMax = gx1; yMax = gy1;
                    first = false;
                }
                xMin = std::min(xMin, gx0);
                yMin = std::min(yMin, gy0);
                xMax = std::max(xMax, gx1);
                yMax = std::max(yMax, gy1);
                maxPoints = std::max(maxPoints, points);
                maxContours = std::max(maxContours, int(g.Contours.size()));
            }
            // The offset after each glyph is where the next glyph starts.
            Put32(loca, uint32_t(glyf.size()));
            Put16(hmtx, g.Advance);
            // The left side bearing is the glyph's smallest x, or 0 for an empty glyph.
            Put16(hmtx, any ? gx0 : 0);
            maxAdvance = std::max(maxAdvance, g.Advance);
        }
        const int n = int(Glyphs.size());
        std::string head;
        Put32(head, 0x00010000);
        Put32(head, 0x00010000);
        Put32(head, 0);   // checksum adjustment, set below
        Put32(head, 0x5F0F3CF5);
        Put16(head, 0x000B);
        // 1000 units per em, matching the thousandths that outlines and advances use.
        Put16(head, 1000);
        for (int i = 0; i < 4; ++i) Put32(head, 0);   // created, modified
        Put16(head, xMin);
        Put16(head, yMin);
        Put16(head, xMax);
        Put16(head, yMax);
        Put16(head, 0);
        Put16(head, 8);
        Put16(head, 2);
        Put16(head, 1);   // long offsets
        Put16(head, 0);
        std::string hhea;
        Put32(hhea, 0x00010000);
        Put16(hhea, Ascent);
        Put16(hhea, Descent);
        Put16(hhea, 0);
        Put16(hhea, maxAdvance);
        Put16(hhea, xMin);
        Put16(hhea, 0);
        Put16(hhea, xMax);
        Put16(hhea, 1);
        Put16(hhea, 0);
        Put16(hhea, 0);
        for (int i = 0; i < 4; ++i) Put16(hhea, 0);
        Put16(hhea, 0);
        // Every glyph has its own metrics pair, so the count equals the glyph count.
        Put16(hhea, n);
        std::string maxp;
        Put32(maxp, 0x00010000);
        Put16(maxp, n);
        Put16(maxp, maxPoints);
        Put16(maxp, maxContours);
        Put16(maxp, 0);
        Put16(maxp, 0);
        Put16(maxp, 2);
        for (int i = 0; i < 8; ++i) Put16(maxp, 0);
        std::string post;
        // Post table version 3 carries no glyph names.
        Put32(post, 0x00030000);
        for (int i = 0; i < 7; ++i) Put32(post, 0);

        // The tables are listed in ascending tag order.
        const std::pair<const char*, const std::string*> tables[] = {
            {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx},
            {"loca", &loca}, {"maxp", &maxp}, {"post", &post}};
        const int count = 7;
        std::string out;
        Put32(out, 0x00010000);
        Put16(out, count);
        Put16(out, 64);   // search range: 4 tables fit the largest power of two
        // The search fields follow from 7 tables: 64 is 4 × 16, 2 is log2 of 4, and the rest is
        // 112 − 64 = 48.
        Put16(out, 2);
        Put16(out, count * 16 - 64);
        // Table data begins after the 12-byte header and seven 16-byte directory entries, at
        // offset 124.
        uint32_t offset = 12 + 16 * count;
        std::string body;
        size_t headAt = 0;
        for (const auto& t : tables) {
            out += t.first;
            Put32(out, TableChecksum(*t.second));
            Put32(out, offset);
            Put32(out, uint32_t(t.second->size()));
            // Notes where the head table lands so its adjustment field can be patched once the
            // whole file exists.
            if (std::string(t.first) == "head") headAt = 12 + 16 * count + body.size();
            body += *t.second;
            while (body.size() % 4) body += '\0';
            offset = uint32_t(12 + 16 * count + body.size());
        }
        out += body;
        // The field was zero when the file was summed, so writing adjust there makes the whole
        // file sum to the constant.
        const uint32_t adjust = 0xB1B0AFBA - TableChecksum(out);
        // Written big-endian at offset 8 of the head table.
        for (int i = 0; i < 4; ++i) out[headAt + 8 + size_t(i)] = char((adjust >> (24 - 8 * i)) & 0xFF);
        return out;
    }
};

// Keeps its own copy of the font, so later changes to the caller's font do not affect this subset.
TfrxPDFFont::TfrxPDFFont(TfrxPDFFile* owner, TfrxFont* font)
    : F(std::make_unique<TImpl>()), FFont(std::make_unique<TfrxFont>()), FOwner(owner)
{
    FFont->Assign(font);
}

TfrxPDFFont::~TfrxPDFFont() = default;

// Each character becomes four hex digits of its subset glyph number; for example glyph 3 gives
// "0003". Control characters are dropped.
std::string TfrxPDFFont::Encode(const std::string& text)
{
    F->Resolve(FFont.get());
    std::string r;
    char buf[8];
    for (char32_t cp : CodePoints(text)) {
        if (cp < 32) continue;
        std::snprintf(buf, sizeof buf, "%04X", unsigned(F->GlyphOf(cp)));
        r += buf;
    }
    return r;
}

// Builds a TJ array. Example: a width of 7.5 pt at size 10 is 750 thousandths. With a glyph
// advance of 600, carry becomes 150, so -150 is written before the next glyph, moving it 1.5 pt to
// the right.
std::string TfrxPDFFont::PlacedText(const std::string& text, const std::vector<double>& widths, double size)
{
    F->Resolve(FFont.get());
    std::string r = "[";
    char buf[8];
    // What the glyphs shown so far fall short of their places, in
    // thousandths of the size; a number in the array moves the next glyph.
    double carry = 0;
    size_t k = 0;
    for (char32_t cp : CodePoints(text)) {
        const double want = k < widths.size() && size > 0 ? widths[k] * 1000 / size : 0;
        ++k;
        // Control characters show nothing, but their width is still added to carry so that later
        // glyphs stay in place.
        if (cp < 32) {
            carry += want;
            continue;
        }
        if (std::fabs(carry) > 0.005) r += Num(-carry) + " ";
        const int glyph = F->GlyphOf(cp);
        std::snprintf(buf, sizeof buf, "<%04X>", unsigned(glyph));
        r += buf;
        carry = want - F->Glyphs[size_t(glyph)].Advance;
    }
    return r + "]";
}

// The result is in thousandths of the font size.
double TfrxPDFFont::TextWidth(const std::string& text)
{
    F->Resolve(FFont.get());
    double w = 0;
    for (char32_t cp : CodePoints(text)) {
        if (cp < 32) continue;
        w += F->Glyphs[size_t(F->GlyphOf(cp))].Advance;
    }
    return w;
}

// Writes objects base+1 to base+5: the Type0 font, the CID font, the descriptor, the ToUnicode map
// and the font file. All text must already be encoded, because the subset is fixed here.
void TfrxPDFFont::Write(TfrxPDFFile& file, int base)
{
    F->Resolve(FFont.get());
    std::string name = "Font";
    if (FT_Face face = F->FaceAt(0)) {
        const char* ps = FT_Get_Postscript_Name(face);
        name = PostScriptSafe(ps ? ps : face->family_name ? face->family_name : "Font");
    }
    // A subset's name carries six capital letters of its own.
    std::string tag;
    // The tag spells Index in base 26, lowest digit first; Index 1 gives "BAAAAA".
    for (int k = Index, i = 0; i < 6; ++i, k /= 26) tag += char('A' + k % 26);
    name = tag + "+" + name;
    const bool bold = FFont->Style() & TfrxFont::Bold, italic = FFont->Style() & TfrxFont::Italic;
    if (bold || italic) name += std::string(",") + (bold ? "Bold" : "") + (italic ? "Italic" : "");

    file.BeginObject(base + 1);
    file.WriteLn("<<");
    file.WriteLn("/Type /Font");
    file.WriteLn("/Subtype /Type0");
    // Index is 5k+1, so the name is /F5k, the same resource name that pages and DrawMemo use.
    file.WriteLn("/Name /F" + IntToStr(Index - 1));
    file.WriteLn("/BaseFont /" + name);
    file.WriteLn("/Encoding /Identity-H");
    file.WriteLn("/DescendantFonts [" + IntToStr(base + 2) + " 0 R]");
    file.WriteLn("/ToUnicode " + IntToStr(base + 4) + " 0 R");
    file.WriteLn(">>");
    file.WriteLn("endobj");

    std::string widths = "/W [0 [";
    // The widths start at CID 0 and list every subset glyph. The identity CID-to-glyph map makes
    // each CID the subset glyph number.
    for (const TGlyph& g : F->Glyphs) widths += IntToStr(g.Advance) + " ";
    widths += "]]";
    file.BeginObject(base + 2);
    file.WriteLn("<<");
    file.WriteLn("/Type /Font");
    file.WriteLn("/Subtype /CIDFontType2");
    file.WriteLn("/BaseFont /" + name);
    file.WriteLn("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
    file.WriteLn("/FontDescriptor " + IntToStr(base + 3) + " 0 R");
    file.WriteLn("/DW 1000");
    file.WriteLn(widths);
    file.WriteLn("/CIDToGIDMap /Identity");
    file.WriteLn(">>");
    file.WriteLn("endobj");

    const std::string fontFile = F->BuildFontFile();
    file.BeginObject(base + 3);
    file.WriteLn("<<");
    file.WriteLn("/Type /FontDescriptor");
    file.WriteLn("/FontName /" + name);
    // 4 marks the font symbolic; 68 also sets the italic flag, 64.
    file.WriteLn("/Flags " + std::string(italic ? "68" : "4"));
    file.WriteLn("/FontBBox [0 " + IntToStr(F->Descent) + " 1000 " + IntToStr(F->Ascent) + " ]");
    file.WriteLn("/ItalicAngle " + std::string(italic ? "-12" : "0"));
    file.WriteLn("/Ascent " + IntToStr(F->Ascent));
    file.WriteLn("/Descent " + IntToStr(F->Descent));
    file.WriteLn("/CapHeight " + IntToStr(F->Ascent));
    file.WriteLn("/StemV " + std::string(bold ? "120" : "80"));
    file.WriteLn("/FontFile2 " + IntToStr(base + 5) + " 0 R");
    file.WriteLn(">>");
    file.WriteLn("endobj");

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::string> entries;
    char buf[64];
    // Entries start at glyph 1, since .notdef has no text. Code points above U+FFFF are split into
    // a surrogate pair; for example U+1F600 gives D83D DE00.
    for (size_t i = 1; i < F->Glyphs.size(); ++i) {
        std::string u;
        const char32_t cp = F->Glyphs[i].Code;
        std::u16string units;
        if (cp >= 0x10000) {
            units += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else
            units += char16_t(cp);
        for (char16_t c : units) {
            std::snprintf(buf, sizeof buf, "%04X", unsigned(c));
            u += buf;
        }
        std::snprintf(buf, sizeof buf, "<%04X> <", unsigned(i));
        entries.push_back(buf + u + ">");
    }
    // Mappings are written in blocks of at most 100 per beginbfchar section.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        cmap += IntToStr(int(n)) + " beginbfchar\n";
        for (size_t k = 0; k < n; ++k) cmap += entries[i + k] + "\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    file.BeginObject(base + 4);
    file.WriteStream("", cmap, file.Compressed);
    file.WriteLn("endobj");

    file.BeginObject(base + 5);
    // Length1 gives the uncompressed font size; the font file is always compressed.
    file.WriteStream("/Length1 " + IntToStr(int64_t(fontFile.size())), fontFile, true);
    file.WriteLn("endobj");
}

// ---- pages -------------------------------------------------------------------------------------

TfrxPDFPage::TfrxPDFPage(TfrxPDFFile* owner, TfrxReportPage* page) : FOwner(owner)
{
    // Page pixels become points at 0.75, that is 72/96.
    Width = page->Width() * 0.75;
    Height = page->Height() * 0.75;
}

double TfrxPDFPage::X(double x) const { return x * 0.75 + MarginLeft; }
// PDF y grows upward, so y is flipped against the page height.
double TfrxPDFPage::Y(double y) const { return Height - (y * 0.75 + MarginTop); }

void TfrxPDFPage::DrawFrameLines(TfrxView* view)
{
    TfrxFrame* f = view->Frame();
    // A frame with no sides or no colour draws nothing.
    if (f->Typ.ToInt() == 0 || f->Color == clNone) return;
    const double l = view->AbsLeft(), t = view->AbsTop(), w = view->Width(), h = view->Height();
    Content += frxPDFFile::ColorText(f->Color) + " RG\r\n" + Num(f->Width * 0.75) + " w\r\n";
    auto line = [&](double x1, double y1, double x2, double y2) {
        Content += Num(X(x1)) + " " + Num(Y(y1)) + " m\r\n" + Num(X(x2)) + " " + Num(Y(y2)) + " l\r\nS\r\n";
    };
    if (f->Typ.Contains(ftTop)) line(l, t, l + w, t);
    if (f->Typ.Contains(ftLeft)) line(l, t, l, t + h);
    if (f->Typ.Contains(ftBottom)) line(l, t + h, l + w, t + h);
    if (f->Typ.Contains(ftRight)) line(l + w, t, l + w, t + h);
}

void TfrxPDFPage::DrawMemo(TfrxCustomMemoView* memo)
{
    // The text as the preview shows it: its lines, each character where
    // drawing puts it, inside the box drawing clips it to. Laid out first,
    // as drawing does: a memo that sizes itself to its text takes its width.
    const TfrxShownText shown = memo->ShownText();
    TColor color = memo->Color;
    TfrxFont* font = memo->Font();
    // An active highlight replaces both the text font and the fill colour.
    if (memo->Highlight()->Active && memo->Highlight()->Font()) {
        font = memo->Highlight()->Font();
        color = memo->Highlight()->Color;
    }
    const double l = memo->AbsLeft(), t = memo->AbsTop(), w = memo->Width(), h = memo->Height();
    // re takes the bottom-left corner, which after the flip is Y(t + h).
    if (color != clNone)
        Content += frxPDFFile::ColorText(color) + " rg\r\n" + Num(X(l)) + " " + Num(Y(t + h)) + " " +
                   Num(w * 0.75) + " " + Num(h * 0.75) + " re\r\nf\r\n";
    DrawFrameLines(memo);
    if (shown.Lines.empty()) return;
    // Font index k is drawn through resource /F(5k).
    const int k = FOwner->AddFont(font);
    TfrxPDFFont* pf = FOwner->Fonts[size_t(k)].get();
    const double size = font->Size();
    // The text is clipped to the box that drawing clips it to; W n sets the clip without painting.
    Content += "q\r\n" + Num(X(shown.ClipLeft)) + " " + Num(Y(shown.ClipBottom)) + " " +
               Num((shown.ClipRight - shown.ClipLeft) * 0.75) + " " + Num((shown.ClipBottom - shown.ClipTop) * 0.75) +
               " re\r\nW\r\nn\r\n";
    Content += "/F" + IntToStr(5 * k) + " " + Num(size) + " Tf\r\n" + frxPDFFile::ColorText(font->Color()) + " rg\r\n";
    for (const TfrxShownLine& line : shown.Lines) {
        std::vector<double> widths;
        // Character widths are converted to points for PlacedText.
        for (double w : line.CharWidth) widths.push_back(w * 0.75);
        const double base = Y(line.Baseline);
        // Each line starts at its first character's left edge and its baseline; PlacedText places
        // the remaining characters.
        Content += "BT\r\n" + Num(X(line.CharLeft.front())) + " " + Num(base) + " Td\r\n" +
                   pf->PlacedText(line.Text, widths, size) + " TJ\r\nET\r\n";
        if (font->Style() & TfrxFont::Underline) {
            const double right = line.CharLeft.back() + line.CharWidth.back();
            // The underline runs 0.12 × size below the baseline and is 0.08 × size thick.
            Content += frxPDFFile::ColorText(font->Color()) + " RG\r\n" + Num(size * 0.08) + " w\r\n" +
                       Num(X(line.CharLeft.front())) + " " + Num(base - size * 0.12) + " m\r\n" + Num(X(right)) + " " +
                       Num(base - size * 0.12) + " l\r\nS\r\n";
        }
    }
    Content += "Q\r\n";
}

void TfrxPDFPage::DrawPicture(TfrxView* view)
{
    // The view is rendered into a white bitmap one pixel larger than the view, with each side held
    // between 1 and 20000.
    const int bw = int(std::clamp<int64_t>(Round(view->Width()) + 1, 1, 20000));
    const int bh = int(std::clamp<int64_t>(Round(view->Height()) + 1, 1, 20000));
    TBitmap bmp(bw, bh);
    bmp.SetPixelFormat(pf24bit);
    bmp.Canvas()->Brush()->SetStyle(bsSolid);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, bw, bh));
    const double l = view->AbsLeft(), t = view->AbsTop();
    // Offsetting by -l and -t draws the view at the bitmap's origin.
    view->Draw(bmp.Canvas(), 1, 1, -l, -t);
    bmp.FinishDrawing();
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(100);
    jpeg.Assign(&bmp);
    jpeg.JPEGNeeded();
    // The inline image is scaled into the view's box in points, anchored at its bottom-left
    // corner.
    Content += "q\r\n" + Num(view->Width() * 0.75) + " 0 0 " + Num(view->Height() * 0.75) + " " + Num(X(l)) + " " +
               Num(Y(t + view->Height())) + " cm\r\nBI\r\n/W " + IntToStr(bw) + "\r\n/H " + IntToStr(bh) +
               "\r\n/CS /RGB\r\n/BPC 8\r\n/I true\r\n/F [/DCT]\r\nID\r\n" + jpeg.Data() + "\r\nEI\r\nQ\r\n";
}

void TfrxPDFPage::DrawObject(TfrxView* view)
{
    // Only unrotated memos with a solid or clear brush are drawn as vector text; every other view
    // falls through to the cases below.
    auto* memo = DynamicCast<TfrxCustomMemoView>(view);
    if (memo && memo->Rotation() == 0 &&
        (memo->BrushStyle == frxEnums::bsSolid || memo->BrushStyle == frxEnums::bsClear)) {
        DrawMemo(memo);
        return;
    }
    const double l = view->AbsLeft(), t = view->AbsTop(), w = view->Width(), h = view->Height();
    if (auto* line = DynamicCast<TfrxCustomLineView>(view)) {
        (void)line;
        // A line view is drawn from the top-left to the bottom-right corner of its bounds.
        Content += frxPDFFile::ColorText(view->Frame()->Color) + " RG\r\n" + Num(view->Frame()->Width * 0.75) +
                   " w\r\n" + Num(X(l)) + " " + Num(Y(t)) + " m\r\n" + Num(X(l + w)) + " " + Num(Y(t + h)) +
                   " l\r\nS\r\n";
        return;
    }
    auto* shape = DynamicCast<TfrxShapeView>(view);
    if (shape && shape->Shape == skRectangle) {
        Content += frxPDFFile::ColorText(view->Frame()->Color) + " RG\r\n" + Num(view->Frame()->Width * 0.75) +
                   " w\r\n";
        const std::string re = Num(X(l)) + " " + Num(Y(t + h)) + " " + Num(w * 0.75) + " " + Num(h * 0.75) + " re\r\n";
        // B fills and strokes the rectangle in one operation.
        if (view->Color != clNone)
            Content += frxPDFFile::ColorText(view->Color) + " rg\r\n" + re + "B\r\n";
        else
            Content += re + "S\r\n";
        return;
    }
    DrawPicture(view);
}

void TfrxPDFPage::DrawBackground(TfrxPictureView* back)
{
    // The background colour covers the whole media box.
    if (back->Color != clNone)
        Content += frxPDFFile::ColorText(back->Color) + " rg\r\n0 0 " + Num(Width) + " " + Num(Height) + " re\r\nf\r\n";
    if (!back->Picture()->Empty()) {
        // The picture alone: the colour is down already, the frame goes on top
        // as lines.
        TfrxPictureView pic(nullptr);
        pic.SetPicture(back->Picture());
        pic.Color = back->Color;
        pic.Stretched = true;
        pic.KeepAspectRatio = false;
        pic.SetBounds(back->AbsLeft(), back->AbsTop(), back->Width(), back->Height());
        DrawPicture(&pic);
    }
    DrawFrameLines(back);
}

// ---- document ----------------------------------------------------------------------------------

TfrxPDFFile::TfrxPDFFile() = default;
TfrxPDFFile::~TfrxPDFFile() = default;

TfrxPDFPage* TfrxPDFFile::AddPage(TfrxReportPage* page)
{
    // Number is 1-based and later fixes the page's object numbers.
    Pages.push_back(std::make_unique<TfrxPDFPage>(this, page));
    Pages.back()->Number = int(Pages.size());
    return Pages.back().get();
}

int TfrxPDFFile::AddFont(TfrxFont* font)
{
    // Fonts are shared by name, style and charset. Size and colour are set at each use with Tf and
    // rg.
    for (size_t i = 0; i < Fonts.size(); ++i) {
        TfrxFont* f = Fonts[i]->Font();
        if (f->Name() == font->Name() && f->Style() == font->Style() && f->Charset() == font->Charset())
            return int(i);
    }
    Fonts.push_back(std::make_unique<TfrxPDFFont>(this, font));
    // Index is 5 × position + 1 and feeds the /F name and the subset tag.
    Fonts.back()->Index = 5 * int(Fonts.size() - 1) + 1;
    return int(Fonts.size()) - 1;
}

void TfrxPDFFile::Clear()
{
    Pages.clear();
    Fonts.clear();
    FXRef.clear();
}

void TfrxPDFFile::BeginObject(int number)
{
    // Records the byte offset of the object for the cross-reference table.
    FXRef[number] = int64_t(FOut.size());
    WriteLn(IntToStr(number) + " 0 obj");
}

void TfrxPDFFile::WriteLn(const std::string& line)
{
    FOut += line;
    FOut += "\r\n";
}

void TfrxPDFFile::Write(const std::string& text) { FOut += text; }

// An uncompressed stream gets an empty filter array. Length is the byte count actually written.
void TfrxPDFFile::WriteStream(const std::string& extraEntries, const std::string& data, bool compress)
{
    const std::string body = compress ? frxPDFFile::Deflate(data) : data;
    WriteLn("<<");
    WriteLn(compress ? "/Filter [/FlateDecode ]" : "/Filter [ ]");
    if (!extraEntries.empty()) WriteLn(extraEntries);
    WriteLn("/Length " + IntToStr(int64_t(body.size())));
    WriteLn(">>");
    WriteLn("stream");
    FOut += body;
    WriteLn("");
    WriteLn("endstream");
}

std::string TfrxPDFFile::SaveToString()
{
    FOut.clear();
    FXRef.clear();
    // The header, then a comment line of high bytes that marks the file as binary.
    WriteLn("%PDF-1.3");
    WriteLn("%\xE2\xE3\xCF\xD3");
    BeginObject(1);
    for (const char* s : {"<<", "/Type /Catalog", "/Pages 3 0 R", "/PageMode /UseNone", "/PageLayout /SinglePage",
                          ">>", "endobj"})
        WriteLn(s);
    const std::string date = FormatDateTime("yyyymmddhhnnss", Now());
    BeginObject(2);
    WriteLn("<<");
    WriteLn("/Producer (Hengyue report library)");
    WriteLn("/Author (Hengyue report library)");
    WriteLn("/Subject (Hengyue report)");
    WriteLn("/Creator " + frxPDFFile::InfoString(Creator));
    WriteLn("/Title " + frxPDFFile::InfoString(Title));
    WriteLn("/CreationDate (D:" + date + ")");
    WriteLn("/ModDate (D:" + date + ")");
    WriteLn(">>");
    WriteLn("endobj");
    // Each font takes five numbers from FirstFontObject; page p then takes FirstPageObject + 2p −
    // 1, and its contents take the next number.
    FirstPageObject = FirstFontObject + 5 * int(Fonts.size());
    BeginObject(3);
    WriteLn("<<");
    WriteLn("/Type /Pages");
    std::string kids = "/Kids [";
    for (auto& p : Pages) kids += IntToStr(FirstPageObject + 2 * p->Number - 1) + " 0 R ";
    WriteLn(kids + "]");
    WriteLn("/Count " + IntToStr(int(Pages.size())));
    WriteLn(">>");
    WriteLn("endobj");
    for (size_t k = 0; k < Fonts.size(); ++k) Fonts[k]->Write(*this, FirstFontObject + 5 * int(k));
    for (auto& p : Pages) {
        const int n = FirstPageObject + 2 * p->Number - 1;
        BeginObject(n);
        WriteLn("<<");
        WriteLn("/Type /Page");
        WriteLn("/Parent 3 0 R");
        WriteLn("/MediaBox [0 0 " + Num(p->Width) + " " + Num(p->Height) + " ]");
        WriteLn("/Resources <<");
        WriteLn("/Font <<");
        for (size_t k = 0; k < Fonts.size(); ++k)
            WriteLn("/F" + IntToStr(5 * int(k)) + " " + IntToStr(FirstFontObject + 5 * int(k) + 1) + " 0 R");
        WriteLn(">>");
        WriteLn("/XObject <<");
        WriteLn(">>");
        WriteLn("/ProcSet [/PDF /Text /ImageC ]");
        WriteLn(">>");
        WriteLn("/Contents " + IntToStr(n + 1) + " 0 R");
        WriteLn(">>");
        WriteLn("endobj");
        BeginObject(n + 1);
        WriteStream("", p->Content, Compressed);
        WriteLn("endobj");
    }
    const int64_t startXRef = int64_t(FOut.size());
    // The table covers every number from 0 to the highest, marking unused numbers as free.
    const int highest = FXRef.empty() ? 0 : FXRef.rbegin()->first;
    WriteLn("xref");
    WriteLn("0 " + IntToStr(highest + 1));
    char buf[32];
    for (int i = 0; i <= highest; ++i) {
        auto it = FXRef.find(i);
        if (it == FXRef.end())
            WriteLn("0000000000 65535 f");
        else {
            // Ten-digit offsets; with CRLF each entry is exactly 20 bytes.
            std::snprintf(buf, sizeof buf, "%010lld 00000 n", static_cast<long long>(it->second));
            WriteLn(buf);
        }
    }
    WriteLn("trailer");
    WriteLn("<<");
    WriteLn("/Size " + IntToStr(highest + 1));
    WriteLn("/Root 1 0 R");
    WriteLn("/Info 2 0 R");
    WriteLn(">>");
    WriteLn("startxref");
    WriteLn(IntToStr(startXRef));
    WriteLn("%%EOF");
    // The buffer is moved out; the next call clears it before writing.
    return std::move(FOut);
}
