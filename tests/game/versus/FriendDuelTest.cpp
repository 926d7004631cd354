// Two people on one screen: the duel's rules with the computer's board played by a second person.

#include <SDL_keycode.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "VersusFixture.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shop/Shop.hpp"
#include "game/shop/ShopItem.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel {

namespace {

class FriendDuelTest : public versustest::VersusFixture {
 protected:
  void LoadFriend() {
    LoadScene("FriendBattleGameScene");
    Step();
    lm = LogicManager::Instance();
    cpu = LogicManager_CPU::Instance();
    ASSERT_NE(lm, nullptr);
    ASSERT_NE(cpu, nullptr);
  }
  void Key(SDL_Keycode key, bool down) {
    eng::InputSystem::Get().InjectKey(key, down);
    Step();
  }
  void Press(SDL_Keycode key) {
    Key(key, true);
    Key(key, false);
  }
  // Both waiting pieces have finished growing.
  void WaitForPieces() {
    for (int i = 0; i < 200 && !(Ready(true) && Ready(false)); ++i) Step();
    ASSERT_TRUE(Ready(true) && Ready(false));
  }
  bool Ready(bool side) const {
    const Circle* c = lm->Waiting(side);
    return c && c->IsSetup && lm->interactable(side);
  }
  bool Paused() const { return lm->IsPause; }
};

// Nobody plays the right board for the computer: no handicap, no drops of its own, and both boards take the
// player's sizes. Each side's waiting piece waits over its own board.
TEST_F(FriendDuelTest, TheComputerGivesWayToASecondPersonOnEqualTerms) {
  LoadFriend();
  Step(1500);
  EXPECT_TRUE(Events("difficulty").empty());
  EXPECT_TRUE(Events("penalty").empty());
  EXPECT_TRUE(Events("drop").empty()) << "nobody dropped, so nothing fell";
  EXPECT_EQ(cpu->CpuPenalty.Ceiling, 0);
  for (const int lv : {0, 5}) EXPECT_FLOAT_EQ(lm->GetCircleSize(lv, false), lm->GetCircleSize(lv, true));
  for (const bool side : {true, false}) {
    const Circle* c = lm->Waiting(side);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Isplayer, side);
    EXPECT_NEAR(c->transform().position().x, lm->Board(side).originX, 1e-4f);
  }
}

// The keyboard's halves: A/D and Space move and drop the left piece only, the arrows and Enter the right
// one only; each drop lands on its own board where its side aimed.
TEST_F(FriendDuelTest, EachHalfOfTheKeyboardPlaysItsOwnBoard) {
  LoadFriend();
  WaitForPieces();
  Key(SDLK_RIGHT, true);
  EXPECT_TRUE(lm->Waiting(false)->IsDrag);
  EXPECT_FALSE(lm->Waiting(true)->IsDrag);
  Step(20);
  Key(SDLK_RIGHT, false);
  Press(SDLK_RETURN);
  const auto drops = Events("drop");
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_FALSE(drops[0].Bool("player"));
  EXPECT_GT(drops[0].Num("x"), lm->Board(false).originX + 1.0f) << "aimed right of the right board's middle";
  EXPECT_LT(drops[0].Num("x"), lm->Board(false).right());

  Press(SDLK_SPACE);
  Press(SDLK_SPACE);
  const auto after = Events("drop");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_TRUE(after[1].Bool("player"));
}

