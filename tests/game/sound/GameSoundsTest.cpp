/*
 * Checks the synthesized sound effects and playlists by measuring their samples instead of
 * comparing them with recordings. The tests share one bank, built on first use, and mix its
 * buffers down to mono where a zero-crossing rate has to stand in for pitch. That rate tells
 * effects apart and shows which way a sweep moves, while raw samples are used for peaks, stereo
 * width and loop seams. The last two tests put the bank into an audio manager, first a silent one
 * without samples, then one that needs a real device.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "game/sound/GameSounds.hpp"

namespace mergeduel {

namespace {

using eng::SoundBuffer;

// Synthesized once for the whole program: every test below reads the same bank.
const eng::SoundBank& Bank() {
  static const eng::SoundBank bank = mergeduel::GameSoundBank();
  return bank;
}

std::vector<float> MonoMix(const SoundBuffer& b, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  // Clamping lets the default SIZE_MAX mean "to the end"; a range that starts at or past the end
  // gives an empty mix.
  to = std::min(to, b.frames());
  std::vector<float> out;
  for (std::size_t i = from; i < to; ++i) {
    float s = 0.0f;
    for (int c = 0; c < b.channels; ++c)
      s += b.samples[i * static_cast<std::size_t>(b.channels) + static_cast<std::size_t>(c)];
    out.push_back(s / static_cast<float>(b.channels));
  }
  return out;
}

// Zero crossings a second of the louder part of the signal: a rough measure of where its energy sits.
float CrossingRate(const std::vector<float>& x) {
  float peak = 0.0f;
  for (float s : x) peak = std::max(peak, std::fabs(s));
  // The gate is 2% of this signal's own peak, so quiet and loud sounds are measured alike and a
  // long faint tail does not dilute the rate.
  const float gate = 0.02f * peak;
  int crossings = 0;
  std::size_t counted = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    // A pair is skipped only if both samples are under the gate; a steep crossing with one small
    // sample still counts.
    if (std::fabs(x[i]) < gate && std::fabs(x[i - 1]) < gate) continue;
    ++counted;
    if ((x[i] >= 0.0f) != (x[i - 1] >= 0.0f)) ++crossings;
  }
  // Dividing by the counted pairs, not the full length, gives crossings per second of audible
  // signal. A steady tone crosses twice a cycle, so 440 Hz reads about 880. Input with fewer than
  // two samples returns 0.
  return counted ? static_cast<float>(crossings) * eng::kAudioRate / static_cast<float>(counted) : 0.0f;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  // The length test must come first: with a longer tail the unsigned subtraction would wrap and
  // substr would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

TEST(GameSounds, EveryGroupIsShortAudibleAndInRange) {
  // The fixed count keeps an empty or shortened name list from passing the loop below unnoticed.
  ASSERT_EQ(mergeduel::SoundGroupNames().size(), 12u);
  for (std::string_view name : mergeduel::SoundGroupNames()) {
    SCOPED_TRACE(std::string(name));
    const auto it = Bank().groups.find(name);
    ASSERT_NE(it, Bank().groups.end());
    const SoundBuffer& b = it->second;
    EXPECT_GT(b.peak(), 0.1f);
    EXPECT_LE(b.peak(), 1.0f);
    EXPECT_GT(b.seconds(), 0.03f);
    EXPECT_LT(b.seconds(), name == "alarm_beep_clock_timer_01" ? 0.5f : 2.0f);
    // The names say which are stereo; those must really differ between the sides.
    const bool stereo = EndsWith(name, "_stereo");
    // This has to stop the test on a mismatch, because the stereo check below reads samples in
    // pairs.
    ASSERT_EQ(b.channels, stereo ? 2 : 1);
    if (stereo) {
      float diff = 0.0f;
      for (std::size_t i = 0; i < b.frames(); ++i)
        diff = std::max(diff, std::fabs(b.samples[2 * i] - b.samples[2 * i + 1]));
      EXPECT_GT(diff, 0.05f);
    }
  }
}

TEST(GameSounds, GroupsDifferPairwiseInLengthOrSpectrum) {
  struct Print {
    std::string name;
    float seconds, rate;
    int channels;
  };
  std::vector<Print> prints;
  for (const auto& [name, b] : Bank().groups)
    prints.push_back({name, b.seconds(), CrossingRate(MonoMix(b)), b.channels});
  for (std::size_t i = 0; i < prints.size(); ++i) {
    for (std::size_t j = i + 1; j < prints.size(); ++j) {
      const Print& a = prints[i];
      const Print& b = prints[j];
      // Differences are relative to the larger value: 1.0 s against 0.95 s is within 10%, so such
      // a pair must differ in crossing rate or channel count instead.
      const bool length = std::fabs(a.seconds - b.seconds) > 0.1f * std::max(a.seconds, b.seconds);
      const bool spectrum = std::fabs(a.rate - b.rate) > 0.1f * std::max(a.rate, b.rate);
      EXPECT_TRUE(length || spectrum || a.channels != b.channels)
          << a.name << " (" << a.seconds << " s, " << a.rate << "/s) vs " << b.name << " (" << b.seconds << " s, "
          << b.rate << "/s)";
    }
  }
}

TEST(GameSounds, ZoomsSweepOppositeWays) {
  // 02 opens a panel (rising), 01 closes it (falling).
  const struct {
    const char* name;
    bool rising;
  } cases[] = {{"UI_SCI-FI_Zoom_02_stereo", true}, {"UI_SCI-FI_Zoom_01_stereo", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SoundBuffer& b = Bank().groups.find(c.name)->second;
    // The first quarter is compared with the third, so for 1000 frames that is 0 to 249 against
    // 500 to 749; the final quarter is left out of the measurement.
    const std::size_t quarter = b.frames() / 4;
    const float early = CrossingRate(MonoMix(b, 0, quarter));
    const float late = CrossingRate(MonoMix(b, quarter * 2, quarter * 3));
    if (c.rising) {
      EXPECT_GT(late, 1.5f * early);
    } else {
      EXPECT_GT(early, 1.5f * late);
    }
  }
}

TEST(GameSounds, PlaylistsAreStereoLoopsThatJoinSeamlessly) {
  for (std::string_view name : mergeduel::PlaylistNames()) {
    SCOPED_TRACE(std::string(name));
    const auto it = Bank().playlists.find(name);
    ASSERT_NE(it, Bank().playlists.end());
    const SoundBuffer& b = it->second;
    EXPECT_EQ(b.channels, 2);
    EXPECT_GE(b.seconds(), 8.0f);
    EXPECT_LE(b.seconds(), 16.0f);
    EXPECT_GT(b.peak(), 0.1f);
    EXPECT_LE(b.peak(), 1.0f);
    // The step from the last frame back to the first is no bigger than the steps just around it: the tails
    // of the last bar carry on into the first.
    const std::size_t n = b.frames();
    for (std::size_t c = 0; c < 2; ++c) {
      // The index wraps at n, so reading past the last frame continues at the first, as a loop
      // does.
      const auto at = [&](std::size_t i) { return b.samples[(i % n) * 2 + c]; };
      float around = 0.0f;
      // Starting at 1 keeps the seam step, from n - 1 to 0, out of its own yardstick; including it
      // would make the check below pass whatever the samples were.
      for (std::size_t i = 1; i < 256; ++i) {
        around = std::max({around, std::fabs(at(i + 1) - at(i)), std::fabs(at(n - i) - at(n - i - 1))});
      }
      EXPECT_LE(std::fabs(at(0) - at(n - 1)), around) << "channel " << c;
    }
  }
  EXPECT_NE(Bank().playlists.at("Shop").frames(), Bank().playlists.at("ST").frames());
}

TEST(GameSounds, SynthesisIsDeterministic) {
  // Samples are compared exactly, without tolerance, so synthesis may not depend on earlier calls
  // or on unseeded randomness.
  for (const auto& [name, b] : Bank().groups) EXPECT_EQ(mergeduel::SynthesizeSound(name).samples, b.samples) << name;
  for (const auto& [name, b] : Bank().playlists)
    EXPECT_EQ(mergeduel::SynthesizePlaylist(name).samples, b.samples) << name;
  EXPECT_TRUE(mergeduel::SynthesizeSound("no such sound").samples.empty());
}

TEST(GameSounds, ASilentRunKnowsEveryNameWithoutSynthesizing) {
  eng::AudioManager audio(true, mergeduel::GameSoundBank(/*withSamples=*/false));
  EXPECT_TRUE(audio.silent());
  for (std::string_view g : mergeduel::SoundGroupNames()) {
    EXPECT_TRUE(audio.HasGroup(g)) << g;
    EXPECT_TRUE(audio.bank().groups.at(std::string(g)).samples.empty()) << g;
  }
  for (std::string_view p : mergeduel::PlaylistNames()) {
    EXPECT_TRUE(audio.HasPlaylist(p)) << p;
    EXPECT_TRUE(audio.bank().playlists.at(std::string(p)).samples.empty()) << p;
  }
  // Groups and playlists are separate sets of names: a playlist's name is not accepted as a group,
  // nor a group's as a playlist.
  EXPECT_FALSE(audio.HasGroup("Shop"));
  EXPECT_FALSE(audio.HasPlaylist("Pop sound 1"));
}

TEST(GameSounds, MixAudiblyOnADevice) {
  eng::AudioManager audio(false, Bank());
  if (audio.silent()) GTEST_SKIP() << "no audio device";
  // The device is paused while the test calls Mix itself, so that the half second measured here is
  // pulled by the test.
  audio.SetDevicePaused(true);
  audio.Play("Big_Hammer_Impact_01", 0.8f);
  audio.PlayPlaylist("ST");
  std::vector<float> out(eng::kAudioRate);  // half a second of stereo
  audio.Mix(out);
  // max_element picks the sample of largest magnitude, which may be negative, hence the outer
  // fabs.
  const float peak = std::fabs(
      *std::max_element(out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
  EXPECT_GT(peak, 0.1f);
  EXPECT_LE(peak, 1.0f);
  audio.SetDevicePaused(false);  // and the device thread can take over
  audio.Play("Pop sound 1");
  // The wait gives the device time to pull some audio before the manager is destroyed; nothing is
  // asserted about what it plays.
  SDL_Delay(30);
}

}  // namespace

}  // namespace mergeduel
