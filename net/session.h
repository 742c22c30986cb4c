// The session the battle runs over: a player id per participant, messages
// to one player or to all that arrive reliably and in order per sender,
// notices of players coming and going and of a new host. TcpSession is the
// real one; tests put in their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt {

// The sender id of the session's own notices. Their body is the notice
// type (32-bit), a 32-bit field that is not used, then the player id.
constexpr int32_t kSystemSender = 0;
constexpr int32_t DPSYS_CREATEPLAYERORGROUP = 3;
constexpr int32_t DPSYS_DESTROYPLAYERORGROUP = 5;
constexpr int32_t DPSYS_HOST = 0x101;  // this machine has become the host

struct SessionPlayer {
  int32_t id = 0;
  std::string name;
};

struct SessionMessage {
  int32_t from = 0;
  std::vector<uint8_t> data;
  // The sender was the host when the message arrived.
  bool fromHost = false;
};

// A system notice's body.
std::vector<uint8_t> SystemNotice(int32_t type, int32_t playerId);

class Session {
 public:
  virtual ~Session() = default;
  virtual int32_t MyId() const = 0;
  virtual int32_t HostId() const = 0;
  bool IsHost() const { return MyId() != 0 && MyId() == HostId(); }
  // Messages waiting for this player.
  virtual size_t MessageCount() = 0;
  // Takes the oldest waiting message; false when none waits.
  virtual bool Receive(SessionMessage& out) = 0;
  // Sends to one player, or to every other player with to 0. Only the host
  // may name another player than itself as the sender. False when the
  // message cannot be sent (too long, no such player, no session).
  virtual bool Send(int32_t from, int32_t to, const std::vector<uint8_t>& data) = 0;
  // Every player of the session, in the order they joined, the host first.
  virtual std::vector<SessionPlayer> Players() = 0;
  // While closed the host refuses newcomers (a chart of the battle runs).
  virtual void SetJoinsOpen(bool open) = 0;
};

}  // namespace kvt
