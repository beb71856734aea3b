/*
 * Lays out and draws report text. Paragraphs are turned into code points, and while tags are
 * enabled TfrxHTMLTagsList strips simple HTML-like tags from them, keeping one record per visible
 * character with its style, size, colour and position in the source. The text is then wrapped to
 * the layout width, placed and drawn on a canvas. All measuring happens on a private 1x1 bitmap
 * whose font is sized for 600 dpi, so the layout does not depend on the output device; drawing
 * then stretches each line's per-character advances to that 600-dpi width. BuildLines reads the
 * font, options, spacing and area set before it, and DrawLines, ShownText, TakeOverflow and the
 * size queries then read the laid-out lines, their flags and the tag lines, which are kept in step
 * one to one. One shared instance is reached through Global.
 */
#include "frxDrawText.h"

#include "Graphics.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Windows.h"
#include "frxPrinter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Widths measured with the 600-dpi font divide by this to give layout units, e.g. an 83-unit line
// height is 13.28.
constexpr double kRatio = 6.25;   // 600 / 96

// Maps NaN and infinities to 0 and clamps to half the int range, so the sum of two results still
// fits in an int.
int RoundI(double v)
{
    if (!std::isfinite(v)) return 0;
    double r = std::nearbyint(v);
    if (r > std::numeric_limits<int>::max() / 2) return std::numeric_limits<int>::max() / 2;
    if (r < std::numeric_limits<int>::min() / 2) return std::numeric_limits<int>::min() / 2;
    return int(r);
}

// Decodes UTF-8 by its lead byte into 1 to 4 byte sequences. A byte that cannot start a sequence,
// or a sequence with a bad continuation byte, yields U+FFFD and decoding resumes one byte later; a
// sequence cut off by the end yields U+FFFD and ends the result.
std::u32string ToU32(const std::string& s)
{
    std::u32string r;
    r.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
        else { r.push_back(U'\uFFFD'); ++i; continue; }
        if (i + n > s.size()) { r.push_back(U'\uFFFD'); break; }
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) { r.push_back(U'\uFFFD'); ++i; continue; }
        r.push_back(cp);
        i += size_t(n);
    }
    return r;
}

// Encodes each code point as 1 to 4 UTF-8 bytes chosen by its range.
std::string ToU8(const std::u32string& s)
{
    std::string r;
    r.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) r += char(c);
        else if (c < 0x800) { r += char(0xC0 | (c >> 6)); r += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) {
            r += char(0xE0 | (c >> 12)); r += char(0x80 | ((c >> 6) & 0x3F)); r += char(0x80 | (c & 0x3F));
        } else {
            r += char(0xF0 | (c >> 18)); r += char(0x80 | ((c >> 12) & 0x3F));
            r += char(0x80 | ((c >> 6) & 0x3F)); r += char(0x80 | (c & 0x3F));
        }
    }
    return r;
}

char32_t Up(char32_t c)
{
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;   // Cyrillic а..я
    if (c == 0x451) return 0x401;                     // ё
    return c;
}

std::u32string UpperU32(std::u32string s)
{
    for (auto& c : s) c = Up(c);
    return s;
}

// Matches ascii, given in upper case, at position at without regard to case; running past the end
// of s counts as a mismatch.
bool StartsWith(const std::u32string& s, size_t at, const char* ascii)
{
    for (size_t k = 0; ascii[k]; ++k)
        if (at + k >= s.size() || Up(s[at + k]) != char32_t(static_cast<unsigned char>(ascii[k]))) return false;
    return true;
}

// Tag style bits become a font style set: 1 is bold, 2 italic, 4 underline and 8 strike-out.
// FromFontStyles is the inverse, so tag records and TfrxFont styles share the same bits.
TFontStyles ToFontStyles(int bits)
{
    TFontStyles s;
    if (bits & 1) s.Include(fsBold);
    if (bits & 2) s.Include(fsItalic);
    if (bits & 4) s.Include(fsUnderline);
    if (bits & 8) s.Include(fsStrikeOut);
    return s;
}

int FromFontStyles(TFontStyles s)
{
    return (s.Contains(fsBold) ? 1 : 0) | (s.Contains(fsItalic) ? 2 : 0) |
           (s.Contains(fsUnderline) ? 4 : 0) | (s.Contains(fsStrikeOut) ? 8 : 0);
}

// Pushes the canvas's font, pen and brush into its device context.
HDC Prepared(TCanvas* canvas)
{
    canvas->TextExtent(std::string());
    return canvas->Handle();
}

// The cyrillic letters of a word as the bytes of the Cyrillic code page the
// syllable rule is written for; anything else is 0 (neither set).
uint8_t CyrByte(char32_t c)
{
    if (c >= 0x410 && c <= 0x42F) return uint8_t(0xC0 + (c - 0x410));
    if (c == 0x401) return 0xA8;
    return 0;
}

bool IsVowel(uint8_t b)
{
    switch (b) {
    case 0xC0: case 0xC5: case 0xA8: case 0xC8: case 0xCE: case 0xD3: case 0xDB: case 0xDD: case 0xDE: case 0xDF:
        return true;
    default: return false;
    }
}

bool IsConsonant(uint8_t b)
{
    switch (b) {
    case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC6: case 0xC7: case 0xC9: case 0xCA: case 0xCB:
    case 0xCC: case 0xCD: case 0xCF: case 0xD0: case 0xD1: case 0xD2: case 0xD4: case 0xD5: case 0xD6:
    case 0xD7: case 0xD8: case 0xD9: case 0xDC: case 0xDA:
        return true;
    default: return false;
    }
}

}  // namespace

// ---- tag list -----------------------------------------------------------------------------------

void TfrxHTMLTagsList::SetDefaults(TColor color, int size, int style)
{
    // Base and current attributes start out equal. NextPos is 1-based and counts every source
    // character, tags included, so a record's SourcePos indexes the raw text.
    BaseColor = CurColor = color;
    BaseSize = CurSize = size;
    BaseStyle = CurStyle = style;
    CurLowered = 0;
    NextPos = 1;
    FLines.clear();
}

