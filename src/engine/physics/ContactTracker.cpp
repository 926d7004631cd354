#include "engine/physics/internal/ContactTracker.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/core/Assert.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"

namespace eng::detail {

namespace {

Collider2D* ColliderOf(b2Fixture* fixture) { return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer); }

Vec2 ToVec(const b2Vec2& v) { return {v.x, v.y}; }

Vec2 ContactPoint(b2Contact& contact) {
  const int count = contact.GetManifold()->pointCount;
  if (count == 0) {
    // Sensors have no manifold: halfway between the two bodies.
    const b2Vec2 a = contact.GetFixtureA()->GetBody()->GetWorldCenter();
    const b2Vec2 b = contact.GetFixtureB()->GetBody()->GetWorldCenter();
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  }
  b2WorldManifold world;
  contact.GetWorldManifold(&world);
  b2Vec2 sum(0.0f, 0.0f);
  for (int i = 0; i < count; ++i) sum += world.points[i];
  return {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)};
}

}  // namespace

ContactTracker::ContactTracker() {
  pairs_.reserve(256);
  contacts_.reserve(256);
  fresh_.reserve(64);
  exits_.reserve(32);
}

void ContactTracker::BeginContact(b2Contact* contact) {
  b2Fixture* fixtures[2] = {contact->GetFixtureA(), contact->GetFixtureB()};
  Collider2D* colliders[2] = {ColliderOf(fixtures[0]), ColliderOf(fixtures[1])};
  if (!colliders[0] || !colliders[1]) return;
  // Side 0 is the older object (then the older collider), so delivery order does not depend on Box2D's lists.
  auto rank = [](const Collider2D* c) { return std::pair(c->gameObject().id(), c->serial_); };
  if (rank(colliders[1]) < rank(colliders[0])) {
    std::swap(fixtures[0], fixtures[1]);
    std::swap(colliders[0], colliders[1]);
  }
  MD_ASSERT(stepping_, "contacts begin only inside a step");
  Fresh& fresh = fresh_.emplace_back();
  Pair& pair = fresh.pair;
  for (int s = 0; s < 2; ++s) {
    pair.party[s] = PartyOf(*colliders[s]);
    pair.collider[s] = colliders[s];
    pair.body[s] = fixtures[s]->GetBody();
    // Begin runs before the impact is solved: these are the approach speeds.
    pair.velocity[s] = ToVec(pair.body[s]->GetLinearVelocity());
  }
  pair.contact = contact;
  pair.trigger = fixtures[0]->IsSensor() || fixtures[1]->IsSensor();
  fresh.key[0] = colliders[0]->gameObject().id();
  fresh.key[1] = colliders[1]->gameObject().id();
  fresh.key[2] = colliders[0]->serial_;
  fresh.key[3] = colliders[1]->serial_;
}

ContactTracker::Pair* ContactTracker::Find(const b2Contact* contact) {
  const auto it = std::find(contacts_.begin(), contacts_.end(), contact);
  if (it != contacts_.end()) {
    const auto index = static_cast<std::size_t>(it - contacts_.begin());
    *it = nullptr;  // ended: never found again
    return &pairs_[index];
  }
  for (Fresh& fresh : fresh_) {
    if (fresh.pair.contact == contact) return &fresh.pair;
  }
  return nullptr;
}

void ContactTracker::EndContact(b2Contact* contact) {
  Pair* found = Find(contact);
  if (!found) return;
  Pair& pair = *found;
  PointOf(&pair);  // while Box2D still has the contact: the end's point
  // An end carries the speeds the two had as they parted (a stay's are refreshed only when it is heard); a
  // pair that began in this very step keeps its approach speeds for its begin.
  if (pair.announced) {
    for (int s = 0; s < 2; ++s) pair.velocity[s] = ToVec(pair.body[s]->GetLinearVelocity());
  }
  pair.contact = nullptr;
  ++ended_;
  if (stepping_) {
    pair.end = End::InStep;
  } else {
    pair.end = End::Outside;
    // Both parties hear the end, the one being switched off included: a piece taken off the board must
    // learn that it left the zone it sat in.
    if (pair.heard[0] || pair.heard[1]) QueueExit(MakeExit(pair));
  }
}

void ContactTracker::StepStarting() {
  MD_ASSERT(fresh_.empty(), "the last step's new pairs joined the others");
  stepping_ = true;
}

void ContactTracker::StepFinished() {
  stepping_ = false;
  if (fresh_.empty()) return;
  std::sort(fresh_.begin(), fresh_.end(), [](const Fresh& a, const Fresh& b) {
    return std::lexicographical_compare(std::begin(a.key), std::end(a.key), std::begin(b.key), std::end(b.key));
  });
  for (Fresh& fresh : fresh_) {
    fresh.pair.order = nextOrder_++;
    contacts_.push_back(fresh.pair.contact);
    pairs_.push_back(std::move(fresh.pair));
  }
  fresh_.clear();
}

