/*
 * Converts text between UTF-8 and CP932 through iconv and cuts strings by character. Both
 * directions walk the input as alternating runs: ASCII is copied straight across, and the
 * non-ASCII run after it goes through convertPiece, which hands refused input back to its caller.
 * The counting functions step with NextCharOffset, which takes a malformed byte as one character
 * and so keeps moving forward. CharOffset and the MidView pair look at continuation bits alone, so
 * on malformed text they can count differently.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace kvt {
namespace {

// One converter per direction and thread, opened on first use; CP932 is
// stateless, so a converter is only reset between pieces.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};
Converter& fromCP932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& toCP932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at p (at most avail bytes), or 0.
size_t utf8SeqLen(const unsigned char* p, size_t avail) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  // Tests the bound before reading, so a sequence cut off by the end of the text yields 0.
  auto cont = [&](size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
  // 80 to BF can't start a character, and C0 and C1 could only start overlong forms; they fall
  // through to 0.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// Index of the first byte at or after i that is not ASCII (or size).
size_t skipAscii(std::string_view s, size_t i) {
  const size_t n = s.size();
  const char* d = s.data();
  while (i + 8 <= n) {
    // Tests the top bit of eight bytes at once, whatever the byte order; memcpy allows any
    // alignment. On a hit the byte loop below finds the exact place.
    uint64_t w;
    std::memcpy(&w, d + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(d[i]) < 0x80) i++;
  return i;
}

bool isCP932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Runs one piece through iconv, appending to out. On a byte sequence the
// converter refuses, onBad is called with the offset of the bad input and
// returns how many bytes to skip (it appends its own replacement).
template <typename OnBad>
void convertPiece(Converter& cv, std::string_view piece, std::string& out, OnBad onBad) {
  iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
  size_t pos = 0;
  while (pos < piece.size()) {
    // Three output bytes per input byte cover a one-byte half-width katakana, which takes three in
    // UTF-8; the unused room is cut off after the call.
    size_t room = (piece.size() - pos) * 3 + 8;
    size_t base = out.size();
    out.resize(base + room);
    char* in = const_cast<char*>(piece.data() + pos);
    size_t inLeft = piece.size() - pos;
    char* op = out.data() + base;
    size_t outLeft = room;
    size_t before = pos;
    size_t r = iconv(cv.cd, &in, &inLeft, &op, &outLeft);
    // Saved at once, because the resize below may change errno.
    int err = errno;
    out.resize(base + (room - outLeft));
    pos = piece.size() - inLeft;
    if (r != static_cast<size_t>(-1)) break;
    // Retries only after progress; otherwise the input counts as refused, so the loop can't spin
    // in place.
    if (err == E2BIG && pos > before) continue;  // give it more room
    size_t skip = onBad(pos);
    pos += skip ? skip : 1;
    iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0, n = bytes.size();
  while (true) {
    i = skipAscii(bytes, i);
    if (i >= n) return true;
    size_t len = utf8SeqLen(p + i, n - i);
    if (len == 0) return false;
    i += len;
  }
}

size_t NextCharOffset(std::string_view s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t len = utf8SeqLen(reinterpret_cast<const unsigned char*>(s.data()) + pos, s.size() - pos);
  return pos + (len ? len : 1);
}

std::string DecodeCP932(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  Converter& cv = fromCP932();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0, n = bytes.size();
  while (i < n) {
    size_t a = skipAscii(bytes, i);
    out.append(bytes.data() + i, a - i);  // ASCII is itself in CP932
    if (a >= n) break;
    // The non-ASCII piece runs to the next ASCII byte that is not the trail
    // byte of a double-byte character.
    size_t e = a;
    while (e < n && p[e] >= 0x80) e += (isCP932Lead(p[e]) && e + 1 < n) ? 2 : 1;
    if (e > n) e = n;
    // A trail byte can lie in the ASCII range: in 83 5C the two-byte step keeps 5C inside the
    // piece, where a plain scan would copy it out as a backslash.
    std::string_view piece = bytes.substr(a, e - a);
    if (cv.ok()) {
      // Skips one byte per refusal. In 81 20 only 81 turns into U+FFFD, and 20 is then converted
      // by itself to a space.
      convertPiece(cv, piece, out, [&](size_t) {
        out += kReplacement;
        return size_t{1};
      });
    } else {
      for (size_t k = 0; k < piece.size(); k++) out += kReplacement;
    }
    i = e;
  }
  return out;
}

std::string DecodeExternalText(std::string_view bytes) {
  size_t firstHigh = skipAscii(bytes, 0);
  if (firstHigh == bytes.size()) return std::string(bytes);
  // UTF-8 is tried first, so bytes that fit both readings count as UTF-8: C2 B1 gives one
  // plus-minus sign, not two half-width katakana.
  if (IsValidUtf8(bytes)) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return std::string(bytes);
  }
  return DecodeCP932(bytes);
}

bool EncodeCP932(std::string_view utf8, std::string& out) {
  // Cleared before the input is read, so utf8 must not be a view into out.
  out.clear();
  out.reserve(utf8.size());
  bool all = true;
  Converter& cv = toCP932();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0, n = utf8.size();
  while (i < n) {
    size_t a = skipAscii(utf8, i);
    out.append(utf8.data() + i, a - i);
    if (a >= n) break;
    size_t e = a;
    while (e < n && p[e] >= 0x80) e++;
    std::string_view piece = utf8.substr(a, e - a);
    if (cv.ok()) {
      // Skips the whole refused character, so it leaves one '?' however many bytes it has.
      convertPiece(cv, piece, out, [&](size_t at) {
        all = false;
        out += '?';
        return NextCharOffset(piece, at) - at;
      });
    } else {
      all = false;
      for (size_t k = 0; k < piece.size(); k = NextCharOffset(piece, k)) out += '?';
    }
    i = e;
  }
  return all;
}

std::string EncodeRecordString(std::string_view utf8) {
  if (skipAscii(utf8, 0) == utf8.size()) return std::string(utf8);
  std::string cp;
  // The check goes through DecodeExternalText, which chooses the encoding from the bytes alone.
  // The half-width katakana pair stored as C2 B1 would come back as a plus-minus sign, so such a
  // string stays UTF-8.
  if (EncodeCP932(utf8, cp) && DecodeExternalText(cp) == utf8) return cp;
  return std::string(utf8);
}

int32_t CP932ByteCount(std::string_view utf8) {
  if (skipAscii(utf8, 0) == utf8.size()) return static_cast<int32_t>(utf8.size());
  std::string cp;
  EncodeCP932(utf8, cp);
  return static_cast<int32_t>(cp.size());
}

int32_t Len(std::string_view s) {
  int32_t count = 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t a = skipAscii(s, i);
    count += static_cast<int32_t>(a - i);
    if (a >= s.size()) break;
    i = NextCharOffset(s, a);
    count++;
  }
  return count;
}

namespace {
// Byte offset after skipping n characters from the start (or size).
size_t offsetOfChar(std::string_view s, int64_t n) {
  size_t i = 0;
  while (n > 0 && i < s.size()) {
    i = NextCharOffset(s, i);
    n--;
  }
  return i;
}
}  // namespace

std::string Mid(std::string_view s, int32_t start) {
  if (start < 1) start = 1;
  return std::string(s.substr(offsetOfChar(s, static_cast<int64_t>(start) - 1)));
}

std::string Mid(std::string_view s, int32_t start, int32_t length) {
  if (length <= 0) return std::string();
  // Raising start doesn't shorten the result: start -1 with length 2 still gives the first two
  // characters.
  if (start < 1) start = 1;
  size_t b = offsetOfChar(s, static_cast<int64_t>(start) - 1);
  std::string_view tail = s.substr(b);
  return std::string(tail.substr(0, offsetOfChar(tail, length)));
}

std::string Left(std::string_view s, int32_t n) {
  if (n <= 0) return std::string();
  return std::string(s.substr(0, offsetOfChar(s, n)));
}

std::string Right(std::string_view s, int32_t n) {
  if (n <= 0) return std::string();
  int32_t len = Len(s);
  if (n >= len) return std::string(s);
  // For "abcde" and n of 2 the length is 5, so three characters are skipped and "de" remains.
  return std::string(s.substr(offsetOfChar(s, len - n)));
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string_view();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

size_t CharOffset(std::string_view s, size_t k) {
  size_t i = 0;
  while (k > 0 && i < s.size()) {
    ++i;
    while (i < s.size() && IsUtf8Continuation(s[i])) ++i;
    --k;
  }
  return i;
}

// k is 1-based; 0 wraps round to the largest size_t and gives an empty view.
std::string_view MidView(std::string_view s, size_t k) { return s.substr(CharOffset(s, k - 1)); }

std::string_view MidView(std::string_view s, size_t k, size_t len) {
  std::string_view t = MidView(s, k);
  return t.substr(0, CharOffset(t, len));
}

}  // namespace kvt