void TfrxHTMLTagsList::AddRecord()
{
    // Records the current attributes for the character at NextPos. SameAsPrevious compares with
    // the nearest earlier record in any line, or with the base attributes before the first record,
    // and lowering is not compared. With tags off every record counts as unchanged, so measuring
    // and drawing do not switch fonts.
    TfrxHTMLTag t;
    t.SourcePos = NextPos;
    t.CharSize = CurSize;
    t.CharStyle = CurStyle;
    t.CharColor = CurColor;
    t.Lowered = CurLowered;
    // Reduced marks text whose size differs from the base, which only the sub and sup tags set;
    // MeasureChars shrinks the advances of such text by 1.5.
    t.Reduced = CurSize != BaseSize;
    if (!TagsEnabled) {
        t.SameAsPrevious = true;
    } else {
        const TfrxHTMLTag* prev = nullptr;
        for (int i = int(FLines.size()) - 1; i >= 0 && !prev; --i)
            if (!FLines[size_t(i)].empty()) prev = &FLines[size_t(i)].back();
        if (prev)
            t.SameAsPrevious = prev->CharStyle == t.CharStyle && prev->CharColor == t.CharColor &&
                               prev->CharSize == t.CharSize;
        else
            t.SameAsPrevious = BaseStyle == t.CharStyle && BaseColor == t.CharColor && BaseSize == t.CharSize;
    }
    // Without a NewLine first, the records go into a fresh first line.
    if (FLines.empty()) FLines.emplace_back();
    FLines.back().push_back(t);
}

void TfrxHTMLTagsList::ExpandHTMLTags(std::u32string& s)
{
    size_t i = 0;
    // Erasing a tag still advances NextPos by its length, so later characters keep their positions
    // in the raw text.
    auto take = [&](size_t n) {
        s.erase(i, n);
        NextPos += int(n);
    };
    while (i < s.size()) {
        if (s[i] == U'<' && TagsEnabled) {
            // <b> <i> <u>
            if (i + 2 < s.size() && s[i + 2] == U'>') {
                char32_t l = Up(s[i + 1]);
                int bit = l == U'B' ? 1 : l == U'I' ? 2 : l == U'U' ? 4 : 0;
                if (bit) { CurStyle |= bit; take(3); continue; }
            }
            // <sub> <sup>
            if (i + 4 < s.size() && s[i + 4] == U'>') {
                // Sub and sup both shrink to BaseSize / 1.5 rounded, e.g. 10 to 7; only sub sets
                // Lowered, which drawing turns into a downward shift.
                if (StartsWith(s, i + 1, "SUB>")) { CurSize = int(std::nearbyint(BaseSize / 1.5)); CurLowered = 1; take(5); continue; }
                if (StartsWith(s, i + 1, "SUP>")) { CurSize = int(std::nearbyint(BaseSize / 1.5)); CurLowered = 0; take(5); continue; }
            }
            // StartsWith checks the bounds itself, so the longer tags need no length test of their
            // own.
            if (StartsWith(s, i + 1, "STRIKE>")) { CurStyle |= 8; take(8); continue; }
            // </b> </i> </u>
            if (i + 3 < s.size() && s[i + 1] == U'/' && s[i + 3] == U'>') {
                char32_t l = Up(s[i + 2]);
                int bit = l == U'B' ? 1 : l == U'I' ? 2 : l == U'U' ? 4 : 0;
                if (bit) { CurStyle &= ~bit; take(4); continue; }
            }
            // Closing tags restore the base values rather than whatever was current before the
            // opening tag, so nested sizes or colours do not stack.
            if (i + 1 < s.size() && s[i + 1] == U'/') {
                if (StartsWith(s, i + 2, "STRIKE>")) { CurStyle &= ~8; take(9); continue; }
                if (StartsWith(s, i + 2, "FONT>")) { CurColor = BaseColor; take(7); continue; }
                if (StartsWith(s, i + 2, "SUB>") || StartsWith(s, i + 2, "SUP>")) {
                    CurSize = BaseSize; CurLowered = 0; take(6); continue;
                }
            }
            // The value runs from after the first '=' to the first '>' past the tag name, with
            // leading blanks skipped. The whole tag is removed only when the colour is understood;
            // otherwise every character of it stays as text.
            if (StartsWith(s, i + 1, "FONT COLOR")) {
                size_t eq = s.find(U'=', i + 11);
                size_t gt = s.find(U'>', i + 11);
                if (eq != std::u32string::npos && gt != std::u32string::npos && eq < gt) {
                    size_t v = eq + 1;
                    while (v < gt && s[v] == U' ') ++v;
                    std::string value = ToU8(s.substr(v, gt - v));
                    bool ok = false;
                    TColor c = 0;
                    if (value.size() > 3 && value[0] == '"' && value[1] == '#' && value.back() == '"') {
                        // A malformed number leaves the tag as text: data text
                        // must never stop a page from drawing.
                        std::string hex = value.substr(2, value.size() - 3);
                        if (!hex.empty() && hex.size() <= 8 &&
                            hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
                            uint32_t rgb = uint32_t(std::stoul(hex, nullptr, 16));
                            // The #RRGGBB order is swapped into TColor's order, with red in the
                            // low byte: "#FF8000" gives 0x0080FF.
                            c = TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
                            ok = true;
                        }
                    } else if (!value.empty()) {
                        // Any other value is taken as a colour name, looked up through
                        // IdentToColor with the cl prefix added.
                        ok = IdentToColor("cl" + value, c);
                    }
                    if (ok) {
                        CurColor = c;
                        take(gt - i + 1);
                        continue;
                    }
                }
            }
        }
        // Every character left in place, including a '<' that starts no known tag, gets one
        // record.
        AddRecord();
        ++i;
        ++NextPos;
    }
}

void TfrxHTMLTagsList::SplitLine(int index, int n, bool hyphen)
{
    // Moves the records from n on into a new line just after index; an n at or past the end leaves
    // the line whole. With hyphen, the last kept record is repeated so that the added hyphen has a
    // record too.
    TfrxHTMLTags& line = FLines.at(size_t(index));
    if (n < 0) n = 0;
    if (size_t(n) >= line.size()) return;
    TfrxHTMLTags rest(line.begin() + n, line.end());
    line.erase(line.begin() + n, line.end());
    if (hyphen && n > 0) line.push_back(line[size_t(n - 1)]);
    FLines.insert(FLines.begin() + index + 1, std::move(rest));
}

// ---- renderer -------------------------------------------------------------------------------------

TfrxDrawText::TfrxDrawText() : FMeasureBitmap(std::make_unique<TBitmap>(1, 1)) {}

TfrxDrawText::~TfrxDrawText() = default;

TfrxDrawText& TfrxDrawText::Global()
{
    // Created once on first use and never deleted.
    static TfrxDrawText* g = new TfrxDrawText();
    return *g;
}

// The renderer serves one caller at a time on the user-interface thread; a
// nested user (a paint handler while a layout is under way) gets the state
// as it finds it, which every caller rebuilds before use anyway.
void TfrxDrawText::Acquire() { FBusy = true; }
void TfrxDrawText::Release() { FBusy = false; }

TCanvas* TfrxDrawText::MeasureCanvas() const { return FMeasureBitmap->Canvas(); }

// Font heights are negative character heights, so this returns the positive line height in 600-dpi
// units, e.g. 83 for a 10-point font.
int TfrxDrawText::MeasureHeight() const { return -MeasureCanvas()->Font()->Height(); }

