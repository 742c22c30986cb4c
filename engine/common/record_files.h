// The file forms of the shared records, over byte buffers, so that the
// list, course, score and replay files are all built from the same pieces.
// Numbers are little-endian with nothing between the fields. Strings are a
// 16-bit byte count and the bytes: CP932 when the text reads back from it
// unchanged, else UTF-8 (see EncodeRecordString); read back as outside text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/common/records.h"

namespace kvt {

// Appends to a byte string.
class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}
  void U8(uint8_t v);
  void I16(int16_t v);
  void U16(uint16_t v);
  void I32(int32_t v);
  void F32(float v);
  void Bytes(std::string_view bytes);
  // A record string; text beyond 65535 bytes is cut at a character.
  void Str16(std::string_view utf8);

 private:
  std::string& out_;
};

// Reads from a byte string without ever reading past its end: a read that
// does not fit fails, leaves its argument alone and fails every later read.
class ByteReader {
 public:
  explicit ByteReader(std::string_view data, size_t pos = 0)
      : data_(data), pos_(pos <= data.size() ? pos : data.size()), ok_(pos <= data.size()) {}
  bool U8(uint8_t& v);
  bool I16(int16_t& v);
  bool U16(uint16_t& v);
  bool I32(int32_t& v);
  bool F32(float& v);
  bool Bytes(size_t n, std::string& out);
  bool Str16(std::string& utf8);
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }

 private:
  bool take(size_t n, const unsigned char*& p);
  std::string_view data_;
  size_t pos_;
  bool ok_;
};

constexpr size_t SONG_RECORD_FIXED_BYTES = 48;  // plus the bytes of its six strings
constexpr size_t COURSE_HEADER_BYTES = 10;
constexpr size_t RANK_ENTRY_BYTES = 44;
constexpr size_t PLAY_RECORD_EVENT_BYTES = 18;

// Each reader fills rec and returns true, or, when the bytes run out (a
// string count larger than what is left included), sets rec to the empty
// record and returns false.
void WriteSongRecord(ByteWriter& w, const SongRecord& rec);
bool ReadSongRecord(ByteReader& r, SongRecord& rec);
void WriteCourseHeader(ByteWriter& w, const CourseHeader& rec);
bool ReadCourseHeader(ByteReader& r, CourseHeader& rec);
// PlayerName takes 8 bytes: cut at a character, padded with blanks.
void WriteRankEntry(ByteWriter& w, const RankEntry& rec);
bool ReadRankEntry(ByteReader& r, RankEntry& rec);
void WritePlayRecordEvent(ByteWriter& w, const PlayRecordEvent& rec);
bool ReadPlayRecordEvent(ByteReader& r, PlayRecordEvent& rec);

// The file form of one record as a byte string.
std::string SongRecordBytes(const SongRecord& rec);

}  // namespace kvt
