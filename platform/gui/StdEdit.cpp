// The edit and the memo: our own text engine over the layer's window, caret
// and painting. The text is a string of characters (code points); a line
// break is CR LF. Everything runs synchronously through the edit messages,
// so what an owner sends (keys, characters, EM_ requests) behaves exactly
// as typing does, with or without a screen.
#include "StdCtrls.h"
#include "QzPropsPrivate.h"
#include "Clipbrd.h"
#include "Forms.h"
#include "QzGuiPrivate.h"
#include "TextUtils.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <unordered_map>

using namespace qzgui;

QZ_CLASS_IMPL_PROPS(TCustomEdit, TWinControl, qzgui::DefineCustomEditProps)
QZ_CLASS_IMPL(TEdit, TCustomEdit)
QZ_CLASS_IMPL(TMemoStrings, TStrings)
QZ_CLASS_IMPL_PROPS(TCustomMemo, TCustomEdit, qzgui::DefineCustomMemoProps)
QZ_CLASS_IMPL(TMemo, TCustomMemo)

namespace {

// The edit menu handler lives in a function-local static, so it exists before first use.
// SetEditMenuHandler replaces it, and WM_CONTEXTMENU calls it. While it is empty, no edit menu is
// shown.
TEditMenuHandler& EditMenuHandler()
{
    static TEditMenuHandler h;
    return h;
}

// Decodes UTF-8 through QString's UCS-4 list, giving one char32_t per code point. A character
// outside the 16-bit range, written as four UTF-8 bytes, therefore becomes one element of the
// engine's text.
std::u32string ToU32(const std::string& s)
{
    QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    QList<uint> u = q.toUcs4();
    std::u32string r;
    r.reserve(size_t(u.size()));
    for (uint c : u) r.push_back(char32_t(c));
    return r;
}

// The reverse of ToU32: code points go through QString and come back out as a std::string via US.
std::string ToU8(std::u32string_view s)
{
    return US(QString::fromUcs4(s.data(), qsizetype(s.size())));
}

// Maps one code point to the case asked for. When the mapping gives more than one code point (an
// uppercase form that is two letters), the character is kept as it is. This way case conversion
// never changes the text's length, and SetCharCase can keep the selection indices.
char32_t CaseOf(char32_t c, TEditCharCase cc)
{
    if (cc == ecNormal) return c;
    QString q = QString::fromUcs4(&c, 1);
    q = cc == ecUpperCase ? q.toUpper() : q.toLower();
    QList<uint> u = q.toUcs4();
    return u.size() == 1 ? char32_t(u[0]) : c;
}

// Word, blank or other, for moving by words and selecting a word.
int CharClass(char32_t c)
{
    // Returns 0 for blanks, including CR and LF, 1 for word characters and 2 for everything else.
    // Moving by words and double-click selection treat a run of equal classes as one unit.
    if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n') return 0;
    // Every code point from 0x2E80 up counts as a word character, not only the ideographs.
    if (c >= 0x2E80) return 1;   // CJK characters are word characters
    QChar q = c < 0x10000 ? QChar(char16_t(c)) : QChar();
    if (q.isLetterOrNumber() || c == U'_') return 1;
    return 2;
}

} // namespace

// Installs the callback that shows the edit menu; it stays in place for all edits until replaced.
void SetEditMenuHandler(TEditMenuHandler h) { EditMenuHandler() = std::move(h); }

namespace {
// Declared ahead because TImpl::Paras calls it; the definition is with the memo's lines.
std::vector<std::pair<int, int>> Paragraphs(const std::u32string& t);
}

// ---- the engine ------------------------------------------------------------------------

struct TCustomEdit::TImpl {
    // A line as laid out on screen. Start indexes into Text, and Len stops before any break. A
    // soft-wrapped line, and the last line of the text, have Hard false.
    struct TLine {
        int Start = 0;
        int Len = 0;        // without the line break
        bool Hard = false;  // ends in CR LF
    };

    // The engine belongs to one edit, which owns it through FImpl; E is never reassigned.
    explicit TImpl(TCustomEdit* e) : E(e) {}
    TCustomEdit* E;
    // Code points, with line breaks stored as CR LF in a multi-line edit.
    std::u32string Text;
    // The selection runs from Anchor (the fixed end) to Caret (the moving end). Either may be the
    // larger one. Both stay within [0, Len()] and, through Clamp, never sit between CR and LF.
    int Anchor = 0, Caret = 0;
    bool Modified = false;
    // A limit only restricts text inserted through ReplaceSel; text already present is never cut.
    int Limit = 0;                      // EM_LIMITTEXT; 0: none
    bool LimitInGbkBytes = false;       // the limit counts the 8-bit (GBK) form's bytes
    // Pixels between the text area's sides and the text; EM_SETMARGINS sets them.
    int LeftMargin = 1, RightMargin = 1;
    // EM_SETRECT/EM_SETRECTNP: where the text goes, when a program said so
    // (a grid's editor leaves room for its buttons); the client area otherwise.
    bool HasFormatRect = false;
    TRect FormatRect;
    // Pixel offset only; callers bound it, and SetScroll enforces no upper limit.
    int ScrollX = 0;                    // pixels the text is scrolled left
    int TopLine = 0;                    // the first line shown (memo)
    int GoalX = -1;                     // the x Up and Down keep to
    bool HasFocus = false;
    bool MouseSelecting = false;
    // Holds a high surrogate until its low half arrives in the next WM_CHAR.
    char16_t PendingHigh = 0;           // first half of a character sent as two WM_CHAR
    // Rebuilt by Relayout. Once it has run, Lines holds at least one line, which KeyDown,
    // PosFromChar and the memo's caret methods rely on when they index it.
    std::vector<TLine> Lines;
    int LineHeight = 16;
    int AvgCharWidth = 7;
    QFont Font;
    QString FontKey;
    // Advance widths per shown character for the current Font; UpdateFont clears them whenever the
    // font's key changes.
    std::unordered_map<char32_t, int> Widths;

    // The paragraphs ([start, end) of each line of Lines), kept until the text changes.
    uint64_t Version = 1, ParasVersion = 0;
    // Version counts text changes, and Changed bumps it. Paras recomputes the paragraphs only when
    // ParasVersion lags behind, so several TMemoStrings reads in a row split the text once.
    std::vector<std::pair<int, int>> ParasCache;
    // The returned reference is replaced by the next recompute. That is why Put, Insert and Delete
    // copy the vector before they change the text.
    const std::vector<std::pair<int, int>>& Paras()
    {
        if (ParasVersion != Version) {
            ParasCache = Paragraphs(Text);
            ParasVersion = Version;
        }
        return ParasCache;
    }

    // A memo, or an edit whose window a descendant made multi-line in
    // CreateParams (a grid's editor that wraps its words).
    bool Multi() const { return E->IsMultiLine() || (Style() & ES_MULTILINE); }
    // Without a window there are no style bits. The queries below then fall back to the control's
    // own fields, or treat the bits as clear.
    DWORD Style() const { return E->HandleAllocated() ? E->Window()->Params.Style : 0; }
    // The window's style decides, as it does for the platform's edit: a
    // descendant may add ES_ bits of its own in CreateParams.
    TAlignment Align() const
    {
        // Without a window, FAlignment decides as given. With one, the style bits decide, and
        // CreateParams may have mirrored them for right-to-left layout.
        if (!E->HandleAllocated()) return E->FAlignment;
        DWORD st = Style();
        return (st & ES_RIGHT) ? taRightJustify : (st & ES_CENTER) ? taCenter : taLeftJustify;
    }
    TEditCharCase Case() const
    {
        // As with alignment: the field before the window exists, the ES_UPPERCASE or ES_LOWERCASE
        // bits afterwards.
        if (!E->HandleAllocated()) return E->FCharCase;
        DWORD st = Style();
        return (st & ES_UPPERCASE) ? ecUpperCase : (st & ES_LOWERCASE) ? ecLowerCase : ecNormal;
    }
    // Read-only when either the field or the window style says so.
    bool ReadOnly() const { return E->FReadOnly || (Style() & ES_READONLY); }
    bool HideSel() const { return E->HandleAllocated() ? !(Style() & ES_NOHIDESEL) : E->FHideSelection; }
    int Len() const { return int(Text.size()); }
    int SelStart() const { return std::min(Anchor, Caret); }
    int SelEnd() const { return std::max(Anchor, Caret); }
    bool WordWrap() const
    {
        // A memo wraps only when WordWrap is on and it has no horizontal scroll bar; a bar means
        // lines run on and scroll sideways instead.
        if (auto* m = DynamicCast<TCustomMemo>(E))
            return m->WordWrap() && m->ScrollBars() != ssHorizontal && m->ScrollBars() != ssBoth;
        // Other multi-line windows wrap unless they scroll sideways.
        return Multi() && !(Style() & ES_AUTOHSCROLL);
    }

    // ---- measuring

