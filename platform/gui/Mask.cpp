/*
 * Implements edit masks over UTF-32 text, so that each template position holds one code point.
 * TEditMask parses a mask string into a template of items (a literal, or an editable kind with a
 * required flag and a case rule), plus a literal-saving flag and a blank character. Format lays a
 * value into the template, Value takes it back out, and FirstInvalid checks it. TCustomMaskEdit
 * keeps the formatted template as the plain edit's text and handles typing, Backspace, Delete,
 * paste, cut and clear in DefaultHandler by editing a copy and writing the whole display back
 * through ApplyMasked, so the display keeps the template's length. GetText and SetText translate
 * between value and display.
 */
#include "Mask.h"

#include "Clipbrd.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Windows.h"

#include <algorithm>

QZ_CLASS_IMPL(TCustomMaskEdit, TCustomEdit)

namespace {

// The message ValidateEdit raises.
const char* const kInvalidInput = "无效的输入值。按 Esc 键可放弃修改";

// Joins UTF-16 surrogate pairs into single code points; an unpaired surrogate is kept as it is.
std::u32string ToU32(const std::string& s)
{
    std::u16string u = Utf8ToUtf16(s);
    std::u32string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char16_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Example: 0xD83D, 0xDE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The reverse of ToU32; a value above 0x10FFFF becomes U+FFFD.
std::string ToU8(const std::u32string& s)
{
    std::u16string u;
    u.reserve(s.size());
    for (char32_t c : s) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            u.push_back(char16_t(0xD800 + (c >> 10)));
            u.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            u.push_back(char16_t(c > 0xFFFF ? 0xFFFD : c));
        }
    }
    return Utf16ToUtf8(u);
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Letters: the Latin ones and every character beyond ASCII (Chinese names
// and words go where a letter is asked for).
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c >= 0x80; }

}  // namespace

// ---- the mask

TEditMask::TEditMask(const std::string& mask)
{
    // The limit is checked on the UTF-8 bytes, before conversion.
    if (mask.size() > MaxMaskLength) throw EDBEditError("无效的编辑掩码");
    std::u32string m = ToU32(mask);
    // The fields after the template: the literal-saving flag and the blank.
    // A separator after a backslash belongs to the template.
    std::vector<size_t> seps;
    for (size_t i = 0; i < m.size(); ++i) {
        // The character after a backslash is skipped, so an escaped ';' is not a separator.
        if (m[i] == U'\\') ++i;
        else if (m[i] == U';') seps.push_back(i);
    }
    size_t end = m.size();
    // Only the last two separators count. Example: "a;b;1;x" has separators at 1, 3 and 5; the
    // blank is 'x', literals are saved, and the template is "a;b" with the first ';' as a literal.
    if (seps.size() >= 2) {
        size_t b = seps[seps.size() - 1];
        if (b + 1 < m.size()) FBlank = m[b + 1];
        size_t s = seps[seps.size() - 2];
        // Anything but '0' after the separator, including nothing, keeps literals in the value.
        FSaveLiterals = !(s + 1 < m.size() && m[s + 1] == U'0');
        end = s;
    } else if (seps.size() == 1) {
        size_t s = seps[0];
        FSaveLiterals = !(s + 1 < m.size() && m[s + 1] == U'0');
        end = s;
    }
    // A case rule applies to every later item until another one replaces it.
    TCase casing = mcNone;
    for (size_t i = 0; i < end; ++i) {
        char32_t c = m[i];
        TItem it;
        it.Case = casing;
        switch (c) {
        case U'\\':
            // A backslash at the end of the template is dropped.
            if (i + 1 >= end) continue;
            it.Ch = m[++i];
            break;
        case U'>':
            // "><" switches the case rule off.
            if (i + 1 < end && m[i + 1] == U'<') {
                casing = mcNone;
                ++i;
            } else {
                casing = mcUpper;
            }
            continue;
        case U'<': casing = mcLower; continue;
        case U'!': continue;
        case U'0': it.Kind = mkDigit; it.Required = true; break;
        case U'9': it.Kind = mkDigit; break;
        case U'#': it.Kind = mkDigitSign; break;
        case U'L': it.Kind = mkLetter; it.Required = true; break;
        case U'l': it.Kind = mkLetter; break;
        case U'A': it.Kind = mkAlnum; it.Required = true; break;
        case U'a': it.Kind = mkAlnum; break;
        case U'C': it.Kind = mkAny; it.Required = true; break;
        case U'c': it.Kind = mkAny; break;
        // The separators come from FormatSettings as single bytes.
        case U':': it.Ch = char32_t(static_cast<unsigned char>(FormatSettings.TimeSeparator)); break;
        case U'/': it.Ch = char32_t(static_cast<unsigned char>(FormatSettings.DateSeparator)); break;
        case U'_': it.Ch = U' '; break;
        default: it.Ch = c; break;
        }
        FItems.push_back(it);
    }
}

