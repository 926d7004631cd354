#include "engine/routine/Scheduler.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/routine/DelayedCalls.hpp"

namespace eng {

namespace detail {
namespace {
// Frames by size, in steps of 64 bytes up to 4 KiB; larger ones come and go through the heap. A kept frame
// holds the link to the next kept one of its size.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameSizes = 64;

struct KeptFrames {
  void* first[kFrameSizes] = {};
  KeptFrames() = default;
  KeptFrames(const KeptFrames&) = delete;
  KeptFrames& operator=(const KeptFrames&) = delete;
  ~KeptFrames() {
    for (void*& head : first) {
      while (head) {
        void* next = *static_cast<void**>(head);
        ::operator delete(head);
        head = next;
      }
    }
  }
};

// Address sanitizer builds let every frame go, so that a use after the end is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif

thread_local KeptFrames t_keptFrames;

std::size_t SizeClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }
}  // namespace

void* TakeRoutineFrame(std::size_t size) {
  const std::size_t k = SizeClass(size);
  if (!kKeepFrames || k >= kFrameSizes) return ::operator new(size);
  if (void* frame = t_keptFrames.first[k]) {
    t_keptFrames.first[k] = *static_cast<void**>(frame);
    return frame;
  }
  return ::operator new(k* kFrameStep);
}

void GiveRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t k = SizeClass(size);
  if (!kKeepFrames || k >= kFrameSizes) {
    ::operator delete(frame);
    return;
  }
  *static_cast<void**>(frame) = t_keptFrames.first[k];
  t_keptFrames.first[k] = frame;
}
}  // namespace detail

namespace {
// Frame times are floats; summed up to a wait's length they can fall short of it by a rounding error.
constexpr double kTimeSlack = 1e-5;

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

struct Scheduler::Entry {
  RoutineHandle handle = 0;
  std::vector<Routine::Handle> stack;  // outermost first; the last one is the one that runs
  Weak<GameObject> owner;
  bool hasOwner = false;
  bool bound = false;
  std::uint64_t deactivations = 0;  // the owner's count at the start: any change ends a bound routine
  Routine::WaitKind wait = Routine::WaitKind::Frame;
  double seconds = 0.0;
  double elapsed = 0.0;
  std::uint64_t waitFrame = 0;  // the frame of the latest step; a routine moves on in a later frame only
  bool running = false;         // inside a resume: its frames cannot be destroyed yet
  bool ended = false;
};

Scheduler::Scheduler(Engine& engine) : engine_(&engine) {}

Scheduler::~Scheduler() { EndAll(); }

Scheduler& Scheduler::Get() {
  auto* s = Engine::Get().GetSystem<Scheduler>();
  if (!s) throw std::logic_error("routines are not installed");
  return *s;
}

RoutineHandle Scheduler::Start(Routine routine, GameObject* owner, bool bindToOwner) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  if (owner && bindToOwner && !owner->activeInHierarchy()) {
    Log::Warn("routine not started: \"{}\" is inactive", owner->name());
    h.destroy();
    return 0;
  }
  std::unique_ptr<Entry> entry;
  if (spareEntries_.empty()) {
    entry = std::make_unique<Entry>();
  } else {
    entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
  }
  Entry& e = *entry;
  e.handle = nextHandle_++;
  e.stack.push_back(h);
  e.owner = owner;
  e.hasOwner = owner != nullptr;
  e.bound = bindToOwner;
  if (owner) e.deactivations = owner->deactivationCount();
  entries_.push_back(std::move(entry));
  const RoutineHandle handle = e.handle;
  Step(e);
  return handle;
}

void Scheduler::Step(Entry& e) {
  e.running = true;
  while (!e.ended && !e.stack.empty()) {
    Routine::Handle h = e.stack.back();  // not const: some libraries resume only through a mutable handle
    h.resume();
    if (e.ended) break;
    Routine::promise_type& p = h.promise();
    if (h.done()) {
      const std::exception_ptr error = p.error;
      e.stack.pop_back();
      h.destroy();
      if (e.stack.empty()) {
        if (error) Log::Error("routine {} ended by an exception: {}", e.handle, Describe(error));
        break;
      }
      // The awaiting routine carries on in the same step.
      e.stack.back().promise().nestedError = error;
      continue;
    }
    if (p.nested) {
      // The awaited routine runs at once up to its first wait.
      e.stack.push_back(std::exchange(p.nested, {}));
      continue;
    }
    e.wait = p.wait;
    e.seconds = p.seconds;
    e.elapsed = 0.0;
    e.waitFrame = engine_->time().frameCount;
    break;
  }
  e.running = false;
  if (e.ended || e.stack.empty()) End(e);
}

