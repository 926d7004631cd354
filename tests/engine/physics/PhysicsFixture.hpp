#pragma once
// A headless engine with physics, an empty scene to build in, and a log of every notification heard.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/Physics.hpp"
#include "support/EngineFixture.hpp"

namespace test {

struct Heard {
  std::uint64_t step = 0;  // world step count at delivery
  std::string line;        // "receiver What other", e.g. "ball Enter floor"
  eng::Vec2 relativeVelocity;
  float deltaTime = 0.0f;
  eng::Vec2 point;  // collisions only
};

// Writes what its object hears into a shared log and can react to it.
class Listener : public eng::Component {
 public:
  using Reaction = std::function<void(const std::string& what, eng::GameObject& other)>;

  Listener(std::vector<Heard>& log, std::string label = {}) : log_(&log), label_(std::move(label)) {}
  Reaction react;

  void OnCollisionEnter2D(const eng::Collision2D& c) override { Note("Enter", c); }
  void OnCollisionStay2D(const eng::Collision2D& c) override { Note("Stay", c); }
  void OnCollisionExit2D(const eng::Collision2D& c) override { Note("Exit", c); }
  void OnTriggerEnter2D(eng::Collider2D& other) override { Note("TriggerEnter", other.gameObject(), {}); }
  void OnTriggerStay2D(eng::Collider2D& other) override { Note("TriggerStay", other.gameObject(), {}); }
  void OnTriggerExit2D(eng::Collider2D& other) override { Note("TriggerExit", other.gameObject(), {}); }

 private:
  void Note(const std::string& what, const eng::Collision2D& c) {
    EXPECT_EQ(&c.otherCollider->gameObject(), &gameObject());
    EXPECT_EQ(c.gameObject, &c.collider->gameObject());
    EXPECT_EQ(c.rigidbody, c.collider->attachedRigidbody());
    Note(what, *c.gameObject, c.relativeVelocity);
    log_->back().point = c.point();
    EXPECT_EQ(c.point(), log_->back().point) << "asked twice, the same point";
  }
  void Note(const std::string& what, eng::GameObject& other, eng::Vec2 relativeVelocity) {
    std::string who = gameObject().name();
    if (!label_.empty()) who += "/" + label_;
    log_->push_back({eng::PhysicsWorld::Get().stepCount(),
                     who + " " + what + " " + other.name(),
                     relativeVelocity,
                     eng::Time::deltaTime(),
                     {}});
    if (react) react(what, other);
  }

  std::vector<Heard>* log_;
  std::string label_;
};

class PhysicsFixture : public EngineFixture {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineFixture::SetUp();
    eng::InstallPhysics(*engine);
    eng::Physics2D::SetGravity({0.0f, 9.8f});
    LoadScene([](eng::Scene&) {});
  }

  eng::PhysicsWorld& world() { return eng::PhysicsWorld::Get(); }

  // Frames of exactly one fixed step each.
  void StepPhysics(int steps = 1) {
    for (int i = 0; i < steps; ++i) engine->Frame(kStep);
  }

  // A static box, listening. Gravity pulls towards +y, so a floor's top is at centre.y - size.y / 2.
  eng::GameObject* Box(const std::string& name, eng::Vec2 centre, eng::Vec2 size, float rotation = 0.0f) {
    auto guard = scene().Defer();
    eng::GameObject* g = scene().CreateObject(name);
    g->transform().SetPosition(centre);
    g->transform().SetRotation(rotation);
    g->AddComponent<eng::BoxCollider2D>()->SetSize(size);
    g->AddComponent<Listener>(log);
    return g;
  }

  // A dynamic circle, listening.
  eng::GameObject* Ball(const std::string& name, eng::Vec2 centre, float radius = 0.5f, float mass = 1.0f) {
    auto guard = scene().Defer();
    eng::GameObject* g = scene().CreateObject(name);
    g->transform().SetPosition(centre);
    g->AddComponent<eng::Rigidbody2D>()->SetMass(mass);
    g->AddComponent<eng::CircleCollider2D>()->SetRadius(radius);
    g->AddComponent<Listener>(log);
    return g;
  }

  static eng::Rigidbody2D& Body(eng::GameObject* g) { return *g->GetComponent<eng::Rigidbody2D>(); }

  // Log lines delivered during the given step, in order.
  std::vector<std::string> LinesAt(std::uint64_t step) const {
    std::vector<std::string> out;
    for (const Heard& h : log) {
      if (h.step == step) out.push_back(h.line);
    }
    return out;
  }
  std::vector<std::string> AllLines() const {
    std::vector<std::string> out;
    for (const Heard& h : log) out.push_back(h.line);
    return out;
  }

  std::vector<Heard> log;
};

}  // namespace test
