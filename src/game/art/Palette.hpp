#pragma once
// The game's colours in one place: tier bands, interaction tints, the nine characters' body colours and the
// interface colours that go with them.

#include <array>
#include <cstdint>

#include "engine/core/Math.hpp"

namespace mergeduel {

// An 8-bit RGBA colour, as scene data holds them.
struct Rgba8 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  static constexpr Rgba8 Hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
            static_cast<std::uint8_t>(rgb & 0xFF), alpha};
  }
  // Each channel divided by 255. Implicit, so a tint from the palette can be assigned where a colour goes.
  constexpr eng::Color ToColor() const {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
  }
  constexpr operator eng::Color() const { return ToColor(); }  // NOLINT(google-explicit-constructor)
  constexpr bool operator==(const Rgba8&) const = default;
};

// One colour per tier, repeating after the last. Built on the Okabe-Ito set so that colour-blind players
// can tell them apart, and ordered so that neighbouring tiers also differ clearly in lightness
// (CIE L* about 70, 54, 89, 58, 71, 46, 61, 30).
inline constexpr std::array<Rgba8, 8> kTierColors = {
    Rgba8::Hex(0x56B4E9),  // sky blue
    Rgba8::Hex(0xD55E00),  // vermillion
    Rgba8::Hex(0xF0E442),  // yellow
    Rgba8::Hex(0x009E73),  // bluish green
    Rgba8::Hex(0xE69F00),  // orange
    Rgba8::Hex(0x0072B2),  // blue
    Rgba8::Hex(0xCC79A7),  // reddish purple
    Rgba8::Hex(0x3D4657),  // slate, in place of the set's black so a tinted panel still shows its outline
};

// Tints a piece takes from its remaining interactions: entry 0 with two left, 1 with one, 2 with none.
// They multiply the picture, so they stay light enough to keep the character readable.
inline constexpr std::array<Rgba8, 3> kCircleColors = {
    Rgba8::Hex(0xFFE38F),  // soft gold
    Rgba8::Hex(0xFFAC9A),  // soft coral
    Rgba8::Hex(0xA9BAD6),  // cool grey-blue
};

// Body colours of characters 0 to 8, rising in grandness: seed, chick, cat, frog, bear, penguin, fox, owl,
// dragon king.
inline constexpr std::array<Rgba8, 9> kCharacterColors = {
    Rgba8::Hex(0xF3D29A), Rgba8::Hex(0xFFD23C), Rgba8::Hex(0xF98DBA), Rgba8::Hex(0x5EC45A), Rgba8::Hex(0xB5774A),
    Rgba8::Hex(0x3C5BA8), Rgba8::Hex(0xFF8636), Rgba8::Hex(0x8A62D2), Rgba8::Hex(0xE2403F),
};

// Interface colours for the lobby and the panels, warm to sit with the characters.
inline constexpr Rgba8 kPanelBackground = Rgba8::Hex(0xFFF5E4);
inline constexpr Rgba8 kPanelOutline = Rgba8::Hex(0x5B3A4E);
inline constexpr Rgba8 kAccent = Rgba8::Hex(0xFF6F91);
inline constexpr Rgba8 kTextDark = Rgba8::Hex(0x3B2A3C);
inline constexpr Rgba8 kTextLight = Rgba8::Hex(0xFFFBF3);

}  // namespace mergeduel
