/*
 * Finds test data, makes scratch folders and files, and puts the program's global records back to
 * their starting values. Scratch folders all sit under one root per process, which is built on
 * first use and deleted by a static destructor. The reset works on shared globals in a fixed
 * order: subsystem resets from the top layer down, then clock and random source, then the hook
 * tables, which are blanked and refilled. It has to run once before a test changes AppPath,
 * because its first call records the value that later calls restore.
 */
#include "tests/support/fixtures.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/command_line.h"
#include "app/key_map.h"
#include "app/library/list_store.h"
#include "app/menu.h"
#include "app/start.h"
#include "app/score_files.h"
#include "engine/bg_pictures.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/engine_hooks.h"
#include "engine/install_hooks.h"
#include "game/course_editor.h"
#include "game/frm_main.h"
#include "game/install_hooks.h"
#include "game/key_routing.h"
#include "game/preview.h"
#include "game/song_road.h"
#include "game/play_list.h"
#include "media/media_hooks.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"
#include "screen/overlay.h"
#include "engine/course.h"
#include "engine/fatal.h"
#include "engine/load.h"
#include "engine/play_effects.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "engine/replay.h"
#include "engine/romanizer.h"
#include "engine/wav_control.h"
#include "media/display.h"
#include "media/input.h"
#include "media/pictures.h"
#include "media/present.h"
#include "media/sound_device.h"
#include "media/sound_files.h"
#include "media/speaker_volume.h"
#include "net/net_send.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file_io.h"
#include "platform/pump.h"
#include "screen/bga.h"
#include "screen/hud.h"
#include "screen/play_frame.h"
#include "screen/play_screen.h"
#include "screen/result_screen.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "screen/select_state.h"
#include "screen/select_text.h"

namespace fs = std::filesystem;

namespace kvt::test {

std::string SharedDir() {
  std::error_code ec;
  fs::path p = fs::path(KVT_SHARED_DIR);
  // The error_code overloads keep a missing folder from throwing; if canonical fails it yields an
  // empty path, so callers still get an empty string.
  if (fs::is_directory(p, ec)) return fs::canonical(p, ec).string();
  return std::string();
}

std::string SharedChartsDir() {
  std::string s = SharedDir();
  if (s.empty()) return s;
  std::error_code ec;
  fs::path p = fs::path(s) / "testdata" / "charts";
  return fs::is_directory(p, ec) ? p.string() : std::string();
}

namespace {
struct TempRoot {
  fs::path root;
  TempRoot() {
    // The process id keeps test programs running side by side out of each other's folders.
    root = fs::temp_directory_path() / ("kvt_test_" + std::to_string(::getpid()));
    fs::create_directories(root);
  }
  ~TempRoot() {
    std::error_code ec;
    // Setting KVT_KEEP_TEMP to any value, even an empty one, leaves the files for inspection. The
    // error_code form keeps a failed delete from throwing out of the destructor.
    if (!std::getenv("KVT_KEEP_TEMP")) fs::remove_all(root, ec);
  }
};
TempRoot& tempRoot() {
  static TempRoot r;
  return r;
}
}  // namespace

std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> n{0};
  // The counter is shared by all tags, so the same tag never names one folder twice: "log" and
  // then "log" might give log_0 and log_1.
  fs::path p = tempRoot().root / (tag + "_" + std::to_string(n++));
  fs::create_directories(p);
  return p.string();
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  // A bare file name has no parent, and there is then no folder to create.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  // Binary mode writes the bytes unchanged, and trunc drops earlier content, so a shorter rewrite
  // leaves no old tail.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void ResetAllModuleState() {
  // The program folder as found at start, whatever a test pointed it at.
  static const std::string startAppPath = AppPath;

  // From the top layer down, so that nothing released below is still held
  // above.
  ResetNet();
  netplay = NetPlayState{};
  ResetMainWindow();
  ranking = RankingState{};
  ResetPlayList();
  ResetCourseEditor();
  ResetKeyRouting();
  ResetMenu();
  ResetStart();
  ResetCommandLine();
  keymap = KeyMapState{};
  ResetLibrary();
  ResetSongRoad();
  ResetPreview();
  ResetSelectState();
  ResetSelectText();
  screenstate = ScreenState{};

  skin = SkinTables{};
  // This replaceable function is a separate global, so resetting SkinTables does not restore it.
  LoadSkinPicture = LoadSkinPictureFile;
  hud = HudState{};
  overlay = OverlayState{};
  playscreen = PlayScreenState{};
  bga = BgaState{};
  sprites = SpriteState{};
  resulthooks = ResultHooks{};

  chart = ChartData{};
  play = PlayState{};
  effects = PlayEffects{};
  replay = ReplayState{};
  course = CourseState{};
  chartsounds = ChartSounds{};
  bgpictures = BgPictures{};
  ResetRomanizer();
  ResetMissCheck();
  SetWavControl(nullptr);
  SetPlayLoopPassHook(nullptr);
  SetStageLoadHook(nullptr);
  SetLoadHook(nullptr);
  SetFatalErrorHook(nullptr);

  // Close the handle while the record still holds it; the assignment below would lose the pointer
  // and leak the open file.
  if (soundfiles.SoundFileNo) std::fclose(soundfiles.SoundFileNo);
  soundfiles = SoundFileState{};
  sounddevice = SoundDeviceState{};
  pictures = PictureState{};
  present = PresentState{};
  input = InputState{};
  display = DisplayState{};
  ResetSpeakerVolume();
  SetDisplayFactory(nullptr);

  settings = Settings{};
  options = ReadOptions{};
  mainFormPlacement = MainFormPlacement{};
  logstate = LogState{};
  AppPath = startAppPath;

  PumpReset();
  SetWindowEventHandler(nullptr);
  SetAtomicWriteHookForTest(nullptr);
  ClockSetManual(false);
  RndSetHook(nullptr);
  // A fixed seed gives each test the same random sequence, whichever tests ran before it.
  Randomize(12345u);

  // Whatever a test put into the hooks, the program's own calls again.
  mediahooks = MediaHooks{};
  // Blank the tables before the installers run; done afterwards, this would wipe the calls they
  // had just put in.
  enginehooks = EngineHooks{};
  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
}

}  // namespace kvt::test
