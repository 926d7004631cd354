// What the game's own board costs over Box2D alone: the solo scene with N pieces, every body kept awake (a
// pile that falls asleep times nothing), one fixed step per frame, against a bare b2World holding copies of
// the very same bodies, stepped in the same run. Compare BM_GameBoard/N with BM_BareBox2D/N; "awake" is how
// many bodies were awake at the end, "heap_calls" the program's and SDL's heap calls per frame.
//
// The duel: BM_VersusFrame/80 (80 pieces on each board, each board in a world of its own, the two stepped side
// by side) beside BM_VersusBareBox2D/80, Box2D alone holding the very state the game's worlds hold. A world
// built up over a match (bodies made, moved between the worlds and dropped, contacts made and ended, a
// broad-phase tree reshaped by all of it) does not step like a fresh copy of its bodies, so the bare side
// replays the same history: it builds the duel the same way in an engine of its own (the same creations,
// removals and steps, in the same order), then takes the engine's contact listener off its worlds and steps
// them with nothing else, side by side as the engine does.
// BM_VersusFreshCopy/80 steps fresh copies of the two worlds' bodies that way, and BM_VersusBareOneWorld/80
// all of them in one bare world on one thread.
//
// BM_AutoPlayFrame is auto-play as it plays, seeded, frame after frame; after each frame a bare copy of both
// boards in one world on one thread is stepped as often as the frame stepped, and `ratio` is the game's
// frames over those bare steps.
// Run the optimised build: build/release/bench/bench_board.

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchBoard.hpp"
#include "bench/HeapCount.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/StepThreads.hpp"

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

int AwakeBodies(eng::PhysicsWorld& physics) {
  int awake = 0;
  for (int w = 0; w < physics.worldCount(); ++w) awake += AwakeBodies(physics.world(w));
  return awake;
}

// Every body of `from` with its shapes, pose, velocity, mass and material, added to `to`.
void CopyBodies(b2World& from, b2World& to) {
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
    b2Body* copy = to.CreateBody(&def);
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
}

// Bare copies of the game's worlds: one each, or all of them in one.
std::vector<std::unique_ptr<b2World>> CopyWorlds(eng::PhysicsWorld& physics, bool oneWorld) {
  std::vector<std::unique_ptr<b2World>> worlds;
  for (int w = 0; w < physics.worldCount(); ++w) {
    if (physics.world(w).GetBodyCount() == 0) continue;
    if (!oneWorld || worlds.empty()) worlds.push_back(std::make_unique<b2World>(physics.world(w).GetGravity()));
    CopyBodies(physics.world(w), *worlds.back());
  }
  return worlds;
}

// Steps bare worlds as the engine steps its own: side by side on threads kept for it, as many as it uses.
struct BareSteps {
  std::vector<b2World*> worlds;
  int allowed = 1;  // the engine's cap
  eng::StepThreads threads;

  static void StepOne(void* self, std::size_t i) { static_cast<BareSteps*>(self)->worlds[i]->Step(kStep, 8, 3); }
  void Step() { threads.Run(worlds.size(), static_cast<std::size_t>(allowed), &StepOne, this); }
  int Awake() const {
    int awake = 0;
    for (b2World* w : worlds) awake += AwakeBodies(*w);
    return awake;
  }
};

// Times `bare` step after step.
void TimeBare(benchmark::State& state, BareSteps& bare) {
  const std::uint64_t before = bench::HeapCalls();
  for (auto _ : state) bare.Step();
  state.counters["heap_calls"] =
      benchmark::Counter(static_cast<double>(bench::HeapCalls() - before), benchmark::Counter::kAvgIterations);
  state.counters["awake"] = bare.Awake();
  state.counters["worlds"] = static_cast<double>(bare.worlds.size());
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
  state.counters["awake"] = AwakeBodies(physics);
  state.counters["pairs"] = static_cast<double>(physics.touchingPairCount());
  state.counters["pieces"] = static_cast<double>(lm.circlePool->ActiveInstances("Circle").size());
  state.counters["threads"] = physics.threads();
}

