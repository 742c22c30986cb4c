// Five players on loopback, each its own process with the program's own
// receive timer (50 ms), send gauge reports at the rate of a play; prints
// the latency from a report's send to its arrival at the others' receive
// step (mean and worst) and the bytes each player writes per second.
//
//   net_roundtrip [--players N] [--messages N] [--interval MS]
//
// A play sends 100 reports over the chart's length (one every third column
// of the 300-column gauge graph); --interval 300 is a 30-second chart.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/settings.h"
#include "net/net_send.h"
#include "net/net_session.h"
#include "platform/pump.h"

using namespace kvt;
using Clock = std::chrono::steady_clock;

namespace {

// Steady-clock time in microseconds. The players and the parent compare these values across
// processes, which works because the steady clock is one clock for the whole machine.
int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Writes one line to the pipe. A write may take only part of a long log, so it goes on from the
// offset until all is out or a write fails.
void say(int fd, const std::string& s) {
  std::string l = s + "\n";
  size_t off = 0;
  while (off < l.size()) {
    ssize_t n = write(fd, l.data() + off, l.size() - off);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

// Port 0 is what the host starts with: the system then picks a free port, which the host reports
// back for the joiners.
TcpConfig benchConfig(uint16_t port) {
  TcpConfig c;  // the program's own timings
  c.bindAddress = "127.0.0.1";
  c.joinAddress = "127.0.0.1";
  c.port = port;
  return c;
}

// The whole life of one child process: join, report its state, wait for the go byte, play, hand
// over its log, wait for the hang-up, leave. It ends in _exit and never returns to the parent's
// code.
[[noreturn]] void player(bool host, uint16_t port, int index, int messages, int intervalMs, int out, int ctl) {
  // The debug log lets go of its file before the file numbers are closed.
  SetDebugLogPath("/dev/null");
  // Also drops the inherited pipe ends of this and earlier players. Were a copy of a control
  // pipe's write end left open here, the parent's close would not reach its reader as a hang-up.
  for (int fd = 3; fd < 1024; fd++)
    if (fd != out && fd != ctl) close(fd);
  SetNetConfigOverride([port] { return benchConfig(port); });
  settings.MyName = "p" + std::to_string(index);
  if (!(host ? NetStartHost() : NetStartJoin())) {
    say(out, "fail");
    _exit(1);
  }
  auto* session = static_cast<TcpSession*>(netstate.DPObject.get());
  say(out, host ? "port " + std::to_string(session->Port()) : "joined");
  // Waits for the start, answering the timer meanwhile.
  for (;;) {
    pollfd p{ctl, POLLIN, 0};
    // The 1 ms limit keeps DoEvents running, so the session is served while the other players are
    // still joining.
    if (poll(&p, 1, 1) == 1) break;
    DoEvents();
  }
  char go;
  // The byte must be taken out of the pipe, or the closing wait further down would see it and end
  // at once.
  [[maybe_unused]] ssize_t r = read(ctl, &go, 1);
  // Last progress seen from each player. Reports count from 1, so even the first one differs from
  // the 0 here.
  std::vector<int32_t> last(kMaxNetPlayers, 0);
  std::ostringstream log;
  const int32_t counts[5] = {100, 20, 3, 1, 0};
  // Taken after the start signal, so the bytes of joining are not in the rate.
  const uint64_t bytes0 = session->BytesSent();
  const int64_t t0 = nowUs();
  int sent = 0;
  // One second past the last interval. With 100 reports every 300 ms the loop runs 31 s, while the
  // last report is due at 29.7 s, which leaves it time to arrive.
  const int64_t endUs = t0 + static_cast<int64_t>(messages) * intervalMs * 1000 + 1000000;
  while (nowUs() < endUs) {
    const int64_t t = nowUs();
    // Due times are counted from t0 and not from the previous send, so a late pass does not shift
    // the later ones: the fourth report (sent is 3) is due at 900 ms.
    if (sent < messages && t >= t0 + static_cast<int64_t>(sent) * intervalMs * 1000) {
      sent++;
      // Stamped before the send, so the cost of sending is part of the latency. Lines gather in
      // memory, and no pipe write disturbs the play.
      log << "S " << netstate.MyPlayerID << " " << sent << " " << nowUs() << "\n";
      SendNetMsgGaugeData(sent, 80, 1000.5f, 123456, counts);
    }
    DoEvents();  // the receive timer fires in here
    // One stamp for everything this pass received.
    const int64_t got = nowUs();
    for (int32_t i = 0; i < netplay.NetPlayerCount; i++) {
      if (i == netplay.MyPlayerIndex) continue;
      const int32_t v = netplay.NetProgress[static_cast<size_t>(i)];
      // Only a changed value counts as an arrival. If two reports from one player come in during
      // the same pass, the later value alone is seen and the total falls one short.
      if (v != last[static_cast<size_t>(i)]) {
        last[static_cast<size_t>(i)] = v;
        log << "R " << netplay.NetPlayers[static_cast<size_t>(i)].DPID << " " << v << " " << got << "\n";
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double seconds = (nowUs() - t0) / 1e6;
  log << "B " << (host ? 1 : 0) << " " << static_cast<double>(session->BytesSent() - bytes0) / seconds << "\n";
  // The log ends with a newline, so "done" stands on a line of its own, as the parent expects.
  say(out, log.str() + "done");
  // Stays until everybody is done, so nobody's leaving is measured.
  for (;;) {
    pollfd p{ctl, POLLIN, 0};
    // The parent sends nothing more; closing its end makes poll return 1.
    if (poll(&p, 1, 1) == 1) break;
    DoEvents();
  }
  EndNetworkPlay();
  // Skips the exit handlers and stdio buffers copied from the parent by fork.
  _exit(0);
}

// The parent's side of one player: the read end of its reports and the write end of its control
// pipe. Copies share the same descriptors, and nothing closes them automatically.
struct Kid {
  pid_t pid;
  int out, ctl;
  std::string buf;
  // Takes one line without its newline and keeps the rest in buf for the next call. The deadline
  // is set once on entry, so partial data does not extend it. False means time ran out or the pipe
  // ended.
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
      if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
      char b[65536];
      ssize_t n = read(out, b, sizeof b);
      if (n <= 0) return false;
      buf.append(b, static_cast<size_t>(n));
    }
  }
};

Kid spawn(bool host, uint16_t port, int index, int messages, int intervalMs) {
  int o[2], c[2];
  if (pipe(o) != 0 || pipe(c) != 0) std::exit(1);
  // Empties the stdio buffers first, so that the child does not inherit unwritten output.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) player(host, port, index, messages, intervalMs, o[1], c[0]);
  // With the parent's copy of the write end gone, a dead child shows up as end of file in
  // readLine.
  close(o[1]);
  close(c[0]);
  return Kid{pid, o[0], c[1], {}};
}

}  // namespace

int main(int argc, char** argv) {
  int players = 5, messages = 100, intervalMs = 300;
  // Options come in pairs: a last option without a value is ignored, and a value that is no number
  // reads as 0 and is raised to the lower limit.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--players")) players = std::clamp(std::atoi(argv[i + 1]), 2, 5);
    if (!std::strcmp(argv[i], "--messages")) messages = std::clamp(std::atoi(argv[i + 1]), 1, 255);
    if (!std::strcmp(argv[i], "--interval")) intervalMs = std::clamp(std::atoi(argv[i + 1]), 1, 10000);
  }
  std::vector<Kid> kids;
  uint16_t port = 0;
  std::string line;
  // The host comes first because its port is needed by the rest; each joiner must report in before
  // the next is started.
  for (int i = 0; i < players; i++) {
    kids.push_back(spawn(i == 0, port, i, messages, intervalMs));
    if (!kids.back().readLine(line, 5000) || line == "fail") {
      std::fprintf(stderr, "player %d could not %s\n", i, i == 0 ? "host" : "join");
      for (Kid& k : kids) kill(k.pid, SIGKILL);
      return 1;
    }
    // Skips the five characters of "port ".
    if (i == 0) port = static_cast<uint16_t>(std::atoi(line.c_str() + 5));
  }
  // Every table is full before the first report.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (Kid& k : kids) [[maybe_unused]] ssize_t n = write(k.ctl, "g", 1);

  std::map<std::pair<long, long>, int64_t> sentAt;  // (sender, progress) -> µs
  std::vector<std::tuple<long, long, int64_t>> arrivals;
  double hostBps = 0, playerBps = 0;
  int playerCount = 0;
  // The limit for one line. The first line comes only after the whole play, so it must outlast
  // that: 40 s against 31 s by default.
  const int waitMs = messages * intervalMs + 10000;
  // Players are read one after another. One whose log overfills its pipe blocks in its write until
  // its turn, when its measuring is already over.
  for (Kid& k : kids) {
    while (k.readLine(line, waitMs) && line != "done") {
      std::istringstream in(line);
      char kind;
      in >> kind;
      if (kind == 'S') {
        long id, prog;
        int64_t t;
        in >> id >> prog >> t;
        sentAt[{id, prog}] = t;
      } else if (kind == 'R') {
        long id, prog;
        int64_t t;
        in >> id >> prog >> t;
        arrivals.emplace_back(id, prog, t);
      } else if (kind == 'B') {
        int host;
        double bps;
        in >> host >> bps;
        if (host) hostBps = bps;
        else playerBps += bps, playerCount++;
      }
    }
  }
  // All control pipes are closed before any wait, so the players leave together.
  for (Kid& k : kids) close(k.ctl);
  for (Kid& k : kids) waitpid(k.pid, nullptr, 0);

  double sum = 0, worst = 0;
  size_t n = 0;
  for (auto& [id, prog, t] : arrivals) {
    // Sender id and progress together name one report, since progress rises by one with each send.
    auto it = sentAt.find({id, prog});
    if (it == sentAt.end()) continue;
    const double ms = (t - it->second) / 1000.0;
    sum += ms;
    worst = std::max(worst, ms);
    n++;
  }
  // Each report should reach every other player: 5 * 4 * 100 = 2000 by default.
  const size_t expected = static_cast<size_t>(players) * static_cast<size_t>(players - 1) * messages;
  std::printf("net_roundtrip: %d players on 127.0.0.1, %d gauge reports each, one every %d ms\n", players, messages,
              intervalMs);
  std::printf("  arrivals seen at the receive step: %zu of %zu\n", n, expected);
  std::printf("  latency send -> others' receive step: mean %.1f ms, worst %.1f ms (50 ms receive timer included)\n",
              n ? sum / static_cast<double>(n) : 0.0, worst);
  std::printf("  bytes written per second: %.0f per player, %.0f by the host (it relays everybody's)\n",
              playerCount ? playerBps / playerCount : 0.0, hostBps);
  // 0 when every arrival was seen, 2 when some were not; 1 is kept for a failed start.
  return n == expected ? 0 : 2;
}
