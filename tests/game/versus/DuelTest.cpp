// The duel's rules on small fixtures: exchanges, attack pieces, ceilings, expansion, items and their effect
// panels, the computer's aim and item choice, and piece sizes on the two boards.

#include <gtest/gtest.h>

#include "VersusFixture.hpp"
#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/art/MasterImage.hpp"
#include "game/scenes/CpuBattleScene.hpp"
#include "game/shell/DataManager.hpp"
#include "game/ui/Popup.hpp"
#include "game/versus/AttackAction.hpp"
#include "game/versus/AutoLevel.hpp"
#include "game/versus/Main_AttackActions.hpp"
#include "game/versus/ScoreBoard.hpp"
#include "game/versus/UseItem.hpp"

namespace mergeduel {

namespace {

using mergeduel::kCpuBoardX;
using mergeduel::kDropMarkerY;

// The helpers read and change the running duel through `cpu` and the event log, so LoadVersus has
// to come first.
class DuelTest : public versustest::VersusFixture {
 protected:
  void SetDefence(bool isPlayer, float d) { (isPlayer ? cpu->ScoreBoard_Player : cpu->ScoreBoard_CPU)->SetDScore(d); }
  // Counts over the whole log since it was last cleared. Ordinary drops are spawn events too, and
  // only attack pieces carry the "attack" field.
  int AttackPiecesOn(bool player) const {
    int n = 0;
    for (const auto& l : Events("spawn")) n += l.Has("attack") && l.Bool("player") == player;
    return n;
  }
  // Gives null when no item has the type; the tests use the result directly, so the duel must
  // offer all four.
  UseItem* Item(skillType t) const {
    for (UseItem* u : cpu->UseItems) {
      if (u->SkillType == t) return u;
    }
    return nullptr;
  }
};

TEST_F(DuelTest, ADefenceHoldsOnlyAboveTwiceTheAttack) {
  LoadVersus();
  struct Case {
    float defence, attack;
    bool held;
    float stored;
  };
  // The attack is taken off the defence, and what is left must exceed the attack. 10 - 5 leaves 5,
  // which is not more than 5, so it breaks; 11 - 5 leaves 6 and holds; 0 - 3 leaves -3 and breaks.
  for (const Case& c : {Case{10, 5, false, 5}, Case{11, 5, true, 6}, Case{0, 3, false, -3}}) {
    SCOPED_TRACE(c.defence);
    lines.clear();
    // The duel is loaded once for all the cases, so the points keep adding up and only their
    // differences are compared.
    const int atk = cpu->PlayerATK;
    const int def = cpu->CpuDEF;
    SetDefence(false, c.defence);
    cpu->ProcessAttack(c.attack, true);
    const auto ex = Events("exchange");
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_EQ(ex[0].Bool("held"), c.held);
    EXPECT_EQ(ex[0].Num("defenceAfter"), c.stored);
    EXPECT_EQ(cpu->DScore_CPU, c.stored);
    EXPECT_EQ(cpu->PlayerATK - atk, 1);
    // The attacker gains one ATK either way, but the defender gains a DEF only for holding.
    EXPECT_EQ(cpu->CpuDEF - def, c.held ? 1 : 0);
    // A broken defence drops four pieces, and more for every point the attack went past it.
    const int pieces = c.held ? 0 : (c.stored - c.attack == 0 ? 4 : -1);
    // Minus one stands for a number that cannot be told beforehand. In the first case 5 - 5 = 0
    // leaves nothing beyond the basic four. In the last, -3 - 3 = -6 leaves six points for extra
    // pieces, whose number depends on the levels drawn.
    if (pieces >= 0) {
      EXPECT_EQ(AttackPiecesOn(false), pieces);
      EXPECT_EQ(ex[0].Num("pieces"), pieces);
    } else {
      EXPECT_GT(ex[0].Num("pieces"), 4);
      EXPECT_EQ(AttackPiecesOn(false), ex[0].Num("pieces"));
    }
    // The attacker's panel shows picture 0 for a plain attack, whether or not it is held. The
    // critical one in the next test shows 6.
    EXPECT_EQ(cpu->Main_AttackActions->AttackAction_Player->shownImage(), 0);
    if (c.held) {
      EXPECT_EQ(cpu->Main_AttackActions->AttackAction_CPU->shownImage(), 1);
      EXPECT_EQ(cpu->Main_AttackActions->AttackAction_CPU->canvas->sortingOrder, 500);
    }
  }
}

TEST_F(DuelTest, AWholeExchangeBreaksCriticallyAndResetsTheAttackScores) {
  LoadVersus();
  cpu->Score = 40.0f;
  cpu->Score_CPU = 10.0f;
  // The lead is 40 - 10 = 30 points. The defence falls to 25 - 30 = -5, and taking the 30 off
  // again gives the 35 points that pay for extra pieces.
  SetDefence(false, 25.0f);
  SetDefence(true, 0.0f);
  const int atk = cpu->PlayerATK;
  const int def = cpu->PlayerDEF;
  cpu->ExecuteFunction();
  const auto ex = Events("exchange");
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_TRUE(ex[0].Bool("attacker"));
  EXPECT_EQ(ex[0].Num("points"), 30);
  EXPECT_EQ(ex[0].Num("defenceAfter"), -5);
  EXPECT_FALSE(ex[0].Bool("held"));
  // Each extra piece of level l takes l + 1 from the 35 left, so n + s reaches 35: critical.
  EXPECT_TRUE(ex[0].Bool("critical"));
  // Levels go up to 2, so an extra piece takes at most 3 points and 35 need at least 12 of them.
  // The upper bound is the cap of 30 extras.
  EXPECT_GE(ex[0].Num("pieces"), 4 + 12);
  EXPECT_LE(ex[0].Num("pieces"), 4 + 30);
  // This exchange brings the winner 2 ATK and 1 DEF, where the direct attacks of the test above
  // brought 1 ATK.
  EXPECT_EQ(cpu->PlayerATK - atk, 2);
  EXPECT_EQ(cpu->PlayerDEF - def, 1);
  EXPECT_EQ(cpu->Main_AttackActions->AttackAction_Player->shownImage(), 6);
  EXPECT_EQ(cpu->Main_AttackActions->AttackAction_Player->canvas->sortingOrder, 400);
  EXPECT_EQ(cpu->DScore_CPU, 6.0f) << "5.5 rounds to the even 6";
  EXPECT_GE(cpu->DScore, 22.0f);
  EXPECT_EQ(cpu->Score, 0.0f);
  EXPECT_EQ(cpu->Score_CPU, 0.0f);
  for (const auto& l : Events("spawn")) {
    // Ordinary drops may be in the log as well; only the attack pieces must all land on the
    // loser's board, at level 2 or lower.
    if (!l.Has("attack")) continue;
    EXPECT_FALSE(l.Bool("player"));
    EXPECT_LE(l.Num("level"), 2);
  }
}

TEST_F(DuelTest, EqualAttackScoresCarryOverWithoutAnExchange) {
  LoadVersus();
  cpu->Score = 12.0f;
  cpu->Score_CPU = 12.0f;
  // The exchange works on the difference of the two scores, which is 0 here. Nobody attacks, and
  // neither score is reset.
  cpu->ExecuteFunction();
  EXPECT_TRUE(Events("exchange").empty());
  EXPECT_EQ(cpu->Score, 12.0f);
  EXPECT_EQ(cpu->Score_CPU, 12.0f);
}

TEST_F(DuelTest, ExtraAttackPiecesStopAtThirty) {
  LoadVersus();
  SetDefence(true, 0.0f);
  // The flag says who attacks, here the computer, and a negative value strikes as hard as a
  // positive one. So large an attack runs into the cap: 4 basic and 30 extra pieces make 34.
  cpu->ProcessAttack(-100000.0f, false);
  EXPECT_EQ(Events("exchange").at(0).Num("pieces"), 34);
  EXPECT_EQ(AttackPiecesOn(true), 34);
}

// A spawn event says where the piece enters: the computer's drops, and attack pieces on either board.
TEST_F(DuelTest, SpawnsOfTheComputersAndAttackPiecesSayWhereTheyEnter) {
  LoadVersus();
  // Skips the spawns of the load, whose pieces have had a frame in which to move.
  std::size_t seen = lines.size();
  for (const bool victimIsPlayer : {true, false}) {
    SCOPED_TRACE(victimIsPlayer);
    SetDefence(victimIsPlayer, 0.0f);
    cpu->ProcessAttack(-60.0f, !victimIsPlayer);
    // No frame passes between the attack and this check, so the new spawns are exactly the attack
    // pieces.
    EXPECT_EQ(ExpectSpawnsWhereThePiecesEnter(seen), AttackPiecesOn(victimIsPlayer));
    EXPECT_GT(AttackPiecesOn(victimIsPlayer), 4);
  }
  int drops = 0;
  for (int f = 0; f < 600; ++f) {
    Step();
    // Checked after each single frame, because a piece soon moves away from the place its event
    // names.
    drops += ExpectSpawnsWhereThePiecesEnter(seen);
  }
  EXPECT_GT(drops, 3) << "the computer dropped pieces";
}

TEST_F(DuelTest, ExchangesComeEveryFiveHundredTicksAndExpansionChecksEveryFiftyOne) {
  LoadVersus();
  // The first frame ran the routine's first step; every later frame is a tick.
  int exchanges = 0;
  for (int tick = 1; tick <= 1000; ++tick) {
    cpu->Score += 1.0f;  // keep the two sides apart so that every exchange attacks
    const float before = cpu->countdown();
    Step();
    // The countdown falls from tick to tick, so a rise means that it was wound up again after an
    // exchange.
    if (cpu->countdown() > before) {
      ++exchanges;
      // One step was done before the loop began, so the 500th falls on tick 499 and the next
      // exchange on tick 999.
      EXPECT_TRUE(tick == 499 || tick == 999) << tick;
    }
  }
  EXPECT_EQ(exchanges, 2);
  EXPECT_EQ(Events("exchange").size(), 2u);
  // 1000 % 51 is 31, so 0.31 of the 0.5 is used up and about 0.19 is left. The tolerance allows
  // for two ticks either way.
  EXPECT_NEAR(cpu->expansionCountdown(), 0.5f - 0.01f * static_cast<float>(1000 % 51 + 1 - 1), 0.02f);
}

TEST_F(DuelTest, CeilingsSinkHalfAUnitOrAUnitPerPoint) {
  LoadVersus(3);  // no handicap
  const eng::Vec2 p0 = cpu->PlayerCeiling->transform().position();
  const eng::Vec2 c0 = cpu->CpuCeiling->transform().position();
  // The same three points go to both sides: 3 x 0.5 = 1.5 units for the player's ceiling, 3 x 1 =
  // 3 units for the computer's.
  cpu->ChangePenalty(true, 3, 0);
  cpu->ChangePenalty(false, 3, 0);
  // The ceilings glide for a second, 75 frames, so 80 let them come to rest.
  Step(80);
  EXPECT_NEAR(cpu->PlayerCeiling->transform().position().y - p0.y, 1.5f, 1e-4f);
  EXPECT_NEAR(cpu->CpuCeiling->transform().position().y - c0.y, 3.0f, 1e-4f);
  EXPECT_EQ(cpu->PlayerCeiling->transform().position().x, p0.x);
  // The overflow zone travels with its ceiling.
  EXPECT_NEAR(scene().Find("CpuOver")->transform().position().y, c0.y + 3.0f + 0.4f, 1e-4f);
}

TEST_F(DuelTest, EasyAndNormalStartTheComputersCeilingLow) {
  for (const auto& [level, points] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{4, 0}}) {
    // Each load writes a difficulty event, and exactly one is expected below.
    lines.clear();
    LoadVersus(level);
    EXPECT_EQ(cpu->CpuPenalty.Ceiling, points) << level;
    const auto d = Events("difficulty");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Num("level"), level);
    Step(80);
    // CeilingStart is the height without any points. The computer's ceiling sinks one unit per
    // point, so the points can be compared with the distance directly.
    EXPECT_NEAR(cpu->CpuCeiling->transform().position().y - cpu->CeilingStart(false).y, points, 1e-4f);
  }
}

