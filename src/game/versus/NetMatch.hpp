#pragma once
// What two machines must agree on to play one duel over the network, as the game's bytes: the host's seed
// and its rules go to the guest in the handshake, and each side's picture goes to the other in its hello;
// and a checksum of the match state that both
// compare now and then, so that a match that drifted apart stops instead of playing on two different games.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/shell/GameSettings.hpp"

namespace mergeduel {

struct NetMatch {
  std::uint64_t seed = 0;
  MatchRules rules;

  bool operator==(const NetMatch&) const = default;

  static constexpr std::uint8_t kVersion = 2;
  // The version byte, the seed (8 bytes), the merge rule (1) and the four sliders as IEEE 754 floats (4
  // each), numbers least significant byte first.
  std::vector<std::uint8_t> Encode() const;
  // None, with `why` set, when the bytes are not a match this game reads.
  static std::optional<NetMatch> Decode(std::span<const std::uint8_t> bytes, std::string& why);
};

// A side's profile picture as its hello carries it to the other machine.
struct NetPicture {
  int character = 0;
  int variant = 0;

  bool operator==(const NetPicture&) const = default;

  // The picture this player chose, from the save.
  static NetPicture Stored();
  static constexpr std::uint8_t kVersion = 1;
  // The version byte, the character (1) and the variant (1).
  std::vector<std::uint8_t> Encode() const;
  // None, with `why` set, when the bytes name no picture this game draws: the other side's bytes are only
  // ever used as a picture the game has.
  static std::optional<NetPicture> Decode(std::span<const std::uint8_t> bytes, std::string& why);
};

// A 64-bit FNV-1a checksum of the running duel: every piece on both boards (side, level, position, velocity,
// turn and size, in the pool's order), both boards' upgrades, both sides' scores, tokens, combos and
// penalties, the clocks of the exchange, the end and pause flags, and the state of the engine's random
// draws and of the seeded draw. Two machines that computed every step alike have the same number.
std::uint64_t MatchChecksum();

}  // namespace mergeduel
