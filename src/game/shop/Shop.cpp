/*
 * Runs one shopping visit from opening to close. Enabling the component opens it: the match's
 * Prices map is emptied, the entries are rebuilt and the two halves of the panel animate in. While
 * it is open, Prices holds the piece count reserved per level, which the price tags subtract from
 * what the board offers. CloseShop then reads the entries' IsPurchase marks and that map, changes
 * the side's upgrades and the board, and empties the map before the panel animates out.
 */
#include "game/shop/Shop.hpp"

#include <string>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Trace.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/art/MasterImage.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shop/ShopItem.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/SideCommands.hpp"

namespace mergeduel {

namespace {

LogicManager& Match() {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "the shop only opens in a match scene");
  return *lm;
}

void ShopTrace(bool open) { eng::Trace::Emit("shop", eng::JsonFields().Add("open", open)); }

void ClosePopup() {
  if (Popup* p = Popup::Instance()) p->ClosePopup();
}

}  // namespace

void Shop::OnEnable() { OpenShop(); }

void Shop::Start() {
  if (CloseButton) {
    CloseButton->AddListener([self = eng::Weak<Shop>(this)] {
      // When the side has a pending input, the click is only noted there as a request and the
      // panel stays open for now; otherwise it closes at once.
      if (SideInput* ask = PendingInput(Match().shopSide)) {
        ask->shopClose = true;
      } else if (Shop* shop = self.get()) {
        shop->CloseShop();
      }
    });
  }
}

void Shop::OpenShop() {
  open_ = true;
  // Must come before SetShopItem, since the price tags count free pieces against these
  // reservations and leftovers would make them read too low.
  Match().Prices.clear();
  SetShopItem();
  if (MasterImage) MasterImage->OpenMasterMaterial();
  if (Title) Title->gameObject().SetActive(true);
  if (Contents) Contents->gameObject().SetActive(true);
  // A closing animation still under way must not hide the panel that opens again.
  if (Title) {
    eng::Tweens::KillTweensOf(Title);
    // Put back at the start height, so the drop runs its full way even when the last close was cut
    // short.
    Title->anchoredPosition.y = kTitleAwayY;
    eng::Tweens::AnchorPosY(*Title, kTitleShownY, 0.7f).SetEase(eng::Ease::OutBounce);
  }
  if (Contents) {
    eng::Transform& body = Contents->transform();
    eng::Tweens::KillTweensOf(&body);
    body.SetLocalScale(eng::Vec2{0.0f, 0.0f});
    eng::Tweens::Scale(body, eng::Vec2{1.0f, 1.0f}, 0.5f).SetEase(eng::Ease::OutElastic);
  }
  ShopTrace(true);
}

std::vector<ShopItem*> Shop::LiveEntries() const {
  std::vector<ShopItem*> out;
  if (!ShopItemParent) return out;
  // The body is hidden between openings, so the entries of the last one are inactive but still there.
  for (ShopItem* item : ShopItemParent->gameObject().GetComponentsInChildren<ShopItem>(true)) {
    if (!item->gameObject().destroyRequested()) out.push_back(item);
  }
  return out;
}

// The type is set only after the template has built the entry, so SetPrice has to wait until this
// returns.
ShopItem* Shop::AddEntry(int index, int type) {
  MD_ASSERT(ShopItemTemplate && ShopItemParent, "the scene gives the shop its entry template and parent");
  ShopItem* item = nullptr;
  {
    // Wire the whole entry before any of its components wakes up.
    auto hold = scene().Defer();
    item = ShopItemTemplate(ShopItemParent->gameObject(), index);
  }
  ShopItems.emplace_back(item);
  item->shopItemType = static_cast<ShopItem::ShopItemType>(type);
  return item;
}

void Shop::SetShopItem() {
  for (ShopItem* old : LiveEntries()) {
    // Switched off as well as destroyed, because a destroyed entry can still be found under the
    // parent for a while, which is why LiveEntries checks destroyRequested.
    old->gameObject().SetActive(false);
    scene().Destroy(&old->gameObject());
  }
  if (ShopItemParent) ShopItemParent->anchoredPosition = {600.0f, 0.0f};
  ShopItems.clear();
  if (!ShopItemTemplate || !ShopItemParent) return;

  AddEntry(0, static_cast<int>(ShopItemType::Expansion))->SetPrice();
  AddEntry(1, static_cast<int>(ShopItemType::SizeDown))->SetPrice();
  const int e = Match().SideLevel(Match().shopSide).LvExpansion;
  for (int i = 0; i < 4; ++i) {
    ShopItem* item = AddEntry(2 + i, static_cast<int>(ShopItemType::Delete));
    if (auto* rect = item->GetComponent<eng::RectTransform>()) rect->sizeDelta.x = 200.0f;
    // The four levels on offer move up by three with each expansion: LvExpansion 0 gives 0 to 3,
    // and 2 gives 6 to 9, where level 9 shows picture 0. DeleteLv must be set before SetPrice
    // below.
    item->DeleteLv = i + 3 * e;
    // The character of the level it removes (its tier shows in the colour behind it).
    item->DeleteImage = item->DeleteLv % 9;
    item->SetPrice();
  }
}

