/*
 * Loads scenes and steps frames to check the shell: start-up values, how the manager singleton
 * follows scene changes, repeating actions, and the camera's fit to the window. Stored settings
 * are written before a load because the scene takes them at its start. Scene changes, loops and
 * resizes are judged after stepping, since their effects show up in later frames. The loop tests
 * share one host object, rebuilt for each test, and count how often their action ran on it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/store/Stores.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/shell/CameraResolution.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/shell/IEnumerator_Loop.hpp"
#include "game/shell/mScene.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using mergeduel::BuildSceneBasics;
using test::GameFixture;

class ShellTest : public GameFixture {};

TEST_F(ShellTest, SceneStartSetsFrameRateGravityAndDropRate) {
  eng::Stores::Settings().SetFloat("Speed", 1.0f);
  float dropRateBeforeStart = 0.0f;
  LoadScene([&](eng::Scene& s) {
    BuildSceneBasics(s);
    // Read inside the builder, before the scene starts, so it shows the field's initial 800. The
    // start then replaces it with the value for the stored Speed.
    dropRateBeforeStart = s.FindObjectOfType<GameModeManager>(true)->DropRate;
  });
  EXPECT_EQ(dropRateBeforeStart, 800.0f);
  EXPECT_EQ(eng::Time::targetFrameRate(), 75);
  EXPECT_EQ(eng::Physics2D::gravity(), eng::Vec2(0.0f, 9.8f));
  EXPECT_EQ(GameModeManager::Instance()->DropRate, 2600.0f);
}

TEST_F(ShellTest, DropRateFollowsSpeed) {
  struct Case {
    float speed;
    float dropRate;
  };
  // The expected rate is 600 + 2000 * Speed: 0.25 gives 600 + 500 = 1100.
  for (const Case c : {Case{0.0f, 600.0f}, Case{1.0f, 2600.0f}, Case{0.25f, 1100.0f}}) {
    eng::Stores::Settings().SetFloat("Speed", c.speed);
    LoadScene("NormalGameScene");
    EXPECT_EQ(GameModeManager::Instance()->DropRate, c.dropRate) << "Speed " << c.speed;
  }
}

TEST_F(ShellTest, SingletonsFollowTheLoadedScene) {
  LoadScene("LobbyScene");
  GameManager* first = GameManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GameManager::Instance(), first) << "cached";
  // The new scene is looked at after the next Step. From then on `first` points into an unloaded
  // scene and must not be used.
  first->LoadScene("NormalGameScene");
  Step();
  ASSERT_EQ(scene().name(), "NormalGameScene");
  GameManager* second = GameManager::Instance();
  ASSERT_NE(second, nullptr);
  // The owning scene is compared rather than the two manager pointers, because a new manager could
  // be allocated at the old one's address.
  EXPECT_EQ(&second->scene(), &scene()) << "never the unloaded scene's manager";

  LoadScene([](eng::Scene& s) { s.CreateObject("empty"); }, "Bare");
  EXPECT_EQ(GameManager::Instance(), nullptr) << "a scene without one yields none";
  // That is remembered only until something is attached, and only for its own scene.
  GameManager* late = scene().CreateObject("late")->AddComponent<GameManager>();
  EXPECT_EQ(GameManager::Instance(), late) << "attached after a miss, found at once";
  // This scene has the same name as the last one but no manager. Finding null shows that neither
  // the late manager nor an answer tied to the name is carried over.
  LoadScene([](eng::Scene& s) { s.CreateObject("empty"); }, "Bare");
  EXPECT_EQ(GameManager::Instance(), nullptr);
  LoadScene("LobbyScene");
  EXPECT_NE(GameManager::Instance(), nullptr) << "the next scene is searched anew";
}

TEST_F(ShellTest, LoadStreamingSceneReloadsAutoPlay) {
  LoadScene("StreamingScene");
  // The name is the same before and after the reload, so it proves nothing by itself. The weak
  // handle turns false once the old manager is destroyed.
  eng::Weak<GameManager> before(GameManager::Instance());
  before->LoadStreamingScene();
  Step();
  EXPECT_EQ(scene().name(), "StreamingScene");
  EXPECT_FALSE(before) << "the scene was built anew";
  EXPECT_NE(GameManager::Instance(), nullptr);
}

// ---- repeating actions ----

class LoopTest : public GameFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, as loading a scene needs the running engine.
    GameFixture::SetUp();
    LoadScene([this](eng::Scene& s) {
      BuildSceneBasics(s);
      host = s.CreateObject("host");
    });
  }
  GameManager& gm() { return *GameManager::Instance(); }
  eng::GameObject* host = nullptr;
};

TEST_F(LoopTest, RunsEveryPeriodPlusZeroToFourFrames) {
  std::vector<float> at;
  gm().SetLoopSYstem(
      host, [&] { at.push_back(eng::Time::time()); }, 0.1f, false);
  // 300 frames are 4 seconds at 75 a second. The longest gap is 0.1 + 5/75, about 0.167 s, which
  // still allows some 24 runs, so asking for 20 leaves room.
  Step(75 * 4);
  ASSERT_GE(at.size(), 20u);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const float gap = at[i] - at[i - 1];
    EXPECT_GE(gap, 0.1f - 1e-4f);
    EXPECT_LE(gap, 0.1f + 5.0f / 75.0f + 1e-4f) << "at most one frame to reach the period and four waits";
  }
}

TEST_F(LoopTest, SecondSetupReplacesTheFirst) {
  int first = 0, second = 0;
  gm().SetLoopSYstem(
      host, [&] { ++first; }, 0.1f, false);
  // Setting up the loop may already have run its action, so the later check compares with this
  // count instead of zero.
  const int firstBefore = first;
  gm().SetLoopSYstem(
      host, [&] { ++second; }, 0.5f, false);
  Step(75 * 3);
  EXPECT_EQ(host->GetComponents<IEnumerator_Loop>().size(), 1u);
  EXPECT_EQ(first, firstBefore) << "the first loop is gone";
  // Over 3 seconds, gaps of 0.5 s give six runs after the first, seven in all; gaps of about 0.567
  // s give five. The replaced 0.1 s period would give far more.
  EXPECT_GE(second, 5);
  EXPECT_LE(second, 7) << "the second period holds";
  EXPECT_EQ(host->GetComponent<IEnumerator_Loop>()->period(), 0.5f);
}

TEST_F(LoopTest, BoundLoopEndsForGoodWhenItsObjectIsOff) {
  int runs = 0;
  gm().SetLoopSYstem(
      host, [&] { ++runs; }, 0.1f, false);
  Step(30);
  host->SetActive(false);
  Step(30);  // the loop's next step finds the object off
  host->SetActive(true);
  // Counted after the object is on again and before any further frame, so a loop that restarted
  // would show in the next second.
  const int before = runs;
  Step(75);
  EXPECT_EQ(runs, before) << "re-activation does not restart it";
  EXPECT_FALSE(host->GetComponent<IEnumerator_Loop>()->running());
}

TEST_F(LoopTest, NondestructiveLoopSkipsWhileOffAndResumes) {
  int runs = 0;
  gm().SetLoopSYstem(
      host, [&] { ++runs; }, 0.1f, true);
  Step(30);
  host->SetActive(false);
  const int atOff = runs;
  Step(75);
  EXPECT_EQ(runs, atOff) << "no action while the object is off";
  host->SetActive(true);
  Step(75);
  // Even at the longest gap, a second holds about six runs, so at least five more are expected
  // after the pause.
  EXPECT_GT(runs, atOff + 4);
}

TEST_F(LoopTest, FailingActionLogsTwoLinesEveryRunAndGoesOn) {
  test::LogCapture log;
  int runs = 0;
  gm().SetLoopSYstem(
      host,
      [&] {
        ++runs;
        throw std::runtime_error("boom");
      },
      0.1f, false);
  Step(75 * 2);
  // Two seconds divided by the longest gap of about 0.167 s is 12. An exception that ended the
  // loop would leave a single run.
  ASSERT_GE(runs, 12);
  EXPECT_EQ(log.Count("boom"), runs);
  EXPECT_EQ(log.Count("IEnumerator_Loop Error"), runs);
  // Lines are taken in pairs to check order as well as number: the exception's own text, then the
  // loop's line. The bound keeps i + 1 inside the list.
  for (std::size_t i = 0; i + 1 < log.lines().size(); i += 2) {
    EXPECT_EQ(log.lines()[i], "boom");
    EXPECT_EQ(log.lines()[i + 1], "IEnumerator_Loop Error");
  }
}

TEST_F(LoopTest, DestroyingTheObjectStopsItsLoop) {
  int runs = 0;
  gm().SetLoopSYstem(
      host, [&] { ++runs; }, 0.1f, true);
  Step(20);
  scene().Destroy(host);
  // The frame lets the destruction take effect before the count is taken. `host` dangles from here
  // on.
  Step(1);
  const int before = runs;
  Step(75);
  EXPECT_EQ(runs, before);
}

// ---- screen fitting ----

class CameraResolutionTest : public GameFixture {};

TEST_F(CameraResolutionTest, ViewportKeepsNineByNineteen) {
  struct Case {
    int w, h;
    eng::Rect expected;
  };
  // At 1080x1920 a 9:19 picture is 1920 * 9/19, about 909 pixels wide, which is 16/19 of the
  // window; the remaining 3/19 is split into two bars of 3/38. At 1080x2400 it is 2280 high, or
  // 0.95, leaving 0.025 at each end.
  const Case cases[] = {
      {1080, 1920, {3.0f / 38.0f, 0.0f, 16.0f / 19.0f, 1.0f}},  // bars left and right
      {1080, 2400, {0.0f, 0.025f, 1.0f, 0.95f}},                // bars above and below
      {1080, 2280, {0.0f, 0.0f, 1.0f, 1.0f}},                   // exact fit
  };
  for (const Case& c : cases) {
    StartEngine(c.w, c.h);
    LoadScene("LobbyScene");
    Step();
    const eng::Rect r = eng::Camera::main()->rect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.width, c.expected.width, 1e-5f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.height, c.expected.height, 1e-5f) << c.w << "x" << c.h;
  }
}

TEST_F(CameraResolutionTest, FollowsAResizeAndPaintsTheBarsBlack) {
  StartEngine(1080, 2280);
  LoadScene("LobbyScene");
  Step();
  eng::Renderer::Get().Resize(400, 400);
  // The camera's rectangle is refitted in a frame after the resize, not by Resize alone.
  Step();
  const eng::Rect r = eng::Camera::main()->rect();
  EXPECT_NEAR(r.width, 9.0f / 19.0f, 1e-5f) << "a square window gets bars left and right";
  const std::filesystem::path png = dataDir.path() / "bars.png";
  std::string shotError;
  // This also draws the frame that the pixels below are read from, so it must come before
  // ReadPixel.
  ASSERT_TRUE(eng::Renderer::Get().RenderAndSave(png, shotError)) << shotError;
  // The picture is about 189 of 400 pixels wide, leaving bars of about 105 on each side. Column 2
  // is therefore in a bar and column 200 in the picture.
  const eng::Color corner = eng::Renderer::Get().ReadPixel(2, 200);
  EXPECT_EQ(corner, eng::Color::Black()) << "the bar left of the picture";
  const eng::Color inside = eng::Renderer::Get().ReadPixel(200, 5);
  EXPECT_NE(inside, eng::Color::Black()) << "the picture itself is the scene's background";
}

}  // namespace

}  // namespace mergeduel