    void UpdateFont()
    {
        // The font's key decides whether anything changed. The width cache and both metrics are
        // rebuilt only then, so calling this before every layout and paint is cheap.
        QFont f = MakeQFont(E->Font());
        f.setKerning(false);   // each character's advance adds up to the text's width
        if (f.key() != FontKey) {
            Font = f;
            FontKey = f.key();
            Widths.clear();
            QFontMetrics fm(Font);
            LineHeight = std::max(1, fm.height());
            AvgCharWidth = std::max(1, fm.averageCharWidth());
        }
    }
    // The password character is read as an unsigned byte and shown as the code point of that
    // value, in place of every character.
    char32_t Shown(char32_t c) const
    {
        return E->FPasswordChar ? char32_t(uint8_t(E->FPasswordChar)) : c;
    }
    // Each distinct character is measured once per font and then served from Widths.
    int CharW(char32_t c)
    {
        auto it = Widths.find(c);
        if (it != Widths.end()) return it->second;
        QFontMetrics fm(Font);
        int w = fm.horizontalAdvance(QString::fromUcs4(&c, 1));
        Widths.emplace(c, w);
        return w;
    }
    // Tab stops fall every eight average character widths; with AvgCharWidth 7, at 56, 112, 168
    // pixels.
    int TabW() const { return AvgCharWidth * 8; }
    // The x of a column of a line, from the line's start.
    int LineX(const TLine& l, int col)
    {
        // A tab moves x to the next stop; with TabW 56, x 30 becomes 56 and x 56 becomes 112.
        // Under a password character a tab is measured as that character instead.
        int x = 0;
        for (int i = 0; i < col && i < l.Len; ++i) {
            char32_t c = Text[size_t(l.Start + i)];
            if (c == U'\t' && !E->FPasswordChar) x = (x / TabW() + 1) * TabW();
            else x += CharW(Shown(c));
        }
        return x;
    }
    int LineWidth(const TLine& l) { return LineX(l, l.Len); }

    // Client is the window's client rectangle; TextArea is the format rectangle when one was set,
    // and the client otherwise. The margins are applied inside whichever is used.
    TRect Client() const { return E->ClientRect(); }
    TRect TextArea() const { return HasFormatRect ? FormatRect : Client(); }
    int TextLeft() const { return TextArea().Left + LeftMargin; }
    int TextRight() const { return TextArea().Right - RightMargin; }
    int Avail() const { return std::max(0, TextRight() - TextLeft()); }
    // A single-line edit draws one pixel lower than a multi-line one.
    int TextTop() const { return TextArea().Top + (Multi() ? 0 : 1); }
    // Only whole lines count, and at least one. An area 100 pixels high with LineHeight 16 shows 6
    // lines.
    int VisibleLines() const { return std::max(1, (TextArea().Bottom - TextTop()) / LineHeight); }

    // ---- lines

    void Relayout()
    {
        // The font comes first, since every width below depends on it. A single-line edit is one
        // line over the whole text, whatever characters it holds.
        UpdateFont();
        Lines.clear();
        const int n = Len();
        if (!Multi()) {
            Lines.push_back({0, n, false});
            return;
        }
        // With no room (Avail 0) nothing wraps, so the loop below cannot cut lines of zero width
        // forever.
        const bool wrap = WordWrap() && Avail() > 0;
        const int avail = Avail();
        int start = 0;
        while (true) {
            int end = start;
            while (end < n && Text[size_t(end)] != U'\r' && Text[size_t(end)] != U'\n') ++end;
            bool hard = end < n;
            // One paragraph: [start, end), cut where it no longer fits.
            int s = start;
            while (true) {
                if (!wrap) {
                    Lines.push_back({s, end - s, hard});
                    break;
                }
                // x measures the line so far, and lastBreak is the last index at which the line
                // may end.
                int x = 0, i = s, lastBreak = -1;
                for (; i < end; ++i) {
                    char32_t c = Text[size_t(i)];
                    // Widths of 10 pixels, avail 45, "ab cdef": the space sets lastBreak 3. At
                    // 'd', x would reach 50, so the loop stops. The line is "ab " and the next one
                    // starts at 'c'.
                    int w = c == U'\t' ? (x / TabW() + 1) * TabW() - x : CharW(Shown(c));
                    // A character that overflows ends the line, unless it is the line's first
                    // (each line takes at least one) or a space. Spaces may hang past the right
                    // edge.
                    if (x + w > avail && i > s && c != U' ') break;
                    x += w;
                    // A break is allowed after a space, after any non-word character, after a
                    // character at or above 0x2E80, or before one.
                    if (c == U' ' || (i + 1 < end && (CharClass(c) != 1 || c >= 0x2E80 || Text[size_t(i + 1)] >= 0x2E80)))
                        lastBreak = i + 1;
                }
                if (i >= end) {
                    Lines.push_back({s, end - s, hard});
                    break;
                }
                // With no break since the line's start, the word is cut at the character that did
                // not fit.
                int cut = lastBreak > s ? lastBreak : i;
                Lines.push_back({s, cut - s, false});
                s = cut;
            }
            // The last paragraph has no break after it. A text ending in a break gets an empty
            // last line: "a\r\n" lays out as [0,1) hard and then an empty line starting at 3. The
            // next paragraph starts after CR LF (2) or after a lone CR or LF (1).
            if (!hard) break;
            // CR LF, or a lone CR or LF from outside, ends the paragraph.
            start = end + ((Text[size_t(end)] == U'\r' && end + 1 < n && Text[size_t(end + 1)] == U'\n') ? 2 : 1);
        }
    }

    // Line starts rise strictly (each cut is past its line's start), so a binary search over them
    // is valid. At a soft wrap, the index where one line ends is the next line's start and belongs
    // to the later line.
    int LineOf(int idx) const
    {
        // The last line starting at or before idx (a soft break's index belongs to the next line).
        auto it = std::upper_bound(Lines.begin(), Lines.end(), idx,
                                   [](int v, const TLine& l) { return v < l.Start; });
        if (it == Lines.begin()) return 0;
        return int(it - Lines.begin()) - 1;
    }

    // Never between CR and LF.
    int Clamp(int idx) const
    {
        idx = std::clamp(idx, 0, Len());
        // For "a\r\nb", index 2 falls between CR and LF and becomes 1.
        if (idx > 0 && idx < Len() && Text[size_t(idx - 1)] == U'\r' && Text[size_t(idx)] == U'\n') --idx;
        return idx;
    }

    // Returns where the line's first character starts on screen. Alignment only applies while the
    // line fits; a wider line starts at the left and scrolls. Avail 100, width 40, centred:
    // TextLeft() + 30 - ScrollX.
    int OriginX(const TLine& l)
    {
        int w = LineWidth(l);
        int avail = Avail();
        const TAlignment al = Align();
        if (w >= avail || al == taLeftJustify) return TextLeft() - ScrollX;
        if (al == taRightJustify) return TextRight() - w - ScrollX;
        return TextLeft() + (avail - w) / 2 - ScrollX;
    }

    // The y is counted from TopLine, so lines scrolled above the view get negative y. An index
    // past the line's text, at its break, maps to the line's end.
    TPoint PosFromChar(int idx)
    {
        idx = Clamp(idx);
        int li = LineOf(idx);
        const TLine& l = Lines[size_t(li)];
        int col = std::min(idx - l.Start, l.Len);
        return Point(OriginX(l) + LineX(l, col), TextTop() + (li - TopLine) * LineHeight);
    }

    // Picks the nearer edge: with 10-pixel characters, x 4 gives column 0, and x 5 already gives
    // column 1, since (10 + 1) / 2 is 5. Past the last character the result is l.Len.
    int ColFromX(const TLine& l, int x)
    {
        // x is from the line's origin: the nearer edge of the character under it.
        int cx = 0;
        for (int i = 0; i < l.Len; ++i) {
            char32_t c = Text[size_t(l.Start + i)];
            int w = c == U'\t' && !E->FPasswordChar ? (cx / TabW() + 1) * TabW() - cx : CharW(Shown(c));
            if (x < cx + (w + 1) / 2) return i;
            cx += w;
        }
        return l.Len;
    }

    int CharFromPos(TPoint p)
    {
        int li = Multi() ? std::clamp(TopLine + (p.Y - TextTop()) / LineHeight - (p.Y < TextTop() ? 1 : 0), 0,
                                      int(Lines.size()) - 1)
                         : 0;
        const TLine& l = Lines[size_t(li)];
        return l.Start + ColFromX(l, p.X - OriginX(l));
    }

    // ---- scrolling and the caret

    int MaxWidth()
    {
        // Measures every line, so the cost grows with the whole text; EnsureCaretVisible, the
        // scroll bars and WM_HSCROLL all call it.
        int w = 0;
        for (const TLine& l : Lines) w = std::max(w, LineWidth(l));
        return w;
    }
    // The last top line that still fills the view: 20 lines with 6 visible gives 14.
    int MaxTopLine() const { return std::max(0, int(Lines.size()) - VisibleLines()); }

    // Scrolls the text and keeps what depends on the scroll position in step: repaint, scroll bars
    // and caret. Nothing happens when neither value changes. Each direction notifies only when it
    // moved: EN_VSCROLL first, then EN_HSCROLL.
    void SetScroll(int x, int top)
    {
        x = std::max(0, x);
        // The top line may go as far as the last line. Only callers that use MaxTopLine keep the
        // view full.
        top = std::clamp(top, 0, std::max(0, int(Lines.size()) - 1));
        bool hChanged = x != ScrollX, vChanged = top != TopLine;
        if (!hChanged && !vChanged) return;
        ScrollX = x;
        TopLine = top;
        E->Invalidate();
        UpdateScrollBars();
        PlaceCaret();
        if (vChanged) Notify(EN_VSCROLL);
        if (hChanged) Notify(EN_HSCROLL);
    }

