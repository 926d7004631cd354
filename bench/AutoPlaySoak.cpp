// Auto-play left on: StreamingScene for a number of frames (100,000 unless given), reloading itself after
// every result. Prints the resident size at every scene load and how far the last load is from the second
// (the first match warms the caches; from the second on the size should stay flat).
// Run the optimised build: build/release/bench/bench_autoplay [FRAMES] [warm]; scripts/autoplay-soak.sh runs it
// with the trace checks. The character pictures are drawn on first use and kept for the process (81 of them,
// about 1.3 MiB each with their copies); `warm` draws them all before the run, so that what is left is the
// scenes' own memory.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchBoard.hpp"
#include "engine/core/Log.hpp"
#include "game/art/ArtSprites.hpp"

namespace {

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the program holds on the heap, apart from what the allocator keeps in reserve.
double HeapInUseMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

struct Load {
  long frame;
  double rssMiB;
  double heapMiB;
};

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
  const bool warm = argc > 2 && std::string(argv[2]) == "warm";
  auto engine = bench::MakeEngine();
  eng::Log::SetLevel(eng::LogLevel::Warn);  // no line per item the computers use
  if (warm) {
    for (const auto& sprite : mergeduel::CharacterSprites()) {
      if (sprite && sprite->texture) (void)sprite->texture->pixels();
    }
  }
  std::vector<Load> loads;
  long frame = 0;
  engine->AddSceneListener([&](const std::string&) { loads.push_back({frame, ResidentMiB(), HeapInUseMiB()}); });
  engine->LoadSceneNow("StreamingScene");
  for (; frame < frames; ++frame) engine->Frame(bench::kFrame);

  std::printf("%6s %8s %10s %11s\n", "load", "frame", "rss(MiB)", "heap(MiB)");
  for (std::size_t i = 0; i < loads.size(); ++i) {
    std::printf("%6zu %8ld %10.2f %11.2f\n", i + 1, loads[i].frame, loads[i].rssMiB, loads[i].heapMiB);
  }
  std::printf("frames %ld, loads %zu, resident at the end %.2f MiB\n", frames, loads.size(), ResidentMiB());
  if (loads.size() < 3) {
    std::printf("fewer than three loads: nothing to compare\n");
    return 0;
  }
  const double drift = loads.back().rssMiB - loads[1].rssMiB;
  std::printf("last load - second load: %+.2f MiB (%s)\n", drift, drift <= 2.0 ? "flat" : "GROWING");
  return drift <= 2.0 ? 0 : 1;
}
