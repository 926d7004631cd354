#pragma once
// Tweens of interface values, on top of Tweens::To. Each sets the component as its target (so
// Tweens::KillTweensOf(&image) stops them) and its object as owner (so they die with it); a tween whose
// component is gone on its own does nothing. Material tweens target the material, which images share.

#include <memory>
#include <string>

#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng::Tweens {

namespace detail_ui {
template <typename T, typename V, typename Get, typename Set>
Tween Of(T& component, V end, float duration, Get get, Set set) {
  Weak<T> weak(&component);
  Tween t =
      To(TweenGetter<V>([weak, get]() { return weak ? get(*weak.get()) : V{}; }), TweenSetter<V>([weak, set](V v) {
           if (weak) set(*weak.get(), v);
         }),
         end, duration);
  t.SetTarget(&component).SetOwner(&component.gameObject());
  return t;
}
}  // namespace detail_ui

inline Tween AnchorPos(RectTransform& rt, Vec2 end, float duration) {
  return detail_ui::Of(
      rt, end, duration, [](RectTransform& r) { return r.anchoredPosition; },
      [](RectTransform& r, Vec2 v) { r.anchoredPosition = v; });
}
inline Tween AnchorPosX(RectTransform& rt, float end, float duration) {
  return detail_ui::Of(
      rt, end, duration, [](RectTransform& r) { return r.anchoredPosition.x; },
      [](RectTransform& r, float v) { r.anchoredPosition.x = v; });
}
inline Tween AnchorPosY(RectTransform& rt, float end, float duration) {
  return detail_ui::Of(
      rt, end, duration, [](RectTransform& r) { return r.anchoredPosition.y; },
      [](RectTransform& r, float v) { r.anchoredPosition.y = v; });
}
inline Tween SizeDelta(RectTransform& rt, Vec2 end, float duration) {
  return detail_ui::Of(
      rt, end, duration, [](RectTransform& r) { return r.sizeDelta; },
      [](RectTransform& r, Vec2 v) { r.sizeDelta = v; });
}

// Images and text alike.
inline Tween ColorTo(Graphic& g, Color end, float duration) {
  return detail_ui::Of(
      g, end, duration, [](Graphic& x) { return x.color; }, [](Graphic& x, Color v) { x.color = v; });
}
inline Tween Fade(Graphic& g, float alpha, float duration) {
  return detail_ui::Of(
      g, alpha, duration, [](Graphic& x) { return x.color.a; }, [](Graphic& x, float v) { x.color.a = v; });
}
inline Tween Fade(CanvasGroup& group, float alpha, float duration) {
  return detail_ui::Of(
      group, alpha, duration, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, float v) { x.alpha = v; });
}
inline Tween FillAmount(Image& image, float end, float duration) {
  return detail_ui::Of(
      image, end, duration, [](Image& x) { return x.fillAmount; }, [](Image& x, float v) { x.fillAmount = v; });
}

// A named float of a material (for example "_FadeAmount"); `owner`, when given, ends it with that object.
inline Tween MaterialFloat(const std::shared_ptr<Material>& material, const std::string& name, float end,
                           float duration, GameObject* owner = nullptr) {
  std::weak_ptr<Material> weak = material;
  Tween t = To(TweenGetter<float>([weak, name]() {
                 auto m = weak.lock();
                 return m ? m->GetFloat(name) : 0.0f;
               }),
               TweenSetter<float>([weak, name](float v) {
                 if (auto m = weak.lock()) m->SetFloat(name, v);
               }),
               end, duration);
  t.SetTarget(material.get());
  if (owner) t.SetOwner(owner);
  return t;
}

}  // namespace eng::Tweens