TEST_F(DuelTest, AHandEditedLevelOutsideTheFourPlaysTheDefault) {
  // The valid levels are 1 to 4, so 0 and 5 are the nearest wrong values on either side.
  for (const int stored : {0, 5, 99, -3}) {
    lines.clear();
    LoadVersus(stored);
    const auto d = Events("difficulty");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Num("level"), 2) << stored;
    EXPECT_EQ(d[0].Str("label"), "Normal") << stored;
  }
}

TEST_F(DuelTest, ItemsAreOfferedWhenPayableAndUseful) {
  LoadVersus();
  struct Case {
    int atk, def, ceiling, size;
    // What each item's button should do for the numbers above, in the order attack on ceiling,
    // attack on size, defence of ceiling, defence of size.
    bool ceilingAtk, sizeAtk, ceilingDef, sizeDef;
  };
  // A ceiling item costs 5 and a size item 3, in ATK or DEF. 4 ATK pays only for the size attack,
  // and 7 DEF buys nothing while there is no penalty to remove. With both penalties, 5 DEF offers
  // both defences and 4 only the size one. 2 of each is too little for anything.
  for (const Case& c : {Case{4, 7, 0, 0, false, true, false, false}, Case{5, 0, 0, 0, true, true, false, false},
                        Case{0, 5, 1, 1, false, false, true, true}, Case{0, 4, 1, 1, false, false, false, true},
                        Case{2, 2, 3, 3, false, false, false, false}}) {
    cpu->PlayerATK = c.atk;
    cpu->PlayerDEF = c.def;
    cpu->PlayerPenalty = {c.ceiling, c.size};
    // The buttons are brought up to date frame by frame, so the changed numbers show only after
    // one.
    Step();
    EXPECT_EQ(Item(skillType::CeilingATK)->gameObject().activeSelf(), c.ceilingAtk) << c.atk << " " << c.def;
    EXPECT_EQ(Item(skillType::SizeATK)->gameObject().activeSelf(), c.sizeAtk);
    EXPECT_EQ(Item(skillType::CeilingDEF)->gameObject().activeSelf(), c.ceilingDef);
    EXPECT_EQ(Item(skillType::SizeDEF)->gameObject().activeSelf(), c.sizeDef);
    EXPECT_EQ(Item(skillType::SizeDEF)->button->interactable, c.sizeDef);
  }
}

