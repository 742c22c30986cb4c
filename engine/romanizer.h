// Turns titles into printable ASCII for the bitmap font of the title
// scroll: the user's replacement dictionary, the reading of kanji, narrowing
// to half-width katakana, transcription into roman letters, and "?" for
// whatever is still not printable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt {

struct RomanizerState {
  // The dictionary, one entry per line of the file in file order (same
  // index); without the file, one empty entry each.
  std::vector<std::string> ConvDictKeys{std::string()};
  std::vector<std::string> ConvDictValues{std::string()};
  // Whoever changes the lists other than through LoadConvDict adds 1, so
  // that the romanizer's index of them is made again.
  uint64_t Version = 0;
};
extern RomanizerState romanizer;

// The dictionary file, AppPath/_kvtfiles/cnvdict.txt.
std::string RomajiDictFile();

// Reads the dictionary at program start: both lists get one empty entry,
// then, when the file is there, one entry per line (split at its first
// TAB; a line without one has an empty replacement) and the log line
// "convdict: N words are avilable." with N the last index. Lines end in
// CR LF, LF or CR. Returns the number of entries.
int32_t LoadConvDict(const std::string& path);
int32_t LoadConvDict();

void ResetRomanizer();

// The whole conversion; the result holds only characters 32..126.
std::string Cvt2ASCII(const std::string& text);

// The steps on their own, for the tests.
std::string ApplyConvDict(const std::string& text);
std::string NarrowToHalfwidthKatakana(const std::string& text);
std::string TranscribeKana(const std::string& narrowed);
std::string ReplaceUnprintable(const std::string& text);

}  // namespace kvt
