#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class RenderCacheTest : public test::GameFixture {
 protected:
  // The solo board with 40 pieces of mixed levels come to rest, their pictures turned every which way.
  void SettledBoard() {
    LoadScene("NormalGameScene");
    LogicManager* lm = LogicManager::Instance();
    for (int i = 0; i < 40; ++i) {
      eng::GameObject* g = lm->circlePool->Spawn("Circle");
      auto* c = g->GetComponent<Circle>();
      c->NewCircle(i % 5, true);
      g->transform().SetPosition({-2.0f + 0.5f * static_cast<float>(i % 8), 2.0f - 0.6f * static_cast<float>(i / 8)});
      c->rb->SetSimulated(true);
    }
    lm->IsPause = true;
    Step(150);
  }

  static std::vector<eng::Color> Picture(eng::Renderer& r) {
    r.RenderNow();
    std::vector<eng::Color> out;
    out.reserve(static_cast<std::size_t>(r.width()) * r.height());
    for (int y = 0; y < r.height(); ++y) {
      for (int x = 0; x < r.width(); ++x) out.push_back(r.ReadPixel(x, y));
    }
    return out;
  }
};

// The backdrop, the container and its walls are drawn once into a picture of the view and copied: the
// frame must come out exactly as when every layer is drawn every frame, at a phone's size and a large
// window's.
TEST_F(RenderCacheTest, CachedStaticLayersGiveTheSamePictureAtEverySize) {
  SettledBoard();
  eng::Renderer& r = eng::Renderer::Get();
  for (const auto& [w, h] : {std::pair{540, 1140}, std::pair{1080, 2280}, std::pair{333, 703}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    r.Resize(w, h);
    r.SetStaticLayerCache(false);
    const std::vector<eng::Color> everyLayer = Picture(r);
    r.SetStaticLayerCache(true);
    const std::uint64_t draws = r.staticLayerDraws();
    const std::vector<eng::Color> cached = Picture(r);
    EXPECT_EQ(r.staticLayerDraws(), draws + 1);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < cached.size(); ++i) differ += !(cached[i] == everyLayer[i]);
    EXPECT_EQ(differ, 0u) << "pixels that differ";

    Step(5);  // the pieces and the interface move on; the board's fixed parts stay
    const std::vector<eng::Color> later = Picture(r);
    EXPECT_EQ(r.staticLayerDraws(), draws + 1) << "the static layers are not drawn again";
    r.SetStaticLayerCache(false);
    EXPECT_TRUE(Picture(r) == later);
    r.SetStaticLayerCache(true);
  }
}

// With every piece unturned, all that the renderer keeps (the static layers' picture, scaled copies of
// pieces, panels and labels) gives exactly the frame SDL draws without any of it.
TEST_F(RenderCacheTest, EveryKeptCopyGivesTheSameFrameAsPlainSdl) {
  SettledBoard();
  for (eng::GameObject* g : LogicManager::Instance()->circlePool->ActiveInstances("Circle")) {
    g->GetComponent<Circle>()->spriteRenderer->transform().SetRotation(0.0f);
  }
  eng::Renderer& r = eng::Renderer::Get();
  for (const auto& [w, h] : {std::pair{540, 1140}, std::pair{1080, 2280}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    r.Resize(w, h);
    r.SetStaticLayerCache(false);
    r.SetScaledCopies(false);
    const std::vector<eng::Color> plain = Picture(r);
    r.SetStaticLayerCache(true);
    r.SetScaledCopies(true);
    Picture(r);  // copies made
    const std::vector<eng::Color> kept = Picture(r);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) differ += !(kept[i] == plain[i]);
    EXPECT_EQ(differ, 0u) << "pixels that differ";
  }
}

// A static layer that moves anyway (or a camera that does) is drawn again, never shown stale.
TEST_F(RenderCacheTest, ChangedStaticLayerOrCameraIsDrawnAgain) {
  SettledBoard();
  eng::Renderer& r = eng::Renderer::Get();
  const std::vector<eng::Color> before = Picture(r);
  const std::uint64_t draws = r.staticLayerDraws();

  eng::GameObject* backdrop = scene().Find("Backdrop");
  ASSERT_NE(backdrop, nullptr);
  backdrop->transform().SetLocalPosition(backdrop->transform().localPosition() + eng::Vec2{0.5f, 0.0f});
  const std::vector<eng::Color> moved = Picture(r);
  EXPECT_EQ(r.staticLayerDraws(), draws + 1);
  EXPECT_FALSE(moved == before);
  r.SetStaticLayerCache(false);
  EXPECT_TRUE(Picture(r) == moved);
  r.SetStaticLayerCache(true);

  eng::GameObject* camera = scene().FindWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  camera->transform().SetLocalPosition(camera->transform().localPosition() + eng::Vec2{0.0f, 0.25f});
  const std::vector<eng::Color> panned = Picture(r);
  r.SetStaticLayerCache(false);
  EXPECT_TRUE(Picture(r) == panned);
}

