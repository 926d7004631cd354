#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game/match/SideInput.hpp"

namespace mergeduel {

namespace {

SideInput Everything() {
  SideInput in;
  in.aimX = -1.8125f;
  in.press = in.release = in.shopOpen = in.shopClose = in.pause = in.resume = in.leave = true;
  in.item = 3;
  in.shopEntry = 5;
  return in;
}

// Every field survives the bytes, alone and all together, to the last bit of the aim.
TEST(SideInputTest, EveryFieldComesBackFromItsBytes) {
  std::vector<SideInput> cases(12);
  cases[1].aimX = 2.4999998f;
  cases[2].press = true;
  cases[3].release = true;
  cases[4].item = 0;
  cases[5].shopOpen = true;
  cases[6].shopEntry = 0;
  cases[7].shopClose = true;
  cases[8].pause = true;
  cases[9].resume = true;
  cases[10].leave = true;
  cases[11] = Everything();
  for (const SideInput& in : cases) {
    const std::vector<std::uint8_t> bytes = in.Encode();
    std::string why;
    const auto back = SideInput::Decode(bytes, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, in);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back->aimX), std::bit_cast<std::uint32_t>(in.aimX));
  }
  // A plain frame is small: version, flags, aim and a second flag byte.
  EXPECT_EQ(SideInput{}.Encode().size(), 7u);
}

// Bytes from anywhere: each kind of damage is refused and says what is wrong.
TEST(SideInputTest, MalformedBytesAreRefusedWithTheReason) {
  const std::vector<std::uint8_t> good = Everything().Encode();
  const auto with = [&](std::size_t at, std::uint8_t v) {
    std::vector<std::uint8_t> b = good;
    b[at] = v;
    return b;
  };
  const auto aim = [](float x) {
    SideInput in;
    in.aimX = x;
    return in.Encode();
  };
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string says;
  };
  const Case cases[] = {
      {{}, "no bytes"},
      {with(0, 2), "version 2"},
      {{1, 0, 0}, "3 bytes, fewer than"},
      {std::vector<std::uint8_t>(good.begin(), good.end() - 1), "where its flags call for 9"},
      {[&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "10 bytes where its flags call for 9"},
      {with(6, 0x81), "unknown flags 0x80"},
      {with(7, 4), "item 4"},
      {with(8, 6), "shop entry 6"},
      {aim(std::numeric_limits<float>::quiet_NaN()), "off every board"},
      {aim(std::numeric_limits<float>::infinity()), "off every board"},
      {aim(1e6f), "off every board"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(SideInput::Decode(c.bytes, why)) << c.says;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

// Random bytes never crash the decoder, and whatever it takes encodes back to the same bytes.
TEST(SideInputTest, RandomBytesDecodeSafelyAndWhatIsTakenIsExact) {
  std::mt19937 gen(21);
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::uint8_t> bytes(gen() % 11);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    if (!bytes.empty() && gen() % 2 == 0) bytes[0] = SideInput::kVersion;
    if (bytes.size() > 6 && gen() % 2 == 0) bytes[6] &= 1;
    std::string why;
    if (const auto in = SideInput::Decode(bytes, why)) {
      ++taken;
      EXPECT_EQ(in->Encode(), bytes);
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
  EXPECT_GT(taken, 0) << "the fuzzing reached valid inputs";
}

}  // namespace

}  // namespace mergeduel
