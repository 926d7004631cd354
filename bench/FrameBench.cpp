// What a frame of the solo match costs with a board of N pieces, what a frame of the duel costs with two full
// boards (beside bare Box2D stepping the same bodies), what a scene load costs, and what drawing the character
// art costs. Run the optimised build: build/release/bench/bench_frame.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "app/Systems.hpp"
#include "engine/core/Engine.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "game/art/CharacterArt.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/scenes/CpuBattleScene.hpp"

namespace {

constexpr float kFrame = 1.0f / 75.0f;

std::string TempDataDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/mergeduel-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

std::unique_ptr<eng::Engine> MakeEngine() {
  auto engine = std::make_unique<eng::Engine>(eng::EngineOptions{true, 1});
  mergeduel::SystemsOptions options;
  options.dataDir = TempDataDir();
  std::string error;
  mergeduel::InstallSystems(*engine, options, &error);
  return engine;
}

void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A settled board of `pieces` pieces of mixed levels; each iteration is one whole frame. Merges are held
// (the match is paused, physics and pieces still run) so the board keeps its size.
void BM_SoloFrame(benchmark::State& state) {
  auto engine = MakeEngine();
  engine->LoadSceneNow("NormalGameScene");
  LogicManager* lm = LogicManager::Instance();
  const int pieces = static_cast<int>(state.range(0));
  for (int i = 0; i < pieces; ++i) {
    eng::GameObject* g = lm->circlePool->Spawn("Circle");
    auto* c = g->GetComponent<Circle>();
    c->NewCircle(i % 4, true);
    g->transform().SetPosition({-2.2f + 0.45f * static_cast<float>(i % 10), 5.0f - 0.5f * static_cast<float>(i / 10)});
    c->rb->SetSimulated(true);
  }
  lm->IsPause = true;
  for (int i = 0; i < 300; ++i) engine->Frame(kFrame);  // let it settle
  for (auto _ : state) engine->Frame(kFrame);
  state.counters["pieces"] = static_cast<double>(lm->circlePool->ActiveInstances("Circle").size());
  ReportPeakMemory(state);
}
BENCHMARK(BM_SoloFrame)->Arg(0)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

// The duel with 80 awake pieces on each board, settled; merges and the versus clock are held (the match is
// paused) so the boards keep their pieces. Frames of 0.02 s, so that every frame runs exactly one physics
// step, like one step of BM_VersusBareBox2D.
constexpr float kStepFrame = 0.02f;

std::unique_ptr<eng::Engine> SettledDuel() {
  auto engine = MakeEngine();
  engine->LoadSceneNow("CpuBattleGameScene");
  engine->Frame(kFrame);
  LogicManager* lm = LogicManager::Instance();
  lm->IsPause = true;
  for (const bool player : {true, false}) {
    const float x = player ? 0.0f : mergeduel::kCpuBoardX;
    for (int i = 0; i < 80; ++i) {
      eng::GameObject* g = lm->circlePool->Spawn("Circle");
      auto* c = g->GetComponent<Circle>();
      c->NewCircle(i % 4, player);
      g->transform().SetPosition(
          {x - 2.2f + 0.49f * static_cast<float>(i % 10), 5.0f - 0.6f * static_cast<float>(i / 10)});
      c->rb->SetSleepingAllowed(false);
      c->rb->SetSimulated(true);
    }
  }
  for (int i = 0; i < 300; ++i) engine->Frame(kStepFrame);
  return engine;
}

void BM_VersusFrame(benchmark::State& state) {
  auto engine = SettledDuel();
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Get();
  const std::uint64_t steps = physics.stepCount();
  for (auto _ : state) engine->Frame(kStepFrame);
  state.counters["pieces"] =
      static_cast<double>(LogicManager::Instance()->circlePool->ActiveInstances("Circle").size());
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(physics.stepCount() - steps), benchmark::Counter::kAvgIterations);
  state.counters["contacts"] = physics.world().GetContactCount();
  ReportPeakMemory(state);
}
BENCHMARK(BM_VersusFrame)->Unit(benchmark::kMicrosecond);

// The same settled duel's bodies copied into a bare b2World (same shapes, poses, velocities and masses),
// stepped the way the engine steps.
void BM_VersusBareBox2D(benchmark::State& state) {
  auto engine = SettledDuel();
  b2World& source = eng::PhysicsWorld::Get().world();
  b2World bare(source.GetGravity());
  int bodies = 0;
  for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) {
    if (!b->IsEnabled()) continue;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.fixedRotation = b->IsFixedRotation();
    def.allowSleep = b->IsSleepingAllowed();
    def.gravityScale = b->GetGravityScale();
    b2Body* copy = bare.CreateBody(&def);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      fd.density = 0.0f;
      copy->CreateFixture(&fd);
    }
    b2MassData mass;
    b->GetMassData(&mass);
    if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
    ++bodies;
  }
  for (auto _ : state) {
    bare.Step(kStepFrame, eng::PhysicsWorld::kVelocityIterations, eng::PhysicsWorld::kPositionIterations);
  }
  state.counters["bodies"] = bodies;
  state.counters["contacts"] = bare.GetContactCount();
}
BENCHMARK(BM_VersusBareBox2D)->Unit(benchmark::kMicrosecond);

// Replacing the solo scene by a fresh one (art already drawn).
void BM_SceneLoad(benchmark::State& state) {
  auto engine = MakeEngine();
  engine->LoadSceneNow("NormalGameScene");
  for (auto _ : state) engine->LoadSceneNow("NormalGameScene");
  ReportPeakMemory(state);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

// Drawing the whole character set once, as start-up does.
void BM_DrawCharacterSet(benchmark::State& state) {
  for (auto _ : state) {
    for (int c = 0; c < mergeduel::kCharacterCount; ++c) {
      for (int v = 0; v < mergeduel::kVariantCount; ++v) {
        benchmark::DoNotOptimize(mergeduel::DrawCharacter(c, v, mergeduel::kPictureSize));
      }
    }
  }
}
BENCHMARK(BM_DrawCharacterSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