void Scheduler::End(Entry& e) {
  e.ended = true;
  if (e.running) return;  // Step destroys the frames once the body has suspended
  // Move the frames out first: their locals' destructors may call back into the scheduler.
  std::vector<Routine::Handle> stack = std::move(e.stack);
  e.stack.clear();
  while (!stack.empty()) {
    Routine::Handle h = stack.back();
    stack.pop_back();
    h.destroy();
  }
  e.stack = std::move(stack);  // empty, with its room for the entry's next routine
}

void Scheduler::EndAll() {
  // Index loop: a destructor may start another routine, which ends here too.
  for (std::size_t i = 0; i < entries_.size(); ++i) End(*entries_[i]);
}

Scheduler::Entry* Scheduler::Find(RoutineHandle handle) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), handle,
                             [](const std::unique_ptr<Entry>& e, RoutineHandle h) { return e->handle < h; });
  return (it != entries_.end() && (*it)->handle == handle) ? it->get() : nullptr;
}

void Scheduler::Stop(RoutineHandle handle) {
  if (Entry* e = Find(handle)) End(*e);
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  const Entry* e = Find(handle);
  // An owner destroyed at the end of the last frame already counts, though the frame goes at the next pass.
  return e && !e->ended && !e->stack.empty() && (!e->hasOwner || e->owner);
}

void Scheduler::StopAll(GameObject* owner) {
  if (!owner) return;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.hasOwner && e.owner.get() == owner) End(e);
  }
}

void Scheduler::Reserve(int count) {
  const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
  entries_.reserve(want);
  spareEntries_.reserve(want);
  while (entries_.size() + spareEntries_.size() < want) {
    auto entry = std::make_unique<Entry>();
    entry->stack.reserve(2);
    spareEntries_.push_back(std::move(entry));
  }
}

void Scheduler::Frame(Engine& engine) {
  const std::uint64_t frame = engine.time().frameCount;
  const double dt = engine.time().deltaTime;
  // Routines started during this pass are appended and wait for a later frame anyway.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.ended || e.running || e.stack.empty() || e.waitFrame >= frame) continue;
    if (e.hasOwner) {
      const GameObject* owner = e.owner.get();
      if (!owner || (e.bound && (!owner->activeInHierarchy() || owner->deactivationCount() != e.deactivations))) {
        End(e);
        continue;
      }
    }
    if (e.wait == Routine::WaitKind::Seconds) {
      e.elapsed += dt;
      if (e.elapsed + kTimeSlack < e.seconds) continue;
    }
    Step(e);
  }
  // Nothing holds an entry between frames, so finished ones can go now.
  DropFinished();
}

void Scheduler::OnSceneUnloading(Scene&) {
  // Every owner belongs to the scene that is going.
  EndAll();
  DropFinished();
}

void Scheduler::DropFinished() {
  // Finished entries are kept, cleared, for the routines started later.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::unique_ptr<Entry>& e = entries_[i];
    if (!e->stack.empty() || e->running) {
      if (kept != i) entries_[kept] = std::move(e);
      ++kept;
      continue;
    }
    std::vector<Routine::Handle> stack = std::move(e->stack);  // keeps its room
    *e = Entry{};
    e->stack = std::move(stack);
    spareEntries_.push_back(std::move(e));
  }
  entries_.resize(kept);
}

void InstallRoutines(Engine& engine) {
  if (!engine.GetSystem<Scheduler>()) engine.AddSystem<Scheduler>(Phase::Late, engine);
  if (!engine.GetSystem<DelayedCalls>()) engine.AddSystem<DelayedCalls>(Phase::Late, engine);
}

}  // namespace eng
