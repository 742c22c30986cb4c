// The song road: everything between deciding a chart on a select screen and
// coming back to that screen. The decision arms the run timer; its handler
// runs the whole run (one chart, a course, a jukebox run of chart after
// chart, or the hand-off to a network battle) nested in one select frame:
// the loading screen, the play, the result screen, the score file and the
// ranking, then the select screen again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pump.h"

namespace kvt {

// What the road calls on its way. The chart engine's parts are the real
// ones; the select screens, score and replay files, the played-songs log
// and the network are reached through here too. Tests put fakes in for the
// slow parts.
struct RoadCalls {
  std::function<int32_t(const std::string& path)> BMSLoad;
  // Reads the course file at path and loads its stages as one chart.
  std::function<void(const std::string& path)> LoadCourse;
  std::function<void()> PlayLoop;
  std::function<void()> ShowResult;
  // Score file of the chart just played: read, ranking entry, write.
  std::function<void()> LoadScoreDat, AddScoreDat, SaveScoreDat;
  // Replay record files ("kpd" beside the chart).
  // False when the replay was refused (the reader has said why).
  std::function<bool(const std::string& path)> LoadUserRec;
  std::function<void(const std::string& path)> SaveUserRec;
  // Played-songs log of the latest run.
  std::function<void()> clearPlayList, writePlayList;
  // The select screens: re-entering the list of jukebox lists, the list's
  // entry animation after a run and after a play, the select loop's repeat
  // state, the select music's volume and the chart preview's timer.
  std::function<void()> JukeReady, RestartListAnimation, ResetListAfterPlay, resetpe;
  std::function<void(int32_t volume)> SetSelectSoundVolume;
  std::function<void()> EnablePreviewTimer;
  std::function<void(int32_t x, int32_t y)> SetCursorPos;
  // The network battle: the decided chart to every player, the ready
  // report, and the host's start check.
  std::function<void(bool decided)> SendCurSongData;
  std::function<void()> NetMsgStandby, NetChkStartSong;
};
extern RoadCalls roadcalls;
// The program's own calls in every entry of roadcalls.
void ResetRoadCalls();

// The jukebox order: every pass over the song list takes each entry once,
// in an order shuffled at the start of the pass.
class JukeboxOrder {
 public:
  // Entries 0..lastIndex (an empty list for -1).
  void Start(int32_t lastIndex);
  // The next entry that `take` accepts; passes over the others. -1 when
  // a whole pass went by without one (or the list is empty).
  int32_t Next(const std::function<bool(int32_t index)>& take);
  const std::vector<int32_t>& Order() const { return order_; }

 private:
  std::vector<int32_t> order_;
  size_t pos_ = 0;
};

struct RoadState {
  // Set while this player has decided a chart in a network game and waits;
  // the select keys then act only on Escape.
  bool SelectLocked = false;
  // The last load failed or was aborted: the chart is not played.
  bool LoadFailed = false;
  JukeboxOrder Juke;
  // The run timer: the decision enables it, its handler runs the road.
  std::unique_ptr<FormTimer> RunTimer;
};
extern RoadState road;

// The run timer (10 ms, off until a decision enables it).
FormTimer& timRunFESub();
void timRunFESub_Timer();
// Runs the decided run when FadeEndPending is 1; called when a select
// transition ends.
void FadeEndSubject();
// Loads the chart at path (empty: the entry under the cursor, whose path is
// written back) behind the loading screen. False when the load failed or was
// aborted outside a network game: then nothing is loaded and the chart must
// not be played.
bool ReadyBMS(std::string& path);
// Draws and presents one frame of the loading screen.
void Loading();
// Plays the loaded chart to its end and handles everything after it.
void StartPlay();

// The replay record path of a chart: its extension replaced by "kpd".
std::string ReplayPathOf(const std::string& chartPath);

// Tests.
void ResetSongRoad();

}  // namespace kvt
