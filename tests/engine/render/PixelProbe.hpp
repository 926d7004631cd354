/*
 * Gives render tests a headless renderer of known size, solid textures to draw with, and a
 * tolerant colour check that prints channels as 0..255 numbers when it fails. A test derived from
 * the fixture loads a scene, renders it on request and then compares single pixels.
 */
#pragma once
// Helpers for tests that read pixels back from an offscreen render.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "support/EngineFixture.hpp"

namespace eng {
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "rgba(" << std::lround(c.r * 255) << "," << std::lround(c.g * 255) << "," << std::lround(c.b * 255)
            << "," << std::lround(c.a * 255) << ")";
}
}  // namespace eng

namespace test {

// Alpha is not compared, so a test that cares about it must check it separately.
inline ::testing::AssertionResult ColorNear(const eng::Color& actual, const eng::Color& expected,
                                            float tol = 3.0f / 255.0f) {
  const bool ok = std::fabs(actual.r - expected.r) <= tol && std::fabs(actual.g - expected.g) <= tol &&
                  std::fabs(actual.b - expected.b) <= tol;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                       << ::testing::PrintToString(expected);
}

// Channels of c must lie in 0..1, because the cast to a byte wraps: 1.2 becomes 306 and is stored
// as 50.
inline std::shared_ptr<eng::Texture> SolidTexture(int w, int h, eng::Color c) {
  // Widening w first makes the whole product a size_t instead of an int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<std::uint8_t>(std::lround(c.r * 255));
    rgba[i + 1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
    rgba[i + 2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
    rgba[i + 3] = static_cast<std::uint8_t>(std::lround(c.a * 255));
  }
  return eng::Texture::FromRGBA(w, h, rgba, "solid");
}

// A headless engine with an offscreen target of the given size.
class RenderFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng::RenderOptions options;
    options.headless = true;
    // The size is read here once, so a derived fixture must change width or height before this
    // SetUp runs.
    options.width = width;
    options.height = height;
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a
    // renderer.
    ASSERT_TRUE(eng::InstallRenderer(*engine, options, &error)) << error;
  }
  eng::Color Pixel(int x, int y) { return eng::Renderer::Get().ReadPixel(x, y); }
  void Render() { eng::Renderer::Get().RenderNow(); }

  int width = 200;
  int height = 400;
};

}  // namespace test
