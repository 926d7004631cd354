#pragma once
// What two machines must agree on to play one duel over the network, as the game's bytes: the host's seed,
// its rules and its picture go to the guest in the handshake; and a checksum of the match state that both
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
  int pictureName = 0;  // the host's profile picture (character and variant)
  int pictureNb = 0;

  bool operator==(const NetMatch&) const = default;

  static constexpr std::uint8_t kVersion = 1;
  // The version byte, the seed (8 bytes), the merge rule (1), the four sliders as IEEE 754 floats (4 each)
  // and the picture (2), numbers least significant byte first.
  std::vector<std::uint8_t> Encode() const;
  // None, with `why` set, when the bytes are not a match this game reads.
  static std::optional<NetMatch> Decode(std::span<const std::uint8_t> bytes, std::string& why);
};

// A 64-bit FNV-1a checksum of the running duel: every piece on both boards (side, level, position, velocity,
// turn and size, in the pool's order), both boards' upgrades, both sides' scores, tokens, combos and
// penalties, the clocks of the exchange, the end and pause flags, and the state of the engine's random
// draws and of the seeded draw. Two machines that computed every step alike have the same number.
std::uint64_t MatchChecksum();

}  // namespace mergeduel
