#pragma once
// One entry of the in-match shop: an upgrade (a higher level range, smaller pieces) or the removal of one
// low-level piece, priced in the player's own pieces. Taking it reserves its price; clicking again gives
// the reservation back. The shop applies taken entries when it closes.

#include <vector>

#include "engine/core/Object.hpp"
#include "game/shop/ShopRules.hpp"

namespace eng {
class RoundedImage;
}

namespace mergeduel {
class Button_Text_Image;
class CharacterImage;
class Price;

class ShopItem : public eng::Component {
 public:
  using ShopItemType = mergeduel::ShopItemType;

  void Start() override;

  void SetPrice();
  void Purchase();
  bool IsPay();
  void PriceReset();

  ShopItemType shopItemType = ShopItemType::Expansion;
  int DeleteLv = 0;
  int DeleteImage = 0;
  PriceList PricesGold;
  std::vector<Price*> Prices;                    // the template holds at least three
  std::vector<eng::GameObject*> ItemType;        // 0 Expansion, 1 SizeDown, 2 Delete
  std::vector<CharacterImage*> CharacterImages;  // 0 Expansion, 2 Delete; 1 is the template's own
  eng::GameObject* SoldOut = nullptr;
  Button_Text_Image* button = nullptr;
  bool IsPurchase = false;

  // The entry's card and the button's fill, greyed while a free entry cannot be paid.
  eng::RoundedImage* Card = nullptr;
  eng::RoundedImage* ButtonFill = nullptr;

 private:
  void BindPurchase();
  void ShowTaken(bool taken);
  void ShowPayable();

  eng::Color cardColor_;
  eng::Color buttonColor_;
  bool looksKept_ = false;
};

}  // namespace mergeduel
