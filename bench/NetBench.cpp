// bench_net: what a network duel costs on the wire and the input delay it settles on, at round trips of
// 0, 50 and 150 ms. Two sessions in this process play at the real pace (75 frames a second, each side on its
// own clock) through the test relay, which holds every datagram half the round trip each way; each side
// sends an input of 8 bytes a frame and a checksum every 75 frames, as the game does. Prints a table.
//   bench_net [SECONDS=12]
// Heap calls a frame: operator new on this thread (the relay's thread is not counted) and ENet's own.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Session.hpp"
#include "support/UdpRelay.hpp"

namespace {

std::atomic<std::uint64_t> g_news{0};
thread_local bool t_counted = false;

using Clock = std::chrono::steady_clock;
constexpr double kFps = 75;
const auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / kFps));

struct Side {
  std::unique_ptr<eng::net::Session> session;
  Clock::time_point due{};
  std::uint64_t frames = 0;

  Clock::duration stalled{};
  Clock::time_point waitingSince{};
  bool waiting = false;
  int k = 0;
  int minDelay = 99;
  int maxDelay = 0;

  // Runs at most one frame when its time has come.
  void Pass(Clock::time_point now, bool counting) {
    session->Service();
    if (!session->running() || now < due) return;
    while (session->openSlots() > 0) {
      std::uint8_t input[8];
      for (int i = 0; i < 8; ++i) input[i] = static_cast<std::uint8_t>(k * 31 + i);
      ++k;
      session->Submit(input);
    }
    if (!session->Ready()) {
      if (!waiting) waitingSince = now;
      waiting = true;
      return;
    }
    const bool waited = waiting;
    if (waiting && counting) stalled += now - waitingSince;
    waiting = false;
    std::optional<std::uint64_t> sum;
    if (session->checksumDue()) sum = session->frame() * 0x9E3779B97F4A7C15ull;
    session->Advance(sum);
    if (counting) {
      ++frames;
      minDelay = std::min(minDelay, session->delay());
      maxDelay = std::max(maxDelay, session->delay());
    }
    // After a wait the frame clock starts again from now: keeping the old schedule would run into the same
    // wait every frame, and catching up would run ahead into the next one.
    due = waited ? now + kFrame : due + kFrame;
  }
};

struct Row {
  int roundTrip;
  double measured;
  int minDelay, maxDelay, endDelay;
  double hostBytes, guestBytes, hostDatagrams, guestDatagrams;
  double stalledShare;
  double newsPerFrame, enetPerFrame;
};

Row Measure(int roundTripMs, double seconds) {
  std::string error;
  eng::net::SessionSettings settings;
  settings.build = "bench_net";
  settings.match = std::vector<std::uint8_t>(16, 1);
  Side host{eng::net::Session::Host(0, settings, error)};
  if (!host.session) {
    std::fprintf(stderr, "bench_net: %s\n", error.c_str());
    std::exit(1);
  }
  test::RelaySettings relaySettings;
  relaySettings.hostPort = host.session->port();
  relaySettings.minDelayMs = relaySettings.maxDelayMs = roundTripMs / 2;
  test::UdpRelay relay(relaySettings);
  Side guest{eng::net::Session::Join("127.0.0.1", relay.port(), settings, error)};

  // Settling: the handshake and the delay's first moves, 3 s; then the counted part.
  const auto start = Clock::now();
  const auto settled = start + std::chrono::seconds(3);
  const auto end = settled + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  eng::net::LinkTraffic hostAtStart, guestAtStart;
  std::uint64_t newsAtStart = 0, enetAtStart = 0;
  bool counting = false;
  for (auto now = start; now < end; now = Clock::now()) {
    if (!counting && now >= settled) {
      counting = true;
      hostAtStart = host.session->traffic();
      guestAtStart = guest.session->traffic();
      newsAtStart = g_news;
      enetAtStart = eng::net::Link::heapCalls();
    }
    host.Pass(now, counting);
    guest.Pass(now, counting);
    if (host.session->state() == eng::net::SessionState::Ended ||
        guest.session->state() == eng::net::SessionState::Ended) {
      std::fprintf(stderr, "bench_net: the session ended: %s / %s\n", host.session->endMessage().c_str(),
                   guest.session->endMessage().c_str());
      std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  const auto h = host.session->traffic();
  const auto g = guest.session->traffic();
  const double frames = static_cast<double>(host.frames + guest.frames) / 2;
  Row row{};
  row.roundTrip = roundTripMs;
  row.measured = host.session->roundTripMs();
  row.minDelay = host.minDelay;
  row.maxDelay = host.maxDelay;
  row.endDelay = host.session->delay();
  // IPv4 and UDP headers, 28 bytes a datagram, on top of ENet's payload.
  row.hostBytes =
      static_cast<double>(h.bytesSent - hostAtStart.bytesSent + 28 * (h.datagramsSent - hostAtStart.datagramsSent)) /
      seconds;
  row.guestBytes =
      static_cast<double>(g.bytesSent - guestAtStart.bytesSent + 28 * (g.datagramsSent - guestAtStart.datagramsSent)) /
      seconds;
  row.hostDatagrams = static_cast<double>(h.datagramsSent - hostAtStart.datagramsSent) / seconds;
  row.guestDatagrams = static_cast<double>(g.datagramsSent - guestAtStart.datagramsSent) / seconds;
  row.stalledShare = std::chrono::duration<double>(host.stalled + guest.stalled).count() / (2 * seconds);
  row.newsPerFrame = static_cast<double>(g_news - newsAtStart) / (2 * frames);
  row.enetPerFrame = static_cast<double>(eng::net::Link::heapCalls() - enetAtStart) / (2 * frames);
  guest.session->Leave();
  host.session->Leave();
  return row;
}

}  // namespace

void* operator new(std::size_t size) {
  if (t_counted) g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 12;
  t_counted = true;
  std::printf("%.0f s a round trip, after 3 s of settling; bytes with IPv4 and UDP headers\n\n", seconds);
  std::printf(
      "| Round trip | Measured | Delay (frames) | Host bytes/s | Guest bytes/s | Datagrams/s (host, guest) | "
      "Time stalled | Heap calls a frame (session, ENet) |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const int rtt : {0, 50, 150}) {
    const Row r = Measure(rtt, seconds);
    std::printf("| %d ms | %.1f ms | %d (%d–%d) | %.0f | %.0f | %.0f, %.0f | %.1f %% | %.2f, %.2f |\n", r.roundTrip,
                r.measured, r.endDelay, r.minDelay, r.maxDelay, r.hostBytes, r.guestBytes, r.hostDatagrams,
                r.guestDatagrams, 100 * r.stalledShare, r.newsPerFrame, r.enetPerFrame);
    std::fflush(stdout);
  }
  return 0;
}
