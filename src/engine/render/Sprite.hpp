#pragma once
// A named picture with its scale in the world: pixelsPerUnit texture pixels make one world unit.

#include <memory>
#include <string>

#include "engine/render/Texture.hpp"

namespace eng {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  float pixelsPerUnit = 100.0f;
};

inline std::shared_ptr<Sprite> MakeSprite(std::string name, std::shared_ptr<Texture> texture,
                                          float pixelsPerUnit = 100.0f) {
  return std::make_shared<Sprite>(Sprite{std::move(name), std::move(texture), pixelsPerUnit});
}

}  // namespace eng
