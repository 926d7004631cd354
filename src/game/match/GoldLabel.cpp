/*
 * Writes the saved gold into a label on enabling and about every half second after.
 */
#include "game/match/GoldLabel.hpp"

#include "engine/core/Time.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/LogicManager.hpp"

void GoldLabel::OnEnable() {
  wait_ = 0.5f;
  Refresh();
}

void GoldLabel::Update() {
  // Unscaled time keeps the refresh going whatever the time scale.
  wait_ -= eng::Time::unscaledDeltaTime();
  if (wait_ > 0.0f) return;
  wait_ = 0.5f;
  Refresh();
}

void GoldLabel::Refresh() {
  if (label) label->text = FormatN0(static_cast<float>(eng::Stores::Save().GetInt("Gold", 0)));
}
