// The host's checks that move the whole group of a battle on: every player
// decided (all load), every player on standby (all start), every player
// ended (the chart is over). The host's own record counts as well.
#pragma once

namespace kvt {

void NetChkDecideSong();
void NetChkStartSong();
void NetEndSong();
// The check of the round's present phase (a player left, or this machine
// has just become host).
void NetRunPhaseCheck();
// On the host: newcomers are let in only between rounds (no player has
// decided and no chart runs).
void NetUpdateJoinGate();
// Clears every record's decided, loaded and ended flags.
void ClearNetRoundFlags();

}  // namespace kvt