    // Scrolls only as far as needed to bring the caret's line and column into view. Sideways, a
    // quarter of the width is left as margin. With Avail 200, the caret at x 250, ScrollX 0 and
    // widest 400, x becomes 250 - 200 + 1 + 50 = 101. That is under the cap of 201, so the caret
    // shows at 149.
    void EnsureCaretVisible()
    {
        int x = ScrollX, top = TopLine;
        const int li = LineOf(Caret);
        if (Multi()) {
            if (li < top) top = li;
            else if (li >= top + VisibleLines()) top = li - VisibleLines() + 1;
        }
        if (!WordWrap()) {
            const TLine& l = Lines[size_t(li)];
            const int avail = Avail();
            const int cx = LineX(l, Caret - l.Start);
            const int widest = Multi() ? MaxWidth() : LineWidth(l);
            // When the widest line fits, the text is never scrolled sideways.
            if (widest < avail) x = 0;
            else {
                if (cx < x) x = std::max(0, cx - avail / 4);
                else if (cx > x + avail - 1) x = cx - avail + 1 + std::min(avail / 4, widest - cx);
                x = std::min(x, std::max(0, widest - avail + 1));
            }
        } else {
            // Wrapped text always fits across, so it is never scrolled sideways.
            x = 0;
        }
        SetScroll(x, top);
    }

    void UpdateScrollBars()
    {
        // Only bars that the window's style asks for are updated; SIF_DISABLENOSCROLL leaves a bar
        // shown but disabled when there is nothing to scroll.
        if (!E->HandleAllocated()) return;
        DWORD st = Style();
        HWND h = E->Handle();
        if (st & WS_VSCROLL) {
            TScrollInfo si;
            si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
            si.nMin = 0;
            si.nMax = std::max(0, int(Lines.size()) - 1);
            si.nPage = UINT(VisibleLines());
            si.nPos = TopLine;
            SetScrollInfo(h, SB_VERT, &si, 1);
        }
        if (st & WS_HSCROLL) {
            TScrollInfo si;
            si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
            si.nMin = 0;
            si.nMax = std::max(0, MaxWidth());
            // The page is Avail + 1, which matches WM_HSCROLL's greatest position of MaxWidth -
            // Avail + 1.
            si.nPage = UINT(Avail() + 1);
            si.nPos = ScrollX;
            SetScrollInfo(h, SB_HORZ, &si, 1);
        }
    }

    void PlaceCaret()
    {
        // The caret exists only while the edit has focus (WM_SETFOCUS creates it), so moving it
        // makes sense only then.
        if (!HasFocus || !E->HandleAllocated()) return;
        TPoint p = PosFromChar(Caret);
        SetCaretPos(p.X, p.Y);
    }

    // ---- changing the text

    void Notify(WORD code)
    {
        // Without a window, the notification goes to the edit itself as CN_COMMAND, so CNCommand
        // still raises OnChange on text changed without a screen.
        if (!E->HandleAllocated()) {
            E->Perform(CN_COMMAND, MAKEWPARAM(0, code), 0);
            return;
        }
        // With a windowed parent, the parent gets WM_COMMAND with the edit's handle in LParam;
        // otherwise the edit sends CN_COMMAND to itself with its handle.
        HWND self = E->Handle();
        if (TWinControl* p = E->Parent(); p && p->HandleAllocated())
            SendMessage(p->Handle(), WM_COMMAND, MAKEWPARAM(0, code), LPARAM(self));
        else
            E->Perform(CN_COMMAND, MAKEWPARAM(0, code), LPARAM(self));
    }

    // Runs after every change of Text. The version goes up first, so Paras sees the new text.
    // Layout comes before EnsureCaretVisible, which reads Lines, and GoalX is dropped because the
    // column it remembered may be gone.
    void Changed(bool byUser)
    {
        ++Version;
        if (byUser) Modified = true;
        Relayout();
        GoalX = -1;
        EnsureCaretVisible();
        UpdateScrollBars();
        PlaceCaret();
        E->Invalidate();
        // A handler of EN_UPDATE may destroy the edit; the weak reference then skips EN_CHANGE.
        TWeakRef<TCustomEdit> guard(E);
        Notify(EN_UPDATE);
        if (guard) Notify(EN_CHANGE);
    }

