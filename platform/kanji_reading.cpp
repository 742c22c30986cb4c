#include "platform/kanji_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "platform/text.h"

#ifdef KVT_HAVE_KAKASI
// The library's header declares C functions without extern "C".
extern "C" {
#include <libkakasi.h>
}
#endif

namespace kvt {
namespace {

struct KanjiReadingState {
  bool disabledForTest = false;
  int opened = 0;  // 0 not tried, 1 open, -1 cannot be used
  // Readings already asked for: whole runs, and whether a single kanji has
  // a reading at all. The library is slow on a kanji it has not seen yet and
  // titles repeat, so both are kept (bounded).
  std::unordered_map<std::string, std::string> runs;
  std::unordered_map<char32_t, bool> readable;
};
KanjiReadingState& st() {
  static KanjiReadingState s;
  return s;
}

constexpr size_t kMaxRemembered = 16384;
// Long runs are read in pieces; the library is given short texts only.
constexpr size_t kMaxRunChars = 64;

// Decodes the code point at i (advancing i); an invalid byte gives
// 0xFFFFFFFF and advances by one.
char32_t nextCodePoint(std::string_view s, size_t& i) {
  size_t next = NextCharOffset(s, i);
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + i);
  size_t n = next - i;
  char32_t c = 0xFFFFFFFFu;
  if (n == 1 && p[0] < 0x80) c = p[0];
  else if (n == 2 && (p[0] & 0xE0) == 0xC0) c = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  else if (n == 3 && (p[0] & 0xF0) == 0xE0) c = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  else if (n == 4 && (p[0] & 0xF8) == 0xF0)
    c = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  i = next;
  return c;
}

bool isKanji(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
         c == 0x3005 /* 々 */ || c == 0x3006 /* 〆 */ || c == 0x3007 /* 〇 */;
}
bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }

#ifdef KVT_HAVE_KAKASI
bool readableFile(const char* path) {
  struct stat sb {};
  return path && *path && ::stat(path, &sb) == 0 && S_ISREG(sb.st_mode) && ::access(path, R_OK) == 0;
}
const char* envOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

bool openLibrary() {
  KanjiReadingState& s = st();
  if (s.opened != 0) return s.opened > 0;
  s.opened = -1;
  // The library ends the process when a dictionary is missing, so they are
  // looked for first; without them there is simply no reading.
  if (!readableFile(envOr("KANWADICTPATH", "/usr/share/kakasi/kanwadict")) ||
      !readableFile(envOr("ITAIJIDICTPATH", "/usr/share/kakasi/itaijidict")))
    return false;
  // Kanji to hiragana only; CP932 in and out.
  static char a0[] = "kakasi", a1[] = "-JH", a2[] = "-isjis", a3[] = "-osjis";
  static char* argv[] = {a0, a1, a2, a3, nullptr};
  if (kakasi_getopt_argv(4, argv) != 0) return false;
  s.opened = 1;
  return true;
}

// One call into the library. A text it cannot read whole comes back cut
// short, so a marker goes at the end: without it the call has failed.
bool readPiece(const std::string& utf8, std::string& reading) {
  std::string cp;
  if (!EncodeCP932(utf8, cp)) return false;
  cp += '|';
  char* res = kakasi_do(cp.data());
  if (!res) return false;
  std::string out(res);
  kakasi_free(res);
  if (out.empty() || out.back() != '|') return false;
  out.pop_back();
  reading = DecodeCP932(out);
  return true;
}
#else
bool openLibrary() { return false; }
bool readPiece(const std::string&, std::string&) { return false; }
#endif

void remember(std::string run, std::string reading) {
  KanjiReadingState& s = st();
  if (s.runs.size() >= kMaxRemembered) s.runs.clear();
  s.runs.emplace(std::move(run), std::move(reading));
}

bool kanjiReadable(char32_t c, std::string_view utf8) {
  KanjiReadingState& s = st();
  auto it = s.readable.find(c);
  if (it != s.readable.end()) return it->second;
  std::string reading;
  bool ok = readPiece(std::string(utf8), reading) && !reading.empty() && reading != utf8;
  if (s.readable.size() >= kMaxRemembered) s.readable.clear();
  s.readable.emplace(c, ok);
  return ok;
}

// Reads one run of readable kanji and kana.
void readRun(const std::string& run, std::string& out) {
  KanjiReadingState& s = st();
  auto it = s.runs.find(run);
  if (it != s.runs.end()) {
    out += it->second;
    return;
  }
  std::string reading;
  if (!readPiece(run, reading)) {
    // Should a reading fail all the same, each kanji is read alone.
    reading.clear();
    std::string_view v(run);
    for (size_t i = 0; i < v.size();) {
      size_t b = i;
      nextCodePoint(v, i);
      std::string one(v.substr(b, i - b)), r1;
      reading += readPiece(one, r1) ? r1 : one;
    }
  }
  out += reading;
  remember(run, std::move(reading));
}

}  // namespace

bool KanjiReadingAvailable() { return !st().disabledForTest && openLibrary(); }

bool GetKanjiReading(const std::string& utf8, std::string& out) {
  out.clear();
  if (!KanjiReadingAvailable()) {
    out = utf8;
    return false;
  }
  std::string_view v(utf8);
  out.reserve(utf8.size() * 2);
  std::string run;  // kanji and kana waiting to be read
  size_t runChars = 0;
  bool runHasKanji = false;
  auto flush = [&]() {
    if (runHasKanji) readRun(run, out);
    else out += run;
    run.clear();
    runChars = 0;
    runHasKanji = false;
  };
  for (size_t i = 0; i < v.size();) {
    size_t b = i;
    char32_t c = nextCodePoint(v, i);
    std::string_view bytes = v.substr(b, i - b);
    if (isKanji(c)) {
      if (!kanjiReadable(c, bytes)) {
        // No reading: the kanji stays as it is, and splits the text there.
        flush();
        out += bytes;
        continue;
      }
      if (runChars >= kMaxRunChars) flush();
      run += bytes;
      runChars++;
      runHasKanji = true;
    } else if (isHiragana(c) && runHasKanji && runChars < kMaxRunChars) {
      run += bytes;
      runChars++;
    } else {
      flush();
      out += bytes;
    }
  }
  flush();
  return true;
}

void SetKanjiReadingDisabledForTest(bool disabled) { st().disabledForTest = disabled; }

void ResetKanjiReading() {
  KanjiReadingState& s = st();
  s.disabledForTest = false;
  s.runs.clear();
  s.readable.clear();
}

}  // namespace kvt
