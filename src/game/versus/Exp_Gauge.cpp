/*
 * Keeps a value with its maximum and redraws the bar and label after each change. SetExpGauge has
 * to come first, because MaxValue starts at zero and each redraw divides by it.
 */
#include "game/versus/Exp_Gauge.hpp"

#include <fmt/format.h>

#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace mergeduel {

void Exp_Gauge::Awake() {
  if (!Bar) Bar = GetComponent<eng::Image>();
}

void Exp_Gauge::SetGauge() {
  const double fill = CurrentValue / MaxValue;
  if (Bar) Bar->fillAmount = static_cast<float>(fill);
  if (GaugeText) GaugeText->text = fmt::format("{:.2f}%", fill * 100.0);
}

void Exp_Gauge::SetExpGauge(double currentExp, double maxExp) {
  CurrentValue = currentExp;
  MaxValue = maxExp;
  SetGauge();
}

// Starts the gauge full, with the value as its own maximum.
void Exp_Gauge::SetExpGauge(double Value) { SetExpGauge(Value, Value); }

void Exp_Gauge::NewExpGauge(double Value) {
  CurrentValue = Value;
  SetGauge();
}

bool Exp_Gauge::SubExpGauge(double Value) {
  const double left = CurrentValue - Value;
  // Stored as an exact zero, so the equality test below can be relied on.
  CurrentValue = left <= 0.0 ? 0.0 : left;
  SetGauge();
  return CurrentValue == 0.0;
}

}  // namespace mergeduel
