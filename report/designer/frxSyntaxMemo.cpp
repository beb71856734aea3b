/*
 * Implements a plain-text code editor in two layers. TfrxSyntaxText keeps the lines in a
 * TStringList along with a 1-based caret, a selection, undo snapshots, ten bookmarks,
 * executable-line flags and a per-character colour map. TfrxSyntaxMemo is the scroll window that
 * draws that model and feeds it keys and mouse cells. Most edits end in SetSelText, which rebuilds
 * the whole text as code points, splices new text in at a 1-based offset where each line break
 * counts two, writes it back through SetAllText, and then recolours through Changed and
 * UpdateView. The model never touches the window: it reports through OnRepaint, OnChange and
 * OnChangePos, which the memo turns into scroll bar updates, invalidation and its own events.
 * FExternalChange tells text set from outside, which resets caret, undo and colouring, apart from
 * the model's own edits, which must not reset anything.
 */
#include "frxSyntaxMemo.h"

#include "Clipbrd.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Windows.h"
#include "fs_iparser.h"
#include "frxCodeUtils.h"

#include <algorithm>
#include <cwctype>

QZ_CLASS_IMPL(TfrxSyntaxMemo, TfrxScrollWin)

namespace {

// Text as code points (a character per element) and back.
std::u32string ToU32(std::string_view s)
{
    std::u16string u = Utf8ToUtf16(s);
    std::u32string r;
    r.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        // A high surrogate followed by a low one becomes one code point; for example D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is kept as its own
        // element.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        r.push_back(c);
    }
    return r;
}

std::string ToU8(std::u32string_view s)
{
    std::u16string u;
    u.reserve(s.size());
    for (char32_t c : s) {
        // Code points above the 16-bit range are split back into a pair; for example 0x1F600 minus
        // 0x10000 is 0xF600, whose top ten bits 0x3D give D83D and whose low ten bits 0x200 give
        // DE00.
        if (c >= 0x10000) {
            u.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            u.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            u.push_back(char16_t(c));
        }
    }
    return Utf16ToUtf8(u);
}

// Only ASCII letters, digits and underscore count, so any other character, non-ASCII letters
// included, acts as a separator for word moves and double clicks.
bool IsWordChar(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Leading blanks of a line, or -1 for a blank line.
int Indentation(const std::u32string& s)
{
    // Only the space character counts as a blank here; a tab ends the indentation like any other
    // character.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ') return int(i);
    return -1;
}

std::u32string TrimRight32(std::u32string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Line breaks of any kind become CR LF, so that offsets count two for each.
std::u32string NormalizeBreaks(const std::u32string& s)
{
    std::u32string r;
    r.reserve(s.size());
    // A CR LF pair stays one pair, and a lone CR or LF becomes a pair; for example "a\nb\rc"
    // becomes "a\r\nb\r\nc".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            r += U"\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            r += U"\r\n";
        } else {
            r += s[i];
        }
    }
    return r;
}

// The words are split on commas by SetSyntaxType and handed one at a time to the parser's keyword
// list.
const char* const SqlKeywords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,call,cast,"
    "check,column,commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,"
    "database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,escape,"
    "exception,execute,exists,exit,external,extract,filter,for,foreign,from,full,function,generator,grant,group,"
    "having,if,in,inactive,index,inner,insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,"
    "of,on,only,or,order,outer,parameter,password,plan,position,primary,privileges,procedure,protected,read,"
    "retain,returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,some,suspend,table,then,to,"
    "transaction,trigger,uncommitted,union,unique,update,user,using,values,view,wait,when,where,while,with,work";

}  // namespace

// ==== the editing model =========================================================================

TfrxSyntaxText::TfrxSyntaxText() : FLines(std::make_unique<TStringList>()), FParser(std::make_unique<TfsParser>())
{
    // The slot index is the bookmark number and the value is its zero-based line; -1 marks an
    // unset slot.
    FBookmarks.fill(-1);
    FLines->Add("");
    // Every list change goes through LinesChanged, which resets the editor only for changes made
    // from outside.
    FLines->OnChange = [this](TObject*) { LinesChanged(); };
    // The editing code reads and writes the clipboard only through these two members, never
    // through Clipboard directly.
    ReadClipboard = [] { return Clipboard()->AsText(); };
    WriteClipboard = [](const std::string& s) { Clipboard()->SetAsText(s); };
    UpdateView();
}

TfrxSyntaxText::~TfrxSyntaxText() { FLines->OnChange = nullptr; }

std::u32string TfrxSyntaxText::Line(int y) const
{
    // Out-of-range lines read as empty, so callers can look at y - 1 or y + 1 without checks.
    if (y < 1 || y > FLines->Count()) return std::u32string();
    return ToU32((*FLines)[y - 1]);
}

// The length is counted in code points, not UTF-8 bytes, which is the unit of every column in this
// class.
int TfrxSyntaxText::LineLength(int y) const { return int(Line(y).size()); }

// Lines are joined with CR LF and no break follows the last one, which matches the offsets Offset
// and PosOf compute.
std::string TfrxSyntaxText::Text() const
{
    std::string r;
    for (int i = 0; i < FLines->Count(); ++i) {
        if (i) r += "\r\n";
        r += (*FLines)[i];
    }
    return r;
}

std::u32string TfrxSyntaxText::AllText() const { return ToU32(Text()); }

