/*
 * Builds tweens and sequences and edits them through handles. A factory takes a slot from
 * TweenSystem, fills it with a payload and timing, and returns a handle that holds just the slot
 * and id. Each setter looks the slot up again, so it does nothing once the tween is dead. Sequence
 * methods turn tweens and callbacks into timed items and stretch the sequence's duration to cover
 * them. The playing itself is done by TweenSystem, which reads what is stored here.
 */
#include "engine/tween/Tween.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/Log.hpp"
#include "engine/tween/internal/TweenCore.hpp"

namespace eng {

using detail::Channel;
using detail::Punch;
using detail::SequenceData;
using detail::SequenceItem;
using detail::TweenCore;

// ---- Tween ----

Tween::Tween(const TweenCore& core) : slot_(core.slot), id_(core.id) {}

// Uses Find, not Get, so a handle that outlives the system resolves to null instead of throwing.
// Resolve also returns null for a tween that is killed but whose slot has not been swept yet.
TweenCore* Tween::core() const {
  if (id_ == 0) return nullptr;
  TweenSystem* s = TweenSystem::Find();
  return s ? s->Resolve(slot_, id_) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenCore* c = core()) c->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TweenCore* c = core()) {
    // Nesting copied the child's span into the sequence's item, so a delay changed now would no
    // longer match the timeline. SetLoops refuses for the same reason.
    if (c->nested) {
      Log::Warn("tween: set the delay before adding the tween to a sequence");
    } else {
      c->delay = std::max(0.0f, seconds);
    }
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenCore* c = core()) {
    if (c->nested) {
      Log::Warn("tween: set the loops before adding the tween to a sequence");
    } else {
      // -5 becomes -1, 0 becomes 1 and 3 stays 3, so later code can take a negative count as
      // endless and never meets zero.
      c->loops = loops < 0 ? -1 : std::max(loops, 1);
      c->loopType = type;
    }
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (TweenCore* c = core()) c->relative = relative;
  return *this;
}

Tween& Tween::SetTarget(const void* target) {
  if (TweenCore* c = core()) c->target = target;
  return *this;
}