    // What inserted text becomes: the case asked for, and line breaks as the kind of edit takes them.
    std::u32string Prepare(std::u32string s) const
    {
        // Case comes first, so the limit below counts the characters that will actually be stored.
        const TEditCharCase cc = Case();
        for (char32_t& c : s) c = CaseOf(c, cc);
        // In a single line, "ab\r\ncd" becomes "ab".
        if (!Multi()) {
            // One line only: a pasted text stops at its first line break.
            size_t br = s.find_first_of(U"\r\n");
            if (br != std::u32string::npos) s.resize(br);
            return s;
        }
        // In a multi-line edit every CR, LF or CR LF becomes CR LF: "a\nb\r\nc\r" becomes
        // "a\r\nb\r\nc\r\n".
        std::u32string r;
        r.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == U'\r' || s[i] == U'\n') {
                r += U"\r\n";
                if (s[i] == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') ++i;
            } else {
                r.push_back(s[i]);
            }
        }
        return r;
    }

    // Replaces the selection as typing does: within the limit (what does not
    // fit is cut; nothing fits: refused). Returns whether anything changed.
    bool ReplaceSel(std::u32string s, bool byUser)
    {
        // Inserts through Prepare, so case and line breaks follow the edit's kind. The limit is
        // applied to the prepared text.
        s = Prepare(std::move(s));
        const int a = SelStart(), b = SelEnd();
        // room is what the limit leaves once the selection is gone. Limit 10, length 8, two
        // characters selected: room is 4. It can be negative when the text already exceeds a
        // lowered limit; the resize below treats that as 0.
        if (Limit > 0) {
            int room = Limit - (Len() - (b - a));
            // In byte mode the kept text is counted first, then each new character adds its own
            // length as GbkLength counts it. room is the number of characters that still fit.
            if (LimitInGbkBytes) {
                // Characters, as many as fit in the bytes left.
                std::u32string kept = Text.substr(0, size_t(a)) + Text.substr(size_t(b));
                int bytes = GbkLength(ToU8(kept));
                room = 0;
                for (char32_t c : s) {
                    bytes += GbkLength(ToU8(std::u32string(1, c)));
                    if (bytes > Limit) break;
                    ++room;
                }
            }
            // A cut insertion still replaces the selection. Even when nothing fits, a non-empty
            // selection is deleted; EN_MAXTEXT is sent either way.
            if (int(s.size()) > room) {
                s.resize(size_t(std::max(0, room)));
                // A line break is never cut in half.
                if (!s.empty() && s.back() == U'\r') s.pop_back();
                Notify(EN_MAXTEXT);
                // Nothing fits and there was nothing to delete: the text stays as it is, and Char
                // and Paste beep on the false result.
                if (s.empty() && a == b) return false;
            }
        }
        // Replacing an empty selection with nothing is no change and sends no notifications.
        if (s.empty() && a == b) return false;
        Text.replace(size_t(a), size_t(b - a), s);
        // The caret ends right after the inserted text, with no selection.
        Anchor = Caret = a + int(s.size());
        Changed(byUser);
        return true;
    }

    // Used only for what the user deletes, so the text is always marked modified; an empty or
    // reversed range does nothing.
    void DeleteRange(int a, int b)
    {
        if (a >= b) return;
        Text.erase(size_t(a), size_t(b - a));
        Anchor = Caret = a;
        Changed(true);
    }

    // Replaces the whole text and starts over: caret and selection at 0, no scrolling, not
    // modified. EN_UPDATE and EN_CHANGE are still sent. A single-line edit keeps the text as
    // given, line breaks included; only a multi-line edit normalises its breaks.
    void SetAll(const std::u32string& s)
    {
        Text = Multi() ? Prepare(s) : s;
        if (const TEditCharCase cc = Case(); cc != ecNormal)
            for (char32_t& c : Text) c = CaseOf(c, cc);
        Anchor = Caret = 0;
        ScrollX = 0;
        TopLine = 0;
        Modified = false;
        Changed(false);
    }

    // Both ends are clamped off the middle of a CR LF. Setting the same selection again does
    // nothing, not even a repaint.
    void Select(int anchor, int caret)
    {
        anchor = Clamp(anchor);
        caret = Clamp(caret);
        if (anchor == Anchor && caret == Caret) return;
        Anchor = anchor;
        Caret = caret;
        EnsureCaretVisible();
        PlaceCaret();
        E->Invalidate();
    }

    // Extending keeps the anchor, so Shift with a movement grows or shrinks the selection from its
    // fixed end.
    void MoveCaret(int idx, bool extend)
    {
        idx = Clamp(idx);
        Select(extend ? Anchor : idx, idx);
    }

    // ---- words and characters

    int NextChar(int i) const
    {
        // CR LF counts as one step, so the caret never stops between its two halves.
        if (i >= Len()) return Len();
        if (Text[size_t(i)] == U'\r' && i + 1 < Len() && Text[size_t(i + 1)] == U'\n') return i + 2;
        return i + 1;
    }
    int PrevChar(int i) const
    {
        if (i <= 0) return 0;
        if (i >= 2 && Text[size_t(i - 1)] == U'\n' && Text[size_t(i - 2)] == U'\r') return i - 2;
        return i - 1;
    }
    // Skips the run of the class the caret is on, then the blanks after it. In "ab  cd" from 0 it
    // stops at 4. For "ab \r\ncd" from 2, the blank before CR sends the caret over the break to 5,
    // the start of the next line.
    int WordRight(int i) const
    {
        const int n = Len();
        if (i >= n) return n;
        int cls = CharClass(Text[size_t(i)]);
        if (cls != 0)
            while (i < n && CharClass(Text[size_t(i)]) == cls) ++i;
        while (i < n && CharClass(Text[size_t(i)]) == 0) {
            // A line break ends the move.
            if (Text[size_t(i)] == U'\r' || Text[size_t(i)] == U'\n') {
                // A break right after a word ends the move at that line's end.
                if (i > 0 && CharClass(Text[size_t(i - 1)]) != 0) break;
                return NextChar(i);
            }
            ++i;
        }
        return i;
    }
    // Skips blanks leftward, then the run of one class before them. In "ab  cd" it goes from 6 to
    // 4, and from 4 to 0. When a line break is reached first, it stops just before it: in
    // "ab\r\ncd", from 4 it goes to 2.
    int WordLeft(int i) const
    {
        if (i <= 0) return 0;
        while (i > 0 && CharClass(Text[size_t(i - 1)]) == 0) {
            if (Text[size_t(i - 1)] == U'\n' || Text[size_t(i - 1)] == U'\r') return PrevChar(i);
            --i;
        }
        if (i <= 0) return 0;
        int cls = CharClass(Text[size_t(i - 1)]);
        while (i > 0 && CharClass(Text[size_t(i - 1)]) == cls) --i;
        return i;
    }

    bool Refuse()
    {
        // Beeps and returns false, so callers can write return Refuse() where an action is not
        // allowed.
        MessageBeep(0);
        return false;
    }

    // ---- keys

    void KeyDown(int vk)
    {
        // Shift and Ctrl come from the key state as this message is handled, so a key sent by a
        // program counts as unmodified unless those keys are down.
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const int li = LineOf(Caret);
        const TLine& l = Lines[size_t(li)];
        switch (vk) {
        case VK_LEFT:
            // Without Shift, Left and Right first drop a selection, putting the caret at its left
            // or right end, and only move on the next press.
            if (!shift && Anchor != Caret) MoveCaret(SelStart(), false);
            else MoveCaret(ctrl ? WordLeft(Caret) : PrevChar(Caret), shift);
            GoalX = -1;
            break;
        case VK_RIGHT:
            if (!shift && Anchor != Caret) MoveCaret(SelEnd(), false);
            else MoveCaret(ctrl ? WordRight(Caret) : NextChar(Caret), shift);
            GoalX = -1;
            break;
        case VK_HOME:
            // Home and End go to the visual line's ends in a multi-line edit, and to the text's
            // ends with Ctrl or in a single line.
            MoveCaret(ctrl || !Multi() ? 0 : l.Start, shift);
            GoalX = -1;
            break;
        case VK_END:
            MoveCaret(ctrl || !Multi() ? Len() : l.Start + l.Len, shift);
            GoalX = -1;
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            // In a single line, Page Up and Page Down do nothing.
            if (!Multi()) {
                // A single line: Up and Down move like Left and Right.
                if (vk == VK_UP) KeyDown(VK_LEFT);
                else if (vk == VK_DOWN) KeyDown(VK_RIGHT);
                break;
            }
            // PageUp and PageDown move a screenful of lines; target is clamped to the first and
            // last lines.
            int step = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -VisibleLines() : VisibleLines();
            int target = std::clamp(li + step, 0, int(Lines.size()) - 1);
            // GoalX is the x at which Up and Down started. Moving through shorter lines keeps
            // aiming at it, so the caret returns to the same x on a long line.
            if (GoalX < 0) GoalX = LineX(l, Caret - l.Start);
            int keep = GoalX;
            // A page key scrolls the view by as many lines as the caret moves, so the caret keeps
            // its place on screen.
            if (vk == VK_PRIOR || vk == VK_NEXT) SetScroll(ScrollX, TopLine + (target - li));
            const TLine& t = Lines[size_t(target)];
            MoveCaret(t.Start + ColFromX(t, GoalX), shift);
            // GoalX is put back after the move, so nothing that ran during it can lose the
            // remembered x.
            GoalX = keep;
            break;
        }
        case VK_DELETE:
            // Shift+Delete cuts, as the keyboard convention has it, even in a read-only edit; Cut
            // then refuses by itself.
            if (shift) {
                E->Perform(WM_CUT);
                break;
            }
            if (ReadOnly()) {
                Refuse();
                break;
            }
            // With a selection, Delete removes it; otherwise it removes the next character (CR LF
            // as one), or up to the next word with Ctrl.
            if (Anchor != Caret) DeleteRange(SelStart(), SelEnd());
            else if (Caret < Len()) DeleteRange(Caret, ctrl ? WordRight(Caret) : NextChar(Caret));
            break;
        // Shift+Insert pastes and Ctrl+Insert copies, through the same messages as the menu.
        case VK_INSERT:
            if (shift) E->Perform(WM_PASTE);
            else if (ctrl) E->Perform(WM_COPY);
            break;
        default: break;
        }
    }

    void Char(char16_t unit)
    {
        char32_t c = unit;
        // A UTF-16 unit arrives per WM_CHAR, and a character beyond 16 bits comes as a pair: the
        // high half is kept and nothing is typed yet.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            PendingHigh = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!PendingHigh) return;
            // For 0xD83D then 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low half with no
            // high half before it is dropped.
            c = 0x10000 + ((char32_t(PendingHigh) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
        }
        // Any unit other than a high half clears the pending one, so a high half not followed by a
        // low one is lost.
        PendingHigh = 0;
        switch (c) {
        // Control codes come as typed with Ctrl: 0x01 A, 0x03 C, 0x16 V, 0x18 X; 0x08 is
        // Backspace.
        case 0x01:
            // Ctrl+A selects the whole text, as everywhere on the desktop;
            // with Alt held too it is another command's key (AltGr layouts).
            if (GetKeyState(VK_MENU) >= 0) E->Perform(EM_SETSEL, 0, LPARAM(-1));
            return;
        case 0x03: E->Perform(WM_COPY); return;
        case 0x16: E->Perform(WM_PASTE); return;
        case 0x18: E->Perform(WM_CUT); return;
        // Backspace deletes the selection, or else the character before the caret, taking a CR LF
        // whole.
        case 0x08:
            if (ReadOnly()) {
                Refuse();
                return;
            }
            if (Anchor != Caret) DeleteRange(SelStart(), SelEnd());
            else if (Caret > 0) DeleteRange(PrevChar(Caret), Caret);
            return;
        // Enter, or a lone LF, in a multi-line edit is typed as CR, which Prepare turns into CR
        // LF.
        case U'\r':
        case U'\n':
            if (!Multi()) {
                // A single line takes no line break.
                Refuse();
                return;
            }
            break;
        // A tab is text only in a multi-line edit; a single line drops it without a beep.
        case U'\t':
            if (!Multi()) return;
            break;
        default:
            // Other control characters and DEL are dropped silently.
            if (c < 0x20 || c == 0x7F) return;
            break;
        }
        if (ReadOnly()) {
            Refuse();
            return;
        }
        // A typed character replaces the selection. A refusal (limit reached, nothing left to
        // delete) beeps.
        if (!ReplaceSel(std::u32string(1, c == U'\n' ? U'\r' : c), true)) Refuse();
    }

    // ---- the clipboard

    void Copy()
    {
        // Nothing is copied from a password edit or from an empty selection, and neither case
        // beeps.
        if (E->FPasswordChar || Anchor == Caret) return;
        Clipboard()->SetAsText(ToU8(std::u32string_view(Text).substr(size_t(SelStart()), size_t(SelEnd() - SelStart()))));
    }
    void Cut()
    {
        // A password edit ignores Cut like Copy. A read-only one beeps, since the text would not
        // change.
        if (E->FPasswordChar || Anchor == Caret) return;
        if (ReadOnly()) {
            Refuse();
            return;
        }
        Copy();
        DeleteRange(SelStart(), SelEnd());
    }
    // Pasted text goes through ReplaceSel, so a single line keeps only its first line and the
    // limit cuts the rest; an empty clipboard does nothing.
    void Paste()
    {
        if (ReadOnly()) {
            Refuse();
            return;
        }
        std::string t = Clipboard()->AsText();
        if (t.empty()) return;
        if (!ReplaceSel(ToU32(t), true)) Refuse();
    }
    // Deletes the selection; with none, nothing happens, but a read-only edit still beeps.
    void ClearSel()
    {
        if (ReadOnly()) {
            Refuse();
            return;
        }
        if (Anchor != Caret) DeleteRange(SelStart(), SelEnd());
    }

    // ---- painting

    void Paint(HDC dc)
    {
        // Painting needs the context's QPainter; without one nothing is drawn.
        QPainter* p = dc->P();
        if (!p) return;
        UpdateFont();
        p->save();
        const TRect cr = Client();
        QColor back = E->Enabled() ? QCol(E->Color()) : QCol(ReadOnly() ? E->Color() : clBtnFace);
        // A disabled edit is always drawn on the button face colour, with gray text.
        if (!E->Enabled()) back = QCol(clBtnFace);
        p->fillRect(QR(cr), back);
        p->setFont(Font);
        QFontMetrics fm(Font);
        const QColor fore = E->Enabled() ? QCol(E->Font()->Color()) : QCol(clGrayText);
        // The selection shows while focused, and also without focus when HideSel is off.
        const bool showSel = Anchor != Caret && (HasFocus || !HideSel());
        const int a = SelStart(), b = SelEnd();
        TRect clip;
        // Text never spills outside the format rectangle or the client area, whichever is smaller.
        IntersectRect(clip, cr, TextArea());
        p->setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()), Qt::IntersectClip);
        const int first = Multi() ? TopLine : 0;
        // One line more than VisibleLines, so a partly shown last line is drawn too.
        const int last = Multi() ? std::min(int(Lines.size()), TopLine + VisibleLines() + 1) : 1;
        for (int li = first; li < last; ++li) {
            const TLine& l = Lines[size_t(li)];
            const int y = TextTop() + (li - TopLine) * LineHeight;
            const int ox = OriginX(l);
            // The line in runs: before the selection, in it, after it; tabs split runs too.
            int col = 0;
            // Each run has one selection state and is drawn as one string at x0, with the
            // highlight painted under it first.
            while (col < l.Len) {
                const int idx = l.Start + col;
                const bool inSel = showSel && idx >= a && idx < b;
                int end = col;
                while (end < l.Len) {
                    const int j = l.Start + end;
                    if ((showSel && j >= a && j < b) != inSel) break;
                    // A tab stands alone as a run of one, so the highlight spans its whole width
                    // while no glyph is drawn for it.
                    if (Text[size_t(j)] == U'\t' && !E->FPasswordChar) {
                        if (end == col) ++end;
                        break;
                    }
                    ++end;
                }
                // x0 and x1 come from LineX, so runs line up exactly with the caret and hit
                // testing.
                const int x0 = ox + LineX(l, col), x1 = ox + LineX(l, end);
                if (inSel) p->fillRect(QRect(x0, y, x1 - x0, LineHeight), QCol(clHighlight));
                QString run;
                for (int i = col; i < end; ++i) {
                    char32_t c = Text[size_t(l.Start + i)];
                    if (c == U'\t' && !E->FPasswordChar) continue;
                    c = Shown(c);
                    run += QString::fromUcs4(&c, 1);
                }
                if (!run.isEmpty()) {
                    p->setPen(inSel ? QCol(clHighlightText) : fore);
                    p->drawText(QPoint(x0, y + fm.ascent()), run);
                }
                col = end;
            }
            // A selected line break shows as a little selected space.
            if (showSel && l.Hard && l.Start + l.Len >= a && l.Start + l.Len < b) {
                // The break's mark starts where the line's text ends, half an average character
                // wide plus one pixel.
                int x = ox + LineWidth(l);
                p->fillRect(QRect(x, y, AvgCharWidth / 2 + 1, LineHeight), QCol(clHighlight));
            }
        }
        p->restore();
        dc->Dirty = true;
    }
};

