#pragma once
// The character pictures as sprites, drawn once per process on every core and shared by every scene.

#include <memory>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace mergeduel {

// Every character picture, named by its key ("000" to "088"); one world unit across at scale 1, so a
// piece's scale is its diameter.
const std::vector<std::shared_ptr<eng::Sprite>>& CharacterSprites();

// One character picture drawn afresh as a sprite (what CharacterSprites() holds for it).
std::shared_ptr<eng::Sprite> CharacterSprite(int character, int variant);

}  // namespace mergeduel
