/*
 * Lays out and draws text inside a rectangle, with alignment, word and character breaking, tab
 * expansion, end ellipsis, justification and a highlighted selection. It draws through an abstract
 * text device, and the device-context device maps that device onto GDI calls. PrepareTextParams
 * turns flag bits and font metrics into layout parameters, MakeTextRows splits the UTF-32 text
 * into rows, LayoutTextRows gives each row its left and top, and DrawTextRows paints them.
 * DrawText runs these steps in that order, either only measuring or painting. PrepareTextOutData
 * and DrawTextOutData split the same steps so a layout is computed once and drawn later.
 */
#include "cxEditTextUtils.h"

#include "Graphics.h"
#include "SysUtils.h"
#include "cxGraphics.h"
#include "cxRegExpr.h"

#include <algorithm>

using cxRegExpr::ToU32;
using cxRegExpr::ToUtf8;

// ---- the device-context text device ---------------------------------------------------------

TTextMetric TcxDCTextDevice::Metrics()
{
    TTextMetric tm;
    GetTextMetrics(FDC, &tm);
    return tm;
}

// A single character measured without tabs is cached per character, because the row breaker and
// RowOffsets measure one character at a time. Tabbed runs are never cached, since a tab's width
// depends on where it stands.
int TcxDCTextDevice::Width(std::u32string_view AText, bool ATabs)
{
    if (AText.empty()) return 0;
    const bool one = !ATabs && AText.size() == 1;
    if (one)
        if (auto it = FCharWidths.find(AText[0]); it != FCharWidths.end()) return it->second;
    std::string t = ToUtf8(std::u32string(AText));
    // The tabbed extent packs the width into the low word, so only the low 16 bits are kept.
    if (ATabs) return int(GetTabbedTextExtent(FDC, t, 0, nullptr) & 0xFFFF);
    TSize s{0, 0};
    GetTextExtentPoint32(FDC, t, &s);
    if (one) FCharWidths.emplace(AText[0], s.cx);
    return s.cx;
}

void TcxDCTextDevice::Draw(int X, int Y, std::u32string_view AText, bool ATabs, const TRect* AClip,
                           TColor AColor)
{
    std::string t = ToUtf8(std::u32string(AText));
    // The text colour is changed only for this call and restored at the end.
    COLORREF old = SetTextColor(FDC, ColorToRGB(AColor));
    // Tabbed output takes no clip rectangle, so a clip is applied by saving the DC, intersecting
    // its clip region and restoring the DC afterwards. Plain output clips through ETO_CLIPPED
    // instead.
    if (ATabs) {
        int saved = 0;
        if (AClip) {
            saved = SaveDC(FDC);
            IntersectClipRect(FDC, AClip->Left, AClip->Top, AClip->Right, AClip->Bottom);
        }
        // Tab stops are counted from X, the row's own left edge.
        TabbedTextOut(FDC, X, Y, t, 0, nullptr, X);
        if (AClip) RestoreDC(FDC, saved);
    } else {
        ExtTextOut(FDC, X, Y, AClip ? ETO_CLIPPED : 0, AClip, t);
    }
    SetTextColor(FDC, old);
}

