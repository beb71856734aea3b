/*
 * Splits a source text into tokens under settings that can be changed: comment markers, hex
 * prefix, identifier characters, quote and the treatment of line ends and continuation characters.
 * Positions are 1-based into the text. SetText keeps the text with a trailing NUL and records
 * where each line starts, for GetLineColumn and LineColumnToPosition. Each reader skips blanks and
 * comments first when SkipSpace is set, then reads one token at FPosition and returns its text, or
 * an empty string when no such token is there. Keywords are kept as a sorted upper-case list that
 * GetIdent checks against.
 */
#include "fs_iparser.h"

#include "fs_common.h"
#include "fs_iansi.h"

#include <algorithm>
#include <cctype>

using namespace fs_common;

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// A character code of a string literal: below 256 the byte of that code
// (#214 is a byte of the 8-bit text), above it the character.
void AppendCode(std::string& s, uint32_t code)
{
    if (code < 0x100) s += fs_iansi::Byte(static_cast<unsigned char>(code));
    else AppendCodePoint(s, code);
}
}  // namespace

TfsParser::TfsParser()
{
    // Reset sets the default markers; SetText("") then gives an empty text at position 1 with a
    // single line start.
    Reset();
    SetText("");
}

void TfsParser::Reset()
{
    FKeywords.clear();
    CommentLine1 = "//";
    SetCommentBlock1("{,}");
    SetCommentBlock2("(*,*)");
    HexSequence = "$";
    SetIdentifierCharset("_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    StringQuotes = "'";
    SkipEOL = true;
    SkipChar.clear();
    SkipSpace = true;
}

void TfsParser::SetCommentBlock1(const std::string& s)
{
    size_t c = s.find(',');
    // "{,}" splits into "{" and "}"; a value without a comma leaves the closing marker empty.
    CommentBlock1Open = c == std::string::npos ? s : s.substr(0, c);
    CommentBlock1Close = c == std::string::npos ? std::string() : s.substr(c + 1);
}

void TfsParser::SetCommentBlock2(const std::string& s)
{
    size_t c = s.find(',');
    CommentBlock2Open = c == std::string::npos ? s : s.substr(0, c);
    CommentBlock2Close = c == std::string::npos ? std::string() : s.substr(c + 1);
}

void TfsParser::SetIdentifierCharset(const std::string& chars)
{
    FIdentChars.reset();
    // The cast to unsigned char lets bytes above 127 index the bitset at 128 and up rather than at
    // negative values.
    for (char c : chars) FIdentChars.set((unsigned char)c);
}

void TfsParser::AddKeyword(const std::string& word)
{
    std::string w = Upper(word);
    // The list stays sorted and free of duplicates so IsKeyword can binary search it; upper-casing
    // makes keywords ignore case.
    auto it = std::lower_bound(FKeywords.begin(), FKeywords.end(), w);
    if (it == FKeywords.end() || *it != w) FKeywords.insert(it, w);
}

bool TfsParser::IsKeyword(const std::string& s) const
{
    return std::binary_search(FKeywords.begin(), FKeywords.end(), Upper(s));
}

void TfsParser::SetText(const std::string& text)
{
    FSource = text;
    FText = text;
    FText += '\0';
    FPosition = FTokenStart = 1;
    // Holds the 0-based offset of each line's first character: "ab\ncd" gives {0, 3}.
    FLineStarts.assign(1, 0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') FLineStarts.push_back(int(i + 1));
}

bool TfsParser::StartsAt(int pos, const std::string& s) const
{
    // False for an empty marker, a position before the text, or a marker that would run past the
    // end.
    if (s.empty() || pos < 1 || size_t(pos - 1) + s.size() > FSource.size()) return false;
    return FSource.compare(size_t(pos - 1), s.size(), s) == 0;
}

// A marker made of letters (BasicScript's "rem") is a comment only as a whole
// word and in any case; punctuation markers match exactly.
bool TfsParser::LineCommentAt(int pos, const std::string& marker) const
{
    if (marker.empty()) return false;
    // A word marker matches in any case and only when no identifier character touches it on either
    // side: with "rem", "remark" is no comment.
    if (!IsIdentChar(marker[0])) return StartsAt(pos, marker);
    if (size_t(pos - 1) + marker.size() > FSource.size()) return false;
    if (!SameName(std::string_view(FSource).substr(size_t(pos - 1), marker.size()), marker)) return false;
    if (pos > 1 && IsIdentChar(At(pos - 1))) return false;
    return !IsIdentChar(At(pos + int(marker.size())));
}

// The parser skips blanks before every token it tries, and most of those
// calls stop at once at a word or a symbol: a character no comment marker
// begins with needs no look at the markers themselves.
bool TfsParser::MayOpenComment(char c) const
{
    auto opens = [&](const std::string& marker, bool word) {
        if (marker.empty()) return false;
        // Only line markers (word set) compare in any case; block markers compare exactly.
        return word && IsIdentChar(marker[0]) ? UpChar(c) == UpChar(marker[0]) : c == marker[0];
    };
    return opens(CommentLine1, true) || opens(CommentLine2, true) || opens(CommentBlock1Open, false) ||
           opens(CommentBlock2Open, false);
}

void TfsParser::SkipSpaces()
{
    int size = Size();
    // Passes repeat until one moves nothing, since blanks, continuations and comments may follow
    // each other in any order.
    for (;;) {
        int start = FPosition;
        while (FPosition <= size) {
            unsigned char c = (unsigned char)At(FPosition);
            // Every byte of 32 or below counts as blank, control characters included.
            if (c > 32) break;
            // Significant line ends stop the blanks, whether CR LF, LF or CR.
            if (!SkipEOL && (c == '\r' || c == '\n')) break;
            ++FPosition;
        }
        if (!SkipChar.empty() && FPosition <= size && At(FPosition) == SkipChar[0]) {
            // A continuation character joins the next line only when nothing
            // but blanks follows it on its line.
            int p = FPosition + 1;
            while (p <= size && (At(p) == ' ' || At(p) == '\t')) ++p;
            if (p > size || At(p) == '\r' || At(p) == '\n') {
                FPosition = p;
                // Steps over CR LF, LF or CR after the continuation character, then goes on
                // skipping on the next line.
                if (p <= size && At(p) == '\r') ++FPosition;
                if (FPosition <= size && At(FPosition) == '\n') ++FPosition;
                continue;
            }
        }
        if (FPosition <= size && MayOpenComment(At(FPosition))) {
            if (LineCommentAt(FPosition, CommentLine1) || LineCommentAt(FPosition, CommentLine2)) {
                while (FPosition <= size && At(FPosition) != '\r' && At(FPosition) != '\n') ++FPosition;
                continue;
            }
            const std::string* close = nullptr;
            if (StartsAt(FPosition, CommentBlock1Open)) {
                FPosition += int(CommentBlock1Open.size());
                close = &CommentBlock1Close;
            } else if (StartsAt(FPosition, CommentBlock2Open)) {
                FPosition += int(CommentBlock2Open.size());
                close = &CommentBlock2Close;
            }
            if (close) {
                while (FPosition <= size && !StartsAt(FPosition, *close)) ++FPosition;
                if (FPosition <= size) FPosition += int(close->size());
                continue;
            }
        }
        if (FPosition == start) break;
    }
    // The next token begins here.
    FTokenStart = FPosition;
}

bool TfsParser::GetEOL()
{
    SkipSpaces();
    int size = Size();
    // At the end of the text, a line end is reported only when line ends are significant.
    if (FPosition > size) return !SkipEOL;   // the end of the text ends the last line
    char c = At(FPosition);
    if (c != '\r' && c != '\n') return false;
    while (FPosition <= size && (At(FPosition) == '\r' || At(FPosition) == '\n')) ++FPosition;
    return true;
}

std::string TfsParser::ReadWord()
{
    if (SkipSpace) SkipSpaces();
    int start = FPosition;
    char c = At(FPosition);
    // An identifier cannot start with a digit, so "9a" reads as no word.
    if (!IsIdentChar(c) || IsDigit(c) || c == '\0') return std::string();
    while (IsIdentChar(At(FPosition)) && At(FPosition) != '\0') ++FPosition;
    // start is 1-based, hence the minus one into FSource.
    return FSource.substr(size_t(start - 1), size_t(FPosition - start));
}

std::string TfsParser::GetWord() { return ReadWord(); }

std::string TfsParser::GetIdent()
{
    std::string w = ReadWord();
    // A keyword gives an empty result, yet the position stays after the word.
    if (!w.empty() && IsKeyword(w)) return std::string();
    return w;
}

std::string TfsParser::GetChar()
{
    unsigned char c = (unsigned char)At(FPosition);
    // One ASCII punctuation character (33–47, 58–64, 91–96, 123–126); no blanks are skipped first.
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) {
        ++FPosition;
        return std::string(1, char(c));
    }
    return std::string();
}

bool TfsParser::ReadIntegerPart()
{
    int start = FPosition;
    // The prefix counts only when a hex digit follows it, so a lone "$" is no number.
    if (StartsAt(FPosition, HexSequence) && IsHexDigit(At(FPosition + int(HexSequence.size())))) {
        FPosition += int(HexSequence.size());
        while (IsHexDigit(At(FPosition))) ++FPosition;
        return true;
    }
    while (IsDigit(At(FPosition))) ++FPosition;
    // False when no digit was read; GetNumber then restores the position.
    return FPosition > start;
}

std::string TfsParser::GetNumber()
{
    if (SkipSpace) SkipSpaces();
    int start = FPosition;
    if (!ReadIntegerPart()) {
        FPosition = start;
        return std::string();
    }
    // The fraction needs a digit after the dot, so "1..5" reads as 1 and leaves ".." for a range.
    if (At(FPosition) == '.' && IsDigit(At(FPosition + 1))) {
        FPosition += 1;
        while (IsDigit(At(FPosition))) ++FPosition;
    }
    if (At(FPosition) == 'E' || At(FPosition) == 'e') {
        int p = FPosition + 1;
        if (At(p) == '+' || At(p) == '-') ++p;
        // The exponent is taken only when digits follow it: "2e" reads as "2".
        if (IsDigit(At(p))) {
            while (IsDigit(At(p))) ++p;
            FPosition = p;
        }
    }
    std::string r = FSource.substr(size_t(start - 1), size_t(FPosition - start));
    // Another hex prefix is rewritten to "$" so callers see one notation: with "&H", "&H1F"
    // becomes "$1F".
    if (HexSequence != "$" && !HexSequence.empty()) {
        size_t p = 0;
        while ((p = r.find(HexSequence, p)) != std::string::npos) {
            r.replace(p, HexSequence.size(), "$");
            p += 1;
        }
    }
    return r;
}

std::string TfsParser::GetString()
{
    if (SkipSpace) SkipSpaces();
    const char quote = StringQuotes.empty() ? '\'' : StringQuotes[0];
    // Backslash escapes apply only when the quote is a double quote; otherwise a doubled quote
    // stands for one.
    const bool escapes = quote == '"';
    std::string value;
    bool any = false;
    // Adjacent pieces join into one string: 'ab'#13'cd' is a single literal.
    for (;;) {
        int start = FPosition;
        if (At(FPosition) == quote) {
            std::string piece;
            int p = FPosition + 1;
            bool ok = false;
            for (;;) {
                unsigned char c = (unsigned char)At(p);
                // The end of the text or a control character other than tab ends the piece without
                // its closing quote.
                if (p > Size() || (c < 32 && c != '\t')) break;
                if (c == (unsigned char)quote) {
                    // In the doubled-quote form, 'it''s' gives it's.
                    if (!escapes && At(p + 1) == quote) {
                        piece += quote;
                        p += 2;
                        continue;
                    }
                    ok = true;
                    ++p;
                    break;
                }
                if (escapes && c == '\\') {
                    char e = At(p + 1);
                    if (p + 1 > Size()) break;
                    if (e == 'n' || e == 'N') {
                        piece += '\n';
                        p += 2;
                    } else if (e == 'r' || e == 'R') {
                        piece += '\r';
                        p += 2;
                    } else if (e == 'x' || e == 'X') {
                        // \x takes every following hex digit; past 0x1000000 the code stops
                        // growing but digits are still consumed. \x41 appends code 65.
                        p += 2;
                        uint32_t code = 0;
                        bool digits = false;
                        while (IsHexDigit(At(p))) {
                            char h = At(p++);
                            int v = IsDigit(h) ? h - '0' : (UpChar(h) - 'A' + 10);
                            if (code < 0x1000000) code = code * 16 + uint32_t(v);
                            digits = true;
                        }
                        if (digits) AppendCode(piece, code);
                    } else {
                        // A backslash before a control character leaves the piece unclosed.
                        if ((unsigned char)e < 32 && e != '\t') break;
                        piece += e;
                        p += 2;
                    }
                    continue;
                }
                piece += char(c);
                ++p;
            }
            // An unclosed piece puts the position back at its start and ends the literal; pieces
            // read before it are kept.
            if (!ok) {
                FPosition = start;
                break;
            }
            value += piece;
            FPosition = p;
            any = true;
        } else if (At(FPosition) == '#') {
            FPosition++;
            int numStart = FPosition;
            if (!ReadIntegerPart()) {
                FPosition = start;
                break;
            }
            std::string num = FSource.substr(size_t(numStart - 1), size_t(FPosition - numStart));
            uint32_t code = 0;
            // #$41 is read as hex and #65 as decimal; both append code 65.
            if (StartsAt(numStart, HexSequence) && num.size() > HexSequence.size()) {
                for (size_t i = HexSequence.size(); i < num.size(); ++i) {
                    char h = num[i];
                    if (code < 0x1000000) code = code * 16 + uint32_t(IsDigit(h) ? h - '0' : UpChar(h) - 'A' + 10);
                }
            } else {
                for (char d : num)
                    if (code < 0x1000000) code = code * 10 + uint32_t(d - '0');
            }
            AppendCode(value, code);
            any = true;
        } else {
            break;
        }
    }
    // The result is wrapped in single quotes whatever quote the source used.
    if (!any) return std::string();
    // #$D6#$D0 is the two bytes of 中, and is 中.
    return "'" + fs_iansi::Normalize(value) + "'";
}

std::string TfsParser::GetAngleText()
{
    // The opening '<' is already consumed, so depth starts at 1; nested brackets count, and
    // brackets inside either kind of quote are ignored. "a<b>c>" returns "a<b>c".
    int start = FPosition;
    int depth = 1;
    bool inDouble = false, inSingle = false;
    int p = FPosition;
    int size = Size();
    while (p <= size) {
        char c = At(p);
        if (c == '\r' || c == '\n') {
            // A line end before the closing '>' puts the position back and gives nothing.
            FPosition = start;
            return std::string();
        }
        if (c == '"' && !inSingle) inDouble = !inDouble;
        else if (c == '\'' && !inDouble) inSingle = !inSingle;
        else if (!inDouble && !inSingle) {
            if (c == '<') ++depth;
            else if (c == '>' && --depth == 0) break;
        }
        ++p;
    }
    // The position is left on the closing '>', which is not consumed; with no '>', the rest of the
    // text is returned.
    FPosition = p;
    return FSource.substr(size_t(start - 1), size_t(p - start));
}

std::string TfsParser::GetLineColumn(int position) const
{
    // Lines whose start lies before the position; a line feed thus belongs
    // to the line it ends.
    auto it = std::lower_bound(FLineStarts.begin(), FLineStarts.end(), position);
    int line = int(it - FLineStarts.begin());
    if (line < 1) line = 1;
    // With starts {0, 3} for "ab\ncd", position 4 finds two starts below it, giving "2:1";
    // position 3 (the line feed) gives "1:3".
    int column = position - FLineStarts[size_t(line - 1)];
    return std::to_string(line) + ":" + std::to_string(column);
}

int TfsParser::LineColumnToPosition(int column, int line) const
{
    if (line < 1 || line > int(FLineStarts.size())) return -1;
    return FLineStarts[size_t(line - 1)] + column;
}
