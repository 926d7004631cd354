/*
 * Sells a side's battle items: tokens come off the side's own counter and become a change of
 * penalty on one of the two boards. OfferedTo is the shared test of whether a side can have an
 * item; buttons reach it through Setup and direct callers through UseFor. Pay does not test again,
 * so its callers have to be sure of the offer first. Counters and penalties live in the versus
 * controller's Side, not in the button.
 */
#include "game/versus/UseItem.hpp"

#include <string>

#include "engine/core/Assert.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/LogicManager.hpp"
#include "game/ui/SideCommands.hpp"
#include "game/versus/LogicManager_CPU.hpp"
#include "game/versus/Main_AttackActions.hpp"

namespace mergeduel {

// Ceiling items cost 5 tokens and size items 3. OfferedTo spells out the same figures, so a price
// has to change in both places.
int ItemPrice(skillType type) { return type == skillType::CeilingATK || type == skillType::CeilingDEF ? 5 : 3; }

int ItemPicture(skillType type) {
  switch (type) {
    case skillType::CeilingATK:
      return 2;
    case skillType::CeilingDEF:
      return 3;
    case skillType::SizeATK:
      return 4;
    case skillType::SizeDEF:
      return 5;
  }
  return 2;
}

namespace {
bool MatchEnded() {
  const LogicManager* lm = LogicManager::Instance();
  return lm && lm->IsEndGame;
}
}  // namespace

bool PaidFromATK(skillType type) { return type == skillType::CeilingATK || type == skillType::SizeATK; }

const char* SkillName(skillType type) {
  switch (type) {
    case skillType::CeilingATK:
      return "CeilingATK";
    case skillType::CeilingDEF:
      return "CeilingDEF";
    case skillType::SizeATK:
      return "SizeATK";
    case skillType::SizeDEF:
      return "SizeDEF";
  }
  return "?";
}

void UseItem::Awake() {
  for (eng::GameObject* g : SkillImageObjects) g->SetActive(false);
  for (eng::GameObject* g : PriceImageObjects) g->SetActive(false);
  const auto skill = static_cast<std::size_t>(SkillType);
  // The enum's numbers double as indices here; a skill beyond the end of the list leaves every
  // picture hidden.
  if (skill < SkillImageObjects.size()) SkillImageObjects[skill]->SetActive(true);
  const std::size_t price = PaidFromATK(SkillType) ? 0 : 1;
  if (price < PriceImageObjects.size()) PriceImageObjects[price]->SetActive(true);
  if (PriceText) PriceText->text = std::to_string(ItemPrice(SkillType));
  if (button) button->AddListener([this] { Use(); });
}

bool UseItem::Offered() const { return OfferedTo(Isplayer, SkillType); }

bool UseItem::OfferedTo(bool isPlayer, skillType type) {
  const LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  if (!cpu || MatchEnded()) return false;
  const Side& side = cpu->sideOf(isPlayer);
  switch (type) {
    case skillType::CeilingATK:
      return side.atk >= 5;
    case skillType::CeilingDEF:
      // A defence also needs a penalty point to remove, so tokens are not spent on nothing and the
      // count is not taken below zero.
      return side.def >= 5 && side.penalty.Ceiling >= 1;
    case skillType::SizeATK:
      return side.atk >= 3;
    case skillType::SizeDEF:
      return side.def >= 3 && side.penalty.Size >= 1;
  }
  return false;
}

// Nothing here polls the counters, so this has to be called again whenever tokens or penalties
// change. An item that is not offered is hidden altogether, not just greyed.
void UseItem::Setup() {
  const bool offered = Offered();
  if (button) button->interactable = offered;
  gameObject().SetActive(offered);
}

void UseItem::Use() {
  // Refused after the end, as the keys are; the price is not tested here: only an offered item is pressable.
  if (MatchEnded()) return;
  // When the side has a pending SideInput, the press only leaves the item's number there; nothing
  // is paid on this path.
  if (SideInput* ask = PendingInput(Isplayer)) {
    ask->item = static_cast<int>(SkillType);
    return;
  }
  Pay(Isplayer, SkillType);
  Setup();
}

bool UseItem::UseFor(bool isPlayer, skillType type) {
  if (!OfferedTo(isPlayer, type)) return false;
  Pay(isPlayer, type);
  return true;
}

// With 7 ATK tokens, CeilingATK leaves 2 and asks for one more ceiling point on the other side.
void UseItem::Pay(bool isPlayer, skillType type) {
  LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  MD_ASSERT(cpu, "item buttons live in a versus scene");
  Side& side = cpu->sideOf(isPlayer);
  const int price = ItemPrice(type);
  (PaidFromATK(type) ? side.atk : side.def) -= price;
  // Attacks weigh on the other board, defences lift the own.
  switch (type) {
    case skillType::CeilingATK:
      cpu->ChangePenalty(!isPlayer, 1, 0);
      break;
    case skillType::CeilingDEF:
      cpu->ChangePenalty(isPlayer, -1, 0);
      break;
    case skillType::SizeATK:
      cpu->ChangePenalty(!isPlayer, 0, 1);
      break;
    case skillType::SizeDEF:
      cpu->ChangePenalty(isPlayer, 0, -1);
      break;
  }
  cpu->TraceItem(isPlayer, type);
  if (cpu->Main_AttackActions) cpu->Main_AttackActions->SkillAction(isPlayer, ItemPicture(type));
}

}  // namespace mergeduel
