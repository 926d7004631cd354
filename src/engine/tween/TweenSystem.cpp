#include "engine/tween/TweenSystem.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.hpp"
#include "engine/tween/internal/TweenCore.hpp"

namespace eng {

using detail::Channel;
using detail::Punch;
using detail::SequenceData;
using detail::SequenceItem;
using detail::TweenCore;

namespace {

// Frame times are floats summed in doubles, durations are floats: positions this close to a loop's end
// count as the end, so a tween of N frames lands on its end value on frame N.
constexpr double kEps = 1e-5;

// Room a new sequence's item list starts with.
constexpr std::size_t kItemRoom = 8;

// Ids are unique across engines, so a handle kept from an earlier engine never finds a newer tween.
std::uint64_t g_nextId = 1;

// The callback may replace itself (OnComplete from inside OnComplete): keep whichever is newer.
void Call(TweenCallback& slot) {
  if (!slot) return;
  TweenCallback fn = std::move(slot);
  slot = nullptr;
  fn();
  if (!slot) slot = std::move(fn);
}

bool IsBackward(const TweenCore& c, int loop) { return c.loopType == LoopType::Yoyo && loop % 2 == 1; }

float Add(float a, float b) { return a + b; }
Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

template <typename T>
T ValueAt(const Channel<T>& ch, double pos, Ease ease) {
  if (pos <= 0.0) return ch.start;
  if (pos >= 1.0) return ch.end;
  return Lerp(ch.start, ch.end, Evaluate(ease, static_cast<float>(pos)));
}

float PunchAt(const Punch& p, double pos, Ease ease) {
  if (pos <= 0.0 || pos >= 1.0) return p.start;
  const float e = Evaluate(ease, static_cast<float>(pos));
  float swing = std::sin(2.0f * kPi * static_cast<float>(p.vibrato) * e);
  if (swing < 0.0f) swing *= p.elasticity;
  return p.start + p.amount * swing * (1.0f - e);
}

}  // namespace

TweenSystem::TweenSystem() { Reserve(kStartRoom); }

void TweenSystem::Reserve(int count) {
  const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
  if (slots_.size() >= want) return;
  slots_.reserve(want);
  roots_.reserve(want);
  dead_.reserve(want);
  freeing_.reserve(want);
  spareItemLists_.reserve(want);
  // New slots go under the free ones, lowest on top, so that slots are taken in the order they would be
  // made one at a time.
  std::vector<std::uint32_t> free;
  free.reserve(want);
  for (std::size_t s = want; s-- > slots_.size();) free.push_back(static_cast<std::uint32_t>(s));
  free.insert(free.end(), free_.begin(), free_.end());
  while (slots_.size() < want) slots_.push_back(std::make_unique<TweenCore>());
  free_ = std::move(free);
  // Sequences are a few of the tweens, of a few items each.
  while (spareItemLists_.size() < want / 4) {
    spareItemLists_.emplace_back();
    spareItemLists_.back().reserve(kItemRoom);
  }
}

TweenSystem::~TweenSystem() {
  // Captured state may call back into tweens while it goes: let it find an empty system.
  auto slots = std::move(slots_);
  slots_.clear();
  roots_.clear();
  dead_.clear();
  free_.clear();
}

TweenSystem* TweenSystem::Find() {
  Engine* e = Engine::TryGet();
  return e ? e->GetSystem<TweenSystem>() : nullptr;
}

TweenSystem& TweenSystem::Get() {
  TweenSystem* s = Find();
  if (!s) throw std::logic_error("tweens are not installed (InstallTweens)");
  return *s;
}

void InstallTweens(Engine& engine) {
  if (!engine.GetSystem<TweenSystem>()) engine.AddSystem<TweenSystem>(Phase::Late);
}

// ---- slots ----

TweenCore& TweenSystem::Create() {
  std::uint32_t slot = 0;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(std::make_unique<TweenCore>());
  }
  TweenCore& c = *slots_[slot];
  c.id = g_nextId++;
  c.slot = slot;
  c.ease = defaultEase;
  roots_.push_back(slot);
  return c;
}

TweenCore* TweenSystem::Resolve(std::uint32_t slot, std::uint64_t id) const {
  if (id == 0 || slot >= slots_.size()) return nullptr;
  TweenCore* c = slots_[slot].get();
  return (c->id == id && !c->killed) ? c : nullptr;
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  for (const auto& c : slots_) n += (c->id != 0 && !c->killed) ? 1 : 0;
  return n;
}

bool TweenSystem::Nest(TweenCore& sequence, TweenCore& child) {
  if (sequence.touched) {
    Log::Warn("tween: a sequence takes no more items once it has played");
    return false;
  }
  if (&sequence == &child || child.nested || child.touched) {
    Log::Warn("tween: a tween joins one sequence, before it has played");
    return false;
  }
  for (const TweenCore* p = &sequence; p && p->nested; p = Resolve(p->parentSlot, p->parentId)) {
    if (p->parentId == child.id) {
      Log::Warn("tween: a sequence cannot contain itself");
      return false;
    }
  }
  if (child.loops < 0) {
    Log::Warn("tween: an endless tween in a sequence plays one loop");
    child.loops = 1;
  }
  child.nested = true;
  child.parentSlot = sequence.slot;
  child.parentId = sequence.id;
  rootsDirty_ = true;
  return true;
}

