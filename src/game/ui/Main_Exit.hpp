#pragma once
// The leave-the-match dialog: its title drops in from above and its two buttons slide in from the sides;
// "stay" slides them out again and resumes the match, "leave" goes back to the lobby.

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class RectTransform;
}

namespace mergeduel {
class MasterImage;

class Main_Exit : public eng::Component {
 public:
  void Awake() override;
  void Start() override;
  void OnEnable() override;

  void OpenUI();
  void CloseUI();
  void SetToStartState();

  class MasterImage* MasterImage = nullptr;
  eng::RectTransform* Title = nullptr;
  eng::RectTransform* Button_N = nullptr;
  eng::RectTransform* Button_Y = nullptr;

 private:
  eng::Vec2 titleHome_;
  eng::Vec2 buttonNHome_;
  eng::Vec2 buttonYHome_;
};

}  // namespace mergeduel
