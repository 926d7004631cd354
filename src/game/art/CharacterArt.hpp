#pragma once
// The nine characters, drawn with Cairo at start-up: each in nine variants (expressions and accessories), on a
// round body that fills its square so the picture matches the piece's circular collider.

#include <cstdint>
#include <string>
#include <vector>

using cairo_t = struct _cairo;

namespace mergeduel {

inline constexpr int kCharacterCount = 9;
inline constexpr int kVariantCount = 9;
// Side of the pictures in CharacterPictures(), in pixels.
inline constexpr int kPictureSize = 192;

struct ArtPicture {
  std::string key;
  int width = 0;
  int height = 0;
  // Cairo ARGB32 (0xAARRGGBB in native order), premultiplied alpha, row-major, stride = width.
  std::vector<std::uint32_t> argb;
};

// The picture name: character number with at least two digits, then the variant in plain decimal
// (3, 5 -> "035"; 12, 0 -> "120"; 0, 10 -> "0010").
std::string PictureKey(int character, int variant);

// Character 0..8 in variant 0..8 (0 is the plain default) on a sizePx square. Throws std::invalid_argument
// outside those ranges or for a size under 8 px.
ArtPicture DrawCharacter(int character, int variant, int sizePx);

// The same picture on any Cairo surface (the icon's SVG): `cr` has the picture's centre at its origin and half
// its side as its unit. Checks the numbers as DrawCharacter does.
void DrawCharacterOn(cairo_t* cr, int character, int variant);

// All 81 pictures at kPictureSize, keys "000" to "088" in order of character, then variant. Drawn on the first
// call (on every core) and kept for the life of the process; not thread-safe. The game itself uses
// CharacterSprites(), which keeps only the textures.
const std::vector<ArtPicture>& CharacterPictures();

}  // namespace mergeduel
