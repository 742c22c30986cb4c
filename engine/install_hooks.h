// Puts the chart engine's calls into the hooks of the media layer below it
// (media/media_hooks.h): pausing and resuming a playing chart, its
// playing-sound count, and releasing its sounds and pictures. Every program
// that plays a chart calls it once at start.
#pragma once

namespace kvt {

void InstallEngineHooks();

}  // namespace kvt
