/*
 * Starts the two kinds of battle; SetVsLv hands over the level before it asks for the scene, so
 * the level is set by then.
 */
#include "game/ui/Main_VS_mode.hpp"

#include "game/shell/DataManager.hpp"
#include "game/shell/GameManager.hpp"

namespace mergeduel {

void Main_VS_mode::SetVsLv(int lv) {
  if (DataManager* data = DataManager::Instance()) data->SetVsCPU(lv);
  if (GameManager* gm = GameManager::Instance()) gm->LoadScene("CpuBattleGameScene");
}

void Main_VS_mode::PlayFriend() {
  if (GameManager* gm = GameManager::Instance()) gm->LoadScene("FriendBattleGameScene");
}

}  // namespace mergeduel
