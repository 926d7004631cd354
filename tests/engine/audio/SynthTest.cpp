/*
 * Renders short notes and small hand-written buffers through the synth functions and checks what
 * can be measured in the samples: zero crossings, the peak of each side, values at exact frames.
 * Tests share no buffers, so their order does not matter. Samples are interleaved: channel c of
 * frame i sits at i * channels + c. Frame numbers assume 48000 frames a second, so a 0.01 s echo
 * is expected at frame 480.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio/Synth.hpp"

namespace {

using eng::SoundBuffer;

using eng::synth::Note;
using eng::synth::Wave;

// Counts sign changes between neighbouring frames of one channel in [from, to). Zero counts as
// positive, so silence gives 0 and a step from 0 to 0.3 is no crossing. The caller keeps to within
// the frame count.
int ZeroCrossings(const SoundBuffer& b, int channel, std::size_t from, std::size_t to) {
  const auto ch = static_cast<std::size_t>(b.channels);
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if ((b.samples[i * ch + static_cast<std::size_t>(channel)] >= 0.0f) !=
        (b.samples[(i - 1) * ch + static_cast<std::size_t>(channel)] >= 0.0f))
      ++n;
  }
  return n;
}

TEST(Synth, EnvelopeRisesHoldsAndEndsAtZeroWithoutAJump) {
  eng::synth::Envelope env;
  env.attack = 0.01f;
  env.decay = 0.05f;
  env.sustain = 0.5f;
  env.release = 0.04f;
  const float hold = 0.1f;
  EXPECT_EQ(eng::synth::EnvelopeLevel(env, -0.001f, hold), 0.0f);
  EXPECT_FLOAT_EQ(eng::synth::EnvelopeLevel(env, env.attack, hold), 1.0f);
  EXPECT_NEAR(eng::synth::EnvelopeLevel(env, hold - 1e-6f, hold), eng::synth::EnvelopeLevel(env, hold, hold), 1e-3f);
  // A straight ramp down from the sustain level of 0.5 would still be at 0.0005 after 99.9% of the
  // release, so the 1e-4 limit below demands a curve that flattens out before zero.
  EXPECT_GT(eng::synth::EnvelopeLevel(env, hold + 0.5f * env.release, hold), 0.0f);
  // It fades into zero rather than dropping to it at the end: no click.
  EXPECT_LT(eng::synth::EnvelopeLevel(env, hold + 0.999f * env.release, hold), 1e-4f);
  EXPECT_EQ(eng::synth::EnvelopeLevel(env, hold + env.release, hold), 0.0f);
}

TEST(Synth, OscillatorsPlayTheirPitch) {
  // Two zero crossings a period: a tenth of a second of 440 Hz crosses 88 times, whatever the wave.
  for (Wave wave : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
    SCOPED_TRACE(static_cast<int>(wave));
    Note n;
    n.wave = wave;
    n.hold = 0.2f;
    n.freq = 440.0f;
    // Starts with no frames: AddNote has to lengthen the buffer, or the count below would read
    // past its end.
    SoundBuffer b = SoundBuffer::Silence(1, 0);
    eng::synth::AddNote(b, n);
    // Frames 2400 to 7200 are 0.05 s to 0.15 s, inside the 0.2 s hold. The tolerance covers
    // crossings at the window's edges.
    EXPECT_NEAR(ZeroCrossings(b, 0, 2400, 7200), 88, 2);
  }
  // A glide ends near its target.
  Note glide;
  glide.hold = 0.2f;
  glide.freq = 220.0f;
  glide.freqEnd = 880.0f;
  glide.sweep = 0.1f;
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  eng::synth::AddNote(b, glide);
  // Counts from 0.1 s, the sweep value, to 0.2 s: 880 Hz * 2 * 0.1 s = 176. Three crossings either
  // way allow an average pitch about 15 Hz off.
  EXPECT_NEAR(ZeroCrossings(b, 0, 4800, 9600), 176, 3);
  EXPECT_NEAR(eng::synth::MidiToHz(57.0f), 220.0f, 1e-3f);
}

TEST(Synth, PanMovesANoteBetweenTheSides) {
  const struct {
    float pan;
    bool left, right;
  } cases[] = {{-1.0f, true, false}, {0.0f, true, true}, {1.0f, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pan);
    Note n;
    n.pan = c.pan;
    SoundBuffer b = SoundBuffer::Silence(2, 0);
    eng::synth::AddNote(b, n);
    float l = 0.0f, r = 0.0f;
    for (std::size_t i = 0; i < b.frames(); ++i) {
      l = std::max(l, std::fabs(b.samples[2 * i]));
      r = std::max(r, std::fabs(b.samples[2 * i + 1]));
    }
    // The threshold is above zero so that a tiny rounding remainder on the muted side still counts
    // as silent.
    EXPECT_EQ(l > 0.01f, c.left);
    EXPECT_EQ(r > 0.01f, c.right);
    if (c.left && c.right) {
      EXPECT_FLOAT_EQ(l, r);
    }
  }
}

TEST(Synth, LevelToolsSetOrKeepThePeak) {
  SoundBuffer b = SoundBuffer::Silence(1, 3);
  b.samples = {0.25f, -0.5f, 0.1f};
  // The peak goes by magnitude, here 0.5 from the negative sample, so the gain is 0.8 / 0.5 = 1.6
  // and 0.25 becomes 0.4.
  eng::synth::Normalize(b, 0.8f);
  EXPECT_FLOAT_EQ(b.peak(), 0.8f);
  EXPECT_FLOAT_EQ(b.samples[0], 0.4f);

  // Saturation leaves full scale where it is and lifts the quieter parts toward it.
  b.samples = {1.0f, -0.5f, 0.0f};
  eng::synth::Saturate(b, 2.0f);
  EXPECT_FLOAT_EQ(b.samples[0], 1.0f);
  EXPECT_LT(b.samples[1], -0.5f);
  EXPECT_EQ(b.samples[2], 0.0f);

  SoundBuffer silent = SoundBuffer::Silence(1, 4);
  eng::synth::Normalize(silent, 0.8f);  // nothing to scale, and no division by zero
  EXPECT_EQ(silent.peak(), 0.0f);
}

TEST(Synth, EchoRepeatsAndPingPongAlternatesSides) {
  const std::size_t d = 480;  // 10 ms
  SoundBuffer mono = SoundBuffer::Silence(1, 4 * d);
  mono.samples[0] = 1.0f;
  eng::synth::Echo(mono, 0.01f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(mono.samples[0], 1.0f);
  // A single impulse makes each repeat readable on its own: it halves every 480 frames, and the
  // frames between stay exactly zero.
  EXPECT_FLOAT_EQ(mono.samples[d], 0.5f);
  EXPECT_FLOAT_EQ(mono.samples[2 * d], 0.25f);
  EXPECT_FLOAT_EQ(mono.samples[3 * d], 0.125f);
  EXPECT_EQ(mono.samples[d / 2], 0.0f);

  SoundBuffer stereo = SoundBuffer::Silence(2, 4 * d);
  stereo.samples[0] = 1.0f;  // left only
  eng::synth::Echo(stereo, 0.01f, 0.5f, 1.0f, true);
  const auto L = [&](std::size_t i) { return stereo.samples[2 * i]; };
  const auto R = [&](std::size_t i) { return stereo.samples[2 * i + 1]; };
  // The first repeat stays on the side of the source, the second crosses to the right, the third
  // comes back, each at half the level before.
  EXPECT_FLOAT_EQ(L(d), 0.5f);
  EXPECT_EQ(R(d), 0.0f);
  EXPECT_EQ(L(2 * d), 0.0f);
  EXPECT_FLOAT_EQ(R(2 * d), 0.25f);
  EXPECT_FLOAT_EQ(L(3 * d), 0.125f);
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
  // The note lasts about 0.04 s, or 1920 frames. Staying under two loops means a frame receives at
  // most one wrapped sample, which is all the expected sum below allows for. The tail reaches past
  // frame 480, where the note begins, so it must be added there, not written over.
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
  // Two notes panned apart, so a swapped or dropped channel shows.
  SoundBuffer b = SoundBuffer::Silence(2, 0);
  for (float pan : {-0.8f, 0.8f}) {
    eng::synth::Note n;
    n.wave = pan < 0.0f ? eng::synth::Wave::Square : eng::synth::Wave::Saw;
    n.freq = pan < 0.0f ? 220.0f : 330.0f;
    n.pan = pan;
    eng::synth::AddNote(b, n);
  }
  eng::synth::Normalize(b, 0.7f);
  const auto path = std::filesystem::temp_directory_path() / "mergeduel_synth_test.wav";
  ASSERT_TRUE(eng::WriteWav(path, b));
  SDL_AudioSpec wav{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV(path.string().c_str(), &wav, &data, &length), nullptr) << SDL_GetError();
  EXPECT_EQ(wav.freq, eng::kAudioRate);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.format, AUDIO_S16LSB);
  // Two bytes a sample. A wrong length stops the test here, before loudest is used as an index
  // into the loaded data.
  ASSERT_EQ(length, b.samples.size() * 2);
  // Spot-check a loud sample.
  const auto loudest =
      static_cast<std::size_t>(std::max_element(b.samples.begin(), b.samples.end(),
                                                [](float x, float y) { return std::fabs(x) < std::fabs(y); }) -
                               b.samples.begin());
  const auto* pcm = reinterpret_cast<const std::int16_t*>(data);
  // One 16-bit step is about 0.00003, so the tolerance leaves room for roughly three steps of
  // rounding.
  EXPECT_NEAR(pcm[loudest] / 32767.0f, b.samples[loudest], 1e-4f);
  SDL_FreeWAV(data);
  std::filesystem::remove(path);
}

}  // namespace
