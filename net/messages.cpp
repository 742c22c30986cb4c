/*
 * Turns the battle's message structs into byte vectors and back. An encoder writes its fields
 * through a NetWriter and gives up the buffer; its decoder reads them with a NetReader in the same
 * order, so a field added or moved on one side must change on the other. Decoded values are
 * gathered in locals and handed over after the last check.
 */
#include "net/messages.h"

#include "net/wire.h"

namespace kvt {

std::vector<uint8_t> EncodeInit(const InitMsg& m) {
  NetWriter w;
  w.I32(NetMsgInit);
  // The count travels as one byte and is not limited here; DecodeInit refuses a list of more than
  // five, so callers must keep to that.
  w.U8(static_cast<uint8_t>(m.players.size()));
  for (const InitEntry& e : m.players) {
    w.I32(e.id);
    w.Str(e.name);
  }
  w.I32(m.screenMode);
  return w.Take();
}

std::vector<uint8_t> EncodeSong(int32_t code, const SongMsg& m) {
  NetWriter w;
  w.I32(code);
  w.Str(m.genre);
  w.Str(m.title);
  w.Str(m.artist);
  w.U8(m.playLevel);
  w.I32(m.length);
  w.I16(m.noteCount);
  return w.Take();
}

std::vector<uint8_t> EncodeGauge(const GaugeMsg& m) {
  NetWriter w;
  w.I32(NetMsgGaugeData);
  w.U8(m.progress);
  w.U8(m.gauge);
  w.F32(m.judgePoints);
  w.F32(m.score);
  // DecodeGauge passes over these two bytes with Skip(2); without them the judge counts would be
  // read two bytes off.
  w.I16(0);  // reserved
  for (int16_t c : m.judgeCounts) w.I16(c);
  return w.Take();
}

std::vector<uint8_t> EncodeAttack(uint8_t type) {
  NetWriter w;
  w.I32(NetMsgAttack);
  w.U8(type);
  return w.Take();
}

std::vector<uint8_t> EncodeBare(int32_t code) {
  NetWriter w;
  w.I32(code);
  return w.Take();
}

bool MessageCode(const std::vector<uint8_t>& msg, int32_t& code) {
  NetReader r(msg);
  return r.I32(code);
}

bool DecodeInit(const std::vector<uint8_t>& msg, InitMsg& out) {
  NetReader r(msg);
  int32_t code;
  uint8_t n;
  // The chain stops at the first failed read, so code and n are not tested before they are filled.
  // A count of 6 is refused before any entry is read.
  if (!r.I32(code) || code != NetMsgInit || !r.U8(n) || n > 5) return false;
  InitMsg m;
  for (int i = 0; i < n; i++) {
    InitEntry e;
    if (!r.I32(e.id) || !r.Str(e.name)) return false;
    m.players.push_back(std::move(e));
  }
  if (!r.I32(m.screenMode) || !r.Done()) return false;
  if (m.screenMode < 0 || m.screenMode > kMaxScreenMode) return false;
  out = std::move(m);
  return true;
}

bool DecodeSong(const std::vector<uint8_t>& msg, SongMsg& out) {
  NetReader r(msg);
  int32_t code;
  SongMsg m;
  if (!r.I32(code) || (code != NetMsgCurSong && code != NetMsgDecideSong)) return false;
  if (!r.Str(m.genre) || !r.Str(m.title) || !r.Str(m.artist) || !r.U8(m.playLevel) || !r.I32(m.length) ||
      !r.I16(m.noteCount) || !r.Done())
    return false;
  out = std::move(m);
  return true;
}

bool DecodeGauge(const std::vector<uint8_t>& msg, GaugeMsg& out) {
  NetReader r(msg);
  int32_t code;
  GaugeMsg m;
  if (!r.I32(code) || code != NetMsgGaugeData) return false;
  if (!r.U8(m.progress) || !r.U8(m.gauge) || !r.F32(m.judgePoints) || !r.F32(m.score) || !r.Skip(2)) return false;
  for (int16_t& c : m.judgeCounts)
    if (!r.I16(c)) return false;
  if (!r.Done()) return false;
  out = m;
  return true;
}

bool DecodeAttack(const std::vector<uint8_t>& msg, uint8_t& type) {
  NetReader r(msg);
  int32_t code;
  uint8_t t;
  if (!r.I32(code) || code != NetMsgAttack || !r.U8(t) || !r.Done()) return false;
  type = t;
  return true;
}

// Does not compare the code with anything: the caller has already chosen its case by MessageCode.
// Four bytes pass, a fifth makes Done fail.
bool DecodeBare(const std::vector<uint8_t>& msg) {
  NetReader r(msg);
  int32_t code;
  return r.I32(code) && r.Done();
}

}  // namespace kvt
