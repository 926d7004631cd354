// A long headless session in one process: solo matches played to the overflow one after another, through
// the lobby and the score board as a player goes, with the resident memory read after each. The run fails
// when the last match ends more than 2 MiB above the second. The character pictures are drawn when first
// needed and then held for good (the whole set at most); they are all drawn before the first match, so that
// what is measured is what each match adds, and what they take is printed on its own.
//
//   build/release/bench/bench_soak [--matches N] [--seed S]      (default 200 matches, seed 1)
//
// Prints one line per match (frames, resident MiB) and the verdict; exit status 0 when flat, 1 when not.

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Desktop.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/match/LogicManager.hpp"

namespace {

constexpr float kFrame = 1.0f / 75.0f;
constexpr long kAllowedGrowth = 2L << 20;
constexpr std::uint64_t kMatchFrameLimit = 200000;  // a match that never ends is a failure, not a hang

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

class Player {
 public:
  explicit Player(eng::Engine& engine) : engine_(engine), input_(*engine.GetSystem<eng::InputSystem>()) {}

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine_.Frame(kFrame);
      ++frames_;
    }
  }
  // Presses and releases on an interface object once it is there; false if it never shows.
  bool Tap(std::string_view name, int waitFrames = 600) {
    for (int i = 0; i < waitFrames; ++i) {
      eng::GameObject* g = eng::ui::FindActiveByName(*engine_.scene(), name);
      auto* rect = g ? g->GetComponent<eng::RectTransform>() : nullptr;
      if (rect) {
        const eng::Vec2 at = rect->ScreenCenter();
        input_.InjectPointerMove(at);
        input_.InjectPointerDown(at);
        Step();
        input_.InjectPointerUp();
        Step();
        return true;
      }
      Step();
    }
    return false;
  }
  // Drops pieces across the container until the overflow ends the match.
  bool PlayToTheEnd() {
    static constexpr float kXs[] = {150, 930, 540, 300, 780, 420, 660, 200, 880};
    for (std::uint64_t i = 0; frames_ < kMatchFrameLimit * (matches_ + 1); ++i) {
      const mergeduel::LogicManager* lm = mergeduel::LogicManager::Instance();
      if (!lm) return false;
      if (lm->IsEndGame) {
        ++matches_;
        return true;
      }
      const eng::Vec2 at = eng::ui::ReferenceToScreen({kXs[i % 9], 300.0f});
      input_.InjectPointerDown(at);
      Step();
      input_.InjectPointerMove(at);
      Step(2);
      input_.InjectPointerUp();
      Step(11);
    }
    return false;
  }
  std::uint64_t frames() const { return frames_; }

 private:
  eng::Engine& engine_;
  eng::InputSystem& input_;
  std::uint64_t frames_ = 0;
  std::uint64_t matches_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int matches = 200;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--matches") matches = std::atoi(argv[i + 1]);
    if (flag == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  if (matches < 2) {
    std::fprintf(stderr, "bench_soak: --matches needs at least 2\n");
    return 2;
  }
  char dir[] = "/tmp/mergeduel-soak-XXXXXX";
  if (!mkdtemp(dir)) return 2;
  // The data folder goes however the run ends.
  struct RemoveAtExit {
    const char* path;
    ~RemoveAtExit() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } cleanup{dir};
  eng::Log::SetLevel(eng::LogLevel::Warn);

  eng::Engine engine(eng::EngineOptions{true, seed});
  mergeduel::SystemsOptions options;
  options.dataDir = dir;
  std::string error;
  if (!mergeduel::InstallSystems(engine, options, &error, mergeduel::DesktopHooks())) return 2;
  // The trace is on, as in a traced run, but goes nowhere.
  std::uint64_t traced = 0;
  eng::Trace::SetSink([&traced](std::string_view line) { traced += line.size(); });

  const long beforeArt = ResidentBytes();
  std::vector<std::shared_ptr<eng::Texture>> pictures;
  for (const auto& sprite : mergeduel::CharacterSprites()) {
    if (sprite && sprite->texture) pictures.push_back(sprite->texture);
  }
  eng::Texture::PaintAll(pictures);
  std::printf("every character picture drawn (%zu): %.2f MiB\n", pictures.size(),
              static_cast<double>(ResidentBytes() - beforeArt) / (1 << 20));

  engine.LoadSceneNow("LobbyScene");
  Player player(engine);
  long second = 0, last = 0;
  for (int m = 1; m <= matches; ++m) {
    if (!player.Tap("SoloButton") || !player.Tap("StartSoloButton")) {
      std::fprintf(stderr, "bench_soak: match %d: the lobby did not start a match\n", m);
      return 1;
    }
    player.Step(30);
    if (!player.PlayToTheEnd()) {
      std::fprintf(stderr, "bench_soak: match %d did not end\n", m);
      return 1;
    }
    // The score board counts the pieces up, then its button slides in and becomes clickable.
    bool back = false;
    for (int tries = 0; tries < 40 && !back; ++tries) {
      player.Step(75);
      back = player.Tap("ReturnButton", 1) && (player.Step(5), mergeduel::LogicManager::Instance() == nullptr);
    }
    if (!back) {
      std::fprintf(stderr, "bench_soak: match %d: the score board never led back to the lobby\n", m);
      return 1;
    }
    player.Step(60);
    const long rss = ResidentBytes();
    if (m == 2) second = rss;
    last = rss;
    std::printf("match %3d  frames %9llu  resident %8.2f MiB  heap in use %8.2f MiB\n", m,
                static_cast<unsigned long long>(player.frames()), static_cast<double>(rss) / (1 << 20),
                static_cast<double>(mallinfo2().uordblks) / (1 << 20));
    std::fflush(stdout);
  }
  eng::Trace::SetSink({});
  const long growth = last - second;
  std::printf("after match 2: %.2f MiB, after match %d: %.2f MiB, growth %.2f MiB (allowed 2): %s\n",
              static_cast<double>(second) / (1 << 20), matches, static_cast<double>(last) / (1 << 20),
              static_cast<double>(growth) / (1 << 20), growth <= kAllowedGrowth ? "flat" : "GROWING");
  return growth <= kAllowedGrowth ? 0 : 1;
}
