/*
 * Keeps the played-songs log by building each line as text, converting it to CP932 and appending
 * it to the file. A failed delete or write goes to the debug log and the caller carries on.
 */
#include "game/play_list.h"

#include "engine/chart.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "platform/file_append.h"
#include "platform/text.h"

namespace kvt {

PlayListState playlist;

namespace {
void logFailureOnce(const std::string& what, const std::string& why) {
  // Deleting and writing share this flag, so a failed delete also silences later write failures
  // until ResetPlayList.
  if (playlist.FailureLogged) return;
  playlist.FailureLogged = true;
  DebugLog("lastplay.txt: can't " + what + " " + PlayListPath() + " (" + why + ")");
}
}  // namespace

std::string PlayListPath() { return AppPath + "/_kvtfiles/lastplay.txt"; }

std::string PlayListLine(int32_t courseStage, const SongRecord& header) {
  // Stages count from 0, so stage 0 prints as 1; the wider type keeps the addition from
  // overflowing.
  std::string line = std::to_string(static_cast<int64_t>(courseStage) + 1) + ">\t★" +
                     std::to_string(header.PlayLevel) + " [" + header.Genre + "] " + header.Title + " / " +
                     header.Artist + "\t<" + FormatMinSec(header.Length) + ">";
  // The log is Shift-JIS like the files it sits beside; a character without
  // a Shift-JIS form is written as "?".
  std::string bytes;
  EncodeCP932(line, bytes);
  bytes += "\r\n";
  return bytes;
}

void clearPlayList() {
  std::string why;
  if (!DeleteFile(PlayListPath(), &why)) logFailureOnce("delete", why);
}

void writePlayList() {
  std::string why;
  if (!AppendToFile(PlayListPath(), PlayListLine(chart.CourseStage, chart.ChartHeader), &why))
    logFailureOnce("write", why);
}

void ResetPlayList() { playlist = PlayListState{}; }

}  // namespace kvt
