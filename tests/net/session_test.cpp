// The TCP session on 127.0.0.1 only: several sessions in one process, each
// with its own connections and I/O thread, and raw sockets that misbehave.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "net/tcp_session.h"
#include "net/wire.h"

namespace kvt {
namespace {

using Clock = std::chrono::steady_clock;

// Port 0 lets the system pick a free port, so tests do not collide; joiners get the real one from
// Port(). A heartbeat every 50 ms against a timeout of 600 ms leaves room for several late ones.
TcpConfig testConfig(uint16_t port = 0) {
  TcpConfig c;
  c.bindAddress = "127.0.0.1";
  c.joinAddress = "127.0.0.1";
  c.port = port;
  c.heartbeatMs = 50;
  c.timeoutMs = 600;
  c.connectMs = 1000;
  c.migrationMs = 1500;
  return c;
}

// Polls pred every 5 ms for at most ms milliseconds.
bool waitFor(const std::function<bool()>& pred, int ms = 4000) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look after the deadline, so that a condition that became true during the final sleep
  // still counts.
  return pred();
}

// Everything a session received, taken as it comes.
struct Inbox {
  explicit Inbox(TcpSession* session) : s(session) {}
  TcpSession* s;
  std::vector<SessionMessage> got;
  // Received messages stay in got, so the counts below are totals since the Inbox was made, not
  // since the last call.
  void pump() {
    SessionMessage m;
    while (s->Receive(m)) got.push_back(m);
  }
  // A negative id counts the notices of that type for any player.
  int notices(int32_t type, int32_t id = -1) {
    pump();
    int n = 0;
    for (const SessionMessage& m : got) {
      if (m.from != kSystemSender || m.data.size() != 12) continue;
      // Both numbers are stored low byte first, the type from byte 0 and the id from byte 8. Two
      // bytes of each are read, enough for the small values used here.
      int32_t t = m.data[0] | m.data[1] << 8, who = m.data[8] | m.data[9] << 8;
      if (t == type && (id < 0 || who == id)) n++;
    }
    return n;
  }
  int from(int32_t sender) {
    pump();
    int n = 0;
    for (const SessionMessage& m : got)
      if (m.from == sender) n++;
    return n;
  }
};

struct Group {
  // Declared before the joiners and therefore destroyed after them, so taking a Group down does
  // not first pull the host away from its players.
  std::unique_ptr<TcpSession> host;
  std::vector<std::unique_ptr<TcpSession>> joiners;
  TcpConfig cfg;
  // The number includes the host: Group(3) is one host and two joiners. gtest does not allow
  // ASSERT in a constructor, so failures are recorded with EXPECT and the tests check the number
  // of joiners themselves.
  explicit Group(int players) {
    std::string why;
    host = TcpSession::Host(testConfig(), "host", &why);
    EXPECT_TRUE(host) << why;
    if (!host) return;
    cfg = testConfig(host->Port());
    for (int i = 1; i < players; i++) {
      auto j = TcpSession::Join(cfg, "p" + std::to_string(i), &why, nullptr);
      EXPECT_TRUE(j) << why;
      joiners.push_back(std::move(j));
    }
  }
};

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> b) { return b; }

TEST(NetSession, ThreePlayersExchangeInOrderThroughTheHost) {
  Group g(3);
  ASSERT_EQ(g.joiners.size(), 2u);
  TcpSession &h = *g.host, &a = *g.joiners[0], &b = *g.joiners[1];
  Inbox ih{&h}, ia{&a}, ib{&b};
  EXPECT_TRUE(waitFor([&] { return ih.notices(DPSYS_CREATEPLAYERORGROUP) == 2; }));
  // The first joiner was already in when the second came, so it hears of that one by a notice.
  EXPECT_TRUE(waitFor([&] { return ia.notices(DPSYS_CREATEPLAYERORGROUP, b.MyId()) == 1; }));
  EXPECT_EQ(ib.notices(DPSYS_CREATEPLAYERORGROUP), 0) << "a joiner learns the others from its welcome";
  ASSERT_EQ(b.Players().size(), 3u);
  EXPECT_EQ(b.Players()[0].name, "host");
  EXPECT_EQ(b.Players()[1].name, "p1");

  // Sent to 0, which means everyone else. The first byte counts from 0 to 99, so the order of
  // arrival can be checked further down.
  for (uint8_t i = 0; i < 100; i++) ASSERT_TRUE(a.Send(a.MyId(), 0, bytes({i, 1, 2, 3})));
  EXPECT_TRUE(waitFor([&] { return ih.from(a.MyId()) == 100 && ib.from(a.MyId()) == 100; }));
  uint8_t next = 0;
  for (const SessionMessage& m : ib.got)
    if (m.from == a.MyId()) {
      EXPECT_EQ(m.data[0], next++);
    }
  EXPECT_EQ(ia.from(a.MyId()), 0) << "the sender does not get its own message";

  // To one player; only the host may speak for another.
  EXPECT_TRUE(b.Send(b.MyId(), h.MyId(), bytes({7, 0, 0, 0})));
  EXPECT_FALSE(a.Send(b.MyId(), 0, bytes({7, 0, 0, 0})));
  EXPECT_TRUE(h.Send(b.MyId(), a.MyId(), bytes({8, 0, 0, 0})));
  // The host has b's own message, and a has the one the host sent in b's name.
  EXPECT_TRUE(waitFor([&] { return ih.from(b.MyId()) == 1 && ia.from(b.MyId()) == 1; }));
  EXPECT_EQ(ib.from(b.MyId()), 0);
  // The payload alone is as long as a whole frame may be, which leaves no room for the header.
  EXPECT_FALSE(h.Send(h.MyId(), 0, std::vector<uint8_t>(kMaxFrameBytes, 1))) << "more than a frame holds";
}

