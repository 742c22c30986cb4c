// A clean engine for each chart test: fresh chart, settings and options, a
// scripted random source on demand, FatalError turned into an exception and
// an empty debug log.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/fatal.h"
#include "engine/play_state.h"
#include "engine/common/screen_state.h"
#include "platform/clock.h"
#include "screen/skin.h"
#include "tests/support/fixtures.h"

namespace kvt::test {

struct FatalCalled {
  std::string title, message;
};

class BmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart = ChartData();
    chartsounds = ChartSounds();
    settings = Settings();
    options = ReadOptions();
    play = PlayState();
    screenstate = ScreenState();
    skin = SkinTables();
    logstate.LogIndent = 0;
    RndSetHook(nullptr);
    SetFatalErrorHook([](const std::string& t, const std::string& m) { throw FatalCalled{t, m}; });
    dir_ = MakeTempDir("bms");
    WriteFile(DebugLogPath(), "");
  }
  void TearDown() override {
    RndSetHook(nullptr);
    SetFatalErrorHook(nullptr);
  }

  std::string ChartPath() const { return dir_ + "/song.bms"; }

  // BMSInit and the reading of one chart text.
  void Read(const std::string& text) {
    BMSInit();
    BMSReadText(ChartPath(), text);
  }
  void Load(const std::string& text) {
    Read(text);
    BMSPrepare();
  }

  // rnd() returns these in turn (then 0).
  void ScriptRnd(std::vector<double> values) {
    auto q = std::make_shared<std::deque<double>>(values.begin(), values.end());
    RndSetHook([q] {
      if (q->empty()) return 0.0;
      double v = q->front();
      q->pop_front();
      return v;
    });
  }

  std::vector<ObjRec> Stored() const {
    return std::vector<ObjRec>(chart.ObjList.begin(), chart.ObjList.begin() + std::min<size_t>(chart.ObjCount, chart.ObjList.size()));
  }
  std::vector<ObjRec> OnChannel(int32_t ch) const {
    std::vector<ObjRec> r;
    for (const ObjRec& o : Stored())
      if (o.Channel == ch) r.push_back(o);
    return r;
  }
  // The message parts of the debug log's lines (time stamp removed, indent kept).
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string all = ReadFile(DebugLogPath());
    size_t p = 0;
    while (p < all.size()) {
      size_t e = all.find("\r\n", p);
      if (e == std::string::npos) e = all.size();
      std::string line = all.substr(p, e - p);
      lines.push_back(line.size() >= 10 ? line.substr(10) : line);
      p = e + 2;
    }
    return lines;
  }

  std::string dir_;
};

}  // namespace kvt::test
