// The engine's calls into the layers above it: a play reaches the network
// senders through its hooks, and with no layer above installed every hook
// does nothing and the play still runs to its end.
#include "engine/engine_hooks.h"
#include "media/media_hooks.h"
#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

const std::string kChart = Bms({
    "#PLAYER 1", "#TITLE hooks", "#ARTIST me", "#BPM 150", "#RANK 2",
    "#00111:01010101", "#00112:00010001",
});

// What the fake senders saw; plain function pointers cannot capture.
struct Sent {
  std::vector<int32_t> gaugeProgress;
  int32_t ends = 0;
  int32_t endSongs = 0;
  int32_t localUpdates = 0;
};
Sent sent;

class Hooks : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    savedEngine_ = enginehooks;
    savedMedia_ = mediahooks;
    sent = Sent{};
  }
  void TearDown() override {
    enginehooks = savedEngine_;
    mediahooks = savedMedia_;
    PlayFixture::TearDown();
  }
  static void InstallFakeSenders() {
    EngineHooks::Net& n = enginehooks.net;
    n.SendNetMsgGaugeData = [](int32_t progress, uint8_t, float, float, const int32_t*) {
      sent.gaugeProgress.push_back(progress);
    };
    n.SendNetMsgEnd = [] { sent.ends++; };
    n.NetEndSong = [] { sent.endSongs++; };
    n.UpdateLocalNetPlayer = [](uint8_t, float, float) { sent.localUpdates++; };
  }

 private:
  EngineHooks savedEngine_;
  MediaHooks savedMedia_;
};

}  // namespace

TEST_F(Hooks, ANetworkPlayReportsItsEndThroughTheNetSenders) {
  struct Case {
    bool network, host;
    int32_t ends, endSongs;
  } cases[] = {{false, false, 0, 0}, {true, false, 1, 0}, {true, true, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("network " + std::to_string(c.network) + " host " + std::to_string(c.host));
    SetUp();
    InstallFakeSenders();
    settings.DEMOMode = true;
    LoadText(kChart);
    ResetPlayState();
    netplay.NetworkPlay = c.network;
    netplay.IsHost = c.host;
    RunPlayLoop(1);
    EXPECT_EQ(sent.ends, c.ends);
    EXPECT_EQ(sent.endSongs, c.endSongs);
    if (c.network) {
      ASSERT_FALSE(sent.gaugeProgress.empty());
      EXPECT_EQ(sent.gaugeProgress.back(), 100) << "the last report is the end of the play";
    } else {
      EXPECT_TRUE(sent.gaugeProgress.empty());
    }
    // The own row of the player table follows the gauge either way.
    EXPECT_GT(sent.localUpdates, 0);
    TearDown();
  }
}

TEST_F(Hooks, WithNothingInstalledAPlayRunsToItsEnd) {
  enginehooks = EngineHooks{};
  mediahooks = MediaHooks{};
  settings.DEMOMode = true;
  LoadText(kChart);
  ResetPlayState();
  RunPlayLoop(1);
  EXPECT_EQ(play.JudgeCounts[0][0], chart.TotalNotes[0]);  // PERFECT first
  EXPECT_EQ(screenstate.ScreenMode, ModePlayEnd);
  EXPECT_FALSE(enginehooks.screen.LoadStageImage("any.bmp"));
  EXPECT_EQ(enginehooks.screen.TitleScrollChars(), 0);
  const Rect r = mediahooks.screen.ScreenRect();
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
}
