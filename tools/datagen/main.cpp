// kvt_datagen OUT_DIR: writes OUT_DIR/_kvtfiles and OUT_DIR/songs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/datagen/datagen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvt_datagen OUT_DIR\n");
    // Without OUT_DIR nothing is written and the exit code is 2.
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path out(argv[1]);
  fs::path kvt = out / "_kvtfiles";
  // Creates missing parents too, so _kvtfiles appears with its first subfolder; existing folders
  // are accepted. This must precede the generators, which write into these folders.
  for (const char* sub : {"jukelist", "courselist", "wav", "ro_score"}) fs::create_directories(kvt / sub);
  fs::create_directories(out / "songs");
  kvt::datagen::GenerateSystemSounds(kvt.string());
  kvt::datagen::GenerateSelectPictures(kvt.string());
  kvt::datagen::GenerateSkinPictures(kvt.string());
  kvt::datagen::GenerateDemoSongs((out / "songs").string());
  return 0;
}
