/*
 * Shows one cell of the level chain and works out which level it stands for from what the player
 * can reach. Start launches the Blink routine if isStart is set, and each cycle of it ends in
 * Refresh. Lvcheck has to run first there, because text, colour, arrow and picture all depend on
 * the AddLv it sets. SetupScoreCharacter does the same work once, without the arrow.
 */
#include "game/ui/Relationship.hpp"

#include <algorithm>
#include <string>

#include "engine/core/Time.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"

namespace mergeduel {

namespace {
constexpr float kBlinkPhase = 0.1f;
// The alpha falls from 1 to 0.7 and climbs back, each way taking kBlinkPhase.
constexpr float kBlinkDepth = 0.3f;

// The highest level the player can reach now.
int TopLevel() {
  const LogicManager* lm = LogicManager::Instance();
  // An expansion of 0, or no match, gives 8; an expansion of 4 gives 20.
  return 3 * (lm ? lm->playLevel.LvExpansion : 0) + 8;
}
}  // namespace

void Relationship::Start() {
  if (!isStart) return;
  eng::Scheduler::Get().Start(Blink(eng::Weak<Relationship>(this)), &gameObject(), true);
  if (CharacterImage) CharacterImage->SetImage(IdNumber, AddLv);
  SetText();
}

eng::Routine Relationship::Blink(eng::Weak<Relationship> self) {
  // Bound to the cell's object: the scheduler ends it for good once the object is off or gone.
  for (;;) {
    float elapsed = 0.0f;
    while (elapsed < kBlinkPhase) {
      // The cell may have gone during the wait, so the handle is tested again before each use.
      if (!self) co_return;
      self->SetAmountAlpha(1.0f - kBlinkDepth * std::min(elapsed, kBlinkPhase) / kBlinkPhase);
      elapsed += eng::Time::deltaTime();
      co_await eng::WaitFrame{};
    }
    elapsed = 0.0f;
    while (elapsed < kBlinkPhase) {
      if (!self) co_return;
      self->SetAmountAlpha(1.0f - kBlinkDepth + kBlinkDepth * std::min(elapsed, kBlinkPhase) / kBlinkPhase);
      elapsed += eng::Time::deltaTime();
      co_await eng::WaitFrame{};
    }
    if (!self) co_return;
    // Done once per cycle, at the bright end: SetColor replaces the text's whole colour, alpha
    // included.
    self->Refresh();
  }
}

void Relationship::SetAmountAlpha(float alpha) {
  if (AmountText) AmountText->color.a = alpha;
}

void Relationship::Refresh() {
  Lvcheck();
  SetArrowImage();
  SetText();
  SetColor();
  if (CharacterImage) CharacterImage->SetImage(IdNumber, AddLv);
}

void Relationship::SetupScoreCharacter() {
  Lvcheck();
  SetText();
  SetColor();
  if (CharacterImage) CharacterImage->SetImage(IdNumber, AddLv);
}

// Finds the largest AddLv that keeps Level() within TopLevel(), or 0 if even one step of 9 is too
// far. For IdNumber 2 and a top of 20, 11 is taken off and 9 remain, so AddLv becomes 1; the loop
// takes those 9 and makes it 2, which is level 20.
void Relationship::Lvcheck() {
  int remaining = TopLevel();
  AddLv = 0;
  if (remaining < IdNumber + 9) return;
  remaining -= IdNumber + 9;
  AddLv = 1;
  while (remaining >= 9) {
    remaining -= 9;
    ++AddLv;
  }
}

void Relationship::SetText() {
  if (!AmountText) return;
  const LogicManager* lm = LogicManager::Instance();
  int count = 0;
  if (lm) {
    // A level without an entry in the map counts as 0 pieces.
    const auto it = lm->Circle_list_count.find(Level());
    if (it != lm->Circle_list_count.end()) count = it->second;
  }
  AmountText->text = std::to_string(count);
}

void Relationship::SetColor() {
  const UIManager* ui = UIManager::Instance();
  if (!ui) return;
  const eng::Color tier = ui->GetTierColor(AddLv);
  if (ArrowImage) ArrowImage->color = tier;
  if (AmountText) AmountText->color = tier;
}

void Relationship::SetArrowImage() {
  // The highest reachable level has no next one to point to.
  if (ArrowImage) ArrowImage->gameObject().SetActive(Level() != TopLevel());
}

}  // namespace mergeduel
