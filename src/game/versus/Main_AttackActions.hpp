#pragma once
// The four effect panels of a duel (attack panel and item panel of each side): which picture an effect
// shows, how effects are layered, the two impact sounds of an exchange, and the panels' portraits.

#include "engine/core/Object.hpp"

namespace mergeduel {

class AttackAction;

class Main_AttackActions : public eng::Component {
 public:
  void Update() override;

  void AtAction(class AttackAction& aa, int val, int sortingOrder);
  void AttackAction(bool isPlayer, bool critical);
  void DefAction(bool isPlayer);
  void SkillAction(bool isPlayer, int val);
  void Defense(bool isPlayer);
  void NoDefense(bool isPlayer);

  class AttackAction* AttackAction_Player = nullptr;
  class AttackAction* AttackAction_CPU = nullptr;
  class AttackAction* SkillPLayer = nullptr;
  class AttackAction* SkillCPU = nullptr;

  int itemLayer() const { return caval; }

 private:
  float debounceTime = 0.5f;
  float lastMergeTime = 0.0f;
  int caval = 500;
};

}  // namespace mergeduel
