#pragma once
// A side's battle items: one button each, offered while the side can pay for it and it would do something,
// and applied when pressed. The player has four under the player's board; a second person four of their
// own under the other.

#include <vector>

#include "engine/core/Object.hpp"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace mergeduel {

enum class skillType : int { CeilingATK = 0, CeilingDEF = 1, SizeATK = 2, SizeDEF = 3 };

// The order of a side's item buttons (two attacks on top, two defences under them), which the item keys
// follow: 1 to 4, or 7 to 0.
inline constexpr skillType kItemOrder[4] = {skillType::CeilingATK, skillType::SizeATK, skillType::CeilingDEF,
                                            skillType::SizeDEF};

// The item table, the same for both sides.
int ItemPrice(skillType type);
// The effect picture of an item on its side's item panel (2 to 5).
int ItemPicture(skillType type);
bool PaidFromATK(skillType type);
const char* SkillName(skillType type);

class UseItem : public eng::Component {
 public:
  void Awake() override;

  // Offers or withdraws the item by its side's counters and penalties.
  void Setup();
  bool Offered() const;
  // Side `isPlayer` uses item `type` if it is offered to it: pays, changes the penalties, and tells the
  // trace and the effect panels. False when it is not offered (or the match is over).
  static bool UseFor(bool isPlayer, skillType type);
  static bool OfferedTo(bool isPlayer, skillType type);

  skillType SkillType = skillType::CeilingATK;
  bool Isplayer = true;                             // whose button
  std::vector<eng::GameObject*> PriceImageObjects;  // 0: paid from ATK, 1: from DEF
  std::vector<eng::GameObject*> SkillImageObjects;  // by skillType
  eng::Text* PriceText = nullptr;
  eng::Button* button = nullptr;

 private:
  void Use();
  static void Pay(bool isPlayer, skillType type);
};

}  // namespace mergeduel
