// A load run: five players on loopback, each its own process, play rounds
// one after the other (deciding, loading and playing at once); between
// rounds a joiner now and then leaves and joins again. Prints the rounds the
// host completed and every stall (no round completed for 3 s).
//
//   net_load [--rounds N] [--seed S]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/settings.h"
#include "net/net_receive.h"
#include "net/net_send.h"
#include "net/net_session.h"

using namespace kvt;
using Clock = std::chrono::steady_clock;

namespace {

// The newline goes into the same write as the text, because Kid::readLine splits the stream at
// newlines.
void say(int fd, const std::string& s) {
  std::string l = s + "\n";
  [[maybe_unused]] ssize_t n = write(fd, l.data(), l.size());
}

// Both addresses are loopback, so no traffic leaves the machine. The timeout spans 1500 / 100 = 15
// heartbeat intervals and is half of the 3 s that count as a stall.
TcpConfig loadConfig(uint16_t port) {
  TcpConfig c;
  c.bindAddress = "127.0.0.1";
  c.joinAddress = "127.0.0.1";
  c.port = port;
  c.heartbeatMs = 100;
  c.timeoutMs = 1500;
  return c;
}

// The range check comes first, so an index outside the player table reads as undecided instead of
// reaching past the list.
bool ownDecided() {
  const int32_t i = netplay.MyPlayerIndex;
  return i >= 0 && i < netplay.NetPlayerCount && netplay.NetPlayers[static_cast<size_t>(i)].Decided;
}
// Compares the ID as well as the range, since an index alone could point at another player's
// entry.
bool inTable() {
  const int32_t i = netplay.MyPlayerIndex;
  return i >= 0 && i < netplay.NetPlayerCount && netplay.NetPlayers[static_cast<size_t>(i)].DPID == netstate.MyPlayerID;
}

// The whole life of one child process. It reports over out in text lines that main parses, and
// takes the closing of ctl as the order to stop. It leaves through _exit, so the exit handlers and
// stdio buffers copied from the parent do not run or flush here.
[[noreturn]] void player(bool host, uint16_t port, int index, int rounds, unsigned seed, int out, int ctl) {
  // The debug log lets go of its file before the file numbers are closed.
  SetDebugLogPath("/dev/null");
  // A later child inherits the parent's pipe ends for the earlier ones. If it kept them open, the
  // parent's close of a ctl pipe would not reach its reader as a hangup.
  for (int fd = 3; fd < 1024; fd++)
    if (fd != out && fd != ctl) close(fd);
  SetNetConfigOverride([port] { return loadConfig(port); });
  settings.MyName = "p" + std::to_string(index);
  std::mt19937 rng(seed + static_cast<unsigned>(index));
  bool played = false;
  int done = 0, leaves = 0, stalls = 0;
  // These hooks stand in for loading and playing: the player is on standby at once, and a started
  // song sends one gauge report and its end immediately. They capture locals by reference, which
  // stay alive because this function never returns.
  netgame.ReadyBMS = [](const std::string&) { SendNetMsgStandby(); };
  netgame.StartPlay = [&] {
    played = true;
    const int32_t counts[5] = {1, 0, 0, 0, 0};
    SendNetMsgGaugeData(100, 80, 1, 2, counts);
    SendNetMsgEnd();
    if (netplay.IsHost) NetEndSong();
  };
  if (!(host ? NetStartHost() : NetStartJoin())) {
    say(out, "fail");
    _exit(1);
  }
  // The host was started with port 0, so it reports the port its session really has; main hands
  // that number to the joiners.
  say(out, host ? "port " + std::to_string(static_cast<TcpSession*>(netstate.DPObject.get())->Port()) : "joined");
  Clock::time_point lastRound = Clock::now(), betweenRounds = Clock::now();
  // A limit for the whole run: 100 rounds give 20 + 50 = 70 s. Main waits longer than this for a
  // line, 90 s in the same case.
  const Clock::time_point end = Clock::now() + std::chrono::seconds(20 + rounds / 2);
  bool inSession = true;
  Clock::time_point rejoinAt{};
  while (Clock::now() < end) {
    pollfd p{ctl, POLLIN, 0};
    // Nothing is ever written to ctl, so a result of 1 means that the parent closed its end. The
    // zero timeout keeps the loop from blocking.
    if (poll(&p, 1, 0) == 1) break;
    if (!inSession) {
      if (Clock::now() >= rejoinAt) {
        inSession = NetStartJoin();
        // If the join failed, the next try comes 50 ms later.
        rejoinAt = Clock::now() + std::chrono::milliseconds(50);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    NetReceive();
    // A round counts once its song has started and the session is back in selection. Clearing
    // played keeps it from being counted again on the next pass.
    if (played && netstate.Phase == NetPhase::Select) {
      played = false;
      done++;
      lastRound = betweenRounds = Clock::now();
      if (host) {
        say(out, "round " + std::to_string(done));
        // A joiner leaves after about one round in five and stays away for at least 0 to 199 ms.
        if (done >= rounds) break;
      } else if (rng() % 5 == 0) {
        // Leaves between rounds and comes back a little later.
        leaves++;
        EndNetworkPlay();
        inSession = false;
        rejoinAt = Clock::now() + std::chrono::milliseconds(rng() % 200);
        continue;
      }
    }
    if (host && Clock::now() - lastRound > std::chrono::seconds(3)) {
      stalls++;
      say(out, "stall after round " + std::to_string(done) + " with " + std::to_string(netplay.NetPlayerCount) +
                   " players");
      // Restarting the clock makes a lasting stall count again about every 3 s instead of on each
      // pass.
      lastRound = Clock::now();
    }
    // Everybody chooses for a moment, so that whoever is away can come back.
    const bool chose = Clock::now() - betweenRounds > std::chrono::milliseconds(150);
    // Sends the choice only when this player is listed, the last round has been counted and no
    // choice stands yet, otherwise it would go out again every 2 ms. A joiner also waits for
    // InitTaken, and two players are needed so that nobody starts a round alone.
    if (chose && inTable() && netstate.Phase == NetPhase::Select && !played && !ownDecided() &&
        (host || netstate.InitTaken) && netplay.NetPlayerCount >= 2)
      SendCurSongData(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  say(out, "done rounds=" + std::to_string(done) + " leaves=" + std::to_string(leaves) +
               " stalls=" + std::to_string(stalls));
  if (host) {
    // Waits to be let go, so that nobody takes over while the others end.
    pollfd p{ctl, POLLIN, 0};
    poll(&p, 1, 5000);
  }
  EndNetworkPlay();
  _exit(0);
}

// The parent's side of one player. buf keeps what was read beyond the last returned line, so
// several lines arriving together come out one call at a time.
struct Kid {
  pid_t pid;
  int out, ctl;
  std::string buf;
  // Returns false when the time is up or the child has closed its pipe. Lines already buffered are
  // returned before the clock is looked at.
  bool readLine(std::string& line, int ms) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t nl = buf.find('\n');
      if (nl != std::string::npos) {
        line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out, POLLIN, 0};
      // A timeout or an interrupted poll goes round again, and the remaining time is worked out
      // afresh.
      if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
      char b[4096];
      ssize_t n = read(out, b, sizeof b);
      if (n <= 0) return false;
      buf.append(b, static_cast<size_t>(n));
    }
  }
};

// Pipe o carries lines from the child and c tells it to stop.
Kid spawn(bool host, uint16_t port, int index, int rounds, unsigned seed) {
  int o[2], c[2];
  if (pipe(o) != 0 || pipe(c) != 0) std::exit(1);
  // Unprinted text would otherwise be copied into the child along with the stdio buffers.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) player(host, port, index, rounds, seed, o[1], c[0]);
  // The parent must drop its write end, or reading would never see the end of the stream after the
  // child exits.
  close(o[1]);
  close(c[0]);
  return Kid{pid, o[0], c[1], {}};
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 100;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  std::vector<Kid> kids;
  uint16_t port = 0;
  std::string line;
  // Players start one at a time, because the joiners need the port from the host's first line:
  // "port 50000" is read from offset 5.
  for (int i = 0; i < 5; i++) {
    kids.push_back(spawn(i == 0, port, i, rounds, seed));
    if (!kids.back().readLine(line, 5000) || line == "fail") {
      std::fprintf(stderr, "player %d could not start\n", i);
      for (Kid& k : kids) kill(k.pid, SIGKILL);
      return 1;
    }
    if (i == 0) port = static_cast<uint16_t>(std::atoi(line.c_str() + 5));
  }
  const auto t0 = Clock::now();
  std::string hostDone;
  int stalls = 0, last = 0;
  // The time limit applies to each line, not to the whole run. The loop also ends if the host
  // exits without a "done" line.
  while (kids[0].readLine(line, 40000 + rounds * 500)) {
    if (line.rfind("round ", 0) == 0) last = std::atoi(line.c_str() + 6);
    if (line.rfind("stall", 0) == 0) {
      stalls++;
      std::printf("  %s\n", line.c_str());
    }
    if (line.rfind("done", 0) == 0) {
      hostDone = line;
      break;
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  // The joiners are released first while the host still waits on its own pipe, so the session
  // keeps its host as they leave.
  for (size_t i = 1; i < kids.size(); i++) close(kids[i].ctl);
  int leaves = 0;
  for (size_t i = 1; i < kids.size(); i++) {
    while (kids[i].readLine(line, 30000))
      if (line.rfind("done", 0) == 0) {
        const char* l = std::strstr(line.c_str(), "leaves=");
        if (l) leaves += std::atoi(l + 7);
        break;
      }
  }
  close(kids[0].ctl);
  for (Kid& k : kids) waitpid(k.pid, nullptr, 0);
  std::printf("net_load: 5 players on 127.0.0.1, %d rounds asked, seed %u\n", rounds, seed);
  std::printf("  rounds completed: %d in %.1f s; leaves and joins between rounds: %d; stalls: %d\n", last, secs,
              leaves, stalls);
  // Exit code 0 needs every round and no stall; 2 marks a run that fell short, and 1 a failed
  // start.
  return last >= rounds && stalls == 0 ? 0 : 2;
}