bool TEditMask::IsLiteral(int pos) const
{
    return pos >= 0 && pos < Count() && FItems[size_t(pos)].Kind == mkLiteral;
}

bool TEditMask::IsRequired(int pos) const
{
    return pos >= 0 && pos < Count() && FItems[size_t(pos)].Required;
}

char32_t TEditMask::Literal(int pos) const { return IsLiteral(pos) ? FItems[size_t(pos)].Ch : 0; }

// May rewrite ch to the position's case. Example: under '>', 'b' is accepted and becomes 'B'. A
// literal position accepts only its own character.
bool TEditMask::Accepts(int pos, char32_t& ch) const
{
    if (pos < 0 || pos >= Count()) return false;
    const TItem& it = FItems[size_t(pos)];
    bool ok = false;
    switch (it.Kind) {
    case mkLiteral: return ch == it.Ch;
    case mkDigit: ok = IsDigit(ch); break;
    case mkDigitSign: ok = IsDigit(ch) || ch == U'+' || ch == U'-'; break;
    case mkLetter: ok = IsLetter(ch); break;
    case mkAlnum: ok = IsLetter(ch) || IsDigit(ch); break;
    // Any character from space upward except DEL.
    case mkAny: ok = ch >= 0x20 && ch != 0x7F; break;
    }
    // Only ASCII letters change case.
    if (ok && it.Case == mcUpper && ch >= U'a' && ch <= U'z') ch -= 32;
    if (ok && it.Case == mcLower && ch >= U'A' && ch <= U'Z') ch += 32;
    return ok;
}

// Returns Count() when no editable position is at or after pos.
int TEditMask::NextEditable(int pos) const
{
    pos = std::max(pos, 0);
    while (pos < Count() && IsLiteral(pos)) ++pos;
    return pos;
}

int TEditMask::PrevEditable(int pos) const
{
    // Searches strictly before pos and returns -1 when there is none. Example: in "(000)",
    // PrevEditable(5) skips the ')' at 4 and returns 3.
    pos = std::min(pos, Count()) - 1;
    while (pos >= 0 && IsLiteral(pos)) --pos;
    return pos;
}

std::u32string TEditMask::Format(const std::u32string& value) const
{
    std::u32string out(FItems.size(), FBlank);
    for (int i = 0; i < Count(); ++i)
        if (IsLiteral(i)) out[size_t(i)] = FItems[size_t(i)].Ch;
    // A value that already carries the literals in their places fits
    // character by character; otherwise its characters fill the editable
    // positions in turn.
    bool withLiterals = value.size() == FItems.size();
    for (int i = 0; withLiterals && i < Count(); ++i)
        if (IsLiteral(i) && value[size_t(i)] != FItems[size_t(i)].Ch) withLiterals = false;
    // A value of the template's length with every literal in place is copied position by position;
    // a character a position refuses leaves it blank.
    if (withLiterals) {
        for (int i = 0; i < Count(); ++i) {
            char32_t c = value[size_t(i)];
            if (!IsLiteral(i) && c != U' ' && c != FBlank && Accepts(i, c)) out[size_t(i)] = c;
        }
        return out;
    }
    // Otherwise characters fill the editable positions in turn. A refused character is skipped
    // without using up a position, while a space or blank leaves one empty. Example: "(000)" with
    // "1a23" gives "(123)".
    int pos = NextEditable(0);
    for (char32_t c : value) {
        if (pos >= Count()) break;
        if (c != U' ' && c != FBlank && !Accepts(pos, c)) continue;
        if (c != U' ' && c != FBlank) out[size_t(pos)] = c;
        pos = NextEditable(pos + 1);
    }
    return out;
}

// Blanks become spaces, and literals are included only when saved; trailing spaces are trimmed.
// Example: "(12_)" with blank '_', not saving literals, gives "12". With nothing entered the
// result is empty even when literals are saved.
std::u32string TEditMask::Value(const std::u32string& display) const
{
    std::u32string out;
    bool entered = false;
    for (int i = 0; i < Count(); ++i) {
        // A display shorter than the template counts as blank at the missing positions.
        char32_t c = size_t(i) < display.size() ? display[size_t(i)] : FBlank;
        if (IsLiteral(i)) {
            if (FSaveLiterals) out.push_back(FItems[size_t(i)].Ch);
            continue;
        }
        if (c == FBlank || c == U' ') {
            out.push_back(U' ');
        } else {
            out.push_back(c);
            entered = true;
        }
    }
    if (!entered) return {};
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return out;
}

