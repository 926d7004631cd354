// What the engine's physics costs over Box2D itself: the same container and circles, stepped once per
// iteration through the engine (one frame of 1/50 s = one fixed step, with pose sync and notifications)
// and through a bare b2World. Compare the two times at the same count.
//
// The "allocs" counter is heap allocations per iteration; the steady state should need none.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Physics.hpp"

namespace {

std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// Counts every allocation; the library's operator delete frees what malloc gave, like its own new does.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

namespace {

constexpr float kStep = 0.02f;
const b2Vec2 kGravity(0.0f, 9.8f);
constexpr int kSettleSteps = 150;  // the pile comes to rest before timing starts

// The container: a floor and two walls around an 8-unit-wide well; circles in a grid above the floor.
struct BoxSpec {
  b2Vec2 centre;
  b2Vec2 half;
};
const BoxSpec kContainer[] = {
    {{0.0f, 10.5f}, {5.0f, 0.5f}}, {{-4.5f, 0.0f}, {0.5f, 11.0f}}, {{4.5f, 0.0f}, {0.5f, 11.0f}}};

struct CircleSpec {
  b2Vec2 centre;
  float radius;
  float mass;
};

std::vector<CircleSpec> Circles(int count) {
  std::vector<CircleSpec> out;
  for (int i = 0; i < count; ++i) {
    const int column = i % 9;
    const int row = i / 9;
    const float radius = 0.25f + 0.05f * static_cast<float>(i % 4);
    // Alternate rows are shifted so the pile does not stack in neat towers.
    const float x = -3.6f + 0.8f * static_cast<float>(column) + (row % 2 ? 0.2f : 0.0f);
    out.push_back({{x, 9.5f - 0.8f * static_cast<float>(row)}, radius, radius * 4.0f});
  }
  return out;
}

void BareWorld(benchmark::State& state) {
  b2World world(kGravity);
  for (const BoxSpec& box : kContainer) {
    b2BodyDef def;
    def.position = box.centre;
    b2PolygonShape shape;
    shape.SetAsBox(box.half.x, box.half.y);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.4f;
    world.CreateBody(&def)->CreateFixture(&fixture);
  }
  for (const CircleSpec& c : Circles(static_cast<int>(state.range(0)))) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = c.centre;
    def.angularDamping = 0.05f;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = c.radius;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 0.0f;
    fixture.friction = 0.4f;
    body->CreateFixture(&fixture);
    b2MassData mass;
    mass.mass = c.mass;
    mass.center.SetZero();
    mass.I = 0.5f * c.mass * c.radius * c.radius;
    body->SetMassData(&mass);
    body->SetSleepingAllowed(false);
  }
  for (int i = 0; i < kSettleSteps; ++i) world.Step(kStep, 8, 3);

  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) world.Step(kStep, 8, 3);
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["contacts"] = world.GetContactCount();
}

void EngineWorld(benchmark::State& state) {
  eng::Engine engine(eng::EngineOptions{true, 1});
  eng::InstallPhysics(engine);
  eng::Physics2D::SetGravity({kGravity.x, kGravity.y});
  const std::vector<CircleSpec> circles = Circles(static_cast<int>(state.range(0)));
  engine.RegisterScene("Bench", [&](eng::Scene& scene) {
    for (const BoxSpec& box : kContainer) {
      eng::GameObject* g = scene.CreateObject("wall");
      g->transform().SetPosition({box.centre.x, box.centre.y});
      g->AddComponent<eng::BoxCollider2D>()->SetSize({box.half.x * 2.0f, box.half.y * 2.0f});
    }
    for (const CircleSpec& c : circles) {
      eng::GameObject* g = scene.CreateObject("piece");
      g->transform().SetPosition({c.centre.x, c.centre.y});
      auto* rb = g->AddComponent<eng::Rigidbody2D>();
      rb->SetMass(c.mass);
      rb->SetSleepingAllowed(false);
      g->AddComponent<eng::CircleCollider2D>()->SetRadius(c.radius);
    }
  });
  engine.LoadSceneNow("Bench");
  for (int i = 0; i < kSettleSteps; ++i) engine.Frame(kStep);

  eng::PhysicsWorld& physics = eng::PhysicsWorld::Get();
  const std::uint64_t stepsBefore = physics.stepCount();
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) engine.Frame(kStep);
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["contacts"] = physics.world().GetContactCount();
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(physics.stepCount() - stepsBefore), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BareWorld)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineWorld)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