void ContactTracker::DropEnded() {
  if (ended_ == 0) return;
  ended_ = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].end != End::None) continue;
    if (kept != i) {
      pairs_[kept] = std::move(pairs_[i]);
      contacts_[kept] = contacts_[i];
    }
    ++kept;
  }
  pairs_.resize(kept);
  contacts_.resize(kept);
}

void ContactTracker::QueueExit(Exit exit) {
  const auto from = exits_.begin() + static_cast<std::ptrdiff_t>(std::min(burstStart_, exits_.size()));
  const auto at = std::upper_bound(from, exits_.end(), exit.order,
                                   [](std::uint64_t order, const Exit& e) { return order < e.order; });
  exits_.insert(at, std::move(exit));
}

void ContactTracker::Forget() {
  pairs_.clear();
  contacts_.clear();
  fresh_.clear();
  exits_.clear();
  ended_ = 0;
  burstStart_ = 0;
}

std::size_t ContactTracker::touchingCount() const {
  return static_cast<std::size_t>(
      std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.end == End::None; }));
}

void ContactTracker::Refresh(Pair& pair) {
  if (!pair.contact) return;
  for (int s = 0; s < 2; ++s) pair.velocity[s] = ToVec(pair.body[s]->GetLinearVelocity());
  pair.pointKnown = false;
}

Vec2 ContactTracker::PointOf(const void* source) {
  // Delivery hands out pairs it may change: the pair is the tracker's own, passed through the collision.
  Pair& pair = *static_cast<Pair*>(const_cast<void*>(source));
  if (!pair.pointKnown) {
    MD_ASSERT(pair.contact, "an ended pair had its point worked out at its end");
    pair.point = ContactPoint(*pair.contact);
    pair.pointKnown = true;
  }
  return pair.point;
}

ContactTracker::Exit ContactTracker::MakeExit(const Pair& pair) {
  Exit exit;
  for (int s = 0; s < 2; ++s) {
    exit.collider[s] = pair.collider[s];
    exit.velocity[s] = pair.velocity[s];
    exit.heard[s] = pair.heard[s];
  }
  exit.point = pair.point;
  exit.trigger = pair.trigger;
  exit.order = pair.order;
  return exit;
}

void ContactTracker::DeliverStep() {
  const bool outer = delivering_;
  delivering_ = true;
  // Handlers can end pairs but never begin one (that only happens inside a step), so the list does not grow.
  const std::size_t count = pairs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Pair& pair = pairs_[i];
    if (pair.end == End::Outside) continue;  // ended by an earlier handler: dropped, its Exit is queued
    if (!pair.announced) {
      pair.announced = true;
      SendPair(i, Kind::Enter);
      if (pairs_[i].end == End::InStep) SendPair(i, Kind::Exit);
    } else if (pair.end == End::InStep) {
      SendPair(i, Kind::Exit);
    } else {
      // Nobody's handler runs before both sides are asked, so a stay neither side hears is passed by whole.
      const Party* p = pair.party;
      if (!(pair.heard[0] && Hears(p[0], p[1], Kind::Stay, pair.trigger)) &&
          !(pair.heard[1] && Hears(p[1], p[0], Kind::Stay, pair.trigger))) {
        continue;
      }
      Refresh(pair);
      SendPair(i, Kind::Stay);
    }
  }
  FlushExits();
  if (!outer) DropEnded();
  delivering_ = outer;
}

void ContactTracker::DeliverPendingExits() {
  if (exits_.empty()) return;
  const bool outer = delivering_;
  delivering_ = true;
  FlushExits();
  delivering_ = outer;
}

void ContactTracker::DeliverExitsOf(const Collider2D& collider) {
  std::vector<Exit> due;
  std::erase_if(exits_, [&](Exit& e) {
    if (e.collider[0] != &collider && e.collider[1] != &collider) return false;
    due.push_back(std::move(e));
    return true;
  });
  const bool outer = delivering_;
  delivering_ = true;
  for (const Exit& exit : due) SendExit(exit, &collider);
  delivering_ = outer;
  NewBurst();
}

void ContactTracker::FlushExits() {
  // Index loop: an Exit handler may end more pairs, whose exits join the queue.
  for (std::size_t i = 0; i < exits_.size(); ++i) {
    const Exit exit = std::move(exits_[i]);
    SendExit(exit);
  }
  exits_.clear();
  NewBurst();
}

ContactTracker::Party ContactTracker::PartyOf(Collider2D& collider) { return Party{&collider, &collider.gameObject()}; }

std::uint8_t ContactTracker::Passed(const GameObject& target, const GameObject& other, Kind kind, bool trigger) {
  // Components whose step for this kind is the base's empty one are passed by: nothing to hear.
  std::uint8_t none = trigger ? (kind == Kind::Enter  ? Component::kNoTriggerEnter
                                 : kind == Kind::Stay ? Component::kNoTriggerStay
                                                      : Component::kNoTriggerExit)
                              : (kind == Kind::Enter  ? Component::kNoCollisionEnter
                                 : kind == Kind::Stay ? Component::kNoCollisionStay
                                                      : Component::kNoCollisionExit);
  // A component that hears stays only from its own key is passed by on the keys alone.
  if (kind == Kind::Stay && (target.contactKey_ == 0 || target.contactKey_ != other.contactKey_)) {
    none |= Component::kNoStayUnlessSameKey;
  }
  return none;
}

