// The lockstep's bookkeeping without a network: two sides handing each other their inputs while the host
// changes the delay up and down; every frame gets exactly one input of each side, in the order each side
// gave them, and the same on both sides.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/net/Lockstep.hpp"

namespace {

using eng::net::FrameInputs;
using eng::net::kGuestSide;
using eng::net::kHostSide;
using eng::net::Lockstep;
using eng::net::Mark;

struct Sent {
  std::uint32_t frame;
  std::vector<std::uint8_t> bytes;
};

// A side's k-th input: its side and k, so that a lost, doubled or misplaced input shows.
std::vector<std::uint8_t> InputOf(int side, int k) {
  return {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8)};
}

TEST(LockstepTest, DelayChangesKeepOneInputPerSidePerFrame) {
  Lockstep host(kHostSide, 3);
  Lockstep guest(kGuestSide, 3);
  std::deque<Sent> toGuest, toHost;
  // The host's changes: announced when it fills a slot, from the frame after that slot.
  const std::vector<std::pair<std::uint32_t, int>> plan = {{40, 7}, {120, 6}, {200, 12}, {260, 11}, {300, 2}};
  std::size_t next = 0;
  std::vector<int> given(2, 0);
  std::vector<std::string> seen[2];
  std::vector<std::vector<std::uint8_t>> order[2];  // the host's view, side by side
  std::vector<int> delays;
  std::string error;

  auto fill = [&](Lockstep& side, std::deque<Sent>& out) {
    const int s = side.localSide();
    while (side.openSlots() > 0) {
      if (s == kHostSide && next < plan.size() && side.frame() >= plan[next].first && !side.hasPendingDelay()) {
        const std::uint32_t from = side.nextSlot(s) + 1;
        // A shrink is one frame at a time: the plan's big drops arrive in steps.
        const int to = std::max(plan[next].second, side.announcedDelay() - 1);
        ASSERT_TRUE(host.ScheduleDelay(from, to, error)) << error;
        ASSERT_TRUE(guest.ScheduleDelay(from, to, error)) << error;
        if (to == plan[next].second) ++next;
      }
      const auto bytes = InputOf(s, given[static_cast<std::size_t>(s)]++);
      out.push_back(Sent{side.PutLocal(bytes, Mark::None), bytes});
    }
  };
  auto run = [&](Lockstep& side, std::deque<Sent>& in) {
    while (!in.empty()) {
      ASSERT_TRUE(side.PutRemote(in.front().frame, in.front().bytes, Mark::None, error)) << error;
      in.pop_front();
    }
    ASSERT_TRUE(side.Ready()) << "frame " << side.frame() << " lacks an input";
    const FrameInputs inputs = side.Inputs();
    std::string line = std::to_string(inputs.frame);
    for (const auto& f : inputs.sides) line += ":" + std::string(f.bytes.begin(), f.bytes.end());
    seen[side.localSide()].push_back(line);
    if (side.localSide() == kHostSide) {
      for (int s = 0; s < 2; ++s) order[s].emplace_back(inputs.sides[s].bytes.begin(), inputs.sides[s].bytes.end());
    }
    if (side.localSide() == kHostSide) delays.push_back(side.delay());
    side.Advance();
  };
  for (int f = 0; f < 400; ++f) {
    fill(host, toGuest);
    fill(guest, toHost);
    run(host, toHost);
    run(guest, toGuest);
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(host.delay(), 2);
  EXPECT_EQ(*std::max_element(delays.begin(), delays.end()), 12);
  // Each side's inputs fill the frames in the order given, none lost or doubled: past the first three
  // (empty) frames, a side's inputs read 0, 1, 2, ...
  for (int s = 0; s < 2; ++s) {
    for (std::size_t f = 3; f < order[s].size(); ++f) {
      EXPECT_EQ(order[s][f], InputOf(s, static_cast<int>(f - 3))) << "frame " << f << " side " << s;
    }
  }
}

TEST(LockstepTest, RefusesWhatBreaksTheOrder) {
  std::string error;
  Lockstep side(kGuestSide, 4);
  // The peer's slots come in order, from the first after the empty ones, inside the window.
  EXPECT_FALSE(side.PutRemote(5, {}, Mark::None, error));
  EXPECT_TRUE(side.PutRemote(4, {}, Mark::None, error)) << error;
  EXPECT_FALSE(side.PutRemote(4, {}, Mark::None, error));
  for (std::uint32_t f = 5; f < Lockstep::kWindow; ++f) ASSERT_TRUE(side.PutRemote(f, {}, Mark::None, error));
  EXPECT_FALSE(side.PutRemote(Lockstep::kWindow, {}, Mark::None, error));
  EXPECT_NE(error.find("too far ahead"), std::string::npos);

  struct Case {
    std::uint32_t from;
    int delay;
    bool ok;
  };
  const Case cases[] = {
      {0, 5, false},                  // not after the running frame
      {1, 1, false},                  // under the least delay
      {1, 13, false},                 // over the most
      {1, 2, false},                  // shrinks by two at once
      {1, 3, true},   {1, 9, false},  // not after the change already scheduled
      {2, 12, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(side.ScheduleDelay(c.from, c.delay, error), c.ok) << c.from << " " << c.delay;
  }
}

}  // namespace
