// The how-to-play pages in the real lobby: when a start opens them by itself, what the keys do while they are
// open, and that the lobby is as before once they close.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/ui/HowToPlay.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class HowToPlayTest : public test::GameFixture {
 protected:
  // The permission is set through a static call and so outlasts the fixture. Left on, it could
  // open the pages over the lobby in a later test.
  void TearDown() override {
    HowToPlay::SetOpensOnFirstStart(false);
    GameFixture::TearDown();
  }
  bool Open() { return eng::ui::FindActiveByName(scene(), "Main_HowTo") != nullptr; }
  HowToPlay& Pages() { return *scene().Find("Main_HowTo", true)->GetComponent<HowToPlay>(); }
  void Key(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
};

// The order of the cases matters: the last one leaves the permission on and the pages marked as
// seen. The lobby loaded after the loop therefore stays closed because of the mark alone.
TEST_F(HowToPlayTest, OpensByItselfOnlyWhenAllowedAndNeverSeen) {
  const struct {
    bool allowed, seen, opens;
  } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << ", seen " << c.seen);
    HowToPlay::SetOpensOnFirstStart(c.allowed);
    eng::Stores::Settings().SetInt(HowToPlay::kSeenKey, c.seen ? 1 : 0);
    LoadScene("LobbyScene");
    Step(3);
    EXPECT_EQ(Open(), c.opens);
    // Opening by itself must also record the pages as seen. The case {true, false, true} starts
    // with 0 stored and ends with 1, while {false, false, false} stays at 0.
    EXPECT_EQ(eng::Stores::Settings().GetInt(HowToPlay::kSeenKey, 0), c.seen || c.opens ? 1 : 0);
  }
  LoadScene("LobbyScene");  // the next lobby of the same run, too
  Step(3);
  EXPECT_FALSE(Open()) << "once seen, only the button opens it";
  Tap("HowToButton");
  EXPECT_TRUE(Open());
}

// The same keys serve two owners. While the pages are open the arrows turn them, 0 to 2 and back
// to 1, and must not reach the focus navigator; after Escape they move the focus again.
TEST_F(HowToPlayTest, ArrowsTurnThePagesWithoutTheFocusRingAndEscapeGivesTheLobbyBack) {
  LoadScene("LobbyScene");
  Step(2);
  Tap("HowToButton");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Pages().page(), 0);
  EXPECT_EQ(eng::ui::FindActiveByName(scene(), "HowToBackButton"), nullptr) << "nothing before the first page";
  Key(SDLK_RIGHT);
  Key(SDLK_RIGHT);
  EXPECT_EQ(Pages().page(), 2);
  Key(SDLK_LEFT);
  EXPECT_EQ(Pages().page(), 1);
  // Checks the whole list against page 1, where the keys above ended, so a page left active by an
  // earlier turn is caught.
  for (std::size_t i = 0; i < Pages().Pages.size(); ++i) {
    EXPECT_EQ(Pages().Pages[i]->activeSelf(), i == 1u) << "one page at a time";
  }
  auto* nav = scene().FindObjectOfType<eng::FocusNavigator>();
  EXPECT_EQ(nav->focused(), nullptr) << "the arrows were the pages'";

  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Open());
  // Nothing had the focus until now, so this press alone must give it to a control.
  Key(SDLK_DOWN);
  ASSERT_NE(nav->focused(), nullptr) << "the lobby's keys are back";
  // A tap must get through as well, which shows that nothing of the closed pages still covers the
  // lobby's buttons.
  Tap("SoloButton");
  EXPECT_NE(eng::ui::FindActiveByName(scene(), "Main_N_mode"), nullptr);
}

}  // namespace

}  // namespace mergeduel
