#include "game/art/ArtSprites.hpp"

#include <cairo.h>

#include "engine/render/Texture.hpp"
#include "game/art/CharacterArt.hpp"

namespace mergeduel {

const std::vector<std::shared_ptr<eng::Sprite>>& CharacterSprites() {
  static const std::vector<std::shared_ptr<eng::Sprite>> sprites = [] {
    std::vector<std::shared_ptr<eng::Sprite>> out;
    for (const ArtPicture& pic : CharacterPictures()) {
      // Cairo reads the pixels in place; the texture keeps its own straight-alpha copy.
      cairo_surface_t* surface = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pic.argb.data())), CAIRO_FORMAT_ARGB32,
          pic.width, pic.height, pic.width * 4);
      auto texture = eng::Texture::FromCairo(surface, pic.key);
      cairo_surface_destroy(surface);
      out.push_back(eng::MakeSprite(pic.key, std::move(texture), static_cast<float>(pic.width)));
    }
    return out;
  }();
  return sprites;
}

}  // namespace mergeduel