Tween& Tween::SetOwner(GameObject* owner) {
  if (TweenCore* c = core()) {
    c->owner = owner;
    // Kept apart from `owner` because a scene unload kills tweens by this flag; passing null
    // clears it and lets the tween outlive the scene.
    c->hasOwner = owner != nullptr;
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (TweenCore* c = core()) c->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(TweenCallback fn) {
  if (TweenCore* c = core()) c->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(TweenCallback fn) {
  if (TweenCore* c = core()) c->onUpdate = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (TweenCore* c = core()) TweenSystem::Get().Kill(*c, complete);
}

void Tween::Complete() { Kill(true); }

bool Tween::IsActive() const { return core() != nullptr; }

// A duration of 0.5 with 3 loops gives 1.5. For a sequence, the length is that of the items added
// so far.
float Tween::Duration(bool includeLoops) const {
  const TweenCore* c = core();
  if (!c) return 0.0f;
  if (!includeLoops) return static_cast<float>(c->duration);
  if (c->loops < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(c->duration * c->loops);
}

// ---- Sequence ----

Sequence& Sequence::Add(double at, Tween tween, bool setsJoinPoint) {
  TweenCore* s = core();
  TweenCore* child = tween.core();
  if (!s || !child || !s->isSequence()) return *this;
  // Must come before the span is read: Nest cuts an endless child to one loop, and without that
  // the span would have no finite length. It also refuses a child that is already nested or has
  // played.
  if (!TweenSystem::Get().Nest(*s, *child)) return *this;
  SequenceItem item;
  item.at = std::max(0.0, at);
  // A copy, so a child sequence must have all its items before it is added; later ones would not
  // widen this slot in the parent.
  item.span = child->span();
  item.slot = child->slot;
  // Slot and id, not a pointer: if the child is killed meanwhile, Resolve returns null and
  // playback skips the item.
  item.id = child->id;
  auto& data = std::get<SequenceData>(s->payload);
  if (setsJoinPoint) data.joinAt = item.at;
  s->duration = std::max(s->duration, item.at + item.span);
  data.items.push_back(std::move(item));
  return *this;
}

// Append of a 1 s tween and then a 2 s tween places them at 0 and 1 and leaves the join point at
// 1, so a following Join also starts at 1.
Sequence& Sequence::Append(Tween tween) {
  const TweenCore* s = core();
  return s ? Add(s->duration, tween, true) : *this;
}

Sequence& Sequence::Join(Tween tween) {
  const TweenCore* s = core();
  if (!s || !s->isSequence()) return *this;
  return Add(std::get<SequenceData>(s->payload).joinAt, tween, true);
}

Sequence& Sequence::Insert(float at, Tween tween) { return Add(at, tween, true); }

Sequence& Sequence::AppendInterval(float seconds) {
  TweenCore* s = core();
  if (!s || !s->isSequence()) return *this;
  // Tweens get this check in Nest; intervals and callbacks do not pass through it, so they test
  // here.
  if (s->touched) {
    Log::Warn("tween: a sequence takes no more items once it has played");
    return *this;
  }
  // Set before the duration grows, so a Join after the interval starts together with it: at
  // duration 2, an interval of 1 joins at 2 and ends at 3.
  std::get<SequenceData>(s->payload).joinAt = s->duration;
  s->duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
  const TweenCore* s = core();
  return s ? InsertCallback(static_cast<float>(s->duration), std::move(fn)) : *this;
}

// The join point is left alone, so a Join after a callback still lines up with the last tween or
// interval. Playback recognises a callback item by its id of 0.
Sequence& Sequence::InsertCallback(float at, TweenCallback fn) {
  TweenCore* s = core();
  if (!s || !s->isSequence()) return *this;
  if (s->touched) {
    Log::Warn("tween: a sequence takes no more items once it has played");
    return *this;
  }
  SequenceItem item;
  item.at = std::max(0.0f, at);
  item.callback = std::move(fn);
  s->duration = std::max(s->duration, item.at);
  std::get<SequenceData>(s->payload).items.push_back(std::move(item));
  return *this;
}

// ---- factories ----

namespace Tweens {

namespace {

template <typename T>
Tween MakeChannel(TweenGetter<T> get, TweenSetter<T> set, T end, float duration) {
  TweenSystem& sys = TweenSystem::Get();
  // Checked before Create, so a refused tween takes no slot and the caller gets an empty handle.
  if (!get || !set) {
    Log::Warn("tween: a tween needs both a getter and a setter");
    return {};
  }
  TweenCore& c = sys.Create();
  // T{} holds the place of the start value, which Goto reads through the getter once the delay is
  // over.
  c.payload = Channel<T>{std::move(get), std::move(set), T{}, end};
  c.duration = std::max(0.0f, duration);
  return Tween(c);
}

// The accessors hold a bare Transform pointer. Setting the owner is what ends them: TweenSystem
// kills the tween when the owner is gone, before calling them again.
Tween ForTransform(Tween t, Transform& transform) { return t.SetTarget(&transform).SetOwner(&transform.gameObject()); }

}  // namespace

Tween To(TweenGetter<float> get, TweenSetter<float> set, float end, float duration) {
  return MakeChannel<float>(std::move(get), std::move(set), end, duration);
}

Tween To(TweenGetter<Vec2> get, TweenSetter<Vec2> set, Vec2 end, float duration) {
  return MakeChannel<Vec2>(std::move(get), std::move(set), end, duration);
}

Tween To(TweenGetter<Color> get, TweenSetter<Color> set, Color end, float duration) {
  return MakeChannel<Color>(std::move(get), std::move(set), end, duration);
}

Tween Virtual(float from, float to, float duration, TweenSetter<float> onValue) {
  // No owner or target is set, so whatever `onValue` refers to must outlive the tween unless the
  // caller adds an owner.
  return MakeChannel<float>([from] { return from; }, std::move(onValue), to, duration);
}

// The call rides on onComplete, so completing the tween early runs `fn` at once, while a plain
// kill drops it.
Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale) {
  TweenCore& c = TweenSystem::Get().Create();
  c.delay = std::max(0.0f, delay);
  c.unscaled = ignoreTimeScale;
  c.onComplete = std::move(fn);
  return Tween(c);
}

Tween Move(Transform& transform, Vec2 end, float duration) {
  Transform* t = &transform;
  return ForTransform(To([t] { return t->position(); }, [t](Vec2 p) { t->SetPosition(p); }, end, duration), *t);
}

Tween MoveLocal(Transform& transform, Vec2 end, float duration) {
  Transform* t = &transform;
  return ForTransform(To([t] { return t->localPosition(); }, [t](Vec2 p) { t->SetLocalPosition(p); }, end, duration),
                      *t);
}

Tween Scale(Transform& transform, Vec2 end, float duration) {
  Transform* t = &transform;
  return ForTransform(To([t] { return t->localScale(); }, [t](Vec2 s) { t->SetLocalScale(s); }, end, duration), *t);
}

Tween Scale(Transform& transform, float end, float duration) { return Scale(transform, Vec2{end, end}, duration); }

Tween Rotate(Transform& transform, float degrees, float duration) {
  Transform* t = &transform;
  return ForTransform(
      To([t] { return t->localRotation(); }, [t](float r) { t->SetLocalRotation(r); }, degrees, duration), *t);
}

Tween PunchRotation(Transform& transform, float punchDegrees, float duration, int vibrato, float elasticity) {
  Transform* t = &transform;
  TweenCore& c = TweenSystem::Get().Create();
  Punch p;
  p.get = [t] { return t->localRotation(); };
  p.set = [t](float r) { t->SetLocalRotation(r); };
  p.amount = punchDegrees;
  // With 0 oscillations the sine in PunchAt would stay at 0 and nothing would move. For 10
  // degrees, vibrato 1 and elasticity 0.5, a quarter of the way gives 10 * 0.75 = 7.5 and three
  // quarters gives -10 * 0.5 * 0.25 = -1.25.
  p.vibrato = std::max(vibrato, 1);
  p.elasticity = Clamp01(elasticity);
  c.payload = std::move(p);
  c.duration = std::max(0.0f, duration);
  c.ease = Ease::Linear;  // the swing has its own shape
  return ForTransform(Tween(c), *t);
}

Sequence CreateSequence() {
  TweenSystem& sys = TweenSystem::Get();
  TweenCore& c = sys.Create();
  // The list may be a recycled one; Sweep hands it back when the sequence's slot is freed.
  c.payload = SequenceData{sys.TakeItemList()};
  c.ease = Ease::Linear;  // items keep their own timing unless the whole is eased on purpose
  return Sequence(c);
}

int KillTweensOf(const void* target, bool complete) { return TweenSystem::Get().KillTweensOf(target, complete); }

// Nested tweens are not counted, since killing their sequence takes them along.
int KillAll(bool complete) { return TweenSystem::Get().KillAll(complete); }

}  // namespace Tweens

}  // namespace eng
