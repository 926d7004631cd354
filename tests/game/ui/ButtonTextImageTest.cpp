/*
 * Checks how a button component ties together the click, its pop sound and the colours of the
 * outline and caption. The first tests build a bare button, wire the component by hand and call it
 * directly; the last takes a button from the scene kit and drives it with injected pointer input.
 * Build replaces the scene and points the fixture's raw pointers at the new objects, so a test has
 * to call it before using them and must not keep older copies. Clicks are counted by a listener,
 * sounds by name in the audio manager's log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using mergeduel::Rgba8;

constexpr Rgba8 kNormal = Rgba8::Hex(0x336699);
// The alpha is below full, 51 / 255 = 0.2, so the pressed look differs from the normal one in more
// than its hue.
constexpr Rgba8 kPressed{255, 128, 0, 51};
// What the outline and caption show before the component touches them.
constexpr eng::Color kUntouched{0.5f, 0.5f, 0.5f, 0.5f};

int Count(const eng::PlayedSounds& played, const std::string& name) {
  int n = 0;
  for (const auto& p : played) n += (p.name == name);
  return n;
}

class ButtonTextImageTest : public test::GameFixture {
 protected:
  // Outline and caption start in a colour that is neither the normal nor the pressed one, so a
  // test can tell "set back to normal" from "not touched at all". The click counter is not reset
  // here; a test that builds more than once has to do that itself.
  void Build(bool colorChange, bool isText) {
    LoadScene([&](eng::Scene& s) {
      eng::GameObject* root = s.CreateObject("Button");
      root->AddComponent<eng::RectTransform>();
      outline = root->AddComponent<eng::RoundedImage>();
      outline->outlineColor = kUntouched;
      button = root->AddComponent<eng::Button>();
      eng::GameObject* caption = s.CreateObject("Caption", root);
      caption->AddComponent<eng::RectTransform>();
      text = caption->AddComponent<eng::Text>();
      text->color = kUntouched;
      bti = root->AddComponent<Button_Text_Image>();
      bti->button = button;
      bti->Outline = outline;
      bti->text = text;
      bti->Color32s = {kNormal, kPressed};
      bti->IsColorChange = colorChange;
      bti->IsText = isText;
      button->AddListener([this] { ++clicks; });
    });
    // Cleared after loading, so that a sound played while the scene was set up is not counted as a
    // click's.
    eng::AudioManager::Get().ClearPlayed();
  }
  int pops() const { return Count(eng::AudioManager::Get().played(), "Pop sound 1"); }

  eng::RoundedImage* outline = nullptr;
  eng::Button* button = nullptr;
  eng::Text* text = nullptr;
  Button_Text_Image* bti = nullptr;
  int clicks = 0;
};

// The caption changes only when both flags are set: with IsColorChange off, IsText has no effect.
// In the last case the button is not interactable, so there is neither click nor sound, yet both
// colours still change.
TEST_F(ButtonTextImageTest, PushClicksWithSoundAndShowsPressedColoursAsConfigured) {
  struct Case {
    bool colorChange, isText, interactable;
    int clicks;
    eng::Color outline, text;
  };
  const Case cases[] = {
      {true, true, true, 1, kPressed.ToColor(), kPressed.ToColor()},
      {true, false, true, 1, kPressed.ToColor(), kUntouched},
      {false, true, true, 1, kUntouched, kUntouched},
      {false, false, true, 1, kUntouched, kUntouched},
      // A push from code respects the button's state, as a touch does; the look still follows.
      {true, true, false, 0, kPressed.ToColor(), kPressed.ToColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colorChange=" << c.colorChange << " isText=" << c.isText
                                    << " interactable=" << c.interactable);
    // Build leaves the count alone, so without this the second case would see 2 clicks instead of
    // 1.
    clicks = 0;
    Build(c.colorChange, c.isText);
    button->interactable = c.interactable;
    bti->push();
    EXPECT_EQ(clicks, c.clicks);
    // One pop is expected for each click that goes through, and none for a refused push.
    EXPECT_EQ(pops(), c.clicks);
    EXPECT_EQ(outline->outlineColor, c.outline);
    EXPECT_EQ(text->color, c.text);
  }
}

TEST_F(ButtonTextImageTest, TouchClickPlaysTheSoundAndRemovingListenersSilencesIt) {
  Build(true, false);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(pops(), 1);
  // The sound hangs on the button as a listener, so this removes it along with the test's own
  // counter. The count then stays at 1 after the second click.
  button->RemoveAllListeners();
  button->Click();
  EXPECT_EQ(pops(), 1);
}

// There are two ways back to normal, an explicit reset and hiding the object. Each is tried from
// the pressed look, so that a call doing nothing would be noticed.
TEST_F(ButtonTextImageTest, ResetAndHidingReturnToTheNormalColours) {
  Build(true, true);
  bti->ColorChange();
  EXPECT_EQ(outline->outlineColor, kPressed.ToColor());
  bti->ColorChangeReset();
  EXPECT_EQ(outline->outlineColor, kNormal.ToColor());
  EXPECT_EQ(text->color, kNormal.ToColor());

  bti->ColorChange();
  // No reset is called here; deactivating the object has to restore the colours by itself, without
  // waiting for a frame.
  bti->gameObject().SetActive(false);
  EXPECT_EQ(outline->outlineColor, kNormal.ToColor());
  EXPECT_EQ(text->color, kNormal.ToColor());

  // Switched off, hiding leaves the colours alone.
  Build(false, true);
  bti->gameObject().SetActive(false);
  EXPECT_EQ(outline->outlineColor, kUntouched);
  EXPECT_EQ(text->color, kUntouched);
}

// The list holds the normal colour at index 0 and the pressed one at index 1. With a single entry
// a push must leave the outline as it is rather than read past the end, while the reset still
// works because it needs only index 0.
TEST_F(ButtonTextImageTest, MissingPressedColourIsIgnored) {
  Build(true, true);
  bti->Color32s = {kNormal};
  bti->push();
  EXPECT_EQ(outline->outlineColor, kUntouched);
  bti->ColorChangeReset();
  EXPECT_EQ(outline->outlineColor, kNormal.ToColor());
}

// The game's buttons show a touch in their outline colours, and only there.
TEST_F(ButtonTextImageTest, ATouchShowsThePressedColoursWhileItHoldsTheButton) {
  eng::Button* b = nullptr;
  LoadScene([&](eng::Scene& s) {
    eng::GameObject* canvas = mergeduel::kit::Canvas(s, "Canvas", 0);
    b = mergeduel::kit::TextButton(s, canvas, "Go", {0.5f, 0.5f}, {0, 0}, {400, 200}, "Go", mergeduel::kit::kAccent,
                                   nullptr);
  });
  auto* look = b->GetComponent<Button_Text_Image>();
  auto* rim = b->GetComponent<eng::RoundedImage>();
  auto* rect = b->GetComponent<eng::RectTransform>();
  // The expected colours come from the component itself, so the test holds whatever palette the
  // kit gives its buttons.
  const eng::Color normal = look->Color32s[0].ToColor();
  const eng::Color pressed = look->Color32s[1].ToColor();
  const eng::Vec2 on = rect->ScreenCenter();
  // The button is 400 wide and so reaches 200 from its centre; 300 sideways is meant to land clear
  // of it.
  const eng::Vec2 off = on + eng::Vec2{300, 0};
  auto& input = eng::InputSystem::Get();
  Step();
  EXPECT_EQ(rim->outlineColor, normal);

  // The moves form one gesture and depend on their order. The pointer goes down only in the first,
  // so "slide back" must show the pressed colour again without a new press.
  struct Move {
    const char* what;
    std::function<void()> act;
    eng::Color outline;
  };
  const Move moves[] = {
      {"press",
       [&] {
         input.InjectPointerMove(on);
         input.InjectPointerDown(on);
       },
       pressed},
      {"slide off", [&] { input.InjectPointerMove(off); }, normal},
      {"slide back", [&] { input.InjectPointerMove(on); }, pressed},
      {"release", [&] { input.InjectPointerUp(); }, normal},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.act();
    // Ten frames leave time for a gradual tint or squeeze to become visible to the checks below.
    Step(10);
    EXPECT_EQ(rim->outlineColor, m.outline);
    EXPECT_EQ(rim->transitionTint, eng::Color::White()) << "no darkening of its own";
    EXPECT_FLOAT_EQ(rect->feedbackScale, 1.0f) << "no squeeze of its own";
  }

  input.InjectPointerMove(on);
  input.InjectPointerDown(on);
  Step();
  // The pointer is still down, so the normal colour can come only from hiding the button, not from
  // a release.
  b->gameObject().SetActive(false);
  EXPECT_EQ(rim->outlineColor, normal) << "hidden while held, it comes back normal";
}

}  // namespace

}  // namespace mergeduel
