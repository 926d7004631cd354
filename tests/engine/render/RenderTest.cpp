/*
 * Checks the renderer by building small scenes with known geometry, rendering them and comparing
 * single pixels with positions worked out by hand. Most tests share a fixture whose output size
 * and camera fix the mapping from world units to pixels, so changing either shifts the expected
 * coordinates. Objects are made while the scene loads, and pointers kept from that step let a test
 * change them between renders. The install tests build their own engine and swap the SDL video
 * driver around it. The last tests cover textures whose pixels are painted on demand.
 */
#include <SDL_image.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/PixelProbe.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {

using eng::Color;
using eng::Vec2;
using test::ColorNear;

const Color kSky = Color::Hex(0x3060c0);
const Color kRed = Color::Hex(0xff0000);
const Color kGreen = Color::Hex(0x00ff00);

// 200 x 400 output, camera at the origin showing 4 world units top to bottom: 100 px per unit, and the
// world origin at pixel (100, 200).
class RenderTest : public test::RenderFixture {
 protected:
  eng::Camera* AddCamera(eng::Scene& s) {
    auto* go = s.CreateObject("Main Camera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<eng::Camera>();
    // This is half the visible height, so 2 gives the 4 units that fill 400 px.
    cam->orthographicSize = 2.0f;
    cam->backgroundColor = kSky;
    return cam;
  }
  eng::SpriteRenderer* AddSprite(eng::Scene& s, Vec2 at, Color c, int order) {
    auto* go = s.CreateObject("sprite");
    go->transform().SetLocalPosition(at);
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    // A 100 x 100 texture is one world unit wide, so an unscaled sprite covers 100 x 100 px of the
    // output.
    sr->sprite = eng::MakeSprite("block", test::SolidTexture(100, 100, c));
    sr->sortingOrder = order;
    return sr;
  }
};

TEST_F(RenderTest, SpritesLandOnTheirWorldPixelsInSortingOrder) {
  LoadScene([&](eng::Scene& s) {
    AddCamera(s);
    // Its centre is at pixel (150, 350), so it covers y 300..400 and shares y 300..350 with the
    // red one.
    AddSprite(s, {0.5f, 1.5f}, kGreen, 1);  // made first, drawn last: higher order
    AddSprite(s, {0.5f, 1.0f}, kRed, 0);    // 1 x 1 unit, covering x 100..200, y 250..350
  });
  Render();
  EXPECT_TRUE(ColorNear(Pixel(150, 270), kRed)) << "larger world y is lower on screen";
  EXPECT_TRUE(ColorNear(Pixel(150, 325), kGreen)) << "the higher sorting order covers the overlap";
  // These two probes lie just past the edges: 10 px above the red block, then 10 px left of both.
  EXPECT_TRUE(ColorNear(Pixel(150, 240), kSky));
  EXPECT_TRUE(ColorNear(Pixel(90, 300), kSky));
  // ColorNear skips alpha, so opacity needs its own check.
  EXPECT_EQ(Pixel(150, 270).a, 1.0f);
}

TEST_F(RenderTest, SpriteTintScaleAndInactiveObjects) {
  eng::SpriteRenderer* hidden = nullptr;
  LoadScene([&](eng::Scene& s) {
    AddCamera(s);
    auto* big = AddSprite(s, {0.0f, 0.0f}, Color::White(), 0);
    // The tint multiplies the texture, so white shows the tint itself.
    big->color = Color(0.0f, 0.0f, 1.0f);
    big->transform().SetLocalScale(Vec2{0.5f, 2.0f});  // 50 x 200 px around (100, 200)
    // Centred on pixel (30, 200), right where the last probe looks, so it would show there if it
    // were drawn.
    hidden = AddSprite(s, {-0.7f, 0.0f}, kRed, 0);
  });
  // Switched off after loading, so the object has already been part of the scene when it has to
  // disappear.
  hidden->gameObject().SetActive(false);
  Render();
  EXPECT_TRUE(ColorNear(Pixel(100, 110), Color(0, 0, 1)));
  // The scaled sprite ends at x 125, while its unscaled width would have reached 150 and covered
  // this pixel.
  EXPECT_TRUE(ColorNear(Pixel(130, 200), kSky)) << "half a unit wide";
  EXPECT_TRUE(ColorNear(Pixel(30, 200), kSky)) << "inactive sprites are not drawn";
}

// A sprite with a world clip shows nothing outside it, turned or not.
TEST_F(RenderTest, AWorldClipKeepsASpriteInsideIt) {
  eng::SpriteRenderer* block = nullptr;
  LoadScene([&](eng::Scene& s) {
    AddCamera(s);
    block = AddSprite(s, {0.5f, 1.0f}, kRed, 0);  // x 100..200, y 250..350
  });
  // The rectangle is x, y, width, height: -1 + 1.7 = 0.7 units right of the origin is pixel 170,
  // and -2 + 3.3 = 1.3 units below it is pixel 330.
  block->clipWorld = eng::Rect{-1.0f, -2.0f, 1.7f, 3.3f};  // x up to 170 px, y up to 330 px
  // The block turns about its centre (150, 300). The probes are 25 px and 35 px from there, inside
  // the 50 px half side at both angles, so only the clip can hide them.
  for (const float turn : {0.0f, 30.0f}) {
    block->transform().SetLocalRotation(turn);
    Render();
    EXPECT_TRUE(ColorNear(Pixel(150, 300), kRed)) << turn;
    EXPECT_TRUE(ColorNear(Pixel(175, 300), kSky)) << turn << ": right of the clip";
    EXPECT_TRUE(ColorNear(Pixel(150, 335), kSky)) << turn << ": under the clip";
  }
}

TEST_F(RenderTest, ViewportLeavesBlackBars) {
  struct Case {
    eng::Rect viewport;
    int x, y;
    bool inside;
  };
  // Viewports are fractions of the 200 x 400 output: x 0.25 with width 0.5 is pixels 50..150,
  // which leaves 20 and 180 in the bars.
  const Case cases[] = {
      {{0.25f, 0.0f, 0.5f, 1.0f}, 20, 200, false},  // bar on the left
      {{0.25f, 0.0f, 0.5f, 1.0f}, 100, 200, true}, {{0.25f, 0.0f, 0.5f, 1.0f}, 180, 200, false},
      {{0.0f, 0.5f, 1.0f, 0.5f}, 100, 100, true},  // y counts from the bottom: the upper half
      {{0.0f, 0.5f, 1.0f, 0.5f}, 100, 300, false},
  };
  eng::Camera* cam = nullptr;
  LoadScene([&](eng::Scene& s) { cam = AddCamera(s); });
  // One camera goes through all the cases, so bars must be cleared each time: pixel (100, 300)
  // lies inside the earlier viewports and has to turn black once the viewport is the upper half.
  for (const Case& c : cases) {
    cam->SetRect(c.viewport);
    Render();
    EXPECT_TRUE(ColorNear(Pixel(c.x, c.y), c.inside ? kSky : Color::Black())) << c.x << "," << c.y;
  }
}

TEST_F(RenderTest, ScreenAndWorldPointsRoundTrip) {
  eng::Camera* cam = nullptr;
  LoadScene([&](eng::Scene& s) {
    cam = AddCamera(s);
    cam->transform().SetLocalPosition({3.0f, -2.0f});
    cam->orthographicSize = 5.0f;
    // The margin is 0.2 of the height both below and above, so y is 80 px whichever edge it is
    // counted from.
    cam->SetRect({0.1f, 0.2f, 0.5f, 0.6f});  // 100 x 240 px at (20, 80)
  });
  const eng::Rect px = cam->pixelRect();
  EXPECT_FLOAT_EQ(px.x, 20.0f);
  EXPECT_FLOAT_EQ(px.y, 80.0f);
  EXPECT_FLOAT_EQ(px.height, 240.0f);
  // The camera's own position maps to the middle of its viewport: 20 + 100 / 2 = 70 and 80 + 240 /
  // 2 = 200.
  const Vec2 centre = cam->WorldToScreenPoint({3.0f, -2.0f});
  EXPECT_FLOAT_EQ(centre.x, 70.0f);
  EXPECT_FLOAT_EQ(centre.y, 200.0f);
  // An orthographic size of 5 shows 10 units over 240 px, so one unit further down is 200 + 24.
  EXPECT_FLOAT_EQ(cam->WorldToScreenPoint({3.0f, -1.0f}).y, 224.0f) << "+y is down, 24 px a unit";
  // The conversions must not clamp to the viewport: (-10, 4) is 13 units left of and 6 below the
  // camera, which is screen point (-242, 344).
  for (const Vec2 world : {Vec2{0, 0}, Vec2{3.5f, -6.25f}, Vec2{-10.0f, 4.0f}}) {
    const Vec2 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world));
    EXPECT_NEAR(back.x, world.x, 1e-4f);
    EXPECT_NEAR(back.y, world.y, 1e-4f);
  }
}

