// The container as a player meets it: pieces dropped at one spot, lively settings, pooled pieces coming
// back, presses around the screen.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "MatchFixture.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/UiSpace.hpp"

namespace mergeduel {

namespace {

using matchtest::MatchFixture;

class BoardTest : public MatchFixture {
 protected:
  eng::InputSystem& input() { return *eng::InputSystem::TryGet(); }

  // Waits for the next waiting piece, makes it `level` if asked, and waits until it can be picked up.
  Circle* NextPiece(int level = -1) {
    int id = lastId_;
    EXPECT_TRUE(StepUntil([&] {
      Circle* c = lm->LastCircle.get();
      return c && c->traceId != id;
    }));
    Circle* c = lm->LastCircle.get();
    if (level >= 0) c->NewCircle(level, true);
    lastId_ = c->traceId;
    EXPECT_TRUE(StepUntil([&] { return c->IsSetup; }));
    return c;
  }

  // Space pressed and released without moving: the piece falls from where it hangs.
  void DropWithSpace() {
    input().InjectKey(SDLK_SPACE, true);
    Step();
    input().InjectKey(SDLK_SPACE, false);
    Step();
  }

  // A new scene numbers its pieces from the start again.
  void LoadFreshSolo() {
    lastId_ = 0;
    LoadSolo();
  }

  std::vector<Circle*> OnBoard() const {
    std::vector<Circle*> out;
    for (eng::GameObject* g : lm->circlePool->ActiveInstances("Circle")) {
      auto* c = g->GetComponent<Circle>();
      if (c->OnBoard()) out.push_back(c);
    }
    return out;
  }

