#include "game/ui/Button_Text_Image.hpp"

#include "engine/audio/AudioManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace mergeduel {

void Button_Text_Image::Awake() {
  if (!button) return;
  // Captures nothing, so it stays harmless if this component goes before its button.
  button->AddListener([] { eng::AudioManager::Get().Play("Pop sound 1", 1.0f); });
  // The press shows in this component's colours, not in the button's own darken-and-squeeze.
  button->pressedLook = false;
  button->onPressedChanged.AddListener([self = eng::Weak<Button_Text_Image>(this)](bool held) {
    if (Button_Text_Image* b = self.get()) held ? b->ColorChange() : b->ColorChangeReset();
  });
}

// Hidden buttons come back in their normal look.
void Button_Text_Image::OnDisable() { ColorChangeReset(); }

void Button_Text_Image::push() {
  if (button) button->Click();
  ColorChange();
}

void Button_Text_Image::ColorChange() { ShowColor(1); }

void Button_Text_Image::ColorChangeReset() { ShowColor(0); }

void Button_Text_Image::ShowColor(std::size_t entry) {
  if (!IsColorChange || entry >= Color32s.size()) return;
  const eng::Color c = Color32s[entry].ToColor();
  if (Outline) Outline->outlineColor = c;
  if (IsText && text) text->color = c;
}

}  // namespace mergeduel
