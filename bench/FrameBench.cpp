// What a frame of the solo match costs with a board of N pieces, what a scene load costs, and what drawing
// the character art costs. Run the optimised build: build/release/bench/bench_frame.

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchBoard.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/art/CharacterArt.hpp"

namespace {

using bench::kFrame;
using bench::MakeEngine;
using bench::ReportPeakMemory;

// A settled board of `pieces` pieces of mixed levels; each iteration is one whole frame. Merges are held
// (the match is paused, physics and pieces still run) so the board keeps its size.
void BM_SoloFrame(benchmark::State& state) {
  auto engine = MakeEngine();
  mergeduel::LogicManager& lm = bench::FillSoloBoard(*engine, static_cast<int>(state.range(0)));
  for (int i = 0; i < 300; ++i) engine->Frame(kFrame);  // let it settle
  for (auto _ : state) engine->Frame(kFrame);
  state.counters["pieces"] = static_cast<double>(lm.circlePool->ActiveInstances("Circle").size());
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

// Drawing the whole character set once on one core, as start-up once did.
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

// Fresh character sprites painted side by side on every core: the nine plain ones (what start-up draws) and
// all 81 (what a player who opens every shop page ends up drawing).
void BM_PaintCharacters(benchmark::State& state) {
  const int variants = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::shared_ptr<eng::Texture>> textures;
    for (int c = 0; c < mergeduel::kCharacterCount; ++c) {
      for (int v = 0; v < variants; ++v) textures.push_back(mergeduel::CharacterSprite(c, v)->texture);
    }
    eng::Texture::PaintAll(textures);
    benchmark::DoNotOptimize(textures.back()->pixels().data());
  }
}
BENCHMARK(BM_PaintCharacters)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// From nothing to the first lobby frame drawn, inside one process: engine, systems, the lobby, one frame
// and its picture (the character art is drawn in the first iteration only; hyperfine times the whole
// program, art included).
void BM_LobbyFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto engine = MakeEngine();
    engine->LoadSceneNow("LobbyScene");
    engine->Frame(kFrame);
    eng::Renderer::Get().RenderNow();
  }
  ReportPeakMemory(state);
}
BENCHMARK(BM_LobbyFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
