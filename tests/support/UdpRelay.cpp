/*
 * Forwards UDP datagrams between a guest and a host over loopback, holding each one for a random
 * delay. A single thread does the forwarding: it sends what has come due, waits briefly for input,
 * then drops or queues what arrived. The queue, the random generator and the guest's address are
 * local to that thread, so other threads steer and watch it only through atomics.
 */
#include "support/UdpRelay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 lets the system choose a free port, which PortOf then reads back.
int BoundSocket(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::perror("relay: cannot bind a UDP socket on 127.0.0.1");
    std::abort();
  }
  return fd;
}

std::uint16_t PortOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

struct Held {
  Clock::time_point due;
  std::uint64_t order = 0;
  bool toHost = false;
  std::vector<unsigned char> bytes;
  // With std::greater this puts the earliest due time on top; equal times leave in order of
  // arrival.
  bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
};

}  // namespace

UdpRelay::UdpRelay(const RelaySettings& settings)
    : front_(BoundSocket(0)),
      back_(BoundSocket(0)),
      port_(PortOf(front_)),
      minDelay_(settings.minDelayMs),
      maxDelay_(settings.maxDelayMs) {
  // Started last, once the sockets and bounds it uses are ready.
  thread_ = std::thread([this, settings] { Run(settings); });
}

UdpRelay::~UdpRelay() {
  // The join must come before the closes, because the loop still polls both sockets until it sees
  // the flag. Datagrams still held are discarded.
  stop_ = true;
  thread_.join();
  close(front_);
  close(back_);
}

void UdpRelay::SetDelay(int minMs, int maxMs) {
  minDelay_ = minMs;
  maxDelay_ = maxMs;
}

void UdpRelay::Run(RelaySettings settings) {
  std::mt19937_64 random(settings.seed);
  std::priority_queue<Held, std::vector<Held>, std::greater<>> held;
  sockaddr_in host{};
  host.sin_family = AF_INET;
  host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  host.sin_port = htons(settings.hostPort);
  sockaddr_in guest{};
  bool guestKnown = false;
  std::uint64_t order = 0;
  std::vector<unsigned char> buffer(65536);

  while (!stop_) {
    const auto now = Clock::now();
    while (!held.empty() && held.top().due <= now) {
      // A reference into the queue, valid only until the pop below.
      const Held& h = held.top();
      if (h.toHost) {
        sendto(back_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
      } else if (guestKnown) {
        sendto(front_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&guest), sizeof guest);
      }
      ++passed_;
      held.pop();
    }
    // At most 5 ms, so the loop soon notices stop_. A datagram due in 3.4 ms gives 3, an overdue
    // one 0.
    int wait = 5;
    if (!held.empty()) {
      const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(held.top().due - now).count();
      wait = static_cast<int>(std::clamp<long long>(until, 0, 5));
    }
    pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
    if (poll(fds, 2, wait) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t got =
          recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (got < 0) continue;
      const bool toHost = i == 0;
      if (toHost) {
        // Answers go to whoever wrote last, even if that datagram is then dropped.
        guest = from;
        guestKnown = true;
      }
      if (std::uniform_real_distribution<double>(0, 1)(random) < settings.dropShare) {
        ++dropped_;
        continue;
      }
      const int lo = minDelay_;
      // SetDelay stores the bounds separately, so a new minimum of 200 may meet an old maximum of
      // 150; the distribution needs lo <= hi, and here both become 200.
      const int hi = std::max(lo, maxDelay_.load());
      const int delay = std::uniform_int_distribution<int>(lo, hi)(random);
      held.push(Held{Clock::now() + std::chrono::milliseconds(delay), order++, toHost,
                     std::vector<unsigned char>(buffer.begin(), buffer.begin() + got)});
    }
  }
}

}  // namespace test
