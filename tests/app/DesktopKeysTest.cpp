// The window keys in a headless engine: M mutes and the choice outlives a restart; Alt+Enter belongs to
// the window, so its Enter presses nothing in the game.

#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/Desktop.hpp"
#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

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

  // On a slow frame the whole chord arrives at once, Alt's release included: it is still Alt+Enter.
  input.InjectKey(SDLK_LALT, true);
  input.InjectKey(SDLK_RETURN, true);
  input.InjectKey(SDLK_LALT, false);
  input.InjectKey(SDLK_RETURN, false);
  Step(10);
  EXPECT_FALSE(SoloPanelOpen()) << "a chord within one frame switches fullscreen and nothing else";

  Tap(SDLK_RETURN);
  Step(10);
  EXPECT_TRUE(SoloPanelOpen()) << "Enter alone presses the button in the ring";
}

TEST_F(DesktopKeysTest, WhatWasHeldWhenAKeyWentDownDecidesNotTheWholeFrame) {
  LoadScene("LobbyScene");
  Step();
  auto& input = eng::InputSystem::Get();
  // Alt let go before M went down, within one frame: M alone, so it mutes.
  input.InjectKey(SDLK_LALT, true);
  Step();
  input.InjectKey(SDLK_LALT, false);
  input.InjectKey(SDLK_m, true);
  Step();
  input.InjectKey(SDLK_m, false);
  Step();
  EXPECT_TRUE(eng::AudioManager::Get().muted()) << "M after Alt's release";
  // Ctrl held from an earlier frame: Ctrl+M is not the mute key.
  input.InjectKey(SDLK_LCTRL, true);
  Step();
  Tap(SDLK_m);
  input.InjectKey(SDLK_LCTRL, false);
  Step();
  EXPECT_TRUE(eng::AudioManager::Get().muted()) << "Ctrl+M left the sound as it was";
}

TEST_F(DesktopKeysTest, AnAltEnterWithinOneFrameDoesNotDropTheHeldPiece) {
  LoadScene("NormalGameScene");
  auto* lm = LogicManager::Instance();
  ASSERT_NE(lm, nullptr);
  Circle* piece = nullptr;
  for (int i = 0; i < 300 && !(piece && piece->IsSetup); ++i) {
    Step();
    piece = lm->LastCircle.get();
  }
  ASSERT_TRUE(piece && piece->IsSetup);
  auto& input = eng::InputSystem::Get();
  input.InjectKey(SDLK_LEFT, true);  // the keys pick the piece up
  Step(5);
  input.InjectKey(SDLK_LEFT, false);
  Step();
  ASSERT_TRUE(piece->IsDrag);

  input.InjectKey(SDLK_LALT, true);
  input.InjectKey(SDLK_RETURN, true);
  input.InjectKey(SDLK_LALT, false);
  input.InjectKey(SDLK_RETURN, false);
  Step(5);
  EXPECT_TRUE(piece->IsDrag) << "the window took the Enter, its release included";

  Tap(SDLK_RETURN);
  Step(5);
  EXPECT_FALSE(piece->IsDrag) << "Enter alone drops it";
}

// The placement as the settings file holds it: X, Y, width, height, fullscreen (-1 for a missing key).
std::vector<int> PlacementOnFile(sqlite3* db) {
  std::vector<int> out;
  for (const char* key : {"WindowX", "WindowY", "WindowWidth", "WindowHeight", "WindowFullscreen"}) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT ival FROM kv WHERE key = '") + key + "'").c_str(), -1, &s, nullptr);
    out.push_back(sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1);
    sqlite3_finalize(s);
  }
  return out;
}

TEST_F(DesktopKeysTest, AWindowPlacementReachesTheFileWholeOrNotAtAll) {
  eng::KeyValueStore& settings = eng::Stores::Settings();
  mergeduel::SaveWindowPlacement(settings, SDL_Rect{100, 60, 500, 1000}, false);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(settings.file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(PlacementOnFile(db), (std::vector<int>{100, 60, 500, 1000, 0}));

  // The save is cut short at the height, as a kill between two writes would cut it.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER cut BEFORE UPDATE ON kv WHEN NEW.key = 'WindowHeight' "
                         "BEGIN SELECT RAISE(ABORT, 'cut short'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  mergeduel::SaveWindowPlacement(settings, SDL_Rect{380, 200, 600, 1200}, true);
  EXPECT_EQ(PlacementOnFile(db), (std::vector<int>{100, 60, 500, 1000, 0})) << "the old placement, all of it";

  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER cut", nullptr, nullptr, nullptr), SQLITE_OK);
  settings.SetInt("Muted", 0);  // the next change takes the kept one along
  EXPECT_EQ(PlacementOnFile(db), (std::vector<int>{380, 200, 600, 1200, 1})) << "the new placement, all of it";
  sqlite3_close(db);
}

}  // namespace

}  // namespace mergeduel
