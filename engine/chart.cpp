/*
 * Holds the single shared chart and ends the program when a load counted more objects than
 * allowed.
 */
#include "engine/chart.h"

#include "engine/fatal.h"

namespace kvt {

ChartData chart;

void CheckObjectCapacity() {
  // With ObjCapacity 101, 100 objects pass and 101 end the program.
  int64_t numObjs = static_cast<int64_t>(chart.ObjCapacity) - 1;
  if (chart.ObjCount <= numObjs) return;
  FatalError("too few numObjs!", "this time, I need at least " + std::to_string(chart.ObjCount) +
                                     " objs. but current numObjs value is " + std::to_string(numObjs) +
                                     ".\r\nplease check \"numObjs\" value in \"kvt_conf.ini\" file.");
}

}  // namespace kvt
