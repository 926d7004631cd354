/*
 * Puts a character's picture and its tier colour, both looked up in UIManager, on two optional
 * images.
 */
#include "game/art/CharacterImage.hpp"

#include "engine/ui/Image.hpp"
#include "game/art/UIManager.hpp"

namespace mergeduel {

void CharacterImage::SetImage(int idNumber, int addLv) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  if (Image) Image->sprite = ui->SelectCharacterImages(idNumber, 0, true);
  if (BgImage) BgImage->color = ui->GetTierColor(addLv);
}

void CharacterImage::SetImage(int _Lv) {
  SetLv(_Lv);
  SetImage(lv_, tier_);
}

// Level 20 gives tier 2 and Lv 2.
void CharacterImage::SetLv(int lv) {
  tier_ = lv / 9;
  lv_ = lv % 9;
}

}  // namespace mergeduel
