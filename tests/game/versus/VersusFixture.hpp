#pragma once
// The real versus scene, with helpers to read its trace and to put pieces exactly where a test wants them.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Trace.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/store/Stores.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shop/ShopRules.hpp"
#include "game/versus/LogicManager_CPU.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace versustest {

// One trace line, read back.
struct Line {
  std::string text;
  std::string event() const { return Str("event"); }
  bool Has(const std::string& key) const { return text.find("\"" + key + "\":") != std::string::npos; }
  std::string Raw(const std::string& key) const {
    const std::string k = "\"" + key + "\":";
    const auto at = text.find(k);
    if (at == std::string::npos) return "";
    auto from = at + k.size();
    auto to = text.find_first_of(",}", from);
    return text.substr(from, to - from);
  }
  double Num(const std::string& key) const { return std::stod(Raw(key)); }
  bool Bool(const std::string& key) const { return Raw(key) == "true"; }
  std::string Str(const std::string& key) const {
    std::string r = Raw(key);
    return r.size() >= 2 ? r.substr(1, r.size() - 2) : r;
  }
};

class VersusFixture : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    eng::Trace::SetSink([this](std::string_view l) { lines.push_back({std::string(l)}); });
  }
  void TearDown() override {
    eng::Trace::SetSink({});
    GameFixture::TearDown();
  }

  // Loads the duel at a difficulty and runs its first frame.
  void LoadVersus(int difficulty = 2, int merge = 1) {
    eng::Stores::Settings().SetInt("VsCPU", difficulty);
    eng::Stores::Settings().SetInt("Merge", merge);
    LoadScene("CpuBattleGameScene");
    Step();
    lm = LogicManager::Instance();
    cpu = LogicManager_CPU::Instance();
    ASSERT_NE(lm, nullptr);
    ASSERT_NE(cpu, nullptr);
  }

  std::vector<Line> Events(const std::string& name) const {
    std::vector<Line> out;
    for (const Line& l : lines) {
      if (l.event() == name) out.push_back(l);
    }
    return out;
  }

  // Every piece made since the last call (`seen`: lines already looked at), but for the player's waiting
  // piece, enters the board where its spawn event says: it is simulated, not yet stepped, and there. Returns
  // how many such spawns there were. Call right after the pieces are made.
  int ExpectSpawnsWhereThePiecesEnter(std::size_t& seen) {
    int n = 0;
    for (; seen < lines.size(); ++seen) {
      const Line& l = lines[seen];
      if (l.event() != "spawn") continue;
      const Circle* piece = nullptr;
      for (eng::GameObject* g : lm->circlePool->ActiveInstances("Circle")) {
        const auto* c = g->GetComponent<Circle>();
        if (c->traceId == static_cast<int>(l.Num("id"))) piece = c;
      }
      if (!piece || piece == lm->LastCircle.get()) continue;
      ++n;
      EXPECT_TRUE(piece->rb->simulated()) << l.text;
      const eng::Vec2 p = piece->transform().position();
      EXPECT_EQ(p.x, static_cast<float>(l.Num("x"))) << l.text;
      EXPECT_EQ(p.y, static_cast<float>(l.Num("y"))) << l.text;
    }
    return n;
  }

  // Takes every piece off both boards.
  void ClearBoards() {
    for (eng::GameObject* g : lm->circlePool->ActiveInstances("Circle")) g->GetComponent<Circle>()->Desponse(false);
  }

  // A dropped, floating piece of full level `level`, grown to its size high above its board (between the
  // walls, out of reach of the others), then put at `at`.
  Circle* Floating(int level, eng::Vec2 at, bool player) {
    eng::GameObject* g = lm->circlePool->Spawn("Circle");
    auto* c = g->GetComponent<Circle>();
    c->NewCircle(level, player);
    c->transform().SetPosition({lm->Board(player).originX, -55.0f + 3.5f * static_cast<float>(placed_++)});
    c->rb->SetGravityScale(0.0f);
    c->rb->SetSimulated(true);
    grown_.push_back({c, at});
    return c;
  }
  // Pieces covering a shop entry's price (full level, count) on one board, floating high above it out of
  // each other's reach; PlaceFloating() puts them there.
  std::vector<Circle*> PiecesFor(const PriceList& price, bool player) {
    std::vector<Circle*> out;
    for (const auto& [level, count] : price) {
      for (int i = 0; i < count; ++i) {
        const float x = lm->Board(player).originX + (out.size() % 2 == 0 ? -1.3f : 1.3f);
        out.push_back(
            Floating(level, {x, -20.0f - 3.0f * static_cast<float>(out.size() / 2 + (player ? 0 : 5))}, player));
      }
    }
    return out;
  }
  // Lets the floating pieces grow, then places them.
  void PlaceFloating() {
    for (int i = 0; i < 10; ++i) Step();
    for (auto& [c, at] : grown_) c->transform().SetPosition(at);
    grown_.clear();
  }

  std::vector<Line> lines;
  LogicManager* lm = nullptr;
  LogicManager_CPU* cpu = nullptr;

 private:
  int placed_ = 0;
  std::vector<std::pair<Circle*, eng::Vec2>> grown_;
};

}  // namespace versustest

}  // namespace mergeduel
