// The real scenes as a player meets them: what is on screen after a few frames, what a tap or key does.

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/ui/Popup.hpp"
#include "support/GameFixture.hpp"

namespace {

class SceneTest : public test::GameFixture {
 protected:
  eng::GameObject* Active(const char* name) { return eng::ui::FindActiveByName(scene(), name); }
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
