/*
 * Drives the input system in two ways and checks what the free functions in eng::Input and the
 * InputSystem's own getters then report. Injected events wait and show up during the next Step,
 * while SDL events given to HandleSdlEvent change the state at once, with no Step in between. The
 * fixture installs a renderer before the input system; the last test installs neither, to cover
 * reads with no input system.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "support/EngineFixture.hpp"

namespace {

using eng::Input::GetKey;
using eng::Input::GetKeyDown;
using eng::Input::GetKeyUp;
using eng::Input::GetPointer;
using eng::Input::GetPointerDown;
using eng::Input::GetPointerUp;

// What a component sees of the pointer in its per-frame step.
class PointerLog : public eng::Component {
 public:
  struct Seen {
    bool down, held, up;
  };
  void Update() override { seen.push_back({GetPointerDown(), GetPointer(), GetPointerUp()}); }
  std::vector<Seen> seen;
};

class InputTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng::RenderOptions options;
    // Width and height differ so that a touch fraction scaled by the wrong one shows: 0.5 of 200
    // and 0.25 of 400 both give 100.
    options.width = 200;
    options.height = 400;
    ASSERT_TRUE(eng::InstallRenderer(*engine, options, nullptr));
    eng::InstallInput(*engine, false);
  }
  eng::InputSystem& input() { return eng::InputSystem::Get(); }
};

TEST_F(InputTest, PointerDownAndUpLastTheFrameTheyArriveIn) {
  PointerLog* log = nullptr;
  LoadScene([&](eng::Scene& s) { log = s.CreateObject("log")->AddComponent<PointerLog>(); });
  input().InjectPointerDown({10, 20});
  EXPECT_FALSE(GetPointerDown()) << "injected events wait for the next frame";
  Step();
  input().InjectPointerMove({30, 40});
  Step();
  input().InjectPointerUp();
  // Two steps: the first shows the release, the second a frame with nothing pressed, which makes
  // four log entries with the two before.
  Step(2);
  ASSERT_EQ(log->seen.size(), 4u);
  const bool expected[4][3] = {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(log->seen[i].down, expected[i][0]) << "frame " << i;
    EXPECT_EQ(log->seen[i].held, expected[i][1]) << "frame " << i;
    EXPECT_EQ(log->seen[i].up, expected[i][2]) << "frame " << i;
  }
  // The release carries no position, so the pointer stays where the last move put it.
  EXPECT_EQ(eng::Input::pointerPosition(), eng::Vec2(30, 40));
}

TEST_F(InputTest, KeysGoDownStayHeldAndComeUp) {
  LoadScene([](eng::Scene&) {});
  input().InjectKey(SDLK_SPACE, true);
  Step();
  EXPECT_TRUE(GetKeyDown(SDLK_SPACE));
  EXPECT_TRUE(GetKey(SDLK_SPACE));
  EXPECT_FALSE(GetKey(SDLK_LEFT));
  Step();
  EXPECT_FALSE(GetKeyDown(SDLK_SPACE));
  EXPECT_TRUE(GetKey(SDLK_SPACE));
  input().InjectKey(SDLK_SPACE, false);
  Step();
  EXPECT_TRUE(GetKeyUp(SDLK_SPACE));
  EXPECT_FALSE(GetKey(SDLK_SPACE));
}

TEST_F(InputTest, SdlMouseTouchAndWindowEventsBecomeOnePointer) {
  LoadScene([](eng::Scene&) {});
  Step();
  SDL_Event ev{};
  ev.type = SDL_FINGERDOWN;
  ev.tfinger.fingerId = 7;
  ev.tfinger.x = 0.5f;
  ev.tfinger.y = 0.25f;
  input().HandleSdlEvent(ev);
  EXPECT_TRUE(input().pointerDown());
  EXPECT_EQ(input().pointerPosition(), eng::Vec2(100, 100)) << "touches are fractions of the output";

  SDL_Event other = ev;
  other.tfinger.fingerId = 8;
  // Were this finger followed, the pointer would move to 180 across, 0.9 of 200.
  other.tfinger.x = 0.9f;
  input().HandleSdlEvent(other);  // a second finger is ignored
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONDOWN;
  copy.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of the touch
  copy.button.button = SDL_BUTTON_LEFT;
  copy.button.x = 5;
  input().HandleSdlEvent(copy);
  EXPECT_EQ(input().pointerPosition(), eng::Vec2(100, 100));
  ASSERT_EQ(input().pointerEvents().size(), 1u);

  // ev still holds finger 7, the one that went down, so this lift ends the press.
  ev.type = SDL_FINGERUP;
  input().HandleSdlEvent(ev);
  EXPECT_TRUE(input().pointerUp());
  EXPECT_FALSE(input().pointerHeld());

  Step();
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.x = 12;
  mouse.button.y = 34;
  input().HandleSdlEvent(mouse);
  EXPECT_TRUE(input().pointerDown());
  EXPECT_EQ(input().pointerPosition(), eng::Vec2(12, 34));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  key.key.repeat = 1;  // held-key repeats are not new presses
  input().HandleSdlEvent(key);
  EXPECT_FALSE(input().GetKey(SDLK_a));

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The mouse button pressed above was never released, so the pointer is still held until this
  // event.
  input().HandleSdlEvent(focus);
  EXPECT_FALSE(input().pointerHeld()) << "losing focus lets go of the pointer";

  EXPECT_FALSE(input().quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  input().HandleSdlEvent(quit);
  EXPECT_TRUE(input().quitRequested());
}

// A plain TEST, since the fixture's SetUp would install an input system. The free functions then
// fall back to false and a default position, and TryGet gives null where Get throws.
TEST(InputWithoutSystem, ReadsAsNothingPressed) {
  eng::Engine engine(eng::EngineOptions{true, 1});
  EXPECT_FALSE(GetPointerDown());
  EXPECT_FALSE(GetKey(SDLK_SPACE));
  EXPECT_EQ(eng::Input::pointerPosition(), eng::Vec2());
  EXPECT_EQ(eng::InputSystem::TryGet(), nullptr);
  EXPECT_THROW(eng::InputSystem::Get(), std::logic_error);
}

}  // namespace
