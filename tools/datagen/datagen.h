// The generator of the default data folder: every picture and sound the
// program ships is made here, nothing is copied in.
#pragma once
#include <string>

namespace kvt::datagen {
// Each writes its files below the given folder (_kvtfiles or songs).
void GenerateSystemSounds(const std::string& kvtfiles);
void GenerateSelectPictures(const std::string& kvtfiles);
void GenerateSkinPictures(const std::string& kvtfiles);
void GenerateDemoSongs(const std::string& songs);
}  // namespace kvt::datagen
