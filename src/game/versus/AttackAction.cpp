/*
 * SetImage puts one picture on show, and PlayEffect runs the panel's slide. PlayEffect first
 * places each part outside its resting point and activates it, then tweens bring it in, hold it
 * and take it out again. The hiding is done in completion callbacks, so the parts and the master
 * image must outlive their tweens. The master material stays open from the start of the effect
 * until the portrait's sequence completes.
 */
#include "game/versus/AttackAction.hpp"

#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/art/MasterImage.hpp"

namespace mergeduel {

void AttackAction::SetImage(int type) {
  for (eng::GameObject* g : ATKimages) g->SetActive(false);
  // Any number without a picture leaves them all hidden, and shownImage then gives -1.
  if (type < 0 || type > 6 || static_cast<std::size_t>(type) >= ATKimages.size()) return;
  ATKimages[static_cast<std::size_t>(type)]->SetActive(true);
  if (type >= 2 && type <= 5 && canvas) canvas->sortingOrder += 500;
}

int AttackAction::shownImage() const {
  for (std::size_t i = 0; i < ATKimages.size(); ++i) {
    if (ATKimages[i]->activeSelf()) return static_cast<int>(i);
  }
  return -1;
}

namespace {
// Slides a part to x (or x, y) and back out after a pause, hiding it at the end.
void SlideInAndOut(eng::RectTransform& part, float inX, float outX, float inDelay, eng::Ease inEase, float outDelay) {
  eng::RectTransform* p = &part;
  // The way out is created when the way in completes, so outDelay counts from the arrival. With
  // delays of 0.1 and 0.5 a strip takes 0.1 + 0.3 + 0.5 + 0.5 = 1.4 seconds in all.
  eng::Tweens::AnchorPosX(part, inX, 0.3f).SetDelay(inDelay).SetEase(inEase).OnComplete([p, outX, outDelay] {
    eng::Tweens::AnchorPosX(*p, outX, 0.5f).SetDelay(outDelay).OnComplete([p] { p->gameObject().SetActive(false); });
  });
}
}  // namespace

void AttackAction::PlayEffect() {
  if (!masterImage) return;
  auto* portrait = masterImage->gameObject().GetComponent<eng::RectTransform>();
  if (!portrait) return;
  masterImage->OpenMasterMaterial();
  // With fromRight set and a portrait 400 wide, the portrait starts at x = 400, rests at 120 and
  // leaves towards 2000. Without it the same numbers are negative.
  const float side = fromRight ? -1.0f : 1.0f;  // x of every position below
  const float pw = portrait->size().x;
  portrait->anchoredPosition = {-side * pw, portrait->anchoredPosition.y};
  portrait->transform().SetLocalScale(1.0f);
  portrait->gameObject().SetActive(true);

  if (BG) {
    // Both axes are offset, so the background comes in diagonally, and it leaves to the same
    // point.
    const eng::Vec2 away{-side * 5.0f * BG->size().x, -5.0f * BG->size().y};
    BG->anchoredPosition = away;
    BG->gameObject().SetActive(true);
    eng::RectTransform* bg = BG;
    eng::Tweens::AnchorPos(*BG, {0.0f, 0.0f}, 0.3f).SetEase(eng::Ease::OutBack).OnComplete([bg, away] {
      eng::Tweens::AnchorPos(*bg, away, 0.5f).SetDelay(0.7f).OnComplete([bg] { bg->gameObject().SetActive(false); });
    });
  }
  for (eng::RectTransform* strip : {Label, EffectGoj}) {
    if (!strip) continue;
    const float out = -side * 5.0f * strip->size().x;
    strip->anchoredPosition = {out, strip->anchoredPosition.y};
    strip->gameObject().SetActive(true);
    // The label rests in the centre, the effect strip on the side opposite the portrait: 189
    // against -120 when side is 1.
    SlideInAndOut(*strip, strip == Label ? 0.0f : side * 189.0f, out, 0.1f, eng::Ease::InOutBack, 0.5f);
  }

  eng::Transform& pt = portrait->transform();
  mergeduel::MasterImage* master = masterImage;
  eng::Sequence seq = eng::Tweens::CreateSequence();
  seq.SetOwner(&portrait->gameObject());
  seq.Append(eng::Tweens::AnchorPosX(*portrait, -side * 120.0f, 0.4f));
  seq.Join(eng::Tweens::Scale(pt, 1.0f, 0.5f));
  seq.AppendInterval(0.3f);
  seq.Append(eng::Tweens::AnchorPosX(*portrait, -side * 5.0f * pw, 0.5f));
  seq.Join(eng::Tweens::Scale(pt, 0.5f, 0.5f));
  seq.OnComplete([master, portrait] {
    master->CloseMasterMaterial();
    portrait->gameObject().SetActive(false);
  });
}

}  // namespace mergeduel
