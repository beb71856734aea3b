// The script's strings as 8-bit text. A script counts, cuts and indexes its
// text by the bytes of its GBK form (a Chinese character is two bytes), as
// receipt scripts written for the school's 8-bit texts expect:
// Copy('零壹贰叁肆伍陆柒捌玖', d * 2 + 1, 2) picks the digit d.
//
// The text itself stays UTF-8. Whole characters come back as they were
// (those GBK cannot hold count one byte, as their '?' in the 8-bit form, and
// are kept); a character cut in two leaves its byte, shown as the 8-bit text
// shows a byte that forms no character on its own. Text of ASCII alone is
// worked on as it is.
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fs_iansi {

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
// Cut to len bytes, or lengthened with blanks.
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
