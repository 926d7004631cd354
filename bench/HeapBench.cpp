// Heap calls per frame in steady play, scene by scene: each scene is played for 600 frames, then 3000 more
// are counted (operator new and SDL's allocations). In the solo match a piece is dropped every 45 frames.
// The program's own listeners are on; each scene is played without a trace and with one written to a file
// (/traced), as `mergeduel --trace` does. Run the optimised build: build/release/bench/bench_heap.
// Rendering's own count is in bench_render; bench/real-heap.sh counts the real program from outside.

#include <optional>
#include <string>
#include <vector>

#include "app/TraceFile.hpp"
#include "bench/BenchBoard.hpp"
#include "bench/HeapCount.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "game/shell/Systems.hpp"

namespace {

constexpr int kWarmUp = 600;
constexpr int kCounted = 3000;

// A drop every 45 frames, across the container (screen pixels of the 540 x 1140 output).
void Play(eng::Engine& engine, eng::InputSystem& input, int frame, bool drops) {
  if (drops && frame % 45 == 0) input.InjectPointerDown({150.0f + static_cast<float>((frame * 37) % 240), 300.0f});
  if (drops && frame % 45 == 4) input.InjectPointerUp();
  engine.Frame(bench::kFrame);
}

void BM_HeapCallsPerFrame(benchmark::State& state, const std::string& scene, bool traced) {
  auto engine = bench::MakeEngine();
  mergeduel::TraceFile traceFile;
  if (traced && traceFile.Open(bench::TempDataDir() + "/trace.jsonl")) {
    eng::Trace::SetSink([&traceFile](std::string_view line) { traceFile.Write(line); });
  }
  std::optional<mergeduel::ProgramListeners> listeners(std::in_place, *engine);
  engine->LoadSceneNow(scene);
  auto& input = *engine->GetSystem<eng::InputSystem>();
  const bool drops = scene == "NormalGameScene";
  int frame = 0;
  for (; frame < kWarmUp; ++frame) Play(*engine, input, frame, drops);
  const std::uint64_t before = bench::HeapCalls();
  for (auto _ : state) Play(*engine, input, frame++, drops);
  state.counters["heap_calls"] =
      benchmark::Counter(static_cast<double>(bench::HeapCalls() - before), benchmark::Counter::kAvgIterations);
  state.SetLabel(engine->scene() ? engine->scene()->name() : "");
  listeners.reset();
  eng::Trace::SetSink({});
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] {
    std::vector<std::string> scenes;
    {
      auto engine = bench::MakeEngine();
      scenes = engine->SceneNames();
    }
    for (const bool traced : {false, true}) {
      for (const std::string& scene : scenes) {
        const std::string name = "BM_HeapCallsPerFrame/" + scene + (traced ? "/traced" : "");
        benchmark::RegisterBenchmark(name.c_str(), BM_HeapCallsPerFrame, scene, traced)
            ->Iterations(kCounted)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  });
}
