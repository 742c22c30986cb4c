// What the keys do on the select screens: the song list, the list of
// jukebox lists and the course list; the cursor's follow-up (chexec), the
// entry into the list of jukebox lists and the title split.
#pragma once
#include <cstdint>
#include <string>

#include "game/hi_speed.h"

namespace kvt {

// Acts on one key of a select screen; a joystick code is converted in
// place first (the caller's global keys then see the converted code).
void ProcessKey_SongSelect(int16_t& key);
// A joystick lane button as a menu or option key; also written into key.
int16_t ssKeyCvt_Joy(int16_t& key);
// Brings the screen up to date after a cursor move.
void chexec();
// Enters the list of jukebox lists.
void JukeReady();
// The list-reset hook of the main window; it changes nothing drawn.
void resetpe();
void CourseReady();

struct TitleParts {
  std::string MainTitle, SubTitle;
};
// Splits a title into main title and subtitle at its last bracketed part.
TitleParts SplitTitle(const std::string& title);


// The select screens read the current song list from the song library.
void InstallSelectHooks();

}  // namespace kvt
