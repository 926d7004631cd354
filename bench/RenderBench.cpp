// What drawing a frame costs, against the floor of copying one full-screen texture at the same size in the
// same run: the solo board with 150 pieces at a phone's size (540 x 1140) and a maximised window's
// (1080 x 2280), on the software renderer the headless program uses.
// Run the optimised build: build/release/bench/bench_render. Compare each BM_RenderSolo/W/1 with the
// BM_ScreenCopy of the same size (BM_RenderSolo/W/0 draws without the renderer's kept pictures); "heap_calls"
// counts operator new and SDL's allocations per frame.

#include <SDL.h>

#include <vector>

#include "bench/BenchBoard.hpp"
#include "bench/HeapCount.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"

namespace {

constexpr int kPieces = 150;

int HeightFor(int width) { return width * 2280 / 1080; }

void BM_RenderSolo(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  auto engine = bench::MakeEngine(width, HeightFor(width));
  LogicManager& lm = bench::FillSoloBoard(*engine, kPieces);
  for (int i = 0; i < 300; ++i) engine->Frame(bench::kFrame);  // let it settle
  eng::Renderer& renderer = eng::Renderer::Get();
  // The second argument 0 draws every layer and copy through SDL as it comes, as the renderer once did.
  const bool keep = state.range(1) != 0;
  renderer.SetStaticLayerCache(keep);
  renderer.SetScaledCopies(keep);
  for (int i = 0; i < 5; ++i) renderer.RenderNow();  // pictures uploaded, caches made
  const std::uint64_t before = bench::HeapCalls();
  for (auto _ : state) renderer.RenderNow();
  state.counters["heap_calls"] =
      benchmark::Counter(static_cast<double>(bench::HeapCalls() - before), benchmark::Counter::kAvgIterations);
  state.counters["pieces"] = static_cast<double>(lm.circlePool->ActiveInstances("Circle").size());
}
BENCHMARK(BM_RenderSolo)->ArgsProduct({{540, 1080}, {1, 0}})->Unit(benchmark::kMicrosecond);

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
