// Folder search, the search-folder file, the jukebox list files it makes,
// and the lists of jukebox lists, courses and skins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/library/library_lists.h"
#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "engine/common/helpers.h"
#include "engine/common/record_files.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/app/library_fixture.h"

using namespace kvt;
using kvt::test::ReadFile;
using kvt::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Adds helpers that write small charts and folder trees, and that reduce the found files and lists
// to short names which are easy to compare.
class LibraryListsTest : public kvt::test::LibraryTest {
 protected:
  // A chart 6000 ms long: at 120 beats a minute a beat takes 500 ms, and the note in measure 3
  // comes after three measures of four beats.
  std::string Chart(const std::string& path, const std::string& title) {
    return WriteFile(path, "#TITLE " + title + "\r\n#BPM 120\r\n#00311:01\r\n");
  }
  // songs/ with charts at three depths, a hidden folder, a name in
  // capitals, a folder named like a chart and a link back to the top.
  std::string MakeTree() {
    const std::string root = app_ + "/songs";
    Chart(root + "/a.bms", "top a");
    Chart(root + "/SONG.BME", "top capitals");
    WriteFile(root + "/notes.txt", "not a chart");
    Chart(root + "/.hidden/h.bms", "hidden");
    Chart(root + "/sub/s.bms", "sub");
    Chart(root + "/sub/deeper/d.bms", "deeper");
    Chart(root + "/x.bms/inner.bme", "inside a folder named x.bms");
    // Both links lead back to songs/: this one by its full path, the next by "..", which is
    // resolved from sub/. A search that did not remember its folders would go round for ever.
    fs::create_directory_symlink(root, root + "/sub/deeper/loop");
    fs::create_directory_symlink("..", root + "/sub/up");
    return root;
  }
  std::vector<std::string> Found() const {
    std::vector<std::string> out;
    // Cuts off the program folder and the slash after it, so the expected paths do not depend on
    // the temporary folder's name.
    for (const std::string& f : library.FoundFiles) out.push_back(f.substr(app_.size() + 1));
    return out;
  }
  std::vector<std::string> Titles(const std::vector<SongRecord>& list) const {
    std::vector<std::string> t;
    for (const SongRecord& s : list) t.push_back(s.Title);
    return t;
  }
};

// A list entry made by hand, with no file behind its path, for courses that need just titles and
// lengths.
SongRecord entry(const std::string& title, int32_t length) {
  SongRecord s;
  s.Title = title;
  s.Length = length;
  s.Path = "/x/" + title;
  return s;
}

}  // namespace

TEST_F(LibraryListsTest, SearchDepthHiddenFoldersAndLinkLoops) {
  const std::string root = MakeTree();
  library.DeepSearch = false;
  ScanFolderToList(root);
  // The shallow search goes one folder down, so sub/deeper is missing. Hidden folders are passed
  // over, and x.bms is searched as a folder and not taken for a chart. Files of a folder come
  // before its subfolders.
  EXPECT_EQ(Found(), (std::vector<std::string>{"songs/a.bms", "songs/SONG.BME", "songs/sub/s.bms",
                                               "songs/x.bms/inner.bme"}));
  // SongCount is the index of the last song, one less than their number: 3 stands for four songs,
  // and -1 for an empty list.
  ASSERT_EQ(library.SongCount, 3);
  EXPECT_EQ(library.SongList[1].Title, "top capitals");
  EXPECT_EQ(library.ListTotalTime, 4 * 6000);
  // The depth counter must be back at 0 after a search, or the next one would start as if it were
  // already inside a folder.
  EXPECT_EQ(library.SearchDepth, 0);

  ClearList();
  library.DeepSearch = true;
  ScanFolderToList(root);
  // The deep search adds one chart, d.bms. The two links inside sub/ bring no second copy of the
  // others. sub/deeper is finished before x.bms is entered.
  EXPECT_EQ(Found(), (std::vector<std::string>{"songs/a.bms", "songs/SONG.BME", "songs/sub/s.bms",
                                               "songs/sub/deeper/d.bms", "songs/x.bms/inner.bme"}));
  EXPECT_EQ(library.SearchDepth, 0);
}

