#include "engine/course.h"

namespace kvt {
CourseState course;
}  // namespace kvt
