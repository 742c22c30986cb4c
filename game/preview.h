// The chart preview: when the cursor of the song list has rested on a chart
// for the preview delay, the chart is loaded light (no pictures, the sounds
// of its first beat only) and auto-played from its first sound by timer 5
// while the select music ducks. On the course list the same rest loads the
// stages of the course under the cursor.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/pump.h"

namespace kvt {

// The engine calls of the preview; tests put fakes in.
struct PreviewCalls {
  std::function<int32_t(const std::string& path)> BMSLoad;
  std::function<void()> BMSInit, UnloadBMS, ProcessPlayFrame;
  std::function<void(int32_t wavId)> LoadWav;
  std::function<void(int32_t target, bool byPosition)> SeekPlayPosition;
  std::function<void(const std::string& path, bool headerOnly)> LoadCourseFile;
};
extern PreviewCalls previewcalls;
void ResetPreviewCalls();

struct PreviewState {
  // Set while timPlayCurSong_Timer loads a chart (events run inside it).
  bool Loading = false;
  // Set when the delay timer is switched during the load: a cursor move,
  // a list change or a decision overtook it, and it must not start.
  bool Overtaken = false;
  std::unique_ptr<FormTimer> Timer;
};
extern PreviewState preview;

// The preview-delay timer of the main window (fires once per cursor rest).
FormTimer& timPlayCurSong();
// Every enable restarts the delay, read from the settings each time.
void EnablePlayCurSongTimer(bool enabled);
void timPlayCurSong_Timer();
// Timer 5, every 20 ms while a preview plays.
void PreviewTimerProc(uintptr_t window, uint32_t msg, uint32_t idEvent, uint32_t time);
// A decided run waits while this is true.
bool PreviewLoadRunning();

// Tests.
void ResetPreview();

}  // namespace kvt
