// Steady play makes no heap call: every scene is played past its start, then a few thousand frames more are
// counted with the benchmarks' counter (bench/HeapCalls.hpp: operator new and SDL's allocator). The solo match gets a
// drop every 45 frames; the duel and auto-play play on their own. Drawing is not counted: headless frames draw nothing.
// The program's own listeners are on (log, sounds, scenes), and each scene is played without and with a trace
// written to a file, as `mergeduel --trace` writes it.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/TraceFile.hpp"
#include "bench/HeapCalls.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/Systems.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

struct Case {
  const char* scene;
  bool drops;
  bool trace;
  bool keys = false;  // both hands drop by key (Space and Enter), for two people on one screen
};

class HeapCallsTest : public test::GameFixture, public ::testing::WithParamInterface<Case> {
 protected:
  static constexpr int kWarmUp = 600;
  static constexpr int kCounted = 4000;

  void Play(int frame, bool drops, bool keys = false) {
    auto& input = *engine->GetSystem<eng::InputSystem>();
    if (keys && frame % 45 < 5 && frame % 45 % 4 == 0) {
      for (const SDL_Keycode k : {SDLK_SPACE, SDLK_RETURN}) input.InjectKey(k, frame % 45 == 0);
    }
    // Across the container, in screen pixels of the 540 x 1140 picture.
    if (drops && frame % 45 == 0) input.InjectPointerDown({150.0f + static_cast<float>((frame * 37) % 240), 300.0f});
    if (drops && frame % 45 == 4) input.InjectPointerUp();
    engine->Frame(kFrame);
  }
};

TEST_P(HeapCallsTest, SteadyPlayMakesNoHeapCall) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address-sanitizer builds let routine frames go to the heap so that a use after the end is "
                  "caught, and the sanitizer allocates on its own: the count means nothing there";
#endif
  const Case c = GetParam();
  StartEngine(540, 1140, 1);  // the seed of bench_heap
  bench::CountSdlAllocations();
  mergeduel::TraceFile traceFile;
  std::uint64_t traceLines = 0;
  if (c.trace) {
    ASSERT_TRUE(traceFile.Open(dataDir.path() / "trace.jsonl"));
    eng::Trace::SetSink([&](std::string_view line) {
      traceFile.Write(line);
      ++traceLines;
    });
  }
  struct Unhook {
    ~Unhook() { eng::Trace::SetSink({}); }
  } unhook;
  std::optional<mergeduel::ProgramListeners> listeners(std::in_place, *engine);
  LoadScene(c.scene);
  int frame = 0;
  for (; frame < kWarmUp; ++frame) Play(frame, c.drops, c.keys);

  const LogicManager* lm = LogicManager::Instance();
  const int piecesBefore = lm ? lm->LastPieceId() : 0;
  const std::uint64_t linesBefore = traceLines;
  const std::uint64_t before = bench::HeapCalls();
  for (int i = 0; i < kCounted; ++i) Play(frame++, c.drops, c.keys);
  const std::uint64_t calls = bench::HeapCalls() - before;
  listeners.reset();

  ASSERT_EQ(engine->scene()->name(), c.scene) << "the scene must still be playing";
  EXPECT_EQ(calls, 0u) << calls << " heap calls in " << kCounted << " frames of " << c.scene;
  // A match really went on: new pieces came while the frames were counted.
  if (lm) {
    EXPECT_GT(lm->LastPieceId(), piecesBefore);
    // ... and, with a trace, it was written down meanwhile.
    if (c.trace) {
      EXPECT_GT(traceLines, linesBefore);
    }
  }
  EXPECT_EQ(traceFile.Close(), std::nullopt);
}

// Objects made before play and first switched on during it (a pool's spare pieces, say) join the start and
// per-frame lists without a heap call, however many there are.
class Ticker : public eng::Component {
 public:
  void Update() override { ++ticks; }
  int ticks = 0;
};

using SpareObjectsTest = test::GameFixture;

TEST_F(SpareObjectsTest, FirstSwitchedOnInPlayTheyJoinTheFrameWithoutAHeapCall) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer allocates on its own";
#endif
  constexpr int kSpares = 700;
  std::vector<eng::GameObject*> spares;
  LoadScene([&](eng::Scene& s) {
    for (int i = 0; i < kSpares; ++i) {
      eng::GameObject* g = s.CreateObject("Spare");
      g->AddComponent<Ticker>();
      g->SetActive(false);
      spares.push_back(g);
    }
  });
  spares[0]->SetActive(true);
  Step(2);
  const std::uint64_t before = bench::HeapCalls();
  for (int i = 1; i < kSpares; ++i) {
    spares[static_cast<std::size_t>(i)]->SetActive(true);
    Step();
  }
  const std::uint64_t calls = bench::HeapCalls() - before;
  EXPECT_EQ(calls, 0u);
  EXPECT_EQ(spares.back()->GetComponent<Ticker>()->ticks, 1) << "the last one started and ran its frame";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, HeapCallsTest,
                         ::testing::Values(Case{"LobbyScene", false, false}, Case{"NormalGameScene", true, false},
                                           Case{"CpuBattleGameScene", false, false},
                                           Case{"StreamingScene", false, false}, Case{"LobbyScene", false, true},
                                           Case{"NormalGameScene", true, true}, Case{"CpuBattleGameScene", false, true},
                                           Case{"StreamingScene", false, true},
                                           Case{"FriendBattleGameScene", false, false, true},
                                           Case{"FriendBattleGameScene", false, true, true}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.scene) + (p.param.trace ? "Traced" : "");
                         });

}  // namespace

}  // namespace mergeduel
