// What drawing a frame costs, against the floor of copying one full-screen texture at the same size in the
// same run: the solo board with 150 pieces at a phone's size (540 x 1140) and a maximised window's
// (1080 x 2280), on the software renderer the headless program uses.
// Run the optimised build: build/release/bench/bench_render. Compare each BM_RenderSolo/W/1/1 with the
// BM_ScreenCopy of the same size (BM_RenderSolo/W/1/0 draws every pixel of every frame, BM_RenderSolo/W/0/0
// does that without the renderer's kept pictures too); BM_RenderSoloLive draws a board in motion.
// "heap_calls" counts operator new and SDL's allocations per frame.

#include <SDL.h>

#include <vector>

#include "bench/BenchBoard.hpp"
#include "bench/HeapCount.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"

namespace {

constexpr int kPieces = 150;

int HeightFor(int width) { return width * 2280 / 1080; }

void BM_RenderSolo(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  auto engine = bench::MakeEngine(width, HeightFor(width));
  mergeduel::LogicManager& lm = bench::FillSoloBoard(*engine, kPieces);
  for (int i = 0; i < 300; ++i) engine->Frame(bench::kFrame);  // let it settle
  eng::Renderer& renderer = eng::Renderer::Get();
  // The second argument 0 draws every layer and copy through SDL as it comes, as the renderer once did; the
  // third, 0, draws every pixel of every frame even where nothing changed.
  const bool keep = state.range(1) != 0;
  renderer.SetStaticLayerCache(keep);
  renderer.SetScaledCopies(keep);
  renderer.SetChangedAreasOnly(keep && state.range(2) != 0);
  for (int i = 0; i < 5; ++i) renderer.RenderNow();  // pictures uploaded, caches made
  const std::uint64_t before = bench::HeapCalls();
  for (auto _ : state) renderer.RenderNow();
  state.counters["heap_calls"] =
      benchmark::Counter(static_cast<double>(bench::HeapCalls() - before), benchmark::Counter::kAvgIterations);
  state.counters["pieces"] = static_cast<double>(lm.circlePool->ActiveInstances("Circle").size());
}
BENCHMARK(BM_RenderSolo)
    ->Args({540, 1, 1})
    ->Args({1080, 1, 1})
    ->Args({540, 1, 0})
    ->Args({1080, 1, 0})
    ->Args({540, 0, 0})
    ->Args({1080, 0, 0})
    ->Unit(benchmark::kMicrosecond);

// The same board in play: the game steps on between frames and every 45 frames eight pieces are thrown up
// (what a drop and its merges stir), so pieces fly, fall, turn and roll. Only drawing is timed;
// `changed_pixels` is the share of the output drawn again a frame.
void BM_RenderSoloLive(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  auto engine = bench::MakeEngine(width, HeightFor(width));
  mergeduel::LogicManager& lm = bench::FillSoloBoard(*engine, kPieces);
  for (int i = 0; i < 300; ++i) engine->Frame(bench::kFrame);
  eng::Renderer& renderer = eng::Renderer::Get();
  const bool keep = state.range(1) != 0;
  renderer.SetStaticLayerCache(keep);
  renderer.SetScaledCopies(keep);
  renderer.SetChangedAreasOnly(keep);
  for (int i = 0; i < 5; ++i) renderer.RenderNow();
  const std::vector<eng::GameObject*> pieces = lm.circlePool->ActiveInstances("Circle");
  const std::uint64_t before = bench::HeapCalls();
  std::uint64_t stepHeap = 0;
  std::uint64_t drawn = 0;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::uint64_t h0 = bench::HeapCalls();
    if (frame % 45 == 0) {
      for (int k = 0; k < 8; ++k) {
        auto* rb =
            pieces[static_cast<std::size_t>(frame * 7 + k * 19) % pieces.size()]->GetComponent<mergeduel::Circle>()->rb;
        rb->SetVelocity({static_cast<float>(k - 4) * 0.5f, -6.0f});
        rb->SetAngularVelocity(180.0f);
      }
    }
    engine->Frame(bench::kFrame);
    ++frame;
    stepHeap += bench::HeapCalls() - h0;
    state.ResumeTiming();
    renderer.RenderNow();
    drawn += renderer.lastFrame().pixelsDrawn;
  }
  state.counters["heap_calls"] = benchmark::Counter(static_cast<double>(bench::HeapCalls() - before - stepHeap),
                                                    benchmark::Counter::kAvgIterations);
  state.counters["changed_pixels"] = benchmark::Counter(
      static_cast<double>(drawn) / (static_cast<double>(width) * HeightFor(width)), benchmark::Counter::kAvgIterations);
  state.counters["pieces"] = static_cast<double>(lm.circlePool->ActiveInstances("Circle").size());
}
BENCHMARK(BM_RenderSoloLive)->ArgsProduct({{540, 1080}, {1, 0}})->Unit(benchmark::kMicrosecond);

// The duel as it plays (the player idle, the computer dropping): the clock above the boards changes every
// frame, so this is what a frame with a label to lay out and draw anew costs. Only drawing is timed and
// counted.
void BM_RenderDuel(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  auto engine = bench::MakeEngine(width, HeightFor(width));
  engine->LoadSceneNow("CpuBattleGameScene");
  for (int i = 0; i < 600; ++i) engine->Frame(bench::kFrame);
  eng::Renderer& renderer = eng::Renderer::Get();
  for (int i = 0; i < 60; ++i) {  // the lists the renderer keeps grown to what a duel frame needs
    engine->Frame(bench::kFrame);
    renderer.RenderNow();
  }
  std::uint64_t drawHeap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine->Frame(bench::kFrame);
    state.ResumeTiming();
    const std::uint64_t h0 = bench::HeapCalls();
    renderer.RenderNow();
    drawHeap += bench::HeapCalls() - h0;
  }
  state.counters["heap_calls"] = benchmark::Counter(static_cast<double>(drawHeap), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderDuel)->Arg(540)->Unit(benchmark::kMicrosecond);

// One opaque texture of the output's size copied onto the whole output: what any frame costs at least.
void BM_ScreenCopy(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = HeightFor(width);
  auto engine = bench::MakeEngine(width, height);
  eng::Renderer& renderer = eng::Renderer::Get();
  eng::Texture picture(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF336699u),
                       "screen");
  SDL_Texture* t = renderer.Upload(picture);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  for (auto _ : state) SDL_RenderCopy(renderer.sdl(), t, nullptr, nullptr);
}
BENCHMARK(BM_ScreenCopy)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