TEST(NetSession, ASixthJoinerIsRefusedAndNobodyHearsOfIt) {
  Group g(5);
  ASSERT_EQ(g.joiners.size(), 4u);
  Inbox ih{g.host.get()};
  EXPECT_TRUE(waitFor([&] { return ih.notices(DPSYS_CREATEPLAYERORGROUP) == 4; }));
  std::string why;
  RefuseReason r;
  EXPECT_FALSE(TcpSession::Join(g.cfg, "sixth", &why, &r));
  EXPECT_EQ(r, RefuseReason::Full);
  EXPECT_EQ(why, "the session is full");
  // That something does not happen cannot be waited for, so a stray notice gets 100 ms to show up
  // before the count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ih.notices(DPSYS_CREATEPLAYERORGROUP), 4);
  EXPECT_EQ(g.host->Players().size(), 5u);
}

TEST(NetSession, AJoinWhileARoundRunsIsRefusedAndAfterItTaken) {
  Group g(2);
  g.host->SetJoinsOpen(false);
  RefuseReason r;
  std::string why;
  EXPECT_FALSE(TcpSession::Join(g.cfg, "late", &why, &r));
  EXPECT_EQ(r, RefuseReason::RoundRunning);
  Inbox ia{g.joiners[0].get()};
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The player already inside must not hear of the refused one either.
  EXPECT_EQ(ia.notices(DPSYS_CREATEPLAYERORGROUP), 0);
  g.host->SetJoinsOpen(true);
  // The returned session is not kept; it is destroyed at the end of this statement.
  EXPECT_TRUE(TcpSession::Join(g.cfg, "late", &why, &r));
}

TEST(NetSession, APlayerWhoLeavesIsReportedExactlyOnce) {
  const char* ways[] = {"goodbye", "crash", "hang"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    Group g(3);
    ASSERT_EQ(g.joiners.size(), 2u);
    Inbox ih{g.host.get()}, ia{g.joiners[0].get()};
    const int32_t gone = g.joiners[1]->MyId();
    // The first joiner must know of the other before that one goes, or its leave notice could not
    // be told from one never sent.
    ASSERT_TRUE(waitFor([&] { return ia.notices(DPSYS_CREATEPLAYERORGROUP, gone) == 1; }));
    std::string w = way;
    if (w == "goodbye") g.joiners[1]->Leave();
    if (w == "crash") g.joiners[1]->Crash();
    if (w == "hang") g.joiners[1]->Freeze();
    EXPECT_TRUE(waitFor([&] { return ih.notices(DPSYS_DESTROYPLAYERORGROUP, gone) == 1; }));
    EXPECT_TRUE(waitFor([&] { return ia.notices(DPSYS_DESTROYPLAYERORGROUP, gone) == 1; }));
    // Longer than the 600 ms timeout, so a second report caused by the timeout would show in the
    // counts below.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(ih.notices(DPSYS_DESTROYPLAYERORGROUP), 1);
    EXPECT_EQ(ia.notices(DPSYS_DESTROYPLAYERORGROUP), 1);
    EXPECT_EQ(ia.notices(DPSYS_HOST), 0);
    EXPECT_EQ(g.host->Players().size(), 2u);
  }
}

