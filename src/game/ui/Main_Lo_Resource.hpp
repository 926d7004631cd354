#pragma once
// The gold display beside the lobby panels, read again twice a second.

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

namespace mergeduel {

class Main_Lo_Resource : public eng::Component {
 public:
  void Update() override;

  eng::Text* GoldText = nullptr;

 private:
  float time = 0.1f;
  float Ttime = 0.5f;
};

}  // namespace mergeduel
