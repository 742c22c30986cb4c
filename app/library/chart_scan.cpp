// The quick header scan of a chart for its list entry: the header keywords,
// the #WAV and #BMP line counts, and a play length from the measure
// lengths and tempo changes. Much less than the full chart reader reads.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/library/list_store.h"
#include "app/library/quicksort.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "platform/file_io.h"
#include "platform/text.h"

namespace kvt {

namespace {

// A chart larger than this is not a chart; its entry keeps the defaults.
constexpr uint64_t kMaxChartBytes = 64ull << 20;
constexpr int32_t kMeasureSlots = 1025;  // measures 0..1024 have a length

struct ScanEvent {
  int32_t Measure = 0;
  int64_t Position = 0;
  int32_t PosInMeasure = 0;
  int32_t Channel = 0;  // -1 bar line, 3 tempo change
  int32_t Value = 0;
};

inline bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string_view trimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// Whole number of a lenient decimal text.
int32_t lenientInt(std::string_view s) { return iround(LenientNumber(s)); }

// A 32-bit field's value: the nearest whole number of a strict decimal
// number that fits; false (field unchanged) otherwise.
bool strictInt32(std::string_view s, int32_t& out) {
  double v;
  if (!ParseStrictNumber(s, v)) return false;
  double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  out = static_cast<int32_t>(r);
  return true;
}

// A pair of characters read as a hexadecimal number: its leading hex
// digits; 0 when it starts with none.
int32_t hexPair(std::string_view pair) {
  int32_t v = 0;
  for (char c : pair) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    v = v * 16 + d;
  }
  return v;
}

// Fits a value in int32 or says it does not.
bool fitsInt32(double v) { return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0; }

class HeaderScan {
 public:
  HeaderScan(SongRecord& rec, bool cp932) : rec_(rec), cp932_(cp932) { lengths_.fill(0.0f); }

  // One line without its '#'.
  void Line(std::string_view raw) {
    if (raw.empty()) return;
    // Channel lines and the counted keywords are ASCII; only a line with
    // other bytes needs decoding.
    std::string decoded;
    std::string_view line = raw;
    if (cp932_ && !isAscii(raw)) {
      decoded = DecodeCP932(raw);
      line = decoded;
    }
    if (line[0] >= '0' && line[0] <= '9') {
      channelLine(line);
      return;
    }
    headerLine(line);
  }

  void Finish() {
    rec_.WavCount = wavCount_;
    rec_.BmpCount = bmpCount_;
    for (int32_t m = 0; m <= highest_; ++m) {
      if (m < kMeasureSlots && lengths_[static_cast<size_t>(m)] == 0.0f) lengths_[static_cast<size_t>(m)] = 1.0f;
      ScanEvent e;
      e.Measure = m;
      e.Position = static_cast<int64_t>(m) * 192;
      e.Channel = -1;
      events_.push_back(e);
    }
    // By position; among equal positions a measure's entries stay together
    // (a change rounded to place 192 of a measure shares its position with
    // the next bar line), so that the rescaling below adds each measure once.
    LibraryQuickSort<int64_t>(
        static_cast<int32_t>(events_.size()) - 1,
        [&](int32_t i) {
          const ScanEvent& e = events_[static_cast<size_t>(i)];
          return e.Position * 1024 + e.Measure;
        },
        [](int64_t a, int64_t b) { return a < b; },
        [&](int32_t i, int32_t j) { std::swap(events_[static_cast<size_t>(i)], events_[static_cast<size_t>(j)]); });
    rec_.Length = computeLength();
  }

 private:
  float lengthOf(int32_t m) const {
    return (m >= 0 && m < kMeasureSlots) ? lengths_[static_cast<size_t>(m)] : 1.0f;
  }

