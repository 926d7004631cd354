#include "game/art/ArtSprites.hpp"

#include <cairo.h>

#include "engine/core/Parallel.hpp"
#include "engine/render/Texture.hpp"
#include "game/art/CharacterArt.hpp"

namespace mergeduel {

std::shared_ptr<eng::Sprite> CharacterSprite(int character, int variant) {
  ArtPicture pic = DrawCharacter(character, variant, kPictureSize);
  // Cairo reads the pixels in place; the texture keeps its own straight-alpha copy and the drawing goes.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pic.argb.data()), CAIRO_FORMAT_ARGB32,
                                          pic.width, pic.height, pic.width * 4);
  auto texture = eng::Texture::FromCairo(surface, pic.key);
  cairo_surface_destroy(surface);
  return eng::MakeSprite(pic.key, std::move(texture), static_cast<float>(pic.width));
}

const std::vector<std::shared_ptr<eng::Sprite>>& CharacterSprites() {
  static const std::vector<std::shared_ptr<eng::Sprite>> sprites = [] {
    // The pictures are independent, so start-up draws them on every core at once.
    std::vector<std::shared_ptr<eng::Sprite>> out(kCharacterCount * kVariantCount);
    eng::ParallelFor(out.size(), [&out](std::size_t i) {
      const int n = static_cast<int>(i);
      out[i] = CharacterSprite(n / kVariantCount, n % kVariantCount);
    });
    return out;
  }();
  return sprites;
}

}  // namespace mergeduel
