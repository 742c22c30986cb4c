/*
 * Runs both roles of the session, hub and player, in one Impl around a single poll loop. Bytes
 * read from a socket pass through its FrameDecoder to onHostFrame or onLinkFrame, which update the
 * member list and fill the inbox that Receive empties. Send goes the other way: it queues a frame
 * on a connection and wakes the loop, which writes it. One mutex guards what the loop and the
 * callers share. The blocking handshake runs before the loop starts, or inside it with the mutex
 * released when a new host must be reached. Shutting down joins the thread before the sockets are
 * closed.
 */
#include "net/tcp_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/common/log.h"

namespace kvt {

// The body is twelve bytes, with the middle word zero. Host and players put the same form in their
// inbox, so a reader parses notices alike in both roles.
std::vector<uint8_t> SystemNotice(int32_t type, int32_t playerId) {
  NetWriter w;
  w.I32(type);
  w.I32(0);
  w.I32(playerId);
  return w.Take();
}

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Handshakes in progress at once; more are closed at once.
constexpr size_t kMaxPendingHandshakes = 8;
// A peer that lets this much pile up unread is dropped.
constexpr size_t kMaxQueuedBytes = 1 << 20;

// The loop serves every connection from one thread, so a socket that blocked would stall the
// others. TCP_NODELAY sends small frames at once instead of letting the kernel gather them.
void setNonBlocking(int fd) {
  int fl = fcntl(fd, F_GETFL, 0);
  if (fl >= 0) fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// An empty host means every local interface, which suits listening but not connecting; connectTo
// turns an empty host away before it gets here.
bool makeAddress(const std::string& host, uint16_t port, sockaddr_in& sa) {
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (host.empty()) {
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  // Numeric addresses only: a name lookup could block for seconds.
  return inet_pton(AF_INET, host.c_str(), &sa.sin_addr) == 1;
}

// The address as this machine sees it, or empty on failure. The host hands it out in the member
// list, and the others use it to find this player should it become host.
std::string peerAddress(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return std::string();
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof buf);
  return buf;
}

// Returns a non-blocking listening socket, or -1. With port 0 the kernel picks one, so the real
// port is read back with getsockname before it is reported.
int listenOn(const std::string& bindAddress, uint16_t port, uint16_t* actual) {
  sockaddr_in sa;
  if (!makeAddress(bindAddress, port, sa)) return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A player that takes over may have to bind the port while old connections on it are still in
  // TIME_WAIT; without this option the bind would fail.
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  setNonBlocking(fd);
  sockaddr_in got{};
  socklen_t len = sizeof got;
  getsockname(fd, reinterpret_cast<sockaddr*>(&got), &len);
  if (actual) *actual = ntohs(got.sin_port);
  return fd;
}

// A connected, non-blocking socket, or -1 after timeoutMs.
int connectTo(const std::string& host, uint16_t port, uint32_t timeoutMs) {
  sockaddr_in sa;
  if (host.empty() || !makeAddress(host, port, sa)) return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  setNonBlocking(fd);
  int r = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (r != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  // A non-blocking connect reports its end by making the socket writable, for failure as well as
  // success, so SO_ERROR has to be asked which of the two it was.
  if (r != 0) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(timeoutMs)) != 1) {
      close(fd);
      return -1;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Sends the whole buffer over a non-blocking socket, going on from off after a partial send. False
// means a broken connection or a passed deadline, and part of the bytes may have gone out by then.
bool writeAll(int fd, const std::vector<uint8_t>& bytes, Clock::time_point deadline) {
  size_t off = 0;
  while (off < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error code; otherwise SIGPIPE would end
    // the process.
    ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n > 0) {
      off += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // The result of poll is not needed: the loop tries the send again and checks the deadline
    // either way.
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  return true;
}

// Reads frames until one arrives or the deadline passes.
FrameDecoder::Result readFrame(int fd, FrameDecoder& dec, std::vector<uint8_t>& body, Clock::time_point deadline) {
  // The decoder is asked before the socket, since an earlier recv may have brought a whole frame
  // already. Bytes beyond the returned frame stay in dec for the caller. A timeout and a closed
  // peer both come back as Bad.
  for (;;) {
    FrameDecoder::Result r = dec.Next(body);
    if (r != FrameDecoder::NeedMore) return r;
    auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now()).count();
    if (left <= 0) return FrameDecoder::Bad;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
    uint8_t buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n == 0) return FrameDecoder::Bad;
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return FrameDecoder::Bad;
    }
    dec.Feed(buf, static_cast<size_t>(n));
  }
}

FrameKind kindOf(const std::vector<uint8_t>& body) { return static_cast<FrameKind>(body.empty() ? 0 : body[0]); }

// One socket with its unsent frames. Setting dead is just a mark: the loop closes and removes the
// connection later, so code holding a pointer to it can finish its pass.
struct Conn {
  int fd = -1;
  int32_t id = 0;  // a member's id; 0 during the handshake
  bool member = false;
  bool closing = false;  // refused: closed once its answer has gone out
  FrameDecoder dec;
  std::deque<std::vector<uint8_t>> out;
  // Bytes of the front frame already sent. outBytes still counts that frame in full until its last
  // byte has gone.
  size_t outOff = 0;
  size_t outBytes = 0;
  Clock::time_point opened, lastRecv, lastSend;
  std::string address;
  bool dead = false;