// ---- TCustomEdit ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner), FImpl(std::make_unique<TImpl>(this))
{
    // An edit takes part in tabbing, paints on the window colour and shows the I-beam cursor.
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(FColor);
    FCursor = crIBeam;
    FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks};
    // The default size is 121 by 21.
    DoSetBounds(0, 0, 121, 21);
    // Layout runs now, so Lines is never empty even before a window exists; code that indexes
    // Lines needs that.
    FImpl->Relayout();
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    // A single line scrolls sideways; a multi-line window gets ES_MULTILINE and ES_AUTOVSCROLL
    // instead.
    p.Style |= WS_TABSTOP | (IsMultiLine() ? ES_MULTILINE | ES_AUTOVSCROLL : ES_AUTOHSCROLL);
    // Laid out right to left, the text keeps to the other side: typed from
    // the right edge it grows to the left.
    TAlignment align = FAlignment;
    // Left and right swap under right-to-left reading; centring stays.
    if (UseRightToLeftAlignment() && align != taCenter)
        align = align == taLeftJustify ? taRightJustify : taLeftJustify;
    if (align == taRightJustify) p.Style |= ES_RIGHT;
    else if (align == taCenter) p.Style |= ES_CENTER;
    if (FPasswordChar) p.Style |= ES_PASSWORD;
    if (FCharCase == ecUpperCase) p.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) p.Style |= ES_LOWERCASE;
    if (!FHideSelection) p.Style |= ES_NOHIDESEL;
    if (FOEMConvert) p.Style |= ES_OEMCONVERT;
    if (FReadOnly) p.Style |= ES_READONLY;
    if (FBorderStyle == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

// Once the window exists, its style bits replace the fields in Multi, Align and Case. The text is
// therefore laid out and scrolled again to match them.
void TCustomEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    FImpl->Relayout();
    FImpl->EnsureCaretVisible();
    FImpl->UpdateScrollBars();
}

void TCustomEdit::DestroyWnd()
{
    // Without a window there is no caret, so PlaceCaret must stop trying to move one.
    FImpl->HasFocus = false;
    TWinControl::DestroyWnd();
}

void TCustomEdit::PaintWindow(HDC dc) { FImpl->Paint(dc); }

// Alignment lives in the window's style bits, so the window is made again to pick them up.
void TCustomEdit::SetAlignment(TAlignment v)
{
    if (v == FAlignment) return;
    FAlignment = v;
    RecreateWnd();
    Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    if (v == FBorderStyle) return;
    FBorderStyle = v;
    RecreateWnd();
}

// Switching to a case converts the text already there; switching back to normal leaves it as it
// is.
void TCustomEdit::SetCharCase(TEditCharCase v)
{
    if (v == FCharCase) return;
    FCharCase = v;
    if (v != ecNormal) {
        std::u32string t = FImpl->Text;
        for (char32_t& c : t) c = CaseOf(c, v);
        if (t != FImpl->Text) {
            // CaseOf keeps the length, so anchor and caret still point at the same characters.
            // Changed(false) leaves Modified as it was.
            int a = FImpl->Anchor, c = FImpl->Caret;
            FImpl->Text = t;
            FImpl->Anchor = a;
            FImpl->Caret = c;
            FImpl->Changed(false);
        }
    }
    // The style bits are changed in place, without making the window again, so later typing
    // follows the new case.
    if (HandleAllocated()) FWindow->Params.Style = (FWindow->Params.Style & ~(ES_UPPERCASE | ES_LOWERCASE)) |
                                                   (v == ecUpperCase ? ES_UPPERCASE : v == ecLowerCase ? ES_LOWERCASE : 0);
}

void TCustomEdit::SetHideSelection(bool v)
{
    if (v == FHideSelection) return;
    FHideSelection = v;
    if (HandleAllocated()) FWindow->Params.Style = (FWindow->Params.Style & ~ES_NOHIDESEL) | (v ? 0 : ES_NOHIDESEL);
    Invalidate();
}

// Byte counting applies from the next insertion on; text already there is not cut.
void TCustomEdit::SetMaxLengthInGbkBytes(bool v) { FImpl->LimitInGbkBytes = v; }

bool TCustomEdit::MaxLengthInGbkBytes() const { return FImpl->LimitInGbkBytes; }

