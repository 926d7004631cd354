// A whole solo game played with nothing but a gamepad: SDL's virtual joystick, plugged in while the game
// runs, through the lobby's panels, a match and its leave dialog, to the score board and back.

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Recorder.hpp"
#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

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

  // Frames as the program runs them, written down when a recorder listens.
  void Play(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      ++frame_;
      engine->Frame(recorder_ ? recorder_->BeginFrame(frame_, kFrame) : kFrame);
    }
  }
  void Hold(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0); }
  void Press(SDL_GameControllerButton b) {
    Hold(b, true);
    Play(2);
    Hold(b, false);
    Play(2);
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
    for (int i = 0; i < limit && !done(); ++i) Play();
    return done();
  }

  std::unique_ptr<mergeduel::Recorder> recorder_;
  std::uint64_t frame_ = 0;
  SDL_JoystickID pad_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

TEST_F(GamepadTest, PlaysASoloMatchFromTheLobbyToTheScoreBoardAndBackAndTheRecordingReplaysIt) {
  LoadScene("LobbyScene");
  std::string error;
  const auto recording = dataDir.path() / "pad.txt";
  recorder_ = mergeduel::Recorder::Open(recording, error);
  ASSERT_TRUE(recorder_) << error;
  recorder_->Start(eng::InputSystem::Get(), {"LobbyScene", 12345}, 540, 1140);
  // Every drop's sound, heard as it plays (the audio's own record keeps only the latest plays).
  int liveDrops = 0;
  struct Listening {
    int id;
    ~Listening() { eng::AudioManager::Get().RemovePlayListener(id); }
  } dropListener{eng::AudioManager::Get().AddPlayListener(
      [&liveDrops](std::string_view name, float) { liveDrops += name == "Notification sound 16"; })};
  Play(5);
  ASSERT_EQ(eng::InputSystem::Get().padsConnected(), 1) << "plugged in while the game runs";

  ASSERT_TRUE(FocusOn("SoloButton"));
  Press(SDL_CONTROLLER_BUTTON_A);
  Play(30);
  ASSERT_TRUE(FocusOn("StartSoloButton")) << "the solo panel's buttons take the focus";
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(StepUntil([&] { return scene().name() == "NormalGameScene"; }, 30));
  Play(150);  // the start effect
  LogicManager* lm = LogicManager::Instance();
  ASSERT_NE(lm, nullptr);

  // B opens the leave dialog and closes it again; so does Start.
  for (auto toggle : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
    Press(toggle);
    EXPECT_TRUE(lm->IsPause);
    Play(40);
    Press(toggle);
    Play(40);
    EXPECT_FALSE(lm->IsPause);
  }

  // Aim with the stick or the d-pad, drop with A, until the container overflows: towers by the walls.
  int drops = 0;
  for (int turn = 0; turn < 600 && !lm->IsEndGame; ++turn) {
    Hold(SDL_CONTROLLER_BUTTON_A, true);
    Play(2);
    if (turn % 2 == 0) {
      SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, -32768);
      Play(40);
      SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, 0);
    } else {
      Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
      Play(40);
      Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    }
    Play(1);
    Hold(SDL_CONTROLLER_BUTTON_A, false);
    Play(12);
    ++drops;
  }
  const float score = lm->GetScore(true);
  ASSERT_TRUE(lm->IsEndGame) << "no overflow after " << drops << " drops; pause " << lm->IsPause << " score "
                             << lm->GetScore(true) << " scene " << scene().name();

  // The score board's button, once it has slid in.
  Play(120);
  ASSERT_TRUE(FocusOn("ReturnButton"));
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(StepUntil([&] { return scene().name() == "LobbyScene"; }, 30));

  SDL_JoystickDetachVirtual(pad_);
  pad_ = -1;
  Play(3);
  EXPECT_EQ(eng::InputSystem::Get().padsConnected(), 0) << "unplugged";

  // The same game, replayed headless from what the pad did: the same drops and the same end.
  ASSERT_TRUE(recorder_->Finish());
  const std::string rec = test::Slurp(recording);
  EXPECT_NE(rec.find(" paddown a\n"), std::string::npos);
  EXPECT_NE(rec.find(" padaxis leftx -32768\n"), std::string::npos);
  test::TempDir replay;
  const std::string cmd = "cd '" + replay.path().string() + "' && '" + MERGEDUEL_BINARY +
                          "' --headless --seed 12345 --scene LobbyScene --data-dir data --input '" +
                          recording.string() + "' --trace t.jsonl >out.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << test::Slurp(replay.path() / "out.txt");
  const std::string trace = test::Slurp(replay.path() / "t.jsonl");
  int replayedDrops = 0;
  for (std::size_t at = trace.find("\"event\":\"drop\""); at != std::string::npos;
       at = trace.find("\"event\":\"drop\"", at + 1)) {
    ++replayedDrops;
  }
  EXPECT_GT(liveDrops, 10);
  EXPECT_EQ(replayedDrops, liveDrops);
  EXPECT_NE(trace.find(fmt::format("\"event\":\"gameover\",\"playerWins\":false,\"score\":{}", score)),
            std::string::npos)
      << "the replay ends as the game did, with " << score;
  EXPECT_NE(trace.find("\"name\":\"LobbyScene\""), trace.rfind("\"name\":\"LobbyScene\""))
      << "and goes back to the lobby";
}

