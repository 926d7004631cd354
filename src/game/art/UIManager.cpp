/*
 * Keeps the character pictures and tier colours that other art code looks up, and drives the
 * breathing of an open portrait. FillArt supplies the sprites, palettes and portrait material;
 * Start then indexes the sprites by name, and the lookups build such a name from a character and
 * variant, falling back to plainer pictures when it is missing. Separately, Update swings the
 * portrait material's fade while ShopMasterMaterialAction is on.
 */
#include "game/art/UIManager.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/Texture.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/art/CharacterArt.hpp"
#include "game/shell/DataManager.hpp"

namespace mergeduel {

void FillArt(UIManager& ui) {
  ui.AllImages = mergeduel::CharacterSprites();
  ui.TierColor.assign(mergeduel::kTierColors.begin(), mergeduel::kTierColors.end());
  ui.CircleColor.assign(mergeduel::kCircleColors.begin(), mergeduel::kCircleColors.end());
  // The portraits draw with this material, hidden until a portrait opens.
  ui.ShopMasterMaterial = eng::MakeMaterial("Portrait");
  ui.ShopMasterMaterial->SetFloat(eng::kFadeAmount, 1.0f);
}

void UIManager::Start() {
  SetImageDic();
  // The scene's level pictures appear together (the chain, the first pieces): draw them now on every core
  // rather than one by one in the frames that first show them.
  if (!DataManager::Instance()) return;
  std::vector<std::shared_ptr<eng::Texture>> levels;
  for (int c = 0; c < mergeduel::kCharacterCount; ++c) {
    if (auto sprite = SelectCharacterImages(c, 0, true)) levels.push_back(sprite->texture);
  }
  eng::Texture::PaintAll(levels);
}

// Running it again adds new names but never replaces a sprite already indexed.
void UIManager::SetImageDic() {
  for (const auto& sprite : AllImages) {
    if (sprite) ImageDictionary.try_emplace(sprite->name, sprite);  // the first of a name wins
  }
}

// Tiers past the last colour wrap round and negative ones take the first: with eight colours, tier
// 10 gives entry 2. An empty palette gives white, which also avoids a modulo by zero.
eng::Color UIManager::GetTierColor(int tier) const {
  if (TierColor.empty()) return eng::Color::White();
  const int n = static_cast<int>(TierColor.size());
  if (tier >= n) tier %= n;
  if (tier < 0) tier = 0;
  return TierColor[static_cast<std::size_t>(tier)].ToColor();
}

std::shared_ptr<eng::Sprite> UIManager::SelectCharacterImages(int characterNumber, int ImageNumber, bool IsLvImage) {
  bool isNull = false;
  return SelectCharacterImages(isNull, characterNumber, ImageNumber, IsLvImage);
}

std::shared_ptr<eng::Sprite> UIManager::SelectCharacterImages(bool& isNull, int characterNumber, int ImageNumber,
                                                              bool IsLvImage) {
  // Covers a lookup that comes before Start has run.
  if (ImageDictionary.empty()) SetImageDic();
  const std::string a = fmt::format("{:02}", characterNumber);
  int variant = ImageNumber;
  if (IsLvImage) {
    const DataManager* data = DataManager::Instance();
    variant = data ? data->ModifyNumber(0, 9, 99999) : 0;
  }
  if (auto it = ImageDictionary.find(a + std::to_string(variant)); it != ImageDictionary.end()) {
    isNull = false;
    return it->second;
  }
  // Tells the caller the exact picture was missing, even though another may still be returned: for
  // "047" first "040", then "000", and null only when that is absent too.
  isNull = true;
  if (auto it = ImageDictionary.find(a + "0"); it != ImageDictionary.end()) return it->second;
  auto it = ImageDictionary.find("000");
  return it != ImageDictionary.end() ? it->second : nullptr;
}

std::shared_ptr<eng::Sprite> UIManager::GetPlayerImage() {
  try {
    const DataManager* data = DataManager::Instance();
    // Thrown only to reach the handler below, which logs it and falls back to character 0 in
    // variant 0.
    if (!data) throw std::runtime_error("no save-data manager in this scene for the player's picture");
    return SelectCharacterImages(data->ProfileImageName, data->ProfileImageNb, false);
  } catch (const std::exception& e) {
    eng::Log::Error("{}", e.what());
    return SelectCharacterImages(0, 0, false);
  }
}

std::shared_ptr<eng::Sprite> UIManager::GetCPUImage() {
  const DataManager* data = DataManager::Instance();
  // A set opponent picture takes precedence over the computed pair.
  if (data && data->OpponentImage)
    return SelectCharacterImages(data->OpponentImage->first, data->OpponentImage->second, false);
  const int character = data ? data->ModifyNumber(0, 9, 9898) : 0;
  const int variant = data ? data->ModifyNumber(0, 9, 3421) : 0;
  return SelectCharacterImages(character, variant, false);
}

std::shared_ptr<eng::Sprite> UIManager::GetImage(std::string_view image) {
  eng::Log::Info("{}", image);
  return nullptr;
}

void UIManager::Update() {
  // Off restarts the swing from the bottom, so the next switch-on clamps to MinFadeAmount and rises.
  if (!ShopMasterMaterialAction) {
    currentFadeValue = 0.0f;
    fadingIn = false;
    return;
  }
  // FadeInDuration is the time for a change of 1, not for one sweep: with MasterImage's defaults
  // it is 7.5 and the range 0.09 to 0.117, so a sweep takes about 0.2 seconds.
  const float step = (1.0f / FadeInDuration) * eng::Time::deltaTime();
  if (fadingIn) {
    currentFadeValue += step;
    if (currentFadeValue >= MaxFadeAmount) {
      currentFadeValue = MaxFadeAmount;
      fadingIn = false;
    }
  } else {
    currentFadeValue -= step;
    if (currentFadeValue <= MinFadeAmount) {
      currentFadeValue = MinFadeAmount;
      fadingIn = true;
    }
  }
  if (ShopMasterMaterial) ShopMasterMaterial->SetFloat(eng::kFadeAmount, currentFadeValue);
}

}  // namespace mergeduel
