#pragma once
// Tweens in the manner of DOTween: a value goes from wherever it is when the tween starts (after its delay)
// to an end value over a duration, through a getter and a setter. Tweens loop, chain into sequences, and
// die with their owner object. A handle is a cheap copy; a handle to a dead tween does nothing.

#include <cstdint>

#include "engine/core/InlineFunction.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/TweenSystem.hpp"

namespace eng {

enum class LoopType { Restart, Yoyo };

// What tweens call: kept inside the tween's slot, so making and ending tweens costs no heap call once the
// system has room for as many as play at once. Captures of up to 48 bytes fit.
using TweenCallback = InlineFunction<void()>;
template <typename T>
using TweenGetter = InlineFunction<T()>;
template <typename T>
using TweenSetter = InlineFunction<void(T)>;

class Tween {
 public:
  Tween() = default;
  explicit Tween(const detail::TweenCore& core);

  Tween& SetEase(Ease ease);
  // Seconds before the tween starts (once, not before every loop). Set it before nesting in a sequence.
  Tween& SetDelay(float seconds);
  // -1 loops forever; 0 counts as 1. Set it before nesting in a sequence (nested tweens loop finitely).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetTarget(const void* target);
  // Killed silently once `owner` is destroyed (also when its scene unloads).
  Tween& SetOwner(GameObject* owner);
  // Plays on unscaled frame time. Ignored for tweens nested in a sequence.
  Tween& SetUnscaled(bool unscaled = true);
  // Runs once, after the last loop (a nested tween: every time its sequence plays it through).
  Tween& OnComplete(TweenCallback fn);
  // Runs after every update that applied a value.
  Tween& OnUpdate(TweenCallback fn);

  // Stops the tween where it is, or (complete) jumps it to its end and runs OnComplete first.
  void Kill(bool complete = false);
  // Jumps to the end (an endless tween: the end of its current loop), runs OnComplete, kills it.
  void Complete();
  bool IsActive() const;
  // One loop's length, or all loops (infinity for endless); the delay is not included. 0 when dead.
  float Duration(bool includeLoops = true) const;
  std::uint64_t id() const { return id_; }
  bool operator==(const Tween&) const = default;

 protected:
  friend class Sequence;
  detail::TweenCore* core() const;

 private:
  std::uint32_t slot_ = 0;
  std::uint64_t id_ = 0;
};

// A timeline of tweens, intervals and callbacks, played as one tween. Build it in the frame it was made:
// once it has played, it no longer accepts items. Nested tweens are played by the sequence only.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(const detail::TweenCore& core) : Tween(core) {}

  // At the current end of the timeline.
  Sequence& Append(Tween tween);
  // At the same time as the item added last by Append, Join, Insert or AppendInterval.
  Sequence& Join(Tween tween);
  Sequence& Insert(float at, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(TweenCallback fn);
  Sequence& InsertCallback(float at, TweenCallback fn);

  // The Tween setters again, returning the sequence so building can go on in one chain.
  Sequence& SetEase(Ease ease) {
    Tween::SetEase(ease);
    return *this;
  }
  Sequence& SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
  }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
    Tween::SetLoops(loops, type);
    return *this;
  }
  Sequence& SetTarget(const void* target) {
    Tween::SetTarget(target);
    return *this;
  }
  Sequence& SetOwner(GameObject* owner) {
    Tween::SetOwner(owner);
    return *this;
  }
  Sequence& SetUnscaled(bool unscaled = true) {
    Tween::SetUnscaled(unscaled);
    return *this;
  }
  Sequence& OnComplete(TweenCallback fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }
  Sequence& OnUpdate(TweenCallback fn) {
    Tween::OnUpdate(std::move(fn));
    return *this;
  }

 private:
  Sequence& Add(double at, Tween tween, bool setsJoinPoint);
};

namespace Tweens {

Tween To(TweenGetter<float> get, TweenSetter<float> set, float end, float duration);
Tween To(TweenGetter<Vec2> get, TweenSetter<Vec2> set, Vec2 end, float duration);
Tween To(TweenGetter<Color> get, TweenSetter<Color> set, Color end, float duration);
// A value from `from` to `to`, handed to `onValue` (nothing is read back).
Tween Virtual(float from, float to, float duration, TweenSetter<float> onValue);
// Calls `fn` after `delay` seconds; unscaled by default, as in the library we mirror.
Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale = true);

// Transform helpers: target = the transform, owner = its object.
Tween Move(Transform& transform, Vec2 end, float duration);       // world position
Tween MoveLocal(Transform& transform, Vec2 end, float duration);  // local position
Tween Scale(Transform& transform, Vec2 end, float duration);      // local scale
Tween Scale(Transform& transform, float end, float duration);
// Local rotation to `degrees`, numerically (from 350 to 10 turns back through 180).
Tween Rotate(Transform& transform, float degrees, float duration);
// Swings the local rotation about where it was: `vibrato` oscillations whose amplitude fades from
// `punchDegrees` to 0; elasticity 0..1 scales the swings to the other side. Ends exactly where it began.
Tween PunchRotation(Transform& transform, float punchDegrees, float duration, int vibrato = 10, float elasticity = 1);

Sequence CreateSequence();

int KillTweensOf(const void* target, bool complete = false);
int KillAll(bool complete = false);

}  // namespace Tweens

}  // namespace eng