TEST_F(LibraryListsTest, ShallowSearchFollowsALinkButSearchesNoFolderTwice) {
  const std::string root = app_ + "/top";
  Chart(root + "/t.bms", "t");
  Chart(app_ + "/elsewhere/pack/p.bms", "p");
  // The target lies outside the searched folder, so its chart can be found through the link alone.
  // The result keeps the link's path, top/pack, and not the target's.
  fs::create_directory_symlink(app_ + "/elsewhere/pack", root + "/pack");
  fs::create_directory_symlink(root, root + "/self");
  library.DeepSearch = false;
  ScanFolderToList(root);
  EXPECT_EQ(Found(), (std::vector<std::string>{"top/t.bms", "top/pack/p.bms"}));
  EXPECT_NE(LogSinceStart().find("folder already searched: " + root + "/self/"), std::string::npos);
}

TEST_F(LibraryListsTest, SearchFolderFileMakesOneListPerFolder) {
  const std::string root = MakeTree();
  // A second temporary folder outside the program folder, to be reached by full paths and not
  // through the placeholder.
  const std::string ext = kvt::test::MakeTempDir("external");
  Chart(ext + "/bms/set1/one.bms", "one");
  Chart(ext + "/bms/set1/two.bme", "two");
  Chart(ext + "/bms/old/never.bms", "never");
  fs::create_directories(ext + "/bms/empty");
  // CR LF, LF and CR line ends mixed; comments, a folder switched off, the
  // placeholder in lower case, a folder that does not exist, one without charts.
  const std::string file = "// search folders\r\n#" + ext + "/bms/old\n  <currentdir>/songs/ \r" + ext +
                           "/bms/set1 // the first set\r\n" + ext + "/bms/nothing_here\r\n" + ext +
                           "/bms/empty\r\n\r\n";
  WriteFile(SearchFolderFilePath(), file);
  library.DeepSearch = false;
  std::vector<std::string> captions;
  SetMenuCaptionHook([&](const std::string& c) { captions.push_back(c); });
  EXPECT_TRUE(MakeBMSListFile(false));

  std::vector<std::string> lists;
  for (auto& e : fs::directory_iterator(Data("jukelist"))) lists.push_back(e.path().filename().string());
  std::sort(lists.begin(), lists.end());
  // A list file takes the name of the last part of its search folder. The folder switched off, the
  // missing one and the empty one make no file.
  EXPECT_EQ(lists, (std::vector<std::string>{"set1.kbl", "songs.kbl"}));
  // The current list is the list of jukebox lists.
  EXPECT_EQ(Titles(library.SongList), (std::vector<std::string>{"set1", "songs"}));
  EXPECT_EQ(library.JukeCount, 1);
  // A jukebox entry points to its list file, not to a chart. The player, level and rank checked
  // next are the same defaults a chart without those headers gets.
  EXPECT_EQ(library.SongList[1].Path, Data("jukelist/songs.kbl"));
  EXPECT_EQ(library.SongList[1].Player, 1);
  EXPECT_EQ(library.SongList[1].PlayLevel, 3);
  EXPECT_EQ(library.SongList[1].Rank, 2);
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.back(), "Scan complete.");
  EXPECT_TRUE(messages_.empty());

  const std::string log = LogSinceStart();
  EXPECT_NE(log.find("[MakeBMSListFile] depth limit:False"), std::string::npos);
  EXPECT_NE(log.find("seeking " + app_ + "/songs/"), std::string::npos);
  // The log gives last indexes too: 3 for the four charts of songs/ and 1 for the two of set1.
  EXPECT_NE(log.find("founds: 3"), std::string::npos);
  EXPECT_NE(log.find("founds: 1"), std::string::npos);
  EXPECT_NE(log.find("folder not found: " + ext + "/bms/nothing_here"), std::string::npos);
  EXPECT_EQ(log.find("seeking " + ext + "/bms/old"), std::string::npos);
  EXPECT_NE(log.find("1 juke(s) has detected."), std::string::npos);
  EXPECT_NE(log.find("complete."), std::string::npos);

  // Loading the lists back shows that titles, paths and lengths from the scan were stored in them,
  // since loading replaces the list of jukebox lists.
  LoadListFile(Data("jukelist/songs.kbl"), false);
  EXPECT_EQ(Titles(library.SongList),
            (std::vector<std::string>{"top a", "top capitals", "sub", "inside a folder named x.bms"}));
  EXPECT_EQ(library.SongList[0].Path, app_ + "/songs/a.bms");
  EXPECT_EQ(library.SongList[0].Length, 6000);
  LoadListFile(Data("jukelist/set1.kbl"), false);
  EXPECT_EQ(Titles(library.SongList), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(messages_.empty());
}

