#include "engine/romanizer.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string_view>

#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "platform/file_io.h"
#include "platform/kanji_reading.h"
#include "platform/text.h"

namespace kvt {

RomanizerState romanizer;

namespace {

// A dictionary bigger than this is not read (no sane list of names is).
constexpr uint64_t kMaxDictBytes = 256ull << 20;
// Replacements never grow a title past this (or twice its own size), so a
// dictionary whose values contain their keys cannot run away.
constexpr size_t kMaxDictTextBytes = 64 * 1024;
constexpr uint64_t kDictWorkBudget = 64ull << 20;

// ---- UTF-8 in and out ------------------------------------------------------

// The code points of s; a byte that is not part of valid UTF-8 becomes
// U+FFFD, which ends as one "?".
std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t next = NextCharOffset(s, i);
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + i);
    size_t n = next - i;
    char32_t c = 0xFFFD;
    if (n == 1 && p[0] < 0x80) c = p[0];
    else if (n == 2 && (p[0] & 0xE0) == 0xC0) c = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    else if (n == 3 && (p[0] & 0xF0) == 0xE0) c = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    else if (n == 4 && (p[0] & 0xF8) == 0xF0)
      c = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    out += c;
    i = next;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode(const std::u32string& s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (char32_t c : s) appendUtf8(out, c);
  return out;
}

// ---- the dictionary --------------------------------------------------------

// Hash of the first n (1..3) bytes of a text: a dictionary entry can only
// match where the text holds its first bytes.
uint16_t prefixHash(const unsigned char* p, size_t n) {
  uint32_t h = 0x27D4u * static_cast<uint32_t>(n) + p[0] * 0x9E37u;
  if (n >= 2) h += p[1] * 0x85EBu;
  if (n >= 3) h += p[2] * 0xC2B3u;
  h ^= h >> 15;
  return static_cast<uint16_t>(h * 0x2C1Bu >> 8);
}

// The entries by the hash of their first bytes, so that a title is matched
// only against the few entries that may occur in it, whatever the size of
// the dictionary. Made again when the lists change.
struct DictIndex {
  uint64_t version = ~0ull;
  const void* keysData = nullptr;
  size_t count = 0;
  std::vector<uint32_t> start;    // 65537 offsets into entries
  std::vector<uint32_t> entries;  // entry indexes, ascending within a hash
  uint64_t loggedVersion = ~0ull;
};
DictIndex& dictIndex() {
  static DictIndex d;
  return d;
}

void buildIndex(DictIndex& d, const std::vector<std::string>& keys, size_t n) {
  std::vector<std::pair<uint16_t, uint32_t>> pairs;
  pairs.reserve(n);
  for (size_t i = 0; i < n; i++) {
    const std::string& k = keys[i];
    if (k.empty()) continue;  // an empty key would match everywhere and never end
    pairs.emplace_back(prefixHash(reinterpret_cast<const unsigned char*>(k.data()), std::min<size_t>(k.size(), 3)),
                       static_cast<uint32_t>(i));
  }
  std::sort(pairs.begin(), pairs.end());
  d.start.assign(65537, 0);
  d.entries.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); i++) {
    d.start[pairs[i].first + 1]++;
    d.entries[i] = pairs[i].second;
  }
  for (size_t h = 1; h < d.start.size(); h++) d.start[h] += d.start[h - 1];
}