TEST_F(DuelTest, UsingItemsPaysChangesThePenaltyAndLayersEachEffectAboveTheLast) {
  LoadVersus(3);
  // Just enough for one item of each kind: the size attack takes all 3 ATK, and the ceiling
  // defence all 5 DEF. The defence also needs the ceiling point set below, or it would not be
  // offered.
  cpu->PlayerATK = 3;
  cpu->PlayerDEF = 5;
  cpu->PlayerPenalty = {1, 0};
  Step();
  Item(skillType::SizeATK)->button->Click();
  EXPECT_EQ(cpu->PlayerATK, 0);
  EXPECT_EQ(cpu->CpuPenalty.Size, 1);
  EXPECT_FALSE(Item(skillType::SizeATK)->gameObject().activeSelf()) << "its own button goes at once";
  AttackAction* panel = cpu->Main_AttackActions->SkillPLayer;
  EXPECT_EQ(panel->shownImage(), 4);
  // Each use takes the next sorting order, 1001 and then 1002, so the later effect is drawn on top
  // although the first one has not finished.
  EXPECT_EQ(panel->canvas->sortingOrder, 1001);
  Item(skillType::CeilingDEF)->button->Click();
  EXPECT_EQ(cpu->PlayerDEF, 0);
  EXPECT_EQ(cpu->PlayerPenalty.Ceiling, 0);
  EXPECT_EQ(panel->shownImage(), 3);
  EXPECT_EQ(panel->canvas->sortingOrder, 1002);
  const auto items = Events("item");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Str("type"), "SizeATK");
  EXPECT_EQ(items[0].Num("price"), 3);
  // The event gives the points left after paying: 3 - 3 = 0.
  EXPECT_EQ(items[0].Num("atk"), 0);
  EXPECT_EQ(items[1].Str("type"), "CeilingDEF");
  EXPECT_EQ(Events("penalty").size(), 2u);
  // The panel slides in and is gone again after about a second and a half.
  Step(150);
  EXPECT_FALSE(panel->BG->gameObject().activeSelf());
  EXPECT_FALSE(panel->masterImage->gameObject().activeSelf());
}

