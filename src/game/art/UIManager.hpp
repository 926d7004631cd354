#pragma once
// The art of a scene: which picture a level, the player's profile or the computer opponent gets, the tier
// colours, the pieces' interaction tints, and the slow breathing of the open portrait.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "engine/ui/Material.hpp"
#include "game/art/Palette.hpp"
#include "game/shell/SingletonManager.hpp"

namespace mergeduel {

class UIManager : public SingletonManager<UIManager> {
 public:
  void Start() override;
  void Update() override;

  void SetImageDic();
  eng::Color GetTierColor(int tier) const;
  std::shared_ptr<eng::Sprite> SelectCharacterImages(int characterNumber, int ImageNumber, bool IsLvImage);
  // Also says whether the exact picture was missing (true) and a fallback came back.
  std::shared_ptr<eng::Sprite> SelectCharacterImages(bool& isNull, int characterNumber, int ImageNumber,
                                                     bool IsLvImage);
  std::shared_ptr<eng::Sprite> GetPlayerImage();
  std::shared_ptr<eng::Sprite> GetCPUImage();
  std::shared_ptr<eng::Sprite> GetImage(std::string_view image);

  std::vector<mergeduel::Rgba8> CircleColor;
  std::vector<mergeduel::Rgba8> TierColor;
  std::vector<std::shared_ptr<eng::Sprite>> AllImages;
  std::map<std::string, std::shared_ptr<eng::Sprite>, std::less<>> ImageDictionary;
  std::shared_ptr<eng::Material> ShopMasterMaterial;
  float MaxFadeAmount = 1.0f;
  float MinFadeAmount = 0.09f;
  float FadeInDuration = 1.0f;

 private:
  bool fadingIn = false;
  float currentFadeValue = 0.0f;

 public:
  bool ShopMasterMaterialAction = false;
};

// The scene data every art manager gets: the whole picture set, the tier colours and the tints.
void FillArt(UIManager& ui);

}  // namespace mergeduel