// The entries after `after` that may occur in text, ascending.
void candidates(const DictIndex& d, std::string_view text, int64_t after, std::vector<uint32_t>& out) {
  out.clear();
  // Each hash once: a long run of one letter must not list its entries again
  // for every position.
  thread_local std::bitset<65536> seen;
  thread_local std::vector<uint16_t> seenList;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size(); i++) {
    size_t left = std::min<size_t>(text.size() - i, 3);
    for (size_t n = 1; n <= left; n++) {
      uint16_t h = prefixHash(p + i, n);
      if (d.start[h] == d.start[h + 1u] || seen.test(h)) continue;
      seen.set(h);
      seenList.push_back(h);
      for (uint32_t k = d.start[h]; k < d.start[h + 1u]; k++)
        if (static_cast<int64_t>(d.entries[k]) > after) out.push_back(d.entries[k]);
    }
  }
  for (uint16_t h : seenList) seen.reset(h);
  seenList.clear();
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Every occurrence of key in text replaced by value, left to right, the
// search going on after each replacement. False (text untouched) when key
// does not occur or the result would pass limit.
bool replaceAll(std::string& text, const std::string& key, const std::string& value, size_t limit) {
  size_t first = text.find(key);
  if (first == std::string::npos) return false;
  // The size of the result first, so that a replacement past the limit
  // costs no copying.
  if (value.size() > key.size()) {
    size_t grow = value.size() - key.size(), size = text.size();
    for (size_t at = first; at != std::string::npos; at = text.find(key, at + key.size())) {
      size += grow;
      if (size > limit) return false;
    }
  }
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = first; at != std::string::npos; at = text.find(key, from)) {
    out.append(text, from, at - from);
    out += value;
    from = at + key.size();
  }
  out.append(text, from, std::string::npos);
  text.swap(out);
  return true;
}

// ---- narrowing -------------------------------------------------------------

// Full-width katakana U+30A1..U+30FA in half-width forms: the base letter
// and its separate voicing mark (1 ﾞ, 2 ﾟ). Letters without a half-width
// form take the nearest one (ヮ ﾜ, ヰ ｲ, ヱ ｴ, ヵ ｶ, ヶ ｹ).
struct Half {
  char16_t base;
  uint8_t mark;
};
constexpr Half kKatakana[] = {
    // ァ ア ィ イ ゥ ウ ェ エ ォ オ
    {0xFF67, 0}, {0xFF71, 0}, {0xFF68, 0}, {0xFF72, 0}, {0xFF69, 0}, {0xFF73, 0}, {0xFF6A, 0}, {0xFF74, 0},
    {0xFF6B, 0}, {0xFF75, 0},
    // カ ガ キ ギ ク グ ケ ゲ コ ゴ
    {0xFF76, 0}, {0xFF76, 1}, {0xFF77, 0}, {0xFF77, 1}, {0xFF78, 0}, {0xFF78, 1}, {0xFF79, 0}, {0xFF79, 1},
    {0xFF7A, 0}, {0xFF7A, 1},
    // サ ザ シ ジ ス ズ セ ゼ ソ ゾ
    {0xFF7B, 0}, {0xFF7B, 1}, {0xFF7C, 0}, {0xFF7C, 1}, {0xFF7D, 0}, {0xFF7D, 1}, {0xFF7E, 0}, {0xFF7E, 1},
    {0xFF7F, 0}, {0xFF7F, 1},
    // タ ダ チ ヂ ッ ツ ヅ テ デ ト ド
    {0xFF80, 0}, {0xFF80, 1}, {0xFF81, 0}, {0xFF81, 1}, {0xFF6F, 0}, {0xFF82, 0}, {0xFF82, 1}, {0xFF83, 0},
    {0xFF83, 1}, {0xFF84, 0}, {0xFF84, 1},
    // ナ ニ ヌ ネ ノ
    {0xFF85, 0}, {0xFF86, 0}, {0xFF87, 0}, {0xFF88, 0}, {0xFF89, 0},
    // ハ バ パ ヒ ビ ピ フ ブ プ ヘ ベ ペ ホ ボ ポ
    {0xFF8A, 0}, {0xFF8A, 1}, {0xFF8A, 2}, {0xFF8B, 0}, {0xFF8B, 1}, {0xFF8B, 2}, {0xFF8C, 0}, {0xFF8C, 1},
    {0xFF8C, 2}, {0xFF8D, 0}, {0xFF8D, 1}, {0xFF8D, 2}, {0xFF8E, 0}, {0xFF8E, 1}, {0xFF8E, 2},
    // マ ミ ム メ モ
    {0xFF8F, 0}, {0xFF90, 0}, {0xFF91, 0}, {0xFF92, 0}, {0xFF93, 0},
    // ャ ヤ ュ ユ ョ ヨ
    {0xFF6C, 0}, {0xFF94, 0}, {0xFF6D, 0}, {0xFF95, 0}, {0xFF6E, 0}, {0xFF96, 0},
    // ラ リ ル レ ロ
    {0xFF97, 0}, {0xFF98, 0}, {0xFF99, 0}, {0xFF9A, 0}, {0xFF9B, 0},
    // ヮ ワ ヰ ヱ ヲ ン ヴ ヵ ヶ ヷ ヸ ヹ ヺ
    {0xFF9C, 0}, {0xFF9C, 0}, {0xFF72, 0}, {0xFF74, 0}, {0xFF66, 0}, {0xFF9D, 0}, {0xFF73, 1}, {0xFF76, 0},
    {0xFF79, 0}, {0xFF9C, 1}, {0xFF72, 1}, {0xFF74, 1}, {0xFF66, 1},
};
static_assert(sizeof kKatakana / sizeof kKatakana[0] == 0x30FA - 0x30A1 + 1);

