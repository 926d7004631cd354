/*
 * Refreshes a label from a callback, once on enabling and then each time the countdown in Update
 * runs out. With a version callback, a refresh rebuilds the text only when the number differs from
 * the last one shown.
 */
#include "game/ui/PolledLabel.hpp"

#include "engine/core/Time.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/ui/Main_Option.hpp"

namespace mergeduel {

void PolledLabel::OnEnable() {
  wait_ = period;
  // Forgets the shown version, so enabling rebuilds the text even when the number is unchanged.
  hasVersion_ = false;
  Refresh();
}

void PolledLabel::Update() {
  // Unscaled time keeps the label refreshing while the game's time scale is zero.
  wait_ -= eng::Time::unscaledDeltaTime();
  if (wait_ > 0.0f) return;
  wait_ = period;
  Refresh();
}

void PolledLabel::Refresh() {
  if (!label || !source) return;
  if (version) {
    const int v = version();
    if (hasVersion_ && v == shownVersion_) return;
    shownVersion_ = v;
    hasVersion_ = true;
  }
  label->text = source();
}

std::string PolledLabel::Gold() { return FormatN0(DataManager::Gold()); }

std::string PolledLabel::BestSoloCaption() {
  const char* rule = Main_Option::RuleName(GameSettings::Merge());
  return *rule != '\0' ? std::string("BEST SOLO SCORE \u00b7 ") + rule : "BEST SOLO SCORE";
}

int PolledLabel::BestSoloCaptionVersion() { return GameSettings::Merge(); }

std::string PolledLabel::BestSolo() {
  const DataManager* data = DataManager::Instance();
  return FormatN0(data ? data->GetHighScore("N") : 0.0f);
}

}  // namespace mergeduel
