// The player's sound choices in the real scenes: the volumes stored and read back into range, the options'
// sliders acting at once on what plays, and the on-screen mute control following M.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/sound/SoundSettings.hpp"
#include "game/ui/MuteToggle.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class SoundSettingsTest : public test::GameFixture {
 protected:
  eng::AudioManager& audio() { return eng::AudioManager::Get(); }
  // The object must exist in the current scene and carry the component, because both lookups are
  // dereferenced unchecked. They run again on each call, so no pointer is kept across a LoadScene.
  eng::Slider* SliderOf(const char* name) { return scene().Find(name, true)->GetComponent<eng::Slider>(); }
  std::string TextOf(const char* name) { return scene().Find(name, true)->GetComponent<eng::Text>()->text; }
  void Key(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  const MuteToggle& Control() { return *scene().Find("MuteButton", true)->GetComponent<MuteToggle>(); }
};

// The cases share one settings store and run in order. The unset case has to come first, since the
// later ones write both keys and nothing here removes them. With 7 stored, for example, the audio
// and the slider both show 1 while the store still holds 7.
TEST_F(SoundSettingsTest, StoredVolumesAreReadIntoRangeAppliedAtStartAndShownByTheSliders) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float stored;  // -2: nothing stored (the first case, on the fresh data folder)
    float music, effects;
    const char* shown;
  } cases[] = {
      {-2.0f, sound::kDefaultMusicVolume, sound::kDefaultEffectsVolume, ""},  // today's levels
      {0.3f, 0.3f, 0.3f, "0.30"},
      {std::nanf(""), 0.0f, 0.0f, "0.00"},
      {inf, 1.0f, 1.0f, "1.00"},
      {-1.0f, 0.0f, 0.0f, "0.00"},
      {7.0f, 1.0f, 1.0f, "1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto& settings = eng::Stores::Settings();
    // NaN compares unequal to everything, so the NaN case passes this test and is stored like the
    // other values. Only the -2 marker skips the writes.
    if (c.stored != -2.0f) {
      settings.SetFloat(sound::kMusicVolumeKey, c.stored);
      settings.SetFloat(sound::kEffectsVolumeKey, c.stored);
    }
    // The values must be in the store before this call, because the audio takes its volumes from
    // there at the start. The checks just below come before any scene is loaded, so no slider can
    // have set them.
    StartEngine();  // a start gives the audio what is stored
    EXPECT_FLOAT_EQ(audio().musicVolume(), c.music);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), c.effects);
    LoadScene("LobbyScene");
    Tap("OptionsButton");
    Step();
    EXPECT_FLOAT_EQ(SliderOf("MusicSlider")->value(), c.music);
    EXPECT_FLOAT_EQ(SliderOf("EffectsSlider")->value(), c.effects);
    // The first case has an empty text, which skips the label check.
    if (*c.shown) {
      EXPECT_EQ(TextOf("MusicValue"), c.shown);
    }
    const bool stored = c.stored != -2.0f;
    // Filling the sliders from the current volumes must not count as a change by the player. In
    // the first case the key therefore has to be still absent after the panel has opened.
    EXPECT_EQ(eng::Stores::Settings().HasKey(sound::kMusicVolumeKey), stored) << "opening the panel writes nothing";
    // NaN is not equal even to itself, so an equality check would fail for it although the store
    // had kept it. For the others the raw value is expected, not the one brought into range.
    if (stored && !std::isnan(c.stored)) {
      EXPECT_EQ(eng::Stores::Settings().GetFloat(sound::kMusicVolumeKey, 0.0f), c.stored) << "the file keeps it";
    }
  }
}

// Each slider is checked three ways: the live volume, the stored value and the gain of a sound
// played afterwards. The first two are read without a frame in between, so the change has to take
// effect within the tap or the SetValue call itself.
TEST_F(SoundSettingsTest, VolumeSlidersStoreAndActAtOnceOnWhatPlays) {
  LoadScene("LobbyScene");
  Tap("OptionsButton");
  Step();
  EXPECT_EQ(TextOf("MusicValue"), "0.50");
  EXPECT_EQ(TextOf("EffectsValue"), "1.00");

  Tap("EffectsSlider");  // a tap sets the middle
  EXPECT_FLOAT_EQ(audio().effectsVolume(), 0.5f) << "at once, before the panel closes";
  // The fallback of -1 lies outside the slider's range, so a key that was not written cannot pass
  // for a stored volume.
  EXPECT_FLOAT_EQ(eng::Stores::Settings().GetFloat(sound::kEffectsVolumeKey, -1.0f), 0.5f);
  // Emptying the log first means the last entry read below was played after the volume changed.
  audio().ClearPlayed();
  Tap("Merge3Button");  // its click sound
  ASSERT_FALSE(audio().played().empty());
  EXPECT_FLOAT_EQ(audio().played().back().gain, 0.5f);

  SliderOf("MusicSlider")->SetValue(0.2f);  // as a drag leaves it
  EXPECT_FLOAT_EQ(audio().musicVolume(), 0.2f);
  EXPECT_FLOAT_EQ(eng::Stores::Settings().GetFloat(sound::kMusicVolumeKey, -1.0f), 0.2f);
  // The music volume was set in the lobby, so this also shows that it carries over into another
  // scene.
  LoadScene("NormalGameScene");
  Step(2);
  ASSERT_FALSE(audio().played().empty());
  // The log was last cleared before the button's click, so having an entry proves little by
  // itself. The playlist flag is what tells the match's music from that click.
  EXPECT_TRUE(audio().played().back().playlist);
  EXPECT_FLOAT_EQ(audio().played().back().gain, 0.2f) << "the match's music plays at the new volume";
}

// Each round mutes with the toggle and unmutes with a tap, so it leaves the sound on, as the first
// check of the next scene expects. A round that ended muted would make the following scenes fail
// too.
TEST_F(SoundSettingsTest, TheMuteControlShowsMAndFlipsTheSameChoiceInEveryScene) {
  for (const char* name : {"LobbyScene", "NormalGameScene", "CpuBattleGameScene", "StreamingScene"}) {
    SCOPED_TRACE(name);
    LoadScene(name);
    Step(2);
    EXPECT_FALSE(audio().muted());
    EXPECT_FALSE(Control().showsMuted());
    sound::ToggleMute();  // what the program's M key does (tests/app/DesktopKeysTest.cpp)
    // The control catches up during a frame, so its look is read only after a step. The audio
    // state after the tap below is checked without one.
    Step();
    EXPECT_TRUE(audio().muted());
    EXPECT_TRUE(Control().showsMuted()) << "the control follows M";
    Tap("MuteButton");
    EXPECT_FALSE(audio().muted());
    // The fallback of -1 tells a stored 0, meaning sound on, from a key that is missing.
    EXPECT_EQ(eng::Stores::Settings().GetInt(sound::kMutedKey, -1), 0) << "stored like M's choice";
    Step();
    EXPECT_FALSE(Control().showsMuted());
  }
}

}  // namespace

}  // namespace mergeduel
