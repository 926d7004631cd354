#pragma once
// Internal to the tween module: one tween's settings and playback state, shared by Tween.cpp and
// TweenSystem.cpp. Nothing outside src/engine/tween should include this.

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/tween/Tween.hpp"

namespace eng::detail {

template <typename T>
struct Channel {
  TweenGetter<T> get;
  TweenSetter<T> set;
  T start{};
  T end{};
};

struct Punch {
  TweenGetter<float> get;
  TweenSetter<float> set;
  float start = 0.0f;
  float amount = 0.0f;
  int vibrato = 10;
  float elasticity = 1.0f;
};

struct SequenceItem {
  double at = 0.0;
  double span = 0.0;       // the nested tween's delay plus all its loops
  std::uint32_t slot = 0;  // nested tween, when id != 0
  std::uint64_t id = 0;
  TweenCallback callback;
  double applied = kNever;  // local time last handed to the nested tween (clamped to 0..span, -1 before)
  bool fired = false;       // callback, this loop

  static constexpr double kNever = -2.0;
};

struct SequenceData {
  std::vector<SequenceItem> items;
  double joinAt = 0.0;
  double lastTime = 0.0;  // timeline position last applied
};

using Payload = std::variant<std::monostate, Channel<float>, Channel<Vec2>, Channel<Color>, Punch, SequenceData>;

struct TweenCore {
  std::uint64_t id = 0;  // 0: free slot
  std::uint32_t slot = 0;
  Payload payload;

  // Settings.
  Ease ease = Ease::OutQuad;
  double delay = 0.0;
  double duration = 0.0;  // one loop
  int loops = 1;          // -1: forever
  LoopType loopType = LoopType::Restart;
  bool relative = false;
  bool unscaled = false;
  const void* target = nullptr;
  Weak<GameObject> owner;
  bool hasOwner = false;
  TweenCallback onComplete;
  TweenCallback onUpdate;

  // Playback.
  double elapsed = 0.0;  // top-level tweens: time since creation, delay included
  int loop = -1;         // loop last applied
  bool touched = false;  // has been played at least once (even inside its delay)
  bool started = false;  // delay over, start value captured
  bool completeFired = false;
  bool killed = false;
  bool nested = false;
  std::uint32_t parentSlot = 0;
  std::uint64_t parentId = 0;

  bool ownerGone() const { return hasOwner && !owner; }
  bool isSequence() const { return std::holds_alternative<SequenceData>(payload); }
  // Delay plus every loop; only meaningful for finite loops.
  double span() const { return delay + duration * (loops > 0 ? loops : 1); }
};

}  // namespace eng::detail
