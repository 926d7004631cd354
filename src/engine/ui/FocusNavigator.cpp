#include "engine/ui/FocusNavigator.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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
Vec2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

// The stretch a rectangle covers along an axis (a unit vector): nearest and farthest.
std::pair<float, float> Span(const Rect& r, Vec2 axis) {
  const float x = axis.x >= 0.0f ? r.x : r.x + r.width;
  const float y = axis.y >= 0.0f ? r.y : r.y + r.height;
  const float near = x * axis.x + y * axis.y;
  return {near, near + r.width * std::fabs(axis.x) + r.height * std::fabs(axis.y)};
}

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
  // Canvas units, y up: the arrows' down is -y here.
  d.y = -d.y;
  const Vec2 side{-d.y, d.x};
  const Rect a = from->gameObject().GetComponent<RectTransform>()->ReferenceRect();
  UiBehaviour* best = nullptr;
  float bestScore = 0.0f;
  for (UiBehaviour* b : candidates) {
    if (b == from) continue;
    const Rect r = b->gameObject().GetComponent<RectTransform>()->ReferenceRect();
    if ((Centre(r) - Centre(a)).Dot(d) <= 1.0f) continue;  // only what lies that way
    // Edges, not centres: a row of small buttons under a wide one is nearer than the button under the row.
    const float ahead = std::max(0.0f, Span(r, d).first - Span(a, d).second);
    const auto sa = Span(a, side), sr = Span(r, side);
    const float gap = std::max({0.0f, sr.first - sa.second, sa.first - sr.second});
    const float aside = std::fabs((Centre(r) - Centre(a)).Dot(side));
    // Straight ahead before off to the side; among those ahead, the most nearly in line.
    const float score = ahead + 2.0f * gap + 0.25f * aside;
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
