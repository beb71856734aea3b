// The script's strings as 8-bit text. A script string is a string of bytes
// in the system code page (GBK): it counts, cuts and indexes its text by
// bytes (a Chinese character is two), and a single byte above 127 is a value
// of its own, so receipt scripts written for the school's 8-bit texts work:
// Copy('零壹贰叁肆伍陆柒捌玖', d * 2 + 1, 2) picks the digit d, and a walk of
// a name byte by byte (s[i], Ord, Chr, t := t + s[i]) gives its bytes back.
//
// How a value holds its bytes: whole characters are kept as UTF-8, the way
// the rest of the program holds text, so text of whole characters passes to
// and from the program as it is and text of ASCII alone is worked on as it
// is. A byte that forms no character with its neighbour (a lead byte cut
// from its trail, a byte made by Chr or #214) is kept as one code point of
// its own from the end of the last private-use plane (U+10FF00 + the byte). Every routine here leaves its result in that one form:
// bytes that meet and make a GBK character become the character, so a text
// built byte by byte equals the same text written out. Characters GBK lacks
// are kept and count one byte (their '?' in the 8-bit form).
//
// Where a script value leaves for the rest of the program (controls, report
// objects, fields, files, message boxes, the debugger), a lone byte shows as
// the 8-bit text shows it: '?' (ToHost).
#pragma once

#include "SysUtils.h"
#include "Variants.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fs_iansi {

// The longest string a script may make (bytes); a routine asked for more
// raises an error naming it instead of trying the allocation.
inline constexpr int64_t kMaxLength = int64_t(64) * 1024 * 1024;

// Whether the text holds a lone byte.
bool HasLoneByte(std::string_view s);
// The one-byte text of byte b.
std::string Byte(unsigned char b);
// The text of 8-bit bytes (from a stream or file).
std::string FromAnsi(std::string_view bytes);
// The 8-bit bytes of the text (characters GBK lacks give '?').
std::string ToAnsi(std::string_view s);
// The text as the rest of the program takes it: a lone byte becomes '?'.
std::string ToHost(std::string_view s);
// The same for a value; the elements of an array are converted too.
Variant ValueToHost(const Variant& v);

// The text in the one form values take: bytes that meet and make a GBK
// character become the character.
std::string Normalize(std::string_view s);
// a followed by b: the bytes of both, a lone byte at the end of a meeting
// the first byte of b. Raises when the result would pass kMaxLength.
std::string Concat(std::string_view a, std::string_view b);
void Append(std::string& a, std::string_view b);
// Byte order of the 8-bit forms (GBK order), <0, 0, >0.
int Compare(std::string_view a, std::string_view b);

// Bytes of the 8-bit form.
int Length(std::string_view s);
// Positions are 1-based byte positions. A start below 1 counts as 1 without
// shortening the count; a range past the end stops at the end.
std::string Copy(std::string_view s, int from, int count);
// Byte position of the first occurrence, 0 when there is none.
int Pos(std::string_view sub, std::string_view s);
// Removes count bytes from `from` (nothing when from lies outside the text
// or count is 0 or less).
void Delete(std::string& s, int from, int count);
// Inserts before the byte at pos (below 1: at the start, beyond the end:
// appended).
void Insert(std::string_view source, std::string& s, int pos);
// Cut to len bytes, or lengthened with blanks; a length past kMaxLength is
// an error naming SetLength.
void SetLength(std::string& s, int len);

// The byte at a 1-based index as text; an index outside the text is an error.
std::string CharAt(std::string_view s, int index);
// Replaces the byte at index by the first byte of value (removes it when value
// is empty); an index outside the text is an error.
void PutCharAt(std::string& s, int index, std::string_view value);
// The one-byte text of code's low byte.
std::string Chr(int code);
// The first byte of the text; an empty text is an error.
uint8_t Ord(std::string_view s);

// A string argument of Format: at most 255 bytes.
std::string ShortString(std::string_view s);
// The platform's Format with widths and precisions of strings counted in
// bytes.
std::string Format(const std::string& fmt, const std::vector<TVarRec>& args);

}  // namespace fs_iansi
