// The arrows move the focus ring to the nearest control in the pressed direction, over the real screens.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class FocusTest : public test::GameFixture {
 protected:
  // Down and up each get a frame of their own, so the navigator can see the press and the same key
  // can be pressed again afterwards.
  void Press(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  // Gives an empty string both when the scene has no navigator and when nothing has the focus.
  std::string Focused() {
    auto* nav = scene().FindObjectOfType<eng::FocusNavigator>();
    return nav && nav->focused() ? nav->focused()->gameObject().name() : "";
  }
  // Tab walks every control, so it reaches `name` whatever the arrows do.
  bool FocusOn(const std::string& name) {
    // From no focus this makes at most 41 Tabs, otherwise 40. A name that is not reached by then
    // gives false instead of an endless loop.
    if (Focused().empty()) Press(SDLK_TAB);
    for (int i = 0; i < 40 && Focused() != name; ++i) Press(SDLK_TAB);
    return Focused() == name;
  }

  struct Move {
    const char* from;
    SDL_Keycode key;
    const char* to;
  };
  // Every move first tabs to its own start, so the rows do not depend on each other. A start that
  // cannot be reached ends this function and skips the remaining rows, but the calling test
  // carries on.
  void Check(const std::vector<Move>& moves) {
    for (const Move& m : moves) {
      ASSERT_TRUE(FocusOn(m.from)) << m.from;
      Press(m.key);
      EXPECT_EQ(Focused(), m.to) << "from " << m.from << " with " << SDL_GetKeyName(m.key);
    }
  }
};

// The way back need not be the way out: Down from OptionsButton reaches AutoPlayButton, but Up
// from there goes to ShopButton.
TEST_F(FocusTest, TheLobbysArrowsGoToTheNearestButtonThatWay) {
  LoadScene("LobbyScene");
  Step(5);
  Check({
      {"SoloButton", SDLK_DOWN, "VersusButton"},
      {"VersusButton", SDLK_DOWN, "ShopButton"},  // the row under it, not the button under the row
      {"ShopButton", SDLK_RIGHT, "OptionsButton"},
      {"OptionsButton", SDLK_LEFT, "ShopButton"},
      {"OptionsButton", SDLK_DOWN, "AutoPlayButton"},
      {"AutoPlayButton", SDLK_UP, "ShopButton"},
      {"OptionsButton", SDLK_UP, "VersusButton"},
      {"VersusButton", SDLK_UP, "SoloButton"},
  });
}

TEST_F(FocusTest, PanelsGridsAndColumnsFollowTheSameRule) {
  LoadScene("LobbyScene");
  Step(5);
  Tap("VersusButton");
  Step(40);
  Check({
      {"Main_Lo_Exit", SDLK_DOWN, "EasyButton"},
      {"EasyButton", SDLK_DOWN, "NormalButton"},
      {"HardButton", SDLK_UP, "NormalButton"},
      {"EasyButton", SDLK_UP, "Main_Lo_Exit"},
  });
  // The first panel is closed again before the shop is opened from the lobby. The waits of 40
  // frames give the panels time to finish moving, as the focus depends on where the controls are.
  Tap("Main_Lo_Exit");
  Step(40);
  Tap("ShopButton");
  Step(40);
  Check({
      {"ShopCharacter4", SDLK_DOWN, "ShopEntryButton1"},
      {"ShopCharacter3", SDLK_DOWN, "ShopEntryButton1"},
      {"ShopEntryButton2", SDLK_UP, "ShopCharacter7"},
      {"ShopEntryButton3", SDLK_RIGHT, "ShopEntryButton4"},
      {"ShopEntryButton2", SDLK_DOWN, "ShopEntryButton5"},
      {"ShopEntryButton5", SDLK_LEFT, "ShopEntryButton4"},
  });
}

}  // namespace

}  // namespace mergeduel
