// The same chart, seed and clock steps give the same judgements twice; a
// recorded play replayed gives them again, whatever the replay's clock.
#include <random>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

struct Outcome {
  std::vector<PlayRecordEvent> events;
  int32_t counts[5] = {};
  double score = 0;
  float jpts = 0, gauge = 0;
  int32_t maxCombo = 0;
  std::vector<uint8_t> history;
  std::vector<bool> judged;
};

bool SameEvents(const std::vector<PlayRecordEvent>& a, const std::vector<PlayRecordEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].Position != b[i].Position || a[i].Code != b[i].Code || a[i].Value != b[i].Value || a[i].Extra != b[i].Extra)
      return false;
  return true;
}

class Determinism : public PlayFixture {
 protected:
  std::string ChartText() {
    std::vector<std::string> l = {"#BPM 155", "#BPM01 201.5", "#RANK 1"};
    char buf[64];
    for (int m = 1; m <= 24; m++) {
      std::snprintf(buf, sizeof buf, "#%03d11:0100010001000100", m);
      l.push_back(buf);
      std::snprintf(buf, sizeof buf, "#%03d13:0001000100010001", m);
      l.push_back(buf);
      std::snprintf(buf, sizeof buf, "#%03d16:01000000", m);
      l.push_back(buf);
      if (m % 6 == 0) {
        std::snprintf(buf, sizeof buf, "#%03d08:0001", m);
        l.push_back(buf);
      }
      if (m % 6 == 3) {
        std::snprintf(buf, sizeof buf, "#%03d03:009B", m);
        l.push_back(buf);
      }
    }
    return Bms(l);
  }

  // A player whose timing comes from seed; the clock moves by steps drawn
  // from stepSeed. Recording when record is set, replaying otherwise.
  Outcome Play(uint32_t seed, uint32_t stepSeed, bool record, bool randomLanes = true,
               const std::vector<PlayRecordEvent>* toReplay = nullptr) {
    options.RandomMode = randomLanes;  // the lanes shuffle by the reader's seed
    options.Mode4D = true;
    settings.RandomSpeed = true;
    settings.UserRec = record;
    settings.ShowRec = !record;
    ClockSet(500000);  // the reader seeds from the clock
    LoadText(ChartText());
    if (toReplay) {
      // The record is loaded after the chart, as before a replay.
      replay.PlayRecordEvents = *toReplay;
      replay.PlayRecordEvents.push_back(PlayRecordEvent{});
      replay.PlayRecordEventCount = static_cast<int32_t>(toReplay->size());
    }
    Start();
    std::mt19937 player(seed), steps(stepSeed);
    // Never earlier than the BAD window (16 units at rank 1): whether a press
    // was too early is decided by the clock even in a replay.
    std::uniform_real_distribution<double> lateness(-15.0, 30.0);
    std::uniform_int_distribution<int> step(1, 17);
    std::vector<double> pressAt(static_cast<size_t>(chart.ObjCount), 0);
    for (int32_t i = 0; i < chart.ObjCount; i++) pressAt[static_cast<size_t>(i)] = chart.ObjList[static_cast<size_t>(i)].Position + lateness(player);
    while (play.NextObjIndex < chart.ObjCount || play.PlayPosition < chart.ObjList.back().Position + 60) {
      Step(static_cast<uint32_t>(step(steps)));
      if (record) {
        for (int lane = 0; lane < NUM_LANES; lane++) {
          ArmLane(lane);
          int32_t n = play.LaneNextNote[static_cast<size_t>(lane)];
          if (n < 0 || play.LaneHeld[static_cast<size_t>(lane)]) {
            if (play.LaneHeld[static_cast<size_t>(lane)]) Release(lane);
            continue;
          }
          if (play.PlayPosition >= pressAt[static_cast<size_t>(n)]) Press(lane);
        }
      } else {
        for (int lane = 0; lane < NUM_LANES; lane++) ArmLane(lane);
      }
      MissCheck();
    }
    Outcome o;
    o.events.assign(replay.PlayRecordEvents.begin(), replay.PlayRecordEvents.begin() + replay.PlayRecordEventCount);
    for (int g = 0; g < 5; g++) o.counts[g] = play.JudgeCounts[0][g];
    o.score = play.Score[0];
    o.jpts = play.JPts[0];
    o.gauge = play.Gauge[0];
    o.maxCombo = play.MaxCombo[0];
    o.history.assign(play.GaugeHistory[0], play.GaugeHistory[0] + GAUGE_COLUMNS);
    for (int32_t i = 0; i < chart.ObjCount; i++) o.judged.push_back(chart.ObjList[static_cast<size_t>(i)].Judged);
    return o;
  }
};

}  // namespace

TEST_F(Determinism, SameChartSeedAndStepsGiveTheSameJudgementsTwice) {
  const Outcome a = Play(7, 11, true);
  SetUp();
  const Outcome b = Play(7, 11, true);
  ASSERT_GT(a.events.size(), 100u);
  EXPECT_TRUE(SameEvents(a.events, b.events));
  for (int g = 0; g < 5; g++) EXPECT_EQ(a.counts[g], b.counts[g]);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.jpts, b.jpts);
  EXPECT_EQ(a.gauge, b.gauge);
  EXPECT_EQ(a.history, b.history);
  EXPECT_EQ(a.judged, b.judged);
  // Every grade occurs, so the comparison means something.
  for (int g = 0; g < 5; g++) EXPECT_GT(a.counts[g], 0) << g;
  // Another player seed plays differently.
  SetUp();
  const Outcome c = Play(8, 11, true);
  EXPECT_FALSE(SameEvents(a.events, c.events));
}

TEST_F(Determinism, ReplayGivesTheRecordedJudgementsOnAnotherClock) {
  // Replayed key codes go through the chart's channel map, so the record is
  // made on unshuffled lanes.
  const Outcome rec = Play(3, 5, true, false);
  const std::vector<PlayRecordEvent> events = rec.events;
  SetUp();
  const Outcome again = Play(999, 77, false, false, &events);
  for (int g = 0; g < 5; g++) EXPECT_GT(rec.counts[g], 0) << g;
  for (int g = 0; g < 5; g++) EXPECT_EQ(again.counts[g], rec.counts[g]) << g;
  EXPECT_NEAR(again.score, rec.score, 1e-6);
  EXPECT_FLOAT_EQ(again.jpts, rec.jpts);
  EXPECT_EQ(again.maxCombo, rec.maxCombo);
  EXPECT_EQ(again.judged, rec.judged);
}