std::vector<SequenceItem> TweenSystem::TakeItemList() {
  if (spareItemLists_.empty()) {
    std::vector<SequenceItem> items;
    items.reserve(kItemRoom);
    return items;
  }
  std::vector<SequenceItem> items = std::move(spareItemLists_.back());
  spareItemLists_.pop_back();
  return items;
}

// ---- killing ----

void TweenSystem::KillNow(TweenCore& c) {
  if (c.killed) return;
  c.killed = true;
  dead_.push_back(c.slot);
  if (auto* s = std::get_if<SequenceData>(&c.payload)) {
    for (const SequenceItem& it : s->items) {
      if (TweenCore* child = Resolve(it.slot, it.id)) KillNow(*child);
    }
  }
}

void TweenSystem::CompleteNow(TweenCore& c) {
  if (c.killed) return;
  if (c.ownerGone()) {
    KillNow(c);
    return;
  }
  if (!c.completeFired) {
    // An endless tween completes the loop it is in.
    const double end = c.loops > 0 ? c.span() : c.delay + c.duration * (std::max(c.loop, 0) + 1);
    c.elapsed = end;
    const bool done = Goto(c, end, true);
    if (c.killed) return;
    if (!done && !c.completeFired) {
      c.completeFired = true;
      Call(c.onComplete);
    }
  }
  KillNow(c);
}

void TweenSystem::Kill(TweenCore& c, bool complete) {
  if (complete) {
    CompleteNow(c);
  } else {
    KillNow(c);
  }
}

int TweenSystem::KillTweensOf(const void* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  // Tweens made by the callbacks this runs are not ours to kill.
  const std::size_t n = slots_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore& c = *slots_[i];
    if (c.id == 0 || c.killed || c.target != target) continue;
    ++count;
    Kill(c, complete);
  }
  return count;
}

int TweenSystem::KillAll(bool complete) {
  int count = 0;
  const std::size_t n = slots_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore& c = *slots_[i];
    if (c.id == 0 || c.killed || c.nested) continue;
    ++count;
    Kill(c, complete);
  }
  return count;
}

void TweenSystem::OnSceneUnloading(Scene&) {
  // Every owner lives in the scene that is going.
  for (auto& c : slots_) {
    if (c->id != 0 && !c->killed && c->hasOwner) KillNow(*c);
  }
}

// ---- playing ----

void TweenSystem::Frame(Engine&) {
  const float dt = Time::deltaTime();
  const float unscaledDt = Time::unscaledDeltaTime();
  // Tweens made during this pass start next frame.
  const std::size_t n = roots_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore& c = *slots_[roots_[i]];
    if (c.killed || c.nested) continue;
    if (c.ownerGone()) {
      KillNow(c);
      continue;
    }
    c.elapsed += c.unscaled ? unscaledDt : dt;
    if (Goto(c, c.elapsed, true)) KillNow(c);
  }
  Sweep();
}

void TweenSystem::Sweep() {
  while (!dead_.empty() || rootsDirty_) {
    rootsDirty_ = false;
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                                [this](std::uint32_t s) { return slots_[s]->killed || slots_[s]->nested; }),
                 roots_.end());
    std::swap(dead_, freeing_);
    for (std::uint32_t s : freeing_) {
      // Moved out first: destroying captured state may make or kill tweens, which then see a clean slot.
      TweenCore old = std::move(*slots_[s]);
      *slots_[s] = TweenCore{};
      free_.push_back(s);
      if (auto* seq = std::get_if<SequenceData>(&old.payload)) {
        seq->items.clear();
        spareItemLists_.push_back(std::move(seq->items));
      }
    }
    freeing_.clear();
  }
}