void TfrxSyntaxText::SetAllText(const std::u32string& text)
{
    // An empty text is one empty line; a final line break leaves an empty last line.
    std::string u8 = ToU8(text);
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        size_t at = u8.find("\r\n", from);
        // Splits only on CR LF; for example "a\r\nb\r\n" gives the three lines "a", "b" and "".
        lines.push_back(u8.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    // The update bracket groups the refill; the OnChange handler still resets only while
    // FExternalChange is set, and the model's own edits run with it cleared.
    FLines->BeginUpdate();
    FLines->Clear();
    for (const std::string& l : lines) FLines->Add(l);
    FLines->EndUpdate();
    // Line numbers no longer match after a refill, so the executable flags are dropped.
    FExecutable.clear();
}

void TfrxSyntaxText::PutLine(int y, const std::u32string& s) { FLines->SetStrings(y - 1, ToU8(s)); }

void TfrxSyntaxText::LinesChanged()
{
    // FResetting stops the list changes made inside Reset from starting another Reset.
    if (FExternalChange && !FResetting) Reset();
}

void TfrxSyntaxText::Reset()
{
    FResetting = true;
    FExternalChange = false;
    // An emptied list gets its one empty line back, so the caret always has a line.
    if (FLines->Count() == 0) FLines->Add("");
    FExecutable.clear();
    UpdateView();
    FUndoArmed = true;
    // Undo history is dropped, so a text set from outside can never be undone back to the previous
    // one.
    FUndo.clear();
    FCaretX = FCaretY = 1;
    FOffsetX = FOffsetY = 0;
    // A zero start column is how this class marks that no selection exists.
    FSelStartX = 0;
    FResetting = false;
    // Called after FResetting is cleared, so the usual repaint and OnChangePos notification follow
    // the reset.
    SetCaretPos(1, 1);
}

void TfrxSyntaxText::SetLines(TStrings* lines)
{
    // If Assign reports a change, LinesChanged resets and clears the flag; if it reports none, the
    // flag survives and the check below resets. Either way the editor resets once.
    FExternalChange = true;
    FLines->Assign(lines);
    if (FExternalChange) Reset();   // an identical text tells no change
}

void TfrxSyntaxText::SetText(const std::string& text)
{
    // The text is split into lines by TStringList itself before it is assigned.
    TStringList l;
    l.SetText(text);
    SetLines(&l);
}

TStrings* TfrxSyntaxText::GetLines()
{
    // The flag is cleared so that trimming the lines in place does not reset the editor.
    FExternalChange = false;
    for (int i = 0; i < FLines->Count(); ++i) {
        std::string s = (*FLines)[i];
        // Trailing spaces are removed; for example "ab  " becomes "ab", and a line of spaces only
        // becomes "".
        size_t end = s.find_last_not_of(' ');
        std::string t = end == std::string::npos ? std::string() : s.substr(0, end + 1);
        if (t != s) FLines->SetStrings(i, t);
    }
    // Set again so that changes the caller later makes through the returned list reset the editor.
    FExternalChange = true;
    return FLines.get();
}

int TfrxSyntaxText::Offset(int x, int y) const
{
    int off = 0;
    // Each earlier line adds its length plus two for CR LF. For lines "ab" and "cde", Offset(2, 2)
    // = (2 + 2) + 2 = 6, which is the 'd' in "ab\r\ncde" counted from 1.
    for (int i = 1; i < y && i <= FLines->Count(); ++i) off += LineLength(i) + 2;
    return off + x;
}

TPoint TfrxSyntaxText::PosOf(int offset) const
{
    int y = 1;
    int rest = offset;
    const int count = FLines->Count();
    while (y < count) {
        int len = LineLength(y);
        // A rest of length plus one is the position just after the line's last character, so the
        // break itself maps to the end of the earlier line.
        if (rest <= len + 1) break;
        rest -= len + 2;
        ++y;
    }
    return ::Point(std::max(rest, 1), y);
}

int TfrxSyntaxText::GetCaretOffset() const { return Offset(FCaretX, FCaretY); }

void TfrxSyntaxText::SetVisible(int cols, int rows)
{
    // Zero rows or columns turn off the scrolling that follows the caret in SetCaretPos.
    FVisibleCols = std::max(0, cols);
    FVisibleRows = std::max(0, rows);
}

void TfrxSyntaxText::SetOffsets(int offsetX, int offsetY)
{
    // The vertical offset may reach the line count, leaving the view scrolled below the last line.
    FOffsetX = std::clamp(offsetX, 0, MaxLineLength);
    FOffsetY = std::clamp(offsetY, 0, FLines->Count());
    Repaint();
}

void TfrxSyntaxText::Repaint()
{
    if (OnRepaint) OnRepaint();
}

void TfrxSyntaxText::SetMessage(const std::string& m)
{
    FMessage = m;
    Repaint();
}

void TfrxSyntaxText::SetCaretPos(int x, int y)
{
    // Any caret move clears the message bar.
    if (!FMessage.empty()) SetMessage("");
    // The caret may stand past the end of its line, up to MaxLineLength; edits there pad the line
    // with spaces.
    FCaretX = std::clamp(x, 1, MaxLineLength);
    FCaretY = std::clamp(y, 1, std::max(1, FLines->Count()));
    if (FVisibleCols > 0 && FVisibleRows > 0) {
        const int count = FLines->Count();
        // After deletions the top line is pulled back inside the text before the caret is brought
        // into view.
        if (FOffsetY > count - 1) FOffsetY = std::max(0, count - 1);
        // Scrolls just enough to make the caret the last visible column; for example with 80
        // visible columns, offset 0 and caret 85, the offset becomes 5.
        if (FCaretX > FOffsetX + FVisibleCols) FOffsetX += FCaretX - (FOffsetX + FVisibleCols);
        else if (FCaretX <= FOffsetX) FOffsetX = FCaretX - 1;
        // The line is brought into view in the same placement.
        if (FCaretY > FOffsetY + FVisibleRows) FOffsetY += FCaretY - (FOffsetY + FVisibleRows);
        else if (FCaretY <= FOffsetY) FOffsetY = FCaretY - 1;
    }
    Repaint();
    // The model passes no sender; the memo passes itself on in its own OnChangePos.
    if (OnChangePos) OnChangePos(nullptr);
}

void TfrxSyntaxText::SetSelection(int startX, int startY, int endX, int endY)
{
    // The ends are stored as given, possibly reversed; readers order them with Ordered.
    FSelStartX = startX;
    FSelStartY = startY;
    FSelEndX = endX;
    FSelEndY = endY;
    Repaint();
}

void TfrxSyntaxText::ClearSelection()
{
    FSelStartX = 0;
    Repaint();
}

namespace {
// A pair of caret positions with the first not after the second.
struct TRange {
    int X1, Y1, X2, Y2;
};
TRange Ordered(int sx, int sy, int ex, int ey)
{
    // Positions compare as y * 1024 + x; for example (5, 2) gives 2053 and (3, 1) gives 1027, so
    // those two ends are swapped.
    if (long(sy) * 1024 + sx > long(ey) * 1024 + ex) return {ex, ey, sx, sy};
    return {sx, sy, ex, ey};
}
}  // namespace

bool TfrxSyntaxText::InSelection(int x, int y) const
{
    if (!HasSelection()) return false;
    TRange r = Ordered(FSelStartX, FSelStartY, FSelEndX, FSelEndY);
    long p = long(y) * 1024 + x;
    // The range is half-open: the start cell is selected and the end cell is not.
    return p >= long(r.Y1) * 1024 + r.X1 && p < long(r.Y2) * 1024 + r.X2;
}

std::string TfrxSyntaxText::GetSelText() const
{
    if (!HasSelection()) return std::string();
    TRange r = Ordered(FSelStartX, FSelStartY, FSelEndX, FSelEndY);
    // A start past the end of its line and its break moves to column 1 of the next line, so the
    // break is not copied.
    if (r.X1 > LineLength(r.Y1) + 1 && r.Y1 < FLines->Count()) {
        r.X1 = 1;
        ++r.Y1;
    }
    // Columns in the blank area past a line end are clamped to just after its last character.
    r.X1 = std::min(r.X1, LineLength(r.Y1) + 1);
    r.X2 = std::min(r.X2, LineLength(r.Y2) + 1);
    int a = Offset(r.X1, r.Y1), b = Offset(r.X2, r.Y2);
    if (b <= a) return std::string();
    std::u32string all = AllText();
    // Offsets count from 1, hence a - 1. For lines "ab" and "cde" with selection (2, 1) to (3, 2),
    // a = 2 and b = 7, giving "b\r\ncd".
    return ToU8(all.substr(size_t(a - 1), size_t(b - a)));
}

void TfrxSyntaxText::StoreUndo()
{
    // A snapshot is the caret as two 5-wide numbers followed by the whole text; for example caret
    // (3, 12) gives "    3   12" and then the text.
    FUndo.push_back(Format("%5d%5d", {FCaretX, FCaretY}) + Text());
    // Only the newest UndoDepth snapshots are kept; the oldest one is dropped first.
    if (int(FUndo.size()) > UndoDepth) FUndo.erase(FUndo.begin());
    // Disarming makes the following edits share this snapshot until some action arms undo again.
    FUndoArmed = false;
}

void TfrxSyntaxText::Undo()
{
    FUndoArmed = true;
    if (FUndo.empty()) return;
    // Cleared so that refilling the list does not count as an outside change, which would reset
    // and empty the undo stack.
    FExternalChange = false;
    std::string snap = FUndo.back();
    FUndo.pop_back();
    // The caret numbers fall back to 1 if they do not parse.
    int x = StrToIntDef(Trim(snap.substr(0, 5)), 1), y = StrToIntDef(Trim(snap.substr(5, 5)), 1);
    SetAllText(ToU32(snap.substr(10)));
    FSelStartX = 0;
    SetCaretPos(x, y);
    UpdateView();
    if (OnChange) OnChange(nullptr);
}

void TfrxSyntaxText::Changed()
{
    Modified = true;
    if (OnChange) OnChange(nullptr);
    UpdateView();
}

void TfrxSyntaxText::SetSelText(const std::string& text)
{
    // A snapshot is taken only when armed, so a run of typed characters shares one undo step.
    if (FUndoArmed) StoreUndo();
    TRange r = HasSelection() ? Ordered(FSelStartX, FSelStartY, FSelEndX, FSelEndY)
                              : TRange{FCaretX, FCaretY, FCaretX, FCaretY};
    // Notes whether the selection is exactly the last Find match, so that Find can resume after
    // the replacement text.
    const bool replacingFound = HasSelection() && FFoundLength > 0 && Offset(r.X1, r.Y1) == FFoundAt &&
                                Offset(r.X2, r.Y2) == FFoundAt + FFoundLength;
    r.X2 -= 1;   // the end is exclusive
    std::u32string startLine = Line(r.Y1);
    // When the caret stands past the line end, the line is padded with spaces first; for example
    // "ab" with caret 5 becomes "ab  ", so the insertion lands at column 5.
    if (int(startLine.size()) < r.X1 - 1) {
        startLine.append(size_t(r.X1 - 1) - startLine.size(), U' ');
        PutLine(r.Y1, startLine);
    }
    r.X2 = std::min(r.X2, LineLength(r.Y2));
    const int oldCaretY = FCaretY;
    std::u32string all = AllText();
    const int so = Offset(r.X1, r.Y1), eo = Offset(r.X2, r.Y2);
    // With no selection the inclusive end is one before the start, so eo < so and nothing is
    // erased.
    if (eo >= so) all.erase(size_t(so - 1), size_t(eo - so + 1));
    // Inserted text gets CR LF breaks so that the offsets and SetAllText's splitting agree.
    std::u32string ins = NormalizeBreaks(ToU32(text));
    all.insert(size_t(so - 1), ins);
    SetAllText(all);
    // The caret goes just after the inserted text, found by mapping the end offset back to a
    // column and line.
    TPoint p = PosOf(so + int(ins.size()));
    CorrectBookmarks(oldCaretY, p.Y - oldCaretY);
    FSelStartX = 0;
    if (replacingFound) FResumeAt = so + int(ins.size());
    // Any edit forgets the last match.
    FFoundLength = 0;
    SetCaretPos(p.X, p.Y);
    Changed();
}

// ---- colouring ---------------------------------------------------------------------------------

void TfrxSyntaxText::SetSyntaxType(const std::string& name)
{
    FSyntaxType = name;
    // Only the keywords are emptied; the other settings stay until named again.
    TfsParser keep = *FParser;
    FParser->Reset();
    FParser->CommentLine1 = keep.CommentLine1;
    FParser->CommentLine2 = keep.CommentLine2;
    FParser->CommentBlock1Open = keep.CommentBlock1Open;
    FParser->CommentBlock1Close = keep.CommentBlock1Close;
    FParser->CommentBlock2Open = keep.CommentBlock2Open;
    FParser->CommentBlock2Close = keep.CommentBlock2Close;
    FParser->StringQuotes = keep.StringQuotes;
    FParser->HexSequence = keep.HexSequence;
    if (SameText(name, "SQL")) {
        std::string words = SqlKeywords;
        for (size_t from = 0;;) {
            size_t comma = words.find(',', from);
            // The last word has no comma after it, so npos takes the rest of the list; for example
            // "active,after" adds "active" and then "after".
            FParser->AddKeyword(words.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        FParser->CommentLine1 = "--";
        FParser->CommentLine2 = "";
        // The open and close marks are given as one comma-separated pair.
        FParser->SetCommentBlock1("/*,*/");
        FParser->SetCommentBlock2("");
        FParser->StringQuotes = "\"";
        FParser->HexSequence = "0x";
    } else {
        // Other names take their keywords and settings from frxCodeUtils::ApplyGrammar.
        frxCodeUtils::ApplyGrammar(*FParser, name);
    }
    UpdateView();
}

void TfrxSyntaxText::UpdateView()
{
    // Clearing the flag marks later list changes as the model's own until SetLines or GetLines
    // sets it again.
    FExternalChange = false;
    const std::string text = Text();
    // Attributes per byte first; a character takes the attribute of its first byte.
    std::string attr(text.size(), '1');
    TfsParser& p = *FParser;
    p.SetText(text);
    const int size = p.Size();
    int pos = 1;
    auto mark = [&](int from, int to, char a) {
        // Control bytes such as CR, LF and tab keep their attribute.
        for (int i = from; i < to && i <= size; ++i)
            if ((unsigned char)text[size_t(i - 1)] > 31) attr[size_t(i - 1)] = a;
    };
    while (pos <= size) {
        p.SetPosition(pos);
        p.SkipSpaces();
        // Whatever SkipSpaces passes over takes '3' and is drawn in the comment font; plain blanks
        // look the same in any font.
        mark(pos, p.Position(), '3');
        pos = p.Position();
        if (pos > size) break;
        char a;
        if (!p.GetWord().empty()) {
            a = '4';
            std::string w = text.substr(size_t(pos - 1), size_t(p.Position() - pos));
            // A word is coloured only if the parser's keyword list holds it.
            if (!p.IsKeyword(w)) a = '1';
        } else {
            p.SetPosition(pos);
            if (!p.GetNumber().empty()) {
                a = '6';
            } else {
                p.SetPosition(pos);
                std::string s = p.GetString();
                // The quote test also colours an empty literal, where GetString returns nothing; a
                // single quote is assumed when no quotes are set.
                if (p.Position() > pos && (!s.empty() || text[size_t(pos - 1)] == (p.StringQuotes.empty() ? '\'' : p.StringQuotes[0]))) {
                    a = '5';
                } else {
                    // One character of text (all its bytes).
                    int n = 1;
                    unsigned char c = (unsigned char)text[size_t(pos - 1)];
                    // The lead byte gives the length of the UTF-8 sequence; for example 0xE4
                    // starts a 3-byte character, which is skipped whole.
                    if (c >= 0xF0) n = 4;
                    else if (c >= 0xE0) n = 3;
                    else if (c >= 0xC0) n = 2;
                    p.SetPosition(pos + n);
                    a = '1';
                }
            }
        }
        // Moving at least one byte keeps the loop going even when the parser does not advance.
        int next = std::max(p.Position(), pos + 1);
        mark(pos, next, a);
        pos = next;
    }
    // Per line, one digit per character.
    FColorMap.clear();
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            FColorMap.push_back(cur);
            cur.clear();
            ++i;
            continue;
        }
        // Continuation bytes add no digit, so digit x of a line belongs to code point x; for
        // example the two bytes C3 A9 of "é" give one digit.
        if ((c & 0xC0) == 0x80) continue;   // a continuation byte
        cur += attr[i];
    }
    FColorMap.push_back(cur);
    FColorMap.push_back(" ");
    Repaint();
}

char TfrxSyntaxText::Attribute(int x, int y) const
{
    // Cells outside the map, such as the blank area past a line end, read as plain text.
    if (y < 1 || y > int(FColorMap.size())) return '1';
    const std::string& l = FColorMap[size_t(y - 1)];
    return x >= 1 && x <= int(l.size()) ? l[size_t(x - 1)] : '1';
}

// ---- keys ----------------------------------------------------------------------------------------

void TfrxSyntaxText::AfterNavigation(bool shift)
{
    // With Shift the selection is anchored at the caret position from before the move, unless a
    // selection already exists, in which case only its end follows the caret.
    if (shift) {
        if (!HasSelection()) {
            FSelStartX = FPrevX;
            FSelStartY = FPrevY;
        }
        FSelEndX = FCaretX;
        FSelEndY = FCaretY;
    } else {
        FSelStartX = 0;
    }
    Repaint();
}

bool TfrxSyntaxText::KeyDown(int key, TShiftState shift)
{
    // Key presses mark list changes as the model's own.
    FExternalChange = false;
    // The caret before the key is the anchor AfterNavigation uses for a new Shift selection.
    FPrevX = FCaretX;
    FPrevY = FCaretY;
    const bool ctrl = shift.Contains(ssCtrl), sh = shift.Contains(ssShift), alt = shift.Contains(ssAlt);
    const bool onlyCtrl = ctrl && !sh && !alt, ctrlShift = ctrl && sh && !alt;
    const int count = FLines->Count();
    switch (key) {
    case VK_BACK:
        Backspace();
        // Arming after Backspace, Tab and Enter makes each of them its own undo step, unlike typed
        // characters.
        FUndoArmed = true;
        return true;
    case VK_TAB:
        SmartTab();
        FUndoArmed = true;
        return true;
    case VK_RETURN:
        // Return with any modifier does nothing but still counts as handled.
        if (!sh && !ctrl && !alt) Enter();
        FUndoArmed = true;
        return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        int x = FCaretX, y = FCaretY;
        switch (key) {
        case VK_PRIOR:
            if (FOffsetY > FVisibleRows) {
                FOffsetY -= FVisibleRows - 1;
                y -= FVisibleRows - 1;
            } else if (FOffsetY < 1) {
                y = 1;
            } else {
                y -= FOffsetY;
                FOffsetY = 0;
            }
            break;
        case VK_NEXT:
            if (FOffsetY + FVisibleRows < count) {
                // PageDown scrolls by one page less a line; at the end of the text the caret goes
                // to the last line and that line goes to the top of the view.
                FOffsetY += FVisibleRows - 1;
                y += FVisibleRows - 1;
            } else {
                y = count;
                FOffsetY = std::max(0, count - 1);
            }
            break;
        case VK_END:
            if (ctrl) y = count;
            // End goes just after the last non-blank character, ignoring trailing spaces.
            x = int(TrimRight32(Line(y)).size()) + 1;
            break;
        case VK_HOME:
            x = 1;
            if (ctrl) y = 1;
            break;
        case VK_LEFT:
            if (ctrl) {
                // WordLeft and WordRight set the caret fields directly; SetCaretPos below then
                // scrolls and repaints.
                WordLeft();
                x = FCaretX;
                y = FCaretY;
            } else {
                x = std::max(1, x - 1);
            }
            break;
        case VK_RIGHT:
            if (ctrl) {
                WordRight();
                x = FCaretX;
                y = FCaretY;
            } else {
                // Right may move into the blank area past the line end.
                x = std::min(MaxLineLength, x + 1);
            }
            break;
        case VK_UP: y = std::max(1, y - 1); break;
        case VK_DOWN: y = std::min(count, y + 1); break;
        }
        SetCaretPos(x, y);
        AfterNavigation(sh);
        FUndoArmed = true;
        return true;
    }
    case VK_INSERT:
        // Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts.
        if (ctrl) CopyToClipboard();
        else if (sh) PasteFromClipboard();
        FUndoArmed = true;
        return true;
    case VK_DELETE:
        if (sh) CutToClipboard();
        else DeleteKey();
        FUndoArmed = true;
        return true;
    default: break;
    }
    // These keys are acted on but return false, so the memo leaves the key code as it was.
    if (onlyCtrl && key == 'A') {
        SelectAll();
    } else if (onlyCtrl && key == 'Y') {
        FUndoArmed = true;
        DeleteLine();
    } else if (onlyCtrl && key >= '0' && key <= '9') {
        GotoBookmark(key - '0');
    } else if (ctrlShift && key >= '0' && key <= '9') {
        ToggleBookmark(key - '0');
    }
    return false;
}

