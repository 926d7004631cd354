#pragma once
// The real solo scene with helpers to put pieces exactly where a test wants them. Test pieces float
// (gravity scale 0), so that only contacts move them and positions such as "level with each other" hold.

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/store/Stores.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace matchtest {

class MatchFixture : public test::GameFixture {
 protected:
  // Loads the solo scene with the given "Merge" setting and runs its first frame.
  void LoadSolo(int merge = 1) {
    eng::Stores::Settings().SetInt("Merge", merge);
    LoadScene("NormalGameScene");
    Step();
    lm = LogicManager::Instance();
    ASSERT_NE(lm, nullptr);
  }

  // A dropped, floating piece of full level `level` at `at`.
  Circle* Piece(int level, eng::Vec2 at, bool player = true) {
    eng::GameObject* g = lm->circlePool->Spawn("Circle");
    auto* c = g->GetComponent<Circle>();
    c->NewCircle(level, player);
    c->transform().SetPosition(at);
    c->rb->SetGravityScale(0.0f);
    c->rb->SetSimulated(true);
    return c;
  }

  // Spots high above the screen, between the container's walls (a piece outside them leaves the board), out
  // of each other's reach and of everything else's: two columns, thirty spots, for pieces up to level 5.
  static eng::Vec2 Parking(int i = 0) { return {i % 2 == 0 ? -1.3f : 1.3f, -15.0f - 3.0f * static_cast<float>(i / 2)}; }

  // Pieces grown to full size in the parking spots; Place() then moves them in, so that their contacts begin
  // only once they may merge.
  std::vector<Circle*> Grown(const std::vector<int>& levels, bool player = true) {
    std::vector<Circle*> out;
    for (std::size_t i = 0; i < levels.size(); ++i)
      out.push_back(Piece(levels[i], Parking(static_cast<int>(i)), player));
    EXPECT_TRUE(StepUntil([&] {
      for (const Circle* c : out) {
        if (!c->IsMerge) return false;
      }
      return true;
    }));
    return out;
  }

  static void Place(Circle* c, eng::Vec2 at) { c->transform().SetPosition(at); }

  bool StepUntil(const std::function<bool()>& done, int maxFrames = 300) {
    for (int i = 0; i < maxFrames && !done(); ++i) Step();
    return done();
  }

  static bool Active(const Circle* c) { return c->gameObject().activeInHierarchy(); }

  int ActivePieces() const { return static_cast<int>(lm->circlePool->ActiveInstances("Circle").size()); }
  // Active pieces on the board: the current piece, still held, is not one of them.
  int BoardPieces() const {
    int n = 0;
    for (eng::GameObject* g : lm->circlePool->ActiveInstances("Circle"))
      n += g->GetComponent<Circle>()->rb->simulated();
    return n;
  }
  int ActiveBursts() const { return static_cast<int>(lm->effectPool->ActiveInstances("IceP").size()); }

  static int Played(const std::string& name) {
    int n = 0;
    for (const eng::PlayedSound& s : eng::AudioManager::Get().played()) n += s.name == name;
    return n;
  }

  LogicManager* lm = nullptr;
};

}  // namespace matchtest

}  // namespace mergeduel