void TcxDCTextDevice::Fill(const TRect& ARect, TColor AColor)
{
    // A temporary brush is made for each fill and deleted afterwards, so no GDI object outlives
    // the call.
    HBRUSH b = CreateSolidBrush(ColorToRGB(AColor));
    FillRect(FDC, ARect, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

TColor TcxDCTextDevice::TextColor() { return TColor(GetTextColor(FDC)); }

// ---- the layout engine ------------------------------------------------------------------------

namespace cxEditTextUtils {

namespace {

const std::u32string kEllipsis = U"...";

bool IsJustify(int AMode) { return AMode == cxAlignJustify || AMode == cxAlignJustifyAll; }

// Breaks one row at a time against Width, the inner width of the rectangle. It holds references to
// the text and the parameters, so it must not outlive them.
struct TRowBreaker {
    TcxTextDevice& Device;
    const std::u32string& Text;
    const TcxTextLayoutParams& P;
    int Width;

    // One row from APos; ANext receives where the next row starts.
    TcxTextRowData Make(int APos, bool ALast, int& ANext)
    {
        int n = int(Text.size());
        // Multi-line text breaks at words when asked to or when justified. Character breaking only
        // refines word breaking.
        bool wordBreak = !P.SingleLine && (P.WordBreak || IsJustify(P.HorzMode));
        bool charBreak = wordBreak && P.CharBreak;
        // Only the last allowed row can be cut for an ellipsis, and only when char-cut ellipsis,
        // no-clip and justification are all off.
        bool ellipsisCut = ALast && P.EndEllipsis && !P.CharCutEllipsis && !P.NoClip &&
                           !IsJustify(P.HorzMode);
        bool measure = wordBreak || ellipsisCut || P.SingleLine;
        int start = APos, end = n, breaks = 0, lastBreakEnd = -1, breaksAtLastBreak = 0;
        // A row that does not break inside runs to the end of the text unless it
        // overflows: when the whole rest fits, it is not measured character by character.
        int whole = -1;
        if (measure && !wordBreak && !P.ExpandTabs) {
            whole = Device.Width(std::u32string_view(Text).substr(size_t(start)), false);
            if (whole <= Width) measure = false;
        }
        int w = 0;
        bool hardBreak = false;
        for (int i = start; i < n; ++i) {
            char32_t c = Text[size_t(i)];
            // A line end closes the row, except on a single line or the last ellipsis-cut row,
            // where it stays as an ordinary character.
            if ((c == '\r' || c == '\n') && !(ellipsisCut || P.SingleLine)) {
                end = i;
                hardBreak = true;
                break;
            }
            // Break characters and tabs are counted for justification. lastBreakEnd keeps the
            // position just after the latest one, so the row can fall back to it.
            if (c == P.BreakChar || c == '\t') {
                ++breaks;
                lastBreakEnd = i + 1;
                breaksAtLastBreak = breaks;
            }
            if (!measure) continue;
            // With tab expansion the run from the row start is measured again each time, because a
            // tab's width depends on its position.
            if (P.ExpandTabs)
                w = Device.Width(std::u32string_view(Text).substr(size_t(start), size_t(i - start + 1)), true);
            else
                w += Device.Width(std::u32string_view(Text).substr(size_t(i), 1), false);
            if (w <= Width) continue;
            // Single-line and ellipsis rows stop at the first character that overflows and keep
            // it, so the row is wider than Width and is later clipped or ellipsized.
            if (ellipsisCut || P.SingleLine) { end = i + 1; break; }
            // Otherwise the row wraps after the last break. Example: with "ab cd" overflowing at
            // 'c' (index 3), lastBreakEnd is 3, so the row is "ab " and the next row starts at
            // 'c'.
            if (lastBreakEnd > start) { end = lastBreakEnd; breaks = breaksAtLastBreak; break; }
            // A word with no earlier break is cut before the overflowing character, keeping at
            // least one character so the caller always moves forward.
            if (charBreak) { end = std::max(i, start + 1); break; }
            // The word stays whole; the walk goes on to its end.
        }
        // Reaching the end of the text counts as a hard break, so plain justify leaves the final
        // row unspread.
        if (end == n) hardBreak = true;
        int len = end - start;
        // Justified rows drop trailing breaks and tabs along with their counts, so no spare width
        // goes to blanks at the end of the row.
        if (IsJustify(P.HorzMode))
            while (len > 0 && (Text[size_t(start + len - 1)] == P.BreakChar ||
                               Text[size_t(start + len - 1)] == '\t')) {
                --len;
                --breaks;
            }
        TcxTextRowData row;
        row.Start = row.TextOffset = start;
        row.Length = len;
        // The earlier measurement of the whole rest is reused when the row is exactly that rest.
        row.Width = whole >= 0 && end == n && len == n - start
                        ? whole
                        : Device.Width(std::u32string_view(Text).substr(size_t(start), size_t(len)), P.ExpandTabs);
        row.Height = P.LineHeight;
        row.BreakCount = std::max(0, breaks);
        // Skips the separators after the row: every break character, then at most one tab, one CR
        // and one LF, so a CRLF pair ends only one row.
        int p = end;
        while (p < n && Text[size_t(p)] == P.BreakChar) ++p;
        if (p < n && Text[size_t(p)] == '\t') ++p;
        if (p < n && Text[size_t(p)] == '\r') ++p;
        if (p < n && Text[size_t(p)] == '\n') ++p;
        // Plain justify leaves the last row of a paragraph unspread. Justify-all keeps its break
        // count and spreads it.
        if (P.HorzMode == cxAlignJustify && (hardBreak || p >= n)) row.BreakCount = 0;
        ANext = p;
        return row;
    }
};

}  // namespace

// Resets every parameter, then fills them from the flags and the device's font metrics. RowHeight
// adds external leading only when asked: tmHeight 16 with leading 2 gives 18 with
// cxExternalLeading and 16 without.
void PrepareTextParams(TcxTextDevice& ADevice, int AFlags, TcxTextLayoutParams& AParams)
{
    TTextMetric tm = ADevice.Metrics();
    AParams = TcxTextLayoutParams();
    AParams.LineHeight = tm.tmHeight;
    AParams.UseExternalLeading = (AFlags & cxExternalLeading) != 0;
    AParams.ExternalLeading = AParams.UseExternalLeading ? tm.tmExternalLeading : 0;
    AParams.RowHeight = AParams.LineHeight + AParams.ExternalLeading;
    AParams.EndEllipsis = (AFlags & cxShowEndEllipsis) != 0;
    AParams.EllipsisWidth = AParams.EndEllipsis ? ADevice.Width(kEllipsis, false) : 0;
    AParams.BreakChar = tm.tmBreakChar;
    AParams.HorzMode = AFlags & cxAlignHorzMask;
    // The vertical bits sit above the horizontal ones. LayoutTextRows compares the shifted value
    // with 1 (centre), 2 (bottom) and 3 (rows spread over the height).
    AParams.VertMode = (AFlags & cxAlignVertMask) >> 4;
    AParams.WordBreak = (AFlags & cxWordBreak) != 0;
    AParams.SingleLine = (AFlags & cxSingleLine) != 0;
    AParams.ExpandTabs = (AFlags & cxExpandTabs) != 0;
    AParams.CharCutEllipsis = (AFlags & cxShowCharCutEllipsis) != 0;
    AParams.NoClip = (AFlags & cxDontClip) != 0;
    AParams.DontStartLeftOut = (AFlags & cxDontStartLeftOut) != 0;
    AParams.DontStartAboveTop = (AFlags & cxDontStartAboveTop) != 0;
    // A far-east system locale breaks long words between characters always.
    AParams.CharBreak = (AFlags & cxCharBreak) != 0 || SysLocale.FarEast;
    AParams.ReturnRowCount = (AFlags & cxReturnRowCount) != 0;
    AParams.CalcOnly = (AFlags & cxCalcRect) != 0;
    AParams.MaxCharWidth = tm.tmMaxCharWidth;
}

// Returns false only when a positive line limit was reached with text left over, for multi-line
// text that is painted rather than measured. The caller turns that into the last-row ellipsis.
// Empty text gives no rows and true.
bool MakeTextRows(TcxTextDevice& ADevice, const std::u32string& AText, const TRect& ARect,
                  int AMaxLineCount, int& ARowCount, TcxTextRows& ARows,
                  const TcxTextLayoutParams& AParams)
{
    ARows.clear();
    ARowCount = 0;
    if (AText.empty()) return true;
    TRowBreaker breaker{ADevice, AText, AParams, ARect.Right - ARect.Left};
    // Measuring a single line needs no breaking, so the whole text becomes one row at offset 0.
    if (AParams.CalcOnly && AParams.SingleLine) {
        TcxTextRowData row;
        row.Length = int(AText.size());
        row.Width = ADevice.Width(AText, AParams.ExpandTabs);
        row.Height = AParams.LineHeight;
        ARows.push_back(row);
        ARowCount = 1;
        return true;
    }
    int height = ARect.Bottom - ARect.Top;
    int pos = 0, n = int(AText.size());
    while (pos < n) {
        int count = int(ARows.size()) + 1;
        bool last;
        if (AParams.SingleLine) last = true;
        else {
            // A row is the last one when it reaches the line limit or, for top-aligned painting,
            // when its bottom passes the rectangle. Example: height 40 and RowHeight 18 make row 3
            // last, since 54 > 40. Char-cut ellipsis also needs room for one more row, which makes
            // row 2 last (36 + 18 > 40).
            last = AMaxLineCount > 0 && count >= AMaxLineCount;
            if (AParams.VertMode == 0 && !AParams.CalcOnly) {
                int total = count * AParams.RowHeight;
                if (!AParams.CharCutEllipsis || AParams.NoClip) last = last || total > height;
                else last = last || total + AParams.RowHeight > height;
            }
        }
        int next = n;
        // Capacity grows four rows at a time and is trimmed after the loop.
        if (ARows.size() == ARows.capacity()) ARows.reserve(ARows.size() + 4);
        ARows.push_back(breaker.Make(pos, last, next));
        pos = next;
        if (last) break;
    }
    ARows.shrink_to_fit();
    ARowCount = int(ARows.size());
    return !(AMaxLineCount > 0 && ARowCount >= AMaxLineCount && pos < n && !AParams.SingleLine &&
             !AParams.CalcOnly);
}

void LayoutTextRows(const TRect& ARect, const TcxTextLayoutParams& AParams, int ARowCount,
                    TcxTextRows& ARows)
{
    if (ARowCount <= 0) return;
    int pitch = AParams.RowHeight;
    int spread = 0;
    int height = ARect.Bottom - ARect.Top;
    // Spread mode puts the first row at the top and the last at the bottom, but only when that
    // makes the pitch larger than a line. Example: height 101, LineHeight 16 and 4 rows give free
    // space 85, pitch 28 and remainder 1.
    if (AParams.VertMode == 3 && ARowCount > 1) {
        int free = height - AParams.LineHeight;
        if (free / (ARowCount - 1) > AParams.LineHeight) {
            pitch = free / (ARowCount - 1);
            spread = free % (ARowCount - 1);
        }
    }
    int top = ARect.Top;
    if (AParams.VertMode == 1) top = ARect.Top + (height - ARowCount * pitch) / 2;
    else if (AParams.VertMode == 2) top = ARect.Bottom - ARowCount * pitch + AParams.ExternalLeading;
    if (AParams.DontStartAboveTop) top = std::max(top, ARect.Top);
    int width = ARect.Right - ARect.Left;
    for (int i = 0; i < ARowCount; ++i) {
        TcxTextRowData& r = ARows[size_t(i)];
        if (AParams.HorzMode == cxAlignHCenter) r.Left = ARect.Left + (width - r.Width) / 2;
        else if (AParams.HorzMode == cxAlignRight) r.Left = ARect.Right - r.Width;
        else r.Left = ARect.Left;
        if (AParams.DontStartLeftOut) r.Left = std::max(r.Left, ARect.Left);
        r.Top = top;
        // The remainder pixels go one each to the first gaps, so the gaps in the example are 29,
        // 28 and 28.
        top += pitch + (spread > 0 ? 1 : 0);
        if (spread > 0) --spread;
    }
}

namespace {

// The x of each character boundary of a row as drawn: the run widths plus
// the justification's extra pixels after each break character.
std::vector<int> RowOffsets(TcxTextDevice& ADevice, std::u32string_view ARow,
                            const TcxTextLayoutParams& AParams, int AExtra, int ABreaks)
{
    // x[k] is the pixel offset after k characters, with x[0] = 0. The vector's last element is
    // therefore the row's drawn width.
    std::vector<int> x(ARow.size() + 1, 0);
    int seen = 0;
    int run = 0;
    for (size_t k = 1; k <= ARow.size(); ++k) {
        // Tabs depend on where the run stands: the run so far is measured.
        run = AParams.ExpandTabs ? ADevice.Width(ARow.substr(0, k), true)
                                 : run + ADevice.Width(ARow.substr(k - 1, 1), false);
        x[k] = run;
        char32_t c = ARow[k - 1];
        if (ABreaks > 0 && (c == AParams.BreakChar || c == '\t')) ++seen;
        // Each break gets AExtra / ABreaks extra pixels, and the first AExtra % ABreaks breaks get
        // one more. Example: extra 7 and 3 breaks shift the words after the breaks by 3, 5 and 7.
        if (ABreaks > 0) x[k] += AExtra / ABreaks * seen + std::min(seen, AExtra % ABreaks);
    }
    return x;
}

// Draws the row piece by piece when justified, so the breaks take the spare width.
void DrawRow(TcxTextDevice& ADevice, int X, int Y, std::u32string_view ARow,
             const std::vector<int>& AX, const TcxTextLayoutParams& AParams, bool AJustified,
             const TRect* AClip, TColor AColor)
{
    if (!AJustified) {
        ADevice.Draw(X, Y, ARow, AParams.ExpandTabs, AClip, AColor);
        return;
    }
    // Each word between breaks is drawn at its own offset from AX, and the break characters are
    // not drawn. The final pass with k equal to the size draws the last word.
    size_t from = 0;
    for (size_t k = 0; k <= ARow.size(); ++k) {
        if (k < ARow.size() && ARow[k] != AParams.BreakChar && ARow[k] != '\t') continue;
        if (k > from) ADevice.Draw(X + AX[from], Y, ARow.substr(from, k - from), AParams.ExpandTabs, AClip, AColor);
        from = k + 1;
    }
}

}  // namespace

// Rows must already hold Left and Top from LayoutTextRows. Unselected text uses the device's
// current text colour.
void DrawTextRows(TcxTextDevice& ADevice, const std::u32string& AText, const TRect& ARect,
                  const TcxTextLayoutParams& AParams, bool ALastRowEllipsis, TColor ASelBkColor,
                  TColor ASelTextColor, int ASelLength, int ASelStart, int ARowCount,
                  const TcxTextRows& ARows)
{
    TColor color = ADevice.TextColor();
    int width = ARect.Right - ARect.Left;
    for (int i = 0; i < ARowCount; ++i) {
        const TcxTextRowData& r = ARows[size_t(i)];
        bool lastRow = i == ARowCount - 1;
        // The last row gets an ellipsis when MakeTextRows cut text off or when the row is wider
        // than the rectangle.
        bool ellipsisRow = AParams.EndEllipsis && lastRow && (ALastRowEllipsis || r.Width > width);
        TRect box{r.Left, r.Top, r.Left + r.Width, r.Top + AParams.RowHeight};
        // Clipping is needed only when the row is too wide or crosses the top or bottom edge. The
        // clip is the row box cut down to the rectangle.
        bool clip = !AParams.NoClip &&
                    (r.Width > width || box.Top < ARect.Top || box.Bottom > ARect.Bottom);
        TRect clipRect = box;
        if (clip) {
            clipRect.Left = std::max(clipRect.Left, ARect.Left);
            clipRect.Top = std::max(clipRect.Top, ARect.Top);
            clipRect.Right = std::min(clipRect.Right, ARect.Right);
            clipRect.Bottom = std::min(clipRect.Bottom, ARect.Bottom);
        }
        std::u32string_view row = std::u32string_view(AText).substr(size_t(r.Start), size_t(r.Length));
        if (row.empty()) {
            if (ellipsisRow) ADevice.Draw(r.Left, r.Top, kEllipsis, false, clip ? &clipRect : nullptr, color);
            continue;
        }
        if (ellipsisRow) {
            // The characters that fit before the ellipsis, at least one.
            size_t fit = row.size();
            while (fit > 1 && ADevice.Width(row.substr(0, fit), AParams.ExpandTabs) >
                                  width - AParams.EllipsisWidth)
                --fit;
            row = row.substr(0, fit);
        }
        // Only rows narrower than the rectangle that contain breaks are spread, and never a row
        // that ends in an ellipsis.
        bool justified = IsJustify(AParams.HorzMode) && !ellipsisRow && r.BreakCount > 0 &&
                         r.Width < width;
        int extra = justified ? width - r.Width : 0;
        // The characters' places are measured only for what needs them: a
        // plain row is drawn in one piece.
        std::vector<int> x;
        if (justified || ellipsisRow || ASelLength > 0)
            x = RowOffsets(ADevice, row, AParams, extra, justified ? r.BreakCount : 0);
        const TRect* clipArg = clip ? &clipRect : nullptr;
        DrawRow(ADevice, r.Left, r.Top, row, x, AParams, justified, clipArg, color);
        if (ASelLength > 0) {
            // The selection is turned into row-local indices and limited to the characters drawn
            // in this row. The selected span is then filled and drawn again in the selection
            // colour, clipped to that span.
            int s = std::max(ASelStart, r.Start) - r.Start;
            int e = std::min(ASelStart + ASelLength, r.Start + int(row.size())) - r.Start;
            if (s < e) {
                TRect sel{r.Left + x[size_t(s)], r.Top, r.Left + x[size_t(e)], r.Top + AParams.RowHeight};
                if (clip) {
                    sel.Left = std::max(sel.Left, clipRect.Left);
                    sel.Right = std::min(sel.Right, clipRect.Right);
                    sel.Top = std::max(sel.Top, clipRect.Top);
                    sel.Bottom = std::min(sel.Bottom, clipRect.Bottom);
                }
                ADevice.Fill(sel, ASelBkColor);
                DrawRow(ADevice, r.Left, r.Top, row, x, AParams, justified, &sel, ASelTextColor);
            }
        }
        if (ellipsisRow) {
            // The ellipsis starts right after the kept characters and is cut at the rectangle's
            // right edge unless NoClip is set.
            int ex = r.Left + x.back();
            TRect eclip{ex, r.Top, ex + AParams.EllipsisWidth, r.Top + AParams.RowHeight};
            bool cut = !AParams.NoClip && eclip.Right > ARect.Right;
            if (cut) eclip.Right = ARect.Right;
            ADevice.Draw(ex, r.Top, kEllipsis, false, cut ? &eclip : nullptr, color);
        }
    }
}

int GetMaxRowWidth(const TcxTextRows& ARows, int ACount)
{
    int w = 0;
    // Reads at most ACount rows and never past the vector's end; with none it returns 0.
    for (int i = 0; i < ACount && i < int(ARows.size()); ++i) w = std::max(w, ARows[size_t(i)].Width);
    return w;
}

namespace {
// The last-row ellipsis: the line limit cut text off, and end ellipsis,
// char-cut ellipsis and several lines are asked.
bool LastRowEllipsis(bool AFits, const TcxTextLayoutParams& P)
{
    return !AFits && P.EndEllipsis && P.CharCutEllipsis && !P.SingleLine;
}
}  // namespace

// Returns 0 for empty text or for a rectangle left empty by the indents. Otherwise it returns the
// row count when cxReturnRowCount is set, or else the height from the rectangle top to the bottom
// of the last row's text.
int DrawText(TcxTextDevice& ADevice, const std::string& AText, TRect& ARect, int ALeftIndent,
             int ARightIndent, int AMaxLineCount, TColor ASelBkColor, TColor ASelTextColor,
             int ASelLength, int ASelStart, int AFlags)
{
    if (AText.empty()) return 0;
    std::u32string text = ToU32(AText);
    TcxTextLayoutParams p;
    PrepareTextParams(ADevice, AFlags, p);
    TRect r = ARect;
    r.Left += ALeftIndent;
    r.Right -= ARightIndent;
    // Measuring ignores the height, since the height is what it computes.
    if (p.CalcOnly ? r.Right <= r.Left : (r.Right <= r.Left || r.Bottom <= r.Top)) return 0;
    TcxTextRows rows;
    int count = 0;
    bool fits = MakeTextRows(ADevice, text, r, AMaxLineCount, count, rows, p);
    if (count == 0) return 0;
    if (p.CalcOnly) {
        // Measuring narrows the rectangle to the widest row and breaks the text again at that
        // width, so centred and right-aligned rows sit inside the fitted box. ARect receives that
        // box with the indents put back.
        r.Right = r.Left + GetMaxRowWidth(rows, count);
        if (!p.SingleLine) MakeTextRows(ADevice, text, r, AMaxLineCount, count, rows, p);
        LayoutTextRows(r, p, count, rows);
        r.Bottom = rows[size_t(count - 1)].Top + p.LineHeight;
        r.Left -= ALeftIndent;
        r.Right += ARightIndent;
        ARect = r;
    } else {
        // The selection is clamped into the text: with 5 characters, start 3 and length 10 become
        // start 3 and length 2.
        int selStart = std::clamp(ASelStart, 0, int(text.size()));
        int selLength = std::clamp(ASelLength, 0, int(text.size()) - selStart);
        LayoutTextRows(r, p, count, rows);
        DrawTextRows(ADevice, text, r, p, LastRowEllipsis(fits, p), ASelBkColor, ASelTextColor,
                     selLength, selStart, count, rows);
    }
    if (p.ReturnRowCount) return count;
    return rows[size_t(count - 1)].Top + p.LineHeight - r.Top;
}

int DrawText(TCanvas* ACanvas, const std::string& AText, TRect& ARect, int ALeftIndent,
             int ARightIndent, int AMaxLineCount, TColor ASelBkColor, TColor ASelTextColor,
             int ASelLength, int ASelStart, int AFlags)
{
    TcxDCTextDevice device(ACanvas->Handle());
    // A transparent background mode means only the glyphs and the selection fill paint; the
    // previous mode is restored afterwards.
    int oldMode = SetBkMode(ACanvas->Handle(), TRANSPARENT);
    int r = DrawText(device, AText, ARect, ALeftIndent, ARightIndent, AMaxLineCount, ASelBkColor,
                     ASelTextColor, ASelLength, ASelStart, AFlags);
    SetBkMode(ACanvas->Handle(), oldMode);
    return r;
}

int DrawEditText(TCanvas* ACanvas, const std::string& AText, TRect& ARect, int ALeftIndent,
                 int ARightIndent, int AMaxLineCount, int AFlags)
{
    // Sets the canvas font colour as the text colour and draws with no selection.
    SetTextColor(ACanvas->Handle(), ColorToRGB(ACanvas->Font()->Color()));
    return DrawText(ACanvas, AText, ARect, ALeftIndent, ARightIndent, AMaxLineCount, clNone, clNone,
                    0, 0, AFlags);
}

// Breaks and lays out the text once and stores everything DrawTextOutData needs. Unlike DrawText
// it applies no indents and rejects no empty rectangle. Prepared is set even for empty text, which
// then has no rows and draws nothing.
void PrepareTextOutData(TcxTextDevice& ADevice, const std::string& AText, const TRect& ARect,
                        int AFlags, int AMaxLineCount, int ASelStart, int ASelLength,
                        TColor ASelBkColor, TColor ASelTextColor, TcxTextOutData& AData)
{
    AData.TextRows.clear();
    AData.RowCount = 0;
    AData.Text = ToU32(AText);
    AData.TextRect = ARect;
    if (!AData.Text.empty()) {
        PrepareTextParams(ADevice, AFlags, AData.TextParams);
        bool fits = MakeTextRows(ADevice, AData.Text, ARect, AMaxLineCount, AData.RowCount,
                                 AData.TextRows, AData.TextParams);
        AData.LastRowEllipsis = LastRowEllipsis(fits, AData.TextParams);
        LayoutTextRows(ARect, AData.TextParams, AData.RowCount, AData.TextRows);
        int n = int(AData.Text.size());
        AData.SelStart = std::clamp(ASelStart, 0, n);
        AData.SelLength = std::clamp(ASelLength, 0, n - AData.SelStart);
        AData.SelBkColor = ASelBkColor;
        AData.SelTextColor = ASelTextColor;
    }
    AData.Prepared = true;
}

void DrawTextOutData(TcxTextDevice& ADevice, TcxTextOutData& AData)
{
    // Nothing is drawn until PrepareTextOutData has run on this data.
    if (!AData.Prepared) return;
    DrawTextRows(ADevice, AData.Text, AData.TextRect, AData.TextParams, AData.LastRowEllipsis,
                 AData.SelBkColor, AData.SelTextColor, AData.SelLength, AData.SelStart,
                 AData.RowCount, AData.TextRows);
}

int CanvasTextFlagsToTextFlags(int AFlags)
{
    // Only the alignment and single-line bits carry over; every other canvas flag is dropped.
    int r = 0;
    if (AFlags & ctfRight) r |= cxAlignRight;
    if (AFlags & ctfCenterH) r |= cxAlignHCenter;
    if (AFlags & ctfBottom) r |= cxAlignBottom;
    if (AFlags & ctfCenterV) r |= cxAlignVCenter;
    if (AFlags & ctfSingleLine) r |= cxSingleLine;
    return r;
}

int TextFlagsToCanvasTextFlags(int AFlags)
{
    int r = 0;
    // Exactly one horizontal and one vertical canvas flag is always set. Any mode other than
    // centre or right maps to left, and any other than centre or bottom maps to top.
    int h = AFlags & cxAlignHorzMask, v = AFlags & cxAlignVertMask;
    if (h == cxAlignHCenter) r |= ctfCenterH;
    else if (h == cxAlignRight) r |= ctfRight;
    else r |= ctfLeft;
    if (v == cxAlignVCenter) r |= ctfCenterV;
    else if (v == cxAlignBottom) r |= ctfBottom;
    else r |= ctfTop;
    if (AFlags & cxSingleLine) r |= ctfSingleLine;
    return r;
}

}  // namespace cxEditTextUtils