TEST_F(DuelTest, SizesFollowTheBoardsFactorsAndPenalties) {
  LoadVersus();
  // The solo size at level 0 is 0.465. The player's board makes it 0.465 x 0.65 = 0.302, the
  // computer's 0.465 x 0.85 = 0.395.
  const float solo0 = 1.5f * 0.31f;
  EXPECT_NEAR(lm->GetCircleSize(0, true), solo0 * 0.65f, 1e-5f);
  EXPECT_NEAR(lm->GetCircleSize(0, false), solo0 * 0.85f, 1e-5f);
  // Set directly and read without a frame in between: the size is worked out when asked for. Two
  // points make the computer's pieces 1.22 times as large, about 0.482, and leave the player's
  // alone.
  cpu->CpuPenalty.Size = 2;
  EXPECT_NEAR(lm->GetCircleSize(0, false), solo0 * 0.85f * 1.22f, 1e-5f);
  EXPECT_NEAR(lm->GetCircleSize(0, true), solo0 * 0.65f, 1e-5f);
}

TEST_F(DuelTest, TwoTopLevelPiecesRaiseASidesRangeOnce) {
  LoadVersus();
  Floating(8, {kCpuBoardX - 1.0f, 3.0f}, false);
  Floating(8, {kCpuBoardX + 1.0f, 3.0f}, false);
  // The third top piece is left over: two pay for one step up, and one alone must not bring a
  // second.
  Floating(8, {kCpuBoardX, 0.0f}, false);
  PlaceFloating();
  // Sixty ticks take in the check near tick 51 but not the next one near 102, so the range can go
  // up once at most.
  Step(60);
  EXPECT_EQ(lm->cpuPlayLevel.LvExpansion, 1);
  EXPECT_EQ(lm->cpuPlayLevel.SizeDownUpgrade, 1);
  EXPECT_EQ(lm->playLevel.LvExpansion, 0);
  const auto e = Events("expansion");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_FALSE(e[0].Bool("player"));
}