void TfrxDrawText::ApplyFont(const TfrxFont* font)
{
    // Copies the report font onto the measuring canvas at 600 dpi: 10 points gives a height of -83
    // (10 * 600 / 72 = 83.3). Each field is set only when it differs.
    FPointSize = font->Size();
    TFont* f = MeasureCanvas()->Font();
    if (f->Name() != font->Name()) f->SetName(font->Name());
    int h = -RoundI(font->Size() * 600.0 / 72);
    if (f->Height() != h) f->SetHeight(h);
    TFontStyles st = ToFontStyles(font->Style());
    if (!(f->Style() == st)) f->SetStyle(st);
    if (f->Charset() != TFontCharset(font->Charset())) f->SetCharset(TFontCharset(font->Charset()));
    if (f->Color() != font->Color()) f->SetColor(font->Color());
    FFontStyle = font->Style();
}

void TfrxDrawText::SetLayoutOptions(bool wordWrap, bool allowHTMLTags, int rotation, bool wordBreak,
                                    bool rtlReading)
{
    FWordWrap = wordWrap;
    FTags.TagsEnabled = allowHTMLTags;
    // The rotation is normalised into 0..359, so -90 becomes 270 and 450 becomes 90.
    FRotation = ((rotation % 360) + 360) % 360;
    FWordBreak = wordBreak;
    FRTLReading = rtlReading;
    // ETO_CLIPPED makes ExtTextOut clip to FDeviceRect, which DrawLine passes along.
    FTextOutOptions = ETO_CLIPPED | (rtlReading ? ETO_RTLREADING : 0);
}

void TfrxDrawText::SetSpacing(double lineSpacing, double charSpacing, double paragraphGap)
{
    FLineSpacing = lineSpacing;
    FCharSpacing = charSpacing;
    FParagraphGap = paragraphGap;
}

void TfrxDrawText::SetArea(const TRect& layoutRect, const TRect& deviceRect, double scaleX, double scaleY)
{
    // The layout rectangle is in the units BuildLines scales by 600 / 96 and sets the wrap width
    // and the height available. The device rectangle is where drawing goes and what it is clipped
    // to, and the scales map layout units to device pixels.
    FLayoutRect = layoutRect;
    FDeviceRect = deviceRect;
    FScaleX = scaleX;
    FScaleY = scaleY;
}

// Measuring shapes every prefix of the text, which is most of what laying
// out and drawing text costs; and the same texts come back in the same fonts
// on every paint of the designer, and in every line laid out and then drawn.
// A measurement depends on nothing but the font (the fields the canvas makes
// its font from) and the text, so it is kept by those, up to a bound.
const std::vector<int>& TfrxDrawText::PieceExtents(TCanvas* canvas, const std::string& piece)
{
    constexpr size_t kKept = 2048;
    const TFont* f = canvas->Font();
    std::string key = f->Name();
    key += '\x01';
    key += std::to_string(f->Height());
    key += '\x01';
    key += std::to_string(f->Style().ToInt());
    key += '\x01';
    key += std::to_string(int(f->Pitch()));
    key += '\x01';
    key += piece;
    auto it = FExtentCache.find(key);
    if (it != FExtentCache.end()) return it->second;
    // When the bound is reached the whole cache is dropped, not single entries. This also
    // invalidates references returned earlier, so each result must be used before the next call.
    if (FExtentCache.size() >= kKept) FExtentCache.clear();
    // The platform fills one partial extent per UTF-16 unit, so the array is sized by the UTF-16
    // length of the piece, plus one.
    std::vector<int> dx(Utf8ToUtf16(piece).size() + 1, 0);
    TSize sz;
    GetTextExtentExPoint(Prepared(canvas), piece, 0, nullptr, dx.data(), &sz);
    return FExtentCache.emplace(std::move(key), std::move(dx)).first->second;
}

void TfrxDrawText::MeasureExtents(const std::u32string& text, TCanvas* canvas, std::vector<int>& ext)
{
    // ext[k] ends up as the width from the start of the text through character k, so the widths of
    // single characters come from differences.
    ext.assign(text.size(), 0);
    if (text.empty()) return;
    // The platform measures every prefix of what it is given, so a long text
    // goes in pieces, each piece's extents carried on from the last.
    constexpr size_t kPiece = 256;
    int carried = 0;
    for (size_t from = 0; from < text.size(); from += kPiece) {
        std::u32string piece = text.substr(from, kPiece);
        const std::vector<int>& dx = PieceExtents(canvas, ToU8(piece));
        // Partial extents come per UTF-16 unit; a character outside the basic
        // plane takes the extent of its second unit.
        size_t u = 0;
        for (size_t k = 0; k < piece.size(); ++k) {
            u += piece[k] >= 0x10000 ? 2 : 1;
            ext[from + k] = carried + dx[std::min(u, dx.size()) - 1];
        }
        // The next piece starts where this one ended: with 300 characters the pieces are 0..255
        // and 256..299, and the second piece's extents are raised by ext[255].
        carried = ext[from + piece.size() - 1];
    }
}

int TfrxDrawText::MeasureChars(const std::u32string& text, bool cumulative, int spacing, int lineIndex,
                               TCanvas* canvas)
{
    // Fills FCharWidths with one advance per character, or with running sums when cumulative, and
    // returns the total, in the units of the given canvas.
    FCharWidths.assign(text.size(), 0);
    if (text.empty()) return 0;
    // Tag records come from the tag line of the same index; a line without one is measured in the
    // canvas's font throughout.
    TfrxHTMLTags* tags = lineIndex >= 0 && lineIndex < FTags.Count() ? &FTags.Items(lineIndex) : nullptr;
    auto rec = [&](size_t k) -> const TfrxHTMLTag* { return tags && k < tags->size() ? &(*tags)[k] : nullptr; };
    TFont* font = canvas->Font();
    const TFontStyles saved = font->Style();
    if (const TfrxHTMLTag* r = rec(0); r && !r->SameAsPrevious) font->SetStyle(ToFontStyles(r->CharStyle));
    MeasureExtents(text, canvas, FExtents);
    int total = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const TfrxHTMLTag* r = rec(k);
        // Where a record starts a new style, the canvas takes that style and the whole text is
        // measured again, so the advances from k on come from that style.
        if (k > 0 && r && !r->SameAsPrevious) {
            font->SetStyle(ToFontStyles(r->CharStyle));
            MeasureExtents(text, canvas, FExtents);
        }
        // The advance of character k is the growth of the cumulative extent plus the letter
        // spacing.
        int adv = FExtents[k] + spacing - (k > 0 ? FExtents[k - 1] : 0);
        // Sub- and superscript characters are measured in the full font and then scaled down by
        // the same 1.5 that shrinks their size.
        if (r && r->Reduced) adv = RoundI(adv / 1.5);
        FCharWidths[k] = cumulative && k > 0 ? FCharWidths[k - 1] + adv : adv;
        total += adv;
    }
    if (!(font->Style() == saved)) font->SetStyle(saved);
    return total;
}

