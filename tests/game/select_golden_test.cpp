// Golden frames of the select screens: the list of jukebox lists, a song
// list with Japanese titles and the course list, each entered through the
// select keys and drawn under a fake clock, compared with the reference
// pictures in tests/game/golden. KVT_UPDATE_GOLDEN=1 writes them anew; a
// frame that differs is written to golden_failed/ beside the test program.
#include <cstdlib>
#include <filesystem>

#include "engine/common/ranking.h"
#include "engine/course.h"
#include "tests/game/select_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Each test fills the library lists, brings up one select screen, lets the fixture draw 100 frames
// and hands the last one to Check. Check either stores that frame as the reference picture or
// loads the reference and lets SameFrame compare the two with a small tolerance. The clock is
// manual and the random seed fixed, so a run draws the same frame each time. A test that changes
// what a screen shows needs its reference written anew.
std::string SourceGolden(const std::string& name) {
  return std::string(KVT_SOURCE_DIR) + "/tests/game/golden/" + name + ".png";
}

::testing::AssertionResult SameFrame(const Frame& want, const Frame& got) {
  // The sizes must agree first, because the loop indexes both pictures by the size of the wanted
  // one.
  if (want.width != got.width || want.height != got.height)
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height;
  int64_t off = 0;
  for (size_t i = 0; i < want.xrgb.size(); ++i) {
    const uint32_t a = want.xrgb[i], b = got.xrgb[i];
    for (int s = 0; s <= 16; s += 8)
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 12) {
        off++;
        // Leaves the channel loop, so a pixel counts once however many of its channels are off by
        // more than 12.
        break;
      }
  }
  // Up to one pixel in a thousand may differ. In a 640x480 frame, 307200 pixels, 307 still pass
  // and 308 fail.
  if (off * 1000 > static_cast<int64_t>(want.xrgb.size())) return ::testing::AssertionFailure() << off << " pixels differ";
  return ::testing::AssertionSuccess();
}

class SelectGolden : public SelectScreen {
 protected:
  void SetUp() override { Start(true); }
  void Check(const std::string& name) {
    ASSERT_GT(capture_->frame.width, 0) << name << ": no frame was presented";
    const char* env = std::getenv("KVT_UPDATE_GOLDEN");
    if (env && std::string(env) == "1") {
      std::filesystem::create_directories(std::string(KVT_SOURCE_DIR) + "/tests/game/golden");
      ASSERT_TRUE(SavePng(SourceGolden(name), capture_->frame));
      // Writing a reference compares nothing, so a run in this mode passes whatever the screen
      // looks like.
      return;
    }
    Frame want;
    ASSERT_TRUE(LoadPng(SourceGolden(name), want)) << "no reference " << SourceGolden(name);
    auto same = SameFrame(want, capture_->frame);
    if (!same) {
      const std::string out = std::string(KVT_BINARY_DIR) + "/golden_failed";
      std::filesystem::create_directories(out);
      SavePng(out + "/" + name + ".png", capture_->frame);
    }
    EXPECT_TRUE(same) << name;
  }
  void Jukeboxes() {
    library.JukeList = {Entry("All Songs"), Entry("デモ曲 / Demo Songs"), Entry("Favourites"), Entry("新曲 2026"),
                        Entry("Practice")};
    // The index of the last list, so five lists give 4.
    library.JukeCount = 4;
    selectscreen.JukeCursor = 1;
    JukeReady();
  }
};

TEST_F(SelectGolden, ListOfJukeboxLists) {
  Jukeboxes();
  Frames(100);
  Check("select_jukeboxes");
}

TEST_F(SelectGolden, SongListWithJapaneseTitle) {
  SetSongList({Entry("夜明けのプリズム -Extended Mix-", 7, "kelv sound team", "エレクトロニカ"),
               Entry("Twin Engines [Double]", 9, "KVT", "DRUM'N'BASS"), Entry("桜並木（ピアノ版）", 3, "はるか", "PIANO"),
               Entry("Night Drive", 5, "N.D.", "SYNTHWAVE"), Entry("雨音のワルツ", 4, "雨", "CLASSIC"),
               Entry("Circuit Breaker \"Live\"", 11, "Volt", "HARDCORE")});
  library.SongCleared[1] = true;
  library.SongHasRecord[0] = true;
  selectscreen.ListName = "demo.kls";
  screenstate.ScreenMode = 0;
  selectscreen.ListSettle = 3.0f;
  selectscreen.ListSettleTarget = 1;
  selectscreen.ListFade = 1000.0f;
  chexec();
  // Filled after chexec, so the picture shows these values and not what a cursor change may leave
  // in the table.
  ranking.RankTable[0].PlayerName = "KELV    ";
  ranking.RankTable[0].Score = 182340;
  ranking.RankTable[0].JudgePoints = 1620;
  ranking.RankTable[0].ClassIndex = 1;
  ranking.RankTable[1].PlayerName = "NANA";
  ranking.RankTable[1].Score = 150012;
  ranking.RankTable[1].JudgePoints = 1388;
  ranking.RankTable[1].ClassIndex = 3;
  ranking.ScorePlayCount = 12;
  ranking.ScoreCleared = true;
  settings.HiSpeed = 1.5f;
  // 100 passes are 1600 ms. The rows fade in from 1000 and the lowest is fully bright at -200,
  // which is 1200 ms after the start, so the picture is taken at rest.
  Frames(100);
  Check("select_songs");
}

TEST_F(SelectGolden, CourseList) {
  library.CourseList = {Entry("[MAKE NEW COURSE]", 0), Entry("初級コース", 3), Entry("Marathon", 8),
                        Entry("夜のコース", 6)};
  library.CourseCount = 3;
  Jukeboxes();
  int16_t tab = 15;
  ProcessKey_SongSelect(tab);
  ASSERT_EQ(screenstate.ScreenMode, 7);
  int16_t down = 208;
  ProcessKey_SongSelect(down);
  // What the preview timer would load for the course under the cursor.
  course.CourseInfo.NumSongs = 3;
  course.CourseSongs = {Entry("夜明けのプリズム", 7, "kelv sound team"), Entry("Night Drive", 5, "N.D."),
                        Entry("雨音のワルツ", 4, "雨")};
  // Set after Tab, because entering the course list sizes these flags anew for its own entries.
  library.SongCleared[2] = true;
  Frames(100);
  Check("select_courses");
}

}  // namespace
