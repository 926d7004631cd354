#pragma once
// Keeps the picture at a fixed aspect ratio: the camera's viewport shrinks to fit and the rest of the screen
// is cleared to black before the camera draws.

#include "engine/core/Object.hpp"

namespace mergeduel {

class CameraResolution : public eng::Component {
 public:
  void Start() override;
  void Update() override;

  void RescaleCamera();

  float targetaspect_X = 9.0f;
  float targetaspect_Y = 19.0f;

 private:
  int ScreenSizeX = 0;
  int ScreenSizeY = 0;
};

}  // namespace mergeduel
