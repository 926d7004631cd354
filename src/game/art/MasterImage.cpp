#include "game/art/MasterImage.hpp"

#include "engine/audio/AudioManager.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Image.hpp"
#include "game/art/UIManager.hpp"

namespace mergeduel {

void MasterImage::Awake() { EnsureMaterial(); }

// A portrait inside a panel may be opened by the panel's own activation step before its own creation step
// has run; it then takes its material on first use.
void MasterImage::EnsureMaterial() {
  if (!ShopMasterMaterial && ShopMasterImage) ShopMasterMaterial = ShopMasterImage->material;
}

void MasterImage::FadeTo(float from, float to, float duration, bool opening) {
  if (!ShopMasterMaterial) return;
  std::shared_ptr<eng::Material> mat = ShopMasterMaterial;
  mat->SetFloat(eng::kFadeAmount, from);
  eng::Tweens::To([mat] { return mat->GetFloat(eng::kFadeAmount); },
                  [mat](float v) { mat->SetFloat(eng::kFadeAmount, v); }, to, duration)
      .SetEase(eng::Ease::InOutSine)
      .SetTarget(mat.get())
      .SetOwner(&gameObject())
      .OnComplete([this, opening] {
        if (opening) {
          if (!AddEf) return;
          if (UIManager* ui = UIManager::Instance()) {
            ui->ShopMasterMaterialAction = true;
            ui->MaxFadeAmount = EfRt * MinFadeAmount;
            ui->MinFadeAmount = MinFadeAmount;
            ui->FadeInDuration = FadeInDuration * 15.0f;
          }
        } else if (ShopMasterImage) {
          ShopMasterImage->gameObject().SetActive(false);
        }
      });
}

// Both directions first stop the running fade and, with AddEf, the breathing: it writes the same material
// every frame (after an open it comes back when the fade-in completes).
void MasterImage::StopFades() {
  EnsureMaterial();
  if (ShopMasterMaterial) eng::Tweens::KillTweensOf(ShopMasterMaterial.get());
  UIManager* ui = UIManager::Instance();
  if (AddEf && ui) {
    if (ui->ShopMasterMaterial) eng::Tweens::KillTweensOf(ui->ShopMasterMaterial.get());
    ui->ShopMasterMaterialAction = false;
  }
}

void MasterImage::OpenMasterMaterial() {
  StopFades();
  if (ShopMasterImage) ShopMasterImage->gameObject().SetActive(true);
  if (!FadeInAudio.empty()) eng::AudioManager::Get().Play(FadeInAudio, 1.0f);
  FadeTo(MaxFadeAmount, MinFadeAmount, FadeInDuration, true);
}

void MasterImage::CloseMasterMaterial() {
  StopFades();
  if (!FadeOutAudio.empty()) eng::AudioManager::Get().Play(FadeOutAudio, 1.0f);
  FadeTo(MinFadeAmount, MaxFadeAmount, FadeOutDuration, false);
}

}  // namespace mergeduel