class AimTest : public DuelTest {
 protected:
  // Only these pieces on the computer's board, and nothing falling.
  void Board(const std::vector<std::pair<int, eng::Vec2>>& pieces) {
    LoadVersus();
    ClearBoards();
    std::vector<Circle*> mine;
    // x is given relative to the middle of the computer's board and y is a world height, so the
    // tests can read like a sketch of the board.
    for (const auto& [level, at] : pieces) mine.push_back(Floating(level, {kCpuBoardX + at.x, at.y}, false));
    PlaceFloating();
    for (eng::GameObject* g : lm->circlePool->ActiveInstances("Circle")) {
      Circle* c = g->GetComponent<Circle>();
      // Takes away whatever else the pool still has in play, on either board, so that the rays can
      // meet only the listed pieces and the board itself.
      if (std::find(mine.begin(), mine.end(), c) == mine.end()) c->Desponse(false);
    }
  }
};

TEST_F(AimTest, PrefersTheDeepestColumnTopedByItsLevel) {
  // Level 1 tops two columns; the one at +1.5 lies deeper. A level-2 piece is deeper still but does not match.
  Board({{1, {-1.5f, 2.0f}}, {1, {1.5f, 4.0f}}, {2, {0.0f, 5.0f}}});
  cpu->SetCpuNowLvForTest(1);
  const eng::Vec2 p = cpu->RaycastHit();
  EXPECT_NEAR(p.x, kCpuBoardX + 1.5f, 0.35f);
  // The wrong match, the level-1 piece at 2.0, would give a height above 3.0; the right one at 4.0
  // lies below it.
  EXPECT_GT(p.y, 3.0f);
}

TEST_F(AimTest, WithoutAMatchItTakesAnotherHitAndOnAnEmptyBoardARayOrigin) {
  // A level-2 piece is no match for level 0, so the aim has to fall back on some other hit.
  Board({{2, {-1.0f, 4.0f}}});
  cpu->SetCpuNowLvForTest(0);
  for (int i = 0; i < 20; ++i) {
    const eng::Vec2 p = cpu->RaycastHit();
    // A hit: on the piece, or on the floor elsewhere.
    EXPECT_TRUE(p.y > 3.0f) << p.y;
    // The columns lie from 2.1 left of the middle to 2.0 right of it, and the rest is room for
    // rounding.
    EXPECT_LE(std::fabs(p.x - kCpuBoardX), 2.11f);
  }
  cpu->objectLayer = 0;  // the rays see nothing
  for (int i = 0; i < 20; ++i) {
    const eng::Vec2 p = cpu->RaycastHit();
    EXPECT_FLOAT_EQ(p.y, kDropMarkerY);
    // In units of one column. The whole numbers from -21 to 20 are the 42 ray origins.
    const float offset = (p.x - kCpuBoardX) * 10.0f;
    EXPECT_NEAR(offset, std::round(offset), 1e-3f) << "one of the 42 columns, 0.1 apart";
    EXPECT_GE(offset, -21.01f);
    EXPECT_LE(offset, 20.01f);
  }
}