  void queue(std::vector<uint8_t> frame) {
    // The frame builders return an empty frame when the body is too long, and such a frame is
    // dropped here.
    if (frame.empty()) return;
    outBytes += frame.size();
    out.push_back(std::move(frame));
    if (outBytes > kMaxQueuedBytes) dead = true;
  }
};

// Result of joining or rejoining a host.
struct Handshake {
  // Open and owned by the receiver on success, -1 on failure. With -1, refused tells a host that
  // said no from one that gave no usable answer.
  int fd = -1;
  Welcome welcome;
  RefuseReason refused = RefuseReason::None;
  FrameDecoder dec;  // bytes that came after the answer
};

// Connects, says hello and waits for the answer, blocking the calling thread. The deadline is
// taken before the connect, so the time that takes is missing from what is left for the exchange.
// A rejoinId of 0 asks for a new id.
Handshake handshake(const std::string& address, uint16_t port, const std::string& name, int32_t rejoinId,
                    uint32_t timeoutMs) {
  Handshake h;
  Clock::time_point deadline = Clock::now() + Ms(timeoutMs);
  int fd = connectTo(address, port, timeoutMs);
  if (fd < 0) return h;
  Hello hello;
  std::memcpy(hello.appId, kAppId, sizeof kAppId);
  hello.version = kProtocolVersion;
  hello.rejoinId = rejoinId;
  hello.name = name;
  std::vector<uint8_t> body;
  if (!writeAll(fd, FrameHello(hello), deadline) || readFrame(fd, h.dec, body, deadline) != FrameDecoder::Frame) {
    close(fd);
    return h;
  }
  if (kindOf(body) == FrameKind::Refuse) {
    RefuseReason r;
    // A refusal that cannot be read still counts as one, so the caller does not mistake it for
    // silence and keep trying.
    h.refused = DecodeRefuse(body, r) ? r : RefuseReason::OtherProgram;
    close(fd);
    return h;
  }
  Welcome w;
  if (!DecodeWelcome(body, w) || w.yourId == 0 || w.hostId == 0) {
    close(fd);
    return h;
  }
  // The welcome has to list both this player and the host, because later steps look both up in the
  // list. A rejoining player must also get back the id it asked for, as the others know it by
  // that.
  bool listed = false, hostListed = false;
  for (Member& m : w.members) {
    if (m.id == w.yourId) listed = true;
    if (m.id == w.hostId) {
      hostListed = true;
      m.address = address;  // the host is where we reached it
    }
  }
  if (!listed || !hostListed || (rejoinId != 0 && w.yourId != rejoinId)) {
    close(fd);
    return h;
  }
  h.fd = fd;
  h.welcome = std::move(w);
  return h;
}

}  // namespace

// The mutex m guards the ids, members, inbox, connections and held frames while the thread runs.
// stop, frozen and bytesSent are atomic and are read without it. cfg, myName and port are set
// before start() and stay as they are.
struct TcpSession::Impl {
  TcpConfig cfg;
  std::string myName;
  uint16_t port = 0;

  std::mutex m;
  std::thread io;
  std::atomic<bool> stop{false};
  std::atomic<bool> frozen{false};
  std::atomic<uint64_t> bytesSent{0};
  // A pipe that interrupts poll: wake() writes a byte, and the loop drains it.
  int wakeR = -1, wakeW = -1;

  bool hosting = false;
  int listenFd = -1;
  int32_t myId = 0, hostId = 0, nextId = 2;
  std::vector<Member> members;  // join order; the host first
  // Player messages and system notices share this queue, so a reader sees a join or a departure in
  // its place among the messages.
  std::deque<SessionMessage> inbox;
  std::vector<std::unique_ptr<Conn>> conns;  // the host: its players; a player: its link to the host
  // A player's messages while it is reaching a new host; they go out once
  // it has.
  std::deque<std::vector<uint8_t>> held;
  bool joinsOpen = true;
  // A new host waits this long for the others to reconnect.
  std::vector<int32_t> awaitingRejoin;
  Clock::time_point rejoinDeadline;
  // What is sent meanwhile to those the new host still waits for.
  std::map<int32_t, std::deque<std::vector<uint8_t>>> awaitingOut;

