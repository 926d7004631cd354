// The duel's screen as a player uses it: the shop pays with the player's own pieces, and only presses on the
// player's play area pick up the player's piece.

#include <gtest/gtest.h>

#include <vector>

#include "VersusFixture.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/scenes/CpuBattleScene.hpp"
#include "game/shop/Shop.hpp"
#include "game/shop/ShopItem.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel {

namespace {

using mergeduel::kCpuBoardX;

using DuelShopTest = versustest::VersusFixture;

TEST_F(DuelShopTest, TheShopPausesTheDuelAndPaysOnlyWithThePlayersPieces) {
  LoadVersus();
  ClearBoards();
  Step(10);
  Tap("ShopButton");
  Step(2);
  auto* shop = Popup::Instance()->FindObject("Main_Shop")->GetComponent<Shop>();
  ASSERT_TRUE(shop->gameObject().activeSelf());
  ASSERT_TRUE(lm->IsPause);
  const float clock = cpu->countdown();
  Step(30);
  EXPECT_EQ(cpu->countdown(), clock) << "the duel stands still while shopping";

  ShopItem& expansion = *shop->ShopItems[0].get();
  ASSERT_EQ(expansion.shopItemType, ShopItemType::Expansion);
  // Enough pieces to cover the whole price, but on the computer's board. They stay there through
  // the later purchase, so a payment taken from the wrong side would show at the end.
  const std::vector<Circle*> theirs = PiecesFor(expansion.PricesGold, false);
  PlaceFloating();
  // The shop is already open, so the prices are worked out again after new pieces have been
  // placed.
  shop->ResetShopItemPrice();
  EXPECT_FALSE(expansion.IsPay()) << "the computer's pieces are not the player's to pay with";
  const std::vector<Circle*> mine = PiecesFor(expansion.PricesGold, true);
  PlaceFloating();
  shop->ResetShopItemPrice();
  ASSERT_TRUE(expansion.IsPay());
  ASSERT_TRUE(expansion.button->button->Click());
  // The upgrade and the end of the pause are read only after the shop has closed and had 30 frames
  // to finish.
  shop->CloseShop();
  Step(30);
  EXPECT_FALSE(lm->IsPause);
  EXPECT_EQ(lm->playLevel.LvExpansion, 1);
  EXPECT_EQ(lm->cpuPlayLevel.LvExpansion, 0);
  for (const Circle* c : mine) EXPECT_FALSE(c->gameObject().activeSelf()) << "paid";
  for (const Circle* c : theirs) EXPECT_TRUE(c->gameObject().activeSelf()) << "left alone";
}

// A Delete entry taken once removes one extra piece once, whatever is clicked and closed while the panel
// animates out.
TEST_F(DuelShopTest, ADeleteEntryIsAppliedOnceThoughTheShopIsClosedTwice) {
  LoadVersus();
  ClearBoards();
  Step(10);
  Tap("ShopButton");
  Step(60);
  auto* shop = Popup::Instance()->FindObject("Main_Shop")->GetComponent<Shop>();
  ShopItem& removeLevel0 = *shop->ShopItems[2].get();
  ShopItem& removeLevel1 = *shop->ShopItems[3].get();
  ASSERT_EQ(removeLevel0.DeleteLv, 0);
  // One call, so that the pieces get spots of their own: two of level 0, then both prices.
  PriceList wanted = {{0, 2}};
  wanted.insert(wanted.end(), removeLevel0.PricesGold.begin(), removeLevel0.PricesGold.end());
  wanted.insert(wanted.end(), removeLevel1.PricesGold.begin(), removeLevel1.PricesGold.end());
  // The pieces come back in the order of the list. The first two are the spare level-0 ones and
  // the last two belong to the second entry's price, which is what the slices below rely on.
  const std::vector<Circle*> pieces = PiecesFor(wanted, true);
  const std::vector<Circle*> zeros(pieces.begin(), pieces.begin() + 2);
  const std::vector<Circle*> payable(pieces.end() - 2, pieces.end());
  // Holds the slice above to its assumption: the price is two pieces of level 3, so the last two
  // pieces are exactly that price.
  ASSERT_EQ(removeLevel1.PricesGold, (PriceList{{3, 2}}));
  PlaceFloating();
  shop->ResetShopItemPrice();
  ASSERT_TRUE(removeLevel0.button->button->Click());
  ASSERT_TRUE(removeLevel0.IsPurchase);

  // Clears the log after the first entry is bought, so a purchase event found below could only
  // come from the hasty closing.
  lines.clear();
  CloseShopHastily(3);
  EXPECT_FALSE(lm->IsPause);
  EXPECT_EQ(Events("upgrade").size(), 1u);
  EXPECT_TRUE(Events("purchase").empty());
  // The two flags add up to the number of level-0 pieces left: 2 would mean the entry was not
  // applied, 0 that it was applied twice.
  EXPECT_EQ(zeros[0]->gameObject().activeSelf() + zeros[1]->gameObject().activeSelf(), 1)
      << "the entry removes one piece of level 0, not a second one for nothing";
  // The second entry could have been paid for, so its pieces staying on the board shows that it
  // was not bought on the way out.
  for (const Circle* c : payable) EXPECT_TRUE(c->gameObject().activeSelf());
}

TEST_F(DuelShopTest, OnlyPressesOnThePlayersOwnPlayAreaPickUpItsPiece) {
  struct Case {
    const char* where;
    eng::Vec2 world;
    bool picksUp;
  };
  const Case cases[] = {
      {"in the player's container", {0.0f, 2.0f}, true},
      {"in the computer's container", {kCpuBoardX, 2.0f}, false},
      {"above the computer's drop line", {kCpuBoardX - 1.0f, -3.5f}, false},
      {"between the boards", {kCpuBoardX / 2.0f, 2.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Each case gets a duel of its own, so a piece picked up or dropped in one cannot affect the
    // next.
    LoadVersus();
    // Gives the player's next piece time to appear; without one there would be nothing to pick up.
    Step(40);
    Circle* piece = lm->LastCircle.get();
    ASSERT_NE(piece, nullptr);
    const eng::Camera* cam = eng::Camera::main();
    // The pointer works in screen positions, so the camera turns the world point into one. The
    // press is read by the frame that follows.
    eng::InputSystem::Get().InjectPointerDown(cam->WorldToScreenPoint(c.world));
    Step();
    EXPECT_EQ(piece->IsDrag, c.picksUp);
    // Releases the pointer, so that the next case does not begin with a press still held.
    eng::InputSystem::Get().InjectPointerUp();
    Step();
  }
}

}  // namespace

}  // namespace mergeduel
