// Two sessions in this process over 127.0.0.1, straight and through the relay that holds datagrams up to
// 150 ms and lets them overtake each other: every frame runs on both sides with the same inputs of both, in
// order; the handshake refuses another protocol or build on both sides; a side that falls silent is gone
// within the silence limit, one that leaves has left; a checksum that differs is out of sync on both sides at
// its frame; the delay stays within its bounds and follows the round trip.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Session.hpp"
#include "support/UdpRelay.hpp"

namespace {

using eng::net::FrameInputs;
using eng::net::kGuestSide;
using eng::net::kHostSide;
using eng::net::Mark;
using eng::net::Session;
using eng::net::SessionEnd;
using eng::net::SessionSettings;
using eng::net::SessionState;
using Clock = std::chrono::steady_clock;

// Bounds for loops that wait on the network: far over what any of them needs, so a fault fails instead of
// hanging.
constexpr auto kPatience = std::chrono::seconds(90);

// One side of a scripted match: its k-th input names the side and k and grows and shrinks in length; every
// 40th carries a pause mark and the next one a resume.
struct Player {
  std::unique_ptr<Session> session;
  int submitted = 0;
  bool serviced = true;
  std::vector<std::string> frames;                   // each frame's inputs, as the game read them
  std::vector<std::vector<std::uint8_t>> inputs[2];  // each side's bytes, frame by frame
  std::vector<int> delays;
  std::vector<std::uint32_t> pausedAt[2];
  std::vector<bool> guestPaused;                // after each frame
  std::optional<std::uint32_t> skewChecksumAt;  // this side's checksum differs from that frame on

  static std::vector<std::uint8_t> InputOf(int side, int k) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(1 + k % 7), static_cast<std::uint8_t>(k));
    bytes[0] = static_cast<std::uint8_t>(side * 100 + k / 256);
    return bytes;
  }
  static Mark MarkOf(int k) {
    if (k % 40 == 39) return Mark::Paused;
    if (k % 40 == 0 && k > 0) return Mark::Resumed;
    return Mark::None;
  }

  // One pass of a frame loop: service, fill the open slots, run the frame if its inputs are in.
  bool Pump() {
    if (!serviced) return false;
    session->Service();
    if (!session->running()) return false;
    const int side = session->localSide();
    while (session->openSlots() > 0) {
      session->Submit(InputOf(side, submitted), MarkOf(submitted));
      ++submitted;
    }
    if (!session->Ready()) return false;
    const FrameInputs in = session->Inputs();
    std::string line = std::to_string(in.frame);
    for (int s = 0; s < 2; ++s) {
      const auto& f = in.sides[static_cast<std::size_t>(s)];
      line += "|" + std::to_string(static_cast<int>(f.mark)) + ":" + std::string(f.bytes.begin(), f.bytes.end());
      inputs[s].emplace_back(f.bytes.begin(), f.bytes.end());
      if (f.mark == Mark::Paused) pausedAt[s].push_back(in.frame);
    }
    frames.push_back(line);
    delays.push_back(session->delay());
    std::optional<std::uint64_t> sum;
    if (session->checksumDue()) {
      sum = 0x9E3779B97F4A7C15ull * (in.frame + 1);
      if (skewChecksumAt && in.frame >= *skewChecksumAt) *sum ^= 1;
    }
    session->Advance(sum);
    guestPaused.push_back(session->paused(kGuestSide));
    return true;
  }
};

SessionSettings Settings(std::string build = "mergeduel test build", std::vector<std::uint8_t> profile = {}) {
  SessionSettings settings;
  settings.build = std::move(build);
  settings.match = {1, 2, 3, 4, 5};
  settings.profile = std::move(profile);
  return settings;
}

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

