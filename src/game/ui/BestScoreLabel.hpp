#pragma once
// The best solo score under the current merge setting, for the lobby (read again twice a second, so a new
// record or a changed setting shows at once).

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

class BestScoreLabel : public eng::Component {
 public:
  void OnEnable() override;
  void Update() override;

  eng::Text* label = nullptr;

 private:
  void Refresh();
  float wait_ = 0.0f;
};