// Returns the first position where a required item is blank or a character there is refused, and
// -1 when there is none.
int TEditMask::FirstInvalid(const std::u32string& display) const
{
    for (int i = 0; i < Count(); ++i) {
        if (IsLiteral(i)) continue;
        char32_t c = size_t(i) < display.size() ? display[size_t(i)] : FBlank;
        const bool blank = c == FBlank || c == U' ';
        if (blank ? IsRequired(i) : !Accepts(i, c)) return i;
    }
    return -1;
}

std::string FormatMaskText(const std::string& mask, const std::string& value)
{
    TEditMask m(mask);
    // With an empty template the value is returned as it is.
    if (m.Empty()) return value;
    return ToU8(m.Format(ToU32(value)));
}

// ---- the edit

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const std::string& v)
{
    if (v == FEditMaskText) return;
    TEditMask mask(v);   // a mask that cannot be taken changes nothing
    // Not the virtual forms: a descendant's setter may write its value on.
    const std::string value = TCustomMaskEdit::GetText();
    FEditMaskText = v;
    FMask = std::move(mask);
    TCustomMaskEdit::SetText(value);
}

std::u32string TCustomMaskEdit::Display() const { return ToU32(TCustomEdit::GetText()); }

std::u32string TCustomMaskEdit::MaskedDisplay() const
{
    // A text put in behind the mask's back is laid into it first.
    std::u32string d = Display();
    // A display of the template's length is used as it is; any other length is turned into a value
    // and formatted again.
    return d.size() == size_t(FMask.Count()) ? d : FMask.Format(FMask.Value(d));
}

std::string TCustomMaskEdit::GetText() const
{
    if (!IsMasked()) return TCustomEdit::GetText();
    return ToU8(FMask.Value(Display()));
}

void TCustomMaskEdit::SetText(const std::string& v)
{
    TCustomEdit::SetText(IsMasked() ? ToU8(FMask.Format(ToU32(v))) : v);
}

// Edit text goes through the same formatting as Text.
void TCustomMaskEdit::SetEditText(const std::string& v) { TCustomMaskEdit::SetText(v); }

void TCustomMaskEdit::ValidateEdit()
{
    // Only what the user changed is checked: passing through an empty
    // masked edit is no error.
    if (!IsMasked() || !Modified()) return;
    int bad = FMask.FirstInvalid(Display());
    if (bad < 0) return;
    // The caret is put on the first bad position before the error is raised.
    SetSelStart(bad);
    SetSelLength(0);
    throw EDBEditError(kInvalidInput);
}

void TCustomMaskEdit::MaskRefused() { MessageBeep(0); }

void TCustomMaskEdit::ApplyMasked(const std::u32string& display, int caret)
{
    // The template is as long as it is: the length limit is the plain edit's.
    const int limit = MaxLength();
    if (limit) SetMaxLength(0);
    // When the display is unchanged only the caret moves; otherwise the whole text is selected and
    // replaced.
    if (display != Display()) {
        Perform(EM_SETSEL, 0, LPARAM(-1));
        const std::string text = ToU8(display);
        Perform(EM_REPLACESEL, 0, LPARAM(&text));
    }
    if (limit) SetMaxLength(limit);
    // The caret stays within 0..Count().
    SetSelStart(std::clamp(caret, 0, FMask.Count()));
    SetSelLength(0);
}

bool TCustomMaskEdit::MayChange()
{
    // A read-only edit, or one whose EditCanModify says no, refuses the change with a beep.
    if (!ReadOnly() && EditCanModify()) return true;
    MaskRefused();
    return false;
}

void TCustomMaskEdit::BlankRange(std::u32string& display, int start, int end) const
{
    // Literals keep their characters; the range is clipped to the template.
    for (int i = std::max(start, 0); i < end && i < FMask.Count(); ++i)
        if (!FMask.IsLiteral(i)) display[size_t(i)] = FMask.Blank();
}