void TCustomEdit::SetMaxLength(int v)
{
    // A negative length becomes 0, which means no limit.
    FMaxLength = std::max(0, v);
    Perform(EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

bool TCustomEdit::Modified() const { return FImpl->Modified; }
// These setters go through the edit messages, so the same code runs whether a program or a
// descendant sends them.
void TCustomEdit::SetModified(bool v) { Perform(EM_SETMODIFY, WPARAM(v), 0); }

void TCustomEdit::SetPasswordChar(char v)
{
    if (v == FPasswordChar) return;
    Perform(EM_SETPASSWORDCHAR, WPARAM(uint8_t(v)), 0);
}

void TCustomEdit::SetReadOnly(bool v)
{
    if (v == FReadOnly) return;
    Perform(EM_SETREADONLY, WPARAM(v), 0);
}

int TCustomEdit::SelStart() const
{
    DWORD s = 0;
    const_cast<TCustomEdit*>(this)->Perform(EM_GETSEL, WPARAM(&s), 0);
    return int(s);
}

// Selects nothing and puts the caret at v.
void TCustomEdit::SetSelStart(int v) { Perform(EM_SETSEL, WPARAM(v), LPARAM(v)); }

int TCustomEdit::SelLength() const
{
    DWORD s = 0, e = 0;
    const_cast<TCustomEdit*>(this)->Perform(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    return int(e) - int(s);
}

// Keeps the current start as anchor and puts the caret v characters away; a negative v selects
// backwards.
void TCustomEdit::SetSelLength(int v)
{
    int s = SelStart();
    Perform(EM_SETSEL, WPARAM(s), LPARAM(s + v));
}

// Read straight from the engine, with no message.
std::string TCustomEdit::SelText() const
{
    return ToU8(std::u32string_view(FImpl->Text).substr(size_t(FImpl->SelStart()),
                                                         size_t(FImpl->SelEnd() - FImpl->SelStart())));
}

// Works like typing: the limit and the case apply, and the text becomes modified.
void TCustomEdit::SetSelText(const std::string& v) { Perform(EM_REPLACESEL, 0, LPARAM(&v)); }

int TCustomEdit::SelAnchor() const { return FImpl->Anchor; }
int TCustomEdit::CaretIndex() const { return FImpl->Caret; }

// EM_SETSEL with 0 and -1 selects from the start to the end, leaving the caret at the end.
void TCustomEdit::SelectAll() { Perform(EM_SETSEL, 0, LPARAM(-1)); }
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
// Goes through SetText, so an empty edit stays unchanged and raises no OnChange.
void TCustomEdit::Clear() { SetText(std::string()); }

// The length is in code points, not in UTF-8 bytes.
int TCustomEdit::GetTextLen() const { return int(const_cast<TCustomEdit*>(this)->Perform(WM_GETTEXTLENGTH)); }

std::string TCustomEdit::GetText() const
{
    std::string s;
    const_cast<TCustomEdit*>(this)->Perform(WM_GETTEXT, 0, LPARAM(&s));
    return s;
}

void TCustomEdit::SetText(const std::string& v)
{
    // Setting the same text again does nothing: no notification, and the caret and selection stay.
    if (v == GetText()) return;
    std::string copy = v;
    // WM_SETTEXT resets the caret and clears Modified; CM_TEXTCHANGED follows once the text is in
    // place.
    Perform(WM_SETTEXT, 0, LPARAM(&copy));
    Perform(CM_TEXTCHANGED);
}

void TCustomEdit::Change() { qzgui::Fire(OnChange, this); }

// Every EN_CHANGE reaching the edit as CN_COMMAND raises OnChange, including those Notify sends to
// itself when there is no window or windowed parent.
void TCustomEdit::CNCommand(TMessage& m)
{
    if (HIWORD(m.WParam) == EN_CHANGE) Change();
}

bool TCustomEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // The base class, and with it the OnMouseWheel events, gets the wheel first; a single-line
    // edit does not scroll by wheel.
    if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    if (!FImpl->Multi()) return false;
    TImpl& d = *FImpl;
    // One notch of 120 with 3 lines per notch moves TopLine up 3; the result stays between 0 and
    // MaxTopLine.
    const int lines = Mouse ? Mouse->WheelScrollLines() : 3;
    d.SetScroll(d.ScrollX, std::clamp(d.TopLine - wheelDelta * lines / WHEEL_DELTA, 0, d.MaxTopLine()));
    return true;
}

void TCustomEdit::DoEnter()
{
    // Coming in from elsewhere selects everything (a click then places the caret).
    if (FAutoSelect && !FImpl->Multi() && !FControlState.Contains(csLButtonDown)) SelectAll();
    TWinControl::DoEnter();
}

std::vector<TEditMenuItem> TCustomEdit::DefaultMenuItems()
{
    // Each item holds the message it sends and whether it is enabled now. The separator's zero
    // message makes choosing it do nothing. Select all is offered only when there is text and it
    // is not all selected already.
    const bool sel = FImpl->Anchor != FImpl->Caret;
    const bool secret = FPasswordChar != 0;
    const bool readOnly = FImpl->ReadOnly();
    const bool canPaste = !readOnly && !Clipboard()->AsText().empty();
    return {
        {"剪切(&T)", WM_CUT, 0, 0, sel && !secret && !readOnly},
        {"复制(&C)", WM_COPY, 0, 0, sel && !secret},
        {"粘贴(&P)", WM_PASTE, 0, 0, canPaste},
        {"删除(&D)", WM_CLEAR, 0, 0, sel && !readOnly},
        {"-", 0, 0, 0, true},
        {"全选(&A)", EM_SETSEL, 0, LPARAM(-1), FImpl->Len() > 0 && !(FImpl->SelStart() == 0 && FImpl->SelEnd() == FImpl->Len())},
    };
}

void TCustomEdit::WMMouse(TMessage& m)
{
    TWeakRef<TCustomEdit> guard(this);
    // The base dispatch runs first and may raise mouse events that destroy the edit or disable it;
    // the guard and FEnabled stop the engine then.
    TWinControl::Dispatch(m);
    if (!guard || !FEnabled) return;
    TImpl& d = *FImpl;
    TWMMouse mm(m);
    TPoint p = mm.Pos();
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
        // Focusing by click marks the button as down, so DoEnter does not select everything;
        // SetFocus may also run code that destroys the edit.
        if (!Focused() && CanFocus()) {
            FControlState.Include(csLButtonDown);
            SetFocus();
            if (!guard) return;
        }
        // Shift-click extends the selection from its anchor; otherwise it places the caret.
        d.MoveCaret(d.CharFromPos(p), (mm.Keys() & MK_SHIFT) != 0);
        d.GoalX = -1;
        d.MouseSelecting = true;
        // Capturing the mouse lets a drag keep selecting when the pointer leaves the window.
        SetCapture(Handle());
        break;
    // Double-click selects the run of one class around the clicked character. In "ab cd", a click
    // on 'd' selects 3 to 5. The run never crosses a line break, and a click past the end of the
    // text only places the caret there.
    case WM_LBUTTONDBLCLK: {
        int i = d.CharFromPos(p);
        int a = i, b = i;
        if (i < d.Len()) {
            int cls = CharClass(d.Text[size_t(i)]);
            while (a > 0 && CharClass(d.Text[size_t(a - 1)]) == cls && d.Text[size_t(a - 1)] != U'\n') --a;
            while (b < d.Len() && CharClass(d.Text[size_t(b)]) == cls && d.Text[size_t(b)] != U'\r') ++b;
        }
        d.Select(a, b);
        break;
    }
    case WM_MOUSEMOVE:
        // Dragging moves only the caret, so the selection grows from where the button went down.
        if (d.MouseSelecting && (mm.Keys() & MK_LBUTTON)) d.MoveCaret(d.CharFromPos(p), true);
        break;
    // Releasing ends the drag and frees the capture only if this window still holds it.
    case WM_LBUTTONUP:
        if (d.MouseSelecting) {
            d.MouseSelecting = false;
            if (GetCapture() == Handle()) ReleaseCapture();
        }
        FControlState.Exclude(csLButtonDown);
        break;
    default: break;
    }
}

// The engine's whole interface: text, keys, selection, limits, layout queries and scrolling are
// handled here as edit messages. Whatever it does not know goes to the base class.
void TCustomEdit::DefaultHandler(TMessage& m)
{
    TImpl& d = *FImpl;
    switch (m.Msg) {
    // LParam points to a std::string to fill. A positive WParam caps the count of code points
    // copied, and the result is that count.
    case WM_GETTEXT: {
        if (auto* out = reinterpret_cast<std::string*>(m.LParam)) {
            std::u32string_view t(d.Text);
            if (m.WParam > 0) t = t.substr(0, size_t(m.WParam));
            *out = ToU8(t);
            m.Result = LRESULT(t.size());
        }
        break;
    }
    // The length is in code points.
    case WM_GETTEXTLENGTH: m.Result = d.Len(); break;
    // A null LParam empties the edit.
    case WM_SETTEXT: {
        auto* in = reinterpret_cast<const std::string*>(m.LParam);
        d.SetAll(in ? ToU32(*in) : std::u32string());
        m.Result = 1;
        break;
    }
    // The base class sees the key first, then the engine acts on it.
    case WM_KEYDOWN:
        TWinControl::DefaultHandler(m);
        d.KeyDown(int(m.WParam));
        break;
    case WM_CHAR:
        TWinControl::DefaultHandler(m);
        d.Char(char16_t(m.WParam));
        break;
    // An input method's character goes straight to the engine, without the base class.
    case WM_IME_CHAR:
        // A character composed by the input method arrives whole.
        d.Char(char16_t(m.WParam));
        break;
    case WM_GETDLGCODE:
    {
        // LParam: the key message asked about, if any. Esc is never a memo's
        // own: it reaches the form's cancel button.
        auto* key = reinterpret_cast<const TMessage*>(m.LParam);
        const bool esc = key && (key->Msg == CN_KEYDOWN || key->Msg == WM_KEYDOWN) && key->WParam == WPARAM(VK_ESCAPE);
        // A multi-line edit wants every key except Esc; a single line wants only characters and
        // arrows.
        m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (FImpl->Multi() && !esc ? DLGC_WANTALLKEYS : 0);
        break;
    }
    case WM_CUT: d.Cut(); break;
    case WM_COPY: d.Copy(); break;
    case WM_PASTE: d.Paste(); break;
    case WM_CLEAR: d.ClearSel(); break;
    // There is no undo: asking to undo, or whether undo is possible, returns 0.
    case WM_UNDO:
    case EM_UNDO:
    case EM_CANUNDO: m.Result = 0; break;
    case EM_EMPTYUNDOBUFFER: break;
    // WParam and LParam, when not null, get the full start and end. The packed result caps each at
    // 0xFFFF, so texts longer than that need the pointers.
    case EM_GETSEL: {
        if (auto* s = reinterpret_cast<DWORD*>(m.WParam)) *s = DWORD(d.SelStart());
        if (auto* e = reinterpret_cast<DWORD*>(m.LParam)) *e = DWORD(d.SelEnd());
        m.Result = LRESULT(MAKELPARAM(std::min(d.SelStart(), 0xFFFF), std::min(d.SelEnd(), 0xFFFF)));
        break;
    }
    // A start of -1 drops the selection, leaving the caret. An end of -1 or past the text means
    // the end: 0 and -1 select all. The start may be larger than the end; the caret then sits
    // before the anchor.
    case EM_SETSEL: {
        int a = int(intptr_t(m.WParam)), c = int(intptr_t(m.LParam));
        if (a == -1) {
            // No selection: the caret stays where it is.
            d.Select(d.Caret, d.Caret);
            break;
        }
        // Negative starts other than -1 are brought to 0 by Clamp inside Select.
        if (c < 0 || c > d.Len()) c = d.Len();
        if (a > d.Len()) a = d.Len();
        d.Select(a, c);
        break;
    }
    // Counts as typing: Modified is set and the limit cuts what does not fit.
    case EM_REPLACESEL: {
        auto* in = reinterpret_cast<const std::string*>(m.LParam);
        d.ReplaceSel(in ? ToU32(*in) : std::u32string(), true);
        break;
    }
    // Setting a limit never shortens the current text.
    case EM_LIMITTEXT: d.Limit = std::max(0, int(m.WParam)); break;
    // With no limit, 0x7FFFFFFE is reported.
    case EM_GETLIMITTEXT: m.Result = d.Limit > 0 ? d.Limit : 0x7FFFFFFE; break;
    case EM_GETMODIFY: m.Result = d.Modified ? 1 : 0; break;
    case EM_SETMODIFY: d.Modified = m.WParam != 0; break;
    // The field changes even without a window, and ReadOnly() reads the field too.
    case EM_SETREADONLY:
        FReadOnly = m.WParam != 0;
        if (HandleAllocated()) FWindow->Params.Style = (FWindow->Params.Style & ~ES_READONLY) | (FReadOnly ? ES_READONLY : 0);
        Invalidate();
        m.Result = 1;
        break;
    // Widths depend on the character shown, so the text is laid out again and the caret moved.
    case EM_SETPASSWORDCHAR:
        FPasswordChar = char(uint8_t(m.WParam));
        if (HandleAllocated()) FWindow->Params.Style = (FWindow->Params.Style & ~ES_PASSWORD) | (FPasswordChar ? ES_PASSWORD : 0);
        d.Relayout();
        d.EnsureCaretVisible();
        d.PlaceCaret();
        Invalidate();
        break;
    case EM_GETPASSWORDCHAR: m.Result = uint8_t(FPasswordChar); break;
    case EM_SETMARGINS: {
        // Each word of LParam is a signed 16-bit margin; EC_USEFONTINFO in a word asks for the
        // font-based margin.
        const int lo = int16_t(LOWORD(uintptr_t(m.LParam))), hi = int16_t(HIWORD(uintptr_t(m.LParam)));
        // Half an average character width, at least 1: with AvgCharWidth 7, the margin is 3.
        const int fromFont = std::max(1, d.AvgCharWidth / 2);
        if (m.WParam == EC_USEFONTINFO) {
            d.LeftMargin = d.RightMargin = fromFont;
        } else {
            if (m.WParam & EC_LEFTMARGIN) d.LeftMargin = lo == int16_t(EC_USEFONTINFO) ? fromFont : std::max(0, lo);
            if (m.WParam & EC_RIGHTMARGIN) d.RightMargin = hi == int16_t(EC_USEFONTINFO) ? fromFont : std::max(0, hi);
        }
        d.Relayout();
        d.EnsureCaretVisible();
        d.PlaceCaret();
        Invalidate();
        break;
    }
    case EM_GETMARGINS: m.Result = LRESULT(MAKELPARAM(d.LeftMargin, d.RightMargin)); break;
    // Only indices of existing characters are answered; the end of the text gives -1. x and y are
    // packed as 16-bit words.
    case EM_POSFROMCHAR: {
        int i = int(intptr_t(m.WParam));
        if (i < 0 || i >= d.Len()) {
            m.Result = -1;
            break;
        }
        TPoint p = d.PosFromChar(i);
        m.Result = LRESULT(uint32_t(MAKELPARAM(p.X, p.Y)));
        break;
    }
    case EM_CHARFROMPOS: {
        TPoint p = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        int i = d.CharFromPos(p);
        // The character index goes in the low word and its visual line in the high word, each
        // capped at 0xFFFF.
        m.Result = LRESULT(uint32_t(MAKELPARAM(std::min(i, 0xFFFF), std::min(d.LineOf(i), 0xFFFF))));
        break;
    }
    // The rectangle reported has the margins taken off the sides.
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = Rect(d.TextLeft(), d.TextTop(), d.TextRight(), d.TextArea().Bottom);
        break;
    // Any new rectangle, or going back to the client area, changes the available width, so the
    // lines are laid out again.
    case EM_SETRECT:
    case EM_SETRECTNP:
        // The margins still apply inside the rectangle; none given: the client area again.
        if (auto* r = reinterpret_cast<const TRect*>(m.LParam)) {
            d.FormatRect = *r;
            // A reversed rectangle becomes one of zero width or height.
            if (d.FormatRect.Right < d.FormatRect.Left) d.FormatRect.Right = d.FormatRect.Left;
            if (d.FormatRect.Bottom < d.FormatRect.Top) d.FormatRect.Bottom = d.FormatRect.Top;
            d.HasFormatRect = true;
        } else {
            d.HasFormatRect = false;
        }
        d.Relayout();
        d.EnsureCaretVisible();
        d.UpdateScrollBars();
        d.PlaceCaret();
        Invalidate();
        break;
    // Counts visual lines, wrapped pieces included, not paragraphs.
    case EM_GETLINECOUNT: m.Result = LRESULT(d.Lines.size()); break;
    // A single line answers with the first visible character, found by hit-testing ScrollX on its
    // only line.
    case EM_GETFIRSTVISIBLELINE:
        m.Result = FImpl->Multi() ? d.TopLine : d.ColFromX(d.Lines[0], d.ScrollX);
        break;
    // A line of -1 means the caret's line; a line that does not exist gives -1.
    case EM_LINEINDEX: {
        int li = int(intptr_t(m.WParam));
        if (li == -1) li = d.LineOf(d.Caret);
        m.Result = li >= 0 && li < int(d.Lines.size()) ? d.Lines[size_t(li)].Start : -1;
        break;
    }
    // For line "abcdef" with 2 to 4 selected, the unselected characters number 2 + (6 - 4) = 4.
    case EM_LINELENGTH: {
        int i = int(intptr_t(m.WParam));
        if (i < 0) {
            // The characters of the selection's lines that are not selected.
            const auto& la = d.Lines[size_t(d.LineOf(d.SelStart()))];
            const auto& lb = d.Lines[size_t(d.LineOf(d.SelEnd()))];
            m.Result = (d.SelStart() - la.Start) + (lb.Start + lb.Len - d.SelEnd());
            break;
        }
        // A non-negative WParam is a character index, not a line number: it returns the length of
        // the line holding that character.
        m.Result = d.Lines[size_t(d.LineOf(d.Clamp(i)))].Len;
        break;
    }
    // A negative index means the line of the selection's start.
    case EM_LINEFROMCHAR: {
        int i = int(intptr_t(m.WParam));
        m.Result = d.LineOf(i < 0 ? d.SelStart() : d.Clamp(i));
        break;
    }
    // LParam points to a std::string that gets the line's text in UTF-8; the result counts code
    // points.
    case EM_GETLINE: {
        int li = int(intptr_t(m.WParam));
        auto* out = reinterpret_cast<std::string*>(m.LParam);
        if (!out || li < 0 || li >= int(d.Lines.size())) {
            m.Result = 0;
            break;
        }
        const auto& l = d.Lines[size_t(li)];
        *out = ToU8(std::u32string_view(d.Text).substr(size_t(l.Start), size_t(l.Len)));
        m.Result = l.Len;
        break;
    }
    // WParam scrolls sideways by average character widths, and LParam by lines. The top is capped
    // at MaxTopLine, and SetScroll keeps both from going below 0. A single-line edit does not
    // scroll.
    case EM_LINESCROLL:
        if (FImpl->Multi()) d.SetScroll(d.WordWrap() ? 0 : d.ScrollX + int(intptr_t(m.WParam)) * d.AvgCharWidth,
                                       std::min(d.TopLine + int(intptr_t(m.LParam)), d.MaxTopLine()));
        m.Result = FImpl->Multi() ? 1 : 0;
        break;
    case EM_SCROLLCARET:
        d.EnsureCaretVisible();
        m.Result = 1;
        break;
    // Works through WM_VSCROLL, then reports in the low word how many lines the view moved, with 1
    // in the high word.
    case EM_SCROLL: {
        if (!FImpl->Multi()) break;
        int before = d.TopLine;
        TMessage s{WM_VSCROLL, m.WParam, 0, 0};
        Perform(WM_VSCROLL, m.WParam, 0);
        m.Result = LRESULT(MAKELPARAM(d.TopLine - before, 1));
        (void)s;
        break;
    }
    // Vertical positions count lines; horizontal ones count pixels. A line step is one line or one
    // average character width, and a page is the visible lines or the available width.
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const bool vert = m.Msg == WM_VSCROLL;
        const int code = int16_t(LOWORD(m.WParam));
        const int page = vert ? d.VisibleLines() : std::max(1, d.Avail());
        const int line = vert ? 1 : d.AvgCharWidth;
        // Horizontally the text can scroll until its widest line's end meets the right edge; this
        // matches the bar's page of Avail + 1.
        const int maxPos = vert ? d.MaxTopLine() : std::max(0, d.MaxWidth() - d.Avail() + 1);
        int pos = vert ? d.TopLine : d.ScrollX;
        switch (code) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        // Thumb positions come from the high word of WParam.
        case SB_THUMBPOSITION: pos = int(HIWORD(m.WParam)); break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = maxPos; break;
        default: break;
        }
        pos = std::clamp(pos, 0, maxPos);
        // Wrapped text ignores horizontal scrolling.
        if (vert) d.SetScroll(d.ScrollX, pos);
        else if (!d.WordWrap()) d.SetScroll(pos, d.TopLine);
        m.Result = 0;
        break;
    }
    case WM_SETFOCUS: {
        TWinControl::DefaultHandler(m);
        d.HasFocus = true;
        d.UpdateFont();
        // The caret is one pixel wide and as tall as a line. The font is brought up to date just
        // before, so its height matches the current font.
        CreateCaret(Handle(), nullptr, 1, d.LineHeight);
        d.PlaceCaret();
        ShowCaret(Handle());
        Invalidate();
        d.Notify(EN_SETFOCUS);
        break;
    }
    case WM_KILLFOCUS:
        TWinControl::DefaultHandler(m);
        d.HasFocus = false;
        d.MouseSelecting = false;
        // The caret is destroyed only when this window still owns it; another window may have made
        // its own.
        if (CaretWindow() == Handle()) DestroyCaret();
        Invalidate();
        d.Notify(EN_KILLFOCUS);
        break;
    case WM_SIZE:
    case CM_FONTCHANGED:
        TWinControl::DefaultHandler(m);
        // A resize drops a rectangle set by EM_SETRECT and goes back to the client area; a font
        // change keeps it.
        if (m.Msg == WM_SIZE) d.HasFormatRect = false;
        d.Relayout();
        d.EnsureCaretVisible();
        d.UpdateScrollBars();
        d.PlaceCaret();
        Invalidate();
        break;
    // A non-zero result means someone earlier took the message, and the edit shows no menu of its
    // own.
    case WM_CONTEXTMENU: {
        // No menu of the owner's took it: the edit's own.
        if (m.Result != 0) break;
        TPoint pt = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        // -1, -1 means the menu key; the menu then opens at the caret, in screen coordinates.
        if (pt.X == -1 && pt.Y == -1) pt = ClientToScreen(d.PosFromChar(d.Caret));
        if (!EditMenuHandler()) break;
        // The edit takes focus before the menu, so the command chosen acts on it.
        if (!Focused() && CanFocus()) SetFocus();
        std::vector<TEditMenuItem> items = DefaultMenuItems();
        int chosen = EditMenuHandler()(this, items, pt);
        // Only an index into the list counts, and only for an enabled item with a message. The
        // command is sent as a message, as if typed.
        if (chosen >= 0 && chosen < int(items.size()) && items[size_t(chosen)].Enabled && items[size_t(chosen)].Msg)
            Perform(items[size_t(chosen)].Msg, items[size_t(chosen)].WParam, items[size_t(chosen)].LParam);
        m.Result = 1;
        break;
    }
    case CM_ENABLEDCHANGED:
        TWinControl::DefaultHandler(m);
        Invalidate();
        break;
    // Reading direction decides which ES_ alignment bit CreateParams sets, so the window is made
    // again.
    case CM_BIDIMODECHANGED:
        TWinControl::DefaultHandler(m);
        if (HandleAllocated()) RecreateWnd();
        break;
    default: TWinControl::DefaultHandler(m); break;
    }
}

