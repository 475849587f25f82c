#pragma once
// Receives OSC over UDP on a thread of its own and hands the messages over, in arrival order, to whoever takes
// them; a message from a bundle whose time tag lies ahead is handed over once that time has come.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/osc/osc_packet.h"

// What went wrong since the last look, counted on the receiving thread and reported by the taker.
struct OscTrouble {
  int64_t Malformed = 0;  // datagrams that were not OSC
  int64_t Dropped = 0;    // messages that found the queue full
  std::string LastReason; // of the last malformed datagram
};

class OscReceiver {
 public:
  // Messages waiting to be taken, and messages waiting for their time tag: each list holds at most this many, so
  // a flood costs memory in proportion to this, not to the flood.
  static constexpr size_t kQueueLimit = 4096;

  // Listens on host (a name or an address) and port (0: one the system chooses). Null with the reason when the
  // address cannot be bound.
  static std::unique_ptr<OscReceiver> Open(const std::string& host, int port, std::string& error);
  ~OscReceiver();
  OscReceiver(const OscReceiver&) = delete;
  OscReceiver& operator=(const OscReceiver&) = delete;

  int Port() const { return port_; }
  // The address the socket is bound to, as numbers ("127.0.0.1", "::1").
  const std::string& BoundAddress() const { return boundAddress_; }
  // Up to `most` messages, oldest first.
  std::vector<OscMessage> Take(size_t most);
  OscTrouble TakeTrouble();

 private:
  OscReceiver() = default;
  void Receive();
  void Deliver(std::vector<OscMessage>& messages, uint64_t now);

  int socket_ = -1;
  int port_ = 0;
  std::string boundAddress_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_; // guards the lists and the trouble counts
  std::deque<OscMessage> ready_;
  std::vector<OscMessage> scheduled_; // by arrival; each waits for its time tag
  OscTrouble trouble_;
};