void narrowInto(std::u32string& out, char32_t c) {
  if (c >= 0x3041 && c <= 0x3096) c += 0x60;  // hiragana to katakana
  if (c >= 0x30A1 && c <= 0x30FA) {
    const Half& h = kKatakana[c - 0x30A1];
    out += h.base;
    if (h.mark) out += h.mark == 1 ? char32_t{0xFF9E} : char32_t{0xFF9F};
    return;
  }
  if (c >= 0xFF01 && c <= 0xFF5E) {  // full-width ASCII
    out += c - 0xFF01 + 0x21;
    return;
  }
  switch (c) {
    case 0x3000: out += U' '; return;
    case 0x3001: out += char32_t{0xFF64}; return;  // 、
    case 0x3002: out += char32_t{0xFF61}; return;  // 。
    case 0x300C: out += char32_t{0xFF62}; return;  // 「
    case 0x300D: out += char32_t{0xFF63}; return;  // 」
    case 0x30FB: out += char32_t{0xFF65}; return;  // ・
    case 0x30FC: out += char32_t{0xFF70}; return;  // ー
    case 0x3099:
    case 0x309B: out += char32_t{0xFF9E}; return;  // voicing mark
    case 0x309A:
    case 0x309C: out += char32_t{0xFF9F}; return;  // semi-voicing mark
    default: out += c; return;
  }
}

std::u32string narrow(std::string_view text) {
  std::u32string in = decode(text), out;
  out.reserve(in.size() + 8);
  for (char32_t c : in) narrowInto(out, c);
  return out;
}

// ---- transcription ---------------------------------------------------------

constexpr char32_t kSmallTsu = 0xFF6F, kVoiced = 0xFF9E, kSemiVoiced = 0xFF9F, kA = 0xFF71, kMo = 0xFF93;
constexpr char kVowels[] = "AIUEO";
constexpr const char* kRowConsonants[] = {"", "K", "S", "T", "N", "H", "M"};

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

