// Text encodings and character-counted string functions.
//
// Inside the program text is UTF-8. Outside text (charts, record files, the
// search-folder file, the dictionary) is CP932 or UTF-8. Functions that count
// characters count code points; a byte that is not part of valid UTF-8 counts
// as one character, so nothing here fails on bad input.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt {

// True when bytes is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Pure ASCII is valid.
bool IsValidUtf8(std::string_view bytes);

// Outside text to UTF-8: valid UTF-8 that contains a non-ASCII byte stays
// UTF-8 (a leading byte-order mark dropped); anything else is decoded as
// CP932, each undecodable byte becoming U+FFFD. NUL bytes are kept, so a
// caller may still cut at them. Pure ASCII is returned as it is.
std::string DecodeExternalText(std::string_view bytes);

// CP932 bytes to UTF-8 whatever they look like (undecodable bytes U+FFFD).
std::string DecodeCP932(std::string_view bytes);

// UTF-8 to CP932. Returns false when some character has no CP932 form;
// such a character is written as '?' and the rest is still converted.
bool EncodeCP932(std::string_view utf8, std::string& out);

// The bytes a string of a record file (list, course, score, replay) is
// stored as: CP932 when that reads back as the very same text, else UTF-8.
// (Some characters convert to CP932 only approximately, such as the yen sign
// to a backslash; those strings stay UTF-8 so that no path is altered.)
std::string EncodeRecordString(std::string_view utf8);

// Bytes the text takes in CP932; a character without a CP932 form counts
// as one byte (the '?' it would be written as).
int32_t CP932ByteCount(std::string_view utf8);

// Character (code point) functions, 1-based like the originals:
// Len counts characters; Mid(s, start) is the tail from character start
// (start below 1 is taken as 1; past the end gives ""); Mid(s, start, n)
// at most n characters of it; Left and Right the first and last n.
int32_t Len(std::string_view s);
// The same without a copy, for readers that walk a file's lines: the byte
// offset of character k (0-based; s.size() past the end), the tail from
// character k (1-based), and at most len characters of it.
inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
size_t CharOffset(std::string_view s, size_t k);
std::string_view MidView(std::string_view s, size_t k);
std::string_view MidView(std::string_view s, size_t k, size_t len);
std::string Mid(std::string_view s, int32_t start);
std::string Mid(std::string_view s, int32_t start, int32_t length);
std::string Left(std::string_view s, int32_t n);
std::string Right(std::string_view s, int32_t n);
// s without its leading and trailing blanks (spaces; tabs and other white
// space stay). A view into s.
std::string_view Trim(std::string_view s);

// Byte offset of the start of the character that follows the one at pos.
size_t NextCharOffset(std::string_view s, size_t pos);

}  // namespace kvt
