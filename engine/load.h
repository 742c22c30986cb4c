// Loading a chart, or a course as one continuous chart.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/course.h"

namespace kvt {

// Reads and prepares one chart: 1 when it was read and prepared, -1 when
// the file does not exist or cannot be read (a message says so), 0 when LoadAbort stopped the read (nothing is
// prepared then).
int32_t BMSLoad(const std::string& path);
// Reads every stage of the course in `course` into one chart and prepares
// it. A LoadAbort stops it between stages, unprepared, with LoadAbort left
// set for the caller.
void BMSLoadCourse();

// Tests: runs right after each chart file is read (stage -1 for BMSLoad),
// where loading a chart lets events run.
void SetLoadHook(std::function<void(int32_t stage)> hook);

}  // namespace kvt