bool ContactTracker::Hears(const Party& receiver, const Party& other, Kind kind, bool trigger) {
  const GameObject& target = *receiver.object;
  if (kind != Kind::Exit && !target.activeInHierarchy()) return false;
  const std::size_t count = target.components().size();
  if (count > GameObject::kContactMasksKept) return true;  // the rest are always visited
  const std::uint8_t none = Passed(target, *other.object, kind, trigger);
  for (std::size_t k = 0; k < count; ++k) {
    if (!(target.contactMasks_[k] & none)) return true;
  }
  return false;
}

void ContactTracker::SendPair(std::size_t index, Kind kind) {
  for (int s = 0; s < 2; ++s) {
    // Re-read each time: the handler of side 0 may have ended this pair.
    Pair& pair = pairs_[index];
    if (kind != Kind::Exit && pair.end == End::Outside) return;
    if (kind != Kind::Enter && !pair.heard[s]) continue;
    Party receiver;
    Party other;
    if (pair.contact) {
      receiver = pair.party[s];
      other = pair.party[1 - s];
      MD_ASSERT(pair.collider[s].get() == receiver.collider && pair.collider[1 - s].get() == other.collider,
                "a pair is told to its two colliders, each with the other");
    } else {
      Collider2D* r = pair.collider[s].get();
      Collider2D* o = pair.collider[1 - s].get();
      if (!r || !o) continue;
      receiver = PartyOf(*r);
      other = PartyOf(*o);
    }
    // Begins and stays reach active objects only; an end reaches whoever heard the begin.
    if (kind != Kind::Exit && !receiver.object->activeInHierarchy()) continue;
    if (kind == Kind::Enter) pair.heard[s] = true;
    Send(kind, receiver, other, pair.velocity[1 - s] - pair.velocity[s], &pair, {}, pair.trigger);
  }
}

void ContactTracker::SendExit(const Exit& exit, const Collider2D* dying) {
  for (int s = 0; s < 2; ++s) {
    if (!exit.heard[s]) continue;
    Collider2D* receiver = exit.collider[s].get();
    Collider2D* other = exit.collider[1 - s].get();
    // A party that was destroyed meanwhile cannot be named, so nobody hears about it; an object on its way
    // out with the collider does not hear its own end.
    if (!receiver || !other) continue;
    if (receiver == dying && !receiver->gameObject().activeInHierarchy()) continue;
    Send(Kind::Exit, PartyOf(*receiver), PartyOf(*other), exit.velocity[1 - s] - exit.velocity[s], nullptr, exit.point,
         exit.trigger);
  }
}

void ContactTracker::Send(Kind kind, const Party& receiver, const Party& other, Vec2 relativeVelocity, Pair* pair,
                          Vec2 point, bool trigger) {
  GameObject& target = *receiver.object;
  const auto& components = target.components();
  auto& masks = target.contactMasks_;
  constexpr std::size_t kept = GameObject::kContactMasksKept;
  // A handler that switches its object off stops what is left of a begin or a stay; an end goes on.
  const auto stopped = [&] { return kind != Kind::Exit && !target.activeInHierarchy(); };
  const std::uint8_t none = Passed(target, *other.object, kind, trigger);
  if (trigger) {
    for (std::size_t k = 0; k < components.size(); ++k) {
      if (stopped()) return;
      if (k < kept && (masks[k] & none)) continue;
      Component& c = *components[k];
      NewBurst();
      switch (kind) {
        case Kind::Enter:
          c.OnTriggerEnter2D(*other.collider);
          break;
        case Kind::Stay:
          c.OnTriggerStay2D(*other.collider);
          break;
        case Kind::Exit:
          c.OnTriggerExit2D(*other.collider);
          break;
      }
      if (k < kept) masks[k] = c.keepsNoContact();
    }
    return;
  }
  Collision2D collision;
  collision.collider = other.collider;
  collision.otherCollider = receiver.collider;
  collision.rigidbody = other.collider->attachedRigidbody();
  collision.gameObject = other.object;
  collision.relativeVelocity = relativeVelocity;
  if (pair) {
    collision.SetPointSource(&ContactTracker::PointOf, pair);
  } else {
    collision.SetPoint(point);
  }
  for (std::size_t k = 0; k < components.size(); ++k) {
    if (stopped()) return;
    if (k < kept && (masks[k] & none)) continue;
    Component& c = *components[k];
    NewBurst();
    switch (kind) {
      case Kind::Enter:
        c.OnCollisionEnter2D(collision);
        break;
      case Kind::Stay:
        c.OnCollisionStay2D(collision);
        break;
      case Kind::Exit:
        c.OnCollisionExit2D(collision);
        break;
    }
    if (k < kept) masks[k] = c.keepsNoContact();
  }
}

}  // namespace eng::detail
