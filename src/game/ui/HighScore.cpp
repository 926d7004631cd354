#include "game/ui/HighScore.hpp"

#include <fmt/format.h>

#include "engine/core/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/ui/Main_Option.hpp"
#include "game/versus/AutoLevel.hpp"

namespace mergeduel {

void HighScore::Awake() {
  if (Image && !Image->sprite) Image->SetEnabled(false);
}

void HighScore::OnEnable() { time = 0.0f; }

void HighScore::Update() {
  time -= eng::Time::deltaTime();
  if (time > 0.0f) return;
  time = Ttime;

  // The lobby has no match controller: there the text stays as it is.
  const LogicManager* lm = LogicManager::Instance();
  if (UIManager* ui = UIManager::Instance(); ui && Image) {
    const bool right = lm && lm->IsPerson(false) && !(ForShop ? lm->shopSide : lm->pausedBy);
    Image->sprite = right ? ui->GetCPUImage() : ui->GetPlayerImage();
    Image->SetEnabled(Image->sprite != nullptr);
  }
  const DataManager* data = DataManager::Instance();
  if (!lm || !data || !HighScoreText) return;
  if (lm->OverTheNetwork()) {
    // Nothing is kept of duels over the network: no best, and no tally of one screen's two boards.
    HighScoreText->text.clear();
    if (Caption) Caption->text = "OVER THE NETWORK";
    return;
  }
  if (lm->IsPerson(false)) {
    // Between two people nobody's best is at stake: the stored tally of wins per board stands in for it.
    HighScoreText->text = fmt::format("LEFT {} – {} RIGHT", FormatN0(DataManager::FriendWins(true)),
                                      FormatN0(DataManager::FriendWins(false)));
    if (Caption) Caption->text = "WINS";
    return;
  }
  if (!lm->IsCPU) {
    HighScoreText->text = FormatN0(data->GetHighScore("N"));
    return;
  }
  // "0" would read as a best of nothing against nobody in particular.
  const float best = data->GetHighScore("C");
  const bool any = best > 0.0f;
  HighScoreText->text = any ? FormatN0(best) : "";
  if (Caption) {
    Caption->text = any ? fmt::format("BEST vs {} · {}", AutoLevel::GetLabal(DataManager::HighScoreOpponent("C")),
                                      Main_Option::RuleName(GameSettings::Merge()))
                        : "";
  }
}

}  // namespace mergeduel
