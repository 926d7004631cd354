// The real scenes as a player meets them: what is on screen after a few frames, what a tap or key does.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/ui/Main_Option.hpp"
#include "game/ui/Popup.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

// Rectangles here are in the interface's reference units, not pixels, with y growing upward from
// the bottom. The checks on layout therefore don't depend on the size of the output. PixelIn is
// the one helper that converts to the screen.
class SceneTest : public test::GameFixture {
 protected:
  // Tests take null from here to mean that a dialog, panel or effect is closed. TextOf, RectOf and
  // PixelIn look objects up with Find instead, so those can't tell whether something is on show.
  eng::GameObject* Active(const char* name) { return eng::ui::FindActiveByName(scene(), name); }
  // Press and release each get a step of their own, so the scene runs once with the key down and
  // once after it is up.
  void Key(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  // The named object must carry the Text itself. For a button whose label sits on a child, such as
  // CpuSoundButton, use GetComponentInChildren. An unknown name gives a string that fails the
  // comparison legibly instead of dereferencing null.
  std::string TextOf(const char* name) {
    eng::GameObject* g = scene().Find(name, true);
    return g ? g->GetComponent<eng::Text>()->text : "<missing>";
  }
  void Render() { eng::Renderer::Get().RenderNow(); }
  // The rendered colour at a point of an object's rectangle, given as fractions of it (0, 0 bottom left).
  eng::Color PixelIn(const char* name, eng::Vec2 at) {
    eng::GameObject* g = scene().Find(name, true);
    if (!g) return eng::Color::Clear();
    const eng::Rect r = g->GetComponent<eng::RectTransform>()->ReferenceRect();
    // The rectangle counts y from the bottom and ReferenceToScreen expects it from the top, hence
    // the subtraction. For a rectangle at y 100 with height 50, at.y = 0.08 lies at 104 from the
    // bottom, so ref.y is kReferenceHeight - 104.
    const eng::Vec2 ref{r.x + r.width * at.x, eng::ui::kReferenceHeight - (r.y + r.height * at.y)};
    const eng::Vec2 px = eng::ui::ReferenceToScreen(ref);
    // This reads the picture last drawn, so call Render after stepping and before asking for a
    // pixel. The casts drop the fraction and pick one whole pixel, without blending neighbours.
    return eng::Renderer::Get().ReadPixel(static_cast<int>(px.x), static_cast<int>(px.y));
  }
  eng::Rect RectOf(const char* name) {
    eng::GameObject* g = scene().Find(name, true);
    return g ? g->GetComponent<eng::RectTransform>()->ReferenceRect() : eng::Rect{};
  }
  static float MidY(const eng::Rect& r) { return r.y + r.height / 2.0f; }
  // Half a unit of slack on each side absorbs rounding in the layout: an edge at 99.6 still counts
  // as inside a rectangle that starts at 100.
  static bool Inside(const eng::Rect& in, const eng::Rect& out) {
    return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
           in.y + in.height <= out.y + out.height + 0.5f;
  }
  // The comparisons are strict, so rectangles that share just an edge don't overlap: one spanning
  // 0 to 10 and one spanning 10 to 20 fail the test 10 < 10.
  static bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
  // The scale runs backwards from what one might expect: a low value means the portrait is
  // visible, a value near 1 that it has faded away.
  float Fade() { return UIManager::Instance()->ShopMasterMaterial->GetFloat(eng::kFadeAmount); }
};

TEST_F(SceneTest, LeaveDialogSlidesInPausesAndStayResumes) {
  LoadScene("NormalGameScene");
  Step(30);
  Tap("ExitButton");
  LogicManager* lm = LogicManager::Instance();
  // Checked straight after the tap, before the dialog has had its 45 steps to slide in: the match
  // must not run on behind the animation.
  EXPECT_TRUE(lm->IsPause);
  Step(45);
  EXPECT_LT(Fade(), 0.2f) << "the player's portrait has faded in";
  ASSERT_NE(Active("StayButton"), nullptr);
  Tap("StayButton");
  Step(35);
  EXPECT_FALSE(lm->IsPause) << "0.4 s after stay the dialog closes and the match goes on";
  EXPECT_EQ(Active("Main_Exit"), nullptr);
  EXPECT_GT(Fade(), 0.99f);
}

TEST_F(SceneTest, EscapeOpensAndClosesTheLeaveDialog) {
  LoadScene("NormalGameScene");
  Step(10);
  Key(SDLK_ESCAPE);
  EXPECT_NE(Active("Main_Exit"), nullptr);
  // The steps between the two presses give the dialog time to arrive, so the second Escape meets
  // an open dialog and not one still on its way.
  Step(40);
  Key(SDLK_ESCAPE);
  Step(40);
  EXPECT_EQ(Active("Main_Exit"), nullptr);
  EXPECT_FALSE(LogicManager::Instance()->IsPause);
}

TEST_F(SceneTest, OptionsShowTheStoreAndWriteOnlyWhenChanged) {
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  Step(2);
  EXPECT_EQ(TextOf("MergeLv"), "2 Merge");
  EXPECT_EQ(scene().Find("CpuSoundButton", true)->GetComponentInChildren<eng::Text>()->text, "ON");
  auto& settings = eng::Stores::Settings();
  // Filling the controls from the store must not count as a change by the player. If it did,
  // opening the panel would freeze today's defaults into the file.
  for (const char* key : {"Friction", "Bounce", "Speed", "Weight", "Merge", "CpuSound"}) {
    EXPECT_FALSE(settings.HasKey(key)) << key << " is not written by opening the panel";
  }
  Tap("Merge3Button");
  Tap("CpuSoundButton");
  Tap("WeightSlider");
  Step();
  EXPECT_EQ(TextOf("MergeLv"), "3 Merge");
  // With nothing stored the button reads ON, and one tap stores 2. The fallback of 0 is neither
  // setting, so a missing key would fail here.
  EXPECT_EQ(settings.GetInt("CpuSound", 0), 2);
  EXPECT_FLOAT_EQ(settings.GetFloat("Weight", 0.0f), 0.5f);

  Key(SDLK_ESCAPE);  // closes the panel
  EXPECT_EQ(Active("Main_Option"), nullptr);
  StartEngine();  // a restart shows what was stored
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  EXPECT_FLOAT_EQ(scene().Find("WeightSlider", true)->GetComponent<eng::Slider>()->value(), 0.5f);
  EXPECT_EQ(TextOf("MergeLv"), "3 Merge");
}

TEST_F(SceneTest, HostileStoredSettingsAreReadInRangeAndLeftOnFile) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored, read;
  };
  // Numbers are clamped to 0..1, infinities included, while NaN, which has no nearest end, reads
  // as 0. The 0.25 row shows that a value in range passes unchanged.
  const Case sliders[] = {{std::nanf(""), 0.0f}, {inf, 1.0f},   {-inf, 0.0f}, {1e30f, 1.0f},
                          {-1e30f, 0.0f},        {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}};
  struct Choice {
    const char* key;
    int stored, read;
  };
  // Unlike the sliders, a choice out of range falls back to 1 and not to the nearest valid value:
  // Merge 99 reads as 1, not 3. The rows with 3, 4 and 2 are valid and must come back as stored.
  const Choice choices[] = {{"Merge", 99, 1}, {"Merge", 0, 1}, {"Merge", -7, 1},   {"Merge", 3, 3},
                            {"VsCPU", 9, 1},  {"VsCPU", 4, 4}, {"CpuSound", 5, 1}, {"CpuSound", 2, 2}};
  auto& settings = eng::Stores::Settings();
  for (const Case& c : sliders) {
    SCOPED_TRACE(c.stored);
    for (const char* key : {"Friction", "Bounce", "Speed", "Weight"}) {
      // All four keys get the same value before the scenes load, so the panel and the match below
      // can both be checked against the one c.read.
      settings.SetFloat(key, c.stored);
      EXPECT_EQ(GameSettings::Slider(key), c.read) << key;
    }
    LoadScene("LobbyScene");
    Tap("OptionsButton");
    EXPECT_EQ(scene().Find("SpeedSlider", true)->GetComponent<eng::Slider>()->value(), c.read)
        << "the handle stays on the slider";
    LoadScene("NormalGameScene");
    Step(2);
    // The slider's 0..1 maps onto a drop rate of 600 to 2600: a stored 0.25 gives 1100, and a
    // stored 1e30 is clamped to 1 first and gives 2600.
    EXPECT_EQ(GameModeManager::Instance()->DropRate, 600.0f + 2000.0f * c.read);
    const float stored = settings.GetFloat("Weight", 0.5f);
    // NaN is unequal even to itself, so it needs isnan on both sides. The fallback of 0.5 in the
    // read above matches no row of the table, so a key that had been removed would show up as a
    // failure.
    EXPECT_TRUE(std::isnan(c.stored) ? std::isnan(stored) : stored == c.stored) << "the file keeps the value";
  }
  for (const Choice& c : choices) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    // Both rules go back to a valid 1 before the row's own value is written, so a bad value from
    // the previous row can't leak into this one.
    settings.SetInt("VsCPU", 1);
    settings.SetInt("Merge", 1);
    settings.SetInt(c.key, c.stored);
    const int read = std::string(c.key) == "Merge"   ? GameSettings::Merge()
                     : std::string(c.key) == "VsCPU" ? GameSettings::VsCPU(1)
                                                     : GameSettings::CpuSound();
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(settings.GetInt(c.key, 0), c.stored);
  }
  settings.SetInt("Merge", 99);
  // The last part of the key is the merge rule as read, not as stored: 99 falls back to 1. Built
  // from the raw value, the key would file scores under a rule that doesn't exist.
  EXPECT_EQ(DataManager::HighScoreKey("N"), "HighScore_N_0_1") << "no stray high-score key";
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  Step();
  EXPECT_EQ(TextOf("MergeLv"), "2 Merge");
}

