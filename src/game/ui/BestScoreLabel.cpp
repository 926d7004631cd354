/*
 * Refreshes the label on enable and again whenever half a second of unscaled time has run down, so
 * a changed time scale does not alter the pace. Without a label or data manager a refresh does
 * nothing.
 */
#include "game/ui/BestScoreLabel.hpp"

#include "engine/core/Time.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"

void BestScoreLabel::OnEnable() {
  wait_ = 0.5f;
  Refresh();
}

void BestScoreLabel::Update() {
  wait_ -= eng::Time::unscaledDeltaTime();
  if (wait_ > 0.0f) return;
  wait_ = 0.5f;
  Refresh();
}

void BestScoreLabel::Refresh() {
  const DataManager* data = DataManager::Instance();
  if (label && data) label->text = FormatN0(data->GetHighScore("N"));
}