// Steps of bare b2Worlds holding fresh copies of the settled scene's bodies: a copy of each of the game's
// worlds stepped the way the engine steps them, or all of them in one world on one thread.
void TimeBareCopies(benchmark::State& state, bool oneWorld = false) {
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Get();
  std::vector<std::unique_ptr<b2World>> copies = CopyWorlds(physics, oneWorld);
  BareSteps bare;
  for (const auto& w : copies) bare.worlds.push_back(w.get());
  bare.allowed = oneWorld ? 1 : physics.threads();
  TimeBare(state, bare);
}

void BM_GameBoard(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  TimeFrames(state, *engine, AwakeBoard(*engine, static_cast<int>(state.range(0))));
}

void BM_BareBox2D(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeBoard(*engine, static_cast<int>(state.range(0)));
  TimeBareCopies(state);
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

// The game's own worlds, built by the same duel in an engine of their own, stepped by Box2D alone.
void BM_VersusBareBox2D(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeDuel(*engine, static_cast<int>(state.range(0)));
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Get();
  BareSteps bare;
  bare.allowed = physics.threads();
  for (int w = 0; w < physics.worldCount(); ++w) {
    if (physics.world(w).GetBodyCount() == 0) continue;
    bare.worlds.push_back(&physics.world(w));
    bare.worlds.back()->SetContactListener(nullptr);  // nobody is told of anything
  }
  TimeBare(state, bare);
}

void BM_VersusFreshCopy(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeDuel(*engine, static_cast<int>(state.range(0)));
  TimeBareCopies(state);
}

void BM_VersusBareOneWorld(benchmark::State& state) {
  auto engine = bench::MakeEngine();
  AwakeDuel(*engine, static_cast<int>(state.range(0)));
  TimeBareCopies(state, true);
}

// Auto-play as it plays (seed 1, past its start), frame after frame. After each frame, untimed, both boards'
// bodies are copied into one bare world, stepped once so that their contacts are made, and then timed for as
// many steps as the frame took: Box2D alone on the same two boards, one world, one thread.
void BM_AutoPlayFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  auto engine = bench::MakeEngine();
  engine->LoadSceneNow("StreamingScene");
  for (int i = 0; i < 1500; ++i) engine->Frame(bench::kFrame);
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Get();
  const mergeduel::LogicManager* match = mergeduel::LogicManager::Instance();
  double game = 0.0;
  double bare = 0.0;
  const std::uint64_t stepsBefore = physics.stepCount();
  const std::uint64_t threadedBefore = physics.threadedSteps();
  for (auto _ : state) {
    const std::uint64_t steps = physics.stepCount();
    const auto start = Clock::now();
    engine->Frame(bench::kFrame);
    const double frame = std::chrono::duration<double>(Clock::now() - start).count();
    game += frame;
    state.SetIterationTime(frame);
    const std::uint64_t taken = physics.stepCount() - steps;
    if (taken == 0) continue;
    std::vector<std::unique_ptr<b2World>> one = CopyWorlds(physics, true);
    one[0]->Step(kStep, 8, 3);
    const auto bareStart = Clock::now();
    for (std::uint64_t k = 0; k < taken; ++k) one[0]->Step(kStep, 8, 3);
    bare += std::chrono::duration<double>(Clock::now() - bareStart).count();
  }
  if (mergeduel::LogicManager::Instance() != match || match->IsEndGame) {
    state.SkipWithError("the match ended while timed: take fewer frames");
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["bare_one_world_us"] = bare / frames * 1e6;
  state.counters["threaded_steps"] = static_cast<double>(physics.threadedSteps() - threadedBefore) /
                                     static_cast<double>(physics.stepCount() - stepsBefore);
  state.counters["fewer_contacts"] =
      static_cast<double>(std::min(physics.world(0).GetContactCount(), physics.world(1).GetContactCount()));
  state.counters["ratio"] = bare > 0.0 ? game / bare : 0.0;
  state.counters["threads"] = physics.threads();
  state.counters["pieces"] =
      static_cast<double>(mergeduel::LogicManager::Instance()->circlePool->ActiveInstances("Circle").size());
}

}  // namespace

BENCHMARK(BM_GameBoard)->Arg(80)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2D)->Arg(80)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusFrame)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusBareBox2D)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusFreshCopy)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusBareOneWorld)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoPlayFrame)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
