#include "engine/chart.h"

#include "engine/fatal.h"

namespace kvt {

ChartData chart;

ObjRec* NewObject() {
  ChartData& c = chart;
  if (c.ObjCount >= c.ObjCapacity || static_cast<size_t>(c.ObjCount) != c.ObjList.size()) {
    if (c.ObjCount < INT32_MAX) c.ObjCount++;
    return nullptr;
  }
  c.ObjCount++;
  return &c.ObjList.emplace_back();
}

void CheckObjectCapacity() {
  int64_t numObjs = static_cast<int64_t>(chart.ObjCapacity) - 1;
  if (chart.ObjCount <= numObjs) return;
  FatalError("too few numObjs!", "this time, I need at least " + std::to_string(chart.ObjCount) +
                                     " objs. but current numObjs value is " + std::to_string(numObjs) +
                                     ".\r\nplease check \"numObjs\" value in \"kvt_conf.ini\" file.");
}

}  // namespace kvt
