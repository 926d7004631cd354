/*
 * Checks how a character's picture and tier colour are chosen, and how one float on a material
 * makes a portrait fade and breathe. The scenes hold a UI manager and often a DataManager, whose
 * seed or stored profile decides the picture key. Pictures are compared by sprite name, or by
 * pointer where names repeat. The portrait tests advance frame by frame on one shared material:
 * MasterImage fades it in and then switches on the manager's breathing, which drives the same
 * value until a close switches it off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Texture.hpp"
#include "engine/store/Stores.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/ui/Image.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/art/CharacterArt.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/shell/DataManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using Sprites = std::vector<std::shared_ptr<eng::Sprite>>;
using mergeduel::PictureKey;

// Every sprite gets the same single white pixel, because the lookups under test go by name alone.
std::shared_ptr<eng::Sprite> Pic(std::string name) {
  static const std::uint8_t kPixel[4] = {255, 255, 255, 255};
  return eng::MakeSprite(std::move(name), eng::Texture::FromRGBA(1, 1, kPixel), 1.0f);
}

// A null sprite becomes a readable text, so a failed lookup shows up as a name mismatch instead of
// a null dereference.
std::string NameOf(const std::shared_ptr<eng::Sprite>& s) { return s ? s->name : "<none>"; }

class UIManagerTest : public test::GameFixture {
 protected:
  // An art manager holding `images` (the game's set by default), and a save-data manager when `data`.
  UIManager& Build(const Sprites& images = mergeduel::CharacterSprites(), bool data = true) {
    // AllImages is assigned after FillArt, so the caller's set is the one that stays whatever
    // FillArt put there.
    LoadScene([&](eng::Scene& s) {
      auto* ui = s.CreateObject("UIManager")->AddComponent<UIManager>();
      FillArt(*ui);
      ui->AllImages = images;
      if (data) s.CreateObject("DataManager")->AddComponent<DataManager>();
    });
    UIManager* ui = UIManager::Instance();
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns a
    // reference.
    EXPECT_NE(ui, nullptr);
    return *ui;
  }
  // The variant every picture shown by level uses while the save-data seed holds.
  static int LvVariant() { return DataManager::Instance()->ModifyNumber(0, 9, 99999); }
};

// A level packs two numbers: the character is the remainder by 9 and the tier the quotient. Level
// 44 is 4 * 9 + 8, so character 8 in tier 4; level 9 is character 0 again, one tier up.
TEST_F(UIManagerTest, LevelSplitsIntoCharacterAndTierColour) {
  eng::Image* bg = nullptr;
  eng::Image* pic = nullptr;
  CharacterImage* ci = nullptr;
  LoadScene([&](eng::Scene& s) {
    FillArt(*s.CreateObject("UIManager")->AddComponent<UIManager>());
    s.CreateObject("DataManager")->AddComponent<DataManager>();
    auto* host = s.CreateObject("Tag");
    ci = host->AddComponent<CharacterImage>();
    ci->BgImage = bg = s.CreateObject("Bg", host)->AddComponent<eng::Image>();
    ci->Image = pic = s.CreateObject("Pic", host)->AddComponent<eng::Image>();
  });
  // Read once after loading: the seed does not change in this test, so one variant holds for all
  // the levels below.
  const int v = LvVariant();
  const struct {
    int level, character, tier;
  } cases[] = {{20, 2, 2}, {8, 8, 0}, {9, 0, 1}, {0, 0, 0}, {44, 8, 4}, {80, 8, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ci->SetImage(c.level);
    EXPECT_EQ(ci->Lv(), c.character);
    EXPECT_EQ(ci->Tier(), c.tier);
    ASSERT_NE(pic->sprite, nullptr);
    EXPECT_EQ(pic->sprite->name, PictureKey(c.character, v));
    const auto& tiers = mergeduel::kTierColors;
    // The index wraps at the table's length, so the highest tier here, 8, has a colour however
    // short the table is.
    EXPECT_EQ(bg->color, tiers[static_cast<std::size_t>(c.tier) % tiers.size()].ToColor());
  }

  // The two-part form shows without touching the stored split; SetLv splits without showing.
  ci->SetImage(20);
  ci->SetImage(5, 1);
  EXPECT_EQ(pic->sprite->name, PictureKey(5, v));
  EXPECT_EQ(bg->color, mergeduel::kTierColors[1].ToColor());
  EXPECT_EQ(ci->Lv(), 2);
  EXPECT_EQ(ci->Tier(), 2);
  // 30 is 3 * 9 + 3, so both parts become 3, while the picture is still the one of character 5
  // shown before.
  ci->SetLv(30);
  EXPECT_EQ(ci->Lv(), 3);
  EXPECT_EQ(ci->Tier(), 3);
  EXPECT_EQ(pic->sprite->name, PictureKey(5, v));
}

TEST_F(UIManagerTest, TierColoursRepeat) {
  UIManager& ui = Build();
  // Three distinct colours make the wrap visible: tier 3 returns to the first, tier 5 is the third
  // and tier 9 the first again. The last colour has its own alpha, which must survive the
  // conversion too.
  const mergeduel::Rgba8 colours[] = {mergeduel::Rgba8::Hex(0x102030), mergeduel::Rgba8::Hex(0x405060),
                                      mergeduel::Rgba8::Hex(0x708090, 128)};
  ui.TierColor.assign(std::begin(colours), std::end(colours));
  const struct { int tier, colour; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {5, 2}, {9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tier);
    EXPECT_EQ(ui.GetTierColor(c.tier), colours[c.colour].ToColor());
  }
}

TEST_F(UIManagerTest, LevelPicturesIgnoreTheVariantAndFollowTheSeed) {
  UIManager& ui = Build();
  for (int seed : {0, 1, 777, 3783831}) {
    SCOPED_TRACE(seed);
    // The variant is derived from the seed, so it has to be computed again after each change of
    // the seed.
    DataManager::Instance()->seed = seed;
    const int v = LvVariant();
    // With the last argument true the passed image number has no effect: 0 and 7 must give the
    // same picture.
    for (int imageNumber : {0, 7}) {
      EXPECT_EQ(NameOf(ui.SelectCharacterImages(4, imageNumber, true)), PictureKey(4, v));
    }
  }
}

// A missing variant falls back to the character's variant 0, then to "000"; the four-argument form says
// whether the exact key was there, whichever way the flag started.
TEST_F(UIManagerTest, LookupFallsBackAndReportsAMissingKey) {
  // A key is the character in two digits followed by the variant. The padding keeps character 0
  // with variant 10 ("0010") apart from character 1 with variant 0 ("010"), which is absent here
  // and ends at "000". Character 4 with variant 7 looks for "047" and falls back to "040";
  // character 5 has no picture at all and goes on to "000".
  UIManager& ui = Build({Pic("000"), Pic("040"), Pic("041"), Pic("120"), Pic("0010")});
  const struct {
    int character, variant;
    const char* shown;
    bool missing;
  } cases[] = {
      {4, 1, "041", false}, {4, 7, "040", true},   {4, 0, "040", false}, {5, 3, "000", true},    {5, 0, "000", true},
      {0, 0, "000", false}, {12, 0, "120", false}, {12, 4, "120", true}, {0, 10, "0010", false}, {1, 0, "000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.character << "/" << c.variant);
    EXPECT_EQ(NameOf(ui.SelectCharacterImages(c.character, c.variant, false)), c.shown);
    // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
    // fails in either case.
    bool isNull = !c.missing;
    EXPECT_EQ(NameOf(ui.SelectCharacterImages(isNull, c.character, c.variant, false)), c.shown);
    EXPECT_EQ(isNull, c.missing);
  }
}

// Names repeat here, so the sprites are compared by pointer. Character 6 has no picture and falls
// back to "000", which must be the first sprite of that name and not the fourth. Four sprites
// under two names leave two entries.
TEST_F(UIManagerTest, FirstSpriteOfANameWins) {
  const Sprites images = {Pic("000"), Pic("040"), Pic("040"), Pic("000")};
  UIManager& ui = Build(images);
  ui.SetImageDic();
  EXPECT_EQ(ui.SelectCharacterImages(4, 0, false), images[1]);
  EXPECT_EQ(ui.SelectCharacterImages(6, 0, false), images[0]);
  EXPECT_EQ(ui.ImageDictionary.size(), 2u);
}

TEST_F(UIManagerTest, LookupBuildsTheTableWhenStillEmpty) {
  UIManager& ui = Build({});
  // The table has to be empty at this point, or the lookup below would not prove that it fills the
  // table itself.
  ASSERT_TRUE(ui.ImageDictionary.empty());
  ui.AllImages = {Pic("000"), Pic("030")};
  // Variant 2 is not in the new set, so the freshly built table also has to serve the fallback to
  // variant 0.
  EXPECT_EQ(NameOf(ui.SelectCharacterImages(3, 2, false)), "030");
}

TEST_F(UIManagerTest, PlayerPictureWithoutSaveDataLogsAndFallsBack) {
  UIManager& ui = Build(mergeduel::CharacterSprites(), false);
  // The capture begins after the scene is built, so that the lines it holds come from the lookup.
  test::LogCapture log;
  EXPECT_EQ(NameOf(ui.GetPlayerImage()), "000");
  EXPECT_FALSE(log.lines().empty());
}

TEST_F(UIManagerTest, PlayerPictureFollowsTheProfile) {
  // The profile goes into the store before the scene loads, so the DataManager finds it there. The
  // later changes go through SetProfileImage and must show without loading again.
  eng::Stores::Save().SetInt("ProfileImageName", 6);
  eng::Stores::Save().SetInt("ProfileImageNb", 2);
  UIManager& ui = Build();
  EXPECT_EQ(NameOf(ui.GetPlayerImage()), "062");
  DataManager::Instance()->SetProfileImage(3, 5);
  EXPECT_EQ(NameOf(ui.GetPlayerImage()), "035");
  DataManager::Instance()->SetProfileImage(4, 9);  // the art set has variants 0 to 8
  EXPECT_EQ(NameOf(ui.GetPlayerImage()), "040");
}

TEST_F(UIManagerTest, ComputerPictureStaysWithTheSeed) {
  UIManager& ui = Build();
  const DataManager& data = *DataManager::Instance();
  // Character and variant come from the same seed with different last arguments. The exact key is
  // expected, with no fallback.
  const std::string expected = PictureKey(data.ModifyNumber(0, 9, 9898), data.ModifyNumber(0, 9, 3421));
  const auto first = ui.GetCPUImage();
  EXPECT_EQ(NameOf(first), expected);
  Step(5);
  // Comparing pointers after some frames shows that the choice is not drawn anew on each call.
  EXPECT_EQ(ui.GetCPUImage(), first);
}

// ---- the breathing of the open portrait ----

class BreathingTest : public UIManagerTest {
 protected:
  // The manager belongs to the scene that Build loads, so the pointer is good only until a test
  // loads another one. The bounds are set here because no MasterImage is present to set them.
  void SetUp() override {
    UIManagerTest::SetUp();
    ui = &Build();
    ui->ShopMasterMaterial = mat;
    ui->MaxFadeAmount = kMax;
    ui->MinFadeAmount = kMin;
    ui->FadeInDuration = 7.5f;
  }
  // A missing value reads as -1, below both bounds, so it cannot pass for a valid amount.
  float Fade() const { return mat->GetFloat(eng::kFadeAmount, -1.0f); }

  static constexpr float kMin = 0.09f;
  static constexpr float kMax = 0.117f;
  // The amount moves by 1 / 7.5 per second, whatever the distance between the bounds. The gap of
  // 0.027 is thus crossed in 0.027 * 7.5, about 0.2 seconds, and not in 7.5.
  static constexpr float kStep = kFrame / 7.5f;
  UIManager* ui = nullptr;
  std::shared_ptr<eng::Material> mat = eng::MakeMaterial("portrait");
};

TEST_F(BreathingTest, StartsAtTheLowerBoundAndSwingsWithinBounds) {
  Step(3);
  EXPECT_FALSE(mat->HasFloat(eng::kFadeAmount));  // off: nothing written
  ui->ShopMasterMaterialAction = true;
  // The first running frame only writes the lower bound; movement begins with the second.
  Step(1);
  EXPECT_FLOAT_EQ(Fade(), kMin);
  Step(1);
  EXPECT_NEAR(Fade(), kMin + kStep, 1e-6);
  bool reachedTop = false, cameBack = false;
  for (int i = 0; i < 200; ++i) {
    Step(1);
    ASSERT_GE(Fade(), kMin);
    ASSERT_LE(Fade(), kMax);
    // Exact comparison works because the amount is clamped to the bound itself when a step would
    // pass it.
    if (Fade() == kMax) reachedTop = true;
    if (reachedTop && Fade() == kMin) cameBack = true;
  }
  EXPECT_TRUE(reachedTop);
  EXPECT_TRUE(cameBack);
}

// Switched off and on again, it starts over from the lower bound, whichever way it was moving.
TEST_F(BreathingTest, RestartsAtTheLowerBoundAfterASwitchOff) {
  const struct {
    const char* title;
    // Three frames are still on the way up; eighteen are enough to reach the top, which takes
    // about 0.2 seconds, and turn back.
    int framesBeforeOff;  // after the first running frame
  } cases[] = {{"rising", 3}, {"falling", 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ui->ShopMasterMaterialAction = true;
    Step(1);
    ASSERT_FLOAT_EQ(Fade(), kMin);
    Step(c.framesBeforeOff);
    // Makes sure the amount is well away from the lower bound, or the restart could not be told
    // from simply carrying on.
    ASSERT_GT(Fade(), kMin + kStep);
    ui->ShopMasterMaterialAction = false;
    Step(2);
    ui->ShopMasterMaterialAction = true;
    Step(1);
    EXPECT_FLOAT_EQ(Fade(), kMin);
    Step(1);
    EXPECT_NEAR(Fade(), kMin + kStep, 1e-6);
    // One frame with the switch off lets the manager notice it, so the next case begins with a
    // fresh start.
    ui->ShopMasterMaterialAction = false;
    Step(1);
  }
}

// ---- portraits ----

class MasterImageTest : public UIManagerTest {
 protected:
  void SetUp() override {
    UIManagerTest::SetUp();
    LoadScene([&](eng::Scene& s) {
      ui = s.CreateObject("UIManager")->AddComponent<UIManager>();
      FillArt(*ui);
      ui->ShopMasterMaterial = mat;
      portrait = s.CreateObject("Portrait");
      // Hidden at first, so that being active later can only come from opening it.
      portrait->SetActive(false);
      auto* image = portrait->AddComponent<eng::Image>();
      image->material = mat;
      master = s.CreateObject("Master")->AddComponent<MasterImage>();
      master->ShopMasterImage = image;
    });
    // The test never assigns this field: the component has to pick up the material that the image
    // and the manager share.
    ASSERT_EQ(master->ShopMasterMaterial, mat);
  }
  float Fade() const { return mat->GetFloat(eng::kFadeAmount, -1.0f); }
  static eng::AudioManager& Audio() { return eng::AudioManager::Get(); }

  std::shared_ptr<eng::Material> mat = eng::MakeMaterial("portrait");
  UIManager* ui = nullptr;
  eng::GameObject* portrait = nullptr;
  MasterImage* master = nullptr;
};

TEST_F(MasterImageTest, OpenFadesInThenHandsOverToTheBreathing) {
  Audio().ClearPlayed();
  master->OpenMasterMaterial();
  EXPECT_TRUE(portrait->activeSelf());
  ASSERT_EQ(Audio().played().size(), 1u);
  EXPECT_EQ(Audio().played()[0].name, "UI_SCI-FI_Zoom_02_stereo");
  EXPECT_FLOAT_EQ(Fade(), 1.0f);

  // The fade lasts half a second, rounded up to whole frames. The loop checks the frames before
  // the last one, since the end value and the hand-over arrive together on that one.
  const int frames = static_cast<int>(std::ceil(0.5f / kFrame));
  for (int k = 1; k < frames; ++k) {
    Step(1);
    // Eased interpolation from 1 down to 0.09: halfway through, where the ease gives 0.5, the
    // amount is 1 - 0.91 * 0.5 = 0.545.
    const float expected = 1.0f + (0.09f - 1.0f) * eng::Evaluate(eng::Ease::InOutSine, k * kFrame / 0.5f);
    ASSERT_NEAR(Fade(), expected, 1e-4) << "frame " << k;
    ASSERT_FALSE(ui->ShopMasterMaterialAction) << "frame " << k;
  }
  Step(1);
  EXPECT_FLOAT_EQ(Fade(), 0.09f);
  EXPECT_TRUE(ui->ShopMasterMaterialAction);
  EXPECT_FLOAT_EQ(ui->MaxFadeAmount, 0.117f);
  EXPECT_FLOAT_EQ(ui->MinFadeAmount, 0.09f);
  EXPECT_FLOAT_EQ(ui->FadeInDuration, 7.5f);
  // The breathing's first frame writes its lower bound, which equals the end of the fade, so the
  // picture does not jump.
  Step(1);
  EXPECT_FLOAT_EQ(Fade(), 0.09f);
  for (int i = 0; i < 60; ++i) {
    Step(1);
    ASSERT_GE(Fade(), 0.09f);
    ASSERT_LE(Fade(), 0.117f);
  }
  EXPECT_TRUE(portrait->activeSelf());
}

// Closing stops whatever runs, fades out from the shown value and hides the portrait; the breathing stays
// off, including when the close cut the fade-in short.
TEST_F(MasterImageTest, CloseFadesOutHidesAndStopsTheBreathing) {
  const struct {
    const char* title;
    int framesOpen;
  } cases[] = {{"during the fade-in", 10}, {"while breathing", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    master->OpenMasterMaterial();
    Step(c.framesOpen);
    Audio().ClearPlayed();
    master->CloseMasterMaterial();
    EXPECT_FALSE(ui->ShopMasterMaterialAction);
    ASSERT_EQ(Audio().played().size(), 1u);
    EXPECT_EQ(Audio().played()[0].name, "UI_SCI-FI_Zoom_01_stereo");
    // The amount reads 0.09 right after the close in both cases, even though ten frames of fade-in
    // had not brought it that low.
    EXPECT_FLOAT_EQ(Fade(), 0.09f);
    Step(static_cast<int>(std::ceil(0.3f / kFrame)));
    EXPECT_FLOAT_EQ(Fade(), 1.0f);
    EXPECT_FALSE(portrait->activeSelf());
    Step(60);  // past where the fade-in would have ended
    EXPECT_FALSE(ui->ShopMasterMaterialAction);
    EXPECT_FLOAT_EQ(Fade(), 1.0f);
  }
}

// Opening again, while the portrait closes or while it breathes, fades in anew from fully hidden; the
// interrupted close never hides it.
TEST_F(MasterImageTest, ReopeningFadesInAgainFromHidden) {
  for (bool closing : {true, false}) {
    SCOPED_TRACE(closing ? "while closing" : "while breathing");
    master->OpenMasterMaterial();
    // Long enough for the fade-in to end, so the portrait is breathing before it is closed or
    // opened again.
    Step(50);
    if (closing) {
      master->CloseMasterMaterial();
      Step(10);
    }
    master->OpenMasterMaterial();
    EXPECT_FLOAT_EQ(Fade(), 1.0f);
    Step(1);
    // The ease starts slowly, so one frame takes off less than 0.01; a fade resumed midway would
    // be lower.
    EXPECT_GT(Fade(), 0.99f);
    EXPECT_FALSE(ui->ShopMasterMaterialAction);
    // Runs past both the end of the new fade-in and the moment the interrupted close would have
    // hidden the portrait.
    Step(60);
    EXPECT_TRUE(portrait->activeSelf());
    EXPECT_TRUE(ui->ShopMasterMaterialAction);
    EXPECT_GE(Fade(), 0.09f);
    EXPECT_LE(Fade(), 0.117f);
  }
}

}  // namespace

}  // namespace mergeduel
