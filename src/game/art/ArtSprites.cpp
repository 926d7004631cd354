#include "game/art/ArtSprites.hpp"

#include <cairo.h>

#include "engine/render/Texture.hpp"
#include "game/art/CharacterArt.hpp"

namespace mergeduel {

std::shared_ptr<eng::Sprite> CharacterSprite(int character, int variant) {
  const std::string key = PictureKey(character, variant);
  auto paint = [character, variant, key] {
    ArtPicture pic = DrawCharacter(character, variant, kPictureSize);
    // Cairo reads the drawing in place; only the texture's straight-alpha copy outlives this call.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pic.argb.data()), CAIRO_FORMAT_ARGB32, pic.width, pic.height, pic.width * 4);
    std::vector<std::uint32_t> pixels = eng::PixelsFromCairo(surface, key);
    cairo_surface_destroy(surface);
    return pixels;
  };
  return eng::MakeSprite(key, eng::Texture::Painted(kPictureSize, kPictureSize, std::move(paint), key),
                         static_cast<float>(kPictureSize));
}

const std::vector<std::shared_ptr<eng::Sprite>>& CharacterSprites() {
  static const std::vector<std::shared_ptr<eng::Sprite>> sprites = [] {
    std::vector<std::shared_ptr<eng::Sprite>> out;
    std::vector<std::shared_ptr<eng::Texture>> plain;
    for (int c = 0; c < kCharacterCount; ++c) {
      for (int v = 0; v < kVariantCount; ++v) {
        out.push_back(CharacterSprite(c, v));
        if (v == 0) plain.push_back(out.back()->texture);
      }
    }
    // The plain pictures are on screen at once in the lobby and in every match; draw them now, side by side
    // on every core. The other variants are drawn the first time something needs them.
    eng::Texture::PaintAll(plain);
    return out;
  }();
  return sprites;
}

}  // namespace mergeduel