std::u32string transcribe(const std::u32string& t) {
  std::u32string r;
  r.reserve(t.size() * 2 + 4);
  // The n-th letter from the end of r, or 0 when r is shorter.
  auto back = [&](size_t n) -> char32_t { return r.size() >= n ? r[r.size() - n] : 0; };
  auto put = [&](const char* s) {
    while (*s) r += static_cast<char32_t>(*s++);
  };
  auto replaceLast = [&](size_t n, const char* s) {
    r.resize(r.size() - std::min(n, r.size()));
    put(s);
  };
  for (size_t i = 0; i < t.size(); i++) {
    char32_t c = t[i];
    if (c == kSmallTsu) {
      char32_t n = i + 1 < t.size() ? t[i + 1] : 0;
      if (in(n, kA, kMo)) put(kRowConsonants[(n - kA) / 5]);
      else if (in(n, 0xFF94, 0xFF96)) put("Y");
      else if (in(n, 0xFF97, 0xFF9B)) put("R");
      else if (n == 0xFF9C || n == 0xFF66) put("W");
    } else if (c == kVoiced) {
      char32_t l2 = back(2);
      if (l2 == U'K') {
        r[r.size() - 2] = U'G';
      } else if (l2 == U'S') {
        if (back(3) == U'T') replaceLast(3, "DU");
        else if (back(3) == U'H' && back(4) == U'C') replaceLast(4, "DU");
        else if (back(1) == U'I') replaceLast(2, "JI");
        else r[r.size() - 2] = U'Z';
      } else if (l2 == U'T') {
        r[r.size() - 2] = U'D';
      } else if (l2 == U'H' || l2 == U'F') {
        if (r.size() > 2 && (back(3) == U'T' || back(3) == U'C')) replaceLast(3, "DI");
        else r[r.size() - 2] = U'B';
      }
    } else if (c == kSemiVoiced) {
      if (back(2) == U'H' || back(2) == U'F') r[r.size() - 2] = U'P';
    } else if (c == 0xFF70) {
      put("-");
    } else if (c == 0xFF62 || c == 0x300E || c == 0x3010 || c == 0x226A || c == 0x3008 || c == 0x300A) {
      put("[");
    } else if (c == 0xFF63 || c == 0x3011 || c == 0x300F || c == 0x226B || c == 0x3009 || c == 0x300B) {
      put("]");
    } else if (c == 0xFF65 || c == 0xFF61) {
      put(".");
    } else if (c == 0xFF64) {
      put(",");
    } else if (in(c, 0xFF67, 0xFF6B)) {
      put("H");
    } else if (in(c, 0xFF6C, 0xFF6E)) {
      const char* vowel = c == 0xFF6C ? "A" : c == 0xFF6D ? "U" : "O";
      char32_t l2 = back(2);
      if (!r.empty()) {
        if (l2 == U'J') r.pop_back();
        else if (l2 == U'T') replaceLast(2, "CH");
        else if (l2 == U'S') r.back() = U'H';
        else if (l2 == U'H' && back(3) != U'C' && back(3) != U'D') r.back() = U'Y';
        else if (l2 == U'H') r.pop_back();
        else r.back() = U'Y';
      }
      put(vowel);
    } else if (c == 0xFF81) {
      put("CHI");
    } else if (c == 0xFF82) {
      put("TSU");
    } else if (c == 0xFF8C) {
      put("FU");
    } else if (in(c, kA, kMo)) {
      uint32_t k = c - kA;
      put(kRowConsonants[k / 5]);
      r += static_cast<char32_t>(kVowels[k % 5]);
    } else if (in(c, 0xFF94, 0xFF96)) {
      put("Y");
      r += static_cast<char32_t>("AUO"[c - 0xFF94]);
    } else if (in(c, 0xFF97, 0xFF9B)) {
      put("R");
      r += static_cast<char32_t>(kVowels[c - 0xFF97]);
    } else if (c == 0xFF9C) {
      put("WA");
    } else if (c == 0xFF9D) {
      put("N");
    } else if (c == 0xFF66) {
      put("WO");
    } else {
      r += c;
    }
  }
  return r;
}

// Splits the dictionary's text into lines at CR LF, LF or a lone CR.
std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '\r' && s[i] != '\n') continue;
    lines.push_back(s.substr(from, i - from));
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') i++;
    from = i + 1;
  }
  lines.push_back(s.substr(from));
  return lines;
}

}  // namespace

std::string RomajiDictFile() { return AppPath + "/_kvtfiles/cnvdict.txt"; }

int32_t LoadConvDict(const std::string& path) {
  romanizer.Version++;
  romanizer.ConvDictKeys.assign(1, std::string());
  romanizer.ConvDictValues.assign(1, std::string());
  std::string bytes;
  FileReadStatus status = ReadRegularFile(path, bytes, kMaxDictBytes);
  if (status == FileReadStatus::Missing) return 1;
  if (status != FileReadStatus::Ok) {
    DebugLog(std::string("convdict: ") + FileReadStatusText(status) + ", not used");
    return 1;
  }
  std::string text = DecodeExternalText(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  std::vector<std::string_view> lines = splitLines(text);
  romanizer.ConvDictKeys.assign(lines.size(), std::string());
  romanizer.ConvDictValues.assign(lines.size(), std::string());
  for (size_t i = 0; i < lines.size(); i++) {
    std::string_view line = lines[i];
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      romanizer.ConvDictKeys[i] = line;
      continue;
    }
    romanizer.ConvDictKeys[i] = line.substr(0, tab);
    std::string_view rest = line.substr(tab + 1);
    romanizer.ConvDictValues[i] = rest.substr(0, rest.find('\t'));
  }
  DebugLog("convdict: " + std::to_string(lines.size() - 1) + " words are avilable.");
  return static_cast<int32_t>(lines.size());
}

