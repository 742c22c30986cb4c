/*
 * Advances the play by one frame: it turns the clock into a chart position, then handles what that
 * position has reached. Key-sound changes, replay events and chart objects each have a cursor that
 * moves forward through a list in position order, so a late frame catches up on everything due.
 * Tempo objects change the clock's own formula while objects are being handled, and a course's
 * stage change swaps header, tables and judge windows in the middle of the list. Afterwards the
 * frame loads sounds needed soon, fills the gauge history, checks the held Esc key and draws.
 * Ending is only requested here, through flags that PlayLoop reads.
 */
#include "engine/play_step.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/common/settings.h"
#include "engine/bg_pictures.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/numbers.h"
#include "engine/judge.h"
#include "engine/course.h"
#include "engine/play_effects.h"
#include "engine/play_graph.h"
#include "engine/play_state.h"
#include "engine/play_tempo.h"
#include "engine/common/numfmt.h"
#include "engine/engine_hooks.h"
#include "engine/replay.h"
#include "engine/romanizer.h"
#include "engine/wav_control.h"
#include "media/display.h"
#include "platform/clock.h"

namespace kvt {

namespace {

std::function<void()>& stageLoadHook() {
  static std::function<void()> h;
  return h;
}

int32_t nowMs() { return static_cast<int32_t>(timeGetTime()); }
// Milliseconds from a to b on the wrapping 32-bit clock.
int32_t elapsed(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

bool stopped() { return play.Paused || play.Frozen; }

// Sound ids index tables of 256 entries, and object values come straight from the chart, so they
// are checked before use.
bool validId(int32_t id) { return id >= 0 && id <= 255; }

void playWavIfAny(int32_t id) {
  if (validId(id)) PlayWav(id);
}

// A tempo object takes effect where it lies: the new segment starts at the
// play time the old one reached the object, so neither a late pass nor
// rounding shifts the rest of the chart. Stopped, there is no such time; the
// tempo then waits for the resume.
void applyTempoObject(const ObjRec& o, float tempo) {
  double anchor = play.PlayTimeMs;
  // With offset 0, rate 0.12 and an object at 1200, a frame at 10016 ms anchors the change at
  // 10000, so the 16 ms since then already run at the new tempo.
  if (!stopped() && play.PositionPerMs > 0) anchor = (o.Position - play.PositionOffset) / play.PositionPerMs;
  ChangeBPMAt(tempo, anchor);
  play.CurrentBPM = tempo;
  // BMSPause or the freeze stored an older tempo; without this the resume would go back to it.
  if (stopped()) play.ResumeBPM = tempo;
  // ProcessPlayFrame compares the next object with this position, so it has to follow the new rate
  // within the same frame. In the example, doubling the rate moves it from 1201.92 to 1203.84.
  play.PlayPosition = play.PositionOffset + play.PlayTimeMs * play.PositionPerMs;
}

}  // namespace

// The exact tempo a tempo object carries. The reader resolves a channel-08
// object's #BPMxx when its own chart is read (in a course the table is the
// last stage's by now), so only channel 03 falls back to its value.
float TempoOfObject(const ObjRec& o) {
  if (o.Tempo > 0) return o.Tempo;
  if (o.Channel == CH_TEMPO) return static_cast<float>(o.Value);
  // 0 stands for no usable tempo; SeekPlayPosition and handleObject both pass over such an object.
  return 0;
}

namespace {

void stageChange(const ObjRec& o) {
  const int32_t s = o.Value;
  if (chart.CourseStage >= 0 && chart.CourseStage < 128) {
    // Stored under the stage being left, so it must come before CourseStage changes. 400 PERFECT
    // and 50 GREAT give 850; the sum is formed in 64 bits and capped at what the 16-bit entry
    // holds.
    int64_t ex = 2LL * play.JudgeCounts[0][0] + play.JudgeCounts[0][1];
    play.CourseStageExScore[chart.CourseStage] = static_cast<int16_t>(ex > 32767 ? 32767 : ex);
  }
  // A stage the course does not hold changes nothing more.
  if (s < 0 || s >= static_cast<int32_t>(course.CourseSongs.size())) return;
  const SongRecord& row = course.CourseSongs[static_cast<size_t>(s)];
  chart.CourseStage = s;
  chart.ChartHeader = row;
  SetMainCaption("[" + row.Genre + "] " + row.Title + " / " + row.Artist + " - " + "kelvtorvix");
  ShowMessage("Song: [" + std::to_string(s + 1) + "] " + row.Title + " / " + row.Artist);

  const int32_t colMs = iround(chart.GaugeColumnMs);
  // Both values are divisors below, so a chart with no column width or no notes gets no stage
  // mark.
  if (colMs > 0 && chart.TotalNotes[0] > 0) {
    // The lower end of the mark lies where the notes so far stand in the total, the upper end
    // where the time stands. A JPtsMax of 1800 with 400 notes gives 100 x 300 / 400 = 75.
    int64_t x2 = static_cast<int64_t>(play.JPtsMax[0] / 18) * 300 / chart.TotalNotes[0];
    GraphLine(play.PlayTimeMs / colMs, 0, static_cast<int32_t>(x2), 203, MakeRGB(0, 64, 192));
  }

  // A negative count would become a huge length once converted to size_t.
  const int32_t blanks = std::max(0, enginehooks.screen.TitleScrollChars());
  chart.TitleScrollText = Cvt2ASCII(row.Title + " / " + row.Artist + std::string(static_cast<size_t>(blanks), ' '));

  const bool haveTables = s < static_cast<int32_t>(chart.CourseWavLoaded.size()) &&
                          s < static_cast<int32_t>(chart.CourseBmpLoaded.size());
  if (haveTables) {
    for (size_t id = 0; id < 256; id++) {
      // 255 marks an entry as loaded. lookAhead loads a sound whose mark differs, so the marks
      // must be those of the new stage.
      chart.WavLoaded[id] = chart.CourseWavLoaded[static_cast<size_t>(s)][id] ? 255 : 0;
      chart.BmpLoaded[id] = chart.CourseBmpLoaded[static_cast<size_t>(s)][id] ? 255 : 0;
    }
  }
  // Each rank owns four neighbouring table entries: rank 2 reads 8 to 11. A rank outside 0 to 3
  // keeps the windows of the stage before.
  if (row.Rank >= 0 && row.Rank <= 3)
    for (int i = 0; i < 4; i++) chart.JudgeWindows[i] = chart.JudgeWindowTable[i + 4 * row.Rank];
  play.BgaBaseId = -1;
  play.BgaLayerId = -1;

  const int32_t t0 = nowMs();
  // Mode 1 loads the whole stage here, while the play clock is held back; otherwise lookAhead
  // loads sounds as their objects come near.
  if (settings.CourseLoadMode == 1) {
    for (int32_t id = 0; id <= 255; id++) {
      LoadWav(id);
      if (haveTables) chart.CourseWavLoaded[static_cast<size_t>(s)][static_cast<size_t>(id)] = true;
      LoadBmp(id);
      if (haveTables) chart.CourseBmpLoaded[static_cast<size_t>(s)][static_cast<size_t>(id)] = true;
      chart.BmpLoaded[static_cast<size_t>(id)] = 255;
    }
  }
  if (settings.CourseEffect) {
    enginehooks.screen.ReleaseStagePicture();
    // The zoom starts only if the picture could be loaded, so a stage without one leaves the
    // present transition alone.
    if (enginehooks.screen.LoadStageImage(GetParentPath(row.Path) + row.StageFile)) {
      play.TransitionState = TRANS_STAGE_ZOOM;
      play.TransitionStart = nowMs();
    }
  }
  // Runs before the start time is moved, so the time the hook takes is left out of the play clock
  // along with the loading: 3000 ms here moves the start 3000 ms later.
  if (stageLoadHook()) stageLoadHook()();
  // The loading time is taken out of the play clock.
  play.PlayStartTime += elapsed(t0, nowMs());
}

void barLine(const ObjRec& o) {
  play.CurrentMeasure = o.Measure;
  play.CurrentMeasureStart = o.Position;
  if (settings.RandomSpeed) {
    double r = rnd();
    // With rnd between 0 and 1, about two bars in nine draw a target from 1 to 6 and the others
    // one from 1 to 3. HiSpeed is not set directly but glides there.
    if (9 * r >= 7) effects.SpeedTarget = static_cast<float>(5 * rnd() + 1);
    else effects.SpeedTarget = static_cast<float>(2 * rnd() + 1);
  }
}

void handleObject(int32_t index) {
  const ObjRec& o = chart.ObjList[static_cast<size_t>(index)];
  // A distance in chart positions, not milliseconds. It grows when a frame comes late, and sounds
  // left too far behind are then dropped instead of being played in one burst.
  const double late = play.PlayPosition - o.Position;
  const int32_t ch = o.Channel;
  if (ch == CH_SONGCHANGE) {
    stageChange(o);
  } else if (ch == CH_BARLINE) {
    barLine(o);
  } else if (IsInvisibleChannel(ch)) {
    // Changes the sound a press on this lane makes and plays nothing itself.
    play.LaneSound[static_cast<size_t>(ch - CH_INVISIBLE_FIRST)] = o.Value;
  } else if (ch == CH_BACKGROUND_SOUND) {
    if (settings.PlaySound && late < STALE_SOUND_DISTANCE) playWavIfAny(o.Value);
  } else if (ch == CH_BGA_POOR) {
    play.PoorBgaId = o.Value;
  } else if (IsPlayLaneChannel(ch)) {
    const size_t lane = static_cast<size_t>(ch - FIRST_NOTE_CHANNEL);
    if (settings.PlayKeySound && late < STALE_SOUND_DISTANCE) playWavIfAny(o.Value);
    // While a replay is shown its recorded presses do the judging, so auto-play keeps out and a
    // note is not judged twice.
    if ((play.LaneAutoplay[lane] || settings.DEMOMode) && !settings.ShowRec) {
      if (late < STALE_SOUND_DISTANCE) playWavIfAny(o.Value);
      // Taken from the lane before judging, so that a key press cannot claim the same note.
      play.LaneNextNote[lane] = -1;
      float scratch = 0;
      JudgeNote(index, 0, false, scratch);
    }
  } else if (ch == CH_BGA_BASE) {
    play.BgaBaseId = o.Value;
    play.BgaDirty = true;
  } else if (ch == CH_BGA_LAYER) {
    play.BgaLayerId = o.Value;
    play.BgaDirty = true;
  } else if (IsTempoChannel(ch)) {
    // A tempo of 0 or below would stop the chart for good.
    float t = TempoOfObject(o);
    // The object is applied at its own position, which may also make further objects due in this
    // frame.
    if (t > 0) applyTempoObject(o, t);
  }
}

void replayEvents() {
  const int32_t count = replay.PlayRecordEventCount;
  const int32_t size = static_cast<int32_t>(replay.PlayRecordEvents.size());
  while (play.ReplayCursor >= 0 && play.ReplayCursor < count && play.ReplayCursor < size) {
    const PlayRecordEvent ev = replay.PlayRecordEvents[static_cast<size_t>(play.ReplayCursor)];
    if (!(ev.Position < play.PlayPosition)) break;
    // Advanced before the event is handled, so an event that breaks out of the loop below is not
    // met again; the events after it wait for the next frame.
    play.ReplayCursor++;
    if (ev.Code == REC_QUIT) {
      play.QuitPlay = true;
      ShowMessage("ESC Pressed");
    } else if (ev.Code == REC_HISPEED) {
      // Speeds are recorded times 100, so 200 means 2.
      settings.HiSpeed = ev.Value / 100;
    } else if (ev.Code == REC_REALHISPEED) {
      settings.RealHiSpeed = ev.Value / 100;
      // The scroll rate is tempo times RealHiSpeed, so the same tempo has to be applied again.
      // HiSpeed needs no such call, as the position formula does not use it.
      ChangeBPM(play.CurrentBPM);
    } else {
      // A key event; a code that maps to no lane ends this pass's replay work.
      const int64_t c = ev.Code < 0 ? -static_cast<int64_t>(ev.Code) : ev.Code;
      // The sign tells press from release and the rest is the key code. It was widened to 64 bits
      // first, since the lowest 32-bit value has no positive counterpart.
      if (c <= 0 || c >= static_cast<int64_t>(chart.ChannelMap.size())) break;
      const int32_t lane = chart.ChannelMap[static_cast<size_t>(c)] - FIRST_NOTE_CHANNEL;
      if (lane < 0 || lane >= NUM_LANES) break;
      const size_t l = static_cast<size_t>(lane);
      if (ev.Code < 0) {
        play.LaneHeld[l] = false;
        play.LaneLitState[l] = 0;
      } else {
        play.LaneHeld[l] = true;
        play.LaneLitState[l] = 1;
        playWavIfAny(play.LaneSound[l]);
        // -1 means the lane has no note waiting. After a failed stage the presses still sound and
        // light the lane but are no longer judged.
        if (play.LaneNextNote[l] != -1 && !play.StageFailed) {
          float v = ev.Value;
          // The note is released only if JudgeNote accepts the press; otherwise it stays for a
          // later one.
          if (JudgeNote(play.LaneNextNote[l], 0, true, v)) play.LaneNextNote[l] = -1;
        }
      }
    }
  }
}

void lookAhead() {
  int32_t i = play.NextObjIndex;
  // At tempo 150 and hi-speed 1 the rate is 0.12 per millisecond, so 120 positions are one second
  // ahead; a faster scroll shortens that time.
  const double limit = play.PlayPosition + 120;
  while (true) {
    if (i >= chart.ObjCount) break;
    i++;
    // The object after the last one does not exist.
    if (i >= chart.ObjCount) break;
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    // The list is in position order, so the first object beyond the limit ends the search.
    if (o.Position > limit) break;
    const int32_t ch = o.Channel;
    if ((ch == CH_BACKGROUND_SOUND || IsP1NoteChannel(ch) || IsP2NoteChannel(ch)) && validId(o.Value) &&
        chart.WavLoaded[static_cast<size_t>(o.Value)] != 255)
      LoadWav(o.Value);
  }
}

void gaugeHistory() {
  const int32_t colMs = iround(chart.GaugeColumnMs);
  // A chart shorter than 150 ms has columns of no width.
  if (colMs <= 0) return;
  // With columns of 400 ms, a play time of 2100 ms gives column 5.
  int32_t last = play.PlayTimeMs / colMs;
  // The history has room for 300 columns; past the play length nothing more
  // is stored, drawn or sent.
  if (last > GAUGE_COLUMNS - 1) last = GAUGE_COLUMNS - 1;
  // Starts at the first unfilled column. After a long frame several are filled at once with the
  // present gauge, so the history has no holes; if no new column has begun, nothing is done.
  for (int32_t col = std::max(0, iround(play.GaugeColumnCount[0])); col <= last; col++) {
    float g = play.Gauge[0];
    int32_t gv = iround(g);
    uint8_t gauge = static_cast<uint8_t>(gv < 0 ? 0 : gv > 255 ? 255 : gv);
    play.GaugeHistory[0][col] = gauge;
    play.GaugeColumnCount[0] = static_cast<float>(col + 1);
    // 300 columns map to a progress of 0 to 100. Sending at every third column gives one message
    // for each step of progress.
    const int32_t progress = (col + 1) / 3;
    if ((col + 1) % 3 == 0 && netplay.NetworkPlay) {
      enginehooks.net.SendNetMsgGaugeData(progress, gauge, play.JPts[0], static_cast<float>(play.Score[0]),
                                          play.JudgeCounts[0]);
      DebugLog("GAUGEDATA SENT : " + std::to_string(progress) + "," + std::to_string(gauge), 0);
    }
    if (netplay.MyPlayerIndex >= 0 && netplay.MyPlayerIndex < static_cast<int32_t>(netplay.NetProgress.size()))
      netplay.NetProgress[static_cast<size_t>(netplay.MyPlayerIndex)] = progress;
    enginehooks.net.UpdateLocalNetPlayer(gauge, play.JPts[0], static_cast<float>(play.Score[0]));
    const uint32_t color =
        (gauge > 80 || netplay.NetworkPlay || options.CourseMode) ? MakeRGB(255, 0, 0) : MakeRGB(0, 255, 0);
    if (col > 0) {
      // Gauge 100 lies at y = 0, 80 at 40 and 22 at 156. The line reaches three pixels ahead, and
      // the next column draws over the part it shares.
      int32_t y = iround(200.0 - 2.0 * gauge);
      GraphLine(col, y, col + 3, y, color);
    }
  }
}

}  // namespace

void SetStageLoadHook(std::function<void()> hook) { stageLoadHook() = std::move(hook); }

void CheckEndFade() {
  // The flag is set when a closing transition starts and is 0 during the opening one, so the end
  // of the opening does not stop the play.
  if (play.FadeEndPending == 1) play.QuitPlay = true;
}

// The order of the steps matters. The clock comes first because the cursors are compared with its
// position; key-sound changes precede the replay, so that a replayed press makes the sound then in
// force; look-ahead follows the objects because it searches from NextObjIndex.
void ProcessPlayFrame() {
  // 1. Clock.
  int32_t now = nowMs();
  play.PlayTimeMs = elapsed(play.PlayStartTime, now);
  play.PlayPosition = play.PositionOffset + play.PlayTimeMs * play.PositionPerMs;

  // 2. End of a freeze. While paused, its sounds and scrolling wait for the
  // resume.
  if (play.Frozen && !play.StageFailed && elapsed(play.FreezeTime, now) > 1000) {
    WavControl& w = Wavs();
    for (int32_t id = 1; id <= 255; id++) {
      const size_t i = static_cast<size_t>(id);
      if (!play.FreezeWasPlaying[i]) continue;
      // Under a pause the sound moves to the pause's list, so BMSResume restarts it and nothing is
      // heard before that.
      if (play.Paused) play.WasPlaying[i] = true;
      else if (w.Exists(id)) w.PlayOn(id);
      play.FreezeWasPlaying[i] = false;
    }
    play.Frozen = false;
    ChangeBPM(play.ResumeBPM);
    // A BREAK attack costs just the second of standstill; a freeze from any other cause fails the
    // stage when it ends.
    if (effects.AttackType != ATTACK_BREAK) play.StageFailed = true;
    effects.AttackType = ATTACK_NONE;
  }

  // 3. Key-sound changes.
  while (play.KeySoundChangeCursor >= 0 && play.KeySoundChangeCursor < chart.KeySoundChangeCount &&
         play.KeySoundChangeCursor < static_cast<int32_t>(chart.KeySoundChanges.size())) {
    const KeySoundChange& k = chart.KeySoundChanges[static_cast<size_t>(play.KeySoundChangeCursor)];
    if (!(k.Position < play.PlayPosition)) break;
    const int32_t lane = k.Channel - FIRST_NOTE_CHANNEL;
    // A change for an unknown lane is ignored, yet the cursor still moves on, so it cannot hold up
    // the changes after it.
    if (lane >= 0 && lane < NUM_LANES) play.LaneSound[static_cast<size_t>(lane)] = k.Value;
    play.KeySoundChangeCursor++;
  }

  // 4. Replay.
  if (settings.ShowRec) replayEvents();

  // 5. Objects.
  const int32_t count = std::min(chart.ObjCount, static_cast<int32_t>(chart.ObjList.size()));
  // PlayPosition is read again for every object because a tempo object changes it. An object
  // exactly at the position is due, unlike key-sound changes and replay events, which wait until
  // it has been passed.
  while (play.NextObjIndex >= 0 && play.NextObjIndex < count &&
         chart.ObjList[static_cast<size_t>(play.NextObjIndex)].Position <= play.PlayPosition) {
    handleObject(play.NextObjIndex);
    play.NextObjIndex++;
  }

  // 6. Look-ahead loading.
  lookAhead();

  // 7. Gauge history.
  gaugeHistory();

  // 8. Esc held for half a second.
  now = nowMs();
  // The time was read anew, since loading in the steps above may have taken long. Closing starts
  // even over another transition.
  if (play.QuitHold && elapsed(play.QuitHoldTime, now) > 500) {
    play.TransitionStart = now;
    play.TransitionState = TRANS_SHUTTER_CLOSE;
    play.FadeEndPending = 1;
    // Recorded when the quit begins. PlayLoop adds another such event at the end, but a replay
    // meets this one first.
    if (settings.UserRec) AddReplayEvent(REC_QUIT, iround(play.PlayPosition), 0, 0);
    // Cleared so that the next frame does not restart the shutter and record the quit again.
    play.QuitHold = false;
  }

  // 9. The frame.
  if (!options.PreviewLoad) {
    enginehooks.screen.PlayFrame(play.NextObjIndex);
    UpdatePlayEffects(0, 0, 0, 0);
  }

  // 10.
  if (play.NextObjIndex >= chart.ObjCount) play.ChartPlaying = false;
}

}  // namespace kvt
