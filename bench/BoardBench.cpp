// What the game's own board costs over Box2D alone: the solo scene with N pieces, every body kept awake (a
// pile that falls asleep times nothing), one fixed step per frame, against a bare b2World holding copies of
// the very same bodies, stepped in the same run. Compare BM_GameBoard/N with BM_BareBox2D/N; "awake" is how
// many bodies were awake at the end, "heap_calls" the program's and SDL's heap calls per frame. The duel
// likewise: BM_VersusFrame/80 (80 pieces on each board) beside BM_VersusBareBox2D/80, and BM_VersusWorldAlone/80
// (the duel's own world stepped without the engine).
// Run the optimised build: build/release/bench/bench_board.

#include <box2d/box2d.h>

#include <memory>

#include "bench/BenchBoard.hpp"
#include "bench/HeapCount.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace {

constexpr float kStep = 0.02f;  // one fixed step a frame
constexpr int kSettleFrames = 100;

// A settled solo board of `pieces` pieces that never sleeps.
mergeduel::LogicManager& AwakeBoard(eng::Engine& engine, int pieces) {
  mergeduel::LogicManager& lm = bench::FillSoloBoard(engine, pieces);
  for (eng::GameObject* g : lm.circlePool->ActiveInstances("Circle")) {
    g->GetComponent<mergeduel::Circle>()->rb->SetSleepingAllowed(false);
  }
  for (int i = 0; i < kSettleFrames; ++i) engine.Frame(kStep);
  return lm;
}

int AwakeBodies(b2World& world) {
  int awake = 0;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) awake += b->GetType() == b2_dynamicBody && b->IsAwake();
  return awake;
}

// Every body of `from` with its shapes, pose, velocity, mass and material, in a world with nothing else.
std::unique_ptr<b2World> CopyBodies(b2World& from) {
  auto world = std::make_unique<b2World>(from.GetGravity());
  for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.linearDamping = b->GetLinearDamping();
    def.angularDamping = b->GetAngularDamping();
    def.allowSleep = b->IsSleepingAllowed();
    def.awake = b->IsAwake();
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    def.enabled = b->IsEnabled();
    def.gravityScale = b->GetGravityScale();
    b2Body* copy = world->CreateBody(&def);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      copy->CreateFixture(&fd);
    }
    if (def.type == b2_dynamicBody) {
      b2MassData mass;
      b->GetMassData(&mass);
      copy->SetMassData(&mass);
    }
  }
  return world;
}

// Whole frames of the settled scene, one fixed step each.
void TimeFrames(benchmark::State& state, eng::Engine& engine, mergeduel::LogicManager& lm) {
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Get();
  const std::uint64_t steps = physics.stepCount();
  const std::uint64_t before = bench::HeapCalls();
  for (auto _ : state) engine.Frame(kStep);
  state.counters["heap_calls"] =
      benchmark::Counter(static_cast<double>(bench::HeapCalls() - before), benchmark::Counter::kAvgIterations);
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(physics.stepCount() - steps), benchmark::Counter::kAvgIterations);
  state.counters["awake"] = AwakeBodies(physics.world());
  state.counters["pairs"] = static_cast<double>(physics.touchingPairCount());
  state.counters["pieces"] = static_cast<double>(lm.circlePool->ActiveInstances("Circle").size());
}

// Steps of a bare b2World holding copies of the settled scene's bodies.
void TimeBareSteps(benchmark::State& state) {
  std::unique_ptr<b2World> world = CopyBodies(eng::PhysicsWorld::Get().world());
  const std::uint64_t before = bench::HeapCalls();
  for (auto _ : state) world->Step(kStep, 8, 3);
  state.counters["heap_calls"] =
      benchmark::Counter(static_cast<double>(bench::HeapCalls() - before), benchmark::Counter::kAvgIterations);
  state.counters["awake"] = AwakeBodies(*world);
}

void BM_GameBoard(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  TimeFrames(state, *engine, AwakeBoard(*engine, static_cast<int>(state.range(0))));
}

void BM_BareBox2D(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeBoard(*engine, static_cast<int>(state.range(0)));
  TimeBareSteps(state);
}

// The duel with `pieces` awake pieces on each board, settled; merges and the versus clock are held (the
// match is paused) so the boards keep their pieces.
mergeduel::LogicManager& AwakeDuel(eng::Engine& engine, int pieces) {
  engine.LoadSceneNow("CpuBattleGameScene");
  engine.Frame(kStep);
  mergeduel::LogicManager* lm = mergeduel::LogicManager::Instance();
  lm->IsPause = true;
  for (const bool player : {true, false}) {
    const float x = lm->Board(player).originX;
    for (int i = 0; i < pieces; ++i) {
      eng::GameObject* g = lm->circlePool->Spawn("Circle");
      auto* c = g->GetComponent<mergeduel::Circle>();
      c->NewCircle(i % 4, player);
      g->transform().SetPosition(
          {x - 2.2f + 0.49f * static_cast<float>(i % 10), 5.0f - 0.6f * static_cast<float>(i / 10)});
      c->rb->SetSimulated(true);
    }
  }
  for (eng::GameObject* g : lm->circlePool->ActiveInstances("Circle")) {
    g->GetComponent<mergeduel::Circle>()->rb->SetSleepingAllowed(false);
  }
  for (int i = 0; i < 3 * kSettleFrames; ++i) engine.Frame(kStep);
  return *lm;
}

void BM_VersusFrame(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  TimeFrames(state, *engine, AwakeDuel(*engine, static_cast<int>(state.range(0))));
}

void BM_VersusBareBox2D(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeDuel(*engine, static_cast<int>(state.range(0)));
  TimeBareSteps(state);
}

// The duel's own b2World stepped alone, none of the engine's work around it: what is left between this and
// BM_VersusBareBox2D is Box2D on the game world's memory (its bodies, fixtures and contacts made over time
// rather than all at once), not the game's code.
void BM_VersusWorldAlone(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeDuel(*engine, static_cast<int>(state.range(0)));
  b2World& world = eng::PhysicsWorld::Get().world();
  world.SetContactListener(nullptr);  // the engine's tracker is not stepped here
  for (auto _ : state) world.Step(kStep, 8, 3);
  state.counters["awake"] = AwakeBodies(world);
}

}  // namespace

BENCHMARK(BM_GameBoard)->Arg(80)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2D)->Arg(80)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusFrame)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusBareBox2D)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusWorldAlone)->Arg(80)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