void TfrxSyntaxText::KeyChar(char32_t ch)
{
    // Control characters for copy, block indent and unindent (only with a selection), paste, cut
    // and undo are handled before the printable check.
    switch (ch) {
    case 3: CopyToClipboard(); return;
    case 9: if (HasSelection()) IndentBlock(true); return;
    case 21: if (HasSelection()) IndentBlock(false); return;
    case 22: PasteFromClipboard(); return;
    case 24: CutToClipboard(); return;
    case 26: Undo(); return;
    default: break;
    }
    // Other control characters and DEL insert nothing.
    if (ch < 32 || ch == 127) return;
    SetSelText(ToU8(std::u32string(1, ch)));
    FUndoArmed = false;   // a run of typed characters is one undo step
}

void TfrxSyntaxText::DeleteSelectionOrChar(bool backwards)
{
    if (HasSelection()) {
        SetSelText("");
        return;
    }
    // Backwards means the character left of the caret.
    int x = backwards ? FCaretX - 1 : FCaretX;
    // No character there, because the caret is at column 1 or past the line end: Backspace only
    // moves the caret one left, for example from 5 to 4 on "ab".
    if (x < 1 || x > LineLength(FCaretY)) {
        if (backwards) SetCaretPos(std::max(1, FCaretX - 1), FCaretY);
        return;
    }
    // A one-character selection lets SetSelText do the deletion, with its undo, bookmark and
    // colouring steps.
    FSelStartX = x;
    FSelStartY = FCaretY;
    FSelEndX = x + 1;
    FSelEndY = FCaretY;
    SetSelText("");
}

