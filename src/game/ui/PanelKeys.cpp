#include "game/ui/PanelKeys.hpp"

#include "engine/input/Input.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/Controls.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shop/Shop.hpp"
#include "game/ui/Main_Exit.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/SideCommands.hpp"

namespace mergeduel {

void PanelKeys::Update() {
  const auto* input = eng::InputSystem::TryGet();
  if (!input) return;
  Popup* popup = Popup::Instance();
  if (!popup) return;
  LogicManager* lm = LogicManager::Instance();
  // A running match whose window loses the keyboard, or is minimised, pauses behind the leave dialog as
  // Escape would open it. The auto-play scene plays on; a match behind a panel is paused already, and one
  // that is over has nothing to pause. Over the network it plays on: a pause stops the other player too, and
  // that is theirs to ask for with the dialog, not a window's to decide.
  if (input->focusLost() && lm && !lm->StreamingMode && !lm->IsEndGame && !lm->IsPause && !NetworkPlay()) {
    if (SideInput* ask = PendingInput(OwnSide())) {
      ask->pause = true;
    } else {
      popup->OpenPopup("Main_Exit");
    }
    return;
  }
  if (!controls::BackPressed()) return;
  if (lm && lm->StreamingMode) {
    // Auto-play has no leave dialog and nothing to pause: back leaves it, as its Lobby button does.
    if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
    return;
  }
  if (lm && TwoPeoplePlay()) {
    // Back is the left hand's (Escape, the gamepad), or this machine's over the network: it closes the panel
    // of whoever opened it, or pauses.
    eng::GameObject* dialog = popup->FindObject("Main_Exit");
    eng::GameObject* shop = popup->FindObject("Main_Shop");
    if (shop && shop->activeInHierarchy()) {
      PendingInput(lm->shopSide)->shopClose = true;
    } else if (dialog && dialog->activeInHierarchy()) {
      PendingInput(lm->pausedBy)->resume = true;
    } else {
      PendingInput(OwnSide())->pause = true;
    }
    return;
  }
  if (lm) {
    eng::GameObject* dialog = popup->FindObject("Main_Exit");
    eng::GameObject* shop = popup->FindObject("Main_Shop");
    if (shop && shop->activeInHierarchy()) {
      // Same as the shop's close button: what was taken is applied.
      if (auto* panel = shop->GetComponent<Shop>()) panel->CloseShop();
    } else if (dialog && dialog->activeInHierarchy()) {
      // Same as pressing "stay", so the dialog leaves with its animation.
      if (auto* exit = dialog->GetComponent<Main_Exit>()) exit->CloseUI();
    } else {
      popup->OpenPopup("Main_Exit");
    }
    return;
  }
  popup->ClosePopup_Lo(false);
}

}  // namespace mergeduel
