#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/Synth.hpp"

namespace {

using eng::SoundBuffer;

// Synthesized once for the whole program: every test below reads the same bank.
const eng::SoundBank& Bank() {
  static const eng::SoundBank bank = eng::GameSoundBank();
  return bank;
}

std::vector<float> MonoMix(const SoundBuffer& b, std::size_t from = 0, std::size_t to = SIZE_MAX) {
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
  const float gate = 0.02f * peak;
  int crossings = 0;
  std::size_t counted = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (std::fabs(x[i]) < gate && std::fabs(x[i - 1]) < gate) continue;
    ++counted;
    if ((x[i] >= 0.0f) != (x[i - 1] >= 0.0f)) ++crossings;
  }
  return counted ? static_cast<float>(crossings) * eng::kAudioRate / static_cast<float>(counted) : 0.0f;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

TEST(Synth, EveryGroupIsShortAudibleAndInRange) {
  ASSERT_EQ(eng::SoundGroupNames().size(), 12u);
  for (std::string_view name : eng::SoundGroupNames()) {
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
    ASSERT_EQ(b.channels, stereo ? 2 : 1);
    if (stereo) {
      float diff = 0.0f;
      for (std::size_t i = 0; i < b.frames(); ++i)
        diff = std::max(diff, std::fabs(b.samples[2 * i] - b.samples[2 * i + 1]));
      EXPECT_GT(diff, 0.05f);
    }
  }
}

TEST(Synth, GroupsDifferPairwiseInLengthOrSpectrum) {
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
      const bool length = std::fabs(a.seconds - b.seconds) > 0.1f * std::max(a.seconds, b.seconds);
      const bool spectrum = std::fabs(a.rate - b.rate) > 0.1f * std::max(a.rate, b.rate);
      EXPECT_TRUE(length || spectrum || a.channels != b.channels)
          << a.name << " (" << a.seconds << " s, " << a.rate << "/s) vs " << b.name << " (" << b.seconds << " s, "
          << b.rate << "/s)";
    }
  }
}

TEST(Synth, ZoomsSweepOppositeWays) {
  // 02 opens a panel (rising), 01 closes it (falling).
  const struct {
    const char* name;
    bool rising;
  } cases[] = {{"UI_SCI-FI_Zoom_02_stereo", true}, {"UI_SCI-FI_Zoom_01_stereo", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SoundBuffer& b = Bank().groups.find(c.name)->second;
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

TEST(Synth, PlaylistsAreStereoLoopsThatJoinSeamlessly) {
  for (std::string_view name : eng::PlaylistNames()) {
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
      const auto at = [&](std::size_t i) { return b.samples[(i % n) * 2 + c]; };
      float around = 0.0f;
      for (std::size_t i = 1; i < 256; ++i) {
        around = std::max({around, std::fabs(at(i + 1) - at(i)), std::fabs(at(n - i) - at(n - i - 1))});
      }
      EXPECT_LE(std::fabs(at(0) - at(n - 1)), around) << "channel " << c;
    }
  }
  EXPECT_NE(Bank().playlists.at("Shop").frames(), Bank().playlists.at("ST").frames());
}

TEST(Synth, SynthesisIsDeterministic) {
  for (const auto& [name, b] : Bank().groups) EXPECT_EQ(eng::SynthesizeSound(name).samples, b.samples) << name;
  for (const auto& [name, b] : Bank().playlists) EXPECT_EQ(eng::SynthesizePlaylist(name).samples, b.samples) << name;
  EXPECT_TRUE(eng::SynthesizeSound("no such sound").samples.empty());
}

TEST(Synth, WrappedNoteTailLandsAtTheStart) {
  // What makes the loops seamless: a note running past the end of a wrapped buffer continues at its start.
  eng::synth::Note n;
  n.wave = eng::synth::Wave::Saw;
  n.start = 0.01f;
  n.hold = 0.02f;
  n.freq = 330.0f;
  n.filter.type = eng::synth::FilterType::LowPass;
  n.filter.cutoff = 2000.0f;
  n.env.release = 0.01f;
  SoundBuffer open = SoundBuffer::Silence(1, 0);
  eng::synth::AddNote(open, n);
  const std::size_t loop = 1200;  // 25 ms: the note's tail wraps
  ASSERT_GT(open.frames(), loop);
  ASSERT_LT(open.frames(), 2 * loop);
  SoundBuffer wrapped = SoundBuffer::Silence(1, loop);
  eng::synth::AddNote(wrapped, n, true);
  for (std::size_t i = 0; i < loop; ++i) {
    const float expected = open.samples[i] + (i + loop < open.frames() ? open.samples[i + loop] : 0.0f);
    ASSERT_FLOAT_EQ(wrapped.samples[i], expected) << "frame " << i;
  }
}

TEST(Synth, WavRoundTripsThroughSdl) {
  const SoundBuffer& b = Bank().groups.at("UI_Error_Double_Note_Down_Deep_stereo");
  const auto path = std::filesystem::temp_directory_path() / "mergeduel_synth_test.wav";
  ASSERT_TRUE(eng::WriteWav(path, b));
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV(path.string().c_str(), &spec, &data, &length), nullptr) << SDL_GetError();
  EXPECT_EQ(spec.freq, eng::kAudioRate);
  EXPECT_EQ(spec.channels, 2);
  EXPECT_EQ(spec.format, AUDIO_S16LSB);
  ASSERT_EQ(length, b.samples.size() * 2);
  // Spot-check a loud sample.
  const auto loudest =
      static_cast<std::size_t>(std::max_element(b.samples.begin(), b.samples.end(),
                                                [](float x, float y) { return std::fabs(x) < std::fabs(y); }) -
                               b.samples.begin());
  const auto* pcm = reinterpret_cast<const std::int16_t*>(data);
  EXPECT_NEAR(pcm[loudest] / 32767.0f, b.samples[loudest], 1e-4f);
  SDL_FreeWAV(data);
  std::filesystem::remove(path);
}

}  // namespace
