// What the chart engine calls in the layers above it: the play screen
// (drawing a play frame, the miss check, the skin, the BGA and stage
// pictures), the game screens (the loading frame) and the network battle
// (the status and end messages). Each layer above puts its own calls in at
// start (InstallScreenHooks, InstallGameHooks, InstallNetHooks); until then
// every hook does nothing and asks for nothing.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

struct EngineHooks {
  struct Screen {
    // Draws and presents one play frame; nextObj is the next object to be
    // reached.
    void (*PlayFrame)(int32_t nextObj) = [](int32_t) {};
    // Starts the miss check afresh at the play position.
    void (*ResetMissCheck)() = [] {};
    // Turns the play options into the option icons.
    void (*SetOptionIndicators)() = [] {};
    // Reads a skin file into the skin tables (keep 0 clears them first).
    void (*loadSkin)(const std::string& path, int32_t keep) = [](const std::string&, int32_t) {};
    void (*ClearBgaFrame)() = [] {};
    // Preloads a BMP id of a course stage.
    void (*LoadCourseBGA)(int32_t stage, int32_t bmpId) = [](int32_t, int32_t) {};
    // True when a stage picture was loaded from path.
    bool (*LoadStageImage)(const std::string& path) = [](const std::string&) { return false; };
    void (*ReleaseStagePicture)() = [] {};
    // How many system-font characters fit into the skin's title area.
    int32_t (*TitleScrollChars)() = [] { return int32_t{0}; };
  } screen;
  struct Game {
    // Draws and presents one frame of the loading screen.
    void (*Loading)() = [] {};
  } game;
  struct Net {
    void (*SendNetMsgGaugeData)(int32_t progress, uint8_t gauge, float judgePoints, float score,
                                const int32_t judgeCounts[5]) = [](int32_t, uint8_t, float, float, const int32_t*) {};
    void (*SendNetMsgEnd)() = [] {};
    void (*NetEndSong)() = [] {};
    void (*UpdateLocalNetPlayer)(uint8_t gauge, float judgePoints, float score) = [](uint8_t, float, float) {};
  } net;
};
extern EngineHooks enginehooks;

}  // namespace kvt
