/*
 * Tests two displays on small scenes built by hand: the best score with the player's picture, and
 * the banner shown on a win or a loss. The score tests change the profile data and then step
 * frames, because the display picks up changes only at intervals. The banner tests call Show and
 * Hide directly, check the state they set at once, and step frames only for the animation between.
 * In both fixtures Build loads a new scene and refills the raw pointers, so it comes first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/shell/DataManager.hpp"
#include "game/ui/GameResultsPanel.hpp"
#include "game/ui/HighScore.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

namespace kit = mergeduel::kit;
using test::GameFixture;

// ---- high score ----

class HighScoreTest : public GameFixture {
 protected:
  // The presence of a LogicManager is what makes the scene a match; without one it counts as the
  // lobby and isCPU has no effect. The best score label starts as "keep", so a display that leaves
  // it alone can be told from one that writes to it.
  void Build(bool withMatch, bool isCPU) {
    LoadScene([=, this](eng::Scene& s) {
      mergeduel::BuildSceneBasics(s);
      eng::GameObject* managers = s.Find("Managers", true);
      data = managers->AddComponent<DataManager>();
      ui = managers->AddComponent<UIManager>();
      FillArt(*ui);
      if (withMatch) {
        auto* lm = s.CreateObject("LogicManager")->AddComponent<LogicManager>();
        lm->IsCPU = isCPU;
        lm->IsPause = true;
      }
      eng::GameObject* canvas = kit::Canvas(s, "Canvas", 0);
      eng::RectTransform* r = kit::Rect(s, canvas, "HighScore", {0.5f, 1.0f}, {0, -100}, {400, 200});
      display = r->gameObject().AddComponent<HighScore>();
      display->Image = kit::Rect(s, &r->gameObject(), "Picture", {0, 0.5f}, {0, 0}, {150, 150})
                           ->gameObject()
                           .AddComponent<eng::Image>();
      display->HighScoreText =
          kit::Label(s, &r->gameObject(), "Best", {1, 0.5f}, {0, 0}, {250, 100}, "keep", 50, kit::kInk);
    });
  }
  DataManager* data = nullptr;
  UIManager* ui = nullptr;
  HighScore* display = nullptr;
};

struct HighScoreCase {
  bool withMatch, isCPU;
  const char* first;
  const char* afterNewBest;
};

class HighScoreModes : public HighScoreTest, public ::testing::WithParamInterface<HighScoreCase> {};

// The two modes get different scores, so showing the wrong one is noticed: a solo match must give
// 1,234 and a versus match 56,789. In the lobby the label stays "keep" throughout, but the picture
// still has to follow the profile.
TEST_P(HighScoreModes, ShowsTheCurrentModesBestAndOnlyThePictureInTheLobby) {
  const HighScoreCase c = GetParam();
  Build(c.withMatch, c.isCPU);
  data->SetHighScore(1234.0f, "N");
  data->SetHighScore(56789.0f, "C");
  Step(10);
  EXPECT_EQ(display->HighScoreText->text, c.first);
  // Holding the shared pointer keeps the first sprite alive, so a new sprite cannot take its
  // address and look like the same one.
  const std::shared_ptr<eng::Sprite> before = display->Image->sprite;
  EXPECT_EQ(before, ui->GetPlayerImage());

  // The new best goes to the mode on display, "C" against the computer and "N" otherwise. A score
  // in the other mode would not change the label.
  data->SetHighScore(99999.0f, c.isCPU ? "C" : "N");
  data->SetProfileImage(3, 2);
  Step(38);  // one refresh period
  EXPECT_EQ(display->HighScoreText->text, c.afterNewBest);
  EXPECT_EQ(display->Image->sprite, ui->GetPlayerImage());
  EXPECT_NE(display->Image->sprite, before) << "the picture follows the profile";
}

INSTANTIATE_TEST_SUITE_P(Scenes, HighScoreModes,
                         ::testing::Values(HighScoreCase{false, false, "keep", "keep"},
                                           HighScoreCase{true, false, "1,234", "99,999"},
                                           HighScoreCase{true, true, "56,789", "99,999"}),
                         [](const ::testing::TestParamInfo<HighScoreCase>& p) {
                           // The suffix becomes part of the test's name, so it has to be unique
                           // and made of letters and digits.
                           return std::string(p.param.withMatch ? (p.param.isCPU ? "VersusMatch" : "SoloMatch")
                                                                : "Lobby");
                         });

// ---- win and lose banners ----

class BannerTest : public GameFixture {
 protected:
  // The extra objects start hidden and the label empty, so Show has to set them all itself. The
  // banner is placed at {123, 456}, which is neither of the expected starting positions, so Show
  // must move it too.
  void Build(bool bannerActive) {
    LoadScene([=, this](eng::Scene& s) {
      mergeduel::BuildSceneBasics(s);
      eng::GameObject* canvas = kit::Canvas(s, "Canvas", 0);
      extra = s.CreateObject("Extra", canvas);
      extra->SetActive(false);
      for (int i = 0; i < 2; ++i) {
        etc.push_back(s.CreateObject("Etc" + std::to_string(i), canvas));
        etc.back()->SetActive(false);
      }
      eng::RoundedImage* picture = kit::Panel(s, canvas, "Banner", {0.5f, 0.5f}, {123, 456}, {700, 300}, kit::kCream);
      banner = &picture->gameObject();
      kit::Rect(s, banner, "Deco", {0.5f, 0.5f}, {0, 0}, {50, 50})->gameObject().AddComponent<eng::Image>();
      label = kit::Label(s, banner, "Result", {0.5f, 0.5f}, {0, 0}, {600, 200}, "", 120, kit::kInk);
      panel = banner->AddComponent<GameResultsPanel>();
      panel->__gameObject = extra;
      panel->etc = etc;
      panel->Images = {win, lose};
      // Done last, once the panel's fields are filled. Passing false leaves the banner inactive
      // before the scene's first frame.
      banner->SetActive(bannerActive);
    });
  }
  // Lists all the objects that Show and Hide switch together, the banner included, so both can be
  // checked with the same loop.
  std::vector<eng::GameObject*> Shown() const {
    std::vector<eng::GameObject*> out{extra, banner};
    out.insert(out.end(), etc.begin(), etc.end());
    return out;
  }

  std::shared_ptr<eng::Sprite> win = eng::MakeSprite("win", nullptr);
  std::shared_ptr<eng::Sprite> lose = eng::MakeSprite("lose", nullptr);
  eng::GameObject* extra = nullptr;
  std::vector<eng::GameObject*> etc;
  eng::GameObject* banner = nullptr;
  eng::Text* label = nullptr;
  GameResultsPanel* panel = nullptr;
};

// Each result is shown once from an active and once from a hidden banner, with the same outcome
// expected. A win starts in the centre and upright; a loss starts at a height of 800, turned by
// 45, and both must end at height 0 and upright.
TEST_F(BannerTest, ShowStartsFromItsPoseAndSettlesHideHidesAll) {
  struct Case {
    bool isWin;
    bool bannerActive;  // a hidden banner has never woken up before its first Show
    const char* text;
    eng::Vec2 startPosition;
    float startRotation;
  };
  for (const Case c : {Case{true, true, "WIN", {0, 0}, 0.0f}, Case{false, false, "LOSE", {0, 800}, 45.0f},
                       Case{true, false, "WIN", {0, 0}, 0.0f}, Case{false, true, "LOSE", {0, 800}, 45.0f}}) {
    SCOPED_TRACE(std::string(c.text) + (c.bannerActive ? " from shown" : " from hidden"));
    // Build appends to this list, so without the clearing it would still hold pointers into the
    // scene of the previous case.
    etc.clear();
    Build(c.bannerActive);
    Step();
    panel->Show(c.isWin);

    for (eng::GameObject* g : Shown()) EXPECT_TRUE(g->activeSelf()) << g->name();
    EXPECT_EQ(label->text, c.text);
    EXPECT_EQ(banner->GetComponent<eng::RoundedImage>()->sprite, c.isWin ? win : lose);
    auto* rect = banner->GetComponent<eng::RectTransform>();
    // No frame has run since Show, so the starting pose must be set by the call itself and not by
    // the first animation step.
    EXPECT_EQ(rect->anchoredPosition, c.startPosition);
    EXPECT_EQ(banner->transform().localScale(), eng::Vec2(0.1f, 0.1f));
    EXPECT_EQ(banner->transform().localRotation(), c.startRotation);

    // Records the largest turn away from the starting angle. A win starts and ends at 0, so its
    // final angle alone could not show that it had turned at all.
    float swing = 0.0f;
    for (int f = 0; f < 90; ++f) {
      Step();
      swing = std::max(swing, std::fabs(banner->transform().localRotation() - c.startRotation));
    }
    EXPECT_GT(swing, 1.0f) << "it turns on its way in";
    EXPECT_NEAR(banner->transform().localScale().x, 1.0f, 1e-5f);
    EXPECT_NEAR(banner->transform().localScale().y, 1.0f, 1e-5f);
    EXPECT_NEAR(banner->transform().localRotation(), 0.0f, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition.y, 0.0f, 1e-3f);

    // Checked without a step, so hiding has to take effect at once rather than after a closing
    // animation.
    panel->Hide();
    for (eng::GameObject* g : Shown()) EXPECT_FALSE(g->activeSelf()) << g->name();
  }
}

}  // namespace

}  // namespace mergeduel
