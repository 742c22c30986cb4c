/*
 * Turns song, course, ranking and replay records into bytes and back, one field after another. The
 * writer appends to a string the caller owns, and its wider calls are built on the narrower ones.
 * In the reader the fixed-size calls and the raw byte copy go through one bounds check, which
 * moves the position and holds the sticky failure flag. Record readers rely on that flag: they
 * fill a temporary without testing single fields and ask once at the end. Nothing in the bytes
 * names a field, so a writer and its reader must keep the same order and widths.
 */
#include "engine/common/record_files.h"

#include <cstring>

#include "platform/text.h"

namespace kvt {

void ByteWriter::U8(uint8_t v) { out_ += static_cast<char>(v); }
void ByteWriter::U16(uint16_t v) {
  // Low byte first: 0x1234 goes out as 34 12.
  out_ += static_cast<char>(v & 0xFF);
  out_ += static_cast<char>(v >> 8);
}
void ByteWriter::I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
void ByteWriter::I32(int32_t v) {
  // Unsigned, so the shifts work on the plain bit pattern: -2 becomes FE FF FF FF.
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) out_ += static_cast<char>((u >> (8 * i)) & 0xFF);
}
void ByteWriter::F32(float v) {
  uint32_t u;
  // Copies the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is written 00 00 80 3F.
  std::memcpy(&u, &v, 4);
  I32(static_cast<int32_t>(u));
}
void ByteWriter::Bytes(std::string_view bytes) { out_.append(bytes); }

void ByteWriter::Str16(std::string_view utf8) {
  // A CP932 form is never longer than the UTF-8 text, so cutting the text
  // at a character within 65535 bytes makes either form fit.
  if (utf8.size() > 0xFFFF) {
    // cut stays on a character start at or below 65535. Text of two-byte characters only stops at
    // 65534, since the next step would reach 65536. The next == cut test ends the loop should the
    // offset stop advancing.
    size_t cut = 0;
    while (true) {
      size_t next = NextCharOffset(utf8, cut);
      if (next > 0xFFFF || next == cut) break;
      cut = next;
    }
    utf8 = utf8.substr(0, cut);
  }
  std::string bytes = EncodeRecordString(utf8);
  // The count is that of the encoded bytes, which can differ from the UTF-8 length, so encoding
  // has to come first.
  U16(static_cast<uint16_t>(bytes.size()));
  Bytes(bytes);
}

bool ByteReader::take(size_t n, const unsigned char*& p) {
  // pos_ never exceeds the size, so the subtraction cannot wrap, whereas pos_ + n could for a huge
  // n.
  if (!ok_ || n > data_.size() - pos_) {
    ok_ = false;
    return false;
  }
  // Points into the viewed data without a copy, so it is good only while that data lives.
  p = reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
  pos_ += n;
  return true;
}
bool ByteReader::U8(uint8_t& v) {
  const unsigned char* p;
  if (!take(1, p)) return false;
  v = p[0];
  return true;
}
bool ByteReader::U16(uint16_t& v) {
  const unsigned char* p;
  if (!take(2, p)) return false;
  v = static_cast<uint16_t>(p[0] | (p[1] << 8));
  return true;
}
bool ByteReader::I16(int16_t& v) {
  uint16_t u;
  if (!U16(u)) return false;
  v = static_cast<int16_t>(u);
  return true;
}
bool ByteReader::I32(int32_t& v) {
  const unsigned char* p;
  if (!take(4, p)) return false;
  // Widened before shifting: a top byte of 0x80 or more would otherwise be shifted into the sign
  // bit of an int.
  uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  v = static_cast<int32_t>(u);
  return true;
}
bool ByteReader::F32(float& v) {
  int32_t i;
  if (!I32(i)) return false;
  std::memcpy(&v, &i, 4);
  return true;
}
bool ByteReader::Bytes(size_t n, std::string& out) {
  const unsigned char* p;
  if (!take(n, p)) return false;
  out.assign(reinterpret_cast<const char*>(p), n);
  return true;
}
bool ByteReader::Str16(std::string& utf8) {
  uint16_t n;
  std::string raw;
  // utf8 is assigned only once both count and bytes were read, so a cut-off string leaves it
  // alone.
  if (!U16(n) || !Bytes(n, raw)) return false;
  utf8 = DecodeExternalText(raw);
  return true;
}

void WriteSongRecord(ByteWriter& w, const SongRecord& rec) {
  w.Str16(rec.Title);
  w.Str16(rec.Artist);
  w.Str16(rec.Genre);
  w.F32(rec.BPM);
  w.I32(rec.Player);
  w.I32(rec.PlayLevel);
  w.Str16(rec.MidiFile);
  w.I32(rec.Rank);
  w.I32(rec.VolWav);
  w.I32(rec.Total);
  w.I32(rec.Length);
  w.Str16(rec.StageFile);
  w.I32(rec.WavCount);
  w.I32(rec.BmpCount);
  w.Str16(rec.Path);
}

