// Numbers as text and text as numbers, the way the whole program writes
// and reads them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt {

// A number by a pattern of '0' and '#' with an optional '.': at least as
// many integer digits as there are '0's before the point (zero padded; with
// none, a zero integer part is left out: 0.5 by "#.0" is ".5"), exactly as
// many decimals as there are '0's after it plus at most one more per '#'
// (trailing zeros of those dropped). The last digit is rounded half away
// from zero on the 15-digit decimal value, so 0.125 by "0.00" is "0.13".
// Other pattern characters are ignored. A result that shows only zeros has
// no minus sign.
std::string Format(double value, std::string_view pattern);

// A single float as text: up to 7 significant digits, no trailing zeros,
// no point for a whole number (1 -> "1", 0.1f -> "0.1", 150.5 -> "150.5").
// Exponent form ("1.5E+07", "1E-05") only outside 1E-4 .. 1E+7.
std::string FloatText(float value);
// The same for a double float with up to 15 significant digits (exponent
// form outside 1E-4 .. 1E+15).
std::string DoubleText(double value);
// "True" or "False".
std::string BoolText(bool value);

// A strict number: the text, blanks (spaces) at both ends removed, is
// wholly an optional sign, decimal digits and at most one point, with at
// least one digit (no hex). False, and out untouched, else. With
// allowExponent a power of ten may follow ("1.5E+07", "1e-5"), as in the
// text FloatText writes for very large and very small values.
bool ParseStrictNumber(std::string_view text, double& out, bool allowExponent = false);
// A lenient number: leading blanks skipped, then the longest prefix of that
// form; 0 when there is none.
double LenientNumber(std::string_view text);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other byte.
// A table: the chart reader calls it for every object.
struct HexDigitTable {
  int8_t v[256];
  constexpr HexDigitTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 10; ++i) v['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) v['a' + i] = v['A' + i] = static_cast<int8_t>(10 + i);
  }
};
inline constexpr HexDigitTable kHexDigits;
inline int HexDigit(char c) { return kHexDigits.v[static_cast<unsigned char>(c)]; }

// The leading hexadecimal digits of text as a number, up to the first other
// character (no blanks skipped, no sign); 0 when text does not start with a
// digit. Saturates at HEX_VALUE_MAX, far above any id or colour, so a long
// run of digits never overflows.
constexpr int64_t HEX_VALUE_MAX = int64_t{1} << 40;
int64_t LeadingHexValue(std::string_view text);

// v in upper-case hexadecimal without leading zeros (its 32 bits unsigned).
std::string HexText(int32_t v);

}  // namespace kvt
