#include "engine/chart.h"

namespace kvt {
ChartData chart;
}  // namespace kvt