int32_t LoadConvDict() { return LoadConvDict(RomajiDictFile()); }

void ResetRomanizer() {
  uint64_t v = romanizer.Version;
  romanizer = RomanizerState{};
  romanizer.Version = v + 1;
  ResetKanjiReading();
}

std::string ApplyConvDict(const std::string& input) {
  std::string text = input;
  const auto& keys = romanizer.ConvDictKeys;
  const auto& values = romanizer.ConvDictValues;
  size_t n = std::min(keys.size(), values.size());
  DictIndex& d = dictIndex();
  if (d.version != romanizer.Version || d.keysData != keys.data() || d.count != n) {
    buildIndex(d, keys, n);
    d.version = romanizer.Version;
    d.keysData = keys.data();
    d.count = n;
  }
  size_t limit = std::max(kMaxDictTextBytes, input.size() * 2);
  // A dictionary made to chase its own tail (a to b, b to a, ... on a long
  // title) stops after this much work on one title.
  uint64_t budget = kDictWorkBudget;
  thread_local std::vector<uint32_t> cand;
  candidates(d, text, -1, cand);
  for (size_t c = 0; c < cand.size(); c++) {
    uint32_t i = cand[c];
    const std::string& key = keys[i];
    if (key.size() > text.size()) continue;
    uint64_t work = text.size() + values[i].size();
    if (work > budget) {
      if (d.loggedVersion != romanizer.Version) {
        DebugLog("convdict: too many replacements in one title, the rest skipped");
        d.loggedVersion = romanizer.Version;
      }
      break;
    }
    budget -= work;
    if (!replaceAll(text, key, values[i], limit)) continue;
    // What the replacement made may hold entries further down.
    budget -= std::min<uint64_t>(budget, text.size() * 3);
    candidates(d, text, i, cand);
    budget -= std::min<uint64_t>(budget, cand.size() * 16);
    c = static_cast<size_t>(-1);
  }
  return text;
}

std::string NarrowToHalfwidthKatakana(const std::string& text) { return encode(narrow(text)); }

std::string TranscribeKana(const std::string& narrowed) { return encode(transcribe(decode(narrowed))); }

std::string ReplaceUnprintable(const std::string& text) {
  bool ascii = std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  std::string cp;
  if (ascii) cp = text;
  else EncodeCP932(text, cp);
  // Each byte of a character that is not ASCII becomes "?": the second byte
  // of a double-byte character is often in the ASCII range, and must not
  // come out as a stray letter.
  std::string out;
  out.reserve(cp.size());
  for (size_t i = 0; i < cp.size(); i++) {
    auto b = static_cast<unsigned char>(cp[i]);
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (lead && i + 1 < cp.size()) {
      out += "??";
      i++;
    } else {
      out += b >= 32 && b <= 126 ? static_cast<char>(b) : '?';
    }
  }
  return out;
}

std::string Cvt2ASCII(const std::string& input) {
  DebugLog("[Cvt2ASCII]: " + input, 1);
  std::string text = ApplyConvDict(input);
  DebugLog("byDict: " + text, 0);
  std::string read;
  if (GetKanjiReading(text, read)) text.swap(read);
  DebugLog("byMSIME: " + text, 0);
  std::u32string narrowed = narrow(text);
  DebugLog("toNarrow: " + encode(narrowed), 0);
  std::string r = ReplaceUnprintable(encode(transcribe(narrowed)));
  DebugLog("-- RESULT:" + r, -1);
  return r;
}

}  // namespace kvt