TEST_F(RenderTest, MainCameraPrefersTheTagAndSkipsInactive) {
  eng::Camera *plain = nullptr, *tagged = nullptr;
  LoadScene([&](eng::Scene& s) {
    // Made first and left without a tag, so picking the main camera by creation order alone would
    // return this one.
    plain = s.CreateObject("cam")->AddComponent<eng::Camera>();
    tagged = AddCamera(s);
  });
  EXPECT_EQ(eng::Camera::main(), tagged);
  // With the tagged camera inactive, the untagged one has to serve as the fallback.
  tagged->gameObject().SetActive(false);
  EXPECT_EQ(eng::Camera::main(), plain);
}

TEST_F(RenderTest, CameraHookClearsTheWholeOutputAndTheBackgroundStaysOpaque) {
  LoadScene([&](eng::Scene& s) {
    auto* cam = AddCamera(s);
    // The zero alpha must not reach the output, which is checked at the end to be fully opaque.
    cam->backgroundColor = kSky.WithAlpha(0.0f);
    cam->SetRect({0.0f, 0.0f, 0.5f, 1.0f});
    // The hook's clear ignores the viewport and comes before the camera fills its own half, x
    // 0..100. Red therefore survives only to the right; in the reverse order it would cover the
    // sky too.
    cam->onPreCull = [](eng::Camera&) { eng::Renderer::Get().ClearScreen(kRed); };
  });
  Render();
  EXPECT_TRUE(ColorNear(Pixel(150, 200), kRed)) << "outside the viewport";
  EXPECT_TRUE(ColorNear(Pixel(50, 200), kSky));
  EXPECT_EQ(Pixel(50, 200).a, 1.0f);
}

