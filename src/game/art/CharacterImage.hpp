#pragma once
// One character picture on a background tinted with a tier colour (price tags, shop entries, score rows).

#include "engine/core/Object.hpp"

namespace eng {
class Image;
}

namespace mergeduel {

class CharacterImage : public eng::Component {
 public:
  // Character `idNumber` on tier `addLv`'s colour; leaves Tier and Lv as they are.
  void SetImage(int idNumber, int addLv);
  // A full level: split into Tier and Lv, then shown.
  void SetImage(int _Lv);
  void SetLv(int lv);

  int Tier() const { return tier_; }
  int Lv() const { return lv_; }

  eng::Image* BgImage = nullptr;
  eng::Image* Image = nullptr;

 private:
  int tier_ = 0;
  int lv_ = 0;
};

}  // namespace mergeduel