void TfrxSyntaxText::Backspace()
{
    if (HasSelection()) {
        SetSelText("");
        return;
    }
    const int y = FCaretY;
    // At column 1 the line joins the previous one, whose trailing blanks are dropped first; the
    // caret lands at the join.
    if (FCaretX == 1) {
        if (y == 1) return;
        if (FUndoArmed) StoreUndo();
        std::u32string prev = TrimRight32(Line(y - 1));
        int joinAt = int(prev.size()) + 1;
        PutLine(y - 1, prev + Line(y));
        // The list index is zero-based, so index y - 1 is the current line y.
        FLines->Delete(y - 1);
        FExecutable.clear();
        CorrectBookmarks(y, -1);
        SetCaretPos(joinAt, y - 1);
        Changed();
        return;
    }
    std::u32string line = Line(y);
    int ind = Indentation(line);
    // The caret is within the leading blanks, or the line is blank.
    const bool atIndent = ind < 0 || FCaretX - 1 <= ind;
    if (atIndent) {
        // Back to the indentation of the nearest earlier line indented less.
        int target = FCaretX - 1;
        // For example, with the caret at column 9 and earlier lines indented 8 and then 4, the
        // target is column 5 and four blanks go; with no such line only one blank goes.
        for (int k = y - 1; k >= 1; --k) {
            int i = Indentation(Line(k));
            if (i >= 0 && i < FCaretX - 1) {
                target = i + 1;
                break;
            }
        }
        FSelStartX = target;
        FSelStartY = y;
        FSelEndX = FCaretX;
        FSelEndY = y;
        // When the target is past the line's text there are no characters to remove, so only the
        // caret moves.
        if (target - 1 >= int(line.size())) {
            // Only blank area right of the text: nothing to delete.
            FSelStartX = 0;
            SetCaretPos(target, y);
            return;
        }
        SetSelText("");
        return;
    }
    DeleteSelectionOrChar(true);
}

