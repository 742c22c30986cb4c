/*
 * Fills the media layer's engine hooks with lambdas that look up the play, sound and picture
 * globals at call time, so installing needs no loaded chart.
 */
#include "engine/install_hooks.h"

#include "engine/bg_pictures.h"
#include "engine/chart_sounds.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "media/media_hooks.h"

namespace kvt {

void InstallEngineHooks() {
  MediaHooks::Engine& h = mediahooks.engine;
  h.PauseChart = [] {
    if (play.ChartPlaying && !play.Paused) BMSPause();
  };
  h.ResumeChart = [] {
    if (play.ChartPlaying) BMSResume();
  };
  h.PlayingSoundCount = [] { return chartsounds.PlayingSoundCount; };
  h.ReleaseChartSounds = [] {
    // Path and buffer go together, so no id keeps the path of a released sound.
    for (size_t id = 0; id < 256; ++id) {
      chartsounds.WavBuffer[id].reset();
      chartsounds.WavLoadedPath[id].clear();
    }
  };
  h.ReleaseChartPictures = [] {
    for (SurfacePtr& s : bgpictures.BmpSurface) s.reset();
  };
}

}  // namespace kvt
