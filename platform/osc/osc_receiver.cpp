/*
 * Binds a UDP socket and runs one thread that polls it, parses what arrives and sorts the messages
 * into a ready queue or a list that waits for time tags; later passes move the due ones to the
 * queue. Callers take from the queue on their own threads. One mutex covers both lists and the
 * trouble counts, while the socket, port and address are set before the thread starts and are read
 * without it.
 */
#include "platform/osc/osc_receiver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The largest UDP payload.
constexpr size_t kDatagramBytes = 65536;
// How often the thread looks at the stop request and at scheduled messages when nothing arrives.
constexpr int kPollMilliseconds = 5;

std::string NumericAddress(const sockaddr* address, socklen_t length, int& port) {
  char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
  getnameinfo(address, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  port = std::atoi(service);
  return host;
}

} // namespace

std::unique_ptr<OscReceiver> OscReceiver::Open(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int lookup = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (lookup != 0) {
    error = "cannot find the address " + host + ": " + gai_strerror(lookup);
    return nullptr;
  }
  std::unique_ptr<OscReceiver> receiver(new OscReceiver());
  error = "no address for " + host;
  // Stops at the first candidate that binds; a later failure overwrites the reason of an earlier
  // one.
  for (addrinfo* candidate = found; candidate && receiver->socket_ < 0; candidate = candidate->ai_next) {
    const int fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
    if (fd < 0) continue;
    if (bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0) {
      error = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
      close(fd);
      continue;
    }
    receiver->socket_ = fd;
  }
  freeaddrinfo(found);
  if (receiver->socket_ < 0) return nullptr;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // Asks the socket itself, since with port 0 the number is known only after bind.
  getsockname(receiver->socket_, reinterpret_cast<sockaddr*>(&bound), &length);
  receiver->boundAddress_ = NumericAddress(reinterpret_cast<sockaddr*>(&bound), length, receiver->port_);
  error.clear();
  // Started last, because the thread reads socket_ at once; the raw pointer stays good because the
  // destructor joins the thread.
  receiver->thread_ = std::thread(&OscReceiver::Receive, receiver.get());
  return receiver;
}

// The join comes before the close, so the thread cannot poll a closed or reused descriptor; it
// notices stop_ within about one poll timeout.
OscReceiver::~OscReceiver() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) close(socket_);
}

void OscReceiver::Receive() {
  std::vector<unsigned char> datagram(kDatagramBytes);
  std::vector<OscMessage> messages;
  while (!stop_) {
    pollfd waiting{socket_, POLLIN, 0};
    const bool readable = poll(&waiting, 1, kPollMilliseconds) > 0 && (waiting.revents & POLLIN);
    messages.clear();
    std::string reason;
    bool malformed = false;
    if (readable) {
      // MSG_DONTWAIT keeps the thread from blocking, and so missing stop_, if the datagram poll
      // announced is gone by now.
      const ssize_t got = recv(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT);
      if (got >= 0) malformed = !ParseOscPacket(datagram.data(), static_cast<size_t>(got), messages, reason);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (malformed) {
      ++trouble_.Malformed;
      trouble_.LastReason = reason;
    }
    // Runs even when nothing arrived, since scheduled messages fall due without new traffic.
    Deliver(messages, OscTimeTagNow());
  }
}

void OscReceiver::Deliver(std::vector<OscMessage>& messages, uint64_t now) {
  // Scheduled messages that are due go first: they arrived before these.
  auto due = [now](const OscMessage& m) { return OscSecondsBetween(now, m.TimeTag) <= 0; };
  auto enqueue = [this](OscMessage& m) {
    // A full queue drops the newcomer and keeps the older messages.
    if (ready_.size() < kQueueLimit)
      ready_.push_back(std::move(m));
    else
      ++trouble_.Dropped;
  };
  for (OscMessage& m : scheduled_)
    if (due(m)) enqueue(m);
  // Moving a message leaves its integer TimeTag intact, so the same test with the same now removes
  // exactly the ones handled above, dropped ones included.
  scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(), due), scheduled_.end());
  for (OscMessage& m : messages) {
    // The immediate tag needs its own test: at 3,900,000,000 s since 1900, the wrapped difference
    // to tag 1 reads as about 394,967,296 s ahead, not as past.
    if (m.TimeTag == kOscImmediately || due(m))
      enqueue(m);
    else if (scheduled_.size() < kQueueLimit)
      scheduled_.push_back(std::move(m));
    else
      ++trouble_.Dropped;
  }
}

std::vector<OscMessage> OscReceiver::Take(size_t most) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t count = std::min(most, ready_.size());
  std::vector<OscMessage> taken(std::make_move_iterator(ready_.begin()),
                                std::make_move_iterator(ready_.begin() + static_cast<std::ptrdiff_t>(count)));
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(count));
  return taken;
}

OscTrouble OscReceiver::TakeTrouble() {
  std::lock_guard<std::mutex> lock(mutex_);
  OscTrouble trouble = trouble_;
  // Cleared under the same lock as the copy, so no count is lost or reported twice.
  trouble_ = OscTrouble{};
  return trouble;
}