TEST_F(RenderTest, CairoPicturesLoseTheirPremultiplication) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(surface);
  // Cairo stores colour multiplied by alpha, so this paints red and alpha both as about 128.
  // Dividing by alpha again gives 128 * 255 / 128 = 255.
  cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 0.5);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto tex = eng::Texture::FromCairo(surface, "half red");
  // The texture is read and drawn after this reference is gone, so it must not depend on the
  // caller keeping the surface alive.
  cairo_surface_destroy(surface);
  // PixelAt packs alpha in the top byte and red in the next one.
  const std::uint32_t p = tex->PixelAt(50, 50);
  EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);
  EXPECT_EQ((p >> 16) & 0xFF, 255u) << "straight alpha keeps full red";

  LoadScene([&](eng::Scene& s) {
    AddCamera(s)->backgroundColor = Color::Black();
    auto* go = s.CreateObject("half");
    go->AddComponent<eng::SpriteRenderer>()->sprite = eng::MakeSprite("half", tex);
  });
  Render();
  // Blending once gives 255 * 0.5, about 128. Had the colour stayed premultiplied, alpha would
  // count twice and leave about 64.
  EXPECT_TRUE(ColorNear(Pixel(100, 200), Color(0.5f, 0.0f, 0.0f), 4.0f / 255.0f)) << "half red over black, once";
}

