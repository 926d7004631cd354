// The real scenes as a player meets them: what is on screen after a few frames, what a tap or key does.

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/ui/Popup.hpp"
#include "support/GameFixture.hpp"

namespace {

class SceneTest : public test::GameFixture {
 protected:
  eng::GameObject* Active(const char* name) { return eng::ui::FindActiveByName(scene(), name); }
  // Press and release on an interface object, as a player would.
  void Tap(const char* name) {
    eng::GameObject* g = Active(name);
    ASSERT_NE(g, nullptr) << name;
    const eng::Vec2 at = g->GetComponent<eng::RectTransform>()->ScreenCenter();
    auto& input = eng::InputSystem::Get();
    input.InjectPointerMove(at);
    input.InjectPointerDown(at);
    Step();
    input.InjectPointerUp();
    Step();
  }
  void Key(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  std::string TextOf(const char* name) {
    eng::GameObject* g = scene().Find(name, true);
    return g ? g->GetComponent<eng::Text>()->text : "<missing>";
  }
  float Fade() { return UIManager::Instance()->ShopMasterMaterial->GetFloat(eng::kFadeAmount); }
};

TEST_F(SceneTest, LeaveDialogSlidesInPausesAndStayResumes) {
  LoadScene("NormalGameScene");
  Step(30);
  Tap("ExitButton");
  LogicManager* lm = LogicManager::Instance();
  EXPECT_TRUE(lm->IsPause);
  Step(45);
  EXPECT_LT(Fade(), 0.2f) << "the player's portrait has faded in";
  ASSERT_NE(Active("StayButton"), nullptr);
  Tap("StayButton");
  Step(35);
  EXPECT_FALSE(lm->IsPause) << "0.4 s after stay the dialog closes and the match goes on";
  EXPECT_EQ(Active("Main_Exit"), nullptr);
  EXPECT_GT(Fade(), 0.99f);
}

TEST_F(SceneTest, EscapeOpensAndClosesTheLeaveDialog) {
  LoadScene("NormalGameScene");
  Step(10);
  Key(SDLK_ESCAPE);
  EXPECT_NE(Active("Main_Exit"), nullptr);
  Step(40);
  Key(SDLK_ESCAPE);
  Step(40);
  EXPECT_EQ(Active("Main_Exit"), nullptr);
  EXPECT_FALSE(LogicManager::Instance()->IsPause);
}

TEST_F(SceneTest, OptionsShowTheStoreAndWriteOnlyWhenChanged) {
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  Step(2);
  EXPECT_EQ(TextOf("MergeLv"), "2 Merge");
  EXPECT_EQ(scene().Find("CpuSoundButton", true)->GetComponentInChildren<eng::Text>()->text, "ON");
  auto& settings = eng::Stores::Settings();
  for (const char* key : {"Friction", "Bounce", "Speed", "Weight", "Merge", "CpuSound"}) {
    EXPECT_FALSE(settings.HasKey(key)) << key << " is not written by opening the panel";
  }
  Tap("Merge3Button");
  Tap("CpuSoundButton");
  Tap("WeightSlider");
  Step();
  EXPECT_EQ(TextOf("MergeLv"), "3 Merge");
  EXPECT_EQ(settings.GetInt("CpuSound", 0), 2);
  EXPECT_FLOAT_EQ(settings.GetFloat("Weight", 0.0f), 0.5f);

  Key(SDLK_ESCAPE);  // closes the panel
  EXPECT_EQ(Active("Main_Option"), nullptr);
  StartEngine();  // a restart shows what was stored
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  EXPECT_FLOAT_EQ(scene().Find("WeightSlider", true)->GetComponent<eng::Slider>()->value(), 0.5f);
  EXPECT_EQ(TextOf("MergeLv"), "3 Merge");
}

TEST_F(SceneTest, HostileStoredSettingsAreReadInRangeAndLeftOnFile) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored, read;
  };
  const Case sliders[] = {{std::nanf(""), 0.0f}, {inf, 1.0f},   {-inf, 0.0f}, {1e30f, 1.0f},
                          {-1e30f, 0.0f},        {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}};
  struct Choice {
    const char* key;
    int stored, read;
  };
  const Choice choices[] = {{"Merge", 99, 1}, {"Merge", 0, 1}, {"Merge", -7, 1},   {"Merge", 3, 3},
                            {"VsCPU", 9, 1},  {"VsCPU", 4, 4}, {"CpuSound", 5, 1}, {"CpuSound", 2, 2}};
  auto& settings = eng::Stores::Settings();
  for (const Case& c : sliders) {
    SCOPED_TRACE(c.stored);
    for (const char* key : {"Friction", "Bounce", "Speed", "Weight"}) {
      settings.SetFloat(key, c.stored);
      EXPECT_EQ(GameSettings::Slider(key), c.read) << key;
    }
    LoadScene("LobbyScene");
    Tap("OptionsButton");
    EXPECT_EQ(scene().Find("SpeedSlider", true)->GetComponent<eng::Slider>()->value(), c.read)
        << "the handle stays on the slider";
    LoadScene("NormalGameScene");
    Step(2);
    EXPECT_EQ(GameModeManager::Instance()->DropRate, 600.0f + 2000.0f * c.read);
    const float stored = settings.GetFloat("Weight", 0.5f);
    EXPECT_TRUE(std::isnan(c.stored) ? std::isnan(stored) : stored == c.stored) << "the file keeps the value";
  }
  for (const Choice& c : choices) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    settings.SetInt("VsCPU", 1);
    settings.SetInt("Merge", 1);
    settings.SetInt(c.key, c.stored);
    const int read = std::string(c.key) == "Merge"   ? GameSettings::Merge()
                     : std::string(c.key) == "VsCPU" ? GameSettings::VsCPU(1)
                                                     : GameSettings::CpuSound();
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(settings.GetInt(c.key, 0), c.stored);
  }
  settings.SetInt("Merge", 99);
  EXPECT_EQ(DataManager::HighScoreKey("N"), "HighScore_N_0_1") << "no stray high-score key";
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  Step();
  EXPECT_EQ(TextOf("MergeLv"), "2 Merge");
}

TEST_F(SceneTest, LobbyShowsTheBestSoloScoreOfTheCurrentRule) {
  eng::Stores::Save().SetFloat("HighScore_N_0_2", 1234.0f);
  eng::Stores::Settings().SetInt("Merge", 2);
  LoadScene("LobbyScene");
  Step(40);
  EXPECT_EQ(TextOf("BestScore"), "1,234");
}

TEST_F(SceneTest, SoloMatchStartsWithItsFlashAndShowsTheChain) {
  LoadScene("NormalGameScene");
  EXPECT_NE(Active("GameStartEffect"), nullptr);
  Step(30);
  EXPECT_EQ(Active("GameStartEffect"), nullptr) << "the start flash hides itself after 0.3 s";
  for (int k = 0; k < 9; ++k) {
    EXPECT_NE(Active(("ChainCell" + std::to_string(k)).c_str()), nullptr);
  }
  EXPECT_EQ(TextOf("ScoreText"), "0");
}

}  // namespace
