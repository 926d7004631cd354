// Whole duels, one per difficulty, against a player who drops pieces at random, read back through the
// trace: every exchange, combo, defence, computer batch and the end obey the duel's rules.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "VersusFixture.hpp"
#include "engine/core/Random.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "game/versus/AutoLevel.hpp"

namespace mergeduel {

namespace {

// Plays one whole duel at each difficulty and then checks it after the fact, mostly from the trace
// lines the fixture gathered while stepping. Play() needs the fixture's `lm`, so LoadVersus() has
// to run first. The test then walks the lines once, in order, and rebuilds each side's expansion,
// size penalty and defence as it goes, so that spawns, exchanges and combos are judged against the
// state at their own moment. The log and the stored high score confirm the ending.
class WholeDuelTest : public versustest::VersusFixture, public ::testing::WithParamInterface<int> {
 protected:
  // Plays until the match ends (or `maxFrames`), dropping a piece every 30 frames at a seeded random x.
  void Play(int maxFrames) {
    eng::Rng rng(static_cast<std::uint64_t>(GetParam()) * 7919u);
    auto& input = eng::InputSystem::Get();
    for (int f = 1; f <= maxFrames && !lm->IsEndGame; ++f) {
      if (f % 30 == 0) {
        const eng::Vec2 at = eng::Camera::main()->WorldToScreenPoint({rng.Range(-2.3f, 2.3f), 1.0f});
        input.InjectPointerMove(at);
        input.InjectPointerDown(at);
      } else if (f % 30 == 2) {
        // The press lasts two steps: down in frame 30, up in frame 32, and so on every 30 frames.
        input.InjectPointerUp();
      }
      Step();
    }
  }
};

// Halves go to the even neighbour in the default rounding mode (2.5 gives 2), unlike std::round.
double Round(double v) { return std::nearbyint(v); }

TEST_P(WholeDuelTest, PlaysToItsEndByTheRules) {
  const int level = GetParam();
  test::LogCapture log;
  LoadVersus(level);
  Play(75 * 900);
  ASSERT_TRUE(lm->IsEndGame) << "the duel ended within 15 minutes";

  AutoLevel table;
  table.SetCpuDifficulty(level);
  const int startFrame = static_cast<int>(Events("difficulty").at(0).Num("frame"));
  // Keyed by the trace's `player` flag: true is the player's board, false the computer's.
  std::map<bool, int> expansion{{true, 0}, {false, 0}};
  std::map<bool, int> sizePenalty{{true, 0}, {false, 0}};
  std::map<bool, double> defence{{true, 0}, {false, 0}};
  std::vector<const versustest::Line*> attackSpawns;
  int exchanges = 0, combos = 0, batches = 0, lastBatch = -1, batchSize = 0;
  bool pendingCombo[2] = {false, false};
  const float tMin = table.GetMinTime() * 100.0f, tMax = table.GetMaxTime() * 100.0f;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const versustest::Line& l = lines[i];
    const std::string e = l.event();
    const int frame = static_cast<int>(l.Num("frame"));
    if (e == "expansion") expansion[l.Bool("player")] = static_cast<int>(l.Num("level"));
    if (e == "penalty") sizePenalty[l.Bool("player")] = static_cast<int>(l.Num("size"));
    if (e == "spawn") {
      const bool side = l.Bool("player");
      const int lv = static_cast<int>(l.Num("level"));
      const int ex = expansion[side];
      double s = 1.5;
      // Two shrink steps for each expansion. A level 0 piece on the player's board with no
      // expansion and no penalty is 1.5 * 0.31 * 0.65 = 0.30225; one expansion multiplies that by
      // 0.738 twice, about 0.5446.
      for (int k = 0; k < 2 * ex; ++k) s *= 0.738;
      s *= 0.31 * std::pow(1.23, lv) * (1.0 + 0.11 * sizePenalty[side]) * (side ? 0.65 : 0.85);
      EXPECT_NEAR(l.Num("size"), s, 2e-4 * s) << l.text;
      // The pointers stay valid because nothing steps the game, and so nothing adds to `lines`,
      // during this walk.
      if (l.Has("attack")) attackSpawns.push_back(&l);
    }
    if (e == "drop" && !l.Bool("player")) {
      // Computer drops in the same frame form one batch. Its size is known only once a drop comes
      // in another frame, so the check here is on the batch just closed, together with the gap
      // between the two.
      if (frame != lastBatch) {
        if (lastBatch >= 0) {
          EXPECT_GE(frame - lastBatch, std::floor(tMin)) << l.text;
          EXPECT_LE(frame - lastBatch, std::ceil(tMax) + 1) << l.text;
          EXPECT_LE(batchSize, table.CpuDifficultyEA - 1);
        }
        ++batches;
        lastBatch = frame;
        batchSize = 0;
      }
      ++batchSize;
    }
    if (e == "exchange") {
      ++exchanges;
      EXPECT_EQ((frame - startFrame) % 500, 0) << l.text;
      const bool defender = !l.Bool("attacker");
      const double a = l.Num("points"), before = l.Num("defenceBefore"), after = l.Num("defenceAfter");
      EXPECT_EQ(after, before - a) << l.text;
      // The attack counts twice: once to lower the defence and once against what is left. With 100
      // before and 40 points, 60 is left and r is 20, so the defence holds; with 50 points r is 0
      // and it breaks.
      const double r = after - a;
      EXPECT_EQ(l.Bool("held"), r > 0) << l.text;
      const int pieces = static_cast<int>(l.Num("pieces"));
      if (l.Bool("held")) {
        EXPECT_EQ(pieces, 0);
        EXPECT_FALSE(l.Bool("critical"));
      } else {
        ASSERT_GE(pieces, 4) << l.text;
        ASSERT_LE(pieces, 34) << l.text;
        ASSERT_GE(attackSpawns.size(), static_cast<std::size_t>(pieces));
        const int minLv = 3 * expansion[defender];
        double remaining = std::fabs(r);
        int n = 0, s = 0;
        // The exchange line follows its own spawns, so they are the last `pieces` entries. The
        // first four come whatever the attack is worth and are skipped; each later one uses up its
        // level + 1. With |r| = 10 and no expansion, two level 4 pieces take 10 to 5 to 0 and end
        // the attack.
        for (std::size_t k = attackSpawns.size() - static_cast<std::size_t>(pieces) + 4; k < attackSpawns.size(); ++k) {
          EXPECT_GT(remaining, minLv) << "a piece only while the attack is left over";
          const int lv = static_cast<int>(attackSpawns[k]->Num("level"));
          EXPECT_EQ(attackSpawns[k]->Bool("player"), defender);
          remaining -= lv + 1;
          s += lv - minLv;
          ++n;
        }
        // The extra pieces stop for one of two reasons: 30 were made, or what is left no longer
        // exceeds the defender's lowest level.
        EXPECT_TRUE(n == 30 || remaining <= minLv) << l.text;
        EXPECT_EQ(l.Bool("critical"), n + s > 22) << l.text;
      }
    }
    if (e == "combo") {
      ++combos;
      const bool side = l.Bool("player");
      const int n = static_cast<int>(l.Num("combo"));
      double m = 1.0;
      // Each further merge adds a smaller factor, down to 1.05 from k = 18 on. A combo of 3 gives
      // 1.475 * 1.45 = 2.13875, traced as 2.14.
      for (int k = 1; k < n; ++k) m *= std::max(1.05, 1.5 - 0.025 * k);
      EXPECT_NEAR(l.Num("multiplier"), Round(m * 100.0) / 100.0, 1e-5) << l.text;
      // The merge's worth comes from the level the piece left.
      for (std::size_t k = i + 1; k < lines.size(); ++k) {
        if (lines[k].event() == "levelup" && lines[k].Bool("player") == side) {
          const int from = static_cast<int>(lines[k].Num("from"));
          const int ex = expansion[side];
          const double worth = ex * ex * from + 3;
          // Computed in float from the rounded multiplier, since double could round to another
          // whole number. Combo 3 from level 4 at expansion 1: 2.14 * 7 + 3 = 17.98, booked as 18.
          const float booked =
              static_cast<float>(l.Num("multiplier")) * static_cast<float>(worth) + static_cast<float>(n * (n - 1) / 2);
          EXPECT_EQ(l.Num("points"), std::nearbyint(booked)) << l.text;
          break;
        }
      }
      pendingCombo[side] = true;
    }
    if (e == "vscore") {
      const bool side = l.Bool("player");
      // Only the first score line after a combo is held to this rule: 100 attack offers 55
      // defence, which replaces 40 but leaves 60 alone. Other score lines just update the
      // remembered defence.
      if (pendingCombo[side]) {
        // Single precision, as the scores are kept.
        const double share = std::nearbyint(static_cast<float>(l.Num("attack")) * 0.55f);
        EXPECT_EQ(l.Num("defence"), std::max(defence[side], share)) << l.text;
        pendingCombo[side] = false;
      }
      defence[side] = l.Num("defence");
    }
  }
  EXPECT_GT(exchanges, 0);
  EXPECT_GT(combos, 0);
  // At least two batches are needed for the gap check above to have run at all.
  EXPECT_GT(batches, 1);

  const auto over = Events("gameover");
  ASSERT_EQ(over.size(), 1u);
  const bool playerWins = over[0].Bool("playerWins");
  EXPECT_EQ(log.Count(playerWins ? "CpuOver" : "PlayerOver"), 1);
  EXPECT_EQ(log.Count(playerWins ? "PlayerOver" : "CpuOver"), 0);
  const auto results = Events("result");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].Bool("player"));
  EXPECT_EQ(results[0].Bool("win"), playerWins);
  EXPECT_EQ(results[1].Bool("win"), !playerWins);
  const auto high = Events("highscore");
  ASSERT_EQ(high.size(), 1u);
  EXPECT_EQ(high[0].Str("key"), "HighScore_C_" + std::to_string(level) + "_1");
  EXPECT_EQ(eng::Stores::Save().GetFloat("HighScore_N_0_1", -1.0f), -1.0f) << "no solo key";
}

INSTANTIATE_TEST_SUITE_P(Difficulties, WholeDuelTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& c) { return AutoLevel::GetLabal(c.param); });

}  // namespace

}  // namespace mergeduel
