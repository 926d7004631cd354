#include "engine/ui/FocusNavigator.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/UiSpace.hpp"

namespace eng {

namespace {

// Over every panel, whatever layer a scene gives its own (a duel's overlay panels lie above its effects).
constexpr int kRingLayer = std::numeric_limits<int>::max();
constexpr float kRingMargin = 14.0f;  // reference units round the control
constexpr float kSliderStep = 0.1f;   // of a slider's range, per press

bool Pressed(const InputSystem& in, SDL_Keycode key, SDL_GameControllerButton pad) {
  return in.GetKeyDown(key) || in.GetPadButtonDown(pad);
}

Vec2 Centre(UiBehaviour& b) { return b.gameObject().GetComponent<RectTransform>()->ScreenCenter(); }

}  // namespace

std::vector<UiBehaviour*> FocusNavigator::Candidates(Scene& scene) {
  std::vector<UiBehaviour*> out;
  for (const auto& o : scene.objects()) {
    if (o->destroyRequested() || !o->activeInHierarchy() || !o->GetComponent<RectTransform>()) continue;
    UiBehaviour* b = o->GetComponent<Button>();
    if (!b) b = o->GetComponent<Slider>();
    if (!b || !b->isActiveAndEnabled()) continue;
    const Vec2 c = Centre(*b);
    if (c.x < 0 || c.y < 0 || c.x >= static_cast<float>(Screen::width()) ||
        c.y >= static_cast<float>(Screen::height())) {
      continue;
    }
    if (EventSystem::HandlerAt(c) == b) out.push_back(b);
  }
  // Rows of controls read left to right: centres within a few pixels of height share a row.
  const float row = 8.0f * std::max(0.05f, ui::CanvasScale());
  std::stable_sort(out.begin(), out.end(), [row](UiBehaviour* a, UiBehaviour* b) {
    const Vec2 ca = Centre(*a), cb = Centre(*b);
    if (std::fabs(ca.y - cb.y) > row) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  return out;
}

void FocusNavigator::Start() {
  GameObject* layer = gameObject().scene().CreateObject("FocusRingCanvas");
  layer->AddComponent<Canvas>()->sortingOrder = kRingLayer;
  layer->AddComponent<RectTransform>()->Stretch();
  GameObject* ring = gameObject().scene().CreateObject("FocusRing", layer);
  ring_ = ring->AddComponent<RectTransform>();
  ring_->SetAnchors({0, 0}, {0, 0});
  ring_->pivot = {0, 0};
  auto* look = ring->AddComponent<RoundedImage>();
  look->color = ringColor.WithAlpha(0.22f);  // a faint glow inside the ring
  look->outlineColor = ringColor;
  look->outlineWidth = 14.0f;
  look->cornerRadius = 40.0f;
  look->raycastTarget = false;
  ring->SetActive(false);
}

void FocusNavigator::ShowRing(bool show) {
  UiBehaviour* target = focused_.get();
  show = show && target;
  if (ring_) ring_->gameObject().SetActive(show);
  if (!show) return;
  const Rect r = target->gameObject().GetComponent<RectTransform>()->ReferenceRect();
  ring_->anchoredPosition = {r.x - kRingMargin, r.y - kRingMargin};
  ring_->sizeDelta = {r.width + 2 * kRingMargin, r.height + 2 * kRingMargin};
}

void FocusNavigator::Move(Vec2 d, const std::vector<UiBehaviour*>& candidates) {
  UiBehaviour* from = focused_.get();
  if (!from) return;
  const Vec2 c = Centre(*from);
  UiBehaviour* best = nullptr;
  float bestScore = 0.0f;
  for (UiBehaviour* b : candidates) {
    if (b == from) continue;
    const Vec2 v = Centre(*b) - c;
    const float along = v.x * d.x + v.y * d.y;
    if (along <= 1.0f) continue;
    const float across = std::fabs(v.x * d.y - v.y * d.x);
    const float score = along + 2.0f * across;  // straight ahead before off to the side
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  if (best) focused_ = best;
}

void FocusNavigator::Update() {
  InputSystem* in = InputSystem::TryGet();
  if (!in) return;
  if (suspended && suspended()) {
    ShowRing(false);
    return;
  }
  if (in->pointerDown()) in->SetNavigatingByKeys(false);

  const bool shift = in->GetKey(SDLK_LSHIFT) || in->GetKey(SDLK_RSHIFT);
  const bool tab = in->GetKeyDown(SDLK_TAB);
  const bool left = Pressed(*in, SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  const bool right = Pressed(*in, SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  const bool up = Pressed(*in, SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP);
  const bool down = Pressed(*in, SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  const bool press = in->GetKeyDown(SDLK_RETURN) || in->GetKeyDown(SDLK_KP_ENTER) || in->GetKeyDown(SDLK_SPACE) ||
                     in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_A);
  const bool any = tab || left || right || up || down || press;
  if (!any && !in->navigatingByKeys()) {
    ShowRing(false);
    return;
  }

  const std::vector<UiBehaviour*> candidates = Candidates(gameObject().scene());
  const bool valid = std::find(candidates.begin(), candidates.end(), focused_.get()) != candidates.end();
  if (!valid) {
    // First use of the keys, or the focused control went away (its panel closed, another covers it).
    focused_ = candidates.empty() ? nullptr : candidates.front();
    if (any) in->SetNavigatingByKeys(true);
    ShowRing(true);
    return;
  }
  in->SetNavigatingByKeys(true);
  auto* slider = dynamic_cast<Slider*>(focused_.get());
  if (tab) {
    const auto at = std::find(candidates.begin(), candidates.end(), focused_.get()) - candidates.begin();
    const auto n = static_cast<std::ptrdiff_t>(candidates.size());
    focused_ = candidates[static_cast<std::size_t>((at + (shift ? n - 1 : 1)) % n)];
  } else if (slider && (left || right)) {
    slider->SetNormalizedValue(slider->normalizedValue() + (right ? kSliderStep : -kSliderStep));
  } else if (left || right || up || down) {
    // Screen pixels: y grows downwards.
    Move({left ? -1.0f : right ? 1.0f : 0.0f, up ? -1.0f : down ? 1.0f : 0.0f}, candidates);
  } else if (press) {
    if (auto* button = dynamic_cast<Button*>(focused_.get())) button->Click();
  }
  ShowRing(true);
}

}  // namespace eng