  // After an earlier shutdown this finds no thread, connection or descriptor left and does nothing
  // more to them.
  ~Impl() { shutdown(false); }

  bool isMember(int32_t id) const {
    return std::any_of(members.begin(), members.end(), [&](const Member& x) { return x.id == id; });
  }
  void notice(int32_t type, int32_t id) { inbox.push_back({kSystemSender, SystemNotice(type, id), false}); }
  // The pipe does not block. If it is full the loop has a wake-up waiting already, so a failed
  // write loses nothing.
  void wake() {
    if (wakeW >= 0) {
      uint8_t b = 1;
      [[maybe_unused]] ssize_t n = write(wakeW, &b, 1);
    }
  }
  Conn* connOf(int32_t id) {
    for (auto& c : conns)
      if (c->member && c->id == id && !c->dead) return c.get();
    return nullptr;
  }
  // Queues the frame for the connected members and sets it aside for those still expected back
  // after a change of host. except is the id to leave out; 0 leaves nobody out, since no member
  // has that id.
  void toMembers(const std::vector<uint8_t>& frame, int32_t except) {
    for (auto& c : conns)
      if (c->member && !c->dead && c->id != except) c->queue(frame);
    for (int32_t id : awaitingRejoin)
      if (id != except) holdFor(id, frame);
  }
  // Holds up to 1024 frames per player; those beyond that are not kept.
  void holdFor(int32_t id, const std::vector<uint8_t>& frame) {
    auto& q = awaitingOut[id];
    if (q.size() < 1024) q.push_back(frame);
  }
  int32_t maxId() const {
    int32_t mx = 1;
    for (const Member& x : members) mx = std::max(mx, x.id);
    return mx;
  }

  // Must come last in the setup, as the thread uses the fields at once. Without a pipe the loop
  // still works, but notices new frames only when its poll times out.
  void start() {
    int p[2];
    if (pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeR = p[0];
      wakeW = p[1];
    }
    io = std::thread([this] { run(); });
  }

  // The order matters: the goodbye is queued under the lock, then the thread is stopped and
  // joined, and from there on the connections belong to this call alone. The inbox is left as it
  // is, so messages that arrived earlier can still be taken.
  void shutdown(bool goodbye) {
    if (io.joinable()) {
      if (goodbye) {
        std::lock_guard<std::mutex> l(m);
        for (auto& c : conns)
          if (c->member && !c->dead) c->queue(FrameBye());
      }
      stop = true;
      wake();
      io.join();
    }
    if (goodbye) {
      // What is still queued, the goodbye last, gets a short while to go out.
      Clock::time_point deadline = Clock::now() + Ms(300);
      for (auto& c : conns) {
        if (c->fd < 0 || c->dead || frozen) continue;
        // The rest goes out as one buffer, starting in the middle of the front frame if need be.
        // With 25 of its 40 bytes sent, the last 15 come first, which keeps the peer's decoder in
        // step. The connections share the one deadline.
        std::vector<uint8_t> rest;
        for (size_t i = 0; i < c->out.size(); i++) {
          const auto& f = c->out[i];
          size_t from = i == 0 ? c->outOff : 0;
          rest.insert(rest.end(), f.begin() + static_cast<std::ptrdiff_t>(from), f.end());
        }
        writeAll(c->fd, rest, deadline);
      }
    }
    for (auto& c : conns)
      if (c->fd >= 0) close(c->fd);
    conns.clear();
    if (listenFd >= 0) close(listenFd);
    listenFd = -1;
    if (wakeR >= 0) close(wakeR);
    if (wakeW >= 0) close(wakeW);
    wakeR = wakeW = -1;
    std::lock_guard<std::mutex> l(m);
    members.clear();
    myId = hostId = 0;
    hosting = false;
  }

  // ---- the host side ----

  void removeMember(int32_t id) {
    // The host does not remove itself, and a second call for the same id ends here, so one
    // departure gives one notice.
    if (!isMember(id) || id == myId) return;
    members.erase(std::remove_if(members.begin(), members.end(), [&](const Member& x) { return x.id == id; }),
                  members.end());
    // The player's connection is marked before the others are told; the loop then closes it.
    for (auto& c : conns)
      if (c->member && c->id == id) c->dead = true;
    awaitingRejoin.erase(std::remove(awaitingRejoin.begin(), awaitingRejoin.end(), id), awaitingRejoin.end());
    awaitingOut.erase(id);
    notice(DPSYS_DESTROYPLAYERORGROUP, id);
    toMembers(FrameLeft(id), id);
  }