 private:
  int lastId_ = 0;
};

// Round pieces roll off one another: twenty of them dropped at the same spot, none able to merge (all at
// the top level), spread over the floor instead of standing in a column up to the drop line.
TEST_F(BoardTest, PiecesDroppedAtOneSpotSpreadAcrossTheFloor) {
  LoadSolo();
  lm->playLevel.SizeDownUpgrade = 3;  // top-level pieces about 1 across: five fit side by side
  const BoardGeometry& board = lm->Board(true);
  for (int i = 0; i < 20 && !lm->IsEndGame; ++i) {
    Circle* c = NextPiece(lm->GetCircleMaxLv(true));
    ASSERT_EQ(c->transform().position().x, 0.0f);
    DropWithSpace();
    Step(90);
  }
  Step(150);
  ASSERT_FALSE(lm->IsEndGame) << "a column reached the overflow zone";
  const std::vector<Circle*> pieces = OnBoard();
  ASSERT_EQ(pieces.size(), 20u);
  int onFloor = 0;
  float lo = 1e9f, hi = -1e9f;
  for (const Circle* c : pieces) {
    const eng::Vec2 p = c->transform().position();
    if (p.y + 0.5f * c->size > board.floorY - 0.05f) ++onFloor;
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  EXPECT_GE(onFloor, 4);
  EXPECT_GT(hi - lo, 3.0f);
}

}  // namespace

// The liveliest settings: full bounce and the fastest drop. Whatever happens, every piece the board counts
// lies inside its container, and the census counts exactly those.
TEST_F(BoardTest, PiecesStayInTheirContainerAtFullBounceAndSpeed) {
  eng::Stores::Settings().SetFloat("Bounce", 1.0f);
  eng::Stores::Settings().SetFloat("Speed", 1.0f);
  LoadSolo();
  const BoardGeometry& board = lm->Board(true);
  eng::Camera* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);
  for (int i = 0; i < 30 && !lm->IsEndGame; ++i) {
    NextPiece();
    // Aim across the whole width, wall to wall.
    const float x = board.left() + board.innerHalfWidth * 2.0f * static_cast<float>(i % 7) / 6.0f;
    input().InjectPointerDown(cam->WorldToScreenPoint({x, board.dropLineY - 0.5f}));
    Step(2);
    input().InjectPointerUp();
    for (int f = 0; f < 20; ++f) {
      Step();
      int census = 0;
      for (const auto& [level, n] : lm->HaveCircleCheck(true)) census += n;
      const std::vector<Circle*> pieces = OnBoard();
      ASSERT_EQ(census, static_cast<int>(pieces.size()));
      for (const Circle* c : pieces) {
        ASSERT_TRUE(board.Holds(c->transform().position()))
            << "piece " << c->traceId << " at " << c->transform().position().x << ", " << c->transform().position().y;
      }
    }
  }
}

// A piece that gets out all the same (here: put outside) leaves the board with the burst and no longer
// counts; one inside, however high, stays.
TEST_F(BoardTest, APieceThatGotOutLeavesTheBoard) {
  LoadSolo();
  const BoardGeometry& board = lm->Board(true);
  struct Case {
    const char* where;
    eng::Vec2 at;
    bool stays;
  };
  const Case cases[] = {
      {"inside", {0.0f, 2.0f}, true},
      {"high above the screen, between the walls", {0.0f, board.lidY + 1.0f}, true},
      {"beyond the left wall", {board.left() - 0.5f, 2.0f}, false},
      {"beyond the right wall", {board.right() + 0.5f, 2.0f}, false},
      {"under the floor", {1.0f, board.floorY + 0.5f}, false},
      {"over the lid", {0.0f, board.lidY - 1.0f}, false},
  };
  std::vector<std::string> removals;
  eng::Trace::SetSink([&](std::string_view l) {
    if (l.find("\"event\":\"remove\"") != std::string_view::npos) removals.emplace_back(l);
  });
  struct SinkOff {
    ~SinkOff() { eng::Trace::SetSink({}); }
  } sinkOff;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Circle* p = Piece(1, c.at);
    const int bursts = ActiveBursts();
    removals.clear();
    Step();
    EXPECT_EQ(Active(p), c.stays);
    EXPECT_EQ(ActiveBursts() - bursts, c.stays ? 0 : 1);
    // The trace tells this removal from the others.
    ASSERT_EQ(removals.size(), c.stays ? 0u : 1u);
    if (!c.stays) {
      EXPECT_NE(removals[0].find("\"out\":true"), std::string::npos) << removals[0];
    }
    int census = 0;
    for (const auto& [level, n] : lm->HaveCircleCheck(true)) census += n;
    EXPECT_EQ(census, c.stays ? 1 : 0);
    if (Active(p)) p->Desponse(false);
    Step();
  }
}

// A piece launched straight up as fast as the physics lets it, at full bounce and with no friction, climbs
// far above the screen, meets the lid and falls back in: it stays on the board all the way.
TEST_F(BoardTest, APieceLaunchedStraightUpFallsBackIntoItsContainer) {
  eng::Stores::Settings().SetFloat("Bounce", 1.0f);
  eng::Stores::Settings().SetFloat("Friction", 0.0f);
  LoadSolo();
  const BoardGeometry& board = lm->Board(true);
  for (const float x : {board.originX, board.left() + 0.3f, board.right() - 0.3f}) {
    SCOPED_TRACE(x);
    Circle* p = Piece(0, {x, 4.0f});
    p->rb->SetGravityScale(1.0f);
    p->rb->SetVelocity({0.0f, -95.0f});
    float highest = 4.0f;
    bool back = false;
    for (int f = 0; f < 1500 && !back; ++f) {
      Step();
      ASSERT_TRUE(p->OnBoard()) << "frame " << f;
      highest = std::min(highest, p->transform().position().y);
      back = highest < board.dropLineY && p->transform().position().y > board.dropLineY;
    }
    EXPECT_LT(highest - 0.5f * p->size, board.lidY + 0.5f) << "it went up to the lid";
    EXPECT_TRUE(back) << "and fell back in";
    p->Desponse(false);
    Step();
  }
}

