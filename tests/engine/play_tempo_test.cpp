// Tempo changes: every object is reached at its analytic time, the sum of
// the tempo segments before it, within one pass of the clock step, however
// coarse the steps.
#include <cmath>
#include <cstdio>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

class Tempo : public PlayFixture {
 protected:
  // Analytic play time of each object from a seek to 0.
  static std::vector<double> AnalyticTimes(float rhs) {
    std::vector<double> t(static_cast<size_t>(chart.ObjCount));
    double bpm = chart.ChartHeader.BPM, at = 0, lastPos = 0;
    for (int32_t i = 0; i < chart.ObjCount; i++) {
      const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      at += (o.Position - lastPos) * 1250.0 / (static_cast<double>(static_cast<float>(bpm * rhs)));
      lastPos = o.Position;
      t[static_cast<size_t>(i)] = at;
      float nb = (o.Channel == 3 || o.Channel == 8) ? TempoOfObject(o) : 0;
      if (nb > 0) bpm = nb;
    }
    return t;
  }
  // Play time of the pass at which each object was reached.
  std::vector<double> ReachTimes(uint32_t step) {
    std::vector<double> t(static_cast<size_t>(chart.ObjCount), -1);
    Start();
    int32_t next = 0;
    while (play.NextObjIndex < chart.ObjCount) {
      Step(step);
      for (; next < play.NextObjIndex; next++) t[static_cast<size_t>(next)] = play.PlayTimeMs;
    }
    return t;
  }
};

std::string ManyTempoChanges() {
  std::vector<std::string> l = {"#BPM 97.5", "#BPM01 133.33", "#BPM02 61.7", "#BPM03 250.25", "#BPM04 180.125"};
  const char* ch03[] = {"78", "B4", "3C", "FF", "64"};
  char buf[128];
  for (int m = 0; m < 40; m++) {
    // Tempo changes at uneven places of every measure, both kinds.
    std::snprintf(buf, sizeof buf, "#%03d03:%s00000%s000", m, ch03[m % 5], ch03[(m + 2) % 5]);
    l.push_back(buf);
    std::snprintf(buf, sizeof buf, "#%03d08:000%02d0000000%02d", m, 1 + m % 4, 1 + (m + 1) % 4);
    l.push_back(buf);
    std::snprintf(buf, sizeof buf, "#%03d01:0101010101010101010101010101010101010101010101", m);
    l.push_back(buf);
    std::snprintf(buf, sizeof buf, "#%03d11:00000001000001", m);
    l.push_back(buf);
  }
  return Bms(l);
}

}  // namespace

TEST_F(Tempo, ObjectsAreReachedAtTheirAnalyticTimeWithinOnePass) {
  for (float rhs : {1.0f, 1.25f}) {
    for (uint32_t step : {1u, 7u, 33u, 250u, 1000u}) {
      SCOPED_TRACE("rhs " + std::to_string(rhs) + " step " + std::to_string(step));
      SetUp();
      settings.RealHiSpeed = rhs;
      LoadText(ManyTempoChanges());
      ASSERT_GT(chart.ObjCount, 1000);
      const std::vector<double> want = AnalyticTimes(rhs);
      const std::vector<double> got = ReachTimes(step);
      int bad = 0;
      for (size_t i = 0; i < want.size() && bad < 5; i++) {
        if (got[i] >= want[i] - 1e-6 && got[i] <= want[i] + step + 1e-6) continue;
        ADD_FAILURE() << "object " << i << " at " << chart.ObjList[i].Position << " reached at " << got[i]
                      << " ms, due at " << want[i] << " ms";
        bad++;
      }
      // No drift: the last object is as close to its time at the end as the
      // first one at the start.
      EXPECT_NEAR(got.back(), want.back(), step + 1e-6);
    }
  }
}

TEST_F(Tempo, ExactTableTempoAndItsScrollSpeed) {
  settings.RealHiSpeed = 1.5f;
  LoadText(Bms({"#BPM 120", "#BPM01 133.33", "#00108:01", "#00211:01"}));
  Start();
  RunUntil(static_cast<int32_t>(MsAt(192, 120, 1.5)) + 2);
  EXPECT_FLOAT_EQ(play.CurrentBPM, 133.33f);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 133.33f * 1.5f);
  // A real hi-speed change re-applies the tempo in force.
  settings.RealHiSpeed = 2.0f;
  ChangeBPM(play.CurrentBPM);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 133.33f * 2.0f);
  EXPECT_FLOAT_EQ(play.CurrentBPM, 133.33f);
}

TEST_F(Tempo, TableEntryOfZeroChangesNothing) {
  // #BPM02 is never defined, #BPM03 and #BPM04 are not a tempo: their
  // objects carry none and play on at the header tempo.
  LoadText(Bms({"#BPM 150", "#BPM03 -90", "#BPM04 0", "#00108:020304", "#00211:01"}));
  Start();
  RunUntil(static_cast<int32_t>(MsAt(200, 150)));
  EXPECT_FLOAT_EQ(play.CurrentBPM, 150.0f);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
}

TEST_F(Tempo, SeekLandsOnTheSameClockAsPlayingThrough) {
  settings.RealHiSpeed = 1.25f;
  LoadText(ManyTempoChanges());
  const std::vector<double> want = AnalyticTimes(1.25f);
  for (int measure : {1, 7, 23}) {
    ResetPlayState();
    SeekPlayPosition(measure, false);
    int32_t bar = -1;
    for (int32_t i = 0; i < chart.ObjCount; i++)
      if (chart.ObjList[static_cast<size_t>(i)].Channel == CH_BARLINE &&
          chart.ObjList[static_cast<size_t>(i)].Measure == measure)
        bar = i;
    ASSERT_GE(bar, 0);
    EXPECT_NEAR(play.PlayTimeMs, want[static_cast<size_t>(bar)], 0.5 + 1e-6) << measure;
  }
}