void TfrxSyntaxText::SmartTab()
{
    int n = 0;
    // Searches upward for the first line whose trimmed length reaches the caret column. From that
    // column it skips blanks, or a word and then blanks, and inserts as many spaces as it skipped.
    // Under "if  x then" with the caret at column 1, four spaces move the caret under 'x'; with no
    // such line no spaces are inserted.
    for (int k = FCaretY - 1; k >= 1; --k) {
        std::u32string l = TrimRight32(Line(k));
        if (int(l.size()) < FCaretX) continue;
        int i = FCaretX - 1;
        if (l[size_t(i)] == ' ') {
            while (i < int(l.size()) && l[size_t(i)] == ' ') ++i;
        } else {
            while (i < int(l.size()) && l[size_t(i)] != ' ') ++i;
            while (i < int(l.size()) && l[size_t(i)] == ' ') ++i;
        }
        n = i - (FCaretX - 1);
        break;
    }
    SetSelText(std::string(size_t(n), ' '));
}

void TfrxSyntaxText::Enter()
{
    // A selection is deleted first and may take its own undo snapshot.
    if (HasSelection()) SetSelText("");
    if (FUndoArmed) StoreUndo();
    const int y = FCaretY, x = FCaretX;
    std::u32string line = Line(y);
    // The whole right part goes to the new line, however long.
    std::u32string left = x - 1 < int(line.size()) ? line.substr(0, size_t(x - 1)) : line;
    std::u32string right = x - 1 < int(line.size()) ? line.substr(size_t(x - 1)) : std::u32string();
    PutLine(y, left);
    // Insert at zero-based index y puts the new line right after line y.
    FLines->Insert(y, ToU8(right));
    FExecutable.clear();
    // Splitting at column 1 pushes the whole line down, so a mark on that line moves too;
    // otherwise only marks below it move.
    CorrectBookmarks(x == 1 ? y - 1 : y, 1);
    SetCaretPos(1, y + 1);
    int ind = Indentation(left);
    // The new line copies the left part's indentation; when that part is blank the caret keeps its
    // column. For example Enter at column 8 of "    foo" gives four spaces.
    int blanks = ind < 0 ? x - 1 : ind;
    Modified = true;
    if (blanks > 0) SetSelText(std::string(size_t(blanks), ' '));
    else Changed();
}

void TfrxSyntaxText::DeleteKey()
{
    if (HasSelection()) {
        SetSelText("");
        return;
    }
    const int y = FCaretY;
    std::u32string line = Line(y);
    bool textAhead = false;
    // Any non-blank at or after the caret means Delete removes a single character.
    for (int i = FCaretX - 1; i < int(line.size()) && !textAhead; ++i) textAhead = line[size_t(i)] != ' ';
    if (textAhead) {
        DeleteSelectionOrChar(false);
        return;
    }
    // On the last line there is nothing to join.
    if (y >= FLines->Count()) return;
    if (FUndoArmed) StoreUndo();
    // The line is padded to the caret column, so the joined text starts where the caret stood; for
    // example "ab" with caret 5 becomes "ab  " and then the next line, trimmed on the right.
    if (int(line.size()) < FCaretX - 1) line.append(size_t(FCaretX - 1) - line.size(), U' ');
    PutLine(y, line + TrimRight32(Line(y + 1)));
    FLines->Delete(y);
    FExecutable.clear();
    CorrectBookmarks(y, -1);
    SetCaretPos(FCaretX, y);
    Changed();
}

void TfrxSyntaxText::DeleteLine()
{
    if (FUndoArmed) StoreUndo();
    const int y = FCaretY;
    // On the last line the text is emptied rather than removed, so the list keeps a line.
    if (y >= FLines->Count()) {
        PutLine(y, U"");
        SetCaretPos(1, y);
    } else {
        // Otherwise the line at zero-based y - 1 is removed and the caret keeps its column on the
        // line that moves up.
        FLines->Delete(y - 1);
        FExecutable.clear();
        CorrectBookmarks(y, -1);
        SetCaretPos(FCaretX, y);
    }
    FSelStartX = 0;
    Changed();
}

void TfrxSyntaxText::SelectAll()
{
    const int last = FLines->Count();
    FSelStartX = 1;
    FSelStartY = 1;
    // The selection ends after the last non-blank of the last line, and the caret goes there.
    FSelEndX = int(TrimRight32(Line(last)).size()) + 1;
    FSelEndY = last;
    SetCaretPos(FSelEndX, last);
}

void TfrxSyntaxText::WordLeft()
{
    int y = FCaretY;
    std::u32string line = Line(y);
    // A caret past the line end is first pulled to just after the last character.
    int x = std::min(FCaretX, int(line.size()) + 1);
    while (x > 1 && !IsWordChar(line[size_t(x - 2)])) --x;
    // When only separators lie to the left, the caret goes to the end of the previous line; for
    // example in "foo bar" column 5 goes to 1 and column 8 goes to 5.
    if (x == 1) {
        if (y > 1) {
            --y;
            x = LineLength(y) + 1;
        }
    } else {
        while (x > 1 && IsWordChar(line[size_t(x - 2)])) --x;
    }
    FCaretX = x;
    FCaretY = y;
}

void TfrxSyntaxText::WordRight()
{
    int y = FCaretY, x = FCaretX;
    std::u32string line = Line(y);
    // At or past the line end the caret goes to the first word character of the next line;
    // otherwise it skips the rest of the word and the separators after it, so column 1 of "foo
    // bar" goes to 5.
    if (x > int(line.size())) {
        if (y < FLines->Count()) {
            ++y;
            line = Line(y);
            int i = 0;
            while (i < int(line.size()) && !IsWordChar(line[size_t(i)])) ++i;
            x = i + 1;
        } else {
            // Past the end of the last line the caret stays at its end.
            x = int(line.size()) + 1;
        }
    } else {
        int i = x - 1;
        while (i < int(line.size()) && IsWordChar(line[size_t(i)])) ++i;
        while (i < int(line.size()) && !IsWordChar(line[size_t(i)])) ++i;
        x = i + 1;
    }
    FCaretX = x;
    FCaretY = y;
}