  // The connection stays open until the answer is written. Until then closing makes onHostFrame
  // ignore whatever else the peer sends.
  void refuse(Conn& c, RefuseReason r) {
    c.queue(FrameRefuse(r));
    c.closing = true;
  }

  // Decides on the first frame of a connection: a rejoin, a new player or a refusal. Once member
  // is set, later frames are handled as a player's.
  void onHello(Conn& c, const std::vector<uint8_t>& body) {
    Hello h;
    if (!DecodeHello(body, h)) {
      c.dead = true;
      return;
    }
    if (std::memcmp(h.appId, kAppId, sizeof kAppId) != 0 || h.version != kProtocolVersion)
      return refuse(c, RefuseReason::OtherProgram);
    // A returning player is in the member list already, so neither the limit nor joinsOpen applies
    // and nobody is told of a join. Its id must be one still awaited, and it is crossed off so
    // that it cannot be claimed twice.
    if (h.rejoinId != 0) {
      auto it = std::find(awaitingRejoin.begin(), awaitingRejoin.end(), h.rejoinId);
      if (it == awaitingRejoin.end()) return refuse(c, RefuseReason::NotAMember);
      awaitingRejoin.erase(it);
      c.id = h.rejoinId;
      c.member = true;
      for (Member& x : members)
        if (x.id == c.id) x.address = c.address;
      // The welcome must be queued first, because the other side takes the first frame as the
      // answer to its hello. The frames held for this player follow in their old order.
      c.queue(FrameWelcome({c.id, myId, members}));
      auto held = awaitingOut.find(c.id);
      if (held != awaitingOut.end()) {
        for (auto& f : held->second) c.queue(std::move(f));
        awaitingOut.erase(held);
      }
      return;
    }
    // The count includes the host, so four others fit.
    if (members.size() >= static_cast<size_t>(5)) return refuse(c, RefuseReason::Full);
    if (!joinsOpen) return refuse(c, RefuseReason::RoundRunning);
    // The member is added before the welcome is built, since the newcomer checks that it is
    // listed. For the first to join, the id is 2 and the welcome lists 1 and 2. When the next gets
    // 3, player 2 receives the joined frame while 3 learns of everyone from its welcome.
    Member nm{nextId++, h.name, c.address};
    c.id = nm.id;
    c.member = true;
    members.push_back(nm);
    c.queue(FrameWelcome({nm.id, myId, members}));
    toMembers(FrameJoined(nm), nm.id);
    notice(DPSYS_CREATEPLAYERORGROUP, nm.id);
  }

  // Before a connection is a member it may send nothing but a hello. Afterwards data is delivered,
  // relayed or both, depending on its recipient. A frame that cannot be read ends the connection.
  void onHostFrame(Conn& c, const std::vector<uint8_t>& body) {
    if (!c.member) {
      if (c.closing) return;
      if (kindOf(body) != FrameKind::Hello) {
        c.dead = true;
        return;
      }
      return onHello(c, body);
    }
    switch (kindOf(body)) {
      case FrameKind::Heartbeat:
        return;
      case FrameKind::Bye:
        // The loop finds the mark and removes the member, which also tells the others.
        c.dead = true;
        return;
      case FrameKind::Data: {
        DataFrame d;
        if (!DecodeData(body, d)) break;
        // The sender is the connection's own player, whatever it claims.
        if (d.to == 0) {
          // The payload is copied here because the relay on the next line still needs it.
          inbox.push_back({c.id, d.payload, false});
          toMembers(FrameData(c.id, 0, d.payload), c.id);
        } else if (d.to == myId) {
          inbox.push_back({c.id, std::move(d.payload), false});
        } else if (Conn* t = connOf(d.to)) {
          t->queue(FrameData(c.id, d.to, d.payload));
        } else if (std::find(awaitingRejoin.begin(), awaitingRejoin.end(), d.to) != awaitingRejoin.end()) {
          holdFor(d.to, FrameData(c.id, d.to, d.payload));
        }
        // A message for an id that is no longer known is dropped and the connection stays, as the
        // recipient may have left while it was on its way.
        return;
      }
      default:
        break;
    }
    c.dead = true;  // anything else from a player is not ours to read
  }

