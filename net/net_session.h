// The network battle's session: hosting or joining over TCP and the receive
// timer.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/net_state.h"
#include "net/session.h"
#include "net/tcp_session.h"

namespace kvt {

// The receive step's window timer: on the start-up menu's window, id 100,
// every 50 ms, never killed.
constexpr uintptr_t kNetTimerWindow = 2;
constexpr uint32_t kNetTimerId = 100;
constexpr uint32_t kNetTimerPeriodMs = 50;

// The session settings of this program (join address and port from the
// settings; a host binds every address).
TcpConfig NetConfigFromSettings();
// Tests and tools reach the session at other addresses and timings.
void SetNetConfigOverride(std::function<TcpConfig()> config);

void InitDP();
// True when a session answers at the join address.
bool ProbeNetSession();
// Hosts a session for five players with this player (settings MyName) in
// it; false when no session could be opened.
bool NetHostSession();
// Joins the session found by ProbeNetSession; false when it refuses.
bool NetJoinSession();
// The receive timer's procedure.
void NetTimerProc(uintptr_t window, uint32_t id);

// The start-up menu's host and join buttons, each whole: the session, the
// battle's flags and the receive timer. False when it failed (LastError says
// why).
bool NetStartHost();
bool NetStartJoin();
// Players in the session; -1 without one.
int32_t NetSessionPlayerCount();
// Offline again: the session is left and the flags cleared.
void EndNetworkPlay();

// Tests put a session of their own in place.
void SetNetSession(std::unique_ptr<Session> session);
// Forgets the session (saying goodbye) and every piece of battle state.
void ResetNet();

}  // namespace kvt
