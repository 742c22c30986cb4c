// Score files and the top-ten ranking: how often a chart (or course) was
// played, its ten best plays and whether it was ever cleared, kept in a
// 446-byte file next to the chart, or under the data folder's ro_score tree
// when the chart's folder cannot be written.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/common/ranking.h"
#include "engine/common/records.h"

namespace kvt {


// The score file next to the chart: the path cut after the file name's last
// '.' and followed by "ksd" (".ksd" appended to a name without a '.').
std::string ScoreFilePath(const std::string& chartPath);
// The copy under AppPath/_kvtfiles/ro_score, keyed by the chart's whole
// folder path, so that two read-only folders of the same name never share
// one.
std::string ReadOnlyScorePath(const std::string& chartPath);
// A folder this process cannot write to.
bool IsReadOnlyFolder(const std::string& folder);
// The score file to read for a chart: of the copy in ro_score and the file
// next to the chart, the one written last; "" when neither exists. The
// select screen's clear scanner reads through it too.
std::string FindScoreFile(const std::string& chartPath);

// The file form: the play count, the ten entries and the cleared flag.
std::string ScoreFileBytes(const RankList& table, int32_t playCount, bool cleared);
// Takes a score file's bytes apart. Fields a short file lacks stay empty;
// a value no play can have (a number that is none, a negative count, a
// class beyond the table) is read as the empty value. False when the
// bytes are not a whole score file.
bool ParseScoreFile(const std::string& bytes, RankList& table, int32_t& playCount, bool& cleared);

// The place a play of this score takes (0..9), or -1 when it does not rank:
// the first entry scoring lower; an equal score goes below.
int32_t RankInsertIndex(const RankList& table, float score);
// Moves entries index..8 one down (the tenth is dropped) and puts entry at
// index.
void InsertRankEntry(RankList& table, int32_t index, const RankEntry& entry);

// Loads the score file of SongList(SongIndex) into the ranking state.
void LoadScoreDat();
// Marks the clear, ranks the finished play and runs the name entry.
void AddScoreDat();
// Raises the play count and writes the score file; a file that cannot be
// written is reported and the raised count stays in memory. False then.
bool SaveScoreDat();

// One frame of the ranking name entry, drawn on the back buffer (not
// presented).
void DrawNameEntryFrame();

}  // namespace kvt
