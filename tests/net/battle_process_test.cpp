// Whole battles between separate processes on 127.0.0.1: each player is a
// child process with its own battle state, its own session and its own
// game screens (they load and play at once). Every wait is bounded.
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/settings.h"
#include "net/net_receive.h"
#include "net/net_send.h"
#include "net/net_session.h"
#include "platform/clock.h"

namespace kvt {
namespace {

using Clock = std::chrono::steady_clock;

enum class Die { Never, InSelect, InStandby, InPlay };

struct Plan {
  bool host = false;
  uint16_t port = 0;
  std::string name;
  int expectPlayers = 2;  // before the first decision
  int rounds = 1;
  Die die = Die::Never;
  int dieRound = 0;
  int loadMs = 0;  // how long this player's load takes
  int limitMs = 15000;
};

TcpConfig peerConfig(uint16_t port) {
  TcpConfig c;
  c.bindAddress = "127.0.0.1";
  c.joinAddress = "127.0.0.1";
  c.port = port;
  c.heartbeatMs = 50;
  c.timeoutMs = 800;
  c.connectMs = 1000;
  c.migrationMs = 1500;
  return c;
}

void say(int fd, const std::string& line) {
  std::string l = line + "\n";
  [[maybe_unused]] ssize_t n = write(fd, l.data(), l.size());
}

// The child's whole life; never returns.
[[noreturn]] void runPeer(const Plan& plan, int out, int ctl) {
  SetNetConfigOverride([port = plan.port] { return peerConfig(port); });
  if (const char* dir = std::getenv("KVT_NET_PEER_LOGS")) SetDebugLogPath(std::string(dir) + "/" + plan.name + ".txt");
  ClockSetManual(false);
  settings.MyName = plan.name;
  int round = 0;
  bool played = false;
  netgame.ReadyBMS = [&](const std::string&) {
    if (plan.die == Die::InStandby && round == plan.dieRound) raise(SIGKILL);
    say(out, "loading");
    if (plan.loadMs) std::this_thread::sleep_for(std::chrono::milliseconds(plan.loadMs));
    SendNetMsgStandby();
  };
  netgame.StartPlay = [&] {
    if (plan.die == Die::InPlay && round == plan.dieRound) raise(SIGKILL);
    played = true;
    const int32_t counts[5] = {1, 2, 3, 4, 5};
    for (int k = 1; k <= 3; k++) SendNetMsgGaugeData(k, 50, 1, 2, counts);
    SendNetMsgGaugeData(100, 60, 1, 2, counts);
    SendNetMsgEnd();
    if (netplay.IsHost) NetEndSong();
  };
  const bool ok = plan.host ? NetStartHost() : NetStartJoin();
  if (!ok) {
    say(out, "joinfail reason=" + std::to_string(static_cast<int>(netstate.LastRefusal)));
    _exit(0);
  }
  if (plan.host) say(out, "port " + std::to_string(static_cast<TcpSession*>(netstate.DPObject.get())->Port()));
  else say(out, "joined");
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(plan.limitMs);
  bool everFull = false;
  // A player who left before the table filled must not hold the others
  // for ever: after a second they go on with whoever is there.
  const Clock::time_point patience = Clock::now() + std::chrono::milliseconds(1000);
  while (Clock::now() < end && round < plan.rounds) {
    NetReceive();
    if (netplay.NetPlayerCount >= plan.expectPlayers || (netstate.InitTaken && Clock::now() > patience))
      everFull = true;
    if (played && netstate.Phase == NetPhase::Select) {
      played = false;
      round++;
      continue;
    }
    const bool inTable = netplay.MyPlayerIndex >= 0 && netplay.MyPlayerIndex < netplay.NetPlayerCount &&
                         netplay.NetPlayers[static_cast<size_t>(netplay.MyPlayerIndex)].DPID == netstate.MyPlayerID;
    if (everFull && inTable && netstate.Phase == NetPhase::Select && !played &&
        !netplay.NetPlayers[static_cast<size_t>(netplay.MyPlayerIndex)].Decided) {
      if (plan.die == Die::InSelect && round == plan.dieRound) raise(SIGKILL);
      SendCurSongData(true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  say(out, "result rounds=" + std::to_string(round) + " host=" + std::to_string(netplay.IsHost ? 1 : 0) +
               " players=" + std::to_string(netplay.NetPlayerCount));
  // Stays in the session, so that nobody leaves the others' last round,
  // until the test lets go (it closes the control pipe).
  while (Clock::now() < end) {
    pollfd p{ctl, POLLIN, 0};
    if (poll(&p, 1, 5) == 1) break;
    NetReceive();
  }
  EndNetworkPlay();
  _exit(0);
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
  int ctl = -1;  // closed to let the child go
  std::string buf;
  // The next line, waiting at most ms; "" when none came.
  std::string line(int ms) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t nl = buf.find('\n');
      if (nl != std::string::npos) {
        std::string l = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return l;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return std::string();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
      char b[256];
      ssize_t n = read(fd, b, sizeof b);
      if (n <= 0) return std::string();
      buf.append(b, static_cast<size_t>(n));
    }
  }
  // The line that starts with prefix, skipping others.
  std::string lineStarting(const std::string& prefix, int ms) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      std::string l = line(static_cast<int>(left));
      if (l.empty()) return l;
      if (l.rfind(prefix, 0) == 0) return l;
    }
    return std::string();
  }
};

Child spawn(const Plan& plan) {
  int p[2], q[2];
  if (pipe(p) != 0) return {};
  if (pipe(q) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Nothing of the test or of the other players stays open here, so that
    // each pipe ends when its own player does. The debug log lets go of its
    // file first, or it would write into whatever takes the number next.
    SetDebugLogPath(DebugLogPath());
    for (int fd = 3; fd < 1024; fd++)
      if (fd != p[1] && fd != q[0]) close(fd);
    runPeer(plan, p[1], q[0]);
  }
  close(p[1]);
  close(q[0]);
  Child c;
  c.pid = pid;
  c.fd = p[0];
  c.ctl = q[1];
  return c;
}

struct BattleProcesses : ::testing::Test {
  std::vector<Child> kids;
  uint16_t port = 0;