TEST_F(RenderTest, ParticleBurstLivesItsLifetimeAndDraws) {
  eng::ParticleSystem* ps = nullptr;
  LoadScene([&](eng::Scene& s) {
    AddCamera(s);
    ps = s.CreateObject("burst")->AddComponent<eng::ParticleSystem>();
    ps->count = 12;
    // Equal minimum and maximum values take the randomness out, and with no speed, gravity or emit
    // radius the dots stay at the origin, pixel (100, 200).
    ps->speedMin = ps->speedMax = 0.0f;
    ps->gravity = {};
    ps->emitRadius = 0.0f;
    ps->startSizeMin = ps->startSizeMax = 0.5f;
    ps->lifetimeMin = ps->lifetimeMax = 0.5f;
    ps->startColor = ps->endColor = kRed;
  });
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  // The whole burst exists as soon as Play returns, before any frame has run.
  EXPECT_EQ(ps->particleCount(), 12);
  Step();
  Render();
  EXPECT_TRUE(ColorNear(Pixel(100, 200), kRed, 0.08f)) << "the dots sit on the emitter";
  EXPECT_TRUE(ColorNear(Pixel(100, 300), kSky));
  // At 1/75 s a frame, 40 frames are about 0.53 s, just over the 0.5 s lifetime.
  Step(40);  // past the lifetime
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderTest, ScreenshotsAreWrittenAtTheOutputSize) {
  LoadScene([&](eng::Scene& s) { AddCamera(s); });
  const auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test runs that go on side by side from writing the same file.
  const auto now = dir / ("mergeduel-shot-" + std::to_string(::getpid()) + ".png");
  const auto later = dir / ("mergeduel-shot-later-" + std::to_string(::getpid()) + ".png");

  std::string shotError;
  ASSERT_TRUE(eng::Renderer::Get().RenderAndSave(now, shotError)) << shotError;
  // This only queues the shot, unlike RenderAndSave, so the file must not exist until a frame has
  // run.
  eng::Renderer::Get().RequestScreenshot(later);
  EXPECT_FALSE(std::filesystem::exists(later));
  Step();
  ASSERT_TRUE(std::filesystem::exists(later)) << "written after the next frame";

  for (const auto& file : {now, later}) {
    SDL_Surface* img = IMG_Load(file.c_str());
    ASSERT_NE(img, nullptr) << IMG_GetError();
    EXPECT_EQ(img->w, 200);
    EXPECT_EQ(img->h, 400);
    SDL_FreeSurface(img);
    std::filesystem::remove(file);
  }
}

TEST_F(RenderTest, HeadlessResizeChangesTheScreen) {
  LoadScene([&](eng::Scene& s) { AddCamera(s)->SetRect({0.0f, 0.0f, 0.5f, 1.0f}); });
  Render();
  // The viewport is kept as a fraction, so its half becomes x 0..150. With the old 100 px width
  // the probe at x 100 would fall in the bar.
  eng::Renderer::Get().Resize(300, 120);
  EXPECT_EQ(eng::Screen::width(), 300);
  EXPECT_EQ(eng::Screen::height(), 120);
  Render();
  EXPECT_TRUE(ColorNear(Pixel(100, 60), kSky));
  EXPECT_TRUE(ColorNear(Pixel(200, 60), Color::Black()));
}

TEST(RendererInstall, WindowWithoutADisplayIsRefusedWithAReason) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // The value is copied because setenv may invalidate the pointer from getenv. The pointer itself
  // is later tested only for null, which tells an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("SDL_VIDEODRIVER", "no-such-display", 1);
  eng::Engine engine(eng::EngineOptions{true, 1});
  eng::RenderOptions options;
  options.headless = false;
  std::string error;
  EXPECT_FALSE(eng::InstallRenderer(engine, options, &error));
  EXPECT_FALSE(error.empty());
  // The reason has to fit on one line.
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // A refused install must leave no renderer registered with the engine.
  EXPECT_EQ(engine.GetSystem<eng::Renderer>(), nullptr);
  if (old) {
    ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_VIDEODRIVER");
  }
}

