#pragma once
// The player's battle items: one button each, offered while the player can pay for it and it would do
// something, and applied when pressed.

#include <vector>

#include "engine/core/Object.hpp"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace mergeduel {

enum class skillType : int { CeilingATK = 0, CeilingDEF = 1, SizeATK = 2, SizeDEF = 3 };

// The item table, the same for both sides.
int ItemPrice(skillType type);
// The effect picture of an item on its side's item panel (2 to 5).
int ItemPicture(skillType type);
bool PaidFromATK(skillType type);
const char* SkillName(skillType type);

class UseItem : public eng::Component {
 public:
  void Awake() override;

  // Offers or withdraws the item by the player's counters and penalties.
  void Setup();
  bool Offered() const;

  skillType SkillType = skillType::CeilingATK;
  std::vector<eng::GameObject*> PriceImageObjects;  // 0: paid from ATK, 1: from DEF
  std::vector<eng::GameObject*> SkillImageObjects;  // by skillType
  eng::Text* PriceText = nullptr;
  eng::Button* button = nullptr;

 private:
  void Use();
};

}  // namespace mergeduel