TEST_F(DuelTest, TheComputerBuysOnlyItsChosenItemAndDefendsSizeFirst) {
  LoadVersus(3);
  // The first exchange comes at tick 499, so 200 frames stay well before it.
  Step(200);  // past the start; no exchange yet, so no lockout
  ASSERT_FALSE(cpu->cpuItemLockout());
  // Find an item count that picks the ceiling attack (5 ATK) and offer only 4.
  const DataManager* data = DataManager::Instance();
  // The computer's choice follows from its item count, so a count can be searched for that gives
  // item 1, the ceiling attack. The call must match the computer's own, or the count found would
  // pick something else.
  int pick = 0;
  while (data->ModifyNumber(1, 3, pick + 205463) != 1) ++pick;
  cpu->SetItemCountForTest(pick);
  // 4 ATK would pay for the size attack at 3 but not for the chosen ceiling attack at 5. Nothing
  // is bought, and the count stays, so the choice stays as well.
  cpu->CpuATK = 4;
  cpu->CPU_UseItem_ATK();
  EXPECT_EQ(cpu->CpuATK, 4) << "the size attack is affordable but not chosen";
  EXPECT_EQ(cpu->itemCount(), pick);
  cpu->CpuATK = 5;
  cpu->CPU_UseItem_ATK();
  EXPECT_EQ(cpu->CpuATK, 0);
  EXPECT_EQ(cpu->PlayerPenalty.Ceiling, 1);
  // The count moves on only with a purchase, and that is what brings up a new choice.
  EXPECT_EQ(cpu->itemCount(), pick + 1);

  cpu->CpuPenalty = {2, 1};
  cpu->CpuDEF = 4;
  // The loop ends as soon as DEF changes, so it covers one purchase. With one batch in seven
  // skipped, 40 tries are plenty.
  for (int i = 0; i < 40 && cpu->CpuDEF == 4; ++i) cpu->CPU_UseItem_DF();  // it skips one batch in seven
  // The size defence takes 3 of the 4 DEF. The 1 left cannot pay the 5 for the ceiling, whose two
  // points stay.
  EXPECT_EQ(cpu->CpuDEF, 1);
  EXPECT_EQ(cpu->CpuPenalty.Size, 0);
  EXPECT_EQ(cpu->CpuPenalty.Ceiling, 2) << "the ceiling waits for more DEF";
}

TEST_F(DuelTest, TheLeaveDialogIsRefusedOnceTheMatchIsOver) {
  LoadVersus();
  // The flag names the loser, so the player's result comes with a loss and the computer's with a
  // win.
  lm->GameOver(true);
  const auto results = Events("result");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].Bool("player"));
  EXPECT_FALSE(results[0].Bool("win"));
  EXPECT_TRUE(results[1].Bool("win"));
  EXPECT_TRUE(scene().Find("LobbyButton")->activeInHierarchy());
  Popup::Instance()->OpenPopup("Main_Exit");
  EXPECT_FALSE(lm->IsPause);
  EXPECT_EQ(scene().Find("Main_Exit"), nullptr) << "not shown";
}

