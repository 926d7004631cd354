#include "game/ui/PanelKeys.hpp"

#include <SDL_keycode.h>

#include "engine/input/Input.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shop/Shop.hpp"
#include "game/ui/Main_Exit.hpp"
#include "game/ui/Popup.hpp"

void PanelKeys::Update() {
  const auto* input = eng::InputSystem::TryGet();
  if (!input || !(input->GetKeyDown(SDLK_ESCAPE) || input->GetKeyDown(SDLK_AC_BACK))) return;
  Popup* popup = Popup::Instance();
  if (!popup) return;
  if (LogicManager::Instance()) {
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
