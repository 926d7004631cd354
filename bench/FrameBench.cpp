// What a frame of the solo match costs with a board of N pieces, what a scene load costs, and what drawing
// the character art costs. Run the optimised build: build/release/bench/bench_frame.

#include <sys/resource.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/Systems.hpp"
#include "engine/core/Engine.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "game/art/CharacterArt.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"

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
