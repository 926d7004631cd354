#include "game/shop/ShopItem.hpp"

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Trace.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shop/Price.hpp"
#include "game/shop/Shop.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/SideCommands.hpp"

namespace mergeduel {

namespace {

constexpr const char* kRefused = "UI_Error_Double_Note_Down_Deep_stereo";

LogicManager& Match() {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "the shop only opens in a match scene");
  return *lm;
}

Shop* FindShop() {
  Popup* popup = Popup::Instance();
  eng::GameObject* panel = popup ? popup->FindObject("Main_Shop") : nullptr;
  return panel ? panel->GetComponent<Shop>() : nullptr;
}

const eng::Color kGreyCard = eng::Color(0.80f, 0.79f, 0.82f, 1.0f);
const eng::Color kGreyButton = eng::Color(0.60f, 0.59f, 0.64f, 1.0f);

}  // namespace

// The entry is built (and its price bound) while the panel's body is still hidden; its button wakes up when
// the body is shown and adds its click sound then. Bind again, so that taking stays the only handler.
void ShopItem::Start() { BindPurchase(); }

void ShopItem::BindPurchase() {
  if (!button || !button->button) return;
  button->button->RemoveAllListeners();
  button->button->AddListener([self = eng::Weak<ShopItem>(this)] {
    ShopItem* item = self.get();
    if (!item) return;
    const Shop* shop = FindShop();
    if (SideInput* ask = PendingInput(Match().shopSide); ask && shop) {
      ask->shopEntry = shop->IndexOf(*item);
    } else {
      item->Purchase();
    }
  });
}

void ShopItem::SetPrice() {
  LogicManager& lm = Match();
  const DataManager* data = DataManager::Instance();
  MD_ASSERT(data, "a match scene has its save-data manager");
  const int e = lm.SideLevel(lm.shopSide).LvExpansion;
  const int s = lm.SideLevel(lm.shopSide).SizeDownUpgrade;
  PricesGold = DrawPrice(shopItemType, e, s, DeleteLv,
                         [data](int min, int max, int add) { return data ? data->ModifyNumber(min, max, add) : min; });

  const auto picture = [this](std::size_t i) { return i < CharacterImages.size() ? CharacterImages[i] : nullptr; };
  if (shopItemType == ShopItemType::Expansion) {
    if (CharacterImage* c = picture(0)) c->SetImage(3 * e + 8);
  } else if (shopItemType == ShopItemType::Delete) {
    // The piece it removes, on its own tier's colour.
    if (CharacterImage* c = picture(2)) c->SetImage(DeleteImage, DeleteLv / 9);
  }
  for (std::size_t i = 0; i < ItemType.size(); ++i) {
    if (ItemType[i]) ItemType[i]->SetActive(i == static_cast<std::size_t>(shopItemType));
  }

  for (Price* tag : Prices) {
    if (tag) tag->gameObject().SetActive(false);
  }
  MD_ASSERT(PricesGold.size() <= Prices.size(), "the entry template holds a tag for every level of a price");
  for (std::size_t i = 0; i < PricesGold.size() && i < Prices.size(); ++i) {
    if (!Prices[i]) continue;
    Prices[i]->SetPrice(PricesGold[i].first, PricesGold[i].second);
    Prices[i]->gameObject().SetActive(true);
  }
  BindPurchase();
  ShowPayable();
}

bool ShopItem::IsPay() {
  LogicManager& lm = Match();
  return CanPay(PricesGold, lm.HaveCircleCheck(lm.shopSide), lm.Prices);
}

void ShopItem::Purchase() {
  Shop* shop = FindShop();
  // The entries stay on screen while the panel animates out; what is taken then would never be paid.
  if (shop && !shop->IsOpen()) return;
  LogicManager& lm = Match();
  auto& audio = eng::AudioManager::Get();
  if (!IsPurchase && !IsPay()) {
    audio.Play(kRefused);
    eng::Log::Info("돈이 부족합니다.");
    return;
  }
  const bool taking = !IsPurchase;
  if (taking) {
    IsPurchase = true;
    audio.Play("Cash register 2");
    Reserve(lm.Prices, PricesGold, +1);
  } else {
    audio.Play(kRefused);
    Reserve(lm.Prices, PricesGold, -1);
    IsPurchase = false;
  }
  ShowTaken(taking);

  if (eng::Trace::enabled()) {
    eng::JsonFields prices;
    for (const auto& [level, count] : PricesGold) prices.Add(std::to_string(level), count);
    eng::Trace::Emit("purchase", eng::JsonFields()
                                     .Add("entry", shop ? shop->IndexOf(*this) : -1)
                                     .Add("type", ShopItemTypeName(shopItemType))
                                     .Add("taken", taking)
                                     .Add("prices", prices));
  }
  if (shop) shop->ResetShopItemPrice();
}

void ShopItem::ShowTaken(bool taken) {
  if (SoldOut) SoldOut->SetActive(taken);
  if (!button) return;
  if (button->image) button->image->gameObject().SetActive(taken);
  if (button->text) button->text->gameObject().SetActive(!taken);
}

void ShopItem::PriceReset() {
  for (Price* tag : Prices) {
    if (!tag || !tag->gameObject().activeSelf()) continue;
    tag->PriceReset();
    // Its own reservation counts against the free pieces too; a taken entry is paid, not short.
    if (IsPurchase && tag->PriceText) tag->PriceText->color = tag->EnoughColor;
  }
  ShowPayable();
}

// A free entry the free pieces cannot cover is greyed; clicking it is still refused with the error sound.
void ShopItem::ShowPayable() {
  if (!looksKept_) {
    looksKept_ = true;
    if (Card) cardColor_ = Card->color;
    if (ButtonFill) buttonColor_ = ButtonFill->color;
  }
  const bool bright = IsPurchase || IsPay();
  if (Card) Card->color = bright ? cardColor_ : kGreyCard;
  if (ButtonFill) ButtonFill->color = bright ? buttonColor_ : kGreyButton;
}

}  // namespace mergeduel