  // Milliseconds to the last table entry, or 0 when no length can be had
  // (no usable tempo, or positions beyond the 32-bit range).
  int32_t computeLength() {
    int32_t cur = -1;
    double base = 0;
    for (ScanEvent& e : events_) {
      if (e.Measure != cur) {
        if (cur != -1) base += std::nearbyint(192.0 * lengthOf(cur));
        cur = e.Measure;
      }
      double pos = std::nearbyint(base + e.PosInMeasure * static_cast<double>(lengthOf(cur)));
      if (!fitsInt32(pos)) return 0;
      e.Position = static_cast<int64_t>(pos);
    }
    // A tempo of 0 or below (no #BPM, or one that does not fit) gives no
    // length rather than a division by zero.
    double bpm0 = std::nearbyint(static_cast<double>(rec_.BPM));
    if (!(bpm0 >= 1 && bpm0 <= 32767)) return 0;
    double bpm = bpm0, corr = 0.0;
    for (const ScanEvent& e : events_) {
      if (e.Channel != 3 || e.Value <= 0) continue;
      corr = corr - ((e.Value - bpm) / 1250.0) * ((static_cast<double>(e.Position) - corr) / (bpm / 1250.0));
      bpm = e.Value;
    }
    const int64_t last = events_.empty() ? 0 : events_.back().Position;
    double ms = static_cast<double>(last * 1250) / bpm - (corr * 1250.0) / bpm;
    double r = std::nearbyint(ms);
    return fitsInt32(r) ? static_cast<int32_t>(r) : 0;
  }

  // A chart can hold millions of tempo pairs, but only 192 places per
  // measure: past a size no real chart reaches, changes at the same place
  // are merged (the later one in the file wins, a value of 0 never does),
  // so the table stays small whatever the file holds.
  void compactTempoEvents() {
    std::stable_sort(events_.begin(), events_.end(), [](const ScanEvent& a, const ScanEvent& b) {
      return a.Position != b.Position ? a.Position < b.Position : a.Measure < b.Measure;
    });
    size_t out = 0;
    for (size_t i = 0; i < events_.size(); ++i) {
      if (out > 0 && events_[out - 1].Position == events_[i].Position &&
          events_[out - 1].Measure == events_[i].Measure) {
        if (events_[i].Value > 0 || events_[out - 1].Value <= 0) events_[out - 1] = events_[i];
      } else {
        events_[out++] = events_[i];
      }
    }
    events_.resize(out);
    events_.shrink_to_fit();
    compactAt_ = std::max<size_t>(compactAt_, 2 * out);
  }

  void channelLine(std::string_view line) {
    int32_t measure, channel;
    auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    if (digit(0) && digit(1) && digit(2) && digit(3) && digit(4)) {
      // Nearly every line: five digits, read as the lenient numbers would.
      measure = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
      channel = (line[3] - '0') * 10 + (line[4] - '0');
    } else {
      measure = lenientInt(MidView(line, 1, 3));
      channel = lenientInt(MidView(line, 4, 2));
    }
    if (measure > highest_) highest_ = measure;
    if (channel == 2) {
      if (measure >= 0 && measure < kMeasureSlots) {
        double v = LenientNumber(MidView(line, 7));
        if (std::fabs(v) <= FLT_MAX) lengths_[static_cast<size_t>(measure)] = static_cast<float>(v);
      }
    } else if (channel == 3) {
      std::string_view data = MidView(line, 7);
      // Character pairs; an ASCII line (all real charts) is sliced by bytes.
      const bool ascii = isAscii(data);
      std::vector<size_t> offs;
      if (!ascii) {
        for (size_t i = 0; i < data.size(); i = CharOffset(data.substr(i), 1) + i) offs.push_back(i);
        offs.push_back(data.size());
      }
      const size_t chars = ascii ? data.size() : offs.size() - 1;
      const size_t n = chars / 2;
      if (n == 0) return;
      const float step = 192.0f / static_cast<float>(n);
      for (size_t k = 0; k < n; ++k) {
        std::string_view pair = ascii ? data.substr(2 * k, 2) : data.substr(offs[2 * k], offs[2 * k + 2] - offs[2 * k]);
        if (pair == "00") continue;
        ScanEvent e;
        e.Channel = 3;
        e.Measure = measure;
        e.PosInMeasure = iround(static_cast<double>(step * static_cast<float>(k)));
        e.Position = static_cast<int64_t>(measure) * 192 + e.PosInMeasure;
        e.Value = hexPair(pair);
        events_.push_back(e);
        if (events_.size() >= compactAt_) compactTempoEvents();
      }
    }
  }

