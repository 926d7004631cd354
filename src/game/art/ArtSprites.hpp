#pragma once
// The character pictures as sprites, made once per process from the drawn art and shared by every scene.

#include <memory>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace mergeduel {

// Every character picture, named by its key ("000" to "088"); one world unit across at scale 1, so a
// piece's scale is its diameter.
const std::vector<std::shared_ptr<eng::Sprite>>& CharacterSprites();

}  // namespace mergeduel
