/*
 * Shows one side's portrait and scores in a duel and passes the defence score on to the versus
 * controller; the attack score is only stored and drawn here.
 */
#include "game/versus/ScoreBoard.hpp"

#include "engine/core/Assert.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

void ScoreBoard::SetScoreBoard(bool isPlayer) {
  if (ScoreBoardImage) {
    if (UIManager* ui = UIManager::Instance()) {
      ScoreBoardImage->sprite = isPlayer ? ui->GetPlayerImage() : ui->GetCPUImage();
    }
  }
  SetAScore(0.0f);
  SetDScore(0.0f);
  Isplayer = isPlayer;
}

void ScoreBoard::SetAScore(float score) {
  AScore = score;
  if (A_ScoreText) A_ScoreText->text = FormatN0(AScore);
}

void ScoreBoard::SetDScore(float score) {
  DScore = score;
  LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  MD_ASSERT(cpu, "a score board lives in a scene with a versus controller");
  if (cpu) cpu->sideOf(Isplayer).defence = score;
  if (D_ScoreText) D_ScoreText->text = FormatN0(DScore);
}

void ScoreBoard::Update() {
  if (!Isplayer) return;
  // The countdown starts at 0.1 and restarts at 0.5, so the player's portrait is fetched again
  // about twice a second; the other board keeps the sprite it was given.
  time -= eng::Time::deltaTime();
  if (time > 0.0f) return;
  time = Ttime;
  if (ScoreBoardImage) {
    if (UIManager* ui = UIManager::Instance()) ScoreBoardImage->sprite = ui->GetPlayerImage();
  }
}

}  // namespace mergeduel
