#pragma once
// The in-match shop panel "Main_Shop". It pauses the match (through the navigator) while the player trades
// pieces on the board for upgrades: each opening builds six fresh entries with their seeded prices; closing
// applies the taken entries and removes the reserved pieces with their burst.

#include <functional>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {
class Button;
class RectTransform;
}  // namespace eng

namespace mergeduel {
class MasterImage;
class ShopItem;

class Shop : public eng::Component {
 public:
  // Builds one entry under `parent`; `index` is its place in the panel (0 to 5), for the entry's names.
  using ItemTemplate = std::function<ShopItem*(eng::GameObject& parent, int index)>;

  void OnEnable() override;
  void Start() override;

  void OpenShop();
  void CloseShop();
  void SetShopItem();
  void ResetShopItemPrice();

  // The entry's place in ShopItems, or -1.
  int IndexOf(const ShopItem& item) const;
  // From the opening until its close begins: the entries take clicks only then.
  bool IsOpen() const { return open_; }

  class MasterImage* MasterImage = nullptr;
  eng::RectTransform* Title = nullptr;
  eng::RectTransform* Contents = nullptr;
  std::vector<eng::Weak<ShopItem>> ShopItems;  // the entries of the last opening, in creation order
  eng::RectTransform* ShopItemParent = nullptr;
  ItemTemplate ShopItemTemplate;
  eng::Button* CloseButton = nullptr;

  static constexpr float kTitleShownY = -416.7907f;
  static constexpr float kTitleAwayY = 1000.0f;

 private:
  ShopItem* AddEntry(int index, int type);
  // The entries under ShopItemParent that are still in play (not on their way out).
  std::vector<ShopItem*> LiveEntries() const;
  void ApplyTaken();
  void RemoveReserved();

  bool open_ = false;
};

}  // namespace mergeduel
