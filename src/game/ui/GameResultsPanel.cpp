/*
 * Shows or hides a result banner together with its linked objects. Show looks up the parts if
 * needed, drops the running animation, switches everything on, sets caption and picture, and then
 * builds a new sequence from a fixed start pose. A win pops up in place with a shake; a loss falls
 * in from above while it straightens. Hide only switches the objects off.
 */
#include "game/ui/GameResultsPanel.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiTweens.hpp"

namespace mergeduel {

void GameResultsPanel::Awake() { Bind(); }

void GameResultsPanel::Bind() {
  // Awake, Show and Hide all come through here, so whichever runs first does the lookup and the
  // later calls return at once.
  if (bound_) return;
  bound_ = true;
  rectTransform = GetComponent<eng::RectTransform>();
  image = GetComponent<eng::RoundedImage>();
  resultLabel = nullptr;
  // The search starts at the children, so a text on the banner's own object is not considered; the
  // first child that yields one wins.
  for (eng::GameObject* child : gameObject().children()) {
    if (resultLabel) break;
    resultLabel = child->GetComponentInChildren<eng::Text>(true);
  }
}

void GameResultsPanel::SetShown(bool shown) {
  if (__gameObject) __gameObject->SetActive(shown);
  gameObject().SetActive(shown);
  for (eng::GameObject* g : etc) {
    if (g) g->SetActive(shown);
  }
}

void GameResultsPanel::Show(bool isWin) {
  Bind();
  // A banner shown again starts over from its start pose.
  sequence_.Kill();
  sequence_ = eng::Tweens::CreateSequence();
  sequence_.SetOwner(&gameObject());
  SetShown(true);

  const std::size_t picture = isWin ? 0 : 1;
  if (resultLabel) resultLabel->text = isWin ? winLabel : "LOSE";
  // With too few pictures, or none, the image keeps the sprite it has.
  if (image && picture < Images.size()) image->sprite = Images[picture];

  eng::Transform& t = transform();
  if (isWin) {
    if (rectTransform) rectTransform->anchoredPosition = {0.0f, 0.0f};
    t.SetLocalScale(0.1f);
    t.SetLocalRotation(0.0f);
    sequence_.Append(eng::Tweens::Scale(t, 1.0f, 0.3f).SetEase(eng::Ease::OutBack));
    sequence_.Join(eng::Tweens::PunchRotation(t, 30.0f, 0.3f, 10, 0.5f));
  } else {
    if (rectTransform) rectTransform->anchoredPosition = {0.0f, 800.0f};
    t.SetLocalScale(0.1f);
    t.SetLocalRotation(45.0f);
    sequence_.Append(eng::Tweens::Scale(t, 1.0f, 0.5f).SetEase(eng::Ease::OutBack));
    sequence_.Join(eng::Tweens::Rotate(t, 0.0f, 0.5f));
    if (rectTransform) {
      // The drop takes 1 second while the joined scale and rotation take 0.5, so the banner is
      // upright and full size before it has finished bouncing.
      sequence_.Join(eng::Tweens::AnchorPosY(*rectTransform, 0.0f, 1.0f).SetEase(eng::Ease::OutBounce));
    }
  }
}

void GameResultsPanel::Hide() {
  Bind();
  SetShown(false);
}

}  // namespace mergeduel