void TfrxDrawText::SpreadUnits(std::vector<int>& a, int first, int last, int delta, int count)
{
    // Adds delta to count elements spread evenly over the 1-based range first..last: the count is
    // split between the two halves of the range until a single unit falls on the lower middle
    // element of a range. For the range 1..4 and a count of 3, elements 1, 3 and 4 each gain
    // delta.
    if (count <= 0 || last < first) return;
    int half = std::max(1, (last - first + 1) / 2);
    if (count == 1) {
        // Takes the lower middle of the range, from the 1-based first + half - 1 to a 0-based
        // index.
        size_t idx = size_t(first + half - 1 - 1);
        if (idx < a.size()) a[idx] += delta;
        return;
    }
    SpreadUnits(a, first, first + half - 1, delta, count / 2);
    SpreadUnits(a, first + half, last, delta, count - count / 2);
}

// Returns, in ascending order, the prefix lengths after which the upper-cased word may be broken;
// words of three characters or fewer get none.
std::vector<int> TfrxDrawText::SyllableBreaks(const std::u32string& word)
{
    std::vector<int> r;
    const int len = int(word.size());
    if (len <= 3) return r;
    // b is 1-based with b[0] unused. Characters outside the mapped letters become 0, which is
    // neither vowel nor consonant, so they never end a candidate prefix.
    std::vector<uint8_t> b(size_t(len) + 1, 0);   // 1-based
    for (int i = 0; i < len; ++i) b[size_t(i + 1)] = CyrByte(word[size_t(i)]);
    auto hasVowel = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            if (IsVowel(b[size_t(k)])) return true;
        return false;
    };
    for (int p = 1; p <= len; ++p) {
        uint8_t c = b[size_t(p)];
        bool hasN = p < len;
        uint8_t n = hasN ? b[size_t(p + 1)] : 0;
        bool cand = false;
        // A consonant may end the prefix unless a vowel, 0xDA or 0xDC follows. A vowel may end it
        // unless 0xC9 follows, or a doubled consonant followed by a vowel does.
        if (IsConsonant(c))
            cand = !(hasN && (IsVowel(n) || n == 0xDA || n == 0xDC));
        else if (IsVowel(c))
            cand = !((hasN && n == 0xC9) ||
                     (p < len - 2 && IsConsonant(n) && n == b[size_t(p + 2)] && IsVowel(b[size_t(p + 3)])));
        if (!cand) continue;
        // A candidate is kept only with at least two characters on each side and a vowel in each
        // part.
        if (p >= 2 && len - p >= 2 && hasVowel(1, p) && hasVowel(p + 1, len)) r.push_back(p);
    }
    return r;
}

std::u32string TfrxDrawText::HyphenatePrefix(const std::u32string& s, int from, int at)
{
    // from and at are 1-based: the word starts at from, and at is the first character that no
    // longer fits. e runs on from at until a blank, '.', ',', '-' or ';' or the end, so the
    // syllable rule sees the whole word.
    int e = at;
    while (e <= int(s.size())) {
        char32_t c = s[size_t(e - 1)];
        if (c == U' ' || c == U'.' || c == U',' || c == U'-' || c == U';') break;
        ++e;
    }
    if (from < 1 || e - from <= 0) return {};
    std::u32string word = s.substr(size_t(from - 1), size_t(e - from));
    std::vector<int> breaks = SyllableBreaks(UpperU32(word));
    // Only a break shorter than the part that fitted counts, leaving room for the hyphen: from 1
    // and at 6 give fit 5, so of breaks 2 and 4 the 4 is chosen. The prefix keeps the case of the
    // text.
    int fit = at - from;
    int best = 0;
    for (int p : breaks)
        if (p < fit && p > best) best = p;
    return best > 0 ? word.substr(0, size_t(best)) : std::u32string();
}

void TfrxDrawText::WrapParagraph(std::u32string s, int fullWidth, int spacing, int firstWidth)
{
    // Each paragraph starts its own tag line, whose records are dealt out afterwards to the lines
    // the paragraph wraps into.
    FTags.NewLine();
    FTags.ExpandHTMLTags(s);
    // Two more positions for the "\r\n" that BuildLines appends after each paragraph in
    // FSourceText, so SourcePos stays a 1-based index into that text.
    FTags.NextPos += 2;
    const int tagLine0 = FTags.Count() - 1;
    const int n = int(s.size());
    // A single character, or wrapping turned off, gives one line however wide it is.
    if (n <= 1 || !FWordWrap) {
        AddLine(s);
        return;
    }
    int total = MeasureChars(s, true, spacing, tagLine0, MeasureCanvas());
    // total is the sum of the advances; when it stays below the first line's width the paragraph
    // fits as it stands.
    if (total < firstWidth) {
        AddLine(s);
        return;
    }
    std::vector<int> cum = FCharWidths;   // C(i) = cum[i - 1]
    auto C = [&](int i) { return i >= 1 ? cum[size_t(i - 1)] : 0; };
    auto sub = [&](int a, int b) { return b >= a ? s.substr(size_t(a - 1), size_t(b - a + 1)) : std::u32string(); };
    // The tag line is cut once the breaks are known: cutting the rest off at
    // every break would copy it again and again on a long paragraph.
    std::vector<std::pair<int, bool>> cuts;
    auto split = [&](int k, bool hyphen) { cuts.emplace_back(k, hyphen); };
    // Positions are 1-based. base is the cumulative width at the current line's start and limit
    // the width allowed: firstWidth on the first line, fullWidth after it. lastSpace == lineStart
    // means no blank past the line's first character.
    int lineStart = 1, lastSpace = 1, base = 0, limit = firstWidth;
    for (int i = 1; i <= n; ++i) {
        if (s[size_t(i - 1)] == U' ') lastSpace = i;
        // Character i still fits while the width from the line's start through i stays within
        // limit.
        if (C(i) - base <= limit) continue;
        if (lastSpace == lineStart) {
            // Even a single character is wider than the line, so it goes on a line of its own.
            if (i == lineStart) {
                AddLine(sub(i, i));
                split(1, false);
            } else if (FWordBreak) {
                // With word breaking the word is cut at the longest syllable break that fits and
                // ends in a hyphen; with no such break it is cut hard before i.
                std::u32string h = HyphenatePrefix(s, lineStart, i);
                if (!h.empty()) {
                    AddLine(h + U"-");
                    split(int(h.size()), true);
                    // lastSpace moves to the cut, since the loop resumes just after it.
                    lastSpace = lineStart + int(h.size()) - 1;
                } else {
                    AddLine(sub(lineStart, i - 1));
                    split(i - lineStart, false);
                    lastSpace = i - 1;
                }
            } else {
                AddLine(sub(lineStart, i - 1));
                split(i - lineStart, false);
                lastSpace = i - 1;
            }
        } else if (FWordBreak) {
            // The word after the last blank may be hyphenated onto this line; otherwise the line
            // ends before that blank.
            std::u32string h = HyphenatePrefix(s, lastSpace + 1, i);
            if (!h.empty()) {
                AddLine(sub(lineStart, lastSpace) + h + U"-");
                // The cut counts the part up to the blank plus the prefix: lineStart 1, lastSpace
                // 3 and a 2-character prefix give 5 records, and the fifth is repeated for the
                // hyphen.
                split(lastSpace - lineStart + int(h.size()) + 1, true);
                lastSpace += int(h.size());
            } else {
                AddLine(sub(lineStart, lastSpace - 1));
                // The line leaves out its trailing blank, but the cut still takes the blank's
                // record, keeping records and characters of the next line in step.
                split(lastSpace - lineStart + 1, false);
            }
        } else {
            AddLine(sub(lineStart, lastSpace - 1));
            split(lastSpace - lineStart + 1, false);
        }
        // Resumes after the cut: the loop's ++i starts the next line at lastSpace + 1, measured
        // from C(lastSpace). With "ab cd" and room for 4 characters, 'd' at 5 overflows, "ab" is
        // added with 3 records, and the next line starts at 4.
        i = lastSpace;
        base = C(i);
        lineStart = lastSpace = i + 1;
        limit = fullWidth;
    }
    // The rest of the paragraph makes the last line; there is none when the final cut ended
    // exactly at the end.
    if (lineStart <= n) AddLine(sub(lineStart, n));
    // The paragraph's records are dealt out by the cuts. Each cut fills the current tag line with
    // its count of records, plus a copy of the last one for a hyphen, and opens the next tag line;
    // whatever is left goes to the last one.
    TfrxHTMLTags all = std::move(FTags.Items(tagLine0));
    FTags.Items(tagLine0).clear();
    size_t pos = 0;
    int line = tagLine0;
    for (auto [k, hyphen] : cuts) {
        size_t count = size_t(std::max(0, k));
        // A cut that would take every remaining record stops the dealing, so the remaining records
        // go to the last tag line.
        if (pos + count >= all.size()) break;   // nothing left to move on
        TfrxHTMLTags& t = FTags.Items(line);
        t.insert(t.end(), all.begin() + long(pos), all.begin() + long(pos + count));
        if (hyphen && count > 0) t.push_back(all[pos + count - 1]);
        pos += count;
        FTags.NewLine();
        line = FTags.Count() - 1;
    }
    TfrxHTMLTags& last = FTags.Items(line);
    last.insert(last.end(), all.begin() + long(pos), all.end());
}