void TCustomMaskEdit::MaskedChar(char32_t ch)
{
    if (!MayChange()) return;
    std::u32string d = MaskedDisplay();
    int start = SelStart(), end = start + SelLength();
    // A character typed over a selection blanks it first.
    BlankRange(d, start, end);
    // A literal typed where it stands steps over it.
    if (FMask.IsLiteral(start) && FMask.Literal(start) == ch) {
        ApplyMasked(d, FMask.NextEditable(start + 1));
        return;
    }
    // The character goes into the first editable position at or after the caret, which then moves
    // past it and any literals that follow. Example: "(000)" with the caret at 0, typing '5' fills
    // position 1 and leaves the caret at 2.
    int pos = FMask.NextEditable(start);
    char32_t c = ch;
    if (pos >= FMask.Count() || !FMask.Accepts(pos, c)) {
        // A refused character typed over a selection still leaves that selection blanked.
        if (end > start) ApplyMasked(d, start);
        MaskRefused();
        return;
    }
    d[size_t(pos)] = c;
    ApplyMasked(d, FMask.NextEditable(pos + 1));
}

void TCustomMaskEdit::MaskedClear(bool backspace)
{
    if (!MayChange()) return;
    std::u32string d = MaskedDisplay();
    int start = SelStart(), end = start + SelLength();
    // With no selection, Backspace blanks the editable position before the caret and Delete the
    // one at or after it; nothing happens when there is none. The caret ends on the blanked
    // position.
    if (end == start) {
        if (backspace) {
            start = FMask.PrevEditable(start);
            if (start < 0) return;
        } else {
            start = FMask.NextEditable(start);
            if (start >= FMask.Count()) return;
        }
        end = start + 1;
    }
    BlankRange(d, start, end);
    ApplyMasked(d, start);
}

void TCustomMaskEdit::MaskedPaste(const std::u32string& text)
{
    if (!MayChange()) return;
    std::u32string d = MaskedDisplay();
    int start = SelStart(), end = start + SelLength();
    BlankRange(d, start, end);
    int pos = start;
    bool refused = false;
    // Each pasted character either steps over a matching literal or fills the next editable
    // position; refused characters are skipped, and one beep follows at the end.
    for (char32_t ch : text) {
        if (pos >= FMask.Count()) break;
        if (FMask.IsLiteral(pos) && FMask.Literal(pos) == ch) {
            ++pos;
            continue;
        }
        pos = FMask.NextEditable(pos);
        char32_t c = ch;
        if (pos >= FMask.Count() || !FMask.Accepts(pos, c)) {
            refused = true;
            continue;
        }
        d[size_t(pos)] = c;
        pos = FMask.NextEditable(pos + 1);
    }
    // The caret lands after the last character placed.
    ApplyMasked(d, pos);
    if (refused) MaskRefused();
}

void TCustomMaskEdit::DefaultHandler(TMessage& m)
{
    if (!IsMasked()) {
        TCustomEdit::DefaultHandler(m);
        return;
    }
    switch (m.Msg) {
    case WM_CHAR:
    case WM_IME_CHAR: {
        // A high surrogate is held until its low half arrives; a low half with no held high one is
        // dropped.
        char16_t unit = char16_t(m.WParam);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FPendingHigh = unit;
            return;
        }
        char32_t c = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!FPendingHigh) return;
            c = 0x10000 + ((char32_t(FPendingHigh) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
        }
        FPendingHigh = 0;
        // Control characters other than Backspace go to the plain edit for its shortcuts.
        if (c < 0x20 && c != 0x08) {
            TCustomEdit::DefaultHandler(m);   // Ctrl+A, C, V, X
            return;
        }
        // Passes the message to TWinControl's handler only, bypassing TCustomEdit's, and then
        // makes the change itself; DEL (0x7F) changes nothing.
        TWinControl::DefaultHandler(m);
        if (c == 0x08) MaskedClear(true);
        else if (c != 0x7F) MaskedChar(c);
        return;
    }
    case WM_KEYDOWN:
        // GetKeyState is negative while a key is down, so Shift+Delete falls through to the plain
        // edit.
        if (m.WParam == VK_DELETE && GetKeyState(VK_SHIFT) >= 0) {
            TWinControl::DefaultHandler(m);
            MaskedClear(false);
            return;
        }
        break;
    case WM_PASTE:
        MaskedPaste(ToU32(Clipboard()->AsText()));
        return;
    case WM_CUT:
        // Cut copies first, then blanks the selection; without a selection nothing is blanked.
        Perform(WM_COPY);
        if (SelLength() > 0) MaskedClear(false);
        return;
    case WM_CLEAR:
        if (SelLength() > 0) MaskedClear(false);
        return;
    default: break;
    }
    // Every other message goes to the plain edit.
    TCustomEdit::DefaultHandler(m);
}
