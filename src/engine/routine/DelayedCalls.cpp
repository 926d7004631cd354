/*
 * Keeps timed calls in a map keyed by the order they were asked for, and runs the due ones in one
 * pass a frame. Invoke stamps a call with a due time on a clock summed from frame deltas; Frame
 * moves that clock on, sweeps out calls whose owner has died, then sorts and runs what is due. A
 * running call may cancel others or ask for new ones, so the pass works from a list of numbers and
 * looks each one up again. Nodes of calls that ran go to a spare list, from which Invoke takes
 * them first.
 */
#include "engine/routine/DelayedCalls.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Log.hpp"

namespace eng {

namespace {
// Frame times are floats; summed up to a delay they can fall short of it by a rounding error.
constexpr double kTimeSlack = 1e-5;
}  // namespace

DelayedCalls::DelayedCalls(Engine& engine) : engine_(&engine), clockFrame_(engine.time().frameCount) {}

DelayedCalls::~DelayedCalls() = default;

DelayedCalls& DelayedCalls::Get() {
  auto* s = Engine::Get().GetSystem<DelayedCalls>();
  if (!s) throw std::logic_error("delayed calls are not installed");
  return *s;
}

// A call whose owner has died matches no owner, not even null: hasOwner remembers that it once had
// one.
bool DelayedCalls::BelongsTo(const Call& c, const Component* owner) {
  return c.hasOwner ? (owner && c.owner.get() == owner) : owner == nullptr;
}

// With clock_ at 10.0 and a delta of 0.02, a one-second call is due at 11.02 whether asked for
// before or after this frame's pass.
double DelayedCalls::Now() const {
  const TimeState& t = engine_->time();
  // Before this frame's pass the clock has not counted the frame yet, though game time has.
  return t.frameCount == clockFrame_ ? clock_ : clock_ + t.deltaTime;
}

void DelayedCalls::Invoke(Component* owner, std::string name, float delaySeconds, std::function<void()> fn) {
  if (!fn) return;
  Call c;
  c.owner = owner;
  c.hasOwner = owner != nullptr;
  c.name = std::move(name);
  // A negative delay counts as zero.
  c.due = Now() + std::max(0.0f, delaySeconds);
  c.frame = engine_->time().frameCount;
  c.fn = std::move(fn);
  if (spareNodes_.empty()) {
    calls_.emplace(nextSeq_++, std::move(c));
    return;
  }
  auto node = std::move(spareNodes_.back());
  spareNodes_.pop_back();
  // An extracted node's key may be changed, so the node goes back in under a fresh number without
  // an allocation.
  node.key() = nextSeq_++;
  node.mapped() = std::move(c);
  calls_.insert(std::move(node));
}

void DelayedCalls::Reserve(int count) {
  const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
  const std::size_t have = calls_.size() + spareNodes_.size();
  if (have >= want) return;
  spareNodes_.reserve(want);
  due_.reserve(want);
  // Only a map can make its nodes, so a temporary one does; Invoke overwrites these keys.
  std::map<std::uint64_t, Call> made;
  for (std::size_t i = have; i < want; ++i) made.emplace(i, Call{});
  while (!made.empty()) spareNodes_.push_back(made.extract(made.begin()));
}

template <typename Pred>
void DelayedCalls::CancelWhere(Pred pred) {
  // The functions die after the map is settled: their captures' destructors may call back in here.
  std::vector<std::function<void()>> dropped;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (pred(it->second)) {
      dropped.push_back(std::move(it->second.fn));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
}

void DelayedCalls::CancelInvoke(Component* owner, std::string_view name) {
  CancelWhere([&](const Call& c) { return BelongsTo(c, owner) && c.name == name; });
}

void DelayedCalls::CancelInvoke(Component* owner) {
  CancelWhere([&](const Call& c) { return BelongsTo(c, owner); });
}

bool DelayedCalls::IsInvoking(Component* owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const auto& kv) { return BelongsTo(kv.second, owner) && kv.second.name == name; });
}

bool DelayedCalls::IsInvoking(Component* owner) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const auto& kv) { return BelongsTo(kv.second, owner); });
}

void DelayedCalls::Frame(Engine& engine) {
  const TimeState& t = engine.time();
  if (t.frameCount != clockFrame_) {
    clock_ += t.deltaTime;
    clockFrame_ = t.frameCount;
  }
  CancelWhere([](const Call& c) { return c.hasOwner && !c.owner; });

  std::vector<Due>& due = due_;
  due.clear();
  for (const auto& [seq, c] : calls_) {
    if (c.frame < t.frameCount && c.due <= clock_ + kTimeSlack) due.push_back({c.due, seq});
  }
  std::sort(due.begin(), due.end(),
            [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });

  for (const Due& d : due) {
    auto it = calls_.find(d.seq);
    if (it == calls_.end()) continue;  // cancelled by an earlier call
    // An earlier call in this pass may have destroyed the owner; the next frame's sweep removes
    // the entry.
    if (it->second.hasOwner && !it->second.owner) continue;
    std::function<void()> fn = std::move(it->second.fn);
    std::string name = std::move(it->second.name);
    // Gone before it runs, so it may ask for itself again; its node is kept for a later call.
    auto node = calls_.extract(it);
    node.mapped() = Call{};
    spareNodes_.push_back(std::move(node));
    // A throwing call is logged and the remaining due ones still run.
    try {
      fn();
    } catch (const std::exception& ex) {
      Log::Error("delayed call \"{}\" failed: {}", name, ex.what());
    } catch (...) {
      Log::Error("delayed call \"{}\" failed", name);
    }
  }
}

// Calls without an owner go too, while the clock and the numbering carry on.
void DelayedCalls::OnSceneUnloading(Scene&) {
  CancelWhere([](const Call&) { return true; });
}

}  // namespace eng
