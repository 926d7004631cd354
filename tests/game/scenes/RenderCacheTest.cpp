#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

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

}  // namespace
