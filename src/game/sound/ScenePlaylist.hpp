#pragma once
// Starts a scene's music when the scene starts.

#include <string>

#include "engine/core/Object.hpp"

namespace mergeduel {

class ScenePlaylist : public eng::Component {
 public:
  void Start() override;

  std::string playlist = "ST";
};

}  // namespace mergeduel