TEST(NetSession, WhenTheHostGoesTheEarliestJoinerTakesOverAndTheOthersFollow) {
  const char* ways[] = {"goodbye", "crash", "hang"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    Group g(4);
    ASSERT_EQ(g.joiners.size(), 3u);
    TcpSession &a = *g.joiners[0], &b = *g.joiners[1], &c = *g.joiners[2];
    Inbox ia{&a}, ib{&b}, ic{&c};
    const int32_t oldHost = g.host->MyId();
    // The first joiner, who is to take over, must have heard of both others before the host goes.
    ASSERT_TRUE(waitFor([&] { return ia.notices(DPSYS_CREATEPLAYERORGROUP) == 2; }));
    std::string w = way;
    if (w == "goodbye") g.host->Leave();
    if (w == "crash") g.host->Crash();
    if (w == "hang") g.host->Freeze();
    EXPECT_TRUE(waitFor([&] { return ia.notices(DPSYS_HOST) == 1; }));
    EXPECT_TRUE(waitFor([&] { return b.HostId() == a.MyId() && c.HostId() == a.MyId(); }));
    // Everybody has reconnected when the new host lists all three.
    EXPECT_TRUE(waitFor([&] { return a.Players().size() == 3u; }));
    // The message runs through the new host, which is why the test first waits until all three are
    // listed there.
    EXPECT_TRUE(b.Send(b.MyId(), 0, bytes({1, 0, 0, 0})));
    EXPECT_TRUE(waitFor([&] { return ia.from(b.MyId()) == 1 && ic.from(b.MyId()) == 1; }));
    for (Inbox* in : {&ia, &ib, &ic}) EXPECT_EQ(in->notices(DPSYS_DESTROYPLAYERORGROUP, oldHost), 1);
    EXPECT_EQ(ib.notices(DPSYS_HOST) + ic.notices(DPSYS_HOST), 0) << "exactly one new host";
    // The other players connect anew during the change, and that must not look like leaving: the
    // old host is the only one reported.
    EXPECT_EQ(ia.notices(DPSYS_DESTROYPLAYERORGROUP), 1);
    // The new host takes joiners again.
    std::string why;
    // The configuration still has the old host's port, so this join succeeds only if the new host
    // listens on that same port.
    EXPECT_TRUE(TcpSession::Join(g.cfg, "after", &why, nullptr)) << why;
  }
}

TEST(NetSession, AnIdleSessionStaysTogetherOnHeartbeats) {
  Group g(2);
  Inbox ih{g.host.get()}, ia{g.joiners[0].get()};
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // over twice the timeout
  // The test sends nothing itself, so heartbeats are all that keeps the 600 ms timeout from ending
  // the connection.
  EXPECT_EQ(ih.notices(DPSYS_DESTROYPLAYERORGROUP), 0);
  EXPECT_EQ(ia.notices(DPSYS_DESTROYPLAYERORGROUP), 0);
}

// A plain socket to the host, for sending what a real player never would.
struct Raw {
  int fd = -1;
  // A failed connect leaves fd at -1, which closes nothing in the destructor and can be checked by
  // the test.
  explicit Raw(uint16_t port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~Raw() {
    if (fd >= 0) close(fd);
  }
  // The host may have closed the connection already. Without MSG_NOSIGNAL writing to it would
  // raise SIGPIPE and end the whole test program.
  void send(const std::vector<uint8_t>& b) { ::send(fd, b.data(), b.size(), MSG_NOSIGNAL); }
  // True when the host closed the connection within ms (what it sent before
  // is read and dropped).
  bool closedWithin(int ms, std::vector<uint8_t>* got = nullptr) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      // Waits at most 20 ms at a time, so the deadline is looked at again even when the host stays
      // silent.
      if (poll(&p, 1, 20) != 1) continue;
      uint8_t buf[8192];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative value an error such as a reset; both mean the
      // connection is gone.
      if (n <= 0) return true;
      if (got) got->insert(got->end(), buf, buf + n);
    }
    return false;
  }
};

std::vector<uint8_t> helloFrame(const char* name, bool rightApp = true) {
  Hello h;
  // Without this copy the id keeps its default, which the host must take for another program.
  if (rightApp) std::memcpy(h.appId, kAppId, sizeof kAppId);
  h.version = kProtocolVersion;
  h.name = name;
  return FrameHello(h);
}