void TfrxDrawText::BuildLines(const std::vector<std::string>& paragraphs)
{
    FSourceText.clear();
    FSourceUtf8.clear();
    FLines.clear();
    FLineFlags.clear();
    TFont* mf = MeasureCanvas()->Font();
    // The tag base values come from the measuring font, so ApplyFont has to come before this.
    FTags.SetDefaults(mf->Color(), FPointSize, FromFontStyles(mf->Style()));
    if (paragraphs.empty()) return;
    const TFontStyles saved = mf->Style();
    int w = FLayoutRect.Right - FLayoutRect.Left;
    // Turned text lying across the box wraps against the box's height, e.g. at 90 or 270 degrees,
    // and against its width at 0 or 180.
    if ((FRotation >= 90 && FRotation <= 179) || (FRotation >= 270 && FRotation <= 359))
        w = FLayoutRect.Bottom - FLayoutRect.Top;
    // Widths are converted to 600-dpi units, so 96 layout units become 600. The first line's width
    // is reduced by the paragraph gap used for its indent.
    const int full = RoundI(600.0 * w / 96);
    const int spacing = RoundI(600.0 * FCharSpacing / 96);
    const int first = RoundI((w - FParagraphGap) * 600 / 96);
    for (const std::string& para : paragraphs) {
        // An empty paragraph becomes one blank so that it still takes a line.
        std::u32string p = para.empty() ? std::u32string(U" ") : ToU32(para);
        size_t before = FLines.size();
        FSourceText += p;
        FSourceText += U"\r\n";
        WrapParagraph(p, full, spacing, first);
        size_t added = FLines.size() - before;
        // In FLineFlags, bit 1 marks a paragraph's first line and bit 2 its last, so a one-line
        // paragraph gets 3. Frames and WidestLine read these bits for the indent and for
        // justification.
        if (added == 1) FLineFlags[before] = 3;
        else if (added > 1) {
            FLineFlags[before] = 1;
            FLineFlags.back() = 2;
        }
    }
    // A paragraph made only of tags shows no characters but still takes a
    // line: keep one tag line per laid-out line.
    while (FTags.Count() < int(FLines.size())) FTags.NewLine();
    mf->SetStyle(saved);
}

std::string TfrxDrawText::Line(int i) const { return ToU8(FLines.at(size_t(i))); }

std::vector<std::string> TfrxDrawText::LaidLines() const
{
    std::vector<std::string> r;
    r.reserve(FLines.size());
    for (const auto& l : FLines) r.push_back(ToU8(l));
    return r;
}

const std::string& TfrxDrawText::SourceText() const
{
    // Rebuilt on each call into a mutable member, so the reference stays good only until the next
    // call.
    FSourceUtf8 = ToU8(FSourceText);
    return FSourceUtf8;
}

// One line's height in layout units plus the line spacing: a 10-point font gives 83 / 6.25 =
// 13.28.
double TfrxDrawText::LineStep() const { return MeasureHeight() / kRatio + FLineSpacing; }

double TfrxDrawText::TextBlockHeight() const { return FLines.empty() ? 0 : FLines.size() * LineStep(); }

double TfrxDrawText::WidestLine()
{
    if (FLines.empty()) return 0;
    TCanvas* c = MeasureCanvas();
    int widest = 0;
    for (size_t i = 0; i < FLines.size(); ++i) {
        // Measures each line in 600-dpi units with the letter spacing per character and, on a
        // paragraph's first line, the indent; the widest is converted back to layout units.
        int w = c->TextWidth(ToU8(FLines[i])) + RoundI(FLines[i].size() * FCharSpacing * kRatio);
        if (FLineFlags[i] & 1) w += RoundI(FParagraphGap * kRatio);
        widest = std::max(widest, w);
    }
    return widest / kRatio;
}

double TfrxDrawText::SpareHeight() const
{
    // Returns the height left below the whole lines that fit: 0 when not one line fits, and 0.0001
    // instead of 0 when they fit exactly, so an exact fit reads differently from no fit.
    double step = LineStep();
    double avail = FLayoutRect.Bottom - FLayoutRect.Top + 1;
    if (step <= 0) return 0;
    double n = std::trunc(avail / step);
    if (n == 0) return 0;
    double r = avail - n * step;
    return r == 0 ? 0.0001 : r;
}

