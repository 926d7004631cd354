/*
 * Carries out what one side's input asks of items, shop and leave dialog, and tells callers what
 * kind of match is on. In a match of two people, PendingInput supplies the place where a press
 * waits, and ApplySideCommands acts on an input once it is handed in. The match's shopSide and
 * pausedBy record who opened a panel, and only that side's commands work on it.
 */
#include "game/ui/SideCommands.hpp"

#include <cstddef>

#include "game/match/LogicManager.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shop/Shop.hpp"
#include "game/shop/ShopItem.hpp"
#include "game/ui/Main_Exit.hpp"
#include "game/ui/Popup.hpp"
#include "game/versus/UseItem.hpp"

namespace mergeduel {

bool TwoPeoplePlay() {
  const LogicManager* lm = LogicManager::Instance();
  return lm && lm->IsPerson(false);
}

SideInput* PendingInput(bool isPlayer) {
  if (!TwoPeoplePlay()) return nullptr;
  PlayAreaInput* hands = PlayAreaInput::Instance();
  return hands ? &hands->Pending(isPlayer) : nullptr;
}

bool OwnSide() {
  const PlayAreaInput* hands = PlayAreaInput::Instance();
  return hands ? hands->ownSide() : true;
}

bool NetworkPlay() {
  const PlayAreaInput* hands = PlayAreaInput::Instance();
  return hands && hands->onlySide.has_value();
}

void ApplySideCommands(bool isPlayer, const SideInput& input) {
  LogicManager* lm = LogicManager::Instance();
  if (!lm) return;
  if (input.item >= 0 && !lm->IsPause) UseItem::UseFor(isPlayer, static_cast<skillType>(input.item));

  Popup* popup = Popup::Instance();
  if (!popup) return;
  eng::GameObject* shopPanel = popup->FindObject("Main_Shop");
  Shop* shop = shopPanel && shopPanel->activeInHierarchy() ? shopPanel->GetComponent<Shop>() : nullptr;
  // Ownership is settled before any command below runs, so a shop opened by this input takes
  // entries or a close only from a later one.
  const bool ownShop = shop && shop->IsOpen() && lm->shopSide == isPlayer;
  eng::GameObject* dialogPanel = popup->FindObject("Main_Exit");
  Main_Exit* dialog =
      dialogPanel && dialogPanel->activeInHierarchy() ? dialogPanel->GetComponent<Main_Exit>() : nullptr;
  const bool ownDialog = dialog && lm->pausedBy == isPlayer;
  const bool running = !lm->IsPause && !lm->IsEndGame;

  if (input.shopOpen && running) {
    // Set before opening, so code that runs as the panel comes up already sees the right side.
    lm->shopSide = isPlayer;
    popup->OpenPopup("Main_Shop");
  }
  // A negative entry means none; testing that first keeps the unsigned cast valid for the bounds
  // check.
  if (input.shopEntry >= 0 && ownShop && static_cast<std::size_t>(input.shopEntry) < shop->ShopItems.size()) {
    if (ShopItem* entry = shop->ShopItems[static_cast<std::size_t>(input.shopEntry)].get()) entry->Purchase();
  }
  // Comes after the purchase, so an input with both takes the entry and then closes.
  if (input.shopClose && ownShop) shop->CloseShop();
  if (input.pause && running) {
    lm->pausedBy = isPlayer;
    popup->OpenPopup("Main_Exit");
  }
  if (input.resume && ownDialog) dialog->CloseUI();
  if (input.leave && ownDialog) {
    if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
  }
}

}  // namespace mergeduel
