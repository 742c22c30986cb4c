// Readings of kanji in kana, for turning titles into roman letters.
//
// Backed by KAKASI when the program is built with it and its dictionaries
// are installed; otherwise there is no reading and text stays as it is.
#pragma once
#include <string>

namespace kvt {

// True when readings can be given (the library is built in, its
// dictionaries are there, and no test has switched it off).
bool KanjiReadingAvailable();

// Replaces every run of kanji in utf8 (with the kana that follow them, so
// that inflections read right) by its reading in hiragana; everything else,
// and every kanji that has no reading, is passed through unchanged. Returns
// false, and out = utf8, when no reading is available.
bool GetKanjiReading(const std::string& utf8, std::string& out);

// Tests run the romanizer with and without readings on one machine.
void SetKanjiReadingDisabledForTest(bool disabled);

// Forgets the remembered readings (they never change for a given text;
// this only bounds memory and lets tests start cold).
void ResetKanjiReading();

}  // namespace kvt
