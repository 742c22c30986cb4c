// The battle's session over TCP. The host process runs the hub: every
// player keeps one connection to it, and every message goes through it,
// which stamps the sender with the id of the connection it came on. One I/O
// thread per session reads, writes and sends heartbeats, so a player whose
// main thread is busy loading still answers. When the host goes away the
// player who joined earliest becomes host on the same port and the others
// reconnect to it under their old ids.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "net/session.h"
#include "net/wire.h"

namespace kvt {

struct TcpConfig {
  // Where a host listens: empty for every address. Tests use 127.0.0.1.
  std::string bindAddress;
  std::string joinAddress = "127.0.0.1";
  // 0 when hosting: any free port (Port() tells which).
  uint16_t port = 47624;
  uint32_t heartbeatMs = 500;
  // Nothing heard for this long: the peer is gone.
  uint32_t timeoutMs = 5000;
  // A connect and its handshake.
  uint32_t connectMs = 2000;
  // How long the others try to reach a new host.
  uint32_t migrationMs = 3000;
};

class TcpSession : public Session {
 public:
  static std::unique_ptr<TcpSession> Host(const TcpConfig& cfg, const std::string& name, std::string* why);
  static std::unique_ptr<TcpSession> Join(const TcpConfig& cfg, const std::string& name, std::string* why,
                                          RefuseReason* reason);
  // True when something accepts connections at the join address and port.
  static bool Probe(const TcpConfig& cfg);

  // Says goodbye to the others.
  ~TcpSession() override;

  int32_t MyId() const override;
  int32_t HostId() const override;
  size_t MessageCount() override;
  bool Receive(SessionMessage& out) override;
  bool Send(int32_t from, int32_t to, const std::vector<uint8_t>& data) override;
  std::vector<SessionPlayer> Players() override;
  void SetJoinsOpen(bool open) override;

  uint16_t Port() const;
  // Bytes written to the network so far, heartbeats and relaying included.
  uint64_t BytesSent() const;
  // A clean goodbye; the session is then empty.
  void Leave();
  // Tests: the process "dies": sockets closed with no goodbye.
  void Crash();
  // Tests: the process hangs: nothing is read, written or answered.
  void Freeze();

  struct Impl;

 private:
  explicit TcpSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvt
