/*
 * Fits the camera's viewport to the target aspect ratio, checking the screen size each frame and
 * recomputing only when it has changed. Start also installs a pre-cull hook that blackens the area
 * outside the viewport.
 */
#include "game/shell/CameraResolution.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"

namespace mergeduel {

void CameraResolution::Start() {
  if (auto* cam = GetComponent<eng::Camera>()) {
    // Bars: clear the whole screen to black, whatever the viewport, before this camera draws.
    cam->onPreCull = [](eng::Camera&) {
      eng::Camera* main = eng::Camera::main();
      if (!main) return;
      // The viewport is widened for the clear and then put back, or the scene would be drawn over
      // the bars.
      const eng::Rect remembered = main->rect();
      main->SetRect({0.0f, 0.0f, 1.0f, 1.0f});
      eng::Renderer::Get().ClearScreen(eng::Color::Black());
      main->SetRect(remembered);
    };
  }
  RescaleCamera();
}

void CameraResolution::Update() { RescaleCamera(); }

void CameraResolution::RescaleCamera() {
  const int width = eng::Screen::width();
  const int height = eng::Screen::height();
  if (width == ScreenSizeX && height == ScreenSizeY) return;
  auto* cam = GetComponent<eng::Camera>();
  // Returning before the size is stored makes the next Update try again.
  if (!cam || width <= 0 || height <= 0) return;

  const float targetaspect = targetaspect_X / targetaspect_Y;
  const float windowaspect = static_cast<float>(width) / static_cast<float>(height);
  // At 1080 by 1920 this is 0.5625 / 0.4737 = 1.1875, so the viewport is 0.842 wide with a bar of
  // 0.079 on each side. At 900 by 2000 it is 0.95, which leaves bars of 0.025 above and below.
  const float scaleheight = windowaspect / targetaspect;
  if (scaleheight < 1.0f) {
    cam->SetRect({0.0f, (1.0f - scaleheight) / 2.0f, 1.0f, scaleheight});
  } else {
    const float scalewidth = 1.0f / scaleheight;
    cam->SetRect({(1.0f - scalewidth) / 2.0f, 0.0f, scalewidth, 1.0f});
  }
  ScreenSizeX = width;
  ScreenSizeY = height;
}

}  // namespace mergeduel
