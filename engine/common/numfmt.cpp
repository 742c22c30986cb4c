/*
 * Converts numbers to text and back. Both writers, Format and shortText, start from the decimal
 * digits and exponent that decimalDigits extracts, and do their layout on characters, not on
 * binary fractions. The parsers first measure how much of the text has the form of a number, then
 * hand just that piece to convert. ParseStrictNumber refuses leftovers, while LenientNumber
 * ignores them.
 */
#include "engine/common/numfmt.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text.h"

namespace kvt {
namespace {

// |v| as sig significant decimal digits and the power of ten of the first.
void decimalDigits(double v, int sig, std::string& digits, int& exp10) {
  // With sig 7, 1234.5 prints as "1.234500e+03", giving digits "1234500" and exponent 3. Rounding
  // up to a new power of ten is already in that exponent. Copying digits alone drops the decimal
  // separator, whatever the locale makes it.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(v));
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; p++)
    if (*p >= '0' && *p <= '9') digits += *p;
  exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
}

std::string nonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Inf" : "Inf";
}

std::string shortText(double v, int sig) {
  if (!std::isfinite(v)) return nonFinite(v);
  if (v == 0) return "0";
  std::string d;
  int e;
  decimalDigits(v, sig, d, e);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  std::string out = v < 0 ? "-" : "";
  // With sig 7, 1234567 stays plain (e is 6), but 10000000 has e 7 and becomes "1E+07".
  if (e < -4 || e >= sig) {
    out += d[0];
    if (d.size() > 1) out += "." + d.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    return out + eb;
  }
  if (e >= 0) {
    size_t intLen = static_cast<size_t>(e) + 1;
    if (d.size() <= intLen) return out + d + std::string(intLen - d.size(), '0');
    return out + d.substr(0, intLen) + "." + d.substr(intLen);
  }
  // The first digit stands at 10^e, so -e - 1 zeros precede it: 0.00012 has e -4 and gives "0." +
  // "000" + "12".
  return out + "0." + std::string(static_cast<size_t>(-e - 1), '0') + d;
}

// Length of the lenient number form at the start of s; digits counts its
// decimal digits.
size_t numberPrefix(std::string_view s, int& digits) {
  // A lone sign or point has a length but no digits, so callers must test digits as well.
  size_t i = 0;
  digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
  bool point = false;
  for (; i < s.size(); i++) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits++;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return i;
}

// Length of an exponent part ("E+07") at the start of s, or 0.
size_t exponentPart(std::string_view s) {
  if (s.empty() || (s[0] != 'e' && s[0] != 'E')) return 0;
  size_t i = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
  size_t digitsAt = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') i++;
  // An E without digits after it is no exponent; in "12E" the E stays outside the number and the
  // strict parser refuses the text.
  return i > digitsAt ? i : 0;
}