void TfrxSyntaxText::IndentBlock(bool indent)
{
    TRange r = Ordered(FSelStartX, FSelStartY, FSelEndX, FSelEndY);
    int last = r.Y2;
    // A selection ending at column 1 of a later line leaves that line out.
    if (FSelEndX == 1 && last > r.Y1) --last;
    // Block indenting always takes a snapshot, armed or not.
    StoreUndo();
    // Unindenting removes at most two blanks, and fewer if any non-blank line has less; for
    // example lines indented 4 and 1 each lose one. Blank lines are left alone.
    int remove = 2;
    if (!indent)
        for (int y = r.Y1; y <= last; ++y) {
            int i = Indentation(Line(y));
            if (i >= 0) remove = std::min(remove, i);
        }
    for (int y = r.Y1; y <= last; ++y) {
        std::u32string l = Line(y);
        if (indent) {
            PutLine(y, U"  " + l);
        } else if (Indentation(l) >= 0) {
            PutLine(y, l.substr(size_t(remove)));
        }
    }
    FExecutable.clear();
    Changed();
}

void TfrxSyntaxText::ToggleBookmark(int n)
{
    // Bookmarks hold zero-based lines.
    const int line = FCaretY - 1;
    // A free line takes number n, taking it away from any other line; a line holding n loses it; a
    // line holding another number is left as it is.
    int has = GetBookmark(line);
    if (has < 0) SetBookmark(line, n);
    else if (has == n) DeleteBookmark(n);
    Repaint();
}

// ---- mouse -----------------------------------------------------------------------------------------

void TfrxSyntaxText::MousePress(int x, int y)
{
    // A click ends the current undo step and drops the selection.
    FUndoArmed = true;
    FSelStartX = 0;
    SetCaretPos(x, y);
}

void TfrxSyntaxText::MouseDrag(int x, int y)
{
    // The caret before the drag step is the selection anchor when none exists yet.
    FPrevX = FCaretX;
    FPrevY = FCaretY;
    SetCaretPos(x, y);
    AfterNavigation(true);
}

void TfrxSyntaxText::DoubleClick()
{
    // The word under the clicked cell: back to its start, then over it.
    std::u32string line = Line(FCaretY);
    int x = FCaretX;
    // Only a click on a word character selects; for example at column 4 of "a foo" the selection
    // runs from 3 to 6 ("foo") and the caret goes after it.
    if (x < 1 || x > int(line.size()) || !IsWordChar(line[size_t(x - 1)])) return;
    while (x > 1 && IsWordChar(line[size_t(x - 2)])) --x;
    int e = x;
    while (e <= int(line.size()) && IsWordChar(line[size_t(e - 1)])) ++e;
    FSelStartX = x;
    FSelStartY = FCaretY;
    FSelEndX = e;
    FSelEndY = FCaretY;
    SetCaretPos(e, FCaretY);
}

// ---- clipboard -------------------------------------------------------------------------------------

void TfrxSyntaxText::CopyToClipboard()
{
    if (HasSelection() && WriteClipboard) WriteClipboard(GetSelText());
}

void TfrxSyntaxText::CutToClipboard()
{
    if (!HasSelection()) return;
    CopyToClipboard();
    SetSelText("");
}

void TfrxSyntaxText::PasteFromClipboard()
{
    std::string t = ReadClipboard ? ReadClipboard() : std::string();
    // An empty clipboard with a selection deletes the selection; with no selection it does
    // nothing.
    if (!t.empty() || HasSelection()) SetSelText(t);
}

// ---- find ------------------------------------------------------------------------------------------

bool TfrxSyntaxText::Find(const std::string& text, bool matchCase, int& position)
{
    if (text.empty()) return false;
    // The position is a 1-based offset into the text with CR LF breaks.
    int from = std::max(position, 1);
    // After the found text was replaced, go on after its replacement, so
    // that a replacement holding the searched text is not found again.
    if (FResumeAt > 0 && position == FFoundReturned) from = FResumeAt;
    FResumeAt = 0;
    std::u32string all = AllText(), what = ToU32(text);
    if (!matchCase) {
        // Both sides are upper-cased per code point, which keeps lengths and offsets equal to the
        // original text.
        for (char32_t& c : all) c = char32_t(std::towupper(wint_t(c)));
        for (char32_t& c : what) c = char32_t(std::towupper(wint_t(c)));
    }
    if (from > int(all.size())) return false;
    size_t at = all.find(what, size_t(from - 1));
    if (at == std::u32string::npos) return false;
    const int start = int(at) + 1;
    // Setting position one past the match start lets a repeated call find the next match,
    // overlapping ones included.
    position = start + 1;
    // For lines "ab" and "cde", finding "cd" gives start 5, selecting (1, 2) to (3, 2), with
    // position becoming 6.
    TPoint a = PosOf(start), b = PosOf(start + int(what.size()));
    FSelStartX = a.X;
    FSelStartY = a.Y;
    FSelEndX = b.X;
    FSelEndY = b.Y;
    SetCaretPos(a.X, a.Y);
    FFoundAt = start;
    FFoundLength = int(what.size());
    // The returned position is remembered so that only the caller's next call, with that same
    // value, resumes after a replacement.
    FFoundReturned = position;
    Repaint();
    return true;
}

// ---- marks -----------------------------------------------------------------------------------------

int TfrxSyntaxText::GetBookmark(int line) const
{
    // A line holding several numbers reports the lowest.
    for (int i = 0; i < 10; ++i)
        if (FBookmarks[size_t(i)] == line) return i;
    return -1;
}

void TfrxSyntaxText::SetBookmark(int line, int number)
{
    if (number < 0 || number > 9) return;
    // The same line may hold several numbers; setting a number moves it from any line it had.
    FBookmarks[size_t(number)] = line;
    Repaint();
}

void TfrxSyntaxText::DeleteBookmark(int number)
{
    if (number < 0 || number > 9) return;
    FBookmarks[size_t(number)] = -1;
    Repaint();
}

void TfrxSyntaxText::GotoBookmark(int number)
{
    if (number < 0 || number > 9 || FBookmarks[size_t(number)] < 0) return;
    SetCaretPos(1, FBookmarks[size_t(number)] + 1);
}

void TfrxSyntaxText::CorrectBookmarks(int line, int delta)
{
    if (delta == 0) return;
    for (int& b : FBookmarks)
        if (b >= line) b += delta;
}

void TfrxSyntaxText::SetExecutableLine(int line, bool flag)
{
    if (line < 1 || line > FLines->Count()) return;
    // The flags grow lazily to the line count with false; edits that add or remove lines clear
    // them.
    if (int(FExecutable.size()) < FLines->Count()) FExecutable.resize(size_t(FLines->Count()), false);
    FExecutable[size_t(line - 1)] = flag;
}

bool TfrxSyntaxText::IsExecutableLine(int line) const
{
    return line >= 1 && line <= int(FExecutable.size()) && FExecutable[size_t(line - 1)];
}

// ==== the window ===============================================================================

