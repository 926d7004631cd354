#pragma once
// A portrait that fades in with a sound, breathes while shown (through the art manager) and fades out.

#include <memory>
#include <string>

#include "engine/core/Object.hpp"
#include "engine/ui/Material.hpp"

namespace eng {
class Image;
}

namespace mergeduel {

class MasterImage : public eng::Component {
 public:
  void Awake() override;

  void OpenMasterMaterial();
  void CloseMasterMaterial();

  eng::Image* ShopMasterImage = nullptr;
  std::shared_ptr<eng::Material> ShopMasterMaterial;
  float MinFadeAmount = 0.09f;
  float MaxFadeAmount = 1.0f;
  float FadeInDuration = 0.5f;
  float FadeOutDuration = 0.3f;
  std::string FadeInAudio = "UI_SCI-FI_Zoom_02_stereo";
  std::string FadeOutAudio = "UI_SCI-FI_Zoom_01_stereo";
  bool AddEf = true;
  float EfRt = 1.3f;

 private:
  void EnsureMaterial();
  void StopFades();
  void FadeTo(float from, float to, float duration, bool opening);
};

}  // namespace mergeduel
