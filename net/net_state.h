// The network battle's shared state: the session, the player index, the
// round's phase, and the calls the battle makes into the game screens.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/session.h"
#include "net/wire.h"

namespace kvt {

// Where the round of the battle stands; every machine follows it from the
// host's commands, so that a new host knows which check is due.
enum class NetPhase { Select, Loading, Playing };

// What the battle calls in the game screens (the song road, the start-up
// menu). They are the program's to put in; until then they do nothing.
struct NetGameCalls {
  // Loads this player's decided chart behind the loading screen (an empty
  // path: the one under the cursor), then waits on standby.
  std::function<void(const std::string& path)> ReadyBMS;
  // Plays the loaded chart.
  std::function<void()> StartPlay;
  // The start button of the start-up menu: starts the game on a joiner.
  std::function<void()> cmdNorm_Click;
  // The start-up menu's player list, while the menu shows.
  std::function<bool()> MenuVisible;
  std::function<void()> UpdateUserList;
};
extern NetGameCalls netgame;

struct NetState {
  // The session; none until the menu hosts or joins.
  std::unique_ptr<Session> DPObject;
  bool Initialised = false;  // InitDP has run
  bool SessionFound = false;  // ProbeNetSession found a session to join
  int32_t MyPlayerID = 0;
  // Why the last host or join failed, for the menu to tell.
  std::string LastError;
  RefuseReason LastRefusal = RefuseReason::None;
  // The session's players as last asked, in the order they joined.
  std::vector<SessionPlayer> NetPlayerEnum;
  // "#" & player id -> table slot.
  std::map<std::string, int32_t> NetPlayerIndex;
  NetPhase Phase = NetPhase::Select;
  // The host as this machine last knew it.
  int32_t KnownHostId = 0;
  // A joiner takes the host's player list once, before its game starts.
  bool InitTaken = false;
};
extern NetState netstate;

}  // namespace kvt
