#include "net/net_state.h"

namespace kvt {

NetState netstate;
NetGameCalls netgame;

}  // namespace kvt
