/*
 * Plays a duel's effects by giving a side's panel a picture and a canvas order, switching it on
 * and starting its effect. Attack and defence share one panel per side, so the later call replaces
 * the earlier picture; items have panels of their own. Separately, the frame update copies the
 * current portraits to the panels at intervals.
 */
#include "game/versus/Main_AttackActions.hpp"

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/versus/AttackAction.hpp"

namespace mergeduel {

// The panel is made active before PlayEffect, so the effect starts on an active object with its
// picture and order already set.
void Main_AttackActions::AtAction(class AttackAction& aa, int val, int sortingOrder) {
  if (aa.canvas) aa.canvas->sortingOrder = sortingOrder;
  aa.SetImage(val);
  aa.gameObject().SetActive(true);
  aa.PlayEffect();
}

void Main_AttackActions::AttackAction(bool isPlayer, bool critical) {
  class AttackAction* panel = isPlayer ? AttackAction_Player : AttackAction_CPU;
  MD_ASSERT(panel, "the effect panels are scene data");
  AtAction(*panel, critical ? 6 : 0, 400);
}

void Main_AttackActions::DefAction(bool isPlayer) {
  class AttackAction* panel = isPlayer ? AttackAction_Player : AttackAction_CPU;
  MD_ASSERT(panel, "the effect panels are scene data");
  AtAction(*panel, 1, 500);
}

// The counter starts at 500 and is shared by both sides, so the first item gets 501: above attacks
// at 400 and defences at 500, and each later item covers the earlier ones.
void Main_AttackActions::SkillAction(bool isPlayer, int val) {
  ++caval;
  class AttackAction* panel = isPlayer ? SkillPLayer : SkillCPU;
  MD_ASSERT(panel, "the effect panels are scene data");
  AtAction(*panel, val, caval);
}

void Main_AttackActions::Defense(bool) { eng::AudioManager::Get().Play("Big_Hammer_Impact_01"); }

void Main_AttackActions::NoDefense(bool) { eng::AudioManager::Get().Play("Impact_Organ_Destruction_01"); }

// The wait starts at 0, so the first update fills the portraits; after that they follow a change
// within about half a second.
void Main_AttackActions::Update() {
  if (lastMergeTime > 0.0f) {
    lastMergeTime -= eng::Time::deltaTime();
    return;
  }
  UIManager* ui = UIManager::Instance();
  MD_ASSERT(ui, "the effect panels live in a duel, which has its art manager");
  const auto refresh = [](class AttackAction* panel, std::shared_ptr<eng::Sprite> sprite) {
    if (panel && panel->masterImage && panel->masterImage->ShopMasterImage) {
      panel->masterImage->ShopMasterImage->sprite = std::move(sprite);
    }
  };
  refresh(AttackAction_Player, ui->GetPlayerImage());
  refresh(SkillPLayer, ui->GetPlayerImage());
  refresh(AttackAction_CPU, ui->GetCPUImage());
  refresh(SkillCPU, ui->GetCPUImage());
  lastMergeTime = debounceTime;
}

}  // namespace mergeduel
