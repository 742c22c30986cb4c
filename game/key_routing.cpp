/*
 * Turns raw key codes into menu codes, lane presses and option changes. ButtonDown looks the code
 * up in the key map, rewrites menu buttons to a fixed key code, passes it to the current screen's
 * branch and, unless that branch returns, on to globalKeys. ButtonUp clears the held state again.
 * With recording on, a lane press is stored as its positive map entry and a release as the
 * negative one. Calls outside this layer go through routinghooks, whose entries may be empty and
 * are tested first.
 */
#include "game/key_routing.h"

#include <charconv>
#include <cmath>

#include "app/key_map.h"
#include "game/enter_name.h"
#include "game/hi_speed.h"
#include "app/start.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/common/settings.h"
#include "engine/judge.h"
#include "engine/play_effects.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "engine/replay.h"
#include "engine/common/screen_state.h"
#include "media/input.h"
#include "media/speaker_volume.h"
#include "platform/clock.h"
#include "screen/hud.h"
#include "screen/skin.h"

namespace kvt {

MainWindowKeys mainkeys;
RoutingHooks routinghooks;

namespace {

constexpr int32_t kOptionSound = 15;

int32_t iround(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// A code outside the map gives 0, the same as an unbound key, so callers need only test for 0.
int16_t mapEntry(int32_t code) {
  if (code < 0 || code >= KEY_CODES) return 0;
  return keymap.KeyFunctionMap[static_cast<size_t>(code)];
}

bool held(int32_t code) { return code >= 0 && code < KEY_CODES && input.KeyState[static_cast<size_t>(code)] != 0; }

// Lane entries run from 11 to 29; entry minus 11 is the index into the lane arrays, 0 to 18.
bool isLane(int32_t e) { return e >= 11 && e <= 29; }

void optionSound() { PlaySystemSound(kOptionSound, false); }

const char* onOff(bool v) { return v ? "On" : "Off"; }

void stepHiSpeed(bool up) { settings.HiSpeed = HiSpeedStep(settings.HiSpeed, up, settings.RandomSpeed); }

void optionStep(bool up) {
  if (held(5)) {
    // Pressing one step key while the other is still down, with 4 held, turns on the combo-linked
    // mode; a single step turns it off again.
    if ((!up && held(3)) || (up && held(2))) {
      options.ComboLinkedHiSpeed = true;
      ShowMessage("COMBO-LINKED HISPEED MODE!");
      return;
    }
    options.ComboLinkedHiSpeed = false;
    stepHiSpeed(up);
    // The replay stores the speed in whole hundredths, so 2.25 is written as 225.
    if (settings.UserRec)
      AddReplayEvent(1025, iround(play.PlayPosition), static_cast<float>(iround(settings.HiSpeed * 100.0)), 0);
    ShowMessage("[4+1,2] HiSpeed: " + ShortNumber(settings.HiSpeed) + " (1:Down/2:Up)");
  } else if (held(4)) {
    float& r = settings.RealHiSpeed;
    // Works in double and rounds to hundredths so that repeated steps of 0.05 do not drift: 0.3
    // goes to 0.25, where the limit test stops it.
    if (!up && r > 0.25f) r = static_cast<float>(std::nearbyint((static_cast<double>(r) - 0.05) * 100.0) / 100.0);
    if (up && r < 3.0f) r = static_cast<float>(std::nearbyint((static_cast<double>(r) + 0.05) * 100.0) / 100.0);
    ChangeBPM(play.CurrentBPM);
    play.NoRanking = true;
    if (settings.UserRec)
      AddReplayEvent(1026, iround(play.PlayPosition), static_cast<float>(iround(settings.RealHiSpeed * 100.0)), 0);
    ShowMessage("[3+1,2] Real HiSpeed: " + ShortNumber(settings.RealHiSpeed) + " (1:Down/2:Up)");
  } else {
    if (!up && settings.SleepTime > 0) settings.SleepTime--;
    if (up && settings.SleepTime < 15) settings.SleepTime++;
    ShowMessage("[1,2] Sleep: " + std::to_string(settings.SleepTime) + " (1:Down/2:Up)");
  }
}

void skinChange() {
  std::vector<SkinChoice> list = routinghooks.SkinList ? routinghooks.SkinList() : std::vector<SkinChoice>{};
  if (list.empty()) return;
  int32_t n = static_cast<int32_t>(list.size());
  int32_t& idx = settings.SkinIndex;
  if (idx >= 0 && idx < n) DebugLog("SKINCHANGE:" + list[static_cast<size_t>(idx)].title, 0);
  // Tries the skins after the current one in a ring. With three skins and index 2 the order is 0,
  // 1, 2. An index outside the list starts from the last entry, so the first skin is tried first.
  int32_t player = chart.ChartHeader.Player;
  // One round at most: with no skin for this style the search ends on the
  // skin it started from.
  int32_t start = (idx >= 0 && idx < n) ? idx : n - 1;
  int32_t i = start;
  for (int32_t tries = 0; tries < n; tries++) {
    i = (i + 1) % n;
    const SkinChoice& s = list[static_cast<size_t>(i)];
    // Tested before styles is indexed, which has four entries; for a player value outside them the
    // next skin is taken as it is.
    if (player < 0 || player > 3) break;
    if (s.styles[player] || s.styles[0]) break;
  }
  idx = i;
  const SkinChoice& s = list[static_cast<size_t>(i)];
  loadSkin(s.path, 0);
  ShowMessage("Skin Change: " + s.title);
  optionSound();
}

void globalKeys(int16_t code) {
  switch (code) {
    case 82: case 79: case 80: case 81: case 75: {
      if (routinghooks.NetworkPlay && routinghooks.NetworkPlay() && routinghooks.SendAttack) {
        int32_t slot = code == 82 ? 0 : code == 79 ? 1 : code == 80 ? 2 : code == 81 ? 3 : 4;
        routinghooks.SendAttack(slot);
      }
      return;
    }
    case 73:
      // Values 1..6, round half to even; 6 has no effect.
      effects.AttackTime = static_cast<int32_t>(timeGetTime());
      effects.AttackType = iround(rnd() * 5) + 1;
      return;
    case 8:
    case 9: {
      // Without a mixer the message says so instead of a value never set.
      ShowMessage(StepSpeakerVolume(code == 9));
      return;
    }
    case 87:
      optionSound();
      settings.DRAWLIMIT = static_cast<uint8_t>(settings.DRAWLIMIT + 1);
      if (settings.DRAWLIMIT > 3) settings.DRAWLIMIT = 1;
      ShowMessage("Draw Limit : " + std::to_string(settings.DRAWLIMIT));
      return;
    case 2:
    case 3:
      optionSound();
      optionStep(code == 3);
      return;
    case 4:
      ShowMessage("[3] Real HiSpeed: " + ShortNumber(settings.RealHiSpeed) + " (1:Down/2:Up)");
      return;
    case 5:
      ShowMessage("[4] HiSpeed: " + ShortNumber(settings.HiSpeed) + " (1:Down/2:Up)");
      return;
    case 6:
      settings.ShowBGA = !settings.ShowBGA;
      settings.NoBGA = !settings.ShowBGA;
      ShowMessage(std::string("[5] BGA: ") + onOff(settings.ShowBGA));
      optionSound();
      return;
    case 65:
      // A running preview sees QuitPlay on its next timer tick, then stops and unloads its chart.
      settings.BMSPreview = static_cast<uint8_t>(1 - settings.BMSPreview);
      play.QuitPlay = true;
      ShowMessage(std::string("[F7] BMS Preview: ") + onOff(settings.BMSPreview != 0));
      optionSound();
      return;
    case 66:
      settings.DEMOMode = !settings.DEMOMode;
      play.NoRanking = true;
      ShowMessage(std::string("[F8] DEMO: ") + onOff(settings.DEMOMode));
      optionSound();
      SetOptionIndicators();
      return;
    case 67:
      skinChange();
      return;
    default:
      return;
  }
}

}  // namespace

// 2.0 gives "2" and 0.25 gives "0.25", whatever the locale; 32 characters hold the shortest form
// of any float.
std::string ShortNumber(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  return std::string(buf, r.ptr);
}

// The key is rewritten in place, so the caller sees the remapped code too. The checks run in a
// fixed order: window activity, Shift+Esc, the swallowed confirm, then the map.
void ButtonDown(int16_t& key) {
  MainWindowKeys& m = mainkeys;
  if (m.WindowInactive) return;
  // Comes before the swallowed confirm, so Shift+Esc still closes the window right after a name
  // entry.
  if (key == 1 && (held(42) || held(54))) {
    if (routinghooks.UnloadMainWindow)
      routinghooks.UnloadMainWindow();
    else
      ExitApp();
    return;
  }
  // Whichever key comes next uses up the flag, but only Escape or Enter is dropped; another key
  // carries on as usual.
  if (m.IgnoreNextConfirm) {
    m.IgnoreNextConfirm = false;
    if (key == 1 || key == 28) return;
  }
  int16_t entry = mapEntry(key);
  // Noted before the switch overwrites the key, because the name entry below must tell a menu
  // button from a plain Escape or Enter.
  bool fromMenu = entry >= 1 && entry <= 8;
  switch (entry) {
    case 1: key = 1; break;
    case 2: key = 15; break;
    case 3: key = 28; break;
    case 4: key = 200; break;
    case 5: key = 208; break;
    case 6: key = 203; break;
    case 7: key = 208; break;
    case 8: m.FnShiftHeld = true; break;
    default: break;
  }
  switch (screenstate.ScreenMode) {
    case 0: case 6: case 7: case 8:
      ProcessKey_SongSelect(key);
      break;
    case 3:
      ProcessKey_Play(key);
      break;
    case 1: case 2: case 4: case 9:
      break;
    case 5: {
      int16_t e = key == 1 ? 11 : mapEntry(key);
      if (e == 0) return;
      if (isLane(e)) play.LaneHeld[static_cast<size_t>(e - 11)] = true;
      break;
    }
    case 10:
      ProcessKey_EditCourse(key);
      // Returns instead of breaking, so that a key used in the editor does not also change an
      // option in globalKeys.
      return;
    case 11:
      // Typed keys reach the name entry as characters through Form_KeyPress. A button bound to a
      // menu function is handed over here as character 13, which ends the entry.
      if ((key == 1 || key == 28) && fromMenu) {
        int16_t enter = 13;
        ProcessKey_EnterName(enter);
      }
      return;
    case 12: {
      if (key == 1) {
        screenstate.ScreenMode = screenstate.ReturnScreenMode;
      } else {
        int16_t e = mapEntry(key);
        // Both scratch directions share one lane: entry 27 becomes 26 and toggles index 15.
        if (e == 17 || e == 27) e = static_cast<int16_t>(e - 1);
        if (isLane(e)) {
          play.LaneAutoplay[static_cast<size_t>(e - 11)] = !play.LaneAutoplay[static_cast<size_t>(e - 11)];
          optionSound();
        }
      }
      break;
    }
    default:
      break;
  }
  // Gets the remapped code, and runs after the screen's own handler, so during play a key can both
  // hit a lane and step an option.
  globalKeys(key);
}

// Does not look at WindowInactive, so a key let go after the window lost its focus still frees its
// lane. Only menu entries 1 and 8 are treated specially here.
void ButtonUp(int16_t& key) {
  int16_t entry = mapEntry(key);
  if (entry == 1) key = 1;
  if (entry == 8) {
    mainkeys.FnShiftHeld = false;
    return;
  }
  if (key == 1) {
    play.LaneHeld[5] = false;
    play.QuitHold = false;
    return;
  }
  int16_t e = mapEntry(key);
  if (e == 16 || e == 26) mainkeys.ScratchRepeat = 0;
  if (e == 17 || e == 27) {
    mainkeys.ScratchRepeat = 0;
    e = static_cast<int16_t>(e - 1);
  }
  if (e == 0) return;
  // Keys bound to a menu function have no lane and record nothing.
  if (!isLane(e)) return;
  size_t lane = static_cast<size_t>(e - 11);
  play.LaneHeld[lane] = false;
  // The original direction is already folded, so letting go of entry 17 is recorded as -16,
  // matching the 16 stored by its press.
  if (settings.UserRec) AddReplayEvent(-e, iround(play.PlayPosition), 0, 0);
  play.LaneLitState[lane] = 0;
}

// Quit, pause and the scratch side are handled first and so work while paused; what follows the
// pause test sounds, judges and records the lanes.
void ProcessKey_Play(int16_t& key) {
  if (key == 1) {
    play.QuitHoldTime = static_cast<int32_t>(timeGetTime());
    play.QuitHold = true;
  }
  if (key == 88) {
    if (play.Paused)
      BMSResume();
    else
      BMSPause();
  }
  if (key == 59 || key == 60) {
    int side = key == 59 ? 0 : 1;
    settings.ScratchSide[side] = !settings.ScratchSide[side];
    ApplyScratchSide();
    ShowMessage(std::string(side == 0 ? "1P" : "2P") + " SCRATCH: " + (settings.ScratchSide[side] ? "Right" : "Left"));
  }
  // While a replay is shown the player's own keys must not sound or be judged.
  if (play.Paused || play.Frozen || settings.ShowRec) return;
  int16_t e = mapEntry(key);
  if (e == 0) return;
  if (e == 17) e = 16;
  if (e == 27) e = 26;
  bool lane = isLane(e);
  // Index 0 is only a filler for entries that are not lanes; each use of it below is guarded by
  // the lane test.
  size_t i = lane ? static_cast<size_t>(e - 11) : 0;
  if (lane) {
    play.LaneHeld[i] = true;
    play.LaneLitState[i] = 1;
    // Sounds before the judging, so a press with no note to hit is still heard.
    PlayWav(play.LaneSound[i]);
  }
  play.JudgeColor = 0x808080;  // grey: nothing judged yet
  float judged = 0;
  if (lane && play.LaneNextNote[i] != -1 && !play.StageFailed) {
    // -1 means the lane has no note waiting. Clearing it once JudgeNote accepts the press keeps
    // the same note from being judged twice.
    if (JudgeNote(play.LaneNextNote[i], 0, false, judged)) play.LaneNextNote[i] = -1;
  }
  // Keys bound to a menu function record nothing: a replay would take
  // their code for a lane.
  if (lane && settings.UserRec)
    AddReplayEvent(e, iround(play.PlayPosition), judged, static_cast<int32_t>(play.JudgeColor));
}

void ResetKeyRouting() {
  mainkeys = MainWindowKeys{};
  routinghooks = RoutingHooks{};
}

}  // namespace kvt
