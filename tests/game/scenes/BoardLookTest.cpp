// A board as drawn: what belongs inside the container stays inside it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Scene.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class BoardLookTest : public test::GameFixture {};

// Two 0xAARRGGBB pixels a player can tell apart: a channel differs by more than a few steps (the walls'
// edges let a 255th of what is behind them through).
bool Visible(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 6 || d < -6) return true;
  }
  return false;
}

// The largest pieces' crowns and ears reach past their bodies: pressed into the container's corners, they
// must not show over its walls or floor. Every pixel outside the container's inner area is the same with
// the piece drawn and without it.
TEST_F(BoardLookTest, PiecesInTheCornersShowNothingOutsideTheContainer) {
  for (const char* sceneName : {"NormalGameScene", "CpuBattleGameScene"}) {
    LoadScene(sceneName);
    Step(200);  // past the start effect, which veils the board
    LogicManager* lm = LogicManager::Instance();
    ASSERT_NE(lm, nullptr);
    lm->IsPause = true;
    const BoardGeometry& g = lm->Board(true);
    eng::Renderer& r = eng::Renderer::Get();
    const eng::Camera* camera = eng::Camera::main();
    ASSERT_NE(camera, nullptr);
    const eng::Vec2 innerTopLeft = camera->WorldToScreenPoint({g.left(), g.dropLineY});
    const eng::Vec2 innerBottomRight = camera->WorldToScreenPoint({g.right(), g.floorY});
    // A pixel's room for rounding, round the inner area.
    auto outside = [&](int x, int y) {
      return static_cast<float>(x) < std::floor(innerTopLeft.x) - 1.0f ||
             static_cast<float>(x) >= std::ceil(innerBottomRight.x) + 1.0f ||
             static_cast<float>(y) >= std::ceil(innerBottomRight.y) + 1.0f;
    };
    auto picture = [&] {
      r.RenderNow();
      std::vector<std::uint32_t> px;
      r.ReadPixels(px);
      return px;
    };
    for (const int level : {6, 7, 8}) {
      for (const bool leftCorner : {true, false}) {
        eng::GameObject* piece = lm->circlePool->Spawn("Circle");
        auto* c = piece->GetComponent<Circle>();
        c->NewCircle(level, true);
        const float radius = 0.5f * lm->GetCircleSize(level, true);
        piece->transform().SetPosition({leftCorner ? g.left() + radius : g.right() - radius, g.floorY - radius});
        c->rb->SetSimulated(true);
        Step(10);  // grown, and come to rest in the corner
        ASSERT_TRUE(piece->activeInHierarchy());
        // A rolling piece turns its picture every which way.
        for (float turn = 0.0f; turn < 360.0f; turn += 15.0f) {
          SCOPED_TRACE(testing::Message()
                       << sceneName << " level " << level << (leftCorner ? " left" : " right") << " turned " << turn);
          c->spriteRenderer->transform().SetLocalRotation(turn);
          const std::vector<std::uint32_t> with = picture();
          c->spriteRenderer->SetEnabled(false);
          const std::vector<std::uint32_t> without = picture();
          c->spriteRenderer->SetEnabled(true);
          int spilled = 0, drawn = 0;
          for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
              const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width()) + x;
              const bool differs = Visible(with[i], without[i]);
              (outside(x, y) ? spilled : drawn) += differs;
            }
          }
          EXPECT_GT(drawn, 100) << "the piece is drawn";
          EXPECT_EQ(spilled, 0) << "pixels of the piece outside the container";
        }
        lm->circlePool->Despawn(piece);
      }
    }
  }
}

}  // namespace

}  // namespace mergeduel
