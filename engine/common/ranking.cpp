#include "engine/common/ranking.h"

namespace kvt {

RankingState ranking;

}  // namespace kvt
