// The course being played: its header and its rows, filled by the course
// file reader before BMSLoadCourse.
#pragma once
#include <vector>

#include "engine/common/records.h"

namespace kvt {

struct CourseState {
  CourseHeader CourseInfo;
  std::vector<SongRecord> CourseSongs;
};
extern CourseState course;

}  // namespace kvt
