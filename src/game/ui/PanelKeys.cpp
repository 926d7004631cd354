#include "game/ui/PanelKeys.hpp"

#include "engine/input/Input.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/Controls.hpp"
#include "game/ui/Main_Exit.hpp"
#include "game/ui/Popup.hpp"

void PanelKeys::Update() {
  const auto* input = eng::InputSystem::TryGet();
  if (!input) return;
  Popup* popup = Popup::Instance();
  if (!popup) return;
  LogicManager* lm = LogicManager::Instance();
  eng::GameObject* dialog = lm ? popup->FindObject("Main_Exit") : nullptr;
  const bool dialogOpen = dialog && dialog->activeInHierarchy();
  // A match whose window loses the keyboard, or is minimised, pauses behind the leave dialog as Escape
  // would open it. The auto-play scene plays on, and a match that is over has nothing to pause.
  if (input->focusLost() && lm && !lm->StreamingMode && !lm->IsEndGame && !dialogOpen) {
    popup->OpenPopup("Main_Exit");
    return;
  }
  if (!controls::BackPressed()) return;
  if (lm) {
    if (dialogOpen) {
      // Same as pressing "stay", so the dialog leaves with its animation.
      if (auto* exit = dialog->GetComponent<Main_Exit>()) exit->CloseUI();
    } else {
      popup->OpenPopup("Main_Exit");
    }
    return;
  }
  popup->ClosePopup_Lo(false);
}
