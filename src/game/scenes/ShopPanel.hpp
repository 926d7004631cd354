#pragma once
// The in-match shop's panel and the match screen's control that opens it, for every match scene.

#include "engine/core/Scene.hpp"

namespace eng {
class Button;
}

namespace mergeduel {

class Shop;
class UIManager;

// The panel "Main_Shop" under the overlay root `root` (from kit::PopupRoot), hidden until the navigator
// opens it.
Shop* BuildShopPanel(eng::Scene& scene, eng::GameObject* root, UIManager& ui);

// The "ShopButton" control under `canvas`: anchored and placed like kit::Rect, it opens the shop.
// `isPlayer`: whose shop; with two people the press is that side's input.
eng::Button* BuildShopControl(eng::Scene& scene, eng::GameObject* canvas, eng::Vec2 anchor, eng::Vec2 pos,
                              bool isPlayer = true);

}  // namespace mergeduel
