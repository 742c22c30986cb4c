// Fuzz target: any bytes as a list file, a course file (both forms, header
// only and whole) and a chart for the header scan. The bytes are written to
// one file under a temp folder that every reader is pointed at; the list is
// then sorted each way, and what was loaded is written back and read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/library/list_files.h"
#include "app/library/list_sort.h"
#include "app/library/list_store.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/course.h"

namespace {
std::string g_dir, g_path, g_copy;

bool writeInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return false;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kvt;
  SetDebugLogPath("/dev/null");
  char tmpl[] = "/tmp/kvt_fuzz_library_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  g_path = g_dir + "/input.bms";
  g_copy = g_dir + "/copy.kbl";
  AppPath = g_dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  // Message boxes are answered at once.
  SetLibraryMessageHook([](const std::string&, const std::string&, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  ResetLibrary();
  course = CourseState{};

  if (!writeInput(data, size)) return 0;
  LoadListFile(g_path, false);
  SortByLevel();
  SortByTitle();
  SortByGenre();
  SortByArtist();
  SaveListFile(g_copy, true);
  LoadListFile(g_copy, true);

  if (!writeInput(data, size)) return 0;
  LoadCourseFile(g_path, true);
  if (!writeInput(data, size)) return 0;
  LoadCourseFile(g_path, false);

  if (!writeInput(data, size)) return 0;
  ClearList();
  AddSong(g_path);
  return 0;
}
