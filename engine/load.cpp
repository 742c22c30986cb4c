/*
 * Turns chart files into a prepared chart in the global chart state. Both loaders call BMSInit,
 * then BMSRead, then the load hook, and BMSPrepare last. A course repeats the read and hook for
 * each stage, moving the base measure on so that the stages follow one another. LoadAbort is
 * tested after the hook, since events run there may set it.
 */
#include "engine/load.h"

#include <algorithm>

#include "engine/common/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/engine_hooks.h"

namespace kvt {

namespace {
// A function-local static is built on first use, so the hook can be set even during static
// initialisation.
std::function<void(int32_t)>& loadHook() {
  static std::function<void(int32_t)> h;
  return h;
}
void afterRead(int32_t stage) {
  if (loadHook()) loadHook()(stage);
}
}  // namespace

void SetLoadHook(std::function<void(int32_t)> hook) { loadHook() = std::move(hook); }

int32_t BMSLoad(const std::string& path) {
  DebugLog("[BMSLoad] " + GetFileName(path), 1);
  BMSInit();
  if (!FileExists(path)) {
    DebugLog("file not exist.", -1);
    return -1;
  }
  // Clears an abort left by an earlier load, which would otherwise discard this chart after its
  // read.
  options.LoadAbort = false;
  if (!BMSRead(path)) {
    ShowMessage("CANNOT READ: " + GetFileName(path));
    DebugLog("file not readable.", -1);
    return -1;
  }
  afterRead(-1);
  // An aborted read is left as it is: never prepared, never reported loaded.
  if (options.LoadAbort) {
    DebugLog("load aborted.", -1);
    return 0;
  }
  BMSPrepare();
  DebugLog("loaded.", -1);
  return 1;
}

void BMSLoadCourse() {
  options.PreviewLoad = false;
  BMSInit();
  options.CourseMode = true;
  chart.CourseBaseMeasure = 0;
  chart.LastMeasure = 0;
  const int32_t numSongs = course.CourseInfo.NumSongs;
  DebugLog("[BMSLoad:Course] numsongs:" + std::to_string(numSongs), 0);
  // Rows the course header counts but the course does not hold are skipped.
  const int32_t rows = std::min(numSongs, static_cast<int32_t>(course.CourseSongs.size()));
  for (int32_t i = 0; i < rows; i++) {
    if (options.LoadAbort) return;
    SongRecord& row = course.CourseSongs[static_cast<size_t>(i)];
    enginehooks.screen.ReleaseStagePicture();
    if (!row.StageFile.empty() && settings.CourseLoadMode == 2)
      enginehooks.screen.LoadStageImage(GetParentPath(row.Path) + row.StageFile);
    chart.CourseStage = i;
    // The base is taken from the old LastMeasure, before the next line moves that on. With
    // LastMeasure at 0 the first stage starts at measure 2; if it then stands at 40, the next
    // starts at 42.
    chart.CourseBaseMeasure = chart.LastMeasure + 2;
    chart.LastMeasure = chart.LastMeasure + 2;
    const int32_t basePos = chart.ObjList.empty() ? 0 : chart.ObjList.back().Position;
    DebugLog("*** loading " + std::to_string(i) + " : BasePos=" + std::to_string(basePos) +
                 " NumObjs=" + std::to_string(chart.ObjCount),
             0);
    enginehooks.game.Loading();
    // A stage that cannot be read plays as an empty stage; the reader has
    // logged why.
    if (!BMSRead(row.Path)) ShowMessage("CANNOT READ: " + GetFileName(row.Path));
    afterRead(i);
    row.Rank = chart.ChartHeader.Rank;
    row.PlayLevel = chart.ChartHeader.PlayLevel;
    row.BPM = chart.ChartHeader.BPM;
  }
  // Catches an abort during the last stage, which the test at the top of the loop no longer sees.
  if (options.LoadAbort) return;
  enginehooks.screen.ReleaseStagePicture();
  chart.CourseStage = 0;
  chart.CourseBaseMeasure = 0;
  BMSPrepare();
}

}  // namespace kvt
