#include "engine/judge.h"

#include <cmath>
#include <string>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/numbers.h"
#include "engine/play_effects.h"
#include "engine/play_graph.h"
#include "engine/play_state.h"
#include "platform/clock.h"

namespace kvt {

namespace {

// What each grade does, one row per grade (indexed by the grade). GOOD and
// better are hits: they raise the combo, add GaugeUnit / gaugeUnitDivisor
// to the normal gauge and scoreFactor x ScoreUnit to the score. BAD and
// POOR change the normal gauge by normalGauge. hardGauge is the change of
// a hard gauge, for hits and misses alike.
struct GradeRule {
  bool hit;
  float gaugeUnitDivisor;
  float normalGauge;
  float hardGauge;
  double scoreFactor;
  double hardScoreFactor;
  uint8_t bombKind;  // the lane's hit effect; misses leave it as it is
  uint32_t color;    // JudgeColor
};
constexpr GradeRule kGradeRules[] = {
    // hit   unit/  normal hard    score hard  bomb colour
    {false, 0.0f, -3.0f, -2.0f, 0.0, 0.0, 0, MakeRGB(255, 0, 0)},        // POOR
    {false, 0.0f, -1.0f, -1.0f, 0.0, 0.0, 0, MakeRGB(255, 0, 255)},      // BAD
    {true, 3.0f, 0.0f, 0.01f, 0.5, 0.0, 1, MakeRGB(0, 0, 255)},          // GOOD
    {true, 1.0f, 0.0f, 0.025f, 1.0, 1.0, 2, MakeRGB(0, 255, 0)},         // GREAT
    {true, 1.0f, 0.0f, 0.05f, 2.0, 2.0, 3, MakeRGB(255, 255, 0)},        // PERFECT
};
static_assert(sizeof kGradeRules / sizeof kGradeRules[0] == GRADE_PERFECT + 1);

// The grade of distance d against the four windows, strict comparisons.
int32_t gradeOf(float d, const int32_t* W) {
  if (d < static_cast<float>(W[0])) return GRADE_PERFECT;
  if (d < static_cast<float>(W[1])) return GRADE_GREAT;
  if (d < static_cast<float>(W[2])) return GRADE_GOOD;
  if (d < static_cast<float>(W[3])) return GRADE_BAD;
  return GRADE_POOR;
}

// The distance judged: a replay's recorded one, else the timing's, where a
// steady offset within one unit of the last one counts as exact.
float judgedDistance(float difference, bool useGiven, float given, int side, const int32_t* W) {
  if (useGiven) return given;
  if (std::fabs(difference) < static_cast<float>(W[1])) {
    const bool steady = std::fabs(difference - play.LastTimingOffset[side]) < 1.0f;
    play.LastTimingOffset[side] = difference;
    return steady ? 0.0f : std::fabs(difference);
  }
  play.LastTimingOffset[side] = 0;
  return std::fabs(difference);
}

void applyHit(int p, size_t lane, const GradeRule& rule, bool hard, int32_t now, ObjRec& note) {
  play.Combo[p] += 1;
  play.Gauge[p] += hard ? rule.hardGauge : chart.GaugeUnit[p] / rule.gaugeUnitDivisor;
  const double scoreFactor = hard ? rule.hardScoreFactor : rule.scoreFactor;
  if (scoreFactor != 0) play.Score[p] += scoreFactor * chart.ScoreUnit[p];
  play.LaneBombKind[lane] = rule.bombKind;
  play.JudgeColor = rule.color;
  play.LaneBombTime[lane] = now;
  note.Judged = true;
}

void applyMiss(int p, int32_t grade, const GradeRule& rule, bool hard, float d, bool early, int32_t now,
               ObjRec& note) {
  play.Gauge[p] += hard ? rule.hardGauge : rule.normalGauge;
  play.JudgeColor = rule.color;
  play.PoorBgaShown = true;
  play.PoorBgaPos = iround(play.PlayPosition);
  play.GaugeDisplay[p] = std::fmax(play.Gauge[p] - 20.0f, 0.0f);
  // A note passed by the miss check costs a further 3 on the normal gauge,
  // after the displayed value has dropped.
  if (grade == GRADE_POOR && !hard && d == MISS_DISTANCE) play.Gauge[p] -= 3.0f;
  // An early press costs gauge but keeps the combo and the note armed.
  if (early) return;
  if (options.SuddenDeath) SuddenDeathFreeze();
  if (play.Combo[p] > 10) {
    play.ComboBreakShown = true;
    play.ComboBreakTime = now;
    play.ComboBreakCount = static_cast<float>(play.Combo[p]);
  }
  play.Combo[p] = 0;
  note.Judged = true;
}

// Counts, limits and judge points after every grade.
void settleJudgement(int p, float d, bool hard, int32_t now) {
  play.JudgeCounts[p][GRADE_PERFECT - play.LastGrade[p]] += 1;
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
  const size_t lane = static_cast<size_t>(note.Channel - FIRST_NOTE_CHANNEL);
  const int32_t now = static_cast<int32_t>(timeGetTime());
  const int32_t* W = chart.JudgeWindows;

  if (difference == 0) difference = static_cast<float>(play.PlayPosition - note.Position);
  const bool early = difference <= static_cast<float>(-W[3]);
  const float d = judgedDistance(difference, useGiven, judgedValue, side, W);
  judgedValue = d;

  int p = chart.SidePlayer[side];
  if (p < 0 || p > 1) p = 0;
  if (play.PoorBgaShown) play.BgaDirty = true;
  play.PoorBgaShown = false;
  const int32_t c0 = play.Combo[p];

  if (play.LaneAutoplay[lane]) {
    play.LaneBombKind[lane] = 3;
    play.LaneBombTime[lane] = now;
    return false;
  }

  const bool hard = options.HardGauge;
  const int32_t grade = gradeOf(d, W);
  const GradeRule& rule = kGradeRules[grade];
  play.LastGrade[p] = grade;
  if (rule.hit)
    applyHit(p, lane, rule, hard, now, note);
  else
    applyMiss(p, grade, rule, hard, d, early, now, note);
  settleJudgement(p, d, hard, now);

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