TEST(NetSession, BadConnectionsAreDroppedAndTheOthersGoOn) {
  Group g(2);
  TcpSession &h = *g.host, &a = *g.joiners[0];
  Inbox ih{&h}, ia{&a};
  const uint16_t port = g.cfg.port;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> over(4 + 4093, 4);  // a frame of 4097 bytes
  // The length 4093 is 0x0FFD, low byte first. With its own four bytes the frame has 4097, one
  // more than 4 KiB.
  over[0] = 0xFD, over[1] = 0x0F, over[2] = 0, over[3] = 0;
  std::vector<uint8_t> longName = {0x60, 0xEA, 0, 0, 1};  // a 60,000-byte hello
  // 60,000 is 0xEA60, and the four length bytes come on top, so the size agrees with the length it
  // states.
  longName.resize(60004, 'x');
  std::vector<uint8_t> claimsLongString = helloFrame("ab");
  // The frame ends with the name: two length bytes, then a and b. The length of the frame itself
  // stays right, so only the claim inside it is wrong.
  claimsLongString[claimsLongString.size() - 4] = 0x60;  // its name claims 60,000 bytes
  claimsLongString[claimsLongString.size() - 3] = 0xEA;
  const std::vector<uint8_t> data = FrameData(9, 0, {0, 0, 0, 0});
  // Read as a length with the low byte first, the letters of GET and the space make 0x20544547,
  // far beyond the frame limit.
  Case cases[] = {
      {"garbage", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'}},
      {"a zero-length frame", {0, 0, 0, 0}},
      {"a frame over 4 KiB", over},
      {"a 60,000-byte hello", longName},
      {"a hello whose name claims 60,000 bytes", claimsLongString},
      {"data before the handshake", data},
  };
  for (const Case& c : cases) {
    Raw r(port);
    ASSERT_GE(r.fd, 0) << c.what;
    r.send(c.bytes);
    EXPECT_TRUE(r.closedWithin(2000)) << c.what;
  }
  {
    // A truncated frame and then silence: dropped when the handshake times out.
    Raw r(port);
    std::vector<uint8_t> hello = helloFrame("cut");
    hello.resize(hello.size() / 2);
    r.send(hello);
    EXPECT_TRUE(r.closedWithin(3000)) << "a truncated handshake";
  }
  {
    // Another program is told so.
    Raw r(port);
    r.send(helloFrame("other", false));
    std::vector<uint8_t> got;
    EXPECT_TRUE(r.closedWithin(2000, &got));
    // The refusal has to be all that was sent before the close, so the bytes are compared as a
    // whole.
    EXPECT_EQ(got, FrameRefuse(RefuseReason::OtherProgram));
  }
  // None of them ever became a player.
  EXPECT_EQ(ih.notices(DPSYS_CREATEPLAYERORGROUP), 1);
  EXPECT_EQ(h.Players().size(), 2u);
  {
    // A player that joins properly and then sends garbage is dropped, and
    // leaves exactly once.
    Raw r(port);
    r.send(helloFrame("rogue"));
    ASSERT_TRUE(waitFor([&] { return ih.notices(DPSYS_CREATEPLAYERORGROUP) == 2; }));
    // The length reads as 0x7FFFFFFF, over two billion bytes, and must be refused without waiting
    // for them to come.
    r.send({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    EXPECT_TRUE(r.closedWithin(2000));
    EXPECT_TRUE(waitFor([&] { return ih.notices(DPSYS_DESTROYPLAYERORGROUP) == 1; }));
    EXPECT_TRUE(waitFor([&] { return ia.notices(DPSYS_DESTROYPLAYERORGROUP) == 1; }));
  }
  // The real player never noticed.
  EXPECT_TRUE(a.Send(a.MyId(), 0, bytes({5, 0, 0, 0})));
  EXPECT_TRUE(waitFor([&] { return ih.from(a.MyId()) == 1; }));
  EXPECT_EQ(h.Players().size(), 2u);
}

TEST(NetSession, ProbeAndJoinFindNothingWhereNothingListens) {
  Group g(1);
  TcpConfig cfg = g.cfg;
  EXPECT_TRUE(TcpSession::Probe(cfg));
  g.host->Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(TcpSession::Probe(cfg));
  RefuseReason r;
  std::string why;
  EXPECT_FALSE(TcpSession::Join(cfg, "x", &why, &r));
  // Nobody answered, so there is no refusal to report. r has no value of its own before the call,
  // so Join must set it to None even when it cannot connect.
  EXPECT_EQ(r, RefuseReason::None);
  cfg.joinAddress = "not an address";
  EXPECT_FALSE(TcpSession::Probe(cfg));
}

}  // namespace
}  // namespace kvt
