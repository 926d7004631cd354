/*
 * Tests the audio manager in its two modes. The silent one, reached through AudioManager::Get() on
 * an engine, mixes nothing but still checks names, records plays and tells listeners. The other is
 * built directly with a device that is then paused, so the test itself pulls frames through Mix
 * and compares samples with values worked out by hand. Those sums rest on the lengths and constant
 * levels of the buffers in the fixture's bank.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Log.hpp"
#include "support/EngineFixture.hpp"

namespace {

using eng::AudioManager;
using eng::Mixer;
using eng::SoundBuffer;

// ---- Silent: what the headless game and its trace rely on ------------------------------------------------

// Names only, as a silent run is given them: nothing synthesized, nothing to mix.
eng::SoundBank NamesOnly() {
  eng::SoundBank bank;
  for (const char* g : {"click", "chime", "thud"}) bank.groups[g] = SoundBuffer{};
  for (const char* p : {"calm", "busy"}) bank.playlists[p] = SoundBuffer{};
  return bank;
}

// Collects what a silent manager gives away: warnings from the log, and each play as its listener
// hears it. Tests compare these with the manager's own record.
class SilentAudio : public test::EngineFixture {
 protected:
  // The base fixture comes first because InstallAudio needs its engine. The log listener joins
  // after the scene has loaded, so warnings from setting up are not counted.
  void SetUp() override {
    EngineFixture::SetUp();
    eng::InstallAudio(*engine, true, NamesOnly());
    LoadScene([](eng::Scene&) {});
    logId = eng::Log::AddListener([this](eng::LogLevel level, std::string_view text) {
      if (level == eng::LogLevel::Warn) warnings.emplace_back(text);
    });
    listenerId = audio().AddPlayListener(
        [this](std::string_view name, float volume) { heard.emplace_back(std::string(name), volume); });
  }
  // The log is reached through static calls and the listener captures this fixture, so it has to
  // go before the fixture does.
  void TearDown() override {
    eng::Log::RemoveListener(logId);
    EngineFixture::TearDown();
  }
  AudioManager& audio() { return AudioManager::Get(); }

  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, float>> heard;
  int logId = 0;
  int listenerId = 0;
};

TEST_F(SilentAudio, KnowsTheBanksNamesAndKeepsGroupsApartFromPlaylists) {
  EXPECT_TRUE(audio().silent());
  for (const char* g : {"click", "chime", "thud"}) EXPECT_TRUE(audio().HasGroup(g)) << g;
  EXPECT_TRUE(audio().HasPlaylist("calm"));
  EXPECT_TRUE(audio().HasPlaylist("busy"));
  EXPECT_FALSE(audio().HasGroup("calm"));
  EXPECT_FALSE(audio().HasPlaylist("click"));
  EXPECT_FALSE(audio().HasGroup("Click"));  // names are exact
}

TEST_F(SilentAudio, RecordsPlaysWithVolumeAndFrameAndTellsListeners) {
  // The frame recorded is the count of steps so far: 3 here, then 3 + 2 = 5 for the two plays
  // after the next step.
  Step(3);
  audio().Play("click", 0.5f);
  Step(2);
  audio().PlayPlaylist("calm");
  audio().Play("chime");

  // Kept as a reference on purpose: the last line of the test expects to see the fourth play
  // through it without asking again.
  const auto& p = audio().played();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].name, "click");
  EXPECT_FLOAT_EQ(p[0].volume, 0.5f);
  EXPECT_EQ(p[0].frame, 3u);
  EXPECT_FALSE(p[0].playlist);
  EXPECT_EQ(p[1].name, "calm");
  EXPECT_TRUE(p[1].playlist);
  EXPECT_EQ(p[1].frame, 5u);
  EXPECT_FLOAT_EQ(p[2].volume, 1.0f);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, float>>{{"click", 0.5f}, {"calm", 1.0f}, {"chime", 1.0f}}));

  audio().RemovePlayListener(listenerId);
  audio().Play("click");
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(p.size(), 4u);
}

TEST_F(SilentAudio, TheRecordKeepsTheLatestPlaysOnlyWhileListenersHearEveryOne) {
  // Goes round the ring three times and 7 further, so the oldest kept play is number 2 *
  // kPlayedKept + 7 and not the first of a round. Each play's volume is its own number, which
  // shows which plays were kept; the record holds the volume as asked, even above 1.
  const std::size_t plays = 3 * AudioManager::kPlayedKept + 7;
  for (std::size_t i = 0; i < plays; ++i) audio().Play(i % 2 ? "click" : "chime", static_cast<float>(i));
  const auto& p = audio().played();
  ASSERT_EQ(p.size(), AudioManager::kPlayedKept);
  EXPECT_FLOAT_EQ(p.back().volume, static_cast<float>(plays - 1));
  EXPECT_FLOAT_EQ(p.front().volume, static_cast<float>(plays - AudioManager::kPlayedKept));
  // Oldest first all the way round the ring, each with its own name.
  std::size_t i = plays - AudioManager::kPlayedKept;
  for (const eng::PlayedSound& s : p) {
    EXPECT_FLOAT_EQ(s.volume, static_cast<float>(i));
    // Names alternate with the number, so an entry holding one play's volume and another's name
    // would fail here.
    EXPECT_EQ(s.name, i % 2 ? "click" : "chime");
    ++i;
  }
  EXPECT_EQ(i, plays);
  EXPECT_EQ(heard.size(), plays);
}

TEST_F(SilentAudio, AListenerMayRemoveItselfOrAnotherWhileHearing) {
  std::vector<std::string> order;
  // Declared ahead of the first listener, which captures it by reference: the id is only known
  // once the second listener has been added.
  int second = 0;
  const int first = audio().AddPlayListener([&](std::string_view, float) {
    order.push_back("first");
    audio().RemovePlayListener(second);  // not heard from again, not even now
  });
  second = audio().AddPlayListener([&](std::string_view, float) { order.push_back("second"); });
  int self = 0;
  self = audio().AddPlayListener([&](std::string_view, float) {
    order.push_back("self");
    audio().RemovePlayListener(self);
  });
  audio().Play("click");
  audio().Play("click");
  // In the first play "first" removes "second" before its turn, then "self" runs and removes
  // itself, leaving "first" alone for the second play. There "first" removes an id that is already
  // gone, which must do no harm.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "self", "first"}));
  // This listener refers to locals of the test, so it is taken out before they go.
  audio().RemovePlayListener(first);
  EXPECT_EQ(heard.size(), 2u) << "the fixture's listener heard both";
}

TEST_F(SilentAudio, UnknownNamesWarnOnceAndAreNotRecorded) {
  for (int i = 0; i < 3; ++i) {
    audio().Play("click2");
    audio().PlayPlaylist("lobby");
  }
  audio().Play("");  // an empty name means "no sound" to the game
  // Six plays of two unknown names give one warning per name, and the empty name adds none.
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(audio().played().empty());
  EXPECT_TRUE(heard.empty());
}

// Covers the transitions: a new name replaces the current one, an unknown name leaves it playing,
// and stopping twice is the same as stopping once.
TEST_F(SilentAudio, OnePlaylistAtATime) {
  EXPECT_EQ(audio().currentPlaylist(), "");
  const struct {
    const char* action;
    const char* name;
    const char* current;
  } steps[] = {
      {"play", "calm", "calm"}, {"play", "busy", "busy"}, {"play", "busy", "busy"}, {"play", "nope", "busy"},
      {"stop", "", ""},         {"stop", "", ""},         {"play", "calm", "calm"},
  };
  for (const auto& s : steps) {
    if (std::string_view(s.action) == "play") {
      audio().PlayPlaylist(s.name);
    } else {
      audio().StopPlaylist();
    }
    EXPECT_EQ(audio().currentPlaylist(), s.current) << s.action << " " << s.name;
  }
  // Every start is recorded, the repeated one too; the unknown one is not.
  EXPECT_EQ(audio().played().size(), 4u);
}

TEST_F(SilentAudio, RecordsTheGainEachPlayIsMixedAtUnderTheVolumes) {
  const struct {
    float effects, music;  // set before the play
    const char* name;
    float volume;
    float gain;
  } cases[] = {
      {1.0f, 0.5f, "click", 0.8f, 0.8f},   // the defaults: sounds as asked
      {0.5f, 0.5f, "click", 0.8f, 0.4f},   // the effects volume scales them
      {0.5f, 0.5f, "chime", 3.0f, 0.5f},   // the asked volume is held to 1 first
      {0.0f, 0.5f, "thud", 1.0f, 0.0f},    // effects off
      {0.0f, 0.25f, "calm", 1.0f, 0.25f},  // a playlist plays at the music volume
      {1.0f, 2.0f, "busy", 1.0f, 1.0f},    // volumes are held to 0..1
      {NAN, 0.5f, "click", 1.0f, 0.0f},    // and NaN reads as 0
  };
  for (const auto& c : cases) {
    // Both volumes are set before the play because the gain is recorded when the play is made. For
    // the third case that is 3.0 held to 1, times 0.5, giving 0.5.
    audio().SetEffectsVolume(c.effects);
    audio().SetMusicVolume(c.music);
    // The bank shares no name between groups and playlists, so the name alone picks the call. The
    // asked volume is not passed on for a playlist.
    if (audio().HasPlaylist(c.name)) {
      audio().PlayPlaylist(c.name);
    } else {
      audio().Play(c.name, c.volume);
    }
    EXPECT_FLOAT_EQ(audio().played().back().gain, c.gain) << c.name << " at " << c.effects << "/" << c.music;
  }
  // The last case left NaN and 0.5 behind. Reading back 0 shows that NaN is not handed out again,
  // as NaN would equal nothing.
  EXPECT_FLOAT_EQ(audio().effectsVolume(), 0.0f);
  EXPECT_FLOAT_EQ(audio().musicVolume(), 0.5f);
}

// An engine alone is not enough: Get() throws until audio has been installed. The first check also
// needs that no earlier test in the process left a manager behind.
TEST(AudioManagerGet, ThrowsWithoutAnInstalledManager) {
  EXPECT_THROW(AudioManager::Get(), std::logic_error);
  eng::Engine engine;
  EXPECT_THROW(AudioManager::Get(), std::logic_error);
  eng::InstallAudio(engine, true, {});
  EXPECT_NO_THROW(AudioManager::Get());
}

// ---- With a device (the dummy driver under CTest): the mixer the callback runs ----------------------------

SoundBuffer Constant(int channels, std::size_t frames, float left, float right) {
  // Samples are interleaved, so stereo frame 3 sits at indexes 6 and 7. With one channel `right`
  // is ignored.
  SoundBuffer b = SoundBuffer::Silence(channels, frames);
  for (std::size_t i = 0; i < frames; ++i) {
    b.samples[i * static_cast<std::size_t>(channels)] = left;
    if (channels == 2) b.samples[i * 2 + 1] = right;
  }
  return b;
}

// Owns its manager without an engine. The bank has sounds of different lengths and levels, so a
// mixed sample tells which of them are still playing.
class DeviceAudio : public ::testing::Test {
 protected:
  static constexpr std::size_t kLoop = 300;
  // The fade's length in whole frames, rounded down by the cast. Tests mix at least this much
  // before expecting a playlist at its full level.
  static constexpr std::size_t kFade = static_cast<std::size_t>(Mixer::kFadeSeconds * eng::kAudioRate);

  void SetUp() override {
    eng::SoundBank bank;
    bank.groups["tone"] = Constant(1, 1000, 0.5f, 0.0f);
    bank.groups["wide"] = Constant(2, 500, 0.25f, -0.25f);
    // Rises from 0 towards 0.8 over the loop, so a sample's value gives its place: frame 150 holds
    // 0.4. A loop that restarts at the wrong frame shows up.
    SoundBuffer ramp = SoundBuffer::Silence(1, kLoop);
    for (std::size_t i = 0; i < kLoop; ++i) ramp.samples[i] = 0.8f * static_cast<float>(i) / kLoop;
    bank.playlists["ramp"] = ramp;
    bank.playlists["flat"] = Constant(1, 100, 0.2f, 0.0f);
    audio = std::make_unique<AudioManager>(false, std::move(bank));
    // A device was asked for, so a manager that is silent anyway found none to open, and there is
    // no mixing to test.
    if (audio->silent()) GTEST_SKIP() << "no audio device, not even the dummy one";
    // The device thread would take frames from the same voices.
    audio->SetDevicePaused(true);
  }

  std::vector<float> Mix(std::size_t frames) {
    // Filled with 7 so that samples Mix leaves unwritten, or adds to instead of setting, cannot
    // pass for silence.
    std::vector<float> out(frames * 2, 7.0f);
    audio->Mix(out);
    return out;
  }
  static float L(const std::vector<float>& out, std::size_t frame) { return out[2 * frame]; }
  static float R(const std::vector<float>& out, std::size_t frame) { return out[2 * frame + 1]; }

  std::unique_ptr<AudioManager> audio;
};

TEST_F(DeviceAudio, SoundsPlayOnceAtTheirVolume) {
  audio->Play("tone", 0.5f);
  audio->Play("wide");
  auto out = Mix(1200);
  // The mono tone gives 0.5 * 0.5 = 0.25 on both sides. The stereo sound adds 0.25 on the left and
  // takes 0.25 away on the right, so the right side cancels to 0.
  EXPECT_FLOAT_EQ(L(out, 0), 0.25f + 0.25f);
  EXPECT_FLOAT_EQ(R(out, 0), 0.25f - 0.25f);
  EXPECT_FLOAT_EQ(L(out, 600), 0.25f);  // the stereo one has ended
  EXPECT_FLOAT_EQ(R(out, 999), 0.25f);
  EXPECT_FLOAT_EQ(L(out, 1000), 0.0f);
  EXPECT_FLOAT_EQ(R(out, 1199), 0.0f);
  EXPECT_EQ(audio->played().size(), 2u);
}

TEST_F(DeviceAudio, MutedIsSilentButTimeGoesOn) {
  audio->Play("tone");
  audio->SetMuted(true);
  auto out = Mix(400);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
  audio->SetMuted(false);
  // The tone has 1000 frames and 400 went by while muted, so 600 remain: frame 599 is its last and
  // frame 600 is silent.
  out = Mix(700);
  EXPECT_FLOAT_EQ(L(out, 0), 0.5f);
  EXPECT_FLOAT_EQ(L(out, 599), 0.5f);
  EXPECT_FLOAT_EQ(L(out, 600), 0.0f);
}

// Mute and quiet are separate switches, and sound needs both off. The three mixes use only 30 of
// the tone's 1000 frames, so silence here cannot come from the tone having ended.
TEST_F(DeviceAudio, QuietIsSilentWhateverTheMuteChoiceAndKeepsIt) {
  audio->Play("tone");
  audio->SetQuiet(true);
  EXPECT_FALSE(audio->muted()) << "the window's quiet is not the player's choice";
  EXPECT_FLOAT_EQ(L(Mix(10), 5), 0.0f);
  audio->SetMuted(true);
  audio->SetQuiet(false);
  EXPECT_FLOAT_EQ(L(Mix(10), 5), 0.0f) << "still muted by choice";
  audio->SetMuted(false);
  EXPECT_FLOAT_EQ(L(Mix(10), 5), 0.5f);
}

TEST_F(DeviceAudio, VolumesActAtOnceOnWhatIsPlaying) {
  audio->PlayPlaylist("flat");
  Mix(kFade);           // the music has faded in
  audio->Play("tone");  // 0.5 for 1000 frames
  // The playlist is a constant 0.2, so its place in the loop does not matter and only the music
  // volume scales it.
  const float music = Mixer::kDefaultMusicVolume * 0.2f;
  auto out = Mix(10);
  EXPECT_NEAR(L(out, 5), 0.5f + music, 1e-6f);

  audio->SetEffectsVolume(0.5f);
  out = Mix(10);
  EXPECT_NEAR(L(out, 0), 0.25f + music, 1e-6f) << "the sound already playing is halved from the next frame";
  audio->SetMusicVolume(1.0f);
  out = Mix(10);
  EXPECT_NEAR(L(out, 0), 0.25f + 0.2f, 1e-6f) << "the music too, with no fade";
  audio->SetEffectsVolume(0.0f);
  audio->SetMusicVolume(0.0f);
  out = Mix(10);
  EXPECT_FLOAT_EQ(L(out, 0), 0.0f);
}

TEST_F(DeviceAudio, AFullMixerCutsTheOldestVoice) {
  float sum = 0.0f;
  // Plays one sound more than there are voices. Each has its own volume, so the sum shows which
  // one was cut: losing the second instead of the first would be off by 0.005, far beyond the
  // tolerance.
  for (int k = 0; k <= Mixer::kVoices; ++k) {
    const float v = 0.01f * static_cast<float>(k + 1);
    audio->Play("tone", v);
    if (k > 0) sum += 0.5f * v;  // the first one is stolen by the last
  }
  EXPECT_NEAR(L(Mix(1), 0), sum, 1e-5f);
}

TEST_F(DeviceAudio, PlaylistFadesInLoopsSwitchesAndStops) {
  audio->PlayPlaylist("ramp");
  auto out = Mix(kFade + 3 * kLoop);
  EXPECT_LT(L(out, 10), 0.01f);  // fading in
  // The place in the loop is counted from the first frame of the play, not from the end of the
  // fade: the playlist moves on while it fades in.
  for (std::size_t i = kFade; i < kFade + 3 * kLoop; ++i) {
    ASSERT_NEAR(L(out, i), Mixer::kDefaultMusicVolume * 0.8f * static_cast<float>(i % kLoop) / kLoop, 1e-6f)
        << "frame " << i;
  }

  audio->PlayPlaylist("flat");
  out = Mix(kFade + 200);
  EXPECT_NEAR(L(out, kFade + 100), Mixer::kDefaultMusicVolume * 0.2f, 1e-6f);  // the ramp is gone

  audio->StopPlaylist();
  out = Mix(kFade + 10);
  // Still sounding on the first frame after the stop, so the music fades out instead of being cut,
  // and is exactly 0 once the fade is over.
  EXPECT_GT(L(out, 0), 0.0f);
  EXPECT_EQ(L(out, kFade + 5), 0.0f);
}

}  // namespace