TEST(RendererInstall, WindowedOutputDrawsPresentsAndSaves) {
  // The tests' dummy video driver stands in for a display.
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  {
    // The engine lives in this inner block so that it is destroyed, window included, before the
    // driver variable is restored.
    eng::Engine engine(eng::EngineOptions{true, 1});
    eng::RenderOptions options;
    options.headless = false;
    options.width = 180;
    options.height = 380;
    std::string error;
    ASSERT_TRUE(eng::InstallRenderer(engine, options, &error)) << error;
    EXPECT_NE(eng::Renderer::Get().window(), nullptr);
    // The window need not get exactly the size asked for, so the test only requires a positive
    // one.
    EXPECT_GT(eng::Screen::width(), 0);
    engine.RegisterScene(
        "s", [](eng::Scene& s) { s.CreateObject("cam")->AddComponent<eng::Camera>()->backgroundColor = kSky; });
    engine.LoadSceneNow("s");
    engine.Frame(1.0f / 75.0f);
    EXPECT_EQ(eng::Renderer::Get().framesRendered(), 1u) << "a window draws every frame";
    EXPECT_TRUE(ColorNear(eng::Renderer::Get().ReadPixel(10, 10), kSky));
    const auto file =
        std::filesystem::temp_directory_path() / ("mergeduel-window-" + std::to_string(::getpid()) + ".png");
    std::string shotError;
    EXPECT_TRUE(eng::Renderer::Get().RenderAndSave(file, shotError)) << shotError;
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
  }
  if (old) {
    ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_VIDEODRIVER");
  }
}

