// Reading a BMS chart into the object list and preparing it for play.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt {

// Empties the chart before a load (a course: once before its first stage).
void BMSInit();
// Reads one chart file and appends its objects to the object list; false
// (and a log line) when the file cannot be read: the chart is then as an
// empty file leaves it.
bool BMSRead(const std::string& path);
// BMSRead on bytes already in memory (the file's raw content); path names
// the chart for its folder and the header. BMSRead is the file read whole
// and then this.
void BMSReadText(const std::string& path, std::string_view bytes);
// Adds bar lines, sorts, places and checks the objects; derives the
// per-chart values.
void BMSPrepare();
// Sorts ObjList(0 .. ObjCount - 1) by Position.
void SortObjects();
// Play length in ms of the loaded chart, from its channel-03 tempo changes;
// PlayLengthMs as it stands when the chart gives no usable length.
int32_t GetBMSLength();
// Fills JudgeWindowTable (four windows per #RANK 0..3); start-up calls it.
void InitJudgeWindowTable();

}  // namespace kvt