bool ReadSongRecord(ByteReader& r, SongRecord& rec) {
  // After a failed read the later ones do nothing, so one check at the end covers the whole
  // record.
  SongRecord t;
  r.Str16(t.Title);
  r.Str16(t.Artist);
  r.Str16(t.Genre);
  r.F32(t.BPM);
  r.I32(t.Player);
  r.I32(t.PlayLevel);
  r.Str16(t.MidiFile);
  r.I32(t.Rank);
  r.I32(t.VolWav);
  r.I32(t.Total);
  r.I32(t.Length);
  r.Str16(t.StageFile);
  r.I32(t.WavCount);
  r.I32(t.BmpCount);
  r.Str16(t.Path);
  rec = r.ok() ? std::move(t) : SongRecord{};
  return r.ok();
}

void WriteCourseHeader(ByteWriter& w, const CourseHeader& rec) {
  w.U8(rec.Stars);
  w.U8(rec.SongCount);
  w.I32(rec.Reserved);
  w.I32(rec.TotalLength);
}

bool ReadCourseHeader(ByteReader& r, CourseHeader& rec) {
  CourseHeader t;
  r.U8(t.Stars);
  r.U8(t.SongCount);
  r.I32(t.Reserved);
  r.I32(t.TotalLength);
  rec = r.ok() ? t : CourseHeader{};
  return r.ok();
}

namespace {
// The name in at most 8 bytes, cut at a character, padded with blanks.
std::string nameBytes(const std::string& name) {
  std::string bytes = EncodeRecordString(name);
  // Shortens the name and encodes it afresh each time, because the choice between CP932 and UTF-8
  // depends on the whole text. Five characters of two bytes make 10 bytes; the first pass keeps
  // four, which fit in 8.
  for (int32_t n = Len(name); bytes.size() > 8 && n > 0; n--) bytes = EncodeRecordString(Left(name, n - 1));
  // Keeps the subtraction in the padding below from wrapping, whatever the loop ended with.
  if (bytes.size() > 8) bytes.resize(8);
  bytes.append(8 - bytes.size(), ' ');
  return bytes;
}
}  // namespace

void WriteRankEntry(ByteWriter& w, const RankEntry& rec) {
  // True is stored as -1 (FF FF); the reader takes any non-zero value as cleared.
  w.I16(rec.Cleared ? -1 : 0);
  w.Bytes(nameBytes(rec.PlayerName));
  w.F32(rec.Score);
  w.F32(rec.JudgePoints);
  w.F32(rec.HiSpeed);
  w.F32(rec.RealHiSpeed);
  w.I16(rec.MaxCombo);
  w.U8(rec.ClassIndex);
  w.U8(rec.HideFlags);
  w.U8(rec.RandomFlags);
  w.U8(rec.PlayFlags);
  w.U8(rec.OptReserved[0]);
  w.U8(rec.OptReserved[1]);
  for (int16_t c : rec.JudgeCounts) w.I16(c);
}

bool ReadRankEntry(ByteReader& r, RankEntry& rec) {
  RankEntry t;
  int16_t cleared = 0;
  std::string name;
  r.I16(cleared);
  if (r.Bytes(8, name)) t.PlayerName = DecodeExternalText(name);
  t.Cleared = cleared != 0;
  r.F32(t.Score);
  r.F32(t.JudgePoints);
  r.F32(t.HiSpeed);
  r.F32(t.RealHiSpeed);
  r.I16(t.MaxCombo);
  r.U8(t.ClassIndex);
  r.U8(t.HideFlags);
  r.U8(t.RandomFlags);
  r.U8(t.PlayFlags);
  r.U8(t.OptReserved[0]);
  r.U8(t.OptReserved[1]);
  for (int16_t& c : t.JudgeCounts) r.I16(c);
  rec = r.ok() ? std::move(t) : RankEntry{};
  return r.ok();
}

void WritePlayRecordEvent(ByteWriter& w, const PlayRecordEvent& rec) {
  w.I32(rec.Position);
  w.I32(rec.Code);
  w.F32(rec.Value);
  w.I32(rec.Extra);
  w.I16(rec.Reserved);
}

bool ReadPlayRecordEvent(ByteReader& r, PlayRecordEvent& rec) {
  PlayRecordEvent t;
  r.I32(t.Position);
  r.I32(t.Code);
  r.F32(t.Value);
  r.I32(t.Extra);
  r.I16(t.Reserved);
  rec = r.ok() ? t : PlayRecordEvent{};
  return r.ok();
}

std::string SongRecordBytes(const SongRecord& rec) {
  std::string out;
  ByteWriter w(out);
  WriteSongRecord(w, rec);
  return out;
}

}  // namespace kvt
