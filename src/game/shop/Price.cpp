/*
 * Splits a full level into picture and tier, then shows how many unreserved pieces the shopping
 * side has against the amount asked.
 */
#include "game/shop/Price.hpp"

#include <fmt/format.h>

#include "engine/core/Assert.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shop/ShopRules.hpp"

namespace mergeduel {

void Price::SetLv(int lv) {
  // Full level 13 becomes Lv 4 and Tier 1, which GetLv joins again as 4 + 9 * 1.
  Lv = lv % 9;
  Tier = lv / 9;
}

void Price::SetPrice(int priceLv, int amount) {
  SetLv(priceLv);
  Amount = amount;
  if (CharacterImage) CharacterImage->SetImage(Lv, Tier);
  PriceReset();
}

void Price::PriceReset() {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "the shop only opens in a match scene");
  const int free = FreePieces(lm->HaveCircleCheck(lm->shopSide), lm->Prices, GetLv());
  if (!PriceText) return;
  PriceText->text = fmt::format("{}/{}", free, Amount);
  PriceText->color = free >= Amount ? EnoughColor : ShortColor;
}

}  // namespace mergeduel