// A piece back from the pool starts upright and still, whatever spin it had when it left.
TEST_F(BoardTest, APieceFromThePoolStartsUpright) {
  LoadSolo();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Every piece of the pool goes back tilted and spinning, the waiting one too.
    ASSERT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr; }));
    std::vector<Circle*> all{lm->LastCircle.get()};
    while (eng::GameObject* g = lm->circlePool->Spawn("Circle")) {
      if (all.size() == 64) break;
      all.push_back(g->GetComponent<Circle>());
    }
    for (Circle* c : all) {
      c->spriteRenderer->transform().SetLocalRotation(37.0f);
      c->transform().SetRotation(12.0f);
      c->accumulatedForce = 600.0f;
      c->Desponse(false);
    }
    Circle* c = NextPiece();
    for (int f = 0; f < 10; ++f) {
      Step();
      ASSERT_EQ(c->spriteRenderer->transform().rotation(), 0.0f) << "frame " << f;
      ASSERT_EQ(c->transform().rotation(), 0.0f) << "frame " << f;
    }
    EXPECT_EQ(c->accumulatedForce, 0.0f);
  }
}

// Only a press on the play area picks up the waiting piece: the score at the top, the level chain at the
// bottom and the black bars beside the picture do nothing.
TEST_F(BoardTest, OnlyPressesOnThePlayAreaPickUpThePiece) {
  struct Case {
    const char* where;
    int width, height;  // window
    bool reference;     // `at` in reference units (else window pixels)
    eng::Vec2 at;
    bool picksUp;
  };
  const Case cases[] = {
      {"in the container", 540, 1140, true, {540, 1300}, true},
      {"above the drop line, by the waiting piece", 540, 1140, true, {300, 560}, true},
      {"on the score", 540, 1140, true, {540, 110}, false},
      {"on the level chain", 540, 1140, true, {540, 2220}, false},
      {"on the black bar of a wide window", 1400, 1140, false, {40, 700}, false},
      {"in the container of a wide window", 1400, 1140, false, {700, 700}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    engine.reset();
    StartEngine(c.width, c.height);
    LoadFreshSolo();
    Circle* piece = NextPiece();
    input().InjectPointerDown(c.reference ? eng::ui::ReferenceToScreen(c.at) : c.at);
    Step();
    EXPECT_EQ(piece->IsDrag, c.picksUp);
    input().InjectPointerUp();
    Step();
    EXPECT_EQ(piece->rb->simulated(), c.picksUp) << "dropped only when picked up";
  }
}

// Keys pick the waiting piece up from where it hangs, wherever the mouse was last: held for ten frames, D
// takes it 0.6 to the right of the middle and A as far to the left (the key speed, 4.5 a second), and Space
// drops it there.
TEST_F(BoardTest, KeysAimTheWaitingPieceFromWhereItHangs) {
  struct Case {
    const char* mouse;
    eng::Vec2 at;  // where the pointer went before, in reference units
    SDL_Keycode key;
    float x;
  };
  const Case cases[] = {
      {"never moved", {0, 0}, SDLK_d, 0.6f},
      {"far to the left", {100, 1300}, SDLK_d, 0.6f},
      {"far to the right", {1000, 1300}, SDLK_a, -0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouse);
    LoadFreshSolo();
    if (c.at.x > 0.0f) input().InjectPointerMove(eng::ui::ReferenceToScreen(c.at));
    Circle* piece = NextPiece();
    ASSERT_NEAR(piece->transform().position().x, 0.0f, 1e-4f);
    input().InjectKey(c.key, true);
    Step(10);
    input().InjectKey(c.key, false);
    Step();
    DropWithSpace();
    ASSERT_TRUE(piece->rb->simulated());
    EXPECT_NEAR(piece->transform().position().x, c.x, 0.02f);
  }
}

}  // namespace mergeduel
