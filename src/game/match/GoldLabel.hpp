#pragma once
// Shows the gold balance, read again every half second.

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

class GoldLabel : public eng::Component {
 public:
  void OnEnable() override;
  void Update() override;

  eng::Text* label = nullptr;

 private:
  void Refresh();
  float wait_ = 0.0f;
};
