#pragma once
// The player's picture and the high score of the current mode (between two people, the tally of wins per
// board), refreshed twice a second and whenever it shows again. Between two people the picture is that of
// the board whose leave dialog or shop is open.

#include "engine/core/Object.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace mergeduel {

class HighScore : public eng::Component {
 public:
  // Until the first refresh has a picture to show, the image shows nothing rather than a blank square.
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  eng::Image* Image = nullptr;
  eng::Text* HighScoreText = nullptr;
  // Optional: the caption over the number. A duel's best is kept per opponent level and merge rule, so in a
  // duel it names them, and caption and number stay empty until there is a best.
  eng::Text* Caption = nullptr;
  // On the in-match shop: the side is the one whose Shop opened it, not the one who paused.
  bool ForShop = false;

 private:
  float time = 0.1f;
  float Ttime = 0.5f;
};

}  // namespace mergeduel
