/*
 * Builds the session's frames and takes them apart again. A frame is a 32-bit length, low byte
 * first, then a body whose first byte is its kind. The Frame functions write a body with NetWriter
 * and add the length; received bytes go to FrameDecoder, which cuts the stream back into bodies
 * for the Decode functions. These read through a bounds-checked NetReader and set their output
 * only on success. Fields have no tags, so each writer and its reader must keep the same order.
 */
#include "net/wire.h"

#include <cstring>

namespace kvt {

// Low byte first whatever the machine's own order: 0x1234 becomes 34 12.
void NetWriter::U16(uint16_t v) {
  buf_.push_back(static_cast<uint8_t>(v));
  buf_.push_back(static_cast<uint8_t>(v >> 8));
}

void NetWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; i++) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Sends the bit pattern as an integer, so the value arrives without rounding.
void NetWriter::F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
}

// Cuts to at most n bytes without splitting a character. For the bytes 61 C3 A9 and n = 2, s[2] is
// a continuation byte, so end moves back to 1 and just 61 is left.
std::string CutUtf8(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  size_t end = n;
  // Back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) end--;
  return s.substr(0, end);
}

void NetWriter::Str(const std::string& s) {
  // Cut to the limit that the reader enforces; a longer string would make the other side reject
  // the whole frame.
  std::string t = CutUtf8(s, kMaxPeerString);
  U16(static_cast<uint16_t>(t.size()));
  Bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
}

// A failure sticks: once a read runs short, later reads through here fail too. The room left is
// found by subtraction, so a large k cannot overflow the sum.
bool NetReader::need(size_t k) {
  if (!ok_ || n_ - pos_ < k) {
    ok_ = false;
    return false;
  }
  return true;
}

bool NetReader::U8(uint8_t& v) {
  if (!need(1)) return false;
  v = p_[pos_++];
  return true;
}

bool NetReader::U16(uint16_t& v) {
  if (!need(2)) return false;
  v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
  pos_ += 2;
  return true;
}

bool NetReader::I16(int16_t& v) {
  uint16_t u;
  if (!U16(u)) return false;
  // The cast restores the sign: 0xFFFE reads as -2.
  v = static_cast<int16_t>(u);
  return true;
}