void Shop::ResetShopItemPrice() {
  for (ShopItem* item : LiveEntries()) {
    if (item->gameObject().activeInHierarchy()) item->PriceReset();
  }
}

int Shop::IndexOf(const ShopItem& item) const {
  for (std::size_t i = 0; i < ShopItems.size(); ++i) {
    // An entry that no longer exists reads as null here and so matches nothing, while the places
    // of the others stay as they were.
    if (ShopItems[i].get() == &item) return static_cast<int>(i);
  }
  return -1;
}

void Shop::ApplyTaken() {
  LogicManager& lm = Match();
  for (const eng::Weak<ShopItem>& entry : ShopItems) {
    const ShopItem* item = entry.get();
    if (!item || !item->IsPurchase) continue;
    int level = 0;
    switch (item->shopItemType) {
      case ShopItemType::Expansion:
        // Incremented first, so the trace carries the level just reached; for a Delete entry it
        // carries the level of the piece removed.
        level = ++lm.SideLevel(lm.shopSide).LvExpansion;
        break;
      case ShopItemType::SizeDown:
        level = ++lm.SideLevel(lm.shopSide).SizeDownUpgrade;
        lm.SizePools();  // smaller pieces: more of them fit
        break;
      case ShopItemType::Delete:
        // The piece to delete joins the reserved ones, so RemoveReserved takes both together: with
        // 3 pieces of level 4 reserved and a Delete of level 4 taken, 4 of them go.
        ++lm.Prices[item->DeleteLv];
        level = item->DeleteLv;
        break;
    }
    eng::Trace::Emit("upgrade",
                     eng::JsonFields().Add("type", ShopItemTypeName(item->shopItemType)).Add("level", level));
  }
}

void Shop::RemoveReserved() {
  LogicManager& lm = Match();
  const std::vector<Circle*> pieces = lm.BoardPieces(lm.shopSide);
  // All pieces are chosen before the first one is removed, so a removal cannot disturb the choice.
  // If the board holds fewer of a level than asked, those it has are taken and the rest is
  // dropped.
  std::vector<Circle*> picked;
  for (const auto& [level, count] : lm.Prices) {
    int left = count;
    for (Circle* c : pieces) {
      if (left <= 0) break;
      if (c->GetLv() != level) continue;
      picked.push_back(c);
      --left;
    }
  }
  for (Circle* c : picked) c->Desponse(true);
}

void Shop::CloseShop() {
  // One opening is paid for once: a second close while the panel animates out (Escape after Close) has
  // nothing left to apply, and the close under way hides the panel.
  if (!open_) return;
  open_ = false;
  ShopTrace(false);
  LogicManager& lm = Match();
  // With nothing reserved, the upgrades, the removal and the till sound are all skipped. Otherwise
  // ApplyTaken goes first, since it still adds the Delete pieces to the map that RemoveReserved
  // works through.
  if (!lm.Prices.empty()) {
    ApplyTaken();
    RemoveReserved();
    lm.Prices.clear();
    eng::AudioManager::Get().Play("Cash register 2");
  }
  if (MasterImage) MasterImage->CloseMasterMaterial();
  // Each half of the panel closes the navigator when it has gone; closing twice is harmless.
  if (Title) {
    // The opening drop lasts 0.7 seconds and may still be running; left alive, it would pull the
    // title's height against this tween.
    eng::Tweens::KillTweensOf(Title);
    eng::Tweens::AnchorPosY(*Title, kTitleAwayY, 0.3f).SetEase(eng::Ease::InBack).OnComplete([title = Title] {
      title->gameObject().SetActive(false);
      ClosePopup();
    });
  }
  if (Contents) {
    eng::Transform& body = Contents->transform();
    eng::Tweens::KillTweensOf(&body);
    eng::Tweens::Scale(body, eng::Vec2{0.0f, 0.0f}, 0.3f).SetEase(eng::Ease::InBack).OnComplete([contents = Contents] {
      contents->gameObject().SetActive(false);
      ClosePopup();
    });
  }
}

}  // namespace mergeduel