  // The host and joiners, one after the other so that the join order is
  // the order of the plans.
  void start(std::vector<Plan> plans) {
    for (size_t i = 0; i < plans.size(); i++) {
      Plan p = plans[i];
      p.host = i == 0;
      p.port = port;
      if (p.name.empty()) p.name = "p" + std::to_string(i);
      kids.push_back(spawn(p));
      if (i == 0) {
        std::string l = kids[0].lineStarting("port ", 5000);
        ASSERT_FALSE(l.empty()) << "the host did not start";
        port = static_cast<uint16_t>(std::stoi(l.substr(5)));
      } else {
        ASSERT_FALSE(kids.back().lineStarting("joined", 5000).empty()) << "player " << i << " did not join";
      }
    }
  }
  Child join(Plan p) {
    p.port = port;
    return spawn(p);
  }
  // "rounds=R host=H players=P" of every child, "" for one that died.
  std::vector<std::string> results(int ms = 25000) {
    std::vector<std::string> r;
    for (Child& c : kids) {
      std::string l = c.lineStarting("result ", ms);
      r.push_back(l.empty() ? "" : l.substr(7));
    }
    return r;
  }
  void TearDown() override {
    for (Child& c : kids)
      if (c.ctl >= 0) close(c.ctl), c.ctl = -1;
    for (Child& c : kids) {
      if (c.pid > 0) {
        // Bounded: whatever has not ended by now is ended.
        for (int i = 0; i < 200; i++) {
          int st;
          if (waitpid(c.pid, &st, WNOHANG) != 0) {
            if (WIFSIGNALED(st) && WTERMSIG(st) != SIGKILL)
              ADD_FAILURE() << "a player died of signal " << WTERMSIG(st);
            c.pid = -1;
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (c.pid > 0) {
          kill(c.pid, SIGKILL);
          waitpid(c.pid, nullptr, 0);
        }
      }
      if (c.fd >= 0) close(c.fd);
    }
  }
};

Plan of(int players, int rounds = 1) {
  Plan p;
  p.expectPlayers = players;
  p.rounds = rounds;
  return p;
}

TEST_F(BattleProcesses, ThreePlayersPlayTwoRounds) {
  start({of(3, 2), of(3, 2), of(3, 2)});
  EXPECT_EQ(results(), std::vector<std::string>({"rounds=2 host=1 players=3", "rounds=2 host=0 players=3",
                                                 "rounds=2 host=0 players=3"}));
}

TEST_F(BattleProcesses, FivePlayAndASixthIsRefused) {
  start({of(5), of(5), of(5), of(5), of(5)});
  Child sixth = join(of(5));
  EXPECT_EQ(sixth.lineStarting("joinfail", 5000), "joinfail reason=1");
  kids.push_back(sixth);
  std::vector<std::string> r = results();
  r.pop_back();
  for (const std::string& x : r) EXPECT_EQ(x.substr(0, 8), "rounds=1") << x;
  for (const std::string& x : r) EXPECT_NE(x.find("players=5"), std::string::npos) << x;
}

TEST_F(BattleProcesses, AJoinInTheMiddleOfARoundIsRefusedAndTheRoundGoesOn) {
  Plan host = of(2);
  host.loadMs = 600;
  start({host, of(2)});
  ASSERT_FALSE(kids[0].lineStarting("loading", 8000).empty());
  Child late = join(of(2));
  EXPECT_EQ(late.lineStarting("joinfail", 5000), "joinfail reason=3");
  kids.push_back(late);
  std::vector<std::string> r = results();
  EXPECT_EQ(r[0], "rounds=1 host=1 players=2");
  EXPECT_EQ(r[1], "rounds=1 host=0 players=2");
}

TEST_F(BattleProcesses, APlayerKilledOnStandbyDoesNotStallTheOthers) {
  Plan dies = of(3);
  dies.die = Die::InStandby;
  start({of(3), of(3), dies});
  std::vector<std::string> r = results();
  EXPECT_EQ(r[0], "rounds=1 host=1 players=2");
  EXPECT_EQ(r[1], "rounds=1 host=0 players=2");
  EXPECT_EQ(r[2], "");
}

TEST_F(BattleProcesses, TheHostKilledInAnyPhaseLeavesExactlyOneNewHostAndTheRoundCompletes) {
  for (Die when : {Die::InSelect, Die::InStandby, Die::InPlay}) {
    SCOPED_TRACE(static_cast<int>(when));
    Plan host = of(3);
    host.die = when;
    start({host, of(3), of(3)});
    std::vector<std::string> r = results();
    EXPECT_EQ(r[0], "");
    EXPECT_EQ(r[1], "rounds=1 host=1 players=2");
    EXPECT_EQ(r[2], "rounds=1 host=0 players=2");
    TearDown();
    kids.clear();
    port = 0;
  }
}

}  // namespace
}  // namespace kvt