bool TweenSystem::Goto(TweenCore& c, double position, bool fire) {
  if (c.killed) return false;
  c.touched = true;
  if (position < c.delay) {
    if (c.started) Rewind(c);  // a sequence playing back over it
    return false;
  }
  if (!c.started) {
    // Start values are read now, when the tween really begins, not when it was made.
    c.started = true;
    if (auto* f = std::get_if<Channel<float>>(&c.payload)) {
      f->start = f->get();
      if (c.relative) f->end = Add(f->start, f->end);
    } else if (auto* v = std::get_if<Channel<Vec2>>(&c.payload)) {
      v->start = v->get();
      if (c.relative) v->end = Add(v->start, v->end);
    } else if (auto* col = std::get_if<Channel<Color>>(&c.payload)) {
      col->start = col->get();
      if (c.relative) col->end = Add(col->start, col->end);
    } else if (auto* p = std::get_if<Punch>(&c.payload)) {
      p->start = p->get();
    }
    if (c.killed) return false;
  }

  const double local = position - c.delay;
  const double d = c.duration;
  int loop = 0;
  double x = 1.0;
  bool done = false;
  if (c.loops > 0 && local >= d * c.loops - kEps) {
    loop = c.loops - 1;
    done = true;
  } else if (d > kEps) {
    double n = std::floor(local / d);
    double rem = local - n * d;
    if (rem < kEps && n > 0) {
      n -= 1;  // exactly on a boundary: show the end of the loop just played
      rem = d;
    } else if (rem > d - kEps) {
      rem = d;
    }
    loop = static_cast<int>(std::min(n, 1e9));
    x = rem / d;
  }  // else: endless and of no length, it stays at its end

  ApplyLoop(c, loop, x, fire);
  if (c.killed) return false;
  Call(c.onUpdate);
  if (c.killed) return false;
  if (done && fire && !c.completeFired) {
    c.completeFired = true;
    Call(c.onComplete);
  }
  return done;
}

void TweenSystem::Rewind(TweenCore& c) {
  if (c.isSequence()) {
    ApplyItems(c, 0.0, false);
    c.loop = -1;
  } else {
    ApplyLoop(c, 0, 0.0, false);
  }
}

void TweenSystem::ApplyLoop(TweenCore& c, int loop, double x, bool fire) {
  const double pos = IsBackward(c, loop) ? 1.0 - x : x;
  if (auto* f = std::get_if<Channel<float>>(&c.payload)) {
    f->set(ValueAt(*f, pos, c.ease));
  } else if (auto* v = std::get_if<Channel<Vec2>>(&c.payload)) {
    v->set(ValueAt(*v, pos, c.ease));
  } else if (auto* col = std::get_if<Channel<Color>>(&c.payload)) {
    col->set(ValueAt(*col, pos, c.ease));
  } else if (auto* p = std::get_if<Punch>(&c.payload)) {
    p->set(PunchAt(*p, pos, c.ease));
  } else if (c.isSequence()) {
    ApplySequence(c, loop, pos, fire);
    return;
  }
  c.loop = loop;
}

void TweenSystem::ApplySequence(TweenCore& c, int loop, double pos, bool fire) {
  const double d = c.duration;
  const bool backward = IsBackward(c, loop);
  const double t = pos <= 0.0 ? 0.0 : (pos >= 1.0 ? d : Clamp01(Evaluate(c.ease, static_cast<float>(pos))) * d);
  if (c.loop >= 0 && loop != c.loop) {
    // Leave the old loop at the edge we crossed, then enter the new one at its matching edge.
    const bool ahead = loop > c.loop;
    const bool oldBackward = IsBackward(c, c.loop);
    const double leave = (ahead != oldBackward) ? d : 0.0;
    const double enter = (ahead == backward) ? d : 0.0;
    ApplyItems(c, leave, fire && ahead && !oldBackward);
    if (c.killed) return;
    ResetItems(c);
    if (enter != leave) {
      ApplyItems(c, enter, false);
      if (c.killed) return;
    }
  }
  c.loop = loop;
  // Callbacks and nested completions fire on forward play only.
  ApplyItems(c, t, fire && !backward);
}

void TweenSystem::ApplyItems(TweenCore& c, double t, bool fire) {
  // Items are fixed once the sequence plays, so this reference holds through callbacks.
  SequenceData& s = std::get<SequenceData>(c.payload);
  // Going back in time, later items rewind first so that earlier ones have the last word.
  const bool reverse = t < s.lastTime;
  s.lastTime = t;
  const std::size_t n = s.items.size();
  for (std::size_t k = 0; k < n; ++k) {
    SequenceItem& it = s.items[reverse ? n - 1 - k : k];
    if (it.id == 0) {
      if (fire && !it.fired && t >= it.at - kEps) {
        it.fired = true;
        if (it.callback) it.callback();
        if (c.killed) return;
      }
      continue;
    }
    TweenCore* child = Resolve(it.slot, it.id);
    if (!child) continue;
    if (child->ownerGone()) {
      KillNow(*child);
      continue;
    }
    double local = t - it.at;
    local = local < 0.0 ? -1.0 : std::min(local, it.span);
    // Settled items are left alone, so a finished tween does not overwrite a later one on the same value.
    const bool owesCompletion = fire && local >= it.span && !child->completeFired;
    if (local == it.applied && !owesCompletion) continue;
    it.applied = local;
    Goto(*child, local, fire);
    if (c.killed) return;
  }
}

void TweenSystem::ResetItems(TweenCore& c) {
  for (SequenceItem& it : std::get<SequenceData>(c.payload).items) {
    it.fired = false;
    TweenCore* child = Resolve(it.slot, it.id);
    if (!child) continue;
    child->completeFired = false;
    if (child->isSequence()) {
      child->loop = -1;
      ResetItems(*child);
    }
  }
}

}  // namespace eng
