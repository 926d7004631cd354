/*
 * Packs one frame's input into bytes, reads such bytes back with checks, and merges the asks of
 * two inputs. EncodeInto and Decode mirror each other: the same flag bits, the same fixed part,
 * then the item byte before the shop entry byte. A change to the layout has to be made in both and
 * needs a new kVersion, or programs with the same version number would read each other's bytes
 * differently.
 */
#include "game/match/SideInput.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>

namespace mergeduel {

namespace {
// These bit values are part of the byte format, so they cannot be renumbered freely.
enum Flag : std::uint8_t {
  kPress = 1u << 0,
  kRelease = 1u << 1,
  kItem = 1u << 2,
  kShopOpen = 1u << 3,
  kShopEntry = 1u << 4,
  kShopClose = 1u << 5,
  kPause = 1u << 6,
  kResume = 1u << 7,
};
// The leave flag has a byte of its own after the fixed part: eight flags fill the first.
constexpr std::uint8_t kLeave = 1u << 0;
// With both optional bytes the total is 7 + 2 = 9, which is kMaxBytes; another byte must raise
// that too, or EncodeInto writes past its buffer.
constexpr std::size_t kFixed = 7;  // version, flags, aim (4), more flags
}  // namespace

// Does not check ranges: an item of 4 is written as it is and refused by Decode, and values above
// 255 lose their high bits in the cast.
std::size_t SideInput::EncodeInto(std::array<std::uint8_t, kMaxBytes>& out) const {
  std::uint8_t flags = 0;
  if (press) flags |= kPress;
  if (release) flags |= kRelease;
  if (item >= 0) flags |= kItem;
  if (shopOpen) flags |= kShopOpen;
  if (shopEntry >= 0) flags |= kShopEntry;
  if (shopClose) flags |= kShopClose;
  if (pause) flags |= kPause;
  if (resume) flags |= kResume;
  std::size_t n = 0;
  out[n++] = kVersion;
  out[n++] = flags;
  const auto bits = std::bit_cast<std::uint32_t>(aimX);
  // Shifting fixes the byte order whatever the machine's own: 1.0f is 0x3F800000 and goes out as
  // 00 00 80 3F.
  for (int i = 0; i < 4; ++i) out[n++] = static_cast<std::uint8_t>(bits >> (8 * i));
  out[n++] = leave ? kLeave : 0;
  if (item >= 0) out[n++] = static_cast<std::uint8_t>(item);
  if (shopEntry >= 0) out[n++] = static_cast<std::uint8_t>(shopEntry);
  return n;
}

std::vector<std::uint8_t> SideInput::Encode() const {
  std::array<std::uint8_t, kMaxBytes> bytes{};
  const std::size_t n = EncodeInto(bytes);
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::optional<SideInput> SideInput::Decode(std::span<const std::uint8_t> bytes, std::string& why) {
  if (bytes.empty()) {
    why = "no bytes";
    return std::nullopt;
  }
  // Checked before the length, so that input of another version is reported as such even if its
  // size differs.
  if (bytes[0] != kVersion) {
    why = fmt::format("version {} (this game reads {})", bytes[0], kVersion);
    return std::nullopt;
  }
  if (bytes.size() < kFixed) {
    why = fmt::format("{} bytes, fewer than the {} every input has", bytes.size(), kFixed);
    return std::nullopt;
  }
  const std::uint8_t flags = bytes[1];
  const std::size_t expected = kFixed + ((flags & kItem) ? 1 : 0) + ((flags & kShopEntry) ? 1 : 0);
  // An exact match refuses trailing bytes as well as missing ones, and makes the optional reads
  // below stay in bounds. Flags of 0x04 (an item alone) call for 8 bytes.
  if (bytes.size() != expected) {
    why = fmt::format("{} bytes where its flags call for {}", bytes.size(), expected);
    return std::nullopt;
  }
  if ((bytes[6] & ~kLeave) != 0) {
    why = fmt::format("unknown flags {:#04x}", bytes[6] & ~kLeave);
    return std::nullopt;
  }
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(2 + i)]) << (8 * i);
  SideInput in;
  in.aimX = std::bit_cast<float>(bits);
  // NaN compares false with any limit, so it needs the finite test. An aim of exactly kAimLimit
  // passes.
  if (!std::isfinite(in.aimX) || std::fabs(in.aimX) > kAimLimit) {
    why = fmt::format("an aim of {} is off every board", in.aimX);
    return std::nullopt;
  }
  in.press = (flags & kPress) != 0;
  in.release = (flags & kRelease) != 0;
  in.shopOpen = (flags & kShopOpen) != 0;
  in.shopClose = (flags & kShopClose) != 0;
  in.pause = (flags & kPause) != 0;
  in.resume = (flags & kResume) != 0;
  in.leave = (bytes[6] & kLeave) != 0;
  // The entry sits at byte 8 after an item and at byte 7 without one. A field whose flag is clear
  // keeps its default of -1.
  std::size_t at = kFixed;
  if (flags & kItem) {
    in.item = bytes[at++];
    if (in.item >= kItems) {
      why = fmt::format("item {} (there are {})", in.item, kItems);
      return std::nullopt;
    }
  }
  if (flags & kShopEntry) {
    in.shopEntry = bytes[at++];
    if (in.shopEntry >= kShopEntries) {
      why = fmt::format("shop entry {} (there are {})", in.shopEntry, kShopEntries);
      return std::nullopt;
    }
  }
  return in;
}

// The aim is left out because pending asks carry the default 0, which would pull a held piece to
// the centre line.
void SideInput::AddEvents(const SideInput& other) {
  press = press || other.press;
  release = release || other.release;
  if (item < 0) item = other.item;
  if (shopEntry < 0) shopEntry = other.shopEntry;
  shopOpen = shopOpen || other.shopOpen;
  shopClose = shopClose || other.shopClose;
  pause = pause || other.pause;
  resume = resume || other.resume;
  leave = leave || other.leave;
}

}  // namespace mergeduel
