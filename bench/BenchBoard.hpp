#pragma once
// What the game's benchmarks share: an engine with the program's systems on a scratch data directory, and a
// solo board filled with pieces of mixed levels.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "app/Desktop.hpp"
#include "engine/core/Engine.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"

namespace bench {

inline constexpr float kFrame = 1.0f / 75.0f;

inline std::string TempDataDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/mergeduel-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

inline std::unique_ptr<eng::Engine> MakeEngine(int width = 540, int height = 1140) {
  auto engine = std::make_unique<eng::Engine>(eng::EngineOptions{true, 1});
  mergeduel::SystemsOptions options;
  options.dataDir = TempDataDir();
  options.width = width;
  options.height = height;
  std::string error;
  if (!mergeduel::InstallSystems(*engine, options, &error, mergeduel::DesktopHooks())) throw std::runtime_error(error);
  return engine;
}

inline void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `pieces` dropped pieces of levels 0..3 in rows above the floor, on the solo scene. Merges are held (the
// match is paused; physics and the pieces still run) so the board keeps its count.
inline mergeduel::LogicManager& FillSoloBoard(eng::Engine& engine, int pieces) {
  engine.LoadSceneNow("NormalGameScene");
  mergeduel::LogicManager* lm = mergeduel::LogicManager::Instance();
  for (int i = 0; i < pieces; ++i) {
    eng::GameObject* g = lm->circlePool->Spawn("Circle");
    auto* c = g->GetComponent<mergeduel::Circle>();
    c->NewCircle(i % 4, true);
    g->transform().SetPosition({-2.2f + 0.45f * static_cast<float>(i % 10), 5.0f - 0.5f * static_cast<float>(i / 10)});
    c->rb->SetSimulated(true);
  }
  lm->IsPause = true;
  return *lm;
}

}  // namespace bench
