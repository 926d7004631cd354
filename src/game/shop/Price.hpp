#pragma once
// One price tag of an in-match shop entry: the picture of a level and "free/asked", the player's pieces of
// that level not reserved by a taken entry against the number the entry asks.

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

namespace mergeduel {
class CharacterImage;

class Price : public eng::Component {
 public:
  // Shows `amount` pieces of full level `priceLv`.
  void SetPrice(int priceLv, int amount);
  // Shows the free count again (after the census or the reservations changed).
  void PriceReset();
  int GetLv() const { return Lv + 9 * Tier; }
  void SetLv(int lv);

  class CharacterImage* CharacterImage = nullptr;
  int Amount = 0;
  eng::Text* PriceText = nullptr;
  int Lv = 0;    // full level mod 9
  int Tier = 0;  // full level div 9

  // The tag's text colour while the free pieces cover it, and while they do not.
  eng::Color EnoughColor = eng::Color::Black();
  eng::Color ShortColor = eng::Color(0.85f, 0.2f, 0.2f, 1.0f);
};

}  // namespace mergeduel
