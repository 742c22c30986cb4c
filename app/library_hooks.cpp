/*
 * Connects the song library to three hook tables: the start, the start-up menu and the command
 * line. Its lambdas read the shared library state when they are called, so a count asked for after
 * a new scan is the current one.
 */
#include "app/library_hooks.h"

#include "app/command_line.h"
#include "app/library/library_lists.h"
#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "app/menu.h"
#include "app/start.h"

namespace kvt {

void InstallLibraryHooks() {
  starthooks.UpdateCourseList = UpdateCourseList;
  starthooks.UpdateSkinList = UpdateSkinList;
  starthooks.UpdateJukeList = UpdateJukeList;
  starthooks.SongCount = [] { return library.SongCount; };
  starthooks.MakeBMSListFile = MakeBMSListFile;

  // Rebuilds the skin list first, then copies path and title into the menu's own type.
  menuhooks.UpdateSkinList = [] {
    UpdateSkinList();
    std::vector<MenuSkin> skins;
    for (const SkinEntry& s : library.SkinList) skins.push_back(MenuSkin{s.Path, s.Title});
    return skins;
  };
  menuhooks.UpdateJukeList = UpdateJukeList;
  menuhooks.SongCount = [] { return library.SongCount; };
  menuhooks.MakeBMSListFile = MakeBMSListFile;
  menuhooks.SetDeepSearch = [](bool deep) { library.DeepSearch = deep; };

  cmdlinelist.ClearList = ClearList;
  cmdlinelist.AddSong = AddSong;
  cmdlinelist.LoadListFile = LoadListFile;
  cmdlinelist.SongPath = [](int32_t index) -> std::string {
    // SongCount is the last index, so an index equal to it is still valid.
    if (index < 0 || index > library.SongCount ||
        static_cast<size_t>(index) >= library.SongList.size())
      return "";
    return library.SongList[static_cast<size_t>(index)].Path;
  };
  // Last index to number of entries: -1 becomes 0.
  cmdlinelist.SongCount = [] { return library.SongCount + 1; };
  cmdlinelist.SetSongIndex = [](int32_t index) { library.SongIndex = index; };
}

}  // namespace kvt