// Items by key: 7 to 0 are the right side's, 1 to 4 the left's; each pays from its own tokens, attacks
// weigh on the other board, and an item a side cannot pay does nothing.
TEST_F(FriendDuelTest, ItemKeysPayFromTheirOwnSide) {
  LoadFriend();
  struct Case {
    SDL_Keycode key;
    bool side;  // whose tokens
    int atk, def;
    int leftCeiling, leftSize, rightCeiling, rightSize;  // penalties after
  };
  const Case cases[] = {
      {SDLK_7, false, 5, 0, 1, 0, 0, 0},  // right: drop the left's ceiling
      {SDLK_8, false, 3, 0, 1, 1, 0, 0},  // right: grow the left's pieces
      {SDLK_1, true, 4, 0, 1, 1, 0, 0},   // left: 4 ATK do not pay a ceiling
      {SDLK_2, true, 3, 0, 1, 1, 0, 1},   // left: grow the right's pieces
      {SDLK_0, false, 0, 3, 1, 1, 0, 0},  // right: shrink its own again
  };
  for (const Case& c : cases) {
    cpu->sideOf(c.side).atk = c.atk;
    cpu->sideOf(c.side).def = c.def;
    Press(c.key);
    EXPECT_EQ(cpu->sideOf(true).penalty.Ceiling, c.leftCeiling) << c.key;
    EXPECT_EQ(cpu->sideOf(true).penalty.Size, c.leftSize) << c.key;
    EXPECT_EQ(cpu->sideOf(false).penalty.Ceiling, c.rightCeiling) << c.key;
    EXPECT_EQ(cpu->sideOf(false).penalty.Size, c.rightSize) << c.key;
  }
  const auto items = Events("item");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_FALSE(items[0].Bool("player"));
  EXPECT_EQ(items[0].Str("type"), "CeilingATK");
  EXPECT_TRUE(items[2].Bool("player"));
  EXPECT_EQ(items[3].Str("type"), "SizeDEF");
}

// Each side's shop sells from its own board and pauses both; what the right side takes comes from the
// right board. The leave dialog pauses both, and the one who opened it closes it.
TEST_F(FriendDuelTest, AShopOrTheLeaveDialogPausesBothAndBelongsToWhoeverOpenedIt) {
  LoadFriend();
  WaitForPieces();
  Tap("RightShopButton");
  ASSERT_TRUE(Paused());
  EXPECT_FALSE(lm->shopSide);
  // Presses on either board do nothing while the shop is open.
  Press(SDLK_SPACE);
  Press(SDLK_RETURN);
  EXPECT_TRUE(Events("drop").empty());
  Tap("ShopCloseButton");
  Step(60);
  EXPECT_FALSE(Paused());
  ASSERT_EQ(Events("shop").size(), 2u);

  Tap("ShopButton");
  EXPECT_TRUE(lm->shopSide);
  Press(SDLK_ESCAPE);  // back closes the shop
  Step(60);
  EXPECT_FALSE(Paused());

  Press(SDLK_ESCAPE);
  ASSERT_TRUE(Paused());
  EXPECT_TRUE(lm->pausedBy);
  Tap("StayButton");
  Step(60);
  EXPECT_FALSE(Paused());
}

// Each person's board earns gold at its top level. On one screen both earnings go into this machine's
// purse; a screen that plays one board of a duel over the network keeps only that board's, and every
// machine writes both boards' earnings alike, whatever its purse holds.
TEST_F(FriendDuelTest, BothBoardsEarnGoldAndOverTheNetworkEachMachineKeepsItsOwn) {
  struct Case {
    const char* screen;
    std::optional<bool> onlySide;  // as the networked duel sets it: the host plays the left board
    bool keepsLeft, keepsRight;
  };
  const Case cases[] = {
      {"one screen", std::nullopt, true, true},
      {"the host", true, true, false},
      {"the guest", false, false, true},
  };
  std::vector<std::string> written;
  int purse = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    StartEngine();
    purse += 50;  // every machine has a purse of its own
    eng::Stores::Save().SetInt("Gold", purse);
    LoadFriend();
    PlayAreaInput::Instance()->onlySide = c.onlySide;
    lines.clear();
    for (const bool side : {true, false}) {
      const int before = DataManager::Gold();
      Circle* top = Floating(lm->GetCircleMaxLv(side) - 1, {lm->Board(side).originX, 2.0f}, side);
      top->Lvup(false);
      const int gained = DataManager::Gold() - before;
      if (side ? c.keepsLeft : c.keepsRight) {
        EXPECT_GE(gained, 1) << side;
        EXPECT_LE(gained, 3) << side;
      } else {
        EXPECT_EQ(gained, 0) << side;
      }
    }
    const auto earned = Events("gold");
    std::string gold;
    for (const auto& l : earned) gold += l.text + "\n";
    written.push_back(gold);
    ASSERT_EQ(earned.size(), 2u) << gold;
    EXPECT_TRUE(earned[0].Bool("player"));
    EXPECT_FALSE(earned[1].Bool("player"));
  }
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(written[2], written[0]);
}