std::string TfrxDrawText::TakeOverflow()
{
    if (FLines.empty()) return {};
    double step = LineStep();
    // n is the number of lines the layout height holds, at most the number of lines; with no line
    // height, all lines count.
    int n = step > 0 ? int(std::min<double>(std::trunc((FLayoutRect.Bottom - FLayoutRect.Top + 1) / step),
                                             double(FLines.size())))
                     : int(FLines.size());
    n = std::max(0, n);
    // With no tag line past the kept ones, nothing overflows and the text stays whole.
    if (n >= FTags.Count()) return {};
    FLines.resize(size_t(n));
    FLineFlags.resize(size_t(n));
    TfrxHTMLTags& t = FTags.Items(n);
    if (t.empty()) return {};
    const TfrxHTMLTag first = t.front();
    // The first record of the first line cut off gives its 1-based SourcePos in FSourceText; the
    // text from there on, tags and paragraph breaks included, is removed and returned.
    size_t p = size_t(std::max(1, first.SourcePos) - 1);
    if (p > FSourceText.size()) p = FSourceText.size();
    std::string rest = ToU8(FSourceText.substr(p));
    FSourceText.erase(p);
    FSourceUtf8.clear();
    if (FTags.TagsEnabled) {
        TColor c = first.CharColor;
        // With tags on, the returned text opens with the colour, underline, italic and bold in
        // force at the cut; the colour goes back to #RRGGBB, e.g. TColor 0x0080FF gives "#FF8000".
        std::string prefix = "<font color=\"#" +
                             Format("%.2X%.2X%.2X", {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}) +
                             "\">";
        if (first.CharStyle & 4) prefix += "<u>";
        if (first.CharStyle & 2) prefix += "<i>";
        if (first.CharStyle & 1) prefix += "<b>";
        rest = prefix + rest;
    }
    return rest;
}

// After TakeOverflow, this is the text that stayed.
std::string TfrxDrawText::FittingText() const { return SourceText(); }

std::string TfrxDrawText::StripTags(const std::string& text)
{
    // ExpandHTMLTags erases the recognised tags in place, and its records are added to the current
    // tag list as well.
    std::u32string s = ToU32(text);
    FTags.ExpandHTMLTags(s);
    return ToU8(s);
}

bool TfrxDrawText::IsPrinterCanvas(TCanvas* canvas)
{
    return canvas && canvas->InheritsFrom(TfrxPrinterCanvas::StaticClass());
}

void TfrxDrawText::ApplyTagFont(TCanvas* canvas, const TfrxHTMLTag& tag, bool printer, int ppi)
{
    TFont* f = canvas->Font();
    // Printer heights come from the device resolution, screen heights from 96 dpi times the
    // vertical scale: 10 points at scale 1 gives -13.
    f->SetHeight(printer ? -RoundI(ppi * tag.CharSize / 72.0) : -RoundI(tag.CharSize * FScaleY * 96 / 72));
    f->SetStyle(ToFontStyles(tag.CharStyle));
    f->SetColor(tag.CharColor);
}

TfrxDrawText::TPlacement TfrxDrawText::Place(bool printer, int ppiY, int fontHeight, frxClass::TfrxVAlign vAlign) const
{
    // Works out where the line block starts in device pixels and the step to each next line, for
    // the rotation and vertical alignment.
    TPlacement pl;
    const int h = fontHeight;
    const double M = MeasureHeight();
    const int N = int(FLines.size());
    int T;
    if (printer) {
        // T is the height of the N lines with their spacing in device pixels: on a printer through
        // the 600-dpi-to-device ratio k, on screen through 6.25 and the vertical scale.
        double k = 600.0 / ppiY;
        T = RoundI((FLineSpacing * FScaleY * k * N + M * N) / k);
    } else {
        T = RoundI((FLineSpacing * kRatio * N + M * N) / kRatio * FScaleY);
    }
    // fontHeight is negative, so subtracting it adds the character height to the scaled line
    // spacing.
    const int step = RoundI(FLineSpacing * FScaleY) - h;
    pl.Steps.assign(size_t(std::max(0, N - 1)), step);
    // The difference between T and N steps is spread over the N - 1 gaps, whole shares first. With
    // N 3, step 13 and T 40, E is 1 and goes to the first gap, giving steps of 14 and 13.
    if (N > 1) {
        int E = T - N * step;
        int sgn = E < 0 ? -1 : 1, e = std::abs(E);
        if (e < N) {
            SpreadUnits(pl.Steps, 1, N - 1, sgn, e);
        } else {
            for (auto& v : pl.Steps) v += sgn * (e / (N - 1));
            SpreadUnits(pl.Steps, 1, N - 1, sgn, e % (N - 1));
        }
    }

    const int r = FRotation;
    const double rad = r * M_PI / 180;
    const double c = std::cos(rad), sn = std::sin(rad);
    pl.Cos = c;
    pl.Sin = sn;
    const int L0 = FDeviceRect.Left, T0 = FDeviceRect.Top, R0 = FDeviceRect.Right, B0 = FDeviceRect.Bottom;
    const int H = T;
    int X = L0, Y = T0, Lw = R0 - L0, A = B0 - T0;
    double u = 0, v = 1;
    // X, Y is the corner the first line starts from, Lw is the line length, A is the room across
    // the lines, and u, v is the unit direction vertical alignment moves the block in. Right
    // angles use the box's corners, while other angles fit the turned block into the box.
    switch (r) {
    case 0: X = L0; Y = T0; Lw = R0 - L0; A = B0 - T0; u = 0; v = 1; break;
    case 90: X = L0; Y = B0; Lw = B0 - T0; A = R0 - L0; u = 1; v = 0; break;
    case 180: X = R0; Y = B0; Lw = R0 - L0; A = B0 - T0; u = 0; v = -1; break;
    case 270: X = R0; Y = T0; Lw = B0 - T0; A = R0 - L0; u = -1; v = 0; break;
    default: {
        double ac = std::fabs(c), as = std::fabs(sn);
        Lw = ac > 1e-9 ? RoundI((R0 - L0 - as * H) / ac) : 0;
        if (r < 90) {
            X = L0; Y = T0 + RoundI(as * Lw); A = H + B0 - Y - RoundI(ac * H); u = 0; v = 1;
        } else if (r < 180) {
            X = L0 + RoundI(ac * Lw); Y = B0; A = H + B0 - T0 - RoundI(ac * H + as * Lw); u = 0; v = -1;
        } else if (r < 270) {
            X = R0; Y = B0 - RoundI(as * Lw); A = H + Y - T0 - RoundI(ac * H); u = 0; v = -1;
        } else {
            X = L0 + RoundI(as * H); Y = T0; A = H + B0 - T0 - RoundI(as * Lw + ac * H); u = 0; v = 1;
        }
    }
    }
    // D is the free room across the lines: bottom alignment moves the block by all of it, centring
    // by half of it.
    int D = A - H;
    if (vAlign == frxClass::vaBottom) { Y += RoundI(D * v); X += RoundI(D * u); }
    else if (vAlign == frxClass::vaCenter) { Y += RoundI(D / 2.0 * v); X += RoundI(D / 2.0 * u); }
    pl.X = X;
    pl.Y = Y;
    pl.Width = Lw;
    return pl;
}

