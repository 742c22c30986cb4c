// A session the test drives by hand: it queues what the test puts in and
// records what the battle sends.
#pragma once
#include <deque>
#include <vector>

#include "net/session.h"

namespace kvt::test {

class FakeSession : public Session {
 public:
  struct Sent {
    int32_t from, to;
    std::vector<uint8_t> data;
  };
  int32_t myId = 1, hostId = 1;
  std::vector<SessionPlayer> players;
  std::deque<SessionMessage> inbox;
  std::vector<Sent> sent;
  bool joinsOpen = true;

  int32_t MyId() const override { return myId; }
  int32_t HostId() const override { return hostId; }
  size_t MessageCount() override { return inbox.size(); }
  bool Receive(SessionMessage& out) override {
    if (inbox.empty()) return false;
    out = inbox.front();
    inbox.pop_front();
    return true;
  }
  bool Send(int32_t from, int32_t to, const std::vector<uint8_t>& data) override {
    sent.push_back({from, to, data});
    return true;
  }
  std::vector<SessionPlayer> Players() override { return players; }
  void SetJoinsOpen(bool open) override { joinsOpen = open; }

  // A message from another player (fromHost when that player is the host).
  void Push(int32_t from, std::vector<uint8_t> data) { inbox.push_back({from, std::move(data), from == hostId}); }
  void Notice(int32_t type, int32_t id) { inbox.push_back({kSystemSender, SystemNotice(type, id), false}); }
  // The codes of what was sent, in order.
  std::vector<int32_t> SentCodes() const {
    std::vector<int32_t> v;
    for (const Sent& s : sent) {
      int32_t c = s.data.size() >= 4 ? static_cast<int32_t>(s.data[0] | s.data[1] << 8 | s.data[2] << 16 |
                                                            static_cast<uint32_t>(s.data[3]) << 24)
                                     : -1;
      v.push_back(c);
    }
    return v;
  }
};

}  // namespace kvt::test