// The results leave only their own controls: the items (offered as the duel ends) and the shop give way to
// the Lobby button, nothing still shown lies under it, and an item's handler refuses whatever reaches it.
TEST_F(DuelTest, ItemsAndTheShopGiveWayToTheResultsWhenTheDuelIsOver) {
  LoadVersus();
  // 5 ATK pays for either attack and 5 DEF for either defence, and a point of each penalty makes
  // both defences useful, so all four items are on offer.
  cpu->PlayerATK = 5;
  cpu->PlayerDEF = 5;
  cpu->PlayerPenalty = {1, 1};
  Step();
  const char* controls[] = {"CeilingATKButton", "SizeATKButton", "CeilingDEFButton",
                            "SizeDEFButton",    "ShopButton",    "ExitButton"};
  std::vector<eng::GameObject*> shown;
  for (const char* name : controls) {
    // The objects are kept from here on, because a plain Find gives null for a control once it is
    // hidden.
    shown.push_back(scene().Find(name));
    ASSERT_NE(shown.back(), nullptr) << name << " is offered while the duel runs";
  }
  // Copies of the penalties, to compare with after the handlers have been called.
  const Penalty theirs = cpu->CpuPenalty, mine = cpu->PlayerPenalty;
  lm->GameOver(true);

  const eng::Rect lobby = scene().Find("LobbyButton")->GetComponent<eng::RectTransform>()->ReferenceRect();
  for (eng::GameObject* g : shown) {
    if (!g->activeInHierarchy()) continue;
    const eng::Rect r = g->GetComponent<eng::RectTransform>()->ReferenceRect();
    // Two rectangles are apart if one ends before the other begins on at least one axis; touching
    // edges count as apart.
    EXPECT_TRUE(r.x + r.width <= lobby.x || lobby.x + lobby.width <= r.x || r.y + r.height <= lobby.y ||
                lobby.y + lobby.height <= r.y)
        << g->name() << " lies under the Lobby button";
  }
  EXPECT_TRUE(scene().Find("ExitButton")->activeInHierarchy()) << "the pause button stays, refused";
  EXPECT_EQ(scene().Find("ShopButton"), nullptr);
  for (const skillType t : {skillType::CeilingATK, skillType::SizeATK, skillType::CeilingDEF, skillType::SizeDEF}) {
    UseItem* item = Item(t);
    EXPECT_FALSE(item->gameObject().activeInHierarchy());
    EXPECT_FALSE(item->button->interactable);
    // Calls the handler directly, past the button's own refusal, so the handler itself has to turn
    // it down.
    item->button->onClick.Invoke();
  }
  EXPECT_EQ(cpu->PlayerATK, 5);
  EXPECT_EQ(cpu->PlayerDEF, 5);
  EXPECT_EQ(cpu->CpuPenalty.Ceiling, theirs.Ceiling);
  EXPECT_EQ(cpu->CpuPenalty.Size, theirs.Size);
  EXPECT_EQ(cpu->PlayerPenalty.Ceiling, mine.Ceiling);
  EXPECT_EQ(cpu->PlayerPenalty.Size, mine.Size);
  EXPECT_TRUE(Events("item").empty());
}

}  // namespace

namespace {

using VersusSceneTest = versustest::VersusFixture;

TEST_F(VersusSceneTest, TheLobbysDifficultyChoiceStartsTheDuel) {
  // The lowest and the highest level, so that a fixed or ignored choice would fail in at least one
  // of the two.
  for (const auto& [button, level] : {std::pair{"EasyButton", 1}, std::pair{"LunaticButton", 4}}) {
    lines.clear();
    LoadScene("LobbyScene");
    Step(5);
    Tap("VersusButton");
    // The difficulty buttons come up after the Versus tap and need some frames before they can be
    // tapped.
    Step(30);
    Tap(button);
    Step(2);
    EXPECT_EQ(scene().name(), "CpuBattleGameScene");
    const auto d = Events("difficulty");
    ASSERT_EQ(d.size(), 1u) << button;
    EXPECT_EQ(d[0].Num("level"), level);
    EXPECT_EQ(scene().Find("DifficultyText")->GetComponent<eng::Text>()->text, AutoLevel::GetLabal(level));
  }
}

TEST_F(VersusSceneTest, TheLeaveDialogPausesTheDuelClock) {
  LoadVersus();
  Step(10);
  Tap("ExitButton");
  ASSERT_TRUE(lm->IsPause);
  const float clock = cpu->countdown();
  Step(60);
  EXPECT_EQ(cpu->countdown(), clock) << "no tick while paused";
  Step(10);
  Tap("StayButton");
  // Leaves time for the dialog to close, after which the clock must be running again and stand
  // lower than before.
  Step(40);
  EXPECT_FALSE(lm->IsPause);
  EXPECT_LT(cpu->countdown(), clock);
}

}  // namespace

namespace {

class CpuSoundTest : public versustest::VersusFixture {};

TEST_F(CpuSoundTest, TheComputersDropsAreHeardOnlyWithOpponentSoundsOn) {
  // A value out of range reads as the default, on, as the options panel shows it.
  for (const auto& [setting, heard] : {std::pair{1, true}, std::pair{2, false}, std::pair{7, true}}) {
    eng::Stores::Settings().SetInt("CpuSound", setting);
    LoadVersus();
    EXPECT_EQ(cpu->CPU_Sound_On, heard);
    // Forgets the sounds of the load, so that only those of the next 300 frames are counted.
    eng::AudioManager::Get().ClearPlayed();
    Step(300);  // the player drops nothing
    int drops = 0;
    for (const eng::PlayedSound& s : eng::AudioManager::Get().played()) drops += s.name == "Notification sound 16";
    // Compared both ways: with the setting on at least one drop must be heard, with it off none at
    // all.
    EXPECT_EQ(drops > 0, heard) << setting;
  }
}

}  // namespace

}  // namespace mergeduel
