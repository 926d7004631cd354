#include "game/ui/GameStartEffect.hpp"

#include "engine/tween/Tween.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiTweens.hpp"

namespace mergeduel {

void GameStartEffect::Start() { ShowGameStartEffect(); }

void GameStartEffect::ShowGameStartEffect() {
  // The object may be gone by the time the fade ends.
  eng::Weak<eng::GameObject> self(&gameObject());
  auto hide = [self] {
    if (self) self->SetActive(false);
  };

  eng::Image* image = panel ? panel->GetComponent<eng::Image>() : nullptr;
  if (image) {
    image->color.a = 0.0f;
    eng::Tweens::Fade(*image, 1.0f, panelFadeDuration).OnComplete(hide);
  } else {
    // Nothing to fade; the effect still ends on time.
    eng::Tweens::Virtual(0.0f, 1.0f, panelFadeDuration, [](float) {}).SetOwner(&gameObject()).OnComplete(hide);
  }

  if (startText) {
    eng::Transform& t = startText->transform();
    t.SetLocalScale(0.0f);
    eng::Tweens::Scale(t, startTextMaxScale, textScaleDuration * 0.5f).SetLoops(2, eng::LoopType::Yoyo);
  }
}

}  // namespace mergeduel
