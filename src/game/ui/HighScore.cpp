#include "game/ui/HighScore.hpp"

#include "engine/core/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"

void HighScore::Awake() {
  if (Image && !Image->sprite) Image->SetEnabled(false);
}

void HighScore::Update() {
  time -= eng::Time::deltaTime();
  if (time > 0.0f) return;
  time = Ttime;

  if (UIManager* ui = UIManager::Instance(); ui && Image) {
    Image->sprite = ui->GetPlayerImage();
    Image->SetEnabled(Image->sprite != nullptr);
  }
  // The lobby has no match controller: there the text stays as it is.
  const LogicManager* lm = LogicManager::Instance();
  const DataManager* data = DataManager::Instance();
  if (!lm || !data || !HighScoreText) return;
  HighScoreText->text = FormatN0(data->GetHighScore(lm->IsCPU ? "C" : "N"));
}