TEST_F(SceneTest, LobbyShowsTheBestSoloScoreOfTheCurrentRule) {
  // The key's final 2 matches the Merge setting of 2 on the next line. Both are stored before the
  // lobby loads, and the label adds the thousands separator.
  eng::Stores::Save().SetFloat("HighScore_N_0_2", 1234.0f);
  eng::Stores::Settings().SetInt("Merge", 2);
  LoadScene("LobbyScene");
  Step(40);
  EXPECT_EQ(TextOf("BestScore"), "1,234");
}

TEST_F(SceneTest, SoloMatchStartsWithItsFlashAndShowsTheChain) {
  LoadScene("NormalGameScene");
  EXPECT_NE(Active("GameStartEffect"), nullptr);
  Step(30);
  EXPECT_EQ(Active("GameStartEffect"), nullptr) << "the start flash hides itself after 0.3 s";
  for (int k = 0; k < 9; ++k) {
    EXPECT_NE(Active(("ChainCell" + std::to_string(k)).c_str()), nullptr);
  }
  EXPECT_EQ(TextOf("ScoreText"), "0");
}

// The largest balance and score the stores can hold still show on one line inside their badges.
TEST_F(SceneTest, NumberLabelsFitTheLargestValuesOnOneLine) {
  eng::Stores::Save().SetInt("Gold", INT_MAX);
  // A float can't hold INT_MAX exactly: 2147483647 rounds to 2147483648, which still has ten
  // digits.
  eng::Stores::Save().SetFloat("HighScore_N_0_1", static_cast<float>(INT_MAX));
  struct Case {
    const char* scene;
    const char* open;  // a button to tap first, or null
    const char* label;
  };
  const Case cases[] = {
      {"NormalGameScene", nullptr, "GoldText"},     {"NormalGameScene", nullptr, "BestText"},
      {"LobbyScene", nullptr, "BestScore"},         {"LobbyScene", nullptr, "GoldAmount"},
      {"LobbyScene", "ShopButton", "ResourceGold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoadScene(c.scene);
    Step(2);
    if (c.open) Tap(c.open);
    Step(60);
    Render();
    auto* label = scene().Find(c.label, true)->GetComponent<eng::Text>();
    // Ten characters is the least that a ten-digit number can take. Without this check, a label
    // still showing a short value would pass the fit checks below without testing them.
    EXPECT_GE(label->text.size(), 10u) << label->text;
    const eng::Vec2 room = label->rectTransform()->size();
    const eng::Vec2 shown = label->renderedSize();
    EXPECT_LE(shown.x, room.x + 1.0f) << label->text;
    EXPECT_LE(shown.y, room.y + 1.0f);
    // Text of ten or more characters on one line is far wider than it is tall. A label 200 by 30
    // passes, as 30 < 80, but wrapped to 100 by 60 it fails, as 60 is not below 40.
    EXPECT_LT(shown.y, shown.x / 2.5f) << label->text << " is on one line";
  }
}

// The player's picture is there from the first frame, never a blank square before it.
TEST_F(SceneTest, PlayerPictureShowsNoBlankSquareBeforeItArrives) {
  const struct {
    const char* scene;
    const char* picture;
  } cases[] = {{"LobbyScene", "PlayerPicture"}, {"NormalGameScene", "BestPicture"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    LoadScene(c.scene);
    // Each of the first frames is drawn and checked, since a blank placeholder might last for just
    // one of them and be gone by the time a single later check looked.
    for (int frame = 0; frame < 12; ++frame) {
      Step();
      Render();
      // A corner of the square lies outside the round picture: it shows what is behind it.
      const eng::Color corner = PixelIn(c.picture, {0.08f, 0.08f});
      // The sampled point is 0.42 from the middle on both axes, about 0.59 away, beyond the
      // circle's radius of 0.5. It counts as blank when all three channels are nearly white.
      EXPECT_FALSE(corner.r > 0.97f && corner.g > 0.97f && corner.b > 0.97f) << "frame " << frame;
    }
  }
}

TEST_F(SceneTest, OptionsLightTheChosenRuleExplainItAndShowSliderValuesBesideTheirCaptions) {
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  Step(2);
  auto fill = [&](const char* name) { return scene().Find(name, true)->GetComponent<eng::RoundedImage>()->color; };
  EXPECT_NE(fill("Merge2Button"), fill("Merge3Button")) << "the chosen rule is lit";
  // The two unlit buttons must match each other, so exactly one of the three stands out. After the
  // tap on MergeXButton the same pair of checks shows that the light has moved.
  EXPECT_EQ(fill("Merge3Button"), fill("MergeXButton"));
  EXPECT_EQ(TextOf("MergeHint"), Main_Option::RuleHint(1));
  Tap("MergeXButton");
  Step();
  EXPECT_EQ(fill("Merge3Button"), fill("Merge2Button"));
  EXPECT_NE(fill("MergeXButton"), fill("Merge2Button"));
  EXPECT_EQ(TextOf("MergeHint"), Main_Option::RuleHint(3));
  // The checks on MergeHint compare the label with this same function, so they would also pass if
  // both were empty. This rules that out.
  for (int m = 1; m <= 3; ++m) EXPECT_STRNE(Main_Option::RuleHint(m), "");

  Tap("BounceSlider");  // the middle of the track
  Step();
  EXPECT_EQ(TextOf("BounceValue"), "0.50");
  EXPECT_EQ(TextOf("FrictionValue"), "0.00");

  const eng::Rect panel = RectOf("Main_Option");
  // Holds the hint of the previous row, starting with the CPU sound row, so that each hint is
  // checked against its neighbour as the loop goes through the sliders.
  eng::Rect above = RectOf("CpuSoundRow");
  for (const char* name : {"Music", "Effects", "Friction", "Bounce", "Speed", "Weight"}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    const float track = MidY(RectOf((n + "Slider").c_str()));
    EXPECT_NEAR(MidY(RectOf((n + "Caption").c_str())), track, 2.0f) << "caption level with its track";
    EXPECT_NEAR(MidY(RectOf((n + "Value").c_str())), track, 2.0f);
    // Each says what it changes in a line of its own under the row, inside the panel.
    const eng::Rect hint = RectOf((n + "Hint").c_str());
    EXPECT_FALSE(TextOf((n + "Hint").c_str()).empty());
    EXPECT_FALSE(Overlap(hint, RectOf((n + "Row").c_str())));
    EXPECT_FALSE(Overlap(hint, above));
    EXPECT_TRUE(Inside(hint, panel));
    above = hint;
  }
  for (const char* crowd : {"Merge2Button", "Merge3Button", "MergeXButton", "MergeHint"}) {
    EXPECT_FALSE(Overlap(RectOf("CpuSoundRow"), RectOf(crowd))) << crowd;
  }
}

TEST_F(SceneTest, ShopTabsClickAndShowWhichCharacterIsOnShow) {
  LoadScene("LobbyScene");
  Tap("ShopButton");
  Step(30);
  auto fill = [&](int c) {
    return scene().Find(("ShopCharacter" + std::to_string(c)).c_str(), true)->GetComponent<eng::RoundedImage>()->color;
  };
  auto markerX = [&] { return RectOf("ShopCharacterMarker").x + RectOf("ShopCharacterMarker").width / 2.0f; };
  auto tabX = [&](int c) {
    const eng::Rect r = RectOf(("ShopCharacter" + std::to_string(c)).c_str());
    return r.x + r.width / 2.0f;
  };
  EXPECT_NE(fill(0), fill(1));
  EXPECT_NEAR(markerX(), tabX(0), 1.0f);

  // Loading the lobby and opening the shop may already have played sounds. Clearing the record
  // here makes the count of exactly one belong to the tab's tap.
  eng::AudioManager::Get().ClearPlayed();
  Tap("ShopCharacter3");
  int pops = 0;
  for (const auto& p : eng::AudioManager::Get().played()) pops += p.name == "Pop sound 1";
  EXPECT_EQ(pops, 1) << "a tab clicks like every other button";
  // Tab 0 differed from tab 1 before the tap. Being equal now shows that it went dark when tab 3
  // was lit.
  EXPECT_EQ(fill(0), fill(1));
  EXPECT_NE(fill(3), fill(0));
  EXPECT_NEAR(markerX(), tabX(3), 1.0f);
}

TEST_F(SceneTest, ScoreBoardRowsHoldTheirCellsAndTheHeaderKeepsClearOfThePortrait) {
  LoadScene("NormalGameScene");
  Step(2);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const std::string cell = "BoardCell" + std::to_string(k);
    const eng::Rect row = RectOf(("BoardRow" + std::to_string(k)).c_str());
    // The amount and points labels are checked along with the cell, since text boxes can stick out
    // of a row even when the picture fits.
    for (const std::string& part : {cell, cell + "Bg", cell + "Amount", "BoardPoints" + std::to_string(k)}) {
      EXPECT_TRUE(Inside(RectOf(part.c_str()), row)) << part;
    }
    EXPECT_NEAR(MidY(RectOf((cell + "Amount").c_str())), MidY(row), 1.0f) << "the count sits on the row's middle";
  }
  for (const char* header : {"BoardTitle", "BoardScore", "BoardBest", "BoardBestCaption"}) {
    EXPECT_FALSE(Overlap(RectOf(header), RectOf("BoardPortraitFrame"))) << header;
  }
  EXPECT_FALSE(Overlap(RectOf("BoardBest"), RectOf("BoardRow0")));
}

TEST_F(SceneTest, MatchHudBadgesAreCaptionedAndKeepApart) {
  LoadScene("NormalGameScene");
  Step(2);
  EXPECT_EQ(TextOf("BestCaption"), "BEST");
  EXPECT_TRUE(Inside(RectOf("BestCaption"), RectOf("BestPanel")));
  EXPECT_FALSE(Overlap(RectOf("BestCaption"), RectOf("BestText")));
  const char* hud[] = {"ExitButton", "ScoreText", "GoldPanel", "BestPanel"};
  for (const char* a : hud) {
    for (const char* b : hud) {
      // This compares pointers, not text, which works because both loops walk the same array: an
      // entry is skipped only against itself.
      if (a != b) {
        EXPECT_FALSE(Overlap(RectOf(a), RectOf(b))) << a << " / " << b;
      }
    }
  }
}

TEST_F(SceneTest, LobbyNamesTheRuleOfItsBestScoreAndLaysOutItsRowAndPanels) {
  eng::Stores::Settings().SetInt("Merge", 2);
  LoadScene("LobbyScene");
  Step(40);
  EXPECT_EQ(TextOf("BestCaption"), "BEST SOLO SCORE \u00b7 3 Merge");
  DataManager::Instance()->SetMerge(3);
  Step(40);
  EXPECT_EQ(TextOf("BestCaption"), "BEST SOLO SCORE \u00b7 ???") << "follows a change of rule";

  // The character row: centred, even gaps, no two pictures overlapping.
  std::vector<eng::Rect> parade;
  for (int c = 0; c < 9; ++c) parade.push_back(RectOf(("Parade" + std::to_string(c)).c_str()));
  const float leftMargin = parade.front().x;
  const float rightMargin = eng::ui::kReferenceWidth - (parade.back().x + parade.back().width);
  EXPECT_NEAR(leftMargin, rightMargin, 1.0f);
  for (int c = 1; c < 9; ++c) {
    // From the right edge of one picture to the left edge of the next, so an overlap comes out
    // negative. A picture at 100 that is 80 wide, followed by one at 195, leaves 15 and passes.
    const float gap = parade[c].x - (parade[c - 1].x + parade[c - 1].width);
    EXPECT_GT(gap, 10.0f) << c;
    EXPECT_NEAR(parade[c].y, parade[0].y, 0.5f) << "they stand on one line";
  }

  Tap("SoloButton");
  EXPECT_FALSE(Overlap(RectOf("Main_N_mode"), RectOf("Hint"))) << "the tip stays readable";
  // Main_Option is never opened in this test: the check is on where the two panels are laid out,
  // not on what is showing.
  EXPECT_FALSE(Overlap(RectOf("Main_N_mode"), RectOf("Main_Option")));
  EXPECT_FALSE(Overlap(RectOf("SoloHint"), RectOf("StartSoloButton")));
}

}  // namespace

}  // namespace mergeduel
