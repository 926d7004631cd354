// Auto-play: the second computer's aim, the scene's start (difficulties, ceilings, no player piece, sizes),
// the level display, the reload after a result, and the controls that enter and leave it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "VersusFixture.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/scenes/CpuBattleScene.hpp"
#include "game/versus/AimRays.hpp"
#include "game/versus/LogicManager_Streaming.hpp"

namespace mergeduel {

namespace {

using mergeduel::kDropMarkerY;

// ---- the aim's choice, on lists of hits ----

const eng::Vec2 kFrom{0.0f, kDropMarkerY};

// What a choice among `hits` for level `now` gave, over many draws.
std::map<std::pair<float, float>, int> Draws(const std::vector<AimHit>& hits, int now, int draws = 2000) {
  std::vector<eng::Vec2> scratch;
  // Keyed by the exact coordinates, which works because the same choice gives the same floats on
  // each draw.
  std::map<std::pair<float, float>, int> seen;
  for (int i = 0; i < draws; ++i) {
    const eng::Vec2 p = ChooseNeighbourAim(hits, now, kFrom, scratch);
    ++seen[{p.x, p.y}];
  }
  return seen;
}

TEST(AutoPlayAim, PrefersTheSameLevelThenOneBelowThenOneAboveAndDrawsAmongEqualChoices) {
  // World y grows downwards, so a larger y is deeper. The two matches lie at 4.0 and 1.0, while
  // `far` at 5.0 is deeper than both and must still lose to them.
  const AimHit same1{{-1.0f, 4.0f}, 3}, same2{{1.0f, 1.0f}, 3};
  const AimHit below{{-0.5f, 4.5f}, 2}, above{{0.5f, 4.8f}, 4}, far{{1.5f, 5.0f}, 7};
  const AimHit floor{{2.0f, 5.4f}, AimHit::kNoPiece};
  struct Case {
    const char* what;
    std::vector<AimHit> hits;
    int now;
    std::vector<AimHit> expected;  // each of these, and nothing else
  };
  const Case cases[] = {
      {"same level first, not the deepest", {far, above, below, same1, same2, floor}, 3, {same1, same2}},
      {"one below before one above", {above, far, below, floor}, 3, {below}},
      {"one above before the rest", {far, above, floor}, 3, {above}},
      // A floor hit is no piece: at level 0 it is not "one below".
      {"a floor is not a level", {floor, far}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto seen = Draws(c.hits, c.now);
    if (c.expected.empty()) continue;
    // Equal sizes, together with finding each expected point below, make the two sets the same:
    // nothing else was drawn.
    ASSERT_EQ(seen.size(), c.expected.size());
    for (const AimHit& h : c.expected) {
      const auto it = seen.find({h.point.x, h.point.y});
      ASSERT_NE(it, seen.end());
      // Half of an even share is the least allowed: more than 500 of 2000 draws with two
      // candidates, more than 1000 with one.
      EXPECT_GT(it->second, 2000 / static_cast<int>(c.expected.size()) / 2) << "drawn about evenly";
    }
  }
}

TEST(AutoPlayAim, WithNothingNearItDrawsEvenlyAmongTheHitsAndTheFortyTwoRayOrigins) {
  const std::vector<AimHit> hits = {{{-1.0f, 4.0f}, 7}, {{2.0f, 5.4f}, AimHit::kNoPiece}};
  // Two hits and 42 ray origins make 44 choices, so 8800 draws give each about 200. Level 7 is
  // neither 0 nor next to it, so no preference applies.
  const auto seen = Draws(hits, 0, 44 * 200);
  std::set<std::pair<float, float>> allowed;
  for (const AimHit& h : hits) allowed.insert({h.point.x, h.point.y});
  // The points are compared as exact floats, so this sum has to be formed in the same way as in
  // the aim.
  for (const float a : AimRayOffsets()) allowed.insert({kFrom.x + a, kFrom.y});
  ASSERT_EQ(AimRayOffsets().size(), 42u);
  EXPECT_EQ(seen.size(), allowed.size()) << "every hit and every ray origin comes up";
  for (const auto& [point, n] : seen) {
    EXPECT_TRUE(allowed.count(point)) << point.first << "," << point.second;
    // With a mean of 200 the standard deviation is about 14, so 100 and 320 lie some seven and
    // eight deviations out: an even draw practically never fails here, a lopsided one does.
    EXPECT_GT(n, 100) << "about 200 each";
    EXPECT_LT(n, 320);
  }
  // An empty board: only the ray origins.
  EXPECT_EQ(Draws({}, 0, 42 * 50).size(), 42u);
}

// ---- the scene ----

class AutoPlayTest : public versustest::VersusFixture {
 protected:
  // The managers are looked up after the load and one frame, because each load makes new ones. An
  // ASSERT that fails in here leaves only this helper, not the calling test.
  void LoadAutoPlay() {
    LoadScene("StreamingScene");
    Step();
    lm = LogicManager::Instance();
    cpu = LogicManager_CPU::Instance();
    autoPlay = LogicManager_Streaming::Instance();
    ASSERT_NE(lm, nullptr);
    ASSERT_NE(cpu, nullptr);
    ASSERT_NE(autoPlay, nullptr);
  }
  std::string Text(const char* name) { return scene().Find(name, true)->GetComponent<eng::Text>()->text; }

  LogicManager_Streaming* autoPlay = nullptr;
};

TEST_F(AutoPlayTest, BothBoardsPlayAtEasyFromTheirDropLinesWithNoPlayerPieceAndSmallerPieces) {
  // Turned off first, so that finding it on after the load shows that the scene switched it on.
  eng::Time::SetRunInBackground(false);
  LoadAutoPlay();
  EXPECT_TRUE(lm->StreamingMode);
  EXPECT_TRUE(eng::Time::runInBackground()) << "it goes on when the window loses focus";
  EXPECT_EQ(cpu->AutoLevel.CpuDifficulty, 1);
  EXPECT_EQ(autoPlay->level().CpuDifficulty, 1);
  EXPECT_TRUE(Events("difficulty").empty()) << "no set-up from the settings";
  for (const bool side : {true, false}) {
    const eng::GameObject* ceiling = side ? cpu->PlayerCeiling : cpu->CpuCeiling;
    // The same ceiling is checked twice: in the world it lies on its board's drop line, and under
    // its parent it sits at 2.5 on both sides.
    EXPECT_NEAR(ceiling->transform().position().y, lm->Board(side).dropLineY, 1e-4f) << side;
    EXPECT_FLOAT_EQ(ceiling->transform().localPosition().y, 2.5f);
  }
  EXPECT_EQ(Text("plaLvText"), "Lv.1");
  EXPECT_EQ(Text("cpuLvText"), "Lv.1");

  Step(450);  // before the first exchange, so no size penalty yet
  EXPECT_FALSE(lm->LastCircle) << "no piece of the player's";
  EXPECT_TRUE(Events("penalty").empty());
  // A set of the two possible flags: its size reaches 2 only if both sides dropped a piece.
  std::set<bool> sides;
  for (const auto& drop : Events("drop")) sides.insert(drop.Bool("player"));
  EXPECT_EQ(sides.size(), 2u) << "both boards are played";
  int spawns = 0;
  for (const auto& s : Events("spawn")) {
    const int level = static_cast<int>(s.Num("level"));
    // At level 2, for example, the solo size is 0.465 x 1.5129 = 0.703, and a piece here measures
    // 0.8 of that, about 0.563.
    const float rule = 0.465f * std::pow(1.23f, static_cast<float>(level));  // the solo size: 0.465 at level 0
    EXPECT_NEAR(s.Num("size"), 0.8f * rule, 1e-4f) << s.text;
    ++spawns;
  }
  // Makes sure that the loop above had pieces to measure.
  EXPECT_GT(spawns, 4);
}

// The spawn events of both computers' drops say where the pieces enter.
TEST_F(AutoPlayTest, SpawnsOfBothBoardsSayWhereThePiecesEnter) {
  LoadAutoPlay();
  std::size_t seen = lines.size();  // the first frame's pieces have moved already
  std::set<bool> sides;
  for (int f = 0; f < 600; ++f) {
    Step();
    // The check below moves `seen` on to the end of the log, so the old value is kept to go over
    // the same new lines again for their sides.
    const std::size_t from = seen;
    ExpectSpawnsWhereThePiecesEnter(seen);
    for (std::size_t i = from; i < seen; ++i) {
      if (lines[i].event() == "spawn") sides.insert(lines[i].Bool("player"));
    }
  }
  EXPECT_EQ(sides.size(), 2u) << "both boards dropped pieces";
}

TEST_F(AutoPlayTest, BothCeilingsSinkAWholeUnitPerPoint) {
  LoadAutoPlay();
  // Two points for the player's side and one for the computer's, so a mix-up of the sides would
  // show in the heights.
  cpu->ChangePenalty(true, 2, 0);
  cpu->ChangePenalty(false, 1, 0);
  Step(80);  // more than the one-second glide
  // Sinking adds to y. In the ordinary duel the player's ceiling sinks only half a unit per point,
  // so two points would give 1.0 there, not 2.0.
  EXPECT_NEAR(cpu->PlayerCeiling->transform().position().y, lm->Board(true).dropLineY + 2.0f, 1e-3f);
  EXPECT_NEAR(cpu->CpuCeiling->transform().position().y, lm->Board(false).dropLineY + 1.0f, 1e-3f);
}

// Every physics slider at its end, under the rule whose pieces stay and weaken: pieces fly far above the
// screen, up to their container's lid, and fall back in. None leaves the board for having got out.
TEST_F(AutoPlayTest, AtTheSlidersEndsPiecesFlyUpToTheLidButNoneGetsOut) {
  // The settings are stored before the load, so the scene starts with them in place.
  eng::Stores::Settings().SetFloat("Bounce", 1.0f);
  eng::Stores::Settings().SetFloat("Speed", 1.0f);
  eng::Stores::Settings().SetFloat("Weight", 1.0f);
  eng::Stores::Settings().SetFloat("Friction", 0.0f);
  eng::Stores::Settings().SetInt("Merge", 3);
  LoadAutoPlay();
  const float lid = lm->Board(true).lidY;
  // Up is the smaller y, so the highest point is a minimum. It starts at 0, and only tops above
  // that height change it.
  float highestTop = 0.0f;
  for (int f = 0; f < 4000; ++f) {
    Step();
    // The manager is asked for anew on each frame: a result within these 4000 frames reloads the
    // scene, and `lm` would then still point at the old one.
    for (eng::GameObject* g : LogicManager::Instance()->circlePool->ActiveInstances("Circle")) {
      const Circle* c = g->GetComponent<Circle>();
      // `size` is the diameter, so half of it above the centre is the top edge.
      if (c->OnBoard()) highestTop = std::min(highestTop, c->transform().position().y - 0.5f * c->size);
    }
  }
  EXPECT_LT(highestTop, lid + 1.0f) << "pieces reached the lid";
  const auto removals = Events("remove");
  // Without a good number of removals the loop below would prove nothing.
  EXPECT_GT(removals.size(), 50u);
  for (const auto& r : removals) EXPECT_FALSE(r.Has("out")) << r.text;
}

TEST_F(AutoPlayTest, TheLevelTextsAndPicturesFollowEachSidesExpansion) {
  LoadAutoPlay();
  auto* image = scene().Find("plaLvImage", true)->GetComponent<eng::Image>();
  const auto first = image->sprite;
  EXPECT_NE(first, nullptr);
  // Drops the notes of the start, so that the single one expected below can come only from the
  // change.
  lines.clear();
  ++lm->playLevel.LvExpansion;
  Step();
  EXPECT_EQ(Text("plaLvText"), "Lv.2");
  EXPECT_EQ(Text("cpuLvText"), "Lv.1");
  EXPECT_NE(image->sprite, first);
  const auto notes = Events("lvtext");
  // One note for one changed side: the computer's text, which stays at Lv.1, writes none.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].Bool("player"));
  EXPECT_EQ(notes[0].Str("text"), "Lv.2");
  EXPECT_EQ(notes[0].Num("picture"), 2) << "3 x 1 + 8 = 11, less 9";
  lm->cpuPlayLevel.LvExpansion = 3;
  Step();
  EXPECT_EQ(Text("cpuLvText"), "Lv.4");
  // By the same sum, 3 x 3 + 8 = 17, less 9, is 8.
  EXPECT_EQ(Events("lvtext").back().Num("picture"), 8);
}

TEST_F(AutoPlayTest, ItsAimUsesThePlayersMarkerAndPrefersAPieceOneLevelBelow) {
  LoadAutoPlay();
  ClearBoards();
  Floating(4, {1.2f, 4.0f}, true);                    // one above
  Floating(2, {-1.2f, 4.0f}, true);                   // one below
  Floating(3, {mergeduel::kCpuBoardX, 4.0f}, false);  // the right level, but on the other board
  PlaceFloating();
  // With level 3 in hand and no other level 3 on this board, the choice falls to level 2 at x =
  // -1.2 before level 4 at 1.2.
  autoPlay->SetCpuNowLvForTest(3);
  // The aim can draw at random among its choices, so one good result could be luck; ten in a row
  // are not.
  for (int i = 0; i < 10; ++i) {
    const eng::Vec2 p = autoPlay->RaycastHit();
    EXPECT_NEAR(p.x, -1.2f, 0.6f);
    // The piece's centre is at 4.0 and the ray meets its upper side, a little above that. A ray's
    // origin would lie far higher.
    EXPECT_GT(p.y, 3.0f) << "on the piece";
  }
}

TEST_F(AutoPlayTest, AResultReloadsTheSceneThreeSecondsLaterWithoutAHighScore) {
  LoadAutoPlay();
  Step(30);
  // The flag names the side that lost, so the computer's board loses here. Both sides still get a
  // result event each.
  lm->GameOver(false);
  ASSERT_EQ(Events("gameover").size(), 1u);
  EXPECT_EQ(Events("result").size(), 2u);
  EXPECT_TRUE(Events("highscore").empty());
  // The reloaded scene has the same name, so a marker object that only the old one holds shows
  // when the change happens.
  scene().CreateObject("OldSceneMark");
  // Three seconds are 3 x 75 = 225 frames. The scene must still be the old one after 224 of them,
  // and the next frame replaces it.
  Step(224);
  EXPECT_NE(scene().Find("OldSceneMark", true), nullptr);
  Step(1);
  EXPECT_EQ(scene().Find("OldSceneMark", true), nullptr) << "reloaded 225 frames after the result";
  EXPECT_EQ(scene().name(), "StreamingScene");
  EXPECT_TRUE(Events("highscore").empty());
  EXPECT_EQ(Events("popup").size(), 0u) << "no score board";
}

TEST_F(AutoPlayTest, TheLobbyStartsAutoPlayAndItsControlLeadsBack) {
  LoadScene("LobbyScene");
  Step(5);
  Tap("AutoPlayButton");
  // The scene change is not expected within the tap itself, so a few frames pass before the name
  // is read.
  Step(2);
  EXPECT_EQ(scene().name(), "StreamingScene");
  // Lets auto-play run for a while, so that leaving is tried with the game under way and not in
  // its first frames.
  Step(30);
  Tap("AutoPlayLobbyButton");
  Step(2);
  EXPECT_EQ(scene().name(), "LobbyScene");
}

}  // namespace

}  // namespace mergeduel