// Two search folders named alike share one list file, which holds both.
TEST_F(LibraryListsTest, FoldersWithTheSameNameShareOneListFile) {
  const std::string ext = kvt::test::MakeTempDir("external");
  Chart(ext + "/a/songs/a1.bms", "a1");
  Chart(ext + "/a/songs/a2.bms", "a2");
  Chart(ext + "/b/songs/b1.bms", "b1");
  WriteFile(SearchFolderFilePath(), ext + "/a/songs\r\n" + ext + "/b/songs\r\n");
  EXPECT_TRUE(MakeBMSListFile(true));
  // Index 0 is the last one, so the two folders gave one jukebox list.
  EXPECT_EQ(library.JukeCount, 0);
  LoadListFile(Data("jukelist/songs.kbl"), false);
  // The second folder's chart comes after those of the first. Had the file been written anew for
  // /b/songs, b1 would stand alone.
  EXPECT_EQ(Titles(library.SongList), (std::vector<std::string>{"a1", "a2", "b1"}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LibraryListsTest, NoChartsAnywhereSaysSo) {
  fs::create_directories(app_ + "/empty");
  // A folder without charts and an empty search-folder file must end the same way: false, no list
  // file and one message.
  for (const std::string& file : {std::string("<CURRENTDIR>/empty\r\n"), std::string()}) {
    // Emptied in each round, so the count of one message below belongs to this round.
    messages_.clear();
    WriteFile(SearchFolderFilePath(), file);
    EXPECT_FALSE(MakeBMSListFile(false));
    EXPECT_TRUE(fs::is_empty(Data("jukelist")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Icon, "stop");
    EXPECT_EQ(messages_[0].Title, "No BMSs");
    EXPECT_EQ(messages_[0].Text,
              "BMSファイルが見つかりません。「BMS再検索」で検索フォルダを追加してBMS検索をしてください。");
  }
  // No search-folder file at all is the same.
  fs::remove(SearchFolderFilePath());
  messages_.clear();
  EXPECT_FALSE(MakeBMSListFile(false));
  EXPECT_EQ(messages_.size(), 1u);
}

// Names that are no valid UTF-8 (CP932 bytes from an archive) are found,
// stored and, read back, still lead to the file.
TEST_F(LibraryListsTest, ChartNamesInCP932AndInvalidUTF8) {
  const std::string root = app_ + "/raw";
  const std::string cp932 = root + "/\x8B\xC8.bms";   // "曲" in CP932
  const std::string broken = root + "/bad\xFF\xFE.bms";
  Chart(cp932, "cp932 name");
  Chart(broken, "broken name");
  WriteFile(SearchFolderFilePath(), root + "\r\n");
  ASSERT_TRUE(MakeBMSListFile(false));
  LoadListFile(Data("jukelist/raw.kbl"), false);
  ASSERT_EQ(library.SongCount, 1);
  for (const SongRecord& s : library.SongList) {
    // The stored path need not have the same bytes as the name on disk, so the test compares what
    // ResolvePath makes of it.
    const std::string real = ResolvePath(s.Path);
    EXPECT_TRUE(real == cp932 || real == broken) << s.Path;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LibraryListsTest, JukeAndCourseLists) {
  // Saved out of order, so the sorted titles below cannot come from the order of creation.
  for (const char* n : {"b", "a", "c"}) {
    ClearList();
    // No such file exists, so the entry has empty fields. That is enough here, because the titles
    // in the jukebox list come from the list files' names.
    AddSong("/none");
    SaveListFile(Data(std::string("jukelist/") + n + ".kbl"), true);
  }
  WriteFile(Data("jukelist/readme.txt"), "not a list");
  UpdateJukeList();
  EXPECT_EQ(Titles(library.JukeList), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(library.JukeCount, 2);
  // The jukebox lists also become the current song list, so both counts are the last index, 2.
  EXPECT_EQ(library.SongCount, 2);
  EXPECT_NE(LogSinceStart().find("2 juke(s) has detected."), std::string::npos);

  const std::pair<const char*, uint8_t> courses[] = {{"gamma", 3}, {"alpha", 9}, {"beta", 1}};
  for (auto [name, stars] : courses) {
    // The course list takes its level from the first value and its length from the last: alpha
    // with 9 becomes level 9 and 9000 ms.
    course.CourseInfo = CourseHeader{stars, 2, 0, 1000 * stars};
    course.CourseSongs = {entry("s1", 1), entry("s2", 2)};
    ASSERT_TRUE(SaveCourseFile(Data(std::string("courselist/") + name + ".kcl")));
  }
  UpdateCourseList();
  // The entry for making a new course stays first, ahead of the sorted names. It shifts the
  // courses by one, so CourseCount 3 is both the last index and the number of real courses.
  EXPECT_EQ(Titles(library.CourseList), (std::vector<std::string>{"[MAKE NEW COURSE]", "alpha", "beta", "gamma"}));
  EXPECT_EQ(library.CourseCount, 3);
  EXPECT_EQ(library.SongList.size(), 4u);
  EXPECT_EQ(library.SongCleared.size(), 4u);
  EXPECT_EQ(library.CourseList[0].PlayLevel, 0);
  EXPECT_EQ(library.CourseList[1].PlayLevel, 9);
  EXPECT_EQ(library.CourseList[1].Length, 9000);
  EXPECT_EQ(library.CourseList[3].PlayLevel, 3);
  EXPECT_EQ(library.CourseList[3].Path, Data("courselist/gamma.kcl"));
  // The course saved last was still in the shared state before the update. Reading the headers
  // must leave that state empty, not holding one of the listed courses.
  EXPECT_EQ(course.CourseInfo.NumSongs, 0);
  EXPECT_TRUE(course.CourseSongs.empty());
  EXPECT_NE(LogSinceStart().find("3 course(s) has detected."), std::string::npos);
}

TEST_F(LibraryListsTest, SkinListOfTheBuiltDataFolder) {
  // The skins of the build are read in place; TearDown puts AppPath back.
  AppPath = KVT_BINARY_DIR;
  UpdateSkinList();
  std::map<std::string, SkinEntry> byName;
  // Looked up by file name, so further skins in the folder or another order do not disturb the
  // test.
  for (const SkinEntry& s : library.SkinList) byName[GetFileName(s.Path)] = s;
  ASSERT_EQ(byName.count("default.brd"), 1u);
  ASSERT_EQ(byName.count("default_dp.brd"), 1u);
  ASSERT_EQ(byName.count("kvt_scr.brd"), 1u);
  const SkinEntry& def = byName["default.brd"];
  EXPECT_EQ(def.Title, "KELVTORVIX STANDARD");
  // The SKINSTYLE words each set a slot of their own: 3P slot 0, 1P slot 1 and DP slot 3.
  EXPECT_EQ(std::vector<bool>(def.Styles, def.Styles + 4), (std::vector<bool>{false, true, true, false}));
  const SkinEntry& dp = byName["default_dp.brd"];
  EXPECT_EQ(std::vector<bool>(dp.Styles, dp.Styles + 4), (std::vector<bool>{false, false, false, true}));
  const SkinEntry& scr = byName["kvt_scr.brd"];
  EXPECT_EQ(scr.Title, "KELVTORVIX AURORA");
  EXPECT_TRUE(scr.Styles[0]);
}

TEST_F(LibraryListsTest, SkinStylesAndTitles) {
  WriteFile(Data("a.brd"), "#skinstyle dp\r\n");
  WriteFile(Data("b.brd"), "  #TITLE  first // note\r\n#SKINSTYLE 3P\n#title second\n");
  WriteFile(Data("c.BRD"), "#SKINSTYLE 1P DP // and 2P in a comment\r\n");
  // A folder with a skin's extension, which must not be counted: three entries are expected from
  // the three files.
  fs::create_directories(Data("d.brd"));
  UpdateSkinList();
  ASSERT_EQ(library.SkinList.size(), 3u);
  const SkinEntry& a = library.SkinList[0];
  // Without a title the file name in brackets stands in for it.
  EXPECT_EQ(a.Title, "(a.brd)");
  EXPECT_EQ(std::vector<bool>(a.Styles, a.Styles + 4), (std::vector<bool>{false, false, false, true}));
  const SkinEntry& b = library.SkinList[1];
  // The last title wins and is shown in capitals. The keyword itself may be written in either
  // case.
  EXPECT_EQ(b.Title, "SECOND");
  EXPECT_EQ(std::vector<bool>(b.Styles, b.Styles + 4), (std::vector<bool>{true, false, false, false}));
  const SkinEntry& c = library.SkinList[2];
  // Slot 2 stays false because the 2P comes after // and is not read as a style.
  EXPECT_EQ(std::vector<bool>(c.Styles, c.Styles + 4), (std::vector<bool>{false, true, false, true}));
  // Unlike the jukebox message, this one gives the real number of skins and not the last index.
  EXPECT_NE(LogSinceStart().find("3 skins(s) has detected."), std::string::npos);

  // No skin file at all keeps the list.
  fs::remove(Data("a.brd"));
  fs::remove(Data("b.brd"));
  fs::remove(Data("c.BRD"));
  UpdateSkinList();
  EXPECT_EQ(library.SkinList.size(), 3u);
}

TEST_F(LibraryListsTest, SearchFolderFileForTheMenu) {
  const std::string path = SearchFolderFilePath();
  WriteFile(path, "// one\r\n//two\n\r\n#/off/folder\r/abs/on\r\n<CURRENTDIR>/songs\r\n曲\r\n");
  SearchFolderList list = LoadSearchFolderFile(path);
  EXPECT_EQ(list.Comments, (std::vector<std::string>{"// one", "//two"}));
  ASSERT_EQ(list.Folders.size(), 4u);
  // The leading # is taken off the path and kept as Enabled = false, so switching a folder off
  // does not lose it.
  EXPECT_EQ(list.Folders[0].Path, "/off/folder");
  EXPECT_FALSE(list.Folders[0].Enabled);
  EXPECT_EQ(list.Folders[1].Path, "/abs/on");
  EXPECT_TRUE(list.Folders[1].Enabled);
  // The placeholder stays as written. Replacing it on loading would fix the program folder's
  // present place in the file at the next save.
  EXPECT_EQ(list.Folders[2].Path, "<CURRENTDIR>/songs");

  ASSERT_TRUE(SaveSearchFolderFile(path, list));
  // Saving puts the comments first, then a blank line and the folders, with CR LF at each line
  // end. The text is written in CP932, where 曲 is the bytes 8B C8, and a disabled folder gets its
  // # back.
  EXPECT_EQ(ReadFile(path), "// one\r\n//two\r\n\r\n#/off/folder\r\n/abs/on\r\n<CURRENTDIR>/songs\r\n\x8B\xC8\r\n");

  // A write that fails leaves the old file whole.
  const std::string before = ReadFile(path);
  // Emptied before the failing save, so that a write which went through after all would change the
  // file.
  list.Folders.clear();
  SetAtomicWriteHookForTest([](const std::string&) { return false; });
  EXPECT_FALSE(SaveSearchFolderFile(path, list));
  // Removed at once, since the hook is shared and would make later writes in other tests fail too.
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_NE(LogSinceStart().find("search-folder file not written"), std::string::npos);
}

// A fresh build's search-folder file lists the demo songs beside the program.
TEST_F(LibraryListsTest, TheDefaultSearchFolderFileFindsTheDemoSongs) {
  const std::string built = std::string(KVT_BINARY_DIR) + "/_kvtfiles/kvt_searchdir.txt";
  ASSERT_TRUE(fs::exists(built)) << built;
  ASSERT_TRUE(fs::is_directory(std::string(KVT_BINARY_DIR) + "/songs"));
  fs::copy_file(built, SearchFolderFilePath());
  // Puts the demo songs beside the temporary program folder, where the copied file expects them,
  // while the list files are written there and not into the build.
  fs::create_directory_symlink(std::string(KVT_BINARY_DIR) + "/songs", app_ + "/songs");
  ASSERT_TRUE(MakeBMSListFile(false));
  EXPECT_EQ(Titles(library.SongList), std::vector<std::string>{"songs"});
  LoadListFile(Data("jukelist/songs.kbl"), false);
  // As the last index, 1 means at least two songs.
  EXPECT_GE(library.SongCount, 1);
  for (const SongRecord& s : library.SongList) {
    EXPECT_FALSE(s.Title.empty()) << s.Path;
    // A length above 0 needs a tempo, so this also shows that the headers were read and the entry
    // is more than a file name.
    EXPECT_GT(s.Length, 0) << s.Path;
  }
}