  // Takes connections until none waits. The count covers connections that are not members,
  // including refused ones whose answer is still going out; with eight of these, a ninth is closed
  // without an answer.
  void accept() {
    for (;;) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      size_t pending = std::count_if(conns.begin(), conns.end(), [](const auto& c) { return !c->member; });
      if (pending >= kMaxPendingHandshakes) {
        close(fd);
        continue;
      }
      setNonBlocking(fd);
      // Each Conn lives on the heap, so growing the vector does not move those the loop is
      // pointing at in this pass.
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      c->opened = c->lastRecv = c->lastSend = Clock::now();
      c->address = peerAddress(fd);
      conns.push_back(std::move(c));
    }
  }

  // ---- the player side ----

  void onLinkFrame(Conn& c, const std::vector<uint8_t>& body) {
    // Applies what the host reports to this player's copy of the member list. A join already known
    // and a departure of an unknown id change nothing, so a repeat gives no second notice. Falling
    // out of the switch marks the link dead, which the loop treats as the loss of the host.
    switch (kindOf(body)) {
      case FrameKind::Heartbeat:
        return;
      case FrameKind::Data: {
        DataFrame d;
        // Nobody but the session speaks as sender 0.
        if (!DecodeData(body, d) || d.from == kSystemSender) break;
        inbox.push_back({d.from, std::move(d.payload), d.from == hostId});
        return;
      }
      case FrameKind::Joined: {
        Member x;
        if (!DecodeJoined(body, x)) break;
        if (x.id != 0 && !isMember(x.id) && members.size() < 5) {
          members.push_back(x);
          notice(DPSYS_CREATEPLAYERORGROUP, x.id);
        }
        return;
      }
      case FrameKind::Left: {
        int32_t id;
        if (!DecodeLeft(body, id)) break;
        if (id != myId && isMember(id)) {
          members.erase(std::remove_if(members.begin(), members.end(), [&](const Member& x) { return x.id == id; }),
                        members.end());
          notice(DPSYS_DESTROYPLAYERORGROUP, id);
        }
        return;
      }
      default:
        break;  // a goodbye, or what a host never sends
    }
    c.dead = true;
  }

  // The host is gone: the earliest remaining player takes over, the others
  // reconnect to it. Called with the lock held; drops it while connecting.
  void hostLost(std::unique_lock<std::mutex>& l) {
    // Frames the old host did not take in full, kept for the next one. outOff is not carried over,
    // so a partly sent frame starts from its first byte.
    std::deque<std::vector<uint8_t>> unsent;
    if (!conns.empty()) {
      Conn& old = *conns[0];
      unsent = std::move(old.out);
      // A frame half written to the old host goes again whole.
      if (old.fd >= 0) close(old.fd);
    }
    // With no connection listed, Send puts its frames in held during the time the lock is released
    // below.
    conns.clear();
    for (;;) {
      // Each round removes the current host and tries the next in line. With members 1, 2, 3, 4
      // and this player being 3, losing 1 leads to 2. If 2 cannot be joined either, it is removed
      // as well and 3, now first, takes over.
      int32_t gone = hostId;
      members.erase(std::remove_if(members.begin(), members.end(), [&](const Member& x) { return x.id == gone; }),
                    members.end());
      notice(DPSYS_DESTROYPLAYERORGROUP, gone);
      if (members.empty() || members[0].id == myId) {
        held.clear();  // they were for a host, and that is this machine now
        becomeHost();
        return;
      }
      Member next = members[0];
      // Set before connecting, so that the next round removes this candidate if it fails.
      hostId = next.id;
      Clock::time_point deadline = Clock::now() + Ms(cfg.migrationMs);
      // Connecting can take seconds, and callers of the session must not wait on the lock for that
      // long.
      l.unlock();
      Handshake h;
      while (!stop && Clock::now() < deadline) {
        // Short attempts are repeated because the new host may not have noticed the loss yet and
        // so may not be listening. They also let stop be seen soon. A refusal ends the tries at
        // this candidate.
        h = handshake(next.address, port, myName, myId, std::min<uint32_t>(cfg.connectMs, 500));
        if (h.fd >= 0 || h.refused != RefuseReason::None) break;
        std::this_thread::sleep_for(Ms(50));
      }
      l.lock();
      if (stop) {
        // This socket is not in conns yet, so shutdown would not find it to close it.
        if (h.fd >= 0) close(h.fd);
        return;
      }
      if (h.fd >= 0) {
        // Whoever the new host no longer lists has gone meanwhile.
        std::vector<Member> now = h.welcome.members;
        for (const Member& x : members)
          if (x.id != myId && std::none_of(now.begin(), now.end(), [&](const Member& y) { return y.id == x.id; }))
            notice(DPSYS_DESTROYPLAYERORGROUP, x.id);
        members = now;
        hostId = h.welcome.hostId;
        auto c = std::make_unique<Conn>();
        c->fd = h.fd;
        c->member = true;
        c->id = hostId;
        // Frames that came right behind the welcome may already sit in this decoder; a fresh one
        // would lose them and start in the middle of the stream.
        c->dec = std::move(h.dec);
        c->opened = c->lastRecv = c->lastSend = Clock::now();
        // The older unsent frames go before those held during the move, which keeps this player's
        // order. outBytes is then added up again, because writeTo subtracts each frame's size from
        // it and the unsigned count would wrap.
        c->out = std::move(unsent);
        for (auto& f : held) c->out.push_back(std::move(f));
        held.clear();
        for (auto& f : c->out) c->outBytes += f.size();
        conns.push_back(std::move(c));
        return;
      }
      // It never answered: it is gone too; try the next.
    }
  }

  // Turns a player into the host, keeping the remaining members and expecting each of them to
  // reconnect.
  void becomeHost() {
    hosting = true;
    hostId = myId;
    // A player has not handed out ids, so its nextId is still 2. With members 2, 3 and 5 left, the
    // next newcomer gets 6 instead of an id in use.
    nextId = std::max(nextId, maxId() + 1);
    awaitingRejoin.clear();
    for (const Member& x : members)
      if (x.id != myId) awaitingRejoin.push_back(x.id);
    // Others may notice the loss up to timeoutMs later and then need time to connect. With the
    // defaults this is 3000 + 5000 = 8000 ms.
    rejoinDeadline = Clock::now() + Ms(cfg.migrationMs + cfg.timeoutMs);
    // If the port cannot be taken yet, the loop tries again while players are awaited.
    if (listenFd < 0) listenFd = listenOn(cfg.bindAddress, port, nullptr);
    notice(DPSYS_HOST, myId);
  }

  // ---- the loop ----

  void readFrom(Conn& c) {
    // One recv per pass, so a busy peer cannot keep the others waiting; poll reports what is left
    // the next time. Any bytes count as a sign of life, not just heartbeats.
    uint8_t buf[16384];
    ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n == 0) {
      c.dead = true;
      return;
    }
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c.dead = true;
      return;
    }
    c.lastRecv = Clock::now();
    c.dec.Feed(buf, static_cast<size_t>(n));
    std::vector<uint8_t> body;
    for (;;) {
      FrameDecoder::Result r = c.dec.Next(body);
      if (r == FrameDecoder::NeedMore) break;
      if (r == FrameDecoder::Bad) {
        c.dead = true;
        break;
      }
      if (hosting)
        onHostFrame(c, body);
      else
        onLinkFrame(c, body);
      // Frames behind a goodbye or a bad frame are not looked at.
      if (c.dead) break;
    }
  }

  // Writes until the queue is empty or the socket takes no more. If 60 bytes of a 100-byte frame
  // go out, outOff becomes 60 and the next pass resumes there; outBytes drops by 100 once the
  // frame is finished.
  void writeTo(Conn& c) {
    while (!c.out.empty()) {
      const auto& f = c.out.front();
      ssize_t n = send(c.fd, f.data() + c.outOff, f.size() - c.outOff, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c.dead = true;
        return;
      }
      c.lastSend = Clock::now();
      bytesSent += static_cast<uint64_t>(n);
      c.outOff += static_cast<size_t>(n);
      if (c.outOff < f.size()) return;
      c.outBytes -= f.size();
      c.out.pop_front();
      c.outOff = 0;
    }
  }

  // Each pass lists the sockets under the lock, polls without it so that callers can queue
  // meanwhile, then handles the results under it again. who runs parallel to fds, with null for
  // the pipe and the listener. Its pointers outlast the poll because this thread alone removes
  // connections while it runs.
  void run() {
    std::vector<pollfd> fds;
    std::vector<Conn*> who;
    while (!stop) {
      fds.clear();
      who.clear();
      {
        std::lock_guard<std::mutex> l(m);
        if (wakeR >= 0) {
          fds.push_back({wakeR, POLLIN, 0});
          who.push_back(nullptr);
        }
        if (!frozen) {
          if (hosting && listenFd >= 0) {
            fds.push_back({listenFd, POLLIN, 0});
            who.push_back(nullptr);
          }
          for (auto& c : conns) {
            short ev = POLLIN;
            // Asked for just when something waits: an idle socket is nearly always writable, and
            // poll would return at once each time.
            if (!c->out.empty()) ev |= POLLOUT;
            fds.push_back({c->fd, ev, 0});
            who.push_back(c.get());
          }
        }
      }
      // Bounds how late a heartbeat or a timeout can be noticed. The default of 500 ms gives 250,
      // cut to 50; a setting of 20 gives 10.
      int timeout = static_cast<int>(std::clamp<uint32_t>(cfg.heartbeatMs / 2, 5, 50));
      poll(fds.data(), fds.size(), timeout);
      std::unique_lock<std::mutex> l(m);
      if (wakeR >= 0) {
        uint8_t buf[64];
        // Emptied fully, or poll would keep reporting the pipe as readable.
        while (read(wakeR, buf, sizeof buf) > 0) {
        }
      }
      if (stop) break;
      if (frozen) continue;
      for (size_t i = 0; i < fds.size(); i++) {
        if (fds[i].fd == listenFd && who[i] == nullptr && (fds[i].revents & POLLIN)) accept();
        Conn* c = who[i];
        if (!c || c->dead) continue;
        // A hang-up or an error also goes to the read, where recv tells what happened.
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(*c);
        // Tried even if poll did not report room, so that answers queued a moment ago leave in
        // this pass.
        if (!c->dead && !c->out.empty()) writeTo(*c);
      }
      Clock::time_point now = Clock::now();
      for (auto& c : conns) {
        if (c->dead) continue;
        // Three ways to end: a refusal that has been sent, a handshake that took too long, and
        // silence. A heartbeat goes out when nothing else was written for heartbeatMs, which keeps
        // the peer's own silence check from firing.
        if (c->closing && c->out.empty()) c->dead = true;
        if (!c->member && now - c->opened > Ms(cfg.connectMs)) c->dead = true;
        if (now - c->lastRecv > Ms(cfg.timeoutMs)) c->dead = true;
        if (!c->dead && c->member && c->out.empty() && now - c->lastSend >= Ms(cfg.heartbeatMs)) {
          c->queue(FrameHeartbeat());
          writeTo(*c);
        }
      }
      if (hosting) {
        for (auto& c : conns)
          if (c->dead && c->member) removeMember(c->id);
        conns.erase(std::remove_if(conns.begin(), conns.end(),
                                   [](const auto& c) {
                                     if (!c->dead) return false;
                                     close(c->fd);
                                     return true;
                                   }),
                    conns.end());
        if (!awaitingRejoin.empty()) {
          if (listenFd < 0) listenFd = listenOn(cfg.bindAddress, port, nullptr);
          if (now > rejoinDeadline) {
            // The list is copied and emptied first, because removeMember changes it and would
            // otherwise hold the news of one late player for the others.
            std::vector<int32_t> late = awaitingRejoin;
            awaitingRejoin.clear();
            for (int32_t id : late) removeMember(id);
            awaitingOut.clear();
          }
        }
      } else if (conns.empty() || conns[0]->dead) {
        hostLost(l);
      }
    }
  }
};

