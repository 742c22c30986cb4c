// Fuzz target: any bytes as the stream a peer sends. The frame decoder cuts
// it into frames and every session decoder reads each one; the payload of
// every data frame (and the frame body itself) then goes through the
// battle's receive step, on a host or on a joiner as the first byte says,
// from a sender the table holds, the host, or nobody known. Whatever comes,
// the table stays within five players and the screen mode within 0..12.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/screen_state.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/players.h"
#include "net/session.h"
#include "net/wire.h"

namespace {

using namespace kvt;

class FuzzSession : public Session {
 public:
  int32_t me = 2, host = 1;
  std::deque<SessionMessage> inbox;
  int32_t MyId() const override { return me; }
  int32_t HostId() const override { return host; }
  size_t MessageCount() override { return inbox.size(); }
  bool Receive(SessionMessage& out) override {
    if (inbox.empty()) return false;
    out = std::move(inbox.front());
    inbox.pop_front();
    return true;
  }
  bool Send(int32_t, int32_t, const std::vector<uint8_t>&) override { return true; }
  std::vector<SessionPlayer> Players() override { return {{1, "host"}, {2, "me"}, {3, "other"}}; }
  void SetJoinsOpen(bool) override {}
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    SetDebugLogPath("/dev/null");
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const bool asHost = data[0] & 1;

  ResetNet();
  netplay = NetPlayState{};
  screenstate = ScreenState{};
  auto owned = std::make_unique<FuzzSession>();
  FuzzSession* s = owned.get();
  if (asHost) s->me = s->host = 1;
  SetNetSession(std::move(owned));
  netplay.NetworkPlay = true;
  netplay.IsHost = asHost;
  NetAddPlayer(1, "host");
  NetAddPlayer(2, "me");
  NetAddPlayer(3, "other");
  netplay.MyPlayerIndex = asHost ? 0 : 1;
  int depth = 0;
  // A load or a play started by a message runs the receive step nested,
  // as the real timer does; bounded.
  netgame.ReadyBMS = [&](const std::string&) {
    if (depth++ < 2) NetReceive();
    depth--;
  };
  netgame.StartPlay = [&] {
    if (depth++ < 2) NetReceive();
    depth--;
  };

  FrameDecoder dec;
  const size_t chunk = 1 + data[0] % 37;
  std::vector<uint8_t> body;
  int32_t senders[] = {1, 3, 42, 0};
  size_t n = 0;
  for (size_t off = 1; off < size; off += chunk) {
    dec.Feed(data + off, std::min(chunk, size - off));
    FrameDecoder::Result r;
    while ((r = dec.Next(body)) == FrameDecoder::Frame) {
      check(body.size() + 4 <= kMaxFrameBytes);
      Hello h;
      Welcome w;
      RefuseReason rr;
      Member m;
      int32_t id;
      DecodeHello(body, h);
      if (DecodeWelcome(body, w)) check(w.members.size() <= 5);
      DecodeRefuse(body, rr);
      DecodeJoined(body, m);
      DecodeLeft(body, id);
      DataFrame d;
      const int32_t from = senders[n++ % 4];
      if (DecodeData(body, d)) s->inbox.push_back({from, d.payload, from == s->host});
      s->inbox.push_back({from, body, from == s->host});
    }
    if (r == FrameDecoder::Bad) break;
  }
  NetReceive();
  check(netplay.NetPlayerCount >= 0 && netplay.NetPlayerCount <= kMaxNetPlayers);
  check(netplay.MyPlayerIndex >= 0 && netplay.MyPlayerIndex < kMaxNetPlayers);
  check(screenstate.ScreenMode >= 0 && screenstate.ScreenMode <= 12);
  for (int32_t i = 0; i < netplay.NetPlayerCount; i++) {
    const NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(i)];
    check(p.Name.size() <= kMaxPeerString && p.Title.size() <= kMaxPeerString);
    check(p.Name.find('\n') == std::string::npos && p.Title.find('\r') == std::string::npos);
    check(NetPlayerSlot(p.DPID) == i);
  }
  ResetNet();
  return 0;
}
