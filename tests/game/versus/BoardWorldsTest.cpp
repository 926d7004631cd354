// The duel's two boards live in physics worlds of their own, so that they can step side by side: each board's
// walls, lid, floor and zone, and every piece on it, attack pieces included, whichever board the pooled piece
// served before.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "VersusFixture.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace mergeduel {

namespace {

class BoardWorldsTest : public versustest::VersusFixture {
 protected:
  static constexpr int kLevel = 6;  // no other piece of it at the start: it lies where it falls
  static bool InWorld(int index, const b2Body* body) {
    for (const b2Body* b = eng::PhysicsWorld::Get().world(index).GetBodyList(); b; b = b->GetNext()) {
      if (b == body) return true;
    }
    return false;
  }
  int WorldOfBoard(bool isPlayer) const { return lm->Board(isPlayer).physicsWorld; }
  // Where a computer piece may enter a board.
  eng::Vec2 Inside(bool isPlayer) const { return {lm->Board(isPlayer).originX, lm->Board(isPlayer).floorY - 1.0f}; }
};

TEST_F(BoardWorldsTest, EachBoardsWallsZoneAndPiecesAreInItsOwnWorld) {
  LoadVersus();
  ASSERT_NE(WorldOfBoard(true), WorldOfBoard(false));
  const float middle = (lm->Board(true).originX + lm->Board(false).originX) / 2.0f;
  int fixed = 0;
  for (const auto& g : scene().objects()) {
    const auto* collider = g->GetComponent<eng::Collider2D>();
    if (!collider || !collider->fixture() || collider->attachedRigidbody()) continue;
    const int expected = WorldOfBoard(g->transform().position().x < middle);
    EXPECT_EQ(collider->worldIndex(), expected) << g->name();
    EXPECT_TRUE(InWorld(expected, collider->fixture()->GetBody())) << g->name();
    ++fixed;
  }
  EXPECT_EQ(fixed, 10) << "four walls and a zone a board";

  // A computer's piece, then the same pooled piece as an attack piece on the player's board, and back.
  Circle* c = MakeComputerPiece(kLevel, false, Inside(false), false);
  ASSERT_NE(c, nullptr);
  for (const bool side : {true, false, true}) {
    c->Desponse(false);
    ASSERT_FALSE(c->gameObject().activeSelf());
    c->NoScore = side;
    c->NewCircle(kLevel, side, Inside(side));
    EXPECT_EQ(c->rb->worldIndex(), WorldOfBoard(side));
    EXPECT_TRUE(InWorld(WorldOfBoard(side), c->rb->body()));
    EXPECT_FALSE(InWorld(WorldOfBoard(!side), c->rb->body()));
  }
  // It falls onto its own board's floor.
  c->rb->SetSimulated(true);
  for (int i = 0; i < 150; ++i) Step();
  EXPECT_TRUE(lm->Board(true).Holds(c->transform().position()));
  EXPECT_GT(c->transform().position().y, lm->Board(true).floorY - 1.0f);
}

}  // namespace

}  // namespace mergeduel
