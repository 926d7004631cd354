#pragma once
// Turns Box2D's begin/end callbacks into the game's notifications. Box2D only reports here; nothing is
// created or destroyed inside its callbacks. After each step the touching pairs are walked in a stable order
// (older pairs first, pairs new in the step by object id): a new pair gets Enter, an old one Stay, one that
// came apart in the step Exit. A stay that no component would hear is passed by without reading the bodies.
//
// A pair can also end outside a step: an object deactivated, a body no longer simulated, a collider
// disabled, often from inside another notification. Then whatever is still pending for that pair in the
// current delivery is dropped, and each party that heard it begin hears Exit once, the party that was
// switched off included, after the current walk, or at the start of the next physics frame if no delivery
// is running (or when the collider that left is destroyed, if that comes first; an object destroyed with
// its collider does not hear its own end). Enter and Stay reach active objects only; Exit reaches inactive
// ones too.
//
// The step (on the world's own thread) touches only the pairs that begin or end in it, and finds an ending
// pair through a list of contacts alone; delivery (on the main thread) keeps the rest to itself, so that
// the two threads do not pass the pairs back and forth every step.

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
  };

  // A stay that nobody hears reads the first cache line alone.
  struct alignas(64) Pair {
    Party party[2];  // side 0 is the older object
    b2Body* body[2] = {nullptr, nullptr};
    b2Contact* contact = nullptr;  // null once ended
    bool pointKnown = false;       // worked out this step (on a handler's ask, or at the end)
    bool trigger = false;
    bool announced = false;
    bool heard[2] = {false, false};
    End end = End::None;
    Vec2 velocity[2];
    Vec2 point;  // once pointKnown
    // For exits, and once a party may be gone.
    Weak<Collider2D> collider[2];
    std::uint64_t order = 0;  // creation order, set once the step's new pairs are sorted
  };
  // A pair begun in the step under way, with what sorts it among the others.
  struct Fresh {
    Pair pair;
    std::uint64_t key[4] = {0, 0, 0, 0};
  };
  struct Exit {
    Weak<Collider2D> collider[2];
    Vec2 velocity[2];
    Vec2 point;
    bool trigger = false;
    bool heard[2] = {false, false};
    std::uint64_t order = 0;
  };

  // The pair of that live contact, among the old pairs or those new in this step; null if none.
  Pair* Find(const b2Contact* contact);
  void Refresh(Pair& pair);
  // The pair's point, worked out from the live contact when it is not known yet.
  static Vec2 PointOf(const void* pair);
  // Whether a notification of that kind would reach any of the receiver's components now.
  static bool Hears(const Party& receiver, const Party& other, Kind kind, bool trigger);
  static std::uint8_t Passed(const GameObject& target, const GameObject& other, Kind kind, bool trigger);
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
  // Drops the pairs that have ended, keeping the others' order.
  void DropEnded();

  std::vector<Pair> pairs_;
  std::vector<b2Contact*> contacts_;  // pairs_[i].contact, searched by the step without reading the pairs
  std::vector<Fresh> fresh_;          // begun in the step under way
  std::vector<Exit> exits_;
  std::size_t ended_ = 0;  // pairs ended since the last DropEnded
  std::size_t burstStart_ = 0;
  std::uint64_t nextOrder_ = 1;
  bool stepping_ = false;
  bool delivering_ = false;
};

}  // namespace eng::detail
