#pragma once
// The "WIN" / "LOSE" banner of one side of a versus match.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"

namespace eng {
class RectTransform;
class RoundedImage;
class Text;
}  // namespace eng

namespace mergeduel {

class GameResultsPanel : public eng::Component {
 public:
  void Awake() override;

  void Show(bool isWin);
  void Hide();

  eng::GameObject* __gameObject = nullptr;

 private:
  eng::RectTransform* rectTransform = nullptr;
  eng::RoundedImage* image = nullptr;
  eng::Text* resultLabel = nullptr;

 public:
  // 0: the win picture, 1: the lose picture.
  std::vector<std::shared_ptr<eng::Sprite>> Images;
  std::vector<eng::GameObject*> etc;
  // What the banner says over a board that won ("WIN"; between two people, which side won).
  std::string winLabel = "WIN";

 private:
  // Takes the banner's own parts; also on the first Show of a banner that was never active.
  void Bind();
  void SetShown(bool shown);
  bool bound_ = false;
  eng::Sequence sequence_;
};

}  // namespace mergeduel