// A scene's first frame lays out its labels and paints its panels and copies on every core before it is
// drawn: the picture is the one laid out as it is drawn, in the lobby (its how-to pages open) and a match.
TEST_F(RenderCacheTest, AFirstFrameLaidOutAheadIsTheFrameLaidOutAsItIsDrawn) {
  for (const char* name : {"LobbyScene", "CpuBattleGameScene"}) {
    SCOPED_TRACE(name);
    std::vector<std::uint32_t> pictures[2];
    std::size_t made[2] = {};
    for (int ahead = 0; ahead < 2; ++ahead) {
      engine.reset();
      StartEngine(540, 1140);
      eng::Renderer& r = eng::Renderer::Get();
      r.SetLayOutAhead(ahead == 1);
      LoadScene(name);
      const test::TempDir shots;
      std::string error;
      ASSERT_TRUE(r.RenderAndSave(shots.path() / "first.png", error)) << error;
      r.ReadPixels(pictures[ahead]);
      made[ahead] = r.madeAhead();
    }
    EXPECT_EQ(made[0], 0u);
    EXPECT_GT(made[1], 10u) << "labels, panels and copies made ahead";
    EXPECT_TRUE(pictures[0] == pictures[1]);
  }
}

}  // namespace

// Drawing only where the frame's drawing changed must give, frame after frame, exactly the picture of
// drawing every pixel: through drops and merges, the duel's exchanges and effect panels, auto-play's
// restarts and the lobby's buttons.
class ChangedAreasTest : public test::GameFixture, public testing::WithParamInterface<const char*> {};

TEST_P(ChangedAreasTest, EveryFrameMatchesTheWholeRedraw) {
  engine.reset();
  StartEngine(360, 760);
  LoadScene(GetParam());
  eng::Renderer& r = eng::Renderer::Get();
  auto& input = *engine->GetSystem<eng::InputSystem>();
  const bool drops = std::string(GetParam()) == "NormalGameScene";
  std::vector<std::uint32_t> changedOnly;
  std::vector<std::uint32_t> whole;
  int partial = 0;
  int nothingDrawn = 0;
  for (int frame = 0; frame < 240; ++frame) {
    for (int i = 0; i < 4; ++i) {
      const int f = frame * 4 + i;
      if (drops && f % 30 == 0) input.InjectPointerDown({100.0f + static_cast<float>((f * 37) % 160), 200.0f});
      if (drops && f % 30 == 3) input.InjectPointerUp();
      Step();
    }
    r.RenderNow();
    r.ReadPixels(changedOnly);
    const eng::Renderer::FrameStats stats = r.lastFrame();
    partial += !stats.whole;
    nothingDrawn += !stats.whole && stats.areas == 0;
    r.RedrawAll();
    r.RenderNow();
    ASSERT_TRUE(r.lastFrame().whole);
    r.ReadPixels(whole);
    std::size_t differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (whole[i] != changedOnly[i] && differ++ == 0) first = i;
    }
    ASSERT_EQ(differ, 0u) << "frame " << frame << ": pixels that differ, the first at (" << first % r.width() << ", "
                          << first / r.width() << "); " << stats.areas << " areas drawn";
    // With nothing stepped in between, the next frame draws nothing at all.
    if (frame == 100) {
      r.RenderNow();
      EXPECT_FALSE(r.lastFrame().whole);
      EXPECT_EQ(r.lastFrame().pixelsDrawn, 0u);
    }
  }
  EXPECT_GT(partial, 60) << "many frames draw only what changed";
  RecordProperty("frames_with_nothing_drawn", nothingDrawn);
}

// Drawn in bands on every core, a frame must be exactly the frame SDL's renderer draws on one thread, whether
// the whole output is drawn or only what changed, and over a picture SDL drew.
TEST_P(ChangedAreasTest, FramesDrawnInBandsMatchSdlOnOneThread) {
  engine.reset();
  StartEngine(540, 1140);
  LoadScene(GetParam());
  eng::Renderer& r = eng::Renderer::Get();
  auto& input = *engine->GetSystem<eng::InputSystem>();
  const bool drops = std::string(GetParam()) == "NormalGameScene";
  std::vector<std::uint32_t> inBands;
  std::vector<std::uint32_t> oneThread;
  std::size_t mostBands = 0;
  for (int frame = 0; frame < 60; ++frame) {
    for (int i = 0; i < 12; ++i) {
      const int f = frame * 12 + i;
      if (drops && f % 30 == 0) input.InjectPointerDown({100.0f + static_cast<float>((f * 37) % 160), 200.0f});
      if (drops && f % 30 == 3) input.InjectPointerUp();
      Step();
    }
    if (frame % 10 == 0) r.RedrawAll();  // now and then the whole output in bands
    r.RenderNow();
    r.ReadPixels(inBands);
    const eng::Renderer::FrameStats stats = r.lastFrame();
    mostBands = std::max(mostBands, stats.bands);
    r.SetDrawInBands(false);
    r.RedrawAll();
    r.RenderNow();
    r.SetDrawInBands(true);
    ASSERT_EQ(r.lastFrame().bands, 0u);
    r.ReadPixels(oneThread);
    std::size_t differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < oneThread.size(); ++i) {
      if (oneThread[i] != inBands[i] && differ++ == 0) first = i;
    }
    ASSERT_EQ(differ, 0u) << "frame " << frame << ": pixels that differ, the first at (" << first % r.width() << ", "
                          << first / r.width() << "); " << stats.bands << " bands, " << stats.areas << " areas";
  }
  EXPECT_GT(mostBands, 1u) << "frames were drawn in several bands";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChangedAreasTest,
                         testing::Values("LobbyScene", "NormalGameScene", "CpuBattleGameScene", "StreamingScene"));

}  // namespace mergeduel
