// The window keys in a headless engine: M mutes and the choice outlives a restart; Alt+Enter belongs to
// the window, so its Enter presses nothing in the game.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "support/GameFixture.hpp"

namespace {

class DesktopKeysTest : public test::GameFixture {
 protected:
  void Tap(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  bool SoloPanelOpen() {
    eng::GameObject* panel = scene().Find("Main_N_mode", true);
    return panel && panel->activeInHierarchy();
  }
};

TEST_F(DesktopKeysTest, MMutesAndUnmutesAndARestartRemembers) {
  LoadScene("LobbyScene");
  Step();
  EXPECT_FALSE(eng::AudioManager::Get().muted());
  Tap(SDLK_m);
  EXPECT_TRUE(eng::AudioManager::Get().muted());
  EXPECT_EQ(eng::Stores::Settings().GetInt("Muted", -1), 1);

  StartEngine();
  LoadScene("LobbyScene");
  Step();
  EXPECT_TRUE(eng::AudioManager::Get().muted()) << "remembered";
  Tap(SDLK_m);
  EXPECT_FALSE(eng::AudioManager::Get().muted());
  EXPECT_EQ(eng::Stores::Settings().GetInt("Muted", -1), 0);
}

TEST_F(DesktopKeysTest, AltEnterPressesNothingButEnterPressesTheFocusedButton) {
  LoadScene("LobbyScene");
  Step(5);
  Tap(SDLK_DOWN);  // the focus ring appears on the first button
  auto* nav = scene().FindObjectOfType<eng::FocusNavigator>();
  ASSERT_TRUE(nav && nav->focused());
  for (int i = 0; i < 10 && nav->focused()->gameObject().name() != "SoloButton"; ++i) Tap(SDLK_TAB);
  ASSERT_EQ(nav->focused()->gameObject().name(), "SoloButton");

  auto& input = eng::InputSystem::Get();
  input.InjectKey(SDLK_LALT, true);
  Tap(SDLK_RETURN);
  input.InjectKey(SDLK_LALT, false);
  Step(10);
  EXPECT_FALSE(SoloPanelOpen()) << "Alt+Enter switches fullscreen and nothing else";

  Tap(SDLK_RETURN);
  Step(10);
  EXPECT_TRUE(SoloPanelOpen()) << "Enter alone presses the button in the ring";
}

}  // namespace
