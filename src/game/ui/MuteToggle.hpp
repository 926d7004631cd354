#pragma once
// The mute control on screen: shows whether the sound is muted (by M or by itself) and flips it when pressed.
// The choice itself lives with the other sound choices (game/sound/SoundSettings.hpp).

#include <memory>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Sprite.hpp"

namespace eng {
class Image;
class RoundedImage;
}  // namespace eng

namespace mergeduel {

class MuteToggle : public eng::Component {
 public:
  void Start() override;
  void Update() override;

  eng::Image* Icon = nullptr;
  eng::RoundedImage* Fill = nullptr;
  std::shared_ptr<eng::Sprite> OnSprite;
  std::shared_ptr<eng::Sprite> OffSprite;
  eng::Color OnColor = eng::Color::White();
  eng::Color OffColor = eng::Color::White();

  // What the control shows now: true while it shows the muted look.
  bool showsMuted() const { return shown_ == 1; }

 private:
  int shown_ = -1;  // -1 until the first refresh, then 0 or 1
};

}  // namespace mergeduel
