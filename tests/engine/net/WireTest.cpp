// The session's messages as bytes: each kind reads back as written, several share a packet, and a packet cut
// short or holding junk is refused without reading past its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/Wire.hpp"

namespace {

using eng::net::Kind;
using eng::net::Mark;
using eng::net::Message;
namespace wire = eng::net::wire;

std::vector<std::uint8_t> EveryKind() {
  const std::vector<std::uint8_t> input{7, 0, 255};
  const std::vector<std::uint8_t> match(300, 9);
  std::vector<std::uint8_t> out;
  wire::Welcome(out, 5, match);
  wire::Input(out, 0x01020304u, Mark::Paused, input);
  wire::Input(out, 8, Mark::None, {});
  wire::Delay(out, 77, 12);
  wire::Checksum(out, 149, 0xFEDCBA9876543210ull);
  wire::Ping(out, 123456);
  wire::Pong(out, 654321);
  wire::Bye(out);
  return out;
}

TEST(WireTest, EveryKindReadsBackAsWrittenInOnePacket) {
  const std::vector<std::uint8_t> packet = EveryKind();
  std::span<const std::uint8_t> rest(packet);
  std::vector<Message> got;
  Message m;
  while (!rest.empty()) {
    ASSERT_TRUE(wire::Decode(rest, m)) << "after " << got.size() << " messages";
    got.push_back(m);
  }
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].kind, Kind::Welcome);
  EXPECT_EQ(got[0].delay, 5);
  EXPECT_EQ(std::vector<std::uint8_t>(got[0].bytes.begin(), got[0].bytes.end()), std::vector<std::uint8_t>(300, 9));
  EXPECT_EQ(got[1].kind, Kind::Input);
  EXPECT_EQ(got[1].frame, 0x01020304u);
  EXPECT_EQ(got[1].mark, Mark::Paused);
  EXPECT_EQ(std::vector<std::uint8_t>(got[1].bytes.begin(), got[1].bytes.end()),
            (std::vector<std::uint8_t>{7, 0, 255}));
  EXPECT_EQ(got[2].frame, 8u);
  EXPECT_TRUE(got[2].bytes.empty());
  EXPECT_EQ(got[3].kind, Kind::Delay);
  EXPECT_EQ(got[3].frame, 77u);
  EXPECT_EQ(got[3].delay, 12);
  EXPECT_EQ(got[4].kind, Kind::Checksum);
  EXPECT_EQ(got[4].frame, 149u);
  EXPECT_EQ(got[4].checksum, 0xFEDCBA9876543210ull);
  EXPECT_EQ(got[5].kind, Kind::Ping);
  EXPECT_EQ(got[5].stamp, 123456u);
  EXPECT_EQ(got[6].kind, Kind::Pong);
  EXPECT_EQ(got[6].stamp, 654321u);
  EXPECT_EQ(got[7].kind, Kind::Bye);
}

TEST(WireTest, APacketCutShortStopsAtTheLastWholeMessage) {
  const std::vector<std::uint8_t> packet = EveryKind();
  // Every cut of the packet reads whole messages up to the cut and refuses the broken one, leaving it be. The
  // buffer holds exactly the cut, so a read past it shows under the sanitizers.
  for (std::size_t cut = 0; cut < packet.size(); ++cut) {
    const std::vector<std::uint8_t> part(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(cut));
    std::span<const std::uint8_t> rest(part);
    Message m;
    while (!rest.empty() && wire::Decode(rest, m)) {
    }
    if (!rest.empty()) {
      const std::span<const std::uint8_t> before = rest;
      EXPECT_FALSE(wire::Decode(rest, m));
      EXPECT_EQ(rest.data(), before.data()) << "cut at " << cut;
    }
  }
}

TEST(WireTest, JunkIsRefused) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {0},                       // no such kind
      {99, 1, 2, 3},             // no such kind
      {3, 0, 0, 0, 0, 7, 0},     // an input with a mark out of range
      {3, 0, 0, 0, 0, 0, 5, 1},  // an input longer than its packet
  };
  for (const auto& bytes : cases) {
    std::span<const std::uint8_t> rest(bytes);
    Message m;
    EXPECT_FALSE(wire::Decode(rest, m)) << int(bytes[0]);
  }
}

TEST(WireTest, AHelloOfAnotherProtocolStillNamesItsVersion) {
  std::vector<std::uint8_t> ours;
  const std::vector<std::uint8_t> profile{1, 4, 7};
  wire::Hello(ours, 1, "mergeduel 0.1.0 abc", profile);
  std::span<const std::uint8_t> rest(ours);
  Message m;
  ASSERT_TRUE(wire::Decode(rest, m));
  EXPECT_EQ(m.magic, eng::net::kMagic);
  EXPECT_EQ(m.protocol, 1);
  EXPECT_EQ(std::string(m.bytes.begin(), m.bytes.end()), "mergeduel 0.1.0 abc");
  EXPECT_EQ(std::vector<std::uint8_t>(m.profile.begin(), m.profile.end()), profile);

  // One whose profile is cut short carries neither the build nor the profile: nothing half read is trusted.
  std::vector<std::uint8_t> cut(ours.begin(), ours.end() - 1);
  rest = cut;
  ASSERT_TRUE(wire::Decode(rest, m));
  EXPECT_TRUE(m.bytes.empty());
  EXPECT_TRUE(m.profile.empty());

  // A later version that follows its number with something else entirely.
  std::vector<std::uint8_t> later(ours.begin(), ours.begin() + 7);
  later[5] = 9;
  later.insert(later.end(), {200, 1, 2});
  rest = later;
  ASSERT_TRUE(wire::Decode(rest, m));
  EXPECT_EQ(m.protocol, 9);
  EXPECT_TRUE(m.bytes.empty());
  EXPECT_TRUE(m.profile.empty());
  EXPECT_TRUE(rest.empty());
}

}  // namespace