  void headerLine(std::string_view line) {
    char k[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 6 && i < line.size(); ++i) k[i] = upper(line[i]);
    auto is3 = [&](const char* w) { return std::memcmp(k, w, 3) == 0; };
    auto value = [&](size_t from) { return trimBlanks(MidView(line, from)); };
    auto text = [&](size_t from) { return std::string(value(from)); };
    if (is3("WAV")) {
      ++wavCount_;
    } else if (is3("BMP")) {
      ++bmpCount_;
    } else if (is3("STA")) {
      rec_.StageFile = text(11);
    } else if (is3("TIT")) {
      rec_.Title = text(7);
    } else if (is3("ART")) {
      rec_.Artist = text(8);
    } else if (is3("GEN")) {
      rec_.Genre = text(7);
    } else if (is3("BPM")) {
      double v;
      // A tempo of 0 or below is not a tempo: the previous one stays.
      if (ParseStrictNumber(value(5), v) && v > 0 && v <= FLT_MAX) rec_.BPM = static_cast<float>(v);
    } else if (is3("RAN")) {
      strictInt32(value(6), rec_.Rank);
    } else if (is3("TOT")) {
      strictInt32(value(7), rec_.Total);
    } else if (is3("VOL")) {
      strictInt32(value(8), rec_.VolWav);
    } else if (is3("MID")) {
      rec_.MidiFile = text(10);
    } else if (std::memcmp(k, "PLAYER", 6) == 0) {
      strictInt32(value(8), rec_.Player);
    } else if (std::memcmp(k, "PLAYLE", 6) == 0) {
      strictInt32(value(11), rec_.PlayLevel);
    }
  }

  SongRecord& rec_;
  bool cp932_;
  std::array<float, kMeasureSlots> lengths_{};
  std::vector<ScanEvent> events_;
  int32_t highest_ = 0;
  size_t compactAt_ = 1u << 18;
  int32_t wavCount_ = 0, bmpCount_ = 0;
};

}  // namespace

void ScanChartHeader(const std::string& path, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= library.SongList.size()) return;
  std::string bytes;
  FileReadStatus st = ReadRegularFile(path, bytes, kMaxChartBytes);
  // No file there (or a folder, a device): the entry stays as it is.
  if (st == FileReadStatus::Missing || st == FileReadStatus::NotRegular) {
    DebugLog("chart not found: " + path + " (" + FileReadStatusText(st) + ")");
    return;
  }
  SongRecord& rec = library.SongList[static_cast<size_t>(index)];
  rec.Path = path;
  rec.Player = 1;
  rec.PlayLevel = 3;
  rec.Rank = 2;
  rec.WavCount = 0;
  rec.BmpCount = 0;
  if (st != FileReadStatus::Ok) {
    DebugLog("chart not read: " + path + " (" + FileReadStatusText(st) + ")");
    return;
  }
  std::string_view text(bytes);
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // Outside text: valid UTF-8 with a non-ASCII byte is UTF-8 (its byte-order
  // mark dropped), anything else CP932; lines are decoded one by one.
  bool cp932 = false;
  if (!isAscii(text)) {
    if (IsValidUtf8(text)) {
      if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    } else {
      cp932 = true;
    }
  }

  HeaderScan scan(rec, cp932);
  // Lines end at CR LF or a bare LF; a text without any CR LF also ends
  // lines at every CR. A line counts when it starts with '#'.
  const bool hasCRLF = text.find("\r\n") != std::string_view::npos;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end, next;
    if (hasCRLF) {
      const void* p = std::memchr(text.data() + pos, '\n', text.size() - pos);
      end = p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : text.size();
      next = end + 1;
      if (end > pos && text[end - 1] == '\r') --end;
    } else {
      end = pos;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      next = end + 1;
    }
    if (text[pos] == '#') scan.Line(text.substr(pos + 1, end - pos - 1));
    pos = next;
  }
  scan.Finish();
}

}  // namespace kvt
