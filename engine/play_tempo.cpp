/*
 * Turns a chart tempo into the scroll rate and offset held in play, then sets the loaded sounds'
 * frequencies from RealHiSpeed.
 */
#include "engine/play_tempo.h"

#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "engine/wav_control.h"

namespace kvt {

namespace {

bool stopped() { return play.Paused || play.Frozen; }

// Puts a new scroll tempo into force so that the position is continuous at
// play time anchorMs.
void setScroll(float tempo, double anchorMs) {
  // A tempo passed during a stop is not kept here; scrolling restarts only through a call made
  // after both flags are cleared.
  const float scroll = stopped() ? 0.0f : tempo * settings.RealHiSpeed;
  const double newPerMs = static_cast<double>(scroll) / 1250.0;
  // Needs the old rate, so it comes before PositionPerMs is overwritten. Going from 0.1 to 0.2 at
  // 1000 ms lowers the offset by 100, leaving offset + rate * 1000 unchanged.
  play.PositionOffset -= (newPerMs - play.PositionPerMs) * anchorMs;
  play.ScrollBPM = scroll;
  play.PositionPerMs = newPerMs;
}

}  // namespace

void ChangeBPMAt(float tempo, double anchorMs) {
  ShowMessage("BPM CHANGE : " + FloatText(tempo));
  DebugLog("BPM->" + FloatText(tempo * settings.RealHiSpeed) + " ( " + FloatText(tempo) + " * " +
               FloatText(settings.RealHiSpeed) + " )",
           0);
  setScroll(tempo, anchorMs);
  WavControl& w = Wavs();
  // Scaled from the base frequency, so repeated calls do not compound; the chart tempo plays no
  // part.
  for (int32_t id = 0; id <= 255; id++)
    if (w.Exists(id))
      w.SetFrequency(id, iround(chartsounds.WavBaseFrequency[static_cast<size_t>(id)] *
                                static_cast<double>(settings.RealHiSpeed)));
}

void ChangeBPM(float tempo) { ChangeBPMAt(tempo, play.PlayTimeMs); }

}  // namespace kvt
