#pragma once
// Plays every tween once per frame in the late phase. Tweens live in slots the system owns; handles find
// them by slot and id, so a handle to a finished tween reads as dead instead of dangling. Slots are freed
// only between frames, never while a tween's setter or callback may still be running.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/tween/Ease.hpp"

namespace eng {

namespace detail {
struct TweenCore;
struct SequenceItem;
}  // namespace detail

class TweenSystem : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;

  // Throws std::logic_error when no engine is running or tweens were not installed.
  static TweenSystem& Get();
  static TweenSystem* Find();

  void Frame(Engine& engine) override;
  // Tweens with an owner go with the old scene; the others carry on.
  void OnSceneUnloading(Scene& scene) override;

  // Returns how many tweens were killed (nested ones included).
  int KillTweensOf(const void* target, bool complete = false);
  // Kills every top-level tween (sequences take their nested tweens along); returns how many.
  int KillAll(bool complete = false);
  // Live tweens, nested ones included.
  int ActiveCount() const;

  // Ease of a new value tween; sequences and punches start Linear. OutQuad like the library we mirror.
  Ease defaultEase = Ease::OutQuad;

  // ---- used by the handles and factories in Tween.cpp ----
  detail::TweenCore& Create();
  detail::TweenCore* Resolve(std::uint32_t slot, std::uint64_t id) const;
  void Kill(detail::TweenCore& core, bool complete);
  // Makes room for `count` tweens playing at once (nested ones included), so that making them costs no
  // heap call. The system starts with room for kStartRoom.
  void Reserve(int count);
  static constexpr int kStartRoom = 64;

  // Hands `child` over to `sequence`; false (and a warning) when it cannot be nested.
  bool Nest(detail::TweenCore& sequence, detail::TweenCore& child);
  // An empty item list for a new sequence, with the room of one that has ended when there is one.
  std::vector<detail::SequenceItem> TakeItemList();

 private:
  bool Goto(detail::TweenCore& c, double position, bool fire);
  void Rewind(detail::TweenCore& c);
  void ApplyLoop(detail::TweenCore& c, int loop, double x, bool fire);
  void ApplySequence(detail::TweenCore& c, int loop, double pos, bool fire);
  void ApplyItems(detail::TweenCore& c, double t, bool fire);
  void ResetItems(detail::TweenCore& c);
  void KillNow(detail::TweenCore& c);
  void CompleteNow(detail::TweenCore& c);
  void Sweep();

  std::vector<std::unique_ptr<detail::TweenCore>> slots_;  // stable addresses: callbacks may add tweens
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> roots_;  // top-level tweens in creation order
  std::vector<std::uint32_t> dead_;   // killed, freed at the end of the frame
  std::vector<std::uint32_t> freeing_;
  std::vector<std::vector<detail::SequenceItem>> spareItemLists_;  // of ended sequences, emptied
  bool rootsDirty_ = false;
};

// Adds the tween system in the late phase (after the routines, when those are installed first).
void InstallTweens(Engine& engine);

}  // namespace eng
