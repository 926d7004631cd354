// net_relay: the test relay between two copies of the game on this machine. The host waits on HOST_PORT;
// the guest joins 127.0.0.1 on the port this prints.
//   net_relay HOST_PORT [MIN_MS MAX_MS [DROP_SHARE [SEED]]]

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/UdpRelay.hpp"

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: net_relay HOST_PORT [MIN_MS MAX_MS [DROP_SHARE [SEED]]]\n");
    return 2;
  }
  test::RelaySettings settings;
  settings.hostPort = static_cast<std::uint16_t>(std::atoi(argv[1]));
  if (argc > 3) {
    settings.minDelayMs = std::atoi(argv[2]);
    settings.maxDelayMs = std::atoi(argv[3]);
  }
  if (argc > 4) settings.dropShare = std::atof(argv[4]);
  if (argc > 5) settings.seed = std::strtoull(argv[5], nullptr, 10);
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  test::UdpRelay relay(settings);
  std::printf("%u\n", relay.port());
  std::fflush(stdout);
  while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::printf("passed %llu, dropped %llu\n", static_cast<unsigned long long>(relay.passed()),
              static_cast<unsigned long long>(relay.dropped()));
  return 0;
}
