// The match settings a host hands its guest: what goes in comes out, and bytes from anywhere else are
// refused with the reason rather than played.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "game/versus/NetMatch.hpp"

namespace mergeduel {

namespace {

// The seed's bytes all differ, so a lost or swapped one would show. The sliders include both ends,
// 0 and 1, which must be accepted, as must merge rule 3.
TEST(NetMatchTest, TheSettingsComeBackAsTheyWent) {
  NetMatch m;
  m.seed = 0xFEDCBA9876543210ull;
  m.rules = {3, 0.25f, 1.0f, 0.0f, 0.7f};
  std::string why;
  const auto back = NetMatch::Decode(m.Encode(), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, m);
  const NetPicture last{8, 8};
  const auto picture = NetPicture::Decode(last.Encode(), why);
  ASSERT_TRUE(picture) << why;
  EXPECT_EQ(*picture, last);
}

TEST(NetMatchTest, APictureTheGameDoesNotDrawIsRefused) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // Length and version are each wrong on their own here: two bytes under version 1, then three
  // under version 2. Index 9 is one past the 8 accepted above, for picture and variant alike.
  const Case cases[] = {
      {{}, "no picture"},
      {{1, 3}, "a picture of 2 bytes, version 1"},
      {{2, 3, 4}, "a picture of 3 bytes, version 2"},
      {{1, 9, 0}, "picture 9 variant 0, which this game does not draw"},
      {{1, 0, 9}, "picture 0 variant 9, which this game does not draw"},
      {{1, 255, 255}, "picture 255 variant 255, which this game does not draw"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(NetPicture::Decode(c.bytes, why)) << c.reason;
    EXPECT_EQ(why, c.reason);
  }
}

TEST(NetMatchTest, BytesThatAreNoMatchAreRefused) {
  const NetMatch good;
  struct Case {
    const char* what;
    std::size_t at;  // the byte changed, or the size cut to
    int value;       // -1: cut there
    const char* reason;
  };
  // Offsets follow the 26-byte layout: version at 0, seed at 1 to 8, merge rule at 9, then four
  // 4-byte sliders from 10. Byte 13 is the first slider's high byte, so 0x40 there gives
  // 0x40000000, or 2.0, when the lower bytes are zero.
  const Case cases[] = {
      {"another version", 0, 1, "match settings of version 1"},
      {"cut short", 20, -1, "match settings of 20 bytes (this game reads 26)"},
      {"no merge rule", 9, 0, "merge rule 0"},
      {"a merge rule past the last", 9, 4, "merge rule 4"},
      {"a slider past its end", 13, 0x40, "a slider at 2"},  // friction 2.0f
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good.Encode();
    if (c.value < 0) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = static_cast<std::uint8_t>(c.value);
    }
    std::string why;
    EXPECT_FALSE(NetMatch::Decode(bytes, why)) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
  // Bytes 14 to 17 hold the second slider, low byte first. NaN compares false with everything, so
  // a check that only asks whether a value is below or above the limits would let it through.
  std::vector<std::uint8_t> nan = good.Encode();
  const auto bits = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
  for (int i = 0; i < 4; ++i) nan[static_cast<std::size_t>(14 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  std::string why;
  EXPECT_FALSE(NetMatch::Decode(nan, why)) << "a slider that is not a number";
}

}  // namespace

}  // namespace mergeduel