std::vector<TfrxDrawText::TLineFrame> TfrxDrawText::Frames(const TPlacement& pl, frxClass::TfrxHAlign hAlign) const
{
    std::vector<TLineFrame> r(FLines.size());
    int X = pl.X, Y = pl.Y;
    for (size_t j = 0; j < FLines.size(); ++j) {
        TLineFrame& f = r[j];
        // A paragraph's first line is indented by the scaled gap, but only for left and justified
        // alignment.
        const int flags = FLineFlags[j];
        const int indent = (flags & 1) && (hAlign == frxClass::haLeft || hAlign == frxClass::haBlock)
                               ? RoundI(FParagraphGap * FScaleX) : 0;
        f.Align = hAlign;
        // A justified paragraph's last line is not stretched: it lies to the left, or to the right
        // for right-to-left reading.
        if (hAlign == frxClass::haBlock && (flags & 2)) f.Align = FRTLReading ? frxClass::haRight : frxClass::haLeft;
        f.Width = pl.Width - indent;
        f.X = X + indent;
        f.Y = Y;
        if (j < pl.Steps.size()) {
            // Each step moves along the line direction turned by the rotation, so at 0 degrees
            // only Y grows.
            Y += RoundI(pl.Steps[j] * pl.Cos);
            X += RoundI(pl.Steps[j] * pl.Sin);
        }
    }
    return r;
}

void TfrxDrawText::DrawLines(TCanvas* canvas, frxClass::TfrxHAlign hAlign, frxClass::TfrxVAlign vAlign)
{
    if (FLines.empty() || !canvas) return;
    HDC dc = canvas->Handle();
    if (!dc) return;
    const bool printer = IsPrinterCanvas(canvas);
    const int ppiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    TFont* cf = canvas->Font();
    TFont saved;
    saved.Assign(cf);
    cf->Assign(MeasureCanvas()->Font());
    // The measuring font is copied with its height set for the device: from the printer's
    // resolution, or from 96 dpi and the scale on screen.
    cf->SetHeight(printer ? -RoundI(ppiY * FPointSize / 72.0) : -RoundI(FPointSize * FScaleY * 96 / 72));
    // A first record that differs from the base sets the starting font and is then marked as
    // unchanged.
    if (FTags.Count() > 0 && !FTags.Items(0).empty() && !FTags.Items(0)[0].SameAsPrevious) {
        ApplyTagFont(canvas, FTags.Items(0)[0], printer, ppiY);
        FTags.Items(0)[0].SameAsPrevious = true;
    }
    // Orientation is given in tenths of a degree.
    cf->SetOrientation(FRotation * 10);
    const TPlacement pl = Place(printer, ppiY, cf->Height(), vAlign);
    SetBkMode(Prepared(canvas), TRANSPARENT);
    const std::vector<TLineFrame> frames = Frames(pl, hAlign);
    for (int j = 0; j < int(frames.size()); ++j)
        DrawLine(canvas, j, frames[size_t(j)].Align, frames[size_t(j)].Width, frames[size_t(j)].X, frames[size_t(j)].Y);
    // The canvas gets back the font it had on entry.
    cf->Assign(&saved);
}

// The same lines and places as DrawLines on a screen canvas at the area's
// scale; the characters take their 600-dpi advances, stretched or shrunk
// together to the width drawing gives the line.
TfrxShownText TfrxDrawText::ShownText(frxClass::TfrxHAlign hAlign, frxClass::TfrxVAlign vAlign)
{
    TfrxShownText r;
    r.ClipLeft = FDeviceRect.Left;
    r.ClipTop = FDeviceRect.Top;
    r.ClipRight = FDeviceRect.Right;
    r.ClipBottom = FDeviceRect.Bottom;
    if (FLines.empty()) return r;
    if (FRotation != 0) {
        // Turned text keeps its lines whole, without places.
        for (const auto& l : FLines) {
            TfrxShownLine line;
            line.Text = ToU8(l);
            r.Lines.push_back(std::move(line));
        }
        return r;
    }
    // The line height comes from the first record's size when that record starts a new style, as
    // in DrawLines.
    int size = FPointSize;
    if (FTags.Count() > 0 && !FTags.Items(0).empty() && !FTags.Items(0)[0].SameAsPrevious)
        size = FTags.Items(0)[0].CharSize;
    const TPlacement pl = Place(false, 96, -RoundI(size * FScaleY * 96 / 72), vAlign);
    TTextMetric tm;
    // The ascent is read from the 600-dpi measuring font and scaled to the area.
    GetTextMetrics(Prepared(MeasureCanvas()), &tm);
    const double ascent = tm.tmAscent / kRatio * FScaleY;
    TFont* mf = MeasureCanvas()->Font();
    const TFontStyles measureStyle = mf->Style();
    const std::vector<TLineFrame> frames = Frames(pl, hAlign);
    for (int j = 0; j < int(frames.size()); ++j) {
        const TLineFrame& f = frames[size_t(j)];
        const double baseline = f.Y + ascent;
        // A line shows when its base line lies inside the box: below it, at
        // most the tops of its tallest letters would.
        if (baseline < r.ClipTop || baseline > r.ClipBottom) continue;
        const std::u32string& text = FLines[size_t(j)];
        FTags.BaseStyle = FromFontStyles(measureStyle);
        // Characters are measured one by one at 600 dpi, and all their advances are then scaled by
        // one factor, so the line's width becomes its 600-dpi width in area pixels.
        const int w600 = MeasureChars(text, false, RoundI(600 * FCharSpacing / 96), j, MeasureCanvas());
        mf->SetStyle(measureStyle);
        const double target = RoundI(w600 / kRatio * FScaleX);
        std::vector<double> adv(text.size());
        for (size_t k = 0; k < text.size(); ++k)
            adv[k] = w600 > 0 ? FCharWidths[k] * target / w600 : 0;
        double x = f.X;
        // Right alignment adds one pixel, as DrawLine does, and centring truncates the half.
        if (f.Align == frxClass::haRight) x += f.Width - target + 1;
        else if (f.Align == frxClass::haCenter) x += std::trunc((f.Width - target) / 2);
        else if (f.Align == frxClass::haBlock) {
            // A justified line shares its free width evenly among its blanks and no-break spaces;
            // a line without any keeps its natural width.
            int blanks = 0;
            for (char32_t ch : text)
                if (ch == U' ' || ch == 0xA0) ++blanks;
            if (blanks > 0)
                for (size_t k = 0; k < text.size(); ++k)
                    if (text[k] == U' ' || text[k] == 0xA0) adv[k] += (std::abs(f.Width) - target) / blanks;
        }
        TfrxShownLine line;
        line.Top = f.Y;
        line.Baseline = baseline;
        std::u32string shown;
        for (size_t k = 0; k < text.size(); ++k) {
            // A character shows when its middle lies inside the box.
            const double middle = x + adv[k] / 2;
            if (middle >= r.ClipLeft && middle <= r.ClipRight) {
                shown += text[k];
                line.CharLeft.push_back(x);
                line.CharWidth.push_back(adv[k]);
            }
            x += adv[k];
        }
        // A line whose characters all fall outside the box is left out.
        if (shown.empty()) continue;
        line.Text = ToU8(shown);
        r.Lines.push_back(std::move(line));
    }
    r.Ascent = ascent;
    r.LineHeight = LineStep() * FScaleY;
    return r;
}

