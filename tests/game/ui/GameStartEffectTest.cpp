/*
 * Steps the match's opening effect frame by frame and checks its course: the panel fades in while
 * the text grows and shrinks, then the object hides itself. SetUp builds the scene by hand and
 * connects the panel and text to the effect, so every test begins with the effect just started.
 * Time advances only through Step, and the frame counts rest on steps of 1/75 s.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/GameStartEffect.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class GameStartEffectTest : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    LoadScene([this](eng::Scene& s) {
      eng::GameObject* root = s.CreateObject("GameStart");
      root->AddComponent<eng::RectTransform>();
      effect = root->AddComponent<GameStartEffect>();
      eng::GameObject* panelObject = s.CreateObject("Panel", root);
      effect->panel = panelObject->AddComponent<eng::RectTransform>();
      image = panelObject->AddComponent<eng::Image>();
      // The starting alpha of 0.8 is neither end of the fade. The effect is expected to begin at 0
      // and finish at 1 whatever was set here, while red, green and blue stay as they are.
      image->color = {0.2f, 0.4f, 0.6f, 0.8f};
      eng::GameObject* textObject = s.CreateObject("StartText", root);
      textObject->AddComponent<eng::RectTransform>();
      effect->startText = textObject->AddComponent<eng::Text>();
    });
  }
  float textScale() const { return effect->startText->transform().localScale().x; }

  GameStartEffect* effect = nullptr;
  eng::Image* image = nullptr;
};

TEST_F(GameStartEffectTest, PanelFadesInTextPopsThenTheEffectHides) {
  // Right after the start step: transparent panel of the same colour, text at nothing.
  EXPECT_EQ(image->color, eng::Color(0.2f, 0.4f, 0.6f, 0.0f));
  EXPECT_EQ(effect->startText->transform().localScale(), eng::Vec2{});

  float lastAlpha = 0.0f, peak = 0.0f;
  int peakFrame = 0;
  // At 1/75 s a frame, the 0.3 s last 22.5 frames, so frame 22 is the last one before the end. The
  // peak belongs at 0.15 s, or 11.25 frames, hence the expected frame 11 give or take one.
  for (int frame = 1; frame <= 22; ++frame) {  // 22 frames: 0.293 s
    Step();
    EXPECT_GE(image->color.a, lastAlpha) << frame;
    lastAlpha = image->color.a;
    if (textScale() > peak) {
      peak = textScale();
      peakFrame = frame;
    }
    EXPECT_EQ(effect->startText->transform().localScale().y, textScale());
  }
  EXPECT_TRUE(effect->gameObject().activeSelf()) << "still fading";
  EXPECT_LT(lastAlpha, 1.0f);
  EXPECT_NEAR(peak, 1.5f, 0.02f);
  EXPECT_NEAR(peakFrame, 11, 1) << "grows for half of the 0.3 s";

  // Now 24 frames have passed, 0.32 s, which is beyond the end of the fade.
  Step(2);
  EXPECT_FALSE(effect->gameObject().activeSelf());
  EXPECT_EQ(image->color.a, 1.0f);
  EXPECT_FLOAT_EQ(image->color.r, 0.2f);
  // The text's scale is read only after some further frames, with the effect's object already
  // inactive; it must still have come down to about zero.
  Step(5);
  EXPECT_NEAR(textScale(), 0.0f, 1e-5f);
}

// Thirty frames are 0.4 s, longer than one whole run. If activating the object started the effect
// again, it would have hidden itself once more by the last checks.
TEST_F(GameStartEffectTest, ShowingAgainDoesNotReplay) {
  Step(30);
  ASSERT_FALSE(effect->gameObject().activeSelf());
  effect->gameObject().SetActive(true);
  Step(30);
  EXPECT_TRUE(effect->gameObject().activeSelf());
  EXPECT_EQ(image->color.a, 1.0f);
}

}  // namespace

}  // namespace mergeduel
