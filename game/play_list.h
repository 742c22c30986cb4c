// The played-songs log, lastplay.txt beside the program's other files: one
// line for each play of the latest run, for the user to read.
#pragma once
#include <string>

#include "engine/common/records.h"

namespace kvt {

struct PlayListState {
  // A folder that cannot be written is logged once, not at every play.
  bool FailureLogged = false;
};
extern PlayListState playlist;

// AppPath/_kvtfiles/lastplay.txt.
std::string PlayListPath();

// One line in CP932 with its CR LF, e.g. "1>\t★7 [TRANCE] ABC / XYZ\t<02:05>".
std::string PlayListLine(int32_t courseStage, const SongRecord& header);

// Deletes the log when a run starts on the select screen. A file that
// cannot be deleted stays, and the run's lines follow the old ones.
void clearPlayList();
// Appends the line of the play that just ended (chart.CourseStage and
// chart.ChartHeader as the play left them). Never stops the road.
void writePlayList();

void ResetPlayList();

}  // namespace kvt