std::string TfrxShownText::Text() const
{
    std::string s;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) s += "\n";
        s += Lines[i].Text;
    }
    return s;
}

void TfrxDrawText::DrawLine(TCanvas* canvas, int j, frxClass::TfrxHAlign align, int width, int x, int y)
{
    const std::u32string& text = FLines[size_t(j)];
    if (text.empty()) return;
    const bool printer = IsPrinterCanvas(canvas);
    HDC dc = canvas->Handle();
    const int ppiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const int ppiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    TFont* cf = canvas->Font();
    TFont* mf = MeasureCanvas()->Font();
    const TFontStyles canvasStyle = cf->Style();
    const TFontStyles measureStyle = mf->Style();
    FTags.BaseStyle = FromFontStyles(canvasStyle);
    mf->SetStyle(canvasStyle);
    // The line is measured twice: at 600 dpi, which fixes the width the layout gave it, and on the
    // target canvas, whose advances are the ones drawn.
    int w600 = MeasureChars(text, false, RoundI(600 * FCharSpacing / 96), j, MeasureCanvas());
    int wDev = MeasureChars(text, false, RoundI(FCharSpacing * FScaleX), j, canvas);
    mf->SetStyle(measureStyle);
    cf->SetStyle(canvasStyle);
    std::vector<int> adv = FCharWidths;
    // The device width wanted: the 600-dpi width scaled to the printer's horizontal resolution, or
    // to 96 dpi and the horizontal scale on screen.
    const int target = printer ? RoundI(w600 / (600.0 / ppiX)) : RoundI(w600 / kRatio * FScaleX);
    const double rad = FRotation * M_PI / 180;
    const double c = std::cos(rad), sn = std::sin(rad);
    // Right and centre alignment shift the start along the turned line by the free width.
    if (align == frxClass::haRight || align == frxClass::haCenter) {
        int U = align == frxClass::haRight ? width - target + 1 : (width - target) / 2;
        y -= RoundI(sn * U);
        x += RoundI(c * U);
    }
    const int count = int(text.size());
    // diff is what the drawn advances must gain or lose; a justified line uses the full box width
    // instead and puts the difference only on its blanks.
    int diff = target - wDev;
    bool block = align == frxClass::haBlock;
    int blanks = 0;
    if (block) {
        for (char32_t ch : text)
            if (ch == U' ' || ch == 0xA0) ++blanks;
        if (blanks == 0) block = false;
        else diff = std::abs(width) - wDev;
    }
    const int sgn = diff < 0 ? -1 : 1, e = std::abs(diff);
    if (block) {
        // Each blank gets e / blanks, and the first e % blanks of them get one more: 10 units over
        // 3 blanks give 4, 3 and 3.
        int each = e / blanks, extra = e % blanks;
        for (int k = 0; k < count; ++k) {
            if (text[size_t(k)] != U' ' && text[size_t(k)] != 0xA0) continue;
            adv[size_t(k)] += sgn * each;
            if (extra > 0) { adv[size_t(k)] += sgn; --extra; }
        }
    } else if (e < count) {
        // With fewer units than characters, one unit each goes to evenly spread characters, e.g. 3
        // units over 4 characters go to the 1st, 3rd and 4th.
        SpreadUnits(adv, 1, count, sgn, e);
    } else {
        // Otherwise every character takes the whole share, and the remainder is spread.
        for (auto& a : adv) a += sgn * (e / count);
        SpreadUnits(adv, 1, count, sgn, e % count);
    }

    TfrxHTMLTags* tags = j < FTags.Count() ? &FTags.Items(j) : nullptr;
    auto rec = [&](int k) -> TfrxHTMLTag* { return tags && size_t(k) < tags->size() ? &(*tags)[size_t(k)] : nullptr; };
    auto lowered = [&](int k) {
        TfrxHTMLTag* t = rec(k);
        return t ? RoundI(t->Lowered * t->CharSize * FScaleY) : 0;
    };
    // B is the downward offset of lowered text: Lowered times the size times the vertical scale.
    int B = lowered(0);
    int start = 0;
    // Characters are drawn in runs that end where a record starts a new style, each run in a
    // single ExtTextOut with its own advances.
    for (int k = 1; k <= count; ++k) {
        TfrxHTMLTag* t = k < count ? rec(k) : nullptr;
        if (k < count && !(t && !t->SameAsPrevious)) continue;
        // Draw the run start..k-1.
        std::u32string run = text.substr(size_t(start), size_t(k - start));
        std::string u8 = ToU8(run);
        std::u16string u16 = Utf8ToUtf16(u8);
        std::vector<int> dx;
        dx.reserve(u16.size());
        int R = 0;
        for (int q = start; q < k; ++q) {
            dx.push_back(adv[size_t(q)]);
            // ExtTextOut takes one advance per UTF-16 unit, so a character outside the basic plane
            // puts its advance on its first unit and 0 on the second.
            if (text[size_t(q)] >= 0x10000) dx.push_back(0);
            R += adv[size_t(q)];
        }
        HDC h = Prepared(canvas);
        SetBkMode(h, TRANSPARENT);
        // The lowering is applied across the line direction, turned by the rotation.
        ExtTextOut(h, x + RoundI(sn * B), y + RoundI(c * B), UINT(FTextOutOptions), &FDeviceRect, u8, dx.data());
        if (k < count) {
            // The next run's font comes from its record, which is then marked as unchanged.
            t->SameAsPrevious = true;
            ApplyTagFont(canvas, *t, printer, printer ? ppiX : ppiY);
            B = lowered(k);
        }
        // The pen moves by the run's width along the turned line.
        if (FRotation != 0) {
            y -= RoundI(sn * R);
            x += RoundI(c * R);
        } else {
            x += R;
        }
        start = k;
    }
}
