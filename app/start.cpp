/*
 * Brings the program up in two stages and takes it down again. Main checks the data folder, loads
 * the settings, opens the input devices and the key map, then hands over to the menu; Start,
 * reached through menuhooks.Start, sets up display, sound, lists and skin and ends in the select
 * loop. Other parts are called through starthooks, whose members may be empty and are tested
 * before each call. ExitApp saves and tears down, and as the fatal exit procedure it can also be
 * entered partway through the start.
 */
#include "app/start.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/command_line.h"
#include "app/key_map.h"
#include "app/menu.h"
#include "engine/bms.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "engine/fatal.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "engine/romanizer.h"
#include "media/display.h"
#include "media/input.h"
#include "media/present.h"
#include "media/sound_device.h"
#include "media/speaker_volume.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "screen/overlay.h"
#include "screen/skin.h"

namespace kvt {

StartState startstate;
StartHooks starthooks;

namespace {

// A function-local static is built on first use, so the hook can be set or read at any time, even
// while other globals are being constructed.
std::function<void(int)>& exitHook() {
  static std::function<void(int)> h;
  return h;
}

[[noreturn]] void endProcess(int status) {
  // A hook is expected to leave by throwing; should it return, std::exit below still keeps the
  // [[noreturn]] promise.
  if (exitHook()) exitHook()(status);
  std::exit(status);
}

void presentBoot() {
  intptr_t hdc = 0;
  DrawOverlayMessages(false, hdc);
  PresentFrame(false, true);
}
void newLine() { AddOverlayMessage("", true); }

std::string nowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The format yields 19 characters and a terminator, well within 32.
  char buf[32];
  std::strftime(buf, sizeof(buf), "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

std::string DataFolderPath() { return AppPath + "/_kvtfiles"; }

bool CheckDataFolder() {
  std::error_code ec;
  // With the error code overload a path that can't be examined counts as missing instead of
  // throwing.
  if (std::filesystem::is_directory(DataFolderPath(), ec)) return true;
  MsgBox("_kvtfilesフォルダが存在しません。フルセットをダウンロードして展開してください。\r\n"
         "エクスプローラでcabファイルを展開した場合は、フォルダが正常に展開されないためこのエラーが発生している場合があります。\r\n"
         "探したフォルダ: " + DataFolderPath(),
         vbCritical, "critical error");
  return false;
}

void LoadKeyMapAtStart() {
  KeyMapReadResult r = ReadKeyMapFile(KeyConfigFilePath(), keymap.KeyFunctionMap);
  if (r == KeyMapReadResult::Missing) {
    DebugLog("# Key-config file wasn't detected. Load default setting.", 0);
    keymap.KeyFunctionMap = DefaultKeyMap();
  } else if (r == KeyMapReadResult::Failed) {
    MsgBox("キーコンフィグをリセットしました。", vbInformation, "information");
    // Replaces the whole map, so nothing a failed read may have left in it stays in use. A missing
    // file gets the same defaults but only a log line, since a first run has none.
    keymap.KeyFunctionMap = DefaultKeyMap();
  } else {
    DebugLog("Key-config loaded.", 0);
  }
}

void BootMessage(const std::string& text) { AddOverlayMessage(text, false); }

int Main(const std::string& commandLine) {
  startstate.CommandLine = commandLine;
  // Nothing is written before the data folder is known to be there.
  std::error_code ec;
  // A silent test that only decides whether to log; CheckDataFolder repeats it later with the
  // message box and ends Main with status 1.
  bool haveData = std::filesystem::is_directory(DataFolderPath(), ec);
  if (haveData) DeleteDebugLog();
  startstate.ClassNames = {"SS", "S", "A", "B", "C", "D", "E", "F"};
  InitJudgeWindowTable();
  if (haveData) {
    DebugLog("-------------------------------------------------------------------", 0);
    DebugLog("[Main] kelvtorvix " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "(" +
                 std::to_string(kVersionRevision) + ") start on " + nowText(),
             1);
  }
  LoadSettings();
  if (!CheckDataFolder()) return 1;
  // The empty entry stands for the data folder itself.
  for (const char* sub : {"", "/jukelist", "/courselist", "/wav"}) MakeFolderPath(DataFolderPath() + sub);
  InitDX();
  InitDI_Keyboard(0);
  InitDI_Joystick(0);
  frmMenu.Form_Load();
  frmMenu.DirectXEvent_DXCallback(0);
  // Has to come before the menu, which may lead straight into the game.
  LoadKeyMapAtStart();
  if (starthooks.ShowMenuModal)
    starthooks.ShowMenuModal();
  else
    frmMenu.cmdNorm_Click();  // no window to show: start at once
  return 0;
}

void Start() {
  if (starthooks.PrepareForm) starthooks.PrepareForm();
  SetScreenMetrics();
  InitDD(0);
  CreateSurfaces();
  newLine();
  newLine();
  BootMessage("kelvtorvix " + std::to_string(kVersionRevision) + " booting... ");
  newLine();
  InitDS(0);
  presentBoot();
  BootMessage("");
  DebugLog("[Start] preparing...", 0);
  presentBoot();
  BootMessage("");
  // Read here and not in Main, so that what was typed into the menu's field before starting
  // counts.
  settings.PreviewDelay = PreviewDelayFromWaitText(frmMenu.txtWait);
  DebugLog("Updating list contents", 1);
  if (starthooks.UpdateCourseList) starthooks.UpdateCourseList();
  presentBoot();
  newLine();
  if (starthooks.UpdateSkinList) starthooks.UpdateSkinList();
  presentBoot();
  newLine();
  if (starthooks.UpdateJukeList) starthooks.UpdateJukeList();
  presentBoot();
  DebugLog("Done", -1);
  BootMessage("");
  presentBoot();
  newLine();
  int32_t count = starthooks.SongCount ? starthooks.SongCount() : 0;
  // Only a negative count asks for a list to be made; 0, also used when no SongCount hook is set,
  // goes on. Without a MakeBMSListFile hook, or when it reports failure, Start gives up here and
  // the select loop isn't entered.
  if (count < 0) {
    DebugLog("# BMS-list(s) not found. Make now.", 0);
    presentBoot();
    newLine();
    if (!(starthooks.MakeBMSListFile && starthooks.MakeBMSListFile(false))) return;
  }
  DebugLog("Opening MixerHandle...", 0);
  presentBoot();
  newLine();
  bool volumeControl = false;
  // Neither a failed open nor a missing volume control stops the start: the first shows a box, the
  // second beeps and is logged.
  if (OpenSpeakerVolume(volumeControl) != 0) MsgBox("ミキサーが開けません!", vbCritical, "can't open mixer");
  if (!volumeControl) {
    Beep();
    DebugLog("Can't Detect MixerHandle! Volume control can't be used.", 0);
    presentBoot();
    BootMessage("");
  }
  // The 640 x 480 area that full-screen fills use, such as the one in DrawNameEntryFrame.
  display.FullScreenRect = Rect{0, 0, 640, 480};
  DebugLog("Loading ConvDict...", 0);
  presentBoot();
  LoadConvDict();
  presentBoot();
  BootMessage("");
  ClearReplayEvents();
  play.KeySoundChangeCursor = 0;
  play.ReplayCursor = 0;
  play.NextObjIndex = 0;
  if (!startstate.CommandLine.empty()) ParseCommandLine(startstate.CommandLine);
  if (menuhooks.OnHide) menuhooks.OnHide();
  DebugLog("Values initialized.", 0);
  BootMessage("");
  presentBoot();
  newLine();
  if (starthooks.LoadSS) starthooks.LoadSS();
  // Set after ParseCommandLine, so these two values win over anything set there.
  settings.ShowGauge = true;
  settings.UserPlay = true;
  newLine();
  DebugLog("Read JukeBoxes...", 0);
  presentBoot();
  if (starthooks.JukeReady) starthooks.JukeReady();
  DebugLog("Loading default skin...", 0);
  presentBoot();
  loadSkin(settings.brd, 0);
  newLine();
  BootMessage("initialize complete. songlist mode.");
  ClearLaneStates();
  // Must stay last: the select loop doesn't return, so a step placed after it wouldn't run.
  if (starthooks.ListAnm) starthooks.ListAnm();
}

void ExitApp() {
  DebugLog("[ExitApp]", 0);
  DebugLog("saving settings...", 0);
  // Key map and settings are written before any teardown, so trouble while closing devices can't
  // cost the user's changes. A key map that can't be written is only logged, and the exit goes on.
  if (!WriteKeyMapFile(KeyConfigFilePath(), keymap.KeyFunctionMap))
    DebugLog("Error: can't write " + KeyConfigFilePath(), 0);
  SaveSettings();
  DebugLog("Kill timers...", 0);
  if (starthooks.KillMainTimers) starthooks.KillMainTimers();
  DebugLog("complete.", 0);
  TermDX();
  CloseSpeakerVolume();
  endProcess(0);
}

void SetExitHook(std::function<void(int)> hook) { exitHook() = std::move(hook); }

// Leaves the exit hook in place; SetExitHook with an empty function removes that.
void ResetStart() {
  startstate = StartState{};
  starthooks = StartHooks{};
}

}  // namespace kvt