TcpSession::TcpSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// After Crash the thread and connections are already gone, so no goodbye is sent then.
TcpSession::~TcpSession() { Leave(); }

// The host takes id 1 and leaves its own address empty; each player fills in the address it
// reached the host at. Null means the port could not be opened, with the cause in why.
std::unique_ptr<TcpSession> TcpSession::Host(const TcpConfig& cfg, const std::string& name, std::string* why) {
  auto impl = std::make_unique<Impl>();
  impl->cfg = cfg;
  impl->myName = CleanPeerText(name);
  impl->listenFd = listenOn(cfg.bindAddress, cfg.port, &impl->port);
  if (impl->listenFd < 0) {
    if (why) *why = "cannot listen on port " + std::to_string(cfg.port) + ": " + std::strerror(errno);
    return nullptr;
  }
  impl->hosting = true;
  impl->myId = impl->hostId = 1;
  impl->nextId = 2;
  impl->members.push_back({1, impl->myName, std::string()});
  impl->start();
  return std::unique_ptr<TcpSession>(new TcpSession(std::move(impl)));
}

// Blocks the caller for the handshake. A null result with reason None means that no usable answer
// came.
std::unique_ptr<TcpSession> TcpSession::Join(const TcpConfig& cfg, const std::string& name, std::string* why,
                                             RefuseReason* reason) {
  if (reason) *reason = RefuseReason::None;
  Handshake h = handshake(cfg.joinAddress, cfg.port, CleanPeerText(name), 0, cfg.connectMs);
  if (h.fd < 0) {
    if (reason) *reason = h.refused;
    if (why) {
      switch (h.refused) {
        case RefuseReason::Full: *why = "the session is full"; break;
        case RefuseReason::RoundRunning: *why = "a chart is being played in the session"; break;
        case RefuseReason::OtherProgram: *why = "the session is of another program or version"; break;
        case RefuseReason::None: *why = "no session answers at " + cfg.joinAddress + ":" + std::to_string(cfg.port); break;
        default: *why = "the session refused the join"; break;
      }
    }
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->cfg = cfg;
  impl->myName = CleanPeerText(name);
  // Kept because this player listens on the same port if it becomes host, and looks for a new host
  // there.
  impl->port = cfg.port;
  impl->myId = h.welcome.yourId;
  impl->hostId = h.welcome.hostId;
  impl->members = h.welcome.members;
  auto c = std::make_unique<Conn>();
  c->fd = h.fd;
  c->member = true;
  c->id = impl->hostId;
  c->dec = std::move(h.dec);
  c->opened = c->lastRecv = c->lastSend = Clock::now();
  impl->conns.push_back(std::move(c));
  impl->start();
  return std::unique_ptr<TcpSession>(new TcpSession(std::move(impl)));
}

// Connects and closes again without a hello, so it shows that something listens, not that it is a
// session.
bool TcpSession::Probe(const TcpConfig& cfg) {
  int fd = connectTo(cfg.joinAddress, cfg.port, cfg.connectMs);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int32_t TcpSession::MyId() const {
  std::lock_guard<std::mutex> l(impl_->m);
  return impl_->myId;
}

int32_t TcpSession::HostId() const {
  std::lock_guard<std::mutex> l(impl_->m);
  return impl_->hostId;
}

size_t TcpSession::MessageCount() {
  std::lock_guard<std::mutex> l(impl_->m);
  return impl_->inbox.size();
}

bool TcpSession::Receive(SessionMessage& out) {
  std::lock_guard<std::mutex> l(impl_->m);
  if (impl_->inbox.empty()) return false;
  out = std::move(impl_->inbox.front());
  impl_->inbox.pop_front();
  return true;
}

// True means queued, or held for a player or host still to be reached, not delivered. A player may
// speak just for itself.
bool TcpSession::Send(int32_t from, int32_t to, const std::vector<uint8_t>& data) {
  Impl& s = *impl_;
  {
    std::lock_guard<std::mutex> l(s.m);
    if (s.myId == 0 || to == s.myId || from == kSystemSender) return false;
    if (s.hosting) {
      // Only the host speaks for another player (its welcome to a newcomer).
      std::vector<uint8_t> f = FrameData(from, to, data);
      if (f.empty()) return false;
      if (to == 0) {
        s.toMembers(f, 0);
      } else if (Conn* c = s.connOf(to)) {
        c->queue(std::move(f));
      } else if (std::find(s.awaitingRejoin.begin(), s.awaitingRejoin.end(), to) != s.awaitingRejoin.end()) {
        s.holdFor(to, f);
      } else {
        return false;
      }
    } else {
      if (from != s.myId) return false;
      std::vector<uint8_t> f = FrameData(from, to, data);
      if (f.empty()) return false;
      // No connection means a new host is being looked for. Up to 1024 frames wait for it; after
      // that the caller gets false.
      if (s.conns.empty()) {
        if (s.held.size() >= 1024) return false;
        s.held.push_back(std::move(f));
      } else {
        s.conns[0]->queue(std::move(f));
      }
    }
  }
  // Called after the lock is released, so the woken thread can take it at once. Without this a
  // frame could wait for the poll to time out.
  s.wake();
  return true;
}

std::vector<SessionPlayer> TcpSession::Players() {
  std::lock_guard<std::mutex> l(impl_->m);
  std::vector<SessionPlayer> v;
  for (const Member& x : impl_->members) v.push_back({x.id, x.name});
  return v;
}

void TcpSession::SetJoinsOpen(bool open) {
  std::lock_guard<std::mutex> l(impl_->m);
  impl_->joinsOpen = open;
}

// Needs no lock, as the port is settled before the thread starts.
uint16_t TcpSession::Port() const { return impl_->port; }
uint64_t TcpSession::BytesSent() const { return impl_->bytesSent; }

void TcpSession::Leave() {
  if (impl_) impl_->shutdown(true);
}

void TcpSession::Crash() {
  if (impl_) impl_->shutdown(false);
}

void TcpSession::Freeze() {
  if (!impl_) return;
  // The loop goes on polling its pipe alone, so a frozen session can still be shut down.
  impl_->frozen = true;
  // A hung machine cannot be reached either: on one test machine its port
  // must not take the connections meant for a new host.
  std::lock_guard<std::mutex> l(impl_->m);
  if (impl_->listenFd >= 0) close(impl_->listenFd);
  impl_->listenFd = -1;
}

}  // namespace kvt
