#include "game/ui/MuteToggle.hpp"

#include "engine/audio/AudioManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/sound/SoundSettings.hpp"

namespace mergeduel {

void MuteToggle::Start() {
  if (auto* button = gameObject().GetComponent<eng::Button>()) button->AddListener([] { sound::ToggleMute(); });
  Update();
}

void MuteToggle::Update() {
  // M can flip the choice at any time; the control follows it within the frame.
  const int muted = eng::AudioManager::Get().muted() ? 1 : 0;
  if (muted == shown_) return;
  shown_ = muted;
  if (Icon) Icon->sprite = muted ? OffSprite : OnSprite;
  if (Fill) Fill->color = muted ? OffColor : OnColor;
}

}  // namespace mergeduel
