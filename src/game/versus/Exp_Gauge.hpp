#pragma once
// A percentage gauge: a filled bar and its "0.00%" label.

#include "engine/core/Object.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace mergeduel {

class Exp_Gauge : public eng::Component {
 public:
  void Awake() override;

  void SetExpGauge(double currentExp, double maxExp);
  void SetExpGauge(double Value);
  void NewExpGauge(double Value);
  // True when the gauge is now empty.
  bool SubExpGauge(double Value);
  void SetGauge();

  eng::Image* Bar = nullptr;
  eng::Text* GaugeText = nullptr;
  double CurrentValue = 0.0;
  double MaxValue = 0.0;
};

}  // namespace mergeduel
