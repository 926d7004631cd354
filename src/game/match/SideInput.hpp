#pragma once
// What a person did on one side in one frame, as one plain value: the match reads a person's side only
// through these, never from a device, so that two programs fed the same inputs play the same match. A
// frame's input travels as a few bytes (Encode, Decode), the same bytes on every machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mergeduel {

struct SideInput {
  // Where the side aims: world units from its board's centre line. Sent every frame, as the waiting
  // piece follows it while held.
  float aimX = 0.0f;
  bool press = false;    // picks up the waiting piece
  bool release = false;  // lets it fall
  int item = -1;         // the battle item used (a skillType, 0 to 3), or -1
  bool shopOpen = false;
  int shopEntry = -1;  // the shop entry taken or given back (0 to 5), or -1
  bool shopClose = false;
  bool pause = false;   // opens the leave dialog
  bool resume = false;  // closes it and plays on
  bool leave = false;   // leaves for the lobby from the leave dialog

  bool operator==(const SideInput&) const = default;
  // Adds what `other` asked (presses, the item, the shop's and the dialog's asks) to this frame's; the aim,
  // and an item or entry this frame already has, stay.
  void AddEvents(const SideInput& other);

  static constexpr std::uint8_t kVersion = 1;
  // Aims beyond this are no board's: a decoder refuses them rather than place a piece far off.
  static constexpr float kAimLimit = 100.0f;
  static constexpr int kItems = 4;
  static constexpr int kShopEntries = 6;

  // The version byte, a byte of flags, the aim as the four bytes of its IEEE 754 value (least significant
  // first), then the item's and the entry's byte when there is one.
  std::vector<std::uint8_t> Encode() const;
  // The same bytes into a caller's buffer (no heap call, for a frame loop); returns how many.
  static constexpr std::size_t kMaxBytes = 9;
  std::size_t EncodeInto(std::array<std::uint8_t, kMaxBytes>& out) const;
  // The input those bytes say, or none with `why` set to what is wrong with them (they may come from
  // anywhere: every byte is checked).
  static std::optional<SideInput> Decode(std::span<const std::uint8_t> bytes, std::string& why);
};

}  // namespace mergeduel