// The right board's person shops with the right board: its entry is paid with the right board's pieces and
// its upgrade goes to the right board, while the left board's pieces and upgrades stay as they were.
TEST_F(FriendDuelTest, AnEntryTheRightSideBuysUpgradesTheRightBoardOnly) {
  LoadFriend();
  auto* shop = Popup::Instance()->FindObject("Main_Shop")->GetComponent<Shop>();
  struct Case {
    int entry;
    ShopItemType type;
    int rightExpansion, rightSizeDown;
  };
  for (const Case& c : {Case{0, ShopItemType::Expansion, 1, 0}, Case{1, ShopItemType::SizeDown, 1, 1}}) {
    ClearBoards();
    Step(10);
    Tap("RightShopButton");
    Step(60);
    ASSERT_TRUE(shop->IsOpen());
    ASSERT_FALSE(lm->shopSide);
    ShopItem& entry = *shop->ShopItems[static_cast<std::size_t>(c.entry)].get();
    ASSERT_EQ(entry.shopItemType, c.type);
    const std::vector<Circle*> rights = PiecesFor(entry.PricesGold, false);
    const std::vector<Circle*> lefts = PiecesFor(entry.PricesGold, true);
    PlaceFloating();
    shop->ResetShopItemPrice();
    ASSERT_TRUE(entry.IsPay());
    lines.clear();
    Tap(fmt::format("ShopItemButton{}", c.entry).c_str());
    Step();
    ASSERT_TRUE(entry.IsPurchase) << c.entry;
    Tap("ShopCloseButton");
    Step(60);
    ASSERT_FALSE(Paused());
    EXPECT_EQ(lm->SideLevel(false).LvExpansion, c.rightExpansion) << c.entry;
    EXPECT_EQ(lm->SideLevel(false).SizeDownUpgrade, c.rightSizeDown) << c.entry;
    EXPECT_EQ(lm->SideLevel(true).LvExpansion, 0) << c.entry;
    EXPECT_EQ(lm->SideLevel(true).SizeDownUpgrade, 0) << c.entry;
    for (const Circle* p : rights) EXPECT_FALSE(p->gameObject().activeSelf()) << "paid";
    for (const Circle* p : lefts) EXPECT_TRUE(p->gameObject().activeSelf()) << "the left board's, left alone";
    EXPECT_EQ(Events("upgrade").size(), 1u);
  }
}

// The end: banners name the winning side, no high score is offered, and the tally of wins grows.
TEST_F(FriendDuelTest, TheEndNamesTheWinnerKeepsNoHighScoreAndCountsTheWin) {
  LoadFriend();
  Step(10);
  lm->GameOver(false);  // the right board overflowed
  Step(30);
  EXPECT_TRUE(Events("highscore").empty());
  EXPECT_EQ(DataManager::FriendWins(true), 1);
  EXPECT_EQ(DataManager::FriendWins(false), 0);
  const auto tally = Events("tally");
  ASSERT_EQ(tally.size(), 1u);
  EXPECT_EQ(tally[0].Num("left"), 1);
  const auto label = [&](const char* name) {
    return eng::ui::FindActiveByName(scene(), name)->GetComponent<eng::Text>()->text;
  };
  EXPECT_EQ(label("GameResultsPanelLabel"), "LEFT WINS");
  EXPECT_EQ(label("GameResultsPanel_CPULabel"), "LOSE");
  Tap("LobbyButton");
  Step(2);
  EXPECT_EQ(scene().name(), "LobbyScene");
}

// Over the network the left board is the host, whichever machine that is this time, and each machine has a
// stored tally of its own: the match ends with banners but counts nothing, so both traces stay alike.
TEST_F(FriendDuelTest, ADuelOverTheNetworkCountsNoWinInTheTallyOfOneScreen) {
  for (const bool hostHere : {true, false}) {
    SCOPED_TRACE(hostHere ? "host" : "guest");
    LoadFriend();
    PlayAreaInput::Instance()->onlySide = hostHere;  // as the networked duel sets it
    Step(10);
    lm->GameOver(false);
    Step(30);
    EXPECT_EQ(DataManager::FriendWins(true), 0);
    EXPECT_EQ(DataManager::FriendWins(false), 0);
    EXPECT_TRUE(Events("tally").empty());
    EXPECT_EQ(eng::ui::FindActiveByName(scene(), "GameResultsPanelLabel")->GetComponent<eng::Text>()->text,
              "LEFT WINS");
  }
}

}  // namespace

}  // namespace mergeduel
