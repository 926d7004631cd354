// What the duel shows, as rectangles on the picture: numbers and panels that must not cover each other,
// the player's board or the picture's edge.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VersusFixture.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/MasterImage.hpp"
#include "game/scenes/CpuBattleScene.hpp"
#include "game/versus/AttackAction.hpp"
#include "game/versus/Main_AttackActions.hpp"

namespace mergeduel {

namespace {

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A world point in canvas units (origin bottom left, y up).
eng::Vec2 OnCanvas(eng::Vec2 world) {
  const eng::Vec2 fromTop = mergeduel::VersusFromTop(world);
  return {540.0f + fromTop.x, 2280.0f + fromTop.y};
}

// What an effect panel moves: its background, label, effect strip and portrait.
std::vector<eng::RectTransform*> Parts(AttackAction& a) {
  return {a.BG, a.Label, a.EffectGoj, a.masterImage->gameObject().GetComponent<eng::RectTransform>()};
}

class DuelLayoutTest : public versustest::VersusFixture {
 protected:
  // The combo numbers on show, in canvas units.
  std::vector<eng::Rect> ComboNumbers() {
    std::vector<eng::Rect> out;
    for (const auto& o : scene().objects()) {
      if (!o->activeInHierarchy() || !o->GetComponent<eng::FloatingNumber>()) continue;
      const eng::Text* t = o->GetComponent<eng::Text>();
      if (t && t->text.starts_with("Combo ") && t->color.a > 0.0f)
        out.push_back(o->GetComponent<eng::RectTransform>()->ReferenceRect());
    }
    return out;
  }
};

TEST_F(DuelLayoutTest, TheComboNumbersOfQuickChainsNeverLieOverEachOther) {
  LoadVersus();
  std::size_t most = 0;
  for (int merge = 0; merge < 5; ++merge) {
    cpu->SetScore(nullptr, 3.0f, true);
    cpu->SetScore(nullptr, 3.0f, false);
    for (int frame = 0; frame < 4; ++frame) {
      Step();
      const std::vector<eng::Rect> shown = ComboNumbers();
      most = std::max(most, shown.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(Overlap(shown[i], shown[j])) << "merge " << merge << ", frame " << frame;
      }
    }
  }
  EXPECT_GE(most, 2u) << "both sides' chains show their numbers";
}

TEST_F(DuelLayoutTest, ThePlayersItemBannerNeverCoversThePlayersBoard) {
  LoadVersus();
  const BoardGeometry& g = lm->Board(true);
  const eng::Vec2 a = OnCanvas({g.left() - g.wallThickness, g.dropLineY - g.rimHeight});
  const eng::Vec2 b = OnCanvas({g.right() + g.wallThickness, g.floorY + g.wallThickness});
  const eng::Rect board{a.x, b.y, b.x - a.x, a.y - b.y};
  AttackAction& banner = *cpu->Main_AttackActions->SkillPLayer;
  cpu->Main_AttackActions->SkillAction(true, 4);
  for (int frame = 0; frame < 120; ++frame) {
    Step();
    for (eng::RectTransform* part : Parts(banner)) {
      if (!part->gameObject().activeInHierarchy()) continue;
      EXPECT_FALSE(Overlap(part->ReferenceRect(), board)) << part->gameObject().name() << ", frame " << frame;
    }
  }
}

// A panel comes in from one side of the picture and goes out the same way: it may be cut by that edge on
// its way, never by the far one (no overshoot carries it off), and what pops in shows whole.
TEST_F(DuelLayoutTest, EffectPanelsAreNeverCutOffByThePicturesFarEdge) {
  LoadVersus();
  Main_AttackActions& fx = *cpu->Main_AttackActions;
  struct Case {
    const char* name;
    std::function<void()> play;
    AttackAction* panel;
  };
  const Case cases[] = {
      {"player's attack", [&] { fx.AttackAction(true, false); }, fx.AttackAction_Player},
      {"computer's critical attack", [&] { fx.AttackAction(false, true); }, fx.AttackAction_CPU},
      {"computer's defence", [&] { fx.DefAction(false); }, fx.AttackAction_CPU},
      {"player's item", [&] { fx.SkillAction(true, 4); }, fx.SkillPLayer},
      {"computer's item", [&] { fx.SkillAction(false, 2); }, fx.SkillCPU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.play();
    const eng::Rect start = c.panel->BG->ReferenceRect();
    const bool fromLeft = start.x + start.width * 0.5f < 540.0f;
    for (eng::RectTransform* part : Parts(*c.panel)) {
      const eng::Rect r = part->ReferenceRect();
      const bool inside = r.x >= 0.0f && r.x + r.width <= 1080.0f;
      const bool outside = r.x + r.width <= 0.0f || r.x >= 1080.0f;
      EXPECT_TRUE(inside || outside) << part->gameObject().name() << " pops in cut";
    }
    for (int frame = 0; frame < 120; ++frame) {
      Step();
      for (eng::RectTransform* part : Parts(*c.panel)) {
        if (!part->gameObject().activeInHierarchy()) continue;
        const eng::Rect r = part->ReferenceRect();
        const bool cut = fromLeft ? r.x + r.width > 1080.0f : r.x < 0.0f;
        EXPECT_FALSE(cut) << part->gameObject().name() << ", frame " << frame;
      }
    }
  }
}

// Every button on show sits whole on the picture: the two shops under the boards of a duel between two
// people once reached past the bottom edge.
TEST_F(DuelLayoutTest, EveryButtonLiesWholeOnThePicture) {
  for (const char* name : {"LobbyScene", "NormalGameScene", "CpuBattleGameScene", "FriendBattleGameScene"}) {
    SCOPED_TRACE(name);
    StartEngine();
    LoadScene(name);
    Step(150);
    int seen = 0;
    for (const auto& o : scene().objects()) {
      if (!o->activeInHierarchy() || !o->GetComponent<eng::Button>()) continue;
      ++seen;
      const eng::Rect r = o->GetComponent<eng::RectTransform>()->ReferenceRect();
      EXPECT_TRUE(r.x >= 0.0f && r.y >= 0.0f && r.x + r.width <= 1080.0f && r.y + r.height <= 2280.0f)
          << o->name() << " at " << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
    }
    EXPECT_GT(seen, 0);
  }
}

}  // namespace

}  // namespace mergeduel
