#include "engine/judge.h"

#include <cmath>
#include <string>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/numbers.h"
#include "engine/play_effects.h"
#include "engine/play_graph.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "platform/clock.h"

namespace kvt {

namespace {

uint32_t gradeColor(int32_t grade) {
  switch (grade) {
    case GRADE_PERFECT: return MakeRGB(255, 255, 0);
    case GRADE_GREAT: return MakeRGB(0, 255, 0);
    case GRADE_GOOD: return MakeRGB(0, 0, 255);
    case GRADE_BAD: return MakeRGB(255, 0, 255);
    default: return MakeRGB(255, 0, 0);
  }
}

void drawGraph(int p, int32_t c0, bool missed) {
  // A chart without player-1 notes has no graph scale.
  int64_t n = chart.TotalNotes[0];
  if (n <= 0) return;
  int64_t j = play.JPtsMax[p] / 18;
  int32_t g = play.LastGrade[p];
  uint32_t color = MakeRGB(g % 3 <= 1 ? 255 : 0, g >= 3 ? 255 : 0, g <= 2 ? 255 : 0);
  int32_t x = static_cast<int32_t>(j * 300 / n);
  int32_t y = static_cast<int32_t>(200 - static_cast<int64_t>(play.Combo[p]) * 200 / n);
  GraphLine(x, y, x + 1, y, color);
  if (missed && c0 >= 10) {
    int64_t green = j * 255 / n;
    if (green < 0) green = 0;
    if (green > 255) green = 255;
    GraphText(static_cast<int32_t>(j * 284 / n), static_cast<int32_t>(190 - static_cast<int64_t>(c0) * 190 / n),
              std::to_string(c0), MakeRGB(255, static_cast<uint32_t>(green), 0));
  }
}

void setComboDigits(int p) {
  if (play.Combo[p] <= 0) {
    play.ComboDigitCount[p] = -1;
    return;
  }
  std::string s = std::to_string(play.Combo[p]);
  // Five digits have room.
  size_t n = s.size() < 5 ? s.size() : 5;
  play.ComboDigitCount[p] = static_cast<int16_t>(n - 1);
  for (size_t i = 0; i < n; i++) play.ComboDigits[p][i] = static_cast<int16_t>(s[i] - '0');
}

}  // namespace

bool JudgeNote(int32_t objIndex, float difference, bool useGiven, float& judgedValue) {
  if (play.TransitionState == TRANS_FAILED) return false;
  if (objIndex < 0 || objIndex >= chart.ObjCount || objIndex >= static_cast<int32_t>(chart.ObjList.size())) return false;
  ObjRec& note = chart.ObjList[static_cast<size_t>(objIndex)];
  // Only lane notes are judged.
  if (!IsLaneChannel(note.Channel)) return false;
  const int side = SideOfLaneChannel(note.Channel);
  const int lane = note.Channel - FIRST_NOTE_CHANNEL;
  const int32_t now = static_cast<int32_t>(timeGetTime());
  const int32_t* W = chart.JudgeWindows;

  if (difference == 0) difference = static_cast<float>(play.PlayPosition - note.Position);
  const bool early = difference <= static_cast<float>(-W[3]);

  float d;
  if (useGiven) {
    d = judgedValue;
  } else if (std::fabs(difference) < static_cast<float>(W[1])) {
    // A steady offset within one unit of the last one counts as exact.
    if (std::fabs(difference - play.LastTimingOffset[side]) < 1.0f) {
      d = 0;
    } else {
      d = std::fabs(difference);
    }
    play.LastTimingOffset[side] = difference;
  } else {
    play.LastTimingOffset[side] = 0;
    d = std::fabs(difference);
  }
  judgedValue = d;

  int p = chart.SidePlayer[side];
  if (p < 0 || p > 1) p = 0;
  if (play.PoorBgaShown) play.BgaDirty = true;
  play.PoorBgaShown = false;
  const int32_t c0 = play.Combo[p];

  if (play.LaneAutoplay[static_cast<size_t>(lane)]) {
    play.LaneBombKind[static_cast<size_t>(lane)] = 3;
    play.LaneBombTime[static_cast<size_t>(lane)] = now;
    return false;
  }

  const bool hard = options.HardGauge;
  int32_t grade;
  if (d < static_cast<float>(W[0])) grade = GRADE_PERFECT;
  else if (d < static_cast<float>(W[1])) grade = GRADE_GREAT;
  else if (d < static_cast<float>(W[2])) grade = GRADE_GOOD;
  else if (d < static_cast<float>(W[3])) grade = GRADE_BAD;
  else grade = GRADE_POOR;

  if (grade >= GRADE_GOOD) {
    play.LastGrade[p] = grade;
    play.Combo[p] += 1;
    const float unit = chart.GaugeUnit[p];
    const double scoreUnit = chart.ScoreUnit[p];
    if (grade == GRADE_PERFECT) {
      play.Gauge[p] += hard ? 0.05f : unit;
      play.Score[p] += 2 * scoreUnit;
      play.LaneBombKind[static_cast<size_t>(lane)] = 3;
    } else if (grade == GRADE_GREAT) {
      play.Gauge[p] += hard ? 0.025f : unit;
      play.Score[p] += scoreUnit;
      play.LaneBombKind[static_cast<size_t>(lane)] = 2;
    } else {
      play.Gauge[p] += hard ? 0.01f : unit / 3;
      if (!hard) play.Score[p] += scoreUnit / 2;
      play.LaneBombKind[static_cast<size_t>(lane)] = 1;
    }
    play.JudgeColor = gradeColor(grade);
    play.LaneBombTime[static_cast<size_t>(lane)] = now;
    note.Judged = true;
  } else {
    play.LastGrade[p] = grade;
    if (grade == GRADE_BAD) play.Gauge[p] -= 1.0f;
    else play.Gauge[p] -= hard ? 2.0f : 3.0f;
    play.JudgeColor = gradeColor(grade);
    play.PoorBgaShown = true;
    play.PoorBgaPos = iround(play.PlayPosition);
    play.GaugeDisplay[p] = std::fmax(play.Gauge[p] - 20.0f, 0.0f);
    // A note passed by the miss check costs a further 3 on the normal gauge,
    // after the displayed value has dropped.
    if (grade == GRADE_POOR && !hard && d == MISS_DISTANCE) play.Gauge[p] -= 3.0f;
    if (!early) {
      if (options.SuddenDeath) SuddenDeathFreeze();
      if (play.Combo[p] > 10) {
        play.ComboBreakShown = true;
        play.ComboBreakTime = now;
        play.ComboBreakCount = static_cast<float>(play.Combo[p]);
      }
      play.Combo[p] = 0;
      note.Judged = true;
    }
  }

  play.JudgeCounts[p][4 - play.LastGrade[p]] += 1;
  if (play.Combo[p] > play.MaxCombo[p]) play.MaxCombo[p] = play.Combo[p];
  if (play.Combo[p] > 0 && play.Combo[p] % 100 == 0) {
    play.ComboMilestoneShown = true;
    play.ComboMilestoneTime = now;
  }

  if (play.Gauge[p] > 100.0f) play.Gauge[p] = 100.0f;
  if (play.Gauge[p] < 0.0f) {
    play.Gauge[p] = 0.0f;
    if (hard) play.StageFailed = true;
  }

  play.JPts[p] += (18.0f - d) * (d >= 18.0f ? 2.0f : 1.0f);
  play.JPtsMax[p] += 18;

  drawGraph(p, c0, grade <= GRADE_BAD);

  play.LastJudgeTime[p] = now;
  setComboDigits(p);
  if (options.ComboLinkedHiSpeed) effects.SpeedTarget = static_cast<float>(play.Combo[p]) / 100.0f + 1.0f;
  return !early;
}

uint8_t ClassFromRatio(float ratio) {
  const float x = ratio * 100.0f;
  if (x >= 95.0f) return 0;
  if (x >= 90.0f) return 1;
  if (x >= 80.0f) return 2;
  if (x >= 70.0f) return 3;
  if (x >= 50.0f) return 4;
  if (x >= 30.0f) return 5;
  return 6;
}

}  // namespace kvt