class SessionTest : public ::testing::Test {
 protected:
  // A host on a free port and a guest joining it, straight or through `relay` set up for that host.
  void Start(SessionSettings hostSettings, SessionSettings guestSettings, bool throughRelay = false,
             test::RelaySettings relaySettings = {}) {
    std::string error;
    host.session = Session::Host(0, std::move(hostSettings), error);
    ASSERT_TRUE(host.session) << error;
    ASSERT_NE(host.session->port(), 0);
    std::uint16_t port = host.session->port();
    if (throughRelay) {
      relaySettings.hostPort = port;
      relay = std::make_unique<test::UdpRelay>(relaySettings);
      port = relay->port();
    }
    guest.session = Session::Join("127.0.0.1", port, std::move(guestSettings), error);
    ASSERT_TRUE(guest.session) << error;
  }

  // Pumps both sides until `done` holds or the patience runs out; false then.
  template <typename Done>
  bool PumpUntil(Done done, Clock::duration patience = kPatience) {
    const auto until = Clock::now() + patience;
    while (!done()) {
      if (Clock::now() > until) return false;
      const bool a = host.Pump();
      const bool b = guest.Pump();
      if (!a && !b) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  bool PumpFrames(std::size_t frames) {
    return PumpUntil([&] {
      return (host.frames.size() >= frames && guest.frames.size() >= frames) ||
             host.session->state() == SessionState::Ended || guest.session->state() == SessionState::Ended;
    });
  }

  // What both sides ran, frame by frame, is the same, and each side's inputs are its script in order.
  void ExpectTheSameMatch() {
    const std::size_t n = std::min(host.frames.size(), guest.frames.size());
    ASSERT_GT(n, 0u);
    for (std::size_t f = 0; f < n; ++f) ASSERT_EQ(host.frames[f], guest.frames[f]) << "frame " << f;
    for (int s = 0; s < 2; ++s) {
      const auto& got = host.inputs[s];
      const std::size_t empty =
          static_cast<std::size_t>(std::count_if(got.begin(), got.end(), [](const auto& b) { return b.empty(); }));
      // The first frames carry nothing; from there on, input 0, 1, 2, ... of the side.
      for (std::size_t f = empty; f < n; ++f) {
        ASSERT_EQ(got[f], Player::InputOf(s, static_cast<int>(f - empty))) << "side " << s << " frame " << f;
      }
    }
    for (std::size_t f = 0; f < n; ++f) {
      ASSERT_GE(host.delays[f], eng::net::kMinDelay);
      ASSERT_LE(host.delays[f], eng::net::kMaxDelay);
    }
  }

  Player host;
  Player guest;
  std::unique_ptr<test::UdpRelay> relay;
};

TEST_F(SessionTest, BothSidesRunEveryFrameWithTheSameInputs) {
  Start(Settings("mergeduel test build", {1, 8, 3}), Settings("mergeduel test build", {1, 2, 5}));
  std::vector<FrameInputs> recorded;
  std::vector<std::string> recordedLines;
  guest.session->SetRecorder([&](const FrameInputs& in) {
    std::string line = std::to_string(in.frame);
    for (const auto& f : in.sides) {
      line += "|" + std::to_string(static_cast<int>(f.mark)) + ":" + std::string(f.bytes.begin(), f.bytes.end());
    }
    recordedLines.push_back(line);
  });
  ASSERT_TRUE(PumpFrames(3000));
  ASSERT_EQ(host.session->end(), SessionEnd::None) << host.session->endMessage();
  ASSERT_EQ(guest.session->end(), SessionEnd::None) << guest.session->endMessage();
  EXPECT_EQ(std::vector<std::uint8_t>(guest.session->match().begin(), guest.session->match().end()),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  // Each side's profile reached the other: both know both.
  for (const Player* p : {&host, &guest}) {
    EXPECT_EQ(Bytes(p->session->profile(kHostSide)), (std::vector<std::uint8_t>{1, 8, 3}));
    EXPECT_EQ(Bytes(p->session->profile(kGuestSide)), (std::vector<std::uint8_t>{1, 2, 5}));
  }
  ExpectTheSameMatch();
  // The recorder hears every frame the game ran, as the game read it; the pause marks are seen on the same
  // frames on both sides.
  EXPECT_EQ(std::vector<std::string>(recordedLines.begin(), recordedLines.begin() + 3000),
            std::vector<std::string>(guest.frames.begin(), guest.frames.begin() + 3000));
  EXPECT_FALSE(host.pausedAt[kGuestSide].empty());
  // Who is paused, frame by frame, is the same on both sides: on from a paused mark up to a resumed one.
  ASSERT_GE(guest.guestPaused.size(), 3000u);
  EXPECT_EQ(std::vector<bool>(host.guestPaused.begin(), host.guestPaused.begin() + 3000),
            std::vector<bool>(guest.guestPaused.begin(), guest.guestPaused.begin() + 3000));
  EXPECT_TRUE(host.guestPaused[host.pausedAt[kGuestSide][0]]);
  EXPECT_FALSE(host.guestPaused[host.pausedAt[kGuestSide][0] + 1]);
  EXPECT_EQ(std::vector<std::uint32_t>(host.pausedAt[kGuestSide].begin(), host.pausedAt[kGuestSide].begin() + 20),
            std::vector<std::uint32_t>(guest.pausedAt[kGuestSide].begin(), guest.pausedAt[kGuestSide].begin() + 20));
}

TEST_F(SessionTest, TheRelaysDelayRaisesTheInputDelayAndChangesNoFrame) {
  test::RelaySettings relaySettings;
  relaySettings.minDelayMs = 0;
  relaySettings.maxDelayMs = 0;
  relaySettings.dropShare = 0.02;
  relaySettings.seed = 21;
  Start(Settings(), Settings(), true, relaySettings);
  ASSERT_TRUE(PumpFrames(400));
  const int quick = *std::max_element(host.delays.begin() + 300, host.delays.end());
  relay->SetDelay(0, 150);
  ASSERT_TRUE(PumpFrames(1400));
  ASSERT_EQ(host.session->end(), SessionEnd::None) << host.session->endMessage();
  ASSERT_EQ(guest.session->end(), SessionEnd::None) << guest.session->endMessage();
  ExpectTheSameMatch();
  const int slow = *std::max_element(host.delays.begin() + 400, host.delays.end());
  EXPECT_GT(slow, quick);
  EXPECT_GE(slow, 8) << "a round trip of 150 ms on average asks for most of the range";
  for (std::size_t f = 0; f < std::min(host.delays.size(), guest.delays.size()); ++f) {
    ASSERT_EQ(host.delays[f], guest.delays[f]) << "frame " << f;
  }
  EXPECT_GT(relay->dropped(), 0u);
}

TEST_F(SessionTest, AnotherProtocolOrBuildIsRefusedOnBothSides) {
  struct Case {
    SessionSettings guest;
    std::string says;
  };
  SessionSettings otherProtocol = Settings();
  otherProtocol.protocol = eng::net::kProtocolVersion + 1;
  const Case cases[] = {
      {otherProtocol, "protocols differ"},
      {Settings("mergeduel other build"), "builds differ"},
  };
  for (const Case& c : cases) {
    host = Player{};
    guest = Player{};
    Start(Settings(), c.guest);
    ASSERT_TRUE(PumpUntil([&] {
      return host.session->state() == SessionState::Ended && guest.session->state() == SessionState::Ended;
    })) << c.says;
    for (Player* p : {&host, &guest}) {
      EXPECT_EQ(p->session->end(), SessionEnd::Refused) << p->session->endMessage();
      const std::string& message = p->session->endMessage();
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    // Both values are named, on both sides.
    if (c.says == "builds differ") {
      for (Player* p : {&host, &guest}) {
        EXPECT_NE(p->session->endMessage().find("mergeduel other build"), std::string::npos);
        EXPECT_NE(p->session->endMessage().find("mergeduel test build"), std::string::npos);
      }
    } else {
      const std::string ours = fmt::format("version {}", eng::net::kProtocolVersion);
      const std::string later = fmt::format("version {}", eng::net::kProtocolVersion + 1);
      EXPECT_NE(host.session->endMessage().find(later), std::string::npos) << host.session->endMessage();
      EXPECT_NE(guest.session->endMessage().find(ours), std::string::npos) << guest.session->endMessage();
    }
    EXPECT_TRUE(host.frames.empty());
  }
}

TEST_F(SessionTest, ASideThatFallsSilentIsGoneWithinTheLimitAndOneThatLeavesHasLeft) {
  Start(Settings(), Settings());
  ASSERT_TRUE(PumpFrames(300));
  guest.serviced = false;  // as a stopped or killed program: it answers nothing more
  const auto stopped = Clock::now();
  ASSERT_TRUE(PumpUntil([&] { return host.session->state() == SessionState::Ended; }));
  EXPECT_EQ(host.session->end(), SessionEnd::Gone) << host.session->endMessage();
  EXPECT_LE(Clock::now() - stopped, std::chrono::seconds(6));

  host = Player{};
  guest = Player{};
  Start(Settings(), Settings());
  ASSERT_TRUE(PumpFrames(300));
  guest.session->Leave();
  EXPECT_EQ(guest.session->end(), SessionEnd::Left);
  ASSERT_TRUE(PumpUntil([&] { return host.session->state() == SessionState::Ended; }));
  EXPECT_EQ(host.session->end(), SessionEnd::Left) << host.session->endMessage();
  EXPECT_EQ(host.session->endMessage(), "the guest left");
  // It ran every frame the guest sent inputs for before it left.
  EXPECT_GE(host.frames.size(), guest.frames.size());
}

TEST_F(SessionTest, ADifferentChecksumIsOutOfSyncOnBothSidesAtItsFrame) {
  Start(Settings(), Settings());
  guest.skewChecksumAt = 300;
  ASSERT_TRUE(PumpUntil(
      [&] { return host.session->state() == SessionState::Ended && guest.session->state() == SessionState::Ended; }));
  for (Player* p : {&host, &guest}) {
    EXPECT_EQ(p->session->end(), SessionEnd::OutOfSync) << p->session->endMessage();
    EXPECT_EQ(p->session->outOfSyncFrame(), std::optional<std::uint32_t>(374));
    EXPECT_EQ(p->session->endMessage(), "out of sync at frame 374");
  }
}

TEST_F(SessionTest, NoAnswerFromAnAddressEndsTheJoin) {
  // A port with nobody on it: the relay's own, before anything is behind it... a fresh host closed at once.
  std::string error;
  std::uint16_t port = 0;
  {
    auto closed = Session::Host(0, Settings(), error);
    ASSERT_TRUE(closed) << error;
    port = closed->port();
  }
  SessionSettings settings = Settings();
  settings.joinLimit = std::chrono::milliseconds(1500);
  guest.session = Session::Join("127.0.0.1", port, settings, error);
  ASSERT_TRUE(guest.session) << error;
  const auto until = Clock::now() + kPatience;
  while (guest.session->state() != SessionState::Ended && Clock::now() < until) {
    guest.session->Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(guest.session->end(), SessionEnd::Failed);
  EXPECT_EQ(guest.session->endMessage(), "no answer from 127.0.0.1:" + std::to_string(port));
}

TEST(SessionAddressTest, HostAndPortAreReadOrRefused) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"192.168.1.20:7000", true, "192.168.1.20", 7000},
      {"friend.example:1", true, "friend.example", 1},
      {"host", false, "", 0},
      {":7000", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:70x", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host, error;
    std::uint16_t port = 0;
    EXPECT_EQ(Session::ParseAddress(c.text, host, port, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
