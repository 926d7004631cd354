#pragma once
// Turns Box2D's begin/end callbacks into the game's notifications. Box2D only reports here; nothing is
// created or destroyed inside its callbacks. After each step the touching pairs are walked in a stable order
// (older pairs first, pairs new in the step by object id): a new pair gets Enter, an old one Stay, one that
// came apart in the step Exit.
//
// A pair can also end outside a step: an object deactivated, a body no longer simulated, a collider
// disabled, often from inside another notification. Then whatever is still pending for that pair in the
// current delivery is dropped, and each party that heard it begin hears Exit once, the party that was
// switched off included, after the current walk, or at the start of the next physics frame if no delivery
// is running (or when the collider that left is destroyed, if that comes first; an object destroyed with
// its collider does not hear its own end). Enter and Stay reach active objects only; Exit reaches inactive
// ones too.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng::detail {

class ContactTracker final : public b2ContactListener {
 public:
  ContactTracker();

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  // Around b2World::Step.
  void StepStarting();
  void StepFinished();
  // The notifications of the step just run, then any ends they caused.
  void DeliverStep();
  // Ends that happened between steps (for example in a per-frame step).
  void DeliverPendingExits();
  // A collider is about to be destroyed: its pending exits go out now, while it can still be named.
  void DeliverExitsOf(const Collider2D& collider);
  // The scene is going: forget everything without telling anyone.
  void Forget();

  std::size_t touchingCount() const;

 private:
  enum class End : std::uint8_t { None, InStep, Outside };
  enum class Kind : std::uint8_t { Enter, Stay, Exit };

  // One side of a pair as delivery needs it. A pair's own copies are good while its contact lasts: a
  // collider is destroyed only after its fixture, and that ends the contact first.
  struct Party {
    Collider2D* collider = nullptr;
    GameObject* object = nullptr;
    Rigidbody2D* rigidbody = nullptr;
  };

  struct Pair {
    Party party[2];
    Weak<Collider2D> collider[2];  // side 0 is the older object
    b2Body* body[2] = {nullptr, nullptr};
    b2Contact* contact = nullptr;  // null once ended
    Vec2 velocity[2];
    Vec2 point;               // once pointKnown
    bool pointKnown = false;  // worked out this step (on a handler's ask, or at the end)
    bool trigger = false;
    bool announced = false;
    bool heard[2] = {false, false};
    End end = End::None;
    std::uint64_t key[4] = {0, 0, 0, 0};
    std::uint64_t order = 0;  // creation order, set once the step's new pairs are sorted
  };
  struct Exit {
    Weak<Collider2D> collider[2];
    Vec2 velocity[2];
    Vec2 point;
    bool trigger = false;
    bool heard[2] = {false, false};
    std::uint64_t order = 0;
  };

  void Refresh(Pair& pair);
  // The pair's point, worked out from the live contact when it is not known yet.
  static Vec2 PointOf(const void* pair);
  // `pair` is null for an end, whose point is `point`.
  void Send(Kind kind, const Party& receiver, const Party& other, Vec2 relativeVelocity, Pair* pair, Vec2 point,
            bool trigger);
  static Party PartyOf(Collider2D& collider);
  void SendPair(std::size_t index, Kind kind);
  // `dying`: the collider being destroyed, if that is why the exit goes out now.
  void SendExit(const Exit& exit, const Collider2D* dying = nullptr);
  void FlushExits();
  static Exit MakeExit(const Pair& pair);
  // Queues an Exit in pair order among those caused by the same call (one deactivation ends several pairs
  // in Box2D's list order).
  void QueueExit(Exit exit);
  // User code is about to run: what it ends comes after what is queued already.
  void NewBurst() { burstStart_ = exits_.size(); }

  std::vector<Pair> pairs_;
  std::vector<Exit> exits_;
  std::size_t firstNew_ = 0;
  std::size_t burstStart_ = 0;
  std::uint64_t nextOrder_ = 1;
  bool stepping_ = false;
  bool delivering_ = false;
};

}  // namespace eng::detail