// Two people with a pad each: the first pad plays the left board, the second the right, and a recording
// of both replays headless to the same drops.
TEST_F(GamepadTest, TwoPadsPlayTheirOwnBoardsAndTheRecordingKeepsThemApart) {
  const SDL_JoystickID second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                          SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(second, 0) << SDL_GetError();
  SDL_Joystick* stick2 = SDL_JoystickOpen(second);
  ASSERT_NE(stick2, nullptr) << SDL_GetError();
  LoadScene("FriendBattleGameScene");
  test::TempDir dir;
  const auto recording = dir.path() / "rec.txt";
  std::string error;
  recorder_ = mergeduel::Recorder::Open(recording, error);
  ASSERT_TRUE(recorder_) << error;
  recorder_->Start(eng::InputSystem::Get(), {"FriendBattleGameScene", 12345}, 540, 1140);
  Play(3);
  EXPECT_EQ(eng::InputSystem::Get().padsConnected(), 2);
  LogicManager* lm = LogicManager::Instance();
  ASSERT_TRUE(StepUntil(
      [&] {
        const Circle* l = lm->Waiting(true);
        const Circle* r = lm->Waiting(false);
        return l && r && l->IsSetup && r->IsSetup;
      },
      200));

  // The second pad's d-pad picks up and aims the right piece only; its A drops it.
  SDL_JoystickSetVirtualButton(stick2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  Play(15);
  EXPECT_TRUE(lm->Waiting(false)->IsDrag);
  EXPECT_FALSE(lm->Waiting(true)->IsDrag);
  SDL_JoystickSetVirtualButton(stick2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
  Play(2);
  const float rightX = lm->Waiting(false)->transform().position().x;
  EXPECT_GT(rightX, lm->Board(false).originX + 0.5f);
  SDL_JoystickSetVirtualButton(stick2, SDL_CONTROLLER_BUTTON_A, 1);
  Play(2);
  SDL_JoystickSetVirtualButton(stick2, SDL_CONTROLLER_BUTTON_A, 0);
  Play(2);
  EXPECT_NE(lm->Waiting(false), nullptr);
  // The first pad's A drops the left piece where it waits.
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_A);
  Play(30);
  SDL_JoystickClose(stick2);
  SDL_JoystickDetachVirtual(second);
  Play(3);

  ASSERT_TRUE(recorder_->Finish());
  const std::string rec = test::Slurp(recording);
  EXPECT_NE(rec.find(" paddown 2 a\n"), std::string::npos) << "the second pad's lines name it";
  EXPECT_NE(rec.find(" paddown a\n"), std::string::npos);
  test::TempDir replay;
  const std::string cmd = "cd '" + replay.path().string() + "' && '" + MERGEDUEL_BINARY +
                          "' --headless --seed 12345 --scene FriendBattleGameScene --data-dir data --input '" +
                          recording.string() + "' --trace t.jsonl >out.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << test::Slurp(replay.path() / "out.txt");
  const std::string trace = test::Slurp(replay.path() / "t.jsonl");
  EXPECT_NE(trace.find(R"("event":"drop","id":2,"player":false)"), std::string::npos) << trace.substr(0, 2000);
  EXPECT_NE(trace.find(R"("event":"drop","id":1,"player":true)"), std::string::npos);
}

}  // namespace

}  // namespace mergeduel