bool NetReader::U32(uint32_t& v) {
  if (!need(4)) return false;
  v = 0;
  for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(p_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return true;
}

bool NetReader::I32(int32_t& v) {
  uint32_t u;
  if (!U32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool NetReader::F32(float& v) {
  uint32_t u;
  if (!U32(u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}

bool NetReader::Str(std::string& s) {
  uint16_t len;
  if (!U16(len)) return false;
  // An overlong claim fails the reader before any string is built. The position then moves by the
  // length sent, even when cleaning makes the text shorter.
  if (len > kMaxPeerString) {
    ok_ = false;
    return false;
  }
  if (!need(len)) return false;
  std::string raw(reinterpret_cast<const char*>(p_ + pos_), len);
  pos_ += len;
  s = CleanPeerText(raw);
  return true;
}

bool NetReader::Skip(size_t n) {
  if (!need(n)) return false;
  pos_ += n;
  return true;
}

std::string CleanPeerText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Line breaks go before the cut, so the limit counts just the bytes that are kept.
  for (char c : s)
    if (c != '\r' && c != '\n') out.push_back(c);
  return CutUtf8(out, kMaxPeerString);
}

namespace {

// Puts the length in front of a body; empty when too long.
std::vector<uint8_t> frame(NetWriter& body) {
  // The length counts the body without itself, while the size limit covers both. A heartbeat has a
  // body of one byte and makes a frame of five. Callers take an empty result as not sendable.
  std::vector<uint8_t>& b = body.Data();
  if (b.size() + 4 > kMaxFrameBytes) return {};
  NetWriter f;
  f.U32(static_cast<uint32_t>(b.size()));
  f.Bytes(b.data(), b.size());
  return f.Take();
}

NetWriter kind(FrameKind k) {
  NetWriter w;
  w.U8(static_cast<uint8_t>(k));
  return w;
}

void member(NetWriter& w, const Member& m) {
  w.I32(m.id);
  w.Str(m.name);
  w.Str(m.address);
}

bool member(NetReader& r, Member& m) { return r.I32(m.id) && r.Str(m.name) && r.Str(m.address); }

// Consumes the kind byte, so the fields are read from the second byte on.
bool open(NetReader& r, FrameKind k) {
  uint8_t v;
  return r.U8(v) && v == static_cast<uint8_t>(k);
}

}  // namespace

std::vector<uint8_t> FrameHello(const Hello& h) {
  NetWriter w = kind(FrameKind::Hello);
  w.Bytes(h.appId, sizeof h.appId);
  w.U16(h.version);
  w.I32(h.rejoinId);
  w.Str(h.name);
  return frame(w);
}

std::vector<uint8_t> FrameWelcome(const Welcome& v) {
  NetWriter w = kind(FrameKind::Welcome);
  w.I32(v.yourId);
  w.I32(v.hostId);
  w.U8(static_cast<uint8_t>(v.members.size()));
  for (const Member& m : v.members) member(w, m);
  return frame(w);
}

std::vector<uint8_t> FrameRefuse(RefuseReason r) {
  NetWriter w = kind(FrameKind::Refuse);
  w.U8(static_cast<uint8_t>(r));
  return frame(w);
}

// The payload has no length of its own and runs to the end of the body. Length, kind and the two
// ids add 13 bytes, so a payload of 3 makes a frame of 16 whose length field says 12.
std::vector<uint8_t> FrameData(int32_t from, int32_t to, const std::vector<uint8_t>& payload) {
  NetWriter w = kind(FrameKind::Data);
  w.I32(from);
  w.I32(to);
  w.Bytes(payload.data(), payload.size());
  return frame(w);
}

std::vector<uint8_t> FrameJoined(const Member& m) {
  NetWriter w = kind(FrameKind::Joined);
  member(w, m);
  return frame(w);
}

std::vector<uint8_t> FrameLeft(int32_t id) {
  NetWriter w = kind(FrameKind::Left);
  w.I32(id);
  return frame(w);
}

std::vector<uint8_t> FrameHeartbeat() {
  NetWriter w = kind(FrameKind::Heartbeat);
  return frame(w);
}

std::vector<uint8_t> FrameBye() {
  NetWriter w = kind(FrameKind::Bye);
  return frame(w);
}

bool DecodeHello(const std::vector<uint8_t>& body, Hello& out) {
  NetReader r(body);
  Hello h;
  if (!open(r, FrameKind::Hello)) return false;
  for (uint8_t& b : h.appId)
    if (!r.U8(b)) return false;
  if (!r.U16(h.version) || !r.I32(h.rejoinId) || !r.Str(h.name) || !r.Done()) return false;
  out = h;
  return true;
}

bool DecodeWelcome(const std::vector<uint8_t>& body, Welcome& out) {
  NetReader r(body);
  Welcome w;
  uint8_t n;
  if (!open(r, FrameKind::Welcome) || !r.I32(w.yourId) || !r.I32(w.hostId) || !r.U8(n)) return false;
  // Bounds the loop before any member is read; a welcome lists at least the host.
  if (n < 1 || n > 5) return false;
  for (int i = 0; i < n; i++) {
    Member m;
    if (!member(r, m)) return false;
    w.members.push_back(m);
  }
  if (!r.Done()) return false;
  out = std::move(w);
  return true;
}

bool DecodeRefuse(const std::vector<uint8_t>& body, RefuseReason& out) {
  NetReader r(body);
  uint8_t v;
  if (!open(r, FrameKind::Refuse) || !r.U8(v) || !r.Done()) return false;
  // The number is taken as sent, even if it matches no named reason; Join has a default text for
  // that.
  out = static_cast<RefuseReason>(v);
  return true;
}

bool DecodeData(const std::vector<uint8_t>& body, DataFrame& out) {
  NetReader r(body);
  DataFrame d;
  if (!open(r, FrameKind::Data) || !r.I32(d.from) || !r.I32(d.to)) return false;
  size_t n;
  const uint8_t* p = r.Rest(n);
  // An empty payload is accepted.
  d.payload.assign(p, p + n);
  out = std::move(d);
  return true;
}

bool DecodeJoined(const std::vector<uint8_t>& body, Member& out) {
  NetReader r(body);
  Member m;
  if (!open(r, FrameKind::Joined) || !member(r, m) || !r.Done()) return false;
  out = m;
  return true;
}

bool DecodeLeft(const std::vector<uint8_t>& body, int32_t& id) {
  NetReader r(body);
  int32_t v;
  if (!open(r, FrameKind::Left) || !r.I32(v) || !r.Done()) return false;
  id = v;
  return true;
}

// Hands out one body per call; start_ marks how far the buffer is used up. With 01 00 00 00 08 05
// 00 buffered, the first call gives the body 08 and sets start_ to 5; the second finds two bytes
// and needs more.
FrameDecoder::Result FrameDecoder::Next(std::vector<uint8_t>& out) {
  // Once a length is wrong the next frame's start is unknown, so the decoder stays bad.
  if (bad_) return Bad;
  size_t avail = buf_.size() - start_;
  if (avail < 4) return NeedMore;
  const uint8_t* p = buf_.data() + start_;
  uint32_t len = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  // Checked before waiting for the body, so an overlong claim is refused at
  // once and never buffered.
  if (len == 0 || len > kMaxFrameBytes - 4) {
    bad_ = true;
    return Bad;
  }
  if (avail < 4 + static_cast<size_t>(len)) return NeedMore;
  out.assign(p + 4, p + 4 + len);
  start_ += 4 + len;
  // Used bytes are removed when nothing follows them or when they exceed a frame's maximum, which
  // spares moving the remainder after each frame.
  if (start_ == buf_.size()) {
    buf_.clear();
    start_ = 0;
  } else if (start_ > kMaxFrameBytes) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return Frame;
}

}  // namespace kvt
