// A whole solo game played with nothing but a gamepad: SDL's virtual joystick, plugged in while the game
// runs, through the lobby's panels, a match and its leave dialog, to the score board and back.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

namespace {

class GamepadTest : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    eng::InputSystem::Get().PollSdl();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game-controller subsystem";
    pad_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(pad_, 0) << SDL_GetError();
    stick_ = SDL_JoystickOpen(pad_);
    ASSERT_NE(stick_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (stick_) SDL_JoystickClose(stick_);
    if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
    GameFixture::TearDown();
  }

  void Hold(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0); }
  void Press(SDL_GameControllerButton b) {
    Hold(b, true);
    Step(2);
    Hold(b, false);
    Step(2);
  }
  std::string Focused() {
    auto* nav = scene().FindObjectOfType<eng::FocusNavigator>();
    return nav && nav->focused() ? nav->focused()->gameObject().name() : "";
  }
  // Walks the focus with the d-pad until it rests on `name`.
  bool FocusOn(const std::string& name) {
    const SDL_GameControllerButton ways[] = {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                             SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT};
    if (Focused().empty()) Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the first press shows the focus
    for (int round = 0; round < 3; ++round) {
      for (auto way : ways) {
        for (int i = 0; i < 10 && Focused() != name; ++i) Press(way);
        if (Focused() == name) return true;
      }
    }
    return false;
  }
  bool StepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
  }

  SDL_JoystickID pad_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

TEST_F(GamepadTest, PlaysASoloMatchFromTheLobbyToTheScoreBoardAndBack) {
  LoadScene("LobbyScene");
  Step(5);
  ASSERT_EQ(eng::InputSystem::Get().padsConnected(), 1) << "plugged in while the game runs";

  ASSERT_TRUE(FocusOn("SoloButton"));
  Press(SDL_CONTROLLER_BUTTON_A);
  Step(30);
  ASSERT_TRUE(FocusOn("StartSoloButton")) << "the solo panel's buttons take the focus";
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(StepUntil([&] { return scene().name() == "NormalGameScene"; }, 30));
  Step(150);  // the start effect
  LogicManager* lm = LogicManager::Instance();
  ASSERT_NE(lm, nullptr);

  // B opens the leave dialog and closes it again; so does Start.
  for (auto toggle : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
    Press(toggle);
    EXPECT_TRUE(lm->IsPause);
    Step(40);
    Press(toggle);
    Step(40);
    EXPECT_FALSE(lm->IsPause);
  }

  // Aim with the stick or the d-pad, drop with A, until the container overflows: towers by the walls.
  int drops = 0;
  for (int turn = 0; turn < 600 && !lm->IsEndGame; ++turn) {
    Hold(SDL_CONTROLLER_BUTTON_A, true);
    Step(2);
    if (turn % 2 == 0) {
      SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, -32768);
      Step(40);
      SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, 0);
    } else {
      Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
      Step(40);
      Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    }
    Step(1);
    Hold(SDL_CONTROLLER_BUTTON_A, false);
    Step(12);
    ++drops;
  }
  ASSERT_TRUE(lm->IsEndGame) << "no overflow after " << drops << " drops; pause " << lm->IsPause << " score "
                             << lm->GetScore(true) << " scene " << scene().name();

  // The score board's button, once it has slid in.
  Step(120);
  ASSERT_TRUE(FocusOn("ReturnButton"));
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(StepUntil([&] { return scene().name() == "LobbyScene"; }, 30));

  SDL_JoystickDetachVirtual(pad_);
  pad_ = -1;
  Step(3);
  EXPECT_EQ(eng::InputSystem::Get().padsConnected(), 0) << "unplugged";
}

}  // namespace
