#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/Camera.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/render/PictureCache.hpp"
#include "engine/render/PixelProbe.hpp"

namespace {

using eng::Color;

// A picture no turn or flip maps onto itself: a soft disc, a red bar pointing right, a green dot at the top.
std::shared_ptr<eng::Texture> Marker(int size) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float d = std::sqrt(u * u + v * v);
      std::uint32_t p = 0;
      if (d < 0.95f) p = 0xFF3060C0u;
      if (d >= 0.95f && d < 1.0f) p = 0x803060C0u;
      if (u > 0.1f && u < 0.85f && std::fabs(v) < 0.12f) p = 0xFFFF2020u;
      if (std::fabs(u) < 0.15f && v > -0.8f && v < -0.5f) p = 0xFF20FF20u;
      px[static_cast<std::size_t>(y) * size + x] = p;
    }
  }
  return eng::Texture::FromARGB(size, size, std::move(px), "marker");
}

// Draws the marker in a given rectangle, either way.
class MarkerDrawing : public eng::WorldDrawable {
 public:
  std::shared_ptr<eng::Texture> texture;
  SDL_FRect dst{};
  float angle = 0.0f;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Color tint = Color::White();
  eng::PictureCache cache;

  void DrawWorld(eng::Renderer& renderer, const eng::Camera&) override {
    renderer.DrawPicture(cache, *texture, dst, tint, angle, flip);
  }
};

class PictureCacheTest : public test::RenderFixture {
 protected:
  MarkerDrawing* Scene() {
    MarkerDrawing* m = nullptr;
    LoadScene([&](eng::Scene& s) {
      auto* cam = s.CreateObject("Main Camera")->AddComponent<eng::Camera>();
      cam->gameObject().SetTag("MainCamera");
      cam->backgroundColor = Color::Hex(0x202830);
      m = s.CreateObject("marker")->AddComponent<MarkerDrawing>();
      m->texture = Marker(96);
    });
    return m;
  }
  std::vector<Color> Picture() {
    Render();
    std::vector<Color> out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) out.push_back(Pixel(x, y));
    }
    return out;
  }
  static int MaxChannelDifference(Color a, Color b) {
    const auto d = [](float p, float q) { return static_cast<int>(std::lround(std::fabs(p - q) * 255.0f)); };
    return std::max({d(a.r, b.r), d(a.g, b.g), d(a.b, b.b)});
  }
};

// Unturned, the kept copy is what SDL's scaling at every draw gives, pixel for pixel, whatever the size,
// the position and the tint; a copy that would be clipped is left to SDL.
TEST_F(PictureCacheTest, UnturnedPictureIsExactlyTheScaledCopy) {
  MarkerDrawing* m = Scene();
  const struct {
    SDL_FRect dst;
    Color tint;
  } cases[] = {{{40, 60, 48, 48}, Color::White()},
               {{12.6f, 90.3f, 151.7f, 151.2f}, Color::White()},
               {{50, 100, 71, 33}, Color(1.0f, 0.6f, 0.4f, 0.5f)},
               {{0, 0, 96, 96}, Color::White()},
               {{-20.5f, 300.0f, 120.0f, 130.0f}, Color::White()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dst.x << "," << c.dst.y << " " << c.dst.w << "x" << c.dst.h);
    m->dst = c.dst;
    m->tint = c.tint;
    eng::Renderer::Get().SetScaledCopies(false);
    const std::vector<Color> direct = Picture();
    eng::Renderer::Get().SetScaledCopies(true);
    EXPECT_TRUE(Picture() == direct);
  }
}

// Turned or flipped, the picture is our own bilinear turn: the same picture as SDL's turn of the scaled
// copy but for a rim a pixel wide (flipped and turned, SDL's lands up to a pixel off).
TEST_F(PictureCacheTest, TurnedPictureMatchesTheRenderersTurn) {
  MarkerDrawing* m = Scene();
  m->dst = {40, 120, 110, 110};
  const struct {
    float angle;
    SDL_RendererFlip flip;
  } cases[] = {{30.0f, SDL_FLIP_NONE},      {90.0f, SDL_FLIP_NONE},     {-137.5f, SDL_FLIP_NONE},
               {0.0f, SDL_FLIP_HORIZONTAL}, {0.0f, SDL_FLIP_VERTICAL},  {200.0f, SDL_FLIP_HORIZONTAL},
               {20.0f, SDL_FLIP_VERTICAL},  {200.0f, SDL_FLIP_VERTICAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " degrees, flip " << c.flip);
    m->angle = c.angle;
    m->flip = c.flip;
    eng::Renderer::Get().SetScaledCopies(false);
    const std::vector<Color> sdl = Picture();
    eng::Renderer::Get().SetScaledCopies(true);
    const std::vector<Color> ours = Picture();
    int far = 0, drawn = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const int d = MaxChannelDifference(ours[i], sdl[i]);
      far += d > 48;
      drawn += MaxChannelDifference(sdl[i], Color::Hex(0x202830)) > 0;
    }
    EXPECT_GT(drawn, 8000);
    EXPECT_LT(far, drawn / 25) << "pixels far from SDL's turn";
  }
}

// The picture is scaled and turned again only when its size in whole pixels, its angle, its flip or its
// texture change; a resting one is just copied.
TEST_F(PictureCacheTest, RebuiltOnlyWhenSomethingChanges) {
  MarkerDrawing* m = Scene();
  m->dst = {40, 120, 80, 80};
  m->angle = 12.0f;
  Render();
  const std::uint64_t first = m->cache.rebuilds();
  EXPECT_EQ(first, 2u) << "scaled, then turned";
  m->angle = 0.0f;  // unturned it needs no picture of its own
  Render();
  EXPECT_EQ(m->cache.rebuilds(), first);
  m->angle = 12.0f;
  m->dst.x += 17.0f;  // moving keeps it
  m->tint = Color(0.5f, 0.5f, 1.0f);
  Render();
  EXPECT_EQ(m->cache.rebuilds(), first);
  m->angle = 372.0f;  // the same turn
  Render();
  EXPECT_EQ(m->cache.rebuilds(), first);
  // Rocking by hundredths of a degree (a settling piece) moves the rim by far less than a pixel: turned
  // again once at most, where the angle crosses into the next step.
  for (const float rock : {12.01f, 12.02f, 12.03f, 12.04f}) {
    m->angle = rock;
    Render();
  }
  EXPECT_LE(m->cache.rebuilds(), first + 1);
  const std::uint64_t rocked = m->cache.rebuilds();
  m->angle = 13.0f;
  Render();
  EXPECT_EQ(m->cache.rebuilds(), rocked + 1) << "turned again";
  m->dst.w = 81.0f;
  Render();
  EXPECT_EQ(m->cache.rebuilds(), rocked + 3) << "scaled and turned again";
  m->texture = Marker(64);
  Render();
  EXPECT_EQ(m->cache.rebuilds(), rocked + 5);
}

}  // namespace