namespace {
// Characters that take two cells on the screen.
bool IsWide(char32_t c)
{
    // Paint, CaretPixel and CellAt all use this same test, so drawn cells, the caret and mouse
    // hits agree.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}
}  // namespace

TfrxSyntaxMemo::TfrxSyntaxMemo(TComponent* owner)
    : TfrxScrollWin(owner), FText(std::make_unique<TfrxSyntaxText>()), FCommentFont(std::make_unique<TFont>()),
      FKeywordFont(std::make_unique<TFont>()), FStringFont(std::make_unique<TFont>()),
      FNumberFont(std::make_unique<TFont>())
{
    SetTabStop(true);
    SetCursor(crIBeam);
    Font()->SetName("Courier New");
    Font()->SetSize(10);
    SetColor(clWindow);
    // The model's repaint request becomes a scroll bar update and an invalidation.
    FText->OnRepaint = [this] {
        UpdateScrollBars();
        Invalidate();
    };
    FText->OnChange = [this](TObject*) {
        if (OnChange) OnChange(this);
    };
    FText->OnChangePos = [this](TObject*) {
        if (OnChangePos) OnChangePos(this);
    };
    // The horizontal range is fixed at MaxLineLength columns, not the longest line.
    SetHorzScrollRange(TfrxSyntaxText::MaxLineLength);
    MeasureFont();
}

TfrxSyntaxMemo::~TfrxSyntaxMemo()
{
    // The hooks capture this, so they are cleared before the model, a member, is destroyed.
    FText->OnRepaint = nullptr;
    FText->OnChange = nullptr;
    FText->OnChangePos = nullptr;
}

void TfrxSyntaxMemo::MeasureFont()
{
    // The four colouring fonts follow the base font's name and size and differ only in colour and
    // style.
    auto copy = [this](TFont* f, TColor c, TFontStyles st) {
        f->SetName(Font()->Name());
        f->SetSize(Font()->Size());
        f->SetColor(c);
        f->SetStyle(st);
    };
    copy(FCommentFont.get(), clNavy, {fsItalic});
    copy(FKeywordFont.get(), clWindowText, {fsBold});
    copy(FStringFont.get(), clNavy, {});
    copy(FNumberFont.get(), clGreen, {});
    TBitmap b;
    b.SetSize(1, 1);
    // Cells are measured with the bold keyword font, so they are wide enough for every style.
    b.Canvas()->Font()->Assign(FKeywordFont.get());
    FCharWidth = std::max(1, b.Canvas()->TextWidth("W"));
    // One pixel is added between rows.
    FCharHeight = std::max(1, b.Canvas()->TextHeight("Wg") + 1);
    // Only the font name is checked to decide this.
    FIsMonospace = UpperCase(Font()->Name()).find("COURIER NEW") != std::string::npos;
    // Resize recomputes how many rows and columns fit.
    Resize();
}

void TfrxSyntaxMemo::CMFontChanged(TMessage& m)
{
    // The inherited handling runs first so that Font() already holds the new font when it is
    // measured.
    inherited::Dispatch(m);
    MeasureFont();
    Invalidate();
}

void TfrxSyntaxMemo::Resize()
{
    TfrxScrollWin::Resize();
    // For example, a 630-pixel client with a 30-pixel gutter and 8-pixel cells shows 75 columns.
    FText->SetVisible((ClientWidth() - FGutterWidth) / std::max(1, FCharWidth), ClientHeight() / std::max(1, FCharHeight));
    UpdateScrollBars();
}

void TfrxSyntaxMemo::UpdateScrollBars()
{
    // The flag stops re-entry: moving a bar calls SetOffsets, which repaints, which calls back
    // here.
    if (FSyncingBars) return;
    FSyncingBars = true;
    SetVertScrollRange(FText->Lines()->Count());
    SetVertPageSize(FText->VisibleRows());
    SetHorzPageSize(FText->VisibleCols());
    SetVertScrollPos(FText->OffsetY());
    SetHorzScrollPos(FText->OffsetX());
    FSyncingBars = false;
}

void TfrxSyntaxMemo::HorzPositionChanged(int)
{
    if (FSyncingBars) return;
    FSyncingBars = true;
    // The bar's new position goes to the model, which repaints; the flag keeps that repaint from
    // writing positions back to the bars.
    FText->SetOffsets(HorzPosition(), FText->OffsetY());
    FSyncingBars = false;
    Invalidate();
}

void TfrxSyntaxMemo::VertPositionChanged(int)
{
    if (FSyncingBars) return;
    FSyncingBars = true;
    FText->SetOffsets(FText->OffsetX(), VertPosition());
    FSyncingBars = false;
    Invalidate();
}

void TfrxSyntaxMemo::WMMouseWheel(TMessage& m)
{
    // The wheel moves the vertical bar, so it stops where the bar stops: the
    // last line at the bottom of the window, not blank space below it.
    int delta = int(int16_t(HIWORD(m.WParam)));
    SetVertScrollPos(VertPosition() + (delta > 0 ? -1 : 1));
    m.Result = 1;
}

void TfrxSyntaxMemo::SetSyntaxType(const std::string& name) { FText->SetSyntaxType(name); }

void TfrxSyntaxMemo::SetActiveLine(int line)
{
    FText->ActiveLine = line;
    Invalidate();
}

void TfrxSyntaxMemo::SetRunToLine(int line)
{
    FText->RunToLine = line;
    Invalidate();
}

void TfrxSyntaxMemo::SetExecutableLine(int line, bool flag)
{
    FText->SetExecutableLine(line, flag);
    Invalidate();
}

void TfrxSyntaxMemo::SetShowGutter(bool v)
{
    // The gutter is 30 pixels; the bookmark and line markers drawn in Paint use fixed coordinates
    // inside it.
    FGutterWidth = v ? 30 : 0;
    Resize();
    Invalidate();
}

void TfrxSyntaxMemo::UpdateView() { FText->UpdateView(); }

void TfrxSyntaxMemo::Refresh()
{
    FText->UpdateView();
    Invalidate();
}

int TfrxSyntaxMemo::CellsBefore(const std::u32string& line, int fromCol, int toCol) const
{
    int cells = 0;
    // Counts cells from column fromCol up to, not including, toCol; for example "a字b" from 1 to 3
    // gives 1 + 2 = 3. Columns past the line end count one cell each.
    for (int c = fromCol; c < toCol; ++c) cells += c >= 1 && c <= int(line.size()) && IsWide(line[size_t(c - 1)]) ? 2 : 1;
    return cells;
}

TPoint TfrxSyntaxMemo::CaretPixel() const
{
    // A caret scrolled out to the left gets X = -1, which Paint treats as not drawn.
    if (FText->CaretX() <= FText->OffsetX()) return ::Point(-1, 0);
    std::u32string line = FText->Line(FText->CaretY());
    int x = FCharWidth * CellsBefore(line, FText->OffsetX() + 1, FText->CaretX()) + FGutterWidth;
    return ::Point(x, (FText->CaretY() - FText->OffsetY() - 1) * FCharHeight);
}

TPoint TfrxSyntaxMemo::CellAt(int x, int y) const
{
    int row = std::max(0, y) / std::max(1, FCharHeight) + FText->OffsetY() + 1;
    std::u32string line = FText->Line(row);
    int cell = std::max(0, x - FGutterWidth) / std::max(1, FCharWidth);
    int col = FText->OffsetX() + 1;
    while (cell > 0) {
        int w = col <= int(line.size()) && IsWide(line[size_t(col - 1)]) ? 2 : 1;
        // For example, with "字a" at offset 0, cell 1 is the right half of 字 and gives column 1,
        // while cell 2 gives column 2.
        if (cell < w) break;   // the right half of a wide character is that character
        cell -= w;
        ++col;
    }
    return ::Point(col, row);
}

void TfrxSyntaxMemo::KeyDown(WORD& key, TShiftState shift)
{
    // A key the model handled is zeroed so that it is not processed further.
    if (FText->KeyDown(key, shift)) key = 0;
}

void TfrxSyntaxMemo::WMChar(TMessage& m)
{
    char16_t u = char16_t(m.WParam);
    // A high surrogate is held until its low half arrives in the next message.
    if (u >= 0xD800 && u <= 0xDBFF) {
        FHighSurrogate = u;
        return;
    }
    char32_t ch = u;
    // A low surrogate with no held high one passes on as it is.
    if (u >= 0xDC00 && u <= 0xDFFF && FHighSurrogate) ch = 0x10000 + ((char32_t(FHighSurrogate) - 0xD800) << 10) + (u - 0xDC00);
    FHighSurrogate = 0;
    FText->KeyChar(ch);
}

void TfrxSyntaxMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Any button takes focus; only the left one moves the caret.
    if (CanFocus()) SetFocus();
    if (button != mbLeft) return;
    if (FDoubleClicked) {
        // The press that follows a double click is ignored.
        FDoubleClicked = false;
        return;
    }
    TPoint c = CellAt(x, y);
    FText->MousePress(c.X, c.Y);
    // Starts a drag selection that MouseMove follows until MouseUp.
    FMouseSelecting = true;
}