// Value of a text already of the number form. Beyond the double range it
// is infinite, or 0 when too small to tell from 0.
bool convert(std::string_view s, double& out, bool exponent = false) {
  bool neg = false;
  // The sign is taken off here because from_chars does not accept a leading plus.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  double v = 0;
  if (!exponent && !s.empty() && s.size() <= 15 && s.find('.') == std::string_view::npos) {
    // Charts are full of short whole numbers; exact for up to 15 digits.
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
  } else {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v,
                             exponent ? std::chars_format::general : std::chars_format::fixed);
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
      std::string_view whole = s.substr(0, s.find_first_of(".eE"));
      v = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    } else if (r.ec != std::errc()) {
      return false;
    }
  }
  out = neg ? -v : v;
  return true;
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
  if (pattern.empty()) return DoubleText(value);
  if (!std::isfinite(value)) return nonFinite(value);
  int intZeros = 0, fracZeros = 0, fracHashes = 0;
  bool hasPoint = false;
  // A '#' before the point counts for nothing, so 0.5 with "#.0" gives ".5" without a leading
  // zero. Characters other than '0', '#' and the first '.' are ignored.
  for (char c : pattern) {
    if (c == '.' && !hasPoint) {
      hasPoint = true;
    } else if (c == '0') {
      (hasPoint ? fracZeros : intZeros)++;
    } else if (c == '#' && hasPoint) {
      fracHashes++;
    }
  }
  const int decimals = fracZeros + fracHashes;
  std::string d;
  int e;
  decimalDigits(value, 15, d, e);
  auto digitAt = [&](int pos) -> char {  // digit of 10^pos
    // Positions outside the 15 digits read as '0', both above the first digit (0.05 has none at
    // 10^0) and below the last.
    int idx = e - pos;
    return idx >= 0 && idx < static_cast<int>(d.size()) ? d[static_cast<size_t>(idx)] : '0';
  };
  std::string s;  // digits from 10^max(e,0) down to 10^-decimals
  for (int pos = e > 0 ? e : 0; pos >= -decimals; pos--) s += digitAt(pos);
  // The first dropped digit alone decides, so halves go away from zero: 2.5 with "0" gives "3",
  // unlike iround, which gives 2.
  if (digitAt(-decimals - 1) >= '5') {
    size_t k = s.size();
    while (k > 0) {
      if (s[k - 1] == '9') {
        s[k - 1] = '0';
        k--;
      } else {
        s[k - 1]++;
        break;
      }
    }
    // The carry ran through every digit: 9.996 with "0.00" has s "999", which turns to "000" and
    // needs the new leading 1 for "10.00".
    if (k == 0) s.insert(s.begin(), '1');
  }
  std::string intPart = s.substr(0, s.size() - static_cast<size_t>(decimals));
  std::string frac = s.substr(s.size() - static_cast<size_t>(decimals));
  // Tested after rounding, so that -0.04 with "0.0" gives "0.0" and not "-0.0".
  bool zero = s.find_first_not_of('0') == std::string::npos;
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
  if (intPart.size() < static_cast<size_t>(intZeros))
    intPart.insert(0, static_cast<size_t>(intZeros) - intPart.size(), '0');
  while (frac.size() > static_cast<size_t>(fracZeros) && frac.back() == '0') frac.pop_back();
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += intPart;
  if (hasPoint) out += "." + frac;
  return out;
}

// Seven digits hide the noise of widening to double: 0.1f gives "0.1", not "0.100000001490116".
std::string FloatText(float value) { return shortText(static_cast<double>(value), 7); }
std::string DoubleText(double value) { return shortText(value, 15); }
std::string BoolText(bool value) { return value ? "True" : "False"; }

bool ParseStrictNumber(std::string_view text, double& out, bool allowExponent) {
  text = Trim(text);
  if (text.empty()) return false;
  int digits;
  size_t n = numberPrefix(text, digits);
  bool exponent = false;
  if (allowExponent && digits > 0 && n < text.size()) {
    size_t e = exponentPart(text.substr(n));
    exponent = e > 0;
    n += e;
  }
  if (n != text.size() || digits == 0) return false;
  double v;
  // A number too large for a double is refused here, and out keeps its old value on every false
  // return.
  if (!convert(text, v, exponent) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

double LenientNumber(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  text.remove_prefix(b);
  int digits;
  // Exponents are not read, so "1E3" gives 1 and "1.5.2" gives 1.5. A whole part too large for a
  // double gives infinity, which callers must expect before converting to an integer.
  size_t n = numberPrefix(text, digits);
  double v = 0;
  if (digits == 0 || !convert(text.substr(0, n), v)) return 0;
  return v;
}

int64_t LeadingHexValue(std::string_view text) {
  int64_t v = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) break;
    v = v * 16 + d;
    // Clamping after each digit, not at the end, keeps v bounded however long the text is.
    if (v > HEX_VALUE_MAX) v = HEX_VALUE_MAX;
  }
  return v;
}

std::string HexText(int32_t v) {
  char b[16];
  // The cast shows negative values as their 32-bit pattern: -1 gives "FFFFFFFF".
  std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
  return b;
}

}  // namespace kvt
