#pragma once
// The character pictures as sprites, made once per process and shared by every scene. The plain ones
// (variant 0) are drawn at once on every core, each of the others when something first needs it.

#include <memory>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace mergeduel {

// Every character picture, named by its key ("000" to "088"); one world unit across at scale 1, so a
// piece's scale is its diameter.
const std::vector<std::shared_ptr<eng::Sprite>>& CharacterSprites();

// One character picture as a sprite whose texture is drawn on first use (what CharacterSprites() holds).
std::shared_ptr<eng::Sprite> CharacterSprite(int character, int variant);

}  // namespace mergeduel