void TfrxSyntaxMemo::MouseMove(TShiftState shift, int x, int y)
{
    if (!FMouseSelecting || !shift.Contains(ssLeft)) return;
    TPoint c = CellAt(x, y);
    // Only a move to another cell extends the selection.
    if (c.X != FText->CaretX() || c.Y != FText->CaretY()) FText->MouseDrag(c.X, c.Y);
}

void TfrxSyntaxMemo::MouseUp(TMouseButton, TShiftState, int, int) { FMouseSelecting = false; }

void TfrxSyntaxMemo::DblClick()
{
    FText->DoubleClick();
    // Marks the next press, which MouseDown ignores, and ends any drag selection.
    FDoubleClicked = true;
    FMouseSelecting = false;
}

void TfrxSyntaxMemo::Paint()
{
    TCanvas* c = Canvas();
    const int w = ClientWidth(), h = ClientHeight();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    // The window is not erased before it paints: the strip between the
    // gutter and the text is filled too, or it keeps what stood there before.
    c->FillRect(::Rect(std::max(0, FGutterWidth - 2), 0, w, h));
    if (FGutterWidth > 0) {
        c->Brush()->SetColor(clBtnFace);
        // The gutter is filled in button colour, with a highlight line near its right edge.
        c->FillRect(::Rect(0, 0, FGutterWidth - 2, h));
        c->Pen()->SetColor(clBtnHighlight);
        c->MoveTo(FGutterWidth - 4, 0);
        c->LineTo(FGutterWidth - 4, h);
    }
    TfrxSyntaxText& t = *FText;
    const int count = t.Lines()->Count();
    // One row more than fits is drawn, for the partly visible row at the bottom.
    for (int row = 0; row < t.VisibleRows() + 1; ++row) {
        const int y = t.OffsetY() + row + 1;
        if (y > count) break;
        const int top = row * FCharHeight;
        std::u32string line = t.Line(y);
        const bool active = y == t.ActiveLine;
        int x = FGutterWidth;
        int col = t.OffsetX() + 1;
        // Past the text, the highlight of a selected line start or the
        // active line runs across the whole line.
        int last = int(line.size());
        if (t.InSelection(1, y) || active) last = std::max(last, t.OffsetX() + t.VisibleCols() + 3);
        // Drawing stops at the window's right edge.
        for (; col <= last && x < w; ++col) {
            char32_t ch = col <= int(line.size()) ? line[size_t(col - 1)] : U' ';
            char a = t.Attribute(col, y);
            bool sel = t.InSelection(col, y) || active;
            // The attribute picks one of the colouring fonts; any other value uses the base font.
            TFont* f = a == '3' ? FCommentFont.get() : a == '4' ? FKeywordFont.get() : a == '5' ? FStringFont.get()
                     : a == '6' ? FNumberFont.get() : Font();
            c->Font()->Assign(f);
            // Plain text is forced to the window text colour whatever colour the base font has.
            if (a == '1' || a < '1' || a > '6') c->Font()->SetColor(clWindowText);
            int cw = FCharWidth * (IsWide(ch) ? 2 : 1);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(sel ? clHighlight : Color());
            // Selected cells and the whole active line are drawn in highlight colours.
            if (sel) c->Font()->SetColor(clHighlightText);
            c->FillRect(::Rect(x, top, x + cw, top + FCharHeight));
            // Blank cells are only filled; only other characters are drawn over the fill.
            if (ch != U' ') {
                c->Brush()->SetStyle(bsClear);
                c->TextOut(x, top, ToU8(std::u32string(1, ch)));
            }
            x += cw;
        }
        if (FGutterWidth > 0) {
            // Bookmarks are stored zero-based, hence y - 1.
            int bm = t.GetBookmark(y - 1);
            if (bm >= 0) {
                c->Brush()->SetStyle(bsSolid);
                c->Pen()->SetColor(clBlack);
                c->Brush()->SetColor(clBlack);
                // A black box offset by one pixel shows as a shadow under the green box that holds
                // the number.
                c->Rectangle(13, top + 3, 23, top + 14);
                c->Brush()->SetColor(clGreen);
                c->Rectangle(12, top + 4, 22, top + 15);
                c->Font()->SetName("Tahoma");
                c->Font()->SetSize(7);
                c->Font()->SetStyle({fsBold});
                c->Font()->SetColor(clWhite);
                c->Brush()->SetStyle(bsClear);
                c->TextOut(14, top + 4, IntToStr(bm));
            }
            if (t.IsExecutableLine(y)) {
                c->Brush()->SetStyle(bsSolid);
                c->Pen()->SetColor(clBlack);
                c->Brush()->SetColor(clBlue);
                // A blue dot marks an executable line.
                c->Ellipse(4, top + 7, 8, top + 11);
                c->SetPixels(5, top + 8, clAqua);
                c->SetPixels(6, top + 8, clAqua);
            }
            if (y == t.RunToLine) {
                c->Brush()->SetStyle(bsSolid);
                c->Pen()->SetColor(clRed);
                c->Brush()->SetColor(clRed);
                // A red circle marks the run-to line, drawn over the other markers.
                c->Ellipse(2, top + 4, 13, top + 15);
            }
        }
    }
    if (!t.Message().empty()) {
        c->Font()->SetName("Tahoma");
        c->Font()->SetSize(8);
        c->Font()->SetStyle({fsBold});
        int bh = c->TextHeight("|") + 6;
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clMaroon);
        // The message bar is drawn over the bottom of the text, across the full width.
        c->FillRect(::Rect(0, h - bh, w, h));
        c->Font()->SetColor(clWhite);
        c->Brush()->SetStyle(bsClear);
        c->TextOut(6, h - bh + 3, t.Message());
    }
    // The caret is a 2-pixel bar, drawn only while the window has focus and the caret column is in
    // view.
    if (Focused()) {
        TPoint p = CaretPixel();
        if (p.X >= 0) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(clBlack);
            c->FillRect(::Rect(p.X, p.Y, p.X + 2, p.Y + FCharHeight));
        }
    }
}