// ---- the memo ------------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), FLines(std::make_unique<TMemoStrings>(this))
{
    // A memo does not select all on entry and starts at 185 by 89.
    FAutoSelect = false;
    DoSetBounds(0, 0, 185, 89);
    FImpl->Relayout();
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& p)
{
    TCustomEdit::CreateParams(p);
    // A memo decides sideways scrolling itself: on when it does not wrap, or when it has a
    // horizontal bar.
    p.Style &= ~ES_AUTOHSCROLL;
    if (!FWordWrap || FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= ES_AUTOHSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= WS_HSCROLL;
    if (FWantReturns) p.Style |= ES_WANTRETURN;
}

// The bars decide whether a memo wraps, so the window is made again and the text laid out again.
void TCustomMemo::SetScrollBars(TScrollStyle v)
{
    if (v == FScrollBars) return;
    FScrollBars = v;
    RecreateWnd();
    FImpl->Relayout();
    FImpl->EnsureCaretVisible();
    FImpl->UpdateScrollBars();
    Invalidate();
}

void TCustomMemo::SetWordWrap(bool v)
{
    if (v == FWordWrap) return;
    FWordWrap = v;
    RecreateWnd();
    // Wrapped text never scrolls sideways, and text that stops wrapping starts from its left edge.
    FImpl->ScrollX = 0;
    FImpl->Relayout();
    FImpl->EnsureCaretVisible();
    FImpl->UpdateScrollBars();
    Invalidate();
}

void TCustomMemo::KeyPress(char& key)
{
    // Key is set to 0 here for Enter without WantReturns, unless Ctrl is held, and for Tab without
    // WantTabs.
    TCustomEdit::KeyPress(key);
    // Without WantReturns, Ctrl+Enter still makes a new line.
    if (key == '\r' && !FWantReturns && GetKeyState(VK_CONTROL) >= 0) key = 0;
    if (key == '\t' && !FWantTabs) key = 0;
}

void TCustomMemo::WMGetDlgCode(TMessage& m)
{
    TCustomEdit::Dispatch(m);
    if (FWantTabs) m.Result |= DLGC_WANTTAB;
    else m.Result &= ~DLGC_WANTTAB;
    // Tab is wanted only with WantTabs. Without WantReturns the memo stops asking for every key.
    if (!FWantReturns) m.Result &= ~DLGC_WANTALLKEYS;
}

// X is the column within the caret's visual line and Y the visual line, wrapped pieces included.
TPoint TCustomMemo::CaretPos() const
{
    int li = FImpl->LineOf(FImpl->Caret);
    return Point(FImpl->Caret - FImpl->Lines[size_t(li)].Start, li);
}

// Both coordinates are clamped to the lines that exist and to the chosen line's length, then
// applied as a selection-free EM_SETSEL.
void TCustomMemo::SetCaretPos(TPoint p)
{
    int li = std::clamp(p.Y, 0, int(FImpl->Lines.size()) - 1);
    const auto& l = FImpl->Lines[size_t(li)];
    int i = l.Start + std::clamp(p.X, 0, l.Len);
    Perform(EM_SETSEL, WPARAM(i), LPARAM(i));
}

// ---- the memo's lines ------------------------------------------------------------------------

namespace {
// The paragraphs of a memo's text: [start, end) of each, line breaks left out.
std::vector<std::pair<int, int>> Paragraphs(const std::u32string& t)
{
    // Splits at CR LF, lone CR or lone LF. "a\r\nb" gives [0,1) and [3,4); empty text gives no
    // paragraphs at all.
    std::vector<std::pair<int, int>> r;
    int start = 0;
    const int n = int(t.size());
    for (int i = 0; i < n; ++i) {
        if (t[size_t(i)] == U'\r' || t[size_t(i)] == U'\n') {
            r.emplace_back(start, i);
            if (t[size_t(i)] == U'\r' && i + 1 < n && t[size_t(i + 1)] == U'\n') ++i;
            start = i + 1;
        }
    }
    // A text ending in a line break has no empty line after it.
    if (start < n) r.emplace_back(start, n);
    return r;
}
}

// Paragraphs, not wrapped lines, are the memo's lines; their text leaves the break out.
std::string TMemoStrings::Get(int index) const
{
    const auto& ps = FMemo->Impl()->Paras();
    // An index outside the paragraphs goes to IndexError.
    if (index < 0 || index >= int(ps.size())) IndexError(index);
    auto [a, b] = ps[size_t(index)];
    return ToU8(std::u32string_view(FMemo->Impl()->Text).substr(size_t(a), size_t(b - a)));
}

// Counts paragraphs: "a\r\n" and "a" both count 1, and empty text counts 0.
int TMemoStrings::GetCount() const { return int(FMemo->Impl()->Paras().size()); }

// Replaces one paragraph's text, not its break, through the edit messages. The limit and case
// apply, and the memo becomes modified. Breaks in s split it into several paragraphs.
void TMemoStrings::Put(int index, const std::string& s)
{
    // A copy, since the replacement changes the text and with it the cached paragraphs.
    const auto ps = FMemo->Impl()->Paras();
    if (index < 0 || index >= int(ps.size())) IndexError(index);
    FMemo->Perform(EM_SETSEL, WPARAM(ps[size_t(index)].first), LPARAM(ps[size_t(index)].second));
    FMemo->Perform(EM_REPLACESEL, 0, LPARAM(&s));
}

// Inserts straight into the text, bypassing the messages: no limit or read-only check, and
// Modified stays as it was. The caret goes to the start.
void TMemoStrings::Insert(int index, const std::string& s)
{
    const auto ps = FMemo->Impl()->Paras();
    if (index < 0 || index > int(ps.size())) IndexError(index);
    const auto& t = FMemo->Impl()->Text;
    std::string line;
    int at;
    // Before an existing paragraph, the new line and a break go in at its start.
    if (index < int(ps.size())) {
        at = ps[size_t(index)].first;
        line = s + "\r\n";
    } else {
        at = int(t.size());
        // After the last line: a line break first unless the text ends in one.
        bool endsInBreak = t.empty() || t.back() == U'\n' || t.back() == U'\r';
        // For text "a", appending "x" gives "a\r\nx\r\n"; for empty text it gives "x\r\n".
        line = (endsInBreak ? "" : "\r\n") + s + "\r\n";
    }
    // Lines go in whatever the limit or the read-only state says: they are the program's, not typed.
    auto& d = *FMemo->Impl();
    // Prepare turns any breaks in s into CR LF and applies the memo's case.
    d.Text.insert(size_t(at), d.Prepare(ToU32(line)));
    d.Anchor = d.Caret = 0;
    d.Changed(false);
}

// Removes a paragraph with its break, straight from the text: no read-only check, and Modified is
// left alone.
void TMemoStrings::Delete(int index)
{
    const auto ps = FMemo->Impl()->Paras();
    if (index < 0 || index >= int(ps.size())) IndexError(index);
    auto& d = *FMemo->Impl();
    int a = ps[size_t(index)].first;
    int b = index + 1 < int(ps.size()) ? ps[size_t(index) + 1].first : int(d.Text.size());
    d.Text.erase(size_t(a), size_t(b - a));
    d.Anchor = d.Caret = std::min(d.Caret, int(d.Text.size()));
    // The caret is kept if still inside the text, and then moved off the middle of a CR LF.
    d.Anchor = d.Caret = d.Clamp(d.Caret);
    d.Changed(false);
}

// Goes through the edit's SetText, so clearing an empty memo does nothing.
void TMemoStrings::Clear() { FMemo->SetText(std::string()); }

std::string TMemoStrings::GetText() const
{
    std::string t = FMemo->GetText();
    // Every line, the last included, ends in a break: "a" reads as "a\r\n"; empty text stays
    // empty.
    bool endsInBreak = !t.empty() && (t.back() == '\n' || t.back() == '\r');
    if (!t.empty() && !endsInBreak) t += "\r\n";
    return t;
}

// The whole text is replaced through the edit, which resets caret, scrolling and Modified.
void TMemoStrings::SetText(const std::string& text) { FMemo->SetText(text); }
