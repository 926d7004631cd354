#pragma once
// A button's click sound and its two looks: the outline (and, if asked, the caption) switches between a
// normal colour (entry 0) and a pressed colour (entry 1): pressed while a touch holds the button, normal when
// it lets go or slides off. The shops also use `image` as the price mark of their entries and take over the
// click handlers.

#include <vector>

#include "engine/core/Object.hpp"
#include "game/art/Palette.hpp"

namespace eng {
class Button;
class RoundedImage;
class Text;
}  // namespace eng

namespace mergeduel {

class Button_Text_Image : public eng::Component {
 public:
  // The click sound goes on in the creation step, so that a shop refreshing its entries in its start step
  // always finds it there and replaces it, whatever order the start steps run in.
  void Awake() override;
  void OnDisable() override;

  // Clicks the button from code (like a touch: not while it is switched off or not interactable), then
  // shows the pressed colours.
  void push();
  void ColorChange();
  void ColorChangeReset();

  eng::Button* button = nullptr;
  std::vector<mergeduel::Rgba8> Color32s;  // 0: normal, 1: pressed
  eng::RoundedImage* Outline = nullptr;
  eng::Text* text = nullptr;
  eng::RoundedImage* image = nullptr;  // not used here; the shops' price mark
  bool IsColorChange = true;
  bool IsText = false;

 private:
  void ShowColor(std::size_t entry);
};

}  // namespace mergeduel
