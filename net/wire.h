// The bytes of the network battle: little-endian typed fields, and the
// length-prefixed frames the session layer exchanges over TCP. Everything a
// peer sends is checked here before anything acts on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvt {

// A whole frame, its 4-byte length included, never exceeds this.
constexpr size_t kMaxFrameBytes = 4096;
// The longest string a peer may send (names, genres, titles, artists).
constexpr size_t kMaxPeerString = 255;

// Typed fields in the order they are written.
class NetWriter {
 public:
  void U8(uint8_t v) { buf_.push_back(v); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v);
  // A string as a 16-bit byte count and its bytes; cut to kMaxPeerString
  // bytes at a character boundary, so that a peer never refuses it.
  void Str(const std::string& s);
  void Bytes(const uint8_t* p, size_t n) { buf_.insert(buf_.end(), p, p + n); }
  std::vector<uint8_t>& Data() { return buf_; }
  std::vector<uint8_t> Take() { return std::move(buf_); }

 private:
  std::vector<uint8_t> buf_;
};

// Reads fields back; a read past the end, or a string longer than
// kMaxPeerString, fails and every later read fails too.
class NetReader {
 public:
  NetReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  explicit NetReader(const std::vector<uint8_t>& v) : p_(v.data()), n_(v.size()) {}
  bool U8(uint8_t& v);
  bool U16(uint16_t& v);
  bool I16(int16_t& v);
  bool U32(uint32_t& v);
  bool I32(int32_t& v);
  bool F32(float& v);
  // The string with its CR and LF removed (a peer's text is logged and
  // drawn as one line).
  bool Str(std::string& s);
  bool Skip(size_t n);
  const uint8_t* Rest(size_t& n) const {
    n = ok_ ? n_ - pos_ : 0;
    return p_ + pos_;
  }
  bool Ok() const { return ok_; }
  // Every byte read and nothing failed.
  bool Done() const { return ok_ && pos_ == n_; }

 private:
  bool need(size_t k);
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Text from a peer as it may be logged or drawn: CR and LF removed, at most
// kMaxPeerString bytes, cut at a character boundary.
std::string CleanPeerText(const std::string& s);
// s cut to at most n bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, size_t n);

// Session frames: a 32-bit little-endian length of what follows, then a
// kind byte and the kind's fields.
enum class FrameKind : uint8_t {
  Hello = 1,      // joiner to host: application id, version, rejoin id, name
  Welcome = 2,    // host to joiner: its id, the host's id, the members
  Refuse = 3,     // host to joiner: why not
  Data = 4,       // a battle message: sender, addressee, payload
  Joined = 5,     // host to members: a member came
  Left = 6,       // host to members: a member went
  Heartbeat = 7,  // either way, when nothing else was sent for a while
  Bye = 8,        // either way: a clean goodbye
};

// Why a join is refused.
enum class RefuseReason : uint8_t {
  None = 0,
  Full = 1,           // five players already
  OtherProgram = 2,   // another application id or version
  RoundRunning = 3,   // a chart of the battle is being played
  NotAMember = 4,     // a rejoin after a host change from someone unknown
};

struct Member {
  int32_t id = 0;
  std::string name;
  std::string address;  // where the member can be reached if it becomes host
};

constexpr uint8_t kAppId[16] = {0x65, 0xE1, 0x20, 0x20, 0x3C, 0xCA, 0x11, 0xD4,
                                0xB4, 0xB9, 0x00, 0x80, 0x4C, 0x20, 0xB4, 0x14};
constexpr uint16_t kProtocolVersion = 1;

struct Hello {
  uint8_t appId[16] = {};
  uint16_t version = 0;
  int32_t rejoinId = 0;  // 0 for a new player; the old id after a host change
  std::string name;
};
struct Welcome {
  int32_t yourId = 0, hostId = 0;
  std::vector<Member> members;  // in the order they joined, the host first
};
struct DataFrame {
  int32_t from = 0, to = 0;
  std::vector<uint8_t> payload;
};

// A complete frame (length prefix included) of each kind; empty when the
// result would exceed kMaxFrameBytes.
std::vector<uint8_t> FrameHello(const Hello& h);
std::vector<uint8_t> FrameWelcome(const Welcome& w);
std::vector<uint8_t> FrameRefuse(RefuseReason r);
std::vector<uint8_t> FrameData(int32_t from, int32_t to, const std::vector<uint8_t>& payload);
std::vector<uint8_t> FrameJoined(const Member& m);
std::vector<uint8_t> FrameLeft(int32_t id);
std::vector<uint8_t> FrameHeartbeat();
std::vector<uint8_t> FrameBye();

// The body of a frame (kind byte onwards), each decoder strict: a wrong
// kind, a short or overlong body or a bad field gives false.
bool DecodeHello(const std::vector<uint8_t>& body, Hello& out);
bool DecodeWelcome(const std::vector<uint8_t>& body, Welcome& out);
bool DecodeRefuse(const std::vector<uint8_t>& body, RefuseReason& out);
bool DecodeData(const std::vector<uint8_t>& body, DataFrame& out);
bool DecodeJoined(const std::vector<uint8_t>& body, Member& out);
bool DecodeLeft(const std::vector<uint8_t>& body, int32_t& id);

// Cuts a byte stream into frame bodies. A length of 0 or one that makes the
// frame exceed kMaxFrameBytes is an error, and the stream is then useless.
class FrameDecoder {
 public:
  enum Result { Frame, NeedMore, Bad };
  void Feed(const uint8_t* p, size_t n) { buf_.insert(buf_.end(), p, p + n); }
  // The next body into out.
  Result Next(std::vector<uint8_t>& out);
  size_t Buffered() const { return buf_.size() - start_; }

 private:
  std::vector<uint8_t> buf_;
  size_t start_ = 0;
  bool bad_ = false;
};

}  // namespace kvt