// A window on the software renderer keeps its pixels: it is sent what changed, nothing when nothing did, and
// all of it again when the display may have lost it.
TEST(RendererInstall, WindowIsSentOnlyWhatChanged) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  {
    eng::Engine engine(eng::EngineOptions{true, 1});
    eng::RenderOptions options;
    options.headless = false;
    options.width = 200;
    options.height = 400;
    std::string error;
    ASSERT_TRUE(eng::InstallRenderer(engine, options, &error)) << error;
    eng::Renderer& r = eng::Renderer::Get();
    eng::GameObject* block = nullptr;
    engine.RegisterScene("s", [&](eng::Scene& s) {
      auto* cam = s.CreateObject("Main Camera");
      cam->SetTag("MainCamera");
      cam->AddComponent<eng::Camera>()->orthographicSize = 2.0f;
      cam->GetComponent<eng::Camera>()->backgroundColor = kSky;
      block = s.CreateObject("block");
      // At 100 px a unit, this 20 x 20 texture covers 20 x 20 px around the origin.
      block->AddComponent<eng::SpriteRenderer>()->sprite = eng::MakeSprite("block", test::SolidTexture(20, 20, kRed));
    });
    engine.LoadSceneNow("s");
    const std::uint64_t outputPixels = static_cast<std::uint64_t>(eng::Screen::width()) * eng::Screen::height();
    // The present counters are running totals, so this runs one frame and returns the difference,
    // letting each check see that frame alone.
    auto frame = [&] {
      const eng::Renderer::PresentStats before = r.presents();
      engine.Frame(1.0f / 75.0f);
      eng::Renderer::PresentStats d = r.presents();
      d.whole -= before.whole;
      d.partial -= before.partial;
      d.none -= before.none;
      d.pixels -= before.pixels;
      return d;
    };
    EXPECT_EQ(frame().whole, 1u) << "the first frame is sent whole";
    const auto still = frame();
    EXPECT_EQ(still.none, 1u) << "nothing changed, nothing sent";
    EXPECT_EQ(still.pixels, 0u);

    // Half a unit each way moves the block's centre from pixel (100, 200) to (150, 250).
    block->transform().SetLocalPosition(Vec2{0.5f, 0.5f});
    const auto moved = frame();
    EXPECT_EQ(moved.partial, 1u);
    EXPECT_GT(moved.pixels, 0u);
    // One box around the old and new places is about 70 x 70 = 4900 px, well under a quarter of a
    // 200 x 400 output, which is 20000.
    EXPECT_LT(moved.pixels, outputPixels / 4);
    // The window holds the new picture: the block where it went, the sky where it was.
    EXPECT_TRUE(ColorNear(r.ReadPixel(150, 250), kRed));
    // The place the block left must be sent as well, or the window would keep a stale copy there.
    EXPECT_TRUE(ColorNear(r.ReadPixel(100, 200), kSky));
    // A 20-pixel block nudged by a pixel: what is sent hugs the block, not the coarse squares around it.
    block->transform().SetLocalPosition(Vec2{0.51f, 0.5f});
    // Old and new places together span about 21 x 20 = 420 px, so the limit of 1600 leaves room
    // for a margin.
    const auto nudged = frame();
    EXPECT_EQ(nudged.partial, 1u);
    EXPECT_LE(nudged.pixels, 40u * 40u);

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(r.window());
    // SDL copies the event into its queue, so the local variable need not outlive the call.
    SDL_PushEvent(&exposed);
    EXPECT_EQ(frame().whole, 1u) << "an uncovered window is sent whole";
    // One exposure forces one whole send, after which an unchanged picture again sends nothing.
    EXPECT_EQ(frame().none, 1u);
  }
  if (old) {
    ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace

namespace {

// A painted texture draws its pixels when first needed, and only then.
TEST_F(RenderTest, PaintedTextureIsDrawnOnFirstUseOnly) {
  int paints = 0;
  auto tex = eng::Texture::Painted(
      2, 2,
      [&paints] {
        // Counts the paints, so that a second one from any later use shows up in the final check.
        ++paints;
        return std::vector<std::uint32_t>(4, 0xFFFF0000u);
      },
      "red square");
  EXPECT_FALSE(tex->hasPixels());
  EXPECT_EQ(paints, 0) << "nothing is drawn before it is needed";

  LoadScene([&](eng::Scene& s) {
    AddCamera(s);
    auto* go = s.CreateObject("red");
    // Two texture pixels are 0.02 units, so a scale of 100 makes the sprite 2 units, or 200 px,
    // wide.
    go->transform().SetLocalScale(Vec2{100.0f, 100.0f});
    go->AddComponent<eng::SpriteRenderer>()->sprite = eng::MakeSprite("red", tex);
  });
  Render();
  EXPECT_TRUE(ColorNear(Pixel(100, 200), kRed));
  EXPECT_TRUE(tex->hasPixels());
  Render();
  EXPECT_EQ(tex->PixelAt(1, 1), 0xFFFF0000u);
  EXPECT_EQ(paints, 1);

  auto wrong = eng::Texture::Painted(
      2, 2, [] { return std::vector<std::uint32_t>(3); }, "short");
  // Three pixels for a 2 x 2 picture can only be noticed once the painter has run, so the error
  // comes on first use. A null painter is refused at creation instead.
  EXPECT_THROW(wrong->pixels(), std::logic_error);
  EXPECT_THROW(eng::Texture::Painted(2, 2, nullptr, "none"), std::invalid_argument);
}

TEST(TextureTest, PaintAllPaintsEachMissingPictureOnce) {
  std::vector<std::shared_ptr<eng::Texture>> textures;
  // The counters are atomic so that painters running on several threads could count without a data
  // race.
  std::vector<std::atomic<int>> paints(12);
  for (std::size_t i = 0; i < paints.size(); ++i) {
    // Capturing i by value gives each picture its own index as its pixel, so a mix-up between
    // textures would show as well as a double paint.
    textures.push_back(eng::Texture::Painted(1, 1, [&paints, i] {
      paints[i].fetch_add(1);
      return std::vector<std::uint32_t>{static_cast<std::uint32_t>(i)};
    }));
  }
  // An empty entry in the list must be skipped.
  textures.push_back(nullptr);
  textures.push_back(textures[5]);  // named twice, painted once
  // Painted ahead of time, so PaintAll must leave it alone for its count to stay at 1.
  textures[0]->pixels();
  eng::Texture::PaintAll(textures);
  // Stops at the 12 distinct textures, because the list's last two entries are the null and the
  // repeat.
  for (std::size_t i = 0; i < paints.size(); ++i) {
    EXPECT_EQ(paints[i].load(), 1);
    EXPECT_EQ(textures[i]->PixelAt(0, 0), i);
  }
}

}  // namespace
