#pragma once
// A UDP relay on 127.0.0.1 for network tests and benchmarks: a guest sends to port(), the relay passes each
// datagram on to the host's port and the answers back to the guest, every one held for a random time
// (seeded) between the two bounds, so datagrams also overtake each other. It can also drop a share of them
// (ENet sends again what is lost). It runs on a thread of its own, so the delays hold whatever the test's
// loop does.

#include <atomic>
#include <cstdint>
#include <thread>

namespace test {

struct RelaySettings {
  std::uint16_t hostPort = 0;  // where the datagrams from the guest go
  int minDelayMs = 0;
  int maxDelayMs = 150;
  double dropShare = 0;  // 0 to 1
  std::uint64_t seed = 1;
};

class UdpRelay {
 public:
  // Binds a free port; aborts the test program when it cannot (no network at all).
  explicit UdpRelay(const RelaySettings& settings);
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  // The port the guest joins.
  std::uint16_t port() const { return port_; }
  // New bounds for datagrams from now on.
  void SetDelay(int minMs, int maxMs);
  std::uint64_t passed() const { return passed_.load(); }
  std::uint64_t dropped() const { return dropped_.load(); }

 private:
  void Run(RelaySettings settings);

  int front_ = -1;  // the guest's side: bound to port_
  int back_ = -1;   // the host's side: its own port, talks to the host only
  std::uint16_t port_ = 0;
  std::atomic<int> minDelay_;
  std::atomic<int> maxDelay_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> passed_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::thread thread_;
};

}  // namespace test
